// A million single-point conversions from raster to map through a georef
// whose math model is a GCP transform (each call as a viewer makes it:
// one point through the georef), against the floor: GCPTransform on a
// polynomial fitted once to the same GCPs. The ratio says what the object
// path costs over the bare evaluation; a transform that fitted its model
// again for each point would show here as a ratio in the hundreds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/proj/gcpmodel.h"
#include "base/render/objects/tyrngcp.h"
#include "base/render/objects/tyrngeoref.h"

namespace gcpmodel_bench {

namespace {

const int kPoints = 1000000;
const int kGCPs = 30;

struct Points {
  std::vector<double> px, py, gx, gy;
  Points() {
    for (int i = 0; i < kGCPs; ++i) {
      const double x = 5 + (i * 37) % 1000, y = 7 + (i * 53) % 800;
      px.push_back(x);
      py.push_back(y);
      gx.push_back(430000 + 30 * x + 2 * y + 1e-4 * x * y);
      gy.push_back(3730000 - 30 * y + x - 2e-5 * x * x);
    }
  }
};

void BM_GCPTransformFittedOnce(benchmark::State& state) {
  Points p;
  GCPPolyModel model;
  std::memset(&model, 0, sizeof model);
  int order = 2;
  double rx, ry;
  GCPRegression2(&model, "PIXEL", p.px.data(), p.py.data(), "METRE", p.gx.data(), p.gy.data(), kGCPs, &order, 0, &rx,
                 &ry);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kPoints; ++i) {
      double x, y;
      GCPTransform(&model, i % 1000, (i / 1000) % 800, &x, &y);
      sum += x + y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_GeorefWithGCPModel(benchmark::State& state) {
  Points p;
  TYRNGCPSet* set = new TYRNGCPSet(nullptr, "Points");
  for (int i = 0; i < kGCPs; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "%d", i + 1);
    set->AddGCP(new TYRNGCP(id, 0, p.gx[i], p.gy[i], 0, p.px[i], p.py[i], 0));
  }
  TYRNGCPTransform* model = new TYRNGCPTransform(nullptr, "GCPTransform");
  model->SetGCPs(set);
  model->SetAlgorithm(2);
  TYRNGeoref* georef = new TYRNGeoref(nullptr, "TYRNGeoref");
  georef->SetMathModelTransform(model);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kPoints; ++i) {
      double x, y;
      georef->RasterToGeoref(static_cast<double>(i % 1000), static_cast<double>((i / 1000) % 800), &x, &y);
      sum += x + y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  georef->DestroyNow();
  model->DestroyNow();
  set->DestroyNow();
}

BENCHMARK(BM_GCPTransformFittedOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeorefWithGCPModel)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gcpmodel_bench

// Georeferencing for the warper tests: placements of a raster in a named
// coordinate system, and a math model that no affine placement can stand
// for.
#pragma once

#include <cmath>

#include "../objects/raster_testutil.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmathmodel.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrnwarper.h"

// Reads what the warper keeps to itself (the warper names it its friend).
struct TYRNRasterWarperProbe {
  static TYRNWarpCopyRoutine Copy(const TYRNRasterWarper* w) { return w->copyRoutine; }
  static TYRNWarpResampleRoutine Resample(const TYRNRasterWarper* w) { return w->resampleRoutine; }
  static int Additional(const TYRNRasterWarper* w) { return w->additionalOutputLayers.GetCount(); }
  static int OffsetX(const TYRNRasterWarper* w) { return w->nA1; }
  static int OffsetY(const TYRNRasterWarper* w) { return w->nB1; }
  static int Appropriate(TYRNGeoref* level, TYRNGeoref* output) {
    return TYRNRasterWarper::IsOverviewAppropriate(level, output);
  }
};

namespace warptest {

// X = c + a*x + b*y, Y = f + d*x + e*y in the named coordinate system.
struct Placement {
  const char* geosys;
  double a, b, c, d, e, f;
};

inline const Placement kOutput = {"UTM 11 N D000", 10, 0, 500000, 0, -10, 4000000};

inline Placement Shifted(double pixels) {
  Placement p = kOutput;
  p.c -= 10 * pixels;
  return p;
}

// x' = x + k*(y - y0)^2 near the output's origin: a georef that no affine
// placement can stand for.
class BentModel : public TYRN2DMathModel {
 public:
  BentModel(TYRNObject* parent, const char* name) : TYRN2DMathModel(parent, name) {}
  const char* GetClassName() const override { return "BentModel"; }
  int RasterToGeoref(double* xs, double* ys, double*, int count) override {
    for (int i = 0; i < count; ++i) xs[i] += Bend(ys[i]);
    return 1;
  }
  int GeorefToRaster(double* xs, double* ys, double*, int count) override {
    for (int i = 0; i < count; ++i) xs[i] -= Bend(ys[i]);
    return 1;
  }
  TYRNMathModel* Duplicate(TYRNObject* parent, const char* name) const override { return new BentModel(parent, name); }
  int IsEqual(const TYRNMathModel* other) const override { return other && other->IsA("BentModel"); }
  int GetCapability() const override { return 0; }
  void SetCapability(int) override {}
  const char* GetNiceNameMathModel() const override { return nullptr; }
  const ProjInfo_t* GetGeoProjectionRef() const override { return nullptr; }
  void* ConvertToBinary() const override { return nullptr; }
  void InitializeFromBinary(const void*) override {}
  static double Bend(double y) { return 1e-3 * (y - 4e6) * (y - 4e6); }
};

inline TYRNGeoref* NewGeoref(double width, double height, const Placement& p, bool bent = false) {
  TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
  g->SetXYSize(width, height);
  ProjInfo_t projection;
  Geosys2ProjInfo(&projection, p.geosys, 0, 0, 1, 1);
  g->SetProjection(&projection);
  TYRNScopedTransform t(new TYRNAffineTransform(nullptr, "T", p.a, p.b, p.c, p.d, p.e, p.f));
  g->SetAffineTransform(t.t);
  if (bent) {
    BentModel* model = new BentModel(nullptr, "Bent");
    g->SetMathModelTransform(model);
    model->DestroyNow();
  }
  return g;
}

// The source turned by 10 degrees about a point off its corner.
inline Placement Rotated() {
  const double turn = 10 * M_PI / 180;
  return {"UTM 11 N D000",      10 * std::cos(turn),  -10 * std::sin(turn), 500000 - 200,
          -10 * std::sin(turn), -10 * std::cos(turn), 4000000 + 300};
}

// The fake raster driver's tests with a display object under which the
// warpers live.
class DisplayTest : public rastertest::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    root = new TYRNObject(nullptr, "Display");
  }
  void TearDown() override {
    if (GetTYRNRegistry()->Verify(root, nullptr)) root->DestroyNow();
    RasterTest::TearDown();
  }

  TYRNObject* root = nullptr;
};

}  // namespace warptest

// The RGB byte renders over every 127-pixel tile of a 10,000 x 10,000
// image, one byte render per tile from the factory as a layer renderer
// makes them, in million pixels (of three channels) per second: 8U copy,
// 8U through a table per channel, one grey 8U layer through one table,
// 16U by its high byte, 16U through a lookup table per pixel, generic 8U
// with a mask bit per pixel, mixed 8U and 16U channels, and the 8U copy
// through a 50 % blend operator. The output tiles of one position are
// reused, so each case reads the whole image and writes cached tiles.
//
// Baselines in the same run, over the same tiles and the same outputs:
// memcpy of the 8U bytes, a plain 256-entry table loop over the 8U data
// and a 65,536-entry table loop over the 16U data, three channels each;
// and the tool a user would pick for the 16U stretch, "gdal_translate
// -scale 0 65535 0 255 -ot Byte" of the same 16U image (raw, EHdr) into
// three bands of a memory data set (gdal-bin; skipped without it).
// Times are processor times (the tool's are its process's user and system
// time), so that other work on the machine does not enter the ratios.
//
// ZYQ_BYTERENDER_BENCH_SIDE sets another side length for a quick run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/rgbbyterenders.h"
#include "benchdir.h"

namespace byterenders_bench {

namespace {

constexpr int kTile = 127;

int Side() {
  const char* s = std::getenv("ZYQ_BYTERENDER_BENCH_SIDE");
  return s && std::atoi(s) > 0 ? std::atoi(s) : 10000;
}

// A renderer with the ports the RGB factory reads.
class PortsRenderer : public TYRNRenderer {
 public:
  PortsRenderer() : TYRNRenderer(nullptr, "Bench") {
    const char* names[8] = {"RedImage", "GreenImage", "BlueImage", "RedLUT",
                            "GreenLUT", "BlueLUT",    "AOI",       "PixelOperator"};
    const char* classes[8] = {"TYRNTileLayer", "TYRNTileLayer", "TYRNTileLayer", "TYRNLUT",
                              "TYRNLUT",       "TYRNLUT",       "TYRNTileLayer", "TYRNPixelOperator"};
    for (int i = 0; i < 8; ++i) SetPort(new TYRNRenderPort(this, names[i], i < 3 ? 1 : 0, 1, classes[i]), i);
  }
  void Set(const char* port, TYRNObject* object) { GetPortInfoRef(port)->SetLayer(object, 0); }
  void Clear() {
    for (const char* p : {"RedLUT", "GreenLUT", "BlueLUT", "AOI", "PixelOperator"}) Set(p, nullptr);
  }
  void RenderImage(TYRNTile*, TYRNTile*, TYRNTile*, const XOMRect*) override {}
  TYRNByteRendererFactory* GetFactory() override { return TYRNByteRGBRendererFactory::Instance(); }
};

// The image's layers (8U and 16U), filled once, the outputs of one tile
// position, the lookup tables and the operator.
struct Scene {
  TYRNTileLayer* image8;
  TYRNTileLayer* image16;
  TYRNTileLayer* output[3];
  TYRNTile* out[3];
  TYRNLUT* luts[3];
  TYRNPixelOperator* blend;
  PortsRenderer* renderer;
  int columns, rows;
  std::vector<unsigned char> table8;
  std::vector<unsigned char> table16;

  static uint32_t Noise(uint32_t i) {
    i ^= i >> 15;
    i *= 0x2c1b3c6dU;
    i ^= i >> 12;
    return i;
  }
  Scene() {
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    TYRNMemoryManager::SetTotalMemLimit(int64_t{8} << 30, 0);
    TYRNTileManager::GetDefaultManager()->SetMemQuota(int64_t{8} << 30);
    const int side = Side();
    TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
    g->SetXYSize(side, side);
    image8 = new TYRNTileLayer(nullptr, "Image8", g, 1, 3, 0, kTile, kTile);
    image16 = new TYRNTileLayer(nullptr, "Image16", g, 3, 3, 0, kTile, kTile);
    g->SetXYSize(kTile, kTile);
    for (int c = 0; c < 3; ++c) {
      output[c] = new TYRNTileLayer(nullptr, "Out", g, 1, 3, 0, kTile, kTile);
      out[c] = Ready(output[c]->GetTileRef2(0, 0));
    }
    g->DestroyNow();
    columns = image8->GetNumCols();
    rows = image8->GetNumRows();
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < columns; ++col) {
        TYRNTile* t8 = Ready(image8->GetTileRef2(col, row));
        TYRNTile* t16 = Ready(image16->GetTileRef2(col, row));
        auto* p16 = reinterpret_cast<uint16_t*>(t16->GetDataRef());
        for (int i = 0; i < kTile * kTile; ++i) {
          const uint32_t n = Noise(static_cast<uint32_t>((row * columns + col) * kTile * kTile + i));
          t8->GetDataRef()[i] = static_cast<unsigned char>(n);
          p16[i] = static_cast<uint16_t>(n >> 8);
        }
      }
    const TYRNLUTEntry stretch[4] = {{0, 0}, {20000, 60}, {40000, 200}, {65535, 255}};
    const char* names[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
      luts[c] = new TYRNLUT(nullptr, names[c]);
      luts[c]->SetEntries(4, stretch);
    }
    table8.resize(256);
    luts[0]->GetClassicLUT(table8.data(), 0, 255, 256);
    table16.resize(65536);
    luts[0]->GetClassicLUT(table16.data(), 0, 65535, 65536);
    blend = new TYRNPixelBlend(nullptr, "Blend", 50);
    renderer = new PortsRenderer;
  }
  static TYRNTile* Ready(TYRNTile* t) {
    t->SetMaskByBGValue(0);
    t->SetValid(1);
    return t;
  }
  int64_t Pixels() const { return int64_t{columns} * rows * kTile * kTile; }
  TYRNTile* At(TYRNTileLayer* layer, int col, int row) const { return layer->GetTileRef2(col, row); }
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

void Report(benchmark::State& state, int64_t pixels) {
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["Mpix_per_s"] =
      benchmark::Counter(static_cast<double>(pixels) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

enum Case { kCopy8U, kLut8U, kGrey8U, kHigh16U, kLookUp16U, kGeneric8U, kMixed, kBlend8U };

void BM_ByteRender(benchmark::State& state, Case which) {
  Scene& s = TheScene();
  PortsRenderer* r = s.renderer;
  r->Clear();
  TYRNTileLayer* layers[3] = {s.image8, s.image8, s.image8};
  if (which == kHigh16U || which == kLookUp16U) layers[0] = layers[1] = layers[2] = s.image16;
  if (which == kMixed) layers[1] = layers[2] = s.image16;
  r->Set("RedImage", layers[0]);
  r->Set("GreenImage", layers[1]);
  r->Set("BlueImage", layers[2]);
  if (which == kLut8U || which == kLookUp16U) {
    r->Set("RedLUT", s.luts[0]);
    r->Set("GreenLUT", s.luts[1]);
    r->Set("BlueLUT", s.luts[2]);
  }
  if (which == kGrey8U)
    for (const char* p : {"RedLUT", "GreenLUT", "BlueLUT"}) r->Set(p, s.luts[0]);
  if (which == kBlend8U) r->Set("PixelOperator", s.blend);
  // One invalid pixel per tile makes the generic render test every bit.
  if (which == kGeneric8U)
    for (int row = 0; row < s.rows; ++row)
      for (int col = 0; col < s.columns; ++col) s.At(s.image8, col, row)->GetMaskRef()->Clear(0u);

  const XOMRect whole(0, 0, kTile, kTile);
  std::string chosen;
  for (auto _ : state) {
    for (int row = 0; row < s.rows; ++row)
      for (int col = 0; col < s.columns; ++col) {
        TYRNTile* in[3] = {s.At(layers[0], col, row), s.At(layers[1], col, row), s.At(layers[2], col, row)};
        TYRNByteRender* made = TYRNByteRGBRendererFactory::Instance()->CreateByteRenderer(r, in[0], in[1], in[2]);
        static_cast<TYRNRGBByteRender*>(made)->RenderOutput(s.out[0], s.out[1], s.out[2], in[0], in[1], in[2], &whole);
        if (chosen.empty()) chosen = made->GetClassName();
        made->DestroyNow();
      }
    benchmark::DoNotOptimize(s.out[0]->GetDataRef());
  }
  if (which == kGeneric8U)
    for (int row = 0; row < s.rows; ++row)
      for (int col = 0; col < s.columns; ++col) s.At(s.image8, col, row)->GetMaskRef()->SetAll();
  state.SetLabel(chosen);
  Report(state, s.Pixels());
}

enum Baseline { kMemcpy, kTable256, kTable65536 };

void BM_Baseline(benchmark::State& state, Baseline which) {
  Scene& s = TheScene();
  const size_t n = kTile * kTile;
  for (auto _ : state) {
    for (int row = 0; row < s.rows; ++row)
      for (int col = 0; col < s.columns; ++col) {
        if (which == kTable65536) {
          const auto* in = reinterpret_cast<const uint16_t*>(s.At(s.image16, col, row)->GetDataRef());
          for (TYRNTile* o : s.out) {
            unsigned char* to = o->GetDataRef();
            for (size_t i = 0; i < n; ++i) to[i] = s.table16[in[i]];
          }
          continue;
        }
        const unsigned char* in = s.At(s.image8, col, row)->GetDataRef();
        for (TYRNTile* o : s.out) {
          unsigned char* to = o->GetDataRef();
          if (which == kMemcpy)
            std::memcpy(to, in, n);
          else
            for (size_t i = 0; i < n; ++i) to[i] = s.table8[in[i]];
        }
      }
    benchmark::DoNotOptimize(s.out[0]->GetDataRef());
  }
  Report(state, s.Pixels());
}

// The 16U image as a raw file with an EHdr header, written once.
const std::string& RawImage() {
  static const std::string path = [] {
    Scene& s = TheScene();
    const int side = Side();
    const std::string base = BenchDir() + "/image16";
    std::FILE* f = std::fopen((base + ".bil").c_str(), "wb");
    std::vector<uint16_t> line(static_cast<size_t>(side));
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const TYRNTile* t = s.At(s.image16, x / kTile, y / kTile);
        line[x] =
            reinterpret_cast<const uint16_t*>(const_cast<TYRNTile*>(t)->GetDataRef())[(y % kTile) * kTile + x % kTile];
      }
      std::fwrite(line.data(), 2, line.size(), f);
    }
    std::fclose(f);
    f = std::fopen((base + ".hdr").c_str(), "w");
    std::fprintf(f, "BYTEORDER I\nLAYOUT BIL\nNROWS %d\nNCOLS %d\nNBANDS 1\nNBITS 16\nPIXELTYPE UNSIGNEDINT\n", side,
                 side);
    std::fclose(f);
    return base + ".bil";
  }();
  return path;
}

void BM_GdalTranslate(benchmark::State& state) {
  if (std::system("gdal_translate --version > /dev/null 2>&1") != 0) {
    state.SkipWithError("gdal-bin not installed (tools/install-deps.sh bench)");
    return;
  }
  const std::string command = "gdal_translate -q -scale 0 65535 0 255 -ot Byte -b 1 -b 1 -b 1 -of MEM " + RawImage() +
                              " " + BenchDir() + "/out > /dev/null 2>&1";
  auto childSeconds = [] {
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  };
  for (auto _ : state) {
    const double start = childSeconds();
    const int rc = std::system(command.c_str());
    if (rc != 0) {
      state.SkipWithError("gdal_translate failed");
      return;
    }
    state.SetIterationTime(childSeconds() - start);
  }
  const int64_t side = Side();
  Report(state, side * side);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ByteRender, copy_8U, kCopy8U)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ByteRender, lut_8U, kLut8U)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ByteRender, lut_bw_8U, kGrey8U)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ByteRender, high_byte_16U, kHigh16U)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ByteRender, lookup_16U, kLookUp16U)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ByteRender, generic_masks_8U, kGeneric8U)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ByteRender, mixed_8U_16U, kMixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ByteRender, blend_8U, kBlend8U)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Baseline, memcpy_8U, kMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Baseline, table256_8U, kTable256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Baseline, table65536_16U, kTable65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalTranslate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace byterenders_bench

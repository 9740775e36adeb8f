// Exporting a three-channel 8-bit native file of 20,000 x 20,000 pixels
// to a new ERDAS file the way the export panel asks for it (the whole
// file and each channel in one transfer request, with the history),
// against "gdal_translate -of HFA" of the same pixels (a raw copy with an
// ENVI header, which GDAL reads; gdal-bin, process start included), timed
// in the same run. BM_Ratio reports ours/gdal_translate (below 1: faster).
// Needs about 4.8 GB under $TMPDIR while it runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/erdas/erdas.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "benchdir.h"
#include "selftimed.h"
#include "timedcommand.h"

namespace transferexport_bench {

namespace {

constexpr int kSide = 20000;
constexpr int kChannels = 3;
constexpr int kStrip = 500;

double gOurs = -1, gGdal = -1;

// The raw copy of the source's pixels.
std::string RawCopy() { return BenchDir() + "/source.raw"; }

// The source, a pattern that changes along and across the lines, and its
// raw copy, written once; empty when they could not be.
const std::string& Source() {
  static const std::string path = [] {
    IDBRegister();
    const std::string made = BenchDir() + "/source.zyq";
    FILE* fp = GDBCreate(3, made.c_str(), kSide, kSide, kChannels, 1, "BAND");
    std::FILE* raw = std::fopen(RawCopy().c_str(), "wb");
    if (!fp || !raw) return std::string();
    WriteEnviHeader(BenchDir() + "/source.hdr", kSide, kSide, kChannels);
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
    for (int c = 1; c <= kChannels; ++c)
      for (int y = 0; y < kSide; y += kStrip) {
        for (size_t i = 0; i < strip.size(); ++i)
          strip[i] = static_cast<uint8_t>(i % kSide * 7 + (y + i / kSide) * 3 + c * 50);
        GDBByteChanIO(fp, 1, 0, y, kSide, kStrip, strip.data(), kSide, kStrip, 1, &c);
        std::fwrite(strip.data(), 1, strip.size(), raw);
      }
    GDBClose(fp);
    return std::fclose(raw) == 0 ? made : std::string();
  }();
  return path;
}

void BM_TransferToErdas(benchmark::State& state) {
  if (Source().empty()) return state.SkipWithError("the native file could not be written");
  ERDRegister();
  const std::string out = BenchDir() + "/export.lan";
  int ok = 1, channels = 0;
  gOurs = TimedBody(state, [&] {
    std::filesystem::remove(out);
    FILE* source = GDBOpen(Source().c_str(), "r");
    GDBTransferInfo* request = GDBCreateTransfer();
    request->nDstFormat = ERD_FORMAT;
    request->pszOptions = "";
    request->pszDstName = out.c_str();
    request->nFlags |= GDB_TRANSFER_HISTORY | 64;
    GDBAddTransferLayer(request, source, 1, 0, nullptr, 0);
    for (int c = 1; c <= kChannels; ++c) GDBAddTransferLayer(request, source, 2, c, nullptr, 0);
    ok &= GDBTransferLayers(request);
    if (request->fpDst) {
      channels = GDBChanNum(request->fpDst);
      GDBClose(request->fpDst);
      request->fpDst = nullptr;
    }
    GDBDestroyTransfer(request);
    GDBClose(source);
  });
  std::filesystem::remove(out);
  if (!ok || channels != kChannels) state.SkipWithError("the export failed");
}

void BM_GdalTranslateHFA(benchmark::State& state) {
  if (Source().empty()) return state.SkipWithError("the native file could not be written");
  if (std::system("command -v gdal_translate > /dev/null") != 0)
    return state.SkipWithError("gdal-bin is not installed");
  const std::string out = BenchDir() + "/translated.img";
  gGdal = TimedCommand(state, "gdal_translate -q -of HFA '" + RawCopy() + "' '" + out + "'", out, "gdal_translate");
  std::filesystem::remove(out);
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gGdal, "ours/gdal_translate"); }

BENCHMARK(BM_TransferToErdas)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalTranslateHFA)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

}  // namespace transferexport_bench

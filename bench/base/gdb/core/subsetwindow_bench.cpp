// Cutting a window of 4,000 x 4,000 pixels out of a three-channel 8-bit
// native file of 40,000 x 40,000 pixels the way the subset tool asks for it
// (one transfer request, each channel with the pixel window and the
// georeferencing), against "gdal_translate -srcwin" of the same window
// (gdal-bin, process start included), timed in the same run. GDAL reads the
// very same file through an ENVI header whose offset points at the native
// file's image data, so no copy of the source is made. BM_Ratio reports
// ours/gdal_translate (below 1: faster). Needs about 4.8 GB under $TMPDIR.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "benchdir.h"
#include "selftimed.h"
#include "timedcommand.h"

namespace subsetwindow_bench {

namespace {

constexpr int kSide = 40000;
constexpr int kChannels = 3;
constexpr int kStrip = 250;
constexpr int kWindowX = 18000, kWindowY = 21000, kWindowSide = 4000;

double gOurs = -1, gGdal = -1;

uint8_t Pattern(int channel, int x, int y) { return static_cast<uint8_t>(x * 7 + y * 3 + channel * 50); }

// The source, written once, with its ENVI header beside it; empty when
// either could not be made.
const std::string& Source() {
  static const std::string path = [] {
    IDBRegister();
    const std::string made = BenchDir() + "/big.zyq";
    FILE* fp = GDBCreate(3, made.c_str(), kSide, kSide, kChannels, 1, "BAND");
    if (!fp) return std::string();
    ProjInfo_t projection;
    Geosys2ProjInfo(&projection, "UTM 11 N D000", 500000, 4400000, 10, -10);
    GDBProjectionIO(fp, 1, &projection);
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * kStrip);
    for (int c = 1; c <= kChannels; ++c)
      for (int y = 0; y < kSide; y += kStrip) {
        for (int line = 0; line < kStrip; ++line)
          for (int x = 0; x < kSide; ++x) strip[size_t(line) * kSide + x] = Pattern(c, x, y + line);
        GDBByteChanIO(fp, 1, 0, y, kSide, kStrip, strip.data(), kSide, kStrip, 1, &c);
      }
    GDBClose(fp);
    // The channels lie one after the other from the image data start the
    // file header names (a BAND file of whole blocks per channel).
    char header[IDB_BLOCK];
    std::FILE* raw = std::fopen(made.c_str(), "rb");
    if (!raw || std::fread(header, 1, sizeof header, raw) != sizeof header) {
      if (raw) std::fclose(raw);
      return std::string();
    }
    std::fclose(raw);
    const std::string start(header + IDBH_DATA_START, 16);
    const long long offset = (std::atoll(start.c_str()) - 1) * IDB_BLOCK;
    std::FILE* hdr = std::fopen((BenchDir() + "/big.hdr").c_str(), "w");
    if (!hdr || offset <= 0) return std::string();
    std::fprintf(hdr,
                 "ENVI\nsamples = %d\nlines = %d\nbands = %d\nheader offset = %lld\nfile type = ENVI Standard\n"
                 "data type = 1\ninterleave = bsq\nbyte order = 0\n",
                 kSide, kSide, kChannels, offset);
    std::fclose(hdr);
    return made;
  }();
  return path;
}

// The ENVI view of the source, named so GDAL finds the header beside it.
std::string EnviView() {
  const std::string view = BenchDir() + "/big";
  if (!std::filesystem::exists(view)) std::filesystem::create_symlink(Source(), view);
  return view;
}

void BM_SubsetWindow(benchmark::State& state) {
  if (Source().empty()) return state.SkipWithError("the native file could not be written");
  const std::string out = BenchDir() + "/clip.zyq";
  int ok = 1;
  bool same = true;
  gOurs = TimedBody(state, [&] {
    std::filesystem::remove(out);
    FILE* source = GDBOpen(Source().c_str(), "r");
    GDBTransferInfo* request = GDBCreateTransfer();
    request->nDstFormat = IDB_FORMAT;
    request->pszDstName = out.c_str();
    request->nFlags |= GDB_TRANSFER_GEOREF;
    const int window[4] = {kWindowX, kWindowY, kWindowSide, kWindowSide};
    for (int c = 1; c <= kChannels; ++c) GDBAddTransferLayer(request, source, 2, c, window, 0);
    ok &= GDBTransferLayers(request);
    if (request->fpDst) {
      GDBClose(request->fpDst);
      request->fpDst = nullptr;
    }
    GDBDestroyTransfer(request);
    GDBClose(source);
  });
  // The cut's last line of the last channel holds the source's pixels.
  if (FILE* cut = GDBOpen(out.c_str(), "r")) {
    same = GDBChanXSize(cut) == kWindowSide && GDBChanYSize(cut) == kWindowSide && GDBChanNum(cut) == kChannels;
    std::vector<uint8_t> line(kWindowSide);
    int channel = kChannels;
    if (same) GDBByteChanIO(cut, 0, 0, kWindowSide - 1, kWindowSide, 1, line.data(), kWindowSide, 1, 1, &channel);
    for (int x = 0; same && x < kWindowSide; ++x)
      same = line[x] == Pattern(kChannels, kWindowX + x, kWindowY + kWindowSide - 1);
    GDBClose(cut);
  } else {
    same = false;
  }
  std::filesystem::remove(out);
  if (!ok || !same) state.SkipWithError("the subset failed or differs from the source");
}

void BM_GdalTranslateSrcwin(benchmark::State& state) {
  if (Source().empty()) return state.SkipWithError("the native file could not be written");
  if (std::system("command -v gdal_translate > /dev/null") != 0)
    return state.SkipWithError("gdal-bin is not installed");
  const std::string out = BenchDir() + "/translated.raw";
  const std::string command = "GDAL_PAM_ENABLED=NO gdal_translate -q -of ENVI -srcwin " + std::to_string(kWindowX) +
                              " " + std::to_string(kWindowY) + " " + std::to_string(kWindowSide) + " " +
                              std::to_string(kWindowSide) + " '" + EnviView() + "' '" + out + "'";
  gGdal = TimedCommand(state, command, out, "gdal_translate");
  // Its last line of the last band holds the same pixels.
  std::vector<uint8_t> line(kWindowSide);
  std::FILE* raw = std::fopen(out.c_str(), "rb");
  bool same = raw && std::fseek(raw, (long(kChannels) * kWindowSide * kWindowSide) - kWindowSide, SEEK_SET) == 0 &&
              std::fread(line.data(), 1, line.size(), raw) == line.size();
  if (raw) std::fclose(raw);
  for (int x = 0; same && x < kWindowSide; ++x)
    same = line[x] == Pattern(kChannels, kWindowX + x, kWindowY + kWindowSide - 1);
  std::filesystem::remove(out);
  std::filesystem::remove(BenchDir() + "/translated.hdr");
  if (!same) state.SkipWithError("gdal_translate's window differs from the source");
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gGdal, "ours/gdal_translate"); }

BENCHMARK(BM_SubsetWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalTranslateSrcwin)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

}  // namespace subsetwindow_bench

// A 6,000-line KLM LAC scene: every scan-line record decoded with its metadata against "gdalinfo -mdd all", the
// scene opened and all channels read against "gdal_translate -of ENVI", and all channels calibrated through the
// count-to-value maps against a numpy lookup of the same maps, each pair timed in the same run. The reference
// tools read the scene's records without the 512-byte archive header in front (their reader takes the KLM file
// only so); records and samples are the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "avhrrscenes.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/avhrr/aklmrecords.h"
#include "base/gdbfrmts/avhrr/avhrr.h"
#include "base/geomodel/avhcalib.h"
#include "base/low/imptrapcall.h"
#include "base/low/stringlist.h"
#include "benchdir.h"
#include "selftimed.h"
#include "timedcommand.h"

namespace avhrr_bench {

namespace {

// Compares three stages of handling one scene, each with a reference-tool case, a case of our own
// and a ratio case. The first two cases of a stage leave their times in file-level variables,
// which the ratio case hands to ReportRatio, so the registration order at the bottom is also the
// order the data needs. Scene() writes the shared input on its first call. The calibration stage
// passes more than times along: the numpy case decodes the counts and builds the maps that our
// case then reuses.
const int kLines = 6000, kPixels = 2048, kChannels = 5, kRecord = 15872, kArs = 512;

// Zero until the matching case has run, so a ratio case picked alone by a benchmark filter has
// nothing to compare.
double gGdalInfo = 0, gOursDecode = 0, gGdalTranslate = 0, gOursRead = 0, gNumpy = 0, gOursCalibrate = 0;

void WriteBytes(const std::string& path, const char* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Our scene, and beside it the same records without the archive header.
const std::string& Scene() {
  // An empty path marks the first call, which registers the reader and writes both files; later
  // calls just return the path. GDBOpen on the scene therefore depends on Scene() having run.
  static std::string path;
  if (path.empty()) {
    AVHRegister();
    avhrrscenes::Klm klm;
    klm.lines = kLines;
    std::string bytes = avhrrscenes::KlmFile(klm);
    // The header record's creation site, format version, data type (LAC)
    // and record counts.
    avhrrscenes::Bytes header(bytes.begin() + kArs, bytes.begin() + kArs + 256);
    // Offsets count from the header record, which follows the archive header: the line count put
    // at 128 lands at byte 512 + 128 = 640 of the scene file. The counts are 16-bit fields, so
    // kLines must stay below 65536. The patched 256 bytes are copied back in place and the file
    // keeps its size.
    avhrrscenes::PutText(header, 0, "NSS ");
    avhrrscenes::Put16(header, 4, 2);
    avhrrscenes::Put16(header, 76, 1);
    avhrrscenes::Put16(header, 128, kLines);
    avhrrscenes::Put16(header, 130, kLines);
    std::copy(header.begin(), header.end(), bytes.begin() + kArs);
    path = BenchDir() + "/NSS.LHRR.NL.D01001.S0000.E0010.B1234567.GC";
    WriteBytes(path, bytes.data(), bytes.size());
    WriteBytes(path + ".noars", bytes.data() + kArs, bytes.size() - kArs);
  }
  return path;
}

void DecodeRecords() {
  std::FILE* f = std::fopen(Scene().c_str(), "rb");
  if (!f) return;
  std::vector<uint8_t> raw(kRecord);
  // Skips the archive header and the header record, 512 + 15872 = 16384 bytes, to reach the first
  // scan-line record.
  std::fseek(f, kArs + kRecord, SEEK_SET);
  auto record = std::make_unique<AKLMDataRecord>();
  // A short read ends the loop early, so a partial record is not decoded.
  for (int k = 0; k < kLines && std::fread(raw.data(), 1, raw.size(), f) == raw.size(); ++k) {
    AKLMSetDataRecord(raw.data(), record.get(), kRecord);
    // The null argument means no earlier list is extended, and the result is destroyed at once:
    // the time covers building a line's metadata, while memory does not grow over the 6,000 lines.
    DestroyStringList(AKLMAddDataRecordMetadata("AVHRR_KLM_DREC_", record.get(), nullptr));
  }
  std::fclose(f);
}

// Every channel, one line a call as a viewer reads; the counts kept when
// asked for.
void ReadChannels(std::vector<int32_t>* counts) {
  FILE* fp = GDBOpen(Scene().c_str(), "r");
  if (!fp) return;
  std::vector<int32_t> line(kPixels);
  for (int c = 1; c <= kChannels; ++c)
    for (int y = 0; y < kLines; ++y) {
      int32_t* out = counts ? counts->data() + (static_cast<size_t>(c - 1) * kLines + y) * kPixels : line.data();
      GDBIntChanIO(fp, 0, 0, y, kPixels, 1, out, kPixels, 1, 1, &c);
    }
  GDBClose(fp);
}

// The maps of the scene's calibration: channels 1, 2 and 3A visible, 4 and
// 5 thermal.
std::unique_ptr<AVHCalibration> Calibration() {
  const std::string prf = BenchDir() + "/klm.prf";
  const std::string text =
      "AVH_NOAA-16_KLMCalibration: TRUE\n"
      "AVH_NOAA-16_LaunchDate: 2000/09/21\n"
      "AVH_NOAA-16_2001_B01_Range1_Cutoff: 500\n"
      "AVH_NOAA-16_2001_B02_Range1_Cutoff: 500\n"
      "AVH_NOAA-16_2001_B03_Range1_Cutoff: 500\n"
      "AVH_NOAA-16_2001_B01_Range1_PWLCoeffs: 0 0.5 0 40\n"
      "AVH_NOAA-16_2001_B01_Range2_PWLCoeffs: 0 1.5 0 100\n"
      "AVH_NOAA-16_2001_B02_Range1_PWLCoeffs: 0 0.6 0 40\n"
      "AVH_NOAA-16_2001_B02_Range2_PWLCoeffs: 0 1.4 0 100\n"
      "AVH_NOAA-16_2001_B03_Range1_PWLCoeffs: 0 0.5 0 40\n"
      "AVH_NOAA-16_2001_B03_Range2_PWLCoeffs: 0 1.5 0 100\n"
      "AVH_NOAA-16_CentralWaveNumbers: 2700 917 838\n"
      "AVH_NOAA-16_BandThermal1_EffectiveTempCoeffs: 1.5 0.99\n"
      "AVH_NOAA-16_BandThermal2_EffectiveTempCoeffs: 0.5 0.998\n"
      "AVH_NOAA-16_BandThermal3_EffectiveTempCoeffs: 0.4 0.999\n";
  // The sensor, satellite and year passed to the set-up below also appear in the key names of this
  // text (AVH_NOAA-16_2001_...), so change them together.
  WriteBytes(prf, text.data(), text.size());
  auto c = std::make_unique<AVHCalibration>();
  FILE* fp = GDBOpen(Scene().c_str(), "r");
  // Running the set-up inside the trap turns a raised error into a false result, so the file is
  // still closed and the caller gets null. The two set-up calls come before the map builders,
  // which work on the same structure; the KLM step needs the scene open.
  const bool ok = fp && IMPTrapCallHere([&] {
                    AVHSetupForCalibration(c.get(), "AVH", "NOAA-16", 2001, 1.5, prf.c_str());
                    AVHSetupForKLMCalibration(c.get(), fp);
                    AVHBuildVisibleMaps(c.get(), nullptr, nullptr, nullptr, nullptr);
                    AVHBuildThermalMaps(c.get(), 0, nullptr, nullptr, nullptr, nullptr);
                  });
  if (fp) GDBClose(fp);
  if (!ok) return nullptr;
  return c;
}

double Value(const AVHCalibration* c, int channel, int count) {
  // Thermal maps are numbered from channel 3, so channels 4 and 5 become 2 and 3; channel 3 itself
  // takes the visible branch because this scene treats it as 3A.
  return channel <= 3 ? AVHComputeVisibleRadianceUsingMaps(c, channel, count)
                      : AVHComputeThermalValueUsingMaps(c, channel - 2, count);
}

void BM_DecodeGdalInfo(benchmark::State& state) {
  const std::string out = BenchDir() + "/gdalinfo.txt";
  gGdalInfo = TimedCommand(state, "gdalinfo -mdd all '" + Scene() + ".noars' > '" + out + "' 2>&1", out, "gdalinfo");
}
void BM_DecodeOurs(benchmark::State& state) {
  // Called ahead of the timed body so that generating and writing the scene is not measured.
  Scene();
  gOursDecode = TimedBody(state, DecodeRecords);
}
void BM_DecodeRatio(benchmark::State& state) { ReportRatio(state, gOursDecode, gGdalInfo, "over_gdalinfo"); }

void BM_ReadGdalTranslate(benchmark::State& state) {
  const std::string out = BenchDir() + "/translated.envi";
  gGdalTranslate =
      TimedCommand(state, "gdal_translate -q -of ENVI '" + Scene() + ".noars' '" + out + "' > /dev/null 2>&1", out,
                   "gdal_translate");
}
void BM_ReadOurs(benchmark::State& state) {
  Scene();
  // With no buffer to fill, the time is that of opening the scene and reading its lines.
  gOursRead = TimedBody(state, [] { ReadChannels(nullptr); });
}
void BM_ReadRatio(benchmark::State& state) { ReportRatio(state, gOursRead, gGdalTranslate, "over_gdal_translate"); }

// The counts of all channels and the maps written for numpy, which times
// only its lookup.
std::vector<int32_t> gCounts;
// Null until BM_CalibrateNumpy has built the maps; BM_CalibrateOurs tests it and skips when that
// case did not run or failed.
std::unique_ptr<AVHCalibration> gCalibration;

void BM_CalibrateNumpy(benchmark::State& state) {
  // Sized before the read because ReadChannels writes through raw offsets and does not grow the
  // vector. Decoding happens outside both timed lookups.
  gCounts.assign(static_cast<size_t>(kChannels) * kLines * kPixels, 0);
  ReadChannels(&gCounts);
  gCalibration = Calibration();
  if (!gCalibration) return state.SkipWithError("calibration set-up failed");
  // Narrowed to match the script's uint16 input, which halves the file to 122,880,000 bytes.
  std::vector<uint16_t> counts(gCounts.begin(), gCounts.end());
  std::vector<double> maps;
  // Tabulates Value() for all counts of a channel before moving to the next, giving numpy the same
  // numbers our case looks up. The script reshapes the file to 1024 columns, so AVH_CAL_COUNTS has
  // to equal 1024.
  for (int c = 1; c <= kChannels; ++c)
    for (int k = 0; k < AVH_CAL_COUNTS; ++k) maps.push_back(Value(gCalibration.get(), c, k));
  const std::string countsPath = BenchDir() + "/counts.u16", mapsPath = BenchDir() + "/maps.f64";
  WriteBytes(countsPath, reinterpret_cast<const char*>(counts.data()), counts.size() * sizeof(uint16_t));
  WriteBytes(mapsPath, reinterpret_cast<const char*>(maps.data()), maps.size() * sizeof(double));
  // The clock starts after both files are loaded, leaving interpreter start and file reading out
  // of the printed seconds. The clip keeps indexes within the 1024 entries of a map.
  const std::string script =
      "import numpy as np, time\n"
      "c = np.fromfile('" +
      countsPath + "', dtype=np.uint16).reshape(" + std::to_string(kChannels) +
      ", -1)\n"
      "m = np.fromfile('" +
      mapsPath + "', dtype=np.float64).reshape(" + std::to_string(kChannels) +
      ", 1024)\n"
      "t = time.perf_counter()\n"
      "out = [m[k][np.clip(c[k], 0, 1023)] for k in range(c.shape[0])]\n"
      "print(time.perf_counter() - t)\n";
  const std::string scriptPath = BenchDir() + "/lookup.py";
  WriteBytes(scriptPath, script.data(), script.size());
  gNumpy = SelfTimedCommand(state, "/usr/bin/python3 '" + scriptPath + "'", "numpy");
}
void BM_CalibrateOurs(benchmark::State& state) {
  if (!gCalibration) return state.SkipWithError("calibration set-up failed");
  // Holds one channel, 12,288,000 values, and is reused for all five; allocating it here keeps
  // that cost out of the timing.
  std::vector<double> out(static_cast<size_t>(kLines) * kPixels);
  gOursCalibrate = TimedBody(state, [&] {
    for (int c = 1; c <= kChannels; ++c) {
      // Start of the channel's plane in the layout ReadChannels wrote; channel 3 begins at 2 *
      // 6000 * 2048 = 24,576,000.
      const int32_t* in = gCounts.data() + static_cast<size_t>(c - 1) * kLines * kPixels;
      for (size_t i = 0; i < out.size(); ++i) out[i] = Value(gCalibration.get(), c, in[i]);
    }
    benchmark::DoNotOptimize(out.data());
  });
}
void BM_CalibrateRatio(benchmark::State& state) { ReportRatio(state, gOursCalibrate, gNumpy, "over_numpy"); }

// Benchmarks run in registration order, so both times exist before their ratio, and the numpy case
// prepares the maps before ours needs them. Manual time makes the reported figure the one the
// timing helpers set.
BENCHMARK(BM_DecodeGdalInfo)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DecodeOurs)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DecodeRatio)->Iterations(1);
BENCHMARK(BM_ReadGdalTranslate)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadOurs)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadRatio)->Iterations(1);
BENCHMARK(BM_CalibrateNumpy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CalibrateOurs)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CalibrateRatio)->Iterations(1);

}  // namespace

}  // namespace avhrr_bench

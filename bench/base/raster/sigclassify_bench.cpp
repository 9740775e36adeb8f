// Supervised classification of a 5,000 x 5,000 six-band 8-bit native
// file (ZYQ_CLASSIFY_BENCH_SIDE=10000 for 10,000 x 10,000: a run then takes
// some ten minutes, most of it ours at 255 signatures) with 16, 64 and 255 signatures by minimum distance (method 1),
// parallelepiped (2) and maximum likelihood (3), against a vectorised numpy
// classification of the same rules and, for method 1, scikit-learn's
// NearestCentroid.predict; and K-means of 262,144 samples x 6 bands x 16
// clusters x 16 iterations against scikit-learn's KMeans (Lloyd, one start,
// tolerance 0) from the same initial means. The references run in
// sigclassify_bench.py beside it on the first lines of the image (their
// time is scaled to the whole image) and count how many of our codes on
// those lines differ from theirs. The last case gives our processor time
// over each reference's. Needs python3-numpy and python3-sklearn
// ("tools/install-deps.sh bench"); the reference cases are skipped without
// them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/raster/clustering.h"
#include "base/raster/sigclassify.h"
#include "benchdir.h"
#include "commandtext.h"

namespace sigclassify_bench {

namespace {

const char* const kPython = "/usr/bin/python3";
const int kBands = 6;
// The references' share of the image: enough pixels for a steady time.
const int kReferenceLines = 40;
const int kKMeansSide = 512;  // 262,144 samples, one per pixel

int Side() {
  const char* e = std::getenv("ZYQ_CLASSIFY_BENCH_SIDE");
  return e && std::atoi(e) > 0 ? std::atoi(e) : 5000;
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Six correlated bands of patches with noise, so that the boxes overlap
// and some pixels fall outside all of them.
uint8_t Pattern(int x, int y, int band) {
  uint32_t noise = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u ^ band * 97u;
  noise ^= noise >> 15;
  noise *= 2246822519u;
  noise ^= noise >> 13;
  const int patch = (x / 37) * 7 + (y / 29) * 13;
  return static_cast<uint8_t>((patch * (band + 3) + (noise & 31)) & 255);
}

void WriteRaw(const std::string& name, const void* data, size_t bytes) {
  std::FILE* f = std::fopen((BenchDir() + "/" + name).c_str(), "wb");
  if (!f || std::fwrite(data, 1, bytes, f) != bytes) std::abort();
  std::fclose(f);
}

// A native file of `side` x `side` with six 8-bit bands (channels 1 ... 6)
// and an 8-bit output channel 7; the first `crop` lines also go to
// `cropName`, pixel interleaved, for the references.
FILE* MakeFile(const std::string& name, int side, int crop, const std::string& cropName) {
  IDBRegister();
  gbSuppressIDBCreateGeoref = 1;
  FILE* f = IDBCreate((BenchDir() + "/" + name).c_str(), side, side, kBands + 1, 0, 0, 0, "BAND");
  gbSuppressIDBCreateGeoref = 0;
  if (!f) std::abort();
  std::vector<float> line(static_cast<size_t>(side) * kBands);
  std::vector<uint8_t> cropped;
  int channels[kBands];
  for (int b = 0; b < kBands; ++b) channels[b] = b + 1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      for (int b = 0; b < kBands; ++b) line[static_cast<size_t>(x) * kBands + b] = Pattern(x, y, b);
    GDBRealChanIO(f, 1, 0, y, side, 1, line.data(), side, 1, kBands, channels);
    if (y < crop) cropped.insert(cropped.end(), line.begin(), line.end());
  }
  WriteRaw(cropName, cropped.data(), cropped.size());
  return f;
}

FILE* Image() {
  static FILE* fp = MakeFile("image.zyq", Side(), std::min(kReferenceLines, Side()), "crop.u8");
  return fp;
}

int* Channels() {
  static int channels[kBands] = {1, 2, 3, 4, 5, 6};
  return channels;
}

// k random signatures (codes 1 ... k) in a malloc'd array of SigCreate
// records, as the generators hand them over; also written for the script.
SigRecord** MakeSignatures(int k, uint32_t seed, const char* saveAs) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  auto** sigs = static_cast<SigRecord**>(std::malloc(sizeof(SigRecord*) * k));
  std::vector<double> table;
  for (int i = 0; i < k; ++i) {
    SigRecord* s = sigs[i] = SigCreate();
    s->Channels = kBands;
    for (int c = 0; c < kBands; ++c) {
      s->ChannelList[c] = c + 1;
      s->Mean[c] = unit(rng) * 255;
      s->StdDev[c] = 8 + unit(rng) * 24;
      s->LowerPP[c] = 1 + unit(rng) * 2;
      s->UpperPP[c] = 1 + unit(rng) * 2;
    }
    s->Threshold = 1.5 + unit(rng) * 1.5;
    s->Determinant = std::exp(unit(rng) * 20);
    s->Bias = 0.5 + unit(rng);
    for (int r = 0, p = 0; r < kBands; ++r)
      for (int c = r; c < kBands; ++c, ++p)
        s->ICovariance[p] = c == r ? 0.03 + unit(rng) * 0.1 : unit(rng) * 0.02 - 0.01;
    s->Encoding = i + 1;
    table.push_back(s->Encoding);
    for (const double* a : {s->Mean, s->StdDev, s->LowerPP, s->UpperPP}) table.insert(table.end(), a, a + kBands);
    table.insert(table.end(), {s->Threshold, s->Determinant, s->Bias});
    table.insert(table.end(), s->ICovariance, s->ICovariance + kBands * (kBands + 1) / 2);
  }
  if (saveAs) WriteRaw(saveAs, table.data(), table.size() * sizeof(double));
  return sigs;
}

void FreeSignatures(SigRecord** sigs, int k) {
  if (!sigs) return;
  for (int i = 0; i < k; ++i) SigFree(sigs[i]);
  std::free(sigs);
}

SigClassifyOptions Options(FILE* fp, int method, SigRecord** sigs, int k) {
  SigClassifyOptions o;
  InitSigClassifyOptions(&o);
  o.method = method;
  o.inputFile = o.outputFile = fp;
  o.channelCount = kBands;
  o.channels = Channels();
  o.signatureCount = k;
  o.signatures = sigs;
  o.outputChannel = kBands + 1;
  return o;
}

// Processor seconds over the whole image by "name_k", ours and "ref_"
// the references'.
std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

void BM_Classify(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  FILE* fp = Image();
  const int side = Side();
  SigRecord** sigs = MakeSignatures(k, 187 + k, ("sigs_" + std::to_string(k) + ".f64").c_str());
  double seconds = 0;
  for (auto _ : state) {
    SigClassifyOptions o = Options(fp, method, sigs, k);
    const double start = ProcessSeconds();
    const int ok = SigClassify(&o);
    seconds += ProcessSeconds() - start;
    if (!ok) {
      FreeSignatures(sigs, k);
      return state.SkipWithError("the classification failed");
    }
    state.counters["decided"] = o.classCounts[SIG_COUNT_TOTAL];
  }
  FreeSignatures(sigs, k);
  const std::string key = "m" + std::to_string(method) + "_" + std::to_string(k);
  Seconds()[key] = seconds / state.iterations();
  // Our codes on the references' lines, for them to compare.
  const int lines = std::min(kReferenceLines, side);
  std::vector<int32_t> codes(static_cast<size_t>(side) * lines);
  int out = kBands + 1;
  GDBIntChanIO(fp, 0, 0, 0, side, lines, codes.data(), side, lines, 1, &out);
  const std::vector<uint8_t> bytes(codes.begin(), codes.end());
  WriteRaw("ours_" + key + ".u8", bytes.data(), bytes.size());
  state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
}

std::string RunReference(const std::string& arguments) {
  // Single-threaded, as our classifier is.
  return CommandText("OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 " + std::string(kPython) + " " + ZYQ_SIGCLASSIFY_SCRIPT +
                     " " + arguments + " " + BenchDir() + " 2>/dev/null");
}

// The reference's time, scaled from its lines to the whole image; its
// codes' differences from ours on those lines as the counter "mismatches".
void BM_Reference(benchmark::State& state, const char* name) {
  const int k = static_cast<int>(state.range(0));
  Image();
  const double whole = double(Side()) * Side();
  double total = 0, pixels = 0, mismatches = -1;
  for (auto _ : state) {
    const std::string out = RunReference(std::string(name) + " " + std::to_string(k));
    double seconds = 0;
    if (std::sscanf(out.c_str(), "%lf %lf %lf", &seconds, &pixels, &mismatches) != 3 || !(seconds > 0))
      return state.SkipWithError("the reference did not run (python3-numpy or python3-sklearn missing?)");
    state.SetIterationTime(seconds * whole / pixels);
    total += seconds * whole / pixels;
  }
  state.counters["mismatches"] = mismatches;
  Seconds()[std::string("ref_") + name + "_" + std::to_string(k)] = total / state.iterations();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(whole));
}

// K-means from 16 means near sample pixels over a 512 x 512 image: every pixel is a
// sample, no mean ever settles (threshold 0), so all 16 iterations run.
void BM_KMeans(benchmark::State& state) {
  static FILE* fp = MakeFile("kmeans.zyq", kKMeansSide, kKMeansSide, "samples.u8");
  const int k = 16;
  double seconds = 0;
  std::vector<double> means;
  for (auto _ : state) {
    SigRecord** seeds = MakeSignatures(k, 16, nullptr);
    // Seeds on sample pixels, moved off the integer grid, so that no
    // cluster starts empty (scikit-learn would move an empty one elsewhere)
    // and no sample is equally near two means.
    std::mt19937 rng(16);
    std::uniform_int_distribution<int> position(0, kKMeansSide - 1);
    std::uniform_real_distribution<double> offset(0.05, 0.45);
    std::vector<double> initial;
    for (int i = 0; i < k; ++i) {
      const int x = position(rng), y = position(rng);
      for (int b = 0; b < kBands; ++b) seeds[i]->Mean[b] = Pattern(x, y, b) + offset(rng);
      initial.insert(initial.end(), seeds[i]->Mean, seeds[i]->Mean + kBands);
    }
    WriteRaw("seeds.f64", initial.data(), initial.size() * sizeof(double));
    SigClassifyOptions o = Options(fp, 1, seeds, k);
    KMeansParms p;
    InitKMeansParms(&p);
    p.report = nullptr;
    p.reportText = nullptr;
    p.moveThreshold = 0;
    p.seeded = 1;
    const double start = ProcessSeconds();
    const int ok = KMeansSigGenerate(&o, &p);
    seconds += ProcessSeconds() - start;
    if (!ok) {
      FreeSignatures(o.signatures, k);
      return state.SkipWithError("K-means failed");
    }
    means.clear();
    for (int i = 0; i < k; ++i) means.insert(means.end(), o.signatures[i]->Mean, o.signatures[i]->Mean + kBands);
    FreeSignatures(o.signatures, k);
  }
  WriteRaw("ours_kmeans.f64", means.data(), means.size() * sizeof(double));
  Seconds()["kmeans_16"] = seconds / state.iterations();
  state.SetItemsProcessed(state.iterations() * int64_t{kKMeansSide} * kKMeansSide);
}

// scikit-learn's KMeans on the same samples from the same means; the
// largest difference of its final means from ours is the counter
// "max_mean_difference".
void BM_KMeansReference(benchmark::State& state) {
  double total = 0, samples = 0, difference = -1;
  for (auto _ : state) {
    const std::string out = RunReference("kmeans");
    double seconds = 0;
    if (std::sscanf(out.c_str(), "%lf %lf %lf", &seconds, &samples, &difference) != 3 || !(seconds > 0))
      return state.SkipWithError("the reference did not run (python3-sklearn missing?)");
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["max_mean_difference"] = difference;
  Seconds()["ref_kmeans_16"] = total / state.iterations();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples));
}

// Ours over each reference's processor time, as counters "ours/reference"
// (below 1: ours is faster).
void BM_Ratios(benchmark::State& state) {
  static const char* const kPairs[][2] = {{"m1", "m1"}, {"m1", "nearest_centroid"}, {"m2", "m2"}, {"m3", "m3"}};
  for (auto _ : state) {
  }
  const std::map<std::string, double>& seconds = Seconds();
  auto ratio = [&](const std::string& ours, const std::string& reference) {
    const auto a = seconds.find(ours), b = seconds.find("ref_" + reference);
    if (a != seconds.end() && b != seconds.end() && b->second > 0)
      state.counters[ours + "/" + reference] = a->second / b->second;
  };
  for (const auto& pair : kPairs)
    for (const int k : {16, 64, 255})
      ratio(std::string(pair[0]) + "_" + std::to_string(k), std::string(pair[1]) + "_" + std::to_string(k));
  ratio("kmeans_16", "kmeans_16");
}

}  // namespace

#define CLASSIFY(method, reference)                      \
  BENCHMARK(BM_Classify)                                 \
      ->Args({method, 16})                               \
      ->Args({method, 64})                               \
      ->Args({method, 255})                              \
      ->Iterations(1)                                    \
      ->Unit(benchmark::kMillisecond)                    \
      ->UseRealTime();                                   \
  BENCHMARK_CAPTURE(BM_Reference, reference, #reference) \
      ->Arg(16)                                          \
      ->Arg(64)                                          \
      ->Arg(255)                                         \
      ->Iterations(1)                                    \
      ->Unit(benchmark::kMillisecond)                    \
      ->UseManualTime()

CLASSIFY(1, m1);
BENCHMARK_CAPTURE(BM_Reference, nearest_centroid, "nearest_centroid")
    ->Arg(16)
    ->Arg(64)
    ->Arg(255)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
CLASSIFY(2, m2);
CLASSIFY(3, m3);
BENCHMARK(BM_KMeans)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KMeansReference)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace sigclassify_bench

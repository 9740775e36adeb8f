// The orbit codec against copying the same bytes: encoding and decoding an
// AVHRR orbit of 100,000 scan-line records and an attitude orbit of
// 100,000 lines (the memcpy_* rows move the image of the same size).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/sensor/ephemeris.h"

namespace ephemeris_bench {

namespace {

const int kLines = 100000;

// The two records and their images, made once.
struct Orbits {
  // Value-initialised, so every pointer starts null before the constructor attaches what it
  // allocates. The records are members, so only what hangs from them is ever freed, not the
  // records themselves.
  GDBSatEphemeris avhrr = {}, attitude = {};
  std::vector<uint8_t> avhrrImage, attitudeImage;

  // Fills both records completely before encoding them, since the images taken at the end serve as
  // input for the decode and copy runs and give the byte counts of the encode runs.
  Orbits() {
    avhrr.Type = GDB_ORBIT_AVHRR;
    avhrr.OrbitLine = static_cast<GDBOrbitLine*>(std::calloc(1, sizeof(GDBOrbitLine)));
    AvhrrSeg* a = avhrr.OrbitLine->AvhrrSegment = static_cast<AvhrrSeg*>(std::calloc(1, sizeof(AvhrrSeg)));
    a->AvhNumRecordsPerBlock = 6;
    a->AvhNumScanlineRecords = kLines;
    a->Line = static_cast<GDBAvhrrLine*>(std::calloc(kLines, sizeof(GDBAvhrrLine)));
    for (int i = 0; i < kLines; ++i) {
      a->Line[i].ScanLineNum = i;
      // The largest value is 167 * 99,999 = 16,699,833, which fits a 32-bit int.
      a->Line[i].StartScanTimeGMTMsec = 167 * i;
      for (int k = 0; k < 5; ++k) a->Line[i].SpaceScans[k] = i % 1023;
    }
    attitude.Type = GDB_ORBIT_ATTITUDE;
    attitude.OrbitLine = static_cast<GDBOrbitLine*>(std::calloc(1, sizeof(GDBOrbitLine)));
    AttSeg* t = attitude.OrbitLine->AttitudeSeg = static_cast<AttSeg*>(std::calloc(1, sizeof(AttSeg)));
    t->NumberData = kLines;
    t->Line = static_cast<GDBAttLine*>(std::calloc(kLines, sizeof(GDBAttLine)));
    for (int i = 0; i < kLines; ++i) t->Line[i] = {i * 1.25e-6, -i * 3.5e-4};
    avhrrImage = Encode(&avhrr);
    attitudeImage = Encode(&attitude);
  }
  ~Orbits() {
    GDBSatEphemerisFree(&avhrr);
    GDBSatEphemerisFree(&attitude);
  }
  // Moves the codec's malloc'ed buffer into a vector, so that the image outlives the call and
  // carries its own length. Inside the struct this name hides the benchmark function Encode below.
  static std::vector<uint8_t> Encode(GDBSatEphemeris* r) {
    int length = 0;
    uint8_t* bytes = GDBEphemerisToBinary(r, &length);
    std::vector<uint8_t> image(bytes, bytes + length);
    std::free(bytes);
    return image;
  }
};

// The records are built on the first call. The BM_ functions make that call while evaluating their
// arguments, before the timed loop starts, so the set-up is not measured. The reference is not
// const because the encoder takes a non-const record.
Orbits& Made() {
  static Orbits orbits;
  return orbits;
}

// `bytes` is the size of the image made beforehand from the same record, used only for the
// throughput figure. Releasing the result is part of the timed work, as it is in Copy.
void Encode(benchmark::State& state, GDBSatEphemeris* record, size_t bytes) {
  for (auto _ : state) {
    int length = 0;
    uint8_t* image = GDBEphemerisToBinary(record, &length);
    benchmark::DoNotOptimize(image);
    std::free(image);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& image) {
  for (auto _ : state) {
    GDBSatEphemeris* record = GDBBinaryToEphemeris(static_cast<int>(image.size()), image.data());
    benchmark::DoNotOptimize(record);
    // Release takes two steps: the first call frees what the record holds, the second the record
    // itself. Both count towards the decoding time.
    GDBSatEphemerisFree(record);
    std::free(record);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

// Allocates a new buffer in each iteration instead of reusing one, because the encoder also
// returns a new buffer each time; the baseline thus carries the same kind of allocation cost.
void Copy(benchmark::State& state, const std::vector<uint8_t>& image) {
  for (auto _ : state) {
    auto* copy = static_cast<uint8_t*>(std::malloc(image.size()));
    std::memcpy(copy, image.data(), image.size());
    benchmark::DoNotOptimize(copy);
    std::free(copy);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

void BM_encode_avhrr(benchmark::State& s) { Encode(s, &Made().avhrr, Made().avhrrImage.size()); }
void BM_decode_avhrr(benchmark::State& s) { Decode(s, Made().avhrrImage); }
void BM_memcpy_avhrr(benchmark::State& s) { Copy(s, Made().avhrrImage); }
void BM_encode_attitude(benchmark::State& s) { Encode(s, &Made().attitude, Made().attitudeImage.size()); }
void BM_decode_attitude(benchmark::State& s) { Decode(s, Made().attitudeImage); }
void BM_memcpy_attitude(benchmark::State& s) { Copy(s, Made().attitudeImage); }

BENCHMARK(BM_encode_avhrr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decode_avhrr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memcpy_avhrr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_encode_attitude)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decode_attitude)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memcpy_attitude)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ephemeris_bench

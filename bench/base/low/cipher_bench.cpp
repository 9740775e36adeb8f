// Enciphering 256 MiB with IMPEncryptBuffer against copying them with
// memcpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/low/cipher.h"

namespace cipher_bench {

namespace {

// 256 << 20 is 268,435,456, which still fits an int, so the same constant serves as vector size
// and as length argument.
const int kBytes = 256 << 20;

// Filled on the first call and kept, so both benchmarks read the same bytes and the filling stays
// out of the timed loops.
std::vector<uint8_t>& Input() {
  static std::vector<uint8_t> input = [] {
    std::vector<uint8_t> v(kBytes);
    // i * 131 alone repeats every 256 bytes; i >> 9 shifts the pattern by one every 512 bytes, so
    // byte 0 is 0 and byte 512 is 1.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    return v;
  }();
  return input;
}

void BM_EncryptBuffer(benchmark::State& state) {
  std::vector<uint8_t>& in = Input();
  std::vector<uint8_t> out(kBytes);
  for (auto _ : state) {
    IMPEncryptBuffer("bench-key", in.data(), out.data(), kBytes);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBytes});
}
BENCHMARK(BM_EncryptBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t>& in = Input();
  std::vector<uint8_t> out(kBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kBytes);
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler assume the copied bytes are read, so it can't drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBytes});
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace cipher_bench

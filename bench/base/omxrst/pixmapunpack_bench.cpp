// Unpacking a 4096 x 4096 image packed at 3 bytes a pixel, rows bottom-up
// and padded to 4 bytes, into three planes, and the round trip with the
// packer, against memcpy of the same bytes (the packed block, and the
// three planes plus the block for the round trip).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/omxrst/pixmap.h"

namespace pixmapunpack_bench {

namespace {

// Times the pixmap unpacker alone and then packer and unpacker together, each followed by a memcpy
// case that moves the same number of bytes. Every case allocates and frees its results inside the
// loop, so heap work counts on both sides. The byte rates are therefore the figures to compare
// within a pair.
constexpr int kSide = 4096;

PMHPreferPixmap Layout() {
  // Fields not set below stay zero. A row takes 4096 * 3 = 12288 bytes, already a multiple of 4,
  // so the alignment adds no padding at this width.
  PMHPreferPixmap l{};
  l.bytesPerPixel = 3;
  l.depth = 24;
  l.rowAlignment = 4;
  l.redShift = 16;
  l.greenShift = 8;
  return l;
}

struct Planes {
  // r must stay declared first, because g and b take their size from it during construction.
  std::vector<unsigned char> r, g, b;
  Planes() : r(size_t{kSide} * kSide), g(r.size()), b(r.size()) {
    for (size_t i = 0; i < r.size(); ++i) {
      // Each plane gets its own pattern, cut to a byte: pixel 300 holds 44, 1 and 52.
      r[i] = static_cast<unsigned char>(i);
      g[i] = static_cast<unsigned char>(i >> 8);
      b[i] = static_cast<unsigned char>(i * 7);
    }
  }
};

void BM_Unpack(benchmark::State& state) {
  const PMHPreferPixmap l = Layout();
  Planes p;
  // Packed once, before the loop, so that this case times unpacking alone.
  unsigned char* packed = PMHPackPixmap(&l, p.r.data(), p.g.data(), p.b.data(), kSide, kSide, 0, 0, kSide, kSide);
  for (auto _ : state) {
    unsigned char *r, *g, *b;
    PMHUnpackPixmap(&l, packed, kSide, kSide, &r, &g, &b);
    benchmark::DoNotOptimize(r[12345]);
    // The unpacker hands over three separate blocks that the caller must free.
    std::free(r);
    std::free(g);
    std::free(b);
  }
  std::free(packed);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 3);
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

void BM_UnpackMemcpy(benchmark::State& state) {
  const size_t bytes = size_t{kSide} * kSide * 3;
  std::vector<unsigned char> from(bytes, 7);
  for (auto _ : state) {
    auto* to = static_cast<unsigned char*>(std::malloc(bytes));
    std::memcpy(to, from.data(), bytes);
    benchmark::DoNotOptimize(to[12345]);
    std::free(to);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_UnpackMemcpy)->Unit(benchmark::kMillisecond);

void BM_RoundTrip(benchmark::State& state) {
  const PMHPreferPixmap l = Layout();
  Planes p;
  for (auto _ : state) {
    unsigned char* packed = PMHPackPixmap(&l, p.r.data(), p.g.data(), p.b.data(), kSide, kSide, 0, 0, kSide, kSide);
    unsigned char *r, *g, *b;
    PMHUnpackPixmap(&l, packed, kSide, kSide, &r, &g, &b);
    benchmark::DoNotOptimize(r[12345]);
    std::free(packed);
    std::free(r);
    std::free(g);
    std::free(b);
  }
  // Six bytes a pixel: three packed and three unpacked.
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 6);
}
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond);

void BM_RoundTripMemcpy(benchmark::State& state) {
  const size_t bytes = size_t{kSide} * kSide * 3;
  std::vector<unsigned char> from(bytes, 7);
  for (auto _ : state) {
    auto* there = static_cast<unsigned char*>(std::malloc(bytes));
    std::memcpy(there, from.data(), bytes);
    auto* back = static_cast<unsigned char*>(std::malloc(bytes));
    // Copies from the first copy, as the unpacker reads what the packer wrote, with both blocks
    // alive at once.
    std::memcpy(back, there, bytes);
    benchmark::DoNotOptimize(back[12345]);
    std::free(there);
    std::free(back);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes) * 2);
}
BENCHMARK(BM_RoundTripMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace pixmapunpack_bench

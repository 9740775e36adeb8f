// The resampling engine: sample conversion, line-copy and stepping kernels (wide-vector ones where the processor
// has them), the integer stepping walk, and buffer-to-buffer, buffer-and-tile-layer and tile-layer-to-tile-layer moves.

#include "base/render/objects/tyrnresample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "base/low/debug.h"
#include "base/low/diskparts.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/rect.h"

namespace {

// ---- samples ------------------------------------------------------------------------

// The C type of the samples of each engine type but bit data.
template <int Type>
using Sample = std::tuple_element_t<Type - 1, std::tuple<uint8_t, uint16_t, int16_t, int32_t, float>>;

bool IsEngineType(int type) { return type >= TYRN_RESAMPLE_BIT && type <= TYRN_RESAMPLE_32R; }

template <class T>
inline T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
inline void Store(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// The lowest value a 32-bit integer output takes is -2147483647, so that
// the result can always be negated.
template <class T>
constexpr double Lowest() {
  return std::is_same_v<T, int32_t> ? -2147483647.0 : static_cast<double>(std::numeric_limits<T>::lowest());
}

// One conversion of the table: clamped to the target's range, reals
// truncated toward zero, not-a-number giving 0.
template <class D, class S>
inline D Convert(S v) {
  if constexpr (std::is_same_v<D, S>) {
    return v;
  } else if constexpr (std::is_same_v<D, float>) {
    return static_cast<float>(v);
  } else if constexpr (std::is_same_v<S, float>) {
    if (std::isnan(v)) return 0;
    const double d = v;
    if (d <= Lowest<D>()) return static_cast<D>(Lowest<D>());
    if (d >= static_cast<double>(std::numeric_limits<D>::max())) return std::numeric_limits<D>::max();
    return static_cast<D>(d);
  } else {
    const int64_t w = v;
    const int64_t lo = static_cast<int64_t>(Lowest<D>());
    const int64_t hi = std::numeric_limits<D>::max();
    return static_cast<D>(w < lo ? lo : w > hi ? hi : w);
  }
}

// ---- kernels --------------------------------------------------------------------------

// One axis of the stepping in the units of a buffer (bytes, or bits for
// bit data): `whole` units per output sample, `extra` more when the
// accumulator reaches the limit.
struct Axis {
  int64_t whole;
  int64_t extra;
  int64_t increment;
  int64_t accumulator;
  int64_t limit;
};

inline void Step(int64_t& position, int64_t& accumulator, const Axis& axis) {
  position += axis.whole;
  accumulator += axis.increment;
  if (accumulator >= axis.limit) {
    accumulator -= axis.limit;
    position += axis.extra;
  }
}

Axis AxisOf(const TYRNResampleStep& step, int64_t stride, int64_t accumulator) {
  return Axis{step.whole * stride, stride, step.increment, accumulator, step.limit};
}

typedef void (*Kernel)(uint8_t* destination, int64_t pixelStride, int count, int lines, int64_t lineStride,
                       const uint8_t* source, const Axis& x, const Axis& y);

// A block of lines of at least 16 bytes, each line in 16-byte pieces, the
// last piece ending on the line's last byte (and so overlapping the one
// before it): no library call per line, and no byte read or written past a
// line. Tile fills and strip reads move millions of such short lines.
const size_t kPiece = 16;

// Tiles of a wide band that one thread copies before it takes more: small
// enough that a helper that starts late still takes its share.
const size_t kSharedTiles = 8;
// Pieces of a resampling between tile layers likewise (a piece is at most
// one source tile's part of one destination tile).
const size_t kSharedPieces = 16;
// The most tiles a resampling between tile layers keeps locked at once.
const size_t kMostLockedTiles = 4096;

#if defined(__x86_64__) && defined(__GNUC__)
bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

inline __mmask64 Low(int64_t n) { return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1; }

// Lines in 64-byte pieces, the last one masked to the line's end: a copy
// into buffers not in the caches waits on its stores, and four times fewer
// of them keep four times more bytes on their way at once.
__attribute__((target("avx512f,avx512bw"))) void CopyLinesWide(uint8_t* destination, int64_t destinationStride,
                                                               const uint8_t* source, int64_t sourceStride,
                                                               size_t bytes, int lines) {
  const __mmask64 tail = Low(static_cast<int64_t>(bytes % 64));
  for (int l = 0; l < lines; ++l) {
    uint8_t* d = destination + l * destinationStride;
    const uint8_t* s = source + l * sourceStride;
    size_t at = 0;
    for (; at + 64 <= bytes; at += 64) _mm512_storeu_si512(d + at, _mm512_loadu_si512(s + at));
    if (at < bytes) _mm512_mask_storeu_epi8(d + at, tail, _mm512_maskz_loadu_epi8(tail, s + at));
  }
}
#endif

void CopyLines(uint8_t* destination, int64_t destinationStride, const uint8_t* source, int64_t sourceStride,
               size_t bytes, int lines) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (bytes >= 64 && HasWideVectors()) {
    CopyLinesWide(destination, destinationStride, source, sourceStride, bytes, lines);
    return;
  }
#endif
  const size_t last = bytes - kPiece;
  for (int l = 0; l < lines; ++l) {
    uint8_t* d = destination + l * destinationStride;
    const uint8_t* s = source + l * sourceStride;
    for (size_t at = 0; at < last; at += kPiece) std::memcpy(d + at, s + at, kPiece);
    std::memcpy(d + last, s + last, kPiece);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// A place in rows of `rowBytes` bytes, `stride` apart: byte `c` of row `r`.
struct PackedCursor {
  const uint8_t* source;
  int64_t stride, rowBytes, r, c;
};

// The next `n` (1 to 64) bytes of the rows from the cursor in the low
// lanes, the cursor moved past them. Each row's part is loaded masked, so
// no byte outside the rows is read.

__attribute__((target("avx512f,avx512bw"))) inline __m512i Gather(PackedCursor& at, int n) {
  __m512i v = _mm512_setzero_si512();
  for (int got = 0; got < n;) {
    const int take = static_cast<int>(std::min<int64_t>(n - got, at.rowBytes - at.c));
    const __mmask64 lanes = Low(take) << got;
    const uint8_t* row = at.source + at.r * at.stride;
    // Lane `got` loads the cursor's byte; the lanes below it are masked off.
    const uintptr_t from = reinterpret_cast<uintptr_t>(row + at.c) - got;
    v = _mm512_or_si512(v, _mm512_maskz_loadu_epi8(lanes, reinterpret_cast<const void*>(from)));
    got += take;
    at.c += take;
    if (at.c == at.rowBytes) {
      ++at.r;
      at.c = 0;
    }
  }
  return v;
}

__attribute__((target("avx512f,avx512bw"))) void StreamPacked(uint8_t* destination, const uint8_t* source,
                                                              int64_t sourceStride, int64_t rowBytes, int lines) {
  const int64_t total = rowBytes * lines;
  PackedCursor at{source, sourceStride, rowBytes, 0, 0};
  const int64_t head = std::min<int64_t>(total, (64 - reinterpret_cast<uintptr_t>(destination) % 64) % 64);
  if (head > 0) _mm512_mask_storeu_epi8(destination, Low(head), Gather(at, static_cast<int>(head)));
  int64_t o = head;
  for (; o + 64 <= total; o += 64) _mm512_stream_si512(reinterpret_cast<__m512i*>(destination + o), Gather(at, 64));
  if (o < total) _mm512_mask_storeu_epi8(destination + o, Low(total - o), Gather(at, static_cast<int>(total - o)));
  _mm_sfence();
}

#endif

template <class S, class D>
void LineKernel(uint8_t* destination, int64_t pixelStride, int count, int lines, int64_t lineStride,
                const uint8_t* source, const Axis& x, const Axis& y) {
  if constexpr (std::is_same_v<S, D>) {
    // Unit steps on both sides: whole lines move as blocks, and all lines
    // at once when they follow each other on both sides.
    const int64_t size = sizeof(S);
    if (x.whole == size && x.increment == 0 && pixelStride == size) {
      const size_t bytes = static_cast<size_t>(count * size);
      if (y.whole == static_cast<int64_t>(bytes) && y.increment == 0 && lineStride == y.whole) {
        std::memcpy(destination, source, bytes * static_cast<size_t>(lines));
        return;
      }
      // Every line then follows the one before it by the same whole step.
      if (y.increment == 0 && y.accumulator < y.limit && bytes >= kPiece) {
        CopyLines(destination, lineStride, source, y.whole, bytes, lines);
        return;
      }
      int64_t line = 0, ay = y.accumulator;
      for (int l = 0; l < lines; ++l) {
        std::memcpy(destination + l * lineStride, source + line, bytes);
        Step(line, ay, y);
      }
      return;
    }
  }
  int64_t line = 0, ay = y.accumulator;
  // Every line takes the samples at the same places: these are worked out
  // once for a block of lines (tile pieces of up to a few hundred samples
  // a line), not again for each line.
  const int kPlaces = 512;
  if (lines > 1 && count <= kPlaces) {
    int64_t places[kPlaces];
    int64_t at = 0, ax = x.accumulator;
    for (int k = 0; k < count; ++k) {
      places[k] = at;
      Step(at, ax, x);
    }
    // The source lines lie apart and seldom in the caches: the line after
    // next is asked for while this one is copied.
    const int64_t span = places[count - 1] + static_cast<int64_t>(sizeof(S));
    int64_t ahead = line, aheadAy = ay;
    for (int i = 0; i < 2; ++i) Step(ahead, aheadAy, y);
    for (int l = 0; l < lines; ++l) {
      if (l + 2 < lines)
        for (int64_t o = 0; o < span; o += 64) __builtin_prefetch(source + ahead + o);
      Step(ahead, aheadAy, y);
      const uint8_t* s = source + line;
      uint8_t* d = destination + l * lineStride;
      for (int k = 0; k < count; ++k) Store<D>(d + k * pixelStride, Convert<D>(Load<S>(s + places[k])));
      Step(line, ay, y);
    }
    return;
  }
  for (int l = 0; l < lines; ++l) {
    const uint8_t* s = source + line;
    uint8_t* d = destination + l * lineStride;
    int64_t at = 0, ax = x.accumulator;
    for (int k = 0; k < count; ++k) {
      Store<D>(d, Convert<D>(Load<S>(s + at)));
      d += pixelStride;
      Step(at, ax, x);
    }
    Step(line, ay, y);
  }
}

template <int S, int D>
void KernelOf(uint8_t* destination, int64_t pixelStride, int count, int lines, int64_t lineStride,
              const uint8_t* source, const Axis& x, const Axis& y) {
  LineKernel<Sample<S>, Sample<D>>(destination, pixelStride, count, lines, lineStride, source, x, y);
}

// Entry s + 6 * d converts source type s to destination type d; row and
// column 0 (bit data) are empty.
#define TYRN_KERNEL_ROW(d) nullptr, KernelOf<1, d>, KernelOf<2, d>, KernelOf<3, d>, KernelOf<4, d>, KernelOf<5, d>
const Kernel kKernels[36] = {nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             TYRN_KERNEL_ROW(1),
                             TYRN_KERNEL_ROW(2),
                             TYRN_KERNEL_ROW(3),
                             TYRN_KERNEL_ROW(4),
                             TYRN_KERNEL_ROW(5)};
#undef TYRN_KERNEL_ROW

inline bool GetBit(const uint8_t* bits, int64_t n) { return (bits[n >> 3] & (0x80 >> (n & 7))) != 0; }

inline void PutBit(uint8_t* bits, int64_t n, bool on) {
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (n & 7));
  if (on)
    bits[n >> 3] |= mask;
  else
    bits[n >> 3] &= static_cast<uint8_t>(~mask);
}

// Bit to bit with the same stepping, every position counted in bits.
void BitResampleKernel(uint8_t* destination, int64_t destinationBit, int64_t pixelStride, int count, int lines,
                       int64_t lineStride, const uint8_t* source, int64_t sourceBit, const Axis& x, const Axis& y) {
  int64_t line = sourceBit, ay = y.accumulator;
  for (int l = 0; l < lines; ++l) {
    int64_t at = line, ax = x.accumulator;
    int64_t to = destinationBit + l * lineStride;
    for (int k = 0; k < count; ++k) {
      PutBit(destination, to, GetBit(source, at));
      to += pixelStride;
      Step(at, ax, x);
    }
    Step(line, ay, y);
  }
}

// Runs the kernel of the pair on a block; offsets in the buffers' units.
void RunKernel(int destinationType, uint8_t* destination, int64_t destinationOffset, int64_t pixelStride, int count,
               int lines, int64_t lineStride, int sourceType, const uint8_t* source, int64_t sourceOffset,
               const Axis& x, const Axis& y) {
  if (count <= 0 || lines <= 0) return;
  if (destinationType == TYRN_RESAMPLE_BIT) {
    BitResampleKernel(destination, destinationOffset, pixelStride, count, lines, lineStride, source, sourceOffset, x,
                      y);
    return;
  }
  kKernels[sourceType + 6 * destinationType](destination + destinationOffset, pixelStride, count, lines, lineStride,
                                             source + sourceOffset, x, y);
}

// Only bit with bit, and known types.
bool Pairable(int destinationType, int sourceType) {
  if (!IsEngineType(destinationType) || !IsEngineType(sourceType)) return false;
  return (destinationType == TYRN_RESAMPLE_BIT) == (sourceType == TYRN_RESAMPLE_BIT);
}

// ---- walking the stepping -------------------------------------------------------------

// The source sample (from origin) and accumulator of every output sample.
// When the accumulator never reaches its limit (an unscaled read, the
// common case), every step moves by the same whole amount and the
// accumulator stays: the track is then worked out as asked for instead of
// stored, which spares two arrays of a whole strip's width per call.
class Track {
 public:
  Track(const TYRNResampleStep& step, int samples, int64_t origin)
      : first(origin + step.offset),
        stride(step.whole),
        start(step.accumulator),
        even(step.increment == 0 && step.accumulator < step.limit),
        count(samples) {
    if (even) return;
    position.resize(static_cast<size_t>(count));
    accumulator.resize(static_cast<size_t>(count));
    const Axis unit = AxisOf(step, 1, step.accumulator);
    int64_t at = first, sum = start;
    for (int k = 0; k < count; ++k) {
      position[static_cast<size_t>(k)] = at;
      accumulator[static_cast<size_t>(k)] = sum;
      Step(at, sum, unit);
    }
  }
  int64_t Position(int k) const { return even ? first + k * stride : position[static_cast<size_t>(k)]; }
  int64_t Accumulator(int k) const { return even ? start : accumulator[static_cast<size_t>(k)]; }
  int64_t Front() const { return Position(0); }
  int64_t Back() const { return Position(count - 1); }

 private:
  int64_t first, stride, start;
  bool even;
  int count;
  std::vector<int64_t> position;
  std::vector<int64_t> accumulator;
};

inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The tiles of a layer that the pixel window [x0, x1) x [y0, y1) touches,
// clipped to the grid; empty when a first index passes its last.
struct TileSpan {
  int64_t c0, c1, r0, r1;
};

TileSpan SpanOf(const TYRNTileLayer* layer, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  return TileSpan{
      std::max<int64_t>(FloorDiv(x0, tw), 0), std::min<int64_t>(FloorDiv(x1 - 1, tw), layer->GetNumCols() - 1),
      std::max<int64_t>(FloorDiv(y0, th), 0), std::min<int64_t>(FloorDiv(y1 - 1, th), layer->GetNumRows() - 1)};
}

// The end of the run of outputs from `first` whose source lies in the same
// tile (index along the axis). Positions never decrease along a track, so
// the run ends at the first one past the tile's last pixel.
int RunEnd(const Track& t, int first, int end, int tileSize, int64_t* tile) {
  *tile = FloorDiv(t.Position(first), tileSize);
  const int64_t past = (*tile + 1) * tileSize;
  int k = first + 1;
  while (k < end && t.Position(k) < past) ++k;
  return k;
}

// A tile's buffer as the engine addresses it.
struct TileShape {
  int64_t pixel;  // units per pixel
  int64_t line;   // units per tile line
};

TileShape ShapeOf(const TYRNTileLayer* layer, int type) {
  const int64_t units = TYRNResampleSampleUnits(type);
  return TileShape{units, units * layer->GetTileXSize()};
}

// Requests the tiles of a pixel window in one data request; null when the
// window misses the layer.
TYRNTileRegion* RequestWindow(TYRNTileLayer* layer, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t width = static_cast<int64_t>(layer->GetXSize()), height = static_cast<int64_t>(layer->GetYSize());
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, width - 1);
  y1 = std::min<int64_t>(y1, height - 1);
  if (x1 < x0 || y1 < y0) return nullptr;
  XOMRect window(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0 + 1),
                 static_cast<int32_t>(y1 - y0 + 1));
  return layer->GetTileRegionPix(&window, 1);
}

void Release(TYRNTileRegion* region) {
  if (region) region->DestroyNow();
}

// The source tile at a grid position, fetched and locked (the caller
// releases it); null outside the grid or when it cannot be had.
TYRNTile* LockedTile(TYRNTileLayer* layer, int64_t column, int64_t row) {
  if (column < 0 || row < 0 || column >= layer->GetNumCols() || row >= layer->GetNumRows()) return nullptr;
  return layer->GetTileRef(static_cast<int>(column), static_cast<int>(row), 1);
}

}  // namespace

int TYRNResampleTypeOfTileLayer(const TYRNTileLayer* layer) {
  if (!layer) return -1;
  switch (layer->GetDataType()) {
    case 1:
      return TYRN_RESAMPLE_8U;
    case 2:
      return TYRN_RESAMPLE_16S;
    case 3:
      return TYRN_RESAMPLE_16U;
    case 4:
      return TYRN_RESAMPLE_32R;
    case 10:
      return TYRN_RESAMPLE_BIT;
    default:
      return -1;
  }
}

int64_t TYRNResampleSampleUnits(int type) {
  switch (type) {
    case TYRN_RESAMPLE_16U:
    case TYRN_RESAMPLE_16S:
      return 2;
    case TYRN_RESAMPLE_32S:
    case TYRN_RESAMPLE_32R:
      return 4;
    default:
      return 1;
  }
}

TYRNResampleStep TYRNResampleSteps(double phase, double extent, int count) {
  TYRNResampleStep step;
  const int64_t v = static_cast<int64_t>(std::ceil(extent));
  const int64_t m = static_cast<int64_t>(static_cast<double>(v) / extent * count);
  const int64_t d = 2 * m;
  if (m > 1) {
    step.whole = v / m;
    step.increment = 2 * (v - m * step.whole);
    step.accumulator = v % d + static_cast<int64_t>(static_cast<double>(d - v % d) * phase);
    step.offset = v / d;
    step.limit = d;
  }
  return step;
}

void TYRNResampleBufferFromBuffer(void* destination, int destinationType, int destinationPixelStride,
                                  int destinationWidth, int destinationHeight, int64_t destinationLineStride,
                                  const void* source, int sourceType, int sourcePixelStride, double sourceXPhase,
                                  double sourceYPhase, double sourceWidth, double sourceHeight,
                                  int64_t sourceLineStride) {
  if (!destination || !source || destinationWidth <= 0 || destinationHeight <= 0 || destinationLineStride <= 0 ||
      !(sourceWidth > 0) || !(sourceHeight > 0) || sourceLineStride <= 0)
    return;
  if (!Pairable(destinationType, sourceType)) return;
  const TYRNResampleStep sx = TYRNResampleSteps(sourceXPhase, sourceWidth, destinationWidth);
  const TYRNResampleStep sy = TYRNResampleSteps(sourceYPhase, sourceHeight, destinationHeight);
  RunKernel(destinationType, static_cast<uint8_t*>(destination), 0, destinationPixelStride, destinationWidth,
            destinationHeight, destinationLineStride, sourceType, static_cast<const uint8_t*>(source),
            sx.offset * sourcePixelStride + sy.offset * sourceLineStride, AxisOf(sx, sourcePixelStride, sx.accumulator),
            AxisOf(sy, sourceLineStride, sy.accumulator));
}

void TYRNCopyRowsToPacked(uint8_t* destination, const uint8_t* source, int64_t sourceStride, int64_t rowBytes,
                          int lines) {
  if (rowBytes <= 0 || lines <= 0) return;
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasWideVectors()) {
    StreamPacked(destination, source, sourceStride, rowBytes, lines);
    return;
  }
#endif
  if (rowBytes >= static_cast<int64_t>(kPiece)) {
    CopyLines(destination, rowBytes, source, sourceStride, static_cast<size_t>(rowBytes), lines);
    return;
  }
  for (int l = 0; l < lines; ++l)
    std::memcpy(destination + l * rowBytes, source + l * sourceStride, static_cast<size_t>(rowBytes));
}

void TYRNResampleBufferFromTileLayer(void* destination, int destinationType, int destinationPixelStride,
                                     int destinationWidth, int destinationHeight, int64_t destinationLineStride,
                                     TYRNTileLayer* layer, double sourceX, double sourceY, double sourceWidth,
                                     double sourceHeight) {
  if (!destination || !layer || destinationWidth <= 0 || destinationHeight <= 0 || destinationLineStride <= 0 ||
      !(sourceWidth > 0) || !(sourceHeight > 0))
    return;
  const int sourceType = TYRNResampleTypeOfTileLayer(layer);
  if (!Pairable(destinationType, sourceType)) return;
  uint8_t* out = static_cast<uint8_t*>(destination);
  const double fx = std::floor(sourceX), fy = std::floor(sourceY);
  const TYRNResampleStep sx = TYRNResampleSteps(sourceX - fx, sourceWidth, destinationWidth);
  const TYRNResampleStep sy = TYRNResampleSteps(sourceY - fy, sourceHeight, destinationHeight);
  const Track tx(sx, destinationWidth, static_cast<int64_t>(fx));
  const Track ty(sy, destinationHeight, static_cast<int64_t>(fy));
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  const TileShape shape = ShapeOf(layer, sourceType);

  int j = 0;
  while (j < destinationHeight) {
    int64_t row = 0;
    const int j1 = RunEnd(ty, j, destinationHeight, th, &row);
    // The whole tile row of the band in one request.
    const int64_t line = ty.Position(j);
    TYRNTileRegion* region = RequestWindow(layer, tx.Front(), line, tx.Back(), line);
    // The band's tiles are all had and locked before any is copied, so
    // that a wide band can be copied by two threads side by side.
    struct Copy {
      TYRNTile* tile;
      const uint8_t* data;
      int k, k1;
    };
    std::vector<Copy> copies;
    int k = 0;
    while (k < destinationWidth) {
      int64_t column = 0;
      const int k1 = RunEnd(tx, k, destinationWidth, tw, &column);
      if (TYRNTile* tile = LockedTile(layer, column, row)) copies.push_back({tile, tile->GetDataRef(), k, k1});
      k = k1;
    }
    const auto run = [&](size_t begin, size_t end) {
      for (size_t c = begin; c < end; ++c) {
        const Copy& copy = copies[c];
        if (!copy.data) continue;
        const int64_t column = copy.tile->GetCol();
        const int64_t from =
            (tx.Position(copy.k) - column * tw) * shape.pixel + (ty.Position(j) - row * th) * shape.line;
        RunKernel(destinationType, out, copy.k * int64_t{destinationPixelStride} + j * destinationLineStride,
                  destinationPixelStride, copy.k1 - copy.k, j1 - j, destinationLineStride, sourceType, copy.data, from,
                  AxisOf(sx, shape.pixel, tx.Accumulator(copy.k)), AxisOf(sy, shape.line, ty.Accumulator(j)));
      }
    };
    const int64_t bytes = int64_t{destinationWidth} * (j1 - j) * TYRNResampleSampleUnits(destinationType);
    // Bits of neighbouring tiles can share a byte, and lines closer than a
    // line's samples share samples: those stay in one run.
    const bool apart = destinationType != TYRN_RESAMPLE_BIT &&
                       destinationLineStride >= int64_t{destinationWidth} * destinationPixelStride;
    if (bytes >= kDKSharedFrom && apart) {
      DKRunShared(copies.size(), kSharedTiles, run);
    } else {
      run(0, copies.size());
    }
    for (const Copy& copy : copies) copy.tile->DecLockCount();
    Release(region);
    j = j1;
  }
}

void TYRNResampleTileLayerFromBuffer(TYRNTileLayer* layer, int destinationX, int destinationY, int destinationWidth,
                                     int destinationHeight, const void* source, int sourceType, int sourcePixelStride,
                                     double sourceXPhase, double sourceYPhase, double sourceWidth, double sourceHeight,
                                     int64_t sourceLineStride, int fetch) {
  if (!layer || !source || destinationWidth <= 0 || destinationHeight <= 0 || sourceLineStride <= 0 ||
      !(sourceWidth > 0) || !(sourceHeight > 0))
    return;
  const int destinationType = TYRNResampleTypeOfTileLayer(layer);
  if (!Pairable(destinationType, sourceType)) return;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  const TYRNResampleStep sx = TYRNResampleSteps(sourceXPhase, sourceWidth, destinationWidth);
  const TYRNResampleStep sy = TYRNResampleSteps(sourceYPhase, sourceHeight, destinationHeight);
  const Track tx(sx, destinationWidth, 0);
  const Track ty(sy, destinationHeight, 0);
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  const TileShape shape = ShapeOf(layer, destinationType);

  const int64_t x0 = destinationX, y0 = destinationY;
  const int64_t x1 = x0 + destinationWidth, y1 = y0 + destinationHeight;  // one past the end
  const TileSpan span = SpanOf(layer, x0, y0, x1, y1);
  for (int64_t r = span.r0; r <= span.r1; ++r) {
    const int j0 = static_cast<int>(std::max(y0, r * th) - y0), j1 = static_cast<int>(std::min(y1, (r + 1) * th) - y0);
    // The band's tiles are loaded with one request before any is written.
    TYRNTileRegion* region =
        fetch ? RequestWindow(layer, std::max(x0, span.c0 * tw), y0 + j0, x1 - 1, y0 + j1 - 1) : nullptr;
    for (int64_t c = span.c0; c <= span.c1; ++c) {
      const int k0 = static_cast<int>(std::max(x0, c * tw) - x0),
                k1 = static_cast<int>(std::min(x1, (c + 1) * tw) - x0);
      TYRNTile* tile = fetch ? layer->GetTileRef(static_cast<int>(c), static_cast<int>(r), 1)
                             : layer->GetTileRef2(static_cast<int>(c), static_cast<int>(r));
      if (!tile) continue;
      if (!fetch) tile->IncLockCount();
      if (uint8_t* data = tile->GetDataRef()) {
        const int64_t to = (x0 + k0 - c * tw) * shape.pixel + (y0 + j0 - r * th) * shape.line;
        const int64_t from = tx.Position(k0) * sourcePixelStride + ty.Position(j0) * sourceLineStride;
        RunKernel(destinationType, data, to, shape.pixel, k1 - k0, j1 - j0, shape.line, sourceType, in, from,
                  AxisOf(sx, sourcePixelStride, tx.Accumulator(k0)), AxisOf(sy, sourceLineStride, ty.Accumulator(j0)));
        tile->SetModified(1, nullptr);
      }
      tile->DecLockCount();
    }
    Release(region);
  }
}

void TYRNResampleTileLayerFromTileLayer(TYRNTileLayer* destination, int destinationX, int destinationY,
                                        int destinationWidth, int destinationHeight, TYRNTileLayer* source,
                                        double sourceX, double sourceY, double sourceWidth, double sourceHeight) {
  if (!destination || !source || destinationWidth <= 0 || destinationHeight <= 0 || !(sourceWidth > 0) ||
      !(sourceHeight > 0))
    return;
  const int destinationType = TYRNResampleTypeOfTileLayer(destination);
  const int sourceType = TYRNResampleTypeOfTileLayer(source);
  if (destinationType == TYRN_RESAMPLE_BIT && sourceType == TYRN_RESAMPLE_BIT) {
    TYRNResampleBitTileLayerFromBitTileLayer(destination, destinationX, destinationY, destinationWidth,
                                             destinationHeight, source, sourceX, sourceY, sourceWidth, sourceHeight);
    return;
  }
  if (!Pairable(destinationType, sourceType)) return;
  if (source->GetHonourBGValue()) destination->SetTileBGValue2(source->GetTileBGValue2());

  const double fx = std::floor(sourceX), fy = std::floor(sourceY);
  const TYRNResampleStep sx = TYRNResampleSteps(sourceX - fx, sourceWidth, destinationWidth);
  const TYRNResampleStep sy = TYRNResampleSteps(sourceY - fy, sourceHeight, destinationHeight);
  const Track tx(sx, destinationWidth, static_cast<int64_t>(fx));
  const Track ty(sy, destinationHeight, static_cast<int64_t>(fy));
  const int dtw = destination->GetTileXSize(), dth = destination->GetTileYSize();
  const int stw = source->GetTileXSize(), sth = source->GetTileYSize();
  const TileShape to = ShapeOf(destination, destinationType);
  const TileShape from = ShapeOf(source, sourceType);

  const int64_t x0 = destinationX, y0 = destinationY;
  const int64_t x1 = x0 + destinationWidth, y1 = y0 + destinationHeight;
  const TileSpan span = SpanOf(destination, x0, y0, x1, y1);
  // The pieces of every row of destination tiles are gathered first (their
  // tiles fetched and locked), in the order the rows are asked for, and then
  // resampled by this thread and the shared helper side by side: a map of a
  // large image's level spent a fifth of its time here. Each piece writes
  // its own part of one destination tile.
  struct Piece {
    uint8_t* data;
    int64_t out;
    int count, lines;
    const uint8_t* in;
    int64_t at;
    Axis x, y;
  };
  struct Row {
    std::vector<TYRNTile*> locked;
    TYRNTileRegion* region = nullptr;
    int lines = 0;
    void LetGo() {
      for (TYRNTile* tile : locked) tile->DecLockCount();
      locked.clear();
      Release(region);
      region = nullptr;
    }
  };
  // Whatever ends the call, an error unwinding through it too, lets the
  // tiles go.
  struct Rows {
    std::vector<Row> all;
    ~Rows() {
      for (Row& row : all) row.LetGo();
    }
  } rows;
  std::vector<Piece> pieces;
  int64_t samples = 0;
  size_t locked = 0;
  const double total = static_cast<double>(destinationWidth) * destinationHeight;
  double done = 0;
  const auto run = [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const Piece& p = pieces[i];
      RunKernel(destinationType, p.data, p.out, to.pixel, p.count, p.lines, to.line, sourceType, p.in, p.at, p.x, p.y);
    }
  };
  const auto flush = [&] {
    // Fewer samples are resampled here alone: handing them over would
    // cost about what it saves.
    if (samples * TYRNResampleSampleUnits(destinationType) >= kDKSharedFrom / 4) {
      DKRunShared(pieces.size(), kSharedPieces, run);
    } else {
      run(0, pieces.size());
    }
    for (Row& row : rows.all) {
      row.LetGo();
      done += static_cast<double>(row.lines) * destinationWidth;
      JLoadProgressEvent* progress = new JLoadProgressEvent(nullptr);
      progress->SetAttributes("Loading/Resampling", done, total - 1, 0.0, 1.0);
      GetTYRNProgressMonitor()->SendEvent(progress);
    }
    rows.all.clear();
    pieces.clear();
    samples = 0;
    locked = 0;
  };
  for (int64_t r = span.r0; r <= span.r1; ++r) {
    const int j0 = static_cast<int>(std::max(y0, r * dth) - y0);
    const int j1 = static_cast<int>(std::min(y1, (r + 1) * dth) - y0);
    rows.all.emplace_back();
    Row& row = rows.all.back();
    row.lines = j1 - j0;
    row.region = RequestWindow(source, tx.Front(), ty.Position(j0), tx.Back(), ty.Position(j1 - 1));
    for (int64_t c = span.c0; c <= span.c1; ++c) {
      const int k0 = static_cast<int>(std::max(x0, c * dtw) - x0);
      const int k1 = static_cast<int>(std::min(x1, (c + 1) * dtw) - x0);
      TYRNTile* target = destination->GetTileRef2(static_cast<int>(c), static_cast<int>(r));
      if (!target) continue;
      target->IncLockCount();
      row.locked.push_back(target);
      uint8_t* data = target->GetDataRef();
      // Pieces that lie in one destination tile and one source tile.
      for (int j = j0; data && j < j1;) {
        int64_t srow = 0;
        const int je = RunEnd(ty, j, j1, sth, &srow);
        for (int k = k0; k < k1;) {
          int64_t scol = 0;
          const int ke = RunEnd(tx, k, k1, stw, &scol);
          if (TYRNTile* tile = LockedTile(source, scol, srow)) {
            row.locked.push_back(tile);
            if (const uint8_t* in = tile->GetDataRef()) {
              const int64_t out = (x0 + k - c * dtw) * to.pixel + (y0 + j - r * dth) * to.line;
              const int64_t at = (tx.Position(k) - scol * stw) * from.pixel + (ty.Position(j) - srow * sth) * from.line;
              pieces.push_back(Piece{data, out, ke - k, je - j, in, at, AxisOf(sx, from.pixel, tx.Accumulator(k)),
                                     AxisOf(sy, from.line, ty.Accumulator(j))});
              samples += int64_t{ke - k} * (je - j);
            }
          }
          k = ke;
        }
        j = je;
      }
    }
    // The rows gathered so far are resampled before they hold more tiles
    // than the tile layers would keep for a large view.
    locked += row.locked.size();
    if (locked >= kMostLockedTiles) flush();
  }
  flush();
}

void TYRNResampleBitTileLayerFromBitTileLayer(TYRNTileLayer* destination, int destinationX, int destinationY,
                                              int destinationWidth, int destinationHeight, TYRNTileLayer* source,
                                              double sourceX, double sourceY, double sourceWidth, double sourceHeight) {
  if (!destination || !source || destinationWidth <= 0 || destinationHeight <= 0 || !(sourceWidth > 0) ||
      !(sourceHeight > 0))
    return;
  if (TYRNResampleTypeOfTileLayer(destination) != TYRN_RESAMPLE_BIT ||
      TYRNResampleTypeOfTileLayer(source) != TYRN_RESAMPLE_BIT)
    return;
  Debug("TYRNResampleBitTileLayerFromBitTileLayer(): \nDest:   (%d, %d), (%d, %d).\n Source: (%f, %f), (%f, %f).\n ",
        destinationX, destinationY, destinationWidth, destinationHeight, sourceX, sourceY, sourceWidth, sourceHeight);
  const double scaleX = sourceWidth / destinationWidth, scaleY = sourceHeight / destinationHeight;
  const int tw = destination->GetTileXSize(), th = destination->GetTileYSize();
  const int64_t x0 = destinationX, y0 = destinationY;
  const int64_t x1 = x0 + destinationWidth, y1 = y0 + destinationHeight;
  const TileSpan span = SpanOf(destination, x0, y0, x1, y1);
  for (int64_t r = span.r0; r <= span.r1; ++r) {
    for (int64_t c = span.c0; c <= span.c1; ++c) {
      TYRNTile* tile = destination->GetTileRef2(static_cast<int>(c), static_cast<int>(r));
      if (!tile) continue;
      tile->IncLockCount();
      const int64_t px = std::max(x0, c * tw), py = std::max(y0, r * th);
      const int pw = static_cast<int>(std::min(x1, (c + 1) * tw) - px);
      const int ph = static_cast<int>(std::min(y1, (r + 1) * th) - py);
      const int offX = static_cast<int>(px - c * tw), offY = static_cast<int>(py - r * th);
      Debug("Bitmap resampling from source (%f, %f), (%f, %f), to dest (%d, %d), (%d, %d). \nTile Offset (%d, %d) \n",
            px * scaleX, py * scaleY, pw * scaleX, ph * scaleY, static_cast<int>(px), static_cast<int>(py), pw, ph,
            offX, offY);
      const size_t bytes = static_cast<size_t>((int64_t{pw} * ph + 7) / 8);
      std::unique_ptr<uint8_t[]> piece(new uint8_t[bytes]());
      TYRNResampleBitBufferFromTileLayer(piece.get(), pw, ph, source, px * scaleX, py * scaleY, pw * scaleX,
                                         ph * scaleY);
      if (uint8_t* data = tile->GetDataRef()) {
        for (int y = 0; y < ph; ++y)
          for (int x = 0; x < pw; ++x)
            PutBit(data, int64_t{offY + y} * tw + offX + x, GetBit(piece.get(), int64_t{y} * pw + x));
      }
      tile->DecLockCount();
    }
  }
}

void TYRNResampleBitBufferFromTileLayer(uint8_t* bits, int width, int height, TYRNTileLayer* layer, double x, double y,
                                        double sourceWidth, double sourceHeight) {
  if (TYRNResampleTypeOfTileLayer(layer) != TYRN_RESAMPLE_BIT) return;
  TYRNResampleBufferFromTileLayer(bits, TYRN_RESAMPLE_BIT, 1, width, height, width, layer, x, y, sourceWidth,
                                  sourceHeight);
}

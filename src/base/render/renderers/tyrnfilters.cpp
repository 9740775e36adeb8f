// The image-layer filters: window histograms and vector sums for the byte paths, then average, Gaussian, edge
// sharpening and Laplacians, Sobel and Prewitt, median and mode, Gamma MAP, hole growing, and their recreation.

#include "base/render/renderers/tyrnfilters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/bytemeans.h"
#include "base/render/renderers/bytemedian3.h"
#include "base/xom/parsetree.h"

namespace {

// Orders every float, NaN above the rest, so that sorting and selection
// stay well defined on real layers that hold NaN.
bool FloatLess(float a, float b) { return a < b || (std::isnan(b) && !std::isnan(a)); }
bool FloatSame(float a, float b) { return !FloatLess(a, b) && !FloatLess(b, a); }

float Rounded(double value) { return static_cast<float>(std::trunc(value + 0.5)); }

// A kernel array for ReplaceKernel, every element the value; null when
// memory runs out.
double* FilledKernel(int count, double value) {
  double* k = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(count)));
  if (k) std::fill(k, k + count, value);
  return k;
}

// Counts of the 8-bit values of the valid positions of a window, with the
// value of a given rank found by a pointer that moves from the last answer
// (values below it are counted in `below`).
struct Histogram256 {
  int counts[256];
  int total = 0;
  int pointer = 0;
  int below = 0;

  void Clear() {
    std::fill(counts, counts + 256, 0);
    total = pointer = below = 0;
  }
  void Add(int v) {
    ++counts[v];
    ++total;
    if (v < pointer) ++below;
  }
  void Remove(int v) {
    --counts[v];
    --total;
    if (v < pointer) --below;
  }
  // Adds (sign 1) or removes (-1) the valid positions of one window column.
  void Column(const TYRNFilterWindow& w, int x, int y0, int rows, int sign) {
    for (int y = y0; y < y0 + rows; ++y) {
      if (!w.IsValid(x, y)) continue;
      const int v = static_cast<int>(w.At(x, y));
      sign > 0 ? Add(v) : Remove(v);
    }
  }
  // The same over a window of bytes, without branches on the values,
  // which are noise to the predictor.
  void ByteColumn(const TYRNFilterWindow& w, int x, int y0, int rows, int sign) {
    const size_t stride = static_cast<size_t>(w.width);
    const unsigned char* v = w.bytes.data() + y0 * stride + x;
    if (w.valid.empty()) {
      for (int r = 0; r < rows; ++r, v += stride) {
        counts[*v] += sign;
        below += sign & -static_cast<int>(*v < pointer);
      }
      total += sign * rows;
      return;
    }
    const unsigned char* valid = w.valid.data() + y0 * stride + x;
    for (int r = 0; r < rows; ++r, v += stride, valid += stride) {
      const int s = sign & -static_cast<int>(*valid != 0);
      counts[*v] += s;
      below += s & -static_cast<int>(*v < pointer);
      total += s;
    }
  }
  // Moves a whole window of bytes one column on: out leaves it, in joins
  // it.
  void Shift(const TYRNFilterWindow& w, int out, int in, int y0, int rows) {
    if (!w.valid.empty()) {
      ByteColumn(w, out, y0, rows, -1);
      ByteColumn(w, in, y0, rows, 1);
      return;
    }
    const size_t stride = static_cast<size_t>(w.width);
    const unsigned char* gone = w.bytes.data() + y0 * stride + out;
    const unsigned char* come = w.bytes.data() + y0 * stride + in;
    int moved = 0;
    for (int r = 0; r < rows; ++r, gone += stride, come += stride) {
      --counts[*gone];
      ++counts[*come];
      moved += static_cast<int>(*come < pointer) - static_cast<int>(*gone < pointer);
    }
    below += moved;
  }
  // The value of 0-based rank k; total must exceed k.
  int Rank(int k) {
    while (below > k) below -= counts[--pointer];
    while (below + counts[pointer] <= k) below += counts[pointer++];
    return pointer;
  }
};

// Gathers the valid values of the window of output pixel (i, j) row by row.
void GatherValid(const TYRNFilterWindow& w, int i, int j, int kw, int kh, std::vector<float>* list) {
  list->clear();
  for (int y = j; y < j + kh; ++y) {
    const float* row = w.Row(y);
    const unsigned char* valid = w.ValidRow(y);
    for (int x = i; x < i + kw; ++x)
      if (!valid || valid[x]) list->push_back(row[x]);
  }
}

// The byte paths below work on windows gathered as bytes (8-bit input).
// A centre without data keeps its input value, as FilterRows does, and
// the results are the very values of the paths over reals.

// Where a byte path puts output row y of rows: in the tile itself when it
// holds bytes (WriteRow then only marks the row), else in the buffer. The
// tile's row eight further on is asked for meanwhile: stored into
// unannounced, every row waited for its lines to come from memory.
unsigned char* OutputRow(TYRNTile* tile, int y, int rows, std::vector<unsigned char>& buffer) {
  if (tile->GetDataType() != 1) return buffer.data();
  unsigned char* data = tile->GetDataRef();
  const int xSize = tile->GetXSize();
  if (y + 8 < rows) {
    const unsigned char* later = data + int64_t{y + 8} * xSize;
    for (int x = 0; x < xSize; x += 64) __builtin_prefetch(later + x, 1);
  }
  return data + int64_t{y} * xSize;
}

// A byte path stores every row of its extent: over a whole tile of bytes
// that is every byte of the buffer, which then need not be cleared first.
void TakeWholeByteTile(TYRNTile* tile, int xExtent, int yExtent) {
  const TYRNTileLayer* layer = tile->GetTileLayerRef();
  if (tile->GetDataType() == 1 && xExtent == tile->GetXSize() && yExtent == tile->GetYSize() && layer &&
      layer->GetTileMemSize() == int64_t{xExtent} * yExtent)
    tile->GetDataRefToOverwrite();
}

// The byte loops of the filters run as vectors of 16 bytes on the base
// x86-64 instruction set; they are also built for processors with 32-byte
// and with 64-byte vectors (and the byte and word operations on them),
// the one to run picked when the library loads.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZYQ_FILTER_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define ZYQ_FILTER_CLONES
#endif

// Sums of a row's windows of kw columns from the column sums: partial sums
// over 1, 2, 4 ... columns, each level one loop over the row that runs as
// vectors, and every window's sum made of the levels of its width's bits
// (15 = 1 + 2 + 4 + 8: seven loops where adding column by column takes
// fifteen). The first level is the columns themselves; the others are
// built in the scratch, count + kw - 1 long.
template <class Sum>
inline __attribute__((always_inline)) void AddLevel(const Sum* __restrict level, Sum* __restrict sums, int count,
                                                    bool first) {
  if (first)
    std::copy(level, level + count, sums);
  else
    for (int i = 0; i < count; ++i) sums[i] = static_cast<Sum>(sums[i] + level[i]);
}

template <class Sum>
inline __attribute__((always_inline)) void WindowSums(const Sum* __restrict columns, Sum* __restrict sums,
                                                      Sum* __restrict levels, int kw, int count) {
  int length = count + kw - 1;
  int offset = 0;
  for (int bit = 1;; bit <<= 1) {
    if (kw & bit) {
      AddLevel(bit == 1 ? columns + offset : levels + offset, sums, count, offset == 0);
      offset += bit;
    }
    if (bit > kw / 2) break;
    length -= bit;
    if (bit == 1)
      for (int i = 0; i < length; ++i) levels[i] = static_cast<Sum>(columns[i] + columns[i + 1]);
    else
      for (int i = 0; i < length; ++i) levels[i] = static_cast<Sum>(levels[i] + levels[i + bit]);
  }
}

// The means of windows whose every position has data, rounded as Rounded
// does (adding 0.5 and truncating, ties up): that is floor((2 sum + n) /
// 2n), and (sum + (n + 0.5) / 2) / n lies at least 1 / 4n from every
// integer. The product with 1 / n errs by less than 2^-22 of the mean in
// floats, 2^-51 in doubles: below 1 / 4n for n <= 257 in floats, for
// every n in doubles, so truncating the product gives the mean exactly.
// The values go through 32-bit integers (the scratch), each step a loop
// the compiler runs as vectors.
template <class Sum, class Real>
inline __attribute__((always_inline)) void WholeMeans(const Sum* __restrict sums, int32_t* __restrict scratch,
                                                      unsigned char* __restrict out, int n, int count) {
  const Real shift = static_cast<Real>((n + 0.5) / 2), scale = static_cast<Real>(1.0 / n);
  for (int i = 0; i < count; ++i) scratch[i] = static_cast<int32_t>((static_cast<Real>(sums[i]) + shift) * scale);
  for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(scratch[i]);
}

// The means of whole 3 x 3 windows from 16-bit column sums, in one loop
// over the row: floor((2 sum + 9) / 18) as WholeMeans finds it, in 16-bit
// lanes (2 sum + 9 <= 4599), the division by the constant a multiply of
// the high halves and a shift.
ZYQ_FILTER_CLONES void WholeMeans3x3(const uint16_t* __restrict columns, unsigned char* __restrict out, int count) {
  for (int i = 0; i < count; ++i) {
    const uint16_t sum = static_cast<uint16_t>(columns[i] + columns[i + 1] + columns[i + 2]);
    out[i] = static_cast<unsigned char>(static_cast<uint16_t>(2 * sum + 9) / 18);
  }
}

// Moves 16-bit column sums one row down, from one row of sums to the
// next: the row gone leaves them, the row come joins them.
ZYQ_FILTER_CLONES void ShortColumnsDown(const uint16_t* __restrict from, uint16_t* __restrict to,
                                        const unsigned char* __restrict gone, const unsigned char* __restrict come,
                                        int width) {
  for (int x = 0; x < width; ++x) to[x] = static_cast<uint16_t>(from[x] + come[x] - gone[x]);
}

// WindowSums of 16-bit sums, the common case, built for each processor as
// the byte loops are.
ZYQ_FILTER_CLONES void ShortWindowSums(const uint16_t* columns, uint16_t* sums, uint16_t* levels, int kw, int count) {
  WindowSums(columns, sums, levels, kw, count);
}

// The rounded mean of a whole window of n bytes in 16-bit lanes: with
// m = sum + floor(n / 2), floor((2 sum + n) / 2n) is floor(m / n) (for an
// odd n, m + 1/2 is never a multiple of n), and m / n is the high half of
// m times a magic number with the rest of m added back halved, shifted
// right by bits - 1 (n <= 2^bits), which is the high half of a product
// with 2^(17 - bits): exact for every 16-bit m, which m stays below while
// 255 n + n / 2 does (n <= 255). All of it runs in 16-bit lanes, twice as
// many to a vector as WholeMeans' conversions take; the compiler widens a
// shift by a variable count, not a product. Not for n below 3, whose
// shifts do not fit.
struct ShortDivisor {
  bool exact = false;
  uint16_t add = 0, magic = 0, scale = 0;
};

ShortDivisor ShortDivisorOf(int n) {
  ShortDivisor d;
  if (n < 3 || 255 * n + n / 2 > 0xFFFF) return d;
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  d.exact = true;
  d.add = static_cast<uint16_t>(n / 2);
  d.magic = static_cast<uint16_t>((uint32_t{1} << 16) * ((uint32_t{1} << bits) - n) / n + 1);
  d.scale = static_cast<uint16_t>(1u << (17 - bits));
  return d;
}

ZYQ_FILTER_CLONES void ShortWholeMeans(const uint16_t* __restrict sums, unsigned char* __restrict out, ShortDivisor d,
                                       int count) {
  for (int i = 0; i < count; ++i) {
    const uint16_t m = static_cast<uint16_t>(sums[i] + d.add);
    const uint16_t high = static_cast<uint16_t>((uint32_t{m} * d.magic) >> 16);
    const uint16_t q = static_cast<uint16_t>(high + (static_cast<uint16_t>(m - high) >> 1));
    out[i] = static_cast<unsigned char>((uint32_t{q} * d.scale) >> 16);
  }
}

// Rows of column sums whose windows the average sums in one run of loops:
// the window's rows follow one another, so the sums of a run of rows are
// those of one long row. Row by row, each level's loop began by reading
// what the one before had only just stored, at another offset, and waited
// for it, and the loops' starts and ends cost as much as their work;
// eight rows of sums, levels and window sums stay in the first-level cache
// beside the window's rows.
constexpr int kSummedRows = 8;

// Sum is wide enough for n bytes (16 bits up to 257 of them, 32 bits for
// any window), Real as WholeMeans allows.
template <class Sum, class Real>
void AverageBytes(TYRNTile* tile, const TYRNFilterWindow& w, int kw, int kh, int xExtent, int yExtent,
                  void (*write)(TYRNTile*, int, const void*, int, int)) {
  TakeWholeByteTile(tile, xExtent, yExtent);
  const int width = w.width;
  const size_t stride = static_cast<size_t>(width);
  const bool masked = !w.valid.empty();
  // Row r + 1 holds the column sums of output row r of the run; row 0 those
  // of the row before the run.
  std::vector<Sum> columnSums((kSummedRows + 1) * stride, 0);
  std::vector<Sum> columnCounts(masked ? (kSummedRows + 1) * stride : 0, 0);
  const auto addRow = [&](Sum* sums, Sum* counts, int y) {
    const unsigned char* row = w.ByteRow(y);
    if (!masked) {
      for (int x = 0; x < width; ++x) sums[x] = static_cast<Sum>(sums[x] + row[x]);
      return;
    }
    const unsigned char* valid = w.ValidRow(y);
    for (int x = 0; x < width; ++x) {
      const Sum in = valid[x] != 0;
      sums[x] = static_cast<Sum>(sums[x] + row[x] * in);
      counts[x] = static_cast<Sum>(counts[x] + in);
    }
  };
  // The column sums of output row r + 1 from those of row r.
  const auto replaceRow = [&](const Sum* fromSums, Sum* toSums, const Sum* fromCounts, Sum* toCounts, int gone,
                              int come) {
    const unsigned char* out = w.ByteRow(gone);
    const unsigned char* in = w.ByteRow(come);
    if (!masked) {
      if constexpr (std::is_same_v<Sum, uint16_t>) return ShortColumnsDown(fromSums, toSums, out, in, width);
      for (int x = 0; x < width; ++x) toSums[x] = static_cast<Sum>(fromSums[x] + in[x] - out[x]);
      return;
    }
    const unsigned char* outValid = w.ValidRow(gone);
    const unsigned char* inValid = w.ValidRow(come);
    for (int x = 0; x < width; ++x) {
      const Sum a = inValid[x] != 0, b = outValid[x] != 0;
      toSums[x] = static_cast<Sum>(fromSums[x] + in[x] * a - out[x] * b);
      toCounts[x] = static_cast<Sum>(fromCounts[x] + a - b);
    }
  };
  const int n = kw * kh;
  const int hw = kw / 2, hh = kh / 2;
  const size_t run = kSummedRows * stride;
  std::vector<Sum> sums(run), counts(masked ? run : 0), levels(run);
  std::vector<int32_t> means(static_cast<size_t>(xExtent));
  const ShortDivisor divisor = std::is_same_v<Sum, uint16_t> ? ShortDivisorOf(n) : ShortDivisor();
  std::vector<unsigned char> buffer(static_cast<size_t>(xExtent));
  // Whole 3 x 3 windows, the most common, take a single pass per row.
  const bool whole3x3 = std::is_same_v<Sum, uint16_t> && !masked && kw == 3 && kh == 3;
  for (int first = 0; first < yExtent; first += kSummedRows) {
    const int rows = std::min(kSummedRows, yExtent - first);
    if (first > 0) {
      std::copy_n(columnSums.data() + run, stride, columnSums.data());
      if (masked) std::copy_n(columnCounts.data() + run, stride, columnCounts.data());
    }
    for (int r = 0; r < rows; ++r) {
      const int j = first + r;
      Sum* toSums = columnSums.data() + (r + 1) * stride;
      Sum* toCounts = masked ? columnCounts.data() + (r + 1) * stride : nullptr;
      if (j > 0) {
        replaceRow(toSums - stride, toSums, masked ? toCounts - stride : nullptr, toCounts, j - 1, j + kh - 1);
        continue;
      }
      for (int y = 0; y < kh; ++y) addRow(toSums, toCounts, y);
    }
    // The run's windows at once; those that would reach across the end of
    // a row are never read.
    const int windows = rows * width - kw + 1;
    if (!whole3x3) {
      if constexpr (std::is_same_v<Sum, uint16_t>)
        ShortWindowSums(columnSums.data() + stride, sums.data(), levels.data(), kw, windows);
      else
        WindowSums(columnSums.data() + stride, sums.data(), levels.data(), kw, windows);
      if (masked) WindowSums(columnCounts.data() + stride, counts.data(), levels.data(), kw, windows);
    }
    for (int r = 0; r < rows; ++r) {
      const int j = first + r;
      w.PrefetchAhead(j, yExtent);
      unsigned char* row = OutputRow(tile, j, yExtent, buffer);
      const Sum* rowSums = sums.data() + r * stride;
      if constexpr (std::is_same_v<Sum, uint16_t>) {
        if (whole3x3) {
          WholeMeans3x3(columnSums.data() + (r + 1) * stride, row, xExtent);
          write(tile, j, row, 1, xExtent);
          continue;
        }
      }
      bool meansMade = false;
      if constexpr (std::is_same_v<Sum, uint16_t>) {
        if (divisor.exact) ShortWholeMeans(rowSums, row, divisor, xExtent);
        meansMade = divisor.exact;
      }
      if (!meansMade) WholeMeans<Sum, Real>(rowSums, means.data(), row, n, xExtent);
      if (masked) {
        const Sum* rowCounts = counts.data() + r * stride;
        const unsigned char* centres = w.ByteRow(j + hh) + hw;
        const unsigned char* valid = w.ValidRow(j + hh) + hw;
        for (int i = 0; i < xExtent; ++i) {
          if (!valid[i])
            row[i] = centres[i];
          else if (rowCounts[i] != n)
            row[i] = static_cast<unsigned char>(Rounded(double(rowSums[i]) / rowCounts[i]));
        }
      }
      write(tile, j, row, 1, xExtent);
    }
  }
}

// Rows whose columns the 3 x 3 median sorts in one loop: sorting row by
// row, the loop's start and end over rows of a tile's width cost as much
// as the sorting; 16 rows of sorted columns stay in the first-level cache.
constexpr int kSortedRows = 16;

// By value: std::min's reference makes the compiler pick addresses, and
// the loops then stay scalar.
inline unsigned char Min8(unsigned char a, unsigned char b) { return a < b ? a : b; }
inline unsigned char Max8(unsigned char a, unsigned char b) { return a < b ? b : a; }

}  // namespace

// The outputs are apart from the rows, which the compiler cannot know:
// without saying so the loop stays scalar.
ZYQ_FILTER_CLONES void TYRNSortByteColumns(const unsigned char* __restrict a, const unsigned char* __restrict b,
                                           const unsigned char* __restrict c, unsigned char* __restrict low,
                                           unsigned char* __restrict mid, unsigned char* __restrict high, int width) {
  for (int x = 0; x < width; ++x) {
    const unsigned char l = Min8(a[x], b[x]), h = Max8(a[x], b[x]);
    low[x] = Min8(l, c[x]);
    const unsigned char m = Max8(l, c[x]);
    mid[x] = Min8(m, h);
    high[x] = Max8(m, h);
  }
}

// The largest low, the middle middle and the smallest high.
ZYQ_FILTER_CLONES void TYRNMedianOfByteColumns(const unsigned char* __restrict low, const unsigned char* __restrict mid,
                                               const unsigned char* __restrict high, unsigned char* __restrict out,
                                               int count) {
  for (int i = 0; i < count; ++i) {
    const unsigned char* l = low + i;
    const unsigned char* m = mid + i;
    const unsigned char* h = high + i;
    const unsigned char lo = Max8(Max8(l[0], l[1]), l[2]);
    const unsigned char hi = Min8(Min8(h[0], h[1]), h[2]);
    const unsigned char mm = Max8(Min8(m[0], m[1]), Min8(Max8(m[0], m[1]), m[2]));
    out[i] = Max8(Min8(lo, hi), Min8(Max8(lo, hi), mm));
  }
}

void TYRNShortWindowMeans(const uint16_t* columns, int kw, int kh, uint16_t* sums, uint16_t* levels, unsigned char* out,
                          int count) {
  if (kw == 3 && kh == 3) return WholeMeans3x3(columns, out, count);
  ShortWindowSums(columns, sums, levels, kw, count);
  ShortWholeMeans(sums, out, ShortDivisorOf(kw * kh), count);
}

namespace {

// WholeMeans in floats holds further than its bound: (sum + (n + 0.5) / 2)
// / n is (4 sum + 2n + 1) / 4n, an odd numerator, so at least 1 / 4n from
// every integer, and it is at most 256.25 and exact in floats below 2^22,
// so the product errs by at most 256.25 times 2^-23, below 1 / 4n while n
// stays below 8183.
constexpr int kFloatMeanValues = 4096;

ZYQ_FILTER_CLONES void LongWindowSums(const uint32_t* columns, uint32_t* sums, uint32_t* levels, int kw, int count) {
  WindowSums(columns, sums, levels, kw, count);
}

ZYQ_FILTER_CLONES void FloatWholeMeans(const uint32_t* sums, int32_t* scratch, unsigned char* out, int n, int count) {
  WholeMeans<uint32_t, float>(sums, scratch, out, n, count);
}

// Running sums of windows of kw columns over four stretches of the row at
// once, so that each step's four additions do not wait on one another.
void RunningWindowSums(const uint32_t* __restrict columns, uint32_t* __restrict sums, int kw, int count) {
  constexpr int kChains = 4;
  const int stretch = count / kChains;
  uint32_t sum[kChains] = {0};
  for (int k = 0; k < kChains; ++k)
    for (int c = 0; c < kw; ++c) sum[k] += columns[k * stretch + c];
  for (int i = 0; i < stretch; ++i)
    for (int k = 0; k < kChains; ++k) {
      const int at = k * stretch + i;
      sums[at] = sum[k];
      sum[k] += columns[at + kw] - columns[at];
    }
  // The rest past the last stretch, from the sum the last one left.
  for (int at = kChains * stretch; at < count; ++at) {
    sums[at] = sum[kChains - 1];
    if (at + 1 < count) sum[kChains - 1] += columns[at + kw] - columns[at];
  }
}

}  // namespace

// Wider windows than 15 columns take more of WindowSums' loops than
// running sums.
void TYRNWindowMeans(const uint32_t* columns, int kw, int kh, uint32_t* sums, uint32_t* levels, int32_t* scratch,
                     unsigned char* out, int count) {
  if (kw <= 15)
    LongWindowSums(columns, sums, levels, kw, count);
  else
    RunningWindowSums(columns, sums, kw, count);
  const int n = kw * kh;
  if (n <= kFloatMeanValues) return FloatWholeMeans(sums, scratch, out, n, count);
  WholeMeans<uint32_t, double>(sums, scratch, out, n, count);
}

namespace {

// The exact median of the 3 x 3 bytes around each pixel of row j: each
// column sorted, then the median of the columns' largest lows, middle
// middles and smallest highs; the loops run over whole rows, which the
// compiler turns into vector minima and maxima. For a window with
// positions without data, lacking is set to 1 at the pixels whose window
// holds one (left alone for a whole window). The scratch holds the sorted
// columns of kSortedRows rows, sorted at the first of them and kept for the
// rows that follow.
void Median3x3Bytes(const TYRNFilterWindow& w, int j, int xExtent, int yExtent, unsigned char* scratch,
                    unsigned char* out, unsigned char* lacking) {
  const int width = w.width;
  const int block = j / kSortedRows * kSortedRows;
  const size_t span = size_t{kSortedRows} * width;
  if (j == block) {
    // The window's rows follow one another, so the columns of a run of
    // rows are those of one long row.
    const int count = std::min(kSortedRows, yExtent - j) * width;
    TYRNSortByteColumns(w.ByteRow(j), w.ByteRow(j + 1), w.ByteRow(j + 2), scratch, scratch + span, scratch + 2 * span,
                        count);
  }
  const size_t at = size_t(j - block) * width;
  unsigned char* low = scratch + at;
  unsigned char* mid = scratch + span + at;
  unsigned char* high = scratch + 2 * span + at;
  TYRNMedianOfByteColumns(low, mid, high, out, xExtent);
  if (w.valid.empty()) return;
  const unsigned char* va = w.ValidRow(j);
  const unsigned char* vb = w.ValidRow(j + 1);
  const unsigned char* vc = w.ValidRow(j + 2);
  for (int x = 0; x < width; ++x) low[x] = va[x] & vb[x] & vc[x];
  for (int i = 0; i < xExtent; ++i) lacking[i] = !(low[i] & low[i + 1] & low[i + 2]);
}

// The median of the positions with data of the 3 x 3 window at (i, j),
// for the few windows the network cannot take; the centre has data.
unsigned char SmallMedian(const TYRNFilterWindow& w, int i, int j) {
  unsigned char list[9];
  int n = 0;
  for (int y = j; y < j + 3; ++y) {
    const unsigned char* row = w.ByteRow(y);
    const unsigned char* valid = w.ValidRow(y);
    for (int x = i; x < i + 3; ++x)
      if (valid[x]) list[n++] = row[x];
  }
  // At most nine values: sorted by insertion (the library's sort, inlined
  // here, reasons about its longer runs and warns of bounds it never meets).
  for (int a = 1; a < n; ++a) {
    const unsigned char v = list[a];
    int b = a;
    for (; b > 0 && list[b - 1] > v; --b) list[b] = list[b - 1];
    list[b] = v;
  }
  return list[n / 2];
}

void MedianBytes(TYRNTile* tile, const TYRNFilterWindow& w, int kw, int kh, int xExtent, int yExtent,
                 void (*write)(TYRNTile*, int, const void*, int, int)) {
  TakeWholeByteTile(tile, xExtent, yExtent);
  const int hw = kw / 2, hh = kh / 2;
  std::vector<unsigned char> buffer(static_cast<size_t>(xExtent)), lacking(static_cast<size_t>(xExtent));
  const bool network = kw == 3 && kh == 3;
  std::vector<unsigned char> scratch(network ? 3 * size_t{kSortedRows} * w.width : 0);
  Histogram256 histogram;
  for (int j = 0; j < yExtent; ++j) {
    const unsigned char* centres = w.ByteRow(j + hh) + hw;
    const unsigned char* valid = w.valid.empty() ? nullptr : w.ValidRow(j + hh) + hw;
    unsigned char* out = OutputRow(tile, j, yExtent, buffer);
    w.PrefetchAhead(j, yExtent);
    if (network) {
      Median3x3Bytes(w, j, xExtent, yExtent, scratch.data(), out, lacking.data());
      if (valid)
        for (int i = 0; i < xExtent; ++i) {
          if (!valid[i])
            out[i] = centres[i];
          else if (lacking[i])
            out[i] = SmallMedian(w, i, j);
        }
      write(tile, j, out, 1, xExtent);
      continue;
    }
    // The histogram follows the row from its first window with data at
    // the centre.
    int built = -1;
    for (int i = 0; i < xExtent; ++i) {
      if (valid && !valid[i]) {
        out[i] = centres[i];
        continue;
      }
      if (built < 0) {
        histogram.Clear();
        for (int x = i; x < i + kw; ++x) histogram.ByteColumn(w, x, j, kh, 1);
      } else {
        for (int x = built; x < i; ++x) histogram.Shift(w, x, x + kw, j, kh);
      }
      built = i;
      out[i] = static_cast<unsigned char>(histogram.Rank(histogram.total / 2));
    }
    write(tile, j, out, 1, xExtent);
  }
}

}  // namespace

// ---- the two mode rules ----

float TYRNModeByList(const float* values, int count) {
  if (count < 1) return 0;
  const float middle = values[count / 2];
  // Equal values side by side, each remembering where it was first met;
  // the table grows with the window rather than stopping at a fixed size.
  std::vector<std::pair<float, int>> sorted(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) sorted[i] = {values[i], i};
  std::sort(sorted.begin(), sorted.end(), [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
    return FloatLess(a.first, b.first) || (FloatSame(a.first, b.first) && a.second < b.second);
  });
  int best = 1, bestFirst = count;
  bool middleTied = false;
  for (int i = 0; i < count;) {
    int end = i + 1;
    while (end < count && FloatSame(sorted[end].first, sorted[i].first)) ++end;
    const int n = end - i, first = sorted[i].second;
    const bool isMiddle = FloatSame(sorted[i].first, middle);
    if (n > best) {
      best = n;
      bestFirst = first;
      middleTied = isMiddle;
    } else if (n == best && n >= 2) {
      bestFirst = std::min(bestFirst, first);
      middleTied = middleTied || isMiddle;
    }
    i = end;
  }
  if (best < 2 || middleTied) return middle;
  return values[bestFirst];
}

int TYRNModeByHistogram(const int* counts) {
  int mode = 0;
  for (int v = 1; v < 256; ++v)
    if (counts[v] > counts[mode]) mode = v;
  return mode;
}

// ---- average ----

TYRNAverageFilter::TYRNAverageFilter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNAverageFilter", "TYRNFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNAverageFilter::ResizeKernel(int width, int height) {
  if (!TakeKernelSize(width, height)) return;
  ReplaceKernel(FilledKernel(kernelCount, 1.0 / kernelCount), width, height);
  horizontalWeights.assign(static_cast<size_t>(width), 1.0 / width);
  verticalWeights.assign(static_cast<size_t>(height), 1.0 / height);
  InvalidateOutputRegion(nullptr);
}

void TYRNAverageFilter::ProcessTile(TYRNTile* tile, int xExtent, int yExtent) {
  TYRNFilterWindow w;
  if (!CreateWindow(tile, xExtent, yExtent, &w, true)) return;
  if (!w.bytes.empty()) {
    if (kernelCount <= 257)
      AverageBytes<uint16_t, float>(tile, w, kernelWidth, kernelHeight, xExtent, yExtent, WriteRow);
    else
      AverageBytes<int32_t, double>(tile, w, kernelWidth, kernelHeight, xExtent, yExtent, WriteRow);
    return;
  }
  // Sums of integer samples stay exact in doubles, so the running sums
  // give the very mean a fresh sum would.
  std::vector<double> columnSum(static_cast<size_t>(w.width), 0.0);
  std::vector<int> columnCount(static_cast<size_t>(w.width), 0);
  const auto addRow = [&](int y, int sign) {
    const float* row = w.Row(y);
    const unsigned char* valid = w.ValidRow(y);
    for (int x = 0; x < w.width; ++x)
      if (!valid || valid[x]) {
        columnSum[x] += sign * static_cast<double>(row[x]);
        columnCount[x] += sign;
      }
  };
  for (int y = 0; y < kernelHeight; ++y) addRow(y, 1);
  double sum = 0;
  int count = 0;
  FilterRows(
      tile, w, xExtent, yExtent,
      [&](int j) {
        if (j > 0) {
          addRow(j - 1, -1);
          addRow(j + kernelHeight - 1, 1);
        }
        sum = 0;
        count = 0;
        for (int x = 0; x < kernelWidth; ++x) {
          sum += columnSum[x];
          count += columnCount[x];
        }
      },
      [&](int i, int, bool valid) -> float {
        if (i > 0) {
          sum += columnSum[i + kernelWidth - 1] - columnSum[i - 1];
          count += columnCount[i + kernelWidth - 1] - columnCount[i - 1];
        }
        return valid && count > 0 ? Rounded(sum / count) : 0;
      });
}

// ---- Gaussian ----

TYRNGaussianFilter::TYRNGaussianFilter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNGaussianFilter", "TYRNFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNGaussianFilter::ResizeKernel(int width, int height) {
  if (!TakeKernelSize(width, height)) return;
  const auto weights = [](int size) {
    std::vector<double> g(static_cast<size_t>(size));
    double total = 0;
    for (int i = 0; i < size; ++i) total += g[i] = std::exp(-double(i - size / 2) * (i - size / 2) / 8.0);
    for (double& v : g) v /= total;
    return g;
  };
  horizontalWeights = weights(width);
  verticalWeights = weights(height);
  double* k = FilledKernel(kernelCount, 0.0);
  if (k)
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) k[r * width + c] = verticalWeights[r] * horizontalWeights[c];
  ReplaceKernel(k, width, height);
  InvalidateOutputRegion(nullptr);
}

void TYRNGaussianFilter::ProcessTile(TYRNTile* tile, int xExtent, int yExtent) {
  TYRNFilterWindow w;
  if (!CreateWindow(tile, xExtent, yExtent, &w)) return;
  std::vector<double> columns(static_cast<size_t>(w.width));
  FilterRows(
      tile, w, xExtent, yExtent,
      [&](int j) {
        std::fill(columns.begin(), columns.end(), 0.0);
        for (int r = 0; r < kernelHeight; ++r) {
          const float* row = w.Row(j + r);
          const double g = verticalWeights[r];
          for (int x = 0; x < w.width; ++x) columns[x] += g * row[x];
        }
      },
      [&](int i, int, bool valid) -> float {
        if (!valid) return 0;
        double sum = 0;
        for (int c = 0; c < kernelWidth; ++c) sum += horizontalWeights[c] * columns[i + c];
        return Rounded(sum);
      });
}

// ---- kernels of the convolution ----

TYRNEdgeSharpFilter::TYRNEdgeSharpFilter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNEdgeSharpFilter", "TYRNFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNEdgeSharpFilter::ResizeKernel(int width, int height) {
  if (!TakeKernelSize(width, height)) return;
  const int n = kernelCount;
  double* k = FilledKernel(n, -1.0 / n);
  if (k) k[(n - 1) / 2] = 1.0 + double(n - 1) / n;
  ReplaceKernel(k, width, height);
  InvalidateOutputRegion(nullptr);
}

TYRNLaplacian1Filter::TYRNLaplacian1Filter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNLaplacian1Filter", "TYRNFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNLaplacian1Filter::ResizeKernel(int width, int height) {
  if (!TakeKernelSize(width, height)) return;
  const int n = kernelCount;
  double* k = FilledKernel(n, 0.0);
  if (k) {
    int ones = 0;
    for (int i = 1; i < n; i += 2, ++ones) k[i] = 1;
    k[(n - 1) / 2] = -ones;
  }
  ReplaceKernel(k, width, height);
  InvalidateOutputRegion(nullptr);
}

TYRNLaplacian2Filter::TYRNLaplacian2Filter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNLaplacian2Filter", "TYRNFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNLaplacian2Filter::ResizeKernel(int width, int height) {
  if (!TakeKernelSize(width, height)) return;
  const int n = kernelCount;
  double* k = FilledKernel(n, -1.0);
  if (k) k[(n - 1) / 2] = n - 1;
  ReplaceKernel(k, width, height);
  InvalidateOutputRegion(nullptr);
}

// ---- gradient magnitudes ----

TYRNSPFilter::TYRNSPFilter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNSPFilter", "TYRNFilter", Create);
}

void TYRNSPFilter::SetGradientKernels(int width, int height, const double* horizontal, const double* vertical) {
  if (width != 3 || height != 3) {
    Debug("%s::ResizeKernel(): only 3 x 3 is defined, %d x %d ignored.\n", GetClassName(), width, height);
    return;
  }
  horizontalKernel.assign(horizontal, horizontal + 9);
  verticalKernel.assign(vertical, vertical + 9);
  ReplaceKernel(nullptr, 3, 3);
  InvalidateOutputRegion(nullptr);
}

namespace {

// The weights of both gradient kernels as integers, when every weight is
// one and small enough that the sums over any bytes fit in 16 bits and
// their two squares together in 32 (Sobel's and Prewitt's are); false
// otherwise.
bool SmallIntegerWeights(const std::vector<double>& h, const std::vector<double>& v, int16_t* hw, int16_t* vw) {
  double hs = 0, vs = 0;
  for (int k = 0; k < 9; ++k) {
    if (h[k] != std::trunc(h[k]) || v[k] != std::trunc(v[k])) return false;
    hs += std::fabs(h[k]);
    vs += std::fabs(v[k]);
    hw[k] = static_cast<int16_t>(h[k]);
    vw[k] = static_cast<int16_t>(v[k]);
  }
  // 128 x 255 fits in 16 bits, two squares of it below 2^31.
  return hs <= 128 && vs <= 128;
}

// The squared gradient magnitude at each pixel of three rows of bytes, in
// integers: every product and sum of byte samples and integer weights is
// exact, so these are the very squares of the real-valued sums. The sums
// narrowed to 16 bits (which they fit) run twice as many to a vector.
ZYQ_FILTER_CLONES void GradientSquares(const unsigned char* __restrict a, const unsigned char* __restrict b,
                                       const unsigned char* __restrict c, const int16_t* __restrict h,
                                       const int16_t* __restrict v, int32_t* __restrict squares, int count) {
  for (int i = 0; i < count; ++i) {
    const int16_t gh =
        static_cast<int16_t>(h[0] * a[i] + h[1] * a[i + 1] + h[2] * a[i + 2] + h[3] * b[i] + h[4] * b[i + 1] +
                             h[5] * b[i + 2] + h[6] * c[i] + h[7] * c[i + 1] + h[8] * c[i + 2]);
    const int16_t gv =
        static_cast<int16_t>(v[0] * a[i] + v[1] * a[i + 1] + v[2] * a[i + 2] + v[3] * b[i] + v[4] * b[i + 1] +
                             v[5] * b[i + 2] + v[6] * c[i] + v[7] * c[i + 1] + v[8] * c[i + 2]);
    squares[i] = int32_t{gh} * gh + int32_t{gv} * gv;
  }
}

// A square's rounded root, and the same as a byte tile stores it (above
// 255 as 255).
float RoundedRoot(int32_t square) { return Rounded(std::sqrt(static_cast<double>(square))); }
unsigned char RoundedByteRoot(int32_t square) {
  return static_cast<unsigned char>(std::min(255.0f, RoundedRoot(square)));
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Four rounded roots: the same correctly rounded square roots, additions
// and truncations as Rounded(std::sqrt()), as vectors (the library's sqrt
// stays scalar for its error reporting, which a square never needs).
__attribute__((target("avx2"))) inline __m256d RoundedRoots4(const int32_t* squares) {
  const __m256d s = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(squares)));
  return _mm256_round_pd(_mm256_add_pd(_mm256_sqrt_pd(s), _mm256_set1_pd(0.5)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

__attribute__((target("avx2"))) void RoundedRootsAvx2(const int32_t* squares, float* out, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) _mm_storeu_ps(out + i, _mm256_cvtpd_ps(RoundedRoots4(squares + i)));
  for (; i < count; ++i) out[i] = RoundedRoot(squares[i]);
}

// The same as bytes, above 255 stored as 255, 16 at a time.
__attribute__((target("avx2"))) void RoundedByteRootsAvx2(const int32_t* squares, unsigned char* out, int count) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i n[4];
    for (int k = 0; k < 4; ++k) n[k] = _mm256_cvttpd_epi32(RoundedRoots4(squares + i + 4 * k));
    // The roots are never negative: the saturating packs clamp them at 255.
    const __m128i words[2] = {_mm_packs_epi32(n[0], n[1]), _mm_packs_epi32(n[2], n[3])};
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words[0], words[1]));
  }
  for (; i < count; ++i) out[i] = RoundedByteRoot(squares[i]);
}
#endif

// Rounded square roots of the squares, as Rounded(std::sqrt()) gives them.
void RoundedRoots(const int32_t* squares, float* out, int count) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  if (__builtin_cpu_supports("avx2")) return RoundedRootsAvx2(squares, out, count);
#endif
  for (int i = 0; i < count; ++i) out[i] = RoundedRoot(squares[i]);
}

// The same as bytes, clamped at 255 as a byte tile stores a larger value.
void RoundedByteRoots(const int32_t* squares, unsigned char* out, int count) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  if (__builtin_cpu_supports("avx2")) return RoundedByteRootsAvx2(squares, out, count);
#endif
  for (int i = 0; i < count; ++i) out[i] = RoundedByteRoot(squares[i]);
}

}  // namespace

void TYRNSPFilter::ProcessTile(TYRNTile* tile, int xExtent, int yExtent) {
  TYRNFilterWindow w;
  const bool gradients = horizontalKernel.size() == 9 && verticalKernel.size() == 9;
  int16_t hw[9], vw[9];
  const bool integers = gradients && SmallIntegerWeights(horizontalKernel, verticalKernel, hw, vw);
  if (!CreateWindow(tile, xExtent, yExtent, &w, integers)) return;
  if (!gradients) {
    CopyCentres(tile, w, xExtent, yExtent);
    return;
  }
  if (!w.bytes.empty()) {
    // A neighbour without data adds a zero, which leaves every sum as
    // skipping it would.
    const bool masked = !w.valid.empty();
    const size_t width = static_cast<size_t>(w.width);
    std::vector<unsigned char> zeroed(masked ? 3 * width : 0), buffer(static_cast<size_t>(xExtent));
    std::vector<int32_t> squares(static_cast<size_t>(xExtent));
    std::vector<float> out(static_cast<size_t>(xExtent));
    const bool bytes = tile->GetDataType() == 1;
    if (bytes) TakeWholeByteTile(tile, xExtent, yExtent);
    for (int j = 0; j < yExtent; ++j) {
      const unsigned char* rows[3];
      for (int r = 0; r < 3; ++r) {
        rows[r] = w.ByteRow(j + r);
        if (!masked) continue;
        const unsigned char* valid = w.ValidRow(j + r);
        unsigned char* to = zeroed.data() + r * width;
        for (size_t x = 0; x < width; ++x) to[x] = valid[x] ? rows[r][x] : 0;
        rows[r] = to;
      }
      GradientSquares(rows[0], rows[1], rows[2], hw, vw, squares.data(), xExtent);
      const unsigned char* centres = w.ByteRow(j + 1) + 1;
      const unsigned char* valid = masked ? w.ValidRow(j + 1) + 1 : nullptr;
      if (bytes) {
        unsigned char* row = OutputRow(tile, j, yExtent, buffer);
        RoundedByteRoots(squares.data(), row, xExtent);
        for (int i = 0; valid && i < xExtent; ++i)
          if (!valid[i]) row[i] = centres[i];
        WriteRow(tile, j, row, 1, xExtent);
        continue;
      }
      RoundedRoots(squares.data(), out.data(), xExtent);
      for (int i = 0; valid && i < xExtent; ++i)
        if (!valid[i]) out[i] = centres[i];
      WriteRow(tile, j, out.data(), xExtent);
    }
    return;
  }
  FilterRows(
      tile, w, xExtent, yExtent, [](int) {},
      [&](int i, int j, bool valid) -> float {
        if (!valid) return 0;
        double gh = 0, gv = 0;
        for (int ky = 0; ky < 3; ++ky)
          for (int kx = 0; kx < 3; ++kx) {
            if (!w.IsValid(i + kx, j + ky)) continue;
            const double v = w.At(i + kx, j + ky);
            gh += horizontalKernel[ky * 3 + kx] * v;
            gv += verticalKernel[ky * 3 + kx] * v;
          }
        return Rounded(std::sqrt(gh * gh + gv * gv));
      });
}

TYRNSEdgeDetectFilter::TYRNSEdgeDetectFilter(TYRNObject* parent, const char* name) : TYRNSPFilter(parent, name) {
  mcRegisterTYRNClass("TYRNSEdgeDetectFilter", "TYRNSPFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNSEdgeDetectFilter::ResizeKernel(int width, int height) {
  static const double h[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
  static const double v[9] = {1, 2, 1, 0, 0, 0, -1, -2, -1};
  SetGradientKernels(width, height, h, v);
}

TYRNPEdgeDetectFilter::TYRNPEdgeDetectFilter(TYRNObject* parent, const char* name) : TYRNSPFilter(parent, name) {
  mcRegisterTYRNClass("TYRNPEdgeDetectFilter", "TYRNSPFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNPEdgeDetectFilter::ResizeKernel(int width, int height) {
  static const double h[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
  static const double v[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};
  SetGradientKernels(width, height, h, v);
}

// ---- rank filters ----

TYRNMedianFilter::TYRNMedianFilter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNMedianFilter", "TYRNFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNMedianFilter::ResizeKernel(int width, int height) { ResizeWindow(width, height); }

void TYRNMedianFilter::ProcessTile(TYRNTile* tile, int xExtent, int yExtent) {
  TYRNFilterWindow w;
  if (!CreateWindow(tile, xExtent, yExtent, &w, true)) return;
  // 8-bit windows come as bytes, for a sorting network or a histogram.
  if (!w.bytes.empty()) return MedianBytes(tile, w, kernelWidth, kernelHeight, xExtent, yExtent, WriteRow);
  std::vector<float> list;
  list.reserve(static_cast<size_t>(kernelCount));
  FilterRows(
      tile, w, xExtent, yExtent, [](int) {},
      [&](int i, int j, bool valid) -> float {
        if (!valid) return 0;
        GatherValid(w, i, j, kernelWidth, kernelHeight, &list);
        std::nth_element(list.begin(), list.begin() + list.size() / 2, list.end(), FloatLess);
        return list[list.size() / 2];
      });
}

TYRNModeFilter::TYRNModeFilter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNModeFilter", "TYRNFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNModeFilter::ResizeKernel(int width, int height) { ResizeWindow(width, height); }

void TYRNModeFilter::ProcessTile(TYRNTile* tile, int xExtent, int yExtent) {
  TYRNFilterWindow w;
  if (!CreateWindow(tile, xExtent, yExtent, &w)) return;
  const bool bytes = InputTypeFor(tile) == 1;
  Histogram256 histogram;
  std::vector<float> list;
  list.reserve(static_cast<size_t>(kernelCount));
  bool built = false;
  FilterRows(
      tile, w, xExtent, yExtent, [&](int) { built = false; },
      [&](int i, int j, bool valid) -> float {
        // Once built, the histogram follows every window of the row, with
        // or without data at its centre.
        if (built) {
          histogram.Column(w, i - 1, j, kernelHeight, -1);
          histogram.Column(w, i + kernelWidth - 1, j, kernelHeight, 1);
        }
        if (!valid) return 0;
        if (built) return Rounded(TYRNModeByHistogram(histogram.counts));
        GatherValid(w, i, j, kernelWidth, kernelHeight, &list);
        const float mode = Rounded(TYRNModeByList(list.data(), static_cast<int>(list.size())));
        if (bytes) {
          histogram.Clear();
          for (int x = i; x < i + kernelWidth; ++x) histogram.Column(w, x, j, kernelHeight, 1);
          built = true;
        }
        return mode;
      });
}

// ---- Gamma MAP ----

TYRNGammaFilter::TYRNGammaFilter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNGammaFilter", "TYRNFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNGammaFilter::ResizeKernel(int width, int height) { ResizeWindow(width, height); }

int TYRNGammaFilter::Serialize(PTNSubTree* info) const {
  TYRNFilter::Serialize(info);
  info->AddChild(new PTNDouble("Look", look));
  info->AddChild(new PTNInteger("ImageFormat", imageFormat));
  return 1;
}

int TYRNGammaFilter::SetLook(double value) {
  // The coefficients of variation divide by the root of the look.
  if (!(value > 0) || !std::isfinite(value)) return 0;
  look = value;
  InvalidateOutputRegion(nullptr);
  return 1;
}

void TYRNGammaFilter::SetImageFormat(int format) {
  imageFormat = format;
  InvalidateOutputRegion(nullptr);
}

void TYRNGammaFilter::ProcessTile(TYRNTile* tile, int xExtent, int yExtent) {
  TYRNFilterWindow w;
  if (!CreateWindow(tile, xExtent, yExtent, &w)) return;
  const double ci = 1.0 / std::sqrt(look);
  const double cmax = std::sqrt(2.0) * ci;
  const bool amplitude = imageFormat == 0;
  std::vector<float> list;
  list.reserve(static_cast<size_t>(kernelCount));
  FilterRows(
      tile, w, xExtent, yExtent, [](int) {},
      [&](int i, int j, bool valid) -> float {
        if (!valid) return 0;
        GatherValid(w, i, j, kernelWidth, kernelHeight, &list);
        const int n = static_cast<int>(list.size());
        double sum = 0, squares = 0;
        for (float& v : list) {
          if (amplitude) v = v * v;
          sum += v;
          squares += double(v) * v;
        }
        const double mean = sum / n;
        const double centre = list[n / 2];
        double estimate;
        if (mean == 0) {
          estimate = 0;
        } else if (n < 2) {
          // One value has no variance to weigh: it is its own estimate.
          estimate = mean;
        } else {
          const double variance = std::max(0.0, (squares - n * mean * mean) / (n - 1));
          const double cv = std::sqrt(variance) / mean;
          if (cv <= ci) {
            estimate = mean;
          } else if (cv >= cmax) {
            estimate = centre;
          } else {
            const double alpha = (1 + ci * ci) / (cv * cv - ci * ci);
            const double b = alpha - look - 1;
            const double d = std::max(0.0, b * b * mean * mean + 4 * alpha * look * centre * mean);
            estimate = (b * mean + std::sqrt(d)) / (2 * alpha);
          }
        }
        if (amplitude) estimate = std::sqrt(std::max(0.0, estimate));
        return Rounded(estimate);
      });
}

// ---- no-data holes ----

TYRNErodeHolesFilter::TYRNErodeHolesFilter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNErodeHolesFilter", "TYRNFilter", Create);
  ResizeKernel(3, 3);
}

void TYRNErodeHolesFilter::ResizeKernel(int width, int height) { ResizeWindow(width, height); }

void TYRNErodeHolesFilter::ProcessTile(TYRNTile* tile, int xExtent, int yExtent) {
  TYRNFilterWindow w;
  if (!CreateWindow(tile, xExtent, yExtent, &w)) return;
  const double noData = tile->GetTileLayerRef()->GetNoDataValue();
  // A no-data value that no sample can hold leaves every window whole.
  const bool holes = std::fabs(noData) <= FLT_MAX;
  const float hole = holes ? static_cast<float>(noData) : 0.0f;
  FilterRows(
      tile, w, xExtent, yExtent, [](int) {},
      [&](int i, int j, bool valid) -> float {
        if (!valid) return 0;
        if (holes)
          for (int y = j; y < j + kernelHeight; ++y) {
            const float* row = w.Row(y);
            if (std::find(row + i, row + i + kernelWidth, hole) != row + i + kernelWidth) return hole;
          }
        return w.At(i + halfWidth, j + halfHeight);
      });
}

// ---- recreation ----

TYRNObject* TYRNFilter::Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
  if (!info || !info->GetChild("FilterType")) return nullptr;
  const char* type = info->GetChildAsString("FilterType");
  const int width = info->GetChildAsInteger("KernelKXSize");
  const int height = info->GetChildAsInteger("KernelKYSize");
  const auto acceptable = [](int side) { return side > 0 && side % 2 == 1 && side <= kTYRNMaxKernelSize; };
  if (!acceptable(width) || !acceptable(height)) return nullptr;

  if (IMPSameName(type, "TYRNCoefFilter")) {
    const auto* list = dynamic_cast<const PTNDoubleList*>(info->GetChild("Kernel"));
    int count = 0;
    const double* values = list ? list->GetValue(&count) : nullptr;
    if (!values || count < width * height) return nullptr;
    double* copy = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(width) * height));
    if (!copy) return nullptr;
    std::copy(values, values + width * height, copy);
    TYRNCoefFilter* filter = new TYRNCoefFilter(parent, name);
    filter->SetKernel(copy, width, height);
    return filter;
  }
  if (IMPSameName(type, "TYRNGammaFilter")) {
    const double look = info->GetChildAsDouble("Look");
    if (!(look > 0) || !std::isfinite(look)) return nullptr;
    TYRNGammaFilter* filter = new TYRNGammaFilter(parent, name);
    filter->SetLook(look);
    filter->SetImageFormat(info->GetChildAsInteger("ImageFormat"));
    filter->ResizeKernel(width, height);
    return filter;
  }
  using Make = TYRNFilter* (*)(TYRNObject*, const char*);
  static const struct {
    const char* name;
    Make make;
  } kClasses[] = {
      {"TYRNAverageFilter", [](TYRNObject* p, const char* n) -> TYRNFilter* { return new TYRNAverageFilter(p, n); }},
      {"TYRNMedianFilter", [](TYRNObject* p, const char* n) -> TYRNFilter* { return new TYRNMedianFilter(p, n); }},
      {"TYRNModeFilter", [](TYRNObject* p, const char* n) -> TYRNFilter* { return new TYRNModeFilter(p, n); }},
      {"TYRNGaussianFilter", [](TYRNObject* p, const char* n) -> TYRNFilter* { return new TYRNGaussianFilter(p, n); }},
      {"TYRNLaplacian1Filter",
       [](TYRNObject* p, const char* n) -> TYRNFilter* { return new TYRNLaplacian1Filter(p, n); }},
      {"TYRNLaplacian2Filter",
       [](TYRNObject* p, const char* n) -> TYRNFilter* { return new TYRNLaplacian2Filter(p, n); }},
      {"TYRNSEdgeDetectFilter",
       [](TYRNObject* p, const char* n) -> TYRNFilter* { return new TYRNSEdgeDetectFilter(p, n); }},
      {"TYRNPEdgeDetectFilter",
       [](TYRNObject* p, const char* n) -> TYRNFilter* { return new TYRNPEdgeDetectFilter(p, n); }},
      {"TYRNEdgeSharpFilter",
       [](TYRNObject* p, const char* n) -> TYRNFilter* { return new TYRNEdgeSharpFilter(p, n); }},
  };
  for (const auto& c : kClasses) {
    if (!IMPSameName(type, c.name)) continue;
    TYRNFilter* filter = c.make(parent, name);
    filter->ResizeKernel(width, height);
    return filter;
  }
  return nullptr;
}

#undef ZYQ_FILTER_CLONES

// The enhancement filters as kernels of the filter frame: running column sums for the mean and sharpening, median,
// Gaussian, user kernel, gradient, hole erosion, noise and mode kernels; their entry points; and a channel's range.
#include "base/raster/spatialfilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/raster/filterframe.h"
#include "base/render/renderers/bytemeans.h"
#include "base/render/renderers/bytemedian3.h"

namespace {

// Values left out of a statistic: a range or one value, and the no-data
// value.
struct Exclusion {
  int rangeMode = 0;
  float low = 0, high = 0;
  int noDataFlag = 0;
  float noData = 0;

  bool Active() const { return rangeMode > 0 || noDataFlag > 0; }
  bool InRange(float v) const {
    if (rangeMode == 1) return v == low;
    if (rangeMode >= 2) return low <= v && v <= high;
    return false;
  }
  bool Excluded(float v) const { return InRange(v) || (noDataFlag > 0 && v == noData); }
};

// The ((n + 1) / 2)-th smallest after the first value is appended once
// more to an even list.
float MedianOf(std::vector<float>& values) {
  if (values.size() % 2 == 0) values.push_back(values.front());
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Gathers the counted window values of output pixel x row by row; answers
// whether any was left out.
bool Collect(const FilterFrame& f, int x, const Exclusion& ex, std::vector<float>& values) {
  values.clear();
  bool left = false;
  for (int r = 0; r < f.fy; ++r) {
    const float* row = f.rows[r] + x;
    for (int c = 0; c < f.fx; ++c) {
      if (ex.Excluded(row[c]))
        left = true;
      else
        values.push_back(row[c]);
    }
  }
  return left;
}

// Running column sums over the fy rows. While every row holds whole
// numbers of at most 2^24 the sums are kept as integers, which the double
// sums would hold exactly too; the first row with a fraction turns them
// into those doubles for the rest of the run.
class ColumnSums : public FilterKernel {
 public:
  void RowIn(const float* row, int length) override {
    if (whole_ && !Whole(row, length)) {
      sums_.assign(wholeSums_.begin(), wholeSums_.end());
      whole_ = false;
    }
    if (whole_) {
      wholeSums_.resize(static_cast<size_t>(length), 0);
      for (int p = 0; p < length; ++p) wholeSums_[p] += static_cast<int32_t>(row[p]);
      return;
    }
    sums_.resize(static_cast<size_t>(length), 0.0);
    for (int p = 0; p < length; ++p) sums_[p] += row[p];
  }
  void RowOut(const float* row, int length) override {
    if (whole_) {
      for (int p = 0; p < length; ++p) wholeSums_[p] -= static_cast<int32_t>(row[p]);
      return;
    }
    for (int p = 0; p < length; ++p) sums_[p] -= row[p];
  }

 protected:
  // Calls pixel(x, window sum) for every x, the sum moved along the line.
  template <class P>
  void Walk(const FilterFrame& f, P&& pixel) const {
    if (whole_) return WalkSums(f, wholeSums_, pixel);
    WalkSums(f, sums_, pixel);
  }
  // The same with the whole-number sum, when the sums are whole.
  template <class P>
  bool WalkWhole(const FilterFrame& f, P&& pixel) const {
    if (!whole_) return false;
    WalkSums(f, wholeSums_, pixel);
    return true;
  }

 private:
  static bool Whole(const float* row, int length) {
    constexpr float kLimit = 16777216.0f;
    for (int p = 0; p < length; ++p) {
      const float v = row[p];
      if (!(v >= -kLimit && v <= kLimit) || static_cast<float>(static_cast<int32_t>(v)) != v) return false;
    }
    return true;
  }
  template <class S, class P>
  static void WalkSums(const FilterFrame& f, const std::vector<S>& sums, P&& pixel) {
    S sum = 0;
    for (int c = 0; c < f.fx; ++c) sum += sums[c];
    for (int x = 0; x < f.width; ++x) {
      pixel(x, sum);
      if (x + 1 < f.width) sum += sums[x + f.fx] - sums[x];
    }
  }
  bool whole_ = true;
  std::vector<int64_t> wholeSums_;
  std::vector<double> sums_;
};

// floor(sum / n + 0.5) of a whole sum of values of at most 2^24 over
// n < 2^26 values: the quotient in doubles is off by far less than its
// distance 1 / (2n) from the next half, so the floor is that of the exact
// fraction (2 sum + n) / (2n).
int64_t RoundedMean(int64_t sum, int64_t n) {
  const int64_t a = 2 * sum + n, b = 2 * n;
  const int64_t q = a / b;
  return q - (a % b != 0 && a < 0);
}

class MeanKernel : public ColumnSums {
 public:
  explicit MeanKernel(const Exclusion& ex) : ex_(ex) {}
  // Bytes in and out with every value counted: the whole-number means
  // below, from column sums of the byte rows, 16-bit ones for windows of
  // up to 255 values, with the image layer's row-wide loops.
  bool TakesBytes(const FilterFrame& f) override {
    if (ex_.Active() || !f.roundResult || int64_t{f.fx} * f.fy >= (int64_t{1} << 24)) return false;
    short_ = f.fx * f.fy <= kTYRNShortMeanValues;
    return true;
  }
  void ByteRowIn(const uint8_t* __restrict row, int length) override {
    if (short_) return AddRow(shortSums_, row, length, 1);
    AddRow(byteSums_, row, length, 1);
  }
  void ByteRowOut(const uint8_t* __restrict row, int length) override {
    if (short_) return AddRow(shortSums_, row, length, -1);
    AddRow(byteSums_, row, length, -1);
  }
  void ByteLine(const FilterFrame& f, uint8_t* out) override {
    const size_t length = static_cast<size_t>(f.width) + f.fx;
    if (short_) {
      shortWork_.resize(2 * length);
      TYRNShortWindowMeans(shortSums_.data(), f.fx, f.fy, shortWork_.data(), shortWork_.data() + length, out, f.width);
    } else {
      byteWork_.resize(2 * length);
      scratch_.resize(length);
      TYRNWindowMeans(byteSums_.data(), f.fx, f.fy, byteWork_.data(), byteWork_.data() + length, scratch_.data(), out,
                      f.width);
    }
    if (f.mask)
      for (int x = 0; x < f.width; ++x)
        if (!f.Filtered(x)) out[x] = f.ByteKept(x);
  }
  void Line(const FilterFrame& f, float* out) override {
    const int64_t count = int64_t{f.fx} * f.fy;
    const double n = static_cast<double>(count);
    if (!ex_.Active() && f.roundResult && count < (int64_t{1} << 26) && WalkWhole(f, [&](int x, int64_t sum) {
          out[x] = f.Filtered(x) ? static_cast<float>(RoundedMean(sum, count)) : f.Kept(x);
        }))
      return;
    Walk(f, [&](int x, double sum) {
      if (!f.Filtered(x) || ex_.Excluded(f.Centre(x))) {
        out[x] = f.Kept(x);
        return;
      }
      if (!ex_.Active() || !Collect(f, x, ex_, values_)) {
        out[x] = f.Result(sum / n);
        return;
      }
      double counted = 0;
      for (float v : values_) counted += v;
      out[x] = f.Result(counted / static_cast<double>(values_.size()));
    });
  }

 private:
  Exclusion ex_;
  std::vector<float> values_;
  // Adds (sign 1) or takes away (-1) a row of bytes; unsigned sums wrap
  // on the way but end in range.
  template <class S>
  static void AddRow(std::vector<S>& sums, const uint8_t* __restrict row, int length, int sign) {
    sums.resize(static_cast<size_t>(length), 0);
    S* __restrict s = sums.data();
    if (sign > 0)
      for (int p = 0; p < length; ++p) s[p] = static_cast<S>(s[p] + row[p]);
    else
      for (int p = 0; p < length; ++p) s[p] = static_cast<S>(s[p] - row[p]);
  }
  bool short_ = false;
  std::vector<uint16_t> shortSums_, shortWork_;
  std::vector<uint32_t> byteSums_, byteWork_;
  std::vector<int32_t> scratch_;
};

class SharpKernel : public ColumnSums {
 public:
  void Line(const FilterFrame& f, float* out) override {
    const double n = static_cast<double>(f.fx) * f.fy;
    Walk(f, [&](int x, double sum) { out[x] = f.Filtered(x) ? f.Result(2.0 * f.Centre(x) - sum / n) : f.Kept(x); });
  }
};

// The median of 8-bit data from histograms of the window's columns. Each
// row position keeps, for its fy rows, the cumulative counts of the
// counted byte values over 16 coarse bins (values of bin s or below) and
// within each coarse bin over its 16 values, moved on by a row in and a
// row out. The window's cumulative coarse counts move one column along the
// line; the coarse bin holding the median is the number of bins whose count
// does not pass its rank, and only that bin's 16 fine counts are brought up
// to the pixel, from the pixel last asked of them or afresh, so that a pixel
// costs about the same whatever the filter size and no search branches on
// the values. The answer is the order statistic the list gives. A row that
// is not all bytes (a real channel, -0) turns the histograms off for the
// rest of the run, and the lists take over.
struct StepLanes {
  uint16_t lanes[17][16];
};
constexpr StepLanes MakeSteps() {
  StepLanes t{};
  for (int k = 0; k <= 16; ++k)
    for (int i = 0; i < 16; ++i) t.lanes[k][i] = i >= k;
  return t;
}
constexpr StepLanes kSteps = MakeSteps();

class ByteColumnHistograms {
 public:
  // Window counts must stay below 2^15, to be compared as 16-bit lanes.
  // The 3 x 3 median of all values needs the rows alone.
  ByteColumnHistograms(const Exclusion& ex, int fx, int fy)
      : on_(int64_t{fx} * fy < 32768), counting_(fx != 3 || fy != 3 || ex.Active()) {
    for (int v = 0; v < 256; ++v) counted_[v] = !ex.Excluded(static_cast<float>(v));
  }
  bool On() const { return on_; }
  bool Counting() const { return counting_; }
  // Window row r as bytes.
  const uint8_t* Row(int r) const { return rows_[(first_ + static_cast<size_t>(r)) % rows_.size()].data(); }
  // The rows make a ring, oldest first; a row enters at the ring's end
  // while the window fills, and in the place of the one that left after.
  void RowIn(const float* row, int length) {
    if (!on_) return;
    if (held_ == rows_.size()) rows_.emplace_back();
    std::vector<uint8_t>& bytes = rows_[(first_ + held_) % rows_.size()];
    bytes.resize(static_cast<size_t>(length));
    if (!AsBytes(row, bytes.data(), length)) {
      on_ = false;
      std::vector<uint16_t>().swap(fine_);
      std::vector<uint16_t>().swap(coarse_);
      rows_.clear();
      return;
    }
    ++held_;
    if (counting_ && fine_.empty()) {
      fine_.assign(static_cast<size_t>(length) * 256, 0);
      coarse_.assign(static_cast<size_t>(length) * 16, 0);
      counts_.assign(static_cast<size_t>(length), 0);
    }
    if (counting_) Count(bytes.data(), length, 1);
  }
  void RowOut(const float* /*row*/, int length) {
    if (!on_) return;
    if (counting_) Count(Row(0), length, -1);
    first_ = (first_ + 1) % rows_.size();
    --held_;
  }

  // The line's median at every pixel that skip does not name; first(x) is
  // the first counted value of pixel x's window.
  template <class Skip, class First>
  void Line(const FilterFrame& f, float* out, Skip&& skip, First&& first) {
    uint16_t wc[16] = {0};
    int n = 0;
    for (int p = 0; p < f.fx; ++p) {
      Add(wc, &coarse_[static_cast<size_t>(p) * 16]);
      n += counts_[p];
    }
    int last[16];
    std::fill(last, last + 16, -1);
    for (int x = 0; x < f.width; ++x) {
      if (x > 0) {
        Move(wc, &coarse_[static_cast<size_t>(x + f.fx - 1) * 16], &coarse_[static_cast<size_t>(x - 1) * 16]);
        n += counts_[x + f.fx - 1] - counts_[x - 1];
      }
      if (skip(x)) {
        out[x] = f.Kept(x);
        continue;
      }
      // An even count takes the first counted value once more.
      const int extra = n % 2 == 0 ? first(x) : -1;
      const int rank = (n + (extra >= 0)) / 2;
      const int s = Passed(wc, extra < 0 ? 16 : extra / 16, rank);
      const int below = s > 0 ? wc[s - 1] + (extra >= 0 && extra / 16 < s) : 0;
      FineUpTo(s, x, f.fx, last);
      const int inBin = extra >= 0 && extra / 16 == s ? extra % 16 : 16;
      const int v = s * 16 + Passed(wf_ + s * 16, inBin, rank - below);
      // A byte needs no rounding.
      out[x] = static_cast<float>(v);
    }
  }

 private:
  // Without a branch per value, so that the loop runs as vectors.
  static bool AsBytes(const float* __restrict row, uint8_t* __restrict bytes, int length) {
    bool all = true;
    for (int p = 0; p < length; ++p) {
      const float v = row[p];
      float c = v > 0.0f ? v : 0.0f;
      c = c < 255.0f ? c : 255.0f;
      const int b = static_cast<int>(c);
      all &= static_cast<float>(b) == v && !std::signbit(v);
      bytes[p] = static_cast<uint8_t>(b);
    }
    return all;
  }
  // Lane i of Step(k) is 1 for i >= k: what one value of bin k adds to
  // cumulative counts (Step(16) adds nothing).
  static const uint16_t* Step(int k) { return kSteps.lanes[k]; }
  void Count(const uint8_t* bytes, int length, int sign) {
    for (int p = 0; p < length; ++p) {
      const uint8_t b = bytes[p];
      if (!counted_[b]) continue;
      uint16_t* fine = &fine_[static_cast<size_t>(p) * 256 + (b & 0xF0)];
      uint16_t* coarse = &coarse_[static_cast<size_t>(p) * 16];
      if (sign > 0) {
        Add(fine, Step(b & 15));
        Add(coarse, Step(b >> 4));
        ++counts_[p];
      } else {
        Subtract(fine, Step(b & 15));
        Subtract(coarse, Step(b >> 4));
        --counts_[p];
      }
    }
  }
  // Counts wrap through 2^16 on the way but end in range. Sixteen counts
  // are two vectors of the base x86-64 instruction set, which the compiler
  // does not always see.
#if defined(__SSE2__)
  static __m128i Load(const uint16_t* p, int half) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + half);
  }
  static void Store(uint16_t* p, int half, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p) + half, v); }
  static void Add(uint16_t* to, const uint16_t* from) {
    for (int h = 0; h < 2; ++h) Store(to, h, _mm_add_epi16(Load(to, h), Load(from, h)));
  }
  static void Subtract(uint16_t* to, const uint16_t* from) {
    for (int h = 0; h < 2; ++h) Store(to, h, _mm_sub_epi16(Load(to, h), Load(from, h)));
  }
  static void Move(uint16_t* to, const uint16_t* in, const uint16_t* gone) {
    for (int h = 0; h < 2; ++h) Store(to, h, _mm_sub_epi16(_mm_add_epi16(Load(to, h), Load(in, h)), Load(gone, h)));
  }
  // The number of the 16 cumulative counts (one more from bin `extra` on)
  // that do not pass the rank: the bin that holds it. The counts rise
  // bin by bin, so those that pass it are the last ones.
  static int Passed(const uint16_t* cumulative, int extra, int rank) {
    const uint16_t* once = Step(extra);
    const __m128i r = _mm_set1_epi16(static_cast<int16_t>(rank));
    const __m128i low = _mm_cmpgt_epi16(_mm_add_epi16(Load(cumulative, 0), Load(once, 0)), r);
    const __m128i high = _mm_cmpgt_epi16(_mm_add_epi16(Load(cumulative, 1), Load(once, 1)), r);
    const int beyond = _mm_movemask_epi8(_mm_packs_epi16(low, high));
    return beyond ? __builtin_ctz(static_cast<unsigned>(beyond)) : 16;
  }
#else
  static void Add(uint16_t* __restrict to, const uint16_t* __restrict from) {
    for (int i = 0; i < 16; ++i) to[i] = static_cast<uint16_t>(to[i] + from[i]);
  }
  static void Subtract(uint16_t* __restrict to, const uint16_t* __restrict from) {
    for (int i = 0; i < 16; ++i) to[i] = static_cast<uint16_t>(to[i] - from[i]);
  }
  static void Move(uint16_t* __restrict to, const uint16_t* __restrict in, const uint16_t* __restrict gone) {
    for (int i = 0; i < 16; ++i) to[i] = static_cast<uint16_t>(to[i] + in[i] - gone[i]);
  }
  static int Passed(const uint16_t* cumulative, int extra, int rank) {
    const uint16_t* once = Step(extra);
    int passed = 0;
    for (int i = 0; i < 16; ++i) passed += cumulative[i] + once[i] <= rank;
    return passed;
  }
#endif
  // Brings fine bin s to the window of pixel x: stepped along from where
  // it was last when that is nearer than summing the fx columns.
  void FineUpTo(int s, int x, int fx, int* last) {
    uint16_t* bin = wf_ + s * 16;
    const size_t offset = static_cast<size_t>(s) * 16;
    if (last[s] < 0 || 2 * (x - last[s]) >= fx) {
      std::fill(bin, bin + 16, 0);
      for (int p = x; p < x + fx; ++p) Add(bin, &fine_[static_cast<size_t>(p) * 256 + offset]);
    } else {
      for (int t = last[s] + 1; t <= x; ++t)
        Move(bin, &fine_[static_cast<size_t>(t + fx - 1) * 256 + offset],
             &fine_[static_cast<size_t>(t - 1) * 256 + offset]);
    }
    last[s] = x;
  }

  bool counted_[256];
  bool on_;
  bool counting_;
  std::vector<std::vector<uint8_t>> rows_;
  size_t first_ = 0, held_ = 0;
  std::vector<uint16_t> fine_, coarse_, counts_;
  uint16_t wf_[256] = {0};
};

// The exact median of every 3 x 3 window of three byte rows of width + 3
// values.
void Median3x3(const uint8_t* a, const uint8_t* b, const uint8_t* c, int width, std::vector<uint8_t>& sorted,
               uint8_t* out) {
  const size_t length = static_cast<size_t>(width) + 3;
  sorted.resize(3 * length);
  uint8_t* low = sorted.data();
  TYRNSortByteColumns(a, b, c, low, low + length, low + 2 * length, static_cast<int>(length));
  TYRNMedianOfByteColumns(low, low + length, low + 2 * length, out, width);
}

class MedianKernel : public FilterKernel {
 public:
  MedianKernel(const Exclusion& ex, int fx, int fy) : ex_(ex), bytes_(ex, fx, fy) {}
  void RowIn(const float* row, int length) override { bytes_.RowIn(row, length); }
  void RowOut(const float* row, int length) override { bytes_.RowOut(row, length); }
  // Bytes in and out: the 3 x 3 median of all values straight from the
  // frame's byte rows.
  bool TakesBytes(const FilterFrame& f) override { return f.fx == 3 && f.fy == 3 && !ex_.Active(); }
  void ByteLine(const FilterFrame& f, uint8_t* out) override {
    Median3x3(f.bytes[0], f.bytes[1], f.bytes[2], f.width, sorted_, out);
    if (f.mask)
      for (int x = 0; x < f.width; ++x)
        if (!f.Filtered(x)) out[x] = f.ByteKept(x);
  }
  void Line(const FilterFrame& f, float* out) override {
    auto skip = [&](int x) { return !f.Filtered(x) || ex_.Excluded(f.Centre(x)); };
    if (bytes_.On() && !bytes_.Counting()) {
      medians_.resize(static_cast<size_t>(f.width));
      Median3x3(bytes_.Row(0), bytes_.Row(1), bytes_.Row(2), f.width, sorted_, medians_.data());
      if (!f.mask) {
        for (int x = 0; x < f.width; ++x) out[x] = medians_[x];
        return;
      }
      for (int x = 0; x < f.width; ++x) out[x] = skip(x) ? f.Kept(x) : medians_[x];
      return;
    }
    if (bytes_.On()) {
      bytes_.Line(f, out, skip, [&](int x) {
        for (int r = 0; r < f.fy; ++r)
          for (int c = 0; c < f.fx; ++c)
            if (!ex_.Excluded(f.rows[r][x + c])) return static_cast<int>(f.rows[r][x + c]);
        return -1;
      });
      return;
    }
    for (int x = 0; x < f.width; ++x) {
      if (skip(x)) {
        out[x] = f.Kept(x);
        continue;
      }
      Collect(f, x, ex_, values_);
      out[x] = f.Result(MedianOf(values_));
    }
  }

 private:
  Exclusion ex_;
  ByteColumnHistograms bytes_;
  std::vector<float> values_;
  std::vector<uint8_t> sorted_, medians_;
};

class GaussianKernel : public FilterKernel {
 public:
  GaussianKernel(const Exclusion& ex, const float* k1, const float* k2, int n) : ex_(ex), k1_(k1), k2_(k2), n_(n) {}
  void Line(const FilterFrame& f, float* out) override {
    // The column values of every row position, once per line: each serves
    // n pixels.
    Columns(f, k1_, first_);
    if (k2_) Columns(f, k2_, second_);
    for (int x = 0; x < f.width; ++x) {
      if (!f.Filtered(x) || ex_.Excluded(f.Centre(x))) {
        out[x] = f.Kept(x);
        continue;
      }
      if (ex_.Active() && Collect(f, x, ex_, values_)) {
        out[x] = f.Result(MedianOf(values_));
        continue;
      }
      double v = Across(first_.data() + x, k1_);
      if (k2_) v = std::fabs(v - Across(second_.data() + x, k2_));
      out[x] = f.Result(v);
    }
  }

 private:
  void Columns(const FilterFrame& f, const float* k, std::vector<double>& columns) const {
    const int h = n_ / 2, length = f.width + f.fx;
    columns.resize(static_cast<size_t>(length));
    for (int p = 0; p < length; ++p) {
      double s = static_cast<double>(k[h]) * f.rows[h][p];
      for (int i = 0; i < h; ++i)
        s += static_cast<double>(k[i]) * (f.rows[i][p] + static_cast<double>(f.rows[n_ - 1 - i][p]));
      columns[p] = s;
    }
  }
  double Across(const double* c, const float* k) const {
    const int h = n_ / 2;
    double s = static_cast<double>(k[h]) * c[h];
    for (int i = 0; i < h; ++i) s += static_cast<double>(k[i]) * (c[i] + c[n_ - 1 - i]);
    return s;
  }
  Exclusion ex_;
  const float* k1_;
  const float* k2_;
  int n_;
  std::vector<double> first_, second_;
  std::vector<float> values_;
};

class UserKernel : public FilterKernel {
 public:
  UserKernel(const float* kernel, int fx, int fy) : weights_(kernel, kernel + static_cast<size_t>(fx) * fy) {
    double sum = 0;
    for (float w : weights_) sum += w;
    if (sum != 0)
      for (double& w : weights_) w /= sum;
  }
  void Line(const FilterFrame& f, float* out) override {
    for (int x = 0; x < f.width; ++x) {
      if (!f.Filtered(x)) {
        out[x] = f.Kept(x);
        continue;
      }
      double s = 0;
      const double* w = weights_.data();
      for (int r = 0; r < f.fy; ++r) {
        const float* row = f.rows[r] + x;
        for (int c = 0; c < f.fx; ++c) s += *w++ * row[c];
      }
      out[x] = f.Result(s);
    }
  }

 private:
  std::vector<double> weights_;
};

class GradientKernel : public FilterKernel {
 public:
  GradientKernel(double middle, double scale) : w_(middle), scale_(scale) {}
  void Line(const FilterFrame& f, float* out) override {
    const float* t = f.rows[0];
    const float* m = f.rows[1];
    const float* b = f.rows[2];
    for (int x = 0; x < f.width; ++x) {
      if (!f.Filtered(x)) {
        out[x] = f.Kept(x);
        continue;
      }
      const double gy = (t[x] + w_ * t[x + 1] + t[x + 2]) - (b[x] + w_ * b[x + 1] + b[x + 2]);
      const double gx = (t[x + 2] + w_ * m[x + 2] + b[x + 2]) - (t[x] + w_ * m[x] + b[x]);
      out[x] = f.Result(std::sqrt(gx * gx + gy * gy) * scale_);
    }
  }

 private:
  double w_, scale_;
};

class ErodeHoleKernel : public FilterKernel {
 public:
  ErodeHoleKernel(const Exclusion& range, float hole) : range_(range), hole_(hole) {}
  void Line(const FilterFrame& f, float* out) override {
    for (int x = 0; x < f.width; ++x) {
      if (!f.Filtered(x) || range_.InRange(f.Centre(x))) {
        out[x] = f.Kept(x);
        continue;
      }
      bool hole = false;
      for (int r = 0; r < f.fy && !hole; ++r)
        for (int c = 0; c < f.fx && !hole; ++c) hole = f.rows[r][x + c] == hole_;
      out[x] = f.Result(hole ? hole_ : f.Centre(x));
    }
  }

 private:
  Exclusion range_;
  float hole_;
};

class NoiseKernel : public FilterKernel {
 public:
  NoiseKernel(const Exclusion& range, float fail) : range_(range), fail_(fail) {}
  void Line(const FilterFrame& f, float* out) override {
    for (int x = 0; x < f.width; ++x) {
      const float b = f.Centre(x);
      if (!f.Filtered(x) || range_.InRange(b) || b == fail_) {
        out[x] = f.Kept(x);
        continue;
      }
      int nf = 0, nr = 0;
      int64_t m = 0;
      float inRange = 0;
      double sum = 0, squares = 0;
      for (int r = 0; r < f.fy; ++r)
        for (int c = 0; c < f.fx; ++c) {
          if (r == f.hy && c == f.hx) continue;
          const float v = f.rows[r][x + c];
          if (v == fail_) {
            ++nf;
          } else if (range_.InRange(v)) {
            ++nr;
            inRange = v;
          } else {
            sum += v;
            squares += static_cast<double>(v) * v;
            ++m;
          }
        }
      double result;
      if (m > 3) {
        const double mean = sum / m;
        const double variance = squares / m - mean * mean;
        result = (b - mean) * (b - mean) > 3 * variance ? fail_ : b;
      } else {
        result = nf < nr ? inRange : fail_;
      }
      out[x] = f.Result(result);
    }
  }

 private:
  Exclusion range_;
  float fail_;
};

class ModeKernel : public FilterKernel {
 public:
  ModeKernel(int centreRule, const float* protectedValues, int count) : centreRule_(centreRule) {
    if (protectedValues && count > 0) protected_.assign(protectedValues, protectedValues + count);
  }
  void Line(const FilterFrame& f, float* out) override {
    const size_t n = static_cast<size_t>(f.fx) * f.fy;
    values_.resize(n);
    seen_.resize(n);
    for (int x = 0; x < f.width; ++x) {
      const float centre = f.Centre(x);
      if (!f.Filtered(x)) {
        out[x] = f.Kept(x);
        continue;
      }
      if (std::find(protected_.begin(), protected_.end(), centre) != protected_.end()) {
        out[x] = f.Result(centre);
        continue;
      }
      size_t k = 0;
      for (int r = 0; r < f.fy; ++r)
        for (int c = 0; c < f.fx; ++c) values_[k++] = f.rows[r][x + c];
      // The centre comes first so that it wins ties.
      std::swap(values_[0], values_[static_cast<size_t>(f.hy) * f.fx + f.hx]);
      std::fill(seen_.begin(), seen_.end(), 0);
      float best = values_[0];
      size_t bestCount = 0, centreCount = 0;
      for (size_t i = 0; i < n && bestCount <= n / 2; ++i) {
        if (seen_[i]) continue;
        size_t count = 0;
        for (size_t j = i; j < n; ++j)
          if (values_[j] == values_[i]) {
            seen_[j] = 1;
            ++count;
          }
        if (i == 0) centreCount = count;
        if (count > bestCount) {
          bestCount = count;
          best = values_[i];
        }
      }
      const bool centreWins = centreRule_ == 0 && f.fx == 3 && f.fy == 3 && centreCount >= 3;
      out[x] = f.Result(centreWins ? centre : best);
    }
  }

 private:
  int centreRule_;
  std::vector<float> protected_;
  std::vector<float> values_;
  std::vector<uint8_t> seen_;
};

void CheckSizes(int fx, int fy) {
  CheckFilterSize("fx", fx);
  CheckFilterSize("fy", fy);
}

void CheckKernel(const void* kernel, const char* name) {
  if (!kernel) IMPErrChar(177, IMP_ERROR, name, "(null)");
}

template <class Parms, class Make>
int Run(Parms* p, const char* message, ProgressFunc progress, void* data, int keep, Make&& make) {
  return IMPTrapValue(0, [&] {
    if (!p) IMPErrChar(177, IMP_ERROR, "parms", "(null)");
    CheckSizes(p->fx, p->fy);
    auto kernel = make();
    return RunFilterFrame(p->io, p->fx, p->fy, keep, message, progress, data, kernel);
  });
}

Exclusion Excluding(int rangeMode, float low, float high, int noDataFlag, float noData) {
  Exclusion ex;
  ex.rangeMode = rangeMode;
  ex.low = low;
  ex.high = high;
  ex.noDataFlag = noDataFlag;
  ex.noData = noData;
  return ex;
}

}  // namespace

int AverageFilter(AverageFilterParms_t* p, ProgressFunc progress, void* data) {
  return Run(p, "Average Filter", progress, data, p ? p->keep : 0, [&] {
    return MeanKernel(Excluding(p->rangeMode, p->rangeLow, p->rangeHigh, p->noDataFlag, p->noDataValue));
  });
}

int MedianFilter(MedianFilterParms_t* p, ProgressFunc progress, void* data) {
  return Run(p, "Median Filter", progress, data, p ? p->keep : 0, [&] {
    return MedianKernel(Excluding(p->rangeMode, p->rangeLow, p->rangeHigh, p->noDataFlag, p->noDataValue), p->fx,
                        p->fy);
  });
}

int GaussianFilter(GaussianFilterParms_t* p, ProgressFunc progress, void* data) {
  return Run(p, "Gaussian Filter", progress, data, p ? p->keep : 0, [&] {
    if (p->fx != p->fy) IMPErrInt(177, IMP_ERROR, "fy", p->fy, -1);
    CheckKernel(p->kernel, "kernel");
    if (p->difference == 1) CheckKernel(p->secondKernel, "secondKernel");
    return GaussianKernel(Excluding(p->rangeMode, p->rangeLow, p->rangeHigh, p->noDataFlag, p->noDataValue), p->kernel,
                          p->difference == 1 ? p->secondKernel : nullptr, p->fx);
  });
}

int ProgrammableFilter(ProgrammableFilterParms_t* p, ProgressFunc progress, void* data) {
  return Run(p, "Programmable Filter", progress, data, p ? p->keep : 0, [&] {
    CheckKernel(p->kernel, "kernel");
    return UserKernel(p->kernel, p->fx, p->fy);
  });
}

namespace {

int EdgeFilter(EdgeFilterParms_t* p, const char* message, double middle, ProgressFunc progress, void* data) {
  return Run(p, message, progress, data, p ? p->keep : 0, [&] {
    if (p->fx != 3) IMPErrInt(177, IMP_ERROR, "fx", p->fx, -1);
    if (p->fy != 3) IMPErrInt(177, IMP_ERROR, "fy", p->fy, -1);
    return GradientKernel(middle, p->scale);
  });
}

}  // namespace

int PrewittFilter(EdgeFilterParms_t* p, ProgressFunc progress, void* data) {
  return EdgeFilter(p, "Prewitt Filter", 1.0, progress, data);
}

int SobelFilter(EdgeFilterParms_t* p, ProgressFunc progress, void* data) {
  return EdgeFilter(p, "Sobel Filter", 2.0, progress, data);
}

int SharpFilter(SharpFilterParms_t* p, ProgressFunc progress, void* data) {
  return Run(p, "Sharp Filter", progress, data, p ? p->keep : 0, [] { return SharpKernel(); });
}

int ErodeHoleFilter(ErodeHoleFilterParms_t* p, ProgressFunc progress, void* data) {
  return Run(p, "Erode Hole Filter", progress, data, p ? p->keep : 0,
             [&] { return ErodeHoleKernel(Excluding(p->rangeMode, p->rangeLow, p->rangeHigh, 0, 0), p->holeValue); });
}

int NoiseFilter(NoiseFilterParms_t* p, ProgressFunc progress, void* data) {
  return Run(p, "Remove Noise Filter", progress, data, p ? p->keep : 0,
             [&] { return NoiseKernel(Excluding(p->rangeMode, p->rangeLow, p->rangeHigh, 0, 0), p->failValue); });
}

int ModeFilter(ModeFilterParms_t* p, ProgressFunc progress, void* data) {
  return Run(p, "Mode Filter", progress, data, p ? p->keep : 0,
             [&] { return ModeKernel(p->centreRule, p->protectedValues, p->protectedCount); });
}

void FindDemRange(FILE* fp, int channel, int width, int height, double* minimum, double* maximum) {
  double lo = 1.0e38, hi = -1.0e38;
  std::vector<float> line(static_cast<size_t>(std::max(width, 0)));
  for (int y = 0; y < height && width > 0; ++y) {
    IDBRealChanIO(fp, 0, 0, y, width, 1, line.data(), width, 1, 1, &channel);
    for (float v : line) {
      lo = std::min(lo, static_cast<double>(v));
      hi = std::max(hi, static_cast<double>(v));
    }
  }
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
}

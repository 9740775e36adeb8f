// The speckle kernel of all the adaptive filters (Lee, Kuan, Frost and their enhanced forms, gamma, Laplacian,
// Touzi, standard deviation, block average), its two entry points, and the descriptions given to the output.
#include "base/raster/sarfilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/raster/filterframe.h"

namespace {

// Smooths speckle by estimating each pixel from the window around it. Both entry points check
// their parameters, build a SpeckleKernel and hand it to RunFilterFrame together with the window
// size. RowIn converts rows to a linear scale and adds them to running column sums, Line slides
// the window along those sums and turns each estimate back to the image's scale, and RowOut takes
// the oldest row away again. A full window must be held before Line is called. Finish writes one
// of these texts, picked by filter kind, so their order must follow the kind values.
const char* const kDescriptions[] = {
    "Lee Filter (DBIC=%d FLSZ=%d,%d)",
    "Kuan Filter (DBIC=%d FLSZ=%d,%d)",
    "Frost Filter (DBIC=%d FLSZ=%d,%d)",
    "Enhanced Lee Filter (DBIC=%d FLSZ=%d,%d)",
    "Enhanced Frost Filter (DBIC=%d FLSZ=%d,%d)",
    "Gamma Filter (DBIC=%d FLSZ=%d,%d)",
    "Laplacian Filter (DBIC=%d FLSZ=%d,%d)",
    "Touzi Filter (DBIC=%d FLSZ=%d,%d)",
    "Standard Deviation Filter (DBIC=%d FLSZ=%d,%d)",
};
const char* const kBlockAverage = "Block Average Filter (DBIC=%d FLSZ=%d,%d)";

// cv is the coefficient of variation, standard deviation over mean; it stays 0 where the mean is
// 0.
struct Stats {
  double mean = 0, cv = 0;
};

// Sums of one pass over an s x s square, by the four directions of the
// Touzi detectors: 0 horizontal, 1 vertical, 2 diagonal from top-left, 3
// diagonal from top-right.
struct DirectionSums {
  // Sum only adds to these fields, so each pass needs a fresh set that starts at zero.
  double line = 0, flank = 0, before = 0, after = 0, strip = 0;  // before/after: the lines at -1 and +1
  double firstHalf = 0, secondHalf = 0;
  double firstWithLine = 0, firstWithLineSq = 0, secondWithLine = 0, secondWithLineSq = 0;
  int lineCount = 0, flankCount = 0, stripCount = 0, firstWithLineCount = 0, secondWithLineCount = 0;
};

// The signed distance of (dy, dx) from the centre line of a direction, in
// line steps: negative on the side of the first half (above, left,
// below-left, above-left).
int Across(int direction, int dy, int dx) {
  switch (direction) {
    case 0:
      return dy;
    case 1:
      return dx;
    case 2:
      return dx - dy;
    default:
      return dx + dy;
  }
}

struct Detection {
  // Ratio gives at most 1 for pixel values that are not negative, so a start of 2 makes the first
  // direction replace it.
  double ratio = 2, spread = 0;
  int direction = 0;
  double lineMean = 0, firstMean = 0, secondMean = 0;
};

// Where the two entries read the Touzi window apart. The spatial-filter
// entry compares the centre row and column with the two lines on either
// side of them, and cuts a square larger than the filter to the window
// while still dividing by its full area. The speckle entry compares them
// with the rest of the square and never takes a square beyond the filter.
enum class TouziWindow { Bands, Whole };

class SpeckleKernel : public FilterKernel {
 public:
  // `invalid` reports a decibel value of 0 or less (error 100).
  SpeckleKernel(const SARFilterParms_t& p, int fx, int fy, const char* invalid, TouziWindow window)
      : p_(p), fx_(fx), fy_(fy), invalid_(invalid), whole_(window == TouziWindow::Whole) {
    const double looks = p.looks;
    // The limits shrink as looks grow: 4 looks give cu_ 0.5, cmax_ 1.225, au_ 0.2615 and amax_
    // 0.641. The first two serve the enhanced filters on intensities, the last two the Touzi
    // filter on amplitudes.
    cu_ = std::sqrt(1 / looks);
    cmax_ = std::sqrt(1 + 2 / looks);
    au_ = 0.523 / std::sqrt(looks);
    amax_ = 0.523 * std::sqrt(1 + 2 / looks);
    // Looks from 1 to just under 2 start at a 5 x 5 square, other values at 3 x 3.
    start_ = static_cast<int>(looks) == 1 ? 5 : 3;
    touzi_ = p.kind == SAR_TOUZI;
    format_ = p.imageFormat == SAR_AMPLITUDE || p.imageFormat == SAR_DECIBELS ? p.imageFormat : SAR_INTENSITY;
    hx_ = (fx - 1) / 2;
    hy_ = (fy - 1) / 2;
    // Distances are symmetric, so one quadrant is enough and Frost looks it up by absolute
    // offsets. A 5 x 5 window needs 9 entries, and the one for (1, 2) is the root of 5.
    if (p.kind == SAR_FROST || p.kind == SAR_ENHANCED_FROST) {
      distance_.resize(static_cast<size_t>(hy_ + 1) * (hx_ + 1));
      for (int dy = 0; dy <= hy_; ++dy)
        for (int dx = 0; dx <= hx_; ++dx)
          distance_[static_cast<size_t>(dy) * (hx_ + 1) + dx] = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    }
    // One buffer per window row; the vector must keep this size, because spare_ points at its
    // elements and rows_ into their data.
    storage_.resize(static_cast<size_t>(fy));
  }

  // Until the window is full, rows go into storage_ in turn; after that each RowIn needs one
  // RowOut before it, which leaves its buffer in spare_. Two RowOut calls in a row would lose one
  // spare, and a later row could overwrite one still in the window.
  void RowIn(const float* row, int length) override {
    if (sums_.empty()) {
      sums_.assign(static_cast<size_t>(length), 0.0);
      squares_.assign(static_cast<size_t>(length), 0.0);
    }
    std::vector<double>* target = spare_;
    if (!target) target = &storage_[rows_.size()];
    target->resize(static_cast<size_t>(length));
    double* v = target->data();
    for (int p = 0; p < length; ++p) {
      v[p] = Convert(row[p]);
      sums_[p] += v[p];
      squares_[p] += v[p] * v[p];
    }
    rows_.push_back(v);
    spare_ = nullptr;
  }
  // The row passed in is ignored: the converted copy is subtracted, so exactly the values that
  // RowIn added leave the sums.
  void RowOut(const float*, int length) override {
    const double* v = rows_.front();
    for (int p = 0; p < length; ++p) {
      sums_[p] -= v[p];
      squares_[p] -= v[p] * v[p];
    }
    for (auto& s : storage_)
      if (s.data() == v) spare_ = &s;
    rows_.erase(rows_.begin());
  }

  // The window for output pixel x covers columns x to x + fx_ - 1 of the input rows, which are
  // therefore fx_ - 1 longer than the output line. Each step costs one column in and one out,
  // whatever the window size.
  void Line(const FilterFrame& f, float* out) override {
    const double n = static_cast<double>(fx_) * fy_;
    double s1 = 0, s2 = 0;
    for (int c = 0; c < fx_; ++c) {
      s1 += sums_[c];
      s2 += squares_[c];
    }
    for (int x = 0; x < f.width; ++x) {
      if (!f.Filtered(x)) {
        out[x] = f.Kept(x);
      } else {
        // At reads relative to x_, so it must be set before Estimate runs.
        x_ = x;
        const double mean = s1 / n;
        // Rounding in the running sums can push the variance of a flat window slightly below zero,
        // and the square roots later on need it clamped.
        const double variance = std::max(0.0, (s2 - n * mean * mean) / (n - 1));
        out[x] = f.Result(Back(Estimate(At(0, 0), mean, variance)));
      }
      // Pixels that are not filtered move the sums on as well. With fx_ 3, going from x 0 to 1
      // adds column 3 and drops column 0. After the last pixel there is no further column to add.
      if (x + 1 < f.width) {
        s1 += sums_[x + fx_] - sums_[x];
        s2 += squares_[x + fx_] - squares_[x];
      }
    }
  }

  void Finish() override {
    const char* format = p_.kind >= 0 && p_.kind <= 8 ? kDescriptions[p_.kind] : kBlockAverage;
    char text[GDB_DESCRIPTION_SIZE];
    // The size shown is the one used, after TouziSize may have changed it.
    std::snprintf(text, sizeof text, format, p_.io.inputChannel, fx_, fy_);
    GDBChanDescIO(p_.io.outputFile, 1, p_.io.outputChannel, text);
  }

 private:
  // The Touzi filter works on amplitudes, the others on intensities, so 20 dB becomes 10 for the
  // first and 100 for the rest. Back must stay the inverse of this for each format.
  double Convert(float value) const {
    const double v = value;
    if (touzi_) {
      if (format_ == SAR_AMPLITUDE) return v;
      if (format_ == SAR_DECIBELS) return std::pow(10.0, v / 20);
      return std::sqrt(std::max(0.0, v));
    }
    if (format_ == SAR_AMPLITUDE) return v * v;
    if (format_ == SAR_DECIBELS) {
      if (v <= 0) IMPError(100, IMP_ERROR, NLSLookup(invalid_), v);
      return std::pow(10.0, v / 10);
    }
    return v;
  }
  double Back(double o) const {
    if (touzi_) {
      if (format_ == SAR_AMPLITUDE) return o;
      if (format_ == SAR_DECIBELS) return 10 * std::log10(o * o);
      return o * o;
    }
    if (format_ == SAR_AMPLITUDE) {
      if (o >= 0) return std::sqrt(o);
      // The Laplacian is a difference and may be negative, so its sign is carried round the root:
      // -9 gives -3. Other kinds give 0 for a negative estimate.
      return p_.kind == SAR_LAPLACIAN ? -std::sqrt(-o) : 0.0;
    }
    if (format_ == SAR_DECIBELS) return 10 * std::log10(o);
    return o;
  }

  // The converted value at (dy, dx) from the current centre.
  double At(int dy, int dx) const { return rows_[static_cast<size_t>(hy_ + dy)][x_ + hx_ + dx]; }

  // Most kinds compare variance * looks with m2, which tests the squared coefficient of variation
  // against 1 / looks without dividing by a mean that may be 0. At or below it the window counts
  // as uniform and its mean is the answer.
  double Estimate(double c, double mean, double variance) const {
    const double looks = p_.looks, k = p_.damping;
    const double m2 = mean * mean;
    switch (p_.kind) {
      case SAR_LEE:
        if (variance * looks > m2) {
          // With 4 looks, mean 10, variance 50 and centre 20, w is (200 - 100) / 200 = 0.5 and the
          // result 15. The test above keeps w positive and the variance away from 0.
          const double w = (variance * looks - m2) / (looks * variance);
          return mean * (1 - w) + w * c;
        }
        return mean;
      case SAR_KUAN:
        if (variance * looks > m2) {
          // The extra look in the divisor pulls harder towards the mean: the same numbers give w =
          // 100 / 250 = 0.4 and a result of 14.
          const double w = (variance * looks - m2) / ((looks + 1) * variance);
          return mean * (1 - w) + w * c;
        }
        return mean;
      case SAR_FROST:
        return mean > 0 ? Frost(k * variance / m2) : c;
      case SAR_ENHANCED_LEE:
      case SAR_ENHANCED_FROST: {
        if (variance * looks <= m2) return mean;
        if (variance * looks >= (looks + 2) * m2) return c;
        // The two returns above keep ci strictly between cu_ and cmax_, so a is positive and
        // finite. With 4 looks, mean 10 and variance 50, ci is 0.707 and a is 0.4.
        const double ci = std::sqrt(variance) / mean;
        const double a = (ci - cu_) / (cmax_ - ci);
        if (p_.kind == SAR_ENHANCED_FROST) return Frost(k * a);
        // Here w weighs the mean, not the centre as in the Lee case, and falls as the window gets
        // more varied.
        const double w = std::exp(-k * a);
        return (1 - w) * c + w * mean;
      }
      case SAR_GAMMA_MAP: {
        if (variance * looks <= m2) return mean;
        if (2 * m2 <= variance * looks) return c;
        // The returns above hold variance * looks between m2 and 2 * m2, which keeps alpha above
        // looks + 1 and beta positive. With 4 looks, mean 10, variance 40 and centre 20, alpha is
        // 8.33, beta 3.33 and the result 12.
        const double alpha = (looks + 1) * m2 / (variance * looks - m2);
        const double beta = alpha - looks - 1;
        const double d = std::max(0.0, 4 * alpha * looks * mean * c + beta * beta * m2);
        return (std::sqrt(d) + beta * mean) / (2 * alpha);
      }
      case SAR_LAPLACIAN:
        return c - mean;
      case SAR_TOUZI:
        return Touzi(c);
      case SAR_STANDARD_DEVIATION:
        return std::sqrt(variance);
      default:
        return mean;
    }
  }

  // The window's mean weighted by exp(-factor x distance from the centre).
  double Frost(double factor) const {
    double weighted = 0, weights = 0;
    for (int dy = -hy_; dy <= hy_; ++dy)
      for (int dx = -hx_; dx <= hx_; ++dx) {
        const double w = std::exp(-factor * distance_[static_cast<size_t>(std::abs(dy)) * (hx_ + 1) + std::abs(dx)]);
        weighted += w * At(dy, dx);
        weights += w;
      }
    return weighted / weights;
  }

  // Mean and coefficient of variation of the s x s square; beyond the
  // filter, see TouziWindow.
  Stats MeanCV(int s) const {
    if (whole_) s = std::min(s, fx_);
    const int half = std::min(s / 2, hx_);
    double sum = 0, squares = 0;
    for (int dy = -half; dy <= half; ++dy)
      for (int dx = -half; dx <= half; ++dx) {
        const double v = At(dy, dx);
        sum += v;
        squares += v * v;
      }
    const double area = static_cast<double>(s) * s;
    Stats st;
    st.mean = sum / area;
    if (st.mean != 0) st.cv = std::sqrt(std::max(0.0, squares / area - st.mean * st.mean)) / st.mean;
    return st;
  }

  // Every pixel is counted for all four directions in one pass. The two TouziWindow modes differ
  // only from 7 x 7 on, and only for rows and columns: there the flanks of a row hold 28 values in
  // Bands and 42 in Whole, while diagonals keep to two lines on either side.
  void Sum(int s, DirectionSums* d) const {
    const int half = s / 2;
    for (int dy = -half; dy <= half; ++dy)
      for (int dx = -half; dx <= half; ++dx) {
        const double v = At(dy, dx);
        for (int k = 0; k < 4; ++k) {
          const int a = Across(k, dy, dx);
          DirectionSums& t = d[k];
          if (a == 0) {
            t.line += v;
            ++t.lineCount;
          } else if (std::abs(a) <= 2 || (whole_ && k < 2)) {
            t.flank += v;
            ++t.flankCount;
          }
          if (a == -1) t.before += v;
          if (a == 1) t.after += v;
          if (std::abs(a) <= 1) {
            t.strip += v;
            ++t.stripCount;
          }
          if (a < 0) t.firstHalf += v;
          if (a > 0) t.secondHalf += v;
          if (a <= 0) {
            t.firstWithLine += v;
            t.firstWithLineSq += v * v;
            ++t.firstWithLineCount;
          }
          if (a >= 0) {
            t.secondWithLine += v;
            t.secondWithLineSq += v * v;
            ++t.secondWithLineCount;
          }
        }
      }
  }

  // Folding puts 50 against 100 and 100 against 50 both at 0.5, so a smaller result means a
  // stronger contrast whichever side is brighter. A zero on either side gives 0.
  static double Ratio(double a, double b) {
    if (b == 0) return 0;
    const double r = a / b;
    return r > 1 ? 1 / r : r;
  }

  // The smallest ratio over the directions (ties to the later one) and
  // the spread of the ratios.
  template <class R>
  static Detection Smallest(R&& ratio) {
    Detection d;
    double largest = -1;
    for (int k = 0; k < 4; ++k) {
      const double r = ratio(k);
      if (r <= d.ratio) {
        d.ratio = r;
        d.direction = k;
      }
      largest = std::max(largest, r);
    }
    d.spread = largest - d.ratio;
    return d;
  }

  // Means are compared rather than sums, since the counts differ by direction: in a 5 x 5 square a
  // row has 20 flank values and a diagonal 14, against 5 on the line.
  Detection LineDetector(int s, DirectionSums* sums) const {
    Sum(s, sums);
    Detection d = Smallest([&](int k) {
      return Ratio(sums[k].line / sums[k].lineCount, sums[k].flankCount ? sums[k].flank / sums[k].flankCount : 0);
    });
    d.lineMean = sums[d.direction].line / sums[d.direction].lineCount;
    return d;
  }

  double LineEstimate(int s, const DirectionSums& t, int direction, double lineMean) const {
    // The first neighbour line is the one above, left, below-left and
    // below-right: at -1 but for the top-right diagonal.
    double first = t.before / s, second = t.after / s;
    // The closer neighbour wins in either order, so the swap matters only when both are equally
    // far, where the first is taken.
    if (direction == 3) std::swap(first, second);
    const double nearer = std::fabs(first - lineMean) <= std::fabs(second - lineMean) ? first : second;
    return (lineMean + nearer) / 2;
  }

  Detection HalfDetector(int s, DirectionSums* sums) const {
    Sum(s, sums);
    // Plain sums can be compared because both halves hold s * (s - 1) / 2 pixels in every
    // direction, 10 each for 5 x 5. The centre line belongs to neither.
    Detection d = Smallest([&](int k) { return Ratio(sums[k].firstHalf, sums[k].secondHalf); });
    const double halfCount = static_cast<double>(s) * (s - 1) / 2;
    d.firstMean = sums[d.direction].firstHalf / halfCount;
    d.secondMean = sums[d.direction].secondHalf / halfCount;
    return d;
  }

  // Tries, in this order, a line, a uniform area, and then either a growing square or one side of
  // an edge, and leaves the chosen statistics in st for the final blend. A 5 x 5 variation of
  // amax_ or more skips all of that and blends at once.
  double Touzi(double c) const {
    const int n = fx_;
    Stats st = MeanCV(5);
    if (st.cv < amax_) {
      DirectionSums sums[4];
      const Detection line5 = LineDetector(5, sums);
      if (line5.ratio <= p_.lineThreshold && st.cv > au_ - 0.04) {
        double o = LineEstimate(5, sums[line5.direction], line5.direction, line5.lineMean);
        double lastSpread = line5.spread;
        // The line is followed into larger squares as long as its direction holds and the spread
        // does not fall; o keeps the estimate of the last size accepted.
        for (int s = 7; s <= 11 && s <= n; s += 2) {
          DirectionSums at[4];
          const Detection d = LineDetector(s, at);
          if (d.spread < lastSpread || d.direction != line5.direction) break;
          o = LineEstimate(s, at[d.direction], d.direction, d.lineMean);
          lastSpread = d.spread;
        }
        return o;
      }
      bool passed = false;
      double homogeneous = 0;
      // The largest square whose variation stays within au_ gives the mean. passed is kept apart
      // from that mean because 0 is a possible mean.
      for (int s = start_; s <= n; s += 2) {
        const Stats g = MeanCV(s);
        if (g.cv > au_) break;
        passed = true;
        homogeneous = g.mean;
      }
      if (passed) return homogeneous;

      DirectionSums half5[4];
      const Detection edge5 = HalfDetector(5, half5);
      // A ratio near 1 means the halves are alike, so a value above the threshold is taken as no
      // edge.
      if (edge5.ratio > p_.edgeThreshold) {
        // Growth starts at 5, or at 7 for one-look data, which is where a 5 x 5 filter meets a
        // square larger than itself.
        st = MeanCV(start_ + 2);
        double lastSpread = edge5.spread;
        for (int s = start_ + 4; s <= n; s += 2) {
          DirectionSums at[4];
          const Detection d = HalfDetector(s, at);
          const Stats g = MeanCV(s);
          // Unlike the line and edge searches, this one stops when the spread rises, since that
          // points to structure entering the square.
          if (d.spread > lastSpread || std::fabs(g.cv - st.cv) >= p_.variationStep) break;
          st = g;
          lastSpread = d.spread;
        }
      } else {
        int size = 5;
        Detection last = edge5;
        for (int s = 7; s <= 11 && s <= n; s += 2) {
          DirectionSums at[4];
          const Detection d = HalfDetector(s, at);
          if (d.spread < last.spread || d.direction != edge5.direction) break;
          size = s;
          last = d;
        }
        DirectionSums at[4];
        // The sums of the accepted size are built again, as those made in the loop went out of
        // scope there.
        Sum(size, at);
        const DirectionSums& t = at[last.direction];
        const double strip = t.strip / t.stripCount;
        // The pixel is given to the half whose mean is closer to that of the three lines through
        // the centre; a tie goes to the first half. The statistics then include the centre line,
        // 15 values for 5 x 5.
        const bool second = std::fabs(strip - last.secondMean) < std::fabs(strip - last.firstMean);
        const double sum = second ? t.secondWithLine : t.firstWithLine;
        const double squares = second ? t.secondWithLineSq : t.firstWithLineSq;
        const double count = second ? t.secondWithLineCount : t.firstWithLineCount;
        st.mean = sum / count;
        st.cv = st.mean != 0 ? std::sqrt(std::max(0.0, squares / count - st.mean * st.mean)) / st.mean : 0;
      }
    }
    // The test keeps w between 0 and 1 and st.cv away from 0. With au_ 0.2615 and a variation of
    // 0.523, w is 0.75, so mean 10 and centre 20 give 17.5.
    if (st.cv > au_) {
      const double w = 1 - au_ * au_ / (st.cv * st.cv);
      return (1 - w) * st.mean + w * c;
    }
    return st.mean;
  }

  SARFilterParms_t p_;
  int fx_, fy_, hx_, hy_;
  // Only the pointer is held, so the text must outlive the kernel; both entry points pass
  // literals.
  const char* invalid_;
  bool whole_;
  double cu_, cmax_, au_, amax_;
  int start_;
  bool touzi_;
  int format_;
  std::vector<double> distance_;
  std::vector<std::vector<double>> storage_;
  std::vector<std::vector<double>>::pointer spare_ = nullptr;
  // The window's converted rows from top to bottom, an order that At depends on.
  std::vector<double*> rows_;
  std::vector<double> sums_, squares_;
  int x_ = 0;
};

// Touzi works on a square of at least 5 x 5: smaller sizes are raised
// with a warning and the height follows the width.
void TouziSize(int* fx, int* fy) {
  if (*fx < 5 || *fy < 5) {
    IMPError(0, IMP_WARNING,
             NLSLookup("@ChangingFilterSize_NUM_NUM_ToMinSize:Changing the filter size (%d,%d)\nto the minimum "
                       "Touzi filter size (5,5)."),
             *fx, *fy);
    *fx = std::max(*fx, 5);
    *fy = std::max(*fy, 5);
  }
  if (*fx != *fy) *fy = *fx;
}

// Parameter error 11 naming the field unless the window lies in the file.
void CheckWindow(FILE* fp, int x, int y, int width, int height) {
  int pixels = 0, lines = 0;
  GDBSizeInfo(fp, &pixels, &lines, nullptr);
  // The sum is made in 64 bits, so a large offset plus width cannot wrap round and pass the test.
  if (x < 0 || width <= 0 || static_cast<int64_t>(x) + width > pixels) IMPErrInt(11, IMP_ERROR, "width", width, -1);
  if (y < 0 || height <= 0 || static_cast<int64_t>(y) + height > lines) IMPErrInt(11, IMP_ERROR, "height", height, -1);
}

}  // namespace

int SARSpeckleFilterFK(SARFilterParms_t* p, ProgressFunc progress, void* data) {
  return IMPTrapValue(0, [&] {
    if (!p) IMPErrChar(177, IMP_ERROR, "parms", "(null)");
    // The sizes are checked as the caller gave them, before TouziSize may change them;
    // SARSpeckleFilter does it the other way round.
    CheckFilterSize("fx", p->fx);
    CheckFilterSize("fy", p->fy);
    // Written as a negated test so that a value that is no number is refused too; the kernel
    // divides by looks.
    if (!(p->looks > 0)) IMPErrReal(177, IMP_ERROR, "looks", p->looks, -1);
    int fx = p->fx, fy = p->fy;
    if (p->kind == SAR_TOUZI) TouziSize(&fx, &fy);
    SpeckleKernel kernel(*p, fx, fy, "@InvalidPixelValueFound_NUM_:Invalid pixel value found: %f", TouziWindow::Bands);
    return RunFilterFrame(p->io, fx, fy, p->keep, "Sar Speckle Filter", progress, data, kernel);
  });
}

int SARSpeckleFilter(SARSpeckleParms_t* r, ProgressFunc progress, void* data) {
  return IMPTrapValue(0, [&] {
    if (!r) IMPErrChar(11, IMP_ERROR, "parms", "(null)");
    int fx = r->FiltPixels, fy = r->FiltLines;
    if (r->filterType == SAR_TOUZI) TouziSize(&fx, &fy);
    CheckFilterSize("FiltPixels", fx);
    CheckFilterSize("FiltLines", fy);
    if (!(r->NumberLooks > 0)) IMPErrReal(11, IMP_ERROR, "NumberLooks", r->NumberLooks, -1);
    CheckWindow(r->inputFile, r->inputXOffset, r->inputYOffset, r->width, r->height);
    CheckWindow(r->outputFile, r->outputXOffset, r->outputYOffset, r->width, r->height);
    const FilterIO_t io{r->inputFile,     r->outputFile,   r->maskFile,      r->inputChannel,
                        r->outputChannel, r->maskSegment,  r->width,         r->height,
                        r->inputXOffset,  r->inputYOffset, r->outputXOffset, r->outputYOffset};
    // Zero, a negative value or no number at all selects the default threshold.
    const float edge = r->edgeThreshold > 0 ? r->edgeThreshold : SAR_DEFAULT_EDGE_THRESHOLD;
    // The values are matched to the fields by position, so this list must follow the order of
    // SARFilterParms_t.
    const SARFilterParms_t p{
        r->filterType,        io,  fx, fy, r->ImageType, r->NumberLooks, r->DampFactor, 0, r->ContourThreshold,
        r->GradientThreshold, edge};
    SpeckleKernel kernel(p, fx, fy, "@InvalidPixelFound_NUM_:Invalid pixel value found: %f.", TouziWindow::Whole);
    return RunFilterFrame(io, fx, fy, 0, "Sar Speckle Filter", progress, data, kernel);
  });
}

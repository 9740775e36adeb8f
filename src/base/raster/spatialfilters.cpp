// The enhancement filters as kernels of the filter frame: running column sums for the mean and sharpening, median,
// Gaussian, user kernel, gradient, hole erosion, noise and mode kernels; their entry points; and a channel's range.
#include "base/raster/spatialfilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/raster/filterframe.h"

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

// Running column sums over the fy rows, in double precision.
class ColumnSums : public FilterKernel {
 public:
  void RowIn(const float* row, int length) override {
    sums_.resize(static_cast<size_t>(length), 0.0);
    for (int p = 0; p < length; ++p) sums_[p] += row[p];
  }
  void RowOut(const float* row, int length) override {
    for (int p = 0; p < length; ++p) sums_[p] -= row[p];
  }

 protected:
  // Calls pixel(x, window sum) for every x, the sum moved along the line.
  template <class P>
  void Walk(const FilterFrame& f, P&& pixel) const {
    double sum = 0;
    for (int c = 0; c < f.fx; ++c) sum += sums_[c];
    for (int x = 0; x < f.width; ++x) {
      pixel(x, sum);
      if (x + 1 < f.width) sum += sums_[x + f.fx] - sums_[x];
    }
  }
  std::vector<double> sums_;
};

class MeanKernel : public ColumnSums {
 public:
  explicit MeanKernel(const Exclusion& ex) : ex_(ex) {}
  void Line(const FilterFrame& f, float* out) override {
    const double n = static_cast<double>(f.fx) * f.fy;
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
};

class SharpKernel : public ColumnSums {
 public:
  void Line(const FilterFrame& f, float* out) override {
    const double n = static_cast<double>(f.fx) * f.fy;
    Walk(f, [&](int x, double sum) { out[x] = f.Filtered(x) ? f.Result(2.0 * f.Centre(x) - sum / n) : f.Kept(x); });
  }
};

class MedianKernel : public FilterKernel {
 public:
  explicit MedianKernel(const Exclusion& ex) : ex_(ex) {}
  void Line(const FilterFrame& f, float* out) override {
    for (int x = 0; x < f.width; ++x) {
      if (!f.Filtered(x) || ex_.Excluded(f.Centre(x))) {
        out[x] = f.Kept(x);
        continue;
      }
      Collect(f, x, ex_, values_);
      out[x] = f.Result(MedianOf(values_));
    }
  }

 private:
  Exclusion ex_;
  std::vector<float> values_;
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
    return MedianKernel(Excluding(p->rangeMode, p->rangeLow, p->rangeHigh, p->noDataFlag, p->noDataValue));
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

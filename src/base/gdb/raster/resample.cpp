// Resampling channels of an open data set onto a georeferenced grid.
//
// One algorithm serves the three sample kinds: source rows are read one
// at a time through the public window transfer into a few row buffers
// that remember which row they hold, so that each row is read once per
// stretch of output lines that needs it; column positions and weights are
// worked out once per call.
#include "base/gdb/raster/resample.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

const char* const gapszResampleMethods[] = {"@NearestNeighbor:Nearest Neighbor",
                                            "@BilinearInterpolation:Bilinear Interpolation",
                                            "@CubicConvolution:Cubic Convolution", nullptr};

const char* const* GDBResampleMethodNames() { return gapszResampleMethods; }

namespace {

// What differs between the byte, integer and real versions.
template <class T>
struct Kind;

template <>
struct Kind<uint8_t> {
  static constexpr const char* kName = "GDBResampleByteImage";
  static constexpr const char* kMethodName = "GDBResample_NUM_ByteImage";
  static void Read(FILE* fp, int x, int y, int width, uint8_t* row, int count, const int* list) {
    GDBByteChanIO(fp, 0, x, y, width, 1, row, width, 1, count, list);
  }
  // No-data values no byte holds turn no-data handling off.
  static bool NoData(double value, uint8_t* out) {
    if (!(value >= 0 && value <= 255)) return false;
    *out = static_cast<uint8_t>(value);
    return true;
  }
  static uint8_t Store(double v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<uint8_t>(v);
  }
};

template <>
struct Kind<int32_t> {
  static constexpr const char* kName = "GDBResampleIntImage";
  static constexpr const char* kMethodName = kName;
  static void Read(FILE* fp, int x, int y, int width, int32_t* row, int count, const int* list) {
    GDBIntChanIO(fp, 0, x, y, width, 1, row, width, 1, count, list);
  }
  static bool NoData(double value, int32_t* out) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
    *out = static_cast<int32_t>(value);
    return true;
  }
  // Truncated toward zero; values no 32-bit integer holds saturate.
  static int32_t Store(double v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483649.0) return INT32_MIN;
    return v >= 2147483648.0 ? INT32_MAX : static_cast<int32_t>(v);
  }
};

template <>
struct Kind<float> {
  static constexpr const char* kName = "GDBResampleRealImage";
  static constexpr const char* kMethodName = kName;
  static void Read(FILE* fp, int x, int y, int width, float* row, int count, const int* list) {
    GDBRealChanIO(fp, 0, x, y, width, 1, row, width, 1, count, list);
  }
  static bool NoData(double value, float* out) {
    *out = static_cast<float>(value);
    return true;
  }
  static float Store(double v) { return static_cast<float>(v); }
};

// A few source rows, each buffer remembering the row it holds.
template <class T>
class RowCache {
 public:
  RowCache(FILE* fp, int buffers, int x, int width, int channels, const int* list)
      : fp_(fp),
        x_(x),
        width_(width),
        channels_(channels),
        list_(list),
        held_(static_cast<size_t>(buffers), -1),
        data_(static_cast<size_t>(buffers) * width * channels, T{}) {}

  // Pointers to the rows asked for, reading only those not held; a held
  // row that is asked for again is never overwritten by another.
  void Get(const int* rows, int count, const T** out) {
    std::vector<bool> keep(held_.size(), false);
    for (int k = 0; k < count; ++k) {
      const int h = Find(rows[k]);
      if (h >= 0) keep[static_cast<size_t>(h)] = true;
    }
    for (int k = 0; k < count; ++k) {
      int h = Find(rows[k]);
      if (h < 0) {
        h = static_cast<int>(std::find(keep.begin(), keep.end(), false) - keep.begin());
        held_[static_cast<size_t>(h)] = -1;
        Kind<T>::Read(fp_, x_, rows[k], width_, Row(h), channels_, list_);
        held_[static_cast<size_t>(h)] = rows[k];
        keep[static_cast<size_t>(h)] = true;
      }
      out[k] = Row(h);
    }
  }

 private:
  int Find(int row) const {
    for (size_t b = 0; b < held_.size(); ++b)
      if (held_[b] == row) return static_cast<int>(b);
    return -1;
  }
  T* Row(int h) { return &data_[static_cast<size_t>(h) * width_ * channels_]; }

  FILE* fp_;
  int x_, width_, channels_;
  const int* list_;
  std::vector<int> held_;
  std::vector<T> data_;
};

// The index of a position, truncated toward zero and kept in 0..size - 1.
int Clamp(double position, int size) {
  if (!(position >= 1)) return 0;
  return position >= size - 1 ? size - 1 : static_cast<int>(position);
}

// The cell of an interpolation position: the index below it (which may
// lie outside the image: its rows and columns are clamped when used) and
// the fraction past it.
void Cell(double position, int size, int* index, double* fraction) {
  const double p = std::max(-3.0, std::min(position, size + 2.0));
  const double below = std::floor(p);
  *index = static_cast<int>(below);
  *fraction = p - below;
}

double Cubic(double p0, double p1, double p2, double p3, double t) {
  return p1 + (p2 - p0) * t + (2 * p0 - 2 * p1 + p2 - p3) * t * t + (-p0 + p1 - p2 + p3) * t * t * t;
}

template <class T>
struct Job {
  FILE* fp;
  double x0, y0, dx, dy;
  T* buffer;
  int pixels, lines, channels;
  const int* list;
  int method;
  int noDataOn;
  double noData;
  GDBResampleProgress progress;
  double progressStart, progressEnd;
};

template <class T>
void Run(const Job<T>& job) {
  typedef Kind<T> K;
  FILE* fp = job.fp;
  if (!GDBHandleInfo(fp, 11)) IMPErrChar(338, IMP_ERROR, K::kName, fp2name(fp));
  int width = 0, height = 0;
  GDBSizeInfo(fp, &width, &height, nullptr);
  char geosys[32] = {};
  double gx0 = 0, gdx = 0, gy0 = 0, gdy = 0;
  GDBGeorefIO(fp, 0, geosys, &gx0, &gdx, &gy0, &gdy);
  const int pixels = job.pixels, lines = job.lines, channels = job.channels;
  if (pixels < 1 || lines < 1 || channels < 1) return;
  if (width < 1 || height < 1) IMPErrInt(11, IMP_ERROR, "width", width < 1 ? width : height, -1);
  // Positions in source pixels need a pixel size to divide by.
  if (!(gdx != 0) || !(gdy != 0) || !std::isfinite(gdx) || !std::isfinite(gdy))
    IMPErrReal(11, IMP_ERROR, "pixsize", gdx != 0 ? gdy : gdx, -1);

  auto U = [&](int i) { return (job.x0 + job.dx * (i + 0.5) - gx0) / gdx; };
  auto V = [&](int j) { return (job.y0 + job.dy * (j + 0.5) - gy0) / gdy; };
  double uFirst = U(0), uLast = U(pixels - 1), vFirst = V(0), vLast = V(lines - 1);
  const bool outside = uFirst < 0 || uLast >= width || vFirst < 0 || vLast >= height;
  if (outside) {
    Debug("%s:  All pixels not inside specified bounds\n", K::kName);
    if (uLast >= width) uLast -= 0.5;
    if (uFirst < 0) uFirst = 0;
    if (vFirst < 0) vFirst = 0;
  }
  const int c0 = Clamp(std::min(uFirst, uLast), width), c1 = Clamp(std::max(uFirst, uLast), width);

  double progressed = job.progressStart;
  const double step = (job.progressEnd - job.progressStart) / lines;
  if (job.progress) job.progress(progressed);
  auto lineDone = [&] {
    progressed += step;
    if (job.progress) job.progress(progressed);
  };
  const size_t lineValues = static_cast<size_t>(pixels) * channels;

  // The file's own pixel size: each output line is a source row read
  // straight. A grid reaching past the image goes the nearest-neighbour
  // way, which keeps every pixel at its own position.
  int method = job.method;
  if (job.dx == gdx && job.dy == gdy) {
    if (!outside) {
      const int r0 = static_cast<int>(vFirst);
      for (int j = 0; j < lines; ++j) {
        K::Read(fp, c0, r0 + j, pixels, job.buffer + j * lineValues, channels, job.list);
        lineDone();
      }
      if (job.progress) job.progress(job.progressEnd);
      return;
    }
    method = 1;
  }
  if (method < 1 || method > 3)
    IMPError(11, IMP_ERROR,
             NLSLookup("@_FNCT_ResamplingType_NUM_NotImplemented:%s: Resampling type %d not implemented."),
             K::kMethodName, method);

  // The source columns read: those of the grid with the neighbours the
  // method needs, inside the image.
  const int halo = method - 1;
  const int lo = std::max(0, c0 - halo), hi = std::min(width - 1, c1 + halo);
  const int span = hi - lo + 1;
  auto column = [&](int c) { return static_cast<size_t>(std::max(lo, std::min(hi, c)) - lo) * channels; };
  auto row = [&](int r) { return std::max(0, std::min(height - 1, r)); };
  std::vector<int> active;  // list positions that name a channel
  for (int c = 0; c < channels; ++c)
    if (job.list[c] > 0) active.push_back(c);

  T noData{};
  const bool honour = job.noDataOn && K::NoData(job.noData, &noData) && method != 1;
  const int taps = method == 1 ? 1 : method == 2 ? 2 : 4;
  RowCache<T> cache(fp, taps, lo, span, channels, job.list);

  // Per output pixel: its source columns and the fraction past the first.
  std::vector<size_t> columns(static_cast<size_t>(pixels) * taps);
  std::vector<double> fx(static_cast<size_t>(pixels));
  for (int i = 0; i < pixels; ++i) {
    size_t* at = &columns[static_cast<size_t>(i) * taps];
    if (method == 1) {
      at[0] = column(Clamp(U(i), width));
      continue;
    }
    int c;
    Cell(U(i) - 0.5, width, &c, &fx[static_cast<size_t>(i)]);
    const int first = method == 2 ? c : c - 1;
    for (int k = 0; k < taps; ++k) at[k] = column(first + k);
  }

  int previous = -1;
  for (int j = 0; j < lines; ++j) {
    T* out = job.buffer + j * lineValues;
    if (method == 1) {
      const int r = row(Clamp(V(j), height));
      if (r == previous && j > 0) {
        std::memcpy(out, out - lineValues, lineValues * sizeof(T));
      } else {
        const T* source;
        cache.Get(&r, 1, &source);
        for (int i = 0; i < pixels; ++i)
          for (int c : active) out[static_cast<size_t>(i) * channels + c] = source[columns[static_cast<size_t>(i)] + c];
      }
      previous = r;
      lineDone();
      continue;
    }
    int r;
    double fy;
    Cell(V(j) - 0.5, height, &r, &fy);
    int rows[4];
    const int first = method == 2 ? r : r - 1;
    for (int k = 0; k < taps; ++k) rows[k] = row(first + k);
    const T* source[4];
    cache.Get(rows, taps, source);
    // The nearest of the neighbours: the first or the second of the
    // middle pair.
    const int nearRow = (method == 2 ? 0 : 1) + (fy < 0.5 ? 0 : 1);
    for (int i = 0; i < pixels; ++i) {
      const size_t* cols = &columns[static_cast<size_t>(i) * taps];
      const double t = fx[static_cast<size_t>(i)];
      const int nearColumn = (method == 2 ? 0 : 1) + (t < 0.5 ? 0 : 1);
      for (int c : active) {
        double v[4][4];
        for (int a = 0; a < taps; ++a)
          for (int b = 0; b < taps; ++b) v[a][b] = static_cast<double>(source[a][cols[b] + c]);
        T& result = out[static_cast<size_t>(i) * channels + c];
        if (honour) {
          const T nearest = source[nearRow][cols[nearColumn] + c];
          if (nearest == noData) {
            result = noData;
            continue;
          }
          for (int a = 0; a < taps; ++a)
            for (int b = 0; b < taps; ++b)
              if (static_cast<T>(v[a][b]) == noData) v[a][b] = static_cast<double>(nearest);
        }
        double value;
        if (method == 2) {
          value = (v[1][0] * (1 - t) + v[1][1] * t) * fy + (v[0][0] * (1 - t) + v[0][1] * t) * (1 - fy);
        } else {
          double across[4];
          for (int a = 0; a < 4; ++a) across[a] = Cubic(v[a][0], v[a][1], v[a][2], v[a][3], t);
          value = Cubic(across[0], across[1], across[2], across[3], fy);
        }
        result = K::Store(value);
      }
    }
    lineDone();
  }
  if (job.progress) job.progress(job.progressEnd);
}

template <class T>
int Resample(const Job<T>& job) {
  return IMPTrap([&] { Run(job); });
}

}  // namespace

int GDBResampleByteImage(FILE* fp, double x0, double y0, double dx, double dy, uint8_t* buffer, int pixels, int lines,
                         int channels, const int* channelList, int method, int noDataOn, double noData,
                         GDBResampleProgress progress, double progressStart, double progressEnd) {
  return Resample(Job<uint8_t>{fp, x0, y0, dx, dy, buffer, pixels, lines, channels, channelList, method, noDataOn,
                               noData, progress, progressStart, progressEnd});
}

int GDBResampleIntImage(FILE* fp, double x0, double y0, double dx, double dy, int32_t* buffer, int pixels, int lines,
                        int channels, const int* channelList, int method, int noDataOn, double noData,
                        GDBResampleProgress progress, double progressStart, double progressEnd) {
  return Resample(Job<int32_t>{fp, x0, y0, dx, dy, buffer, pixels, lines, channels, channelList, method, noDataOn,
                               noData, progress, progressStart, progressEnd});
}

int GDBResampleRealImage(FILE* fp, double x0, double y0, double dx, double dy, float* buffer, int pixels, int lines,
                         int channels, const int* channelList, int method, int noDataOn, double noData,
                         GDBResampleProgress progress, double progressStart, double progressEnd) {
  return Resample(Job<float>{fp, x0, y0, dx, dy, buffer, pixels, lines, channels, channelList, method, noDataOn, noData,
                             progress, progressStart, progressEnd});
}

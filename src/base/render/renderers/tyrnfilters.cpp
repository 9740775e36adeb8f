#include "base/render/renderers/tyrnfilters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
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
  if (!CreateWindow(tile, xExtent, yExtent, &w)) return;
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

void TYRNSPFilter::ProcessTile(TYRNTile* tile, int xExtent, int yExtent) {
  TYRNFilterWindow w;
  if (!CreateWindow(tile, xExtent, yExtent, &w)) return;
  if (horizontalKernel.size() != 9 || verticalKernel.size() != 9) {
    CopyCentres(tile, w, xExtent, yExtent);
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
  if (!CreateWindow(tile, xExtent, yExtent, &w)) return;
  // 8-bit windows slide a histogram along the row: the same rank, found
  // without gathering the window again.
  const bool bytes = InputTypeFor(tile) == 1;
  Histogram256 histogram;
  std::vector<float> list;
  list.reserve(static_cast<size_t>(kernelCount));
  FilterRows(
      tile, w, xExtent, yExtent,
      [&](int j) {
        if (!bytes) return;
        histogram.Clear();
        for (int x = 0; x < kernelWidth; ++x) histogram.Column(w, x, j, kernelHeight, 1);
      },
      [&](int i, int j, bool valid) -> float {
        if (bytes && i > 0) {
          histogram.Column(w, i - 1, j, kernelHeight, -1);
          histogram.Column(w, i + kernelWidth - 1, j, kernelHeight, 1);
        }
        if (!valid) return 0;
        if (bytes) return static_cast<float>(histogram.Rank(histogram.total / 2));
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

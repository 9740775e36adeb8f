// The edge detector: the integer Gaussian and derivative kernels of a radius, the 5 % contrast range, the
// interpolated suppression of pixels that are not the gradient's maximum across the edge, and the driving pass.
#include "base/raster/cannyedge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/low/imperror.h"

void CannyBuildKernels(int n, CannyKernels* k) {
  const double sigma = 0.4 * n, b = 2 * sigma * sigma, a = 1.25 * n * n;
  for (int i = 0; i <= n; ++i) {
    const double e = std::exp((a - static_cast<double>(i) * i) / b);
    k->g[i] = static_cast<int64_t>(std::floor(e + 0.5));
    k->d[i] = static_cast<int64_t>(std::floor(i * e + 0.5));
  }
  k->normaliser = static_cast<int64_t>(b * std::exp(2 * a / b) * M_PI);
}

namespace {

// The grey levels at which the darkest and brightest 5 % of the pixels
// begin.
void ContrastRange(const uint8_t* image, int64_t count, int* lo, int* hi) {
  int64_t histogram[256] = {};
  for (int64_t i = 0; i < count; ++i) ++histogram[image[i]];
  const int64_t e = static_cast<int64_t>(0.05 * static_cast<double>(count));
  int64_t sum = 0;
  *lo = 255;
  for (int v = 0; v < 256; ++v)
    if ((sum += histogram[v]) >= e) {
      *lo = v;
      break;
    }
  sum = 0;
  *hi = 0;
  for (int v = 255; v >= 0; --v)
    if ((sum += histogram[v]) >= e) {
      *hi = v;
      break;
    }
}

// The gradient rows are of 32-bit integers when no sum can pass them, of
// 64-bit ones otherwise; every value and difference is taken as 64 bits
// here, so that both give the same answers.
template <class T>
struct Gradient {
  const T* gx[3];  // rows r - 1, r, r + 1
  const T* gy[3];
};

// The squared gradient at the point u of the way from the axial to the
// diagonal neighbour.
template <class T>
double Sampled(const Gradient<T>& g, int axialRow, int axialX, int diagonalRow, int diagonalX, double u) {
  const int64_t ax = g.gx[axialRow][axialX], ay = g.gy[axialRow][axialX];
  const double gx = ax + u * (int64_t{g.gx[diagonalRow][diagonalX]} - ax);
  const double gy = ay + u * (int64_t{g.gy[diagonalRow][diagonalX]} - ay);
  return gx * gx + gy * gy;
}

// The row loops also come built for processors with wider vectors, the
// one to run picked when the library loads.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZYQ_CANNY_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZYQ_CANNY_CLONES
#endif

// The squared magnitude of each pixel of the row that is a maximum across
// its edge, 0 for the others (a maximum's is above 0). No branch on the
// direction, which is noise to the branch predictor: when |gx| >= |gy| the
// axial neighbours are beside the centre in its row, else above and below
// it, and the diagonal ones are at (sx, sy) and (-sx, -sy) either way. A
// pixel without gradient samples 0 against its 0.
template <class T>
void Maxima(const Gradient<T>& g, int width, double* maxima) {
  for (int x = 1; x < width - 1; ++x) {
    const int64_t gx = g.gx[1][x], gy = g.gy[1][x];
    const int sx = gx >= 0 ? 1 : -1, sy = gy >= 0 ? 1 : -1;
    const double m2 = static_cast<double>(gx) * gx + static_cast<double>(gy) * gy;
    const int64_t ax = std::llabs(gx), ay = std::llabs(gy);
    const bool across = ax >= ay;
    const double u =
        static_cast<double>(across ? ay : ax) / static_cast<double>(std::max<int64_t>(1, across ? ax : ay));
    const int rowStep = across ? 0 : sy, columnStep = across ? sx : 0;
    const double along = Sampled(g, 1 + rowStep, x + columnStep, 1 + sy, x + sx, u);
    const double against = Sampled(g, 1 - rowStep, x - columnStep, 1 - sy, x - sx, u);
    maxima[x] = m2 > along && m2 > against ? m2 : 0.0;
  }
}

// The scaled magnitudes of the maxima, 1..255, and 0 elsewhere.
void Magnitudes(const double* maxima, int width, double scale, uint8_t* out) {
  for (int x = 1; x < width - 1; ++x) {
    out[x] = 0;
    if (maxima[x] == 0) continue;
    const int64_t value = static_cast<int64_t>(std::sqrt(maxima[x]) / scale);
    out[x] = static_cast<uint8_t>(std::clamp<int64_t>(value, 1, 255));
  }
}

template <class T>
void Suppress(const Gradient<T>& g, int width, int64_t scale, uint8_t* out, uint8_t* direction, double* maxima) {
  out[0] = out[width - 1] = 0;
  if (direction) direction[0] = direction[width - 1] = 0;
  Maxima(g, width, maxima);
  Magnitudes(maxima, width, static_cast<double>(scale), out);
  if (!direction) return;
  for (int x = 1; x < width - 1; ++x) {
    direction[x] = 0;
    if (maxima[x] == 0) continue;
    double theta = std::atan2(static_cast<double>(g.gy[1][x]), static_cast<double>(g.gx[1][x]));
    if (theta < 0) theta += 2 * M_PI;
    direction[x] = static_cast<uint8_t>(std::min(255, static_cast<int>(theta * 40.74366543152521)));
  }
}

// Whether every sum of both passes stays within 32 bits for the radius:
// the largest a smoothed or differentiated row, then a gradient, can take.
bool Fits32(const CannyKernels& k, int n) {
  int64_t g = k.g[0], d = 0;
  for (int i = 1; i <= n; ++i) {
    g += 2 * k.g[i];
    d += 2 * k.d[i];
  }
  const int64_t rowS = 255 * g, rowD = 255 * d;
  return d * rowS < (int64_t{1} << 31) && g * rowD < (int64_t{1} << 31);
}

// The horizontal pass over a row padded with n copies of its edge values
// on each side.
template <class T>
ZYQ_CANNY_CLONES void Horizontal(const T* __restrict padded, int width, int n, const T* __restrict g,
                                 const T* __restrict d, T* __restrict s, T* __restrict dd) {
  const T* row = padded + n;
  for (int x = 0; x < width; ++x) {
    s[x] = g[0] * row[x];
    dd[x] = 0;
  }
  // Tap by tap over the whole row, so that the loops run as vectors; the
  // integer sums do not depend on the order.
  for (int i = 1; i <= n; ++i) {
    const T gi = g[i], di = d[i];
    for (int x = 0; x < width; ++x) {
      s[x] += gi * (row[x - i] + row[x + i]);
      dd[x] += di * (row[x + i] - row[x - i]);
    }
  }
}

template <class T>
ZYQ_CANNY_CLONES void Centre(const T* __restrict centreD, T g0, int width, T* __restrict gx, T* __restrict gy) {
  for (int x = 0; x < width; ++x) {
    gx[x] = g0 * centreD[x];
    gy[x] = 0;
  }
}

template <class T>
ZYQ_CANNY_CLONES void Vertical(const T* __restrict upS, const T* __restrict downS, const T* __restrict upD,
                               const T* __restrict downD, T dj, T gj, int width, T* __restrict gx, T* __restrict gy) {
  for (int x = 0; x < width; ++x) {
    gy[x] += dj * (downS[x] - upS[x]);
    gx[x] += gj * (downD[x] + upD[x]);
  }
}

// Both passes and the suppression, in integers of type T.
template <class T>
int Passes(int width, int height, uint8_t* image, int n, const CannyKernels& k, int64_t scale, uint8_t* directions,
           ProgressFunc progress, void* data) {
  T g[64], d[64];
  for (int i = 0; i <= n; ++i) {
    g[i] = static_cast<T>(k.g[i]);
    d[i] = static_cast<T>(k.d[i]);
  }
  const int ring = 2 * n + 1;
  const size_t w = static_cast<size_t>(width);
  std::vector<T> hs(w * ring), hd(w * ring), gxs(w * 3), gys(w * 3);
  std::vector<T> padded(w + 2 * static_cast<size_t>(n));
  std::vector<double> maxima(w);
  auto horizontal = [&](int y) {
    const uint8_t* in = image + static_cast<size_t>(y) * w;
    std::fill(padded.begin(), padded.begin() + n, in[0]);
    for (int x = 0; x < width; ++x) padded[n + x] = in[x];
    std::fill(padded.begin() + n + width, padded.end(), in[width - 1]);
    Horizontal(padded.data(), width, n, g, d, hs.data() + w * (y % ring), hd.data() + w * (y % ring));
  };
  const char* message = "Filtering Radius Rows";
  for (int y = 0; y < std::min(n, height); ++y) horizontal(y);
  if (!progress(static_cast<double>(n) / (height + n), message, data)) return 0;
  std::fill(image, image + w, 0);
  if (directions) std::fill(directions, directions + w, 0);

  for (int i = 0; i < height; ++i) {
    if (!progress(static_cast<double>(n + i) / (height + n), message, data)) return 0;
    if (n + i < height) horizontal(n + i);
    T* gx = gxs.data() + w * (i % 3);
    T* gy = gys.data() + w * (i % 3);
    const T* centreS = hs.data() + w * (i % ring);
    const T* centreD = hd.data() + w * (i % ring);
    Centre(centreD, g[0], width, gx, gy);
    for (int j = 1; j <= n; ++j) {
      const bool aboveIn = i - j >= 0, belowIn = i + j < height;
      const T* upS = aboveIn ? hs.data() + w * ((i - j) % ring) : centreS;
      const T* upD = aboveIn ? hd.data() + w * ((i - j) % ring) : centreD;
      const T* downS = belowIn ? hs.data() + w * ((i + j) % ring) : centreS;
      const T* downD = belowIn ? hd.data() + w * ((i + j) % ring) : centreD;
      Vertical(upS, downS, upD, downD, d[j], g[j], width, gx, gy);
    }
    if (i >= 2) {
      const int r = i - 1;
      Gradient<T> grad;
      for (int t = 0; t < 3; ++t) {
        grad.gx[t] = gxs.data() + w * ((r - 1 + t) % 3);
        grad.gy[t] = gys.data() + w * ((r - 1 + t) % 3);
      }
      Suppress(grad, width, scale, image + w * r, directions ? directions + w * r : nullptr, maxima.data());
    }
  }
  return 1;
}

}  // namespace

int CannyEdge(int width, int height, uint8_t* image, int n, uint8_t* directions, ProgressFunc progress, void* data) {
  return IMPTrapValue(0, [&] {
    if (!progress) progress = IMPDummyProgress;
    if (width <= 0) IMPErrInt(177, IMP_ERROR, "width", width, -1);
    if (height <= 0) IMPErrInt(177, IMP_ERROR, "height", height, -1);
    if (!image) IMPErrChar(177, IMP_ERROR, "image", "(null)");
    if (n < 1 || n > 63) IMPErrInt(177, IMP_ERROR, "radius", n, -1);
    progress(-1.0, nullptr, data);
    CannyKernels k;
    CannyBuildKernels(n, &k);
    int lo = 0, hi = 0;
    ContrastRange(image, static_cast<int64_t>(width) * height, &lo, &hi);
    // An image whose middle is one grey level would otherwise divide by 0.
    const int64_t scale = std::max<int64_t>(1, (hi - lo) * k.normaliser / 255);

    if (Fits32(k, n)) {
      if (!Passes<int32_t>(width, height, image, n, k, scale, directions, progress, data)) return 0;
    } else if (!Passes<int64_t>(width, height, image, n, k, scale, directions, progress, data)) {
      return 0;
    }
    const size_t w = static_cast<size_t>(width);
    std::fill(image + w * (height - 1), image + w * height, 0);
    if (directions) std::fill(directions + w * (height - 1), directions + w * height, 0);
    progress(1.0, nullptr, data);
    return 1;
  });
}

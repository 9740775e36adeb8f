// The edge detector: the integer Gaussian and derivative kernels of a radius, the 5 % contrast range, the
// interpolated suppression of pixels that are not the gradient's maximum across the edge, and the driving pass.
#include "base/raster/cannyedge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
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
  // Four counts per level, so that runs of one level do not wait on
  // their own last count.
  int64_t counts[4][256] = {};
  int64_t i = 0;
  for (; i + 4 <= count; i += 4)
    for (int k = 0; k < 4; ++k) ++counts[k][image[i + k]];
  for (; i < count; ++i) ++counts[0][image[i]];
  int64_t histogram[256];
  for (int v = 0; v < 256; ++v) histogram[v] = counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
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
  // The same rows in doubles, for the lanes below, or none.
  const double* gxLanes[3] = {nullptr, nullptr, nullptr};
  const double* gyLanes[3] = {nullptr, nullptr, nullptr};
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
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZYQ_CANNY_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZYQ_CANNY_CLONES
#endif

#if defined(__GNUC__) && !defined(__clang__)
#define ZYQ_CANNY_LANES 1
#else
#define ZYQ_CANNY_LANES 0
#endif

#if ZYQ_CANNY_LANES
// Four pixels at a time from 32-bit gradients held as doubles (each row
// converted once serves the nine neighbourhoods it is in), in GCC's
// vectors of four doubles, two instructions each without AVX2: every
// neighbour of the four is loaded and the ones each pixel's direction
// names are picked lane by lane. A 32-bit value is exact in a double and
// so is the difference of two, so every lane rounds as Maxima's scalar
// steps do (neither clone has fused multiply-adds, which would round the
// interpolation once less). Answers the first pixel left to do. The vectors only live
// inside this function: the warnings, which come at the end of the file,
// are about passing them between functions.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double Lanes __attribute__((vector_size(32)));
typedef int64_t LaneMask __attribute__((vector_size(32)));

ZYQ_CANNY_CLONES int MaximaLanes(const double* const* gxRows, const double* const* gyRows, int width,
                                 double* __restrict maxima) {
  const auto at = [](const double* p) __attribute__((always_inline)) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  const Lanes zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
  int x = 1;
  for (; x + 4 <= width - 1; x += 4) {
    const double *gu = gxRows[0] + x, *gm = gxRows[1] + x, *gd = gxRows[2] + x;
    const double *hu = gyRows[0] + x, *hm = gyRows[1] + x, *hd = gyRows[2] + x;
    const Lanes cx = at(gm), cy = at(hm);
    const LaneMask px = cx >= zero, py = cy >= zero;
    const Lanes m2 = cx * cx + cy * cy;
    const Lanes ax = px ? cx : -cx, ay = py ? cy : -cy;
    const LaneMask across = ax >= ay;
    const Lanes big = across ? ax : ay;
    const Lanes u = (across ? ay : ax) / (big < one ? one : big);
    // Neighbours up, middle and down, left, centre and right, of gx and gy.
    const Lanes gul = at(gu - 1), guc = at(gu), gur = at(gu + 1), gml = at(gm - 1), gmr = at(gm + 1);
    const Lanes gdl = at(gd - 1), gdc = at(gd), gdr = at(gd + 1);
    const Lanes hul = at(hu - 1), huc = at(hu), hur = at(hu + 1), hml = at(hm - 1), hmr = at(hm + 1);
    const Lanes hdl = at(hd - 1), hdc = at(hd), hdr = at(hd + 1);
    // Along the gradient: the axial neighbour and the diagonal one at
    // (sx, sy); against it, the same at (-sx, -sy).
    const Lanes alongAx = across ? (px ? gmr : gml) : (py ? gdc : guc);
    const Lanes alongAy = across ? (px ? hmr : hml) : (py ? hdc : huc);
    const Lanes alongDx = py ? (px ? gdr : gdl) : (px ? gur : gul);
    const Lanes alongDy = py ? (px ? hdr : hdl) : (px ? hur : hul);
    const Lanes againstAx = across ? (px ? gml : gmr) : (py ? guc : gdc);
    const Lanes againstAy = across ? (px ? hml : hmr) : (py ? huc : hdc);
    const Lanes againstDx = py ? (px ? gul : gur) : (px ? gdl : gdr);
    const Lanes againstDy = py ? (px ? hul : hur) : (px ? hdl : hdr);
    const Lanes p1 = alongAx + u * (alongDx - alongAx), p2 = alongAy + u * (alongDy - alongAy);
    const Lanes q1 = againstAx + u * (againstDx - againstAx), q2 = againstAy + u * (againstDy - againstAy);
    const Lanes along = p1 * p1 + p2 * p2, against = q1 * q1 + q2 * q2;
    const Lanes out = ((m2 > along) & (m2 > against)) ? m2 : zero;
    std::memcpy(maxima + x, &out, sizeof out);
  }
  return x;
}

#endif

// The squared magnitude of each pixel of the row that is a maximum across
// its edge, 0 for the others (a maximum's is above 0). No branch on the
// direction, which is noise to the branch predictor: when |gx| >= |gy| the
// axial neighbours are beside the centre in its row, else above and below
// it, and the diagonal ones are at (sx, sy) and (-sx, -sy) either way. A
// pixel without gradient samples 0 against its 0. The lanes take all but
// the last few pixels of rows that have them.
template <class T>
void Maxima(const Gradient<T>& g, int width, double* maxima) {
  int first = 1;
#if ZYQ_CANNY_LANES
  if (g.gxLanes[0]) first = MaximaLanes(g.gxLanes, g.gyLanes, width, maxima);
#endif
  for (int x = first; x < width - 1; ++x) {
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

// The scaled magnitudes of the maxima, 1..255, and 0 elsewhere. The
// maxima are gathered first without a branch on each pixel, which would
// be noise to the branch predictor, and only theirs are rooted.
void Magnitudes(const double* maxima, int width, double scale, uint8_t* out, int* found) {
  int n = 0;
  for (int x = 1; x < width - 1; ++x) {
    out[x] = 0;
    found[n] = x;
    n += maxima[x] != 0;
  }
  for (int i = 0; i < n; ++i) {
    const int x = found[i];
    const int64_t value = static_cast<int64_t>(std::sqrt(maxima[x]) / scale);
    out[x] = static_cast<uint8_t>(std::clamp<int64_t>(value, 1, 255));
  }
}

template <class T>
void Suppress(const Gradient<T>& g, int width, int64_t scale, uint8_t* out, uint8_t* direction, double* maxima,
              int* found) {
  out[0] = out[width - 1] = 0;
  if (direction) direction[0] = direction[width - 1] = 0;
  Maxima(g, width, maxima);
  Magnitudes(maxima, width, static_cast<double>(scale), out, found);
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
  // 32-bit gradient rows are also kept as doubles for the suppression's
  // lanes.
  const bool lanes = ZYQ_CANNY_LANES && std::is_same_v<T, int32_t>;
  std::vector<double> gxLanes(lanes ? w * 3 : 0), gyLanes(lanes ? w * 3 : 0);
  std::vector<T> padded(w + 2 * static_cast<size_t>(n));
  std::vector<double> maxima(w);
  std::vector<int> found(w);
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
    if (lanes) {
      std::copy(gx, gx + w, gxLanes.data() + w * (i % 3));
      std::copy(gy, gy + w, gyLanes.data() + w * (i % 3));
    }
    if (i >= 2) {
      const int r = i - 1;
      Gradient<T> grad;
      for (int t = 0; t < 3; ++t) {
        grad.gx[t] = gxs.data() + w * ((r - 1 + t) % 3);
        grad.gy[t] = gys.data() + w * ((r - 1 + t) % 3);
        if (lanes) {
          grad.gxLanes[t] = gxLanes.data() + w * ((r - 1 + t) % 3);
          grad.gyLanes[t] = gyLanes.data() + w * ((r - 1 + t) % 3);
        }
      }
      Suppress(grad, width, scale, image + w * r, directions ? directions + w * r : nullptr, maxima.data(),
               found.data());
    }
  }
  return 1;
}

}  // namespace

void CannyRowMaxima(const int32_t* const gx[3], const int32_t* const gy[3], int width, double* maxima, bool lanes) {
  Gradient<int32_t> g;
  std::vector<double> rows(lanes ? 6 * static_cast<size_t>(width) : 0);
  for (int t = 0; t < 3; ++t) {
    g.gx[t] = gx[t];
    g.gy[t] = gy[t];
    if (!lanes) continue;
    double* x = rows.data() + static_cast<size_t>(width) * t;
    double* y = x + 3 * static_cast<size_t>(width);
    std::copy(gx[t], gx[t] + width, x);
    std::copy(gy[t], gy[t] + width, y);
    g.gxLanes[t] = x;
    g.gyLanes[t] = y;
  }
  Maxima(g, width, maxima);
}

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

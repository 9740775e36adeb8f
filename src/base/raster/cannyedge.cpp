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

struct Gradient {
  const int64_t* gx[3];  // rows r - 1, r, r + 1
  const int64_t* gy[3];
};

// The squared gradient at the point u of the way from the axial to the
// diagonal neighbour.
double Sampled(const Gradient& g, int axialRow, int axialX, int diagonalRow, int diagonalX, double u) {
  const double gx = g.gx[axialRow][axialX] + u * (g.gx[diagonalRow][diagonalX] - g.gx[axialRow][axialX]);
  const double gy = g.gy[axialRow][axialX] + u * (g.gy[diagonalRow][diagonalX] - g.gy[axialRow][axialX]);
  return gx * gx + gy * gy;
}

void Suppress(const Gradient& g, int width, int64_t scale, uint8_t* out, uint8_t* direction) {
  out[0] = out[width - 1] = 0;
  if (direction) direction[0] = direction[width - 1] = 0;
  for (int x = 1; x < width - 1; ++x) {
    const int64_t gx = g.gx[1][x], gy = g.gy[1][x];
    out[x] = 0;
    if (direction) direction[x] = 0;
    if (gx == 0 && gy == 0) continue;
    const int sx = gx >= 0 ? 1 : -1, sy = gy >= 0 ? 1 : -1;
    const double m2 = static_cast<double>(gx) * gx + static_cast<double>(gy) * gy;
    double along, against;
    if (std::llabs(gx) >= std::llabs(gy)) {
      const double u = std::fabs(static_cast<double>(gy) / gx);
      along = Sampled(g, 1, x + sx, 1 + sy, x + sx, u);
      against = Sampled(g, 1, x - sx, 1 - sy, x - sx, u);
    } else {
      const double u = std::fabs(static_cast<double>(gx) / gy);
      along = Sampled(g, 1 + sy, x, 1 + sy, x + sx, u);
      against = Sampled(g, 1 - sy, x, 1 - sy, x - sx, u);
    }
    if (!(m2 > along && m2 > against)) continue;
    const int64_t value = static_cast<int64_t>(std::sqrt(m2) / static_cast<double>(scale));
    out[x] = static_cast<uint8_t>(std::clamp<int64_t>(value, 1, 255));
    if (direction) {
      double theta = std::atan2(static_cast<double>(gy), static_cast<double>(gx));
      if (theta < 0) theta += 2 * M_PI;
      direction[x] = static_cast<uint8_t>(std::min(255, static_cast<int>(theta * 40.74366543152521)));
    }
  }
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

    const int ring = 2 * n + 1;
    const size_t w = static_cast<size_t>(width);
    std::vector<int64_t> hs(w * ring), hd(w * ring), gxs(w * 3), gys(w * 3);
    std::vector<int64_t> row(w);
    auto horizontal = [&](int y) {
      const uint8_t* in = image + static_cast<size_t>(y) * w;
      for (int x = 0; x < width; ++x) row[x] = in[x];
      int64_t* s = hs.data() + w * (y % ring);
      int64_t* d = hd.data() + w * (y % ring);
      for (int x = 0; x < width; ++x) {
        int64_t sv = k.g[0] * row[x], dv = 0;
        for (int i = 1; i <= n; ++i) {
          const int64_t left = row[std::max(0, x - i)], right = row[std::min(width - 1, x + i)];
          sv += k.g[i] * (left + right);
          dv += k.d[i] * (right - left);
        }
        s[x] = sv;
        d[x] = dv;
      }
    };
    const char* message = "Filtering Radius Rows";
    for (int y = 0; y < std::min(n, height); ++y) horizontal(y);
    if (!progress(static_cast<double>(n) / (height + n), message, data)) return 0;
    std::fill(image, image + w, 0);
    if (directions) std::fill(directions, directions + w, 0);

    for (int i = 0; i < height; ++i) {
      if (!progress(static_cast<double>(n + i) / (height + n), message, data)) return 0;
      if (n + i < height) horizontal(n + i);
      int64_t* gx = gxs.data() + w * (i % 3);
      int64_t* gy = gys.data() + w * (i % 3);
      const int64_t* centreS = hs.data() + w * (i % ring);
      const int64_t* centreD = hd.data() + w * (i % ring);
      for (int x = 0; x < width; ++x) {
        gx[x] = k.g[0] * centreD[x];
        gy[x] = 0;
      }
      for (int j = 1; j <= n; ++j) {
        const bool aboveIn = i - j >= 0, belowIn = i + j < height;
        const int64_t* upS = aboveIn ? hs.data() + w * ((i - j) % ring) : centreS;
        const int64_t* upD = aboveIn ? hd.data() + w * ((i - j) % ring) : centreD;
        const int64_t* downS = belowIn ? hs.data() + w * ((i + j) % ring) : centreS;
        const int64_t* downD = belowIn ? hd.data() + w * ((i + j) % ring) : centreD;
        for (int x = 0; x < width; ++x) {
          gy[x] += k.d[j] * (downS[x] - upS[x]);
          gx[x] += k.g[j] * (downD[x] + upD[x]);
        }
      }
      if (i >= 2) {
        const int r = i - 1;
        Gradient g;
        for (int t = 0; t < 3; ++t) {
          g.gx[t] = gxs.data() + w * ((r - 1 + t) % 3);
          g.gy[t] = gys.data() + w * ((r - 1 + t) % 3);
        }
        Suppress(g, width, scale, image + w * r, directions ? directions + w * r : nullptr);
      }
    }
    std::fill(image + w * (height - 1), image + w * height, 0);
    if (directions) std::fill(directions + w * (height - 1), directions + w * height, 0);
    progress(1.0, nullptr, data);
    return 1;
  });
}

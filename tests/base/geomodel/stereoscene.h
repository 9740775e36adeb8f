// A synthetic stereo pair whose true geometry the tests know: a Gaussian
// hill of 300 m over 2 km seen by two linear rational-function models, a
// ground texture of bright squares on a dark ground, and both images
// rendered into native files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/geomodel/rfmodel.h"
#include "base/proj/gctpconv.h"

namespace stereoscene {

// Degrees of longitude and latitude around (-75, 45) covering about 2 km;
// heights 0 to 300 m.
constexpr double kLon = -75, kLat = 45, kHalfLon = 0.0127, kHalfLat = 0.009;
constexpr int kSize = 300;

inline double Hill(double lon, double lat) {
  const double dx = (lon - kLon) / kHalfLon, dy = (lat - kLat) / kHalfLat;
  return 300.0 * std::exp(-(dx * dx + dy * dy) * 2.0);
}

// sample = s + s * (Xn + a Hn), line = s - s * (Yn - b Xn - c Hn) with
// normalised ground x, y and height.
struct Camera {
  double a, b, c;
  RFInfo* m = RFAllocate(nullptr, 20);
  Camera(double heightAlong, double turn, double heightAcross) : a(heightAlong), b(turn), c(heightAcross) {
    const double half = kSize / 2.0;
    const double p[10] = {kLon, kHalfLon, kLat, kHalfLat, 150, 150, half, half, half, half};
    for (int i = 0; i < 10; ++i) m->parameters[i] = p[i];
    m->sampleNumerator[1] = 1;
    m->sampleNumerator[3] = a;
    m->lineNumerator[2] = -1;
    m->lineNumerator[1] = b;
    m->lineNumerator[3] = c;
    m->sampleDenominator[0] = m->lineDenominator[0] = 1;
    m->imagePixels = m->imageLines = kSize;
    Geosys2ProjInfo(m->projection, "LONG/LAT E012", 0, 0, 1, 1);
    snprintf(m->geosys, 17, "%s", "LONG/LAT E012");
  }
  ~Camera() { RFDeallocate(m); }
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  // The ground point on the hill seen at (sample, line).
  void OnHill(double sample, double line, double* lon, double* lat, double* h) const {
    const double half = kSize / 2.0, sn = (sample - half) / half, ln = (line - half) / half;
    double hn = -1;
    for (int k = 0; k < 60; ++k) {
      const double xn = sn - a * hn, yn = b * xn + c * hn - ln;
      *lon = kLon + xn * kHalfLon;
      *lat = kLat + yn * kHalfLat;
      hn = (Hill(*lon, *lat) - 150) / 150;
    }
    *h = hn * 150 + 150;
  }
};

// Fifty bright 3 x 3-pixel squares (or spots) on a grid of ten columns and five rows
// of the first image, placed on the hill.
struct Targets {
  std::vector<double> lon, lat, h;
  uint8_t bright = 250, dark = 20;
  // Gaussian spots of 1.5 pixels instead of squares, so that centroids
  // measure the geometry to a fraction of a pixel.
  bool smooth = false;
  explicit Targets(const Camera& first) {
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 10; ++c) {
        double x = 0, y = 0, z = 0;
        first.OnHill(40 + 26.0 * c, 50 + 50.0 * r, &x, &y, &z);
        lon.push_back(x);
        lat.push_back(y);
        h.push_back(z);
      }
  }
  // Bright within 1.5 first-image pixels of a target.
  uint8_t Texture(double x, double y) const {
    const double px = 2 * kHalfLon / kSize, py = 2 * kHalfLat / kSize, sx = 1.5 * px, sy = 1.5 * py;
    if (smooth) {
      double v = dark;
      for (size_t k = 0; k < lon.size(); ++k) {
        const double dx = (x - lon[k]) / px, dy = (y - lat[k]) / py;
        v += (bright - dark) * std::exp(-(dx * dx + dy * dy) / (2 * 1.5 * 1.5));
      }
      return static_cast<uint8_t>(std::min(v, 255.0) + 0.5);
    }
    for (size_t k = 0; k < lon.size(); ++k)
      if (std::fabs(x - lon[k]) <= sx && std::fabs(y - lat[k]) <= sy) return bright;
    return dark;
  }
};

// The image a camera sees, written into a new one-channel native file.
inline void Render(const Camera& camera, const Targets& targets, const std::string& name) {
  std::vector<uint8_t> image(static_cast<size_t>(kSize) * kSize);
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) {
      double x = 0, y = 0, z = 0;
      camera.OnHill(i + 0.5, j + 0.5, &x, &y, &z);
      image[static_cast<size_t>(j) * kSize + i] = targets.Texture(x, y);
    }
  FILE* fp = GDBCreate(3, name.c_str(), kSize, kSize, 1, GDB_CHAN_8U, "");
  const int channel = 1;
  GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, image.data(), kSize, kSize, 1, &channel);
  GDBClose(fp);
}

// Centroids of the bright blobs of an 8-bit image (pixel centres at +0.5).
struct Blob {
  double x, y;
};
inline std::vector<Blob> Blobs(const std::vector<uint8_t>& image, int width, int lines) {
  std::vector<Blob> found;
  std::vector<char> seen(image.size(), 0);
  std::vector<int> stack;
  for (int start = 0; start < width * lines; ++start) {
    if (seen[start] || image[start] < 128) continue;
    double sw = 0, sx = 0, sy = 0;
    stack.assign(1, start);
    seen[start] = 1;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      const int x = p % width, y = p / width;
      const double w = image[p] - 20.0;
      sw += w;
      sx += w * (x + 0.5);
      sy += w * (y + 0.5);
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[0] >= width || n[1] < 0 || n[1] >= lines) continue;
        const int q = n[1] * width + n[0];
        if (!seen[q] && image[q] >= 60) {
          seen[q] = 1;
          stack.push_back(q);
        }
      }
    }
    found.push_back({sx / sw, sy / sw});
  }
  return found;
}

}  // namespace stereoscene

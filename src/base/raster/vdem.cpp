// Elevation gridding from vector layers: the plane fit, the drawing of 3-D
// and 2-D features into a residual grid and a flag grid, the initial grid
// by nearest-feature propagation, the ridge filter and break zones, the
// iterative smoothing, and the writing of plane plus residual.
#include "base/raster/vdem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/low/utilities.h"
#include "base/raster/vtran.h"

namespace {

// Grids heights as a fitted plane plus a magnified 16-bit residual, so that a whole window fits in
// two small arrays. VDEM runs the steps in a fixed order over one shared Grids: drawing 3-D
// features, the initial grid, 2-D features, smoothing, writing. The flag grid changes meaning on
// the way: it holds shape labels from 1 to 255 until VDEMInitialGrid turns it into the bits below,
// so 2-D features can only be drawn after that. Pixels with the data bit are left alone by the
// ridge filter and the smoothing.
enum { kData = 1, kLowered = 2, kRaised = 4, kBreak = 8, kBreakZone = 0x10 };

// The working grids of one run, whole windows in memory.
struct Grids {
  int w = 0, h = 0;
  // Residuals from the plane, multiplied by the plane's m and held within -32000 to 32000. Rows
  // follow one another, w values each.
  std::vector<int16_t> H;
  std::vector<uint8_t> F;
  size_t At(int i, int j) const { return static_cast<size_t>(i) * static_cast<size_t>(w) + static_cast<size_t>(j); }
};

// The value is clamped before the cast, since converting a double outside the 16-bit range is
// undefined. The fraction is dropped, not rounded.
int16_t Limit(double v) { return static_cast<int16_t>(std::max(-32000.0, std::min(32000.0, v))); }
int16_t LimitInt(int v) { return static_cast<int16_t>(std::max(-32000, std::min(32000, v))); }

// Kinds 0 to 2 carry heights. Kinds 3, 4 and 5 are the 2-D ones: lowered, raised and break lines.
bool Is3D(int kind) { return kind >= 0 && kind <= 2; }
bool Is2D(int kind) { return kind >= 3 && kind <= 5; }

// Height is a x + b y + c in window pixels, and m is the factor from height units to stored
// residual steps. The defaults describe a flat plane at 0 without magnification.
struct Plane {
  double a = 0, b = 0, c = 0, m = 1;
};

// Field -1 takes the height from each vertex, while any other field gives one height to the whole
// shape, as for contour lines with an attribute.
double Height(GDBLayer_t* layer, int id, int field, const GDBVertex& v) {
  return field == -1 ? v.z : GDBGetValue(layer, id, field);
}

}  // namespace

void VDEMParamInit(VDEMParams_t* p) {
  p->nLayers = 0;
  p->layerList = nullptr;
  p->fieldList = nullptr;
  p->kindList = nullptr;
  p->outFile = nullptr;
  p->outChannel = 1;
  // The sizes of -1 make VDEM take the whole output file as its window.
  p->xOff = p->yOff = -1;
  p->xSize = p->ySize = -1;
  p->maxIter = 10;
  p->maxErr = 0.1f;
  p->addHistory = 1;
  const double memory = 0.6 * static_cast<double>(IMPGetMemory(nullptr));
  // Capped before the cast, because a share above 2147483647 does not fit the 32-bit field.
  p->memBytes = static_cast<int32_t>(std::min(memory, 2147483647.0));
  p->progressFn = IMPDummyProgress;
  p->progressData = nullptr;
}

// Solves the 3 x 3 system by elimination without pivoting; 0 when a pivot
// is below 1e-8 in magnitude.
static int VDEMSolve3x3(double m[3][4], double* x) {
  // Works on m in place, so the caller's matrix is used up. The last pivot is tested too, which
  // means x is written only when all three divisions below are possible. Vertices on one straight
  // line give such a singular system.
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(m[k][k]) < 1e-8) return 0;
    for (int r = k + 1; r < 3; ++r) {
      const double f = m[r][k] / m[k][k];
      for (int c = k; c < 4; ++c) m[r][c] -= f * m[k][c];
    }
  }
  for (int k = 2; k >= 0; --k) {
    double s = m[k][3];
    for (int c = k + 1; c < 3; ++c) s -= m[k][c] * x[c];
    x[k] = s / m[k][k];
  }
  return 1;
}

namespace {

// Each 3-D layer's vertices in window pixels: calls f(layer, id, field,
// x, y, z) for every vertex of every shape.
template <class Fn>
void ForVertices(const VDEMParams_t* p, const ProjInfo_t& image, bool threeD, Fn f) {
  for (int l = 0; l < p->nLayers; ++l) {
    const int kind = p->kindList[l];
    if (threeD ? !Is3D(kind) : !Is2D(kind)) continue;
    GDBLayer_t* layer = p->layerList[l];
    if (!layer) continue;
    ProjInfo_t own{};
    GDBGetProjectionInfo(layer, &own);
    VTranInfo tran{};
    VTranSetup(&image, &own, &tran);
    int label = 0;
    for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
      // Runs 1, 2, up to 255 and then 1 again, and restarts for each layer. It skips 0 because a 0
      // in the flag grid means no feature there.
      label = label % 255 + 1;
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
      std::vector<GDBVertex> pixels(static_cast<size_t>(std::max(count, 0)));
      for (int k = 0; k < count; ++k) {
        double px = 0, py = 0;
        VTranToPixel(&tran, v[k].x, v[k].y, &px, &py);
        // Vertices go through the layer's own projection into image pixels and then into window
        // pixels by taking off the window's offset. They are not clipped here, so callers have to
        // deal with positions outside the window.
        pixels[static_cast<size_t>(k)] = {px - p->xOff, py - p->yOff,
                                          threeD ? Height(layer, id, p->fieldList[l], v[k]) : 0.0};
      }
      f(kind, label, pixels);
    }
  }
}

}  // namespace

// The plane z = a x + b y + c over the window's pixels and the residual
// magnification; n the vertices inside the window.
static Plane VDEMFitPlane(const VDEMParams_t* p, const ProjInfo_t& image, int64_t* total) {
  double n = 0, su = 0, sv = 0, sz = 0, suu = 0, svv = 0, suv = 0, suz = 0, svz = 0, szz = 0;
  *total = 0;
  ForVertices(p, image, true, [&](int, int, const std::vector<GDBVertex>& vs) {
    for (const GDBVertex& v : vs) {
      ++*total;
      // Positions are scaled to 0 to 1 across the window, which keeps the matrix entries of
      // similar size whatever the raster size and gives the fixed pivot limit of 1e-8 a steady
      // meaning.
      const double u = v.x / p->xSize, w = v.y / p->ySize, z = v.z;
      if (u < 0 || u >= 1 || w < 0 || w >= 1) continue;
      n += 1;
      su += u;
      sv += w;
      sz += z;
      suu += u * u;
      svv += w * w;
      suv += u * w;
      suz += u * z;
      svz += w * z;
      szz += z * z;
    }
  });
  Plane plane;
  // With fewer than three vertices inside, or a singular system, the plane stays level at the mean
  // height and m stays 1. Without any vertex it lies at 0.
  plane.c = n > 0 ? sz / n : 0;
  if (n > 2) {
    double m[3][4] = {
        {suu / n, suv / n, su / n, suz / n}, {suv / n, svv / n, sv / n, svz / n}, {su / n, sv / n, 1.0, sz / n}};
    double x[3];
    if (VDEMSolve3x3(m, x)) {
      plane.a = x[0];
      plane.b = x[1];
      plane.c = x[2];
      // At the least-squares solution the mean squared residual equals the mean of z squared less
      // the solution times the right-hand side, so no second walk over the vertices is needed.
      // Rounding can push it slightly below 0, hence the max before the root.
      const double r2 = szz / n - (x[0] * suz + x[1] * svz + x[2] * sz) / n;
      const double r = std::max(1.0, std::sqrt(std::max(r2, 0.0)));
      // Ten times the typical residual r is made to fill the 16-bit range: r = 100 gives m =
      // 32.768. As r is at least 1, m does not exceed 3276.8, and from r = 3276.8 upwards it is 1.
      plane.m = std::max(1.0, 32768.0 / (10.0 * r));
    }
  }
  Debug("Number of vertices used in fitting: %d\n", static_cast<int>(n));
  Debug("Fitting plane coefficients: %f %f %f\n", plane.a, plane.b, plane.c);
  Debug("Magnifying factor: %f\n\n", plane.m);
  // Back from window fractions to pixels: a rise of 50 across 500 pixels becomes 0.1 per pixel.
  // The callers evaluate the plane with pixel positions.
  plane.a /= p->xSize;
  plane.b /= p->ySize;
  return plane;
}

// Writes the pixels a segment passes: its start (unless it starts on a
// pixel corner), the pixel of every centre crossed along the major axis,
// and its end (unless it ends on a corner).
static void VDEMDrawSegment(double x0, double y0, double z0, double x1, double y1, double z1, int label, int16_t* H,
                            uint8_t* F, int w, int h) {
  auto put = [&](double x, double y, double z) {
    // Floor rather than a cast, because a cast would move -0.3 to pixel 0 and draw a point that
    // lies outside.
    const int j = static_cast<int>(std::floor(x)), i = static_cast<int>(std::floor(y));
    if (i < 0 || j < 0 || i >= h || j >= w) return;
    const size_t at = static_cast<size_t>(i) * static_cast<size_t>(w) + static_cast<size_t>(j);
    // Rounded to nearest: truncating z + 0.5 would move every negative
    // residual up by one step.
    if (H) H[at] = LimitInt(static_cast<int>(std::floor(z + 0.5)));
    // Bits are combined, not replaced, so a 2-D line crossing a data pixel leaves its data bit in
    // place. The height, by contrast, is the one written last.
    F[at] = static_cast<uint8_t>(F[at] | label);
  };
  // A segment of no length is a single point and is drawn even when it sits on a pixel corner.
  // Returning afterwards also keeps e - s below from being 0.
  const bool zero = x0 == x1 && y0 == y1;
  if (zero || !(x0 == std::floor(x0) && y0 == std::floor(y0))) put(x0, y0, z0);
  if (zero) return;
  // Stepping along the longer extent visits each column, or row, between the ends once, so the
  // line has no gaps.
  const bool alongX = std::fabs(x1 - x0) >= std::fabs(y1 - y0);
  const double s = alongX ? x0 : y0, e = alongX ? x1 : y1;
  const double dir = e > s ? 1 : -1;
  // The first pixel centre past the start: going up from 2.3 gives floor(1.8) + 1.5 = 2.5, and
  // going down from 2.3 gives ceil(2.8) - 1.5 = 1.5.
  double c = dir > 0 ? std::floor(s - 0.5) + 1.5 : std::ceil(s + 0.5) - 1.5;
  while (dir > 0 ? c <= s : c >= s) c += dir;
  for (; dir > 0 ? c < e : c > e; c += dir) {
    const double t = (c - s) / (e - s);
    const double x = alongX ? c : x0 + t * (x1 - x0), y = alongX ? y0 + t * (y1 - y0) : c;
    put(x, y, z0 + t * (z1 - z0));
  }
  if (!(x1 == std::floor(x1) && y1 == std::floor(y1))) put(x1, y1, z1);
}

static void VDEMDraw3DFeatures(const VDEMParams_t* p, const ProjInfo_t& image, const Plane& plane, Grids& g) {
  // Just inside the far edge, so that a point clipped to it still floors to the last pixel, w - 1,
  // and not to w.
  const double xmax = g.w - 0.00001, ymax = g.h - 0.00001;
  ForVertices(p, image, true, [&](int, int label, const std::vector<GDBVertex>& vs) {
    auto residual = [&](const GDBVertex& v) {
      // With m = 32.768, a vertex at 105 where the plane is at 100 is stored as 163, from 5 x
      // 32.768 = 163.84.
      return Limit((v.z - (v.x * plane.a + v.y * plane.b + plane.c)) * plane.m);
    };
    if (vs.size() == 1) {
      const double x = vs[0].x, y = vs[0].y;
      if (x >= 0 && x <= xmax && y >= 0 && y <= ymax) {
        const double s = residual(vs[0]);
        VDEMDrawSegment(x, y, s, x, y, s, label, g.H.data(), g.F.data(), g.w, g.h);
      }
      return;
    }
    for (size_t k = 1; k < vs.size(); ++k) {
      // Residuals are taken at the unclipped ends. The plane is linear, so the residual also runs
      // linearly along the segment and can be interpolated by the clipping and the drawing.
      double ax = vs[k - 1].x, ay = vs[k - 1].y, az = residual(vs[k - 1]);
      double bx = vs[k].x, by = vs[k].y, bz = residual(vs[k]);
      if (!Clip3DVector(&ax, &ay, &az, &bx, &by, &bz, 0, xmax, 0, ymax)) continue;
      VDEMDrawSegment(ax, ay, az, bx, by, bz, label, g.H.data(), g.F.data(), g.w, g.h);
    }
  });
}

static void VDEMDraw2DFeatures(const VDEMParams_t* p, const ProjInfo_t& image, Grids& g) {
  const double xmax = g.w - 0.00001, ymax = g.h - 0.00001;
  ForVertices(p, image, false, [&](int kind, int, const std::vector<GDBVertex>& vs) {
    const int flag = kind == 3 ? kLowered : kind == 4 ? kRaised : kBreak;
    // A single vertex starts at k = 0 and serves as both ends, which draws one pixel. The null
    // height grid in the draw call leaves heights untouched and sets flags only.
    for (size_t k = vs.size() == 1 ? 0 : 1; k < vs.size(); ++k) {
      double ax = vs[k ? k - 1 : 0].x, ay = vs[k ? k - 1 : 0].y, bx = vs[k].x, by = vs[k].y;
      if (!ClipVector(&ax, &ay, &bx, &by, 0, xmax, 0, ymax)) continue;
      VDEMDrawSegment(ax, ay, 0, bx, by, 0, flag, nullptr, g.F.data(), g.w, g.h);
    }
  });
}

// Spreads heights (and labels) from the sources (D <= lo) over the pixels
// not excluded (D <= hi) in a forward and a backward pass. A pixel no
// source reaches holds residual 0, the fitted plane.
static void VDEMPropagate(int w, int h, std::vector<int16_t>& H, std::vector<uint8_t>* L, std::vector<uint8_t>& D,
                          int lo, int hi) {
  auto at = [w](int i, int j) { return static_cast<size_t>(i) * static_cast<size_t>(w) + static_cast<size_t>(j); };
  if (L)
    for (size_t k = 0; k < D.size(); ++k) D[k] = static_cast<uint8_t>((*L)[k] ? lo : hi);
  // The forward pass carries values right and down, the backward pass left and up. D holds the
  // distance from the nearest source in steps, and sources and excluded pixels are skipped but not
  // changed.
  for (int pass = 0; pass < 2; ++pass) {
    const int step = pass == 0 ? 1 : -1;
    const int i0 = pass == 0 ? 0 : h - 1, j0 = pass == 0 ? 0 : w - 1;
    for (int i = i0; i >= 0 && i < h; i += step)
      for (int j = j0; j >= 0 && j < w; j += step) {
        const size_t here = at(i, j);
        if (D[here] <= lo || D[here] > hi) continue;
        // Only neighbours below hi - 1 qualify, so a new distance is at most hi - 1. It therefore
        // stays apart from the unreached mark hi and cannot overflow a byte.
        int candidate = hi - 1;
        long chosen = -1;
        auto offer = [&](int ni, int nj, bool evenOnly) {
          if (ni < 0 || nj < 0 || ni >= h || nj >= w) return;
          const size_t n = at(ni, nj);
          // Diagonal steps start from even distances only, which makes the distance closer to the
          // true one than if each diagonal counted 1. From a source, the pixel at (1, 1) gets 1,
          // but (2, 2) gets 3 by way of (1, 2), against a true 2.83.
          if (evenOnly && (D[n] & 1)) return;
          if (D[n] < candidate) {
            candidate = D[n];
            chosen = static_cast<long>(n);
          }
        };
        if (pass == 0) {
          offer(i, j - 1, false);
          offer(i - 1, j - 1, true);
          offer(i - 1, j, false);
          offer(i - 1, j + 1, true);
        } else {
          offer(i, j + 1, false);
          offer(i + 1, j - 1, true);
          offer(i + 1, j, false);
          offer(i + 1, j + 1, true);
        }
        if (chosen >= 0) {
          // The backward pass replaces a value only when the new way is strictly shorter, so on a
          // tie the source found first is kept.
          if (pass == 1 && candidate + 1 >= D[here]) continue;
          D[here] = static_cast<uint8_t>(candidate + 1);
          H[here] = H[static_cast<size_t>(chosen)];
          if (L) (*L)[here] = (*L)[static_cast<size_t>(chosen)];
        } else if (pass == 0) {
          D[here] = static_cast<uint8_t>(hi);
          H[here] = 0;
        }
      }
  }
}

static void VDEMInitialGrid(Grids& g, bool lineMode) {
  const int w = g.w, h = g.h;
  const size_t n = g.H.size();
  std::vector<uint8_t> D(n), D2(n);
  auto at = [&](int i, int j) { return g.At(i, j); };
  // Afterwards D is the distance to the nearest data pixel, while H and F hold that pixel's height
  // and label. The window is thus divided into territories, one around each feature.
  VDEMPropagate(w, h, g.H, &g.F, D, 0, 255);
  std::vector<int16_t> H0 = g.H;
  const std::vector<uint8_t> L0 = g.F;
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      const size_t k = at(i, j);
      if (D[k] == 0) {
        D2[k] = 255;
        continue;
      }
      // An unset pixel in the inner corner of a stepped line, with data below and to one side, is
      // left out so that no midway height is seeded in the line's notch.
      if (D[k] == 1 && i + 1 < h && D[at(i + 1, j)] == 0 &&
          ((j > 0 && D[at(i, j - 1)] == 0 && D[at(i + 1, j - 1)] != 0) ||
           (j + 1 < w && D[at(i, j + 1)] == 0 && D[at(i + 1, j + 1)] != 0))) {
        D2[k] = 255;
        continue;
      }
      // Where territories of different label and height meet, the border pixel becomes a source
      // with the mean of both: 100 beside 200 gives 150. Pixels marked 254 wait to be filled and
      // those marked 255 take no part.
      if (i >= 1 && H0[k] != H0[at(i - 1, j)] && L0[k] != L0[at(i - 1, j)]) {
        D2[k] = 0;
        g.H[k] = static_cast<int16_t>((H0[k] + H0[at(i - 1, j)]) / 2);
      } else if (j == 0 || H0[k] == H0[at(i, j - 1)] || L0[k] == L0[at(i, j - 1)]) {
        D2[k] = 254;
      } else {
        D2[k] = 0;
        g.H[k] = static_cast<int16_t>((H0[k] + H0[at(i, j - 1)]) / 2);
      }
    }
  VDEMPropagate(w, h, g.H, nullptr, D2, 0, 254);
  // Weights each height by the distance to the other source. A pixel 3 steps from data at 100 and
  // 1 step from a border at 150 gets (1 x 100 + 3 x 150) / 4 = 137 in integers.
  auto blend = [&](size_t k) { return static_cast<int16_t>((D2[k] * H0[k] + D[k] * g.H[k]) / (D2[k] + D[k])); };
  if (!lineMode) {
    for (int i = h - 1; i >= 0; --i)
      for (int j = 0; j < w; ++j) {
        const size_t k = at(i, j);
        g.H[k] = D2[k] > 253 ? H0[k] : blend(k);
        g.F[k] = D[k] == 0 ? kData : 0;
      }
    return;
  }
  for (int i = h - 1; i >= 0; --i)
    for (int j = 0; j < w; ++j) {
      const size_t k = at(i, j);
      // Line mode goes a second round. H0 takes the first blend, H returns to the nearest data
      // heights so that territories can be compared again, and D2 is reset except for the pixels
      // left out.
      const int16_t old = H0[k];
      if (D2[k] < 254) H0[k] = blend(k);
      g.H[k] = old;
      D2[k] = D2[k] == 255 ? 255 : 254;
    }
  for (int i = 0; i + 1 < h; ++i)
    for (int j = 0; j + 1 < w; ++j) {
      // Looks in each 2 x 2 block for three territories with different labels and heights, and
      // seeds the mean of the three: 100, 130 and 160 give 130. Only the block's upper left pixel
      // is written, and no later block reads it.
      const size_t kp = at(i, j), kr = at(i, j + 1), kb = at(i + 1, j), kd = at(i + 1, j + 1);
      const int lp = L0[kp], lr = L0[kr], lb = L0[kb], ld = L0[kd];
      const int hp = g.H[kp], hr = g.H[kr], hb = g.H[kb], hd = g.H[kd];
      auto seed = [&](int v) {
        g.H[kp] = static_cast<int16_t>(v);
        D2[kp] = 0;
      };
      if (lp != lr && hp != hr) {
        if (lp != lb && lr != lb && hp != hb && hr != hb)
          seed((hp + hr + hb) / 3);
        else if (lp != ld && lr != ld && hp != hd && hr != hd)
          seed((hp + hr + hd) / 3);
      } else if (lp != lb && lp != ld && lb != ld && hp != hb && hp != hd && hb != hd) {
        seed((hp + hb + hd) / 3);
      }
    }
  VDEMPropagate(w, h, g.H, nullptr, D2, 0, 254);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      const size_t k = at(i, j);
      // Pixels the seeds did not reach keep the first blend, seeds keep their mean, and the rest
      // are blended once more between H0 and the spread seed heights.
      if (D2[k] > 253)
        g.H[k] = H0[k];
      else if (D2[k] != 0)
        g.H[k] = blend(k);
      g.F[k] = D[k] == 0 ? kData : 0;
    }
}

static void VDEMMarkBreakZone(Grids& g) {
  std::vector<uint8_t> F = g.F;
  for (int i = 0; i < g.h; ++i)
    for (int j = 0; j < g.w; ++j) {
      if (!(g.F[g.At(i, j)] & kBreak)) continue;
      // The zone reaches two pixels to each side of a break line. Break pixels are passed over, so
      // the smoothing can tell the line from its surroundings.
      for (int di = -2; di <= 2; ++di)
        for (int dj = -2; dj <= 2; ++dj) {
          const int y = i + di, x = j + dj;
          if (y < 0 || x < 0 || y >= g.h || x >= g.w) continue;
          uint8_t& f = F[g.At(y, x)];
          if (!(f & kBreak)) f = static_cast<uint8_t>(f | kBreakZone);
        }
    }
  g.F = std::move(F);
}

static void VDEMFilterRidges(Grids& g) {
  // Minima and maxima are read from a copy, since otherwise a changed pixel would feed the next
  // one and a low value would run along the line.
  const std::vector<int16_t> before = g.H;
  for (int i = 2; i < g.h - 2; ++i)
    for (int j = 2; j < g.w - 2; ++j) {
      const uint8_t f = g.F[g.At(i, j)];
      if (f & kData) continue;
      // Lowered wins where both flags are set. A lowered pixel takes the minimum of its 5 x 5
      // surroundings and a raised one the maximum, and the margin of two pixels keeps that window
      // inside the grid.
      const bool lower = f & kLowered, raise = !lower && (f & kRaised);
      if (!lower && !raise) continue;
      int v = before[g.At(i, j)];
      for (int di = -2; di <= 2; ++di)
        for (int dj = -2; dj <= 2; ++dj) {
          const int u = before[g.At(i + di, j + dj)];
          v = lower ? std::min(v, u) : std::max(v, u);
        }
      g.H[g.At(i, j)] = static_cast<int16_t>(v);
    }
}

static void VDEMSmooth(Grids& g, double m, int maxIter, double maxErr, IMPProgressFunc progress, void* data) {
  const int w = g.w, h = g.h;
  auto interior = [&](int i, int j) { return i >= 2 && j >= 2 && i <= h - 3 && j <= w - 3; };
  auto H = [&](int i, int j) -> int { return g.H[g.At(i, j)]; };
  for (int it = 0; it < maxIter; ++it) {
    // The share of plain averaging is 1 in the first two iterations, 0 in the last two, and falls
    // evenly between: with 10 iterations the third has 1 - 1/7 = 0.857. With four or fewer the
    // division is not reached, so maxIter = 3 does no harm.
    const double e = it < 2 ? 1.0 : it >= maxIter - 2 ? 0.0 : 1.0 - (it - 1.0) / (maxIter - 3.0);
    const double f = 1 - e, hw = 4 * (20 * f + 4.4142136 * e);
    // The twelve weights add up to 1 for any e, so a level surface stays level. At e = 0 they are
    // 0.4, -0.1 and -0.05, the minimum curvature stencil; at e = 1 they fall off with the inverse
    // of the distance.
    const double w1 = (32 * f + 2 * e) / hw, wd = (1.4142136 * e - 8 * f) / hw, w2 = (e - 4 * f) / hw;
    double worst = 0;
    auto visit = [&](int i, int j) {
      const size_t k = g.At(i, j);
      const uint8_t flags = g.F[k];
      const int h0 = g.H[k];
      double delta = 0, gain = 1;
      if (interior(i, j)) {
        if (flags == 0) {
          delta = w2 * (H(i - 2, j) + H(i + 2, j) + H(i, j - 2) + H(i, j + 2)) +
                  wd * (H(i - 1, j - 1) + H(i - 1, j + 1) + H(i + 1, j - 1) + H(i + 1, j + 1)) +
                  w1 * (H(i - 1, j) + H(i + 1, j) + H(i, j - 1) + H(i, j + 1)) - h0;
          // Steps beyond the computed value to converge faster. As the grid is updated in place,
          // later pixels in the same sweep already see the new heights.
          gain = 1.4;
        } else if ((flags & 0x0f) && !(flags & kData)) {
          // A pixel on a line follows only neighbours on the same kind of line, and slowly, so its
          // profile is smoothed along its length without being pulled to the surface beside it.
          const int line = (flags & kBreak) ? kBreak : (flags & kLowered) ? kLowered : kRaised;
          double sum = 0;
          int count = 0;
          for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj)
              if ((di || dj) && (g.F[g.At(i + di, j + dj)] & line)) {
                sum += H(i + di, j + dj);
                ++count;
              }
          if (!count) return;
          delta = sum / count - h0;
          gain = 0.25;
        } else if (flags == kBreakZone) {
          double sum = 0;
          int count = 0;
          const int nb[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
          // Zone pixels average the direct neighbours that are not on the break line, so the
          // line's own heights do not leak into the slopes beside it.
          for (const auto& d : nb)
            if (!(g.F[g.At(i + d[0], j + d[1])] & kBreak)) {
              sum += H(i + d[0], j + d[1]);
              ++count;
            }
          if (!count) return;
          delta = sum / count - h0;
        } else {
          return;
        }
      } else {
        if (flags != 0) return;
        // Neighbours outside the grid count as the pixel's own height and so exert no pull, which
        // lets the sum be divided by 4 at edges and corners as well.
        auto value = [&](int y, int x) { return y < 0 || x < 0 || y >= h || x >= w ? h0 : H(y, x); };
        delta = (value(i - 1, j) + value(i + 1, j) + value(i, j - 1) + value(i, j + 1)) / 4.0 - h0;
      }
      worst = std::max(worst, std::fabs(delta));
      g.H[k] = LimitInt(h0 + static_cast<int>(std::trunc(gain * delta + 0.5)));
    };
    // Sweeping forward and then backward lets a change travel in both directions within one
    // iteration.
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) visit(i, j);
    for (int i = h - 1; i >= 0; --i)
      for (int j = w - 1; j >= 0; --j) visit(i, j);
    // Brings the largest change of both sweeps back to height units, the unit of maxErr: 65.536
    // steps at m = 32.768 are 2.0.
    const double error = worst / m;
    if (progress)
      progress(static_cast<double>(it + 1) / maxIter,
               MkName("%d of %d iterations. MaxErr=%.2f", it + 1, maxIter, error), data);
    if (error <= maxErr) break;
  }
}

void VDEM(VDEMParams_t* p) {
  IMPProgressFunc progress = p->progressFn ? p->progressFn : IMPDummyProgress;
  CumuCounterInit(progress, p->progressData);
  CumuCounterSetMessage(NLSLookup("@VDEM-Init:Initialization and preprocessing"));
  CumuCounterProgress(0);
  if (p->xSize < 1 || p->ySize < 1) {
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(p->outFile, &pixels, &lines, &channels);
    p->xOff = p->yOff = 0;
    p->xSize = pixels;
    p->ySize = lines;
  }
  ProjInfo_t image{};
  GDBProjectionIO(p->outFile, 0, &image);
  bool threeD = false, lineMode = false, twoD = false, breaks = false, ridges = false;
  for (int l = 0; l < p->nLayers; ++l) {
    const int kind = p->kindList[l];
    threeD |= Is3D(kind);
    // Kinds 0 and 2 call for the second round of VDEMInitialGrid, even if other layers are of kind
    // 1.
    lineMode |= kind == 0 || kind == 2;
    twoD |= Is2D(kind);
    breaks |= kind == 5;
    ridges |= kind == 3 || kind == 4;
  }
  if (!threeD) {
    IMPError(-1, IMP_WARNING, "%s",
             NLSLookup("@No3DlayerSpecified:No 3D layers specified. Nothing to interpolate from.\n"));
    CumuCounterSetMessage(NLSLookup("@VDEM-Done:Done."));
    CumuCounterProgress(1);
    return;
  }
  Grids g;
  g.w = p->xSize;
  g.h = p->ySize;
  const size_t n = static_cast<size_t>(g.w) * static_cast<size_t>(g.h);
  g.H.assign(n, 0);
  g.F.assign(n, 0);
  int64_t vertices = 0;
  const Plane plane = VDEMFitPlane(p, image, &vertices);
  CumuCounterSetMessage(NLSLookup("@VDEM-Scan:Scanning vector data"));
  VDEMDraw3DFeatures(p, image, plane, g);
  // A negative maxIter skips gridding altogether, leaving the plane except where features were
  // drawn. With 0 the initial grid is still made but not smoothed.
  if (p->maxIter >= 0) {
    CumuCounterSetMessage(NLSLookup("@VDEM-Grid:Initial grid interpolation"));
    VDEMInitialGrid(g, lineMode);
    if (twoD) {
      CumuCounterSetMessage(NLSLookup("@VDEM-Scan2D:Scanning 2D vector features"));
      VDEMDraw2DFeatures(p, image, g);
      CumuCounterSetMessage(NLSLookup("@VDEM-Init2D:Initialize 2D features"));
      if (breaks) VDEMMarkBreakZone(g);
      if (ridges) VDEMFilterRidges(g);
    }
    CumuCounterSetMessage(NLSLookup("@VDEM-Smooth:Iterative smoothing"));
    VDEMSmooth(g, plane.m, p->maxIter, p->maxErr, progress, p->progressData);
  }
  CumuCounterSetMessage(NLSLookup("@VDEM-Save:Saving image"));
  GDBWriteHistory(p->outFile, 2, p->outChannel, nullptr);
  const bool real = GDBChanType(p->outFile, p->outChannel) == 4;
  std::vector<float> row(static_cast<size_t>(g.w));
  int channel = p->outChannel;
  for (int i = 0; i < g.h; ++i) {
    // The plane is evaluated at pixel centres, in the same window coordinates the vertices had in
    // the fit, and dividing by m undoes the magnification. A channel that is not 32-bit real gets
    // a further half unit.
    for (int j = 0; j < g.w; ++j)
      row[static_cast<size_t>(j)] = static_cast<float>((j + 0.5) * plane.a + (i + 0.5) * plane.b + plane.c +
                                                       g.H[g.At(i, j)] / plane.m + (real ? 0.0 : 0.5));
    GDBRealChanIO(p->outFile, 1, p->xOff, p->yOff + i, g.w, 1, row.data(), g.w, 1, 1, &channel);
  }
  if (p->addHistory) GDBWriteHistory(p->outFile, 2, p->outChannel, "DEM Gridded from Vector Layers.");
  CumuCounterSetMessage(NLSLookup("@VDEM-Done:Done."));
  CumuCounterProgress(1);
}

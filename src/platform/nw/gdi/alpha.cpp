// The alpha drawing facade over DCs: solid ARGB fills composited onto the
// DC's pixels, and thin outlines, through the fill rules and clip regions
// the DC's own drawing uses.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "platform/nw/gdi/gdiint.h"
#include "platform/nw/gdi/printint.h"
#include "platform/nw/nwtest.h"

// Paints alpha-blended polygon fills and outlines onto a DC by turning each shape into
// device-space rings and sending them through one compositor. ToDevice scales and offsets the
// caller's world points; a fill hands the result straight to Composite, while an outline goes
// through Outline first, which strokes it into new rings. Composite passes printer DCs on to the
// print code and blends into the DC's surface otherwise. Creating, setting and drawing calls need
// a live token from NWGpStartup, but the delete calls do not, so objects can still be released
// after shutdown.
struct NWGpGraphics {
  NWHDC dc = nullptr;
  int unit = NW_GP_UNIT_DISPLAY;
  float scale = 1.0f;
  int compositing = NW_GP_COMPOSITING_SOURCE_OVER;
  int smoothing = NW_GP_SMOOTHING_DEFAULT;
};

struct NWGpBrush {
  uint32_t argb = 0;
};

struct NWGpPen {
  uint32_t argb = 0;
  float width = 1.0f;
  int unit = NW_GP_UNIT_WORLD;
};

struct NWGpPath {
  int fillMode = NW_GP_FILL_ALTERNATE;
  // Kept unconverted, so the page unit and scale in force when the path is drawn apply, not those
  // at the time a polygon was added.
  std::vector<std::vector<NWPoint>> rings;  // world coordinates
};

using namespace nw;

namespace {

struct Facade {
  std::mutex lock;
  std::set<uintptr_t> tokens;
  uintptr_t next = 1;
};

// Allocated once and never freed, so the lock and tokens stay usable even while static objects are
// being destroyed at exit.
Facade& F() {
  static auto* f = new Facade;
  return *f;
}

// Takes the lock itself, and std::mutex is not recursive, so a caller must not already hold it.
bool Started() {
  std::lock_guard<std::mutex> g(F().lock);
  return !F().tokens.empty();
}

// Device pixels per world unit.
double PixelsPerUnit(const NWGpGraphics* g, int unit) {
  // The horizontal resolution serves both axes. At 96 dpi, 12 points come to 12 * 96 / 72 = 16
  // pixels.
  double dpi = NWGetDeviceCaps(g->dc, NW_LOGPIXELSX);
  switch (unit) {
    case NW_GP_UNIT_POINT:
      return dpi / 72.0;
    case NW_GP_UNIT_INCH:
      return dpi;
    case NW_GP_UNIT_DOCUMENT:
      return dpi / 300.0;
    case NW_GP_UNIT_MILLIMETER:
      return dpi / 25.4;
  }
  return 1.0;  // world, display and pixel units are device pixels here
}

std::vector<DPoint> ToDevice(const NWGpGraphics* g, const NWPoint* p, int n) {
  // With millimetres at 254 dpi and a scale of 0.5, k is 10 * 0.5 = 5, so x = 20 lands at 100 plus
  // the viewport offset.
  double k = PixelsPerUnit(g, g->unit) * g->scale;
  std::vector<DPoint> v((size_t)n);
  for (int i = 0; i < n; ++i) v[(size_t)i] = DPoint{p[i].x * k + g->dc->viewport.x, p[i].y * k + g->dc->viewport.y};
  return v;
}

int Composite(NWGpGraphics* g, const Rings& rings, bool winding, uint32_t argb) {
  if (IsPrinterDC(g->dc)) return PrintFillAlpha(g->dc, rings, winding, argb), NW_GP_OK;
  Surface s;
  if (!GetSurface(g->dc, &s)) return NW_GP_OK;
  uint32_t a = argb >> 24, rgb = argb & 0xffffff;
  // Zero alpha changes nothing when blending, but source copy must carry on because it writes the
  // colour whatever the alpha.
  if (a == 0 && g->compositing == NW_GP_COMPOSITING_SOURCE_OVER) return NW_GP_OK;
  // Rings do not include the surface origin while the clip does, so the origin is subtracted from
  // the scan range here and added back to each span.
  ScanRings(rings, winding, s.clip.top - s.oy, s.clip.bottom - s.oy, [&](int y, int x0, int x1) {
    // The sum is made in 64 bits and clamped, since a far-off span plus the origin could overflow
    // an int.
    ClipSpans(s, y + s.oy, (int)std::max<int64_t>((int64_t)x0 + s.ox, INT32_MIN),
              (int)std::min<int64_t>((int64_t)x1 + s.ox, INT32_MAX), [&](int l, int r) {
                uint32_t* d = s.img->row(y + s.oy);
                if (a == 255 || g->compositing == NW_GP_COMPOSITING_SOURCE_COPY) {
                  std::fill(d + l, d + r, rgb);
                  return;
                }
                for (int x = l; x < r; ++x) {
                  uint32_t o = 0;
                  for (int sh = 0; sh <= 16; sh += 8) {
                    uint32_t sc = (rgb >> sh) & 0xff, dc = (d[x] >> sh) & 0xff;
                    // Adding 127 rounds to nearest: source 50 at alpha 100 over 0 gives 5127 / 255
                    // = 20, where plain division would give 19.
                    o |= ((sc * a + dc * (255 - a) + 127) / 255) << sh;
                  }
                  d[x] = o;
                }
              });
  });
  return NW_GP_OK;
}

// A thin outline: the pixel centres lie on the world coordinates, so a
// one-pixel line covers the pixels it passes through.
int Outline(NWGpGraphics* g, const NWGpPen* pen, const Rings& rings) {
  // A world-unit pen follows the page unit and scale; other units convert by themselves and ignore
  // the scale. With display units and scale 3, a width of 2 becomes 6 pixels for a world pen but
  // stays 2 for a pixel pen. Anything thinner than a pixel, zero included, is widened to one.
  double w = std::max(1.0, pen->width * (pen->unit == NW_GP_UNIT_WORLD ? PixelsPerUnit(g, g->unit) * g->scale
                                                                       : PixelsPerUnit(g, pen->unit)));
  Rings all;
  for (const auto& ring : rings) {
    std::vector<DPoint> shifted(ring);
    for (auto& p : shifted) p = DPoint{p.x + 0.5, p.y + 0.5};
    Rings r = StrokeRings(shifted, w, NW_PS_ENDCAP_FLAT, NW_PS_JOIN_MITER, true);
    all.insert(all.end(), r.begin(), r.end());
  }
  // The winding rule keeps areas where stroke pieces overlap in the same direction filled, where
  // the alternate rule would punch them out.
  return Composite(g, all, true, pen->argb);
}

// A missing startup outranks a bad argument. Callers return any nonzero result, which relies on
// NW_GP_OK being zero.
int Check(bool ok) { return !Started() ? NW_GP_NOT_INITIALIZED : ok ? NW_GP_OK : NW_GP_INVALID_PARAMETER; }

}  // namespace

namespace {
bool gRefuseStartup = false;
}  // namespace

void NWTestRefuseGpStartup(int refuse) { gRefuseStartup = refuse != 0; }

// The token is written only on success. Each successful call adds its own token.
int NWGpStartup(uintptr_t* token, const NWGpStartupInput* input, void* output) {
  (void)output;
  if (!token || !input) return NW_GP_INVALID_PARAMETER;
  if (gRefuseStartup) return NW_GP_GENERIC_ERROR;
  if (input->version != 1) return NW_GP_UNSUPPORTED_VERSION;
  std::lock_guard<std::mutex> g(F().lock);
  *token = F().next++;
  F().tokens.insert(*token);
  return NW_GP_OK;
}

// The facade stays started until the last token is gone, so two startups need two shutdowns. An
// unknown token is ignored.
void NWGpShutdown(uintptr_t token) {
  std::lock_guard<std::mutex> g(F().lock);
  F().tokens.erase(token);
}

int NWGpCreateFromHDC2(NWHDC hdc, void* printer, NWGpGraphics** graphics) {
  // Printer DCs work in device pixels like the others; the handle adds
  // nothing the DC does not know.
  (void)printer;
  if (int st = Check(graphics && IsLiveDC(hdc))) return st;
  *graphics = new NWGpGraphics;
  (*graphics)->dc = hdc;
  return NW_GP_OK;
}

int NWGpCreateFromHDC(NWHDC hdc, NWGpGraphics** graphics) { return NWGpCreateFromHDC2(hdc, nullptr, graphics); }

int NWGpDeleteGraphics(NWGpGraphics* graphics) {
  if (!graphics) return NW_GP_INVALID_PARAMETER;
  delete graphics;
  return NW_GP_OK;
}

int NWGpSetPageUnit(NWGpGraphics* graphics, int unit) {
  if (int st = Check(graphics && unit >= NW_GP_UNIT_WORLD && unit <= NW_GP_UNIT_MILLIMETER)) return st;
  graphics->unit = unit;
  return NW_GP_OK;
}

int NWGpSetPageScale(NWGpGraphics* graphics, float scale) {
  // The comparison rejects NaN as well as zero and negatives; isfinite is there for infinity.
  if (int st = Check(graphics && scale > 0 && std::isfinite(scale))) return st;
  graphics->scale = scale;
  return NW_GP_OK;
}

int NWGpSetSmoothingMode(NWGpGraphics* graphics, int mode) {
  if (int st = Check(graphics && mode >= 0 && mode <= 5)) return st;
  graphics->smoothing = mode;
  return NW_GP_OK;
}

int NWGpSetCompositingMode(NWGpGraphics* graphics, int mode) {
  if (int st = Check(graphics && (mode == NW_GP_COMPOSITING_SOURCE_OVER || mode == NW_GP_COMPOSITING_SOURCE_COPY)))
    return st;
  graphics->compositing = mode;
  return NW_GP_OK;
}

int NWGpGetCompositingMode(NWGpGraphics* graphics, int* mode) {
  if (int st = Check(graphics && mode)) return st;
  *mode = graphics->compositing;
  return NW_GP_OK;
}

int NWGpCreateSolidFill(uint32_t argb, NWGpBrush** brush) {
  if (int st = Check(brush != nullptr)) return st;
  *brush = new NWGpBrush{argb};
  return NW_GP_OK;
}

int NWGpDeleteBrush(NWGpBrush* brush) {
  if (!brush) return NW_GP_INVALID_PARAMETER;
  delete brush;
  return NW_GP_OK;
}

int NWGpCreatePen1(uint32_t argb, float width, int unit, NWGpPen** pen) {
  if (int st =
          Check(pen && width >= 0 && std::isfinite(width) && unit >= NW_GP_UNIT_WORLD && unit <= NW_GP_UNIT_MILLIMETER))
    return st;
  *pen = new NWGpPen{argb, width, unit};
  return NW_GP_OK;
}

int NWGpDeletePen(NWGpPen* pen) {
  if (!pen) return NW_GP_INVALID_PARAMETER;
  delete pen;
  return NW_GP_OK;
}

int NWGpFillPolygonI(NWGpGraphics* graphics, NWGpBrush* brush, const NWPoint* points, int count, int fillMode) {
  if (int st = Check(graphics && brush && points && count >= 0 &&
                     (fillMode == NW_GP_FILL_ALTERNATE || fillMode == NW_GP_FILL_WINDING)))
    return st;
  // The graphics object keeps only the handle, and the DC may have been deleted since, so it is
  // tested again before each drawing. Check must come first, as it rules out a null graphics.
  if (!IsLiveDC(graphics->dc)) return NW_GP_INVALID_PARAMETER;
  return Composite(graphics, Rings{ToDevice(graphics, points, count)}, fillMode == NW_GP_FILL_WINDING, brush->argb);
}

int NWGpDrawPolygonI(NWGpGraphics* graphics, NWGpPen* pen, const NWPoint* points, int count) {
  if (int st = Check(graphics && pen && points && count >= 0)) return st;
  if (!IsLiveDC(graphics->dc)) return NW_GP_INVALID_PARAMETER;
  return Outline(graphics, pen, Rings{ToDevice(graphics, points, count)});
}

int NWGpCreatePath(int fillMode, NWGpPath** path) {
  if (int st = Check(path && (fillMode == NW_GP_FILL_ALTERNATE || fillMode == NW_GP_FILL_WINDING))) return st;
  *path = new NWGpPath;
  (*path)->fillMode = fillMode;
  return NW_GP_OK;
}

int NWGpDeletePath(NWGpPath* path) {
  if (!path) return NW_GP_INVALID_PARAMETER;
  delete path;
  return NW_GP_OK;
}

int NWGpAddPathPolygonI(NWGpPath* path, const NWPoint* points, int count) {
  if (int st = Check(path && points && count >= 0)) return st;
  // The points are copied, so the caller may reuse its array at once.
  path->rings.emplace_back(points, points + count);
  return NW_GP_OK;
}

namespace {

Rings PathToDevice(const NWGpGraphics* g, const NWGpPath* path) {
  Rings out;
  for (const auto& ring : path->rings) out.push_back(ToDevice(g, ring.data(), (int)ring.size()));
  return out;
}

}  // namespace

int NWGpFillPath(NWGpGraphics* graphics, NWGpBrush* brush, NWGpPath* path) {
  if (int st = Check(graphics && brush && path)) return st;
  if (!IsLiveDC(graphics->dc)) return NW_GP_INVALID_PARAMETER;
  // All rings are filled in one pass, so under the alternate rule a polygon inside another cuts a
  // hole.
  return Composite(graphics, PathToDevice(graphics, path), path->fillMode == NW_GP_FILL_WINDING, brush->argb);
}

int NWGpDrawPath(NWGpGraphics* graphics, NWGpPen* pen, NWGpPath* path) {
  if (int st = Check(graphics && pen && path)) return st;
  if (!IsLiveDC(graphics->dc)) return NW_GP_INVALID_PARAMETER;
  // The path's fill mode plays no part here: each ring is stroked on its own.
  return Outline(graphics, pen, PathToDevice(graphics, path));
}

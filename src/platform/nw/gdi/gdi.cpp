// Device contexts, drawing objects, palettes and the painting calls.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/nw/gdi/gdiint.h"
#include "platform/nw/gdi/printint.h"
#include "platform/nw/nwtest.h"

// Draws lines, shapes, bitmaps and DIBs into images of 0xRRGGBB pixels, and manages the DCs and
// objects this needs. Handles are looked up in the sets of G() before they are read. Where a DC
// has a metafile, a recording or a printer, the calls that support it pass their work there.
// Otherwise GetSurface finds the image, the offset and the clip, and the pixels are combined under
// the raster operation. Selecting an object counts a reference, and deletion waits until the count
// reaches zero.
struct NWDevCtx::Saved {
  NWHPEN pen;
  NWHBRUSH brush;
  NWHFONT font;
  NWHPALETTE palette;
  int rop2;
  NWCOLORREF textColor, bkColor;
  int bkMode, polyFill;
  uint32_t textAlign;
  NWPoint pos, viewport;
  bool hasClip;
  nw::Region clip;
};

namespace nw {
namespace {

// Holds what the handle checks consult. Objects made by NewObject are in the set; the stock
// objects and the default bitmap are stored inline, are recognised by address and must not be
// passed to delete.
struct GdiState {
  std::set<NWGdiObject*> objects;
  std::set<NWDevCtx*> dcs;
  NWGdiObject stock[18];
  bool stockReady = false;
  NWGdiObject defaultBitmap;
  std::vector<NWPaletteEntry> systemPalette;
};

// The state is never destroyed, so handles can still be checked while the program exits.
GdiState& G() {
  static GdiState* g = new GdiState;
  return *g;
}

// The twenty colours the display reserves: the first ten and the last ten
// entries of its palette.
const NWPaletteEntry kStatic[20] = {{0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
                                    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
                                    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
                                    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
                                    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// Runs its body once. NewDC and NWGetStockObject both call it, so the order in which a program
// first uses them does not matter. Slots that get no kind here stay empty, and NWGetStockObject
// answers null for them.
void InitStock() {
  GdiState& g = G();
  if (g.stockReady) return;
  g.stockReady = true;
  for (auto& o : g.stock) o.stock = true;
  auto brush = [&](int i, NWCOLORREF c, bool null) {
    g.stock[i].kind = OBJ_BRUSH;
    g.stock[i].brushColor = c;
    g.stock[i].nullBrush = null;
  };
  brush(NW_WHITE_BRUSH, NW_RGB(255, 255, 255), false);
  brush(NW_LTGRAY_BRUSH, NW_RGB(192, 192, 192), false);
  brush(NW_GRAY_BRUSH, NW_RGB(128, 128, 128), false);
  brush(NW_DKGRAY_BRUSH, NW_RGB(64, 64, 64), false);
  brush(NW_BLACK_BRUSH, 0, false);
  brush(NW_NULL_BRUSH, 0, true);
  auto pen = [&](int i, uint32_t style, NWCOLORREF c) {
    g.stock[i].kind = OBJ_PEN;
    g.stock[i].pen = Pen{style, 1, c, false, 0, 0};
  };
  pen(NW_WHITE_PEN, NW_PS_SOLID, NW_RGB(255, 255, 255));
  pen(NW_BLACK_PEN, NW_PS_SOLID, 0);
  pen(NW_NULL_PEN, NW_PS_NULL, 0);
  auto font = [&](int i, const char* face) {
    g.stock[i].kind = OBJ_FONT;
    g.stock[i].logFont.lfHeight = -11;
    g.stock[i].logFont.lfWeight = 400;
    std::strncpy(g.stock[i].logFont.lfFaceName, face, sizeof g.stock[i].logFont.lfFaceName - 1);
  };
  font(NW_ANSI_FIXED_FONT, "monospace");
  font(NW_SYSTEM_FIXED_FONT, "monospace");
  font(NW_ANSI_VAR_FONT, "sans-serif");
  font(NW_SYSTEM_FONT, "sans-serif");
  font(NW_DEFAULT_GUI_FONT, "sans-serif");
  g.stock[NW_DEFAULT_PALETTE].kind = OBJ_PALETTE;
  g.stock[NW_DEFAULT_PALETTE].palette.assign(kStatic, kStatic + 20);
  g.defaultBitmap.kind = OBJ_BITMAP;
  g.defaultBitmap.stock = true;
  g.defaultBitmap.bitmap.resize(1, 1);
}

// Leaves the set before it is deleted, so a stale handle fails IsLiveObject instead of being read.
// The pen counter follows live pens; the separate count of pens created is not lowered.
void FreeObject(NWGdiObject* o) {
  if (o->kind == OBJ_PEN) --S().counters[NW_COUNT_PENS];
  G().objects.erase(o);
  delete o;
}

// Drops one reference. An object whose deletion was asked for while it was in use is freed here,
// when its last reference goes; stock objects stay.
void Deselect(NWGdiObject* o) {
  if (!o) return;
  if (o->selected > 0) --o->selected;
  if (!o->stock && o->selected == 0 && o->deletePending) FreeObject(o);
}

// Counts the new object before releasing the old one. If both are the same object with a deletion
// pending, its count goes 1, 2, 1 and it survives; the other order would free it while the slot
// still points at it.
void Select(NWGdiObject*& slot, NWGdiObject* o) {
  if (o) ++o->selected;
  NWGdiObject* old = slot;
  slot = o;
  // The old object may be freed here; callers return it only as a token.
  Deselect(old);
}

// Selects the stock objects but no bitmap. With a null window the result has no pixels until
// NWCreateCompatibleDC puts a bitmap in, and GetSurface refuses it.
NWDevCtx* NewDC(NWWindow* w) {
  InitStock();
  auto* dc = new NWDevCtx;
  dc->wnd = w;
  Select(dc->pen, &G().stock[NW_BLACK_PEN]);
  Select(dc->brush, &G().stock[NW_WHITE_BRUSH]);
  Select(dc->font, &G().stock[NW_SYSTEM_FONT]);
  Select(dc->palette, &G().stock[NW_DEFAULT_PALETTE]);
  G().dcs.insert(dc);
  return dc;
}

// The metafile and the printer state are dropped while the DC is still whole. Leaving the set
// before the delete makes later calls with the same handle fail in IsLiveDC.
void FreeDC(NWDevCtx* dc) {
  if (dc->meta) MetaDrop(dc);
  if (dc->print) PrintDrop(dc);
  Deselect(dc->pen);
  Deselect(dc->brush);
  Deselect(dc->font);
  Deselect(dc->palette);
  Deselect(dc->bitmap);
  G().dcs.erase(dc);
  delete dc;
}

// Both class styles are treated alike: each such window keeps a DC of its own.
bool Own(const NWWindow* w) { return (w->cls->wc.style & (NW_CS_OWNDC | NW_CS_CLASSDC)) != 0; }

// Takes image coordinates and drops pixels outside the clip.
inline void Plot(const Surface& s, int x, int y, uint32_t px, int rop) {
  if (!InClip(s, x, y)) return;
  uint32_t& d = s.img->row(y)[x];
  d = ApplyRop2(rop, d, px);
}

// A set of pixels (image coordinates) that one drawing call touches, so
// that a raster operation reaches every pixel once.
struct Mask {
  NWRect box;
  std::vector<uint8_t> bits;
  explicit Mask(const NWRect& b) : box(b) {
    // An empty box allocates nothing; set then rejects each point and apply returns at once.
    if (!RectEmpty(box)) bits.assign((size_t)(box.right - box.left) * (size_t)(box.bottom - box.top), 0);
  }
  void set(int x, int y) {
    if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) return;
    bits[(size_t)(y - box.top) * (size_t)(box.right - box.left) + (size_t)(x - box.left)] = 1;
  }
  // Runs the raster operation once for each marked pixel, however often it was set. Under an
  // operation such as XOR a second pass would undo the first.
  void apply(const Surface& s, uint32_t px, int rop) const {
    if (bits.empty()) return;
    int w = box.right - box.left;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (bits[(size_t)(y - box.top) * (size_t)w + (size_t)(x - box.left)]) Plot(s, x, y, px, rop);
  }
};

// Visits the pixels of a line from (x0, y0) to (x1, y1), the last one
// excluded: the minor coordinate is rounded, halves downwards.
template <class F>
void WalkLine(int x0, int y0, int x1, int y1, F&& f) {
  // Steps along the longer axis and rounds the other in 64 bits. From (0,0) to (4,2) the y values
  // are 0, 0, 1, 1: the exact 0.5 and 1.5 go down. A line of no length visits nothing and never
  // reaches the division.
  int64_t dx = (int64_t)x1 - x0, dy = (int64_t)y1 - y0;
  int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  if (adx >= ady) {
    for (int64_t i = 0; i < adx; ++i) f(x0 + (int)(sx * i), y0 + (int)(sy * ((2 * i * ady + adx - 1) / (2 * adx))));
  } else {
    for (int64_t i = 0; i < ady; ++i) f(x0 + (int)(sx * ((2 * i * adx + ady - 1) / (2 * ady))), y0 + (int)(sy * i));
  }
}

// Draws one figure: segment for each of its lines, then finish once. Thin pens plot as they go.
// Wide pens only collect pixels in the mask, and finish paints them, so overlaps at the corners
// get the raster operation once.
struct LineDrawer {
  NWHDC dc;
  Surface s;
  Pen pen;
  uint32_t px, bk;
  const std::vector<int>& dash;
  // Counts pixels over the whole figure, so the dash pattern runs on around corners instead of
  // starting again at each segment.
  int dashPos = 0;
  bool wide;
  Mask mask;
  LineDrawer(NWHDC d, const Surface& surf, const NWRect& box)
      : dc(d),
        s(surf),
        pen(d->pen->pen),
        px(ColorOf(d, d->pen->pen.color)),
        bk(ColorOf(d, d->bkColor)),
        dash(DashPattern(d->pen->pen.style)),
        wide(d->pen->pen.width > 1 && d->pen->pen.style != NW_PS_NULL),
        mask(wide ? Intersect(box, surf.clip) : NWRect{0, 0, 0, 0}) {}
  void pixel(int x, int y) {
    if (wide) {
      // Only the part of the pen's square inside the mask is visited, so
      // that a pen wider than the device costs no more than the device.
      int64_t w = pen.width, lo = -(w - 1) / 2;
      // A pen of width 3 covers x - 1 to x + 1. An even width has its extra pixel on the right and
      // at the bottom: width 4 covers x - 1 to x + 2.
      int64_t x0 = std::max<int64_t>(x + lo, mask.box.left), x1 = std::min<int64_t>(x + lo + w, mask.box.right);
      int64_t y0 = std::max<int64_t>(y + lo, mask.box.top), y1 = std::min<int64_t>(y + lo + w, mask.box.bottom);
      for (int64_t j = y0; j < y1; ++j)
        for (int64_t i = x0; i < x1; ++i) mask.set((int)i, (int)j);
      return;
    }
    if (dash.empty()) {
      Plot(s, x, y, px, dc->rop2);
      return;
    }
    int period = 0;
    for (int d : dash) period += d;
    // Finds the piece of the pattern this pixel falls in. With {18, 6}, position 20 is past the
    // first 18, so k becomes 1. Even pieces are drawn; odd ones are gaps, which get the background
    // colour only in opaque mode.
    int p = dashPos++ % period, k = 0;
    while (p >= dash[(size_t)k]) p -= dash[(size_t)k++];
    if (k % 2 == 0)
      Plot(s, x, y, px, dc->rop2);
    else if (dc->bkMode == NW_OPAQUE)
      Plot(s, x, y, bk, dc->rop2);
  }
  // Device coordinates.
  void segment(int x0, int y0, int x1, int y1) {
    WalkLine(x0 + s.ox, y0 + s.oy, x1 + s.ox, y1 + s.oy, [this](int x, int y) { pixel(x, y); });
  }
  // For a thin pen this does nothing, so the last pixel of an open line stays undrawn.
  void finish(int xEnd, int yEnd) {
    if (wide) {
      // A wide pen covers its end point as well.
      pixel(xEnd + s.ox, yEnd + s.oy);
      mask.apply(s, px, dc->rop2);
    }
  }
};

// The box of the points in image coordinates, widened by grow on each side. It reads p[0]
// unconditionally, so n must be at least 1.
NWRect BoundsOf(const NWPoint* p, int n, int grow, const Surface& s, NWPoint vp) {
  NWRect r{p[0].x, p[0].y, p[0].x + 1, p[0].y + 1};
  for (int i = 1; i < n; ++i)
    r = NWRect{std::min(r.left, p[i].x), std::min(r.top, p[i].y), std::max(r.right, p[i].x + 1),
               std::max(r.bottom, p[i].y + 1)};
  // A pen as wide as an int reaches past what an int holds.
  auto at = [](int64_t v) { return (int)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)); };
  return NWRect{at((int64_t)r.left + vp.x + s.ox - grow), at((int64_t)r.top + vp.y + s.oy - grow),
                at((int64_t)r.right + vp.x + s.ox + grow), at((int64_t)r.bottom + vp.y + s.oy + grow)};
}

}  // namespace

// Lengths in pixels, alternately drawn and skipped, starting with drawn. An empty list means a
// line without gaps, which is also the answer for the null and inside-frame styles. The lists are
// static, so a reference to one may be kept.
const std::vector<int>& DashPattern(uint32_t style) {
  static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case NW_PS_DASH:
      return dash;
    case NW_PS_DOT:
      return dot;
    case NW_PS_DASHDOT:
      return dashdot;
    case NW_PS_DASHDOTDOT:
      return dashdotdot;
  }
  return solid;
}

// Splits a rectangle's border into outer and inner edges; the pen covers what lies between. For
// 0..10 and width 3 the usual border runs from -1 to 11 outside and 2 to 8 inside, three pixels on
// each side. An inside-frame pen gives 0 to 10 and 3 to 7. With a wide pen the inner rectangle can
// turn out empty, which callers have to test.
void PenFrame(const Pen& p, NWRect r, NWRect* outer, NWRect* inner) {
  const int w = p.width;
  if (p.style == NW_PS_INSIDEFRAME) {
    *outer = r;
    *inner = NWRect{r.left + w, r.top + w, r.right - w, r.bottom - w};
  } else {
    *outer = NWRect{r.left - (w - 1) / 2, r.top - (w - 1) / 2, r.right + w / 2, r.bottom + w / 2};
    *inner = NWRect{r.left + w / 2 + 1, r.top + w / 2 + 1, r.right - 1 - (w - 1) / 2, r.bottom - 1 - (w - 1) / 2};
  }
}

// Splits the flat point list into one ring per polygon: p moves on by each count in turn. Only the
// viewport is added, in double so that the sum cannot overflow an int; the surface offset comes
// later, in FillRingsDevice.
Rings DeviceRings(NWHDC dc, const NWPoint* points, const int* counts, int polygons) {
  Rings dev((size_t)polygons);
  const NWPoint* p = points;
  for (int i = 0; i < polygons; p += counts[i++])
    for (int k = 0; k < counts[i]; ++k)
      dev[(size_t)i].push_back(DPoint{(double)p[k].x + dc->viewport.x, (double)p[k].y + dc->viewport.y});
  return dev;
}

bool HasPen(NWHDC dc) { return dc->pen && dc->pen->pen.style != NW_PS_NULL; }
bool HasBrush(NWHDC dc) { return dc->brush && !dc->brush->nullBrush; }

// Fills polygons (device coordinates) by pixel centres, all rings at
// once under the DC's fill rule.
void FillRingsDevice(const Surface& s, const Rings& rings, bool winding, uint32_t px, int rop) {
  // The rings are in device coordinates and the clip is in image coordinates, so the clip's rows
  // are moved back for the scan and each span is moved forward again. The sums are taken in 64
  // bits and clamped, as a ring may reach far outside the surface.
  ScanRings(rings, winding, s.clip.top - s.oy, s.clip.bottom - s.oy, [&](int y, int x0, int x1) {
    ClipSpans(s, y + s.oy, (int)std::max<int64_t>((int64_t)x0 + s.ox, INT32_MIN),
              (int)std::min<int64_t>((int64_t)x1 + s.ox, INT32_MAX), [&](int l, int r) {
                uint32_t* d = s.img->row(y + s.oy);
                for (int x = l; x < r; ++x) d[x] = ApplyRop2(rop, d[x], px);
              });
  });
}

namespace {

// Keeps every piece of a stroke turning the same way, so that the winding
// rule fills their union and reaches each pixel once.
void AddPiece(Rings* rings, std::vector<DPoint> piece) {
  // The sum is twice the signed area, and its sign tells which way the piece turns: the square
  // (0,0), (1,0), (1,1), (0,1) gives +2. Negative pieces are reversed, and those with no area are
  // left out.
  double area = 0;
  for (size_t i = 0; i < piece.size(); ++i) {
    const DPoint& a = piece[i];
    const DPoint& b = piece[(i + 1) % piece.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(piece.begin(), piece.end());
  if (area != 0) rings->push_back(std::move(piece));
}

// The vertex count grows with the radius between fixed bounds: a radius of 3 gets 32, 100 gets 400
// and 1000 gets 1024.
void AddDisc(Rings* rings, DPoint c, double r) {
  // Enough vertices that no pixel centre falls between the polygon and the
  // circle, up to a bound a device-sized pen still needs.
  int n = (int)std::min(1024.0, std::max(32.0, r * 4));
  std::vector<DPoint> d((size_t)n);
  for (int i = 0; i < n; ++i)
    d[(size_t)i] = DPoint{c.x + r * std::cos(2 * M_PI * i / n), c.y + r * std::sin(2 * M_PI * i / n)};
  AddPiece(rings, std::move(d));
}

// The outline of a geometric pen along device points: a rectangle per
// segment, the pen's caps at the ends of an open figure and its join at
// every corner.
}  // namespace

// Builds overlapping pieces rather than one outline, so the result has to be filled with the
// winding rule. Under the alternate rule the overlaps would become holes.
Rings StrokeRings(const std::vector<DPoint>& p, double width, uint32_t endCap, uint32_t join, bool closed) {
  Rings rings;
  double h = width / 2.0;
  std::vector<DPoint> v;
  // Repeated points are removed, because a segment of no length has no direction and dir would
  // divide by zero. A closed figure that repeats its first point at the end loses the copy for the
  // same reason.
  for (const DPoint& q : p)
    if (v.empty() || q.x != v.back().x || q.y != v.back().y) v.push_back(q);
  if (closed && v.size() > 1 && v.front().x == v.back().x && v.front().y == v.back().y) v.pop_back();
  size_t m = v.size();
  // A figure that shrinks to one point leaves a dot with round caps and nothing with the others.
  if (m < 2) {
    if (m == 1 && endCap == NW_PS_ENDCAP_ROUND) AddDisc(&rings, v[0], h);
    return rings;
  }
  size_t segs = closed ? m : m - 1;
  auto dir = [&](size_t i) {
    const DPoint &a = v[i], &b = v[(i + 1) % m];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    return DPoint{(b.x - a.x) / len, (b.y - a.y) / len};
  };
  for (size_t i = 0; i < segs; ++i) {
    // The vector nn is the segment's normal, half a pen long. From (0,0) to (10,0) with width 4 it
    // is (0,2), so the rectangle spans y from -2 to 2. Square caps lengthen the first and last
    // segments by the same half width, here to x from -2 to 12.
    DPoint a = v[i], b = v[(i + 1) % m], d = dir(i), nn{-d.y * h, d.x * h};
    if (!closed && endCap == NW_PS_ENDCAP_SQUARE) {
      if (i == 0) a = DPoint{a.x - d.x * h, a.y - d.y * h};
      if (i == segs - 1) b = DPoint{b.x + d.x * h, b.y + d.y * h};
    }
    AddPiece(&rings,
             {{a.x + nn.x, a.y + nn.y}, {b.x + nn.x, b.y + nn.y}, {b.x - nn.x, b.y - nn.y}, {a.x - nn.x, a.y - nn.y}});
  }
  if (!closed && endCap == NW_PS_ENDCAP_ROUND) {
    AddDisc(&rings, v[0], h);
    AddDisc(&rings, v[m - 1], h);
  }
  // An open figure has joins only at its inner points, since its ends carry caps. In a closed one
  // each point is a corner, and the index of the segment before point 0 wraps to the last.
  for (size_t k = closed ? 0 : 1; k < (closed ? m : m - 1); ++k) {
    DPoint c = v[k], d1 = dir((k + m - 1) % m), d2 = dir(k);
    if (join == NW_PS_JOIN_ROUND) {
      AddDisc(&rings, c, h);
      continue;
    }
    DPoint n1{-d1.y * h, d1.x * h}, n2{-d2.y * h, d2.x * h};
    // The outer side is the one the next segment turns away from.
    double side = n1.x * d2.x + n1.y * d2.y < 0 ? 1 : -1;
    DPoint o1{c.x + side * n1.x, c.y + side * n1.y}, o2{c.x + side * n2.x, c.y + side * n2.y};
    double sx = n1.x + n2.x, sy = n1.y + n2.y, len = std::hypot(sx, sy);
    // A mitre longer than ten half widths becomes a bevel.
    if (join == NW_PS_JOIN_MITER && len > 2 * h / 10) {
      // The ratio len / (2 * h) is the cosine of half the turn, which puts the tip at h divided by
      // it. For (0,0), (10,0), (10,10) and h = 2, the outer corners are (10,-2) and (12,0), len is
      // 2.83, reach is 2.83 and the tip is (12,-2). A full reversal has len 0 and takes the bevel
      // branch, so the division is not reached.
      double reach = h / (len / (2 * h));
      DPoint tip{c.x + side * sx / len * reach, c.y + side * sy / len * reach};
      AddPiece(&rings, {c, o1, tip, o2});
    } else {
      AddPiece(&rings, {c, o1, o2});
    }
  }
  return rings;
}

// Expects device coordinates with the viewport already added. Geometric pens wider than one pixel
// become filled outlines with caps and joins, and their dash style plays no part there; other pens
// go through LineDrawer.
void StrokeFigure(NWHDC dc, const Surface& s, const NWPoint* dev, int n, bool closed) {
  if (!HasPen(dc) || n < 1) return;
  const Pen& pen = dc->pen->pen;
  if (pen.geometric && pen.width > 1) {
    std::vector<DPoint> pts((size_t)n);
    for (int i = 0; i < n; ++i) pts[(size_t)i] = DPoint{(double)dev[i].x, (double)dev[i].y};
    FillRingsDevice(s, StrokeRings(pts, pen.width, pen.endCap, pen.join, closed), true, ColorOf(dc, pen.color),
                    dc->rop2);
    return;
  }
  // Growing the box by the full pen width leaves room for the pen's square around each point, so
  // the mask loses only what the clip removes.
  LineDrawer ld(dc, s, BoundsOf(dev, n, pen.width, s, NWPoint{0, 0}));
  int last = closed ? n : n - 1;
  for (int i = 0; i < last; ++i) {
    const NWPoint& a = dev[i];
    const NWPoint& b = dev[(i + 1) % n];
    ld.segment(a.x, a.y, b.x, b.y);
  }
  // A closed figure ends where it began, so a wide pen stamps its last square there.
  const NWPoint& e = dev[closed ? 0 : n - 1];
  ld.finish(e.x, e.y);
}

namespace {

// Adds the viewport and passes the points on. Points that already include it must go to
// StrokeFigure directly, or be drawn with the viewport set to zero as NWRectangle does.
void StrokeClosedOrOpen(NWHDC dc, const Surface& s, const NWPoint* pts, int n, bool closed) {
  if (!HasPen(dc) || n < 1) return;
  std::vector<NWPoint> dev((size_t)n);
  for (int i = 0; i < n; ++i) dev[(size_t)i] = NWPoint{pts[i].x + dc->viewport.x, pts[i].y + dc->viewport.y};
  StrokeFigure(dc, s, dev.data(), n, closed);
}

// Area averaging for stretching: each destination pixel is the mean of
// the source area it covers, weighted by how much of each source pixel
// lies inside. Source rows are decoded and filtered across once each.
class AreaFilter {
 public:
  // Expects positive sizes and a source top counted from the top of the picture; mirroring is left
  // to the caller. The column weights are the same for each row, so they are worked out once here.
  AreaFilter(NWHDC dc, const NWBitmapInfo* info, const uint8_t* bits, uint32_t usage, int sx, int top, int sw, int sh,
             int dw, int dh)
      : dc_(dc),
        info_(info),
        bits_(bits),
        usage_(usage),
        top_(top),
        dh_(dh),
        sh_(sh),
        dibW_(info->bmiHeader.biWidth),
        dibH_(info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight),
        decoded_((size_t)dibW_),
        acc_((size_t)dw * 3) {
    Spread(sx, sw, dw, dibW_, &cols_);
  }
  // One destination row (top-down index); false when no source row
  // reaches it.
  bool row(int r, uint32_t* out) {
    std::vector<Tap> rows;
    Spread(top_, sh_, dh_, dibH_, &rows, r);
    if (rows.empty()) return false;
    std::fill(acc_.begin(), acc_.end(), 0.0f);
    float total = 0;
    for (const Tap& t : rows) {
      const std::vector<float>& line = Across(t.src);
      for (size_t i = 0; i < acc_.size(); ++i) acc_[i] += t.w * line[i];
      total += t.w;
    }
    size_t dw = acc_.size() / 3;
    for (size_t i = 0; i < dw; ++i) {
      // Dividing by the total weight keeps the brightness right when part of the area lies outside
      // the DIB, and adding 0.5 rounds to the nearest value.
      auto ch = [&](size_t c) { return (uint32_t)std::min(255.0f, acc_[3 * i + c] / total + 0.5f); };
      out[i] = ch(0) << 16 | ch(1) << 8 | ch(2);
    }
    return true;
  }

 private:
  struct Tap {
    int dst, src;
    float w;
  };
  // The source pixels under each destination pixel (or under only, when
  // given, destination pixel `only`), cut to [0, limit).
  static void Spread(int s0, int sn, int dn, int limit, std::vector<Tap>* taps, int only = -1) {
    // Lists each overlap between a destination pixel and a source pixel. Three source pixels onto
    // two give a scale of 1.5: destination 0 takes all of source 0 and half of 1, destination 1
    // takes the other half of 1 and all of 2. Overlaps below 1e-9 are treated as rounding noise.
    taps->clear();
    double scale = (double)sn / dn;
    for (int d = only < 0 ? 0 : only; d < (only < 0 ? dn : only + 1); ++d) {
      double a = s0 + d * scale, b = s0 + (d + 1) * scale;
      for (int sp = (int)std::floor(a); sp < b; ++sp) {
        double w = std::min(b, sp + 1.0) - std::max(a, (double)sp);
        if (w > 1e-9 && sp >= 0 && sp < limit) taps->push_back(Tap{d, sp, (float)w});
      }
    }
  }
  // Filters one source row across to the destination width, keeping the two latest results, since
  // neighbouring destination rows often share a source row. The reference points into the cache
  // and must be used before later calls replace that slot.
  const std::vector<float>& Across(int src) {
    for (auto& c : cache_)
      if (c.first == src) return c.second;
    auto& slot = cache_[next_++ % 2];
    slot.first = src;
    slot.second.assign(acc_.size(), 0.0f);
    std::vector<float> weight(acc_.size() / 3, 0.0f);
    if (DibRow(dc_, info_, bits_, src, 0, dibH_, usage_, decoded_.data()))
      for (const Tap& t : cols_) {
        uint32_t p = decoded_[(size_t)t.src];
        float* o = &slot.second[(size_t)t.dst * 3];
        o[0] += t.w * (float)((p >> 16) & 0xff);
        o[1] += t.w * (float)((p >> 8) & 0xff);
        o[2] += t.w * (float)(p & 0xff);
        weight[(size_t)t.dst] += t.w;
      }
    // Columns partly outside the DIB are divided by the weight they did get. Columns with none
    // stay black, which also avoids dividing by zero.
    for (size_t i = 0; i < weight.size(); ++i)
      if (weight[i] > 0)
        for (int c = 0; c < 3; ++c) slot.second[3 * i + (size_t)c] /= weight[i];
    return slot.second;
  }

  NWHDC dc_;
  const NWBitmapInfo* info_;
  const uint8_t* bits_;
  uint32_t usage_;
  int top_, dh_, sh_, dibW_, dibH_;
  std::vector<uint32_t> decoded_;
  std::vector<float> acc_;
  std::vector<Tap> cols_;
  // Starts with -1 as the row number, which matches no request because Spread drops negative
  // source rows.
  std::pair<int, std::vector<float>> cache_[2] = {{-1, {}}, {-1, {}}};
  unsigned next_ = 0;
};

enum RopKind { ROP_BAD, ROP_S, ROP_DorS, ROP_DandS, ROP_DxorS, ROP_notD, ROP_0, ROP_1, ROP_P };

// Only the listed raster codes are supported; others become ROP_BAD, which the blit calls refuse.
RopKind RopOf(uint32_t rop) {
  switch (rop) {
    case NW_SRCCOPY:
      return ROP_S;
    case NW_SRCPAINT:
      return ROP_DorS;
    case NW_SRCAND:
      return ROP_DandS;
    case NW_SRCINVERT:
      return ROP_DxorS;
    case NW_DSTINVERT:
      return ROP_notD;
    case NW_BLACKNESS:
      return ROP_0;
    case NW_WHITENESS:
      return ROP_1;
    case NW_PATCOPY:
      return ROP_P;
  }
  return ROP_BAD;
}

// Inverting sets the unused top byte as well, so the result is cut back to 24 bits.
inline uint32_t Rop3(RopKind k, uint32_t d, uint32_t s, uint32_t p) {
  switch (k) {
    case ROP_S:
      return s;
    case ROP_DorS:
      return d | s;
    case ROP_DandS:
      return d & s;
    case ROP_DxorS:
      return d ^ s;
    case ROP_notD:
      return ~d & 0xffffff;
    case ROP_0:
      return 0;
    case ROP_1:
      return 0xffffff;
    case ROP_P:
      return p;
    default:
      return d;
  }
}

// Writes source rows (image pixels, one row at a time) to the destination
// rectangle of device coordinates with the raster operation.
void BlitRows(NWHDC dst, const Surface& ds, int x, int y, int w, int h, RopKind k,
              const std::function<const uint32_t*(int row)>& srcRow) {
  // A DC without a usable brush supplies 0 as the pattern, so a pattern copy paints black.
  uint32_t pat = HasBrush(dst) ? ColorOf(dst, dst->brush->brushColor) : 0;
  int ix0 = std::max(x + ds.ox, ds.clip.left), ix1 = std::min(x + w + ds.ox, ds.clip.right);
  int iy0 = std::max(y + ds.oy, ds.clip.top), iy1 = std::min(y + h + ds.oy, ds.clip.bottom);
  bool needSrc = k == ROP_S || k == ROP_DorS || k == ROP_DandS || k == ROP_DxorS;
  for (int iy = iy0; iy < iy1; ++iy) {
    // The row number counts from the top of the unclipped rectangle, so callers can map it to the
    // source without knowing the clip. A null row is skipped only when the operation reads the
    // source; inverting or filling goes on without one.
    const uint32_t* src = srcRow(iy - ds.oy - y);
    if (!src && needSrc) continue;
    uint32_t* d = ds.img->row(iy);
    // The source index is measured from the rectangle's left edge: with x = 5, an offset of 2 and
    // a clip starting at 10, the first pixel read is 10 - 2 - 5 = 3. The direct copy needs source
    // memory that does not overlap the destination, which is why NWBitBlt takes a snapshot.
    ClipSpans(ds, iy, ix0, ix1, [&](int l, int r) {
      if (k == ROP_S) {
        std::memcpy(d + l, src + (l - ds.ox - x), (size_t)(r - l) * 4);
        return;
      }
      for (int ix = l; ix < r; ++ix) d[ix] = Rop3(k, d[ix], src ? src[ix - ds.ox - x] : 0, pat);
    });
  }
}

}  // namespace

// Allocates an object and enters it in the set of live ones, without which IsLiveObject would
// reject the handle. Pens raise both the live count and the running total.
NWGdiObject* NewObject(int kind) {
  auto* o = new NWGdiObject;
  o->kind = kind;
  G().objects.insert(o);
  if (kind == OBJ_PEN) {
    ++S().counters[NW_COUNT_PENS];
    ++S().counters[NW_COUNT_PENS_CREATED];
  }
  return o;
}

// Looks the pointer up without reading it, so a freed handle is harmless here. A null handle
// returns false but records no error.
bool IsLiveDC(NWHDC hdc) {
  if (hdc && G().dcs.count(hdc)) return true;
  if (hdc) SetError(NW_ERROR_INVALID_HANDLE);
  return false;
}

// Kind 0 accepts an object of whatever kind. Null returns false and leaves the last error alone,
// while an unknown pointer or the wrong kind sets it.
bool IsLiveObject(NWHGDIOBJ obj, int kind) {
  if (!obj) return false;
  // Only a pointer known to be one of ours is read.
  GdiState& g = G();
  bool ours =
      g.objects.count(obj) || (obj >= g.stock && obj < g.stock + 18) || obj == &g.defaultBitmap || IsSysColorBrush(obj);
  if (ours && (kind == 0 || obj->kind == kind)) return true;
  SetError(NW_ERROR_INVALID_HANDLE);
  return false;
}

// Finds the pixels a DC draws on, how device coordinates map to them, and the area that may
// change. It returns false when there is nothing to draw on, as for the screen DC; several drawing
// calls count that as success.
bool GetSurface(NWHDC hdc, Surface* s) {
  if (!IsLiveDC(hdc)) return false;
  if (hdc->wnd) {
    if (!IsLive(hdc->wnd)) return false;
    NWRect in = ClientInsets(hdc->wnd), cr;
    NWGetClientRect(hdc->wnd, &cr);
    // The window's image includes its frame, so client point (0,0) lies at the client insets, and
    // the clip keeps drawing off the frame.
    s->img = &hdc->wnd->image;
    s->ox = in.left;
    s->oy = in.top;
    s->clip = NWRect{in.left, in.top, in.left + cr.right, in.top + cr.bottom};
  } else if (hdc->bitmap) {
    // Has to come before the pixels are used: it fetches what the caller put in the bits and marks
    // the image as the newer copy.
    DibSectionIn(hdc->bitmap);
    s->img = &hdc->bitmap->bitmap;
    s->ox = s->oy = 0;
    s->clip = NWRect{0, 0, s->img->w, s->img->h};
  } else {
    return false;
  }
  s->rgn = nullptr;
  if (hdc->hasClip) {
    // A clip region without rectangles hides everything; that is different from having no clip at
    // all.
    const NWRect& c = hdc->clip.rects.empty() ? NWRect{0, 0, 0, 0} : hdc->clip.box;
    s->clip = Intersect(s->clip, NWRect{c.left + s->ox, c.top + s->oy, c.right + s->ox, c.bottom + s->oy});
    // A single rectangle is fully described by the clip box, so the region itself is attached only
    // when there are more.
    if (hdc->clip.rects.size() > 1) s->rgn = &hdc->clip;
  }
  if (hdc->hasPaintClip)
    s->clip = Intersect(s->clip, NWRect{hdc->paintClip.left + s->ox, hdc->paintClip.top + s->oy,
                                        hdc->paintClip.right + s->ox, hdc->paintClip.bottom + s->oy});
  // The last cut is to the image itself. Later code writes to rows without further checks and
  // relies on this.
  s->clip = Intersect(s->clip, NWRect{0, 0, s->img->w, s->img->h});
  // Whatever reaches for a window's pixels may change them.
  if (hdc->wnd) Damage(hdc->wnd, &s->clip);
  return true;
}

// Turns a colour reference into a pixel. A top byte of 1 means a palette index: 0x01000003 is
// entry 3 of the DC's palette, or black when there is no such entry. Other values lose their top
// byte and are taken as plain colours.
uint32_t ColorOf(NWHDC hdc, NWCOLORREF c) {
  if ((c >> 24) == 1) {
    unsigned i = c & 0xffff;
    NWGdiObject* pal = hdc ? hdc->palette : nullptr;
    if (pal && i < pal->palette.size())
      return ((uint32_t)pal->palette[i].peRed << 16) | ((uint32_t)pal->palette[i].peGreen << 8) |
             pal->palette[i].peBlue;
    return 0;
  }
  return ToPixel(c & 0xffffff);
}

// Combines the destination d with the pen p bit by bit. Codes not listed, among them the plain
// copy, give p. The final mask clears the top byte that the inversions set.
uint32_t ApplyRop2(int rop, uint32_t d, uint32_t p) {
  uint32_t r;
  switch (rop) {
    case NW_R2_BLACK:
      r = 0;
      break;
    case NW_R2_NOTMERGEPEN:
      r = ~(d | p);
      break;
    case NW_R2_MASKNOTPEN:
      r = d & ~p;
      break;
    case NW_R2_NOTCOPYPEN:
      r = ~p;
      break;
    case NW_R2_MASKPENNOT:
      r = p & ~d;
      break;
    case NW_R2_NOT:
      r = ~d;
      break;
    case NW_R2_XORPEN:
      r = d ^ p;
      break;
    case NW_R2_NOTMASKPEN:
      r = ~(d & p);
      break;
    case NW_R2_MASKPEN:
      r = d & p;
      break;
    case NW_R2_NOTXORPEN:
      r = ~(d ^ p);
      break;
    case NW_R2_NOP:
      r = d;
      break;
    case NW_R2_MERGENOTPEN:
      r = d | ~p;
      break;
    case NW_R2_MERGEPENNOT:
      r = p | ~d;
      break;
    case NW_R2_MERGEPEN:
      r = d | p;
      break;
    case NW_R2_WHITE:
      r = 0xffffff;
      break;
    default:
      r = p;
      break;
  }
  return r & 0xffffff;
}

void FillDevice(const Surface& s, NWRect r, uint32_t px, int rop) {
  r = Intersect(NWRect{r.left + s.ox, r.top + s.oy, r.right + s.ox, r.bottom + s.oy}, s.clip);
  if (RectEmpty(r)) return;
  auto fill = [&](const NWRect& q) {
    for (int y = q.top; y < q.bottom; ++y) {
      uint32_t* d = s.img->row(y);
      // The plain copy does not depend on the old pixels, so whole spans can be filled at once.
      if (rop == NW_R2_COPYPEN) {
        std::fill(d + q.left, d + q.right, px);
        continue;
      }
      for (int x = q.left; x < q.right; ++x) d[x] = ApplyRop2(rop, d[x], px);
    }
  };
  if (!s.rgn) {
    fill(r);
    return;
  }
  // Rectangles of the clip region, moved to the image, each cut to r.
  const auto& v = s.rgn->rects;
  // Relies on the region's rectangles being sorted from top to bottom. It skips those that end at
  // or above r: with bands 0-10, 10-20 and 20-30 and a top of 20, the search lands on the third.
  // The loop then stops at the first one that starts below r.
  auto it = std::upper_bound(v.begin(), v.end(), r.top - s.oy, [](int q, const NWRect& c) { return q < c.bottom; });
  for (; it != v.end() && it->top + s.oy < r.bottom; ++it)
    fill(Intersect(r, NWRect{it->left + s.ox, it->top + s.oy, it->right + s.ox, it->bottom + s.oy}));
}

// Frees the DC a window kept for itself, which NWReleaseDC and NWDeleteDC leave alone. Clearing
// the pointer makes a second call do nothing.
void FreeWindowDC(NWWindow* w) {
  if (w->ownDC) FreeDC(w->ownDC);
  w->ownDC = nullptr;
}

NWHFONT DefaultGuiFont() { return NWGetStockObject(NW_DEFAULT_GUI_FONT); }

}  // namespace nw

using namespace nw;

NWHDC NWGetDC(NWHWND hwnd) {
  if (!hwnd) return NewDC(nullptr);  // the screen: answers questions, draws nowhere
  if (!IsLive(hwnd)) return nullptr;
  if (Own(hwnd)) {
    // Such a window gets the same DC on each call, so the pens, colours and origin set earlier are
    // still there. Other windows get a fresh DC with default settings, which the caller has to
    // release.
    if (!hwnd->ownDC) {
      hwnd->ownDC = NewDC(hwnd);
      hwnd->ownDC->own = true;
    }
    // A paint left without EndPaint (a trap unwinding through the window
    // procedure) must not keep clipping later drawing.
    hwnd->ownDC->hasPaintClip = false;
    return hwnd->ownDC;
  }
  return NewDC(hwnd);
}

NWHDC NWCreateIC(const char* driver) {
  (void)driver;
  return NewDC(nullptr);
}

int NWReleaseDC(NWHWND hwnd, NWHDC hdc) {
  (void)hwnd;
  if (!IsLiveDC(hdc)) return 0;
  // A window's own DC is not freed here and keeps its state; the call still reports success.
  if (hdc->own) return 1;
  FreeDC(hdc);
  return 1;
}

NWHDC NWCreateCompatibleDC(NWHDC hdc) {
  (void)hdc;
  NWDevCtx* dc = NewDC(nullptr);
  // The small default bitmap gives the DC something to draw on, and also marks it as one that
  // accepts bitmaps: NWSelectObject refuses a bitmap when this slot is empty.
  Select(dc->bitmap, &G().defaultBitmap);
  return dc;
}

int NWDeleteDC(NWHDC hdc) {
  if (!IsLiveDC(hdc) || hdc->own) return 0;
  FreeDC(hdc);
  return 1;
}

int NWSaveDC(NWHDC hdc) {
  if (!IsLiveDC(hdc)) return 0;
  // The initialiser follows the order of the members of Saved, so a new member has to be added at
  // the same place in both. The selected bitmap and the stretch mode are not part of a saved
  // state.
  auto s = std::make_shared<NWDevCtx::Saved>(
      NWDevCtx::Saved{hdc->pen, hdc->brush, hdc->font, hdc->palette, hdc->rop2, hdc->textColor, hdc->bkColor,
                      hdc->bkMode, hdc->polyFill, hdc->textAlign, hdc->pos, hdc->viewport, hdc->hasClip, hdc->clip});
  // Saved objects stay alive while a saved state refers to them.
  for (NWGdiObject* o : {s->pen, s->brush, s->font, s->palette})
    if (o) ++o->selected;
  hdc->saved.push_back(s);
  // The returned level counts from 1 and can be passed to NWRestoreDC.
  return (int)hdc->saved.size();
}

int NWRestoreDC(NWHDC hdc, int saved) {
  if (!IsLiveDC(hdc) || hdc->saved.empty()) return 0;
  int n = (int)hdc->saved.size();
  // A positive number names a level, a negative one counts back from the latest. With three saved
  // states, 1 means index 0 and -1 means index 2; 0 becomes -1 and is refused.
  int idx = saved < 0 ? n + saved : saved - 1;
  if (idx < 0 || idx >= n) return 0;
  auto s = hdc->saved[(size_t)idx];
  for (int i = n - 1; i >= idx; --i) {
    auto& t = hdc->saved[(size_t)i];
    for (NWGdiObject* o : {t->pen, t->brush, t->font, t->palette})
      if (o && o != s->pen && o != s->brush && o != s->font && o != s->palette) Deselect(o);
  }
  // The objects are selected while the saved state still holds its references, and those are
  // dropped only afterwards. In the other order an object waiting for deletion could be freed just
  // before it is selected.
  Select(hdc->pen, s->pen);
  Select(hdc->brush, s->brush);
  Select(hdc->font, s->font);
  Select(hdc->palette, s->palette);
  for (NWGdiObject* o : {s->pen, s->brush, s->font, s->palette}) Deselect(o);
  hdc->rop2 = s->rop2;
  hdc->textColor = s->textColor;
  hdc->bkColor = s->bkColor;
  hdc->bkMode = s->bkMode;
  hdc->polyFill = s->polyFill;
  hdc->textAlign = s->textAlign;
  hdc->pos = s->pos;
  hdc->viewport = s->viewport;
  hdc->hasClip = s->hasClip;
  hdc->clip = s->clip;
  // The restored state and those saved after it are gone, so each can be restored only once.
  hdc->saved.resize((size_t)idx);
  return 1;
}

int NWGetDeviceCaps(NWHDC hdc, int index) {
  if (!IsLiveDC(hdc)) return 0;
  int printed = 0;
  // A printer answers first; what it does not handle falls through to the display values.
  if (hdc->print && PrintDeviceCaps(hdc, index, &printed)) return printed;
  // A DC with a bitmap reports 32 bits whatever the display depth, since its pixels are stored
  // that way.
  int depth = hdc->bitmap ? 32 : S().depth;
  switch (index) {
    case NW_HORZRES:
    case NW_PHYSICALWIDTH:
      return S().screenW;
    case NW_VERTRES:
    case NW_PHYSICALHEIGHT:
      return S().screenH;
    case NW_PHYSICALOFFSETX:
    case NW_PHYSICALOFFSETY:
      return 0;
    case NW_LOGPIXELSX:
    case NW_LOGPIXELSY:
      return 96;
    case NW_BITSPIXEL:
      return depth;
    case NW_PLANES:
      return 1;
    case NW_NUMCOLORS:
      return depth == 8 ? 20 : -1;
    case NW_RASTERCAPS:
      return (int)(NW_RC_BITBLT | NW_RC_BITMAP64 | NW_RC_DI_BITMAP | NW_RC_STRETCHDIB) |
             (depth == 8 ? (int)NW_RC_PALETTE : 0);
    case NW_SIZEPALETTE:
      return 256;
    case NW_NUMRESERVED:
      return 20;
  }
  SetError(NW_ERROR_INVALID_PARAMETER);
  return 0;
}

// Only the mapping of one unit to one pixel exists, so the previous mode is always the same one.
int NWSetMapMode(NWHDC hdc, int mode) {
  if (!IsLiveDC(hdc)) return 0;
  if (mode != NW_MM_TEXT) {
    SetError(NW_ERROR_NOT_SUPPORTED);
    return 0;
  }
  return NW_MM_TEXT;
}

int NWGetMapMode(NWHDC hdc) { return IsLiveDC(hdc) ? (int)NW_MM_TEXT : 0; }

NWHPEN NWCreatePen(uint32_t style, int width, NWCOLORREF color) {
  if (style > NW_PS_INSIDEFRAME) return nullptr;
  NWGdiObject* o = NewObject(OBJ_PEN);
  // Widths of 0 or less become 1, so later code can count on at least one pixel.
  o->pen = Pen{style, std::max(width, 1), color, false, 0, 0};
  return o;
}

NWHPEN NWCreatePenIndirect(const NWLogPen* pen) {
  return pen ? NWCreatePen(pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

NWHPEN NWExtCreatePen(uint32_t style, uint32_t width, const NWLogBrush* brush, uint32_t styleCount,
                      const uint32_t* styles) {
  (void)styles;
  // One style word carries four separate fields: the dash style, the cap, the join and the
  // cosmetic or geometric type.
  uint32_t kind = style & NW_PS_STYLE_MASK, cap = style & NW_PS_ENDCAP_MASK, join = style & NW_PS_JOIN_MASK;
  bool geometric = (style & NW_PS_TYPE_MASK) == NW_PS_GEOMETRIC;
  // A cosmetic pen must be exactly one pixel wide, and custom dash lists are refused. The upper
  // limit on the width is there because it is stored as an int.
  bool ok = brush && kind <= NW_PS_INSIDEFRAME && cap <= NW_PS_ENDCAP_FLAT && join <= NW_PS_JOIN_MITER &&
            (style & NW_PS_TYPE_MASK) <= NW_PS_GEOMETRIC && (geometric || width == 1) && styleCount == 0 &&
            width <= (uint32_t)INT32_MAX;
  if (!ok) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (brush->lbStyle != NW_BS_SOLID && brush->lbStyle != NW_BS_NULL) {
    SetError(NW_ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  NWGdiObject* o = NewObject(OBJ_PEN);
  // A null brush turns the pen into a null pen, which HasPen then reports as no pen at all.
  o->pen = Pen{brush->lbStyle == NW_BS_NULL ? (uint32_t)NW_PS_NULL : kind,
               std::max((int)width, 1),
               brush->lbColor,
               geometric,
               cap,
               join};
  return o;
}

NWHBRUSH NWCreateSolidBrush(NWCOLORREF color) {
  NWGdiObject* o = NewObject(OBJ_BRUSH);
  o->brushColor = color;
  return o;
}

NWHBITMAP NWCreateBitmap(int width, int height) {
  // The area is computed in 64 bits and limited to 2^28 pixels. Failure returns null without
  // setting an error, so callers that need one set it themselves, as NWCreateBitmapEx does.
  if (width <= 0 || height <= 0 || (int64_t)width * height > (int64_t)1 << 28) return nullptr;
  NWGdiObject* o = NewObject(OBJ_BITMAP);
  o->bitmap.resize(width, height, 0);
  return o;
}

NWHBITMAP NWCreateCompatibleBitmap(NWHDC hdc, int width, int height) {
  (void)hdc;
  return NWCreateBitmap(width, height);
}

int NWGetObjectBitmap(NWHBITMAP bitmap, NWBitmapDesc* desc) {
  if (!IsLiveObject(bitmap, OBJ_BITMAP) || !desc) return 0;
  *desc = NWBitmapDesc{bitmap->bitmap.w, bitmap->bitmap.h, bitmap->bitmapDepth};
  return 1;
}

NWHGDIOBJ NWGetStockObject(int index) {
  InitStock();
  if (index < 0 || index >= 18 || G().stock[index].kind == 0) return nullptr;
  return &G().stock[index];
}

// Puts the object in the slot for its kind and returns the one it replaces. Objects already
// waiting for deletion are refused. Palettes are refused too; they go through NWSelectPalette.
NWHGDIOBJ NWSelectObject(NWHDC hdc, NWHGDIOBJ object) {
  if (!IsLiveDC(hdc) || !IsLiveObject(object, 0) || object->deletePending) return nullptr;
  NWGdiObject* old = nullptr;
  switch (object->kind) {
    case OBJ_PEN:
      old = hdc->pen;
      Select(hdc->pen, object);
      break;
    case OBJ_BRUSH:
      old = hdc->brush;
      Select(hdc->brush, object);
      break;
    case OBJ_FONT:
      old = hdc->font;
      Select(hdc->font, object);
      break;
    case OBJ_BITMAP:
      // Bitmaps fit only DCs made for them: a window DC has its own image, and a screen DC has an
      // empty slot.
      if (hdc->wnd || !hdc->bitmap) return nullptr;
      old = hdc->bitmap;
      Select(hdc->bitmap, object);
      break;
    case OBJ_REGION:
      // A region is not kept as a selected object. The clip call's integer result is returned in
      // the shape of a handle and must not be used as one.
      return (NWHGDIOBJ)(intptr_t)NWSelectClipRgn(hdc, object);
    default:
      return nullptr;
  }
  if (hdc->meta) MetaSelect(hdc, object);
  return old;
}

int NWDeleteObject(NWHGDIOBJ object) {
  if (!IsLiveObject(object, 0)) return 0;
  // Deleting a stock object succeeds and changes nothing.
  if (object->stock) return 1;
  MetaForget(object);
  if (object->selected > 0) {
    // An object still selected, or held by a saved state, stays usable there and is freed by the
    // Deselect that drops its last reference.
    object->deletePending = true;
    return 1;
  }
  FreeObject(object);
  return 1;
}

int NWSetROP2(NWHDC hdc, int rop) {
  if (!IsLiveDC(hdc) || rop < (int)NW_R2_BLACK || rop > (int)NW_R2_WHITE) return 0;
  int old = hdc->rop2;
  hdc->rop2 = rop;
  return old;
}

int NWGetROP2(NWHDC hdc) { return IsLiveDC(hdc) ? hdc->rop2 : 0; }

NWCOLORREF NWSetTextColor(NWHDC hdc, NWCOLORREF color) {
  // Failure has its own value because 0 is a real colour, black.
  if (!IsLiveDC(hdc)) return NW_CLR_INVALID;
  if (hdc->meta) MetaValue(hdc, NW_EMR_SETTEXTCOLOR, color);
  NWCOLORREF old = hdc->textColor;
  hdc->textColor = color;
  return old;
}

NWCOLORREF NWSetBkColor(NWHDC hdc, NWCOLORREF color) {
  if (!IsLiveDC(hdc)) return NW_CLR_INVALID;
  if (hdc->meta) MetaValue(hdc, NW_EMR_SETBKCOLOR, color);
  NWCOLORREF old = hdc->bkColor;
  hdc->bkColor = color;
  return old;
}

int NWSetBkMode(NWHDC hdc, int mode) {
  if (!IsLiveDC(hdc) || (mode != NW_OPAQUE && mode != NW_TRANSPARENT)) return 0;
  if (hdc->meta) MetaValue(hdc, NW_EMR_SETBKMODE, (uint32_t)mode);
  int old = hdc->bkMode;
  hdc->bkMode = mode;
  return old;
}

int NWSetPolyFillMode(NWHDC hdc, int mode) {
  if (!IsLiveDC(hdc) || (mode != NW_ALTERNATE && mode != NW_WINDING)) return 0;
  if (hdc->meta) MetaValue(hdc, NW_EMR_SETPOLYFILLMODE, (uint32_t)mode);
  int old = hdc->polyFill;
  hdc->polyFill = mode;
  return old;
}

uint32_t NWSetTextAlign(NWHDC hdc, uint32_t align) {
  if (!IsLiveDC(hdc)) return 0;
  if (hdc->meta) MetaValue(hdc, NW_EMR_SETTEXTALIGN, align);
  uint32_t old = hdc->textAlign;
  hdc->textAlign = align;
  return old;
}

int NWSetViewportOrgEx(NWHDC hdc, int x, int y, NWPoint* old) {
  if (!IsLiveDC(hdc)) return 0;
  // The origin is added to coordinates when something is drawn, so a change affects later calls
  // only.
  if (old) *old = hdc->viewport;
  hdc->viewport = NWPoint{x, y};
  return 1;
}

int NWMoveToEx(NWHDC hdc, int x, int y, NWPoint* old) {
  if (!IsLiveDC(hdc)) return 0;
  NWPoint to{x, y};
  if (hdc->meta) MetaPoints(hdc, NW_EMR_MOVETOEX, &to, 1);
  if (old) *old = hdc->pos;
  hdc->pos = NWPoint{x, y};
  // While recording, a move starts a new open figure of one point, which later lines extend.
  if (Recording(hdc)) RecordFigure(hdc, &hdc->pos, 1, false);
  return 1;
}

int NWLineTo(NWHDC hdc, int x, int y) {
  if (!IsLiveDC(hdc)) return 0;
  NWPoint to{x, y};
  if (hdc->meta) MetaPoints(hdc, NW_EMR_LINETO, &to, 1);
  Surface s;
  NWPoint from = hdc->pos;
  // The position moves before anything is drawn, so it is right for the next call on each of the
  // paths below, even when there is no pen or no surface.
  hdc->pos = NWPoint{x, y};
  if (Recording(hdc)) {
    RecordLineTo(hdc, from, hdc->pos);
    return 1;
  }
  NWPoint pts[2] = {from, NWPoint{x, y}};
  if (hdc->print) return PrintLines(hdc, pts, 2);
  if (!GetSurface(hdc, &s) || !HasPen(hdc)) return 1;
  // A thin pen leaves the end pixel out, so in a chain of lines the shared pixel is drawn once, by
  // the line that starts there.
  StrokeClosedOrOpen(hdc, s, pts, 2, false);
  return 1;
}

// Draws an open figure and leaves the current position alone, unlike NWPolylineTo.
int NWPolyline(NWHDC hdc, const NWPoint* points, int count) {
  if (!IsLiveDC(hdc) || !points || count < 2) return 0;
  if (hdc->meta) MetaPoints(hdc, NW_EMR_POLYLINE, points, count);
  ++S().counters[NW_COUNT_POLYLINE_CALLS];
  S().counters[NW_COUNT_POLYLINE_POINTS] += count;
  if (Recording(hdc)) {
    RecordFigure(hdc, points, count, false);
    return 1;
  }
  if (hdc->print) return PrintLines(hdc, points, count);
  Surface s;
  if (GetSurface(hdc, &s)) StrokeClosedOrOpen(hdc, s, points, count, false);
  return 1;
}

int NWPolyPolygon(NWHDC hdc, const NWPoint* points, const int* counts, int polygons) {
  if (!IsLiveDC(hdc) || !points || !counts || polygons <= 0) return 0;
  // All counts are checked before anything is drawn or recorded, so a bad one cannot leave half a
  // figure behind.
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 2) return 0;
  if (Recording(hdc)) {
    for (int i = 0, at = 0; i < polygons; at += counts[i++]) RecordFigure(hdc, points + at, counts[i], true);
    return 1;
  }
  if (hdc->print) return PrintPolyPolygon(hdc, points, counts, polygons);
  Surface s;
  if (!GetSurface(hdc, &s)) return 1;
  // The area is filled first and the outlines go on top. All rings are filled in one pass, since
  // the fill rule has to see them together to leave holes.
  if (HasBrush(hdc)) {
    FillRingsDevice(s, DeviceRings(hdc, points, counts, polygons), hdc->polyFill == NW_WINDING,
                    ColorOf(hdc, hdc->brush->brushColor), hdc->rop2);
  }
  for (int i = 0, at = 0; i < polygons; at += counts[i++]) StrokeClosedOrOpen(hdc, s, points + at, counts[i], true);
  return 1;
}

int NWPolygon(NWHDC hdc, const NWPoint* points, int count) {
  // NWPolyPolygon writes nothing to a metafile, so the polygon is recorded here. The conditions
  // repeat those of the call below, which keeps refused polygons out of the record.
  if (IsLiveDC(hdc) && hdc->meta && points && count >= 2) MetaPoints(hdc, NW_EMR_POLYGON, points, count);
  return NWPolyPolygon(hdc, points, &count, 1);
}

int NWPolylineTo(NWHDC hdc, const NWPoint* points, int count) {
  if (!IsLiveDC(hdc) || !points || count < 1) return 0;
  if (hdc->meta) MetaPoints(hdc, NW_EMR_POLYLINETO, points, count);
  // The current position becomes the first point, so count points give count segments. The last of
  // them is the new position.
  std::vector<NWPoint> all(1, hdc->pos);
  all.insert(all.end(), points, points + count);
  hdc->pos = points[count - 1];
  if (Recording(hdc)) {
    for (int i = 0; i < count; ++i) RecordLineTo(hdc, all[(size_t)i], all[(size_t)i + 1]);
    return 1;
  }
  if (hdc->print) return PrintLines(hdc, all.data(), (int)all.size());
  Surface s;
  if (GetSurface(hdc, &s)) StrokeClosedOrOpen(hdc, s, all.data(), (int)all.size(), false);
  return 1;
}

int NWRectangle(NWHDC hdc, int left, int top, int right, int bottom) {
  if (!IsLiveDC(hdc)) return 0;
  if (Recording(hdc)) {
    NWPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    RecordFigure(hdc, corners, 4, true);
    return 1;
  }
  // Corners may come in either order. The right and bottom edges are exclusive, as in the other
  // rectangles here.
  NWRect r{std::min(left, right) + hdc->viewport.x, std::min(top, bottom) + hdc->viewport.y,
           std::max(left, right) + hdc->viewport.x, std::max(top, bottom) + hdc->viewport.y};
  if (hdc->print) return PrintRectangle(hdc, r);
  Surface s;
  if (!GetSurface(hdc, &s)) return 1;
  if (!HasPen(hdc)) {
    // Without a pen the filled area ends one pixel short on the right and
    // at the bottom, where the outline would have been.
    if (HasBrush(hdc))
      FillDevice(s, NWRect{r.left, r.top, r.right - 1, r.bottom - 1}, ColorOf(hdc, hdc->brush->brushColor), hdc->rop2);
    return 1;
  }
  const Pen& p = hdc->pen->pen;
  int w = p.width;
  NWRect outer, inner;
  PenFrame(p, r, &outer, &inner);
  if (HasBrush(hdc) && !RectEmpty(inner)) FillDevice(s, inner, ColorOf(hdc, hdc->brush->brushColor), hdc->rop2);
  // A thin dashed pen needs the dash logic of the line drawer, so the border is stroked as a
  // closed figure through the last pixels inside the rectangle. Wider dashed pens fall through and
  // get a solid frame.
  if (w <= 1 && p.style != NW_PS_SOLID && p.style != NW_PS_INSIDEFRAME) {
    NWPoint pts[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    NWPoint vp = hdc->viewport;
    // The corners in r already include the viewport and the stroke adds it again, so it is set to
    // zero for the call and put back afterwards.
    hdc->viewport = NWPoint{0, 0};
    StrokeClosedOrOpen(hdc, s, pts, 4, true);
    hdc->viewport = vp;
    return 1;
  }
  Mask m(Intersect(NWRect{outer.left + s.ox, outer.top + s.oy, outer.right + s.ox, outer.bottom + s.oy}, s.clip));
  for (int y = m.box.top; y < m.box.bottom; ++y)
    for (int x = m.box.left; x < m.box.right; ++x) {
      int dx = x - s.ox, dy = y - s.oy;
      // The frame is what lies in the outer rectangle but not in the inner one. When the pen is so
      // wide that no inner part is left, it covers the whole rectangle.
      if (RectEmpty(inner) || dx < inner.left || dx >= inner.right || dy < inner.top || dy >= inner.bottom) m.set(x, y);
    }
  m.apply(s, ColorOf(hdc, p.color), hdc->rop2);
  return 1;
}

int NWEllipse(NWHDC hdc, int left, int top, int right, int bottom) {
  if (!IsLiveDC(hdc)) return 0;
  NWRect r{std::min(left, right) + hdc->viewport.x, std::min(top, bottom) + hdc->viewport.y,
           std::max(left, right) + hdc->viewport.x, std::max(top, bottom) + hdc->viewport.y};
  if (hdc->print) return RectEmpty(r) ? 1 : PrintEllipse(hdc, r);
  Surface s;
  if (!GetSurface(hdc, &s)) return 1;
  if (RectEmpty(r)) return 1;
  double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
  auto inside = [&](int x, int y) {
    // A pixel belongs to the ellipse when its centre does, hence the 0.5. The shape is measured on
    // the full rectangle and not on the clipped box, so clipping does not bend it.
    double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
    return u * u + v * v <= 1.0;
  };
  int w = HasPen(hdc) ? hdc->pen->pen.width : 0;
  Mask outline(Intersect(NWRect{r.left + s.ox, r.top + s.oy, r.right + s.ox, r.bottom + s.oy}, s.clip));
  Mask fill(outline.box);
  for (int y = outline.box.top; y < outline.box.bottom; ++y)
    for (int x = outline.box.left; x < outline.box.right; ++x) {
      int dx = x - s.ox, dy = y - s.oy;
      if (!inside(dx, dy)) continue;
      bool edge = false;
      // A pixel is part of the outline when a step of up to w pixels left, right, up or down
      // leaves the ellipse. With a width of 1 that means having a direct neighbour outside.
      for (int k = 1; k <= w && !edge; ++k)
        edge = !inside(dx - k, dy) || !inside(dx + k, dy) || !inside(dx, dy - k) || !inside(dx, dy + k);
      if (edge)
        outline.set(x, y);
      else
        fill.set(x, y);
    }
  // Each pixel is in only one of the two masks, so the raster operation is not applied twice where
  // the fill meets the outline.
  if (HasBrush(hdc)) fill.apply(s, ColorOf(hdc, hdc->brush->brushColor), hdc->rop2);
  if (w) outline.apply(s, ColorOf(hdc, hdc->pen->pen.color), hdc->rop2);
  return 1;
}

int NWFillRect(NWHDC hdc, const NWRect* rect, NWHBRUSH brush) {
  if (!IsLiveDC(hdc) || !rect || !IsLiveObject(brush, OBJ_BRUSH)) return 0;
  NWRect r{rect->left + hdc->viewport.x, rect->top + hdc->viewport.y, rect->right + hdc->viewport.x,
           rect->bottom + hdc->viewport.y};
  if (hdc->print) return PrintFillRect(hdc, r, brush);
  Surface s;
  if (!GetSurface(hdc, &s) || brush->nullBrush) return 1;
  // Uses the brush it was given, not the selected one, and copies its colour whatever raster
  // operation the DC has.
  FillDevice(s, r, ColorOf(hdc, brush->brushColor), NW_R2_COPYPEN);
  return 1;
}

int NWFrameRect(NWHDC hdc, const NWRect* rect, NWHBRUSH brush) {
  if (!IsLiveDC(hdc) || !rect || !IsLiveObject(brush, OBJ_BRUSH)) return 0;
  if (brush->nullBrush || RectEmpty(*rect)) return 1;
  uint32_t px = ColorOf(hdc, brush->brushColor);
  int l = rect->left + hdc->viewport.x, t = rect->top + hdc->viewport.y;
  int r = rect->right + hdc->viewport.x, b = rect->bottom + hdc->viewport.y;
  // Four strips one pixel thick. The upright ones leave out the top and bottom rows, so a frame of
  // 4 by 3 has two rows of 4 and one pixel on each side between them.
  const std::vector<NWRect> sides{
      {l, t, r, t + 1}, {l, b - 1, r, b}, {l, t + 1, l + 1, b - 1}, {r - 1, t + 1, r, b - 1}};
  if (hdc->print) return PrintFillColour(hdc, sides, px);
  Surface s;
  if (!GetSurface(hdc, &s)) return 1;
  for (const NWRect& side : sides) FillDevice(s, side, px, NW_R2_COPYPEN);
  return 1;
}

int NWDrawFocusRect(NWHDC hdc, const NWRect* rect) {
  Surface s;
  if (!IsLiveDC(hdc) || !rect) return 0;
  // Paper cannot be inverted and drawn back: a printer has no focus
  // rectangle.
  if (hdc->print) {
    SetError(NW_ERROR_NOT_SUPPORTED);
    return 0;
  }
  if (!GetSurface(hdc, &s) || RectEmpty(*rect)) return 1;
  int l = rect->left + hdc->viewport.x + s.ox, t = rect->top + hdc->viewport.y + s.oy;
  int r = rect->right + hdc->viewport.x + s.ox, b = rect->bottom + hdc->viewport.y + s.oy;
  // Every other pixel of the outline, each once.
  Mask m(Intersect(NWRect{l, t, r, b}, s.clip));
  for (int x = l; x < r; x += 2) m.set(x, t), m.set(x, b - 1);
  for (int y = t; y < b; y += 2) m.set(l, y), m.set(r - 1, y);
  // Inverting does not use the pen value, hence the 0. Drawing the same rectangle again under the
  // same clip restores the pixels. The mask matters at the corners, which two sides can mark:
  // inverted twice, they would not show.
  m.apply(s, 0, NW_R2_NOT);
  return 1;
}

int NWSetBrushOrgEx(NWHDC hdc, int x, int y, NWPoint* old) {
  // Brushes are solid: their origin changes nothing drawn.
  (void)x;
  (void)y;
  if (!IsLiveDC(hdc)) return 0;
  if (old) *old = NWPoint{0, 0};
  return 1;
}

// Writes the colour directly, without the DC's raster operation, and returns what was stored. A
// point outside the clip is not written and gives the invalid colour.
NWCOLORREF NWSetPixel(NWHDC hdc, int x, int y, NWCOLORREF color) {
  Surface s;
  if (IsLiveDC(hdc) && hdc->print) {
    const int dx = x + hdc->viewport.x, dy = y + hdc->viewport.y;
    const uint32_t px = ColorOf(hdc, color);
    return PrintFillColour(hdc, {NWRect{dx, dy, dx + 1, dy + 1}}, px) ? ToColorRef(px) : NW_CLR_INVALID;
  }
  if (!GetSurface(hdc, &s)) return NW_CLR_INVALID;
  int ix = x + hdc->viewport.x + s.ox, iy = y + hdc->viewport.y + s.oy;
  if (!InClip(s, ix, iy)) return NW_CLR_INVALID;
  uint32_t px = ColorOf(hdc, color);
  s.img->row(iy)[ix] = px;
  return ToColorRef(px);
}

int NWSetPixelV(NWHDC hdc, int x, int y, NWCOLORREF color) {
  if (!IsLiveDC(hdc)) return 0;
  // The result is ignored, so a clipped point still counts as success.
  NWSetPixel(hdc, x, y, color);
  return 1;
}

NWCOLORREF NWGetPixel(NWHDC hdc, int x, int y) {
  Surface s;
  if (!GetSurface(hdc, &s)) return NW_CLR_INVALID;
  int ix = x + hdc->viewport.x + s.ox, iy = y + hdc->viewport.y + s.oy;
  if (!InClip(s, ix, iy)) return NW_CLR_INVALID;
  return ToColorRef(s.img->row(iy)[ix]);
}

// A DIB's source rectangle sent to a printer as one image; negative
// sizes mirror it, as on the screen.
static int PrintDib(NWHDC hdc, int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                    const uint8_t* bits, const NWBitmapInfo* info, uint32_t usage) {
  const NWBitmapInfoHeader& h = info->bmiHeader;
  int dibH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // A bottom-up DIB measures sy from its last row: with 100 rows, sy 10 and a height of 20, the
  // rectangle starts 70 rows from the top.
  int top = h.biHeight > 0 ? dibH - sy - sheight : sy;
  int aw = width < 0 ? -width : width, ah = height < 0 ? -height : height;
  // A negative width runs left from x and includes it: x = 50 and width -10 cover 41 to 50. The
  // pixels are mirrored further down.
  if (width < 0) x -= aw - 1;
  if (height < 0) y -= ah - 1;
  // The buffer has the size of the source rectangle, and scaling to the target is left to
  // PrintImage. It starts white, so rows the DIB does not have stay white, while missing columns
  // become black.
  std::vector<uint32_t> decoded((size_t)h.biWidth), px((size_t)swidth * (size_t)sheight, 0xffffff);
  for (int r = 0; r < sheight; ++r) {
    int srow = top + r;
    if (srow < 0 || srow >= dibH || !DibRow(hdc, info, bits, srow, 0, dibH, usage, decoded.data())) continue;
    uint32_t* out = &px[(size_t)(height < 0 ? sheight - 1 - r : r) * (size_t)swidth];
    for (int c = 0; c < swidth; ++c) {
      int scol = sx + c;
      out[width < 0 ? swidth - 1 - c : c] = (scol >= 0 && scol < h.biWidth) ? decoded[(size_t)scol] : 0;
    }
  }
  NWRect r{x + hdc->viewport.x, y + hdc->viewport.y, x + hdc->viewport.x + aw, y + hdc->viewport.y + ah};
  PrintImage(hdc, r, swidth, sheight, px.data());
  return ah;
}

// A copy from a DC with pixels onto a printer.
static int PrintBlt(NWHDC dst, int x, int y, int width, int height, NWHDC src, int sx, int sy) {
  Surface ss;
  if (!IsLiveDC(src) || !GetSurface(src, &ss)) return 0;
  if (width <= 0 || height <= 0) return 1;
  // Moves the source point into the coordinates of the source image. Pixels outside that image are
  // sent as black.
  sx += src->viewport.x + ss.ox;
  sy += src->viewport.y + ss.oy;
  std::vector<uint32_t> px((size_t)width * (size_t)height, 0);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      if (sy + j >= 0 && sy + j < ss.img->h && sx + i >= 0 && sx + i < ss.img->w)
        px[(size_t)j * width + i] = ss.img->row(sy + j)[sx + i] & 0xffffff;
  NWRect r{x + dst->viewport.x, y + dst->viewport.y, x + dst->viewport.x + width, y + dst->viewport.y + height};
  return PrintImage(dst, r, width, height, px.data());
}

int NWBitBlt(NWHDC dst, int x, int y, int width, int height, NWHDC src, int sx, int sy, uint32_t rop) {
  RopKind k = RopOf(rop);
  Surface ds, ss;
  // Only a plain copy has a printer path; other operations go on to GetSurface.
  if (IsPrinterDC(dst) && k == ROP_S) return PrintBlt(dst, x, y, width, height, src, sx, sy);
  if (k == ROP_BAD || !GetSurface(dst, &ds)) return 0;
  if (width <= 0 || height <= 0) return 1;
  x += dst->viewport.x;
  y += dst->viewport.y;
  bool needSrc = k == ROP_S || k == ROP_DorS || k == ROP_DandS || k == ROP_DxorS;
  if (!needSrc) {
    BlitRows(dst, ds, x, y, width, height, k, [](int) -> const uint32_t* { return nullptr; });
    return 1;
  }
  // The source is read from its whole image (its clip does not apply).
  if (!IsLiveDC(src) || !GetSurface(src, &ss)) return 0;
  sx += src->viewport.x + ss.ox;
  sy += src->viewport.y + ss.oy;
  // Rows outside the source image are left alone; an overlapping copy
  // within one image reads a snapshot, so it moves like memmove.
  std::vector<uint32_t> snap;
  bool same = ss.img == ds.img;
  std::vector<uint32_t> rowBuf((size_t)width);
  if (same) {
    snap.assign((size_t)width * (size_t)height, 0);
    for (int j = 0; j < height; ++j) {
      int syy = sy + j;
      if (syy < 0 || syy >= ss.img->h) continue;
      for (int i = 0; i < width; ++i) {
        int sxx = sx + i;
        if (sxx >= 0 && sxx < ss.img->w) snap[(size_t)j * width + i] = ss.img->row(syy)[sxx];
      }
    }
  }
  // Gives the source pixels for one destination row: from the snapshot if both images are the
  // same, straight from the image if the row lies fully inside it, or from a padded copy with
  // black where there is no source. The padded copy is overwritten by the next row.
  auto fetch = [&](int row) -> const uint32_t* {
    int syy = sy + row;
    if (syy < 0 || syy >= ss.img->h) return nullptr;
    if (same) return &snap[(size_t)row * width];
    if (sx >= 0 && sx + width <= ss.img->w) return ss.img->row(syy) + sx;
    for (int i = 0; i < width; ++i) {
      int sxx = sx + i;
      rowBuf[(size_t)i] = (sxx >= 0 && sxx < ss.img->w) ? ss.img->row(syy)[sxx] : 0;
    }
    return rowBuf.data();
  };
  // Between monochrome and colour bitmaps the colours of the DCs decide.
  auto mono = [](NWHDC dc) { return !dc->wnd && dc->bitmap && dc->bitmap->bitmapDepth == 1; };
  bool srcMono = mono(src), dstMono = mono(dst);
  // From a 1-bit bitmap to colour, black pixels take the destination's text colour and the rest
  // its background colour. The other way round, pixels equal to the source's background become
  // white and all others black.
  uint32_t fg = ColorOf(dst, dst->textColor), bg = ColorOf(dst, dst->bkColor), key = ColorOf(src, src->bkColor);
  // Needed only when the two depths differ. One row is enough, because BlitRows uses each row
  // before it asks for the next.
  std::vector<uint32_t> conv(srcMono != dstMono ? (size_t)width : 0);
  BlitRows(dst, ds, x, y, width, height, k, [&](int row) -> const uint32_t* {
    const uint32_t* p = fetch(row);
    if (!p || srcMono == dstMono) return p;
    for (int i = 0; i < width; ++i)
      conv[(size_t)i] = srcMono ? ((p[i] & 0xffffff) ? bg : fg) : ((p[i] & 0xffffff) == key ? 0xffffff : 0);
    return conv.data();
  });
  return 1;
}

int NWStretchDIBits(NWHDC hdc, int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                    const void* bits, const NWBitmapInfo* info, uint32_t usage, uint32_t rop) {
  RopKind k = RopOf(rop);
  Surface ds;
  if (IsPrinterDC(hdc) && k == ROP_S && bits && ValidDib(info) && width && height && swidth > 0 && sheight > 0)
    return PrintDib(hdc, x, y, width, height, sx, sy, swidth, sheight, (const uint8_t*)bits, info, usage);
  if (k == ROP_BAD || !bits || !ValidDib(info) || !GetSurface(hdc, &ds)) return 0;
  // The destination sizes may be negative, which mirrors the image, but not zero. The source sizes
  // must be positive, since rows and columns are found by scaling with them.
  if (width == 0 || height == 0 || swidth <= 0 || sheight <= 0) return 0;
  ++S().counters[NW_COUNT_STRETCHDIBITS_CALLS];
  const NWBitmapInfoHeader& h = info->bmiHeader;
  int dibH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // A bottom-up image measures its source rectangle from the bottom.
  int top = h.biHeight > 0 ? dibH - sy - sheight : sy;
  bool flipX = width < 0, flipY = height < 0;
  int aw = flipX ? -width : width, ah = flipY ? -height : height;
  // The rectangle is moved to its true left and top here, and the mirroring itself is done while
  // rows are fetched. With x = 50 and width -10 it starts at 41.
  if (flipX) x -= aw - 1;
  if (flipY) y -= ah - 1;
  std::vector<uint32_t> decoded((size_t)h.biWidth), out((size_t)aw);
  int dx = x + hdc->viewport.x, dy = y + hdc->viewport.y;
  // At equal sizes averaging would change nothing, so the plain path below is used.
  if (hdc->stretchMode == NW_HALFTONE && (aw != swidth || ah != sheight)) {
    AreaFilter f(hdc, info, (const uint8_t*)bits, usage, sx, top, swidth, sheight, aw, ah);
    BlitRows(hdc, ds, dx, dy, aw, ah, k, [&](int row) -> const uint32_t* {
      // The filter knows nothing of mirroring: a vertical flip asks for its rows in reverse, and a
      // horizontal one reverses the finished row.
      if (!f.row(flipY ? ah - 1 - row : row, out.data())) return nullptr;
      if (flipX) std::reverse(out.begin(), out.end());
      return out.data();
    });
    return ah;
  }
  // When enlarging, several destination rows map to one source row. The finished row in out is
  // reused until srow changes, so nothing else may write to it in between.
  int cached = -1;
  BlitRows(hdc, ds, dx, dy, aw, ah, k, [&](int row) -> const uint32_t* {
    int r = flipY ? ah - 1 - row : row;
    // Takes the source row at the same proportion: from 100 rows to 50, row 10 reads row 20. The
    // product is formed in 64 bits because it can exceed an int.
    int srow = top + (int)((int64_t)r * sheight / ah);
    if (srow < 0 || srow >= dibH) return nullptr;
    if (srow != cached) {
      if (!DibRow(hdc, info, (const uint8_t*)bits, srow, 0, dibH, usage, decoded.data())) return nullptr;
      cached = srow;
      for (int i = 0; i < aw; ++i) {
        int c = flipX ? aw - 1 - i : i;
        int scol = sx + (int)((int64_t)c * swidth / aw);
        out[(size_t)i] = (scol >= 0 && scol < h.biWidth) ? decoded[(size_t)scol] : 0;
      }
    }
    return out.data();
  });
  // Reports the full height, even if part or all of it was clipped.
  return ah;
}

int NWSetDIBits(NWHDC hdc, NWHBITMAP bitmap, int startScan, int scans, const void* bits, const NWBitmapInfo* info,
                uint32_t usage) {
  if (!IsLiveObject(bitmap, OBJ_BITMAP) || bitmap->stock || !bits || !ValidDib(info) || scans <= 0 || startScan < 0)
    return 0;
  const NWBitmapInfoHeader& h = info->bmiHeader;
  int dibH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Section bits are fetched first because the call may replace only some of the rows or columns;
  // the rest must already be current in the image.
  DibSectionIn(bitmap);
  Image& img = bitmap->bitmap;
  std::vector<uint32_t> row((size_t)h.biWidth);
  int w = std::min(img.w, h.biWidth), done = 0;
  for (int top = 0; top < std::min(dibH, img.h); ++top) {
    // Rows not among the supplied scan lines return false and keep their old pixels. The DC serves
    // only to look up palette colours.
    if (!DibRow(IsLiveDC(hdc) ? hdc : nullptr, info, (const uint8_t*)bits, top, startScan, scans, usage, row.data()))
      continue;
    std::memcpy(img.row(top), row.data(), (size_t)w * 4);
    ++done;
  }
  return done;
}

int NWGetDIBits(NWHDC hdc, NWHBITMAP bitmap, int startScan, int scans, void* bits, NWBitmapInfo* info, uint32_t usage) {
  (void)hdc;
  (void)usage;
  if (!IsLiveObject(bitmap, OBJ_BITMAP) || !info) return 0;
  DibSectionIn(bitmap);
  Image& img = bitmap->bitmap;
  NWBitmapInfoHeader& h = info->bmiHeader;
  // Without a buffer the call only describes the bitmap: a bottom-up, uncompressed DIB of 32 bits,
  // or 24 if the header asked for that. The caller can then allocate biSizeImage bytes and call
  // again.
  if (!bits) {
    h.biWidth = img.w;
    h.biHeight = img.h;
    h.biPlanes = 1;
    if (h.biBitCount != 24) h.biBitCount = 32;
    h.biCompression = NW_BI_RGB;
    h.biSizeImage = (uint32_t)(DibStride(img.w, h.biBitCount) * (size_t)img.h);
    return 1;
  }
  if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 || scans <= 0 || startScan < 0) return 0;
  int dibH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  size_t stride = DibStride(h.biWidth, h.biBitCount);
  int bpp = h.biBitCount / 8, done = 0;
  for (int k = 0; k < scans; ++k) {
    int scan = startScan + k;
    int top = h.biHeight > 0 ? dibH - 1 - scan : scan;
    if (top < 0 || top >= img.h || scan >= dibH) continue;
    uint8_t* p = (uint8_t*)bits + (size_t)k * stride;
    // Clearing the row first sets the padding, the fourth byte of 32-bit pixels and columns beyond
    // the bitmap to 0.
    std::memset(p, 0, stride);
    for (int x = 0; x < std::min(h.biWidth, img.w); ++x) {
      uint32_t v = img.row(top)[x];
      p[bpp * x] = (uint8_t)v;
      p[bpp * x + 1] = (uint8_t)(v >> 8);
      p[bpp * x + 2] = (uint8_t)(v >> 16);
    }
    ++done;
  }
  return done;
}

NWHICON NWCreateIconIndirect(const NWIconInfo* info) {
  if (!info || !IsLiveObject(info->hbmColor, OBJ_BITMAP)) return nullptr;
  const Image& c = info->hbmColor->bitmap;
  // The mask is optional: without a usable one the whole icon is opaque. A mask of another size is
  // refused, since both images are read at the same coordinates.
  const Image* m = IsLiveObject(info->hbmMask, OBJ_BITMAP) ? &info->hbmMask->bitmap : nullptr;
  if (m && (m->w != c.w || m->h != c.h)) return nullptr;
  std::vector<uint32_t> px((size_t)c.w * (size_t)c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      // White in the mask means transparent and yields a pixel of 0. All other pixels keep their
      // colour and get a top byte of 0xff, so an opaque black pixel differs from a transparent
      // one.
      bool clear = m && (m->row(y)[x] & 0xffffff) == 0xffffff;
      px[(size_t)y * c.w + x] = clear ? 0 : 0xff000000u | c.row(y)[x];
    }
  return NWCreateImageCursor(c.w, c.h, (int)info->xHotspot, (int)info->yHotspot, px.data());
}

NWHPALETTE NWCreatePalette(const NWLogPalette* palette) {
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return nullptr;
  NWGdiObject* o = NewObject(OBJ_PALETTE);
  o->palette.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return o;
}

// Does for palettes what NWSelectObject does for other objects, with the same counting of
// references.
NWHPALETTE NWSelectPalette(NWHDC hdc, NWHPALETTE palette, int background) {
  (void)background;
  if (!IsLiveDC(hdc) || !IsLiveObject(palette, OBJ_PALETTE)) return nullptr;
  NWGdiObject* old = hdc->palette;
  Select(hdc->palette, palette);
  return old;
}

int NWRealizePalette(NWHDC hdc) {
  if (!IsLiveDC(hdc) || !hdc->palette) return -1;
  auto& sys = G().systemPalette;
  // Rebuilds the one system palette that all DCs share, so the latest call wins. The ten first and
  // ten last entries are the reserved colours, which leaves 256 - 20 = 236 places in between;
  // longer palettes are cut there.
  sys.assign(256, NWPaletteEntry{0, 0, 0, 0});
  for (int i = 0; i < 10; ++i) sys[(size_t)i] = kStatic[i], sys[(size_t)(246 + i)] = kStatic[10 + i];
  int n = 0;
  for (auto& e : hdc->palette->palette) {
    if (n >= 236) break;
    sys[(size_t)(10 + n++)] = e;
  }
  return hdc->palette->stock ? 0 : n;
}

int NWGetPaletteEntries(NWHPALETTE palette, int start, int count, NWPaletteEntry* entries) {
  if (!IsLiveObject(palette, OBJ_PALETTE) || start < 0) return 0;
  // The count is cut to what lies behind start: 20 entries and a start of 15 allow at most 5. With
  // a null buffer the result is the palette's total size instead.
  int n = std::max(0, std::min(count, (int)palette->palette.size() - start));
  if (entries)
    for (int i = 0; i < n; ++i) entries[i] = palette->palette[(size_t)(start + i)];
  return entries ? n : (int)palette->palette.size();
}

int NWGetSystemPaletteEntries(NWHDC hdc, int start, int count, NWPaletteEntry* entries) {
  if (!IsLiveDC(hdc) || start < 0 || start >= 256) return 0;
  auto& sys = G().systemPalette;
  // Until a palette has been realised, the answer holds just the reserved colours at both ends and
  // black between them.
  if (sys.empty()) {
    sys.assign(256, NWPaletteEntry{0, 0, 0, 0});
    for (int i = 0; i < 10; ++i) sys[(size_t)i] = kStatic[i], sys[(size_t)(246 + i)] = kStatic[10 + i];
  }
  int n = std::min(count, 256 - start);
  if (entries)
    for (int i = 0; i < n; ++i) entries[i] = sys[(size_t)(start + i)];
  return n;
}

NWHDC NWBeginPaint(NWHWND hwnd, NWPaintStruct* ps) {
  if (!IsLive(hwnd) || !ps) return nullptr;
  NWHDC dc = NWGetDC(hwnd);
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  // A window with nothing to update gets an empty clip, so drawing during this paint has no
  // effect.
  NWRect upd = hwnd->invalid ? hwnd->inval : NWRect{0, 0, 0, 0};
  bool erase = hwnd->erase;
  // The update area is validated now: what is invalidated while painting
  // is painted again.
  hwnd->invalid = hwnd->erase = false;
  CaretOffForPaint(hwnd);
  // The clip is set before the erase message goes out, so erasing is confined to the update area
  // as well. It is kept in client coordinates; GetSurface moves it to the image.
  dc->hasPaintClip = true;
  dc->paintClip = upd;
  ps->hdc = dc;
  ps->rcPaint = upd;
  ps->fErase = 1;
  // The handler draws on the same DC. A result other than 0 means it erased the background, and
  // the caller is told that nothing is left to erase.
  if (erase && NWSendMessage(hwnd, NW_WM_ERASEBKGND, (NWWPARAM)dc, 0)) ps->fErase = 0;
  return dc;
}

int NWEndPaint(NWHWND hwnd, const NWPaintStruct* ps) {
  if (!ps || !IsLiveDC(ps->hdc)) return 0;
  // Cleared before the release because a window's own DC lives on and would keep clipping. The
  // window itself may have been destroyed during painting, hence the check before the caret is
  // restored.
  ps->hdc->hasPaintClip = false;
  NWReleaseDC(hwnd, ps->hdc);
  if (IsLive(hwnd)) CaretBackAfterPaint(hwnd);
  return 1;
}

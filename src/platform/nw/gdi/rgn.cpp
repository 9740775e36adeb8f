// Regions as banded rectangle lists, the polygon scan conversion they
// share with the fills, and the DC's clip region.
#include <algorithm>
#include <cmath>

#include "platform/nw/gdi/gdiint.h"
#include "platform/nw/gdi/printint.h"

namespace nw {
namespace {

// Beyond these a region is refused rather than left to exhaust memory:
// sixteen million rectangles, four million rows.
constexpr size_t kMaxRects = (size_t)1 << 24;
constexpr int64_t kMaxRows = (int64_t)1 << 22;

// Builds a region band by band, joining a band to the one above when they
// touch and hold the same columns.
struct Builder {
  Region out;
  size_t lastBand = 0;  // first rectangle of the last band
  // Once false it stays false: later bands are dropped and finish() hands back an empty region
  // instead of a partial one.
  bool ok = true;
  // xs holds left/right pairs in ascending order, and bands must come top to bottom. With {2, 5}
  // given for rows 0 to 1 and again for rows 1 to 2, the second call only stretches the first
  // rectangle to {2, 0, 5, 2}.
  void band(int top, int bottom, const std::vector<int>& xs) {
    if (xs.empty() || top >= bottom || !ok) return;
    size_t n = out.rects.size();
    // The rectangles of a band share one top and bottom, so the last one speaks for the band. A
    // gap left by empty rows fails the test on bottom, which keeps bands apart when they do not
    // touch.
    if (n > 0 && out.rects[n - 1].bottom == top && n - lastBand == xs.size() / 2) {
      bool same = true;
      for (size_t i = 0; same && i < xs.size() / 2; ++i)
        same = out.rects[lastBand + i].left == xs[2 * i] && out.rects[lastBand + i].right == xs[2 * i + 1];
      if (same) {
        for (size_t i = lastBand; i < n; ++i) out.rects[i].bottom = bottom;
        return;
      }
    }
    if (n + xs.size() / 2 > kMaxRects) {
      ok = false;
      return;
    }
    lastBand = n;
    for (size_t i = 0; i + 1 < xs.size(); i += 2) out.rects.push_back(NWRect{xs[i], top, xs[i + 1], bottom});
  }
  Region finish() {
    if (!ok) return Region{};
    Region r = std::move(out);
    if (!r.rects.empty()) {
      r.box = r.rects[0];
      for (auto& q : r.rects) r.box = Union(r.box, q);
    }
    return r;
  }
};

// The columns of the band of r that covers row y, from band index *i on
// (bands are visited top to bottom).
void SpansAt(const Region& r, size_t* i, int y, std::vector<int>* xs) {
  // *i only moves forward, so y must not decrease from one call to the next on the same index. It
  // rests on the first rectangle of a band, which lets several rows of that band be asked for in
  // turn.
  xs->clear();
  const auto& v = r.rects;
  while (*i < v.size() && v[*i].bottom <= y) ++*i;
  // y lies in a gap between bands or below the last one, so xs stays empty.
  if (*i >= v.size() || v[*i].top > y) return;
  for (size_t k = *i; k < v.size() && v[k].top == v[*i].top; ++k) {
    xs->push_back(v[k].left);
    xs->push_back(v[k].right);
  }
}

bool Op(int mode, bool a, bool b) {
  switch (mode) {
    case NW_RGN_AND:
      return a && b;
    case NW_RGN_OR:
      return a || b;
    case NW_RGN_XOR:
      return a != b;
    case NW_RGN_DIFF:
      return a && !b;
  }
  return a;
}

// Merges two sorted lists of column runs under the operation.
void CombineSpans(int mode, const std::vector<int>& a, const std::vector<int>& b, std::vector<int>* out) {
  // Walks the edges of both lists from left to right, flipping inside/outside at each. For {0, 10}
  // and {4, 6}, NW_RGN_DIFF changes state at 0, 4, 6 and 10 and gives {0, 4, 6, 10}; NW_RGN_AND
  // gives {4, 6}.
  out->clear();
  size_t i = 0, j = 0;
  bool inA = false, inB = false, inOut = false;
  while (i < a.size() || j < b.size()) {
    int x = std::min(i < a.size() ? a[i] : INT32_MAX, j < b.size() ? b[j] : INT32_MAX);
    while (i < a.size() && a[i] == x) inA = !inA, ++i;
    while (j < b.size() && b[j] == x) inB = !inB, ++j;
    bool now = Op(mode, inA, inB);
    // An edge is written only where the result changes, so runs that touch come out joined: {0, 5,
    // 5, 9} flips twice at 5 and leaves no edge there.
    if (now != inOut) {
      out->push_back(x);
      inOut = now;
    }
  }
}

}  // namespace

// Samples each row at its centre, y + 0.5, and reports half-open runs [x0, x1), with rows
// ascending and runs left to right within a row. RingsRegion depends on that order. Rows outside
// ylo to yhi - 1 are not reported.
void ScanRings(const Rings& rings, bool winding, int ylo, int yhi, const std::function<void(int, int, int)>& span) {
  struct Edge {
    DPoint a, b;
    int first, end;  // rows whose centres the edge crosses
  };
  std::vector<Edge> edges;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    for (size_t i = 0; i < ring.size(); ++i) {
      const DPoint& a = ring[i];
      const DPoint& b = ring[(i + 1) % ring.size()];
      // A horizontal edge crosses no row centre, and its zero height would be a divisor in the
      // crossing formula below.
      if (a.y == b.y) continue;
      double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      // The range is half-open so that a vertex shared by two edges on a row centre counts once.
      // An edge from y 0.5 to 2.5 gets first 0 and end 2: it covers rows 0 and 1, and row 2
      // belongs to the edge that continues from there.
      double first = std::ceil(lo - 0.5), end = std::ceil(hi - 0.5);
      // Clamping while still in double keeps the casts to int in range for very distant
      // coordinates.
      first = std::max(first, (double)ylo);
      end = std::min(end, (double)yhi);
      if (first >= end) continue;
      edges.push_back(Edge{a, b, (int)first, (int)end});
    }
  }
  if (edges.empty()) return;
  // Sorting by first row lets next admit edges in one pass. The vector must not grow after this,
  // since active keeps pointers into it.
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.first < q.first; });
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  size_t next = 0;
  int y = edges[0].first;
  while (y < yhi && (next < edges.size() || !active.empty())) {
    // With nothing active, jumps straight to the next edge's first row rather than stepping
    // through the empty rows between separate shapes.
    if (active.empty() && next < edges.size()) y = std::max(y, edges[next].first);
    while (next < edges.size() && edges[next].first <= y) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->end <= y; }),
                 active.end());
    double yc = y + 0.5;
    xs.clear();
    for (const Edge* e : active) {
      const DPoint& a = e->a;
      const DPoint& b = e->b;
      // The sign records whether the edge runs down (1) or up (-1), which the winding rule sums.
      xs.emplace_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1);
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      // With two nested squares drawn in the same direction and crossings at 0, 2, 8 and 10, the
      // winding rule fills all three gaps as touching runs, while the alternate rule fills 0 to 2
      // and 8 to 10 only.
      bool in = winding ? wind != 0 : (i % 2 == 0);
      if (!in) continue;
      // A pixel belongs to the run when its centre does, so a run that falls between two centres
      // yields nothing.
      double x0 = std::ceil(xs[i].first - 0.5), x1 = std::ceil(xs[i + 1].first - 0.5);
      if (x0 < x1) span(y, (int)std::max(x0, -2147483647.0), (int)std::min(x1, 2147483647.0));
    }
    ++y;
  }
}

// Accepts corners in either order: {10, 10, 0, 5} becomes {0, 5, 10, 10}. A rectangle without area
// gives a region with no rectangles.
Region RectRegion(NWRect r) {
  Region g;
  r = NWRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
             std::max(r.top, r.bottom)};
  if (!RectEmpty(r)) {
    g.rects.push_back(r);
    g.box = r;
  }
  return g;
}

Region RingsRegion(const Rings& rings, bool winding, bool* ok) {
  double lo = INFINITY, hi = -INFINITY;
  for (auto& ring : rings)
    for (auto& p : ring) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
  *ok = true;
  // Without any point lo stays above hi; the answer is then an empty region and still a success.
  if (!(lo <= hi)) return Region{};
  // Tested before scanning, so an overly tall shape is refused without walking its rows.
  if (hi - lo > (double)kMaxRows) {
    *ok = false;
    return Region{};
  }
  Builder b;
  std::vector<int> row;
  int rowY = INT32_MIN;
  // The runs of a row arrive left to right and apart, though under the
  // winding rule two may touch; touching ones are joined.
  auto flush = [&] {
    if (rowY != INT32_MIN) b.band(rowY, rowY + 1, row);
  };
  ScanRings(rings, winding, (int)std::floor(lo) - 1, (int)std::ceil(hi) + 1, [&](int y, int x0, int x1) {
    if (y != rowY) {
      flush();
      row.clear();
      rowY = y;
    }
    // Runs 0 to 2, 2 to 8 and 8 to 10 collapse to 0 to 10 here. Unjoined, equal rows could be cut
    // differently and Builder would not merge them.
    if (!row.empty() && x0 <= row.back()) {
      row.back() = std::max(row.back(), x1);
      return;
    }
    row.push_back(x0);
    row.push_back(x1);
  });
  // A row is handed over when the next one starts, so the last row needs its own flush.
  flush();
  Region r = b.finish();
  *ok = b.ok;
  return r;
}

// Cuts the plane at each top and bottom of both inputs; between two neighbouring cuts neither
// input changes, so one sample at the upper cut settles the slab. Inputs on rows 0 to 10 and 5 to
// 15 give slabs 0-5, 5-10 and 10-15, and Builder rejoins those with equal columns.
Region CombineRegions(const Region& a, const Region& b, int mode, bool* ok) {
  *ok = true;
  if (mode == NW_RGN_COPY) return a;
  std::vector<int> ys;
  ys.reserve((a.rects.size() + b.rects.size()) * 2);
  for (const Region* g : {&a, &b})
    for (auto& r : g->rects) ys.push_back(r.top), ys.push_back(r.bottom);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Builder out;
  size_t ia = 0, ib = 0;
  std::vector<int> sa, sb, so;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    SpansAt(a, &ia, ys[k], &sa);
    SpansAt(b, &ib, ys[k], &sb);
    CombineSpans(mode, sa, sb, &so);
    out.band(ys[k], ys[k + 1], so);
  }
  Region r = out.finish();
  *ok = out.ok;
  return r;
}

bool RegionContains(const Region& r, int x, int y) {
  if (x < r.box.left || y < r.box.top || x >= r.box.right || y >= r.box.bottom) return false;
  // Bottoms never decrease along a banded list, so a binary search finds the first rectangle
  // ending below y. The loop then stays within that band, or ends at once when y is in a gap.
  auto it = std::upper_bound(r.rects.begin(), r.rects.end(), y, [](int v, const NWRect& q) { return v < q.bottom; });
  for (; it != r.rects.end() && it->top <= y; ++it)
    if (x >= it->left && x < it->right) return true;
  return false;
}

int RegionKind(const Region& r) {
  return r.rects.empty() ? NW_NULLREGION : r.rects.size() == 1 ? NW_SIMPLEREGION : NW_COMPLEXREGION;
}

void OffsetRegion(Region* r, int dx, int dy) {
  for (auto& q : r->rects) q = NWRect{q.left + dx, q.top + dy, q.right + dx, q.bottom + dy};
  if (!r->rects.empty()) r->box = NWRect{r->box.left + dx, r->box.top + dy, r->box.right + dx, r->box.bottom + dy};
}

bool InClip(const Surface& s, int x, int y) {
  if (x < s.clip.left || y < s.clip.top || x >= s.clip.right || y >= s.clip.bottom) return false;
  // s.clip is in surface pixels, while s.rgn is offset from them by (s.ox, s.oy), hence the
  // subtraction.
  return !s.rgn || RegionContains(*s.rgn, x - s.ox, y - s.oy);
}

// Calls f once for each visible piece, left to right, in surface pixels. With s.ox 10 and region
// columns 5 to 20 and 30 to 40 on the row, a span 0 to 100 inside s.clip yields 15 to 30 and 40 to
// 50.
void ClipSpans(const Surface& s, int y, int x0, int x1, const std::function<void(int, int)>& f) {
  if (y < s.clip.top || y >= s.clip.bottom) return;
  x0 = std::max(x0, s.clip.left);
  x1 = std::min(x1, s.clip.right);
  if (x0 >= x1) return;
  if (!s.rgn) {
    f(x0, x1);
    return;
  }
  int dy = y - s.oy;
  const auto& v = s.rgn->rects;
  auto it = std::upper_bound(v.begin(), v.end(), dy, [](int q, const NWRect& r) { return q < r.bottom; });
  for (; it != v.end() && it->top <= dy; ++it) {
    int l = std::max(x0, it->left + s.ox), r = std::min(x1, it->right + s.ox);
    if (l < r) f(l, r);
  }
}

}  // namespace nw

using namespace nw;

namespace {

// The polygons lie end to end in points, and at is the start of the current one. A count of zero
// is accepted and gives an empty ring; on a negative one *ok turns false and the rings gathered so
// far are not to be used.
Rings PolyRings(const NWPoint* points, const int* counts, int polys, bool* ok) {
  Rings rings;
  *ok = points && counts && polys > 0;
  int64_t at = 0;
  for (int i = 0; *ok && i < polys; ++i) {
    if (counts[i] < 0) {
      *ok = false;
      break;
    }
    std::vector<DPoint> ring((size_t)counts[i]);
    for (int k = 0; k < counts[i]; ++k) ring[(size_t)k] = DPoint{(double)points[at + k].x, (double)points[at + k].y};
    at += counts[i];
    rings.push_back(std::move(ring));
  }
  return rings;
}

NWHRGN NewRegion(Region&& g) {
  NWGdiObject* o = NewObject(OBJ_REGION);
  o->region = std::move(g);
  return o;
}

bool LiveRegion(NWHRGN r) {
  if (IsLiveObject(r, OBJ_REGION)) return true;
  SetError(NW_ERROR_INVALID_HANDLE);
  return false;
}

}  // namespace

NWHRGN NWCreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(RectRegion(NWRect{left, top, right, bottom}));
}

NWHRGN NWCreatePolyPolygonRgn(const NWPoint* points, const int* counts, int polys, int mode) {
  bool ok = mode == NW_ALTERNATE || mode == NW_WINDING;
  Rings rings = ok ? PolyRings(points, counts, polys, &ok) : Rings{};
  if (!ok) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // From here failure means the size limits were exceeded, hence the different error. A shape that
  // covers no pixel centre still gets a handle, to an empty region.
  Region g = RingsRegion(rings, mode == NW_WINDING, &ok);
  if (!ok) {
    SetError(NW_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return NewRegion(std::move(g));
}

NWHRGN NWCreatePolygonRgn(const NWPoint* points, int count, int mode) {
  return NWCreatePolyPolygonRgn(points, &count, 1, mode);
}

int NWCombineRgn(NWHRGN dst, NWHRGN src1, NWHRGN src2, int mode) {
  if (mode < (int)NW_RGN_AND || mode > (int)NW_RGN_COPY) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return NW_ERROR;
  }
  // For NW_RGN_COPY src2 is not examined, so it may be null.
  if (!LiveRegion(dst) || !LiveRegion(src1) || (mode != NW_RGN_COPY && !LiveRegion(src2))) return NW_ERROR;
  bool ok;
  static const Region none;
  // The result is built apart from dst, so dst may also be one of the sources, and it keeps its
  // old region on failure.
  Region g = CombineRegions(src1->region, mode == NW_RGN_COPY ? none : src2->region, mode, &ok);
  if (!ok) {
    SetError(NW_ERROR_NOT_ENOUGH_MEMORY);
    return NW_ERROR;
  }
  dst->region = std::move(g);
  return RegionKind(dst->region);
}

int NWOffsetRgn(NWHRGN rgn, int dx, int dy) {
  if (!LiveRegion(rgn)) return NW_ERROR;
  OffsetRegion(&rgn->region, dx, dy);
  return RegionKind(rgn->region);
}

int NWGetRgnBox(NWHRGN rgn, NWRect* box) {
  if (!LiveRegion(rgn) || !box) return NW_ERROR;
  *box = rgn->region.box;
  return RegionKind(rgn->region);
}

int NWPtInRegion(NWHRGN rgn, int x, int y) { return LiveRegion(rgn) && RegionContains(rgn->region, x, y); }

// Returns the full number of rectangles whatever max is, so a call with null rects tells how large
// an array to bring. A negative max copies none.
int NWGetRegionRects(NWHRGN rgn, NWRect* rects, int max) {
  if (!LiveRegion(rgn)) return -1;
  const auto& v = rgn->region.rects;
  if (rects)
    for (size_t i = 0; i < v.size() && i < (size_t)std::max(max, 0); ++i) rects[i] = v[i];
  return (int)std::min(v.size(), (size_t)INT32_MAX);
}

int NWFillRgn(NWHDC hdc, NWHRGN rgn, NWHBRUSH brush) {
  if (!IsLiveDC(hdc) || !LiveRegion(rgn) || !IsLiveObject(brush, OBJ_BRUSH)) return 0;
  Surface s;
  if (brush->nullBrush) return 1;
  uint32_t px = ColorOf(hdc, brush->brushColor);
  // Must precede GetSurface: a printer takes the rectangles as one list of vector fills, not pixel
  // by pixel.
  if (IsPrinterDC(hdc)) return PrintFillColour(hdc, rgn->region.rects, px);
  if (!GetSurface(hdc, &s)) return 1;
  for (const NWRect& r : rgn->region.rects) FillDevice(s, r, px, NW_R2_COPYPEN);
  return 1;
}

int NWExtSelectClipRgn(NWHDC hdc, NWHRGN rgn, int mode) {
  if (!IsLiveDC(hdc)) {
    SetError(NW_ERROR_INVALID_HANDLE);
    return NW_ERROR;
  }
  if (mode < (int)NW_RGN_AND || mode > (int)NW_RGN_COPY || (!rgn && mode != NW_RGN_COPY)) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return NW_ERROR;
  }
  // A null region removes the clip altogether, unlike an empty region, which would clip everything
  // away.
  if (!rgn) {
    hdc->hasClip = false;
    hdc->clip = Region{};
    return NW_SIMPLEREGION;
  }
  if (!LiveRegion(rgn)) return NW_ERROR;
  Region current;
  if (hdc->hasClip) {
    current = hdc->clip;
  } else {
    // Without a clip region the whole surface is drawable.
    Surface s;
    NWRect all{0, 0, 0, 0};
    // The surface's extent in region coordinates: an image 100 wide with s.ox 10 gives 0 to 90.
    // NW_RGN_COPY does not read current, so it skips the lookup.
    if (mode != NW_RGN_COPY && GetSurface(hdc, &s)) all = NWRect{0, 0, s.img->w - s.ox, s.img->h - s.oy};
    current = RectRegion(all);
  }
  bool ok = true;
  // The DC gets its own copy, so later changes to rgn do not move the clip.
  Region g = mode == NW_RGN_COPY ? rgn->region : CombineRegions(current, rgn->region, mode, &ok);
  if (!ok) {
    SetError(NW_ERROR_NOT_ENOUGH_MEMORY);
    return NW_ERROR;
  }
  hdc->clip = std::move(g);
  hdc->hasClip = true;
  return RegionKind(hdc->clip);
}

int NWSelectClipRgn(NWHDC hdc, NWHRGN region) { return NWExtSelectClipRgn(hdc, region, NW_RGN_COPY); }

int NWGetClipRgn(NWHDC hdc, NWHRGN rgn) {
  if (!IsLiveDC(hdc)) {
    SetError(NW_ERROR_INVALID_HANDLE);
    return -1;
  }
  if (!LiveRegion(rgn)) return -1;
  // Three answers: -1 for an error, 0 for no clip with rgn left untouched, and 1 when the clip was
  // copied into it.
  if (!hdc->hasClip) return 0;
  rgn->region = hdc->clip;
  return 1;
}

int NWIntersectClipRect(NWHDC hdc, int left, int top, int right, int bottom) {
  if (!IsLiveDC(hdc)) return NW_ERROR;
  // The clip is kept in device coordinates, so the caller's logical ones are shifted by the
  // viewport origin first.
  Region r = RectRegion(
      NWRect{left + hdc->viewport.x, top + hdc->viewport.y, right + hdc->viewport.x, bottom + hdc->viewport.y});
  bool ok = true;
  hdc->clip = hdc->hasClip ? CombineRegions(hdc->clip, r, NW_RGN_AND, &ok) : r;
  hdc->hasClip = true;
  return RegionKind(hdc->clip);
}

int NWGetClipBox(NWHDC hdc, NWRect* rect) {
  Surface s;
  if (!rect || !GetSurface(hdc, &s)) return NW_ERROR;
  NWRect box = s.clip;
  int kind = RectEmpty(box) ? NW_NULLREGION : NW_SIMPLEREGION;
  if (s.rgn) {
    // The box of what remains of the region inside the drawable rectangle.
    bool ok;
    NWRect dev{s.clip.left - s.ox, s.clip.top - s.oy, s.clip.right - s.ox, s.clip.bottom - s.oy};
    Region vis = CombineRegions(*s.rgn, RectRegion(dev), NW_RGN_AND, &ok);
    kind = RegionKind(vis);
    if (kind == NW_NULLREGION) {
      *rect = NWRect{0, 0, 0, 0};
      return kind;
    }
    box = NWRect{vis.box.left + s.ox, vis.box.top + s.oy, vis.box.right + s.ox, vis.box.bottom + s.oy};
  }
  // Undoes both offsets to answer in logical coordinates: a left edge at surface pixel 30 with
  // s.ox 10 and viewport.x 5 is reported as 15.
  int dx = s.ox + hdc->viewport.x, dy = s.oy + hdc->viewport.y;
  *rect = NWRect{box.left - dx, box.top - dy, box.right - dx, box.bottom - dy};
  return kind;
}

// The shared drawing primitives of the GDI devices: pens and brushes from
// drawing colours, points, lines, polygons and ellipses, clipping, pattern
// and transparent fills, images, and the table slots they fill.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/llrprims.h"
#include "base/omxrst/pixmap.h"
#include "base/vector/geometry/polyclip.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwgdi.h"
#include "wux/display.h"

namespace {

// The key colour of a pattern tile's unpainted pixels.
constexpr NWCOLORREF kTileKey = NW_RGB(230, 250, 255);

// The last colour converted, for the whole process: a map draws many
// shapes in one colour.
struct ColorCache {
  // False until a first conversion and after a colour of unknown space; GDIGetRGB then converts
  // again instead of trusting the stored source.
  bool valid = false;
  OMXColor2_t source{};
  int32_t fillKind = 0;
  uint8_t rgb[3] = {0, 0, 0};
} gColor;

// Compares only the members that count for the colour's space, since the others may hold leftovers
// that would make equal colours look different.
bool SameSource(const OMXColor2_t& a, const OMXColor2_t& b) {
  if (a.space != b.space) return false;
  switch (a.space) {
    case OMX_HLS:
      return a.c.real[0] == b.c.real[0] && a.c.real[1] == b.c.real[1] && a.c.real[2] == b.c.real[2];
    case OMX_PALETTE:
      return a.c.index[0] == b.c.index[0] && a.c.byte[4] == b.c.byte[4] && a.word == b.word && a.palette == b.palette;
    default:
      return std::memcmp(a.c.byte, b.c.byte, 4) == 0;
  }
}

NWCOLORREF ColorRef(const uint8_t* rgb) { return NW_RGB(rgb[0], rgb[1], rgb[2]); }

// Converts without touching the shared cache or the record's current colour, for callers that pass
// a colour other than the context's.
NWCOLORREF ToRGB(const OMXColor2_t& color) {
  if (color.space == OMX_RGB) return NW_RGB(color.c.byte[0], color.c.byte[1], color.c.byte[2]);
  OMXColor2_t rgb = color;
  OMXConvertColor(&color, &rgb, OMX_RGB);
  return NW_RGB(rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]);
}

// The width in whole pixels, cut and not rounded: a line width of 3 at 2.5 pixels per unit gives
// 7. Without the wide flag it is 0.
int PenWidth(VDS_t* vds) {
  return (vds->speed & OMX_SPEED_WIDE) ? static_cast<int>(std::trunc(vds->rep2pix * vds->lineWidth)) : 0;
}

// The saved drawing state while a pattern cell is drawn.
struct PatternSave {
  // There is one such record for the process, so pattern cells cannot nest: a second GDISetPattern
  // before GDIEndPattern would overwrite the state to go back to.
  OMXColor2_t color;
  double rep2pix, vec2pixX, vec2pixY;
  double origin[2];
  int32_t width, height;
  int32_t outsideArea;
  int32_t clip[4];
  int32_t maskOn;
} gSave;

// Selects a polygon region intersected with the DC's clip and puts the
// previous clip back when it goes.
class ClipScope {
 public:
  ClipScope(NWHDC dc, NWHRGN region) : dc_(dc) {
    previous_ = NWCreateRectRgn(0, 0, 0, 0);
    // The call returns 1 only when the DC has a clip region. Without one, the destructor must
    // select null, because the empty region made here would block all drawing.
    had_ = NWGetClipRgn(dc, previous_) == 1;
    NWExtSelectClipRgn(dc, region, NW_RGN_AND);
  }
  ~ClipScope() {
    NWSelectClipRgn(dc_, had_ ? previous_ : nullptr);
    NWDeleteObject(previous_);
  }

 private:
  NWHDC dc_;
  NWHRGN previous_;
  bool had_;
};

struct Box {
  int left, top, right, bottom;
};

// Needs at least one point. The right and bottom values are the largest coordinates themselves,
// not one past them.
Box BoundsOf(const NWPoint* p, int n) {
  Box b{p[0].x, p[0].y, p[0].x, p[0].y};
  for (int i = 1; i < n; ++i) {
    b.left = std::min(b.left, p[i].x);
    b.right = std::max(b.right, p[i].x);
    b.top = std::min(b.top, p[i].y);
    b.bottom = std::max(b.bottom, p[i].y);
  }
  return b;
}

// Fills a bitmap of width x height by doubling what its top-left cell of
// cw x ch already holds, first along the top rows, then downwards.
void Replicate(NWHDC dc, int cw, int ch, int width, int height) {
  // The filled part doubles with each copy and the last copy is cut to what remains: a cell 8 wide
  // in a bitmap of 20 copies 8 pixels, then 4. The cell must be at least one pixel each way, or
  // the loops would not advance.
  for (int w = cw; w < width; w *= 2) NWBitBlt(dc, w, 0, std::min(w, width - w), ch, dc, 0, 0, NW_SRCCOPY);
  for (int h = ch; h < height; h *= 2) NWBitBlt(dc, 0, h, width, std::min(h, height - h), dc, 0, 0, NW_SRCCOPY);
}

void PlainFill(VDS_t* vds, NWHDC dc, const NWPoint* points, int count) {
  NWHGDIOBJ oldPen = NWSelectObject(dc, NWGetStockObject(NW_NULL_PEN));
  NWHGDIOBJ oldBrush = GDISelectBrush(vds, dc);
  NWPolygon(dc, points, count);
  NWSelectObject(dc, oldBrush);
  NWSelectObject(dc, oldPen);
}

// Cuts the converted area at its flagged points into rings of more than
// two points.
void CutRings(const NWPoint* points, const int32_t* flags, int count, std::vector<NWPoint>& kept,
              std::vector<int>& counts) {
  // Collects the rings one after another in kept, with their lengths in counts, as a poly-polygon
  // call wants them. With eight points and a flag on index 4, the counts are 4 and 3 and the
  // flagged point is dropped. A ring too short to enclose anything is cut off again, so that the
  // sum of counts matches the points kept.
  int start = static_cast<int>(kept.size());
  for (int i = 0; i < count; ++i) {
    if (flags && flags[i]) {
      const int n = static_cast<int>(kept.size()) - start;
      if (n > 2)
        counts.push_back(n);
      else
        kept.resize(start);
      start = static_cast<int>(kept.size());
      while (i + 1 < count && flags[i + 1]) ++i;
      continue;
    }
    kept.push_back(points[i]);
  }
  const int n = static_cast<int>(kept.size()) - start;
  if (n > 2)
    counts.push_back(n);
  else
    kept.resize(start);
}

}  // namespace

// Turns the context's colour into a GDI colour, converting only when it differs from the last one,
// and notes the result in the record.
NWCOLORREF GDIGetRGB(VDS_t* vds) {
  const OMXColor2_t& c = vds->color;
  // An unknown space yields the last colour converted, black at the start, and makes the next call
  // convert afresh.
  if (c.space < OMX_GREY || c.space > OMX_PALETTE) {
    gColor.valid = false;
    return ColorRef(gColor.rgb);
  }
  if (c.space == OMX_RGB) {
    std::memcpy(gColor.rgb, c.c.byte, 3);
  } else if (!gColor.valid || !SameSource(gColor.source, c)) {
    OMXColor2_t rgb = c;
    OMXConvertColor(&c, &rgb, OMX_RGB);
    std::memcpy(gColor.rgb, rgb.c.byte, 3);
  }
  gColor.valid = true;
  gColor.source = c;
  gColor.fillKind = vds->fillKind;
  GDIDevice_t* d = GDIRecord(vds);
  // While a pattern cell is being drawn the record's current colour is left alone, as the cell's
  // colours are not those of the drawing around it.
  if (d && !d->tileFlag && d->currentRGB) std::memcpy(d->currentRGB, gColor.rgb, 3);
  return ColorRef(gColor.rgb);
}

// Returns the object that was selected before, which the caller must select again when done. Null
// means no pen was selected. One pen is kept per record and rebuilt only when colour, width or
// styles change. GDI does not delete a selected object, so the cached pen must be out of the DC
// before another call replaces it.
NWHGDIOBJ GDISelectPen(VDS_t* vds, NWHDC dc, double width, const OMXColor2_t* color) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return nullptr;
  const OMXColor2_t& want = color ? *color : vds->color;
  // End and join styles count only when all four low speed bits are set; otherwise caps are flat
  // and joins mitred.
  const bool styled = (vds->speed & 15u) == 15u;
  const int32_t endStyle = styled ? vds->endStyle : 0, joinStyle = styled ? vds->joinStyle : 0;
  GDIPenCache_t* cache = d->penCache;
  if (!cache || !cache->pen || !OMXAreColorsEqual(&cache->color, &want) || cache->width != width ||
      cache->endStyle != endStyle || cache->joinStyle != joinStyle) {
    if (!cache) cache = d->penCache = static_cast<GDIPenCache_t*>(std::calloc(1, sizeof(GDIPenCache_t)));
    if (cache->pen) NWDeleteObject(cache->pen);
    uint32_t style = NW_PS_GEOMETRIC | NW_PS_INSIDEFRAME;
    // The two style numbers do not run in parallel: 1 is a round cap but a bevel join, and 2 is a
    // square cap but a round join.
    style |= endStyle == 1 ? NW_PS_ENDCAP_ROUND : endStyle == 2 ? NW_PS_ENDCAP_SQUARE : NW_PS_ENDCAP_FLAT;
    style |= joinStyle == 1 ? NW_PS_JOIN_BEVEL : joinStyle == 2 ? NW_PS_JOIN_ROUND : NW_PS_JOIN_MITER;
    NWLogBrush brush{NW_BS_SOLID, color ? ToRGB(*color) : GDIGetRGB(vds), 0};
    cache->pen = NWExtCreatePen(style, static_cast<uint32_t>(std::max(width, 0.0)), &brush, 0, nullptr);
    cache->color = want;
    cache->width = width;
    cache->endStyle = endStyle;
    cache->joinStyle = joinStyle;
  }
  if (!cache->pen) return nullptr;
  return NWSelectObject(dc, cache->pen);
}

// Works like GDISelectPen with a brush cached by colour alone: the caller gets the former brush
// and has to select it again.
NWHGDIOBJ GDISelectBrush(VDS_t* vds, NWHDC dc, const OMXColor2_t* color) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return nullptr;
  const OMXColor2_t& want = color ? *color : vds->color;
  GDIBrushCache_t* cache = d->brushCache;
  if (!cache || !cache->brush || !OMXAreColorsEqual(&cache->color, &want)) {
    if (!cache) cache = d->brushCache = static_cast<GDIBrushCache_t*>(std::calloc(1, sizeof(GDIBrushCache_t)));
    if (cache->brush) NWDeleteObject(cache->brush);
    cache->brush = NWCreateSolidBrush(color ? ToRGB(*color) : GDIGetRGB(vds));
    cache->color = want;
  }
  return NWSelectObject(dc, cache->brush);
}

int GDISetPixel(VDS_t* vds, double x, double y) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc) return 0;
  GDBVertex v{x, y, 0};
  int n = 1;
  NWPoint* p = GDIVertsToPoints(vds, &v, &n);
  // The conversion may leave no point at all, and p[0] would then not be a point of this call.
  if (n < 1) return 0;
  NWSetPixelV(dc, p[0].x, p[0].y, GDIGetRGB(vds));
  return 1;
}

int GDILine(VDS_t* vds, const GDBVertex* vertices, int count) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc) return 0;
  // The count is passed by address and may come back changed, so the test for two points has to
  // follow the conversion.
  NWPoint* p = GDIVertsToPoints(vds, vertices, &count);
  if (count < 2) return 0;
  NWHGDIOBJ oldPen = GDISelectPen(vds, dc, PenWidth(vds));
  if (!oldPen) return 0;
  NWHGDIOBJ oldBrush = NWSelectObject(dc, NWGetStockObject(NW_NULL_BRUSH));
  NWMoveToEx(dc, p[0].x, p[0].y, nullptr);
  NWPolylineTo(dc, p + 1, count - 1);
  NWSelectObject(dc, oldBrush);
  NWSelectObject(dc, oldPen);
  return 1;
}

// Chooses by fill kind: transparent fills are dithered, patterns are tiled, and the rest are
// filled plainly or, without the wide flag, outlined with a pen of width 0. A shape with too few
// points is skipped and still returns 1; only a missing DC returns 0.
int GDIFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc) return 0;
  NWPoint* p = GDIVertsToPoints(vds, vertices, &count);
  GDIDevice_t* d = GDIRecord(vds);
  if (vds->fillKind == OMX_FILL_TRANSPARENT && (vds->speed & OMX_SPEED_WIDE)) {
    if (count > 2) GDITransparentFill(vds, p, count);
  } else if (vds->fillKind == OMX_FILL_PATTERN) {
    // Both the tile DC and its bitmap are needed. The printer branch of GDISetPattern sets only
    // the DC, for a recorded cell, which cannot be copied from here.
    if (d && d->tileDC && d->tileBitmap) GDIPatternFill(vds, p, count);
  } else if (count > 2) {
    if (vds->speed & OMX_SPEED_WIDE) {
      PlainFill(vds, dc, p, count);
    } else {
      NWHGDIOBJ oldBrush = NWSelectObject(dc, NWGetStockObject(NW_NULL_BRUSH));
      NWHGDIOBJ oldPen = GDISelectPen(vds, dc, 0);
      if (oldPen) {
        NWPolygon(dc, p, count);
        NWSelectObject(dc, oldPen);
      }
      NWSelectObject(dc, oldBrush);
    }
  }
  return 1;
}

// Without the wide flag the area is drawn as a line. A solid fill cuts the points into rings and
// paints them in one go, so that inner rings stay open as holes.
int GDIManyFilledPolygons(VDS_t* vds, const GDBVertex* vertices, const int32_t* flags, int count) {
  if (!(vds->speed & OMX_SPEED_WIDE)) return GDILine(vds, vertices, count);
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc || count <= 0) return 0;
  // The conversion gets a copy of the flags to edit, which is afterwards read index for index
  // against the converted points.
  std::vector<int32_t> kept(flags ? flags : nullptr, flags ? flags + count : nullptr);
  if (!flags) kept.assign(static_cast<size_t>(count), 0);
  NWPoint* p = GDIVertsToPoints(vds, vertices, &count, kept.data());
  GDIDevice_t* d = GDIRecord(vds);
  if (vds->fillKind == OMX_FILL_TRANSPARENT) {
    if (count > 2) GDITransparentFill(vds, p, count);
    return 1;
  }
  if (vds->fillKind == OMX_FILL_PATTERN) {
    if (d && d->tileDC && d->tileBitmap) GDIPatternFill(vds, p, count);
    return 1;
  }
  std::vector<NWPoint> rings;
  std::vector<int> counts;
  CutRings(p, kept.data(), count, rings, counts);
  if (counts.empty()) return 1;
  NWHGDIOBJ oldPen = NWSelectObject(dc, NWGetStockObject(NW_NULL_PEN));
  NWHBRUSH brush = NWCreateSolidBrush(GDIGetRGB(vds));
  NWHGDIOBJ oldBrush = NWSelectObject(dc, brush);
  // FillPath follows the DC's fill mode. The alternate rule leaves a point unpainted when an even
  // number of rings surround it, whichever way the rings turn.
  const int oldRule = NWSetPolyFillMode(dc, NW_ALTERNATE);
  NWBeginPath(dc);
  NWPolyPolygon(dc, rings.data(), counts.data(), static_cast<int>(counts.size()));
  NWEndPath(dc);
  NWFillPath(dc);
  NWSetPolyFillMode(dc, oldRule);
  NWSelectObject(dc, oldBrush);
  NWSelectObject(dc, oldPen);
  // This brush is not the cached one, so it is deleted here, after the old brush is back in the
  // DC.
  NWDeleteObject(brush);
  return 1;
}

namespace {

int DrawEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry, bool filled) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc || !centre) return 0;
  int n = 1;
  NWPoint* p = GDIVertsToPoints(vds, centre, &n);
  if (n < 1) return 0;
  const double x = p[0].x, y = p[0].y, k = vds->rep2pix;
  // The larger pixel row gets the added half, and the calls below sort the two with min and max
  // because GDI rows grow downwards. With y 100, two pixels per unit and ry 1, the rows are 102
  // and 98; their distance of 4 gives a single pixel. With ry 1.5 they are 103 and 97, and an
  // ellipse is drawn.
  const int top = static_cast<int>(std::trunc(y + k * ry + 0.5)), bottom = static_cast<int>(std::trunc(y - k * ry));
  if (std::abs(top - bottom) <= 4) {
    NWSetPixelV(dc, p[0].x, p[0].y, GDIGetRGB(vds));
    return 1;
  }
  const int left = static_cast<int>(std::trunc(x - k * rx)), right = static_cast<int>(std::trunc(x + k * rx + 0.5));
  NWHGDIOBJ oldPen, oldBrush;
  if (filled) {
    oldPen = NWSelectObject(dc, NWGetStockObject(NW_NULL_PEN));
    oldBrush = GDISelectBrush(vds, dc);
  } else {
    oldPen = GDISelectPen(vds, dc, PenWidth(vds));
    if (!oldPen) return 0;
    oldBrush = NWSelectObject(dc, NWGetStockObject(NW_NULL_BRUSH));
  }
  NWEllipse(dc, left, std::min(top, bottom), right, std::max(top, bottom));
  NWSelectObject(dc, oldBrush);
  NWSelectObject(dc, oldPen);
  return 1;
}

}  // namespace

int GDIEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry) {
  return DrawEllipse(vds, centre, rx, ry, false);
}

int GDIFilledEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry) {
  return DrawEllipse(vds, centre, rx, ry, true);
}

// Intersects the polygon with the context's clip box and returns a region that the caller must
// delete. Null means fewer than three points or nothing left inside the box. The region knows only
// the box; a polygon clip on the DC comes in later, when ClipScope intersects the two.
NWHRGN GDIClipRegion(VDS_t* vds, const NWPoint* points, int count) {
  if (count < 3) return nullptr;
  std::vector<GDBVertex> ring(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) ring[i] = {double(points[i].x), double(points[i].y), 0};
  GDBVertex box[4] = {{double(vds->clipX0), double(vds->clipY0), 0},
                      {double(vds->clipX1), double(vds->clipY0), 0},
                      {double(vds->clipX1), double(vds->clipY1), 0},
                      {double(vds->clipX0), double(vds->clipY1), 0}};
  gpc_polygon subject{}, clip{}, result{};
  gpc_contour c1{count, ring.data()}, c2{4, box};
  gpc_add_contour(&subject, &c1, 0);
  gpc_add_contour(&clip, &c2, 0);
  gpc_polygon_clip(GPC_INTERSECTION, &subject, &clip, &result);
  NWHRGN region = nullptr;
  if (result.count > 0) {
    std::vector<NWPoint> pts;
    std::vector<int> counts;
    for (int i = 0; i < result.count; ++i) {
      const gpc_contour& c = result.contours[i];
      // The contours are laid end to end with their lengths beside them, and fractions are cut off
      // as the clipper works in doubles. The alternate rule makes inner contours holes, so hole
      // marks need not be read.
      for (int j = 0; j < c.count; ++j)
        pts.push_back({static_cast<int32_t>(c.vertices[j].x), static_cast<int32_t>(c.vertices[j].y)});
      counts.push_back(c.count);
    }
    region = counts.size() == 1
                 ? NWCreatePolygonRgn(pts.data(), counts[0], NW_ALTERNATE)
                 : NWCreatePolyPolygonRgn(pts.data(), counts.data(), static_cast<int>(counts.size()), NW_ALTERNATE);
  }
  gpc_free_polygon(&subject);
  gpc_free_polygon(&clip);
  gpc_free_polygon(&result);
  return region;
}

// Copies the bitmap except where it has the key colour, and needs it selected in the source DC.
// Only its size is read through the bitmap handle.
void GDITransparentBlt(NWHDC target, NWHDC source, NWHBITMAP bitmap, int x, int y, NWCOLORREF key) {
  NWBitmapDesc desc{};
  if (!NWGetObjectBitmap(bitmap, &desc)) return;
  const int w = desc.bmWidth, h = desc.bmHeight;
  const NWCOLORREF oldBk = NWSetBkColor(target, NW_RGB(255, 255, 255));
  const NWCOLORREF oldText = NWSetTextColor(target, NW_RGB(0, 0, 0));
  NWHDC maskDC = NWCreateCompatibleDC(target);
  NWHBITMAP mask = NWCreateBitmapEx(w, h, 1, 1, nullptr);
  NWHGDIOBJ oldMask = NWSelectObject(maskDC, mask);
  // Copying to a one-bit bitmap turns pixels of the source's background colour to 1 and others to
  // 0. With the key as background, the mask is 1 where the target must show through.
  const NWCOLORREF oldSourceBk = NWSetBkColor(source, key);
  NWBitBlt(maskDC, 0, 0, w, h, source, 0, 0, NW_SRCCOPY);
  NWSetBkColor(source, oldSourceBk);
  // The target is combined with the source by exclusive-or, masked, and combined again. Where the
  // mask is white the two cancel and the target returns; where it is black the target becomes 0
  // and the source remains. This relies on the black text and white background set above, which
  // give the mask its colours.
  NWBitBlt(target, x, y, w, h, source, 0, 0, NW_SRCINVERT);
  NWBitBlt(target, x, y, w, h, maskDC, 0, 0, NW_SRCAND);
  NWBitBlt(target, x, y, w, h, source, 0, 0, NW_SRCINVERT);
  NWSelectObject(maskDC, oldMask);
  NWDeleteObject(mask);
  NWDeleteDC(maskDC);
  NWSetBkColor(target, oldBk);
  NWSetTextColor(target, oldText);
}

// Imitates transparency by painting some of the pixels in an 8 by 8 dither and leaving the others
// as they were. The dithered colour is built in a bitmap over the shape's bounds, then copied
// through the shape's region without the key pixels.
void GDITransparentFill(VDS_t* vds, const NWPoint* points, int count) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc || count <= 2) return;
  NWHRGN region = GDIClipRegion(vds, points, count);
  if (!region) return;
  Box b = BoundsOf(points, count);
  // Rounds down to the dither grid, also for negative values: 13 with shift 3 gives 11, and -3
  // with shift 0 gives -8. The second remainder is needed because C++ remainders take the sign of
  // the dividend.
  auto down = [](int v, int shift) { return v - (((v - shift) % 8) + 8) % 8; };
  int left = down(b.left, vds->ditherX), top = down(b.top, vds->ditherY);
  int right = down(b.right, vds->ditherX) + 8, bottom = down(b.bottom, vds->ditherY) + 8;
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min(right, vds->pixWidth), y1 = std::min(bottom, vds->pixHeight);
  if (x1 - x0 < 1 || y1 - y0 < 1) {
    NWDeleteObject(region);
    return;
  }
  // When the grid starts left of or above the device, the bitmap begins inside a dither cell. A
  // left of -5 starts at column 5, which keeps neighbouring shapes in step.
  const int phaseX = left < 0 ? -left % 8 : 0, phaseY = top < 0 ? -top % 8 : 0;
  const NWCOLORREF colour = GDIGetRGB(vds);
  // The key must differ from the fill colour, or painted pixels would be taken for holes; so white
  // is the key except for a white fill.
  const NWCOLORREF key = colour == NW_RGB(255, 255, 255) ? NW_RGB(0, 0, 0) : NW_RGB(255, 255, 255);
  const int w = x1 - x0, h = y1 - y0;
  NWHDC memDC = NWCreateCompatibleDC(dc);
  NWHBITMAP bitmap = NWCreateCompatibleBitmap(dc, w, h);
  NWHGDIOBJ old = NWSelectObject(memDC, bitmap);
  // A transparency of 0.75 gives a limit of 64, so positions whose table entry is below 16 are
  // painted. At 0 the limit is 256, at 1 it is 0 and nothing passes.
  const double limit = (1 - vds->transparency) * 256;
  const int cw = std::min(8, w), ch = std::min(8, h);
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i)
      NWSetPixelV(memDC, i, j, 4.0 * GDIBayer[(j + phaseY) % 8][(i + phaseX) % 8] < limit ? colour : key);
  Replicate(memDC, cw, ch, w, h);
  {
    // The scope ends before the region is deleted, so the DC has its earlier clip back by then.
    ClipScope clip(dc, region);
    GDITransparentBlt(dc, memDC, bitmap, x0, y0, key);
  }
  NWSelectObject(memDC, old);
  NWDeleteObject(bitmap);
  NWDeleteDC(memDC);
  NWDeleteObject(region);
}

// Tiles the cell into a bitmap over the shape's bounds and copies it through the shape's region,
// leaving out the key colour. Every way out releases the tile, so the next pattern fill needs
// GDISetPattern first.
void GDIPatternFill(VDS_t* vds, const NWPoint* points, int count) {
  NWHDC dc = GDIDrawingDC(vds);
  GDIDevice_t* d = GDIRecord(vds);
  OMXPattern_t* pattern = vds->pattern;
  if (!dc || !d || !pattern || !d->tileDC || !d->tileBitmap) {
    GDIReleaseTile(vds);
    return;
  }
  const double w = pattern->cellState[LLR_CELL_WIDTH1000] * 0.001, h = pattern->cellState[LLR_CELL_HEIGHT1000] * 0.001;
  NWHRGN region = nullptr;
  // The region is made last in the condition, so the plain fill below never has one to delete.
  // That fill serves cells under two pixels, contexts without the pattern flag and shapes for
  // which no region results.
  if ((vds->speed & OMX_SPEED_PATTERN) && w >= 2 && h >= 2 && count > 2 &&
      (region = GDIClipRegion(vds, points, count)) != nullptr) {
    Box b = BoundsOf(points, count);
    b.left = std::max(b.left, 0);
    b.top = std::max(b.top, 0);
    b.right = std::min(b.right, vds->pixWidth);
    b.bottom = std::min(b.bottom, vds->pixHeight);
    const int bw = b.right - b.left, bh = b.bottom - b.top;
    if (bw > 0 && bh > 0) {
      const int tw = static_cast<int>(w), th = static_cast<int>(h);
      const int ox = static_cast<int>(pattern->origin[0]), oy = static_cast<int>(pattern->origin[1]);
      // Puts the tiles in step with the pattern's origin and not with the shape, so adjoining
      // shapes match. With left 25, origin 3 and tiles of 10, fx is -2 - 10 = -12, which lies at
      // device column 13, a multiple of 10 from 3. The extra tile to the left covers the case
      // where the remainder is negative.
      const int fx = -((b.left - (ox % tw)) % tw) - tw, fy = -th - ((b.top - (oy % th)) % th);
      NWHDC memDC = NWCreateCompatibleDC(dc);
      NWHBITMAP bitmap = NWCreateCompatibleBitmap(dc, bw, bh);
      NWHGDIOBJ old = NWSelectObject(memDC, bitmap);
      // The tiles that touch the first block of at most two tiles, whose
      // copies then double over the bitmap.
      const int bx = std::min(bw, 2 * tw), by = std::min(bh, 2 * th);
      for (int y = fy; y <= by; y += th)
        for (int x = fx; x <= bx; x += tw) NWBitBlt(memDC, x, y, tw, th, d->tileDC, 0, 0, NW_SRCCOPY);
      Replicate(memDC, bx, by, bw, bh);
      {
        ClipScope clip(dc, region);
        GDITransparentBlt(dc, memDC, bitmap, b.left, b.top, kTileKey);
      }
      NWSelectObject(memDC, old);
      NWDeleteObject(bitmap);
      NWDeleteDC(memDC);
    }
    NWDeleteObject(region);
  } else if (count > 2) {
    PlainFill(vds, dc, points, count);
  }
  GDIReleaseTile(vds);
}

// Opens a cell: works out its size in pixels, saves the drawing state, points the context at the
// cell and makes the tile to draw on. A return of 0 asks for the cell to be drawn and ended with
// GDIEndPattern; 1 means there is no cell to draw on.
int GDISetPattern(VDS_t* vds, OMXPattern_t* pattern) {
  GDIDevice_t* d = GDIRecord(vds);
  NWHDC dc = GDIDrawingDC(vds);
  if (!d || !pattern || !dc) return 1;
  const double s = pattern->scale, k = vds->rep2pix;
  double x0 = pattern->extent[0], y0 = pattern->extent[1], x1 = pattern->extent[2], y1 = pattern->extent[3];
  const double bw = x1 - x0, bh = y1 - y0;
  double factor = 1;
  if (bw > 1 || bh > 1) {
    // A motif larger than one unit is shrunk so that its longer side is 1: an extent of 4 by 2
    // gets the factor 0.25.
    factor = 1 / std::max(bw, bh);
    x1 = x0 + 1;
    y1 = y0 + 1;
  } else {
    // A smaller motif keeps its size and is centred in a unit cell: from 0 to 0.4, the cell runs
    // from -0.3 to 0.7.
    x0 = x1 - bw / 2 - 0.5;
    y0 = y1 - bh / 2 - 0.5;
    x1 = x0 + 1;
    y1 = y0 + 1;
  }
  // Spacing is divided by the scale because the size below is multiplied by it. With scale 2,
  // spacing 1 and 50 pixels per unit, the cell is 2 * 1.5 * 50 = 150 pixels, 50 of them spacing.
  x1 += pattern->spacing[0] / s;
  y1 += pattern->spacing[1] / s;
  const double tw = s * (x1 - x0) * k, th = s * (y1 - y0) * k;
  int32_t* cell = pattern->cellState;
  // The negated tests also catch a NaN, which a scale of zero produces above.
  if (!(tw > 0) || !(th > 0) || tw > 1100 || th > 1100) {
    Debug("******  ERROR Set Pattern called Error Stop Pattern\n");
    GDIReleaseTile(vds);
    // The shape is still drawn, in its plain colour, rather than lost.
    vds->fillKind = OMX_FILL_SOLID;
    return 1;
  }
  cell[LLR_CELL_WIDTH] = static_cast<int32_t>(std::ceil(tw));
  cell[LLR_CELL_HEIGHT] = static_cast<int32_t>(std::ceil(th));
  // The size is also kept in thousandths of a pixel, which GDIPatternFill reads: 10.4 pixels is a
  // bitmap of 11 and a stored 10400.
  cell[LLR_CELL_WIDTH1000] = static_cast<int32_t>(std::ceil(tw * 1000));
  cell[LLR_CELL_HEIGHT1000] = static_cast<int32_t>(std::ceil(th * 1000));
  if (cell[LLR_CELL_WIDTH] <= 1 && cell[LLR_CELL_HEIGHT] <= 1) {
    // A cell of at most one pixel is set to exactly one. GDIPatternFill then sees a size below 2
    // and fills plainly.
    cell[LLR_CELL_WIDTH] = cell[LLR_CELL_HEIGHT] = 1;
    cell[LLR_CELL_WIDTH1000] = cell[LLR_CELL_HEIGHT1000] = 1000;
  }
  // Must come before the assignments below, which replace these values with those of the cell.
  gSave = {vds->color,
           vds->rep2pix,
           vds->vec2pixX,
           vds->vec2pixY,
           {vds->originX, vds->originY},
           vds->pixWidth,
           vds->pixHeight,
           vds->outsideArea,
           {vds->clipX0, vds->clipY0, vds->clipX1, vds->clipY1},
           vds->maskOn};
  vds->pixWidth = cell[LLR_CELL_WIDTH];
  vds->pixHeight = cell[LLR_CELL_HEIGHT];
  vds->clipX0 = vds->clipY0 = 0;
  vds->clipX1 = vds->pixWidth;
  vds->clipY1 = vds->pixHeight;
  vds->originX = x0;
  vds->originY = y0;
  vds->vec2pixX = vds->vec2pixY = factor * k * s;
  vds->outsideArea = 1;
  vds->cellMode = 1;
  d->tileFlag = 1;
  // A tile left from an earlier call is drawn on again, after the context has been switched to the
  // cell.
  if (d->tileDC) return 0;
  if (d->windowFlag) {
    d->tileDC = NWCreateCompatibleDC(dc);
    d->tileBitmap = d->tileDC ? NWCreateCompatibleBitmap(dc, vds->pixWidth, vds->pixHeight) : nullptr;
    if (!d->tileBitmap) {
      GDIReleaseTile(vds);
      return 1;
    }
    d->tilePrevious = NWSelectObject(d->tileDC, d->tileBitmap);
    NWHBRUSH key = NWCreateSolidBrush(kTileKey);
    NWRect all{0, 0, vds->pixWidth, vds->pixHeight};
    // What the cell leaves unpainted keeps the key colour and is skipped when the tiles are copied
    // to the target.
    NWFillRect(d->tileDC, &all, key);
    NWDeleteObject(key);
    return 0;
  }
  // On a printer the cell is recorded and played into each fill; its
  // frame is the cell's size at the printer's dots per inch, so that a
  // replay onto a tile of the cell's pixels draws it at its own size.
  const double dpi = d->printJob && d->printJob->resolution > 0 ? d->printJob->resolution : k;
  // The frame is measured in hundredths of a millimetre, 2540 to the inch: 300 pixels at 600 dots
  // per inch give 1270. The small lower bound prevents a division by zero.
  NWRect frame{0, 0, static_cast<int32_t>(vds->pixWidth * 2540 / std::max(dpi, 1e-9)),
               static_cast<int32_t>(vds->pixHeight * 2540 / std::max(dpi, 1e-9))};
  d->tileDC = NWCreateEnhMetaFile(dc, nullptr, &frame, nullptr);
  return d->tileDC ? 0 : 1;
}

int GDIEndPattern(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  // Without an open cell the saved state is stale or was never set, so nothing is restored.
  if (!d || !d->tileFlag) return 0;
  vds->pixWidth = gSave.width;
  vds->pixHeight = gSave.height;
  vds->outsideArea = gSave.outsideArea;
  vds->clipX0 = gSave.clip[0];
  vds->clipY0 = gSave.clip[1];
  vds->clipX1 = gSave.clip[2];
  vds->clipY1 = gSave.clip[3];
  vds->maskOn = gSave.maskOn;
  // Colour, scales and origin go back through their setters, unlike in GDISetPattern, which
  // assigns the scales and origin directly. The tile is kept, as the fill that follows copies from
  // it and then releases it.
  OMXSetColor2(vds, &gSave.color);
  OMXSetRep2PixScale(vds, gSave.rep2pix);
  OMXSetVec2PixScale(vds, gSave.vec2pixX, gSave.vec2pixY);
  OMXSetOrigin(vds, gSave.origin);
  vds->cellMode = 0;
  d->tileFlag = 0;
  return 0;
}

// Sets the clip box and replaces the DC's clip region with it, so an earlier polygon clip on the
// DC is lost.
int GDIRectClip(VDS_t* vds, double x0, double y0, double x1, double y1) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc) return 0;
  GDBVertex corners[2] = {{x0, y0, 0}, {x1, y1, 0}};
  const int32_t saved = vds->speed;
  vds->speed = 0;  // two corners, never closed as a ring
  int n = 2;
  NWPoint* p = GDIVertsToPoints(vds, corners, &n);
  vds->speed = saved;
  // Corners that fall on one pixel may come back as a single point, which then serves as both.
  NWPoint a = p[0], b = n > 1 ? p[1] : p[0];
  vds->clipX0 = std::max(a.x, 0);
  // Region edges on the right and bottom are exclusive, hence the added 1. The first corner is the
  // lower left, with the larger pixel row: corners at (10, 80) and (50, 20) give columns 10 to 51
  // and rows 20 to 81, the ends excluded.
  vds->clipX1 = std::min(b.x + 1, vds->pixWidth);
  vds->clipY0 = std::max(b.y, 0);
  vds->clipY1 = std::min(a.y + 1, vds->pixHeight);
  NWHRGN r = NWCreateRectRgn(vds->clipX0, vds->clipY0, vds->clipX1, vds->clipY1);
  NWSelectClipRgn(dc, r);
  NWDeleteObject(r);
  return 1;
}

// Drops all clipping: the box, the mask and the kept polygon, and last the DC's region.
int GDIInitClip(VDS_t* vds) {
  vds->clipX0 = vds->clipY0 = 0;
  vds->clipX1 = vds->pixWidth;
  vds->clipY1 = vds->pixHeight;
  vds->maskOn = 0;
  std::free(vds->mask);
  vds->mask = nullptr;
  if (GDIDevice_t* d = GDIRecord(vds); d && d->clipPolygon) {
    // Two frees are needed, one for the contours and one for the struct, which GDIClip allocates
    // by itself.
    gpc_free_polygon(d->clipPolygon);
    std::free(d->clipPolygon);
    d->clipPolygon = nullptr;
  }
  // The device rectangle as drawing coordinates, which is the whole
  // device under the identity transform its callers set.
  return GDIRectClip(vds, 0, 0, vds->pixWidth, vds->pixHeight);
}

// Combines a polygon with the DC's clip under a GDI region mode; a mode outside 1 to 5 counts as
// union. Fewer than three converted points change nothing and return 0.
int GDIClip(VDS_t* vds, const GDBVertex* vertices, int count, int mode) {
  NWHDC dc = GDIDrawingDC(vds);
  GDIDevice_t* d = GDIRecord(vds);
  if (!dc || !d) return 0;
  NWPoint* p = GDIVertsToPoints(vds, vertices, &count);
  if (count < 3) return 0;
  NWHRGN region = NWCreatePolygonRgn(p, count, NW_ALTERNATE);
  NWHRGN current = NWCreateRectRgn(0, 0, 0, 0);
  NWHRGN rect = NWCreateRectRgn(vds->clipX0, vds->clipY0, vds->clipX1, vds->clipY1);
  NWHRGN diff = NWCreateRectRgn(0, 0, 0, 0);
  // The clip counts as untouched when the DC has none or when it equals the clip box, which shows
  // as an empty exclusive-or.
  const bool untouched =
      NWGetClipRgn(dc, current) != 1 || NWCombineRgn(diff, current, rect, NW_RGN_XOR) == NW_NULLREGION;
  // A first union would keep the whole device: the polygon replaces the
  // device rectangle instead. Intersection, exclusive-or and difference
  // combine with the rectangle as they stand.
  if (untouched && mode == NW_RGN_OR) NWSelectClipRgn(dc, region);
  NWExtSelectClipRgn(dc, region, mode >= 1 && mode <= 5 ? mode : static_cast<int>(NW_RGN_OR));
  NWDeleteObject(diff);
  NWDeleteObject(rect);
  NWDeleteObject(current);
  NWDeleteObject(region);
  // Devices that are not windows also keep the clip as a polygon in the record, beside the DC's
  // region.
  if (!d->windowFlag) {
    vds->maskOn = 1;
    std::vector<GDBVertex> ring(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ring[i] = {double(p[i].x), double(p[i].y), 0};
    gpc_contour contour{count, ring.data()};
    auto* made = static_cast<gpc_polygon*>(std::calloc(1, sizeof(gpc_polygon)));
    gpc_add_contour(made, &contour, 0);
    if (d->clipPolygon) {
      const gpc_op op = mode == 1 ? GPC_INTERSECTION : mode == 3 ? GPC_XOR : mode == 4 ? GPC_DIFFERENCE : GPC_UNION;
      gpc_polygon result{};
      gpc_polygon_clip(op, d->clipPolygon, made, &result);
      // Both inputs are released before the result takes the place of the old polygon. The
      // result's contours now belong to the record and must not be freed here.
      gpc_free_polygon(made);
      gpc_free_polygon(d->clipPolygon);
      *d->clipPolygon = result;
      std::free(made);
    } else {
      d->clipPolygon = made;
    }
  }
  return 1;
}

namespace {

struct TargetRect {
  int x, y, w, h;
};

// Finds the pixel rectangle for an image given in drawing coordinates. The second corner supplies
// the top row, as pixel rows run downwards. Corners that merge, or come in the wrong order, give
// no positive size and the image is refused.
bool ImageTarget(VDS_t* vds, double xmin, double xmax, double ymin, double ymax, TargetRect* t) {
  if (!(vds->speed & OMX_SPEED_IMAGE)) return false;
  GDBVertex corners[2] = {{xmin, ymin, 0}, {xmax, ymax, 0}};
  const uint32_t saved = vds->speed;
  vds->speed = 0;
  int n = 2;
  NWPoint* p = GDIVertsToPoints(vds, corners, &n);
  vds->speed = saved;
  if (n < 2) return false;
  *t = {p[0].x, p[1].y, p[1].x - p[0].x, p[0].y - p[1].y};
  return t->w > 0 && t->h > 0;
}

}  // namespace

// Packs the planes into 24-bit rows and stretches them over the target rectangle. The red plane is
// required; a missing green or blue plane is replaced by red, so red alone gives a grey picture.
int GDIPutImageDIB(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width, int height,
                   double xmin, double xmax, double ymin, double ymax) {
  NWHDC dc = GDIDrawingDC(vds);
  TargetRect t;
  if (!dc || !red || width <= 0 || height <= 0 || !ImageTarget(vds, xmin, xmax, ymin, ymax, &t)) return 0;
  // Rows are padded to four bytes as GDI expects: a width of 2 needs 6 and takes 8. Working in
  // size_t keeps large images from overflowing an int.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> rows(stride * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      uint8_t* px = &rows[y * stride + static_cast<size_t>(x) * 3];
      px[0] = blue ? blue[at] : red[at];
      px[1] = green ? green[at] : red[at];
      px[2] = red[at];
    }
  NWBitmapInfo info{};
  // The negative height marks the rows as top-down, so the first row of the planes lands at the
  // top.
  info.bmiHeader = {40, width, -height, 1, 24, NW_BI_RGB, 0, 0, 0, 0, 0};
  if (!NWStretchDIBits(dc, t.x, t.y, t.w, t.h, 0, 0, width, height, rows.data(), &info, NW_DIB_RGB_COLORS,
                       NW_SRCCOPY)) {
    GDIReportLastError();
    Debug("StretchDIBits failed. hDC=%p,Last error=%d\n", static_cast<void*>(dc), static_cast<int>(NWGetLastError()));
  }
  return 1;
}

int GDIPutImagePixmap(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width, int height,
                      double xmin, double xmax, double ymin, double ymax) {
  // The window layer's bitmaps are true colour: the 24-bit rows serve the
  // preferred pixmap of every display it opens.
  return GDIPutImageDIB(vds, red, green, blue, width, height, xmin, xmax, ymin, ymax);
}

// Fills the slots that the GDI devices share and leaves opening, closing, media, redraw and flush
// to the device. It has to run before GDIAttachRenderer, which puts its own functions in the two
// polygon slots; run later, it would take the renderer out of use.
void GDIFillSharedSlots(OMXDeviceFuncs_t* t) {
  t->GetResolution = GDIGetResolution;
  t->PutImage = GDIPutImageDIB;
  t->InitClip = GDIInitClip;
  t->RectClip = GDIRectClip;
  t->Clip = GDIClip;
  t->SetPixel = GDISetPixel;
  t->Line = GDILine;
  t->FilledPolygon = GDIFilledPolygon;
  t->Ellipse = GDIEllipse;
  t->FilledEllipse = GDIFilledEllipse;
  t->FilledArea = GDIManyFilledPolygons;
  t->SetPattern = GDISetPattern;
  t->EndPattern = GDIEndPattern;
  t->DrawText = GDIDrawText;
  t->GetTextBox = GDIGetTextBox;
}

// The memory device's routines: its raster planes or packed pixmap, the scaling and thinning of vertices into pixels,
// clipping, images, text and fill patterns, and the filling of the function table that other raster devices reuse.

#include "base/omxrst/memdevice.h"

#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/llrgeometry.h"
#include "base/omxrst/llrprims.h"
#include "base/omxrst/pixmap.h"
#include "base/omxrst/seams.h"
#include "base/omxrst/textseams.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One transformed-vertex buffer for every context; it only grows.
GDBVertex* gVertices = nullptr;
// Counted in vertices, not bytes. It is 0 exactly while gVertices is null, and both change
// together in MEMVertexBuffer and FreeVertices.
int64_t gCapacity = 0;

void FreeVertices() {
  std::free(gVertices);
  gVertices = nullptr;
  gCapacity = 0;
}

// What a pattern definition replaces and MEMEndPattern puts back. One for
// the process: definitions do not nest.
struct PatternSave {
  // True from an accepted MEMSetPattern until the owner calls MEMEndPattern or closes its device.
  // The other fields mean something only during that time.
  bool active;
  VDS_t* owner;
  OMXPixelFunc pp;
  OMXPixelFunc cc;
  OMXColor2_t color;
  double rep2pix;
  double vec2pixX, vec2pixY;
  double origin[2];
  int32_t width, height;
  int32_t outsideArea;
  int32_t clip[4];
  int32_t maskOn;
};
PatternSave gSave{};

// Any of the low four speed bits makes MEMScaleVector transform vertices one for one instead of
// thinning them.
bool AnySpeedBit(const VDS_t* v) { return (v->speed & 15u) != 0; }

// Three planes of width x height bytes, sized in 64 bits; false (planes
// null) when they cannot be had.
bool AllocatePlanes(VDS_t* v, int64_t width, int64_t height) {
  // Cleared first so that after a failure partway through, SizeRaster can hand all three pointers
  // to FreePlanes. An empty raster counts as success and keeps null planes.
  v->planes[0] = v->planes[1] = v->planes[2] = nullptr;
  if (width <= 0 || height <= 0) return true;
  const int64_t bytes = width * height;
  if (bytes / height != width) return false;
  for (auto& plane : v->planes) {
    plane = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!plane) return false;
  }
  return true;
}

void FreePlanes(VDS_t* v) {
  for (auto& plane : v->planes) {
    std::free(plane);
    plane = nullptr;
  }
}

// A null red plane means no planes at all, whatever the other two are. Former pointers are
// overwritten and not freed, so this is for contexts whose ownBuffers is 0.
void TakePlanes(VDS_t* v, uint8_t* red, uint8_t* green, uint8_t* blue) {
  v->planes[0] = red;
  v->planes[1] = red ? green : nullptr;
  v->planes[2] = red ? blue : nullptr;
}

// Sizes the raster; owned planes come again at the new size.
bool SizeRaster(VDS_t* v, int columns, int rows) {
  v->pixWidth = std::max(columns, 0);
  v->pixHeight = std::max(rows, 0);
  // With planes owned by the caller only the size changes here; MEMSetMedia then takes the new
  // pointers through TakePlanes.
  if (!v->ownBuffers) return true;
  FreePlanes(v);
  if (AllocatePlanes(v, v->pixWidth, v->pixHeight)) return true;
  FreePlanes(v);
  // The size drops to zero along with the planes, so the context does not claim pixels that have
  // no memory behind them.
  v->pixWidth = v->pixHeight = 0;
  IMPErrMsg(18, IMP_ERROR);
  return false;
}

// Picks the pixel routines by depth. Four bytes fit with or without tables, three and two only
// without, one only with them; null tells MEMSetPrefered to leave the installed set alone.
const LLRPixelSet* PackedSet(const PMHPreferPixmap* p) {
  switch (p->bytesPerPixel) {
    case 4:
      return &kLLRNative32;
    case 3:
      return p->useTables ? nullptr : &kLLRNative24;
    case 2:
      return p->useTables ? nullptr : &kLLRNative16;
    case 1:
      return p->useTables ? &kLLRNative8 : nullptr;
    default:
      return nullptr;
  }
}

// A recorded pixmap is not enough, since MEMSetPrefered stores it even when no packed set matches.
// The normal pixel writer must also differ from the planar one.
bool PackedInstalled(const VDS_t* v) { return v->preferred && v->ppNormal && v->ppNormal != LLRPP24; }

// Rows of the packed buffer held in the red plane: stride and first row,
// the last row first for a layout whose rows run bottom-up.
bool PlacePackedRows(VDS_t* v) {
  const int64_t stride = PMHPackedRowBytes(v->preferred, v->pixWidth);
  if (stride > INT32_MAX) return false;
  if (v->ownBuffers) {
    // The device's own buffer must hold the packed rows, not one byte a
    // pixel.
    FreePlanes(v);
    const int64_t bytes = stride * v->pixHeight;
    if (bytes > 0) {
      v->planes[0] = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
      if (!v->planes[0]) {
        IMPErrMsg(18, IMP_ERROR);
        return false;
      }
    }
  }
  v->stride = static_cast<int32_t>(stride);
  v->firstRow = v->planes[0];
  if (!v->preferred->rowsTopDown && v->firstRow && v->pixHeight > 0) {
    // Row y lies at firstRow + y * stride in both layouts. With 100 bottom-up rows of 64 bytes,
    // firstRow is 6336 bytes into the buffer and the stride is -64, so row 99 lands on the
    // buffer's start.
    v->firstRow += (int64_t{v->pixHeight} - 1) * stride;
    v->stride = -v->stride;
  }
  return true;
}

// Vector y grows upwards and pixel y downwards, so y is subtracted from the height: with origin 0,
// 2 pixels per unit and 100 rows, y = 10 becomes row 80. The result's z is 0.
GDBVertex Transform(const VDS_t* v, const GDBVertex& p) {
  return {(p.x - v->originX) * v->vec2pixX, v->pixHeight - (p.y - v->originY) * v->vec2pixY, 0};
}

// Sits a coordinate a quarter pixel past a whole pixel, for pattern cells.
double CellCoordinate(double c) { return std::round(c - 0.25) + 0.25; }

// Thins the transformed list: drops vertices closer than 0.707 pixel to
// the anchor and keeps runs that stay within one pixel of their chord.
int Thin(const VDS_t* v, const GDBVertex* in, int count, GDBVertex* out) {
  // Here n counts the entries held and out[anchor] starts the current run. Entries between them
  // stay as test points until a bend closes the run, and n never passes i, so a buffer of count
  // vertices is enough.
  out[0] = Transform(v, in[0]);
  int anchor = 0, n = 1;
  for (int i = 1; i < count; ++i) {
    const GDBVertex p = Transform(v, in[i]);
    out[n] = p;
    const GDBVertex a = out[anchor];
    const double dx = p.x - a.x, dy = p.y - a.y;
    // The slot at n is not advanced, so the next vertex overwrites this one. The last vertex is
    // exempt, which keeps the end of the line in place.
    if (std::fabs(dx) < 0.707 && std::fabs(dy) < 0.707 && i != count - 1) continue;
    const double adx = std::fabs(dx), ady = std::fabs(dy);
    // A cheap length estimate without a square root: for dx = 10 and dy = 4 it gives 10 + 4 - 2 =
    // 12, against a true 10.8. The cross product below is distance times length, so comparing it
    // with this tests for a distance of about one pixel.
    const double chord = adx + ady - static_cast<double>(static_cast<int64_t>(std::min(adx, ady)) / 2);
    bool bends = false;
    for (int j = anchor + 1; j < n && !bends; ++j)
      bends = std::fabs(dx * (out[j].y - a.y) - dy * (out[j].x - a.x)) > chord;
    if (bends) {
      // The run collapses to its last vertex, which becomes the new anchor, with p pending after
      // it. For (0,0), (10,0), (20,0), (20,10) the last vertex gives a cross product of 100
      // against a chord of 25, so (10,0) is dropped and three vertices remain.
      out[anchor + 1] = out[n - 1];
      out[anchor + 2] = p;
      ++anchor;
      n = anchor + 2;
    } else {
      ++n;
    }
  }
  return n;
}

// Returns a copy, because the shared buffer is overwritten by the next scaling call. A single
// vertex survives every mode, thinning included.
GDBVertex OnePixel(VDS_t* v, const GDBVertex* p) {
  int one = 1;
  const GDBVertex* t = MEMScaleVector(v, p, &one);
  return t ? *t : GDBVertex{0, 0, 0};
}

// Truncates a pixel coordinate into an int, saturating far outside.
int ToPixel(double c) {
  // Written as a negated comparison so that a NaN also ends here; converting it, or a value
  // outside int, would be undefined. In range the fraction is cut towards zero, so -0.5 gives 0.
  if (!(c > INT_MIN)) return INT_MIN;
  if (!(c < INT_MAX)) return INT_MAX;
  return static_cast<int>(c);
}

}  // namespace

GDBVertex* MEMVertexBuffer(int64_t count) {
  if (count <= gCapacity) return gVertices;
  // Starts at 50 vertices and at least doubles: a request for 60 after the first 50 allocates 100.
  // Repeated small increases therefore seldom allocate.
  const int64_t want = std::max<int64_t>(count, gCapacity ? gCapacity * 2 : 50);
  if (want > INT64_MAX / int64_t{sizeof(GDBVertex)}) return nullptr;
  // The new block is obtained before the old one is freed, so a failure leaves the old buffer and
  // its capacity usable. Once it succeeds, pointers from earlier calls are invalid.
  auto* grown = static_cast<GDBVertex*>(std::malloc(static_cast<size_t>(want) * sizeof(GDBVertex)));
  if (!grown) {
    IMPErrMsg(18, IMP_ERROR);
    return nullptr;
  }
  // A null buffer marks the first allocation, so the exit routine is registered once and not at
  // each growth.
  if (!gVertices) IMPAtExit(FreeVertices);
  std::free(gVertices);
  gVertices = grown;
  gCapacity = want;
  return gVertices;
}

int MEMOpenDevice(VDS_t* vds, va_list* args) {
  const int rows = va_arg(*args, int);
  const int columns = va_arg(*args, int);
  const int allocate = va_arg(*args, int);
  // Must be set before SizeRaster, which reads it to decide whether to allocate planes.
  vds->ownBuffers = allocate ? 1 : 0;
  vds->pixHeight = std::max(rows, 0);
  vds->pixWidth = std::max(columns, 0);
  if (allocate) {
    if (!SizeRaster(vds, columns, rows)) return 0;
  } else {
    auto* red = va_arg(*args, uint8_t*);
    // Green and blue are fetched only after a non-null red, so a call may end its argument list
    // with the null red plane.
    uint8_t* green = red ? va_arg(*args, uint8_t*) : nullptr;
    uint8_t* blue = red ? va_arg(*args, uint8_t*) : nullptr;
    TakePlanes(vds, red, green, blue);
  }
  vds->preferred = nullptr;
  vds->firstRow = nullptr;
  vds->stride = 0;
  vds->clipX0 = vds->clipY0 = 0;
  vds->clipX1 = vds->pixWidth;
  vds->clipY1 = vds->pixHeight;
  vds->maskOn = 0;
  std::free(vds->mask);
  vds->mask = nullptr;
  LLRInstallSet(vds, kLLRPlanar24, true);
  return 1;
}

int MEMSetMedia(VDS_t* vds, va_list* args) {
  // Columns come before rows here, the reverse of MEMOpenDevice. The three plane pointers are read
  // even when the device owns its planes, so callers must pass them in either case.
  const int columns = va_arg(*args, int);
  const int rows = va_arg(*args, int);
  auto* red = va_arg(*args, uint8_t*);
  auto* green = va_arg(*args, uint8_t*);
  auto* blue = va_arg(*args, uint8_t*);
  // The mask covers the old size; bits of another size would be read out
  // of place or past its end.
  vds->maskOn = 0;
  std::free(vds->mask);
  vds->mask = nullptr;
  if (!SizeRaster(vds, columns, rows)) return 0;
  if (!vds->ownBuffers) TakePlanes(vds, red, green, blue);
  // Stride and first row depend on both the new width and the new red plane, so this follows the
  // sizing and the taking of planes.
  if (PackedInstalled(vds)) PlacePackedRows(vds);
  MEMInitClip(vds);
  return 1;
}

int MEMCloseDevice(VDS_t* vds) {
  // A definition left open by its context must not block every later one.
  if (gSave.active && gSave.owner == vds) {
    gSave.active = false;
    LLRCursor().cell = nullptr;
  }
  if (vds->ownBuffers) FreePlanes(vds);
  vds->ownBuffers = 0;
  vds->firstRow = nullptr;
  if (vds->devInfo) {
    // The name is a heap copy made by MEMNativeFunction, hence the free. Planes belonging to the
    // caller are left alone above.
    std::free(vds->devInfo->name);
    vds->devInfo->name = nullptr;
    vds->devInfo->caps = 0;
  }
  return 1;
}

void MEMSetPrefered(VDS_t* vds, PMHPreferPixmap* preferred) {
  if (!vds || !preferred) return;
  // The pointer is kept, not a copy, and MEMSetMedia reads it again at each resize, so the pixmap
  // record must outlive its use by this context.
  vds->preferred = preferred;
  const LLRPixelSet* set = PackedSet(preferred);
  if (!set) return;
  if (!PlacePackedRows(vds)) return;
  LLRInstallSet(vds, *set, false);
}

const GDBVertex* MEMScaleVector(VDS_t* vds, const GDBVertex* vertices, int* count) {
  if (!vds || !vertices || !count || *count <= 0) return vertices;
  if (!vds->scaling) return vertices;
  GDBVertex* out = MEMVertexBuffer(*count);
  if (!out) {
    *count = 0;
    return vertices;
  }
  // Cell mode comes before the speed bits, so pattern vertices are snapped and never thinned.
  if (vds->cellMode) {
    for (int i = 0; i < *count; ++i) {
      const GDBVertex p = Transform(vds, vertices[i]);
      // Snapping moves 3.4 to 3.25 and 3.8 to 4.25. The quarter pixel keeps a later truncation
      // from falling to the pixel before through a small rounding error.
      out[i] = {CellCoordinate(p.x), CellCoordinate(p.y), 0};
    }
  } else if (AnySpeedBit(vds)) {
    for (int i = 0; i < *count; ++i) out[i] = Transform(vds, vertices[i]);
  } else {
    *count = Thin(vds, vertices, *count, out);
  }
  return out;
}

int MEMPutPixel(VDS_t* vds, double x, double y) {
  const GDBVertex in{x, y, 0};
  const GDBVertex p = OnePixel(vds, &in);
  LLRPutPixel(vds, ToPixel(p.x), ToPixel(p.y));
  return 1;
}

int MEMFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
  // Without the wide bit the outline goes to MEMLine with its vertices still in vector units; they
  // must not be scaled before this branch.
  if (!(vds->speed & OMX_SPEED_WIDE)) return MEMLine(vds, vertices, count);
  const GDBVertex* p = MEMScaleVector(vds, vertices, &count);
  LLRFilledPolygon(vds, p, count);
  return 1;
}

int MEMEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry) {
  if (!centre) return 0;
  const GDBVertex c = OnePixel(vds, centre);
  // The centre goes through the vector scale but the radii through rep2pix, so a change of vector
  // scale alone moves the ellipse without resizing it.
  LLREllipse(vds, ToPixel(rx * vds->rep2pix), ToPixel(ry * vds->rep2pix), ToPixel(c.x), ToPixel(c.y));
  return 1;
}

int MEMFilledEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry) {
  if (!centre) return 0;
  const GDBVertex c = OnePixel(vds, centre);
  LLRFilledEllipse(vds, ToPixel(rx * vds->rep2pix), ToPixel(ry * vds->rep2pix), ToPixel(c.x), ToPixel(c.y));
  return 1;
}

int MEMDrawText(VDS_t* vds, const char* text, const GDBVertex* position) {
  if (!text || !*text || !vds->font || !position) return 0;
  const GDBVertex p = OnePixel(vds, position);
  if (vds->font->kind == OMX_FONT_OUTLINE) {
    IMPFatalScope trappable(0);
    LLRDrawPSText(vds, text, p.x, p.y);
  } else if (vds->font->kind == OMX_FONT_FILLED || vds->font->kind == OMX_FONT_STROKED) {
    OMXDrawVecText(vds, text, &p, 1);
  }
  return 1;
}

int MEMPutImage(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int columns, int rows,
                double left, double right, double bottom, double top) {
  if (!(vds->speed & OMX_SPEED_IMAGE) || columns <= 0 || rows <= 0) return 0;
  const double columnWidth = (right - left) / columns;
  const double rowHeight = (top - bottom) / rows;
  // Also refuses a mirrored extent and NaN, which would spoil the divisions below.
  if (!(columnWidth > 0) || !(rowHeight > 0)) return 0;
  const double visLeft = std::max(left, vds->originX);
  const double visRight = std::min(right, vds->originX + vds->pixWidth / vds->vec2pixX);
  const double visBottom = std::max(bottom, vds->originY);
  const double visTop = std::min(top, vds->originY + vds->pixHeight / vds->vec2pixY);
  if (!(visLeft < visRight) || !(visBottom < visTop)) return 0;
  const int c0 = ToPixel((visLeft - left) / columnWidth);
  const int c1 = ToPixel((visRight - left) / columnWidth);
  // Image rows count from the top while vector y counts from the bottom. With 100 rows over 0 to
  // 100 and a visible part from 30 to 80, r0 is 20 and r1 is 70.
  const int r0 = rows - ToPixel((visTop - bottom) / rowHeight);
  const int r1 = rows - ToPixel((visBottom - bottom) / rowHeight);
  if (c0 >= c1 || r0 >= r1) return 0;
  const int X0 = ToPixel(vds->vec2pixX * (visLeft - vds->originX));
  const int X1 = ToPixel(vds->vec2pixX * (visRight - vds->originX));
  const int Y0 = ToPixel(vds->pixHeight - vds->vec2pixY * (visTop - vds->originY));
  const int Y1 = ToPixel(vds->pixHeight - vds->vec2pixY * (visBottom - vds->originY));
  if (X1 <= X0 || Y1 <= Y0) return 0;
  // The last two arguments are image pixels per device pixel: 50 visible columns over 200 device
  // pixels give 0.25. The checks above keep both divisors positive.
  LLRPutImage(vds, red, green, blue, c0, r0, columns, rows, X0, Y0, double(c1 - c0) / (X1 - X0),
              double(r1 - r0) / (Y1 - Y0));
  return 1;
}

int MEMInitClip(VDS_t* vds) {
  vds->clipX0 = vds->clipY0 = 0;
  vds->clipX1 = vds->pixWidth;
  vds->clipY1 = vds->pixHeight;
  if (vds->maskOn) {
    // The mask's buffer stays for the next clip, cleared in the rows where
    // bits were set: a clip per shape then costs the rows the shape covers
    // and not the whole device.
    if (vds->mask && vds->maskRow0 < vds->maskRow1) {
      // The mask holds one bit per pixel with no padding between rows, so the byte range is
      // rounded outwards. At width 10, rows 3 up to but not including 5 are bits 30 to 49, and
      // bytes 3 to 7 are cleared.
      const int64_t bytes = int64_t{vds->pixWidth} * vds->pixHeight / 8 + 1;
      const int64_t first = int64_t{std::max(vds->maskRow0, 0)} * vds->pixWidth / 8;
      const int64_t end = std::min(bytes, (int64_t{vds->maskRow1} * vds->pixWidth + 7) / 8 + 1);
      if (first < end) std::memset(vds->mask + first, 0, static_cast<size_t>(end - first));
    }
    vds->maskRow0 = vds->maskRow1 = 0;
    vds->maskOn = 0;
  }
  return 1;
}

int MEMRectClip(VDS_t* vds, double x0, double y0, double x1, double y1) {
  const GDBVertex corners[2] = {{x0, y0, 0}, {x1, y1, 0}};
  // Both corners in one call: thinning must not drop either.
  const uint32_t speed = vds->speed;
  vds->speed |= OMX_SPEED_WIDE;
  int two = 2;
  const GDBVertex* p = MEMScaleVector(vds, corners, &two);
  vds->speed = speed;
  const GDBVertex p0 = p[0], p1 = p[1];
  // The y axis is flipped, so the upper corner gives clipY0. The far bounds are exclusive, hence
  // the added 1: with 100 rows at scale 1, y from 20 to 40 gives clipY0 = 60 and clipY1 = 81.
  // Corners must come lower left first.
  vds->clipX0 = std::max(0, ToPixel(p0.x));
  vds->clipX1 = std::min(vds->pixWidth, ToPixel(p1.x + 1));
  vds->clipY0 = std::max(0, ToPixel(p1.y));
  vds->clipY1 = std::min(vds->pixHeight, ToPixel(p0.y + 1));
  return 1;
}

int MEMClip(VDS_t* vds, const GDBVertex* vertices, int count, int operation) {
  if (operation < 1 || operation > 4) return 0;
  if (!vertices || count < 3) return 0;
  if (!vds->mask) {
    const int64_t bytes = int64_t{vds->pixWidth} * vds->pixHeight / 8 + 1;
    vds->mask = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!vds->mask) {
      IMPErrMsg(18, IMP_ERROR);
      return 0;
    }
    vds->maskRow0 = vds->maskRow1 = 0;
  }
  const GDBVertex* p = MEMScaleVector(vds, vertices, &count);
  // Copied because p may point into the shared buffer or at the caller's own array, and
  // intersection appends to the ring.
  std::vector<GDBVertex> ring(p, p + count);
  const OMXPixelFunc saved = vds->pp;
  // Switched off while the mask's own bits are being written, and on again once the fill is done.
  vds->maskOn = 0;
  if (operation == 1) {
    // The outside of the region within the raster, by the even-odd rule.
    const GDBVertex first = ring.front(), last = ring.back();
    // An open ring is closed before the raster's frame is appended. The link from the first vertex
    // to the corner is then walked both ways and cancels under the even-odd rule, leaving the area
    // between frame and region.
    if (std::fabs(first.x - last.x) >= 1e-9 || std::fabs(first.y - last.y) >= 1e-9) ring.push_back(first);
    const double w = vds->pixWidth, h = vds->pixHeight;
    for (const GDBVertex& q :
         {GDBVertex{0, 0, 0}, GDBVertex{0, h, 0}, GDBVertex{w, h, 0}, GDBVertex{w, 0, 0}, GDBVertex{0, 0, 0}})
      ring.push_back(q);
    ring.push_back(first);
    vds->pp = vds->clipAnd;
  } else {
    // The mask writer stands in for the pixel writer, so the ordinary polygon fill changes mask
    // bits instead of colours.
    vds->pp = operation == 2 ? vds->clipOr : operation == 3 ? vds->clipXOr : vds->clipDiff;
  }
  LLRFilledPolygon(vds, ring.data(), static_cast<int>(ring.size()));
  vds->maskOn = 1;
  vds->pp = saved;
  return 1;
}

int MEMRedraw(VDS_t* vds) {
  LLRClear(vds, 0, 0, vds->pixWidth - 1, vds->pixHeight - 1);
  return 1;
}

int MEMFlush(VDS_t*) { return 0; }

double MEMGetResolution(VDS_t* vds) { return vds->rep2pix; }

int MEMSetPattern(VDS_t* vds, OMXPattern_t* pattern) {
  if (!pattern || gSave.active) return 1;
  // Everything is saved before the first change below, including the clip and mask flag that the
  // cell replaces.
  gSave = {true,
           vds,
           vds->pp,
           vds->cc,
           vds->color,
           vds->rep2pix,
           vds->vec2pixX,
           vds->vec2pixY,
           {vds->originX, vds->originY},
           vds->pixWidth,
           vds->pixHeight,
           vds->outsideArea,
           {vds->clipX0, vds->clipY0, vds->clipX1, vds->clipY1},
           vds->maskOn};
  vds->outsideArea = 1;
  vds->pp = vds->ppPatternCell;
  vds->cc = nullptr;
  // Must precede the MEMInitClip below, which would otherwise clear the device's mask using the
  // cell's dimensions. The mask's bits stay for MEMEndPattern to switch back on.
  vds->maskOn = 0;
  vds->cellMode = 1;

  const double s = pattern->scale;
  double x0 = pattern->extent[0], y0 = pattern->extent[1], x1 = pattern->extent[2], y1 = pattern->extent[3];
  const double w = x1 - x0, h = y1 - y0;
  double f = 1;
  if (w > 1 || h > 1) {
    // A drawing larger than one unit is shrunk so its longer side becomes 1; a smaller one keeps
    // its size and is centred in a unit square. An extent from 0.2 to 0.6 gives a square from -0.1
    // to 0.9.
    f = 1 / std::max(w, h);
  } else {
    x0 = x1 - w / 2 - 0.5;
    y0 = y1 - h / 2 - 0.5;
  }
  x1 = x0 + 1 + pattern->spacing[0] / s;
  y1 = y0 + 1 + pattern->spacing[1] / s;
  // This equals (scale + spacing) * rep2pix: scale 4, spacing 1 and 8 pixels per unit give a cell
  // 40 pixels wide, 32 for the drawing and 8 for the gap.
  double cw = (x1 - x0) * vds->rep2pix * s, ch = (y1 - y0) * vds->rep2pix * s;
  // A cell that is no size, or too large to count in thousandths, draws
  // nothing rather than dividing by zero or wrapping.
  if (!(cw > 0 && cw < 1e6) || !(ch > 0 && ch < 1e6)) cw = ch = 0;
  int32_t* cell = pattern->cellState;
  cell[LLR_CELL_WIDTH] = static_cast<int32_t>(std::ceil(cw));
  cell[LLR_CELL_HEIGHT] = static_cast<int32_t>(std::ceil(ch));
  // The exact size is kept in thousandths beside the whole-pixel size: 12.5 pixels give a width of
  // 13 and 12500 here. The limit of 1e6 above keeps this within 32 bits.
  cell[LLR_CELL_WIDTH1000] = static_cast<int32_t>(std::ceil(1000 * cw));
  cell[LLR_CELL_HEIGHT1000] = static_cast<int32_t>(std::ceil(1000 * ch));
  // The phase is the origin's remainder within one cell, in thousandths: origin 30 and width 12.5
  // leave 5, stored as 5000. The vertical phase is then moved back by one cell height, so the same
  // numbers give -7500.
  cell[LLR_PHASE_X] = cw > 0 ? static_cast<int32_t>(std::floor(1000 * std::fmod(pattern->roundedOrigin[0], cw))) : 0;
  cell[LLR_PHASE_Y] = (ch > 0 ? static_cast<int32_t>(std::floor(1000 * std::fmod(pattern->roundedOrigin[1], ch))) : 0) -
                      cell[LLR_CELL_HEIGHT1000];
  std::free(pattern->cell);
  if (cell[LLR_CELL_WIDTH] < 2 && cell[LLR_CELL_HEIGHT] < 2) {
    cell[LLR_CELL_WIDTH] = cell[LLR_CELL_HEIGHT] = 1;
    pattern->cell = static_cast<uint8_t*>(std::malloc(1));
    pattern->cell[0] = 0xFF;
  } else {
    // Cell bits run on without row padding: 13 by 5 pixels are 65 bits, so 9 bytes.
    const int64_t bits = int64_t{cell[LLR_CELL_WIDTH]} * cell[LLR_CELL_HEIGHT];
    pattern->cell = static_cast<uint8_t*>(std::calloc(static_cast<size_t>((bits + 7) / 8), 1));
  }
  // The context takes the record over only when this answers; until
  // MEMEndPattern the cell writer draws into it.
  LLRCursor().cell = pattern;
  // The cell now acts as the raster: Transform flips y by this height, and MEMInitClip takes its
  // bounds from both values.
  vds->pixWidth = cell[LLR_CELL_WIDTH];
  vds->pixHeight = cell[LLR_CELL_HEIGHT];
  MEMInitClip(vds);
  vds->originX = x0;
  vds->originY = y0;
  // The right side is evaluated once with the device's rep2pix, then stored in all three, so
  // lengths and vertices share one scale inside the cell.
  vds->vec2pixX = vds->vec2pixY = vds->rep2pix = f * vds->rep2pix * s;
  return 0;
}

int MEMEndPattern(VDS_t* vds) {
  // A call from another context, or without an open definition, changes nothing; the result is 0
  // in either case.
  if (!gSave.active || gSave.owner != vds) return 0;
  gSave.active = false;
  LLRCursor().cell = nullptr;
  vds->pp = gSave.pp;
  vds->cc = gSave.cc;
  vds->pixWidth = gSave.width;
  vds->pixHeight = gSave.height;
  vds->outsideArea = gSave.outsideArea;
  vds->clipX0 = gSave.clip[0];
  vds->clipY0 = gSave.clip[1];
  vds->clipX1 = gSave.clip[2];
  vds->clipY1 = gSave.clip[3];
  vds->maskOn = gSave.maskOn;
  vds->cellMode = 0;
  OMXSetColor2(vds, &gSave.color);
  OMXSetRep2PixScale(vds, gSave.rep2pix);
  OMXSetVec2PixScale(vds, gSave.vec2pixX, gSave.vec2pixY);
  OMXSetOrigin(vds, gSave.origin);
  return 0;
}

void MEMFillDrawingSlots(OMXDeviceFuncs_t* t) {
  t->PutImage = MEMPutImage;
  t->InitClip = MEMInitClip;
  t->RectClip = MEMRectClip;
  t->Clip = MEMClip;
  t->Line = MEMLine;
  t->FilledPolygon = MEMFilledPolygon;
  t->Ellipse = MEMEllipse;
  t->FilledEllipse = MEMFilledEllipse;
  t->SetPattern = MEMSetPattern;
  t->EndPattern = MEMEndPattern;
  t->DrawText = MEMDrawText;
  t->GetTextBox = LLRGetTextBox;
}

void MEMNativeFunction(OMXDeviceFuncs_t* t) {
  // A heap copy rather than the literal, because MEMCloseDevice frees it.
  t->name = strdup("Memory");
  t->Open = MEMOpenDevice;
  t->Close = MEMCloseDevice;
  t->SetMedia = MEMSetMedia;
  t->GetResolution = MEMGetResolution;
  t->Redraw = MEMRedraw;
  t->Flush = MEMFlush;
  t->SetPixel = MEMPutPixel;
  MEMFillDrawingSlots(t);
}

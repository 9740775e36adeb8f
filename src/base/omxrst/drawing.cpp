// The drawing operations of a context: line, mixing, speed and scale state, forwarding to the device's slots (the
// pixel-coordinate calls too), clipping masks, areas, fill patterns, transparency and the abort procedure.

#include "base/omxrst/drawing.h"

#include "base/low/tablet.h"
#include "base/omxrst/areanest.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The open device's slot, or null when there is no device or no slot.
template <typename Slot>
Slot SlotOf(VDS_t* vds, Slot OMXDeviceFuncs_t::*member) {
  // The slot is chosen by a pointer to member, so one template serves slots of different
  // signatures.
  return vds && vds->funcs ? vds->funcs->*member : nullptr;
}

template <typename Slot, typename... Args>
int Forward(VDS_t* vds, Slot OMXDeviceFuncs_t::*member, Args... args) {
  // The slot is looked up once and called with the context first. The answer is an int, so slots
  // returning another type need their own lookup, as in OMXGetResolution.
  Slot slot = SlotOf(vds, member);
  return slot ? slot(vds, args...) : 0;
}

// While this bit of the speed is off, the pattern and transparency calls still record the fill
// kind but leave the pixel writer alone.
bool PatternsOn(const VDS_t* vds) { return (vds->speed & OMX_SPEED_PATTERN) != 0; }

}  // namespace

void OMXSelectWriter(VDS_t* vds, OMXPixelFunc writer) {
  // Drawing a pattern's cell must never be redirected into the page.
  if (vds->ppPatternCell && vds->pp == vds->ppPatternCell) return;
  // Reached also when the device has no cell writer: the test for null comes first, so two null
  // pointers do not count as drawing a cell.
  vds->pp = writer;
}

// The pattern owns its cell, so both go together. Null is accepted, which lets callers pass a
// context's pattern without checking it.
void OMXFreePattern(OMXPattern_t* pattern) {
  if (!pattern) return;
  std::free(pattern->cell);
  std::free(pattern);
}

void OMXSetWidth(VDS_t* vds, double width) {
  if (vds) vds->lineWidth = width;
}
double OMXGetWidth(VDS_t* vds) { return vds ? vds->lineWidth : 0.0; }
void OMXSetJoinStyle(VDS_t* vds, int32_t style) {
  if (vds) vds->joinStyle = style;
}
void OMXSetEndStyle(VDS_t* vds, int32_t style) {
  if (vds) vds->endStyle = style;
}
void OMXSetMixMode(VDS_t* vds, int32_t mode) {
  if (vds) vds->mixMode = mode;
}
// Only stores the bits. The current pixel writer stays until a later OMXEndPattern or
// OMXSetTransparency consults them.
void OMXSetSpeed(VDS_t* vds, uint32_t speed) {
  if (vds) vds->speed = speed;
}
uint32_t OMXGetSpeed(VDS_t* vds) { return vds ? vds->speed : 0; }
void OMXSetRep2PixScale(VDS_t* vds, double scale) {
  if (vds) vds->rep2pix = scale;
}
double OMXGetRep2PixScale(VDS_t* vds) { return vds ? vds->rep2pix : 0.0; }
void OMXSetVec2PixScale(VDS_t* vds, double x, double y) {
  if (!vds) return;
  vds->vec2pixX = x;
  vds->vec2pixY = y;
}
// Either output may be null to skip it. With a null context neither is written, so the caller's
// values remain.
void OMXGetVec2PixScale(VDS_t* vds, double* x, double* y) {
  if (!vds) return;
  if (x) *x = vds->vec2pixX;
  if (y) *y = vds->vec2pixY;
}
void OMXSetOrigin(VDS_t* vds, const double* origin) {
  if (!vds || !origin) return;
  vds->originX = origin[0];
  vds->originY = origin[1];
}
// Passing null for either argument keeps the earlier pair, so this call cannot remove a procedure.
void OMXSetAbortProc(VDS_t* vds, OMXAbortFunc proc, void* userData) {
  if (!vds || !proc || !userData) return;
  vds->abortProc = proc;
  vds->abortData = userData;
}
int OMXAbortProc(VDS_t* vds) { return vds && vds->abortProc ? vds->abortProc(vds->abortData) : 0; }

int OMXSetPixel(VDS_t* vds, double x, double y) { return Forward(vds, &OMXDeviceFuncs_t::SetPixel, x, y); }
int OMXLine(VDS_t* vds, const GDBVertex* vertices, int count) {
  return Forward(vds, &OMXDeviceFuncs_t::Line, vertices, count);
}
int OMXFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
  // While outsideArea is 0 the polygon goes to the nesting code and not to the device's slot; the
  // answer is then NestPolygon's.
  if (vds && !vds->outsideArea) return NestPolygon(vds, vertices, count);
  return Forward(vds, &OMXDeviceFuncs_t::FilledPolygon, vertices, count);
}
int OMXEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry) {
  return Forward(vds, &OMXDeviceFuncs_t::Ellipse, centre, rx, ry);
}
int OMXFilledEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry) {
  return Forward(vds, &OMXDeviceFuncs_t::FilledEllipse, centre, rx, ry);
}
int OMXPutImage(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width, int height,
                double xmin, double xmax, double ymin, double ymax) {
  return Forward(vds, &OMXDeviceFuncs_t::PutImage, red, green, blue, width, height, xmin, xmax, ymin, ymax);
}
int OMXInitClip(VDS_t* vds) { return Forward(vds, &OMXDeviceFuncs_t::InitClip); }
int OMXRectClip(VDS_t* vds, double xmin, double ymin, double xmax, double ymax) {
  // A device that has RectClip but no InitClip gets 0 here, so no rectangle is set that
  // OMXInitClip could not undo.
  if (!SlotOf(vds, &OMXDeviceFuncs_t::InitClip)) return 0;
  return Forward(vds, &OMXDeviceFuncs_t::RectClip, xmin, ymin, xmax, ymax);
}
int OMXClip(VDS_t* vds, const GDBVertex* vertices, int count, int mode) {
  return Forward(vds, &OMXDeviceFuncs_t::Clip, vertices, count, mode);
}
int OMXRedraw(VDS_t* vds) { return Forward(vds, &OMXDeviceFuncs_t::Redraw); }
int OMXFlush(VDS_t* vds) { return Forward(vds, &OMXDeviceFuncs_t::Flush); }
double OMXGetResolution(VDS_t* vds) {
  // Looked up directly because the slot returns a double; Forward would cut 300.5 down to 300.
  auto slot = SlotOf(vds, &OMXDeviceFuncs_t::GetResolution);
  return slot ? slot(vds) : 0.0;
}
int OMXSetMedia(VDS_t* vds, ...) {
  auto slot = SlotOf(vds, &OMXDeviceFuncs_t::SetMedia);
  if (!slot) return 0;
  va_list args;
  va_start(args, vds);
  // The list is passed by address, so the device takes the arguments itself in its own order.
  // "MemoryBit" reads width, height and a buffer, and a caller must pass those exact types.
  int result = slot(vds, &args);
  va_end(args);
  return result;
}
int OMXDrawText(VDS_t* vds, const char* text, const GDBVertex* position) {
  if (IsBlank(text)) return 0;
  return Forward(vds, &OMXDeviceFuncs_t::DrawText, text, position);
}
int OMXGetTextBox(VDS_t* vds, const char* text, int32_t* width, int32_t* height) {
  auto slot = SlotOf(vds, &OMXDeviceFuncs_t::GetTextBox);
  if (slot) return slot(vds, text, width, height);
  // Without a slot the sizes are cleared, so a caller that ignores the return value does not read
  // uninitialised numbers. Either pointer may be null.
  if (width) *width = 0;
  if (height) *height = 0;
  return 0;
}
int OMXPointWUX(VDS_t* vds, int x, int y) { return Forward(vds, &OMXDeviceFuncs_t::PointWUX, x, y); }
int OMXLineWUX(VDS_t* vds, int x1, int y1, int x2, int y2) {
  return Forward(vds, &OMXDeviceFuncs_t::LineWUX, x1, y1, x2, y2);
}
int OMXEllipseWUX(VDS_t* vds, int a, int b, int c, int d) {
  return Forward(vds, &OMXDeviceFuncs_t::EllipseWUX, a, b, c, d);
}
int OMXFillPolygonWUX(VDS_t* vds, const OMXPointWUX_t* points, int count) {
  return Forward(vds, &OMXDeviceFuncs_t::FillPolygonWUX, points, count);
}
int OMXFillRectangleWUX(VDS_t* vds, int a, int b, int c, int d) {
  return Forward(vds, &OMXDeviceFuncs_t::FillRectangleWUX, a, b, c, d);
}
int OMXRectangleWUX(VDS_t* vds, int a, int b, int c, int d) {
  return Forward(vds, &OMXDeviceFuncs_t::RectangleWUX, a, b, c, d);
}
int OMXDrawTextWUX(VDS_t* vds, intptr_t a, intptr_t b, intptr_t c) {
  return Forward(vds, &OMXDeviceFuncs_t::DrawTextWUX, a, b, c);
}

// Needs an open device with the memory capability, since the size comes from its current pixel
// dimensions. The context keeps its own copy, which OMXCloseDevice frees.
void OMXSetClippingMask(VDS_t* vds, const uint8_t* mask) {
  if (!vds || !mask || !vds->devInfo || !(vds->devInfo->caps & OMX_CAPS_MEMORY)) return;
  std::free(vds->mask);
  // The product is taken in 64 bits: 50000 by 50000 pixels is 2.5 billion, too many for a 32-bit
  // int. A 10 by 10 device gives 100 / 8 + 1 = 13 bytes, and the caller's mask must be at least
  // that long because all of it is copied.
  size_t bytes = static_cast<size_t>(static_cast<int64_t>(vds->pixHeight) * vds->pixWidth / 8 + 1);
  vds->mask = static_cast<uint8_t*>(std::malloc(bytes));
  std::memcpy(vds->mask, mask, bytes);
  // The row range covers the full height, so the new mask applies to the whole device.
  vds->maskRow0 = 0;
  vds->maskRow1 = vds->pixHeight;
  vds->maskOn = 1;
}

void OMXStartArea(VDS_t* vds) { StartNesting(vds); }
void OMXEndArea(VDS_t* vds) { EndNesting(vds); }

// Builds the pattern on the heap, offers it to the device, and then either hands it to the context
// or frees it. Null extent or spacing leaves those fields zero.
int OMXSetPattern(VDS_t* vds, int32_t id, double scale, const double* extent, const double* offset,
                  const double* spacing, double originX, double originY) {
  if (!vds) return 0;
  auto* pattern = static_cast<OMXPattern_t*>(std::calloc(1, sizeof(OMXPattern_t)));
  pattern->id = id;
  pattern->scale = scale;
  if (extent) std::memcpy(pattern->extent, extent, sizeof pattern->extent);
  // Stored as one minus the given value: 0.25 becomes 0.75, and a missing offset becomes 1.
  pattern->offset[0] = 1 - (offset ? offset[0] : 0);
  pattern->offset[1] = 1 - (offset ? offset[1] : 0);
  if (spacing) std::memcpy(pattern->spacing, spacing, sizeof pattern->spacing);
  pattern->origin[0] = originX;
  pattern->origin[1] = originY;
  // Rounds to the nearest whole number with halves going up: 2.5 gives 3 and -2.5 gives -2. The
  // exact origin is kept beside it.
  pattern->roundedOrigin[0] = std::floor(originX + 0.5);
  pattern->roundedOrigin[1] = std::floor(originY + 0.5);
  // Set before the device is asked, so the fill kind becomes pattern even when the device turns
  // the pattern down.
  vds->fillKind = OMX_FILL_PATTERN;
  auto slot = SlotOf(vds, &OMXDeviceFuncs_t::SetPattern);
  // During this call vds->pattern is still the previous pattern; the device sees the new one only
  // through its argument. A device without the slot counts as accepting.
  int result = slot ? slot(vds, pattern) : 0;
  if (result != 0) {
    // A refused pattern is freed here and the context keeps the one it had.
    OMXFreePattern(pattern);
    return result;
  }
  // The old pattern is released only once the new one is accepted, so the context never points to
  // freed memory.
  OMXFreePattern(vds->pattern);
  vds->pattern = pattern;
  return 0;
}

int OMXEndPattern(VDS_t* vds) {
  if (!vds) return 0;
  // The device finishes the cell before the writer is chosen. If pp were still the cell writer at
  // the next line, OMXSelectWriter would leave it in place.
  int result = Forward(vds, &OMXDeviceFuncs_t::EndPattern);
  if (PatternsOn(vds)) OMXSelectWriter(vds, vds->ppPattern);
  vds->fillKind = OMX_FILL_PATTERN;
  return result;
}

void OMXSetTransparency(VDS_t* vds, double percent) {
  // A percentage of practically zero is ignored, so it neither changes the stored value nor ends a
  // transparent fill; setting a colour returns the context to solid fill.
  if (!vds || std::fabs(percent) < 1e-9) return;
  // Stored as a fraction: 25 becomes 0.25. The percentage is not limited to 100 here.
  vds->transparency = percent * 0.01;
  if (PatternsOn(vds)) OMXSelectWriter(vds, vds->ppTransparent);
  vds->fillKind = OMX_FILL_TRANSPARENT;
}

// "GDIScreen" draws with GDI into a back buffer of a toolkit pixmap and
// copies it to the window on Flush and every expose; "Screen" renders with
// the raster primitives into the display's preferred pixel layout and
// shows the picture through a toolkit image.
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/omxrst/memdevice.h"
#include "base/omxrst/pixmap.h"
#include "base/omxrst/textseams.h"
#include "base/xom/dispatcher.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwgdi.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// Gives null when there is no record, no element, or the toolkit has not yet made the native
// window, so callers must test the result before asking for a DC.
NWHWND WindowOf(const GDIDevice_t* d) {
  return d && d->element ? static_cast<NWHWND>(d->element->GetNTVElement()) : nullptr;
}

int GDIScreenFlush(VDS_t* vds);

// Registered by GDIGetHWND at low priority. It drops the exposures still queued for the same
// source and context, which loses nothing because GDIScreenFlush copies the whole back buffer and
// not just the exposed part.
void RepaintCB(XOMEvent* event) {
  auto* vds = static_cast<VDS_t*>(event->GetUserData());
  // A burst of exposures gives one copy.
  DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, event->GetSource(), nullptr, RepaintCB, vds);
  GDIScreenFlush(vds);
}

// Runs once, for an element that had no native window at open time. It takes itself off with the
// same arguments it was added with, then GDIGetHWND builds the back buffer and installs RepaintCB
// for later exposures.
void FirstExposeCB(XOMEvent* event) {
  auto* vds = static_cast<VDS_t*>(event->GetUserData());
  GDIDevice_t* d = GDIRecord(vds);
  if (d && d->element) d->element->RemoveCallback(WUXExposeEvent::Code, FirstExposeCB, EvImmediate, nullptr, vds);
  GDIGetHWND(vds);
}

int GDIScreenOpen(VDS_t* vds, va_list* args) {
  auto* element = va_arg(*args, WUXElement*);
  if (!element) return 0;
  GDIDevice_t* d = GDICreateDevice(vds);
  d->element = element;
  d->topLevel = reinterpret_cast<WUXElement*>(element->GetWindow());
  d->display = element->GetDisplay();
  d->windowFlag = 1;
  vds->devInfo->priv = d;
  // The size must be stored before GDIInitClip and GDIGetHWND run, because the back buffer bitmap
  // is created from pixWidth and pixHeight.
  vds->pixWidth = element->GetXSize();
  vds->pixHeight = element->GetYSize();
  GDIInitClip(vds);
  // Without a native window there is no DC to be compatible with, so the buffer has to wait for
  // the first expose.
  if (element->GetNTVElement())
    GDIGetHWND(vds);
  else
    element->AddCallback(WUXExposeEvent::Code, FirstExposeCB, EvImmediate, nullptr, vds);
  return 1;
}

// Expects width, then height; negative sizes become 0. Nothing is drawn or copied here. GDIGetHWND
// sets nativeElement again when it builds a buffer at the size stored here.
int GDIScreenSetMedia(VDS_t* vds, va_list* args) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return 0;
  const int width = va_arg(*args, int);
  const int height = va_arg(*args, int);
  vds->pixWidth = width > 0 ? width : 0;
  vds->pixHeight = height > 0 ? height : 0;
  GDIInitClip(vds);
  d->nativeElement = nullptr;
  return 1;
}

// Clears to white within the bounding box of the DC's current clip. With a back buffer the window
// shows nothing of this until the next flush.
int GDIScreenRedraw(VDS_t* vds) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc) return 0;
  NWRect box;
  NWGetClipBox(dc, &box);
  NWFillRect(dc, &box, static_cast<NWHBRUSH>(NWGetStockObject(NW_WHITE_BRUSH)));
  return 1;
}

// Fetches the window's DC for this one copy and gives it back on each path that obtained it.
// Returns 0 without telling listeners if the window, its DC or the work DC is missing.
int GDIScreenFlush(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return 0;
  NWHWND hwnd = WindowOf(d);
  if (!hwnd) {
    Debug("[GDI GetOriginalDC] Failed");
    return 0;
  }
  NWHDC dc = NWGetDC(hwnd);
  if (!dc || !d->workDC) {
    Debug("[GDI Flush] Failed hDC = %p\n ", static_cast<void*>(dc));
    if (dc) NWReleaseDC(hwnd, dc);
    return 0;
  }
  // No work bitmap means the work DC is the window's own, as set up in debug mode; the drawing is
  // on the window already and there is nothing to copy.
  if (d->workBitmap) NWBitBlt(dc, 0, 0, vds->pixWidth, vds->pixHeight, d->workDC, 0, 0, NW_SRCCOPY);
  NWReleaseDC(hwnd, dc);
  // GDI may batch calls, so they are pushed out before listeners hear that the picture changed.
  NWGdiFlush();
  d->element->SendEvent(new WUXValueChangedEvent);
  return 1;
}

int GDIScreenClose(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  // Both callbacks carry this context as user data. They must go before the record does, or a late
  // expose would reach a closed device.
  if (d && d->element) {
    d->element->RemoveCallback(WUXExposeEvent::Code, FirstExposeCB, EvImmediate, nullptr, vds);
    d->element->RemoveCallback(WUXExposeEvent::Code, RepaintCB, EvLow, nullptr, vds);
  }
  // The debug form draws on the window's own DC, which goes back to it.
  if (d && d->workDC && !d->workBitmap) {
    // This has to come before GDIDestroyDevice: a DC from NWGetDC is released to its window, not
    // deleted like a memory DC. Clearing the field keeps the later teardown from handling it
    // again.
    NWReleaseDC(WindowOf(d), d->workDC);
    d->workDC = nullptr;
  }
  GDIDestroyDevice(vds);
  vds->pixWidth = vds->pixHeight = vds->stride = 0;
  std::free(vds->devInfo->name);
  vds->devInfo->name = nullptr;
  vds->devInfo->caps = 0;
  return 1;
}

// The WUX slots draw straight on the window in its pixels; mix mode 0
// draws so that the same figure drawn again takes itself away.
class WindowPen {
 public:
  // Borrows the window DC for one drawing call and selects a pen or a brush, depending on fill. If
  // there is no window or DC it stops early, and callers must check dc() before drawing.
  WindowPen(VDS_t* vds, bool fill) {
    d_ = GDIRecord(vds);
    hwnd_ = WindowOf(d_);
    dc_ = hwnd_ ? NWGetDC(hwnd_) : nullptr;
    if (!dc_) return;
    OMXColor2_t rgb = vds->color;
    OMXConvertColor(&vds->color, &rgb, OMX_RGB);
    const NWCOLORREF colour = NW_RGB(rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]);
    // NOTXORPEN stores NOT(screen XOR pen), which undoes itself. A pen byte 0x40 on white 0xFF
    // gives 0x40, so the colour looks right on white; drawing again gives 0xFF back.
    NWSetROP2(dc_, vds->mixMode ? NW_R2_COPYPEN : NW_R2_NOTXORPEN);
    // The width is cut to whole pixels, so 2.9 becomes 2. A width of 0.7 becomes 0, which GDI
    // draws as a line one pixel wide.
    pen_ = fill ? nullptr : NWCreatePen(NW_PS_SOLID, static_cast<int>(std::trunc(vds->lineWidth)), colour);
    brush_ = fill ? NWCreateSolidBrush(colour) : nullptr;
    // The unused half gets a stock null object: outlines leave their inside untouched, and fills
    // have no border.
    oldPen_ = NWSelectObject(dc_, pen_ ? pen_ : NWGetStockObject(NW_NULL_PEN));
    oldBrush_ = NWSelectObject(dc_, brush_ ? brush_ : NWGetStockObject(NW_NULL_BRUSH));
  }
  // GDI objects must not be deleted while selected, so the old pen and brush go back first. The
  // stock objects are not deleted, since pen_ and brush_ hold only what the constructor created.
  ~WindowPen() {
    if (!dc_) return;
    NWSetROP2(dc_, NW_R2_COPYPEN);
    NWSelectObject(dc_, oldPen_);
    NWSelectObject(dc_, oldBrush_);
    if (pen_) NWDeleteObject(pen_);
    if (brush_) NWDeleteObject(brush_);
    NWReleaseDC(hwnd_, dc_);
    NWGdiFlush();
  }
  NWHDC dc() const { return dc_; }

 private:
  GDIDevice_t* d_;
  // Kept because releasing the DC needs the window it came from.
  NWHWND hwnd_;
  NWHDC dc_;
  // At most one of pen_ and brush_ is set; the other stays null and stands for the stock object.
  NWHPEN pen_ = nullptr;
  NWHBRUSH brush_ = nullptr;
  NWHGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr;
};

int GDIScreenPointWUX(VDS_t* vds, int x, int y) {
  WindowPen w(vds, false);
  if (!w.dc()) return 0;
  NWMoveToEx(w.dc(), x, y, nullptr);
  // GDI leaves out the end point of a line, so with a thin pen this diagonal step marks just the
  // pixel at x, y.
  NWLineTo(w.dc(), x + 1, y + 1);
  return 1;
}

int GDIScreenLineWUX(VDS_t* vds, int x0, int y0, int x1, int y1) {
  WindowPen w(vds, false);
  if (!w.dc()) return 0;
  NWMoveToEx(w.dc(), x0, y0, nullptr);
  // The end pixel is not drawn: from 0,0 to 10,0 a thin pen colours columns 0 to 9.
  NWLineTo(w.dc(), x1, y1);
  return 1;
}

int GDIScreenRectangleWUX(VDS_t* vds, int x, int y, int width, int height) {
  WindowPen w(vds, false);
  if (!w.dc()) return 0;
  // Right and bottom are exclusive in GDI: with x 10, width 5 and a thin pen, the outline covers
  // columns 10 to 14.
  NWRectangle(w.dc(), x, y, x + width, y + height);
  return 1;
}

int GDIScreenEllipseWUX(VDS_t* vds, int x, int y, int width, int height) {
  WindowPen w(vds, false);
  if (!w.dc()) return 0;
  // Here x and y are the centre, and width and height are full diameters. GDI wants the bounding
  // box: x 50 with width 20 gives 40 to 60.
  NWEllipse(w.dc(), x - width / 2, y - height / 2, x + width / 2, y + height / 2);
  return 1;
}

// The points are handed to GDI in place, so OMXPointWUX_t must keep the same memory layout as
// NWPoint. Fewer than three points enclose no area and return 0.
int GDIScreenFillPolygonWUX(VDS_t* vds, const OMXPointWUX_t* points, int count) {
  WindowPen w(vds, true);
  if (!w.dc() || !points || count < 3) return 0;
  // Alternate filling works by the even-odd rule: where the outline overlaps itself an even number
  // of times, a hole remains.
  NWSetPolyFillMode(w.dc(), NW_ALTERNATE);
  NWPolygon(w.dc(), reinterpret_cast<const NWPoint*>(points), count);
  return 1;
}

int GDIScreenFillRectangleWUX(VDS_t* vds, int x, int y, int width, int height) {
  WindowPen w(vds, true);
  if (!w.dc()) return 0;
  NWRectangle(w.dc(), x, y, x + width, y + height);
  return 1;
}

// The text pointer arrives as an integer, like the coordinates, and is cast back. Null or empty
// text returns 0 before a DC is taken.
int GDIScreenDrawTextWUX(VDS_t* vds, intptr_t x, intptr_t y, intptr_t textArg) {
  const char* text = reinterpret_cast<const char*>(textArg);
  if (!text || !*text) return 0;
  WindowPen w(vds, false);
  if (!w.dc()) return 0;
  // Text is painted in the DC's text colour, not with the pen that WindowPen selected, so the
  // colour is converted again here.
  OMXColor2_t rgb = vds->color;
  OMXConvertColor(&vds->color, &rgb, OMX_RGB);
  NWHGDIOBJ oldFont = NWSelectObject(w.dc(), NWGetStockObject(NW_ANSI_FIXED_FONT));
  // With bottom alignment, y is the lower edge of the character cell, not the baseline.
  NWSetTextAlign(w.dc(), NW_TA_BOTTOM);
  NWSetTextColor(w.dc(), NW_RGB(rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]));
  NWSetBkMode(w.dc(), NW_TRANSPARENT);
  NWTextOut(w.dc(), static_cast<int>(x), static_cast<int>(y), text, static_cast<int>(std::strlen(text)));
  NWSelectObject(w.dc(), oldFont);
  return 1;
}

}  // namespace

// Builds or rebuilds the drawing surface for the window and may be called repeatedly: the old DC
// is given up before a new one is made. Returns 0 if the record is not for a window, or if the
// window or its DC cannot be had.
int GDIGetHWND(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d || !d->windowFlag) {
    Debug("[GDIGetHWND] the HWND is NULL not possible");
    return 0;
  }
  // Removing before adding keeps a single registration, however often this runs; otherwise one
  // expose would cause several copies.
  d->element->RemoveCallback(WUXExposeEvent::Code, RepaintCB, EvLow, nullptr, vds);
  d->element->AddCallback(WUXExposeEvent::Code, RepaintCB, EvLow, nullptr, vds);
  NWHWND hwnd = WindowOf(d);
  if (!hwnd) return 0;
  d->nativeElement = hwnd;
  // A work DC without a bitmap is the window's own and must be released to it, before
  // GDIReleaseWorkDC deals with what is left.
  if (d->workDC && !d->workBitmap) {
    NWReleaseDC(hwnd, d->workDC);
    d->workDC = nullptr;
  }
  GDIReleaseWorkDC(vds);
  NWHDC windowDC = NWGetDC(hwnd);
  if (!windowDC) return 0;
  if (GetDebugMode()) {
    // Drawing straight on the window shows each step as it happens.
    d->workDC = windowDC;
  } else {
    d->workDC = NWCreateCompatibleDC(windowDC);
    // The bitmap is made to match the window DC, not the new memory DC. A fresh memory DC holds a
    // monochrome bitmap, and matching that would lose all colour.
    d->workBitmap = NWCreateCompatibleBitmap(windowDC, vds->pixWidth, vds->pixHeight);
    // The DC's first bitmap is remembered, since it must be selected back before the work bitmap
    // can be deleted.
    d->workPrevious = NWSelectObject(d->workDC, d->workBitmap);
    NWReleaseDC(hwnd, windowDC);
  }
  // The clip is set up again because the DC is new and knows nothing of the old one's region.
  GDIInitClip(vds);
  return 1;
}

// Fills in only the slots that depend on the window; the rest of the table stays as the caller
// prepared it.
void GDIScreenFunctions(OMXDeviceFuncs_t* t) {
  t->Open = GDIScreenOpen;
  t->Close = GDIScreenClose;
  t->SetMedia = GDIScreenSetMedia;
  t->Redraw = GDIScreenRedraw;
  t->Flush = GDIScreenFlush;
  t->PutImage = GDIPutImagePixmap;
  t->PointWUX = GDIScreenPointWUX;
  t->LineWUX = GDIScreenLineWUX;
  t->EllipseWUX = GDIScreenEllipseWUX;
  t->FillPolygonWUX = GDIScreenFillPolygonWUX;
  t->FillRectangleWUX = GDIScreenFillRectangleWUX;
  t->RectangleWUX = GDIScreenRectangleWUX;
  t->DrawTextWUX = GDIScreenDrawTextWUX;
}

// "Screen".
struct ScreenDevice_t {
  WUXDisplay* display;
  WUXElement* topLevel;
  // Made only when the element is a toolkit pixmap. Otherwise it stays null, and flushing and the
  // WUX slots draw nothing.
  WUXDrawContext* context;
  WUXElement* element;
  // Built by MakeImage from the raster's planes, so it must be remade whenever the raster is
  // opened or resized.
  WUXImage* image;
  int32_t mode;  // 1 to 5 a native layout, 0 three planes
};

// Picks the layout from pixel size and table use. Three bytes per pixel give 3 without tables but
// 0 with them; four give 2 or 1. No preference, or a combination not listed, falls back to three
// planes.
int ScreenPixelMode(const PMHPreferPixmap* p) {
  if (!p) return 0;
  if (p->useTables) return p->bytesPerPixel == 4 ? 1 : p->bytesPerPixel == 1 ? 5 : 0;
  switch (p->bytesPerPixel) {
    case 4:
      return 2;
    case 3:
      return 3;
    case 2:
      return 4;
    default:
      return 0;
  }
}

namespace {

ScreenDevice_t* ScreenRecord(VDS_t* vds) {
  return vds && vds->devInfo ? static_cast<ScreenDevice_t*>(vds->devInfo->priv) : nullptr;
}

// MEMOpenDevice reads its arguments from a va_list, so this packs an ordinary call into one. The
// compiler cannot check the types: sizes and flags must be int, buffers uint8_t pointers.
int OpenRaster(VDS_t* vds, ...) {
  va_list args;
  va_start(args, vds);
  const int result = MEMOpenDevice(vds, &args);
  va_end(args);
  return result;
}

int SizeRaster(VDS_t* vds, ...) {
  va_list args;
  va_start(args, vds);
  const int result = MEMSetMedia(vds, &args);
  va_end(args);
  return result;
}

// The old image is dropped first, so if the raster has no planes or no area, none is left and
// ScreenFlush skips the drawing. Mode 0 passes three colour planes, the other modes plane 0 alone
// as packed pixels.
void MakeImage(VDS_t* vds, ScreenDevice_t* s) {
  delete s->image;
  s->image = nullptr;
  if (!vds->planes[0] || vds->pixWidth <= 0 || vds->pixHeight <= 0) return;
  if (s->mode == 0)
    s->image =
        new WUXImage(WUXImageRGB, vds->pixWidth, vds->pixHeight, vds->planes[0], vds->planes[1], vds->planes[2], 0);
  else
    s->image = new WUXImage(WUXImagePacked, vds->pixWidth, vds->pixHeight, vds->planes[0], nullptr, nullptr, 0);
}

// Reads element, height, width, own flag and first buffer, in that order; note that height comes
// first here but second in ScreenSetMedia. Green and blue buffers are read only in mode 0, when
// the caller supplies the memory.
int ScreenOpen(VDS_t* vds, va_list* args) {
  auto* element = va_arg(*args, WUXElement*);
  const int height = va_arg(*args, int);
  const int width = va_arg(*args, int);
  const int own = va_arg(*args, int);
  auto* first = va_arg(*args, uint8_t*);
  // The zeroed record matters: MakeImage deletes the previous image, which must be null the first
  // time.
  auto* s = static_cast<ScreenDevice_t*>(std::calloc(1, sizeof(ScreenDevice_t)));
  s->element = element;
  s->display = element ? element->GetDisplay() : nullptr;
  s->topLevel = element ? reinterpret_cast<WUXElement*>(element->GetWindow()) : nullptr;
  PMHPreferPixmap* preferred = s->display ? s->display->GetPreferPixmap() : nullptr;
  s->mode = ScreenPixelMode(preferred);
  if (auto* pixmap = dynamic_cast<WUXPixmap*>(element))
    s->context = new WUXDrawContext(pixmap, wuxLineWidth, 1, wuxEnd);
  vds->devInfo->priv = s;
  int result;
  if (s->mode == 0 && !own && first) {
    auto* green = va_arg(*args, uint8_t*);
    auto* blue = va_arg(*args, uint8_t*);
    result = OpenRaster(vds, height, width, 0, first, green, blue);
  } else {
    // For own buffers no pointers are passed. A caller's packed buffer fills all three plane
    // arguments, since its pixels are not split by colour.
    result = own ? OpenRaster(vds, height, width, 1) : OpenRaster(vds, height, width, 0, first, first, first);
    // The packed layout is applied after the raster has opened and before MakeImage, which reads
    // plane 0 according to the mode.
    if (result && s->mode != 0) MEMSetPrefered(vds, preferred);
  }
  MakeImage(vds, s);
  return result;
}

int ScreenSetMedia(VDS_t* vds, va_list* args) {
  ScreenDevice_t* s = ScreenRecord(vds);
  if (!s) return 0;
  const int width = va_arg(*args, int);
  const int height = va_arg(*args, int);
  auto* first = va_arg(*args, uint8_t*);
  // Green and blue start as copies of the first pointer, so that SizeRaster can be given five
  // arguments in each case. The caller's list is read further only if it really holds two more
  // planes.
  uint8_t *green = first, *blue = first;
  if (s->mode == 0 && !vds->ownBuffers && first) {
    green = va_arg(*args, uint8_t*);
    blue = va_arg(*args, uint8_t*);
  }
  // The image goes before the raster is resized, as the planes it was made from may be replaced.
  delete s->image;
  s->image = nullptr;
  const int result = SizeRaster(vds, width, height, first, green, blue);
  MakeImage(vds, s);
  if (s->element) s->element->Resize(width, height);
  return result;
}

// Copies the picture through the draw context if there is one. The change event is sent whenever
// there is an element, even if nothing could be drawn.
int ScreenFlush(VDS_t* vds) {
  ScreenDevice_t* s = ScreenRecord(vds);
  if (!s) return 0;
  if (s->context && s->image) s->context->DrawImage(s->image, 0, 0, 0, 0, vds->pixWidth, vds->pixHeight);
  if (s->element) s->element->SendEvent(new WUXValueChangedEvent);
  return 1;
}

int ScreenClose(VDS_t* vds) {
  ScreenDevice_t* s = ScreenRecord(vds);
  // The image and context go before MEMCloseDevice closes the raster beneath them. The raster is
  // closed even if there is no record.
  if (s) {
    delete s->image;
    delete s->context;
    std::free(s);
    vds->devInfo->priv = nullptr;
  }
  MEMCloseDevice(vds);
  vds->pixWidth = vds->pixHeight = vds->stride = 0;
  vds->ppNormal = vds->ppPattern = vds->ppPatternCell = vds->ppTransparent = vds->pp = nullptr;
  return 1;
}

// The WUX slots draw through the toolkit's draw context in the current
// colour; mix mode 0 draws by exclusive or.
WUXDrawContext* Prepared(VDS_t* vds) {
  ScreenDevice_t* s = ScreenRecord(vds);
  // The shape slots below still return 1 when they get null here, while the polygon and text slots
  // return 0.
  if (!s || !s->context) return nullptr;
  OMXColor2_t rgb = vds->color;
  OMXConvertColor(&vds->color, &rgb, OMX_RGB);
  XOMColor colour(rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]);
  // Colour, width and draw function are all set on each call, so nothing has to be restored
  // afterwards. The attribute list must end with wuxEnd.
  s->context->Change(wuxDrawColor, &colour, wuxLineWidth, static_cast<int>(std::trunc(vds->lineWidth)), wuxDrawFunction,
                     vds->mixMode ? WUXDrawCopy : WUXDrawInvert, wuxEnd);
  return s->context;
}

int ScreenPointWUX(VDS_t* vds, int x, int y) {
  if (WUXDrawContext* c = Prepared(vds)) c->DrawPoint(x, y);
  return 1;
}
int ScreenLineWUX(VDS_t* vds, int x0, int y0, int x1, int y1) {
  if (WUXDrawContext* c = Prepared(vds)) c->DrawLine(x0, y0, x1, y1);
  return 1;
}
int ScreenEllipseWUX(VDS_t* vds, int x, int y, int w, int h) {
  if (WUXDrawContext* c = Prepared(vds)) c->DrawEllipse(x, y, w, h);
  return 1;
}
int ScreenFillPolygonWUX(VDS_t* vds, const OMXPointWUX_t* points, int count) {
  WUXDrawContext* c = Prepared(vds);
  // The count is checked before the cast to size_t below, where a negative number would become a
  // huge size.
  if (!c || !points || count < 1) return 0;
  std::vector<WUXPoint> p(static_cast<size_t>(count));
  // Points are copied one by one, so the two point types need not share a layout, unlike in
  // GDIScreenFillPolygonWUX.
  for (int i = 0; i < count; ++i) p[i] = {points[i].x, points[i].y};
  c->FillPolygon(p.data(), count);
  return 1;
}
int ScreenFillRectangleWUX(VDS_t* vds, int x, int y, int w, int h) {
  if (WUXDrawContext* c = Prepared(vds)) c->FillRectangle(x, y, w, h);
  return 1;
}
int ScreenRectangleWUX(VDS_t* vds, int x, int y, int w, int h) {
  if (WUXDrawContext* c = Prepared(vds)) c->DrawRectangle(x, y, w, h);
  return 1;
}
int ScreenDrawTextWUX(VDS_t* vds, intptr_t x, intptr_t y, intptr_t text) {
  WUXDrawContext* c = Prepared(vds);
  if (!c || !text) return 0;
  c->DrawText(static_cast<int>(x), static_cast<int>(y), reinterpret_cast<const char*>(text));
  return 1;
}

}  // namespace

void ScreenFunctions(OMXDeviceFuncs_t* t) {
  // The memory raster device's drawing, through its exported entries.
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
  // Open, Close and SetMedia wrap the memory device's own entries to keep the toolkit image in
  // step with the raster. Putting the MEM versions here directly would leave the device without
  // its record.
  t->Open = ScreenOpen;
  t->Close = ScreenClose;
  t->SetMedia = ScreenSetMedia;
  t->GetResolution = MEMGetResolution;
  t->Redraw = MEMRedraw;
  t->Flush = ScreenFlush;
  t->PointWUX = ScreenPointWUX;
  t->LineWUX = ScreenLineWUX;
  t->EllipseWUX = ScreenEllipseWUX;
  t->FillPolygonWUX = ScreenFillPolygonWUX;
  t->FillRectangleWUX = ScreenFillRectangleWUX;
  t->RectangleWUX = ScreenRectangleWUX;
  t->DrawTextWUX = ScreenDrawTextWUX;
}

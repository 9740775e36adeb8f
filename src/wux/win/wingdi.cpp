// The drawing context's native operations on the front and back DCs, long
// polylines drawn in pieces, images sent in strips, the DC cache, pens and
// brushes of toolkit colours, and images made into bitmaps.
#include "wux/win/wingdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/win/wincontrols.h"
#include "wux/win/windisplay.h"
#include "wux/win/winpixmap.h"

// DrawLines and FillPolygon cast whole arrays of points, so a difference in size would shift every
// point after the first.
static_assert(sizeof(WUXPoint) == sizeof(NWPoint), "points are handed to the window layer as they are");

namespace {

// Which context's attributes are selected into a window DC and into a
// store DC. A cache, not ownership.
WUXDrawContext* poLastDC = nullptr;
// Both caches compare context addresses, so Change and Destroy must clear them when a context's
// attributes alter or it goes away.
WUXDrawContext* poLastBackingDC = nullptr;

// One per display, held in the record's transfer field. The memory DC keeps the bitmap selected,
// previous is what it held at first, and info is a shared header whose size fields
// WINTransferImage rewrites on each call.
struct TransferState {
  NWHDC memDC = nullptr;
  NWHBITMAP bitmap = nullptr;
  NWHGDIOBJ previous = nullptr;
  int width = 0;
  int height = 0;
  NWBitmapInfo info{};
};

// Null for a missing or unrealized pixmap, which the callers take as nothing to draw on.
WINPixmapRecord* PixRec(const WUXDrawContext* context) {
  const WUXPixmap* pixmap = context ? context->GetPixmap() : nullptr;
  return pixmap && pixmap->IsRealized() ? static_cast<WINPixmapRecord*>(pixmap->GetNativeRecord()) : nullptr;
}

WINDisplayRecord* DisplayOf(const WUXElement* element) {
  return WINGetDisplayRecord(element && element->GetDisplay() ? element->GetDisplay() : WUXGetFirstDisplay());
}

// Functions 1 and 2 both invert what is on the screen, so the pen's colour plays no part and
// drawing the same shape twice restores it. 3 combines pen and screen by OR, 4 by AND.
int Rop2Of(int function) {
  switch (function) {
    case 1:
    case 2:
      return NW_R2_NOT;
    case 3:
      return NW_R2_MERGEPEN;
    case 4:
      return NW_R2_MASKPEN;
    default:
      return NW_R2_COPYPEN;
  }
}

NWCOLORREF PlainRGB(const XOMColor& c) { return NW_RGB(c.GetRed(), c.GetGreen(), c.GetBlue()); }

// The pen and brush taken out are deleted, so a DC served here must not carry objects that someone
// else still owns.
void SelectAttributes(WUXDrawContext* context, NWHDC hdc) {
  const WUXDCAttrib& a = *context->GetDCAttrib();
  const WUXPixmap* pixmap = context->GetPixmap();
  if (NWHGDIOBJ old = NWSelectObject(hdc, WINCreatePen(hdc, pixmap, a.lineWidth, a.color, a.lineStyle)))
    NWDeleteObject(old);
  if (NWHGDIOBJ old = NWSelectObject(hdc, WINCreateBrush(hdc, pixmap, a.color))) NWDeleteObject(old);
  NWSetROP2(hdc, Rop2Of(a.function));
  // The old clip is dropped first, so a context without one does not inherit that of the context
  // before it.
  NWSelectClipRgn(hdc, nullptr);
  if (a.HasClip()) {
    NWHRGN region = NWCreateRectRgn(a.clip.x, a.clip.y, a.clip.x + a.clip.width, a.clip.y + a.clip.height);
    NWSelectClipRgn(hdc, region);
    // Selecting a clip region copies it, so the region can be deleted at once.
    NWDeleteObject(region);
  }
}

// Takes the pen and brush out of a DC, deleting them.
void ClearDC(NWHDC hdc) {
  // An object cannot be deleted while it is selected, so a stock object takes its place first.
  if (NWHGDIOBJ old = NWSelectObject(hdc, NWGetStockObject(NW_NULL_PEN))) NWDeleteObject(old);
  if (NWHGDIOBJ old = NWSelectObject(hdc, NWGetStockObject(NW_NULL_BRUSH))) NWDeleteObject(old);
}

bool CanDrawFront(const WUXDrawContext* context) {
  const WINPixmapRecord* r = PixRec(context);
  return r && r->hwnd && (context->GetDCAttrib()->bufferMask & WUXDrawFront);
}

bool CanDrawBack(const WUXDrawContext* context) {
  const WINPixmapRecord* r = PixRec(context);
  return r && r->backingDC && (context->GetDCAttrib()->bufferMask & WUXDrawBack);
}

// Runs the drawing on the front, then on the back; without a front DC
// nothing is drawn at all.
template <class F>
void OnTargets(WUXDrawContext* context, int kind, F&& draw) {
  if (!PixRec(context)) return;
  if (CanDrawFront(context)) {
    NWHDC hdc = WINGetDC(context, kind);
    // This return concerns only a front that was asked for and could not be had. A context that
    // draws on the back alone skips this branch and goes straight to the store.
    if (!hdc) return;
    draw(hdc);
    WINReleaseDC(context, hdc);
  }
  if (CanDrawBack(context)) {
    if (NWHDC hdc = WINGetBackingDC(context)) {
      draw(hdc);
      WINReleaseBackingDC(context, hdc);
    }
  }
}

// --- the native operations ---------------------------------------------------------

void Create(WUXDrawContext* context) { context->SetNativeBlock(std::calloc(1, sizeof(int32_t))); }

// Forgetting the context makes its next draw select the attributes again. Without this a new
// colour or clip would not reach the DC, because WINGetDC would still find the same context in the
// cache.
void Change(WUXDrawContext* context) {
  if (poLastDC == context) poLastDC = nullptr;
  const WUXPixmap* pixmap = context->GetPixmap();
  if (pixmap && pixmap->HasBackingStore() && poLastBackingDC == context) poLastBackingDC = nullptr;
}

void Destroy(WUXDrawContext* context) {
  if (poLastDC == context) poLastDC = nullptr;
  WINPixmapRecord* r = PixRec(context);
  if (r && r->hwnd) {
    if (NWHDC hdc = NWGetDC(r->hwnd)) {
      ClearDC(hdc);
      NWReleaseDC(r->hwnd, hdc);
    }
    // Cleared even when another context was the last one: ClearDC has emptied the DC, and that
    // context would otherwise go on drawing with the null pen and brush.
    poLastDC = nullptr;
  }
  const WUXPixmap* pixmap = context->GetPixmap();
  if (pixmap && pixmap->HasBackingStore()) {
    if (poLastBackingDC == context) poLastBackingDC = nullptr;
    if (r && r->backingDC) {
      ClearDC(r->backingDC);
      // The store DC was emptied as well, so no context may count as selected in it.
      poLastBackingDC = nullptr;
    }
  }
}

// Setting a pixel uses neither the pen nor the drawing function, so the colour is passed directly.
// The clip region selected into the DC still applies.
void DrawPoint(WUXDrawContext* context, int x, int y) {
  const NWCOLORREF color = PlainRGB(context->GetDCAttrib()->color);
  OnTargets(context, 0, [&](NWHDC hdc) { NWSetPixel(hdc, x, y, color); });
}

void DrawLine(WUXDrawContext* context, int x1, int y1, int x2, int y2) {
  const NWCOLORREF color = PlainRGB(context->GetDCAttrib()->color);
  OnTargets(context, 2, [&](NWHDC hdc) {
    NWSetBkMode(hdc, NW_TRANSPARENT);
    NWMoveToEx(hdc, x1, y1, nullptr);
    // The line stops one pixel short of its end point, which is why that pixel is set separately.
    NWLineTo(hdc, x2, y2);
    // The end point is set, whatever the drawing function.
    NWSetPixel(hdc, x2, y2, color);
  });
}

constexpr int kPolylinePiece = 8000;

// For 20000 points the calls draw 8000 points, then 8001 from index 7999, then 4001 from index
// 15999. The shared points keep the pieces joined.
void DrawLines(WUXDrawContext* context, const WUXPoint* points, int count) {
  const auto* pts = reinterpret_cast<const NWPoint*>(points);
  OnTargets(context, 2, [&](NWHDC hdc) {
    NWSetBkMode(hdc, NW_TRANSPARENT);
    int done = std::min(count, kPolylinePiece);
    NWPolyline(hdc, pts, done);
    // Each later piece starts again at the last point drawn.
    while (done < count) {
      const int more = std::min(kPolylinePiece, count - done);
      NWPolyline(hdc, pts + done - 1, more + 1);
      done += more;
    }
  });
}

// The right and bottom edges passed to the window layer are exclusive, so the outline covers
// exactly w by h pixels.
void DrawRectangle(WUXDrawContext* context, int x, int y, int w, int h) {
  OnTargets(context, 2, [&](NWHDC hdc) {
    NWSetBkMode(hdc, NW_TRANSPARENT);
    NWHGDIOBJ brush = NWSelectObject(hdc, NWGetStockObject(NW_NULL_BRUSH));
    NWRectangle(hdc, x, y, x + w, y + h);
    // The context's brush has to go back, because the cache still counts its attributes as
    // selected and the next fill would otherwise come out hollow.
    NWSelectObject(hdc, brush);
  });
}

// The border is drawn with the context's pen and the inside with its brush. Both have the
// context's colour, so the area comes out solid.
void FillRectangle(WUXDrawContext* context, int x, int y, int w, int h) {
  OnTargets(context, 7, [&](NWHDC hdc) {
    NWSetBkMode(hdc, NW_TRANSPARENT);
    NWRectangle(hdc, x, y, x + w, y + h);
  });
}

void FillPolygon(WUXDrawContext* context, const WUXPoint* points, int count) {
  const auto* pts = reinterpret_cast<const NWPoint*>(points);
  OnTargets(context, 7, [&](NWHDC hdc) {
    NWSetBkMode(hdc, NW_TRANSPARENT);
    NWPolygon(hdc, pts, count);
  });
}

// Fills through a temporary context that receives only the background colour, or white without
// one, and the caller's buffer mask. The caller's drawing function and clip are not handed on.
void ClearArea(WUXDrawContext* context, int x, int y, int w, int h) {
  WUXPixmap* pixmap = context->GetPixmap();
  const XOMColor* back = pixmap->_GetBackColor();
  const XOMColor white(255, 255, 255);
  WUXDrawContext clearer(pixmap, wuxDrawColor, back ? back : &white, wuxDrawBuffer, context->GetDCAttrib()->bufferMask,
                         wuxEnd);
  FillRectangle(&clearer, x, y, w, h);
}

// Does not go through OnTargets because the two DCs are treated differently: the front gets its
// former colours and alignment back, the store does not. The y coordinate is the bottom of the
// text.
void DrawText(WUXDrawContext* context, int x, int y, const char* text) {
  WUXPixmap* pixmap = context->GetPixmap();
  const WUXDCAttrib& a = *context->GetDCAttrib();
  const int length = static_cast<int>(std::strlen(text));
  const XOMColor background = pixmap->GetBackground();
  NWHFONT font = WINStockFont(a.font);
  if (!PixRec(context)) return;
  if (CanDrawFront(context)) {
    NWHDC hdc = WINGetDC(context, 0);
    if (!hdc) return;
    const NWCOLORREF oldText = NWSetTextColor(hdc, WINColorRef(hdc, pixmap, a.color));
    const NWCOLORREF oldBack = NWSetBkColor(hdc, WINColorRef(hdc, pixmap, background));
    NWSetBkMode(hdc, NW_TRANSPARENT);
    NWHGDIOBJ oldFont = NWSelectObject(hdc, font);
    const uint32_t oldAlign = NWSetTextAlign(hdc, NW_TA_BOTTOM);
    NWTextOut(hdc, x, y, text, length);
    NWSetTextAlign(hdc, oldAlign);
    NWSetTextColor(hdc, oldText);
    NWSetBkColor(hdc, oldBack);
    if (oldFont) NWSelectObject(hdc, oldFont);
    WINReleaseDC(context, hdc);
  }
  if (CanDrawBack(context)) {
    if (NWHDC hdc = WINGetBackingDC(context)) {
      // The colours and alignment may stay in the store DC, since every DrawText sets them before
      // use; only the font is put back.
      NWSetTextColor(hdc, WINColorRef(hdc, pixmap, a.color));
      NWSetBkColor(hdc, WINColorRef(hdc, pixmap, background));
      NWSetBkMode(hdc, NW_TRANSPARENT);
      NWHGDIOBJ oldFont = NWSelectObject(hdc, font);
      NWSetTextAlign(hdc, NW_TA_BOTTOM);
      NWTextOut(hdc, x, y, text, length);
      if (oldFont) NWSelectObject(hdc, oldFont);
    }
  }
}

// Null until WINRefreshTransferState has built the state, and until then WINTransferImage draws
// nothing.
TransferState* Transfer(const WUXElement* element) {
  WINDisplayRecord* r = DisplayOf(element);
  return r ? static_cast<TransferState*>(r->transfer) : nullptr;
}

// Strips of at most this many pixels go to StretchDIBits at once.
constexpr int kStripPixels = 0x90000;

// A front DC is obtained even when only the back is to be drawn, so a window is needed in either
// case. Fetching each DC through its getter also selects the context's clip, which then bounds the
// image.
void DrawImage(WUXDrawContext* context, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h) {
  WUXPixmap* pixmap = context->GetPixmap();
  NWHDC front = WINGetDC(context, 0);
  if (!front) {
    Debug("NULL hdc in NTVDrawImage\n");
    return;
  }
  NWHDC targets[2];
  int count = 0;
  if (CanDrawFront(context)) targets[count++] = front;
  if (CanDrawBack(context))
    if (NWHDC back = WINGetBackingDC(context)) targets[count++] = back;
  WINTransferImage(pixmap, targets, count, image, srcX, srcY, dstX, dstY, w, h);
  WINReleaseDC(context, front);
}

// The entries are matched by position. DrawLine, DrawRectangle, FillRectangle and ClearArea share
// one signature, as do DrawLines and FillPolygon, so the compiler would not notice if two of them
// were swapped.
const WUXDrawContextHooks kNative = {Create,        Change,        Destroy,     DrawPoint, DrawLine, DrawLines,
                                     DrawRectangle, FillRectangle, FillPolygon, ClearArea, DrawText, DrawImage};

}  // namespace

// Packs the wanted part once into the display's preferred layout and sends the same data to every
// target. It goes through a temporary bitmap, or in strips when noBitBlt is set. No targets, no
// image or no transfer state means nothing is drawn.
void WINTransferImage(const WUXElement* element, const NWHDC* targets, int count, WUXImage* image, int srcX, int srcY,
                      int dstX, int dstY, int w, int h) {
  WINDisplayRecord* display = DisplayOf(element);
  TransferState* ts = Transfer(element);
  WUXDisplay* owner = element && element->GetDisplay() ? element->GetDisplay() : WUXGetFirstDisplay();
  if (count == 0 || !image || !display || !ts || !owner) return;
  const PMHPreferPixmap* layout = owner->GetPreferPixmap();
  // A part of an image in planes is packed straight from the planes.
  unsigned char* packed = nullptr;
  WUXImage* subset = nullptr;
  if (image->GetFormat() == WUXImageRGB) {
    packed = PMHPackPixmap(layout, image->GetRedData(), image->GetGreenData(), image->GetBlueData(), image->GetXSize(),
                           image->GetYSize(), srcX, srcY, w, h);
  } else {
    subset = image->SubsetPacked(layout, srcX, srcY, w, h);
  }
  const unsigned char* data = packed ? packed : subset ? subset->GetRedData() : nullptr;
  if (data) {
    const bool eightBit = display->depth == 8;
    // At depth 8 the colour table holds palette indices instead of colours;
    // WINRefreshTransferState fills it with 0 to 255 in order.
    const uint32_t usage = eightBit ? NW_DIB_PAL_COLORS : NW_DIB_RGB_COLORS;
    ts->info.bmiHeader.biWidth = w;
    ts->info.bmiHeader.biHeight = h;
    if (!display->noBitBlt) {
      NWHBITMAP bitmap = NWCreateCompatibleBitmap(targets[0], w, h);
      // The bits are set before the bitmap is selected, because a bitmap must not be in a DC while
      // they are written.
      if (!NWSetDIBits(ts->memDC, bitmap, 0, h, data, &ts->info, usage)) Debug("SetDIBits failed %d\n", 0);
      NWHGDIOBJ former = NWSelectObject(ts->memDC, bitmap);
      for (int i = 0; i < count; ++i)
        if (!NWBitBlt(targets[i], dstX, dstY, w, h, ts->memDC, 0, 0, NW_SRCCOPY)) Debug("BitBlt error %d\n", 0);
      // The former bitmap goes back first, so that the temporary one is free to be deleted and the
      // memory DC keeps its own.
      NWSelectObject(ts->memDC, former);
      NWDeleteObject(bitmap);
    } else {
      // Rows are padded to a multiple of four bytes: five pixels take 15 bytes at 24 bits and are
      // stored in 16.
      const int64_t stride = (3 * int64_t{w} + 3) & ~int64_t{3};
      // A 24-bit image of 1000 by 1000 exceeds the limit of 589824 pixels and is cut into strips
      // of 589 rows. The first lands at dstY + 411, and the remaining 411 rows land at dstY.
      const int stripRows = !eightBit && int64_t{w} * h >= kStripPixels ? kStripPixels / w : h;
      const int64_t rowBytes = eightBit ? ((int64_t{w} + 3) & ~int64_t{3}) : stride;
      // Strips run from the start of the data, the bottom of the image.
      int left = h;
      for (int64_t offset = 0; left > 0; offset += int64_t{stripRows} * rowBytes) {
        const int rows = std::min(stripRows, left);
        left -= rows;
        // Each strip is described by its own rows, so that nothing past
        // the data is ever read.
        ts->info.bmiHeader.biHeight = rows;
        for (int i = 0; i < count; ++i) {
          if (!NWStretchDIBits(targets[i], dstX, dstY + left, w, rows, 0, 0, w, rows, data + offset, &ts->info, usage,
                               NW_SRCCOPY)) {
            Debug("StretchDIBits failed.ahDC[i]=%p,i= %d,Last error=%d\n", static_cast<void*>(targets[i]), i, 0);
            break;
          }
        }
      }
      ts->info.bmiHeader.biHeight = h;
    }
  }
  std::free(packed);
  // SubsetPacked can answer the image itself, which belongs to the caller and must not be deleted
  // here.
  if (subset != image) delete subset;
}

// Attributes are selected only when the context differs from the last one, which relies on the
// window's DC keeping its objects between calls. Each DC obtained must go back through
// WINReleaseDC. The second argument is not used.
NWHDC WINGetDC(WUXDrawContext* context, int) {
  WINPixmapRecord* r = PixRec(context);
  if (!r || !r->hwnd) return nullptr;
  NWHDC hdc = NWGetDC(r->hwnd);
  if (!hdc) return nullptr;
  if (poLastDC != context) {
    poLastDC = context;
    SelectAttributes(context, hdc);
  }
  return hdc;
}

void WINReleaseDC(WUXDrawContext* context, NWHDC hdc) {
  WINPixmapRecord* r = PixRec(context);
  if (r && hdc) NWReleaseDC(r->hwnd, hdc);
}

// The store DC lives in the pixmap's record and is lent out, not created, so WINReleaseBackingDC
// has nothing to do.
NWHDC WINGetBackingDC(WUXDrawContext* context) {
  WINPixmapRecord* r = PixRec(context);
  if (!r || !r->backingDC) return nullptr;
  if (poLastBackingDC != context) {
    poLastBackingDC = context;
    SelectAttributes(context, r->backingDC);
  }
  return r->backingDC;
}

void WINReleaseBackingDC(WUXDrawContext*, NWHDC) {}

// Makes the next draw on either DC select everything again, as is needed once a DC or its selected
// objects have been changed outside these functions.
void WINResetDCCache() {
  poLastDC = nullptr;
  poLastBackingDC = nullptr;
}

// The caller owns the pen. Once SelectAttributes has selected it, it is deleted when the next one
// replaces it or ClearDC removes it.
NWHPEN WINCreatePen(NWHDC hdc, const WUXPixmap* pixmap, int width, const XOMColor& color, int lineStyle) {
  NWLogPen pen{};
  switch (lineStyle) {
    case 1:
      pen.lopnStyle = NW_PS_DOT;
      break;
    case 2:
      pen.lopnStyle = NW_PS_DASH;
      break;
    case 3:
      pen.lopnStyle = NW_PS_DASHDOT;
      break;
    case 4:
      pen.lopnStyle = NW_PS_DASHDOTDOT;
      break;
    default:
      pen.lopnStyle = NW_PS_INSIDEFRAME;
      break;
  }
  pen.lopnWidth = NWPoint{width, 0};
  pen.lopnColor = WINColorRef(hdc, pixmap, color);
  return NWCreatePenIndirect(&pen);
}

NWHBRUSH WINCreateBrush(NWHDC hdc, const WUXPixmap* pixmap, const XOMColor& color) {
  return NWCreateSolidBrush(WINColorRef(hdc, pixmap, color));
}

// Accepts only images in RGB planes and copies them pixel by pixel. The caller owns the bitmap;
// null is the answer for other formats or when a bitmap or DC cannot be made.
NWHBITMAP WUXImageToBitmap(WUXDisplay* display, const WUXImage* image) {
  if (!image || image->GetFormat() != WUXImageRGB) return nullptr;
  WINDisplayRecord* r = WINGetDisplayRecord(display);
  TransferState* ts = r ? static_cast<TransferState*>(r->transfer) : nullptr;
  // Made to match the transfer DC, which already holds a bitmap of the window's format. A fresh
  // memory DC holds a monochrome one and would yield a monochrome result.
  NWHBITMAP bitmap = NWCreateCompatibleBitmap(ts ? ts->memDC : nullptr, image->GetXSize(), image->GetYSize());
  if (!bitmap) return nullptr;
  NWHDC dc = NWCreateCompatibleDC(ts ? ts->memDC : nullptr);
  if (!dc) {
    NWDeleteObject(bitmap);
    return nullptr;
  }
  NWHGDIOBJ former = NWSelectObject(dc, bitmap);
  const int w = image->GetXSize();
  for (int y = 0; y < image->GetYSize(); ++y)
    for (int x = 0; x < w; ++x) {
      // The planes are stored row by row; the 64-bit index keeps the product from overflowing on
      // large images.
      const int64_t i = int64_t{y} * w + x;
      NWSetPixel(dc, x, y, NW_RGB(image->GetRedData()[i], image->GetGreenData()[i], image->GetBlueData()[i]));
    }
  NWSelectObject(dc, former);
  NWDeleteDC(dc);
  return bitmap;
}

// The first call builds the state and later calls only let the bitmap grow. After 100 by 50, a
// request for 80 by 70 makes it 100 by 70. With noBitBlt set it stays at 1 by 1, since that path
// draws without it.
void WINRefreshTransferState(const WUXElement* element, NWHDC windowDC, int width, int height) {
  WINDisplayRecord* r = DisplayOf(element);
  if (!r) return;
  auto* ts = static_cast<TransferState*>(r->transfer);
  if (!ts) {
    ts = new TransferState;
    r->transfer = ts;
    ts->memDC = NWCreateCompatibleDC(windowDC);
    if (r->depth == 8) {
      NWSelectPalette(ts->memDC, r->palette, 0);
      NWRealizePalette(ts->memDC);
    }
    ts->width = r->noBitBlt ? 1 : std::max(width, 1);
    ts->height = r->noBitBlt ? 1 : std::max(height, 1);
    ts->bitmap = NWCreateCompatibleBitmap(windowDC, ts->width, ts->height);
    // The DC's initial bitmap is remembered because WINFreeTransferState must put it back before
    // deleting ours.
    ts->previous = NWSelectObject(ts->memDC, ts->bitmap);
    NWBitmapInfoHeader& h = ts->info.bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = r->depth == 8 ? 8 : 24;
    h.biCompression = NW_BI_RGB;
    if (r->depth == 8) {
      // With palette colours the table is read as 16-bit indices, so the colour array is filled
      // through a pointer of that type.
      auto* indices = reinterpret_cast<uint16_t*>(ts->info.bmiColors);
      for (int i = 0; i < 256; ++i) indices[i] = static_cast<uint16_t>(i);
    }
    return;
  }
  if (r->noBitBlt || (width <= ts->width && height <= ts->height)) return;
  ts->width = std::max(width, ts->width);
  ts->height = std::max(height, ts->height);
  NWHBITMAP larger = NWCreateCompatibleBitmap(windowDC, ts->width, ts->height);
  // Selecting the larger bitmap releases the old one from the DC, and only then can the old one be
  // deleted.
  NWSelectObject(ts->memDC, larger);
  NWDeleteObject(ts->bitmap);
  ts->bitmap = larger;
}

// The order matters: the initial bitmap goes back, then ours is deleted, then the DC. Clearing the
// field lets a later WINRefreshTransferState start afresh, and a second call does nothing.
void WINFreeTransferState(WINDisplayRecord* record) {
  auto* ts = record ? static_cast<TransferState*>(record->transfer) : nullptr;
  if (!ts) return;
  NWSelectObject(ts->memDC, ts->previous);
  NWDeleteObject(ts->bitmap);
  NWDeleteDC(ts->memDC);
  delete ts;
  record->transfer = nullptr;
}

void WINInstallDrawContextHooks() { WUXSetDrawContextHooks(&kNative); }

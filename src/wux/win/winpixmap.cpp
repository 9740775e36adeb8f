// The pixmap's native operations (its window, the store resized keeping
// what it shares, scrolling, reading its picture), its window procedure,
// the key codes and modifiers, and the record of the hovered element.
#include "wux/win/winpixmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/omxrst/pixmap.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/glpixmap.h"
#include "wux/pixmap.h"
#include "wux/win/wincontrols.h"
#include "wux/win/windisplay.h"
#include "wux/win/wingdi.h"
#include "wux/win/winmain.h"
#include "wux/win/winopengl.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

namespace {

// The element and its window form one record shared by the pixmap and button procedures below. A
// mouse move sends an Enter only while the element is null, so a hover that ends must be reset
// through WINSetHover, or no later element gets its Enter.
WUXElement* gHoverElement = nullptr;
NWHWND gHoverWindow = nullptr;
// While this is null, WINButtonProc falls back on the default window procedure.
NWWNDPROC gSystemButtonProc = nullptr;

// Null for a null pixmap and for one whose native record is not set. The hooks below take that as
// "no window" and do nothing.
WINPixmapRecord* Rec(const WUXPixmap* pixmap) {
  return pixmap ? static_cast<WINPixmapRecord*>(pixmap->GetNativeRecord()) : nullptr;
}

WINDisplayRecord* DisplayRecordOf(const WUXElement* element) {
  // An element without a display borrows the first one; SelectPaletteAt8 still tests the result
  // for null.
  return WINGetDisplayRecord(element->GetDisplay() ? element->GetDisplay() : WUXGetFirstDisplay());
}

// The native window the pixmap's window is made in: the nearest enclosing
// element that has one.
NWHWND ParentHwnd(const WUXPixmap* pixmap) {
  // The walk starts at the parent and passes over elements without a native window; null when no
  // ancestor has one.
  for (const WUXElement* e = pixmap->GetParent(); e; e = e->GetParent())
    if (void* hwnd = e->GetNTVElement()) return static_cast<NWHWND>(hwnd);
  return nullptr;
}

void SelectPaletteAt8(const WUXElement* element, NWHDC hdc) {
  // A palette matters only at 8 bits per pixel, and its selection belongs to one DC, so each DC
  // that takes part in a drawing or copy needs its own call.
  const WINDisplayRecord* d = DisplayRecordOf(element);
  if (d && d->depth == 8 && hdc) {
    NWSelectPalette(hdc, d->palette, 0);
    NWRealizePalette(hdc);
  }
}

// Clears the whole pixmap to its background, front and back.
void ClearAll(WUXPixmap* pixmap) {
  const XOMColor back = pixmap->GetBackground();
  WUXDrawContext clearer(pixmap, wuxDrawColor, &back, wuxEnd);
  clearer.ClearArea(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
}

// Makes the window first, then attaches the record, settles the background colour, builds the
// store and only then clears. The clear needs both the colour and the store in place.
void Realize(WUXPixmap* pixmap) {
  WINTrace("<WUXPixmap::NTVRealize %s>\n", pixmap->GetName());
  auto* r = new WINPixmapRecord{};
  r->firstPaint = 1;
  // The id is passed on as the child window's control id, by which the window procedures find the
  // pixmap again for each message.
  r->controlId = WINAddControl(pixmap);
  const WINStartup* startup = WINGetStartup();
  const bool gl = pixmap->IsOpenGLEnabled();
  // OpenGL on Windows expects its window to clip children and siblings, hence the two extra
  // styles.
  r->hwnd = NWCreateWindowEx(
      0, gl ? WINOpenGLClass() : WINClassName("WUX_PIXMAP"), "",
      gl ? NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_CLIPSIBLINGS | NW_WS_CLIPCHILDREN : NW_WS_CHILD | NW_WS_VISIBLE,
      pixmap->GetWinXOff(), pixmap->GetWinYOff(), pixmap->GetXSize(), pixmap->GetYSize(), ParentHwnd(pixmap),
      reinterpret_cast<NWHMENU>(static_cast<intptr_t>(r->controlId)), startup->hInstance, nullptr);
  // Messages sent while the window is being created find no record yet, and WINPixmapProc leaves
  // them to the default procedure.
  pixmap->SetNativeRecord(r);
  NWHDC hdc = NWGetDC(r->hwnd);
  WINAddToolTip(pixmap, r->hwnd, pixmap->GetHintText());
  // A pixmap without a back colour of its own takes the system's. This has to precede ClearAll,
  // which paints with the pixmap's background.
  if (!pixmap->_GetBackColor()) {
    const NWCOLORREF c = NWGetSysColor(WINBackgroundColorIndex());
    const XOMColor back(NW_GetRValue(c), NW_GetGValue(c), NW_GetBValue(c));
    pixmap->SetColor(nullptr, &back);
  }
  if (pixmap->HasBackingStore()) {
    r->backingDC = NWCreateCompatibleDC(hdc);
    SelectPaletteAt8(pixmap, r->backingDC);
    // Made from the window's DC and not from the new memory DC, which starts with a monochrome
    // bitmap and would give a monochrome store. That first bitmap is kept as previousBitmap for
    // Destroy to put back.
    r->backingBitmap = NWCreateCompatibleBitmap(hdc, pixmap->GetXSize(), pixmap->GetYSize());
    r->previousBitmap = NWSelectObject(r->backingDC, r->backingBitmap);
    // The store's size is kept apart from the pixmap's, because ChangeGeometry runs when the
    // pixmap already has its new size and still needs the old one.
    r->backingWidth = pixmap->GetXSize();
    r->backingHeight = pixmap->GetYSize();
  }
  WINRefreshTransferState(pixmap, hdc, pixmap->GetXSize(), pixmap->GetYSize());
  ClearAll(pixmap);
  // Without the native OpenGL binding an OpenGL-enabled pixmap keeps its
  // window and gets no context.
  if (gl) WINGLCreatePixmapContext(pixmap, r);
  NWReleaseDC(r->hwnd, hdc);
}

void Destroy(WUXPixmap* pixmap) {
  WINPixmapRecord* r = Rec(pixmap);
  if (!r) return;
  WINTrace("<WUXPixmap::NTVDestroy %s>\n", pixmap->GetName());
  // Otherwise the hover record would go on naming this pixmap after its window is gone, and would
  // hold back the Enter of the next element.
  if (gHoverWindow == r->hwnd) WINSetHover(nullptr, nullptr);
  if (pixmap->IsOpenGLEnabled()) WINGLDeletePixmapContext(r);
  // Control and record are still in place here, so messages sent during the destruction, such as a
  // loss of focus, are handled as usual and may still send an event.
  NWDestroyWindow(r->hwnd);
  if (r->backingDC) {
    // GDI does not delete a bitmap that is selected into a DC, so the first bitmap goes back
    // before the store's is deleted.
    NWSelectObject(r->backingDC, r->previousBitmap);
    NWDeleteObject(r->backingBitmap);
    NWDeleteDC(r->backingDC);
  }
  // Needs the id from the record, so it comes before the delete.
  WINRemoveControl(pixmap, r->controlId);
  // The cache may name a context that drew into this pixmap's DCs.
  WINResetDCCache();
  delete r;
  // From here Rec gives null, and a second Destroy or a late hook call returns at once.
  pixmap->SetNativeRecord(nullptr);
}

// The new store is built in a temporary DC: filled with the background, given the part it shares
// with the old one, then swapped into the lasting backing DC. That DC's handle and previousBitmap
// stay as Realize set them; only the bitmap changes.
void ChangeGeometry(WUXPixmap* pixmap) {
  WINPixmapRecord* r = Rec(pixmap);
  if (!r) return;
  const int w = pixmap->GetXSize(), h = pixmap->GetYSize();
  if (r->backingDC) {
    NWHBITMAP bitmap = NWCreateCompatibleBitmap(r->backingDC, w, h);
    NWHDC temporary = NWCreateCompatibleDC(r->backingDC);
    SelectPaletteAt8(pixmap, temporary);
    // Read before the record takes the new size, as the copy below needs both.
    const int oldW = r->backingWidth, oldH = r->backingHeight;
    r->backingWidth = w;
    r->backingHeight = h;
    NWHDC windowDC = NWGetDC(r->hwnd);
    WINRefreshTransferState(pixmap, windowDC, w, h);
    NWReleaseDC(r->hwnd, windowDC);
    NWHGDIOBJ formerBitmap = NWSelectObject(temporary, bitmap);
    const XOMColor back = pixmap->GetBackground();
    NWHBRUSH brush = WINCreateBrush(temporary, pixmap, back);
    // A rectangle is outlined with the pen and filled with the brush; both have the background
    // colour, so no border shows in the new store.
    NWHPEN pen = WINCreatePen(temporary, pixmap, 1, back, 0);
    NWHGDIOBJ formerBrush = NWSelectObject(temporary, brush);
    NWHGDIOBJ formerPen = NWSelectObject(temporary, pen);
    NWRectangle(temporary, 0, 0, w, h);
    // Brush and pen must be out of the DC before they can be deleted.
    NWSelectObject(temporary, formerBrush);
    NWSelectObject(temporary, formerPen);
    NWDeleteObject(brush);
    NWDeleteObject(pen);
    if (pixmap->IsUsingStore()) {
      // The part the old and the new store share; reading past a smaller
      // old store would bring in what is not there.
      NWSelectClipRgn(r->backingDC, nullptr);
      // From 100 by 80 to 150 by 60, the copy is 100 by 60: columns 100 to 149 keep the background
      // and the old rows from 60 on are lost.
      NWBitBlt(temporary, 0, 0, std::min(oldW, w), std::min(oldH, h), r->backingDC, 0, 0, NW_SRCCOPY);
      // The store's clip was removed without going through a drawing context, so the cache may no
      // longer describe what the DC holds.
      WINResetDCCache();
    }
    // A bitmap can be selected into only one DC at a time, so the temporary DC gives up the new
    // one before the backing DC takes it. That selection in turn frees the old bitmap for
    // deletion.
    NWSelectObject(temporary, formerBitmap);
    NWDeleteDC(temporary);
    NWSelectObject(r->backingDC, bitmap);
    NWDeleteObject(r->backingBitmap);
    r->backingBitmap = bitmap;
  }
  // Comes after the swap, so that a paint caused by the move already copies from a store of the
  // new size.
  WINMoveWindow(r->hwnd, pixmap->GetWinXOff(), pixmap->GetWinYOff(), w, h, 1);
  if (pixmap->IsUsingStore()) {
    NWHDC hdc = NWGetDC(r->hwnd);
    // A context's clip must not cut the store's way to the window.
    NWSelectClipRgn(hdc, nullptr);
    WINResetDCCache();
    NWBitBlt(hdc, 0, 0, w, h, r->backingDC, 0, 0, NW_SRCCOPY);
    NWReleaseDC(r->hwnd, hdc);
  } else {
    // Without a store there is nothing to copy, so the pending paint is forced now and the program
    // redraws through its expose event. Within a window's size change, the paint procedure sends
    // no such event.
    NWUpdateWindow(r->hwnd);
  }
  if (pixmap->IsOpenGLEnabled()) WINGLPixmapGeometry(pixmap);
}

void SetVisible(WUXPixmap* pixmap) {
  if (WINPixmapRecord* r = Rec(pixmap)) NWShowWindow(r->hwnd, pixmap->IsVisible() ? NW_SW_SHOWNORMAL : NW_SW_HIDE);
}

void SetSensitive(WUXPixmap* pixmap) {
  if (WINPixmapRecord* r = Rec(pixmap)) NWEnableWindow(r->hwnd, pixmap->IsSensitive());
}

// Moves the store's picture by the same distance as the window's, so that later paints from the
// store agree with the screen.
void ScrollWindow(WUXPixmap* pixmap, int dx, int dy) {
  WINPixmapRecord* r = Rec(pixmap);
  if (!r) return;
  if (r->backingDC) {
    NWSelectClipRgn(r->backingDC, nullptr);
    WINResetDCCache();
    // A positive distance shifts the destination, a negative one the source: dx -10 and dy 5 copy
    // from (10, 0) to (0, 5).
    NWBitBlt(r->backingDC, std::max(dx, 0), std::max(dy, 0), pixmap->GetXSize(), pixmap->GetYSize(), r->backingDC,
             std::max(-dx, 0), std::max(-dy, 0), NW_SRCCOPY);
  }
  // The strip laid bare is marked invalid, and the update that follows has it painted before this
  // returns.
  if (!NWScrollWindowEx(r->hwnd, dx, dy, nullptr, nullptr, nullptr, nullptr, NW_SW_INVALIDATE))
    Debug("<Error scrolling window in WUXPixmap::NTVScrollWindow %s>\n", pixmap->GetName());
  if (!NWUpdateWindow(r->hwnd)) Debug("<Error updating window in WUXPixmap::NTVScrollWindow %s>\n", pixmap->GetName());
}

void BackToFront(WUXPixmap* pixmap, int srcX, int srcY, int dstX, int dstY) {
  WINPixmapRecord* r = Rec(pixmap);
  if (!r || !r->backingDC) return;
  NWHDC hdc = NWGetDC(r->hwnd);
  if (!hdc) return;
  NWSelectClipRgn(hdc, nullptr);
  // The larger offset is taken off, so that neither side runs past the pixmap: with width 100,
  // srcX 20 and dstX 30, 70 columns go from 20-89 to 30-99.
  NWBitBlt(hdc, dstX, dstY, pixmap->GetXSize() - std::max(srcX, dstX), pixmap->GetYSize() - std::max(srcY, dstY),
           r->backingDC, srcX, srcY, NW_SRCCOPY);
  NWReleaseDC(r->hwnd, hdc);
  WINResetDCCache();
}

// Copies the area into a bitmap of its own, reads that as 24-bit rows, splits them into colour
// planes and builds a new image from these. Null without a window or for an empty size. The store
// is read when there is one, otherwise the window itself.
WUXImage* GetImage(WUXPixmap* pixmap, WUXImageFormat format, int x, int y, int width, int height) {
  WINPixmapRecord* r = Rec(pixmap);
  if (!r || width <= 0 || height <= 0) return nullptr;
  NWHDC source = r->backingDC ? r->backingDC : NWGetDC(r->hwnd);
  if (!source) return nullptr;
  NWHBITMAP bitmap = NWCreateCompatibleBitmap(source, width, height);
  NWHDC memory = NWCreateCompatibleDC(source);
  NWHGDIOBJ former = NWSelectObject(memory, bitmap);
  SelectPaletteAt8(pixmap, source);
  SelectPaletteAt8(pixmap, memory);
  NWBitBlt(memory, 0, 0, width, height, source, x, y, NW_SRCCOPY);
  // NWGetDIBits requires that the bitmap is not selected into a DC.
  NWSelectObject(memory, former);
  NWDeleteDC(memory);
  // Only a DC taken from the window is given back; the store's belongs to the record.
  if (!r->backingDC) NWReleaseDC(r->hwnd, source);
  NWBitmapInfo info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  // A positive height asks for the bottom row first, and PMHUnpackPixmap gets the rows in that
  // order.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = NW_BI_RGB;
  // Rows are padded to four bytes, matching rowAlignment below: width 5 has 15 bytes and takes 16,
  // width 4 has 12 and takes 12. The 64-bit arithmetic keeps 3 * width from overflowing an int.
  const int64_t stride = (3 * int64_t{width} + 3) & ~int64_t{3};
  auto* bits = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(stride * height), 1));
  NWGetDIBits(nullptr, bitmap, 0, height, bits, &info, NW_DIB_RGB_COLORS);
  NWDeleteObject(bitmap);
  PMHPreferPixmap layout{};
  layout.bytesPerPixel = 3;
  layout.depth = 24;
  layout.rowAlignment = 4;
  // Each pixel is stored as blue, green, red, so in the number read low byte first red sits
  // highest.
  layout.redShift = 16;
  layout.greenShift = 8;
  layout.blueShift = 0;
  unsigned char *red = nullptr, *green = nullptr, *blue = nullptr;
  PMHUnpackPixmap(&layout, bits, width, height, &red, &green, &blue);
  std::free(bits);
  auto* image = new WUXImage(WUXImageRGB, width, height, red, green, blue, 1);
  std::free(red);
  std::free(green);
  std::free(blue);
  WUXDisplay* display = pixmap->GetDisplay() ? pixmap->GetDisplay() : WUXGetFirstDisplay();
  // An OpenGL-enabled pixmap gives an RGB image even when a packed one is asked for, and so does a
  // call for which no display is found.
  if (format == WUXImagePacked && !pixmap->IsOpenGLEnabled() && display) image->Pack(display->GetPreferPixmap());
  return image;
}

// Filled by position, so the order must follow the members of WUXPixmapHooks.
// WINInstallPixmapHooks passes on its address, which stays valid as the table is static.
const WUXPixmapHooks kNative = {Realize,      Destroy,      ChangeGeometry, SetVisible,
                                SetSensitive, ScrollWindow, GetImage,       BackToFront};

// --- the window procedure -----------------------------------------------------------

int MouseModifier(NWWPARAM wParam) {
  // Shift and Control come with the message and so belong to the moment of the event. Mouse
  // messages carry no Alt, so the keyboard is asked for it.
  int modifier = 0;
  if (wParam & NW_MK_SHIFT) modifier |= WUXModShift;
  if (wParam & NW_MK_CONTROL) modifier |= WUXModControl;
  if (NWGetAsyncKeyState(NW_VK_MENU)) modifier |= WUXModAlt;
  return modifier;
}

// Pointer coordinates; while the window holds the capture they stay on
// the pixmap.
void PointerAt(WUXElement* pixmap, NWHWND hwnd, NWLPARAM lParam, int* x, int* y) {
  *x = NW_GET_X_LPARAM(lParam);
  *y = NW_GET_Y_LPARAM(lParam);
  // Under capture the pointer may be anywhere: on a pixmap 200 wide, x -7 becomes 0 and x 250
  // becomes 199. The inner max keeps the upper bound at 0 or more for an empty pixmap, since
  // std::clamp needs ordered bounds.
  if (NWGetCapture() == hwnd) {
    *x = std::clamp(*x, 0, std::max(pixmap->GetXSize() - 1, 0));
    *y = std::clamp(*y, 0, std::max(pixmap->GetYSize() - 1, 0));
  }
}

template <class E, class P>
void SendButton(P* pixmap, NWHWND hwnd, NWWPARAM wParam, NWLPARAM lParam, int button) {
  // As with the other events sent here, the object is neither read nor deleted once
  // SendRecordableEvent has it.
  auto* event = new E;
  event->button = button;
  event->modifier = MouseModifier(wParam);
  PointerAt(pixmap, hwnd, lParam, &event->x, &event->y);
  pixmap->SendRecordableEvent(event);
}

// True only while the enclosing window is being resized and its size has already changed; the
// paint handlers then send no expose event. False without a window or its record.
bool InSizeChange(const WUXElement* pixmap) {
  const WUXWindow* window = pixmap->GetWindow();
  const auto* wr = window ? static_cast<const WINWindowRecord*>(window->GetNativeRecord()) : nullptr;
  return wr && wr->bInResize && wr->sizeChanged;
}

// Within a size change the paint is dropped. With a store, the first paint only asks the program
// to draw and later ones copy the store. Without one, each paint clears if asked to and sends an
// expose event.
NWLRESULT Paint(WUXPixmap* pixmap, WINPixmapRecord* r, NWHWND hwnd) {
  NWPaintStruct ps{};
  if (InSizeChange(pixmap)) {
    // The empty pair marks the window as painted; without it the system would keep sending paint
    // messages.
    NWBeginPaint(hwnd, &ps);
    NWEndPaint(hwnd, &ps);
    return 0;
  }
  NWRect update{};
  // Has to be asked before NWBeginPaint, which empties the update region.
  const bool hasUpdate = NWGetUpdateRect(hwnd, &update, 0) != 0;
  if (pixmap->IsUsingStore()) {
    if (!hasUpdate) update = NWRect{0, 0, pixmap->GetXSize(), pixmap->GetYSize()};
    if (r->firstPaint) {
      // The program draws first; the window stays invalid and is painted
      // from the store at the next paint.
      r->firstPaint = 0;
      pixmap->SendRecordableEvent(new WUXExposeEvent);
      return 0;
    }
    NWHDC hdc = NWBeginPaint(hwnd, &ps);
    NWSelectClipRgn(hdc, nullptr);
    NWBitBlt(hdc, update.left, update.top, update.right - update.left + 1, update.bottom - update.top + 1, r->backingDC,
             update.left, update.top, NW_SRCCOPY);
    WINResetDCCache();
    NWEndPaint(hwnd, &ps);
    return 0;
  }
  if (r->firstPaint && pixmap->GetClearOnExpose()) ClearAll(pixmap);
  r->firstPaint = 0;
  auto* event = new WUXExposeEvent;
  if (hasUpdate) {
    event->rect = XOMRect(update.left, update.top, update.right - update.left + 1, update.bottom - update.top + 1);
    if (pixmap->GetClearOnExpose()) {
      const XOMColor back = pixmap->GetBackground();
      WUXDrawContext clearer(pixmap, wuxDrawColor, &back, wuxEnd);
      clearer.ClearArea(event->rect.x, event->rect.y, event->rect.width, event->rect.height);
    }
  } else {
    event->rect = pixmap->GetRect();
    if (pixmap->GetClearOnExpose()) ClearAll(pixmap);
  }
  pixmap->SendRecordableEvent(event);
  // Follows the event because it validates the window: the update area is gone afterwards,
  // including whatever the program's handler invalidated meanwhile.
  NWBeginPaint(hwnd, &ps);
  NWEndPaint(hwnd, &ps);
  return 1;
}

int XButtonOf(NWWPARAM wParam) {
  const NWWPARAM ignored = NW_MK_MBUTTON | 0x20 | 0x40 | 0xE0000;
  // Only an exact 0x10000 after masking gives button 4: 0x10020 leaves 0x10000 and gives 4,
  // 0x20040 leaves 0 and gives 5.
  return (wParam & ~ignored) == 0x10000 ? 4 : 5;
}

// Key-down, pointer and wheel messages, the same on both kinds of pixmaps;
// false for any other message.
template <class P>
bool CommonMessage(P* pixmap, NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam, NWLRESULT* result) {
  *result = 0;
  // Both window procedures call this before their own switch, so a message handled here never
  // reaches theirs.
  switch (message) {
    case NW_WM_KEYDOWN:
    case NW_WM_SYSKEYDOWN: {
      const int key = WUXPixmapKeyCode(static_cast<int>(wParam));
      // Code 0 means the key is not reported from here: the default procedure gets it, and if it
      // types a character, the character message reports it.
      if (!key) {
        *result = NWDefWindowProc(hwnd, message, wParam, lParam);
        return true;
      }
      auto* event = new WUXKeyPressEvent;
      event->key = key;
      event->modifier = WUXKeyModifier();
      pixmap->SendRecordableEvent(event);
      return true;
    }
    case NW_WM_MOUSEMOVE: {
      // The Enter goes out before the motion event of the same message.
      if (!gHoverElement) {
        WINSetHover(pixmap, hwnd);
        NWSetCursor(NWLoadCursor(0, NW_IDC_ARROW));
        pixmap->SendRecordableEvent(new WUXEnterEvent);
      }
      auto* event = new WUXButtonMotionEvent;
      // One button is reported even when several are held, the left before the middle before the
      // right; 0 means a plain move.
      event->button = wParam & NW_MK_LBUTTON ? 1 : wParam & NW_MK_MBUTTON ? 2 : wParam & NW_MK_RBUTTON ? 3 : 0;
      event->modifier = MouseModifier(wParam);
      // Not clamped, unlike the positions of presses and releases, so a drag beyond the edge gives
      // negative or too large values.
      event->x = NW_GET_X_LPARAM(lParam);
      event->y = NW_GET_Y_LPARAM(lParam);
      pixmap->SendRecordableEvent(event);
      return true;
    }
    case NW_WM_LBUTTONDOWN:
    case NW_WM_MBUTTONDOWN:
    case NW_WM_RBUTTONDOWN:
      NWSetFocus(hwnd);
      // The capture brings the release here even when the pointer has left the window. One that is
      // already held, here or elsewhere, is left alone.
      if (!NWGetCapture()) NWSetCapture(hwnd);
      SendButton<WUXButtonPressEvent>(pixmap, hwnd, wParam, lParam,
                                      message == NW_WM_LBUTTONDOWN   ? 1
                                      : message == NW_WM_MBUTTONDOWN ? 2
                                                                     : 3);
      return true;
    case NW_WM_MOUSEWHEEL: {
      WUXDisplay* display = pixmap->GetDisplay();
      // The default procedure passes an unhandled wheel message on to the parent window.
      if (!display || display->GetCustomMouseTracking()) {
        *result = NWDefWindowProc(hwnd, message, wParam, lParam);
        return true;
      }
      auto* event = new WUXMouseWheelMotionEvent;
      // The high word is a signed distance. A turn of -120 arrives as 0xFF88, which would read as
      // 65416 and look positive without the cast.
      event->direction = static_cast<int16_t>(NW_HIWORD(wParam)) < 0 ? 1 : 0;
      event->modifier = MouseModifier(wParam);
      pixmap->SendRecordableEvent(event);
      *result = 1;
      return true;
    }
    case NW_WM_LBUTTONUP:
    case NW_WM_MBUTTONUP:
    case NW_WM_RBUTTONUP: {
      // The position is read while the capture still holds, so that a
      // release outside lands on the pixmap's edge.
      auto* event = new WUXButtonReleaseEvent;
      event->button = message == NW_WM_LBUTTONUP ? 1 : message == NW_WM_MBUTTONUP ? 2 : 3;
      event->modifier = MouseModifier(wParam);
      PointerAt(pixmap, hwnd, lParam, &event->x, &event->y);
      // Only this window's own capture is released, and before the event, so the program's handler
      // runs without it.
      if (NWGetCapture() == hwnd) NWReleaseCapture();
      pixmap->SendRecordableEvent(event);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

WUXElement* WINGetHoverElement() { return gHoverElement; }
NWHWND WINGetHoverWindow() { return gHoverWindow; }

// Sends no event itself; the procedures that record a new hover send the Enter.
void WINSetHover(WUXElement* element, NWHWND hwnd) {
  gHoverElement = element;
  gHoverWindow = hwnd;
}

int WUXKeyModifier() {
  int modifier = 0;
  // The high bit says the key is down; the low bit is only its toggle state and has to be masked
  // out.
  if (NWGetKeyState(NW_VK_SHIFT) & 0x8000) modifier |= WUXModShift;
  if (NWGetKeyState(NW_VK_CONTROL) & 0x8000) modifier |= WUXModControl;
  if (NWGetAsyncKeyState(NW_VK_MENU)) modifier |= WUXModAlt;
  return modifier;
}

// A key is reported either by its key-down message, with the code given here, or by its character
// message, when this gives 0.
int WUXPixmapKeyCode(int vk) {
  switch (vk) {
    case NW_VK_RETURN:
      return WUXKeyReturn;
    case NW_VK_ESCAPE:
      return WUXKeyEscape;
    case NW_VK_LEFT:
      return WUXKeyLeft;
    case NW_VK_RIGHT:
      return WUXKeyRight;
    case NW_VK_UP:
      return WUXKeyUp;
    case NW_VK_DOWN:
      return WUXKeyDown;
    case NW_VK_NEXT:
      return WUXKeyPageDown;
    case NW_VK_PRIOR:
      return WUXKeyPageUp;
    case NW_VK_DELETE:
      return WUXKeyDelete;
    case NW_VK_INSERT:
      return WUXKeyInsert;
    case NW_VK_HOME:
      return WUXKeyHome;
    case NW_VK_END:
      return WUXKeyEnd;
    case 12:
      return WUXKeyClear;
    case NW_VK_TAB:
      return WUXKeyTab;
    case NW_VK_BACK:
      return WUXKeyBackSpace;
    case NW_VK_APPS:
      return WUXKeyMenu;
    // A modifier pressed alone gives no key press; it shows only in the modifier of other events.
    case NW_VK_SHIFT:
    case NW_VK_CONTROL:
    case NW_VK_MENU:
      return 0;
    default:
      break;
  }
  // Relies on consecutive codes: F5 lies 4 after F1 on both sides.
  if (vk >= static_cast<int>(NW_VK_F1) && vk <= static_cast<int>(NW_VK_F12)) return WUXKeyF1 + vk - NW_VK_F1;
  // With Num Lock on, the digits arrive as characters, so 0 leaves them to the character message.
  // The low bit of the key state is the toggle.
  if (vk >= static_cast<int>(NW_VK_NUMPAD0) && vk <= static_cast<int>(NW_VK_NUMPAD0) + 9)
    return (NWGetKeyState(NW_VK_NUMLOCK) & 1) ? 0 : WUXKeyPad0 + vk - NW_VK_NUMPAD0;
  // Ctrl+A gives 65 here, while a plain A gives 0 and comes as a character. WINPixmapProc drops
  // characters typed with Control or Alt, so neither is reported twice there.
  return WUXKeyModifier() & (WUXModAlt | WUXModControl) ? vk : 0;
}

NWLRESULT WINPixmapProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  WUXElement* element = WINFindControl(NWGetDlgCtrlID(hwnd));
  // The class index is what makes the cast below valid; any other element's messages go to the
  // default procedure.
  if (!element || element->GetClassIndex() != 11) return NWDefWindowProc(hwnd, message, wParam, lParam);
  auto* pixmap = static_cast<WUXPixmap*>(element);
  WINPixmapRecord* r = Rec(pixmap);
  if (!r) return NWDefWindowProc(hwnd, message, wParam, lParam);
  NWLRESULT result;
  if (CommonMessage(pixmap, hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case NW_WM_SETFOCUS:
      pixmap->SendRecordableEvent(new WUXGainFocusEvent);
      return NWDefWindowProc(hwnd, message, wParam, lParam);
    case NW_WM_KILLFOCUS:
      pixmap->SendRecordableEvent(new WUXLoseFocusEvent);
      return NWDefWindowProc(hwnd, message, wParam, lParam);
    case NW_WM_PAINT:
      return Paint(pixmap, r, hwnd);
    case NW_WM_ERASEBKGND:
      // Tells the system that the background is done, which avoids a flash before the paint; Paint
      // does the clearing.
      return 1;
    case NW_WM_CHAR:
    case NW_WM_SYSCHAR: {
      const int modifier = WUXKeyModifier();
      if (modifier & (WUXModControl | WUXModAlt)) return 0;
      const int character = static_cast<int>(wParam & 0xFF);
      // Return, Tab, Escape and Backspace also arrive as characters below 32, but their key-down
      // message has already reported them.
      if (character >= 32) {
        auto* event = new WUXKeyPressEvent;
        event->key = character;
        event->modifier = modifier & WUXModShift ? 1 : 0;
        pixmap->SendRecordableEvent(event);
      }
      return NWDefWindowProc(hwnd, message, wParam, lParam);
    }
    case NW_WM_LBUTTONDBLCLK:
    case NW_WM_RBUTTONDBLCLK:
      // A double click's second press comes as this message instead of a button-down, so focus and
      // capture are taken here as well.
      NWSetFocus(hwnd);
      if (!NWGetCapture()) NWSetCapture(hwnd);
      SendButton<WUXDoubleButtonPressEvent>(pixmap, hwnd, wParam, lParam, message == NW_WM_LBUTTONDBLCLK ? 1 : 3);
      return 0;
    case NW_WM_XBUTTONDOWN:
      // The extra buttons take neither focus nor capture, so their position is clamped only when
      // this window already holds the capture. Windows expects a nonzero result for these
      // messages.
      SendButton<WUXButtonPressEvent>(pixmap, hwnd, wParam, lParam, XButtonOf(wParam));
      return 1;
    case NW_WM_XBUTTONUP:
      SendButton<WUXButtonReleaseEvent>(pixmap, hwnd, wParam, lParam, XButtonOf(wParam));
      return 1;
    default:
      return NWDefWindowProc(hwnd, message, wParam, lParam);
  }
}

// As the pixmap's procedure, but: no event on gaining the focus, paints
// never clear (the program draws with OpenGL), and character messages
// always give a key press with the full modifier, the control characters
// translated, so that Return, Escape, Tab and Backspace give two.
NWLRESULT WINGLPixmapProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  WUXElement* element = WINFindControl(NWGetDlgCtrlID(hwnd));
  // The same guard as in WINPixmapProc with the OpenGL pixmap's own index, as the cast goes to a
  // different class.
  if (!element || element->GetClassIndex() != 12) return NWDefWindowProc(hwnd, message, wParam, lParam);
  auto* pixmap = static_cast<WUXGLPixmap*>(element);
  if (!pixmap->IsRealized()) return NWDefWindowProc(hwnd, message, wParam, lParam);
  NWLRESULT result;
  if (CommonMessage(pixmap, hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case NW_WM_KILLFOCUS:
      pixmap->SendRecordableEvent(new WUXLoseFocusEvent);
      return NWDefWindowProc(hwnd, message, wParam, lParam);
    case NW_WM_PAINT: {
      NWPaintStruct ps{};
      // Only the event is left out within a size change; the window is still validated below, or
      // the paint message would return.
      if (!InSizeChange(pixmap)) {
        NWRect update{};
        auto* event = new WUXExposeEvent;
        if (NWGetUpdateRect(hwnd, &update, 0))
          event->rect =
              XOMRect(update.left, update.top, update.right - update.left + 1, update.bottom - update.top + 1);
        else
          event->rect = pixmap->GetRect();
        pixmap->SendRecordableEvent(event);
      }
      NWBeginPaint(hwnd, &ps);
      NWEndPaint(hwnd, &ps);
      return 0;
    }
    case NW_WM_ERASEBKGND:
      return 1;
    case NW_WM_CHAR:
    case NW_WM_SYSCHAR: {
      const int character = static_cast<int>(wParam & 0xFF);
      auto* event = new WUXKeyPressEvent;
      // The translation goes by character, not by key: Ctrl+H arrives as 8, so its key-down gives
      // 72 with Control and this gives a Backspace.
      event->key = character == 8                       ? WUXKeyBackSpace
                   : character == 9                     ? WUXKeyTab
                   : character == 10 || character == 13 ? WUXKeyReturn
                   : character == 27                    ? WUXKeyEscape
                                                        : character;
      event->modifier = WUXKeyModifier();
      pixmap->SendRecordableEvent(event);
      return NWDefWindowProc(hwnd, message, wParam, lParam);
    }
    default:
      return NWDefWindowProc(hwnd, message, wParam, lParam);
  }
}

void WINSetSystemButtonProc(NWWNDPROC proc) { gSystemButtonProc = proc; }

NWLRESULT WINButtonProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  WUXElement* element = WINFindControl(NWGetDlgCtrlID(hwnd));
  // An unknown window is only reported; its message still goes on to the button procedure.
  if (!element) Debug("WINButtonProc unrecognized hwnd =%p\n", static_cast<void*>(hwnd));
  // The Enter is sent only for elements of class index 3, and the move is not used up: the
  // system's procedure gets it too.
  if (message == NW_WM_MOUSEMOVE && element && element->GetClassIndex() == 3 && !gHoverElement) {
    WINSetHover(element, hwnd);
    element->SendRecordableEvent(new WUXEnterEvent);
  }
  return gSystemButtonProc ? NWCallWindowProc(gSystemButtonProc, hwnd, message, wParam, lParam)
                           : NWDefWindowProc(hwnd, message, wParam, lParam);
}

void WINInstallPixmapHooks() { WUXSetPixmapHooks(&kNative); }

// The native halves of push buttons (owner-drawn controls of the toolkit's
// button class), check boxes and radio buttons (system button controls,
// or entries of the menu they lie in), and the toolkit's own drawing of
// button bevels and area frames.
#include "wux/win/winbutton.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/win/wincontrols.h"
#include "wux/win/windisplay.h"
#include "wux/win/wingdi.h"
#include "wux/win/winmain.h"
#include "wux/win/winpixmap.h"
#include "wux/win/winwidgets.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

namespace {

constexpr int kMenuTextLimit = 255;

// A push button's record: its window, the shaded copy of its image, its
// mnemonic.
struct ButtonRecord {
  NWHWND hwnd;
  // Owned by this record: NTVSetImage deletes and rebuilds it, and NTVDestroy deletes it. It is
  // null while the button has no image.
  WUXImage* insensitive;
  char mnemonic;
};

// A check box's or radio button's record: a control, or an entry of the
// menu it lies in with its own command identifier.
struct ToggleRecord {
  NWHWND hwnd;
  // Tells which handle counts: hwnd when 0, menu otherwise. Methods must test it before they use
  // either.
  int32_t isMenuEntry;
  NWHMENU menu;
  // For a control this is read back from the window; for a menu entry it comes from WINAddControl.
  // 0 means none has been given yet.
  int32_t id;
};

ButtonRecord* BRec(void* native) { return static_cast<ButtonRecord*>(native); }
ToggleRecord* TRec(void* native) { return static_cast<ToggleRecord*>(native); }

// The update makes the window paint before this returns, instead of waiting for the message loop.
// A null window is ignored, so callers need not test for one.
void Repaint(NWHWND hwnd) {
  if (!hwnd) return;
  NWInvalidateRect(hwnd, nullptr, 1);
  NWUpdateWindow(hwnd);
}

void RedrawMenuBar(const WUXElement* element) {
  if (NWHWND owner = WINParentWindow(element)) NWDrawMenuBar(owner);
}

NWCOLORREF ColorOf(NWHDC hdc, const WUXElement* element, const XOMColor* own, int systemIndex) {
  return own ? WINColorRef(hdc, element, *own) : NWGetSysColor(systemIndex);
}

// The former pen goes back before the deletion, since a pen must not be deleted while a context
// still has it selected.
void Line(NWHDC hdc, NWCOLORREF color, std::initializer_list<NWPoint> points) {
  NWHPEN pen = NWCreatePen(NW_PS_SOLID, 1, color);
  NWHGDIOBJ former = NWSelectObject(hdc, pen);
  const std::vector<NWPoint> run(points);
  NWPolyline(hdc, run.data(), static_cast<int>(run.size()));
  NWSelectObject(hdc, former);
  NWDeleteObject(pen);
}

// The bevel of a button rectangle (right and bottom exclusive).
void DrawBevel(NWHDC hdc, const NWRect& r, bool sunken) {
  const int o = 0;  // the old look is never taken
  const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
  const NWCOLORREF hi = NWGetSysColor(NW_COLOR_BTNHIGHLIGHT), sh = NWGetSysColor(NW_COLOR_BTNSHADOW),
                   bg = NWGetSysColor(WINBackgroundColorIndex()), black = NW_RGB(0, 0, 0);
  // Polylines leave out their last point, so neighbouring runs meet without overwriting a corner.
  // For a rectangle of 20 by 10 the highlight climbs from (1,8) to (1,1) and stops short of
  // (18,1), where the shadow run begins; that one stops short of (1,8), which stays highlighted.
  if (!sunken) {
    Line(hdc, hi, {{l + o + 1, b - o - 2}, {l + o + 1, t + o + 1}, {rt - o - 2, t + o + 1}});
    Line(hdc, bg, {{l + o, b - o - 1}, {l + o, t + o}, {rt - o, t + o}});
    Line(hdc, sh, {{rt - o - 2, t + o + 1}, {rt - o - 2, b - o - 2}, {l + o + 1, b - o - 2}});
    Line(hdc, black, {{rt - o - 1, t + o + 1}, {rt - o - 1, b - o - 1}, {l, b - o - 1}});
  } else {
    // The sunken form puts the dark colours at the left and top and the light ones at the right
    // and bottom, so the face seems to lie below its surroundings.
    Line(hdc, sh, {{l + o + 1, b - o - 2}, {l + o + 1, t + o + 1}, {rt - o - 1, t + o + 1}});
    Line(hdc, bg, {{rt - o - 1, t + o}, {rt - o - 1, b - o - 1}, {l + o, b - o - 1}});
    Line(hdc, hi, {{rt - o - 2, t + o + 2}, {rt - o - 2, b - o - 2}, {l + o + 1, b - o - 2}});
    Line(hdc, black, {{l + o, b - o - 1}, {l + o, t + o}, {rt - o - 1, t + o}});
  }
}

// Non-zero when grey text would not show on a button face. The display record's answer is
// preferred; without a record the two system colours are compared directly.
int GreyTextUnusable(const WUXElement* element) {
  const WINDisplayRecord* r = WINGetDisplayRecord(element->GetDisplay());
  if (r) return r->greyTextUnusable;
  return NWGetSysColor(NW_COLOR_GRAYTEXT) == NWGetSysColor(NW_COLOR_BTNFACE);
}

// The x of a text of the width by the placement inside the insets.
int PlacedX(int justify, const NWRect& r, int width, int inset) {
  // With a rectangle from 0 to 100, a text 40 wide and an inset of 5, placement 1 gives 5,
  // placement 2 gives 55 and any other value centres the text at 30, where the inset plays no
  // part.
  if (justify == 1) return r.left + inset;
  if (justify == 2) return r.right - width - inset;
  return (r.right + r.left - width) / 2;
}

// One line of a button's text at (x, y); the marked form goes to
// DrawText, which underlines the mnemonic.
void DrawButtonText(NWHDC hdc, WUXButton* e, const std::string& line, int x, int y, int w, int h) {
  // Ampersands are doubled before the mnemonic is marked. The other order would double the marking
  // ampersand too, and DrawText would print it instead of underlining. Both strings are heap
  // copies freed here.
  if (e->IsSensitive() || !GreyTextUnusable(e)) {
    char* doubled = WINDoubleAmpersands(line.c_str());
    char* marked = WINMarkMnemonic(e->GetMnemonic(), doubled);
    NWRect box{x, y, x + w, y + h};
    NWDrawText(hdc, marked, -1, &box, NW_DT_LEFT | NW_DT_SINGLELINE | NW_DT_NOCLIP);
    std::free(marked);
    std::free(doubled);
  } else {
    // With no output function given, GrayString takes the data argument as the text itself. It
    // gets the raw line, as this path draws no mnemonic and treats ampersands as plain characters.
    NWGrayString(hdc, nullptr, nullptr, reinterpret_cast<NWLPARAM>(line.c_str()), static_cast<int>(line.size()), x, y,
                 w, h);
  }
}

// The text colours of a button line; the former ones go to the pointers.
void SetButtonColors(NWHDC hdc, WUXButton* e, NWCOLORREF* formerText, NWCOLORREF* formerBack) {
  NWCOLORREF text;
  // An insensitive button ignores its own text colour, though its own background colour still
  // applies below.
  if (!e->IsSensitive()) {
    text = NWGetSysColor(NW_COLOR_GRAYTEXT);
    DebugOver(4, "Text Color is %d InSensitive\n", static_cast<int>(text));
  } else {
    text = ColorOf(hdc, e, e->_GetForeColor(), NW_COLOR_BTNTEXT);
  }
  *formerText = NWSetTextColor(hdc, text);
  *formerBack = NWSetBkColor(hdc, ColorOf(hdc, e, e->_GetBackColor(), NW_COLOR_BTNFACE));
}

// An empty line is measured with an "X" so that it still has the font's height, and its width is
// then reported as 0. The font must already be selected into the context.
void LineSize(NWHDC hdc, const std::string& line, int* w, int* h) {
  NWSize size{};
  NWGetTextExtentPoint32(hdc, line.empty() ? "X" : line.c_str(), line.empty() ? 1 : static_cast<int>(line.size()),
                         &size);
  *w = line.empty() ? 0 : size.cx;
  *h = size.cy;
}

void FillRect(NWHDC hdc, const NWRect& r, NWCOLORREF color) {
  NWHBRUSH brush = NWCreateSolidBrush(color);
  NWFillRect(hdc, &r, brush);
  NWDeleteObject(brush);
}

// Both ends are inclusive here. The extra 1 makes up for the undrawn last point of a polyline:
// from 2 to 5 the pixels 2, 3, 4 and 5 are set.
void HLine(NWHDC hdc, NWCOLORREF c, int x0, int x1, int y) { Line(hdc, c, {{x0, y}, {x1 + 1, y}}); }
void VLine(NWHDC hdc, NWCOLORREF c, int x, int y0, int y1) { Line(hdc, c, {{x, y0}, {x, y1 + 1}}); }

// The painter that WINInstallButtonHooks registers. It draws on a context borrowed from the
// window, which must be released again, and does nothing for a window that has no native handle
// yet.
void PaintWindowFrames(WUXWindow* window) {
  NWHWND hwnd = window ? static_cast<NWHWND>(window->GetNTVElement()) : nullptr;
  if (!hwnd) return;
  NWHDC hdc = NWGetDC(hwnd);
  WINPaintFrames(hdc, window);
  NWReleaseDC(hwnd, hdc);
}

// Compares the exact class name, so a derived class that reports another name does not count as
// framed unless it is added to the list.
bool IsFramed(const WUXElement* e) {
  static const char* const kNames[] = {"WUXArea", "YXTSplitter", "YXTTabControl", "YXTButconBar", "YXTComboBox"};
  for (const char* n : kNames)
    if (std::strcmp(e->GetClassName(), n) == 0) return true;
  return false;
}

}  // namespace

// The three parts add up to the bevel on one side: 2+2+1 = 5 by default, 1+1+1 = 3 for style 1 and
// 0+1+1 = 2 for style 3. Sizing, arrows and drawing all take them from here, so that they agree.
void WINButtonInsets(int style, int* a, int* b, int* c) {
  *a = style == 1 ? 1 : style == 3 ? 0 : 2;
  *b = style == 1 || style == 3 ? 1 : 2;
  *c = 1;
}

// --- push button ------------------------------------------------------------

void WUXButton::MakeArrow(int direction, const WUXResList& resources) {
  int a, b, c;
  WINButtonInsets(ownResources.GetInt(wuxButtonStyle, 0), &a, &b, &c);
  // The bevel lies on both sides, hence the factor 2: a button 24 wide in the default style leaves
  // 14 for the arrow. A missing size counts as 0 and ends in the return below.
  const int inset = 2 * (a + b + c);
  const int W = resources.GetInt(wuxXSize, 0) - inset, H = resources.GetInt(wuxYSize, 0) - inset;
  // A button no larger than its bevel has no room for a triangle.
  if (W <= 0 || H <= 0) return;
  image = new WUXImage(W, H, GetBackground());
  unsigned char* planes[3] = {image->GetRedData(), image->GetGreenData(), image->GetBlueData()};
  // Clears the pixel in the three colour planes, which makes it black on the button's background.
  // Points outside the image are dropped, so the loops below need no range checks.
  auto set = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= W || py >= H) return;
    for (unsigned char* p : planes) p[static_cast<size_t>(py) * W + px] = 0;
  };
  const bool vertical = direction == 0 || direction == 1;
  const int along = vertical ? H : W, across = vertical ? W : H;
  // The triangle has n rows, and row r is 2n-1-2r pixels long. In a 14 by 14 image n is 7, so the
  // rows shrink from 13 pixels to 1; first is 4 and start is 0, which centres the shape.
  const int n = std::min(along, (across + 1) / 2);
  const int first = std::max(0, (along - n + 1) / 2);
  const int start = std::max(0, (across - 2 * n) / 2);
  for (int r = 0; r < n; ++r) {
    for (int k = 0; k < 2 * n - 1 - 2 * r; ++k) {
      const int s = start + r + k;
      // Row 0 is the widest, so the side it is put on decides the direction. Direction 1 starts at
      // the top and points down, 0 points up, 3 points right and 2 points left.
      if (direction == 1) set(s, first + r);
      if (direction == 0) set(s, H - first - 1 - r);
      if (direction == 3) set(first + r, s);
      if (direction == 2) set(W - 1 - (first + r), s);
    }
  }
}

// The size is the content plus the bevel on both sides, and an image takes precedence over the
// text. A text of 60 by 13 in the default style gives 70 by 23.
void WUXButton::NTVInitSize() {
  int a, b, c;
  WINButtonInsets(ownResources.GetInt(wuxButtonStyle, 0), &a, &b, &c);
  if (image) {
    width = image->GetXSize();
    height = image->GetYSize();
  } else {
    WINTextExtent(this, GetFont(), text, &width, &height);
  }
  width += 2 * (a + b + c);
  height += 2 * (a + b + c);
}

WUXImage* WUXButton::_GetInsensitiveImage() const { return native ? BRec(native)->insensitive : nullptr; }

// Needs the record, so it may run only between NTVRealize and NTVDestroy. The shaded copy is
// rebuilt from the current image each time; otherwise an insensitive button would go on showing
// the former picture.
void WUXButton::NTVSetImage() {
  ButtonRecord* r = BRec(native);
  delete r->insensitive;
  r->insensitive = nullptr;
  if (image) {
    r->insensitive = new WUXImage(*image);
    const XOMColor shade = NTVGetBackground();
    r->insensitive->ShadeInsensitive(&shade);
    if (r->hwnd) {
      NWHDC hdc = NWGetDC(r->hwnd);
      // Comes before the repaint, which draws the image through WINTransferImage.
      WINRefreshTransferState(this, hdc, image->GetXSize(), image->GetYSize());
      NWReleaseDC(r->hwnd, hdc);
    }
  }
  Repaint(r->hwnd);
}

void WUXButton::NTVRealize() {
  auto* r = new ButtonRecord{};
  // Set before the rest because NTVSetImage, called further down, works on this record.
  native = r;
  r->mnemonic = mnemonic;
  // The identifier is needed before the window exists: for a child window the menu argument
  // carries it. If the creation fails it is given back, but the record stays with a null hwnd,
  // which is why the other methods test that handle.
  const int id = WINAddControl(this);
  r->hwnd = NWCreateWindowEx(0, WINClassName("WUX_BUTTON"), text, NW_WS_CHILD | NW_WS_VISIBLE | NW_BS_OWNERDRAW,
                             GetWinXOff(), GetWinYOff(), width, height, WINParentWindow(this),
                             reinterpret_cast<NWHMENU>(static_cast<intptr_t>(id)), WINGetStartup()->hInstance, nullptr);
  if (!r->hwnd) WINRemoveControl(this, id);
  if (accelerator && acceleratorModifiers) WINAddAccelerator(this, acceleratorModifiers, accelerator);
  if (image) NTVSetImage();
  if (r->hwnd) WINAddToolTip(this, r->hwnd, GetHintText());
}

void WUXButton::NTVDestroy() {
  ButtonRecord* r = BRec(native);
  // The hover state must not go on pointing at a button that is about to disappear. The record is
  // deleted last, since its window handle and shaded image are still needed on the way.
  if (WINGetHoverElement() == this) WINSetHover(nullptr, nullptr);
  WINRemoveAccelerators(this);
  delete r->insensitive;
  WINDestroyControl(this, r->hwnd);
  delete r;
  native = nullptr;
}

void WUXButton::NTVSetText() {
  ButtonRecord* r = BRec(native);
  if (!r->hwnd) return;
  NWSetWindowText(r->hwnd, text);
  Repaint(r->hwnd);
}

void WUXButton::NTVSetColor() { Repaint(BRec(native)->hwnd); }

void WUXButton::NTVSetSensitive() {
  if (NWHWND h = BRec(native)->hwnd) NWEnableWindow(h, sensitive);
}

void WUXButton::NTVChangeGeometry() {
  if (NWHWND h = BRec(native)->hwnd) WINMoveWindow(h, GetWinXOff(), GetWinYOff(), width, height, 1);
}

void WUXButton::NTVSetVisible() {
  if (NWHWND h = BRec(native)->hwnd) NWShowWindow(h, visible ? NW_SW_SHOW : NW_SW_HIDE);
}

void WUXButton::NTVSetFocus() {
  if (!IsRealized()) return;
  if (NWHWND h = BRec(native)->hwnd) NWSetFocus(h);
}

// Drawn at once on the button's own context, so that a toggle shows its
// new state before the next paint.
void WUXButton::NTVTogglePressed() {
  NWHWND h = BRec(native)->hwnd;
  if (!h) return;
  NWDrawItemStruct item{};
  item.CtlType = NW_ODT_BUTTON;
  item.hwndItem = h;
  item.hDC = NWGetDC(h);
  NWGetClientRect(h, &item.rcItem);
  // Only the focus is passed on as item state. The pressed look comes from GetPressed, which
  // WINDrawButton reads for itself, so the new state must be set before this call.
  item.itemState = NWGetFocus() == h ? static_cast<uint32_t>(NW_ODS_FOCUS) : 0u;
  WINDrawButton(&item, this);
  NWReleaseDC(h, item.hDC);
}

XOMColor WUXButton::NTVGetBackground() { return WINSystemColor(NW_COLOR_BTNFACE); }
XOMColor WUXButton::NTVGetForeground() { return WINSystemColor(NW_COLOR_BTNTEXT); }

// Paints background, bevel, content and focus rectangle in that order, each over the one before.
// The class index test guards the cast below: an element of another class is left undrawn.
void WINDrawButton(const NWDrawItemStruct* item, WUXElement* element) {
  if (!item || !element || element->GetClassIndex() != 3) return;
  auto* e = static_cast<WUXButton*>(element);
  NWHDC hdc = item->hDC;
  const NWRect& R = item->rcItem;
  int a, b, c;
  WINButtonInsets(e->_GetResList()->GetInt(wuxButtonStyle, 0), &a, &b, &c);
  const int inset = a + b + c;
  const WINDisplayRecord* display = WINGetDisplayRecord(e->GetDisplay());
  NWHPALETTE formerPalette = nullptr;
  if (display && display->depth == 8 && display->palette) {
    // On an 8-bit display the palette must be in the context before any colour is used. The former
    // one is put back at the very end, on the single way out after this point.
    formerPalette = NWSelectPalette(hdc, display->palette, 0);
    NWRealizePalette(hdc);
  }
  if (const XOMColor* back = e->_GetBackColor()) {
    const NWCOLORREF ref = WINColorRef(hdc, e, *back);
    DebugOver(4, "Button color %s is %d R:%d G%d B:%d\n", e->GetName(), static_cast<int>(ref), back->GetRed(),
              back->GetGreen(), back->GetBlue());
    FillRect(hdc, R, ref);
  } else {
    FillRect(hdc, R, NWGetSysColor(NW_COLOR_BTNFACE));
  }
  // An insensitive button shows neither focus nor a pressed bevel, whatever the item state says.
  const bool sensitive = e->IsSensitive() != 0;
  const bool focus = (item->itemState & NW_ODS_FOCUS) && sensitive;
  const bool pressed = (e->GetPressed() || (item->itemState & NW_ODS_SELECTED)) && sensitive;
  DrawBevel(hdc, R, pressed);
  const int justify = e->_GetResList()->GetInt(wuxJustify, 0);
  // The image branch needs a picture for the current state. When an insensitive button has an
  // image but no shaded copy, the test in the else branch keeps the text from being drawn in its
  // place.
  if (WUXImage* image = sensitive ? e->_GetImage() : e->_GetInsensitiveImage()) {
    // The added 1 rounds the spare space up on the left: an image 10 wide in a rectangle 21 wide
    // starts at 6 and leaves 5 on the right.
    const int x = R.left + (R.right - image->GetXSize() - R.left + 1) / 2;
    const int y = R.top + (R.bottom - image->GetYSize() - R.top + 1) / 2;
    WINTransferImage(e, &hdc, 1, image, 0, 0, x, y, image->GetXSize(), image->GetYSize());
    if (focus) {
      // The focus rectangle lies b + c inside the edge, which is 3 pixels in the default style, so
      // it may run over the outer part of the image.
      NWRect f{R.left + b + c, R.top + b + c, R.right - b - c, R.bottom - b - c};
      NWDrawFocusRect(hdc, &f);
    }
  } else if (!e->_GetImage()) {
    std::vector<std::string> lines;
    const std::string all = e->GetText() ? e->GetText() : "";
    // Splits at each newline and keeps empty lines: "a\n" gives "a" and an empty one, and an empty
    // text gives one empty line. The list therefore has at least one entry, and lines[0] below
    // exists.
    for (size_t start = 0;;) {
      const size_t end = all.find('\n', start);
      lines.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // Selected before any LineSize call, since that measures with whatever font the context holds.
    NWHGDIOBJ formerFont = NWSelectObject(hdc, WINElementFont(e));
    NWCOLORREF formerText, formerBack;
    SetButtonColors(hdc, e, &formerText, &formerBack);
    // The text moves one pixel right and down only when the button has both the focus and the
    // pressed state.
    const int shift = focus && pressed ? 1 : 0;
    if (lines.size() == 1) {
      int w, h;
      LineSize(hdc, lines[0], &w, &h);
      const int x = PlacedX(justify, R, w, inset) + shift, y = (R.top + R.bottom - h) / 2 + shift;
      DrawButtonText(hdc, e, lines[0], x, y, w, h);
      if (focus) {
        NWRect f{x - 1, y, x + w + 1, y + h};
        NWDrawFocusRect(hdc, &f);
      }
    } else {
      int lineHeight = 0, widest = 0, unused = 0;
      // One height serves the whole block, so the lines are evenly spaced. Three lines of 13 in a
      // button 60 high start at (60 - 39) / 2 = 10.
      LineSize(hdc, "XXX", &unused, &lineHeight);
      WINTextExtent(e, e->GetFont(), all.c_str(), &widest, &unused);
      const int n = static_cast<int>(lines.size());
      const int y0 = R.top + (R.bottom - n * lineHeight - R.top) / 2;
      const int bx = PlacedX(justify, R, widest, inset);
      for (int i = 0; i < n; ++i) {
        int w, h;
        LineSize(hdc, lines[i], &w, &h);
        // Every line is placed by its own width, so centred and right-placed lines have differing
        // left edges. bx, taken from the widest line, serves only the focus rectangle, which does
        // not take part in the shift.
        const int x = PlacedX(justify, R, w, inset) + shift;
        DrawButtonText(hdc, e, lines[i], x, y0 + i * lineHeight + shift, w, h);
      }
      if (focus) {
        NWRect f{bx - 1, y0, bx + widest + 1, y0 + n * lineHeight};
        NWDrawFocusRect(hdc, &f);
      }
    }
    NWSetTextColor(hdc, formerText);
    NWSetBkColor(hdc, formerBack);
    NWSelectObject(hdc, formerFont);
  }
  if (formerPalette) NWSelectPalette(hdc, formerPalette, 0);
}

// --- check boxes and radio buttons ------------------------------------------

void* WUXToggle::GetNTVElement() const {
  const ToggleRecord* r = TRec(native);
  if (!r) return nullptr;
  return r->isMenuEntry ? static_cast<void*>(r->menu) : static_cast<void*>(r->hwnd);
}

int WUXToggle::IsMenuEntry() const { return native && TRec(native)->isMenuEntry; }
int WUXToggle::GetCommandId() const { return native ? TRec(native)->id : 0; }

void WUXToggle::NTVInitSize(int radio) {
  int w = 0, h = 0;
  WINTextExtent(this, GetFont(), text, &w, &h);
  // A text adds one character width to the one counted below. A text 50 wide with a widest
  // character of 12 gives 74, and an empty one gives 12.
  if (w != 0) w += WINMaxCharWidth(this);
  width = w + WINMaxCharWidth(this);
  // A radio button takes the measured height because its control may show several lines; a check
  // box has one line plus 2 pixels.
  height = radio ? std::max(h, WINCharHeight(this)) : WINCharHeight(this) + 2;
}

// The control sits one pixel above the element's place. NTVChangeGeometry applies the same offset,
// and the two must stay equal or the control would jump at the first move.
void WUXToggle::RealizeControl(uint32_t style) {
  auto* r = new ToggleRecord{};
  native = r;
  r->hwnd = WINCreateControl(this, 0, "button", text, NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_TABSTOP | style, GetWinXOff(),
                             GetWinYOff() - 1, width, height);
  if (r->hwnd) {
    r->id = NWGetDlgCtrlID(r->hwnd);
    // A new control starts unchecked and shown, so a state set before realizing is applied here.
    NWSendMessage(r->hwnd, NW_BM_SETCHECK, pressed ? 1 : 0, 0);
    if (!visible) NWShowWindow(r->hwnd, NW_SW_HIDE);
  }
}

// An existing record and identifier are kept, so realizing the entry again does not change its
// command. The menu may be null; callers test it before they append.
void WUXToggle::MakeMenuEntry(void* menu) {
  if (!native) native = new ToggleRecord{};
  ToggleRecord* r = TRec(native);
  r->isMenuEntry = 1;
  r->menu = static_cast<NWHMENU>(menu);
  if (!r->id) r->id = WINAddControl(this);
}

void WUXToggle::NTVDestroy() {
  ToggleRecord* r = TRec(native);
  // An entry has no window to destroy, so only its identifier is given back. A control goes
  // through WINDestroyControl instead.
  if (r->isMenuEntry) {
    if (r->id) WINRemoveControl(this, r->id);
  } else {
    WINDestroyControl(this, r->hwnd);
  }
  delete r;
  native = nullptr;
}

void WUXToggle::NTVCheck(int state) {
  ToggleRecord* r = TRec(native);
  // Unlike its neighbours, this method accepts a toggle that has no record yet and then does
  // nothing.
  if (!r) return;
  if (r->isMenuEntry) {
    if (r->menu) NWCheckMenuItem(r->menu, static_cast<uint32_t>(r->id), state ? NW_MF_CHECKED : NW_MF_UNCHECKED);
  } else if (r->hwnd) {
    NWSendMessage(r->hwnd, NW_BM_SETCHECK, state ? 1 : 0, 0);
  }
}

void WUXToggle::RewriteEntry(int ownerDrawn) {
  ToggleRecord* r = TRec(native);
  if (!r->menu) return;
  // Modifying an entry replaces its whole state, so the check mark and the grey state are passed
  // again; left out, they would be lost with every change of text.
  const uint32_t flags = NW_MF_BYCOMMAND | (ownerDrawn ? NW_MF_OWNERDRAW : NW_MF_STRING) |
                         (pressed ? NW_MF_CHECKED : 0u) | (IsGrayed() ? NW_MF_GRAYED : 0u);
  // For an owner-drawn entry the last argument is not text but this element, handed over as item
  // data.
  NWModifyMenu(r->menu, static_cast<uint32_t>(r->id), flags, static_cast<uintptr_t>(r->id),
               ownerDrawn ? reinterpret_cast<const char*>(this) : text);
  RedrawMenuBar(this);
}

void WUXToggle::NTVSetVisible() {
  ToggleRecord* r = TRec(native);
  if (!r->isMenuEntry && r->hwnd) NWShowWindow(r->hwnd, visible ? NW_SW_SHOW : NW_SW_HIDE);
}

void WUXToggle::NTVSetColor() {
  if (!TRec(native)->isMenuEntry) Repaint(TRec(native)->hwnd);
}

void WUXToggle::NTVChangeGeometry() {
  ToggleRecord* r = TRec(native);
  if (!r->isMenuEntry && r->hwnd) WINMoveWindow(r->hwnd, GetWinXOff(), GetWinYOff() - 1, width, height, 1);
}

XOMColor WUXToggle::NTVGetBackground() {
  WUXWindow* w = GetWindow();
  return w ? w->GetBackground() : XOMColor(0, 0, 0);
}

XOMColor WUXToggle::NTVGetForeground() {
  WUXWindow* w = GetWindow();
  return w ? w->GetForeground() : XOMColor(0, 0, 0);
}

void WUXCheckBox::NTVRealize() { RealizeControl(NW_BS_CHECKBOX); }

// Without a parent menu the record and identifier are still made, but nothing is appended. The
// entry carries the element pointer as its item data, in the same form that RewriteEntry uses
// later.
void WUXCheckBox::NTVMenuRealize() {
  MakeMenuEntry(parent ? parent->GetNTVElement() : nullptr);
  ToggleRecord* r = TRec(native);
  if (!r->menu) return;
  NWAppendMenu(r->menu, NW_MF_OWNERDRAW | (pressed ? NW_MF_CHECKED : 0u), static_cast<uintptr_t>(r->id),
               reinterpret_cast<const char*>(this));
  RedrawMenuBar(this);
}

const char* WUXCheckBox::NTVGetMenuText() const {
  char* doubled = WINDoubleAmpersands(text ? text : "");
  std::string cut = doubled;
  std::free(doubled);
  // The limit applies after the doubling: 200 characters with 60 ampersands among them become 260,
  // and the last five are cut.
  if (cut.size() > kMenuTextLimit) cut.resize(kMenuTextLimit);
  return WINMenuText(cut.c_str(), mnemonic, 0, 0);
}

void WUXRadioButton::NTVRealize() { RealizeControl(NW_BS_RADIOBUTTON | NW_BS_MULTILINE); }

void WUXRadioButton::NTVMenuRealize() {
  MakeMenuEntry(parent ? parent->GetNTVElement() : nullptr);
  ToggleRecord* r = TRec(native);
  if (!r->menu) return;
  NWAppendMenu(r->menu, NW_MF_STRING | (pressed ? NW_MF_CHECKED : 0u), static_cast<uintptr_t>(r->id), text);
  RedrawMenuBar(this);
}

// A check box's entry is owner drawn, a radio button's a plain string.
void WUXToggle::NTVSetText() {
  ToggleRecord* r = TRec(native);
  if (r->isMenuEntry)
    RewriteEntry(GetClassIndex() == 23);
  else if (r->hwnd)
    NWSetWindowText(r->hwnd, text);
}

void WUXToggle::NTVSetSensitive() {
  ToggleRecord* r = TRec(native);
  if (!r->isMenuEntry) {
    if (r->hwnd) NWEnableWindow(r->hwnd, sensitive);
    return;
  }
  // An entry follows IsGrayed, while a control above follows the sensitive flag alone.
  // RewriteEntry uses IsGrayed as well, so a later change of text keeps the state set here.
  if (r->menu) NWEnableMenuItem(r->menu, static_cast<uint32_t>(r->id), IsGrayed() ? NW_MF_GRAYED : NW_MF_ENABLED);
  RedrawMenuBar(this);
}

// --- area frames ------------------------------------------------------------

void WINDrawFrame(NWHDC hdc, int style, int L, int T, int Rt, int B) {
  // All coordinates are inclusive. Styles 3, 5 and 7 are styles 2, 4 and 6 with light and shadow
  // exchanged, so one set of lines serves both of a pair.
  const bool inverted = style == 3 || style == 5 || style == 7;
  const NWCOLORREF hi = NWGetSysColor(NW_COLOR_BTNHIGHLIGHT), sh = NWGetSysColor(NW_COLOR_BTNSHADOW);
  const NWCOLORREF A = inverted ? sh : hi, Bc = inverted ? hi : sh;
  switch (style) {
    case 1:
    case 4:
    case 5:
      // A groove: one rectangle in Bc and the same in A, one pixel further right and down. From
      // (0,0) to (20,10), Bc takes columns 0 and 19 and rows 0 and 9, while A takes columns 1 and
      // 20 and rows 1 and 10.
      HLine(hdc, Bc, L, Rt - 1, T);
      HLine(hdc, Bc, L, Rt - 1, B - 1);
      VLine(hdc, Bc, L, T, B - 1);
      VLine(hdc, Bc, Rt - 1, T, B - 1);
      VLine(hdc, A, L + 1, T + 1, B - 2);
      HLine(hdc, A, L + 1, Rt - 2, T + 1);
      HLine(hdc, A, L, Rt, B);
      VLine(hdc, A, Rt, T, B);
      break;
    case 2:
    case 3:
      // A bevel two pixels thick, with Bc at the left and top and A at the right and bottom.
      // Styles 6 and 7 below draw the same with one pixel.
      VLine(hdc, Bc, L, T, B);
      HLine(hdc, Bc, L, Rt, T);
      VLine(hdc, Bc, L + 1, T + 1, B - 1);
      HLine(hdc, Bc, L + 1, Rt - 1, T + 1);
      HLine(hdc, A, L, Rt, B);
      VLine(hdc, A, Rt, T, B);
      HLine(hdc, A, L + 1, Rt - 1, B - 1);
      VLine(hdc, A, Rt - 1, T + 1, B - 1);
      break;
    case 6:
    case 7:
      VLine(hdc, Bc, L, T, B);
      HLine(hdc, Bc, L, Rt, T);
      HLine(hdc, A, L, Rt, B);
      VLine(hdc, A, Rt, T, B);
      break;
    case 8: {
      const NWCOLORREF border = NWGetSysColor(NW_COLOR_ACTIVEBORDER);
      const NWCOLORREF columns[8] = {border, A, border, border, border, border, Bc, NWGetSysColor(NW_COLOR_3DDKSHADOW)};
      // These eight columns lie outside the rectangle, from Rt + 1 to Rt + 8, so the space to the
      // right of the area must be free for them.
      for (int i = 0; i < 8; ++i) VLine(hdc, columns[i], Rt + 1 + i, T, B);
      break;
    }
    case 11:
      HLine(hdc, Bc, L, Rt, T);
      HLine(hdc, A, L, Rt, T + 1);
      break;
    case 12:
      HLine(hdc, Bc, L, Rt, T);
      HLine(hdc, A, L, Rt, T + 1);
      HLine(hdc, Bc, L, Rt, B - 1);
      HLine(hdc, A, L, Rt, B);
      break;
    case 13:
      HLine(hdc, A, L, Rt, T);
      HLine(hdc, Bc, L, Rt, B);
      break;
    case 14:
      VLine(hdc, A, L, T, B);
      HLine(hdc, A, L, Rt, T);
      HLine(hdc, Bc, L, Rt, B);
      VLine(hdc, Bc, Rt - 1, T, B);
      break;
    case 15:
      HLine(hdc, Bc, L + 1, Rt + 1, T);
      HLine(hdc, Bc, L + 1, Rt + 1, B);
      break;
    default:
      // 0 and 10 draw nothing; 9 and above 15 have no colours.
      break;
  }
}

void WINDrawAreaFrame(NWHDC hdc, WUXArea* area) {
  if (!area || !area->IsVisible()) return;
  const int x = area->GetWinXOff(), y = area->GetWinYOff();
  int top = y;
  int tw = 0, th = 0;
  if (area->HasTitle()) {
    WUXStringSize(area, area->GetText(), &tw, &th, -1);
    // The frame starts half a title height lower, so that its top line runs behind the middle of
    // the title: a title 14 high moves it down by 7.
    top += th / 2;
  }
  // The last pixels inside the area, as WINDrawFrame expects. The fill below adds the 1 again
  // because its right and bottom are exclusive.
  const int right = x + area->GetXSize() - 1, bottom = y + area->GetYSize() - 1;
  if (const XOMColor* back = area->_GetBackColor())
    FillRect(hdc, NWRect{x, top, right + 1, bottom + 1}, WINColorRef(hdc, area, *back));
  WINDrawFrame(hdc, area->GetFrameStyle(), x, top, right, bottom);
  auto* r = static_cast<WINAreaRecord*>(area->GetNativeRecord());
  if (area->HasTitle() && r && r->title) {
    const NWRect want{x + area->GetMargin() + 2, y, x + area->GetMargin() + 2 + tw + 4, y + th};
    NWRect now{};
    NWGetWindowRect(r->title, &now);
    NWPoint origin{0, 0};
    // The window rectangle comes in screen coordinates, while the wanted place is relative to the
    // parent's client area. Subtracting that area's screen origin makes the two comparable.
    NWClientToScreen(NWGetParent(r->title), &origin);
    // The title is moved only when its place or size differs. This runs while painting, and a move
    // each time could bring on further paints.
    if (now.left - origin.x != want.left || now.top - origin.y != want.top || now.right - origin.x != want.right ||
        now.bottom - origin.y != want.bottom)
      WINMoveWindow(r->title, want.left, want.top, tw + 4, th, 1);
  }
}

// Starts at a window or a framed element and descends through framed children only, so a frame
// inside an unframed child is not reached from here.
void WINPaintFrames(NWHDC hdc, WUXElement* element) {
  if (!element) return;
  const bool framed = IsFramed(element);
  if (!element->IsWindow() && !framed) return;
  auto* parent = dynamic_cast<WUXParent*>(element);
  if (!parent) return;
  // The element's own frame comes before those of its children, because its background fill would
  // otherwise cover them. An element that is not a WUXArea gives null here, which the callee
  // ignores.
  if (framed) WINDrawAreaFrame(hdc, dynamic_cast<WUXArea*>(element));
  const WUXArray& children = parent->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i)
    if (children[i] && IsFramed(children[i])) WINPaintFrames(hdc, children[i]);
}

void WINInstallButtonHooks() { WINSetFramePainter(PaintWindowFrames); }

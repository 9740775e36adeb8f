// The native halves of title bars (a background static with the text's
// static over it, the bar's children over both) and of tool tips (a tip
// window of their own with one tool).
#include <string>

#include "base/low/nls.h"
#include "wux/titlebar.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winmain.h"
#include "wux/win/winwidgets.h"
#include "wux/window.h"

namespace {

// Puts title bars and tool tips on native windows. A title bar keeps two statics in the shared
// widget record, the background in second and the text in hwnd; realisation and changes of text or
// geometry go through NTVSetText, which measures the text again and moves its static. A tool tip
// has a record with the tip window, the tool's description and the string that description points
// to. Realisation registers the tool, and later calls send the same description again to change
// the text or to show and hide the tip.
WINWidgetRecord* Rec(void* native) { return static_cast<WINWidgetRecord*>(native); }

// The tip window, its one tool and the tool's text.
struct WINToolTipRecord {
  NWHWND hwnd;
  NWToolInfo info;
  // info.lpszText points into this string, so the two must live and change together.
  std::string text;
};

WINToolTipRecord* Tip(void* native) { return static_cast<WINToolTipRecord*>(native); }

}  // namespace

// --- title bar --------------------------------------------------------------

void WUXTitleBar::NTVRealize() {
  auto* r = new WINWidgetRecord{};
  native = r;
  r->second =
      WINCreateControl(this, 0, "static", "", NW_WS_CHILD | NW_WS_VISIBLE, GetWinXOff(), GetWinYOff(), width, height);
  int w = 0, h = 0;
  WINTextExtent(this, GetFont(), text, &w, &h);
  r->hwnd = WINCreateControl(this, 0, "static", text, NW_WS_CHILD | NW_WS_VISIBLE, GetWinXOff() + ParentMargin(),
                             GetWinYOff() + (height - h) / 2, w, h);
  // The static was made with the bare text, centred in height; this call gives it the padded text,
  // the matching width and the offset margin.
  NTVSetText();
  RealizeChildren();
  if (r->second) NWShowWindow(r->second, NW_SW_SHOWNORMAL);
  if (r->hwnd) NWShowWindow(r->hwnd, NW_SW_SHOWNORMAL);
}

void WUXTitleBar::NTVDestroy() {
  // Either handle may be null after a failed creation, which WINDestroyControl ignores. The record
  // goes last because it holds both.
  WINDestroyControl(this, Rec(native)->hwnd);
  WINDestroyControl(this, Rec(native)->second);
  delete Rec(native);
  native = nullptr;
}

void WUXTitleBar::NTVSetText() {
  NWHWND hwnd = Rec(native)->hwnd;
  if (!hwnd) return;
  const std::string shown = " " + std::string(text) + " ";
  int w = 0, h = 0;
  // The padded text is measured, not the bare one, or the static would be too narrow for its two
  // blanks.
  WINTextExtent(this, GetFont(), shown.c_str(), &w, &h);
  WINMoveWindow(hwnd, GetWinXOff() + ParentMargin(), GetWinYOff() + margin, w, h, 1);
  // A shorter text uncovers background that the static hid before, so the background is repainted
  // too.
  if (Rec(native)->second) NWInvalidateRect(Rec(native)->second, nullptr, 1);
  NWSetWindowText(hwnd, shown.c_str());
  NWInvalidateRect(hwnd, nullptr, 1);
  // Paints at once instead of waiting for the message queue to run empty.
  NWUpdateWindow(hwnd);
}

void WUXTitleBar::NTVChangeGeometry() {
  if (Rec(native)->second) WINMoveWindow(Rec(native)->second, GetWinXOff(), GetWinYOff(), width, height, 1);
  // The text static takes its size from the text, not from the bar, so setting the text again is
  // enough to make it follow.
  NTVSetText();
  ChangeGeometry();
}

void WUXTitleBar::NTVSetVisible() {
  const int cmd = visible ? NW_SW_SHOW : NW_SW_HIDE;
  if (Rec(native)->second) NWShowWindow(Rec(native)->second, cmd);
  if (Rec(native)->hwnd) NWShowWindow(Rec(native)->hwnd, cmd);
  // Hiding the statics would not hide these: controls made by WINCreateControl are children of the
  // window, not of the bar.
  for (int i = 0; i < children.GetCount(); ++i) children[i]->SetVisible(visible);
}

XOMColor WUXTitleBar::NTVGetBackground() { return WINSystemColor(NW_COLOR_ACTIVECAPTION); }
XOMColor WUXTitleBar::NTVGetForeground() { return WINSystemColor(NW_COLOR_CAPTIONTEXT); }

// --- tool tip ---------------------------------------------------------------

void WUXToolTip::NTVRealize() {
  auto* r = new WINToolTipRecord{};
  native = r;
  NWHWND owner = WINParentWindow(this);
  const NWHINSTANCE instance = WINGetStartup()->hInstance;
  r->hwnd = NWCreateWindowEx(0, "tooltips_class32", "", NW_TTS_ALWAYSTIP | NW_TTS_NOPREFIX, 0, 0, 0, 0, owner, nullptr,
                             instance, nullptr);
  r->text = NLSLookup(hintText);
  r->info.cbSize = sizeof r->info;
  r->info.uFlags = 0;
  // This window and uId together name the tool in the later messages that carry info, so both must
  // stay as registered.
  r->info.hwnd = owner;
  r->info.uId = 0;
  r->info.hinst = instance;
  r->info.lpszText = r->text.c_str();
  if (r->hwnd) NWSendMessage(r->hwnd, NW_TTM_ADDTOOL, 0, reinterpret_cast<NWLPARAM>(&r->info));
  NTVSetMaxChars(widthInChars);
}

void WUXToolTip::NTVSetMaxChars(int chars) {
  NWHWND hwnd = Tip(native)->hwnd;
  if (!hwnd) return;
  NWTextMetric tm{};
  NWHDC hdc = NWGetDC(hwnd);
  // A null answer means the system font, which a fresh device context has selected already.
  auto font = reinterpret_cast<NWHGDIOBJ>(NWSendMessage(hwnd, NW_WM_GETFONT, 0, 0));
  NWHGDIOBJ former = font ? NWSelectObject(hdc, font) : nullptr;
  NWGetTextMetrics(hdc, &tm);
  // The former font goes back before the context is released, so that the tip's font is not left
  // selected in it.
  if (former) NWSelectObject(hdc, former);
  NWReleaseDC(hwnd, hdc);
  // The limit is in pixels: 40 characters of average width 6 give 240.
  NWSendMessage(hwnd, NW_TTM_SETMAXTIPWIDTH, 0, static_cast<NWLPARAM>(chars) * tm.tmAveCharWidth);
}

void WUXToolTip::NTVDestroy() {
  WINToolTipRecord* r = Tip(native);
  if (r->hwnd) {
    // The message points at info inside the record, so the record is deleted only after the tool
    // and the window are gone.
    NWSendMessage(r->hwnd, NW_TTM_DELTOOL, 0, reinterpret_cast<NWLPARAM>(&r->info));
    NWDestroyWindow(r->hwnd);
  }
  delete r;
  native = nullptr;
}

void WUXToolTip::NTVSetText() {
  WINToolTipRecord* r = Tip(native);
  if (!r->hwnd) return;
  r->text = NLSLookup(text);
  // Assigning the string may move its buffer, so the pointer is taken again before the description
  // is sent.
  r->info.lpszText = r->text.c_str();
  NWSendMessage(r->hwnd, NW_TTM_UPDATETIPTEXT, 0, reinterpret_cast<NWLPARAM>(&r->info));
}

void WUXToolTip::NTVSetVisible() {
  WINToolTipRecord* r = Tip(native);
  if (!r->hwnd) return;
  if (!visible) {
    NWSendMessage(r->hwnd, NW_TTM_TRACKACTIVATE, 0, reinterpret_cast<NWLPARAM>(&r->info));
    return;
  }
  if (overridePosition) {
    r->info.uFlags = NW_TTF_TRACK | NW_TTF_ABSOLUTE | NW_TTF_TRANSPARENT;
    // x goes in the low word and y in the high word, each moved by 1. The 16-bit casts keep a
    // negative x out of the upper half: x = -5 and y = 9 pack to 0x000AFFFC.
    const auto packed =
        (static_cast<uint32_t>(static_cast<uint16_t>(overrideY + 1)) << 16) | static_cast<uint16_t>(overrideX + 1);
    NWSendMessage(r->hwnd, NW_TTM_TRACKPOSITION, 0, static_cast<NWLPARAM>(packed));
  } else {
    // Clears the flags that an earlier display at a given position left in the record.
    r->info.uFlags = 0;
  }
  // The tip window keeps its own copy of the tool, so the new flags must reach it before the
  // activation.
  NWSendMessage(r->hwnd, NW_TTM_SETTOOLINFO, 0, reinterpret_cast<NWLPARAM>(&r->info));
  NWSendMessage(r->hwnd, NW_TTM_TRACKACTIVATE, 1, reinterpret_cast<NWLPARAM>(&r->info));
}

XOMColor WUXToolTip::NTVGetBackground() {
  static const XOMColor kWindow = WINSystemColor(NW_COLOR_WINDOW);
  return kWindow;
}

XOMColor WUXToolTip::NTVGetForeground() { return window ? window->GetForeground() : XOMColor(0, 0, 0); }

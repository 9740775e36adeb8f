// The basic widgets' shared native steps: the child control made under its
// identifier with the element's font and tool tip, its destruction, metrics
// and text, caret cells, and notifications dispatched by element class.
#include "wux/win/winwidgets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "wux/button.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/textblock.h"
#include "wux/win/wincontrols.h"
#include "wux/win/windisplay.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

// Makes, measures and removes the child controls that elements stand on, and brings their
// notifications back to the elements. Creation reserves an identifier and gives it to the control,
// so that destruction can read it back from the control alone. On the way back, WINWidgetCommand
// picks a handler by the element's class index; the text block's handler ends in
// WINTextNotification, which commits or reports the text. Both caret functions share one
// measurement of the character cell, so that setting and reading agree.
NWHWND WINParentWindow(const WUXElement* element) {
  const WUXWindow* window = element ? element->GetWindow() : nullptr;
  return window ? static_cast<NWHWND>(window->GetNTVElement()) : nullptr;
}

NWHWND WINCreateControl(WUXElement* element, uint32_t exStyle, const char* className, const char* text, uint32_t style,
                        int x, int y, int width, int height) {
  // The identifier is needed before the control exists, since it is passed to its creation; a
  // failed creation gives it back.
  const int id = WINAddControl(element);
  NWHWND control =
      NWCreateWindowEx(exStyle, className, text ? text : "", style, x, y, width, height, WINParentWindow(element),
                       reinterpret_cast<NWHMENU>(static_cast<intptr_t>(id)), WINGetStartup()->hInstance, nullptr);
  if (!control) {
    WINRemoveControl(element, id);
    return nullptr;
  }
  // Without this message the control would draw in the system font.
  NWSendMessage(control, NW_WM_SETFONT, reinterpret_cast<NWWPARAM>(WINElementFont(element)), 1);
  WINAddToolTip(element, control, element->GetHintText());
  return control;
}

void WINDestroyControl(WUXElement* element, NWHWND control) {
  if (!control) return;
  // Must come before the destruction: the identifier is read from the control, which has to exist
  // still.
  WINRemoveControl(element, NWGetDlgCtrlID(control));
  NWDestroyWindow(control);
}

const NWTextMetric* WINDisplayMetrics(const WUXElement* element) {
  const WINDisplayRecord* r = element ? WINGetDisplayRecord(element->GetDisplay()) : nullptr;
  // A height of 0 means that the record holds no usable metrics, and the stock font's are used.
  // The pointer leads into the display's record, not to a copy.
  if (r && r->metrics.tmHeight > 0) return &r->metrics;
  return WINFontMetrics(WINStockFont(WUXFNormal));
}

char* WINControlText(NWHWND control) {
  const int length = control ? NWGetWindowTextLength(control) : 0;
  // The extra zeroed byte ends the text, also for a null control or a length of 0. The caller
  // frees the result with std::free.
  auto* text = static_cast<char*>(std::calloc(static_cast<size_t>(length > 0 ? length : 0) + 1, 1));
  if (length > 0) NWGetWindowText(control, text, length + 1);
  return text;
}

XOMColor WINSystemColor(int index) {
  const NWCOLORREF c = NWGetSysColor(index);
  return XOMColor(NW_GetRValue(c), NW_GetGValue(c), NW_GetBValue(c));
}

namespace {

// The character cell of the control's own font, or of the element font
// measured when the metrics cannot be read.
void CharacterCell(const WUXElement* element, NWHWND control, int* cw, int* ch) {
  NWTextMetric tm{};
  bool read = false;
  if (control) {
    NWHDC hdc = NWGetDC(control);
    auto font = reinterpret_cast<NWHGDIOBJ>(NWSendMessage(control, NW_WM_GETFONT, 0, 0));
    NWHGDIOBJ former = font ? NWSelectObject(hdc, font) : nullptr;
    // Both sizes must be above 0 because WINGetCaretCell divides by them. The outcome is only
    // noted here, so that the font and the context are given back either way.
    read = NWGetTextMetrics(hdc, &tm) && tm.tmAveCharWidth > 0 && tm.tmHeight > 0;
    if (former) NWSelectObject(hdc, former);
    NWReleaseDC(control, hdc);
  }
  if (read) {
    *cw = tm.tmAveCharWidth;
    *ch = tm.tmHeight;
    return;
  }
  int w = 0, h = 0;
  // The sample has 20 characters: a width of 133 gives a cell of 6. The lower bound of 1 serves
  // the same division.
  WINTextExtent(element, element->GetFont(), "AEIOU1234567890THNGS", &w, &h);
  *cw = std::max(w / 20, 1);
  *ch = std::max(h, 1);
}

}  // namespace

void WINGetCaretCell(const WUXElement* element, NWHWND control, int* column, int* line) {
  int cw = 1, ch = 1;
  CharacterCell(element, control, &cw, &ch);
  NWPoint at{};
  // The caret belongs to the thread's message queue, not to a control, so this is the position in
  // whichever window holds it.
  NWGetCaretPos(&at);
  if (column) *column = at.x / cw;
  if (line) *line = at.y / ch;
}

void WINSetCaretCell(const WUXElement* element, NWHWND control, int column, int line) {
  int cw = 1, ch = 1;
  CharacterCell(element, control, &cw, &ch);
  // The extra pixel puts the caret inside the cell, so that reading it back divides to the same
  // one: column 5 with cells of 8 pixels is set at 41, and 41 / 8 is 5.
  if (NWSetCaretPos(column * cw + 1, line * ch + 1)) return;
  NWCreateCaret(control, nullptr, 0, 0);
  NWSetCaretPos(column * cw + 1, line * ch + 1);
}

int WINTextNotification(WUXElement* element, int code, int editable, int options, char* current) {
  const bool handled = code == NW_EN_KILLFOCUS || code == NW_EN_UPDATE;
  if (handled && editable) {
    if (code == NW_EN_KILLFOCUS)
      element->_SetText(current, 1);
    else if (options & 1)
      element->SendRecordableEvent(new WUXTextElementKeyPressEvent(current, nullptr));
  }
  // Every path ends here, so the caller must pass heap text or null and not use it afterwards.
  std::free(current);
  return handled ? 1 : 0;
}

int WINWidgetCommand(WUXElement* element, int code) {
  if (!element) return 0;
  // The index alone decides the casts below, with no check at run time, so each case must name the
  // class that really has that number.
  switch (element->GetClassIndex()) {
    case 3:
      if (code != NW_BN_CLICKED) return 0;
      static_cast<WUXButton*>(element)->Activate();
      return 1;
    case 7:
    case 21:
      return WUXMenuCommand(element);
    case 13:
      // The answer is that of Clicked, so a click can also be reported as not handled.
      return code == NW_BN_CLICKED && static_cast<WUXRadioButton*>(element)->Clicked();
    case 23: {
      if (code != NW_BN_CLICKED) return 0;
      auto* box = static_cast<WUXCheckBox*>(element);
      // The new state is the opposite of the element's own, not one read from the control.
      box->SetPressed(!box->GetPressed(), 1);
      return 1;
    }
    // This class and the next three get the code unfiltered and judge it themselves.
    case 6:
      return static_cast<WUXList*>(element)->HandleCommand(code);
    case 9:
      return static_cast<WUXOptionMenu*>(element)->HandleCommand(code);
    case 17:
      return static_cast<WUXTextField*>(element)->HandleCommand(code);
    case 16:
      return static_cast<WUXTextBlock*>(element)->HandleCommand(code);
    default:
      // Classes whose handlers come later are handled without action.
      return 1;
  }
}

// The window procedure of the toolkit's top-level windows: messages become
// toolkit events sent to the window element, geometry changes of the
// element, and native drawing.
#include <algorithm>

#include "base/low/debug.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/scrollbar.h"
#include "wux/win/winbutton.h"
#include "wux/win/wincontrols.h"
#include "wux/win/windisplay.h"
#include "wux/win/winfiledialog.h"
#include "wux/win/winkeys.h"
#include "wux/win/winmain.h"
#include "wux/win/winmenu.h"
#include "wux/win/winsplitter.h"
#include "wux/win/winwidgets.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

// The installed frame painter, run on every paint of a window.
void WINPaintFrames(WUXWindow* window);

namespace {

// Zero until the first NW_WM_CREATE registers the message; the default branch of WndProc tests for
// that zero.
uint32_t gCommDlgHelp = 0;

// A handle missing from the cache gives a null window and so a null record, which is why the cases
// below test both.
WINWindowRecord* Rec(WUXWindow* window) {
  return window ? static_cast<WINWindowRecord*>(window->GetNativeRecord()) : nullptr;
}

// The interactive size/move loop: one relayout when it ends, none while
// the user drags.
NWLRESULT SizeMove(WUXWindow* window, WINWindowRecord* r, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  // The state of a drag lives in the window's record, so the messages of one drag work together
  // only through bInResize, sizeChanged and the pending size.
  if (!window || !r) return 0;
  switch (message) {
    case NW_WM_ENTERSIZEMOVE:
      r->bInResize = 1;
      // Cleared so that a drag which only moves the window ends without a relayout; the exit
      // branch acts only when a size message has set it again.
      r->sizeChanged = 0;
      r->pendingWidth = window->GetOuterXSize();
      r->pendingHeight = window->GetOuterYSize();
      DebugOver(1, " bInResize = %s \n", "TRUE");
      break;
    case NW_WM_SIZING:
      r->bInResize = 1;
      r->sizeChanged = 1;
      DebugOver(1, " bInResize = %s \n", "TRUE");
      break;
    case NW_WM_SIZE: {
      // A minimised window reports a size of nothing, which must not reach the layout; the other
      // two kinds tell of some other window being maximised or restored.
      if (wParam == NW_SIZE_MINIMIZED || wParam == NW_SIZE_MAXSHOW || wParam == NW_SIZE_MAXHIDE) break;
      r->sizeChanged = 1;
      const int width = NW_LOWORD(lParam), height = NW_HIWORD(lParam);
      // Three cases: during a drag the size is only remembered, the last one winning; the first
      // size after firstSize was set is swallowed once; any other size, such as that of
      // maximising, goes to _Resize at once.
      if (r->bInResize) {
        r->pendingWidth = width;
        r->pendingHeight = height;
        r->firstSize = 0;
      } else if (r->firstSize) {
        r->firstSize = 0;
      } else {
        window->_Resize(width, height);
        WINTrace("Resize\n");
      }
      break;
    }
    case NW_WM_EXITSIZEMOVE:
      // Cleared before the window is invalidated, since NW_WM_PAINT skips the frames while both
      // bInResize and sizeChanged are set.
      r->bInResize = 0;
      DebugOver(1, " bInResize = %s \n", "FALSE");
      if (r->sizeChanged) {
        NWInvalidateRect(r->hwnd, nullptr, 1);
        window->ZOrderPromote(0);
        window->_Resize(r->pendingWidth, r->pendingHeight);
        WINTrace("Resize\n");
      }
      break;
  }
  return 0;
}

}  // namespace

// Window and record are looked up afresh for each message. Either may be null, for instance in
// NW_WM_CREATE, which arrives before the creating call has returned a handle to add to the cache.
NWLRESULT WndProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  WUXWindow* window = WINFindWindow(hwnd);
  WINWindowRecord* r = Rec(window);
  switch (message) {
    case NW_WM_CREATE:
      gCommDlgHelp = NWRegisterWindowMessage("commdlg_help");
      return 0;
    case NW_WM_MOVE:
      if (!window) return 0;
      if (r && r->bInResize && r->sizeChanged) return 1;
      // The coordinates are taken as signed: on a display left of the primary one x may be -8,
      // which NW_LOWORD would turn into 65528.
      window->_Move(NW_GET_X_LPARAM(lParam), NW_GET_Y_LPARAM(lParam));
      return 0;
    case NW_WM_SIZE:
    case NW_WM_SIZING:
    case NW_WM_ENTERSIZEMOVE:
    case NW_WM_EXITSIZEMOVE:
      return SizeMove(window, r, message, wParam, lParam);
    case NW_WM_SETFOCUS:
      WINSetCurrentAccelerators(window);
      if (window) {
        window->SendRecordableEvent(new WUXGainFocusEvent);
        // With flag 1 only a window already in the z-order list is moved to its top, so focus
        // alone never lists a window.
        window->ZOrderPromote(1);
      }
      return 0;
    case NW_WM_KILLFOCUS: {
      // Focus that moves to one of the window's own controls stays in the
      // window: a drop-down list must not close on the click into its list.
      NWHWND next = reinterpret_cast<NWHWND>(wParam);
      while (next && next != hwnd) next = NWGetParent(next);
      if (window && next != hwnd) window->SendRecordableEvent(new WUXLoseFocusEvent);
      return NWDefWindowProc(hwnd, message, wParam, lParam);
    }
    case NW_WM_ENABLE:
      if (!wParam) WINSetCurrentAccelerators(window);
      return 0;
    case NW_WM_PAINT: {
      // Begin and end run even when the frames are skipped, because they validate the region;
      // without them the system would keep sending paint messages.
      NWPaintStruct ps{};
      NWBeginPaint(hwnd, &ps);
      if (window && !(r && r->bInResize && r->sizeChanged)) WINPaintFrames(window);
      NWEndPaint(hwnd, &ps);
      return NWDefWindowProc(hwnd, message, wParam, lParam);
    }
    case NW_WM_CLOSE:
      // The window stays: the program decides whether it goes.
      if (window) window->SendRecordableEvent(new WUXCloseRequestEvent);
      return 0;
    case NW_WM_SYSCOLORCHANGE:
    case NW_WM_WININICHANGE:
      WINSysColorChange(window);
      return 0;
    case NW_WM_PALETTECHANGED:
      // A palette this window realised itself changes nothing.
      if (reinterpret_cast<NWHWND>(wParam) != hwnd) WINSysColorChange(window);
      return 0;
    case NW_WM_QUERYNEWPALETTE:
      WINQueryNewPalette(window);
      return 0;
    case NW_WM_CTLCOLOREDIT:
    case NW_WM_CTLCOLORBTN:
    case NW_WM_CTLCOLORSCROLLBAR:
    case NW_WM_CTLCOLORSTATIC:
      return WINCtlColor(hwnd, message, wParam, lParam);
    case NW_WM_SETCURSOR:
      // Over the border and caption of an enabled window the default procedure picks the cursor,
      // such as the sizing arrows. In the client area, or over a disabled window, the record's
      // cursor is used.
      if (NWIsWindowEnabled(hwnd) && NW_LOWORD(lParam) != NW_HTCLIENT)
        return NWDefWindowProc(hwnd, message, wParam, lParam);
      if (r && r->cursor) {
        NWSetCursor(r->cursor);
        return 1;
      }
      return 0;
    case NW_WM_GETMINMAXINFO: {
      // A fixed size is packed into the user data, width in the low 16 bits and height in the next
      // 16: 0x00C80140 gives 320 by 200. Zero sets no limits.
      const intptr_t fixed = NWGetWindowLong(hwnd, NW_GWL_USERDATA);
      auto* info = reinterpret_cast<NWMinMaxInfo*>(lParam);
      if (fixed && info) {
        const NWPoint size{static_cast<int32_t>(fixed & 0xFFFF), static_cast<int32_t>((fixed >> 16) & 0xFFFF)};
        // Equal minimum and maximum leave the user no size to drag to.
        info->ptMinTrackSize = size;
        info->ptMaxTrackSize = size;
      }
      return NWDefWindowProc(hwnd, message, wParam, lParam);
    }
    case NW_WM_DRAWITEM: {
      auto* item = reinterpret_cast<const NWDrawItemStruct*>(lParam);
      if (item && item->CtlType == NW_ODT_BUTTON) WINDrawButton(item, WINFindControl(static_cast<int>(item->CtlID)));
      if (item && item->CtlType == NW_ODT_MENU) WINDrawMenuItem(item, hwnd);
      return 1;
    }
    case NW_WM_MEASUREITEM: {
      auto* item = reinterpret_cast<NWMeasureItemStruct*>(lParam);
      return item && item->CtlType == NW_ODT_MENU ? WINMeasureMenuItem(item, hwnd) : 0;
    }
    case NW_WM_MENUCHAR:
      return window ? WINMenuChar(window, wParam, lParam) : 0;
    case NW_WM_COMMAND: {
      // The low word is the control's identifier and the high word its notification code; what no
      // widget takes goes on to the default procedure.
      WUXElement* element = WINFindControl(NW_LOWORD(wParam));
      if (!element || !WINWidgetCommand(element, NW_HIWORD(wParam)))
        return NWDefWindowProc(hwnd, message, wParam, lParam);
      return 0;
    }
    case NW_WM_MENUSELECT: {
      // Entering a menu commits the field being edited, as leaving it would.
      NWHWND focus = NWGetFocus();
      WUXElement* element = focus ? WINFindControl(NWGetDlgCtrlID(focus)) : nullptr;
      // Opening a menu does not take the keyboard focus away, so the control sends no such
      // notification itself and it is made up here.
      if (element && (element->GetClassIndex() == 17 || element->GetClassIndex() == 16))
        WINWidgetCommand(element, NW_EN_KILLFOCUS);
      return 0;
    }
    case NW_WM_HSCROLL:
    case NW_WM_VSCROLL: {
      // Only the toolkit's own bars and sliders: a window's scroll bars
      // (no control) are its own business.
      NWHWND bar = reinterpret_cast<NWHWND>(lParam);
      WUXElement* element = bar ? WINFindControl(NWGetDlgCtrlID(bar)) : nullptr;
      // The high word holds a position only for the thumb requests, and only 16 bits of it.
      const int request = NW_LOWORD(wParam), position = NW_HIWORD(wParam);
      if (element && element->GetClassIndex() == 22) static_cast<WUXScrollBar*>(element)->Scroll(request, position);
      if (element && element->GetClassIndex() == 15) static_cast<WUXSlider*>(element)->Scroll(request, position);
      return 0;
    }
    case NW_WM_MOUSEMOVE:
    case NW_WM_LBUTTONDOWN:
    case NW_WM_LBUTTONUP:
      WINSplitterMouse(hwnd, message, wParam, lParam);
      return NWDefWindowProc(hwnd, message, wParam, lParam);
    case NW_WM_TIMER:
      WINTrace("Timer");
      return 0;
    default:
      // The identifier is known only at run time and so cannot be a case label. The test for zero
      // keeps message 0 from matching before registration.
      if (message == gCommDlgHelp && gCommDlgHelp != 0) {
        // The Help button of the open file dialog.
        if (WUXFileSelector* selector = WINCurrentFileSelector()) selector->SendEvent(new WUXHelpEvent);
        return 0;
      }
      return NWDefWindowProc(hwnd, message, wParam, lParam);
  }
}

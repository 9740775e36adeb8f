// The keyboard of modeless dialogs: what a dialog's own loop does with
// the keys that move between its controls, for a program that pumps the
// queue itself (a print job's abort procedure, for one).
#include <strings.h>

#include <vector>

#include "platform/nw/controls/ctlint.h"

namespace nw {
namespace {

bool Contains(NWHWND dialog, NWHWND hwnd) {
  for (NWHWND w = hwnd; w && IsLive(w); w = IsTopLevel(w) ? nullptr : NWGetParent(w))
    if (w == dialog) return true;
  return false;
}

// The dialog's controls that the focus may reach by Tab, in order.
std::vector<NWHWND> TabStops(NWHWND dialog) {
  std::vector<NWHWND> stops;
  for (NWHWND c = NWGetWindow(dialog, NW_GW_CHILD); c; c = NWGetWindow(c, NW_GW_HWNDNEXT))
    if ((c->style & NW_WS_TABSTOP) && NWIsWindowVisible(c) && NWIsWindowEnabled(c)) stops.push_back(c);
  return stops;
}

bool IsButton(NWHWND hwnd) { return hwnd->cls && strcasecmp(hwnd->cls->name.c_str(), "button") == 0; }

bool IsPushButton(NWHWND hwnd) { return IsButton(hwnd) && (hwnd->style & 0x0F) <= NW_BS_DEFPUSHBUTTON; }

NWHWND DefaultButton(NWHWND dialog) {
  for (NWHWND c = NWGetWindow(dialog, NW_GW_CHILD); c; c = NWGetWindow(c, NW_GW_HWNDNEXT))
    if (IsButton(c) && (c->style & 0x0F) == NW_BS_DEFPUSHBUTTON && NWIsWindowEnabled(c)) return c;
  return nullptr;
}

void Command(NWHWND dialog, int id, NWHWND from) {
  NWSendMessage(dialog, NW_WM_COMMAND, (NWWPARAM)(uint32_t)NW_MAKELONG(id, NW_BN_CLICKED), (NWLPARAM)from);
}

}  // namespace
}  // namespace nw

using namespace nw;

int NWIsDialogMessage(NWHWND dialog, NWMsg* msg) {
  if (!msg || !IsLive(dialog) || !Contains(dialog, msg->hwnd)) return 0;
  if (msg->message == NW_WM_KEYDOWN) {
    NWHWND focus = NWGetFocus();
    switch (msg->wParam) {
      case NW_VK_TAB: {
        std::vector<NWHWND> stops = TabStops(dialog);
        if (stops.empty()) return 1;
        size_t at = 0;
        while (at < stops.size() && stops[at] != focus) ++at;
        bool back = NWGetKeyState(NW_VK_SHIFT) < 0;
        if (at == stops.size())
          at = back ? stops.size() - 1 : 0;
        else
          at = back ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
        NWSetFocus(stops[at]);
        return 1;
      }
      case NW_VK_RETURN: {
        NWHWND button = focus && Contains(dialog, focus) && IsPushButton(focus) ? focus : DefaultButton(dialog);
        Command(dialog, button ? (int)NWGetDlgCtrlID(button) : (int)NW_IDOK, button);
        return 1;
      }
      case NW_VK_ESCAPE:
        Command(dialog, NW_IDCANCEL, NWGetDlgItem(dialog, NW_IDCANCEL));
        return 1;
    }
  }
  NWTranslateMessage(msg);
  NWDispatchMessage(msg);
  return 1;
}

// A test as the user of an open nw file dialog or folder browser: its
// steps run one by one whenever the dialog waits for input, and they click
// and type as a person would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/nw/nwdialogs.h"
#include "platform/nw/nwtest.h"

struct DialogScript {
  std::vector<std::function<void(NWHWND)>> steps;
  size_t next = 0;
  // The dialogs seen, one per step run.
  std::vector<NWHWND> dialogs;

  void Install() { NWTestOnDialogIdle(&DialogScript::Idle, this); }
  ~DialogScript() { NWTestOnDialogIdle(nullptr, nullptr); }
  static void Idle(NWHWND dialog, void* self) {
    auto* s = static_cast<DialogScript*>(self);
    if (s->next >= s->steps.size()) return;
    s->dialogs.push_back(dialog);
    s->steps[s->next++](dialog);
  }
};

inline void ClickInside(NWHWND h, int x, int y) {
  NWPoint p{x, y};
  NWClientToScreen(h, &p);
  NWTestClick(p.x, p.y);
}

// A press in the middle of a control.
inline void ClickWindow(NWHWND h) {
  NWRect r{};
  NWGetClientRect(h, &r);
  ClickInside(h, r.right / 2, r.bottom / 2);
}

// A press of the dialog's own control with the identifier.
inline void ClickControl(NWHWND dialog, int id) { ClickWindow(NWGetDlgItem(dialog, id)); }

inline std::vector<std::string> DialogEntries(NWHWND dialog) {
  NWHWND list = NWGetDlgItem(dialog, NW_FD_LIST);
  std::vector<std::string> out;
  const int n = (int)NWSendMessage(list, NW_LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char text[512] = "";
    NWSendMessage(list, NW_LB_GETTEXT, (NWWPARAM)i, (NWLPARAM)text);
    out.push_back(text);
  }
  return out;
}

// A click on the entry shown so, with a key (Shift or Control) held.
inline void ClickEntry(NWHWND dialog, const std::string& shown, int heldKey = 0, bool twice = false) {
  NWHWND list = NWGetDlgItem(dialog, NW_FD_LIST);
  const std::vector<std::string> entries = DialogEntries(dialog);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] != shown) continue;
    NWRect r{};
    NWSendMessage(list, NW_LB_GETITEMRECT, (NWWPARAM)i, (NWLPARAM)&r);
    if (heldKey) NWTestKey(heldKey, 1);
    ClickInside(list, r.left + 5, (r.top + r.bottom) / 2);
    if (twice) ClickInside(list, r.left + 5, (r.top + r.bottom) / 2);
    if (heldKey) NWTestKey(heldKey, 0);
    return;
  }
}

inline std::string ControlText(NWHWND dialog, int id) {
  char text[4096] = "";
  NWGetWindowText(NWGetDlgItem(dialog, id), text, sizeof text);
  return text;
}

inline void TypeName(NWHWND dialog, const std::string& text) {
  NWSetWindowText(NWGetDlgItem(dialog, NW_FD_NAME), text.c_str());
}

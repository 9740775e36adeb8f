// What the standard controls share: the colour question to the parent,
// edges, notifications and the registration of their classes.
#pragma once

#include "platform/nw/nwint.h"

namespace nw {

// Asks the parent for the control's colours (the message's default when it
// answers none); the DC keeps the colours the answer set.
NWHBRUSH AskColors(NWHWND hwnd, uint32_t msg, NWHDC hdc);
// A one-pixel frame: left and top in one system colour, right and bottom
// in another.
void Edge(NWHDC dc, NWRect r, int lt, int rb);
// WM_COMMAND to the parent: the identifier in the low word, the code in
// the high word, the control in the long parameter.
void Notify(NWHWND hwnd, uint32_t code);
// The control's font, or the dialog font.
NWHFONT FontOf(NWHWND hwnd);
// Whether the window and all its ancestors are enabled.
bool EnabledChain(NWHWND hwnd);

// Scroll bars placed inside another control (its inner bars): they report
// to that control with a null long parameter, as a window's own bars do.
NWHWND CreateInnerBar(NWHWND owner, bool vertical);
NWHWND InnerBar(NWHWND owner, bool vertical);

struct ControlClass {
  const char* name;
  NWWNDPROC proc;
  uint32_t style;
  int brush;
  int cursor;
};
void AddControlClass(const ControlClass& c);
void RegisterScrollBar();
void RegisterListBox();
void RegisterComboBox();
void RegisterEdit();

}  // namespace nw

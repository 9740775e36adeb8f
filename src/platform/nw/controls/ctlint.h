// What the standard controls share: the colour question to the parent,
// edges, notifications and the registration of their classes.
#pragma once

#include <string>

#include "platform/nw/nwdialogs.h"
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
NWHWND InnerBar(NWHWND owner, bool vertical);
// A scroll arrow's button, pointing up (or left) or down (or right).
void DrawScrollArrow(NWHDC dc, NWRect r, bool vertical, bool up, bool enabled, bool pressed);
// Shows the inner bars that are wanted (and that the owner's WS_VSCROLL
// and WS_HSCROLL allow) along the right and bottom of its client area,
// hides the others, and answers the area left for the content.
NWRect PlaceInnerBars(NWHWND owner, bool wantV, bool wantH);
// The square between two shown inner bars.
void PaintBarCorner(NWHWND owner, NWHDC dc);
// Sets an inner bar's range, page and position, when the owner has it.
void SetInnerBar(NWHWND owner, bool vertical, int minPos, int maxPos, int page, int pos);
// The position a thumb request of an inner bar stands for, read from the
// bar since the message's 16 bits may not hold it.
int InnerTrackPos(NWHWND owner, bool vertical);
// Where a scroll request from an inner bar takes a position that moves by
// line and page steps, up to last (not clamped).
int64_t ScrollRequestTarget(NWHWND owner, bool vertical, int code, int64_t now, int64_t line, int64_t page,
                            int64_t last);

// A dropped list reports to its combo box: LBN_SELCHANGE when the entry
// under the mouse or the keys changes, kComboListChosen when the mouse
// lets go of an entry.
const uint32_t kComboListChosen = 0x7F01;
// A press outside the dropped list: it closes without a change.
const uint32_t kComboListCancel = 0x7F02;
void ComboListNotify(NWHWND combo, uint32_t code);
void ListSetCombo(NWHWND list, NWHWND combo);
// A key given to a list that has no focus of its own; false when it is
// not one the list handles.
bool ListKey(NWHWND list, NWWPARAM vk);
// The list's current entry (-1: none) as a dropped list shows it.
int64_t ListCurrent(NWHWND list);
void ListSetCurrent(NWHWND list, int64_t i);
int ListItemHeight(NWHWND list);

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
void RegisterToolTips();
void RegisterFileDialog();
void RegisterPrintDialog();

// The standard dialogs: each open one is on a stack (the innermost is what
// NWTestOpenDialog answers) and calls DialogIdle when its loop finds the
// queue empty, where a test acts as the user.
void EnterDialog(NWHWND dialog);
void LeaveDialog(NWHWND dialog);
void DialogIdle(NWHWND dialog);
// A dialog's nested loop, until *done or the window is gone.
void RunDialogLoop(NWHWND dialog, const bool* done);
// The save dialog with its answer in a string of any length; false when
// cancelled.
bool AskSaveFile(NWOpenFileName* options, std::string* path);
// Ends the print dialog (or the one a control belongs to); false for
// another window.
bool EndPrintDialog(NWHWND dialog, intptr_t result);
// Every open print dialog ends, cancelled.
void EndPrintDialogs();
void RegisterListView();

}  // namespace nw

// What the native halves of the basic widgets share: making a child
// control of the element's window with its own identifier, font and hint,
// taking it down again, the display font's metrics, and the command
// handlers the window procedure hands control notifications to.
#pragma once

#include <cstdint>

#include "base/xom/color.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"

class WUXElement;

// A widget's native record: its first field is the window the element
// answers with; the second control and the extent list only some have.
struct WINWidgetRecord {
  NWHWND hwnd;
  NWHWND second;
  void* extents;
  // The height last asked of the control (a drop-down's includes its list).
  int32_t requestedHeight;
};

// The window the element's controls are children of, null before it is
// realised.
NWHWND WINParentWindow(const WUXElement* element);
// Creates a child control with a fresh identifier at the given place of
// the element's window, sets the element font and registers the hint.
NWHWND WINCreateControl(WUXElement* element, uint32_t exStyle, const char* className, const char* text, uint32_t style,
                        int x, int y, int width, int height);
// Releases the control's identifier and destroys it; null does nothing.
void WINDestroyControl(WUXElement* element, NWHWND control);
// The metrics of the display's font.
const NWTextMetric* WINDisplayMetrics(const WUXElement* element);
// The control's text as a new heap text ("" for none).
char* WINControlText(NWHWND control);
// A system colour as a toolkit colour.
XOMColor WINSystemColor(int index);

// An edit control's notification for a text field or block, with the
// control's current text (a heap copy it frees): focus loss commits it,
// each change is reported with option bit 0; a read-only element answers
// as handled and does nothing. 1 when handled.
int WINTextNotification(WUXElement* element, int code, int editable, int options, char* current);

// The caret of a text control in characters of the control's own font
// (the element font when the control's cannot be read); setting it makes
// a caret when the control has none.
void WINGetCaretCell(const WUXElement* element, NWHWND control, int* column, int* line);
void WINSetCaretCell(const WUXElement* element, NWHWND control, int column, int line);

// The command handlers of the widget classes, by class index; 1 when the
// notification was handled.
int WINWidgetCommand(WUXElement* element, int code);

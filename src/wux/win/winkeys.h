// The keyboard and mouse hooks of the GUI thread: Tab traversal in reading
// order, Return on fields and buttons, arrows in radio groups, the windows'
// accelerator tables, key events for the window element, and the Leave
// that completes a button's or pixmap's Enter.
#pragma once

#include "platform/nw/nw.h"
#include "wux/wuxapi.h"

class WUXElement;
class WUXWindow;

// The modifier code of an accelerator (Shift 1, Alt 2, Ctrl 4) as the mask
// the hook compares with the keys held (Shift 4, Alt 2, Ctrl 1).
WUX_API int WINModifierMask(int code);
// The table of the element's window becomes current; none without one.
WUX_API void WINSetCurrentAccelerators(WUXWindow* window);
// The counted keyboard and mouse hooks of the GUI thread (nw hooks are
// always the calling thread's): the first install hooks, the last
// removal unhooks.
WUX_API void WINInstallHook();
WUX_API void WINRemoveHook();
WUX_API void InstallMouseHook();
WUX_API void RemoveMouseHook();
WUX_API NWLRESULT WINKeyboardHook(int code, NWWPARAM wParam, NWLPARAM lParam);
WUX_API NWLRESULT WINMouseHook(int code, NWWPARAM wParam, NWLPARAM lParam);
// Whether the element may take the focus by Tab: visible, sensitive and
// of a class the user types into or clicks.
WUX_API int WINCanTakeFocus(const WUXElement* element);
// Moves the focus forward (non-zero) or backward in reading order.
WUX_API void WINMoveFocus(int forward);
// The element Tab (Shift+Tab) goes to from the element; the element itself
// when its window has no other candidate.
WUX_API WUXElement* WINNextFocus(WUXElement* element);
WUX_API WUXElement* WINPreviousFocus(WUXElement* element);

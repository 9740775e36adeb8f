// The owner drawing of menu entries and the window procedure's answer to a
// typed character in an open menu.
#pragma once

#include "platform/nw/nw.h"
#include "wux/wuxapi.h"

class WUXWindow;

// WM_MEASUREITEM and WM_DRAWITEM of a menu entry whose item data is its
// element; 0 when the data names no entry.
WUX_API int WINMeasureMenuItem(NWMeasureItemStruct* item, NWHWND hwnd);
WUX_API int WINDrawMenuItem(const NWDrawItemStruct* item, NWHWND hwnd);
// WM_MENUCHAR: execute the entry with the mnemonic, or 0 after a beep.
// Forgets the entries taken out of a menu that is going (a pull-down's,
// or a window's bar).
void WINForgetMenu(void* menu);
NWLRESULT WINMenuChar(WUXWindow* window, NWWPARAM wParam, NWLPARAM lParam);

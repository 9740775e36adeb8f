// The toolkit's own drawing of push buttons and area frames, and the
// accelerator seams buttons and menu entries register with.
#pragma once

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "wux/wuxapi.h"

class WUXArea;
class WUXElement;
class WUXWindow;

// The bevel insets (a, b, c) of a button style, which the size and the
// drawing share.
WUX_API void WINButtonInsets(int style, int* a, int* b, int* c);
// Draws a toolkit push button from its WM_DRAWITEM record.
WUX_API void WINDrawButton(const NWDrawItemStruct* item, WUXElement* element);
// The frame of one style on the rectangle (all four edges inclusive).
WUX_API void WINDrawFrame(NWHDC hdc, int style, int left, int top, int right, int bottom);
// One area's background, frame and title place.
WUX_API void WINDrawAreaFrame(NWHDC hdc, WUXArea* area);
// The frames of the window's areas, nested areas included.
WUX_API void WINPaintFrames(NWHDC hdc, WUXElement* element);

// The window's accelerator table, which the keyboard hook consults: an
// entry needs a modifier code and a letter or digit.
WUX_API void WINAddAccelerator(WUXElement* element, int modifiers, int key);
WUX_API void WINFreeAccelerators(WUXWindow* window);
// Drops the element's own entries; the window's others stay.
WUX_API void WINRemoveAccelerators(WUXElement* element);

// Installs the frame painter of the window procedure.
void WINInstallButtonHooks();

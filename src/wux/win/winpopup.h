// The message box: the small top-level window of the "WUX_POPUP" class
// that shows a dialog of the display, its layout, its buttons and keys,
// and the wait of the blocking kinds.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"
#include "wux/wuxapi.h"

class WUXDisplay;
class WUXImage;
struct WINPopupWait;

// One per open box, freed when its window is destroyed.
struct WINPopupRecord {
  WUXDisplay* display;
  int32_t type;  // WUXDialogType
  // The caller's lines and labels: read only while the box is made, then
  // cleared, since a box that does not block outlives them.
  char** lines;
  char** labels;
  int32_t defaultButton;  // from 1
  int32_t layout;         // 2 buttons side by side, 1 one centred
  int32_t width;
  int32_t height;
  NWHWND buttons[2];
  int32_t buttonIds[2];
  int32_t modal;
  WUXImage* image;  // the box's own copy
  int32_t buttonCount;
  int32_t textWidth, textHeight, lineHeight;
  int32_t buttonWidth, buttonHeight;
  int32_t answer;  // the chosen button minus 1
  NWHBRUSH brush;
  WINPopupWait* wait;  // the call that waits for this box, or null
};

// Makes the box and, for the blocking kinds, waits until it is answered:
// 1 for the first button, 0 for the second. A box that does not block
// answers 1 at once and stays up.
WUX_API int WINPopupDialog(WUXDisplay* display, int type, const char* title, char** lines, char** labels,
                           int defaultButton, NWHWND active, int modal, WUXImage* image);
WUX_API NWLRESULT MsgPopUpProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
// The record of the box made last, while its window lives.
WINPopupRecord* WINGetLastPopup();
// Forgets the boxes still waiting for their turn on a display that goes;
// their texts go to the standard error.
void WINDropPendingBoxes(WUXDisplay* display);
// Installs the box as the display's dialogs.
void WINInstallPopupNative();

// The native file dialog's free functions: the hook of nw's file dialog,
// the folder browser's callback, the name-box finder, the extra buttons,
// the selector whose dialog is open, and the seam of the data-source
// chooser behind "Choose Other ...".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/nw/nwdialogs.h"
#include "wux/wuxapi.h"

class WUXDisplay;
class WUXFileSelector;

// The data-source chooser, installed by the library that has it; without
// it "Choose Other ..." answers nothing. start: 1 with the chosen data-set
// name in answer (size bytes), 0 when cancelled.
struct WINChooseOther {
  int (*start)(WUXDisplay* display, const char* initialName, char* fileBuffer, const char* folder, char* answer,
               size_t size);
};
WUX_API const WINChooseOther* WINSetChooseOther(const WINChooseOther* chooser);
// The chooser installed, or null; the toolkit's own panel starts it too.
WUX_API const WINChooseOther* WINGetChooseOther();

// The selector whose native dialog is open, or null.
WUX_API WUXFileSelector* WINCurrentFileSelector();
WUX_API uintptr_t WINFileDialogHook(NWHWND dialog, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
WUX_API int WINFolderBrowseCallback(NWHWND window, uint32_t message, NWLPARAM lParam, NWLPARAM data);
// Records the child as the name box when its class is "Edit"; always 1.
WUX_API int WINFindEditChild(NWHWND hwnd, NWLPARAM lParam);
// The extra buttons of a popup: "Choose Directory ..." and "Choose Other
// ..." for the non-zero identifiers, in that order.
std::vector<NWFileDialogButton> WINFileDialogTemplate(int directoryId, int otherId);

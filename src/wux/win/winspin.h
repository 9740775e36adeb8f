// The spin buttons beside numeric text fields.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"
#include "wux/wuxapi.h"

// The window procedure behind the "WUX_SPINBUTTON" class.
WUX_API NWLRESULT WINSpinButtonProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);

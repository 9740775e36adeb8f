// The horizontal resolution of the display, which the window layer answers
// for the library through a hook that it installs when it starts.
#pragma once

#include "platform/export/zyqapi.h"

typedef int (*IMPDisplayWidthHook)();
// Replaces the hook (null: none) and returns the previous one.
ZYQ_API IMPDisplayWidthHook IMPSetDisplayWidthHook(IMPDisplayWidthHook hook);
// The display's width in pixels; 0 without a hook, or when the hook can
// ask no display.
ZYQ_API int IMPDisplayWidth();

// Typed access to the user preferences that the viewer, the selection
// display, the zoom window, the overview and the editing tools consult.
// Every value lives as text in the preference store; these accessors give
// each key its type and its fixed default. The application object derives
// from this class, so callers reach them as members of the application.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

class ZYQ_API TKVAppPreferences {
 public:
  static int GetShowToolTip();
  // Memory sizes in kilobytes.
  static int32_t GetMemCacheUndoRedo();
  static int32_t GetMemTiling();
  static int32_t GetMemTotalLimit();
};

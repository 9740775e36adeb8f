// The minimum client size the analysis windows keep: a window made
// smaller than it is grown back.
#pragma once

#include <algorithm>

#include "wux/window.h"

// 1 when the window was grown (its geometry event lays it out again).
inline int GrowToMinimum(WUXWindow* window, int minimumWidth, int minimumHeight) {
  const int width = window->GetClientXSize(), height = window->GetClientYSize();
  if (width >= minimumWidth && height >= minimumHeight) return 0;
  window->Resize(std::max(width, minimumWidth) + window->GetXSize() - width,
                 std::max(height, minimumHeight) + window->GetYSize() - height);
  return 1;
}

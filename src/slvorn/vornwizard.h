// The wizard intrinsics of scripts: the mouse cursor moved visibly to an
// element or a place, and the primary display's size.
#pragma once

#include <cstdint>
#include <vector>

struct WIZCursorPosition {
  int x;
  int y;
};

// The positions a visible move from (cx, cy) to (x, y) passes through, the
// target last, and the pause between two of them in microseconds.
std::vector<WIZCursorPosition> WIZCursorPath(int cx, int cy, int x, int y, int64_t* pause);
// WIZMoveCursor, WIZGetDisplayXSize and WIZGetDisplayYSize.
void VORNRegisterWizardIntrinsics();

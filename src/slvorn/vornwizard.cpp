// The wizard intrinsics: a guided procedure shows the user where to click
// by moving the cursor there in small steps.
#include "slvorn/vornwizard.h"

#include <cmath>
#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/utilities.h"
#include "gearkit/legacylayer.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "wux/display.h"
#include "wux/element.h"

namespace {

// Steps longer than this many pixels are cut into tenths, so that a short
// move is still seen.
constexpr int kShortMove = 40;

double Sign(int value) { return value > 0 ? 1.0 : value < 0 ? -1.0 : 0.0; }

// The offset has not yet reached the distance, in the distance's direction.
bool Short(double offset, int distance) {
  const long whole = static_cast<long>(offset);
  return distance > 0 ? whole < distance : distance < 0 ? whole > distance : false;
}

bool IsPointer(const VORNNode* v) { return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER); }
bool IsNumber(const VORNNode* v) { return v && v->kind == VORN_NUMBER; }

WUXDisplay* DisplayOrError() {
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!display) ScriptError(608, "Invalid Display.");
  return display;
}

VORNNode* WIZMoveCursor(int argc, VORNNode** argv) {
  if (argc < 1) {
    ScriptError(608,
                "Wrong number of argmnets.\nExpecting a pointer to WUXElement, or\nthe new x and y coordinates for "
                "the\ncursor.\n");
    return nullptr;
  }
  WUXDisplay* display = DisplayOrError();
  if (!display) return nullptr;
  int x = 0, y = 0;
  if (argc == 1 && IsPointer(argv[0])) {
    auto* element = static_cast<WUXElement*>(argv[0]->value.pointer.address);
    if (!element) return NewNumberValue(0);
    DebugOver(1, "<IntWIZMoveCursor: WUXElement = %s>\n", element->GetName() ? element->GetName() : "");
    int ex = 0, ey = 0;
    if (!element->GetDisplayOffsets(&ex, &ey) || (ex <= 0 && ey <= 0)) return NewNumberValue(0);
    const XOMRect r = element->GetRect();
    x = ex + r.width / 2;
    y = ey + r.height / 2;
  } else if (argc == 2 && IsNumber(argv[0]) && IsNumber(argv[1])) {
    x = static_cast<int>(argv[0]->value.number);
    y = static_cast<int>(argv[1]->value.number);
  } else {
    ScriptError(600,
                "Illegal argument to WIZMoveCursor()\nExpecting a pointer to WUXElement, or\nthe new x and y "
                "coordinates for the\ncursor.\n");
    return nullptr;
  }
  int cx = 0, cy = 0;
  display->GetCursorPos(&cx, &cy);
  int64_t pause = 0;
  const std::vector<WIZCursorPosition> path = WIZCursorPath(cx, cy, x, y, &pause);
  for (size_t i = 0; i < path.size(); ++i) {
    display->MoveCursor(path[i].x, path[i].y);
    if (i + 1 < path.size()) USleep(static_cast<int>(pause));
  }
  return NewNumberValue(0);
}

VORNNode* WIZGetDisplayXSize(int, VORNNode**) {
  WUXDisplay* display = DisplayOrError();
  return NewNumberValue(display ? display->GetRect().width : 0);
}
VORNNode* WIZGetDisplayYSize(int, VORNNode**) {
  WUXDisplay* display = DisplayOrError();
  return NewNumberValue(display ? display->GetRect().height : 0);
}

}  // namespace

std::vector<WIZCursorPosition> WIZCursorPath(int cx, int cy, int x, int y, int64_t* pause) {
  const int dx = x - cx, dy = y - cy;
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  double wait = distance > 0 ? 2.5 / distance * 1000000.0 : 0.0;
  double sx = 0, sy = 0;
  int n = 0;
  if (std::abs(dx) >= std::abs(dy)) {
    sx = dy != 0 ? static_cast<double>(dx) / std::abs(dy) : 0.0;
    sy = Sign(dy);
    n = std::abs(dy);
  } else {
    sy = dx != 0 ? static_cast<double>(dy) / std::abs(dx) : 0.0;
    sx = Sign(dx);
    n = std::abs(dx);
  }
  if (n <= kShortMove) {
    sx *= 0.1;
    sy *= 0.1;
    wait *= 0.2;
  }
  std::vector<WIZCursorPosition> path;
  for (double px = sx, py = sy; Short(px, dx) && Short(py, dy); px += sx, py += sy)
    path.push_back({cx + static_cast<int>(px), cy + static_cast<int>(py)});
  path.push_back({x, y});
  if (pause) *pause = static_cast<int64_t>(wait);
  return path;
}

void VORNRegisterWizardIntrinsics() {
  // Once per start of the language: a shutdown takes the names away.
  static int done = -1;
  if (done == VORNStartNumber()) return;
  done = VORNStartNumber();
  AddIntrinsic("WIZMoveCursor", WIZMoveCursor, "!*n");
  AddIntrinsic("WIZGetDisplayXSize", WIZGetDisplayXSize, "");
  AddIntrinsic("WIZGetDisplayYSize", WIZGetDisplayYSize, "");
}

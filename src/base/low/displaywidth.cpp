// The display-width hook: kept atomically, since a driver may ask from any
// thread while the window layer installs it.
#include "base/low/displaywidth.h"

#include <atomic>

namespace {

std::atomic<IMPDisplayWidthHook> gDisplayWidth{nullptr};

}  // namespace

IMPDisplayWidthHook IMPSetDisplayWidthHook(IMPDisplayWidthHook hook) { return gDisplayWidth.exchange(hook); }

int IMPDisplayWidth() {
  const IMPDisplayWidthHook hook = gDisplayWidth.load();
  const int width = hook ? hook() : 0;
  return width > 0 ? width : 0;
}

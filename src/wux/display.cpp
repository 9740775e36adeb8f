#include "wux/display.h"

#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "wux/window.h"

WUXDisplay* WUXDisplay::defaultDisplay = nullptr;

namespace {
WUXDisplayOpener gOpener = nullptr;
}  // namespace

WUXDisplayOpener WUXSetDisplayOpener(WUXDisplayOpener opener) {
  WUXDisplayOpener former = gOpener;
  gOpener = opener;
  return former;
}

WUXDisplay* WUXGetFirstDisplay() { return WUXDisplay::GetDefaultDisplay(); }

WUXDisplay::WUXDisplay(const char* name, const WUXResList& resources) : WUXParent(nullptr, name) {
  // The display stays among the hidden root's children, but answers no
  // parent, and is its own display.
  parent = nullptr;
  display = this;
  instance = resources.GetPtr(wuxWINInstance, nullptr);
  showToolTip = resources.GetInt(wuxShowToolTip, 0);
  const char* displayName = static_cast<const char*>(resources.GetPtr(wuxDisplayName, nullptr));
  if (!displayName) displayName = IMPGetEnv("DISPLAY");
  const int depth = resources.GetInt(wuxDepth, -1);
  if (gOpener) gOpener(this, displayName, depth);
  defaultMargin = width < 1024 ? 3 : 6;
  if (!defaultDisplay) defaultDisplay = this;
}

WUXDisplay::~WUXDisplay() {
  DebugOver(2, "<Destroy %s>\n", name);
  DestroyChildren();
  if (WUXParent* root = WUXGetRoot()) root->RemoveElement(this);
  // Nothing may reach a display that is gone as the default display.
  if (defaultDisplay == this) defaultDisplay = nullptr;
  WUXWindow::FreeModalStack();
}

// The OpenGL pixmap's element half: its resources, the realisation checks
// of its OpenGL members and its refresh.
#include "wux/glpixmap.h"

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/widget.h"
#include "wux/window.h"

namespace {
WUXResList* gGLPixmapDefaults = nullptr;
}  // namespace

void WUXGLPixmap::CleanupDefaults() {
  delete gGLPixmapDefaults;
  gGLPixmapDefaults = nullptr;
}

WUXGLPixmap::WUXGLPixmap(WUXParent* parent, const char* name, const WUXResList& resources) : WUXParent(parent, name) {
  if (!gGLPixmapDefaults) gGLPixmapDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxResizable, 3);
  ownResources.AttachResList(gGLPixmapDefaults);
  resources.SetupCallbacks(this);
  WUXTakeHint(this, resources);
  ownResources.CopyInt(resources, wuxResizable);
  width = resources.GetInt(wuxXSize, 1);
  height = resources.GetInt(wuxYSize, 1);
  WUXPlaceWidget(this, resources, 0, &x, &y, &width, &height);
  openGLInfo = resources.GetPtr(wuxOpenGLInfo, nullptr);
}

WUXGLPixmap::~WUXGLPixmap() {
  if (IsRealized()) NTVDestroy();
}

XOMColor WUXGLPixmap::NTVGetBackground() {
  WUXWindow* w = GetWindow();
  if (w) return w->GetBackground();
  return XOMColor(0, 0, 0);
}

void WUXGLPixmap::SendRecordableEvent(XOMEvent* event) { XOMEvObject::SendRecordableEvent(event); }

void WUXGLPixmap::MakeCurrent() {
  if (!IsRealized()) IMPError(-1, IMP_FATAL, "%s", "The pixmap must be realized before it can be made current.\n");
  NTVMakeCurrent();
}

void WUXGLPixmap::SwapBuffers() {
  if (!IsRealized()) IMPError(-1, IMP_FATAL, "%s", "The pixmap must be realized before its buffers can be swapped.\n");
  NTVSwapBuffers();
}

void WUXGLPixmap::Refresh() {
  DebugOver(3, "<WUXGLPixmap::Refresh()>\n");
  SendEvent(new WUXExposeEvent);
}

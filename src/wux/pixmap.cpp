// The pixmap's construction, its native half reached through the table
// the native layer installs, the passing of its events to its regions, and
// the copy from back to front, scrolling and reading its picture.
#include "wux/pixmap.h"

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "wux/events.h"
#include "wux/region.h"
#include "wux/window.h"

namespace {

// Shared by all pixmaps and held by pointer, so the installed table must stay alive while pixmaps
// use it.
const WUXPixmapHooks* gNative = nullptr;
WUXResList* gPixmapDefaults = nullptr;

}  // namespace

const WUXPixmapHooks* WUXSetPixmapHooks(const WUXPixmapHooks* native) {
  const WUXPixmapHooks* former = gNative;
  gNative = native;
  return former;
}

void WUXPixmap::CleanupDefaults() {
  delete gPixmapDefaults;
  // A null pointer makes the next pixmap build the defaults again.
  gPixmapDefaults = nullptr;
}

WUXPixmap::WUXPixmap(WUXParent* parent, const char* name, const WUXResList& resources) : WUXParent(parent, name) {
  // Built by the first pixmap and attached to each one's own resources.
  if (!gPixmapDefaults) gPixmapDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxResizable, 3);
  ownResources.AttachResList(gPixmapDefaults);
  resources.SetupCallbacks(this);
  if (resources.Exist(wuxHintText))
    SetHintText(NLSLookup(static_cast<const char*>(resources.GetPtr(wuxHintText, nullptr))));
  resources.SetupColors(this);
  backingStore = resources.GetInt(wuxBackingStore, 0);
  doubleBuffer = resources.GetInt(wuxDoubleBuffer, 0);
  clearOnExpose = resources.GetInt(wuxClearOnExpose, 1);
  ownResources.CopyInt(resources, wuxResizable);
  // Without size keys a pixmap measures 1 by 1, not 0.
  width = resources.GetInt(wuxXSize, 1);
  height = resources.GetInt(wuxYSize, 1);
  int nx, ny;
  resources.SetupGeometry(this, &nx, &ny, &width, &height);
  x = nx;
  y = ny;
  ownResources.SaveGeometry(resources);
  // The parent recomputes its size from its children's extents, so this waits until position and
  // size are stored.
  if (this->parent) this->parent->RecomputeSize();
  // Only the pointer is kept. Being non-null is what makes IsOpenGLEnabled answer yes and sends
  // GetImage to the OpenGL reader.
  openGLInfo = resources.GetPtr(wuxOpenGLInfo, nullptr);
}

WUXPixmap::~WUXPixmap() {
  DebugOver(3, "<Destroy %s>\n", name);
  // Each context takes itself off the list as it goes.
  while (contexts.GetCount() > 0) {
    // Index 0 is read afresh each turn because deleting a context shortens the list. The contexts
    // go before the native half they draw into.
    auto* context = static_cast<WUXDrawContext*>(contexts[0]);
    if (!context) break;
    delete context;
  }
  // NTVDestroy does not test the record itself, so the test is made here, and the record is
  // cleared only after the hook has run.
  if (IsRealized()) NTVDestroy();
  native = nullptr;
}

void WUXPixmap::NTVRealize() {
  if (gNative && gNative->realize) gNative->realize(this);
}

void WUXPixmap::NTVDestroy() {
  if (gNative && gNative->destroy) gNative->destroy(this);
}

void WUXPixmap::NTVChangeGeometry() {
  if (!IsRealized()) return;
  if (gNative && gNative->changeGeometry) gNative->changeGeometry(this);
  // The children follow once the pixmap's own native side has its new geometry, and they do so
  // even without a hook. For areas this step is left to the hook.
  ChangeGeometry();
}

void WUXPixmap::NTVSetVisible() {
  if (IsRealized() && gNative && gNative->setVisible) gNative->setVisible(this);
}

void WUXPixmap::NTVSetSensitive() {
  if (IsRealized() && gNative && gNative->setSensitive) gNative->setSensitive(this);
}

XOMColor WUXPixmap::NTVGetBackground() {
  WUXWindow* w = GetWindow();
  // A pixmap takes the background of the window around it. Where there is none, or GetWindow
  // answers the pixmap itself, black is used.
  if (w && w != static_cast<WUXElement*>(this)) return w->GetBackground();
  return XOMColor(0, 0, 0);
}

void WUXPixmap::ChangeGeometry() {
  // Walks the live array and not a copy; the count is read again at each step, and null entries
  // are skipped.
  for (int i = 0; i < children.GetCount(); ++i)
    if (WUXElement* child = children[i]) child->NTVChangeGeometry();
}

void WUXPixmap::SendRecordableEvent(XOMEvent* event) {
  if (!event) return;
  // Without children no duplicate is needed, and the event goes straight to the base class.
  if (children.GetCount() == 0) {
    XOMEvObject::SendRecordableEvent(event);
    return;
  }
  // Duplicated before the event is handed on, since the original is not touched after the base
  // class has had it. The regions get the copy, which is deleted here once they are done.
  XOMEvent* copy = event->Duplicate();
  XOMEvObject::SendRecordableEvent(event);
  PropogateWUXEvents(copy);
  delete copy;
}

void WUXPixmap::PropogateWUXEvents(XOMEvent* event) {
  // A hidden pixmap passes nothing to its regions, though its own callbacks have already had the
  // event.
  if (!visible || !event) return;
  // A region's callback may add or remove regions: walk a copy.
  WUXArray regions = children;
  for (int i = 0; i < regions.GetCount(); ++i) {
    WUXElement* child = regions[i];
    // Membership is tested by address before the cast, which would otherwise look into a region
    // destroyed by an earlier callback.
    if (!children.IsMember(child) || !child) continue;
    // Classes built on regions (tool buttons) answer indexes of their own.
    if (auto* region = dynamic_cast<WUXRegion*>(child)) region->PropogateWUXEvents(event);
  }
}

void WUXPixmap::BackToFront(int srcX, int srcY, int dstX, int dstY, int, int) {
  // A pixmap that has only a backing store returns here: the copy is made for double buffering
  // alone.
  if (!doubleBuffer || !IsRealized()) return;
  if (gNative && gNative->backToFront) gNative->backToFront(this, srcX, srcY, dstX, dstY);
}

void WUXPixmap::ScrollWindow(int dx, int dy) {
  if (IsRealized() && gNative && gNative->scrollWindow) gNative->scrollWindow(this, dx, dy);
}

WUXImage* WUXPixmap::GetImage(WUXImageFormat format, int px, int py, int pwidth, int pheight) {
  // OpenGL pixmaps are served first and need no hook table. The others answer null when no
  // getImage hook is installed.
  if (IsRealized() && IsOpenGLEnabled()) return NTVGetImageGL(format, px, py, pwidth, pheight);
  if (!IsRealized() || !gNative || !gNative->getImage) return nullptr;
  return gNative->getImage(this, format, px, py, pwidth, pheight);
}

void WUXPixmap::MakeCurrent() {
  // Realisation is checked before the native call, which needs the native half.
  if (!IsRealized()) IMPError(-1, IMP_FATAL, "%s", "The pixmap must be realized before it can be made current.\n");
  NTVMakeCurrent();
}

void WUXPixmap::SwapBuffers() {
  if (!IsRealized()) IMPError(-1, IMP_FATAL, "%s", "The pixmap must be realized before its buffers can be swapped.\n");
  NTVSwapBuffers();
}

void WUXPixmap::SetGLOrtho(int x, int y, int width, int height, double zNear, double zFar) {
  // Raises an error on an unrealised pixmap in the same way as MakeCurrent and SwapBuffers.
  if (!IsRealized()) IMPError(-1, IMP_FATAL, "%s", "The pixmap must be realized before its projection can be set.\n");
  NTVSetGLOrtho(x, y, width, height, zNear, zFar);
}

void WUXPixmap::Refresh(int swap) { NTVRefresh(swap); }

WUXImage* WUXPixmap::GetLeftImage(WUXImageFormat format, int x, int y, int width, int height) {
  // Passes the request straight on; the tests GetImage makes first are not repeated here.
  return NTVGetLeftImageGL(format, x, y, width, height);
}

WUXImage* WUXPixmap::GetRightImage(WUXImageFormat format, int x, int y, int width, int height) {
  return NTVGetRightImageGL(format, x, y, width, height);
}

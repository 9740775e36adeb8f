// The operations of the legacy image-window machinery, as it installs
// them, with what each does before it has.
#include "cv/viewer/imagewindow.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/gdbfrmts/cml/cml.h"
#include "base/low/imptrapcall.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycoords.h"
#include "cv/viewer/legacycounter.h"
#include "cv/viewer/legacyload.h"
#include "cv/viewer/legacyplanes.h"
#include "cv/viewer/legacyvectors.h"
#include "gearkit/wuevents.h"

namespace {

// Sends calls on image windows, contexts, planes, counters and vector trees to an installed
// function where the table has one, and to built-in legacy code otherwise. The table is shared and
// is looked up at each call, so installing another one also changes what happens to handles made
// earlier. Its createContext entry has a second meaning: once it is set, a context handle is no
// longer a legacy context, and functions that would cast it do nothing unless their own entry is
// set. The last functions, for zoom, view and queued events, work without the table.
ImageWindowOps gOps = {};

}  // namespace

// Copies the table, so the caller's need not stay alive, and null empties it. The returned copy
// can be passed back in to restore the earlier operations.
ImageWindowOps SetImageWindowOps(const ImageWindowOps* ops) {
  ImageWindowOps previous = gOps;
  gOps = ops ? *ops : ImageWindowOps{};
  return previous;
}

// Without installed operations: a memory data set whose channels are the
// planes of the legacy context of the name, read and written in place.
FILE* OpenContextFile(const char* name, const char* access) {
  if (gOps.openContextFile) return gOps.openContextFile(name, access);
  // With createContext installed, the name need not belong to a legacy context, so none is looked
  // up.
  if (gOps.createContext || !name) return nullptr;
  Context_t* context = FindContext(name);
  if (!context || context->planeCount < 1 || context->width < 1 || context->height < 1) return nullptr;
  // Each plane needs pixels and the type of the first one, since the data set is created with a
  // single type for its channels.
  for (const ImageData_t* plane : context->planes)
    if (!plane || !plane->pixels || plane->dataType != context->planes[0]->dataType) return nullptr;
  FILE* fp = nullptr;
  IMPTrapCallHere([&] {
    CMLRegister();
    const int type = context->planes[0]->dataType;
    fp = CMLCreate(name, context->width, context->height, context->planeCount, type, nullptr);
    const int bytes = context->planes[0]->BytesPerPixel();
    // File channels count from 1 and planes from 0. The step from line to line is in bytes: 1024
    // for a width of 512 with 2-byte pixels. The channels point at the context's own pixels, so
    // the context has to outlive the file.
    for (int p = 0; fp && p < context->planeCount; ++p)
      CMLSetChanInfo(fp, p + 1, type, context->planes[static_cast<size_t>(p)]->pixels, bytes,
                     int64_t{bytes} * context->width, 0);
  });
  return fp;
}

void GetBitmapRow(ImageWindow_t* window, int plane, int row, int width, uint8_t* buffer) {
  if (gOps.getBitmapRow) {
    gOps.getBitmapRow(window, plane, row, width, buffer);
    return;
  }
  // One bit per pixel, rounded up to whole bytes: a width of 10 clears 2 bytes. With nothing
  // installed the row reads as all zero.
  if (buffer && width > 0) std::memset(buffer, 0, static_cast<size_t>(width + 7) / 8);
}

void OverlayDeferredRedraw(int raised) {
  if (gOps.overlayDeferredRedraw) gOps.overlayDeferredRedraw(raised);
}

void CounterSetValue(Counter_t* counter, double value) {
  if (gOps.counterSetValue) {
    gOps.counterSetValue(counter, value);
    return;
  }
  // A counter of operations installed before, now gone, is not ours to use.
  if (!IsLegacyCounter(counter)) return;
  // The call below takes no counter and works on the current one, so this one has to be made
  // current first; it stays current afterwards.
  SetCurrentCounter(counter);
  CounterSetValue(value);
}

// The parent only matters to an installed function; the legacy counter takes just the title.
Counter_t* CreateCounter(void* parent, const char* title) {
  return gOps.createCounter ? gOps.createCounter(parent, title) : CreateLegacyCounter(title);
}

int CompactVectorArrays(int* count, double** vertices, int* vertexCounts, int* types, int* groups, int* attributes) {
  return gOps.compactVectorArrays ? gOps.compactVectorArrays(count, vertices, vertexCounts, types, groups, attributes)
                                  : CompactVectorShapes(count, vertices, vertexCounts, types, groups, attributes);
}

// The built-in branch takes the tree for one of its own nodes, so this entry and rebuildVectorTree
// belong together: a tree has to be freed by the side that built it.
void FreeVectorTree(void* tree) {
  if (gOps.freeVectorTree)
    gOps.freeVectorTree(tree);
  else
    DestroyVectorTree(static_cast<VectorTreeNode_t*>(tree));
}

void RebuildVectorTree(VectorData_t* set) {
  if (gOps.rebuildVectorTree)
    gOps.rebuildVectorTree(set);
  else
    BuildVectorTree(set);
}

// Without installed operations a context handle is one of the legacy
// contexts.
ImageContext_t* CreateImageContext(const char* name, int width, int height, int planes) {
  if (gOps.createContext) return gOps.createContext(name, width, height, planes);
  return reinterpret_cast<ImageContext_t*>(CreateNamedContext(name, width, height, planes));
}

void DestroyImageContext(ImageContext_t* context) {
  if (!context) return;
  if (gOps.destroyContext)
    gOps.destroyContext(context);
  else if (!gOps.createContext)
    SendDestroy(reinterpret_cast<Context_t*>(context));
}

XOMEvObject* ImageContextPlane(ImageContext_t* context, int plane) {
  if (!context) return nullptr;
  if (gOps.contextPlane) return gOps.contextPlane(context, plane);
  if (gOps.createContext) return nullptr;
  const Context_t* c = reinterpret_cast<Context_t*>(context);
  // Planes count from 0, and an index outside the context's planes gives null.
  return plane >= 0 && plane < static_cast<int>(c->planes.size()) ? c->planes[static_cast<size_t>(plane)] : nullptr;
}

void TieImageToGun(ImageWindow_t* window, ImageContext_t* context, int plane, int gun) {
  if (!window || !context) return;
  if (gOps.tieImageToGun) {
    gOps.tieImageToGun(window, context, plane, gun);
    return;
  }
  // The cast to ImageData_t holds because only legacy contexts reach it. A plane that does not
  // exist leaves the gun as it was.
  if (auto* p = static_cast<ImageData_t*>(gOps.createContext ? nullptr : ImageContextPlane(context, plane)))
    TieImageToGun(window, p, nullptr, gun);
}

void ReleaseGun(ImageWindow_t* window, int gun) {
  if (!window) return;
  if (gOps.releaseGun)
    gOps.releaseGun(window, gun);
  else
    UntieImageFromGun(window, gun);
}

XOMEvObject* GunPlane(ImageWindow_t* window, int gun) {
  if (!window) return nullptr;
  if (gOps.gunPlane) return gOps.gunPlane(window, gun);
  // Guns count from 1 and the array from 0, so gun 1 is guns[0]; numbers outside 1 to 3 give null.
  return gun >= 1 && gun <= 3 ? window->guns[gun - 1] : nullptr;
}

// Without installed operations the context is a legacy one and a load
// request of its own reads the channels into its planes.
int LoadContextImage(ImageContext_t* context, FILE* file, int count, const int* channels, const XOMRect* source,
                     const XOMRect* target, int flags, Counter_t* monitor) {
  if (!context || !file) return 0;
  if (gOps.loadImage) return gOps.loadImage(context, file, count, channels, source, target, flags, monitor);
  if (gOps.createContext || count < 1 || !channels) return 0;
  LoadPanel_t* request = CreateLoadPanel(reinterpret_cast<Context_t*>(context), LOAD_IMAGE_CHANNELS, 0);
  request->file = file;
  // Channels beyond the request's entries are left out: five channels for three entries load the
  // first three.
  const int planes = std::min(count, static_cast<int>(request->entries.size()));
  for (int i = 0; i < planes; ++i) request->entries[static_cast<size_t>(i)] = channels[i];
  // Local copies, because the request wants pointers it may write through while the caller's
  // rectangles are const. A null rectangle is passed on as null.
  XOMRect from = source ? *source : XOMRect();
  XOMRect to = target ? *target : XOMRect();
  request->sourceWindow = source ? &from : nullptr;
  request->destinationWindow = target ? &to : nullptr;
  request->counter = monitor;
  if (request->load) request->load(request);
  // The pointers lead to locals of this function and the request may still exist after it returns,
  // so they are cleared before it is told to go.
  request->sourceWindow = request->destinationWindow = nullptr;
  SendDestroy(request);
  // Says that the request was run, not that the channels were read.
  return 1;
}

namespace {

// Installed operations may hand out planes of another class, so the name is checked before the
// cast. Null and other classes give null.
ImageData_t* AsPlane(XOMEvObject* object) {
  return object && std::strcmp(object->GetClassName(), "ImageData_t") == 0 ? static_cast<ImageData_t*>(object)
                                                                           : nullptr;
}

}  // namespace

uint8_t* PlaneLUT(XOMEvObject* plane) {
  if (!plane) return nullptr;
  if (gOps.planeLUT) return gOps.planeLUT(plane);
  ImageData_t* p = AsPlane(plane);
  return p ? p->lut : nullptr;
}

uint8_t* GunLUT(ImageWindow_t* window, int gun) {
  if (!window) return nullptr;
  if (gOps.gunLUT) return gOps.gunLUT(window, gun);
  return gun >= 1 && gun <= 3 ? window->gunTables[gun - 1] : nullptr;
}

void PlaneHistogram(XOMEvObject* plane, const XOMRect* rect, uint32_t bins[256], double* min, double* max) {
  // The results are cleared first, so a null plane or one of another class gives an empty
  // histogram with a range of 0 to 0.
  std::memset(bins, 0, 256 * sizeof(uint32_t));
  *min = *max = 0;
  if (!plane) return;
  if (gOps.planeHistogram) {
    gOps.planeHistogram(plane, rect, bins, min, max);
    return;
  }
  ImageData_t* p = AsPlane(plane);
  if (!p) return;
  int32_t counts[256];
  float lo, hi;
  // No rectangle means the whole plane.
  XOMRect area = rect ? *rect : XOMRect(0, 0, p->width, p->height);
  ComputePlaneHistogram(p, nullptr, 0, counts, &lo, &hi, &area);
  for (int i = 0; i < 256; i++) bins[i] = static_cast<uint32_t>(counts[i]);
  *min = lo;
  *max = hi;
}

int SetPlaneRange(XOMEvObject* plane, double min, double max) {
  if (!plane) return 0;
  if (gOps.setPlaneRange) return gOps.setPlaneRange(plane, min, max);
  ImageData_t* p = AsPlane(plane);
  // Compared as float, the type the range is kept in. A double such as 0.1 would differ from its
  // stored float each time and count as a change; the result is 1 only for a real one.
  if (!p || (p->rangeMin == static_cast<float>(min) && p->rangeMax == static_cast<float>(max))) return 0;
  p->rangeMin = static_cast<float>(min);
  p->rangeMax = static_cast<float>(max);
  return 1;
}

void BuildStretch(int kind, const uint32_t bins[256], uint8_t lut[256]) {
  if (gOps.buildStretch) {
    gOps.buildStretch(kind, bins, lut);
    return;
  }
  int32_t counts[256];
  // The legacy code counts in signed numbers, so larger counts are capped: 3,000,000,000 becomes
  // 2,147,483,647 and does not turn negative.
  for (int i = 0; i < 256; i++) counts[i] = static_cast<int32_t>(std::min<uint32_t>(bins[i], INT32_MAX));
  ComputeEnhancementLUT(kind, counts, lut);
}

// A window with its own zoomQuery answers for itself. Otherwise the factor comes from the widths
// of window and view, and a missing window or an empty width gives 1.
int ImageWindowSubsampleFactor(ImageWindow_t* window) {
  if (!window) return 1;
  if (window->zoomQuery) return window->zoomQuery(window);
  // A window whose pixmap size nobody set is as large as its image.
  const int windowWidth = window->windowWidth > 0 ? window->windowWidth : window->width;
  const int windowHeight = window->windowHeight > 0 ? window->windowHeight : window->height;
  if (window->view.width <= 0 || windowWidth <= 0) return 1;
  // Whole-number division: a window 400 high with a view 500 high gives 0, so the result is 0 and
  // the widths are not looked at.
  if (window->view.height > 0 && windowHeight / window->view.height < 1) return 0;
  return ZoomLadder(windowWidth, window->view.width);
}

void ClampRectToImage(const ImageWindow_t* window, XOMRect* rect) {
  ClampRectToImage(rect, window->width, window->height);
}

// Leaves the view alone while the cursor is inside a border of one eighth: with a view from 0 to
// 800 that is x from 100 up to but not including 700. At 750 the view is centred on the cursor and
// starts at 350, before it is clamped to the image.
int RecentreViewOnCursor(ImageWindow_t* window) {
  XOMRect& view = window->view;
  const double marginX = view.width / 8.0, marginY = view.height / 8.0;
  const double x = window->cursor[0], y = window->cursor[1];
  if (x >= view.x + marginX && x < view.x + view.width - marginX && y >= view.y + marginY &&
      y < view.y + view.height - marginY)
    return 0;
  XOMRect moved(static_cast<int>(x) - view.width / 2, static_cast<int>(y) - view.height / 2, view.width, view.height);
  ClampRectToImage(window, &moved);
  // At the edge of the image clamping can bring the view back to where it was; then nothing has
  // changed and no event is sent.
  if (moved.x == view.x && moved.y == view.y) return 0;
  view = moved;
  // Sent after the view is stored, so that a receiver reads the new position.
  window->SendEvent(new WViewChangeEvent(window));
  return 1;
}

void DropQueuedEvents(int code, XOMEvObject* source, XOMEvObject* target) {
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  if (!dispatcher) return;
  // The fetched events and the container are this function's to delete: first the events one by
  // one, then the container that held them.
  XOMContainer* queued = dispatcher->FetchMatchingEvents(EvAny, code, source, target, nullptr, nullptr);
  if (!queued) return;
  XOMIter it;
  for (XOMObject* o = it.Start(queued); o; o = it.Next()) delete static_cast<XOMEvent*>(o);
  delete queued;
}

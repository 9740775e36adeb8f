// What the viewer windows ask of the legacy image-window machinery, which
// arrives with the printing and image-window work: the window's record of
// its in-memory planes and vectors, its progress counters and the few
// operations on its named contexts and vector sets. Until that machinery installs its operations, a
// context does not open and rows read as zero.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/xom/color.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/legacygeoref.h"
#include "platform/export/zyqapi.h"

// One image plane of a window: its pixel type (a data type of the data
// access layer) and its lookup table.
struct ImagePlane_t {
  int pixelType = 1;
  uint8_t lut[256] = {};
};

// A vector segment held in memory for a context and drawn over its
// windows: per shape its vertex count, kind (2 point, 1 line), group and
// attribute values passed through to files unchanged and its first vertex
// (x, y pairs in the context's pixel coordinates, in the vertex buffer);
// and the search tree over the shapes.
struct VectorData_t : public XOMEvObject {
  const char* GetClassName() const override { return "VectorData_t"; }

  char* description = nullptr;
  SourceDesc_t source;
  Georef_t georef;
  int count = 0;
  int capacity = 0;
  XOMColor colour{255, 255, 255};
  // Of all vertices, in context pixels.
  double bounds[4] = {0, 0, 0, 0};
  int* vertexCounts = nullptr;
  int* types = nullptr;
  int* groups = nullptr;
  int* attributes = nullptr;
  double** vertices = nullptr;
  // Vertex buffer: room and bytes used, then x, y doubles.
  int64_t bufferCapacity = 0;
  int64_t bufferUsed = 0;
  double* buffer = nullptr;
  // The root VectorTreeNode_t, or null.
  void* tree = nullptr;
  int treeDepth = 0;
  int lineWidth = 1;
  char* name = nullptr;
  int attachCount = 0;
};

// A vector layer of a file that a window shows.
struct VectorRef_t {
  FILE* file = nullptr;
  int layer = 0;
};

// A legacy image window as the save requests read it: the name of its
// planes' context, the file it views, the size of its memory image, its
// image and bitmap planes, its pseudo-colour table, its vector sets and
// the vector layers it shows.
// A named memory image of planes that a window's guns show; the
// machinery's own.
struct ImageContext_t;
class ImageData_t;
class GraphicData_t;
struct PMHPreferPixmap;
class WUXParent;
class WUXPixmap;
class WUXDrawContext;

class GDBVecData;
class GDBVecView;

struct ImageWindow_t : public XOMEvObject {
  const char* GetClassName() const override { return "ImageWindow_t"; }
  ~ImageWindow_t() override;

  std::string name;
  FILE* file = nullptr;
  int width = 0;
  int height = 0;
  std::vector<ImagePlane_t> planes;
  int bitmapPlanes = 0;
  uint8_t pct[768] = {};
  std::vector<VectorData_t*> vectorSets;
  std::vector<VectorRef_t> vectorRefs;

  // The part of the memory image shown and the primary cursor, both in
  // memory-image pixels.
  XOMRect view;
  double cursor[2] = {0, 0};
  double secondaryCursor[2] = {0, 0};
  // Per cursor, primary (0) and secondary (1): shown, and in which colour.
  int cursorVisible[2] = {1, 0};
  XOMColor cursorColour[2] = {{255, 255, 255}, {127, 127, 127}};
  int cursorsSuppressed = 0;
  int pointerIsCursor = 0;
  // While set nothing is drawn into the window.
  int drawingHeld = 0;
  // Draws a cursor in place of the crosses when set.
  void (*drawCursor)(ImageWindow_t* window, int which) = nullptr;
  int panDisabled = 0;
  // The vector data shown over the image, in drawing order, while shown.
  std::vector<GDBVecData*> vecData;
  int showsVectors = 1;
  // Draws a view's vectors in place of the plain drawing when set.
  void (*specialVectorRepaint)(GDBVecView* view, const XOMRect* rect, void* buffers) = nullptr;
  // Set while channels load into the window's planes: cursors are then
  // repainted rather than drawn.
  int loading = 0;
  // Display mode: 1 shows three planes on the red, green and blue guns, 3
  // one plane through a colour table.
  int mode = 1;
  // Bit 0x80: a multi-level window serves the window.
  int flags = 0;
  // Set by a multi-level window: a zoom factor asked for (0 the overview,
  // -10 one step in, -20 one step out) and the factor shown (0 the
  // overview).
  void (*zoomRequest)(ImageWindow_t* window, int factor) = nullptr;
  int (*zoomQuery)(ImageWindow_t* window) = nullptr;
  // How large the user may make the memory image, and in which steps.
  int resizeLimit[2] = {0, 0};
  int resizeStep[2] = {1, 1};

  // The pixmap's size; the view is the part of the image it shows.
  int windowWidth = 0;
  int windowHeight = 0;
  Georef_t* georef = nullptr;
  // The planes on the red, green and blue guns, the bit planes shown (bit
  // i for plane i + 1) and the optional per-gun tables (null: the plane's).
  ImageData_t* guns[3] = {nullptr, nullptr, nullptr};
  GraphicData_t* graphicData = nullptr;
  int bitMask = 0;
  uint8_t* gunTables[3] = {nullptr, nullptr, nullptr};
  // Overlay colours of bit planes 1 to 8 and 9 to 16, as display pixels.
  std::vector<uint32_t> overlayLow;
  std::vector<uint32_t> overlayHigh;
  // The display's pixel layout the composition writes.
  PMHPreferPixmap* pixelFormat = nullptr;
  // Set by the composition: what it placed last (window pixels, packed
  // rows of the display's layout).
  std::vector<uint8_t> placed;
  XOMRect placedRect;
  int repaintQueued = 1;
  // Called in order for every repaint with a rectangle of window pixels.
  std::vector<void (*)(ImageWindow_t*, const XOMRect*)> repaintFunctions;
  // Where the window draws, when it has a pixmap of its own.
  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* drawContext = nullptr;
  // Minimum and maximum pixmap sizes; -1: no maximum.
  int minWidth = 1, maxWidth = -1, minHeight = 1, maxHeight = -1;

  void SetResizeConstraints(int maximumWidth, int maximumHeight, int minimumWidth, int minimumHeight);
};

// Gun 1 red, 2 green, 3 blue, 4 all three. The handler (ImageWindowManage
// when null) follows the plane and its georeferencing.
ZYQ_API void TieImageToGun(ImageWindow_t* window, ImageData_t* plane, XOMEventCallback handler, int gun);
ZYQ_API void UntieImageFromGun(ImageWindow_t* window, int gun);
// The window's handler of its planes' and its own events.
ZYQ_API void ImageWindowManage(XOMEvent* event);
// Registers the window's handlers on itself and its georeferencing and
// the standard repaint; the window is of the size given.
ZYQ_API void ImageWindowInit(ImageWindow_t* window, const char* name, int width, int height);
// A window with a pixmap of the size at (x, y) in the parent, drawing 32-bit
// true colour unless a pixel format is set on it; its exposures repaint it.
ZYQ_API ImageWindow_t* CreateImageWindow(WUXParent* parent, int flags, const char* name, int width, int height, int x,
                                         int y);
// The living window whose toolkit pixmap is the element, or null.
ZYQ_API ImageWindow_t* FindImageWindowForPixmap(const XOMEvObject* pixmap);
// Repaints a rectangle of window pixels, or (-1, -1, -1, -1) the whole.
ZYQ_API void RepaintImageWindow(ImageWindow_t* window, const XOMRect* rect);
// The zoom factor after one step in (1) or out (0) from the given one.
ZYQ_API int ImageWindowZoomStep(int factor, int in);
// Steps the window's zoom in or out, through its zoom function when set.
ZYQ_API void ImageWindowZoom(ImageWindow_t* window, int in);

// A progress counter with its monitor window.
struct Counter_t;

struct ImageWindowOps {
  // A raw file over the window's planes, opened with access "r" or "r+",
  // closed with GDBClose; null when the context does not exist.
  FILE* (*openContextFile)(const char* name, const char* access);
  // Row `row` of bitmap plane `plane` (1-based) as packed bits, `width`
  // pixels, into the buffer.
  void (*getBitmapRow)(ImageWindow_t* window, int plane, int row, int width, uint8_t* buffer);
  // Raises (1) or lowers (0) the overlays' deferred-redraw flag.
  void (*overlayDeferredRedraw)(int raised);
  // A value of 1 or more closes the counter's monitor.
  void (*counterSetValue)(Counter_t* counter, double value);
  // A counter with its monitor window under the parent.
  Counter_t* (*createCounter)(void* parent, const char* title);
  // Drops the vectors without vertices or without a vertex array from the
  // parallel arrays; 1 when it removed any.
  int (*compactVectorArrays)(int* count, double** vertices, int* vertexCounts, int* types, int* groups,
                             int* attributes);
  void (*freeVectorTree)(void* tree);
  // The set's bounds and a new search tree.
  void (*rebuildVectorTree)(VectorData_t* set);

  // A memory image "name" of width x height pixels and `planes` planes,
  // and its end (which announces the end of its planes).
  ImageContext_t* (*createContext)(const char* name, int width, int height, int planes);
  void (*destroyContext)(ImageContext_t* context);
  // Plane `plane` (0-based) of a context: the source of its data-change
  // and lookup-table events; null past the last.
  XOMEvObject* (*contextPlane)(ImageContext_t* context, int plane);
  // Shows a plane of a context on gun 1 (red), 2 (green) or 3 (blue), and
  // lets a gun go.
  void (*tieImageToGun)(ImageWindow_t* window, ImageContext_t* context, int plane, int gun);
  void (*releaseGun)(ImageWindow_t* window, int gun);
  // The plane a gun shows; null when none.
  XOMEvObject* (*gunPlane)(ImageWindow_t* window, int gun);
  // Loads `count` file channels of the source rectangle into the target
  // rectangle of the context's planes, resampled; 1 on success.
  int (*loadImage)(ImageContext_t* context, FILE* file, int count, const int* channels, const XOMRect* source,
                   const XOMRect* target, int flags, Counter_t* monitor);
  // The lookup table of a plane, and the window's table for a gun (null
  // when the window keeps none).
  uint8_t* (*planeLUT)(XOMEvObject* plane);
  uint8_t* (*gunLUT)(ImageWindow_t* window, int gun);
  // A plane's 256-bin histogram over a rectangle with its data range.
  void (*planeHistogram)(XOMEvObject* plane, const XOMRect* rect, uint32_t bins[256], double* min, double* max);
  // Sets a plane's display range; 1 when it changed.
  int (*setPlaneRange)(XOMEvObject* plane, double min, double max);
  // Fills a lookup table from a histogram by stretch kind (2 linear, 3
  // equalised, 4 root).
  void (*buildStretch)(int kind, const uint32_t bins[256], uint8_t lut[256]);
};

// Installs the operations (null: none); answers the previous ones.
ZYQ_API ImageWindowOps SetImageWindowOps(const ImageWindowOps* ops);

ZYQ_API FILE* OpenContextFile(const char* name, const char* access);
ZYQ_API void GetBitmapRow(ImageWindow_t* window, int plane, int row, int width, uint8_t* buffer);
ZYQ_API void OverlayDeferredRedraw(int raised);
ZYQ_API void CounterSetValue(Counter_t* counter, double value);
ZYQ_API Counter_t* CreateCounter(void* parent, const char* title);
ZYQ_API int CompactVectorArrays(int* count, double** vertices, int* vertexCounts, int* types, int* groups,
                                int* attributes);
ZYQ_API void FreeVectorTree(void* tree);
ZYQ_API void RebuildVectorTree(VectorData_t* set);
ZYQ_API ImageContext_t* CreateImageContext(const char* name, int width, int height, int planes);
ZYQ_API void DestroyImageContext(ImageContext_t* context);
ZYQ_API XOMEvObject* ImageContextPlane(ImageContext_t* context, int plane);
ZYQ_API void TieImageToGun(ImageWindow_t* window, ImageContext_t* context, int plane, int gun);
ZYQ_API void ReleaseGun(ImageWindow_t* window, int gun);
ZYQ_API XOMEvObject* GunPlane(ImageWindow_t* window, int gun);
ZYQ_API int LoadContextImage(ImageContext_t* context, FILE* file, int count, const int* channels, const XOMRect* source,
                             const XOMRect* target, int flags, Counter_t* monitor);
ZYQ_API uint8_t* PlaneLUT(XOMEvObject* plane);
ZYQ_API uint8_t* GunLUT(ImageWindow_t* window, int gun);
ZYQ_API void PlaneHistogram(XOMEvObject* plane, const XOMRect* rect, uint32_t bins[256], double* min, double* max);
ZYQ_API int SetPlaneRange(XOMEvObject* plane, double min, double max);
ZYQ_API void BuildStretch(int kind, const uint32_t bins[256], uint8_t lut[256]);

// The zoom factor the window shows: its multi-level window's answer, else
// the memory image's width over the view's (at least 1).
ZYQ_API int ImageWindowSubsampleFactor(ImageWindow_t* window);
// The rectangle moved inside the window's memory image, shrunk to it when
// larger.
ZYQ_API void ClampRectToImage(const ImageWindow_t* window, XOMRect* rect);
// Moves the window's view so that it is centred on the cursor when the
// cursor lies within an eighth of the view from its edge or outside it; 1
// when the view moved, after which the window is told (WViewChangeEvent).
ZYQ_API int RecentreViewOnCursor(ImageWindow_t* window);
// Takes out the queued events of the code from the source to the target
// (null: any), so that a burst is answered once.
void DropQueuedEvents(int code, XOMEvObject* source, XOMEvObject* target);
ZYQ_API void SetImageWindowCursor(ImageWindow_t* window, int cursor, double x, double y);

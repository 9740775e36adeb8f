// The view of one legacy vector data in one image window: coordinates
// between window pixels and the data's georeferencing (reprojected when
// the systems differ), and the drawing of its shapes, highlights and
// active-vertex box into the window.
#pragma once

#include <vector>

#include "base/proj/projinfo.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "gearkit/legacygeoref.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBVertex;
struct ImageWindow_t;
class GDBVecData;

class ZYQ_API GDBVecView : public XOMEvObject {
 public:
  GDBVecView(GDBVecData* data, ImageWindow_t* window);
  ~GDBVecView() override;
  const char* GetClassName() const override { return "GDBVecView"; }

  void SyncGeoref();
  // Points are (x, y, z) triples; with copy a new array the caller frees,
  // else the given one converted in place.
  GDBVertex* WindowToGeoref(GDBVertex* points, int count, int copy);
  GDBVertex* GeorefToWindow(GDBVertex* points, int count, int copy);
  void ComputeWindowTransform();
  void WindowRectToGeoref(const XOMRect* rect, GDBVertex* minimum, GDBVertex* maximum);
  void ReprojectRectBounds(const XOMRect* rect, GDBVertex* minimum, GDBVertex* maximum);
  void Repaint(const XOMRect* rect, void* buffers);
  void DrawShapes(const int* ids, int count, int highlight);
  void MarkActiveVertex(const GDBVertex* point);
  void UnmarkActiveVertex();
  void RepaintBetween(const GDBVertex* p, const GDBVertex* q);
  int UsesStyles() const;

  GDBVecData* vectorData = nullptr;
  ImageWindow_t* window = nullptr;
  Georef_t* viewGeoref = nullptr;
  int activeVertexShown = 0;
  XOMRect activeVertexBox;
  std::vector<int> points;
  // Origin and pixel sizes: georeferenced to window pixels.
  Georef_t windowTransform;
  GDBLayer_t* layer = nullptr;
  int reproject = 0;
  ProjInfo_t dataProjection{};
  ProjInfo_t windowProjection{};
  int styleDrawing = 0;
  int followGlobal = 1;

 private:
  void DrawRing(const GDBVertex* vertices, int count, int clip);
};

// Draws the views of every vector data the window shows, in its order.
ZYQ_API void RepaintWindowVectorViews(ImageWindow_t* window, const XOMRect* rect, void* buffers);
// Whether views draw with representation styles unless told otherwise.
ZYQ_API void SetVecViewStyleDrawing(int on);

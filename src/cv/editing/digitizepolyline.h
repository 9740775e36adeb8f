// Collects the points of one figure the user draws in a viewer and shows it
// as it grows as an inverting rubber band on the active view. The modes
// feed it the positions of their mouse events and read the vertices when
// the figure is done; the digitizer only refuses points beyond its maximum
// count or refused by its constraint. Vertices are kept in raster
// coordinates of the active view's view layer; view positions given by the
// modes and the vertex list handed out are pixmap positions.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class PointConstraint;
class TYRNWUXView;
class XOMEvent;

class ZYQ_API DigitizePolyline : public XOMEvObject {
 public:
  // The constraint is adopted; a maximum count of -1 sets no limit.
  DigitizePolyline(int showFeedback, int closed, int maxCount, PointConstraint* constraint);
  ~DigitizePolyline() override;
  DigitizePolyline(const DigitizePolyline&) = delete;
  DigitizePolyline& operator=(const DigitizePolyline&) = delete;
  const char* GetClassName() const override { return "DigitizePolyline"; }

  virtual int IsValidPoint(double* x, double* y);
  virtual int AddPoint(double x, double y);
  virtual int AppendVertex(double x, double y);
  virtual void AdjustPoint(double*, double*) {}
  virtual void TrackRubberBand(double x, double y);
  virtual void DrawFigure();
  virtual void RescaleToRaster(double width, double height);
  virtual int SetCurrentAndAdd(double x, double y);
  virtual int AddIfNew(double x, double y);
  // A new array in view positions (the caller frees it); a closed figure
  // of several vertices repeats its first one at the end.
  virtual GDBVertex* GetVertices(int* count);
  virtual void DrawRubberBand();
  virtual void DrawPolyline();
  virtual int DrawInRect(const XOMRect* rect);
  virtual int MoveTo(double viewX, double viewY);
  virtual int MoveToRedraw(double viewX, double viewY);
  virtual int Translate(double dx, double dy);
  virtual void SetModifiers(int) {}
  virtual int AddViewPoint(double viewX, double viewY);
  virtual int ReplaceLastPoint(double viewX, double viewY);
  virtual int RemoveLastPoint();
  virtual void Reset();
  // 1 point, 2 line, 10 polygon.
  virtual int GetShapeKind() const;

  GDBVertex GetCurrentViewPoint() const;
  // Vertex `index` in view pixels, without copying the list; (0, 0) for
  // an index outside it.
  GDBVertex GetViewVertex(int index) const;
  int ImpendingRefresh(const XOMRect* rect, double sx, double sy);
  int CompletedRefresh(const XOMRect* rect, double sx, double sy);

  int GetVertexCount() const { return mnCountVertices; }
  int GetMaxCount() const { return mnMaxCount; }
  PointConstraint* GetConstraint() const { return constraint; }
  const GDBVertex* GetLayerVertices() const { return vertices; }
  const GDBVertex& GetCurrentPoint() const { return current; }
  double GetRasterWidth() const { return rasterWidth; }
  double GetRasterHeight() const { return rasterHeight; }
  int IsRasterResized() const { return rasterResized; }

 protected:
  void Initialise(int showFeedback, int closed, int maxCount, PointConstraint* constraint);
  // The segment in layer coordinates, when the figure shows and a view
  // with a screen device is active; skipped when it has no length on the
  // screen.
  void Segment(const GDBVertex& a, const GDBVertex& b);
  int IsPlainPolyline() const;
  void ResetVertices();
  // The vertex list becomes a copy of the given one.
  int ReplaceVertices(const GDBVertex* list, int count);
  // The first point of a figure, taken as given when the constraint
  // accepts it (a correction it makes is not kept).
  int StartAt(double x, double y);

  int32_t closed = 0;
  int32_t showFeedback = 0;
  GDBVertex* vertices = nullptr;
  GDBVertex current{0, 0, 0};
  PointConstraint* constraint = nullptr;
  int32_t mnMaxCount = -1;
  int32_t mnCountVertices = 0;
  int32_t rasterResized = 0;
  double rasterWidth = 0.0;
  double rasterHeight = 0.0;
  double scaleX = 1.0;
  double scaleY = 1.0;

 private:
  static void RasterSizeChangedCB(XOMEvent* event);
  static void ViewDestroyedCB(XOMEvent* event);
  TYRNWUXView* watchedView = nullptr;
};

// 1 when a segment of the first polyline crosses one of the second.
ZYQ_API int PolylinesIntersect(const GDBVertex* first, int firstCount, const GDBVertex* second, int secondCount);

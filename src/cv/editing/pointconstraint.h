// Constraints a digitizer asks about each point before it takes the point
// as a vertex or as the rubber-band position. A constraint may refuse the
// point and may move it to where it would be acceptable. Constraints form
// a chain: each asks the next one first and applies its own test only when
// that one accepted. Points are raster positions of the active view.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNMapVectorLayer;
class XOMEvent;

class ZYQ_API PointConstraint {
 public:
  explicit PointConstraint(PointConstraint* next) : next(next) {}
  virtual ~PointConstraint() { delete next; }
  PointConstraint(const PointConstraint&) = delete;
  PointConstraint& operator=(const PointConstraint&) = delete;

  // 1 to accept the point (x, y) as vertex `index` after the vertices
  // given; a constraint that moves the point writes the new place through
  // the out positions it is given (either may be null).
  virtual int Accept(double x, double y, double* outX, double* outY, const GDBVertex* vertices, int index);

 protected:
  PointConstraint* next;
};

class ZYQ_API MinDistanceConstraint : public PointConstraint {
 public:
  // A negative distance takes the application's minimum vertex distance.
  MinDistanceConstraint(PointConstraint* next, double distance);
  int Accept(double x, double y, double* outX, double* outY, const GDBVertex* vertices, int index) override;
  double GetDistance() const { return distance; }

 private:
  double distance;
};

class ZYQ_API RectConstraint : public PointConstraint {
 public:
  // rect: x1, y1, x2, y2 in map coordinates of the view, copied; null
  // leaves every point as it is.
  RectConstraint(PointConstraint* next, const double* rect);
  ~RectConstraint() override;
  int Accept(double x, double y, double* outX, double* outY, const GDBVertex* vertices, int index) override;
  const double* GetRect() const { return rect; }

 protected:
  void SetRect(const double* given);

 private:
  double* rect = nullptr;
};

// The rectangle of the map area that holds the project's active map
// layer, kept up to date while the viewer window lives.
class ZYQ_API AreaBoundsConstraint : public RectConstraint {
 public:
  AreaBoundsConstraint(PointConstraint* next, XOMEvObject* window);
  ~AreaBoundsConstraint() override;
  void ReadRect();

 private:
  static void WindowDestroyedCB(XOMEvent* event);
  static void ActiveObjectChangedCB(XOMEvent* event);
  // Receives the window's callbacks, which need an event object.
  struct Receiver : XOMEvObject {
    const char* GetClassName() const override { return "AreaBoundsConstraint"; }
    AreaBoundsConstraint* owner = nullptr;
  } receiver;
  XOMEvObject* window = nullptr;
};

// Refuses points outside one shape of a vector map layer. The shape is
// fetched at each question: an edit or an undo may have replaced it.
class ZYQ_API InsideShapeConstraint : public PointConstraint {
 public:
  InsideShapeConstraint(PointConstraint* next, TYRNMapVectorLayer* layer, int shapeId)
      : PointConstraint(next), layer(layer), shapeId(shapeId) {}
  int Accept(double x, double y, double* outX, double* outY, const GDBVertex* vertices, int index) override;

 private:
  TYRNMapVectorLayer* layer;
  int shapeId;
};

ZYQ_API PointConstraint* MakeDigitizeConstraint(XOMEvObject* window);
ZYQ_API PointConstraint* MakeAreaConstraint(XOMEvObject* window);
ZYQ_API PointConstraint* MakeInsideShapeConstraint(TYRNMapVectorLayer* layer, int shapeId);

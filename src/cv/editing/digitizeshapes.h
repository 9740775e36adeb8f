// The figures a user draws with two or three clicks or a few control
// points: ellipses, circles, arcs, rectangles, squares and splines. Each
// keeps the polyline digitizer's storage and drawing and only changes how
// points are taken and what vertex list they turn into. A finished
// ellipse, circle or rectangle repeats its first vertex at the end
// although it is not flagged closed.
#pragma once

#include "cv/editing/digitizepolyline.h"

class ZYQ_API DigitizeEllipse : public DigitizePolyline {
 public:
  DigitizeEllipse(int showFeedback, int closed, double tolerance, PointConstraint* constraint);
  const char* GetClassName() const override { return "DigitizeEllipse"; }

  int IsValidPoint(double* x, double* y) override;
  int AddPoint(double x, double y) override;
  int AppendVertex(double x, double y) override;
  void TrackRubberBand(double x, double y) override;
  void DrawFigure() override;
  void RescaleToRaster(double width, double height) override;
  void DrawRubberBand() override;
  int Translate(double dx, double dy) override;
  int GetShapeKind() const override { return 6; }
  // The point offset from the centre by the radii, each kept within its
  // limit.
  virtual void ClampToLimits(const GDBVertex& centre, const GDBVertex& radii, const GDBVertex& limits, double* x,
                             double* y);
  virtual void GetCentreAndRadii(double x, double y, GDBVertex* radii, GDBVertex* centre);

  GDBVertex GetAnchor() const { return anchor; }

 protected:
  DigitizeEllipse(int showFeedback, int closed, double tolerance, int maxCount, PointConstraint* constraint);
  // The figure's vertices for the current point, as an ellipse or a circle.
  int EllipseVertices(double x, double y);
  int CircleVertices(double x, double y);
  // The outline for the point (x, y), with the radii truncated or rounded.
  void Outline(double x, double y, int truncated);

  GDBVertex anchor{0, 0, 0};
  double tolerance = 0.7;
};

class ZYQ_API DigitizeCircle : public DigitizeEllipse {
 public:
  DigitizeCircle(int showFeedback, int closed, double tolerance, PointConstraint* constraint);
  const char* GetClassName() const override { return "DigitizeCircle"; }
  int AppendVertex(double x, double y) override;
  int GetShapeKind() const override { return 7; }
  void ClampToLimits(const GDBVertex& centre, const GDBVertex& radii, const GDBVertex& limits, double* x,
                     double* y) override;
  void GetCentreAndRadii(double x, double y, GDBVertex* radii, GDBVertex* centre) override;

 protected:
  DigitizeCircle(int showFeedback, int closed, double tolerance, int maxCount, PointConstraint* constraint);
};

// A circle while Shift is held, an ellipse otherwise.
class ZYQ_API DigitizeEllipseCircle : public DigitizeCircle {
 public:
  DigitizeEllipseCircle(int showFeedback, int closed, double tolerance, PointConstraint* constraint);
  const char* GetClassName() const override { return "DigitizeEllipseCircle"; }
  int AppendVertex(double x, double y) override;
  void TrackRubberBand(double x, double y) override;
  void SetModifiers(int state) override;
  int GetShapeKind() const override { return circleMode ? 7 : 6; }
  void ClampToLimits(const GDBVertex& centre, const GDBVertex& radii, const GDBVertex& limits, double* x,
                     double* y) override;
  void GetCentreAndRadii(double x, double y, GDBVertex* radii, GDBVertex* centre) override;
  int GetCircleMode() const { return circleMode; }

 private:
  int32_t circleMode = 0;
  int32_t previousCircleMode = 0;
};

// The circle through two clicked points and the pointer.
class ZYQ_API DigitizeCircle3P : public DigitizeCircle {
 public:
  DigitizeCircle3P(int showFeedback, int closed, PointConstraint* constraint);
  const char* GetClassName() const override { return "DigitizeCircle3P"; }
  int IsValidPoint(double* x, double* y) override;
  int AddPoint(double x, double y) override;
  void TrackRubberBand(double x, double y) override;
  void RescaleToRaster(double width, double height) override;
  int Translate(double dx, double dy) override;
  void Reset() override;
  int GetShapeKind() const override { return 8; }
  void GetCentreAndRadii(double x, double y, GDBVertex* radii, GDBVertex* centre) override;

 protected:
  struct Silent {};
  DigitizeCircle3P(int showFeedback, int closed, PointConstraint* constraint, Silent);
  // The first segment and the marks at its ends, drawn once before the
  // circle or the arc takes over.
  void EraseFirstSegment();

  int32_t firstSegmentPending = 1;
  GDBVertex first{0, 0, 0};
  GDBVertex second{0, 0, 0};
};

// The arc from the first clicked point through the second to the pointer,
// in one-degree steps.
class ZYQ_API DigitizeArc3P : public DigitizeCircle3P {
 public:
  DigitizeArc3P(int showFeedback, int closed, PointConstraint* constraint);
  ~DigitizeArc3P() override;
  const char* GetClassName() const override { return "DigitizeArc3P"; }
  int IsValidPoint(double* x, double* y) override;
  int AppendVertex(double x, double y) override;
  void TrackRubberBand(double x, double y) override;
  void DrawFigure() override;
  void DrawRubberBand() override { DrawFigure(); }
  void RescaleToRaster(double width, double height) override;
  int Translate(double dx, double dy) override;
  void Reset() override;
  int GetShapeKind() const override { return 9; }
  int GetArcCount() const { return arcCount; }
  const GDBVertex* GetArcVertices() const { return arcVertices; }

 private:
  void ComputeArc(double x, double y);
  void DrawArc();
  void FreeArc();

  int32_t arcCount = 0;
  GDBVertex* arcVertices = nullptr;
};

class ZYQ_API DigitizeRectangle : public DigitizePolyline {
 public:
  DigitizeRectangle(int showFeedback, int closed, PointConstraint* constraint);
  const char* GetClassName() const override { return "DigitizeRectangle"; }
  int IsValidPoint(double* x, double* y) override;
  int AddPoint(double x, double y) override;
  int AppendVertex(double x, double y) override;
  void TrackRubberBand(double x, double y) override;
  void DrawFigure() override;
  void DrawRubberBand() override { DrawFigure(); }
  void RescaleToRaster(double width, double height) override;
  int Translate(double dx, double dy) override;
  int GetShapeKind() const override { return 4; }

 protected:
  // The lowest and highest corners the constraint allows; 0 when it
  // refuses the anchor.
  int Bounds(GDBVertex* low, GDBVertex* high);
  int BoxClamp(double* x, double* y);
  int SquareClamp(double* x, double* y);
  void SquareShape(double* x, double* y) const;
  void Outline(double x, double y);

  GDBVertex anchor{0, 0, 0};
};

class ZYQ_API DigitizeSquare : public DigitizeRectangle {
 public:
  DigitizeSquare(int showFeedback, int closed, PointConstraint* constraint);
  const char* GetClassName() const override { return "DigitizeSquare"; }
  int IsValidPoint(double* x, double* y) override;
  void AdjustPoint(double* x, double* y) override { SquareShape(x, y); }
  int GetShapeKind() const override { return 5; }
};

// A square while Shift is held, a rectangle otherwise.
class ZYQ_API DigitizeRectangleSquare : public DigitizeSquare {
 public:
  DigitizeRectangleSquare(int showFeedback, int closed, PointConstraint* constraint);
  const char* GetClassName() const override { return "DigitizeRectangleSquare"; }
  int IsValidPoint(double* x, double* y) override;
  void AdjustPoint(double* x, double* y) override;
  void SetModifiers(int state) override;
  int GetShapeKind() const override { return squareMode ? 5 : 4; }

 private:
  int32_t squareMode = 0;
};

// A smooth curve through control points the user places and drags; the
// clicks stay in the vertex list until the curve is asked for.
class ZYQ_API DigitizeBezierSpline : public DigitizePolyline {
 public:
  DigitizeBezierSpline(int showFeedback, int closed, int maxCount, PointConstraint* constraint);
  ~DigitizeBezierSpline() override;
  const char* GetClassName() const override { return "DigitizeBezierSpline"; }
  int IsValidPoint(double*, double*) override { return 1; }
  int AddPoint(double x, double y) override;
  int AppendVertex(double x, double y) override;
  void TrackRubberBand(double x, double y) override;
  void DrawFigure() override;
  void DrawRubberBand() override;
  GDBVertex* GetVertices(int* count) override;
  int Translate(double dx, double dy) override;
  void Reset() override;

  int GetControlCount() const { return controlCount; }
  const GDBVertex* GetControlPoints() const { return controls; }
  int GetActiveControl() const { return activeControl; }
  int IsEditing() const { return editing; }

 private:
  void InitialiseSpline();
  void FreeSpline();
  void BuildSpline();
  // The markers of all control points and the curve; the first marker
  // skipped when it falls where the last drawn segment ended.
  void DrawMarkers(GDBVertex* lastEnd, int skip);
  void DrawCurve(GDBVertex* lastEnd);
  void SplineSegment(const GDBVertex& a, const GDBVertex& b, GDBVertex* lastEnd);
  int InsertControl(double x, double y);

  int32_t controlCount = 0;
  int32_t hiddenMarker = -1;
  int32_t splineCount = 0;
  int32_t activeControl = 0;
  GDBVertex firstPoint{0, 0, 0};
  GDBVertex lastPoint{0, 0, 0};
  int32_t editing = 0;
  int32_t firstSegmentPending = 1;
  GDBVertex* controls = nullptr;
  GDBVertex* spline = nullptr;
};

// The measuring mode: the user digitizes a line, polygon, rectangle,
// square, ellipse or circle over the map and reads, while the mouse moves,
// its length, segment and azimuth, or its area and perimeter, in the
// chosen measure units; on the ground of the area under the cursor or on
// the map sheet. A fuller report can go to the "Measurement Tool Report"
// window. The building mode derives from it.
#pragma once

#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class DigitizePolyline;
class PTNSubTree;
class TYRNMapArea;
class TYRNProject;
class WUXTextBlock;
class WUXWindow;

// Degrees clockwise from north (+y) of the direction from one point to
// another; 0 for a zero-length segment.
ZYQ_API double MeasureAzimuth(const GDBVertex& from, const GDBVertex& to);
// "45d30'0.00\"" for 45.5: degrees, minutes, seconds, without blanks.
ZYQ_API std::string FormatDegMinSec(double degrees);
// Perimeter (and area) of an ellipse (kind 6) or circle (kind 7) whose
// cursor lies dx, dy from the centre.
ZYQ_API double MeasureRoundShape(int kind, double dx, double dy, double* area);
// Degrees per kilometre over a LONG/LAT extent; 0 when the extent has no
// angular size (nothing can then be measured on it).
ZYQ_API double LongLatDegreesPerKm(double x1, double y1, double x2, double y2);

class ZYQ_API PEDMeasure : public PEDMode {
 public:
  PEDMeasure(TYRNObject* parent, const char* name);
  ~PEDMeasure() override;
  const char* GetClassName() const override { return "PEDMeasure"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  int SnapInActiveMap(double* x, double* y, int* vertex, int* end) override;
  void EnteringMode() override;
  void LeavingMode() override;
  int EnterPressed(WUXKeyEvent* key) override;
  int EscapePressed(WUXKeyEvent* key) override;
  int DeletePressed(WUXKeyEvent* key) override;
  int Motion(TKVMouseButtonEvent* event) override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftDoubleClick(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  int AfterMouseEvent(TKVMouseButtonEvent* event) override;
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;

  virtual void Reset();
  virtual std::string BuildReport();
  virtual std::string LineReport();
  virtual std::string PolygonReport();
  virtual std::string RectangleReport();
  virtual std::string EllipseReport();

  // Adopts the digitizer (null: none), leaving trace mode.
  void SetDigitizer(DigitizePolyline* digitizer);
  DigitizePolyline* GetDigitizer() const { return digitizer; }
  void SetTrace(int on) { trace = on ? 1 : 0; }
  int GetShapeKind() const;
  // The length to the cursor at the view position; 0 when nothing measures.
  double Measure(double x, double y);
  // The message bar's text for the cursor at the view position; empty for
  // none.
  std::string BuildStatusText(double x, double y);
  void UpdateReportWindow();

  double GetTotal() const { return total; }
  double GetLength() const { return length; }
  double GetArea() const { return area; }
  double GetAzimuth() const { return azimuth; }
  TYRNMapArea* GetCurrentArea() const { return currentArea; }

 protected:
  TYRNMapArea* FindAreaAt(double x, double y);
  int CheckArea(TYRNMapArea* area);
  // A view position in the measuring frame: paper millimetres or ground
  // coordinates of the current area; 0 when it does not convert.
  int ToFrame(double x, double y, int paper, GDBVertex* out);
  void ToMetres(double* first, double* second, double* squared);
  void UpdateUnits();
  // Units per base unit of the distance unit.
  double DistanceFactor() const;
  int IsPaperFor(int kind) const;
  void ShowProblem(const char* key);
  // The measured length added to the total when the digitizer takes the
  // cursor as a vertex.
  void CommitCursor();
  int ReportWanted() const;

  DigitizePolyline* digitizer = nullptr;
  DigitizePolyline* circleMarker = nullptr;
  DigitizePolyline* squareMarker = nullptr;
  double cursorX = 0, cursorY = 0;
  int snapped = 0;
  int trace = 0;
  TYRNMapArea* currentArea = nullptr;
  double total = 0, area = 0, length = 0, azimuth = 0;
  GDBVertex* vertices = nullptr;
  int vertexCount = 0;
  int georefKind = 0;
  std::string distanceUnit, areaUnit, angleUnit;
  std::string distanceLabel, areaLabel, angleLabel;
  int paperDistance = 0, paperArea = 0;
  int unitsRead = 0;
  TYRNObject* watchedWindow = nullptr;
  // The active layer and area the figure is drawn against; compared by
  // address only, never followed.
  const TYRNObject* drawnLayer = nullptr;
  const TYRNObject* drawnArea = nullptr;

 private:
  static void ActiveObjectChangedCB(XOMEvent* event);
  void RememberActiveObjects(TYRNProject* project);
  void FreeVertices();
  // Brings the line's frame vertices up to the digitizer's; 0 when it has
  // none.
  int UpdateLineFrame(int paper);
  void ClearLineFrame();

  // A line's vertices in the measuring frame and the report text of its
  // segments, kept from one measurement to the next: a trace takes a
  // vertex at every motion, and only what changed is converted and
  // printed again, so a motion costs the same however long the line is.
  // The digitizer's own vertices they were made from tell what changed.
  std::vector<GDBVertex> lineSource, lineFrame;
  std::vector<std::string> segmentLines;  // segment k at k - 1
  std::string segmentUnits;               // the units the lines were printed in
  int linePaper = -1;
  const TYRNMapArea* lineArea = nullptr;
};

// The one report window, made on first use.
ZYQ_API WUXWindow* GetMeasureReportWindow();
// The report window's text; empty when there is no window.
ZYQ_API std::string GetMeasureReportText();
// Registers the measuring mode's class so that edit-mode machines make it.
ZYQ_API void RegisterMeasureMode();

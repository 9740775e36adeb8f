// The measuring mode: the digitizer of each shape kind, the measures in the chosen units on ground or paper,
// the status line, the reports of lines, polygons, rectangles and ellipses, and the report window.
#include "cv/editing/pedmeasure.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/nearest.h"
#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/proj/geosys.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/viewlayer.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/measureunits.h"
#include "cv/editing/pointconstraint.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wpref.h"
#include "wux/display.h"
#include "wux/textblock.h"
#include "wux/window.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Values of DecodeGeosys that need treatment of their own. CheckArea refuses pixels, ToMetres
// scales the others, and any code not listed is left unscaled, as metres.
constexpr int kGeoLongLat = 3;
constexpr int kGeoFoot = 6;
constexpr int kGeoPixel = 5;
constexpr int kGeoSpif = 44;
constexpr int kGeoSpaf = 43;
// EnteringMode stores "False" under this name when it has no value, so the report window stays
// away until it is asked for.
constexpr const char* kReportPref = "Meas-GenReportWindow";

// Heap vertex lists from the digitizer.
struct VertexCopy {
  GDBVertex* v = nullptr;
  int n = 0;
  explicit VertexCopy(DigitizePolyline* d) {
    // The list belongs to this object and is released with free, not delete.
    if (d) v = d->GetVertices(&n);
  }
  ~VertexCopy() { std::free(v); }
  // A copy would free the same list twice.
  VertexCopy(const VertexCopy&) = delete;
  VertexCopy& operator=(const VertexCopy&) = delete;
};

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text past 511 characters is cut, so the reports format short pieces and join them as strings.
std::string Printed(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A unit without a label gives an empty string, since a null pointer cannot make a std::string.
std::string Label(const std::string& unit) {
  const char* label = UnitShortLabel(unit.c_str());
  return label ? label : "";
}

// Two decimals for centimetres and feet, three for every other length.
bool TwoDecimals(const std::string& unit) { return Same(unit, "Centimeter") || Same(unit, "Feet"); }

// One report window serves all measuring modes. The three variables are reset together, so a null
// window also means no text block and no text.
WUXWindow* gReportWindow = nullptr;
WUXTextBlock* gReportText = nullptr;
std::string gReport;

void ReportDestroyedCB(XOMEvent*) {
  gReportWindow = nullptr;
  gReportText = nullptr;
  gReport.clear();
}

// The button that runs this callback lives inside the window, so deletion is deferred until the
// callback is over. The pointers are dropped at once, and the next report makes a new window
// instead of showing one that is about to go.
void ReportCloseCB(XOMEvent*) {
  if (!gReportWindow) return;
  gReportWindow->Popdown();
  gReportWindow->RequestDeferredDelete();
  ReportDestroyedCB(nullptr);
}

// The text is kept apart from the widget so that GetMeasureReportText can return it.
void SetReportText(const std::string& text) {
  gReport = text;
  if (gReportText) gReportText->SetText(text.c_str(), 0);
}

void ReportClearCB(XOMEvent*) { SetReportText(""); }

}  // namespace

// ------------------------------------------------------------ geometry

double MeasureAzimuth(const GDBVertex& from, const GDBVertex& to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  // A horizontal line would divide by zero; 90 leads to 90 for east and 270 for west in the cases
  // below.
  const double theta = dy == 0 ? 90.0 : std::atan(std::fabs(dx) / std::fabs(dy)) * kDegreesPerRadian;
  // Two equal points also end here and give 0.
  if (to.x == from.x && to.y >= from.y) return 0.0;
  if (to.x >= from.x && to.y <= from.y) return 180.0 - theta;
  if (to.x > from.x && to.y > from.y) return theta;
  if (to.x < from.x && to.y <= from.y) return 180.0 + theta;
  return 360.0 - theta;
}

// Cuts to whole degrees and minutes and leaves the rest as seconds: 12.5 becomes 12d30'0.00". The
// padding blanks of the format are removed at the end.
std::string FormatDegMinSec(double a) {
  const int d = static_cast<int>(a);
  const int m = static_cast<int>((a - d) * 60);
  const double s = ((a - d) * 60 - m) * 60;
  std::string text = Printed("%3dd%2d'%0.2f\"", d, m, s);
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Kind 7 is a circle whose radius is the larger offset; otherwise the offsets are the half axes of
// an ellipse. Signs do not matter, and areaOut may be null.
double MeasureRoundShape(int kind, double dx, double dy, double* areaOut) {
  const double a = std::fabs(dx), b = std::fabs(dy);
  double perimeter = 0, surface = 0;
  if (kind == 7) {
    const double r = a > b ? a : b;
    perimeter = 2 * M_PI * r;
    surface = M_PI * r * r;
  } else {
    // An approximation, as an ellipse has no simple exact perimeter. Equal axes give exactly 2 pi
    // r, and half axes of 3 and 1 give pi times the root of 18, about 13.33.
    perimeter = M_PI * std::sqrt(2 * (a * a + b * b) - (a - b) * (a - b) / 2);
    surface = M_PI * a * b;
  }
  if (areaOut) *areaOut = surface;
  return perimeter;
}

// Divides the straight distance in degrees by the great-circle distance on a sphere of 6367 km.
// From (0, 0) to (1, 0) that is 1 / 111.1, about 0.009. The x values are longitudes and the y
// values latitudes.
double LongLatDegreesPerKm(double x1, double y1, double x2, double y2) {
  const double angle = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  const double rx1 = x1 * kRadiansPerDegree, rx2 = x2 * kRadiansPerDegree;
  const double ry1 = y1 * kRadiansPerDegree, ry2 = y2 * kRadiansPerDegree;
  // Rounding can push the cosine just past 1 for a tiny extent; acos is
  // then undefined, so the argument is kept in its range.
  const double cosine =
      std::clamp(std::cos(rx1 - rx2) * std::cos(ry2) * std::cos(ry1) + std::sin(ry2) * std::sin(ry1), -1.0, 1.0);
  const double km = 6367 * std::acos(cosine);
  // Written as negations so that a NaN is caught too. Zero tells ToMetres that there is no scale.
  if (!(angle > 0) || !(km > 0)) return 0.0;
  return angle / km;
}

// ------------------------------------------------------------ report window

WUXWindow* GetMeasureReportWindow() {
  if (gReportWindow) return gReportWindow;
  TYRNProject* project = TYRNGetCurrentProject();
  auto* viewer = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  // Without a viewer the report still has a place of its own on the screen.
  WUXParent* shell = viewer && viewer->GetToolkitWindow() ? static_cast<WUXParent*>(viewer->GetToolkitWindow())
                                                          : static_cast<WUXParent*>(WUXDisplay::GetDefaultDisplay());
  if (!shell) return nullptr;
  gReportWindow = new WUXWindow(shell, "PEDMeasureReportW", wuxTitle, "Measurement Tool Report", wuxEnd);
  gReportText =
      new WUXTextBlock(gReportWindow, "ViewMeasureReport", wuxXSize, 300, wuxYSize, 180, wuxIsEditable, 0, wuxEnd);
  gReportWindow->AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code,
                                 wuxCallbackFunction, ReportCloseCB, wuxEnd);
  gReportWindow->AddActionButton("ClearB", wuxText, "@@Clear", wuxCallbackCode, WUXSelectEvent::Code,
                                 wuxCallbackFunction, ReportClearCB, wuxEnd);
  gReportWindow->AddActionButton("HelpB", wuxText, "@@Help", wuxEnd);
  // The window can also go without its close button, for example along with its parent, and the
  // pointers must not outlive it.
  gReportWindow->AddCallback(WObjectDestroyEvent::Code, ReportDestroyedCB, EvImmediate, nullptr, nullptr);
  return gReportWindow;
}

std::string GetMeasureReportText() { return gReportWindow ? gReport : std::string(); }

// ------------------------------------------------------------ the mode

PEDMeasure::PEDMeasure(TYRNObject* parent, const char* name) : PEDMode(parent, name) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDMeasure", "PEDMode", nullptr);
    return 1;
  }();
  (void)registered;
  SetExclusive(1);
}

PEDMeasure::~PEDMeasure() {
  // Still set when the mode is deleted without having been left. The window would otherwise call
  // back into a deleted object.
  if (watchedWindow)
    watchedWindow->RemoveCallback(JActiveObjectChangedEvent::Code, ActiveObjectChangedCB, EvNormal, this, nullptr);
  delete digitizer;
  delete circleMarker;
  delete squareMarker;
  FreeVertices();
}

TYRNObject* PEDMeasure::Create(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new PEDMeasure(parent, name);
}

// The vertices come from the digitizer or from realloc, so free is the matching release.
void PEDMeasure::FreeVertices() {
  std::free(vertices);
  vertices = nullptr;
  vertexCount = 0;
}

// Takes ownership of the new digitizer and deletes the old one, unless it is the same object. The
// converted line goes too, since it mirrors the vertices of the digitizer it was built from.
void PEDMeasure::SetDigitizer(DigitizePolyline* d) {
  if (digitizer != d) delete digitizer;
  digitizer = d;
  trace = 0;
  ClearLineFrame();
  SendEvent(new JPedModeChangedEvent(this));
}

int PEDMeasure::GetShapeKind() const {
  if (!digitizer) return 0;
  const int kind = digitizer->GetShapeKind();
  // A polyline being traced reports kind 3; the measuring code treats 2 and 3 alike.
  return kind == 2 && trace ? 3 : kind;
}

// Discards the points and the measures but keeps the digitizer, its shape kind and the trace
// setting, so the next point starts a new shape of the same kind.
void PEDMeasure::Reset() {
  if (digitizer) digitizer->Reset();
  if (circleMarker) circleMarker->Reset();
  if (squareMarker) squareMarker->Reset();
  total = area = length = azimuth = 0;
  FreeVertices();
  ClearLineFrame();
  SetMessage("");
}

void PEDMeasure::ClearLineFrame() {
  lineSource.clear();
  lineFrame.clear();
  segmentLines.clear();
  // Neither 0 nor 1, so the next UpdateLineFrame sees a change and converts everything.
  linePaper = -1;
  lineArea = nullptr;
}

// Keeps lineFrame as the digitizer's vertices in paper or ground coordinates and converts just the
// part that changed. With 500 points converted and one added, keep is 500 and a single vertex is
// converted. This keeps long traces quick, as every motion measures. Returns 0 when there are no
// vertices.
int PEDMeasure::UpdateLineFrame(int paper) {
  const int n = digitizer ? digitizer->GetVertexCount() : 0;
  const GDBVertex* source = digitizer ? digitizer->GetLayerVertices() : nullptr;
  if (!source || n <= 0) {
    ClearLineFrame();
    return 0;
  }
  auto same = [](const GDBVertex& a, const GDBVertex& b) { return a.x == b.x && a.y == b.y; };
  // The digitizer appends and takes off at the end; moving or rescaling
  // the line changes its first vertex too.
  size_t keep = std::min(lineSource.size(), static_cast<size_t>(n));
  // Paper and ground coordinates, or those of two areas, cannot be mixed in one line, so either
  // change drops all of it.
  if (paper != linePaper || currentArea != lineArea || (keep > 0 && !same(lineSource[0], source[0]))) keep = 0;
  while (keep > 0 && !same(lineSource[keep - 1], source[keep - 1])) --keep;
  // So does a view that now maps its pixels elsewhere.
  for (size_t check : {size_t{0}, keep - 1}) {
    // With nothing kept, keep - 1 has wrapped to a huge index, so the loop must end before using
    // it.
    if (keep == 0) break;
    GDBVertex again = digitizer->GetViewVertex(static_cast<int>(check));
    ToFrame(again.x, again.y, paper, &again);
    if (!same(again, lineFrame[check])) keep = 0;
  }
  lineSource.resize(keep);
  lineFrame.resize(keep);
  // A line of 5 points has 4 segments, so one text fewer than points stays valid.
  segmentLines.resize(keep > 0 ? keep - 1 : 0);
  for (int i = static_cast<int>(keep); i < n; ++i) {
    GDBVertex frame = digitizer->GetViewVertex(i);
    ToFrame(frame.x, frame.y, paper, &frame);
    lineSource.push_back(source[i]);
    lineFrame.push_back(frame);
  }
  linePaper = paper;
  lineArea = currentArea;
  return 1;
}

int PEDMeasure::IsPaperFor(int kind) const { return kind == 2 || kind == 3 ? paperDistance : paperArea; }

// Does nothing while the settings are unchanged, which makes it cheap enough for each status line.
// EnteringMode clears unitsRead to force a reading, because the changed flag may already have been
// cleared.
void PEDMeasure::UpdateUnits() {
  MeasureUnits* units = GetMeasureUnits();
  if (!units || (unitsRead && !units->IsChanged())) return;
  distanceUnit = units->GetDistanceUnit();
  areaUnit = units->GetAreaUnit();
  angleUnit = units->GetAngleUnit();
  distanceLabel = Label(distanceUnit);
  areaLabel = Label(areaUnit);
  angleLabel = Label(angleUnit);
  paperDistance =
      IsPaperMeasureUnit(distanceUnit.c_str()) && FindUnitInList(kMeasureDistanceUnits, distanceUnit.c_str()) >= 0;
  paperArea = IsPaperMeasureUnit(areaUnit.c_str()) && FindUnitInList(kMeasureAreaUnits, areaUnit.c_str()) >= 0;
  units->ClearChanged();
  unitsRead = 1;
}

// The factor from metres, or from paper coordinates for a paper unit, to the chosen distance unit.
// The two cases use different conversion functions. A unit without a key gives 1.
double PEDMeasure::DistanceFactor() const {
  std::unique_ptr<char, decltype(&std::free)> key(LinearUnitKey(distanceUnit.c_str()), &std::free);
  if (!key) return 1.0;
  return paperDistance ? GetConversionFactor(key.get()) : GetLinearConversionFactor(key.get());
}

// An area that the viewer itself shows wins at once. Otherwise the position goes from view to view
// layer to paper, and the first child area that accepts the paper point is taken, so child order
// decides between overlapping areas.
TYRNMapArea* PEDMeasure::FindAreaAt(double x, double y) {
  TYRNProject* project = TYRNGetCurrentProject();
  auto* viewer = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  if (viewer && viewer->GetArea()) return viewer->GetArea();
  TYRNWUXView* view = TYRNGetActiveWUXView();
  TYRNViewLayer* layer = view ? view->GetViewLayerRef() : nullptr;
  auto* map = view ? dynamic_cast<TYRNMap*>(view->GetMap()) : nullptr;
  if (!layer || !map) return nullptr;
  double rx = 0, ry = 0, px = 0, py = 0;
  view->ViewToViewLayer(x, y, &rx, &ry);
  if (!layer->RasterToMap(rx, ry, &px, &py)) return nullptr;
  for (int i = 0; i < map->GetChildCount(); ++i) {
    auto* candidate = dynamic_cast<TYRNMapArea*>(map->GetChild(i));
    double gx = 0, gy = 0;
    if (candidate && candidate->PaperToGeoref(px, py, &gx, &gy)) return candidate;
  }
  return nullptr;
}

int PEDMeasure::ReportWanted() const {
  const char* value = WPrefFetch(kReportPref);
  return value && strcasecmp(value, "True") == 0;
}

void PEDMeasure::ShowProblem(const char* key) {
  SetMessage(NLSLookup(key));
  // The preference is tested first, so that no window is made for a user who has not asked for
  // reports.
  if (ReportWanted() && GetMeasureReportWindow()) SetReportText(NLSLookup(key));
}

// Returns 1 when measuring can go on. Otherwise the user has been told why and the caller gives
// up.
int PEDMeasure::CheckArea(TYRNMapArea* found) {
  if (found) {
    if (DecodeGeosys(found->GetProjectionString(), nullptr) != kGeoPixel) return 1;
    ShowProblem(
        "@PEDMeas_PixelArea:The current area has pixel as georeference unit. Measurement is not available on this "
        "area.");
    return 0;
  }
  // Paper units need no ground coordinates, so a position outside all areas can still be measured
  // with them.
  if (IsPaperFor(GetShapeKind())) return 1;
  ShowProblem(
      "@PEDMeas_OutofRange:The current cursor position is outside of an area. Paper units must be used for map "
      "measurements.");
  return 0;
}

// Converts a view position to paper coordinates or to the ground coordinates of currentArea, which
// Measure sets beforehand. On failure it returns 0 and does not touch out. As x and y are passed
// by value, callers may give fields of out itself.
int PEDMeasure::ToFrame(double x, double y, int paper, GDBVertex* out) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  TYRNViewLayer* layer = view ? view->GetViewLayerRef() : nullptr;
  if (!layer) return 0;
  double rx = 0, ry = 0, px = 0, py = 0;
  if (paper) {
    // Paper positions are cut to whole pixels before each conversion, so 10.9 is measured as 10.
    view->ViewToViewLayer(std::trunc(x), std::trunc(y), &rx, &ry);
    if (!layer->RasterToMap(std::trunc(rx), std::trunc(ry), &px, &py)) return 0;
    *out = GDBVertex{px, py, 0};
    return 1;
  }
  view->ViewToViewLayer(x, y, &rx, &ry);
  if (!layer->RasterToMap(rx, ry, &px, &py) || !currentArea) return 0;
  double gx = 0, gy = 0;
  currentArea->PaperToGeoref(px, py, &gx, &gy);
  *out = GDBVertex{gx, gy, 0};
  return 1;
}

// Scales lengths by a factor and areas by a divisor, in place; null arguments are skipped. A
// length of 10 in feet becomes 3.048, and an area of 100 becomes 100 / 10.764, about 9.29.
void PEDMeasure::ToMetres(double* first, double* second, double* squared) {
  double lengthFactor = 1.0, areaDivisor = 1.0;
  switch (georefKind) {
    case kGeoLongLat: {
      if (!currentArea) return;
      const ANCRect g = currentArea->GetGroundRect();
      // One scale, taken along the diagonal of the area's ground rectangle, serves all directions.
      // At 0.009 degrees per km a degree counts as about 111,000 metres.
      const double c = LongLatDegreesPerKm(g.x0, g.y0, g.x1, g.y1);
      // An extent with no angular size gives no scale: nothing measures.
      lengthFactor = c > 0 ? 1000.0 / c : 0.0;
      // Dividing by infinity makes the area 0, where a divisor of 0 would give infinity or NaN.
      areaDivisor = c > 0 ? c * c / 1000000.0 : HUGE_VAL;
      break;
    }
    case kGeoFoot:
    case kGeoSpif:
      lengthFactor = 0.30480000000029017;
      areaDivisor = 3.28083989501 * 3.28083989501;
      break;
    case kGeoSpaf:
      lengthFactor = 0.30480060960059985;
      areaDivisor = 3.28083333334 * 3.28083333334;
      break;
    default:
      return;
  }
  if (first) *first *= lengthFactor;
  if (second) *second *= lengthFactor;
  if (squared) *squared /= areaDivisor;
}

// Returns the distance from the last placed point for a line and the perimeter for a closed shape,
// in coordinates not yet converted to metres. It also sets azimuth or area and refreshes the
// vertices that the reports read. Zero stands for nothing to measure.
double PEDMeasure::Measure(double x, double y) {
  if (!TYRNGetCurrentProject() || !TYRNGetActiveWUXView() || !digitizer) return 0;
  const int kind = GetShapeKind();
  // This has to come before the conversions below, as ToFrame uses currentArea for ground
  // coordinates.
  currentArea = FindAreaAt(x, y);
  if (!CheckArea(currentArea)) return 0;
  FreeVertices();
  // A traced line is measured as the line it is.
  if (kind == 2 || kind == 3) {
    const int paper = IsPaperFor(kind);
    GDBVertex cursor{};
    // UpdateLineFrame succeeds only with at least one vertex, so lineFrame.back() is valid after
    // this line.
    if (digitizer->GetVertexCount() == 0 || !ToFrame(x, y, paper, &cursor) || !UpdateLineFrame(paper)) return 0;
    const GDBVertex& last = lineFrame.back();
    azimuth = MeasureAzimuth(last, cursor);
    return GDBGetDistance(last, cursor);
  }
  vertices = digitizer->GetVertices(&vertexCount);
  if (!vertices || vertexCount == 0) return 0;
  const int paper = IsPaperFor(kind);
  GDBVertex cursor{};
  if (!ToFrame(x, y, paper, &cursor)) return 0;
  switch (kind) {
    case 4:
    case 5: {
      // Two opposite corners describe the shape, the second being the cursor. From (10, 10) to
      // (40, 30) the area is 600 and the perimeter 100. With one vertex placed, the count stays 1
      // and no second corner is stored.
      vertexCount = std::min(vertexCount, 2);
      GDBVertex first{};
      ToFrame(vertices[0].x, vertices[0].y, paper, &first);
      vertices[0] = first;
      if (vertexCount > 1) vertices[1] = cursor;
      const double dx = std::fabs(cursor.x - first.x), dy = std::fabs(cursor.y - first.y);
      area = dx * dy;
      return 2 * (dx + dy);
    }
    case 6:
    case 7: {
      auto* round = dynamic_cast<DigitizeEllipse*>(digitizer);
      TYRNWUXView* view = TYRNGetActiveWUXView();
      if (!round) return 0;
      double lx = 0, ly = 0, vx = 0, vy = 0;
      view->ViewToViewLayer(x, y, &lx, &ly);
      // Only the centre is used. The half axes are the cursor's offsets from it in the measuring
      // frame, so they come out in the same units as other measures.
      GDBVertex radii{}, centre{};
      round->GetCentreAndRadii(lx, ly, &radii, &centre);
      view->ViewLayerToView(centre.x, centre.y, &vx, &vy);
      GDBVertex c{};
      if (!ToFrame(vx, vy, paper, &c)) return 0;
      return MeasureRoundShape(kind, cursor.x - c.x, cursor.y - c.y, &area);
    }
    case 10: {
      // One extra place closes the ring. The last vertex gives way to the cursor, so A, B, C with
      // the cursor at P become A, B, P, A.
      auto* ring = static_cast<GDBVertex*>(std::realloc(vertices, (vertexCount + 1) * sizeof(GDBVertex)));
      // A failed realloc leaves the old block valid, and vertices still owns it.
      if (!ring) return 0;
      vertices = ring;
      for (int i = 0; i < vertexCount - 1; ++i) ToFrame(vertices[i].x, vertices[i].y, paper, &vertices[i]);
      vertices[vertexCount - 1] = cursor;
      vertices[vertexCount] = vertices[0];
      ++vertexCount;
      // The sign of a ring's area depends on its direction, which the user may choose freely.
      area = std::fabs(GDBComputeRingArea(vertices, vertexCount));
      return GDBCompute2DLength(vertices, vertexCount);
    }
    default:
      return 0;
  }
}

// Measures at the position and formats the result. It also stores length, the value the reports
// print, so it has to run before them. An empty result means that there is nothing to show.
std::string PEDMeasure::BuildStatusText(double x, double y) {
  UpdateUnits();
  if (!digitizer || digitizer->GetVertexCount() == 0) return "";
  const double d = Measure(x, y);
  const int kind = GetShapeKind();
  const char* dl = distanceLabel.c_str();
  if (kind == 2 || kind == 3) {
    if (d == 0 && total == 0) return "";
    // The placed segments plus the open one to the cursor: a total of 120 and a segment of 30 show
    // as 150. Both stay unconverted, so a change of units does not spoil the sum.
    length = d + total;
    double l = length, s = d;
    const double factor = DistanceFactor();
    if (paperDistance)
      return Printed("Length Total: %.3lf %s Segment: %.3lf %s Azimuth: %.4lf %s", l * factor, dl, s * factor, dl,
                     azimuth * GetAngularConversionFactor("@@Degrees"), "dms");
    // Ground lengths go to metres first, and the factor then takes them to the chosen unit. Paper
    // lengths have returned above without this step.
    ToMetres(&l, &s, nullptr);
    l *= factor;
    s *= factor;
    const bool two = TwoDecimals(distanceUnit);
    if (Same(angleUnit, "Deg.Min.Sec.")) {
      const std::string dms = FormatDegMinSec(azimuth);
      return two ? Printed("Length Total: %.2lf %s Segment: %.2lf %s Azimuth:%s", l, dl, s, dl, dms.c_str())
                 : Printed("Length Total: %.3lf %s Segment: %.3lf %s Azimuth:%s", l, dl, s, dl, dms.c_str());
    }
    std::unique_ptr<char, decltype(&std::free)> key(AngleUnitKey(angleUnit.c_str()), &std::free);
    // The azimuth is held in degrees and converted for display alone.
    const double a = azimuth * (key ? GetAngularConversionFactor(key.get()) : 1.0);
    return two ? Printed("Length Total: %.2lf %s Segment: %.2lf %s Azimuth: %.4lf %s", l, dl, s, dl, a,
                         angleLabel.c_str())
               : Printed("Length Total: %.3lf %s Segment: %.3lf %s Azimuth: %.4lf %s", l, dl, s, dl, a,
                         angleLabel.c_str());
  }
  if (d == 0) return "";
  length = d;
  std::unique_ptr<char, decltype(&std::free)> key(LinearUnitKey(distanceUnit.c_str()), &std::free);
  if (!key) return "";
  double perimeter = d, surface = area;
  if (!paperDistance) ToMetres(&perimeter, nullptr, paperArea ? nullptr : &surface);
  perimeter *= DistanceFactor();
  surface *= AreaUnitFactor(areaUnit.c_str());
  return TwoDecimals(distanceUnit)
             ? Printed("Area: %.2lf %s Perimeter: %.2lf %s", surface, areaLabel.c_str(), perimeter, dl)
             : Printed("Area: %.2lf %s Perimeter: %.3lf %s", surface, areaLabel.c_str(), perimeter, dl);
}

// ------------------------------------------------------------ reports

std::string PEDMeasure::BuildReport() {
  switch (GetShapeKind()) {
    case 1:
    case 2:
    case 3:
      return LineReport();
    case 4:
    case 5:
      return RectangleReport();
    case 6:
    case 7:
      return EllipseReport();
    case 10:
      return PolygonReport();
    default:
      return "";
  }
}

// Prints the length left by the last status line, then the segments between placed points, newest
// first. The open segment to the cursor is part of the length but has no entry of its own.
std::string PEDMeasure::LineReport() {
  UpdateUnits();
  const double factor = DistanceFactor();
  const bool two = TwoDecimals(distanceUnit);
  const char* dl = distanceLabel.c_str();
  double l = length;
  if (!paperDistance) ToMetres(&l, nullptr, nullptr);
  l *= factor;
  std::string out = two ? Printed("Line - Length:%.2lf %s", l, dl) : Printed("Line - Length:%.3lf %s", l, dl);
  std::unique_ptr<char, decltype(&std::free)> key(AngleUnitKey(angleUnit.c_str()), &std::free);
  const double angleFactor = key ? GetAngularConversionFactor(key.get()) : 1.0;
  auto segment = [&](int k, const GDBVertex& a, const GDBVertex& b) {
    double s = GDBGetDistance(a, b);
    if (!paperDistance) ToMetres(&s, nullptr, nullptr);
    s *= factor;
    const double az = MeasureAzimuth(a, b);
    std::string text;
    if (paperDistance)
      text = Printed("Segment%d - Length:%.3lf %s", k, s, dl);
    else if (Same(angleUnit, "Deg.Min.Sec."))
      text = Printed("Segment%d - Length:%.3lf %s Azimuth:%s", k, s, dl, FormatDegMinSec(az).c_str());
    else if (two)
      text = Printed("Segment%d - Length:%.2lf %s Azimuth:%.4lf %s", k, s, dl, az * angleFactor, angleLabel.c_str());
    else
      text = Printed("Segment%d - Length:%.3lf %s Azimuth:%.4lf %s", k, s, dl, az * angleFactor, angleLabel.c_str());
    text += Printed("\n           Start:%.2lf,%.2lf", b.x, b.y);
    text += Printed("\n           End:%.2lf,%.2lf", a.x, a.y);
    return text;
  };
  const int kind = GetShapeKind();
  if (kind != 2 && kind != 3) {
    // Kinds without a converted line list their vertices directly and build the texts anew each
    // time.
    for (int k = vertexCount - 1; k >= 1; --k) out += "\n" + segment(k, vertices[k - 1], vertices[k]);
    return out;
  }
  // A segment's text stays while its two vertices and the units do.
  const std::string units = distanceUnit + "\n" + angleUnit + "\n" + std::to_string(paperDistance);
  // The units and the paper setting are part of the stored texts, so a change in either makes them
  // all stale.
  if (units != segmentUnits) segmentLines.clear();
  segmentUnits = units;
  const int n = static_cast<int>(lineFrame.size());
  size_t size = out.size();
  // Texts are stored in drawing order, with segment k at index k - 1. After one new point, just
  // one text is built.
  for (int k = static_cast<int>(segmentLines.size()) + 1; k < n; ++k)
    segmentLines.push_back(segment(k, lineFrame[k - 1], lineFrame[k]));
  // One more for the newline in front of each entry.
  for (const std::string& line : segmentLines) size += line.size() + 1;
  out.reserve(size);
  for (int k = n - 1; k >= 1; --k) {
    out += '\n';
    out += segmentLines[k - 1];
  }
  return out;
}

namespace {

// Areas always get two decimals; the unit decides for the perimeter.
std::string AreaLines(double surface, const std::string& areaLabel, double perimeter, const std::string& dl, bool two) {
  return Printed("Polygon - Area:%.2lf %s", surface, areaLabel.c_str()) +
         (two ? Printed("\n          Perimeter:%.2lf %s", perimeter, dl.c_str())
              : Printed("\n          Perimeter:%.3lf %s", perimeter, dl.c_str()));
}

std::string PointLine(double x, double y) { return Printed("\nPoint:%.2lf,%.2lf", x, y); }

}  // namespace

// Relies on the last Measure having left the closed ring in vertices, with length and area to
// match.
std::string PEDMeasure::PolygonReport() {
  UpdateUnits();
  double perimeter = length, surface = area;
  if (!paperDistance) ToMetres(&perimeter, nullptr, paperArea ? nullptr : &surface);
  std::string out = AreaLines(surface * AreaUnitFactor(areaUnit.c_str()), areaLabel, perimeter * DistanceFactor(),
                              distanceLabel, TwoDecimals(distanceUnit));
  // Drops a point equal to the one just before it. Comparing neighbours alone keeps the closing
  // point: A, A, B, A prints as A, B, A.
  for (int i = 0; i < vertexCount; ++i)
    if (i == 0 || vertices[i].x != vertices[i - 1].x || vertices[i].y != vertices[i - 1].y)
      out += PointLine(vertices[i].x, vertices[i].y);
  return out;
}

std::string PEDMeasure::RectangleReport() {
  UpdateUnits();
  double perimeter = length, surface = area;
  if (!paperDistance) ToMetres(&perimeter, nullptr, paperArea ? nullptr : &surface);
  std::string out = AreaLines(surface * AreaUnitFactor(areaUnit.c_str()), areaLabel, perimeter * DistanceFactor(),
                              distanceLabel, TwoDecimals(distanceUnit));
  if (vertexCount < 2) return out;
  const GDBVertex a = vertices[0], b = vertices[1];
  // The other two corners follow from the given ones: (10, 10) and (40, 30) yield (10, 30) and
  // (40, 10). The first corner is repeated at the end.
  for (const GDBVertex& p : {a, b, GDBVertex{a.x, b.y, 0}, GDBVertex{b.x, a.y, 0}, a}) out += PointLine(p.x, p.y);
  return out;
}

// Has no corner points to list, so area and perimeter are all it prints.
std::string PEDMeasure::EllipseReport() {
  UpdateUnits();
  double perimeter = length, surface = area;
  if (!paperDistance) ToMetres(&perimeter, nullptr, paperArea ? nullptr : &surface);
  return AreaLines(surface * AreaUnitFactor(areaUnit.c_str()), areaLabel, perimeter * DistanceFactor(), distanceLabel,
                   TwoDecimals(distanceUnit));
}

void PEDMeasure::UpdateReportWindow() {
  // Modes derived from this one, such as the building mode, share its input handling but must not
  // pop up a report. The class name tells them apart.
  if (std::strcmp(GetClassName(), "PEDMeasure") != 0 || !ReportWanted()) return;
  if (!digitizer || digitizer->GetVertexCount() == 0) return;
  const std::string report = BuildReport();
  WUXWindow* window = GetMeasureReportWindow();
  if (!window) return;
  SetReportText(report);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// ------------------------------------------------------------ input

int PEDMeasure::SnapInActiveMap(double* x, double* y, int* vertex, int* end) {
  // The base call may move x and y, while distances must be taken from the position given.
  const double givenX = *x, givenY = *y;
  int result = PEDMode::SnapInActiveMap(x, y, vertex, end);
  if (!digitizer) return result;
  TKVApp* app = GetTKVApp();
  const double t = app ? app->GetPickTolerance() : 1.0;
  const int n = digitizer->GetVertexCount();
  int first = 0, last = -1;
  if (trace) {
    // Only the start of a trace is a candidate, once the path is longer
    // than twice the tolerance: summed until it is, not over the whole
    // trace at every motion.
    double path = 0;
    GDBVertex previous = digitizer->GetViewVertex(0);
    for (int i = 1; i < n && path <= 2 * t; ++i) {
      const GDBVertex next = digitizer->GetViewVertex(i);
      path += std::hypot(next.x - previous.x, next.y - previous.y);
      previous = next;
    }
    // Until the path is long enough, last stays -1 and the loop below has no candidate; otherwise
    // the trace would snap back to its start at once.
    if (n > 1 && path > 2 * t) last = 0;
  } else {
    // Leaves out the last vertex, so a shape with one point has no candidate.
    last = n - 2;
  }
  // A hit on the map sets the distance to beat, otherwise the tolerance does. If the map's hit is
  // 3 pixels away, an own vertex must be nearer than 3.
  double best = result ? std::hypot(*x - givenX, *y - givenY) : t;
  for (int i = first; i <= last; ++i) {
    const GDBVertex v = digitizer->GetViewVertex(i);
    const double d = std::hypot(v.x - givenX, v.y - givenY);
    if (d >= best) continue;
    best = d;
    *x = v.x;
    *y = v.y;
    result = 1;
    if (vertex) *vertex = 1;
    // Just the shape's first vertex is reported as an end.
    if (end) *end = i == 0 ? 1 : 0;
  }
  return result;
}

// The two pointers are kept for comparison in the callback and are not followed there, so it does
// not matter if the objects have gone.
void PEDMeasure::RememberActiveObjects(TYRNProject* project) {
  drawnLayer = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  drawnArea = project ? project->GetActiveObject("MapActiveArea") : nullptr;
}

void PEDMeasure::ActiveObjectChangedCB(XOMEvent* event) {
  auto* self = static_cast<PEDMeasure*>(event->GetTarget());
  TYRNProject* project = TYRNGetCurrentProject();
  // The window also announces refreshes of its menus' sensitivities with
  // this event; while the layer and area drawn into stay active, the
  // points placed so far stay too.
  TYRNObject* layer = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  // Without an active layer this test fails on purpose, so that the mode is escaped below.
  if (layer && layer == self->drawnLayer && project->GetActiveObject("MapActiveArea") == self->drawnArea) return;
  self->RememberActiveObjects(project);
  if (layer)
    self->Reset();
  else
    self->DefaultEscape();
}

// Without an active map area it stops early and may leave no digitizer, which is why the input
// methods test for null.
void PEDMeasure::EnteringMode() {
  SetMessage("");
  TYRNProject* project = TYRNGetCurrentProject();
  auto* active = project ? dynamic_cast<TYRNMapArea*>(project->GetActiveObject("MapActiveArea")) : nullptr;
  if (!active) return;
  if (TYRNObject* window = project->GetViewWindow()) {
    window->AddCallback(JActiveObjectChangedEvent::Code, ActiveObjectChangedCB, EvNormal, this, nullptr);
    // Remembered so that LeavingMode takes the callback off the same window, even if the project
    // has another by then.
    watchedWindow = window;
  }
  RememberActiveObjects(project);
  georefKind = DecodeGeosys(active->GetProjectionString(), nullptr);
  unitsRead = 0;
  UpdateUnits();
  // A digitizer set before entering is kept along with its shape kind; the default is a polyline.
  if (!digitizer)
    digitizer = new DigitizePolyline(1, 0, -1,
                                     project->GetViewWindow() ? MakeAreaConstraint(project->GetViewWindow()) : nullptr);
  if (!circleMarker) circleMarker = new DigitizeCircle(1, 0, 0.7, nullptr);
  if (!squareMarker) squareMarker = new DigitizeSquare(1, 0, nullptr);
  total = area = length = azimuth = 0;
  FreeVertices();
  ClearLineFrame();
  const char* report = WPrefFetch(kReportPref);
  if (!report || !*report) WPrefSet(kReportPref, "False");
}

void PEDMeasure::LeavingMode() {
  SetMessage("");
  if (watchedWindow)
    watchedWindow->RemoveCallback(JActiveObjectChangedEvent::Code, ActiveObjectChangedCB, EvNormal, this, nullptr);
  watchedWindow = nullptr;
  drawnLayer = drawnArea = nullptr;
  delete digitizer;
  delete circleMarker;
  delete squareMarker;
  // The destructor deletes these as well, so they must be null after this.
  digitizer = circleMarker = squareMarker = nullptr;
  total = length = area = azimuth = 0;
  trace = 0;
  FreeVertices();
  ClearLineFrame();
}

int PEDMeasure::EnterPressed(WUXKeyEvent*) {
  // The qualified call bypasses overrides, so a derived mode's own escape does not run on Enter.
  PEDMeasure::EscapePressed(nullptr);
  return 0;
}

// Returns 1 when there were no points to discard and 0 when some were dropped. The count is read
// first, as the reset empties the digitizer.
int PEDMeasure::EscapePressed(WUXKeyEvent*) {
  const int count = digitizer ? digitizer->GetVertexCount() : 0;
  if (digitizer) digitizer->Reset();
  Reset();
  return count == 0 ? 1 : 0;
}

// Takes off the last point and its segment's length: a total of 150 with a last segment of 30 goes
// back to 120. The lists before and after are copied because the removed point is needed for the
// distance.
int PEDMeasure::DeletePressed(WUXKeyEvent*) {
  if (!digitizer) return 0;
  VertexCopy before(digitizer);
  if (before.n >= 1) {
    digitizer->RemoveLastPoint();
    VertexCopy after(digitizer);
    if (after.n >= 1) {
      const int paper = IsPaperFor(GetShapeKind());
      GDBVertex removed{}, last{};
      if (ToFrame(before.v[before.n - 1].x, before.v[before.n - 1].y, paper, &removed) &&
          ToFrame(after.v[after.n - 1].x, after.v[after.n - 1].y, paper, &last))
        total -= GDBGetDistance(removed, last);
      // Rounding in the repeated conversions can leave a tiny negative rest.
      if (total < 0) total = 0;
    }
  }
  // Without points nothing of the shape is left, so the measures and the message go too.
  if (digitizer->GetVertexCount() == 0) Reset();
  return 0;
}

void PEDMeasure::CommitCursor() {
  // Measured before the point is added; afterwards the last vertex would be the cursor itself and
  // the distance 0. The total grows only if the digitizer accepts the point.
  const double d = Measure(cursorX, cursorY);
  if (digitizer->AddViewPoint(cursorX, cursorY)) total += d;
}

// Finds the cursor's final position and stores it for the press and release that follow. Snapping
// to shapes comes first, and the grid is tried when that finds nothing.
int PEDMeasure::Motion(TKVMouseButtonEvent* event) {
  if (!event || !digitizer) return 0;
  digitizer->SetModifiers(event->Modifiers);
  double x = event->RasterX, y = event->RasterY;
  snapped = SnapInActiveMapAt(event, &x, &y, circleMarker, squareMarker);
  if (snapped) {
    cursorX = x;
    cursorY = y;
  } else {
    cursorX = event->RasterX;
    cursorY = event->RasterY;
    if (TYRNWUXView* view = TYRNGetActiveWUXView()) {
      double gx = cursorX, gy = cursorY;
      if (view->GetCursor() && view->GetCursor()->SnapToGrid(cursorX, cursorY, &gx, &gy)) cursorX = gx, cursorY = gy;
    }
  }
  if (digitizer->GetVertexCount() > 0) {
    if (trace)
      CommitCursor();
    else
      digitizer->MoveTo(cursorX, cursorY);
    const std::string text = BuildStatusText(cursorX, cursorY);
    if (!text.empty()) SetMessage(text.c_str());
  }
  UpdateReportWindow();
  return 0;
}

int PEDMeasure::LeftButtonPressed(TKVMouseButtonEvent* event) {
  if (!digitizer) return 0;
  if (event) digitizer->SetModifiers(event->Modifiers);
  // Uses the position stored by the last motion and not the event's own, so that a snapped cursor
  // is placed where the user saw it.
  CommitCursor();
  UpdateReportWindow();
  return 0;
}

// Goes through the virtual EnterPressed, so a derived mode finishes in its own way.
int PEDMeasure::LeftDoubleClick(TKVMouseButtonEvent*) { return EnterPressed(nullptr); }
int PEDMeasure::LeftDrag(TKVMouseButtonEvent* event) { return Motion(event); }

int PEDMeasure::LeftButtonReleased(TKVMouseButtonEvent*) {
  // The pointer may be a few pixels from the snapped point; this brings the viewer's cursor onto
  // it.
  MoveViewerCursor(cursorX, cursorY);
  return 0;
}

int PEDMeasure::LeftDragReleased(TKVMouseButtonEvent* event) {
  // A shape made of two points can be drawn with one drag: the press places the first and the
  // release the second.
  if (digitizer && digitizer->GetMaxCount() == 2) LeftButtonPressed(event);
  MoveViewerCursor(cursorX, cursorY);
  return 0;
}

// While tracing, the base class's handling after mouse events is skipped.
int PEDMeasure::AfterMouseEvent(TKVMouseButtonEvent* event) { return trace ? 1 : PEDMode::AfterMouseEvent(event); }

void PEDMeasure::ImpendingRefresh(XOMRect* rect) {
  // The list holds null pointers before the mode is entered, hence the test. CompletedRefresh goes
  // through the same three, so what is handled before a refresh is handled after it.
  for (DigitizePolyline* d : {digitizer, circleMarker, squareMarker})
    if (d) d->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  PEDMode::ImpendingRefresh(rect);
}

void PEDMeasure::CompletedRefresh(XOMRect* rect) {
  for (DigitizePolyline* d : {digitizer, circleMarker, squareMarker})
    if (d) d->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  PEDMode::CompletedRefresh(rect);
}

void RegisterMeasureMode() { GetTYRNRegistry()->RegisterClass(nullptr, "PEDMeasure", "PEDMode", PEDMeasure::Create); }

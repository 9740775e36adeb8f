// The polygon and circle search modes: their shared digitizer handling, and the selection of the shapes
// inside the region when the figure is finished.
#include "cv/editing/pedsearch.h"

#include <cstdlib>
#include <memory>

#include "base/low/debug.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/mapselectors.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"

namespace {

// The active view's map selector, or null.
SelectorAbstract* ActiveSelector() {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  // Without an active view the selector is asked for with a null map; both Commit methods test the
  // result for null.
  return TYRNGetMapSelector(view ? view->GetTYRNMap() : nullptr);
}

}  // namespace

// ------------------------------------------------------------ both

PEDSearch::PEDSearch(TYRNObject* parent, const char* name) : PEDMode(parent, name) {}

// Covers a mode destroyed while still active. After LeavingMode the pointer is null and the delete
// does nothing.
PEDSearch::~PEDSearch() { delete digitizer; }

// Zero stands for no digitizer as well as for no points, so callers may use the digitizer without
// a further test once the count is nonzero.
int PEDSearch::GetPointCount() const { return digitizer ? digitizer->GetVertexCount() : 0; }

void PEDSearch::LeavingMode() {
  if (digitizer) digitizer->Reset();
  delete digitizer;
  // Refreshes and pointer events test this pointer, so they pass by harmlessly until EnteringMode
  // makes a new digitizer.
  digitizer = nullptr;
}

int PEDSearch::EscapePressed(WUXKeyEvent*) {
  // Returns 1 when there was nothing to cancel and 0 when a started figure was dropped. The
  // digitizer itself stays, ready for the next figure.
  if (!GetPointCount()) return 1;
  digitizer->Reset();
  return 0;
}

int PEDSearch::DeletePressed(WUXKeyEvent*) {
  if (SelectionsBoundingBox* box = GetSelectionsBoundingBox(TYRNGetActiveWUXView())) box->DeleteAllSelection();
  return 0;
}

int PEDSearch::Motion(TKVMouseButtonEvent* event) {
  // Before the first point there is no figure to stretch to the pointer.
  if (GetPointCount()) digitizer->MoveTo(event->RasterX, event->RasterY);
  return 0;
}

void PEDSearch::ImpendingRefresh(XOMRect* rect) {
  if (digitizer) digitizer->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
}

void PEDSearch::CompletedRefresh(XOMRect* rect) {
  if (digitizer) digitizer->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  PEDMode::CompletedRefresh(rect);
}

// Called after the selector has done its work, because the reset drops the points of the region.
// Without an active view or map the figure is still cleared, but nothing is announced.
void PEDSearch::Finish() {
  if (digitizer) digitizer->Reset();
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (TYRNMap* map = view ? view->GetTYRNMap() : nullptr) map->SendEvent(new MAPSelectionChangedEvent(map));
}

// ------------------------------------------------------------ polygon

PEDSearchArea::PEDSearchArea(TYRNObject* parent, const char* name) : PEDSearch(parent, name) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDSearchArea", "PEDMode", Create);
    return 1;
  }();
  (void)registered;
}

TYRNObject* PEDSearchArea::Create(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new PEDSearchArea(parent, name);
}

void PEDSearchArea::EnteringMode() {
  // An existing digitizer is kept, so entering again does not lose the points drawn so far.
  if (!digitizer) digitizer = new DigitizePolyline(1, 1, -1, nullptr);
}

int PEDSearchArea::LeftButtonReleased(TKVMouseButtonEvent* event) {
  // Vertices come from releases that end a click; the drag handlers are empty, so a drag adds
  // none.
  if (digitizer) digitizer->AddViewPoint(event->RasterX, event->RasterY);
  return 1;
}

int PEDSearchArea::LeftDoubleClick(TKVMouseButtonEvent* event) {
  if (digitizer) Commit(event->Modifiers);
  return 1;
}

// Needs a digitizer, which LeftDoubleClick checks. With no vertex or no selector it returns before
// Finish, and the figure stays as drawn.
void PEDSearchArea::Commit(int modifiers) {
  Debug("PEDSearchArea::Commit()\n");
  int count = 0;
  // The vertex array is released with free on every way out, including the early return below.
  std::unique_ptr<GDBVertex, decltype(&std::free)> vertices(digitizer->GetVertices(&count), &std::free);
  SelectorAbstract* selector = ActiveSelector();
  if (count < 1 || !selector) return;
  SelectorRegion polygon;
  // The region borrows the array, so the unique_ptr has to live until SelectInRegion has returned.
  polygon.vertices = vertices.get();
  polygon.count = count;
  selector->SelectInRegion(SelectionCode(modifiers), kSelectAnyKind, kSearchPolygon, polygon);
  Finish();
}

// ------------------------------------------------------------ circle

PEDSearchCircle::PEDSearchCircle(TYRNObject* parent, const char* name) : PEDSearch(parent, name) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDSearchCircle", "PEDMode", Create);
    return 1;
  }();
  (void)registered;
}

TYRNObject* PEDSearchCircle::Create(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new PEDSearchCircle(parent, name);
}

void PEDSearchCircle::EnteringMode() {
  if (!digitizer) digitizer = new DigitizeCircle(1, 0, 0.7, nullptr);
}

int PEDSearchCircle::LeftButtonPressed(TKVMouseButtonEvent* event) {
  // The press sets the centre, and does so only when no point exists yet. The following release,
  // after a click or a drag, offers the edge point.
  if (digitizer && !GetPointCount()) digitizer->AddViewPoint(event->RasterX, event->RasterY);
  return 1;
}

int PEDSearchCircle::LeftButtonReleased(TKVMouseButtonEvent* event) {
  // Stops when there is no centre, or when the digitizer does not take the point.
  if (!GetPointCount() || !digitizer->AddViewPoint(event->RasterX, event->RasterY)) return 1;
  const int most = digitizer->GetMaxCount();
  // A maximum of -1 means no limit, in which case the double click is what commits. With a maximum
  // of 2, the centre and one edge point finish the circle.
  if (most != -1 && GetPointCount() >= most) Commit(event->RasterX, event->RasterY, event->Modifiers);
  return 1;
}

int PEDSearchCircle::LeftDoubleClick(TKVMouseButtonEvent* event) {
  Commit(event->RasterX, event->RasterY, event->Modifiers);
  return 1;
}

void PEDSearchCircle::Commit(double x, double y, int modifiers) {
  Debug("PEDSearchCircle::Commit()\n");
  // Makes sure a digitizer exists. One made just here holds no points, so the test below then
  // returns without selecting.
  EnteringMode();
  TYRNWUXView* view = TYRNGetActiveWUXView();
  SelectorAbstract* selector = ActiveSelector();
  auto* circle = dynamic_cast<DigitizeCircle*>(digitizer);
  if (!view || !selector || !circle || !GetPointCount()) return;
  // The digitizer keeps its points in view-layer positions.
  double rx = 0, ry = 0;
  // The pointer is brought into the digitizer's positions before the radii are computed, and the
  // resulting centre is brought back to view positions for the selector.
  view->ViewToViewLayer(x, y, &rx, &ry);
  GDBVertex radii{};
  GDBVertex centre{};
  circle->GetCentreAndRadii(rx, ry, &radii, &centre);
  SelectorRegion region;
  view->ViewLayerToView(centre.x, centre.y, &region.centreX, &region.centreY);
  region.radius = radii.x;
  selector->SelectInRegion(SelectionCode(modifiers), kSelectAnyKind, kSearchCircle, region);
  // Comes after the selection; the early return above skips it and leaves the figure in place.
  Finish();
}

void RegisterSearchModes() {
  // Registers both classes without constructing a mode; the constructors make the same
  // registrations on first use.
  GetTYRNRegistry()->RegisterClass(nullptr, "PEDSearchArea", "PEDMode", PEDSearchArea::Create);
  GetTYRNRegistry()->RegisterClass(nullptr, "PEDSearchCircle", "PEDMode", PEDSearchCircle::Create);
}

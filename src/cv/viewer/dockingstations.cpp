// A docking station's grid (finding, ordering and arranging its bars in rows or columns) and the window's station
// manager that adds, finds and lays out the stations.
#include "cv/viewer/dockingstations.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtbarmanager.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtevents.h"

namespace {

std::vector<TBToolbar*> ToolbarsOf(const TYRNObject* station) {
  std::vector<TBToolbar*> found;
  for (int i = 0; i < station->GetChildCount(); ++i)
    if (station->GetChild(i)->Verify("TBToolbar")) found.push_back(static_cast<TBToolbar*>(station->GetChild(i)));
  return found;
}

bool SameLabel(const char* a, const char* b) {
  const char* left = a ? NLSLookup(a) : nullptr;
  const char* right = b ? NLSLookup(b) : nullptr;
  return left && right && strcasecmp(left, right) == 0;
}

// A bar that takes room: shown, with an element.
WUXElement* Shown(const TBToolbar* toolbar) {
  WUXElement* element = toolbar ? toolbar->GetElement() : nullptr;
  return element && toolbar->GetVisible() ? element : nullptr;
}

bool Horizontal(int position) { return position == 0 || position == 2; }

}  // namespace

// ---- the station's grid ----

TBToolbar* TBDockingStation::FindToolbarAt(int column, int row) const {
  for (TBToolbar* toolbar : ToolbarsOf(this))
    if (toolbar->GetColumn() == column && toolbar->GetRow() == row) return toolbar;
  return nullptr;
}

TBToolbar* TBDockingStation::FindToolbarByLabel(const char* name) const {
  for (TBToolbar* toolbar : ToolbarsOf(this))
    if (SameLabel(toolbar->GetNameRef(), name)) return toolbar;
  return nullptr;
}

void TBDockingStation::SortTollbars() {
  DebugOver(1, "<TBDockingStation::SortTollbars> called on %s\n", GetNameRef() ? GetNameRef() : "");
  std::vector<TYRNObject*> order;
  for (int i = 0; i < GetChildCount(); ++i) order.push_back(GetChild(i));
  std::stable_sort(order.begin(), order.end(), [](TYRNObject* a, TYRNObject* b) {
    auto* left = a->Verify("TBToolbar") ? static_cast<TBToolbar*>(a) : nullptr;
    auto* right = b->Verify("TBToolbar") ? static_cast<TBToolbar*>(b) : nullptr;
    if (!left || !right) return left && !right;
    if (left->GetRow() != right->GetRow()) return left->GetRow() < right->GetRow();
    if (left->GetColumn() != right->GetColumn()) return left->GetColumn() < right->GetColumn();
    return std::less<TYRNObject*>()(a, b);
  });
  XOMArray sorted;
  for (TYRNObject* child : order) sorted.Add(child);
  ReorderChildren(&sorted);
  RenumberToolbars();
}

void TBDockingStation::RenumberToolbars() {
  int row = 0, column = 0, previousRow = 0;
  bool first = true;
  for (TBToolbar* toolbar : ToolbarsOf(this)) {
    const int oldRow = toolbar->GetRow();
    if (first || oldRow != previousRow) {
      ++row;
      column = 1;
    } else {
      ++column;
    }
    first = false;
    previousRow = oldRow;
    toolbar->SetPosition(column, row);
  }
}

void TBDockingStation::Geometry() {
  DebugOver(1, "In <TBDockingStation::Geometry()> for %s \n", GetNameRef() ? GetNameRef() : "");
  int width = 0, height = 0;
  if (position >= 0 && position <= 3) {
    const bool horizontal = Horizontal(position);
    // A line is a row of a horizontal station, a column of a vertical one.
    for (int line = 1; horizontal ? FindToolbarAt(1, line) : FindToolbarAt(line, 1); ++line) {
      int across = 0, along = 0;
      for (int cell = 1;; ++cell) {
        TBToolbar* toolbar = horizontal ? FindToolbarAt(cell, line) : FindToolbarAt(line, cell);
        if (!toolbar) break;
        WUXElement* element = Shown(toolbar);
        if (!element) continue;
        across = std::max(across, horizontal ? element->GetYSize() : element->GetXSize());
        along += horizontal ? element->GetXSize() : element->GetYSize();
      }
      if (horizontal) {
        height += across;
        width = std::max(width, along);
      } else {
        width += across;
        height = std::max(height, along);
      }
    }
  }
  WUXArea* area = GetArea();
  if (!area) return;
  width += 2 * area->GetFrameWidth();
  height += 2 * area->GetFrameWidth();
  DebugOver(1, "\tSize for docking station's area is x : %d y : %d\n", width, height);
  if (width <= 0) width = 1;
  if (height <= 0) height = 1;
  if (width == area->GetXSize() && height == area->GetYSize()) return;
  DebugOver(1, "\tResizing docking station's area to x : %d y : %d\n", width, height);
  area->Resize(width, height);
}

int TBDockingStation::HeightAt(int width) const {
  WUXArea* area = GetArea();
  if (!area) return 0;
  if (!Horizontal(position)) return area->GetYSize();
  const int frame = area->GetFrameWidth();
  int height = 0;
  for (int row = 1; FindToolbarAt(1, row); ++row) {
    std::vector<int> widths, heights;
    for (int column = 1; TBToolbar* toolbar = FindToolbarAt(column, row); ++column) {
      auto* bar = dynamic_cast<YXTButconBar*>(Shown(toolbar));
      if (!bar) continue;
      int w = 0, h = 0;
      bar->CalculateNeededSize(&w, &h, nullptr, nullptr, 1, 1);
      widths.push_back(w);
      heights.push_back(h);
    }
    const std::vector<size_t> starts = YXTButconBarGeometryManager::LineStarts(widths, width - 2 * frame);
    for (size_t line = 0; line < starts.size(); ++line) {
      const size_t end = line + 1 < starts.size() ? starts[line + 1] : heights.size();
      height += *std::max_element(heights.begin() + starts[line], heights.begin() + end);
    }
  }
  return std::max(height + 2 * frame, 1);
}

namespace {

// Places the bars line by line: a bar goes after the previous shown bar
// of its line and beyond the largest bar of the line before.
void Arrange(const TBDockingStation* station, bool horizontal) {
  WUXElement* lineReference = nullptr;
  for (int line = 1; horizontal ? station->FindToolbarAt(1, line) : station->FindToolbarAt(line, 1); ++line) {
    WUXElement* previous = nullptr;
    WUXElement* largest = nullptr;
    for (int cell = 1;; ++cell) {
      TBToolbar* toolbar = horizontal ? station->FindToolbarAt(cell, line) : station->FindToolbarAt(line, cell);
      if (!toolbar) break;
      WUXElement* element = Shown(toolbar);
      if (!element) continue;
      station->DebugOver(1, "Placing toolbar %s\n", element->GetName() ? element->GetName() : "");
      // Across the lines: below the last row's tallest bar (rows), right of
      // the last column's widest (columns); along a line the other way.
      const int acrossKey = horizontal ? wuxTopAttach : wuxLeftAttach;
      const int alongKey = horizontal ? wuxLeftAttach : wuxTopAttach;
      if (lineReference && previous)
        element->Place(acrossKey, lineReference, alongKey, previous);
      else if (lineReference)
        element->Place(acrossKey, lineReference, horizontal ? wuxLeftFlush : wuxTopFlush, 1);
      else if (previous)
        element->Place(alongKey, previous, horizontal ? wuxTopFlush : wuxLeftFlush, 1);
      else {
        element->Move(0, 0);
        element->SendEvent(new YXTUpdateEvent(element));
      }
      previous = element;
      const int size = horizontal ? element->GetYSize() : element->GetXSize();
      if (!largest || size > (horizontal ? largest->GetYSize() : largest->GetXSize())) largest = element;
    }
    if (largest) lineReference = largest;
  }
}

}  // namespace

void TBDockingStation::ArrangeHorizontal() {
  DebugOver(1, "In <TBDockingStation::ArrangeHorizontal()> for %s\n", GetNameRef() ? GetNameRef() : "");
  Arrange(this, true);
}

void TBDockingStation::ArrangeVertical() {
  DebugOver(1, "In <TBDockingStation::ArrangeVertical()> for %s\n", GetNameRef() ? GetNameRef() : "");
  Arrange(this, false);
}

void TBDockingStation::Layout() {
  SortTollbars();
  Geometry();
  if (Horizontal(position))
    ArrangeHorizontal();
  else if (position == 1 || position == 3)
    ArrangeVertical();
  else
    DebugOver(1, "Invalid position for docking station %s\n", GetNameRef() ? GetNameRef() : "");
}

void TBDockingStation::SetAllVisible(int flag) {
  for (TBToolbar* toolbar : ToolbarsOf(this)) toolbar->SetVisible(flag);
  if (WUXArea* area = GetArea()) area->SetVisible(flag);
}

int TBDockingStation::IsVisible() const {
  WUXArea* area = GetArea();
  return area && area->IsVisible() ? 1 : 0;
}

// ---- the manager ----

TBDSManager::TBDSManager(TYRNViewWindow* window) { SetOwner(window); }

TBDSManager::~TBDSManager() {
  SetOwner(nullptr);
  for (int i = 0; i < stations.GetCount(); ++i)
    if (auto* station = static_cast<TBDockingStation*>(stations[i]))
      station->RemoveCallback(-1, GoneCB, EvAny, this, nullptr);
}

void TBDSManager::GoneCB(XOMEvent* event) {
  auto* self = static_cast<TBDSManager*>(event->GetTarget());
  XOMEvObject* gone = event->GetSource();
  if (gone == self->owner) self->owner = nullptr;
  self->stations.Remove(gone);
}

void TBDSManager::SetOwner(TYRNViewWindow* window) {
  if (owner) owner->RemoveCallback(-1, GoneCB, EvAny, this, nullptr);
  owner = window;
  if (owner) owner->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
}

TBDockingStation* TBDSManager::AddStation(TBDockingStation* station) {
  if (!station) return nullptr;
  stations.Add(station);
  station->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  return station;
}

TBDockingStation* TBDSManager::FindStation(int position) const {
  for (int i = 0; i < stations.GetCount(); ++i) {
    auto* station = static_cast<TBDockingStation*>(stations[i]);
    if (station && station->GetPosition() == position) return station;
  }
  return nullptr;
}

WUXArea* TBDSManager::GetStationArea(int position) const {
  TBDockingStation* station = FindStation(position);
  return station ? station->GetArea() : nullptr;
}

TBToolbar* TBDSManager::FindToolbar(const char* name) const {
  for (int i = 0; i < stations.GetCount(); ++i)
    if (auto* station = static_cast<TBDockingStation*>(stations[i]))
      if (TBToolbar* toolbar = station->FindToolbarByLabel(name)) return toolbar;
  return nullptr;
}

void TBDSManager::LayoutStations() {
  for (int position = 0; position < 4; ++position)
    if (TBDockingStation* station = FindStation(position)) station->Layout();
}

void TBDSManager::Relayout() {
  LayoutStations();
  if (WUXWindow* window = owner ? owner->GetToolkitWindow() : nullptr) window->SendEvent(new WUXGeometryEvent(window));
}

void TBDSManager::SetAllVisible(int flag) {
  for (int position = 0; position < 4; ++position)
    if (TBDockingStation* station = FindStation(position)) station->SetAllVisible(flag);
}

int TBDSManager::IsStationVisible(int position) const {
  TBDockingStation* station = FindStation(position);
  return station ? station->IsVisible() : 0;
}

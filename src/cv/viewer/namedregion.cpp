// Named regions of maps and areas: their corners kept clamped and ordered, their events, saving and reading,
// and bringing a viewer window to them.
#include "cv/viewer/namedregion.h"

#include <strings.h>

#include <cfloat>
#include <cstdlib>
#include <utility>

#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"

namespace {

// Any missing link (no application, no project, or a window of another type) gives null, and
// callers answer that with 0.
TYRNViewWindow* CurrentViewWindow() {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

// Rows of a raster ("PIXEL") or of a "KROV" system grow downwards.
bool RowsGrowDown(const char* projection) {
  // Only the first 5 or 4 letters are compared, in any case, so "pixel" and "Krovak" both match. A
  // null projection counts as y growing upwards.
  return projection && (strncasecmp(projection, "PIXEL", 5) == 0 || strncasecmp(projection, "KROV", 4) == 0);
}

bool Has(const PTNSubTree* tree, const char* key) { return tree->GetChild(key) != nullptr; }

// A missing key reads as 0.0, so a caller can't tell it from a stored zero.
double Number(const PTNSubTree* tree, const char* key) { return Has(tree, key) ? tree->GetChildAsDouble(key) : 0.0; }

}  // namespace

// ---------------------------------------------------------------- the base

TYRNNamedRegion::TYRNNamedRegion(TYRNObject* parent, const char* className) : TYRNObject(parent, className) {
  mcRegisterTYRNClass("TYRNNamedRegion", "TYRNObject", nullptr);
  // The casts also turn away a null parent, which the SendEvent below relies on. A region turned
  // away here keeps a null description and is never announced.
  if (!dynamic_cast<TYRNMap*>(parent) && !dynamic_cast<TYRNMapArea*>(parent)) return;
  SetDescription("");
  const GDBVertex origin{0, 0, 0};
  upperLeft = lowerRight = origin;
  // The region has no extent yet: listeners must not read it here.
  parent->SendEvent(new JNamedRegionAddedEvent(parent, this));
}

TYRNNamedRegion::~TYRNNamedRegion() { std::free(description); }

void TYRNNamedRegion::SetDescription(const char* text) {
  if (!text) return;
  // The copy is made before the old text is freed, so a caller may pass the region's own
  // GetDescription().
  char* copy = IMPCopyText(text);
  std::free(description);
  description = copy;
  SendEvent(new JDescriptionChangedEvent(this));
}

// Both SetExtents overrides end here once the corners are in order. Nothing is checked or
// compared, so the event goes out even when the corners are unchanged.
void TYRNNamedRegion::StoreExtents(const GDBVertex* ul, const GDBVertex* lr) {
  if (!ul || !lr) return;
  upperLeft = *ul;
  lowerRight = *lr;
  SendEvent(new JNamedRegionExtentChangedEvent(this));
}

// A region sits either directly on a map or on an area whose own parent is the map, so at most two
// steps up are needed.
TYRNMap* TYRNNamedRegion::GetParentMap() const {
  if (auto* map = dynamic_cast<TYRNMap*>(GetParent())) return map;
  if (auto* area = dynamic_cast<TYRNMapArea*>(GetParent())) return dynamic_cast<TYRNMap*>(area->GetParent());
  return nullptr;
}

TYRNMapArea* TYRNNamedRegion::GetParentMapArea() const { return dynamic_cast<TYRNMapArea*>(GetParent()); }

TYRNObject* TYRNNamedRegion::GetMapParent() const {
  TYRNMap* map = GetParentMap();
  return map ? map->GetParent() : nullptr;
}

int TYRNNamedRegion::Serialize(PTNSubTree* tree) const {
  DebugOver(1, "<%s::Seserialize> called\n", GetClassName());
  if (!tree) return 0;
  // The description is null when the constructor turned the parent away, hence the fallback. The
  // corners' z is not saved because SetExtents sets it to 0.
  tree->AddChild(new PTNString("NRDescription", description ? description : ""));
  tree->AddChild(new PTNDouble("NRUpperLeftX", upperLeft.x));
  tree->AddChild(new PTNDouble("NRUpperLeftY", upperLeft.y));
  tree->AddChild(new PTNDouble("NRLowerRightX", lowerRight.x));
  tree->AddChild(new PTNDouble("NRLowerRightY", lowerRight.y));
  return 1;
}

int TYRNNamedRegion::Deserialize(const PTNSubTree* tree) {
  DebugOver(1, "<%s::Deserialize> called\n", GetClassName());
  if (!tree) return 0;
  // Without this key the present description stays, whereas missing corner keys become 0.
  if (Has(tree, "NRDescription")) SetDescription(tree->GetChildAsString("NRDescription"));
  const GDBVertex ul{Number(tree, "NRUpperLeftX"), Number(tree, "NRUpperLeftY"), 0};
  const GDBVertex lr{Number(tree, "NRLowerRightX"), Number(tree, "NRLowerRightY"), 0};
  // Going through the virtual SetExtents clamps and orders the saved corners again, against the
  // map or area as it is now.
  SetExtents(&ul, &lr);
  return 1;
}

void GetExtentsPair(const TYRNNamedRegion* region, GDBVertex* upperLeft, GDBVertex* lowerRight) {
  if (!region || !upperLeft || !lowerRight) return;
  *upperLeft = region->GetUpperLeft();
  *lowerRight = region->GetLowerRight();
}

// ------------------------------------------------------------ map regions

TYRNMapNR::TYRNMapNR(TYRNObject* parent) : TYRNNamedRegion(parent, "TYRNMapNR") {
  mcRegisterTYRNClass("TYRNMapNR", "TYRNNamedRegion", RestoreMapNR);
  if (!parent) return;
  // Clamping makes this the whole sheet.
  const GDBVertex ul{-DBL_MAX, DBL_MAX, 0}, lr{DBL_MAX, -DBL_MAX, 0};
  // Within a constructor this call reaches this class's own SetExtents. The base constructor could
  // not make it, as the function is pure virtual there, so the added event comes before this first
  // extent event.
  SetExtents(&ul, &lr);
}

void TYRNMapNR::SetExtents(const GDBVertex* upperLeft, const GDBVertex* lowerRight) {
  if (!upperLeft || !lowerRight) return;
  GDBVertex ul = *upperLeft, lr = *lowerRight;
  if (TYRNMap* map = GetParentMap()) {
    map->ClampToPaper(&ul.x, &ul.y);
    map->ClampToPaper(&lr.x, &lr.y);
  }
  // Each axis is ordered by itself, so any two opposite corners will do. On a sheet that holds
  // them, (50, 10) and (20, 40) become upper left (20, 40) and lower right (50, 10).
  if (ul.x >= lr.x) std::swap(ul.x, lr.x);
  // Paper y grows upwards.
  if (ul.y <= lr.y) std::swap(ul.y, lr.y);
  ul.z = lr.z = 0;
  StoreExtents(&ul, &lr);
}

int TYRNMapNR::ShowInView(TYRNViewWindow* window) {
  if (!window) window = CurrentViewWindow();
  if (!window) return 0;
  TYRNMap* map = GetParentMap();
  if (!map) return 0;
  // The map and area are given to the window first, since ShowPaperRectInView takes bare
  // coordinates and no map. The area is null for a region directly on the map.
  window->ShowArea(map, GetParentMapArea());
  const GDBVertex& ul = GetUpperLeft();
  const GDBVertex& lr = GetLowerRight();
  return ShowPaperRectInView(ul.x, ul.y, lr.x, lr.y, window);
}

// ----------------------------------------------------------- area regions

TYRNAreaNR::TYRNAreaNR(TYRNObject* parent) : TYRNNamedRegion(parent, "TYRNAreaNR") {
  mcRegisterTYRNClass("TYRNAreaNR", "TYRNNamedRegion", RestoreAreaNR);
  if (!parent) return;
  const GDBVertex ul{-DBL_MAX, DBL_MAX, 0}, lr{DBL_MAX, -DBL_MAX, 0};
  SetExtents(&ul, &lr);
}

void TYRNAreaNR::SetExtents(const GDBVertex* upperLeft, const GDBVertex* lowerRight) {
  if (!upperLeft || !lowerRight) return;
  GDBVertex ul = *upperLeft, lr = *lowerRight;
  TYRNMapArea* area = GetParentMapArea();
  if (area) {
    // The corners are georeferenced but the clamping works on paper, so each one goes to paper, is
    // clamped and comes back. A corner already inside makes the same trip and may change by
    // rounding.
    for (GDBVertex* corner : {&ul, &lr}) {
      double in[2] = {corner->x, corner->y}, paper[2] = {0, 0};
      area->GeorefVertexToPaper(in, paper);
      area->ClampToArea(&paper[0], &paper[1]);
      double back[2] = {0, 0};
      area->PaperVertexToGeoref(paper, back);
      corner->x = back[0];
      corner->y = back[1];
    }
  }
  if (ul.x >= lr.x) std::swap(ul.x, lr.x);
  // Which y is the upper one depends on the projection, so y is ordered only when the area has a
  // georeference. With rows growing down, y values 300 and 100 are stored as 100 above 300;
  // otherwise 300 stays the upper one.
  if (area && area->GetGeorefRef()) {
    if (RowsGrowDown(area->GetProjectionString())) {
      if (ul.y >= lr.y) std::swap(ul.y, lr.y);
    } else if (ul.y <= lr.y) {
      std::swap(ul.y, lr.y);
    }
  }
  ul.z = lr.z = 0;
  StoreExtents(&ul, &lr);
}

int TYRNAreaNR::ShowInView(TYRNViewWindow* window) {
  if (!window) window = CurrentViewWindow();
  if (!window) return 0;
  TYRNMap* map = GetParentMap();
  if (!map) return 0;
  TYRNMapArea* area = GetParentMapArea();
  window->ShowArea(map, area);
  // These are local copies, so the conversion to paper below leaves the stored georeferenced
  // corners alone.
  double ul[2] = {GetUpperLeft().x, GetUpperLeft().y}, lr[2] = {GetLowerRight().x, GetLowerRight().y};
  if (area) {
    double paper[2] = {0, 0};
    area->GeorefVertexToPaper(ul, paper);
    ul[0] = paper[0], ul[1] = paper[1];
    area->GeorefVertexToPaper(lr, paper);
    lr[0] = paper[0], lr[1] = paper[1];
  }
  return ShowPaperRectInView(ul[0], ul[1], lr[0], lr[1], window);
}

// ------------------------------------------------------------ the viewer

int ShowPaperRectInView(double x1, double y1, double x2, double y2, TYRNViewWindow* window) {
  if (!window) window = CurrentViewWindow();
  if (!window) return 0;
  TYRNWUXView* view = window->GetView();
  if (!view) return 0;
  // The view takes the rectangle by its lower-left corner and its size.
  view->ZoomToPaperRect(x1, y2, x2 - x1, y1 - y2);
  TKVCursor* cursor = window->GetCursor();
  if (!cursor) return 0;
  // The cursor goes to the middle: corners (20, 40) and (50, 10) zoom to lower left (20, 10) with
  // size 30 by 30 and put the cursor at (35, 25).
  return cursor->SetPosition(x1 + (x2 - x1) * 0.5, y1 - (y1 - y2) * 0.5);
}

namespace {

// Made under the parent (so that it first covers the whole of it), then
// read; a subtree that cannot be read leaves nothing behind.
template <class Region, class Parent>
TYRNObject* Restore(TYRNObject* parent, PTNSubTree* tree) {
  // The parent's type is tested here because the region constructors accept an unsuitable parent
  // without reporting it.
  if (!parent || !tree || !dynamic_cast<Parent*>(parent)) return nullptr;
  // Listeners hear of the new region and its full extent first, then of the description and
  // corners read from the tree.
  auto* region = new Region(parent);
  if (!region->Deserialize(tree)) {
    region->DestroyNow();
    return nullptr;
  }
  return region;
}

}  // namespace

TYRNObject* RestoreMapNR(TYRNObject* parent, const char*, PTNSubTree* tree) {
  return Restore<TYRNMapNR, TYRNMap>(parent, tree);
}

TYRNObject* RestoreAreaNR(TYRNObject* parent, const char*, PTNSubTree* tree) {
  return Restore<TYRNAreaNR, TYRNMapArea>(parent, tree);
}

void RegisterNamedRegionClasses() {
  TYRNRegistry* registry = GetTYRNRegistry();
  // The constructors register these same names, but only once an object is made; restoring needs
  // the functions before that. The abstract base has no restore function, as it cannot be created
  // by itself.
  registry->RegisterClass(nullptr, "TYRNNamedRegion", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "TYRNMapNR", "TYRNNamedRegion", RestoreMapNR);
  registry->RegisterClass(nullptr, "TYRNAreaNR", "TYRNNamedRegion", RestoreAreaNR);
}

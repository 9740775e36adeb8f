// The finder's following of its map, and the searches for the areas, the georeferenced area and the top layer of a
// kind under a paper position.
#include "cv/viewer/tyrnfinder.h"

#include <strings.h>

#include "base/xom/containers.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Paper rectangles may come with a negative size: turn it around, moving
// the origin by the size plus one, so that containment reads one way.
struct Span {
  // Lower left corner and size; once through Normalized the size is zero or more.
  double left, bottom, width, height;
};

// Turned-around sides are shifted by one: x from 10 to 4 has width -6, so left becomes 10 - 6 + 1
// = 5 and width 6, which holds 5 up to but not including 11. Given as 4 to 10 the same side holds
// 4 up to but not including 10.
Span Normalized(double x0, double y0, double x1, double y1) {
  Span s{x0, y0, x1 - x0, y1 - y0};
  if (s.width < 0) {
    // The origin must move before the sign is turned, as it needs the negative width.
    s.left += s.width + 1;
    s.width = -s.width;
  }
  if (s.height < 0) {
    s.bottom += s.height + 1;
    s.height = -s.height;
  }
  return s;
}

bool Holds(const Span& s, double x, double y) {
  // The left and bottom edges belong to the span, the right and top edges do not. Two spans that
  // meet at an edge never both hold a point on it, and a span of zero width or height holds
  // nothing.
  return s.left <= x && x < s.left + s.width && s.bottom <= y && y < s.bottom + s.height;
}

bool AreaHolds(const TYRNMapArea* area, double x, double y) {
  const ANCRect r = area->GetPaperRect();
  return Holds(Normalized(r.x0, r.y0, r.x1, r.y1), x, y);
}

TYRNProject* ProjectOf(TYRNObject* object) {
  // The search starts at the parent, so the object itself is not tested; the nearest project above
  // it wins.
  for (TYRNObject* up = object ? object->GetParent() : nullptr; up; up = up->GetParent())
    if (auto* project = dynamic_cast<TYRNProject*>(up)) return project;
  return nullptr;
}

const char* const kImageLayerClasses[] = {"TYRNMapRGBLayer", "TYRNMapPCTLayer", "TYRNMapThematicLayer", nullptr};

bool IsOfClass(const TYRNObject* object, const char* const* classNames) {
  // The list is read up to its closing null, so a list passed in by a caller must end with one as
  // well.
  for (const char* const* name = classNames; *name; ++name)
    if (object->IsA(*name)) return true;
  return false;
}

}  // namespace

TYRNFinder::TYRNFinder(TYRNMap* map) { SetMap(map); }

// Takes the callback off the map, which would otherwise call into a finder that is gone.
TYRNFinder::~TYRNFinder() { SetMap(nullptr); }

void TYRNFinder::SetMap(TYRNMap* newMap) {
  // The old map's callback goes before the pointer is replaced. Setting the same map again takes
  // it off and adds it back, so it is not doubled.
  if (map) map->RemoveCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
  map = newMap;
  if (map) map->AddCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
}

void TYRNFinder::MapGoneCB(XOMEvent* event) {
  auto* finder = static_cast<TYRNFinder*>(event->GetTarget());
  // Cleared directly and not by SetMap, which would call RemoveCallback on the map while it is
  // being destroyed.
  finder->map = nullptr;
}

// The caller deletes the array, which is empty and not null when there is no map. Deleting it
// leaves the areas alone.
XOMArray* TYRNFinder::AreasAt(double x, double y) {
  auto* areas = new XOMArray;
  if (!map) return areas;
  for (int i = 0; i < map->GetChildCount(); ++i) {
    auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i));
    // An area hidden from the user takes no part in the search.
    if (area && area->IsDisplayed() && AreaHolds(area, x, y)) areas->Add(area);
  }
  // The last child now comes first, which settles ties in FindArea and sets the search order in
  // FindLayerAt.
  areas->Reverse();
  return areas;
}

TYRNMapArea* TYRNFinder::FindArea(double x, double y, bool needVisibleLayers) {
  if (!map) return nullptr;
  if (const TYRNProjectHooks* links = TYRNGetProjectHooks(); links && links->windowArea) {
    if (TYRNProject* project = ProjectOf(map); project && project->GetViewWindow()) {
      auto* shown = dynamic_cast<TYRNMapArea*>(links->windowArea(project->GetViewWindow()));
      // The area shown in the window wins without a look at x and y, so it is found even for a
      // position outside it. It must belong to this map, as the window may show another one.
      if (shown && shown->GetParent() == map && (!needVisibleLayers || shown->CountVisibleLayers() > 0)) return shown;
    }
  }
  XOMArray* candidates = AreasAt(x, y);
  TYRNMapArea* best = nullptr;
  for (int i = 0; i < candidates->GetCount(); ++i) {
    auto* area = static_cast<TYRNMapArea*>((*candidates)[i]);
    if (!area->IsDrawable() || (needVisibleLayers && area->CountVisibleLayers() == 0)) continue;
    // Only a higher priority replaces the best, so among equals the first candidate stays, which
    // is the later child: children A, B, C with priorities 1, 3, 3 are tried as C, B, A and give
    // C.
    if (!best || area->GetPriority() > best->GetPriority()) best = area;
  }
  delete candidates;
  return best;
}

TYRNMapArea* TYRNFinder::FindAreaAt(double x, double y) { return FindArea(x, y, false); }

TYRNMapArea* TYRNFinder::FindGeorefAreaAt(double x, double y) { return FindArea(x, y, true); }

int TYRNFinder::LayerContains(TYRNMapLayer* layer, double x, double y) {
  // Without a layer the rectangle stays all zero, which holds no point, so the answer is 0.
  double rect[4] = {0, 0, 0, 0};
  if (layer) layer->GetExtentsInArea(rect);
  return Holds(Normalized(rect[0], rect[1], rect[2], rect[3]), x, y) ? 1 : 0;
}

TYRNMapLayer* TYRNFinder::FindLayerInArea(TYRNMapArea* area, double x, double y, const char* const* classNames) {
  if (!area) return nullptr;
  if (!classNames) classNames = kImageLayerClasses;
  TYRNMapLayer* best = nullptr;
  for (int i = 0; i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    // The image-layer test applies to a caller's own class list too, so naming a class that is no
    // image layer finds nothing.
    if (!layer || !layer->IsDisplayable() || !TYRNMapLayer::IsImageLayer(layer) || !IsOfClass(layer, classNames))
      continue;
    if (!LayerContains(layer, x, y)) continue;
    // Here the children run forwards, so >= lets the later child win among equal priorities, as
    // FindArea does.
    if (!best || layer->GetPriority() >= best->GetPriority()) best = layer;
  }
  return best;
}

TYRNMapLayer* TYRNFinder::FindLayerAt(double x, double y, const char* const* classNames) {
  if (!map) return nullptr;
  if (const TYRNProjectHooks* links = TYRNGetProjectHooks(); links && links->windowArea) {
    if (TYRNProject* project = ProjectOf(map); project && project->GetViewWindow()) {
      auto* shown = dynamic_cast<TYRNMapArea*>(links->windowArea(project->GetViewWindow()));
      // Only the shown area is searched: when it has no fitting layer the answer is null and the
      // other areas are not tried.
      if (shown && shown->GetParent() == map) return FindLayerInArea(shown, x, y, classNames);
    }
  }
  XOMArray* candidates = AreasAt(x, y);
  TYRNMapLayer* found = nullptr;
  // The first area with a fitting layer ends the search. Areas are taken last child first and
  // their priorities are not compared, unlike in FindArea.
  for (int i = 0; i < candidates->GetCount() && !found; ++i)
    found = FindLayerInArea(static_cast<TYRNMapArea*>((*candidates)[i]), x, y, classNames);
  delete candidates;
  return found;
}

TYRNMapLayer* TYRNFinder::TopLayerOfKind(TYRNObject* object, const char* className) {
  if (!object) return nullptr;
  TYRNMapLayer* best = nullptr;
  for (int i = 0; i < object->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(object->GetChild(i));
    // A null class name admits layers of every class. Only direct children are looked at, and a
    // layer that cannot be displayed is passed over whatever its priority.
    if (!layer || (className && !layer->IsA(className)) || !layer->IsDisplayable()) continue;
    if (!best || layer->GetPriority() >= best->GetPriority()) best = layer;
  }
  return best;
}

// The map's shape, raster class and vertex selectors, with picking, selection in a region and by mode, and
// the composite that drives them and relays its data layers' selection events.
#include "cv/editing/mapselectors.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/debug.h"
#include "base/render/objects/shapeidlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/containers.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/clickfinder.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rstquadtree.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"

namespace {

// A node lies under the pointer within this many view units either way.
constexpr double kNodePickReach = 5.0;

using LayerList = std::unique_ptr<XOMArray>;

// An unchecked cast, so the array must hold map layers only, as the lists fetched from the map in
// this code do.
TYRNMapLayer* LayerAt(const XOMArray* layers, int i) { return static_cast<TYRNMapLayer*>((*layers)[i]); }

// -1 stands for no map, no active layer, or an active object that is not a map layer. When
// selection is held to the active layer, LayerTakesPart then matches no layer with a real id,
// whereas PickFinds ignores the constraint.
int ActiveLayerId(TYRNMap* map) {
  auto* active = dynamic_cast<TYRNMapLayer*>(map ? map->GetActiveLayer() : nullptr);
  return active ? active->GetLayerId() : -1;
}

// Whether a layer may take part in a region search: visible, in the area
// the active view shows (when it shows one), and the active layer when
// selection is held to it.
int LayerTakesPart(TYRNMapLayer* layer, TYRNMapArea* viewArea, int activeId) {
  if (!layer->IsDisplayable()) return 0;
  if (viewArea && layer->GetArea() != viewArea) return 0;
  if (TKVAppPreferences::GetSelectionConstraintToLayer() && layer->GetLayerId() != activeId) return 0;
  return 1;
}

// The region in paper positions: a circle's centre and the point one
// radius (rounded) to its right, a rectangle's two corners, or every
// vertex of a polygon. Empty without an active view.
std::vector<GDBVertex> RegionToPaper(const SelectionContext* context, int searchType, const SelectorRegion& region) {
  std::vector<GDBVertex> view;
  if (searchType == kSearchCircle) {
    view.push_back({region.centreX, region.centreY, 0});
    // The radius travels as a second point so that it goes through the same conversions as the
    // centre; ToLayer turns the pair back into a radius.
    view.push_back({region.centreX + std::round(region.radius), region.centreY, 0});
  } else if (searchType == kSearchRectangle) {
    view.push_back(region.corner[0]);
    view.push_back(region.corner[1]);
  } else if ((searchType == kSearchPolygon || searchType == kSearchPolygonWhole) && region.vertices) {
    // A negative count becomes an empty polygon instead of a reversed iterator range.
    view.assign(region.vertices, region.vertices + std::max(0, static_cast<int>(region.count)));
  }
  std::vector<GDBVertex> paper;
  for (const GDBVertex& v : view) {
    GDBVertex p{0, 0, 0};
    // One point that cannot be converted drops the whole region, since a polygon with a vertex
    // missing would cover a different area.
    if (!context->ViewToPaper(v.x, v.y, &p.x, &p.y)) return {};
    paper.push_back(p);
  }
  return paper;
}

// The region carried into a layer's coordinates, with its search box.
struct LayerRegion {
  // After ToLayer this holds the centre alone for a circle, the low and high corners for a
  // rectangle, and every vertex for a polygon.
  std::vector<GDBVertex> points;
  double radius = 0;
  // The bounds start inverted, so the first point compared replaces both of them.
  GDBVertex low{DBL_MAX, DBL_MAX, 0};
  GDBVertex high{-DBL_MAX, -DBL_MAX, 0};
};

// Points are appended to the result, so each call needs a fresh LayerRegion. 0 means that the
// layer has no area, the region is empty or a point could not be converted; the callers then skip
// the layer.
int ToLayer(TYRNMapLayer* layer, int searchType, const std::vector<GDBVertex>& paper, LayerRegion* out) {
  TYRNMapArea* area = layer->GetArea();
  if (!area || paper.empty()) return 0;
  for (const GDBVertex& p : paper) {
    GDBVertex g{0, 0, 0};
    if (!area->PaperToLayerGeoref(p.x, p.y, layer, &g.x, &g.y)) return 0;
    out->points.push_back(g);
  }
  if (searchType == kSearchCircle) {
    const GDBVertex c = out->points[0];
    // A centre at x 100 with its companion point at 130 gives radius 30 and a box from 70 to 130.
    // The companion point is then dropped.
    out->radius = std::fabs(out->points[1].x - c.x);
    out->points.resize(1);
    out->low = {c.x - out->radius, c.y - out->radius, 0};
    out->high = {c.x + out->radius, c.y + out->radius, 0};
    return 1;
  }
  for (const GDBVertex& g : out->points) {
    out->low.x = std::min(out->low.x, g.x);
    out->low.y = std::min(out->low.y, g.y);
    out->high.x = std::max(out->high.x, g.x);
    out->high.y = std::max(out->high.y, g.y);
  }
  // The user may drag a rectangle from any corner, and the conversion may flip an axis; the box
  // already has the corners sorted.
  if (searchType == kSearchRectangle) out->points = {out->low, out->high};
  return 1;
}

// A cheap test made before the real query. Boxes that only touch count as meeting, and a layer
// without valid extents is left out of the search.
int MeetsExtent(TYRNMapLayer* layer, const LayerRegion& region) {
  if (!layer->HasValidExtents()) return 0;
  GDBVertex low{};
  GDBVertex high{};
  layer->GetExtents(&low, &high);
  return region.low.x <= high.x && region.high.x >= low.x && region.low.y <= high.y && region.high.y >= low.y;
}

// The ids the data-layer query answers for the region; the georef is the
// system the region's coordinates are in. For a vector map layer whose
// driver does not search by itself, the shapes the layer's drawing index
// files in the region's box are the only candidates: a walk of every shape
// of a large layer would take seconds.
std::vector<int> QueryRegion(TYRNLayer* data, int searchType, const LayerRegion& region, const TYRNGeoref* georef,
                             int whole, int inside, TYRNMapVectorLayer* indexed = nullptr) {
  GDBOperatorIF* prefilter = nullptr;
  // The drawing index is consulted only when the caller names a vector map layer, its driver does
  // not search by itself, and it has a quadtree. In all other cases the prefilter stays null.
  RSTQuadtree* index = !indexed || TYRNDriverSearchesItself(indexed->GetGDBLayer()) ? nullptr : indexed->GetQuadtree();
  if (index) {
    const GDBGRectangle box(&region.low, &region.high);
    // The prefilter narrows by box only. The exact test against the circle, rectangle or polygon
    // is still made by the operator built below.
    prefilter = new QuadtreeRegionOperator(&box, index, georef, nullptr);
  }
  std::unique_ptr<GDBOperatorIF> op;
  if (searchType == kSearchCircle) {
    const GDBGPoint point(&region.points[0]);
    op.reset(new GDBSpatialOpDistance(&point, region.radius, georef, prefilter, whole, inside));
  } else if (searchType == kSearchRectangle) {
    const GDBGRectangle box(&region.points[0], &region.points[1]);
    op.reset(new GDBSpatialOpRect(&box, georef, prefilter, whole, inside));
  } else {
    const GDBGShape shape(region.points.data(), static_cast<int>(region.points.size()));
    op.reset(new GDBSpatialOpWithin(&shape, georef, prefilter, whole, inside));
  }
  std::unique_ptr<GDBShapeIdList> found(op->GetResult(data, nullptr));
  if (!found || found->IsEmpty()) return {};
  // A result can stand for all shapes, or for all but some, without listing them. It is expanded
  // against the layer first because the copy below needs explicit ids.
  if (found->IsAll() || found->IsInverse()) found->UpdateList(data);
  return std::vector<int>(found->GetShapeIds(), found->GetShapeIds() + found->GetCount());
}

// The rendering-library raster bound to a port of the map layer, or null.
TYRNRasterLayer* PortRaster(TYRNMapLayer* layer, const char* portName) {
  TYRNMapLayerPort* port = layer->FindPort(portName);
  return port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
}

// The raster whose data layer carries a raster map layer's item selection:
// any thematic, pseudo-colour or RGB layer when `anyRGB`, else only a grey
// RGB layer.
TYRNRasterLayer* SelectableRaster(TYRNMapLayer* layer, int anyRGB) {
  if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer))
    return PortRaster(layer, thematic->IsBitmapSource() ? "BitmapImage" : "PCTImage");
  if (dynamic_cast<TYRNMapPCTLayer*>(layer)) return PortRaster(layer, "PCTImage");
  if (auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer))
    return anyRGB || rgb->IsGreyLayer() ? PortRaster(layer, "RedImage") : nullptr;
  return nullptr;
}

// The classes of an image live in its class table, joined on first use.
GDBLayer_t* ClassTable(TYRNRasterLayer* raster) {
  if (!raster) return nullptr;
  GDBLayer_t* classes = raster->GetGDBLayer();
  return classes ? classes : raster->InitializeJoin(nullptr);
}

// The live object that announces a data layer's selection changes.
XOMEvObject* SelectionAnnouncer(GDBLayer_t* data) {
  if (!data || !data->poOwner) return nullptr;
  // The owner pointer is handed on only once the registry confirms it as a TYRNVectorLayer;
  // otherwise the data layer counts as having no announcer.
  return GetTYRNRegistry()->Verify(data->poOwner, "TYRNVectorLayer") ? data->poOwner : nullptr;
}

// The finder's tolerance is kept in view pixels; for the one search it is
// carried to paper units at the pick position, where the finder measures.
class PaperTolerance {
 public:
  PaperTolerance(const SelectionContext* context, TYRNClickFinder* finder, double x, double y)
      : finder(finder), pixels(finder->GetTolerance()) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // If 5 pixels cover 0.1 paper units at the pick position, the finder searches with 0.1. When
    // either point cannot be converted, the tolerance is left as it was.
    if (context->ViewToPaper(x, y, &x0, &y0) && context->ViewToPaper(x + pixels, y, &x1, &y1))
      finder->SetTolerance(std::hypot(x1 - x0, y1 - y0));
  }
  // Restores the pixel value on every way out of the scope. Copying is disabled because a copy
  // would restore the tolerance a second time, at a moment of its own.
  ~PaperTolerance() { finder->SetTolerance(pixels); }
  PaperTolerance(const PaperTolerance&) = delete;
  PaperTolerance& operator=(const PaperTolerance&) = delete;

 private:
  TYRNClickFinder* finder;
  double pixels;
};

// One shape's rings as the node editor counts them (a whole polygon on a
// layer of areas), copied out of the layer's record.
struct ShapeRings {
  std::vector<std::vector<GDBVertex>> rings;
  ShapeRings(GDBLayer_t* gdb, int shapeId) {
    // A bad layer or shape id leaves the list of rings empty, so the loops of the callers simply
    // do nothing.
    if (!gdb || shapeId < 0) return;
    int32_t* starts = nullptr;
    GDBShape* shape = nullptr;
    // On a layer of areas the polygon is assembled as a whole and comes with a separate array of
    // ring starts; for other layers that array stays null.
    if (GDBGetLayerType(gdb, 0) == GDB_LTYPE_TOPO_AREAS) {
      int error = 0;
      shape = GDBGetWholePolygon(gdb, shapeId, &starts, 0, &error);
    } else {
      shape = GDBGetShape(gdb, shapeId);
    }
    if (!shape) return;
    const int count = GDBGetRingCount(gdb, shape, starts);
    for (int r = 0; r < count; ++r) {
      int first = 0, last = 0;
      // A ring whose range cannot be read is still added, as an empty one, so that the position in
      // this list stays equal to the layer's ring number.
      std::vector<GDBVertex> ring;
      if (GDBGetRingInfo(gdb, shape, r, &first, &last, starts))
        for (int i = first; i <= last && i < shape->nVertices; ++i) ring.push_back(shape->pasVertices[i]);
      rings.push_back(std::move(ring));
    }
    // The vertices have been copied by now, so the record can go back to the layer. Freeing a null
    // array of ring starts does nothing.
    GDBShapeFree(gdb, shape);
    std::free(starts);
  }
  // A closed ring's last vertex repeats its first.
  static int Closed(const std::vector<GDBVertex>& ring) {
    // The comparison is exact and looks at x and y only. A single vertex does not count as a
    // closed ring.
    return ring.size() >= 2 && ring.front().x == ring.back().x && ring.front().y == ring.back().y;
  }
};

// A pick at a view position: the interior of areas counts as the
// preference says, find-only-all mode also finds shapes of locked layers.
int FindWithPixelTolerance(const SelectionContext* context, double x, double y, int* layerId, int mode, int kind) {
  TYRNClickFinder* finder = context->GetSelection();
  double px = 0, py = 0;
  // -1 is also the answer for a search that finds nothing, so callers treat both cases alike.
  if (!finder || !context->ViewToPaper(x, y, &px, &py)) return -1;
  const PaperTolerance scoped(context, finder, x, y);
  // The flag passed is the reverse of the preference: 0 when interiors count, 1 when they do not.
  return finder->FindAt(px, py, layerId, TKVAppPreferences::GetSelectionConsiderInterior() ? 0 : 1,
                        mode != kSelectFindOnlyAll, kind);
}

// The common start of a pick: 1 with the found id (or -1) when the
// selector goes on to select; 0 when the pick ends here with *id as its
// answer: the kind is not the selector's, selection is held to another
// active layer (clearing it in mode 0), or the mode only finds.
int PickFinds(SelectorAbstract* selector, double x, double y, int* layerId, int mode, int kind, int findKind, int* id) {
  *id = -1;
  // Without a view of the map there is no position to pick at.
  if (!selector->AcceptsKind(kind) || !layerId || !selector->GetContext()->GetActiveViewObject()) return 0;
  *id = FindWithPixelTolerance(selector->GetContext(), x, y, layerId, mode, findKind);
  TYRNMap* map = selector->GetContext()->GetMap();
  const int activeId = ActiveLayerId(map);
  // Tested after the search, so *layerId keeps what the finder wrote even though *id goes back to
  // -1. Without an active layer the constraint has no effect.
  if (TKVAppPreferences::GetSelectionConstraintToLayer() && activeId != -1 && activeId != *layerId) {
    // Only the active layer is cleared, since a selection held to it has no business changing the
    // others.
    if (mode == kSelectReplace) selector->ClearLayer(activeId, kind);
    *id = -1;
    return 0;
  }
  return mode != kSelectFindOnly && mode != kSelectFindOnlyAll;
}

// Mode 0 replaces, 1 adds, 2 toggles; any other mode selects nothing.
void SelectByMode(SelectorAbstract* selector, int layerId, int id, int mode, int kind) {
  if (mode == kSelectReplace)
    selector->SetSelection(layerId, id, kind);
  else if (mode == kSelectAdd)
    selector->AddToSelection(layerId, id, kind);
  else if (mode == kSelectToggle)
    selector->ToggleSelection(layerId, id, kind);
}

}  // namespace

// ------------------------------------------------------------ shapes

void VShapeSelector::Deselect(int layerId, int itemId, int kind) {
  // An item id of -1 means "nothing" throughout the selectors and is refused here, as is a layer
  // without a selection.
  Selection* selection = AcceptsKind(kind) && itemId != -1 ? GetLayerSelection(layerId) : nullptr;
  if (!selection) return;
  selection->RemoveShape(itemId);
  if (SelectionsBoundingBox* box = GetContext()->GetSelectionsBox()) box->RefreshForShape(layerId, itemId);
}

void VShapeSelector::ClearLayer(int layerId, int kind) {
  if (Selection* selection = AcceptsKind(kind) ? GetLayerSelection(layerId) : nullptr) selection->Clear();
}

void VShapeSelector::ClearAll(int kind) {
  if (!AcceptsKind(kind) || !Map()) return;
  // The caller owns the array the map returns; LayerList deletes it on every way out.
  LayerList layers(Map()->GetVectorLayers());
  for (int i = 0; i < layers->GetCount(); ++i) ClearLayer(LayerAt(layers.get(), i)->GetLayerId(), kind);
  // ClearLayer does not touch the selections box, so one recomputation after the loop serves all
  // layers.
  if (SelectionsBoundingBox* box = GetContext()->GetSelectionsBox()) box->Recompute();
}

// Single picks go through AddShapeGroup, while SelectAllInLayer and unfiltered region searches
// hand explicit ids to AddShapes. Keep the difference in mind when changing either.
void VShapeSelector::Select(int layerId, int itemId, int kind) {
  Selection* selection = AcceptsKind(kind) && itemId != -1 ? GetLayerSelection(layerId) : nullptr;
  if (selection) selection->AddShapeGroup(itemId);
}

void VShapeSelector::SelectAllInLayer(int layerId, int kind) {
  Selection* selection = AcceptsKind(kind) ? GetLayerSelection(layerId) : nullptr;
  GDBLayer_t* gdb = selection ? GetLayerHandle(layerId) : nullptr;
  if (!gdb) return;
  std::vector<int> ids;
  // The ids are gathered first and added in one call, so the selection does not change while the
  // layer is being walked.
  for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) ids.push_back(id);
  selection->AddShapes(ids.data(), static_cast<int>(ids.size()));
  if (SelectionsBoundingBox* box = GetContext()->GetSelectionsBox()) box->ExtendByLayerSelection(layerId);
}

void VShapeSelector::SelectAll(int kind) {
  if (!AcceptsKind(kind) || !Map()) return;
  LayerList layers(Map()->GetVectorLayers());
  for (int i = 0; i < layers->GetCount(); ++i) SelectAllInLayer(LayerAt(layers.get(), i)->GetLayerId(), kind);
}

int VShapeSelector::Pick(double x, double y, int* layerId, int mode, int kind) {
  int id = -1;
  // When PickFinds returns 0 the pick is over and id is already the answer: -1, or the shape found
  // in a mode that only finds.
  if (!PickFinds(this, x, y, layerId, mode, kind, kSelectVectorKind, &id)) return id;
  if (id != -1) {
    SelectByMode(this, *layerId, id, mode, kind);
    // Follows the selection change, so the node editors are told about the shape once the
    // selection is up to date.
    UpdateNodeEditing(*layerId, id, mode, kind);
    return id;
  }
  // A miss empties the selection only in replace mode, so a stray click while adding or toggling
  // costs nothing. Node editing is told -1 in every mode that reaches this point.
  if (mode == kSelectReplace) ClearAll(kind);
  UpdateNodeEditing(-1, -1, mode, kind);
  *layerId = -1;
  return -1;
}

// Works like Pick, but accepts only text shapes (shapeKind 1) or point shapes (any other value).
// The active-layer constraint and the find-only modes are not looked at here.
int VShapeSelector::PickShapeOfKind(double x, double y, int* layerId, int mode, int kind, int shapeKind) {
  TYRNClickFinder* finder = GetContext()->GetSelection();
  double px = 0, py = 0;
  if (!AcceptsKind(kind) || !finder || !layerId || !GetContext()->ViewToPaper(x, y, &px, &py)) return -1;
  int id = -1;
  {
    // The inner block ends the scope early, so the finder has its pixel tolerance back before the
    // selection changes and listeners react.
    const PaperTolerance scoped(GetContext(), finder, x, y);
    // The fixed 0 lets interiors count whatever the preference says, and the fixed 1 keeps shapes
    // of locked layers out in every mode.
    id = finder->FindAt(px, py, layerId, 0, 1, kSelectVectorKind);
  }
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(id != -1 ? GetMapLayer(*layerId) : nullptr);
  // A hit of the wrong kind is turned into a miss; no second search looks for a fitting shape
  // beneath it.
  if (vector && !(shapeKind == 1 ? vector->IsTextShape(id) : vector->IsPointShape(id))) id = -1;
  // A hit on something other than a vector map layer also falls through to the handling of a miss.
  if (id != -1 && vector) {
    // Here every mode but replace and toggle adds.
    SelectByMode(this, *layerId, id, mode == kSelectReplace || mode == kSelectToggle ? mode : kSelectAdd, kind);
    UpdateNodeEditing(*layerId, id, mode, kind);
    return id;
  }
  if (mode == kSelectReplace) ClearAll(kind);
  UpdateNodeEditing(-1, -1, mode, kind);
  *layerId = -1;
  return -1;
}

int VShapeSelector::PickText(double x, double y, int* layerId, int mode, int kind) {
  return PickShapeOfKind(x, y, layerId, mode, kind, 1);
}

int VShapeSelector::PickPoint(double x, double y, int* layerId, int mode, int kind) {
  return PickShapeOfKind(x, y, layerId, mode, kind, 2);
}

int VShapeSelector::GetPickCandidate(int* layerId) {
  TYRNClickFinder* finder = GetContext()->GetSelection();
  return finder ? finder->Current(layerId) : -1;
}

void VShapeSelector::SelectInRegion(int mode, SelectorFilter filter, void* filterData, int kind, int searchType,
                                    const SelectorRegion& region) {
  Debug("<SelectInRegion(Search Type %d)>\n", searchType);
  TYRNMap* map = Map();
  if (!AcceptsKind(kind) || !map) return;
  const SelectionContext* context = GetContext();
  const std::vector<GDBVertex> paper = RegionToPaper(context, searchType, region);
  // Returning before any clearing means that a region which cannot be converted leaves the
  // selection as it is.
  if (paper.empty()) return;
  // Cuts the region down to the box around the present selection, then runs a plain rectangle
  // search on what is left. A region from x 2 to 8 and a selection from 5 to 12 leave 5 to 8.
  if (mode == kSelectWithinSelection) {
    SelectionsBoundingBox* box = context->GetSelectionsBox();
    GDBVertex lower{};
    GDBVertex upper{};
    if (paper.size() < 2 || !box || !box->ComputeSelectionPaperBounds(&lower, &upper)) {
      ClearAll(kSelectAnyKind);
      return;
    }
    const double x0 = std::max(std::min(paper[0].x, paper[1].x), lower.x);
    const double y0 = std::max(std::min(paper[0].y, paper[1].y), lower.y);
    const double x1 = std::min(std::max(paper[0].x, paper[1].x), upper.x);
    const double y1 = std::min(std::max(paper[0].y, paper[1].y), upper.y);
    // No overlap means that nothing selected was reached, so the selection is emptied. A shared
    // edge, where x0 equals x1, still goes on to the search.
    if (x0 > x1 || y0 > y1) {
      ClearAll(kSelectAnyKind);
      return;
    }
    // The overlap is in paper units, but a SelectorRegion holds view positions, and the nested
    // call converts them to paper again.
    SelectorRegion inside;
    context->PaperToView(x0, y0, &inside.corner[0].x, &inside.corner[0].y);
    context->PaperToView(x1, y1, &inside.corner[1].x, &inside.corner[1].y);
    // Passing replace keeps the nested call out of this branch. It clears the selection first,
    // which does no harm because the bounds were taken beforehand.
    SelectInRegion(kSelectReplace, nullptr, nullptr, kSelectAnyKind, kSearchRectangle, inside);
    return;
  }
  // Cleared once before the loop, which also empties layers the region does not reach. Inside the
  // loop layers only gain or toggle shapes.
  if (mode == kSelectReplace) ClearAll(kSelectAnyKind);
  const TYRNMapArea* viewArea = context->GetViewArea();
  const int activeId = ActiveLayerId(map);
  const int whole = TKVAppPreferences::GetSelectionFullyContained() ? 1 : 0;
  const int interior = TKVAppPreferences::GetSelectionConsiderInterior() ? 1 : 0;
  LayerList layers(map->GetVectorLayers());
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto* layer = static_cast<TYRNMapVectorLayer*>(LayerAt(layers.get(), i));
    if (!layer->IsSelectable() || !LayerTakesPart(layer, const_cast<TYRNMapArea*>(viewArea), activeId)) continue;
    LayerRegion local;
    // Layers whose extent lies away from the region are dropped here, before the costlier query.
    if (!ToLayer(layer, searchType, paper, &local) || !MeetsExtent(layer, local)) continue;
    TYRNVectorLayer* data = layer->GetDataLayer();
    if (!data) continue;
    const std::vector<int> ids = QueryRegion(data, searchType, local, layer->GetGeorefRef(), whole, interior, layer);
    Selection* selection = layer->GetSelection();
    const int layerId = layer->GetLayerId();
    // A filter or a toggle has to decide shape by shape. Without either, the whole list of ids is
    // handed over in one call below.
    if (filter || mode == kSelectToggle || !selection) {
      for (int id : ids) {
        if (filter && !filter(layer, id, filterData)) continue;
        if (mode == kSelectToggle)
          ToggleSelection(layerId, id, kSelectAnyKind);
        else
          AddToSelection(layerId, id, kSelectAnyKind);
      }
    } else if (!ids.empty()) {
      // Shapes selected earlier stay when there are some, as in add mode; an empty selection
      // simply takes the new list.
      if (selection->GetCount() > 0)
        selection->AddShapes(ids.data(), static_cast<int>(ids.size()));
      else
        selection->SetShapes(ids.data(), static_cast<int>(ids.size()));
    }
  }
  // Node editing starts when the whole map holds exactly one selected
  // shape, whichever layers the region reached.
  int total = 0;
  int single = -1;
  // Stops as soon as more than one shape is counted, because only a total of exactly one matters.
  for (int i = 0; i < layers->GetCount() && total <= 1; ++i) {
    Selection* selection = static_cast<TYRNMapVectorLayer*>(LayerAt(layers.get(), i))->GetSelection();
    const int count = selection ? selection->GetCount() : 0;
    if (count == 1) single = LayerAt(layers.get(), i)->GetLayerId();
    total += count;
  }
  // A total of 1 means that one layer counted 1 and the others 0, so single names that layer. With
  // counts 0 and 2 it would still be -1, but the total is then 2.
  if (total == 1)
    UpdateNodeEditing(single, GetLayerSelection(single)->GetShapeId(0), mode, kSelectAnyKind);
  else
    UpdateNodeEditing(-1, -1, mode, kSelectAnyKind);
}

// ------------------------------------------------------------ raster items

GDBLayer_t* RasterSelector::DataLayerOf(TYRNMapLayer* layer) {
  // Passing 1 admits every RGB layer when items are addressed by layer id. Region searches and
  // event watching pass 0 and so leave out RGB layers that are not grey.
  return ClassTable(layer ? SelectableRaster(layer, 1) : nullptr);
}

// The handle is the class table, so the item ids of this selector are ids of records in that
// table, not of pixels.
GDBLayer_t* RasterSelector::GetLayerHandle(int layerId) { return DataLayerOf(GetMapLayer(layerId)); }

void RasterSelector::Deselect(int layerId, int itemId, int kind) {
  GDBLayer_t* gdb = AcceptsKind(kind) && itemId != -1 ? GetLayerHandle(layerId) : nullptr;
  if (gdb) GDBRemoveLayerSelection(gdb, &itemId, 1);
}

void RasterSelector::ClearLayer(int layerId, int kind) {
  // Setting a list of no ids is how the class table's selection is emptied.
  if (GDBLayer_t* gdb = AcceptsKind(kind) ? GetLayerHandle(layerId) : nullptr) GDBSetLayerSelection(gdb, nullptr, 0);
}

void RasterSelector::ClearAll(int kind) {
  if (!AcceptsKind(kind) || !Map()) return;
  LayerList layers(Map()->GetRasterLayers());
  for (int i = 0; i < layers->GetCount(); ++i) ClearLayer(LayerAt(layers.get(), i)->GetLayerId(), kind);
}

void RasterSelector::Select(int layerId, int itemId, int kind) {
  GDBLayer_t* gdb = AcceptsKind(kind) && itemId != -1 ? GetLayerHandle(layerId) : nullptr;
  if (gdb) GDBAddToLayerSelection(gdb, itemId);
}

void RasterSelector::SelectAllInLayer(int layerId, int kind) {
  GDBLayer_t* gdb = AcceptsKind(kind) ? GetLayerHandle(layerId) : nullptr;
  if (!gdb) return;
  std::vector<int> ids;
  // Collected before the call for the same reason as with shapes: the table's selection is not
  // altered during the walk.
  for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) ids.push_back(id);
  GDBAddToMultipleLayerSelection(gdb, ids.data(), static_cast<int>(ids.size()));
}

void RasterSelector::SelectAll(int kind) {
  if (!AcceptsKind(kind) || !Map()) return;
  LayerList layers(Map()->GetRasterLayers());
  for (int i = 0; i < layers->GetCount(); ++i) SelectAllInLayer(LayerAt(layers.get(), i)->GetLayerId(), kind);
}

int RasterSelector::IsSelected(int layerId, int itemId) {
  GDBLayer_t* gdb = itemId != -1 ? GetLayerHandle(layerId) : nullptr;
  return gdb && GDBIsShapeSelected(gdb, itemId) ? 1 : 0;
}

// Unlike the shape pick, a miss away from every raster layer leaves the selection alone in all
// modes, and node editing is not told anything.
int RasterSelector::Pick(double x, double y, int* layerId, int mode, int kind) {
  int id = -1;
  if (!PickFinds(this, x, y, layerId, mode, kind, kSelectRasterKind, &id)) return id;
  // A miss on a raster layer still replaces: it clears in mode 0.
  if (*layerId != -1 && dynamic_cast<TYRNMapRasterLayer*>(GetMapLayer(*layerId)))
    SelectByMode(this, *layerId, id, mode, kind);
  return id;
}

void RasterSelector::SelectInRegion(int mode, SelectorFilter filter, void* filterData, int kind, int searchType,
                                    const SelectorRegion& region) {
  Debug("<SelectInRegion(Search Type %d)>\n", searchType);
  TYRNMap* map = Map();
  // The within-selection mode works from the box around selected shapes, which is the shape
  // selector's business, so nothing is done here.
  if (!AcceptsKind(kind) || !map || mode == kSelectWithinSelection) return;
  const std::vector<GDBVertex> paper = RegionToPaper(GetContext(), searchType, region);
  if (paper.empty()) return;
  if (mode == kSelectReplace) ClearAll(kSelectAnyKind);
  TYRNMapArea* viewArea = GetContext()->GetViewArea();
  const int activeId = ActiveLayerId(map);
  LayerList layers(map->GetRasterLayers());
  for (int i = 0; i < layers->GetCount(); ++i) {
    TYRNMapLayer* layer = LayerAt(layers.get(), i);
    // The same raster supplies the class table for the selection and the data for the query, so
    // the ids found fit the table.
    TYRNRasterLayer* raster = SelectableRaster(layer, 0);
    GDBLayer_t* gdb = ClassTable(raster);
    if (!gdb || !LayerTakesPart(layer, viewArea, activeId)) continue;
    LayerRegion local;
    if (!ToLayer(layer, searchType, paper, &local) || !MeetsExtent(layer, local)) continue;
    // Full containment follows from the search type here, not from the preference, and interiors
    // count in every case. No drawing index is passed, so the query runs without a prefilter.
    std::vector<int> ids = QueryRegion(raster, searchType, local, layer->GetArea()->GetGeorefRef(),
                                       searchType == kSearchPolygonWhole ? 1 : 0, 1);
    // Filtering up front lets the toggle and the one-call paths below share the ids that remain.
    if (filter)
      ids.erase(std::remove_if(ids.begin(), ids.end(), [&](int id) { return !filter(layer, id, filterData); }),
                ids.end());
    if (mode == kSelectToggle) {
      for (int id : ids) ToggleSelection(layer->GetLayerId(), id, kSelectAnyKind);
    } else if (!ids.empty()) {
      // An existing selection is extended, as in add mode; an empty one takes the list directly.
      if (GDBGetLayerSelectionCount(gdb) > 0)
        GDBAddToMultipleLayerSelection(gdb, ids.data(), static_cast<int>(ids.size()));
      else
        GDBSetLayerSelection(gdb, ids.data(), static_cast<int>(ids.size()));
    }
  }
}

// ------------------------------------------------------------ nodes

SelectionNode* VNodeSelector::NodeEditorFor(TYRNMapVectorLayer* layer, int shapeId) {
  // The node editor holds one shape at a time, so asking for another shape moves it there. A null
  // result tells the caller to leave nodes alone.
  SelectionNode* node = GetSelectionNode();
  if (!node || !layer || shapeId < 0) return nullptr;
  if (node->GetLayer() != layer || node->GetShapeId() != shapeId) node->Update(shapeId, layer);
  // Checked again because Update may not have taken the shape; otherwise nodes would be changed on
  // whatever shape the editor still holds.
  return node->GetLayer() == layer && node->GetShapeId() == shapeId ? node : nullptr;
}

void VNodeSelector::ActOnNode(SelectionNode* node, int index, int ring, int mode) {
  if (mode == kSelectReplace) {
    node->RemoveSelectedNodes();
    node->AddNode(index, ring);
  } else if (mode == kSelectAdd) {
    // Tested first so that a node already selected is not added a second time.
    if (!node->IsNodeSelected(index, ring)) node->AddNode(index, ring);
  } else if (mode == kSelectToggle) {
    if (node->IsNodeSelected(index, ring))
      node->RemoveNode(index, ring);
    else
      node->AddNode(index, ring);
  }
}

int VNodeSelector::SelectNode(int layerId, int shapeId, int nodeIndex, int ringIndex, int mode, int kind) {
  if (!AcceptsKind(kind)) return 0;
  SelectionNode* node = NodeEditorFor(dynamic_cast<TYRNMapVectorLayer*>(GetMapLayer(layerId)), shapeId);
  if (node) ActOnNode(node, nodeIndex, ringIndex, mode);
  return 0;
}

// Finds the nearest vertex of the shape on screen, then applies the mode to it through the node
// editor. Returns 1 when a node was within reach and 0 when not.
int VNodeSelector::PickNode(double x, double y, int layerId, int shapeId, int mode, int kind) {
  auto* layer = AcceptsKind(kind) ? dynamic_cast<TYRNMapVectorLayer*>(GetMapLayer(layerId)) : nullptr;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!area) return 0;
  const ShapeRings shape(layer->GetGDBLayer(), shapeId);
  int foundRing = -1, foundIndex = -1;
  double best = DBL_MAX;
  for (size_t r = 0; r < shape.rings.size(); ++r) {
    for (size_t i = 0; i < shape.rings[r].size(); ++i) {
      double px = 0, py = 0, vx = 0, vy = 0;
      const GDBVertex& v = shape.rings[r][i];
      // Vertices are carried from layer to paper to view, so the reach is the same on the screen
      // at every zoom. A vertex that cannot be converted is passed over.
      if (!area->LayerGeorefToPaper(layer, v.x, v.y, &px, &py) || !GetContext()->PaperToView(px, py, &vx, &vy))
        continue;
      // The reach is a square, not a circle: a node 5 units right and 5 units down is accepted
      // although it is about 7.07 away.
      if (std::fabs(vx - x) > kNodePickReach || std::fabs(vy - y) > kNodePickReach) continue;
      const double distance = std::hypot(vx - x, vy - y);
      // On equal distance the vertex found first wins, so a click at the start of a closed ring
      // takes its first vertex and not the repeated last one.
      if (foundRing != -1 && distance >= best) continue;
      best = distance;
      foundRing = static_cast<int>(r);
      foundIndex = static_cast<int>(i);
    }
  }
  if (foundRing == -1) return 0;
  if (SelectionNode* node = NodeEditorFor(layer, shapeId)) ActOnNode(node, foundIndex, foundRing, mode);
  return 1;
}

// Selects by comparing in layer coordinates: the two view corners are carried over once, instead
// of carrying every vertex to the screen. If either corner cannot be converted, nothing changes.
void VNodeSelector::SelectNodesInRect(int layerId, int shapeId, double x1, double y1, double x2, double y2, int mode,
                                      int kind) {
  auto* layer = AcceptsKind(kind) ? dynamic_cast<TYRNMapVectorLayer*>(GetMapLayer(layerId)) : nullptr;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  SelectionNode* node = area ? NodeEditorFor(layer, shapeId) : nullptr;
  if (!node) return;
  GDBVertex corner[2]{};
  const double view[2][2] = {{x1, y1}, {x2, y2}};
  for (int k = 0; k < 2; ++k) {
    double px = 0, py = 0;
    if (!GetContext()->ViewToPaper(view[k][0], view[k][1], &px, &py) ||
        !area->PaperToLayerGeoref(px, py, layer, &corner[k].x, &corner[k].y))
      return;
  }
  // The corners can arrive in any order and the conversion may swap them, so both ranges are
  // sorted before the test.
  const double lowX = std::min(corner[0].x, corner[1].x), highX = std::max(corner[0].x, corner[1].x);
  const double lowY = std::min(corner[0].y, corner[1].y), highY = std::max(corner[0].y, corner[1].y);
  // One replacement for the whole request, so that the nodes of every ring
  // inside the rectangle stay selected.
  if (mode == kSelectReplace) node->RemoveSelectedNodes();
  const ShapeRings shape(layer->GetGDBLayer(), shapeId);
  for (size_t r = 0; r < shape.rings.size(); ++r) {
    const std::vector<GDBVertex>& ring = shape.rings[r];
    // The closing vertex repeats the first and is left out, so one place is not selected under two
    // indexes. A square stored with 5 vertices offers 4 nodes.
    const size_t count = ring.size() - (ShapeRings::Closed(ring) ? 1 : 0);
    for (size_t i = 0; i < count; ++i) {
      const GDBVertex& v = ring[i];
      // Nodes exactly on an edge of the rectangle count as inside.
      if (v.x < lowX || v.x > highX || v.y < lowY || v.y > highY) continue;
      const int index = static_cast<int>(i), ringIndex = static_cast<int>(r);
      // Replace is carried out as add here, since the old nodes were removed above. Passing
      // replace on for each node would leave only the last one selected.
      if (mode == kSelectToggle)
        ActOnNode(node, index, ringIndex, kSelectToggle);
      else if (mode == kSelectReplace || mode == kSelectAdd)
        ActOnNode(node, index, ringIndex, kSelectAdd);
    }
  }
}

// ------------------------------------------------------------ the composite

CompositeSelector::CompositeSelector(TYRNMap* owner, double tolerance)
    : SelectorAbstract(&context),
      map(owner),
      context(owner, owner ? TYRNClickFinder::Create(owner, tolerance) : nullptr) {
  if (!map) return;
  // A layer added later makes MapLayersCB rebuild the list of watched objects.
  map->AddCallback(ARELayerAddedEvent::Code, MapLayersCB, EvImmediate, this, nullptr);
  // The event tells only of layers still to come, so those already on the map are watched at once.
  WatchDataLayers(nullptr);
}

CompositeSelector::~CompositeSelector() {
  // Callbacks into this object are withdrawn before anything is freed, so that no event reaches it
  // half destroyed.
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  UnwatchAll();
  // The composite owns the selectors it holds at this point. The click finder, which they reach
  // through the shared context, goes after them.
  for (SelectorAbstract* member : members) delete member;
  members.clear();
  delete context.GetSelection();
  context.SetSelection(nullptr);
}

SelectorAbstract* CompositeSelector::GetSelector(int index) const {
  return index >= 0 && index < GetSelectorCount() ? members[static_cast<size_t>(index)] : nullptr;
}

// A duplicate is refused because the destructor deletes every entry. The order of adding matters
// too, as picks ask the members in this order.
void CompositeSelector::AddSelector(SelectorAbstract* selector) {
  if (selector && std::find(members.begin(), members.end(), selector) == members.end()) members.push_back(selector);
}

// Takes the selector off the list without deleting it, so the caller has to free it from then on.
void CompositeSelector::RemoveSelector(SelectorAbstract* selector) {
  members.erase(std::remove(members.begin(), members.end(), selector), members.end());
}

// The kind is passed on unchanged to every member. The shape and raster selectors do nothing for a
// kind they do not accept, so no sorting is needed here.
void CompositeSelector::Deselect(int layerId, int itemId, int kind) {
  for (SelectorAbstract* m : members) m->Deselect(layerId, itemId, kind);
}

void CompositeSelector::ClearLayer(int layerId, int kind) {
  for (SelectorAbstract* m : members) m->ClearLayer(layerId, kind);
}

void CompositeSelector::ClearAll(int kind) {
  // Without a map the pointer is null, and the loop's own test ends it before the first pass.
  LayerList layers(map ? map->GetMapLayers() : nullptr);
  for (int i = 0; layers && i < layers->GetCount(); ++i) ClearLayer(LayerAt(layers.get(), i)->GetLayerId(), kind);
}

void CompositeSelector::Select(int layerId, int itemId, int kind) {
  for (SelectorAbstract* m : members) m->Select(layerId, itemId, kind);
}

void CompositeSelector::SelectAllInLayer(int layerId, int kind) {
  for (SelectorAbstract* m : members) m->SelectAllInLayer(layerId, kind);
}

void CompositeSelector::SelectAll(int kind) {
  LayerList layers(map ? map->GetMapLayers() : nullptr);
  for (int i = 0; layers && i < layers->GetCount(); ++i) SelectAllInLayer(LayerAt(layers.get(), i)->GetLayerId(), kind);
}

int CompositeSelector::IsSelected(int layerId, int itemId) {
  int any = 0;
  for (SelectorAbstract* m : members) any |= m->IsSelected(layerId, itemId) ? 1 : 0;
  return any;
}

// Moves the selector to another map, or to none. The members hold a pointer to the shared context,
// so they follow without being told.
void CompositeSelector::SetMap(TYRNMap* newMap) {
  TYRNClickFinder* old = context.GetSelection();
  // The tolerance lives in the finder, so it is read before that finder is deleted; 5.0 serves
  // when there was none.
  const double tolerance = old ? old->GetTolerance() : 5.0;
  // The old map's callbacks must come off while map still points to it.
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  UnwatchAll();
  delete old;
  map = newMap;
  context.SetMap(map);
  // The context still holds the deleted finder up to this line, so nothing that picks may run in
  // between.
  context.SetSelection(map ? TYRNClickFinder::Create(map, tolerance) : nullptr);
  if (!map) return;
  map->AddCallback(ARELayerAddedEvent::Code, MapLayersCB, EvImmediate, this, nullptr);
  WatchDataLayers(nullptr);
}

// The first member with a hit ends the search, so shapes win over raster items as long as the
// shape selector was added first. A member asked earlier may already have cleared its own
// selection on a miss in replace mode.
int CompositeSelector::Pick(double x, double y, int* layerId, int mode, int kind) {
  for (SelectorAbstract* m : members) {
    const int id = m->Pick(x, y, layerId, mode, kind);
    if (id != -1) return id;
  }
  return -1;
}

int CompositeSelector::PickNode(double x, double y, int layerId, int shapeId, int mode, int kind) {
  int any = 0;
  // The call stands to the right of |=, which does not short-circuit, so every member is asked
  // even after one has answered 1.
  for (SelectorAbstract* m : members) any |= m->PickNode(x, y, layerId, shapeId, mode, kind) == 1 ? 1 : 0;
  return any;
}

// The same first-hit rule as Pick: members after the one that found a text are not asked.
int CompositeSelector::PickText(double x, double y, int* layerId, int mode, int kind) {
  for (SelectorAbstract* m : members) {
    const int id = m->PickText(x, y, layerId, mode, kind);
    if (id != -1) return id;
  }
  return -1;
}

int CompositeSelector::PickPoint(double x, double y, int* layerId, int mode, int kind) {
  for (SelectorAbstract* m : members) {
    const int id = m->PickPoint(x, y, layerId, mode, kind);
    if (id != -1) return id;
  }
  return -1;
}

int CompositeSelector::GetPickCandidate(int* layerId) {
  for (SelectorAbstract* m : members) {
    const int id = m->GetPickCandidate(layerId);
    if (id != -1) return id;
  }
  return -1;
}

int CompositeSelector::SelectNode(int layerId, int shapeId, int nodeIndex, int ringIndex, int mode, int kind) {
  int any = 0;
  for (SelectorAbstract* m : members)
    any |= m->SelectNode(layerId, shapeId, nodeIndex, ringIndex, mode, kind) == 1 ? 1 : 0;
  return any;
}

int CompositeSelector::UpdateNodeEditing(int layerId, int itemId, int mode, int kind) {
  int any = 0;
  for (SelectorAbstract* m : members) any |= m->UpdateNodeEditing(layerId, itemId, mode, kind) == 1 ? 1 : 0;
  return any;
}

void CompositeSelector::SetSelection(int layerId, int itemId, int kind) {
  for (SelectorAbstract* m : members) m->SetSelection(layerId, itemId, kind);
}

void CompositeSelector::AddToSelection(int layerId, int itemId, int kind) {
  for (SelectorAbstract* m : members) m->AddToSelection(layerId, itemId, kind);
}

void CompositeSelector::ToggleSelection(int layerId, int itemId, int kind) {
  for (SelectorAbstract* m : members) m->ToggleSelection(layerId, itemId, kind);
}

void CompositeSelector::SelectNodesInRect(int layerId, int shapeId, double x1, double y1, double x2, double y2,
                                          int mode, int kind) {
  for (SelectorAbstract* m : members) m->SelectNodesInRect(layerId, shapeId, x1, y1, x2, y2, mode, kind);
}

// In replace mode the shape and raster selectors each clear only their own layers before
// searching, so a region over both keeps the results of both.
void CompositeSelector::SelectInRegion(int mode, SelectorFilter filter, void* filterData, int kind, int searchType,
                                       const SelectorRegion& region) {
  for (SelectorAbstract* m : members) m->SelectInRegion(mode, filter, filterData, kind, searchType, region);
}

void CompositeSelector::SelectInRegion(int mode, int kind, int searchType, const SelectorRegion& region) {
  SelectInRegion(mode, nullptr, nullptr, kind, searchType, region);
}

// ---- relaying the data layers' selection events ----

void CompositeSelector::UnwatchAll() {
  // Every pointer in the two lists is called here, so neither list may keep a destroyed object.
  // The two destroy callbacks take such objects out.
  for (XOMEvObject* data : watched) data->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (TYRNMapLayer* layer : watchedLayers) layer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watched.clear();
  watchedLayers.clear();
}

// Drops all callbacks and builds them again from the map's present layers, so repeated calls do
// not pile up callbacks. The layer given as leaving is passed over.
void CompositeSelector::WatchDataLayers(const TYRNMapLayer* leaving) {
  UnwatchAll();
  LayerList layers(map ? map->GetMapLayers() : nullptr);
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    TYRNMapLayer* layer = LayerAt(layers.get(), i);
    // A layer being destroyed can still be in the map's list while its event runs; watching it
    // again would leave a dangling pointer behind.
    if (layer == leaving) continue;
    // The map tells nobody when a layer leaves it; the layer's own
    // destruction does.
    layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
    watchedLayers.push_back(layer);
    XOMEvObject* data = nullptr;
    if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer))
      data = vector->GetDataLayer();
    else if (TYRNRasterLayer* raster = SelectableRaster(layer, 0))
      data = SelectionAnnouncer(ClassTable(raster));
    // Two map layers can show the same data layer. A second callback on it would relay every
    // selection change twice.
    if (!data || std::find(watched.begin(), watched.end(), data) != watched.end()) continue;
    data->AddCallback(WObjectDestroyEvent::Code, DataDestroyedCB, EvImmediate, this, nullptr);
    data->AddCallback(JSelectionChangeEvent::Code, DataSelectionCB, EvImmediate, this, nullptr);
    watched.push_back(data);
  }
}

// The target is the composite that was passed as this when the callback was added, which is how a
// static function gets back to its object.
void CompositeSelector::MapLayersCB(XOMEvent* event) {
  static_cast<CompositeSelector*>(event->GetTarget())->WatchDataLayers(nullptr);
}

void CompositeSelector::LayerDestroyedCB(XOMEvent* event) {
  // No event of a data layer whose map layer is gone is ever relayed.
  static_cast<CompositeSelector*>(event->GetTarget())
      ->WatchDataLayers(static_cast<const TYRNMapLayer*>(event->GetSource()));
}

void CompositeSelector::DataDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<CompositeSelector*>(event->GetTarget());
  XOMEvObject* data = event->GetSource();
  // Only this object is let go, without a full rebuild: a rebuild would ask the map layers for
  // their data again and could pick up the object that is just going away.
  data->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->watched.erase(std::remove(self->watched.begin(), self->watched.end(), data), self->watched.end());
}

// Sends a new event in the composite's own name, so listeners need to know only the composite and
// not the layers behind it. Only value is carried over, not which data layer changed.
void CompositeSelector::DataSelectionCB(XOMEvent* event) {
  auto* self = static_cast<CompositeSelector*>(event->GetTarget());
  auto* relayed = new JSelectionChangeEvent(self);
  relayed->value = static_cast<JSelectionChangeEvent*>(event)->value;
  self->SendEvent(relayed);
}

// ------------------------------------------------------------ the map's selector

CompositeSelector* TYRNCreateMapSelector(TYRNMap* map) {
  TKVApp* app = GetTKVApp();
  // A negative search tolerance from the application is raised to 0; without an application 5.0 is
  // used.
  const double tolerance = std::max(0.0, app ? app->GetSearchTolerance() : 5.0);
  auto* composite = new CompositeSelector(map, tolerance);
  // All three share the composite's context, through which SetMap reaches them, and the composite
  // deletes them. Shapes come before raster items because Pick stops at the first hit.
  composite->AddSelector(new VShapeSelector(composite->GetContext()));
  composite->AddSelector(new RasterSelector(composite->GetContext()));
  composite->AddSelector(new VNodeSelector(composite->GetContext()));
  return composite;
}

SelectorAbstract* TYRNGetMapSelector(const TYRNMap* map) {
  // The hook below hands the pointer out as void* made from a SelectorAbstract*, so it has to be
  // cast back to that same type and not to CompositeSelector.
  return map ? static_cast<SelectorAbstract*>(map->GetSelector()) : nullptr;
}

void TYRNInstallMapSelectors() {
  // Starts from the hooks in place and replaces only the two for selectors, so the others stay
  // installed.
  TYRNMapHooks seams = TYRNGetMapHooks();
  // The tolerance the hook is offered is not used; TYRNCreateMapSelector takes its own from the
  // application.
  seams.createSelector = [](TYRNMap* map, double) -> void* {
    return static_cast<SelectorAbstract*>(TYRNCreateMapSelector(map));
  };
  // Counterpart of the creation hook: deleting through the base class ends the composite, which in
  // turn frees its members and its finder.
  seams.destroySelector = [](void* selector) { delete static_cast<SelectorAbstract*>(selector); };
  TYRNSetMapHooks(&seams);
}

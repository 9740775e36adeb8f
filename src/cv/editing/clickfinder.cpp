// The vector and raster queries under a click, the per-layer finders that step through their candidates,
// and the click finder that follows the map's layers and cycles through repeated clicks.
#include "cv/editing/clickfinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/containers.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rstquadtree.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"

int TYRNDriverSearchesItself(const GDBLayer_t* layer) {
  const GDBInfo_s* driver = layer ? layer->psInfo : nullptr;
  return driver && driver->Caps.TypedQueryPushDown && driver->TypedQuery ? 1 : 0;
}

namespace {

constexpr double kEqualArea = 1e-9;
// A pixel this close to the no-data value holds no value.
constexpr double kNoDataMatch = 1e-9;
// How much wider than the pick box the drawing index is asked, relative to
// the size of the coordinates.
constexpr double kIndexMargin = 1e-9;

// The shoelace area of the shape's first ring, or 0 for a shape that does
// not close.
double RingArea(GDBLayer_t* gdb, int id, int* closed) {
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(gdb, id, &count);
  *closed = 0;
  if (!v || count < 4 || v[0].x != v[count - 1].x || v[0].y != v[count - 1].y) return 0.0;
  *closed = 1;
  double sum = 0.0;
  for (int i = 0; i + 1 < count; ++i) sum += v[i].x * v[i + 1].y - v[i + 1].x * v[i].y;
  return std::fabs(sum) * 0.5;
}

// Vector layers: text and point-symbol shapes in the pick box first, then
// lines and points the spatial query finds, then areas, smallest first.
class VectorFinder : public TYRNLayerFinder {
 public:
  VectorFinder(TYRNPickRequest* request, TYRNMapVectorLayer* layer) : TYRNLayerFinder(request, layer) {}
  int IsEnabled() const override {
    if (!PassesRequest(1)) return 0;
    GDBLayer_t* gdb = Vector()->GetGDBLayer();
    return !(gdb && GDBGetLockLayerSelectionStatus(gdb) > 0 && request->unlockedOnly);
  }

 protected:
  TYRNMapVectorLayer* Vector() const { return static_cast<TYRNMapVectorLayer*>(layer); }
  void Query(std::vector<int32_t>* out) override;
};

void VectorFinder::Query(std::vector<int32_t>* out) {
  TYRNMapVectorLayer* vector = Vector();
  TYRNMapArea* area = vector->GetArea();
  GDBLayer_t* gdb = vector->GetGDBLayer();
  if (!area || !gdb) return;
  GDBSetUseInside(TKVAppPreferences::GetSelectionConsiderInterior() ? 1 : 0);
  GDBSetWhollyWithin(0);
  GDBVertex point{0, 0, 0};
  double farX = 0.0;
  double farY = 0.0;
  area->PaperToLayerGeoref(request->x, request->y, vector, &point.x, &point.y);
  area->PaperToLayerGeoref(request->x + request->tolerance, request->y, vector, &farX, &farY);
  const double d = std::fabs(farX - point.x);

  // A driver that searches by itself answers the whole question.
  if (TYRNDriverSearchesItself(gdb)) {
    int count = 0;
    int* found = GDBQueryLayer(gdb, &count, nullptr, 0, GDB_SEARCH_RADIUS_SORTED, &point, d);
    out->assign(found, found + count);
    std::free(found);
    return;
  }

  // The candidates are the shapes in the pick box; the box must meet the
  // layer's extents at all.
  GDBVertex boxMin{point.x - d * 0.5, point.y - d * 0.5, 0};
  GDBVertex boxMax{point.x + d * 0.5, point.y + d * 0.5, 0};
  GDBVertex layerMin{};
  GDBVertex layerMax{};
  if (GDBGetExtents(gdb, &layerMin, &layerMax) &&
      (boxMax.x < layerMin.x || boxMin.x > layerMax.x || boxMax.y < layerMin.y || boxMin.y > layerMax.y))
    return;
  // The layer's drawing index narrows the layer to the shapes whose drawn
  // box meets the pick box, in about log n; the data layer's exact box
  // test then keeps those it kept when it walked every shape. The index
  // is asked a hair wider, as it counts touching boxes out, and its
  // answer is put in id order, the order of the walk.
  RSTQuadtree* index = vector->GetQuadtree();
  const double hair = kIndexMargin * std::fmax(d, std::fmax(std::fabs(point.x), std::fabs(point.y)));
  const GDBVertex wideMin{boxMin.x - hair, boxMin.y - hair, 0};
  const GDBVertex wideMax{boxMax.x + hair, boxMax.y + hair, 0};
  int indexedCount = 0;
  int* indexed = index ? index->QueryShapeIds(&indexedCount, &wideMin, &wideMax) : nullptr;
  std::sort(indexed, indexed + indexedCount);
  indexedCount = static_cast<int>(std::unique(indexed, indexed + indexedCount) - indexed);
  int candidateCount = 0;
  int* candidates = indexedCount > 0 ? GDBQueryLayer(gdb, &candidateCount, indexed, indexedCount, GDB_SEARCH_RECTANGLE,
                                                     &boxMin, &boxMax)
                                     : nullptr;
  std::free(indexed);
  std::vector<int32_t> direct;
  std::vector<int> others;
  for (int i = 0; i < candidateCount; ++i) {
    if (vector->IsTextShape(candidates[i]) || vector->IsPointShape(candidates[i]))
      direct.push_back(candidates[i]);
    else
      others.push_back(candidates[i]);
  }
  std::free(candidates);

  std::vector<int32_t> lines;
  std::vector<std::pair<double, int32_t>> areas;
  if (!others.empty()) {
    int count = 0;
    int* found =
        GDBQueryLayer(gdb, &count, others.data(), static_cast<int>(others.size()), GDB_SEARCH_RADIUS_SORTED, &point, d);
    for (int i = 0; i < count; ++i) {
      int closed = 0;
      const double size = RingArea(gdb, found[i], &closed);
      if (closed)
        areas.emplace_back(size, found[i]);
      else
        lines.push_back(found[i]);
    }
    std::free(found);
  }
  std::stable_sort(areas.begin(), areas.end(),
                   [](const std::pair<double, int32_t>& a, const std::pair<double, int32_t>& b) {
                     return a.first < b.first - kEqualArea;
                   });
  out->insert(out->end(), direct.begin(), direct.end());
  out->insert(out->end(), lines.begin(), lines.end());
  for (const auto& a : areas) out->push_back(a.second);
}

// Raster layers whose image carries a class attribute table answer the
// shape its record keeps for the pixel value under the click.
class RasterFinder : public TYRNLayerFinder {
 public:
  RasterFinder(TYRNPickRequest* request, TYRNMapRasterLayer* layer) : TYRNLayerFinder(request, layer) {}
  int IsEnabled() const override { return PassesRequest(2); }

 protected:
  void Query(std::vector<int32_t>* out) override;
};

// The image whose values are classes: the red channel of a colour layer,
// the image of a pseudo-colour or thematic layer; null for other layers.
TYRNRasterLayer* ClassImage(TYRNMapLayer* layer) {
  const char* port = nullptr;
  if (dynamic_cast<TYRNMapRGBLayer*>(layer))
    port = "RedImage";
  else if (dynamic_cast<TYRNMapPCTLayer*>(layer) || dynamic_cast<TYRNMapThematicLayer*>(layer))
    port = "PCTImage";
  TYRNMapLayerPort* bound = port ? layer->FindPort(port) : nullptr;
  return bound ? dynamic_cast<TYRNRasterLayer*>(bound->GetObject()) : nullptr;
}

void RasterFinder::Query(std::vector<int32_t>* out) {
  TYRNMapArea* area = layer->GetArea();
  TYRNRasterLayer* raster = ClassImage(layer);
  TYRNGeoref* file = raster ? raster->GetFileGeorefRef() : nullptr;
  TYRNGeoref* shown = area ? area->GetGeorefRef() : nullptr;
  if (!file || !shown) return;
  double gx = 0.0;
  double gy = 0.0;
  // The answer only tells whether the click is on the area's paper; the
  // pixel's place in the image decides below.
  area->PaperToGeoref(request->x, request->y, &gx, &gy);
  if (!file->IsGeosysCompatible(shown)) shown->GeorefToGeoref(gx, gy, file, &gx, &gy);
  double column = 0.0;
  double row = 0.0;
  file->GeorefToRaster(gx, gy, &column, &row);
  TYRNTileLayer* tiles = raster->GetTileLayerRef();
  if (!tiles) return;
  // Rounded down, so that a click half a pixel left of or above the image
  // is outside it rather than on its first column or row.
  column = std::floor(column);
  row = std::floor(row);
  if (!(column >= 0.0 && column < tiles->GetXSize() && row >= 0.0 && row < tiles->GetYSize())) return;
  int validity = 0;
  const double value = tiles->GetValue(static_cast<int>(column), static_cast<int>(row), &validity);
  if (std::fabs(value - tiles->GetNoDataValue()) <= kNoDataMatch) return;
  if (!raster->InitializeJoin(nullptr)) return;
  const int shape = raster->ValueToShapeId(value);
  if (shape != -1) out->push_back(shape);
}

}  // namespace

// ---- the request ----

TYRNMapArea* TYRNPickRequest::GetViewArea() const {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (!view || view->GetTYRNMap() != map) return nullptr;
  return view->GetMapArea();
}

// ---- layer finders ----

int TYRNLayerFinder::Answer(int* layerId) const {
  if (layerId) *layerId = currentShape != -1 ? layer->GetLayerId() : -1;
  return currentShape;
}

int TYRNLayerFinder::Find(int* layerId) {
  hits.clear();
  currentIndex = -1;
  currentShape = -1;
  Query(&hits);
  if (!hits.empty()) {
    currentIndex = 0;
    currentShape = hits[0];
  }
  return Answer(layerId);
}

int TYRNLayerFinder::Next(int* layerId) {
  if (currentIndex >= 0) {
    for (size_t i = static_cast<size_t>(currentIndex) + 1; i < hits.size(); ++i) {
      if (hits[i] == currentShape) continue;
      currentIndex = static_cast<int32_t>(i);
      currentShape = hits[i];
      return Answer(layerId);
    }
  }
  hits.clear();
  currentIndex = -1;
  currentShape = -1;
  return Answer(layerId);
}

int TYRNLayerFinder::Current(int* layerId) const {
  if (currentIndex < 0) {
    if (layerId) *layerId = -1;
    return -1;
  }
  return Answer(layerId);
}

int TYRNLayerFinder::PassesRequest(int kind) const {
  if (!request || !layer) return 0;
  if (request->kindFilter != 0 && request->kindFilter != kind) return 0;
  if (!layer->IsDisplayable()) return 0;
  if (!request->map) return 1;
  // Without an active view of the map every area takes part.
  TYRNMapArea* shown = request->GetViewArea();
  return !shown || layer->GetArea() == shown;
}

// ---- the finder ----

double TYRNClickFinder::OctagonalDistance(double x1, double y1, double x2, double y2) {
  const double dx = std::fabs(x2 - x1);
  const double dy = std::fabs(y2 - y1);
  return dx + dy - std::min(dx, dy) * 0.4142135;
}

TYRNClickFinder::TYRNClickFinder(TYRNMap* map, double tolerance) {
  request.map = map;
  request.SetTolerance(tolerance);
  request.x = -tolerance - 1.0;
  request.y = -tolerance - 1.0;
}

TYRNClickFinder* TYRNClickFinder::Create(TYRNMap* map, double tolerance) {
  auto* finder = new TYRNClickFinder(map, tolerance);
  if (map) {
    XOMArray* layers = map->GetMapLayers();
    for (int i = 0; layers && i < layers->GetCount(); ++i) finder->AddLayer(dynamic_cast<TYRNMapLayer*>((*layers)[i]));
    delete layers;
    finder->WatchMap();
    map->AddCallback(ARELayerAddedEvent::Code, LayerAddedCB, EvImmediate, finder, nullptr);
  }
  return finder;
}

TYRNClickFinder* TYRNClickFinder::CreateForLayer(TYRNMap* map, TYRNMapLayer* layer, double tolerance) {
  if (!map || !layer || layer->GetMap() != map) return nullptr;
  auto* finder = new TYRNClickFinder(map, tolerance);
  finder->AddLayer(layer);
  finder->WatchMap();
  return finder;
}

TYRNClickFinder::~TYRNClickFinder() {
  UnwatchMap();
  for (auto& entry : table) {
    entry.second->GetLayer()->RemoveCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
    delete entry.second;
  }
  table.clear();
}

void TYRNClickFinder::WatchMap() {
  request.map->AddCallback(WObjectDestroyEvent::Code, MapDestroyedCB, EvImmediate, this, nullptr);
}

void TYRNClickFinder::UnwatchMap() {
  if (!request.map) return;
  request.map->RemoveCallback(WObjectDestroyEvent::Code, MapDestroyedCB, EvImmediate, this, nullptr);
  request.map->RemoveCallback(ARELayerAddedEvent::Code, LayerAddedCB, EvImmediate, this, nullptr);
  request.map = nullptr;
}

void TYRNClickFinder::MapDestroyedCB(XOMEvent* event) {
  static_cast<TYRNClickFinder*>(event->GetTarget())->UnwatchMap();
}

void TYRNClickFinder::LayerAddedCB(XOMEvent* event) {
  auto* finder = static_cast<TYRNClickFinder*>(event->GetTarget());
  auto* added = static_cast<ARELayerAddedEvent*>(event);
  if (finder->request.map) finder->AddLayer(finder->request.map->FindLayerById(added->LayerId));
}

void TYRNClickFinder::LayerDestroyedCB(XOMEvent* event) {
  auto* finder = static_cast<TYRNClickFinder*>(event->GetTarget());
  finder->RemoveLayerObject(dynamic_cast<TYRNMapLayer*>(event->GetSource()));
}

void TYRNClickFinder::AddLayer(TYRNMapLayer* layer) {
  if (!layer) return;
  RemoveLayerObject(layer);
  TYRNLayerFinder* finder = nullptr;
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer))
    finder = new VectorFinder(&request, vector);
  else if (auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer))
    finder = new RasterFinder(&request, raster);
  if (!finder) return;
  layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
  table[Key{layer->GetLayerId(), serial++}] = finder;
}

void TYRNClickFinder::RemoveLayer(int key) {
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->first.first != key) continue;
    RemoveLayerObject(it->second->GetLayer());
    return;
  }
}

void TYRNClickFinder::RemoveLayerObject(TYRNMapLayer* layer) {
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->second->GetLayer() != layer) continue;
    layer->RemoveCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
    // The running search cannot go on from an entry that is gone.
    if (running && position == it->first) running = 0;
    delete it->second;
    table.erase(it);
    return;
  }
}

TYRNLayerFinder* TYRNClickFinder::EntryFor(TYRNMapLayer* layer) const {
  for (const auto& entry : table)
    if (entry.second->GetLayer() == layer) return entry.second;
  return nullptr;
}

void TYRNClickFinder::SetQuerySwitches() const {
  GDBSetWhollyWithin(TKVAppPreferences::GetSelectionFullyContained() ? 1 : 0);
  GDBSetUseInside(TKVAppPreferences::GetSelectionConsiderInterior() ? 1 : 0);
}

int TYRNClickFinder::FindAt(double x, double y, int* layerId, int attributeA, int unlockedOnly, int kindFilter) {
  // A repeat that has run out of candidates starts over at the same
  // place, so that clicking on cycles through them.
  if (running && OctagonalDistance(x, y, request.x, request.y) < request.tolerance) {
    const int shape = FindNext(layerId);
    if (shape != -1) return shape;
  }
  request.attributeA = attributeA;
  request.unlockedOnly = unlockedOnly;
  request.kindFilter = kindFilter;
  return FindFirst(x, y, layerId);
}

// Asks the enabled layer finders from the one at the key onward for a
// first hit.
int TYRNClickFinder::FirstFrom(size_t skip, int* layerId) {
  auto it = running ? table.lower_bound(position) : table.begin();
  for (size_t i = 0; i < skip && it != table.end(); ++i) ++it;
  for (; it != table.end(); ++it) {
    if (!it->second->IsEnabled()) continue;
    const int shape = it->second->Find(layerId);
    if (shape != -1) {
      running = 1;
      position = it->first;
      return shape;
    }
  }
  running = 0;
  if (layerId) *layerId = -1;
  return -1;
}

int TYRNClickFinder::FindFirst(double x, double y, int* layerId) {
  request.x = x;
  request.y = y;
  SetQuerySwitches();
  running = 0;
  return FirstFrom(0, layerId);
}

int TYRNClickFinder::FindNext(int* layerId) {
  if (!running) {
    if (layerId) *layerId = -1;
    return -1;
  }
  auto it = table.find(position);
  if (it != table.end() && it->second->IsEnabled()) {
    const int shape = it->second->Next(layerId);
    if (shape != -1) return shape;
  }
  return FirstFrom(1, layerId);
}

int TYRNClickFinder::Current(int* layerId) const {
  auto it = running ? table.find(position) : table.end();
  if (it == table.end()) {
    if (layerId) *layerId = -1;
    return -1;
  }
  return it->second->Current(layerId);
}

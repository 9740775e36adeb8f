// Finds the shape under a click among the layers of a map. A click that
// falls within the tolerance of the previous one steps to the next
// candidate under it, so that repeated clicks cycle through overlapping
// shapes; any other click starts a new search. Clicks are paper positions
// of the map area the layers belong to.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
struct GDBLayer_t;

// Whether the layer's driver answers spatial searches itself; else a
// search walks the layer's shapes, and the picks and region searches
// narrow it first through the map layer's drawing index.
ZYQ_API int TYRNDriverSearchesItself(const GDBLayer_t* layer);

// What one search asks, shared by the finder and its layer finders.
struct ZYQ_API TYRNPickRequest {
  // 0 every layer, 1 vector layers only, 2 raster layers only.
  int32_t kindFilter = 0;
  TYRNMap* map = nullptr;
  double x = -16.0;
  double y = -16.0;
  double tolerance = 5.0;
  int32_t attributeA = 0;
  // Set: vector layers whose selection is locked are passed over.
  int32_t unlockedOnly = 0;

  void SetTolerance(double value) { tolerance = value > 0.0 ? value : 0.0; }
  // The area shown by the active view when it shows the request's map;
  // null otherwise.
  TYRNMapArea* GetViewArea() const;
};

// The candidates of one layer, in the order a click steps through them.
class ZYQ_API TYRNLayerFinder {
 public:
  TYRNLayerFinder(TYRNPickRequest* request, TYRNMapLayer* layer) : request(request), layer(layer) {}
  virtual ~TYRNLayerFinder() = default;
  TYRNLayerFinder(const TYRNLayerFinder&) = delete;
  TYRNLayerFinder& operator=(const TYRNLayerFinder&) = delete;

  // Each answers a shape id (and the layer's id), or -1 (and -1).
  int Find(int* layerId);
  int Next(int* layerId);
  int Current(int* layerId) const;
  virtual int IsEnabled() const = 0;
  TYRNMapLayer* GetLayer() const { return layer; }
  const std::vector<int32_t>& GetHits() const { return hits; }

 protected:
  virtual void Query(std::vector<int32_t>* out) = 0;
  int Answer(int* layerId) const;
  // The common part of IsEnabled: a request, the kind filter, the pick
  // flag of the layer and the area of the active view.
  int PassesRequest(int kind) const;

  TYRNPickRequest* request;
  TYRNMapLayer* layer;

 private:
  std::vector<int32_t> hits;
  int32_t currentIndex = -1;
  int32_t currentShape = -1;
};

class ZYQ_API TYRNClickFinder : public XOMEvObject {
 public:
  // A finder over every map layer of the map; it follows the layers the
  // map gains and loses.
  static TYRNClickFinder* Create(TYRNMap* map, double tolerance);
  // A finder on one layer of the map; null when the map does not own it.
  static TYRNClickFinder* CreateForLayer(TYRNMap* map, TYRNMapLayer* layer, double tolerance);
  ~TYRNClickFinder() override;
  const char* GetClassName() const override { return "TYRNClickFinder"; }

  // A repeat of the last click (octagonal distance below the tolerance)
  // while a search runs steps on; any other click starts over.
  int FindAt(double x, double y, int* layerId, int attributeA, int unlockedOnly, int kindFilter);
  int FindFirst(double x, double y, int* layerId);
  int FindNext(int* layerId);
  int Current(int* layerId) const;

  void AddLayer(TYRNMapLayer* layer);
  void RemoveLayer(int key);
  void RemoveLayerObject(TYRNMapLayer* layer);
  TYRNLayerFinder* EntryFor(TYRNMapLayer* layer) const;
  int GetLayerCount() const { return static_cast<int>(table.size()); }

  double GetTolerance() const { return request.tolerance; }
  void SetTolerance(double value) { request.SetTolerance(value); }
  void SetKindFilter(int value) { request.kindFilter = value; }
  const TYRNPickRequest& GetRequest() const { return request; }

  // dx + dy - min(dx, dy) * 0.4142135: the Euclidean distance without a
  // square root.
  static double OctagonalDistance(double x1, double y1, double x2, double y2);

 private:
  TYRNClickFinder(TYRNMap* map, double tolerance);
  void WatchMap();
  void UnwatchMap();
  static void MapDestroyedCB(XOMEvent* event);
  static void LayerAddedCB(XOMEvent* event);
  static void LayerDestroyedCB(XOMEvent* event);
  void SetQuerySwitches() const;
  int FirstFrom(size_t index, int* layerId);

  // Ordered by (layer id, serial of the entry).
  using Key = std::pair<int, uint64_t>;
  TYRNPickRequest request;
  std::map<Key, TYRNLayerFinder*> table;
  uint64_t serial = 0;
  // Position of the running search in the table, or none between searches.
  int32_t running = 0;
  Key position{};
};

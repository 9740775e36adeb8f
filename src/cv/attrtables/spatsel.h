// Spatial selection: the shapes of a map area's layers that lie wholly or
// partly inside the selected areas, within a distance of the selected
// shapes or of the cursor, or across them, selected in their layers; and
// the panel that asks for the distance.
#pragma once

#include <map>
#include <vector>

#include "cv/viewer/analysiscommands.h"
#include "platform/export/zyqapi.h"

class GDBShapeIdList;
class GDBSpatialOp;
class TYRNLayer;
class TYRNMapLayer;
class WUXOptionMenu;
class WUXParent;
class WUXTextField;
class WUXWindow;
class XOMEvent;

// The query kinds, in the order of the "SQ_*" commands.
enum {
  kSpatSelFullyWithin = 0,
  kSpatSelPartiallyWithin = 1,
  kSpatSelWithinDistance = 2,
  kSpatSelFullyWithinDistance = 3,
  kSpatSelIntersect = 4,
  kSpatSelContains = 5
};

class ZYQ_API SpatSel : public TYRNSpatialQuery {
 public:
  SpatSel(TYRNViewWindow* window, int kind);
  ~SpatSel() override;
  SpatSel(const SpatSel&) = delete;
  SpatSel& operator=(const SpatSel&) = delete;
  const char* GetClassName() const override { return "SpatSel"; }

  // The distance as the user entered it, in the unit named.
  double GetDistance() const override { return distance; }
  // 1 once a unit goes with the distance.
  int GetDistanceSetting() const override { return unit != nullptr; }
  void SetDistance(double value, const char* unitName);
  const char* GetUnit() const { return unit; }
  // The distance panel for the distance kinds; the others run at once.
  void PopupPanel() override;
  void Run() override;

  // The steps of a run, open to the panel and the tests.
  void QueryShape(TYRNMapLayer* layer, int shapeId);
  void QueryFromCursor();
  void QueryWithin(TYRNMapLayer* layer, int shapeId);
  void QueryDistance(TYRNMapLayer* layer, int shapeId);
  void QueryDistanceFromPoint(int whollyWithin);
  void QueryCrosses(TYRNMapLayer* layer, int shapeId);
  // The map layers a query looks at: those of the container (an area; null:
  // the window's area, or the whole map without one).
  std::vector<TYRNMapLayer*> GetTargetLayers(TYRNObject* container) const;
  void ApplyOperator(GDBSpatialOp* op, TYRNObject* container);
  // Takes the list over.
  void MergeResult(TYRNLayer* layer, GDBShapeIdList* list);
  void ApplyResults();
  void ApplyLayerResult(TYRNLayer* layer, GDBShapeIdList* list);

  // Line (1), area (0) or point (5) for a shape's first ring.
  static int GetGeometryKind(unsigned layerType, const struct GDBShape* ring);
  // The distance in metres that the operators take.
  double DistanceInMetres() const;

 private:
  enum Query { kWithin, kDistance, kCrosses };
  void QueryWith(Query query, TYRNMapLayer* layer, int shapeId);

  TYRNViewWindow* window;
  double distance = 0;
  char* unit = nullptr;
  int cursorColumn = 0;
  int cursorRow = 0;
  double cursorX = 0;
  double cursorY = 0;
  std::map<TYRNLayer*, GDBShapeIdList*> results;
};

// The one distance panel; it edits a SpatSel's distance and runs it.
class ZYQ_API SpatialDistancePanel : public XOMEvObject {
 public:
  // The open panel when it has the name the kind wants; else a new one.
  static SpatialDistancePanel* Open(SpatSel* query, WUXParent* parent, int kind);
  static SpatialDistancePanel* GetOpen();
  ~SpatialDistancePanel() override;
  SpatialDistancePanel(const SpatialDistancePanel&) = delete;
  SpatialDistancePanel& operator=(const SpatialDistancePanel&) = delete;
  const char* GetClassName() const override { return "SpatialDistancePanel"; }

  WUXWindow* GetWindow() const { return window; }
  SpatSel* GetQuery() const { return query; }
  // 1 with a valid distance taken into the query and the preferences.
  int ReadValues();
  void Apply();
  void Ok();
  void Close();

 private:
  SpatialDistancePanel(SpatSel* query, WUXParent* parent, int kind);
  static void ApplyCB(XOMEvent* event);
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);

  SpatSel* query;
  WUXWindow* window = nullptr;
  WUXTextField* distanceField = nullptr;
  WUXOptionMenu* unitMenu = nullptr;
};

// Fills the viewer's spatial query seam.
ZYQ_API void SpatSelInstallQueries();

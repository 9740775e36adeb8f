// The dissolve of a topological area layer: touching areas of one key
// become one area of a new topology built from their border arcs, or every
// key one polygon shape whose rings are traced through the nodes.
#pragma once

#include <cstdint>
#include <list>

#include "base/vector/analysis/dissolve.h"
#include "platform/export/zyqapi.h"

struct CCHCache;
struct CCHPair;

// Small counters keyed by arc id: kind 12 a count per key, kind 13 a count
// and one int value.
class ZYQ_API DLCacheMap {
 public:
  DLCacheMap() = default;
  ~DLCacheMap() { Release(); }
  DLCacheMap(const DLCacheMap&) = delete;
  DLCacheMap& operator=(const DLCacheMap&) = delete;

  // Room for the expected entries times 1.5; 0 when it cannot be made.
  int Create(int64_t expected, int flags, int kind);
  void Release();
  int Contains(int key) const;
  int Count(int key);
  int CountWithValue(int key, int value);
  int SetCount(int key, int count);
  int Find(int key) const;
  int FindValue(int key) const;
  // Iteration over a snapshot of the entries.
  int First();
  int CurrentCount() const;
  int CurrentKey() const;
  int Next();
  int HasEntries(int key) const;

  int MapKind = 12;

 private:
  CCHCache* Cache = nullptr;
  CCHPair** Entries = nullptr;
  int Cursor = 0;
};

// One group of the adjacent modes: its areas and a point inside its first.
struct ZYQ_API DLDissolveLink {
  int* AreaIds = nullptr;
  int AreaCount = 0;
  double InsidePoint[3] = {0, 0, 0};
  double Extent[4] = {0, 0, 0, 0};
};

// The border arcs of one group or connected part, ring by ring.
struct ZYQ_API DLDissolveArea {
  int FormerAreaCount = 0;
  int* FormerAreas = nullptr;
  int* BorderArcs = nullptr;
  int BorderArcCount = 0;
  int* RingLengths = nullptr;
  int RingCount = 0;
  int TargetShape = -1;
};

class ZYQ_API DLAreaLayer : public DLLayer {
 public:
  explicit DLAreaLayer(DLWindowState* state);
  ~DLAreaLayer() override;

  GDBLayer_t* StartDissolve() override;

 protected:
  GDBLayer_t* DissAdjAreasWithNewLayer();
  int AssembleAreaIdsAndPoint(DLDissolveLink* link, const int* ids, int count);
  int AddGroupArcsToNoTopoLayer(GDBLayer_t* arcs, const int* ids, int count);
  int FindArcNum(const int* ids, int count, int* total);
  int FindArcInfoInAreaGroup(DLDissolveArea* area, const int* ids, int count);
  int AddArcsToNoTopoLayer(GDBLayer_t* arcs, const int* arcIds, int count);
  int ReleaseDissDataStruct(DLDissolveArea* area);
  GDBLayer_t* DissAllFeaturesAreas();
  int DissolveGeometricData(GDBLayer_t* output, GDBShape* shape, const int* ids, int count);
  int AddRingsToTargetShape(DLDissolveArea* area, GDBShape* shape);
  int AddRingsToTargetShape(int areaId, GDBShape* shape);
  int BuildBorderArcsInOrder(int areaId, DLDissolveArea* area);
  int ReOrderBorderArcs(int first, int current, int* arcs, int* count, int endFlag);
  // 1 when the node is the arc's end node, 2 its start node, 3 neither.
  int FindMatchNodeField(int node, int arc);
  int FindRingsOrderInGroup(int* ids, int count, DLDissolveArea* area, int* outCount);
  int FindAreaWithOutsideBorder(int areaId);
  // 5 in the area's outer ring, 6 in an inner ring, 4 absent.
  int FindCurrArcPosInAreaShape(int arc, int areaId);
  int FindRingExistInCurrAreaShape(int areaId);

  int StartNodeField = -1;
  int EndNodeField = -1;
  int AreaArcListField = -1;
  int NodeArcListField = -1;
  DLCacheMap* CopiedArcs = nullptr;
  DLCacheMap* GroupArcs = nullptr;
  GDBLayer_t* InputAreaLayer = nullptr;

 private:
  // The counted ArcIdList of an input area or node, not copied; null
  // when there is none.
  const int32_t* AreaArcList(int areaId);
  const int32_t* NodeArcList(int nodeId);
  int ArcNode(int arc, int field);
  // Makes sure of a double field of the name that is the layer's area (or
  // perimeter) field.
  static int EnsureMeasureField(GDBLayer_t* layer, const char* name, bool area);
  void FreeLinks(std::list<DLDissolveLink*>& links);
  // Adds one group as a link and copies its border arcs; 0 ends the run.
  int AddGroup(GDBLayer_t* target, const int* ids, int count, std::list<DLDissolveLink*>& links);
  GDBLayer_t* InputArcLayer = nullptr;
  GDBLayer_t* InputNodeLayer = nullptr;
  int TracePosition = 0;  // where the ring being traced begins in BorderArcs
};

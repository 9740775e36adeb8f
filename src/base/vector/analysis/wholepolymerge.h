// Merging the whole polygons of one group: every set of polygons that
// overlap or share an edge becomes one polygon (its holes kept), carrying
// the ids of the input shapes that went into it. The unstructured dissolve
// fills one object per attribute group, merges, reads the results and
// releases them before the next group.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;
struct GDBVertex;

// The extent of one shape to merge.
struct ShapeExtent {
  int id;
  double minX, maxX, minY, maxY;
};

// One merged polygon: outer rings first, then holes, every ring closed by
// its first vertex again; RingStarts is the counted list of the starts of
// rings 2 onwards ([0] for one ring).
struct MergedPolygon {
  std::vector<int> MemberIds;  // the seed (first in the map) first, then in map order
  GDBVertex* Vertices = nullptr;
  int VertexCount = 0;
  int* RingStarts = nullptr;
};

class ZYQ_API DisWholePoly {
 public:
  DisWholePoly();
  ~DisWholePoly();
  DisWholePoly(const DisWholePoly&) = delete;
  DisWholePoly& operator=(const DisWholePoly&) = delete;

  void SetInLayer(GDBLayer_t* layer) { InLayer = layer; }
  // Also finds the output's "RingStart" field.
  void SetOutLayer(GDBLayer_t* layer);
  // The dissolve mode: 0 and 1 one output shape per result, 2 all results
  // of the group in one shape.
  void SetMode(int mode) { Mode = mode; }
  void SetProgressNum(int count) { ProgressNum = count; }
  void SetProgress(IMPProgressFunc progress, void* data) {
    Progress = progress;
    ProgressData = data;
  }
  int GetShapeCount() const { return static_cast<int>(ShapeMap.size()); }
  // 0 when the shape's extent cannot be found.
  int AddShapeToMap(int id);
  // 1 when every shape was treated, 0 when the progress callback stopped
  // the merge (the results finished before stay).
  int MergeWholePolygons();
  // 1, or -1 when there is no (further) result.
  int GotoFirst();
  int GotoNext();
  GDBVertex* GetCurrVertices(int& count);
  int* GetCurrRingInts();
  // Puts the current result (in mode 2 every result from the current one)
  // into the output shape.
  void AddCurrVeritces(GDBShape* shape);
  // A new array (free()) of the current result's member ids, in mode 2 of
  // all results from the current one, which then ends the walk.
  int GetCurrIdGroups(int** ids);
  // Frees the results and extents, ready for the next group.
  void ReleaseResources();

 private:
  int OutRingField = -1;
  std::multimap<double, ShapeExtent*> ShapeMap;
  std::vector<MergedPolygon*> Results;
  size_t Current = 0;
  std::set<int> DoneIds;
  GDBLayer_t* InLayer = nullptr;
  GDBLayer_t* OutLayer = nullptr;
  int Mode = 0;
  int ProgressNum = 0;
  IMPProgressFunc Progress = nullptr;
  void* ProgressData = nullptr;
};

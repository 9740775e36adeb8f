// The shapes of one vector layer split into groups: load the ids into one
// group, then split every group further by attribute values, by the code
// a style list gives each shape, into chains of lines joined end to end or
// into clusters of touching areas, and walk the groups and their ids.
// Passes combine (by a field, then by connection: connected chains of one
// value) and only ever split. Aggregation, dissolves and neighbourhood
// analyses take their groups from here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct CCHCache;
struct GDBLayer_t;

// Group types.
enum {
  SHAPEGROUP_UNSORTED = 0,  // shapes of a plain layer, kinds not yet apart
  SHAPEGROUP_POINTS = 1,    // single-vertex shapes
  SHAPEGROUP_LINES = 2,     // open shapes, or a chain of connected lines
  SHAPEGROUP_AREAS = 3,     // closed shapes, or a cluster of touching areas
  SHAPEGROUP_TOPO_ARCS = 11,
  SHAPEGROUP_TOPO_AREAS = 12,
  SHAPEGROUP_TOPO_NODES = 13,
  SHAPEGROUP_WHOLE_POLYGONS = 14,
  SHAPEGROUP_NO_VERTICES = 20
};

// One line end in a node cache. The head of a node's list holds in `id`
// the number of line ends that meet there; each further entry one shape
// id and whether the node is that shape's start (1) or end (0).
struct ShapeIdEntry {
  int32_t id;
  int32_t isStart;
  ShapeIdEntry* next;
};

// One run of a region's line: first and last pixel, both inclusive.
struct ZYQ_API PixelRun {
  int32_t first;
  int32_t last;
};

// One connected region of equal key found by the raster grouping: its
// first line, its runs line by line from there, and the raw pixel values
// it holds.
struct ZYQ_API GroupPixels {
  float key = 0.0f;
  int32_t firstLine = 0;
  std::vector<std::vector<PixelRun>> lines;
  std::set<float> values;
};

// What the raster grouping feeds every line to (the perimeter calculator
// of the raster layer): the line number, the previous line (no-data values
// before the first) and the line itself.
class ZYQ_API RasterLineSink {
 public:
  virtual ~RasterLineSink() = default;
  virtual void Process(int line, const float* previous, const float* current) = 0;
};

class ZYQ_API ShapeGroup {
 public:
  ShapeGroup();
  ~ShapeGroup();
  // Nothing copies a grouping; a copy would have to own its groups anew.
  ShapeGroup(const ShapeGroup&) = delete;
  ShapeGroup& operator=(const ShapeGroup&) = delete;

  // Loads every id of the layer in layer order (the selected ones only
  // when selectedOnly is set), or the given ids in their order, as one
  // group; once per object. 0 when groups exist already or no id is given.
  int SetShapeIds(GDBLayer_t* layer, int selectedOnly);
  int SetShapeIds(GDBLayer_t* layer, const int* ids, int count);

  int GetNumberGroups() const { return static_cast<int>(groups_.size()); }
  // The cursor: valid after MoveToFirstGroup until the next pass.
  void MoveToFirstGroup();
  // 0 at the last group, where the cursor stays.
  int MoveToNextGroup();
  int GetGroupType() const;
  int GetNumberShapeIds() const;
  // The current group's next id; -1 after its last.
  int GetShapeId();
  // A new array of the current group's ids (the caller frees it) and
  // their count.
  int GetShapeIdArray(int** ids) const;

  // Every group split by the values of the fields (strings without their
  // outer blanks, letter case kept apart). 0 for a bad field index or
  // count, a missing value or a stop from the progress function; the
  // groups then stay as far as they were split.
  int AttrGrouping(const int* fields, int count, IMPProgressFunc progress, void* data);
  // Every group split by the look-up table code of each shape's
  // representation key; shapes whose key has no entry group together. 0
  // without groups or without a look-up table.
  int RSTGrouping(ARTStyleList_t* styles);
  // Line groups split into chains joined end to end that run through
  // nodes where exactly two line ends meet.
  int ArcGrouping(IMPProgressFunc progress, void* data);
  // Area groups split into clusters of areas that touch, overlap or
  // contain one another.
  int AreaGrouping(IMPProgressFunc progress, void* data);

  // Fills a cache made with CCHCreateCache(.., CCH_KEY_DOUBLE_PAIR, ..) with
  // every line end of the layer: keyed by x and y snapped to 1e-6, valued
  // by a ShapeIdEntry list. Free it with FreeNodeCache.
  void MakeNodeCache(CCHCache* cache) const;
  static void FreeNodeCache(CCHCache* cache);

  // The raster source of the raster grouping and whether diagonal
  // neighbours connect (1).
  void SetLayer(FILE* fp, int type, int channel, int connectivity);
  // The connected regions of equal key of the raster, each inserted into
  // the result under its first line (the caller frees them). A pixel's key
  // is its value, or the number of the group its value's record of the
  // joined table is in. 1, or 0 when the progress function asks to stop.
  int RasterGrouping(std::multimap<int, GroupPixels*>& result, IMPProgressFunc progress, void* data,
                     RasterLineSink* perimeter);
  // The fixed self-test of the vector groupings: 1 when all nine cases
  // give their expected groups.
  static int Test();

 private:
  struct Group {
    int type;
    std::vector<int> ids;
  };
  // Moves the ids of group g that `take` picks into one new group of that
  // type (made at the first pick).
  template <class Pick>
  void SeparateKind(size_t g, int type, Pick take);
  // Splits group g by a key per id; false when a key cannot be had or the
  // progress function asks to stop.
  template <class KeyOf>
  bool SplitByKey(size_t g, KeyOf keyOf, IMPProgressFunc progress, void* data, double total, int64_t* visited);
  bool SplitIntoChains(size_t g, CCHCache* nodes, IMPProgressFunc progress, void* data, int64_t* visited);
  bool SplitIntoClusters(size_t g, IMPProgressFunc progress, void* data, int64_t* visited);
  // Chains through the node layer's arc lists, clusters across the arcs'
  // left and right areas.
  int TopoArcGrouping(IMPProgressFunc progress, void* data);
  int TopoAreaGrouping(IMPProgressFunc progress, void* data);
  void RemoveEmptyGroups();

  std::vector<Group> groups_;
  size_t current_ = 0;
  size_t cursor_ = 0;
  int loaded_ = 0;
  GDBLayer_t* layer_ = nullptr;
  LayerDef raster_;
  int connectivity_ = 0;
};

// Buffer zones of the shapes of a vector layer: the distance table that
// gives each shape its distances, the raw outlines around points, lines and
// rings, the dissolve of an outline's self-overlap, and the zone builder
// that writes one polygon per shape and level to an output layer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/progress.h"
#include "base/vector/geometry/worklists.h"
#include "platform/export/zyqapi.h"

// A titled table: one row per key value, one distance per buffer level.
class ZYQ_API TableData {
 public:
  class ZYQ_API Line {
   public:
    Line(int type, const GDBField* value, int columns);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    // The key as text in a rotating buffer; null for an unknown type.
    const char* GetTitleStr() const;
    int type;
    GDBField value;
    double* values;
  };
  TableData(const char* title, int columns);
  ~TableData();
  TableData(const TableData&) = delete;
  TableData& operator=(const TableData&) = delete;
  // Takes ownership of the line and enters its key in the lookup.
  void AddLine(Line* line);
  // The line of a key made by KeyOf, or null.
  Line* Find(const std::string& key) const;
  // The lookup key of a value of a field type: the text, the integer, or
  // the value's own bytes for floats and doubles.
  static std::string KeyOf(int type, const GDBField* value);
  const char* GetClassName() const { return "TableData"; }

  std::string title;
  int rowCount = 0;
  int columnCount;
  std::vector<Line*> rows;
  std::map<std::string, Line*> lookup;
};

struct ZYQ_API BufferDistance {
  int kind = 0;  // 0 one distance set for all, 1 per representation value, 2 per attribute value
  int levelCount = 1;
  int fieldIndex = -1;
  int fieldType = 0;
  const char* unitName = "metres";
  double unitsPerMetre = 1;
  double* levelDistances = nullptr;
  const std::map<std::string, TableData::Line*>* lookup = nullptr;
  TableData* table = nullptr;
};

class ZYQ_API ShapeBuffer {
 public:
  ShapeBuffer();
  ~ShapeBuffer();
  void SetMonitor(IMPProgressFunc monitor, void* data);
  void SetLayers(GDBLayer_t* input, GDBLayer_t* output, int selectedOnly);
  void SetDistance(BufferDistance* distance);
  void SetOptions(int side, int polygonOption, int endStyle, int vertexStyle);
  void SetOutput(int keepSourceId, int addValue, int addDistance, int addLevel, int combine);
  void DoBuffering();

  // The outline members, open to the tests that check them case by case.
  void GetPointBufferShape(double x, double y, GDBShape* buffer, double step, double d);
  void GetPolylineBufferShape(const GDBShape* line, GDBShape* buffer, double step, double d);
  void GetAreaBufferShape(const GDBShape* ring, GDBShape* buffer, int inward, double step, double d);
  GDBShape* GetBufferShape(const GDBShape* source, const int32_t* ringStarts, double d);
  void DissolveSelfOverlap(const GDBShape* outline, GDBShape* buffer, const PseudoLineList& pseudo,
                           const GDBShape* sourceRing, int inward);
  int IsContradictiveBuffer(const GDBShape* sourceRing, int inward, const GDBVertex* vertices, int count);
  static int IsContainPseudoLine(const PseudoLineList& pseudo, int first, int last);
  GDBShape* RemovePseudoRings(GDBLayer_t* layer, GDBShape* buffer);
  int IsInside(GDBLayer_t* layer, const GDBShape* shape, int a, int b);
  GDBShape* MergeAreaShapeRings(GDBLayer_t* layer, GDBShape* buffer);
  // A topological area's geometry chained from its arcs, with its ring
  // starts (null for one ring); null when the topology cannot be linked.
  GDBShape* GetRealAreaShape(GDBLayer_t* areas, int id, int32_t** ringStarts);
  // The combined shapes of overlapping ones, in a new array; count in *out.
  GDBShape** MergingShapes(GDBLayer_t* layer, int count, GDBShape** shapes, int* outCount);
  std::vector<int> GetSourceShapeId(const GDBShape* shape) const;
  static int IsSubset(const std::vector<int>& a, const std::vector<int>& b);
  GDBShape* AddNeededSource(const GDBShape* buffer);
  GDBShape* AddNeededLower(const GDBShape* buffer, const std::vector<GDBShape*>& lower);
  double GetDistance(GDBLayer_t* layer, int id, const GDBShape* shape, int level);

 private:
  void AddRing(GDBShape* buffer, const GDBVertex* v, int n);
  void AppendSourceRings(GDBShape* copy, int id);

  GDBLayer_t* input_ = nullptr;
  GDBLayer_t* output_ = nullptr;
  int selectedOnly_ = 0;
  BufferDistance* distance_ = nullptr;
  int side_ = 0, polygonOption_ = 0, endStyle_ = 0, vertexStyle_ = 0;
  int keepSourceId_ = 0, addValue_ = 0, addDistance_ = 0, addLevel_ = 0, combine_ = 0;
  int sourceField_ = -1, valueField_ = -1, distanceField_ = -1, levelField_ = -1, ringStartField_ = -1;
  int topoKind_ = 0;
  RingSourceList* ringSources_ = nullptr;
  std::vector<int> ringParities_;
  int currentSource_ = 0;
  double factor_ = 1;
  int noArea_ = 0;
  double tolerance_ = 0.001;
  IMPProgressFunc monitor_ = nullptr;
  void* monitorData_ = nullptr;
};

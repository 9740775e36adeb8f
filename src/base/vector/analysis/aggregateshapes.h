// Aggregated attribute records of groups of shapes: one output field per
// attribute definition of a LayerDef, then one record per group of a
// ShapeGroup, each value aggregated over the group's shapes. The
// attribute aggregation writes the records into a new layer; the
// dissolves fill the record of each merged shape they make. Vertices are
// never touched.
#pragma once

#include <map>

#include "platform/export/zyqapi.h"

class AttAggrDef;
class LayerDef;
class ShapeGroup;
struct GDBLayer_t;
struct GDBShape;

class ZYQ_API DLAggregateShapes {
 public:
  DLAggregateShapes() = default;
  // None of the three is owned; all must outlive the object.
  DLAggregateShapes(GDBLayer_t* input, LayerDef* defs, ShapeGroup* grouping);

  // 0 when the records go into the input layer itself, 1 into a new one.
  void SetOutLayerType(int mode) { OutputMode = mode; }

  // A new layer of a new memory file holding one record per group (the
  // caller closes the file), or null.
  GDBLayer_t* AggregateShapes();
  // Adds the fields to the layer (the input layer for null) and writes one
  // record per group there; 1 when both succeed.
  int AggregateShapes(GDBLayer_t* output);
  // One output field per definition, in order; a definition that keys the
  // groups reuses a field of its name (in any letter case). 0 at the first
  // definition that cannot be aggregated (the fields before it stay).
  int AddFieldsToLayer(GDBLayer_t* output);
  int AddFieldToLayer(GDBLayer_t* output, const AttAggrDef& def);
  // One new record per group, in group order.
  int AggregateAttributes(GDBLayer_t* output);
  // Fills the shape's record with the values aggregated over the ids; the
  // shape is not written.
  int AggregateShape(GDBLayer_t* output, GDBShape* shape, const int* ids, int count, int unused);
  // The same for the output shape of that id, which is written back; 0
  // when it cannot be read.
  int AggregateShape(GDBLayer_t* output, int id, const int* ids, int count);

 private:
  void FillRecord(GDBLayer_t* output, GDBShape* shape, const int* ids, int count);

  LayerDef* Defs = nullptr;
  GDBLayer_t* GroupedLayer = nullptr;
  ShapeGroup* Grouping = nullptr;
  int OutputMode = 1;
  // Definition position to its field in the output layer; an entry once
  // made stays.
  std::map<int, int> FieldMap;
};

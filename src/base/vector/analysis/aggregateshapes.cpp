// The aggregation: an output field for each definition (count, first, last, sum, min, max, mode, mean, median,
// deviation and the rest) and each group's record filled from its shapes' values, no-data where none apply.
#include "base/vector/analysis/aggregateshapes.h"

#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/aggregate.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/diskfile.h"
#include "base/low/nls.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/shapegroup.h"

namespace {

// Negative indexes are refused as well as those past the end, so the special source
// ATTAGGR_SHAPE_ID falls through to its own branch in AddFieldToLayer.
bool IsFieldOf(GDBLayer_t* layer, int field) { return field >= 0 && field < GDBGetNumFields(layer); }

const char* NoDataText(int type) {
  switch (type) {
    case GDB_FIELD_INTEGER:
      return "-2147483648";
    case GDB_FIELD_FLOAT:
      return "-3.402823466e+38";
    case GDB_FIELD_DOUBLE:
      return "-1.7976931348623158e+308";
    case GDB_FIELD_STRING:
      return "NoData";
    default:
      return nullptr;
  }
}

bool IsNumeric(int type) { return type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_INTEGER; }

}  // namespace

DLAggregateShapes::DLAggregateShapes(GDBLayer_t* input, LayerDef* defs, ShapeGroup* grouping)
    : Defs(defs), GroupedLayer(input), Grouping(grouping) {}

GDBLayer_t* DLAggregateShapes::AggregateShapes() {
  // The temporary name comes reserved by an empty file of that name, which
  // a memory file does not need: it would stay behind.
  const std::string name = IMPTempName();
  DKDelete(name.c_str());
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, name.c_str(), 512, 512, 0, 1, "");
  if (!fp) return nullptr;
  GDBLayer_t* layer =
      GDBCreateLayer(fp, NLSLookup("@@Aggregate"), NLSLookup("@AttAggResults:Attribute Aggregation Results"), "");
  if (!layer || !AggregateShapes(layer)) {
    GDBClose(fp);
    return nullptr;
  }
  return layer;
}

int DLAggregateShapes::AggregateShapes(GDBLayer_t* output) {
  OutputMode = 1;
  if (!output) output = GroupedLayer;
  // The order matters: AggregateAttributes writes through FieldMap, which AddFieldsToLayer fills,
  // and no record is created when a field could not be added.
  return AddFieldsToLayer(output) && AggregateAttributes(output) ? 1 : 0;
}

int DLAggregateShapes::AddFieldsToLayer(GDBLayer_t* output) {
  if (!Defs || !GroupedLayer || !output) return 0;
  const std::vector<AttAggrDef>& defs = Defs->GetAttDefs();
  for (size_t k = 0; k < defs.size(); ++k) {
    const AttAggrDef& def = defs[k];
    const int position = static_cast<int>(k);
    // A grouping definition whose name has no match in the output, as in a new layer, falls
    // through to AddFieldToLayer and gets a field of its own.
    if (def.GetAggrFunc() == AGGR_BASED_ON && IsFieldOf(GroupedLayer, def.GetFieldIndex())) {
      // The key the groups were formed by is carried in a field of its
      // name when the output has one (the input itself, written in place).
      const char* name = GDBGetFieldName(GroupedLayer, def.GetFieldIndex());
      int found = -1;
      for (int f = 0; found < 0 && f < GDBGetNumFields(output); ++f)
        if (name && GDBGetFieldName(output, f) && strcasecmp(name, GDBGetFieldName(output, f)) == 0) found = f;
      if (found >= 0) {
        FieldMap.emplace(position, found);
        continue;
      }
    }
    if (!AddFieldToLayer(output, def)) return 0;
    // AddFieldToLayer reports only success, so the new field is taken to be the last one: with
    // five fields after the addition the index is 4.
    FieldMap.emplace(position, GDBGetNumFields(output) - 1);
  }
  return 1;
}

int DLAggregateShapes::AddFieldToLayer(GDBLayer_t* output, const AttAggrDef& def) {
  if (!GroupedLayer || !output) return 0;
  const int func = def.GetAggrFunc();
  const int source = def.GetFieldIndex();
  std::string name, description, format;
  int type = GDB_FIELD_INTEGER;
  if (func == AGGR_COUNT) {
    name = description = "Count";
    format = "%8d";
  } else {
    switch (func) {
      case AGGR_BASED_ON:
      case AGGR_FIRST:
      case AGGR_LAST:
      case AGGR_SUM:
      case AGGR_MIN:
      case AGGR_MAX:
      case AGGR_MODE:
      case AGGR_WEIGHTED:
      case AGGR_MEAN:
      case AGGR_MEDIAN:
      case AGGR_STDDEV:
        break;
      default:
        return 0;
    }
    // The aggregation reads a field or, for -1, the shape ids; the
    // vertices' z it does not aggregate.
    const char* sourceName;
    const char* sourceDescription;
    const char* sourceFormat;
    if (IsFieldOf(GroupedLayer, source)) {
      sourceName = GDBGetFieldName(GroupedLayer, source);
      sourceDescription = GDBGetFieldDesc(GroupedLayer, source);
      sourceFormat = GDBGetFieldFormat(GroupedLayer, source);
      type = GDBGetFieldType(GroupedLayer, source);
    } else if (source == ATTAGGR_SHAPE_ID) {
      sourceName = *def.GetOutputName() ? def.GetOutputName() : "ShapeId";
      sourceDescription = sourceName;
      sourceFormat = "%d";
    } else {
      return 0;
    }
    const char* weightName = "";
    if (func == AGGR_WEIGHTED) {
      if (!IsFieldOf(GroupedLayer, def.GetWeightField())) return 0;
      weightName = GDBGetFieldName(GroupedLayer, def.GetWeightField());
    }
    name = GDBGetAggrOutputName(func, sourceName, weightName);
    description = GDBGetAggrOutputName(func, sourceDescription ? sourceDescription : "", weightName);
    format = sourceFormat ? sourceFormat : "";
    // These results can be fractional even for whole-number sources, the mean of 1 and 2 being
    // 1.5, so the source's type and format give way to a double with eight decimals. Sum, minimum,
    // maximum and the others keep the source's.
    if (func == AGGR_WEIGHTED || func == AGGR_MEAN || func == AGGR_MEDIAN || func == AGGR_STDDEV) {
      type = GDB_FIELD_DOUBLE;
      format = "%.8lf";
    }
    // A counted list has no aggregate a record could hold.
    if (type == GDB_FIELD_COUNTED_INT) return 0;
  }
  // The member set must be the one that belongs to the field's type, so the string and integer
  // cases overwrite the double set first.
  GDBField defaultValue;
  defaultValue.d = 0.0;
  if (type == GDB_FIELD_STRING)
    defaultValue.s = const_cast<char*>("NoData");
  else if (type != GDB_FIELD_DOUBLE)
    defaultValue.i = 0;
  const int field = GDBAddField(output, name.c_str(), type, &defaultValue);
  if (field < 0) return 0;
  GDBSetFieldDesc(output, field, description.c_str());
  if (!format.empty()) GDBSetFieldFormat(output, field, format.c_str());
  if (const char* noData = NoDataText(type)) GDBSetFieldNoDataValue(output, field, noData);
  return 1;
}

// Needs FieldMap filled by AddFieldsToLayer first. One GDBGetAggrField call aggregates all
// definitions over the ids and returns one typed value per definition, in order, so position k
// serves both the values and the map. With no record or no values the shape is left as it was.
void DLAggregateShapes::FillRecord(GDBLayer_t* output, GDBShape* shape, const int* ids, int count) {
  if (!Defs || !GroupedLayer || !shape || !shape->pasRecord) return;
  const std::vector<AttAggrDef>& defs = Defs->GetAttDefs();
  const int defCount = static_cast<int>(defs.size());
  GDBFatField* values = GDBGetAggrField(GroupedLayer, ids, count, defs.data(), defCount);
  if (!values) return;
  for (int k = 0; k < defCount; ++k) {
    auto it = FieldMap.find(k);
    if (it == FieldMap.end() || !IsFieldOf(output, it->second)) continue;
    const int field = it->second;
    const int type = GDBGetFieldType(output, field);
    // A value goes in only as the field's own type: a reused field of
    // another type takes numbers converted and texts not at all.
    if (values[k].nType == type) {
      // The record's old value is released before it is replaced, and the new one is a copy
      // because the originals are freed after the loop; a plain assignment would leave a string
      // pointing at freed memory.
      GDBFieldFree(type, &shape->pasRecord[field]);
      shape->pasRecord[field] = GDBFieldCopy(type, &values[k].uValue);
    } else if (IsNumeric(type) && IsNumeric(values[k].nType)) {
      GDBSetFieldValueDouble(&shape->pasRecord[field], type, GDBGetValue(values[k]));
    }
  }
  // Two steps: the first call releases what the values hold, the second the array itself.
  GDBFatRecordFree(defCount, values);
  std::free(values);
}

int DLAggregateShapes::AggregateAttributes(GDBLayer_t* output) {
  if (!Grouping || !output) return 0;
  Grouping->MoveToFirstGroup();
  // Having no groups is a success with no records; the check also keeps the do loop from running
  // once for a group that is not there.
  if (Grouping->GetNumberGroups() < 1) return 1;
  int id = 0;
  do {
    // Each round passes in the id the last creation returned, starting from 0. A negative id stops
    // the run, and records written before it stay in the output.
    id = GDBCreateShape(output, id);
    if (id < 0) return 0;
    std::vector<int> ids(static_cast<size_t>(Grouping->GetNumberShapeIds()));
    // GetShapeId is called exactly once per member and is relied on to step to the next id of the
    // current group by itself.
    for (int& member : ids) member = Grouping->GetShapeId();
    GDBShape* shape = GDBShapeAlloc(output);
    FillRecord(output, shape, ids.data(), static_cast<int>(ids.size()));
    GDBSetShape(output, id, shape);
    GDBShapeFree(output, shape);
  } while (Grouping->MoveToNextGroup());
  return 1;
}

// The caller still has to store the shape, and AddFieldsToLayer must have run on this object
// before, or no value finds its field.
int DLAggregateShapes::AggregateShape(GDBLayer_t* output, GDBShape* shape, const int* ids, int count, int) {
  FillRecord(output, shape, ids, count);
  return 1;
}

// Reads the shape, replaces the mapped fields and stores it again, so its other fields and its
// geometry are carried through unchanged.
int DLAggregateShapes::AggregateShape(GDBLayer_t* output, int id, const int* ids, int count) {
  GDBShape* shape = GDBGetShape(output, id);
  if (!shape) return 0;
  FillRecord(output, shape, ids, count);
  GDBSetShape(output, id, shape);
  GDBShapeFree(output, shape);
  return 1;
}

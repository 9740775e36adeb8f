// One attribute definition of an analysis input: which field of the layer
// an operation carries over or aggregates, how, with which weight field,
// under which output name and with which default. A plain value; lists of
// them travel with a LayerDef and go to the aggregation as an array, their
// positions keying the results.
#pragma once

#include <cstdint>
#include <string>

#include "base/gdb/vector/gdblayer.h"
#include "platform/export/zyqapi.h"

// How the values of a group of shapes combine.
typedef int AggrFuncType;
enum {
  AGGR_NONE = -1,  // carried over: the first valid value, named as the field
  AGGR_FIRST = 0,
  AGGR_LAST = 1,
  AGGR_SUM = 2,
  AGGR_MEAN = 3,
  AGGR_MIN = 4,
  AGGR_MAX = 5,
  AGGR_MODE = 6,
  AGGR_MEDIAN = 7,
  AGGR_STDDEV = 8,
  AGGR_VALID_COUNT = 9,  // shapes whose value is not the no-data value
  AGGR_COUNT = 10,       // shapes in the group
  AGGR_WEIGHTED = 11,    // weighted mean
  AGGR_BASED_ON = 12     // the key the group was formed by, carried over
};

// Field index of the shapes' vertex z ("(z-coord)"); -1 stands for the
// shape id.
enum { ATTAGGR_SHAPE_ID = -1, ATTAGGR_Z_COORD = -2 };

class ZYQ_API AttAggrDef {
 public:
  AttAggrDef() = default;
  // A null name gives an empty one.
  AttAggrDef(int fieldIndex, AggrFuncType func, int weightField, const char* outputName, GDBField defaultValue);

  // A null name keeps the present one.
  void Set(int fieldIndex, AggrFuncType func, int weightField, const char* outputName, GDBField defaultValue);
  void Set(int fieldIndex, AggrFuncType func);

  int GetFieldIndex() const { return FieldIndex; }
  AggrFuncType GetAggrFunc() const { return AggrFunc; }
  int GetWeightField() const { return WeightField; }
  GDBField GetDefaulValue() const { return DefaultValue; }
  // Never null: empty when no name was given.
  const char* GetOutputName() const { return OutputName.c_str(); }

 private:
  int32_t FieldIndex = ATTAGGR_SHAPE_ID;
  AggrFuncType AggrFunc = AGGR_NONE;
  int32_t WeightField = -1;
  std::string OutputName;
  GDBField DefaultValue{};
};

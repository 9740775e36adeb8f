// The definition's constructor and setters.
#include "base/gdb/vector/attaggrdef.h"

AttAggrDef::AttAggrDef(int fieldIndex, AggrFuncType func, int weightField, const char* outputName,
                       GDBField defaultValue)
    : FieldIndex(fieldIndex),
      AggrFunc(func),
      WeightField(weightField),
      OutputName(outputName ? outputName : ""),
      DefaultValue(defaultValue) {}

void AttAggrDef::Set(int fieldIndex, AggrFuncType func, int weightField, const char* outputName,
                     GDBField defaultValue) {
  FieldIndex = fieldIndex;
  AggrFunc = func;
  WeightField = weightField;
  if (outputName) OutputName = outputName;
  DefaultValue = defaultValue;
}

void AttAggrDef::Set(int fieldIndex, AggrFuncType func) {
  FieldIndex = fieldIndex;
  AggrFunc = func;
}

// Style schemas: combinations of typed attribute values mapped to
// representation codes, with one default style per code, and their text
// form ("default.sma").
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct ARTStyleList_t;

enum : int32_t { RST_SCHEMA_STRING = 0, RST_SCHEMA_INTEGER = 1, RST_SCHEMA_DOUBLE = 2 };

struct ZYQ_API RSTSchemaField_t {
  int32_t type;
  char* name;
};

struct ZYQ_API RSTSchemaValue_t {
  char* text;  // owned for a String field
  double real;
  int32_t integer;
  int32_t present;
};

struct ZYQ_API RSTSchemaEntry_t {
  int32_t code;
  int32_t group;
  char* typeName;
  char* description;
  RSTSchemaValue_t* values;
  int32_t valueCount;  // the fields that existed when the entry was made
  RSTSchemaEntry_t* next;
};

struct ZYQ_API RSTSchema_t {
  RSTSchemaField_t* fields;
  RSTSchemaEntry_t* entries;
  int32_t fieldCount;
  int32_t nextCode;
  int32_t step;
  ARTStyleList_t* styleList;
};

ZYQ_API RSTSchema_t* RSTNewSchema(int firstCode, int step);
ZYQ_API RSTSchema_t* RSTReadSchema(const char* fileName);
ZYQ_API int RSTWriteSchema(const RSTSchema_t* schema, const char* fileName);
ZYQ_API void RSTFreeSchema(RSTSchema_t* schema);
ZYQ_API ARTStyleList_t* RSTGetSchemaStyleList(const RSTSchema_t* schema);
// count pairs of (int type, const char* name).
ZYQ_API int RSTAddSchemaFields(RSTSchema_t* schema, int count, ...);
// count pairs of (const char* name, value), each value in the width of
// its field's type: a text pointer, an int or a double.
ZYQ_API int RSTGetSchemaREPCode(RSTSchema_t* schema, int code, int group, const char* typeName, const char* description,
                                int count, ...);
ZYQ_API const char* RSTGetSchemaEntryType(const RSTSchema_t* schema, int code);
ZYQ_API const char* RSTGetSchemaEntryValue(const RSTSchema_t* schema, const char* fieldName, int code);
ZYQ_API int RSTGetSchemaFieldType(const RSTSchema_t* schema, const char* fieldName);

// Attribute tables of a map: schemas with their fields and system roles,
// label definitions, the conversions of field values, the table records
// of the database file with their accessors and records, and the text
// lookup tables of the header file.
#pragma once

#include "base/gdbfrmts/mavro/gdamap.h"

#include <cstdint>

enum {
  GDA_MAX_FIELDS = 100,
  GDA_MAX_RECORD = 1024,
  GDA_SYSTEM_SLOTS = 20,
  GDA_FIELD_NAME = 10,
  GDA_LABEL_NUMBERS = 15,
  GDA_LABEL_ENDS = 10,
  GDA_LABEL_MAX = 30,
  GDA_SCHEMA_WORDS = 958
};

enum GdaFieldType { gdaFieldNumeric = 0, gdaFieldChar = 1, gdaFieldInteger = 2, gdaFieldBinary = 3 };

// Results of the field conversions beside the status.
enum GdaFieldResult {
  gdaFieldDone = 0,
  gdaFieldUnsupported = 1,
  gdaFieldBufferSmall = 2,
  gdaFieldTooBig = 4,
  gdaFieldNotNumber = 5,
  gdaFieldBadType = 6
};

struct FieldDesc {
  char name[GDA_FIELD_NAME + 1];
  int16_t type;
  int16_t decimals;
  int32_t width;
  int16_t role;
  int32_t offset;  // bytes into the record image
};

// A label definition: field numbers in label lines, each line ended by 0
// and the list by -1.
struct DynLabelVec {
  int32_t count;
  int16_t values[GDA_LABEL_MAX];
};

struct TableRec;

struct Schema {
  TableRec* owner;
  int32_t editable;
  int32_t fieldCount;
  int32_t recordSize;
  int32_t systemFields[GDA_SYSTEM_SLOTS];
  FieldDesc fields[GDA_MAX_FIELDS];
  int16_t values[20];  // the schema's own values 1 to 20, carried unchanged
  DynLabelVec labels;
  Schema* kept;  // the schema as it was when its editing began, owned
};

struct TableRec {
  MapRecord* map;
  int32_t kind;  // 1 polygon, 2 point, 3 vector
  int32_t number;
  Schema* schema;
  int32_t headerAddress;
  int32_t schemaAddress;
  int32_t firstRecord;  // -1 while the table has no record
  int32_t lastRecord;
  int32_t recordCount;
  int32_t directoryAddress;
  int32_t textsAddress;
  int32_t highest;  // the highest record number
  char texts[2][21];
  int32_t accessors;  // open accessors
  int32_t headerChanged;
  int32_t schemaChanged;
  int32_t textsChanged;
  int32_t writable;
};

struct DiskArray;

struct TableAccessor {
  TableRec* table;
  DiskArray* directory;
  int32_t writable;
  uint8_t* record;  // the record image last read, in file order
  int32_t recordBytes;
  int32_t swap;  // the database file's byte order
  // Record numbering of a table being written: where the search for a
  // free number starts, and the entries past the stored directory's room.
  int32_t searchStart;
  varr_t* grownEntries;
  int32_t grown;
};

// What the driver keeps of a table.
struct GDATableInfo {
  int32_t kind;
  int32_t number;
  char name[9];
  char texts[2][21];
  int16_t labelEnds[GDA_LABEL_ENDS];
  int16_t labelNumbers[GDA_LABEL_NUMBERS];
  Schema* schema;  // the table record's, owned by the map
  int32_t recordCount;
  int32_t highest;
};

// ---- schemas ----

int gdaNewSchema(Schema** schema);
int gdaNewDefaultSchema(Schema** schema);
void gdaFreeSchema(Schema** schema);
int gdaSchemaAddField(Schema* schema, const char* name, int type, int width, int decimals, int role);
int gdaSchemaFieldCount(const Schema* schema);
int32_t gdaSchemaRecordSize(const Schema* schema);
FieldDesc gdaSchemaField(const Schema* schema, int n);
int gdaSchemaFindField(const Schema* schema, const char* name);
int gdaSchemaSystemField(const Schema* schema, int slot);
int gdaSchemaSetSystemField(Schema* schema, int slot, int n);
// 0 when the schema can back a table, else the status.
int gdaSchemaUsable(const Schema* schema);

// ---- label definitions ----

int gdaLabelBuild(const int16_t numbers[GDA_LABEL_NUMBERS], const int16_t ends[GDA_LABEL_ENDS], int16_t* list,
                  int maximum);
void gdaLabelSplit(const int16_t* list, int16_t numbers[GDA_LABEL_NUMBERS], int16_t ends[GDA_LABEL_ENDS]);
int gdaLabelSet(TableRec* table, const int16_t* values, int count);
int gdaLabelGet(const TableRec* table, int16_t* buffer, int* count);

// ---- schema segments ----

// Encodes the schema into the 958 data words of its segment and back.
void gdaSchemaEncode(const Schema* schema, GdaCursor* c);
void gdaSchemaDecode(Schema* schema, GdaCursor* c);
int gdaSchemaCreate(MavroFile* file, int kind, int number, const Schema* schema, int32_t* address);

// ---- tables ----

int gdaTableInfo(MapRecord* map, int kind, int number, GDATableInfo* info);
// mode bit 1 opens the accessor for writing.
int gdaOpenTable(MapRecord* map, int kind, int number, int mode, TableAccessor** accessor);
// state: 0 a live record, 1 no record of that number, 2 a deleted one.
int gdaReadRecord(TableAccessor* accessor, int32_t number, uint8_t** buffer, int* state);
int gdaCloseTable(TableAccessor** accessor);
int gdaCreateTable(MapRecord* map, int kind, int number, const Schema* schema);
int gdaDeleteTable(MapRecord* map, int kind, int number);
int gdaTableRecordsFlush(TableRec* table);
void gdaTableRecFree(TableRec** table);

// ---- field values ----

int gdaFieldGetText(TableAccessor* a, int field, char* buffer, int size, int* result);
int gdaFieldGetReal(TableAccessor* a, int field, double* value, int* result);
int gdaFieldGetLong(TableAccessor* a, int field, int32_t* value, int* result);
int gdaFieldGetPair(TableAccessor* a, int field, int32_t* x, int32_t* y, int* result);
int gdaFieldGetRaw(TableAccessor* a, int field, void* buffer, int size, int* result);
int gdaFieldSetText(TableAccessor* a, int field, const char* text, int* result);
int gdaFieldSetLong(TableAccessor* a, int field, int32_t value, int* result);
int gdaFieldSetReal(TableAccessor* a, int field, double value, int* result);
int gdaFieldSetPair(TableAccessor* a, int field, int32_t x, int32_t y, int* result);
int gdaFieldSetRaw(TableAccessor* a, int field, const void* bytes, int length, int* result);

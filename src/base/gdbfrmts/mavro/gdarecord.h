// Writing attribute records: record buffers filled with defaults, new and
// rewritten records, the record directory's numbering and growth, deleted
// records, values copied by field name, and tables restructured after
// fields were added or moved to another number.
#pragma once

#include "base/gdbfrmts/mavro/gdatable.h"

#include <cstdint>

struct GdaRecordBuffer {
  uint8_t* image;  // a tracked block of the table's map
  int32_t capacity;
  int32_t number;  // 0 while a new record has none
  TableRec* table;
  TableAccessor* accessor;  // through which the record is written
};

int gdaNewRecord(TableAccessor* accessor, int32_t number, GdaRecordBuffer* buffer);
int gdaInitRecord(TableAccessor* accessor, GdaRecordBuffer* buffer);
int gdaWriteRecord(GdaRecordBuffer* buffer);
int gdaDeleteRecord(TableAccessor* accessor, int32_t number);
int gdaCopyRecordFields(GdaRecordBuffer* source, GdaRecordBuffer* target);
// Frees the image and empties the buffer.
void gdaEmptyRecord(GdaRecordBuffer* buffer);

int gdaSchemaValidate(const Schema* schema);
int gdaSchemaCopy(const Schema* source, Schema* target);
int gdaSchemaBeginEdit(Schema* schema);
// Entry points kept for callers of the schema editor; they do nothing.
int gdaSchemaEndEdit();
int gdaSchemaCancelEdit();
int gdaSchemaCommitEdit();
int gdaRestructureTable(Schema* schema, void (*progress)(int32_t number, int32_t value));

int gdaFreeTableNumber(MapRecord* map, int kind, int32_t* number);
int gdaMoveTable(MapRecord* map, int kind, int32_t from, int32_t to);

// The record directory behind an accessor: the entry of a number (0 free,
// negative deleted), setting one, and storing it when the table closes.
int gdaDirectoryGet(TableAccessor* accessor, int32_t number, int32_t* entry);
int gdaDirectorySet(TableAccessor* accessor, int32_t number, int32_t entry);
int gdaDirectoryStore(TableAccessor* accessor);

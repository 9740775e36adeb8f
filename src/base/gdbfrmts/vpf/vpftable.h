// Vector Product Format tables: headers parsed into column definitions,
// rows located through the index or the record length, column values,
// and the writing half that builds tables from a text definition.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct VPFFieldDef_t {
  char* name = nullptr;
  char description[81] = {};
  char keyType = 0;
  char vdt[13] = {};
  char* tdxName = nullptr;
  char type = 0;
  int32_t count = 0;  // -1: a count of its own in every row
  union {
    char* text;  // T: the blank value
    float f;
    double r;
    int16_t s;
    int32_t i;
  } nullValue = {};
  char* narrative = nullptr;
};

struct VPFRowCell_t {
  int32_t count = 0;
  void* values = nullptr;
};
typedef VPFRowCell_t* VPFRow_t;

struct VPFKey_t {
  uint8_t type = 0;
  int32_t id = 0;
  int32_t tile = 0;
  int32_t exid = 0;
};

struct VPFIndexEntry_t {
  uint32_t offset = 0;
  uint32_t length = 0;
};

struct VPFTable_t {
  char name[13] = {};
  char* path = nullptr;
  int32_t fieldCount = 0;
  char description[81] = {};
  char narrative[13] = {};
  VPFFieldDef_t* fields = nullptr;
  FILE* indexFile = nullptr;
  VPFIndexEntry_t* index = nullptr;
  int32_t indexStorage = 0;  // 0 memory, 1 the open index file, 3 computed
  FILE* fp = nullptr;
  int32_t rowCount = 0;
  VPFRow_t* rows = nullptr;
  int32_t recordLength = 0;
  int32_t headerLength = 0;
  char* definition = nullptr;
  int32_t storage = 0;  // 0 rows in memory, 1 rows read on demand
  int32_t mode = 0;     // 0 read, 1 write
  int32_t status = 0;   // 1 open
  int32_t byteOrder = 0;
};

// Type codes of VpfRead and VpfWrite.
enum {
  VPF_NULL = 0,
  VPF_CHAR = 1,
  VPF_SHORT = 2,
  VPF_INT = 3,
  VPF_FLOAT = 4,
  VPF_DOUBLE = 5,
  VPF_DATE = 6,
  VPF_KEY = 7,
  VPF_COORD = 8,
  VPF_TRI_COORD = 9,
  VPF_DOUBLE_COORD = 10,
  VPF_DOUBLE_TRI_COORD = 11
};

ZYQ_API VPFTable_t vpf_open_table(const char* path, int storage, const char* mode, char* definition);
ZYQ_API int32_t parse_data_def(VPFTable_t* table);
ZYQ_API int32_t vpf_row_position(int32_t row, VPFTable_t table);
ZYQ_API int32_t index_length(int32_t row, VPFTable_t table);
ZYQ_API VPFRow_t read_next_row(VPFTable_t table);
ZYQ_API VPFRow_t vpf_read_row_at(int32_t row, VPFTable_t table);
ZYQ_API VPFRow_t vpf_fetch_row(int32_t row, VPFTable_t table);
ZYQ_API VPFRow_t row_cpy(VPFRow_t row, VPFTable_t table);
ZYQ_API void* vpf_row_value(int32_t column, VPFRow_t row, VPFTable_t table, void* value, int32_t* count);
ZYQ_API void* vpf_named_value(const char* name, int32_t row, VPFTable_t table, void* value, int32_t* count);
ZYQ_API void* vpf_cell_value(int32_t column, int32_t row, VPFTable_t table, void* value, int32_t* count);
ZYQ_API int32_t vpf_column_index(const char* name, VPFTable_t table);
ZYQ_API int32_t vpf_column_offset(int32_t column, VPFRow_t row, VPFTable_t table);
ZYQ_API void vpf_free_row(VPFRow_t row, VPFTable_t table);
ZYQ_API void vpf_release_table(VPFTable_t* table);
ZYQ_API VPFRow_t vpf_new_row(VPFTable_t table);
ZYQ_API void vpf_clear_value(int32_t column, VPFRow_t row, VPFTable_t table);
ZYQ_API int32_t text2vpf(int32_t column, VPFRow_t row, VPFTable_t table, const void* values, int32_t count);
ZYQ_API int32_t write_next_row(VPFRow_t row, VPFTable_t* table);
ZYQ_API int32_t VpfRead(void* buffer, int type, int32_t count, FILE* fp);
ZYQ_API int32_t VpfWrite(const void* buffer, int type, int32_t count, FILE* fp);
ZYQ_API int32_t vpf_read_key(VPFKey_t* key, FILE* fp);
ZYQ_API int32_t vpf_write_key(const VPFKey_t* key, FILE* fp);
ZYQ_API char* read_text_defstr(FILE* fp, FILE* errors);
ZYQ_API char* get_line(FILE* fp);
ZYQ_API int vpf_is_table_file(const char* path);
ZYQ_API double vpf_null_double();
// The index file name of a variable-length table (edg gives edx, EDG.;1
// gives EDX.;1).
ZYQ_API void vpf_index_name(const char* tablePath, char* out, size_t size);

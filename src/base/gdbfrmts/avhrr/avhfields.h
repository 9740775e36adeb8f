// Field tables of the fixed-layout AVHRR records: how each field is read
// from its big-endian raw record into a parsed record and written to the
// metadata list as "prefix" + name.
#pragma once

#include <cstddef>
#include <cstdint>

typedef char** StringList;

// Field kinds; the parsed slot of a text is width + 1 characters, of a
// number an int32_t (a uint32_t for AVH_F_U32), of a list count of them.
// AVH_F_U8 reads one byte into an int32_t; AVH_F_BYTES copies count raw
// bytes unterminated and gives no entry.
enum { AVH_F_TEXT, AVH_F_U16, AVH_F_I16, AVH_F_U32, AVH_F_I32, AVH_F_U8, AVH_F_BYTES };

// Parsed slot types by kind, for the record macros.
#define AVH_CTYPE_U16 int32_t
#define AVH_CTYPE_I16 int32_t
#define AVH_CTYPE_U32 uint32_t
#define AVH_CTYPE_I32 int32_t

struct AVHField {
  const char* name;  // null: kept in the record, no metadata entry
  int byte;
  int kind;
  int count;  // values of a list, or the width of a text
  size_t offset;
};

// Zeroes `size` bytes of the record and fills every field.
void AVHFillFields(const uint8_t* raw, void* record, size_t size, const AVHField* fields, int n);
// Adds the named fields in table order: texts as copied, U32 fields "%u",
// other numbers "%d", lists their values joined by single blanks.
StringList AVHAddFieldEntries(StringList list, const char* prefix, const void* record, const AVHField* fields, int n);

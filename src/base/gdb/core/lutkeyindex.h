// The key index of a style list's look-up table: its entries chained by
// key text, or by number for entries with a numeric key.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct TKVLutGroup_t;

enum { TKV_LUT_NUMBER_KEY = 1, TKV_LUT_RANGE_KEY = 2 };

// One entry of a look-up table. The entry and its two texts are blocks of
// the ordinary heap (malloc).
struct ZYQ_API TKVLutEntry_t {
  int32_t id;
  int32_t repCode;
  int32_t groupId;  // -1 for none
  char* description;
  char* key;
  double low;  // the numeric key of a number entry
  double high;
  int32_t flags;  // TKV_LUT_NUMBER_KEY, TKV_LUT_RANGE_KEY
  TKVLutGroup_t* group;
};

// A group or sub-group of a look-up table, in the table's one list of
// groups, each group followed by its sub-groups. The entries are the
// table's; the group only lists them.
struct ZYQ_API TKVLutGroup_t {
  int32_t id;
  char* name;
  int32_t entryCount;
  int32_t entryCapacity;
  int32_t subGroup;  // 0 for a group, 1 for a sub-group
  TKVLutGroup_t* next;
  TKVLutEntry_t** entries;
};

struct LUTKeyIndexNode_t {
  const char* key;  // the entry's key text
  TKVLutEntry_t* entry;
  LUTKeyIndexNode_t* next;
  LUTKeyIndexNode_t* previous;
};

struct LUTKeyIndex_t {
  int count;
  int chains;
  LUTKeyIndexNode_t** heads;
};

// An index of `chains` empty chains; null for fewer than 1.
ZYQ_API LUTKeyIndex_t* LUTKeyIndexNew(int chains);
// Puts the entry first in its chain (its number's chain for a number
// entry, else its key text's): 1, or 0 for bad arguments.
ZYQ_API int LUTKeyIndexInsert(LUTKeyIndex_t* index, TKVLutEntry_t* entry);
// Unlinks and frees the entry's own node: 1 when it was there, else 0.
ZYQ_API int LUTKeyIndexRemove(LUTKeyIndex_t* index, const TKVLutEntry_t* entry);
// The first entry whose key text equals the text exactly, or null.
ZYQ_API TKVLutEntry_t* LUTKeyIndexFindText(const LUTKeyIndex_t* index, const char* key);
// The first entry of the value's chain whose number (a number entry's low
// value, else its key read as a number) lies within 1e-9 of it, or null.
ZYQ_API TKVLutEntry_t* LUTKeyIndexFindNumber(const LUTKeyIndex_t* index, double value);
// Frees every node with its entry (description, key and record) and the
// index.
ZYQ_API void LUTKeyIndexFree(LUTKeyIndex_t* index);

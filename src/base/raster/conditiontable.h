// The unique combinations of input values an overlay meets, one record
// per combination with its pixel count, its id (the output class) and a
// mark; a table holds integer or real values and ids, never both.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/export/zyqapi.h"

class ZYQ_API ConditionRecord {
 public:
  ConditionRecord();
  explicit ConditionRecord(bool integer);
  ConditionRecord(int reserved, bool integer);
  virtual ~ConditionRecord();
  ConditionRecord(const ConditionRecord& other);
  // Count, flag, id and the values of the active list; the integer flag
  // stays, all records of one table share it.
  ConditionRecord& operator=(const ConditionRecord& other);

  // Count 0, flag 0, the id and every stored value the empty marker (-1,
  // or -1.0e9 for reals); the number of values.
  int Reset();
  // The first n 4-byte elements of the source, appended as they are.
  void SetValues(const void* source, int n);
  // The first n values into the destination; n.
  int GetValues(void* destination, int n) const;

  int32_t count = 0;
  uint8_t integer = 1;
  uint8_t flag = 0;
  union {
    int32_t i;
    float f;
  } id{};
  std::vector<int32_t> intValues;
  std::vector<float> realValues;
};

class ZYQ_API ConditionTable {
 public:
  ConditionTable() = default;
  explicit ConditionTable(int tupleLength) : tupleLength(tupleLength) {}
  ConditionTable(int tupleLength, bool integer) : tupleLength(tupleLength), integer(integer ? 1 : 0) {}
  virtual ~ConditionTable();
  ConditionTable(const ConditionTable&) = delete;
  ConditionTable& operator=(const ConditionTable&) = delete;

  void SetLayout(int length, bool isInteger) {
    tupleLength = length;
    integer = isInteger ? 1 : 0;
  }
  // A record of the values (tuple length 4-byte elements), the count, the
  // id pointed at (integer or float by the table) and the flag.
  bool Add(const void* values, int32_t count, const void* id, uint8_t flag);
  // Of the record with sequential id n (position n - 1).
  bool AddCount(int n, int32_t count);
  // Of the first record added under the real id; false when there is none.
  bool AddCountById(float id, int32_t count);
  bool SetFlagById(float id, uint8_t flag);
  bool HasId(const void* id) const;

  std::vector<ConditionRecord> records;
  int32_t tupleLength = 0;
  uint8_t integer = 1;
  std::multimap<float, size_t> idIndex;

 private:
  ConditionRecord* FindById(float id);
};

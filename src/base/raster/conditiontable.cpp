// Records of unique input combinations and the table that gathers them.
#include "base/raster/conditiontable.h"

#include <cstring>
#include <utility>

namespace {

// Stores tuples of 4-byte values, integer or real, together with a count, a flag and an ID. A
// record's integer field decides which of its two vectors and which ID member are in use, and
// values enter and leave as raw bytes. The table appends records, and for real IDs it also notes
// their position in idIndex, which the ById methods search. The two constants mark empty values
// and IDs.
constexpr int32_t kEmptyInt = -1;
constexpr float kEmptyReal = -1.0e9f;

}  // namespace

ConditionRecord::ConditionRecord() : ConditionRecord(true) {}

ConditionRecord::ConditionRecord(bool isInteger) : integer(isInteger ? 1 : 0) { Reset(); }

// Only capacity is reserved; the vector stays empty, so the first SetValues writes from the start.
ConditionRecord::ConditionRecord(int reserved, bool isInteger) : integer(isInteger ? 1 : 0) {
  if (reserved > 0) {
    if (integer)
      intValues.reserve(static_cast<size_t>(reserved));
    else
      realValues.reserve(static_cast<size_t>(reserved));
  }
  Reset();
}

ConditionRecord::~ConditionRecord() = default;

ConditionRecord::ConditionRecord(const ConditionRecord& other) = default;

// The target keeps its own kind, unlike in copy construction. If the kinds differ, the bits are
// copied without conversion: a real 1.0 arrives as the integer 1065353216.
ConditionRecord& ConditionRecord::operator=(const ConditionRecord& other) {
  if (this == &other) return *this;
  count = other.count;
  flag = other.flag;
  id = other.id;
  if (integer) {
    intValues.clear();
    if (other.integer) {
      intValues = other.intValues;
    } else {
      intValues.resize(other.realValues.size());
      if (!intValues.empty()) std::memcpy(intValues.data(), other.realValues.data(), intValues.size() * 4);
    }
  } else {
    realValues.clear();
    if (!other.integer) {
      realValues = other.realValues;
    } else {
      realValues.resize(other.intValues.size());
      if (!realValues.empty()) std::memcpy(realValues.data(), other.intValues.data(), realValues.size() * 4);
    }
  }
  return *this;
}

// Values are overwritten but not removed, and their number is returned. A later SetValues
// therefore appends behind the placeholders.
int ConditionRecord::Reset() {
  count = 0;
  flag = 0;
  if (integer) {
    id.i = kEmptyInt;
    for (int32_t& v : intValues) v = kEmptyInt;
    return static_cast<int>(intValues.size());
  }
  id.f = kEmptyReal;
  for (float& v : realValues) v = kEmptyReal;
  return static_cast<int>(realValues.size());
}

// Appends to the values already held. The source must supply n 4-byte values of the record's own
// kind.
void ConditionRecord::SetValues(const void* source, int n) {
  if (n <= 0) return;
  if (integer) {
    const size_t at = intValues.size();
    intValues.resize(at + static_cast<size_t>(n));
    std::memcpy(intValues.data() + at, source, static_cast<size_t>(n) * 4);
  } else {
    const size_t at = realValues.size();
    realValues.resize(at + static_cast<size_t>(n));
    std::memcpy(realValues.data() + at, source, static_cast<size_t>(n) * 4);
  }
}

// The record must hold at least n values, as n is not compared with its size.
int ConditionRecord::GetValues(void* destination, int n) const {
  if (n <= 0) return n;
  const void* from = integer ? static_cast<const void*>(intValues.data()) : realValues.data();
  std::memcpy(destination, from, static_cast<size_t>(n) * 4);
  return n;
}

ConditionTable::~ConditionTable() = default;

bool ConditionTable::Add(const void* values, int32_t count, const void* id, uint8_t flag) {
  ConditionRecord record(tupleLength, integer != 0);
  record.count = count;
  record.flag = flag;
  if (integer)
    std::memcpy(&record.id.i, id, 4);
  else
    std::memcpy(&record.id.f, id, 4);
  record.SetValues(values, tupleLength);
  // This must come before push_back, while records.size() is still the new record's position.
  // Storing positions rather than pointers keeps the entries usable as the table grows.
  if (!integer) idIndex.emplace(record.id.f, records.size());
  records.push_back(std::move(record));
  return true;
}

// Records are numbered from 1 here, so n = 1 changes records[0]; n must lie within the table.
bool ConditionTable::AddCount(int n, int32_t count) {
  records[static_cast<size_t>(n - 1)].count += count;
  return true;
}

ConditionRecord* ConditionTable::FindById(float id) {
  auto found = idIndex.lower_bound(id);
  // lower_bound gives the first ID not below the wanted one, which may be a larger ID, so equality
  // is checked as well. Add enters only real IDs in this index.
  if (found == idIndex.end() || found->first != id) return nullptr;
  return &records[found->second];
}

bool ConditionTable::AddCountById(float id, int32_t count) {
  ConditionRecord* record = FindById(id);
  if (!record) return false;
  record->count += count;
  return true;
}

bool ConditionTable::SetFlagById(float id, uint8_t flag) {
  ConditionRecord* record = FindById(id);
  if (!record) return false;
  record->flag = flag;
  return true;
}

// Scans the records one by one for both kinds, without using idIndex. The ID is copied out
// bytewise, so the pointer needs no particular alignment.
bool ConditionTable::HasId(const void* id) const {
  if (integer) {
    int32_t wanted;
    std::memcpy(&wanted, id, 4);
    for (const ConditionRecord& r : records)
      if (r.id.i == wanted) return true;
    return false;
  }
  float wanted;
  std::memcpy(&wanted, id, 4);
  // Equality is tested as neither smaller nor larger, so a NaN on either side counts as a match.
  for (const ConditionRecord& r : records)
    if (!(r.id.f < wanted) && !(r.id.f > wanted)) return true;
  return false;
}

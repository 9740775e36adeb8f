// The key shape sets of one style-table type and the index over them: adding and removing filings, counting and
// collecting them by key text or by a numeric range.
#include "cv/mapmodel/stylekeyindex.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/vocabulary.h"
#include "base/omxrst/tkvlut.h"
#include "cv/mapmodel/hashtable.h"
#include "cv/mapmodel/pvrtable.h"
#include "cv/mapmodel/renderstylemgr.h"

namespace {

// Files style-table entries under key texts in a hash table, where each KeyShapeSet holds one
// key's entries in three multimaps ordered by shape id. Entries come in through the index's Add,
// which makes the set on first use. Removal takes an entry out of its set and then out of its
// node, after which the index drops a set left empty. Questions by key first let LUTGetKeyRange
// tell whether the text stands for a range: a plain key is answered by one look-up, a range by
// WalkRange, which passes sets to a visitor.
const int kBuckets = 509;
// A range no wider than this is walked key by key.
const double kWalkedSpan = 256.0;

// "12.75" and "12" both give 2, and ".5" gives 0.
size_t IntegerPartLength(const char* text) {
  const char* dot = std::strchr(text, '.');
  return dot ? static_cast<size_t>(dot - text) : std::strlen(text);
}

// The key text of the entry read as a number; 0 when it has none. A text
// that does not start with a number has no value, so that a key such as
// "abc" does not read as 0 and fall into ranges.
int KeyValueOf(const LayerPVREntry* entry, double* value) {
  const char* key = entry && entry->partRef ? entry->partRef->GetKey() : nullptr;
  if (!key) return 0;
  char* end = nullptr;
  *value = std::strtod(key, &end);
  // strtod leaves end at the start when it converts nothing. A text that only begins with a number
  // still counts: "12ab" has the value 12.
  return end != key;
}

// Both ends belong to the range, and the value comes from the entry's own key text, not from the
// set's key. With the range 12 to 12.5, an entry keyed 12 is in and one keyed 12.75 is out, though
// both share a set.
int InRange(const LayerPVREntry* entry, const double* range) {
  double v = 0;
  return KeyValueOf(entry, &v) && range[0] <= v && v <= range[1];
}

// Every type other than 0 and 1 shares the third list, so such types are not told apart once
// filed.
int TypeSlot(int type) { return type == 0 ? 0 : type == 1 ? 1 : 2; }

// Takes the entry out of the node that files it, which destroys it.
void DropFromNode(LayerPVREntry* entry) {
  if (entry->nodeTable) entry->nodeTable->Remove(entry);
}

}  // namespace

// Must stop at the same place as StyleKeyEqual, or equal keys would land in different buckets.
// "12" and "12.75" both give 1*49 + 2*50 = 149, while "21" gives 1*50 + 2*49 = 148.
int StyleKeyHash(const HashKey& key) {
  if (!key.text) return 0;
  int sum = 0;
  const size_t n = IntegerPartLength(key.text);
  for (size_t i = 0; i < n; ++i) sum += static_cast<int>(i + 1) * static_cast<unsigned char>(key.text[i]);
  return sum;
}

int StyleKeyEqual(const HashKey& a, const HashKey& b) {
  // Two null texts are equal; a null text never equals a real one, not even an empty one.
  if (!a.text || !b.text) return a.text == b.text;
  // One pass over both integer parts: look-ups walk whole buckets of these.
  for (size_t i = 0;; ++i) {
    // A dot is read as the end of the text. "12" and "12.75" both end at index 2 and are equal,
    // while "12" and "123" differ there, end against '3'.
    const char ca = a.text[i] == '.' ? '\0' : a.text[i];
    const char cb = b.text[i] == '.' ? '\0' : b.text[i];
    if (ca != cb) return 0;
    if (!ca) return 1;
  }
}

// ---- KeyShapeSet ----

KeyShapeSet::KeyShapeSet(const char* keyText) : key(IMPCopyText(keyText ? keyText : "")) {}

// Clearing drops only the pointers, since the entries belong to their nodes. The key is the
// constructor's own copy and is freed here.
KeyShapeSet::~KeyShapeSet() {
  for (auto& list : entries) list.clear();
  free(key);
}

KeyShapeSet::Entries& KeyShapeSet::Of(int type) { return entries[TypeSlot(type)]; }
const KeyShapeSet::Entries& KeyShapeSet::Of(int type) const { return entries[TypeSlot(type)]; }

int KeyShapeSet::Count(int type) const { return static_cast<int>(Of(type).size()); }

// The 8 stands for any type but 0 and 1: TypeSlot sends it to the third list, so the three calls
// count each list once.
int KeyShapeSet::TotalCount() const { return Count(0) + Count(1) + Count(8); }

// The shape id is the sort key from here on, and RemoveEntry searches by it, so it must not change
// while the entry is filed. One shape may have several entries.
void KeyShapeSet::Add(int type, LayerPVREntry* entry) {
  if (entry) Of(type).emplace(entry->shapeId, entry);
}

int KeyShapeSet::RemoveEntry(int type, LayerPVREntry* entry) {
  if (!entry) return 0;
  Entries& list = Of(type);
  // The shape id narrows the search, then the pointer decides, because entries of one shape can
  // share the id.
  auto range = list.equal_range(entry->shapeId);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second != entry) continue;
    // Out of the set before the node destroys it, so nothing reads it after.
    list.erase(it);
    DropFromNode(entry);
    return 1;
  }
  return 0;
}

// A null range takes every entry of the shape. The answer is 1 however many entries went.
int KeyShapeSet::RemoveShapeInRange(int type, const double* range, int shapeId) {
  Entries& list = Of(type);
  auto span = list.equal_range(shapeId);
  int removed = 0;
  for (auto it = span.first; it != span.second;) {
    LayerPVREntry* entry = it->second;
    if (range && !InRange(entry, range)) {
      ++it;
      continue;
    }
    // erase hands back the next position, and in a multimap it invalidates no other iterator, so
    // span.second still marks the end.
    it = list.erase(it);
    DropFromNode(entry);
    removed = 1;
  }
  return removed;
}

int KeyShapeSet::RemoveShape(int type, int shapeId) { return RemoveShapeInRange(type, nullptr, shapeId); }

// The list is ordered by shape id, not by key value, so every entry of the type has to be tested.
int KeyShapeSet::CountInRange(int type, const double* range) const {
  int n = 0;
  for (const auto& item : Of(type))
    if (InRange(item.second, range)) ++n;
  return n;
}

void KeyShapeSet::CollectAll(int type, PVREntrySet* out) const {
  for (const auto& item : Of(type)) out->insert(item.second);
}

void KeyShapeSet::CollectInRange(int type, const double* range, PVREntrySet* out) const {
  for (const auto& item : Of(type))
    if (InRange(item.second, range)) out->insert(item.second);
}

// Compares each entry's own key text, since one set can hold entries with different texts, such as
// 12 and 12.75.
void KeyShapeSet::CollectByKeyText(int type, const char* keyText, PVREntrySet* out) const {
  if (!keyText) return;
  for (const auto& item : Of(type)) {
    const StylePartRef* ref = item.second->partRef;
    if (ref && IMPSameName(ref->GetKey(), keyText)) out->insert(item.second);
  }
}

void KeyShapeSet::CollectShape(int type, int shapeId, PVREntrySet* out) const {
  auto span = Of(type).equal_range(shapeId);
  for (auto it = span.first; it != span.second; ++it) out->insert(it->second);
}

int KeyShapeSet::HasShapePart(int type, int shapeId, int partIndex) const {
  auto span = Of(type).equal_range(shapeId);
  for (auto it = span.first; it != span.second; ++it)
    if (it->second->partRef && it->second->partRef->GetPartIndex() == partIndex) return 1;
  return 0;
}

// ---- StyleKeyIndex ----

StyleKeyIndex::StyleKeyIndex() : table(new HashTable(kBuckets, StyleKeyHash, StyleKeyEqual)) {}

StyleKeyIndex::~StyleKeyIndex() {
  if (!table) return;
  {
    // The inner braces end the iterator's life before the table it walks is deleted.
    HashTable::Iterator walk(table);
    while (void* set = walk.Next()) delete static_cast<KeyShapeSet*>(set);
  }
  delete table;
}

// The set found may have been filed under another text with the same integer part: asking for
// "12.75" finds a set made for "12".
KeyShapeSet* StyleKeyIndex::FindSet(const char* key) const {
  if (!table || !key) return nullptr;
  return static_cast<KeyShapeSet*>(table->FindByKey(table->BucketOf(HashKey{0, key}), key));
}

int StyleKeyIndex::GetSetCount() const { return table ? table->GetCount() : 0; }

template <class Visit>
void StyleKeyIndex::WalkAll(Visit visit) const {
  HashTable::Iterator walk(table);
  while (void* set = walk.Next()) visit(static_cast<KeyShapeSet*>(set));
}

template <class Visit>
int StyleKeyIndex::WalkRange(const double* range, Visit visit) const {
  // Rounding down matches how keys compare: the range 12.5 to 14.2 becomes look-ups of 12, 13 and
  // 14. A range whose low end lies above its high end by whole numbers visits nothing.
  const double low = std::floor(range[0]), high = std::floor(range[1]);
  // 0 to 256 is still walked key by key, with 257 look-ups; 0 to 257 goes over all sets, including
  // those outside the range.
  if (high - low > kWalkedSpan) {
    WalkAll(visit);
    return 1;
  }
  for (double v = low; v <= high; v += 1.0) {
    char text[64];
    // This format writes neither dot nor exponent, so 13.0 becomes "13".
    std::snprintf(text, sizeof text, "%.0f", v);
    // Keys compare by their integer part, so one set answers one value.
    if (KeyShapeSet* set = FindSet(text)) visit(set);
  }
  return 0;
}

int StyleKeyIndex::DropIfEmpty(KeyShapeSet* set) {
  if (!set || set->TotalCount() != 0) return 0;
  // The table must let go first, because the key text it files the set under is freed with the
  // set.
  table->Remove(HashKey{0, set->GetKey()}, set);
  delete set;
  return 1;
}

// The first key to arrive names the set: after "12.75", an entry added under "12" joins that set
// and GetKey still answers "12.75".
void StyleKeyIndex::Add(int type, const char* key, LayerPVREntry* entry) {
  if (!table || !key || !entry) return;
  KeyShapeSet* set = FindSet(key);
  if (!set) {
    set = new KeyShapeSet(key);
    // The set owns the text the table files it under.
    table->Insert(HashKey{0, set->GetKey()}, set);
  }
  set->Add(type, entry);
}

// A plain key counts its whole set, so "12" includes entries keyed 12.75; a range key tests each
// entry's value.
int StyleKeyIndex::Count(int type, const char* key) const {
  if (!table || !key) return 0;
  double range[2];
  if (LUTGetKeyRange(key, range)) return CountInRange(type, range);
  KeyShapeSet* set = FindSet(key);
  return set ? set->Count(type) : 0;
}

int StyleKeyIndex::CountInRange(int type, const double* range) const {
  if (!table || !range) return 0;
  int n = 0;
  WalkRange(range, [&](KeyShapeSet* set) { n += set->CountInRange(type, range); });
  return n;
}

// For a narrow range key the set must be among those the range meets, otherwise nothing is
// removed. With any other key the given set is used unchecked.
int StyleKeyIndex::RemoveEntry(int type, const char* key, KeyShapeSet* set, LayerPVREntry* entry) {
  if (!table || !set || !entry) return 0;
  double range[2];
  if (key && LUTGetKeyRange(key, range) && std::floor(range[1]) - std::floor(range[0]) <= kWalkedSpan) {
    int met = 0;
    WalkRange(range, [&](KeyShapeSet* walked) { met |= walked == set; });
    if (!met) return 0;
  }
  const int removed = set->RemoveEntry(type, entry);
  // This may destroy the set, so a caller must not use its pointer after a successful removal.
  if (removed) DropIfEmpty(set);
  return removed;
}

int StyleKeyIndex::RemoveShape(int type, int shapeId, const char* key) {
  if (!table || !key) return 0;
  double range[2];
  int removed = 0;
  if (!LUTGetKeyRange(key, range)) {
    KeyShapeSet* set = FindSet(key);
    if (set && set->RemoveShape(type, shapeId)) {
      removed = 1;
      DropIfEmpty(set);
    }
    return removed;
  }
  // Has to agree with the test in WalkRange, whose own answer comes only after the visits are
  // over.
  const int wide = std::floor(range[1]) - std::floor(range[0]) > kWalkedSpan;
  WalkRange(range, [&](KeyShapeSet* set) {
    // Only the wide walk meets sets outside the range, so only it tests
    // the key values.
    if (wide ? set->RemoveShapeInRange(type, range, shapeId) : set->RemoveShape(type, shapeId)) removed = 1;
    DropIfEmpty(set);
  });
  return removed;
}

void StyleKeyIndex::CollectShape(int type, int shapeId, const char* key, PVREntrySet* out) const {
  if (!table || !key || !out) return;
  double range[2];
  if (!LUTGetKeyRange(key, range)) {
    if (KeyShapeSet* set = FindSet(key)) set->CollectShape(type, shapeId, out);
    return;
  }
  WalkRange(range, [&](KeyShapeSet* set) { set->CollectShape(type, shapeId, out); });
}

int StyleKeyIndex::HasShapePart(int type, int shapeId, int partIndex, const char* key) const {
  if (!table || !key) return 0;
  double range[2];
  if (!LUTGetKeyRange(key, range)) {
    KeyShapeSet* set = FindSet(key);
    return set ? set->HasShapePart(type, shapeId, partIndex) : 0;
  }
  int found = 0;
  WalkRange(range, [&](KeyShapeSet* set) { found |= set->HasShapePart(type, shapeId, partIndex); });
  return found;
}

// A plain key takes all entries of the type in its set, 12.75 along with 12, while a range takes
// only those whose value lies inside it.
void StyleKeyIndex::CollectWithKey(int type, const char* key, PVREntrySet* out) const {
  if (!table || !key || !out) return;
  double range[2];
  if (!LUTGetKeyRange(key, range)) {
    if (KeyShapeSet* set = FindSet(key)) set->CollectAll(type, out);
    return;
  }
  WalkRange(range, [&](KeyShapeSet* set) { set->CollectInRange(type, range, out); });
}

// The table is arranged by key, so finding a shape without one means asking every set.
void StyleKeyIndex::CollectShapeEverywhere(int type, int shapeId, PVREntrySet* out) const {
  if (!table || !out) return;
  WalkAll([&](KeyShapeSet* set) { set->CollectShape(type, shapeId, out); });
}

void StyleKeyIndex::CollectAllOfType(int type, PVREntrySet* out) const {
  if (!table || !out) return;
  WalkAll([&](KeyShapeSet* set) { set->CollectAll(type, out); });
}

// Goes by the key texts the entries carry, not by the keys they were filed under, which is why
// even a narrow range visits every set.
void StyleKeyIndex::CollectByKeyText(int type, const char* key, PVREntrySet* out) const {
  if (!table || !key || !out) return;
  double range[2];
  if (LUTGetKeyRange(key, range))
    WalkAll([&](KeyShapeSet* set) { set->CollectInRange(type, range, out); });
  else
    WalkAll([&](KeyShapeSet* set) { set->CollectByKeyText(type, key, out); });
}

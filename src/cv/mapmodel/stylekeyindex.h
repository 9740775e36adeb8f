// Which placed shapes each representation key draws, by style-table type,
// so that a change to one style re-places only the shapes of its keys. A
// key may also stand for a numeric range, as look-up table keys do; range
// questions walk the integer keys of the range, or every key when the
// range is wider than 256.
#pragma once

#include <map>
#include <set>

#include "platform/export/zyqapi.h"

class HashTable;
class LayerPVREntry;
struct HashKey;

typedef std::set<LayerPVREntry*> PVREntrySet;

// Keys are one key when their parts before the first "." are equal, so
// 12, 12.0 and 12.75 are one key while 12 and 123 are two. The hash sums
// position times byte over that part.
ZYQ_API int StyleKeyHash(const HashKey& key);
ZYQ_API int StyleKeyEqual(const HashKey& a, const HashKey& b);

// The entries filed under one key; the nodes' priority lists own them.
class ZYQ_API KeyShapeSet {
 public:
  explicit KeyShapeSet(const char* key);
  KeyShapeSet(const KeyShapeSet&) = delete;
  KeyShapeSet& operator=(const KeyShapeSet&) = delete;
  ~KeyShapeSet();

  const char* GetKey() const { return key; }
  int Count(int type) const;
  int TotalCount() const;
  void Add(int type, LayerPVREntry* entry);
  // Removing takes the entry out of its node too, which destroys it.
  int RemoveEntry(int type, LayerPVREntry* entry);
  int RemoveShape(int type, int shapeId);
  int RemoveShapeInRange(int type, const double* range, int shapeId);
  int CountInRange(int type, const double* range) const;
  void CollectAll(int type, PVREntrySet* out) const;
  void CollectInRange(int type, const double* range, PVREntrySet* out) const;
  void CollectByKeyText(int type, const char* keyText, PVREntrySet* out) const;
  void CollectShape(int type, int shapeId, PVREntrySet* out) const;
  int HasShapePart(int type, int shapeId, int partIndex) const;

 private:
  typedef std::multimap<int, LayerPVREntry*> Entries;
  Entries& Of(int type);
  const Entries& Of(int type) const;
  char* key;
  Entries entries[3];
};

class ZYQ_API StyleKeyIndex {
 public:
  StyleKeyIndex();
  StyleKeyIndex(const StyleKeyIndex&) = delete;
  StyleKeyIndex& operator=(const StyleKeyIndex&) = delete;
  ~StyleKeyIndex();

  // The set of the key by exact look-up, or null.
  KeyShapeSet* FindSet(const char* key) const;
  int GetSetCount() const;
  void Add(int type, const char* key, LayerPVREntry* entry);
  int Count(int type, const char* key) const;
  int CountInRange(int type, const double* range) const;
  int RemoveEntry(int type, const char* key, KeyShapeSet* set, LayerPVREntry* entry);
  int RemoveShape(int type, int shapeId, const char* key);
  void CollectShape(int type, int shapeId, const char* key, PVREntrySet* out) const;
  int HasShapePart(int type, int shapeId, int partIndex, const char* key) const;
  void CollectWithKey(int type, const char* key, PVREntrySet* out) const;
  void CollectShapeEverywhere(int type, int shapeId, PVREntrySet* out) const;
  void CollectAllOfType(int type, PVREntrySet* out) const;
  void CollectByKeyText(int type, const char* key, PVREntrySet* out) const;

 private:
  // The sets a range meets, in walk order, handed to visit; visit may
  // remove and destroy the set it is given. Answers whether the walk was
  // the wide one over every set.
  template <class Visit>
  int WalkRange(const double* range, Visit visit) const;
  // Removes a set that holds nothing any more; 1 when it went.
  int DropIfEmpty(KeyShapeSet* set);
  template <class Visit>
  void WalkAll(Visit visit) const;
  HashTable* table = nullptr;
};

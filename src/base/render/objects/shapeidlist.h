// Lists of shape ids, the currency of the selection operators: the shapes
// of a layer that lie in a region, satisfy an attribute condition, or
// touch another shape.
//
// A list is in one of four states: all (every shape of the layer, with or
// without the ids stored), empty, explicit (exactly the stored ids) or
// inverse (every shape except the stored ids). The set operations answer
// ascending, duplicate-free lists; they do not work on inverse lists and
// answer null for them (UpdateList makes an inverse list explicit). Lists
// are never copied by value: Clone makes a new one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/export/zyqapi.h"

class TYRNLayer;

class ZYQ_API GDBShapeIdList {
 public:
  // An all list.
  GDBShapeIdList();
  // Takes over a malloc'ed array of count ids (null with count 0 allowed).
  GDBShapeIdList(int* ids, int count, int inverse);
  virtual ~GDBShapeIdList();
  GDBShapeIdList(const GDBShapeIdList&) = delete;
  GDBShapeIdList& operator=(const GDBShapeIdList&) = delete;

  int IsAll() const;
  int IsEmpty() const;
  // A new list; the complement when invert is non-zero. The ids an all
  // list stores are not copied.
  GDBShapeIdList* Clone(int invert) const;
  // New lists, or null where an inverse list makes the answer unknown.
  GDBShapeIdList* And(const GDBShapeIdList* other) const;
  GDBShapeIdList* Or(const GDBShapeIdList* other) const;
  GDBShapeIdList* XOr(const GDBShapeIdList* other) const;
  GDBShapeIdList* Not() const;
  // Rewrites the list as the explicit ids of a vector layer object: an all
  // list stores every id of the layer (and stays all), an inverse list the
  // layer's ids it leaves out, in ascending order. Any other layer, or
  // none, leaves the list as it is.
  void UpdateList(TYRNLayer* layer);

  // The stored array itself.
  int* GetShapeIds() const { return ids_; }
  int GetCount() const { return count_; }
  int IsInverse() const { return inverse_; }

 private:
  enum ListOp_t { LO_Union = 0, LO_Intersection = 1, LO_SymmetricDifference = 2 };

  const int* Begin() const { return ids_; }
  const int* End() const { return ids_ + count_; }
  // A new explicit list of the ascending, distinct ids.
  static GDBShapeIdList* CreateResult(const std::vector<int>& ids);
  GDBShapeIdList* ApplyFct(const GDBShapeIdList* other, ListOp_t op) const;

  int32_t all_;
  int32_t inverse_;
  int32_t* ids_;
  int32_t count_;
};

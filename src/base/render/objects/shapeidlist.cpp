// Shape id lists: their states, cloning and inverting, and, or, exclusive or and not, and making a list explicit
// against a vector layer's shapes.

#include "base/render/objects/shapeidlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "base/gdb/vector/layerselection.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Represents a set of shape ids by two flags and an id array, so that "all" and "all but these"
// need not list every shape. The set operations settle the all and empty states first and leave
// plain id lists to ApplyFct, which works on sorted copies. Clone and the set operations build new
// lists, while UpdateList rewrites its own list in place from the ids of a vector layer.
GDBShapeIdList* NewAll() { return new (std::nothrow) GDBShapeIdList(); }
GDBShapeIdList* NewEmpty() { return new (std::nothrow) GDBShapeIdList(nullptr, 0, 0); }

// Every shape id of a vector layer object's layer, in layer order, in a
// new malloc'ed array (null for none).
void ShapeIdsOfLayer(TYRNLayer* layer, int** ids, int* count) {
  *ids = nullptr;
  *count = 0;
  const std::vector<int> found = GDBLayerShapeIds(static_cast<TYRNVectorLayer*>(layer)->GetGDBLayer(), -1);
  if (found.empty()) return;
  *ids = static_cast<int*>(std::malloc(sizeof(int) * found.size()));
  if (!*ids) return;
  std::memcpy(*ids, found.data(), sizeof(int) * found.size());
  *count = static_cast<int>(found.size());
}

}  // namespace

GDBShapeIdList::GDBShapeIdList() : all_(1), inverse_(0), ids_(nullptr), count_(0) {}

// A null array or a count below 1 is stored as count 0, so an inverse list of nothing reads as
// all.
GDBShapeIdList::GDBShapeIdList(int* ids, int count, int inverse)
    : all_(0), inverse_(inverse ? 1 : 0), ids_(ids), count_(ids && count > 0 ? count : 0) {}

GDBShapeIdList::~GDBShapeIdList() { std::free(ids_); }

int GDBShapeIdList::IsAll() const { return (all_ && !inverse_) || (!all_ && count_ == 0 && inverse_); }

int GDBShapeIdList::IsEmpty() const { return (!all_ && count_ == 0 && !inverse_) || (all_ && inverse_); }

GDBShapeIdList* GDBShapeIdList::Clone(int invert) const {
  if ((IsAll() && !invert) || (IsEmpty() && invert)) return NewAll();
  if ((IsEmpty() && !invert) || (IsAll() && invert)) return NewEmpty();
  // All and empty lists have returned above, so count_ is above 0 and ids_ is set.
  auto* ids = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(count_)));
  if (!ids) return nullptr;
  std::memcpy(ids, ids_, sizeof(int) * static_cast<size_t>(count_));
  // Inverting keeps the ids and turns the flag over: {2, 5} becomes every shape except 2 and 5.
  GDBShapeIdList* copy = new (std::nothrow) GDBShapeIdList(ids, count_, invert ? !inverse_ : inverse_);
  if (!copy) std::free(ids);
  return copy;
}

GDBShapeIdList* GDBShapeIdList::CreateResult(const std::vector<int>& ids) {
  if (ids.empty()) return NewEmpty();
  auto* array = static_cast<int*>(std::malloc(sizeof(int) * ids.size()));
  if (!array) return nullptr;
  std::memcpy(array, ids.data(), sizeof(int) * ids.size());
  GDBShapeIdList* list = new (std::nothrow) GDBShapeIdList(array, static_cast<int>(ids.size()), 0);
  if (!list) std::free(array);
  return list;
}

GDBShapeIdList* GDBShapeIdList::ApplyFct(const GDBShapeIdList* other, ListOp_t op) const {
  // The std set algorithms need sorted input, and dropping duplicates keeps the answer distinct.
  // {5, 2, 5} and {2, 3} are compared as {2, 5} and {2, 3}: their union is {2, 3, 5}, their
  // intersection {2}, their symmetric difference {3, 5}.
  auto ordered = [](const GDBShapeIdList* list) {
    std::vector<int> ids(list->Begin(), list->End());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  };
  const std::vector<int> a = ordered(this), b = ordered(other);
  std::vector<int> out;
  auto into = std::back_inserter(out);
  switch (op) {
    case LO_Union:
      std::set_union(a.begin(), a.end(), b.begin(), b.end(), into);
      break;
    case LO_Intersection:
      std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), into);
      break;
    case LO_SymmetricDifference:
      std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), into);
      break;
  }
  return CreateResult(out);
}

GDBShapeIdList* GDBShapeIdList::And(const GDBShapeIdList* other) const {
  if (!other) return nullptr;
  if (IsAll() && other->IsAll()) return NewAll();
  if (IsEmpty() || other->IsEmpty()) return NewEmpty();
  // Cloning works for an inverse operand too, so the null below is left for an inverse list that
  // meets another list of ids.
  if (IsAll()) return other->Clone(0);
  if (other->IsAll()) return Clone(0);
  if (inverse_ || other->inverse_) return nullptr;
  return ApplyFct(other, LO_Intersection);
}

GDBShapeIdList* GDBShapeIdList::Or(const GDBShapeIdList* other) const {
  if (!other) return nullptr;
  if (IsAll() || other->IsAll()) return NewAll();
  if (IsEmpty() && other->IsEmpty()) return NewEmpty();
  if (IsEmpty()) return other->Clone(0);
  if (other->IsEmpty()) return Clone(0);
  if (inverse_ || other->inverse_) return nullptr;
  return ApplyFct(other, LO_Union);
}

GDBShapeIdList* GDBShapeIdList::XOr(const GDBShapeIdList* other) const {
  if (!other) return nullptr;
  if ((IsAll() && other->IsAll()) || (IsEmpty() && other->IsEmpty())) return NewEmpty();
  if ((IsAll() && other->IsEmpty()) || (IsEmpty() && other->IsAll())) return NewAll();
  // An all list that meets explicit ids counts here by its stored ids, so UpdateList must have
  // filled it first.
  if (!inverse_ && !other->inverse_) return ApplyFct(other, LO_SymmetricDifference);
  return nullptr;
}

GDBShapeIdList* GDBShapeIdList::Not() const { return Clone(1); }

void GDBShapeIdList::UpdateList(TYRNLayer* layer) {
  if (!layer || !layer->IsA("TYRNVectorLayer")) return;
  if (IsAll()) {
    std::free(ids_);
    ShapeIdsOfLayer(layer, &ids_, &count_);
    // An inverse list of nothing also counts as all; setting this flag and clearing inverse_ below
    // brings it into the plain form.
    all_ = 1;
  } else if (IsEmpty()) {
    std::free(ids_);
    ids_ = nullptr;
    count_ = 0;
    all_ = 0;
  } else if (inverse_) {
    int* every = nullptr;
    int total = 0;
    ShapeIdsOfLayer(layer, &every, &total);
    std::vector<int> left(Begin(), End());
    std::sort(left.begin(), left.end());
    std::sort(every, every + total);
    int kept = 0;
    // Moves the ids missing from left to the front of the same array, which works because kept
    // never passes k. For a layer of 1 to 5 and an inverse {2, 5}, the array starts with 1, 3, 4
    // and kept ends as 3.
    for (int k = 0; k < total; ++k)
      if (!std::binary_search(left.begin(), left.end(), every[k])) every[kept++] = every[k];
    std::free(ids_);
    if (kept == 0) {
      std::free(every);
      every = nullptr;
    }
    ids_ = every;
    count_ = kept;
    all_ = 0;
  }
  // Cleared last, because the tests above read it to tell the states apart.
  inverse_ = 0;
}

// Counting, extracting, adding, replacing and deleting rings through the ring-start list, refusing edits on a list
// that is not strictly ascending inside the vertex array.
#include "base/gdb/vector/rings.h"

#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"

namespace {

// A given list wins over the record's own, so a caller can read the vertices through starts it
// keeps elsewhere.
const int32_t* ListOf(const GDBLayer_t* layer, const GDBShape* shape, const int32_t* given) {
  return given ? given : _GDBGetRingStartList(layer, shape);
}

// A list that can be edited safely: starts strictly ascending inside the
// vertex array. Edits on any other list could move vertices across rings
// or read past the array, so they are refused.
bool Consistent(const int32_t* list, int count) {
  // A null list or a count of zero or less passes, since ring 0 is then the whole array.
  if (!list) return true;
  // Starting from 0 also refuses a start of 0, which would leave ring 0 empty. With 10 vertices,
  // [2, 3, 7] passes, while [2, 7, 3] and [1, 10] are refused.
  int previous = 0;
  for (int k = 1; k <= list[0]; ++k) {
    if (list[k] <= previous || list[k] >= count) return false;
    previous = list[k];
  }
  return true;
}

// Its pointers are borrowed from the source shape, so it must not be freed, and an edit that moves
// or frees the source's vertices leaves it dangling.
GDBShape gRingView = {nullptr, 0, nullptr};

}  // namespace

// Returns the record's own pointer, not a copy, so the editing functions change the shape's list
// in place through it.
int32_t* _GDBGetRingStartList(const GDBLayer_t* layer, const GDBShape* shape) {
  if (!layer || !shape || !shape->pasRecord || layer->nRingStartField < 0 || layer->nRingStartField >= layer->nFields)
    return nullptr;
  return shape->pasRecord[layer->nRingStartField].l;
}

// Only the list's count is read; the starts are not checked, so GDBGetRingInfo may still refuse a
// ring counted here.
int GDBGetRingCount(const GDBLayer_t* layer, const GDBShape* shape, const int32_t* list) {
  if (!shape || shape->nVertices <= 0) {
    Debug("GDBGetRingCount() called with Shape with no vertices.\n");
    return 0;
  }
  list = ListOf(layer, shape, list);
  return list && list[0] > 0 ? list[0] + 1 : 1;
}

int GDBGetRingInfo(const GDBLayer_t* layer, const GDBShape* shape, int ring, int* first, int* last,
                   const int32_t* list) {
  int count = shape ? shape->nVertices : 0;
  int lo = 0, hi = count - 1;
  // Writes lo and hi as they stand when called, so a failure on a shape with vertices reports the
  // whole array, 0 to count - 1. Either output pointer may be null.
  auto answer = [&](int result) {
    if (first) *first = lo;
    if (last) *last = hi;
    return result;
  };
  if (count <= 0) {
    Debug("GDBGetRingInfo() called with Shape with no vertices.\n");
    return answer(0);
  }
  list = ListOf(layer, shape, list);
  int n = list ? list[0] : 0;
  if (n <= 0) return answer(ring == 0 ? 1 : 0);
  if (ring == 0) {
    // A first start outside the array is ignored here, and ring 0 then runs to the last vertex.
    if (list[1] > 0 && list[1] < count) hi = list[1] - 1;
    return answer(1);
  }
  if (ring < 1 || ring > n) return answer(0);
  int start = list[ring];
  // Only this ring's start and the next one are checked, not the whole list; together with the
  // test below, that keeps the range non-empty and inside the array.
  if (ring < n && (list[ring + 1] <= start || list[ring + 1] >= count)) return answer(0);
  if (start < 1 || start > count - 1) return answer(0);
  lo = start;
  if (ring < n) hi = list[ring + 1] - 1;
  return answer(1);
}

GDBShape* GDBGetRingRef(const GDBLayer_t* layer, const GDBShape* shape, int ring, const int32_t* list) {
  int first = 0, last = 0;
  if (!GDBGetRingInfo(layer, shape, ring, &first, &last, list)) return nullptr;
  gRingView.pasVertices = shape->pasVertices + first;
  gRingView.nVertices = last - first + 1;
  gRingView.pasRecord = shape->pasRecord;
  return &gRingView;
}

GDBShape* GDBGetRing(const GDBLayer_t* layer, const GDBShape* shape, int ring, const int32_t* list) {
  GDBShape* view = GDBGetRingRef(layer, shape, ring, list);
  if (!view) return nullptr;
  GDBShape* copy = GDBShapeCopy(layer, view);
  // The copied record still carries starts that refer to the source's full vertex array. The
  // zeroed single integer is a list with count 0, which makes the copy one ring.
  if (!list && copy->pasRecord && layer && layer->nRingStartField >= 0 && layer->nRingStartField < layer->nFields) {
    GDBField& rings = copy->pasRecord[layer->nRingStartField];
    std::free(rings.l);
    rings.l = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
  }
  return copy;
}

int GDBAddRingToShape(const GDBLayer_t* layer, GDBShape* shape, const GDBVertex* vertices, int count) {
  if (!shape) return -1;
  bool hasVertices = shape->nVertices > 0;
  if (count <= 0) return hasVertices ? -1 : 0;
  int result = 0;
  if (hasVertices) {
    if (!layer || layer->nRingStartField < 0 || layer->nRingStartField >= layer->nFields || !shape->pasRecord) {
      Debug("Tried to add a ring to shape on a layer which has no ring start.\n");
      return -1;
    }
    GDBField& rings = shape->pasRecord[layer->nRingStartField];
    int n = rings.l ? rings.l[0] : 0;
    if (n < 0) n = 0;
    // Room for the count, the n old starts and the new one. Adding 3 vertices to a 4-vertex shape
    // without a list gives [1, 4] and returns 1.
    int32_t* grown = static_cast<int32_t*>(std::realloc(rings.l, sizeof(int32_t) * (n + 2)));
    grown[0] = n + 1;
    grown[n + 1] = shape->nVertices;
    rings.l = grown;
    result = n + 1;
  }
  int total = shape->nVertices + count;
  // The array may move here, so the vertices passed in must not point into this shape's own array.
  shape->pasVertices = static_cast<GDBVertex*>(std::realloc(shape->pasVertices, sizeof(GDBVertex) * total));
  std::memcpy(shape->pasVertices + shape->nVertices, vertices, sizeof(GDBVertex) * count);
  shape->nVertices = total;
  return result;
}

void GDBSetRingVertices(const GDBLayer_t* layer, GDBShape* shape, int ring, const GDBVertex* vertices, int count,
                        int32_t* list) {
  if (!layer || !shape || count < 0 || (count > 0 && !vertices)) return;
  int32_t* starts = list ? list : _GDBGetRingStartList(layer, shape);
  int first = 0, last = 0;
  // The checks need the vertex count from before the edit, so they come ahead of any change.
  if (!Consistent(starts, shape->nVertices) || !GDBGetRingInfo(layer, shape, ring, &first, &last, starts)) return;
  int old = last - first + 1;
  int after = shape->nVertices - last - 1;
  int total = first + count + after;
  GDBVertex* rebuilt = total > 0 ? static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * total)) : nullptr;
  if (first > 0) std::memcpy(rebuilt, shape->pasVertices, sizeof(GDBVertex) * first);
  if (count > 0) std::memcpy(rebuilt + first, vertices, sizeof(GDBVertex) * count);
  if (after > 0) std::memcpy(rebuilt + first + count, shape->pasVertices + last + 1, sizeof(GDBVertex) * after);
  // Freed only after all three copies, so the new vertices may come from the old array itself.
  std::free(shape->pasVertices);
  shape->pasVertices = rebuilt;
  shape->nVertices = total;
  if (starts)
    for (int k = ring + 1; k <= starts[0]; ++k) starts[k] += count - old;
}

void GDBDeleteRing(const GDBLayer_t* layer, GDBShape* shape, int ring, int32_t* list) {
  if (!layer || !shape) return;
  int32_t* starts = list ? list : _GDBGetRingStartList(layer, shape);
  if (!starts && ring != 0) return;
  int first = 0, last = 0;
  if (!Consistent(starts, shape->nVertices) || !GDBGetRingInfo(layer, shape, ring, &first, &last, starts)) return;
  int length = last - first + 1;
  int after = shape->nVertices - last - 1;
  // Source and target can overlap, hence memmove. The block is not shrunk; only the vertex count
  // drops.
  if (after > 0) std::memmove(shape->pasVertices + first, shape->pasVertices + last + 1, sizeof(GDBVertex) * after);
  shape->nVertices -= length;
  if (shape->nVertices == 0) {
    std::free(shape->pasVertices);
    shape->pasVertices = nullptr;
  }
  if (!starts || starts[0] <= 0) return;
  // Drops the ring's start and moves later ones down by its length. From [2, 3, 7], deleting ring
  // 1 (4 vertices) leaves [1, 3]. Deleting ring 0 (3 vertices) drops the first start instead,
  // because ring 1 now begins at vertex 0, and leaves [1, 4].
  for (int k = ring > 1 ? ring : 1; k < starts[0]; ++k) starts[k] = starts[k + 1] - length;
  starts[0] -= 1;
}

void CCLRingTest() {}

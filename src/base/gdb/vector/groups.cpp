// The group index as a sorted array of groups, its upkeep as shapes join, leave and are regrouped or packed, and
// attaching and detaching shapes through their child lists.
#include "base/gdb/vector/groups.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/debug.h"

namespace {

enum { kGroupGrowth = 64 };

GDBGroupIndex_t* IndexOf(GDBLayer_t* layer) {
  return layer ? static_cast<GDBGroupIndex_t*>(layer->psGroupIndex) : nullptr;
}

// The place of the group in the sorted array, or where it would go.
int Position(const GDBGroupIndex_t* index, int group) {
  const GDBGroup_t* begin = index->pasGroups;
  const GDBGroup_t* end = begin + index->nGroups;
  const GDBGroup_t* it =
      std::lower_bound(begin, end, group, [](const GDBGroup_t& g, int id) { return g.nGroupId < id; });
  return static_cast<int>(it - begin);
}

GDBGroup_t* Find(GDBGroupIndex_t* index, int group) {
  if (!index || index->nGroups == 0) return nullptr;
  int at = Position(index, group);
  return at < index->nGroups && index->pasGroups[at].nGroupId == group ? &index->pasGroups[at] : nullptr;
}

void RemoveAt(GDBGroupIndex_t* index, int at) {
  std::free(index->pasGroups[at].panMembers);
  std::memmove(index->pasGroups + at, index->pasGroups + at + 1,
               sizeof(GDBGroup_t) * static_cast<size_t>(index->nGroups - at - 1));
  if (--index->nGroups == 0) {
    std::free(index->pasGroups);
    index->pasGroups = nullptr;
    index->nCapacity = 0;
  }
}

void Dissolve(GDBLayer_t* layer, GDBGroupIndex_t* index, int at) {
  // The members are copied first: writing a field may come back here.
  GDBGroup_t& g = index->pasGroups[at];
  std::vector<int> members(g.panMembers, g.panMembers + g.nMembers);
  RemoveAt(index, at);
  for (int id : members) GDBSetGroupId(layer, id, 0);
}

int32_t kEmpty[1] = {0};

// The parent entry of a shape's child list; -1 when it has none.
int ParentOf(GDBLayer_t* layer, int id) {
  const int32_t* list = GDBGetChildList(layer, id);
  return list && list[0] >= 1 ? list[1] : -1;
}

}  // namespace

void GDBBuildGroupIndex(GDBLayer_t* layer) {
  if (!layer) return;
  GDBDestroyGroupIndex(layer);
  if (layer->nGroupIdField < 0) return;
  GDBGroupIndex_t* index = static_cast<GDBGroupIndex_t*>(std::calloc(1, sizeof(GDBGroupIndex_t)));
  index->nNextFreeId = 1;
  layer->psGroupIndex = index;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) GDBAddToGroup(layer, id);
}

GDBLayer_t* GDBDestroyGroupIndex(GDBLayer_t* layer) {
  GDBGroupIndex_t* index = IndexOf(layer);
  if (!index) return layer;
  for (int i = 0; i < index->nGroups; ++i) std::free(index->pasGroups[i].panMembers);
  std::free(index->pasGroups);
  std::free(index);
  layer->psGroupIndex = nullptr;
  return layer;
}

int GDBAddToGroup(GDBLayer_t* layer, int id) {
  GDBGroupIndex_t* index = IndexOf(layer);
  if (!index || id == -1) return 0;
  const int group = GDBGetGroupId(layer, id);
  if (group <= 0) return 0;
  int at = Position(index, group);
  if (at == index->nGroups || index->pasGroups[at].nGroupId != group) {
    if (index->nGroups == index->nCapacity) {
      index->nCapacity += kGroupGrowth;
      index->pasGroups = static_cast<GDBGroup_t*>(
          std::realloc(index->pasGroups, sizeof(GDBGroup_t) * static_cast<size_t>(index->nCapacity)));
    }
    std::memmove(index->pasGroups + at + 1, index->pasGroups + at,
                 sizeof(GDBGroup_t) * static_cast<size_t>(index->nGroups - at));
    index->pasGroups[at] = GDBGroup_t{group, 0, nullptr};
    ++index->nGroups;
  }
  GDBGroup_t& g = index->pasGroups[at];
  if (std::find(g.panMembers, g.panMembers + g.nMembers, id) != g.panMembers + g.nMembers) return 1;
  g.panMembers =
      static_cast<int32_t*>(std::realloc(g.panMembers, sizeof(int32_t) * static_cast<size_t>(g.nMembers + 1)));
  g.panMembers[g.nMembers++] = id;
  if (group >= index->nNextFreeId) index->nNextFreeId = group + 1;
  return 1;
}

GDBGroup_t* GDBGetGroup(GDBLayer_t* layer, int group) { return Find(IndexOf(layer), group); }

int GDBDeleteFromGroup(GDBLayer_t* layer, int id) {
  GDBGroupIndex_t* index = IndexOf(layer);
  if (!index || id == -1) return 0;
  const int group = GDBGetGroupId(layer, id);
  GDBGroup_t* g = Find(index, group);
  if (!g) return 0;
  int32_t* end = g->panMembers + g->nMembers;
  int32_t* member = std::find(g->panMembers, end, id);
  if (member == end) return 0;
  if (g->nMembers == 1) {
    Dissolve(layer, index, static_cast<int>(g - index->pasGroups));
    return 1;
  }
  std::memmove(member, member + 1, sizeof(int32_t) * static_cast<size_t>(end - member - 1));
  --g->nMembers;
  GDBSetGroupId(layer, id, 0);
  return 1;
}

int GDBUnGroup(GDBLayer_t* layer, int group) {
  GDBGroupIndex_t* index = IndexOf(layer);
  GDBGroup_t* g = Find(index, group);
  if (!g) return 0;
  Dissolve(layer, index, static_cast<int>(g - index->pasGroups));
  return 1;
}

int GDBFindFreeGroupId(GDBLayer_t* layer, int wanted) {
  GDBGroupIndex_t* index = IndexOf(layer);
  if (!index) return 0;
  if (wanted > 0 && !Find(index, wanted)) return wanted;
  return index->nNextFreeId;
}

int GDBPackGroups(GDBLayer_t* layer) {
  GDBGroupIndex_t* index = IndexOf(layer);
  if (!index) return 0;
  bool changed = false;
  int number = 1;
  for (int at = 0; at < index->nGroups;) {
    GDBGroup_t& g = index->pasGroups[at];
    if (g.nMembers < 2) {
      Dissolve(layer, index, at);
      changed = true;
      continue;
    }
    if (g.nGroupId != number) {
      // Renumbering keeps the order: every id before is smaller.
      g.nGroupId = number;
      const std::vector<int> members(g.panMembers, g.panMembers + g.nMembers);
      for (int id : members) GDBSetGroupId(layer, id, number);
      changed = true;
    }
    ++number;
    ++at;
  }
  if (changed) index->nNextFreeId = index->nGroups ? index->pasGroups[index->nGroups - 1].nGroupId + 1 : 1;
  return changed ? 1 : 0;
}

int GDBGroupEntities(GDBLayer_t* layer, const int* ids, int count) {
  GDBGroupIndex_t* index = IndexOf(layer);
  if (!index || !ids || count < 1) return 0;
  const int group = index->nNextFreeId;
  for (int k = 0; k < count; ++k) {
    GDBDeleteFromGroup(layer, ids[k]);
    GDBSetGroupId(layer, ids[k], group);
    GDBAddToGroup(layer, ids[k]);
  }
  return group;
}

int GDBFindChildListParent(GDBLayer_t* layer, int id) {
  if (!layer || layer->nChildListField < 0 || id == -1) return -1;
  // A chain longer than the layer has shapes goes round in a circle.
  const int most = GDBGetNumShapes(layer) + 1;
  for (int step = 0; step <= most; ++step) {
    const int parent = ParentOf(layer, id);
    if (parent == -1) return -1;
    if (parent == id) return id;
    id = parent;
  }
  Debug("Child lists of layer %s form a cycle at shape %d\n", layer->pszName ? layer->pszName : "", id);
  return -1;
}

int* GDBGetAttachedEntities(GDBLayer_t* layer, int id, int* count) {
  const int root = GDBFindChildListParent(layer, id);
  if (root == -1) return nullptr;
  std::vector<int> found;
  std::set<int> seen;
  std::vector<int> stack = {root};
  while (!stack.empty()) {
    const int shape = stack.back();
    stack.pop_back();
    const int32_t* list = GDBGetChildList(layer, shape);
    if (!list || list[0] < 1 || !seen.insert(shape).second) continue;
    found.push_back(shape);
    // Children after the parent entry, pushed last first so the first
    // child is visited next.
    for (int k = list[0]; k >= 2; --k)
      if (list[k] != shape) stack.push_back(list[k]);
  }
  int* ids = static_cast<int*>(std::malloc(sizeof(int) * (found.size() + 1)));
  std::copy(found.begin(), found.end(), ids);
  if (count) *count = static_cast<int>(found.size());
  return ids;
}

const int32_t* GDBGetChildListCopy(GDBLayer_t* layer, int id) {
  static std::vector<int32_t> buffer;
  const int32_t* list = layer ? GDBGetChildList(layer, id) : kEmpty;
  const int n = list && list[0] > 0 ? list[0] : 0;
  buffer.assign(list, list + n + 1);
  if (n == 0) buffer.assign(1, 0);
  return buffer.data();
}

void GDBDetachChildListEntities(GDBLayer_t* layer, int id) {
  int count = 0;
  int* ids = GDBGetAttachedEntities(layer, id, &count);
  for (int k = 0; k < count; ++k) GDBSetChildList(layer, ids[k], kEmpty);
  std::free(ids);
}

void GDBAttachEntities(GDBLayer_t* layer, const int* ids, int count, int target) {
  if (!layer || !ids || count < 2) return;
  GDBShape* merged = GDBGetShape(layer, target);
  if (!merged) return;
  GDBUnGroup(layer, GDBGetGroupId(layer, target));
  std::vector<int> others;
  for (int k = 0; k < count; ++k) {
    if (ids[k] == target) continue;
    GDBUnGroup(layer, GDBGetGroupId(layer, ids[k]));
    GDBShape* shape = GDBGetShapeRef(layer, ids[k]);
    const int rings = shape ? GDBGetRingCount(layer, shape, nullptr) : 0;
    bool ok = rings > 0;
    for (int r = 0; ok && r < rings; ++r) {
      int first = 0, last = -1;
      ok = GDBGetRingInfo(layer, shape, r, &first, &last, nullptr) && last >= first &&
           GDBAddRingToShape(layer, merged, shape->pasVertices + first, last - first + 1) >= 0;
    }
    if (!ok) {
      GDBShapeFree(layer, merged);
      return;
    }
    others.push_back(ids[k]);
  }
  for (auto it = others.rbegin(); it != others.rend(); ++it) GDBDeleteShape(layer, *it);
  GDBSetShape(layer, target, merged);
  GDBShapeFree(layer, merged);
}

int* GDBDetachEntities(GDBLayer_t* layer, int id, int* count) {
  if (!layer) return nullptr;
  GDBShape* source = GDBGetShape(layer, id);
  const int rings = source ? GDBGetRingCount(layer, source, nullptr) : 0;
  if (rings < 2) {
    GDBShapeFree(layer, source);
    return nullptr;
  }
  std::vector<int> made = {id};
  for (int r = rings - 1; r >= 1; --r) {
    GDBShape* ring = GDBGetRing(layer, source, r, nullptr);
    // The driver chooses each new id: asking for one already taken fails
    // with some drivers.
    const int created = ring ? GDBCreateShape(layer, -1) : -1;
    if (created == -1) {
      GDBShapeFree(layer, ring);
      GDBShapeFree(layer, source);
      return nullptr;
    }
    GDBSetShape(layer, created, ring);
    GDBShapeFree(layer, ring);
    GDBAddToGroup(layer, created);
    GDBDeleteRing(layer, source, r, nullptr);
    made.push_back(created);
  }
  GDBSetShape(layer, id, source);
  GDBShapeFree(layer, source);
  int* ids = static_cast<int*>(std::malloc(sizeof(int) * made.size()));
  std::copy(made.begin(), made.end(), ids);
  if (count) *count = static_cast<int>(made.size());
  return ids;
}

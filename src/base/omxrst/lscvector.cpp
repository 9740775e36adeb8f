// Vector layer utilities: an unused field name, the memory a shape and its record take, and the folding of child-list
// trees into rings of their root shape.

#include "base/omxrst/lscvector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <memory>
#include <set>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/heap.h"

char* LSCGenerateUniqueGDBFieldName(const GDBLayer_t* layer) {
  char name[16];
  for (int i = 0;; ++i) {
    std::snprintf(name, sizeof name, "%08d", i);
    if (!layer || GDBGetFieldIndex(layer, name) < 0) return strdup(name);
  }
}

int LSCGetGDBSize(const GDBShape* shape, const GDBLayer_t* layer) {
  if (!shape) return 0;
  int64_t size = int64_t{24} * shape->nVertices;
  if (layer && shape->pasRecord) {
    for (int i = 0; i < layer->nFields; ++i) {
      size += 8;
      const int type = layer->pasFieldDefn[i].nType;
      if (type == GDB_FIELD_STRING && shape->pasRecord[i].s)
        size += static_cast<int64_t>(std::strlen(shape->pasRecord[i].s)) + 1;
      else if (type == GDB_FIELD_COUNTED_INT)
        size += 4;
    }
  }
  return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
}

void LSCConvertChildListToRings(GDBLayer_t* layer) {
  if (!layer || layer->nChildListField < 0) return;
  std::vector<std::unique_ptr<int, HeapFree>> trees;
  std::vector<int> sizes;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    int count = 0;
    std::unique_ptr<int, HeapFree> members(GDBGetAttachedEntities(layer, id, &count));
    if (!members || count < 1) continue;
    if (GDBGetFieldIndex(layer, "RingStart") < 0) GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    GDBDetachChildListEntities(layer, id);
    trees.push_back(std::move(members));
    sizes.push_back(count);
  }
  GDBDeleteField(layer, layer->pasFieldDefn[layer->nChildListField].pszName);

  // A shape merges once: a member named twice, or by two trees, would
  // otherwise come back as a ring it no longer has.
  std::set<int> merged;
  for (size_t t = 0; t < trees.size(); ++t) {
    const int* members = trees[t].get();
    const int root = members[0];
    GDBShape* parent = merged.count(root) ? nullptr : GDBGetShape(layer, root);
    if (!parent) {
      // Deleting the members without a parent to take their rings would
      // lose them: the tree stays as it is.
      Debug("LSCConvertChildListToRings: no shape %d to take the rings of its child list\n", root);
      continue;
    }
    merged.insert(root);
    for (int k = 1; k < sizes[t]; ++k) {
      const int child = members[k];
      if (child == root || merged.count(child)) {
        Debug("LSCConvertChildListToRings: shape %d is already part of shape %d\n", child, root);
        continue;
      }
      const GDBShape* shape = GDBGetShapeRef(layer, child);
      if (!shape) {
        Debug("LSCConvertChildListToRings: child %d of shape %d does not exist\n", child, root);
        continue;
      }
      if (shape->nVertices > 0) GDBAddRingToShape(layer, parent, shape->pasVertices, shape->nVertices);
      merged.insert(child);
      GDBDeleteShape(layer, child);
    }
    GDBSetShape(layer, root, parent);
    GDBShapeFree(layer, parent);
  }
  layer->nChildListField = -1;
}

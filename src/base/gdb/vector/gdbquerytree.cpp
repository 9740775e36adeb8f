// Making and freeing tree nodes, the leaf accessors, and evaluation with short-cut and and or.
#include "base/gdb/vector/gdbquerytree.h"

#include <cstdlib>

#include "base/low/heap.h"

namespace {

// Builds, changes and frees the binary trees that the query parser produces, and walks them with a
// caller's function. Inner nodes hold their children and leaves hold a field name, an operator and
// a value, in one common struct. Zeroed memory lets a single recursive free handle both, and index
// fields start at -1 until binding fills them in. The accessors go through IsLeaf, so null and
// inner nodes are ignored or answered with 0 or -1.
GDBQueryNode* NewNode(int kind) {
  auto* node = static_cast<GDBQueryNode*>(std::calloc(1, sizeof(GDBQueryNode)));
  node->kind = kind;
  node->fieldIndex = -1;
  node->valueKind = GDB_QV_PLAIN;
  node->valueFieldIndex = -1;
  return node;
}

bool IsLeaf(const GDBQueryNode* node) { return node && node->kind == GDB_QT_LEAF; }

}  // namespace

GDBQueryNode* GDBQueryLeafCreate(const char* fieldName, int op, const char* value, int quoted) {
  GDBQueryNode* leaf = NewNode(GDB_QT_LEAF);
  // The node owns these strings and GDBQueryTreeFree releases them with std::free, so they must
  // come from malloc.
  leaf->fieldName = _HString(fieldName);
  leaf->op = op;
  leaf->value = _HString(value);
  leaf->valueKind = quoted ? GDB_QV_QUOTED : GDB_QV_PLAIN;
  return leaf;
}

GDBQueryNode* GDBQueryNodeCreate(int kind, GDBQueryNode* left, GDBQueryNode* right) {
  GDBQueryNode* node = NewNode(kind);
  node->left = left;
  node->right = right;
  return node;
}

void GDBQueryTreeFree(GDBQueryNode* tree) {
  if (!tree) return;
  // Whatever a node was given it owns, so a not node built with a stray
  // right side does not leak it.
  GDBQueryTreeFree(tree->left);
  GDBQueryTreeFree(tree->right);
  std::free(tree->fieldName);
  std::free(tree->value);
  std::free(tree);
}

void GDBQueryLeafSetFieldIndex(GDBQueryNode* leaf, int index) {
  if (IsLeaf(leaf)) leaf->fieldIndex = index;
}

void GDBQueryLeafSetValueField(GDBQueryNode* leaf, const char* value, int valueFieldIndex) {
  if (!IsLeaf(leaf)) return;
  // The new string is made before the old one is freed, so the caller may pass the leaf's own
  // value.
  char* copy = _HString(value);
  std::free(leaf->value);
  leaf->value = copy;
  leaf->valueKind = GDB_QV_FIELD;
  leaf->valueFieldIndex = valueFieldIndex;
}

int GDBQueryLeafValueIsField(const GDBQueryNode* leaf) { return IsLeaf(leaf) && leaf->valueKind == GDB_QV_FIELD; }

int GDBQueryLeafValueIsQuoted(const GDBQueryNode* leaf) { return IsLeaf(leaf) && leaf->valueKind == GDB_QV_QUOTED; }

int GDBQueryLeafValueFieldIndex(const GDBQueryNode* leaf) {
  return GDBQueryLeafValueIsField(leaf) ? leaf->valueFieldIndex : -1;
}

int GDBQueryLeafGet(const GDBQueryNode* leaf, const char** fieldName, int* fieldIndex, int* op, const char** value) {
  if (!IsLeaf(leaf)) return 0;
  if (fieldName) *fieldName = leaf->fieldName;
  if (fieldIndex) *fieldIndex = leaf->fieldIndex;
  if (op) *op = leaf->op;
  if (value) *value = leaf->value;
  return 1;
}

// The answer is a truth value, not strictly 0 or 1: a join passes on what the deciding side
// returned. A missing child answers -1, which counts as true in a join and becomes 0 under "not".
int GDBQueryTreeEvaluate(GDBQueryNode* tree, GDBQueryLeafFunc test, void* data) {
  if (!tree || !test) return -1;
  switch (tree->kind) {
    case GDB_QT_LEAF:
      return test(tree, data);
    case GDB_QT_AND: {
      int left = GDBQueryTreeEvaluate(tree->left, test, data);
      return left ? GDBQueryTreeEvaluate(tree->right, test, data) : 0;
    }
    case GDB_QT_OR: {
      int left = GDBQueryTreeEvaluate(tree->left, test, data);
      return left ? left : GDBQueryTreeEvaluate(tree->right, test, data);
    }
    case GDB_QT_NOT:
      return !GDBQueryTreeEvaluate(tree->left, test, data);
    default:
      return 0;
  }
}

// Visits leaves from left to right until the callback answers 0, which stops the walk through the
// joins above. A "not" changes nothing here, since the result says whether to go on and not
// whether a record matches.
int GDBQueryTreeVisitLeaves(GDBQueryNode* tree, GDBQueryLeafFunc callback, void* data) {
  if (!tree || !callback) return -1;
  switch (tree->kind) {
    case GDB_QT_LEAF:
      return callback(tree, data);
    case GDB_QT_NOT:
      return GDBQueryTreeVisitLeaves(tree->left, callback, data);
    case GDB_QT_AND:
    case GDB_QT_OR: {
      if (!GDBQueryTreeVisitLeaves(tree->left, callback, data)) return 0;
      return GDBQueryTreeVisitLeaves(tree->right, callback, data) != 0;
    }
    default:
      return 0;
  }
}

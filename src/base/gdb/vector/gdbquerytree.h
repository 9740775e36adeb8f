// The expression tree of an attribute query: leaves compare one field with
// a value, inner nodes combine them with and, or and not. The query parser
// builds it and the query evaluates it shape by shape with its own leaf
// test.
#pragma once

#include <cstdint>

// Node kinds.
enum { GDB_QT_LEAF = 0, GDB_QT_AND = 1, GDB_QT_OR = 2, GDB_QT_NOT = 3 };

// Leaf operators.
enum { GDB_QOP_EQ = 0, GDB_QOP_LT = 1, GDB_QOP_GT = 2, GDB_QOP_LE = 3, GDB_QOP_GE = 4, GDB_QOP_NE = 5 };

// What a leaf's value is.
enum {
  GDB_QV_PLAIN = -1,  // a word or number
  GDB_QV_FIELD = 0,   // the name of another field (set when the query resolves it)
  GDB_QV_QUOTED = 1   // a text written in single quotes
};

struct GDBQueryNode {
  int32_t kind;
  // Leaves.
  char* fieldName;
  int32_t fieldIndex;  // -1 until resolved
  int32_t op;          // GDB_QOP_...
  char* value;
  int32_t valueKind;        // GDB_QV_...
  int32_t valueFieldIndex;  // the value's field when valueKind is GDB_QV_FIELD, else -1
  // And and or nodes use both; a not node has its one subtree on the left.
  GDBQueryNode* left;
  GDBQueryNode* right;
};

// Answers the truth of a leaf (nonzero true), or for visiting whether to
// go on (0 stops an and/or node's right side).
typedef int (*GDBQueryLeafFunc)(GDBQueryNode* leaf, void* data);

// A new leaf with copies of the texts (null gives an empty text), field
// index -1 and a value kind from the quoted flag.
GDBQueryNode* GDBQueryLeafCreate(const char* fieldName, int op, const char* value, int quoted);
// A new and, or or not node owning its subtrees.
GDBQueryNode* GDBQueryNodeCreate(int kind, GDBQueryNode* left, GDBQueryNode* right);
// Frees a tree: every node, and both texts of every leaf.
void GDBQueryTreeFree(GDBQueryNode* tree);

// Leaf accessors; they do nothing (or answer 0 / -1) for other nodes.
void GDBQueryLeafSetFieldIndex(GDBQueryNode* leaf, int index);
// Makes the value the name of another field: the text is replaced by a
// copy and the value kind becomes GDB_QV_FIELD.
void GDBQueryLeafSetValueField(GDBQueryNode* leaf, const char* value, int valueFieldIndex);
int GDBQueryLeafValueIsField(const GDBQueryNode* leaf);
int GDBQueryLeafValueIsQuoted(const GDBQueryNode* leaf);
int GDBQueryLeafValueFieldIndex(const GDBQueryNode* leaf);
// The four main members at once; the texts stay owned by the leaf. Any
// output may be null. 1 for a leaf, else 0.
int GDBQueryLeafGet(const GDBQueryNode* leaf, const char** fieldName, int* fieldIndex, int* op, const char** value);

// The truth of the tree with the test applied to its leaves; the right
// side of an and/or node is only evaluated when the left side does not
// decide. A missing tree or test counts as true (-1); an unknown node
// kind is false.
int GDBQueryTreeEvaluate(GDBQueryNode* tree, GDBQueryLeafFunc test, void* data);
// Calls the callback on the leaves from left to right; an and/or node
// visits its right side only when its left side answered nonzero, and
// answers whether both did. -1 for a missing tree or callback.
int GDBQueryTreeVisitLeaves(GDBQueryNode* tree, GDBQueryLeafFunc callback, void* data);

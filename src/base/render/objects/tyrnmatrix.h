// A two-dimensional store of object pointers addressed by (column, row).
//
// The top-left 100 x 100 cells are a plain array; every other cell lives in
// red-black trees (a tree of columns whose elements are trees of rows), so
// that a grid of thousands of columns and rows costs memory only for the
// cells in use. A matrix made whole-array keeps a grid of up to kDenseCells
// cells in one plain array instead, for grids whose cells are looked up all
// the time (the tiles of a tile layer); its cells outside the top-left
// corner behave as tree cells do (emptiness of their columns, the order
// they are listed and destroyed in). The matrix never owns what it stores.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/render/objects/tyrnobject.h"

class XOMBag;
class XOMContainer;
struct TYRNRBNode;

// An ordered map from int keys to objects (not owned).
class ZYQ_API TYRNRBTree : public TYRNObject {
 public:
  TYRNRBTree(TYRNObject* parent, const char* name);
  ~TYRNRBTree() override;

  const char* GetClassName() const override { return "TYRNRBTree"; }
  void Dump(FILE* file) const override;

  // 1, or 0 (and nothing stored) when the key is present.
  int Insert(int key, TYRNObject* object);
  // The object that was under the key, now out of the tree; null when absent.
  TYRNObject* Remove(int key);
  // Present key: its object becomes object, which is returned. Absent key:
  // object is inserted and null returned.
  TYRNObject* Replace(int key, TYRNObject* object);
  TYRNObject* Find(int key) const;
  int GetCount() const { return count; }

  // Removes every node; the objects are untouched.
  void Empty();
  // Removes every node and destroys every object at once.
  void DestroyContents();
  // A new bag (the caller's; the objects are not), in post-order.
  XOMBag* GetObjects() const;
  XOMContainer* AddObjects(XOMContainer* container) const;

 private:
  TYRNRBNode* FindNode(int key) const;
  void RotateLeft(TYRNRBNode* x);
  void RotateRight(TYRNRBNode* x);
  void InsertFixup(TYRNRBNode* z);
  void DeleteFixup(TYRNRBNode* x);
  void DumpNode(FILE* file, const TYRNRBNode* node, int depth) const;

  TYRNRBNode* nil;
  TYRNRBNode* root;
  int count = 0;
};

class ZYQ_API TYRNMatrix : public TYRNObject {
 public:
  TYRNMatrix();
  TYRNMatrix(TYRNObject* parent, const char* name, int columns, int rows, bool wholeArray = false);
  ~TYRNMatrix() override;

  const char* GetClassName() const override { return "TYRNMatrix"; }
  void Dump(FILE* file) const override;

  int GetNumCols() const { return columns; }
  int GetNumRows() const { return rows; }
  int GetMinUsedCol() const { return minUsedCol; }
  int GetMaxUsedCol() const { return maxUsedCol; }
  int GetMinUsedRow() const { return minUsedRow; }
  int GetMaxUsedRow() const { return maxUsedRow; }

  // Cells outside the matrix hold nothing: Get answers null and Put stores
  // nothing.
  TYRNObject* Get(int column, int row) const;
  // Stores the object (null empties the cell) and answers the previous one.
  TYRNObject* Put(int column, int row, TYRNObject* object);
  // 1 for a column of 100 or more that holds no cell.
  int IsColEmpty(int column) const;

  // Drops every stored object (not destroyed) and takes the new size.
  void Resize(int columns, int rows);
  void Empty();
  // Destroys every stored object: the dense ones through the dispatcher,
  // the others at once.
  void DestroyContents();
  // A new bag (the caller's; the objects are not).
  XOMBag* GetObjects() const;
  int GetCount() const;

  static const int kDenseSize = 100;
  static const int64_t kDenseCells = int64_t{1} << 20;

 private:
  void SetSize(int columns, int rows);
  bool NeedsTrees() const { return columns > denseCols || rows > denseRows; }
  // Calls f(column, row, object) for the filled cells outside the top-left
  // corner, column by column and down each column.
  template <class F>
  void ForEachOuterCell(F&& f) const;
  void EmptyTrees();

  bool wholeArray = false;
  int columns = 0;
  int rows = 0;
  int denseCols = 0;
  int denseRows = 0;
  int minUsedCol = -1;
  int maxUsedCol = -1;
  int minUsedRow = -1;
  int maxUsedRow = -1;
  TYRNObject** dense = nullptr;
  TYRNRBTree* columnTree = nullptr;
};

// Grows the box (*minX, *minY) - (*maxX, *maxY) to take in (x, y).
ZYQ_API void ExpandBoundary(int x, int y, int* minX, int* minY, int* maxX, int* maxY);

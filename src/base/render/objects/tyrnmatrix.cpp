// The object matrix: the red-black trees that hold cells beyond the dense corner, and the matrix's cell access,
// used-range bounds, listing and destruction of what it holds.

#include "base/render/objects/tyrnmatrix.h"

#include <cstdlib>
#include <vector>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"

// Stores object pointers by column and row, in a plain array for the dense cells and in a column
// tree of row trees for the rest. Put and Get choose between the two by comparing the position
// with the dense size, and Put creates a row tree with its column's first cell and drops it with
// the last. The trees are red-black trees around one black sentinel node per tree, which stands
// for every missing child and for the root's parent. The listing, counting and dumping methods
// visit the array first and then the row trees. Code that destroys objects detaches them before
// the first one goes.
struct TYRNRBNode {
 private:
  // The constructor is private, so nodes are made by the tree alone, which always hands over its
  // own sentinel for the three links.
  friend class TYRNRBTree;
  TYRNRBNode(TYRNRBNode* nil, int key, TYRNObject* object)
      : left(nil), right(nil), parent(nil), key(key), object(object) {}

 public:
  TYRNRBNode* left;
  TYRNRBNode* right;
  TYRNRBNode* parent;
  int key;
  TYRNObject* object;
  // A new node starts red because that leaves the number of black nodes on every path unchanged;
  // the one rule it can break, a red node under a red parent, is what InsertFixup repairs.
  unsigned char colour = kRed;

  static const unsigned char kRed = 0;
  static const unsigned char kBlack = 1;
};

namespace {

// Post-order: left subtree, right subtree, node. The callback may free the
// node it is given.
template <class F>
void PostOrder(TYRNRBNode* node, const TYRNRBNode* nil, F&& fn) {
  // The recursion goes no deeper than the tree's height, which the balancing keeps logarithmic in
  // the number of nodes. Both children are done before fn runs, so nothing reads the node
  // afterwards.
  if (node == nil) return;
  PostOrder(node->left, nil, fn);
  PostOrder(node->right, nil, fn);
  fn(node);
}

// Calls fn for every row tree under the column tree (none when there is no
// column tree).
template <class F>
void ForEachRowTree(const TYRNRBTree* columnTree, F&& fn) {
  // Walks a separate bag of the row trees, not the column tree's nodes. The cast holds because Put
  // is the one place that inserts into the column tree, and it inserts row trees.
  if (!columnTree) return;
  XOMBag* rowTrees = columnTree->GetObjects();
  XOMIter it;
  for (XOMObject* o = it.Start(rowTrees); o; o = it.Next()) fn(static_cast<TYRNRBTree*>(o));
  delete rowTrees;
}

// Calls f(object) for the filled cells of the top-left corner, line by
// line.
template <class F>
void ForEachCornerCell(TYRNObject* const* dense, int denseCols, int denseRows, F&& f) {
  // The step from one line to the next is denseCols, not kDenseSize: in a whole-array matrix 300
  // columns wide, cell (5, 2) is at 5 + 2 * 300 = 605, although the loops stop at column and row
  // 99.
  for (int r = 0; r < denseRows && r < TYRNMatrix::kDenseSize; ++r)
    for (int c = 0; c < denseCols && c < TYRNMatrix::kDenseSize; ++c)
      if (TYRNObject* o = dense[c + int64_t{r} * denseCols]) f(c, r, o);
}

}  // namespace

// ---- the red-black tree ----

TYRNRBTree::TYRNRBTree(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNRBTree", "TYRNObject", nullptr);
  // The sentinel is built with null links because it cannot name itself yet, then linked to
  // itself. Its black colour lets the fix-up loops read the colour of a missing child or of the
  // root's parent without a test.
  nil = new TYRNRBNode(nullptr, 0, nullptr);
  nil->left = nil->right = nil->parent = nil;
  nil->colour = TYRNRBNode::kBlack;
  root = nil;
}

TYRNRBTree::~TYRNRBTree() {
  Debug("<~TYRNRBTree()>\n");
  // Empty has to run while the sentinel still exists, since its walk recognises the end of a
  // branch by comparing with it. The stored objects are left alone.
  Empty();
  delete nil;
}

TYRNRBNode* TYRNRBTree::FindNode(int key) const {
  TYRNRBNode* x = root;
  while (x != nil && x->key != key) x = key < x->key ? x->left : x->right;
  return x == nil ? nullptr : x;
}

TYRNObject* TYRNRBTree::Find(int key) const {
  TYRNRBNode* node = FindNode(key);
  return node ? node->object : nullptr;
}

// Lifts the right child y into the place of x and makes x its left child; y's former left subtree,
// whose keys lie between the two, becomes x's right. With x = 10, y = 20 and 15 under y, 20 ends
// on top, 10 to its left and 15 to the right of 10. The right child must be a real node.
void TYRNRBTree::RotateLeft(TYRNRBNode* x) {
  TYRNRBNode* y = x->right;
  x->right = y->left;
  // The sentinel's parent must not be overwritten here: during DeleteFixup x can be the sentinel
  // itself, and its parent link is then the only way back up the tree.
  if (y->left != nil) y->left->parent = x;
  y->parent = x->parent;
  if (x->parent == nil)
    root = y;
  else if (x == x->parent->left)
    x->parent->left = y;
  else
    x->parent->right = y;
  y->left = x;
  x->parent = y;
}

// The mirror image of RotateLeft, so the left child must be a real node. The same guard keeps the
// sentinel's parent link intact.
void TYRNRBTree::RotateRight(TYRNRBNode* x) {
  TYRNRBNode* y = x->left;
  x->left = y->right;
  if (y->right != nil) y->right->parent = x;
  y->parent = x->parent;
  if (x->parent == nil)
    root = y;
  else if (x == x->parent->right)
    x->parent->right = y;
  else
    x->parent->left = y;
  y->right = x;
  x->parent = y;
}

int TYRNRBTree::Insert(int key, TYRNObject* object) {
  // y trails one step behind x and ends as the parent of the new leaf; it is still the sentinel
  // when the tree was empty, and the new node then becomes the root.
  TYRNRBNode* y = nil;
  TYRNRBNode* x = root;
  while (x != nil) {
    if (key == x->key) return 0;
    y = x;
    x = key < x->key ? x->left : x->right;
  }
  TYRNRBNode* z = new TYRNRBNode(nil, key, object);
  z->parent = y;
  if (y == nil)
    root = z;
  else if (key < y->key)
    y->left = z;
  else
    y->right = z;
  InsertFixup(z);
  ++count;
  return 1;
}

// Removes a red node under a red parent, working upwards. Inserting 10, 20 and 30 in turn puts red
// 30 under red 20 with a black sentinel as uncle: 20 turns black, 10 turns red, and a left
// rotation around 10 leaves 20 as the root with two red children.
void TYRNRBTree::InsertFixup(TYRNRBNode* z) {
  while (z->parent->colour == TYRNRBNode::kRed) {
    // A red parent cannot be the root, which is kept black, so the grandparent is a real node.
    TYRNRBNode* grand = z->parent->parent;
    if (z->parent == grand->left) {
      TYRNRBNode* uncle = grand->right;
      if (uncle->colour == TYRNRBNode::kRed) {
        z->parent->colour = TYRNRBNode::kBlack;
        uncle->colour = TYRNRBNode::kBlack;
        grand->colour = TYRNRBNode::kRed;
        // With a red uncle recolouring is enough, and the black count below the grandparent stays
        // the same. The grandparent is now red and may clash with its own parent, so the check
        // continues from there.
        z = grand;
      } else {
        // An inner grandchild is first rotated to the outside; otherwise the rotation around the
        // grandparent would just move the clash to the other side.
        if (z == z->parent->right) {
          z = z->parent;
          RotateLeft(z);
        }
        z->parent->colour = TYRNRBNode::kBlack;
        z->parent->parent->colour = TYRNRBNode::kRed;
        RotateRight(z->parent->parent);
      }
    } else {
      TYRNRBNode* uncle = grand->left;
      if (uncle->colour == TYRNRBNode::kRed) {
        z->parent->colour = TYRNRBNode::kBlack;
        uncle->colour = TYRNRBNode::kBlack;
        grand->colour = TYRNRBNode::kRed;
        z = grand;
      } else {
        if (z == z->parent->left) {
          z = z->parent;
          RotateRight(z);
        }
        z->parent->colour = TYRNRBNode::kBlack;
        z->parent->parent->colour = TYRNRBNode::kRed;
        RotateLeft(z->parent->parent);
      }
    }
  }
  // The recolouring can reach the root and leave it red, and the loop relies on a black root to
  // stop.
  root->colour = TYRNRBNode::kBlack;
}

TYRNObject* TYRNRBTree::Remove(int key) {
  TYRNRBNode* z = FindNode(key);
  if (!z) return nullptr;
  // With two children the in-order successor is spliced out instead; it
  // takes over the key and the object of z and leaves carrying the removed
  // object.
  TYRNRBNode* y = z;
  // Removing 20 from a tree with root 20 and red children 10 and 30 takes 30 as y: node z receives
  // key 30 and its object, y receives the object of 20, and y is deleted. The node freed is
  // therefore not always the one that held the key, so node pointers must not be kept across a
  // removal.
  if (z->left != nil && z->right != nil) {
    y = z->right;
    while (y->left != nil) y = y->left;
  }
  TYRNRBNode* x = y->left != nil ? y->left : y->right;
  // Set even when x is the sentinel, because DeleteFixup climbs from x through this link.
  x->parent = y->parent;
  if (y->parent == nil)
    root = x;
  else if (y == y->parent->left)
    y->parent->left = x;
  else
    y->parent->right = x;
  if (y != z) {
    z->key = y->key;
    TYRNObject* carried = z->object;
    z->object = y->object;
    y->object = carried;
  }
  // Taking out a red node changes no black count, so only a black one needs repair.
  if (y->colour == TYRNRBNode::kBlack) DeleteFixup(x);
  TYRNObject* removed = y->object;
  delete y;
  --count;
  return removed;
}

// The paths through x are one black node short. The loop either moves the shortage up the tree or
// cures it with rotations, and ends at once when x is red, as turning it black makes up the
// difference.
void TYRNRBTree::DeleteFixup(TYRNRBNode* x) {
  while (x != root && x->colour == TYRNRBNode::kBlack) {
    if (x == x->parent->left) {
      TYRNRBNode* w = x->parent->right;
      // A red sibling is rotated above the parent, which gives x a black sibling and leads to one
      // of the cases below.
      if (w->colour == TYRNRBNode::kRed) {
        w->colour = TYRNRBNode::kBlack;
        x->parent->colour = TYRNRBNode::kRed;
        RotateLeft(x->parent);
        w = x->parent->right;
      }
      // Both children of the sibling are black, so it can turn red. Its side is then short by one
      // as well, and the shortage passes to the parent.
      if (w->left->colour == TYRNRBNode::kBlack && w->right->colour == TYRNRBNode::kBlack) {
        w->colour = TYRNRBNode::kRed;
        x = x->parent;
      } else {
        // The last rotation needs a red child on the sibling's far side; when only the near one is
        // red, this turns it into that shape.
        if (w->right->colour == TYRNRBNode::kBlack) {
          w->left->colour = TYRNRBNode::kBlack;
          w->colour = TYRNRBNode::kRed;
          RotateRight(w);
          w = x->parent->right;
        }
        w->colour = x->parent->colour;
        x->parent->colour = TYRNRBNode::kBlack;
        w->right->colour = TYRNRBNode::kBlack;
        RotateLeft(x->parent);
        // The black counts are right again, and moving x to the root ends the loop.
        x = root;
      }
    } else {
      TYRNRBNode* w = x->parent->left;
      if (w->colour == TYRNRBNode::kRed) {
        w->colour = TYRNRBNode::kBlack;
        x->parent->colour = TYRNRBNode::kRed;
        RotateRight(x->parent);
        w = x->parent->left;
      }
      if (w->right->colour == TYRNRBNode::kBlack && w->left->colour == TYRNRBNode::kBlack) {
        w->colour = TYRNRBNode::kRed;
        x = x->parent;
      } else {
        if (w->left->colour == TYRNRBNode::kBlack) {
          w->right->colour = TYRNRBNode::kBlack;
          w->colour = TYRNRBNode::kRed;
          RotateLeft(w);
          w = x->parent->left;
        }
        w->colour = x->parent->colour;
        x->parent->colour = TYRNRBNode::kBlack;
        w->left->colour = TYRNRBNode::kBlack;
        RotateRight(x->parent);
        x = root;
      }
    }
  }
  x->colour = TYRNRBNode::kBlack;
}

TYRNObject* TYRNRBTree::Replace(int key, TYRNObject* object) {
  if (TYRNRBNode* node = FindNode(key)) {
    node->object = object;
    return object;
  }
  Insert(key, object);
  return nullptr;
}

void TYRNRBTree::Empty() {
  // Nodes are freed children first, so no link is followed out of a freed node.
  PostOrder(root, nil, [](TYRNRBNode* node) { delete node; });
  root = nil;
  count = 0;
}

void TYRNRBTree::DestroyContents() {
  // The tree is emptied before any object goes, so that an object whose
  // destruction reaches back into this tree finds it consistent.
  std::vector<TYRNObject*> objects;
  objects.reserve(count);
  PostOrder(root, nil, [&](TYRNRBNode* node) { objects.push_back(node->object); });
  Empty();
  for (TYRNObject* o : objects)
    if (o) o->DestroyNow();
}

XOMContainer* TYRNRBTree::AddObjects(XOMContainer* container) const {
  if (!container) return nullptr;
  PostOrder(root, nil, [&](TYRNRBNode* node) { container->Add(node->object); });
  return container;
}

XOMBag* TYRNRBTree::GetObjects() const {
  XOMBag* bag = new XOMBag;
  AddObjects(bag);
  return bag;
}

void TYRNRBTree::DumpNode(FILE* file, const TYRNRBNode* node, int depth) const {
  if (node == nil) return;
  // Larger keys are printed first and each level is indented by four spaces, so the output reads
  // as the tree turned on its side with the root at the left.
  DumpNode(file, node->right, depth + 1);
  for (int i = 0; i < depth; ++i) std::fputs("    ", file);
  std::fprintf(file, "[%3d] %s %s\n", node->key, node->colour == TYRNRBNode::kRed ? "R" : "B",
               node->object ? node->object->GetNameRef() : "(null)");
  DumpNode(file, node->left, depth + 1);
}

void TYRNRBTree::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "(nCount=%d)\n", count);
  DumpNode(file, root, 0);
}

// ---- the matrix ----

TYRNMatrix::TYRNMatrix() : TYRNMatrix(nullptr, nullptr, 1, 1) {}

TYRNMatrix::TYRNMatrix(TYRNObject* parent, const char* name, int columns, int rows, bool whole)
    : TYRNObject(parent, name), wholeArray(whole) {
  mcRegisterTYRNClass("TYRNMatrix", "TYRNObject", nullptr);
  // The size comes first because NeedsTrees compares it with the dense part that SetSize chooses.
  SetSize(columns, rows);
  if (NeedsTrees()) columnTree = new TYRNRBTree(nullptr, "RBTree-Cols");
}

TYRNMatrix::~TYRNMatrix() {
  if (columnTree) {
    // The column tree's objects are the row trees, so this destroys those and leaves the stored
    // objects alone. The column tree's own destructor would free just its nodes.
    columnTree->DestroyContents();
    columnTree->DestroyNow();
  }
  std::free(dense);
}

void TYRNMatrix::SetSize(int newColumns, int newRows) {
  columns = newColumns < 0 ? 0 : newColumns;
  rows = newRows < 0 ? 0 : newRows;
  // A whole-array grid of 2000 x 500 has 1,000,000 cells, within the 1,048,576 allowed, and is
  // held entirely in the array. At 2000 x 600 it has 1,200,000 and falls back to the 100 x 100
  // corner with trees.
  if (wholeArray && int64_t{columns} * rows <= kDenseCells) {
    denseCols = columns;
    denseRows = rows;
  } else {
    denseCols = columns < kDenseSize ? columns : kDenseSize;
    denseRows = rows < kDenseSize ? rows : kDenseSize;
  }
  std::free(dense);
  // The extra element keeps the request above zero bytes for a matrix without columns or rows. The
  // cells start out null, meaning empty.
  dense = static_cast<TYRNObject**>(std::calloc(static_cast<size_t>(denseCols) * denseRows + 1, sizeof(TYRNObject*)));
}

template <class F>
void TYRNMatrix::ForEachOuterCell(F&& f) const {
  // Only a grid held whole in the array has such cells in it.
  for (int c = 0; c < denseCols; ++c)
    for (int r = c < kDenseSize ? kDenseSize : 0; r < denseRows; ++r)
      if (TYRNObject* o = dense[c + int64_t{r} * denseCols]) f(c, r, o);
}

TYRNObject* TYRNMatrix::Get(int column, int row) const {
  if (column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
  if (column < denseCols && row < denseRows) return dense[column + int64_t{row} * denseCols];
  // The column tree exists here: a position inside the matrix but outside the dense part is
  // possible only when NeedsTrees holds.
  TYRNRBTree* rowTree = static_cast<TYRNRBTree*>(columnTree->Find(column));
  return rowTree ? rowTree->Find(row) : nullptr;
}

TYRNObject* TYRNMatrix::Put(int column, int row, TYRNObject* object) {
  if (column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
  // The first Put sets the used range to its single cell, since ExpandBoundary could never raise a
  // minimum of -1. The range also grows when null is put, and emptying a cell does not shrink it.
  if (minUsedCol == -1 || maxUsedCol == -1 || minUsedRow == -1 || maxUsedRow == -1) {
    minUsedCol = maxUsedCol = column;
    minUsedRow = maxUsedRow = row;
  } else {
    ExpandBoundary(column, row, &minUsedCol, &minUsedRow, &maxUsedCol, &maxUsedRow);
  }
  if (column < denseCols && row < denseRows) {
    TYRNObject*& cell = dense[column + int64_t{row} * denseCols];
    TYRNObject* previous = cell;
    cell = object;
    return previous;
  }
  TYRNRBTree* rowTree = static_cast<TYRNRBTree*>(columnTree->Find(column));
  if (!object) {
    // Emptying a cell of a column without cells changes nothing, and makes
    // no row tree only to drop it again.
    if (!rowTree) return nullptr;
    TYRNObject* previous = rowTree->Remove(row);
    // A row tree without cells must not stay in the column tree, because IsColEmpty takes its
    // presence as proof that the column is in use.
    if (rowTree->GetCount() == 0) {
      columnTree->Remove(column);
      rowTree->DestroyNow();
    }
    return previous;
  }
  if (!rowTree) {
    char name[40];
    std::snprintf(name, sizeof name, "RBTree-Col-%d", column);
    rowTree = new TYRNRBTree(nullptr, name);
    columnTree->Insert(column, rowTree);
  }
  // The previous occupant, as for dense cells (Replace itself answers the
  // object stored).
  TYRNObject* previous = rowTree->Find(row);
  rowTree->Replace(row, object);
  return previous;
}

// Columns below 100 answer 0 even when they hold nothing. Without a column tree, a whole-array
// matrix of 150 x 50 answers 1 for column 200, while one of 80 x 80 answers 0.
int TYRNMatrix::IsColEmpty(int column) const {
  if (column < kDenseSize) return 0;
  if (column < denseCols) {
    for (int r = 0; r < denseRows; ++r)
      if (dense[column + int64_t{r} * denseCols]) return 0;
    return 1;
  }
  // A whole-array matrix answers for the columns beyond it as the trees of
  // a matrix of its size would.
  if (!columnTree) return wholeArray && (columns > kDenseSize || rows > kDenseSize) ? 1 : 0;
  return columnTree->Find(column) == nullptr;
}

void TYRNMatrix::EmptyTrees() {
  // The row trees go; what they held is the caller's.
  if (columnTree) columnTree->DestroyContents();
}

void TYRNMatrix::Resize(int newColumns, int newRows) {
  // An unchanged size returns before anything is dropped, so the stored objects stay in place.
  if (newColumns == columns && newRows == rows) return;
  SetSize(newColumns, newRows);
  EmptyTrees();
  if (NeedsTrees()) {
    if (!columnTree) columnTree = new TYRNRBTree(nullptr, "RBTree-Cols");
  } else if (columnTree) {
    // EmptyTrees has already destroyed the row trees; the column tree's destructor would not do
    // that.
    columnTree->DestroyNow();
    columnTree = nullptr;
  }
}

void TYRNMatrix::Empty() {
  for (int64_t i = 0; i < int64_t{denseCols} * denseRows; ++i) dense[i] = nullptr;
  EmptyTrees();
}

void TYRNMatrix::DestroyContents() {
  // Everything leaves the matrix first: a stored object may clear its own
  // cell as it goes. The top-left corner goes through the dispatcher, the
  // other cells at once.
  std::vector<TYRNObject*> deferred;
  ForEachCornerCell(dense, denseCols, denseRows, [&](int, int, TYRNObject* o) { deferred.push_back(o); });
  std::vector<TYRNObject*> immediate;
  ForEachOuterCell([&](int, int, TYRNObject* o) { immediate.push_back(o); });
  for (int64_t i = 0; i < int64_t{denseCols} * denseRows; ++i) dense[i] = nullptr;
  ForEachRowTree(columnTree, [&](TYRNRBTree* rowTree) {
    XOMBag* objects = rowTree->GetObjects();
    XOMIter it;
    for (XOMObject* e = it.Start(objects); e; e = it.Next()) immediate.push_back(static_cast<TYRNObject*>(e));
    delete objects;
  });
  // This destroys the row trees, so their objects had to be collected above. An object that clears
  // its own cell later finds no row tree, and Put returns without doing anything.
  if (columnTree) columnTree->DestroyContents();
  for (TYRNObject* o : deferred) o->Destroy();
  for (TYRNObject* o : immediate) o->DestroyNow();
}

XOMBag* TYRNMatrix::GetObjects() const {
  XOMBag* bag = new XOMBag;
  ForEachCornerCell(dense, denseCols, denseRows, [&](int, int, TYRNObject* o) { bag->Add(o); });
  ForEachOuterCell([&](int, int, TYRNObject* o) { bag->Add(o); });
  ForEachRowTree(columnTree, [&](TYRNRBTree* rowTree) { rowTree->AddObjects(bag); });
  return bag;
}

int TYRNMatrix::GetCount() const {
  int n = 0;
  // The array is scanned in full, while each row tree already knows its own count.
  for (int64_t i = 0; i < int64_t{denseCols} * denseRows; ++i) n += dense[i] != nullptr;
  ForEachRowTree(columnTree, [&](TYRNRBTree* rowTree) { n += rowTree->GetCount(); });
  return n;
}

void TYRNMatrix::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "<nCols=%d, nRows=%d>\n", columns, rows);
  for (int r = 0; r < denseRows && r < kDenseSize; ++r) {
    for (int c = 0; c < denseCols && c < kDenseSize; ++c) {
      std::fprintf(file, "(%d,%d) ", c, r);
      if (TYRNObject* o = dense[c + int64_t{r} * denseCols])
        o->Dump(file);
      else
        std::fputs("NULL\n", file);
    }
  }
  // Empty cells are printed as NULL in the corner only; beyond it just the filled ones appear.
  ForEachOuterCell([&](int c, int r, TYRNObject* o) {
    std::fprintf(file, "(%d,%d) ", c, r);
    o->Dump(file);
  });
  ForEachRowTree(columnTree, [&](TYRNRBTree* rowTree) { rowTree->Dump(file); });
}

// Each side is tested on its own: the box (3, 4) - (5, 6) with the point (7, 2) becomes (3, 2) -
// (7, 6).
void ExpandBoundary(int x, int y, int* minX, int* minY, int* maxX, int* maxY) {
  if (*minX > x) *minX = x;
  if (*minY > y) *minY = y;
  if (*maxX < x) *maxX = x;
  if (*maxY < y) *maxY = y;
}

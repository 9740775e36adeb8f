/*
 * Checks a matrix of object pointers and the balanced tree behind its sparse part. Cells in the
 * first 100 columns and rows sit in a dense array, and cells beyond live in one tree per column,
 * unless the matrix is made as a whole array. The trees are registered objects with names, so the
 * tests count them by name to see which storage a cell uses. A matrix does not own what it stores:
 * apart from DestroyContents, objects outlive it and the test destroys them. The tree is also run
 * against a std::map as a reference.
 */
#include "base/render/objects/tyrnmatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/xom/containers.h"
#include "render_testutil.h"

namespace tyrnmatrix_test {

using rendertest::DumpText;

namespace {

// Asks the registry for the trees with this name. The bag is the caller's to delete, and the
// objects it lists stay alive.
int CountLive(const char* name) {
  XOMBag* bag = GetTYRNRegistry()->GetMatchingObjects(name, "TYRNRBTree");
  int n = bag->GetCount();
  delete bag;
  return n;
}

TEST(TYRNMatrix, DenseAndSparseCells) {
  const int colsBefore = CountLive("RBTree-Cols");
  TYRNMatrix* small = new TYRNMatrix(nullptr, "Small", 100, 100);
  EXPECT_EQ(CountLive("RBTree-Cols"), colsBefore) << "100 x 100 is dense only";
  TYRNObject* pa = new TYRNObject(nullptr, "A");
  TYRNObject* pb = new TYRNObject(nullptr, "B");
  TYRNObject& a = *pa;
  TYRNObject& b = *pb;
  EXPECT_EQ(small->Put(99, 99, &a), nullptr);
  // Put answers the previous occupant. Null can mean that the cell was empty or, as with column -1
  // below, that the position lies outside and nothing was stored.
  EXPECT_EQ(small->Put(99, 99, &b), &a);
  EXPECT_EQ(small->Get(99, 99), &b);
  EXPECT_EQ(small->Get(100, 0), nullptr) << "outside the matrix";
  EXPECT_EQ(small->Put(-1, 0, &a), nullptr);
  EXPECT_EQ(small->GetCount(), 1);
  small->DestroyNow();

  // One column more than the dense part holds. Column 100 is the first beyond it, so its cell goes
  // to a tree named after the column.
  TYRNMatrix* wide = new TYRNMatrix(nullptr, "Wide", 101, 1);
  EXPECT_EQ(CountLive("RBTree-Cols"), colsBefore + 1);
  EXPECT_EQ(wide->Put(100, 0, &a), nullptr);
  EXPECT_EQ(CountLive("RBTree-Col-100"), 1) << "cell (100, 0) lives in a row tree";
  EXPECT_EQ(wide->Get(100, 0), &a);
  EXPECT_EQ(wide->Put(100, 0, &b), &a) << "replacing answers the previous occupant";
  EXPECT_EQ(wide->GetCount(), 1);
  wide->DestroyNow();
  EXPECT_EQ(CountLive("RBTree-Cols"), colsBefore);
  EXPECT_EQ(CountLive("RBTree-Col-100"), 0);
  pa->DestroyNow();
  pb->DestroyNow();
}

TEST(TYRNMatrix, EmptyingSparseCellsLeavesNoRowTreeAndKeepsTheUsedBox) {
  TYRNMatrix& m = *new TYRNMatrix(nullptr, "M", 200, 200);
  EXPECT_EQ(m.GetMinUsedCol(), -1);
  // Putting null into an empty sparse cell makes no tree, yet the position still counts for the
  // used box, which held -1 until now.
  EXPECT_EQ(m.Put(120, 7, nullptr), nullptr);
  EXPECT_EQ(CountLive("RBTree-Col-120"), 0);
  EXPECT_EQ(m.GetMinUsedCol(), 120) << "emptying a cell widens the box too";

  TYRNObject& a = *new TYRNObject(nullptr, "A");
  m.Put(150, 3, &a);
  EXPECT_EQ(m.IsColEmpty(150), 0);
  // Removing the last cell of column 150 also deletes its tree. The box does not shrink: it stays
  // at columns 120 to 150 and rows 3 to 7 although the count is 0.
  EXPECT_EQ(m.Put(150, 3, nullptr), &a);
  EXPECT_EQ(m.IsColEmpty(150), 1);
  EXPECT_EQ(m.IsColEmpty(5), 0) << "dense columns are never reported empty";
  EXPECT_EQ(m.GetCount(), 0);
  EXPECT_EQ(m.GetMinUsedCol(), 120);
  EXPECT_EQ(m.GetMaxUsedCol(), 150);
  EXPECT_EQ(m.GetMinUsedRow(), 3);
  EXPECT_EQ(m.GetMaxUsedRow(), 7);
  EXPECT_EQ(CountLive("RBTree-Col-150"), 0);
  m.DestroyNow();
  a.DestroyNow();
}

TEST(TYRNMatrix, ObjectsCountResizeAndEmptyNeverDestroy) {
  TYRNMatrix* m = new TYRNMatrix(nullptr, "M", 300, 300);
  std::vector<TYRNObject*> objects;
  // The first three cells lie in the dense part and the other four outside it, two of them sharing
  // column 250. Column 3 is dense too, but row 299 makes its cell sparse.
  const int cells[][2] = {{0, 0}, {99, 0}, {0, 1}, {250, 3}, {250, 260}, {101, 0}, {3, 299}};
  for (auto& c : cells) {
    objects.push_back(new TYRNObject(nullptr, "O"));
    m->Put(c[0], c[1], objects.back());
  }
  EXPECT_EQ(m->GetCount(), 7);
  XOMBag* bag = m->GetObjects();
  EXPECT_EQ(bag->GetCount(), 7);
  // Dense objects come first, row 0 from column 0 up.
  XOMIter it;
  EXPECT_EQ(it.Start(bag), objects[0]);
  EXPECT_EQ(it.Next(), objects[1]);
  EXPECT_EQ(it.Next(), objects[2]);
  delete bag;

  m->Empty();
  EXPECT_EQ(m->GetCount(), 0);
  EXPECT_EQ(m->GetMaxUsedCol(), 250);
  m->Put(250, 3, objects[3]);
  m->Resize(300, 300);
  EXPECT_EQ(m->Get(250, 3), objects[3]) << "same size: nothing changes";
  // A real change of size drops the contents, whereas the call before it with equal sizes kept
  // them. The stored objects themselves stay alive.
  m->Resize(50, 50);
  EXPECT_EQ(m->GetCount(), 0);
  EXPECT_EQ(m->GetNumCols(), 50);
  m->Put(49, 49, objects[0]);
  EXPECT_EQ(m->Get(49, 49), objects[0]);
  // Growing past 100 columns again has to bring the sparse storage back after the matrix was dense
  // only.
  m->Resize(120, 10);
  m->Put(110, 9, objects[1]);
  EXPECT_EQ(m->Get(110, 9), objects[1]);
  for (TYRNObject* o : objects) EXPECT_TRUE(GetTYRNRegistry()->Verify(o, nullptr));
  m->DestroyNow();
  for (TYRNObject* o : objects) {
    EXPECT_TRUE(GetTYRNRegistry()->Verify(o, nullptr)) << "the matrix owns nothing it stores";
    o->DestroyNow();
  }
}

TEST(TYRNMatrix, DestroyContentsDefersDenseObjectsOnly) {
  TYRNMatrix* m = new TYRNMatrix(nullptr, "M", 150, 150);
  TYRNObject* dense = new TYRNObject(nullptr, "Dense");
  TYRNObject* sparse = new TYRNObject(nullptr, "Sparse");
  m->Put(1, 1, dense);
  m->Put(140, 140, sparse);
  m->DestroyContents();
  EXPECT_FALSE(GetTYRNRegistry()->Verify(sparse, nullptr)) << "deleted at once";
  EXPECT_TRUE(GetTYRNRegistry()->Verify(dense, nullptr)) << "waits for the dispatcher";
  EXPECT_EQ(m->GetCount(), 0);
  // Runs the deletions that DestroyContents put off. Until then the dense object is gone from the
  // matrix but still registered.
  rendertest::RunDeferredDeletions();
  EXPECT_FALSE(GetTYRNRegistry()->Verify(dense, nullptr));
  m->DestroyNow();
}

// A whole-array matrix answers as the tree matrix does: cells, emptiness of
// columns, the order objects are listed in, and which ones wait for the
// dispatcher when destroyed.
TEST(TYRNMatrix, WholeArrayMatchesTheTrees) {
  TYRNMatrix* trees = new TYRNMatrix(nullptr, "Trees", 230, 170);
  TYRNMatrix* whole = new TYRNMatrix(nullptr, "Whole", 230, 170, true);
  // Counted before the first Put, so that the single tree for column 150 shows up as a difference
  // of one between the two matrices.
  const int colsBefore = CountLive("RBTree-Col-150");
  std::vector<TYRNObject*> objects;
  // Cell (150, 2) comes twice: the last object replaces the third, and both matrices must answer
  // the same previous occupant.
  const int cells[][2] = {{0, 0}, {99, 99}, {150, 2}, {3, 120}, {229, 169}, {150, 160}, {100, 0}, {5, 5}, {150, 2}};
  for (auto& c : cells) {
    objects.push_back(new TYRNObject(nullptr, "O"));
    EXPECT_EQ(trees->Put(c[0], c[1], objects.back()), whole->Put(c[0], c[1], objects.back()));
  }
  EXPECT_EQ(trees->Put(3, 120, nullptr), whole->Put(3, 120, nullptr));
  EXPECT_EQ(CountLive("RBTree-Col-150"), colsBefore + 1) << "only the tree matrix makes row trees";
  // The loops run one step past each edge, so positions outside the matrix are compared as well.
  for (int c = -1; c <= 230; ++c) {
    ASSERT_EQ(trees->IsColEmpty(c), whole->IsColEmpty(c)) << c;
    for (int r = -1; r <= 170; ++r) ASSERT_EQ(trees->Get(c, r), whole->Get(c, r)) << c << "," << r;
  }
  EXPECT_EQ(trees->GetCount(), whole->GetCount());
  // The same objects, those of the top-left corner first and in the same
  // order (the trees list theirs in an order of their own).
  auto listed = [](TYRNMatrix* m) {
    std::vector<XOMObject*> all;
    XOMBag* bag = m->GetObjects();
    XOMIter it;
    for (XOMObject* o = it.Start(bag); o; o = it.Next()) all.push_back(o);
    delete bag;
    return all;
  };
  std::vector<XOMObject*> a = listed(trees), b = listed(whole);
  ASSERT_EQ(a.size(), b.size());
  // The corner is listed row by row: (0, 0), (5, 5), (99, 99), which are objects 0, 7 and 1 in the
  // order they were put.
  EXPECT_EQ(std::vector<XOMObject*>(a.begin(), a.begin() + 3),
            (std::vector<XOMObject*>{objects[0], objects[7], objects[1]}));
  EXPECT_EQ(std::vector<XOMObject*>(b.begin(), b.begin() + 3),
            (std::vector<XOMObject*>{objects[0], objects[7], objects[1]}));
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  // Both matrices hold the same objects. The first is emptied beforehand, so it keeps no pointers
  // to what the second destroys.
  trees->Empty();
  whole->DestroyContents();
  EXPECT_TRUE(GetTYRNRegistry()->Verify(objects[0], nullptr)) << "the corner waits for the dispatcher";
  EXPECT_FALSE(GetTYRNRegistry()->Verify(objects[8], nullptr)) << "other cells go at once";
  rendertest::RunDeferredDeletions();
  EXPECT_FALSE(GetTYRNRegistry()->Verify(objects[0], nullptr));
  trees->DestroyNow();
  whole->DestroyNow();
}

TEST(TYRNMatrix, ExpandBoundary) {
  // A minimum above its maximum stands for an empty box. The first point, (5, 7), then replaces
  // both ends, and (9, 2) moves just the right and the lower bound.
  int minX = 10, minY = 10, maxX = 0, maxY = 0;
  ExpandBoundary(5, 7, &minX, &minY, &maxX, &maxY);
  EXPECT_EQ(std::vector<int>({minX, minY, maxX, maxY}), std::vector<int>({5, 7, 5, 7}));
  ExpandBoundary(9, 2, &minX, &minY, &maxX, &maxY);
  EXPECT_EQ(std::vector<int>({minX, minY, maxX, maxY}), std::vector<int>({5, 2, 9, 7}));
}

// Keys of the tree view, in the order printed, and the deepest depth.
void ReadTreeView(const std::string& dump, std::vector<int>* keys, int* depth) {
  std::istringstream in(dump);
  std::string line;
  *depth = 0;
  while (std::getline(in, line)) {
    // A node line is indented four spaces per level, so a bracket at column 8 means depth 2. Lines
    // without a bracketed key are skipped.
    size_t bracket = line.find('[');
    if (bracket == std::string::npos || line.find("] ") == std::string::npos) continue;
    keys->push_back(std::stoi(line.substr(bracket + 1)));
    *depth = std::max(*depth, static_cast<int>(bracket / 4));
  }
}

TEST(TYRNRBTree, InsertRemoveReplaceAgainstAMap) {
  TYRNRBTree* tree = new TYRNRBTree(nullptr, "T");
  std::vector<TYRNObject*> pool;
  for (int i = 0; i < 8; ++i) pool.push_back(new TYRNObject(nullptr, "P"));
  std::map<int, TYRNObject*> reference;
  std::mt19937 rng(7);
  for (int step = 0; step < 4000; ++step) {
    // Keys run from -100 to 499, negative ones included. With 4000 steps on 600 keys, duplicates
    // and removals of present keys come up often. The cast precedes the subtraction to keep it
    // signed.
    int key = static_cast<int>(rng() % 600) - 100;
    TYRNObject* o = pool[rng() % pool.size()];
    switch (rng() % 3) {
      case 0: {
        int inserted = tree->Insert(key, o);
        EXPECT_EQ(inserted, reference.count(key) ? 0 : 1);
        // emplace leaves an existing key alone, just as Insert does when it answers 0.
        reference.emplace(key, o);
        break;
      }
      case 1: {
        auto found = reference.find(key);
        EXPECT_EQ(tree->Remove(key), found == reference.end() ? nullptr : found->second);
        if (found != reference.end()) reference.erase(found);
        break;
      }
      default: {
        bool present = reference.count(key) != 0;
        // Replace stores the object in both cases. The answer tells them apart: the new object if
        // the key was there, null if it was added.
        EXPECT_EQ(tree->Replace(key, o), present ? o : nullptr);
        reference[key] = o;
      }
    }
  }
  ASSERT_EQ(tree->GetCount(), static_cast<int>(reference.size()));
  for (auto& [key, o] : reference) EXPECT_EQ(tree->Find(key), o);
  EXPECT_EQ(tree->Find(100000), nullptr);

  std::vector<int> keys;
  int depth = 0;
  ReadTreeView(DumpText(tree), &keys, &depth);
  std::vector<int> expected;
  for (auto it = reference.rbegin(); it != reference.rend(); ++it) expected.push_back(it->first);
  EXPECT_EQ(keys, expected) << "the view prints the largest key first";
  // A red-black tree with n nodes is at most 2 * log2(n + 1) levels high. The root counts as depth
  // 0 here, so the limit holds with room to spare.
  EXPECT_LE(depth, 2 * std::log2(reference.size() + 1)) << "the tree stays balanced";

  XOMBag* bag = tree->GetObjects();
  EXPECT_EQ(bag->GetCount(), tree->GetCount());
  delete bag;
  tree->Empty();
  EXPECT_EQ(tree->GetCount(), 0);
  tree->DestroyNow();
  for (TYRNObject* o : pool) o->DestroyNow();
}

TEST(TYRNRBTree, DuplicateInsertKeepsTheFirstAndDumpShowsTheTree) {
  TYRNRBTree* tree = new TYRNRBTree(nullptr, "T");
  TYRNObject& a = *new TYRNObject(nullptr, "A");
  TYRNObject& b = *new TYRNObject(nullptr, "B");
  TYRNObject& c = *new TYRNObject(nullptr, "C");
  EXPECT_EQ(tree->Insert(2, &b), 1);
  EXPECT_EQ(tree->Insert(1, &a), 1);
  EXPECT_EQ(tree->Insert(3, &c), 1);
  EXPECT_EQ(tree->Insert(2, &a), 0);
  EXPECT_EQ(tree->Find(2), &b);
  std::string dump = DumpText(tree);
  // The larger key is printed above its parent and the smaller below, each one level in. The
  // letter after the key is the node's colour, black for the root and red for its children,
  // followed by the object's name.
  EXPECT_NE(dump.find("(nCount=3)\n    [  3] R C\n[  2] B B\n    [  1] R A\n"), std::string::npos) << dump;
  tree->DestroyNow();
  for (TYRNObject* o : {&a, &b, &c}) o->DestroyNow();
}

}  // namespace

}  // namespace tyrnmatrix_test

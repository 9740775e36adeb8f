/*
 * Exercises the XOM arrays, bag, linked list and tree, mostly with Items that live on the stack or
 * in a vector. Order checks go largely through Elements, which walks a container with XOMIter;
 * Keys turns that walk into integers for the tree tests, and DumpText captures printed output. The
 * containers hold bare pointers, so items must keep their addresses while a test uses them, which
 * is why vectors of items reserve their full size before filling. Items made with new are the ones
 * handed to DestroyContents.
 */
#include "base/xom/containers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/xom/linkedlist.h"
#include "base/xom/tree.h"

#include "testsupport.h"

namespace containers_test {

namespace {

// An element with an integer key, a name, and a counter of deletions.
class Item : public XOMObject {
 public:
  // Both name and deaths are borrowed pointers and must outlive the item. Validate hands valid
  // back as it is, so 0 makes an item that fails validation.
  explicit Item(int k, const char* n = "", int* deaths = nullptr, int valid = 1)
      : key(k), name(n), deaths(deaths), valid(valid) {}
  ~Item() override {
    if (deaths) ++*deaths;
  }
  const char* GetClassName() const override { return "Item"; }
  XOMKey Key() const override { return XOMKey(key); }
  int Validate() const override { return valid; }
  void Dump(FILE* f) const override { std::fprintf(f, "<%s>", name); }
  int key;
  const char* name;
  int* deaths;
  int valid;
};

class Unkeyed : public XOMObject {
 public:
  const char* GetClassName() const override { return "Unkeyed"; }
};

// The walk ends at the first null it is given, so a list holding a null element is cut short
// there. Empty array slots are passed over by the iterator: with x alone at index 10 the result is
// {&x}.
std::vector<XOMObject*> Elements(const XOMContainer& c) {
  std::vector<XOMObject*> out;
  XOMIter it(&c);
  for (XOMObject* e = it.Current(); e; e = it.Next()) out.push_back(e);
  return out;
}

std::string DumpText(const XOMObject& o) {
  return WrittenText([&](FILE* f) { o.Dump(f); });
}

class ProbeArray : public XOMArray {
 public:
  int Capacity() const { return capacity; }
  bool HasStorage() const { return slots != nullptr; }
};

// Follows the qsort convention: a and b point at slots that hold item pointers, hence the double
// indirection. Subtracting two comparisons yields -1, 0 or 1 and cannot overflow, as x->key -
// y->key could.
int ByKey(const void* a, const void* b) {
  const Item* x = *static_cast<Item* const*>(a);
  const Item* y = *static_cast<Item* const*>(b);
  return (x->key > y->key) - (x->key < y->key);
}

TEST(XOMArrayTest, GrowthNullsAndFreeing) {
  ProbeArray a;
  Item x(1);
  a.Add(nullptr);
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.Capacity(), 0);
  std::vector<int> caps;
  std::vector<Item> items;
  items.reserve(12);
  for (int i = 0; i < 12; ++i) items.emplace_back(i);
  for (int i = 0; i < 12; ++i) {
    a.Add(&items[i]);
    // Notes a capacity only when it changes: items 1 to 5 fit in 5 slots, the 6th raises it to 11
    // and the 12th to 19.
    if (caps.empty() || caps.back() != a.Capacity()) caps.push_back(a.Capacity());
  }
  EXPECT_EQ(caps, (std::vector<int>{5, 11, 19}));
  a.Empty();
  EXPECT_EQ(a.Capacity(), 0);

  a.Add(&x);
  EXPECT_EQ(a.Remove(&x), 1);
  EXPECT_FALSE(a.HasStorage());
  EXPECT_EQ(a.GetMaxIndex(), 0);
  EXPECT_EQ(a.Remove(&x), 0);
}

TEST(XOMArrayTest, SetAtInsertAtAndHoles) {
  XOMArray a;
  Item x(1), y(2), z(3);
  a.SetAt(10, &x);
  // The maximum index is one past the last used slot, so an element at 10 gives 11, while the
  // count covers non-null slots only.
  EXPECT_EQ(a.GetMaxIndex(), 11);
  EXPECT_EQ(a.GetCount(), 1);
  EXPECT_EQ(Elements(a), (std::vector<XOMObject*>{&x}));
  EXPECT_EQ(a[-1], nullptr);
  EXPECT_EQ(a[1000], nullptr);
  a.SetAt(10, &y);  // replaces: count stays
  EXPECT_EQ(a.GetCount(), 1);
  a.InsertAt(0, &z);  // shifts y to 11
  EXPECT_EQ(a[0], &z);
  EXPECT_EQ(a[11], &y);
  EXPECT_EQ(a.GetIndex(&y), 11);
  EXPECT_EQ(a.GetMaxIndex(), 12);
  a.Pack();
  EXPECT_EQ(a[1], &y);
  EXPECT_EQ(a.GetMaxIndex(), 2);
  a.InsertAt(5, &x);  // beyond the end: used becomes 6
  EXPECT_EQ(a.GetMaxIndex(), 6);
  EXPECT_EQ(Elements(a), (std::vector<XOMObject*>{&z, &y, &x}));
}

TEST(XOMArrayTest, RemoveMiddleKeepsOrPacksIndices) {
  Item a(1), b(2), c(3);
  XOMArray arr;
  XOMPackedArray packed;
  // The cast gives both list entries one type; with two different pointer types the loop could not
  // deduce its initializer list.
  for (XOMArray* x : {&arr, static_cast<XOMArray*>(&packed)}) {
    x->Add(&a);
    x->Add(&b);
    x->Add(&c);
    EXPECT_EQ(x->Remove(&b), 1);
    EXPECT_EQ(x->GetCount(), 2);
  }
  EXPECT_EQ(arr.GetIndex(&a), 0);
  EXPECT_EQ(arr.GetIndex(&c), 2);
  EXPECT_EQ(arr[1], nullptr);
  EXPECT_EQ(packed.GetIndex(&c), 1);
  EXPECT_EQ(packed.GetMaxIndex(), 2);
  // A hole is reused by Add only once it trails.
  arr.Remove(&c);
  arr.Add(&b);
  // With c gone, slots 1 and 2 both trail, so the end falls back to 1 and b lands there instead of
  // at 3.
  EXPECT_EQ(arr.GetIndex(&b), 1);
}

// Emptying from the front, one removal and pack at a time (how a parent
// lets its children go in order), keeps the rest in order at indices from
// 0, and the array grows, inserts, reverses and copies as before after it.
TEST(XOMArrayTest, PackingAfterFrontRemovals) {
  std::vector<Item> items;
  items.reserve(40);
  for (int i = 0; i < 40; ++i) items.emplace_back(i);
  ProbeArray a;
  for (Item& item : items) a.Add(&item);
  const int capacity = a.Capacity();
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(a[0], &items[i]);
    a.Remove(&items[i]);
    a.Pack();
    // Round i leaves 39 - i elements at indices 0 to 38 - i. After round 0 that is 39 elements,
    // with items[39] at index 38 and index 39 reading as null.
    ASSERT_EQ(a.GetCount(), 39 - i);
    ASSERT_EQ(a.GetMaxIndex(), 39 - i);
    ASSERT_EQ(a[39 - i - 1], &items[39]);
    ASSERT_EQ(a[39 - i], nullptr);
  }
  EXPECT_EQ(a.GetIndex(&items[35]), 5);
  // A hole in the middle packs as before.
  a.Remove(&items[32]);
  a.Pack();
  EXPECT_EQ(a.GetIndex(&items[33]), 2);
  // Growing again takes back the slots given up in front first.
  for (int i = 0; i < 30; ++i) a.Add(&items[i]);
  // Nine elements were left and 30 came back. These 39 fit the room made for 40, so a larger
  // capacity would mean the front slots were lost.
  EXPECT_EQ(a.Capacity(), capacity);
  EXPECT_EQ(a.GetCount(), 39);
  EXPECT_EQ(a[9], &items[0]);
  a.InsertAt(0, &items[32]);
  // After the shift items[29] already sits at 39, so this stores it a second time. Duplicates
  // count separately: 39 + 1 + 1 = 41.
  a.SetAt(45, &items[29]);
  EXPECT_EQ(a[0], &items[32]);
  EXPECT_EQ(a[10], &items[0]);
  EXPECT_EQ(a[45], &items[29]);
  a.Reverse();
  EXPECT_EQ(a[0], &items[29]);
  EXPECT_EQ(a.GetCount(), 41);
  XOMArray copy(a);
  EXPECT_EQ(Elements(copy), Elements(a));
  // Emptied from the front to the last element: nothing is left to free.
  while (a.GetCount() > 0) {
    a.Remove(a[0]);
    a.Pack();
  }
  EXPECT_FALSE(a.HasStorage());
}

TEST(XOMArrayTest, SortReverseAndCopies) {
  // The fixed seed repeats the same keys on every run. With 20 possible values, 257 items must
  // share some; only keys are compared, so no order among equal items is required.
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 3, 10, 257}) {
    std::vector<Item> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) items.emplace_back(static_cast<int>(rng() % 20));
    XOMArray a, b;
    for (Item& it : items) {  // leaving holes
      // Inserting one past the end leaves a hole before each item: the first lands at 1, the next
      // at 3. Sorting has to close these holes, which the maximum index of n confirms for a.
      a.InsertAt(a.GetMaxIndex() + 1, &it);
      b.InsertAt(b.GetMaxIndex() + 1, &it);
    }
    a.Sort(ByKey);
    b.StandartSort(ByKey);
    EXPECT_EQ(a.GetMaxIndex(), n);
    std::vector<int> got, want, viaRuntime;
    for (XOMObject* e : Elements(a)) got.push_back(static_cast<Item*>(e)->key);
    for (XOMObject* e : Elements(b)) viaRuntime.push_back(static_cast<Item*>(e)->key);
    for (Item& it : items) want.push_back(it.key);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << n;
    EXPECT_EQ(viaRuntime, want) << n;

    a.Reverse();
    got.clear();
    for (XOMObject* e : Elements(a)) got.push_back(static_cast<Item*>(e)->key);
    std::reverse(want.begin(), want.end());
    EXPECT_EQ(got, want) << n;
  }

  Item x(1), y(2);
  XOMArray a;
  a.SetAt(3, &x);
  a.SetAt(7, &y);
  XOMArray b(a);
  // Copying closes holes: x goes from 3 to 0 and y from 7 to 1.
  EXPECT_EQ(b.GetIndex(&y), 1);
  XOMArray c;
  c.Add(&y);
  // Assignment replaces what c held; if it appended, y would come up twice.
  c = a;
  EXPECT_EQ(Elements(c), (std::vector<XOMObject*>{&x, &y}));
}

TEST(XOMArrayTest, DestroyContentsDeletesOnce) {
  int deaths = 0;
  XOMArray a;
  a.Add(new Item(1, "", &deaths));
  a.SetAt(5, new Item(2, "", &deaths));
  a.DestroyContents();
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(a.GetCount(), 0);

  XOMBag bag;
  bag.Add(new Item(1, "", &deaths));
  bag.Add(new Item(2, "", &deaths));
  bag.DestroyContents();
  EXPECT_EQ(deaths, 4);
  EXPECT_TRUE(bag.IsEmpty());
}

TEST(XOMBagTest, RemovalMovesLastIntoPlace) {
  Item a(1), b(2), c(3), d(4);
  XOMBag bag;
  for (Item* x : {&a, &b, &c, &d}) bag.Add(x);
  EXPECT_EQ(Elements(bag), (std::vector<XOMObject*>{&a, &b, &c, &d}));
  // The last element d fills the place of a while b and c stay put, so a bag gives up insertion
  // order on removal.
  EXPECT_EQ(bag.Remove(&a), 1);
  EXPECT_EQ(Elements(bag), (std::vector<XOMObject*>{&d, &b, &c}));
  EXPECT_EQ(bag.Remove(&a), 0);
  EXPECT_TRUE(bag.IsMember(&c));
  XOMBag copy(bag);
  EXPECT_EQ(Elements(copy), (std::vector<XOMObject*>{&d, &b, &c}));
  bag.Empty();
  EXPECT_TRUE(bag.IsEmpty());
  EXPECT_EQ(Elements(bag), std::vector<XOMObject*>{});
}

TEST(XOMContainerTest, ValidateDumpAndAddContainer) {
  Item a(1, "a"), b(2, "b", nullptr, 0), c(3, "c");
  XOMBag bag;
  bag.Add(&a);
  bag.Add(&c);
  EXPECT_EQ(bag.Validate(), 1);
  bag.Add(&b);
  EXPECT_EQ(bag.Validate(), 0);
  EXPECT_EQ(DumpText(bag), "XOMBag:\n<a><c><b>");

  XOMArray arr;
  arr.AddContainer(bag);
  arr.Remove(&c);
  // An array prints a header with the index for each element and nothing for the hole that c left
  // at 1; a bag prints a single header.
  EXPECT_EQ(DumpText(arr), "XOMArray[0]:<a>XOMArray[2]:<b>");
}

TEST(XOMLinkedListTest, OrderNodesAndDump) {
  Item x(1, "x"), y(2, "y"), z(3, "z");
  XOMLinkedList list;
  EXPECT_EQ(list.StartNode(), list.EndNode());
  list.Prepend(&x);
  list.Append(&y);
  EXPECT_EQ(Elements(list), (std::vector<XOMObject*>{&x, &y}));
  list.Insert(&z, list.Find(&y));
  // Insert places an element before the given node, so the end node means appending. Null is
  // stored and counted here, whereas an array's Add ignores it.
  list.Insert(nullptr, list.EndNode());
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(DumpText(list), "nCount=4\n<x>\n<z>\n<y>\nNULL\n");
  // Iteration stops at the null element.
  EXPECT_EQ(Elements(list), (std::vector<XOMObject*>{&x, &z, &y}));
  EXPECT_EQ(list.Remove(&z), 1);
  EXPECT_EQ(list.Remove(&z), 0);
  EXPECT_FALSE(list.IsMember(&z));
  list.Remove(list.StartNode());
  EXPECT_EQ(list.StartNode()->element, &y);
  list.Empty();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.StartNode(), list.EndNode());
}

std::vector<int> Keys(const XOMContainer& c) {
  std::vector<int> out;
  for (XOMObject* e : Elements(c)) out.push_back(static_cast<Item*>(e)->key);
  return out;
}

TEST(XOMTreeTest, OrdersByKeyAndRemovesNodes) {
  Item i3(3), i1(1), i2(2), i0(0);
  XOMTree t;
  EXPECT_EQ(DumpText(t), "XOMTree:\n");
  for (Item* x : {&i3, &i1, &i2}) t.Add(x);
  EXPECT_EQ(Keys(t), (std::vector<int>{1, 2, 3}));
  t.Add(&i0);
  // 3 has no right child: its left subtree (1 with 0 and 2) stays.
  EXPECT_EQ(t.Remove(&i3), 1);
  EXPECT_EQ(Keys(t), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(t.Remove(&i3), 0);
  EXPECT_TRUE(t.IsMember(&i2));
  EXPECT_EQ(t.GetCount(), 3);

  // Unkeyed elements chain to the right in insertion order.
  Unkeyed u[3];
  XOMTree chain;
  for (Unkeyed& e : u) chain.Add(&e);
  EXPECT_EQ(Elements(chain), (std::vector<XOMObject*>{&u[0], &u[1], &u[2]}));
  chain.Empty();
  EXPECT_TRUE(chain.IsEmpty());
}

TEST(XOMTreeTest, RandomAddRemoveKeepsOrder) {
  std::mt19937 rng(11);
  std::vector<Item> items;
  items.reserve(400);
  for (int i = 0; i < 400; ++i) items.emplace_back(static_cast<int>(rng() % 100));
  XOMTree t;
  // Holds the key of each item still in the tree, repeats included, since 400 items share at most
  // 100 keys.
  std::vector<int> model;
  for (Item& it : items) {
    t.Add(&it);
    model.push_back(it.key);
  }
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t n = 0; n < order.size(); ++n) {
    Item& it = items[order[n]];
    ASSERT_EQ(t.Remove(&it), 1);
    // Erases one occurrence of the key. The search cannot miss, because each item was pushed once
    // and order visits each index once.
    model.erase(std::find(model.begin(), model.end(), it.key));
    if (n % 37 == 0) {
      std::vector<int> sorted = model;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(Keys(t), sorted);
      ASSERT_EQ(t.GetCount(), static_cast<int>(model.size()));
    }
  }
  EXPECT_TRUE(t.IsEmpty());
}

}  // namespace

}  // namespace containers_test

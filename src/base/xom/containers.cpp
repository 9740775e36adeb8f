// The container defaults built on iteration (validate, dump, empty, destroy contents), the iterator, and the array
// with holes (packing, two sorts, reversal), the packed array that fills a hole with its last slot, and the bag.
#include "base/xom/containers.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/low/sorting.h"

// ---- XOMContainer ----

int XOMContainer::Validate() const {
  XOMIter it;
  // Only a result of exactly 1 counts as valid, and the first other result ends the walk. An empty
  // container is valid.
  for (XOMObject* e = it.Start(this); e; e = it.Next())
    if (e->Validate() != 1) return 0;
  return 1;
}

void XOMContainer::Dump(FILE* file) const {
  std::fprintf(file, "%s:\n", GetClassName());
  XOMIter it;
  for (XOMObject* e = it.Start(this); e; e = it.Next()) e->Dump(file);
}

void XOMContainer::DestroyIterator(XOMIter&) const {}

void XOMContainer::Empty() {
  // The walk starts again after each removal because Remove may shift the remaining elements.
  // Remove must really take the element out, or the loop would not end.
  XOMIter it;
  while (XOMObject* e = it.Start(this)) Remove(e);
}

void XOMContainer::DestroyContents() {
  XOMIter it;
  // Elements are deleted while the container still holds them, so Next must not read the one just
  // deleted and Empty may handle only addresses. An element held twice would be deleted twice.
  for (XOMObject* e = it.Start(this); e; e = it.Next()) delete e;
  Empty();
}

void XOMContainer::AddContainer(const XOMContainer& other) {
  XOMIter it;
  for (XOMObject* e = it.Start(&other); e; e = it.Next()) Add(e);
}

// ---- XOMIter ----

XOMObject* XOMIter::Start(const XOMContainer* container) {
  // A null container restarts the walk on the previous target.
  if (container) target = container;
  current = target ? target->Start(*this) : nullptr;
  return current;
}

XOMObject* XOMIter::Next() {
  current = target ? target->Next(*this) : nullptr;
  return current;
}

// ---- XOMArray ----

XOMArray::XOMArray(const XOMContainer& other) {
  int n = other.GetCount();
  if (n > 0) {
    slots = static_cast<XOMObject**>(std::calloc(n, sizeof(XOMObject*)));
    capacity = n;
  }
  XOMIter it;
  // Iteration skips holes, so the copy is packed. The capacity test guards the block should the
  // walk yield more than GetCount announced.
  for (XOMObject* e = it.Start(&other); e && used < capacity; e = it.Next()) slots[used++] = e;
  count = used;
}

XOMArray& XOMArray::operator=(const XOMArray& other) {
  if (this == &other) return *this;
  Empty();
  XOMIter it;
  for (XOMObject* e = it.Start(&other); e; e = it.Next()) Add(e);
  return *this;
}

// The allocated block begins head slots before slots, so that address is the one to free. The
// elements themselves are not deleted.
XOMArray::~XOMArray() { std::free(slots - head); }

// Makes slot n exist: n is an index, so the capacity must end up greater than n. New slots are
// zeroed, since the other methods rely on slots from used up to capacity being null.
void XOMArray::ExpandToHold(int n) {
  if (n < capacity) return;
  if (head > 0) {
    // The slots a pack dropped in front are taken back before growing.
    XOMObject** base = slots - head;
    // With head 3 and capacity 7 the elements move back three places and ten slots are available.
    // This must come before realloc, which accepts only the start of the block.
    std::memmove(base, slots, sizeof(XOMObject*) * capacity);
    std::memset(base + capacity, 0, sizeof(XOMObject*) * head);
    slots = base;
    capacity += head;
    head = 0;
    if (n < capacity) return;
  }
  // Growing by a factor keeps repeated adding cheap; the 5 gets an empty array started, so
  // capacity goes from 0 to 5 and then to 11.
  int grown = static_cast<int>(n * 1.3 + 5);
  slots = static_cast<XOMObject**>(std::realloc(slots, sizeof(XOMObject*) * grown));
  std::memset(slots + capacity, 0, sizeof(XOMObject*) * (grown - capacity));
  capacity = grown;
}

void XOMArray::FreeSlots() {
  std::free(slots - head);
  slots = nullptr;
  count = capacity = used = head = 0;
}

void XOMArray::TrimUsed() {
  while (used > 0 && !slots[used - 1]) --used;
}

void XOMArray::Add(XOMObject* element) {
  if (!element) return;
  if (used == capacity) ExpandToHold(used);
  // Holes at the end are given up first, so the new element follows the last real one.
  TrimUsed();
  slots[used++] = element;
  ++count;
}

void XOMArray::InsertAt(int index, XOMObject* element) {
  if (index < 0) return;
  // Shifting needs one free slot beyond used, and inserting past the end needs the slot at index
  // itself. Slots skipped in the latter case stay null as holes.
  ExpandToHold(used > index ? used : index);
  if (index < used) {
    std::memmove(slots + index + 1, slots + index, sizeof(XOMObject*) * (used - index));
    used = used + 1;
  } else {
    used = index + 1;
  }
  slots[index] = element;
  if (element) ++count;
}

void XOMArray::SetAt(int index, XOMObject* element) {
  if (index < 0) return;
  ExpandToHold(index);
  // count tracks elements, not slots, so the old element leaves it before the new one enters;
  // setting null makes a hole.
  if (slots[index]) --count;
  slots[index] = element;
  if (element) ++count;
  if (used < index + 1) used = index + 1;
}

XOMObject* XOMArray::operator[](int index) const {
  // Checking against capacity is enough, as slots beyond used are null.
  if (index < 0 || index >= capacity) return nullptr;
  return slots[index];
}

int XOMArray::GetIndex(XOMObject* element) const {
  for (int i = 0; i < used; ++i)
    if (slots[i] == element) return i;
  return -1;
}

int XOMArray::GetMaxIndex() {
  TrimUsed();
  return used;
}

int XOMArray::Remove(XOMObject* element) {
  int i = GetIndex(element);
  if (i < 0) return 0;
  // Leaves a hole instead of closing up, so the other elements keep their indexes and a running
  // iterator keeps its place. Removing the last element releases the block.
  slots[i] = nullptr;
  if (--count == 0) FreeSlots();
  return 1;
}

void XOMArray::Empty() { FreeSlots(); }

void XOMArray::DestroyContents() {
  for (int i = 0; i < used; ++i) delete slots[i];
  FreeSlots();
}

void XOMArray::Pack() {
  // Holes only in front (the first elements removed one after another, as
  // when a parent's children go in order) move the start of the slots
  // instead of every element, so that emptying an array from the front
  // stays linear.
  int lead = 0;
  while (lead < used && !slots[lead]) ++lead;
  // The test holds when no hole follows the first element. With two holes, then C and D, used is 4
  // and count is 2, so slots moves up by two and head grows by two.
  if (lead > 0 && used - lead == count) {
    slots += lead;
    head += lead;
    capacity -= lead;
    used -= lead;
    return;
  }
  // Otherwise the elements are moved together in order, and the freed tail is cleared to keep the
  // slots beyond used null.
  int to = 0;
  for (int i = 0; i < used; ++i)
    if (slots[i]) slots[to++] = slots[i];
  for (int i = to; i < used; ++i) slots[i] = nullptr;
  used = to;
}

namespace {

// Middle element as pivot, moved to the end; the part before the pivot's
// final place recurses, the part after it loops.
void QuickSort(XOMObject** a, int lo, int hi, XOMArray::CompareFunc compare) {
  while (hi > lo) {
    std::swap(a[lo + (hi - lo) / 2], a[hi]);
    XOMObject** pivot = &a[hi];
    int i = lo - 1, j = hi;
    for (;;) {
      // Needs no bounds test because the pivot at hi compares equal to itself and stops the scan;
      // the scan from the right has no such stop and tests lo. The compare function receives the
      // addresses of slots, not the elements.
      while (compare(&a[++i], pivot) < 0) {
      }
      while (j > lo && compare(&a[--j], pivot) > 0) {
      }
      if (i >= j) break;
      if (compare(&a[i], &a[j]) != 0) std::swap(a[i], a[j]);
    }
    if (i != hi) std::swap(a[i], a[hi]);
    if (i - 1 > lo) QuickSort(a, lo, i - 1, compare);
    lo = i + 1;
  }
}

}  // namespace

void XOMArray::Sort(CompareFunc compare) {
  // The holes must go first, or the compare function would be given null elements.
  Pack();
  if (used > 1) QuickSort(slots, 0, used - 1, compare);
}

void XOMArray::StandartSort(CompareFunc compare) {
  Pack();
  if (used > 1) ZYQ_qsort(slots, static_cast<size_t>(used), sizeof(XOMObject*), compare);
}

void XOMArray::Reverse() {
  // The new block has capacity slots, zeroed so that those after the last element are null. Holes
  // are dropped on the way: A, hole, B becomes B, A with used 2.
  XOMObject** fresh = capacity ? static_cast<XOMObject**>(std::calloc(capacity, sizeof(XOMObject*))) : nullptr;
  int n = 0;
  for (int i = used - 1; i >= 0; --i)
    if (slots[i]) fresh[n++] = slots[i];
  std::free(slots - head);
  head = 0;
  slots = fresh;
  used = count;
}

void XOMArray::Dump(FILE* file) const {
  for (int i = 0; i < used; ++i) {
    if (!slots[i]) continue;
    // The number is the slot index, so holes show as gaps in the numbering.
    std::fprintf(file, "%s[%d]:", GetClassName(), i);
    slots[i]->Dump(file);
  }
}

XOMObject* XOMArray::Start(XOMIter& iter) const {
  iter.position = 0;
  return Next(iter);
}

XOMObject* XOMArray::Next(XOMIter& iter) const {
  while (iter.position < used) {
    // The position moves on before the element is returned, so the caller may remove that element
    // and carry on.
    XOMObject* e = slots[iter.position++];
    if (e) return e;
  }
  return nullptr;
}

// ---- XOMPackedArray ----

int XOMPackedArray::Remove(XOMObject* element) {
  int i = GetIndex(element);
  if (i < 0) return 0;
  // The last element takes the freed slot, so order is not kept and an element can move behind a
  // running iterator. Clearing the old last slot keeps the slots beyond used null.
  slots[i] = slots[used - 1];
  slots[used - 1] = nullptr;
  --used;
  if (--count == 0) FreeSlots();
  return 1;
}

// ---- XOMBag ----

XOMBag::XOMBag(const XOMContainer& other) {
  int n = other.GetCount();
  if (n > 0) {
    elements = static_cast<XOMObject**>(std::malloc(sizeof(XOMObject*) * n));
    capacity = n;
  }
  XOMIter it;
  for (XOMObject* e = it.Start(&other); e && count < capacity; e = it.Next()) elements[count++] = e;
}

XOMBag::~XOMBag() { std::free(elements); }

void XOMBag::Add(XOMObject* element) {
  if (count == capacity) {
    capacity = static_cast<int>(capacity * 1.3 + 5);
    elements = static_cast<XOMObject**>(std::realloc(elements, sizeof(XOMObject*) * capacity));
  }
  elements[count++] = element;
}

int XOMBag::Find(XOMObject* element) const {
  for (int i = 0; i < count; ++i)
    if (elements[i] == element) return i;
  return -1;
}

int XOMBag::Remove(XOMObject* element) {
  int i = Find(element);
  if (i < 0) return 0;
  // The last element fills the gap, so the bag keeps no order. The block stays allocated even at
  // count 0; Empty releases it.
  elements[i] = elements[--count];
  return 1;
}

void XOMBag::Empty() {
  std::free(elements);
  elements = nullptr;
  count = capacity = 0;
}

XOMObject* XOMBag::Start(XOMIter& iter) const {
  iter.position = 0;
  return Next(iter);
}

XOMObject* XOMBag::Next(XOMIter& iter) const {
  if (iter.position < 0 || iter.position >= count) return nullptr;
  return elements[iter.position++];
}

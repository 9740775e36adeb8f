// Containers of object pointers and the iterator over them. Containers never
// copy the objects they hold and own them only when told to destroy their
// contents.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/xom/object.h"

class XOMIter;

class ZYQ_API XOMContainer : public XOMObject {
 public:
  XOMContainer() = default;
  XOMContainer(const XOMContainer&) = delete;
  XOMContainer& operator=(const XOMContainer&) = delete;

  // Valid when every element is; stops at the first invalid one.
  int Validate() const override;
  void Dump(FILE* file) const override;

  // Iteration ends at the first null a container yields.
  virtual XOMObject* Start(XOMIter& iter) const = 0;
  virtual XOMObject* Next(XOMIter& iter) const = 0;
  virtual void DestroyIterator(XOMIter& iter) const;
  virtual int IsMember(XOMObject* element) = 0;
  virtual void Add(XOMObject* element) = 0;
  // 1 when removed, 0 when not found.
  virtual int Remove(XOMObject* element) = 0;
  virtual void Empty();

  // Deletes every element, then empties the container.
  void DestroyContents();
  void AddContainer(const XOMContainer& other);
  int IsEmpty() const { return count == 0; }
  int GetCount() const { return count; }

 protected:
  int count = 0;
};

class ZYQ_API XOMIter : public XOMObject {
 public:
  XOMIter() = default;
  explicit XOMIter(const XOMContainer* container) : target(container) { Start(); }

  const char* GetClassName() const override { return "XOMIter"; }

  // Retargets to the container when one is given, then starts over.
  XOMObject* Start(const XOMContainer* container = nullptr);
  XOMObject* Next();
  XOMObject* Current() const { return current; }
  void SetTarget(const XOMContainer* container) {
    target = container;
    current = nullptr;
  }

  // Interpreted by the container: a slot index, or a node.
  int position = 0;
  void* node = nullptr;

 private:
  const XOMContainer* target = nullptr;
  XOMObject* current = nullptr;
};

// A growable array with stable indices: removing leaves a null hole.
class ZYQ_API XOMArray : public XOMContainer {
 public:
  XOMArray() = default;
  explicit XOMArray(const XOMContainer& other);
  XOMArray(const XOMArray& other) : XOMArray(static_cast<const XOMContainer&>(other)) {}
  // Takes the other array's elements, packed, in order.
  XOMArray& operator=(const XOMArray& other);
  ~XOMArray() override;

  const char* GetClassName() const override { return "XOMArray"; }
  void Dump(FILE* file) const override;
  XOMObject* Start(XOMIter& iter) const override;
  XOMObject* Next(XOMIter& iter) const override;
  int IsMember(XOMObject* element) override { return GetIndex(element) >= 0; }
  // A null element is ignored.
  void Add(XOMObject* element) override;
  int Remove(XOMObject* element) override;
  void Empty() override;
  virtual void DestroyContents();

  void InsertAt(int index, XOMObject* element);
  void SetAt(int index, XOMObject* element);
  XOMObject* operator[](int index) const;
  int GetIndex(XOMObject* element) const;
  // One past the highest filled slot.
  int GetMaxIndex();
  void Pack();
  typedef int (*CompareFunc)(const void*, const void*);
  // Both pack first; the comparison gets the addresses of two slots.
  void Sort(CompareFunc compare);
  // Through the runtime's ZYQ_qsort.
  void StandartSort(CompareFunc compare);
  void Reverse();

 protected:
  void ExpandToHold(int n);
  void FreeSlots();
  void TrimUsed();

  int capacity = 0;
  int used = 0;
  XOMObject** slots = nullptr;
  // Slots of the allocation before `slots` that a pack dropped.
  int head = 0;
};

// An array that stays dense: removal moves the last element into the hole.
class ZYQ_API XOMPackedArray : public XOMArray {
 public:
  XOMPackedArray() = default;
  explicit XOMPackedArray(const XOMContainer& other) : XOMArray(other) {}
  XOMPackedArray(const XOMPackedArray& other) : XOMArray(other) {}
  XOMPackedArray& operator=(const XOMPackedArray& other) {
    XOMArray::operator=(other);
    return *this;
  }

  const char* GetClassName() const override { return "XOMPackedArray"; }
  int Remove(XOMObject* element) override;
};

// An unordered collection: removal moves the last element into the hole.
class ZYQ_API XOMBag : public XOMContainer {
 public:
  XOMBag() = default;
  explicit XOMBag(const XOMContainer& other);
  XOMBag(const XOMBag& other) : XOMBag(static_cast<const XOMContainer&>(other)) {}
  ~XOMBag() override;

  const char* GetClassName() const override { return "XOMBag"; }
  XOMObject* Start(XOMIter& iter) const override;
  XOMObject* Next(XOMIter& iter) const override;
  int IsMember(XOMObject* element) override { return Find(element) >= 0; }
  void Add(XOMObject* element) override;
  int Remove(XOMObject* element) override;
  void Empty() override;

 private:
  int Find(XOMObject* element) const;

  int capacity = 0;
  XOMObject** elements = nullptr;
};

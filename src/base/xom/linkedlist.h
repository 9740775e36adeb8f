// A doubly linked list of object pointers, circular through an anchor node.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/xom/containers.h"

struct ZYQ_API XOMListNode {
  XOMObject* element;
  XOMListNode* next;
  XOMListNode* prev;
};

class ZYQ_API XOMLinkedList : public XOMContainer {
 public:
  XOMLinkedList();
  ~XOMLinkedList() override;

  const char* GetClassName() const override { return "XOMLinkedList"; }
  void Dump(FILE* file) const override;
  XOMObject* Start(XOMIter& iter) const override;
  XOMObject* Next(XOMIter& iter) const override;
  int IsMember(XOMObject* element) override { return Find(element) != nullptr; }
  void Add(XOMObject* element) override { Append(element); }
  int Remove(XOMObject* element) override;
  void Empty() override;

  void Append(XOMObject* element) { Insert(element, &anchor); }
  void Prepend(XOMObject* element) { Insert(element, anchor.next); }
  // Inserts before the node; before the anchor means at the end.
  void Insert(XOMObject* element, XOMListNode* before);
  XOMListNode* Find(XOMObject* element);
  // Unlinks and frees the node.
  void Remove(XOMListNode* node);
  // The first node; the anchor when the list is empty.
  XOMListNode* StartNode() { return anchor.next; }
  XOMListNode* EndNode() { return &anchor; }

 private:
  XOMListNode anchor;
};

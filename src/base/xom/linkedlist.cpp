// Insertion and removal of the list's nodes around the anchor, search by element, emptying, and the iteration that
// stops on coming back to the anchor.
#include "base/xom/linkedlist.h"

XOMLinkedList::XOMLinkedList() : anchor{nullptr, &anchor, &anchor} {}

XOMLinkedList::~XOMLinkedList() { Empty(); }

void XOMLinkedList::Insert(XOMObject* element, XOMListNode* before) {
  XOMListNode* node = new XOMListNode{element, before, before->prev};
  before->prev->next = node;
  before->prev = node;
  ++count;
}

XOMListNode* XOMLinkedList::Find(XOMObject* element) {
  for (XOMListNode* n = anchor.next; n != &anchor; n = n->next)
    if (n->element == element) return n;
  return nullptr;
}

void XOMLinkedList::Remove(XOMListNode* node) {
  if (!node || node == &anchor) return;
  node->prev->next = node->next;
  node->next->prev = node->prev;
  delete node;
  --count;
}

int XOMLinkedList::Remove(XOMObject* element) {
  XOMListNode* n = Find(element);
  if (!n) return 0;
  Remove(n);
  return 1;
}

void XOMLinkedList::Empty() {
  while (anchor.next != &anchor) Remove(anchor.next);
}

void XOMLinkedList::Dump(FILE* file) const {
  std::fprintf(file, "nCount=%d\n", count);
  for (const XOMListNode* n = anchor.next; n != &anchor; n = n->next) {
    if (n->element)
      n->element->Dump(file);
    else
      std::fputs("NULL", file);
    std::fputc('\n', file);
  }
}

XOMObject* XOMLinkedList::Start(XOMIter& iter) const {
  iter.node = anchor.next;
  return static_cast<XOMListNode*>(iter.node)->element;
}

XOMObject* XOMLinkedList::Next(XOMIter& iter) const {
  XOMListNode* n = static_cast<XOMListNode*>(iter.node);
  if (!n || n == &anchor) return nullptr;
  iter.node = n->next;
  return static_cast<XOMListNode*>(iter.node)->element;
}

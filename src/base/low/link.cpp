// Creating, inserting, appending, finding, removing and deleting nodes of the list, and copying and freeing a list.
#include "base/low/link.h"

#include <cstdlib>

Link* CreateLink(void* data) {
  Link* node = static_cast<Link*>(std::malloc(sizeof(Link)));
  node->next = nullptr;
  node->data = data;
  return node;
}

Link* InsertLink(Link* list, Link* node) {
  node->next = list;
  return node;
}

Link* AddLink(Link* list, Link* node) {
  node->next = nullptr;
  if (!list) return node;
  Link* last = list;
  while (last->next) last = last->next;
  last->next = node;
  return list;
}

Link* FindLink(Link* list, void* data) {
  for (Link* l = list; l; l = l->next)
    if (l->data == data) return l;
  return nullptr;
}

Link* LinkN(Link* list, int n) {
  Link* l = list;
  for (int i = 1; l && i < n; ++i) l = l->next;
  return l;
}

Link* RemoveLink(Link* list, Link* node) {
  if (!list || !node) return list;
  if (list == node) {
    Link* rest = node->next;
    node->next = nullptr;
    return rest;
  }
  for (Link* l = list; l->next; l = l->next) {
    if (l->next == node) {
      l->next = node->next;
      node->next = nullptr;
      break;
    }
  }
  return list;
}

Link* DeleteLink(Link* list, Link* node) {
  bool member = false;
  for (Link* l = list; l; l = l->next)
    if (l == node) member = true;
  list = RemoveLink(list, node);
  if (member) std::free(node);
  return list;
}

Link* DuplicateList(Link* list) {
  Link* head = nullptr;
  Link* tail = nullptr;
  for (Link* l = list; l; l = l->next) {
    Link* n = CreateLink(l->data);
    if (tail)
      tail->next = n;
    else
      head = n;
    tail = n;
  }
  return head;
}

void DestroyList(Link* list) {
  while (list) {
    Link* next = list->next;
    std::free(list);
    list = next;
  }
}

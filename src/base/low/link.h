// Singly linked list of untyped data pointers.
#pragma once

#include "platform/export/zyqapi.h"

struct ZYQ_API Link {
  Link* next;
  void* data;
};

ZYQ_API Link* CreateLink(void* data);
ZYQ_API Link* InsertLink(Link* list, Link* node);
ZYQ_API Link* AddLink(Link* list, Link* node);
ZYQ_API Link* FindLink(Link* list, void* data);
ZYQ_API Link* LinkN(Link* list, int n);
ZYQ_API Link* RemoveLink(Link* list, Link* node);
ZYQ_API Link* DeleteLink(Link* list, Link* node);
ZYQ_API Link* DuplicateList(Link* list);
ZYQ_API void DestroyList(Link* list);

// Singly linked list of untyped data pointers.
#pragma once

struct Link {
  Link* next;
  void* data;
};

Link* CreateLink(void* data);
Link* InsertLink(Link* list, Link* node);
Link* AddLink(Link* list, Link* node);
Link* FindLink(Link* list, void* data);
Link* LinkN(Link* list, int n);
Link* RemoveLink(Link* list, Link* node);
Link* DeleteLink(Link* list, Link* node);
Link* DuplicateList(Link* list);
void DestroyList(Link* list);

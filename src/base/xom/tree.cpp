// The tree's insertion, removal and walks, all in loops (the walks follow the parent links) rather than recursion, so
// that a deep degenerate tree (objects added in key order) cannot exhaust the stack.
#include "base/xom/tree.h"

typedef XOMTree::XOMTreeNode Node;

namespace {

Node* Leftmost(Node* n) {
  while (n && n->left) n = n->left;
  return n;
}

// In-order successor through the parent links.
Node* InOrderNext(Node* n) {
  if (n->right) return Leftmost(n->right);
  Node* from = n;
  for (Node* p = n->parent; p; from = p, p = p->parent)
    if (p->left == from) return p;
  return nullptr;
}

// Pre-order successor (node, left subtree, right side) through the parent
// links, so that deep degenerate trees need no recursion.
Node* PreOrderNext(Node* n) {
  if (n->left) return n->left;
  if (n->right) return n->right;
  for (Node* p = n->parent; p; n = p, p = p->parent)
    if (p->left == n && p->right) return p->right;
  return nullptr;
}

}  // namespace

XOMTree::~XOMTree() {
  // Post-order without recursion: free a leaf, then continue at its parent.
  Node* n = root;
  while (n) {
    if (n->left) {
      n = n->left;
    } else if (n->right) {
      n = n->right;
    } else {
      Node* p = n->parent;
      if (p) (p->left == n ? p->left : p->right) = nullptr;
      delete n;
      n = p;
    }
  }
}

void XOMTree::Add(XOMObject* element) {
  Node* node = new Node{nullptr, nullptr, nullptr, element};
  ++count;
  if (!root) {
    root = node;
    return;
  }
  XOMKey key = element->Key();
  Node* at = root;
  for (;;) {
    Node*& child = at->element->Key().compare(key) < 0 ? at->left : at->right;
    if (!child) {
      child = node;
      node->parent = at;
      return;
    }
    at = child;
  }
}

Node* XOMTree::FindNode(XOMObject* element) const {
  for (Node* n = root; n; n = PreOrderNext(n))
    if (n->element == element) return n;
  return nullptr;
}

void XOMTree::Replace(Node* node, Node* by) {
  Node* p = node->parent;
  if (!p)
    root = by;
  else if (p->left == node)
    p->left = by;
  else
    p->right = by;
  if (by) by->parent = p;
}

int XOMTree::Remove(XOMObject* element) {
  Node* n = FindNode(element);
  if (!n) return 0;
  if (!n->right) {
    Replace(n, n->left);
  } else {
    Node* r = n->right;
    Node* s = Leftmost(r);
    if (r != s) {
      Node* t = s;
      while (t->right) t = t->right;
      s->parent->left = nullptr;
      t->right = r;
      r->parent = t;
    }
    s->left = n->left;
    if (s->left) s->left->parent = s;
    Replace(n, s);
  }
  delete n;
  --count;
  return 1;
}

XOMObject* XOMTree::Start(XOMIter& iter) const {
  Node* n = Leftmost(root);
  iter.node = n;
  return n ? n->element : nullptr;
}

XOMObject* XOMTree::Next(XOMIter& iter) const {
  Node* n = static_cast<Node*>(iter.node);
  if (!n) return nullptr;
  n = InOrderNext(n);
  iter.node = n;
  return n ? n->element : nullptr;
}

void XOMTree::Dump(FILE* file) const {
  std::fputs("XOMTree:\n", file);
  XOMIter it;
  for (XOMObject* e = it.Start(this); e; e = it.Next()) e->Dump(file);
}

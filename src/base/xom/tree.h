// An unbalanced binary search tree of objects ordered by their Key.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/xom/containers.h"

class ZYQ_API XOMTree : public XOMContainer {
 public:
  struct XOMTreeNode {
    XOMTreeNode* left;
    XOMTreeNode* right;
    XOMTreeNode* parent;
    XOMObject* element;
  };

  XOMTree() = default;
  // Frees the nodes, not the elements.
  ~XOMTree() override;

  const char* GetClassName() const override { return "XOMTree"; }
  void Dump(FILE* file) const override;
  // In ascending key order.
  XOMObject* Start(XOMIter& iter) const override;
  XOMObject* Next(XOMIter& iter) const override;
  // Equal and empty keys go right, so they keep their insertion order.
  void Add(XOMObject* element) override;
  int IsMember(XOMObject* element) override { return FindNode(element) != nullptr; }
  int Remove(XOMObject* element) override;

 private:
  XOMTreeNode* FindNode(XOMObject* element) const;
  void Replace(XOMTreeNode* node, XOMTreeNode* by);

  XOMTreeNode* root = nullptr;
};

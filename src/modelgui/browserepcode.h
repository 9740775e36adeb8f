// The representation-code browser: the codes of the style table its owner
// refers to, as a tree, and the one the person picks, told with the
// panel's apply event.
#pragma once

#include "cv/mapmodel/panel.h"
#include "cv/styles/rsttreeitems.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNObject;
class XOMEvent;
class YXTTree;

class ZYQ_API BrowseRepCode : public Panel {
 public:
  // The owner is a style table or a map layer that has one; the mode goes
  // to the tree's filler.
  BrowseRepCode(WUXParent* parent, TYRNObject* owner, const char* title, const char* helpTopic, int mode);
  ~BrowseRepCode() override;
  const char* GetClassName() const override { return "BrowseRepCode"; }

  // With exactly one item selected, it becomes the picked item and the
  // apply event goes out; otherwise nothing changes and nothing is sent.
  void Apply() override;

  // Kind 2 for a REP code, with its key and style table; kind -1 until
  // something was picked.
  const RSTItemInfo& GetPicked() const { return picked; }
  YXTTree* GetTree() const { return tree; }
  RSTAbstract* GetStyleTable() const { return rst; }

 private:
  static void ButtonCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);

  TYRNObject* owner;
  RSTAbstract* rst = nullptr;
  YXTTree* tree = nullptr;
  RSTRSTItem* root = nullptr;
  RSTItemInfo picked{-1, -1, -1, nullptr, -1, nullptr};
  int mode;
  char* helpTopic = nullptr;
  int treeWidth = 0, treeHeight = 0;
};

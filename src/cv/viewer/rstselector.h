// The style table selector: a small panel showing one representation
// style table as a tree, from which its owner reads the style the user
// picked when the user applies.
#pragma once

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class RSTRSTItem;
class XOMEvent;
class YXTTree;

class ZYQ_API RSTSelector : public Panel {
 public:
  // Nothing is shown until Popup. The panel argument is the base's modal
  // flag; the options go to the table's tree item as its filter.
  RSTSelector(WUXParent* parent, RSTAbstract* rst, int value, int panelArgument, int options);
  ~RSTSelector() override;
  const char* GetClassName() const override { return "RSTSelector"; }

  // The window "BrowseRST" with its tree and buttons, shown modeless.
  void Popup() override;
  // Tells the owner, which reads the tree's selection; the window stays.
  void Apply() override;
  void Popdown() override;
  // The tree "MainTree" and the table's root item in it.
  void BuildContents();

  RSTAbstract* GetRST() const { return rst; }
  int GetValue() const { return value; }
  YXTTree* GetTree() const { return tree; }
  RSTRSTItem* GetRootItem() const { return root; }
  int GetTreeWidth() const { return treeWidth; }
  int GetTreeHeight() const { return treeHeight; }

 private:
  static void GeometryCB(XOMEvent* event);
  static void OkCB(XOMEvent* event);
  static void ApplyCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);

  RSTAbstract* rst;
  int value;
  int options;
  YXTTree* tree = nullptr;
  RSTRSTItem* root = nullptr;
  int treeWidth = 0;
  int treeHeight = 0;
};

// The left pane of the representation editor: the tab control over the
// style tables the editor works on, and its one content tab, which shows
// the tables' groups, the layer's default and the linked symbol files as a
// tree of entries.
#pragma once

#include <vector>

#include "cv/styles/cretree.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class RSTAbstract;
class YXTTree;

class ZYQ_API CRERSTTab : public WUXArea {
 public:
  CRERSTTab(WUXParent* parent, const char* name, const char* label);
  ~CRERSTTab() override;
  const char* GetClassName() const override { return "CRERSTTab"; }

  // A table is held once, in the order it first came.
  void AddRST(RSTAbstract* rst);
  void RemoveRST(RSTAbstract* rst);
  // The last table of type 0, or null.
  RSTAbstract* GetUserRST() const;
  const std::vector<RSTAbstract*>& GetRSTs() const { return tables; }
  // A new temporary bag of the selected items' entries in selection order,
  // or of the top bag without a selection; the caller destroys the bag.
  CREEntryBag* GetSelectedEntries() const;
  void SetupTreeCallbacks();

  virtual CREEntryBag* GetTopBag() const { return top; }
  virtual void Activate(int announce) = 0;
  virtual YXTTree* GetTree() const { return tree; }

 protected:
  std::vector<RSTAbstract*> tables;
  WUXArea* area = nullptr;
  YXTTree* tree = nullptr;
  CREEntryBag* top = nullptr;
  CRETreeItem* representationItem = nullptr;
  CRESymbologyTreeItem* symbologyItem = nullptr;

 private:
  static void TreeFocusCB(XOMEvent* event);
};

class ZYQ_API CRERSTContentTab : public CRERSTTab {
 public:
  explicit CRERSTContentTab(WUXParent* parent);
  ~CRERSTContentTab() override;
  const char* GetClassName() const override { return "CRERSTContentTab"; }

  void Activate(int announce) override;
  // The inner area takes the tab's client size and the tree the area's.
  void ChangeGeometry() override;
  void BuildRepresentation(RSTAbstract* user);
  void BuildSymbology(RSTAbstract* user);
  // 1 when selecting the item's entry is to refill the editor's table.
  static int ContributesRows(const YXTTreeItem* item);
  // 1 when the selection is one item without rows (a symbol file).
  int SelectionKeepsRows() const;

 private:
  static void TreeSelectCB(XOMEvent* event);
  static void InvalidatedCB(XOMEvent* event);
  static void NewEntryCB(XOMEvent* event);
  static void RepresentationUpdateCB(XOMEvent* event);
  static void SymbologyUpdateCB(XOMEvent* event);
  void DestroyEntries();
  CRERootTreeItem* root = nullptr;
  // The empty user table the tab made for tables that had none.
  RSTAbstract* ownUser = nullptr;
  int laying = 0;
};

class ZYQ_API CRERSTTabControl : public WUXArea {
 public:
  CRERSTTabControl(XOMEvObject* editor, WUXParent* parent, const WUXResList& resources);
  ~CRERSTTabControl() override;
  const char* GetClassName() const override { return "CRERSTTabControl"; }

  void AddRST(RSTAbstract* rst);
  void RemoveRST(RSTAbstract* rst);
  void UpdateTabs();
  // Every tab takes the control's client size.
  void ChangeGeometry() override;
  CRERSTTab* GetCurrentTab() const { return current; }
  XOMEvObject* GetEditor() const { return editor; }

 private:
  static void TabSelectCB(XOMEvent* event);
  static void TabInvalidatedCB(XOMEvent* event);
  static void TabNewEntryCB(XOMEvent* event);
  static void TabFocusCB(XOMEvent* event);
  static void FirstPopupCB(XOMEvent* event);
  XOMEvObject* editor;
  std::vector<CRERSTTab*> tabs;
  CRERSTTab* current = nullptr;
  int popped = 0;
  int laying = 0;
};

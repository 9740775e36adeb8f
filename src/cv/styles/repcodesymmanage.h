// The symbol editor's windows over a style table's codes: the manager that
// adds and deletes codes and changes their width or size, description and
// font, and the variant that gives the chosen code to a layer's shapes.
#pragma once

#include <string>

#include "base/xom/events.h"
#include "cv/styles/rsttreeitems.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNObject;
class WUXArea;
class WUXButton;
class WUXLabel;
class WUXParent;
class WUXTextField;
class WUXWindow;
class YXTTree;

class ZYQ_API RepCodeSymMange : public XOMEvObject {
 public:
  // Nothing is shown until Show.
  RepCodeSymMange(TYRNObject* owner, RSTAbstract* rst, WUXParent* parent);
  ~RepCodeSymMange() override;
  const char* GetClassName() const override { return "RepCodeSymMange"; }

  virtual void BuildQuickBar();
  virtual void BuildTree();
  virtual void BuildModifyArea();
  // Pops down when Apply succeeds; tells of the popdown in every case.
  virtual void Ok();
  virtual void Cancel();
  // Stores the pending edits of the code selected last: 1, or 0 when a
  // typed value was refused or the code lost its style.
  virtual int Apply();
  virtual void MarkLayerModified();

  // Raises the window, building it on first use (title "RST Window" when
  // none is given).
  void Show(const char* title);
  // Shows the one selected code's values, or disables the modify area.
  void FillModifyArea();
  // The quick bar's "New" and "Delete" and the "Modify" font button.
  void NewRepCode();
  void DeleteRepCode();
  void ChooseFont();

  WUXWindow* GetWindow() const { return window; }
  YXTTree* GetTree() const { return tree; }
  RSTAbstract* GetRST() const { return rst; }
  WUXArea* GetModifyArea() const { return modifyArea; }
  WUXLabel* GetWidthLabel() const { return widthLabel; }
  WUXTextField* GetWidthField() const { return widthField; }
  WUXTextField* GetDescriptionField() const { return descriptionField; }
  WUXLabel* GetFontField() const { return fontField; }
  WUXButton* GetModifyButton() const { return modifyButton; }

 protected:
  // The one selected tree item when it is of the kind, else null.
  RSTGenericItem* SelectedItem(int kind) const;

  RSTAbstract* rst;
  WUXParent* parent;
  WUXWindow* window = nullptr;
  TYRNObject* owner;
  YXTTree* tree = nullptr;
  RSTRSTItem* rstItem = nullptr;
  WUXArea* treeArea = nullptr;
  WUXArea* quickBar = nullptr;
  WUXArea* modifyArea = nullptr;
  WUXLabel* widthLabel = nullptr;
  WUXTextField* widthField = nullptr;
  WUXTextField* descriptionField = nullptr;
  WUXLabel* fontLabel = nullptr;
  WUXLabel* fontField = nullptr;
  WUXButton* modifyButton = nullptr;
  // The code selected last, kind 0 while none; its key is kept here, as
  // the item that lent it may go first.
  RSTItemInfo last{};
  std::string lastKey;

 private:
  void BuildWindow(const char* title);
  static void ButtonCB(XOMEvent* event);
  static void SelectCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
};

// Gives the chosen code to the selected shapes of the owner, a vector map
// layer, or makes it the layer's drawing code when none is selected.
class ZYQ_API SYMRSTSetRepCode : public RepCodeSymMange {
 public:
  SYMRSTSetRepCode(TYRNObject* owner, RSTAbstract* rst, WUXParent* parent);
  const char* GetClassName() const override { return "SYMRSTSetRepCode"; }

  void BuildQuickBar() override {}
  void BuildModifyArea() override {}
  int Apply() override;
};

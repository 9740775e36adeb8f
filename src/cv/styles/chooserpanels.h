// The style and symbol choosers: a file chooser over the project's tables
// and symbol files, one tab per kind of style, and a folding edit area.
// In table mode a chooser edits the style of one code of a table; in
// drawing-style mode it works on a private table and gives the chosen
// style to the map's selected shapes and drawing styles.
#pragma once

#include <string>
#include <vector>

#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class CREFileChooserArea;
class CREStyleEditorTab;
class CREStylePreviewArea;
class RSTAbstract;
class RSTWorking;
class SymbolGridArea;
class TYRNMap;
class WUXButton;
class YXTTabControl;
struct ARTStyle_t;

// One page of a chooser's tab control: the styles of one kind. The page
// shows the grid of ready-made styles of the tables it is given (the
// symbols of the symbol files for a symbol page); a click on a cell picks
// that style and tells of it with WUXValueChangedEvent. Its current style
// is the one being edited unless a style was picked.
class ZYQ_API CREChooserTab : public WUXArea {
 public:
  // A symbol page shows the symbol files of the table given here.
  CREChooserTab(WUXParent* parent, const char* name, const char* label, int kindFlag,
                RSTAbstract* symbolSource = nullptr, int symbols = 0);
  ~CREChooserTab() override;
  const char* GetClassName() const override { return "CREChooserTab"; }
  int GetKindFlag() const { return kindFlag; }
  void SetTableAndCode(RSTAbstract* table, int repCode);
  // The tables whose styles of the page's kind the grid offers.
  void SetTables(const std::vector<RSTAbstract*>& tables);
  // The style picked on the page, else the table's style of the code;
  // null without either. The chooser copies it before use.
  ARTStyle_t* GetCurrentStyle() const;
  // The page keeps a copy of the style; null forgets the pick.
  void SetPickedStyle(const ARTStyle_t* style);
  ARTStyle_t* GetPickedStyle() const { return picked; }
  SymbolGridArea* GetGrid() const { return grid; }

 private:
  static void CellPickedCB(XOMEvent* event);

  int kindFlag;
  RSTAbstract* table = nullptr;
  int repCode = -1;
  ARTStyle_t* picked = nullptr;
  SymbolGridArea* grid = nullptr;
};

class ZYQ_API CREChooserPanel : public Panel {
 public:
  // Primitive type 6 takes it from the table's style of the code.
  CREChooserPanel(WUXParent* parent, const char* title, RSTAbstract* table, int repCode, int primitiveType, int modal,
                  int symbols);
  CREChooserPanel(WUXParent* parent, const char* title, TYRNMap* map, ARTStyle_t* style, int primitiveType, int modal,
                  int symbols);
  ~CREChooserPanel() override;
  const char* GetClassName() const override { return "CREChooserPanel"; }

  void Apply() override { ApplyStyle(); }
  void Popup() override;
  void ApplyStyle();
  void ApplyToSelection();
  void ToggleMore();

  // ---- what a person sees and the tests read ----
  const std::vector<CREChooserTab*>& GetTabs() const { return tabs; }
  // The tabs' element names in order.
  std::vector<std::string> GetTabNames() const;
  RSTAbstract* GetTable() const { return table; }
  int GetREPCode() const { return repCode; }
  int GetPrimitiveType() const { return primitiveType; }
  int OwnsTable() const { return ownsTable; }
  CREStyleEditorTab* GetStyleEditor() const { return styleEditor; }
  // The style OK and Apply give: the one in the editor, else the current
  // style of the page picked from last (of the first page when none was).
  ARTStyle_t* GetChosenStyle() const;
  YXTTabControl* GetTabControl() const { return tabControl; }
  CREFileChooserArea* GetFileChooser() const { return fileChooser; }

 protected:
  void Build(const char* title);
  void BuildTabs();
  void BuildEditArea();
  const char* AspectKey() const;
  void AddTab(const char* name, const char* label, int flag);
  const char* HelpTopic() const;

  int symbols = 0;
  std::vector<CREChooserTab*> tabs;
  RSTAbstract* table = nullptr;
  CREFileChooserArea* fileChooser = nullptr;
  WUXArea* fileArea = nullptr;
  WUXArea* tableArea = nullptr;
  YXTTabControl* tabControl = nullptr;
  WUXArea* moreArea = nullptr;
  WUXButton* moreButton = nullptr;
  WUXArea* editArea = nullptr;
  CREStyleEditorTab* styleEditor = nullptr;
  CREStylePreviewArea* preview = nullptr;
  int repCode = -1;
  int primitiveType = 0;
  TYRNMap* map = nullptr;
  DrawStyleSet drawStyles;
  int ownsTable = 0;
  int more = 0;
  int lastTab = 0;
  int refreshPending = 0;
  // Holds the style last picked, for the style editor to fine-tune.
  RSTWorking* pickedTable = nullptr;
  CREChooserTab* pickedTab = nullptr;

 private:
  void ShowPicked(CREChooserTab* tab);
  void OfferTickedTables();
  static void FilesChangedCB(XOMEvent* event);
  static void PickedCB(XOMEvent* event);
  void Watch(RSTAbstract* watched);
  void ActivateSelectedTab();
  static void ButtonCB(XOMEvent* event);
  static void TableGoneCB(XOMEvent* event);
  static void TabCB(XOMEvent* event);
};

class ZYQ_API CREStyleChooserPanel : public CREChooserPanel {
 public:
  CREStyleChooserPanel(WUXParent* parent, const char* title, RSTAbstract* table, int repCode, int primitiveType,
                       int modal);
  CREStyleChooserPanel(WUXParent* parent, const char* title, TYRNMap* map, ARTStyle_t* style, int primitiveType,
                       int modal);
  const char* GetClassName() const override { return "CREStyleChooserPanel"; }
};

class ZYQ_API CRESymbolChooserPanel : public CREChooserPanel {
 public:
  CRESymbolChooserPanel(WUXParent* parent, const char* title, RSTAbstract* table, int repCode, int primitiveType,
                        int modal);
  CRESymbolChooserPanel(WUXParent* parent, const char* title, TYRNMap* map, ARTStyle_t* style, int primitiveType,
                        int modal);
  ~CRESymbolChooserPanel() override;
  const char* GetClassName() const override { return "CRESymbolChooserPanel"; }
};

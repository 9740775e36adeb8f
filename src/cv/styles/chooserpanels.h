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
class TYRNMap;
class WUXButton;
class YXTTabControl;
struct ARTStyle_t;

// One page of a chooser's tab control: the styles of one kind. The grid of
// ready-made styles the page offers is placed in its area; its current
// style is the one being edited unless the page was given another.
class ZYQ_API CREChooserTab : public WUXArea {
 public:
  CREChooserTab(WUXParent* parent, const char* name, const char* label, int kindFlag);
  const char* GetClassName() const override { return "CREChooserTab"; }
  int GetKindFlag() const { return kindFlag; }
  void SetTableAndCode(RSTAbstract* table, int repCode);
  // The style picked on the page, else the table's style of the code;
  // null without either. The chooser copies it before use.
  ARTStyle_t* GetCurrentStyle() const;
  void SetPickedStyle(ARTStyle_t* style) { picked = style; }

 private:
  int kindFlag;
  RSTAbstract* table = nullptr;
  int repCode = -1;
  ARTStyle_t* picked = nullptr;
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
  YXTTabControl* GetTabControl() const { return tabControl; }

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

 private:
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

// The property tab of a legend: its columns and border, its title, the
// layers that feed the code hierarchy, its sections and items edited as a
// tree, and each column's width, margins, border and first item. The tab
// works on the legend's working copies and commits them all on Apply or
// drops them all on Cancel.
#pragma once

#include <string>
#include <vector>

#include "cv/layout/srdelementtab.h"
#include "platform/export/zyqapi.h"

class LegendGenericItem;
class RSTAbstract;
class SRDColumn;
class SRDLegend;
class SRDLegendItem;
class SRDLegendTree;
class SRDRowItem;
class SRDSection;
class TYRNMapLayer;
class UpdateUnitsWidget;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;
class YXTTable;
class YXTTree;
class YXTTreeItem;

class ZYQ_API SRDLegendTab : public SurroundElementTab {
 public:
  // One row of the Filter page: a layer that can feed the hierarchy.
  struct FilterRow {
    TYRNMapLayer* layer;
    RSTAbstract* table;  // the layer's own style table, or null
    int generate;
    int allCodes;
    int usable;  // whether "All Repcode" may change
  };
  // An entry of the code hierarchy: a style table (0), a group (1) or a
  // code (2).
  struct HierarchyEntry {
    YXTTreeItem* item;
    int kind;
    RSTAbstract* table;
    int group;
    std::string key;
  };

  SRDLegendTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
               SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  ~SRDLegendTab() override;
  const char* GetClassName() const override { return "SRDLegendTab"; }
  void DestroyRespond() override;

  void CreateContents() override;
  void LoadValues() override;
  void ApplyToElement(SRDObject* element) override;
  void Apply() override;
  void Cancel() override;
  // The Advanced section window's OK: its values into the shown section's
  // working copy.
  void ReadElementPages();

  // ---- General page ----
  // What typing a column count does.
  void ColumnCountTyped();
  // ---- Filter page ----
  // A click released on a cell; row -1 is the heading row.
  void ClickFilterCell(int column, int row);
  const std::vector<FilterRow>& GetFilterRows() const { return filterRows; }
  int IsFilterChanged() const { return filterChanged; }
  // ---- Structure page ----
  void RebuildHierarchy();
  const std::vector<HierarchyEntry>& GetHierarchy() const { return hierarchy; }
  // "-->": the selected hierarchy entries become sections and items.
  void AddSelectedToLegend();
  // "<--" and the remove button.
  void RemoveSelectedFromLegend();
  void AddSection();
  void RefreshPropertyAreas();
  // Shows a page as the tab control's page change does.
  void ShowPage(const char* label);
  // ---- Columns page ----
  void LoadColumn(int column);
  void CommitColumn();
  // The first item chosen for the edited column: the entry's place in the
  // column tree's list (the root is 0, row r is r + 1).
  void ChooseFirstItem(int entry);
  void RedistributeFirstItems();
  void WidthTyped();
  void MarginTyped(int which);
  int GetEditedColumn() const { return editedColumn; }
  // The shown legend's column (0-based), its working copy when it has one.
  SRDColumn* GetWorkingColumn(int index) const;

  WUXTextField* GetColumnCountField() const { return columnCount; }
  WUXCheckBox* GetShowBorderBox() const { return showBorder; }
  WUXTextField* GetBorderCodeField() const { return borderCode; }
  WUXButton* GetBorderBrowse() const { return borderBrowse; }
  WUXCheckBox* GetTitleShownBox() const { return titleShown; }
  WUXTextField* GetTitleField() const { return titleText; }
  WUXTextField* GetTitleDistanceField() const { return titleDistance; }
  WUXOptionMenu* GetTitleUnitsMenu() const { return titleUnitsMenu; }
  YXTTable* GetFilterTable() const { return filterTable; }
  WUXCheckBox* GetAddTextBox() const { return addText; }
  YXTTree* GetHierarchyTree() const { return hierarchyTree; }
  YXTTree* GetLegendTreeWidget() const { return legendTree; }
  SRDLegendTree* GetLegendTreeRoot() const { return legendRoot; }
  WUXButton* GetRemoveButton() const { return removeButton; }
  WUXArea* GetSectionArea() const { return sectionArea; }
  WUXArea* GetItemArea() const { return itemArea; }
  WUXCheckBox* GetSectionTitleBox() const { return sectionTitleShown; }
  WUXRadioManager* GetPlacement() const { return placement; }
  WUXLabel* GetItemLabel(int which) const { return itemLabels[which]; }
  WUXTextField* GetColumnEditField() const { return columnEdit; }
  WUXTextField* GetColumnWidthField() const { return columnWidth; }
  WUXTextField* GetMarginField(int which) const { return which ? marginRight : marginLeft; }
  WUXCheckBox* GetKeepEqualBox() const { return keepEqual; }
  WUXCheckBox* GetKeepAllBox() const { return keepAll; }
  YXTTree* GetColumnTreeWidget() const { return columnTree; }
  WUXWindow* GetAdvancedWindow() const { return advanced; }
  WUXTextField* GetAdvancedField(int index) const { return advancedFields[index]; }
  WUXCheckBox* GetAdvancedKeepBox(int pair) const { return advancedKeep[pair]; }
  // Opens the Advanced section window for the shown section.
  void OpenAdvancedWindow();

 protected:
  void CreateElementPages() override;
  void CreateGeneralPage();

 private:
  SRDLegend* Shown() const;
  void CreateTitlePage();
  void CreateFilterPage();
  void CreateStructurePage();
  void CreateColumnsPage();
  void LoadGeneral();
  void LoadTitle();
  void LoadFilter();
  void LoadStructure();
  void ApplyGeneral(SRDLegend* legend);
  void ApplyTitle(SRDLegend* legend);
  void ApplyColumns(SRDLegend* legend);
  void UpdateGeneralSensitivity();
  void UpdateTitleSensitivity();
  void UpdateColumnSensitivity();
  void ShowFilterMarks();
  void BuildLegendTree();
  void BuildColumnTree();
  void CommitSectionPage();
  void ShowSection(SRDSection* section);
  void ShowItem(SRDLegendItem* item);
  // The section new entries go under: the selected entry's, or the root's
  // first section.
  SRDSection* CurrentSection() const;
  void AddGroup(RSTAbstract* table, int group, SRDSection* under);
  void SameWidthRule();
  int CheckWidth();
  void CancelEntries();
  void CloseAdvancedWindow();
  void UpdateAdvancedSensitivity();
  // The entries below the tree's root in tree order.
  static std::vector<LegendGenericItem*> Entries(SRDLegendTree* root);
  const char* ShownUnits(WUXOptionMenu* menu) const;

  static void ColumnCountCB(XOMEvent* event);
  static void SensitivityCB(XOMEvent* event);
  static void TitleUnitsCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void TabChangeCB(XOMEvent* event);
  static void LegendSelectCB(XOMEvent* event);
  static void ColumnTreeSelectCB(XOMEvent* event);
  static void ColumnFieldCB(XOMEvent* event);
  static void FilterClickCB(XOMEvent* event);
  static void AdvancedCB(XOMEvent* event);
  static void AdvancedFieldCB(XOMEvent* event);

  // General page.
  WUXTextField* columnCount = nullptr;
  WUXRadioManager* columnAlign = nullptr;
  WUXCheckBox* showBorder = nullptr;
  WUXTextField* borderCode = nullptr;
  WUXButton* borderBrowse = nullptr;
  WUXCheckBox* sampleBorder = nullptr;
  // Title page.
  WUXArea* titleGrid = nullptr;
  WUXCheckBox* titleShown = nullptr;
  WUXTextField* titleText = nullptr;
  WUXTextField* titleCode = nullptr;
  WUXButton* titleBrowse = nullptr;
  WUXRadioManager* titlePlace = nullptr;
  WUXRadioManager* titleAlign = nullptr;
  WUXTextField* titleDistance = nullptr;
  WUXOptionMenu* titleUnitsMenu = nullptr;
  UpdateUnitsWidget* titleUnits = nullptr;
  // Filter page.
  YXTTable* filterTable = nullptr;
  WUXCheckBox* addText = nullptr;
  std::vector<FilterRow> filterRows;
  int filterChanged = 1;
  // Structure page.
  YXTTree* hierarchyTree = nullptr;
  std::vector<HierarchyEntry> hierarchy;
  YXTTree* legendTree = nullptr;
  SRDLegendTree* legendRoot = nullptr;
  SRDSection* rootSection = nullptr;
  int treeBuilt = 0;
  WUXButton* removeButton = nullptr;
  WUXArea* itemArea = nullptr;
  WUXLabel* itemLabels[5] = {};
  WUXArea* sectionArea = nullptr;
  WUXArea* sectionTitleArea = nullptr;
  WUXCheckBox* sectionTitleShown = nullptr;
  WUXLabel* sectionTitleText = nullptr;
  WUXTextField* sectionCodes[3] = {};
  WUXButton* sectionBrowse = nullptr;
  WUXRadioManager* placement = nullptr;
  int shownKind = -1;
  // The sections and items this tab made since the last Apply, in the
  // order made: Cancel takes them away again.
  std::vector<SRDRowItem*> madeHere;
  SRDSection* shownSection = nullptr;
  SRDLegendItem* shownItem = nullptr;
  // The Advanced section window.
  WUXWindow* advanced = nullptr;
  UpdateUnitsWidget* advancedUnits = nullptr;
  WUXTextField* advancedFields[11] = {};
  WUXCheckBox* advancedKeep[4] = {};
  WUXCheckBox* delimiters = nullptr;
  WUXRadioManager* descriptionSide = nullptr;
  WUXRadioManager* sectionTitleAlign = nullptr;
  WUXOptionMenu* advancedUnitsMenu = nullptr;
  // Columns page.
  WUXTextField* columnEdit = nullptr;
  WUXTextField* columnWidth = nullptr;
  WUXTextField* marginLeft = nullptr;
  WUXTextField* marginRight = nullptr;
  WUXOptionMenu* columnUnitsMenu = nullptr;
  WUXLabel* marginUnits[2] = {};
  WUXCheckBox* keepAll = nullptr;
  WUXCheckBox* keepEqual = nullptr;
  WUXCheckBox* showColumnBorder = nullptr;
  WUXTextField* columnBorderCode = nullptr;
  WUXButton* columnBrowse = nullptr;
  YXTTree* columnTree = nullptr;
  SRDLegendTree* columnRoot = nullptr;
  UpdateUnitsWidget* columnUnits = nullptr;
  int editedColumn = 0;
  int choosing = 0;
};

// Registers the tab with the surround element tabs.
ZYQ_API void SRDRegisterLegendTab();

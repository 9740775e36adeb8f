// The properties window of a street index: its columns, spacing and
// styles, its title, the grid with its headings and lock mode, which text
// codes and words feed it, and the entry list itself; Apply generates the
// index on the sheet, and the settings go to and come from ".idx" files.
#pragma once

#include <string>
#include <vector>

#include "cv/layout/srdelementtab.h"
#include "platform/export/zyqapi.h"

class IDXIndex;
class RSTAbstract;
class SelectFilePanel;
class UpdateUnitsWidget;
class WUXButton;
class WUXCheckBox;
class WUXOptionMenu;
class WUXRadioManager;
class WUXList;
class WUXTextField;
class WUXWindow;
class YXTTable;
class YXTTree;
class YXTTreeItem;

class ZYQ_API SRDStreetIndexTab : public SurroundElementTab {
 public:
  // The grid lock modes of "GridLockRM", in its order.
  enum { kLockSpacing = 0, kLockCount = 1, kNoLock = 2 };
  // A text style of the Filtering trees: its row in each tree.
  struct FilterStyle {
    RSTAbstract* table;
    std::string key;
    YXTTreeItem* left;
    YXTTreeItem* right;
  };

  SRDStreetIndexTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, IDXIndex* index, int withApply);
  ~SRDStreetIndexTab() override;
  const char* GetClassName() const override { return "SRDStreetIndexTab"; }
  void DestroyRespond() override;

  void CreateContents() override;
  void LoadValues() override;
  void ApplyToElement(SRDObject*) override {}
  void Apply() override;
  // Hides the window; nothing is sent.
  void Cancel() override;
  TYRNMapArea* GetApplyArea() const override { return GetArea(); }

  // Writes the pages into the index and the index into the file; 0 when
  // it could not be written.
  int SaveTo(const char* file);
  // Reads the file into the index and shows it; 0 when it could not be
  // read (the index keeps its state).
  int LoadFrom(const char* file);
  // The Filtering page's moves: the selected rows of one tree to the other.
  void MoveToAdd();
  void MoveToExclude();
  void FillFilterTrees();
  // The entries built again from the chosen codes.
  void Build();
  void FillEntryTable();

  // The word tables: the Filtering page's exclusion words (exclusion 1)
  // and the Advanced window's prefixes (0). A text typed into a row past
  // the list's end adds it, into another row replaces that word; the table
  // then shows the list in its order with the word's row highlighted.
  void FillWordTable(int exclusion);
  void StoreWord(int exclusion, int row, const char* text);
  void AddWordRow(int exclusion);
  void RemoveHighlightedWords(int exclusion);
  void CopyExclusionsToPrefixes();
  // The entry table: a row typed past the last entry becomes a user entry,
  // another row changes its entry; picking a row picks the entry (with the
  // verification mode, the viewer's cursor goes to its feature).
  void StoreEntry(int row);
  void PickEntry(int row);
  void AddSelectionRow();
  void ToggleHeadings();
  void DeleteHighlightedEntries();
  void SwapPrefixes();
  void SortEntries();
  void SetVerificationMode(int on);
  // The Advanced window: opening fills it from the pending choices, OK
  // keeps them (and sets them on the index when attributes are shown).
  void OpenAdvancedWindow();
  void ReadElementPages();
  void ResetPendingValues() override;

  IDXIndex* GetIndex() const { return index; }
  WUXTextField* GetColumnCountField() const { return columnCount; }
  WUXTextField* GetColumnWidthField() const { return columnWidth; }
  WUXTextField* GetExtentField(int i) const { return extents[i]; }
  WUXTextField* GetSpacingField(int rows) const { return rows ? rowSpacing : columnSpacing; }
  WUXTextField* GetCountField(int rows) const { return rows ? rowCount : columnCountGrid; }
  WUXOptionMenu* GetHeadingMenu(int rows) const { return rows ? rowHeadings : columnHeadings; }
  WUXRadioManager* GetLock() const { return lock; }
  YXTTree* GetFilterTree(int right) const { return right ? rightTree : leftTree; }
  const std::vector<FilterStyle>& GetFilterStyles() const { return filterStyles; }
  WUXTextField* GetItemCountField() const { return itemCount; }
  YXTTable* GetEntryTable() const { return entryTable; }
  WUXCheckBox* GetTitleShownBox() const { return titleShown; }
  WUXTextField* GetTitleField() const { return titleText; }
  // The code field of a style kind of the index (0 title, 1 text, 2 thumb
  // tab, 3 grid line, 4 delimiter, 5 border, 6 grid heading).
  WUXTextField* GetCodeField(int kind) const { return kind >= 0 && kind < kStyleKinds ? codeFields[kind] : nullptr; }
  YXTTable* GetWordTable(int exclusion) const { return exclusion ? exclusionTable : prefixTable; }
  WUXCheckBox* GetExclusionBox() const { return exclusionBox; }
  WUXCheckBox* GetVerificationBox() const { return verification; }
  // Add Selection, the headings button, Delete Row, Swap Prefixes, Sort.
  WUXButton* GetListButton(int i) const { return i >= 0 && i < 5 ? listButtons[i] : nullptr; }
  WUXWindow* GetAdvancedWindow() const { return advanced; }
  WUXCheckBox* GetShowAttributesBox() const { return advShow; }
  WUXList* GetAttributeList() const { return advAttribute; }
  WUXList* GetFormatList() const { return advFormat; }

 protected:
  void CreateElementPages() override;

 private:
  // The lists' buttons and boxes, as their handler ListCB tells them apart.
  enum ListButton {
    kAddSelection,
    kHeadings,
    kDeleteRow,
    kSwapPrefixes,
    kSort,
    kAdvanced,
    kExclusionPlus,
    kExclusionMinus,
    kPrefixPlus,
    kPrefixMinus,
    kCopyExclusions,
    kVerification,
    kExclusionShown,
    kShowAttributes
  };
  void CreateTitlePage();
  void CreateGridPage();
  void CreateFilteringPage();
  void CreateListPage();
  void ApplyGeneral();
  void ApplyTitle();
  void ApplyGrid();
  void ApplyFiltering();
  void GeneralChanged(WUXElement* field);
  void ExtentsChanged();
  void CountChanged(int rows);
  void SpacingChanged(int rows);
  void GridChanged();
  int ReadCount(WUXTextField* field);
  double ReadSpacing(WUXTextField* field);
  void ShowCount(WUXTextField* field, int count);
  void ShowSpacing(WUXTextField* field, double millimetres);
  double Extent(int rows) const;
  void Move(int toRight);
  void UpdateListButtons();
  void UpdateWordSensitivity();
  // The seven code fields: the index's style references shown, and the
  // codes chosen through Browse written back.
  void ShowStyleReferences();
  void ApplyStyleReferences();
  // The Advanced window's kept choices set on the index (without shown
  // attributes, none is chosen).
  void ApplyPendingAttribute();
  static WUXButton* ImageButton(WUXParent* parent, const char* name, const char* picture, const char* text);
  static YXTTable* WordTable(WUXParent* parent, int width);
  void CloseAdvancedWindow();
  void ForgetAdvancedWidgets();
  void OpenFilePanel(int save);
  const char* ShownUnits() const;

  static void GeneralCB(XOMEvent* event);
  static void GridCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void TabChangeCB(XOMEvent* event);
  static void FileChosenCB(XOMEvent* event);
  static void FilePanelGoneCB(XOMEvent* event);
  static void SensitivityCB(XOMEvent* event);
  static void ListCB(XOMEvent* event);
  static void WordCellCB(XOMEvent* event);
  static void EntryCellCB(XOMEvent* event);
  static void EntryFocusCB(XOMEvent* event);
  static void AdvancedCB(XOMEvent* event);
  static void AdvancedGoneCB(XOMEvent* event);

  static constexpr int kStyleKinds = 7;
  IDXIndex* index;
  int guard = 0;
  WUXTextField* codeFields[kStyleKinds] = {};
  int filterFilled = 0;
  // General page.
  WUXTextField* columnCount = nullptr;
  WUXTextField* columnWidth = nullptr;
  WUXTextField* interColumn = nullptr;
  WUXTextField* interItem = nullptr;
  WUXOptionMenu* unitsMenu = nullptr;
  WUXCheckBox* showBorder = nullptr;
  WUXTextField* borderCode = nullptr;
  WUXButton* borderBrowse = nullptr;
  UpdateUnitsWidget* generalUnits = nullptr;
  // Title page.
  WUXCheckBox* titleShown = nullptr;
  WUXTextField* titleText = nullptr;
  WUXTextField* titleCode = nullptr;
  WUXButton* titleBrowse = nullptr;
  // Grid page.
  WUXTextField* extents[4] = {};
  WUXCheckBox* displayGrid = nullptr;
  WUXTextField* rowSpacing = nullptr;
  WUXTextField* columnSpacing = nullptr;
  WUXTextField* rowCount = nullptr;
  WUXTextField* columnCountGrid = nullptr;
  WUXOptionMenu* rowHeadings = nullptr;
  WUXOptionMenu* columnHeadings = nullptr;
  WUXRadioManager* lock = nullptr;
  // Filtering page.
  YXTTree* leftTree = nullptr;
  YXTTree* rightTree = nullptr;
  std::vector<FilterStyle> filterStyles;
  WUXCheckBox* exclusionBox = nullptr;
  WUXButton* exclusionButtons[2] = {};
  YXTTable* exclusionTable = nullptr;
  // Index List page.
  WUXTextField* itemCount = nullptr;
  YXTTable* entryTable = nullptr;
  WUXButton* listButtons[5] = {};
  WUXCheckBox* verification = nullptr;
  // The Advanced window and its widgets (null while it is closed).
  WUXWindow* advanced = nullptr;
  WUXCheckBox* advShow = nullptr;
  WUXList* advAttribute = nullptr;
  WUXList* advFormat = nullptr;
  YXTTable* prefixTable = nullptr;
  WUXButton* prefixButtons[2] = {};
  // The Advanced window's choices kept by OK: shown attributes, the
  // attribute's row (-1 none) and the format (-1 none).
  int pending = 0;
  int pendingShow = 1;
  int pendingAttribute = -1;
  int pendingFormat = -1;
  SelectFilePanel* filePanel = nullptr;
  int filePanelSaves = 0;
};

// What the index action opens: a new index of the area in this window,
// shown; the index goes with the window. The window, or null.
ZYQ_API SRDStreetIndexTab* SRDOpenStreetIndexWindow(TYRNMapArea* area);

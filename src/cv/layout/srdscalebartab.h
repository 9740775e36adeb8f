// The property tab of a scale bar: its title, bar type, the bar's heights
// and outline, the main division with its headings, unit labels and zero
// tick, and the subdivision with the divisions it subdivides.
#pragma once

#include <string>

#include "cv/layout/srdelementtab.h"
#include "platform/export/zyqapi.h"

class SRDScalebar;
class UpdateUnitsWidget;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;

class ZYQ_API SRDScaleBarTab : public SurroundElementTab {
 public:
  SRDScaleBarTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                 SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  ~SRDScaleBarTab() override;
  const char* GetClassName() const override { return "SRDScaleBarTab"; }
  void DestroyRespond() override;
  void Popdown() override;

  void CreateElementPages() override;
  void LoadValues() override;
  // General, Scale bar type, Style, Division and Subdivision, in that order.
  void ApplyToElement(SRDObject* element) override;
  void ResetPendingValues() override;

  // Records a code picked for a code field, as the code browser does.
  void ChooseStyle(WUXTextField* field, const char* code, RSTAbstract* table);

  // Records a code picked for a region of the bar (column 0 left, 1
  // right; row 0 top, 1 middle, 2 bottom); a code without table is not
  // taken.
  void ChooseRegionStyle(int column, int row, const char* code, RSTAbstract* table);
  WUXTextField* GetRegionCell(int column, int row) const { return regionCells[column + 2 * row]; }

  void OpenDivisionWindow();
  void OpenSubdivisionWindow();
  // The two windows' OK.
  void ReadDivisionWindow();
  void ReadSubdivisionWindow();

  // General page.
  WUXCheckBox* GetShowTitle() const { return showTitle; }
  WUXTextField* GetTitleField() const { return titleText; }
  WUXTextField* GetTitleCodeField() const { return titleCode; }
  WUXButton* GetTitleBrowse() const { return titleBrowse; }
  WUXRadioManager* GetAlignment() const { return alignment; }
  // Type page.
  WUXRadioManager* GetBarType() const { return barType; }
  WUXCheckBox* GetAutoDivision() const { return autoDivision; }
  // Style page.
  WUXArea* GetLineArea() const { return lineArea; }
  WUXArea* GetBarArea() const { return barArea; }
  WUXArea* GetMiddleRow() const { return middleRow; }
  WUXTextField* GetBarHeightField() const { return barHeight; }
  WUXTextField* GetMiddleHeightField() const { return middleHeight; }
  WUXOptionMenu* GetHeightUnits() const { return heightMenu; }
  // The region rows shown for the selected type (1 to 3).
  int GetShownRegionRows() const { return shownRows; }
  // Division page.
  WUXArea* GetDivisionCountArea() const { return divisionCountArea; }
  WUXTextField* GetDivisionCount() const { return divisionCount; }
  WUXTextField* GetDivisionSize() const { return divisionSize; }
  WUXOptionMenu* GetDivisionUnits() const { return divisionUnits; }
  WUXTextField* GetDivisionDistance() const { return divisionDistance; }
  // Subdivision page.
  WUXArea* GetSubdivisionPage() const { return subPage; }
  WUXTextField* GetSubdivisionCount() const { return subCount; }
  WUXLabel* GetSubdivisionSizeLabel() const { return subSizeLabel; }
  // Advanced windows, while open.
  WUXWindow* GetAdvancedWindow() const { return advanced; }
  WUXCheckBox* GetUnitsAt(int end) const { return unitsShow[end]; }
  WUXOptionMenu* GetUnitsMenu(int end) const { return unitsMenu[end]; }
  WUXTextField* GetUnitsCustom(int end) const { return unitsCustom[end]; }
  WUXTextField* GetZeroTick() const { return zeroTick; }
  WUXTextField* GetHowMany() const { return howMany; }
  WUXTextField* GetFirst() const { return first; }

 private:
  SRDScalebar* ShownBar() const;
  void ShowCode(WUXTextField* field, SRDObject* element, const char* key);
  void WriteCode(SRDObject* element, WUXTextField* field, const char* key);
  int SelectedType() const;

  void BuildGeneralPage();
  void BuildTypePage();
  void BuildDivisionPage();
  void BuildSubdivisionPage();
  void BuildStylePage();
  void CloseAdvancedWindow();

  void GeneralChanged();
  void AutoDivisionChanged();
  void StyleChanged();
  void ArrangeStyle();
  void DivisionChanged();
  void SubdivisionChanged();
  void SubdivisionSizeLabel();
  void DivisionWindowChanged();
  void SetUnitMenu(int end, const char* text);

  static void ChangedCB(XOMEvent* event);
  static void AdvancedCB(XOMEvent* event);
  static void AdvancedGoneCB(XOMEvent* event);

  UpdateUnitsWidget* titleDistanceUnits = nullptr;
  UpdateUnitsWidget* sizeUnits = nullptr;
  UpdateUnitsWidget* divisionDistanceUnits = nullptr;
  UpdateUnitsWidget* subDistanceUnits = nullptr;
  UpdateUnitsWidget* heightUnits = nullptr;

  WUXCheckBox* showTitle = nullptr;
  WUXTextField* titleText = nullptr;
  WUXTextField* titleCode = nullptr;
  WUXButton* titleBrowse = nullptr;
  WUXRadioManager* placement = nullptr;
  WUXRadioManager* alignment = nullptr;
  WUXTextField* titleDistance = nullptr;
  WUXOptionMenu* titleDistanceMenu = nullptr;

  WUXRadioManager* barType = nullptr;
  WUXCheckBox* autoDivision = nullptr;

  WUXArea* stylePage = nullptr;
  WUXArea* lineArea = nullptr;
  WUXTextField* lineCode = nullptr;
  WUXCheckBox* centreTicks = nullptr;
  WUXTextField* divisionTickCode = nullptr;
  WUXTextField* divisionTickHeight = nullptr;
  WUXCheckBox* subTicks = nullptr;
  WUXArea* subTickArea = nullptr;
  WUXTextField* subTickCode = nullptr;
  WUXTextField* subTickHeight = nullptr;
  WUXArea* barArea = nullptr;
  WUXTextField* barHeight = nullptr;
  WUXOptionMenu* heightMenu = nullptr;
  WUXArea* middleRow = nullptr;
  WUXTextField* middleHeight = nullptr;
  WUXLabel* middleUnit = nullptr;
  WUXCheckBox* showOutline = nullptr;
  WUXArea* outlineArea = nullptr;
  WUXTextField* outlineCode = nullptr;
  WUXTextField* regionCells[6] = {};
  int shownRows = 1;

  WUXArea* divisionCountArea = nullptr;
  WUXTextField* divisionCount = nullptr;
  WUXTextField* divisionSize = nullptr;
  WUXOptionMenu* divisionUnits = nullptr;
  WUXCheckBox* divisionHeadings = nullptr;
  WUXArea* divisionHeadingArea = nullptr;
  WUXTextField* divisionHeadingCode = nullptr;
  WUXRadioManager* divisionPlacement = nullptr;
  WUXTextField* divisionDistance = nullptr;
  WUXOptionMenu* divisionDistanceMenu = nullptr;
  std::string lastDivisionUnit;
  int divisionUnitChanged = 0;

  WUXArea* subPage = nullptr;
  WUXTextField* subCount = nullptr;
  WUXLabel* subSizeLabel = nullptr;
  WUXCheckBox* subHeadings = nullptr;
  WUXArea* subHeadingArea = nullptr;
  WUXTextField* subHeadingCode = nullptr;
  WUXRadioManager* subPlacement = nullptr;
  WUXTextField* subDistance = nullptr;
  WUXOptionMenu* subDistanceMenu = nullptr;

  // The open Advanced window: 1 divisions, 2 subdivisions.
  WUXWindow* advanced = nullptr;
  int advancedKind = 0;
  WUXCheckBox* unitsShow[2] = {};
  WUXOptionMenu* unitsMenu[2] = {};
  WUXTextField* unitsCustom[2] = {};
  WUXTextField* unitsCode = nullptr;
  WUXTextField* zeroTick = nullptr;
  WUXTextField* howMany = nullptr;
  WUXTextField* first = nullptr;

  // Pending values of the Advanced windows, written by every Apply.
  int divisionNothingPending = 1;
  int pendingShow[2] = {};
  std::string pendingMenu[2];
  std::string pendingCustom[2];
  int pendingZero = 0;
  int subNothingPending = 1;
  int pendingHowMany = 0;
  int pendingFirst = 0;
  // The unit labels' style, kept past the window that chose it.
  std::string unitsStyleCode;
  RSTAbstract* unitsStyleTable = nullptr;
};

// Registers the scale bar's tab with the surround element tabs.
ZYQ_API void SRDRegisterScaleBarTab();

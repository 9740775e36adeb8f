// The property tab of a map grid: its General page with the distances,
// counts or spacings in paper, ground or geographic units and an Advanced
// window for the starting point and the extent, then the Layout, Headings
// and Label pages that share the tab's units mode.
#pragma once

#include <string>

#include "cv/layout/srdelementtab.h"
#include "platform/export/zyqapi.h"

// Holds the widgets and the working state behind a grid's property pages. Control comes in through
// the overridden tab calls and the static callbacks. Each of the four pages has its own Build,
// Load and Write method, the last two taking the grid itself. The units mode in shownMode serves
// the pages in common, while the numbers of the Advanced window are kept in members of their own
// beside its widgets. The types named here are used through pointers alone, so including this
// header does not pull in theirs.
class SRDGrid;
class UpdateUnitsWidget;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;

// The widget members are plain pointers that start at null, and the accessors hand them out
// unchecked. A caller has to allow for null where a page or the Advanced window has not been built
// yet.
class ZYQ_API SRDGridTab : public SurroundElementTab {
 public:
  // The order fixes the index into distance and headingSides. It differs from the heading kinds in
  // the grid's text code, where 0 is top, 1 bottom, 2 left and 3 right. A Side must not be passed
  // on as a kind: kLeft is 0 here, but 0 means top there.
  enum Side { kLeft, kRight, kTop, kBottom };

  SRDGridTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
             SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  ~SRDGridTab() override;
  const char* GetClassName() const override { return "SRDGridTab"; }
  void DestroyRespond() override;
  void Popdown() override;

  void CreateElementPages() override;
  void LoadValues() override;
  // The General, Headings, Layout and Label pages, in that order.
  void ApplyToElement(SRDObject* element) override;
  void ResetPendingValues() override;

  // The units mode shown: 0 paper, 1 georeferenced, 2 geographic.
  int GetShownMode() const { return shownMode; }
  // The extent of the grid in a mode, from the distances typed: paper
  // millimetres (0) or the area's ground (1, 2; with crosses in mode 2 in
  // longitude and latitude). 0 without area.
  int GridExtent(int mode, double out[4]) const;
  // Distances as typed, in millimetres.
  double GetDistance(Side side) const;

  void OpenAdvancedWindow();
  // The Advanced window's OK: its values become pending.
  void ReadElementPages();
  // The flag is stored the other way round. nothingPending starts at 1, so a new tab answers 0
  // here until the flag is cleared.
  int HasPendingValues() const { return !nothingPending; }

  // General page.
  WUXTextField* GetDistanceField(Side side) const { return distance[side]; }
  WUXRadioManager* GetCountSpacing() const { return countSpacing; }
  WUXRadioManager* GetUnitsMode() const { return unitsMode; }
  WUXArea* GetSpacingArea() const { return spacingArea; }
  WUXArea* GetCountArea() const { return countArea; }
  WUXTextField* GetWidthField() const { return widthField; }
  WUXTextField* GetHeightField() const { return heightField; }
  WUXOptionMenu* GetSpacingMenu() const { return spacingMenu; }
  WUXCheckBox* GetSpacingKeepEqual() const { return spacingKeep; }
  WUXTextField* GetRowsField() const { return rowsField; }
  WUXTextField* GetColumnsField() const { return columnsField; }
  WUXCheckBox* GetCountKeepEqual() const { return countKeep; }
  WUXButton* GetAdvancedButton() const { return advancedButton; }
  WUXWindow* GetAdvancedWindow() const { return advanced; }
  // The index goes straight into an array of four without a check, so it must be 0 to 3.
  WUXTextField* GetExtentField(int index) const { return extentFields[index]; }
  WUXCheckBox* GetUseStartingPoint() const { return useStart; }
  // There are two fields, so the index is 0 or 1, although the stored starting point has a z value
  // as well.
  WUXTextField* GetStartField(int index) const { return startFields[index]; }
  // Layout page.
  WUXArea* GetLayoutPage() const { return layoutPage; }
  WUXCheckBox* GetBorderBox() const { return borderBox; }
  WUXTextField* GetThicknessField() const { return thicknessField; }
  WUXRadioManager* GetLineChoice() const { return lineChoice; }
  WUXArea* GetLineStyleArea() const { return lineStyleArea; }
  WUXArea* GetCrossSizeArea() const { return crossSizeArea; }
  WUXTextField* GetCrossSizeField() const { return crossSizeField; }
  WUXOptionMenu* GetCrossSizeMenu() const { return crossSizeMenu; }
  // Headings page.
  WUXRadioManager* GetHeadingStyle() const { return headingStyle; }
  WUXCheckBox* GetHeadingSide(Side side) const { return headingSides[side]; }
  WUXArea* GetHeadingStyleArea() const { return headingRepArea; }
  WUXArea* GetNumberFormatArea() const { return numberFormatArea; }
  WUXArea* GetCellFormatArea() const { return cellFormatArea; }
  WUXTextField* GetHeadingDistanceField() const { return headingDistanceField; }
  WUXOptionMenu* GetHeadingRowsMenu() const { return headingRowsMenu; }
  WUXOptionMenu* GetHeadingColumnsMenu() const { return headingColumnsMenu; }
  // Label page: placements 0 east, 1 north; offsets east vertical, east
  // horizontal, north vertical, north horizontal.
  WUXArea* GetLabelPage() const { return labelPage; }
  WUXRadioManager* GetPlacement(int which) const { return placement[which]; }
  // The four offsets lie in pairs, so placement n owns the indexes 2n and 2n + 1; for north these
  // are 2 and 3. The offset menus, areas and keep-equal boxes have one entry per placement and
  // take n itself.
  WUXTextField* GetOffsetField(int index) const { return offsetFields[index]; }
  WUXCheckBox* GetOffsetKeepEqual(int which) const { return offsetKeep[which]; }

 private:
  SRDGrid* ShownGrid() const;
  int LineKind() const;
  int AreaInDegrees() const;
  int AreaProjectable() const;
  // The unit the spacings are read in for a mode.
  std::string ModeSpacingUnit(int mode) const;
  // Unlike ModeSpacingUnit, which returns a string of its own, this hands out a pointer to text
  // held elsewhere.
  const char* SpacingMenuUnit() const;
  // Reading and writing a field both name the unit. The two calls for one field have to agree on
  // it, or the value changes its scale on the way.
  double ReadSpacing(WUXTextField* field, const char* unit) const;
  void WriteSpacing(WUXTextField* field, const char* unit, double value);
  void RebuildSpacingMenu(int mode);
  void RebuildCrossSizeMenu();
  void SetSpacingUnit(const char* unit, int convert);
  int ExtentSize(int mode, double* width, double* height) const;

  void Recompute();
  void RecomputeFromSpacings();
  void RecomputeFromCounts();
  void CountSpacingChanged();
  void UnitsModeChanged();
  void ModeButtonsSensitivity();
  void RefreshLayout();
  void PaperKeepsLines();
  void RefreshHeadings();
  void RefreshLabel();
  void LineChoiceChanged();
  void HeadingSidesChanged();
  void HeadingStyleChanged();
  void PlacementChanged();
  void SwitchTexts(int graticule);
  double CrossPercentOfColumn(double size) const;

  // Loading and writing come in matching pairs, one per page. A setting added to a page needs a
  // place in both halves, or it is shown without being stored.
  void LoadGeneral(SRDGrid* grid);
  void LoadLayout(SRDGrid* grid);
  void LoadHeadings(SRDGrid* grid);
  void LoadLabel(SRDGrid* grid);
  void WriteGeneral(SRDGrid* grid);
  void WriteLayout(SRDGrid* grid);
  void WriteHeadings(SRDGrid* grid);
  void WriteLabel(SRDGrid* grid);

  void BuildGeneralPage();
  void BuildLayoutPage();
  void BuildHeadingsPage();
  void BuildLabelPage();
  void CloseAdvancedWindow();
  void ForgetAdvancedWidgets();

  // The callbacks are static, so they have no tab of their own and must work from the event they
  // are given.
  static void ChoiceCB(XOMEvent* event);
  static void AdvancedCB(XOMEvent* event);
  static void AdvancedGoneCB(XOMEvent* event);

  int shownMode = 0;
  // Starts at 3, outside the modes 0 to 2, so at first it differs from whatever shownMode holds.
  int previousMode = 3;
  int previousPrio = -1;
  // -1 is no units mode either, so a comparison with a real mode fails until one has been stored.
  int spacingMenuMode = -1;
  int busy = 0;
  int loading = 0;
  std::string crossSizeUnit;

  // Pending values of the Advanced window.
  int nothingPending = 1;
  // Kept as numbers and not read back from the fields, so the values do not depend on the Advanced
  // window being there.
  double extent[4] = {};
  double startX = 0, startY = 0, startZ = 0;
  int useStartingPoint = 0;
  int movedReaction = 0, resizedReaction = 0, rescaledReaction = 0;

  // Distances, thickness, heading distance and label offsets each have an updater. The spacing and
  // the cross size have none here; their menus have rebuild methods of their own.
  UpdateUnitsWidget* distanceUnits = nullptr;
  UpdateUnitsWidget* thicknessUnits = nullptr;
  UpdateUnitsWidget* headingUnits = nullptr;
  UpdateUnitsWidget* offsetUnits = nullptr;

  // Indexed by Side, so entry 2 is the top distance.
  WUXTextField* distance[4] = {};
  WUXOptionMenu* distanceMenu = nullptr;
  WUXLabel* distanceCaption = nullptr;
  WUXRadioManager* countSpacing = nullptr;
  WUXArea* spacingArea = nullptr;
  WUXRadioManager* unitsMode = nullptr;
  WUXButton* advancedButton = nullptr;
  WUXTextField* widthField = nullptr;
  WUXTextField* heightField = nullptr;
  WUXOptionMenu* spacingMenu = nullptr;
  WUXLabel* spacingCaption = nullptr;
  WUXCheckBox* spacingKeep = nullptr;
  WUXArea* countArea = nullptr;
  WUXTextField* rowsField = nullptr;
  WUXTextField* columnsField = nullptr;
  WUXCheckBox* countKeep = nullptr;

  WUXWindow* advanced = nullptr;
  WUXCheckBox* useStart = nullptr;
  WUXTextField* startFields[2] = {};
  WUXTextField* extentFields[4] = {};
  WUXRadioManager* reactions[3] = {};

  WUXArea* layoutPage = nullptr;
  WUXCheckBox* borderBox = nullptr;
  WUXArea* borderStyleArea = nullptr;
  WUXTextField* borderField = nullptr;
  WUXButton* borderBrowse = nullptr;
  WUXTextField* thicknessField = nullptr;
  WUXOptionMenu* thicknessMenu = nullptr;
  WUXRadioManager* lineChoice = nullptr;
  WUXArea* lineStyleArea = nullptr;
  WUXTextField* lineField = nullptr;
  WUXButton* lineBrowse = nullptr;
  WUXArea* crossSizeArea = nullptr;
  WUXTextField* crossSizeField = nullptr;
  WUXOptionMenu* crossSizeMenu = nullptr;
  int graticuleTexts = 0;
  // Layout, Headings and Label each carry such a flag, starting at 0; the General page has none.
  int layoutLoaded = 0;

  WUXArea* headingsPage = nullptr;
  WUXRadioManager* headingStyle = nullptr;
  WUXCheckBox* headingSides[4] = {};
  WUXArea* headingRepArea = nullptr;
  WUXTextField* headingField = nullptr;
  WUXButton* headingBrowse = nullptr;
  WUXTextField* headingDistanceField = nullptr;
  WUXOptionMenu* headingUnitsMenu = nullptr;
  WUXArea* numberFormatArea = nullptr;
  WUXArea* cellFormatArea = nullptr;
  WUXOptionMenu* headingRowsMenu = nullptr;
  WUXOptionMenu* headingColumnsMenu = nullptr;
  WUXCheckBox* reverseRows = nullptr;
  WUXCheckBox* reverseColumns = nullptr;
  int headingsLoaded = 0;

  WUXArea* labelPage = nullptr;
  WUXRadioManager* placement[2] = {};
  WUXArea* offsetAreas[2] = {};
  WUXTextField* offsetFields[4] = {};
  WUXOptionMenu* offsetMenus[2] = {};
  WUXCheckBox* offsetKeep[2] = {};
  WUXArea* labelStyleArea = nullptr;
  WUXTextField* labelField = nullptr;
  WUXButton* labelBrowse = nullptr;
  int labelLoaded = 0;
};

// Registers the grid's tab with the surround element tabs.
ZYQ_API void SRDRegisterGridTab();

// The grid tab: the General page with its recomputation of counts and spacings, the units modes and the Advanced
// window, the Layout, Headings and Label pages, loading and writing them all, and the tab's registration.
#include "cv/layout/srdgridtab.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/layout/srdframetabs.h"
#include "cv/layout/srdgrid.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/layout/srdtabwidgets.h"
#include "cv/layout/srdtitletab.h"
#include "cv/mapmodel/maparea.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

constexpr char kMillimetres[] = "@@Millimeters";
constexpr char kDegrees[] = "@@Degrees";
// This text goes into the cross size menu as it stands and is compared as it stands with
// crossSizeUnit. Unlike the millimetre and degree names it does not pass through NLSLookup, so the
// menu entry and the comparisons must keep using this one constant.
constexpr char kPercent[] = "Percent of Grid";
// AdvancedCB compares its user data with kAdvancedOk. Any other value, kAdvancedCancel included,
// closes the window without reading its fields.
enum AdvancedButton { kAdvancedOk = 1, kAdvancedCancel = 2 };

// The looked-up word is what menus, captions and conversions are given as a unit name, so
// comparisons have to use this function and not the raw key.
const char* Mm() { return NLSLookup(kMillimetres); }
const char* Deg() { return NLSLookup(kDegrees); }

// What a widget's callback stands for.
enum Hook {
  kDistance,
  kDistanceUnits,
  kWidth,
  kHeight,
  kRows,
  kColumns,
  kSpacingKeep,
  kCountKeep,
  kCountSpacing,
  kMode,
  kSpacingUnits,
  kAdvancedOpen,
  kBorderBox,
  kThicknessUnits,
  kLineChoice,
  kCrossUnits,
  kHeadingSide,
  kHeadingStyle,
  kHeadingUnits,
  kPlacementEast,
  kPlacementNorth,
  // The four offset hooks must stay consecutive and in this order: BuildLabelPage makes them as
  // kOffset0 + i, and ChoiceCB gets the field index back by subtracting kOffset0.
  kOffset0,
  kOffset1,
  kOffset2,
  kOffset3,
  // East must stay directly before North here and in the menu pair below, because ChoiceCB
  // computes the axis as hook minus the East value, giving 0 or 1.
  kOffsetKeepEast,
  kOffsetKeepNorth,
  kOffsetMenuEast,
  kOffsetMenuNorth,
  kUseStart,
  kPageShown,
};

// The number itself travels in the pointer and no memory stands behind it. ChoiceCB casts back
// through intptr_t in the same way, so the value must never be dereferenced or freed.
void* HookData(Hook hook) { return reinterpret_cast<void*>(static_cast<intptr_t>(hook)); }

// The caller hands the list over: it is destroyed here even when there is no menu, so a list fresh
// from ModeUnits or WithPercent can be passed straight in and must not be used afterwards.
void SetMenuList(WUXOptionMenu* menu, StringList list) {
  if (menu) menu->SetList(0, wuxStringList, list, wuxEnd);
  DestroyStringList(list);
}

// "Percent of Grid" followed by a unit list.
StringList WithPercent(StringList units) {
  // The units are added after the percent entry and their own list is then destroyed. The caller
  // gives up the list it passed and owns the one returned, which SetMenuList or the menu's maker
  // takes over.
  StringList list = AddStringList(AddStringToList(nullptr, kPercent), units);
  DestroyStringList(units);
  return list;
}

// Mode 2 gives angular units, mode 1 linear ones, and any other value falls to the paper units.
// The list belongs to the caller, who has to destroy it or pass it on to SetMenuList or
// WithPercent.
StringList ModeUnits(int mode) {
  return mode == 2 ? GetAngularUnitsList() : mode == 1 ? GetLinearUnitsList() : GetPaperUnitsList();
}

// Returns nullptr for a missing manager as well as for an index outside its buttons, so a caller
// that uses the button itself, such as SwitchTexts, has to test the result.
WUXRadioButton* ButtonOf(WUXRadioManager* manager, int index) {
  if (!manager || index < 0 || index >= manager->GetRadioButtons().GetCount()) return nullptr;
  return static_cast<WUXRadioButton*>(manager->GetRadioButtons()[index]);
}

// The line buttons in order lines, crosses, none stand for grid kinds 0, 2, 1.
const int kLineKinds[3] = {0, 2, 1};

// The reactions offered to moves and to resizes and rescales.
const int kMoveReactions[] = {1, 2, 0};
// The values stand in the order of the buttons that reactionRow makes in OpenAdvancedWindow. For a
// resize, button 0 (Regenerate) means 2 and button 1 (Do nothing) means 0; for a move, Reposition,
// Regenerate and Do nothing mean 1, 2 and 0. Reordering the buttons means reordering these arrays
// too.
const int kSizeReactions[] = {2, 0};

}  // namespace

// The switch to geographic at the end changes the grid object itself, not just what the tab shows.
// LoadValues repeats the same test, since the grid shown at loading need not be in the state it
// had here.
SRDGridTab::SRDGridTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                       SRDQuickStyleManager* manager, int withApply, int regenerateOnApply)
    : SurroundElementTab(area, owner, title, modal, "Vezide_Rozezi|SRDGrid:Defining_Grid_General", element, manager,
                         withApply, regenerateOnApply) {
  mcRegisterTYRNClass("SRDGridTab", "SurroundElementTab", nullptr);
  if (manager) SetQuickStyleList(manager->GetList(2));
  // A grid on an area measured in degrees can only be geographic: it is
  // switched before anything is shown.
  if (SRDGrid* grid = ShownGrid(); grid && AreaInDegrees() && grid->GetGridUnits() != 2) grid->SetGeographic(area);
}

// DestroyRespond deletes the same four helpers and sets them to nullptr. Whichever of the two runs
// first, the other then deletes null pointers, which does nothing.
SRDGridTab::~SRDGridTab() {
  for (UpdateUnitsWidget** units : {&distanceUnits, &thicknessUnits, &headingUnits, &offsetUnits}) {
    delete *units;
    *units = nullptr;
  }
}

// The Advanced window goes first, while the members it uses are still set. The widget pointers are
// then cleared, not deleted, so that later calls stop at their null tests: LoadValues and
// ApplyToElement, for instance, return once distanceUnits is gone. A widget member added to the
// class needs its line here too. The base class is called last.
void SRDGridTab::DestroyRespond() {
  CloseAdvancedWindow();
  for (UpdateUnitsWidget** units : {&distanceUnits, &thicknessUnits, &headingUnits, &offsetUnits}) {
    delete *units;
    *units = nullptr;
  }
  for (auto*& field : distance) field = nullptr;
  distanceMenu = nullptr;
  distanceCaption = spacingCaption = nullptr;
  countSpacing = unitsMode = lineChoice = headingStyle = nullptr;
  spacingArea = countArea = layoutPage = labelPage = headingsPage = nullptr;
  advancedButton = borderBrowse = lineBrowse = headingBrowse = labelBrowse = nullptr;
  widthField = heightField = rowsField = columnsField = nullptr;
  spacingMenu = thicknessMenu = crossSizeMenu = headingUnitsMenu = headingRowsMenu = headingColumnsMenu = nullptr;
  spacingKeep = countKeep = borderBox = reverseRows = reverseColumns = nullptr;
  borderStyleArea = lineStyleArea = crossSizeArea = headingRepArea = numberFormatArea = cellFormatArea = nullptr;
  labelStyleArea = nullptr;
  borderField = thicknessField = lineField = crossSizeField = headingField = headingDistanceField = labelField =
      nullptr;
  for (auto*& box : headingSides) box = nullptr;
  for (int i = 0; i < 2; ++i)
    placement[i] = nullptr, offsetAreas[i] = nullptr, offsetMenus[i] = nullptr, offsetKeep[i] = nullptr;
  for (auto*& field : offsetFields) field = nullptr;
  SurroundElementTab::DestroyRespond();
}

// The Advanced window is closed along with the tab. Entries in it that were not confirmed with OK
// are dropped, since AdvancedCB reads them just on OK.
void SRDGridTab::Popdown() {
  CloseAdvancedWindow();
  SurroundElementTab::Popdown();
}

// Gives nullptr both when no element is shown and when the shown one is not a grid, so callers
// test the result before using it.
SRDGrid* SRDGridTab::ShownGrid() const { return dynamic_cast<SRDGrid*>(GetShownElement()); }

// Degrees are recognised by comparing the area's units label with the looked-up word for degrees.
// Without an area the answer is 0.
int SRDGridTab::AreaInDegrees() const {
  TYRNMapArea* area = GetArea();
  return area && SRDTabSameText(area->GetUnitsLabel(), Deg());
}

// A missing area, a missing projection string and an empty one all count as not projectable.
// ModeButtonsSensitivity uses this to decide whether the longitude/latitude mode can be offered.
int SRDGridTab::AreaProjectable() const {
  TYRNMapArea* area = GetArea();
  const char* projection = area ? area->GetProjectionString() : nullptr;
  return projection && *projection && IsProjectable(projection, nullptr);
}

// Turns the button index into the grid kind: the second button, crosses, has index 1 and gives
// kind 2. With no radio group or no valid selection the answer is 0, the kind for lines.
int SRDGridTab::LineKind() const {
  const int index = lineChoice ? lineChoice->GetSelection() : 0;
  return index >= 0 && index < 3 ? kLineKinds[index] : 0;
}

// ------------------------------------------------------------- building

void SRDGridTab::CreateElementPages() {
  // Without a tab control no page is built and the widget members stay unset, which is one reason
  // why so many methods below begin by testing a widget.
  if (!GetTabs()) return;
  BuildGeneralPage();
  BuildLayoutPage();
  BuildHeadingsPage();
  BuildLabelPage();
  // The tab control shows a page's areas as they were made each time it
  // comes up: the Headings page then shows the format of its style again.
  GetTabs()->AddCallback(YXTTabSelectEvent::Code, ChoiceCB, EvImmediate, this, HookData(kPageShown));
}

// Builds the widgets first, with starting values, and attaches the callbacks at the end. The count
// and spacing areas are both made here; CountSpacingChanged decides which of them can be reached.
void SRDGridTab::BuildGeneralPage() {
  auto* page = new WUXArea(GetTabs(), "QSGridTab", wuxText, "@@General", wuxEnd);
  auto* inner = new WUXArea(page, "QSGridTabGeneral", wuxEnd);

  auto* frame = new WUXArea(inner, "QSGridTabDistanceA", wuxTitle, "@DistanceTOApp:Distance to application area",
                            wuxFrame, 1, wuxEnd);
  // The order left, right, top, bottom is shared by these arrays, the distance fields, the
  // spacings in LoadGeneral and the values in ReadElementPages. A change in one place has to be
  // made in the others.
  static const char* const captionNames[4] = {"LeftL", "RightL", "TopL", "BottomL"};
  static const char* const captionTexts[4] = {"@LeftL:Left: ", "@RightL:Right: ", "@TopL:Top: ", "@BottomL:Bottom: "};
  static const char* const fieldNames[4] = {"LeftTF", "RightTF", "TopTF", "BottomTF"};
  WUXLabel* captions[4] = {};
  // The four fields are registered with this helper, and GetDistance asks it for millimetres
  // whatever unit the menu shows. Code that needs a distance should go through GetDistance and not
  // read the field's number.
  distanceUnits = new UpdateUnitsWidget(0);
  for (int k = 0; k < 4; ++k) {
    captions[k] = new WUXLabel(frame, captionNames[k], wuxText, captionTexts[k], wuxEnd);
    distance[k] = SRDTabSpin(frame, fieldNames[k], 8, "1.000");
    distanceUnits->AddField(distance[k], 0, 0, 0);
    distanceUnits->SetValue(Mm(), distance[k], 1.0);
  }
  distanceMenu = SRDTabUnitsMenu(frame, "UnitsOM", GetPaperUnitsList());
  distanceCaption = new WUXLabel(frame, "MM", wuxText, Mm(), wuxEnd);
  // The elements come five at a time: left and top with the units menu, then right and bottom with
  // the caption that repeats the unit.
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, captions[0], wuxElement, distance[0], wuxElement, captions[2],
                 wuxElement, distance[2], wuxElement, distanceMenu, wuxElement, captions[1], wuxElement, distance[1],
                 wuxElement, captions[3], wuxElement, distance[3], wuxElement, distanceCaption, wuxEnd);

  auto* typeArea = new WUXArea(inner, "QSGridTabGridTypeA", wuxTitle, "@GridType:Grid Type", wuxFrame, 1, wuxEnd);
  WUXRadioButton* prio[2] = {};
  // The button order is a value used throughout: selection 0 means that the counts lead and the
  // spacings follow, selection 1 the reverse. The buttons are returned in prio so that they can be
  // placed one by one among the areas below.
  countSpacing = SRDTabRadio(typeArea, "SurroundCountSpacingRM",
                             {{"SurroundCount", "@@Count"}, {"SurroundSpacingRB", "@@Spacing"}}, prio);

  spacingArea = new WUXArea(typeArea, "QSGridTabSpacingA", wuxEnd);
  WUXRadioButton* modes[3] = {};
  // The index of each button is the grid units mode: 0 paper, 1 georeferenced, 2
  // longitude/latitude. LoadGeneral selects by that number and WriteGeneral stores the selection
  // directly, so the order is fixed.
  unitsMode = SRDTabRadio(spacingArea, "SurroundGridSpacingRM",
                          {{"SurroundGridPaper", "@@Paper"},
                           {"SurroundGridGeo", "@@Georeferenced"},
                           {"SurroundGridLat", "@SurroundGridLatitude:Longitude/Latitude"}},
                          modes);
  advancedButton = new WUXButton(spacingArea, "GridTabButtonAdvance", wuxText, "@@Advanced...", wuxEnd);
  auto* widthLabel = new WUXLabel(spacingArea, "ColumnsWidthL", wuxText, "@ColumnWidthL:Column Width: ", wuxEnd);
  widthField = SRDTabSpin(spacingArea, "WidthTF", 8, "1.000");
  auto* heightLabel = new WUXLabel(spacingArea, "HeightL", wuxText, "@GrdRwHgtL:Row Height: ", wuxEnd);
  heightField = SRDTabSpin(spacingArea, "HeightTF", 8, "1.000");
  spacingMenu = SRDTabUnitsMenu(spacingArea, "UnitsOM", GetPaperUnitsList());
  // Records that the menu was made with the paper units, which are those of mode 0.
  // RebuildSpacingMenu compares against it and leaves the list alone as long as the mode matches.
  spacingMenuMode = 0;
  spacingCaption = new WUXLabel(spacingArea, "Meters", wuxText, Mm(), wuxEnd);
  spacingKeep = new WUXCheckBox(spacingArea, "KeepEqualCB", wuxText, "@KeepEqual:Keep equal", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, modes[0], wuxElement, modes[1], wuxElement, modes[2], wuxElement,
                 advancedButton, wuxElement, widthLabel, wuxElement, widthField, wuxElement, spacingMenu, wuxElement,
                 spacingKeep, wuxElement, heightLabel, wuxElement, heightField, wuxElement, spacingCaption, wuxEnd);

  countArea = new WUXArea(typeArea, "QSGridTabCountA", wuxEnd);
  auto* rowsLabel = new WUXLabel(countArea, "GridRowsL", wuxText, "@GridRowsL:Rows: ", wuxEnd);
  rowsField = SRDTabSpin(countArea, "RowsTF", 8, "1");
  auto* columnsLabel = new WUXLabel(countArea, "GridColumnsL", wuxText, "@GridColumnsL:Columns: ", wuxEnd);
  columnsField = SRDTabSpin(countArea, "ColumnsTF", 8, "1");
  countKeep = new WUXCheckBox(countArea, "KeepEqualCB", wuxText, "@KeepEqual:Keep equal", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, rowsLabel, wuxElement, rowsField, wuxElement, countKeep,
                 wuxElement, columnsLabel, wuxElement, columnsField, wuxEnd);
  // Each radio button is placed directly above the area it opens, the count button over the rows
  // and columns, the spacing button over the widths and heights.
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, prio[0], wuxElement, countArea, wuxElement, prio[1], wuxElement,
                 spacingArea, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, frame, wuxElement, typeArea, wuxEnd);

  // The tab travels as the event's target and the hook as its user data. ChoiceCB is one static
  // function for all these widgets and needs both to know which tab and which control it is
  // serving.
  auto hook = [this](WUXElement* element, int code, Hook what) {
    element->AddCallback(code, ChoiceCB, EvImmediate, this, HookData(what));
  };
  // One hook is enough for four fields, because a change to any distance changes the whole extent
  // and Recompute reads all four again.
  for (WUXTextField* field : distance) hook(field, WUXValueChangedEvent::Code, kDistance);
  hook(distanceMenu, WUXValueChangedEvent::Code, kDistanceUnits);
  hook(widthField, WUXValueChangedEvent::Code, kWidth);
  hook(heightField, WUXValueChangedEvent::Code, kHeight);
  hook(rowsField, WUXValueChangedEvent::Code, kRows);
  hook(columnsField, WUXValueChangedEvent::Code, kColumns);
  hook(spacingKeep, WUXSelectEvent::Code, kSpacingKeep);
  hook(countKeep, WUXSelectEvent::Code, kCountKeep);
  hook(countSpacing, WUXValueChangedEvent::Code, kCountSpacing);
  hook(unitsMode, WUXValueChangedEvent::Code, kMode);
  hook(spacingMenu, WUXValueChangedEvent::Code, kSpacingUnits);
  hook(advancedButton, WUXSelectEvent::Code, kAdvancedOpen);
}

// Two blocks are built, the border and the lines, each with a code field, and the second also with
// a cross size. The texts given here are those of a plain grid; SwitchTexts replaces some of them
// when the graticule wording applies.
void SRDGridTab::BuildLayoutPage() {
  layoutPage = new WUXArea(GetTabs(), "QSGridLayoutTabA", wuxText, "@@Layout", wuxEnd);
  auto* inner = new WUXArea(layoutPage, "seLayoutA", wuxEnd);
  auto* borderArea = new WUXArea(inner, "StyleBorderA", wuxFrame, 1, wuxEnd);
  borderBox = new WUXCheckBox(borderArea, "StyleBorderCB", wuxText, "@GridBorder:Grid Border", wuxEnd);
  borderStyleArea = new WUXArea(borderArea, "StyleBorderInfoA", wuxEnd);
  auto* borderLabel = new WUXLabel(borderStyleArea, "StyleRepcodeBorderL", wuxText, "@RepcodeL:Repcode:", wuxEnd);
  borderField = SRDTabCodeField(borderStyleArea, "GridLBorderTF", 45);
  borderBrowse = SRDTabBrowseButton(borderStyleArea, "StyleRepcodeBorderB");
  AttachBrowse(borderBrowse, borderField, 0);
  auto* widthLabel = new WUXLabel(borderStyleArea, "StyleThicknessL", wuxText, "@WidthL:Width:", wuxEnd);
  // The minimum of 0.0 keeps negative widths out. The number is read through thicknessUnits in
  // millimetres, so the unit in the menu beside it does not change what is stored.
  thicknessField = new WUXTextField(borderStyleArea, "StyleThicknessTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin,
                                    0.0, wuxClickInc, 1.0, wuxText, "0.000", wuxEnd);
  thicknessMenu = SRDTabUnitsMenu(borderStyleArea, "StyleThicknessOM", GetPaperUnitsList());
  thicknessUnits = new UpdateUnitsWidget(0);
  thicknessUnits->AddField(thicknessField, 0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, borderLabel, wuxElement, borderField, wuxElement, borderBrowse,
                 wuxElement, widthLabel, wuxElement, thicknessField, wuxElement, thicknessMenu, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, borderBox, wuxElement, borderStyleArea, wuxEnd);

  auto* lineArea = new WUXArea(inner, "StyleGridLineA", wuxFrame, 1, wuxEnd);
  WUXRadioButton* lines[3] = {};
  // The order lines, crosses, none is the order of kLineKinds, through which LineKind and
  // LoadLayout translate between button and grid kind.
  lineChoice = SRDTabRadio(
      lineArea, "StyleLineRM",
      {{"StyleLineRB", "@GridLine:Grid Line"}, {"StyleCrossRB", "@GridCross:Grid Cross"}, {"StyleNoLineRB", "@@None"}},
      lines);
  lineStyleArea = new WUXArea(lineArea, "StyleRepcodeLineA", wuxEnd);
  auto* lineLabel = new WUXLabel(lineStyleArea, "StyleRepcodeLineL", wuxText, "@RepcodeL:Repcode:", wuxEnd);
  lineField = SRDTabCodeField(lineStyleArea, "StyleRepcodeLineTF", 45);
  lineBrowse = SRDTabBrowseButton(lineStyleArea, "StyleRepcodeLineB");
  AttachBrowse(lineBrowse, lineField, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, lineLabel, wuxElement, lineField, wuxElement, lineBrowse, wuxEnd);
  crossSizeArea = new WUXArea(lineArea, "StyleCrossSizeA", wuxEnd);
  auto* sizeLabel = new WUXLabel(crossSizeArea, "StyleCrossSizeL", wuxText, "@StyleCrossSizeL:Cross Size:", wuxEnd);
  crossSizeField = new WUXTextField(crossSizeArea, "StyleCrossSizeTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc,
                                    1.0, wuxText, "1.0", wuxEnd);
  crossSizeMenu = SRDTabUnitsMenu(crossSizeArea, "StyleCrossSizeOM", WithPercent(GetPaperUnitsList()));
  // crossSizeUnit remembers the unit in which the number in the field is expressed. When the
  // menu's text differs from it, RefreshLayout knows that the user has picked another unit and
  // which unit to convert from.
  crossSizeUnit = kPercent;
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, sizeLabel, wuxElement, crossSizeField, wuxElement, crossSizeMenu,
                 wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, lines[0], wuxElement, lines[1], wuxElement, lines[2], wuxElement,
                 lineStyleArea, wuxElement, crossSizeArea, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, borderArea, wuxElement, lineArea, wuxEnd);

  borderBox->AddCallback(WUXSelectEvent::Code, ChoiceCB, EvImmediate, this, HookData(kBorderBox));
  thicknessMenu->AddCallback(WUXValueChangedEvent::Code, ChoiceCB, EvImmediate, this, HookData(kThicknessUnits));
  lineChoice->AddCallback(WUXValueChangedEvent::Code, ChoiceCB, EvImmediate, this, HookData(kLineChoice));
  crossSizeMenu->AddCallback(WUXValueChangedEvent::Code, ChoiceCB, EvImmediate, this, HookData(kCrossUnits));
  // The page shows what the General page left on it each time it comes
  // up: the toolkit's expose of its inner area refreshes it.
  inner->AddCallback(WUXExposeEvent::Code, ChoiceCB, EvImmediate, this, HookData(kBorderBox));
}

// The two format areas built on this page are alternatives: HeadingStyleChanged shows the number
// formats for the first heading style and the cell formats for the second.
void SRDGridTab::BuildHeadingsPage() {
  headingsPage = new WUXArea(GetTabs(), "QSHeadingTab", wuxText, "@@Headings", wuxEnd);
  auto* inner = new WUXArea(headingsPage, "QSGridTabGeneral", wuxEnd);
  auto* styleArea = new WUXArea(inner, "GridHeadingStyle&LocalizationA", wuxTitle,
                                "@GridHeading=Style-local:Heading Style and Localization", wuxFrame, 1, wuxEnd);
  WUXRadioButton* styles[2] = {};
  // Selection 0 is the style with coordinates and selection 1 the one with cell names. The index
  // is compared with 1 in the rest of the tab and is also the value stored in the grid.
  headingStyle =
      SRDTabRadio(styleArea, "HeadingStyleRM",
                  {{"HeadingFirstOptionRB", "@@GeoStyle"}, {"HeadingSecondOptionRB", "@@PaperStyle"}}, styles);
  auto* sidesArea = new WUXArea(styleArea, "HeadingDrawA", wuxEnd);
  static const char* const sideNames[4] = {"HeadingLeftCB", "HeadingRightCB", "HeadingTopCB", "HeadingBottomCB"};
  static const char* const sideTexts[4] = {"@@Left", "@@Right", "@@Top", "@@Bottom"};
  // The boxes are made in the order left, right, top, bottom. All of them share one hook, since
  // HeadingSidesChanged looks at the four together.
  for (int k = 0; k < 4; ++k) {
    headingSides[k] = new WUXCheckBox(sidesArea, sideNames[k], wuxText, sideTexts[k], wuxEnd);
    headingSides[k]->AddCallback(WUXSelectEvent::Code, ChoiceCB, EvImmediate, this, HookData(kHeadingSide));
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, headingSides[0], wuxElement, headingSides[1], wuxElement,
                 headingSides[2], wuxElement, headingSides[3], wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, styles[0], wuxElement, styles[1], wuxElement, sidesArea, wuxEnd);

  headingRepArea = new WUXArea(inner, "HeadingRepDistA", wuxTitle, "@@Repcode", wuxFrame, 1, wuxEnd);
  auto* codeLabel = new WUXLabel(headingRepArea, "HeadingRepcodeL", wuxText, "@HeadingRepcodeL:Repcode: ", wuxEnd);
  headingField = SRDTabCodeField(headingRepArea, "HeadingRepcodeTF", 20);
  headingBrowse = SRDTabBrowseButton(headingRepArea, "HeadingRepBrowseBottonB");
  AttachBrowse(headingBrowse, headingField, 0);
  auto* distanceLabel = new WUXLabel(headingRepArea, "HeadingDistanceL", wuxText,
                                     "@HeadingDistanceL:Distance from heading to grid", wuxEnd);
  headingDistanceField = SRDTabSpin(headingRepArea, "HeadingDistanceTF", 16, "1.000");
  headingUnitsMenu = SRDTabUnitsMenu(headingRepArea, "HeadingUnitsValueOM", GetPaperUnitsList());
  headingUnits = new UpdateUnitsWidget(0);
  headingUnits->AddField(headingDistanceField, 0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, codeLabel, wuxElement, headingField, wuxElement, headingBrowse,
                 wuxElement, distanceLabel, wuxElement, headingDistanceField, wuxElement, headingUnitsMenu, wuxEnd);

  // The number formats come as pictures; the area keeps its place for them.
  numberFormatArea = new WUXArea(inner, "HeadingStyleOptionA", wuxTitle, "@@Format", wuxFrame, 1, wuxEnd);
  new WUXLabel(numberFormatArea, "HeadingFormatL", wuxText, "@HeadingFormatL:Heading: ", wuxEnd);
  cellFormatArea = new WUXArea(inner, "TableStyleAreaB", wuxTitle, "@@Format", wuxFrame, 1, wuxEnd);
  auto* rowsLabel = new WUXLabel(cellFormatArea, "HeadingRowsL", wuxText, "@@Rows", wuxEnd);
  // One list fills both menus and is destroyed after the second is made, so the DestroyStringList
  // call must not move up between them.
  StringList cells = AddStringToList(AddStringToList(nullptr, "1,2,3"), "A,B,C");
  headingRowsMenu = new WUXOptionMenu(cellFormatArea, "HeadingRowsOM ", wuxStringList, cells, wuxEnd);
  reverseRows = new WUXCheckBox(cellFormatArea, "HeadingRowsReverseCB", wuxText, "@@Reverse", wuxEnd);
  auto* columnsLabel = new WUXLabel(cellFormatArea, "HeadingColumnsL", wuxText, "@@Columns", wuxEnd);
  headingColumnsMenu = new WUXOptionMenu(cellFormatArea, "HeadingColumnsOM", wuxStringList, cells, wuxEnd);
  DestroyStringList(cells);
  // Columns begin with letters. LoadHeadings sets the two menus just for a grid with cell
  // headings, so for other grids this choice stays in place until the user changes it.
  headingColumnsMenu->SetText("A,B,C", 0);
  reverseColumns = new WUXCheckBox(cellFormatArea, "HeadingColumnsReverseCB", wuxText, "@@Reverse", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, rowsLabel, wuxElement, headingRowsMenu, wuxElement, reverseRows,
                 wuxElement, columnsLabel, wuxElement, headingColumnsMenu, wuxElement, reverseColumns, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, styleArea, wuxElement, headingRepArea, wuxElement,
                 numberFormatArea, wuxElement, cellFormatArea, wuxEnd);

  headingStyle->AddCallback(WUXValueChangedEvent::Code, ChoiceCB, EvImmediate, this, HookData(kHeadingStyle));
  headingUnitsMenu->AddCallback(WUXValueChangedEvent::Code, ChoiceCB, EvImmediate, this, HookData(kHeadingUnits));
}

// Both placements have the same structure, so they are built in one loop from a table of widget
// names. Index 0 is the easting and index 1 the northing in placement, offsetAreas, offsetMenus
// and offsetKeep alike.
void SRDGridTab::BuildLabelPage() {
  labelPage = new WUXArea(GetTabs(), "QSGridLabelTabA", wuxText, "@@Label", wuxEnd);
  auto* inner = new WUXArea(labelPage, "QSGridLabelTabStyletabA", wuxEnd);
  struct Side {
    const char* area;
    const char* title;
    const char* choiceArea;
    const char* manager;
    // The fifth button means no labels on that axis. Its index, 4, is what PlacementChanged,
    // LineChoiceChanged and RefreshLabel test for or select, so it has to stay last.
    const char* buttons[5];
    const char* noneLabel;
    const char* param;
    const char* fields[4];  // vertical label, field, horizontal label, field
    const char* menu;
    const char* keep;
  };
  static const Side sides[2] = {
      {"EastPlacementA",
       "@EastPlacementA:Easting Placement",
       "EastPlacementChoiceA",
       "EastPlacChoiceRM",
       {"EastPlacEastTopRB", "EastPlacWestTopRB", "EastPlacEastButtomRB", "EastPlacWestButtomRB", "EastPlacNoneRB"},
       "EastPlacNoneL",
       "EastPlacementParamA",
       {"EastPlacVerOffL", "EastPlacVerOffTF", "EastPlacHorOffL", "EastPlacHorOffTF"},
       "EastPlacOffUnitOM",
       "EastPlacCB"},
      {"NorthPlacementA",
       "@NorthPlacementA:Northing Placement",
       "NorthPlacementChoiceA",
       "NorthPlacChoiceRM",
       {"NorthPlacSouthRightRB", "NorthPlacNorthRightRB", "NorthPlacSouthLeftRB", "NorthPlacNorthLeftRB",
        "NorthPlacNoneRB"},
       "NorthPlacNoneL",
       "NorthPlacementParamA",
       {"NorthPlacVerOffL", "NorthPlacVerOffTF", "NorthPlacHorOffL", "NorthPlacHorOffTF"},
       "NorthPlacOffUnitOM",
       "NorthPlacCB"},
  };
  // A single helper serves the offset fields of both axes, so they share one unit. That is why the
  // two offset menus are kept on the same text.
  offsetUnits = new UpdateUnitsWidget(0);
  WUXArea* frames[2] = {};
  for (int which = 0; which < 2; ++which) {
    const Side& s = sides[which];
    frames[which] = new WUXArea(inner, s.area, wuxTitle, s.title, wuxFrame, 1, wuxEnd);
    auto* choice = new WUXArea(frames[which], s.choiceArea, wuxEnd);
    WUXRadioButton* buttons[5] = {};
    placement[which] = SRDTabRadio(choice, s.manager,
                                   {{s.buttons[0], nullptr},
                                    {s.buttons[1], nullptr},
                                    {s.buttons[2], nullptr},
                                    {s.buttons[3], nullptr},
                                    {s.buttons[4], nullptr}},
                                   buttons);
    auto* none = new WUXLabel(choice, s.noneLabel, wuxText, "@@None", wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 6, 0, 0, wuxElement, buttons[0], wuxElement, buttons[1], wuxElement, buttons[2],
                   wuxElement, buttons[3], wuxElement, buttons[4], wuxElement, none, wuxEnd);
    offsetAreas[which] = new WUXArea(frames[which], s.param, wuxEnd);
    auto* vertical = new WUXLabel(offsetAreas[which], s.fields[0], wuxText, "@VerticalOffset:Vertical Offset", wuxEnd);
    // The fields lie in pairs, vertical then horizontal: the easting uses 0 and 1, the northing 2
    // and 3. ChoiceCB relies on this when it finds the axis with index / 2 and the partner field
    // with index ^ 1.
    offsetFields[2 * which] = SRDTabSpin(offsetAreas[which], s.fields[1], 8, "0.000");
    auto* horizontal =
        new WUXLabel(offsetAreas[which], s.fields[2], wuxText, "@HorizontalOffset:Horizontal Offset", wuxEnd);
    offsetFields[2 * which + 1] = SRDTabSpin(offsetAreas[which], s.fields[3], 8, "0.000");
    offsetMenus[which] = SRDTabUnitsMenu(offsetAreas[which], s.menu, GetPaperUnitsList());
    offsetKeep[which] = new WUXCheckBox(offsetAreas[which], s.keep, wuxText, "@KeepEqual:Keep equal", wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, vertical, wuxElement, offsetFields[2 * which], wuxElement,
                   offsetMenus[which], wuxElement, horizontal, wuxElement, offsetFields[2 * which + 1], wuxElement,
                   offsetKeep[which], wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, choice, wuxElement, offsetAreas[which], wuxEnd);
    placement[which]->AddCallback(WUXValueChangedEvent::Code, ChoiceCB, EvImmediate, this,
                                  HookData(which ? kPlacementNorth : kPlacementEast));
    offsetKeep[which]->AddCallback(WUXSelectEvent::Code, ChoiceCB, EvImmediate, this,
                                   HookData(which ? kOffsetKeepNorth : kOffsetKeepEast));
    offsetMenus[which]->AddCallback(WUXValueChangedEvent::Code, ChoiceCB, EvImmediate, this,
                                    HookData(which ? kOffsetMenuNorth : kOffsetMenuEast));
  }
  // Runs after both axes are built, as it needs all four fields. The cast yields kOffset0 to
  // kOffset3, so the hook number carries the field index.
  for (int i = 0; i < 4; ++i) {
    offsetUnits->AddField(offsetFields[i], 0, 0, 0);
    offsetFields[i]->AddCallback(WUXValueChangedEvent::Code, ChoiceCB, EvImmediate, this,
                                 HookData(static_cast<Hook>(kOffset0 + i)));
  }
  labelStyleArea = new WUXArea(inner, "LabelRepcode&FormatA", wuxFrame, 1, wuxEnd);
  auto* codeLabel = new WUXLabel(labelStyleArea, "RepcodeLabelL", wuxText, "@RepcodeLabelL:Label RepCode", wuxEnd);
  labelField = SRDTabCodeField(labelStyleArea, "RepcodeLabelTF", 45);
  labelBrowse = SRDTabBrowseButton(labelStyleArea, "RepcodeLabelB");
  AttachBrowse(labelBrowse, labelField, 0);
  auto* formatLabel = new WUXLabel(labelStyleArea, "FormatLabelL", wuxText, "@FormatLabelL:Label Format", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, codeLabel, wuxElement, labelField, wuxElement, labelBrowse,
                 wuxElement, formatLabel, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, frames[0], wuxElement, frames[1], wuxElement, labelStyleArea,
                 wuxEnd);
}

// ---------------------------------------------------------------- units

std::string SRDGridTab::ModeSpacingUnit(int mode) const {
  // This is the unit in which extents and spacings are calculated for a mode, which may differ
  // from the unit chosen in the spacing menu. Mode 2 works in degrees, mode 1 in the area's own
  // unit, or metres if the area has no label, and any other mode in millimetres.
  if (mode == 2) return Deg();
  if (mode == 1) {
    TYRNMapArea* area = GetArea();
    const char* label = area ? area->GetUnitsLabel() : nullptr;
    return label ? label : NLSLookup("@@Meter");
  }
  return Mm();
}

// Falls back to millimetres for a missing menu and for an empty text, so the result is never null.
// The pointer may come straight from the menu; SetSpacingUnit copies it into a string before it
// changes the menu.
const char* SRDGridTab::SpacingMenuUnit() const {
  const char* text = spacingMenu ? spacingMenu->GetText() : nullptr;
  return text && *text ? text : Mm();
}

// The field's number is in the unit of the spacing menu and is converted to the unit asked for:
// 2.5 shown in centimetres and read for millimetres gives 25.
double SRDGridTab::ReadSpacing(WUXTextField* field, const char* unit) const {
  return SRDTabConvert(SpacingMenuUnit(), SRDTabNumber(field), unit);
}

// The opposite of ReadSpacing: the value comes in the given unit and is shown in the menu's unit,
// so the menu must be set before this call. The field keeps two decimals, so a width of 100 / 3 is
// read back as 33.33.
void SRDGridTab::WriteSpacing(WUXTextField* field, const char* unit, double value) {
  SRDTabWrite(field, "%.2f", SRDTabConvert(unit, value, SpacingMenuUnit()));
}

// Does nothing while the menu already holds the units of this mode, which keeps the user's choice.
// After a real change the old unit may be gone from the list, and the callers then set a text that
// fits the mode.
void SRDGridTab::RebuildSpacingMenu(int mode) {
  if (!spacingMenu || spacingMenuMode == mode) return;
  SetMenuList(spacingMenu, ModeUnits(mode));
  spacingMenuMode = mode;
}

// Refills the menu with the percent entry and the units that fit: paper units when the counts
// lead, otherwise those of the shown mode. It converts no numbers, so RefreshLayout has to bring
// the field into the menu's unit before calling it.
void SRDGridTab::RebuildCrossSizeMenu() {
  if (!crossSizeMenu) return;
  const int prio = countSpacing ? countSpacing->GetSelection() : 1;
  // The text is copied before the list is replaced, as it is needed afterwards to find the same
  // entry in the new list.
  const std::string shown = crossSizeMenu->GetText() ? crossSizeMenu->GetText() : kPercent;
  SetMenuList(crossSizeMenu, WithPercent(prio == 0 ? GetPaperUnitsList() : ModeUnits(shownMode)));
  if (crossSizeMenu->GetOptionItemIndex(shown.c_str()) >= 0)
    crossSizeMenu->SetText(shown.c_str(), 0);
  else
    crossSizeMenu->SetText(kPercent, 0);
  // The recorded unit is brought level with the menu. Without this the next RefreshLayout would
  // take the difference for a new choice and convert the number a second time.
  crossSizeUnit = crossSizeMenu->GetText() ? crossSizeMenu->GetText() : kPercent;
}

// Shows the spacings in another unit of the menu, converting the fields.
void SRDGridTab::SetSpacingUnit(const char* unit, int convert) {
  if (!spacingMenu || !unit) return;
  const std::string before = SpacingMenuUnit();
  // A unit that the menu does not hold changes nothing at all, neither the text nor the numbers.
  if (spacingMenu->GetOptionItemIndex(unit) < 0) return;
  spacingMenu->SetText(unit, 0);
  // Without convert the numbers stay as they are and merely count in the new unit. With it they
  // are converted from the unit held in before, so that copy has to be taken ahead of the SetText
  // above.
  if (convert)
    for (WUXTextField* field : {widthField, heightField})
      SRDTabWrite(field, "%.2f", SRDTabConvert(before.c_str(), SRDTabNumber(field), SpacingMenuUnit()));
  if (spacingCaption) spacingCaption->SetText(SpacingMenuUnit(), 0);
}

// The answer is in millimetres whatever the menu shows, and 0 if the helper or the field does not
// exist.
double SRDGridTab::GetDistance(Side side) const {
  return distanceUnits && distance[side] ? distanceUnits->GetValueAsDouble(Mm(), distance[side]) : 0.0;
}

// Works out the rectangle the grid covers, the application area grown by the four distances: on
// the paper for mode 0, on the ground for the others. The result is x0, y0, x1, y1. On failure it
// returns 0 and leaves out untouched, so callers must look at the return value or start from a
// zeroed array.
int SRDGridTab::GridExtent(int mode, double out[4]) const {
  TYRNMapArea* area = GetArea();
  if (!area || !distanceUnits) return 0;
  ANCRect rect;
  const double right = GetDistance(kRight), left = GetDistance(kLeft), top = GetDistance(kTop),
               bottom = GetDistance(kBottom);
  if (mode == 0) {
    if (!GrowAreaPaperRect(area, right, left, top, bottom, &rect)) return 0;
  } else if (!GrowAreaGeoRect(area, right, left, top, bottom, &rect)) {
    return 0;
  }
  out[0] = rect.x0, out[1] = rect.y0, out[2] = rect.x1, out[3] = rect.y1;
  // With crosses in mode 2 the two corners are turned into longitude and latitude. They are packed
  // as x, y, z triples, so the second corner is read back from positions 3 and 4, not 2 and 3. If
  // the conversion fails, the ground rectangle stays in place and the call still succeeds.
  if (mode == 2 && LineKind() == 2) {
    double corners[6] = {out[0], out[1], 0, out[2], out[3], 0};
    if (area->VerticesToLatLong(corners, 2))
      out[0] = corners[0], out[1] = corners[1], out[2] = corners[3], out[3] = corners[4];
  }
  return 1;
}

// The extent's width and height in the units the spacings of the mode are
// read in; in mode 2 in degrees, as the grid measures them.
int SRDGridTab::ExtentSize(int mode, double* width, double* height) const {
  double rect[4] = {};
  // Mode 2 asks for the extent of mode 1 on purpose: GetLatLongExtents below is handed a ground
  // rectangle, while GridExtent in mode 2 may already have turned the corners into degrees.
  if (!GridExtent(mode == 2 ? 1 : mode, rect)) return 0;
  *width = std::fabs(rect[2] - rect[0]);
  *height = std::fabs(rect[3] - rect[1]);
  if (mode != 2) return 1;
  // The corners are sorted first, so the rectangle handed on has its minimum before its maximum.
  // The call then overwrites the ground width and height with those in degrees, and its result
  // decides whether this method succeeded.
  SRDGridRect r{std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
                std::max(rect[1], rect[3])};
  return SRDGrid::GetLatLongExtents(GetArea(), &r, width, height);
}

// ---------------------------------------------------------- recomputing

void SRDGridTab::RecomputeFromSpacings() {
  // Derives the counts from the spacings. The keep-equal box of the counts is released, since
  // calculated counts need not be equal.
  if (countKeep) countKeep->SetPressed(0, 0);
  double width = 0, height = 0;
  if (!ExtentSize(shownMode, &width, &height)) return;
  const std::string unit = ModeSpacingUnit(shownMode);
  double columnWidth = ReadSpacing(widthField, unit.c_str());
  double rowHeight = ReadSpacing(heightField, unit.c_str());
  // Written as a negated comparison, so that zero, negative numbers and a NaN are all replaced.
  // The value 1.0 is in the unit of the mode and protects the divisions below; the field itself
  // keeps what it shows.
  if (!(columnWidth > 0)) columnWidth = 1.0;
  if (!(rowHeight > 0)) rowHeight = 1.0;
  // Only whole cells count, and there is at least one: a height of 230 with rows of 50 gives 4.6
  // and so 4 rows, while rows of 300 would give 0 and are raised to 1.
  SRDTabWriteWhole(rowsField, std::max(1, static_cast<int>(height / rowHeight)));
  SRDTabWriteWhole(columnsField, std::max(1, static_cast<int>(width / columnWidth)));
}

// Derives the spacings from the counts, the reverse of RecomputeFromSpacings, and for the same
// reason releases the keep-equal box of the spacings. An extent that cannot be worked out leaves
// the fields as they are.
void SRDGridTab::RecomputeFromCounts() {
  if (spacingKeep) spacingKeep->SetPressed(0, 0);
  double width = 0, height = 0;
  if (!ExtentSize(shownMode, &width, &height)) return;
  int rows = static_cast<int>(SRDTabNumber(rowsField));
  int columns = static_cast<int>(SRDTabNumber(columnsField));
  // A count below 1 is corrected in the field as well as in the variable, so that the division is
  // valid and the user sees the number that was used.
  if (rows < 1) rows = 1, SRDTabWriteWhole(rowsField, 1);
  if (columns < 1) columns = 1, SRDTabWriteWhole(columnsField, 1);
  const std::string unit = ModeSpacingUnit(shownMode);
  // The menu returns to the unit of the mode if it has that entry. This has to happen before
  // WriteSpacing, which converts into whatever the menu shows. A width of 300 mm over 4 columns
  // then appears as 75.00.
  if (spacingMenu && spacingMenu->GetOptionItemIndex(unit.c_str()) >= 0) spacingMenu->SetText(unit.c_str(), 0);
  if (spacingCaption) spacingCaption->SetText(SpacingMenuUnit(), 0);
  WriteSpacing(widthField, unit.c_str(), width / columns);
  WriteSpacing(heightField, unit.c_str(), height / rows);
}

// Called after a distance, count or spacing has changed. The pair that leads is kept and the other
// is worked out from it. During loading it does nothing, because the fields would be a mixture of
// old and new values.
void SRDGridTab::Recompute() {
  if (loading) return;
  if (countSpacing && countSpacing->GetSelection() == 0)
    RecomputeFromCounts();
  else
    RecomputeFromSpacings();
  RefreshHeadings();
  RefreshLabel();
}

void SRDGridTab::ModeButtonsSensitivity() {
  if (!unitsMode) return;
  WUXRadioButton *paper = ButtonOf(unitsMode, 0), *geo = ButtonOf(unitsMode, 1), *lat = ButtonOf(unitsMode, 2);
  // On an area not measured in degrees the paper and georeferenced modes are open, and
  // longitude/latitude needs a usable projection. On an area in degrees the georeferenced button
  // is closed, as its ground units are already degrees.
  if (!AreaInDegrees()) {
    SRDTabSensitive(paper, 1);
    SRDTabSensitive(geo, 1);
    SRDTabSensitive(lat, AreaProjectable());
  } else {
    SRDTabSensitive(paper, 1);
    SRDTabSensitive(geo, 0);
    SRDTabSensitive(lat, 1);
  }
}

void SRDGridTab::CountSpacingChanged() {
  if (!countSpacing) return;
  const int prio = countSpacing->GetSelection();
  // A repeated call with the same choice ends here. LoadGeneral sets previousPrio to -1 when it
  // needs the whole method to run.
  if (prio == previousPrio) return;
  previousPrio = prio;
  // While busy is set, the refresh methods treat the call as a switch of the grid type: cross
  // sizes become percentages and label offsets go back to zero. It must be cleared at the end, or
  // later refreshes would reset the user's numbers.
  busy = 1;
  SRDTabSensitive(spacingArea, prio == 1);
  SRDTabSensitive(countArea, prio == 0);
  // Once the spacing area is open again, its mode buttons have to get back their own rule, which
  // depends on the area's units and projection.
  if (prio == 1) ModeButtonsSensitivity();
  if (unitsMode && unitsMode->GetSelection() == 2) {
    UnitsModeChanged();
  } else {
    RefreshLayout();
    RefreshLabel();
  }
  busy = 0;
}

void SRDGridTab::UnitsModeChanged() {
  const int mode = unitsMode ? unitsMode->GetSelection() : -1;
  // No selection, the mode already shown and a missing grid all end the call here, before any
  // state is changed.
  if (mode < 0 || mode > 2 || mode == shownMode || !ShownGrid()) return;
  busy = 1;
  // The old mode is kept because RefreshLayout needs its unit to convert a cross size that was
  // entered before the switch.
  previousMode = shownMode;
  shownMode = mode;
  // The menu must hold the new mode's units before the spacings are written into the fields. These
  // are recomputed from the counts even when the spacings lead, since the old numbers belong to
  // another unit system: 4 columns stay 4, and their width is expressed anew.
  RebuildSpacingMenu(mode);
  RecomputeFromCounts();
  if (crossSizeMenu && crossSizeMenu->GetText()) crossSizeUnit = crossSizeMenu->GetText();
  RefreshLayout();
  RefreshHeadings();
  RefreshLabel();
  busy = 0;
}

// ------------------------------------------------------------ Layout page

void SRDGridTab::SwitchTexts(int graticule) {
  // Changes the page between grid and graticule wording and loads the matching style codes. Both
  // code fields are refilled from the grid, so what they showed before is replaced.
  SRDGrid* grid = ShownGrid();
  if (!grid || !borderField) return;
  // WriteLayout uses this flag to choose the style keys it writes, so it must always agree with
  // the keys whose codes the fields show.
  graticuleTexts = graticule;
  const char* borderKey = graticule ? "Grid_Graticule_Surface" : "Grid_BorderLine";
  const char* lineKey = graticule ? "Grid_Graticule_Line" : "Grid_Line";
  for (const auto& [field, key] :
       {std::pair<WUXTextField*, const char*>{borderField, borderKey}, {lineField, lineKey}}) {
    field->SetText(GetRepCodeDescription(grid, key).c_str(), 0);
    // The style key is looked up apart from the description, because the preview needs the key
    // itself. If none is found, the preview is given nullptr and not an empty name.
    std::string real;
    grid->GetREPStyleKey(key, &real);
    SetStylePreview(field, real.empty() ? nullptr : real.c_str(), grid->GetRST());
  }
  borderBox->SetText(graticule ? "@StyleGratBorderCB:Graticule Border" : "@GridBorder:Grid Border", 0);
  if (WUXRadioButton* lines = ButtonOf(lineChoice, 0))
    lines->SetText(graticule ? "@StyleGratLineRB:Graticule Line" : "@GridLine:Grid Line", 0);
  if (WUXRadioButton* crosses = ButtonOf(lineChoice, 1))
    crosses->SetText(graticule ? "@StyleGratCrossRB:Graticule Cross" : "@GridCross:Grid Cross", 0);
}

// Expresses a size as a share of the column width: an extent of 200 with 4 columns has columns of
// 50, so a size of 10 gives 20. The size must be in the unit of the extent. If size, extent or
// column gives nothing to divide, 20 percent is the default.
double SRDGridTab::CrossPercentOfColumn(double size) const {
  double rect[4] = {};
  const int columns = std::max(1, static_cast<int>(SRDTabNumber(columnsField)));
  if (!(size > 0) || !GridExtent(shownMode, rect)) return 20.0;
  const double column = std::fabs(rect[2] - rect[0]) / columns;
  return column > 0 ? size / column * 100.0 : 20.0;
}

// Brings the Layout page and the heading style in line with the mode and with the choice between
// counts and spacings. It serves two kinds of call, told apart by busy: a switch of the grid type,
// and a plain refresh after a menu choice or when the page comes up.
void SRDGridTab::RefreshLayout() {
  if (!lineChoice) return;
  const int prio = countSpacing ? countSpacing->GetSelection() : 1;
  if (shownMode == 2 && !graticuleTexts)
    SwitchTexts(1);
  else if (shownMode != 2 && graticuleTexts)
    SwitchTexts(0);
  WUXRadioButton* geoStyle = ButtonOf(headingStyle, 0);
  // When the counts lead, the style with cell names is selected and the coordinate style is
  // closed. Otherwise the style follows the mode, cell names on paper and coordinates for the
  // other two.
  if (prio == 0) {
    if (busy && shownMode == 2) SwitchTexts(0);
    SRDTabSensitive(geoStyle, 0);
    headingStyle->SetSelection(1, 0, 0);
  } else {
    SRDTabSensitive(geoStyle, 1);
    headingStyle->SetSelection(shownMode == 0 ? 1 : 0, 0, 0);
  }
  // Still needed after the selections above: it shows the format area that fits the style, and in
  // mode 2 it turns cell names back to coordinates.
  HeadingStyleChanged();

  // The cross size: kept as a percentage of a column across mode changes.
  const char* chosen = crossSizeMenu->GetText() ? crossSizeMenu->GetText() : kPercent;
  const std::string base = ModeSpacingUnit(shownMode);
  if (busy) {
    // On a switch a size in units becomes a percentage, which keeps its meaning when the units
    // change. It is first brought into the previous mode's unit, or the shown mode's while
    // previousMode is 3, and then divided by the grid's stored column width: 10 over a column of
    // 50 gives 20.00.
    if (!SRDTabSameText(crossSizeUnit.c_str(), kPercent)) {
      const std::string before = ModeSpacingUnit(previousMode == 3 ? shownMode : previousMode);
      const double size = SRDTabConvert(crossSizeUnit.c_str(), SRDTabNumber(crossSizeField), before.c_str());
      const double column = ShownGrid() ? ShownGrid()->GetColumnWidth() : 0;
      SRDTabWrite(crossSizeField, "%.2f", column > 0 ? size / column * 100.0 : 20.0);
      crossSizeMenu->SetText(kPercent, 0);
    }
  } else if (!SRDTabSameText(chosen, crossSizeUnit.c_str())) {
    // Reached when the menu no longer matches the recorded unit. The three cases below go from a
    // unit to percent, from percent to a unit, and from one unit to another; just the first two
    // need the column width, which is 0 if the extent is not available.
    const double value = SRDTabNumber(crossSizeField);
    double rect[4] = {};
    const int columns = std::max(1, static_cast<int>(SRDTabNumber(columnsField)));
    const double column = GridExtent(shownMode, rect) ? std::fabs(rect[2] - rect[0]) / columns : 0;
    if (SRDTabSameText(chosen, kPercent)) {
      const double size = SRDTabConvert(crossSizeUnit.c_str(), value, base.c_str());
      SRDTabWrite(crossSizeField, "%.2f", column > 0 ? size / column * 100.0 : 20.0);
    } else if (SRDTabSameText(crossSizeUnit.c_str(), kPercent)) {
      // With a column of 50 mm, 20 percent is 50 * 20 * 0.01 = 10 mm, shown as 1.00 if centimetres
      // were chosen.
      SRDTabWrite(crossSizeField, "%.2f", SRDTabConvert(base.c_str(), value * column * 0.01, chosen));
    } else {
      SRDTabWrite(crossSizeField, "%.2f", SRDTabConvert(crossSizeUnit.c_str(), value, chosen));
    }
  }
  // Comes after the conversions, because it also sets crossSizeUnit to the menu's text and so
  // closes the change that was just handled.
  RebuildCrossSizeMenu();
  if (thicknessUnits && thicknessMenu && thicknessMenu->GetText()) thicknessUnits->SetUnits(thicknessMenu->GetText());

  PaperKeepsLines();
}

// A paper grid is always drawn with lines.
void SRDGridTab::PaperKeepsLines() {
  // The move to the line button is followed by LineChoiceChanged, so that the heading sides, label
  // placements and style areas suit lines as well.
  if (shownMode == 0 && lineChoice->GetSelection() != 0) {
    lineChoice->SetSelection(0, 0, 0);
    LineChoiceChanged();
  }
  // Set on every call and not just on paper, so that leaving mode 0 opens the cross and none
  // buttons again.
  SRDTabSensitive(ButtonOf(lineChoice, 1), shownMode != 0);
  SRDTabSensitive(ButtonOf(lineChoice, 2), shownMode != 0);
}

// Applies what goes with a kind of line. Crosses are labelled at the crossings, so the headings
// are switched off and the placements on. Lines and none have headings on all four sides and no
// labels at the crossings. These are fresh defaults, which is why LoadValues calls this only
// through PaperKeepsLines.
void SRDGridTab::LineChoiceChanged() {
  if (!lineChoice) return;
  const int kind = LineKind();
  if (kind == 2) {
    SRDTabSensitive(lineStyleArea, 1);
    SRDTabSensitive(crossSizeArea, 1);
    for (WUXCheckBox* side : headingSides) side->SetPressed(0, 0);
    SRDTabSensitive(headingRepArea, 0);
    SRDTabSensitive(cellFormatArea, 0);
  } else {
    // Kind 0 needs a line style and no cross size. With no lines at all, kind 1, both areas are
    // closed.
    SRDTabSensitive(lineStyleArea, kind == 0);
    SRDTabSensitive(crossSizeArea, 0);
    for (WUXCheckBox* side : headingSides) side->SetPressed(1, 0);
    headingStyle->SetSelection(0, 0, 0);
    HeadingStyleChanged();
  }
  // Selection 0 is the first placement and 4 the none button. PlacementChanged then opens or
  // closes the offset and label style areas to match.
  const int where = kind == 2 ? 0 : 4;
  for (WUXRadioManager* manager : placement) manager->SetSelection(where, 0, 0);
  PlacementChanged();
}

// ---------------------------------------------------------- Headings page

void SRDGridTab::HeadingSidesChanged() {
  // A single pressed side is enough to open the style and format areas. With none pressed there is
  // no heading for them to apply to.
  int any = 0;
  for (WUXCheckBox* side : headingSides) any |= side && side->GetPressed();
  SRDTabSensitive(headingRepArea, any);
  SRDTabSensitive(numberFormatArea, any);
  SRDTabSensitive(cellFormatArea, any);
}

void SRDGridTab::HeadingStyleChanged() {
  if (!headingStyle) return;
  // Cell names need a lattice on the paper or the ground.
  if (headingStyle->GetSelection() == 1 && shownMode == 2) headingStyle->SetSelection(0, 0, 0);
  // The two format areas are never visible together. The sides are checked last, since they decide
  // whether the visible one can be used.
  const int cells = headingStyle->GetSelection() == 1;
  numberFormatArea->SetVisible(!cells);
  cellFormatArea->SetVisible(cells);
  HeadingSidesChanged();
}

void SRDGridTab::RefreshHeadings() {
  if (!headingUnits) return;
  // A switch of the grid type puts the distance back to 2.5 mm. A plain refresh keeps the entered
  // value.
  if (busy) headingUnits->SetValue(Mm(), headingDistanceField, 2.5);
  if (headingUnitsMenu->GetText()) {
    // Takes the value in millimetres and sets it again in the unit of the menu, so the length
    // stays the same while the number changes: 2.5 mm becomes 0.25 in centimetres.
    const std::string shown = headingUnitsMenu->GetText();
    const double mm = headingUnits->GetValueAsDouble(Mm(), headingDistanceField);
    headingUnits->SetValue(shown.c_str(), headingDistanceField, SRDTabConvert(Mm(), mm, shown.c_str()));
  }
}

// ------------------------------------------------------------- Label page

void SRDGridTab::PlacementChanged() {
  // Selection 4 means no labels on that axis and closes its offsets. The label style is shared, so
  // it stays open as long as one of the two axes has labels.
  if (!placement[0]) return;
  const int east = placement[0]->GetSelection(), north = placement[1]->GetSelection();
  SRDTabSensitive(offsetAreas[0], east != 4);
  SRDTabSensitive(offsetAreas[1], north != 4);
  SRDTabSensitive(labelStyleArea, east != 4 || north != 4);
}

void SRDGridTab::RefreshLabel() {
  if (!offsetUnits) return;
  // The offsets are cleared when the grid type is switched. While loading this happens too,
  // through CountSpacingChanged, and LoadLabel afterwards puts in the grid's own offsets.
  if (busy)
    for (WUXTextField* field : offsetFields) offsetUnits->SetValue(Mm(), field, 0.0);
  const char* shown = offsetMenus[0]->GetText();
  if (shown) {
    // The easting menu leads and the northing menu follows, because the one helper behind the four
    // fields can show just one unit.
    offsetMenus[1]->SetText(shown, 0);
    offsetUnits->SetUnits(shown);
  }
  // A paper grid has no labels at the crossings: both placements go to none and the whole page is
  // closed. In the other modes the placements are left alone.
  if (shownMode == 0) {
    for (WUXRadioManager* manager : placement) manager->SetSelection(4, 0, 0);
    PlacementChanged();
  }
  SRDTabSensitive(labelPage, shownMode != 0);
}

// -------------------------------------------------------------- callbacks

void SRDGridTab::ChoiceCB(XOMEvent* event) {
  // Single entry point for the page controls: the target is the tab and the user data holds the
  // hook that HookData packed.
  auto* tab = static_cast<SRDGridTab*>(event->GetTarget());
  const auto hook = static_cast<Hook>(reinterpret_cast<intptr_t>(event->GetUserData()));
  // LoadValues changes many widgets in turn. The callbacks raised meanwhile are ignored, as they
  // would recompute from half-loaded pages.
  if (tab->loading) return;
  switch (hook) {
    case kDistance:
      tab->Recompute();
      break;
    case kDistanceUnits:
      if (tab->distanceMenu->GetText()) {
        tab->distanceUnits->SetUnits(tab->distanceMenu->GetText());
        tab->distanceCaption->SetText(tab->distanceMenu->GetText(), 0);
      }
      break;
    case kWidth:
    case kHeight: {
      WUXTextField* field = hook == kWidth ? tab->widthField : tab->heightField;
      // A spacing must be above zero, because the extent is divided by it. The replacement counts
      // in the menu's unit.
      if (!(SRDTabNumber(field) > 0)) field->SetText("1.0", 0);
      // Copying the text without converting it is right here, since width and height share the one
      // spacing menu.
      if (tab->spacingKeep->GetPressed())
        (hook == kWidth ? tab->heightField : tab->widthField)->SetText(field->GetText(), 0);
      tab->Recompute();
      break;
    }
    case kRows:
    case kColumns: {
      WUXTextField* field = hook == kRows ? tab->rowsField : tab->columnsField;
      // Corrected before the copy below, so that a count of 0 never reaches the partner field.
      if (SRDTabNumber(field) < 1) field->SetText("1", 0);
      if (tab->countKeep->GetPressed())
        (hook == kRows ? tab->columnsField : tab->rowsField)->SetText(field->GetText(), 0);
      tab->Recompute();
      break;
    }
    case kSpacingKeep:
      if (SRDTabNumber(tab->widthField) < 0) tab->widthField->SetText("0.0", 0);
      // Pressing the box makes the width the master and the height takes its text. A later change
      // to either field is copied to the other while the box stays pressed.
      if (tab->spacingKeep->GetPressed()) tab->heightField->SetText(tab->widthField->GetText(), 0);
      tab->Recompute();
      break;
    case kCountKeep:
      if (SRDTabNumber(tab->rowsField) < 1) tab->rowsField->SetText("1", 0);
      // Here the rows are the master and the columns follow. Releasing the box copies nothing but
      // still recomputes.
      if (tab->countKeep->GetPressed()) tab->columnsField->SetText(tab->rowsField->GetText(), 0);
      tab->Recompute();
      break;
    case kCountSpacing:
      tab->CountSpacingChanged();
      break;
    case kMode:
      tab->UnitsModeChanged();
      break;
    case kSpacingUnits:
      // The numbers are not touched. From now on they count in the chosen unit, because
      // ReadSpacing asks the menu each time.
      tab->spacingCaption->SetText(tab->SpacingMenuUnit(), 0);
      break;
    case kAdvancedOpen:
      tab->OpenAdvancedWindow();
      break;
    case kBorderBox:
      // The box itself and the expose of the Layout page both arrive here, so the code must be
      // harmless when repeated. It just reads the current state and refreshes from it.
      SRDTabSensitive(tab->borderStyleArea, tab->borderBox->GetPressed());
      tab->RefreshLayout();
      break;
    case kThicknessUnits:
    case kCrossUnits:
      tab->RefreshLayout();
      break;
    case kLineChoice:
      tab->LineChoiceChanged();
      break;
    case kHeadingSide:
      tab->HeadingSidesChanged();
      break;
    case kHeadingStyle:
      tab->HeadingStyleChanged();
      break;
    case kHeadingUnits:
      tab->RefreshHeadings();
      break;
    case kPlacementEast:
    case kPlacementNorth:
      tab->PlacementChanged();
      break;
    case kOffset0:
    case kOffset1:
    case kOffset2:
    case kOffset3: {
      const int index = hook - kOffset0;
      WUXTextField* field = tab->offsetFields[index];
      if (SRDTabNumber(field) < 0) field->SetText("0.00", 0);
      // For the northing's horizontal field the index is 3: 3 / 2 gives box 1, and 3 ^ 1 gives
      // field 2, its vertical partner.
      if (tab->offsetKeep[index / 2]->GetPressed()) tab->offsetFields[index ^ 1]->SetText(field->GetText(), 0);
      break;
    }
    case kOffsetKeepEast:
    case kOffsetKeepNorth: {
      // The result is 0 for the easting and 1 for the northing. The vertical offset is the master
      // when the box is pressed, and the horizontal one takes over its text.
      const int which = hook - kOffsetKeepEast;
      WUXTextField* vertical = tab->offsetFields[2 * which];
      if (SRDTabNumber(vertical) < 0) vertical->SetText("0.00", 0);
      if (tab->offsetKeep[which]->GetPressed()) tab->offsetFields[2 * which + 1]->SetText(vertical->GetText(), 0);
      break;
    }
    case kOffsetMenuEast:
    case kOffsetMenuNorth: {
      WUXOptionMenu* chosen = tab->offsetMenus[hook - kOffsetMenuEast];
      // The difference is 0 or 1, so one minus it picks the menu of the other axis. Both menus
      // have to move together, as SetUnits changes the four fields at once.
      WUXOptionMenu* other = tab->offsetMenus[1 - (hook - kOffsetMenuEast)];
      if (chosen->GetText()) {
        other->SetText(chosen->GetText(), 0);
        tab->offsetUnits->SetUnits(chosen->GetText());
      }
      break;
    }
    case kPageShown:
      // The event comes for a change to any page, so the selected page is checked first. Calling
      // HeadingStyleChanged again hides the format area that does not belong to the style.
      if (tab->headingsPage && tab->GetTabs()->GetSelectedTabElement() == tab->headingsPage) tab->HeadingStyleChanged();
      break;
    case kUseStart:
      // The coordinates can be edited just while the box is pressed.
      for (WUXTextField* field : tab->startFields) SRDTabSensitive(field, tab->useStart && tab->useStart->GetPressed());
      break;
  }
}

// ---------------------------------------------------------------- loading

void SRDGridTab::LoadValues() {
  SRDGrid* grid = ShownGrid();
  if (!grid || !distanceUnits) return;
  if (AreaInDegrees() && grid->GetGridUnits() != 2) grid->SetGeographic(GetArea());
  // Blocks ChoiceCB and Recompute until the four pages are filled. An early return added between
  // here and the reset would leave the tab deaf to its controls.
  loading = 1;
  // The General page must come first: it sets shownMode and the column count, and LoadLayout needs
  // both for its texts and for turning the cross size into a percentage.
  LoadGeneral(grid);
  LoadLayout(grid);
  LoadHeadings(grid);
  LoadLabel(grid);
  loading = 0;
  // With the previous mode equal to the shown one, the first switch after loading converts from
  // the unit the grid was loaded in.
  previousMode = shownMode;
  // The leading pair stays as the grid holds it, and the other is worked out anew from the extent,
  // which may have changed since the grid was stored. These calls ignore the loading flag, but
  // need the pages to be filled.
  if (countSpacing->GetSelection() == 0)
    RecomputeFromCounts();
  else
    RecomputeFromSpacings();
  // The pages hold the grid's own choices now; only the rules that bind
  // them are applied, not a refresh that would choose for the user.
  PaperKeepsLines();
  HeadingStyleChanged();
  SRDTabSensitive(borderStyleArea, borderBox->GetPressed());
  RefreshHeadings();
  RefreshLabel();
}

void SRDGridTab::LoadGeneral(SRDGrid* grid) {
  const double spacings[4] = {grid->GetLeftSpacing(), grid->GetRightSpacing(), grid->GetTopSpacing(),
                              grid->GetBottomSpacing()};
  for (int k = 0; k < 4; ++k) distanceUnits->SetValue(Mm(), distance[k], spacings[k]);
  // The stored number is limited to 0 to 2, because it serves as a button index and selects the
  // unit lists.
  shownMode = std::clamp(static_cast<int>(grid->GetGridUnits()), 0, 2);
  unitsMode->SetSelection(shownMode, 0, 0);
  // A stored value of 2 names neither button and leaves the present selection as it is.
  if (grid->GetCountSpacingPrio() != 2) countSpacing->SetSelection(grid->GetCountSpacingPrio() ? 1 : 0, 0, 0);
  // The choice settles which controls are in reach before the other
  // pages load their values.
  previousPrio = -1;
  // The value -1 set above matches neither choice, so the call runs in full even if this grid has
  // the same choice as the one loaded before.
  CountSpacingChanged();
  SRDTabWriteWhole(rowsField, grid->GetRows());
  SRDTabWriteWhole(columnsField, grid->GetColumns());
  countKeep->SetPressed(grid->GetKeepCountsEqual() ? 1 : 0, 0);
  ModeButtonsSensitivity();
  RebuildSpacingMenu(shownMode);
  const std::string unit = grid->GetSpacingUnit();
  // The spacings are shown only if the menu knows their unit, as the bare numbers would mean
  // something else under another one. RebuildSpacingMenu has to run first so that the list fits
  // the mode.
  if (!unit.empty() && spacingMenu->GetOptionItemIndex(unit.c_str()) >= 0) {
    spacingMenu->SetText(unit.c_str(), 0);
    SRDTabWrite(widthField, "%.2f", grid->GetColumnWidth());
    SRDTabWrite(heightField, "%.2f", grid->GetRowHeight());
  }
  spacingKeep->SetPressed(grid->GetKeepWidthHeightEqual() ? 1 : 0, 0);
  if (distanceMenu->GetText()) {
    distanceUnits->SetUnits(distanceMenu->GetText());
    distanceCaption->SetText(distanceMenu->GetText(), 0);
  }
  spacingCaption->SetText(SpacingMenuUnit(), 0);
}

void SRDGridTab::LoadLayout(SRDGrid* grid) {
  borderBox->SetPressed(grid->GetGridBorder() ? 1 : 0, 0);
  thicknessUnits->SetValue(Mm(), thicknessField, grid->GetGraticuleThickness());
  // Searches kLineKinds for the button of the stored type: type 2 is found at index 1, the cross
  // button. A type not in the table leaves 0, the line button.
  int index = 0;
  for (int i = 0; i < 3; ++i)
    if (kLineKinds[i] == grid->GetGridType()) index = i;
  lineChoice->SetSelection(index, 0, 0);
  // Called without comparing with the present texts, because the code fields have to be filled
  // from this grid in any case.
  SwitchTexts(shownMode == 2);
  crossSizeMenu->SetText(grid->GetCrossSizeUnit(), 0);
  RebuildCrossSizeMenu();
  // The size is always presented as a percentage of the current column, whatever unit it was
  // entered in. The rows and columns must therefore be loaded already.
  SRDTabWrite(crossSizeField, "%.2f", CrossPercentOfColumn(grid->GetStoredCrossSize()));
  // Menu and recorded unit are set together. If just one of them changed, the next RefreshLayout
  // would convert a number that is already right.
  crossSizeMenu->SetText(kPercent, 0);
  crossSizeUnit = kPercent;
  const int kind = grid->GetGridType();
  SRDTabSensitive(lineStyleArea, kind == 0 || kind == 2);
  SRDTabSensitive(crossSizeArea, kind == 2);
  // WriteLayout does nothing until this is set, so a page that was never filled cannot overwrite
  // the grid with its starting values.
  layoutLoaded = 1;
}

void SRDGridTab::LoadHeadings(SRDGrid* grid) {
  // The centre heading stands for all of them when the code is shown. WriteHeadings puts a changed
  // code on the left, centre and right keys.
  headingField->SetText(GetRepCodeDescription(grid, "Grid_CentreHeding").c_str(), 0);
  std::string real;
  grid->GetREPStyleKey("Grid_CentreHeding", &real);
  SetStylePreview(headingField, real.empty() ? nullptr : real.c_str(), grid->GetRST());
  headingUnits->SetValue(Mm(), headingDistanceField, grid->GetDistanceHeading2Grid());
  headingSides[kTop]->SetPressed(grid->GetTopHeading() ? 1 : 0, 0);
  headingSides[kBottom]->SetPressed(grid->GetBottomHeading() ? 1 : 0, 0);
  headingSides[kLeft]->SetPressed(grid->GetLeftHeading() ? 1 : 0, 0);
  headingSides[kRight]->SetPressed(grid->GetRightHeading() ? 1 : 0, 0);
  headingStyle->SetSelection(grid->GetHeadingStyle() == 1 ? 1 : 0, 0, 0);
  // The cell formats are read just for the style that uses them, and WriteHeadings stores them
  // under the same condition.
  if (grid->GetHeadingStyle() == 1) {
    headingRowsMenu->SetText(grid->GetThematicRowFormat() == 0 ? "1,2,3" : "A,B,C", 0);
    headingColumnsMenu->SetText(grid->GetThematicColumnFormat() == 0 ? "1,2,3" : "A,B,C", 0);
    reverseRows->SetPressed(grid->GetReverseRows() ? 1 : 0, 0);
    reverseColumns->SetPressed(grid->GetReverseColumns() ? 1 : 0, 0);
  }
  headingsLoaded = 1;
}

void SRDGridTab::LoadLabel(SRDGrid* grid) {
  placement[0]->SetSelection(std::clamp(static_cast<int>(grid->GetLabelEastPlacement(0)), 0, 4), 0, 0);
  placement[1]->SetSelection(std::clamp(static_cast<int>(grid->GetLabelNorthPlacement(0)), 0, 4), 0, 0);
  offsetKeep[0]->SetPressed(grid->GetLabelEastKeepEqual() ? 1 : 0, 0);
  offsetKeep[1]->SetPressed(grid->GetLabelNorthKeepEqual() ? 1 : 0, 0);
  // Both menus and the helper are set to millimetres before the offsets go in, so the fields show
  // the stored numbers and the two axes start with the same unit.
  for (WUXOptionMenu* menu : offsetMenus) menu->SetText(Mm(), 0);
  offsetUnits->SetUnits(Mm());
  const double offsets[4] = {grid->GetLabelEastVerOffset(), grid->GetLabelEastHorOffset(),
                             grid->GetLabelNorthVerOffset(), grid->GetLabelNorthHorOffset()};
  for (int i = 0; i < 4; ++i) offsetUnits->SetValue(Mm(), offsetFields[i], offsets[i]);
  labelField->SetText(GetRepCodeDescription(grid, "Grid_CrossHeding").c_str(), 0);
  std::string real;
  grid->GetREPStyleKey("Grid_CrossHeding", &real);
  SetStylePreview(labelField, real.empty() ? nullptr : real.c_str(), grid->GetRST());
  PlacementChanged();
  labelLoaded = 1;
}

// ---------------------------------------------------------------- writing

void SRDGridTab::ApplyToElement(SRDObject* element) {
  // Does nothing for an element that is not a grid, or once the widgets are gone. The values come
  // from the pages and go to the element passed in, which need not be the one shown.
  auto* grid = dynamic_cast<SRDGrid*>(element);
  if (!grid || !distanceUnits) return;
  WriteGeneral(grid);
  WriteHeadings(grid);
  WriteLayout(grid);
  WriteLabel(grid);
}

void SRDGridTab::WriteGeneral(SRDGrid* grid) {
  grid->SetLeftSpacing(GetDistance(kLeft));
  grid->SetRightSpacing(GetDistance(kRight));
  grid->SetTopSpacing(GetDistance(kTop));
  grid->SetBottomSpacing(GetDistance(kBottom));
  const int prio = countSpacing->GetSelection();
  // Without a valid selection the grid keeps its present choice. The units mode below is treated
  // the same way.
  if (prio == 0 || prio == 1) grid->SetCountSpacingPrio(prio);
  grid->SetKeepCountsEqual(countKeep->GetPressed());
  grid->SetRows(std::max(1, static_cast<int>(SRDTabNumber(rowsField))));
  grid->SetColumns(std::max(1, static_cast<int>(SRDTabNumber(columnsField))));
  grid->SetKeepWidthHeightEqual(spacingKeep->GetPressed());
  const int mode = unitsMode->GetSelection();
  if (mode >= 0 && mode <= 2) grid->SetGridUnits(mode);
  const double width = SRDTabNumber(widthField), height = SRDTabNumber(heightField);
  // The two sizes are stored together or not at all. They are stored as displayed, not in a fixed
  // unit, so the spacing unit set below belongs to them and has to be written too.
  if (width > 0 && height > 0) {
    grid->SetColumnWidth(width);
    grid->SetRowHeight(height);
  }
  grid->SetSpacingUnit(SpacingMenuUnit());
  // The starting point and the reactions change only through a confirmed
  // Advanced window.
  if (!nothingPending) {
    grid->SetMasterMovedReaction(movedReaction);
    grid->SetMasterResizedReaction(resizedReaction);
    grid->SetMasterRescaledReaction(rescaledReaction);
    // The Advanced window has no field for Z. The value is the one OpenAdvancedWindow took from
    // the grid, and it is handed back unchanged.
    grid->SetStartingPoint(startX, startY, startZ);
    grid->SetUseStartingPoint(useStartingPoint);
  }
}

void SRDGridTab::WriteLayout(SRDGrid* grid) {
  if (!layoutLoaded) return;
  grid->SetGridBorder(borderBox->GetPressed());
  grid->SetBorderKind(shownMode == 2 ? 1 : 2);
  grid->SetGraticuleThickness(thicknessUnits->GetValueAsDouble(Mm(), thicknessField));
  // The code is written just when the user has changed it and there is one to write, so an
  // untouched field leaves the grid's style alone. The key follows graticuleTexts, that is, the
  // wording under which the code was shown.
  if (SRDRepCodeRSTItem* item = GetRepCodeItem(borderField); item && item->IsModified() && item->GetCode())
    grid->SetREPStyle(graticuleTexts ? "Grid_Graticule_Surface" : "Grid_BorderLine", item->GetCode(),
                      item->GetStyleTable());
  grid->SetGridType(LineKind());
  if (SRDRepCodeRSTItem* item = GetRepCodeItem(lineField); item && item->IsModified() && item->GetCode())
    grid->SetREPStyle(graticuleTexts ? "Grid_Graticule_Line" : "Grid_Line", item->GetCode(), item->GetStyleTable());
  // The cross size means something for crosses alone. For other kinds the stored size is left as
  // it is.
  if (grid->GetGridType() != 2) return;
  const char* chosen = crossSizeMenu->GetText() ? crossSizeMenu->GetText() : kPercent;
  if (!SRDTabSameText(chosen, kPercent)) {
    // The grid stores the size in the unit of the mode, so a value entered in any other unit is
    // converted first.
    grid->SetCrossSize(SRDTabConvert(chosen, SRDTabNumber(crossSizeField), ModeSpacingUnit(shownMode).c_str()));
    return;
  }
  const double percent = SRDTabNumber(crossSizeField);
  double rect[4] = {};
  if (percent > 0) {
    if (!GridExtent(shownMode, rect)) return;
    const int columns = std::max(1, static_cast<int>(SRDTabNumber(columnsField)));
    // The reverse of CrossPercentOfColumn: an extent of 200 with 4 columns and 20 percent gives 50
    // * 20 * 0.01 = 10. If the extent is not available, the method has already returned and the
    // old size remains.
    grid->SetCrossSize(std::fabs(rect[2] - rect[0]) / columns * percent * 0.01);
    return;
  }
  // Reached with a percentage of zero or less. The size is not stored and the user is told, but
  // the border, line kind and styles above have been written by then. The default display serves
  // when the tab has no window.
  WUXDisplay* display = GetWindow() ? GetWindow()->GetDisplay() : nullptr;
  if (!display) display = WUXDisplay::GetDefaultDisplay();
  if (display)
    display->PopupDialog(4, "@@Error", "@YouMustSpecifyAValidSize:Cross size must be a positive number > 0.", "@@OK",
                         1);
}

void SRDGridTab::WriteHeadings(SRDGrid* grid) {
  if (!headingsLoaded) return;
  static const char* const keys[3] = {"Grid_LeftHeding", "Grid_CentreHeding", "Grid_RightHeding"};
  if (SRDRepCodeRSTItem* item = GetRepCodeItem(headingField); item && item->IsModified())
    SRDTitleTab::SetTextREPStyle(grid, keys, item->GetCode(), item->GetStyleTable());
  grid->SetDistanceHeading2Grid(headingUnits->GetValueAsDouble(Mm(), headingDistanceField));
  grid->SetLeftHeading(headingSides[kLeft]->GetPressed());
  grid->SetRightHeading(headingSides[kRight]->GetPressed());
  grid->SetTopHeading(headingSides[kTop]->GetPressed());
  grid->SetBottomHeading(headingSides[kBottom]->GetPressed());
  const int style = headingStyle->GetSelection() == 1 ? 1 : 0;
  grid->SetHeadingStyle(style);
  // Headings have no separate setting for minutes or seconds: both are stored as degrees, while
  // any other spacing unit is passed on as it is.
  std::string unit = SpacingMenuUnit();
  if (SRDTabSameText(unit.c_str(), NLSLookup("@@Minutes")) || SRDTabSameText(unit.c_str(), NLSLookup("@@Seconds")))
    unit = Deg();
  grid->SetHeadingUnit(unit.c_str());
  if (style == 1) {
    // Translates the menu text to the stored format: 0 for numbers, 1 for letters, 2 for any other
    // text.
    auto position = [](WUXOptionMenu* menu) {
      const char* text = menu->GetText();
      return SRDTabSameText(text, "1,2,3") ? 0 : SRDTabSameText(text, "A,B,C") ? 1 : 2;
    };
    grid->SetThematicRowFormat(position(headingRowsMenu));
    grid->SetThematicColumnFormat(position(headingColumnsMenu));
    grid->SetReverseRows(reverseRows->GetPressed());
    grid->SetReverseColumns(reverseColumns->GetPressed());
  }
}

void SRDGridTab::WriteLabel(SRDGrid* grid) {
  if (!labelLoaded) return;
  const int east = placement[0]->GetSelection(), north = placement[1]->GetSelection();
  if (east >= 0 && east <= 4) grid->SetLabelEastPlacement(east);
  if (north >= 0 && north <= 4) grid->SetLabelNorthPlacement(north);
  grid->SetLabelEastKeepEqual(offsetKeep[0]->GetPressed());
  grid->SetLabelNorthKeepEqual(offsetKeep[1]->GetPressed());
  // The unit is stored as the user's choice of display, while the offsets below are always stored
  // in millimetres.
  if (offsetMenus[0]->GetText()) grid->SetLabelUnit(offsetMenus[0]->GetText());
  grid->SetLabelEastVerOffset(offsetUnits->GetValueAsDouble(Mm(), offsetFields[0]));
  grid->SetLabelEastHorOffset(offsetUnits->GetValueAsDouble(Mm(), offsetFields[1]));
  grid->SetLabelNorthVerOffset(offsetUnits->GetValueAsDouble(Mm(), offsetFields[2]));
  grid->SetLabelNorthHorOffset(offsetUnits->GetValueAsDouble(Mm(), offsetFields[3]));
  if (SRDRepCodeRSTItem* item = GetRepCodeItem(labelField); item && item->IsModified() && item->GetCode())
    grid->SetREPStyle("Grid_CrossHeding", item->GetCode(), item->GetStyleTable());
}

// The zeros are placeholders and do not reach the grid: with nothingPending set, WriteGeneral
// skips these values and OpenAdvancedWindow takes the grid's own instead.
void SRDGridTab::ResetPendingValues() {
  nothingPending = 1;
  for (double& value : extent) value = 0;
  startX = startY = startZ = 0;
  useStartingPoint = 0;
  movedReaction = resizedReaction = rescaledReaction = 0;
}

// ------------------------------------------------------ Advanced window

void SRDGridTab::ForgetAdvancedWidgets() {
  // Just drops the pointers; the widgets go with their window. A null extentFields[0] is what
  // tells ReadElementPages that there is nothing to read.
  useStart = nullptr;
  for (auto*& field : startFields) field = nullptr;
  for (auto*& field : extentFields) field = nullptr;
  for (auto*& manager : reactions) manager = nullptr;
}

void SRDGridTab::CloseAdvancedWindow() {
  // The members are cleared before the window is destroyed, so that a callback raised on the way
  // finds no window and no fields to work with.
  WUXWindow* going = advanced;
  ForgetAdvancedWidgets();
  advanced = nullptr;
  DestroyAdvancedWindow(going);
}

void SRDGridTab::AdvancedCB(XOMEvent* event) {
  auto* tab = static_cast<SRDGridTab*>(event->GetTarget());
  // The fields have to be read before the window closes, because closing forgets them.
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == kAdvancedOk) tab->ReadElementPages();
  tab->CloseAdvancedWindow();
}

void SRDGridTab::AdvancedGoneCB(XOMEvent* event) {
  auto* tab = static_cast<SRDGridTab*>(event->GetTarget());
  // On a destroy event the window is already going, so only the pointers are dropped and it is not
  // destroyed again. For any other event it still exists and is closed here.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    tab->advanced = nullptr;
    tab->ForgetAdvancedWidgets();
    return;
  }
  tab->CloseAdvancedWindow();
}

void SRDGridTab::OpenAdvancedWindow() {
  // There is at most one such window for a tab; a second opening replaces the first and drops its
  // unconfirmed entries.
  CloseAdvancedWindow();
  SRDGrid* grid = ShownGrid();
  if (!grid) return;
  advanced =
      MakeAdvancedWindow("GridAdvWind", "@GridGeneralAdvanced:Grid General-Advanced", AdvancedCB, AdvancedGoneCB);
  if (!advanced) return;

  const int mode = shownMode;
  // The extents are labelled in millimetres on paper and otherwise in the area's own unit, in mode
  // 2 as well. Just the starting point gets degrees in mode 2, through startUnit below.
  const std::string unit = mode == 0 ? std::string(Mm()) : ModeSpacingUnit(1);
  auto* startArea =
      new WUXArea(advanced, "StartingPOintArea", wuxTitle, "@GridStartingPoint:Starting Point", wuxFrame, 1, wuxEnd);
  useStart =
      new WUXCheckBox(startArea, "UseStartingPointCB", wuxText, "@UseStartingPointCB:Use starting point", wuxEnd);
  auto* xLabel = new WUXLabel(startArea, "XL", wuxText, "@XL_:X: ", wuxEnd);
  startFields[0] = SRDTabSpin(startArea, "XTF", 8, "1.000");
  auto* yLabel = new WUXLabel(startArea, "YL", wuxText, "@YL_:Y: ", wuxEnd);
  startFields[1] = SRDTabSpin(startArea, "YTF", 8, "1.000");
  const char* startUnit = mode == 2 ? Deg() : unit.c_str();
  auto* xUnit = new WUXLabel(startArea, "MM", wuxText, startUnit, wuxEnd);
  auto* yUnit = new WUXLabel(startArea, "MM", wuxText, startUnit, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, useStart, wuxElement, xLabel, wuxElement, startFields[0],
                 wuxElement, xUnit, wuxElement, yLabel, wuxElement, startFields[1], wuxElement, yUnit, wuxEnd);

  auto* extentArea =
      new WUXArea(advanced, "GridExtentsArea", wuxTitle, "@GridExtents:Grid extents", wuxFrame, 1, wuxEnd);
  static const char* const labelNames[4] = {"XMinL", "YMinL", "XMaxL", "YMaxL"};
  static const char* const labelTexts[4] = {"@XMinL:X min:", "@YMinL:Y min:", "@XMaxL:X max:", "@YMaxL:Y max:"};
  static const char* const fieldNames[4] = {"XminTF", "YminTF", "XmaxTF", "YmaxTF"};
  WUXLabel* labels[4] = {};
  for (int i = 0; i < 4; ++i) {
    labels[i] = new WUXLabel(extentArea, labelNames[i], wuxText, labelTexts[i], wuxEnd);
    extentFields[i] = SRDTabSpin(extentArea, fieldNames[i], 8, "1.000");
  }
  auto* defaultButton = new WUXButton(extentArea, "DefaultButton", wuxText, "@@Default", wuxEnd);
  auto* unit1 = new WUXLabel(extentArea, "MM1", wuxText, unit.c_str(), wuxEnd);
  auto* unit2 = new WUXLabel(extentArea, "MM2", wuxText, unit.c_str(), wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, labels[0], wuxElement, extentFields[0], wuxElement, labels[1],
                 wuxElement, extentFields[1], wuxElement, unit1, wuxElement, labels[2], wuxElement, extentFields[2],
                 wuxElement, labels[3], wuxElement, extentFields[3], wuxElement, unit2, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, extentArea, wuxElement, defaultButton, wuxEnd);

  auto reactionRow = [this](const char* areaName, const char* label, int buttons) {
    auto* area = new WUXArea(advanced, areaName, wuxEnd);
    std::string caption = NLSLookup(label);
    const std::string based = "Application area";
    // The caption is looked up first and its placeholder replaced afterwards, so the translation
    // decides where the words go. A caption without the placeholder is used as it is.
    const size_t at = caption.find("%s");
    if (at != std::string::npos) caption.replace(at, 2, based);
    new WUXLabel(area, "ReactionL", wuxText, caption.c_str(), wuxEnd);
    if (buttons == 3)
      return SRDTabRadio(area, "SurroundBorderRM",
                         {{"SurroundBorderRepos", "@@Reposition"},
                          {"SurroundBorderRegen", "@@Regenerate"},
                          {"SurroundBorderNothing", "@DoNothing:Do nothing"}},
                         nullptr);
    return SRDTabRadio(area, "SurroundBorderRM",
                       {{"SurroundBorderRegen", "@@Regenerate"}, {"SurroundBorderNothing", "@DoNothing:Do nothing"}},
                       nullptr);
  };
  reactions[0] = reactionRow("AreaLabelA", "@AutoMoveSrd:When %s\nmoves, automatically:", 3);
  reactions[1] = reactionRow("AreaLabelB", "@AutoRsz:When %s\nis resized, automatically:", 2);
  reactions[2] = reactionRow("AreaLabelC", "@AutoRsc:When %s\nis rescaled, automatically:", 2);

  // Values confirmed earlier but not yet applied take precedence, so reopening the window shows
  // them again. Otherwise the starting point comes from the grid.
  if (nothingPending) {
    useStartingPoint = grid->GetUseStartingPoint();
    const GDBVertex start = grid->GetStartingPoint();
    startX = start.x, startY = start.y, startZ = start.z;
  }
  useStart->SetPressed(useStartingPoint ? 1 : 0, 0);
  SRDTabWrite(startFields[0], "%.1f", startX);
  SRDTabWrite(startFields[1], "%.1f", startY);
  for (WUXTextField* field : startFields) SRDTabSensitive(field, useStartingPoint != 0);
  useStart->AddCallback(WUXSelectEvent::Code, ChoiceCB, EvImmediate, this, HookData(kUseStart));

  // Shows the extent that follows from the current distances. In mode 2 the fields are closed to
  // editing, which fits ReadElementPages: it works out no distances in that mode.
  auto fillExtent = [this, mode]() {
    double rect[4] = {};
    if (!GridExtent(mode, rect)) return;
    for (int i = 0; i < 4; ++i) {
      SRDTabWrite(extentFields[i], "%.2f", rect[i]);
      SRDTabSensitive(extentFields[i], mode != 2);
    }
  };
  fillExtent();
  defaultButton->AddCallback(
      WUXSelectEvent::Code,
      [](XOMEvent* event) {
        // The lambda captures nothing and reaches the tab through the event's target, as the other
        // callbacks do. It overwrites what was typed with the extent of the current distances; the
        // distances themselves do not change.
        auto* tab = static_cast<SRDGridTab*>(event->GetTarget());
        double rect[4] = {};
        if (!tab->GridExtent(tab->shownMode, rect)) return;
        for (int i = 0; i < 4; ++i) SRDTabWrite(tab->extentFields[i], "%.2f", rect[i]);
      },
      EvImmediate, this, nullptr);

  // As with the starting point, pending reactions come before those of the grid. SelectReaction
  // gets the value table that matches the buttons of the row.
  const int moved = nothingPending ? grid->GetMasterMovedReaction() : movedReaction;
  const int resized = nothingPending ? grid->GetMasterResizedReaction() : resizedReaction;
  const int rescaled = nothingPending ? grid->GetMasterRescaledReaction() : rescaledReaction;
  SRDFrameTab::SelectReaction(reactions[0], moved, kMoveReactions, 3);
  SRDFrameTab::SelectReaction(reactions[1], resized, kSizeReactions, 2);
  SRDFrameTab::SelectReaction(reactions[2], rescaled, kSizeReactions, 2);
  advanced->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void SRDGridTab::ReadElementPages() {
  TYRNMapArea* area = GetArea();
  // Returns when the Advanced window is not open, since its fields are then null.
  if (!area || !extentFields[0]) return;
  const int mode = unitsMode ? unitsMode->GetSelection() : shownMode;
  for (int i = 0; i < 4; ++i) extent[i] = SRDTabNumber(extentFields[i]);
  startX = SRDTabNumber(startFields[0]);
  startY = SRDTabNumber(startFields[1]);
  useStartingPoint = useStart->GetPressed();
  movedReaction = SRDFrameTab::ReadReaction(reactions[0], kMoveReactions, 3);
  resizedReaction = SRDFrameTab::ReadReaction(reactions[1], kSizeReactions, 2);
  rescaledReaction = SRDFrameTab::ReadReaction(reactions[2], kSizeReactions, 2);
  // From here on WriteGeneral stores the starting point and the reactions. The flag is cleared
  // before the returns below, so these values count even if the extents cannot be turned into
  // distances.
  nothingPending = 0;
  if (mode == 2) return;
  double rect[4] = {extent[0], extent[1], extent[2], extent[3]};
  // The distances are measured on the paper, so a rectangle on the ground is converted first. If
  // that fails, the distance fields keep their values.
  if (mode == 1) {
    double paper[4] = {};
    if (!area->GeorefRectToPaper(rect, paper)) return;
    for (int i = 0; i < 4; ++i) rect[i] = paper[i];
  }
  double right = 0, left = 0, top = 0, bottom = 0;
  // The corners are sorted, so it does not matter in which order the user entered minimum and
  // maximum.
  if (!SpacingsFromPaperRect(area, std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
                             std::max(rect[1], rect[3]), &right, &left, &top, &bottom))
    return;
  // The call above gives right, left, top, bottom, but the distance fields run left, right, top,
  // bottom, so the values are put in order here.
  const double values[4] = {left, right, top, bottom};
  const char* shown = distanceMenu->GetText() ? distanceMenu->GetText() : Mm();
  // The values are in millimetres and are set in the unit of the menu, which keeps the fields in
  // agreement with their caption.
  for (int k = 0; k < 4; ++k) distanceUnits->SetValue(shown, distance[k], SRDTabConvert(Mm(), values[k], shown));
  // The new distances change the extent, so counts or spacings have to follow, as after a change
  // made by hand.
  Recompute();
}

// --------------------------------------------------------- registration

namespace {

// The parameters match what the registration expects of a maker function. They are passed to the
// constructor unchanged, and the new tab is handed to the caller.
SurroundElementTab* MakeGridTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                                SRDQuickStyleManager* manager, int withApply, int regenerateOnApply) {
  return new SRDGridTab(area, owner, title, modal, element, manager, withApply, regenerateOnApply);
}

}  // namespace

// Ties the maker to the name of the grid element, so it has to run before a tab is asked for under
// that name.
void SRDRegisterGridTab() { SRDRegisterElementTab("SRDGrid", MakeGridTab); }

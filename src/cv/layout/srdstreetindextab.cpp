// The street index window: its General, Title, Grid, Filtering and Index List pages, the grid's lock rules,
// the moves between the Filtering trees, the entry table, Apply with the generation, the parameter files, and
// the opener of the surround's index action.
#include "cv/layout/srdstreetindextab.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/idxmodel.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wysiwygpanel.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttree.h"

namespace {

constexpr char kHelp[] = "Vezide_Rozezi|SRDStreetIndex:Setting_up_General_Indexation_Parameters";

// The index's style kinds (its style setter's numbering) and those of the
// General page's four code fields in their order.
enum {
  // The values double as subscripts: codeFields is filled and read by them, ApplyStyleReferences
  // passes them to SetRepCode, and the refs array in ShowStyleReferences lists the index's members
  // in this same order. A renumbering has to be carried through all of these together.
  kIndexTitleStyle = 0,
  kIndexTextStyle = 1,
  kIndexThumbStyle = 2,
  kIndexGridLineStyle = 3,
  kIndexDelimiterStyle = 4,
  kIndexBorderStyle = 5,
  kIndexHeadingStyle = 6
};
// Row i of the General page's code table belongs to kind kGeneralCodeKinds[i]. Its second row,
// labelled Headings, is the thumb style (2); the heading style (6) is set by the Grid page's own
// headings field.
constexpr int kGeneralCodeKinds[4] = {kIndexTextStyle, kIndexThumbStyle, kIndexDelimiterStyle, kIndexBorderStyle};

// These values travel as callback user data, packed by Data() and cast back in ButtonCB, so each
// button needs its own value here and a case there.
enum Button { kMoveRight, kMoveLeft, kBuild, kSave, kLoad };

int Pressed(const WUXCheckBox* box) { return box && box->GetPressed(); }

// A missing field, missing text or text without a leading number all read as 0, so callers that
// divide by the result have to raise it first, as ReadCount and ReadSpacing do.
double TextValue(const WUXElement* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? std::atof(text) : 0.0;
}

// The number of cells of that spacing over the extent, a remainder above
// 1e-10 counting as one more.
int CellsOver(double extent, double spacing) {
  // The absolute extent is used, so swapped minimum and maximum still give a count. 100 over 30 is
  // 3.33 and becomes 4 cells, 90 over 30 stays 3; the tolerance keeps rounding noise in an exact
  // division from adding a cell. The spacing must not be zero, which ReadSpacing sees to for
  // SpacingChanged.
  const double cells = std::fabs(extent) / spacing;
  const double whole = std::floor(cells);
  return static_cast<int>(cells - whole > 1e-10 ? whole + 1 : whole);
}

// The integer is carried inside the pointer itself and is never an address, so a receiver must
// cast it back through intptr_t and not dereference it.
void* Data(int which) { return reinterpret_cast<void*>(static_cast<intptr_t>(which)); }

// Only the first part of the style decides: a style that begins with another primitive does not
// count as text even if text follows. An unknown key or a style without parts gives 0.
int IsTextStyle(RSTAbstract* table, const char* key) {
  ARTStyle_t* style = table->GetStyleByKey(key);
  return style && style->partCount > 0 && table->GetPrimitiveType(style->parts[0]) == ART_PRIM_TEXT;
}

}  // namespace

// The tab only keeps the index pointer. Neither the destructor nor DestroyRespond releases it; for
// a window made by SRDOpenStreetIndexWindow that is done in IndexWindowEndedCB.
SRDStreetIndexTab::SRDStreetIndexTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, IDXIndex* index,
                                     int withApply)
    : SurroundElementTab(area, owner, title, modal, kHelp, nullptr, nullptr, withApply, 0), index(index) {
  mcRegisterTYRNClass("SRDStreetIndexTab", "SurroundElementTab", nullptr);
}

// DestroyRespond normally deletes the units helper earlier and sets the pointer to null, which
// makes this delete do nothing; it matters when the tab goes away without DestroyRespond having
// run.
SRDStreetIndexTab::~SRDStreetIndexTab() { delete generalUnits; }

void SRDStreetIndexTab::DestroyRespond() {
  // The callbacks come off before the panel is destroyed, so that its closing cannot run
  // FilePanelGoneCB on a tab that is itself being taken down.
  if (filePanel) {
    filePanel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    filePanel->Destroy();
    filePanel = nullptr;
  }
  CloseAdvancedWindow();
  delete generalUnits;
  generalUnits = nullptr;
  // A null columnCount is the sign that the pages are gone: LoadValues, Apply and SaveTo test it
  // before touching fields, so a late call after this point leaves the widgets alone.
  columnCount = nullptr;
  // The entries hold raw pointers to tree items, which must not be used once the trees go down
  // with the window.
  filterStyles.clear();
  SurroundElementTab::DestroyRespond();
}

// The text of the chosen menu entry serves directly as the unit name. Without a menu, or with
// nothing chosen, millimetres stand in, so the result is usable before the General page exists.
const char* SRDStreetIndexTab::ShownUnits() const {
  const char* text = unitsMenu ? unitsMenu->GetText() : nullptr;
  return text && *text ? text : SRDMillimeters();
}

// ------------------------------------------------------------------ pages

void SRDStreetIndexTab::CreateContents() {
  CreateElementPages();
  CreateTitlePage();
  CreateGridPage();
  CreateFilteringPage();
  CreateListPage();
  // Filling the Filtering trees means walking every style table of the map, so it waits for
  // TabChangeCB, which does it when that page is first selected.
  if (GetTabs()) GetTabs()->AddCallback(YXTTabSelectEvent::Code, TabChangeCB, EvImmediate, this, nullptr);
}

// Builds the General page. Without a tab control it returns early and columnCount stays null,
// which later turns LoadValues, Apply and SaveTo into calls that skip the fields.
void SRDStreetIndexTab::CreateElementPages() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSIndexationGeneralTab", wuxText, "@@General", wuxEnd);
  AddHelpTopic("QSIndexationGeneralTab", "@@General", kHelp);
  auto* columns = new WUXArea(page, "QSIndexationColumnsA", wuxFrame, 1, wuxEnd);
  auto* countLabel = new WUXLabel(columns, "ColumnsL", wuxText, "@ColumnsL:Number of columns", wuxEnd);
  columnCount = new WUXTextField(columns, "GenNumColumnTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 1.0,
                                 wuxClickInc, 1.0, wuxText, "1", wuxEnd);
  auto* widthLabel = new WUXLabel(columns, "ColumnsWidthL", wuxText, "@ColumnsWidthL:Column width", wuxEnd);
  columnWidth = new WUXTextField(columns, "GenColumnWidthTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0,
                                 wuxText, "1", wuxEnd);
  StringList paperUnits = GetPaperUnitsList();
  unitsMenu = new WUXOptionMenu(columns, "UnitsOM", wuxStringList, paperUnits, wuxEnd);
  DestroyStringList(paperUnits);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, countLabel, wuxElement, columnCount, wuxElement,
                 new WUXLabel(columns, "GapL", wuxText, "", wuxEnd), wuxElement, widthLabel, wuxElement, columnWidth,
                 wuxElement, unitsMenu, wuxEnd);
  auto* spacing = new WUXArea(page, "QSIndexationSpacingA", wuxTitle, "@@Spacing", wuxFrame, 1, wuxEnd);
  auto* interColumnLabel = new WUXLabel(spacing, "InterColumnsL", wuxText, "@InterColumnsL:Inter-column", wuxEnd);
  interColumn =
      new WUXTextField(spacing, "GenInterColumnTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0, wuxEnd);
  auto* interItemLabel = new WUXLabel(spacing, "InterItemL", wuxText, "@InterItem:Inter item", wuxEnd);
  interItem =
      new WUXTextField(spacing, "GenInterItemTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, interColumnLabel, wuxElement, interColumn, wuxElement,
                 new WUXLabel(spacing, "UnitsL0", wuxText, "@@Millimeters", wuxEnd), wuxElement, interItemLabel,
                 wuxElement, interItem, wuxElement, new WUXLabel(spacing, "UnitsL1", wuxText, "@@Millimeters", wuxEnd),
                 wuxEnd);
  auto* codes = new WUXArea(page, "QSIndexationRepCodesA", wuxTitle, "@@Repcode", wuxFrame, 1, wuxEnd);
  const char* const rows[4][4] = {{"IndexAL", "@IndexAL:Index item", "GenIndexItemTF", "BrowseButton0"},
                                  {"HeadingsL", "@@Headings", "GenHeadingTF", "BrowseButton1"},
                                  {"DelimeterL", "@@Delimeter", "GenDelimeterTF", "BrowseButton2"},
                                  {"IndexDL", "@IndexDL:Index Border", "GenIndexBorderTF", "BrowseButton4"}};
  // Each row takes three neighbouring cells, label, field and browse button, at 3i, 3i + 1 and 3i
  // + 2. The border row, i = 3, therefore fills cells 9 to 11, and the three-column grid below
  // lists the cells in plain order.
  WUXElement* cells[12];
  for (int i = 0; i < 4; ++i) {
    cells[3 * i] = new WUXLabel(codes, rows[i][0], wuxText, rows[i][1], wuxEnd);
    auto* field = new WUXTextField(codes, rows[i][2], wuxWidthInChars, 35, wuxIsEditable, 0, wuxEnd);
    auto* browse = new WUXButton(codes, rows[i][3], wuxText, "@@Browse...", wuxEnd);
    // The codes are picked with the code browser of the program's tools.
    AttachBrowse(browse, field, 0);
    // Filing the field under its style kind is what connects it to the index: ShowStyleReferences
    // fills it from that slot and ApplyStyleReferences reads it back from there.
    codeFields[kGeneralCodeKinds[i]] = field;
    cells[3 * i + 1] = field;
    cells[3 * i + 2] = browse;
    // The border field is also kept by name, since it is enabled only while the border box is
    // pressed, in LoadValues and in SensitivityCB.
    if (i == 3) {
      borderCode = field;
      borderBrowse = browse;
    }
  }
  showBorder = new WUXCheckBox(codes, "GenShowIndexCB", wuxText, "@GenShowIndex:Show index border", wuxEnd);
  showBorder->AddCallback(WUXSelectEvent::Code, SensitivityCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, cells[0], wuxElement, cells[1], wuxElement, cells[2], wuxElement,
                 cells[3], wuxElement, cells[4], wuxElement, cells[5], wuxElement, cells[6], wuxElement, cells[7],
                 wuxElement, cells[8], wuxElement, cells[9], wuxElement, cells[10], wuxElement, cells[11], wuxElement,
                 showBorder, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, columns, wuxElement, spacing, wuxElement, codes, wuxEnd);
  generalUnits = new UpdateUnitsWidget(0);
  // The three lengths are registered with the units helper so that LoadValues and ApplyGeneral can
  // exchange them in millimetres whatever unit the menu shows. The starting value 0 is replaced
  // when LoadValues runs.
  for (WUXTextField* field : {columnWidth, interColumn, interItem}) {
    generalUnits->AddField(field, 0, 0, 0);
    generalUnits->SetValue(SRDMillimeters(), field, 0.0);
  }
  // Only these three have a rule in GeneralChanged: a minimum for the count and the width, and the
  // switch of unit. The two spacings are simply read when the settings are written.
  for (WUXElement* field : std::initializer_list<WUXElement*>{columnCount, columnWidth, unitsMenu})
    field->AddCallback(WUXValueChangedEvent::Code, GeneralCB, EvImmediate, this, nullptr);
}

// Builds the Title page. The Save and Load buttons placed here are not limited to the title:
// SaveTo gathers the General, Grid and Filtering settings and the style references as well before
// it writes the file.
void SRDStreetIndexTab::CreateTitlePage() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSIndexationTitleTab", wuxText, "@@Title", wuxEnd);
  AddHelpTopic("QSIndexationTitleTab", "@@Title", "Vezide_Rozezi|SRDStreetIndex:Inserting_an_Index_Title");
  titleShown = new WUXCheckBox(page, "TitleShowIndexCB", wuxText, "@TitleShowIndexCB:Show index title", wuxEnd);
  titleShown->AddCallback(WUXSelectEvent::Code, SensitivityCB, EvImmediate, this, nullptr);
  titleText = new WUXTextField(page, "TitleShowIndexTF", wuxWidthInChars, 40, wuxEnd);
  auto* codeLabel = new WUXLabel(page, "IdxTtlRCL", wuxText, "@IdxTtlRC:Index title RepCode", wuxEnd);
  titleCode = new WUXTextField(page, "TitleIndexRepCodeTF", wuxWidthInChars, 35, wuxIsEditable, 0, wuxEnd);
  titleBrowse = new WUXButton(page, "BrowseButton", wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(titleBrowse, titleCode, 0);
  codeFields[kIndexTitleStyle] = titleCode;
  auto* fileLabel = new WUXLabel(page, "ParameterFileL", wuxText, "@ParameterFile:Parameter File", wuxEnd);
  auto* save = new WUXArea(page, "TitleSaveA", wuxFrame, 1, wuxEnd);
  auto* saveButton = new WUXButton(save, "SaveA", wuxText, "@@Save", wuxEnd);
  auto* loadButton = new WUXButton(save, "LoadA", wuxText, "@@Load", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, saveButton, wuxElement, loadButton, wuxEnd);
  saveButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Data(kSave));
  loadButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Data(kLoad));
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, titleShown, wuxElement, titleText, wuxElement, codeLabel,
                 wuxElement, titleCode, wuxElement, titleBrowse, wuxElement, fileLabel, wuxElement, save, wuxEnd);
}

void SRDStreetIndexTab::CreateGridPage() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSIndexationGridTab", wuxText, "@@Grid", wuxEnd);
  AddHelpTopic("QSIndexationGridTab", "@@Grid", "Vezide_Rozezi|SRDStreetIndex:Setting_up_the_Grid");
  auto* area = new WUXArea(page, "GridExtentsArea", wuxTitle, "@GridExtents:Grid extents", wuxFrame, 1, wuxEnd);
  // The order X min, Y min, X max, Y max is relied on elsewhere: Extent subtracts entry 1 from 3
  // for the height and 0 from 2 for the width, and the index's paperRect is copied in and out
  // entry by entry.
  const char* const names[4][2] = {{"XminTF", "@XMinL:X min:"},
                                   {"YminTF", "@YMinL:Y min:"},
                                   {"XmaxTF", "@XMaxL:X max:"},
                                   {"YmaxTF", "@YMaxL:Y max:"}};
  WUXElement* cells[8];
  for (int i = 0; i < 4; ++i) {
    cells[2 * i] = new WUXLabel(area, (std::string(names[i][0]) + "L").c_str(), wuxText, names[i][1], wuxEnd);
    cells[2 * i + 1] = extents[i] = new WUXTextField(area, names[i][0], wuxWidthInChars, 8, wuxFieldType, 1,
                                                     wuxClickInc, 1.0, wuxText, "1.000", wuxEnd);
  }
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, cells[0], wuxElement, cells[1], wuxElement, cells[2], wuxElement,
                 cells[3], wuxElement, cells[4], wuxElement, cells[5], wuxElement, cells[6], wuxElement, cells[7],
                 wuxEnd);
  displayGrid = new WUXCheckBox(page, "DisplayGridCB", wuxText, "@DisplayGridCB:Display Grid", wuxEnd);
  auto* layout = new WUXArea(page, "GridLayoutA", wuxFrame, 1, wuxEnd);
  auto* rowsLabel = new WUXLabel(layout, "RowsL", wuxText, "@@Rows", wuxEnd);
  auto* columnsLabel = new WUXLabel(layout, "ColumnsL", wuxText, "@@Columns", wuxEnd);
  auto* spacingLabel = new WUXLabel(layout, "SpacingL", wuxText, "@@Spacing", wuxEnd);
  rowSpacing = new WUXTextField(layout, "GridSpacingRowsTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0,
                                wuxText, "1.000", wuxEnd);
  columnSpacing = new WUXTextField(layout, "GridSpacingColTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0,
                                   wuxText, "1.000", wuxEnd);
  auto* countLabel = new WUXLabel(layout, "CountL", wuxText, "@@Count", wuxEnd);
  rowCount = new WUXTextField(layout, "GridCountRowsTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0, wuxText,
                              "1.000", wuxEnd);
  columnCountGrid = new WUXTextField(layout, "GridSpacingCountTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc,
                                     1.0, wuxText, "1.000", wuxEnd);
  auto* headingsLabel = new WUXLabel(layout, "HeadingsL", wuxText, "@@Headings", wuxEnd);
  // The order gives the selection its meaning: 0 is alphabetic and 1 is numeric. LoadValues
  // selects 1 for numbered headings and ApplyGrid tests for 1, so a new kind must not be put in
  // front of these.
  StringList kinds = AddStringToList(AddStringToList(nullptr, NLSLookup("@@Alphabetic")), NLSLookup("@@Numeric"));
  rowHeadings = new WUXOptionMenu(layout, "GridRowsOM", wuxStringList, kinds, wuxEnd);
  columnHeadings = new WUXOptionMenu(layout, "GridColumnsOM", wuxStringList, kinds, wuxEnd);
  DestroyStringList(kinds);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, new WUXLabel(layout, "CornerL", wuxText, "", wuxEnd), wuxElement,
                 rowsLabel, wuxElement, columnsLabel, wuxElement, spacingLabel, wuxElement, rowSpacing, wuxElement,
                 columnSpacing, wuxElement, countLabel, wuxElement, rowCount, wuxElement, columnCountGrid, wuxElement,
                 headingsLabel, wuxElement, rowHeadings, wuxElement, columnHeadings, wuxEnd);
  auto* lockArea = new WUXArea(page, "GridLockA", wuxFrame, 1, wuxEnd);
  lock = new WUXRadioManager(lockArea, "GridLockRM", wuxEnd);
  // The position of a button is the lock number stored in the index: LoadValues selects by
  // gridLock from 0 to 2 and ApplyGrid writes the selection back. The order has to agree with
  // kLockSpacing, kLockCount and kNoLock.
  const char* const locks[3][2] = {{"LockSpacingRB", "@LockSpacingRB:Lock Spacing"},
                                   {"LockCountRB", "@LockCountRB:Lock Count"},
                                   {"NoLockRB", "@NoLockRB:No Lock"}};
  for (const auto& l : locks) lock->AddRadioButton(new WUXRadioButton(lockArea, l[0], wuxText, l[1], wuxEnd));
  auto* codes = new WUXArea(page, "GridCodesA", wuxEnd);
  auto* headingLabel = new WUXLabel(codes, "HeadingRepCodeL", wuxText, "@HeadingRepCodeL:Headings RepCode", wuxEnd);
  auto* headingCode = new WUXTextField(codes, "GridHeadingRepA", wuxWidthInChars, 35, wuxIsEditable, 0, wuxEnd);
  auto* headingBrowse = new WUXButton(codes, "GridHeadingA", wuxText, "@@Browse...", wuxEnd);
  auto* lineLabel = new WUXLabel(codes, "LineRepCodeL", wuxText, "@LineRepCodeL:Line RepCode", wuxEnd);
  auto* lineCode = new WUXTextField(codes, "GridLineRepA", wuxWidthInChars, 35, wuxIsEditable, 0, wuxEnd);
  auto* lineBrowse = new WUXButton(codes, "GridLineA", wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(headingBrowse, headingCode, 0);
  AttachBrowse(lineBrowse, lineCode, 0);
  codeFields[kIndexHeadingStyle] = headingCode;
  codeFields[kIndexGridLineStyle] = lineCode;
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, headingLabel, wuxElement, headingCode, wuxElement, headingBrowse,
                 wuxElement, lineLabel, wuxElement, lineCode, wuxElement, lineBrowse, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, area, wuxElement, displayGrid, wuxElement, layout, wuxElement,
                 lockArea, wuxElement, codes, wuxEnd);
  // All these fields share GridCB, which finds out from the event's source what to recompute. The
  // Display Grid box is not among them; its state reaches the index when ApplyGrid next runs.
  for (WUXElement* field :
       std::initializer_list<WUXElement*>{extents[0], extents[1], extents[2], extents[3], rowSpacing, columnSpacing,
                                          rowCount, columnCountGrid, rowHeadings, columnHeadings, lock})
    field->AddCallback(WUXValueChangedEvent::Code, GridCB, EvImmediate, this, nullptr);
}

// Builds the Filtering page with two empty trees, which FillFilterTrees fills later. The left tree
// holds the codes kept out of the index and the right tree those added to it, so the right arrow
// means "add".
void SRDStreetIndexTab::CreateFilteringPage() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSIndexationFilteringTab", wuxText, "@Filtering:Filtering", wuxEnd);
  AddHelpTopic("QSIndexationFilteringTab", "@Filtering:Filtering", "Vezide_Rozezi|SRDStreetIndex:Index_Filtering");
  auto* leftLabel =
      new WUXLabel(page, "LeftL", wuxText,
                   "@QSIndexationFilteringTabLabel1:Do not add text with these\nRepCodes to the index", wuxEnd);
  auto* rightLabel = new WUXLabel(page, "RightL", wuxText,
                                  "@QSIndexationFilteringTabLabel2:Add text with these\nRepCodes to the index", wuxEnd);
  leftTree = new YXTTree(page, "LeftTree", wuxXSize, 220, wuxYSize, 200, wuxEnd);
  auto* arrows = new WUXArea(page, "ArrowsA", wuxEnd);
  auto* right = new WUXButton(arrows, "LeftToRightButton", wuxText, "@@-->", wuxEnd);
  auto* left = new WUXButton(arrows, "RightToLeftButton", wuxText, "@@<--", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, right, wuxElement, left, wuxEnd);
  right->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Data(kMoveRight));
  left->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Data(kMoveLeft));
  rightTree = new YXTTree(page, "RightTree", wuxXSize, 220, wuxYSize, 200, wuxEnd);
  exclusionBox = new WUXCheckBox(page, "FilterExclusionCB", wuxText, "@FilterExclusionCB:Word exclusion list", wuxEnd);
  exclusionBox->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kExclusionShown));
  auto* words = new WUXArea(page, "FilterWordsA", wuxEnd);
  auto* wordsLabel =
      new WUXLabel(words, "WordsL", wuxText,
                   "@QSIndexationFilteringTabLabel3:Text matching\nthese words are\nexcluded from\nthe index", wuxEnd);
  auto* wordButtons = new WUXArea(words, "WordButtonsA", wuxEnd);
  exclusionButtons[0] = ImageButton(wordButtons, "PlusB", "as_plus.bmp", "+");
  exclusionButtons[1] = ImageButton(wordButtons, "MinusB", "as_minus.bmp", "-");
  exclusionButtons[0]->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kExclusionPlus));
  exclusionButtons[1]->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kExclusionMinus));
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, exclusionButtons[0], wuxElement, exclusionButtons[1], wuxEnd);
  exclusionTable = WordTable(words, 200);
  exclusionTable->AddCallback(YXTCellChangeEvent::Code, WordCellCB, EvImmediate, this, Data(1));
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, wordsLabel, wuxElement, wordButtons, wuxElement, exclusionTable,
                 wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, leftLabel, wuxElement, new WUXArea(page, "GapA", wuxEnd),
                 wuxElement, rightLabel, wuxElement, leftTree, wuxElement, arrows, wuxElement, rightTree, wuxElement,
                 exclusionBox, wuxElement, new WUXArea(page, "GapA2", wuxEnd), wuxElement, words, wuxEnd);
  UpdateWordSensitivity();
}

// Builds the Index List page. The Build button is kept out of listButtons because
// UpdateListButtons disables those while the list is empty, and Build has to stay usable exactly
// then.
void SRDStreetIndexTab::CreateListPage() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSIndexationListTab", wuxText, "@FilteringTab:Index List", wuxEnd);
  AddHelpTopic("QSIndexationListTab", "@FilteringTab:Index List",
               "Vezide_Rozezi|SRDStreetIndex:Generating_an_Index_List");
  // Rows: the list's buttons, the count, the table, then the options.
  auto* buttons = new WUXArea(page, "ListButtonsA", wuxEnd);
  auto* build = new WUXButton(buttons, "BuildButton", wuxText, "@@Build", wuxEnd);
  build->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Data(kBuild));
  const char* const names[5][2] = {{"AddSelButton", "@AddSelButton:Add Selection"},
                                   {"AddDelHeadingButton", "@AddHeadings:Add Headings"},
                                   {"DeleteRowButton", "@DeleteRowButton:Delete Row"},
                                   {"SwapPrefixesButton", "@SwapPrefixesButton:Swap Prefixes"},
                                   {"SortButton", "@@Sort"}};
  for (int i = 0; i < 5; ++i) {
    listButtons[i] = new WUXButton(buttons, names[i][0], wuxText, names[i][1], wuxEnd);
    // The code of a button is kAddSelection plus its position, so the list button codes must be
    // consecutive and in the order of names. Position 1 is also fixed by UpdateListButtons, which
    // changes that button's text.
    listButtons[i]->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kAddSelection + i));
  }
  WUXArrangeGrid(WUXOHorizontal, 6, 0, 0, wuxElement, build, wuxElement, listButtons[0], wuxElement, listButtons[1],
                 wuxElement, listButtons[2], wuxElement, listButtons[3], wuxElement, listButtons[4], wuxEnd);
  auto* countArea = new WUXArea(page, "ItemCountA", wuxEnd);
  auto* countLabel = new WUXLabel(countArea, "ItmCntLabel", wuxText, "@ItmCntLabel:Item count: ", wuxEnd);
  itemCount = new WUXTextField(countArea, "ItemCountTF", wuxWidthInChars, 8, wuxIsEditable, 0, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, countLabel, wuxElement, itemCount, wuxEnd);
  // The three columns are the entry's name, its attribute and its cell references, in the order in
  // which FillEntryTable writes them.
  entryTable = new YXTTable(page, "IndexationFilteringTabLe", wuxXSize, 440, wuxYSize, 250, YXTResRows, 1,
                            YXTResColumns, 3, wuxEnd);
  entryTable->ShowHeadings(0, 0);
  entryTable->SetContainerMode(1);
  entryTable->SetWidth(0, 330);
  entryTable->SetWidth(1, 50);
  entryTable->SetWidth(2, 50);
  entryTable->SetDefaultCellValues(wuxIsEditable, 1, wuxEnd);
  entryTable->AddCallback(YXTCellChangeEvent::Code, EntryCellCB, EvImmediate, this, nullptr);
  entryTable->AddCallback(YXTFocusRectChangeEvent::Code, EntryFocusCB, EvImmediate, this, nullptr);
  auto* options = new WUXArea(page, "ListOptionsA", wuxEnd);
  verification = new WUXCheckBox(options, "VeriModeCB", wuxText, "@VeriModeCB:Verification mode", wuxEnd);
  verification->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kVerification));
  auto* advancedButton = new WUXButton(options, "AdvanceButton", wuxText, "@@Advanced...", wuxEnd);
  advancedButton->AddCallback(WUXSelectEvent::Code, ListCB, EvImmediate, this, Data(kAdvanced));
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, verification, wuxElement, advancedButton, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, buttons, wuxElement, countArea, wuxElement, entryTable,
                 wuxElement, options, wuxEnd);
}

// ---------------------------------------------------------------- loading

void SRDStreetIndexTab::ShowCount(WUXTextField* field, int count) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", count);
  field->SetText(text, 0);
}

// The text is what later calculations read back, so a value computed here goes on with three
// decimals only: 100 divided by 3 is shown and reread as 33.333.
void SRDStreetIndexTab::ShowSpacing(WUXTextField* field, double millimetres) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", millimetres);
  field->SetText(text, 0);
}

// Copies the index into the fields, then derives the grid counts anew and refills the entry table.
// It does nothing without an index or before the General page exists.
void SRDStreetIndexTab::LoadValues() {
  if (!index || !columnCount) return;
  // While guard is above zero GeneralCB and GridCB return at once. Otherwise a field set here
  // could make GridCB write the remaining, not yet loaded fields back into the index.
  ++guard;
  ShowCount(columnCount, index->columnCount);
  generalUnits->SetValue(SRDMillimeters(), columnWidth, index->columnWidth);
  generalUnits->SetValue(SRDMillimeters(), interColumn, index->sideMargin);
  generalUnits->SetValue(SRDMillimeters(), interItem, index->interItemSpacing);
  showBorder->SetPressed(index->showBorder ? 1 : 0, 0);
  // The lengths were set in millimetres above; this then switches their display to the unit chosen
  // in the menu.
  generalUnits->SetUnits(ShownUnits());
  titleShown->SetPressed(index->showTitle ? 1 : 0, 0);
  titleText->SetText(index->title.c_str(), 0);
  for (int i = 0; i < 4; ++i) ShowSpacing(extents[i], index->paperRect[i]);
  displayGrid->SetPressed(index->showGridLines ? 1 : 0, 0);
  ShowSpacing(rowSpacing, index->rowSpacing);
  ShowSpacing(columnSpacing, index->columnSpacing);
  ShowCount(rowCount, index->gridRows);
  ShowCount(columnCountGrid, index->gridColumns);
  rowHeadings->SetSelection(index->rowsNumbered ? 1 : 0, 0, 0);
  columnHeadings->SetSelection(index->columnsNumbered ? 1 : 0, 0, 0);
  // A stored lock outside 0 to 2 is shown as no lock, because it would not correspond to any of
  // the three radio buttons.
  lock->SetSelection(index->gridLock >= 0 && index->gridLock <= 2 ? index->gridLock : kNoLock, 0, 0);
  if (verification) verification->SetPressed(index->verificationMode ? 1 : 0, 0);
  ShowStyleReferences();
  --guard;
  // The counts are derived again from the loaded spacings and extents. Rows go first, so under a
  // spacing lock the row spacing wins: with 50 for rows and 40 for columns, the first call sets
  // both to 50 and the second starts from that. Only the fields change here; the index gets the
  // result with the next ApplyGrid.
  SpacingChanged(1);
  SpacingChanged(0);
  FillEntryTable();
  borderCode->SetSensitive(Pressed(showBorder));
  titleText->SetSensitive(Pressed(titleShown));
  titleCode->SetSensitive(Pressed(titleShown));
}

// Serves both the border box and the title box, so it sets all three dependent fields from the
// present state of the boxes without asking which one was clicked.
void SRDStreetIndexTab::SensitivityCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  tab->borderCode->SetSensitive(Pressed(tab->showBorder));
  tab->titleText->SetSensitive(Pressed(tab->titleShown));
  tab->titleCode->SetSensitive(Pressed(tab->titleShown));
}

// ---------------------------------------------------------------- General

void SRDStreetIndexTab::GeneralChanged(WUXElement* field) {
  // The guard is held because the corrections below write into the very fields whose changes lead
  // here.
  ++guard;
  // Empty or non-numeric text reads as 0 and is therefore replaced by 1, as are zero and negative
  // counts.
  if (field == columnCount && std::atoi(columnCount->GetText() ? columnCount->GetText() : "0") < 1)
    columnCount->SetText("1", 1);
  // The width is compared as typed, in the unit shown, so the smallest width is 0.001 of that unit
  // and not a fixed length.
  if (field == columnWidth && TextValue(columnWidth) < 1e-9) columnWidth->SetText("0.001", 1);
  if (field == unitsMenu) generalUnits->SetUnits(ShownUnits());
  --guard;
}

void SRDStreetIndexTab::GeneralCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  if (!tab->guard) tab->GeneralChanged(static_cast<WUXElement*>(event->GetSource()));
}

// ------------------------------------------------------------------- grid

double SRDStreetIndexTab::Extent(int rows) const {
  // The result is signed and turns negative when the maximum is below the minimum. With the
  // extents 10, 20, 210 and 170 the height is 170 - 20 = 150 and the width 210 - 10 = 200.
  return rows ? TextValue(extents[3]) - TextValue(extents[1]) : TextValue(extents[2]) - TextValue(extents[0]);
}

// Drops any fraction, so 3.7 reads as 3, and raises everything below 1 to 1. The correction is
// written back, so the field shows the number used, and the callers can divide by the result.
int SRDStreetIndexTab::ReadCount(WUXTextField* field) {
  int count = static_cast<int>(TextValue(field));
  if (count < 1) {
    count = 1;
    field->SetText("1", 0);
  }
  return count;
}

// Zero, negative or unreadable text becomes 1.0 in the result and in the field, so the callers can
// divide by it.
double SRDStreetIndexTab::ReadSpacing(WUXTextField* field) {
  double spacing = TextValue(field);
  if (spacing < 1e-9) {
    spacing = 1.0;
    field->SetText("1.0", 0);
  }
  return spacing;
}

// Under a count lock the counts stand and the spacings follow the new extents: a height of 150
// with 3 rows gives 50. Otherwise the spacings stand and the counts follow, so 150 at a spacing of
// 50 gives 3 rows. The index is marked dirty in either case.
void SRDStreetIndexTab::ExtentsChanged() {
  if (index) index->SetDirty(1);
  const double h = Extent(1), w = Extent(0);
  if (lock->GetSelection() == kLockCount) {
    ShowSpacing(rowSpacing, h / ReadCount(rowCount));
    ShowSpacing(columnSpacing, w / ReadCount(columnCountGrid));
  } else {
    ShowCount(rowCount, static_cast<int>(h / ReadSpacing(rowSpacing)));
    ShowCount(columnCountGrid, static_cast<int>(w / ReadSpacing(columnSpacing)));
  }
}

void SRDStreetIndexTab::CountChanged(int rows) {
  WUXTextField* typed = rows ? rowCount : columnCountGrid;
  WUXTextField* other = rows ? columnCountGrid : rowCount;
  const int count = ReadCount(typed);
  const int mode = lock->GetSelection();
  // A count lock gives both axes the typed count, and each axis gets its own spacing: 4 over a
  // height of 100 and a width of 200 gives 25 for rows and 50 for columns.
  if (mode == kLockCount) {
    ShowCount(other, count);
    ShowSpacing(rowSpacing, Extent(1) / count);
    ShowSpacing(columnSpacing, Extent(0) / count);
    return;
  }
  // Without a lock only the axis of the typed count changes. A spacing lock passes the new spacing
  // on to the other axis: 4 rows over a height of 100 give 25, and a width of 200 then takes 8
  // columns. A zero extent gives a zero spacing, and the early return keeps it from becoming the
  // divisor below.
  const double spacing = Extent(rows) / count;
  ShowSpacing(rows ? rowSpacing : columnSpacing, spacing);
  if (mode != kLockSpacing || std::fabs(spacing) < 1e-9) return;
  ShowSpacing(rows ? columnSpacing : rowSpacing, spacing);
  ShowCount(other, static_cast<int>(Extent(!rows) / spacing));
}

void SRDStreetIndexTab::SpacingChanged(int rows) {
  WUXTextField* typed = rows ? rowSpacing : columnSpacing;
  double spacing = ReadSpacing(typed);
  // More than a thousand cells along an axis is no index grid.
  const double extent = Extent(rows);
  // Limits the typed axis to 1000 cells by widening the spacing: 0.1 over an extent of 200 would
  // be 2000 cells, so the field is set to 0.2.
  if (std::fabs(extent) / spacing > 1000.0 && std::fabs(extent) > 0) {
    spacing = std::fabs(extent) * 0.001;
    ShowSpacing(typed, spacing);
  }
  const int mode = lock->GetSelection();
  // A spacing lock uses the one spacing for both axes and counts each from its own extent, so the
  // two counts may differ.
  if (mode == kLockSpacing) {
    ShowSpacing(rows ? columnSpacing : rowSpacing, spacing);
    ShowCount(rowCount, CellsOver(Extent(1), spacing));
    ShowCount(columnCountGrid, CellsOver(Extent(0), spacing));
    return;
  }
  const int count = CellsOver(extent, spacing);
  ShowCount(rows ? rowCount : columnCountGrid, count);
  // Under a count lock the other axis takes over the count and its spacing follows: a row spacing
  // of 30 over a height of 100 gives 4 rows, so 4 columns, and over a width of 200 a column
  // spacing of 50. A zero extent gives a count of 0, which must not reach the division.
  if (mode != kLockCount || count < 1) return;
  ShowCount(rows ? columnCountGrid : rowCount, count);
  ShowSpacing(rows ? columnSpacing : rowSpacing, Extent(!rows) / count);
}

// The order matters: the fields go into the index first, the grid is then laid out from them, and
// only after that is the table refilled, since one of its columns shows the cell references.
void SRDStreetIndexTab::GridChanged() {
  ApplyGrid();
  if (index) index->BuildGrid();
  FillEntryTable();
}

// The handlers below write into other fields that also report here, so the guard is both tested
// and held for the whole run. The fields dependent on the source are brought into line first, and
// GridChanged then passes the finished set to the index. The headings menus and the lock go
// straight to GridChanged: choosing another lock leaves the numbers alone until one of them is
// edited.
void SRDStreetIndexTab::GridCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  if (tab->guard) return;
  ++tab->guard;
  XOMEvObject* source = event->GetSource();
  for (WUXTextField* extent : tab->extents)
    if (source == extent) tab->ExtentsChanged();
  if (source == tab->rowCount || source == tab->columnCountGrid) tab->CountChanged(source == tab->rowCount);
  if (source == tab->rowSpacing || source == tab->columnSpacing) tab->SpacingChanged(source == tab->rowSpacing);
  tab->GridChanged();
  --tab->guard;
}

// -------------------------------------------------------------- filtering

void SRDStreetIndexTab::FillFilterTrees() {
  // Builds the same hierarchy of tables, groups and text styles in both trees. A style has an item
  // on each side, and the displayable flag says on which side it stands, so moving a style later
  // means switching two flags and not rebuilding a tree.
  TYRNMapArea* area = GetArea();
  auto* map = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
  if (!leftTree || !map) return;
  // Set only after the map has been found, so that an attempt without one is repeated at the next
  // visit to the page. ApplyFiltering also relies on it to know that filterStyles is filled.
  filterFilled = 1;
  // The list has to be emptied before the old roots are destroyed, because its entries point to
  // items below them.
  filterStyles.clear();
  YXTTree* trees[2] = {leftTree, rightTree};
  YXTTreeItem* roots[2];
  for (int t = 0; t < 2; ++t) {
    if (YXTTreeItem* old = trees[t]->GetRoot()) old->DestroyNow();
    roots[t] = new YXTTreeItem(trees[t], "RST", wuxEnd);
  }
  for (int n = 0; n < map->GetRSTCount(); ++n) {
    RSTAbstract* table = map->GetRST(n);
    if (!table) continue;
    YXTTreeItem* tableItems[2];
    for (int t = 0; t < 2; ++t)
      tableItems[t] = new YXTTreeItem(roots[t], table->GetName() ? table->GetName() : "", wuxEnd);
    for (TKVLutGroup_t* group = table->GetFirstGroup(); group; group = table->GetNextGroup(group)) {
      const char* name = table->GetGroupNameById(group->id);
      YXTTreeItem* groupItems[2];
      for (int t = 0; t < 2; ++t) groupItems[t] = new YXTTreeItem(tableItems[t], name ? name : "", wuxEnd);
      for (TKVLutEntry_t* entry = table->GetFirstEntryByGroup(group->id); entry;
           entry = table->GetNextEntryByGroup(entry, group->id)) {
        // Styles that are not text are left out, but the items of their table and group have
        // already been made, so a branch may have nothing under it.
        if (!entry->key || !IsTextStyle(table, entry->key)) continue;
        const char* description = table->GetDescriptionByKey(entry->key);
        // The description is only what the user reads; the key is stored beside it, since
        // ApplyFiltering needs it to look up the code number.
        const char* shown = description && *description ? description : entry->key;
        FilterStyle style{table, entry->key, new YXTTreeItem(groupItems[0], shown, wuxEnd),
                          new YXTTreeItem(groupItems[1], shown, wuxEnd)};
        // Every text code starts in "Add".
        style.left->SetDisplayable(0);
        filterStyles.push_back(style);
      }
    }
  }
  leftTree->SetRoot(roots[0]);
  rightTree->SetRoot(roots[1]);
  leftTree->Draw();
  rightTree->Draw();
  if (exclusionBox) exclusionBox->SetPressed(1, 0);
  FillWordTable(1);
  UpdateWordSensitivity();
}

// Moves the picked styles from one side to the other by switching the flags of their paired items,
// so that exactly one item of each pair stays displayable.
void SRDStreetIndexTab::Move(int toRight) {
  YXTTree* from = toRight ? leftTree : rightTree;
  if (!from) return;
  YXTTreeItem** selection = from->GetSelection();
  const int count = from->GetSelectionCount();
  // The selection is copied before the flags change. A null selection gives an empty vector, in
  // which case nothing moves and the index is not marked dirty.
  std::vector<YXTTreeItem*> picked(selection, selection + (selection ? count : 0));
  // The walk begins at the item itself, so a picked style matches itself, and a picked table,
  // group or root matches everything beneath it.
  auto under = [](YXTTreeItem* item, YXTTreeItem* ancestor) {
    for (YXTTreeItem* at = item; at; at = at->GetParent())
      if (at == ancestor) return true;
    return false;
  };
  int moved = 0;
  for (FilterStyle& style : filterStyles) {
    YXTTreeItem* source = toRight ? style.left : style.right;
    YXTTreeItem* target = toRight ? style.right : style.left;
    // A table or group moves all its styles, a style only itself.
    for (YXTTreeItem* item : picked)
      if (under(source, item) && source->IsDisplayable()) {
        source->SetDisplayable(0);
        target->SetDisplayable(1);
        moved = 1;
        break;
      }
  }
  if (moved && index) index->SetDirty(1);
  from->FlushSelection(nullptr);
  leftTree->Draw();
  rightTree->Draw();
}

void SRDStreetIndexTab::MoveToAdd() { Move(1); }
void SRDStreetIndexTab::MoveToExclude() { Move(0); }

// Passes the right tree's styles to the index as one list of codes per table. If the Filtering
// page was never opened there is nothing to read, and the selection the index already has stays in
// force.
void SRDStreetIndexTab::ApplyFiltering() {
  if (!index || !filterFilled) return;
  std::vector<RSTAbstract*> tables;
  // Collects each table once, in order of first appearance. Tables without text styles have no
  // entry in filterStyles and get no call.
  for (const FilterStyle& style : filterStyles)
    if (std::find(tables.begin(), tables.end(), style.table) == tables.end()) tables.push_back(style.table);
  for (RSTAbstract* table : tables) {
    std::vector<int32_t> codes;
    for (const FilterStyle& style : filterStyles)
      if (style.table == table && style.right->IsDisplayable())
        codes.push_back(table->GetREPCodeByKey(style.key.c_str()));
    // The list ends with -1. Codes 12 and 40 go out as 12, 40, -1; a table with all its styles on
    // the left still gets the list -1 alone, which replaces its earlier selection instead of
    // leaving it.
    codes.push_back(-1);
    index->SetRepCodeSelection(table->GetUniqueId(), codes.data());
  }
}

// The pages are told apart by the element name given in CreateFilteringPage, so the two strings
// must agree. The trees are filled once only: a second filling would put every style back under
// "Add" and lose the user's moves.
void SRDStreetIndexTab::TabChangeCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  WUXElement* page = tab->GetTabs() ? tab->GetTabs()->GetSelectedTabElement() : nullptr;
  if (page && page->GetName() && strcasecmp(page->GetName(), "QSIndexationFilteringTab") == 0 && !tab->filterFilled)
    tab->FillFilterTrees();
}

// ------------------------------------------------------------ entry list

void SRDStreetIndexTab::FillEntryTable() {
  if (!index || !entryTable) return;
  IDXItemList* entries = index->GetEntries();
  const int count = entries ? entries->GetCount() : 0;
  // The size is given as columns, then rows. It is set before the cells are written, and an index
  // without entries leaves the table with no rows.
  entryTable->SetSize(3, count);
  StringList names = index->EntryNames();
  StringList attributes = index->EntryAttributes();
  StringList cells = index->EntryCellRefs();
  // The three lists run parallel to the entries. A missing list or a null text in it shows as an
  // empty cell.
  for (int i = 0; i < count; ++i) {
    entryTable->SetCellValues(0, i, wuxText, names && names[i] ? names[i] : "", wuxEnd);
    entryTable->SetCellValues(1, i, wuxText, attributes && attributes[i] ? attributes[i] : "", wuxEnd);
    entryTable->SetCellValues(2, i, wuxText, cells && cells[i] ? cells[i] : "", wuxEnd);
  }
  // The lists are released through the index, and only after the last cell has been written,
  // because the loop reads their strings directly.
  index->FreeEntryNames();
  index->FreeEntryAttributes();
  index->FreeEntryCellRefs();
  ShowCount(itemCount, count);
  UpdateListButtons();
}

// Disables the five list buttons while there are no entries. Each pointer is tested, since
// FillEntryTable can lead here from several places; the text of the second button follows whether
// the index has thumb tabs.
void SRDStreetIndexTab::UpdateListButtons() {
  const int any = index && index->GetEntries() && index->GetEntries()->GetCount() > 0;
  for (WUXButton* button : listButtons)
    if (button) button->SetSensitive(any);
  if (listButtons[1])
    listButtons[1]->SetText(
        index && index->HasThumbTabs() ? "@DeleteHeadings:Delete Headings" : "@AddHeadings:Add Headings", 0);
}

// Makes the entries from what the pages show now and not from the last Apply: the grid settings
// and the code selection have to be in the index before the entries are built. The General and
// Title settings are not written here.
void SRDStreetIndexTab::Build() {
  if (!index) return;
  ApplyGrid();
  index->BuildGrid();
  ApplyFiltering();
  index->IndexBuildShapeId();
  FillEntryTable();
}

// ---------------------------------------------------------------- writing

void SRDStreetIndexTab::ApplyGeneral() {
  // Callers must have checked index and columnCount, as Apply and SaveTo do. The count is raised
  // to at least 1 here too, and the lengths are asked for in millimetres whatever unit is
  // displayed.
  index->SetColumnCount(std::max(1, std::atoi(columnCount->GetText() ? columnCount->GetText() : "1")));
  index->SetColumnWidth(generalUnits->GetValueAsDouble(SRDMillimeters(), columnWidth));
  index->SetSideMargin(generalUnits->GetValueAsDouble(SRDMillimeters(), interColumn));
  index->SetInterItemSpacing(generalUnits->GetValueAsDouble(SRDMillimeters(), interItem));
  index->SetShowBorder(Pressed(showBorder));
}

void SRDStreetIndexTab::ApplyTitle() {
  index->SetShowTitle(Pressed(titleShown));
  index->SetTitle(titleText->GetText() ? titleText->GetText() : "");
}

// Unlike ApplyGeneral this does its own check, since GridChanged and Build call it without testing
// the page.
void SRDStreetIndexTab::ApplyGrid() {
  if (!index || !lock) return;
  index->SetShowGridLines(Pressed(displayGrid));
  const double rect[4] = {TextValue(extents[0]), TextValue(extents[1]), TextValue(extents[2]), TextValue(extents[3])};
  index->SetGridExtents(rect);
  index->SetRowSpacing(TextValue(rowSpacing));
  index->SetColumnSpacing(TextValue(columnSpacing));
  // A count field may show 0, for instance after an extent smaller than the spacing, but the index
  // is given at least one row and one column.
  index->gridRows = std::max(1, static_cast<int>(TextValue(rowCount)));
  index->gridColumns = std::max(1, static_cast<int>(TextValue(columnCountGrid)));
  index->SetRowsNumbered(rowHeadings->GetSelection() == 1);
  index->SetColumnsNumbered(columnHeadings->GetSelection() == 1);
  const int mode = lock->GetSelection();
  // A negative selection means that no button is chosen; the lock stored in the index is then
  // kept.
  if (mode >= 0) index->SetGridLock(mode);
}

void SRDStreetIndexTab::ApplyStyleReferences() {
  // A kind whose page was not built has a null field and is skipped, so its reference in the index
  // stays as it is.
  for (int kind = 0; kind < kStyleKinds; ++kind) {
    // A field without a chosen code leaves the index's reference alone.
    SRDRepCodeRSTItem* item = codeFields[kind] ? GetRepCodeItem(codeFields[kind]) : nullptr;
    if (item && item->GetCode() && item->GetStyleTable())
      index->SetRepCode(kind, item->GetStyleTableId(), item->GetRepCodeNumber());
  }
}

void SRDStreetIndexTab::ShowStyleReferences() {
  TYRNMapArea* area = GetArea();
  auto* map = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
  // Must stay in the order of the style kinds, as kind subscripts both this array and codeFields.
  // The index is used without a test because LoadValues has already made it.
  const IDXStyleRef* refs[kStyleKinds] = {&index->titleStyle,    &index->textStyle,      &index->thumbStyle,
                                          &index->gridLineStyle, &index->delimiterStyle, &index->borderStyle,
                                          &index->headingStyle};
  for (int kind = 0; kind < kStyleKinds; ++kind) {
    WUXTextField* field = codeFields[kind];
    if (!field) continue;
    const IDXStyleRef& ref = *refs[kind];
    RSTAbstract* table = map && ref.table != -1 ? map->FindRSTById(ref.table) : nullptr;
    const char* key = table ? table->GetKeyByREPCode(ref.code) : nullptr;
    // When the table or the key cannot be found, the field shows the bare code number, so a
    // reference to code 57 reads "57". A code of -1 counts as no reference and leaves the field
    // empty.
    if (!table || !key) {
      char text[32] = "";
      if (ref.code != -1) std::snprintf(text, sizeof text, "%d", ref.code);
      field->SetText(text, 0);
      continue;
    }
    const char* description = table->GetDescriptionByKey(key);
    field->SetText(description ? description : key, 0);
    SetStylePreview(field, key, table);
  }
}

// All settings are written first, then the grid is laid out from them, and Generate comes last so
// that it works on the complete set. The base call names PropertiesPanel and runs even when there
// is no index or the pages are gone.
void SRDStreetIndexTab::Apply() {
  if (index && columnCount) {
    ApplyStyleReferences();
    ApplyGeneral();
    ApplyTitle();
    ApplyGrid();
    index->BuildGrid();
    ApplyFiltering();
    ApplyPendingAttribute();
    index->Generate();
  }
  PropertiesPanel::Apply();
}

// Closes the window without writing any fields. Grid edits have already gone into the index
// through GridChanged, and they are not taken back here.
void SRDStreetIndexTab::Cancel() { Popdown(); }

// Brings the index up to date with the fields before saving, in the order used by Apply but
// without Generate, so the surround is not generated. Returns 0 when the index, the pages or the
// file name is missing, and otherwise what the index's Save returns.
int SRDStreetIndexTab::SaveTo(const char* file) {
  if (!index || !columnCount || !file) return 0;
  ApplyStyleReferences();
  ApplyGeneral();
  ApplyTitle();
  ApplyGrid();
  // The file holds the grid laid out with these settings.
  index->BuildGrid();
  ApplyFiltering();
  ApplyPendingAttribute();
  return index->Save(file);
}

// A failed load returns 0 before any field is touched. After a successful one the index matches
// the file, so its dirty mark is cleared, and the fields are then filled from it.
int SRDStreetIndexTab::LoadFrom(const char* file) {
  if (!index || !file || !index->Load(file)) return 0;
  index->SetDirty(0);
  LoadValues();
  FillEntryTable();
  return 1;
}

void SRDStreetIndexTab::OpenFilePanel(int save) {
  // One file panel serves both saving and loading, so a second request is ignored while it is
  // open. filePanelSaves remembers which of the two was asked for until FileChosenCB reads it.
  if (filePanel) return;
  filePanelSaves = save;
  filePanel = new SelectFilePanel(
      GetWindow(), save ? "@SaveIndexFile:Save Indexation File" : "@LoadIndexFile:Select Indexation File",
      "RUZedo|File_Selection", "Indexation File (.idx) *.idx", nullptr, nullptr, save ? 0 : PANFileMustExist, 0, 0);
  // A panel without a selector cannot offer files. It is dropped before any callback is attached,
  // and the null pointer lets a later request try again.
  if (!filePanel->GetSelector()) {
    filePanel->DestroyNow();
    filePanel = nullptr;
    return;
  }
  filePanel->AddCallback(PANTerminateEvent::Code, FileChosenCB, EvImmediate, this, nullptr);
  // The cleanup destroys the panel, while FileChosenCB still reads the chosen name from it. That
  // is why the choice is handled at EvImmediate and the cleanup only at EvLow.
  filePanel->AddCallback(WUXPopdownEvent::Code, FilePanelGoneCB, EvLow, this, nullptr);
  filePanel->Popup();
}

void SRDStreetIndexTab::FileChosenCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  auto* chooser = static_cast<SelectFilePanel*>(event->GetSource());
  // No chosen file means there is nothing to save or load. Otherwise the name is copied, so it no
  // longer depends on the panel while the index works on the file.
  if (!chooser || !chooser->GetChosenFile()) return;
  const std::string file = chooser->GetChosenFile();
  if (tab->filePanelSaves)
    tab->SaveTo(file.c_str());
  else
    tab->LoadFrom(file.c_str());
}

void SRDStreetIndexTab::FilePanelGoneCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  // The callbacks are removed before the panel is destroyed, so that its end does not call back
  // here. Setting the pointer to null is what allows OpenFilePanel to open the next one.
  if (!tab->filePanel) return;
  tab->filePanel->RemoveCallback(-1, nullptr, EvAny, tab, nullptr);
  tab->filePanel->Destroy();
  tab->filePanel = nullptr;
}

void SRDStreetIndexTab::ButtonCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kMoveRight:
      tab->MoveToAdd();
      break;
    case kMoveLeft:
      tab->MoveToExclude();
      break;
    case kBuild:
      tab->Build();
      break;
    case kSave:
      tab->OpenFilePanel(1);
      break;
    case kLoad:
      tab->OpenFilePanel(0);
      break;
  }
}

// ----------------------------------------------------------------- opener

namespace {

// Registered for both the popdown and the terminate event, so it removes all callbacks first:
// whichever event comes second would otherwise destroy the tab and the index again. The index
// pointer is fetched while the tab still exists, and the index goes after the tab that refers to
// it.
void IndexWindowEndedCB(XOMEvent* event) {
  auto* tab = static_cast<SRDStreetIndexTab*>(event->GetTarget());
  IDXIndex* index = tab->GetIndex();
  tab->RemoveCallback(-1, nullptr, EvAny, tab, nullptr);
  tab->Destroy();
  // The window was the index's only user.
  if (index) index->Destroy();
}

}  // namespace

// Returns null when there is no area or its parent is not a map. The caller does not own the
// returned tab: IndexWindowEndedCB destroys it together with the index, so the pointer must not be
// used after the window has ended.
SRDStreetIndexTab* SRDOpenStreetIndexWindow(TYRNMapArea* area) {
  auto* map = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
  if (!map) return nullptr;
  auto* index = new IDXIndex(map, area, nullptr, nullptr);
  auto* tab = new SRDStreetIndexTab(area, GetPanelParentWindow(), NLSLookup("@@Indexation"), 1, index, 1);
  // Both callbacks are attached before Popup so that no way of ending the window is missed;
  // without them neither the tab nor the index created above would be released here.
  tab->AddCallback(WUXPopdownEvent::Code, IndexWindowEndedCB, EvImmediate, tab, nullptr);
  tab->AddCallback(PANTerminateEvent::Code, IndexWindowEndedCB, EvImmediate, tab, nullptr);
  tab->Popup();
  return tab;
}

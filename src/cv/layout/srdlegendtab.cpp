// The legend tab: the General, Title, Filter, Structure and Columns pages, the Advanced section window,
// the working copies they edit and their commit on Apply or drop on Cancel, and the tab's registration.
#include "cv/layout/srdlegendtab.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/layout/srdgenttle.h"
#include "cv/layout/srdlegend.h"
#include "cv/layout/srdlegendtree.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/layout/srdsection.h"
#include "cv/layout/srdtitletab.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rstfactory.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttree.h"

namespace {

// Builds a legend's property pages, fills them from the shown legend and writes them back. General
// and Title values wait in their widgets, while sections, items and columns are edited in clones
// obtained through WorkingCopy. Apply commits both and hands the tree's rows to the target; Cancel
// and closing drop the clones and destroy the parts listed in madeHere. A column's first row is an
// index into the list Entries makes of the tree, so structure changes are followed by
// RedistributeFirstItems. While the counter choosing is raised, the column and advanced field
// callbacks return at once.
constexpr char kHelpClass[] = "SRDLegendTab";
// Indexed by the title's alignment, 0 left, 1 centre, 2 right, which is also the order of the
// title page's radio buttons.
const char* const kTitleKeys[3] = {"LgdLftTtle", "LgdCtrTtle", "LgdRgtTtle"};
constexpr char kBorderKey[] = "LgdBorder";
constexpr char kStructureLabel[] = "@StructureTab:Structure";
constexpr char kColumnsLabel[] = "@@Columns";

// Which button a callback came from.
enum Button { kAddToLegend, kRemoveFromLegend, kAddSection, kRemoveEntry, kAdvanced, kDefault };

// A missing field, missing text or text without a leading number counts as 0, which is how an
// emptied width comes to be raised to 1.0 in CheckWidth.
double TextValue(const WUXElement* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? std::atof(text) : 0.0;
}

int Pressed(const WUXCheckBox* box) { return box && box->GetPressed(); }

void Press(WUXCheckBox* box, int on) {
  if (box) box->SetPressed(on ? 1 : 0, 0);
}

// A code shown in a code field: its description in its table.
std::string Describe(RSTAbstract* table, const std::string& key) {
  // Without a table, a key or a description the answer is an empty string, so the code field is
  // shown blank.
  if (!table || key.empty()) return "";
  const char* description = table->GetREPCodeDescByKey(key.c_str());
  return description ? description : "";
}

// Gives the part's clone, making one the first time, so edits made earlier are found again. Where
// the clone is not of type T the part itself is returned and edits then go straight into it. Null
// stays null, and callers test for it.
template <class T>
T* WorkingCopy(T* part) {
  if (!part) return nullptr;
  auto* clone = dynamic_cast<T*>(part->GetClone() ? part->GetClone() : part->Clone());
  return clone ? clone : part;
}

}  // namespace

SRDLegendTab::SRDLegendTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                           SRDQuickStyleManager* manager, int withApply, int regenerateOnApply)
    : SurroundElementTab(area, owner, title, modal, "Vezide_Rozezi|SRDLegend:Adding_a_Legend", element, manager,
                         withApply, regenerateOnApply) {
  mcRegisterTYRNClass("SRDLegendTab", "SurroundElementTab", nullptr);
  if (manager) SetQuickStyleList(manager->GetList(3));
}

// DestroyRespond deletes the same three objects and sets the pointers to null, so when it has run
// these deletes do nothing.
SRDLegendTab::~SRDLegendTab() {
  delete titleUnits;
  delete columnUnits;
  delete advancedUnits;
}

void SRDLegendTab::DestroyRespond() {
  // Goes first because the window's callbacks have this tab as their target and its fields belong
  // to advancedUnits, deleted below.
  CloseAdvancedWindow();
  // A tab closed without Apply leaves the legend as it found it: no
  // working copies, no rows or columns of its own making.
  if (SRDLegend* legend = Shown()) {
    // Has to run while legendRoot and madeHere are still filled, since it walks the tree and the
    // list to find what to undo. After Apply or Cancel the list of new parts is already empty.
    CancelEntries();
    legend->SyncColumnCount();
  }
  delete titleUnits;
  delete columnUnits;
  delete advancedUnits;
  // Null pointers keep the destructor from deleting these objects a second time.
  titleUnits = columnUnits = advancedUnits = nullptr;
  legendRoot = columnRoot = nullptr;
  rootSection = nullptr;
  shownSection = nullptr;
  shownItem = nullptr;
  madeHere.clear();
  hierarchy.clear();
  filterRows.clear();
  SurroundElementTab::DestroyRespond();
}

// Null when there is no shown element or it is not a legend. LoadGeneral and LoadTitle use the
// result untested and rely on the check in LoadValues.
SRDLegend* SRDLegendTab::Shown() const { return dynamic_cast<SRDLegend*>(GetShownElement()); }

// A missing menu or an empty choice counts as millimetres, so unit conversions get a unit name in
// either case.
const char* SRDLegendTab::ShownUnits(WUXOptionMenu* menu) const {
  const char* text = menu ? menu->GetText() : nullptr;
  return text && *text ? text : SRDMillimeters();
}

// ------------------------------------------------------------------ pages

void SRDLegendTab::CreateContents() {
  // The legend's own five pages, then the Position and Quick Style pages
  // every element tab has.
  SurroundElementTab::CreateContents();
  // Attached once the base has made the tabs. From then on TabChangeCB commits the section page
  // when another page is chosen and brings the trees up to date when their page is opened.
  if (GetTabs()) GetTabs()->AddCallback(YXTTabSelectEvent::Code, TabChangeCB, EvImmediate, this, nullptr);
}

void SRDLegendTab::CreateElementPages() {
  CreateGeneralPage();
  CreateTitlePage();
  CreateFilterPage();
  CreateStructurePage();
  CreateColumnsPage();
}

void SRDLegendTab::CreateGeneralPage() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSScaleLegendTab", wuxText, "@@General", wuxEnd);
  AddHelpTopic("QSScaleLegendTab", "@@General", "Vezide_Rozezi|SRDLegend:Adding_a_Legend");
  auto* inner = new WUXArea(page, "QSLegendGeneralTab", wuxFrame, 1, wuxEnd);
  auto* numberLabel = new WUXLabel(inner, "NumberLabel", wuxText, "@NumberLAbel:Number of columns: ", wuxEnd);
  // The field's limits of 1 and 100 come back in ColumnCountTyped, which clamps to them, and in
  // ApplyColumns, which refuses a count outside them. A new limit has to be changed in those
  // places too.
  columnCount = new WUXTextField(inner, "GenColumnsTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 1.0, wuxMax, 100.0,
                                 wuxClickInc, 1.0, wuxText, "1", wuxEnd);
  columnCount->AddCallback(WUXValueChangedEvent::Code, ColumnCountCB, EvImmediate, this, nullptr);
  auto* alignLabel = new WUXLabel(inner, "ColumnLabel", wuxText, "@LgndColumnsAlign:Column Alignment", wuxEnd);
  auto* align = new WUXArea(inner, "ColumnAlign", wuxFrame, 1, wuxEnd);
  columnAlign = new WUXRadioManager(align, "TitlePlaceRM", wuxEnd);
  auto* top = new WUXRadioButton(align, "ColumnAlignARB", wuxText, "@@Top", wuxEnd);
  auto* bottom = new WUXRadioButton(align, "ColumnAlignBRB", wuxText, "@@Bottom", wuxEnd);
  // The order of adding gives the selection index: 0 is top and 1 is bottom. LoadGeneral and
  // ApplyGeneral translate that to and from the legend's align-on-top flag.
  columnAlign->AddRadioButton(top);
  columnAlign->AddRadioButton(bottom);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, top, wuxElement, bottom, wuxEnd);
  auto* border = new WUXArea(inner, "QSLegendGeneralTabLegendBorder", wuxFrame, 1, wuxEnd);
  showBorder = new WUXCheckBox(border, "ShowCB", wuxText, "@LgndBrdrShow:Show legend border", wuxEnd);
  showBorder->AddCallback(WUXSelectEvent::Code, SensitivityCB, EvImmediate, this, nullptr);
  auto* codeLabel = new WUXLabel(border, "NumberLabel", wuxText, "@LgndBrdrRC:Legend Border RepCode :", wuxEnd);
  // Not editable by typing: the field shows a code's description, and the choice itself is made
  // through the browse button and read back with GetRepCodeItem.
  borderCode = new WUXTextField(border, "GenRepCodeTF", wuxWidthInChars, 40, wuxIsEditable, 0, wuxEnd);
  borderBrowse = new WUXButton(border, "BrowseButton0", wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(borderBrowse, borderCode, 0);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, showBorder, wuxElement, codeLabel, wuxElement, borderCode,
                 wuxElement, borderBrowse, wuxEnd);
  sampleBorder = new WUXCheckBox(inner, "ShowBorderCB", wuxText, "@LgndSmplBrdr:Sample border", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, numberLabel, wuxElement, columnCount, wuxElement, alignLabel,
                 wuxElement, align, wuxElement, border, wuxElement, sampleBorder, wuxEnd);
}

void SRDLegendTab::CreateTitlePage() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSTitleTab", wuxText, "@@Title", wuxEnd);
  AddHelpTopic("QSTitleTab", "@@Title", "Vezide_Rozezi|SRDLegend:Inserting_a_Legend_Title");
  auto* inner = new WUXArea(page, "QSLegendTitleTab", wuxEnd);
  auto* head = new WUXArea(inner, "QSGridTabHead", wuxEnd);
  titleShown = new WUXCheckBox(head, "TitleShowLegCB", wuxText, "@ShowLgndTitle:Show legend title", wuxEnd);
  titleShown->AddCallback(WUXSelectEvent::Code, SensitivityCB, EvImmediate, this, nullptr);
  titleGrid = new WUXArea(inner, "QSGridTabGeneral", wuxFrame, 1, wuxEnd);
  titleText = new WUXTextField(titleGrid, "TitleShowLegTF", wuxWidthInChars, 40, wuxEnd);
  auto* dummy = new WUXLabel(titleGrid, "DummyL1", wuxText, "", wuxEnd);
  auto* codeLabel = new WUXLabel(titleGrid, "LabelIndex", wuxText, "@LgndTtlRC:Legend title RepCode", wuxEnd);
  titleCode = new WUXTextField(titleGrid, "TitleLegRepCodeTF", wuxWidthInChars, 40, wuxIsEditable, 0, wuxEnd);
  titleBrowse = new WUXButton(titleGrid, "BrowseButton", wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(titleBrowse, titleCode, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, titleText, wuxElement, dummy, wuxElement, codeLabel, wuxElement,
                 titleCode, wuxElement, titleBrowse, wuxEnd);
  auto* place =
      new WUXArea(inner, "QSIndexTitlePlacement", wuxTitle, "@TitlePlacement:Title placement", wuxFrame, 1, wuxEnd);
  titlePlace = new WUXRadioManager(place, "TitlePlaceRM", wuxEnd);
  auto* top = new WUXRadioButton(place, "TitlePlacementARB", wuxText, "@@Top", wuxEnd);
  auto* bottom = new WUXRadioButton(place, "TitlePlacementBRB", wuxText, "@@Bottom", wuxEnd);
  titlePlace->AddRadioButton(top);
  titlePlace->AddRadioButton(bottom);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, top, wuxElement, bottom, wuxEnd);
  auto* align =
      new WUXArea(inner, "QSIndexTitleAlign", wuxTitle, "@QSIndexTitleAlign:Title alignement", wuxFrame, 1, wuxEnd);
  titleAlign = new WUXRadioManager(align, "TitleAlignRM", wuxEnd);
  auto* left = new WUXRadioButton(align, "TitleAlignARB", wuxText, "@@Left", wuxEnd);
  auto* centre = new WUXRadioButton(align, "TitleAlignBRB", wuxText, "@@Center", wuxEnd);
  auto* right = new WUXRadioButton(align, "TitleAlignCRB", wuxText, "@@Right", wuxEnd);
  // Left, centre and right become selections 0, 1 and 2. These numbers are stored as the title's
  // alignment and index kTitleKeys, so the order cannot be changed here alone.
  for (WUXRadioButton* button : {left, centre, right}) titleAlign->AddRadioButton(button);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, left, wuxElement, centre, wuxElement, right, wuxEnd);
  auto* distance = new WUXArea(inner, "QSTitleAlign", wuxFrame, 1, wuxEnd);
  auto* distanceLabel =
      new WUXLabel(distance, "LabelIndex", wuxText, "@LgndTtlDstFrmCols:Title's distance\nfrom columns", wuxEnd);
  titleDistance = new WUXTextField(distance, "TitleDistanceTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 0.0,
                                   wuxClickInc, 1.0, wuxText, "1.000", wuxEnd);
  StringList paperUnits = GetPaperUnitsList();
  titleUnitsMenu = new WUXOptionMenu(distance, "UnitsOM", wuxStringList, paperUnits, wuxEnd);
  DestroyStringList(paperUnits);
  titleUnitsMenu->AddCallback(WUXValueChangedEvent::Code, TitleUnitsCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, distanceLabel, wuxElement, titleDistance, wuxElement,
                 titleUnitsMenu, wuxEnd);
  // Holds the distance field alone, which is why ApplyTitle expects exactly one value back from
  // it.
  titleUnits = new UpdateUnitsWidget(0);
  titleUnits->AddField(titleDistance, 0, 0, 0);
  titleUnits->SetValue(SRDMillimeters(), titleDistance, 1.0);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, head, wuxElement, titleGrid, wuxElement, place, wuxElement, align,
                 wuxElement, distance, wuxEnd);
}

void SRDLegendTab::CreateFilterPage() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSFilteringStructureTab", wuxText, "@@Filter", wuxEnd);
  AddHelpTopic("QSFilteringStructureTab", "@@Filter", "Vezide_Rozezi|SRDLegend:Filtering_the_Legend");
  auto* inner = new WUXArea(page, "QSLegendFilteringTab", wuxFrame, 1, wuxEnd);
  filterTable =
      new YXTTable(inner, "FilteringTable", wuxXSize, 500, wuxYSize, 250, YXTResRows, 1, YXTResColumns, 3, wuxEnd);
  filterTable->ShowHeadings(1, 1);
  filterTable->SetContainerMode(1);
  // Clicks are taken from the table's own drawing area, and FilterClickCB turns the position into
  // a column and row.
  if (WUXPixmap* drawing = filterTable->GetPixmap())
    drawing->AddCallback(WUXButtonReleaseEvent::Code, FilterClickCB, EvNormal, this, nullptr);
  auto* below = new WUXArea(inner, "QSLegendTextRepCode", wuxEnd);
  addText = new WUXCheckBox(below, "mseAddTextCB", wuxText, "@AddTextRST:Add text to RST hierarchy", wuxEnd);
  // Ticking the box does not rebuild the hierarchy at once. SensitivityCB sets filterChanged, and
  // the rebuild waits until the Structure page is opened.
  addText->AddCallback(WUXSelectEvent::Code, SensitivityCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, filterTable, wuxElement, below, wuxEnd);
}

void SRDLegendTab::CreateStructurePage() {
  TYRNMapArea* area = GetArea();
  // Without a map above the area there are no style tables to list, so the page is left out. Other
  // methods therefore test hierarchyTree, legendTree or sectionArea before they work with this
  // page.
  if (!GetTabs() || !area || !dynamic_cast<TYRNMap*>(area->GetParent())) return;
  auto* page = new WUXArea(GetTabs(), "QSColumnsStructureTab", wuxText, kStructureLabel, wuxEnd);
  AddHelpTopic("QSColumnsStructureTab", kStructureLabel, "Vezide_Rozezi|SRDLegend:Setting_up_the_Legend_Structure");
  auto* inner = new WUXArea(page, "QSLegendStructureTab", wuxEnd);
  auto* trees = new WUXArea(inner, "TreesA", wuxEnd);
  auto* left = new WUXLabel(trees, "RSTHie", wuxText, "@RSTHrrchy:RST Hierarchy", wuxEnd);
  auto* right = new WUXLabel(trees, "RSTHie", wuxText, "@LgndHrrchy:Legend\nHierarchy", wuxEnd);
  hierarchyTree = new YXTTree(trees, "LeftRSTTree", wuxXSize, 250, wuxYSize, 150, wuxEnd);
  auto* arrows = new WUXArea(trees, "ArrowsA", wuxEnd);
  auto* add = new WUXButton(arrows, "LeftToRightButton", wuxText, "@@-->", wuxEnd);
  auto* remove = new WUXButton(arrows, "RightToLeftButton", wuxText, "@@<--", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, add, wuxElement, remove, wuxEnd);
  legendTree = new YXTTree(trees, "RightRSTTree", wuxXSize, 250, wuxYSize, 150, wuxEnd);
  legendTree->AddCallback(YXTSelectEvent::Code, LegendSelectCB, EvImmediate, this, nullptr);
  auto* newSection = new WUXButton(trees, "ADDSection", wuxText, "@LgndAdSctn:Add Section", wuxEnd);
  removeButton =
      new WUXButton(trees, "RemoveItemOrSection", wuxText, "@LgndRmvItmSctn:Removes a section or an item", wuxEnd);
  // Five cells to a row: the empty label takes the second cell of the first row, so that the arrow
  // buttons below it stand between the two trees.
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, left, wuxElement,
                 new WUXLabel(trees, "Gap0", wuxText, "", wuxEnd), wuxElement, right, wuxElement, newSection,
                 wuxElement, removeButton, wuxElement, hierarchyTree, wuxElement, arrows, wuxElement, legendTree,
                 wuxEnd);
  // The button's number travels as the callback's user data, cast to a pointer and back again in
  // ButtonCB. The left arrow and the remove button have numbers of their own but lead to the same
  // removal.
  const struct {
    WUXButton* button;
    Button which;
  } buttons[] = {
      {add, kAddToLegend}, {remove, kRemoveFromLegend}, {newSection, kAddSection}, {removeButton, kRemoveEntry}};
  for (const auto& b : buttons)
    b.button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this,
                          reinterpret_cast<void*>(static_cast<intptr_t>(b.which)));

  itemArea =
      new WUXArea(inner, "QSLegendItemPropA", wuxTitle, "@LgndItmProp:Legend Item Properties", wuxFrame, 1, wuxEnd);
  const char* const captions[5][2] = {{"ItemDescriptionLabel", "@ItemDescriptionLabel:Item Description :"},
                                      {"RSTLabel", "@LgndRSTLabel:RST :"},
                                      {"GroupLabel", "@LgndGroupLabel:Group :"},
                                      {"RepCodeLabel", "@LgndRepCodeLabel:RepCode :"},
                                      {"DescriptionLabel", "@LgndRCDescLabel:Description :"}};
  const char* const values[5] = {"ItemDescL", "RST", "GROUP", "REPCODE", "DESC"};
  WUXElement* cells[10];
  // Caption and value of line i take cells 2i and 2i + 1, so the code's line, i = 3, fills cells 6
  // and 7. The order of the values must match the texts ShowItem puts together.
  for (int i = 0; i < 5; ++i) {
    cells[2 * i] = new WUXLabel(itemArea, captions[i][0], wuxText, captions[i][1], wuxEnd);
    cells[2 * i + 1] = itemLabels[i] = new WUXLabel(itemArea, values[i], wuxText, "", wuxEnd);
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, cells[0], wuxElement, cells[1], wuxElement, cells[2], wuxElement,
                 cells[3], wuxElement, cells[4], wuxElement, cells[5], wuxElement, cells[6], wuxElement, cells[7],
                 wuxElement, cells[8], wuxElement, cells[9], wuxEnd);

  sectionArea = new WUXArea(inner, "QSLegendSectionPropA", wuxTitle, "@LegendSctnProp:Legend Section Properties",
                            wuxFrame, 1, wuxEnd);
  auto* titleRow = new WUXArea(sectionArea, "SectionTitleHead", wuxEnd);
  sectionTitleShown =
      new WUXCheckBox(titleRow, "SecShowTitleCB", wuxText, "@SecShowTitleCB:Show Section Title : ", wuxEnd);
  sectionTitleShown->AddCallback(WUXSelectEvent::Code, SensitivityCB, EvImmediate, this, nullptr);
  sectionTitleArea = new WUXArea(sectionArea, "SectionTitleAreaA", wuxEnd);
  sectionTitleText = new WUXLabel(sectionTitleArea, "TITLE", wuxText, "", wuxEnd);
  auto* titleCodeLabel = new WUXLabel(sectionTitleArea, "SectionTitleLabel", wuxText,
                                      "@SectionTitleLabel:Section Title RepCode :", wuxEnd);
  // Index 0 is the section title's code, 1 the item text's and 2 the delimiter's. ShowSection and
  // CommitSectionPage list the parts in the same order.
  sectionCodes[0] = new WUXTextField(sectionTitleArea, "SecSectionTF", wuxWidthInChars, 40, wuxIsEditable, 0, wuxEnd);
  sectionBrowse = new WUXButton(sectionTitleArea, "BrowseButton0", wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(sectionBrowse, sectionCodes[0], 0);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, sectionTitleText, wuxElement, titleCodeLabel, wuxElement,
                 sectionCodes[0], wuxElement, sectionBrowse, wuxEnd);
  auto* codes = new WUXArea(sectionArea, "ItemRepCodeA", wuxEnd);
  auto* itemLabel = new WUXLabel(codes, "ItemTextLabel", wuxText, "@ItemTextLabel:Item text Repcode :", wuxEnd);
  sectionCodes[1] = new WUXTextField(codes, "SecItemTF", wuxWidthInChars, 45, wuxIsEditable, 0, wuxEnd);
  auto* itemBrowse = new WUXButton(codes, "BrowseButton1", wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(itemBrowse, sectionCodes[1], 0);
  auto* delimLabel = new WUXLabel(codes, "DelimiterLabel", wuxText, "@DelimiterLabel:Delimeter RepCode :", wuxEnd);
  sectionCodes[2] = new WUXTextField(codes, "SecDelimTF", wuxWidthInChars, 45, wuxIsEditable, 0, wuxEnd);
  auto* delimBrowse = new WUXButton(codes, "BrowseButton2", wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(delimBrowse, sectionCodes[2], 0);
  auto* samples = new WUXArea(codes, "SamplePlacementA", wuxEnd);
  auto* symbolLabel = new WUXLabel(samples, "SymbolLabel", wuxText, "@SymbolLabel:Sample placement :", wuxEnd);
  placement = new WUXRadioManager(samples, "SymbolPlacementRM", wuxEnd);
  auto* sampleLeft = new WUXRadioButton(samples, "PlacementARB", wuxText, "@@Left", wuxEnd);
  auto* sampleRight = new WUXRadioButton(samples, "PlacementBRB", wuxText, "@@Right", wuxEnd);
  placement->AddRadioButton(sampleLeft);
  placement->AddRadioButton(sampleRight);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, symbolLabel, wuxElement, sampleLeft, wuxElement, sampleRight,
                 wuxEnd);
  // The codes are picked among the map's style tables the user sees.
  for (WUXButton* button : {itemBrowse, delimBrowse})
    button->SetSensitive(HasUserStyleTables() && button->IsSensitive());
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, itemLabel, wuxElement, sectionCodes[1], wuxElement, itemBrowse,
                 wuxElement, delimLabel, wuxElement, sectionCodes[2], wuxElement, delimBrowse, wuxEnd);
  auto* advancedButton = new WUXButton(sectionArea, "AdvanceButton", wuxText, "@@Advanced...", wuxEnd);
  advancedButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this,
                              reinterpret_cast<void*>(static_cast<intptr_t>(kAdvanced)));
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, titleRow, wuxElement, sectionTitleArea, wuxElement, codes,
                 wuxElement, samples, wuxElement, advancedButton, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, trees, wuxElement, itemArea, wuxElement, sectionArea, wuxEnd);
  // Both property areas start hidden. RefreshPropertyAreas shows the one that suits the selected
  // entry, and hides both when nothing is selected.
  itemArea->SetVisible(0);
  sectionArea->SetVisible(0);
}

void SRDLegendTab::CreateColumnsPage() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), "QSColumnsLegendTab", wuxText, kColumnsLabel, wuxEnd);
  AddHelpTopic("QSColumnsLegendTab", kColumnsLabel, "Vezide_Rozezi|SRDLegend:Setting_up_Columns");
  auto* inner = new WUXArea(page, "QSLegendColumnsTab", wuxEnd);
  auto* editLabel =
      new WUXLabel(inner, "ColumnsLabel", wuxText, "@ColumnsEditLabel:What column do\nyou want to edit", wuxEnd);
  // Counts columns from 1 as the user does, whereas GetWorkingColumn counts from 0; the methods in
  // between subtract one.
  columnEdit = new WUXTextField(inner, "ColEditTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 1.0, wuxMax, 100.0,
                                wuxClickInc, 1.0, wuxText, "1", wuxEnd);
  auto* size = new WUXArea(inner, "SizeA", wuxTitle, "@LgndClsSize:Column size", wuxFrame, 1, wuxEnd);
  auto* widthLabel = new WUXLabel(size, "WidthLabel", wuxText, "@WidthL_:Width: ", wuxEnd);
  columnWidth = new WUXTextField(size, "ColWidthTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 0.0, wuxClickInc, 1.0,
                                 wuxText, "1.000", wuxEnd);
  StringList paperUnits = GetPaperUnitsList();
  columnUnitsMenu = new WUXOptionMenu(size, "UnitsOM", wuxStringList, paperUnits, wuxEnd);
  DestroyStringList(paperUnits);
  keepAll = new WUXCheckBox(size, "KeppAllCB", wuxText, "@LgndKeepAllSmWdth:Keep all columns same width", wuxEnd);
  // This choice belongs to the tab alone: it is neither loaded from the legend nor written to it,
  // and starts switched on. It is pressed before the callback is attached, so no widths are
  // changed while the page is being made.
  Press(keepAll, 1);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, widthLabel, wuxElement, columnWidth, wuxElement, columnUnitsMenu,
                 wuxElement, new WUXLabel(size, "HeightLabel", wuxText, "", wuxEnd), wuxElement,
                 new WUXLabel(size, "ColHeightL", wuxText, "", wuxEnd), wuxElement, keepAll, wuxEnd);
  auto* margins = new WUXArea(inner, "MarginA", wuxTitle, "@ColumnsMargin:Column Margin", wuxFrame, 1, wuxEnd);
  auto* leftLabel = new WUXLabel(margins, "LeftLabel", wuxText, "@@Left", wuxEnd);
  marginLeft = new WUXTextField(margins, "ColLeftTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 0.0, wuxClickInc,
                                1.0, wuxText, "1.000", wuxEnd);
  marginUnits[0] = new WUXLabel(margins, "UnitsAL", wuxText, "@@Millimeters", wuxEnd);
  auto* rightLabel = new WUXLabel(margins, "RighttLabel", wuxText, "@@Right", wuxEnd);
  marginRight = new WUXTextField(margins, "ColRightTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 0.0, wuxClickInc,
                                 1.0, wuxText, "1.000", wuxEnd);
  marginUnits[1] = new WUXLabel(margins, "UnitsBL", wuxText, "@@Millimeters", wuxEnd);
  keepEqual = new WUXCheckBox(margins, "KeepEqualCB", wuxText, "@KeepEqual:Keep equal", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, leftLabel, wuxElement, marginLeft, wuxElement, marginUnits[0],
                 wuxElement, rightLabel, wuxElement, marginRight, wuxElement, marginUnits[1], wuxEnd);
  auto* border = new WUXArea(inner, "BorderA", wuxFrame, 1, wuxEnd);
  showColumnBorder = new WUXCheckBox(border, "ShowColumnCB", wuxText, "@ShowColumnBrdrCB:Show column border", wuxEnd);
  columnBorderCode = new WUXTextField(border, "ColShowBorderTF", wuxWidthInChars, 33, wuxIsEditable, 0, wuxEnd);
  columnBrowse = new WUXButton(border, "BrowseButton", wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(columnBrowse, columnBorderCode, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, showColumnBorder, wuxElement, columnBorderCode, wuxElement,
                 columnBrowse, wuxEnd);
  auto* beginLabel =
      new WUXLabel(inner, "LabelColumn", wuxText, "@LgndStrucBgn:With what item do you \nwant to begin", wuxEnd);
  auto* defaults = new WUXButton(inner, "DefaultButton", wuxText, "@@Default", wuxEnd);
  defaults->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this,
                        reinterpret_cast<void*>(static_cast<intptr_t>(kDefault)));
  columnTree = new YXTTree(inner, "LeftTree", wuxXSize, 250, wuxYSize, 325, wuxEnd);
  columnTree->AddCallback(YXTSelectEvent::Code, ColumnTreeSelectCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, editLabel, wuxElement, columnEdit, wuxElement, size, wuxElement,
                 margins, wuxElement, border, wuxElement, beginLabel, wuxElement, defaults, wuxElement, columnTree,
                 wuxEnd);
  // The order in which the fields are added is the order of the values read back: CommitColumn
  // takes width, left margin and right margin as values 0, 1 and 2.
  columnUnits = new UpdateUnitsWidget(0);
  for (WUXTextField* field : {columnWidth, marginLeft, marginRight}) {
    columnUnits->AddField(field, 0, 0, 0);
    columnUnits->SetValue(SRDMillimeters(), field, 1.0);
  }
  // The width and margin checks run after the group (called first) took
  // the typed value.
  for (WUXElement* element :
       std::initializer_list<WUXElement*>{columnEdit, columnWidth, marginLeft, marginRight, columnUnitsMenu})
    element->AddCallback(WUXValueChangedEvent::Code, ColumnFieldCB, EvImmediate, this, nullptr);
  for (WUXElement* box : std::initializer_list<WUXElement*>{keepEqual, keepAll, showColumnBorder})
    box->AddCallback(WUXSelectEvent::Code, ColumnFieldCB, EvImmediate, this, nullptr);
}

// ---------------------------------------------------------------- loading

void SRDLegendTab::LoadValues() {
  // The test of columnCount covers a call before the pages exist. On the first load column 1 is
  // filled before there is a column tree, so no first item is selected yet; BuildColumnTree makes
  // up for that later.
  if (!Shown() || !columnCount) return;
  LoadGeneral();
  LoadTitle();
  LoadColumn(1);
  UpdateColumnSensitivity();
  LoadFilter();
  LoadStructure();
}

void SRDLegendTab::LoadGeneral() {
  SRDLegend* legend = Shown();
  char text[32];
  std::snprintf(text, sizeof text, "%d", legend->GetColumnCount());
  columnCount->SetText(text, 0);
  // Selection 0 is the top button, the reverse of the flag's own value.
  columnAlign->SetSelection(legend->GetAlignOnTop() ? 0 : 1, 0, 0);
  Press(showBorder, legend->GetShowBorder());
  borderCode->SetText(GetRepCodeDescription(legend, kBorderKey).c_str(), 0);
  std::string key;
  legend->GetREPStyleKey(kBorderKey, &key);
  // The preview gets null for a legend without a border style, not an empty key.
  SetStylePreview(borderCode, key.empty() ? nullptr : key.c_str(), legend->GetRST());
  Press(sampleBorder, legend->GetDrawShapeBorder());
  UpdateGeneralSensitivity();
}

void SRDLegendTab::UpdateGeneralSensitivity() {
  if (!showBorder) return;
  const int on = Pressed(showBorder);
  borderCode->SetSensitive(on);
  borderBrowse->SetSensitive(on && HasUserStyleTables());
}

void SRDLegendTab::LoadTitle() {
  SRDGenTitle* title = Shown()->GetGenTitle();
  if (!title) return;
  Press(titleShown, title->GetShow());
  // Shows the translation of the stored text. ApplyTitle compares the field with the same
  // translation to see whether the user changed it.
  titleText->SetText(NLSLookup(title->GetText().c_str()), 0);
  titlePlace->SetSelection(title->GetPlaceOnTop() ? 0 : 1, 0, 0);
  // Alignments 0 and 1 are kept and other values are shown as 2, so that the result is a valid
  // index into kTitleKeys and a valid radio selection.
  const int align = title->GetAlignment() == 0 || title->GetAlignment() == 1 ? title->GetAlignment() : 2;
  titleAlign->SetSelection(align, 0, 0);
  titleCode->SetText(GetRepCodeDescription(Shown(), kTitleKeys[align]).c_str(), 0);
  std::string key;
  Shown()->GetREPStyleKey(kTitleKeys[align], &key);
  SetStylePreview(titleCode, key.empty() ? nullptr : key.c_str(), Shown()->GetRST());
  // The value is entered in its stored unit before the menu shows that unit.
  // UpdateTitleSensitivity then passes the menu's choice to the units widget, so both agree.
  const std::string units = SRDValidLegendUnit(title->GetUnits().c_str());
  titleUnits->SetValue(units.c_str(), titleDistance, title->GetDistance());
  titleUnitsMenu->SetText(units.c_str(), 0);
  UpdateTitleSensitivity();
}

void SRDLegendTab::UpdateTitleSensitivity() {
  if (!titleShown) return;
  const int on = Pressed(titleShown);
  titleGrid->SetSensitive(on);
  titleBrowse->SetSensitive(on && HasUserStyleTables());
  // This method also serves TitleUnitsCB, so choosing another unit in the menu takes effect here.
  titleUnits->SetUnits(ShownUnits(titleUnitsMenu));
}

void SRDLegendTab::LoadFilter() {
  TYRNMapArea* area = GetArea();
  if (!area || !filterTable) return;
  // The rows are made anew with their marks at the defaults, so marks set by clicking do not
  // outlive another load.
  filterRows.clear();
  for (int i = 0; i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    if (!layer || !layer->IsDisplayable()) continue;
    // The three marks are generate, allCodes and usable; a layer starts out generated, with the
    // whole of its table, and with a clickable last column.
    FilterRow row{layer, nullptr, 1, 1, 1};
    if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer)) {
      RSTAbstract* table = vector->GetRST(0);
      if (table) {
        // The same test as in RebuildHierarchy, so a vector layer whose table cannot appear in the
        // hierarchy gets no row either.
        if (!table->IsUserVisible() && !table->IsClassificationRST()) continue;
        row.table = table;
      } else {
        // A layer drawn by its data's own codes feeds the hierarchy
        // only as a whole.
        std::unique_ptr<RSTAbstract, void (*)(RSTAbstract*)> made(RSTFactory::CreateRST(vector, 8, 0),
                                                                  [](RSTAbstract* t) {
                                                                    // The table is made only to see whether it has a
                                                                    // group, and must be let go with DestroyNow on each
                                                                    // way out, including the continue below.
                                                                    if (t) t->DestroyNow();
                                                                  });
        // A layer drawn without a table of its own is listed only if the table made for it has a
        // group and its data has a first shape.
        if (!made || !made->GetFirstGroup() || !vector->GetGDBLayer() || GDBGetFirst(vector->GetGDBLayer()) < 0)
          continue;
        // With usable off the last cell is greyed and clicks on it are ignored. The row's table
        // stays null, so the row matches none of the tables RebuildHierarchy goes through.
        row.allCodes = row.usable = 0;
      }
    } else if (auto* pct = dynamic_cast<TYRNMapPCTLayer*>(layer)) {
      if (!pct->GetPCT() || pct->GetPCT()->GetSize() <= 0) continue;
    } else if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer)) {
      if (!thematic->GetRST(0) || !thematic->GetRST(0)->GetFirstGroup()) continue;
      row.table = thematic->GetRST(0);
    } else if (dynamic_cast<TYRNMapBitmapLayer*>(layer)) {
      row.allCodes = row.usable = 0;
    } else {
      continue;
    }
    filterRows.push_back(row);
  }
  filterTable->SetSize(3, static_cast<int>(filterRows.size()));
  const char* const headings[3] = {"@@Generate", "@MapLayerName:Map Layer Name", "@ALLRepCode:All Repcode"};
  for (int c = 0; c < 3; ++c) filterTable->SetCellValues(c, -1, wuxText, NLSLookup(headings[c]), wuxEnd);
  int first = 0, height = 0;
  WUXStringSize(filterTable, NLSLookup("@@Generate"), &first, &height, 0);
  // The first column fits its heading and the other two share the rest. With a heading 60 wide it
  // gets 68, and the others (500 - 60 - 8) / 2 - 2 = 214 each; a long translated heading cannot
  // push them below 40.
  filterTable->SetWidth(0, first + 8);
  const int rest = std::max(40, (500 - first - 8) / 2 - 2);
  filterTable->SetWidth(1, rest);
  filterTable->SetWidth(2, rest);
  ShowFilterMarks();
  Press(addText, Shown()->GetUseTextRepStyle());
}

void SRDLegendTab::ShowFilterMarks() {
  if (!filterTable) return;
  const XOMColor grey{140, 140, 140};
  // Writes the marks of the whole list into the cells, so it can be called after a change to one
  // row or to many. Row numbers start at 1 and stand in the heading column, -1.
  for (size_t i = 0; i < filterRows.size(); ++i) {
    const FilterRow& row = filterRows[i];
    const int r = static_cast<int>(i);
    char number[16];
    std::snprintf(number, sizeof number, "%d", r + 1);
    filterTable->SetCellValues(-1, r, wuxText, number, wuxEnd);
    filterTable->SetCellValues(0, r, wuxText, row.generate ? "X" : "", wuxEnd);
    filterTable->SetCellValues(1, r, wuxText, row.layer->GetNameRef(), wuxEnd);
    if (row.usable)
      filterTable->SetCellValues(2, r, wuxText, row.allCodes ? "X" : "", wuxEnd);
    else
      filterTable->SetCellValues(2, r, wuxText, row.allCodes ? "X" : "", wuxBackground, &grey, wuxEnd);
  }
  filterTable->DrawCells(nullptr);
}

void SRDLegendTab::ClickFilterCell(int column, int row) {
  // Row -1, the heading, passes this test on purpose and is treated below as a click for the whole
  // column.
  if (filterRows.empty() || row >= static_cast<int>(filterRows.size())) return;
  if (column == 0) {
    if (row < 0) {
      // The first row decides for the column: if it is marked, the heading clears the column, even
      // where later rows were already clear; otherwise it marks them.
      const int mark = !filterRows.front().generate;
      for (FilterRow& r : filterRows) r.generate = mark;
    } else {
      filterRows[static_cast<size_t>(row)].generate = !filterRows[static_cast<size_t>(row)].generate;
    }
  } else if (column == 2) {
    if (row < 0) {
      // Rows whose cell is greyed have no say in the new mark and are not changed by it.
      auto first = std::find_if(filterRows.begin(), filterRows.end(), [](const FilterRow& r) { return r.usable; });
      if (first == filterRows.end()) return;
      const int mark = !first->allCodes;
      for (FilterRow& r : filterRows)
        if (r.usable) r.allCodes = mark;
    } else {
      // Taken by value because the loop below also changes the clicked row. Read through a
      // reference, its mark would flip midway and later rows with the same table would get the
      // opposite value.
      const FilterRow clicked = filterRows[static_cast<size_t>(row)];
      if (!clicked.usable) return;
      // A table shared by several layers is one choice for all of them.
      for (FilterRow& r : filterRows)
        if (r.usable && (r.layer == clicked.layer || (clicked.table && r.table == clicked.table)))
          r.allCodes = !clicked.allCodes;
    }
  } else {
    return;
  }
  // The hierarchy is not rebuilt here; TabChangeCB does it when the Structure page is next opened,
  // so a series of clicks costs one rebuild.
  filterChanged = 1;
  ShowFilterMarks();
}

void SRDLegendTab::FilterClickCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLegendTab*>(event->GetTarget());
  auto* release = dynamic_cast<WUXButtonEvent*>(event);
  int column = -1, row = -1;
  // Reacts to button 1 and to positions the table can turn into a cell; anything else is dropped.
  if (!tab || !release || release->button != 1 || !tab->filterTable->ScreenToCell(event, &column, &row)) return;
  tab->ClickFilterCell(column, row);
}

// -------------------------------------------------------------- hierarchy

void SRDLegendTab::RebuildHierarchy() {
  TYRNMapArea* area = GetArea();
  auto* map = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
  if (!hierarchyTree || !map) return;
  filterChanged = 0;
  // The list holds pointers to the old tree's items, so it is emptied before they are destroyed.
  hierarchy.clear();
  if (YXTTreeItem* old = hierarchyTree->GetRoot()) old->DestroyNow();
  auto* root = new YXTTreeItem(hierarchyTree, "RST", wuxEnd);
  // The second value is the entry's kind: -1 the root, 0 a table, 1 a group and 2 a single code.
  // AddSelectedToLegend and AddGroup go by these numbers.
  hierarchy.push_back({root, -1, nullptr, -1, ""});
  // If no row is marked for generation, every table is hidden further down, also those that belong
  // to no filter row.
  const int anyGenerate =
      std::any_of(filterRows.begin(), filterRows.end(), [](const FilterRow& r) { return r.generate != 0; });
  const int withText = Pressed(addText);
  for (int n = 0; n < map->GetRSTSlotCount(); ++n) {
    RSTAbstract* table = map->GetRST(n);
    if (!table || (!table->IsUserVisible() && !table->IsClassificationRST())) continue;
    auto* tableItem = new YXTTreeItem(root, table->GetName() ? table->GetName() : "", wuxEnd);
    hierarchy.push_back({tableItem, 0, table, -1, ""});
    // The codes the filter keeps: all of a table some kept row takes
    // whole, else those that its kept rows use.
    int whole = 0, partial = 0, hiding = 0;
    // Takes over the list of used keys once it is complete, so that it is freed at the end of this
    // table's turn. The raw pointer changes hands while it grows, since CollectUsedKeys is given
    // the list so far and returns the one to go on with.
    HeapList usedOwner(nullptr);
    StringList used = nullptr;
    for (const FilterRow& row : filterRows) {
      if (row.table != table) continue;
      auto* vector = dynamic_cast<TYRNMapVectorLayer*>(row.layer);
      // An unmarked vector layer counts as a reason to hide its table, but loses out when another
      // row with the same table is kept.
      if (!row.generate) {
        if (vector) hiding = 1;
        continue;
      }
      // A row of another layer kind takes the whole table whatever its mark, because used keys are
      // collected for vector layers only.
      if (row.allCodes || !vector) {
        whole = 1;
        continue;
      }
      partial = 1;
      used = RSTFactory::CollectUsedKeys(vector, table, used, 0);
    }
    usedOwner.reset(used);
    const int anyKept = whole || partial;
    for (TKVLutGroup_t* group = table->GetFirstGroup(); group; group = table->GetNextGroup(group)) {
      const char* groupName = table->GetGroupNameById(group->id);
      auto* groupItem = new YXTTreeItem(tableItem, groupName ? groupName : "", wuxEnd);
      hierarchy.push_back({groupItem, 1, table, group->id, ""});
      for (TKVLutEntry_t* entry = table->GetFirstEntryByGroup(group->id); entry;
           entry = table->GetNextEntryByGroup(entry, group->id)) {
        // Entries without a key cannot be added to a legend by code, so they get no item.
        if (!entry->key) continue;
        const char* description = table->GetDescriptionByKey(entry->key);
        auto* code = new YXTTreeItem(groupItem, description && *description ? description : entry->key, wuxEnd);
        hierarchy.push_back({code, 2, table, group->id, entry->key});
        ARTStyle_t* style = table->GetStyleByKey(entry->key);
        // Judged by the first part of the code's style: a code whose first part is text appears
        // only while the text box is ticked.
        const int isText = style && style->partCount > 0 && table->GetPrimitiveType(style->parts[0]) == ART_PRIM_TEXT;
        int hide = 0;
        // For example, with codes A, B and C and one kept layer that uses A without taking all
        // codes, B and C are hidden. A second kept layer that takes the whole table brings them
        // back.
        if (!whole && partial && !IsInStringList(used, entry->key)) hide = 1;
        if (!anyKept && hiding) hide = 1;
        if (isText && !withText) hide = 1;
        // A hidden code still has its place in the list, and AddGroup looks at its displayable
        // state to leave it out of a new section.
        if (hide) code->SetDisplayable(0);
      }
    }
    // Hides a table whose vector layers are all switched off. A table that no filter row refers to
    // stays visible as long as some row is generated.
    if (!anyGenerate || (!anyKept && hiding)) tableItem->SetDisplayable(0);
  }
  hierarchyTree->SetRoot(root);
  hierarchyTree->Draw();
}

// Tells where new sections and items go. The last selected entry counts: a section is taken
// itself, an item stands for the section it lies in. Without a usable selection it is the root
// section, and null means that there is no tree yet.
SRDSection* SRDLegendTab::CurrentSection() const {
  if (!legendTree || !legendRoot) return nullptr;
  YXTTreeItem** selection = legendTree->GetSelection();
  const int count = legendTree->GetSelectionCount();
  if (selection && count > 0) {
    if (auto* entry = dynamic_cast<LegendGenericItem*>(selection[count - 1])) {
      if (SRDSection* section = entry->GetSection()) return section;
      if (SRDLegendItem* item = entry->GetLegendItem()) return item->GetParentSection();
    }
  }
  // Nothing selected: the first section under the root entry.
  return legendRoot->GetSection();
}

// Makes a section named after the group and fills it with the group's codes that the filter left
// visible, in hierarchy order. The section enters madeHere before its items, and CancelEntries
// relies on that when it destroys the list from the back.
void SRDLegendTab::AddGroup(RSTAbstract* table, int group, SRDSection* under) {
  const char* name = table->GetGroupNameById(group);
  SRDSection* made = under->AddNewDfltSection(name ? name : "", 1);
  if (!made) return;
  madeHere.push_back(made);
  for (const HierarchyEntry& entry : hierarchy)
    if (entry.kind == 2 && entry.table == table && entry.group == group && entry.item->IsDisplayable())
      if (SRDLegendItem* item = made->AddNewDfltLegendItem(table, entry.key.c_str())) madeHere.push_back(item);
}

void SRDLegendTab::AddSelectedToLegend() {
  if (!hierarchyTree) return;
  SRDSection* under = CurrentSection();
  if (!under) return;
  YXTTreeItem** selection = hierarchyTree->GetSelection();
  const int count = hierarchyTree->GetSelectionCount();
  // The selection is copied first, so adding to the legend tree cannot disturb the walk. With no
  // selection the copy is empty.
  std::vector<YXTTreeItem*> picked(selection, selection + (selection ? count : 0));
  for (YXTTreeItem* item : picked) {
    auto found =
        std::find_if(hierarchy.begin(), hierarchy.end(), [item](const HierarchyEntry& e) { return e.item == item; });
    if (found == hierarchy.end()) continue;
    const HierarchyEntry entry = *found;
    // A group becomes a section, a single code an item in the current section, and a whole table
    // one section for each of its groups. The root entry, of kind -1, matches no branch and adds
    // nothing.
    if (entry.kind == 1) {
      AddGroup(entry.table, entry.group, under);
    } else if (entry.kind == 2) {
      if (SRDLegendItem* item = under->AddNewDfltLegendItem(entry.table, entry.key.c_str())) madeHere.push_back(item);
    } else if (entry.kind == 0) {
      for (TKVLutGroup_t* group = entry.table->GetFirstGroup(); group; group = entry.table->GetNextGroup(group))
        AddGroup(entry.table, group->id, under);
    }
  }
  // The number of entries has changed, so the old first rows may point at other entries or past
  // the end.
  RedistributeFirstItems();
  if (legendTree) legendTree->Draw();
}

void SRDLegendTab::RemoveSelectedFromLegend() {
  if (!legendTree) return;
  YXTTreeItem** selection = legendTree->GetSelection();
  const int count = legendTree->GetSelectionCount();
  std::vector<LegendGenericItem*> picked;
  for (int i = 0; selection && i < count; ++i) {
    auto* entry = dynamic_cast<LegendGenericItem*>(selection[i]);
    // The root section stays: the legend always has one.
    if (entry && entry != legendRoot) picked.push_back(entry);
  }
  if (picked.empty()) return;
  // The page must forget its part before the part is deleted. With shownKind still 0, the refresh,
  // here or through a selection callback, would commit the widgets into a section that is gone.
  shownKind = -1;
  shownSection = nullptr;
  shownItem = nullptr;
  legendTree->FlushSelection(nullptr);
  LegendGenericItem::DeleteItems(picked.data(), static_cast<int>(picked.size()));
  RedistributeFirstItems();
  RefreshPropertyAreas();
  legendTree->Draw();
}

void SRDLegendTab::AddSection() {
  // The new section goes under the current one and is noted in madeHere, which lets Cancel take it
  // away again.
  SRDSection* under = CurrentSection();
  if (!under) return;
  if (SRDSection* made = under->AddNewDfltSection(NLSLookup("@DefaultSection:Default Section"), 1))
    madeHere.push_back(made);
  RedistributeFirstItems();
  if (legendTree) legendTree->Draw();
}

// -------------------------------------------------------------- structure

std::vector<LegendGenericItem*> SRDLegendTab::Entries(SRDLegendTree* root) {
  std::vector<LegendGenericItem*> entries;
  // Lists the entries below the root in the order the user sees them. Children are pushed
  // backwards so that the first one comes off the stack first: a section S1 with items a and b
  // followed by S2 gives S1, a, b, S2. The root is left out, so index 0 is the first entry under
  // it. These indexes are what a column's first row means.
  if (!root) return entries;
  std::vector<YXTTreeItem*> stack;
  for (int i = root->GetCount() - 1; i >= 0; --i) stack.push_back(root->GetItem(i));
  while (!stack.empty()) {
    YXTTreeItem* item = stack.back();
    stack.pop_back();
    if (auto* entry = dynamic_cast<LegendGenericItem*>(item)) entries.push_back(entry);
    for (int i = item->GetCount() - 1; i >= 0; --i) stack.push_back(item->GetItem(i));
  }
  return entries;
}

void SRDLegendTab::BuildLegendTree() {
  SRDLegend* legend = Shown();
  if (!legendTree || !legend || !legend->GetRootSection()) return;
  if (YXTTreeItem* old = legendTree->GetRoot()) old->DestroyNow();
  rootSection = legend->GetRootSection();
  legendRoot = new SRDLegendTree(this, legendTree, "Legend Section Structure", rootSection);
  treeBuilt = 1;
  // A legend that was already generated keeps the first rows of its columns; one that was not gets
  // an even split.
  if (!legend->IsGenerated()) RedistributeFirstItems();
  legendTree->Draw();
}

void SRDLegendTab::LoadStructure() {
  if (!legendTree) return;
  // Built once in the tab's life, so loading the values again does not replace the tree the user
  // has been editing.
  if (!treeBuilt) BuildLegendTree();
}

void SRDLegendTab::RefreshPropertyAreas() {
  if (!sectionArea || !GetTabs()) return;
  WUXElement* page = GetTabs()->GetSelectedTabElement();
  const int onPage = page && page->GetName() && strcasecmp(page->GetName(), "QSColumnsStructureTab") == 0;
  YXTTreeItem** selection = legendTree->GetSelection();
  const int count = legendTree->GetSelectionCount();
  // The section shown so far is saved before its widgets are refilled or hidden, otherwise its
  // last changes would be lost on a new selection.
  if (shownKind == 0) CommitSectionPage();
  // The selected page is checked too, because a selection can change while another page is in
  // front.
  if (!onPage || !selection || count == 0) {
    sectionArea->SetVisible(0);
    itemArea->SetVisible(0);
    shownKind = -1;
    return;
  }
  // With several entries selected the last one is shown, the same choice as in CurrentSection.
  auto* entry = dynamic_cast<LegendGenericItem*>(selection[count - 1]);
  if (SRDSection* section = entry ? entry->GetSection() : nullptr) {
    ShowSection(section);
  } else if (SRDLegendItem* item = entry ? entry->GetLegendItem() : nullptr) {
    ShowItem(item);
  } else {
    sectionArea->SetVisible(0);
    itemArea->SetVisible(0);
    shownKind = -1;
  }
}

void SRDLegendTab::ShowSection(SRDSection* section) {
  // From here on the page shows and edits the working copy, and the section itself is unchanged
  // until Apply.
  SRDSection* copy = WorkingCopy(section);
  shownKind = 0;
  shownSection = copy;
  shownItem = nullptr;
  itemArea->SetVisible(0);
  sectionArea->SetVisible(1);
  // Asks the original section, not its copy, since rootSection points to the original. The root
  // cannot be removed, so its button is off.
  removeButton->SetSensitive(!section->GetIsRoot() && section != rootSection);
  SRDSectionTitle* title = copy->GetSectionTitle();
  sectionTitleText->SetText(title ? title->GetText().c_str() : "", 0);
  SRDDelimeter* delimiter = copy->GetDelimiter();
  // Title, item text and delimiter, in the order of sectionCodes. A section without a title or
  // delimiter gives an empty code and no table, which clears the field and its preview.
  struct {
    RSTAbstract* table;
    std::string key;
  } const codes[3] = {{title ? title->GetStyleTable() : nullptr, title ? title->GetKey() : ""},
                      {copy->GetStyleTable(), copy->GetKey()},
                      {delimiter ? delimiter->GetStyleTable() : nullptr, delimiter ? delimiter->GetKey() : ""}};
  for (int i = 0; i < 3; ++i) {
    sectionCodes[i]->SetText(Describe(codes[i].table, codes[i].key).c_str(), 0);
    SetStylePreview(sectionCodes[i], codes[i].key.empty() ? nullptr : codes[i].key.c_str(), codes[i].table);
  }
  Press(sectionTitleShown, title && title->GetShow());
  placement->SetSelection(copy->GetSymbolLeft() ? 1 : 0, 0, 0);
  sectionTitleArea->SetSensitive(Pressed(sectionTitleShown));
  sectionBrowse->SetSensitive(Pressed(sectionTitleShown) && HasUserStyleTables());
}

void SRDLegendTab::ShowItem(SRDLegendItem* item) {
  SRDLegendItem* copy = WorkingCopy(item);
  shownKind = 1;
  shownItem = copy;
  shownSection = nullptr;
  sectionArea->SetVisible(0);
  itemArea->SetVisible(1);
  removeButton->SetSensitive(1);
  // The first text is the item's own description; the other four name the table, group, code and
  // description it was taken from. They go into plain labels, so this page has nothing to commit.
  const std::string texts[5] = {copy->GetDescription(), copy->GetOriginalRSTName(), copy->GetOriginalGroupName(),
                                copy->GetOriginalKey(), copy->GetOriginalDescription()};
  for (int i = 0; i < 5; ++i) itemLabels[i]->SetText(texts[i].c_str(), 0);
}

void SRDLegendTab::CommitSectionPage() {
  // This is the working copy set by ShowSection. It is null once Apply, Cancel or a removal has
  // let go of the section, and the method then does nothing.
  SRDSection* section = shownSection;
  if (!section) return;
  if (SRDSectionTitle* title = section->GetSectionTitle()) title->SetShow(Pressed(sectionTitleShown));
  SRDCloneItem* parts[3] = {section->GetSectionTitle(), section, section->GetDelimiter()};
  for (int i = 0; i < 3; ++i) {
    SRDRepCodeRSTItem* item = GetRepCodeItem(sectionCodes[i]);
    // A part's code is written only when the field holds a choice with a table and the section has
    // that part, so an empty field does not wipe out a style.
    if (item && parts[i] && item->GetStyleTable()) parts[i]->SetRSTAndKey(item->GetStyleTable(), item->GetCode());
  }
  const int side = placement->GetSelection();
  if (side == 0 || side == 1) section->SetSymbolLeft(side);
}

void SRDLegendTab::ShowPage(const char* label) {
  if (!GetTabs() || !label) return;
  for (int i = 0; i < GetTabs()->GetNumTabs(); ++i) {
    WUXElement* page = GetTabs()->GetTabElement(i);
    const char* text = page ? page->GetText() : nullptr;
    // The label may be given as the raw message key or in the user's language, and case does not
    // matter. If no tab matches, the current page stays in front.
    if (text && (strcasecmp(text, label) == 0 || strcasecmp(text, NLSLookup(label)) == 0)) {
      GetTabs()->SelectTab(i);
      return;
    }
  }
}

void SRDLegendTab::TabChangeCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLegendTab*>(event->GetTarget());
  WUXElement* page = tab->GetTabs() ? tab->GetTabs()->GetSelectedTabElement() : nullptr;
  const char* name = page ? page->GetName() : nullptr;
  if (!name) return;
  // Opening the Structure page is the moment when a changed filter reaches the hierarchy. The
  // names compared are those given to the pages when they were created.
  if (strcasecmp(name, "QSColumnsStructureTab") == 0) {
    tab->RefreshPropertyAreas();
    if (tab->filterChanged) tab->RebuildHierarchy();
    if (tab->legendTree) tab->legendTree->Draw();
  } else {
    // Leaving for another page saves the section being edited. The column tree is made anew each
    // time its page is opened, as the structure may have changed since.
    if (tab->shownKind == 0) tab->CommitSectionPage();
    if (strcasecmp(name, "QSColumnsLegendTab") == 0) tab->BuildColumnTree();
  }
}

void SRDLegendTab::LegendSelectCB(XOMEvent* event) {
  static_cast<SRDLegendTab*>(event->GetTarget())->RefreshPropertyAreas();
}

// ---------------------------------------------------------------- columns

SRDColumn* SRDLegendTab::GetWorkingColumn(int index) const {
  // The index counts from 0. The result is a clone, so setting a value on it leaves the legend's
  // own column alone until the values are applied.
  SRDLegend* legend = Shown();
  return legend ? WorkingCopy(legend->GetColumn(index)) : nullptr;
}

void SRDLegendTab::BuildColumnTree() {
  if (!columnTree || !Shown() || !rootSection) return;
  if (YXTTreeItem* old = columnTree->GetRoot()) old->DestroyNow();
  // Shows the same root section as the structure tree, but read-only: here a click chooses where a
  // column begins.
  columnRoot = new SRDLegendTree(this, columnTree, "Legend Columns Structure", rootSection);
  columnRoot->SetEditable(0);
  columnTree->Draw();
  // Saves the page and, at its end, loads the column again, which selects the column's first entry
  // in the new tree.
  CommitColumn();
}

void SRDLegendTab::LoadColumn(int k) {
  SRDLegend* legend = Shown();
  // Takes a column number from 1. A number outside the legend's columns leaves the page and
  // editedColumn as they were.
  if (!legend || !columnEdit || k < 1 || k > legend->GetEditorColumnCount()) return;
  SRDColumn* column = GetWorkingColumn(k - 1);
  if (!column) return;
  editedColumn = k;
  char text[16];
  std::snprintf(text, sizeof text, "%d", k);
  // Filling the fields would otherwise look like typing and start the width and margin rules. It
  // is a counter, not a flag, so that nested uses do not release it too early.
  ++choosing;
  columnEdit->SetText(text, 0);
  const std::string units = SRDValidLegendUnit(column->GetUnits().c_str());
  columnUnitsMenu->SetText(units.c_str(), 0);
  columnUnits->SetValue(units.c_str(), columnWidth, column->GetWidth());
  columnUnits->SetValue(units.c_str(), marginLeft, column->GetMarginLeft());
  columnUnits->SetValue(units.c_str(), marginRight, column->GetMarginRight());
  Press(keepEqual, column->GetKeepMarginEqual());
  Press(showColumnBorder, column->GetShowBorder());
  columnBorderCode->SetText(Describe(column->GetStyleTable(), column->GetKey()).c_str(), 0);
  SetStylePreview(columnBorderCode, column->GetKey().empty() ? nullptr : column->GetKey().c_str(),
                  column->GetStyleTable());
  if (columnTree) {
    columnTree->FlushSelection(nullptr);
    const std::vector<LegendGenericItem*> entries = Entries(columnRoot);
    const int row = column->GetFirstRow();
    // A first row of -1, meaning the column has no first item, leaves the tree without a
    // selection.
    if (row >= 0 && row < static_cast<int>(entries.size())) columnTree->SelectAndHighligth(entries[row], 0);
  }
  --choosing;
  UpdateColumnSensitivity();
}

void SRDLegendTab::UpdateColumnSensitivity() {
  if (!columnUnits) return;
  if (columnTree) columnTree->Draw();
  // The units widget and the captions beside both margins follow the one menu, so the three fields
  // of the page share a unit.
  columnUnits->SetUnits(ShownUnits(columnUnitsMenu));
  for (WUXLabel* caption : marginUnits) caption->SetText(ShownUnits(columnUnitsMenu), 0);
  const int on = Pressed(showColumnBorder);
  columnBorderCode->SetSensitive(on);
  columnBrowse->SetSensitive(on && HasUserStyleTables());
}

void SRDLegendTab::CommitColumn() {
  if (!Shown() || !columnUnits) return;
  // Saves into the column that was loaded last, not the one whose number may just have been typed.
  SRDColumn* column = GetWorkingColumn(std::max(editedColumn, 1) - 1);
  if (column) {
    const char* units = ShownUnits(columnUnitsMenu);
    int count = 0;
    // The widget hands over a new array, released by the pointer at the end of the block. The
    // values are taken only if there are three, for the three fields added in CreateColumnsPage.
    std::unique_ptr<double[]> values(columnUnits->GetValues(units, &count));
    if (values && count == 3) {
      column->SetWidth(values[0]);
      column->SetMarginLeft(values[1]);
      column->SetMarginRight(values[2]);
    }
    column->SetUnits(units);
    column->SetKeepMarginEqual(Pressed(keepEqual));
    column->SetShowBorder(Pressed(showColumnBorder));
    SRDRepCodeRSTItem* item = GetRepCodeItem(columnBorderCode);
    // An untouched style field is not written back, so the column keeps the table and key it had.
    if (item && item->IsModified() && item->GetStyleTable())
      column->SetRSTAndKey(item->GetStyleTable(), item->GetCode());
  }
  // Reloads whatever column the number field names. This is why ColumnFieldCB puts the old number
  // back into the field before it calls this method.
  LoadColumn(std::atoi(columnEdit->GetText() ? columnEdit->GetText() : "1"));
}

int SRDLegendTab::CheckWidth() {
  int changed = 0;
  ++choosing;
  // The least width is 1.0 in whatever unit is shown, not a fixed length on paper.
  if (TextValue(columnWidth) < 1.0) {
    columnWidth->SetText("1.0", 1);
    changed = 1;
  }
  // Margins together wider than the column are dropped. A width of 10 with margins 6 and 5 gives
  // 10 < 11, so both become 0.0 and the equal box is cleared; margins 5 and 5 just fit and stay.
  if (TextValue(columnWidth) < TextValue(marginLeft) + TextValue(marginRight)) {
    Press(keepEqual, 0);
    marginLeft->SetText("0.0", 1);
    marginRight->SetText("0.0", 1);
    changed = 1;
  }
  --choosing;
  // Tells MarginTyped that the fields have been corrected and that it should not go on copying.
  return changed;
}

void SRDLegendTab::SameWidthRule() {
  SRDLegend* legend = Shown();
  if (!legend || !Pressed(keepAll)) return;
  // Reads the width on the page and gives it to the working copies of all columns, converted into
  // the unit each one keeps. Two centimetres reach a column kept in millimetres as 20. Where the
  // conversion fails the column keeps its old width.
  const double width = TextValue(columnWidth);
  const char* from = ShownUnits(columnUnitsMenu);
  for (int i = 0; i < legend->GetEditorColumnCount(); ++i) {
    SRDColumn* column = GetWorkingColumn(i);
    if (!column) continue;
    double converted = width;
    const std::string to = SRDValidLegendUnit(column->GetUnits().c_str());
    if (ConvertUnitsFromTo(from, width, to.c_str(), &converted)) column->SetWidth(converted);
  }
}

void SRDLegendTab::WidthTyped() {
  // The order matters: a width that is too small is corrected first, so that the corrected value
  // is the one passed on to the other columns.
  CheckWidth();
  SameWidthRule();
}

void SRDLegendTab::MarginTyped(int which) {
  // If the check changed a field, the typed value is no longer the one to copy, so the method
  // stops there.
  if (CheckWidth() || !Pressed(keepEqual)) return;
  WUXTextField* typed = which ? marginRight : marginLeft;
  WUXTextField* other = which ? marginLeft : marginRight;
  ++choosing;
  if (TextValue(typed) < 0) typed->SetText("0.0", 1);
  other->SetText(typed->GetText(), 1);
  --choosing;
}

void SRDLegendTab::ColumnFieldCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLegendTab*>(event->GetTarget());
  // Changes made by the tab itself end here; what follows is for the user's typing and clicking.
  if (tab->choosing) return;
  XOMEvObject* source = event->GetSource();
  if (source == tab->columnEdit) {
    SRDLegend* legend = tab->Shown();
    int k = std::atoi(tab->columnEdit->GetText() ? tab->columnEdit->GetText() : "1");
    char text[16];
    const int most = std::atoi(tab->columnCount->GetText() ? tab->columnCount->GetText() : "1");
    // The highest number comes from the General page's field. With 5 columns, typing 9 gives 5 and
    // typing 0 or a negative number gives 1, and the field is corrected to match.
    if (k > most || k <= 0) {
      k = k <= 0 ? 1 : most;
      std::snprintf(text, sizeof text, "%d", k);
      ++tab->choosing;
      tab->columnEdit->SetText(text, 0);
      --tab->choosing;
    }
    // The column left behind keeps what its page showed.
    const int typed = k;
    // Say column 2 is shown and 4 is typed. The field goes back to 2, CommitColumn saves the page
    // into column 2 and reloads it, and then LoadColumn shows 4. Without the step back,
    // CommitColumn would load 4 by itself and the last call would repeat it.
    if (legend) {
      std::snprintf(text, sizeof text, "%d", tab->editedColumn);
      ++tab->choosing;
      tab->columnEdit->SetText(text, 0);
      --tab->choosing;
      tab->CommitColumn();
      tab->LoadColumn(typed);
    }
  } else if (source == tab->columnWidth) {
    tab->WidthTyped();
  } else if (source == tab->marginLeft || source == tab->marginRight) {
    tab->MarginTyped(source == tab->marginRight);
  } else if (source == tab->keepEqual) {
    // Ticking the box makes the right margin follow the left one; clearing it changes neither
    // margin and just runs the width check.
    if (Pressed(tab->keepEqual)) {
      ++tab->choosing;
      tab->marginRight->SetText(tab->marginLeft->GetText(), 1);
      --tab->choosing;
    }
    tab->CheckWidth();
  } else if (source == tab->keepAll) {
    tab->SameWidthRule();
  } else {
    // What is left is the unit menu and the column border box, which change captions, the unit in
    // use and what can be clicked.
    tab->UpdateColumnSensitivity();
  }
}

void SRDLegendTab::ChooseFirstItem(int entry) {
  SRDLegend* legend = Shown();
  const int k = editedColumn;
  SRDColumn* column = k >= 1 ? GetWorkingColumn(k - 1) : nullptr;
  if (!legend || !column || !columnTree) return;
  const std::vector<LegendGenericItem*> entries = Entries(columnRoot);
  // Puts the highlight back on a given row after a refused click, with choosing raised so that the
  // selection is not taken as another click.
  auto reselect = [&](int row) {
    ++choosing;
    columnTree->FlushSelection(nullptr);
    if (row >= 0 && row < static_cast<int>(entries.size())) columnTree->SelectAndHighligth(entries[row], 0);
    --choosing;
  };
  // The first column always begins with the first item.
  if (k == 1) {
    column->SetFirstRow(0);
    reselect(0);
    return;
  }
  // The argument counts from 1, with 0 for the root entry, while rows count from 0. A click on the
  // root thus gives row -1, which is refused for columns after the first.
  const int row = entry - 1;
  SRDColumn* previous = GetWorkingColumn(k - 2);
  SRDColumn* next = k < legend->GetEditorColumnCount() ? GetWorkingColumn(k) : nullptr;
  const int after = previous ? previous->GetFirstRow() : -1;
  // A following column without a first item sets no bound.
  const int before = next ? next->GetFirstRow() : -1;
  // A column must start behind the previous one and not after the next. With the previous column
  // at row 3 and the next at row 9, rows 5 to 9 are taken; other clicks bring the highlight back
  // to the column's present row.
  if (row < 0 || row < after + 2 || (before >= 0 && row > before)) {
    reselect(column->GetFirstRow());
    return;
  }
  column->SetFirstRow(row);
}

void SRDLegendTab::ColumnTreeSelectCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLegendTab*>(event->GetTarget());
  if (tab->choosing || !tab->columnTree) return;
  YXTTreeItem** selection = tab->columnTree->GetSelection();
  const int count = tab->columnTree->GetSelectionCount();
  if (!selection || count == 0) return;
  YXTTreeItem* picked = selection[count - 1];
  // The root is not part of the list Entries makes, so it is caught before the search and passed
  // on as entry 0.
  if (picked == tab->columnRoot) {
    tab->ChooseFirstItem(0);
    return;
  }
  const std::vector<LegendGenericItem*> entries = Entries(tab->columnRoot);
  auto found = std::find(entries.begin(), entries.end(), picked);
  // The place in the list is raised by one, since 0 already stands for the root.
  if (found != entries.end()) tab->ChooseFirstItem(static_cast<int>(found - entries.begin()) + 1);
}

void SRDLegendTab::RedistributeFirstItems() {
  SRDLegend* legend = Shown();
  if (!legend) return;
  const int n = legend->GetEditorColumnCount();
  // Without a tree the legend's own row count is used, less one for the root section, which
  // Entries leaves out as well.
  const int m = legendRoot ? static_cast<int>(Entries(legendRoot).size()) : legend->GetRowCount() - 1;
  for (int j = 0; j < n; ++j) {
    SRDColumn* column = GetWorkingColumn(j);
    if (!column) continue;
    // Fewer entries than columns: two entries in four columns give 0, 1, -1, -1, so the last
    // columns have no first item.
    if (m < n)
      column->SetFirstRow(j < m ? j : -1);
    else
      column->SetFirstRow(j * (m / n));
  }
  // Loads the shown column again so that the highlight in the column tree follows its new first
  // row.
  if (editedColumn >= 1) LoadColumn(editedColumn);
}

// ---------------------------------------------------------------- General

void SRDLegendTab::ColumnCountTyped() {
  SRDLegend* legend = Shown();
  if (!legend || !columnCount) return;
  int n = std::atoi(columnCount->GetText() ? columnCount->GetText() : "1");
  // Compares the typed number before it is clamped, so 0 or 150 goes on and is brought back to 1
  // or 100 in the field.
  if (n == legend->GetEditorColumnCount()) return;
  const int low = n <= 0;
  if (n <= 0) n = 1;
  if (n > 100) n = 100;
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  columnCount->SetText(text, 0);
  // The shown legend gets the columns at once, because the Columns page edits working copies of
  // them. Cancel and closing the tab call SyncColumnCount afterwards.
  legend->AddColumns(n);
  RedistributeFirstItems();
  if (low) {
    LoadColumn(1);
    return;
  }
  // Stays on the column being edited if it still exists, otherwise goes to the last one: with
  // column 5 shown and 3 typed, column 3 is loaded. The width rule then reaches the new columns
  // too, using the width now on the page.
  LoadColumn(n < editedColumn ? n : std::max(editedColumn, 1));
  SameWidthRule();
}

void SRDLegendTab::ColumnCountCB(XOMEvent* event) {
  static_cast<SRDLegendTab*>(event->GetTarget())->ColumnCountTyped();
}

void SRDLegendTab::SensitivityCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLegendTab*>(event->GetTarget());
  XOMEvObject* source = event->GetSource();
  if (source == tab->showBorder) tab->UpdateGeneralSensitivity();
  if (source == tab->titleShown) tab->UpdateTitleSensitivity();
  // The box affects nothing on its own page, but the hierarchy has to be made again with or
  // without the text codes.
  if (source == tab->addText) tab->filterChanged = 1;
  if (source == tab->sectionTitleShown) {
    tab->sectionTitleArea->SetSensitive(Pressed(tab->sectionTitleShown));
    tab->sectionBrowse->SetSensitive(Pressed(tab->sectionTitleShown) && tab->HasUserStyleTables());
  }
}

void SRDLegendTab::TitleUnitsCB(XOMEvent* event) {
  static_cast<SRDLegendTab*>(event->GetTarget())->UpdateTitleSensitivity();
}

void SRDLegendTab::ButtonCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLegendTab*>(event->GetTarget());
  // Reads back the number stored as user data when the buttons were made.
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kAddToLegend:
      tab->AddSelectedToLegend();
      break;
    case kRemoveFromLegend:
    case kRemoveEntry:
      tab->RemoveSelectedFromLegend();
      break;
    case kAddSection:
      tab->AddSection();
      break;
    case kAdvanced:
      tab->OpenAdvancedWindow();
      break;
    case kDefault:
      tab->RedistributeFirstItems();
      break;
  }
}

// ---------------------------------------------------------------- writing

void SRDLegendTab::ApplyGeneral(SRDLegend* legend) {
  legend->SetNumberOfColumns(std::atoi(columnCount->GetText() ? columnCount->GetText() : "1"));
  legend->SetAlignOnTop(columnAlign->GetSelection() == 0 ? 1 : 0);
  legend->SetShowBorder(Pressed(showBorder));
  SRDRepCodeRSTItem* item = GetRepCodeItem(borderCode);
  // The border style is replaced only after a new choice in the browse field. Otherwise the style
  // stays as it is, even when the field shows its description.
  if (item && item->IsModified() && item->GetCode())
    legend->SetREPStyle(kBorderKey, item->GetCode(), item->GetStyleTable());
  legend->SetDrawShapeBorder(Pressed(sampleBorder));
}

void SRDLegendTab::ApplyTitle(SRDLegend* legend) {
  SRDGenTitle* title = legend->GetGenTitle();
  if (!title || !titleText) return;
  title->SetShow(Pressed(titleShown));
  // A stored message key stays while its translation is shown unchanged.
  const char* typed = titleText->GetText() ? titleText->GetText() : "";
  // If the stored text is a key and the field still shows its translation, the key is kept, and
  // the title can go on following the user's language. Any other text replaces it as typed.
  if (std::string(typed) != NLSLookup(title->GetText().c_str())) title->SetText(typed);
  SRDRepCodeRSTItem* item = GetRepCodeItem(titleCode);
  if (item && item->IsModified())
    SRDTitleTab::SetTextREPStyle(legend, kTitleKeys, item->GetCode(), item->GetStyleTable());
  title->SetPlaceOnTop(titlePlace->GetSelection() == 0 ? 1 : 0);
  const int align = titleAlign->GetSelection();
  // With no button selected the alignment stays as it was.
  if (align >= 0) title->SetAlignment(std::min(align, 2));
  const char* units = ShownUnits(titleUnitsMenu);
  int count = 0;
  std::unique_ptr<double[]> values(titleUnits->GetValues(units, &count));
  // Unit and distance are written together or not at all, since the number means nothing without
  // its unit.
  if (values && count == 1) {
    title->SetUnits(units);
    title->SetDistance(values[0]);
  }
}

void SRDLegendTab::ApplyColumns(SRDLegend* legend) {
  SRDLegend* shown = Shown();
  const int count = std::atoi(columnCount->GetText() ? columnCount->GetText() : "1");
  // Guards against a count field left outside 1 to 100 and against a shown legend without columns
  // to copy from.
  if (count < 1 || count > 100 || !shown || shown->GetColumnCount() == 0) return;
  legend->CopyColumnValues(shown->GetColumns());
}

// Writes the pages to a given legend without ending the editing: the working copies and madeHere
// stay, unlike in Apply.
void SRDLegendTab::ApplyToElement(SRDObject* element) {
  auto* legend = dynamic_cast<SRDLegend*>(element);
  if (!legend || !Shown() || !columnCount) return;
  if (shownKind == 0) CommitSectionPage();
  ApplyGeneral(legend);
  ApplyTitle(legend);
  legend->SetUseTextRepStyle(Pressed(addText));
  // Must come before ApplyColumns, which copies from the shown legend's columns and not from the
  // page's widgets.
  CommitColumn();
  ApplyColumns(legend);
  // The structure is copied only into another legend, starting from the root's working copy. For
  // the shown legend it is left to Apply.
  if (legend != Shown() && legend->GetRootSection() && rootSection)
    legend->GetRootSection()->SetValuesFromClone(WorkingCopy(rootSection));
}

void SRDLegendTab::Apply() {
  auto* target = dynamic_cast<SRDLegend*>(GetTargetElement());
  // Without a legend to write to, or before the pages exist, the base class does the whole job.
  if (!target || !Shown() || !columnCount) {
    SurroundElementTab::Apply();
    return;
  }
  if (shownKind == 0) CommitSectionPage();
  ApplyGeneral(target);
  ApplyTitle(target);
  CommitColumn();
  ApplyColumns(target);
  // The columns took their working copies' values: the copies go.
  for (SRDColumn* column : Shown()->GetColumns())
    if (column && column->GetClone()) column->CancelAllChanges();
  target->SetUseTextRepStyle(Pressed(addText));
  // The structure: the root section first, then the tree's order.
  std::vector<SRDRowItem*> rows;
  if (legendRoot && legendRoot->GetSection()) {
    SRDSection* root = legendRoot->GetSection();
    // Entries does not list the root, so its working copy is applied separately here.
    if (root->GetClone()) root->ApplyAllChanges();
    rows.push_back(root);
    for (LegendGenericItem* entry : Entries(legendRoot)) {
      if (SRDSection* section = entry->GetSection())
        rows.push_back(section);
      else if (SRDLegendItem* item = entry->GetLegendItem())
        rows.push_back(item);
    }
    // The flat list carries the new order, with the root first and the rest as the user sees it.
    target->ReplaceRowItems(rows.data(), static_cast<int>(rows.size()));
  }
  // The new parts now belong to the legend. If they stayed in the list, a later Cancel would
  // destroy rows that have been applied.
  madeHere.clear();
  // The page must not hold on to a working copy past this point. CommitSectionPage returns on a
  // null section, so nothing is written even if shownKind is still 0.
  shownSection = nullptr;
  shownItem = nullptr;
  if (GetRegenerateOnApply()) {
    target->Regenerate(1, 1);
    shownKind = -1;
    RefreshPropertyAreas();
  }
  // The base sends PANApplyEvent; the element was written above.
  PropertiesPanel::Apply();
}

void SRDLegendTab::CancelEntries() {
  for (LegendGenericItem* entry : Entries(legendRoot)) {
    SRDCloneItem* part = entry->GetSection();
    if (!part) part = entry->GetLegendItem();
    // Parts that were there before lose their working copies and go back to their old values.
    // Parts made by this tab are passed over, as they are destroyed just below.
    if (part && std::find(madeHere.begin(), madeHere.end(), part) == madeHere.end()) part->CancelAllChanges();
  }
  // What this tab made was never committed: it goes, the latest first, so
  // that a section made here goes after the rows made in it.
  for (auto it = madeHere.rbegin(); it != madeHere.rend(); ++it) (*it)->DestroyNow();
  madeHere.clear();
  // The root has to be cancelled by itself, because it is not among the entries.
  if (rootSection) rootSection->CancelAllChanges();
  if (SRDLegend* legend = Shown())
    for (SRDColumn* column : legend->GetColumns())
      if (column && column->GetClone()) column->CancelAllChanges();
}

void SRDLegendTab::Cancel() {
  // Forgets the shown part before its working copy goes, so that a later refresh does not commit
  // the widgets into it.
  shownKind = -1;
  shownSection = nullptr;
  shownItem = nullptr;
  CancelEntries();
  // Comes after the columns' working copies were dropped in CancelEntries, the same order as when
  // the tab is closed.
  if (SRDLegend* legend = Shown()) legend->SyncColumnCount();
  SurroundElementTab::Cancel();
}

// --------------------------------------------------------------- Advanced

void SRDLegendTab::OpenAdvancedWindow() {
  // One window at a time: an open one goes first, together with the fields and units the members
  // still point to.
  CloseAdvancedWindow();
  SRDSection* section = shownSection;
  // The window edits the section shown on the Structure page, so without one it does not open.
  if (!section || !GetWindow()) return;
  advanced =
      new WUXWindow(GetWindow(), "LegendSectionAdvanced", wuxTitle, "Legend section properties - Advanced", wuxEnd);
  // The callback data tells AdvancedCB what happened: 1 is OK, 0 is Cancel, and 2, set further
  // down, is the window being closed. Only 1 reads the fields.
  advanced->AddActionButton("AdvOkB", wuxText, "@@OK", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            AdvancedCB, wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(intptr_t(1)),
                            wuxEnd);
  advanced->AddActionButton("AdvCancelB", wuxText, "@@Cancel", wuxCallbackCode, int(WUXSelectEvent::Code),
                            wuxCallbackFunction, AdvancedCB, wuxCallbackTarget, this, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t(0)), wuxEnd);
  auto* sectionA = new WUXArea(advanced, "SectionA", wuxTitle, "@@Section", wuxFrame, 1, wuxEnd);
  descriptionSide = new WUXRadioManager(sectionA, "SectionRM", wuxEnd);
  new WUXLabel(sectionA, "DescLabel", wuxText, "@DescAlignLabel:Description alignment", wuxEnd);
  auto* left = new WUXRadioButton(sectionA, "LeftARB", wuxText, "@@Left", wuxEnd);
  auto* right = new WUXRadioButton(sectionA, "RightBRB", wuxText, "@@Right", wuxEnd);
  descriptionSide->AddRadioButton(left);
  descriptionSide->AddRadioButton(right);
  // Fields in the order of the pairs: left/right, inter-item, width/height,
  // above/below, delimiter length, minimum, lead/tail.
  const char* const names[11] = {"AdvLeftTF",  "AdvRightTF", "AdvInterTF", "AdvWidthTF", "AdvHeightTF", "AdvAboveTF",
                                 "AdvBelowTF", "AdvDeliTF",  "AdvMiniTF",  "AdvLeadTF",  "AdvTailTF"};
  const char* const captions[11] = {"@@Left",
                                    "@@Right",
                                    "@DescIntrItmLabel:Inter-item spacing: ",
                                    "@@Width",
                                    "@@Height",
                                    "@@Above",
                                    "@@Below",
                                    "@DelLabel:Delimeter length",
                                    "@MINLabel:Minimum length",
                                    "@@Lead",
                                    "@@Tail"};
  WUXParent* areas[11];
  auto* symbolA = new WUXArea(advanced, "SymbolA", wuxTitle, "@@Sample", wuxFrame, 1, wuxEnd);
  auto* titleA = new WUXArea(advanced, "TitleA", wuxTitle, "@LgndSctnTtl:Section title", wuxFrame, 1, wuxEnd);
  delimiters = new WUXCheckBox(advanced, "DelimiterCB", wuxText, "@@Delimiters", wuxEnd);
  auto* delimiterA = new WUXArea(advanced, "DelimeterA", wuxFrame, 1, wuxEnd);
  // Fields 0 to 2 go to the section, 3 and 4 to the sample, 5 and 6 to the title and 7 to 10 to
  // the delimiter. This numbering is used again for the values below, in AdvancedFieldCB and in
  // ReadElementPages.
  for (int i = 0; i < 11; ++i) areas[i] = i < 3 ? sectionA : i < 5 ? symbolA : i < 7 ? titleA : delimiterA;
  sectionTitleAlign = new WUXRadioManager(titleA, "AlignRM", wuxEnd);
  const char* const alignNames[3][2] = {{"LeftARB", "@@Left"}, {"CenterBRB", "@@Center"}, {"RightCRB", "@@Right"}};
  for (const auto& a : alignNames)
    sectionTitleAlign->AddRadioButton(new WUXRadioButton(titleA, a[0], wuxText, a[1], wuxEnd));
  StringList paperUnits = GetPaperUnitsList();
  advancedUnitsMenu = new WUXOptionMenu(sectionA, "UnitsOM", wuxStringList, paperUnits, wuxEnd);
  DestroyStringList(paperUnits);
  advancedUnitsMenu->AddCallback(WUXValueChangedEvent::Code, AdvancedFieldCB, EvImmediate, this, nullptr);
  delete advancedUnits;
  advancedUnits = new UpdateUnitsWidget(0);
  for (int i = 0; i < 11; ++i) {
    new WUXLabel(areas[i], "Caption", wuxText, captions[i], wuxEnd);
    advancedFields[i] = new WUXTextField(areas[i], names[i], wuxWidthInChars, 8, wuxFieldType, 1, wuxMin,
                                         i == 0 ? 1.0 : 0.0, wuxClickInc, 1.0, wuxText, "0.000", wuxEnd);
    advancedUnits->AddField(advancedFields[i], 0, 0, 0);
    advancedFields[i]->AddCallback(WUXValueChangedEvent::Code, AdvancedFieldCB, EvImmediate, this, nullptr);
  }
  const char* const keepNames[4] = {"KeepEqual0CB", "KeepEqual1CB", "KeepEqual2CB", "KeepEqual3CB"};
  WUXParent* keepAreas[4] = {sectionA, symbolA, titleA, delimiterA};
  for (int i = 0; i < 4; ++i) {
    advancedKeep[i] = new WUXCheckBox(keepAreas[i], keepNames[i], wuxText, "@KeepEqual:Keep equal", wuxEnd);
    advancedKeep[i]->AddCallback(WUXSelectEvent::Code, AdvancedFieldCB, EvImmediate, this, nullptr);
  }
  delimiters->AddCallback(WUXSelectEvent::Code, AdvancedFieldCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, sectionA, wuxElement, symbolA, wuxElement, titleA, wuxElement,
                 delimiters, wuxElement, delimiterA, wuxEnd);
  // Filling from the section's working copy.
  const std::string units = SRDValidLegendUnit(section->GetUnits().c_str());
  SRDSectionTitle* title = section->GetSectionTitle();
  SRDDelimeter* delimiter = section->GetDelimiter();
  // Listed in the order of the fields. Parts the section lacks give 0.0, and title and delimiter
  // values are entered in the section's unit like the others.
  const double values[11] = {section->GetIndentLeft(),
                             section->GetIndentRight(),
                             section->GetInterSpacing(),
                             section->GetSymbolWidth(),
                             section->GetSymbolHeight(),
                             title ? title->GetSpacingAbove() : 0.0,
                             title ? title->GetSpacingBelow() : 0.0,
                             delimiter ? delimiter->GetLength() : 0.0,
                             delimiter ? delimiter->GetMinLength() : 0.0,
                             delimiter ? delimiter->GetLead() : 0.0,
                             delimiter ? delimiter->GetTail() : 0.0};
  for (int i = 0; i < 11; ++i) advancedUnits->SetValue(units.c_str(), advancedFields[i], values[i]);
  descriptionSide->SetSelection(section->GetAlignDescLeft() ? 0 : 1, 0, 0);
  Press(advancedKeep[0], section->GetKeepIndentEqual());
  Press(advancedKeep[1], section->GetKeepWHEqual());
  // A stored alignment outside 0 to 2 is brought into range, and without a title the centre button
  // is selected.
  sectionTitleAlign->SetSelection(title ? std::clamp(title->GetAlignment(), 0, 2) : 1, 0, 0);
  Press(advancedKeep[2], title && title->GetKeepSpacingEqual());
  Press(delimiters, section->GetUseDelimiters());
  Press(advancedKeep[3], delimiter && delimiter->GetKeepLeadTailEqual());
  advancedUnitsMenu->SetText(units.c_str(), 0);
  advanced->AddCallback(WUXPopdownEvent::Code, AdvancedCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(2)));
  UpdateAdvancedSensitivity();
  advanced->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void SRDLegendTab::UpdateAdvancedSensitivity() {
  if (!advanced) return;
  const int use = Pressed(delimiters);
  // True when the sample placement and the description alignment both have their first button
  // selected, or both do not. It decides which length can be edited: the delimiter length if true,
  // the minimum length if false, and neither while delimiters are off.
  const int besides = (placement && placement->GetSelection() == 0) == (descriptionSide->GetSelection() == 0);
  advancedFields[7]->SetSensitive(use && besides);
  advancedFields[8]->SetSensitive(use && !besides);
  advancedFields[9]->SetSensitive(use);
  advancedFields[10]->SetSensitive(use);
  advancedUnits->SetUnits(ShownUnits(advancedUnitsMenu));
}

void SRDLegendTab::AdvancedFieldCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLegendTab*>(event->GetTarget());
  if (tab->choosing || !tab->advanced) return;
  XOMEvObject* source = event->GetSource();
  // The pairs a "Keep equal" box joins.
  const int pairs[4][2] = {{0, 1}, {3, 4}, {5, 6}, {9, 10}};
  // The SetText calls below may bring this callback back. With the counter raised, such a call
  // returns at once and the two fields cannot keep answering each other.
  ++tab->choosing;
  for (int p = 0; p < 4; ++p) {
    WUXTextField* first = tab->advancedFields[pairs[p][0]];
    WUXTextField* second = tab->advancedFields[pairs[p][1]];
    // Ticking a box copies the first field of its pair to the second, so the left value, width,
    // space above or lead wins.
    if (source == tab->advancedKeep[p] && Pressed(tab->advancedKeep[p])) second->SetText(first->GetText(), 1);
    if ((source == first || source == second) && Pressed(tab->advancedKeep[p])) {
      // The cast holds because the source has just been found to be one of the two fields. In a
      // joined pair a value of 0 or less becomes 1.0 before it is copied, so both fields end up
      // the same.
      auto* typed = static_cast<WUXTextField*>(source);
      if (TextValue(typed) <= 0) typed->SetText("1.0", 1);
      (typed == first ? second : first)->SetText(typed->GetText(), 1);
    }
  }
  --tab->choosing;
  tab->UpdateAdvancedSensitivity();
}

// Writes the window's fields into the section's working copy, so pressing OK here still needs
// Apply to reach the legend. The numbers are read as typed and belong to the unit set with them;
// title and delimiter are skipped if the section has none.
void SRDLegendTab::ReadElementPages() {
  SRDSection* section = shownSection;
  if (!section || !advanced) return;
  const char* units = ShownUnits(advancedUnitsMenu);
  auto value = [&](int i) { return TextValue(advancedFields[i]); };
  section->SetAlignDescLeft(descriptionSide->GetSelection() == 0);
  section->SetUnits(units);
  section->SetIndentLeft(value(0));
  section->SetIndentRight(value(1));
  section->SetInterSpacing(value(2));
  section->SetKeepIndentEqual(Pressed(advancedKeep[0]));
  section->SetSymbolWidth(value(3));
  section->SetSymbolHeight(value(4));
  section->SetKeepWHEqual(Pressed(advancedKeep[1]));
  if (SRDSectionTitle* title = section->GetSectionTitle()) {
    title->SetAlignment(std::min(std::max(sectionTitleAlign->GetSelection(), 0), 2));
    title->SetSpacingAbove(value(5));
    title->SetSpacingBelow(value(6));
    title->SetKeepSpacingEqual(Pressed(advancedKeep[2]));
  }
  section->SetUseDelimiters(Pressed(delimiters));
  if (SRDDelimeter* delimiter = section->GetDelimiter()) {
    delimiter->SetLength(value(7));
    delimiter->SetMinLength(value(8));
    delimiter->SetLead(value(9));
    delimiter->SetTail(value(10));
    delimiter->SetKeepLeadTailEqual(Pressed(advancedKeep[3]));
  }
}

void SRDLegendTab::AdvancedCB(XOMEvent* event) {
  auto* tab = static_cast<SRDLegendTab*>(event->GetTarget());
  const intptr_t which = reinterpret_cast<intptr_t>(event->GetUserData());
  // The fields have to be read before the window is closed, as closing sets their pointers to
  // null.
  if (which == 1) tab->ReadElementPages();
  tab->CloseAdvancedWindow();
}

void SRDLegendTab::CloseAdvancedWindow() {
  WUXWindow* going = advanced;
  if (!going) return;
  // Callbacks are removed before the window is taken down, otherwise its popdown would call
  // AdvancedCB and come back here.
  going->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Cleared before the window is destroyed, since AdvancedFieldCB, UpdateAdvancedSensitivity and
  // ReadElementPages take a null window as the sign that the fields are gone. The local pointer
  // keeps the window for the last steps.
  advanced = nullptr;
  for (WUXTextField*& field : advancedFields) field = nullptr;
  for (WUXCheckBox*& box : advancedKeep) box = nullptr;
  delimiters = nullptr;
  descriptionSide = sectionTitleAlign = nullptr;
  advancedUnitsMenu = nullptr;
  delete advancedUnits;
  advancedUnits = nullptr;
  if (going->IsShowing()) going->Popdown();
  going->Destroy();
}

namespace {

SurroundElementTab* MakeLegendTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                                  SRDQuickStyleManager* manager, int withApply, int regenerateOnApply) {
  return new SRDLegendTab(area, owner, title, modal, element, manager, withApply, regenerateOnApply);
}

}  // namespace

// Ties the class name to the function that makes its tab. The name must equal what
// SRDLegend::GetClassName answers for the two to belong together.
void SRDRegisterLegendTab() { SRDRegisterElementTab("SRDLegend", MakeLegendTab); }

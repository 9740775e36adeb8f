// The scale bar tab: its General, Scale bar type, Division, Subdivision and Style pages, the two Advanced windows
// of the divisions with their pending values, loading and writing them all, and the tab's registration.
#include "cv/layout/srdscalebartab.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/layout/srddivision.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/layout/srdscalebar.h"
#include "cv/layout/srdtabwidgets.h"
#include "cv/layout/srdtitletab.h"
#include "cv/mapmodel/maparea.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Message keys rather than display text. They go through NLSLookup before they are shown, compared
// or used as a unit name, so the comparisons further down work on looked-up text and not on these
// literals.
constexpr char kMillimetres[] = "@@Millimeters";
constexpr char kCustom[] = "@Custom:Custom";
// The unit in which paper lengths are exchanged with the scale bar: title distance, heading
// distances and bar heights pass through the unit helpers with this name, whatever unit the menu
// beside the field shows.
const char* Mm() { return NLSLookup(kMillimetres); }

// Indexed by title alignment: 0 left, 1 centre, 2 right. Loading shows the code of the current
// alignment only, while applying a changed title code hands over the whole array.
const char* const kTitleKeys[3] = {"SBLftTtl", "SBCtrTtl", "SBRgtTtl"};
// The regions in the order column + 2 x row.
const char* const kRegionKeys[6] = {"SBTopLftB", "SBTopRgtB", "SBMdlLftB", "SBMdlRgtB", "SBBtmLftB", "SBBtmRgtB"};

// The top or bottom placement buttons of headings and the title.
WUXRadioManager* Placement(WUXParent* parent, const char* area) {
  // Used for the division and subdivision headings. The radio index is 0 for top and 1 for bottom,
  // while the element stores 4 and 5. ApplyToElement maps 1 to 5 and anything else to 4, and
  // LoadValues makes the reverse step, so the order of the two entries must stay as it is.
  auto* frame = new WUXArea(parent, area, wuxTitle, "@@Placement", wuxFrame, 1, wuxEnd);
  return SRDTabRadio(frame, "DivPlacementRM",
                     {{"PlacementARB", "@TopAndSpace:Top  "}, {"PlacementBRB", "@BottomAndSpace:Bottom  "}});
}

// Turns a null widget or a null text into an empty string, so the result can go straight into a
// std::string or a "%s" format.
const char* Text(const WUXElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : "";
}

// What each widget's callback stands for.
enum Hook {
  // Several widgets may share one value when the same refresh serves them all. A new value needs
  // both a widget that passes it through HookData and a case in ChangedCB.
  kGeneral,
  kTitleDistance,
  kAutoDivision,
  kStyle,
  kLineHeights,
  kBarHeights,
  kDivision,
  kDivisionCount,
  kDivisionSize,
  kDivisionDistance,
  kDivisionAdvanced,
  kSubdivision,
  kSubCount,
  kSubAdvanced,
  kUnitsWindow,
  kZeroTick,
  kHowMany,
  kFirst,
  kPageShown,
};

// Packs the enum value into the callback's user data pointer, so there is no memory to own or
// free. ChangedCB undoes it with the same detour through intptr_t; the pointer must not be
// dereferenced.
void* HookData(Hook hook) { return reinterpret_cast<void*>(static_cast<intptr_t>(hook)); }

}  // namespace

// Builds no widgets: the page members are filled by CreateElementPages and the methods that use
// them test for null first. The quick style list is set only when a manager is given, and the
// pending values start out marked as absent, so an apply leaves the Advanced settings of the bar
// alone until such a window has been accepted.
SRDScaleBarTab::SRDScaleBarTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                               SRDQuickStyleManager* manager, int withApply, int regenerateOnApply)
    : SurroundElementTab(area, owner, title, modal, "Vezide_Rozezi|SRDScaleBar:Selecting_a_Scale_Bar", element, manager,
                         withApply, regenerateOnApply) {
  mcRegisterTYRNClass("SRDScaleBarTab", "SurroundElementTab", nullptr);
  if (manager) SetQuickStyleList(manager->GetList(6));
  ResetPendingValues();
}

SRDScaleBarTab::~SRDScaleBarTab() {
  // The loop runs over the addresses of the members so that the members themselves become null.
  // DestroyRespond frees the same helpers, and deleting a null pointer does nothing, so it does
  // not matter whether that method ran before.
  for (UpdateUnitsWidget** units :
       {&titleDistanceUnits, &sizeUnits, &divisionDistanceUnits, &subDistanceUnits, &heightUnits}) {
    delete *units;
    *units = nullptr;
  }
}

// Forgets the page widgets and frees the unit helpers, then lets the base class respond. The
// cleared pointers matter afterwards: showTitle, for instance, is what LoadValues and
// ApplyToElement test before they touch any page, so a late call returns early instead of using a
// dead widget.
void SRDScaleBarTab::DestroyRespond() {
  // Goes first because the Advanced window has callbacks that target this tab, and closing it
  // removes them.
  CloseAdvancedWindow();
  for (UpdateUnitsWidget** units :
       {&titleDistanceUnits, &sizeUnits, &divisionDistanceUnits, &subDistanceUnits, &heightUnits}) {
    delete *units;
    *units = nullptr;
  }
  showTitle = centreTicks = subTicks = showOutline = autoDivision = divisionHeadings = subHeadings = nullptr;
  titleText = titleCode = titleDistance = lineCode = divisionTickCode = divisionTickHeight = subTickCode =
      subTickHeight = barHeight = middleHeight = outlineCode = divisionCount = divisionSize = divisionHeadingCode =
          divisionDistance = subCount = subHeadingCode = subDistance = nullptr;
  titleBrowse = nullptr;
  placement = alignment = barType = divisionPlacement = subPlacement = nullptr;
  titleDistanceMenu = heightMenu = divisionUnits = divisionDistanceMenu = subDistanceMenu = nullptr;
  for (auto*& cell : regionCells) cell = nullptr;
  stylePage = lineArea = subTickArea = barArea = middleRow = outlineArea = divisionCountArea = divisionHeadingArea =
      subPage = subHeadingArea = nullptr;
  middleUnit = subSizeLabel = nullptr;
  SurroundElementTab::DestroyRespond();
}

// The Advanced window must not outlive the tab's own window on screen. Closing it this way does
// not read its fields, so edits not yet accepted are dropped, while values accepted earlier stay
// pending.
void SRDScaleBarTab::Popdown() {
  CloseAdvancedWindow();
  SurroundElementTab::Popdown();
}

// Gives null both when no element is shown and when the shown one is not a scale bar, so callers
// need a single test.
SRDScalebar* SRDScaleBarTab::ShownBar() const { return dynamic_cast<SRDScalebar*>(GetShownElement()); }

// The radio index is the bar type itself: 0 line and tick, 1 single, 2 double, 3 triple. A missing
// radio manager or an index outside 0 to 3, such as -1, counts as line and tick.
int SRDScaleBarTab::SelectedType() const {
  const int type = barType ? barType->GetSelection() : 0;
  return type >= 0 && type <= 3 ? type : 0;
}

// Two forms of the code are needed: the readable description goes into the field as text, and the
// raw code with the element's style table feeds the preview. An element without a code under this
// key gives an empty string, which is passed on as null.
void SRDScaleBarTab::ShowCode(WUXTextField* field, SRDObject* element, const char* key) {
  if (!field || !element) return;
  field->SetText(GetRepCodeDescription(element, key).c_str(), 0);
  std::string real;
  element->GetREPStyleKey(key, &real);
  SetStylePreview(field, real.empty() ? nullptr : real.c_str(), element->GetRST());
}

// Writes a code only when the field's item is marked as modified and holds one. A field that was
// merely loaded therefore leaves the element's style as it is, which matters because
// ApplyToElement calls this for nearly all code fields on each apply.
void SRDScaleBarTab::WriteCode(SRDObject* element, WUXTextField* field, const char* key) {
  if (SRDRepCodeRSTItem* item = GetRepCodeItem(field); item && item->IsModified() && item->GetCode())
    element->SetREPStyle(key, item->GetCode(), item->GetStyleTable());
}

// Turns a cell position into the index used by kRegionKeys: column 1, row 1 gives 1 + 2 x 1 = 3,
// the middle right region. Positions outside two columns by three rows and a null table are
// ignored; a cell not built yet is null and is caught by ChooseStyle.
void SRDScaleBarTab::ChooseRegionStyle(int column, int row, const char* code, RSTAbstract* table) {
  if (column < 0 || column > 1 || row < 0 || row > 2 || !table) return;
  ChooseStyle(regionCells[column + 2 * row], code, table);
}

// Takes a chosen code into a field. With a table the text becomes the code, " -" and its
// description, or nothing after the dash when the table has no description; without a table the
// text stays and only the code is passed on.
void SRDScaleBarTab::ChooseStyle(WUXTextField* field, const char* code, RSTAbstract* table) {
  if (!field || !code) return;
  if (table) {
    const char* description = table->GetREPCodeDescByKey(code);
    const std::string shown = std::string(code) + " -" + (description ? description : "");
    field->SetText(shown.c_str(), 0);
  }
  // The units code of the division window has no preview. Its choice is kept with its table in the
  // tab, because the field goes away with the window and ApplyToElement needs the code later. With
  // the window closed unitsCode is null and cannot equal the non-null field tested above.
  if (field == unitsCode) {
    unitsStyleCode = code;
    unitsStyleTable = table;
    return;
  }
  SetStylePreview(field, code, table);
}

// ------------------------------------------------------------- building

void SRDScaleBarTab::CreateElementPages() {
  // The tab control is the parent of the pages. Without it nothing is built, and the null tests in
  // the other methods keep them idle.
  if (!GetTabs()) return;
  BuildGeneralPage();
  BuildTypePage();
  BuildDivisionPage();
  BuildSubdivisionPage();
  BuildStylePage();
  // The bar type buttons have no callback of their own. The style page depends on the type, so it
  // is rearranged when it is brought up, which is the moment a changed type becomes visible there.
  GetTabs()->AddCallback(YXTTabSelectEvent::Code, ChangedCB, EvImmediate, this, HookData(kPageShown));
}

void SRDScaleBarTab::BuildGeneralPage() {
  auto* page = new WUXArea(GetTabs(), "QSScaleBarTab", wuxText, "@@General", wuxEnd);
  auto* inner = new WUXArea(page, "QSScaleBarGeneralTab", wuxEnd);
  auto* grid = new WUXArea(inner, "QSAreaGeneral", wuxFrame, 1, wuxEnd);
  auto* scaleLabel = new WUXLabel(grid, "AreaScaleL", wuxText, "@AreaScaleL:Area's Scale : ", wuxEnd);
  char scale[48];
  // The area that changes are applied to takes precedence over the tab's own one; with neither,
  // the label reads "1:0". The scale is cut to a whole number, so 25000.7 shows as "1:25000".
  TYRNMapArea* area = GetApplyArea() ? GetApplyArea() : GetArea();
  std::snprintf(scale, sizeof scale, "1:%d ", area ? static_cast<int>(area->GetScale()) : 0);
  auto* scaleText = new WUXLabel(grid, "AreaTextScaleL", wuxText, scale, wuxEnd);
  showTitle = new WUXCheckBox(grid, "GenShowScaleCB", wuxText, "@GenShowScaleCB:Show scale bar title", wuxEnd);
  titleText = new WUXTextField(grid, "GenShowScaleTF", wuxWidthInChars, 40, wuxEnd);
  auto* dummy = new WUXLabel(grid, "DummyL1", wuxText, "", wuxEnd);
  auto* codeLabel = new WUXLabel(grid, "AreaScaleBarL", wuxText, "@AreaScaleBarL:Scale bar title RepCode", wuxEnd);
  titleCode = SRDTabCodeField(grid, "GenRepcodeTF", 40);
  titleBrowse = SRDTabBrowseButton(grid, "BrowseButton");
  AttachBrowse(titleBrowse, titleCode, 0);
  // Nine cells for three columns. The empty labels fill the third column in the rows of the scale
  // and the title text; without them the following widgets would move up and the rows would no
  // longer match their labels.
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, scaleLabel, wuxElement, scaleText, wuxElement,
                 new WUXLabel(grid, "DummyL0", wuxText, "", wuxEnd), wuxElement, showTitle, wuxElement, titleText,
                 wuxElement, dummy, wuxElement, codeLabel, wuxElement, titleCode, wuxElement, titleBrowse, wuxEnd);
  auto* placeArea =
      new WUXArea(inner, "QSGeneralTitlePlacement", wuxTitle, "@TitlePlacement:Title placement", wuxFrame, 1, wuxEnd);
  placement =
      SRDTabRadio(placeArea, "TitlePlaceRM", {{"TitlePlacementARB", "@@Top"}, {"TitlePlacementBRB", "@@Bottom"}});
  auto* alignArea =
      new WUXArea(inner, "QSGeneralTitleAlign", wuxTitle, "@TitleAlignment:Title alignment", wuxFrame, 1, wuxEnd);
  alignment =
      SRDTabRadio(alignArea, "GeneralAlignRM",
                  {{"GeneralAlignARB", "@@Left"}, {"GeneralAlignBRB", "@@Center"}, {"GeneralAlignCRB", "@@Right"}});
  auto* distanceArea = new WUXArea(inner, "QSGeneralDistanceA", wuxFrame, 1, wuxEnd);
  new WUXLabel(distanceArea, "SBLabelIndexL", wuxText, "@SBLabelIndexL:Title's distance\nfrom scale bar", wuxEnd);
  titleDistance = SRDTabSpin(distanceArea, "GeneralDistanceTF", 8, "1.000");
  titleDistanceMenu = SRDTabUnitsMenu(distanceArea, "UnitsOM", GetPaperUnitsList());
  // The helper ties the distance field to the unit chosen in the menu, so the number can be set
  // and read in millimetres while another unit is shown. The tab owns it and frees it in
  // DestroyRespond or the destructor.
  titleDistanceUnits = new UpdateUnitsWidget(0);
  titleDistanceUnits->AddField(titleDistance, 0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, grid, wuxElement, placeArea, wuxElement, alignArea, wuxElement,
                 distanceArea, wuxEnd);

  // Attached only now that the whole page exists: GeneralChanged also uses the distance menu and
  // its unit helper, which are created well after the check box.
  showTitle->AddCallback(WUXSelectEvent::Code, ChangedCB, EvImmediate, this, HookData(kGeneral));
  titleDistanceMenu->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kGeneral));
  titleDistance->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kTitleDistance));
}

void SRDScaleBarTab::BuildTypePage() {
  auto* page = new WUXArea(GetTabs(), "QSScaleBarTypeTab", wuxText, "@ScaleBarTypeTab:Scale bar type", wuxEnd);
  auto* inner = new WUXArea(page, "QSScaleBarTypeTab", wuxEnd);
  auto* main = new WUXArea(inner, "MAinArea", wuxTitle, "@MainArea:Choose a scale bar type", wuxFrame, 1, wuxEnd);
  // The order of these entries is part of the logic, since their index is stored in the element as
  // the bar type and also decides how many rows of regions the style page shows.
  barType = SRDTabRadio(main, "SurroundBorderRM",
                        {{"LineRB", "@LineAndTick:Line and Tick"},
                         {"SingleRB", "@SingleBar:Single bar"},
                         {"DoubleRB", "@DoubleBar:Double bar"},
                         {"TripleRB", "@TripleBar:Triple bar"}});
  autoDivision = new WUXCheckBox(inner, "TypeAutoDivCB", wuxText, "@TypeAutoDivCB:Auto division", wuxEnd);
  auto* first = new WUXLabel(inner, "SBGTCMassageL", wuxText,
                             "@ScaleBarTypeMSG1:The graphical representations are intended to illustrate the four "
                             "scale bar types and",
                             wuxEnd);
  auto* second = new WUXLabel(inner, "SBGTCMassageL2", wuxText,
                              "@ScaleBarTypeMSG2:do not represent the actual appeareance of the scale bar.", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, main, wuxElement, autoDivision, wuxElement, first, wuxElement,
                 second, wuxEnd);
  autoDivision->AddCallback(WUXSelectEvent::Code, ChangedCB, EvImmediate, this, HookData(kAutoDivision));
}

void SRDScaleBarTab::BuildDivisionPage() {
  auto* page = new WUXArea(GetTabs(), "QSScaleBarDivTab", wuxText, "@@Division", wuxEnd);
  auto* inner = new WUXArea(page, "QSScaleBarDivisionTab", wuxEnd);
  divisionCountArea = new WUXArea(inner, "NumberOfDivisionA", wuxFrame, 1, wuxEnd);
  auto* countLabel = new WUXLabel(divisionCountArea, "DivL", wuxText, "@NumDivsL:Number of\nDivisions:", wuxEnd);
  divisionCount = SRDTabSpin(divisionCountArea, "DivNumDivTF", 8, "1");
  auto* sizeLabel = new WUXLabel(divisionCountArea, "DivSizeL", wuxText, "@DivSizeL:Division size ", wuxEnd);
  divisionSize = SRDTabSpin(divisionCountArea, "DivNumDivSizeTF", 8, "0.1");
  // The division size is a ground length with the ground units, whereas the heading distance
  // further down is a paper length with the paper units. Each has its own menu and its own helper,
  // so changing one unit does not affect the other field.
  divisionUnits = SRDTabUnitsMenu(divisionCountArea, "UnitsOM", GetGroundUnitsList());
  auto* advancedButton = new WUXButton(divisionCountArea, "AdvanceButton", wuxText, "@@Advanced...", wuxEnd);
  // Four columns: the two empty labels complete the row of the count, so that size label, size,
  // unit and Advanced button form the second row.
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, countLabel, wuxElement, divisionCount, wuxElement,
                 new WUXLabel(divisionCountArea, "DummyL", wuxText, "", wuxEnd), wuxElement,
                 new WUXLabel(divisionCountArea, "DummyL", wuxText, "", wuxEnd), wuxElement, sizeLabel, wuxElement,
                 divisionSize, wuxElement, divisionUnits, wuxElement, advancedButton, wuxEnd);
  sizeUnits = new UpdateUnitsWidget(0);
  sizeUnits->AddField(divisionSize, 0, 0, 0);

  divisionHeadings = new WUXCheckBox(inner, "mseDivHeadingOnOffCB ", wuxText, "@OnOFFHeading:Show headings", wuxEnd);
  divisionHeadingArea = new WUXArea(inner, "HeadingArea", wuxTitle, "@@Headings", wuxFrame, 1, wuxEnd);
  auto* codeLabel = new WUXLabel(divisionHeadingArea, "HeadingL", wuxText, "@HeadingRepCode:Heading RepCode", wuxEnd);
  divisionHeadingCode = SRDTabCodeField(divisionHeadingArea, "GenShowScaleTF", 45);
  auto* browse = SRDTabBrowseButton(divisionHeadingArea, "BrowseButton");
  AttachBrowse(browse, divisionHeadingCode, 0);
  divisionPlacement = Placement(divisionHeadingArea, "RadioManagerAreaDiv");
  auto* distanceLabel = new WUXLabel(divisionHeadingArea, "DistanceScalebarLabel", wuxText,
                                     "@DistanceScalebarLabel:Distance from scalebar:", wuxEnd);
  divisionDistance = SRDTabSpin(divisionHeadingArea, "eDivMmUnitsTF", 8, "0.000");
  divisionDistanceMenu = SRDTabUnitsMenu(divisionHeadingArea, "UnitsMMOM", GetPaperUnitsList());
  divisionDistanceUnits = new UpdateUnitsWidget(0);
  divisionDistanceUnits->AddField(divisionDistance, 0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, codeLabel, wuxElement, divisionHeadingCode, wuxElement, browse,
                 wuxElement, distanceLabel, wuxElement, divisionDistance, wuxElement, divisionDistanceMenu, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, divisionCountArea, wuxElement, divisionHeadings, wuxElement,
                 divisionHeadingArea, wuxEnd);

  divisionCount->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kDivisionCount));
  divisionSize->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kDivisionSize));
  divisionDistance->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kDivisionDistance));
  // Both menus and the headings box share one hook, because DivisionChanged rereads all three and
  // works the same whichever of them changed.
  for (WUXElement* element : {static_cast<WUXElement*>(divisionUnits), static_cast<WUXElement*>(divisionDistanceMenu)})
    element->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kDivision));
  divisionHeadings->AddCallback(WUXSelectEvent::Code, ChangedCB, EvImmediate, this, HookData(kDivision));
  advancedButton->AddCallback(WUXSelectEvent::Code, ChangedCB, EvImmediate, this, HookData(kDivisionAdvanced));
}

void SRDScaleBarTab::BuildSubdivisionPage() {
  // Kept as a member because automatic division greys the whole page and not just single fields.
  subPage = new WUXArea(GetTabs(), "QSScaleBarSubDivTab", wuxText, "@@Subdivision", wuxEnd);
  auto* inner = new WUXArea(subPage, "QSScaleBarSubdivisionTab", wuxEnd);
  auto* countArea = new WUXArea(inner, "NumberOfSubDivisionA", wuxFrame, 1, wuxEnd);
  auto* countLabel = new WUXLabel(countArea, "DivL", wuxText, "@NumSubDivsL:Number of Subdivisions:  ", wuxEnd);
  subCount = SRDTabSpin(countArea, "DivNumDivTF", 8, "0");
  auto* sizeLabel = new WUXLabel(countArea, "DivSizeL", wuxText, "@SybDivSizeL:Subdivision size:", wuxEnd);
  // Filled by SubdivisionSizeLabel from the division size, its unit and the subdivision count. The
  // user cannot edit it, and ApplyToElement does not read it.
  subSizeLabel = new WUXLabel(countArea, "DivSubSizeLabel", wuxText, "", wuxEnd);
  auto* advancedButton = new WUXButton(countArea, "AdvanceButton", wuxText, "@@Advanced...", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, countLabel, wuxElement, subCount, wuxElement, advancedButton,
                 wuxElement, sizeLabel, wuxElement, subSizeLabel, wuxElement,
                 new WUXLabel(countArea, "DummyL", wuxText, "", wuxEnd), wuxEnd);
  subHeadings = new WUXCheckBox(inner, "mseDivHeadingOnOffCB ", wuxText, "@OnOFFHeading:Show headings", wuxEnd);
  subHeadingArea = new WUXArea(inner, "HeadingArea", wuxTitle, "@@Headings", wuxFrame, 1, wuxEnd);
  auto* codeLabel = new WUXLabel(subHeadingArea, "HeadingL", wuxText, "@HeadingRepCode:Heading RepCode", wuxEnd);
  subHeadingCode = SRDTabCodeField(subHeadingArea, "RepCodeTF", 45);
  auto* browse = SRDTabBrowseButton(subHeadingArea, "BrowseButton");
  AttachBrowse(browse, subHeadingCode, 0);
  subPlacement = Placement(subHeadingArea, "RadioManagerAreaSubDiv");
  auto* distanceLabel = new WUXLabel(subHeadingArea, "DistanceL", wuxText, "@DistanceL:Distance from scalebar", wuxEnd);
  subDistance = SRDTabSpin(subHeadingArea, "SubDivMmUnitsTF", 8, "0.1");
  subDistanceMenu = SRDTabUnitsMenu(subHeadingArea, "UnitsMMOM", GetPaperUnitsList());
  subDistanceUnits = new UpdateUnitsWidget(0);
  subDistanceUnits->AddField(subDistance, 0.1, 1000000, 1);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, codeLabel, wuxElement, subHeadingCode, wuxElement, browse,
                 wuxElement, distanceLabel, wuxElement, subDistance, wuxElement, subDistanceMenu, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, countArea, wuxElement, subHeadings, wuxElement, subHeadingArea,
                 wuxEnd);
  subCount->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kSubCount));
  subHeadings->AddCallback(WUXSelectEvent::Code, ChangedCB, EvImmediate, this, HookData(kSubdivision));
  subDistanceMenu->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kSubdivision));
  advancedButton->AddCallback(WUXSelectEvent::Code, ChangedCB, EvImmediate, this, HookData(kSubAdvanced));
}

void SRDScaleBarTab::BuildStylePage() {
  // The page holds two alternative areas, lineArea for the line and tick type and barArea for the
  // three bar types. Both are built once and keep their contents; ArrangeStyle decides which one
  // is visible.
  stylePage = new WUXArea(GetTabs(), "QSLayoutScaleBarTab", wuxText, "@@Style", wuxEnd);
  auto* inner = new WUXArea(stylePage, "QSScaleBarLayoutTab", wuxEnd);

  lineArea = new WUXArea(inner, "QSScaleBarLayoutLineTab", wuxEnd);
  auto* barLabel = new WUXLabel(lineArea, "BarRepCode", wuxText, "@BarRepCode:Bar RepCode", wuxEnd);
  lineCode = SRDTabCodeField(lineArea, "LAyoutBArRepTF", 45);
  auto* lineBrowse = SRDTabBrowseButton(lineArea, "BrowseButton");
  AttachBrowse(lineBrowse, lineCode, 0);
  centreTicks = new WUXCheckBox(lineArea, "LayoutCentreCB", wuxText,
                                "@LayoutCentreTicksCB:Center ticks vertically on scale", wuxEnd);
  auto* divisionArea =
      new WUXArea(lineArea, "DivisionA", wuxTitle, "@QSLayoutDivision:Division ticks", wuxFrame, 1, wuxEnd);
  auto* divLabel = new WUXLabel(divisionArea, "DivLAbel", wuxText, "@DivTickRC_L:Division tick RepCode", wuxEnd);
  divisionTickCode = SRDTabCodeField(divisionArea, "LayoutDivRepTF", 55);
  auto* divBrowse = SRDTabBrowseButton(divisionArea, "BrowseButton2");
  AttachBrowse(divBrowse, divisionTickCode, 0);
  auto* tickLabel = new WUXLabel(divisionArea, "TickLabel", wuxText, "@TickHeightL:Tick height   ", wuxEnd);
  divisionTickHeight = SRDTabSpin(divisionArea, "LayoutDivTickTF", 8, "1.0");
  auto* mm1 = new WUXLabel(divisionArea, "DivLabelHeight", wuxText, "@@Millimeters", wuxEnd);
  subTicks = new WUXCheckBox(divisionArea, "LayoutSubCB", wuxText, "@LayoutSubdivTick:Subdivision ticks", wuxEnd);
  subTickArea = new WUXArea(divisionArea, "SubA", wuxEnd);
  auto* subLabel = new WUXLabel(subTickArea, "SubLabel", wuxText, "@SubdivTckRC_L:Subdivision tick RepCode", wuxEnd);
  subTickCode = SRDTabCodeField(subTickArea, "LayoutSubRepTF", 55);
  auto* subBrowse = SRDTabBrowseButton(subTickArea, "BrowseButton1");
  AttachBrowse(subBrowse, subTickCode, 0);
  auto* subHeightLabel = new WUXLabel(subTickArea, "SubLabelHeight", wuxText, "@TickHeightL:Tick height   ", wuxEnd);
  subTickHeight = SRDTabSpin(subTickArea, "LayoutDivTickTF", 8, "1.000");
  auto* mm2 = new WUXLabel(subTickArea, "DivLabelHeight", wuxText, "@@Millimeters", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, subLabel, wuxElement, subTickCode, wuxElement, subBrowse,
                 wuxElement, subHeightLabel, wuxElement, subTickHeight, wuxElement, mm2, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, divLabel, wuxElement, divisionTickCode, wuxElement, divBrowse,
                 wuxElement, tickLabel, wuxElement, divisionTickHeight, wuxElement, mm1, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, barLabel, wuxElement, lineCode, wuxElement, lineBrowse, wuxEnd);

  barArea = new WUXArea(inner, "QSScaleBarLayoutNotLineTab", wuxEnd);
  auto* heightLabel =
      new WUXLabel(barArea, "ScaleBarHeight", wuxText, "@ScaleBarHeightLabel:Scalebar height:           ", wuxEnd);
  barHeight = SRDTabSpin(barArea, "LayoutScBarHeightTF", 8, "1.000");
  heightMenu = SRDTabUnitsMenu(barArea, "UnitsOM", GetPaperUnitsList());
  middleRow = new WUXArea(barArea, "QSScaleBarLayoutTripleTab", wuxEnd);
  auto* middleLabel =
      new WUXLabel(middleRow, "MiddleRegionHeight", wuxText, "@MiddleRegionHeightL:Middle region's height", wuxEnd);
  middleHeight = SRDTabSpin(middleRow, "LayoutMidRegTF", 8, "1.000");
  middleUnit = new WUXLabel(middleRow, "MMLabel", wuxText, Mm(), wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, middleLabel, wuxElement, middleHeight, wuxElement, middleUnit,
                 wuxEnd);
  // One helper serves both heights because they share a single unit menu. The middle region has
  // just a label for its unit, which StyleChanged keeps equal to the menu's text.
  heightUnits = new UpdateUnitsWidget(0);
  heightUnits->AddField(barHeight, 0, 0, 0);
  heightUnits->AddField(middleHeight, 0, 0, 0);
  // The six regions of the bar types, column 0 left, 1 right, row 0 top,
  // 1 middle, 2 bottom; a region is picked, then its code chosen.
  auto* regionArea =
      new WUXArea(barArea, "QSScaleBarRepCodesBArA", wuxTitle, "@BarRepCodesArea:Bar RepCodes", wuxFrame, 1, wuxEnd);
  new WUXLabel(regionArea, "SelecRegionL", wuxText, "@SelectRCRegionsLbl:Select a region then choose its RepCode",
               wuxEnd);
  auto* table = new WUXArea(regionArea, "LayoutTable", wuxEnd);
  WUXResList cells;
  // Cell i lies in column i % 2 and row i / 2, and the two-column grid is filled in that same
  // order. ArrangeStyle and ChooseRegionStyle rely on this numbering.
  for (int i = 0; i < 6; ++i) {
    regionCells[i] = SRDTabCodeField(table, kRegionKeys[i], 25);
    cells.AddPtr(wuxElement, regionCells[i]);
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, cells);
  SRDTabBrowseButton(regionArea, "BrowseButton4");
  showOutline = new WUXCheckBox(barArea, "ShowUotlineCB", wuxText, "@LayoutShowOutCB:Show outline", wuxEnd);
  outlineArea =
      new WUXArea(barArea, "QSScaleBarShowOutlineA", wuxTitle, "@OutlineRepCodes:Outline RepCode", wuxFrame, 1, wuxEnd);
  outlineCode = SRDTabCodeField(outlineArea, "GenShowScaleTF", 50);
  AttachBrowse(SRDTabBrowseButton(outlineArea, "BrowseButton5"), outlineCode, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, heightLabel, wuxElement, barHeight, wuxElement, heightMenu,
                 wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, lineArea, wuxElement, barArea, wuxEnd);

  for (WUXCheckBox* box : {subTicks, showOutline})
    box->AddCallback(WUXSelectEvent::Code, ChangedCB, EvImmediate, this, HookData(kStyle));
  heightMenu->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kStyle));
  // The two tick heights share a hook, as do the two bar heights below, because each pair limits
  // one another: a change to either field may force a correction of the other.
  for (WUXTextField* field : {divisionTickHeight, subTickHeight})
    field->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kLineHeights));
  for (WUXTextField* field : {barHeight, middleHeight})
    field->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kBarHeights));
}

// --------------------------------------------------------- page changes

void SRDScaleBarTab::GeneralChanged() {
  // Before the pages are built and after DestroyRespond this pointer is null, and it stands in for
  // the other widgets of the page.
  if (!showTitle) return;
  const int on = showTitle->GetPressed();
  SRDTabSensitive(titleText, on);
  SRDTabSensitive(titleCode, on);
  if (titleDistanceMenu->GetText()) titleDistanceUnits->SetUnits(titleDistanceMenu->GetText());
}

// Automatic division greys the whole subdivision page and the count area, which also contains the
// division size, its unit and the Advanced button. The heading settings of the division page stay
// available.
void SRDScaleBarTab::AutoDivisionChanged() {
  if (!autoDivision) return;
  const int automatic = autoDivision->GetPressed();
  SRDTabSensitive(subPage, !automatic);
  SRDTabSensitive(divisionCountArea, !automatic);
  // Done after the page as a whole is enabled again, so that the heading area follows its own
  // check box: with the headings off it has to stay grey.
  if (!automatic) SRDTabSensitive(subHeadingArea, subHeadings->GetPressed());
}

// Brings the style page in line with its check boxes and height unit. A menu without text leaves
// the current unit in place.
void SRDScaleBarTab::StyleChanged() {
  if (!showOutline) return;
  SRDTabSensitive(outlineArea, showOutline->GetPressed());
  SRDTabSensitive(subTickArea, subTicks->GetPressed());
  if (const char* unit = heightMenu->GetText()) {
    heightUnits->SetUnits(unit);
    middleUnit->SetText(unit, 0);
  }
}

// Shows the area of the selected type: the line and tick rows, or the
// bar heights with one to three rows of regions.
void SRDScaleBarTab::ArrangeStyle() {
  if (!lineArea) return;
  const int type = SelectedType();
  lineArea->SetVisible(type == 0);
  barArea->SetVisible(type != 0);
  middleRow->SetVisible(type == 3);
  // The type number doubles as the number of region rows. For a double bar, type 2, cells 0 to 3
  // have i / 2 of 0 or 1 and are shown, while cells 4 and 5 give 2 and are hidden. Hiding a cell
  // does not clear the code it holds.
  shownRows = type == 0 ? 0 : type;
  for (int i = 0; i < 6; ++i)
    if (regionCells[i]) regionCells[i]->SetVisible(i / 2 < shownRows);
}

// Shows the length of one subdivision in the division's unit: a division size of 10 with a count
// of 4 gives "2.500" and the unit. The count is raised to at least 1, so an empty or zero field
// cannot cause a division by zero.
void SRDScaleBarTab::SubdivisionSizeLabel() {
  if (!subSizeLabel) return;
  const int count = std::max(1, SRDTabWhole(subCount));
  char text[96];
  std::snprintf(text, sizeof text, "%.3f  %s", SRDTabNumber(divisionSize) / count, Text(divisionUnits));
  subSizeLabel->SetText(text, 0);
}

void SRDScaleBarTab::DivisionChanged() {
  if (!divisionUnits) return;
  const char* unit = divisionUnits->GetText();
  // This method also runs for the headings box and the paper unit, so the ground unit is compared
  // with the last one seen. Only a real change raises the flag, which stays up until the division
  // window has put the new unit into its own menus.
  if (unit && !SRDTabSameText(unit, lastDivisionUnit.c_str())) {
    lastDivisionUnit = unit;
    divisionUnitChanged = 1;
  }
  if (unit) sizeUnits->SetUnits(unit);
  if (divisionDistanceMenu->GetText()) divisionDistanceUnits->SetUnits(divisionDistanceMenu->GetText());
  SubdivisionSizeLabel();
  SRDTabSensitive(divisionHeadingArea, divisionHeadings->GetPressed());
  // An open division window takes over a new unit at once. Otherwise the flag waits and is used
  // when the window is next opened.
  if (advancedKind == 1) DivisionWindowChanged();
}

// Refreshes the subdivision page after a change of heading box or distance unit. While automatic
// division is on, the page is greyed as a whole and the heading box does not matter; enabling the
// heading area is left to AutoDivisionChanged.
void SRDScaleBarTab::SubdivisionChanged() {
  if (!subDistanceMenu) return;
  if (subDistanceMenu->GetText()) subDistanceUnits->SetUnits(subDistanceMenu->GetText());
  if (autoDivision && autoDivision->GetPressed())
    SRDTabSensitive(subPage, 0);
  else
    SRDTabSensitive(subHeadingArea, subHeadings->GetPressed());
}

// The single entry point for the widgets of the pages and of the Advanced windows: the event's
// target is the tab and its user data is the Hook. Most cases correct a field right after it
// changed, so the values read later are already within their limits.
void SRDScaleBarTab::ChangedCB(XOMEvent* event) {
  auto* tab = static_cast<SRDScaleBarTab*>(event->GetTarget());
  const auto hook = static_cast<Hook>(reinterpret_cast<intptr_t>(event->GetUserData()));
  switch (hook) {
    case kGeneral:
      tab->GeneralChanged();
      break;
    case kTitleDistance:
      if (SRDTabNumber(tab->titleDistance) < 0) SRDTabWrite(tab->titleDistance, "%f", 0.0);
      break;
    case kAutoDivision:
      tab->AutoDivisionChanged();
      break;
    case kStyle:
      tab->StyleChanged();
      break;
    case kLineHeights:
      // Both heights are first raised to at least 0.1, then the subdivision tick is cut to the
      // division tick. With a division tick of 2 and a subdivision tick of 3 the latter becomes 2.
      // Doing the floors first guarantees that the copied height is not below 0.1 either.
      if (SRDTabNumber(tab->divisionTickHeight) < 0.1) tab->divisionTickHeight->SetText("0.1", 0);
      if (SRDTabNumber(tab->subTickHeight) < 0.1) tab->subTickHeight->SetText("0.1", 0);
      if (SRDTabNumber(tab->divisionTickHeight) < SRDTabNumber(tab->subTickHeight))
        tab->subTickHeight->SetText(tab->divisionTickHeight->GetText(), 0);
      break;
    case kBarHeights: {
      const char* unit = tab->heightMenu->GetText() ? tab->heightMenu->GetText() : Mm();
      // The lower limit is 0.1 millimetres expressed in the unit on display, for example 0.01 in
      // centimetres. If the conversion fails, plain 0.1 is used in whatever unit is shown.
      double minimum = 0.1;
      if (!ConvertUnitsFromTo(Mm(), 0.1, unit, &minimum)) minimum = 0.1;
      if (SRDTabNumber(tab->barHeight) < minimum) SRDTabWrite(tab->barHeight, "%.2f", minimum);
      // Read after the bar height has been corrected, so the middle region is held between the
      // minimum and a valid bar height. With a bar of 5 and a middle of 8, the middle becomes 5.
      const double bar = SRDTabNumber(tab->barHeight), middle = SRDTabNumber(tab->middleHeight);
      if (middle > bar)
        SRDTabWrite(tab->middleHeight, "%.3f", bar);
      else if (middle < minimum)
        SRDTabWrite(tab->middleHeight, "%.3f", minimum);
      break;
    }
    case kDivision:
      tab->DivisionChanged();
      break;
    case kDivisionCount:
      if (SRDTabWhole(tab->divisionCount) <= 0) tab->divisionCount->SetText("1", 0);
      break;
    case kDivisionSize:
      if (SRDTabNumber(tab->divisionSize) < 0.1) tab->divisionSize->SetText("0.1", 0);
      // The subdivision size is derived from this field and has to follow it. A change of the
      // division count needs no such refresh, since it does not alter the size of a single
      // division.
      tab->SubdivisionSizeLabel();
      break;
    case kDivisionDistance:
      if (SRDTabNumber(tab->divisionDistance) < 0.1) tab->divisionDistance->SetText("0.1", 0);
      break;
    case kDivisionAdvanced:
      tab->OpenDivisionWindow();
      break;
    case kSubdivision:
      tab->SubdivisionChanged();
      break;
    case kSubCount:
      if (SRDTabWhole(tab->subCount) < 1) tab->subCount->SetText("1", 0);
      tab->SubdivisionSizeLabel();
      break;
    case kSubAdvanced:
      tab->OpenSubdivisionWindow();
      break;
    case kUnitsWindow:
      tab->DivisionWindowChanged();
      break;
    case kZeroTick: {
      // A bar with n divisions has n + 1 ticks, numbered 0 to n, so the zero may sit at the count
      // itself but not beyond. With 5 divisions an entry of 7 becomes 5, and a negative one
      // becomes 0.
      const int zero = SRDTabWhole(tab->zeroTick), count = SRDTabWhole(tab->divisionCount);
      if (zero <= 0)
        tab->zeroTick->SetText("0", 0);
      else if (zero > count)
        SRDTabWriteWhole(tab->zeroTick, count);
      break;
    }
    case kHowMany:
    case kFirst: {
      // h divisions starting at division f are subdivided, and the run must lie within the n
      // divisions of the bar: f at least 1 and f + h - 1 at most n. The field just edited keeps
      // its value where possible and the other one gives way.
      const int n = SRDTabWhole(tab->divisionCount);
      int h = SRDTabWhole(tab->howMany), f = SRDTabWhole(tab->first);
      if (hook == kHowMany) {
        if (h < 1) {
          h = 1;
        } else if (n >= f + h) {
          // The run fits with room to spare, so neither field is rewritten.
          break;
        } else if (n < h) {
          // More divisions asked for than exist: the run becomes the whole bar. With n = 5, an h
          // of 7 gives f = 1 and h = 5.
          f = 1, h = n;
        } else {
          // The count fits the bar but not from this start, so the start moves back until the run
          // ends at the last division. With n = 5, f = 4 and h = 3, f becomes 3.
          f = n - h + 1;
        }
      } else {
        // Here the start has priority and the count shrinks. With n = 5 and h = 3, a start of 4
        // leaves h = 2, covering divisions 4 and 5; a start of 8 is beyond the bar and becomes f =
        // 5 with h = 1.
        if (f < 1) {
          f = 1;
        } else if (n < f + h) {
          if (n < f)
            h = 1, f = n;
          else
            h = n - f + 1;
        }
      }
      SRDTabWriteWhole(tab->howMany, h);
      SRDTabWriteWhole(tab->first, f);
      break;
    }
    case kPageShown:
      if (tab->stylePage && tab->GetTabs()->GetSelectedTabElement() == tab->stylePage) tab->ArrangeStyle();
      break;
  }
}

// ---------------------------------------------------------------- loading

void SRDScaleBarTab::LoadValues() {
  SRDScalebar* bar = ShownBar();
  // Needs both a scale bar and built pages. The widgets are set first and the refresh methods run
  // after each group, because those methods read the widgets to decide what is greyed, shown or
  // labelled.
  if (!bar || !showTitle) return;
  // General.
  showTitle->SetPressed(bar->GetHasTitle() ? 1 : 0, 0);
  // The title text comes from the target element when that is a scale bar, while the other
  // settings come from the shown element. Only without such a target does the shown bar supply the
  // text too.
  auto* target = dynamic_cast<SRDScalebar*>(GetTargetElement());
  titleText->SetText((target ? target : bar)->GetTitle().c_str(), 0);
  placement->SetSelection(bar->GetTtlPlacement() == 4 ? 0 : 1, 0, 0);
  // Anything other than 0 or 1 is taken as right aligned, which also keeps the index into
  // kTitleKeys within 0 to 2.
  const int align = bar->GetTtlAlignment() == 0 ? 0 : bar->GetTtlAlignment() == 1 ? 1 : 2;
  alignment->SetSelection(align, 0, 0);
  ShowCode(titleCode, bar, kTitleKeys[align]);
  titleDistanceUnits->SetValue(Mm(), titleDistance, bar->GetTtlDistance());
  GeneralChanged();

  // Style with the bar type.
  barType->SetSelection(std::clamp(static_cast<int>(bar->GetScalebarType()), 0, 3), 0, 0);
  centreTicks->SetPressed(bar->GetCentreTicks() ? 1 : 0, 0);
  // The element has a single height, which serves as tick height for the line type and as bar
  // height for the others. It is loaded into both fields, and ApplyToElement writes back only the
  // one that belongs to the selected type.
  SRDTabWrite(divisionTickHeight, "%f", bar->GetHeight());
  subTicks->SetPressed(bar->GetHasSubticks() ? 1 : 0, 0);
  SRDTabWrite(subTickHeight, "%f", bar->GetSTHeight());
  ShowCode(lineCode, bar, "SBTckLn");
  ShowCode(divisionTickCode, bar, "SBTckMn");
  ShowCode(subTickCode, bar, "SBTckSb");
  heightUnits->SetValue(Mm(), barHeight, bar->GetHeight());
  heightUnits->SetValue(Mm(), middleHeight, bar->GetMiddleHeight());
  showOutline->SetPressed(bar->GetShowOutline() ? 1 : 0, 0);
  ShowCode(outlineCode, bar, "SBOutLn");
  for (int i = 0; i < 6; ++i) ShowCode(regionCells[i], bar, kRegionKeys[i]);
  StyleChanged();
  ArrangeStyle();

  // Subdivision, then division.
  SRDSubDivision* sub = bar->GetSubDivision();
  // A bar without a subdivision object is shown with workable defaults: a count of 1, no headings,
  // placement at the top and a heading distance of 0.5 millimetres.
  SRDTabWriteWhole(subCount, sub ? sub->GetCount() : 1);
  subHeadings->SetPressed(sub && sub->GetHasHeadings() ? 1 : 0, 0);
  subPlacement->SetSelection(sub && sub->GetHeadingPlacement() != 4 ? 1 : 0, 0, 0);
  ShowCode(subHeadingCode, bar, "SBSubHeading");
  subDistanceUnits->SetValue(Mm(), subDistance, sub ? sub->GetHeadingDist() : 0.5);

  SRDMainDivision* main = bar->GetMainDivision();
  SRDTabWriteWhole(divisionCount, main ? main->GetCount() : 5);
  divisionHeadings->SetPressed(main && main->GetHasHeadings() ? 1 : 0, 0);
  // The bar's own unit, or metres when it has no main division. A unit that is not among the
  // menu's entries leaves the menu as it was.
  const std::string unit = main ? main->GetDivisionUnits() : NLSLookup("@@Meter");
  if (divisionUnits->GetOptionItemIndex(unit.c_str()) >= 0) divisionUnits->SetText(unit.c_str(), 0);
  // The helper is told the menu's unit first, then given the size in that same unit, so the stored
  // number appears unconverted.
  sizeUnits->SetUnits(Text(divisionUnits));
  sizeUnits->SetValue(Text(divisionUnits), divisionSize, main ? main->GetDivisionSize() : 0);
  // Recorded before DivisionChanged runs. Otherwise loading a bar with another unit would look
  // like a change by the user, and the division window would replace the bar's own unit labels
  // with the division unit.
  lastDivisionUnit = Text(divisionUnits);
  divisionUnitChanged = 0;
  divisionPlacement->SetSelection(main && main->GetHeadingPlacement() != 4 ? 1 : 0, 0, 0);
  ShowCode(divisionHeadingCode, bar, "SBHeading");
  divisionDistanceUnits->SetValue(Mm(), divisionDistance, main ? main->GetHeadingDist() : 0.5);
  autoDivision->SetPressed(bar->GetSmart() ? 1 : 0, 0);
  // The order matters: the automatic division box is already set, since SubdivisionChanged reads
  // it, and AutoDivisionChanged comes last so that its greying of the whole page has the final
  // word.
  DivisionChanged();
  SubdivisionChanged();
  AutoDivisionChanged();
}

// ---------------------------------------------------------------- writing

void SRDScaleBarTab::ApplyToElement(SRDObject* element) {
  auto* bar = dynamic_cast<SRDScalebar*>(element);
  // An element of another kind, or a call without built pages, leaves the element untouched.
  if (!bar || !showTitle) return;
  // General.
  bar->SetHasTitle(showTitle->GetPressed());
  bar->SetTitle(Text(titleText));
  // Unlike the other codes this one goes to the title tab's helper with the three alignment keys,
  // and not to the single key that was shown when loading.
  if (SRDRepCodeRSTItem* item = GetRepCodeItem(titleCode); item && item->IsModified() && item->GetCode())
    SRDTitleTab::SetTextREPStyle(bar, kTitleKeys, item->GetCode(), item->GetStyleTable());
  // Button 1 is bottom, stored as 5. Anything else, including no selection, is stored as 4 for
  // top.
  bar->SetTtlPlacement(placement->GetSelection() == 1 ? 5 : 4);
  const int align = alignment->GetSelection();
  bar->SetTtlAlignment(align <= 0 ? 0 : align == 1 ? 1 : 2);
  bar->SetTtlDistance(titleDistanceUnits->GetValueAsDouble(Mm(), titleDistance));

  // Type.
  const int type = SelectedType();
  bar->SetScalebarType(type);
  bar->SetSmart(autoDivision->GetPressed());

  // Style.
  if (type == 0) {
    // The two tick heights on this side are read as plain numbers: they have no unit menu and are
    // labelled as millimetres. The heights of the bar types go through the unit helper instead,
    // because the user may have switched their unit.
    WriteCode(bar, lineCode, "SBTckLn");
    WriteCode(bar, divisionTickCode, "SBTckMn");
    WriteCode(bar, subTickCode, "SBTckSb");
    bar->SetHasSubticks(subTicks->GetPressed());
    bar->SetSTHeight(SRDTabNumber(subTickHeight));
    bar->SetCentreTicks(centreTicks->GetPressed());
    bar->SetHeight(SRDTabNumber(divisionTickHeight));
  } else {
    bar->SetHeight(heightUnits->GetValueAsDouble(Mm(), barHeight));
    // The middle region is visible for the triple bar only, so for the other types the element
    // keeps the middle height it had.
    if (type == 3) bar->SetMiddleHeight(heightUnits->GetValueAsDouble(Mm(), middleHeight));
    bar->SetShowOutline(showOutline->GetPressed());
    WriteCode(bar, outlineCode, "SBOutLn");
  }
  // All six regions, those of the rows the type hides too.
  for (int i = 0; i < 6; ++i) WriteCode(bar, regionCells[i], kRegionKeys[i]);

  // Division.
  bar->SetMainCount(SRDTabWhole(divisionCount));
  // Written as shown, without conversion, because the unit is stored along with it on the next
  // line. The two belong together: writing one without the other would change the length of the
  // division.
  bar->SetMainDivisionSize(SRDTabNumber(divisionSize));
  bar->SetMainDivisionUnits(Text(divisionUnits));
  bar->SetMainHasHeadings(divisionHeadings->GetPressed());
  WriteCode(bar, divisionHeadingCode, "SBHeading");
  bar->SetMainHeadingPlacement(divisionPlacement->GetSelection() == 1 ? 5 : 4);
  bar->SetMainHeadingDist(divisionDistanceUnits->GetValueAsDouble(Mm(), divisionDistance));
  // These settings exist only in the Advanced window. Unless one was accepted, the pending members
  // hold no usable values and the element must keep its own.
  if (!divisionNothingPending) {
    auto text = [this](int end) {
      // Index 0 is the beginning of the bar and 1 the end. When the menu stands on the custom
      // entry, the typed text is the unit label; otherwise it is the menu's text.
      return SRDTabSameText(pendingMenu[end].c_str(), NLSLookup(kCustom)) ? pendingCustom[end] : pendingMenu[end];
    };
    bar->SetMainUnitsBegin(pendingShow[0], text(0).c_str());
    bar->SetMainUnitsEnd(pendingShow[1], text(1).c_str());
    // The window offers one code for both ends, so it is written to the left and the right unit
    // label alike. An empty code means none was chosen, and both labels keep theirs.
    if (!unitsStyleCode.empty()) {
      bar->SetREPStyle("SBLftUnits", unitsStyleCode.c_str(), unitsStyleTable);
      bar->SetREPStyle("SBRgtUnits", unitsStyleCode.c_str(), unitsStyleTable);
    }
    bar->SetMainZeroPlacement(std::max(0, pendingZero));
  }

  // Subdivision.
  bar->SetSubCount(SRDTabWhole(subCount));
  bar->SetSubHasHeadings(subHeadings->GetPressed());
  WriteCode(bar, subHeadingCode, "SBSubHeading");
  bar->SetSubHeadingPlacement(subPlacement->GetSelection() == 1 ? 5 : 4);
  bar->SetSubHeadingDist(subDistanceUnits->GetValueAsDouble(Mm(), subDistance));
  // As with the division, the run of subdivided divisions is written only after its window has
  // been accepted.
  if (!subNothingPending) {
    bar->SetSubdivCount(pendingHowMany);
    bar->SetSubdivStart(pendingFirst);
  }
}

// The two flags are what counts: while one is 1, the matching window fills itself from the element
// and ApplyToElement skips that group. The zeros and empty strings are placeholders that are not
// read in that state. The style table is only forgotten here, not deleted.
void SRDScaleBarTab::ResetPendingValues() {
  divisionNothingPending = subNothingPending = 1;
  pendingShow[0] = pendingShow[1] = 0;
  for (int end = 0; end < 2; ++end) pendingMenu[end].clear(), pendingCustom[end].clear();
  pendingZero = 0;
  pendingHowMany = pendingFirst = 0;
  unitsStyleCode.clear();
  unitsStyleTable = nullptr;
}

// ------------------------------------------------------ Advanced windows

void SRDScaleBarTab::CloseAdvancedWindow() {
  // The members are cleared before the window is taken down, because popping it down or destroying
  // it can lead back here through AdvancedGoneCB. A nested call then finds no window and returns
  // at the null test below. The fields are not read here, so whoever wants their values must do so
  // beforehand.
  WUXWindow* going = advanced;
  advanced = nullptr;
  advancedKind = 0;
  for (int end = 0; end < 2; ++end) unitsShow[end] = nullptr, unitsMenu[end] = nullptr, unitsCustom[end] = nullptr;
  unitsCode = zeroTick = howMany = first = nullptr;
  if (!going) return;
  // Removes the callbacks that target this tab, so the teardown below does not report back to it.
  going->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (going->IsShowing()) going->Popdown();
  going->Destroy();
}

void SRDScaleBarTab::AdvancedCB(XOMEvent* event) {
  auto* tab = static_cast<SRDScaleBarTab*>(event->GetTarget());
  // User data 1 means the values are accepted; any other value only closes the window. Reading has
  // to come before closing, since closing clears the field pointers and the kind of window.
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == 1) {
    if (tab->advancedKind == 1) tab->ReadDivisionWindow();
    if (tab->advancedKind == 2) tab->ReadSubdivisionWindow();
  }
  tab->CloseAdvancedWindow();
}

void SRDScaleBarTab::AdvancedGoneCB(XOMEvent* event) {
  auto* tab = static_cast<SRDScaleBarTab*>(event->GetTarget());
  // A window already being destroyed must not be destroyed a second time, so its pointer is
  // dropped first. CloseAdvancedWindow then merely clears the field pointers and the kind.
  if (event->GetCode() == WObjectDestroyEvent::Code) tab->advanced = nullptr;
  tab->CloseAdvancedWindow();
}

// Shows a unit label at one end of the bar. A text the menu knows is selected there and the custom
// field emptied. Any other text selects the custom entry and goes into the field: "paces", if not
// in the menu, appears as custom with "paces" typed in.
void SRDScaleBarTab::SetUnitMenu(int end, const char* text) {
  if (!unitsMenu[end] || !text) return;
  const char* looked = NLSLookup(text);
  if (unitsMenu[end]->GetOptionItemIndex(looked) >= 0 && !SRDTabSameText(looked, NLSLookup(kCustom))) {
    unitsMenu[end]->SetText(looked, 0);
    unitsCustom[end]->SetText("", 0);
  } else {
    unitsMenu[end]->SetText(NLSLookup(kCustom), 0);
    unitsCustom[end]->SetText(looked, 0);
  }
}

void SRDScaleBarTab::DivisionWindowChanged() {
  if (!unitsMenu[0]) return;
  // A new division unit replaces the label units at both ends, whatever they were. The flag is
  // cleared at once, so a label unit the user picks afterwards is not overwritten by the next
  // refresh.
  if (divisionUnitChanged) {
    for (int end = 0; end < 2; ++end) SetUnitMenu(end, lastDivisionUnit.c_str());
    divisionUnitChanged = 0;
  }
  for (int end = 0; end < 2; ++end) {
    const int on = unitsShow[end]->GetPressed();
    SRDTabSensitive(unitsMenu[end], on);
    // The typed unit counts only with the label switched on and the menu on its custom entry, so
    // the field is greyed in all other cases.
    SRDTabSensitive(unitsCustom[end], on && SRDTabSameText(unitsMenu[end]->GetText(), NLSLookup(kCustom)));
  }
}

void SRDScaleBarTab::OpenDivisionWindow() {
  // At most one Advanced window exists at a time, as both share the members for the window and its
  // kind. Opening one closes the other, or an earlier copy of itself, without reading it.
  CloseAdvancedWindow();
  SRDScalebar* bar = ShownBar();
  if (!bar) return;
  advanced =
      MakeAdvancedWindow("SBDivAdvWndw", "@SBDivAdvWndw:Scalebar Divisions - Advanced", AdvancedCB, AdvancedGoneCB);
  if (!advanced) return;
  advancedKind = 1;
  static const char* const boxNames[2] = {"DivAdvBegCB", "DivAdvEndCB"};
  static const char* const boxTexts[2] = {"@DivAdvBegCB:Place unit labels at beginning of scalebar",
                                          "@DivAdvEndCB:Place unit labels at end of scalebar"};
  static const char* const captionNames[2] = {"UnitsAL", "UnitsBL"};
  static const char* const menuNames[2] = {"DivAdvAUnitsOM", "DivAdvBUnitsOM"};
  static const char* const customNames[2] = {"DivAdvBegTF", "DivAdvEndTF"};
  WUXResList cells;
  for (int end = 0; end < 2; ++end) {
    unitsShow[end] = new WUXCheckBox(advanced, boxNames[end], wuxText, boxTexts[end], wuxEnd);
    auto* caption = new WUXLabel(advanced, captionNames[end], wuxText, "@UnitsForm:Units format", wuxEnd);
    // The linear units plus the custom entry. The entry is added as looked-up text, which is the
    // form that SetUnitMenu, DivisionWindowChanged and ApplyToElement compare with.
    unitsMenu[end] =
        SRDTabUnitsMenu(advanced, menuNames[end], AddStringToList(GetLinearUnitsList(), NLSLookup(kCustom)));
    unitsCustom[end] = new WUXTextField(advanced, customNames[end], wuxWidthInChars, 10, wuxEnd);
    for (WUXElement* cell : {static_cast<WUXElement*>(unitsShow[end]), static_cast<WUXElement*>(caption),
                             static_cast<WUXElement*>(unitsMenu[end]), static_cast<WUXElement*>(unitsCustom[end])})
      cells.AddPtr(wuxElement, cell);
    unitsShow[end]->AddCallback(WUXSelectEvent::Code, ChangedCB, EvImmediate, this, HookData(kUnitsWindow));
    unitsMenu[end]->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kUnitsWindow));
  }
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, cells);
  new WUXLabel(advanced, "RepCodeLAbel", wuxText, "@RepCodeLAbel:Units RepCode", wuxEnd);
  unitsCode = SRDTabCodeField(advanced, "AdvGenRepcodeTF", 45);
  SRDTabBrowseButton(advanced, "BrowseButton");
  new WUXLabel(advanced, "UnitsCL", wuxText, "@ZeroTickL:Zero is at tick", wuxEnd);
  zeroTick = SRDTabSpin(advanced, "DivAdvZeroTF", 8, "0");
  zeroTick->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kZeroTick));

  SRDMainDivision* main = bar->GetMainDivision();
  int zero = 2;
  // Until a window has been accepted the fields come from the bar, with defaults if it has no main
  // division; afterwards they come from the pending values, so reopening shows what was last
  // accepted even if it is not applied yet.
  if (divisionNothingPending) {
    unitsShow[0]->SetPressed(main ? main->GetShowUnitsBegin() : 1, 0);
    unitsShow[1]->SetPressed(main ? main->GetShowUnitsEnd() : 1, 0);
    // After a change of the division unit the menus are left alone here, because
    // DivisionWindowChanged fills both with the new unit before the window appears.
    if (!divisionUnitChanged) {
      SetUnitMenu(0, main ? main->GetUnitsBegin().c_str() : "@@Meters");
      SetUnitMenu(1, main ? main->GetUnitsEnd().c_str() : "@@Meters");
    }
    // The left label's code stands for both ends, in keeping with the single code that is written
    // to both when applying.
    unitsCode->SetText(GetRepCodeDescription(bar, "SBLftUnits").c_str(), 0);
    if (main) zero = main->GetZeroPlacement();
  } else {
    for (int end = 0; end < 2; ++end) {
      unitsShow[end]->SetPressed(pendingShow[end], 0);
      if (SRDTabSameText(pendingMenu[end].c_str(), NLSLookup(kCustom)))
        SetUnitMenu(end, pendingCustom[end].c_str());
      else
        SetUnitMenu(end, pendingMenu[end].c_str());
    }
    if (!unitsStyleCode.empty() && unitsStyleTable) {
      const char* description = unitsStyleTable->GetREPCodeDescByKey(unitsStyleCode.c_str());
      unitsCode->SetText(description ? description : "", 0);
    }
    zero = pendingZero;
  }
  SRDTabWriteWhole(zeroTick, zero);
  // Has to run once the boxes and menus are filled: it brings in a waiting unit change and greys
  // the fields to match, so the window comes up in a consistent state.
  DivisionWindowChanged();
  advanced->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Copies the fields into the pending members, since the widgets vanish with the window. From then
// on ApplyToElement writes these values to the bar. The units code is not read here, as
// ChooseStyle has stored it already.
void SRDScaleBarTab::ReadDivisionWindow() {
  if (!unitsMenu[0]) return;
  for (int end = 0; end < 2; ++end) {
    pendingShow[end] = unitsShow[end]->GetPressed();
    pendingMenu[end] = Text(unitsMenu[end]);
    pendingCustom[end] = Text(unitsCustom[end]);
  }
  pendingZero = SRDTabWhole(zeroTick);
  divisionNothingPending = 0;
}

void SRDScaleBarTab::OpenSubdivisionWindow() {
  CloseAdvancedWindow();
  SRDScalebar* bar = ShownBar();
  if (!bar) return;
  // Help looks for a topic where a sentence was once given: the window
  // shares the subdivision page's topic.
  advanced =
      MakeAdvancedWindow("SBSubDivAdvWndw", "@SBSubDivAdvWndw:Subdivisions (Advanced)", AdvancedCB, AdvancedGoneCB);
  if (!advanced) return;
  advancedKind = 2;
  auto* howLabel =
      new WUXLabel(advanced, "UnitsAL", wuxText, "@DivsToSub:How many divisions do\nyou want to subdivide", wuxEnd);
  howMany = SRDTabSpin(advanced, "HowManyTF", 8, "1.000");
  auto* firstLabel =
      new WUXLabel(advanced, "UnitsBL", wuxText, "@FirstDivAt:First sub-division is at division", wuxEnd);
  first = SRDTabSpin(advanced, "FirstTF", 8, "1");
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, howLabel, wuxElement, howMany, wuxElement, firstLabel, wuxElement,
                 first, wuxEnd);
  SRDSubDivision* sub = bar->GetSubDivision();
  // Each field takes the pending value if there is one, otherwise the bar's own, otherwise 1.
  SRDTabWriteWhole(howMany, subNothingPending ? (sub ? sub->GetSubdivCount() : 1) : pendingHowMany);
  SRDTabWriteWhole(first, subNothingPending ? (sub ? sub->GetSubdivStart() : 1) : pendingFirst);
  // Attached after both fields are filled, because each hook reads both and may rewrite them; a
  // half-filled pair would be corrected against a wrong partner.
  howMany->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kHowMany));
  first->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, HookData(kFirst));
  advanced->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void SRDScaleBarTab::ReadSubdivisionWindow() {
  // Null while no subdivision window is open. The two numbers are taken over as they stand, their
  // fit within the division count being kept by ChangedCB during editing.
  if (!howMany) return;
  pendingHowMany = SRDTabWhole(howMany);
  pendingFirst = SRDTabWhole(first);
  subNothingPending = 0;
}

// --------------------------------------------------------- registration

namespace {

// Gives the constructor the plain function form that the registration takes, passing the arguments
// through unchanged.
SurroundElementTab* MakeScaleBarTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal,
                                    SRDObject* element, SRDQuickStyleManager* manager, int withApply,
                                    int regenerateOnApply) {
  return new SRDScaleBarTab(area, owner, title, modal, element, manager, withApply, regenerateOnApply);
}

}  // namespace

// Links the element class name to the factory, so a tab for a scale bar can be made by name
// without the caller knowing this class. The name must match the one used to look the tab up.
void SRDRegisterScaleBarTab() { SRDRegisterElementTab("SRDScalebar", MakeScaleBarTab); }

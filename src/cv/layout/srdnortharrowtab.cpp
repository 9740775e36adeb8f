// The north arrow tab: the three arrow pages, the heading's Advanced window with its pending values, loading
// and writing them, and the tab's registration.
#include "cv/layout/srdnortharrowtab.h"

#include <strings.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdnortharrow.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/layout/srdtitletab.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Runs the property tab of a north arrow element, where three arrows share one set of code and one
// Advanced window. A static table holds what differs between the pages, so creating, loading and
// applying take an arrow as index. Values flow from the shown element into the widgets in
// LoadArrowPage and out to an element in ApplyArrow, while the Advanced window's values wait in a
// pending record per arrow. A counter is raised while widgets are filled, and the change callbacks
// return at once when it is above zero. The Advanced window's widgets exist just while it is open,
// and CloseAdvancedWindow sets their members back to null.
struct ArrowNames {
  const char* page;
  const char* inner;
  const char* label;
  const char* include;
  const char* angleLabel;
  const char* prefix;
  const char* symbolKey;
  const char* headingKeys[3];
  const char* help;
};

// The rows must stay in the order of the Arrow enum, because each page finds its row by that
// value. Within a row the heading keys run left, centre, right, so a heading alignment of 0 to 2
// can index them directly.
const ArrowNames kNames[SRDNorthArrowTab::kArrows] = {
    {"QSMainNorthArrowTab",
     "QSNorthArrowTab",
     "@TrueNorthTab:True North",
     "@TrueIncludeCB:Include True North Symbol",
     "@@Angle",
     "True",
     "TNSym",
     {"TNL", "TNC", "TNR"},
     "Vezide_Rozezi|SRDNorthArrow:To_create_or_edit_a_True_North_symbol"},
    {"QSMainMagneticArrowTab",
     "QSMagneticArrowTab",
     "@MagTab:Magnetic North",
     "@MagIncludeCB:Include Magnetic North Symbol",
     "@@Declination",
     "Mag",
     "MNSym",
     {"MNL", "MNC", "MNR"},
     "Vezide_Rozezi|North_Arrow|Magnetic_North_Symbol"},
    {"QSMainGridArrowTab",
     "QSGridArrowTab",
     "@GridNorthTab:Grid North",
     "@GridIncludeCB:Include Grid North Symbol",
     "@@Declination",
     "Grid",
     "GNSym",
     {"GNL", "GNC", "GNR"},
     "Vezide_Rozezi|SRDNorthArrow:To_create_or_edit_a_Grid_North_symbol"},
};

const char* Degrees() { return NLSLookup("@@Degrees"); }

std::string Named(const char* prefix, const char* rest) { return std::string(prefix) + rest; }

int Pressed(const WUXCheckBox* box) { return box && box->GetPressed(); }

// Falls back both when there is no menu and when its text is null or empty, so the unit groups are
// handed a usable unit name as long as the fallback is one.
const char* MenuUnits(const WUXOptionMenu* menu, const char* fallback) {
  const char* text = menu ? menu->GetText() : nullptr;
  return text && *text ? text : fallback;
}

// The arrow and the page it came from, for the page's callbacks.
void* PageData(int arrow) { return reinterpret_cast<void*>(static_cast<intptr_t>(arrow)); }
// The pointer holds the arrow's number itself and must not be dereferenced: a page created with
// kGrid carries 2 and gives 2 back.
int PageOf(XOMEvent* event) { return static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())); }

}  // namespace

SRDNorthArrowTab::SRDNorthArrowTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal,
                                   SRDObject* element, SRDQuickStyleManager* manager, int withApply,
                                   int regenerateOnApply)
    : SurroundElementTab(area, owner, title, modal, kNames[kTrue].help, element, manager, withApply,
                         regenerateOnApply) {
  mcRegisterTYRNClass("SRDNorthArrowTab", "SurroundElementTab", nullptr);
  if (manager) SetQuickStyleList(manager->GetList(5));
  // A fresh pending record has empty unit names, so each one is reset here to get millimetres and
  // degrees before ApplyHeading can try to convert with them.
  for (int a = 0; a < kArrows; ++a) ResetHeadingValues(static_cast<Arrow>(a));
}

SRDNorthArrowTab::~SRDNorthArrowTab() {
  // After DestroyRespond these groups are already null and the deletes do nothing; they matter
  // when the tab is deleted without having gone through it.
  for (Page& page : pages) delete page.group;
  delete distanceGroup;
  delete angleGroup;
}

void SRDNorthArrowTab::DestroyRespond() {
  // The window goes first, while the tab is still whole. Clearing each page then leaves its
  // include box null, which is what LoadArrowPage and ApplyArrow test before they touch a page.
  CloseAdvancedWindow();
  for (Page& page : pages) {
    delete page.group;
    page = Page{};
  }
  SurroundElementTab::DestroyRespond();
}

// Gives null when nothing is shown and also when the shown element is of another kind; callers
// have to allow for both.
SRDNorthArrow* SRDNorthArrowTab::Shown() const { return dynamic_cast<SRDNorthArrow*>(GetShownElement()); }

// Values other than kTrue and kMagnetic end up at the grid arrow, so kArrows must not be passed. A
// null element gives null, and an element may also lack the arrow asked for.
SRDBaseArrow* SRDNorthArrowTab::ArrowOf(const SRDNorthArrow* element, Arrow arrow) {
  if (!element) return nullptr;
  if (arrow == kTrue) return element->GetTrueNorthArrow();
  if (arrow == kMagnetic) return element->GetMagneticNorthArrow();
  return element->GetGridNorthArrow();
}

void SRDNorthArrowTab::CreateContents() {
  // The three arrows' pages, then the Position and Quick Style pages every
  // element tab has.
  SurroundElementTab::CreateContents();
}

void SRDNorthArrowTab::CreateElementPages() {
  CreateArrowPage(kTrue);
  CreateArrowPage(kMagnetic);
  CreateArrowPage(kGrid);
}

void SRDNorthArrowTab::CreateArrowPage(Arrow arrow) {
  // Without the tab control no page is built and the page's members stay null, which later turns
  // loading and applying that page into no operation.
  if (!GetTabs()) return;
  const ArrowNames& n = kNames[arrow];
  Page& p = pages[arrow];
  auto* page = new WUXArea(GetTabs(), n.page, wuxText, n.label, wuxEnd);
  AddHelpTopic(n.page, n.label, n.help);
  auto* inner = new WUXArea(page, n.inner, wuxEnd);
  p.include = new WUXCheckBox(inner, Named(n.prefix, "IncludeCB").c_str(), wuxText, n.include, wuxEnd);
  p.frame = new WUXArea(inner, "QSNorthArrowTrueTab", wuxFrame, 1, wuxEnd);
  p.display = new WUXCheckBox(p.frame, Named(n.prefix, "DisplayCB").c_str(), wuxText, "@DisplayHeading:Display Heading",
                              wuxEnd);
  p.heading = new WUXTextField(p.frame, Named(n.prefix, "DisplayTF").c_str(), wuxWidthInChars, 35, wuxEnd);
  auto* advancedButton =
      new WUXButton(p.frame, Named(n.prefix, "AdvanceButton").c_str(), wuxText, "@Advanced...:Advanced...", wuxEnd);
  auto* angleLabel = new WUXLabel(p.frame, Named(n.prefix, "AngleLabel").c_str(), wuxText, n.angleLabel, wuxEnd);
  p.angle = new WUXTextField(p.frame, Named(n.prefix, "AngleTF").c_str(), wuxWidthInChars, 8, wuxFieldType, 1,
                             wuxClickInc, 1.0, wuxEnd);
  StringList degreeUnits = GetDegreeUnitsList();
  p.units = new WUXOptionMenu(p.frame, "UnitsOM", wuxStringList, degreeUnits, wuxEnd);
  // The menu has been given the list by now, and this method still owns it, so it is released
  // here.
  DestroyStringList(degreeUnits);
  auto* symbolLabel =
      new WUXLabel(p.frame, Named(n.prefix, "SymbolLabel").c_str(), wuxText, "@SymbolRepCode:Symbol RepCode", wuxEnd);
  auto* headingLabel = new WUXLabel(p.frame, Named(n.prefix, "HeadingLabel").c_str(), wuxText,
                                    "@HeadingRepCode:Heading RepCode", wuxEnd);
  // Slot 0 is the symbol's code and slot 1 the heading's, in both the code fields and the browse
  // buttons. The fields are read-only: a code is changed through its browse button.
  p.codes[0] =
      new WUXTextField(p.frame, Named(n.prefix, "SymbolTF").c_str(), wuxWidthInChars, 40, wuxIsEditable, 0, wuxEnd);
  p.codes[1] =
      new WUXTextField(p.frame, Named(n.prefix, "HeadingTF").c_str(), wuxWidthInChars, 40, wuxIsEditable, 0, wuxEnd);
  p.browse[0] = new WUXButton(p.frame, Named(n.prefix, "BrowseButtonA").c_str(), wuxText, "@@Browse...", wuxEnd);
  p.browse[1] = new WUXButton(p.frame, Named(n.prefix, "BrowseButtonB").c_str(), wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(p.browse[0], p.codes[0], 0);
  AttachBrowse(p.browse[1], p.codes[1], 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, p.display, wuxElement, p.heading, wuxElement, advancedButton,
                 wuxElement, angleLabel, wuxElement, p.angle, wuxElement, p.units, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, symbolLabel, wuxElement, headingLabel, wuxElement, p.codes[0],
                 wuxElement, p.codes[1], wuxElement, p.browse[0], wuxElement, p.browse[1], wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, p.include, wuxElement, p.frame, wuxEnd);
  p.group = new UpdateUnitsWidget(0);
  // The angle field has to be in the group before a value is set through it, since the group is
  // addressed by unit and field. The value goes in as degrees, whatever unit the menu shows later.
  p.group->AddField(p.angle, 0, 0, 0);
  p.group->SetValue(Degrees(), p.angle, 0.0);
  // The unit menu reports a changed value and the two check boxes a selection, but both lead to
  // PageCB, which refreshes the page without reading the element again and so keeps what the user
  // has typed.
  p.units->AddCallback(WUXValueChangedEvent::Code, PageCB, EvImmediate, this, PageData(arrow));
  for (WUXElement* box : std::initializer_list<WUXElement*>{p.include, p.display})
    box->AddCallback(WUXSelectEvent::Code, PageCB, EvImmediate, this, PageData(arrow));
  p.angle->AddCallback(WUXValueChangedEvent::Code, AngleCB, EvImmediate, this, PageData(arrow));
  advancedButton->AddCallback(WUXSelectEvent::Code, AdvancedButtonCB, EvImmediate, this, PageData(arrow));
}

void SRDNorthArrowTab::LoadValues() {
  LoadArrowPage(kTrue, 1);
  LoadArrowPage(kGrid, 1);
  LoadArrowPage(kMagnetic, 1);
}

// With fromElement set, the shown arrow's values are put into the widgets first; with 0, just the
// sensitivity and the angle's unit are brought in line with the boxes and the menu.
void SRDNorthArrowTab::LoadArrowPage(Arrow arrow, int fromElement) {
  Page& p = pages[arrow];
  if (!p.include) return;
  SRDNorthArrow* element = Shown();
  SRDBaseArrow* shown = ArrowOf(element, arrow);
  // A kind the element lacks leaves its page as it was.
  if (fromElement && element && !shown) return;
  // Filling the widgets below can raise the same events the user's changes do. The counter makes
  // PageCB and AngleCB ignore them, so the page does not reload itself while it is half filled; it
  // must come down again on each way out after this point.
  ++checking;
  if (fromElement && shown) {
    p.include->SetPressed(shown->GetDisplay() ? 1 : 0, 0);
    p.display->SetPressed(shown->GetHeadingDisplay() ? 1 : 0, 0);
    p.heading->SetText(shown->GetHeadingText().c_str(), 0);
    p.group->SetValue(Degrees(), p.angle, shown->GetAngle());
    const ArrowNames& n = kNames[arrow];
    std::string key;
    p.codes[0]->SetText(GetRepCodeDescription(element, n.symbolKey).c_str(), 0);
    element->GetREPStyleKey(n.symbolKey, &key);
    SetStylePreview(p.codes[0], key.empty() ? nullptr : key.c_str(), element->GetRST());
    // The alignment picks which of the three heading codes is shown: 2 takes the third key, the
    // right one. Outside 0 to 2 there is no such key, and the heading code field stays as it was.
    const int align = shown->GetHeadingAlignment();
    if (align >= 0 && align <= 2) {
      key.clear();
      p.codes[1]->SetText(GetRepCodeDescription(element, n.headingKeys[align]).c_str(), 0);
      element->GetREPStyleKey(n.headingKeys[align], &key);
      SetStylePreview(p.codes[1], key.empty() ? nullptr : key.c_str(), element->GetRST());
    }
  }
  // The include box governs the whole frame. The heading field depends on the display box as well,
  // and the browse buttons on whether there are user style tables to choose from.
  const int included = Pressed(p.include);
  p.frame->SetSensitive(included);
  if (included) {
    p.heading->SetSensitive(Pressed(p.display));
    for (WUXButton* button : p.browse) button->SetSensitive(HasUserStyleTables());
  }
  p.group->SetUnits(MenuUnits(p.units, Degrees()));
  --checking;
}

// Limits the angle to one full turn either way, compared in degrees whatever unit is shown. An
// entry worth 400 degrees becomes 360 and one worth -725 becomes -360; -360 and 360 themselves
// stay.
void SRDNorthArrowTab::CheckAngleRange(WUXTextField* field, UpdateUnitsWidget* group) {
  if (!field || !group) return;
  const double degrees = group->GetValueAsDouble(Degrees(), field);
  if (degrees <= 360.0 && degrees >= -360.0) return;
  // The unit's name is copied before SetValue is called with degrees, so that the field can be put
  // back into the unit the user had chosen.
  const std::string shown = group->GetUnitsName() ? group->GetUnitsName() : Degrees();
  group->SetValue(Degrees(), field, degrees > 360.0 ? 360.0 : -360.0);
  group->SetUnits(shown.c_str());
}

void SRDNorthArrowTab::PageCB(XOMEvent* event) {
  auto* tab = static_cast<SRDNorthArrowTab*>(event->GetTarget());
  if (!tab->checking) tab->LoadArrowPage(static_cast<Arrow>(PageOf(event)), 0);
}

void SRDNorthArrowTab::AngleCB(XOMEvent* event) {
  auto* tab = static_cast<SRDNorthArrowTab*>(event->GetTarget());
  if (tab->checking) return;
  // Correcting the field changes its value, which would call this handler again from inside
  // itself; the raised counter stops that.
  ++tab->checking;
  const Page& p = tab->pages[PageOf(event)];
  CheckAngleRange(p.angle, p.group);
  --tab->checking;
}

// Writes one page to the matching arrow of the given element, which need not be the shown one: it
// can be a quick style's. Nothing is written if the element lacks that arrow or the page was not
// built.
void SRDNorthArrowTab::ApplyArrow(Arrow arrow, SRDNorthArrow* element) {
  SRDBaseArrow* target = ArrowOf(element, arrow);
  const Page& p = pages[arrow];
  if (!target || !p.include) return;
  target->SetDisplay(Pressed(p.include));
  target->SetHeadingDisplay(Pressed(p.display));
  target->SetHeadingText(p.heading->GetText() ? p.heading->GetText() : "");
  int count = 0;
  // The returned array belongs to the caller, hence the unique_ptr. The angle is taken just when
  // exactly one value comes back; otherwise the arrow keeps its angle.
  std::unique_ptr<double[]> values(p.group->GetValues(Degrees(), &count));
  if (values && count == 1) target->SetAngle(values[0]);
  const ArrowNames& n = kNames[arrow];
  // Codes are written only if the user has picked another one, so an untouched field does not copy
  // a style over itself or over the target's own. The symbol goes to one key, while the heading
  // code is passed on with all three alignment keys.
  SRDRepCodeRSTItem* symbol = GetRepCodeItem(p.codes[0]);
  if (symbol && symbol->IsModified() && symbol->GetCode())
    element->SetREPStyle(n.symbolKey, symbol->GetCode(), symbol->GetStyleTable());
  SRDRepCodeRSTItem* heading = GetRepCodeItem(p.codes[1]);
  if (heading && heading->IsModified())
    SRDTitleTab::SetTextREPStyle(element, n.headingKeys, heading->GetCode(), heading->GetStyleTable());
  ApplyHeading(arrow, target);
}

void SRDNorthArrowTab::ApplyHeading(Arrow arrow, SRDBaseArrow* target) {
  const Pending& values = pending[arrow];
  if (values.fromElement) {
    // Writing the working quick style: the heading follows the shown one.
    SRDBaseArrow* shown = ArrowOf(Shown(), arrow);
    // When the target is the shown arrow itself it already has these values, and with no shown
    // arrow there is nothing to copy.
    if (!shown || shown == target) return;
    target->SetHeadingDistance(shown->GetHeadingDistance());
    target->SetHeadingCustomAngle(shown->GetHeadingCustomAngle());
    target->SetHeadingAlignment(shown->GetHeadingAlignment());
    target->SetHeadingAngleKind(shown->GetHeadingAngleKind());
    return;
  }
  double distance = values.distance, angle = values.customAngle;
  // The window's numbers are kept in the units they were typed in and converted just here, to
  // millimetres and degrees. Half a turn entered in radians, about 3.1416, is multiplied by the
  // radian's factor and divided by the degree's, giving 180. An angle whose unit is not angular
  // passes unconverted.
  ConvertUnitsFromTo(values.distanceUnits.c_str(), values.distance, SRDMillimeters(), &distance);
  if (IsAngularUnits(values.angleUnits.c_str()))
    angle = values.customAngle * GetAngularConversionFactor(values.angleUnits.c_str()) /
            GetAngularConversionFactor(Degrees());
  target->SetHeadingDistance(distance);
  target->SetHeadingCustomAngle(angle);
  target->SetHeadingAlignment(values.alignment);
  target->SetHeadingAngleKind(values.angleKind);
}

void SRDNorthArrowTab::ApplyToElement(SRDObject* element) {
  auto* arrows = dynamic_cast<SRDNorthArrow*>(element);
  if (!arrows) return;
  // Each arrow is written, not just the one on the selected page, since the user may have edited
  // several pages before applying.
  for (int a = 0; a < kArrows; ++a) ApplyArrow(static_cast<Arrow>(a), arrows);
}

// The defaults of a new record mark it as following the element, so until the Advanced window is
// confirmed with OK for this arrow, applying leaves the heading's distance, angle and alignment as
// the shown arrow has them.
void SRDNorthArrowTab::ResetHeadingValues(Arrow arrow) {
  Pending& values = pending[arrow];
  values = Pending{};
  values.distanceUnits = SRDMillimeters();
  values.angleUnits = Degrees();
}

void SRDNorthArrowTab::ResetPendingValues() {
  for (int a = 0; a < kArrows; ++a) ResetHeadingValues(static_cast<Arrow>(a));
}

SRDNorthArrowTab::Arrow SRDNorthArrowTab::SelectedArrow() const {
  WUXElement* page = GetTabs() ? GetTabs()->GetSelectedTabElement() : nullptr;
  const char* label = page ? page->GetText() : nullptr;
  // The selected page is recognised by its label, compared without regard to case with both the
  // translated text and the raw message key. No selection or an unknown label counts as the true
  // north page.
  for (int a = 0; label && a < kArrows; ++a)
    if (strcasecmp(label, NLSLookup(kNames[a].label)) == 0 || strcasecmp(label, kNames[a].label) == 0)
      return static_cast<Arrow>(a);
  return kTrue;
}

// ---------------------------------------------------------------- Advanced

void SRDNorthArrowTab::OpenAdvancedWindow() {
  // There is at most one Advanced window; opening it again drops the earlier one together with its
  // unconfirmed values.
  CloseAdvancedWindow();
  if (!GetWindow()) return;
  // The arrow is fixed at opening, so choosing another page while the window is up does not
  // redirect its values.
  advancedArrow = SelectedArrow();
  advanced = new WUXWindow(GetWindow(), "NorthArrowAdvanced", wuxTitle,
                           NLSLookup("@NorthAdvTitleBar:Northarrow heading - Advanced"), wuxEnd);
  // The callback data tells AdvancedCB how the window ended: 1 for OK, 0 for Cancel and 2 for the
  // window being popped down by other means.
  advanced->AddActionButton("AdvOkB", wuxText, "@@OK", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            AdvancedCB, wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(intptr_t(1)),
                            wuxEnd);
  advanced->AddActionButton("AdvCancelB", wuxText, "@@Cancel", wuxCallbackCode, int(WUXSelectEvent::Code),
                            wuxCallbackFunction, AdvancedCB, wuxCallbackTarget, this, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t(0)), wuxEnd);
  auto* area = new WUXArea(advanced, "AdvanceNorthArrowArea", wuxEnd);
  auto* label = new WUXLabel(area, "Label", wuxText, "@DistFrmArrow:Distance from Arrow", wuxEnd);
  distanceField =
      new WUXTextField(area, "DistTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0, wuxText, "0.0", wuxEnd);
  StringList paperUnits = GetPaperUnitsList();
  distanceMenu = new WUXOptionMenu(area, "UnitsOM", wuxStringList, paperUnits, wuxEnd);
  DestroyStringList(paperUnits);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, label, wuxElement, distanceField, wuxElement, distanceMenu,
                 wuxEnd);
  auto* headingArea =
      new WUXArea(advanced, "AdvanceHeadingArea", wuxTitle, "@HeadingAngleArea:Heading angle", wuxFrame, 1, wuxEnd);
  customAngleField =
      new WUXTextField(headingArea, "AngleTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0, wuxEnd);
  StringList degreeUnits = GetDegreeUnitsList();
  degreeMenu = new WUXOptionMenu(headingArea, "DegreeOM", wuxStringList, degreeUnits, wuxEnd);
  DestroyStringList(degreeUnits);
  angleKind = new WUXRadioManager(headingArea, "AngleRM", wuxEnd);
  // The order of these buttons is the selection index that LoadAdvancedWindow and ReadElementPages
  // translate to and from the stored kind; reordering them means changing both.
  const char* const kinds[3][2] = {
      {"AdvCustom", "@@Custom"}, {"AdvPerpen", "@@Perpendicular"}, {"AdvParallel", "@@Parallel"}};
  for (const auto& k : kinds) angleKind->AddRadioButton(new WUXRadioButton(headingArea, k[0], wuxText, k[1], wuxEnd));
  auto* alignArea = new WUXArea(advanced, "AdvanceTrueNorthHeading", wuxTitle, "@HeadingAligArea:Heading alignment",
                                wuxFrame, 1, wuxEnd);
  alignment = new WUXRadioManager(alignArea, "AlignRM", wuxEnd);
  const char* const aligns[3][2] = {
      {"AdvAlignLeft", "@@Left"}, {"AdvAlignCentre", "@@Center"}, {"AdvAlignRight", "@@Right"}};
  for (const auto& a : aligns) alignment->AddRadioButton(new WUXRadioButton(alignArea, a[0], wuxText, a[1], wuxEnd));
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, area, wuxElement, headingArea, wuxElement, alignArea, wuxEnd);
  distanceGroup = new UpdateUnitsWidget(0);
  distanceGroup->AddField(distanceField, 0, 0, 0);
  angleGroup = new UpdateUnitsWidget(0);
  angleGroup->AddField(customAngleField, 0, 0, 0);
  for (WUXElement* changer : std::initializer_list<WUXElement*>{distanceMenu, degreeMenu, angleKind})
    changer->AddCallback(WUXValueChangedEvent::Code, AdvancedChangeCB, EvImmediate, this, nullptr);
  customAngleField->AddCallback(WUXValueChangedEvent::Code, AdvancedChangeCB, EvImmediate, this, nullptr);
  advanced->AddCallback(WUXPopdownEvent::Code, AdvancedCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(2)));
  // The fields, menus, radio buttons and unit groups must all exist before this call, which fills
  // them from the pending record or the shown arrow.
  LoadAdvancedWindow(1);
  advanced->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void SRDNorthArrowTab::LoadAdvancedWindow(int fromValues) {
  if (!advanced) return;
  ++checking;
  if (fromValues) {
    const Pending& values = pending[advancedArrow];
    SRDBaseArrow* shown = ArrowOf(Shown(), advancedArrow);
    double distance = values.distance, angle = values.customAngle;
    std::string distanceUnits = values.distanceUnits, angleUnits = values.angleUnits;
    int kind = values.angleKind, align = values.alignment;
    // While the record still follows the element, the shown arrow's values replace it, and they
    // are in millimetres and degrees. Once OK has been pressed, the typed values and units come
    // back instead.
    if (values.fromElement && shown) {
      distance = shown->GetHeadingDistance();
      angle = shown->GetHeadingCustomAngle();
      kind = shown->GetHeadingAngleKind();
      align = shown->GetHeadingAlignment();
      distanceUnits = SRDMillimeters();
      angleUnits = Degrees();
    }
    distanceGroup->SetValue(distanceUnits.c_str(), distanceField, distance);
    angleGroup->SetValue(angleUnits.c_str(), customAngleField, angle);
    distanceMenu->SetText(distanceUnits.c_str(), 0);
    degreeMenu->SetText(angleUnits.c_str(), 0);
    // Stored kind 0 is the second button, perpendicular, and 1 the third, parallel. Other kinds
    // select Custom at index 0, so the default 4 does too.
    angleKind->SetSelection(kind == 0 ? 1 : kind == 1 ? 2 : 0, 0, 0);
    if (align >= 0 && align <= 2) alignment->SetSelection(align, 0, 0);
  }
  distanceGroup->SetUnits(MenuUnits(distanceMenu, SRDMillimeters()));
  angleGroup->SetUnits(MenuUnits(degreeMenu, Degrees()));
  // The angle field and its unit menu can be used just while Custom is chosen; the other two kinds
  // leave no angle to enter.
  const int custom = angleKind->GetSelection() == 0;
  degreeMenu->SetSensitive(custom);
  customAngleField->SetSensitive(custom);
  --checking;
}

void SRDNorthArrowTab::AdvancedChangeCB(XOMEvent* event) {
  auto* tab = static_cast<SRDNorthArrowTab*>(event->GetTarget());
  if (tab->checking) return;
  // A typed angle needs its range checked and nothing else. The menus and the radio buttons go on
  // to LoadAdvancedWindow with 0, which refreshes units and sensitivity but keeps the entries.
  if (event->GetSource() == tab->customAngleField) {
    ++tab->checking;
    CheckAngleRange(tab->customAngleField, tab->angleGroup);
    --tab->checking;
    return;
  }
  tab->LoadAdvancedWindow(0);
}

void SRDNorthArrowTab::ReadElementPages() {
  if (!advanced) return;
  Pending& values = pending[advancedArrow];
  // The units are read before the numbers, because each number is asked for in the unit stored
  // with it; the pair has to match when ApplyHeading converts it.
  values.distanceUnits = MenuUnits(distanceMenu, SRDMillimeters());
  values.angleUnits = MenuUnits(degreeMenu, Degrees());
  values.distance = distanceGroup->GetValueAsDouble(values.distanceUnits.c_str(), distanceField);
  values.customAngle = angleGroup->GetValueAsDouble(values.angleUnits.c_str(), customAngleField);
  const int kind = angleKind->GetSelection();
  // Reverses the mapping in LoadAdvancedWindow: Custom at index 0 is stored as 4, index 1 as 0 and
  // index 2 as 1. Alignment needs no mapping, as its buttons follow the stored order.
  values.angleKind = kind == 0 ? 4 : kind == 1 ? 0 : kind == 2 ? 1 : -1;
  values.alignment = alignment->GetSelection();
  // From here on the record stands for itself and no longer follows the shown arrow, until
  // ResetHeadingValues puts it back.
  values.fromElement = 0;
}

void SRDNorthArrowTab::AdvancedButtonCB(XOMEvent* event) {
  static_cast<SRDNorthArrowTab*>(event->GetTarget())->OpenAdvancedWindow();
}

void SRDNorthArrowTab::AdvancedCB(XOMEvent* event) {
  auto* tab = static_cast<SRDNorthArrowTab*>(event->GetTarget());
  // The values must be read before closing, which clears the widgets. Cancel and popdown skip the
  // reading, so the pending record stays as it was.
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == 1) tab->ReadElementPages();
  tab->CloseAdvancedWindow();
}

void SRDNorthArrowTab::CloseAdvancedWindow() {
  WUXWindow* going = advanced;
  if (!going) return;
  // The callbacks come off and the member is cleared before Popdown, whose event would otherwise
  // bring AdvancedCB, and with it this method, back in during closing.
  going->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  advanced = nullptr;
  distanceField = customAngleField = nullptr;
  distanceMenu = degreeMenu = nullptr;
  angleKind = alignment = nullptr;
  delete distanceGroup;
  delete angleGroup;
  distanceGroup = angleGroup = nullptr;
  if (going->IsShowing()) going->Popdown();
  going->Destroy();
}

namespace {

SurroundElementTab* MakeNorthArrowTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal,
                                      SRDObject* element, SRDQuickStyleManager* manager, int withApply,
                                      int regenerateOnApply) {
  return new SRDNorthArrowTab(area, owner, title, modal, element, manager, withApply, regenerateOnApply);
}

}  // namespace

void SRDRegisterNorthArrowTab() { SRDRegisterElementTab("SRDNorthArrow", MakeNorthArrowTab); }

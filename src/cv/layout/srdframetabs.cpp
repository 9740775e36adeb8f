// The neatline and border tabs: their General pages with the code field and the four distances, loading and
// writing them, the Advanced windows with the reactions and the neatline's extent, and their registration.
#include "cv/layout/srdframetabs.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/maparea.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Builds and runs the property tabs of the neatline and the border. LoadValues brings the shown
// element's code and spacings into the General page, and ApplyToElement writes them back;
// distances pass between methods in millimetres, whatever unit is on show. The Advanced window
// works on pending members: its OK button has ReadElementPages collect them, and they reach the
// element only with the next Apply. The neatline's window also shows the extent that the four
// distances give, and turns a confirmed extent back into distances.
constexpr char kMillimetres[] = "@@Millimeters";
constexpr char kMetres[] = "@@Meter";
// Passed as user data of the window's buttons. AdvancedCB compares with the first value only, so
// anything else closes without reading.
enum AdvancedButton { kAdvancedOk = 1, kAdvancedCancel = 2 };

// The looked-up text serves both as a caption and as the unit name handed to the converter and the
// units widgets.
const char* Mm() { return NLSLookup(kMillimetres); }

// Reactions offered to moves (reposition, regenerate, nothing) and to
// resizes and rescales (regenerate, nothing), in button order.
const int kMoveReactions[] = {1, 2, 0};
// A button's index is its place in the array, so the same index differs between the two: the
// second button means 2 for a move but 0 here.
const int kSizeReactions[] = {2, 0};

// A multi-line caption beside a radio group, in an area of its own.
WUXRadioManager* RadioRow(WUXParent* parent, const char* areaName, const char* label, const char* managerName,
                          std::initializer_list<std::pair<const char*, const char*>> buttons, WUXArea** row) {
  auto* area = new WUXArea(parent, areaName, wuxEnd);
  auto* caption = new WUXLabel(area, "ReactionL", wuxText, label, wuxEnd);
  auto* manager = new WUXRadioManager(area, managerName, wuxEnd);
  // Gathers the caption and then the buttons, in the order the grid places them.
  WUXResList cells;
  cells.AddPtr(wuxElement, caption);
  for (const auto& [name, text] : buttons) {
    auto* button = new WUXRadioButton(area, name, wuxText, text, wuxEnd);
    manager->AddRadioButton(button);
    cells.AddPtr(wuxElement, button);
  }
  // One column more than there are buttons, for the caption: three buttons give four columns on a
  // single row.
  WUXArrangeGrid(WUXOHorizontal, static_cast<int>(buttons.size()) + 1, 0, 0, cells);
  // A caller that arranges the rows itself asks for the area; the border tab passes null.
  if (row) *row = area;
  return manager;
}

}  // namespace

// ------------------------------------------------------------- shared

SRDFrameTab::SRDFrameTab(const Names& names, TYRNMapArea* area, WUXParent* owner, const char* title, int modal,
                         const char* helpTopic, SRDObject* element, SRDQuickStyleManager* manager, int withApply,
                         int regenerateOnApply)
    : SurroundElementTab(area, owner, title, modal, helpTopic, element, manager, withApply, regenerateOnApply),
      names(names) {}

// DestroyRespond has nulled the pointer if it ran before, so the widget is not deleted twice.
SRDFrameTab::~SRDFrameTab() {
  delete units;
  units = nullptr;
}

// The Advanced window goes first, while the tab is still whole. The field pointers are cleared so
// that later calls, such as GetDistance, find null and answer without touching a widget.
void SRDFrameTab::DestroyRespond() {
  CloseAdvancedWindow();
  delete units;
  units = nullptr;
  codeField = nullptr;
  browse = advancedButton = nullptr;
  unitsMenu = nullptr;
  for (auto*& field : distance) field = nullptr;
  for (auto*& caption : unitCaptions) caption = nullptr;
  SurroundElementTab::DestroyRespond();
}

// The Advanced window is closed along with the tab, so it cannot stay open over a tab that is no
// longer showing.
void SRDFrameTab::Popdown() {
  CloseAdvancedWindow();
  SurroundElementTab::Popdown();
}

// Builds the General page from the names of the derived tab, which also supplies the distance
// title and the arrangement of the distance cells.
void SRDFrameTab::CreateElementPages() {
  if (!GetTabs()) return;
  auto* page = new WUXArea(GetTabs(), names.page, wuxText, "@@General", wuxEnd);
  auto* inner = new WUXArea(page, names.inner, wuxEnd);
  auto* codeRow = new WUXArea(inner, "RepCodeA", wuxEnd);
  auto* codeLabel = new WUXLabel(codeRow, names.codeLabel, wuxText, names.codeLabelText, wuxEnd);
  // Not editable: the field shows a description, while the code itself is held by the field's
  // style item.
  codeField = new WUXTextField(codeRow, names.codeField, wuxWidthInChars, 40, wuxIsEditable, 0, wuxEnd);
  browse = new WUXButton(codeRow, names.browse, wuxText, "@@Browse...", wuxEnd);
  AttachBrowse(browse, codeField, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, codeLabel, wuxElement, codeField, wuxElement, browse, wuxEnd);

  auto* frame = new WUXArea(inner, names.distanceArea, wuxTitle, DistanceTitle(), wuxFrame, 1, wuxEnd);
  // Left, right, top, bottom is the order of the Side values. The fields are filled by position
  // here and read by Side in GetDistance, so the two must agree.
  static const char* const captionNames[4] = {"LeftL", "RightL", "TopL", "BottomL"};
  static const char* const captionTexts[4] = {"@@Left", "@@Right", "@@Top", "@@Bottom"};
  static const char* const fieldNames[4] = {"LeftTF", "RightTF", "TopTF", "BottomTF"};
  WUXLabel* captions[4] = {};
  units = new UpdateUnitsWidget(0);
  for (int k = 0; k < 4; ++k) {
    captions[k] = new WUXLabel(frame, captionNames[k], wuxText, captionTexts[k], wuxEnd);
    // Only a tab with a minimum gives its fields a lower bound; ApplyToElement applies the same
    // limit again when it writes.
    if (names.hasMinimum)
      distance[k] = new WUXTextField(frame, fieldNames[k], wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0,
                                     wuxMin, names.minimum, wuxText, "1.000", wuxEnd);
    else
      distance[k] = new WUXTextField(frame, fieldNames[k], wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0,
                                     wuxText, "1.000", wuxEnd);
    // The field has to join the units widget before a value can be set through it. Each one starts
    // at 1 mm until LoadValues runs.
    units->AddField(distance[k], 0, 0, 0);
    units->SetValue(Mm(), distance[k], 1.0);
  }
  StringList paperUnits = GetPaperUnitsList();
  unitsMenu = new WUXOptionMenu(frame, "UnitsOM", wuxStringList, paperUnits, wuxEnd);
  DestroyStringList(paperUnits);
  // Three captions for four fields, because the unit menu takes the place of the fourth.
  for (auto*& caption : unitCaptions) caption = new WUXLabel(frame, "MM", wuxText, ShownUnits(), wuxEnd);
  ArrangeDistances(frame, captions, unitCaptions);
  unitsMenu->AddCallback(WUXValueChangedEvent::Code, UnitsCB, EvImmediate, this, nullptr);

  advancedButton = new WUXButton(inner, names.advancedButton, wuxText, "@@Advanced...", wuxEnd);
  advancedButton->AddCallback(WUXSelectEvent::Code, AdvancedButtonCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, codeRow, wuxElement, frame, wuxElement, advancedButton, wuxEnd);
}

// Falls back to millimetres while the menu is missing or has no text, so callers always get a unit
// name.
const char* SRDFrameTab::ShownUnits() const {
  const char* text = unitsMenu ? unitsMenu->GetText() : nullptr;
  return text && *text ? text : Mm();
}

void SRDFrameTab::UnitsCB(XOMEvent* event) {
  auto* tab = static_cast<SRDFrameTab*>(event->GetTarget());
  // The menu already holds the new unit, so SetUnits leaves it alone and changes only the fields
  // and captions.
  tab->SetUnits(tab->ShownUnits());
}

// Brings the menu, the fields and the captions to one unit. The menu is touched only if its text
// differs, ignoring case; a null unit just refreshes the rest from the menu.
void SRDFrameTab::SetUnits(const char* shown) {
  if (!units) return;
  if (unitsMenu && shown && (!unitsMenu->GetText() || strcasecmp(unitsMenu->GetText(), shown) != 0))
    unitsMenu->SetText(shown, 0);
  // Asks the menu again instead of using the argument, so the fields follow what the menu really
  // shows.
  units->SetUnits(ShownUnits());
  for (WUXLabel* caption : unitCaptions)
    if (caption) caption->SetText(ShownUnits(), 0);
}

// Answers millimetres whatever the page shows, and 0 before the page is built or after it is gone.
double SRDFrameTab::GetDistance(Side side) const {
  return units && distance[side] ? units->GetValueAsDouble(Mm(), distance[side]) : 0.0;
}

void SRDFrameTab::SetDistance(Side side, double millimetres) {
  if (!units || !distance[side]) return;
  const std::string shown = ShownUnits();
  double value = millimetres;
  // With inches shown, 25.4 mm goes into the field as 1. If the units cannot be converted, the
  // number is entered as it came.
  if (!ConvertUnitsFromTo(Mm(), millimetres, shown.c_str(), &value)) value = millimetres;
  units->SetValue(shown.c_str(), distance[side], value);
}

// Does nothing before the page exists, and codeField stands for the whole page in that test. An
// element that is not an SRDOverlayable still shows its code, and its distances stay as they were.
void SRDFrameTab::LoadValues() {
  SRDObject* element = GetShownElement();
  if (!element || !codeField) return;
  codeField->SetText(GetRepCodeDescription(element, names.styleName).c_str(), 0);
  std::string key;
  element->GetREPStyleKey(names.styleName, &key);
  // Records the key behind the displayed description, with null for an element without one.
  // ApplyToElement later asks this item whether the code was changed.
  SetStylePreview(codeField, key.empty() ? nullptr : key.c_str(), element->GetRST());
  if (auto* frame = dynamic_cast<SRDOverlayable*>(element)) {
    const double values[4] = {frame->GetLeftSpacing(), frame->GetRightSpacing(), frame->GetTopSpacing(),
                              frame->GetBottomSpacing()};
    // The spacings go in as millimetres; the SetUnits call at the end brings fields and captions
    // to the unit of the menu.
    for (int k = 0; k < 4; ++k) units->SetValue(Mm(), distance[k], values[k]);
  }
  SetUnits(ShownUnits());
}

// Writes the distances, then a changed code, then confirmed reactions. An element that is not an
// SRDOverlayable, or a page that was never built, leaves everything unwritten.
void SRDFrameTab::ApplyToElement(SRDObject* element) {
  auto* frame = dynamic_cast<SRDOverlayable*>(element);
  if (!frame || !units) return;
  auto value = [this](Side side) {
    const double typed = GetDistance(side);
    // With the border's minimum of 0, a typed -3 is written as 0; the neatline has no minimum and
    // passes -3 on.
    return names.hasMinimum ? std::max(names.minimum, typed) : typed;
  };
  frame->SetLeftSpacing(value(kLeft));
  frame->SetRightSpacing(value(kRight));
  frame->SetTopSpacing(value(kTop));
  frame->SetBottomSpacing(value(kBottom));
  // A code that was not changed, or an item without a code, leaves the element's style as it is.
  if (SRDRepCodeRSTItem* item = GetRepCodeItem(codeField); item && item->IsModified() && item->GetCode())
    element->SetREPStyle(names.styleName, item->GetCode(), item->GetStyleTable());
  // Reactions change only through a confirmed Advanced window.
  if (!nothingPending) {
    element->SetMasterMovedReaction(movedReaction);
    element->SetMasterResizedReaction(resizedReaction);
    element->SetMasterRescaledReaction(rescaledReaction);
  }
}

// With the flag set, Apply leaves the reactions alone and the Advanced window takes them from the
// shown element again. The zeros are therefore not written.
void SRDFrameTab::ResetPendingValues() {
  nothingPending = 1;
  movedReaction = resizedReaction = rescaledReaction = 0;
}

// Answers an empty window that the derived tab fills and pops up. An earlier one is closed first,
// so the tab holds one at a time; without a window of its own the tab gets null.
WUXWindow* SRDFrameTab::NewAdvancedWindow(const char* name, const char* title) {
  CloseAdvancedWindow();
  if (!GetWindow()) return nullptr;
  advanced = new WUXWindow(GetWindow(), name, wuxTitle, title, wuxEnd);
  advanced->AddActionButton("AdvOkB", wuxText, "@@OK", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            AdvancedCB, wuxCallbackTarget, this, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t(kAdvancedOk)), wuxEnd);
  advanced->AddActionButton("AdvCancelB", wuxText, "@@Cancel", wuxCallbackCode, int(WUXSelectEvent::Code),
                            wuxCallbackFunction, AdvancedCB, wuxCallbackTarget, this, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t(kAdvancedCancel)), wuxEnd);
  // Both ways the window can go lead to AdvancedGoneCB, so the advanced pointer does not outlive
  // it.
  advanced->AddCallback(WUXPopdownEvent::Code, AdvancedGoneCB, EvImmediate, this, nullptr);
  advanced->AddCallback(WObjectDestroyEvent::Code, AdvancedGoneCB, EvImmediate, this, nullptr);
  return advanced;
}

void SRDFrameTab::CloseAdvancedWindow() {
  // The member is cleared before the window is taken down, so a call that comes back in meanwhile
  // finds nothing left to close.
  WUXWindow* going = advanced;
  advanced = nullptr;
  DestroyAdvancedWindow(going);
}

void SRDFrameTab::AdvancedCB(XOMEvent* event) {
  auto* tab = static_cast<SRDFrameTab*>(event->GetTarget());
  // The reading comes before the closing because the values still sit in the window's widgets.
  if (reinterpret_cast<intptr_t>(event->GetUserData()) == kAdvancedOk) tab->ReadElementPages();
  tab->CloseAdvancedWindow();
}

void SRDFrameTab::AdvancedGoneCB(XOMEvent* event) {
  auto* tab = static_cast<SRDFrameTab*>(event->GetTarget());
  // A window already being destroyed must not be destroyed again, so only the pointer is dropped.
  // After a mere pop-down the window still exists and is closed properly.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    tab->advanced = nullptr;
    return;
  }
  tab->CloseAdvancedWindow();
}

void SRDFrameTab::AdvancedButtonCB(XOMEvent* event) {
  static_cast<SRDFrameTab*>(event->GetTarget())->OpenAdvancedWindow();
}

// Turns a stored reaction into a button index. A value not in the list selects the last button,
// which does nothing: 1 among the size reactions gives index 1, while 2 gives index 0.
void SRDFrameTab::SelectReaction(WUXRadioManager* manager, int value, const int* values, int count) {
  if (!manager) return;
  int index = count - 1;
  for (int i = 0; i < count; ++i)
    if (values[i] == value) index = i;
  manager->SetSelection(index, 0, 0);
}

// The reverse of SelectReaction. No manager, no selection or an index beyond the list reads as 0,
// the reaction that does nothing.
int SRDFrameTab::ReadReaction(WUXRadioManager* manager, const int* values, int count) {
  const int index = manager ? manager->GetSelection() : -1;
  return index >= 0 && index < count ? values[index] : 0;
}

// ------------------------------------------------------------- neatline

namespace {

// The entries are matched to the members of Names by position, so their order must follow that
// struct. The closing 0 says that this tab has no minimum distance.
const SRDFrameTab::Names kNeatlineNames = {"Neatline",
                                           "QSNeatlineTab",
                                           "QSNeatlineGeneralTab",
                                           "NeatlineGenLabel",
                                           "@@RepCode",
                                           "NeatlineRepCodeTF",
                                           "NeatlineTabButtonBrowse",
                                           "NeatlineGenDistanceA",
                                           "NeatlineGenAdvanceB",
                                           0.0,
                                           0};

// The closing 0.0 and 1 give the border a minimum distance of 0, which binds both its fields and
// its Apply.
const SRDFrameTab::Names kBorderNames = {"Border",
                                         "QSBorderTab",
                                         "QSBorderTabGeneral",
                                         "BorderTabLabel",
                                         "@BorderTabLabel:Border RepCode:",
                                         "BorderTabTextField",
                                         "BorderTabButtonBrowse",
                                         "QSBorderTabDistanceA",
                                         "BorderTabButtonAdvanced",
                                         0.0,
                                         1};

}  // namespace

SRDNeatlineTab::SRDNeatlineTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                               SRDQuickStyleManager* manager, int withApply, int regenerateOnApply)
    : SRDFrameTab(kNeatlineNames, area, owner, title, modal,
                  "Vezide_Rozezi|SRDNeatline:Positioning_a_Neatline_Around_the_Map", element, manager, withApply,
                  regenerateOnApply) {
  mcRegisterTYRNClass("SRDNeatlineTab", "SurroundElementTab", nullptr);
  // The neatline's quick styles are list 0 of the manager and the border's are list 1. Without a
  // manager no list is set.
  if (manager) SetQuickStyleList(manager->GetList(0));
}

SRDNeatlineTab::~SRDNeatlineTab() {
  delete extentUnits;
  extentUnits = nullptr;
}

// The window's widgets are forgotten before the base class takes the window down, so no pointer to
// them is left during the closing.
void SRDNeatlineTab::DestroyRespond() {
  ForgetAdvancedWidgets();
  SRDFrameTab::DestroyRespond();
}

// Only the units widget belongs to the tab and is deleted. The rest are widgets of the Advanced
// window, so their pointers are just cleared.
void SRDNeatlineTab::ForgetAdvancedWidgets() {
  delete extentUnits;
  extentUnits = nullptr;
  for (auto*& field : extentFields) field = nullptr;
  extentUnitsMenu = nullptr;
  extentKind = nullptr;
  for (auto*& manager : reactions) manager = nullptr;
}

// Clears the kind and the four extent values along with the pending reactions.
void SRDNeatlineTab::ResetPendingValues() {
  SRDFrameTab::ResetPendingValues();
  extentKindValue = 0;
  for (double& value : extent) value = 0;
}

// Four rows of caption, field and unit. The unit menu stands in the first row and the three
// captions in the others.
void SRDNeatlineTab::ArrangeDistances(WUXArea*, WUXLabel* const captions[4], WUXLabel* const unitLabels[3]) {
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, captions[0], wuxElement, GetDistanceField(kLeft), wuxElement,
                 GetUnitsMenu(), wuxElement, captions[1], wuxElement, GetDistanceField(kRight), wuxElement,
                 unitLabels[0], wuxElement, captions[2], wuxElement, GetDistanceField(kTop), wuxElement, unitLabels[1],
                 wuxElement, captions[3], wuxElement, GetDistanceField(kBottom), wuxElement, unitLabels[2], wuxEnd);
}

// Grows the application area by the four distances of the General page. Kind 1 gives a ground
// rectangle, any other kind a paper one; on 0 the result must not be used, while a success fills
// x0, y0, x1, y1 in that order.
int SRDNeatlineTab::ExtentFromDistances(int kind, double out[4]) const {
  TYRNMapArea* area = GetArea();
  if (!area) return 0;
  ANCRect rect;
  const double right = GetDistance(kRight), left = GetDistance(kLeft), top = GetDistance(kTop),
               bottom = GetDistance(kBottom);
  if (kind == 1) {
    if (!GrowAreaGeoRect(area, right, left, top, bottom, &rect)) return 0;
  } else if (!GrowAreaPaperRect(area, right, left, top, bottom, &rect)) {
    return 0;
  }
  out[0] = rect.x0, out[1] = rect.y0, out[2] = rect.x1, out[3] = rect.y1;
  if (kind == 1)
    for (int i = 0; i < 4; ++i) {
      // Ground values come in the area's own unit and are shown in metres: 2.5 in an area kept in
      // kilometres becomes 2500.
      double metres = out[i];
      // Angular ground units cannot become metres: the value stays.
      if (ConvertUnitsFromTo(area->GetUnitsLabel(), out[i], NLSLookup(kMetres), &metres)) out[i] = metres;
    }
  return 1;
}

// The way back from ExtentFromDistances, with the result indexed by Side. For kind 1 the input
// must be in the area's unit, not in metres, and goes to paper first. On 0 the output is left
// untouched.
int SRDNeatlineTab::DistancesFromExtent(int kind, const double in[4], double out[4]) const {
  TYRNMapArea* area = GetArea();
  if (!area) return 0;
  double rect[4] = {in[0], in[1], in[2], in[3]};
  if (kind == 1) {
    double paper[4] = {};
    if (!area->GeorefRectToPaper(rect, paper)) return 0;
    for (int i = 0; i < 4; ++i) rect[i] = paper[i];
  }
  double right = 0, left = 0, top = 0, bottom = 0;
  // Sorting the corners makes their order irrelevant: an X min of 120 with an X max of 20 is taken
  // as 20 to 120.
  if (!SpacingsFromPaperRect(area, std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
                             std::max(rect[1], rect[3]), &right, &left, &top, &bottom))
    return 0;
  out[kLeft] = left, out[kRight] = right, out[kTop] = top, out[kBottom] = bottom;
  return 1;
}

// Fills the extent fields from the General page's distances, in metres for the ground and
// millimetres for the paper. If the extent cannot be worked out, the menu, the fields and the
// stored values all stay as they were.
void SRDNeatlineTab::ShowExtent(int kind) {
  if (!extentUnits) return;
  double values[4] = {};
  if (!ExtentFromDistances(kind, values)) return;
  const char* shown = NLSLookup(kind == 1 ? kMetres : kMillimetres);
  if (extentUnitsMenu) extentUnitsMenu->SetText(shown, 0);
  for (int i = 0; i < 4; ++i) extentUnits->SetValue(shown, extentFields[i], values[i]);
  for (int i = 0; i < 4; ++i) extent[i] = values[i];
}

void SRDNeatlineTab::ExtentKindCB(XOMEvent* event) {
  auto* tab = static_cast<SRDNeatlineTab*>(event->GetTarget());
  // The extent is worked out again from the General page, so numbers typed into the window but not
  // confirmed are replaced when the kind changes.
  if (tab->extentKind) tab->ShowExtent(tab->extentKind->GetSelection() == 1 ? 1 : 0);
}

// Builds the window anew each time. The old widgets are forgotten first, because NewAdvancedWindow
// takes down the window they belong to.
void SRDNeatlineTab::OpenAdvancedWindow() {
  ForgetAdvancedWidgets();
  WUXWindow* window = NewAdvancedWindow("NeatlineAdvWind", "@NeatlineAdvWind:Neatline - Advanced");
  if (!window) return;
  auto* extentArea =
      new WUXArea(window, "NeatlineExyentArea", wuxTitle, "@NeatlineExtentArea:Neatline Extents", wuxFrame, 1, wuxEnd);
  auto* kindRow = new WUXArea(extentArea, "PaperRowA", wuxEnd);
  extentKind = new WUXRadioManager(kindRow, "PaperRM", wuxEnd);
  auto* paper = new WUXRadioButton(kindRow, "NeatlinePaper", wuxText, "@@Paper", wuxEnd);
  auto* geo = new WUXRadioButton(kindRow, "NeatlineGeor", wuxText, "@@Georeferenced", wuxEnd);
  // The order of adding gives the index that the rest of the tab tests: 0 for paper, 1 for
  // georeferenced.
  extentKind->AddRadioButton(paper);
  extentKind->AddRadioButton(geo);
  static const char* const labelNames[4] = {"XMinL", "YMinL", "XMaxL", "YMaxL"};
  static const char* const labelTexts[4] = {"@XMinL:X min:", "@YMinL:Y min:", "@XMaxL:X max:", "@YMaxL:Y max:"};
  static const char* const fieldNames[4] = {"XminTF", "YminTF", "XmaxTF", "YmaxTF"};
  WUXLabel* labels[4] = {};
  extentUnits = new UpdateUnitsWidget(0);
  for (int i = 0; i < 4; ++i) {
    labels[i] = new WUXLabel(extentArea, labelNames[i], wuxText, labelTexts[i], wuxEnd);
    extentFields[i] = new WUXTextField(extentArea, fieldNames[i], wuxWidthInChars, 8, wuxFieldType, 1, wuxClickInc, 1.0,
                                       wuxText, "1.000", wuxEnd);
    extentUnits->AddField(extentFields[i], 0, 0, 0);
  }
  // The General page offers paper units only; this menu takes the linear units, since ground
  // extents are shown here in metres.
  StringList linear = GetLinearUnitsList();
  extentUnitsMenu = new WUXOptionMenu(extentArea, "UnitsOM", wuxStringList, linear, wuxEnd);
  DestroyStringList(linear);
  auto* xMaxUnit = new WUXLabel(extentArea, "XMaxMM", wuxText, Mm(), wuxEnd);
  auto* yMinUnit = new WUXLabel(extentArea, "YMinMM", wuxText, Mm(), wuxEnd);
  auto* yMaxUnit = new WUXLabel(extentArea, "YMaxMM", wuxText, Mm(), wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, paper, wuxElement, geo, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, labels[0], wuxElement, extentFields[0], wuxElement,
                 extentUnitsMenu, wuxElement, labels[1], wuxElement, extentFields[1], wuxElement, yMinUnit, wuxElement,
                 labels[2], wuxElement, extentFields[2], wuxElement, xMaxUnit, wuxElement, labels[3], wuxElement,
                 extentFields[3], wuxElement, yMaxUnit, wuxEnd);
  WUXArea* rows[3] = {};
  // The three groups stand for moved, rescaled and resized, in that order; the loading below and
  // ReadElementPages rely on these indexes.
  reactions[0] = RadioRow(window, "AreaLabelA",
                          "@NeatlineAdvanceLabelA:When Application\narea moves,\nautomatically:", "SurroundNeatlineRM",
                          {{"SurroundNeatlineRepos", "@@Reposition"},
                           {"SurroundNeatlineRegen", "@@Regenerate"},
                           {"SurroundNeatlineNothing", "@DoNothing:Do nothing"}},
                          &rows[0]);
  reactions[1] = RadioRow(
      window, "AreaLabelB", "@AutoRsclNeatline:When area\nis rescaled,\nautomatically:", "SurroundNeatlineRM",
      {{"SurroundNeatlineRegen", "@@Regenerate"}, {"SurroundNeatlineNothing", "@DoNothing:Do nothing"}}, &rows[1]);
  reactions[2] = RadioRow(
      window, "AreaLabelC", "@AutoRszNeatline:When area\nis resized,\nautomatically:", "SurroundNeatlineRM",
      {{"SurroundNeatlineRegen", "@@Regenerate"}, {"SurroundNeatlineNothing", "@DoNothing:Do nothing"}}, &rows[2]);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, extentArea, wuxElement, rows[0], wuxElement, rows[1], wuxElement,
                 rows[2], wuxEnd);
  extentKind->AddCallback(WUXValueChangedEvent::Code, ExtentKindCB, EvImmediate, this, nullptr);

  // Filled from the General page, on the paper.
  extentKind->SetSelection(0, 0, 0);
  ShowExtent(0);
  SRDObject* element = GetShownElement();
  // Until a window is confirmed the buttons show the element's reactions. After that they show the
  // pending ones, so reopening the window before Apply keeps the person's choice.
  const int moved = nothingPending && element ? element->GetMasterMovedReaction() : movedReaction;
  const int rescaled = nothingPending && element ? element->GetMasterRescaledReaction() : rescaledReaction;
  const int resized = nothingPending && element ? element->GetMasterResizedReaction() : resizedReaction;
  SelectReaction(reactions[0], moved, kMoveReactions, 3);
  SelectReaction(reactions[1], rescaled, kSizeReactions, 2);
  SelectReaction(reactions[2], resized, kSizeReactions, 2);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Runs on OK, while the window still exists. It stores the extent and the reactions as pending
// values and then rewrites the General page's distances; the element itself waits for Apply.
void SRDNeatlineTab::ReadElementPages() {
  if (!extentUnits) return;
  const int kind = extentKind && extentKind->GetSelection() == 1 ? 1 : 0;
  double values[4] = {};
  // Asking for millimetres makes the result independent of the unit shown in the window.
  for (int i = 0; i < 4; ++i) values[i] = extentUnits->GetValueAsDouble(Mm(), extentFields[i]);
  TYRNMapArea* area = GetArea();
  if (kind == 1 && area)
    for (double& value : values) {
      double ground = value;
      // DistancesFromExtent needs ground values in the area's unit: 2500 m is read as 2,500,000 mm
      // and becomes 2.5 in an area kept in kilometres.
      if (ConvertUnitsFromTo(Mm(), value, area->GetUnitsLabel(), &ground)) value = ground;
    }
  extentKindValue = kind;
  for (int i = 0; i < 4; ++i) extent[i] = values[i];
  movedReaction = ReadReaction(reactions[0], kMoveReactions, 3);
  rescaledReaction = ReadReaction(reactions[1], kSizeReactions, 2);
  resizedReaction = ReadReaction(reactions[2], kSizeReactions, 2);
  // From here on Apply writes the reactions. This is set before the extent is converted, so the
  // reactions count even when the conversion fails and the distances stay unchanged.
  nothingPending = 0;
  double distances[4] = {};
  if (!DistancesFromExtent(kind, values, distances)) return;
  for (int k = 0; k < 4; ++k) SetDistance(static_cast<Side>(k), distances[k]);
}

// --------------------------------------------------------------- border

SRDBorderTab::SRDBorderTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                           SRDQuickStyleManager* manager, int withApply, int regenerateOnApply)
    : SRDFrameTab(kBorderNames, area, owner, title, modal, "Vezide_Rozezi|SRDBorder:Creating_a_Border", element,
                  manager, withApply, regenerateOnApply) {
  mcRegisterTYRNClass("SRDBorderTab", "SurroundElementTab", nullptr);
  if (manager) SetQuickStyleList(manager->GetList(1));
}

// The radio groups belong to the Advanced window that the base class is about to close, so their
// pointers go first.
void SRDBorderTab::DestroyRespond() {
  for (auto*& manager : reactions) manager = nullptr;
  SRDFrameTab::DestroyRespond();
}

// Asked for while the General page is built, so the frame's title reflects whether there was a
// neatline at that moment.
const char* SRDBorderTab::DistanceTitle() const {
  return HasNeatline() ? "@DistanceTO:Distance to neatline" : "@DistanceTOApp:Distance to application area";
}

void SRDBorderTab::ArrangeDistances(WUXArea*, WUXLabel* const captions[4], WUXLabel* const unitLabels[3]) {
  // One unit caption is enough for the two rows.
  unitLabels[1]->SetVisible(0);
  unitLabels[2]->SetVisible(0);
  // Two rows of five cells: left and top with the unit menu, then right and bottom with the one
  // visible caption.
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, captions[0], wuxElement, GetDistanceField(kLeft), wuxElement,
                 captions[2], wuxElement, GetDistanceField(kTop), wuxElement, GetUnitsMenu(), wuxElement, captions[1],
                 wuxElement, GetDistanceField(kRight), wuxElement, captions[3], wuxElement, GetDistanceField(kBottom),
                 wuxElement, unitLabels[0], wuxEnd);
}

void SRDBorderTab::OpenAdvancedWindow() {
  // Cleared before the window is made, so that a failure leaves no pointers to the former window's
  // groups.
  for (auto*& manager : reactions) manager = nullptr;
  WUXWindow* window = NewAdvancedWindow("BorderAdvWind", "@PosAdv:Position-advanced");
  if (!window) return;
  reactions[0] = RadioRow(window, "AreaLabelA",
                          "@BorderAdvanceLabelA:When Application\narea moves,\nautomatically:", "SurroundBorderRM",
                          {{"SurroundBorderRepos", "@@Reposition"},
                           {"SurroundBorderRegen", "@@Regenerate"},
                           {"SurroundBorderNothing", "@DoNothing:Do nothing"}},
                          nullptr);
  reactions[1] =
      RadioRow(window, "AreaLabelB", "@AutoRsclBorder:When area\nis rescaled,\nautomatically:", "SurroundBorderRM",
               {{"SurroundBorderRegen", "@@Regenerate"}, {"SurroundBorderNothing", "@DoNothing:Do nothing"}}, nullptr);
  reactions[2] =
      RadioRow(window, "AreaLabelC", "@AutoRszBorder:When area\nis resized,\nautomatically:", "SurroundBorderRM",
               {{"SurroundBorderRegen", "@@Regenerate"}, {"SurroundBorderNothing", "@DoNothing:Do nothing"}}, nullptr);
  SRDObject* element = GetShownElement();
  // The same rule as for the neatline: the element's reaction until a window was confirmed, the
  // pending one afterwards.
  SelectReaction(reactions[0], nothingPending && element ? element->GetMasterMovedReaction() : movedReaction,
                 kMoveReactions, 3);
  SelectReaction(reactions[1], nothingPending && element ? element->GetMasterRescaledReaction() : rescaledReaction,
                 kSizeReactions, 2);
  SelectReaction(reactions[2], nothingPending && element ? element->GetMasterResizedReaction() : resizedReaction,
                 kSizeReactions, 2);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void SRDBorderTab::ReadElementPages() {
  // The first group stands for all three, which are made together; without them the pending values
  // are left alone.
  if (!reactions[0]) return;
  movedReaction = ReadReaction(reactions[0], kMoveReactions, 3);
  rescaledReaction = ReadReaction(reactions[1], kSizeReactions, 2);
  resizedReaction = ReadReaction(reactions[2], kSizeReactions, 2);
  nothingPending = 0;
}

// --------------------------------------------------------- registration

namespace {

// Gives each tab constructor the plain function signature that the maker table stores. The help
// topic is missing from the arguments because the tabs supply their own.
template <class Tab>
SurroundElementTab* MakeTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                            SRDQuickStyleManager* manager, int withApply, int regenerateOnApply) {
  return new Tab(area, owner, title, modal, element, manager, withApply, regenerateOnApply);
}

}  // namespace

// The names must equal what the elements answer from GetClassName, apart from case, because
// FCTRYSurroundElement looks the maker up by that.
void SRDRegisterFrameTabs() {
  SRDRegisterElementTab("SRDNeatline", MakeTab<SRDNeatlineTab>);
  SRDRegisterElementTab("SRDBorder", MakeTab<SRDBorderTab>);
}

// Building the plain parameter controls, showing the parameter's value in
// their widgets and turning what the user types or chooses into the value
// text, with the checks each control type asks for.
#include "modelgui/mparamcontrols.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "cv/panels/formatselect.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "model/m_event.h"
#include "model/m_keys.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticparam.h"
#include "modelgui/mcombobox.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/modelapp.h"
#include "wux/button.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/textblock.h"
#include "wux/win/wincontrols.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// Widget and parameter getters may hand back null; as an empty string the text can go straight
// into std::string, strncasecmp or strcmp.
const char* ParamText(const char* text) { return text ? text : ""; }

// A value shows as a single blank when it is empty.
const char* Shown(const std::string& value) { return value.empty() ? " " : value.c_str(); }

// The value list items of the parameter, its value list text split at "|".
std::string ItemTokens(const MParameter* parameter) { return ParamText(parameter->GetValidValues()); }
// Empty text is answered here without splitting, so a parameter without a value list gives zero
// items. "a|b|c" gives three.
std::vector<std::string> Items(const MParameter* parameter) {
  const std::string text = ItemTokens(parameter);
  return text.empty() ? std::vector<std::string>() : MSplitFields(text, '|');
}

int TextWidth(const WUXElement* element, const char* text) {
  int w = 0, h = 0;
  // The width is measured in the element's own context, so the element must exist before this is
  // called.
  WINTextExtent(element, 0, text, &w, &h);
  return w;
}

// The width of twenty digits, which a text field shows at least.
int FieldWidth(const WUXElement* element) { return std::max(50, TextWidth(element, "12345678901234567890")); }

// The widget fills the control area but for a margin of 6; at least 50
// wide and, when it takes the height too, 10 high.
void FillControlArea(WUXElement* widget, const WUXArea* area, bool height) {
  // Place may come when the widget is not built yet or was dropped by Reset, and then there is
  // nothing to size.
  if (!widget || !area) return;
  // The widget's own offset counts against the width: a client width of 300 with offset 0 gives
  // 294, while 40 would give 34 and is raised to 50.
  const int width = std::max(50, area->GetClientXSize() - widget->GetXOff() - 6);
  if (height)
    widget->Size(wuxXSize, width, wuxYSize, std::max(10, area->GetClientYSize() - widget->GetYOff() - 6), wuxEnd);
  else
    widget->Size(wuxXSize, width, wuxEnd);
}

// Whether the text begins with the word, any case.
bool Begins(const char* text, const char* word) { return strncasecmp(ParamText(text), word, std::strlen(word)) == 0; }

// An import menu other than "Local" or an exported one keeps the widget
// insensitive.
void ApplyImportSensitivity(WUXElement* menu, const std::function<void(int)>& set) {
  set(1);
  // The menu text is compared by its beginning, so whatever follows "Exported:" or "Local" does
  // not matter. A missing menu text matches neither and makes the widget insensitive. The setter
  // comes in as a function so that check box, radio group and combo box share one rule.
  if (!Begins(menu->GetText(), "Exported:") && !Begins(menu->GetText(), "Local")) set(0);
}

// The cast is unchecked. It holds because the callbacks here are registered with the control
// itself as user data; a callback registered with anything else would read a wrong object.
template <class T>
T* Control(XOMEvent* event) {
  return static_cast<T*>(event->GetUserData());
}

}  // namespace

// ---------------------------------------------------------------- common

namespace {

// An exported value that an importer refuses still becomes the value; the
// module's own panel comes up with the others.
void CheckImporters(MBaseMCPParameter* control, const char* text) {
  // This is no veto: nothing is returned, and the callers go on to store the value. Without an
  // application or a module no panel is opened.
  if (control->CheckImportersAccept(text)) return;
  if (ModelApp* app = FindModelApp())
    if (MModule* module = control->GetParameter()->GetModule()) app->OpenModuleControlPanel(module);
}

}  // namespace

// Links the control to its parameter and at once sends the parameter's change event, so that the
// callback just added brings the current value into the widget. It belongs at the end of Create,
// when the widgets and mainControl_ are set, because that callback leads to Update.
void MPlainMCPParameter::FollowParameter() {
  MParameter* parameter = GetParameter();
  parameter->AddCallback(MValueChangedEvent::Code, ParameterValueChangedCB, EvImmediate, nullptr, this);
  parameter->SendEvent(new MValueChangedEvent(parameter));
}

// The way from parameter to widget: the parameter's value is copied into the control first, and
// Update then shows it. Without a panel window the event is dropped, which is why some Create
// methods call Update themselves before FollowParameter.
void MPlainMCPParameter::ParameterValueChangedCB(XOMEvent* event) {
  auto* control = Control<MPlainMCPParameter>(event);
  if (!control->HasPanelWindow(0)) return;
  control->SetValue(control->GetParameter()->GetValue());
  control->Update(control->GetUpdateElement());
}

// The way from widget to control, shared by the controls whose value is simply the text of their
// element. SetValue takes the text first, then listeners of the control hear of it, and the local
// value follows only while a local import is shown.
void MPlainMCPParameter::TakeElementText(WUXElement* element) {
  SetPanelModified();
  ValidateValue(element);
  // The text is read after ValidateValue has had the element, so whatever text it leaves there is
  // the one taken. The copy stays the same through SetValue and the event, even if a listener
  // changes the element meanwhile.
  const std::string text = ParamText(element->GetText());
  SetValue(text.c_str());
  SendEvent(new MValueChangedEvent(this));
  if (ShowsLocalImport()) SetLocalValue(text.c_str());
}

// Unlike ControlChangedCB this ignores changes that come while there is no panel window.
void MPlainMCPParameter::TextFieldCB(XOMEvent* event) {
  auto* control = Control<MPlainMCPParameter>(event);
  if (!control->HasPanelWindow(0)) return;
  DebugOver(0, "<MTextFieldMCPParameter::TextFieldCB>\n");
  control->TakeElementText(control->mainControl_);
}

// Text block, option menu and list use this one callback, since mainControl_ tells it which
// element to read.
void MPlainMCPParameter::ControlChangedCB(XOMEvent* event) {
  auto* control = Control<MPlainMCPParameter>(event);
  DebugOver(0, "<%s::ControlChangedCB>\n", control->GetClassName());
  if (control->mainControl_) control->TakeElementText(control->mainControl_);
}

// ---------------------------------------------------------------- text field

void MTextFieldMCPParameter::Create(WUXParent* parent, int index) {
  // The base goes first, and CreateControlArea then provides controlArea_, the parent of the
  // widgets made below. The other Create methods keep the same order.
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  MStaticParameter* sp = GetParameter()->GetDefinition();
  field_ = new WUXTextField(controlArea_, "TF", wuxResizable, int{WUXOHorizontal}, wuxHintText, sp->GetHintText(),
                            wuxText, Shown(value_), wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // The value of an output parameter is shown but can't be typed over.
  field_->SetEditable(IsOutput() ? 0 : 1);
  // The size is set after construction because FieldWidth measures its digits with the field
  // itself.
  field_->Size(wuxXSize, FieldWidth(field_), wuxEnd);
  Watch(field_)->AddCallback(WUXValueChangedEvent::Code, TextFieldCB, EvImmediate, nullptr, this);
  // TextFieldCB passes mainControl_ on without a check, so it must be set before FollowParameter
  // sends its event.
  mainControl_ = field_;
  FollowParameter();
}

// The pointer is only forgotten, not deleted, as the element belongs to its parent in the page.
// Clearing it lets later calls see that there is no widget. The other Reset methods follow the
// same pattern.
void MTextFieldMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  field_ = nullptr;
}

// ---------------------------------------------------------------- text block

MTextBlockMCPParameter::MTextBlockMCPParameter(MParameter* parameter) : MPlainMCPParameter(parameter) {
  // Goes together with Place, which fits the block to the height of the control area as well as to
  // its width.
  stretchVertically_ = 1;
}

void MTextBlockMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  block_ =
      new WUXTextBlock(controlArea_, "TB", wuxWidthInChars, 31, wuxHeightInChars, 5, wuxHasScrollBar, int{WUXOBoth},
                       wuxHintText, GetParameter()->GetDefinition()->GetHintText(), wuxText, Shown(value_),
                       wuxIsEditable, IsOutput() ? 0 : 1, wuxResizable, int{WUXOBoth}, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // The callback is added after the first text went in with the constructor, so that text isn't
  // taken for typing.
  Watch(block_)->AddCallback(WUXValueChangedEvent::Code, ControlChangedCB, EvImmediate, nullptr, this);
  mainControl_ = block_;
  FollowParameter();
}

void MTextBlockMCPParameter::Place() {
  // The base places first, so that the area's size read by FillControlArea is the one after that
  // step.
  MBaseMCPParameter::Place();
  FillControlArea(block_, controlArea_, true);
}

void MTextBlockMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  block_ = nullptr;
}

// ---------------------------------------------------------------- label

void MLabelMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  const char* text = Shown(value_);
  // One character more than the text is asked for: "abc" gives a width of 4, and an empty value,
  // shown as one blank, gives 2.
  label_ = new WUXLabel(controlArea_, "Label", wuxText, text, wuxWidthInChars, static_cast<int>(std::strlen(text)) + 1,
                        wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // No change callback is added, since a label takes no input; the value only flows from the
  // parameter to the label.
  mainControl_ = label_;
  FollowParameter();
}

// Only the width is fitted; the label keeps its height.
void MLabelMCPParameter::Place() {
  MBaseMCPParameter::Place();
  FillControlArea(label_, controlArea_, false);
}

void MLabelMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  label_ = nullptr;
}

// ---------------------------------------------------------------- option menu

void MOptionMenuMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  // The string is held in a local so that its characters last through the constructor call. The
  // menu gets its items here once; the combo box, in contrast, follows later changes of the value
  // list through ValueListChangedCB.
  const std::string tokens = ItemTokens(GetParameter());
  menu_ = new WUXOptionMenu(controlArea_, "OM", wuxTokenString, tokens.c_str(), wuxResizable, int{WUXOHorizontal},
                            wuxXOff, 0, wuxYOff, 0, wuxEnd);
  menu_->SetText(Shown(value_), 0);
  // Added after the first SetText, so that showing the stored value doesn't come back as a choice
  // of the user.
  Watch(menu_)->AddCallback(WUXValueChangedEvent::Code, ControlChangedCB, EvImmediate, nullptr, this);
  mainControl_ = menu_;
  FollowParameter();
}

void MOptionMenuMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  menu_ = nullptr;
}

// ---------------------------------------------------------------- list

MListMCPParameter::MListMCPParameter(MParameter* parameter) : MPlainMCPParameter(parameter) { stretchVertically_ = 1; }

void MListMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  const std::string tokens = ItemTokens(GetParameter());
  // The list shows at most five rows and scrolls beyond that: 12 items give 5, 3 items give 3.
  // With no items rows_ is 0, and the height below is still at least 1.
  rows_ = std::min(5, static_cast<int>(Items(GetParameter()).size()));
  list_ = new WUXList(controlArea_, "List", wuxTokenString, tokens.c_str(), wuxHasScrollBar, int{WUXOBoth},
                      wuxWidthInChars, 20, wuxHeightInChars, std::max(1, rows_), wuxResizable, int{WUXOBoth}, wuxXOff,
                      0, wuxYOff, 0, wuxEnd);
  list_->SetText(Shown(value_), 0);
  Watch(list_)->AddCallback(WUXValueChangedEvent::Code, ControlChangedCB, EvImmediate, nullptr, this);
  mainControl_ = list_;
  FollowParameter();
}

void MListMCPParameter::Place() {
  MBaseMCPParameter::Place();
  // The height given to the constructor is only a start; here the list grows to fill the area.
  FillControlArea(list_, controlArea_, true);
}

void MListMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  list_ = nullptr;
}

// ---------------------------------------------------------------- check box

void MCheckBoxMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  box_ = new WUXCheckBox(controlArea_, "CB", wuxText, "", wuxXSize, 31, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // Any number other than zero counts as pressed. Text that doesn't begin with a number, and empty
  // text, reads as 0 and leaves the box open.
  box_->SetPressed(std::atoi(value_.c_str()) != 0, 0);
  Watch(box_)->AddCallback(WUXSelectEvent::Code, CheckBoxCB, EvImmediate, nullptr, this);
  mainControl_ = box_;
  FollowParameter();
}

// The box has no text of its own to read, so its state is turned into "1" or "0" and handled here
// instead of in TakeElementText.
void MCheckBoxMCPParameter::CheckBoxCB(XOMEvent* event) {
  auto* control = Control<MCheckBoxMCPParameter>(event);
  if (!control->box_) return;
  const char* text = control->box_->GetPressed() ? "1" : "0";
  control->SetPanelModified();
  // The check comes before anything is stored, so a refused click leaves the control's value, its
  // listeners and the local value as they were.
  if (!control->IsValueValid(text)) {
    // The box goes back to what the parameter holds.
    control->box_->SetPressed(control->GetParameter()->GetIntValue() != 0, 0);
    control->ReportInvalidValue(text);
    return;
  }
  CheckImporters(control, text);
  control->SetValue(text);
  control->SendEvent(new MValueChangedEvent(control));
  if (control->ShowsLocalImport()) control->SetLocalValue(text);
}

// The element passed in is not used; the box is set from the stored values. With an import menu
// the local value is shown while a local import is chosen, otherwise the value itself, and the
// menu's text decides whether the box can be clicked.
void MCheckBoxMCPParameter::Update(WUXElement*) {
  MBaseMCPParameter::Update(nullptr);
  if (!box_) return;
  WUXElement* menu = GetImportOptionMenu();
  if (!menu) {
    // Without an import menu there is only one value to show, and the sensitivity is left alone.
    box_->SetPressed(std::atoi(value_.c_str()) != 0, 0);
    return;
  }
  box_->SetPressed(std::atoi((ShowsLocalImport() ? localValue_ : value_).c_str()) != 0, 0);
  ApplyImportSensitivity(menu, [this](int flag) { box_->SetSensitive(flag); });
}

void MCheckBoxMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  box_ = nullptr;
}

// ---------------------------------------------------------------- radio

void MRadioControlMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  // The manager only ties the buttons together; the buttons themselves are children of the control
  // area, next to it.
  group_ = new WUXRadioManager(controlArea_, "RM", wuxEnd);
  const std::vector<std::string> items = Items(GetParameter());
  // The list starts with the offsets of the grid and then collects the buttons in item order,
  // which is the order they are laid out in.
  WUXResList grid(wuxXOff, 0, wuxYOff, 0, wuxEnd);
  for (size_t i = 0; i < items.size(); ++i) {
    char name[32];
    // Names count from 1 while items count from 0: the first item gets "Button#1".
    std::snprintf(name, sizeof name, "Button#%d", static_cast<int>(i) + 1);
    auto* button = new WUXRadioButton(controlArea_, name, wuxText, items[i].c_str(), wuxEnd);
    group_->AddRadioButton(button);
    grid.AddPtr(wuxElement, button);
  }
  // An empty value list has no buttons, and the grid call is skipped.
  if (!items.empty()) WUXArrangeGrid(1, static_cast<int>(items.size()), 0, 0, grid);
  // The stored value is selected before the callback is added, so this first selection isn't
  // reported as the user's.
  Select(value_);
  Watch(group_)->AddCallback(WUXValueChangedEvent::Code, RadioCB, EvImmediate, nullptr, this);
  mainControl_ = group_;
  FollowParameter();
}

// Finds the button whose text equals the value, any case. A value that matches none falls back to
// the first button, and of equal texts the last one wins: with "Red|Green|Blue", "green" selects
// index 1 and "Pink" index 0.
void MRadioControlMCPParameter::Select(const std::string& text) {
  if (!group_ || group_->GetRadioButtons().GetCount() == 0) return;
  int chosen = 0;
  const WUXArray& buttons = group_->GetRadioButtons();
  for (int i = 0; i < buttons.GetCount(); ++i)
    if (strcasecmp(ParamText(static_cast<WUXElement*>(buttons[i])->GetText()), text.c_str()) == 0) chosen = i;
  // A selection that already fits is left untouched, which avoids a needless change of the group.
  if (group_->GetSelection() != chosen) group_->SetSelection(chosen, 0, 0);
}

void MRadioControlMCPParameter::RadioCB(XOMEvent* event) {
  auto* control = Control<MRadioControlMCPParameter>(event);
  if (!control->group_) return;
  control->SetPanelModified();
  // As in TakeElementText, the text is read only after the group was validated, so the button
  // selected at that moment counts.
  control->ValidateValue(control->group_);
  const std::string text = ParamText(control->group_->GetText());
  control->SetValue(text.c_str());
  if (control->ShowsLocalImport()) control->SetLocalValue(text.c_str());
}

// Shows the local value or the value by the same rule as the check box, but through Select, so an
// unknown text ends on the first button.
void MRadioControlMCPParameter::Update(WUXElement*) {
  MBaseMCPParameter::Update(nullptr);
  if (!group_) return;
  WUXElement* menu = GetImportOptionMenu();
  if (!menu) {
    Select(value_);
    return;
  }
  Select(ShowsLocalImport() ? localValue_ : value_);
  ApplyImportSensitivity(menu, [this](int flag) { group_->SetSensitive(flag); });
}

void MRadioControlMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  group_ = nullptr;
}

// ---------------------------------------------------------------- slider

double MSliderMCPParameter::SnapValue(double x) const {
  MStaticParameter* sp = GetParameter()->GetDefinition();
  const double minimum = MReadNumber(sp->GetMinimum());
  const double maximum = MReadNumber(sp->GetMaximum());
  const double increment = MReadNumber(sp->GetIncrement());
  // Written as a negation so that a value which is not a number also ends at the minimum, as does
  // any value at or below it.
  if (!(x > minimum)) return minimum;
  // A step of nothing leaves the value where it is, within the limits.
  if (!(increment > 0)) return std::min(x, maximum);
  // Adding a half before floor rounds to the nearest step. With minimum 0, maximum 10 and step 3,
  // a value of 8 gives floor(2.67 + 0.5) = 3 steps, which is 9.
  double v = minimum + increment * std::floor((std::min(x, maximum) - minimum) / increment + 0.5);
  // Rounding up near the end can pass the maximum by at most half a step, so taking off one step
  // is enough. With limits 0 and 10 and step 4, a value of 10 gives 3 steps, 12, and comes back to
  // 8.
  if (v > maximum) v -= increment;
  return v;
}

// The text follows the parameter's value type. An integer parameter drops the fraction towards
// zero, so 7.9 shows as 7 and -2.5 as -2. A type other than the three handled gives empty text,
// and the label then shows only " = ".
std::string MSliderMCPParameter::DisplayText(double value) const {
  switch (GetParameter()->GetDefinition()->GetValueType()) {
    case kMInt: {
      char text[32];
      std::snprintf(text, sizeof text, "%d", static_cast<int>(std::trunc(value)));
      return text;
    }
    case kMFloat:
      return MFormatNumber("%f", value);
    case kMDouble:
      return MFormatNumber("%.13f", value);
    default:
      return "";
  }
}

void MSliderMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  MStaticParameter* sp = GetParameter()->GetDefinition();
  slider_ =
      new WUXSlider(controlArea_, "S", wuxMin, MReadNumber(sp->GetMinimum()), wuxMax, MReadNumber(sp->GetMaximum()),
                    wuxClickInc, MReadNumber(sp->GetIncrement()), wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // The label shows the snapped value, not the raw text. Its width leaves six characters more than
  // this first text, since later values can be longer: " = 5" has 4 characters and gets a width of
  // 10.
  const std::string shown = " = " + DisplayText(SnapValue(MReadNumber(value_.c_str())));
  label_ = new WUXLabel(controlArea_, "SliderL", wuxText, shown.c_str(), wuxWidthInChars,
                        static_cast<int>(shown.size()) + 6, wuxLeftAttach, slider_, wuxVerCenter, slider_, wuxEnd);
  Watch(slider_)->AddCallback(WUXValueChangedEvent::Code, SliderCB, EvImmediate, nullptr, this);
  mainControl_ = slider_;
  // Sets slider and label even when there is no panel window, in which case the event from
  // FollowParameter would be dropped.
  Update(nullptr);
  FollowParameter();
}

// Moves the slider and its label from code. While moving_ is set SliderCB returns at once, so the
// move isn't taken for the user's. Both widgets must exist; Update checks that before calling.
void MSliderMCPParameter::ShowAt(double value) {
  moving_ = 1;
  slider_->SetValue(value, 0);
  label_->SetText((" = " + DisplayText(value)).c_str(), 0);
  moving_ = 0;
}

void MSliderMCPParameter::SliderCB(XOMEvent* event) {
  auto* control = Control<MSliderMCPParameter>(event);
  if (!control->slider_ || control->moving_) return;
  control->SetPanelModified();
  // The slider can stop between two steps, so its position is snapped before it becomes the value.
  const double snapped = control->SnapValue(control->slider_->GetValue());
  // The value is written with fifteen decimals, while the label and the local value take the
  // display form of the value type.
  control->SetValue(MFormatNumber("%.15f", snapped).c_str());
  const std::string shown = control->DisplayText(snapped);
  control->label_->SetText((" = " + shown).c_str(), 0);
  if (control->ShowsLocalImport()) control->SetLocalValue(shown.c_str());
}

// Shows the value and decides which of the two stored texts are rewritten. With an import menu and
// the global parameters shown, value and local value are kept apart; otherwise both become what
// the slider holds.
void MSliderMCPParameter::Update(WUXElement*) {
  MBaseMCPParameter::Update(nullptr);
  if (!slider_ || !label_) return;
  const double value = SnapValue(MReadNumber(value_.c_str()));
  // Both texts go through SnapValue, so a number outside the limits never reaches the slider.
  const double local = SnapValue(MReadNumber(localValue_.c_str()));
  WUXElement* menu = GetImportOptionMenu();
  if (menu && GetTabSet() && GetTabSet()->AreGlobalParamsShown()) {
    const bool isLocal = ShowsLocalImport();
    ShowAt(isLocal ? local : value);
    // The slider can be moved for a local or an exported value; for any other import the value
    // comes from elsewhere and is only shown.
    const int sensitive = isLocal || Begins(menu->GetText(), "Exported:");
    slider_->SetSensitive(sensitive);
    label_->SetSensitive(sensitive);
    // While the local value is on show, the value itself is still brought into its snapped display
    // form.
    if (isLocal) value_ = DisplayText(value);
    return;
  }
  ShowAt(value);
  slider_->SetSensitive(1);
  label_->SetSensitive(1);
  // Read back from the slider after ShowAt, so a stored 12 with limits 0 and 10 and step 1 turns
  // into 10 in both texts.
  value_ = localValue_ = MFormatNumber("%f", slider_->GetValue());
}

void MSliderMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  slider_ = nullptr;
  label_ = nullptr;
}

// ---------------------------------------------------------------- combo box

MComboBoxMCPParameter::~MComboBoxMCPParameter() { DropCombo(); }

// Takes this control's callbacks off before the box is deleted, so that nothing raised by the
// deletion comes back to the control. The pointer is cleared afterwards, which makes a second call
// harmless.
void MComboBoxMCPParameter::DropCombo() {
  if (!combo_) return;
  combo_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  delete combo_;
  combo_ = nullptr;
}

void MComboBoxMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  // Create can run again on the same control; a box left from before goes first, or its callbacks
  // would stay with this control.
  DropCombo();
  combo_ = new MComboBox(controlArea_, 100, 1);
  StringList items = nullptr;
  // The list starts as null and each call returns the list to go on with, so the result has to be
  // assigned. No items leave it null, which the loop below allows for.
  for (const std::string& item : Items(GetParameter())) items = AddStringToList(items, item.c_str());
  combo_->SetPopupMenuList(items);
  int widest = 0;
  for (int i = 0; items && items[i]; ++i) widest = std::max(widest, TextWidth(combo_->GetTextField(), items[i]));
  DestroyStringList(items);
  // The field is as wide as the widest item plus 24, or as twenty digits (at least 100) less the
  // room for the button, whichever is more. With the widest item at 200 and the digits at 140, the
  // first gives 224 and wins.
  const int width = std::max(widest + 24, std::max(100, TextWidth(combo_->GetTextField(), "12345678901234567890")) -
                                              MComboBox::kButtonWidth - 1);
  combo_->GetTextField()->Size(wuxXSize, width, wuxEnd);
  combo_->Place(nullptr, nullptr, nullptr);
  combo_->SetText(value_.c_str());
  // The control's main element is the box's text field, not the box object, as validation works on
  // an element.
  mainControl_ = combo_->GetTextField();
  // The callbacks come after the first SetText, so filling the box isn't taken for typing.
  combo_->AddCallback(MValueChangedEvent::Code, ComboTextFieldCB, EvNormal, nullptr, this);
  combo_->AddCallback(WUXButtonPressEvent::Code, ComboButtonPressCB, EvImmediate, nullptr, this);
  combo_->AddCallback(WUXButtonReleaseEvent::Code, ComboButtonReleaseCB, EvImmediate, nullptr, this);
  combo_->AddCallback(WUXSelectEvent::Code, ComboPopupMenuCB, EvImmediate, nullptr, this);
  // The parameter's change event has two listeners in this control: this one renews the items, and
  // the one added by FollowParameter renews the value. Being added first, it is already in place
  // when FollowParameter sends its event.
  GetParameter()->AddCallback(MValueChangedEvent::Code, ValueListChangedCB, EvImmediate, nullptr, this);
  FollowParameter();
}

// The items are rebuilt from the parameter each time its value changes, but the box gets them only
// if they differ from its own. The list returned by GetItems is just compared and not destroyed
// here; the one built here is.
void MComboBoxMCPParameter::ValueListChangedCB(XOMEvent* event) {
  auto* control = Control<MComboBoxMCPParameter>(event);
  if (!control->combo_) return;
  StringList items = nullptr;
  for (const std::string& item : Items(control->GetParameter())) items = AddStringToList(items, item.c_str());
  StringList now = control->combo_->GetItems();
  if (!StringListsEqual(items, now)) control->combo_->SetPopupMenuList(items);
  DestroyStringList(items);
}

// Between press and release of the button validateOnChange_ is 0. Text changes in that time only
// mark the panel as modified, and the release takes the final text in one go.
void MComboBoxMCPParameter::ComboButtonPressCB(XOMEvent* event) {
  Control<MComboBoxMCPParameter>(event)->validateOnChange_ = 0;
}

void MComboBoxMCPParameter::ComboButtonReleaseCB(XOMEvent* event) {
  auto* control = Control<MComboBoxMCPParameter>(event);
  // Without a press before it the flag is still 1, and there is nothing to catch up on.
  if (control->validateOnChange_) return;
  control->validateOnChange_ = 1;
  control->HandleNewTextFieldValue();
}

// Takes the field's text without ValidateValue, unlike ComboTextFieldCB. combo_ must exist.
void MComboBoxMCPParameter::HandleNewTextFieldValue() {
  SetPanelModified();
  const std::string text = ParamText(combo_->GetText());
  SetValue(text.c_str());
  SendEvent(new MValueChangedEvent(this));
  if (ShowsLocalImport()) SetLocalValue(text.c_str());
}

void MComboBoxMCPParameter::ComboPopupMenuCB(XOMEvent* event) {
  auto* control = Control<MComboBoxMCPParameter>(event);
  if (!control->combo_) return;
  control->SetPanelModified();
  CheckImporters(control, control->combo_->GetText());
  const int chosen = control->combo_->GetSelectedIndex();
  StringList items = control->combo_->GetItems();
  // An index outside the list stores nothing, though the panel is already marked as modified.
  if (chosen < 0 || chosen >= CountStringList(items)) return;
  // Copied because storing the value can lead to ValueListChangedCB, which may replace the box's
  // list while the text is still needed.
  const std::string text = items[chosen];
  control->SetValue(text.c_str());
  control->SendEvent(new MValueChangedEvent(control));
  if (control->ShowsLocalImport()) control->SetLocalValue(text.c_str());
}

void MComboBoxMCPParameter::ComboTextFieldCB(XOMEvent* event) {
  auto* control = Control<MComboBoxMCPParameter>(event);
  if (!control->combo_ || !control->HasPanelWindow(0)) return;
  control->SetPanelModified();
  // While the button is held the text isn't final; ComboButtonReleaseCB takes it afterwards.
  if (!control->validateOnChange_) return;
  control->ValidateValue(control->mainControl_);
  const std::string text = ParamText(control->combo_->GetText());
  control->SetValue(text.c_str());
  control->SendEvent(new MValueChangedEvent(control));
  if (control->ShowsLocalImport()) control->SetLocalValue(text.c_str());
}

void MComboBoxMCPParameter::Update(WUXElement*) {
  MBaseMCPParameter::Update(nullptr);
  if (!combo_) return;
  WUXElement* menu = GetImportOptionMenu();
  // Only a reference to one of the two members, so no text is copied.
  const std::string& shown = menu && ShowsLocalImport() ? localValue_ : value_;
  // Writing only a differing text leaves the field alone when it already shows the value, as it
  // does right after typing.
  if (std::strcmp(ParamText(combo_->GetText()), shown.c_str()) != 0) combo_->SetText(shown.c_str());
  if (menu) ApplyImportSensitivity(menu, [this](int flag) { combo_->SetSensitive(flag); });
}

void MComboBoxMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  // Its elements went with the page; the box object goes now.
  if (combo_) combo_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  combo_ = nullptr;
}

// ---------------------------------------------------------------- table

namespace {

// A choice cell: a small raised drop mark near its right edge, and its
// text in the rest of the cell.
void DrawChoiceCell(WUXDrawContext* dc, int, int, const XOMRect* cell, YXTCell_t* record, int) {
  // The table calls this for drawing and may pass no context or cell.
  if (!dc || !cell) return;
  const XOMColor face(250, 250, 250), dark(12, 12, 12), mid(150, 150, 150), black(0, 0, 0);
  // For a cell at x 100, width 120 and height 20 the mark starts at 205, is 12 wide and 16 high,
  // and ends 3 pixels before the cell's last one. In a very low cell it still keeps a height of 4.
  const int x = cell->x + cell->width - 15, y = cell->y + 2, w = 12, h = std::max(4, cell->height - 4);
  dc->Change(wuxDrawColor, &face, wuxEnd);
  dc->FillRectangle(x, y, w, h);
  dc->Change(wuxDrawColor, &mid, wuxEnd);
  dc->DrawLine(x, y, x + w - 1, y);
  dc->DrawLine(x, y, x, y + h - 1);
  dc->Change(wuxDrawColor, &dark, wuxEnd);
  dc->DrawLine(x, y + h - 1, x + w - 1, y + h - 1);
  dc->DrawLine(x + w - 1, y, x + w - 1, y + h - 1);
  // The text ends before the mark: a width of 120 leaves 104. A cell narrower than 16 gets a text
  // width of 0 rather than a negative one.
  const XOMRect text(cell->x, cell->y, std::max(0, cell->width - 16), cell->height);
  dc->Change(wuxDrawColor, record && record->foreground ? record->foreground : &black, wuxEnd);
  dc->DrawText(&text, 1, record && record->text ? record->text : "");
}

}  // namespace

MTableMCPParameter::MTableMCPParameter(MParameter* parameter) : MPlainMCPParameter(parameter) {
  stretchVertically_ = 1;
}

// Reads the value list as name and values in turn, split at ":", with the values split at "|".
// "A:x|y:B:z" gives row A with x and y and row B with z. A name at the end without values gets an
// empty list, and empty text gives no rows.
std::vector<std::pair<std::string, std::vector<std::string>>> MTableMCPParameter::Rows(const char* valueList) {
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  const std::string text = ParamText(valueList);
  if (text.empty()) return rows;
  const std::vector<std::string> fields = MSplitFields(text, ':');
  for (size_t i = 0; i < fields.size(); i += 2)
    rows.emplace_back(fields[i], i + 1 < fields.size() ? MSplitFields(fields[i + 1], '|') : std::vector<std::string>());
  return rows;
}

void MTableMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  table_ = new YXTTable(controlArea_, "TableTBL", wuxXSize, 240, wuxYSize, 120, wuxResizable, int{WUXOBoth},
                        YXTResColumns, 2, YXTResRows, 3, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // The colour is a local of this method, handed over by address for the default cell values.
  const XOMColor black(0, 0, 0);
  table_->SetDefaultCellValues(wuxJustify, 1, wuxForeground, &black, wuxEnd);
  table_->SetContainerMode(1);
  table_->ShowHeadings(1, 1);
  // Column -1 is the heading column; 0 and 1 are the layer and field columns. Row -1 is the
  // heading row in the same way.
  table_->SetWidth(-1, 90);
  table_->SetWidth(0, 120);
  table_->SetWidth(1, 120);
  // Typed cells come through the table's change event, while the drop mark needs the raw button
  // presses, which the table's pixmap reports. If the table has no pixmap, the choices can't be
  // popped up.
  Watch(table_)->AddCallback(YXTCellChangeEvent::Code, TableCellChangeCB, EvImmediate, nullptr, this);
  if (WUXPixmap* pixmap = table_->GetPixmap())
    Watch(pixmap)->AddCallback(WUXButtonPressEvent::Code, TablePressCB, EvImmediate, nullptr, this);
  mainControl_ = table_;
  // Fills the rows even when no panel window exists yet and the event sent by FollowParameter is
  // ignored.
  Update(nullptr);
  FollowParameter();
}

void MTableMCPParameter::FillTable() {
  if (!table_) return;
  // The value list text describes the rows; the local value keeps it.
  localValue_ = ParamText(GetParameter()->GetValidValues());
  const auto rows = Rows(localValue_.c_str());
  // Writing cells can raise the table's change event; TableCellChangeCB returns while this flag is
  // set, so filling isn't taken for user input.
  filling_ = 1;
  // The table is resized only when the number of rows has changed. With 5 rows it shows 2 and
  // scrolls, and with none it still keeps the height of one.
  if (table_->GetRows() != static_cast<int>(rows.size())) {
    // The element shows the heading column, the first column and at most
    // two rows; the others scroll.
    table_->SetSize(2, static_cast<int>(rows.size()));
    table_->ResizeInNumberOfCells(2, std::max(1, std::min<int>(2, static_cast<int>(rows.size()))));
  }
  const XOMColor blue(0, 0, 255);
  table_->SetCellValues(-1, -1, wuxText, "Layer Numbers", wuxEnd);
  table_->SetCellValues(0, -1, wuxText, "Layer Name", wuxEnd);
  table_->SetCellValues(1, -1, wuxText, "Field Name", wuxEnd);
  for (size_t i = 0; i < rows.size(); ++i) {
    char heading[32];
    // The shown numbers count from 0, like the rows of the table.
    std::snprintf(heading, sizeof heading, "    %d     ", static_cast<int>(i));
    const int row = static_cast<int>(i);
    table_->SetCellValues(-1, row, wuxText, heading, wuxEnd);
    table_->SetCellValues(0, row, wuxText, rows[i].first.c_str(), wuxForeground, &blue, wuxJustify, 1, wuxEnd);
    // The cell starts with the first of the row's choices; the popup offers the whole list.
    const char* first = rows[i].second.empty() ? "" : rows[i].second[0].c_str();
    // The draw function goes in as an untyped pointer, so the compiler can't check it: the
    // signature of DrawChoiceCell must stay the one the table calls.
    table_->SetCellValues(1, row, wuxText, first, wuxForeground, &blue, wuxJustify, 1, YXTResCellDrawFunction,
                          reinterpret_cast<void*>(DrawChoiceCell), wuxEnd);
  }
  filling_ = 0;
}

void MTableMCPParameter::Place() {
  MBaseMCPParameter::Place();
  FillControlArea(table_, controlArea_, true);
}

// Typed cells and popup choices both end here. The text of the one cell becomes the value of the
// whole parameter.
void MTableMCPParameter::TakeCellText(int column, int row, const char* text) {
  DebugOver(0, "Text in Col: %d Row %d has changed to %s\n", column, row, ParamText(text));
  // Checked before the panel is marked as modified, so a refused text changes nothing but the
  // cell. The cell gets the parameter's value back, under filling_, so that this write isn't
  // handled as another change.
  if (!IsValueValid(text)) {
    filling_ = 1;
    table_->SetCellValues(column, row, wuxText, GetParameter()->GetValue(), wuxEnd);
    filling_ = 0;
    ReportInvalidValue(text);
    return;
  }
  SetPanelModified();
  CheckImporters(this, text);
  SetValue(text);
  SendEvent(new MValueChangedEvent(this));
  if (ShowsLocalImport()) SetLocalValue(text);
}

void MTableMCPParameter::TableCellChangeCB(XOMEvent* event) {
  auto* control = Control<MTableMCPParameter>(event);
  if (!control->table_ || control->filling_) return;
  // The event carries the cell in a rectangle: x is the column, y the row.
  const XOMRect& at = static_cast<XOMRectEvent*>(event)->rect;
  YXTCell_t* cell = control->table_->GetYXTCell(at.x, at.y);
  control->TakeCellText(at.x, at.y, cell ? cell->text : nullptr);
}

void MTableMCPParameter::OpenRowPopup(int row, int x, int y) {
  // The choices are parsed from localValue_, into which FillTable puts the value list text.
  const auto rows = Rows(localValue_.c_str());
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  WUXWindow* window = table_->GetWindow();
  if (!window) return;
  // The popup of an earlier press is destroyed before a new one is built, so at most one is held.
  if (popup_) popup_->Destroy();
  popup_ = new WUXPopupItem(window, "Popup", wuxEnd);
  // The popup items know only their text; TablePopupCB needs this row to find the cell.
  popupRow_ = row;
  for (size_t i = 0; i < rows[row].second.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Popup%d", static_cast<int>(i) + 1);
    auto* item = new WUXPopupItem(popup_, name, wuxText, rows[row].second[i].c_str(), wuxEnd);
    item->AddCallback(WUXSelectEvent::Code, TablePopupCB, EvImmediate, nullptr, this);
  }
  popup_->Popup(x, y, 1);
}

void MTableMCPParameter::TablePressCB(XOMEvent* event) {
  auto* control = Control<MTableMCPParameter>(event);
  auto* press = static_cast<WUXButtonEvent*>(event);
  if (!control->table_ || press->GetButton() != 1) return;
  int column = -1, row = -1;
  // Only the field column has choices; presses on the headings, on other columns or outside the
  // cells open nothing.
  if (!control->table_->ScreenToCell(event, &column, &row) || column != 1 || row < 0) return;
  control->OpenRowPopup(row, press->x, press->y);
}

// Writes the choice under filling_, which keeps TableCellChangeCB out, and then calls TakeCellText
// directly, so the choice is handled once. If the text is refused, TakeCellText overwrites the
// cell again, and the draw at the end shows the result either way.
void MTableMCPParameter::TablePopupCB(XOMEvent* event) {
  auto* control = Control<MTableMCPParameter>(event);
  auto* item = static_cast<WUXElement*>(event->GetSource());
  if (!control->table_ || !item || control->popupRow_ < 0) return;
  // The chosen value shows in its row and becomes the value.
  const std::string text = ParamText(item->GetText());
  control->filling_ = 1;
  control->table_->SetCellValues(1, control->popupRow_, wuxText, text.c_str(), wuxEnd);
  control->filling_ = 0;
  control->TakeCellText(1, control->popupRow_, text.c_str());
  control->table_->Draw(1);
}

// Rebuilds the rows from the parameter's value list each time rather than changing single cells.
void MTableMCPParameter::Update(WUXElement*) {
  MBaseMCPParameter::Update(nullptr);
  FillTable();
  if (table_) table_->Draw(0);
}

void MTableMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  table_ = nullptr;
  popup_ = nullptr;
  // With -1 a late event from a popup item is ignored by TablePopupCB.
  popupRow_ = -1;
}

// ---------------------------------------------------------------- format selector

namespace {

// The row count is fixed for table creation, clearing and filling alike; a format with more than
// 24 kinds shows only the first 24.
const int kFormatColumns = 3, kFormatRows = 24;

// A check mark filled in the cell's colour.
void DrawPortMark(WUXDrawContext* dc, int, int, const XOMRect* cell, YXTCell_t* record, int) {
  if (!dc || !cell) return;
  // The mark scales with the shorter side of the cell and is centred across it. For a 40 by 20
  // cell at 0, 0 the scale is 20 and x0 is 7, giving the points (7,8), (15,20), (31,-1), (15,13)
  // and back to (7,8). The first point is repeated to close the outline.
  const double s = std::min(cell->width, cell->height);
  const double x0 = cell->x + (cell->width - 1.3 * s) / 2, y = cell->y;
  WUXPoint points[] = {{static_cast<int>(x0), static_cast<int>(y + 0.43 * s)},
                       {static_cast<int>(x0 + 0.4 * s), static_cast<int>(y + s)},
                       {static_cast<int>(x0 + 1.2 * s), static_cast<int>(y - 1)},
                       {static_cast<int>(x0 + 0.4 * s), static_cast<int>(y + 0.67 * s)},
                       {static_cast<int>(x0), static_cast<int>(y + 0.43 * s)}};
  const XOMColor black(0, 0, 0);
  dc->Change(wuxDrawColor, record && record->foreground ? record->foreground : &black, wuxEnd);
  dc->FillPolygon(points, 5);
}

}  // namespace

MFormatSelectorMCPParameter::MFormatSelectorMCPParameter(MParameter* parameter) : MPlainMCPParameter(parameter) {
  // Reset sets the layout mode again after the base's Reset, so the two places have to agree.
  layoutMode_ = 1;
  stretchHorizontally_ = 1;
}

void MFormatSelectorMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  chooser_ = new YXTFormatComboSelector(controlArea_, "FormatChooserA", static_cast<const char*>(nullptr));
  chooser_->Place(wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // The stored value goes into the chooser before anything reads the chooser back. Update derives
  // the value from the chooser, so without this step the stored format would be lost.
  SetFormatSelection(value_);
  table_ =
      new YXTTable(controlArea_, "FormatTable", wuxXSize, 350, wuxYSize, 120, YXTResColumns, kFormatColumns, YXTResRows,
                   kFormatRows, wuxTopAttach, chooser_, wuxYOff, 2 * WUGetSpacing(), wuxLeftFlush, 0, wuxEnd);
  table_->ShowHeadings(1, 0);
  table_->SetContainerMode(1);
  table_->SetWidth(1, 200);
  const XOMColor blue(0, 0, 255);
  const char* headings[] = {"@MFormatSelector-Ports:Ports", "@FormatSelector-allow:Allowed Layers",
                            "@FormatSelector-numbers:Numbers"};
  for (int c = 0; c < kFormatColumns; ++c)
    table_->SetCellValues(c, -1, wuxText, NLSLookup(headings[c]), wuxForeground, &blue, wuxEnd);
  mainControl_ = chooser_;
  // Needs table_ and the chooser's format, so it comes after both are set up.
  FillFormatTable(chooser_->GetFormatIndex());
  Watch(chooser_)->AddCallback(WUXValueChangedEvent::Code, ChooserChangedCB, EvImmediate, nullptr, this);
  FollowParameter();
}

// Splits the value into a format number and its options: "5|fast" selects format 5 with options
// "fast", and "5" has none. Empty text means format 3. Parts after a second "|" are not kept.
void MFormatSelectorMCPParameter::SetFormatSelection(const std::string& text) {
  if (!chooser_) return;
  const std::vector<std::string> fields = MSplitFields(text, '|');
  const int format = text.empty() ? 3 : std::atoi(fields[0].c_str());
  // Selecting from code may report a change; ChooserChangedCB returns while this is set.
  updating_ = 1;
  chooser_->SelectFormat(format);
  updating_ = 0;
  options_ = fields.size() > 1 ? fields[1] : "";
  // The options are remembered with their format, so that Update can tell whether they still
  // apply.
  optionsFormat_ = format;
}

void MFormatSelectorMCPParameter::FillFormatTable(int format) {
  if (!table_) return;
  // Cleared first, as the new format may have fewer kinds and the old rows and marks would stay.
  table_->ClearCell(0, 0, kFormatColumns, kFormatRows);
  StringList names = GetParameter()->GetFormatKindNames(format);
  MModule* module = GetParameter()->GetModule();
  // Only the module's first port area is looked at. Without a module or ports the kind names still
  // appear, just without marks.
  MPortArea* ports = module ? module->GetPortAreaAt(0) : nullptr;
  const XOMColor black(0, 0, 0);
  for (int i = 0; names && names[i] && i < kFormatRows; ++i) {
    table_->SetCellValues(1, i, wuxText, NLSLookup(names[i]), wuxEnd);
    // The code is asked for by row alone, after the names were asked for with the format, so names
    // and codes go together by their index. A row is marked if at least one port has that type.
    const int code = GetParameter()->GetFormatKindCode(i);
    for (int p = 0; ports && p < ports->GetPortCount(); ++p)
      if (ports->GetPort(p)->GetType() == code)
        table_->SetCellValues(0, i, YXTResCellDrawFunction, reinterpret_cast<void*>(DrawPortMark), wuxForeground,
                              &black, wuxEnd);
  }
  DestroyStringList(names);
  table_->Draw(0);
}

void MFormatSelectorMCPParameter::Place() {
  MBaseMCPParameter::Place();
  if (!chooser_ || !controlArea_) return;
  // The width follows the area, at least 50, and the chooser keeps its own height.
  chooser_->Resize(std::max(50, controlArea_->GetClientXSize() - chooser_->GetXOff() - 6), chooser_->GetYSize());
}

void MFormatSelectorMCPParameter::ChooserChangedCB(XOMEvent* event) {
  auto* control = Control<MFormatSelectorMCPParameter>(event);
  if (control->updating_) return;
  control->SetPanelModified();
  // Update comes before the event because it builds the new value from the chooser; listeners then
  // read the current one.
  control->Update(nullptr);
  control->SendEvent(new MValueChangedEvent(control));
}

// Here the chooser is the source: value_ and localValue_ are both rewritten from its format and
// options, and the table follows the format.
void MFormatSelectorMCPParameter::Update(WUXElement*) {
  MBaseMCPParameter::Update(nullptr);
  if (!chooser_) return;
  const int format = chooser_->GetFormatIndex();
  std::string options = chooser_->GetOptions();
  // Options given with the value stay while their format is chosen.
  if (options.empty() && format == optionsFormat_) options = options_;
  char number[16];
  std::snprintf(number, sizeof number, "%d", format);
  // Writes the form that SetFormatSelection reads: format 5 with "fast" gives "5|fast", and
  // without options just "5".
  value_ = localValue_ = options.empty() ? std::string(number) : std::string(number) + "|" + options;
  FillFormatTable(format);
}

void MFormatSelectorMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  layoutMode_ = 1;
  chooser_ = nullptr;
  table_ = nullptr;
}

// ---------------------------------------------------------------- file selector

MFileSelectorMCPParameter::MFileSelectorMCPParameter(MParameter* parameter) : MPlainMCPParameter(parameter) {
  layoutMode_ = 1;
  stretchHorizontally_ = 1;
}

MFileSelectorMCPParameter::~MFileSelectorMCPParameter() {
  // The selector is a child of the panel's window and can outlive this control, so a later choice
  // must not reach the deleted control.
  if (selector_) selector_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
}

// Tells reading, writing and appending apart; TakeFileName chooses its checks by this.
int MFileSelectorMCPParameter::ControlType() const { return GetParameter()->GetDefinition()->GetControlType(); }

void MFileSelectorMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  button_ = new WUXButton(controlArea_, "FileSelectorB", wuxText, "Select ...", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  Watch(button_)->AddCallback(WUXSelectEvent::Code, SelectButtonCB, EvImmediate, nullptr, this);
  field_ =
      new WUXTextField(controlArea_, "FileSelectorTF", wuxXSize, 300, wuxLeftAttach, button_, wuxVerCenter, button_,
                       wuxRightStretch, 0, wuxResizable, int{WUXOHorizontal}, wuxText, Shown(value_), wuxEnd);
  mainControl_ = field_;
  // Both Enter and a change of the text lead to FileNameCB, which sorts out the double report.
  Watch(field_)->AddCallback(WUXSelectEvent::Code, FileNameCB, EvImmediate, nullptr, this);
  Watch(field_)->AddCallback(WUXValueChangedEvent::Code, FileNameCB, EvImmediate, nullptr, this);
  // Adds the callback itself instead of using FollowParameter, so no change event is sent during
  // creation; the field already got its first text from the constructor.
  GetParameter()->AddCallback(MValueChangedEvent::Code, ParameterValueChangedCB, EvImmediate, nullptr, this);
  Place();
}

void MFileSelectorMCPParameter::Place() {
  MBaseMCPParameter::Place();
  FillControlArea(field_, controlArea_, false);
}

void MFileSelectorMCPParameter::AdjustSensitivity() {
  // Without a parameter area the button and the field are sensitive.
  const int flag = parameterArea_ ? parameterArea_->IsSensitive() : 1;
  if (button_) button_->SetSensitive(flag);
  if (field_) field_->SetSensitive(flag);
}

void MFileSelectorMCPParameter::SelectButtonCB(XOMEvent* event) {
  auto* control = Control<MFileSelectorMCPParameter>(event);
  MModuleControlPanel* panel = control->GetPanel();
  WUXWindow* window = panel ? panel->GetWindow() : nullptr;
  if (!window) return;
  // The selector is built at the first press and then reused until Reset forgets it.
  if (!control->selector_) {
    // Static because the selector keeps it as callback data, which is used long after this method
    // has returned.
    static char topic[] = "COMMONUTILS_FILESELECTION";
    control->selector_ = new WUXFileSelector(window, "MCPFileSelectFS", wuxTitle, "@SelectFile:Select File",
                                             wuxFileMask, "*.*", wuxCallbackCode, WUXHelpEvent::Code,
                                             wuxCallbackFunction, WUHelpTopicCB, wuxCallbackData, topic, wuxEnd);
    control->selector_->AddCallback(WUXSelectEvent::Code, FileSelectedCB, EvImmediate, nullptr, control);
  }
  control->selector_->Popup(0, static_cast<const WUXArray*>(nullptr));
}

namespace {

// The directory part of a name, "/" and "\" both separating.
std::string DirectoryOf(const std::string& name) {
  // "dir/a.img" gives "dir" and "a.img" gives empty text. When the only separator comes first, as
  // in "/a.img", it is kept, so the result is "/" and not empty.
  const size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : name.substr(0, cut == 0 ? 1 : cut);
}

bool IsDirectory(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ExistsOnDisk(const std::string& name) {
  struct stat st;
  // Counts anything that stat finds except a directory; an empty name never exists.
  return !name.empty() && stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Whether the data access layer can read it, its errors kept quiet.
bool Readable(const std::string& name) {
  // The former setting is put back right after the attempt, before the result is looked at, so it
  // is restored on success and failure alike.
  const int former = IMPFatal(0);
  FILE* fp = GDBOpen(name.c_str(), "r");
  IMPFatal(former);
  if (!fp) return false;
  GDBClose(fp);
  return true;
}

std::string ShortName(const std::string& name) {
  // Keeps the end of the name, where the file itself stands. Longer names become three dots and
  // the last 29 characters, 32 in all.
  return name.size() > 32 ? "..." + name.substr(name.size() - 29) : name;
}

}  // namespace

void MFileSelectorMCPParameter::FileNameCB(XOMEvent* event) {
  auto* control = Control<MFileSelectorMCPParameter>(event);
  // checking_ is set while TakeFileName asks its questions; events of the field in that time are
  // not handled again.
  if (!control->field_ || !control->HasPanelWindow(0) || control->checking_) return;
  // The field reports its Enter and its change: the same name is taken once.
  // An empty field shows one blank, which typing goes after: blanks
  // around a typed name are never part of it.
  std::string name = ParamText(control->field_->GetText());
  const size_t first = name.find_first_not_of(" \t");
  name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
  // Only a change event with an unchanged name is dropped. Enter on the same name goes through the
  // checks again.
  if (name == control->value_ && event->GetCode() == WUXValueChangedEvent::Code) return;
  control->TakeFileName(name, true);
}

void MFileSelectorMCPParameter::FileSelectedCB(XOMEvent* event) {
  auto* control = Control<MFileSelectorMCPParameter>(event);
  if (!control->selector_) return;
  control->TakeFileName(ParamText(control->selector_->GetText()), false);
}

// Takes a name from the field (typed) or from the selector, checks it against the control type,
// and then stores it. A refused name either ends the method early or goes on as an empty name,
// which is stored like any other.
void MFileSelectorMCPParameter::TakeFileName(std::string name, bool typed) {
  SetPanelModified();
  const int type = ControlType();
  const std::string directory = DirectoryOf(name);
  // Only a control for reading asks for an existing file, and an empty name is allowed. A
  // directory that doesn't exist settles it without opening anything. Otherwise the name is
  // missing only if it can neither be opened nor found on disk, so a file that exists but can't be
  // read still passes.
  const bool missing = type == kMFileSelectorRead && !name.empty() &&
                       ((!directory.empty() && !IsDirectory(directory)) || (!Readable(name) && !ExistsOnDisk(name)));
  const bool exists = ExistsOnDisk(name);
  checking_ = 1;
  if (missing) {
    const std::string text =
        "File " + ShortName(name) + " \n" + NLSLookup("@MBaseMCPParameter-AcceptParameterValue:doesn't exist!");
    PopupWarning(text.c_str(), nullptr);
    // A bad choice in the selector leaves the stored value alone and just clears the selector; the
    // flag must be reset before this early return. A typed bad name goes on as empty and replaces
    // the value.
    if (!typed) {
      selector_->SetText("", 0);
      checking_ = 0;
      return;
    }
    name.clear();
  } else if (exists && (type == kMFileSelectorWrite || (typed && type == kMFileSelectorAppend))) {
    // Writing asks for leave with typed and selected names alike. Appending to an existing file
    // asks nothing, and only a typed name gets this far.
    if (type == kMFileSelectorWrite) {
      const std::string question = ShortName(name) + " Exists! Do you want to overwrite ?";
      // Nothing is deleted before the module writes: the run replaces it.
      if (PopupQuestion(question.c_str(), "YES", "NO", nullptr) != 1) {
        if (typed)
          field_->SetText("", 0);
        else
          selector_->SetText("", 0);
        // After NO the method still goes on, and the empty name becomes the value.
        name.clear();
      }
    } else if (MMegaTab* set = GetTabSet()) {
      // The output format follows the format the existing file opens with.
      auto* format = dynamic_cast<MFormatSelectorMCPParameter*>(set->FindParameterControl("OutputFormat"));
      // The format control may be absent from the tab set, or present without its chooser.
      if (format && format->GetChooser()) {
        // The chooser may pick another format for the file, and only then is the format control's
        // value and table renewed.
        const int before = format->GetChooser()->GetFormatIndex();
        format->GetChooser()->SetFileName(name.c_str());
        if (format->GetChooser()->GetFormatIndex() != before) format->Update(nullptr);
      }
    }
  }
  checking_ = 0;
  SetValue(name.c_str());
  SendEvent(new MValueChangedEvent(this));
  // A name from the selector isn't in the field yet, and an empty one has to show as a blank. A
  // typed name that was accepted is already there.
  if (!typed || name.empty()) field_->SetText(Shown(name), 0);
  if (ShowsLocalImport()) SetLocalValue(name.c_str());
  // Sent after the value is stored, so a listener that reads the control gets the new name.
  if (type == kMFileSelectorRead) SendEvent(new WFileChangeEvent(this));
}

void MFileSelectorMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  layoutMode_ = 1;
  button_ = nullptr;
  field_ = nullptr;
  // The callbacks go before the pointer is forgotten, as the selector could otherwise still report
  // to this control. The next press of the button builds a new one.
  if (selector_) selector_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  selector_ = nullptr;
}

// ---------------------------------------------------------------- registration

namespace {

// One factory for each control class. The unused second argument is there only to fit the factory
// type.
template <class T>
MBaseMCPParameter* Make(MParameter* parameter, const char*) {
  return new T(parameter);
}

// The one list behind both registration functions below; a control class added here is covered by
// both. The names are the keys under which the factories are looked up.
const struct {
  const char* name;
  MParameterControlFactory factory;
} kPlainControls[] = {
    {"MTextFieldMCPParameter", Make<MTextFieldMCPParameter>},
    {"MTextBlockMCPParameter", Make<MTextBlockMCPParameter>},
    {"MLabelMCPParameter", Make<MLabelMCPParameter>},
    {"MOptionMenuMCPParameter", Make<MOptionMenuMCPParameter>},
    {"MListMCPParameter", Make<MListMCPParameter>},
    {"MCheckBoxMCPParameter", Make<MCheckBoxMCPParameter>},
    {"MRadioControlMCPParameter", Make<MRadioControlMCPParameter>},
    {"MSliderMCPParameter", Make<MSliderMCPParameter>},
    {"MComboBoxMCPParameter", Make<MComboBoxMCPParameter>},
    {"MFileSelectorMCPParameter", Make<MFileSelectorMCPParameter>},
    {"MTableMCPParameter", Make<MTableMCPParameter>},
    {"MFormatSelectorMCPParameter", Make<MFormatSelectorMCPParameter>},
};

}  // namespace

// Registers each factory without asking whether its name is already taken.
void MRegisterPlainParameterControls() {
  for (const auto& control : kPlainControls) MRegisterParameterControlFactory(control.name, control.factory);
}

// Leaves names that already have a factory alone, so a control registered elsewhere under one of
// these names keeps its place.
void MRegisterMissingPlainParameterControls() {
  for (const auto& control : kPlainControls)
    if (!MHasParameterControlFactory(control.name)) MRegisterParameterControlFactory(control.name, control.factory);
}

// The push button's construction, image and press, the shared set-up of
// check boxes and radio buttons and their states, and the radio group that
// keeps one of its buttons selected.
#include "wux/button.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/widget.h"
#include "wux/window.h"

namespace {

// The first push button builds this list and each one attaches it to its own resources.
// CleanupDefaults resets the pointer as well as deleting, so a button made afterwards would build
// the list anew.
const WUXResList* gButtonDefaults = nullptr;
const WUXResList* gToggleDefaults = nullptr;

// Without a wuxText resource the result is an empty string, not null. The cast only fits the
// literal to GetPtr's parameter.
const char* TextOf(const WUXResList& resources) {
  return static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>("")));
}

void CleanupToggleDefaults() {
  delete gToggleDefaults;
  gToggleDefaults = nullptr;
}

// The steps check boxes and radio buttons share up to their size.
void SetupToggle(WUXElement* e, WUXResList* own, const WUXResList& resources) {
  // Check boxes and radio buttons share this one list; whichever is made first builds it.
  if (!gToggleDefaults) gToggleDefaults = WUXMakeClassDefaults(CleanupToggleDefaults, wuxResizable, WUXOBoth);
  resources.SetupCallbacks(e);
  own->AttachResList(gToggleDefaults);
  WUXTakeHint(e, resources);
  e->_SetText(TextOf(resources), 0);
  resources.SetupColors(e);
  own->CopyInt(resources, wuxResizable);
}

}  // namespace

// --- push button ------------------------------------------------------------

void WUXButton::CleanupDefaults() {
  delete gButtonDefaults;
  gButtonDefaults = nullptr;
}

// Text, colours, style and image are in place before NTVInitSize runs, and WUXPlaceWidget comes
// last of the sizing steps because it works on the position and size members through their
// addresses.
WUXButton::WUXButton(WUXParent* parent, const char* name, const WUXResList& resources) : WUXElement(parent, name) {
  if (!gButtonDefaults)
    gButtonDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxJustify, 0, wuxButtonStyle, 0, wuxResizable, WUXOBoth,
                                           wuxPopdownWindow, 0);
  resources.SetupCallbacks(this);
  WUXTakeHint(this, resources);
  ownResources.AttachResList(gButtonDefaults);
  _SetText(TextOf(resources), 0);
  resources.SetupColors(this);
  pressed = 0;
  mnemonic = static_cast<char>(resources.GetInt(wuxMnemonic, 0));
  acceleratorModifiers = resources.GetInt(wuxAcceleratorModifiers, 0);
  accelerator = static_cast<char>(resources.GetInt(wuxAccelerator, 0));
  // The style decides the insets the arrow is drawn inside.
  ownResources.CopyInt(resources, wuxButtonStyle);
  // An arrow wins over an image: when both resources are given, wuxImage is not even read.
  if (resources.Exist(wuxArrow)) {
    MakeArrow(resources.GetInt(wuxArrow, 0), resources);
  } else if (auto* source = static_cast<const WUXImage*>(resources.GetPtr(wuxImage, nullptr))) {
    // The button keeps a copy of its own, which its destructor and SetImage delete; the caller's
    // image is not taken over.
    image = new WUXImage(*source);
  }
  // A mnemonic doubles as the accelerator when none was given: mnemonic S with accelerator 0
  // yields accelerator S, while the modifiers stay as the resources set them.
  if (accelerator == 0 && mnemonic != 0) accelerator = mnemonic;
  for (int key : {wuxJustify, wuxResizable, wuxPopdownWindow, wuxArrow}) ownResources.CopyInt(resources, key);
  NTVInitSize();
  WUXPlaceWidget(this, resources, WUXTakeXSize | WUXTakeYSize, &x, &y, &width, &height);
  if (ownResources.GetInt(wuxPopdownWindow, 0))
    AddCallback(WUXSelectEvent::Code, WUXPopdownWindowCB, EvImmediate, this, nullptr);
}

WUXButton::~WUXButton() {
  DebugOver(3, "<Destroy %s>\n", name);
  if (IsRealized()) NTVDestroy();
  delete image;
}

// A null replacement returns early, so this call cannot take the image away from a button.
void WUXButton::SetImage(const WUXImage* replacement) {
  if (!image || !replacement) return;
  delete image;
  image = new WUXImage(*replacement);
  if (IsRealized()) NTVSetImage();
}

// NTVTogglePressed is not told the new state, so it may run only after a real change; that is why
// an equal flag returns first.
void WUXButton::SetPressed(int flag) {
  if (flag == pressed) return;
  pressed = flag;
  if (IsRealized()) NTVTogglePressed();
}

// Only the select event goes out; pressed keeps its value. The pop-down callback the constructor
// may have added hangs on this same event.
void WUXButton::Activate() { SendRecordableEvent(new WUXSelectEvent); }

// --- check boxes and radio buttons ------------------------------------------

WUXToggle::~WUXToggle() = default;

// The walk starts at the element itself and stops at the first insensitive one, so a grayed parent
// grays the toggle although its own flag is still set.
int WUXToggle::IsGrayed() const {
  for (const WUXElement* e = this; e; e = e->GetParent())
    if (!e->IsSensitive()) return 1;
  return 0;
}

// The text is set by SetupToggle before NTVInitSize measures it. The argument 0 marks the check
// box, where the radio button passes 1.
WUXCheckBox::WUXCheckBox(WUXParent* parent, const char* name, const WUXResList& resources) : WUXToggle(parent, name) {
  SetupToggle(this, &ownResources, resources);
  pressed = 0;
  // Only a menu entry marks a character.
  if (parent && parent->GetClassIndex() == 7) mnemonic = static_cast<char>(resources.GetInt(wuxMnemonic, 0));
  NTVInitSize(0);
  WUXPlaceWidget(this, resources, WUXTakeXSize | WUXTakeYSize, &x, &y, &width, &height);
}

WUXCheckBox::~WUXCheckBox() {
  DebugOver(3, "<Destroy %s>\n", name);
  if (IsRealized()) NTVDestroy();
}

// Before the box is realized only the state is recorded: neither the native check nor the event
// follows, even when notify is set.
void WUXCheckBox::SetPressed(int state, int notify) {
  if (state == pressed) return;
  pressed = state;
  if (!IsRealized()) return;
  NTVCheck(pressed);
  if (notify) SendRecordableEvent(new WUXSelectEvent);
}

WUXRadioButton::WUXRadioButton(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXToggle(parent, name) {
  SetupToggle(this, &ownResources, resources);
  pressed = 0;
  NTVInitSize(1);
  WUXPlaceWidget(this, resources, WUXTakeXSize | WUXTakeYSize, &x, &y, &width, &height);
}

WUXRadioButton::~WUXRadioButton() {
  // Leaving the group first keeps the manager's array from holding a pointer to a destroyed
  // button.
  if (manager) manager->RemoveRadioButton(this);
  DebugOver(3, "<Destroy %s>\n", name);
  if (IsRealized()) NTVDestroy();
}

// The button does not change its own pressed flag here. It finds its index and leaves the change
// to the manager, whose NTVUnsetSelection and NTVSetSelection write the flags of the old and the
// new choice.
int WUXRadioButton::Clicked() {
  if (!manager) return 0;
  const WUXArray& group = manager->GetRadioButtons();
  for (int i = 0; i < group.GetCount(); ++i)
    if (group[i] == this) manager->SetSelection(i, 1, 1);
  return 1;
}

// --- radio group ------------------------------------------------------------

WUXRadioManager::WUXRadioManager(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXElement(parent, name) {
  resources.SetupCallbacks(this);
  char** labels = resources.GetList();
  const int n = CountStringList(labels);
  WUXResList grid;
  for (int i = 0; i < n; ++i) {
    // The third button of a group named Size becomes Size-02RB; a name too long for the buffer is
    // cut, and a null name counts as empty.
    char childName[256];
    std::snprintf(childName, sizeof childName, "%s-%02dRB", name ? name : "", i);
    auto* button = new WUXRadioButton(parent, childName, wuxText, labels[i], wuxEnd);
    AddRadioButton(button);
    grid.AddPtr(wuxElement, button);
  }
  DestroyStringList(labels);
  if (n > 0) {
    for (int key : {wuxMargin, wuxXOff, wuxYOff, wuxLeftFlush, wuxRightFlush, wuxTopFlush, wuxBottomFlush})
      grid.CopyInt(resources, key);
    // Attachments, alignments and centres name other elements.
    for (int key : {wuxLeftAttach, wuxRightAttach, wuxTopAttach, wuxBottomAttach, wuxLeftAlign, wuxRightAlign,
                    wuxTopAlign, wuxBottomAlign, wuxHorCenter, wuxVerCenter})
      grid.CopyPtr(resources, key);
    WUXArrangeGrid(resources.GetInt(wuxOrientation, WUXOVertical), n, 1, 1, grid);
  }
  // Nothing is selected until wuxText names a button, and that first choice is made with notify 0.
  // The buttons must exist by now, since SetText searches them.
  selection = -1;
  if (resources.Exist(wuxText)) SetText(TextOf(resources), 0);
}

// The buttons are not deleted with the group. Clearing their back pointers stops their destructors
// from calling a manager that is gone.
WUXRadioManager::~WUXRadioManager() {
  for (int i = 0; i < buttons.GetCount(); ++i) static_cast<WUXRadioButton*>(buttons[i])->_SetRadioManager(nullptr);
}

void WUXRadioManager::AddRadioButton(WUXRadioButton* button) {
  if (!button || buttons.IsMember(button)) return;
  // A button belongs to one group at a time. The former group must let go first, because its
  // RemoveRadioButton clears the very pointer that is set below.
  if (WUXRadioManager* former = button->GetRadioManager()) former->RemoveRadioButton(button);
  buttons.Add(button);
  button->_SetRadioManager(this);
}

void WUXRadioManager::RemoveRadioButton(WUXRadioButton* button) {
  if (!button) return;
  button->_SetRadioManager(nullptr);
  buttons.Remove(button);
}

// The flag is written even for an unrealized button, so the state is there when the control is
// made; the native check needs a realized one.
void WUXRadioManager::NTVUnsetSelection() {
  auto* button = selection >= 0 ? static_cast<WUXRadioButton*>(buttons[selection]) : nullptr;
  if (!button) return;
  button->_SetPressed(0);
  if (button->IsRealized()) button->NTVCheck(0);
}

void WUXRadioManager::NTVSetSelection() {
  auto* button = selection >= 0 ? static_cast<WUXRadioButton*>(buttons[selection]) : nullptr;
  if (!button) return;
  button->_SetPressed(1);
  if (button->IsRealized()) button->NTVCheck(1);
}

// The wanted text is translated first and then compared without regard to case. SetSelection is
// called for each button that matches, in order; without a match the selection stays as it was.
void WUXRadioManager::SetText(const char* wanted, int notify) {
  const char* looked = NLSLookup(wanted ? wanted : "");
  for (int i = 0; i < buttons.GetCount(); ++i)
    if (strcasecmp(buttons[i]->GetText(), looked) == 0) SetSelection(i, notify, 0);
}

// Without a selection the result is an empty string, so callers need not test for null.
const char* WUXRadioManager::GetText() const { return selection >= 0 ? buttons[selection]->GetText() : ""; }

// The group hands its flag on to the buttons, but only when it changes; repeating the same value
// leaves a button that was set separately alone.
void WUXRadioManager::SetSensitive(int flag) {
  if (flag == sensitive) return;
  sensitive = flag;
  for (int i = 0; i < buttons.GetCount(); ++i) buttons[i]->SetSensitive(flag);
}

void WUXRadioManager::NTVSetVisible() {
  for (int i = 0; i < buttons.GetCount(); ++i) buttons[i]->SetVisible(visible);
}

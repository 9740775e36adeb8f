// The digitizing tablet page of the options window: which tablet interface,
// port, tablet definition and serial settings the tablet digitizer uses, and
// what each puck button does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/low/digtablet.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/serialport.h"
#include "base/low/tablet.h"
#include "cv/attrtables/digtestpanel.h"
#include "cv/viewer/appoptionpages.h"
#include "cv/viewer/appoptionspanel.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"

namespace {

// ReloadTabletDigitizer calls through this pointer. It stays null until AppOptionsSetTabletReload
// is given a function, and while it is null a reload does nothing.
void (*gReloadTablet)() = nullptr;

// The order here is the order of the action menu, and AssignCB uses the selected row as an index
// into this array. The strings are also what gets stored, and ShowAssignment compares them
// exactly, so renaming one makes assignments stored under the old name show as None. "None" has to
// stay in row 0, the row that disables the modifier menu, and the closing nullptr ends the search
// loop.
const char* const kActions[] = {"None",
                                "Left Mouse Click",
                                "Middle Mouse Click",
                                "Right Mouse Click",
                                "Enter",
                                "Escape",
                                "Delete",
                                "ZoomToOverView",
                                "PEDZoomArea",
                                "ZoomIn",
                                "ZoomOut",
                                "ZoomOneToOne",
                                "PEDELT",
                                "PEDElement",
                                "PEDSearchCircle",
                                "PEDSearchArea",
                                "NewPoints",
                                "NewLine",
                                "NewTrace",
                                "NewRectangle",
                                "NewSquare",
                                "NewRectangleSquare",
                                "NewEllipse",
                                "NewCircle",
                                "NewEllipseCircle",
                                "NewPolygon",
                                "EraseLine",
                                "EraseFill",
                                "ErasePolygon",
                                "MapView",
                                "AreaView",
                                nullptr};
// The modifier menu's items and the masks they stand for (Shift 1, Alt 2,
// Control 4).
struct Modifier {
  const char* item;
  int mask;
};
// The rows follow the menu, not the masks, so a mask has to be looked up: ShowAssignment turns
// mask 2 into row 3, and AssignCB turns row 3 back into mask 2. Combined rows add the single
// masks, as Shift+Alt is 1 + 2 = 3.
const Modifier kModifiers[] = {{"@@None", 0},
                               {"@@Shift", 1},
                               {"@@Control", 4},
                               {"@@Alt", 2},
                               {"@Shift+Control:Shift+Control", 5},
                               {"@Shift+Alt:Shift+Alt", 3},
                               {"@Control+Alt:Control+Alt", 6},
                               {"@Shift+Control+Alt:Shift+Control+Alt", 7}};
constexpr int kModifierCount = static_cast<int>(sizeof kModifiers / sizeof kModifiers[0]);
// The highest number the button field accepts. ButtonNumber repeats it as the text "32", so the
// two must change together.
constexpr int kMaxButton = 32;

// The widgets hold the page's current choices, except for the puck buttons: the page shows one
// button at a time, so their assignments live in a map. Load fills the widgets and the map from
// the preferences, Settings turns them back into keys and values, and Apply compares that result
// with the snapshot in loaded.
class DIGTabletOptionArea : public AppOptionPage {
 public:
  DIGTabletOptionArea(WUXParent* parent, const char* name, const char* title);
  ~DIGTabletOptionArea() override;
  void Apply() override;

 private:
  static void RadioCB(XOMEvent* event);
  static void TabletCB(XOMEvent* event);
  static void SerialCB(XOMEvent* event);
  static void ButtonNumberCB(XOMEvent* event);
  static void AssignCB(XOMEvent* event);
  static void PortCB(XOMEvent* event);
  static void TestCB(XOMEvent* event);
  void TestConnection();
  void Load();
  const Tablet* Selected() const;
  void TakeTabletDefaults();
  void CheckDefaults();
  void ShowAssignment();
  int ButtonNumber();
  // The keys and values Apply would store, in order.
  std::vector<std::pair<std::string, std::string>> Settings() const;

  // The array read by TabReadConfig, owned by the page and freed in the destructor. Row i of the
  // tablet menu stands for tablets[i].
  Tablet* tablets = nullptr;
  int tabletCount = 0;
  // Maps a button number to its action name and modifier mask. Settings relies on the map's
  // ascending order to fill the gaps between buttons.
  std::map<int, std::pair<std::string, int>> assignments;
  // Above zero while ShowAssignment sets the two menus, which tells AssignCB that the change did
  // not come from the user.
  int loading = 0;
  // What Settings returned at the end of Load or at the last Apply; a difference from it means
  // that the user has edited something.
  std::vector<std::pair<std::string, std::string>> loaded;

  WUXRadioManager* api = nullptr;
  WUXRadioButton* wintab = nullptr;
  WUXButton* test = nullptr;
  WUXArea* setup = nullptr;
  WUXTextField* device = nullptr;
  // The ports found, one of which a click puts into the device field.
  WUXOptionMenu* portList = nullptr;
  WUXOptionMenu* tablet = nullptr;
  // Indexed in the order baud, data bits, parity, stop bits, which TabletSetting and
  // TestConnection repeat in arrays of their own. All three must keep the same order.
  WUXOptionMenu* serial[kSerialSettings] = {};
  // Sensitive only while a serial menu differs from the selected tablet's definition.
  WUXButton* restore = nullptr;
  WUXTextField* button = nullptr;
  WUXOptionMenu* action = nullptr;
  WUXOptionMenu* modifier = nullptr;
};

// The tablet definitions and the ports are read before the menus that list them are made. Load
// comes last because it needs the widgets and their callbacks in place.
DIGTabletOptionArea::DIGTabletOptionArea(WUXParent* parent, const char* name, const char* title)
    : AppOptionPage(parent, name, title) {
  SetHelpTopic("Vezide_Rozezi|Digitizing_Tablet_Setup");
  // Without a definitions file the page offers no tablet; opening the
  // options is no place to report that file.
  const int gui = GetIMPReportErrorGUI(), out = GetIMPReportErrorStdOut();
  // Both report switches stay off until the port search below is over, so that ports that fail to
  // open are not reported either. Leaving the constructor body between here and the restoring
  // calls would keep error reports off.
  SetIMPReportErrorGUI(0);
  SetIMPReportErrorStdOut(0);
  IMPTrapCallHere([&] { tablets = TabReadConfig(&tabletCount); });
  // Keeps the count in step with a null array, whatever the failed read left in it, because
  // Selected and the loop over the names go by the count alone.
  if (!tablets) tabletCount = 0;

  auto* apiArea = new WUXArea(this, "APISelectionA", wuxEnd);
  api = new WUXRadioManager(apiArea, "APISelectionRM", wuxEnd);
  wintab = new WUXRadioButton(apiArea, "WintabRB", wuxText, "@WintabDevice:Wintab device", wuxEnd);
  auto* generic = new WUXRadioButton(apiArea, "GenericRB", wuxText, "@GenericDevice:Generic device", wuxEnd);
  // The order of these two calls gives the choices their numbers: 0 for Wintab and 1 for generic.
  // Those numbers are compared in RadioCB, Load and TestConnection and stored under DIG-API.
  api->AddRadioButton(wintab);
  api->AddRadioButton(generic);
  test = new WUXButton(apiArea, "TestConnectionB", wuxText, "@TestConnection...:Test connection...", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, wintab, wuxElement, generic, wuxElement, test, wuxEnd);
  // Without a driver the Wintab choice cannot be picked, and Load selects generic even if Wintab
  // was stored.
  if (!DIGWintabTablet::AsAWintabDriver()) wintab->SetSensitive(0);

  setup = new WUXArea(this, "DeviceSetupA", wuxTitle, "@DeviceSetup:Device setup", wuxEnd);
  auto* deviceArea = new WUXArea(setup, "DeviceAndTabletA", wuxEnd);
  const std::string deviceText = OptionLabelText("@@Device"), tabletText = OptionLabelText("@@Tablet");
  auto* deviceLabel = new WUXLabel(deviceArea, "DeviceL", wuxText, deviceText.c_str(), wuxEnd);
  auto* deviceHolder = new WUXArea(deviceArea, "DeviceA", wuxEnd);
  // The ports that open, named as the serial layer names them, up to the
  // first that does not.
  std::string ports;
  // Opening a port is the test for whether it can be offered. If COM1, COM2 and COM4 open but COM3
  // does not, the list becomes "COM1|COM2".
  for (int n = 1; n <= 64; ++n) {
    char port[16];
    std::snprintf(port, sizeof port, "COM%d", n);
    // An open that fails inside the trap leaves this null, which ends the search.
    SIO* open = nullptr;
    IMPTrapCallHere([&] { open = SIOOpen(port, "rw", 9600, 1, 8, 1); });
    if (!open) break;
    // The port is closed at once, since the page needs its name and not the connection; one left
    // open would stay held.
    SIOClose(open);
    ports += (ports.empty() ? "" : "|") + std::string(port);
  }
  SetIMPReportErrorGUI(gui);
  SetIMPReportErrorStdOut(out);
  device = new WUXTextField(deviceHolder, "DeviceCB", wuxText, "COM1", wuxEnd);
  portList = new WUXOptionMenu(deviceHolder, "DeviceListOM", wuxTokenString, ports.c_str(), wuxEnd);
  // No row starts out selected, because the device field and not this menu holds the port in use.
  portList->_SetSelection(-1, 0);
  portList->SetVisible(!ports.empty());
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, device, wuxElement, portList, wuxEnd);
  auto* tabletLabel = new WUXLabel(deviceArea, "TabletL", wuxText, tabletText.c_str(), wuxEnd);
  std::string names;
  // A tablet without a name adds an empty entry instead of being skipped, because Selected uses
  // the menu row as the index into tablets.
  for (int i = 0; i < tabletCount; ++i) names += (i ? "|" : "") + std::string(tablets[i].name ? tablets[i].name : "");
  tablet = new WUXOptionMenu(deviceArea, "TabletOM", wuxTokenString, names.c_str(), wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, deviceLabel, wuxElement, deviceHolder, wuxElement, tabletLabel,
                 wuxElement, tablet, wuxEnd);
  const SerialSettings settings = BuildSerialSettings(setup);
  for (int i = 0; i < kSerialSettings; ++i) serial[i] = settings.menus[i];
  restore = settings.restore;
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, deviceArea, wuxElement, settings.area, wuxEnd);

  auto* buttons = new WUXArea(this, "ButtonAssignmentA", wuxTitle, "@ButtonAssignment:Puck button assignment", wuxEnd);
  const std::string buttonText = OptionLabelText("@@Button"), actionText = OptionLabelText("@@Action"),
                    modifierText = OptionLabelText("@@Modifier");
  auto* buttonLabel = new WUXLabel(buttons, "ButtonL", wuxText, buttonText.c_str(), wuxEnd);
  // Two characters are enough for the highest button number, 32.
  button = new WUXTextField(buttons, "ButtonTF", wuxText, "1", wuxMaxChars, 2, wuxEnd);
  auto* actionLabel = new WUXLabel(buttons, "ActionL", wuxText, actionText.c_str(), wuxEnd);
  const std::string actions = JoinOptionItems(kActions);
  action = new WUXOptionMenu(buttons, "ButtonOM", wuxTokenString, actions.c_str(), wuxEnd);
  auto* modifierLabel = new WUXLabel(buttons, "ModifierL", wuxText, modifierText.c_str(), wuxEnd);
  std::string modifiers;
  for (const Modifier& m : kModifiers) modifiers += (modifiers.empty() ? "" : "|") + std::string(m.item);
  modifier = new WUXOptionMenu(buttons, "ModifierOM", wuxTokenString, modifiers.c_str(), wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 6, 0, 0, wuxElement, buttonLabel, wuxElement, button, wuxElement, actionLabel,
                 wuxElement, action, wuxElement, modifierLabel, wuxElement, modifier, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, apiArea, wuxElement, setup, wuxElement, buttons, wuxEnd);

  // Connected first: the choices loading makes run the user's reactions.
  api->AddCallback(WUXValueChangedEvent::Code, RadioCB, EvImmediate, this, nullptr);
  tablet->AddCallback(WUXValueChangedEvent::Code, TabletCB, EvImmediate, this, nullptr);
  // The restore button shares the tablet menu's callback, as both mean taking over the serial
  // values of the selected definition.
  restore->AddCallback(WUXSelectEvent::Code, TabletCB, EvImmediate, this, nullptr);
  for (WUXOptionMenu* menu : serial)
    menu->AddCallback(WUXValueChangedEvent::Code, SerialCB, EvImmediate, this, nullptr);
  button->AddCallback(WUXValueChangedEvent::Code, ButtonNumberCB, EvImmediate, this, nullptr);
  action->AddCallback(WUXValueChangedEvent::Code, AssignCB, EvImmediate, this, nullptr);
  modifier->AddCallback(WUXValueChangedEvent::Code, AssignCB, EvImmediate, this, nullptr);
  portList->AddCallback(WUXValueChangedEvent::Code, PortCB, EvImmediate, this, nullptr);
  test->AddCallback(WUXSelectEvent::Code, TestCB, EvImmediate, this, nullptr);
  Load();
}

// The callbacks were registered with this page as their target, so they are removed before the
// page is gone. The definitions are freed last.
DIGTabletOptionArea::~DIGTabletOptionArea() {
  for (XOMEvObject* element :
       {static_cast<XOMEvObject*>(api), static_cast<XOMEvObject*>(tablet), static_cast<XOMEvObject*>(restore),
        static_cast<XOMEvObject*>(button), static_cast<XOMEvObject*>(action), static_cast<XOMEvObject*>(modifier),
        static_cast<XOMEvObject*>(portList), static_cast<XOMEvObject*>(test)})
    element->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (WUXOptionMenu* menu : serial) menu->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (tablets) TabFreeTablets(tablets, tabletCount);
}

// Returns null when no row is selected or no definitions were read, so callers must check. The
// pointer leads into tablets and is valid as long as the page.
const Tablet* DIGTabletOptionArea::Selected() const {
  const int index = tablet->GetSelection();
  return index >= 0 && index < tabletCount ? &tablets[index] : nullptr;
}

// The value of serial setting i that the tablet gives, as stored.
std::string TabletSetting(const Tablet* t, int i) {
  const int values[kSerialSettings] = {t->baud, t->dataBits, t->parity, t->stopBits};
  return std::to_string(values[i]);
}

// If no tablet is selected the menus keep their values, but the restore button is still disabled,
// as there is nothing to restore.
void DIGTabletOptionArea::TakeTabletDefaults() {
  if (const Tablet* t = Selected())
    for (int i = 0; i < kSerialSettings; ++i) ShowSerialSetting(serial[i], i, TabletSetting(t, i));
  // Comes after the loop so that it settles the button's state even if setting a menu has run
  // CheckDefaults on the way.
  restore->SetSensitive(0);
}

// One difference is enough to enable the restore button: for a tablet defined with 9600 baud, a
// menu showing 19200 does it. Without a selected tablet the loop does not run and the button is
// disabled.
void DIGTabletOptionArea::CheckDefaults() {
  const Tablet* t = Selected();
  int standard = 1;
  for (int i = 0; t && i < kSerialSettings; ++i)
    if (SerialSettingShown(serial[i], i) != TabletSetting(t, i)) standard = 0;
  restore->SetSensitive(!standard);
}

// Returns a number from 1 to 32 and corrects the field when its text is outside that range. Empty
// text or text without a leading number reads as 0 and becomes 1, while 40 becomes 32.
int DIGTabletOptionArea::ButtonNumber() {
  const char* text = button->GetText();
  const int n = text ? std::atoi(text) : 0;
  if (n < 1) button->SetText("1", 0);
  if (n > kMaxButton) button->SetText("32", 0);
  return n < 1 ? 1 : (n > kMaxButton ? kMaxButton : n);
}

// Shows the map's entry for the number in the button field. A button without an entry shows as
// None with no modifier, and no entry is made for it.
void DIGTabletOptionArea::ShowAssignment() {
  const int n = ButtonNumber();
  const auto found = assignments.find(n);
  const std::string name = found == assignments.end() ? "None" : found->second.first;
  const int mask = found == assignments.end() ? 0 : found->second.second;
  // Without this guard, setting the action menu could make AssignCB store the new button's action
  // together with the modifier still shown for the previous one.
  ++loading;
  int index = 0;
  // An action name that is not in the list leaves the index at 0 and shows as None; the map keeps
  // the stored name.
  for (int i = 0; kActions[i]; ++i)
    if (name == kActions[i]) index = i;
  action->SetSelection(index, 1, 0);
  int shown = 0;
  for (int i = 0; i < kModifierCount; ++i)
    if (kModifiers[i].mask == mask) shown = i;
  // None takes no modifier, so the menu then shows its first row and is disabled, whatever mask
  // the map holds.
  modifier->SetSelection(index == 0 ? 0 : shown, 1, 0);
  modifier->SetSensitive(index != 0);
  --loading;
}

// Each setting comes from its preference, or from a fallback when that is absent. The tablet has
// to be chosen before the serial settings, whose fallback is the selected definition.
void DIGTabletOptionArea::Load() {
  const int driver = DIGWintabTablet::AsAWintabDriver();
  const char* stored = WPrefFetch("DIG-API");
  // A stored 0 selects Wintab only if a driver is present, and a stored value other than 0 selects
  // generic. With nothing stored, the driver alone decides.
  const int generic = stored ? (std::atoi(stored) != 0 || !driver) : !driver;
  api->SetSelection(generic ? 1 : 0, 1, 0);
  stored = WPrefFetch("DIG-Device");
  device->SetText(stored ? stored : "COM1", 0);
  stored = WPrefFetch("DIG-Tablet");
  if (stored)
    tablet->SetText(stored, 0);
  else if (tabletCount > 0)
    tablet->SetSelection(0, 0, 0);
  const Tablet* t = Selected();
  // Each serial setting falls back separately: if only the baud rate is stored, the other three
  // come from the tablet. With neither source the menu stays as it was built.
  for (int i = 0; i < kSerialSettings; ++i) {
    stored = WPrefFetch(SerialSettingKey("DIG-", i).c_str());
    if (stored)
      ShowSerialSetting(serial[i], i, stored);
    else if (t)
      ShowSerialSetting(serial[i], i, TabletSetting(t, i));
  }
  // Repeated here because a check run by the radio selection above came before the serial menus
  // had their final values.
  if (api->GetSelection() == 1) CheckDefaults();
  // The starting assignments, which stored keys replace one by one: if only button 1 is stored,
  // buttons 2 to 4 keep these.
  assignments = {{1, {"Left Mouse Click", 0}}, {2, {"Enter", 0}}, {3, {"Escape", 0}}, {4, {"Delete", 0}}};
  // The first missing number ends the reading: with keys for 1, 2 and 4, button 4 is not read.
  // This is why Settings writes the buttons without gaps.
  for (int n = 1;; ++n) {
    char key[64];
    std::snprintf(key, sizeof key, "DIG-ButtonAssignment %d", n);
    const char* value = WPrefFetch(key);
    if (!value) break;
    const char* caret = std::strchr(value, '^');
    // Exactly two parts: a second caret or none leaves the button as it was.
    if (!caret || std::strchr(caret + 1, '^')) continue;
    // The text before the caret is the action and the number after it the mask, so "Enter^5"
    // becomes Enter with Shift+Control.
    assignments[n] = {std::string(value, caret), std::atoi(caret + 1)};
  }
  ShowAssignment();
  // Taken from the widgets rather than the preferences, so that defaults filled in above do not
  // count as edits.
  loaded = Settings();
}

void DIGTabletOptionArea::RadioCB(XOMEvent* event) {
  // The target is the page that was passed to AddCallback; the other static callbacks find their
  // page the same way.
  auto* page = static_cast<DIGTabletOptionArea*>(event->GetTarget());
  const int generic = page->api->GetSelection() == 1;
  // The device, tablet and serial choices matter only to the generic interface, so the whole area
  // follows the radio choice.
  page->setup->SetSensitive(generic);
  if (generic) page->CheckDefaults();
}

void DIGTabletOptionArea::TabletCB(XOMEvent* event) {
  static_cast<DIGTabletOptionArea*>(event->GetTarget())->TakeTabletDefaults();
}

void DIGTabletOptionArea::SerialCB(XOMEvent* event) {
  static_cast<DIGTabletOptionArea*>(event->GetTarget())->CheckDefaults();
}

void DIGTabletOptionArea::ButtonNumberCB(XOMEvent* event) {
  static_cast<DIGTabletOptionArea*>(event->GetTarget())->ShowAssignment();
}

// Stores both menus together as the assignment of the button in the field, so a change of either
// one rewrites the pair.
void DIGTabletOptionArea::AssignCB(XOMEvent* event) {
  auto* page = static_cast<DIGTabletOptionArea*>(event->GetTarget());
  if (page->loading) return;
  const int index = page->action->GetSelection();
  const int chosen = page->modifier->GetSelection();
  // With no action selected the index would be negative and must not reach kActions.
  if (index < 0) return;
  page->assignments[page->ButtonNumber()] = {kActions[index],
                                             chosen >= 0 && chosen < kModifierCount ? kModifiers[chosen].mask : 0};
  // Shows the stored pair again, which enables or disables the modifier menu to suit the new
  // action.
  page->ShowAssignment();
}

void DIGTabletOptionArea::PortCB(XOMEvent* event) {
  auto* page = static_cast<DIGTabletOptionArea*>(event->GetTarget());
  // The pick is copied into the device field, the one place that Settings and TestConnection read
  // the port from.
  if (const char* port = page->portList->GetText()) page->device->SetText(port, 0);
}

// Load and Apply both use this list, and Apply compares two of them as a whole, so the order of
// the entries must not vary between calls.
std::vector<std::pair<std::string, std::string>> DIGTabletOptionArea::Settings() const {
  std::vector<std::pair<std::string, std::string>> settings;
  settings.emplace_back("DIG-API", std::to_string(api->GetSelection()));
  settings.emplace_back("DIG-Device", device->GetText() ? device->GetText() : "");
  // An empty tablet name is left out, so Apply does not store one over an earlier choice.
  if (tablet->GetText() && *tablet->GetText()) settings.emplace_back("DIG-Tablet", tablet->GetText());
  for (int i = 0; i < kSerialSettings; ++i)
    settings.emplace_back(SerialSettingKey("DIG-", i), SerialSettingShown(serial[i], i));
  // The buttons run without a gap up to the highest assigned one.
  int next = 1;
  // Each pass writes the numbers from next up to the assigned one. With buttons 1, 2 and 5 in the
  // map, 3 and 4 are written as "None^0" before 5, and next ends at 6.
  for (const auto& [number, assignment] : assignments) {
    for (; next <= number; ++next) {
      char key[64], value[160];
      std::snprintf(key, sizeof key, "DIG-ButtonAssignment %d", next);
      if (next == number)
        std::snprintf(value, sizeof value, "%s^%d", assignment.first.c_str(), assignment.second);
      else
        std::snprintf(value, sizeof value, "None^0");
      settings.emplace_back(key, value);
    }
  }
  return settings;
}

void DIGTabletOptionArea::TestCB(XOMEvent* event) {
  static_cast<DIGTabletOptionArea*>(event->GetTarget())->TestConnection();
}

void DIGTabletOptionArea::TestConnection() {
  // A window that is up already comes to the front as it is.
  DIGTestConnectionPanel* panel = DIGTestConnectionPanel::Current();
  // The test window belongs to the window around the page, or to the page itself when it has none.
  WUXParent* owner = GetWindow() ? static_cast<WUXParent*>(GetWindow()) : this;
  if (!panel && api->GetSelection() == 1) {
    const Tablet* chosen = Selected();
    // The generic interface cannot be tested without a definition, so no window opens.
    if (!chosen) return;
    // The page's line settings go with the definition, not the file's.
    auto* copy = static_cast<Tablet*>(std::calloc(1, sizeof(Tablet)));
    // The settings are changed in a separate copy so that the page's own definition keeps the
    // values the restore button needs.
    TabInitStructure(copy);
    TabCopy(copy, chosen);
    int* fields[kSerialSettings] = {&copy->baud, &copy->dataBits, &copy->parity, &copy->stopBits};
    for (int i = 0; i < kSerialSettings; ++i) *fields[i] = std::atoi(SerialSettingShown(serial[i], i).c_str());
    panel = DIGTestConnectionPanel::Get(owner, device->GetText(), copy);
    // The copy ends here, freed as an array of one, so the panel may use it only while Get runs.
    TabFreeTablets(copy, 1);
  } else if (!panel) {
    // With Wintab there is neither a device nor a definition to pass.
    panel = DIGTestConnectionPanel::Get(owner, nullptr, nullptr);
  }
  if (panel) panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void DIGTabletOptionArea::Apply() {
  // Until the user changes something, absent settings stay absent (the
  // stored ones are only written out in full form); after a change every
  // setting is stored, so that the buttons run without a gap. The digitizer
  // is rebuilt (reading the tablet definitions again) only after a write.
  const auto settings = Settings();
  // Compares the entries as a whole, so one changed value, or a tablet name appearing or going
  // away, counts as an edit.
  const int edited = settings != loaded;
  int changed = 0;
  // On a page left as it was, with no stored keys, WPrefSet is never called and changed stays 0,
  // so the digitizer is not rebuilt.
  for (const auto& setting : settings)
    if (edited || WPrefFetch(setting.first.c_str())) changed |= WPrefSet(setting.first.c_str(), setting.second.c_str());
  // Makes the applied state the new reference, so a second Apply without further changes counts as
  // unedited.
  loaded = settings;
  if (changed) ReloadTabletDigitizer();
}

}  // namespace

void AppOptionsSetTabletReload(void (*reload)()) { gReloadTablet = reload; }

void ReloadTabletDigitizer() {
  if (gReloadTablet) gReloadTablet();
}

// The page class is local to this file, so this function is how other code creates one.
AppOptionPage* MakeDIGTabletOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new DIGTabletOptionArea(parent, name, title);
}

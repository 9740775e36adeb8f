// The GPS receiver page of the options window: the receiver's port and
// serial settings and how often the GPS tool captures a fix.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cv/viewer/appoptionpages.h"
#include "cv/viewer/appoptionspanel.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"

namespace {

// Moves the receiver's settings between the page's widgets and the "GPS-" preferences. The serial
// part runs off one table: a row's index is also the index of its menu, its default and its
// preference key, so the same loops can show, compare and store the values. The page's constructor
// builds the widgets, connects the callbacks and then loads the stored values; a change by the
// user stays in the widgets until Apply writes it. The functions after the namespace build, read
// and set the same menus for a caller that brings its own key prefix.
struct SerialMenu {
  const char* labelName;
  const char* label;
  const char* menuName;
  const char* items;
  // The end of the preference name. SerialSettingKey puts the prefix before it, so "GPS-" and this
  // row give "GPS-BaudRate".
  const char* key;
  // Nonzero where the preference holds the position of the choice instead of its text: parity
  // "Even" is stored as "2", a baud rate of 9600 as "9600".
  int byIndex;
};
// The order of the rows matters: kGPSDefaults follows it, and the page's constructor takes entry 0
// to be the baud rate. A null label makes BuildSerialSettings use the shared parity text.
const SerialMenu kSerial[kSerialSettings] = {
    {"BaudRateL", "@BaudRate:Baud rate:", "BaudRateOM", "300|1200|2400|4800|9600|19200|38400", "BaudRate", 0},
    {"DataBitsL", "@DataBits:Data bits:", "DataBitsOM", "7|8", "DataBits", 0},
    {"ParityL", nullptr, "ParityOM", "None|Odd|Even", "Parity", 1},
    {"StopBitsL", "@StopBits:Stop bits:", "StopBitsOM", "1|2", "StopBits", 0},
};
// The receiver's usual settings, as stored.
const char* const kGPSDefaults[kSerialSettings] = {"4800", "8", "0", "1"};
// Seconds. CheckInterval writes both limits as literal text, so these numbers and its strings have
// to change together.
constexpr int kMinInterval = 4, kMaxInterval = 300, kIntervalStep = 2;

// Keeps no copy of the settings: the widgets hold the current state, and the members are pointers
// to those that are read or changed after construction.
class GPSReceiverOptionArea : public AppOptionPage {
 public:
  GPSReceiverOptionArea(WUXParent* parent, const char* name, const char* title);
  ~GPSReceiverOptionArea() override;
  void Apply() override;

 private:
  static void SerialCB(XOMEvent* event);
  static void RestoreCB(XOMEvent* event);
  static void IntervalCB(XOMEvent* event);
  static void StepCB(XOMEvent* event);
  void Load();
  void CheckDefaults();
  void CheckInterval();
  void ShowSetting(int menu, const char* value);

  WUXTextField* device = nullptr;
  WUXOptionMenu* serial[kSerialSettings] = {};
  WUXButton* restore = nullptr;
  WUXTextField* interval = nullptr;
  WUXButton* up = nullptr;
  WUXButton* down = nullptr;
};

GPSReceiverOptionArea::GPSReceiverOptionArea(WUXParent* parent, const char* name, const char* title)
    : AppOptionPage(parent, name, title) {
  SetHelpTopic("Vezide_Rozezi|GPSReceiver_Setup");
  auto* setup = new WUXArea(this, "DeviceSetupA", wuxTitle, "@DeviceSetup:Device setup", wuxEnd);
  auto* deviceArea = new WUXArea(setup, "DeviceAndGPSA", wuxEnd);
  const std::string deviceText = OptionLabelText("@Device:Device"),
                    formatText = OptionLabelText("@DataFormat:Data Format");
  auto* deviceLabel = new WUXLabel(deviceArea, "DeviceL", wuxText, deviceText.c_str(), wuxEnd);
  device = new WUXTextField(deviceArea, "DeviceTF", wuxText, "COM1", wuxEnd);
  auto* formatLabel = new WUXLabel(deviceArea, "GPSL", wuxText, formatText.c_str(), wuxEnd);
  auto* format = new WUXLabel(deviceArea, "GPSL2", wuxText, "   NMEA GGA sentence", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, deviceLabel, wuxElement, device, wuxElement, formatLabel,
                 wuxElement, format, wuxEnd);

  const SerialSettings settings = BuildSerialSettings(setup);
  for (int i = 0; i < kSerialSettings; ++i) serial[i] = settings.menus[i];
  restore = settings.restore;
  // The receiver speaks at its one rate: shown, not chosen here.
  serial[0]->SetSelection(3, 0, 0);
  // Position 3, counted from 0, is 4800 in the menu's list. Insensitive only keeps the user out:
  // Load can still show a stored rate here, and Apply writes back what the menu shows.
  serial[0]->SetSensitive(0);

  auto* intervalArea = new WUXArea(setup, "IntervalA", wuxEnd);
  auto* intervalLabel = new WUXLabel(intervalArea, "IntervalL", wuxText, "@StreamingRate: Capture every  ", wuxEnd);
  // Three characters are enough for 300, the longest interval.
  interval = new WUXTextField(intervalArea, "IntervalTF", wuxText, "20", wuxMaxChars, 3, wuxEnd);
  up = new WUXButton(intervalArea, "IntervalUpB", wuxArrow, 0, wuxXSize, 16, wuxYSize, 12, wuxEnd);
  down = new WUXButton(intervalArea, "IntervalDownB", wuxArrow, 1, wuxXSize, 16, wuxYSize, 12, wuxEnd);
  auto* seconds = new WUXLabel(intervalArea, "Interval2L", wuxText, "@@seconds", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, intervalLabel, wuxElement, interval, wuxElement, up, wuxElement,
                 down, wuxElement, seconds, wuxEnd);
  auto* test = new WUXButton(setup, "TestB", wuxText, "@TestConnection...:Test connection...", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, deviceArea, wuxElement, settings.area, wuxElement, intervalArea,
                 wuxElement, test, wuxEnd);

  // Connected first: the choices loading makes run the user's reactions.
  for (WUXOptionMenu* menu : serial)
    menu->AddCallback(WUXValueChangedEvent::Code, SerialCB, EvImmediate, this, nullptr);
  restore->AddCallback(WUXSelectEvent::Code, RestoreCB, EvImmediate, this, nullptr);
  interval->AddCallback(WUXValueChangedEvent::Code, IntervalCB, EvImmediate, this, nullptr);
  // Both arrows share one callback, which tells them apart by the event's source.
  for (WUXButton* arrow : {up, down}) arrow->AddCallback(WUXSelectEvent::Code, StepCB, EvImmediate, this, nullptr);
  // Comes last because it fills the widgets made above and sets the state of the restore button
  // from them.
  Load();
}

// Takes back the callbacks that have this page as their target, so no widget is left calling a
// page that is gone.
GPSReceiverOptionArea::~GPSReceiverOptionArea() {
  for (WUXOptionMenu* menu : serial) menu->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (XOMEvObject* element : {static_cast<XOMEvObject*>(restore), static_cast<XOMEvObject*>(interval),
                               static_cast<XOMEvObject*>(up), static_cast<XOMEvObject*>(down)})
    element->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void GPSReceiverOptionArea::ShowSetting(int menu, const char* value) {
  if (value) ShowSerialSetting(serial[menu], menu, value);
}

// A preference that was never stored falls back to its default, while a stored empty text counts
// as stored, as only null is tested. The two checks at the end settle the restore button and pull
// an interval outside the limits back in: a stored "1" shows as "4".
void GPSReceiverOptionArea::Load() {
  const char* stored = WPrefFetch("GPS-Device");
  device->SetText(stored ? stored : "COM1", 0);
  for (int i = 0; i < kSerialSettings; ++i) {
    const char* value = WPrefFetch(SerialSettingKey("GPS-", i).c_str());
    ShowSetting(i, value ? value : kGPSDefaults[i]);
  }
  stored = WPrefFetch("GPS-Interval");
  interval->SetText(stored ? stored : "20", 0);
  CheckDefaults();
  CheckInterval();
}

// Compares the values in their stored form, so parity is checked as "0" and not as "None". One
// difference is enough to enable the button: data bits "7" against "8" does it.
void GPSReceiverOptionArea::CheckDefaults() {
  int standard = 1;
  for (int i = 0; i < kSerialSettings; ++i)
    if (SerialSettingShown(serial[i], i) != kGPSDefaults[i]) standard = 0;
  restore->SetSensitive(!standard);
}

// Empty text or text without a leading number counts as 0 and so becomes "4". "12" stays as it is
// and "500" becomes "300".
void GPSReceiverOptionArea::CheckInterval() {
  const char* text = interval->GetText();
  const int value = text ? std::atoi(text) : 0;
  if (value < kMinInterval) interval->SetText("4", 0);
  if (value > kMaxInterval) interval->SetText("300", 0);
}

void GPSReceiverOptionArea::SerialCB(XOMEvent* event) {
  static_cast<GPSReceiverOptionArea*>(event->GetTarget())->CheckDefaults();
}

// Changes only the serial menus; the device, the interval and the stored preferences stay as they
// are until Apply. The button can be greyed without a comparison because the menus were just given
// the defaults.
void GPSReceiverOptionArea::RestoreCB(XOMEvent* event) {
  auto* page = static_cast<GPSReceiverOptionArea*>(event->GetTarget());
  for (int i = 0; i < kSerialSettings; ++i) page->ShowSetting(i, kGPSDefaults[i]);
  page->restore->SetSensitive(0);
}

void GPSReceiverOptionArea::IntervalCB(XOMEvent* event) {
  static_cast<GPSReceiverOptionArea*>(event->GetTarget())->CheckInterval();
}

// Steps first and limits afterwards: 20 goes up to 22, 299 goes to 301 and is cut to 300, and 4
// goes down to 2 and returns to 4. An empty field counts as 0.
void GPSReceiverOptionArea::StepCB(XOMEvent* event) {
  auto* page = static_cast<GPSReceiverOptionArea*>(event->GetTarget());
  const char* text = page->interval->GetText();
  const int step = event->GetSource() == page->up ? kIntervalStep : -kIntervalStep;
  char next[16];
  std::snprintf(next, sizeof next, "%d", (text ? std::atoi(text) : 0) + step);
  page->interval->SetText(next, 0);
  page->CheckInterval();
}

// Checks the interval again so that the stored number is within the limits whatever the field held
// last. The GPS tool reads the same keys, the interval before each read of the receiver.
void GPSReceiverOptionArea::Apply() {
  CheckInterval();
  WPrefSet("GPS-Device", device->GetText() ? device->GetText() : "");
  WPrefSet("GPS-Mode", "r");
  for (int i = 0; i < kSerialSettings; ++i)
    WPrefSet(SerialSettingKey("GPS-", i).c_str(), SerialSettingShown(serial[i], i).c_str());
  WPrefSet("GPS-Interval", interval->GetText() ? interval->GetText() : "20");
}

}  // namespace

// Connects no callbacks and sets no values: the caller gets the menus, the button and the outer
// area, and has to place the area in its own layout.
SerialSettings BuildSerialSettings(WUXParent* parent) {
  SerialSettings made;
  auto* settings =
      new WUXArea(parent, "CommunicationSettingsA", wuxTitle, "@CommunicationSettings:Communication settings", wuxEnd);
  auto* grid = new WUXArea(settings, "CommunicationSettingsSubA", wuxEnd);
  WUXElement* cells[kSerialSettings * 2] = {};
  for (int i = 0; i < kSerialSettings; ++i) {
    const std::string label = kSerial[i].label ? NLSLookup(kSerial[i].label) : OptionLabelText("@@Parity");
    // Label and menu alternate in the cells: row i takes 2i and 2i + 1, so parity, row 2, is in
    // cells 4 and 5.
    cells[i * 2] = new WUXLabel(grid, kSerial[i].labelName, wuxText, label.c_str(), wuxEnd);
    made.menus[i] = new WUXOptionMenu(grid, kSerial[i].menuName, wuxTokenString, kSerial[i].items, wuxEnd);
    cells[i * 2 + 1] = made.menus[i];
  }
  // The cells are named one by one, which covers four settings; another row in kSerial needs two
  // more cells here.
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, cells[0], wuxElement, cells[1], wuxElement, cells[2], wuxElement,
                 cells[3], wuxElement, cells[4], wuxElement, cells[5], wuxElement, cells[6], wuxElement, cells[7],
                 wuxEnd);
  made.restore = new WUXButton(settings, "RestoreDefaultsB", wuxText, "@RestoreDefaults:Restore defaults", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, grid, wuxElement, made.restore, wuxEnd);
  made.area = settings;
  return made;
}

// The index is not checked here or in the two functions below, so it has to be a valid row of
// kSerial.
std::string SerialSettingKey(const char* prefix, int i) { return std::string(prefix) + kSerial[i].key; }

// Gives the form that ShowSerialSetting takes back. A null menu text becomes an empty string, as
// std::string cannot be built from null.
std::string SerialSettingShown(WUXOptionMenu* menu, int i) {
  if (kSerial[i].byIndex) return std::to_string(menu->GetSelection());
  return menu->GetText() ? menu->GetText() : "";
}

// For a setting kept by position, "2" selects the third choice, while "5" or "-1" leaves the menu
// alone. Text without a number reads as 0 and selects the first.
void ShowSerialSetting(WUXOptionMenu* menu, int i, const std::string& value) {
  if (!kSerial[i].byIndex) {
    menu->SetText(value.c_str(), 1);
    return;
  }
  const int index = std::atoi(value.c_str());
  if (index >= 0 && index < 3) menu->SetSelection(index, 1, 0);
}

// The page class is local to this file, so other code makes the page here and handles it through
// its base class.
AppOptionPage* MakeGPSReceiverOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new GPSReceiverOptionArea(parent, name, title);
}

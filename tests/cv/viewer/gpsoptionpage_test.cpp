// The GPS receiver page of the options window: its defaults, the serial
// defaults' button, the capture interval's range and the seven keys of Apply.
#include <gtest/gtest.h>

#include <string>

#include "gearkit/wpref.h"
#include "optionsdialog.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"

namespace gpsoptionpage_test {

namespace {

using optionsdialog::On;
using optionsdialog::Page;
using optionsdialog::Press;

TEST(GPSReceiverOptionArea, AFirstOpeningShowsTheDefaultsAndApplyWritesEveryKey) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsPanel* panel = optionsdialog::Open();
    AppOptionPage* page = Page(panel, "GPSReceiverOptionA");
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(On<WUXTextField>(page, "DeviceTF")->GetText(), "COM1");
    struct Shown {
      const char* menu;
      const char* text;
    } const shown[] = {{"BaudRateOM", "4800"}, {"ParityOM", "None"}, {"DataBitsOM", "8"}, {"StopBitsOM", "1"}};
    for (const Shown& s : shown) EXPECT_STREQ(On<WUXOptionMenu>(page, s.menu)->GetText(), s.text) << s.menu;
    // The baud rate is shown but cannot be changed here, so the test departs from the defaults
    // through the data bits.
    EXPECT_FALSE(On<WUXOptionMenu>(page, "BaudRateOM")->IsSensitive());
    EXPECT_STREQ(On<WUXTextField>(page, "IntervalTF")->GetText(), "20");
    auto* restore = On<WUXButton>(page, "RestoreDefaultsB");
    EXPECT_FALSE(restore->IsSensitive());

    // Another data width makes the defaults worth restoring.
    On<WUXOptionMenu>(page, "DataBitsOM")->SetSelection(0, 1, 0);
    EXPECT_TRUE(restore->IsSensitive());
    // Restoring acts on the menus at once, without Apply, and greys the button again because
    // nothing differs from the defaults any more.
    restore->SendEvent(new WUXSelectEvent(nullptr));
    programstart::Settle();
    EXPECT_STREQ(On<WUXOptionMenu>(page, "DataBitsOM")->GetText(), "8");
    EXPECT_FALSE(restore->IsSensitive());

    // The interval is held between 4 and 300: 2 is raised, 500 is lowered and 30 passes. The last
    // row also decides what Apply stores.
    struct Typed {
      const char* text;
      const char* shown;
    } const typed[] = {{"2", "4"}, {"500", "300"}, {"30", "30"}};
    auto* interval = On<WUXTextField>(page, "IntervalTF");
    for (const Typed& t : typed) {
      // No event is sent by hand; SetText with 1 is enough for the field to be corrected by the
      // time Settle returns.
      interval->SetText(t.text, 1);
      programstart::Settle();
      EXPECT_STREQ(interval->GetText(), t.shown) << t.text;
    }
    Press(panel, "ApplyB");
    // Settings the test never touched are written too, and parity is stored as a number, "0" for
    // the menu's "None".
    struct Key {
      const char* key;
      const char* value;
    } const keys[] = {{"GPS-Device", "COM1"}, {"GPS-Mode", "r"},     {"GPS-BaudRate", "4800"}, {"GPS-Parity", "0"},
                      {"GPS-DataBits", "8"},  {"GPS-StopBits", "1"}, {"GPS-Interval", "30"}};
    for (const Key& k : keys) {
      // An absent key comes back as null; the replacement text makes the failure message readable.
      const char* value = WPrefFetch(k.key);
      EXPECT_STREQ(value ? value : "<absent>", k.value) << k.key;
    }
    Press(panel, "CancelB");
  });
}

}  // namespace

}  // namespace gpsoptionpage_test

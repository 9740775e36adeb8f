/*
 * Drives the GPS panel inside the running program, with a pseudo terminal in place of the serial
 * receiver. The test writes position sentences into the line, presses the panel's buttons and
 * checks the labels, the cursor's place and the warnings. Cursor callbacks append motions, clicks
 * and keys to gSeen, and DialogLog collects dialog texts; both carry over from step to step, so
 * they are cleared where a step needs a fresh start. Sentences must be sent before the press or
 * message that makes the panel read them.
 */
#include "cv/viewer/gpstool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../../base/low/pty_pair.h"
#include "../panels/elementsearch.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "dialoglog.h"
#include "gearkit/wpref.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"

namespace gpstool_test {

namespace {

// Builds a complete NMEA sentence: the checksum is the exclusive or of the characters after the
// dollar sign, written as two hex digits behind an asterisk. For "$AB" it is 0x41 ^ 0x42 = 0x03,
// so "*03" and the line end follow. The body must not bring its own asterisk.
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (size_t i = 1; i < body.size(); i++) sum ^= static_cast<unsigned char>(body[i]);
  // An exclusive or of bytes stays below 256, so the tail is five characters and a terminator,
  // which fits.
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return body + tail;
}

// Inside the area below (11.5 E, 48.1 N) and far outside it.
const std::string kInside = Sentence("$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,");
// The checksum is valid and the position readable, so this fix can be turned down only for where
// it lies.
const std::string kOutside = Sentence("$GPGGA,010203.00,3352.1234,S,15112.5678,W,2,10,1.2,12.3,M,-20.1,F,,");
// A fix sentence whose body holds no position at all.
const std::string kUnreadable = Sentence("$GPGGA,garbage");

// What the active tool would see: the cursor's clicks and keys, in order.
std::vector<std::string> gSeen;
// The code is tested before each cast, because only the press event is read as a mouse button
// event and only the key event as a key event.
void CursorCB(XOMEvent* event) {
  switch (event->GetCode()) {
    case CURMouseButtonMotionEvent::Code:
      gSeen.push_back("motion");
      break;
    case CURMouseButtonPressEvent::Code:
      gSeen.push_back("press " + std::to_string(static_cast<TKVMouseButtonEvent*>(event)->Button));
      break;
    case CURMouseButtonReleaseEvent::Code:
      gSeen.push_back("release");
      break;
    case WUXKeyPressEvent::Code:
      gSeen.push_back("key " + std::to_string(static_cast<WUXKeyEvent*>(event)->GetKey()));
      break;
  }
}

void Press(WUXWindow* panel, const char* name) {
  WUXElement* button = FindBelow(panel, name);
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(button));
  programstart::Settle();
}

// A missing element or a null text gives an empty string, so a comparison fails with a message
// instead of crashing.
std::string Text(WUXWindow* panel, const char* name) {
  WUXElement* element = FindBelow(panel, name);
  return element && element->GetText() ? element->GetText() : "";
}

TEST(GPSToolInTheProgram, FixesFromTheReceiverMoveTheCursorAndClick) {
  IN_FRESH_PROCESS([] {
    PtyPair line;
    ASSERT_TRUE(line.ok());
    TempDir dir;
    unsetenv("DISPLAY");
    // An image on a degree of longitude and latitude (11 to 12 E, 48 to
    // 49 N), shown in the viewer.
    const std::string path = dir.file("degree.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 16, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    ProjInfo_t longLat;
    // The origin is the north west corner at 11 E, 49 N. Sixteen pixels of 1/16 degree cover one
    // degree each way, and the vertical step is negative because rows run south.
    Geosys2ProjInfo(&longLat, "LONG/LAT E012", 11, 49, 1.0 / 16, -1.0 / 16);
    GDBProjectionIO(fp, 1, &longLat);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    // Dialogs are recorded instead of shown, so a warning cannot hold up the test waiting for an
    // answer.
    WUXSetDialogShower(DialogLog::Show);
    TYRNViewWindow* window = dynamic_cast<TYRNViewWindow*>(TYRNGetCurrentProject()->GetViewWindow());
    ASSERT_NE(window, nullptr);
    TYRNMapArea* area = window->GetArea();
    ASSERT_NE(area, nullptr);
    // The preferences are set before the panel opens, so that it talks to the pseudo terminal and
    // not to a real port.
    WPrefSet("GPS-Device", line.path());
    WPrefSet("GPS-Mode", "rw");
    WPrefSet("GPS-Interval", "5");
    TKVCursor* cursor = window->GetCursor();
    ASSERT_NE(cursor, nullptr);
    for (int code : {int(CURMouseButtonMotionEvent::Code), int(CURMouseButtonPressEvent::Code),
                     int(CURMouseButtonReleaseEvent::Code), int(WUXKeyPressEvent::Code)})
      cursor->AddCallback(code, CursorCB, EvImmediate, nullptr, nullptr);

    TYRNAction* action = FindAction("GPSTool");
    ASSERT_NE(action, nullptr);
    action->Invoke(nullptr, 0, nullptr);
    programstart::Settle();
    ASSERT_TRUE(GPSToolPanel::Exists());
    // Exists was asserted just before, so the call with empty arguments is there to fetch the open
    // panel.
    GPSToolPanel* panel = GPSToolPanel::Instance(nullptr, nullptr, nullptr, 0, 0, 0, 0);
    EXPECT_STREQ(panel->GetName(), "GPSToolW");

    // One point: the labels show the fix, the cursor goes to it and the
    // tool gets one click of button 1.
    line.Send(kInside + kInside);
    Press(panel, "CapturePointB");
    EXPECT_EQ(Text(panel, "TimeValL"), "12:35:19");
    // NMEA packs degrees and minutes together: 4807.0380 is 48 degrees and 7.0380 minutes.
    // Longitude has three digits for the degrees, so 01131.0000 reads as 11 degrees and 31
    // minutes.
    EXPECT_EQ(Text(panel, "LatValL"), "48d7.0380' N");
    EXPECT_EQ(Text(panel, "LongitudeValL"), "11d31.0000' E");
    EXPECT_EQ(Text(panel, "AltitudeValL"), "545.40 M");
    EXPECT_EQ(gSeen, (std::vector<std::string>{"motion", "press 1", "release"}));
    double px = 0, py = 0, cx = 0, cy = 0;
    // The expected place is worked out independently of the panel: minutes over 60 give about
    // 11.5167 E and 48.1173 N, which the area converts to paper coordinates.
    area->GeorefToPaper(11 + 31.0 / 60, 48 + 7.038 / 60, &px, &py);
    cursor->GetPosition(&cx, &cy);
    EXPECT_NEAR(cx, px, 1e-6);
    EXPECT_NEAR(cy, py, 1e-6);
    EXPECT_TRUE(DialogLog::texts.empty());

    // Outside the area: a warning, the cursor stays, nothing is added.
    gSeen.clear();
    line.Send(kOutside + kOutside);
    Press(panel, "CapturePointB");
    ASSERT_EQ(DialogLog::texts.size(), 1u);
    // rfind with position 0 matches only at the start, so further text after this sentence is
    // allowed.
    EXPECT_EQ(
        DialogLog::texts[0].rfind("The coordinate from the GPS unit does not fall within the current map area.", 0),
        0u);
    EXPECT_TRUE(gSeen.empty());
    double sx = 0, sy = 0;
    cursor->GetPosition(&sx, &sy);
    // Exact equality is meant here, since a cursor that was never moved has the very same
    // coordinates.
    EXPECT_EQ(sx, cx);
    EXPECT_EQ(sy, cy);

    // A silent receiver.
    DialogLog::texts.clear();
    // Nothing was sent since the last read, so the panel finds the line silent.
    Press(panel, "CapturePointB");
    ASSERT_EQ(DialogLog::texts.size(), 1u);
    EXPECT_EQ(DialogLog::texts[0].rfind("Cannot establish communication between the GPS and the computer.", 0), 0u);

    // Stream mode reads at once, then every interval less two seconds;
    // without the key every eighteen.
    DialogLog::texts.clear();
    line.Send(kInside + kInside);
    auto* stream = dynamic_cast<WUXCheckBox*>(FindBelow(panel, "CaptureStreamB"));
    ASSERT_NE(stream, nullptr);
    stream->SetPressed(1, 1);
    programstart::Settle();
    EXPECT_TRUE(panel->IsStreaming());
    EXPECT_EQ(panel->GetPollDelay(), 3);
    // gSeen was empty until the box was pressed, so one click shows that the first read did not
    // wait for the delay.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"motion", "press 1", "release"}));
    EXPECT_FALSE(FindBelow(panel, "CapturePointB")->IsSensitive());
    // The key goes away while streaming is on. The next poll must pick that up and fall back to 20
    // seconds, less two.
    WPrefDeleteKeys("GPS-Interval", 0);
    line.Send(kInside + kInside);
    // The message event makes the panel poll now, so the test need not sit out the delay.
    panel->SendEvent(new XOMMessageEvent(panel));
    programstart::Settle();
    EXPECT_EQ(panel->GetPollDelay(), 18);
    EXPECT_TRUE(DialogLog::texts.empty());

    // A body that cannot be read ends stream mode with its warning.
    line.Send(kUnreadable);
    panel->SendEvent(new XOMMessageEvent(panel));
    programstart::Settle();
    ASSERT_EQ(DialogLog::texts.size(), 1u);
    EXPECT_EQ(DialogLog::texts[0].rfind("Cannot interpret the data from GPS.", 0), 0u);
    // Leaving stream mode has to undo all its signs: the box is released and the single capture
    // button works again.
    EXPECT_FALSE(panel->IsStreaming());
    EXPECT_FALSE(stream->GetPressed());
    EXPECT_TRUE(FindBelow(panel, "CapturePointB")->IsSensitive());

    // Finish clicks the last fix and ends the shape with Enter.
    gSeen.clear();
    DialogLog::texts.clear();
    line.Send(kInside);
    Press(panel, "FinishB");
    // The order matters: the click must arrive before the key, or the shape would end without its
    // last point.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"motion", "press 1", "release", "key 65536"}));

    // Setup shows the options window on the receiver's page.
    Press(panel, "SetupB");
    AppOptionsPanel* options = AppOptionsPanel::Current();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsVisible());
    ASSERT_NE(options->GetCurrentPage(), nullptr);
    EXPECT_STREQ(options->GetCurrentPage()->GetName(), "GPSReceiverOptionA");
    options->Popdown();
    programstart::Settle();

    Press(panel, "CloseB");
    // The panel is gone after the close, so the question goes to the class and not to the old
    // pointer.
    EXPECT_FALSE(GPSToolPanel::Exists());
  });
}

}  // namespace

}  // namespace gpstool_test

/*
 * Checks the path from a tablet device to the map cursor: preferences select the device, polling
 * takes packets off it, and the digitizer turns each packet into cursor events, key events or an
 * action at the place its tie-down gives. The fixture tests work on the factory, the button
 * preferences and polling, while the two program tests start the program in a fresh process and
 * feed it packets. File-level state links the parts: gDefinition must name a written definition
 * before a device is made, and gSeen gathers the events as text and is cleared before each step
 * that reads it.
 */
#include "cv/shell/tabletdigitizer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../base/low/pty_pair.h"
#include "base/low/environment.h"
#include "base/low/tablet.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tiedown.h"
#include "cv/shell/startup.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewwindow.h"
#include "dialoglog.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "mapmodel/styletablefixture.h"
#include "platform/pen/pen.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/events.h"

namespace tabletdigitizer_test {
namespace {

// "tablet.def" of the test's own: one pad reporting "XXXXX,YYYYY,N".
std::string gDefinition;
// Answers for tablet.def only and gives null for other names. Each call returns a new heap copy,
// so the result does not hang on gDefinition's buffer.
char* FindDefinition(const char*, const char* name) {
  return std::strcmp(name, "tablet.def") == 0 ? strdup(gDefinition.c_str()) : nullptr;
}
// One packet in this format is 13 characters, five digits, a comma, five digits, a comma and one
// digit, with no separator after it. The rate of 4800 differs from the 9600 preference used later,
// so that test can tell which of the two won.
const char kDefinition[] = "TABLET(1)\nNAME(Pty Pad)\nFORMAT(XXXXX,YYYYY,N)\nBAUD(4800)\nPARITY(0)\nDATA(8)\nSTOP(1)\n";

// A device whose packets the test queues.
class QueuedTablet : public DIGTablet {
 public:
  int IsOpened() override { return open; }
  int Open() override { return open = 1; }
  int Close() override {
    open = 0;
    return 1;
  }
  // The call is counted before the queue is looked at, so a count of 0 proves that polling did not
  // touch the device, not merely that it found nothing.
  int Read(DIGPacket* packet) override {
    ++reads;
    if (queue.empty()) return 0;
    *packet = queue.front();
    queue.erase(queue.begin());
    return 1;
  }
  void FlushQueue() override { queue.clear(); }
  const char* GetName() override { return "Queued"; }
  DIGTabletType GetType() override { return DIG_SERIAL_TABLET; }
  // The device starts open, so a test can poll it without calling Open first.
  int open = 1;
  int reads = 0;
  std::vector<DIGPacket> queue;
};

// Keeps copies, so the packets can still be checked after the device's queue has been emptied.
struct Recorder : TYRNPacketListener {
  void ProcessPacket(const DIGPacket& packet) override { packets.push_back(packet); }
  std::vector<DIGPacket> packets;
};

// The tie-down stand-in: tablet units are a tenth of the map's, shifted.
class StandInTieDown : public TYRNObject {
 public:
  StandInTieDown(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
    mcRegisterTYRNClass("StandInTieDown", "TYRNObject", nullptr);
  }
  const char* GetClassName() const override { return "StandInTieDown"; }
  // Read by the validity hook and carried over by the copy hook. A change here reaches a
  // digitizer's own copy only through another SetTieDown.
  int valid = 1;
};
// In order: create, copy, test for validity, transform, class name. The casts are unchecked, so
// the hooks may only meet StandInTieDown objects. Tablet point 100, 200 becomes 100 / 10 + 1 = 11
// and 200 / 10 + 2 = 22.
const TYRNTieDownHooks kTieDown{
    [](TYRNObject* parent, const char* name) -> TYRNObject* { return new StandInTieDown(parent, name); },
    [](TYRNObject* target, const TYRNObject* source) {
      static_cast<StandInTieDown*>(target)->valid = static_cast<const StandInTieDown*>(source)->valid;
    },
    [](const TYRNObject* tieDown) { return static_cast<const StandInTieDown*>(tieDown)->valid; },
    [](const TYRNObject*, double x, double y, double* ox, double* oy) {
      *ox = x / 10.0 + 1.0;
      *oy = y / 10.0 + 2.0;
      return 1;
    },
    "StandInTieDown"};

// Sets preferences for the length of a scope. The destructor clears the keys and does not bring
// back earlier values, so a key set before the scope is lost. A null value in the list stands for
// a preference that is not set.
class Preferences {
 public:
  Preferences(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& v : values) {
      WPrefSet(v.first, v.second);
      keys.push_back(v.first);
    }
  }
  ~Preferences() {
    for (const std::string& key : keys) WPrefSet(key.c_str(), nullptr);
  }
  std::vector<std::string> keys;
};

class TabletBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDefinition = dir.file("tablet.def");
    WriteFile(gDefinition, kDefinition);
    formerFind = IMPOverrideFindFileFunc(FindDefinition);
    // The former application is kept because TearDown must put it back before this one is
    // destroyed.
    former = SetTKVApp(app = new TKVApp("Test", 1, styletabletest::gArgv));
    PLTPenSearchIn(dir.path().c_str());
  }
  // The device and the override go first: the override may point to a listener local to the test
  // body, which no longer exists here. The pen source is detached before its descriptors are
  // closed.
  void TearDown() override {
    SetTabletDevice(nullptr);
    SetTabletPacketOverride(nullptr);
    PLTPenUseEvents(-1, nullptr);
    PLTPenSearchIn(nullptr);
    for (int fd : pen)
      if (fd >= 0) close(fd);
    SetTKVApp(former);
    app->DestroyNow();
    IMPOverrideFindFileFunc(formerFind);
  }
  TempDir dir;
  IMPFindFileFunc formerFind = nullptr;
  TKVApp* app = nullptr;
  TKVApp* former = nullptr;
  // Stays -1 unless a test makes the pipe, which is how TearDown knows whether there is anything
  // to close.
  int pen[2] = {-1, -1};
};

// The factory: the serial driver when "DIG-API" asks for it or no pen
// driver answers, the pen driver otherwise; no device without a port or
// with a model the file does not hold.
TEST_F(TabletBindingTest, TheDeviceIsMadeFromThePreferences) {
  // The first row spells the model in lower case and still gets a device, so case does not count
  // in the name. The fourth row shows that an API value of 0 does not prevent the serial driver
  // when no pen answers.
  const struct {
    const char* device;
    const char* tablet;
    const char* api;
    bool penPresent;
    int made;  // -1 none, else the type
  } cases[] = {
      {"/dev/ttyS9", "pty pad", nullptr, true, DIG_SYSTEM_TABLET},
      {"/dev/ttyS9", "Pty Pad", "1", true, DIG_SERIAL_TABLET},
      {"/dev/ttyS9", "Pty Pad", nullptr, false, DIG_SERIAL_TABLET},
      {"/dev/ttyS9", "Pty Pad", "0", false, DIG_SERIAL_TABLET},
      {nullptr, "Pty Pad", "1", true, -1},
      {"/dev/ttyS9", "Other Pad", "1", true, -1},
      {"/dev/ttyS9", nullptr, "1", true, -1},
  };
  // The read end serves as the pen's event source; the cases with a pen need only an open
  // descriptor, as no events are written to it.
  ASSERT_EQ(pipe(pen), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device ? c.device : "-") + " " + (c.tablet ? c.tablet : "-") + " " +
                 (c.api ? c.api : "-") + (c.penPresent ? " pen" : ""));
    PLTPenUseEvents(c.penPresent ? pen[0] : -1, c.penPresent ? "Recorded pen" : nullptr);
    DIGWintabTablet::RegisterLibrary();
    // Declared inside the loop so that its destructor clears the three keys before the next case
    // sets its own.
    Preferences prefs{{"DIG-Device", c.device}, {"DIG-Tablet", c.tablet}, {"DIG-API", c.api}};
    std::unique_ptr<DIGTablet> device(app->CreateTabletDevice(nullptr));
    if (c.made < 0) {
      EXPECT_EQ(device, nullptr);
    } else {
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(device->GetType(), c.made);
    }
  }
}

// Assignments are read from 1 until the first number without one; a value
// of another form than role^modifier is passed over.
TEST_F(TabletBindingTest, ButtonAssignmentsStopAtTheFirstGap) {
  // Number 2 has two carets, so it is skipped but does not end the reading, and 3 is still found.
  // Number 4 is missing, so 5 is not reached.
  Preferences prefs{{"DIG-ButtonAssignment 1", "Left Mouse Click^0"},
                    {"DIG-ButtonAssignment 2", "Enter^2^3"},
                    {"DIG-ButtonAssignment 3", "Escape^1"},
                    {"DIG-ButtonAssignment 5", "Delete^0"}};
  std::unique_ptr<TYRNButtonAssignments> read(app->ReadButtonAssignments());
  EXPECT_EQ(*read, (TYRNButtonAssignments{{1, {"Left Mouse Click", 0}}, {3, {"Escape", 1}}}));
  WPrefSet("DIG-ButtonAssignment 2", nullptr);
  read.reset(app->ReadButtonAssignments());
  EXPECT_EQ(*read, (TYRNButtonAssignments{{1, {"Left Mouse Click", 0}}})) << "1 and 3 without 2";
}

// Packets go to the override while one is set; without it and without an
// active area nothing is read at all.
TEST_F(TabletBindingTest, PollingHandsPacketsToTheirListener) {
  auto* device = new QueuedTablet;
  device->queue = {{1, 2, 0, DIG_EVENT_MOVE}, {3, 4, 1, DIG_EVENT_PRESS}};
  SetTabletDevice(device);
  ASSERT_EQ(IsTabletDigitizerOpen(), 1);
  EXPECT_EQ(PollTablet(), 0);
  EXPECT_EQ(device->reads, 0) << "no area, no override";
  Recorder editor;
  SetTabletPacketOverride(&editor);
  // One poll drains the whole queue: both packets arrive and the result is 1, while the next poll
  // finds nothing and gives 0.
  EXPECT_EQ(PollTablet(), 1);
  ASSERT_EQ(editor.packets.size(), 2u);
  EXPECT_EQ(editor.packets[1].x, 3);
  EXPECT_EQ(PollTablet(), 0);
  device->open = 0;
  // A packet is waiting this time, so the 0 comes from the closed state and not from an empty
  // queue.
  device->queue = {{1, 2, 0, DIG_EVENT_MOVE}};
  EXPECT_EQ(PollTablet(), 0) << "a closed device";
  EXPECT_EQ(editor.packets.size(), 2u);
}

std::vector<std::string> gSeen;
// May be attached only to key events and the three tablet events, because whatever is not a key
// event is cast to a tablet event unchecked. The name is picked by the distance from the moved
// code, which needs the three codes to be consecutive: moved + 1 gives "pressed".
void Seen(XOMEvent* event) {
  std::string text;
  if (auto* key = dynamic_cast<WUXKeyEvent*>(event)) {
    text = "key " + std::to_string(key->GetKey()) + " mod " + std::to_string(key->GetModifier());
  } else {
    auto* tablet = static_cast<DIGTabletEvent*>(event);
    static const char* const kNames[] = {"moved", "pressed", "released"};
    text = std::string(kNames[event->GetCode() - DIGMouseMovedEvent::Code]) + " " + std::to_string(tablet->button);
    char at[64];
    std::snprintf(at, sizeof at, " %.3f %.3f", tablet->x, tablet->y);
    text += at;
  }
  gSeen.push_back(text);
}

std::string At(TYRNMapArea* area, double tx, double ty) {
  double px = 0, py = 0;
  area->GeorefToPaper(tx / 10.0 + 1.0, ty / 10.0 + 2.0, &px, &py);
  char at[64];
  std::snprintf(at, sizeof at, " %.3f %.3f", px, py);
  return at;
}

// The counters are at file level because the callbacks that raise them are lambdas without
// captures.
int gConditions = 0;
int gZoomed = 0;

// In the started program: bytes from the pad on a serial line become the
// cursor's events at the paper positions the tie-down gives; the
// digitizer's rules for motion, clicks, keys and actions; a restored
// digitizer with two georeferences keeps neither.
TEST(TabletInTheProgram, PacketsDriveTheCursorThroughTheTieDown) {
  IN_FRESH_PROCESS([] {
    PtyPair line;
    ASSERT_TRUE(line.ok());
    TempDir dir;
    unsetenv("DISPLAY");
    gDefinition = dir.file("tablet.def");
    WriteFile(gDefinition, kDefinition);
    TYRNSetTieDownHooks(&kTieDown);
    ASSERT_NE(programstart::StartOnNewImage(dir, 64, 64, 3), nullptr);
    IMPOverrideFindFileFunc(FindDefinition);
    WUXSetDialogShower(DialogLog::Show);
    // The program's own dispatch function, which polls the tablet first.
    WUSetAppDispatchFunction(AppDispatchFunction);
    auto* window = dynamic_cast<TYRNViewWindow*>(TYRNGetCurrentProject()->GetViewWindow());
    ASSERT_NE(window, nullptr);
    TYRNMapArea* area = window->GetArea();
    TKVCursor* cursor = window->GetCursor();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(cursor, nullptr);
    for (int code : {int(DIGMouseMovedEvent::Code), int(DIGButtonPressedEvent::Code), int(DIGButtonReleasedEvent::Code),
                     int(WUXKeyPressEvent::Code)})
      cursor->AddCallback(code, Seen, EvImmediate, nullptr, nullptr);
    window->AddCallback(
        UIConditionChangedEvent::Code, [](XOMEvent*) { ++gConditions; }, EvImmediate, nullptr, nullptr);

    // Set before the device is opened, which is when they are needed. They are not cleared
    // afterwards, since they end with this process.
    WPrefSet("DIG-Device", line.path());
    WPrefSet("DIG-Tablet", "Pty Pad");
    WPrefSet("DIG-API", "1");
    WPrefSet("DIG-BaudRate", "9600");
    WPrefSet("DIG-ButtonAssignment 1", "Left Mouse Click^0");
    WPrefSet("DIG-ButtonAssignment 2", "Enter^2");
    WPrefSet("DIG-ButtonAssignment 3", "ZoomIn^0");
    TYRNTabletDigitizer* digitizer = GetTabletDigitizer(nullptr);
    ASSERT_NE(digitizer, nullptr);
    EXPECT_EQ(digitizer->GetParent(), area);
    EXPECT_EQ(GetTabletDigitizer(nullptr), digitizer) << "one per area";
    EXPECT_EQ(HasTabletDigitizer(area), 1);
    StandInTieDown tieDown(nullptr, "Points");
    digitizer->SetTieDown(&tieDown);
    digitizer->SetGeoref(area->GetGeorefRef());
    // Reset here so that only opening the device is counted, not events raised while the digitizer
    // was being set up.
    gConditions = 0;
    SetTabletDigitizerOpen(1);
    ASSERT_NE(GetTabletDevice(), nullptr);
    ASSERT_EQ(IsTabletDigitizerOpen(), 1) << (DialogLog::texts.empty() ? "" : DialogLog::texts[0]);
    EXPECT_EQ(gConditions, 1);
    SetTabletDigitizerOpen(1);
    EXPECT_EQ(gConditions, 1) << "opening an open device tells nothing";
    // The preference's rate replaced the model's.
    termios state{};
    ASSERT_EQ(tcgetattr(line.terminal(), &state), 0);
    EXPECT_EQ(cfgetospeed(&state), static_cast<speed_t>(B9600));

    // Moved, pressed, released from the line, read by the program's own
    // dispatch between its rounds.
    gSeen.clear();
    // Three packets of 13 characters run together. The last digits are 0, 1 and 0: the first only
    // moves, the change to 1 is a press, and the change back to 0 is a release that still reports
    // button 1.
    line.Send("00100,00200,000100,00200,100100,00200,0");
    programstart::Settle();
    EXPECT_EQ(gSeen, (std::vector<std::string>{"moved 0" + At(area, 100, 200), "pressed 1" + At(area, 100, 200),
                                               "released 1" + At(area, 100, 200)}));

    // The digitizer's own rules, packet by packet.
    auto feed = [&](std::vector<DIGPacket> packets) {
      gSeen.clear();
      for (const DIGPacket& p : packets) digitizer->ProcessPacket(p);
      return gSeen;
    };
    // The place differs from the last one, 100, 200, so the first packet does move the cursor and
    // only the second is swallowed.
    EXPECT_EQ(feed({{500, 500, 0, DIG_EVENT_MOVE}, {500, 500, 0, DIG_EVENT_MOVE}}).size(), 1u)
        << "one moved event for two packets at one place";
    // A point packet stands for a whole click: a move, as the place changed from 500 to 600, then
    // a press and a release.
    EXPECT_EQ(feed({{600, 600, 1, DIG_EVENT_POINT}}),
              (std::vector<std::string>{"moved 1" + At(area, 600, 600), "pressed 1" + At(area, 600, 600),
                                        "released 1" + At(area, 600, 600)}));
    // Button 2 is assigned "Enter^2", so keys arrive in place of button events, and the 2 after
    // the caret comes back as the modifier. The place is unchanged, so no moved event precedes
    // them.
    EXPECT_EQ(feed({{600, 600, 2, DIG_EVENT_PRESS}, {600, 600, 2, DIG_EVENT_RELEASE}}),
              (std::vector<std::string>{"key 65536 mod 2", "key 65536 mod 2"}));
    EXPECT_TRUE(feed({{600, 600, 4, DIG_EVENT_PRESS}}).empty()) << "an unassigned button";
    BindActionHandler(
        "ZoomIn", [](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* { return ++gZoomed, nullptr; }, nullptr);
    feed({{600, 600, 3, DIG_EVENT_PRESS}});
    EXPECT_EQ(gZoomed, 1) << "an action's name as the role";
    tieDown.valid = 0;
    // The digitizer holds its own copy, so the changed flag has to be handed over again. The
    // packet that follows names a new place, 700, 700, which would give a moved event if the
    // transform were still used.
    digitizer->SetTieDown(&tieDown);
    EXPECT_TRUE(feed({{700, 700, 1, DIG_EVENT_POINT}}).empty()) << "a tie-down without a transform";

    // Restored with two georeferences it keeps none until one is set.
    auto* restored = new TYRNTabletDigitizer(nullptr, "TabletDigitizer");
    new TYRNGeoref(restored, "A");
    new TYRNGeoref(restored, "B");
    // The single tie-down child is taken up on restoring, while the two georeferences above leave
    // the choice open.
    new StandInTieDown(restored, "TieDown");
    restored->PostDeserializeChildren(nullptr);
    EXPECT_EQ(restored->GetTieDownGeoref(), nullptr);
    EXPECT_NE(restored->GetTieDown(), nullptr);
    restored->SetGeoref(area->GetGeorefRef());
    EXPECT_NE(restored->GetTieDownGeoref(), nullptr);
    restored->DestroyNow();

    SetTabletDigitizerOpen(0);
    EXPECT_EQ(IsTabletDigitizerOpen(), 0);
  });
}

// The program's own tie-down sets: the digitizer copies the set it is
// given, moves the cursor through its fit, and the rules learn that the
// tablet is registered once the set is valid.
TEST(TabletInTheProgram, TheTieDownSetRegistersTheTablet) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 64, 64, 3), nullptr);
    auto* window = dynamic_cast<TYRNViewWindow*>(TYRNGetCurrentProject()->GetViewWindow());
    ASSERT_NE(window, nullptr);
    TYRNMapArea* area = window->GetArea();
    TYRNUpdateItem* rules = window->GetUpdateItem();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(rules, nullptr);
    window->GetCursor()->AddCallback(DIGMouseMovedEvent::Code, Seen, EvImmediate, nullptr, nullptr);
    const int registered = rules->GetConditionId("TabletDigitizerIsRegistered");
    EXPECT_EQ(registered, 8);
    EXPECT_EQ(rules->GetConditionState(registered), 0);

    TYRNTabletDigitizer* digitizer = GetTabletDigitizer(nullptr);
    ASSERT_NE(digitizer, nullptr);
    auto* points = new TYRNTieDown(nullptr, "Points");
    points->Fit("METER", "METER");
    const double pts[][4] = {{0, 0, 1, 2}, {100, 0, 11, 2}, {0, 100, 1, 12}};
    for (const auto& p : pts) points->AddPoint(p[0], p[1], p[2], p[3]);
    digitizer->SetTieDown(points);
    digitizer->SetGeoref(area->GetGeorefRef());
    EXPECT_EQ(rules->GetConditionState(registered), 0) << "three points";
    gSeen.clear();
    digitizer->ProcessPacket({600, 600, 0, DIG_EVENT_MOVE});
    EXPECT_TRUE(gSeen.empty()) << "an invalid set moves nothing";

    // Added to the test's own set, which the digitizer does not see until SetTieDown copies it
    // again. This fourth point makes the set valid and turns the condition from 0 to 1.
    points->AddPoint(100, 100, 11, 12);
    digitizer->SetTieDown(points);
    auto* copy = dynamic_cast<TYRNTieDown*>(digitizer->GetTieDown());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPointCount(), 4);
    EXPECT_EQ(rules->GetConditionState(registered), 1);
    gSeen.clear();
    digitizer->ProcessPacket({600, 600, 0, DIG_EVENT_MOVE});
    EXPECT_EQ(gSeen, (std::vector<std::string>{"moved 0" + At(area, 600, 600)}));
    EXPECT_NE(GetTYRNRegistry()->GetCreateFunc("TYRNTieDown"), nullptr) << "a stored set is restored";
    // The digitizer works on its copy, so the original is still the test's to destroy.
    points->DestroyNow();
  });
}

}  // namespace
}  // namespace tabletdigitizer_test

/*
 * Drives the pointer state machine with synthetic mouse and key events and checks which gesture
 * handlers it calls on the installed mode, and how modes replace one another. Events are sent to a
 * separate source object the machine listens to, then the dispatcher is run, so the calls are in a
 * shared log by the time a helper returns. The log is global and is cleared whenever a rig is
 * built, which keeps the cases independent.
 */
#include "cv/editing/fsmped.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/editing/pedmode.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace fsmped_test {
namespace {

std::vector<std::string> gCalls;

// Writes down every handler the machine calls on it, with the x of the
// event; Escape answers nonzero.
struct Recording : PEDMode {
  Recording(TYRNObject* machine, const char* name) : PEDMode(machine, name) {}
  int Note(const char* what, TKVMouseButtonEvent* e) {
    // The x is scaled by ten and truncated, so an event at x 13 is logged as "@130" and one at 0.5
    // would be "@5". The y is not logged: a purely vertical move repeats the previous number.
    gCalls.push_back(std::string(what) + "@" + std::to_string(static_cast<int>(e->RasterX * 10)));
    return 0;
  }
  int LeftButtonPressed(TKVMouseButtonEvent* e) override { return Note("LeftButtonPressed", e); }
  int LeftButtonReleased(TKVMouseButtonEvent* e) override { return Note("LeftButtonReleased", e); }
  int LeftDoubleClick(TKVMouseButtonEvent* e) override { return Note("LeftDoubleClick", e); }
  int LeftDrag(TKVMouseButtonEvent* e) override { return Note("LeftDrag", e); }
  int LeftDragRightPressed(TKVMouseButtonEvent* e) override { return Note("LeftDragRightPressed", e); }
  int LeftDragRightReleased(TKVMouseButtonEvent* e) override { return Note("LeftDragRightReleased", e); }
  int LeftDragReleased(TKVMouseButtonEvent* e) override { return Note("LeftDragReleased", e); }
  int TwoButtonDrag(TKVMouseButtonEvent* e) override { return Note("TwoButtonDrag", e); }
  int TwoButtonDragLeftReleased(TKVMouseButtonEvent* e) override { return Note("TwoButtonDragLeftReleased", e); }
  int RightButtonPressed(TKVMouseButtonEvent* e) override { return Note("RightButtonPressed", e); }
  int RightButtonReleased(TKVMouseButtonEvent* e) override { return Note("RightButtonReleased", e); }
  // The comma operator logs first and then yields 1, the nonzero answer that sends the machine
  // back to its default mode.
  int EscapePressed(WUXKeyEvent*) override { return gCalls.push_back("Escape"), 1; }
  void EnteringMode() override { gCalls.push_back("Entering"); }
  void LeavingMode() override { gCalls.push_back("Leaving"); }
};

void Pump() {
  XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
  XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
}

struct Rig {
  TYRNObject* source = new TYRNObject(nullptr, "Source");
  FSMPED* machine = new FSMPED(nullptr, "FSMPED");
  // The mode is created as a child of the machine and goes with it, so the destructor has no
  // separate call for it.
  Recording* mode = new Recording(machine, "Recording");
  std::vector<int> machineEvents;
  Rig() {
    // The source has to be set before the mode is installed: a new source returns the machine to
    // its default mode unless the layout mode is current, which would throw the recording mode out
    // again.
    machine->SetEventSource(source);
    machine->InstallMode(mode, 0, 0);
    // Drops whatever installing the mode has logged, so tests see only the calls their own events
    // cause.
    gCalls.clear();
  }
  ~Rig() {
    machine->DestroyNow();
    if (source) source->DestroyNow();
  }
  // The event class decides between press, release, move and double press; the event goes to the
  // source, never straight to the machine, so the connection between the two is tested as well.
  template <class Event>
  void Mouse(int button, double x, double y) {
    auto* e = new Event(source);
    e->Button = button;
    e->RasterX = x;
    e->RasterY = y;
    source->SendEvent(e);
    Pump();
  }
  void Key(int key) {
    auto* e = new WUXKeyPressEvent(source);
    e->key = key;
    source->SendEvent(e);
    Pump();
  }
};

using Press = CURMouseButtonPressEvent;
using Release = CURMouseButtonReleaseEvent;
using Move = CURMouseButtonMotionEvent;
using Double = CURMouseDoubleButtonPressEvent;

TEST(FSMPED, CursorEventsBecomeGestures) {
  // One event to send: code 1000 is a press, 1001 a release, 1002 a move and 1005 a double press,
  // as the loop below maps them. Moves carry button 0.
  struct Step {
    int code, button;
    double x, y;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> calls;
    const char* endState;
  };
  // The drag threshold lies between 3 and 3.5 pixels from the press. In the second case the move
  // from y 10 to 13.5 starts the drag while x is still 10, hence "LeftDrag@100". Some events make
  // no call, such as the release after a double click or the right release that ends a two-button
  // drag. One event can also make two: releasing the right button without having moved gives
  // LeftDragRightReleased and at once LeftDrag.
  const Case cases[] = {
      {"3 px is still a click",
       {{1000, 1, 10, 10}, {1002, 0, 13, 10}, {1001, 1, 13, 10}},
       {"LeftButtonPressed@100", "LeftButtonReleased@130"},
       "Neutral"},
      {"3.5 px starts a drag",
       {{1000, 1, 10, 10}, {1002, 0, 10, 13.5}, {1002, 0, 20, 20}, {1001, 1, 20, 20}},
       {"LeftButtonPressed@100", "LeftDrag@100", "LeftDrag@200", "LeftDragReleased@200"},
       "Neutral"},
      {"a double click",
       {{1000, 1, 5, 5}, {1001, 1, 5, 5}, {1005, 1, 5, 5}, {1001, 1, 5, 5}},
       {"LeftButtonPressed@50", "LeftButtonReleased@50", "LeftDoubleClick@50"},
       "Neutral"},
      {"the right button during a left drag",
       {{1000, 1, 0, 0}, {1002, 0, 9, 0}, {1000, 3, 9, 0}, {1001, 3, 9, 0}},
       {"LeftButtonPressed@0", "LeftDrag@90", "LeftDragRightPressed@90", "LeftDragRightReleased@90", "LeftDrag@90"},
       "LeftDrag"},
      {"the left released with both held after a move",
       {{1000, 1, 0, 0}, {1002, 0, 9, 0}, {1000, 3, 9, 0}, {1002, 0, 12, 0}, {1001, 1, 12, 0}, {1001, 3, 12, 0}},
       {"LeftButtonPressed@0", "LeftDrag@90", "LeftDragRightPressed@90", "TwoButtonDrag@120",
        "TwoButtonDragLeftReleased@120"},
       "Neutral"},
      {"a right click",
       {{1000, 3, 1, 1}, {1001, 3, 1, 1}},
       {"RightButtonPressed@10", "RightButtonReleased@10"},
       "Neutral"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case, because a case may end outside Neutral: the fourth never releases
    // the left button and stays in LeftDrag.
    Rig rig;
    for (const Step& s : c.steps) {
      if (s.code == 1000) rig.Mouse<Press>(s.button, s.x, s.y);
      if (s.code == 1001) rig.Mouse<Release>(s.button, s.x, s.y);
      if (s.code == 1002) rig.Mouse<Move>(s.button, s.x, s.y);
      if (s.code == 1005) rig.Mouse<Double>(s.button, s.x, s.y);
    }
    EXPECT_EQ(gCalls, c.calls);
    EXPECT_STREQ(rig.machine->GetCurrentState()->GetNameRef(), c.endState);
  }

  // The middle button changes no state but moves the press position.
  Rig rig;
  rig.Mouse<Press>(2, 40, 50);
  EXPECT_STREQ(rig.machine->GetCurrentState()->GetNameRef(), "Neutral");
  EXPECT_EQ(rig.machine->GetPressX(), 40);
  EXPECT_EQ(rig.machine->GetPressY(), 50);
  EXPECT_TRUE(gCalls.empty());
}

TEST(FSMPED, ModesAreInstalledOneAtATimeAndFallBackToTheDefault) {
  FSMPED* machine = new FSMPED(nullptr, "FSMPED");
  const char* const names[] = {"PEDElement", "PEDSearchCircle", "PEDSearchArea", "PEDBuild",
                               "PEDErase",   "PEDELT",          "PEDDefault",    "PEDRotate",
                               "PEDLayout",  "PEDMeasure",      "PEDZoomArea",   "PEDSeed"};
  std::vector<std::string> modes;
  // The machine's children also include its states, so the cast keeps just the modes; the expected
  // list fixes their creation order too.
  for (int i = 0; i < machine->GetChildCount(); ++i)
    if (dynamic_cast<PEDMode*>(machine->GetChild(i))) modes.push_back(machine->GetChild(i)->GetNameRef());
  EXPECT_EQ(modes, std::vector<std::string>(std::begin(names), std::end(names)));
  ASSERT_NE(machine->GetCurrentMode(), nullptr);
  EXPECT_STREQ(machine->GetCurrentMode()->GetNameRef(), "PEDDefault");
  machine->DestroyNow();

  Rig rig;
  // Static because the callback is a lambda without captures and can't reach a local variable. All
  // three callbacks append to this one list, so it shows the order of events across the machine
  // and both modes.
  static std::vector<int> codes;
  codes.clear();
  auto note = [](XOMEvent* e) { codes.push_back(e->GetCode()); };
  // Immediate callbacks run while the event is being sent, which is why the codes are checked
  // below without pumping the dispatcher.
  rig.machine->AddCallback(JPedModeChangedEvent::Code, note, EvImmediate, nullptr, nullptr);
  rig.mode->AddCallback(-1, note, EvImmediate, nullptr, nullptr);
  auto* layout = dynamic_cast<PEDMode*>(rig.machine->GetNamedChild("PEDLayout"));
  layout->AddCallback(-1, note, EvImmediate, nullptr, nullptr);
  // The current mode again: nothing sent, nothing entered.
  rig.machine->InstallMode(rig.mode, 1, 1);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(gCalls.empty());
  rig.machine->InstallModeByName("pedlayout", 1, 1);
  EXPECT_EQ(codes, (std::vector<int>{1427, 2818, 1426}));
  // Only the mode being left writes to the log; the layout mode is not a recording one, so its
  // entry shows up in the codes alone.
  EXPECT_EQ(gCalls, std::vector<std::string>{"Leaving"});
  EXPECT_EQ(rig.machine->GetInstalledCount(), 1);
  rig.machine->InstallModeByName("NoSuchMode", 1, 1);
  EXPECT_EQ(rig.machine->GetCurrentMode(), layout);

  // A new source keeps the layout mode, and returns any other to default.
  TYRNObject other(nullptr, "Other");
  rig.machine->SetEventSource(&other);
  EXPECT_EQ(rig.machine->GetCurrentMode(), layout);
  rig.machine->InstallMode(rig.mode, 1, 1);
  // This also takes the machine off the local source, which is destroyed before the rig at the end
  // of the test.
  rig.machine->SetEventSource(rig.source);
  EXPECT_STREQ(rig.machine->GetCurrentMode()->GetNameRef(), "PEDDefault");

  // Escape answered nonzero ends in the default mode.
  rig.machine->InstallMode(rig.mode, 1, 1);
  gCalls.clear();
  rig.Key(WUXKeyEscape);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Escape", "Leaving"}));
  EXPECT_STREQ(rig.machine->GetCurrentMode()->GetNameRef(), "PEDDefault");

  // A source that goes detaches the machine; the next one works.
  rig.machine->InstallMode(rig.mode, 1, 1);
  rig.source->DestroyNow();
  // The rig's pointer must be replaced here, or its destructor would destroy the old source a
  // second time.
  rig.source = new TYRNObject(nullptr, "Source");
  EXPECT_EQ(rig.machine->GetEventSource(), nullptr);
  rig.machine->SetEventSource(rig.source);
  rig.machine->InstallMode(rig.mode, 0, 0);
  gCalls.clear();
  rig.Mouse<Press>(1, 1, 1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"LeftButtonPressed@10"});
}

}  // namespace
}  // namespace fsmped_test

// The model editor's canvas as a person uses it in the started program on
// the X server: "Console ..." from the View menu opens the "Warning
// Messages" window, a click places a chosen module where the person
// clicked, a drag moves it, and a click on its output port and then on
// another module's input connects them with a pipe; the View menu's
// "Module Librarian..." lists the library's categories and its search
// finds modules by name; a tool button of the bar above the canvas opens
// the librarian, and a pointer resting on a module shows its name label.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "../cv/programstart.h"
#include "cv/shellbase/scriptrun.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mlibrarian.h"
#include "modelgui/modelapp.h"
#include "modelgui/mpreferences.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornsession.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

// Last: Xlib's macros would clash with the names above.
#include "../cv/panels/onscreen.h"
#include "../cv/screenperson.h"

namespace mcanvasonx_test {
namespace {

using screenperson::OnProgram;
using screenperson::Person;

// Null until the application exists and its canvas 0 is an MCanvas. It is looked up afresh on each
// call, so the tests can poll it while the modeller starts; once that wait has succeeded they
// dereference the result without a check.
MCanvas* Canvas() { return FindModelApp() ? dynamic_cast<MCanvas*>(FindModelApp()->GetCanvas(0)) : nullptr; }

// Two modules that fit together: Import has a single output port and Export a single input port,
// both of type "Raster". The first two tests place them by these names, and the first also relies
// on the ports when it joins them with a pipe.
const char* const kLibrary =
    "(Root SubTree\n"
    "(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"Import\")\n"
    "(OutputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Out1\")\n(Type String \"Raster\")\n)\n)\n)\n)\n"
    "(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"Export\")\n"
    "(InputPorts SubTree\n(MStaticPort SubTree\n(Name String \"In1\")\n(Type String \"Raster\")\n)\n)\n)\n)\n"
    ")\n";

// Where a point of the canvas's pixmap is on the screen.
NWPoint OnScreen(int x, int y) {
  // The lookup runs through OnProgram because it reads the program's own elements, so callers use
  // this from the person's side. The coordinates count from the pixmap's corner, not the window's,
  // so the button bar above it does not shift them.
  NWPoint at{};
  OnProgram([&] { return screenperson::ElementOnScreen(Canvas()->GetPixmap(), x, y, &at); });
  return at;
}

// Takes a box in canvas coordinates, as modules and ports report theirs, and returns a screen
// point to click. Halving rounds down: a box at x 100 with width 41 gives 120.
NWPoint CentreOf(const MBBox& b) { return OnScreen(b.x + b.width / 2, b.y + b.height / 2); }

// The shade expected in a module's body, packed as 0xRRGGBB so that it compares directly with a
// value from Pixels. Red 0x12, green 0x34 and blue 0x56 become 0x123456.
uint32_t BodyShade() {
  XOMColor c;
  MShadedColour(1, 65, &c);
  return (uint32_t(c.GetRed()) << 16) | (uint32_t(c.GetGreen()) << 8) | c.GetBlue();
}

// The steps build on one another: the drag needs the placed Import, and the pipe needs both
// modules. That is why the waits between them are ASSERTs, which leave the enclosing lambda at
// once, while checks that nothing later depends on are EXPECTs.
TEST(CanvasOnX, TheConsoleOpensFromTheMenuAndModulesArePlacedMovedAndConnectedByMouse) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    WriteFile(dir.file("lib.def"), kLibrary);
    // The definitions must be read before StartPlacingModule is given a name from them.
    MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
    VORNSession* session = VORNGetRunnerHooks()->currentSession();
    RunMacro("CALL LaunchModeller()", session);
    // The canvas can exist before its window does, so both are awaited; the steps below use them
    // unchecked.
    ASSERT_TRUE(programstart::PumpUntil([] { return Canvas() && Canvas()->GetWindow(); }));

    // Inside this lambda the pointer, keys and screen pixels go through p, while the state of the
    // canvas and its model is read through OnProgram.
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
          p, [] { return Canvas()->GetWindow(); }, "ViewMI", "Console ..."))
          << "no Console entry in the View menu";
      ASSERT_NE(p.WaitForWindow("Warning Messages").xid, 0u) << "the console did not show";
      EXPECT_TRUE(OnProgram([] { return Canvas()->GetConsole()->IsUp() != 0; }));

      // Placing: the module's picture appears where the person clicked.
      OnProgram([] {
        Canvas()->StartPlacingModule("Import");
        return 0;
      });
      // Canvas coordinates turned into a screen point; the same 120 and 110 are compared with the
      // centre of the module's box below.
      const NWPoint click = OnScreen(120, 110);
      // Arriving from five pixels away gives the canvas pointer motion while it is placing, before
      // the button goes down.
      p.MoveTo(click.x - 5, click.y - 5);
      p.MoveTo(click.x, click.y);
      p.Click(click.x, click.y);
      // The click is handled in the program's own time, so the count is polled. GetModuleAt(0, 0)
      // below may only be used once it is 1.
      ASSERT_TRUE(
          Person::WaitUntil([] { return OnProgram([] { return Canvas()->GetModel()->GetModuleCount(); }) == 1; },
                            std::chrono::seconds(5)));
      const MBBox body = OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetBody(); });
      const MBBox box = OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetBBox(); });
      // One pixel of slack absorbs the halving of odd sizes: a box of width 51 at x 94 has its
      // centre computed as 119, which still passes for 120.
      EXPECT_LE(std::abs(box.x + box.width / 2 - 120), 1);
      EXPECT_LE(std::abs(box.y + box.height / 2 - 110), 1);
      const NWPoint middle = CentreOf(body);
      const uint32_t shade = BodyShade();
      // This reads the real screen, not the model, and drawing may follow the model's change a
      // little later, hence the polling. On failure the pixel is read again and printed in hex.
      EXPECT_TRUE(
          Person::WaitUntil([&] { return p.Pixels(middle.x, middle.y, 1, 1).at(0) == shade; }, std::chrono::seconds(5)))
          << std::hex << p.Pixels(middle.x, middle.y, 1, 1).at(0);

      // A drag by (60, 40) moves it by as much; a click in place moves nothing.
      p.Drag(middle.x, middle.y, middle.x + 60, middle.y + 40);
      // Only x is polled. Once it has arrived, y must already be right too, so a move that applied
      // the two separately could fail on the next line.
      ASSERT_TRUE(Person::WaitUntil(
          [&] { return OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetBBox().x; }) == box.x + 60; },
          std::chrono::seconds(5)));
      EXPECT_EQ(OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetBBox().y; }), box.y + 40);
      // The earlier body box is out of date after the drag, so the grip point is taken from a new
      // one.
      const MBBox moved = OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetBody(); });
      const NWPoint grip = CentreOf(moved);
      p.Click(grip.x, grip.y);
      // Nothing is expected to change, so there is no condition to poll; the pause gives a wrong
      // move time to show itself.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetBBox().x; }), box.x + 60);
      // The click must also leave the canvas in its normal mode, ready for the next placing.
      EXPECT_EQ(OnProgram([] { return Canvas()->GetMode(); }), int(MCanvas::kNormalMode));

      // An Export placed to the right, then its input joined to the
      // Import's output by two clicks.
      OnProgram([] {
        Canvas()->StartPlacingModule("Export");
        return 0;
      });
      // Well clear of the Import, whose centre the drag has taken from about (120, 110) to about
      // (180, 150).
      const NWPoint there = OnScreen(420, 300);
      p.MoveTo(there.x, there.y);
      p.Click(there.x, there.y);
      ASSERT_TRUE(
          Person::WaitUntil([] { return OnProgram([] { return Canvas()->GetModel()->GetModuleCount(); }) == 2; },
                            std::chrono::seconds(5)));
      // Module indices follow the order of placing, so 0 is the Import and 1 the Export. Port area
      // 1 holds the output ports and port area 0 the input ports.
      const MBBox out =
          OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetPortAreaAt(1)->GetPort(0)->GetBBox(); });
      const MBBox in =
          OnProgram([] { return Canvas()->GetModel()->GetModuleAt(1, 0)->GetPortAreaAt(0)->GetPort(0)->GetBBox(); });
      const NWPoint from = CentreOf(out), to = CentreOf(in);
      p.Click(from.x, from.y);
      // Lets the program act on the click on the output before the one on the input arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      p.Click(to.x, to.y);
      EXPECT_TRUE(Person::WaitUntil([] { return OnProgram([] { return Canvas()->GetModel()->GetPipeCount(); }) == 1; },
                                    std::chrono::seconds(5)));
    });
  });
}

// The button's place on the bar is worked out from its definition, and the label is checked twice:
// as a box in the module and as pixels on the screen.
TEST(CanvasOnX, TheButtonBarOpensTheLibrarianAndAModuleRestedOnShowsItsNameLabel) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    WriteFile(dir.file("lib.def"), kLibrary);
    MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
    VORNSession* session = VORNGetRunnerHooks()->currentSession();
    RunMacro("CALL LaunchModeller()", session);
    ASSERT_TRUE(programstart::PumpUntil([] { return Canvas() && Canvas()->GetWindow(); }));

    screenperson::WithPerson([&](const Person& p) {
      // The bar stands above the pixmap, the whole width of the window.
      EXPECT_TRUE(OnProgram([] { return Canvas()->GetButtonBar() && Canvas()->GetButtonBar()->IsVisible(); }));
      // The canvas entry is the button's definition; FindButcon gives the element that stands for
      // it on this particular bar. The result is null if the entry is not a YXTButconDefn.
      auto librarianButton = [] {
        auto* definition = dynamic_cast<YXTButconDefn*>(Canvas()->FindEntry("LibrarianBCD"));
        return definition ? definition->FindButcon(Canvas()->GetButtonBar()) : nullptr;
      };
      // The tool buttons are drawn on the bar's pixmap; the middle of one.
      auto onBar = [&](NWPoint* at) {
        // A button at offset 30 with size 24 is aimed at 42 within the bar's pixmap. This reads
        // program objects without wrapping itself, so it has to be called inside OnProgram, as
        // both uses below do.
        WUXElement* b = librarianButton();
        return b &&
               screenperson::ElementOnScreen(Canvas()->GetButtonBar()->GetPixmap(), b->GetXOff() + b->GetXSize() / 2,
                                             b->GetYOff() + b->GetYSize() / 2, at);
      };
      NWPoint button{}, pixmap{};
      ASSERT_TRUE(OnProgram([&] { return onBar(&button); }));
      ASSERT_TRUE(OnProgram([&] { return screenperson::ElementOnScreen(Canvas()->GetPixmap(), 0, 0, &pixmap); }));
      // Screen y grows downwards, so the larger value means that the pixmap's top edge lies below
      // the middle of the button.
      EXPECT_GT(pixmap.y, button.y);

      OnProgram([] {
        Canvas()->StartPlacingModule("Import");
        return 0;
      });
      const NWPoint click = OnScreen(160, 120);
      p.MoveTo(click.x - 5, click.y - 5);
      p.MoveTo(click.x, click.y);
      p.Click(click.x, click.y);
      ASSERT_TRUE(
          Person::WaitUntil([] { return OnProgram([] { return Canvas()->GetModel()->GetModuleCount(); }) == 1; },
                            std::chrono::seconds(5)));
      const MBBox body = OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetBody(); });
      const NWPoint middle = CentreOf(body);
      // After the click the pointer may already stand on this spot, and a move to the same place
      // may produce no motion. One pixel off and back makes sure there is some, after which the
      // pointer rests.
      p.MoveTo(middle.x + 1, middle.y + 1);
      p.MoveTo(middle.x, middle.y);
      // The wait is longer than elsewhere because it includes the time the pointer must rest. A
      // width above 2 also means that the point probed two pixels in lies within the label's
      // width.
      ASSERT_TRUE(Person::WaitUntil(
          [] { return OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetLabelBox().width; }) > 2; },
          std::chrono::seconds(6)))
          << "no name label after resting on the module";
      const MBBox label = OnProgram([] { return Canvas()->GetModel()->GetModuleAt(0, 0)->GetLabelBox(); });
      // Two pixels in from the corner, to probe the label's ground rather than its edge.
      const NWPoint inside = OnScreen(label.x + 2, label.y + 2);
      XOMColor pale;
      MPaletteColour(12, &pale);
      const uint32_t yellow = (uint32_t(pale.GetRed()) << 16) | (uint32_t(pale.GetGreen()) << 8) | pale.GetBlue();
      EXPECT_TRUE(Person::WaitUntil([&] { return p.Pixels(inside.x, inside.y, 1, 1).at(0) == yellow; },
                                    std::chrono::seconds(3)))
          << std::hex << p.Pixels(inside.x, inside.y, 1, 1).at(0);
      // Away from the module the label goes.
      const NWPoint away = OnScreen(body.x + body.width + 200, body.y + body.height + 150);
      p.MoveTo(away.x, away.y);
      // Judged by the pixel, so the label has to be gone from the screen and not merely from the
      // module's state.
      EXPECT_TRUE(Person::WaitUntil([&] { return p.Pixels(inside.x, inside.y, 1, 1).at(0) != yellow; },
                                    std::chrono::seconds(3)));

      // A person's click on the bar's librarian button opens the librarian.
      NWPoint tool{};
      ASSERT_TRUE(OnProgram([&] { return onBar(&tool); }));
      p.Click(tool.x, tool.y);
      ASSERT_NE(p.WaitForWindow("Module Librarian").xid, 0u) << "the librarian's tool button did nothing";
    });
  });
}

// A field of the preference window's page, clicked into, emptied and
// typed into with Enter until what it confirms holds: the first click may
// only bring the window forward, and keys may arrive before the focus.
bool TypeInto(const Person& p, const std::function<WUXElement*()>& field, const char* text,
              const std::function<bool()>& holds) {
  // The condition is tested before the first attempt as well, so if it already holds nothing is
  // typed and the result is true.
  for (int attempt = 0; attempt < 3 && !holds(); ++attempt) {
    NWPoint at{};
    if (!OnProgram([&] { return onscreen::Middle(field(), &at); })) return false;
    p.Click(at.x, at.y);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // With the caret at the end, eight backspaces remove up to eight characters; on an emptied
    // field the surplus ones have nothing to delete.
    p.Key(XK_End);
    for (int i = 0; i < 8; ++i) p.Key(XK_BackSpace);
    p.Type(text);
    p.Key(XK_Return);
    // The result is dropped on purpose, since the loop condition and the final return both ask
    // holds again.
    Person::WaitUntil(holds, std::chrono::seconds(3));
  }
  return holds();
}

// Values are checked on the canvas and its model, not in the fields, so they must take effect on
// Enter while the window is still open.
TEST(CanvasOnX, PreferencesTypedInTakeEffectAndCancelRestoresThem) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    VORNSession* session = VORNGetRunnerHooks()->currentSession();
    RunMacro("CALL LaunchModeller()", session);
    ASSERT_TRUE(programstart::PumpUntil([] { return Canvas() && Canvas()->GetWindow(); }));
    auto preference = [] { return dynamic_cast<MMainPreference*>(FindModelApp()->MainPreference().object); };
    // Only the x spacing is returned, because GridXTF is the only grid field typed into.
    auto grid = [] {
      int x = 0, y = 0;
      Canvas()->GetModel()->GetGridSpacing(&x, &y);
      return x;
    };

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
          p, [] { return Canvas()->GetWindow(); }, "PreferenceMI", "Preference..."))
          << "no Preference... entry";
      ASSERT_NE(p.WaitForWindow("Main Preferences").xid, 0u) << "the preferences did not show";
      // Read before anything is typed, as this is the value Cancel has to bring back.
      const int before = OnProgram(grid);
      EXPECT_TRUE(TypeInto(
          p, [&] { return preference()->GetCanvasPage()->Find("GridXTF"); }, "128",
          [&] { return OnProgram(grid) == 128; }))
          << OnProgram(grid);
      // 0.75, like the 0.25 below, is exact in binary floating point, so comparing with == is
      // sound.
      EXPECT_TRUE(TypeInto(
          p, [&] { return preference()->GetCanvasPage()->Find("DoubleClickTF"); }, "0.75",
          [&] { return OnProgram([] { return Canvas()->GetDoubleClickTime(); }) == 0.75; }));
      // Cancel brings back what was in force at opening and closes.
      NWPoint cancel{};
      ASSERT_TRUE(
          OnProgram([&] { return onscreen::Middle(preference()->GetWindow()->FindElement("CancelB"), &cancel); }));
      p.Click(cancel.x, cancel.y);
      // The close shows as GetWindow() turning null; the preference object itself must still be
      // there to be asked.
      EXPECT_TRUE(Person::WaitUntil([&] { return OnProgram([&] { return preference()->GetWindow() == nullptr; }); },
                                    std::chrono::seconds(5)));
      EXPECT_EQ(OnProgram(grid), before);
      // Unlike the grid, this is compared with a literal: 0.25 is the time a newly started program
      // is expected to have.
      EXPECT_EQ(OnProgram([] { return Canvas()->GetDoubleClickTime(); }), 0.25);
    });
  });
}

// Both searches run within one category, and each result is read as the text of the selected row
// in the end pane.
TEST(CanvasOnX, TheLibrarianFromTheViewMenuListsTheCategoriesAndFindsModulesByName) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    // Builds one module entry. Its category is written as parent|child, the same form given to
    // FindCategory below, and matches the nesting in the definitions that follow.
    auto module = [](const char* name) {
      return std::string("(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"") + name +
             "\")\n(Comment String \"About " + name + "\")\n(CategoryList String \"OnXImagery|OnXFilters\")\n)\n)\n";
    };
    // The names make the search choose: Band has "an" only in the middle, and angle is defined
    // before ANG but sorts after it when case is ignored.
    WriteFile(dir.file("lib.def"),
              "(Root SubTree\n(MCategory SubTree\n(Name String \"OnXImagery\")\n(Children SubTree\n"
              "(MCategory SubTree\n(Name String \"OnXFilters\")\n)\n)\n)\n" +
                  module("Band") + module("angle") + module("ANG") + module("VeryLongModuleName") + ")\n");
    MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
    VORNSession* session = VORNGetRunnerHooks()->currentSession();
    RunMacro("CALL LaunchModeller()", session);
    ASSERT_TRUE(programstart::PumpUntil([] { return Canvas() && Canvas()->GetWindow(); }));
    auto librarian = [] { return dynamic_cast<ModuleLibrarian*>(FindModelApp()->Librarian().object); };
    // Returns an empty string when there is no list or no selection. It goes through OnProgram
    // itself, so it can be called directly from the conditions below.
    auto selected = [&] {
      return OnProgram([&] {
        auto* list = dynamic_cast<WUXList*>(librarian()->Find("EndPane"));
        const int n = list ? list->GetSelection() : -1;
        return n >= 0 ? std::string(list->GetList()[n]) : std::string();
      });
    };

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
          p, [] { return Canvas()->GetWindow(); }, "ViewMI", "Module Librarian..."))
          << "no Module Librarian entry in the View menu";
      ASSERT_NE(p.WaitForWindow("Module Librarian").xid, 0u) << "the librarian did not show";
      const bool listed = OnProgram([&] {
        auto* tops = dynamic_cast<WUXList*>(librarian()->Find("TopPane"));
        // The list is an array of strings ended by a null pointer; a missing pane counts as an
        // empty list.
        for (char** s = tops ? tops->GetList() : nullptr; s && *s; ++s)
          if (std::string(*s) == "OnXImagery") return true;
        return false;
      });
      EXPECT_TRUE(listed);
      OnProgram([&] {
        // Set directly rather than by clicking, and before any typing, so that the search works on
        // the four modules above.
        librarian()->SetCategory(MCategory::FindCategory("OnXImagery|OnXFilters"));
        return 0;
      });
      // Expects ANG, so case is ignored, a match at the start of a name is wanted, and the first
      // in order wins. The name is padded to twelve characters before the bar.
      EXPECT_TRUE(TypeInto(
          p, [&] { return librarian()->Find("SearchTF"); }, "an",
          [&] { return selected() == " ANG         | About ANG"; }))
          << selected();
      // The row shows just the first twelve characters of the name, VeryLongModu, followed by the
      // whole comment.
      EXPECT_TRUE(TypeInto(
          p, [&] { return librarian()->Find("SearchTF"); }, "verylongmodulename",
          [&] { return selected() == " VeryLongModu| About VeryLongModuleName"; }))
          << selected();
      // Finding a module also makes it the one the canvas will place next, and there its name is
      // not cut to the row's width.
      EXPECT_STREQ(OnProgram([] { return Canvas()->GetModuleToPlace(); })->GetShortName(), "VeryLongModuleName");
    });
  });
}

}  // namespace
}  // namespace mcanvasonx_test

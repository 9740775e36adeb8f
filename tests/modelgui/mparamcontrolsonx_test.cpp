// A module's control panel as a person uses it in the started program on
// the X server: the module's pop-up menu on the canvas opens it, a
// name typed into its text field, a choice among its radio buttons and of
// its option menu, and Accept store the values in the module's
// parameters, which the panel shows again when it is opened next.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../cv/programstart.h"
#include "cv/shellbase/scriptrun.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_staticmodule.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/modelapp.h"
#include "modelgui/mparamcontrols.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornsession.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "../cv/panels/onscreen.h"
#include "../cv/screenperson.h"

namespace mparamcontrolsonx_test {
namespace {

using screenperson::OnProgram;
using screenperson::Person;

MCanvas* Canvas() { return FindModelApp() ? dynamic_cast<MCanvas*>(FindModelApp()->GetCanvas(0)) : nullptr; }

// A module library of one module with a text field, radio buttons and an
// option menu among its parameters.
const char* const kLibrary =
    "(Root SubTree\n"
    "(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"Tuner\")\n"
    "(InputParameters SubTree\n"
    "(MStaticParameter SubTree\n(Name String \"Title\")\n(Label String \"Title\")\n"
    "(ControlType String \"TextField\")\n(IsMandatory Bool FALSE)\n)\n"
    "(MStaticParameter SubTree\n(Name String \"Kind\")\n(Label String \"Kind\")\n"
    "(ControlType String \"RadioButton\")\n(ValueList String \"Red|Green|Blue\")\n(Value String \"Red\")\n"
    "(IsMandatory Bool FALSE)\n)\n"
    "(MStaticParameter SubTree\n(Name String \"Mode\")\n(Label String \"Mode\")\n"
    "(ControlType String \"OptionMenu\")\n(ValueList String \"Fast|Slow|Exact\")\n(Value String \"Fast\")\n"
    "(IsMandatory Bool FALSE)\n)\n"
    ")\n)\n)\n"
    ")\n";

MModule* Tuner() { return Canvas() && Canvas()->GetModel() ? Canvas()->GetModel()->GetModuleAt(0, 0) : nullptr; }

MModuleControlPanel* Panel() {
  ModelApp* app = FindModelApp();
  return app && Tuner() ? static_cast<MModuleControlPanel*>(app->GetModuleControlPanel(Tuner())) : nullptr;
}

template <class T>
T* ControlOf(const char* name) {
  MModuleControlPanel* panel = Panel();
  return panel && panel->GetShownTabSet() ? dynamic_cast<T*>(panel->GetShownTabSet()->FindParameterControl(name))
                                          : nullptr;
}

// Where a point of the canvas's pixmap is on the screen.
NWPoint OnScreen(int x, int y) {
  NWPoint at{};
  OnProgram([&] { return screenperson::ElementOnScreen(Canvas()->GetPixmap(), x, y, &at); });
  return at;
}

// Chooses "Open MCP(s)" from the module's pop-up menu, which a right
// click on it opens, until its panel's window shows.
bool OpenPanel(const Person& p) {
  const MBBox body = OnProgram([] { return Tuner()->GetBody(); });
  const NWPoint middle = OnScreen(body.x + body.width / 2, body.y + body.height / 2);
  for (int attempt = 0; attempt < 3; ++attempt) {
    p.MoveTo(middle.x, middle.y);
    p.Click(middle.x, middle.y, 3);
    if (!screenmenus::WaitForMenuDepth(1, std::chrono::seconds(3))) continue;
    if (!screenmenus::Choose(p, [] { return static_cast<const WUXParent*>(Canvas()->GetPopupMenu()); },
                             {"Open MCP(s)"}))
      return false;
    if (Person::WaitUntil([] { return OnProgram([] { return Panel() && Panel()->GetWindow(); }); },
                          std::chrono::seconds(5)))
      return p.WaitForWindow("Tuner Module Control Panel").xid != 0;
  }
  return false;
}

bool ClickOn(const Person& p, const std::function<WUXElement*()>& element) {
  NWPoint at{};
  if (!OnProgram([&] { return onscreen::Middle(element(), &at); })) return false;
  p.Click(at.x, at.y);
  return true;
}

TEST(ParamControlsOnX, AValueTypedAndOptionsPickedInTheControlPanelAreAcceptedIntoTheModule) {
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
      // The module placed by a click; the first may only bring the
      // canvas forward.
      auto placed = [] { return OnProgram([] { return Canvas()->GetModel()->GetModuleCount(); }) == 1; };
      for (int attempt = 0; attempt < 3 && !placed(); ++attempt) {
        OnProgram([] {
          Canvas()->StartPlacingModule("Tuner");
          return 0;
        });
        const NWPoint click = OnScreen(160, 120);
        p.MoveTo(click.x - 5, click.y - 5);
        p.MoveTo(click.x, click.y);
        p.Click(click.x, click.y);
        Person::WaitUntil(placed, std::chrono::seconds(3));
      }
      ASSERT_TRUE(placed());
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ASSERT_TRUE(OpenPanel(p)) << "the right click opened no control panel";
      EXPECT_EQ(OnProgram([] { return std::string(ControlOf<MRadioControlMCPParameter>("Kind")->GetText()); }), "Red");

      // The name typed into the text field and confirmed with Enter.
      auto field = [] { return static_cast<WUXElement*>(ControlOf<MTextFieldMCPParameter>("Title")->GetTextField()); };
      auto typed = [] {
        return OnProgram([] { return std::string(ControlOf<MTextFieldMCPParameter>("Title")->GetText()); });
      };
      for (int attempt = 0; attempt < 3 && typed() != "Evening run"; ++attempt) {
        ASSERT_TRUE(ClickOn(p, field));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        p.Key(XK_End);
        for (int i = 0; i < 16; ++i) p.Key(XK_BackSpace);
        p.Type("Evening run");
        p.Key(XK_Return);
        Person::WaitUntil([&] { return typed() == "Evening run"; }, std::chrono::seconds(3));
      }
      EXPECT_EQ(typed(), "Evening run");

      // The third radio button clicked.
      auto kind = [] {
        return OnProgram([] { return std::string(ControlOf<MRadioControlMCPParameter>("Kind")->GetText()); });
      };
      ASSERT_TRUE(ClickOn(p, [] {
        return static_cast<WUXElement*>(
            ControlOf<MRadioControlMCPParameter>("Kind")->GetRadioManager()->GetRadioButtons()[2]);
      }));
      EXPECT_TRUE(Person::WaitUntil([&] { return kind() == "Blue"; }, std::chrono::seconds(3))) << kind();

      // The option menu dropped and its next entry taken with the keys.
      auto mode = [] {
        return OnProgram([] { return std::string(ControlOf<MOptionMenuMCPParameter>("Mode")->GetText()); });
      };
      ASSERT_TRUE(ClickOn(
          p, [] { return static_cast<WUXElement*>(ControlOf<MOptionMenuMCPParameter>("Mode")->GetOptionMenu()); }));
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      p.Key(XK_Down);
      p.Key(XK_Return);
      EXPECT_TRUE(Person::WaitUntil([&] { return mode() == "Slow"; }, std::chrono::seconds(3))) << mode();
      // Nothing reaches the module before Accept.
      EXPECT_EQ(OnProgram([] { return std::string(Tuner()->GetNamedParameter("Title")->GetValue()); }), "");

      ASSERT_TRUE(ClickOn(p, [] { return Panel()->GetWindow()->FindElement("AcceptB"); }));
      ASSERT_TRUE(
          Person::WaitUntil([] { return OnProgram([] { return Panel() == nullptr; }); }, std::chrono::seconds(5)))
          << "Accept left the panel open";
      EXPECT_EQ(OnProgram([] { return std::string(Tuner()->GetNamedParameter("Title")->GetValue()); }), "Evening run");
      EXPECT_EQ(OnProgram([] { return std::string(Tuner()->GetNamedParameter("Kind")->GetValue()); }), "Blue");
      EXPECT_EQ(OnProgram([] { return std::string(Tuner()->GetNamedParameter("Mode")->GetValue()); }), "Slow");
      EXPECT_TRUE(OnProgram([] { return Canvas()->GetModel()->IsModified() != 0; }));

      // Opened again, the panel shows the stored values.
      ASSERT_TRUE(OpenPanel(p));
      EXPECT_EQ(
          OnProgram([] { return std::string(ControlOf<MTextFieldMCPParameter>("Title")->GetTextField()->GetText()); }),
          "Evening run");
      EXPECT_EQ(
          OnProgram([] { return ControlOf<MRadioControlMCPParameter>("Kind")->GetRadioManager()->GetSelection(); }), 2);
      EXPECT_EQ(mode(), "Slow");
    });
  });
}

}  // namespace
}  // namespace mparamcontrolsonx_test

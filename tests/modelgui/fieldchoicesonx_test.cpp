// The inverse-distance module's field choices as a person sees them in the
// started program's model editor on the X server: with a point layer piped
// into it, its control panel offers the layer's field names; unpiped, the
// choices of its definition again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "../cv/programstart.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "cv/shellbase/scriptrun.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_staticmodule.h"
#include "model/pfgroups.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/modelapp.h"
#include "modelgui/mparamcontrols.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornsession.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "../cv/panels/onscreen.h"
#include "../cv/screenperson.h"

namespace fieldchoicesonx_test {
namespace {

using screenperson::OnProgram;
using screenperson::Person;

// Looked up afresh on each call and null until the model editor is there, so it can serve as a
// condition to wait on.
MCanvas* Canvas() { return FindModelApp() ? dynamic_cast<MCanvas*>(FindModelApp()->GetCanvas(0)) : nullptr; }

// A point source and the inverse-distance module, whose field parameter
// is an option menu of two defined choices.
const char* const kLibrary =
    "(Root SubTree\n"
    "(MSBatchModule SubTree\n(ProcessFunc String \"CommentPf\")\n(MStaticModule SubTree\n(Name String \"Points\")\n"
    "(OutputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Out\")\n(Type String \"Vector\")\n"
    "(LayerMax Integer 1)\n)\n)\n)\n)\n"
    "(MSBatchModule SubTree\n(ProcessFunc String \"IDINTPF\")\n(MStaticModule SubTree\n(Name String \"Surface\")\n"
    "(ConfigChangePF String \"IDINTConfigPF\")\n"
    "(InputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Input\")\n(Type String \"Vector\")\n"
    "(LayerMax Integer 1)\n)\n)\n"
    "(OutputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Output\")\n(Type String \"Raster\")\n"
    "(LayerMax Integer 1)\n)\n)\n"
    "(InputParameters SubTree\n(MStaticParameter SubTree\n(Name String \"FieldName\")\n(Label String \"Field\")\n"
    "(ControlType String \"OptionMenu\")\n(ValueList String \"Height|Depth\")\n(Value String \"Height\")\n"
    "(IsMandatory Bool FALSE)\n)\n)\n)\n)\n"
    ")\n";

// Finds the module by its short name in the canvas's current model, giving the first match, or
// null when there is no canvas or no such module.
MModule* Named(const char* name) {
  MModel* model = Canvas() ? Canvas()->GetModel() : nullptr;
  for (int i = 0; model && i < model->GetModuleCount(); ++i)
    if (MModule* m = model->GetModuleAt(i, 0))
      if (std::string(m->GetShortName()) == name) return m;
  return nullptr;
}

// Null while the editor, the module or its panel is absent. OpenPanel and ClosePanel both wait on
// this, one for a panel with a window and the other for null.
MModuleControlPanel* Panel() {
  ModelApp* app = FindModelApp();
  return app && Named("Surface") ? static_cast<MModuleControlPanel*>(app->GetModuleControlPanel(Named("Surface")))
                                 : nullptr;
}

// The choices the panel's option menu for the field offers.
std::string Choices() {
  // Reads the menu inside OnProgram and hands back a plain string, so the caller holds no pointer
  // to a control that may go away. Without a panel, a shown tab set or the control, the string is
  // empty and matches neither expected list.
  return OnProgram([] {
    MModuleControlPanel* panel = Panel();
    auto* control =
        panel && panel->GetShownTabSet()
            ? dynamic_cast<MOptionMenuMCPParameter*>(panel->GetShownTabSet()->FindParameterControl("FieldName"))
            : nullptr;
    std::string list;
    for (int i = 0; control && control->GetOptionMenu(); ++i) {
      char* item = control->GetOptionMenu()->GetOptionItemName(i);
      // The number of items is not asked for; the first null name ends the list.
      if (!item) break;
      // The bar goes before every item but the first, so A, B and C give "A|B|C", the same form as
      // the definition's ValueList.
      list += (list.empty() ? "" : "|") + std::string(item);
      // The name is handed over as allocated memory, which the caller frees.
      std::free(item);
    }
    return list;
  });
}

// Turns a position in the canvas's pixmap into the screen position that the person's pointer moves
// use.
NWPoint OnScreen(int x, int y) {
  NWPoint at{};
  OnProgram([&] { return screenperson::ElementOnScreen(Canvas()->GetPixmap(), x, y, &at); });
  return at;
}

// Starts placing the named module and clicks at the canvas position, trying up to three times. A
// try counts only when the model has grown.
bool Place(const Person& p, const char* name, int x, int y) {
  const int before = OnProgram([] { return Canvas()->GetModel()->GetModuleCount(); });
  // Exactly one module more than at the start, so a repeated try that left two modules would count
  // as a failure.
  auto placed = [&] { return OnProgram([] { return Canvas()->GetModel()->GetModuleCount(); }) == before + 1; };
  for (int attempt = 0; attempt < 3 && !placed(); ++attempt) {
    OnProgram([&] {
      Canvas()->StartPlacingModule(name);
      return 0;
    });
    const NWPoint click = OnScreen(x, y);
    // The pointer stops five pixels short first, so the canvas sees it move onto the spot before
    // the press.
    p.MoveTo(click.x - 5, click.y - 5);
    p.MoveTo(click.x, click.y);
    p.Click(click.x, click.y);
    Person::WaitUntil(placed, std::chrono::seconds(3));
  }
  // Asked once more, since a module may appear after the last wait has run out.
  return placed();
}

// "Open MCP(s)" from the module's pop-up menu, until its panel shows.
bool OpenPanel(const Person& p) {
  // Right-clicks the centre of the module's body: a body at x 260 and 80 wide is clicked at x 300
  // of the canvas.
  const MBBox body = OnProgram([] { return Named("Surface")->GetBody(); });
  const NWPoint middle = OnScreen(body.x + body.width / 2, body.y + body.height / 2);
  for (int attempt = 0; attempt < 3; ++attempt) {
    p.MoveTo(middle.x, middle.y);
    p.Click(middle.x, middle.y, 3);
    // No menu within three seconds means the click had no effect, so the next attempt clicks
    // again. A menu without the wanted entry ends the search at once.
    if (!screenmenus::WaitForMenuDepth(1, std::chrono::seconds(3))) continue;
    if (!screenmenus::Choose(p, [] { return static_cast<const WUXParent*>(Canvas()->GetPopupMenu()); },
                             {"Open MCP(s)"}))
      return false;
    // The panel object with a window is waited for first; only then is the X server asked for a
    // window of that title, where a zero xid means none was shown.
    if (Person::WaitUntil([] { return OnProgram([] { return Panel() && Panel()->GetWindow(); }); },
                          std::chrono::seconds(5)))
      return p.WaitForWindow("Surface Module Control Panel").xid != 0;
  }
  return false;
}

// Closes through the panel's Cancel button and succeeds once the application no longer has a panel
// for the module. The next OpenPanel then waits for a new panel, not this one.
bool ClosePanel(const Person& p) {
  NWPoint at{};
  if (!OnProgram([&] { return onscreen::Middle(Panel()->GetWindow()->FindElement("CancelB"), &at); })) return false;
  p.Click(at.x, at.y);
  return Person::WaitUntil([] { return OnProgram([] { return Panel() == nullptr; }); }, std::chrono::seconds(5));
}

// Runs one module through both states: a layer piped in by way of the model's own calls, then the
// pipe deleted. Placing modules and opening and closing the panel go through the pointer, and the
// choices are read from the shown menu each time.
TEST(FieldChoicesOnX, APipedPointLayersFieldsAreTheChoicesAndUnpipingRestoresTheDefinedOnes) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    // A point layer with the fields A, B and C.
    const std::string points = dir.file("points.zyq");
    FILE* fp = IDBCreate(points.c_str(), 8, 8, 1, 0, 0, 0, "BAND");
    GDBLayer_t* layer = GDBCreateLayer(fp, "Wells", "", nullptr);
    for (const char* name : {"A", "B", "C"}) GDBAddField(layer, name, 2, nullptr);
    // The segment number is taken while the file is open, because the layer belongs to it; the
    // pipe later names the layer by this number in a newly opened file.
    const int segment = GDBLayer2Segment(layer);
    IDBClose(fp);
    WriteFile(dir.file("lib.def"), kLibrary);
    // The library names its functions, which must be registered first.
    RegisterImageProcessFunctions();
    // Both groups are registered before the definitions are read, as the library names functions
    // by their text names only.
    RegisterGeophysicsProcessFunctions();
    MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
    VORNSession* session = VORNGetRunnerHooks()->currentSession();
    RunMacro("CALL LaunchModeller()", session);
    // The window is not taken to exist when the macro returns; events are pumped until the canvas
    // has one.
    ASSERT_TRUE(programstart::PumpUntil([] { return Canvas() && Canvas()->GetWindow(); }));

    screenperson::WithPerson([&](const Person& p) {
      // The two positions lie well apart, so the second click does not land on the module just
      // placed.
      ASSERT_TRUE(Place(p, "Points", 80, 80));
      ASSERT_TRUE(Place(p, "Surface", 260, 200));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // The layer piped from the source into the module's input; the
      // module is told its connections changed, as the engine tells it.
      ASSERT_TRUE(OnProgram([&] {
        MModel* model = Canvas()->GetModel();
        // The pipe exists only once the ports are connected, so a refused connection ends the step
        // before the pipe is asked for.
        if (!model->ConnectPorts(Named("Points")->GetNamedPort("Out"), Named("Surface")->GetNamedPort("Input")))
          return false;
        MPipe* pipe = Named("Surface")->GetNamedPort("Input")->GetPipe();
        FILE* file = GDBOpen(points.c_str(), "r");
        pipe->SetLayer(file, segment, 116, 0);
        GDBClose(file);
        // Giving the pipe a layer is followed by an explicit notice to the module, with the
        // changed pipe as its argument.
        Named("Surface")->ConfigChange(pipe);
        return true;
      }));
      ASSERT_TRUE(OpenPanel(p)) << "the right click opened no control panel";
      // The choices are polled, since the menu may be filled after the panel's window shows; on
      // failure the list last read is printed.
      EXPECT_TRUE(Person::WaitUntil([] { return Choices() == "A|B|C"; }, std::chrono::seconds(3))) << Choices();
      // Closed before the pipe goes, so that the second reading comes from a panel opened in the
      // unpiped state.
      ASSERT_TRUE(ClosePanel(p));

      OnProgram([] {
        MPipe* pipe = Named("Surface")->GetNamedPort("Input")->GetPipe();
        // The layers are cleared before the pipe is deleted, and the pointer is not used after
        // that.
        pipe->ClearLayers();
        Canvas()->GetModel()->DeletePipe(pipe);
        return 0;
      });
      OnProgram([] {
        // With the pipe gone, the module passes itself as the source of the change.
        Named("Surface")->ConfigChange(Named("Surface"));
        return 0;
      });
      // The input must really be without a pipe before the panel opens, or the choices read next
      // could still be the layer's.
      ASSERT_TRUE(Person::WaitUntil(
          [] { return OnProgram([] { return Named("Surface")->GetNamedPort("Input")->GetPipe() == nullptr; }); },
          std::chrono::seconds(3)));
      ASSERT_TRUE(OpenPanel(p));
      // The two choices of the ValueList in kLibrary are back, and none of A, B and C is left
      // over.
      EXPECT_TRUE(Person::WaitUntil([] { return Choices() == "Height|Depth"; }, std::chrono::seconds(3))) << Choices();
      ASSERT_TRUE(ClosePanel(p));
    });
  });
}

}  // namespace
}  // namespace fieldchoicesonx_test

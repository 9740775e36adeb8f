// The reference-polygon module's field choices as a person sees them in
// the started program's model editor on the X server: with an attribute
// layer piped into its reference attributes, its control panel offers the
// layer's field names as the identifier and the summed attributes.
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

namespace polyrefchoicesonx_test {
namespace {

using screenperson::OnProgram;
using screenperson::Person;

// Null while there is no application object or its first canvas is not an MCanvas, so the wait
// after the start macro can poll it safely from the beginning.
MCanvas* Canvas() { return FindModelApp() ? dynamic_cast<MCanvas*>(FindModelApp()->GetCanvas(0)) : nullptr; }

// A source of attribute layers; the reference-polygon module is the one
// the shipped library gives.
const char* const kSource =
    "(MSBatchModule SubTree\n(ProcessFunc String \"CommentPf\")\n(MStaticModule SubTree\n(Name String \"Points\")\n"
    "(OutputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Out\")\n(Type String \"Vector\")\n"
    "(LayerMax Integer 1)\n)\n)\n)\n)\n";

// The library of the source and the shipped reference-polygon module.
std::string Library() {
  const std::string shipped = ReadFile(ZYQ_SOURCE_SHARE "/modeller/modules.def");
  // The process function's name finds the definition, and the searches from it run outwards: back
  // to the line that opens the enclosing batch module, forward to the line that closes it. Both
  // patterns rely on the two-space indentation of modules.def. An unknown name gives an empty
  // library, which the test asserts against.
  const size_t key = shipped.find("(ProcessFunc String \"PolyRefPF\")");
  if (key == std::string::npos) return "";
  const size_t begin = shipped.rfind("\n  (MSBatchModule SubTree", key) + 1;
  // The +1 above skips the newline before the opening line; the +5 here is the length of the
  // closing pattern, so the cut ends just after the newline that follows the bracket.
  const size_t end = shipped.find("\n  )\n", key) + 5;
  return "(Root SubTree\n" + std::string(kSource) + shipped.substr(begin, end - begin) + ")\n";
}

const char* const kModule = "POLYREF";

// The first module with this short name in the canvas's current model, or null when canvas, model
// or module is absent.
MModule* Named(const char* name) {
  MModel* model = Canvas() ? Canvas()->GetModel() : nullptr;
  for (int i = 0; model && i < model->GetModuleCount(); ++i)
    if (MModule* m = model->GetModuleAt(i, 0))
      if (std::string(m->GetShortName()) == name) return m;
  return nullptr;
}

// Null as long as the application has no panel for the module. OpenPanel and ClosePanel both wait
// on this, one for a panel with a window, the other for null.
MModuleControlPanel* Panel() {
  ModelApp* app = FindModelApp();
  return app && Named(kModule) ? static_cast<MModuleControlPanel*>(app->GetModuleControlPanel(Named(kModule)))
                               : nullptr;
}

// The choices the panel's option menu for the parameter offers.
std::string Choices(const char* parameter) {
  return OnProgram([parameter] {
    MModuleControlPanel* panel = Panel();
    auto* control =
        panel && panel->GetShownTabSet()
            ? dynamic_cast<MOptionMenuMCPParameter*>(panel->GetShownTabSet()->FindParameterControl(parameter))
            : nullptr;
    std::string list;
    // The entries are read by index until the first null name, then joined with bars, as in
    // "ID|CLASS|AREA". A missing panel, control or menu gives an empty string, so callers can poll
    // before the panel is complete. Each name is a copy that has to be freed here.
    for (int i = 0; control && control->GetOptionMenu(); ++i) {
      char* item = control->GetOptionMenu()->GetOptionItemName(i);
      if (!item) break;
      list += (list.empty() ? "" : "|") + std::string(item);
      std::free(item);
    }
    return list;
  });
}

// Turns a position in the canvas's pixmap into the screen position that the person's moves and
// clicks take.
NWPoint OnScreen(int x, int y) {
  NWPoint at{};
  OnProgram([&] { return screenperson::ElementOnScreen(Canvas()->GetPixmap(), x, y, &at); });
  return at;
}

bool Place(const Person& p, const char* name, int x, int y) {
  const int before = OnProgram([] { return Canvas()->GetModel()->GetModuleCount(); });
  // Success is exactly one module more than before. The loop tests this again before each new
  // attempt, so a module that arrives late is not placed a second time.
  auto placed = [&] { return OnProgram([] { return Canvas()->GetModel()->GetModuleCount(); }) == before + 1; };
  for (int attempt = 0; attempt < 3 && !placed(); ++attempt) {
    OnProgram([&] {
      Canvas()->StartPlacingModule(name);
      return 0;
    });
    const NWPoint click = OnScreen(x, y);
    // Stopping five pixels short first makes the pointer arrive at the spot by a movement before
    // the click.
    p.MoveTo(click.x - 5, click.y - 5);
    p.MoveTo(click.x, click.y);
    p.Click(click.x, click.y);
    Person::WaitUntil(placed, std::chrono::seconds(3));
  }
  return placed();
}

// "Open MCP(s)" from the module's pop-up menu, until its panel shows.
bool OpenPanel(const Person& p) {
  // The click aims at the centre of the module's body, wherever it was placed: left edge plus half
  // the width, top edge plus half the height.
  const MBBox body = OnProgram([] { return Named(kModule)->GetBody(); });
  const NWPoint middle = OnScreen(body.x + body.width / 2, body.y + body.height / 2);
  for (int attempt = 0; attempt < 3; ++attempt) {
    p.MoveTo(middle.x, middle.y);
    p.Click(middle.x, middle.y, 3);
    // A menu that does not appear within three seconds costs one attempt of three, while a menu
    // without the wanted entry ends the whole try at once.
    if (!screenmenus::WaitForMenuDepth(1, std::chrono::seconds(3))) continue;
    if (!screenmenus::Choose(p, [] { return static_cast<const WUXParent*>(Canvas()->GetPopupMenu()); },
                             {"Open MCP(s)"}))
      return false;
    // The program's own panel window comes first, then the window of that title on the server;
    // only a nonzero window id counts as open.
    if (Person::WaitUntil([] { return OnProgram([] { return Panel() && Panel()->GetWindow(); }); },
                          std::chrono::seconds(5)))
      return p.WaitForWindow("POLYREF Module Control Panel").xid != 0;
  }
  return false;
}

bool ClosePanel(const Person& p) {
  NWPoint at{};
  if (!OnProgram([&] { return onscreen::Middle(Panel()->GetWindow()->FindElement("CancelB"), &at); })) return false;
  p.Click(at.x, at.y);
  // Closing is finished when the application no longer gives a panel for the module, not merely
  // when the button has been clicked.
  return Person::WaitUntil([] { return OnProgram([] { return Panel() == nullptr; }); }, std::chrono::seconds(5));
}

TEST(PolyRefChoicesOnX, APipedAttributeLayersFieldsAreTheIdentifierAndAttributeChoices) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    // A reference attribute layer with the fields ID, CLASS and AREA.
    const std::string polygons = dir.file("polygons.zyq");
    FILE* fp = IDBCreate(polygons.c_str(), 8, 8, 1, 0, 0, 0, "BAND");
    GDBLayer_t* layer = GDBCreateLayer(fp, "Polygons", "", nullptr);
    for (const char* name : {"ID", "CLASS", "AREA"}) GDBAddField(layer, name, 2, nullptr);
    // The segment number is taken while the file is still open, because the layer is found again
    // by it after the file is reopened for the pipe.
    const int segment = GDBLayer2Segment(layer);
    IDBClose(fp);
    const std::string library = Library();
    ASSERT_FALSE(library.empty());
    WriteFile(dir.file("lib.def"), library);
    // The definitions name their process functions by strings, CommentPf and PolyRefPF, so the
    // functions are registered before the definitions are read.
    RegisterImageProcessFunctions();
    RegisterGISProcessFunctions();
    MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
    VORNSession* session = VORNGetRunnerHooks()->currentSession();
    RunMacro("CALL LaunchModeller()", session);
    ASSERT_TRUE(programstart::PumpUntil([] { return Canvas() && Canvas()->GetWindow(); }));

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(Place(p, "Points", 80, 80));
      ASSERT_TRUE(Place(p, kModule, 260, 200));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ASSERT_TRUE(OnProgram([&] {
        MModel* model = Canvas()->GetModel();
        if (!model->ConnectPorts(Named("Points")->GetNamedPort("Out"), Named(kModule)->GetNamedPort("InputB")))
          return false;
        MPipe* pipe = Named(kModule)->GetNamedPort("InputB")->GetPipe();
        FILE* file = GDBOpen(polygons.c_str(), "r");
        // The layer is put on the pipe by hand, as the model is never run here. ConfigChange is
        // then called with that pipe so that the module takes up the new fields before its panel
        // opens.
        pipe->SetLayer(file, segment, 116, 0);
        GDBClose(file);
        Named(kModule)->ConfigChange(pipe);
        return true;
      }));
      ASSERT_TRUE(OpenPanel(p)) << "the right click opened no control panel";
      // Each menu is polled for up to three seconds, and a failure prints the choices it offered
      // at the end.
      for (const char* parameter : {"POLYID", "ATTRIBUTE1", "ATTRIBUTE2", "ATTRIBUTE3", "ATTRIBUTE4"})
        EXPECT_TRUE(Person::WaitUntil([&] { return Choices(parameter) == "ID|CLASS|AREA"; }, std::chrono::seconds(3)))
            << parameter << ": " << Choices(parameter);
      // The overlay identifier follows the overlay attributes, which are
      // not piped.
      EXPECT_NE(Choices("OVERPOLYID"), "ID|CLASS|AREA");
      ASSERT_TRUE(ClosePanel(p));
    });
  });
}

}  // namespace
}  // namespace polyrefchoicesonx_test

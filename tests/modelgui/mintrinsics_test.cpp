#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../cv/programstart.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "cv/shellbase/scriptrun.h"
#include "cv/viewer/viewwindow.h"
#include "model/m_module.h"
#include "model/m_point.h"
#include "model/m_staticmodule.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornsession.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace mintrinsics_test {

int CanvasCount() { return FindModelApp() ? FindModelApp()->GetCanvasCount() : 0; }

// The canvas window the user sees, with the title of the model it shows
// (null: any).
void ExpectCanvasWindowShown(int index, const char* title) {
  SCOPED_TRACE(index);
  auto* canvas = dynamic_cast<MCanvas*>(FindModelApp()->GetCanvas(index));
  ASSERT_NE(canvas, nullptr);
  WUXWindow* window = canvas->GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsRealized());
  EXPECT_TRUE(window->IsVisible());
  if (title) EXPECT_STREQ(window->GetText(), title);
  EXPECT_GE(window->GetClientXSize(), 356);
  EXPECT_GE(window->GetClientYSize(), 256);
}

TEST(ModelEditorStart, TheToolsMenuOpensTheEditorAndBothScriptNamesOpenFurtherCanvases) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    // The start-up declares every script class after its base.
    EXPECT_EQ(VORNGetErrorState(), 0);
    EXPECT_GE(VORNClassFlags(VORNFindSymbolId("TYRNAction")), 0);
    auto* viewer = dynamic_cast<TYRNViewWindow*>(GetTKVApp()->GetProject(0)->GetViewWindow());
    ASSERT_NE(viewer, nullptr);
    auto* tools = dynamic_cast<WUXParent*>(viewer->GetToolkitWindow()->FindElement("ToolsMI"));
    ASSERT_NE(tools, nullptr);
    WUXElement* item = tools->FindElement("LaunchModellerMI");
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetText(), "Model Editor...");
    EXPECT_EQ(FindModelApp(), nullptr);
    const VORNRunnerHooks* vorn = VORNGetRunnerHooks();
    ASSERT_NE(vorn, nullptr);
    VORNSession* session = vorn->currentSession();
    // Before the editor runs, its references are an error and make none.
    const char* answer = RunMacro("CALL GetCanvas()", session);
    ASSERT_NE(answer, nullptr);
    EXPECT_NE(std::string(answer).find("Modeller intrinsic used outside of Modeller."), std::string::npos) << answer;
    EXPECT_EQ(FindModelApp(), nullptr);

    item->SendEvent(new WUXSelectEvent);
    ASSERT_TRUE(programstart::PumpUntil([] { return CanvasCount() == 1; }));
    EXPECT_EQ(VORNGetErrorState(), 0);
    // A fresh editor holds the single-module model and shows a new one.
    EXPECT_EQ(FindModelApp()->GetModelCount(), 2);
    ExpectCanvasWindowShown(0, "Untitled.mod");

    // The start-up registered the intrinsics: each name opens one more
    // canvas on the same editor and makes no further models.
    answer = RunMacro("CALL GetCanvas()\nCALL GetCurrentModel()", session);
    EXPECT_EQ(answer, nullptr) << answer;
    RunMacro("CALL LaunchModeler()", session);
    RunMacro("CALL LaunchModeller()", session);
    ASSERT_TRUE(programstart::PumpUntil([] { return CanvasCount() == 3; }));
    EXPECT_EQ(FindModelApp()->GetModelCount(), 2);
    for (int i : {1, 2}) ExpectCanvasWindowShown(i, nullptr);

    // A script reaches the canvas through its class: a module's point
    // in window coordinates of a view moved off the identity.
    WriteFile(dir.file("lib.def"),
              "(Root SubTree\n(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"Source\")\n)\n)\n)\n");
    MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
    auto* canvas = dynamic_cast<MCanvas*>(FindModelApp()->GetCanvas(0));
    canvas->GetViewTransform()->SetOffsetX(17);
    canvas->GetViewTransform()->SetOffsetY(-9);
    MModule probe(0, MStaticModule::GetNamedStaticModule("Source"), nullptr);
    MPoint at = probe.GetPosition();
    canvas->GetViewTransform()->Forward(at);
    EXPECT_NE(at, probe.GetPosition());
    const std::string script =
        "LOCAL MCanvas PTR c\nLOCAL MModule PTR a\nLOCAL MPoint PTR point\nc = GetCanvas()\n"
        "a = MLibrarian.Source.MakeInstance()\npoint = a.GetCentrePointMCS()\n"
        "IF c.GetXCoordVCS(point) <> " +
        std::to_string(at.x) + " OR c.GetYCoordVCS(point) <> " + std::to_string(at.y) +
        " THEN\nCALL PointDiffers()\nENDIF\nCALL c.GetXCoordVCS(a)\n";
    answer = RunMacro(script.c_str(), session);
    ASSERT_NE(answer, nullptr);
    EXPECT_NE(std::string(answer).find("Expecting a pointer to MPoint"), std::string::npos) << answer;
  });
}

// A georeferencing parameter's text becomes a script GeoInfo record at the
// map position of a pixel and line; a record of another type is refused.
TEST(ModelEditorIntrinsics, TextToGeoInfoFillsTheRecordAtThePixelAndLine) {
  RegisterModellerIntrinsics();
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  Geosys2ProjInfo2(&georef, "UTM 11 D000", 500000, 4000000, 30, -30, 0, 0);
  const std::string text = FormatGeoEditValue(&georef, 100, 50);
  char units[24] = {};
  DecodeGeosys("UTM 11 D000", units);
  struct Case {
    std::string script;
    const char* error;  // null: none
  } cases[] = {
      {"LOCAL GeoInfo g\nLOCAL STRING answer\nanswer = TextToGeoInfo(\"" + text + "\", 10, 4, g)\nIF answer <> \"" +
           units +
           "\" OR g.Units <> answer OR g.ULX <> 500000 OR "
           "g.ULY <> 4000000 OR g.LRX <> 500300 OR g.LRY <> 3999880 OR g.Dearth1 <> 0 THEN\nCALL RecordDiffers()\n"
           "ENDIF\n",
       nullptr},
      {"LOCAL Vertex v\nCALL TextToGeoInfo(\"" + text + "\", 1, 1, v)\n",
       "Expecting GeoInfo structure in TextToGeoInfo call."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const char* error = RunMacro(c.script.c_str(), VORNCurrentSession());
    if (c.error) {
      ASSERT_NE(error, nullptr);
      EXPECT_NE(std::string(error).find(c.error), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, nullptr) << error;
    }
  }
}

}  // namespace mintrinsics_test

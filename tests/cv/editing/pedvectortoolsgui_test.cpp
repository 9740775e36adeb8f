#include "cv/editing/pedvectortoolsgui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../guitestsupport.h"
#include "cv/app/appevents.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/selectionnode.h"
#include "editingfixture.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace pedvectortoolsgui_test {
namespace {

// The squares scene with the program's widgets and actions, and the tool
// window of a viewer "Viewer" on the headless screen; its project is a
// stand-in object the case may destroy.
struct Scene : editingtest::SquaresScene {
  ProgramWidgets widgets;
  TYRNObject* project = new TYRNObject(nullptr, "Project");
  PEDVectorToolsGUI* gui = nullptr;
  Scene() : SquaresScene("PEDDefault") {
    LoadActionDefinitions(ZYQ_SOURCE_SHARE "/etc/actions");
    app.map->GetSelectionNode()->SetView(shown->view);
    GetSelectionsBoundingBox(shown->view);
    gui = new PEDVectorToolsGUI(machine, shown->display, "Viewer", project);
  }
  ~Scene() {
    if (gui) gui->DestroyNow();
    if (project) project->DestroyNow();
    Stop();
  }
  std::string Sensitivity() const {
    std::string row;
    for (int i = 0; i < kVTButtonCount; ++i) row += gui->GetToolButton(i)->GetSensitive() ? '1' : '0';
    return row;
  }
};

TEST(PEDVectorToolsGUI, ABarOfElevenToolsAndOneOfVerticesAllInsensitiveUntilAShapeIsFound) {
  IN_FRESH_PROCESS([] {
    Scene s;
    WUXWindow* window = s.gui->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetName(), "VECEditingW-Viewer");
    EXPECT_STREQ(s.gui->GetToolBar()->GetName(), "VecEditToolsTB-Viewer");
    EXPECT_STREQ(s.gui->GetVertexBar()->GetName(), "VerticesToolsTB-Viewer");
    for (int i = 0; i < kVTButtonCount; ++i) ASSERT_NE(s.gui->GetToolButton(i), nullptr) << i;
    for (int i = 0; i < kVBCount; ++i) ASSERT_NE(s.gui->GetVertexButton(i), nullptr) << i;
    EXPECT_STREQ(s.gui->GetToolButton(kVTFind)->GetName(), "VecEditToolsTB-Viewer-VETFind");
    EXPECT_STREQ(s.gui->GetToolButton(kVTMirror)->GetName(), "MirrorToolsBBD");
    EXPECT_EQ(s.gui->GetToolBar()->GetButcons().GetCount(), kVTButtonCount);
    EXPECT_EQ(s.Sensitivity(), "00000000000");
    EXPECT_EQ(s.gui->GetVertexButton(kVBStart)->GetSensitive(), 0);
    EXPECT_EQ(s.gui->GetVertexButton(kVBShowVertices)->GetSensitive(), 0);

    // The nine tools are the machine's, each under its manager's name.
    for (const char* tool : {"PEDFind", "PEDAddVertex", "PEDJoin", "PEDJoinPolygon", "PEDSplit", "PEDSplitPolygon",
                             "PEDSnap", "PEDMerge", "PEDBreak"}) {
      char name[160];
      s.gui->GetManager()->ToolName(tool, name, sizeof name);
      TYRNObject* mode = s.machine->GetNamedChild(name);
      ASSERT_NE(mode, nullptr) << tool;
      EXPECT_STREQ(mode->GetClassName(), tool);
    }

    // Find is pressed; a closed square of the native file enables Split
    // but not Join, Extend or Merge, and the vertex buttons.
    static int entered = 0;
    s.gui->AddCallback(
        PEDEnteringModeEvent::Code, [](XOMEvent*) { ++entered; }, EvImmediate, nullptr, nullptr);
    s.gui->ActivateFind();
    editingtest::MachineDriver::Pump();
    ASSERT_NE(dynamic_cast<PEDFind*>(s.machine->GetCurrentMode()), nullptr);
    EXPECT_GE(entered, 1) << "the find tool's entering, told by the window";
    EXPECT_EQ(s.gui->GetToolButton(kVTFind)->IsPressed(nullptr), 1);
    s.Click(s.At(45, 45), 0);
    EXPECT_EQ(s.Sensitivity(), "11101001111");
    EXPECT_EQ(s.gui->GetVertexButton(kVBNext)->GetSensitive(), 1);

    // Delete in the window deletes the found square.
    auto* key = new WUXKeyPressEvent(window);
    key->key = WUXKeyDelete;
    window->SendEvent(key);
    editingtest::MachineDriver::Pump();
    EXPECT_EQ(GDBGetShapeRef(s.layer->GetGDBLayer(), 1), nullptr);

    // Closing the window goes back to the default mode.
    window->SendEvent(new WUXCloseRequestEvent(window));
    editingtest::MachineDriver::Pump();
    EXPECT_EQ(dynamic_cast<PEDVectorTools*>(s.machine->GetCurrentMode()), nullptr);
  });
}

// The window tells each entering of one of its tools once, and no leaving.
TEST(PEDVectorToolsGUI, EachEnteringOfTheManagerIsToldOnceAndLeavingsNot) {
  IN_FRESH_PROCESS([] {
    Scene s;
    static int entered = 0, left = 0;
    s.gui->AddCallback(
        PEDEnteringModeEvent::Code, [](XOMEvent*) { ++entered; }, EvImmediate, nullptr, nullptr);
    s.gui->AddCallback(
        PEDLeavingModeEvent::Code, [](XOMEvent*) { ++left; }, EvImmediate, nullptr, nullptr);
    s.gui->GetManager()->SendEvent(new PEDEnteringModeEvent(s.gui->GetManager()));
    editingtest::MachineDriver::Pump();
    EXPECT_EQ(entered, 1);
    s.gui->GetManager()->SendEvent(new PEDLeavingModeEvent(s.gui->GetManager()));
    editingtest::MachineDriver::Pump();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 0);
  });
}

TEST(PEDVectorToolsGUI, TheWindowGoesWithItsProject) {
  IN_FRESH_PROCESS([] {
    Scene s;
    static int gone = 0;
    s.gui->AddCallback(
        WObjectDestroyEvent::Code, [](XOMEvent*) { ++gone; }, EvImmediate, nullptr, nullptr);
    s.project->DestroyNow();
    s.project = nullptr;
    EXPECT_EQ(gone, 1);
    s.gui = nullptr;
  });
}

}  // namespace
}  // namespace pedvectortoolsgui_test

// The map copies of the visualisation tools on the program's own map: the
// Loop copies over four shown layers and a hidden one, the exchanged top
// two of Flicker, Cycle's Apply and Close adding one RGB layer, and the
// tools closing when another map becomes active.
#include "cv/rastertools/vistoolspanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/display/displayframes.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/yxt/yxttabcontrol.h"

namespace vistoolspanel_test {

namespace {

// The program started on one new native file per entry, of that many
// channels; false when it did not come up with every layer shown.
bool StartOn(const TempDir& dir, const std::vector<int>& bands) {
  ALLRegister();
  std::vector<std::string> files;
  for (size_t i = 0; i < bands.size(); ++i) {
    files.push_back(dir.file("layer" + std::to_string(i) + ".zyq"));
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, files.back().c_str(), 16, 12, bands[i], 1, "BAND");
    if (!fp) return false;
    GDBClose(fp);
  }
  if (!programstart::StartLikeTheProgramOn(dir, "DefaultEnhancement: 1\n", files)) return false;
  const bool all = programstart::PumpUntil([&] {
    TYRNMap* map = ViewerWindow() ? ViewerCurrentMap() : nullptr;
    return map && map->GetCurrentArea() && map->GetCurrentArea()->GetLayerCount() == static_cast<int>(bands.size());
  });
  programstart::Settle();
  return all;
}

std::vector<TYRNMapLayer*> Layers(TYRNMap* map) {
  std::vector<TYRNMapLayer*> out;
  TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) out.push_back(layer);
  return out;
}

// The description of the layer drawn last: the highest priority.
std::string TopOf(TYRNMap* map) {
  TYRNMapLayer* top = nullptr;
  for (TYRNMapLayer* layer : Layers(map))
    if (!top || layer->GetPriority() > top->GetPriority()) top = layer;
  return top && top->GetDescription() ? top->GetDescription() : "";
}

TYRNMap* Copy(XOMArray* list, int i) { return dynamic_cast<TYRNMap*>((*list)[i]); }

TEST(VisToolsCopies, LoopLeavesOutTheHiddenLayerAndEachCopyBringsTheNextLayerDownOnTop) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_TRUE(StartOn(dir, {1, 1, 1, 1, 1}));
    TYRNMap* map = ViewerCurrentMap();
    std::vector<TYRNMapLayer*> user = Layers(map);
    ASSERT_EQ(user.size(), 5u);
    user[1]->SetDisplayable(0);
    std::vector<std::string> shown;
    for (TYRNMapLayer* layer : user)
      if (layer->IsDisplayable()) shown.push_back(layer->GetDescription() ? layer->GetDescription() : "");
    auto* tools = new TYRNVisToolsPanel(nullptr, ViewerWindow()->GetView());
    XOMArray* loop = tools->GetModeMaps(TYRNVisToolsPanel::kLoop);
    ASSERT_EQ(loop->GetCount(), 4) << "one copy per shown layer";
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(Layers(Copy(loop, k)).size(), 4u) << "the hidden layer is not copied";
      EXPECT_EQ(Copy(loop, k)->GetParent(), nullptr) << "no project holds a copy";
      // Copy k shows the layer k places below the user's top on top.
      EXPECT_EQ(TopOf(Copy(loop, k)), shown[3 - k]);
    }
    XOMArray* flicker = tools->GetModeMaps(TYRNVisToolsPanel::kFlicker);
    ASSERT_EQ(flicker->GetCount(), 2);
    EXPECT_EQ(TopOf(Copy(flicker, 0)), shown[3]) << "the user's order";
    EXPECT_EQ(TopOf(Copy(flicker, 1)), shown[2]) << "the top two exchanged";
    EXPECT_EQ(tools->GetModeMaps(TYRNVisToolsPanel::kLoop), loop) << "copies are built once";
    EXPECT_EQ(Layers(map).size(), 5u) << "the user's map is untouched";
    EXPECT_EQ(TopOf(map), shown[3]);
    tools->Close(1);
    programstart::Settle();
    EXPECT_TRUE(TYRNVisToolsPanel::OpenPanels().empty());
    EXPECT_EQ(Layers(map).size(), 5u);
  });
}

TEST(VisToolsCopies, ApplyAndCloseAddsTheCycledChannelsAsOneRGBLayer) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_TRUE(StartOn(dir, {1, 4}));
    TYRNMap* map = ViewerCurrentMap();
    const std::vector<TYRNMapLayer*> before = Layers(map);
    auto* tools = new TYRNVisToolsPanel(nullptr, ViewerWindow()->GetView());
    tools->GetTabs()->SelectTab("CycleA");
    programstart::Settle();
    ASSERT_EQ(tools->SelectedMode(), TYRNVisToolsPanel::kCycle);
    XOMArray* cycle = tools->GetModeMaps(TYRNVisToolsPanel::kCycle);
    ASSERT_EQ(cycle->GetCount(), 1);
    EXPECT_EQ(Layers(Copy(cycle, 0)).size(), 1u) << "only the RGB layer to cycle stays";
    // One step puts the next channel into the red gun.
    tools->GetFrame(TYRNVisToolsPanel::kCycle)->ShowNextFrame();
    tools->ApplyCycle();
    programstart::Settle();
    const std::vector<TYRNMapLayer*> after = Layers(map);
    ASSERT_EQ(after.size(), before.size() + 1);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "the user's layers stay as they were";
    const std::string added = after.back()->GetDescription() ? after.back()->GetDescription() : "";
    EXPECT_EQ(added.substr(0, 6), "2,2,3 ") << added;
    EXPECT_TRUE(TYRNVisToolsPanel::OpenPanels().empty()) << "Apply closes the tools";
  });
}

TEST(VisToolsCopies, ActivatingAnotherMapClosesTheToolsAndTheViewDrawsAsBefore) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_TRUE(StartOn(dir, {3, 3}));
    TYRNWUXView* view = ViewerWindow()->GetView();
    TYRNObject* normal = view->GetDrawingStrategy();
    new TYRNVisToolsPanel(nullptr, view);
    EXPECT_NE(view->GetDrawingStrategy(), normal) << "Flicker draws through its own strategy";
    TYRNProject* project = dynamic_cast<TYRNProject*>(GetTKVApp()->GetProject(0));
    ASSERT_NE(project, nullptr);
    // The viewer shows the new map in a view of its own: the tools go with
    // the view they drew into and touch nothing of it after.
    project->SetActiveObject(new TYRNMap(project, "Other"));
    programstart::Settle();
    EXPECT_TRUE(TYRNVisToolsPanel::OpenPanels().empty());
    TYRNWUXView* shown = ViewerWindow()->GetView();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDrawingStrategy(), shown->GetNamedChild("Default Strategy"));
  });
}

}  // namespace

}  // namespace vistoolspanel_test

// The edge-matching window opened from the clean-up module manager in the
// started program on the X server: the server shows it under its title.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/low/debug.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/viewwindow.h"
#include "model/mgzmodules.h"
#include "modelgui/guimgzmodules.h"
#include "modelgui/guimodulemgr.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace edgematchonx_test {
namespace {

using screenperson::OnProgram;
using screenperson::Person;

TEST(EdgeMatchOnX, TheManagerOpensTheWindowTitledWithTheKind) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    DebugMode = 1;
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    TYRNMapRGBLayer* image = programstart::StartOnNewImage(*dir, 16, 16, 1);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    MGZModule* module = nullptr;
    screenperson::WithPerson([&](const Person& p) {
      // The kind taken into the manager's active modules and its entry
      // double-clicked, as a user does.
      const int opened = OnProgram([&] {
        TYRNGetCurrentProject()->SetActiveObject(image->GetArea());
        GUIModuleMgr* manager = LaunchGeneralizationModules(ViewerWindow()->GetToolkitWindow());
        if (!manager) return 0;
        int count = 0;
        YXTTreeItem** all = manager->GetAvailableRoot()->GetAllChildrenUnderneath(&count);
        for (int i = 0; i < count; ++i)
          if (std::string(all[i]->GetText()) == "Edge Matching") all[i]->ActionWhenDoubleClicked();
        std::free(all);
        YXTTreeItem* root = manager->GetActiveRoot();
        auto* active =
            root->GetCount() > 0 ? dynamic_cast<GUIMGZActiveModule*>(root->GetItem(root->GetCount() - 1)) : nullptr;
        if (!active) return 0;
        module = active->GetModule();
        active->ActionWhenDoubleClicked();
        return 1;
      });
      ASSERT_EQ(opened, 1);
      const auto shown = p.WaitForWindow("Edge Matching");
      EXPECT_NE(shown.xid, 0u) << "no window titled with the kind on the server";
      // The preview's centre lies in the area, filled white.
      const uint32_t centre = OnProgram([&] {
        GUIMGZModEdgeMatch* panel = nullptr;
        for (int i = 0; module && i < module->GetChildCount() && !panel; ++i)
          panel = dynamic_cast<GUIMGZModEdgeMatch*>(module->GetChild(i));
        if (!panel || !panel->GetPreview()) return 0x1000000u;
        std::unique_ptr<WUXImage> drawn(panel->GetPreview()->GetImage(WUXImageRGB, 75, 75, 1, 1));
        if (!drawn) return 0x2000000u;
        return (uint32_t(drawn->GetRedData()[0]) << 16) | (uint32_t(drawn->GetGreenData()[0]) << 8) |
               drawn->GetBlueData()[0];
      });
      EXPECT_EQ(centre, 0xffffffu);
    });
  });
}

}  // namespace
}  // namespace edgematchonx_test

// The edge-matching window opened from the clean-up module manager in the
// started program on the X server: the server shows it under its title.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/low/debug.h"
#include "cv/viewer/viewwindow.h"
#include "model/mgzmodules.h"
#include "modelgui/guimgzmodules.h"
#include "modelgui/guimodulemgr.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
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
    ASSERT_NE(programstart::StartOnNewImage(*dir, 16, 16, 1), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    screenperson::WithPerson([&](const Person& p) {
      // The kind taken into the manager's active modules and its entry
      // double-clicked, as a user does.
      const int opened = OnProgram([] {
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
        active->ActionWhenDoubleClicked();
        return 1;
      });
      ASSERT_EQ(opened, 1);
      const auto shown = p.WaitForWindow("Edge Matching");
      EXPECT_NE(shown.xid, 0u) << "no window titled with the kind on the server";
    });
  });
}

}  // namespace
}  // namespace edgematchonx_test

#include "cv/viewer/viewwindowfactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnevents.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/wuxview.h"
#include "testsupport.h"

namespace viewwindowfactory_test {

namespace {

TEST(ViewWindowFactoryTest, TheCurrentWindowIsHandedOnAndNeverOnceGone) {
  IN_FRESH_PROCESS([] {
    TKVAppInstallViewWindows();
    TYRNMainViewWindowFactory* factory = TYRNMainViewWindowFactory::Instance();
    ASSERT_EQ(factory, TYRNMainViewWindowFactory::Instance());
    TYRNOwned<TYRNProject> first(new TYRNProject(nullptr, "first"));
    TYRNOwned<TYRNProject> second(new TYRNProject(nullptr, "second"));
    TYRNOwned<TYRNObject> other(new TYRNObject(nullptr, "not a project"));

    EXPECT_EQ(factory->Create(other.get()), nullptr);
    EXPECT_EQ(factory->Create(nullptr), nullptr);

    TYRNViewWindow* window = factory->Create(first.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsA("TYRNMainView"));
    EXPECT_STREQ(window->GetNameRef(), "CommonViewer");
    EXPECT_EQ(window->GetParent(), first.get());

    // The project tells the factory of the window it makes current.
    first->SetViewWindow(window);
    EXPECT_EQ(factory->GetCurrentWindow(), window);
    EXPECT_EQ(factory->Create(first.get()), window);

    // A project that replaces another takes over its window, detached as
    // the other went: no second window stands over it.
    window->ChangeParent(nullptr);
    EXPECT_EQ(factory->Create(second.get()), window);
    window->ChangeParent(first.get());

    // A destroyed window is forgotten.
    first->SetViewWindow(nullptr);
    window->DestroyNow();
    EXPECT_EQ(factory->GetCurrentWindow(), nullptr);
    TYRNViewWindow* fresh = factory->Create(first.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetParent(), first.get());
    EXPECT_EQ(factory->GetCurrentWindow(), nullptr);

    // Destroying the factory clears the instance.
    factory->DestroyNow();
    EXPECT_NE(TYRNMainViewWindowFactory::Instance(), nullptr);
    TYRNMainViewWindowFactory::Instance()->DestroyNow();
  });
}

class OpenViewWindowTest : public LegacyTest {};

// Notes the view refreshes the machine hands it.
struct RefreshNoting : PEDMode {
  using PEDMode::PEDMode;
  std::vector<std::string> seen;
  void ImpendingRefresh(XOMRect* rect) override { seen.push_back("before " + std::to_string(rect->width)); }
  void CompletedRefresh(XOMRect* rect) override { seen.push_back("after " + std::to_string(rect->width)); }
};

// The program's own road: a file opened into the project, then the
// project's viewer window opened through the application's link.
TEST_F(OpenViewWindowTest, TheProjectsWindowIsTheMainWindowOnItsMap) {
  if (IsSkipped()) return;
  IN_FRESH_PROCESS([] {
    StartLayer();
    ALLRegister();
    TempDir dir;
    const std::string path = dir.file("scene.zyq");
    FILE* fp = GDBCreate(3, path.c_str(), 40, 30, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    TKVApp* app = new TKVApp("Test", 1, argv);
    SetTKVApp(app);
    TKVAppInstallMapModel();
    TKVAppInstallViewWindows();
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });

    app->OpenFile(path.c_str());
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    TYRNProject* project = app->GetProject(0);
    ASSERT_NE(project, nullptr);
    TYRNObject* map = project->GetCurrentMap();
    ASSERT_NE(map, nullptr);

    app->EnsureViewWindow(project);
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    auto* window = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsA("TYRNMainView"));
    EXPECT_STREQ(window->GetNameRef(), "CommonViewer");
    EXPECT_EQ(window->GetMap(), map);
    EXPECT_NE(window->GetView(), nullptr);
    EXPECT_EQ(TYRNMainViewWindowFactory::Instance()->GetCurrentWindow(), window);
    // The window's edit-mode machine follows its view's cursor, in the
    // default mode.
    FSMPED* machine = window->GetEditMachine();
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->GetCurrentMode(), nullptr);
    EXPECT_STREQ(machine->GetCurrentMode()->GetNameRef(), "PEDDefault");
    TYRNAbstractCursor* cursor = window->GetView()->GetCursor();
    EXPECT_EQ(machine->GetEventSource(), static_cast<XOMEvObject*>(cursor));
    // The view's refreshes reach the installed mode as they are sent.
    auto* noting = new RefreshNoting(machine, "Noting");
    machine->InstallMode(noting, 0, 0);
    auto* before = new JImpendingRefreshEvent(window->GetView());
    before->rect = XOMRect(0, 0, 17, 9);
    window->GetView()->SendEvent(before);
    auto* after = new JCompletedRefreshEvent(window->GetView());
    after->rect = XOMRect(0, 0, 17, 9);
    window->GetView()->SendEvent(after);
    EXPECT_EQ(noting->seen, (std::vector<std::string>{"before 17", "after 17"}));
    machine->InstallDefault(0, 0);
    // The window's bar is the one the application writes to.
    ASSERT_NE(window->GetMessageBar(), nullptr);
    EXPECT_EQ(app->ShowMessage("Ready", 0, 0), 1);
    EXPECT_STREQ(window->GetMessageBar()->FindPane("Messages")->GetShownText(), "Ready");

    // A second request finds the window there.
    app->EnsureViewWindow(project);
    EXPECT_EQ(project->CountChildrenOfClass("TYRNViewWindow"), 1);
    app->DestroyNow();
  });
}

}  // namespace

}  // namespace viewwindowfactory_test

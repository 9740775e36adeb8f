// A started toolkit with an application, the program's widgets, the tool
// bar and menu classes, the commands a case names, the window seams of the
// tests and a project for the case's windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/shellbase/menuitems.h"
#include "cv/viewer/toolbars.h"
#include "guitestsupport.h"
#include "windowseams.h"

class ViewerAppTest : public LegacyTest {
 public:
  // Delivers what is queued, without waiting for input.
  static void Pump() {
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }

 protected:
  // For SetUp, after LegacyTest::SetUp.
  void StartViewer(std::vector<std::string> commands, TYRNActionHandler handler) {
    StartLayer();
    static char program[] = "brisel";
    static char* plain[] = {program, nullptr};
    app = new TKVApp("Test", 1, plain);
    formerApp = SetTKVApp(app);
    TKVAppInstallMapModel();
    RegisterToolbarClasses();
    RegisterMenuItemClasses();
    widgets = std::make_unique<ProgramWidgets>();
    actions = std::make_unique<TestActions>(std::move(commands), handler);
    formerViewSeams = TYRNSetWUXViewHooks(&kViewSeams);
    formerWindowSeams = TYRNSetViewWindowHooks(&kWindowSeams);
    project = new TYRNProject(nullptr, "Project");
  }
  void TearDown() override {
    if (IsSkipped()) return;
    project->DestroyNow();
    Pump();
    actions.reset();
    widgets.reset();
    TYRNSetViewWindowHooks(formerWindowSeams);
    TYRNSetWUXViewHooks(&formerViewSeams);
    SetTKVApp(formerApp);
    app->DestroyNow();
    LegacyTest::TearDown();
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  std::unique_ptr<ProgramWidgets> widgets;
  std::unique_ptr<TestActions> actions;
  TYRNWUXViewHooks formerViewSeams{};
  const TYRNViewWindowHooks* formerWindowSeams = nullptr;
  TYRNProject* project = nullptr;
};

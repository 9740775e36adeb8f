// A viewer application on the headless screen whose current project holds
// the maps and files of a case, with map serials answered by the maps'
// ids; owner stands for the main view.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/omxrst/artregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/widgetfactories.h"
#include "mapmodel/styletablefixture.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/window.h"

namespace projectfixture {

// Installs an application dispatcher that answers 0, then runs the dispatch loop for events above
// the lowest priority. TearDown calls it after the project is destroyed but while the application
// is still current.
inline void Deliver() {
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

// The map serial is the map's unique id. An object that is no map, or a null one, fails the cast
// and gives -1.
inline const TYRNProjectHooks kSerials = [] {
  TYRNProjectHooks links{};
  links.mapSerial = [](TYRNObject* object) {
    auto* map = dynamic_cast<TYRNMap*>(object);
    return map ? static_cast<int>(map->GetUniqueId()) : -1;
  };
  return links;
}();

class ProjectFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    NWTestReset(800, 600, 24);
    ALLRegister();
    ARTInitSystem();
    InstallWidgetFactories();
    // The former hooks and the former application are kept so that TearDown can put them back for
    // the next test.
    formerLinks = TYRNSetProjectHooks(&kSerials);
    TYRNSetProjectAppHooks(&styletabletest::kAppLinks);
    formerApp = SetTKVApp(new TKVApp("Test", 1, styletabletest::gArgv));
    project = styletabletest::gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
    display.reset(new WUXDisplay("Screen", wuxEnd));
    window = new WUXWindow(display.get(), "W", wuxEnd);
    owner = new TYRNObject(nullptr, "MainView");
  }
  // Takes things down from the inside out: the owner, the window and its display, then the
  // project, then pending events, and the application last.
  void TearDown() override {
    owner->DestroyNow();
    // A test that destroys the window itself must set this member to null, or it is destroyed a
    // second time here.
    if (window) window->DestroyNow();
    display.reset();
    project->DestroyNow();
    styletabletest::gCurrent = nullptr;
    Deliver();
    // The fixture's application is fetched before the former one goes back, since afterwards
    // GetTKVApp() no longer leads to it.
    TKVApp* app = GetTKVApp();
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(nullptr);
    TYRNSetProjectHooks(formerLinks);
  }
  FMFileManager* Files() const { return project->GetFileManager(); }
  // The map is made without a parent and joins the project only once its description and
  // visibility are set, so the project never sees it half filled.
  TYRNMap* NewMap(const char* description, int visible = 1) {
    auto* map = new TYRNMap(nullptr, description);
    map->SetDescription(description);
    map->SetUserVisible(visible);
    map->ChangeParent(project);
    return map;
  }

  TempDir dir;
  std::unique_ptr<WUXDisplay> display;
  WUXWindow* window = nullptr;
  TYRNObject* owner = nullptr;
  TYRNProject* project = nullptr;
  TKVApp* formerApp = nullptr;
  const TYRNProjectHooks* formerLinks = nullptr;
};

// A map layer of no data: only its name and description, for the rows of
// the maps tree.
class PlainLayer : public TYRNMapLayer {
 public:
  explicit PlainLayer(const char* description) : TYRNMapLayer(nullptr) {
    SetName(description);
    SetDescription(description);
  }
  const char* GetTypeDescription() const override { return "Plain layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  GDBLayer_t* GetGDBLayer() override { return nullptr; }
};

}  // namespace projectfixture

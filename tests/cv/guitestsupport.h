// What the tests of configured menus, tool bars and the recent list share:
// the program's widget factories installed for the test's life, and
// commands made under "AllActions" and removed again.
#pragma once

#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shell/widgetfactories.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/window.h"

// The program's factories, and what was installed before put back after.
class ProgramWidgets {
 public:
  ProgramWidgets()
      : elements(WUGetElementFactories()),
        panels(PANGetWidgetFactories()),
        items(TYRNGetActionItemFactory()),
        buttons(WUXSetActionButtonFactory(nullptr)),
        blocks(TYRNSetTextBlockFactory(nullptr)),
        bars(WPrefSetButconConfig(nullptr)) {
    InstallWidgetFactories();
  }
  ~ProgramWidgets() {
    WPrefSetButconConfig(bars);
    TYRNSetTextBlockFactory(blocks);
    WUXSetActionButtonFactory(buttons);
    TYRNSetActionItemFactory(items);
    PANSetWidgetFactories(panels);
    WUSetElementFactories(elements);
  }

 private:
  const WUElementFactories* elements;
  const PANWidgetFactories* panels;
  const TYRNActionItemFactory* items;
  WUXActionButtonFactory buttons;
  TYRNTextBlockFactory blocks;
  const WPrefButconConfig* bars;
};

// Commands of the given names (label "<name> label") under "AllActions",
// for no object or the application, destroyed with the object.
class TestActions {
 public:
  explicit TestActions(std::vector<std::string> names, TYRNActionHandler handler = nullptr) {
    for (const std::string& name : names) {
      PTNSubTree info("InstanceInfo");
      info.AddChild(new PTNString("UserName", (name + " label").c_str()));
      const char* classes[] = {"", "TKVApp", nullptr};
      info.AddChild(new PTNStringList("Classes", const_cast<char**>(classes)));
      auto* action = new TYRNAction(GetActionRegistry(), name.c_str(), &info);
      action->SetHandlers(handler, nullptr);
      made.push_back(name);
    }
  }
  ~TestActions() {
    for (const std::string& name : made)
      if (TYRNAction* action = FindAction(name.c_str())) action->DestroyNow();
  }

 private:
  std::vector<std::string> made;
};

// A dispatcher for the deferred deletions and queued callbacks of a test
// that runs without the toolkit's, deleted with the object.
class OwnDispatcher {
 public:
  OwnDispatcher() : mine(XOMGetDispatcher() ? nullptr : new XOMDispatcher) {}
  ~OwnDispatcher() {
    Drain();
    delete mine;
  }
  OwnDispatcher(const OwnDispatcher&) = delete;
  OwnDispatcher& operator=(const OwnDispatcher&) = delete;
  // Delivers what is queued, without waiting for input.
  static void Drain() {
    XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
    XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
  }

 private:
  XOMDispatcher* mine;
};

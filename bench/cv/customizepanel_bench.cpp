// Opening the customize panel on a menu configuration of 1,000 entries (20
// cascades of 49 commands and a separator) and a tool-bar configuration of
// 200 buttons, and closing it again, on the headless window system.
// Reference: building 1,200 plain tree items in a tree and drawing it
// once, the part no panel of that tree can skip. Both are timed
// alternately in each round; "ratio" is the panel over the plain tree.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shell/widgetfactories.h"
#include "cv/shellbase/guiconfig.h"
#include "cv/shellbase/menuitems.h"
#include "cv/viewer/customizepanel.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "viewersession.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace customizepanel_bench {

namespace {

// Each cascade holds 49 commands and one separator, so 20 x 50 gives 1,000 menu entries, and 10
// bars of 20 buttons add 200. The plain tree's loop spells out the sum, 1200, as a literal, so a
// change here has to be repeated there.
const int kCascades = 20, kEntries = 49, kBars = 10, kButtons = 20;

std::string Command(int i) { return "Command" + std::to_string(i); }

// Builds the text of one subtree. The children must already be finished Node texts, so nesting is
// done from the inside out. The name goes between quotes as it is, without escaping, so it must
// hold no quote itself.
std::string Node(const std::string& className, const std::string& name, const std::string& children) {
  return "(" + className + " SubTree\n  (Name String \"" + name + "\")\n" + children + ")\n";
}

void Write(const std::string& path, const std::string& text) {
  FILE* fp = std::fopen(path.c_str(), "w");
  if (!fp || std::fputs(text.c_str(), fp) < 0) std::abort();
  std::fclose(fp);
}

// The setup both sides share, kept out of the timing. Widget factories and the tool-bar and menu
// item classes are registered before anything is built, and the actions are made before the menus
// and buttons that name them.
struct Session {
  Session() {
    StartViewerSession();
    InstallWidgetFactories();
    RegisterToolbarClasses();
    RegisterMenuItemClasses();
    auto* project = new TYRNProject(nullptr, "Project");
    window = new TYRNViewWindow(project, "Viewer");
    window->Build(project, nullptr, nullptr, "Viewer", 800, 600, 10, 10);
    // Makes Command0 to Command979, one action for each name the menus use; the tool bars reuse
    // the first 200.
    for (int i = 0; i < kCascades * kEntries; ++i) {
      PTNSubTree info("InstanceInfo");
      info.AddChild(new PTNString("UserName", Command(i).c_str()));
      new TYRNAction(GetActionRegistry(), Command(i).c_str(), &info);
    }
    std::string cascades;
    for (int c = 0; c < kCascades; ++c) {
      std::string entries;
      // Numbering runs on across cascades: entry 3 of cascade 2 is Command101 (2 x 49 + 3).
      for (int i = 0; i < kEntries; ++i) entries += Node("CMenuItem", Command(c * kEntries + i), "");
      cascades += Node("CMenuItem", "Menu" + std::to_string(c), entries + Node("CMenuItem", "SEPARATOR", ""));
    }
    // The file is written with its .cfg suffix, while CreateConfig is given the name without it.
    const std::string menuName = BenchDir() + "/menus";
    Write(menuName + ".cfg", Node("MenuGUIConfig", "Menus", Node("CMenuBar", "Bar", cascades)));
    menus = MenuGUIConfig::CreateConfig(menuName.c_str());
    toolbars = new TBToolbarConfig(window, "TBToolbarConfig");
    auto* station = new TBDockingStation(toolbars, "DS0");
    for (int b = 0; b < kBars; ++b) {
      auto* bar = new TBToolbar(station, ("@@Bar" + std::to_string(b)).c_str());
      // Bar 3, button 5 names Command65 (3 x 20 + 5), so all 200 buttons have different commands.
      for (int i = 0; i < kButtons; ++i) new TBActionButton(bar, Command(b * kButtons + i).c_str());
    }
    if (!menus) std::abort();
  }
  // Built on the first call and never deleted, so the window and both configurations outlive every
  // round and no teardown runs at exit.
  static Session& Get() {
    static Session* session = new Session;
    return *session;
  }
  TYRNViewWindow* window = nullptr;
  GUIConfig* menus = nullptr;
  TBToolbarConfig* toolbars = nullptr;
};

void BM_OpenTheCustomizePanel(benchmark::State& state) {
  Session& s = Session::Get();
  using Clock = std::chrono::steady_clock;
  double panel = 0, plain = 0;
  TYRNObject* roots[] = {s.menus, s.toolbars};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto* shown = new CustomizePanel(s.window->GetToolkitWindow(), roots, 2);
    // One item is expected per root passed in; a panel that took up only part of the configuration
    // would make the timing meaningless.
    if (shown->GetRootItem()->GetCount() != 2) std::abort();
    delete shown;
    // Dispatching before t1 is read charges this work to the panel instead of the plain tree. The
    // other side does the same before t2.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    const auto t1 = Clock::now();
    auto* holder = new WUXWindow(s.window->GetToolkitWindow(), "PlainW", wuxEnd);
    auto* tree = new YXTTree(holder, "PlainTree");
    auto* root = new YXTTreeItem(tree, "Root");
    // 20 branches of 60 items.
    YXTTreeItem* branch = nullptr;
    for (int i = 0; i < 1200; ++i) {
      // A new branch starts at 0, 60, 120 and so on up to 1140, which gives Branch0 to Branch19.
      // The first turn makes one, so branch is set before an item needs it.
      if (i % 60 == 0) branch = new YXTTreeItem(root, ("Branch" + std::to_string(i / 60)).c_str());
      new YXTTreeItem(branch, Command(i).c_str());
    }
    tree->Draw();
    holder->DestroyNow();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    const auto t2 = Clock::now();
    panel += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    // Only the panel's share becomes the iteration time; the plain tree shows up in the counters
    // alone.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["ratio"] = plain > 0 ? panel / plain : 0;
  // kAvgIterations divides the sum by the number of rounds, so this is milliseconds per plain
  // tree, whereas the ratio can use the undivided sums.
  state.counters["plain_ms"] = benchmark::Counter(plain * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenTheCustomizePanel)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

}  // namespace customizepanel_bench

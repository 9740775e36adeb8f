// Building a viewer window's tool bars and menus from their configuration
// files: a docking station of 10 tool bars of 20 buttons and a menu bar of
// 200 entries (10 cascades of 19 commands and a separator), each read from
// its file and built into toolkit elements on the headless window system.
// Reference: reading the same two files into parse trees alone
// (PTNSubTree::BuildFromFile), the part no configuration can skip. Both
// are timed alternately in each round; "ratio" is building over parsing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/widgetfactories.h"
#include "cv/shellbase/guiconfig.h"
#include "cv/shellbase/menuitems.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/legacylayer.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "viewersession.h"
#include "wux/parent.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace toolbars_bench {

namespace {

// Session writes the two configuration files once, composing their text from nested Node() calls,
// and sets up the classes and the 200 commands that the files name. The benchmark then takes both
// files through the building path in each round, and again through Parse() alone, keeping a
// running total of seconds for each path. Session::Get() must run before anything is built, since
// the registrations, the viewer window and the file paths all come from it. What a round builds is
// destroyed in the same round, while the session lasts until the process ends.
const int kBars = 10, kButtons = 20, kCascades = 10, kEntries = 19;

// Actions, buttons and menu entries all take their names from here, so the spelling agrees.
// Numbers 0 to 199 are in use; the menus repeat the first 190.
std::string Command(int i) { return "Command" + std::to_string(i); }

// Leaves and children are pasted in unchanged, so they must already be formatted text with their
// own line ends. Nesting comes from passing one call's result as the children of another.
std::string Node(const std::string& className, const std::string& name, const std::string& leaves,
                 const std::string& children) {
  std::string text = "(" + className + " SubTree\n  (Name String \"" + name + "\")\n";
  if (!leaves.empty()) text += "  (InstanceInfo SubTree\n" + leaves + "  )\n";
  return text + children + ")\n";
}

void Write(const std::string& path, const std::string& text) {
  FILE* fp = std::fopen(path.c_str(), "w");
  if (!fp || std::fputs(text.c_str(), fp) < 0) std::abort();
  std::fclose(fp);
}

// The window system, the legacy layer, an application with the commands
// and a viewer window, once; the two files in a folder of their own.
struct Session {
  Session() {
    app = StartViewerSession();
    InstallWidgetFactories();
    RegisterToolbarClasses();
    RegisterMenuItemClasses();
    auto* project = new TYRNProject(nullptr, "Project");
    auto* map = new TYRNMap(project, "Map");
    map->SetPaperSize(0, 0, 200, 200);
    auto* area = new TYRNMapArea(map, 0, 0, 200, 200, 0, 0, 200, 200, 1000, "A", 1);
    map->AdoptArea(area);
    window = new TYRNViewWindow(project, "Viewer");
    window->Build(project, map, area, "Viewer", 800, 600, 10, 10);

    // One action per button, 10 * 20 = 200, made before any bar or menu that names them is built.
    for (int i = 0; i < kBars * kButtons; ++i) {
      PTNSubTree info("InstanceInfo");
      info.AddChild(new PTNString("UserName", Command(i).c_str()));
      new TYRNAction(GetActionRegistry(), Command(i).c_str(), &info);
    }
    std::string bars;
    for (int b = 0; b < kBars; ++b) {
      std::string buttons;
      // i % 5 is 0 for buttons 0, 5, 10 and 15, so each bar has four groups of five. The command
      // number runs on across the bars: button 7 of bar 3 is Command67.
      for (int i = 0; i < kButtons; ++i)
        buttons += Node("TBActionButton", Command(b * kButtons + i), i % 5 ? "" : "    (FirstInGroup Integer 1)\n", "");
      bars += Node("TBToolbar", "@@Bar" + std::to_string(b), "", buttons);
    }
    std::string cascades;
    for (int c = 0; c < kCascades; ++c) {
      std::string entries;
      // Entry 4 of cascade 2 is Command42 (2 * 19 + 4). The highest is Command189, so each entry
      // names an action made above.
      for (int i = 0; i < kEntries; ++i) entries += Node("CMenuItem", Command(c * kEntries + i), "", "");
      cascades += Node("CMenuItem", "Menu" + std::to_string(c), "", entries + Node("CMenuItem", "SEPARATOR", "", ""));
    }
    stationFile = BenchDir() + "/station.cfg";
    // Kept without its extension because CreateConfig() is given the bare name; Write() and
    // Parse() need ".cfg" added.
    menuName = BenchDir() + "/menus";
    Write(stationFile, Node("TBDockingStation", "DS0", "", bars));
    Write(menuName + ".cfg", Node("MenuGUIConfig", "Menus", "", Node("CMenuBar", "Bar", "", cascades)));
  }
  // The library may call the benchmark function several times while it settles the iteration
  // count; the static pointer makes those calls share one session.
  static Session& Get() {
    static Session* session = new Session;
    return *session;
  }

  TKVApp* app = nullptr;
  TYRNViewWindow* window = nullptr;
  std::string stationFile, menuName;
};

void Parse(const std::string& path, PTNSubTree* root) {
  FILE* fp = std::fopen(path.c_str(), "r");
  if (!fp) std::abort();
  root->BuildFromFile(fp);
  std::fclose(fp);
}

void BM_BuildBarsAndMenusFromFiles(benchmark::State& state) {
  Session& s = Session::Get();
  using Clock = std::chrono::steady_clock;
  double built = 0, parsed = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    PTNSubTree stationRoot("Root");
    Parse(s.stationFile, &stationRoot);
    // The file's top node arrives as the first child of the root. The casts are unchecked, so that
    // node must be the TBDockingStation the session wrote.
    auto* station = static_cast<TBDockingStation*>(GetTYRNRegistry()->RecreateSerializedObjects(
        static_cast<const PTNSubTree*>(stationRoot.GetChildren()[0]), nullptr));
    static_cast<TBDockingStationFactory*>(station->GetFactory())->BuildStation(s.window);
    GUIConfig* menus = MenuGUIConfig::CreateConfig(s.menuName.c_str());
    auto* holder = new WUXArea(s.window->GetToolkitWindow(), "MenuHolderA", wuxEnd);
    menus->CreateGUIItems(holder);
    // This reading ends the building time and starts the parsing time; the check and the teardown
    // come after t2 and count in neither.
    const auto t1 = Clock::now();
    PTNSubTree a("Root"), b("Root");
    Parse(s.stationFile, &a);
    Parse(s.menuName + ".cfg", &b);
    const auto t2 = Clock::now();
    built += std::chrono::duration<double>(t1 - t0).count();
    parsed += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    // Guards against timing a build that quietly made nothing: all 10 bars must be there, and the
    // first cascade must be found under its name with MI added.
    if (station->GetChildCount() != kBars || !holder->FindElement("Menu0MI")) std::abort();
    // The area is reached through the station, so it has to go before the station does.
    station->GetArea()->DestroyNow();
    station->DestroyNow();
    holder->DestroyNow();
    menus->DestroyNow();
    // Runs the events this round left queued, outside both timings, so that they do not fall into
    // the next round.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  // A ratio of the two sums, not a mean of each round's ratio, so long rounds weigh more.
  state.counters["ratio"] = parsed > 0 ? built / parsed : 0;
  state.counters["parse_ms"] = benchmark::Counter(parsed * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildBarsAndMenusFromFiles)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

}  // namespace toolbars_bench

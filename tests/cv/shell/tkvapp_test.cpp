/*
 * Drives the application object through tables of hook functions and checks which hook is asked,
 * what it is given and what the application answers. The hooks are plain functions or lambdas
 * without captures, so the fakes report and are steered through globals such as gSeen, gWorld and
 * gTextManager. A test that installs a table either runs in a fresh process or puts the former
 * table back before it ends, because the table is shared by the whole process. Startup, progress
 * and busy-state tests send their work through the dispatcher or the progress monitor, while the
 * accessor tests call a TKVApp directly.
 */
#include "cv/app/tkvapp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/low/impinfo.h"
#include "base/low/startup.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/rasterview.h"
#include "base/xom/dispatcher.h"
#include "cv/app/uniquepanel.h"
#include "cv/shell/initmanager.h"
#include "cv/shell/startup.h"
#include "gearkit/wpref.h"
#include "platform/clock/clock.h"
#include "testsupport.h"
#include "wux/window.h"

namespace tkvapp_test {

namespace {

// A writable array, since argv entries are char* and a string literal does not convert to that.
// The null at the end of gArgv follows the convention of main, so the count passed with it is 1.
char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// The two flags start with the opposite of what the startup test expects. A probe or update check
// that never ran would therefore fail the test instead of passing unnoticed.
struct Seen {
  std::vector<std::string> updateChecks;
  int binds = 0;
  bool appDuringCreate = true;
  bool appInUpdateCheck = false;
};
Seen gSeen;

// Joins the arguments into one string, so a single vector comparison checks the number of calls as
// well as what each was given. The leading 1 stands for "parent is the application's display".
int FakeUpdateCheck(WUXDisplay* parent, const char* name, const char* release, int word, int period) {
  // The first operand matters: two null pointers would compare equal and look like a reachable
  // application.
  gSeen.appInUpdateCheck = GetTKVApp() && GetTKVApp() == GetApplication();
  gSeen.updateChecks.push_back(std::to_string(parent == GetApplication()->GetDisplay()) + "|" + name + "|" + release +
                               "|" + std::to_string(word) + "|" + std::to_string(period));
  return 1;
}

// Value-initialised, so the hooks not set here are null. The table has static storage and outlives
// any application that is handed its address.
const TKVAppHooks kStageLinks = [] {
  TKVAppHooks links{};
  links.bindActionHandlers = [](TKVApp*) { ++gSeen.binds; };
  links.updateCheck = FakeUpdateCheck;
  return links;
}();

// Adds a probe to the init sequence and compares what it saw with what the update check saw later.
// The results are read after the dispatch loop has come back, when the queued stages have run.
TEST(TKVAppStages, TheApplicationIsReachableFromItsOwnStageAndChecksForUpdatesOnce) {
  IN_FRESH_PROCESS([] {
    WUEnsureDispatcher();
    static BriselArgs frame{1, gArgv};
    TKVSetAppHooks(&kStageLinks);
    InitManager* manager = CreateInitManager(&frame);
    // Runs right after "CreateTKVApp", before the application's own stage.
    manager->AddStep("CreateTKVApp", "Probe", nullptr,
                     [](void*) { gSeen.appDuringCreate = GetTKVApp() != nullptr || GetApplication() == nullptr; });
    manager->Start();
    EXPECT_EQ(gpoDispatcher->DispatchLoop(EvAllButLowest), 0);
    // False needs both halves of the probe to fail: GetTKVApp was still null and GetApplication
    // was already set. So the application object existed before it could be reached as a TKVApp,
    // and by the update check both functions gave the same object.
    EXPECT_FALSE(gSeen.appDuringCreate);
    EXPECT_TRUE(gSeen.appInUpdateCheck);
    EXPECT_EQ(gSeen.updateChecks, (std::vector<std::string>{"1|Terravane Brisel|V9.1.0|0|60"}));
    // The installation's "actions" definitions were read, so the handlers
    // were bound once.
    EXPECT_EQ(gSeen.binds, 1);
  });
}

// All four directories point at one empty folder, so no definitions turn up there. The bind hook
// is installed all the same, which makes a count of 0 mean that CreateActions held back, not that
// it had nothing to call.
TEST(TKVAppStages, WithoutActionDefinitionsNothingIsBound) {
  IN_FRESH_PROCESS([] {
    TempDir empty;
    ScopedEnv home("ZYQHOME", empty.path().c_str());
    ScopedEnv group("ZYQGROUP", empty.path().c_str());
    ScopedEnv master("ZYQMASTER", empty.path().c_str());
    ScopedEnv user("ZYQUSER", empty.path().c_str());
    TKVSetAppHooks(&kStageLinks);
    TKVApp app("Test", 1, gArgv);
    app.CreateActions();
    EXPECT_EQ(gSeen.binds, 0);
  });
}

// --- the message bar --------------------------------------------------------------

struct FakePane : TKVMessagePane {
  std::vector<std::string> texts;
  std::vector<double> fractions;
  int visible = 1;
  // A null text is stored as "(null)", because building a std::string from a null pointer is
  // undefined, and because null must stay distinct from the empty text that clears the bar.
  void SetText(const char* text) override { texts.push_back(text ? text : "(null)"); }
  void SetFraction(double fraction) override { fractions.push_back(fraction); }
  int IsVisible() const override { return visible; }
};
FakePane gMessages, gProgress;

// "Messages" gets the message pane and any other name the progress pane, so texts and fractions
// are recorded apart.
TKVMessagePane* FindPane(TKVApp*, const char* name) {
  return std::string(name) == "Messages" ? static_cast<TKVMessagePane*>(&gMessages) : &gProgress;
}
const TKVAppHooks kPaneLinks = [] {
  TKVAppHooks links{};
  links.messagePane = FindPane;
  return links;
}();

// With no hook table at all, each call must answer 0 or null instead of following a missing hook.
// The test shares its process with others, hence the former table goes back at the end.
TEST(TKVAppMessageBar, WithoutViewerWindowNothingIsShown) {
  const TKVAppHooks* former = TKVSetAppHooks(nullptr);
  TKVApp app("Test", 1, gArgv);
  EXPECT_EQ(app.ShowMessage("hello", 0, 0), 0);
  EXPECT_EQ(app.ShowProgress(0.5), 0);
  EXPECT_EQ(app.IsProgressShown(), 0);
  EXPECT_EQ(app.GetActiveView(), nullptr);
  EXPECT_EQ(app.GetActiveMap(), nullptr);
  double x = 0, y = 0;
  int column = 0, row = 0;
  EXPECT_EQ(app.RasterToMap(1, 2, &x, &y), 0);
  EXPECT_EQ(app.MapToRaster(1.0, 2.0, &column, &row), 0);
  TKVSetAppHooks(former);
}

// Percentages are cut down to an even whole number before they are shown: 3 of 100 gives 2 % and
// the fraction 0.02, and 1 of 100 gives 0, which clears the text. Totals of zero, not-a-number,
// negative progress and values far past the total leave both panes alone.
TEST(TKVAppMessageBar, ProgressShowsEvenWholePercentagesOnce) {
  IN_FRESH_PROCESS([] {
    TKVSetAppHooks(&kPaneLinks);
    auto* app = new TKVApp("Test", 1, gArgv);
    TKVAppInitialization(app);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
      double done, total;
      std::vector<std::string> texts;  // what the message pane got
      std::vector<double> fractions;   // what the progress pane got
    } cases[] = {
        {5, 0, {}, {}},         // no total: the bar stays as it was
        {1, 100, {""}, {0.0}},  // 1 % is no even whole percentage
        {3, 100, {"task:"}, {0.02}},
        {3.5, 100, {}, {}},  // still 2 %: shown already
        {100, 100, {"task:"}, {1.0}},
        {1e12, 1e-3, {}, {}},  // far past the total
        {nan, 100, {}, {}},
        {-40, 100, {}, {}},
    };
    // The cases share one application and depend on their order: 3.5 of 100 is silent because the
    // case before it has already shown 2 %. Clearing the recordings does not reset what the
    // application remembers.
    for (const Case& c : cases) {
      gMessages.texts.clear();
      gProgress.fractions.clear();
      JProgressEvent event;
      event.SetAttributes("task", c.done, c.total, 0.0, 1.0);
      // The event is a local that ends with this pass of the loop, so the monitor gets a
      // duplicate.
      GetTYRNProgressMonitor()->SendEvent(event.Duplicate());
      EXPECT_EQ(gMessages.texts, c.texts) << c.done << " of " << c.total;
      EXPECT_EQ(gProgress.fractions, c.fractions) << c.done << " of " << c.total;
    }
    // The tile cache's event shares a code with a progress event but
    // carries no progress.
    gMessages.texts.clear();
    GetTYRNProgressMonitor()->SendEvent(new JCacheTileEvent);
    EXPECT_TRUE(gMessages.texts.empty());
  });
}

// "-webserverX" guards against matching a mere prefix, and "webserver" against accepting the word
// without its dash. Each case has its own process, since IMPInit sets up the command line for the
// process as a whole.
TEST(TKVAppCommandLine, OnlyTheWholeWebServerSwitchInAnyCaseCounts) {
  struct Case {
    const char* arg;
    int on;
  } cases[] = {{"-webserver", 1}, {"-WebServer", 1}, {"-webserverX", 0}, {"webserver", 0}};
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      char* argv[] = {gProgram, const_cast<char*>(c.arg), nullptr};
      IMPInit("centrix", IMP_FLAG_NOCONSOLE | IMP_FLAG_QUIETPRM, 2, argv);
      TKVApp app("Test", 2, argv);
      EXPECT_EQ(app.IsWebServerMode(), c.on) << c.arg;
    });
  }
}

// --- the active view's area and cursor, quick styles, the text editor ----------

struct FakeMap : TYRNAbstractMap {
  TYRNViewLayer* CreateViewLayer(TYRNObject*, XOMEvObject*, double, double, int) override { return nullptr; }
  double GetXSize() override { return 100; }
  double GetYSize() override { return 100; }
};

// A view of the viewer, or (kind "TYRNView") one of a print or export.
struct FakeView : TYRNView {
  // The view keeps the pointer it is given as kind and makes no copy, so callers must pass text
  // that outlives the view. The tests use literals.
  FakeView(TYRNAbstractMap* map, const char* kind) : TYRNView(nullptr, "View", map, nullptr), kind(kind) {}
  const char* GetClassName() const override { return kind; }
  void ChangeResolution(double, double, double) override {}
  double GetResolution() override { return 1; }
  const char* kind;
};

// Stands for the viewer's cursor: it stores the last position set and remembers which area it was
// asked about.
struct FakeCursor : TKVViewCursor {
  double x = 0, y = 0;
  TYRNObject* geoArea = nullptr;  // the area the cursor finds, null: none
  TYRNObject* askedArea = nullptr;
  void GetPosition(double* outX, double* outY) override { *outX = x, *outY = y; }
  int SetPosition(double newX, double newY) override {
    x = newX, y = newY;
    return 1;
  }
  TYRNObject* GetGeoPosition(double* gx, double* gy, TYRNObject* area) override {
    // Noted before the early return, so a test can see which area was passed on even when the
    // answer is null. In that case gx and gy are left untouched. The offsets 1000 and 2000 keep a
    // map position from being mistaken for the plain cursor position.
    askedArea = area;
    if (!geoArea) return nullptr;
    *gx = x + 1000, *gy = y + 2000;
    return geoArea;
  }
};

// What the links of the later pieces answer in one test.
struct World {
  // A null member means "there is none". The members are filled by position in one test, so their
  // order matters.
  TYRNObject* view = nullptr;
  TYRNObject* viewer = nullptr;
  TYRNObject* viewerArea = nullptr;
  TYRNObject* mapArea = nullptr;
  FakeCursor* cursor = nullptr;
  SRDQuickStyleManager* quickStyles = nullptr;
};
World gWorld;
std::vector<std::string> gTextManager;  // what the text editor went through

// The hooks read gWorld at the moment they are called. A test can therefore change one answer
// between two calls without installing another table. The table is returned by value, so the
// caller's copy must outlive its installation.
TKVAppHooks AllLinks() {
  TKVAppHooks links{};
  links.activeView = [](TKVApp*) { return gWorld.view; };
  links.viewerWindow = [](TKVApp*) { return gWorld.viewer; };
  links.viewerArea = [](TYRNObject*) { return gWorld.viewerArea; };
  links.currentArea = [](TYRNAbstractMap*) { return gWorld.mapArea; };
  links.viewCursor = [](TYRNObject*) -> TKVViewCursor* { return gWorld.cursor; };
  links.quickStyleManager = [](TKVApp*) { return gWorld.quickStyles; };
  links.createTextManager = [](TYRNObject* viewer, const char* name) {
    gTextManager.push_back(std::string("create ") + name);
    // Made as a child of the viewer, so it can be found by name there and is destroyed together
    // with the viewer.
    return new TYRNObject(viewer, name);
  };
  links.activateTextManager = [](TYRNObject*, int on) { gTextManager.push_back(on ? "on" : "off"); };
  return links;
}

// Each case breaks the chain from hook table to view to cursor at a different place, and each
// accessor must then answer 0 or null and change nothing.
TEST(TKVAppHooks, EachAccessorAnswersNoneAtTheFirstMissingLink) {
  TKVApp app("Test", 1, gArgv);
  FakeMap map;
  FakeView wuxView(&map, "TYRNWUXView"), printView(&map, "TYRNView");
  FakeCursor cursor;
  // Any object will do. With an area set, a failed geographic lookup cannot be blamed on a cursor
  // that found none.
  cursor.geoArea = &app;
  TYRNObject viewer(nullptr, "Viewer");
  const TKVAppHooks all = AllLinks();
  const TKVAppHooks empty{};
  struct Case {
    const char* what;
    TYRNObject *view, *viewer;
    FakeCursor* cursor;
    const TKVAppHooks* links;
  } cases[] = {
      {"no table", &wuxView, &viewer, &cursor, nullptr},
      {"an empty table", &wuxView, &viewer, &cursor, &empty},
      {"no project", nullptr, nullptr, &cursor, &all},
      {"a view that is not the viewer's", &printView, nullptr, &cursor, &all},
      {"a view without cursor", &wuxView, nullptr, nullptr, &all},
  };
  for (const Case& c : cases) {
    gWorld = World{};
    gWorld.view = c.view, gWorld.viewer = c.viewer, gWorld.cursor = c.cursor;
    const TKVAppHooks* former = TKVSetAppHooks(c.links);
    // The start values tell "untouched" from "cleared": x has to stay -1, while used starts
    // non-null and has to come back null even though the call fails.
    double x = -1, y = -1;
    TYRNObject* used = &viewer;
    EXPECT_EQ(app.GetActiveArea(), nullptr) << c.what;
    EXPECT_EQ(app.GetCursorPosition(&x, &y), 0) << c.what;
    EXPECT_EQ(app.SetCursorPosition(5, 6), 0) << c.what;
    EXPECT_EQ(app.GetCursorGeoPosition(&x, &y, nullptr, &used), 0) << c.what;
    EXPECT_EQ(used, nullptr) << c.what;
    EXPECT_EQ(x, -1) << c.what;
    // Still 0, so the position 5, 6 never reached the cursor.
    EXPECT_EQ(cursor.x, 0) << c.what;
    EXPECT_EQ(app.GetQuickStyleManager(), nullptr) << c.what;
    EXPECT_EQ(app.EnsureTextEditingManager(), 0) << c.what;
    EXPECT_EQ(viewer.GetChildCount(), 0) << c.what;
    TKVSetAppHooks(former);
  }
  gWorld = World{};
}

TEST(TKVAppHooks, TheActiveViewersAreaCursorAndQuickStylesAreForwarded) {
  TKVApp app("Test", 1, gArgv);
  FakeMap map;
  FakeView view(&map, "TYRNWUXView");
  FakeCursor cursor;
  TYRNObject viewer(nullptr, "Viewer"), viewerArea(nullptr, "ViewerArea"), mapArea(nullptr, "MapArea");
  static int styles;
  gWorld = {&view, &viewer, &viewerArea, &mapArea, &cursor, reinterpret_cast<SRDQuickStyleManager*>(&styles)};
  const TKVAppHooks links = AllLinks();
  const TKVAppHooks* former = TKVSetAppHooks(&links);

  // The viewer window's area first, the active map's current area when the
  // viewer shows none.
  EXPECT_EQ(app.GetActiveArea(), &viewerArea);
  gWorld.viewerArea = nullptr;
  EXPECT_EQ(app.GetActiveArea(), &mapArea);
  gWorld.viewer = nullptr;
  EXPECT_EQ(app.GetActiveArea(), &mapArea);

  EXPECT_EQ(app.SetCursorPosition(12.5, -3.25), 1);
  double x = 0, y = 0;
  EXPECT_EQ(app.GetCursorPosition(&x, &y), 1);
  // Both values are exact in binary, which allows comparing doubles with EXPECT_EQ.
  EXPECT_EQ(x, 12.5);
  EXPECT_EQ(y, -3.25);

  // No area under the cursor: nothing to answer.
  TYRNObject* used = &view;
  EXPECT_EQ(app.GetCursorGeoPosition(&x, &y, &viewerArea, &used), 0);
  EXPECT_EQ(cursor.askedArea, &viewerArea);
  EXPECT_EQ(used, nullptr);
  cursor.geoArea = &mapArea;
  EXPECT_EQ(app.GetCursorGeoPosition(&x, &y, nullptr, &used), 1);
  // Null is passed on to the cursor as it is, not replaced by the active area.
  EXPECT_EQ(cursor.askedArea, nullptr);
  EXPECT_EQ(used, &mapArea);
  // 12.5 + 1000 and -3.25 + 2000: the position set above, with the fake cursor's offsets added.
  EXPECT_EQ(x, 1012.5);
  EXPECT_EQ(y, 1996.75);

  EXPECT_EQ(app.GetQuickStyleManager(), reinterpret_cast<SRDQuickStyleManager*>(&styles));
  TKVSetAppHooks(former);
  gWorld = World{};
}

// The first call makes the editor and answers 1. The second makes none and answers 0, yet switches
// the existing one on again, which is why the log reads create, on, on.
TEST(TKVAppHooks, TheTextEditorIsMadeOnceAndGoesWithTheViewersParent) {
  TKVApp app("Test", 1, gArgv);
  TYRNObject frame(nullptr, "Frame");
  auto* viewer = new TYRNObject(&frame, "Viewer");
  gWorld.viewer = viewer;
  const TKVAppHooks links = AllLinks();
  const TKVAppHooks* former = TKVSetAppHooks(&links);

  EXPECT_EQ(app.EnsureTextEditingManager(), 1);
  EXPECT_EQ(app.EnsureTextEditingManager(), 0);
  EXPECT_EQ(gTextManager, (std::vector<std::string>{"create TextEditingManager", "on", "on"}));
  ASSERT_NE(viewer->GetNamedChild("TextEditingManager"), nullptr);

  // Moved to another parent, the viewer keeps its editor; taken out of the
  // tree, it loses it, and the application stops listening.
  TYRNObject other(nullptr, "Other");
  viewer->ChangeParent(&other);
  EXPECT_NE(viewer->GetNamedChild("TextEditingManager"), nullptr);
  gTextManager.clear();
  viewer->ChangeParent(nullptr);
  EXPECT_EQ(viewer->GetNamedChild("TextEditingManager"), nullptr);
  EXPECT_EQ(gTextManager, (std::vector<std::string>{"off"}));
  // No longer listening, the application leaves a later editor alone.
  auto* own = new TYRNObject(viewer, "TextEditingManager");
  viewer->ChangeParent(&frame);
  viewer->ChangeParent(nullptr);
  EXPECT_EQ(viewer->GetNamedChild("TextEditingManager"), own);
  // The viewer has no parent by now, so nothing else would destroy it. Its child goes with it.
  viewer->DestroyNow();
  TKVSetAppHooks(former);
  gWorld = World{};
  gTextManager.clear();
}

// --- the unique-panel registry -------------------------------------------------------

TEST(TKVAppUniquePanel, TheRegistryLivesWithTheApplicationAndForgetsItsCallbacksFirst) {
  // Static, because the callback below has no captures and must reach it.
  static std::vector<std::string> heard;
  heard.clear();
  auto* app = new TKVApp("Test", 1, gArgv);
  UniquePanel* registry = app->GetUniquePanel();
  ASSERT_NE(registry, nullptr);
  EXPECT_STREQ(registry->GetClassName(), "UniquePanel");
  EXPECT_STREQ(registry->GetNameRef(), "Unique Panel");
  // Without a parent, the registry is not destroyed as a child in the tree. The application has to
  // take it down itself.
  EXPECT_EQ(registry->GetParent(), nullptr);
  EXPECT_TRUE(GetTYRNRegistry()->IsA("UniquePanel", "TYRNObject"));

  TYRNObject listener(nullptr, "Listener");
  auto note = [](XOMEvent* event) {
    heard.push_back(event->GetUserData() ? "app's data" : static_cast<TYRNObject*>(event->GetTarget())->GetNameRef());
  };
  // Three callbacks on the registry's own destruction: one targets the application, one carries it
  // as user data, one has nothing to do with it. Only the last may be heard, since calling the
  // others would hand out an application that is already being destroyed.
  registry->AddCallback(WObjectDestroyEvent::Code, note, EvImmediate, app, nullptr);
  registry->AddCallback(WObjectDestroyEvent::Code, note, EvImmediate, &listener, app);
  registry->AddCallback(WObjectDestroyEvent::Code, note, EvImmediate, &listener, nullptr);
  app->DestroyNow();
  EXPECT_EQ(heard, (std::vector<std::string>{"Listener"}));
}

// --- memory limits ----------------------------------------------------------------

TEST(TKVAppMemory, LimitsApplyTheUndoAndTilingQuotasAlwaysAndTheTotalFrom1024KB) {
  // Asked in the parent process, before the cases below have made an application or a tile manager
  // in their own.
  EXPECT_EQ(ApplyMemoryLimits(), 0);
  struct Case {
    const char *undo, *tiling, *total;
    bool totalSet;
  } cases[] = {{"0", "0", "1023", false}, {"7", "3", "1024", true}, {"2048", "4096", "5000", true}};
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      WUEnsureDispatcher();
      TYRNTileManager::InitializeTileManager();
      WPrefSet("MemCacheUndoRedo", c.undo);
      WPrefSet("MemTiling", c.tiling);
      WPrefSet("MemTotalLimit", c.total);
      // Read before the application is made, so the 1023 case can show that a total below the
      // threshold leaves this limit as it was.
      const int64_t before = TYRNMemoryManager::GetTotalMemLimit();
      static BriselArgs frame{1, gArgv};
      CreateTKVApp(&frame);
      // Preferences are in kilobytes, quotas in bytes: "7" becomes 7 << 10 = 7168. Zero is applied
      // like any other value.
      EXPECT_EQ(TYRNUndoManager::Get()->GetMemQuota(), int64_t{atoi(c.undo)} << 10);
      EXPECT_EQ(TYRNTileManager::GetDefaultManager()->GetMemQuota(), int64_t{atoi(c.tiling)} << 10);
      EXPECT_EQ(TYRNMemoryManager::GetTotalMemLimit(), c.totalSet ? int64_t{atoi(c.total)} << 10 : before);
    });
  }
}

// --- busy state, on one virtual clock ----------------------------------------------

int64_t gMicros = 0;
// Serves as both the monotonic and the wall clock, so the two cannot drift apart. Time moves when
// the sleep hook adds to gMicros, and seconds of idling pass without real waiting.
int64_t Virtual() { return gMicros; }

class TKVAppBusyTest : public LegacyTest {};

// The busy window never becomes visible but is modal, and that alone disables the main window. The
// test checks both sides of the limit: still busy at 4.8 seconds, everything restored at 6.
TEST_F(TKVAppBusyTest, OneHiddenModalWindowBlocksInputUntilFiveIdleSeconds) {
  IN_FRESH_PROCESS([] {
    gMicros = int64_t{1700000000} * 1000000;
    PLTInstallMonotonicSource(Virtual);
    PLTInstallWallClockSource(Virtual);
    WUSetAppDispatchFunction(AppDispatchFunction);
    StartLayer();
    // After the layer, whose native half waits for input in its own way.
    InstallUSleepHook([](int micros) { gMicros += micros; });
    WUXDisplay* display = WUGetPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    auto* main =
        new WUXWindow(display, "Main", wuxText, "Main", wuxXOff, 10, wuxYOff, 10, wuxXSize, 100, wuxYSize, 80, wuxEnd);
    main->Popup(0, static_cast<const WUXArray*>(nullptr));
    auto* mainHwnd = static_cast<NWHWND>(main->GetNTVElement());
    ASSERT_TRUE(NWIsWindowEnabled(mainHwnd));

    auto* app = new TKVApp("Test", 1, gArgv);
    TKVAppInitialization(app);
    app->SetCursor(1, 1);
    app->ShowBusyWindow(nullptr);
    WUXWindow* busy = app->GetBusyWindow();
    ASSERT_NE(busy, nullptr);
    int made = 0;
    for (int i = 0; i < display->GetNumChildren(); ++i)
      made += std::string(display->GetChildren()[i]->GetName()) == "OperationProcessW";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(busy->GetWindowStyle(), 3);
    EXPECT_EQ(WUXWindow::GetModalStack()->GetCount(), 1);
    EXPECT_FALSE(NWIsWindowVisible(static_cast<NWHWND>(busy->GetNTVElement())));
    EXPECT_FALSE(NWIsWindowEnabled(mainHwnd));
    EXPECT_TRUE(TKVAppIsBusy());

    const int64_t start = gMicros;
    auto runUntil = [&](double seconds) {
      // Seconds count from start, not from the previous call, so the later 6.0 means 1.2 seconds
      // more. The cap on the passes ends the loop if the clock stands still.
      for (int i = 0; i < 100000 && gMicros - start < seconds * 1e6; ++i) gpoDispatcher->Dispatch(EvAllButLowest);
    };
    runUntil(4.8);
    EXPECT_EQ(app->GetBusyWindow(), busy);
    EXPECT_EQ(display->GetCursor(), 1);
    runUntil(6.0);
    EXPECT_EQ(app->GetBusyWindow(), nullptr);
    EXPECT_FALSE(TKVAppIsBusy());
    EXPECT_EQ(display->GetCursor(), 0);
    EXPECT_TRUE(NWIsWindowEnabled(mainHwnd));
    PLTInstallMonotonicSource(nullptr);
    PLTInstallWallClockSource(nullptr);
  });
}

}  // namespace

}  // namespace tkvapp_test

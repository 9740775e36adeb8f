/*
 * Tests the model editor's application object: its models, canvases, panels, start and exit.
 * Canvas and panel work is reached through tables of functions, and the tests install tables of
 * their own that create simple objects and count calls. The answers to the exit questions travel
 * through gCalls, which points into the running fixture. Arguments, environment, working directory
 * and the canvas link are process-wide, so the fixture saves and restores them and destroys the
 * application after each test. The last test uses a real display and looks at the wait window from
 * an event queued beforehand.
 */
#include "modelgui/modelapp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../model/modeltest.h"
#include "../wux/yxt/panelfixture.h"
#include "base/low/environment.h"
#include "base/low/impinfo.h"
#include "gearkit/modeleroptions.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_staticport.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mimagecontainer.h"
#include "modelgui/mportview.h"
#include "testsupport.h"
#include "wux/image.h"

namespace modelapp_test {

namespace {

// The canvas of later work, as far as the application object needs one.
struct FakeCanvas : XOMEvObject {
  explicit FakeCanvas(int id) : id(id) {}
  const char* GetClassName() const override { return "MCanvas"; }
  int id;
};

// Any event serves as the window's close request.
struct WUXCloseRequestEventStandIn : MPlainEvent<215> {
  // Carries the application as its user data, and the exit test hands the event straight to
  // ExitCB.
  explicit WUXCloseRequestEventStandIn(ModelApp* app) : MPlainEvent(app) { SetUserData(app); }
};

struct Calls {
  int asked = 0;
  std::vector<int> answers;  // of the exit questions, in turn; 1 when empty
};
// Points to the fixture's calls_ between SetUp and TearDown and is null otherwise. The link's
// functions use it without a check, so the application must be gone before it is cleared.
Calls* gCalls = nullptr;

// The entries are given by position, so their order must follow that of the struct's fields. The
// functions cannot capture anything, which is why the state they need comes from their arguments
// or from gCalls.
const ModelAppCanvasLink kLink = {
    [](ModelApp* app) -> XOMEvObject* {
      auto* canvas = new FakeCanvas(app->GetNewCanvasId());
      app->SetCurrentCanvas(canvas);
      return canvas;
    },
    [](XOMEvObject* canvas) { return static_cast<FakeCanvas*>(canvas)->id; },
    nullptr,
    nullptr,
    nullptr,
    [](XOMEvObject*, MModel*) {
      // Each question is counted, also when no answer was prepared. An answer of 1 lets the model
      // close and 0 keeps it, and answers are used up from the front.
      ++gCalls->asked;
      if (gCalls->answers.empty()) return 1;
      const int answer = gCalls->answers.front();
      gCalls->answers.erase(gCalls->answers.begin());
      return answer;
    },
    nullptr,
};

class ModelAppTest : public ::testing::Test {
 protected:
  // Puts the process into a known state: an empty scratch directory, no preset parameter file and
  // the test's canvas link.
  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    cwd_ = here;
    ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
    const char* prm = std::getenv("ZYQ_PRMPRM");
    // The value is copied because the pointer from getenv may no longer hold once the environment
    // changes. hadPrm_ tells an unset variable from an empty one, so that TearDown can restore
    // either.
    savedPrm_ = prm ? prm : "";
    hadPrm_ = prm != nullptr;
    IMPSetEnv("ZYQ_PRMPRM", nullptr);
    savedArgc_ = IMPGetInfo()->argc;
    savedArgs_ = IMPGetInfo()->args;
    gCalls = &calls_;
    formerLink_ = ModelAppSetCanvasLink(&kLink);
  }
  // The application is destroyed while the test's link and gCalls are still in place, since
  // closing may call them. The working directory is left before the fixture's members, and
  // scratch_ with them, are destroyed.
  void TearDown() override {
    if (FindModelApp()) FindModelApp()->DestroyNow();
    ModelAppSetCanvasLink(formerLink_);
    IMPGetInfo()->argc = savedArgc_;
    IMPGetInfo()->args = savedArgs_;
    IMPSetEnv("ZYQ_PRMPRM", hadPrm_ ? savedPrm_.c_str() : nullptr);
    gCalls = nullptr;
    ASSERT_EQ(chdir(cwd_.c_str()), 0);
  }
  // args_ owns the pointer array that the process information refers to, so it must live as long
  // as that is in use. The closing null follows the convention for argv and is not counted in
  // argc. The strings are not copied; the callers pass literals.
  void SetArgs(std::vector<const char*> args) {
    args_ = args;
    args_.push_back(nullptr);
    IMPGetInfo()->argc = static_cast<int>(args.size());
    IMPGetInfo()->args = const_cast<char**>(args_.data());
  }
  // Gives the model the next free id and makes it the current one. The model is created under the
  // application, and the tests do not delete it themselves.
  MModel* NewModel(ModelApp* app, const char* name, int modified = 0) {
    auto* model = new MModel(app, name);
    model->SetModelId(app->GetNewModelId());
    if (modified) model->SetModified(1);
    app->SetCurrentModel(model);
    return model;
  }

  TempDir scratch_;
  std::string cwd_;
  Calls calls_;
  std::vector<const char*> args_;
  std::string savedPrm_;
  bool hadPrm_ = false;
  int savedArgc_ = 0;
  char** savedArgs_ = nullptr;
  const ModelAppCanvasLink* formerLink_ = nullptr;
};

// In the first case the option is matched in any case, the second pair replaces FIRST.PRM, and the
// final option without a value is ignored. A preset environment variable beats the arguments, and
// with neither the name is MODELLER.PRM.
TEST_F(ModelAppTest, TheLastPrmprmPairWinsAndTheEnvironmentWinsOverAll) {
  struct Case {
    std::vector<const char*> args;
    const char* preset;
    const char* want;
  } cases[] = {
      {{"brisel", "-prmprm", "FIRST.PRM", "-PRMPRM", "SECOND.PRM", "-prmprm"}, nullptr, "SECOND.PRM"},
      {{"brisel", "-prmprm", "FIRST.PRM"}, "PRESET.PRM", "PRESET.PRM"},
      {{"brisel"}, nullptr, "MODELLER.PRM"},
  };
  for (const Case& c : cases) {
    SetArgs(c.args);
    // Set anew for each case, before the constructor reads it. The application leaves its choice
    // in the variable, so SECOND.PRM from the first case would otherwise count as a preset in the
    // next.
    IMPSetEnv("ZYQ_PRMPRM", c.preset);
    auto* app = new ModelApp();
    EXPECT_STREQ(IMPGetEnv("ZYQ_PRMPRM"), c.want);
    EXPECT_STREQ(app->GetParameterFileName(), c.want);
    app->DestroyNow();
    EXPECT_EQ(FindModelApp(), nullptr);
    IMPSetEnv("ZYQ_PRMPRM", nullptr);
  }
}

TEST_F(ModelAppTest, IdsAreReusedAfterTheLargestClosesAndCanvasesFollowTheirUse) {
  ModelApp* app = GetModelApp();
  // Asking for an id does not reserve it: the first model still gets 0, so c.mod ends up with 2.
  EXPECT_EQ(app->GetNewModelId(), 0);
  NewModel(app, "a.mod");
  NewModel(app, "b.mod");
  MModel* c = NewModel(app, "c.mod");
  EXPECT_EQ(c->GetModelId(), 2);
  c->DestroyNow();
  EXPECT_EQ(app->GetModelCount(), 2);
  EXPECT_EQ(app->GetCurrentModel(), nullptr);
  // With ids 0 and 1 left after c.mod has closed, the next one is 2 again. The lookup by name
  // ignores case, and an index outside the list gives null.
  EXPECT_EQ(NewModel(app, "d.mod")->GetModelId(), 2);
  EXPECT_EQ(app->GetModelViaName("D.MOD"), app->GetModel(2));
  EXPECT_EQ(app->GetModel(3), nullptr);
  EXPECT_EQ(app->GetModel(-1), nullptr);

  XOMEvObject* first = app->OpenCanvas();
  XOMEvObject* second = app->OpenCanvas();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<FakeCanvas*>(second)->id, 1);
  // Making a canvas current moves it to the end of the list, so [first, second] becomes [second,
  // first]. Destroying the current one leaves no canvas current, though another still exists.
  app->SetCurrentCanvas(first);
  EXPECT_EQ(app->GetCanvas(0), second);
  EXPECT_EQ(app->GetCanvas(1), first);
  EXPECT_EQ(app->GetCurrentCanvas(), first);
  first->DestroyNow();
  EXPECT_EQ(app->GetCanvasCount(), 1);
  EXPECT_EQ(app->GetCurrentCanvas(), nullptr);
}

TEST_F(ModelAppTest, RemovingTheCurrentCopyBufferModelEmptiesTheBuffer) {
  ModelApp* app = GetModelApp();
  MModel* other = NewModel(app, "other.mod");
  MModel* copied = NewModel(app, "copied.mod");
  app->SetCopyBufferModel(copied);
  copied->GetCopiedModules().Add(other);  // any object stands for a module
  EXPECT_EQ(app->GetNumCopiedModules(), 1);
  // Removing a model that is not the copy source leaves both the buffer and the current model
  // alone.
  app->RemoveModel(other);
  EXPECT_EQ(app->GetCopyBufferModel(), copied);
  EXPECT_EQ(app->GetCurrentModel(), copied);
  app->RemoveModel(copied);
  EXPECT_EQ(app->GetCopyBufferModel(), nullptr);
  EXPECT_EQ(app->GetNumCopiedModules(), 0);
  // RemoveModel takes a model out of the application's list without destroying it, so both are
  // still usable here. The borrowed entry is taken out of the copied modules before the two models
  // are added again.
  copied->GetCopiedModules().Empty();
  app->AddModel(other);
  app->AddModel(copied);
}

TEST_F(ModelAppTest, ClosingAllAsksOnlyWithoutTheSingleModuleFlagAndACancelKeepsTheRest) {
  ModelApp* app = GetModelApp();
  app->OpenCanvas();
  NewModel(app, "a.mod", 1);
  NewModel(app, "b.mod", 1);
  NewModel(app, "c.mod", 1);
  // The first model closes on 1 and the second stays on 0, which ends the round before the third
  // is asked. That makes two questions and two models left, and the closing state is taken back.
  calls_.answers = {1, 0};
  EXPECT_EQ(app->CloseAllModels(), 0);
  EXPECT_EQ(calls_.asked, 2);
  EXPECT_EQ(app->GetModelCount(), 2);
  EXPECT_EQ(app->IsClosing(), 0);
  EXPECT_NE(FindModelApp(), nullptr);

  app->SetSingleModule(1);
  // With the single-module flag the remaining two close unasked, though both are modified, so the
  // count of questions stays at 2.
  EXPECT_EQ(app->CloseAllModels(), 1);
  EXPECT_EQ(calls_.asked, 2);
  EXPECT_EQ(app->GetModelCount(), 0);
}

TEST_F(ModelAppTest, PreparingForALayerTwiceMakesOneSingleModel) {
  // Null options and no display are accepted. The second call finds the single model already there
  // and adds none.
  PrepareModelAppForLayer(nullptr, 0);
  PrepareModelAppForLayer(nullptr, 0);
  ModelApp* app = FindModelApp();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetModelCount(), 1);
  EXPECT_STREQ(app->GetCurrentFile(), "__single.mod");
  EXPECT_EQ(app->GetSingleModel(), app->GetCurrentModel());
  EXPECT_EQ(app->IsSingleModule(), 1);
  // The windows of later work are absent, and asking for them is harmless.
  app->OpenLibrarianWindow();
  app->OpenMainPreferenceWindow();
  app->CloseBatchDriverWindow();
  // The log the consoles show is the application's own.
  ASSERT_NE(app->GetLogger(), nullptr);
  EXPECT_STREQ(app->GetLogger()->GetClassName(), "MLogger");
}

TEST_F(ModelAppTest, TheStatusImagesAreRegisteredOnTheControlColour) {
  GetModelApp();
  MImageContainer* images = MGetImageContainer();
  ASSERT_NE(images, nullptr);
  WUXImage* red = images->GetImage("m_prmred.gif", 1.0, 0);
  ASSERT_NE(red, nullptr);
  // Stops the test before the pixel indices below are used with another width. Index 6 * 12 + 6 is
  // 78, row 6 and column 6, near the middle of the picture, where the red must be unchanged.
  ASSERT_EQ(red->GetXSize(), 12);
  // The corner was cyan in the picture; without a display the control
  // colour is the classic grey.
  EXPECT_EQ(red->GetRedData()[0], 212);
  EXPECT_EQ(red->GetGreenData()[0], 208);
  EXPECT_EQ(red->GetRedData()[6 * 12 + 6], 220);
  EXPECT_EQ(red->GetGreenData()[6 * 12 + 6], 0);
  ASSERT_NE(MGetPortBitmaps(), nullptr);
  ASSERT_NE(MGetPortFont(), nullptr);
}

TEST_F(ModelAppTest, PanelsAreHeldOncePerModuleAndTheLibrarianToggles) {
  ModelApp* app = GetModelApp();
  // The definition is declared before the module that refers to it and is therefore destroyed
  // after it.
  std::unique_ptr<MStaticModule> definition(modeltest::MakeDefinition("(Name String \"Paneled\")\n"));
  auto owned = std::make_unique<MModule>(1, definition.get(), nullptr);
  MModule* module = owned.get();
  // Without a panel link no control panel can be made, and the request returns null.
  EXPECT_EQ(app->OpenModuleControlPanel(module), nullptr);
  static int opened = 0;
  opened = 0;
  const ModelAppPanelLink link = {[](ModelApp*, MModule*) -> XOMEvObject* { return new FakeCanvas(7); },
                                  [](XOMEvObject*) { ++opened; }};
  ModelAppSetPanelLink(&link);
  XOMEvObject* panel = app->OpenModuleControlPanel(module);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(app->OpenModuleControlPanel(module), panel);
  // The link's second function runs on both requests, but its first only once: the second request
  // gets the panel that is already held for the module.
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(app->GetModuleControlPanel(module), panel);
  app->RemoveModuleControlPanel(module);
  EXPECT_EQ(app->GetModuleControlPanel(module), nullptr);
  // The link is a local variable, so it is taken out before it goes out of scope.
  ModelAppSetPanelLink(nullptr);

  struct Librarian : XOMEvObject {
    const char* GetClassName() const override { return "ModuleLibrarian"; }
    int open = 0;
  } librarian;
  // The window entry is an object with open, close and isOpen functions. The application asks
  // isOpen to decide which of the other two to call, so the same request opens the librarian and
  // then closes it.
  app->Librarian().object = &librarian;
  app->Librarian().open = [](XOMEvObject* l) { static_cast<Librarian*>(l)->open = 1; };
  app->Librarian().close = [](XOMEvObject* l) { static_cast<Librarian*>(l)->open = 0; };
  app->Librarian().isOpen = [](XOMEvObject* l) { return static_cast<Librarian*>(l)->open; };
  app->OpenLibrarianWindow();
  EXPECT_EQ(librarian.open, 1);
  app->OpenLibrarianWindow();
  EXPECT_EQ(librarian.open, 0);
  // The librarian lives on the stack, so the entry is emptied before the application is destroyed
  // in TearDown.
  app->Librarian() = MEditorWindow();
}

TEST_F(ModelAppTest, StartingTheEditorOpensACanvasAndOnlyAFreshOneMakesItsModels) {
  static std::vector<std::string> made;
  made.clear();
  // A copy keeps the canvas functions and adds one that records the names of requested models. The
  // name may be null for an unnamed model. The shared link is put back at the end because this
  // copy is local.
  ModelAppCanvasLink link = kLink;
  link.newModel = [](XOMEvObject*, const char* name) { made.push_back(name ? name : "(none)"); };
  ModelAppSetCanvasLink(&link);
  StartModelEditor(nullptr);
  ASSERT_NE(FindModelApp(), nullptr);
  EXPECT_EQ(FindModelApp()->GetCanvasCount(), 1);
  EXPECT_EQ(made, (std::vector<std::string>{"__single.mod", "(none)"}));
  // The application exists by now, so a second start opens another canvas but asks for no further
  // models.
  StartModelEditor(nullptr);
  EXPECT_EQ(FindModelApp()->GetCanvasCount(), 2);
  EXPECT_EQ(made.size(), 2u);
  ModelAppSetCanvasLink(&kLink);
}

TEST_F(ModelAppTest, ExitClosesTheModelsAndThenTheEditorUnlessTheUserKeepsOne) {
  ModelApp* app = GetModelApp();
  app->OpenCanvas();
  NewModel(app, "kept.mod", 1);
  calls_.answers = {0};
  WUXCloseRequestEventStandIn request(app);
  ModelApp::ExitCB(&request);
  EXPECT_EQ(FindModelApp(), app);
  EXPECT_EQ(app->GetModelCount(), 1);
  // The prepared 0 was used up by the first request. This time the question gets the default 1, so
  // the model closes and the application is destroyed, after which app must not be used.
  ModelApp::ExitCB(&request);
  EXPECT_EQ(FindModelApp(), nullptr);
}

TEST_F(ModelAppTest, TheAlgorithmListNamesEachModuleOfTheAllCategories) {
  std::unique_ptr<PTNSubTree> tree(modeltest::ParseText(
      "(MCategory SubTree\n(Name String \"Imagery\")\n(Children SubTree\n"
      "(MCategory SubTree\n(Name String \"All\")\n)\n(MCategory SubTree\n(Name String \"Filters\")\n)\n)\n)\n"));
  // The categories are read before the definitions whose lists name them. Median is under "All"
  // and is listed, while Lone is only under "Filters" and is not.
  MReadTopCategory(tree.get());
  std::unique_ptr<MStaticModule> median(
      modeltest::MakeDefinition("(CategoryList String \"Imagery|All Imagery|Filters\")\n(Name String \"Median\")\n"
                                "(Comment String \"Median filter\")\n"));
  std::unique_ptr<MStaticModule> lone(
      modeltest::MakeDefinition("(CategoryList String \"Imagery|Filters\")\n(Name String \"Lone\")\n"));
  StringList list = GetAlgorithmList();
  ASSERT_EQ(CountStringList(list), 1);
  EXPECT_STREQ(list[0], "Median : Median filter");
  // The caller owns the list and must release it. The categories are process-wide and are
  // destroyed as well, so that later tests do not find them.
  DestroyStringList(list);
  MCategory::DestroyCategories();
}

// Destroys the application and drains the queued events while the display of the base fixture is
// still there.
class WaitWindowTest : public PanelTest {
 protected:
  void TearDown() override {
    if (FindModelApp()) FindModelApp()->DestroyNow();
    Drain();
    PanelTest::TearDown();
  }
};

TEST_F(WaitWindowTest, AFirstStartFromTheViewerShowsTheWaitWindowNearTheViewerOnce) {
  OpenDisplay();
  MRModelerOptions options;
  options.screenX = 50;
  options.screenY = 300;
  // What the user sees while the editor starts: a queued look at the
  // screen runs in the round the wait window gets.
  struct Seen {
    WUXDisplay* display = nullptr;
    int found = 0, x = -1, y = -1;
    std::string text;
  } seen;
  seen.display = display_;
  struct Probe : XOMEvObject {
    const char* GetClassName() const override { return "Probe"; }
  } probe;
  // The wait window is gone by the time the test could look for it after the call, so the callback
  // looks from inside. It captures nothing and reaches seen through its user data. Without a
  // window it returns early and found stays 0.
  probe.AddCallback(
      9999,
      [](XOMEvent* e) {
        auto* s = static_cast<Seen*>(e->GetUserData());
        auto* wait = static_cast<WUXWindow*>(s->display->FindElement("TempW"));
        if (!wait) return;
        s->found = wait->IsShowing();
        s->x = wait->GetXOff();
        s->y = wait->GetYOff();
        if (WUXElement* label = s->display->FindElement("TempW|TempL")) s->text = label->GetText();
      },
      EvNormal, nullptr, &seen);
  // Must be queued before the call below, because the event is handled in the loop that runs while
  // the window is up.
  probe.SendEvent(new MPlainEvent<9999>(&probe));
  PrepareModelAppForLayer(&options, 1, display_);
  EXPECT_EQ(seen.found, 1);
  // At (0, 280) as asked (the centre less 100, 20, not below 0), both moved
  // alike by the window's frame.
  EXPECT_LT(seen.x, 10);
  // The asked x is 50 - 100, raised to 0, and the asked y is 300 - 20 = 280. The frame's shift
  // drops out of the difference.
  EXPECT_EQ(seen.y - seen.x, 280);
  EXPECT_EQ(seen.text, "Initializing modeling core - please wait...");
  Drain();
  EXPECT_EQ(display_->FindElement("TempW"), nullptr);
  // The application already exists, so this start shows no wait window and keeps the single model.
  PrepareModelAppForLayer(&options, 1, display_);
  EXPECT_EQ(display_->FindElement("TempW"), nullptr);
  EXPECT_EQ(FindModelApp()->GetModelCount(), 1);
  EXPECT_EQ(FindModelApp()->GetDisplay(), display_);
}

}  // namespace

}  // namespace modelapp_test

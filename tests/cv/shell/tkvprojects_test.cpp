/*
 * Checks how the application makes, replaces, loads, shows and saves its project, from single
 * calls up to a whole start with a file on the command line. ShellFakes takes the place of the
 * surrounding program and logs what it was asked to do, and the tests compare that log. Load
 * requests travel as events through the dispatcher to the application's request callback, while
 * the startup stages are called directly. The fakes are made before the application in each test,
 * so they are still there when it is destroyed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../wux/recording.h"
#include "base/low/directory.h"
#include "base/low/heap.h"
#include "base/low/impinfo.h"
#include "base/low/nls.h"
#include "base/low/startup.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapmodel/wysiwyg.h"
#include "cv/shell/initmanager.h"
#include "cv/shell/startup.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "shellfakes.h"
#include "testsupport.h"
#include "wux/display.h"

namespace tkvprojects_test {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// Looked up instead of written out, so comparisons follow whatever text the lookup gives.
std::string Unnamed() { return NLSLookup("@unnamedproject:<unnamed project>"); }

// Counts the current-project changes the application announces.
struct ProjectChanges {
  // The counter is static because the callback has no captures. The constructor sets it back to 0,
  // so one watcher at a time makes sense. Immediate delivery means the count is up to date as soon
  // as the call that caused a change returns.
  static inline int count = 0;
  explicit ProjectChanges(TKVApp* app) {
    count = 0;
    app->AddCallback(
        JCurrentProjectChangedEvent::Code, [](XOMEvent*) { ++count; }, EvImmediate, nullptr, nullptr);
  }
};

// Notes when an object is destroyed.
struct DestroyWatch {
  // These pointers are for comparing only, since the objects behind them are gone. Watch does not
  // empty the list; a test clears it first.
  static inline std::vector<XOMEvObject*> gone;
  static void Watch(XOMEvObject* object) {
    object->AddCallback(
        WObjectDestroyEvent::Code, [](XOMEvent* e) { gone.push_back(e->GetSource()); }, EvImmediate, nullptr, nullptr);
  }
};

std::vector<std::string> gTheProject;  // what the script variable was set to

// Follows one project slot through its life: made on demand, set again, replaced, and emptied when
// the project is destroyed from outside. The script variable has to follow each real change.
TEST(TKVAppProjects, ReplacingTheProjectDestroysTheFormerAndRepeatingItDoesNothing) {
  ShellFakes fakes;
  fakes.app.setScriptObjectVariable = [](const char* name, TYRNObject* value) {
    gTheProject.push_back(std::string(name) + "=" + (value ? value->GetNameRef() : "null"));
    return 1;
  };
  gTheProject.clear();
  TKVApp app("Test", 1, gArgv);
  ProjectChanges changes(&app);
  TYRNProject* first = app.GetProject(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNameRef(), Unnamed());
  EXPECT_EQ(first->IsModified(), 0);
  // Asking again gives the same project and announces nothing, so the count stays at 1.
  EXPECT_EQ(app.GetProject(1), first);
  EXPECT_EQ(changes.count, 1);

  // Must do nothing. Treated as a replacement, it would destroy the very project being set.
  app.SetProject(first);
  EXPECT_EQ(changes.count, 1);

  DestroyWatch::gone.clear();
  DestroyWatch::Watch(first);
  // Made without a parent. SetProject hands it to the application, as the parent check below
  // shows.
  auto* second = new TYRNProject(nullptr, "second");
  app.SetProject(second);
  EXPECT_EQ(DestroyWatch::gone, std::vector<XOMEvObject*>{first});
  EXPECT_EQ(changes.count, 2);
  EXPECT_EQ(second->GetParent(), &app);

  // Destroyed elsewhere: the application lets go of it.
  second->DestroyNow();
  EXPECT_EQ(app.GetProject(0), nullptr);
  // Three entries for the whole test: setting the first project a second time added none, and the
  // destruction set the variable to null so that scripts keep no dangling project.
  EXPECT_EQ(gTheProject, (std::vector<std::string>{"theProject=" + Unnamed(), "theProject=second", "theProject=null"}));
}

// No project is made beforehand; opening the first file brings one about. The layer log has one
// entry for each successful opening.
TEST(TKVAppProjects, OpeningAFileAddsItsLayersEachTimeAndAFailureAddsNothing) {
  TempDir dir;
  const std::string a = NativeFile(dir, "a.zyq");
  ShellFakes fakes;
  TKVApp app("Test", 1, gArgv);
  app.OpenFile(a.c_str());
  app.OpenFile(a.c_str());
  testing::internal::CaptureStderr();
  app.OpenFile(dir.file("missing.zyq").c_str());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("does not exist"), std::string::npos);
  EXPECT_EQ(ShellFakes::Logged("layer"),
            (std::vector<std::string>{"layer file 0 kind 1 number 0", "layer file 0 kind 1 number 0"}));
  // Opened twice, the file is still listed once, and the missing file left no entry.
  EXPECT_EQ(TakeList(app.GetProject(0)->GetFileNames()), std::vector<std::string>{a});
}

// The application with its request handler, delivering from the low queue.
// An application that answers action requests, with the shell's fakes.
struct RequestingApp {
  // The dispatcher comes first, since Request depends on it to deliver. The callback is registered
  // with low priority, so a request is not handled inside SendEvent but when the loop runs.
  RequestingApp() {
    WUEnsureDispatcher();
    app.reset(new TKVApp("Test", 1, gArgv));
    SetTKVApp(app.get());
    app->AddCallback(JActionRequestEvent::Code, TKVApp::ActionRequestCB, EvLow, app.get(), nullptr);
  }
  void Request(const char* name, const char* argument) {
    auto* event = new JActionRequestEvent(app.get());
    event->request = name;
    event->SetArgument(argument);
    app->SendEvent(event);
    // Runs the queues down to the low one, where the callback waits. When Request returns, the
    // request has been handled and its effects can be checked at once.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  // Members are destroyed in reverse order, so declaring the fakes before the application keeps
  // them alive until it is gone. Do not swap the two.
  ShellFakes fakes;
  TYRNOwned<TKVApp> app;
};

// Inherits the helper so that test bodies can use app and Request directly, with a new application
// for each test.
struct RequestTest : ::testing::Test, RequestingApp {};

// Loading replaces a current project; without one the request is dropped, whether the path is
// empty or names a file that does not exist.
TEST_F(RequestTest, WithoutAProjectNothingHappens) {
  Request("LoadProject", "");
  Request("LoadProject", "/nowhere/x.gpr");
  EXPECT_EQ(app->GetProject(0), nullptr);
}

TEST_F(RequestTest, AProjectThatCannotBeReadIsReplacedByAnEmptyOne) {
  TempDir dir;
  TYRNProject* former = app->GetProject(1);
  app->GetProject(0)->SetName("kept");
  const std::string broken = dir.file("broken.gpr");
  // Opens like a project file, but its Name entry has neither type nor value, so reading it must
  // fail.
  WriteFile(broken, "(TYRNProject SubTree\n(Name)\n)\n");
  testing::internal::CaptureStderr();
  // Lower case here and mixed case in the other tests: the request's name is matched without
  // regard to case.
  Request("loadproject", broken.c_str());
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("Failed to read project file `" + broken + "'\n"), std::string::npos) << shown;
  ASSERT_NE(app->GetProject(0), nullptr);
  EXPECT_NE(app->GetProject(0), former);
  EXPECT_EQ(app->GetProject(0)->GetNameRef(), Unnamed());
  // The empty project was shown at once.
  EXPECT_EQ(ShellFakes::Logged("view-window"), std::vector<std::string>{"view-window project nomap 1 0"});
}

TEST_F(RequestTest, AMissingProjectFileIsNamedInTheWarningAndAnEmptyProjectFollows) {
  TempDir dir;
  TYRNProject* former = app->GetProject(1);
  const std::string missing = dir.file("missing.gpr");
  testing::internal::CaptureStderr();
  Request("LoadProject", missing.c_str());
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("Failed to read project file `" + missing + "'\n"), std::string::npos) << shown;
  EXPECT_NE(app->GetProject(0), former);
  // Made beside the project it replaces, it may carry a number after the
  // name; it is unnamed all the same.
  EXPECT_EQ(IsNamedProject(app->GetProject(0)->GetNameRef()), 0) << app->GetProject(0)->GetNameRef();
}

TEST_F(RequestTest, AProjectFileIsLoadedAndOtherRequestsAreIgnored) {
  TempDir dir;
  const std::string saved = dir.file("saved.gpr");
  // Saves a fresh project to have a valid file to load. Saving must answer 1, or the rest of the
  // test would prove nothing.
  ASSERT_EQ(app->GetProject(1)->SaveProject(saved.c_str()), 1);
  Request("Unknown", "text");
  Request("LoadProject", saved.c_str());
  // A loaded project takes the path of its file as its name. Unlike the empty project after a
  // failure, it causes no view window to be logged.
  EXPECT_EQ(app->GetProject(0)->GetNameRef(), saved);
  EXPECT_TRUE(ShellFakes::Logged("view-window").empty());
}

// The file is named in capitals to check the extension in any case. The other cases put options
// before the file, give the bare extension without a name, give another extension, and give no
// argument.
TEST(TKVAppStages, AProjectOnTheCommandLineIsLoadedByItsExtensionInAnyCase) {
  TempDir dir;
  const std::string saved = dir.file("SAVED.GPR");
  {
    ShellFakes fakes;
    TKVApp writer("Test", 1, gArgv);
    ASSERT_EQ(writer.GetProject(1)->SaveProject(saved.c_str()), 1);
  }
  struct Case {
    std::vector<std::string> args;
    bool loaded;
  } cases[] = {
      {{saved}, true}, {{"-debug", "1", saved}, true}, {{".gpr"}, false}, {{dir.file("saved.zyq")}, false}, {{}, false},
  };
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      std::vector<char*> argv{gProgram};
      for (const std::string& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      // The count leaves out the closing null. The application below is made with gArgv, which
      // holds no file, so a loaded project can only stem from the command line given here.
      IMPInit("centrix", IMP_FLAG_NOCONSOLE | IMP_FLAG_QUIETPRM, static_cast<int>(argv.size()) - 1, argv.data());
      ShellFakes fakes;
      TKVApp app("Test", 1, gArgv);
      SetTKVApp(&app);
      // Keeps messages of the stage out of the test's output; the text is thrown away.
      testing::internal::CaptureStderr();
      AttemptProjectLoadStage(&app);
      testing::internal::GetCapturedStderr();
      TYRNProject* project = app.GetProject(0);
      EXPECT_EQ(project != nullptr, c.loaded);
      if (project) {
        EXPECT_EQ(project->GetNameRef(), saved);
      }
    });
  }
}

// Serving the web changes the showing, not the making: the project has to exist in both cases, but
// the view window is logged in the first alone.
TEST(TKVAppStages, TheProjectIsMadeOnceAndShownUnlessServingTheWeb) {
  struct Case {
    const char* arg;
    std::vector<std::string> windows;
  } cases[] = {
      {"-nodebug", {"view-window project nomap 0 0"}},
      {"-WebServer", {}},
  };
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      // A writable copy, as argv entries are char*. The longer argument has ten characters, so 32
      // bytes are ample.
      char arg[32];
      snprintf(arg, sizeof arg, "%s", c.arg);
      char* argv[] = {gProgram, arg, nullptr};
      IMPInit("centrix", IMP_FLAG_NOCONSOLE | IMP_FLAG_QUIETPRM, 2, argv);
      ShellFakes fakes;
      TKVApp::SetShowTreeList(0);
      TKVApp app("Test", 2, argv);
      BuildProjectStage(&app);
      TYRNProject* made = app.GetProject(0);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->IsModified(), 0);
      // The second run must find the project and keep it. A new one would throw away what the
      // first already holds.
      BuildProjectStage(&app);
      EXPECT_EQ(app.GetProject(0), made);
      BuildInitialViewStage(&app);
      EXPECT_EQ(ShellFakes::Logged("view-window"), c.windows);
    });
  }
}

// Leaving the program asks first when the project was modified: No ends
// it at once, Yes saves a project that has a file and then ends it, and Yes
// on a project that never had a file says so and leaves the program
// running. An unmodified project ends it without a question.
struct ExitCase {
  // The first line is the situation before leaving, the last the expected outcome: whether the
  // question came, whether the warning about the missing file came, and whether shutdown was
  // requested.
  bool modified, named;
  int answer;  // the question's answer: 1 Yes, 0 No
  bool asked, warned, ends;
};

std::vector<std::string> gShown;
int gAnswer = 0;

// Answers in place of a real dialog, which would wait for a person. Title and lines are joined
// with bars, so an empty line shows up as two bars in a row. The list of lines ends with a null
// and may itself be null.
int RecordDialog(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  gShown.push_back(title ? title : "");
  for (int i = 0; lines && lines[i]; ++i) gShown.back() += std::string("|") + lines[i];
  return gAnswer;
}

TEST(TKVAppExit, AModifiedProjectIsOfferedForSavingBeforeTheProgramEnds) {
  // In the first case the answer is Yes but must have no effect, since an unmodified project is
  // never asked about.
  const ExitCase cases[] = {
      {false, false, 1, false, false, true},
      {true, false, 0, true, false, true},
      {true, true, 1, true, false, true},
      {true, false, 1, true, true, false},
  };
  for (const ExitCase& c : cases) {
    WUEnsureDispatcher();
    WUXDisplay* display = MakeDisplay("Screen", 800, 600);
    WUXDialogShower former = WUXSetDialogShower(RecordDialog);
    gShown.clear();
    gAnswer = c.answer;
    TempDir dir;
    const std::string saved = dir.file("saved.gpr");
    {
      ShellFakes fakes;
      TKVApp app("Test", 1, gArgv);
      static int shutdowns;
      shutdowns = 0;
      app.AddCallback(
          JActionRequestEvent::Code,
          [](XOMEvent* e) {
            // Adds 1 for a shutdown request and 0 for any other, so unrelated requests do not
            // disturb the count. It is delivered immediately and thus complete when
            // AskSaveBeforeExit returns.
            shutdowns += std::string(static_cast<JActionRequestEvent*>(e)->request) == "StartShutdown";
          },
          EvImmediate, nullptr, nullptr);
      TYRNProject* project = app.GetProject(1);
      if (c.named) project->SetName(saved.c_str(), nullptr);
      SetModifiedAndNotify(project, c.modified);
      testing::internal::CaptureStderr();
      app.AskSaveBeforeExit();
      const std::string warning = testing::internal::GetCapturedStderr();
      const std::string what = "modified " + std::to_string(c.modified) + " named " + std::to_string(c.named) +
                               " answer " + std::to_string(c.answer);
      ASSERT_EQ(gShown.size(), c.asked ? 1u : 0u) << what;
      if (c.asked) {
        EXPECT_EQ(gShown[0], "Save and Exit||You have modified your project:||" + std::string(project->GetNameRef()) +
                                 "||Do you want to save it before exiting ?")
            << what;
      }
      EXPECT_EQ(warning.find("The project has no file yet and cannot be saved on exit.") != std::string::npos, c.warned)
          << what;
      EXPECT_EQ(shutdowns, c.ends ? 1 : 0) << what;
      // Written in one case alone: a named project answered with Yes. In the others the file must
      // not exist or must be empty.
      EXPECT_EQ(ReadFile(saved).empty(), !(c.named && c.answer == 1)) << what;
    }
    WUXSetDialogShower(former);
    display->DestroyNow();
  }
}

// The program's shell with stand-ins for the later pieces, started as
// "brisel sample.zyq": the stages run, the file is shown, and a posted
// shutdown ends the run with the preferences written.
TEST(BriselMilestone, OpensTheFileOfTheCommandLineAndShutsDownWhenAsked) {
  TempDir work;
  const std::string sample = NativeFile(work, "sample.zyq");
  const std::string home = work.file("home");
  IMPMkDirectory(home.c_str());
  // Runs in the child process of EXPECT_EXIT, and the exit code tells how far it got: 90 no
  // working directory, 4 no application or project, 5 an unexpected log, file state or trace, 3 a
  // shutdown request that did not end the program. Success is 0, which comes from the shutdown
  // itself.
  auto run = [&] {
    if (chdir(work.path().c_str()) != 0) _exit(90);
    ScopedEnv user("ZYQUSER", home.c_str());
    WUEnsureDispatcher();
    WPrefLoad("brisel", 1, nullptr);
    static ShellFakes fakes;
    fakes.app.updateCheck = [](WUXDisplay*, const char*, const char* release, int word, int period) {
      ShellFakes::log.push_back(std::string("update ") + release + " " + std::to_string(word) + " " +
                                std::to_string(period));
      return 1;
    };
    // Static and writable, because argv points into it and must stay valid for as long as the
    // program runs.
    static std::string path = sample;
    static char* argv[] = {gProgram, &path[0], nullptr};
    static BriselArgs frame{2, argv};
    TraceCapture trace(1);
    CreateInitManager(&frame)->Start();
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    TKVApp* app = GetTKVApp();
    if (!app || !app->GetProject(0)) {
      fprintf(stderr, "%s", trace.text().c_str());
      _exit(4);
    }
    FMFileManager* manager = app->GetProject(0)->GetFileManager();
    // The order counts: the layer is added and made selectable before the window is shown, and the
    // update check comes last.
    const std::vector<std::string> expected{"layer file 0 kind 1 number 0", "selectable 0",
                                            "view-window project nomap 1 0", "update V9.1.0 0 60"};
    std::vector<std::string> seen;
    // Lines that begin with "startup" are left out of the comparison, so only the steps listed
    // above are held to an exact order.
    for (const std::string& line : ShellFakes::log)
      if (line.rfind("startup", 0) != 0) seen.push_back(line);
    if (seen != expected || manager->FindFileIdByName(path.c_str()) != 0 || manager->GetOpenMode(0) != 2 ||
        trace.text().find("All functions executed in init sequence.") == std::string::npos) {
      for (const std::string& line : seen) fprintf(stderr, "%s\n", line.c_str());
      _exit(5);
    }
    auto* event = new JActionRequestEvent(app);
    event->request = "StartShutdown";
    app->SendEvent(event);
    // Not expected to return. The shutdown ends the process from inside this loop, and the line
    // after it reports a failure.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    _exit(3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  // The parent looks at the files the child left behind. Preferences may land in the working
  // directory or in the user's folder; one of the two must have content.
  EXPECT_TRUE(!ReadFile(work.file("brisel.prf")).empty() || !ReadFile(home + "/brisel.prf").empty());
}

}  // namespace

// A project file names its maps before any map was made in the process:
// the map model's start-up lets them come back as maps, which the project
// reaches through the map model's links.
TEST(TKVAppMapModel, MapsOfAProjectFileComeBackBeforeAnyMapWasMade) {
  // A fresh process is what makes "before any map" true, as earlier tests could have made one.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string saved = dir.file("maps.gpr");
    WriteFile(saved,
              "(TYRNProject SubTree\n  (Name String \"maps.gpr\")\n"
              "  (InstanceInfo SubTree\n    (Version String \"V9.1.0\")\n  )\n"
              "  (TYRNMap SubTree\n    (Name String \"First\")\n"
              "    (InstanceInfo SubTree\n      (Description String \"Roads\")\n"
              "      (PaperSizeX Double 100.0)\n      (PaperSizeY Double 50.0)\n"
              "      (DefaultScale Double 5000)\n      (UserVisible Integer 1)\n    )\n  )\n)\n");
    RequestingApp request;
    TYRNSetProjectHooks(nullptr);  // the map model's own, not the fakes'
    TKVAppInstallMapModel();
    request.app->GetProject(1);  // a request needs a project to replace
    request.Request("LoadProject", saved.c_str());
    TYRNProject* project = request.app->GetProject(0);
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->GetMaps().GetCount(), 1);
    // The dynamic cast is the real check: it gives null if the entry came back as a plain object
    // instead of a map.
    auto* map = dynamic_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]));
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetNameRef(), "First");
    // Looks the map up by its own number through the installed links. Being the project's one map,
    // it is also the current one.
    EXPECT_EQ(project->FindMapBySerial(map->GetUniqueId()), map);
    EXPECT_EQ(project->GetCurrentMap(), map);
  });
}

// Drawing settings saved without a scale mode come back with the saved
// level and the scale mode off, as the project's own settings.
TEST(TKVAppMapModel, SavedDrawingSettingsComeBackAsTheProjectsOwn) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string saved = dir.file("settings.gpr");
    // Holds a level of 17 and no scale mode, so the mode checked below has to come from the
    // reading side.
    WriteFile(saved,
              "(TYRNProject SubTree\n  (Name String \"settings.gpr\")\n"
              "  (InstanceInfo SubTree\n    (Version String \"V9.1.0\")\n  )\n"
              "  (TYRNWysiwyg SubTree\n    (Name String \"Wysiwyg\")\n"
              "    (InstanceInfo SubTree\n      (WysiwygLevel Integer 17)\n    )\n  )\n)\n");
    RequestingApp request;
    TYRNSetProjectHooks(nullptr);
    TKVAppInstallMapModel();
    request.app->GetProject(1);
    request.Request("LoadProject", saved.c_str());
    TYRNProject* project = request.app->GetProject(0);
    ASSERT_NE(project, nullptr);
    TYRNWysiwyg* settings = project->GetWysiwyg();
    ASSERT_NE(settings, nullptr);
    // The settings must be the project's own child of that name, not a second set of defaults kept
    // beside the loaded one.
    EXPECT_EQ(project->GetNamedChild("Wysiwyg"), settings);
    EXPECT_EQ(settings->GetLevel(), 17);
    EXPECT_EQ(settings->GetMode(), TYRNWysiwyg::ModeOff);
    EXPECT_EQ(settings->GetScaleMode(), 0);
  });
}

}  // namespace tkvprojects_test

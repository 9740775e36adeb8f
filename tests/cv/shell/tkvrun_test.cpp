/*
 * Checks how a TKVApp acts on its arguments and which toolbar file it picks. The command-line
 * tests build an argument array, construct an app on it, let ProcessCommandLine or Run work, and
 * compare the project's files, the captured warnings and the lines ShellFakes logged. Some
 * settings, such as the temporary-file flag and the reopening of the last project, outlive an app,
 * so the tests set them first and put them back afterwards. The toolbar checks run in a process of
 * their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/impinfo.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "mapmodel/fmtestsupport.h"
#include "shellfakes.h"
#include "testsupport.h"

namespace tkvrun_test {

namespace {

char gProgram[] = "brisel";
// Passed with a count of 1: the closing null is not counted, here and in the arrays below.
char* gArgv[] = {gProgram, nullptr};

// The paths of the current project's files; none without a project.
std::vector<std::string> OpenedFiles(TKVApp& app) {
  TYRNProject* project = app.GetProject(0);
  return project ? TakeList(project->GetFileNames()) : std::vector<std::string>{};
}

void ToolbarFiles() {
  TempDir user, home, other;
  ScopedEnv userHome("ZYQUSER", user.path().c_str());
  ScopedEnv zyqHome("ZYQHOME", home.path().c_str());
  // Nothing is written to this third directory, so the group and master settings of the machine
  // cannot supply a toolbar file.
  ScopedEnv group("ZYQGROUP", other.path().c_str());
  ScopedEnv master("ZYQMASTER", other.path().c_str());
  IMPMkDirectory(home.file("etc").c_str());
  WriteFile(home.file("etc/toolbars.cfg"), "installed\n");
  WriteFile(home.file("kept.cfg"), "kept\n");
  const std::string own = user.file("toolbars.prf");
  TKVApp app("Test", 1, gArgv);

  struct Case {
    const char* set;  // path given to SetToolbarConfigFile
    bool userFile;
    // What the setter returns ("" for null), then the answers of GetToolbarConfigFile for 1 and 0.
    // In the last row kept.cfg is still returned, but the user's own file is the one to read.
    std::string kept, reading, writing;
  } cases[] = {
      {"kept", false, home.file("kept.cfg"), home.file("kept.cfg"), own},
      {"missing", false, "", home.file("etc/toolbars.cfg"), own},
      {"blank", false, "", home.file("etc/toolbars.cfg"), own},
      {"kept", true, home.file("kept.cfg"), own, own},
  };
  // One app takes all the rows, so a refused path must also drop the file kept before: after
  // "kept", the "missing" row expects the installed file again.
  for (const Case& c : cases) {
    const std::string path = std::string(c.set) == "kept"      ? home.file("kept.cfg")
                             : std::string(c.set) == "missing" ? home.file("missing.cfg")
                                                               : std::string("  ");
    if (c.userFile)
      WriteFile(own, "mine\n");
    else
      std::remove(own.c_str());
    const char* kept = app.SetToolbarConfigFile(path.c_str());
    EXPECT_EQ(kept ? kept : "", c.kept) << c.set;
    EXPECT_EQ(TakeText(app.GetToolbarConfigFile(1)), c.reading) << c.set;
    EXPECT_EQ(TakeText(app.GetToolbarConfigFile(0)), c.writing) << c.set;
  }
  // "-b" with a missing file clears even the file set at start.
  app.SetToolbarConfigFile(home.file("kept.cfg").c_str());
  // The last row left the user's file on disk, and it would win over the installed file expected
  // below.
  std::remove(own.c_str());
  const std::string missing = home.file("nowhere.cfg");
  char b[] = "-b";
  char* argv[] = {gProgram, b, const_cast<char*>(missing.c_str()), nullptr};
  app.ProcessCommandLine(3, argv);
  // Without an argument only the file that was set is reported, so null here; with 1 the search
  // falls back to the installation's file.
  EXPECT_EQ(app.GetToolbarConfigFile(), nullptr);
  EXPECT_EQ(TakeText(app.GetToolbarConfigFile(1)), home.file("etc/toolbars.cfg"));
}

TEST(TKVAppCommandLine, OpensWhatTheSwitchesAndALoneFileAsk) {
  TempDir dir;
  const std::string a = NativeFile(dir, "a.zyq"), b = NativeFile(dir, "b.zyq");
  const std::string project = dir.file("X.GPR");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> opened;
    // The flag after the run: it starts at 1 and "-keep" turns it to 0.
    int tempFilesDeleted;
    std::vector<std::string> servers;
    std::string unopened = "";  // the files the warning names
  } cases[] = {
      {{a}, {a}, 1, {}},
      // Only a lone file opens: the user is told which were not.
      {{a, b}, {}, 1, {}, a + ", " + b},
      {{"-f", a, "-F", b}, {a, b}, 1, {}},
      {{project}, {}, 1, {}},
      // "-keep" is the value of "-f": neither opened nor in effect; the
      // file after it is not a lone argument.
      {{"-f", "-keep", a}, {}, 1, {}},
      {{"-keep"}, {}, 0, {}},
      {{"-webserver", "0"}, {}, 1, {"webserver 1450"}},
      // A value that is not a port is examined as an argument of its own.
      {{"-webserver", "-keep"}, {}, 0, {"webserver 1450"}},
      {{"-webserver", "8080", "-keep"}, {}, 0, {"webserver 8080"}},
      {{"-script", a}, {}, 1, {}},
      {{a, "-f"}, {}, 1, {}, a},
      {{"-consolex"}, {}, 1, {}},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    ShellFakes fakes;
    // The flag belongs to the process, so a "-keep" row would otherwise leave its 0 to the next
    // row.
    SetDeleteTempFiles(1);
    // The pointers lead into the strings of the table, which outlives the app of each row.
    std::vector<char*> argv{gProgram};
    for (const std::string& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // For two files the array holds four entries with the null, so the count given is 3.
    TKVApp app("Test", static_cast<int>(argv.size()) - 1, argv.data());
    // Without a display a warning's text goes to the standard error.
    testing::internal::CaptureStderr();
    app.ProcessCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
    const std::string told = testing::internal::GetCapturedStderr();
    if (c.unopened.empty())
      EXPECT_EQ(told.find("not opened"), std::string::npos) << what << told;
    else
      EXPECT_NE(told.find("Files not opened: " + c.unopened + "\nA file is opened when it is named alone"),
                std::string::npos)
          << what << told;
    EXPECT_EQ(OpenedFiles(app), c.opened) << what;
    EXPECT_EQ(GetDeleteTempFiles(), c.tempFilesDeleted) << what;
    EXPECT_EQ(ShellFakes::Logged("webserver"), c.servers) << what;
    // Every opened file became a layer of kind 1, number 0, not selectable.
    std::vector<std::string> layers;
    for (size_t id = 0; id < c.opened.size(); ++id)
      layers.insert(layers.end(), {"layer file " + std::to_string(id) + " kind 1 number 0", "selectable 0"});
    // The two sorts of line are gathered separately and sorted, so their order is not compared
    // here; the test of Run compares it.
    std::vector<std::string> seen = ShellFakes::Logged("layer");
    for (const std::string& line : ShellFakes::Logged("selectable")) seen.push_back(line);
    std::sort(seen.begin(), seen.end());
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(seen, layers) << what;
  }
  SetDeleteTempFiles(1);
}

TEST(TKVAppCommandLine, AWebServerThatFailsIsReportedAfterTheMessageCentreOpens) {
  ShellFakes fakes;
  ShellFakes::serverFailure = "port taken";
  int opened = 0;
  // A lambda without captures can reach a static but not the local count. The pointer is set anew
  // on the next line because a static's initializer runs only once.
  static int* counter = nullptr;
  counter = &opened;
  ScopedAction centre("OpenMessageCentre", [](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* {
    ++*counter;
    return nullptr;
  });
  Warnings warnings;
  char webserver[] = "-webserver";
  char* argv[] = {gProgram, webserver, nullptr};
  TKVApp app("Test", 2, argv);
  IMPSetErrno(0);
  app.ProcessCommandLine(2, argv);
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("port taken"), std::string::npos) << warnings.seen[0];
  // The attempt is logged although the server fails, with the port used when none is given.
  EXPECT_EQ(ShellFakes::Logged("webserver"), (std::vector<std::string>{"webserver 1450"}));
}

// The viewer's view, to which the opened file is zoomed.
struct ViewerView : TYRNObject {
  ViewerView() : TYRNObject(nullptr, "View") {}
  // The object bears the view's class name but is only a TYRNObject, so nothing may use it as a
  // real view.
  const char* GetClassName() const override { return "TYRNWUXView"; }
};

TEST(TKVAppCommandLine, RunOpensZoomsOutThenRunsTheStartupCommands) {
  TempDir dir;
  const std::string a = NativeFile(dir, "a.zyq");
  ShellFakes fakes;
  static ViewerView view;
  // Null until a project exists, so the view can be zoomed only once the file has brought one.
  fakes.app.activeView = [](TKVApp* app) -> TYRNObject* { return app->GetProject(0) ? &view : nullptr; };
  fakes.app.zoomToAreaOverview = [](TYRNObject* zoomed) {
    ShellFakes::log.push_back(zoomed == &view ? "zoom view" : "zoom other");
  };
  char* argv[] = {gProgram, const_cast<char*>(a.c_str()), nullptr};
  TKVApp app("Test", 2, argv);
  EXPECT_EQ(app.Run(), 0);
  // The whole log is compared, so an extra line or another order fails too.
  EXPECT_EQ(ShellFakes::log, (std::vector<std::string>{"layer file 0 kind 1 number 0", "selectable 0", "zoom view",
                                                       "startup-commands"}));
}

TEST(TKVAppCommandLine, ReopensTheMostRecentProjectOnlyWithoutAFile) {
  TempDir dir;
  const std::string a = NativeFile(dir, "a.zyq");
  const std::string saved = dir.file("recent.gpr");
  ShellFakes fakes;
  {
    TKVApp writer("Test", 1, gArgv);
    // Asked with 1, an app that has opened nothing still gives a project to save.
    ASSERT_EQ(writer.GetProject(1)->SaveProject(saved.c_str()), 1);
  }
  ShellFakes::recent = saved;
  const int former = TKVApp::GetReopenPreviousProject();
  TKVApp::SetReopenPreviousProject(1);
  {
    TKVApp app("Test", 1, gArgv);
    SetTKVApp(&app);
    app.ProcessCommandLine(1, gArgv);
    ASSERT_NE(app.GetProject(0), nullptr);
    EXPECT_EQ(std::string(app.GetProject(0)->GetNameRef()), saved);
  }
  {
    char* argv[] = {gProgram, const_cast<char*>(a.c_str()), nullptr};
    TKVApp app("Test", 2, argv);
    SetTKVApp(&app);
    app.ProcessCommandLine(2, argv);
    // Reopening is still on and the recent project still set, yet the file named must be the only
    // one opened.
    EXPECT_EQ(OpenedFiles(app), std::vector<std::string>{a});
  }
  TKVApp::SetReopenPreviousProject(former);
}

// ToolbarFiles sets the home variables itself, which would come too late in a process where an
// earlier test's app had read the tree.
TEST(TKVAppToolbars, TheUserFileThenTheKeptOneThenTheInstallations) {
  // The home tree is read once per process.
  IN_FRESH_PROCESS(ToolbarFiles);
}
}  // namespace

}  // namespace tkvrun_test

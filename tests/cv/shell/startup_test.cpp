#include "cv/shell/startup.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../../base/gdbfrmts/abg/gridwriter.h"
#include "../../gdbfrmtsdyn/top/topwriter.h"
#include "base/low/environment.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "cv/shell/initmanager.h"
#include "cv/shell/usage.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "loopback.h"
#include "printserver.h"
#include "testsupport.h"

// After the test framework, whose names Xlib's macros would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "xtestclick.h"

namespace startup_test {

namespace {

std::vector<std::string> Satisfied(const std::string& trace) {
  std::vector<std::string> names;
  const std::string prefix = "InitManager satisfied dependency ";
  for (const std::string& line : TextLines(trace))
    if (line.rfind(prefix, 0) == 0) names.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
  return names;
}

TEST(BriselStartup, TheElevenStagesRunInOrder) {
  IN_FRESH_PROCESS([] {
    WUEnsureDispatcher();
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    static BriselArgs frame{1, argv};
    TraceCapture trace(1);
    CreateInitManager(&frame)->Start();
    EXPECT_EQ(gpoDispatcher->DispatchLoop(EvAllButLowest), 0);
    EXPECT_EQ(
        Satisfied(trace.text()),
        (std::vector<std::string>{"MainInitialization", "DisplaySplashScreen", "CreateTKVApp", "TKVAppInitialization",
                                  "FontInitialization", "SurroundInitialization", "RunTKVApp", "AttemptProjectLoad",
                                  "BuildProject", "BuildInitialView", "CheckForUpdate"}));
    EXPECT_NE(trace.text().find("All functions executed in init sequence."), std::string::npos);
  });
}

std::string Home() {
  char path[4096] = "$ZYQHOME";
  IMPPathExpand(path, sizeof path);
  return path;
}

TEST(BriselStartup, HomeFromTheVersionedVariableThenThePlainOneThenTheRegistry) {
  struct Case {
    const char* versioned;
    const char* plain;
    const char* registry;  // env/BRISELHOME_V91 under the program's key
    const char* home;      // null: the runtime's own home
  } cases[] = {
      {"/v91", "/plain", "/reg", "/v91"},
      {nullptr, "/plain", nullptr, "/plain"},
      // The versioned name is looked up everywhere before the plain one.
      {nullptr, "/plain", "/reg", "/reg"},
      {nullptr, nullptr, "/reg", "/reg"},
      {nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      TempDir registry;
      ScopedEnv store("ZYQ_REGISTRY_DIR", registry.path().c_str());
      ScopedEnv versioned("BRISELHOME_V91", c.versioned);
      ScopedEnv plain("BRISELHOME", c.plain);
      ScopedEnv zyqhome("ZYQHOME", nullptr);
      if (c.registry) {
        ASSERT_EQ(IMPSetRegistry("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZYQGroup\\BriselV91\\env\\BRISELHOME_V91", c.registry),
                  1);
      }
      SetupProgramHome();
      const std::string home = Home();
      if (c.home) {
        EXPECT_EQ(home, c.home);
      } else {
        EXPECT_EQ(home.substr(home.size() - 6), "/share");
      }
      // Every variable falls back to the program's own key.
      EXPECT_EQ(ProgramRegistryWrite("env\\SOMETHING", "set"), 1);
      EXPECT_STREQ(IMPGetEnv("SOMETHING"), "set");
    });
  }
}

TEST(BriselStartup, ParameterFileIsCentrixWhateverTheOptionSaid) {
  struct Case {
    const char* preset;  // ZYQ_PRMPRM before start
    const char* expected;
  } cases[] = {{nullptr, "CENTRIX.PRM"}, {"other.prm", "CENTRIX.PRM"}, {"centrix.prm", "centrix.prm"}};
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      TempDir work;
      ScopedEnv group("ZYQGROUP", ZYQ_TEST_SHARE);
      ScopedEnv preset("ZYQ_PRMPRM", c.preset);
      ASSERT_EQ(chdir(work.path().c_str()), 0);
      static char program[] = "brisel", option[] = "-prmprm", value[] = "mine.prm";
      char* argv[] = {program, option, value, nullptr};
      PrepareParameterFile(3, argv);
      EXPECT_STREQ(getenv("ZYQ_PRMPRM"), c.expected);
      EXPECT_EQ(ReadFile(work.file(c.expected)), ReadFile(std::string(ZYQ_TEST_SHARE) + "/pro/PRM.PRM"));
      EXPECT_FALSE(ReadFile(work.file(c.expected)).empty());
      EXPECT_EQ(IMPGetInfo()->prmOpen, 1);
      EXPECT_NE(access(work.file("mine.prm").c_str(), F_OK), 0);
    });
  }
}

TEST(BriselStartup, AppPumpSleepsItsWaitThroughTheSleepHook) {
  static std::vector<int> slept;
  USleepHook former = InstallUSleepHook([](int micros) { slept.push_back(micros); });
  EXPECT_EQ(AppDispatchFunction(30), 0);
  EXPECT_EQ(AppDispatchFunction(0), 0);
  InstallUSleepHook(former);
  EXPECT_EQ(slept, (std::vector<int>{30000}));
}

// A file the exiting child writes to, read by the test afterwards.
std::string gLog;
void Note(const char* text) {
  FILE* f = fopen(gLog.c_str(), "a");
  fputs(text, f);
  fclose(f);
}

class Target : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "Target"; }
};

TEST(BriselShutdown, TwiceAlsoFromADrainedCallbackEndsOnceWithStatusZero) {
  TempDir dir;
  gLog = dir.file("log");
  auto shutdownTwice = [] {
    WUEnsureDispatcher();
    static BriselArgs frame{0, nullptr};
    CreateInitManager(&frame);
    RegisterInitManagerExit();
    IMPAtExit([] { Note(GetInitManager() ? "exit:manager-alive\n" : "exit:manager-gone\n"); });
    auto* target = new Target;
    target->AddCallback(
        WRecomputeEvent::Code, [](XOMEvent*) { Note(HShutdown() ? "inner:1\n" : "inner:0\n"); }, EvNormal, nullptr,
        nullptr);
    target->SendEvent(new WRecomputeEvent);
    HShutdown();
    Note("returned\n");
  };
  EXPECT_EXIT(shutdownTwice(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(gLog), "inner:1\nexit:manager-alive\n");
}

// Ended while it starts, the program runs none of the stages still
// pending: they would find the application gone.
TEST(BriselShutdown, AStartUpCutShortRunsNoFurtherStage) {
  TempDir dir;
  gLog = dir.file("log");
  auto endDuringStartUp = [] {
    WUEnsureDispatcher();
    // The program's own stages are pending too; none of them may run.
    InitManager* manager = CreateInitManager(nullptr);
    manager->AddStep(nullptr, "Pending", nullptr, [](void*) { Note("stage ran\n"); });
    manager->Start();
    HShutdown();
  };
  EXPECT_EXIT(endDuringStartUp(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(gLog), "");
}

// Something that never runs dry (here an event that sends itself again at
// once) cannot hold the shutdown's drain: the program still ends.
TEST(BriselShutdown, AnEndlessSourceOfEventsCannotHoldTheEnd) {
  auto endWhileBusy = [] {
    // A drain that never ends is ended here, as a failure.
    alarm(20);
    WUEnsureDispatcher();
    static Target* target = new Target;
    // The event still queued at the end goes with the dispatcher.
    IMPAtExit([] { XOMGetDispatcher()->DestroyObjectsEvents(target); });
    target->AddCallback(
        WRecomputeEvent::Code, [](XOMEvent*) { target->SendEvent(new WRecomputeEvent); }, EvNormal, nullptr, nullptr);
    target->SendEvent(new WRecomputeEvent);
    HShutdown();
  };
  EXPECT_EXIT(endWhileBusy(), ::testing::ExitedWithCode(0), "");
}

TEST(BriselShutdown, ASignalShutsDownInTheNextRound) {
  EXPECT_EXIT(
      {
        WUEnsureDispatcher();
        RequestShutdown();
        AppDispatchFunction(0);
        _exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

void Raise(XOMEvent* event) {
  IMPError(event->GetCode() == WRecomputeEvent::Code ? 18 : 5, IMP_ERROR, "broken on purpose");
}

// The main loop shows a trapped error and goes on: the later event still
// arrives.
TEST(BriselShutdown, MainLoopShowsTrappedErrorsAndGoesOn) {
  struct Case {
    int firstCode;
    const char* shown;
  } cases[] = {{WRepaintEvent::Code, "Trapped IMP Error\n\n[^\n]*broken on purpose"},
               {WRecomputeEvent::Code, "An operation has been aborted due to a lack of\nmemory."}};
  for (const Case& c : cases) {
    auto loop = [&] {
      WUEnsureDispatcher();
      auto* target = new Target;
      target->AddCallback(c.firstCode, Raise, EvNormal, nullptr, nullptr);
      target->AddCallback(
          WResizeEvent::Code, [](XOMEvent*) { _exit(0); }, EvLow, nullptr, nullptr);
      if (c.firstCode == WRepaintEvent::Code) {
        target->SendEvent(new WRepaintEvent);
      } else {
        target->SendEvent(new WRecomputeEvent);
      }
      target->SendEvent(new WResizeEvent);
      WUDispatchEvents(EvForever);
    };
    EXPECT_EXIT(loop(), ::testing::ExitedWithCode(0), c.shown);
  }
}

// The program itself, as a user starts it without a display: the stages,
// the completion line, and Ctrl-C ending it with status 0.
TEST(BriselProgram, RunsHeadlessToIdleAndEndsOnInterrupt) {
  TempDir work;
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    if (chdir(work.path().c_str()) != 0) _exit(90);
    unsetenv("DISPLAY");
    // What the program keeps for its user goes to the test's folder, never
    // into the account running the tests.
    setenv("ZYQUSER", work.path().c_str(), 1);
    setenv("ZYQGROUP", ZYQ_TEST_SHARE, 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(BRISEL_PROGRAM, "brisel", "-debug", "1", static_cast<char*>(nullptr));
    _exit(91);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  bool idle = false;
  while (!idle) {
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    idle = text.find("All functions executed in init sequence.") != std::string::npos;
  }
  kill(pid, SIGINT);
  while (read(out[0], buffer, sizeof buffer) > 0) {
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(idle) << text;
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_NE(text.find("brisel: DISPLAY is not set; running without a window system.\n"), std::string::npos);
  const std::vector<std::string> stages = Satisfied(text.substr(text.find("InitManager")));
  EXPECT_EQ(stages.size(), 11u) << text;
  EXPECT_EQ(ReadFile(work.file("CENTRIX.PRM")), ReadFile(std::string(ZYQ_TEST_SHARE) + "/pro/PRM.PRM"));
}

// Asked for its options, the program prints them and ends at once with
// success: no window, no display needed, nothing written for the user.
TEST(BriselProgram, HelpPrintsTheOptionsAndEndsWithoutAWindow) {
  for (const char* ask : {"--help", "-h"}) {
    SCOPED_TRACE(ask);
    TempDir work;
    const std::string out = work.file("out"), err = work.file("err");
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(work.path().c_str()) != 0) _exit(90);
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(92);
      unsetenv("DISPLAY");
      setenv("HOME", work.path().c_str(), 1);
      setenv("ZYQUSER", work.path().c_str(), 1);
      setenv("ZYQGROUP", ZYQ_TEST_SHARE, 1);
      execl(BRISEL_PROGRAM, "brisel", ask, static_cast<char*>(nullptr));
      _exit(91);
    }
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the program did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadFile(out);
    EXPECT_EQ(text.rfind("Usage: brisel [options] [file]\n", 0), 0u) << text;
    // Every option the program's parts read.
    for (const char* option :
         {"-h, --help",      "-f FILE",        "-b FILE",         "-keep",          "-webserver [PORT]", "-console",
          "-script FILE",    "-register",      "-cmd COMMAND",    "-date",          "-notrap",           "-notooltips",
          "-mainwin",        "-memsize",       "-splash",         "-language",      "-nlstest",          "-nlslog",
          "-pref KEY VALUE", "-preffile FILE", "-rpreffile FILE", "-debug [LEVEL]", "-nodebug",          "-mmap",
          "-nommap",         "-prmprm FILE",   "-loadmodules",    "-batch"})
      EXPECT_NE(text.find(std::string("  ") + option), std::string::npos) << option << " missing in\n" << text;
    // The window system was never asked for, and nothing was started.
    EXPECT_EQ(ReadFile(err), "");
    EXPECT_NE(access(work.file("CENTRIX.PRM").c_str(), F_OK), 0) << "the parameter file was set up";
  }
  // As the value of an option, -h is that value: the program starts.
  EXPECT_EQ(BriselAsksForHelp(3, const_cast<char**>(std::vector<const char*>{"brisel", "-cmd", "-h", nullptr}.data())),
            0);
  EXPECT_EQ(
      BriselAsksForHelp(4, const_cast<char**>(std::vector<const char*>{"brisel", "-pref", "A", "-h", nullptr}.data())),
      0);
  EXPECT_EQ(BriselAsksForHelp(3, const_cast<char**>(std::vector<const char*>{"brisel", "-keep", "-h", nullptr}.data())),
            1);
}

// ---- The program on an X server, as a user meets it.

// Only as a case of the X server's own run, which holds the server for
// itself: a window of another case would be counted as the program's.
bool OnXServer() {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  return backend && strcmp(backend, "x11") == 0 && display && *display;
}

// The program started in `dir`, which is its working folder and the
// user's home, with its traces in the file "trace".
pid_t StartOnX(const TempDir& dir, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(90);
    setenv("HOME", dir.path().c_str(), 1);
    setenv("ZYQUSER", dir.path().c_str(), 1);
    setenv("ZYQGROUP", ZYQ_TEST_SHARE, 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    if (!freopen(dir.file("trace").c_str(), "w", stdout)) _exit(92);
    std::vector<char*> argv{const_cast<char*>("brisel"), const_cast<char*>("-debug"), const_cast<char*>("1")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(BRISEL_PROGRAM, argv.data());
    _exit(91);
  }
  return pid;
}

// Waits for the condition for at most a minute.
bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool StartedUp(const TempDir& dir) {
  return ReadFile(dir.file("trace")).find("All functions executed in init sequence.") != std::string::npos;
}

// A shown top-level window of the program on the server.
struct Shown {
  Window xid = 0;
  int at = -1;  // its place in the stacking order, bottom first
  XWindowAttributes attributes{};
};

// The shown top-level window whose class starts with `cls` and, when
// `title` is given, whose name is that.
Shown FindShown(Display* display, const char* cls, const char* title = nullptr) {
  Shown found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
    XClassHint hint{};
    if (!XGetClassHint(display, children[i], &hint)) continue;
    const bool sameClass = hint.res_class && strncmp(hint.res_class, cls, strlen(cls)) == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    char* name = nullptr;
    XFetchName(display, children[i], &name);
    const bool sameTitle = !title || (name && strcmp(name, title) == 0);
    if (name) XFree(name);
    if (sameClass && sameTitle) found = Shown{children[i], static_cast<int>(i), a};
  }
  if (children) XFree(children);
  return found;
}

// The program's viewer window: the largest shown top-level main window,
// not the start-up image, which may stand above it for its five seconds.
Shown FindViewer(Display* display) {
  Shown found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
    XClassHint hint{};
    if (!XGetClassHint(display, children[i], &hint)) continue;
    const bool main = hint.res_class && strncmp(hint.res_class, "WUX_MAIN", 8) == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    if (main && (!found.xid || a.width * a.height > found.attributes.width * found.attributes.height))
      found = Shown{children[i], static_cast<int>(i), a};
  }
  if (children) XFree(children);
  return found;
}

// The program's end, at most a minute away; -1 when it did not end (it
// is then killed).
int EndStatus(pid_t pid) {
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (ended) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// What a window manager sends for a press of a window's close button.
void PressCloseButton(Display* display, Window window) {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &close);
  XSync(display, False);
}

// A file that does not exist, named on the command line: the warning
// stands above the viewer window that opens after it, has the keyboard
// focus, and the screen shows its text where it stands.
TEST(BriselStartOnX, AStartUpWarningStandsAboveTheViewerWithTheFocus) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  TempDir dir;
  const pid_t pid = StartOnX(dir, {"-f", dir.file("missing.zyq")});
  ASSERT_GT(pid, 0);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Shown box, viewer;
  const bool up = WaitFor([&] {
    box = FindShown(display, "WUX_POPUP", "Warning");
    viewer = FindViewer(display);
    return StartedUp(dir) && box.xid && viewer.xid;
  });
  // What the program does last at start-up has reached the server.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  box = FindShown(display, "WUX_POPUP", "Warning");
  viewer = FindViewer(display);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // The text is dark on the box's light face: its bounding box on the
  // screen spans the box, as the box is made as wide as its text.
  int left = 1 << 30, right = -1, dark = 0;
  if (box.xid) {
    const XWindowAttributes& a = box.attributes;
    XImage* image = XGetImage(display, DefaultRootWindow(display), a.x, a.y, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    for (int y = 0; image && y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        if (((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40) {
          ++dark;
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    if (image) XDestroyImage(image);
  }
  XCloseDisplay(display);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(up) << "no warning and viewer window shown; trace:\n" << ReadFile(dir.file("trace")).substr(0, 4000);
  EXPECT_GT(box.at, viewer.at) << "the warning is below the viewer window";
  EXPECT_EQ(focus, box.xid) << "the warning does not have the focus";
  EXPECT_GT(dark, 50) << "no text shown where the warning stands";
  EXPECT_LT(left, 10);
  EXPECT_GT(right, box.attributes.width - 10);
}

// A script's question from "-cmd": the box is titled "Question", shows its
// text and two buttons side by side at its foot, and a click on the first
// answers the script 1.
TEST(BriselStartOnX, AScriptsQuestionIsAnsweredByAClickOnItsFirstButton) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  TempDir dir;
  const pid_t pid = StartOnX(
      dir, {"-cmd",
            "LOCAL DOUBLE x; x = GUIQuestion(\"Carry on with the run?\", \"Carry\", \"Stop\"); PRINT \"answer \", x"});
  ASSERT_GT(pid, 0);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Shown box;
  const bool up = WaitFor([&] {
    box = FindShown(display, "WUX_POPUP", "Question");
    return box.xid != 0;
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  box = FindShown(display, "WUX_POPUP", "Question");
  // The buttons stand left and right of the box's middle with a gap
  // between them: the lowest rows where a column inside each button
  // differs from the gap's column are the buttons' rows.
  const XWindowAttributes& a = box.attributes;
  const int middle = a.width / 2, first = middle - 14, second = middle + 14;
  int top = -1, bottom = -1, dark = 0;
  bool secondToo = false;
  if (box.xid) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), a.x, a.y, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    for (int y = a.height - 3; image && y > a.height / 3; --y) {
      const unsigned long gap = XGetPixel(image, middle, y);
      const bool inButton = XGetPixel(image, first, y) != gap;
      if (inButton && bottom < 0) bottom = y;
      if (inButton && bottom >= 0) top = y;
      if (inButton && XGetPixel(image, second, y) != gap) secondToo = true;
      if (!inButton && bottom >= 0) break;
    }
    for (int y = 0; image && y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        if (((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40) ++dark;
      }
    if (image) XDestroyImage(image);
  }
  if (top >= 0) ClickThroughServer(display, a.x + first, a.y + (top + bottom) / 2);
  const bool answered = WaitFor([&] { return ReadFile(dir.file("trace")).find("answer 1") != std::string::npos; });
  const bool gone = WaitFor([&] { return FindShown(display, "WUX_POPUP", "Question").xid == 0; });
  XCloseDisplay(display);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(up) << "no question shown; trace:\n" << ReadFile(dir.file("trace")).substr(0, 4000);
  EXPECT_GT(dark, 50) << "no text shown in the box";
  ASSERT_GE(top, 0) << "no button found at the box's foot";
  EXPECT_TRUE(secondToo) << "no second button beside the first";
  EXPECT_TRUE(answered) << ReadFile(dir.file("trace")).substr(0, 4000);
  EXPECT_TRUE(gone);
}

// A script's text window from "-cmd": titled as the script asked, it
// shows the text, and a wider text makes a wider window.
TEST(BriselStartOnX, AScriptsTextWindowShowsItsTextAsWideAsItsLines) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  struct Shows {
    const char* title;
    int width;
    int shownWidth = 0;
    int dark = 0;
  } shows[] = {{"Narrow", 3}, {"Wide", 60}};
  for (Shows& w : shows) {
    TempDir dir;
    const std::string text = std::string(static_cast<size_t>(w.width), 'W');
    const pid_t pid =
        StartOnX(dir, {"-cmd", std::string("CALL GUITextBlock(\"") + text + "\\n" + text + "\", \"" + w.title + "\")"});
    ASSERT_GT(pid, 0);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Shown box;
    const bool up = WaitFor([&] {
      box = FindShown(display, "WUX_", w.title);
      return box.xid != 0;
    });
    // The viewer may have come up over it: the user brings it to the
    // front.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    box = FindShown(display, "WUX_", w.title);
    if (box.xid) {
      XRaiseWindow(display, box.xid);
      XSync(display, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const XWindowAttributes& a = box.attributes;
      w.shownWidth = a.width;
      XImage* image = XGetImage(display, DefaultRootWindow(display), a.x, a.y, static_cast<unsigned>(a.width),
                                static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
      for (int y = 0; image && y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          if (((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40) ++w.dark;
        }
      if (image) XDestroyImage(image);
    }
    XCloseDisplay(display);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(up) << "no text window shown; trace:\n" << ReadFile(dir.file("trace")).substr(0, 4000);
    EXPECT_GT(w.dark, 50) << w.title << ": no text shown in the window";
  }
  EXPECT_GT(shows[1].shownWidth, shows[0].shownWidth + 100);
}

// The close button of a window manager on the viewer window: the program
// ends with status 0 and writes the user's preferences. Started on no file,
// the project holds no changes, so nothing is asked first.
TEST(BriselStartOnX, TheCloseButtonEndsTheProgramAndSavesThePreferences) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  TempDir dir;
  const pid_t pid = StartOnX(dir, {});
  ASSERT_GT(pid, 0);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Shown viewer;
  const bool up = WaitFor([&] {
    viewer = FindViewer(display);
    return StartedUp(dir) && viewer.xid;
  });
  if (up) PressCloseButton(display, viewer.xid);
  XCloseDisplay(display);
  const int status = EndStatus(pid);
  ASSERT_TRUE(up) << "no viewer window shown; trace:\n" << ReadFile(dir.file("trace")).substr(0, 4000);
  // What the program did last tells why it did not end.
  const std::string trace = ReadFile(dir.file("trace"));
  EXPECT_EQ(status, 0) << "-1: the program did not end; end of the trace:\n"
                       << trace.substr(trace.size() > 6000 ? trace.size() - 6000 : 0);
  EXPECT_NE(ReadFile(dir.file("brisel.prf")).find("AutoFileCollapseLevel"), std::string::npos);
}

// ---- the program ended by a signal ----

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";

// A new user's machine: a home folder with nothing in it, no user tree
// named, the program started in a folder of its own.
struct FreshUser {
  TempDir dir;
  std::string work = dir.file("work"), home = dir.file("home"), log = dir.file("brisel.log");
  std::string preferences = home + "/.config/zyq/brisel.prf";
  FreshUser() {
    mkdir(work.c_str(), 0700);
    mkdir(home.c_str(), 0700);
  }
};

// Starts the program as `make run` does, its output added to the log, or
// its standard output and error to files of their own and its standard
// input from a file when they are named.
pid_t StartProgram(const FreshUser& user, const std::vector<std::string>& args, const std::string& outFile = "",
                   const std::string& errFile = "", const std::string& inFile = "") {
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open((outFile.empty() ? user.log : outFile).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int err = errFile.empty() ? out : open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(out, 1);
    dup2(err, 2);
    if (!inFile.empty()) {
      const int in = open(inFile.c_str(), O_RDONLY);
      dup2(in, 0);
    }
    if (chdir(user.work.c_str()) != 0) _exit(90);
    setenv("HOME", user.home.c_str(), 1);
    for (const char* name : {"ZYQUSER", "XDG_CONFIG_HOME", "ZYQ_REGISTRY_DIR"}) unsetenv(name);
    // Outside the X server's own run the program must not put a window on
    // the server that run holds.
    if (!OnXServer()) unsetenv("DISPLAY");
    setenv("ZYQGROUP", ZYQ_TEST_SHARE, 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv{const_cast<char*>("brisel")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(BRISEL_PROGRAM, argv.data());
    _exit(91);
  }
  return pid;
}

using Clock = std::chrono::steady_clock;

// Waits until the test holds, at most the time given.
template <class Test>
bool WaitFor(Test test, std::chrono::milliseconds most) {
  for (const auto end = Clock::now() + most; Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(5)))
    if (test()) return true;
  return test();
}

// Whether the program has its own handlers for SIGINT and SIGTERM yet.
bool CatchesSignals(pid_t pid) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("SigCgt:");
  if (at == std::string::npos) return false;
  const unsigned long long caught = std::strtoull(status.c_str() + at + 7, nullptr, 16);
  const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
  return (caught & wanted) == wanted;
}

bool Idle(const FreshUser& user) {
  return ReadFile(user.log).find("All functions executed in init sequence.") != std::string::npos;
}

// The exit status of a program sent the signal (none for 0), when it
// ended of itself within the time given; -1 when it had to be killed.
int EndsOn(pid_t pid, int signal, std::chrono::milliseconds most) {
  if (signal) kill(pid, signal);
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, most);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A person's Ctrl-C or the session's SIGTERM, on a first start: the
// program ends at once with success, its preference folder made private
// to the user, and the next start reads the file it wrote.
TEST(BriselSignals, AFirstStartEndsOnASignalAndTheNextStartReadsItsPreferences) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    FreshUser user;
    pid_t pid = StartProgram(user, {"-debug", "1", kSample});
    ASSERT_TRUE(WaitFor([&] { return Idle(user); }, std::chrono::seconds(60))) << ReadFile(user.log);
    EXPECT_EQ(EndsOn(pid, signal, std::chrono::seconds(20)), 0) << ReadFile(user.log);
    const std::string written = ReadFile(user.preferences);
    EXPECT_NE(written.find("\nAutoFileCollapseLevel: 5\n"), std::string::npos) << written;
    struct stat st {};
    ASSERT_EQ(stat((user.home + "/.config/zyq").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A start that did not read the file would write it again without
    // the entry the user added.
    WriteFile(user.preferences, written + "UserNote: kept\n");
    WriteFile(user.log, "");
    pid = StartProgram(user, {"-debug", "1", kSample});
    ASSERT_TRUE(WaitFor([&] { return Idle(user); }, std::chrono::seconds(60))) << ReadFile(user.log);
    EXPECT_EQ(EndsOn(pid, signal, std::chrono::seconds(20)), 0) << ReadFile(user.log);
    EXPECT_EQ(ReadFile(user.preferences), written + "UserNote: kept\n");
  }
}

// A start-up command that does not parse is reported with the parser's
// text on the standard output, and the program goes on running.
TEST(BriselSignals, AStartupCommandThatDoesNotParseIsReportedAndTheProgramRunsOn) {
  FreshUser user;
  const pid_t pid = StartProgram(user, {"-debug", "1", "-cmd", "a = = 1", kSample});
  ASSERT_TRUE(WaitFor([&] { return Idle(user); }, std::chrono::seconds(60))) << ReadFile(user.log);
  EXPECT_TRUE(
      WaitFor([&] { return ReadFile(user.log).find("syntax error near line 1:\na = = 1\n") != std::string::npos; },
              std::chrono::seconds(10)))
      << ReadFile(user.log);
  EXPECT_EQ(EndsOn(pid, SIGTERM, std::chrono::seconds(20)), 0) << ReadFile(user.log);
}

// Start-up commands are scripts: their output is the program's, an
// endless one shares the program with the next, and Ctrl-C still ends
// the program at once.
TEST(BriselSignals, StartupScriptsPrintAndAnEndlessOneLeavesThePeopleInCharge) {
  FreshUser user;
  WriteFile(user.work + "/demo.vrn", "PRINTF \"first %d\\n\", 1\nPRINTF \"second %s\\n\", \"two\"\n");
  const pid_t pid =
      StartProgram(user, {"-cmd", "DEFINE FUNCTION F(A); RETURN (A * 2); ENDDEFINE; PRINT F(21)", "-cmd",
                          "LOAD \"demo.vrn\"; CALL demo", "-cmd", "WHILE 1 = 1; ENDWHILE", "-cmd", "PRINT \"alive\""});
  // The scripts take turns, so their lines may come in any order.
  const auto printed = [&] {
    const std::string log = ReadFile(user.log);
    return log.find("alive\n") != std::string::npos && log.find("42\n") != std::string::npos &&
           log.find("first 1\nsecond two\n") != std::string::npos;
  };
  EXPECT_TRUE(WaitFor(printed, std::chrono::seconds(60))) << ReadFile(user.log);
  // The endless script keeps its turns for the half second the ending
  // gives what is still queued; the workbench's teardown under the
  // sanitizers on a loaded machine comes on top of it.
  EXPECT_EQ(EndsOn(pid, SIGINT, std::chrono::seconds(20)), 0) << ReadFile(user.log);
}

// The warning that the preferences could not be saved comes while the
// program ends; after a signal nobody may be there to answer it, so the
// program ends all the same and the warning is on the standard error.
TEST(BriselSignals, AWarningWhileEndingWaitsForNobody) {
  FreshUser user;
  ASSERT_EQ(mkdir((user.home + "/.config").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((user.home + "/.config/zyq").c_str(), 0700), 0);
  WriteFile(user.preferences, "AuxilaryTarget: brisel\n");
  ASSERT_EQ(chmod(user.preferences.c_str(), 0400), 0);
  const pid_t pid = StartProgram(user, {"-debug", "1", kSample});
  ASSERT_TRUE(WaitFor([&] { return Idle(user); }, std::chrono::seconds(60))) << ReadFile(user.log);
  EXPECT_EQ(EndsOn(pid, SIGTERM, std::chrono::seconds(20)), 0) << ReadFile(user.log);
  EXPECT_NE(ReadFile(user.log).find("Unable to save local preference file\n" + user.preferences +
                                    ", check if it is writable."),
            std::string::npos)
      << ReadFile(user.log);
  EXPECT_EQ(ReadFile(user.preferences), "AuxilaryTarget: brisel\n");
}

// The processes the program started, as the system lists them.
std::vector<pid_t> Children(pid_t pid) {
  std::vector<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(tasks.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      const std::string listed = ReadFile(tasks + "/" + e->d_name + "/children");
      for (const char* p = listed.c_str(); *p;) {
        char* end = nullptr;
        const long child = std::strtol(p, &end, 10);
        if (end == p) break;
        children.push_back(static_cast<pid_t>(child));
        p = end;
      }
    }
    closedir(d);
  }
  return children;
}

// A start-up command that keeps the program in one call (a program it
// waits for) cannot hold it past the session's SIGTERM: the program ends
// of itself, by the grace it gives the call or at once on a second
// signal, with the status of a signalled end.
TEST(BriselSignals, ASignalEndsTheProgramWhileOneCallIsBusy) {
  for (int signals : {1, 2}) {
    SCOPED_TRACE(std::to_string(signals) + " signals");
    FreshUser user;
    const pid_t pid = StartProgram(user, {"-debug", "1", "-cmd", "SYSTEM \"sleep 600\"", kSample});
    std::vector<pid_t> busy;
    ASSERT_TRUE(WaitFor([&] { return !(busy = Children(pid)).empty(); }, std::chrono::seconds(60)))
        << ReadFile(user.log);
    if (signals == 2) {
      kill(pid, SIGTERM);
      // Apart, so that the system does not merge them into one.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The grace and then the end of a sanitized build on a loaded machine.
    const int status = EndsOn(pid, SIGTERM, std::chrono::seconds(40));
    for (const pid_t child : busy) kill(child, SIGKILL);
    EXPECT_EQ(status, 128 + SIGTERM) << ReadFile(user.log);
    EXPECT_NE(ReadFile(user.log).find("ending now"), std::string::npos) << ReadFile(user.log);
  }
}

// What the program says on its standard error before any script runs.
std::string ErrorPreamble() {
  return OnXServer() ? "" : "brisel: DISPLAY is not set; running without a window system.\n";
}

// A batch run of the program: its standard output, standard error and
// exit status (-1 when it did not end of itself).
struct BatchResult {
  std::string out, err;
  int status = -1;
};

BatchResult RunBatch(const FreshUser& user, const std::vector<std::string>& args, const std::string& input = "") {
  const std::string out = user.dir.file("out.txt"), err = user.dir.file("err.txt"), in = user.dir.file("in.txt");
  for (const std::string& f : {out, err}) unlink(f.c_str());
  WriteFile(in, input);
  const pid_t pid = StartProgram(user, args, out, err, in);
  BatchResult result;
  result.status = EndsOn(pid, 0, std::chrono::seconds(60));
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

// Scripts as a cron job or a pipeline runs them: each ends the program by
// itself, with what it printed on the standard output, its errors on the
// standard error and a status that tells success from failure.
TEST(BriselBatch, ScriptsEndTheProgramWithTheirOutputErrorsAndStatus) {
  FreshUser user;
  WriteFile(user.work + "/demo.vrn", "PRINTF \"first %d\\n\", 1\nPRINTF \"second %s\\n\", \"two\"\n");
  // A 4 by 3 grey image whose pixel (column c, row r) holds 10 * r + c.
  std::string image = "P5\n4 3\n255\n";
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) image += static_cast<char>(10 * r + c);
  WriteFile(user.work + "/small image.pgm", image);
  struct Case {
    std::vector<std::string> args;
    const char* out;
    const char* err;
    int status;
    const char* input;
  } cases[] = {
      {{"-batch", "-cmd", "LOCAL INTEGER i; FOR i = 1 TO 3; PRINT \"i=\", i; ENDFOR"}, "i=1\ni=2\ni=3\n", "", 0, ""},
      {{"-batch", "-cmd", "LOCAL a; a = 1; WHILE a < 100; a = a * 2; ENDWHILE; PRINT a"}, "128\n", "", 0, ""},
      {{"-batch", "-cmd", "DEFINE FUNCTION F(A); RETURN (A * 2); ENDDEFINE; PRINT F(21)"}, "42\n", "", 0, ""},
      {{"-batch", "-cmd", "LOAD \"demo.vrn\"; CALL demo"}, "first 1\nsecond two\n", "", 0, ""},
      {{"-batch", "-cmd", "LOG START \"run.log\"; LOG \"hello\"; LOG STOP; LOG LIST"}, nullptr, "", 0, ""},
      {{"-batch", "-cmd", "PRINT %{\"small image.pgm\", 1}[2, 3]"}, "32\n", "", 0, ""},
      {{"-batch", "-cmd", "PRINT 2^10, \" \", 7/2, \" \", \"a\" + \"b\"; PRINT 2^10, 7/2"},
       "1024 3.5 ab\n10243.5\n",
       "",
       0,
       ""},
      {{"-batch", "-cmd", "PRINT 1", "-cmd", "PRINT 2"}, "1\n2\n", "", 0, ""},
      {{"-batch", "-cmd", "a = b,", "-cmd", "PRINT 2"}, "2\n", "syntax error near line 1:\na = b,\n\n", 1, ""},
      {{"-batch", "-cmd", "PRINT \"x\"; PRINT 1 / 0; PRINT \"y\""}, "x\n", "E608:Divide by zero.\n\n", 1, ""},
      {{"-batch", "-cmd", "PRINT nosuch"}, "", "E601:Undefined identifier `nosuch' in expression.\n\n", 1, ""},
      {{"-batch", "-cmd", "LOAD \"none.vrn\""},
       "",
       "E603:Unable to find requested file (none.vrn) to LOAD.\n\n",
       1,
       ""},
      {{"-batch", "-cmd", "PRINT 1; QUIT; PRINT 2", "-cmd", "PRINT 3"}, "1\n", "", 0, ""},
      {{"-batch", "-cmd", "PRINT 1 / 0", "-cmd", "QUIT"}, "", "E608:Divide by zero.\n\n", 0, ""},
      {{"-batch", "-cmd", "RUN \"x\""}, "", "E603:Unable to find requested procedure/executable.\n\n", 1, ""},
      // Without -batch the program runs on after its scripts, but QUIT
      // ends it.
      {{"-cmd", "PRINT 5; QUIT"}, "5\n", "", 0, ""},
      {{"-cmd", "-"}, "2\ntwo\n", "", 0, "PRINT 1+1\nPRINT \"two\"\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    SCOPED_TRACE(shown);
    const BatchResult r = RunBatch(user, c.args, c.input);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out) EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, ErrorPreamble() + c.err);
  }
  EXPECT_NE(ReadFile(user.work + "/run.log").find("\nhello\n"), std::string::npos) << ReadFile(user.work + "/run.log");
}

// A batch script builds a map of a new project with an area and a grey
// layer over an image, and saves the project; the saved file holds them,
// the layer over the image's file.
TEST(BriselBatch, AScriptBuildsAMapWithALayerAndSavesTheProject) {
  FreshUser user;
  WriteFile(user.work + "/grey.pgm", std::string("P5\n4 3\n255\n") + std::string(12, '\x40'));
  const BatchResult made = RunBatch(
      user, {"-batch", "-cmd",
             "LOCAL TYRNProject PTR pj; LOCAL TYRNMap PTR mp; LOCAL TYRNMapArea PTR ar; LOCAL TYRNMapRGBLayer PTR "
             "ly; LOCAL f; pj = theApp.NewProject(); mp = pj.CreateMap(\"Sheet\"); CALL mp.SetPaperSize(200, 100); "
             "ar = mp.CreateArea(\"Main\"); f = DBOpen(\"grey.pgm\", \"r\"); ly = "
             "CreateTYRNMapGreyLayer(\"Relief\", f, 1); CALL mp.AddLayer(ly, ar); CALL pj.WriteToFile(\"maps.gpr\"); "
             "PRINT mp.GetDefaultLayer(\"TYRNMapRGBLayer\").GetName(), \" \", ly.IsGreyLayer()"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "Relief 1\n");
  EXPECT_EQ(made.err, ErrorPreamble());
  const std::string saved = ReadFile(user.work + "/maps.gpr");
  const size_t map = saved.find("(TYRNMap SubTree\n    (Name String \"Sheet\")");
  const size_t area = saved.find("(TYRNMapArea SubTree\n      (Name String \"Main\")");
  const size_t layer = saved.find("(TYRNMapRGBLayer SubTree\n        (Name String \"Relief\")");
  ASSERT_NE(map, std::string::npos) << saved;
  ASSERT_NE(area, std::string::npos) << saved;
  ASSERT_NE(layer, std::string::npos) << saved;
  EXPECT_LT(map, area);
  EXPECT_LT(area, layer);
  EXPECT_NE(saved.find("(Filename String \"grey.pgm\")", layer), std::string::npos) << saved;
}

// A script reads a project saved with its viewer window, first as the only
// project, then while another one is open, then twice over: the project
// read is the current one with its own window, and the program ends
// cleanly, without a window left to nobody or taken from its project.
TEST(BriselBatch, AProjectReadWithItsWindowBecomesCurrentAndTheProgramEndsCleanly) {
  if (!OnXServer()) GTEST_SKIP() << "a project has its viewer window on an X server only";
  FreshUser user;
  const BatchResult saved = RunBatch(
      user,
      {"-batch", "-cmd", "LOCAL TYRNProject PTR pj; pj = theApp.NewProject(); CALL pj.WriteToFile(\"held.gpr\")"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_NE(ReadFile(user.work + "/held.gpr").find("(TYRNMainView SubTree"), std::string::npos);
  const std::string shown =
      "PRINT theProject.GetName(), \" \", theProject.GetCurrentViewWindow().GetNameRef(), \" \", "
      "theProject.GetCurrentViewWindow().GetProject().GetName()";
  const std::string read = "LOCAL TYRNProject PTR q; q = ReadTYRNProjectFile(\"held.gpr\"); ";
  const std::string expected = user.work + "/held.gpr CommonViewer " + user.work + "/held.gpr\n";
  for (const std::string& before : {std::string(), std::string("CALL theApp.NewProject(); "), read}) {
    SCOPED_TRACE(before);
    const BatchResult r = RunBatch(user, {"-batch", "-cmd", before + read + shown});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, ErrorPreamble());
  }
}

// A script reads and sets what the viewer window shows: its tool bar, tree
// list and message bar, and the panes of the message bar.
TEST(BriselBatch, AScriptShowsAndHidesTheViewerWindowsBarsAndPanes) {
  if (!OnXServer()) GTEST_SKIP() << "a project has its viewer window on an X server only";
  FreshUser user;
  const BatchResult r = RunBatch(
      user, {"-batch", "-cmd",
             "LOCAL TYRNViewWindow PTR w; LOCAL TYRNMessageBar PTR b; w = theApp.NewProject().GetCurrentViewWindow(); "
             "b = w.GetMessageBarRef(); PRINT w.HasButconBar(), w.HasTreeList(), w.HasMessageBar(), \" \", "
             "b.IsMessageVisible(), b.IsCursorMessageVisible(), b.IsValueMessageVisible(); CALL "
             "b.ShowCursorMessage(0); CALL b.SetMessage(\"hello\"); PRINT b.IsMessageVisible(), "
             "b.IsCursorMessageVisible(); CALL w.ShowMessageBar(0); CALL w.ShowTreeList(0); CALL w.ShowButconBar(0); "
             "PRINT w.HasButconBar(), w.HasTreeList(), w.HasMessageBar()"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "111 111\n10\n000\n");
  EXPECT_EQ(r.err, ErrorPreamble());
}

// A script opens a second viewer window on a map of the project, with and
// without its size, and a view of the map on the window's pixmap.
TEST(BriselBatch, AScriptOpensAViewerWindowAndAViewOnItsPixmap) {
  if (!OnXServer()) GTEST_SKIP() << "a viewer window needs an X server";
  FreshUser user;
  const BatchResult r = RunBatch(
      user, {"-batch", "-cmd",
             "LOCAL TYRNProject PTR pj; LOCAL TYRNMap PTR mp; LOCAL TYRNViewWindow PTR w; LOCAL TYRNWUXView PTR v; "
             "pj = theApp.NewProject(); mp = pj.CreateMap(\"Sheet\"); CALL mp.SetPaperSize(200, 100); w = "
             "CreateViewWindow(pj, \"Second\", mp, \"Side view\", 300, 200); PRINT w.GetNameRef(), \" \", "
             "w.GetProject().GetName(), \" \", w.GetCurrentMap().GetName(); v = CreateTYRNWUXView(w, \"Extra\", mp, "
             "w.GetPixmapRef()); PRINT v.GetName(), \" \", v.GetParent().GetName(); w = CreateViewWindow(pj, "
             "\"Third\", mp, \"T\", 10, 10, 320, 240); PRINT w.GetCurrentMap().GetName()"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Intre_CommonViewer <unnamed project> Sheet\nExtra Intre_CommonViewer\nSheet\n");
  EXPECT_EQ(r.err, ErrorPreamble());
}

// Ctrl-C stops the script that runs, wherever its endless loop is: at the
// top, inside a called procedure, inside a procedure of a loaded file. The
// batch then goes on with its next command; SIGTERM ends the program
// whatever runs.
TEST(BriselBatch, CtrlCStopsTheRunningScriptAtAnyDepthAndTheNextCommandRuns) {
  FreshUser user;
  WriteFile(user.work + "/spin.vrn", "PRINT \"looping\"\nWHILE 1 = 1\nENDWHILE\n");
  const char* const loops[] = {
      "PRINT \"looping\"; WHILE 1 = 1; ENDWHILE",
      "DEFINE FUNCTION L(); PRINT \"looping\"; WHILE 1 = 1; ENDWHILE; ENDDEFINE; CALL L()",
      "LOAD \"spin.vrn\"; CALL spin",
  };
  const std::string out = user.dir.file("out.txt"), err = user.dir.file("err.txt");
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    for (const std::string& f : {out, err}) unlink(f.c_str());
    const pid_t pid = StartProgram(user, {"-batch", "-cmd", loop, "-cmd", "PRINT \"next\""}, out, err);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(out) == "looping\n"; }, std::chrono::seconds(60))) << ReadFile(err);
    EXPECT_EQ(EndsOn(pid, SIGINT, std::chrono::seconds(20)), 1) << ReadFile(err);
    EXPECT_EQ(ReadFile(out), "looping\nnext\n");
    // In a loaded file the message names the file's line too.
    EXPECT_EQ(ReadFile(err).rfind(ErrorPreamble() + "E610:Execution terminated/aborted\n", 0), 0u) << ReadFile(err);
  }
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    for (const std::string& f : {out, err}) unlink(f.c_str());
    const pid_t pid = StartProgram(user, {"-cmd", loop}, out, err);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(out) == "looping\n"; }, std::chrono::seconds(60))) << ReadFile(err);
    EXPECT_EQ(EndsOn(pid, SIGTERM, std::chrono::seconds(20)), 0) << ReadFile(err);
  }
}

// The busy window of the last command holds every other window of the
// program until it has been idle five seconds: a person waits until it
// has stayed away longer than that.
void WaitUntilNotBusy(Display* display) {
  auto awaySince = std::chrono::steady_clock::now();
  const auto end = awaySince + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end &&
         std::chrono::steady_clock::now() - awaySince < std::chrono::seconds(6)) {
    if (FindShown(display, "", "Operation in process").xid) awaySince = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The item of the viewer's File menu, counted from 1, chosen as a person
// does (a click on "File", the arrow key down to the item, Return); the
// window it opens, titled as given, once it shows.
Shown ChooseFromFileMenu(Display* display, const Shown& viewer, int item, const char* opens) {
  WaitUntilNotBusy(display);
  ClickThroughServer(display, viewer.attributes.x + 14, viewer.attributes.y + 8);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < item; ++i) KeyThroughServer(display, XK_Down);
  KeyThroughServer(display, XK_Return);
  Shown opened;
  WaitFor([&] { return (opened = FindShown(display, "", opens)).xid != 0; }, std::chrono::seconds(20));
  return opened;
}

// A click on a box's button: the boxes lay their buttons out in one row
// along the bottom, the first at the left, the middle one centred.
void ClickBoxButton(Display* display, const Shown& box, double across, int fromBottom) {
  const XWindowAttributes& a = box.attributes;
  ClickThroughServer(display, a.x + static_cast<int>(a.width * across), a.y + a.height - fromBottom);
}

// A new project answered No to its question, then a file that is not a
// project opened as one, its warnings read and dismissed; the program is
// then ended by the close button, by SIGTERM and by SIGINT: each time it
// ends with status 0 and without a word from the sanitizers. Ending
// crashed when the former project's members were gone before the window
// that watched them.
TEST(BriselStartOnX, ANewProjectAndAFailedOpenEndCleanlyEveryWay) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  const struct {
    const char* name;
    int signal;  // 0: the close button
  } endings[] = {{"close button", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
  // Boxes come and go while the windows are listed.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    FreshUser user;
    const std::string notes = user.dir.file("notes.txt");
    WriteFile(notes, "not a project\n");
    const pid_t pid = StartProgram(user, {"-debug", "1", "-f", kSample});
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Shown viewer;
    const bool up = WaitFor(
        [&] {
          viewer = FindViewer(display);
          return Idle(user) && viewer.xid;
        },
        std::chrono::seconds(60));
    const auto shown = [&](const char* title) { return FindShown(display, "", title); };
    Shown box;
    bool asked = false, warned = false;
    if (up) {
      asked = (box = ChooseFromFileMenu(display, viewer, 1, "Save Project")).xid != 0;
      if (asked) ClickBoxButton(display, box, 0.5, 22);  // No
      WaitFor([&] { return !shown("Save Project").xid; }, std::chrono::seconds(30));
      if ((box = ChooseFromFileMenu(display, viewer, 2, "File Selection")).xid) {
        // The name typed into the field, which has the focus, then Return,
        // which presses OK wherever the dialog's extra buttons put it.
        TypeThroughServer(display, notes.c_str());
        KeyThroughServer(display, XK_Return);
      }
      // Whatever the program asks or says is answered No or dismissed,
      // until it has been quiet a while.
      auto quietSince = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(1500)) {
        if ((box = shown("Save Project")).xid) {
          ClickBoxButton(display, box, 0.5, 22);
        } else if ((box = shown("Warning")).xid) {
          warned = true;
          ClickBoxButton(display, box, 0.5, 16);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        quietSince = std::chrono::steady_clock::now();
      }
      if (!ending.signal) {
        WaitUntilNotBusy(display);
        PressCloseButton(display, FindViewer(display).xid);
      }
    }
    XCloseDisplay(display);
    const int status = EndsOn(pid, ending.signal, std::chrono::seconds(30));
    const std::string log = ReadFile(user.log);
    ASSERT_TRUE(up) << log.substr(0, 4000);
    EXPECT_TRUE(asked) << "New Project asked nothing of a changed project";
    EXPECT_TRUE(warned) << "the file that is not a project opened without a word";
    EXPECT_EQ(status, 0) << log.substr(log.size() > 8000 ? log.size() - 8000 : 0);
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
  }
}

// ---- data files and projects opened from the File menu ----

// What a window or an oracle shows: 0x00RRGGBB, rows from the top.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  bool operator==(const Picture& o) const { return w == o.w && h == o.h && px == o.px; }
};

// The window as the screen shows it, read from the root window where it
// stands: what the server keeps of a window's own contents is undefined
// where another window covered it.
Picture WindowPicture(Display* display, Window window) {
  Picture picture;
  XWindowAttributes a{};
  if (!window || !XGetWindowAttributes(display, window, &a)) return picture;
  XImage* image = XGetImage(display, DefaultRootWindow(display), a.x, a.y, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.w = a.width, picture.h = a.height;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) picture.px.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return picture;
}

// A binary any-map as another program wrote it: a colour map (P6), a grey
// map (P5) or a bitmap (P4, set bits black), without comments.
Picture ReadAnyMap(const std::string& path) {
  Picture picture;
  const std::string bytes = ReadFile(path);
  std::vector<long> tokens;
  size_t at = 2;
  const int wanted = bytes.compare(0, 2, "P4") == 0 ? 2 : 3;
  // Samples of more than 255 levels take two bytes, most significant first.
  while (static_cast<int>(tokens.size()) < wanted && at < bytes.size()) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    size_t end = at;
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
    if (end == at) return picture;
    tokens.push_back(std::stol(bytes.substr(at, end - at)));
    at = end;
  }
  ++at;
  const int w = static_cast<int>(tokens.empty() ? 0 : tokens[0]),
            h = static_cast<int>(tokens.size() < 2 ? 0 : tokens[1]);
  const int channels = bytes[1] == '6' ? 3 : 1;
  const long maximum = tokens.size() > 2 ? tokens[2] : 1;
  const size_t size = maximum > 255 ? 2 : 1;
  const size_t row = bytes[1] == '4' ? static_cast<size_t>((w + 7) / 8) : static_cast<size_t>(w) * channels * size;
  if (w <= 0 || h <= 0 || maximum < 1 || bytes.size() < at + row * h) return picture;
  picture.w = w, picture.h = h;
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const unsigned char*>(bytes.data() + at + row * y);
    // A sample as 8 bits, rounded.
    const auto sample = [&](int i) {
      const long v = size == 2 ? line[2 * i] << 8 | line[2 * i + 1] : line[i];
      return static_cast<uint32_t>((v * 255 + maximum / 2) / maximum);
    };
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = 0;
      if (bytes[1] == '4')
        rgb = (line[x / 8] >> (7 - x % 8)) & 1 ? 0 : 0xFFFFFF;
      else if (channels == 1)
        rgb = sample(x) * 0x010101;
      else
        rgb = sample(3 * x) << 16 | sample(3 * x + 1) << 8 | sample(3 * x + 2);
      picture.px.push_back(rgb);
    }
  }
  return picture;
}

// Whether every pixel of the wanted picture shows somewhere in the shown
// one, each where the picture puts it.
bool ShowsPicture(const Picture& shown, const Picture& wanted) {
  if (wanted.px.empty()) return false;
  for (int y = 0; y + wanted.h <= shown.h; ++y)
    for (int x = 0; x + wanted.w <= shown.w; ++x) {
      bool same = true;
      for (int wy = 0; same && wy < wanted.h; ++wy)
        same = std::equal(wanted.px.begin() + static_cast<long>(wy) * wanted.w,
                          wanted.px.begin() + static_cast<long>(wy + 1) * wanted.w,
                          shown.px.begin() + static_cast<long>(y + wy) * shown.w + x);
      if (same) return true;
    }
  return false;
}

// The texts of the message boxes the program showed after the trace's
// first `from` bytes, as it traces each when it shows it.
std::vector<std::string> BoxesShownSince(const std::string& trace, size_t from) {
  std::vector<std::string> boxes;
  const std::string mark = "<Box `";
  for (size_t at = trace.find(mark, from); at != std::string::npos; at = trace.find(mark, at + 1)) {
    const size_t end = trace.find(">\n", at);
    if (end == std::string::npos) break;
    boxes.push_back(trace.substr(at + mark.size(), end - at - mark.size()));
  }
  return boxes;
}

// Keeps a picture as a binary any-map for a person to look at.
void KeepPicture(const Picture& picture, const std::string& path) {
  std::string bytes = "P6\n" + std::to_string(picture.w) + " " + std::to_string(picture.h) + "\n255\n";
  for (uint32_t p : picture.px) bytes += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
  WriteFile(path, bytes);
}

// The window's picture once its repaints have settled: the same twice in
// a row.
Picture SettledPicture(Display* display, Window window) {
  Picture last = WindowPicture(display, window), now;
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    now = WindowPicture(display, window);
    if (now == last) break;
    last = now;
  }
  return now;
}

// Whether the window shows the picture again within a few seconds (what
// covered it is repainted after it goes); the last picture read is kept.
bool ShowsAgain(Display* display, Window window, const Picture& before, Picture* after) {
  return WaitFor([&] { return (*after = WindowPicture(display, window)) == before; }, std::chrono::seconds(5));
}

// The viewer window of the program started for the user, once the
// program is idle and its start-up image has gone from above it.
bool ViewerUp(Display* display, const FreshUser& user, Shown* viewer) {
  return WaitFor(
      [&] {
        *viewer = FindViewer(display);
        return Idle(user) && viewer->xid && !FindShown(display, "", "Welcome").xid;
      },
      std::chrono::seconds(60));
}

// The item of the viewer's File menu, counted from 1, chosen as a person
// does.
void ChooseFileMenuItem(Display* display, const Shown& viewer, int item) {
  ClickThroughServer(display, viewer.attributes.x + 14, viewer.attributes.y + 8);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < item; ++i) KeyThroughServer(display, XK_Down);
  KeyThroughServer(display, XK_Return);
}

// File > Open... (or Open Project..., the second item; with item 0 the
// accelerator of Open..., Ctrl+O), the path typed into the file selector
// and Return for OK; false when no selector came.
bool ChooseAndTypePath(Display* display, const Shown& viewer, int item, const std::string& path) {
  if (item) {
    ChooseFileMenuItem(display, viewer, item);
  } else {
    // The keys go to the window a person has clicked on: its status bar.
    const XWindowAttributes& a = viewer.attributes;
    ClickThroughServer(display, a.x + a.width / 2, a.y + a.height - 6);
    KeyThroughServer(display, XK_o, false, true);
  }
  Shown selector;
  if (!WaitFor([&] { return (selector = FindShown(display, "", "File Selection")).xid != 0; },
               std::chrono::seconds(20)))
    return false;
  TypeThroughServer(display, path.c_str());
  KeyThroughServer(display, XK_Return);
  return true;
}

// File > New Project, its question about the open one answered No; the
// viewer window of the new project once it takes input.
Shown NewProject(Display* display, const Shown& viewer) {
  ChooseFileMenuItem(display, viewer, 1);
  Shown box;
  if (WaitFor([&] { return (box = FindShown(display, "", "Save Project")).xid != 0; }, std::chrono::seconds(3)))
    ClickBoxButton(display, box, 0.5, 22);
  // The new project comes with a viewer window of its own, which takes
  // input once the busy window of the command has gone.
  WaitFor([&] { return !FindShown(display, "", "Save Project").xid; }, std::chrono::seconds(10));
  WaitUntilNotBusy(display);
  return FindViewer(display);
}

// The program started for the user on the sample, as a person starts it,
// with a connection to the server; its end is checked to be a clean one.
struct SampleRun {
  explicit SampleRun(const FreshUser& user, const std::string& file = kSample)
      : user(user), pid(StartProgram(user, {"-debug", "1", "-f", file})), display(XOpenDisplay(nullptr)) {
    up = display && ViewerUp(display, user, &viewer);
  }
  // SIGTERM: the program ends with success, without a word from the
  // sanitizers.
  void End() {
    if (display) XCloseDisplay(display);
    display = nullptr;
    const int status = EndsOn(pid, SIGTERM, std::chrono::seconds(30));
    const std::string log = ReadFile(user.log);
    ASSERT_TRUE(up) << log.substr(0, 4000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
  }
  const FreshUser& user;
  pid_t pid;
  Display* display;
  Shown viewer;
  bool up = false;
};

// After a choice that cannot be carried out: one box names what was chosen
// and why, nothing is asked about the open project, and once the box is
// answered no other follows and the viewer shows what it showed before.
void ExpectOneBoxThenAsBefore(const SampleRun& run, size_t traced, const Picture& before, const std::string& named,
                              const char* reason) {
  Display* display = run.display;
  Shown box;
  ASSERT_TRUE(
      WaitFor([&] { return (box = FindShown(display, "WUX_POPUP", "Warning")).xid != 0; }, std::chrono::seconds(20)))
      << "no box says why";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<std::string> boxes = BoxesShownSince(ReadFile(run.user.log), traced);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(named), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find(reason), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[0].find("Trapped"), std::string::npos) << boxes[0];
  EXPECT_EQ(FindShown(display, "", "Save Project").xid, 0u) << "the open project was offered for saving";
  ClickBoxButton(display, box, 0.5, 16);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(FindShown(display, "WUX_POPUP", "Warning").xid, 0u) << "a second box";
  EXPECT_EQ(BoxesShownSince(ReadFile(run.user.log), traced).size(), 1u);
  EXPECT_EQ(FindViewer(display).xid, run.viewer.xid) << "the viewer window was replaced";
  Picture after;
  EXPECT_TRUE(ShowsAgain(display, run.viewer.xid, before, &after)) << "the viewer changed";
  if (after == before) return;
  KeepPicture(before, TestPicturePath(run.user.dir, "before-refusal.ppm"));
  KeepPicture(after, TestPicturePath(run.user.dir, "after-refusal.ppm"));
}

// A user's image files of every raster kind the program reads, each
// written by another program, opened one after another in one run of the
// program started on the sample: File > Open..., the path typed into the
// file selector, OK. A file the program reads is shown with every pixel
// the maker's own reader (or netpbm's) gives, in its place; a variant its
// format's reader refuses gets one box that names the file and the
// reason, and the view stays as it was. Bitmaps show in their own black
// and white.
TEST(BriselStartOnX, RasterFilesOfOtherProgramsShowAsTheyReadOrOneBoxSaysWhy) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  struct Case {
    const char* file;
    std::string make;    // run in the case's folder
    std::string oracle;  // writes the file's pixels as FILE.pnm; empty: refused
    const char* reason;  // what the one box says besides the path
    bool fresh;          // opened in a new project: its map's area could not take it
  };
  const std::string gdalPnm = "gdal_translate -q -of PNM ";
  const std::string expanded = "gdal_translate -q -of PNM -expand rgb ";
  // The sample is open at first: a refusal leaves it as it is. The
  // ERDAS file lies in metres, the others in pixels, which the sample's
  // area cannot take: a new project comes before the first of each; the
  // others of a kind are shown in the same area, one over the other.
  const Case all[] = {
      {"rle.tga", "pamtotga -rgb rbg.ppm > rle.tga", "", "ImageTyp = RLE", false},
      {"erdas.lan", "gdal_translate -q -of LAN rbg.png erdas.lan", gdalPnm + "erdas.lan erdas.lan.pnm", nullptr, true},
      {"ehdr.bil", "gdal_translate -q -of EHdr rbg.png ehdr.bil", gdalPnm + "ehdr.bil ehdr.bil.pnm", nullptr, true},
      {"envi.hdr", "gdal_translate -q -of ENVI rbg.png envi.img", gdalPnm + "envi.img envi.hdr.pnm", nullptr, false},
      {"pal.gif", "gdal_translate -q -of GIF pal.png pal.gif", expanded + "pal.gif pal.gif.pnm", nullptr, false},
      {"photo.jpg", "gdal_translate -q -of JPEG rbg.png photo.jpg", "djpeg -pnm photo.jpg > photo.jpg.pnm", nullptr,
       false},
      {"rgb.bmp", "gdal_translate -q -of BMP rbg.png rgb.bmp", gdalPnm + "rgb.bmp rgb.bmp.pnm", nullptr, false},
      {"pal8.bmp", "gdal_translate -q -of BMP pal.png pal8.bmp", expanded + "pal8.bmp pal8.bmp.pnm", nullptr, false},
      {"pal4.bmp", "convert rbg.png -type Palette BMP3:pal4.bmp", expanded + "pal4.bmp pal4.bmp.pnm", nullptr, false},
      {"bits.bmp", "convert rbg.png -monochrome BMP3:bits.bmp", expanded + "bits.bmp bits.bmp.pnm", nullptr, false},
      {"pixmap.ppm", "gdal_translate -q -of PNM rbg.png pixmap.ppm", "cp pixmap.ppm pixmap.ppm.pnm", nullptr, false},
      {"img.pcx", "convert rbg.png PCX:img.pcx", "pcxtoppm img.pcx > img.pcx.pnm", nullptr, false},
      {"img.tga", "pamtotga -rgb -norle rbg.ppm > img.tga", "tgatoppm img.tga > img.tga.pnm", nullptr, false},
      {"std.ras", "pnmtorast -standard rbg.ppm > std.ras", "rasttopnm std.ras > std.ras.pnm", nullptr, false},
      {"img.xbm", "ppmtopgm rbg.ppm | pgmtopbm -threshold | pbmtoxbm > img.xbm", "xbmtopbm img.xbm > img.xbm.pnm",
       nullptr, false},
      // A refusal after a file was shown leaves that file shown.
      {"rgb.ras", "convert rbg.png SUN:rgb.ras", "", "Sun raster images of type 3 (RGB) are not read", false},
      {"img.xwd", "pnmtoxwd rbg.ppm > img.xwd", "xwdtopnm img.xwd > img.xwd.pnm", nullptr, false},
      {"plain.ppm", "pnmtoplainpnm rbg.ppm > plain.ppm", "", "Plain any-maps (P3)", false},
      {"image.ntf", "gdal_translate -q -of NITF rbg.png image.ntf", gdalPnm + "image.ntf image.ntf.pnm", nullptr,
       false},
      {"blocks.ntf", "gdal_translate -q -of NITF -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 rbg.png blocks.ntf",
       gdalPnm + "blocks.ntf blocks.ntf.pnm", nullptr, false},
      {"nsif.ntf", "gdal_translate -q -of NITF -co FHDR=NSIF01.00 rbg.png nsif.ntf", gdalPnm + "nsif.ntf nsif.ntf.pnm",
       nullptr, false},
      {"jpeg.ntf", "gdal_translate -q -of NITF -co IC=C3 rbg.png jpeg.ntf", gdalPnm + "jpeg.ntf jpeg.ntf.pnm", nullptr,
       false},
      {"bands.hdf", "gdal_translate -q -of HDF4Image -co RANK=2 -b 1 -outsize 128 96 rbg.png bands.hdf",
       gdalPnm + "bands.hdf bands.hdf.pnm", nullptr, true},
      // A raster map of a GRASS database: its cells are the red band as
      // bytes, which GDAL reads through a header beside them; that header
      // goes before the program opens the map, so that the map is seen as
      // a GRASS one.
      {"db/PERMANENT/cell/red",
       "mkdir -p db/PERMANENT/cell db/PERMANENT/cellhd && gdal_translate -q -of ENVI -b 1 rbg.png "
       "db/PERMANENT/cell/red && printf 'proj: 99\\nzone: 0\\nnorth: 48\\nsouth: 0\\neast: 64\\nwest: 0\\n"
       "rows: 48\\ncols: 64\\nformat: 0\\ncompressed: 0\\n' > db/PERMANENT/cellhd/red && " +
           gdalPnm + "db/PERMANENT/cell/red db/PERMANENT/cell/red.pnm",
       "rm -f db/PERMANENT/cell/red.hdr db/PERMANENT/cell/red.aux.xml", nullptr, true},
      // One grid of an HDF-EOS file, named by its data set name: the red
      // band written as its 8-bit field through the HDF-EOS library.
      {"grid.hdf:heg:G",
       "gdal_translate -q -of ENVI -b 1 -outsize 128 96 -r near rbg.png red.raw && /usr/bin/python3 ../eosgrid.py",
       gdalPnm + "'HDF4_EOS:EOS_GRID:\"grid.hdf\":G:Red' grid.hdf:heg:G.pnm", nullptr, true},
  };
  // The HDF-EOS grid can only be made where the HDF-EOS library is.
  std::vector<Case> cases(std::begin(all), std::end(all));
  struct stat library;
  if (stat("/usr/lib/x86_64-linux-gnu/libhdfeos.so.0", &library) != 0 && stat("/usr/lib/libhdfeos.so.0", &library) != 0)
    cases.pop_back();
  FreshUser user;
  // No stretch and nearest resampling: the view shows the file's own
  // pixel values at 1:1.
  ASSERT_EQ(mkdir((user.home + "/.config").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((user.home + "/.config/zyq").c_str(), 0700), 0);
  WriteFile(user.preferences, "DefaultEnhancement: 1\nResampleMethod: Nearest\n");
  const std::string data = user.dir.file("image files");
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  // The HDF-EOS grid's maker: the red band at 128 x 96 (a field of less
  // than 10,000 cells is no channel) in a UTM grid.
  WriteFile(data + "/eosgrid.py",
            "import ctypes\ncells = open('red.raw', 'rb').read()\n"
            "eos = ctypes.CDLL('libhdfeos.so.0')\nD2 = ctypes.c_double * 2\nI2 = ctypes.c_int32 * 2\n"
            "f = eos.GDopen(b'grid.hdf', 4)\n"
            "g = eos.GDcreate(f, b'G', 128, 96, D2(500000, 4000096), D2(500128, 4000000))\n"
            "eos.GDdefproj(g, 1, 31, 12, (ctypes.c_double * 16)())\n"
            "eos.GDdeffield(g, b'Red', b'YDim,XDim', 21, 0)\n"
            "eos.GDwritefield(g, b'Red', I2(0, 0), None, I2(96, 128), cells)\n"
            "eos.GDdetach(g)\neos.GDclose(f)\n");
  // Each case in a folder of its own. Its picture: red, blue and green
  // quarters with a white and a black corner, so that a picture turned or
  // mirrored shows wrong, and a small white square at a place of the
  // case's own, so that a view still showing the file before never passes
  // for the next.
  std::vector<std::string> folders;
  std::string make = "true";
  for (const Case& c : cases) {
    const int at = 9 + 2 * static_cast<int>(folders.size());
    folders.push_back(data + "/case " + std::to_string(folders.size()));
    make += " && mkdir " + ShellWord(folders.back()) + " && cd " + ShellWord(folders.back()) +
            " && convert -size 64x48 xc:blue -fill red -draw 'rectangle 0,0 31,47' -fill lime "
            "-draw 'rectangle 32,24 63,47' -fill white -draw 'rectangle 0,0 7,7' -fill black "
            "-draw 'rectangle 56,40 63,47' -fill white -draw 'rectangle " +
            std::to_string(at) + ",20 " + std::to_string(at + 1) +
            ",21' -type TrueColor PNG24:rbg.png && convert rbg.png -type Palette PNG8:pal.png && "
            "convert rbg.png rbg.ppm && " +
            c.make + (c.oracle.empty() ? "" : " && " + c.oracle);
  }
  ASSERT_EQ(std::system(("(" + make + ") 2>/dev/null").c_str()), 0) << make;

  SampleRun run(user);
  Display* display = run.display;
  for (const Case& c : cases) {
    if (!run.up) break;
    SCOPED_TRACE(c.file);
    const std::string path = folders[static_cast<size_t>(&c - cases.data())] + "/" + c.file;
    const bool shows = !c.oracle.empty();
    if (c.fresh) run.viewer = NewProject(display, run.viewer);
    ASSERT_NE(run.viewer.xid, 0u);
    const Picture before = SettledPicture(display, run.viewer.xid);
    const size_t traced = ReadFile(user.log).size();
    // The project the sample opened in holds changes, so that Save Project
    // is offered and Open... is the fifth entry; a new project's may hold
    // none, and Open... is then reached by its key.
    const bool selected = ChooseAndTypePath(display, run.viewer, &c == cases.data() ? 5 : 0, path);
    if (!selected)
      KeepPicture(WindowPicture(display, DefaultRootWindow(display)),
                  TestPicturePath(user.dir, (std::string("screen-") + c.file + ".ppm").c_str()));
    ASSERT_TRUE(selected) << "Open... showed no file selector";
    if (!shows) {
      ExpectOneBoxThenAsBefore(run, traced, before, path, c.reason);
      continue;
    }
    const Picture wanted = ReadAnyMap(path + ".pnm");
    ASSERT_GT(wanted.w, 0) << "the oracle wrote no picture";
    ASSERT_FALSE(ShowsPicture(before, wanted)) << "the view showed the picture before the file was opened";
    Picture seen;
    const bool shown = WaitFor(
        [&] {
          run.viewer = FindViewer(display);
          return ShowsPicture(seen = WindowPicture(display, run.viewer.xid), wanted);
        },
        std::chrono::seconds(30));
    if (!shown) KeepPicture(seen, TestPicturePath(user.dir, (std::string("opened-") + c.file + ".ppm").c_str()));
    EXPECT_TRUE(shown) << "the view does not show the file's pixels";
    const std::vector<std::string> boxes = BoxesShownSince(ReadFile(user.log), traced);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  run.End();
}

// Arc/Info data of three kinds opened one after another with File >
// Open..., each in a new project: an interchange file's grid, an
// interchange file's coverage and a binary coverage's arcs. Each is
// drawn into the view (its picture changes, and a grid shows both of its
// values apart) and no box says anything.
TEST(BriselStartOnX, ArcInfoFilesAndCoveragesShowInTheView) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  FreshUser user;
  const std::string data = user.dir.file("arc info");
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  auto e = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%14.7E", v);
    return std::string(text);
  };
  // A 64 x 48 grid: 10 in the left half, 200 in the right.
  std::string grid = "EXP  0 /tmp/GRID.E00\nGRD  2\n        64        48         1" + e(-9999) + "\n" + e(1) + e(1) +
                     "\n" + e(0) + e(0) + "\n" + e(64) + e(48) + "\n";
  for (int r = 0; r < 48; ++r)
    for (int c = 0; c < 64; ++c) {
      char v[16];
      std::snprintf(v, sizeof v, "%14d", c < 32 ? 10 : 200);
      grid += v;
      if (c % 5 == 4 || c == 63) grid += "\n";
    }
  WriteFile(data + "/grid.e00", grid + "EOG\nEOS\n");
  // Two crossing arcs of a coverage.
  const char* end = "        -1         0         0         0         0         0         0\n";
  WriteFile(data + "/cross.e00",
            "EXP  0 /tmp/CROSS.E00\nARC  2\n         1         1         0         0         0"
            "         0         2\n" +
                e(0) + e(0) + e(100) + e(100) +
                "\n         2         2         0         0         0         0         2\n" + e(0) + e(100) + e(100) +
                e(0) + "\n" + end + "EOS\n");
  // The same cross as a binary coverage's "arc.adf".
  auto be = [](int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return std::string{static_cast<char>(u >> 24), static_cast<char>(u >> 16 & 0xFF), static_cast<char>(u >> 8 & 0xFF),
                       static_cast<char>(u & 0xFF)};
  };
  auto bf = [&](float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return be(static_cast<int32_t>(u));
  };
  std::string arcs;
  for (int k = 0; k < 2; ++k) {
    const std::string body =
        be(k + 1) + be(0) + be(0) + be(0) + be(0) + be(2) + bf(0) + bf(k ? 100 : 0) + bf(100) + bf(k ? 0 : 100);
    arcs += be(k + 1) + be(static_cast<int32_t>(body.size() / 2)) + body;
  }
  std::string header = be(9993) + be(1) + std::string(16, '\0') + be(static_cast<int32_t>((100 + arcs.size()) / 2));
  header.resize(100, '\0');
  ASSERT_EQ(mkdir((data + "/cover").c_str(), 0700), 0);
  WriteFile(data + "/cover/arc.adf", header + arcs);

  SampleRun run(user);
  Display* display = run.display;
  bool first = true;
  // The binary coverage is chosen by its arcs file, as the file selector
  // opens folders rather than hand them out.
  for (const char* name : {"grid.e00", "cross.e00", "cover/arc.adf"}) {
    if (!run.up) break;
    SCOPED_TRACE(name);
    const std::string path = data + "/" + name;
    run.viewer = NewProject(display, run.viewer);
    ASSERT_NE(run.viewer.xid, 0u);
    const Picture before = SettledPicture(display, run.viewer.xid);
    const size_t traced = ReadFile(user.log).size();
    ASSERT_TRUE(ChooseAndTypePath(display, run.viewer, first ? 5 : 0, path)) << "Open... showed no file selector";
    first = false;
    Picture seen;
    const bool drawn = WaitFor(
        [&] {
          run.viewer = FindViewer(display);
          seen = SettledPicture(display, run.viewer.xid);
          return seen.w > 0 && !(seen == before);
        },
        std::chrono::seconds(30));
    if (!drawn) KeepPicture(seen, TestPicturePath(user.dir, "opened-arcinfo.ppm"));
    EXPECT_TRUE(drawn) << "the view did not change";
    if (std::string(name) == "grid.e00") {
      // The two halves of the grid draw in two greys far apart.
      uint32_t darkest = 0xFFFFFF, brightest = 0;
      for (uint32_t c : seen.px) {
        const uint32_t grey = c & 0xFF;
        if ((c >> 16 & 0xFF) != grey || (c >> 8 & 0xFF) != grey) continue;
        darkest = std::min(darkest, grey);
        brightest = std::max(brightest, grey);
      }
      EXPECT_GT(brightest, darkest + 100) << "the grid's two values do not show apart";
    }
    const std::vector<std::string> boxes = BoxesShownSince(ReadFile(user.log), traced);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  run.End();
}

// An Arc/Info binary grid opened with File > Open... by its header file in
// the grid's folder: the view draws it, its two halves (10 and 200) in two
// greys far apart, and no box says anything.
TEST(BriselStartOnX, ArcInfoBinaryGridShowsInTheView) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  FreshUser user;
  abg_fixture::Grid grid;
  grid.width = 64;
  grid.height = 48;
  for (int r = 0; r < grid.height; ++r)
    for (int c = 0; c < grid.width; ++c) grid.values.push_back(c < 32 ? 10 : 200);
  const std::string folder = user.dir.file("binary grid");
  abg_fixture::WriteGrid(folder, grid);

  SampleRun run(user);
  Display* display = run.display;
  ASSERT_TRUE(run.up);
  run.viewer = NewProject(display, run.viewer);
  ASSERT_NE(run.viewer.xid, 0u);
  const Picture before = SettledPicture(display, run.viewer.xid);
  const size_t traced = ReadFile(user.log).size();
  ASSERT_TRUE(ChooseAndTypePath(display, run.viewer, 5, folder + "/hdr.adf")) << "Open... showed no file selector";
  Picture seen;
  const bool drawn = WaitFor(
      [&] {
        run.viewer = FindViewer(display);
        seen = SettledPicture(display, run.viewer.xid);
        return seen.w > 0 && !(seen == before);
      },
      std::chrono::seconds(30));
  EXPECT_TRUE(drawn) << "the view did not change";
  // The grid is what changed in long runs along the lines of the view pane
  // (right of the tree list; a button's text changes in short ones): in
  // each such run the left half draws darker than the right half.
  double left = 0, right = 0;
  int rows = 0;
  const bool sameSize = seen.w == before.w && seen.h == before.h;
  for (int y = 0; sameSize && y < seen.h; ++y) {
    const uint32_t* now = seen.px.data() + static_cast<size_t>(y) * static_cast<size_t>(seen.w);
    const uint32_t* was = before.px.data() + static_cast<size_t>(y) * static_cast<size_t>(seen.w);
    int from = 0, to = 0;
    for (int x = seen.w / 3, start = -1; x <= seen.w; ++x) {
      const bool changed = x < seen.w && now[x] != was[x];
      if (changed && start < 0) start = x;
      if (!changed && start >= 0) {
        if (x - start > to - from) from = start, to = x;
        start = -1;
      }
    }
    if (to - from < 40) continue;
    const int middle = (from + to) / 2;
    for (int x = from; x < to; ++x) (x < middle ? left : right) += (now[x] & 0xFF) / ((to - from) / 2.0);
    ++rows;
  }
  if (rows) left /= rows, right /= rows;
  if (!drawn || rows < 20 || right < left + 100) KeepPicture(seen, TestPicturePath(user.dir, "opened-binary-grid.ppm"));
  EXPECT_GE(rows, 20) << "the grid's lines were not drawn in the view";
  EXPECT_GT(right, left + 100) << "the grid's two halves do not show apart";
  const std::vector<std::string> boxes = BoxesShownSince(ReadFile(user.log), traced);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  run.End();
}

// The writer of maps beside the map library's tests; a relative __FILE__
// is relative to the build tree, the folder above this program's.
std::string MapWriter() {
  std::string here = __FILE__;
  if (here[0] != '/') {
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string folder = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    here = folder.substr(0, folder.rfind('/')) + "/../" + here;
  }
  return here.substr(0, here.rfind("/cv/shell/")) + "/base/gdbfrmts/mavro/mavro_writer.py";
}

// Whether the picture shows `wanted`, at any scale, with a line drawn over
// it from its bottom left to its top right corner: the picture's place is
// the box of its colours other than white, every cell clear of the line
// shows its colour, and along much of the line another colour is drawn.
bool ShowsPictureUnderDiagonal(const Picture& shown, const Picture& wanted) {
  if (wanted.px.empty() || shown.px.empty()) return false;
  std::vector<uint32_t> colours;
  for (uint32_t c : wanted.px)
    if ((c & 0xFFFFFF) != 0xFFFFFF && std::find(colours.begin(), colours.end(), c) == colours.end())
      colours.push_back(c);
  // Areas of one colour, not the window's texts and icons, place it.
  auto pixel = [&](int x, int y) { return shown.px[static_cast<size_t>(y * shown.w + x)]; };
  int left = shown.w, top = shown.h, right = -1, bottom = -1;
  for (int y = 2; y + 2 < shown.h; ++y)
    for (int x = 2; x + 2 < shown.w; ++x) {
      const uint32_t c = pixel(x, y);
      if (std::find(colours.begin(), colours.end(), c) != colours.end() && pixel(x - 2, y) == c &&
          pixel(x + 2, y) == c && pixel(x, y - 2) == c && pixel(x, y + 2) == c)
        left = std::min(left, x - 2), right = std::max(right, x + 2), top = std::min(top, y - 2),
        bottom = std::max(bottom, y + 2);
    }
  if (right < left) return false;
  const double cellW = (right - left + 1.0) / wanted.w, cellH = (bottom - top + 1.0) / wanted.h;
  auto at = [&](double x, double y) {
    const int ix = std::clamp(static_cast<int>(x), 0, shown.w - 1),
              iy = std::clamp(static_cast<int>(y), 0, shown.h - 1);
    return shown.px[static_cast<size_t>(iy * shown.w + ix)];
  };
  const double slope = static_cast<double>(wanted.h) / wanted.w;
  for (int wy = 0; wy < wanted.h; ++wy)
    for (int wx = 0; wx < wanted.w; ++wx) {
      const double cells = std::fabs(slope * (wx + 0.5) - (wanted.h - wy - 0.5)) / std::sqrt(1 + slope * slope);
      if (cells > 1.5 &&
          at(left + (wx + 0.5) * cellW, top + (wy + 0.5) * cellH) != wanted.px[static_cast<size_t>(wy * wanted.w + wx)])
        return false;
    }
  int drawn = 0, looked = 0;
  for (double t = 0.02; t < 0.985; t += 0.01, ++looked) {
    const double x = left + t * (right - left + 1), y = bottom + 1 - t * (bottom - top + 1);
    const int wx = std::min(static_cast<int>(t * wanted.w), wanted.w - 1);
    const int wy = std::min(static_cast<int>((1 - t) * wanted.h), wanted.h - 1);
    const uint32_t under = wanted.px[static_cast<size_t>(wy * wanted.w + wx)];
    bool other = false;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) other = other || at(x + dx, y + dy) != under;
    drawn += other;
  }
  return 10 * drawn >= 3 * looked;
}

// A map of the older GIS written by the tests' own writer: one polygon
// cover of 64 x 48 values in quarters, a colour table, and a level with a
// line across the map. File > Open... on its header file shows the cover
// in the colours of its table, the bottom line of the cover at the bottom
// of the view, and the level's line drawn over it.
TEST(BriselStartOnX, AMapsCoverShowsInItsColourTableUnderItsLines) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  FreshUser user;
  ASSERT_EQ(mkdir((user.home + "/.config").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((user.home + "/.config/zyq").c_str(), 0700), 0);
  WriteFile(user.preferences, "DefaultEnhancement: 1\nResampleMethod: Nearest\n");
  const std::string data = user.dir.file("old maps");
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  // Stored line 1 is the southernmost: the bottom half holds 1 and 2, the
  // top half 3 and 4, and one pixel near the top left 4 (0 is no data).
  const uint8_t palette[5][3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
  std::string cover = "cover=1,1,1,64";
  Picture wanted;
  wanted.w = 64;
  wanted.h = 48;
  std::string ppm = "P6\n64 48\n255\n";
  std::vector<int> values(64 * 48);
  for (int line = 1; line <= 48; ++line) {
    cover += "/";
    for (int x = 0; x < 64; ++x) {
      int v = line <= 24 ? (x < 32 ? 1 : 2) : (x < 32 ? 3 : 4);
      if (line == 44 && x == 5) v = 4;
      values[static_cast<size_t>((48 - line) * 64 + x)] = v;
      cover += (x ? "," : "") + std::to_string(v);
    }
  }
  for (int v : values) ppm.append(reinterpret_cast<const char*>(palette[v]), 3);
  WriteFile(data + "/wanted.ppm", ppm);
  const std::string writer = MapWriter();
  const std::string base = data + "/town";
  const std::string command = "/usr/bin/python3 " + ShellWord(writer) + " " + ShellWord(base) +
                              " little unitsize=1000 rextent=0,0,64000,48000 vextent=0,0,64000,48000 cluts=TOWN "
                              "palette=0,0,0/255,0,0/0,0,255/0,255,0/255,255,255 lineindex=1 "
                              "line=2:0,0,64000,48000 " +
                              cover;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  SampleRun run(user);
  Display* display = run.display;
  if (run.up) {
    run.viewer = NewProject(display, run.viewer);
    ASSERT_NE(run.viewer.xid, 0u);
    const size_t traced = ReadFile(user.log).size();
    ASSERT_TRUE(ChooseAndTypePath(display, run.viewer, 0, base + ".hdr")) << "Open... showed no file selector";
    const Picture expected = ReadAnyMap(data + "/wanted.ppm");
    ASSERT_EQ(expected.w, 64);
    Picture seen;
    const bool shown = WaitFor(
        [&] {
          run.viewer = FindViewer(display);
          return ShowsPictureUnderDiagonal(seen = WindowPicture(display, run.viewer.xid), expected);
        },
        std::chrono::seconds(30));
    if (!shown) KeepPicture(seen, TestPicturePath(user.dir, "opened-town.ppm"));
    EXPECT_TRUE(shown) << "the view does not show the cover in its colours under the level's line";
    const std::vector<std::string> boxes = BoxesShownSince(ReadFile(user.log), traced);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  run.End();
}

// A map of the older GIS with vector elements only: eleven lines across
// its extents on level 1. File > Open... on its header file draws each of
// them across the view.
TEST(BriselStartOnX, AMapsLinesShowInTheView) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  FreshUser user;
  const std::string data = user.dir.file("old maps");
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  const std::string writer = MapWriter();
  const std::string base = data + "/roads";
  std::string lines;
  for (int k = 0; k <= 40; k += 4)
    lines += " line=1:0," + std::to_string(k * 1000) + ",64000," + std::to_string(k * 1000);
  const std::string command = "/usr/bin/python3 " + ShellWord(writer) + " " + ShellWord(base) +
                              " little unitsize=1000 vextent=0,0,64000,48000 lineindex=1" + lines;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  SampleRun run(user);
  Display* display = run.display;
  if (run.up) {
    run.viewer = NewProject(display, run.viewer);
    ASSERT_NE(run.viewer.xid, 0u);
    const Picture before = SettledPicture(display, run.viewer.xid);
    const size_t traced = ReadFile(user.log).size();
    ASSERT_TRUE(ChooseAndTypePath(display, run.viewer, 0, base + ".hdr")) << "Open... showed no file selector";
    // The rows of the view that a line drawn in a strong colour crosses
    // for most of the view's width.
    auto lineRows = [](const Picture& p) {
      int rows = 0;
      bool previous = false;
      for (int y = 0; y < p.h; ++y) {
        int coloured = 0;
        for (int x = 0; x < p.w; ++x) {
          const uint32_t c = p.px[static_cast<size_t>(y * p.w + x)];
          const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
          coloured += std::max({r, g, b}) - std::min({r, g, b}) > 120;
        }
        const bool line = coloured > p.w / 2;
        rows += line && !previous;
        previous = line;
      }
      return rows;
    };
    Picture seen;
    const bool shown = WaitFor(
        [&] {
          run.viewer = FindViewer(display);
          return lineRows(seen = WindowPicture(display, run.viewer.xid)) == 11;
        },
        std::chrono::seconds(30));
    if (!shown) KeepPicture(seen, TestPicturePath(user.dir, "opened-roads.ppm"));
    EXPECT_TRUE(shown) << "the view does not draw the eleven lines (" << lineRows(seen) << ")";
    EXPECT_NE(lineRows(before), 11);
    const std::vector<std::string> boxes = BoxesShownSince(ReadFile(user.log), traced);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  run.End();
}

// Whether the picture shows an image that rises from dark on the left to
// light on the right: in many of its rows a long run of greys that never
// darkens from left to right, brightens in many steps and spans much of
// the scale (the window's own greys are flat, its texts one step).
bool ShowsRamp(const Picture& p) {
  int rows = 0;
  for (int y = 0; y < p.h; ++y) {
    int start = 0, steps = 0;
    for (int x = 1; x <= p.w; ++x) {
      const uint32_t c = x < p.w ? p.px[static_cast<size_t>(y * p.w + x)] : 0;
      const int v = c & 0xFF, u = p.px[static_cast<size_t>(y * p.w + x - 1)] & 0xFF;
      const bool grey =
          x < p.w && ((c >> 16) & 0xFF) == static_cast<uint32_t>(v) && ((c >> 8) & 0xFF) == static_cast<uint32_t>(v);
      if (grey && v >= u) {
        steps += v > u;
        continue;
      }
      if (x - start >= 80 && steps >= 20 &&
          u - static_cast<int>(p.px[static_cast<size_t>(y * p.w + start)] & 0xFF) >= 60) {
        ++rows;
        break;
      }
      start = x;
      steps = 0;
    }
  }
  return rows >= 20;
}

// Elevation cells (a USGS DEM in UTM and a level-0 DTED cell), a VICAR
// image and an ADRG distribution written by GDAL, and a SpotSAR scene, a
// WorldMap image, a keyword-header orthophoto and a GDE terrain grid
// written from their layouts, each a ramp that rises from west to east:
// File > Open... on each, in a new project of its own, draws it dark on
// the left and light on the right, and no box is shown.
TEST(BriselStartOnX, ElevationAndMapGraphicsRampsOpenDarkToLight) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  if (std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-gdal is not installed";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  FreshUser user;
  const std::string data = user.dir.file("ramps");
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  WriteFile(data + "/make.py",
            "from osgeo import gdal, osr\nimport numpy as np\ngdal.UseExceptions()\n"
            "def ramp(w, h, step, kind):\n"
            "    return (np.arange(w)[None, :] * step + np.zeros((h, 1))).astype(kind)\n"
            "utm = osr.SpatialReference(); utm.ImportFromEPSG(32611)\n"
            "ll = osr.SpatialReference(); ll.ImportFromEPSG(4326)\n"
            "ds = gdal.GetDriverByName('MEM').Create('', 200, 150, 1, gdal.GDT_Int16)\n"
            "ds.SetGeoTransform((400020, 30, 0, 3800010, 0, -30)); ds.SetProjection(utm.ExportToWkt())\n"
            "ds.GetRasterBand(1).WriteArray(ramp(200, 150, 5, np.int16))\n"
            "gdal.GetDriverByName('USGSDEM').CreateCopy('ramp.dem', ds, options=['PRODUCT=DEFAULT'])\n"
            "ds = gdal.GetDriverByName('MEM').Create('', 121, 121, 1, gdal.GDT_Int16)\n"
            "ds.SetGeoTransform((-118 - 1 / 240, 1 / 120, 0, 35 + 1 / 240, 0, -1 / 120))\n"
            "ds.SetProjection(ll.ExportToWkt())\n"
            "ds.GetRasterBand(1).WriteArray(ramp(121, 121, 20, np.int16))\n"
            "gdal.GetDriverByName('DTED').CreateCopy('w118n34.dt0', ds)\n"
            "v = gdal.GetDriverByName('VICAR').Create('ramp.vic', 200, 150, 1, gdal.GDT_Byte)\n"
            "v.GetRasterBand(1).WriteArray(ramp(200, 150, 1, np.uint8)); v = None\n"
            "ds = gdal.GetDriverByName('MEM').Create('', 200, 150, 3, gdal.GDT_Byte)\n"
            "ds.SetGeoTransform((-10, 0.001, 0, 50, 0, -0.001)); ds.SetProjection(ll.ExportToWkt())\n"
            "for b in range(3): ds.GetRasterBand(b + 1).WriteArray(ramp(200, 150, 1, np.uint8))\n"
            "gdal.GetDriverByName('ADRG').CreateCopy('ABCDEF01.GEN', ds)\n"
            // The two without a writer of GDAL's, from their header layouts.
            "import struct\n"
            "h = bytearray(4096); h[0:4] = bytes([0xAF, 0xBE, 0xCD, 0x09])\n"
            "h[2088:2096] = struct.pack('>ii', 200, 150)\n"
            "open('ramp.sar', 'wb').write(bytes(h) + b''.join(struct.pack('>H', x * 300) for y in range(150) "
            "for x in range(200)))\n"
            "open('ramp.rh', 'w').write('ramp\\nSIZPIX_X = : 200\\nSIZPIX_Y = : 150\\n')\n"
            "open('ramp.bsf.w', 'wb').write(bytes(ramp(200, 150, 1, np.uint8).flatten()))\n"
            "keys = [('BEGIN_USGS_DOQ_HEADER', ''), ('SAMPLES_AND_LINES', '200 150'),\n"
            "        ('BAND_CONTENT', 'BLACK&WHITE'), ('HORIZONTAL_COORDINATE_SYSTEM', 'UTM'),\n"
            "        ('COORDINATE_ZONE', '11'), ('HORIZONTAL_DATUM', 'NAD27'), ('HORIZONTAL_RESOLUTION', '2.0'),\n"
            "        ('XY_ORIGIN', '400000.0 3800000.0'), ('BYTE_COUNT', '1600'), ('END_USGS_HEADER', '')]\n"
            "head = b''.join((k.ljust(30) + v).strip().ljust(79).encode() + b'\\n' for k, v in keys)\n"
            "open('ramp.doq', 'wb').write(head.ljust(1600, b' ') + bytes(ramp(200, 150, 1, np.uint8).flatten()))\n"
            "open('ramp.dth', 'w').write('DTM Header\\nNUM_POSTS_XY 200 150\\nLOWER_LEFT_XYZ 1000.0 2000.0 0\\n'\n"
            "                            'UPPER_RIGHT_XYZ 2990.0 3490.0 2000\\nDTM_FORMAT DTM_GRID\\n')\n"
            "open('ramp.dte', 'wb').write(ramp(200, 150, 10, np.float32).astype('<f4').tobytes())\n");
  ASSERT_EQ(std::system(("cd " + ShellWord(data) + " && /usr/bin/python3 make.py").c_str()), 0);
  SampleRun run(user);
  Display* display = run.display;
  for (const char* file :
       {"ramp.dem", "w118n34.dt0", "ramp.vic", "ABCDEF01.GEN", "ramp.sar", "ramp.bsf.w", "ramp.doq", "ramp.dte"}) {
    if (!run.up) break;
    SCOPED_TRACE(file);
    run.viewer = NewProject(display, run.viewer);
    ASSERT_NE(run.viewer.xid, 0u);
    ASSERT_FALSE(ShowsRamp(SettledPicture(display, run.viewer.xid))) << "a ramp before the file was opened";
    const size_t traced = ReadFile(user.log).size();
    const std::string path = data + "/" + file;
    ASSERT_TRUE(ChooseAndTypePath(display, run.viewer, 0, path)) << "Open... showed no file selector";
    // The distribution's images are offered by name: the first after the
    // overview is chosen.
    if (path.find(".GEN") != std::string::npos) {
      Shown chooser;
      ASSERT_TRUE(WaitFor([&] { return (chooser = FindShown(display, "", ("Select: " + path).c_str())).xid != 0; },
                          std::chrono::seconds(20)))
          << "no list of the distribution's images";
      // The second name lies below the band that marks the first.
      const Picture list = SettledPicture(display, chooser.xid);
      const int column = list.w / 2;
      int first = -1, last = -1;
      for (int y = 0; y < list.h; ++y) {
        const uint32_t c = list.px[static_cast<size_t>(y * list.w + column)];
        const int r = c >> 16 & 0xFF, b = c & 0xFF;
        if (b > 80 && r < 60) last = y, first = first < 0 ? y : first;
      }
      ASSERT_GT(last, first) << "no name is marked";
      ClickThroughServer(display, chooser.attributes.x + column, chooser.attributes.y + last + (last - first) / 2 + 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // OK is the button on the left under the list: the middle of the
      // dark pixels there, rows that are one line across left out.
      auto isWhite = [&](int y) { return (list.px[static_cast<size_t>(y * list.w + column)] & 0xFFFFFF) == 0xFFFFFF; };
      int white = last;
      while (white < list.h && !isWhite(white)) ++white;
      while (white < list.h && isWhite(white)) ++white;
      int left = list.w, right = -1, top = list.h, bottom = -1;
      for (int y = white + 4; y < list.h; ++y) {
        int dark = 0;
        for (int x = 0; x < list.w; ++x) dark += (list.px[static_cast<size_t>(y * list.w + x)] & 0xC0C0C0) == 0;
        if (dark > list.w / 2) continue;
        for (int x = 0; x < list.w / 2; ++x)
          if ((list.px[static_cast<size_t>(y * list.w + x)] & 0xC0C0C0) == 0)
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
      ASSERT_GE(right, left) << "no OK button";
      ClickThroughServer(display, chooser.attributes.x + (left + right) / 2, chooser.attributes.y + (top + bottom) / 2);
    }
    Picture seen;
    const bool shown = WaitFor(
        [&] {
          run.viewer = FindViewer(display);
          return ShowsRamp(seen = WindowPicture(display, run.viewer.xid));
        },
        std::chrono::seconds(30));
    if (!shown) KeepPicture(seen, TestPicturePath(user.dir, (std::string("opened-") + file + ".ppm").c_str()));
    EXPECT_TRUE(shown) << "the view does not draw the ramp dark to light";
    const std::vector<std::string> boxes = BoxesShownSince(ReadFile(user.log), traced);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  run.End();
}

// A vector map of the older GIS kept as a topology pair in a study area:
// File > Open... on its topology file reaches the plug-in, whose arcs draw
// into the view, and no box is shown.
TEST(BriselStartOnX, ATopologyPairShowsInTheView) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  FreshUser user;
  const std::string data = user.dir.file("study area");
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  const double corners[4] = {0, 0, 32.768, 32.768};
  topwriter::WriteStudyAreaParameters(data, corners, "1 1");
  topwriter::Write(topwriter::Squares(), topwriter::kDOS, data + "/roads");
  SampleRun run(user);
  Display* display = run.display;
  if (run.up) {
    run.viewer = NewProject(display, run.viewer);
    ASSERT_NE(run.viewer.xid, 0u);
    const Picture before = SettledPicture(display, run.viewer.xid);
    const size_t traced = ReadFile(user.log).size();
    ASSERT_TRUE(ChooseAndTypePath(display, run.viewer, 0, data + "/roads.top")) << "Open... showed no file selector";
    // The runs of columns drawn in a strong colour over a third of the
    // window's height or more: the square's two sides and the arc that
    // splits it.
    auto upright = [](const Picture& p) {
      int runs = 0;
      bool previous = false;
      for (int x = 0; x < p.w; ++x) {
        int coloured = 0;
        for (int y = 0; y < p.h; ++y) {
          const uint32_t c = p.px[static_cast<size_t>(y * p.w + x)];
          const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
          coloured += std::max({r, g, b}) - std::min({r, g, b}) > 120;
        }
        const bool line = coloured > p.h / 3;
        runs += line && !previous;
        previous = line;
      }
      return runs;
    };
    Picture seen;
    const bool drawn = WaitFor(
        [&] {
          run.viewer = FindViewer(display);
          seen = SettledPicture(display, run.viewer.xid);
          return upright(seen) == 3;
        },
        std::chrono::seconds(30));
    if (!drawn) KeepPicture(seen, TestPicturePath(user.dir, "opened-topology.ppm"));
    EXPECT_TRUE(drawn) << "the view does not draw the arcs (" << upright(seen) << " upright lines)";
    EXPECT_EQ(upright(before), 0);
    const std::string log = ReadFile(user.log);
    EXPECT_EQ(log.find("has not been correctly registered", traced), std::string::npos) << log.substr(traced);
    const std::vector<std::string> boxes = BoxesShownSince(log, traced);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }
  run.End();
}

// File > Open Project... on files that are no projects: one box says so,
// naming the file as it was chosen, not under a project's extension;
// nothing is asked about the open project, no second box follows, and
// the project stays open with its map as it was.
TEST(BriselStartOnX, AFileThatIsNoProjectIsRefusedInOneBoxAndTheOpenProjectStays) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  FreshUser user;
  const std::string data = user.dir.file("my files");
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  ASSERT_EQ(std::system(("cd " + ShellWord(data) + " && convert -size 40x30 xc:red picture.bmp").c_str()), 0);
  WriteFile(data + "/notes.gpr", "not a project\n");
  SampleRun run(user);
  for (const char* file : {"picture.bmp", "notes.gpr"}) {
    if (!run.up) break;
    SCOPED_TRACE(file);
    const std::string path = data + "/" + file;
    const Picture before = SettledPicture(run.display, run.viewer.xid);
    const size_t traced = ReadFile(user.log).size();
    ASSERT_TRUE(ChooseAndTypePath(run.display, run.viewer, 2, path)) << "Open Project... showed no file selector";
    ExpectOneBoxThenAsBefore(run, traced, before, "File : " + path, "File is not a recognised project file format.");
  }
  run.End();
}

// ---- printing from the File menu ----

// The tests' own print server for one case, its settings taken back
// however the case ends.
struct PrintServerForTheCase {
  PrintServerForTheCase() { TestPrintServer::Start(true); }
  ~PrintServerForTheCase() { TestPrintServer::Stop(); }
  bool Up() const { return TestPrintServer::why.empty() && !TestPrintServer::root.empty(); }
};

// The pages of a PDF file as pdftoppm renders them at the dots per inch.
std::vector<Picture> PdfPages(const std::string& pdf, const std::string& stem, int dpi) {
  std::vector<Picture> pages;
  const std::string command =
      "pdftoppm -r " + std::to_string(dpi) + " " + ShellWord(pdf) + " " + ShellWord(stem) + " 2>&1";
  int status = 0;
  const std::string said = CommandOutput(command, &status);
  EXPECT_EQ(status, 0) << said;
  // One page is numbered 1; more pages are numbered with as many digits
  // as the last one has.
  for (int page = 1;; ++page) {
    Picture picture;
    for (const char* format : {"%d", "%02d", "%03d"}) {
      char number[16];
      std::snprintf(number, sizeof number, format, page);
      const std::string ppm = stem + "-" + number + ".ppm";
      if (access(ppm.c_str(), F_OK) == 0) {
        picture = ReadAnyMap(ppm);
        break;
      }
    }
    if (picture.px.empty()) break;
    pages.push_back(picture);
  }
  return pages;
}

// A colour close to another, channel by channel.
bool Near(uint32_t a, uint32_t b, int most) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > most) return false;
  return true;
}

// File > Print..., the last entry of the menu, chosen as a person does,
// and the print set-up dialog accepted with Return: the print goes to the
// user's default printer, a PDF queue of the tests' own print server. The
// job arrives there and completes; its PDF, rendered by pdftoppm, is one
// A4 page (the Letter paper of the new map does not spill onto a second)
// showing every pixel of the image at actual size, where the map sheet
// puts the image: its first area is the sheet less 6.35 mm on each side,
// shaped to the image and centred, so a 64 by 48 pixel image is 203.2 mm
// wide with its top-left corner 6.35 mm from the left and 63.5 mm from the
// top of the paper.
TEST(BriselStartOnX, FilePrintPutsTheMapOnOnePdfPageOfTheQueueAtItsPlaceAndScale) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  if (std::system("pdftoppm -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  PrintServerForTheCase server;
  if (!server.Up()) GTEST_SKIP() << TestPrintServer::why;
  const std::string queued = TestPrintServer::root + "/out/pdf";
  FreshUser user;
  ASSERT_EQ(mkdir((user.home + "/.config").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((user.home + "/.config/zyq").c_str(), 0700), 0);
  WriteFile(user.preferences, "DefaultEnhancement: 1\nResampleMethod: Nearest\n");
  // The user's own choice of default printer.
  ASSERT_EQ(mkdir((user.home + "/.cups").c_str(), 0700), 0);
  WriteFile(user.home + "/.cups/lpoptions", "Default nwpdf\n");
  // Red, blue and green quarters with a white and a black corner: a
  // picture turned, mirrored or shifted shows wrong.
  const std::string data = user.dir.file("my maps");
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  const std::string make = "cd " + ShellWord(data) +
                           " && convert -size 64x48 xc:blue -fill red -draw 'rectangle 0,0 31,47' -fill lime "
                           "-draw 'rectangle 32,24 63,47' -fill white -draw 'rectangle 0,0 7,7' -fill black "
                           "-draw 'rectangle 56,40 63,47' -type TrueColor PNG24:scene.png && "
                           "gdal_translate -q -of BMP scene.png scene.bmp && convert scene.png scene.ppm";
  ASSERT_EQ(std::system(("(" + make + ") > /dev/null 2>&1").c_str()), 0) << make;
  const Picture image = ReadAnyMap(data + "/scene.ppm");
  ASSERT_EQ(image.w, 64);

  SampleRun run(user, data + "/scene.bmp");
  if (run.up) {
    const size_t traced = ReadFile(user.log).size();
    WaitUntilNotBusy(run.display);
    ClickThroughServer(run.display, run.viewer.attributes.x + 14, run.viewer.attributes.y + 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    KeyThroughServer(run.display, XK_Up);
    KeyThroughServer(run.display, XK_Return);
    Shown dialog;
    EXPECT_TRUE(WaitFor([&] { return (dialog = FindShown(run.display, "", "Print Setup")).xid != 0; },
                        std::chrono::seconds(20)))
        << "File > Print... showed no print set-up dialog";
    if (dialog.xid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      KeyThroughServer(run.display, XK_Return);
      EXPECT_TRUE(WaitFor([&] { return access(queued.c_str(), F_OK) == 0; }, std::chrono::seconds(60)))
          << "no job reached the queue's back end";
      // The server keeps its finished jobs: this one completed, and none is
      // left waiting.
      std::string completed;
      WaitFor(
          [&] {
            return (completed = CommandOutput("lpstat -W completed -o nwpdf 2>&1")).find("nwpdf-") != std::string::npos;
          },
          std::chrono::seconds(20));
      EXPECT_NE(completed.find("nwpdf-"), std::string::npos) << completed;
      EXPECT_EQ(CommandOutput("lpstat -o nwpdf 2>&1"), "");
      const std::vector<std::string> boxes = BoxesShownSince(ReadFile(user.log), traced);
      EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
  }
  run.End();
  if (access(queued.c_str(), F_OK) != 0) return;
  const std::string pdf = ReadFile(queued);
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0) << pdf.substr(0, 40);
  const int dpi = 50;
  const std::vector<Picture> pages = PdfPages(queued, user.dir.file("printed"), dpi);
  ASSERT_EQ(pages.size(), 1u) << "exactly the page drawn";
  const Picture& page = pages[0];
  // A4 at 50 dots per inch.
  EXPECT_NEAR(page.w, 210 / 25.4 * dpi, 1);
  EXPECT_NEAR(page.h, 297 / 25.4 * dpi, 1);
  const double left = 6.35, top = 63.5, pixel = 203.2 / 64;
  const auto at = [&](double xMm, double yMm) {
    return static_cast<size_t>(yMm / 25.4 * dpi) * page.w + static_cast<size_t>(xMm / 25.4 * dpi);
  };
  // Every pixel of the image at the middle of its place on the page.
  int wrong = 0;
  for (int y = 0; y < image.h; ++y)
    for (int x = 0; x < image.w; ++x) {
      const uint32_t printed = page.px[at(left + (x + 0.5) * pixel, top + (y + 0.5) * pixel)];
      const uint32_t wanted = image.px[static_cast<size_t>(y) * image.w + x];
      if (!Near(printed, wanted, 8) && wrong++ < 5)
        ADD_FAILURE() << "image pixel (" << x << ", " << y << ") printed as " << std::hex << printed << ", not "
                      << wanted;
    }
  EXPECT_EQ(wrong, 0);
  // And nothing beside it: the paper around the image stays white.
  int inked = 0;
  for (int y = 0; y < page.h; ++y)
    for (int x = 0; x < page.w; ++x) {
      const double xMm = (x + 0.5) * 25.4 / dpi, yMm = (y + 0.5) * 25.4 / dpi;
      const bool inside =
          xMm > left - 0.6 && xMm < left + 64 * pixel + 0.6 && yMm > top - 0.6 && yMm < top + 48 * pixel + 0.6;
      if (!inside && page.px[static_cast<size_t>(y) * page.w + x] != 0xFFFFFF) ++inked;
    }
  EXPECT_EQ(inked, 0) << "pixels printed outside the image's place";
  if (wrong || inked) KeepPicture(page, TestPicturePath(user.dir, "printed.ppm"));
}

// Starts the program again and again, with and without its map server,
// and ends each start by SIGINT or SIGTERM at a random moment of its
// start-up or service: each ends of itself with success, its preferences
// saved.
void EndsAtAnyMoment(int starts, int latestMillis) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 pick(seed);
  for (int i = 0; i < starts; ++i) {
    FreshUser user;
    std::vector<std::string> args{kSample};
    if (i % 2) {
      int port = 0;
      const int taken = LoopbackListener(&port);
      ASSERT_GE(taken, 0);
      close(taken);
      args = {"-webserver", std::to_string(port), "-f", kSample};
    }
    const int signal = pick() % 2 ? SIGINT : SIGTERM;
    const auto after = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, latestMillis)(pick));
    SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(after.count()) + " ms" +
                 (i % 2 ? " with the map server" : ""));
    const pid_t pid = StartProgram(user, args);
    // Before its handlers are in place no program can end in order.
    ASSERT_TRUE(WaitFor([&] { return CatchesSignals(pid); }, std::chrono::seconds(30)));
    std::this_thread::sleep_for(after);
    EXPECT_EQ(EndsOn(pid, signal, std::chrono::seconds(20)), 0) << ReadFile(user.log);
    EXPECT_NE(ReadFile(user.preferences).find("AutoFileCollapseLevel: 5"), std::string::npos);
  }
}

TEST(BriselSignals, EndAtAnyMomentOfAFewStarts) { EndsAtAnyMoment(4, 1500); }

TEST(BriselSignals, SlowEndAtAnyMomentOfTwentyStarts) { EndsAtAnyMoment(20, 3000); }

}  // namespace

}  // namespace startup_test

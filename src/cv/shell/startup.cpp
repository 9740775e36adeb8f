// From the program's entry to the main loop: signals, the program's home and release, the start-up stages and
// their manager, the splash, making and running the application, memory limits and the shutdown.
#include "cv/shell/startup.h"
#include "cv/shell/tabletdigitizer.h"

#include <strings.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "base/gdbfrmts/bmp/bmp.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/imptime.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/startup.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/cvcom/comserver.h"
#include "cv/mapserver/webserver.h"
#include "cv/shell/initmanager.h"
#include "cv/shell/splash.h"
#include "cv/shell/widgetfactories.h"
#include "cv/shellbase/scriptrun.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/htmlhelp.h"
#include "wux/win/winmain.h"

namespace {

const char* gRelease = nullptr;

InitManager* gInitManager = nullptr;
int gShutdown = 0;
volatile std::sig_atomic_t gShutdownRequested = 0;
// Set for good by the first signal asking the program to end.
volatile std::sig_atomic_t gEndSignalled = 0;

// How long the shutdown keeps delivering what is left.
const double kDrainMicroseconds = 500000;

// The application object from "CreateTKVApp" on; GetTKVApp answers it
// only from "TKVAppInitialization" on.
TKVApp* gApplication = nullptr;

std::string ProgramKey(const char* subkey) {
  return std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\ZYQGroup\\Brisel") + IMPGetMajorRev() + "\\" +
         (subkey ? subkey : "");
}

void DestroyInitManager() {
  delete gInitManager;
  gInitManager = nullptr;
}

// The automation server registers or unregisters itself (and the program
// ends), or joins the session bus and start-up goes on.
void AutomationServerHook(int argc, char** argv) { StartComServer(argc, argv); }

// Set once the orderly shutdown has begun.
volatile std::sig_atomic_t gShutdownBegun = 0;
// The signal that asked the program to end.
volatile std::sig_atomic_t gEndSignal = 0;
// How long a call in progress may keep the dispatcher from the shutdown
// that a signal asked for: a running script stops before its next
// statement, so only a call that waits on something outside takes it;
// the grace leaves room for a script's unwinding, or a start-up stage
// still building its windows, on a loaded machine.
const unsigned kSignalGraceSeconds = 10;
// A batch run, where Ctrl-C stops the running script and not the program.
int gBatchRun = 0;
// The status a script asked the program to end with.
int gScriptStatus = 0;

// Ends the process from a signal handler: only what is safe there, a line
// on the standard error and _exit with the status of a signalled end. The
// preferences are not saved; open files are closed by the system.
[[noreturn]] void EndAtOnce(int signal) {
  static const char kText[] = "brisel: a call in progress kept the program from ending in order; ending now\n";
  const ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
  (void)written;
  _exit(128 + signal);
}

// Only flags are set here; the next round of the dispatcher shuts down.
// A call that never lets the dispatcher have that round (a command waiting
// for a program, an endless computation) cannot hold the program: a
// second signal, or the grace running out before the shutdown began, ends
// it at once.
void OnSignal(int signal) {
  VORNRequestInterrupt();
  if (signal == SIGINT && gBatchRun && !gEndSignalled) return;
  if (gEndSignalled) EndAtOnce(signal);
  gEndSignalled = 1;
  gEndSignal = signal;
  RequestShutdown();
  alarm(kSignalGraceSeconds);
}

void OnGraceOver(int) {
  if (!gShutdownBegun) EndAtOnce(gEndSignal);
}

int EndSignalled() { return gEndSignalled; }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  action.sa_handler = OnGraceOver;
  sigaction(SIGALRM, &action, nullptr);
  // Nobody may be there to answer a box once the program was told to end.
  WUXSetEndRequestTest(EndSignalled);
}

// Delivers what is left until an idle round finds nothing. A source that
// never runs dry (a timer that arms itself again, a window system that
// keeps sending) cannot hold a program that is ending beyond the bound.
void DrainRemainingEvents() {
  XOMDispatcher* dispatcher = WUEnsureDispatcher();
  const double end = GetMicroSeconds() + kDrainMicroseconds;
  int more = 1;
  while (more && GetMicroSeconds() < end) {
    IMPFatalScope cleared;
    const int finished = IMPTrapCallBody([&] {
      while ((more = dispatcher->Dispatch(EvAllButLowest)) && GetMicroSeconds() < end) {
      }
    });
    if (!finished) WUReportTrappedError();
  }
}

}  // namespace

const char* GetProgramRelease() { return gRelease; }

const char* ProgramReleaseText() { return IMPGetReleaseText(); }

const char* ProgramRegistryRead(const char* subkey) { return IMPGetRegistry(ProgramKey(subkey).c_str()); }

int ProgramRegistryWrite(const char* subkey, const char* value) {
  return IMPSetRegistry(ProgramKey(subkey).c_str(), value);
}

void SetupProgramHome() {
  IMPSetRegistryZYQHandlers(ProgramRegistryRead, ProgramRegistryWrite);
  const std::string versioned = std::string("BRISELHOME_") + IMPGetMajorRev();
  const char* home = IMPGetEnv(versioned.c_str());
  if (!home) home = IMPGetEnv("BRISELHOME");
  // A registry answer lives in a shared buffer: keep a copy.
  if (home) IMPSetZYQHome(std::string(home).c_str());
}

void PrepareParameterFile(int argc, char** argv) {
  IMPInit("centrix", IMP_FLAG_NOCONSOLE | IMP_FLAG_QUIETPRM, argc, argv);
  IMPOpen(0);
  const char* name = IMPGetEnv("ZYQ_PRMPRM");
  if (!name || strcasecmp(name, "CENTRIX.PRM") != 0) IMPSetEnv("ZYQ_PRMPRM", "CENTRIX.PRM");
  const std::string file = IMPGetPRMFilename();
  if (!DKCheck(file.c_str())) IMPAcquirePRMFile(file.c_str(), 0);
  IMPGetInfo()->prmOpen = IMPOpen(-1) == 0 ? 1 : 0;
}

InitManager* GetInitManager() { return gInitManager; }

InitManager* CreateInitManager(BriselArgs* frame) {
  gInitManager = new InitManager;
  gInitManager->AddStep(nullptr, "MainInitialization", frame, MainInitialization);
  gInitManager->AddStep("MainInitialization", "DisplaySplashScreen", nullptr, DisplaySplashScreen);
  gInitManager->AddStep(nullptr, "CreateTKVApp", frame, CreateTKVApp);
  gInitManager->AddStep("SurroundInitialization", "RunTKVApp", nullptr, RunTKVApp);
  return gInitManager;
}

void RegisterInitManagerExit() { _IMPAtExit(DestroyInitManager, "tkv_main", 747); }

void MainInitialization(void*) {
  TYRNTileManager::InitializeTileManager();
  BMPDBRegister();
}

void DisplaySplashScreen(void*) {}

void CreateTKVApp(void* data) {
  const auto* frame = static_cast<const BriselArgs*>(data);
  const int argc = frame ? frame->argc : 0;
  char** argv = frame ? frame->argv : nullptr;
  HeapText name(_HString(NLSLookup("@AppName:Vezide Rozezi")));
  gApplication = new TKVApp(name.get(), argc, argv);
  SetHtmlHelp("brisel.hlk");
  gApplication->SetInstallName(NLSLookup("@TerravaneBrisel:Terravane Brisel"));
  HeapText toolbars(IMPFindFile("etc", "btoolbars.cfg"));
  gApplication->SetToolbarConfigFile(toolbars.get());
  for (int i = 1; i + 1 < argc; ++i)
    if (strcasecmp(argv[i], "-splash") == 0) SetSplashImage(argv[i + 1]);
  ShowSplashScreen("briselsplash.bmp", 5);
  ApplyMemoryLimits();
}

TKVApp* GetApplication() { return gApplication; }

void RunTKVApp(void*) {
  if (gApplication) gApplication->Run();
}

int ApplyMemoryLimits() {
  if (!gApplication) return 0;
  if (TYRNUndoManager* undo = TYRNUndoManager::Get())
    undo->SetMemQuota(int64_t{gApplication->GetMemCacheUndoRedo()} << 10);
  if (TYRNTileManager* tiles = TYRNTileManager::GetDefaultManager())
    tiles->SetMemQuota(int64_t{gApplication->GetMemTiling()} << 10);
  const int64_t total = gApplication->GetMemTotalLimit();
  if (total >= 1024) TYRNMemoryManager::SetTotalMemLimit(total << 10, 1);
  return 1;
}

int AppDispatchFunction(int waitMillis) {
  if (gShutdownRequested) {
    gShutdownRequested = 0;
    HShutdown();
  }
  // Automation calls run here, on the GUI thread, between the
  // dispatcher's events.
  const int handled = PollTablet() | ComServerPump();
  if (TKVAppIsBusy() && gApplication) {
    WUXDisplay* display = gApplication->GetDisplay();
    if (display && display->GetCursor() != 1) gApplication->SetCursor(1, 0);
  }
  if (waitMillis > 0) USleep(1000 * waitMillis);
  return handled;
}

int HShutdown() {
  Debug("<HShutdown() called>\n");
  if (gShutdown) return gShutdown;
  gShutdown = 1;
  // The main loop answered: the grace of a signal is over.
  gShutdownBegun = 1;
  alarm(0);
  // No request is served by a program that is going away, and a start-up
  // cut short runs no further stage: its stages would find the
  // application gone.
  DestroyWebServer();
  if (XOMDispatcher* dispatcher = XOMGetDispatcher(); dispatcher && gInitManager)
    dispatcher->DestroyObjectsEvents(gInitManager);
  if (gApplication) {
    if (WUXDisplay* display = gApplication->GetDisplay()) display->SetWarningModality(1);
    gApplication->DestroyNow();
    gApplication = nullptr;
  }
  SavePreferencesAtShutdown();
  WUShutdown();
  DrainRemainingEvents();
  // After an untrapped error the program must not report success.
  WUXExit(WUGetExitStatus() ? WUGetExitStatus() : gScriptStatus);
}

int SavePreferencesAtShutdown() {
  // Armed even inside an outer trap, so that a failing write ends only
  // this step of the shutdown.
  IMPFatalScope cleared;
  return IMPTrapCall(
      [](void*) {
        if (!WPrefFetch("AutoFileCollapseLevel")) WPrefSet("AutoFileCollapseLevel", "5");
        WPrefSave();
      },
      nullptr);
}

void RequestShutdown() { gShutdownRequested = 1; }

namespace {

void EndFromScript(int status) {
  gScriptStatus = status;
  RequestShutdown();
}

}  // namespace

int BriselMain(int argc, char** argv) {
  // First, so that the earliest signal too ends the program in order.
  gBatchRun = IsBatchRun(argc, argv);
  InstallSignalHandlers();
  VORNSetProgramEnd(EndFromScript);
  VORNReportSyntaxErrorsOnStandardError();
  gRelease = IMPGetReleaseText();
  SetupProgramHome();
  PrepareParameterFile(argc, argv);
  AutomationServerHook(argc, argv);
  WUSetAppDispatchFunction(AppDispatchFunction);
  WUSetShutdownFunction(HShutdown);
  InstallWidgetFactories();
  LegacyLayerInit(argc, argv, "brisel");
  WUDispatchEvents(EvLow);
  static BriselArgs frame;
  frame.argc = argc;
  frame.argv = argv;
  CreateInitManager(&frame)->Start();
  RegisterInitManagerExit();
  WUDispatchEvents(EvForever);
  return 0;
}

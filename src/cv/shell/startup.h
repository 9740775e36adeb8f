// The spine of the program: what runs from the program's entry to the
// first dispatched event, the named start-up stages, the application's
// pump of the main loop and the orderly shutdown.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

class InitManager;
class TKVApp;

// The arguments as the program received them; they live as long as the
// process, since the main loop never returns.
struct BriselArgs {
  int32_t argc;
  char** argv;
};

// The program's main: prepares the runtime, the parameter file and the
// legacy layer, queues the start-up stages and runs the main loop. Never
// returns; the program ends through HShutdown.
ZYQ_API int BriselMain(int argc, char** argv);
// "V9.1.0" once BriselMain has begun.
ZYQ_API const char* GetProgramRelease();
// The program's release text, "V9.1.0", at any time.
const char* ProgramReleaseText();

// Installs the program's registry handlers and sets the home tree from
// BRISELHOME_V91, else BRISELHOME (environment, then the program's
// registry key "env"); with neither the runtime's own home stays.
ZYQ_API void SetupProgramHome();
// The value of the subkey below the program's key
// "HKEY_LOCAL_MACHINE\SOFTWARE\ZYQGroup\BriselV91\", or null.
ZYQ_API const char* ProgramRegistryRead(const char* subkey);
ZYQ_API int ProgramRegistryWrite(const char* subkey, const char* value);
// Starts the runtime and settles the parameter file on "CENTRIX.PRM",
// fetching a fresh copy of the master when it is missing, and opens it.
void PrepareParameterFile(int argc, char** argv);

// The manager of the start-up stages, or null before BriselMain made it
// and after the exit clean-up.
ZYQ_API InitManager* GetInitManager();
// Makes the manager and adds the program's own four stages.
InitManager* CreateInitManager(BriselArgs* frame);
// Destroys the manager at process exit, after every later exit function.
void RegisterInitManagerExit();

// The stages the program adds itself.
void MainInitialization(void* frame);
void DisplaySplashScreen(void*);
void CreateTKVApp(void* frame);
void RunTKVApp(void*);
// The application object "CreateTKVApp" made, before GetTKVApp answers it;
// null before that stage and after the shutdown.
TKVApp* GetApplication();

// The memory preferences of the application object applied to the
// rendering library's managers; 0 when there is no application object.
ZYQ_API int ApplyMemoryLimits();
// The application's pump of the main loop: input of the tablet, the busy
// cursor, then the idle wait in milliseconds. Non-zero when it handled
// input.
ZYQ_API int AppDispatchFunction(int waitMillis);
// Ends the program after saving the preferences and draining the queues,
// with status 0, or 1 once an untrapped error was shown; a call while
// shutting down answers non-zero at once.
ZYQ_API int HShutdown();
// 0 when saving was stopped by a trapped error, else 1.
ZYQ_API int SavePreferencesAtShutdown();
// Makes the next round of the main loop shut the program down; safe to
// call from a signal handler.
ZYQ_API void RequestShutdown();

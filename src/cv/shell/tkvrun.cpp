// The application's run: the messages queued during start-up, its share of
// the command line, the start-up commands, and the toolbar configuration
// file the command line can replace.
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/textutil.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "gearkit/wuutil.h"
#include "wux/win/winmain.h"

namespace {

const int kDefaultWebServerPort = 1450;

int HasPrefix(const char* text, const char* prefix) { return strncasecmp(text, prefix, strlen(prefix)) == 0; }

// A lone file argument is opened here unless it is a project file, which
// the stage "AttemptProjectLoad" loads instead.
int IsLoneDataFile(const char* text, int index, int count) {
  if (index != count - 1 || count >= 3 || strlen(text) <= 4 || text[0] == '-') return 0;
  return !TKVHasProjectExtension(text);
}

// The words of the command line that name files this start does not open:
// not an option nor the value of one, not the lone file and not the
// project that the stage "AttemptProjectLoad" reads.
std::string UnopenedFileArguments(int count, char** args) {
  std::string names;
  for (int i = 1; i < count; ++i) {
    const char* arg = args[i];
    if (!arg || !*arg || arg[0] == '-') continue;
    if (i > 1 && args[i - 1] && args[i - 1][0] == '-') continue;
    if (IsLoneDataFile(arg, i, count) || (i == count - 1 && TKVHasProjectExtension(arg))) continue;
    names += std::string(names.empty() ? "" : ", ") + arg;
  }
  return names;
}

void StartWebServer(int port) {
  const TKVAppHooks* links = TKVGetAppHooks();
  HeapText failure;
  if (links && links->startWebServer) {
    IMPFatalScope nonFatal;
    // An error left over from earlier work must not be reported as the
    // server's.
    IMPSetErrno(0);
    IMPTrapCallBody([port, links] { links->startWebServer(port); });
    if (IMPErrno() != 0 && IMPErrString()) failure.reset(_HString(IMPErrString()));
  } else {
    DebugOver(1, "<TKVApp::ProcessCommandLine: no web server available>\n");
  }
  if (TYRNAction* action = FindAction("OpenMessageCentre")) FreeValueNode(action->Invoke(nullptr, 0, nullptr));
  if (failure) IMPReportError(-1, IMP_WARNING, failure.get(), 0);
}

}  // namespace

const char* TKVApp::SetToolbarConfigFile(const char* path) {
  std::free(toolbarFile);
  toolbarFile = path && !LSCIsEmptyString(path) && DKCheck(path) ? _HString(path) : nullptr;
  return toolbarFile;
}

char* TKVApp::GetToolbarConfigFile(int forReading) const {
  HeapText user(_HString(IMPMunge("$USERHOME/toolbars.prf")));
  if (!forReading || (user && DKCheck(user.get()))) return user.release();
  if (toolbarFile && DKCheck(toolbarFile)) return _HString(toolbarFile);
  return IMPFindFile("etc", "toolbars.cfg");
}

int TKVApp::Run() {
  while (WUXProcessEvent()) {
  }
  ProcessCommandLine(argc, argv);
  const TKVAppHooks* links = TKVGetAppHooks();
  if (links && links->runStartupCommands)
    links->runStartupCommands(this);
  else
    DebugOver(1, "<TKVApp::Run: no start-up commands available>\n");
  return 0;
}

void TKVApp::ProcessCommandLine(int count, char** args) {
  for (int i = 1; i < count; ++i) {
    const char* arg = args[i];
    if (!arg) continue;
    const int hasValue = i + 1 < count && args[i + 1];
    if (HasPrefix(arg, "-console")) {
      CreateConsole();
    } else if (HasPrefix(arg, "-script") || HasPrefix(arg, "-register")) {
      if (hasValue) ++i;
    } else if (HasPrefix(arg, "-f")) {
      if (!hasValue) continue;
      const char* file = args[++i];
      if (file[0] != '-') OpenFile(file);
    } else if (strcasecmp(arg, "-b") == 0) {
      if (hasValue) SetToolbarConfigFile(args[++i]);
    } else if (strcasecmp(arg, "-keep") == 0) {
      SetDeleteTempFiles(0);
    } else if (strcasecmp(arg, "-webserver") == 0) {
      int port = kDefaultWebServerPort;
      if (hasValue && std::atoi(args[i + 1]) > 0) port = std::atoi(args[++i]);
      StartWebServer(port);
    } else if (strcasecmp(arg, "-webaddress") == 0) {
      // The map server reads the address itself; it is no file to open.
      if (hasValue) ++i;
    } else if (IsLoneDataFile(arg, i, count)) {
      OpenFile(arg);
    }
  }

  // Only a lone file opens without "-f": the user who named several must
  // not be left wondering where they went.
  const std::string unopened = UnopenedFileArguments(count, args);
  if (!unopened.empty())
    PopupWarningF(
        "@TKVApp-FilesNotOpened:Files not opened: %s\nA file is opened when it is named alone; name each "
        "file after -f to open several.",
        unopened.c_str());

  const TKVAppHooks* links = TKVGetAppHooks();
  if (!project && GetReopenPreviousProject()) {
    const char* recent = links && links->recentProject ? links->recentProject(this) : nullptr;
    if (recent && recent[0]) {
      // The list follows the project being read and may drop its text.
      HeapText path(_HString(recent));
      ReadProjectFile(path.get());
    }
  } else if (project) {
    TKVZoomActiveViewToArea(this);
  }
}

void TKVZoomActiveViewToArea(TKVApp* app) {
  const TKVAppHooks* links = TKVGetAppHooks();
  TYRNObject* view = app ? app->GetActiveWUXView() : nullptr;
  if (view && links && links->zoomToAreaOverview) links->zoomToAreaOverview(view);
}

// The application's current project: opening files into it, replacing,
// loading and losing it, the requests that act on it and the start-up
// stages that load one named on the command line and show it.
#include <strings.h>
#include <cstdio>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/startup.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/stylefilelist.h"
#include "cv/shell/startup.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"

namespace {

const char kUnnamedProject[] = "@unnamedproject:<unnamed project>";
const char kProjectExtension[] = ".gpr";

TYRNProject* NewUnnamedProject(TKVApp* app) { return new TYRNProject(app, NLSLookup(kUnnamedProject)); }

void SendShutdownRequest(TKVApp* app) {
  auto* event = new JActionRequestEvent(app);
  event->request = "StartShutdown";
  app->SendEvent(event);
}

void ForgetProjectCB(XOMEvent* event) {
  if (auto* app = static_cast<TKVApp*>(event->GetTarget()))
    app->ForgetProject(dynamic_cast<TYRNObject*>(event->GetSource()));
}

void CurrentViewChangedCB(XOMEvent* event) {
  if (auto* app = static_cast<TKVApp*>(event->GetTarget())) app->EnsureViewWindow(app->GetProject(0));
}

TYRNObject* OpenViewWindow(TYRNProject* project, int showTreeList) {
  const TKVAppHooks* links = TKVGetAppHooks();
  if (!links || !links->openProjectViewWindow) {
    DebugOver(1, "<TKVApp: no viewer window available>\n");
    return nullptr;
  }
  return links->openProjectViewWindow(project, project->GetCurrentMap(), showTreeList, 0);
}

// Whether the project holds a main window of its own, as one read from a
// file with its window does.
int HasMainViewOtherThan(const TYRNProject* project, const TYRNObject* window) {
  for (int i = 0; project && i < project->GetChildCount(); ++i)
    if (project->GetChild(i) != window && project->GetChild(i)->IsA("TYRNMainView")) return 1;
  return 0;
}

// How a project made under the application becomes its project.
const TYRNProjectAppHooks kProjectAppLinks = {
    [](TKVApp* app) { return app->GetProject(0); },
    [](TKVApp* app, TYRNProject* project) { app->SetProject(project); },
    CurrentViewChangedCB,
};

}  // namespace

int TKVHasProjectExtension(const char* path) {
  const size_t length = path ? strlen(path) : 0;
  return length > 4 && strcasecmp(path + length - 4, kProjectExtension) == 0;
}

const TYRNProjectAppHooks* TKVAppInstallProjectHooks() { return TYRNSetProjectAppHooks(&kProjectAppLinks); }

void TKVApp::OpenFile(const char* path) {
  TYRNProject* current = GetProject(1);
  FMFileManager* manager = current ? current->GetFileManager() : nullptr;
  if (!manager) return;
  // A file that cannot be opened has been reported by the file manager.
  const int id = manager->OpenForDisplay(path);
  if (id >= 0) current->AddFileToMap(manager->GetFileHandle(id), 1, 0, 0, nullptr, nullptr);
}

TYRNProject* TKVApp::GetProject(int create) {
  if (!project && create) {
    TYRNProject* made = NewUnnamedProject(this);
    SetProject(made);
    SetModifiedAndNotify(made, 0);
  }
  return project;
}

void TKVApp::SetProject(TYRNProject* newProject) {
  if (newProject == project) return;
  const TKVAppHooks* links = TKVGetAppHooks();
  if (links && links->clearProjectCaches) links->clearProjectCaches();
  // Layers of the new project take the pool colours from the first on.
  TYRNMapBitmapLayer::ResetColourCycle();
  TYRNMapVectorLayer::ResetColourCycle();
  if (TYRNProject* former = project) {
    TYRNObject* viewer = former->GetViewWindow();
    // The former's window is handed on to the next project, unless that
    // one was read with a window of its own: then nobody would own it, and
    // it goes now, while its project and maps are still there.
    if (viewer && HasMainViewOtherThan(newProject, viewer)) {
      viewer->DestroyNow();
      viewer = nullptr;
    }
    if (viewer && viewer->GetParent()) viewer->ChangeParent(nullptr);
    former->SetViewWindow(nullptr);
    former->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The style-file list follows its project: it is saved and destroyed
    // as the project goes.
    project = nullptr;
    former->DestroyNow();
  }
  project = newProject;
  if (project) {
    project->AddCallback(WObjectDestroyEvent::Code, ForgetProjectCB, EvImmediate, this, nullptr);
    if (project->GetParent() != this) project->ChangeParent(this);
    TYRNLoadStyleFileList(project);
  }
  UpdateProjectVariable();
  SendEvent(new JCurrentProjectChangedEvent(this));
}

void TKVApp::ForgetProject(TYRNObject* destroyed) {
  if (!project || destroyed != project) return;
  project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  project = nullptr;
  UpdateProjectVariable();
}

void TKVApp::UpdateProjectVariable() {
  const TKVAppHooks* links = TKVGetAppHooks();
  if (!links || !links->setScriptObjectVariable) return;
  if (links->setScriptObjectVariable("theProject", project)) Debug("<Updating theProject>\n");
}

int TKVApp::ReadProjectFile(const char* path) {
  IMPSetErrno(0);
  TYRNProject* loaded = nullptr;
  {
    IMPFatalScope nonFatal;
    loaded = LoadProject(path);
  }
  if (loaded || IMPErrno() == 0) return 1;
  const char* reason = IMPErrString();
  if (!reason) return 1;
  PopupWarningF("Failed to read project file `%s'\n%s", path, reason);
  return 0;
}

void TKVApp::EnsureViewWindow(TYRNProject* target) {
  if (!target || target->HasViewWindows()) return;
  OpenViewWindow(target, 1);
}

void TKVApp::ActionRequestCB(XOMEvent* event) {
  auto* request = dynamic_cast<JActionRequestEvent*>(event);
  auto* app = static_cast<TKVApp*>(event->GetTarget());
  if (!request || !app) return;
  // The handler owns the text from here on, whatever path it takes.
  HeapText argument(request->TakeArgument());
  if (!app->project) return;
  const char* name = request->request ? request->request : "";
  if (strcasecmp(name, "LoadProject") == 0) {
    app->SetCursor(1, 1);
    if (argument && argument.get()[0]) {
      if (app->ReadProjectFile(argument.get())) return;
      // The next delivery puts an empty project in place of the one that
      // could not be read.
      auto* retry = new JActionRequestEvent(app);
      retry->request = "LoadProject";
      app->SendEvent(retry);
      return;
    }
    DestroyMatchingEvents(EvAny, -1, nullptr, app->project, nullptr, nullptr);
    app->project->RemoveCallback(-1, nullptr, EvAny, app, nullptr);
    GetMessageCentre()->MarkAllSeen();
    TYRNProject* fresh = NewUnnamedProject(app);
    app->SetProject(fresh);
    app->EnsureViewWindow(fresh);
  } else if (strcasecmp(name, "StartShutdown") == 0) {
    if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->ShuttingDown();
    HShutdown();
  }
}

void TKVApp::AskSaveBeforeExit() {
  if (project && project->IsModified()) {
    char question[2048];
    std::snprintf(question, sizeof question,
                  NLSLookup("@ExitAndSaveProject:\nYou have modified your project:\n\n%s\n\nDo you want to save it "
                            "before exiting ?"),
                  project->GetNameRef() ? project->GetNameRef() : "");
    // The box carries two buttons; closing it answers Yes, so that a box
    // dismissed without a choice never loses the project. Without a
    // display the answer is Yes as well.
    WUXDisplay* screen = WUXDisplay::GetDefaultDisplay();
    if (!screen || screen->PopupDialog(2, "@SaveExit:Save and Exit", question, "@@Yes|@@No", 1)) {
      if (!IsNamedProject(project->GetNameRef())) {
        // There is no way yet to choose a file for a project that never
        // had one: the program stays, so that nothing is lost.
        PopupWarningF(
            "@ExitProjectUnnamed:The project has no file yet and cannot be saved on exit.\n"
            "Choose No to exit without saving it.");
        return;
      }
      // A failed save has told why; the program stays.
      if (!project->SaveProject(nullptr)) return;
    }
  }
  SendShutdownRequest(this);
}

// --- start-up stages ----------------------------------------------------------------

void AttemptProjectLoadStage(void* data) {
  auto* app = static_cast<TKVApp*>(data);
  int count = 0;
  StringList args = IMPGetArgs(&count);
  if (!app || !args || count < 2 || !args[count - 1]) return;
  if (TKVHasProjectExtension(args[count - 1])) app->ReadProjectFile(args[count - 1]);
}

void BuildProjectStage(void* data) {
  if (auto* app = static_cast<TKVApp*>(data)) app->GetProject(1);
}

void BuildInitialViewStage(void* data) {
  auto* app = static_cast<TKVApp*>(data);
  TYRNProject* current = app ? app->GetProject(0) : nullptr;
  if (!current || current->HasViewWindows() || app->IsWebServerMode()) return;
  OpenViewWindow(current, TKVApp::GetShowTreeList());
  // The command line's files were opened before there was a window to zoom:
  // the first window shows their area whole, as the command line would
  // have left it.
  TKVZoomActiveViewToArea(app);
}

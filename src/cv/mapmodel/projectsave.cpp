// The save coordinator at work: asking before a new project, a load or the exit, saving and saving under a new
// name, and running the requested action once the answer is in.
#include "cv/mapmodel/projectsave.h"

#include <cstdio>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layervisitor.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/questionpanel.h"
#include "wux/display.h"

namespace {

// An all-null table, so gHooks is never null and each call site has to test only the entry it
// wants to use.
const TYRNProjectSaveHooks kNoHooks{};
const TYRNProjectSaveHooks* gHooks = &kNoHooks;
TYRNProjectSaveCoordinator* gInstance = nullptr;

const char kExtension[] = "gpr";

// Sends a named request through the application object and does nothing without one. A null
// argument leaves the event's argument unset.
void SendRequest(const char* request, const char* argument) {
  TKVApp* app = GetTKVApp();
  if (!app) return;
  auto* event = new JActionRequestEvent(app);
  event->request = request;
  if (argument) event->SetArgument(argument);
  app->SendEvent(event);
}

// Calls fn for each file the project's file manager has open. Entries without an open file are
// skipped, and a null project or manager gives no calls.
template <class F>
void ForEachOpenFile(TYRNProject* project, F&& fn) {
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  if (!manager) return;
  for (int i = 0; i < manager->GetChildCount(); ++i)
    if (FMGDBFile* entry = manager->GetEntryAt(i))
      if (TYRNFile* file = entry->GetTYRNFile()) fn(file);
}

// Commits map layers during the walk in Finish; layers of another kind fail the cast and are
// passed over.
class CommitCallback : public TYRNLayerCallback {
 public:
  int Visit(TYRNObject* layer) override {
    if (auto* mapLayer = dynamic_cast<TYRNMapLayer*>(layer)) mapLayer->Commit();
    return 1;
  }
};

}  // namespace

// Keeps the address of the table, not a copy, so the table must outlive its use. The built-in
// empty table is reported as null: installing A first answers null, and then installing null
// answers A.
const TYRNProjectSaveHooks* TYRNSetProjectSaveHooks(const TYRNProjectSaveHooks* hooks) {
  const TYRNProjectSaveHooks* before = gHooks == &kNoHooks ? nullptr : gHooks;
  gHooks = hooks ? hooks : &kNoHooks;
  return before;
}

TYRNProjectSaveCoordinator::TYRNProjectSaveCoordinator() : TYRNObject(nullptr, "TYRNProjectSaveCoordinator") {
  mcRegisterTYRNClass("TYRNProjectSaveCoordinator", "TYRNObject", nullptr);
  // The coordinator listens to itself: Finish sends this event once the project file is written,
  // and SavedCB does the closing work.
  AddCallback(JMiscEvent::Code, SavedCB, EvLow, this, nullptr);
}

TYRNProjectSaveCoordinator::~TYRNProjectSaveCoordinator() = default;

void TYRNProjectSaveCoordinator::DestroyRespond() {
  if (gInstance == this) gInstance = nullptr;
  // Clearing the project first makes WatchProject only remove the destroy callback, which would
  // otherwise stay on the project with this object as its receiver.
  project = nullptr;
  WatchProject();
  TYRNObject::DestroyRespond();
}

// Creates the coordinator on demand. An idle one is reset, so no path or action is left over from
// an earlier request; a busy one is returned untouched because a dialogue still depends on its
// state.
TYRNProjectSaveCoordinator* TYRNProjectSaveCoordinator::Instance() {
  if (!gInstance)
    gInstance = new TYRNProjectSaveCoordinator;
  else if (!gInstance->busy)
    gInstance->Reset();
  return gInstance;
}

TYRNProjectSaveCoordinator* TYRNProjectSaveCoordinator::Current() { return gInstance; }

// While the user is asked, the project may go (another project replaces
// it): the answer then has nothing left to save or discard.
void TYRNProjectSaveCoordinator::WatchProject() {
  // Moves the destroy callback from the watched project to the current one. The early return keeps
  // the same project from being registered twice.
  if (watched == project) return;
  if (watched) watched->RemoveCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
  watched = project;
  if (watched) watched->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
}

void TYRNProjectSaveCoordinator::ProjectGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProjectSaveCoordinator*>(event->GetTarget());
  if (!self || event->GetSource() != self->watched) return;
  if (self->project == self->watched) self->project = nullptr;
  self->watched = nullptr;
}

void TYRNProjectSaveCoordinator::Reset() {
  // The hook needs the project, so it runs before the pointer is cleared.
  if (project && gHooks->dropCollected) gHooks->dropCollected(project);
  project = nullptr;
  WatchProject();
  loadPath.reset();
  continuation = kNone;
  busy = 0;
}

void TYRNProjectSaveCoordinator::End() { Reset(); }

// Sets no continuation, so after the reset in Instance the save ends without a follow-up action.
// Ignored while a dialogue is open.
void TYRNProjectSaveCoordinator::SaveProject(TYRNProject* target) {
  if (busy) return;
  project = target;
  Save();
}

void TYRNProjectSaveCoordinator::SaveProjectAs(TYRNProject* target) {
  if (busy) return;
  project = target;
  AskForName();
}

void TYRNProjectSaveCoordinator::AskSaveBeforeNew(TYRNProject* target) { Ask(kNew, target, nullptr); }
void TYRNProjectSaveCoordinator::AskSaveBeforeLoad(TYRNProject* target, const char* path) { Ask(kLoad, target, path); }
void TYRNProjectSaveCoordinator::AskSaveBeforeExit(TYRNProject* target) { Ask(kExit, target, nullptr); }

// Records the action, then either runs it at once for an unmodified project or asks the user and
// leaves the rest to AnswerCB. A null target means the application's current project.
void TYRNProjectSaveCoordinator::Ask(Action action, TYRNProject* target, const char* path) {
  // A second request while the user is being asked would pull the first
  // dialogue's project and action from under it.
  if (busy) return;
  project = target ? target : TYRNGetCurrentProject();
  if (action == kLoad && path) loadPath.reset(_HString(path));
  continuation = action;
  // The layers' own changes are asked about first: they live in the data
  // files, which the project's answer does not cover.
  if (project && gHooks->askAboutLayers && !gHooks->askAboutLayers(project)) {
    End();
    return;
  }
  if (!project || !project->IsModified()) {
    // RunAction reads the continuation and the load path, both of which End clears, so this order
    // must stay.
    RunAction();
    End();
    return;
  }
  struct Question {
    const char* title;
    const char* icon;
    const char* text;
  };
  static const Question kQuestions[] = {
      {"@SaveProj:Save Project", "cv_savelogo.bmp",
       "@AskToSaveProjectAndCreateNew:You have modified your current project:\n\n%s\n\nSave it before creating a new "
       "project ?"},
      {"@SaveProj:Save Project", "cv_savelogo.bmp",
       "@AskToSaveProjectAndLoadAnother:You have modified your current project:\n\n%s\n\nSave it before loading "
       "another project ?"},
      {"@SaveExit:Save and Exit", "zyq_logo1.bmp",
       "@ExitAndSaveProject:\nYou have modified your project:\n\n%s\n\nDo you want to save it before exiting ?"},
  };
  // The rows must follow the order of the action values starting at kNew: kNew picks row 0, and
  // the value after it picks row 1.
  const Question& q = kQuestions[action - kNew];
  WUXDisplay* parent = WUXDisplay::GetDefaultDisplay();
  if (!parent) {
    // Nobody can be asked: nothing is saved, nothing is lost.
    End();
    return;
  }
  const HeapText text(HSPrintf(NLSLookup(q.text), project->GetNameRef() ? project->GetNameRef() : ""));
  auto* panel = new QuestionPanel(parent, q.title, 1, text.get(), q.icon, "@@Yes|@@No|@@Cancel");
  panel->AddCallback(WObjectDestroyEvent::Code, AnswerCB, EvImmediate, this, nullptr);
  WatchProject();
  // Set before the panel appears, so requests arriving while it is open are dropped.
  busy = 1;
  PanelProxy::Popup(panel);
}

// Runs when the question panel is destroyed and reads the answer from it: 0 is Yes, 1 is No, and
// anything else cancels both the save and the requested action.
void TYRNProjectSaveCoordinator::AnswerCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProjectSaveCoordinator*>(event->GetTarget());
  auto* panel = dynamic_cast<QuestionPanel*>(event->GetSource());
  if (!self || self != gInstance || !panel) return;
  self->busy = 0;
  // ProjectGoneCB has cleared the pointer if the project was destroyed while the question was
  // open.
  if (!self->project) return self->End();
  switch (panel->GetAnswer()) {
    case 0:
      self->Save();
      break;
    case 1:
      self->Discard();
      break;
    default:
      self->End();
  }
}

void TYRNProjectSaveCoordinator::RunAction() {
  switch (continuation) {
    case kNew:
      SendRequest("LoadProject", "");
      break;
    case kLoad: {
      HeapText chosen;
      if (!loadPath && gHooks->choosePath) {
        const HeapText filter(HSPrintf("*.%s", kExtension));
        chosen.reset(gHooks->choosePath(0, filter.get(), nullptr));
      }
      const char* path = loadPath ? loadPath.get() : chosen.get();
      if (!path) break;
      // A file that exists is loaded by its own name: with its extension
      // changed it would name another file, or none.
      HeapText withExtension(DKCheck(path) ? _HString(path) : SetProjectExtension(path));
      SendRequest("LoadProject", withExtension.get());
      break;
    }
    case kExit:
      SendRequest("StartShutdown", nullptr);
      break;
    case kNone:
      break;
  }
}

void TYRNProjectSaveCoordinator::Save() {
  if (!project) return End();
  if (IsNamedProject(project->GetNameRef()))
    SaveUnder(nullptr);
  else
    AskForName();
}

void TYRNProjectSaveCoordinator::AskForName() {
  HeapText chosen;
  if (project && gHooks->choosePath) {
    char filter[256];
    std::snprintf(filter, sizeof filter, " %s (%s) *.%s", NLSLookup("@CentrixProjectFiles:Centrix Project Files"),
                  kExtension, kExtension);
    chosen.reset(gHooks->choosePath(104, filter, "Vezide_Rozezi|Save_Project_Panel"));
  }
  // Cancelling the file choice also drops the pending action. A null project ends here too, since
  // no path is then chosen, so SaveUnder can rely on having one.
  if (!chosen || !chosen.get()[0]) return End();
  HeapText path(SetProjectExtension(chosen.get()));
  SaveUnder(path.get());
}

// A null path keeps the present name; otherwise the project is renamed first, so the backup and
// the write both use the new name.
void TYRNProjectSaveCoordinator::SaveUnder(const char* path) {
  if (path) project->SetName(path);
  const char* name = project->GetNameRef();
  if (name && IsNamedProject(name)) {
    // The previous file is kept; a project saved for the first time has
    // none, and a copy that fails must not stop the save.
    HeapText backup(IMPSetExtension(name, "bak"));
    if (backup) IMPWithoutFatal([&] { return DKCopy(name, backup.get()); });
  }
  const int collected = gHooks->collect ? gHooks->collect(project) : 0;
  if (gHooks->updateCorrectionMasks) {
    const TYRNProjectHooks* links = TYRNGetProjectHooks();
    const XOMArray& maps = project->GetMaps();
    for (int i = 0; i < maps.GetCount(); ++i) {
      auto* map = dynamic_cast<TYRNObject*>(maps[i]);
      if (TYRNObject* area = map && links->currentArea ? links->currentArea(map) : nullptr)
        gHooks->updateCorrectionMasks(area);
    }
  }
  // With two collected items and a dialogue hook, the save pauses until SaveAsClosed; with none
  // collected or no hook, it finishes directly.
  if (collected <= 0 || !gHooks->showSaveAs) return Finish();
  WatchProject();
  busy = 1;
  gHooks->showSaveAs(project);
}

// Resumes the paused save: 0 completes it, any other result abandons it together with the pending
// action.
void TYRNProjectSaveCoordinator::SaveAsClosed(int result) {
  if (!busy || !project) return;
  busy = 0;
  if (result == 0)
    Finish();
  else
    End();
}

// Writes the data before the project file. Layers are committed before the files are tested, so a
// file modified by a layer's commit is still included. Commits already made are not undone if
// writing the project fails.
void TYRNProjectSaveCoordinator::Finish() {
  if (gHooks->writeCollected) gHooks->writeCollected(project);
  CommitCallback commit;
  TYRNLayerVisitor walker;
  walker.VisitMaps(&commit, project);
  walker.ResetStopping();
  ForEachOpenFile(project, [](TYRNFile* file) {
    if (file->GetModified()) file->Commit();
  });
  // The project tells the user why it could not be written and stays
  // modified; the action asked for must not run on top of that.
  if (!project->SaveProject(nullptr)) return End();
  SendEvent(new JMiscEvent(this));
  RunAction();
  continuation = kNone;
}

void TYRNProjectSaveCoordinator::SavedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProjectSaveCoordinator*>(event->GetTarget());
  // Only the coordinator's own event counts as the end of a save.
  if (!self || event->GetSource() != self) return;
  if (TYRNProject* saved = self->project) {
    SetModifiedAndNotify(saved, 0);
    saved->SendEvent(new JMiscEvent(saved));
  }
  self->project = nullptr;
  self->Destroy();
}

// Drops the changes in modified open files before the action runs; the project's own changes are
// simply not written.
void TYRNProjectSaveCoordinator::Discard() {
  ForEachOpenFile(project, [](TYRNFile* file) {
    if (file->GetModified()) file->DiscardChanges();
  });
  RunAction();
  End();
}

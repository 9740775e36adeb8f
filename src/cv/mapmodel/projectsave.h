// The dialogue around saving the current project: before a new project,
// another project or the exit it asks whether to save a modified project,
// asks for a file name when the project has none, lets the user choose
// what else to save, writes the project file (keeping the previous one as
// "bak") and then goes on with the action that was asked for. A save that
// could not write the project file keeps the project modified and does
// not go on.
#pragma once

#include "base/low/heap.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNProject;
class XOMEvent;

// What the coordinator needs of the file selector and of the save lists of
// layers, style tables and symbol sets. Every entry may be null: without
// a selector no name can be chosen, and without save lists nothing else
// is collected.
struct TYRNProjectSaveHooks {
  // The file selector: the chosen path (the caller frees it) or null.
  char* (*choosePath)(int mode, const char* filter, const char* panelName);
  // Fills the save lists for the project; the number of entries collected.
  int (*collect)(TYRNProject* project);
  // Shows the save-as panel over the collected entries; when it closes it
  // calls TYRNProjectSaveCoordinator::SaveAsClosed with its result.
  void (*showSaveAs)(TYRNProject* project);
  // Writes what was collected into its files and drops the lists.
  void (*writeCollected)(TYRNProject* project);
  // Drops the lists without writing them.
  void (*dropCollected)(TYRNProject* project);
  // Brings the masks of the correction layers under an area up to date.
  void (*updateCorrectionMasks)(TYRNObject* area);
  // Asks about the project's new and modified layers before the project
  // closes, saving those that can be saved in place; 0 when the user
  // cancelled, which keeps the project open.
  int (*askAboutLayers)(TYRNProject* project);
};
// Answers the table installed before.
ZYQ_API const TYRNProjectSaveHooks* TYRNSetProjectSaveHooks(const TYRNProjectSaveHooks* hooks);

class ZYQ_API TYRNProjectSaveCoordinator : public TYRNObject {
 public:
  // Made when missing and reset for a new dialogue; while a dialogue waits
  // for an answer, the one in progress is kept.
  static TYRNProjectSaveCoordinator* Instance();
  // Null while none exists.
  static TYRNProjectSaveCoordinator* Current();
  const char* GetClassName() const override { return "TYRNProjectSaveCoordinator"; }
  void DestroyRespond() override;

  void SaveProject(TYRNProject* project);
  void SaveProjectAs(TYRNProject* project);
  // A null project means the application's current project.
  void AskSaveBeforeNew(TYRNProject* project);
  void AskSaveBeforeLoad(TYRNProject* project, const char* path);
  void AskSaveBeforeExit(TYRNProject* project);
  // The save-as panel closed: 0 saves, anything else ends the dialogue.
  void SaveAsClosed(int result);
  // A dialogue is waiting for the user.
  int IsBusy() const { return busy; }

 private:
  enum Action { kNone, kNew, kLoad, kExit };
  TYRNProjectSaveCoordinator();
  ~TYRNProjectSaveCoordinator() override;
  void Reset();
  void End();
  void Ask(Action action, TYRNProject* target, const char* path);
  void RunAction();
  void Save();
  void AskForName();
  void SaveUnder(const char* path);
  void Finish();
  void Discard();
  static void AnswerCB(XOMEvent* event);
  static void SavedCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  void WatchProject();

  TYRNProject* project = nullptr;
  TYRNProject* watched = nullptr;
  HeapText loadPath;
  Action continuation = kNone;
  int busy = 0;
};

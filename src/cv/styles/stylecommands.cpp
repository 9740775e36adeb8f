// The style-table and symbol-file commands: choosing files, writing tables and symbol sets, the save panel for
// what is new, and adding, creating, removing, linking and unlinking tables and symbol sets.
#include "cv/styles/stylecommands.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/omxrst/artsymbols.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "gearkit/sfselector.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/yxt/yxtcustomdialog.h"

namespace {

// With this empty table as the default gHooks is never null, so the commands test only the member
// they need.
const TYRNStyleCommandHooks kNoHooks{};
const TYRNStyleCommandHooks* gHooks = &kNoHooks;

// Answers the button's number counted from 1, so for "Yes|No|Cancel" 1 and 2 match the Answer
// values. With neither a hook nor a display the first button is taken, which means Yes to a
// question about saving.
int Ask(const char* name, const char* title, const std::string& message, const char* buttons) {
  if (gHooks->ask) return gHooks->ask(name, title, message.c_str(), buttons);
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return 1;
  // The number of the button pressed: the display's own box tells the
  // first button from the rest only, and took a Cancel for a No.
  return SVLAskQuestion(new YXTCustomDialog(display, name, title, 1, 2, message.c_str(), buttons, 0, nullptr));
}

// The looked-up message with one text filled in.
std::string Filled(const char* key, const char* value) {
  const char* format = NLSLookup(key);
  // The first call only measures. The second writes size + 1 bytes, whose closing zero falls on
  // the string's own terminator. A failed measurement gives an empty text. The message must hold
  // exactly one %s.
  const int size = std::snprintf(nullptr, 0, format, value ? value : "");
  std::string text(size > 0 ? size : 0, '\0');
  if (size > 0) std::snprintf(&text[0], size + 1, format, value ? value : "");
  return text;
}

// The step is opened before the map is marked, and the commands call this before they change
// anything. The map is marked even when there is no undo manager.
void UndoStep(const char* label, TYRNMap* map) {
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep(label, map);
  if (map) map->UndoMark();
}

enum Answer { kYes = 1, kNo = 2 };

// The removal of a table, run when the save panel closed; the map and the
// table are looked up again, since either may have gone meanwhile.
struct PendingRemoval {
  int mapId;
  int rstId;
};

// Answers null when no project is open or the map has gone, which the caller takes as nothing left
// to do.
TYRNMap* FindMap(int mapId) {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? dynamic_cast<TYRNMap*>(project->FindMapBySerial(mapId)) : nullptr;
}

void RemovalDone(void* data, int saved) {
  // Ownership is taken before the test, so the record is freed when the user did not save as well.
  // The callback must therefore run only once for each record.
  std::unique_ptr<PendingRemoval> removal(static_cast<PendingRemoval*>(data));
  if (!saved) return;
  TYRNMap* map = FindMap(removal->mapId);
  if (RSTAbstract* rst = map ? map->FindRSTById(removal->rstId) : nullptr) map->RemoveRST(rst);
}

// The unlinking of a symbol file, run when the save panel closed; it lets
// go of the table when the table goes first.
struct PendingUnlink : XOMEvObject {
  PendingUnlink(RSTAbstract* table, const std::string& file) : rst(table), name(file) {
    // The table is held by pointer here, so its destruction has to be noticed: GoneCB clears the
    // pointer and UnlinkDone then does nothing. The file is remembered by name, because its index
    // may shift while the panel is open.
    rst->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  }
  const char* GetClassName() const override { return "PendingUnlink"; }
  static void GoneCB(XOMEvent* event) { static_cast<PendingUnlink*>(event->GetTarget())->rst = nullptr; }
  RSTAbstract* rst;
  std::string name;
};

void UnlinkDone(void* data, int saved) {
  std::unique_ptr<PendingUnlink> unlink(static_cast<PendingUnlink*>(data));
  if (saved && unlink->rst) unlink->rst->UnlinkSymbolDataSet(unlink->name.c_str());
}

const char kRSTFilter[] = "ZYQ Representation Style Table (.rst) *.rst";
const char kFileSelectionHelp[] = "COMMONUTILS_FILESELECTION";

// Tries the given parent, then the application's display, then the default display; the result may
// still be null.
WUXParent* ParentOr(WUXParent* parent) {
  if (parent) return parent;
  TKVApp* app = GetTKVApp();
  if (app && app->GetDisplay()) return app->GetDisplay();
  return WUXDisplay::GetDefaultDisplay();
}

// A file selector whose accepted path goes to run() while the object it
// acts on lives; the selector and this record go when it pops down.
struct FileChoice : XOMEvObject {
  typedef void (*Run)(TYRNObject* target, int index, const char* path);
  FileChoice(TYRNObject* object, int number, Run action) : target(object), index(number), run(action) {
    // The target can be destroyed while the selector is open. GoneCB then clears it, and a path
    // chosen later is ignored.
    target->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  }
  const char* GetClassName() const override { return "FileChoice"; }
  static void GoneCB(XOMEvent* event) { static_cast<FileChoice*>(event->GetTarget())->target = nullptr; }
  static void ChosenCB(XOMEvent* event) {
    auto* choice = static_cast<FileChoice*>(event->GetTarget());
    const char* path = static_cast<SelectFilePanel*>(event->GetSource())->GetChosenFile();
    if (path && choice->target) choice->run(choice->target, choice->index, path);
  }
  static void PoppedDownCB(XOMEvent* event) {
    // Frees the record on return, whether or not a file was chosen. It must be the last callback
    // to use the record.
    std::unique_ptr<FileChoice> choice(static_cast<FileChoice*>(event->GetTarget()));
    static_cast<SelectFilePanel*>(event->GetSource())->Destroy();
  }
  TYRNObject* target;
  int index;
  Run run;
};

void ChooseFile(WUXParent* parent, TYRNObject* target, int index, FileChoice::Run run, const char* title,
                const char* help, const char* filter, const char* extension, int flags, int postLastPath) {
  auto* panel = new SelectFilePanel(ParentOr(parent), title, help, filter, nullptr, extension, flags, 0, 0);
  if (postLastPath)
    if (const char* last = SFSelector::GetLastPath()) PostMessageText(last);
  // Without a selector no record has been made yet, so destroying the panel is all the cleanup
  // needed, and run is never called.
  if (!panel->GetSelector()) {
    panel->DestroyNow();
    return;
  }
  auto* choice = new FileChoice(target, index, run);
  // The path is handled at normal priority and the cleanup at low priority. ChosenCB needs the
  // record that PoppedDownCB deletes, so this order must be kept.
  panel->AddCallback(PANTerminateEvent::Code, FileChoice::ChosenCB, EvNormal, choice, nullptr);
  panel->AddCallback(WUXPopdownEvent::Code, FileChoice::PoppedDownCB, EvLow, choice, nullptr);
  panel->Popup();
}

// Tells the user that the table or symbol file could not be written.
void ReportNotSaved(const char* name) {
  // A longer text is cut off at the buffer's size, not written past it.
  char text[1200];
  std::snprintf(text, sizeof text, "'%s' %s", name ? name : "",
                NLSLookup("@RSTNotSaved:could not be written; it keeps its changes."));
  Ask("RSTNotSaved", "@RSTNotSavedW:Not Saved", text, "@@OK");
}

// A null path writes the table to its own file, and the message then names the table in place of
// the path. Answers 1 when written and 0 after the user has been told of the failure.
int WriteRST(RSTAbstract* rst, const char* path) {
  ViewerBusyCursor busy;
  if (rst->Save(path, 0)) return 1;
  ReportNotSaved(path ? path : rst->GetName());
  return 0;
}

// The cast holds because SaveRSTAs passes a table as the target. Each of these callbacks relies in
// the same way on the ChooseFile call that names it.
void SaveRSTChosen(TYRNObject* target, int, const char* path) { WriteRST(static_cast<RSTAbstract*>(target), path); }

void AddRSTChosen(TYRNObject* target, int, const char* path) { AddRSTFromFile(static_cast<TYRNMap*>(target), path); }

void LinkSymbolChosen(TYRNObject* target, int, const char* path) {
  LinkSymbolFile(static_cast<RSTAbstract*>(target), path);
}

void SaveSymbolsChosen(TYRNObject* target, int index, const char* path) {
  auto* rst = static_cast<RSTAbstract*>(target);
  ViewerBusyCursor busy;
  // The index is checked again, because symbol sets may have been unlinked while the selector was
  // open. An index that no longer exists is reported like a failed write.
  if (index < rst->GetNumberOfSymbolFiles() && rst->SaveAsSymbolFile(index, path)) return;
  ReportNotSaved(path);
}

int HasSymbolSet(const RSTAbstract* rst, int index) {
  return rst && index >= 0 && index < rst->GetNumberOfSymbolFiles();
}

// A missing set counts as unmodified. The table itself must not be null, which callers check
// first.
int SymbolSetModified(const RSTAbstract* rst, int index) {
  const ARTSymbolDataSet_t* set = ARTGetSymbolDataSet(rst->GetREPStyleList(), index);
  return set && set->modified;
}

// The array's elements are untyped. The cast to the common base lets callers use dynamic_cast to
// tell symbol sets from tables.
XOMObject* EntryAt(XOMArray* list, int n) { return static_cast<XOMObject*>((*list)[n]); }

// The symbol set records were made for the list and go with it. The tables in it belong to others
// and are left alone.
void DropList(XOMArray* list) {
  for (int n = 0; n < list->GetCount(); ++n)
    if (auto* set = dynamic_cast<TYRNSymbolDataSet*>(EntryAt(list, n))) set->DestroyNow();
  delete list;
}

// Without the save panel, what the user chose to keep is written where it
// can be and a file selector opens for whatever needs a name; 1 when
// everything was written at once, so that a removal may follow.
int SaveEachWithoutPanel(XOMArray* list) {
  // Only an answer of 1 counts as written. A failed write gives 0 and an opened selector -1, and
  // either keeps the table in place: for a new table the selector opens, this answers 0, and the
  // removal has to be asked for again after saving.
  int done = 1;
  for (int n = 0; n < list->GetCount(); ++n) {
    XOMObject* entry = EntryAt(list, n);
    if (auto* set = dynamic_cast<TYRNSymbolDataSet*>(entry)) {
      if (SaveSymbolSet(set->GetRST(), set->GetIndex()) != 1) done = 0;
    } else if (auto* rst = dynamic_cast<RSTAbstract*>(entry)) {
      if (SaveRST(nullptr, rst) != 1) done = 0;
    }
  }
  DropList(list);
  return done;
}

// The save panel has nothing to do once it closes.
void NothingPending(void*, int) {}

// The list is handed over either way, so the caller must not use or delete it afterwards.
void ShowSavePanel(XOMArray* list) {
  if (gHooks->showSavePanel)
    gHooks->showSavePanel(list, NothingPending, nullptr);
  else
    SaveEachWithoutPanel(list);
}

}  // namespace

const TYRNStyleCommandHooks* TYRNSetStyleCommandHooks(const TYRNStyleCommandHooks* hooks) {
  // The built-in empty table is reported as null, so passing the answer back restores the former
  // state in each case.
  const TYRNStyleCommandHooks* former = gHooks == &kNoHooks ? nullptr : gHooks;
  gHooks = hooks ? hooks : &kNoHooks;
  return former;
}

int IsNewRST(const RSTAbstract* rst) {
  auto* table = dynamic_cast<const RST*>(rst);
  // A table that is not an RST, or has no file, counts as new. So does one whose file the file
  // manager hides, since the user has not given it a name that shows.
  if (!table || table->GetFileId() == -1) return 1;
  FMFileManager* files = GetProjectFileManager();
  return files && files->IsHidden(table->GetFileId());
}

void AddRSTFromFile(TYRNMap* map, const char* path) {
  if (!map || !path) return;
  ViewerBusyCursor busy;
  UndoStep("@FCTReadRST:Add RST", map);
  const int id = map->AddRSTsOfFileName(path);
  // An id of -1 means that nothing was added. The new table becomes the default only if the map
  // has none, so an existing default is not replaced.
  if (id != -1 && map->GetDefaultRSTId() == -1) map->SetDefaultRST(id, 1);
}

void NewVectorRST(TYRNMap* map) {
  if (!map) return;
  UndoStep("@FCTCBNewVectorRST:New Vector RST", map);
  const int id = map->NewRST(1, 1, 1);
  if (id != -1 && map->GetDefaultRSTId() == -1) map->SetDefaultRST(id, 1);
}

// First collects what the user wants to keep, asking about the table if it is new and then about
// each new symbol set. Nothing is removed before the last answer, so a Cancel at any question
// leaves the table in the map.
void RemoveRSTFromMap(TYRNMap* map, RSTAbstract* rst) {
  if (!map || !rst) return;
  UndoStep("@FCTCBRemoveRSTFromMap:Remove RST From Map", map);
  auto* list = new XOMArray;
  if (IsNewRST(rst)) {
    const int answer =
        Ask("NewRSTDetected", "@NewRSTDetected:New Representation Detected",
            Filled("@RSTNotSavedMessage:Do you want to save the new representation \n\"%s\"?", rst->GetName()),
            "@@Yes|@@No|@@Cancel");
    // Any answer other than Yes and No is a Cancel. The list is still empty here, so a plain
    // delete is enough.
    if (answer != kYes && answer != kNo) {
      delete list;
      return;
    }
    if (answer == kYes) list->Add(rst);
  }
  for (int i = 0; i < rst->GetNumberOfSymbolFiles(); ++i) {
    if (!rst->IsNewSymbols(i)) continue;
    const int answer =
        Ask("NewSymbolsDetected", "@NewSYMSDetected:New Symbols Detected",
            Filled("@SYMNotSavedMessage:Do you want to save the new symbols \n\"%s\"?", rst->GetSymbolFileName(i)),
            "@@Yes|@@No|@@Cancel");
    if (answer == kYes) list->Add(new TYRNSymbolDataSet(rst, i));
    if (answer != kYes && answer != kNo) {
      // Earlier rounds may have added records: with two new sets answered Yes and Cancel, the
      // first set's record has to be destroyed along with the list.
      DropList(list);
      return;
    }
  }
  // Nothing is to be kept, so the table goes at once.
  if (list->GetCount() == 0) {
    delete list;
    map->RemoveRST(rst);
    return;
  }
  if (!gHooks->showSavePanel) {
    // The table stays until what the user wanted kept is on disk.
    if (SaveEachWithoutPanel(list)) map->RemoveRST(rst);
    return;
  }
  // The removal now waits for the panel. It is passed as two ids, and RemovalDone looks both up
  // and frees the record.
  gHooks->showSavePanel(list, RemovalDone,
                        new PendingRemoval{static_cast<int>(map->GetUniqueId()), rst->GetUniqueId()});
}

void SetLayerRST(TYRNMapLayer* layer, RST* rst, int clearFlagA, int clearFlagB) {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  if (!vector || !rst) return;
  RST* direct = vector->GetDirectRST();
  // The question is asked only when the layer has direct styles that could be lost.
  if (direct && !direct->IsEmpty()) {
    const int answer =
        Ask("SetRSTAndClearEmbeddRST", "@@Warning",
            NLSLookup("@FCTCBSetRSTAndClearEmbeddRSTWithConfirmation:You are about to clear all of the direct\n"
                      "(embedded) representation for this layer.\nDo you wish to continue?"),
            "@@Yes|@@No");
    if (answer == kYes) direct->ClearAllStyles(clearFlagA, clearFlagB);
  }
  if (rst->IsClassificationRST()) rst->SetUserVisible(0);
  vector->SetRST(rst);
}

TYRNMapLayer* LinkNewRST(TYRNMapLayer* layer, int confirm) {
  TYRNMap* map = layer ? layer->GetMap() : nullptr;
  if (!map) return nullptr;
  UndoStep("@FCTCBLinkNewGTD:Link New Classification GTD", map);
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  // A failed NewRST finds no table and ends the command with null. Vector layers ask for a
  // different kind of table than the others, by the first argument.
  auto* rst = dynamic_cast<RST*>(map->FindRSTById(map->NewRST(vector ? 1 : 0, 1, 1)));
  if (!rst) return nullptr;
  rst->SetName(Filled("@DefaultRSTName_LayerMode:RST for %s", layer->GetDescription()).c_str());
  if (!vector) {
    rst->SetUserVisible(0);
    // The answer comes from SetThematicRST and need not be the layer passed in, so callers should
    // go on with the returned one.
    return map->SetThematicRST(rst, layer);
  }
  if (confirm) {
    // Goes through SetLayerRST for the sake of its question about the direct styles.
    SetLayerRST(vector, rst, 1, 0);
  } else {
    // Nothing of the layer's own styles is cleared without the question.
    rst->SetUserVisible(0);
    vector->SetRST(rst);
  }
  return layer;
}

void NewSymbol(RSTAbstract* rst) {
  if (!rst) return;
  char* name = RSTMgr::GetNewSymbolFileName("NewSymbol");
  if (!name) return;
  if (auto* table = dynamic_cast<RST*>(rst)) table->AddSymbolFile(name, 60);
  // The name is a C allocation owned here, so it is freed even when the table is no RST and gets
  // no symbol file.
  std::free(name);
}

int LinkSymbolFile(RSTAbstract* rst, const char* path) {
  if (!rst || !path) return 0;
  // Only a positive answer is a success; for anything else the user is told and 0 is returned.
  if (rst->LinkSymbolDataSet(path) > 0) return 1;
  char text[1024];
  std::snprintf(text, sizeof text, "'%s' %s", path, NLSLookup("@FileNotLinked:can not be used as a symbol file."));
  Ask("FileNotLinked", "@FileNotLinkedW:File Not Linked", text, "@@OK");
  return 0;
}

void UnlinkSymbolSet(RSTAbstract* rst, int index) {
  if (!rst || index < 0 || index >= rst->GetNumberOfSymbolFiles()) return;
  // Copied into a string because it is needed after the question and the saving, when a pointer
  // into the table might no longer hold. A missing name becomes empty text.
  const std::string name = rst->GetSymbolFileName(index) ? rst->GetSymbolFileName(index) : "";
  auto* list = new XOMArray;
  if (rst->IsNewSymbols(index)) {
    const int answer = Ask("NewSymbolsDetected", "@NewSYMSDetected:New Symbols Detected",
                           Filled("@SYMNotSavedMessage:Do you want to save the new symbols \n\"%s\"?", name.c_str()),
                           "@@Yes|@@No|@@Cancel");
    if (answer != kYes && answer != kNo) {
      delete list;
      return;
    }
    if (answer == kYes) list->Add(new TYRNSymbolDataSet(rst, index));
  }
  if (list->GetCount() == 0) {
    delete list;
    // With nothing to save the index is still good and is used directly. The two ways that save
    // first go by the name.
    rst->UnlinkSymbolDataSet(index);
    return;
  }
  if (!gHooks->showSavePanel) {
    if (SaveEachWithoutPanel(list)) rst->UnlinkSymbolDataSet(name.c_str());
    return;
  }
  // UnlinkDone takes over the record. It unlinks only if the panel saved and the table still
  // exists.
  gHooks->showSavePanel(list, UnlinkDone, new PendingUnlink{rst, name});
}

void OpenRSTFile(WUXParent* parent, TYRNMap* map) {
  if (!map) return;
  // The index of -1 is a filler, since AddRSTChosen does not use it. The tables are added once a
  // path is accepted, after this has returned.
  ChooseFile(parent, map, -1, AddRSTChosen, "@RstOpenFSTitle:Select a rst", kFileSelectionHelp, kRSTFilter, nullptr,
             130, 1);
}

// Answers 1 when written, 0 on failure or without a table, and -1 when a selector was opened. With
// -1 nothing is on disk yet, so callers must not treat it as saved.
int SaveRST(WUXParent* parent, RSTAbstract* rst) {
  if (!rst) return 0;
  ViewerBusyCursor busy;
  if (IsNewRST(rst)) {
    SaveRSTAs(parent, rst);
    return -1;
  }
  return WriteRST(rst, nullptr);
}

void SaveRSTAs(WUXParent* parent, RSTAbstract* rst) {
  if (!rst) return;
  ChooseFile(parent, rst, -1, SaveRSTChosen, "@RstSaveFSTitle:Save as ", nullptr, kRSTFilter, "rst", 8, 0);
}

// Answers like SaveRST, but a new table is passed on with its symbol sets, so that they can be
// saved together.
int SaveRSTItem(RSTAbstract* rst) {
  if (!rst) return 0;
  ViewerBusyCursor busy;
  if (IsNewRST(rst)) {
    SaveRSTItemAs(rst);
    return -1;
  }
  return WriteRST(rst, nullptr);
}

void SaveRSTItemAs(RSTAbstract* rst) {
  if (!rst) return;
  const int count = rst->GetNumberOfSymbolFiles();
  if (!gHooks->showSavePanel) {
    // The table gets a new name; its symbol sets are saved as they stand.
    for (int i = 0; i < count; ++i)
      if (rst->IsNewSymbols(i) || SymbolSetModified(rst, i)) SaveSymbolSet(rst, i);
    SaveRSTAs(nullptr, rst);
    return;
  }
  auto* list = new XOMArray;
  // The table goes in first, followed by the sets that are new or changed. Unchanged sets stay out
  // of the panel.
  list->Add(rst);
  for (int i = 0; i < count; ++i)
    if (rst->IsNewSymbols(i) || SymbolSetModified(rst, i)) list->Add(new TYRNSymbolDataSet(rst, i));
  ShowSavePanel(list);
}

int SaveSymbolSet(RSTAbstract* rst, int index) {
  if (!HasSymbolSet(rst, index)) return 0;
  ViewerBusyCursor busy;
  // Only a modified set that already has a file is written here. A new set, and an unmodified one
  // too, goes to SaveSymbolSetAs with the answer -1. So a set with a file and no changes leads to
  // a choice of name and not to a silent success.
  if (!rst->IsNewSymbols(index) && SymbolSetModified(rst, index)) {
    if (rst->SaveSymbolFileByIndex(index, 0)) return 1;
    ReportNotSaved(rst->GetSymbolFileName(index));
    return 0;
  }
  SaveSymbolSetAs(rst, index);
  return -1;
}

void SaveSymbolSetAs(RSTAbstract* rst, int index) {
  if (!HasSymbolSet(rst, index)) return;
  if (!gHooks->showSavePanel) {
    // The index travels with the selector to SaveSymbolsChosen, which checks it again when the
    // path arrives.
    ChooseFile(nullptr, rst, index, SaveSymbolsChosen, "@RstSaveFSTitle:Save as ", nullptr, "ZYQ Symbols (.sym) *.sym",
               "sym", 8, 0);
    return;
  }
  auto* list = new XOMArray;
  // The record belongs to the list, and the panel is shown with this one set and no table.
  list->Add(new TYRNSymbolDataSet(rst, index));
  ShowSavePanel(list);
}

// Writes the set whether or not it is new or modified, and never opens a selector or the save
// panel, so the answer is only 1 or 0.
int SaveSymbolSetInPlace(RSTAbstract* rst, int index) {
  if (!HasSymbolSet(rst, index)) return 0;
  ViewerBusyCursor busy;
  if (rst->SaveSymbolFileByIndex(index, 1)) return 1;
  ReportNotSaved(rst->GetSymbolFileName(index));
  return 0;
}

void LinkSymbolSet(WUXParent* parent, RSTAbstract* rst) {
  if (!rst) return;
  // Debug mode additionally offers *.cgm files. The filter only narrows the selection;
  // LinkSymbolFile decides whether the chosen file is usable and tells the user if it is not.
  const char* filter = GetDebugMode() ? "ZYQ Symbols (.sym) *.sym |*.cgm" : "ZYQ Symbols (.sym) *.sym";
  ChooseFile(parent, rst, -1, LinkSymbolChosen, "@RstLinkSymbolTitle:Select Symbol Dataset", kFileSelectionHelp, filter,
             "sym", 130, 1);
}

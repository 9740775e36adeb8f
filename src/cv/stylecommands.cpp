/*
 * Carries out the commands that add, create, remove, assign, link and unlink style tables and
 * symbol files on a map or layer. A command that would lose unsaved work first asks through Ask,
 * then collects what the user wants to keep in a list. With an empty list, or without a save panel
 * hook, the change happens at once. Otherwise the list goes to the save panel together with a
 * pending record, and RemovalDone or UnlinkDone finishes the change when the panel reports back.
 * The installed hook table in gHooks is the state the commands share.
 */
#include "cv/stylecommands.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/low/nls.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/cvbase/filemanager.h"
#include "cv/cvbase/mapvectorlayer.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/rst.h"
#include "cv/cvbase/rstmgr.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/viewercommands.h"
#include "wux/display.h"

namespace {

const TYRNStyleCommandHooks kNoHooks{};
// Points at kNoHooks when nothing is installed, so code here tests only the single hook and not
// the table pointer.
const TYRNStyleCommandHooks* gHooks = &kNoHooks;

// The hook's answer is passed on as it is. Without a hook the result is 1 or 2 only: 1 when there
// is no display or the dialog returns 0, else 2. A third answer such as Cancel can therefore come
// only from a hook.
int Ask(const char* name, const char* title, const std::string& message, const char* buttons) {
  if (gHooks->ask) return gHooks->ask(name, title, message.c_str(), buttons);
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  return !display || display->PopupDialog(2, title, message.c_str(), buttons, 1) ? 1 : 2;
}

// The looked-up message with one text filled in.
std::string Filled(const char* key, const char* value) {
  const char* format = NLSLookup(key);
  // The first call only measures. For the format "[%s]" and the value "ab" it gives 4; the second
  // call then writes 4 characters and puts the terminator at text[4], which the string already
  // reserves. A negative size, meaning a format error, gives an empty text.
  const int size = std::snprintf(nullptr, 0, format, value ? value : "");
  std::string text(size > 0 ? size : 0, '\0');
  if (size > 0) std::snprintf(&text[0], size + 1, format, value ? value : "");
  return text;
}

// Callers run this before they change the map, so that the change falls into the new step. The map
// is marked even when there is no undo manager.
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

// Null when no project is open, when the number is no longer known, or when the object found is
// not a TYRNMap.
TYRNMap* FindMap(int mapId) {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? dynamic_cast<TYRNMap*>(project->FindMapBySerial(mapId)) : nullptr;
}

void RemovalDone(void* data, int saved) {
  // Takes ownership of the record first, so it is freed on every way out, also when the user did
  // not save and the table stays in the map.
  std::unique_ptr<PendingRemoval> removal(static_cast<PendingRemoval*>(data));
  if (!saved) return;
  TYRNMap* map = FindMap(removal->mapId);
  if (RSTAbstract* rst = map ? map->FindRSTById(removal->rstId) : nullptr) map->RemoveRST(rst);
}

// The unlinking of a symbol file, run when the save panel closed; it lets
// go of the table when the table goes first.
struct PendingUnlink : XOMEvObject {
  PendingUnlink(RSTAbstract* table, const std::string& file) : rst(table), name(file) {
    // When the table is destroyed first, GoneCB clears rst, and UnlinkDone then has nothing to
    // unlink.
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

}  // namespace

const TYRNStyleCommandHooks* TYRNSetStyleCommandHooks(const TYRNStyleCommandHooks* hooks) {
  // The built-in empty table is reported as null, so the answer can be handed back later to
  // restore the same state. The given table is not copied and must live as long as it is
  // installed.
  const TYRNStyleCommandHooks* former = gHooks == &kNoHooks ? nullptr : gHooks;
  gHooks = hooks ? hooks : &kNoHooks;
  return former;
}

TYRNSymbolDataSet::TYRNSymbolDataSet(RSTAbstract* rst, int index)
    : TYRNObject(rst, "TYRNSymbolDataSet"), rst(rst), index(index) {}

// The name is looked up by index at each call. After Clear the answer is null.
const char* TYRNSymbolDataSet::GetFileName() const {
  return rst && index >= 0 ? rst->GetSymbolFileName(index) : nullptr;
}

void TYRNSymbolDataSet::Clear() {
  rst = nullptr;
  index = -1;
}

// A table counts as new when it is not an RST, has no file (id -1), or has a file the project's
// manager keeps hidden. Without a file manager a table with a file id counts as saved.
int IsNewRST(const RSTAbstract* rst) {
  auto* table = dynamic_cast<const RST*>(rst);
  if (!table || table->GetFileId() == -1) return 1;
  FMFileManager* files = GetProjectFileManager();
  return files && files->IsHidden(table->GetFileId());
}

void AddRSTFromFile(TYRNMap* map, const char* path) {
  if (!map || !path) return;
  ViewerBusyCursor busy;
  UndoStep("@FCTReadRST:Add RST", map);
  const int id = map->AddRSTsOfFileName(path);
  // Only a map without a default table gets the added one as default; an existing default is left
  // alone.
  if (id != -1 && map->GetDefaultRSTId() == -1) map->SetDefaultRST(id, 1);
}

void NewVectorRST(TYRNMap* map) {
  if (!map) return;
  UndoStep("@FCTCBNewVectorRST:New Vector RST", map);
  const int id = map->NewRST(1, 1, 1);
  if (id != -1 && map->GetDefaultRSTId() == -1) map->SetDefaultRST(id, 1);
}

void RemoveRSTFromMap(TYRNMap* map, RSTAbstract* rst) {
  if (!map || !rst) return;
  UndoStep("@FCTCBRemoveRSTFromMap:Remove RST From Map", map);
  // Mixes two kinds of entry: the table itself, which belongs to the map, and symbol set objects
  // made here.
  auto* list = new XOMArray;
  if (IsNewRST(rst)) {
    const int answer =
        Ask("NewRSTDetected", "@NewRSTDetected:New Representation Detected",
            Filled("@RSTNotSavedMessage:Do you want to save the new representation \n\"%s\"?", rst->GetName()),
            "@@Yes|@@No|@@Cancel");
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
      // On cancel only the symbol sets are destroyed. The cast gives null for the table, which
      // must survive because it stays in the map.
      for (int j = 0; j < list->GetCount(); ++j)
        if (auto* set = dynamic_cast<TYRNSymbolDataSet*>(static_cast<XOMObject*>((*list)[j]))) set->DestroyNow();
      delete list;
      return;
    }
  }
  if (list->GetCount() == 0 || !gHooks->showSavePanel) {
    delete list;
    map->RemoveRST(rst);
    return;
  }
  // Ids are passed instead of pointers, since the map or the table may be gone by the time the
  // panel closes.
  gHooks->showSavePanel(list, RemovalDone,
                        new PendingRemoval{static_cast<int>(map->GetUniqueId()), rst->GetUniqueId()});
}

void SetLayerRST(TYRNMapLayer* layer, RST* rst, int clearFlagA, int clearFlagB) {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  if (!vector || !rst) return;
  RST* direct = vector->GetDirectRST();
  // The question comes up only when the layer's direct table holds something.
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

void NewSymbol(RSTAbstract* rst) {
  if (!rst) return;
  char* name = RSTMgr::GetNewSymbolFileName("NewSymbol");
  // The name is allocated for the caller, hence the free below on the path where it was obtained.
  if (!name) return;
  if (auto* table = dynamic_cast<RST*>(rst)) table->AddSymbolFile(name, 60);
  std::free(name);
}

int LinkSymbolFile(RSTAbstract* rst, const char* path) {
  if (!rst || !path) return 0;
  if (rst->LinkSymbolDataSet(path) > 0) return 1;
  // Longer messages are cut to 1023 characters, which can happen with a very long path.
  char text[1024];
  std::snprintf(text, sizeof text, "'%s' %s", path, NLSLookup("@FileNotLinked:can not be used as a symbol file."));
  Ask("FileNotLinked", "@FileNotLinkedW:File Not Linked", text, "@@OK");
  return 0;
}

void UnlinkSymbolSet(RSTAbstract* rst, int index) {
  if (!rst || index < 0 || index >= rst->GetNumberOfSymbolFiles()) return;
  // Copied now because UnlinkDone unlinks by name: positions in the table's file list may have
  // shifted while the save panel was open. A null name becomes an empty text, as a string can't be
  // built from null.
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
  if (list->GetCount() == 0 || !gHooks->showSavePanel) {
    delete list;
    rst->UnlinkSymbolDataSet(index);
    return;
  }
  gHooks->showSavePanel(list, UnlinkDone, new PendingUnlink{rst, name});
}

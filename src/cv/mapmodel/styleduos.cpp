// The symbol data set and the walks over a map's symbol sets with their counter and new-symbol question, the table
// and symbol-file duos with their lists and safe saving over an existing file, and the visitors that collect the
// duos, name the tables left without a file, clear the modified marks and save.
#include "cv/mapmodel/styleduos.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/tempnames.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/lscfiles.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/display.h"
#include "wux/yxt/yxtcustomdialog.h"

// The table is also the parent in the object tree, which is how SymbolSetOf finds the set again
// among the table's children.
TYRNSymbolDataSet::TYRNSymbolDataSet(RSTAbstract* rst, int index)
    : TYRNObject(rst, "TYRNSymbolDataSet"), rst(rst), index(index) {}

// Null for a cleared set, whose table is null and whose index is -1.
const char* TYRNSymbolDataSet::GetFileName() const {
  return rst && index >= 0 ? rst->GetSymbolFileName(index) : nullptr;
}

// Cuts the set off from its table while the object itself lives on. Code that still holds the set
// must therefore test GetRST() before using it, as the helpers below do.
void TYRNSymbolDataSet::Clear() {
  rst = nullptr;
  index = -1;
}

namespace {

// Visitors are handed const objects but save and unmark the tables, so the const is cast away
// here. Objects of other classes give null, which the visitors take as nothing to do.
RST* AsRST(const TYRNObject& object) {
  return object.Verify("RST") ? dynamic_cast<RST*>(const_cast<TYRNObject*>(&object)) : nullptr;
}

TYRNSymbolDataSet* AsSymbolSet(const TYRNObject& object) {
  return dynamic_cast<TYRNSymbolDataSet*>(const_cast<TYRNObject*>(&object));
}

int IsSurroundSet(const TYRNSymbolDataSet& set) { return set.GetRST() && set.GetRST()->IsForSurround(); }

int IsNewSymbolSet(const TYRNSymbolDataSet& set) { return set.GetRST() && set.GetRST()->IsNewSymbols(set.GetIndex()); }

// A set without a table or without a record counts as unmodified.
int IsModifiedSymbolSet(const TYRNSymbolDataSet& set) {
  ARTSymbolDataSet_t* record = set.GetRST() ? ARTGetSymbolDataSet(*set.GetRST(), set.GetIndex()) : nullptr;
  return record && record->modified;
}

// A table without a file, or whose file is one the program keeps for itself.
int HasNoOwnFile(const RST& rst) {
  // Id -1 means no file at all. When there is no file manager to ask, a table with an id counts as
  // having its own file.
  if (rst.GetFileId() == -1) return 1;
  FMFileManager* files = GetProjectFileManager();
  return files && files->IsHidden(rst.GetFileId());
}

// Writes a file where one may already be: the old one is moved aside
// first and dropped only once the writer answered success with the new
// file in place, so a failed save leaves the user's file as it was.
template <class Writer>
int ReplaceKeepingOld(const char* path, Writer&& write) {
  // Stays empty when there was no file at the path; the clean-up at the end uses that to choose
  // between restoring and deleting.
  std::string aside;
  if (DKCheck(path)) {
    // The name is taken by an empty placeholder, which the old file replaces.
    const char* free = IMPRelTempNameExt(path, "old");
    if (!free) return 0;
    aside = free;
    // If the old file cannot be moved, the placeholder is removed and the writer does not run, so
    // the file at the path is untouched.
    if (std::rename(path, aside.c_str()) != 0) {
      DKDelete(aside.c_str());
      return 0;
    }
  }
  // A fatal error inside the writer is trapped and counts as an answer of 0. Control then still
  // reaches the restore below; otherwise the user's file would be left under its temporary name.
  IMPFatalScope trappable;
  int written = 0;
  if (!IMPTrapCallBody([&] { written = write(); })) written = 0;
  // Both tests are needed: a writer that answers success but leaves no file at the path is treated
  // as failed, and the old file comes back.
  if (written && DKCheck(path)) {
    if (!aside.empty()) DKDelete(aside.c_str());
    return 1;
  }
  // The old file takes its place again over whatever the writer left; a
  // file the writer began where there was none goes.
  if (!aside.empty())
    std::rename(aside.c_str(), path);
  else if (DKCheck(path))
    DKDelete(path);
  return 0;
}

// Hands out one object per table and index: an existing child is reused, and a new one attaches
// itself to the table through its parent argument. Repeated walks thus do not pile up sets, and a
// duo can keep the pointer after the walk has ended.
TYRNSymbolDataSet* SymbolSetOf(RSTAbstract* rst, int index) {
  for (int i = 0; i < rst->GetChildCount(); ++i)
    if (auto* set = dynamic_cast<TYRNSymbolDataSet*>(rst->GetChild(i)))
      if (set->GetRST() == rst && set->GetIndex() == index) return set;
  return new TYRNSymbolDataSet(rst, index);
}

// An object that is not a map runs no round. The abort state is tested before each table, so a
// refused visit also ends the loops further out.
template <class Each>
void ForEachRSTOfMap(TYRNVisitingIterator& iterator, const TYRNObject* object, Each&& each) {
  auto* map = object && object->IsA("TYRNMap") ? dynamic_cast<const TYRNMap*>(object) : nullptr;
  for (int n = 0; map && n < map->GetRSTCount() && !iterator.Aborted(); ++n)
    if (RSTAbstract* rst = map->GetRST(n)) each(rst);
}

// Looks at the direct children of the object, as when a project holds maps. The callable is passed
// on as an lvalue because it is used again for the next map.
template <class Each>
void ForEachMapRST(TYRNVisitingIterator& iterator, const TYRNObject& object, Each&& each) {
  for (int i = 0; i < object.GetChildCount() && !iterator.Aborted(); ++i)
    ForEachRSTOfMap(iterator, object.GetChild(i), each);
}

// A failed Test merely skips the object. A Visit that returns 0 marks the iterator as aborted,
// which the surrounding loops check before going on.
void VisitOne(TYRNVisitingIterator& iterator, TYRNVisitor& visitor, TYRNObject* object) {
  if (visitor.Test(*object) && !visitor.Visit(*object)) iterator.SetAbortObject(object);
}

// Every symbol file of the table as its set. A refused visit stops the
// walk: a question cancelled must not be followed by the next one.
void VisitSymbolSets(TYRNVisitingIterator& iterator, TYRNVisitor& visitor, RSTAbstract* rst) {
  for (int i = 0; i < rst->GetNumberOfSymbolFiles() && !iterator.Aborted(); ++i)
    VisitOne(iterator, visitor, SymbolSetOf(rst, i));
}

// Null for a cleared set, and callers also check the record's layer before reading it.
ARTSymbolDataSet_t* RecordOf(const TYRNSymbolDataSet& set) {
  return set.GetRST() ? ARTGetSymbolDataSet(set.GetRST()->GetREPStyleList(), set.GetIndex()) : nullptr;
}

}  // namespace

void WalkMapRSTs(TYRNVisitingIterator& iterator, TYRNVisitor& visitor, const TYRNObject& object) {
  ForEachMapRST(iterator, object, [&](RSTAbstract* rst) { VisitOne(iterator, visitor, rst); });
}

void WalkMapSymbolSets(TYRNVisitingIterator& iterator, TYRNVisitor& visitor, const TYRNObject& object) {
  ForEachMapRST(iterator, object, [&](RSTAbstract* rst) { VisitSymbolSets(iterator, visitor, rst); });
}

// ------------------------------------------------------------ symbol sets

void MapSymbolDataSetIterator::Visit(TYRNVisitor& visitor, const TYRNObject& object) {
  // Here the object is the map itself, whereas the child-maps iterator below expects the parent of
  // the maps.
  ForEachRSTOfMap(*this, &object, [&](RSTAbstract* rst) { VisitSymbolSets(*this, visitor, rst); });
}

void ChildMapsSymbolDataSetIterator::Visit(TYRNVisitor& visitor, const TYRNObject& object) {
  WalkMapSymbolSets(*this, visitor, object);
}

int SymbolDataSetCounter::Test(const TYRNObject& object) { return AsSymbolSet(object) != nullptr; }

// Returns 1 in every case, so counting does not stop the walk.
int SymbolDataSetCounter::Visit(const TYRNObject& object) {
  const TYRNSymbolDataSet* set = AsSymbolSet(object);
  if (!set) return 1;
  ++visited;
  const ARTSymbolDataSet_t* record = RecordOf(*set);
  // New symbols take precedence, so a set with both new symbols and a changed description is
  // counted once. Of five sets, two with new symbols and one with just a changed description give
  // 5 visited, 2 new and 1 changed.
  if (IsNewSymbolSet(*set))
    ++withNewSymbols;
  else if (record && record->layer && (record->layer->nFlags & GDB_LAYER_MODIFIED))
    ++withChangedDescription;
  return 1;
}

int NewSymbolsCollector::Test(const TYRNObject& object) {
  const TYRNSymbolDataSet* set = AsSymbolSet(object);
  return set && IsNewSymbolSet(*set);
}

// Asks about one set and remembers a "to all" answer for the sets that follow. Returning 0 ends
// the walk, and cancelled tells the caller that the user stopped it; sets collected before that
// stay in the collection.
int NewSymbolsCollector::Visit(const TYRNObject& object) {
  TYRNSymbolDataSet* set = AsSymbolSet(object);
  if (!set) return 1;
  // An earlier Yes To All collects the set without a dialog. An earlier No To All passes it over
  // but returns 1, so the walk still runs to its end.
  if (yesToAll) {
    collected.Add(set);
    return 1;
  }
  if (noToAll) return 1;
  const ARTSymbolDataSet_t* record = RecordOf(*set);
  // The question shows the set's description, or its file name when that is missing or empty.
  const char* description = record && record->layer ? record->layer->pszDescription : nullptr;
  if (!description || !*description) description = set->GetFileName();
  const HeapText message(HSPrintf(NLSLookup("@SYMNotSavedMessage:Do you want to save the new symbols \n\"%s\"?"),
                                  description ? description : ""));
  TKVApp* app = GetTKVApp();
  // Without a display there is nobody to ask: the answer stays 0, which counts as cancel, so
  // nothing is collected unasked.
  WUXParent* parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  const char* title = single ? "@NewSYMDetected:New Symbol Detected" : "@NewSYMSDetected:New Symbols Detected";
  const char* buttons = single ? "@@Yes|@@No|@@Cancel" : "@@Yes|@YesToAll:Yes To All|@@No|@NoToAll:No To All|@@Cancel";
  const int answer = parent ? SVLAskQuestion(new YXTCustomDialog(parent, "NewSYMsDetectedD", title, 1, 2, message.get(),
                                                                 buttons, 0, nullptr))
                            : 0;
  // The answers in the order of the buttons; anything else cancels.
  enum Answer { kCollect, kPass, kCancel };
  Answer chosen = kCancel;
  if (single) {
    // The same number means different buttons in the two dialogs: 2 is No here, but Yes To All in
    // the longer one. A change to either button list must be matched in these branches.
    chosen = answer == 1 ? kCollect : answer == 2 ? kPass : kCancel;
  } else if (answer == 1 || answer == 2) {
    // Answers 1 and 2 both collect this set, and 2 also sets the flag for the rest; 3 and 4 do the
    // same for passing over.
    yesToAll = answer == 2;
    chosen = kCollect;
  } else if (answer == 3 || answer == 4) {
    noToAll = answer == 4;
    chosen = kPass;
  }
  if (chosen == kCancel) {
    cancelled = 1;
    return 0;
  }
  if (chosen == kCollect) collected.Add(set);
  return 1;
}

// ------------------------------------------------------------ style tables

RSTDuo::RSTDuo(TYRNObject* list, RST* rst) : TYRNObject(list, "RSTDuo"), rst(rst) {
  mcRegisterTYRNClass("RSTDuo", "TYRNObject", nullptr);
}

// Frees just the name, which _HString allocated. The table belongs to its map and stays.
RSTDuo::~RSTDuo() { std::free(fileName); }

// Null or an empty name leaves the duo without a file name, and Save then skips it.
void RSTDuo::SetFileName(const char* name) {
  std::free(fileName);
  fileName = name && *name ? _HString(name) : nullptr;
}

// Returns 0 without touching the disk when the duo has no name or no table. The path is copied so
// that it stays valid through the write and a possible restore, whatever happens to fileName
// meanwhile.
int RSTDuo::Save() {
  if (!fileName || !rst) return 0;
  const std::string path(fileName);
  return ReplaceKeepingOld(path.c_str(), [&] { return rst->Save(path.c_str(), 0); });
}

RSTDuoList::RSTDuoList() : TYRNObject(nullptr, "RSTDuoList") {
  mcRegisterTYRNClass("RSTDuoList", "TYRNObject", nullptr);
}

// The duos are created as children of this list, so they outlast the collector and iterator, which
// live just for the walk. New entries are added to those the list already holds.
void RSTDuoList::Collect(TYRNProject* project) {
  if (!project) return;
  RSTDuoCollector collector(this);
  TYRNVisitingIterator iterator;
  WalkMapRSTs(iterator, collector, *project);
}

// One failed save does not stop the others, and the results are not passed on.
void RSTDuoList::SaveAll() {
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* duo = dynamic_cast<RSTDuo*>(GetChild(i))) duo->Save();
}

// Surround tables are left out of the list; RSTNewFileNamer picks names for those itself.
int RSTDuoCollector::Test(const TYRNObject& object) {
  const RST* rst = AsRST(object);
  return rst && HasNoOwnFile(*rst) && !rst->IsForSurround();
}

int RSTDuoCollector::Visit(const TYRNObject& object) {
  if (RST* rst = AsRST(object); rst && list) new RSTDuo(list, rst);
  return 1;
}

// A table with a file is accepted just when that file is open with the write flag, so a read-only
// one is left alone. A table with no file is accepted at once, as there is no handle to check.
int RSTNewFileNamer::Test(const TYRNObject& object) {
  const RST* rst = AsRST(object);
  if (!rst || (rst->GetRSTType() & 1)) return 0;
  if (rst->GetFileId() == -1) return 1;
  FMFileManager* files = GetProjectFileManager();
  FILE* handle = files ? files->GetFileHandle(rst->GetFileId()) : nullptr;
  return handle && fpTestFlag(handle, FPF_WRITE);
}

int RSTNewFileNamer::Visit(const TYRNObject& object) {
  RST* rst = AsRST(object);
  if (!rst) return 1;
  // A table with its own file is saved without a new name. Those with no file or a hidden one go
  // on to get a name built from the project's file name.
  if (!HasNoOwnFile(*rst)) {
    rst->Save(nullptr, 1);
    return 1;
  }
  HeapText path;
  // The order matters: a surround table gets the srd form even if it is also a classification
  // table. Of the others, vector classification tables get gtd and the rest get rst.
  if (rst->IsForSurround())
    path.reset(MakeRSTFileName(projectFileName, "surround.rst", "srd", "rst"));
  else if (rst->IsClassificationRST() && rst->IsVectorRST())
    path.reset(MakeRSTFileName(projectFileName, "new.gtd", nullptr, "gtd"));
  else
    path.reset(MakeRSTFileName(projectFileName, "new.rst", nullptr, "rst"));
  // If either step yields no name, the table stays unsaved and the walk goes on to the next one.
  const HeapText fresh(path ? LSCCreateNewFilename(path.get()) : nullptr);
  if (fresh) rst->Save(fresh.get(), 0);
  return 1;
}

int RSTUnmarker::Visit(const TYRNObject& object) {
  if (RST* rst = AsRST(object)) rst->SetModifiedFlag(0);
  return 1;
}

// ------------------------------------------------------------ symbol files

SYMDuo::SYMDuo(TYRNObject* list, TYRNSymbolDataSet* set) : TYRNObject(list, "SYMDuo"), set(set) {
  mcRegisterTYRNClass("SYMDuo", "TYRNObject", nullptr);
}

// The set is a child of its table and is not deleted with the duo.
SYMDuo::~SYMDuo() { std::free(fileName); }

void SYMDuo::SetFileName(const char* name) {
  std::free(fileName);
  fileName = name && *name ? _HString(name) : nullptr;
}

int SYMDuo::Save() {
  // A set that was cleared after collecting has no table any more, so its duo answers 0 and writes
  // nothing.
  RSTAbstract* rst = set ? set->GetRST() : nullptr;
  if (!fileName || !rst) return 0;
  // The set is written under the name the user chose for it; the table's
  // own default place beside its style file is for sets nobody named.
  const std::string path(fileName);
  const int index = set->GetIndex();
  return ReplaceKeepingOld(path.c_str(), [&] { return rst->SaveAsSymbolFile(index, path.c_str()); });
}

SYMDuoList::SYMDuoList() : TYRNObject(nullptr, "SYMDuoList") {
  mcRegisterTYRNClass("SYMDuoList", "TYRNObject", nullptr);
}

// The walk creates set objects where a table has none yet. They hang under their tables, so the
// pointers kept in the duos remain usable after it.
void SYMDuoList::Collect(TYRNProject* project) {
  if (!project) return;
  SYMDuoCollector collector(this);
  TYRNVisitingIterator iterator;
  WalkMapSymbolSets(iterator, collector, *project);
}

void SYMDuoList::SaveAll() {
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* duo = dynamic_cast<SYMDuo*>(GetChild(i))) duo->Save();
}

// Sets whose existing symbols were merely modified are not offered for naming here; SYMSaver takes
// both kinds.
int SYMDuoCollector::Test(const TYRNObject& object) {
  const TYRNSymbolDataSet* set = AsSymbolSet(object);
  return set && IsNewSymbolSet(*set) && !IsSurroundSet(*set);
}

int SYMDuoCollector::Visit(const TYRNObject& object) {
  if (TYRNSymbolDataSet* set = AsSymbolSet(object); set && list) new SYMDuo(list, set);
  return 1;
}

int SYMSaver::Test(const TYRNObject& object) {
  const TYRNSymbolDataSet* set = AsSymbolSet(object);
  return set && (IsNewSymbolSet(*set) || IsModifiedSymbolSet(*set));
}

// The result of the save is returned as the visit's answer, so a 0 ends the walk at that set,
// unlike the table namer, which carries on. A set without a table has nothing to save and lets the
// walk continue.
int SYMSaver::Visit(const TYRNObject& object) {
  TYRNSymbolDataSet* set = AsSymbolSet(object);
  RSTAbstract* rst = set ? set->GetRST() : nullptr;
  return rst ? rst->SaveSymbolFileByIndex(set->GetIndex(), 0) : 1;
}

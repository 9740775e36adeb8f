// The style-table registry's lists and look-ups: registering and dropping tables, finding one by file, style list
// or name, handing out shared tables of a file and symbol sets, and destroying what is left at shutdown.
#include "cv/mapmodel/rstmgr.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/gdb/raster/rasterattr.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/omxrst/artstyle.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/stylefilelist.h"

namespace {

// Together with gShutDown this gives three states: not made yet, alive, and gone for good. The
// constructor sets it, and the destructor and Shutdown clear it.
RSTMgr* gInstance = nullptr;
int gShutDown = 0;

// Reads gInstance directly instead of calling Instance(), so a table that dies while no manager
// exists does not bring one into being.
void UnregisterFromInstance(RST* table) {
  if (gInstance) gInstance->UnregisterRST(table);
}

// The address also serves as a mark of identity: the destructor takes the hooks out only when they
// are still these.
const RSTManagerHooks kTableHooks = {UnregisterFromInstance};

// The style-file list binds its entries to the manager's shared tables.
RSTAbstract* FindTableOfFile(const char* path, int layer) {
  // Adds no reference, unlike CreateSharedTableOfFile, whose caller gains one also when the table
  // was already there.
  RSTMgr* manager = RSTMgr::Instance();
  return manager ? manager->FindByFileName(path, layer, RSTMgr::kIndirectList) : nullptr;
}

RSTAbstract* CreateSharedTableOfFile(const char* path, int layer) { return RSTMgr::GetIndirectRSTByName(path, layer); }

RSTAbstract* LoadSymbolSetOfFile(const char* path, const char* name) {
  // The arguments ask for a vector table with list type 0. It is registered before the file is
  // linked, so a failed link must give the table up again, and the caller then gets null.
  RSTWorking* table = RSTMgr::NewEmptyWorkingRST(1, 0);
  if (!table) return nullptr;
  table->SetName(name);
  if (!table->LinkSymbolDataSet(path)) {
    table->DestroyNow();
    return nullptr;
  }
  return table;
}

void ReloadSymbolSetOfFile(RSTAbstract* table, const char* path) {
  // The old link has to go before the file is linked anew. A negative index means that the table
  // does not hold the file yet, and then it is only linked.
  const int index = table->GetSymbolFileIndex(path);
  if (index >= 0) table->UnlinkSymbolDataSet(index);
  table->LinkSymbolDataSet(path);
}

const TYRNStyleTableSource kStyleTableSource = {FindTableOfFile, CreateSharedTableOfFile, LoadSymbolSetOfFile,
                                                ReloadSymbolSetOfFile};

// The lists hold untyped entries. The cast is sound because RegisterRST is what fills these lists,
// and it adds nothing but RST objects.
RST* TableAt(const XOMArray* list, int index) { return static_cast<RST*>((*list)[index]); }

// The first table of the list that the predicate accepts.
template <typename Accept>
RST* FindIn(XOMArray* list, Accept accept) {
  // ListOfType answers null for a list type it does not know, and such a search simply finds
  // nothing. Slots are tested for null too, since the loop runs over indexes and not over a count
  // of tables.
  if (!list) return nullptr;
  for (int i = 0; i < list->GetMaxIndex(); ++i) {
    RST* table = TableAt(list, i);
    if (table && accept(table)) return table;
  }
  return nullptr;
}

// Whether the table is the one of the file's layer: the id alone may be
// another project's (each file manager gives out its own ids), or the id
// of a file opened after the table's file was gone, so the entry the table
// holds must be the one the id names here.
bool IsTableOfFile(const RST* table, const FMFileManager* files, int fileId, int layerNumber) {
  if (table->GetFileId() != fileId || table->GetLayerNumber() != layerNumber) return false;
  // Without a file manager the entry is null, so a table that still holds an entry cannot match.
  const TYRNObject* entry = files ? files->GetEntry(fileId) : nullptr;
  return table->GetFileEntry() == entry;
}

// A symbol file's name without its folder and extension.
std::string SymbolBaseName(const char* path) {
  const char* start = path;
  // Both kinds of slash count as separators, and only the last dot is cut: "etc/roads.v2.sym"
  // gives "roads.v2".
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') start = p + 1;
  std::string base(start);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return base;
}

// Registers what a creation function made; a table made when no manager
// exists stays out of every list and dies at its first release.
template <typename Table>
Table* Registered(RSTMgr* manager, Table* table) {
  // RegisterRST ignores null, so a failed allocation passes through here and reaches the caller as
  // null.
  if (manager) manager->RegisterRST(table);
  return table;
}

}  // namespace

RSTMgr::RSTMgr() : TYRNObject(nullptr, "RSTMgr") {
  directList = new XOMArray;
  indirectList = new XOMArray;
  defaultList = new XOMArray;
  workingList = new XOMArray;
  // Set only after the four lists exist, since whoever sees the instance may register a table at
  // once. Instance() relies on this assignment and drops the result of its own new.
  gInstance = this;
  ::Debug("++++++++ RSTMgr::RSTMgr(%p)\n", static_cast<void*>(this));
  IMPAtExit(Shutdown);
  RSTSetManagerHooks(&kTableHooks);
  TYRNSetStyleTableSource(&kStyleTableSource);
}

RSTMgr::~RSTMgr() {
  ::Debug("++++++++ RSTMgr::~RSTMgr(%p)\n", static_cast<void*>(this));
  // The lists are emptied while gInstance is still set. Each dying table reaches UnregisterRST
  // through it, and that removal is what lets the loop in DestroyAll end.
  for (XOMArray** list : {&directList, &indirectList, &defaultList, &workingList}) {
    DestroyAll(*list);
    delete *list;
    *list = nullptr;
  }
  if (RSTGetManagerHooks() == &kTableHooks) RSTSetManagerHooks(nullptr);
  // The setter hands back the source it replaces, so the current one can only be learnt by
  // swapping it out. If it turns out to be another's, it is put back.
  const TYRNStyleTableSource* former = TYRNSetStyleTableSource(nullptr);
  if (former != &kStyleTableSource) TYRNSetStyleTableSource(former);
  gInstance = nullptr;
  gShutDown = 1;
}

RSTMgr* RSTMgr::Instance() {
  // No second manager is made after shutdown, so callers must be ready for null. The same answer
  // comes when the allocation fails.
  if (!gInstance && !gShutDown) new (std::nothrow) RSTMgr;
  return gInstance;
}

void RSTMgr::Shutdown() {
  if (gInstance) gInstance->DestroyNow();
  gInstance = nullptr;
  // Set here as well as in the destructor, so that a run which never needed a manager cannot make
  // one after this point.
  gShutDown = 1;
}

void RSTMgr::DestroyAll(XOMArray* list) {
  if (!list) return;
  // With the hooks in place DestroyNow may release just one reference, so a table with three
  // references needs three passes before it leaves the list.
  while (list->GetCount() > 0) {
    // A table that leaves packs the list, which moves only the slots above
    // it; the walk downwards therefore meets every remaining table once.
    for (int i = list->GetMaxIndex() - 1; i >= 0; --i) {
      // Destroying one table may take others along, and the list can then be shorter than the
      // index.
      if (i >= list->GetMaxIndex()) continue;
      RST* table = TableAt(list, i);
      if (table) table->DestroyNow();
    }
  }
}

XOMArray* RSTMgr::ListOfType(intptr_t listType) const {
  // The working list has no number of its own, so it can be searched only by passing its address
  // as the list type.
  switch (listType) {
    case kDirectList:
      return directList;
    case kIndirectList:
      return indirectList;
    case kDefaultList:
      return defaultList;
    default:
      break;
  }
  // Any other value must be one of our own lists: an arbitrary number is
  // never taken for an address.
  for (XOMArray* list : {directList, indirectList, defaultList, workingList})
    if (reinterpret_cast<intptr_t>(list) == listType) return list;
  return nullptr;
}

XOMArray* RSTMgr::ListOfTable(RST* table) const {
  // A table of none of the four kinds gets null, and RegisterRST then leaves it out.
  if (table->IsA("RSTDirect")) return directList;
  if (table->IsA("RSTIndirect")) return indirectList;
  if (table->IsA("RSTDefault")) return defaultList;
  if (table->IsA("RSTWorking")) return workingList;
  return nullptr;
}

void RSTMgr::RegisterRST(RST* table) {
  if (!table) return;
  XOMArray* list = ListOfTable(table);
  // Registering a table again does nothing, which keeps it to one entry and one destroy callback.
  if (!list || list->IsMember(table)) return;
  list->Add(table);
  table->AddCallback(WObjectDestroyEvent::Code, RSTDestroyCB, EvImmediate, this, nullptr);
}

void RSTMgr::UnregisterRST(RST* table) {
  if (!table) return;
  XOMArray* list = ListOfTable(table);
  // Packing closes the gap at once, which DestroyAll counts on when it walks downwards. A table
  // that is in no list passes through, so a repeated call does no harm.
  if (list && list->Remove(table)) list->Pack();
  table->RemoveCallback(WObjectDestroyEvent::Code, RSTDestroyCB, EvAny, this, nullptr);
}

void RSTMgr::RSTDestroyCB(XOMEvent* event) {
  auto* table = static_cast<RST*>(event->GetSource());
  ::Debug("++++++++ RSTMgr::RSTDestroyCB(%p)\n", static_cast<void*>(table));
  // The callback is static and goes by gInstance, so an event that arrives when the manager is
  // gone is ignored.
  if (gInstance) gInstance->UnregisterRST(table);
}

// Names are compared without regard to case, and a null name matches nothing. No reference is
// added; GetIndirectRST does that for its callers.
RSTIndirect* RSTMgr::FindRSTIndirect(int isVector, const char* name) const {
  RST* found = nullptr;
  if (name) {
    // Kinds are compared as truth values: a vector table answers 2, and a
    // caller asking for a vector table says 1.
    found = FindIn(indirectList, [&](RST* table) {
      const char* tableName = table->GetName();
      return tableName && (table->IsVectorRST() != 0) == (isVector != 0) && !strcasecmp(tableName, name);
    });
  }
  if (found)
    ::Debug("++++++++ RSTMgr::FindRSTIndirect - FIND(%p)\n", static_cast<void*>(found));
  else
    ::Debug("++++++++ RSTMgr::FindRSTIndirect - NOT FIND\n");
  return static_cast<RSTIndirect*>(found);
}

RST* RSTMgr::FindByStyleList(ARTStyleList_t* styleList, intptr_t listType) const {
  // Compares addresses, not contents: two style lists with equal styles are still different
  // tables.
  return FindIn(ListOfType(listType), [&](RST* table) { return table->GetREPStyleList() == styleList; });
}

RSTIndirect* RSTMgr::FindIndirectRSTForFile(int fileId, int layerNumber) const {
  // The id -1 stands for no file, so it must not be compared with the ids that tables carry.
  if (fileId == -1) return nullptr;
  FMFileManager* files = GetProjectFileManager();
  return static_cast<RSTIndirect*>(
      FindIn(indirectList, [&](RST* table) { return IsTableOfFile(table, files, fileId, layerNumber); }));
}

RST* RSTMgr::FindByFileName(const char* fileName, int layerNumber, intptr_t listType) const {
  FMFileManager* files = GetProjectFileManager();
  if (!files || !fileName) return nullptr;
  const int fileId = files->FindFileIdByName(fileName);
  // A file the project does not hold matches no table, not the tables
  // that have no file.
  if (fileId == -1) return nullptr;
  return FindIn(ListOfType(listType), [&](RST* table) { return IsTableOfFile(table, files, fileId, layerNumber); });
}

RSTDirect* RSTMgr::FindDirectRST(GDBLayer_t* gdbLayer) const {
  return static_cast<RSTDirect*>(FindIn(directList, [&](RST* table) { return table->GetBoundLayer() == gdbLayer; }));
}

RSTIndirect* RSTMgr::GetIndirectRST(int isVector, const char* name, int listType) {
  RSTMgr* manager = Instance();
  // Either way the caller ends up with one reference to release. The list type matters only when a
  // new table has to be made.
  if (RSTIndirect* shared = manager ? manager->FindRSTIndirect(isVector, name) : nullptr) {
    shared->AddReference();
    return shared;
  }
  return Registered(manager, new (std::nothrow) RSTIndirect(isVector, name, listType));
}

// Makes a new table without looking for a shared one, but registers it, so later look-ups in the
// indirect list can find the copy.
RSTIndirect* RSTMgr::NewIndirectRSTCopy(RSTAbstract* source) {
  return Registered(Instance(), new (std::nothrow) RSTIndirect(source));
}

RSTIndirect* RSTMgr::GetIndirectRSTForRepTable(ARTStyleList_t* styleList, int copy, int listType) {
  RSTMgr* manager = Instance();
  // The list type chooses the list searched here and is also passed to a new table. The copy flag
  // has an effect only when no table holds this very style list.
  if (RST* shared = manager ? manager->FindByStyleList(styleList, listType) : nullptr) {
    shared->AddReference();
    return static_cast<RSTIndirect*>(shared);
  }
  return Registered(manager, new (std::nothrow) RSTIndirect(styleList, copy, listType));
}

RSTIndirect* RSTMgr::GetIndirectRSTForFile(int fileId, int layerNumber) {
  RSTMgr* manager = Instance();
  if (RSTIndirect* shared = manager ? manager->FindIndirectRSTForFile(fileId, layerNumber) : nullptr) {
    // The references to the table and the uses of its file are counted apart, so sharing has to
    // raise both.
    shared->AddReference();
    shared->IncrementReferenceOnFile(fileId, layerNumber);
    return shared;
  }
  return Registered(manager, new (std::nothrow) RSTIndirect(fileId, layerNumber));
}

namespace {

// The shared table of the file's layer with one more reference and one
// more use of its file, or null.
RST* ReuseSharedTableOfFile(RSTMgr* manager, const char* fileName, int layerNumber) {
  RST* shared = manager ? manager->FindByFileName(fileName, layerNumber, RSTMgr::kIndirectList) : nullptr;
  if (shared) {
    shared->AddReference();
    shared->IncrementReferenceOnFile(fileName, layerNumber);
  }
  return shared;
}

}  // namespace

RSTIndirect* RSTMgr::GetIndirectRSTByName(const char* fileName, int layerNumber) {
  RSTMgr* manager = Instance();
  // The cast holds because the helper searches the indirect list alone.
  if (RST* shared = ReuseSharedTableOfFile(manager, fileName, layerNumber)) return static_cast<RSTIndirect*>(shared);
  return Registered(manager, new (std::nothrow) RSTIndirect(fileName, layerNumber));
}

RST* RSTMgr::GetWorkingRSTByName(const char* fileName, int layerNumber) {
  RSTMgr* manager = Instance();
  if (RST* shared = ReuseSharedTableOfFile(manager, fileName, layerNumber)) return shared;
  return Registered(manager, new (std::nothrow) RSTWorking(fileName, layerNumber));
}

RSTWorking* RSTMgr::NewWorkingRST(RSTAbstract* source) {
  return Registered(Instance(), new (std::nothrow) RSTWorking(source));
}

RSTWorking* RSTMgr::NewWorkingRSTCopy(int mode, RSTAbstract* source) {
  // The mode is used only without a source, where it says whether the empty table is a vector
  // table.
  return source ? NewWorkingRST(source) : NewEmptyWorkingRST(mode, 0);
}

RSTWorking* RSTMgr::NewWorkingRSTFromStyles(ARTStyleList_t* styleList, int copy, int listType) {
  // A missing style list gives an empty vector table rather than null, so null here means only
  // that the allocation failed.
  if (!styleList) return NewEmptyWorkingRST(1, 0);
  return Registered(Instance(), new (std::nothrow) RSTWorking(styleList, copy, listType));
}

RSTWorking* RSTMgr::NewEmptyWorkingRST(int isVector, int listType) {
  return Registered(Instance(), new (std::nothrow) RSTWorking(isVector, listType));
}

RSTDirect* RSTMgr::GetDirectRST(GDBLayer_t* gdbLayer) {
  RSTMgr* manager = Instance();
  if (RSTDirect* shared = manager ? manager->FindDirectRST(gdbLayer) : nullptr) {
    shared->AddReference();
    return shared;
  }
  ARTStyleList_t* table = gdbLayer ? GDBGetRepTable(gdbLayer) : nullptr;
  // The layer's own style list is wrapped only when it is of list type 1. With another type, or
  // with no list at all, the table is made from the layer alone.
  RSTDirect* made = table && ARTGetListType(table) == 1 ? new (std::nothrow) RSTDirect(gdbLayer, table, 1, 1)
                                                        : new (std::nothrow) RSTDirect(gdbLayer, 1, "RSTDirect", 1);
  return Registered(manager, made);
}

RSTDefault* RSTMgr::NewDefaultRST(TYRNObject* owner, const char* name, const TYRNColor* pointColour,
                                  const TYRNColor* lineColour, const TYRNColor* areaColour) {
  return NewDefaultRSTFrom(owner, name, nullptr, pointColour, lineColour, areaColour);
}

RSTDefault* RSTMgr::NewDefaultRSTFrom(TYRNObject* owner, const char* name, RSTDefault* source,
                                      const TYRNColor* pointColour, const TYRNColor* lineColour,
                                      const TYRNColor* areaColour) {
  // Allocated with the throwing new, unlike the other tables, because the result is used below
  // without a null test.
  RSTDefault* made = source ? new RSTDefault(owner, name, source) : new RSTDefault(owner, name);
  if (RSTMgr* manager = Instance()) manager->RegisterRST(made);
  // Comes after construction so that the colours given replace those copied from the source.
  made->SetColours(pointColour, lineColour, areaColour);
  return made;
}

char* RSTMgr::GetNewSymbolFileName(const char* baseName) {
  // With base "Town", tables holding "Town.sym" and "Town(4).sym" lead to "Town(5).sym".
  // "Town.sym" alone leads to "Town(2).sym", and no match to "Town.sym". Only files of the shared
  // tables are considered, not those on disk.
  const std::string base = baseName ? baseName : NLSLookup("@NewSymbolDataset:NewSymbol");
  RSTMgr* manager = Instance();
  XOMArray* shared = manager ? manager->indirectList : nullptr;
  int largest = 0;
  int numbered = 0;
  int plain = 0;
  for (int i = 0; shared && i < shared->GetMaxIndex(); ++i) {
    RST* table = TableAt(shared, i);
    for (int s = 0; table && s < table->GetNumberOfSymbolFiles(); ++s) {
      const char* file = table->GetSymbolFileName(s);
      if (!file) continue;
      const std::string name = SymbolBaseName(file);
      // A comparison of the beginning only, without regard to case: "Townhall" also counts as a
      // plain use of "Town" and pushes the new name to "Town(2)".
      if (strncasecmp(name.c_str(), base.c_str(), base.size()) != 0) continue;
      if (name.size() > base.size() && name[base.size()] == '(') {
        // The conversion stops at the closing bracket. Brackets without digits count as 0, so the
        // next number would be 1.
        const int number = std::atoi(name.c_str() + base.size() + 1);
        if (number > largest) largest = number;
        numbered = 1;
      } else {
        plain = 1;
      }
    }
  }
  const std::string result = numbered ? base + "(" + std::to_string(largest + 1) + ").sym"
                             : plain  ? base + "(2).sym"
                                      : base + ".sym";
  // The caller needs a heap copy, since the string itself ends with this function.
  return _HString(result.c_str());
}

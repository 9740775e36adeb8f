// The style-file entries (bound to their open file and style table, followed when either goes, saved and read)
// and the process-wide list that scans or reads them and follows the current project.
#include "cv/mapmodel/stylefilelist.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/pattern.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/fmowner.h"

namespace {

// Null until the style-table manager installs its functions. The struct is borrowed, not copied,
// so it must outlive its use here. Callers test each function pointer as well as this pointer
// before a call.
const TYRNStyleTableSource* gSource = nullptr;
// Set by the list's constructor and cleared by its destructor, so code holding a list pointer
// across a project's end must fetch it again through GetInstance.
TYRNCREFileEntryList* gInstance = nullptr;
// Not owned. ProjectGoneCB resets it when the project is destroyed, and ProjectFiles then answers
// null, which makes every file lookup here fail quietly.
TYRNFMOwner* gProject = nullptr;

// Written by SaveToConfig when the list holds no header lines of its own, as with a list that was
// scanned and not read from a file.
const char* const kDefaultHeader[] = {
    "#",
    "# This is the format for a File List file. Note that this file ",
    "# follows the XOMParseTree and TYRNObject serialization syntax and scheme.",
    "# If you want more information then read the documentation on those classes.",
    "#",
    "# The TYRNCREFileEntryList SubTree is composed of a TYRNCREFileEntry SubTree. ",
    "#",
};

FMFileManager* ProjectFiles() { return gProject ? gProject->GetFileManager() : nullptr; }

// The entry of the file in the project's file manager, opened when it is
// not there yet; null when it cannot be had.
FMGDBFile* FindOrOpen(const char* path, int user) {
  FMFileManager* files = ProjectFiles();
  if (!files || !path) return nullptr;
  if (FMGDBFile* entry = files->FindByName(path)) return entry;
  // A user's file is opened for reading and writing, one of the installation for reading only. The
  // file stays open in the project's file manager, because entries go on watching its layers.
  return files->FindById(files->OpenFile(path, user ? "r+" : "r"));
}

void DiscardWarning(const char* text) { Debug("TYRNCREFileEntryList::DiscardWarnings:: %s\n", text); }

// The parent is ignored and the one existing list is handed back, so that reading a saved list
// fills the process-wide instance and does not make a second one beside it.
TYRNObject* CreateEntryList(TYRNObject*, const char* name, PTNSubTree*) {
  TYRNCREFileEntryList* list = TYRNCREFileEntryList::GetInstance();
  if (name) list->SetName(name);
  return list;
}

// The entry gets its saved fields here but no style table. PostDeserializeChildren binds it later,
// once all children of the list exist.
TYRNObject* CreateEntry(TYRNObject* parent, const char* name, PTNSubTree* info) {
  auto* entry = new TYRNCREFileEntry(parent, name);
  if (info) entry->Deserialize(info);
  return entry;
}

}  // namespace

const TYRNStyleTableSource* TYRNSetStyleTableSource(const TYRNStyleTableSource* source) {
  const TYRNStyleTableSource* former = gSource;
  gSource = source;
  return former;
}

// -------------------------------------------------------- TYRNCREFileEntry

TYRNCREFileEntry::TYRNCREFileEntry(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNCREFileEntry", "TYRNObject", CreateEntry);
}

// Both strings are copied and freed by the destructor; with owns set, the entry also destroys the
// table. The constructor only follows the table's end: a symbol file's layer is watched only after
// BindStyleTable.
TYRNCREFileEntry::TYRNCREFileEntry(TYRNObject* list, const char* name, const char* fileNameOf, int layer,
                                   const char* descriptionOf, int type, int isChecked, int owns, RSTAbstract* table,
                                   int symbols, int isUser)
    : TYRNObject(list, name),
      fileName(fileNameOf ? _HString(fileNameOf) : nullptr),
      layerIndex(layer),
      description(descriptionOf ? _HString(descriptionOf) : nullptr),
      styleType(type),
      checked(isChecked),
      ownsStyleTable(owns),
      symbolDataSet(symbols),
      user(isUser) {
  mcRegisterTYRNClass("TYRNCREFileEntry", "TYRNObject", CreateEntry);
  FollowTable(table);
}

TYRNCREFileEntry::~TYRNCREFileEntry() {
  free(fileName);
  free(description);
  StopFollowingSymbolLayer();
  // The callback is taken off before an owned table is destroyed; otherwise TableGoneCB would be
  // called on an entry that is already being torn down.
  if (RSTAbstract* table = styleTable) {
    table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    styleTable = nullptr;
    if (ownsStyleTable) table->DestroyNow();
  }
}

// Moves the destroy callback from the former table to the new one; null just stops following. The
// ownership flag is left as it is, so whoever changes the table must set it too.
void TYRNCREFileEntry::FollowTable(RSTAbstract* table) {
  if (styleTable) styleTable->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  styleTable = table;
  if (table) table->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
}

// The table was destroyed by someone else. Clearing both fields keeps the entry's destructor from
// touching it or destroying it a second time.
void TYRNCREFileEntry::TableGoneCB(XOMEvent* event) {
  auto* entry = static_cast<TYRNCREFileEntry*>(event->GetTarget());
  entry->styleTable = nullptr;
  entry->ownsStyleTable = 0;
}

// Takes off both layer callbacks at once, since they were added with this entry as target. It may
// be called when nothing is watched.
void TYRNCREFileEntry::StopFollowingSymbolLayer() {
  if (!watchedLayer) return;
  watchedLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedLayer = nullptr;
}

// An edit to the symbol layer in the open file is carried into the style table by reading the
// symbols again. The table may have gone before the layer, hence the test.
void TYRNCREFileEntry::SymbolLayerChangedCB(XOMEvent* event) {
  auto* entry = static_cast<TYRNCREFileEntry*>(event->GetTarget());
  if (entry->styleTable && gSource && gSource->ReloadSymbolSet)
    gSource->ReloadSymbolSet(entry->styleTable, entry->fileName);
}

void TYRNCREFileEntry::SymbolLayerGoneCB(XOMEvent* event) {
  static_cast<TYRNCREFileEntry*>(event->GetTarget())->StopFollowingSymbolLayer();
}

// Ties the entry to its table and, for a symbol set, to the layer its symbols come from. The old
// layer is dropped first, so binding again never leaves two watches. Without a given file entry
// the file is looked up or opened, even for an entry that is no symbol set.
void TYRNCREFileEntry::BindStyleTable(RSTAbstract* table, FMGDBFile* fileEntry) {
  StopFollowingSymbolLayer();
  FollowTable(table);
  if (!fileEntry) fileEntry = FindOrOpen(fileName, user);
  if (!symbolDataSet || !table || !fileEntry) return;
  GDBLayer_t* symbols = table->GetSymbolGDBLayer(fileName);
  FMGDBFile* entry = fileEntry;
  // The table's symbol layer and the project's open file are matched by segment number, because
  // the changes to follow are those made to the layer object that the file manager holds.
  FMLayerInfo* info = symbols ? entry->FindLayerInfo(GDB_SEG_VECTOR, symbols->nSegment) : nullptr;
  if (!info || !info->GetLayer()) return;
  watchedLayer = info->GetLayer();
  watchedLayer->AddCallback(JVectorChangeEvent::Code, SymbolLayerChangedCB, EvLow, this, nullptr);
  watchedLayer->AddCallback(WObjectDestroyEvent::Code, SymbolLayerGoneCB, EvImmediate, this, nullptr);
}

// The table and its ownership are not written: they hold only for this run and are worked out
// again in PostDeserializeChildren. A null string is written as an empty one.
int TYRNCREFileEntry::Serialize(PTNSubTree* info) const {
  if (!info) return 0;
  info->AddChild(new PTNString("FileName", fileName ? fileName : ""));
  info->AddChild(new PTNInteger("LayerIndex", layerIndex));
  info->AddChild(new PTNString("Description", description ? description : ""));
  info->AddChild(new PTNInteger("RST-Type", styleType));
  info->AddChild(new PTNBool("IsChecked", checked));
  info->AddChild(new PTNBool("IsSymbolDataSet", symbolDataSet));
  info->AddChild(new PTNBool("IsUser", user));
  return 1;
}

// Takes the fields either from an InstanceInfo subtree or from the node itself. A field that is
// absent keeps its present value, so a list saved with fewer fields can still be read.
int TYRNCREFileEntry::Deserialize(const PTNSubTree* node) {
  if (!node) return 0;
  const PTNSubTree* info = node;
  if (XOMParseTreeNode* inner = node->GetChild("InstanceInfo", "PTNSubTree"))
    info = static_cast<const PTNSubTree*>(inner);
  if (info->GetChild("FileName")) {
    free(fileName);
    fileName = _HString(info->GetChildAsString("FileName"));
  }
  if (info->GetChild("LayerIndex")) layerIndex = info->GetChildAsInteger("LayerIndex");
  if (info->GetChild("Description")) {
    free(description);
    description = _HString(info->GetChildAsString("Description"));
  }
  if (info->GetChild("RST-Type")) styleType = info->GetChildAsInteger("RST-Type");
  if (info->GetChild("IsChecked")) checked = info->GetChildAsBool("IsChecked");
  if (info->GetChild("IsSymbolDataSet")) symbolDataSet = info->GetChildAsBool("IsSymbolDataSet");
  if (info->GetChild("IsUser")) user = info->GetChildAsBool("IsUser");
  return 1;
}

// ---------------------------------------------------- TYRNCREFileEntryList

TYRNCREFileEntryList::TYRNCREFileEntryList(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  GetTYRNRegistry()->RegisterClass(this, "TYRNCREFileEntryList", "TYRNObject", CreateEntryList);
  gInstance = this;
}

TYRNCREFileEntryList::~TYRNCREFileEntryList() {
  if (gInstance == this) gInstance = nullptr;
  free(configName);
  DestroyStringList(header);
}

TYRNCREFileEntryList* TYRNCREFileEntryList::GetInstance() {
  // The result of new is not needed here, as the constructor stores the object in gInstance.
  if (!gInstance) new TYRNCREFileEntryList(nullptr, "TYRNFileEntryList");
  return gInstance;
}

// Only the destroy callback moves to the new project. The list and its entries are not saved,
// cleared or bound again by a change of project.
void TYRNCREFileEntryList::SetCurrentProject(TYRNFMOwner* project) {
  if (gProject == project) return;
  if (gProject) gProject->RemoveCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvAny, nullptr, nullptr);
  gProject = project;
  if (gProject) gProject->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, nullptr, nullptr);
}

TYRNFMOwner* TYRNCREFileEntryList::GetCurrentProject() { return gProject; }

void TYRNCREFileEntryList::ProjectGoneCB(XOMEvent*) {
  // Cleared first, so that nothing run by the save or the destruction below can reach the file
  // manager of the dying project. The save must precede DestroyNow, which takes the entries with
  // it.
  gProject = nullptr;
  if (TYRNCREFileEntryList* list = gInstance) {
    list->SaveSelectorList();
    list->DestroyNow();
  }
}

TYRNCREFileEntry* TYRNCREFileEntryList::GetEntry(int index) const {
  return index >= 0 && index < entries.GetCount() ? static_cast<TYRNCREFileEntry*>(entries[index]) : nullptr;
}

void TYRNCREFileEntryList::Append(TYRNCREFileEntry* entry) { entries.Add(entry); }

// The index counts positions after the entry has been taken out: with A, B, C, D, moving A to 2
// gives B, C, A, D. A negative index or one past the end puts the entry last.
void TYRNCREFileEntryList::MoveEntry(TYRNCREFileEntry* entry, int index) {
  if (!entry) return;
  entries.Remove(entry);
  if (index < 0 || index > entries.GetCount())
    entries.Add(entry);
  else
    entries.InsertAt(index, entry);
}

// Puts the entries first among the children, in list order, and other children after them.
// Children X, B, A with entries A, B become A, B, X. The order matters because
// PostDeserializeChildren rebuilds the entries in child order.
void TYRNCREFileEntryList::RestoreChildOrder() {
  XOMArray order;
  for (int i = 0; i < GetChildCount(); ++i)
    if (entries.GetIndex(GetChild(i)) < 0) order.Add(GetChild(i));
  for (int i = 0; i < entries.GetCount(); ++i) order.InsertAt(i, entries[i]);
  ReorderChildren(&order);
}

// Takes the entry out of the order only; it remains a child of the list and is not destroyed. An
// entry's destructor does not do this, so remove it here before destroying it.
void TYRNCREFileEntryList::RemoveEntry(TYRNCREFileEntry* entry) { entries.Remove(entry); }

void TYRNCREFileEntryList::ClearEntries() { entries.Empty(); }

RSTAbstract* TYRNCREFileEntryList::OpenStyleTableOfFile(const char* path, int* ownsOut) {
  if (ownsOut) *ownsOut = 0;
  FMFileManager* files = ProjectFiles();
  if (!path || !gSource || !files) return nullptr;
  // Stays -1 when the project already had the file open, so that the close at the end touches only
  // a file opened by this call.
  int openedHere = -1;
  FMGDBFile* entry = files->FindByName(path);
  if (!entry) {
    openedHere = files->OpenFile(path, "r");
    entry = files->FindById(openedHere);
  }
  RSTAbstract* result = nullptr;
  if (entry) {
    FMLayerIterator walk;
    walk.Start(entry, GDB_SEG_VECTOR);
    for (FMLayerInfo* info = walk.First(); info; info = walk.Next()) {
      // Only vector layers that carry a representation table can give a style table; the others
      // are passed over.
      if (!entry->GetRepTable(info->GetLayerNumber())) continue;
      RSTAbstract* table = gSource->FindTable ? gSource->FindTable(entry->GetPath(), info->GetLayerNumber()) : nullptr;
      if (!table && gSource->CreateSharedTable) {
        table = gSource->CreateSharedTable(entry->GetPath(), info->GetLayerNumber());
        if (table && ownsOut) *ownsOut = 1;
      }
      if (table) result = table;
    }
  }
  if (openedHere != -1) files->CloseFile(openedHere, 0);
  return result;
}

void TYRNCREFileEntryList::ScanStyleFiles() {
  const std::string etc = IMPMunge("$ZYQHOME/etc");
  StringList names = IMPDirectory(etc.c_str());
  for (char** name = names; name && *name; ++name) {
    // The map layout's north arrow symbol is the surround's own resource,
    // copied into each surround's table, and the default point symbols are
    // those of the default styles and of drawings: no style sets to offer.
    if (!strcasecmp(*name, "na_qst_dflt.sym") || !strcasecmp(*name, "terravane.sym") ||
        !strcasecmp(*name, "symdata.sym"))
      continue;
    const std::string path = IMPMunge("$ZYQHOME/etc/%s", *name);
    TYRNCREFileEntry* entry = nullptr;
    if (IMPRegex("*.rst", *name, 0) || IMPRegex("*.gtd", *name, 0)) {
      int owns = 0;
      RSTAbstract* table = OpenStyleTableOfFile(path.c_str(), &owns);
      if (!table) continue;
      // Tables of the installation are hidden from the user. Entries read from the configuration
      // get the same flag from their IsUser field.
      table->SetUserVisible(0);
      const int type = table->IsVectorRST()           ? TYRNCREFileEntry::kVectorRST
                       : table->IsRasterRST()         ? TYRNCREFileEntry::kRasterRST
                       : table->IsClassificationRST() ? TYRNCREFileEntry::kClassificationRST
                                                      : -1;
      entry = new TYRNCREFileEntry(this, path.c_str(), path.c_str(), 1, table->GetName(), type, 1, owns, table, 0, 0);
    } else if (IMPRegex("*.sym", *name, 0)) {
      RSTAbstract* table = gSource && gSource->LoadSymbolSet ? gSource->LoadSymbolSet(path.c_str(), *name) : nullptr;
      if (!table) continue;
      entry = new TYRNCREFileEntry(this, path.c_str(), path.c_str(), 0, table->GetName(), TYRNCREFileEntry::kSymbolSet,
                                   1, 0, table, 1, 0);
    }
    if (!entry) continue;
    // The default table heads the list whatever its place in the directory; the other files keep
    // the directory's order.
    if (!strcasecmp(*name, "_default.rst"))
      entries.InsertAt(0, entry);
    else
      Append(entry);
  }
  loaded = 1;
  DestroyStringList(names);
}

void TYRNCREFileEntryList::PostDeserializeChildren(const PTNSubTree*) {
  // The loop works on its own array because DestroyNow on an entry that cannot be bound changes
  // the list's children under it.
  XOMArray children(GetChildren());
  for (int i = 0; i < children.GetCount(); ++i) {
    TYRNObject* child = static_cast<TYRNObject*>(children[i]);
    if (!child->Verify("TYRNCREFileEntry")) continue;
    auto* entry = static_cast<TYRNCREFileEntry*>(child);
    FMGDBFile* file = FindOrOpen(entry->GetFileName(), entry->IsUser());
    RSTAbstract* table = nullptr;
    int owns = 0;
    if (file && gSource) {
      if (entry->IsSymbolDataSet()) {
        table =
            gSource->LoadSymbolSet ? gSource->LoadSymbolSet(entry->GetFileName(), entry->GetDescription()) : nullptr;
        if (table) file->SetUserVisible(entry->IsUser());
      } else {
        table = gSource->FindTable ? gSource->FindTable(file->GetPath(), entry->GetLayerIndex()) : nullptr;
        // A table that already exists is shared and not owned. Only one created here is marked as
        // owned, to be destroyed with its entry.
        if (!table && gSource->CreateSharedTable) {
          table = gSource->CreateSharedTable(file->GetPath(), entry->GetLayerIndex());
          owns = table != nullptr;
        }
      }
    }
    // An entry whose file or table cannot be had is destroyed, so each one in the list has both at
    // this point.
    if (!file || !table) {
      if (owns) table->DestroyNow();
      entry->DestroyNow();
      continue;
    }
    entry->SetOwnsStyleTable(owns);
    entry->BindStyleTable(table, file);
    table->SetUserVisible(entry->IsUser());
    Append(entry);
  }
  loaded = 1;
}

TYRNCREFileEntryList* TYRNCREFileEntryList::LoadFromConfig(const char* name) {
  if (!name || !*name || !gSource) return nullptr;
  HeapText path;
  {
    // A missing configuration file is normal on a first run, so the warning goes to the debug
    // output while the path is looked up.
    InstallIMPWarningHandler(DiscardWarning);
    path.reset(IMPFindConfig(name, 1));
    PopIMPWarningHandler();
  }
  if (!path) return nullptr;
  FILE* file = IMPWithoutFatal([&] { return DKOpen(path.get(), 4, "r"); });
  if (!file) return nullptr;
  TYRNCREFileEntryList* list = nullptr;
  if (PTNSubTree::PTNValidateFile(file, "TYRNCREFileEntryList")) {
    PTNSubTree root("Root");
    // The text may be damaged by hand editing; a fatal error while parsing is trapped and leads to
    // the null answer, and the caller then scans the installation.
    if (IMPTrapCallBody([&] { root.BuildFromFile(file); })) {
      // The classes are known once a list or entry was made; a list saved by
      // an earlier run is read before either, so they are registered here.
      GetTYRNRegistry()->RegisterClass(nullptr, "TYRNCREFileEntryList", "TYRNObject", CreateEntryList);
      GetTYRNRegistry()->RegisterClass(nullptr, "TYRNCREFileEntry", "TYRNObject", CreateEntry);
      auto* node = static_cast<PTNSubTree*>(root.GetChild("TYRNCREFileEntryList", "PTNSubTree"));
      TYRNObject* made = node ? GetTYRNRegistry()->RecreateSerializedObjects(node, nullptr) : nullptr;
      if (made && made->Verify("TYRNCREFileEntryList")) list = static_cast<TYRNCREFileEntryList*>(made);
    }
  }
  if (list) {
    DestroyStringList(list->header);
    list->header = nullptr;
    // A second pass over the file collects its comment lines, so that SaveToConfig can write them
    // back above the entries.
    std::rewind(file);
    while (const char* line = DKReadLine(file))
      if (line[0] == '#') list->header = AddStringToList(list->header, line);
    list->header = AddStringToList(list->header, "");
    if (!list->configName) list->configName = _HString(name);
  }
  DKClose(file);
  return list;
}

int TYRNCREFileEntryList::SaveToConfig(const char* name) {
  if (!gSource) return 0;
  // The first name the list gets is kept: a list read from "selectorrsts" is written there again,
  // even if another name is passed.
  if (!configName) {
    if (!name) return 0;
    configName = _HString(name);
  }
  if (!*configName) return 0;
  // The tree is built before the file is opened for writing, which empties it; a failure here
  // leaves the user's former file intact.
  std::unique_ptr<PTNSubTree> tree(SerializeTree());
  if (!tree) return 0;
  // Written in the user's own tree, never into the installation.
  HeapText path(IMPFindConfig(configName, 0));
  if (!path) return 0;
  FILE* file = IMPWithoutFatal([&] { return DKOpen(path.get(), 4, "w"); });
  if (!file) return 0;
  if (header) {
    for (char** line = header; *line && **line; ++line) DKFPrintf(file, "%s\n", *line);
  } else {
    for (const char* line : kDefaultHeader) DKFPrintf(file, "%s\n", line);
  }
  tree->WriteToFile(file);
  DKClose(file);
  return 1;
}

TYRNCREFileEntryList* TYRNLoadStyleFileList(TYRNFMOwner* project) {
  // The project must be set first, since binding entries and scanning both open their files
  // through its file manager.
  TYRNCREFileEntryList::SetCurrentProject(project);
  if (TYRNCREFileEntryList* read = TYRNCREFileEntryList::LoadFromConfig("selectorrsts")) return read;
  TYRNCREFileEntryList* list = TYRNCREFileEntryList::GetInstance();
  // A list that was already filled is not scanned again, which would add every style file a second
  // time.
  if (!list->IsLoaded()) list->ScanStyleFiles();
  return list;
}

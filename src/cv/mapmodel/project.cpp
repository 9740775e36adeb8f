// The project's life and callbacks, its viewer windows, active objects, maps, files (entry paths stored relative to
// the project folder or the home) and colours; saving and reading the project file, and the free functions.
#include "cv/mapmodel/project.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/wysiwyg.h"
#include "gearkit/wuutil.h"
#include "wux/events.h"

namespace {

// The empty tables let gLinks and gAppLinks point at a table at all times. Callers test only the
// single hook they are about to call, and a hook that is not set means the feature is left out or
// a default is returned.
const TYRNProjectHooks kNoLinks{};
const TYRNProjectHooks* gLinks = &kNoLinks;
const TYRNProjectAppHooks kNoAppLinks{};
const TYRNProjectAppHooks* gAppLinks = &kNoAppLinks;

// While a project file is read, the project it makes is remembered here
// and becomes current only when the whole file has been read, so that a
// file that fails half-way leaves the current project as it was.
TYRNProject* gProjectBeingLoaded = nullptr;
// Set while LoadProject rebuilds objects. The constructor then notes the new project instead of
// making it current, and GetProjectFileManager answers for the project being built.
int gLoadingProject = 0;

constexpr const char* kVersion = "V9.1.0";
constexpr const char* kUnnamed = "@unnamedproject:<unnamed project>";

int IsMap(const TYRNObject* object) { return object && object->IsA("TYRNMap"); }
int IsViewWindow(const TYRNObject* object) { return object && object->IsA("TYRNViewWindow"); }

// Without the hook each map has serial -1, so serials tell maps apart only once the hook is set.
int MapSerial(TYRNObject* map) { return gLinks->mapSerial ? gLinks->mapSerial(map) : -1; }

TYRNObject* CurrentAreaOf(TYRNObject* map) { return map && gLinks->currentArea ? gLinks->currentArea(map) : nullptr; }

TYRNObject* WindowMap(TYRNObject* window) { return window && gLinks->windowMap ? gLinks->windowMap(window) : nullptr; }

void ShowArea(TYRNObject* window, TYRNObject* map, TYRNObject* area) {
  if (gLinks->showArea) gLinks->showArea(window, map, area);
}

// The file-name part of a path: what follows its last separator.
const char* FileNamePart(const char* path) {
  if (!path) return nullptr;
  // Both separators count, as stored paths may mix them: "maps\old/a.gpr" gives "a.gpr". The
  // result points into the argument and lives no longer than it; a path ending in a separator
  // gives an empty string.
  const char* part = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') part = p + 1;
  return part;
}

std::string ToHostSeparators(const char* path) {
  std::string host = path ? path : "";
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

// The home directory without a trailing separator, "" when unknown:
// what "$ZYQHOME" expands to on reading.
std::string HomeDirectory() {
  std::string dir = ToHostSeparators(IMPMunge("%s", "$ZYQHOME"));
  // A result that still begins with '$' was not expanded, so the home counts as unknown.
  if (dir.empty() || dir[0] == '$') return "";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

int IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// How an entry's path is stored: below the project's folder relative to
// it, else below the home as "$ZYQHOME\...", else as it is.
std::string StoredEntryName(const char* projectPath, const char* entryPath) {
  if (!entryPath) return "";
  // The result can still be absolute, when no relative form exists. It is then dropped in favour
  // of the home form below.
  HeapText relative(IMPMakeRelativePath(projectPath, entryPath));
  if (relative && !IsAbsolute(ToHostSeparators(relative.get()))) return relative.get();
  const std::string home = HomeDirectory();
  const std::string path = ToHostSeparators(entryPath);
  // The character after the home must be a separator. With home "/home/u", "/home/u/maps/a.gdb"
  // becomes "$ZYQHOME\maps/a.gdb", while "/home/u2/a.gdb" has '2' at that place and stays as it
  // is. A home of "/" alone is not used.
  if (home.size() > 1 && path.size() > home.size() + 1 && !path.compare(0, home.size(), home) &&
      path[home.size()] == '/')
    return "$ZYQHOME\\" + path.substr(home.size() + 1);
  return entryPath;
}

// The stored name made usable again: references expanded, either
// separator taken, relative names joined to the project's folder.
std::string ReadEntryName(const char* projectPath, const char* stored) {
  std::string name = ToHostSeparators(stored);
  // Separators are converted a second time because the expanded text can bring in backslashes of
  // its own, which would hide an absolute path from the test below.
  if (name.find('$') != std::string::npos) name = ToHostSeparators(IMPMunge("%s", name.c_str()));
  if (name.empty() || IsAbsolute(name)) return name;
  HeapText merged(IMPMergeRelativePath(projectPath, name.c_str()));
  // If the join fails, the name is returned relative, as it was stored.
  return merged ? merged.get() : name;
}

// A null node gives null, so lookups can be chained without a test between them. The cast relies
// on GetChild having been asked for that class name.
PTNString* StringChild(PTNSubTree* node, const char* name) {
  XOMParseTreeNode* child = node ? node->GetChild(name, "PTNString") : nullptr;
  return static_cast<PTNString*>(child);
}

PTNSubTree* SubTreeChild(PTNSubTree* node, const char* name) {
  XOMParseTreeNode* child = node ? node->GetChild(name, "PTNSubTree") : nullptr;
  return static_cast<PTNSubTree*>(child);
}

template <class F>
void ForEachEntryNode(PTNSubTree* projectNode, F&& fn) {
  PTNSubTree* manager = SubTreeChild(projectNode, "FMFileManager");
  if (!manager) return;
  XOMArray& children = manager->GetChildren();
  // Only direct children of the file manager's node are visited, by position, so the callback may
  // change a node's values but must not add or remove siblings.
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<XOMParseTreeNode*>(children[i]);
    if (node && !strcasecmp(node->GetClassName(), "PTNSubTree") && !strcasecmp(node->GetName(), "FMGDBFile"))
      fn(static_cast<PTNSubTree*>(node));
  }
}

// The entries are written in entry order, hidden ones left out; their
// names become the stored form of their paths.
void StoreEntryNames(PTNSubTree* tree, const FMFileManager* manager, const char* projectPath) {
  if (!manager) return;
  // The index lives outside the callback and carries on from node to node, which pairs the nth
  // node with the nth entry that is not hidden. With entries A, hidden B and C, the first node
  // takes A; the second skips B and takes C.
  int index = 0;
  ForEachEntryNode(tree, [&](PTNSubTree* node) {
    FMGDBFile* entry = nullptr;
    while (index < manager->GetChildCount() && !entry) {
      entry = manager->GetEntryAt(index++);
      if (entry && entry->IsHidden()) entry = nullptr;
    }
    PTNString* name = StringChild(node, "Name");
    // Only the tree is changed; the open entries keep their full paths.
    if (entry && name) name->SetValue(StoredEntryName(projectPath, entry->GetPath()).c_str());
  });
}

void ResolveEntryNames(PTNSubTree* tree, const char* projectPath) {
  ForEachEntryNode(tree, [&](PTNSubTree* node) {
    PTNString* name = StringChild(node, "Name");
    PTNSubTree* info = SubTreeChild(node, "InstanceInfo");
    PTNString* fileName = StringChild(info, "Filename");
    // An entry node with both RealFile and Filename keeps its path in Filename, so its Name is
    // left alone. Filename is resolved only when RealFile is not zero. Nodes without this pair
    // carry the path in Name.
    if (info && info->GetChild("RealFile") && fileName) {
      if (info->GetChildAsInteger("RealFile") != 0)
        fileName->SetValue(ReadEntryName(projectPath, fileName->GetValue()).c_str());
      return;
    }
    if (name) name->SetValue(ReadEntryName(projectPath, name->GetValue()).c_str());
  });
}

// Runs the action that opens the message centre when messages arrived
// that the user has not seen.
void OpenMessageCentreWhen(int arrived) {
  if (!arrived) return;
  // The action returns a value node that nobody here needs, so it is freed at once.
  if (TYRNAction* action = FindAction("OpenMessageCentre")) FreeValueNode(action->Invoke(nullptr, 0, nullptr));
}

// The unseen messages and the count of all messages, before a long
// operation; new messages after it open the message centre.
struct MessageMark {
  // Taken on construction, before the caller marks everything seen and so wipes the count. The
  // order is: construct, post the start message, mark all seen, AfterStart, do the work, Arrived.
  int unseen = GetMessageCentre()->GetUnseenCount();
  int total = 0;
  // Called after the start message so that this message is not counted as news. With 40 messages
  // before it, total becomes 41, and two warnings during the work make 43, which Arrived reports.
  void AfterStart() { total = GetMessageCentre()->GetMessageCount(); }
  int Arrived() const {
    TYRNMessageCentre* centre = GetMessageCentre();
    return unseen > 0 || centre->GetUnseenCount() > 0 || centre->GetMessageCount() > total;
  }
};

// The file written beside the target and renamed over it: the old file
// stays whole until the new one is complete on disk.
int WriteTreeReplacing(const PTNSubTree* tree, const char* path) {
  // The temporary file sits in the target's own directory because rename cannot cross file
  // systems. mkstemp replaces the six X characters in place with a unique ending.
  std::string temp = std::string(path) + ".XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) return 0;
  struct stat status;
  mode_t mode = 0;
  if (stat(path, &status) == 0) {
    mode = status.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process, so files made by another thread in between would miss it.
    const mode_t mask = umask(0);
    umask(mask);
    // The mode a plainly created file would get: with a mask of 022, 0666 becomes 0644.
    mode = 0666 & ~mask;
  }
  // mkstemp creates the file for its owner alone. Without this, saving would take away the access
  // that others had to the old file.
  fchmod(fd, mode);
  FILE* file = fdopen(fd, "w");
  if (!file) {
    // No stream took over the descriptor, so it has to be closed by hand here; later fclose does
    // it.
    close(fd);
    unlink(temp.c_str());
    return 0;
  }
  tree->WriteToFile(file);
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file. ferror catches write errors from earlier in the output, which a good final
  // flush would not show.
  int ok = fflush(file) == 0 && !ferror(file) && fsync(fileno(file)) == 0;
  // fclose stands first so that it runs even when an earlier step failed; its own failure also
  // counts as a failed write.
  ok = (fclose(file) == 0) && ok;
  if (ok) ok = rename(temp.c_str(), path) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

std::string AbsolutePath(const char* path) {
  const std::string host = ToHostSeparators(path);
  // An absolute path comes back in the caller's own spelling, backslashes included. The path must
  // not be null.
  if (IsAbsolute(host)) return path;
  HeapText merged(IMPMergeRelativePath(nullptr, host.c_str()));
  return merged ? merged.get() : path;
}

}  // namespace

// ---------------------------------------------------------------- life

TYRNProject::TYRNProject(TYRNObject* parent, const char* name) : TYRNFMOwner(parent, name) {
  mcRegisterTYRNClass("TYRNProject", "TYRNFMOwner", CreateTYRNProject);
  activeManager = new TYRNActiveObjectManager(this);
  AddCallback(JCurrentViewChangedEvent::Code, CurrentViewChangedCB, EvImmediate, this, nullptr);
  AddCallback(WUXValueChangedEvent::Code, ValueChangedCB, EvUrgent, this, nullptr);
  AddCallback(JSelectionPreferenceChangeEvent::Code, SelectionPreferenceCB, EvUrgent, this, nullptr);
  AddCallback(JWysiwygModifiedEvent::Code, WysiwygModifiedCB, EvUrgent, this, nullptr);
  // Only a project made directly under the application takes part in becoming current. During a
  // load the first such project is noted in gProjectBeingLoaded and LoadProject makes it current
  // at the end.
  if (auto* app = dynamic_cast<TKVApp*>(parent)) {
    if (gLoadingProject && !gProjectBeingLoaded)
      gProjectBeingLoaded = this;
    else if (gAppLinks->setProject)
      gAppLinks->setProject(app, this);
    if (gAppLinks->currentViewChangedCB)
      AddCallback(JCurrentViewChangedEvent::Code, gAppLinks->currentViewChangedCB, EvNormal, app, nullptr);
  }
  if (gLinks->createCursorMap) cursorMap = gLinks->createCursorMap(13, 1);
  UpdateAreaExtents();
}

TYRNProject::~TYRNProject() {
  ::Debug("~TYRNProject( %s ) start\n", GetNameRef() ? GetNameRef() : "");
  // A project destroyed in the middle of a load must not be found again by LoadProject or
  // GetProjectFileManager.
  if (gProjectBeingLoaded == this) gProjectBeingLoaded = nullptr;
  // The cursor map may already have been destroyed elsewhere, so the registry is asked whether the
  // pointer is still good before it is used.
  if (cursorMap && GetTYRNRegistry()->Verify(cursorMap, nullptr)) cursorMap->DestroyNow();
  cursorMap = nullptr;
  viewWindow = nullptr;
  currentColor = tempColor = nullptr;
  activeManager = layoutView = nullptr;
  maps.Empty();
  // The file manager goes while this is still a whole project: its
  // listeners (a window's sensitivity rules among them) ask the project
  // about itself when they hear of it, which the base part's destructor
  // could no longer answer.
  SetFileManager(nullptr);
  ::Debug("~TYRNProject( %s ) end\n", GetNameRef() ? GetNameRef() : "");
}

TYRNObject* TYRNProject::CreateTYRNProject(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new TYRNProject(parent, name);
}

// The tree names the project by its file name without the folder. LoadProject puts in the full
// path of the file it actually reads, so a moved project file still works.
const char* TYRNProject::GetSerializationNameRef() const { return FileNamePart(GetNameRef()); }

int TYRNProject::SetName(const char* name, TYRNObject* parent) {
  const int changed = TYRNFMOwner::SetName(name, parent);
  // The window's title follows the project's name.
  if (changed && viewWindow) viewWindow->SendEvent(new JDescriptionChangedEvent(viewWindow));
  return changed;
}

int TYRNProject::Serialize(PTNSubTree* instanceInfo) const {
  SyncMaps();
  if (!instanceInfo) return 0;
  // The order of the project's real children changes here, not that of a copy, which is why the
  // const has to be cast away.
  const_cast<TYRNProject*>(this)->ReorderMapsFirst();
  instanceInfo->AddChild(new PTNString("Version", kVersion));
  return 1;
}

void TYRNProject::PostDeserializeChildren(const PTNSubTree*) {
  SyncMaps();
  // The colours are gathered before being destroyed, since destroying a child while walking the
  // children would shift the ones behind it.
  XOMArray colours;
  for (int i = 0; i < GetChildCount(); ++i)
    if (GetChild(i)->IsA("TYRNColor")) colours.Add(GetChild(i));
  // With more than two colours it is not clear which pair is meant, so all go: three read colours
  // are destroyed and two new ones made below. One or two are kept and looked up by name.
  if (colours.GetCount() > 2)
    for (int i = 0; i < colours.GetCount(); ++i) static_cast<TYRNObject*>(colours[i])->DestroyNow();
  currentColor = tempColor = nullptr;
  EnsureColor(&currentColor, "CurrentColor");
  EnsureColor(&tempColor, "TempColor");
}

void TYRNProject::AddChild(TYRNObject* child) {
  // The base adds the child first because SyncMaps finds new maps by walking the children.
  TYRNFMOwner::AddChild(child);
  if (IsMap(child)) SyncMaps();
}

void TYRNProject::RemoveChild(TYRNObject* child) {
  // Each member that points at the leaving child is cleared, so that none outlives it. A new
  // member caching a child needs a line here too.
  if (child == currentColor) currentColor = nullptr;
  if (child == tempColor) tempColor = nullptr;
  if (child == viewWindow) viewWindow = nullptr;
  if (child == activeManager) activeManager = nullptr;
  if (child == layoutView) layoutView = nullptr;
  if (child == wysiwyg) wysiwyg = nullptr;
  if (maps.IsMember(child)) RemoveMap(child);
  TYRNFMOwner::RemoveChild(child);
}

void TYRNProject::DestroyRespond() {
  SyncMaps();
  ::Debug("TYRNProject::DestroyRespond( %s )\n", GetNameRef() ? GetNameRef() : "");
  // The member is cleared before the manager is destroyed, so GetActiveObject returns null to
  // listeners that ask during the teardown.
  if (TYRNObject* manager = activeManager) {
    activeManager = nullptr;
    manager->ChangeParent(nullptr);
    manager->DestroyNow();
  }
  viewWindow = nullptr;
  // The map is detached, then removed from the array in case detaching has not done so. The array
  // thus shrinks in each round, which ends the loop.
  while (maps.GetCount() > 0) {
    maps.Pack();
    auto* map = static_cast<TYRNObject*>(maps[0]);
    map->ChangeParent(nullptr);
    maps.Remove(map);
    maps.Pack();
    map->DestroyNow();
  }
  if (CLPBDClipboard* clipboard = CLPBDClipboard::Instance()) clipboard->Empty();
  // Walked from the end, because destroying a child moves the later ones down. Main views are left
  // to the base class.
  for (int i = GetChildCount() - 1; i >= 0; --i) {
    TYRNObject* child = GetChild(i);
    if (IsViewWindow(child) && !child->IsA("TYRNMainView")) child->DestroyNow();
  }
  TYRNFMOwner::DestroyRespond();
}

const char* const* TYRNProject::GetPastableClassList() const {
  static const char* const kClasses[] = {"TYRNMap", "MahMap", nullptr};
  return kClasses;
}

int TYRNProject::IsModified() const {
  if (TYRNFMOwner::IsModified()) return 1;
  return gLinks->mapsModified ? gLinks->mapsModified(this) : 0;
}

int TYRNProject::CanPaste(const CLPBDFiller* filler) const {
  if (!filler) return 0;
  // A shape selection is refused even if the filler also offers a tree, as shapes are not pasted
  // into the project itself.
  if (filler->IsDataFlavourAvailable("FLVRShapeSelection")) return 0;
  const PTNSubTree* tree = filler->GetPTNSubTreeDataRef();
  if (!tree) return 0;
  // Each kind needs a place to go: a layer needs an active area, an area needs a current map, and
  // a map goes straight under the project.
  static const char* const kLayers[] = {"TYRNMapVectorLayer", "TYRNMapThematicLayer", "TYRNMapRGBLayer",
                                        "TYRNMapPCTLayer", "TYRNMapBitmapLayer"};
  for (const char* layer : kLayers)
    if (!strcasecmp(tree->GetName(), layer)) return GetActiveObject("MapActiveArea") != nullptr;
  if (!strcasecmp(tree->GetName(), "TYRNMapArea")) return GetCurrentMap() != nullptr;
  if (!strcasecmp(tree->GetName(), "TYRNMap")) return 1;
  return 0;
}

// ------------------------------------------------------------ callbacks

void TYRNProject::CurrentViewChangedCB(XOMEvent* event) {
  auto* project = static_cast<TYRNProject*>(event->GetTarget());
  // The first view change only uses up the flag, so showing a project for the first time does not
  // mark it as modified. Later changes do.
  if (project->firstViewChange)
    project->firstViewChange = 0;
  else
    SetModifiedAndNotify(project, 1);
  if (TKVApp* app = GetTKVApp()) app->SendEvent(new JCurrentViewChangedEvent(app));
}

void TYRNProject::ValueChangedCB(XOMEvent* event) {
  auto* project = static_cast<TYRNProject*>(event->GetTarget());
  if (TYRNObject* window = project->viewWindow) window->SendEvent(new WUXValueChangedEvent(window));
}

void TYRNProject::SelectionPreferenceCB(XOMEvent* event) {
  auto* project = static_cast<TYRNProject*>(event->GetTarget());
  project->SyncMaps();
  // The loop walks a copy, so a handler that opens or closes a map does not shift the positions.
  // SyncMaps comes first to include maps not yet listed.
  XOMArray maps(project->maps);
  for (int i = 0; i < maps.GetCount(); ++i) {
    auto* map = static_cast<TYRNObject*>(maps[i]);
    map->SendEvent(new JSelectionPreferenceChangeEvent(map));
  }
}

void TYRNProject::WysiwygModifiedCB(XOMEvent* event) {
  auto* project = static_cast<TYRNProject*>(event->GetTarget());
  project->SyncMaps();
  SetModifiedAndNotify(project, 1);
  XOMArray maps(project->maps);
  for (int i = 0; i < maps.GetCount(); ++i) {
    auto* map = static_cast<TYRNObject*>(maps[i]);
    map->SendEvent(new JMapChangedEvent(map));
  }
}

TYRNWysiwyg* TYRNProject::GetWysiwyg() {
  if (!wysiwyg) wysiwyg = GetProjectWysiwyg(this);
  return wysiwyg;
}

// ------------------------------------------------------- viewer windows

int TYRNProject::SetViewWindow(TYRNObject* window) {
  if (window == viewWindow) return 0;
  if (window && viewWindow && GetTKVApp() && gLinks->cursorPositionCallback)
    gLinks->cursorPositionCallback(viewWindow, 0);
  // Set before the hooks run, because GetCurrentMap below reads it and must answer with the map of
  // the new window.
  viewWindow = window;
  if (window) {
    TYRNObject* map = GetCurrentMap();
    if (map && gLinks->linkActiveEntry) gLinks->linkActiveEntry(map, window);
    if (gLinks->bindWindow) gLinks->bindWindow(window, this);
    if (gLinks->windowMadeCurrent) gLinks->windowMadeCurrent(window);
    if (GetTKVApp() && gLinks->cursorPositionCallback) gLinks->cursorPositionCallback(window, 1);
  }
  SendEvent(new JCurrentViewChangedEvent(this));
  UpdateAreaExtents();
  // The number of viewer windows among the children, the null class name standing for
  // TYRNViewWindow. An unchanged window returned 0 above.
  return CountChildrenOfClass(nullptr);
}

TYRNObject* TYRNProject::FindMainView() const {
  for (int i = 0; i < GetChildCount(); ++i)
    if (GetChild(i)->IsA("TYRNMainView")) return GetChild(i);
  return nullptr;
}

int TYRNProject::HasViewWindows() const {
  for (int i = 0; i < GetChildCount(); ++i)
    if (IsViewWindow(GetChild(i)) && !GetChild(i)->IsA("TYRNSYMView")) return 1;
  return 0;
}

XOMBag* TYRNProject::GetViewWindows() const {
  // The bag is made for this call and not kept, so the caller has to delete it. It holds the
  // windows without owning them.
  auto* bag = new XOMBag;
  for (int i = 0; i < GetChildCount(); ++i)
    if (IsViewWindow(GetChild(i))) bag->Add(GetChild(i));
  return bag;
}

XOMBag* TYRNProject::GetWUXViews() const {
  auto* bag = new XOMBag;
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* window = GetChild(i);
    if (!IsViewWindow(window)) continue;
    for (int j = 0; j < window->GetChildCount(); ++j)
      if (window->GetChild(j)->IsA("TYRNWUXView")) bag->Add(window->GetChild(j));
  }
  return bag;
}

TYRNObject* TYRNProject::GetActiveView() const {
  SyncMaps();
  TKVApp* app = GetTKVApp();
  if (app && app->IsWebServerMode()) {
    // In this mode the view is found through the maps instead of a viewer window: the first map in
    // list order with a suitable "RUDView" child decides.
    for (int i = 0; i < maps.GetCount(); ++i) {
      auto* map = static_cast<TYRNObject*>(maps[i]);
      if (!map) continue;
      TYRNObject* view = map->GetNamedChild("RUDView");
      if (view && view->IsA("TYRNGWSView")) return view;
    }
    return nullptr;
  }
  return viewWindow && gLinks->windowView ? gLinks->windowView(viewWindow) : nullptr;
}

TYRNObject* TYRNProject::GetActiveWUXView() const {
  TYRNObject* view = GetActiveView();
  return view && view->IsA("TYRNWUXView") ? view : nullptr;
}

int TYRNProject::CountChildrenOfClass(const char* className) const {
  int count = 0;
  for (int i = 0; i < GetChildCount(); ++i)
    if (GetChild(i)->IsA(className ? className : "TYRNViewWindow")) ++count;
  return count;
}

// -------------------------------------------------------- active objects

TYRNObject* TYRNProject::FindActiveObject(const char* className) const {
  TYRNObject* active = GetActiveObject(nullptr);
  return active && (!className || active->IsA(className)) ? active : nullptr;
}

TYRNObject* TYRNProject::GetActiveObject(const char* linkName) const {
  // Null as well when there is no manager, as after DestroyRespond or RemoveChild has cleared it.
  return activeManager ? static_cast<TYRNActiveObjectManager*>(activeManager)->Find(linkName) : nullptr;
}

void TYRNProject::SetActiveObject(TYRNObject* object) {
  if (!activeManager || object == GetActiveObject(nullptr)) return;
  UpdateAreaExtents();
  auto* manager = static_cast<TYRNActiveObjectManager*>(activeManager);
  // Without a viewer window (a script or the map server at work) the map
  // of the object still keeps its active objects, under a link object of
  // its own.
  if (!viewWindow && object) {
    // Climbs from the object to the nearest map above it, or to the object itself if it is a map.
    // The link is changed only if the manager does not already serve that map, and its other link
    // object is kept.
    TYRNObject* map = object;
    while (map && !map->IsA("TYRNMap") && !map->IsA("TYRNAbstractMap")) map = map->GetParent();
    if (map && map != manager->GetMap())
      manager->SetLinkObjects(manager->GetOtherLinkObject(), TYRNLinkMapToWindow(map, "CommonViewer"));
  }
  manager->SetActiveObject(object);
  if (viewWindow) viewWindow->SendEvent(new JActiveObjectChangedEvent(viewWindow));
}

TYRNObject* TYRNProject::GetCurrentMap() const {
  SyncMaps();
  // The map shown in the viewer window wins. Without one, the first map in the list stands in, so
  // scripts that open no window still have a current map.
  if (TYRNObject* shown = WindowMap(viewWindow)) return shown;
  for (int i = 0; i < maps.GetCount(); ++i)
    if (maps[i]) return static_cast<TYRNObject*>(maps[i]);
  return nullptr;
}

void TYRNProject::UpdateAreaExtents() {
  double corners[4] = {0, 0, 0, 0};
  TYRNObject* area = CurrentAreaOf(GetCurrentMap());
  // The hook may have written some corners before failing, so all four are set back to zero. Zero
  // extents are also what is published when there is no current area.
  if (!area || !gLinks->areaCornersLatLong || !gLinks->areaCornersLatLong(area, corners))
    corners[0] = corners[1] = corners[2] = corners[3] = 0;
  GDBVertex first{}, second{};
  first.x = corners[0];
  first.y = corners[1];
  second.x = corners[2];
  second.y = corners[3];
  GDBSetCurrentAreaExtents(&first, &second);
}

// ------------------------------------------------------------------ maps

void TYRNProject::SyncMaps() const {
  // Maps can become children without passing through AddChild's check, so readers of the list call
  // this first. It only adds, never removes, and through AddMap it sends MAPOpenedEvent, so even a
  // getter can cause events.
  for (int i = 0; i < GetChildCount(); ++i)
    if (IsMap(GetChild(i)) && !maps.IsMember(GetChild(i))) const_cast<TYRNProject*>(this)->AddMap(GetChild(i));
}

const XOMArray& TYRNProject::GetMaps() const {
  SyncMaps();
  return maps;
}

void TYRNProject::AddMap(TYRNObject* map) {
  if (!map) return;
  // Packed first so that the array has no gaps and maps[0] is a real map. The new map takes over
  // that map's tile caching setting.
  maps.Pack();
  if (maps.GetCount() > 0 && gLinks->getTileCaching && gLinks->setTileCaching)
    gLinks->setTileCaching(map, gLinks->getTileCaching(static_cast<TYRNObject*>(maps[0])));
  // The map is listed before the event goes out. A handler that asks for the maps would otherwise
  // have SyncMaps add it again and send a second event.
  maps.Add(map);
  auto* opened = new MAPOpenedEvent(this);
  opened->MapId = MapSerial(map);
  SendEvent(opened);
}

void TYRNProject::RemoveMap(TYRNObject* map) {
  // A map that is not listed causes no event, so calling this twice reports one closing. The map
  // must still be alive, as its serial is read below.
  if (!maps.Remove(map)) return;
  maps.Pack();
  auto* closed = new MAPClosedEvent(this);
  closed->MapId = MapSerial(map);
  SendEvent(closed);
}

TYRNObject* TYRNProject::FindMapBySerial(int serial) const {
  SyncMaps();
  for (int i = 0; i < maps.GetCount(); ++i) {
    auto* map = static_cast<TYRNObject*>(maps[i]);
    if (map && MapSerial(map) == serial) return map;
  }
  return nullptr;
}

int TYRNProject::AllMapsTileCaching() const {
  SyncMaps();
  for (int i = 0; i < maps.GetCount(); ++i) {
    auto* map = static_cast<TYRNObject*>(maps[i]);
    // Without the hook a map counts as not caching. A project with no maps gives 1.
    if (map && !(gLinks->getTileCaching && gLinks->getTileCaching(map))) return 0;
  }
  return 1;
}

TYRNObject* TYRNProject::GetLayoutView() {
  // Made on first use and then kept until it leaves as a child. Without the hook nothing is
  // stored, so a later call tries again.
  if (!layoutView && gLinks->createLayoutView) layoutView = gLinks->createLayoutView(this);
  return layoutView;
}

int TYRNProject::CloseMap(int serial) {
  SyncMaps();
  TYRNObject* map = FindMapBySerial(serial);
  if (!map) return 0;
  maps.Pack();
  TYRNObject* other = nullptr;
  // The map that replaces the closed one is the first of the others: of A, B and C, closing A
  // shows B, and closing B or C shows A.
  if (maps.GetCount() > 1) other = static_cast<TYRNObject*>(maps[map == maps[0] ? 1 : 0]);
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* window = GetChild(i);
    // Windows are moved off the map while it still exists, so that none is left showing a
    // destroyed one. Without another map they are emptied.
    if (!IsViewWindow(window) || WindowMap(window) != map) continue;
    if (!other) {
      ShowArea(window, nullptr, nullptr);
      continue;
    }
    // A window that showed an area gets the other map's current area; one that showed no area gets
    // a null area again.
    const int showsArea = gLinks->windowArea && gLinks->windowArea(window);
    ShowArea(window, other, showsArea ? CurrentAreaOf(other) : nullptr);
  }
  map->ChangeParent(nullptr);
  map->Destroy();
  return 1;
}

int TYRNProject::MoveChild(TYRNObject* child, TYRNObject* before) {
  if (!child || child == before || !HasChild(child) || (before && !HasChild(before))) return 0;
  // The complete new order is built and handed over in one go. Moving D before B in A, B, C, D
  // gives A, D, B, C; a null "before" puts the child at the end.
  XOMArray order;
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* current = GetChild(i);
    if (current == child) continue;
    if (current == before) order.Add(child);
    order.Add(current);
  }
  if (!before) order.Add(child);
  if (!ReorderChildren(&order)) return 0;
  SetModifiedAndNotify(this, 1);
  return 1;
}

void TYRNProject::ReorderMapsFirst() {
  // Two passes keep the order inside each group: view, M1, colour, M2 becomes M1, M2, view,
  // colour.
  XOMArray order;
  for (int i = 0; i < GetChildCount(); ++i)
    if (IsMap(GetChild(i))) order.Add(GetChild(i));
  for (int i = 0; i < GetChildCount(); ++i)
    if (!IsMap(GetChild(i))) order.Add(GetChild(i));
  ReorderChildren(&order);
}

// ----------------------------------------------------------------- files

int TYRNProject::SaveProject(const char* pathIn) {
  // Copied rather than kept as a pointer, because without an argument it is the project's own
  // name, which SetName below replaces.
  const std::string path = pathIn ? pathIn : (GetNameRef() ? GetNameRef() : "");
  if (path.empty()) return 0;
  // Sent before the tree is built, so that what listeners change in reply is still saved.
  SendEvent(new JPreSerializeEvent(this));
  const std::string oldName = GetNameRef() ? GetNameRef() : "";
  // The tree names the project by the file it goes to.
  SetName(path.c_str(), nullptr);
  PTNSubTree* tree = SerializeTree();
  int written = 0;
  if (tree) {
    // Entry paths are made relative to the folder being written to, not the one the project came
    // from, so saving elsewhere keeps them valid.
    StoreEntryNames(tree, GetFileManager(), path.c_str());
    written = WriteTreeReplacing(tree, path.c_str());
    delete tree;
  }
  if (!written) {
    // The name was changed before writing and has to go back, or the project would claim a file
    // that was never written. The modified flag is cleared only after success.
    SetName(oldName.c_str(), nullptr);
    PopupWarningF("@ProjSaveFailed:Can't save project.\nThe previous file is left as it was.\nFile : %s", path.c_str());
    return 0;
  }
  SetModifiedAndNotify(this, 0);
  SendEvent(new JSerializeCompleteEvent(this));
  return 1;
}

TYRNObject* TYRNProject::LoadMapFile(const char* path) {
  struct stat status;
  if (!path || stat(path, &status) != 0) {
    PopupWarningF("@Project_MissingMAHFile:Can't load map.\nThe file doesn't seem to exist.\nFile : %s",
                  path ? path : "");
    return nullptr;
  }
  FILE* file = fopen(path, "r");
  if (!file) {
    PopupWarningF("@Project_OpenFailedMAHFile:Can't load map.\nUnable to load file.\nFile : %s", path);
    return nullptr;
  }
  char line[256] = "";
  // The first line alone decides the format, without regard to case. An empty file leaves an empty
  // line and ends as an unsupported format.
  if (!fgets(line, sizeof line, file)) line[0] = '\0';
  fclose(file);
  TYRNObject* map = nullptr;
  if (!strncasecmp(line, "[MAP", 4)) {
    if (gLinks->createMahMap) map = gLinks->createMahMap(this);
  } else if (!strncasecmp(line, "PARAMS", 6)) {
    std::string base = FileNamePart(path);
    const size_t dot = base.rfind('.');
    // Only the last extension goes: "area.v2.cmd" becomes "area.v2". A name whose only dot comes
    // first keeps it, since removing it would leave nothing.
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    if (gLinks->createCmdMap) map = gLinks->createCmdMap(this, base.c_str());
  } else {
    PopupWarningF("@Project_UnsupportedFormat:Can't load map.\nFile is not a recognised map file format.\nnFile : %s",
                  path);
    return nullptr;
  }
  if (!map) return nullptr;
  // Undo is off while the file is read, so that reading does not record steps, and comes back on
  // below whether or not the reading worked.
  if (gLinks->setUndo) gLinks->setUndo(map, 0);
  MessageMark mark;
  PostMessageF("@LoadingMap:*** LOADING MAP ***\nFile : %s", path);
  GetMessageCentre()->MarkAllSeen();
  mark.AfterStart();
  int loaded = gLinks->readMap ? gLinks->readMap(map, path, "r") : 0;
  if (loaded && gLinks->finishLoading) gLinks->finishLoading(map);
  if (gLinks->setUndo) gLinks->setUndo(map, 1);
  if (loaded) {
    if (map->GetParent() != this) map->ChangeParent(this);
    // Changing the parent may already have listed the map through AddChild. The test keeps it from
    // being listed and announced twice.
    if (!maps.IsMember(map)) AddMap(map);
    SetModifiedAndNotify(this, 1);
    // This moves the working directory of the whole process to the map's folder, so relative paths
    // used afterwards start from there.
    IMPSetCWDFromFile(path);
  } else {
    // A map that could not be read is destroyed, and the caller gets null instead of a half-filled
    // map.
    map->DestroyNow();
    map = nullptr;
  }
  OpenMessageCentreWhen(mark.Arrived());
  PostMessageF("@MapRead:*** FINISHED LOADING MAP ***");
  GetMessageCentre()->MarkAllSeen();
  return map;
}

int TYRNProject::AddFileToMap(FILE* handle, int kind, int number, int selectable, const char* description, void*) {
  if (!gLinks->addFileLayer) return 0;
  TYRNObject* layer = gLinks->addFileLayer(this, handle, kind, number);
  if (!layer) return 0;
  if (description && gLinks->layerMap && gLinks->setMapDescription)
    if (TYRNObject* map = gLinks->layerMap(layer)) gLinks->setMapDescription(map, description);
  if (gLinks->setSelectable) gLinks->setSelectable(layer, selectable);
  if (gLinks->registerLabels) gLinks->registerLabels(layer);
  return 0;
}

StringList TYRNProject::GetLayerDescriptions(FILE* file, int kind) const {
  FMFileManager* manager = GetFileManager();
  FMGDBFile* entry = manager && file ? manager->FindByHandle(file) : nullptr;
  if (!entry) return nullptr;
  StringList descriptions = nullptr;
  FMLayerIterator walk;
  walk.Start(entry, kind);
  for (FMLayerInfo* info = walk.First(); info; info = walk.Next()) {
    const char* text = info->GetFullDescription();
    // A layer without a description still adds an empty text, which keeps the positions in the
    // list equal to those of the layers walked.
    descriptions = AddStringToList(descriptions, text ? text : "");
  }
  return descriptions;
}

// --------------------------------------------------------------- colours

TYRNColor* TYRNProject::EnsureColor(TYRNColor** slot, const char* childName) {
  // Three steps: the remembered pointer, then a child of that name, such as one read from a
  // project file, then a new colour. The new one becomes a child under the same name and is saved
  // with the project.
  if (*slot) return *slot;
  TYRNObject* child = GetNamedChild(childName);
  if (child && child->IsA("TYRNColor"))
    *slot = static_cast<TYRNColor*>(child);
  else
    *slot = new TYRNColor(this, childName);
  return *slot;
}

TYRNColor* TYRNProject::GetCurrentColor() { return EnsureColor(&currentColor, "CurrentColor"); }
TYRNColor* TYRNProject::GetTempColor() { return EnsureColor(&tempColor, "TempColor"); }

void TYRNProject::SetCurrentColor(const TYRNColor* color) {
  TYRNColor* mine = GetCurrentColor();
  // The value is copied into the project's own colour object, so pointers to it stay valid and the
  // caller keeps its argument. A null argument changes no value.
  if (color && color != mine) *mine = *color;
}

void TYRNProject::SetTempColor(const TYRNColor* color) {
  TYRNColor* mine = GetTempColor();
  if (color && color != mine) *mine = *color;
}

TYRNColor* TYRNProject::GetDrawingColor() {
  // The active map layer's own colour comes first, then the temporary colour if the colour panel
  // is set to it, and the current colour otherwise.
  TYRNObject* layer = GetActiveObject("MapActiveLayer");
  if (layer && layer->IsA("TYRNMapLayer") && gLinks->layerColor)
    if (TYRNColor* own = gLinks->layerColor(layer)) return own;
  TYRNObject* panel = GetNamedChild("CurrentColorPanel");
  if (panel && gLinks->colorPanelTemporary && gLinks->colorPanelTemporary(panel)) return GetTempColor();
  return GetCurrentColor();
}

// ------------------------------------------------------- free functions

TYRNProject* LoadProject(const char* path) {
  TKVApp* app = GetTKVApp();
  if (!app || !path) return nullptr;
  // The classes have to be registered before the tree is recreated. The registration in the
  // constructor would come too late for the first project of a session.
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNProject", "TYRNFMOwner", TYRNProject::CreateTYRNProject);
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNColor", "TYRNObject", TYRNColor::CreateTYRNColor);
  // Declared outside the trapped body so that the cleanup after it can see how far the load came,
  // even if the body was left early.
  TYRNProject* loaded = nullptr;
  TYRNProject* old = nullptr;
  std::string oldName;
  IMPTrapCallBody([&] {
    FILE* file = nullptr;
    {
      // Not opened, the runtime keeps the reason for the caller.
      IMPFatalScope notFatal;
      file = DKOpen(path, 4, "r");
    }
    DKCloser closer(file);
    if (!file) {
      PopupWarningF("@ProjFileNoExist:Can't load project.\nThe project file doesn't seem to exist.\nFile : %s", path);
      return;
    }
    IMPSetErrno(0);
    // Checked before the current project is touched, so a wrong file costs nothing but the
    // warning.
    if (!PTNSubTree::PTNValidateFile(file, "TYRNProject")) {
      closer.Close();
      PopupWarningF(
          "@ProjFileFormatWrong:Can't load project.\nFile is not a recognised project file format.\nFile : %s", path);
      return;
    }
    std::unique_ptr<PTNSubTree> root(new PTNSubTree("Root"));
    root->BuildFromFile(file);
    closer.Close();
    PTNSubTree* node = SubTreeChild(root.get(), "TYRNProject");
    if (!node) return;
    const std::string fullPath = AbsolutePath(path);
    // The old project stays current until the new one is complete, but gives up its name now, so
    // that the two do not share one when a project is loaded again over itself.
    old = gAppLinks->getProject ? gAppLinks->getProject(app) : nullptr;
    if (old) {
      oldName = old->GetNameRef() ? old->GetNameRef() : "";
      const std::string going = "ProjectBeingDestroyed : " + oldName;
      old->SetName(going.c_str(), nullptr);
    }
    MessageMark mark;
    PostMessageF("@ProjLoad:*** LOADING PROJECT ***\nFile : %s", path);
    GetMessageCentre()->MarkAllSeen();
    mark.AfterStart();
    if (PTNString* name = StringChild(node, "Name"))
      name->SetValue(fullPath.c_str());
    else
      node->AddChild(new PTNString("Name", fullPath.c_str()));
    // Must come after the full path is known and before the objects are recreated, because the
    // entries are built from the names in the tree.
    ResolveEntryNames(node, fullPath.c_str());
    gLoadingProject = 1;
    gProjectBeingLoaded = nullptr;
    TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(node, app);
    gLoadingProject = 0;
    TYRNProject* built = gProjectBeingLoaded;
    gProjectBeingLoaded = nullptr;
    // Success needs both answers to be the same object: what the registry returned and the project
    // the constructor noted.
    if (!made || made != built) {
      // A project left half-built by a failed read goes with the failure.
      if (built && GetTYRNRegistry()->Verify(built, "TYRNProject")) built->DestroyNow();
      return;
    }
    loaded = built;
    WUDispatchEvents(3);
    if (gAppLinks->setProject) gAppLinks->setProject(app, loaded);
    // Building the project goes through the same calls as editing, which can set the modified
    // flag; a project just loaded starts unmodified.
    SetModifiedAndNotify(loaded, 0);
    ::Debug("TTT -> Load Project finished...\n");
    if (mark.Arrived())
      OpenMessageCentreWhen(1);
    else
      PostMessageF("@ProjLoadNoProb:Everything in the project loaded properly.");
    PostMessageF("@ProjLoadEnd:*** PROJECT LOADED SUCCESSFULLY ***");
    GetMessageCentre()->MarkAllSeen();
    if (TYRNObject* window = loaded->GetViewWindow()) window->SendEvent(new JActiveObjectChangedEvent(window));
  });
  // Repeated here because a trapped failure skips the resets inside the body. A flag left set
  // would keep the next project from becoming current.
  gLoadingProject = 0;
  gProjectBeingLoaded = nullptr;
  // After a failed load the old project gets its name back, provided the registry still knows it.
  // The same check below keeps a project destroyed meanwhile from being returned.
  if (!loaded && old && GetTYRNRegistry()->Verify(old, "TYRNProject")) old->SetName(oldName.c_str(), nullptr);
  if (loaded && !GetTYRNRegistry()->Verify(loaded, "TYRNProject")) loaded = nullptr;
  return loaded;
}

char* SetProjectExtension(const char* path) { return IMPSetExtension(path, "gpr"); }

int IsProjectFile(const char* path) {
  int project = 0;
  if (!path || !*path) return 0;
  // A fatal error while opening or checking the file ends only the trapped part, so the answer
  // stays 0.
  IMPTrapCallHere([&] {
    FILE* file = DKOpen(path, 4, "r");
    DKCloser closer(file);
    project = file && PTNSubTree::PTNValidateFile(file, "TYRNProject") ? 1 : 0;
  });
  return project;
}

int IsNamedProject(const char* name) {
  if (!name) return 0;
  // The text is looked up on each call to match the language in use. It may stand anywhere in the
  // name, so a name with more text around it still counts as unnamed.
  const char* unnamed = NLSLookup(kUnnamed);
  return unnamed && strstr(name, unnamed) ? 0 : 1;
}

TYRNProject* TYRNGetCurrentProject() {
  TKVApp* app = GetTKVApp();
  return app && gAppLinks->getProject ? gAppLinks->getProject(app) : nullptr;
}

FMFileManager* GetProjectFileManager() {
  // While a project file is read, the files its layers name are the
  // entries of the project being built, not of the one it will replace.
  if (gLoadingProject && gProjectBeingLoaded) return gProjectBeingLoaded->GetFileManager();
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? project->GetFileManager() : nullptr;
}

const TYRNProjectHooks* TYRNGetProjectHooks() { return gLinks; }

const TYRNProjectHooks* TYRNSetProjectHooks(const TYRNProjectHooks* links) {
  // The former table is returned so that a caller can put it back later. Null stands for the empty
  // table in both directions, so passing back a returned null restores that state. Only the
  // pointer is kept, so the table must outlive its use.
  const TYRNProjectHooks* former = gLinks == &kNoLinks ? nullptr : gLinks;
  gLinks = links ? links : &kNoLinks;
  return former;
}

const TYRNProjectAppHooks* TYRNSetProjectAppHooks(const TYRNProjectAppHooks* links) {
  // Works like TYRNSetProjectHooks but on its own table, so either can be exchanged without the
  // other.
  const TYRNProjectAppHooks* former = gAppLinks == &kNoAppLinks ? nullptr : gAppLinks;
  gAppLinks = links ? links : &kNoAppLinks;
  return former;
}

// The recent-file list's numbered menu items and its updating, and the application's recent project list kept in
// the preferences and following the current project.
#include "cv/shellbase/recentlist.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "gearkit/wpref.h"
#include "wux/events.h"
#include "wux/menu.h"

namespace {

enum { kShortNameLength = 32, kMnemonicItems = 9 };

// "<n>.<short name>": the name is an argument, never a format.
const char* ItemText(int n, const char* shortName) { return MkName("%d.%s", n, shortName); }

}  // namespace

TYRNRecentFileList::TYRNRecentFileList(TYRNObject* parent, const char* name, int size)
    : TYRNObject(parent, name), capacity(size) {
  mcRegisterTYRNClass("TYRNRecentFileList", "TYRNObject", nullptr);
}

TYRNRecentFileList::~TYRNRecentFileList() { DestroyStringList(names); }

void TYRNRecentFileList::ForgetMenus() {
  for (int i = 0; i < menus.GetMaxIndex(); ++i)
    if (auto* menu = static_cast<XOMEvObject*>(menus[i]))
      menu->RemoveCallback(WObjectDestroyEvent::Code, MenuGoneCB, EvAny, this, nullptr);
  menus.Empty();
}

void TYRNRecentFileList::DestroyRespond() {
  ForgetMenus();
  Save();
  DestroyStringList(names);
  names = nullptr;
  TYRNObject::DestroyRespond();
}

int TYRNRecentFileList::IsAcceptable(const char*) { return 1; }

const char* TYRNRecentFileList::MenuItemName(const char* className, int n) {
  return MkName("RFL%s-%d", className ? className : "", n);
}

char* TYRNRecentFileList::ShortName(const char* path) {
  ::DebugOver(2, "<TYRNRecentFileList::GetFileShortName>\n");
  if (!path) return nullptr;
  if (!*path) return _HString("");
  GlobPtr glob(IMPFile2Glob(path, IMP_PATH_HOST));
  return glob ? IMPAbbreviatePath(glob.get(), IMP_PATH_HOST, kShortNameLength) : _HString(path);
}

const char* TYRNRecentFileList::GetName(int index) const {
  if (!names || index < 0 || index >= CountStringList(names)) return nullptr;
  return names[index];
}

WUXElement* TYRNRecentFileList::BuildMenu(WUXParent* menu) {
  if (!names || !menu) return nullptr;
  WUXElement* last = nullptr;
  for (int i = 0; i < capacity && names[i]; ++i) {
    HeapText shortName(ShortName(names[i]));
    if (!shortName) continue;
    WUXResList resources(wuxKeyFromList, wuxText, ItemText(i + 1, shortName.get()), wuxEnd);
    if (i < kMnemonicItems) resources.AddInt(wuxMnemonic, '1' + i);
    auto* item = new WUXMenuItem(menu, MenuItemName(GetClassName(), i + 1), resources);
    item->AddCallback(WUXSelectEvent::Code, ItemSelectedCB, EvUrgent, this,
                      reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    if (!names[i][0]) item->SetVisible(0);
    last = item;
  }
  menu->AddCallback(WObjectDestroyEvent::Code, MenuGoneCB, EvImmediate, this, nullptr);
  if (!menus.IsMember(menu)) menus.Add(menu);
  return last;
}

void TYRNRecentFileList::UpdateMenus() {
  for (int m = 0; m < menus.GetMaxIndex(); ++m) {
    auto* menu = static_cast<WUXParent*>(menus[m]);
    if (!menu) continue;
    for (int n = 1; n <= capacity; ++n) {
      WUXElement* item = menu->FindElement(MenuItemName(GetClassName(), n));
      const char* name = GetName(n - 1);
      HeapText shortName(ShortName(name));
      if (!item || !shortName) continue;
      item->SetText(ItemText(n, shortName.get()), 0);
      item->SetVisible(name[0] != 0);
    }
  }
}

void TYRNRecentFileList::AddName(const char* name) {
  if (!name || !IsAcceptable(name) || !names || capacity < 1) return;
  HeapText copy(_HString(name));
  const int count = CountStringList(names);
  // The name's old place closes up; the last place then makes room at the
  // top.
  for (int i = 0; i < count; ++i)
    if (strcasecmp(names[i], copy.get()) == 0) {
      std::free(names[i]);
      for (int j = i; j + 1 < count; ++j) names[j] = names[j + 1];
      names[count - 1] = _HString("");
      break;
    }
  std::free(names[count - 1]);
  for (int j = count - 1; j > 0; --j) names[j] = names[j - 1];
  names[0] = copy.release();
}

void TYRNRecentFileList::ItemSelectedCB(XOMEvent* event) {
  auto* list = static_cast<TYRNRecentFileList*>(event->GetTarget());
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  if (!list || !GetTYRNRegistry()->Verify(list, "TYRNRecentFileList")) return;
  // The entry opens with the full name it stands for at this moment.
  const char* name = list->GetName(index);
  if (!name || !*name) return;
  HeapText full(_HString(name));
  list->OpenEntry(full.get());
}

void TYRNRecentFileList::MenuGoneCB(XOMEvent* event) {
  auto* list = static_cast<TYRNRecentFileList*>(event->GetTarget());
  if (list) list->menus.Remove(event->GetSource());
}

// ---- the application's recent projects ----

TYRNCentrixRecentFileList::TYRNCentrixRecentFileList(TYRNObject* parent, const char* name, int size)
    : TYRNRecentFileList(parent, name, size) {
  mcRegisterTYRNClass("TYRNCentrixRecentFileList", "TYRNRecentFileList", nullptr);
  if (TKVApp* app = GetTKVApp())
    app->AddCallback(JCurrentProjectChangedEvent::Code, ProjectChangedCB, EvImmediate, this, nullptr);
  Load();
}

void TYRNCentrixRecentFileList::DestroyRespond() {
  if (TKVApp* app = GetTKVApp()) app->RemoveCallback(-1, ProjectChangedCB, EvAny, this, nullptr);
  TYRNRecentFileList::DestroyRespond();
}

int TYRNCentrixRecentFileList::Load() {
  DestroyStringList(names);
  names = nullptr;
  if (capacity < 1) return 0;
  int read = 0;
  for (int n = 1; n <= capacity; ++n) {
    const char* value = WPrefFetch(MkName("RecentProject-%d", n));
    if (value) ++read;
    names = AddStringToList(names, value ? value : "");
  }
  return read;
}

int TYRNCentrixRecentFileList::Save() {
  for (int i = 0; names && names[i]; ++i)
    if (names[i][0]) WPrefSet(MkName("RecentProject-%d", i + 1), names[i]);
  return 1;
}

int TYRNCentrixRecentFileList::IsAcceptable(const char* name) {
  if (!name) return 0;
  const char* unnamed = NLSLookup("@unnamedproject:<unnamed project>");
  return strncasecmp(name, unnamed, std::strlen(unnamed)) != 0;
}

void TYRNCentrixRecentFileList::OpenEntry(const char* name) {
  if (!name) return;
  TYRNAction* action = FindAction("OpenProject");
  if (!action) return;
  VORNNode* argument = NewStringValue(name);
  VORNNode* result = action->Invoke(GetTKVApp(), 1, &argument);
  FreeValueNode(argument);
  FreeValueNode(result);
}

void TYRNCentrixRecentFileList::FollowCurrentProject() {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  if (!project) return;
  // A new project enters the list when it is first saved under a name.
  project->AddCallback(JNameChangedEvent::Code, ProjectRenamedCB, EvNormal, this, nullptr);
  if (!IsAcceptable(project->GetNameRef())) return;
  AddName(project->GetNameRef());
  UpdateMenus();
}

void TYRNCentrixRecentFileList::ProjectChangedCB(XOMEvent* event) {
  auto* list = static_cast<TYRNCentrixRecentFileList*>(event->GetTarget());
  if (list && GetTYRNRegistry()->Verify(list, "TYRNCentrixRecentFileList")) list->FollowCurrentProject();
}

void TYRNCentrixRecentFileList::ProjectRenamedCB(XOMEvent* event) {
  auto* list = static_cast<TYRNCentrixRecentFileList*>(event->GetTarget());
  if (!list || !GetTYRNRegistry()->Verify(list, "TYRNCentrixRecentFileList")) return;
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  if (!project) return;
  list->AddName(project->GetNameRef());
  list->UpdateMenus();
}

void InstallRecentProjectLink() {
  static TKVAppHooks links;
  links = TKVGetAppHooks() ? *TKVGetAppHooks() : TKVAppHooks{};
  if (!links.recentProject)
    links.recentProject = [](TKVApp* app) -> const char* {
      TYRNRecentFileList* list = app ? app->GetRecentList() : nullptr;
      return list ? list->GetMostRecent() : nullptr;
    };
  TKVSetAppHooks(&links);
}

// The items of the project view's trees: the base bound to one object,
// the project's root item and the map items.
#include <cstring>

#include "base/low/debug.h"
#include "base/render/objects/clipboard.h"
#include "base/xom/dispatcher.h"
#include "cv/cvbase/mapevents.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/projectview.h"
#include "cv/viewwindow.h"

// ------------------------------------------------------------ GenericItem

GenericItem::GenericItem(YXTTreeItem* parent, TYRNProject* project, const char* label, const char* icon, int)
    : YXTTreeItem(parent, label), project(project), suffix(icon ? icon : "") {
  if (auto* owner = dynamic_cast<GenericItem*>(parent)) projectView = owner->GetProjectView();
  SetIcons();
}

GenericItem::GenericItem(YXTTree* tree, TYRNProject* project, const char* label, const char* icon, int)
    : YXTTreeItem(tree, label), project(project), suffix(icon ? icon : "") {
  if (auto* cv = dynamic_cast<TYRNCVTree*>(tree)) projectView = cv->GetProjectView();
  SetIcons();
}

GenericItem::~GenericItem() {
  // Children first: their callbacks name objects this item may watch too.
  while (GetCount() > 0) delete GetItem(GetCount() - 1);
  SetObject(nullptr);
}

void GenericItem::AddChildFor(int, int, int, int) {}
void GenericItem::AddRSTChild(int) {}
void GenericItem::AreaRemoved(int) {}
void GenericItem::AddAreaChildAndEdit(int) {}
void GenericItem::MapClosed(int) {}
void GenericItem::UpdateLook(int, int, int, int) {}

int GenericItem::IsCutable() const {
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  return external ? external->IsCutable() : 0;
}

int GenericItem::IsCopyable() const {
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  return external ? external->IsCopyable() : 0;
}

int GenericItem::IsPastable() const {
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  if (!external || !CLPBDClipboard::IsInstanceAvailable()) return 0;
  return external->IsPastable(CLPBDClipboard::Instance()->GetContentsRef());
}

TYRNViewWindow* GenericItem::GetViewWindow() const {
  TYRNProjectView* view = GetProjectView();
  return view ? view->GetViewWindow() : nullptr;
}

void GenericItem::SetObject(TYRNObject* newObject) {
  if (object) object->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  object = newObject;
  if (object) object->AddCallback(WObjectDestroyEvent::Code, ObjectDestroyedCB, EvImmediate, this, nullptr);
}

void GenericItem::SetIconPrefix(const char* name) {
  prefix = name ? name : "";
  SetIcons();
}

void GenericItem::SetIconSuffix(const char* name) {
  suffix = name ? name : "";
  SetIcons();
}

void GenericItem::SetIcons() {
  iconText = prefix + " " + suffix;
  LinkToNewImage(suffix.empty() ? nullptr : suffix.c_str());
}

GenericItem* GenericItem::FindItemFor(const TYRNObject* wanted) {
  if (!wanted) return nullptr;
  if (object == wanted) return this;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* child = dynamic_cast<GenericItem*>(GetItem(i)))
      if (GenericItem* found = child->FindItemFor(wanted)) return found;
  return nullptr;
}

void GenericItem::ActionWhenSelected(YXTTIRelPosition position) {
  if (position == 1 && project && object) project->SetActiveObject(object);
}

void GenericItem::ActionWhenDoubleClicked() { SetState(GetState() == YXTExpanded ? YXTCollapsed : YXTExpanded, 1); }

void GenericItem::ObjectGone() {
  ClosePanels();
  SetObject(nullptr);
  project = nullptr;
  Detach();
  Vanish();
}

void GenericItem::Vanish() {
  // Deleted here and now: a deferred item would still name its parent and
  // its tree, which may be gone by the time the deletion comes round. The
  // item's end takes it out of its parent and its tree, and the event
  // system drops what was still on its way to it.
  delete this;
}

void GenericItem::ObjectDestroyedCB(XOMEvent* event) {
  auto* item = static_cast<GenericItem*>(event->GetTarget());
  if (item->object != event->GetSource()) return;
  item->ObjectGone();
}

// ------------------------------------------------------------ ProjectItem

ProjectItem::ProjectItem(YXTTree* tree, TYRNProject* project, TYRNProjectView* view)
    : GenericItem(tree, project, "@@Maps", "tl_noicon.bmp", 0) {
  SetProjectView(view);
  SetObject(project);
  if (project) project->AddCallback(MAPOpenedEvent::Code, MapOpenedCB, EvUrgent, this, nullptr);
}

ProjectItem::~ProjectItem() { Detach(); }

void ProjectItem::Detach() {
  if (TYRNProject* p = GetProject()) p->RemoveCallback(MAPOpenedEvent::Code, MapOpenedCB, EvAny, this, nullptr);
}

void ProjectItem::Populate() {
  TYRNProject* p = GetProject();
  if (!p) return;
  const XOMArray& maps = p->GetMaps();
  for (int i = 0; i < maps.GetCount(); ++i)
    if (auto* map = dynamic_cast<TYRNMap*>(static_cast<TYRNObject*>(maps[i])))
      AddChildFor(map->GetUniqueId(), -1, -1, -1);
}

void ProjectItem::AddChildFor(int mapId, int, int, int) {
  TYRNProject* p = GetProject();
  if (mapId == -1 || !p) return;
  auto* map = dynamic_cast<TYRNMap*>(p->FindMapBySerial(mapId));
  if (!map || !map->IsUserVisible()) return;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* existing = dynamic_cast<MapItem*>(GetItem(i)))
      if (existing->GetMap() == map) return;
  auto* item = new MapItem(this, p, map);
  item->Populate();
  if (GetViewWindow() && static_cast<TYRNObject*>(GetViewWindow()) == p->GetViewWindow()) item->SelectAndHighligth(0);
}

int ProjectItem::IsValidParent(YXTTreeItem* item) {
  auto* generic = dynamic_cast<GenericItem*>(item);
  return generic && generic->GetKind() == 3;
}

void ProjectItem::MapOpenedCB(XOMEvent* event) {
  auto* item = static_cast<ProjectItem*>(event->GetTarget());
  item->AddChildFor(static_cast<MAPOpenedEvent*>(event)->MapId, -1, -1, -1);
  if (item->GetTree()) item->GetTree()->Draw();
}

// ------------------------------------------------------------ MapItem

MapItem::MapItem(GenericItem* parent, TYRNProject* project, TYRNMap* map)
    : GenericItem(parent, project, map ? map->GetDescription() : nullptr, "tl_map.bmp", 0),
      mapId(project && map ? map->GetUniqueId() : -1) {
  SetObject(map);
  if (project) project->AddCallback(MAPClosedEvent::Code, MapClosedCB, EvImmediate, this, nullptr);
  if (map) map->AddCallback(MAPDescriptionChangedEvent::Code, DescriptionChangedCB, EvImmediate, this, nullptr);
}

MapItem::~MapItem() { Detach(); }

TYRNMap* MapItem::GetMap() const { return dynamic_cast<TYRNMap*>(GetObject()); }

void MapItem::Detach() {
  if (TYRNProject* p = GetProject()) p->RemoveCallback(MAPClosedEvent::Code, MapClosedCB, EvAny, this, nullptr);
  if (TYRNMap* map = GetMap())
    map->RemoveCallback(MAPDescriptionChangedEvent::Code, DescriptionChangedCB, EvAny, this, nullptr);
}

void MapItem::MapClosed(int closedId) {
  if (closedId != mapId) return;
  SetVisible(0);
  Debug("Map Closed, remove it in the Tree");
  ClosePanels();
  Detach();
  SetObject(nullptr);
  Vanish();
}

void MapItem::UpdateLook(int, int, int, int) {
  TYRNMap* map = GetMap();
  if (!map) return;
  SetText(map->GetDescription(), 0);
  SetIconSuffix("tl_map.bmp");
}

void MapItem::ActionWhenNameChanged() {
  TYRNMap* map = GetMap();
  if (map) map->SetDescription(GetText());
}

void MapItem::MapClosedCB(XOMEvent* event) {
  static_cast<MapItem*>(event->GetTarget())->MapClosed(static_cast<MAPClosedEvent*>(event)->MapId);
}

void MapItem::DescriptionChangedCB(XOMEvent* event) {
  static_cast<MapItem*>(event->GetTarget())->UpdateLook(-1, -1, -1, -1);
}

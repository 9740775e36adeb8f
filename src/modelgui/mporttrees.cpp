// The port tab's tree items, each following the project object, file or
// layer it stands for, and the building of the input and output trees from
// the open project.
#include "modelgui/mporttrees.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlayer.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/sfselector.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/mporttab.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/yxt/yxtresources.h"

namespace {

WUXResList ItemResources(int checkBox) {
  WUXResList list;
  YXTRegisterResources();
  list.AddInt(YXTResShowCheckBox, checkBox);
  return list;
}

// Port items hold files of the port's kind; a lookup or pseudo-colour
// port also takes the break-point tables.
bool FitsPort(int portType, int layerType) {
  // Only the port's type is cut to its low 16 bits; the layer's type is compared as it comes. A
  // port of type 65652, which is 65536 + 116, therefore takes layers of type 116.
  portType &= 0xffff;
  if (portType == layerType || portType == kMPortAny) return true;
  // The pairing runs one way: a port of type 170 takes layers 170 and 172, while a port of type
  // 172 takes 172 alone. The same holds for 171 and 173.
  if (portType == 170) return layerType == 172;
  if (portType == 171) return layerType == 173;
  return false;
}

// A port without a static definition counts as taking a single layer.
int Max(const MPort* port) { return port->GetStaticPort() ? port->GetStaticPort()->GetLayerMax() : 1; }

// The items ticked under an item, in tree order.
std::vector<YXTTreeItem*> Ticked(const YXTTreeItem* item) {
  // The array handed over by the tree is copied and freed here, so callers own nothing but the
  // vector. Since it is a snapshot, they can untick items while looping over it without disturbing
  // the loop.
  std::vector<YXTTreeItem*> ticked;
  int count = 0;
  YXTTreeItem** items = item->GetAllCheckedChildren(&count);
  for (int i = 0; i < count; ++i) ticked.push_back(items[i]);
  std::free(items);
  return ticked;
}

// After a change of the input ticks: the module's grid and fields follow
// the first ticked item of the whole tree.
void Follow(MMCPPort* entry) {
  // The tab, the tab set and the panel may each be absent and are then passed over; without a
  // module nothing is done at all.
  MPort* port = entry->GetPort();
  MModule* module = port ? port->GetModule() : nullptr;
  MMegaTab* set = entry->GetTabSet();
  MPortMCPTab* tab = set ? set->GetPortTab() : nullptr;
  if (!module) return;
  module->UpdateGeoParameters();
  MCPPortSelectableChildTI* first = nullptr;
  // The search starts at the root of the input tree and not at the entry's own port, so the master
  // layer can come from another port that stands higher in the tree.
  if (YXTTree* tree = tab ? tab->GetInputTree() : nullptr)
    for (YXTTreeItem* item : Ticked(tree->GetRoot()))
      if ((first = dynamic_cast<MCPPortSelectableChildTI*>(item))) break;
  // With nothing ticked in the whole tree the master layer is cleared by a null file and -1 for
  // type and number.
  if (first)
    module->SetMasterLayer(first->GetFile(), first->GetLayerType(), first->GetLayerNumber());
  else
    module->SetMasterLayer(nullptr, -1, -1);
  module->UpdateExecutionState();
  if (MModuleControlPanel* panel = set ? set->GetPanel() : nullptr) panel->SetDirty(1);
  if (tab) tab->UpdateIcons();
}

}  // namespace

// The project is optional. The output tree passes none, so its port items do not follow maps
// opened later; the input tree passes the open project.
MCPPortTI::MCPPortTI(YXTTreeItem* parent, const char* text, MMCPPort* entry, TYRNProject* project)
    : YXTTreeItem(parent, text, ItemResources(0), 0), entry_(entry), project_(project) {
  LinkToNewImage("tl_cyan_16x16.bmp");
  if (!project_) return;
  project_->AddCallback(MAPOpenedEvent::Code, MapOpenedCB, EvImmediate, this, nullptr);
  project_->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
}

MCPPortTI::~MCPPortTI() {
  // Everything registered with this item as target is taken off at once, whatever its code or
  // callback, so that no later event reaches a deleted item. ProjectGoneCB has set the pointer to
  // null if the project went first.
  if (project_) project_->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// Maps stay together at the front of the port item in the order they were added. With two maps and
// the Files item as children, a third map goes to index 2 and Files moves to 3. A map already
// listed is left alone.
void MCPPortTI::AddMap(TYRNMap* map) {
  if (!map || !map->IsUserVisible()) return;
  int maps = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* item = dynamic_cast<MCPMapTI*>(GetItem(i))) {
      if (item->GetMap() == map) return;
      ++maps;
    }
  // The constructor has already attached the item to its parent, so it is taken out and put back
  // at the wanted index. It is filled after that, when GetEntry can find the port above it.
  auto* item = new MCPMapTI(this, map);
  Remove(item);
  Add(item, maps);
  item->Populate();
}

void MCPPortTI::MapOpenedCB(XOMEvent* event) {
  auto* item = static_cast<MCPPortTI*>(event->GetTarget());
  auto* opened = static_cast<MAPOpenedEvent*>(event);
  if (!item->project_) return;
  // The event carries only the map's number. If no map is found for it the cast gives null, which
  // AddMap ignores.
  item->AddMap(dynamic_cast<TYRNMap*>(item->project_->FindMapBySerial(opened->MapId)));
  if (YXTTree* tree = item->GetTree()) tree->RemakeTree();
}

void MCPPortTI::ProjectGoneCB(XOMEvent* event) {
  auto* item = static_cast<MCPPortTI*>(event->GetTarget());
  // The pointer is cleared along with the callbacks, so the destructor does not reach for a
  // project that no longer exists. The item and its children stay in the tree.
  item->project_->RemoveCallback(-1, nullptr, EvAny, item, nullptr);
  item->project_ = nullptr;
}

// The kind tells the items apart without a cast: 0 Files, 1 file, 2 layer of a file, 3 map, 4
// area, 5 map layer, 6 named port of a map layer, 7 new file, 8 Viewer.
// MUpdatePortTreeDisplayability and ActionWhenChecked depend on these numbers.
MCPPortChildTI::MCPPortChildTI(YXTTreeItem* parent, const char* text, int kind, int checkBox)
    : YXTTreeItem(parent, text, ItemResources(checkBox), 0), kind_(kind) {
  // Labels cannot be edited by default; the new-file item turns editing on again in its own
  // constructor.
  SetEditable(0);
}

void MCPPortChildTI::SetIcon(const char* name) {
  // A null name is kept as an empty string but handed on as null; FileLayerIcon returns null for
  // some layer types.
  icon_ = name ? name : "";
  LinkToNewImage(name);
}

MCPPortTI* MCPPortChildTI::GetPortItem() const {
  // The climb starts at the parent because the depth varies: a file layer sits below its file and
  // Files, an RGB channel below its layer, area and map. An item outside a port item gets null,
  // and so does GetEntry.
  for (YXTTreeItem* at = GetParent(); at; at = at->GetParent())
    if (auto* port = dynamic_cast<MCPPortTI*>(at)) return port;
  return nullptr;
}

MMCPPort* MCPPortChildTI::GetEntry() const {
  MCPPortTI* port = GetPortItem();
  return port ? port->GetEntry() : nullptr;
}

// A tick either adds this layer to those the port already has or replaces them. It adds when the
// port takes several layers, a sibling under the same parent is ticked too and the entry already
// names this file; otherwise this layer becomes the only one.
void MCPPortSelectableChildTI::ActionWhenChecked() {
  MMCPPort* entry = GetEntry();
  MPort* port = entry ? entry->GetPort() : nullptr;
  const char* name = GetFileName();
  const int number = GetLayerNumber(), type = GetLayerType();
  // If the item cannot name its file, layer number or type, as with a map port that has nothing
  // bound, the entry and the port stay as they were.
  if (!port || !port->GetModule() || !GetFile() || !name || number <= 0 || type <= 0) return;
  // The number is remembered so that a later untick or renumbering can still find this layer in
  // the entry's list.
  cachedNumber_ = number;
  const bool multiple = Max(port) > 1 || port->IsFat();
  // This item is already among the ticked ones, so a count of 2 means at least one ticked sibling.
  // File names are compared without regard to case.
  if (multiple && Ticked(GetParent()).size() >= 2 && strcasecmp(name, entry->GetFileName()) == 0 &&
      FitsPort(port->GetType(), type)) {
    entry->AddLayer(number);
    std::vector<YXTTreeItem*> ticked = Ticked(GetPortItem());
    // One tick too many pushes out the first other item in tree order. With a maximum of 3 and a
    // fourth tick, that item is unticked with notice, and its own ActionWhenUnChecked takes its
    // layer off the list.
    if (static_cast<int>(ticked.size()) > Max(port))
      for (YXTTreeItem* other : ticked)
        if (other != this) {
          other->SetChecked(0, 1);
          break;
        }
  } else {
    // The entry is rewritten first and the other items are then unticked with flag 0, which does
    // not tell the port. With notice, each of them would run ActionWhenUnChecked and work on the
    // entry that was just set.
    entry->SetFileName(name);
    entry->SetLayerText(std::to_string(number).c_str());
    for (YXTTreeItem* other : Ticked(GetPortItem()))
      if (other != this) other->SetChecked(0, 0);
  }
  // A layer the port's type does not cover makes the port take the layer's type. A port of type
  // 170 keeps its type when a layer of type 172 is ticked, since FitsPort accepts that pair.
  if ((port->GetType() & 0xffff) != type && !FitsPort(port->GetType(), type)) port->SetType(type, 0);
  port->SetConnected(1);
  // Kind 6 is a named port of a map layer, so the flag tells a layer taken from a map from one
  // taken straight from a file.
  entry->SetMapLayerPort(GetKind() == 6);
  Follow(entry);
}

void MCPPortSelectableChildTI::ActionWhenUnChecked() {
  MMCPPort* entry = GetEntry();
  MPort* port = entry ? entry->GetPort() : nullptr;
  if (!port) return;
  // A layer going away may no longer tell its number.
  entry->RemoveLayer(GetLayerNumber() > 0 ? GetLayerNumber() : cachedNumber_);
  // The count covers the whole port item and not just the siblings. When the last tick is gone the
  // entry is emptied, and the port gets its defined type back because a tick may have changed it.
  if (Ticked(GetPortItem()).empty()) {
    entry->SetFileName("");
    entry->SetLayerText("");
    entry->SetMapLayerPort(0);
    port->SetConnected(0);
    if (port->GetStaticPort()) port->SetType(port->GetStaticPort()->GetType(), 0);
  }
  Follow(entry);
}

// The manager may be null; the item then exists but hears of no new files.
MCPFilesTI::MCPFilesTI(YXTTreeItem* parent, FMFileManager* manager)
    : MCPPortChildTI(parent, NLSLookup("@@Files"), 0, 0), manager_(manager) {
  if (!manager_) return;
  manager_->AddCallback(FMFileAddedEvent::Code, FileAddedCB, EvImmediate, this, nullptr);
  manager_->AddCallback(WObjectDestroyEvent::Code, ManagerGoneCB, EvImmediate, this, nullptr);
}

MCPFilesTI::~MCPFilesTI() {
  if (manager_) manager_->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// A file is listed once, whether it comes from the first filling or from a later event. The class
// bits let through are 2 and 4, alone or together: a value of 6 passes, while 3 is refused for its
// bit 1.
void MCPFilesTI::AddFile(FMGDBFile* file) {
  MMCPPort* entry = GetEntry();
  MPort* port = entry ? entry->GetPort() : nullptr;
  // Only the files the user opened and sees, never the hidden ones.
  if (!file || !port || file->GetFileType() == 62 || (file->GetClassBits() & ~6)) return;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* item = dynamic_cast<MCPFileTI*>(GetItem(i)))
      if (item->GetFileEntry() == file) return;
  // The new item attaches itself to this one through its constructor, so the tree holds it and the
  // pointer need not be kept. A file without a fitting layer gets an item too, but AddLayers
  // leaves it hidden.
  auto* item = new MCPFileTI(this, file);
  item->AddLayers(port->GetType());
}

void MCPFilesTI::FileAddedCB(XOMEvent* event) {
  auto* item = static_cast<MCPFilesTI*>(event->GetTarget());
  item->AddFile(static_cast<FMFileAddedEvent*>(event)->file);
  if (YXTTree* tree = item->GetTree()) tree->RemakeTree();
}

// Clearing the pointer is enough here: the destructor then skips the manager, and the file items
// already listed follow their own files.
void MCPFilesTI::ManagerGoneCB(XOMEvent* event) { static_cast<MCPFilesTI*>(event->GetTarget())->manager_ = nullptr; }

// Keeps a ticked layer ticked when its number changes. With the list "2,3,5", a remembered number
// 3 and a new number 4, the entry gets "2,4,5". Unticked items, unknown numbers and an unchanged
// number are passed over.
void MCPPortSelectableChildTI::FollowLayerNumber() {
  MMCPPort* entry = GetEntry();
  const int number = GetLayerNumber();
  if (!entry || !IsChecked() || cachedNumber_ <= 0 || number <= 0 || number == cachedNumber_) return;
  std::string layers;
  for (int n : entry->GetLayerNumbers())
    layers += (layers.empty() ? "" : ",") + std::to_string(n == cachedNumber_ ? number : n);
  // The new number is stored before the entry is told, so another call with the same number ends
  // at the test above.
  cachedNumber_ = number;
  entry->SetLayerText(layers.c_str());
  Follow(entry);
}

// The file must not be null, as its path becomes the label at once. This item is given both as
// target and as user data, and its callbacks read the user data.
MCPFileTI::MCPFileTI(YXTTreeItem* parent, FMGDBFile* file)
    : MCPPortChildTI(parent, file->GetPath(), 1, 0), file_(file) {
  SetIcon("tl_file.bmp");
  file_->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, this);
  file_->AddCallback(JDataLayerAddedEvent::Code, LayerAddedCB, EvImmediate, this, this);
}

MCPFileTI::~MCPFileTI() {
  if (file_) file_->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// This can be run again at any time: layers already listed are recognised by their entry and
// skipped. LayerAddedCB relies on that and scans the whole file anew after each added layer.
void MCPFileTI::AddLayers(int portType) {
  if (!file_) return;
  FMLayerIterator layers;
  layers.Start(file_, -1);
  for (FMLayerInfo* layer = layers.First(); layer; layer = layers.Next()) {
    if (!FitsPort(portType, layer->GetLayerType())) continue;
    bool listed = false;
    for (int i = 0; i < GetCount() && !listed; ++i)
      if (auto* item = dynamic_cast<MCPFileLayerTI*>(GetItem(i))) listed = item->GetLayerInfo() == layer;
    if (!listed) new MCPFileLayerTI(this, layer);
  }
  layers.Destroy();
  // A file with no layer for this port is hidden here, and shown again once a fitting layer is
  // added.
  MUpdatePortTreeDisplayability(this);
}

// Files sort by the name after the last slash, ignoring case: "/b/alpha.zyq" comes before
// "/a/Beta.zyq" because "alpha" precedes "beta". If either text is missing the two count as equal.
int MCPFileTI::CompareItems(YXTTreeItem* other) {
  const char* a = GetText();
  const char* b = other ? other->GetText() : nullptr;
  if (!a || !b) return 0;
  const char* an = std::strrchr(a, '/');
  const char* bn = std::strrchr(b, '/');
  return strcasecmp(an ? an + 1 : a, bn ? bn + 1 : b);
}

// The file left the project: what was ticked under it unticks, telling the
// port, and the item goes.
void MCPFileTI::GoneCB(XOMEvent* event) {
  auto* item = static_cast<MCPFileTI*>(event->GetUserData());
  // Unticking comes first, while the file and layer items can still answer the questions that
  // ActionWhenUnChecked and Follow ask.
  for (YXTTreeItem* ticked : Ticked(item)) ticked->SetChecked(0, 1);
  item->file_->RemoveCallback(-1, nullptr, EvAny, item, nullptr);
  item->file_ = nullptr;
  // The tree and the parent are fetched before DestroyNow, because the item cannot be asked for
  // them afterwards.
  YXTTree* tree = item->GetTree();
  YXTTreeItem* parent = item->GetParent();
  item->DestroyNow();
  MUpdatePortTreeDisplayability(parent);
  if (tree) tree->RemakeTree();
}

void MCPFileTI::LayerAddedCB(XOMEvent* event) {
  auto* item = static_cast<MCPFileTI*>(event->GetUserData());
  MMCPPort* entry = item->GetEntry();
  if (entry && entry->GetPort()) item->AddLayers(entry->GetPort()->GetType());
  if (YXTTree* tree = item->GetTree()) tree->RemakeTree();
}

namespace {

// Null and the default icon are different answers: the listed types without a picture give null,
// and an unknown type gives "cv_noicon.bmp". The four large values are 116 with one higher bit
// set, for example 131188 = 131072 + 116.
const char* FileLayerIcon(int type) {
  switch (type) {
    case 2:
      return "tl_bw.bmp";
    case 101:
      return "tl_bitmap.bmp";
    case 116:
      return "tl_vector.bmp";
    case 140:
      return "tl_text.bmp";
    case 160:
      return "tl_orbit.bmp";
    case 170:
    case 172:
      return "tl_lut.bmp";
    case 171:
    case 173:
      return "tl_pct.bmp";
    case 180:
      return "tl_binary.bmp";
    case 181:
      return "tl_array.bmp";
    case 214:
      return "tl_gcps.bmp";
    case 121:
    case 150:
    case 65652:
    case 131188:
    case 262260:
    case 524404:
      return nullptr;
    default:
      return "cv_noicon.bmp";
  }
}

// Unticks, telling the port, every item ticked below the item and the item
// itself.
void UntickAll(YXTTreeItem* item) {
  for (YXTTreeItem* ticked : Ticked(item)) ticked->SetChecked(0, 1);
  if (item->IsChecked()) item->SetChecked(0, 1);
}

// The item goes at once, the items above shown as what is left allows.
void DropItem(YXTTreeItem* item) {
  // The tree and the parent are read before the item is destroyed; callers must not touch the item
  // after this function returns.
  YXTTree* tree = item->GetTree();
  YXTTreeItem* parent = item->GetParent();
  item->DestroyNow();
  MUpdatePortTreeDisplayability(parent);
  if (tree) tree->RemakeTree();
}

}  // namespace

// The parent should be the item of the layer's file, since GetFileName takes the path from there.
// The layer entry itself must not be null.
MCPFileLayerTI::MCPFileLayerTI(YXTTreeItem* parent, FMLayerInfo* layer)
    : MCPPortSelectableChildTI(parent, layer->GetFullDescription(), 2, 1), layer_(layer) {
  SetIcon(FileLayerIcon(layer->GetLayerType()));
  layer_->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  // The entry tells of a new description and of a new number alike.
  layer_->AddCallback(JDescriptionChangedEvent::Code, ChangedCB, EvImmediate, this, nullptr);
}

void MCPFileLayerTI::ChangedCB(XOMEvent* event) {
  auto* item = static_cast<MCPFileLayerTI*>(event->GetTarget());
  if (!item->layer_) return;
  // The number is followed before the label is read, so the port's layer list is right even when
  // the description cannot be had.
  item->FollowLayerNumber();
  // A description that cannot be read leaves the label as it was.
  const char* text = nullptr;
  // The description is read inside a trap, so a failure there ends the read and leaves the text
  // null instead of leaving this callback.
  IMPTrapCallHere([&] { text = item->layer_->GetFullDescription(); });
  if (text) item->SetText(text, 0);
  // Only a label changed, so drawing is enough; callbacks that add or drop items call RemakeTree
  // instead.
  if (YXTTree* tree = item->GetTree()) tree->Draw();
}

MCPFileLayerTI::~MCPFileLayerTI() {
  if (layer_) layer_->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void MCPFileLayerTI::GoneCB(XOMEvent* event) {
  auto* item = static_cast<MCPFileLayerTI*>(event->GetTarget());
  // The item is unticked while the layer pointer is still set. Only then are the callbacks removed
  // and the pointer cleared, which keeps the destructor from using the layer again.
  UntickAll(item);
  item->layer_->RemoveCallback(-1, nullptr, EvAny, item, nullptr);
  item->layer_ = nullptr;
  DropItem(item);
}

FILE* MCPFileLayerTI::GetFile() const { return layer_ ? layer_->GetGDBFile() : nullptr; }

// The path comes from the file item above; without such a parent, or once its file is gone, the
// result is null and a tick has no effect.
const char* MCPFileLayerTI::GetFileName() const {
  auto* file = dynamic_cast<MCPFileTI*>(GetParent());
  return file && file->GetFileEntry() ? file->GetFileEntry()->GetPath() : nullptr;
}

// The -1 for a lost layer fails the "greater than 0" tests in ActionWhenChecked and
// FollowLayerNumber, as does the -1 for the number.
int MCPFileLayerTI::GetLayerType() const { return layer_ ? layer_->GetLayerType() : -1; }
int MCPFileLayerTI::GetLayerNumber() const { return layer_ ? layer_->GetLayerNumber() : -1; }

// ------------------------------------------------------------ map items

void MUpdatePortTreeDisplayability(YXTTreeItem* item) {
  // The walk goes upward so that each item is judged after the one below it. If an area loses its
  // last layer it is hidden, and a map with no other visible area is then hidden in the same pass.
  // A null item does nothing.
  for (YXTTreeItem* at = item; at; at = at->GetParent()) {
    auto* child = dynamic_cast<MCPPortChildTI*>(at);
    const int kind = child ? child->GetKind() : -1;
    // Only files, maps and areas depend on their children. Other child items are passed over
    // unchanged, and the first item that is not a port child, such as the port item, ends the
    // walk.
    if (kind != 1 && kind != 3 && kind != 4) {
      if (!child) break;
      continue;
    }
    int shown = 0;
    for (int i = 0; i < at->GetCount() && !shown; ++i) shown = at->GetItem(i)->IsDisplayable();
    at->SetDisplayable(shown);
  }
}

namespace {

// Whether the item stands for the object or for a named port of it.
bool StandsFor(YXTTreeItem* item, TYRNObject* object) {
  // Both kinds must be tested because an RGB layer offering its channels has an item of its own,
  // while for other choices the named ports sit directly under the area.
  auto* standing = dynamic_cast<MCPMapObjectTI*>(item);
  auto* named = dynamic_cast<MCPMapLayerPortTI*>(item);
  return (standing && standing->GetObject() == object) || (named && named->GetMapLayer() == object);
}

// The items take the new order of the object's children (the first child
// last, as they were added), ticks kept.
void FollowOrder(MCPMapObjectTI* item) {
  TYRNObject* owner = item->GetObject();
  for (int i = 0; owner && i < owner->GetChildCount(); ++i) {
    // The matching items are collected before any is moved, since moving one shifts the indices
    // being read.
    std::vector<YXTTreeItem*> of;
    for (int k = 0; k < item->GetCount(); ++k)
      if (StandsFor(item->GetItem(k), owner->GetChild(i))) of.push_back(item->GetItem(k));
    for (YXTTreeItem* moved : of) {
      item->Remove(moved);
      // Each child's items go to the front in turn, so the last child ends on top: children A, B,
      // C give the items C, B, A.
      item->Add(moved, 0);
    }
  }
  if (YXTTree* tree = item->GetTree()) tree->RemakeTree();
}

}  // namespace

MCPMapObjectTI::MCPMapObjectTI(YXTTreeItem* parent, const char* text, int kind, TYRNObject* object)
    : MCPPortChildTI(parent, text, kind, 0), object_(object) {
  Follow(WObjectDestroyEvent::Code, DestroyedCB);
}

MCPMapObjectTI::~MCPMapObjectTI() {
  if (object_) object_->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// Within this class and those derived from it, the name Follow means this member, which registers
// a callback on the object. It hides the file's free function of that name, which updates the
// module.
void MCPMapObjectTI::Follow(int code, void (*callback)(XOMEvent*)) {
  if (object_) object_->AddCallback(code, callback, EvImmediate, this, nullptr);
}

// The order matters: untick while the object is still known, remove the callbacks, clear the
// pointer, then drop the item. DropItem destroys this very object, so no member may be used after
// it.
void MCPMapObjectTI::Gone() {
  UntickAll(this);
  if (object_) object_->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  object_ = nullptr;
  DropItem(this);
}

void MCPMapObjectTI::DestroyedCB(XOMEvent* event) {
  auto* item = static_cast<MCPMapObjectTI*>(event->GetTarget());
  // The source is compared with the item's own object, so a destroy notice from something else
  // does not remove the item.
  if (event->GetSource() == item->object_) item->Gone();
}

MCPMapTI::MCPMapTI(YXTTreeItem* parent, TYRNMap* map) : MCPMapObjectTI(parent, map->GetDescription(), 3, map) {
  SetIcon("tl_map.bmp");
  Follow(MAPDescriptionChangedEvent::Code, NameCB);
  Follow(MAPAreaAddedEvent::Code, AreaAddedCB);
  Follow(JChildrenReorderedEvent::Code, ReorderedCB);
}

// The cast gives null once the object is gone, which is why the callers test the result before
// using it.
TYRNMap* MCPMapTI::GetMap() const { return dynamic_cast<TYRNMap*>(GetObject()); }

// Areas that are null, hidden from the user or already listed are ignored, so the callback can
// pass its lookup result unchecked.
void MCPMapTI::AddArea(TYRNMapArea* area) {
  if (!area || !area->IsUserVisible()) return;
  for (int i = 0; i < GetCount(); ++i)
    if (StandsFor(GetItem(i), area)) return;
  auto* item = new MCPMapAreaTI(this, area);
  Remove(item);
  // Each new area goes to the top, which leaves the last child of the map first, the same order
  // FollowOrder produces.
  Add(item, 0);
  item->Populate();
}

void MCPMapTI::Populate() {
  TYRNMap* map = GetMap();
  for (int i = 0; map && i < map->GetChildCount(); ++i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) AddArea(area);
  // This also runs for a map without areas, which hides the map item until something fitting is
  // added.
  MUpdatePortTreeDisplayability(this);
}

void MCPMapTI::NameCB(XOMEvent* event) {
  auto* item = static_cast<MCPMapTI*>(event->GetTarget());
  if (TYRNMap* map = item->GetMap()) item->SetText(map->GetDescription(), 0);
}

void MCPMapTI::AreaAddedCB(XOMEvent* event) {
  auto* item = static_cast<MCPMapTI*>(event->GetTarget());
  TYRNMap* map = item->GetMap();
  if (!map) return;
  item->AddArea(map->FindAreaByIndex(static_cast<MAPAreaAddedEvent*>(event)->AreaId));
  MUpdatePortTreeDisplayability(item);
  if (YXTTree* tree = item->GetTree()) tree->RemakeTree();
}

void MCPMapTI::ReorderedCB(XOMEvent* event) { FollowOrder(static_cast<MCPMapTI*>(event->GetTarget())); }

MCPMapAreaTI::MCPMapAreaTI(YXTTreeItem* parent, TYRNMapArea* area)
    : MCPMapObjectTI(parent, area->GetDescription(), 4, area) {
  SetIcon("tl_area.bmp");
  Follow(JDescriptionChangedEvent::Code, NameCB);
  Follow(ARELayerAddedEvent::Code, LayerAddedCB);
  Follow(JChildrenReorderedEvent::Code, ReorderedCB);
}

TYRNMapArea* MCPMapAreaTI::GetArea() const { return dynamic_cast<TYRNMapArea*>(GetObject()); }

namespace {

// The named ports a map layer offers a port of the type, with their icons:
// RGB channels sit under an item of the layer, the others under the area.
struct PortChoice {
  const char* name;
  const char* icon;
};

// The type must already be cut to its low 16 bits. The names returned are looked up with FindPort,
// so they must match the layer's port names; an empty list means the layer has nothing for this
// port.
std::vector<PortChoice> PortChoices(TYRNMapLayer* layer, int type, bool* underLayer) {
  *underLayer = false;
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer);
  if (type == 2 && rgb) {
    *underLayer = true;
    // A grey layer offers a single channel, under the name of the red one.
    if (rgb->IsGreyLayer()) return {{"RedImage", "tl_grey.bmp"}};
    return {{"RedImage", "tl_red.bmp"}, {"GreenImage", "tl_green.bmp"}, {"BlueImage", "tl_blue.bmp"}};
  }
  if (type == 2 && dynamic_cast<TYRNMapPCTLayer*>(layer)) return {{"PCTImage", "tl_pc.bmp"}};
  if (type == 101 && dynamic_cast<TYRNMapBitmapLayer*>(layer)) return {{"BitmapImage", "tl_cyan_16x16.bmp"}};
  if (type == 116 && dynamic_cast<TYRNMapVectorLayer*>(layer)) return {{"Vector", "tl_cyan_16x16.bmp"}};
  if ((type == 170 || type == 172) && rgb)
    return {{"RedLUT", "tl_cyan_16x16.bmp"}, {"GreenLUT", "tl_cyan_16x16.bmp"}, {"BlueLUT", "tl_cyan_16x16.bmp"}};
  if ((type == 171 || type == 173) && dynamic_cast<TYRNMapPCTLayer*>(layer)) return {{"PCT", "tl_cyan_16x16.bmp"}};
  return {};
}

// The result is a format with exactly one place for the layer's name. Null marks a port that is no
// lookup table, and Relabel uses it for that test as well.
const char* LUTLabel(const char* port) {
  if (std::strcmp(port, "RedLUT") == 0) return "Red LUT-%s";
  if (std::strcmp(port, "GreenLUT") == 0) return "Green LUT-%s";
  if (std::strcmp(port, "BlueLUT") == 0) return "Blue LUT-%s";
  return nullptr;
}

}  // namespace

void MCPMapAreaTI::AddLayer(TYRNMapLayer* layer) {
  MMCPPort* entry = GetEntry();
  MPort* port = entry ? entry->GetPort() : nullptr;
  if (!layer || !port || !layer->IsUserVisible()) return;
  for (int i = 0; i < GetCount(); ++i)
    if (StandsFor(GetItem(i), layer)) return;
  bool underLayer = false;
  // If the layer offers nothing for the port's type, no item is made, so the tree lists only
  // layers that can be chosen.
  const std::vector<PortChoice> choices = PortChoices(layer, port->GetType() & 0xffff, &underLayer);
  if (choices.empty()) return;
  const char* name = layer->GetDescription() ? layer->GetDescription() : "";
  YXTTreeItem* parent = this;
  YXTTreeItem* front = nullptr;
  if (underLayer) {
    auto* rgb = static_cast<TYRNMapRGBLayer*>(layer);
    // The layer's item becomes the parent of the channel items and is also the one moved to the
    // top, taking its channels with it.
    parent = front = new MCPMapLayerTI(this, layer, rgb->IsGreyLayer() ? "tl_bw.bmp" : "tl_rgb.bmp");
  }
  for (const PortChoice& choice : choices) {
    const char* lut = LUTLabel(choice.name);
    // Lookup tables are listed only if the layer has that port now; for the other choices an item
    // is made even without the port, and it then has nothing bound.
    if (lut && !layer->FindPort(choice.name)) continue;
    char label[512];
    std::snprintf(label, sizeof label, lut ? lut : "%s", name);
    auto* item = new MCPMapLayerPortTI(parent, layer, choice.name, label, choice.icon);
    if (!underLayer) front = item;
  }
  // Nothing is moved if every lookup table was skipped, since no item was made then.
  if (front) {
    Remove(front);
    Add(front, 0);
  }
  MUpdatePortTreeDisplayability(this);
}

void MCPMapAreaTI::Populate() {
  TYRNMapArea* area = GetArea();
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) AddLayer(layer);
  MUpdatePortTreeDisplayability(this);
}

void MCPMapAreaTI::NameCB(XOMEvent* event) {
  auto* item = static_cast<MCPMapAreaTI*>(event->GetTarget());
  if (TYRNMapArea* area = item->GetArea()) item->SetText(area->GetDescription(), 0);
}

void MCPMapAreaTI::LayerAddedCB(XOMEvent* event) {
  auto* item = static_cast<MCPMapAreaTI*>(event->GetTarget());
  TYRNMapArea* area = item->GetArea();
  if (!area) return;
  item->AddLayer(area->FindLayerById(static_cast<ARELayerAddedEvent*>(event)->LayerId));
  if (YXTTree* tree = item->GetTree()) tree->RemakeTree();
}

void MCPMapAreaTI::ReorderedCB(XOMEvent* event) { FollowOrder(static_cast<MCPMapAreaTI*>(event->GetTarget())); }

// This item only groups the channels of an RGB layer and has no check box. Its kind 5 is not one
// that MUpdatePortTreeDisplayability shows or hides.
MCPMapLayerTI::MCPMapLayerTI(YXTTreeItem* parent, TYRNMapLayer* layer, const char* icon)
    : MCPMapObjectTI(parent, layer->GetDescription(), 5, layer) {
  SetIcon(icon);
  Follow(JDescriptionChangedEvent::Code, NameCB);
}

void MCPMapLayerTI::NameCB(XOMEvent* event) {
  auto* item = static_cast<MCPMapLayerTI*>(event->GetTarget());
  if (auto* layer = dynamic_cast<TYRNMapLayer*>(item->GetObject())) item->SetText(layer->GetDescription(), 0);
}

MCPMapLayerPortTI::MCPMapLayerPortTI(YXTTreeItem* parent, TYRNMapLayer* layer, const char* portName, const char* label,
                                     const char* icon)
    : MCPPortSelectableChildTI(parent, label, 6, 1), layer_(layer), portName_(portName), label_(label) {
  SetIcon(icon);
  layer_->AddCallback(LYRModifiedEvent::Code, ChangedCB, EvImmediate, this, nullptr);
  layer_->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  // The port can be null; the item then keeps the label it was given and reports no file. The
  // layer and the port are watched separately, and the end of either removes the item.
  port_ = layer_->FindPort(portName);
  if (port_) port_->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  Relabel();
}

MCPMapLayerPortTI::~MCPMapLayerPortTI() { Forget(); }

// This can run twice, first from GoneCB and again from the destructor; the cleared pointers make
// the second run do nothing.
void MCPMapLayerPortTI::Forget() {
  if (layer_) layer_->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (port_) port_->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  layer_ = nullptr;
  port_ = nullptr;
}

// The binding is looked up on each call and not stored, so the file, type and number reported
// follow a new binding at once.
TYRNLayer* MCPMapLayerPortTI::Bound() const {
  TYRNObject* object = port_ ? port_->GetObject() : nullptr;
  if (auto* layer = dynamic_cast<TYRNLayer*>(object)) return layer;
  // A table is bound as the table of its file's layer.
  return object ? dynamic_cast<TYRNLayer*>(object->GetParent()) : nullptr;
}

void MCPMapLayerPortTI::Relabel() {
  // Lookup tables keep their fixed label, and so does a port with nothing bound. Other ports are
  // labelled with the short path and the description of the bound layer, as "path : description".
  TYRNLayer* bound = LUTLabel(portName_.c_str()) ? nullptr : Bound();
  if (!bound) {
    SetText(label_.c_str(), 0);
    return;
  }
  const char* path = bound->GetFilename();
  IMPGlob* glob = IMPFile2Glob(path ? path : "", IMP_PATH_HOST);
  char* shortPath = glob ? IMPAbbreviatePath(glob, IMP_PATH_HOST, 14) : nullptr;
  if (glob) IMPDestroyGlob(glob);
  const char* description = bound->GetDescriptionRef(nullptr);
  char text[1024];
  std::snprintf(text, sizeof text, "%s : %s", shortPath ? shortPath : "", description ? description : "");
  // The shortened path is the caller's to free; a null one was written as an empty string and is
  // harmless to free.
  std::free(shortPath);
  SetText(text, 0);
}

FILE* MCPMapLayerPortTI::GetFile() const {
  TYRNLayer* bound = Bound();
  return bound ? bound->GetFilePointer() : nullptr;
}

const char* MCPMapLayerPortTI::GetFileName() const {
  FMFileManager* manager = GetProjectFileManager();
  // The path is found through the open project's file manager by the file handle. A file the
  // manager does not hold gives null, and ticking the item then changes nothing.
  FMGDBFile* entry = manager && GetFile() ? manager->FindByHandle(GetFile()) : nullptr;
  return entry ? entry->GetPath() : nullptr;
}

int MCPMapLayerPortTI::GetLayerType() const {
  TYRNLayer* bound = Bound();
  return bound ? bound->GetType() : -1;
}

int MCPMapLayerPortTI::GetLayerNumber() const {
  TYRNLayer* bound = Bound();
  return bound ? bound->GetIndex() : -1;
}

// The port was bound anew: the label follows, the tick stays.
void MCPMapLayerPortTI::ChangedCB(XOMEvent* event) {
  auto* item = static_cast<MCPMapLayerPortTI*>(event->GetTarget());
  item->Relabel();
  if (YXTTree* tree = item->GetTree()) tree->Draw();
}

void MCPMapLayerPortTI::GoneCB(XOMEvent* event) {
  auto* item = static_cast<MCPMapLayerPortTI*>(event->GetTarget());
  // Unticking comes before Forget, because the binding is needed to tell the entry which layer
  // number to remove.
  UntickAll(item);
  item->Forget();
  DropItem(item);
}

MCPNewFileTI::MCPNewFileTI(YXTTreeItem* parent, const char* text) : MCPPortChildTI(parent, text, 7, 1) {
  SetEditable(1);
}

// Completes what the user typed. With the home directory "/home/u", "out" becomes
// "/home/u//out.zyq"; "/tmp/v1.2/out" becomes "/tmp/v1.2/out.zyq", since a dot in a directory does
// not count; "/tmp/out.dat" stays as it is. An empty text stays empty.
std::string MCPNewFileTI::GetNormalisedText() const {
  std::string text = GetText() ? GetText() : "";
  if (text.empty()) return text;
  const size_t slash = text.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? text : text.substr(slash + 1);
  if (base.find('.') == std::string::npos) text += ".zyq";
  if (slash == std::string::npos) {
    char path[4096];
    std::snprintf(path, sizeof path, "%s//%s", IMPGetUserHome(), text.c_str());
    text = path;
  }
  return text;
}

void MCPNewFileTI::ActionWhenChecked() {
  // The entry gets the completed name while the item goes on showing the text as typed.
  if (MMCPPort* entry = GetEntry()) entry->SetFileName(GetNormalisedText().c_str());
}

void MCPNewFileTI::ActionWhenUnChecked() {
  if (MMCPPort* entry = GetEntry()) entry->SetFileName("");
}

void MCPNewFileTI::ActionWhenNameChanged() {
  // An edit reaches the entry only while the item is ticked; otherwise the new text waits for the
  // next tick.
  if (IsChecked()) ActionWhenChecked();
}

void MCPNewFileTI::BuildPopupMenu() {
  // The menu of an earlier call is destroyed first, so building it again does not pile up menus.
  if (popupMenu) popupMenu->DestroyNow();
  popupMenu = new WUXPopupItem(GetTree(), "NewFilePopupMenu", wuxEnd);
  auto* browse = new WUXMenuItem(popupMenu, "Popup1", wuxText, NLSLookup("@@Browse..."), wuxEnd);
  browse->AddCallback(WUXSelectEvent::Code, BrowseCB, EvImmediate, this, nullptr);
}

void MCPNewFileTI::BrowseCB(XOMEvent* event) {
  auto* item = static_cast<MCPNewFileTI*>(event->GetTarget());
  // The item travels as the user pointer and comes back in ChosenCB, and its present text is
  // handed to the selector.
  SFSelector::Open(SFS_SAVE, "ZYQDSK (.zyq) *.zyq", ChosenCB, item, "COMMONUTILS_FILESELECTION", 0, 0, item->GetText());
}

// The chosen path becomes the item's text, and the port's file when the
// item is ticked.
void MCPNewFileTI::ChosenCB(const char* path, XOMEvObject* user) {
  auto* item = static_cast<MCPNewFileTI*>(user);
  // A null or empty path leaves the text and the entry as they were.
  if (!path || !*path) return;
  item->SetText(path, 0);
  // Called by hand so that a chosen file takes the same way to the entry as a typed one.
  item->ActionWhenNameChanged();
  if (YXTTree* tree = item->GetTree()) tree->Draw();
}

MCPViewerTI::MCPViewerTI(YXTTreeItem* parent) : MCPPortChildTI(parent, "Viewer", 8, 1) {}

void MCPViewerTI::ActionWhenChecked() {
  if (MMCPPort* entry = GetEntry()) entry->SetViewer(1);
}

void MCPViewerTI::ActionWhenUnChecked() {
  if (MMCPPort* entry = GetEntry()) entry->SetViewer(0);
}

// ------------------------------------------------------------ the port tab

int MPortMCPTab::ProjectIsOpen() { return GetTKVApp() && TYRNGetCurrentProject() && GetProjectFileManager(); }

void MPortMCPTab::CreateInputFromProject() {
  inputArea_ = new WUXArea(content_, "InputArea", wuxText, NLSLookup("@PortTab-InputArea:Input Ports"), wuxFrame,
                           WUXFrameDefault, wuxResizable, int{WUXOBoth}, wuxEnd);
  YXTRegisterResources();
  inputTree_ = new YXTTree(inputArea_, "InputTreeT", wuxXSize, 300, wuxYSize, 180, YXTResUseCheckMark, 1, wuxResizable,
                           int{WUXOBoth}, wuxEnd);
  auto* root = new YXTTreeItem(inputTree_, "RootInput", WUXResList(), 0);
  FMFileManager* manager = GetProjectFileManager();
  TYRNProject* project = TYRNGetCurrentProject();
  const std::vector<MMCPPort*>& entries = set_->GetInputPorts();
  for (MMCPPort* entry : entries) {
    MPort* port = entry->GetPort();
    const MStaticPort* definition = port->GetStaticPort();
    char label[512];
    std::snprintf(label, sizeof label, "%s: %s", port->GetName(), definition ? definition->GetLabel() : "");
    auto* portItem = new MCPPortTI(root, label, entry, project);
    // A single port is opened at once; with several, each starts closed.
    if (entries.size() == 1) portItem->SetState(YXTExpanded, 0);
    // The Files item is made before the maps are added; AddMap then inserts the maps in front of
    // it, so Files ends up last.
    auto* files = new MCPFilesTI(portItem, manager);
    const XOMArray& maps = project->GetMaps();
    for (int i = 0; i < maps.GetCount(); ++i)
      portItem->AddMap(dynamic_cast<TYRNMap*>(static_cast<TYRNObject*>(maps[i])));
    FMFileIterator it;
    // The 6 is the same pair of class bits that AddFile lets through.
    it.Start(manager, 6);
    for (FMGDBFile* file = it.First(); file; file = it.Next()) files->AddFile(file);
    it.Destroy();
  }
  // The tree is remade once after all ports are filled, not after each item.
  inputTree_->RemakeTree();
}

void MPortMCPTab::CreateOutputFromProject() {
  outputArea_ = new WUXArea(content_, "OutputArea", wuxText, NLSLookup("@PortTab-OutputArea:Output Ports"), wuxFrame,
                            WUXFrameDefault, wuxResizable, int{WUXOBoth}, wuxEnd);
  YXTRegisterResources();
  outputTree_ = new YXTTree(outputArea_, "OutputTreeT", wuxXSize, 300, wuxYSize, 120, YXTResUseCheckMark, 1,
                            YXTResDragAndDropMode, 2, wuxResizable, int{WUXOBoth}, wuxEnd);
  auto* root = new YXTTreeItem(outputTree_, "RootOutput", WUXResList(), 0);
  // Index n of both lists belongs to output port n. They are emptied first so that building the
  // tree again keeps this pairing.
  viewerItems_.clear();
  newFileItems_.clear();
  const std::vector<MMCPPort*>& entries = set_->GetOutputPorts();
  for (size_t n = 0; n < entries.size(); ++n) {
    MMCPPort* entry = entries[n];
    MPort* port = entry->GetPort();
    const MStaticPort* definition = port->GetStaticPort();
    char label[512];
    std::snprintf(label, sizeof label, "%s: %s", port->GetName(), definition ? definition->GetLabel() : "");
    // No project is passed, so output port items receive no maps.
    auto* portItem = new MCPPortTI(root, label, entry);
    auto* viewer = new MCPViewerTI(portItem);
    const int type = port->GetType() & 0xffff;
    const bool shown =
        type == 2 || type == 101 || type == 116 || type == 121 || type == 140 || type == 150 || type == 180;
    entry->SetViewer(shown);
    if (shown || entries.size() == 1) portItem->SetState(YXTExpanded, 0);
    // For a type that cannot be viewed the Viewer item is hidden but still made and stored, which
    // keeps the list indices in step with the ports.
    if (!shown) {
      viewer->SetDisplayable(0);
      viewer->SetVisible(0);
    }
    char name[4096];
    // The first port is offered "Untitled.zyq" in the home directory, the second "Untitled2.zyq",
    // the third "Untitled3.zyq", so the suggestions differ.
    if (n == 0)
      std::snprintf(name, sizeof name, "%s/%s.zyq", IMPGetUserHome(), "Untitled");
    else
      std::snprintf(name, sizeof name, "%s/%s%d.zyq", IMPGetUserHome(), "Untitled", static_cast<int>(n) + 1);
    auto* newFile = new MCPNewFileTI(portItem, name);
    viewerItems_.push_back(viewer);
    newFileItems_.push_back(newFile);
  }
  outputTree_->RemakeTree();
  // The viewer ticks need a drawn tree.
  for (size_t n = 0; n < entries.size(); ++n)
    if (entries[n]->GetViewer()) viewerItems_[n]->SetChecked(1, 0);
}

// Catches up on ticks that did not hold while the tree was not yet drawn. The entry's flag already
// says what is wanted, so the tick is set without notice. Without a project the list is empty and
// nothing happens.
void MPortMCPTab::TickShownViewers() {
  const std::vector<MMCPPort*>& entries = set_->GetOutputPorts();
  for (size_t n = 0; n < entries.size() && n < viewerItems_.size(); ++n)
    if (entries[n]->GetViewer() && !viewerItems_[n]->IsChecked()) viewerItems_[n]->SetChecked(1, 0);
}

int MPortMCPTab::IsNewFileTicked(int index) const {
  if (index < 0 || index >= static_cast<int>(newFileItems_.size())) return 0;
  // The cast holds because CreateOutputFromProject puts nothing but new-file items into this list.
  auto* item = static_cast<MCPNewFileTI*>(newFileItems_[index]);
  // A ticked item whose text was emptied counts as not ticked, so callers need not test the name
  // again.
  return item->IsChecked() && !item->GetNormalisedText().empty();
}

std::string MPortMCPTab::GetNewFileText(int index) const {
  // An index outside the list gives an empty text, which also covers a tab built without a
  // project.
  if (index < 0 || index >= static_cast<int>(newFileItems_.size())) return "";
  return static_cast<MCPNewFileTI*>(newFileItems_[index])->GetNormalisedText();
}

int MPortMCPTab::IsViewerTicked(int index) const {
  return index >= 0 && index < static_cast<int>(viewerItems_.size()) && viewerItems_[index]->IsChecked();
}

YXTTreeItem* MPortMCPTab::GetNewFileItem(int index) const {
  return index >= 0 && index < static_cast<int>(newFileItems_.size()) ? newFileItems_[index] : nullptr;
}

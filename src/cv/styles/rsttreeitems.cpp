// The representation-code tree: items for a table, its groups and codes,
// each following the table's change events, sorted by id, key or part.
#include "cv/styles/rsttreeitems.h"

#include <strings.h>

#include <cstdio>
#include <memory>
#include <set>

#include "base/gdb/core/lutkeyindex.h"
#include "base/low/nls.h"
#include "base/low/textutil.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstfactory.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// The image layers whose styles can be generated for the tree.
int IsGeneratingImageLayer(TYRNMapLayer* layer) {
  return dynamic_cast<TYRNMapPCTLayer*>(layer) || dynamic_cast<TYRNMapThematicLayer*>(layer) ||
         dynamic_cast<TYRNMapBitmapLayer*>(layer);
}

const char kPicture[] = "VLC20x24.ppm";

WUXResList ItemResources() { return WUXResList(YXTResImageName, kPicture, wuxEnd); }

// A built-in table's name in the user's language, else the name itself.
std::string Localised(const char* name) {
  if (!name) return "";
  const char* message = GetNLSSymbolRstName(name);
  if (!message) return name;
  // The text after the colon is the fallback for a message without a translation. With the name
  // Water, both @WaterRST and WaterRST as the message give @WaterRST:Water, since a missing @ is
  // put in front.
  std::string withDefault = std::string(message) + ":" + name;
  if (message[0] != '@') withDefault = "@" + withDefault;
  return NLSLookup(withDefault.c_str());
}

std::string Joined(const std::string& head, const std::string& tail, int displayMode) {
  return displayMode == 1 ? tail : head + "-" + tail;
}

}  // namespace

// ---- RSTGenericItem ----

RSTGenericItem::RSTGenericItem(YXTTree* tree, const char* text, RSTAbstract* rst, int kind, int displayMode, int filter)
    : YXTTreeItem(tree, text, ItemResources(), 0), kind(kind), rst(rst), displayMode(displayMode), filter(filter) {
  SetEditable(0);
  Watch(WObjectDestroyEvent::Code, RSTDestroyedCB);
}

RSTGenericItem::RSTGenericItem(YXTTreeItem* parent, const char* text, RSTAbstract* rst, int kind, int displayMode,
                               int filter)
    : YXTTreeItem(parent, text, ItemResources(), 0), kind(kind), rst(rst), displayMode(displayMode), filter(filter) {
  SetEditable(0);
  Watch(WObjectDestroyEvent::Code, RSTDestroyedCB);
}

RSTGenericItem::~RSTGenericItem() {
  // One call takes back all the callbacks that this item and its derived constructors registered;
  // otherwise the table would call an item that is gone. The pointer is already null when the
  // table went first.
  if (rst) rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void RSTGenericItem::Watch(int code, XOMEventCallback callback) {
  if (rst) rst->AddCallback(code, callback, EvImmediate, this, nullptr);
}

// The item stays in the tree with a null table, so code that runs later has to test rst before
// using it.
void RSTGenericItem::RSTDestroyedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTGenericItem*>(event->GetTarget());
  if (!item || !item->rst) return;
  item->rst->RemoveCallback(-1, nullptr, EvAny, item, nullptr);
  item->rst = nullptr;
}

// Orders siblings of one kind: groups by number, codes by SpecialStrCmp on their keys and parts by
// index. Items of different kinds, and table items, compare as equal, so this gives them no order.
int RSTGenericItem::CompareItems(YXTTreeItem* other) {
  auto* that = dynamic_cast<RSTGenericItem*>(other);
  if (!that || that->kind != kind) return 0;
  switch (kind) {
    case RSTItemGroup:
      return groupId < that->groupId ? -1 : groupId > that->groupId ? 1 : 0;
    case RSTItemREPCode:
      return SpecialStrCmp(key.c_str(), that->key.c_str());
    case RSTItemPart:
      return partIndex < that->partIndex ? -1 : partIndex > that->partIndex ? 1 : 0;
    default:
      return 0;
  }
}

// The first part alone decides: with filter 2, a style whose part 0 has primitive type 2 passes,
// whatever its later parts are. With a filter set, a null code, an unknown style or a style
// without parts fails.
int RSTGenericItem::PassesFilter(const char* code) const {
  if (!filter) return 1;
  ARTStyle_t* style = rst && code ? rst->GetStyleByKey(code) : nullptr;
  if (!style || rst->GetNumOfParts(style) < 1) return 0;
  return rst->GetPrimitiveType(style, 0) == filter;
}

void RSTGenericItem::Resort() {
  ForceRehashOfTree();
  if (GetTree()) GetTree()->Draw();
}

// ---- RSTRSTItem ----

RSTRSTItem::RSTRSTItem(YXTTree* tree, RSTAbstract* rst, const char* text, int displayMode, int filter)
    : RSTGenericItem(tree, text, rst, RSTItemRST, displayMode, filter) {
  Fill();
}

RSTRSTItem::RSTRSTItem(YXTTreeItem* parent, RSTAbstract* rst, const char* text, int displayMode, int filter)
    : RSTGenericItem(parent, text, rst, RSTItemRST, displayMode, filter) {
  Fill();
}

// Groups start collapsed. Under a filter, an empty group is hidden rather than left out, so its
// item keeps listening and StyleModifiedCB can show it once one of its styles passes.
void RSTRSTItem::AddGroup(int id) {
  auto* group = new RSTGroupItem(this, rst, id, displayMode, filter);
  group->SetState(YXTExpanded, 0);
  if (filter && group->GetCodeCount() == 0) group->SetDisplayable(0);
}

// Runs from both constructors and builds the groups before it registers for changes. Codes added
// or removed later are handled by the group and code items themselves.
void RSTRSTItem::Fill() {
  if (!rst) return;
  for (TKVLutGroup_t* group = rst->GetFirstGroup(); group; group = rst->GetNextGroup(group)) AddGroup(group->id);
  ForceRehashOfTree();
  // Its own children are sorted too when the tree is next remade.
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->ForceRehashOfTree();
  Watch(RSTAddGroupEvent::Code, GroupAddedCB);
  Watch(RSTNameChangedEvent::Code, NameChangedCB);
}

void RSTRSTItem::GroupAddedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTRSTItem*>(event->GetTarget());
  auto* added = dynamic_cast<RSTAddGroupEvent*>(event);
  if (item && added && item->rst && item->rst->GetGroupById(added->repCode)) {
    item->AddGroup(added->repCode);
    item->Resort();
  }
}

void RSTRSTItem::NameChangedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTRSTItem*>(event->GetTarget());
  if (!item || !item->rst) return;
  item->SetText(item->rst->GetName(), 0);
  item->Resort();
}

// ---- RSTGroupItem ----

RSTGroupItem::RSTGroupItem(YXTTreeItem* parent, RSTAbstract* rst, int id, int displayMode, int filter)
    : RSTGenericItem(parent, "", rst, RSTItemGroup, displayMode, filter) {
  // The base gets an empty text because the shown one depends on groupId, which must be set before
  // Retext and Fill read it.
  groupId = id;
  Retext(nullptr);
  Fill();
}

// A null name means read it from the table and translate it; a given name is shown as it stands.
// Group 7 named Roads reads 7-Roads, or just Roads in display mode 1.
void RSTGroupItem::Retext(const char* name) {
  const char* own = name ? name : rst ? rst->GetGroupNameById(groupId) : nullptr;
  const std::string shown = name ? std::string(name) : Localised(own);
  char id[16];
  std::snprintf(id, sizeof id, "%d", groupId);
  SetText(Joined(id, shown, displayMode).c_str(), 0);
}

// The new item attaches itself to this group through its parent argument, so its pointer is not
// kept here. Callers have already checked rst, which is used without a test.
void RSTGroupItem::AddCode(const char* code) {
  const int id = rst->GetREPCodeByKey(code);
  new RSTREPCodeItem(this, rst, id, code, displayMode, filter);
  ++codes;
}

void RSTGroupItem::Fill() {
  if (!rst) return;
  for (TKVLutEntry_t* entry = rst->GetFirstEntryByGroup(groupId); entry;
       entry = rst->GetNextEntryByGroup(entry, groupId)) {
    const char* code = rst->GetKeyByREPCode(entry->repCode);
    if (!code) continue;
    if (filter) {
      // A style without a first part ends the walk: what follows is not
      // known to be drawable.
      ARTStyle_t* style = rst->GetStyleByKey(code);
      if (!style || rst->GetNumOfParts(style) < 1) break;
      if (!PassesFilter(code)) continue;
    }
    AddCode(code);
  }
  if (GetCount()) GetItem(0)->ForceRehashOfTree();
  Watch(RSTAddREPCodeEvent::Code, CodeAddedCB);
  Watch(RSTDeleteGroupEvent::Code, GroupDeletedCB);
  Watch(RSTModifiedGroupIdEvent::Code, GroupIdCB);
  Watch(RSTModifiedGroupDescEvent::Code, GroupDescCB);
  Watch(RSTModifiedStyleEvent::Code, StyleModifiedCB);
}

int RSTGroupItem::HasChildWithKey(const char* code) const {
  for (int i = 0; i < GetCount(); ++i) {
    auto* child = dynamic_cast<RSTGenericItem*>(GetItem(i));
    if (child && child->GetKey() && code && strcasecmp(child->GetKey(), code) == 0) return 1;
  }
  return 0;
}

void RSTGroupItem::CodeAddedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTGroupItem*>(event->GetTarget());
  auto* added = dynamic_cast<RSTAddREPCodeEvent*>(event);
  if (!item || !added || !item->rst || !added->key) return;
  // Each group item of the table hears this event, so the style's own group decides which of them
  // adds the code.
  ARTStyle_t* style = item->rst->GetStyleByKey(added->key);
  if (!style || style->group != item->groupId || !item->PassesFilter(added->key)) return;
  item->AddCode(added->key);
  if (item->GetCount()) item->GetItem(0)->ForceRehashOfTree();
  if (item->GetTree()) item->GetTree()->Draw();
}

void RSTGroupItem::GroupDeletedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTGroupItem*>(event->GetTarget());
  auto* deleted = dynamic_cast<RSTDeleteGroupEvent*>(event);
  // The event's repCode holds the group id here. DestroyNow comes last, since the item must not be
  // touched after it.
  if (item && deleted && deleted->repCode == item->groupId) item->DestroyNow();
}

void RSTGroupItem::GroupIdCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTGroupItem*>(event->GetTarget());
  auto* changed = dynamic_cast<RSTModifiedGroupIdEvent*>(event);
  if (!item || !changed || changed->groupId != item->groupId) return;
  // The id is replaced first because Retext looks the name up under the new id and Resort orders
  // by it.
  item->groupId = changed->newGroupId;
  item->Retext(nullptr);
  item->Resort();
}

void RSTGroupItem::GroupDescCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTGroupItem*>(event->GetTarget());
  auto* changed = dynamic_cast<RSTModifiedGroupDescEvent*>(event);
  if (!item || !changed || changed->groupId != item->groupId) return;
  // A null description becomes empty text, because a null would make Retext read the name from the
  // table instead.
  item->Retext(changed->description ? changed->description : "");
  item->Resort();
}

// Adds a code whose changed style now passes the filter; the opposite case, a style that stops
// passing, is left to the code item's own handler. Without a filter the codes shown do not depend
// on the style, so there is nothing to do.
void RSTGroupItem::StyleModifiedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTGroupItem*>(event->GetTarget());
  auto* modified = dynamic_cast<RSTModifiedStyleEvent*>(event);
  if (!item || !modified || !item->filter || !item->rst || !modified->key) return;
  ARTStyle_t* style = item->rst->GetStyleByKey(modified->key);
  if (!style || style->group != item->groupId || !item->PassesFilter(modified->key)) return;
  // A style that passed before and still passes already has its item, and without this test each
  // edit would add another.
  if (item->HasChildWithKey(modified->key)) return;
  item->AddCode(modified->key);
  item->SetDisplayable(1);
  if (item->GetCount()) item->GetItem(0)->ForceRehashOfTree();
  if (item->GetTree()) item->GetTree()->Draw();
}

// ---- RSTREPCodeItem ----

RSTREPCodeItem::RSTREPCodeItem(YXTTreeItem* parent, RSTAbstract* rst, int code, const char* text, int displayMode,
                               int filter)
    : RSTGenericItem(parent, "", rst, RSTItemREPCode, displayMode, filter) {
  repCode = code;
  key = text ? text : "";
  hasKey = 1;
  const char* description = rst ? rst->GetDescriptionByKey(key.c_str()) : nullptr;
  SetText(Joined(key, Localised(description ? description : ""), displayMode).c_str(), 0);
  Watch(RSTDeleteREPCodeEvent::Code, CodeDeletedCB);
  Watch(RSTModifiedStyleEvent::Code, StyleModifiedCB);
  Watch(RSTModifiedREPCodeKeyEvent::Code, KeyChangedCB);
  Watch(RSTModifiedREPCodeDescEvent::Code, DescChangedCB);
}

// Serves later changes, so the description is shown as it comes from the event, without the
// translation the constructor does. Resort follows because a new key can change the item's place.
void RSTREPCodeItem::Retext(const char* description) {
  SetText(Joined(key, description ? description : "", displayMode).c_str(), 0);
  Resort();
}

void RSTREPCodeItem::CodeDeletedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTREPCodeItem*>(event->GetTarget());
  auto* deleted = dynamic_cast<RSTDeleteREPCodeEvent*>(event);
  if (item && deleted && deleted->key && strcasecmp(deleted->key, item->key.c_str()) == 0) item->DestroyNow();
}

void RSTREPCodeItem::StyleModifiedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTREPCodeItem*>(event->GetTarget());
  auto* modified = dynamic_cast<RSTModifiedStyleEvent*>(event);
  if (!item || !modified || !item->filter || !modified->key) return;
  // Under a filter, a code leaves the tree as soon as its first part no longer has the wanted
  // type; the group's StyleModifiedCB adds a new item if the style passes again.
  if (strcasecmp(modified->key, item->key.c_str()) == 0 && !item->PassesFilter(item->key.c_str())) item->DestroyNow();
}

void RSTREPCodeItem::KeyChangedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTREPCodeItem*>(event->GetTarget());
  auto* changed = dynamic_cast<RSTModifiedREPCodeKeyEvent*>(event);
  if (!item || !changed || !changed->oldKey || !changed->newKey || item->key != changed->oldKey) return;
  item->key = changed->newKey;
  item->Retext(changed->description);
}

void RSTREPCodeItem::DescChangedCB(XOMEvent* event) {
  auto* item = dynamic_cast<RSTREPCodeItem*>(event->GetTarget());
  auto* changed = dynamic_cast<RSTModifiedREPCodeDescEvent*>(event);
  if (!item || !changed || !changed->newKey || item->key != changed->newKey) return;
  item->Retext(changed->description);
}

// ---- RSTGroupPartItem ----

RSTGroupPartItem::RSTGroupPartItem(YXTTreeItem* parent, RSTAbstract* rst, int index)
    : RSTGenericItem(parent, "", rst, RSTItemPart, 0, 0) {
  partIndex = index;
  char text[64];
  // Parts are numbered from 1 for the user, so index 0 reads Part 1, while partIndex keeps the
  // zero-based value that CompareItems uses.
  std::snprintf(text, sizeof text, "%s %i", NLSLookup("@@Part"), index + 1);
  SetText(text, 0);
}

// ---- info and builders ----

RSTItemInfo* GetItemInfo(YXTTreeItem* item, RSTItemInfo* info) {
  if (!info) return nullptr;
  auto* rstItem = dynamic_cast<RSTGenericItem*>(item);
  *info = RSTItemInfo{-1, -1, -1, nullptr, -1, nullptr};
  // The fields were reset before this test, so a null item or one of another class gives -1 and
  // null fields rather than the caller's old contents.
  if (!rstItem) return info;
  *info = RSTItemInfo{rstItem->GetKind(), rstItem->GetGroupId(), rstItem->GetREPCode(), rstItem->GetKey(), -1,
                      rstItem->GetRST()};
  return info;
}

RSTMapRSTTree::RSTMapRSTTree(TYRNMap* map, YXTTree* tree, int filter) : RSTMapRSTTree(map, tree, filter, 0, 0) {}

// Puts one item per table under a root item, first the map's visible and classification tables,
// then, when asked, tables generated from its visible layers. The root is counted in items too, so
// two listed tables make it 3.
RSTMapRSTTree::RSTMapRSTTree(TYRNMap* map, YXTTree* tree, int filter, int addImageLayers, int addVectorLayers)
    : map(map), tree(tree), filter(filter) {
  if (!tree) return;
  root = new YXTTreeItem(tree, "RST", wuxEnd);
  ++items;
  for (int n = 0; map && n < map->GetRSTCount(); ++n) {
    RSTAbstract* rst = map->GetRST(n);
    if (!rst || !(rst->IsUserVisible() || rst->IsClassificationRST())) continue;
    new RSTRSTItem(root, rst, rst->GetName(), 0, filter);
    ++items;
  }
  if (!map || !(addImageLayers || addVectorLayers)) return;
  std::unique_ptr<XOMArray> layers(map->GetMapLayers());
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>((*layers)[i]);
    if (!layer) break;
    if (!layer->IsUserVisible()) continue;
    if (addImageLayers && IsGeneratingImageLayer(layer))
      AddLayer(layer, -1, 1);
    else if (addVectorLayers && dynamic_cast<TYRNMapVectorLayer*>(layer))
      AddLayer(layer, 8, 1);
  }
}

RSTMapRSTTree::~RSTMapRSTTree() {
  // Just the tables generated here are destroyed; the map's own are left alone. Items still
  // showing them are told through RSTDestroyedCB and drop their pointers.
  for (RSTAbstract* rst : generated) rst->DestroyNow();
}

void RSTMapRSTTree::AddLayer(TYRNMapLayer* layer, int kind, int mode) {
  if (!root || !(IsGeneratingImageLayer(layer) || dynamic_cast<TYRNMapVectorLayer*>(layer))) return;
  RSTAbstract* rst = RSTMgr::NewWorkingRSTCopy(1, nullptr);
  if (!rst) return;
  // A working copy whose styles cannot be made is destroyed at once; one that succeeds goes into
  // generated, which the destructor later goes through.
  if (!RSTFactory::CreateStyles(layer, rst, kind, mode)) {
    rst->DestroyNow();
    return;
  }
  generated.push_back(rst);
  new RSTRSTItem(root, rst, rst->GetName(), 0, filter);
  ++items;
}

// Lists the tables of the vector layers that share the given layer's area, one item per table
// file.
RSTAreaRSTTree::RSTAreaRSTTree(TYRNMapLayer* layer, YXTTree* tree, int filter)
    : map(layer ? layer->GetMap() : nullptr), layer(layer), tree(tree), filter(filter) {
  if (!tree) return;
  auto* root = new YXTTreeItem(tree, "RST", wuxEnd);
  ++items;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!map || !area) return;
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  std::set<int> seen;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* vector = dynamic_cast<TYRNMapLayer*>((*layers)[i]);
    TYRNMapArea* itsArea = vector ? vector->GetArea() : nullptr;
    if (!itsArea || itsArea->GetAreaId() != area->GetAreaId()) continue;
    auto* rst = dynamic_cast<RST*>(vector->GetRST(0));
    // Two layers linked to the same file give one item, because the insert into seen fails for the
    // second. Tables that are not RST objects are passed over, as the cast gives null.
    if (!rst || !seen.insert(rst->GetFileId()).second) continue;
    RSTAbstract* held = map->FindRSTByFileIndex(rst->GetFileId());
    if (!held) continue;
    new RSTRSTItem(root, held, held->GetName(), 0, filter);
    ++items;
  }
}

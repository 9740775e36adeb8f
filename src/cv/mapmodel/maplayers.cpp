// How layers join and leave a map, and the map's table of style tables with
// its default. The map watches every layer it takes so that a layer
// destroyed anywhere still leaves the map and its area with their events.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Empty until TYRNSetMapStyleHooks fills it. Each call through it in this file tests its entry
// first, so a missing hook only drops that step.
TYRNMapStyleHooks gStyleSeams{};

// A vector layer's own change event; only its code is needed here.
constexpr int kVectorChangeCode = 737;

// The three ways a map hears from a table it holds.
void WatchRST(TYRNMap* map, RSTAbstract* rst) {
  rst->AddCallback(WObjectDestroyEvent::Code, TYRNMap::RSTGoneCB, EvImmediate, map, nullptr);
  rst->AddCallback(RSTDeletedEvent::Code, TYRNMap::RSTGoneCB, EvImmediate, map, nullptr);
  rst->AddCallback(RSTModifiedEvent::Code, TYRNMap::ChangeRelayCB, EvLow, map, nullptr);
}

// Must name the same codes, functions, priorities and target as WatchRST. A callback added there
// needs its twin here, or a table that has left the map would go on calling it.
void UnwatchRST(TYRNMap* map, RSTAbstract* rst) {
  rst->RemoveCallback(WObjectDestroyEvent::Code, TYRNMap::RSTGoneCB, EvImmediate, map, nullptr);
  rst->RemoveCallback(RSTDeletedEvent::Code, TYRNMap::RSTGoneCB, EvImmediate, map, nullptr);
  rst->RemoveCallback(RSTModifiedEvent::Code, TYRNMap::ChangeRelayCB, EvLow, map, nullptr);
}

template <class Event>
void SendLayerEvent(TYRNMap* map, int32_t layerId) {
  auto* event = new Event(nullptr);
  event->LayerId = layerId;
  map->SendEvent(event);
}

// Reads the id from the table itself, so it has to run while the table is still alive. RemoveRST
// therefore sends its event before it drops the table.
template <class Event>
void SendRSTEvent(TYRNMap* map, const RSTAbstract* rst) {
  auto* event = new Event(nullptr);
  event->RSTId = rst->GetUniqueId();
  map->SendEvent(event);
}

// Calls fn on every map layer of every area in child order; stops at the
// first layer fn answers true for and answers it.
template <class Fn>
TYRNMapLayer* ForEachLayer(const TYRNMap* map, Fn fn) {
  // Only layers directly under an area that is itself a direct child of the map are reached. The
  // child counts are read afresh on each step, so fn should not add or remove layers while the
  // walk runs.
  for (int i = 0; i < map->GetChildCount(); ++i) {
    auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i));
    if (!area) continue;
    for (int k = 0; k < area->GetChildCount(); ++k) {
      // A cast, not a look-up by class name: finding a leaving layer walks
      // every layer of the map.
      auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(k));
      if (layer && fn(layer)) return layer;
    }
  }
  return nullptr;
}

// "base" when no name begins with it, else "base(2)", or one more than the
// largest number of the names that begin with "base(". Case is ignored.
template <class Names>
std::string NumberedName(const char* base, Names forEachName) {
  // With base "Roads" and the names "Roads" and "roads(4)" the result is "Roads(5)". With "Roads
  // North" alone it is "Roads(2)", since a name that merely begins with the base counts as taken.
  const std::string open = std::string(base) + "(";
  const size_t baseLength = std::strlen(base);
  int largest = 0;
  int withSuffix = 0;
  int plain = 0;
  forEachName([&](const char* name) {
    if (!name) return;
    if (strncasecmp(name, open.c_str(), open.size()) == 0) {
      withSuffix = 1;
      // atoi stops at the closing bracket and gives 0 for text that is no number, so "Roads(old)"
      // alone leads to "Roads(1)".
      const int number = std::atoi(name + open.size());
      if (number > largest) largest = number;
    } else if (strncasecmp(name, base, baseLength) == 0) {
      plain = 1;
    }
  });
  std::string name = base;
  if (withSuffix)
    name += "(" + std::to_string(largest + 1) + ")";
  else if (plain)
    name += "(2)";
  return name;
}

// Null when the map has no parent or hangs under something other than a TYRNFMOwner. Callers have
// to test for it, as a map can exist without a file manager.
FMFileManager* FileManagerOf(const TYRNMap* map) {
  TYRNObject* owner = map->GetParent();
  if (!owner || !owner->IsA("TYRNFMOwner")) return nullptr;
  return static_cast<TYRNFMOwner*>(owner)->GetFileManager();
}

}  // namespace

// The table is copied, so the caller's struct need not outlive the call. Null puts the empty table
// back.
void TYRNSetMapStyleHooks(const TYRNMapStyleHooks* seams) { gStyleSeams = seams ? *seams : TYRNMapStyleHooks{}; }

const TYRNMapStyleHooks& TYRNGetMapStyleHooks() { return gStyleSeams; }

// ------------------------------------------------------------------ layers

int TYRNMap::AddLayer(TYRNMapLayer* layer, TYRNMapArea* area, int grow, int place, int group) {
  if (!layer) return -1;
  MarkModified(0);
  if (area && gStyleSeams.setCurrentAreaExtents) gStyleSeams.setCurrentAreaExtents(area);
  // Watching starts before the area takes the layer, so events raised while it is being placed
  // already reach the map. RemoveLayersOfSource undoes these registrations.
  layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
  layer->AddCallback(JMapChangedEvent::Code, ChangeRelayCB, EvLow, this, nullptr);
  layer->AddCallback(LYRModifiedEvent::Code, ChangeRelayCB, EvLow, this, nullptr);
  layer->AddCallback(LYRAttributeChangedEvent::Code, ChangeRelayCB, EvLow, this, nullptr);
  if (area) area->AddLayer(layer, grow, place);
  if (TYRNMapLayer::IsVectorLayer(layer)) {
    layer->AddCallback(kVectorChangeCode, ChangeRelayCB, EvLow, this, nullptr);
    // The callback sits on the table, not on the layer, so dropping the layer's callbacks does not
    // remove it. RemoveLayersOfSource takes it off separately.
    if (RSTAbstract* own = layer->GetRST(1))
      own->AddCallback(RSTModifiedEvent::Code, ChangeRelayCB, EvLow, this, nullptr);
    // Handing the layer its present table looks idle, but a null one lets ApplyRST bring in the
    // map's default table.
    ApplyRST(layer->GetRST(0), layer);
    if (group && gStyleSeams.setSpecialField) gStyleSeams.setSpecialField(layer, 1, "GroupId", 1);
    SendEvent(new MAPVectorLayerListChangedEvent(nullptr));
    SendEvent(new MAPVectorLayerAddedEvent(nullptr));
  } else {
    SendEvent(new MAPImageLayerListChangedEvent(nullptr));
    SendEvent(new MAPImageLayerAddedEvent(nullptr));
  }
  // A layer given without an area still gets its callbacks and an id, but the Find methods cannot
  // see it until it sits under an area of this map.
  return layer->GetLayerId();
}

int TYRNMap::AddVectorLayer(TYRNMapLayer* layer, TYRNMapArea* area, int grow, int place) {
  if (!layer) return -1;
  const int id = AddLayer(layer, area, grow, place, 1);
  if (id < 0) return -1;
  ApplyRST(layer->GetRST(0), layer);
  return id;
}

int TYRNMap::AddLayerToArea(TYRNMapLayer* layer, TYRNMapArea* area, int grow) {
  return AddLayer(layer, area, grow, 0, 1);
}

// Needs a file id of 0 or more, an area and the createVectorLayer hook; otherwise the answer is -1
// and the map is not marked modified. The layer enters the area before its display and write flags
// are set, and the given table is applied last, over whatever AddLayer applied.
int TYRNMap::CreateVectorLayer(int32_t fileId, int writable, int displayable, int number, TYRNMapArea* area, int grow,
                               RSTAbstract* rst, int group) {
  if (fileId < 0 || !area || !gStyleSeams.createVectorLayer) return -1;
  MarkModified(0);
  TYRNMapLayer* layer = gStyleSeams.createVectorLayer(area, fileId, number, rst);
  if (!layer) return -1;
  const int id = AddLayer(layer, area, grow, 1, group);
  // A layer whose file gives no extents cannot be placed or drawn.
  if (!layer->HasValidExtents()) {
    layer->SetDrawable(0);
    layer->SetDisplayable(0);
  } else {
    layer->SetDisplayable(displayable);
  }
  layer->SetWritable(writable);
  ApplyRST(rst, layer);
  return id;
}

// Works in a fixed order: a temporary file layer under a unique name, its fields, its
// georeference, then a map layer on that segment, which joins the map and finally has its special
// fields named. Answers the new layer's id, or -1 when a step yields nothing.
int TYRNMap::NewVectorLayer(TYRNMapArea* area, const char* kind, const char* name) {
  DebugOver(2, "TYRNMap::NewVectorLayer\n");
  char* unique = MakeUniqueLayerName(name);
  FMFileManager* files = FileManagerOf(this);
  int fileId = -1;
  // Stays null when there is no file manager, so the test below covers both failures, and files
  // can be used without another test after it.
  GDBLayer_t* gdb =
      files ? files->CreateTempVectorLayer(kind ? kind : NLSLookup("@@Vector"), unique, "", &fileId, 512, 512)
            : nullptr;
  std::free(unique);
  if (!gdb) return -1;
  // Naming a special field only points at a field that exists: the new
  // layer's fields are made first.
  AddSpecialFields(gdb);
  // Without an area there is no projection or ground rectangle to copy, and the layer keeps what
  // the file manager gave it.
  if (area) SetLayerGeoref(gdb, area);
  MarkModified(0);
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(GetParent());
  TYRNMapLayer* layer = factory ? factory->CreateVectorLayer(files->GetFileHandle(fileId), gdb->nSegment) : nullptr;
  if (!layer) return -1;
  layer->SetInMemory(1);
  const int id = AddVectorLayer(layer, area, 1, 1);
  if (id < 0) {
    // The map did not take the layer, so nobody else holds it and it must be destroyed here.
    layer->DestroyNow();
    return -1;
  }
  if (gStyleSeams.setSpecialField) {
    static const struct {
      int kind;
      const char* field;
    } kFields[] = {{0, "REPCode"}, {1, "GroupId"}, {2, "TextString"}, {4, "Angle"}};
    for (const auto& f : kFields) gStyleSeams.setSpecialField(layer, f.kind, f.field, 1);
  }
  ApplyRST(layer->GetRST(0), layer);
  return id;
}

// Gives the new layer the area's projection and its ground rectangle as extents. Does nothing when
// the area has no georeference.
void TYRNMap::SetLayerGeoref(GDBLayer_t* gdbLayer, TYRNMapArea* area) {
  TYRNGeoref* georef = area ? area->GetGeorefRef() : nullptr;
  if (!gdbLayer || !georef) return;
  ProjInfo_t projection;
  georef->GetProjectionRef(&projection);
  GDBSetProjectionInfo(gdbLayer, &projection);
  const ANCRect r = area->GetGroundRect();
  // The ground rectangle may run in either direction, while extents need a low and a high corner.
  // With x0 = 500 and x1 = 100 the low corner gets 100 and the high corner 500. Both heights are
  // 0.
  const GDBVertex low{std::min(r.x0, r.x1), std::min(r.y0, r.y1), 0};
  const GDBVertex high{std::max(r.x0, r.x1), std::max(r.y0, r.y1), 0};
  _GDBSetExtents(gdbLayer, &low, &high);
}

// Takes one layer out of the map without destroying it; SetThematicRST relies on that and goes on
// using the layer afterwards. An id that is not found only marks the map modified.
void TYRNMap::RemoveLayersOfSource(int32_t layerId) {
  TYRNMapLayer* layer = FindLayerById(layerId);
  if (layer) {
    // Comes first, so that nothing the layer sends while it leaves is relayed or handled by this
    // map again.
    layer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (RSTAbstract* own = layer->GetRST(1))
      own->RemoveCallback(RSTModifiedEvent::Code, ChangeRelayCB, EvAny, this, nullptr);
    if (TYRNMapLayer::IsVectorLayer(layer)) {
      // The events go out before the areas let go of the layer, so a listener can still look it up
      // by the id it receives.
      SendLayerEvent<MAPVectorLayerRemovedEvent>(this, layerId);
      SendLayerEvent<MAPVectorLayerListChangedEvent>(this, layerId);
    } else {
      SendLayerEvent<MAPImageLayerRemovedEvent>(this, layerId);
      SendLayerEvent<MAPImageLayerListChangedEvent>(this, layerId);
    }
    for (int i = 0; i < GetChildCount(); ++i)
      if (auto* area = dynamic_cast<TYRNMapArea*>(GetChild(i))) area->RemoveLayer(layerId);
  }
  MarkModified(0);
}

int TYRNMap::DestroyLayer(TYRNMapLayer* layer) {
  if (!layer) return 0;
  // The events and the removal from the area are not done here: they follow from the layer's
  // destroy event, through LayerDestroyedCB.
  layer->Destroy();
  RemoveChild(layer);
  return 1;
}

TYRNMapLayer* TYRNMap::FindLayerById(int32_t layerId) const {
  // -1 is what the adding methods answer on failure, so it can be passed on here without matching
  // a layer.
  if (layerId == -1) return nullptr;
  return ForEachLayer(this, [layerId](TYRNMapLayer* layer) { return layer->GetLayerId() == layerId; });
}

// Ignores case and takes a layer of either sort, the first in child order. FindVectorLayerByName
// is stricter: there "roads" does not find "Roads".
TYRNMapLayer* TYRNMap::FindLayerByName(const char* name) const {
  if (!name) return nullptr;
  return ForEachLayer(this, [name](TYRNMapLayer* layer) {
    const char* own = layer->GetNameRef();
    return own && strcasecmp(own, name) == 0;
  });
}

TYRNMapLayer* TYRNMap::FindVectorLayerByName(const char* name) const {
  if (!name) return nullptr;
  return ForEachLayer(this, [name](TYRNMapLayer* layer) {
    const char* own = layer->GetNameRef();
    return TYRNMapLayer::IsVectorLayer(layer) && own && std::strcmp(own, name) == 0;
  });
}

// Compares pointers, so only the very GDB layer object in use matches, not another one opened on
// the same segment.
int TYRNMap::FindVectorLayerIdByGDBLayer(GDBLayer_t* gdbLayer) const {
  if (!gdbLayer) return -1;
  TYRNMapLayer* found = ForEachLayer(this, [gdbLayer](TYRNMapLayer* layer) {
    return TYRNMapLayer::IsVectorLayer(layer) && layer->GetGDBLayer() == gdbLayer;
  });
  return found ? found->GetLayerId() : -1;
}

// The result comes from strdup and the caller must release it with free, as NewVectorLayer does.
// Names are checked against the layers' descriptions, not the names that the Find methods compare.
char* TYRNMap::MakeUniqueLayerName(const char* base) const {
  const std::string given = base ? base : NLSLookup("@NewVectorLayer:New Vector Layer");
  const std::string name = NumberedName(given.c_str(), [this](auto visit) {
    ForEachLayer(this, [&visit](TYRNMapLayer* layer) {
      visit(layer->GetDescription());
      // False keeps the walk going, since every description has to be counted.
      return false;
    });
  });
  return strdup(name.c_str());
}

void TYRNMap::LayerDestroyedCB(XOMEvent* event) {
  auto* map = static_cast<TYRNMap*>(event->GetTarget());
  // The cast holds because this callback is registered only on map layers, in AddLayer. The id is
  // read from the layer, so the event has to arrive while the object is still intact.
  map->RemoveLayersOfSource(static_cast<TYRNMapLayer*>(event->GetSource())->GetLayerId());
}

// ------------------------------------------------------------ style tables

int TYRNMap::AppendRST(RSTAbstract* rst) {
  if (!rst) return -1;
  // Kept in a separate variable because a failed realloc leaves the old array valid; assigning
  // straight to rstSlots would lose it.
  auto* grown = static_cast<RSTAbstract**>(std::realloc(rstSlots, sizeof(RSTAbstract*) * (rstSlotCount + 1)));
  if (!grown) return -1;
  rstSlots = grown;
  rstSlots[rstSlotCount++] = rst;
  // Counts tables, while rstSlotCount counts slots. The two part when a table leaves, because its
  // slot stays behind as null.
  ++rstLiveCount;
  WatchRST(this, rst);
  for (int i = 0; i < rstSlotCount; ++i)
    if (rstSlots[i] == rst) return i;
  return -1;
}

// Answers the slot index, not the table's id. A table already held gives its existing index, with
// no second watch, event or modified mark.
int TYRNMap::AddRST(RSTAbstract* rst) {
  if (!rst) return -1;
  for (int i = 0; i < rstSlotCount; ++i)
    if (rstSlots[i] == rst) return i;
  const int index = AppendRST(rst);
  if (index < 0) return -1;
  // Sent once the table has its slot, so a listener can find it by the id in the event.
  SendRSTEvent<MAPRSTAddedEvent>(this, rst);
  MarkModified(0);
  return index;
}

// Releases the table as well as forgetting it. The slot is set to null instead of being closed up,
// so the indices of the other tables hold.
int TYRNMap::DropRST(RSTAbstract* rst) {
  if (!rst) return -1;
  int index = -1;
  for (int i = 0; i < rstSlotCount && index < 0; ++i)
    if (rstSlots[i] == rst) index = i;
  if (index < 0) return -1;
  rstSlots[index] = nullptr;
  --rstLiveCount;
  // Must come before DestroyNow, or the table's destroy event would call RSTGoneCB for a table
  // already taken off the list.
  UnwatchRST(this, rst);
  rst->DestroyNow();
  return index;
}

// The order matters: vector layers let go of the table, listeners are told while it still exists,
// and only then is it destroyed. The answer is 0 in every case and says nothing about success.
int TYRNMap::RemoveRST(RSTAbstract* rst) {
  if (!rst) return 0;
  ForEachLayer(this, [rst](TYRNMapLayer* layer) {
    if (TYRNMapLayer::IsVectorLayer(layer) && layer->GetRST(0) == rst) {
      ::DebugOver(2, "++++++++ MAP::Unlink RST (Set to NULL) - old(%p)\n", static_cast<void*>(rst));
      // Goes straight to the hook, because ApplyRST would answer a null table by looking for the
      // default one.
      if (gStyleSeams.setLayerRST) gStyleSeams.setLayerRST(layer, nullptr);
    }
    return false;
  });
  SendRSTEvent<MAPRSTRemovedEvent>(this, rst);
  DebugOver(2, "++++++++ MAP::Remove RST From list - old(%p)\n", static_cast<void*>(rst));
  DropRST(rst);
  MarkModified(0);
  return 0;
}

// Like RemoveRST, but the table survives and belongs to the caller afterwards. A table the map
// does not hold gives -1 before any layer is touched or event sent.
int TYRNMap::DetachRST(RSTAbstract* rst) {
  if (!rst) return -1;
  int index = -1;
  for (int i = 0; i < rstSlotCount && index < 0; ++i)
    if (rstSlots[i] == rst) index = i;
  if (index < 0) return -1;
  ForEachLayer(this, [rst](TYRNMapLayer* layer) {
    if (TYRNMapLayer::IsVectorLayer(layer) && layer->GetRST(0) == rst && gStyleSeams.setLayerRST)
      gStyleSeams.setLayerRST(layer, nullptr);
    return false;
  });
  SendRSTEvent<MAPRSTRemovedEvent>(this, rst);
  rstSlots[index] = nullptr;
  --rstLiveCount;
  UnwatchRST(this, rst);
  MarkModified(0);
  return index;
}

void TYRNMap::RemoveRSTById(int32_t id) {
  if (RSTAbstract* rst = FindRSTById(id)) RemoveRST(rst);
}

void TYRNMap::RemoveAllRSTs() {
  // Closes the gaps first: slots A, null, B become A, B and the slot count drops from 3 to 2. The
  // tables then go from last to first, each leaving a null slot.
  int kept = 0;
  for (int i = 0; i < rstSlotCount; ++i)
    if (rstSlots[i]) rstSlots[kept++] = rstSlots[i];
  rstSlotCount = kept;
  for (int i = rstSlotCount - 1; i >= 0; --i)
    if (rstSlots[i]) RemoveRST(rstSlots[i]);
}

// n counts the tables present, not the slots, so it is not the index AddRST answers. With slots
// null, A, B, n = 1 gives B: the null slot is skipped without lowering n.
RSTAbstract* TYRNMap::GetRST(int n) const {
  if (n < 0) return nullptr;
  for (int i = 0; i < rstSlotCount; ++i)
    if (rstSlots[i] && n-- == 0) return rstSlots[i];
  return nullptr;
}

RSTAbstract* TYRNMap::FindRSTById(int32_t id) const {
  for (int i = 0; i < rstSlotCount; ++i)
    if (rstSlots[i] && rstSlots[i]->GetUniqueId() == id) return rstSlots[i];
  return nullptr;
}

// The cast gives null for empty slots and for tables that are not an RST, so both are passed over.
// The first match in slot order wins.
RSTAbstract* TYRNMap::FindRSTByFileIndex(int32_t fileIndex) const {
  for (int i = 0; i < rstSlotCount; ++i)
    if (const RST* rst = dynamic_cast<const RST*>(rstSlots[i]))
      if (rst->GetFileId() == fileIndex) return rstSlots[i];
  return nullptr;
}

RSTAbstract* TYRNMap::FindRSTByFileAndSegment(int32_t fileId, int segment) const {
  for (int i = 0; i < rstSlotCount; ++i)
    if (const RST* rst = dynamic_cast<const RST*>(rstSlots[i]))
      if (rst->GetFileId() == fileId && rst->GetLayerNumber() == segment) return rstSlots[i];
  return nullptr;
}

RSTAbstract* TYRNMap::FindRSTByFileName(const char* name, int segment) const {
  FMFileManager* manager = FileManagerOf(this);
  if (!name || segment < 0 || !manager) return nullptr;
  // Searches from the end, so among tables that match, the one in the last slot wins, unlike in
  // the searches above.
  for (int i = rstSlotCount - 1; i >= 0; --i)
    if (const RST* rst = dynamic_cast<const RST*>(rstSlots[i]))
      if (rst->GetLayerNumber() == segment) {
        const char* fileName = manager->GetFileName(rst->GetFileId());
        if (fileName && strcasecmp(fileName, name) == 0) return rstSlots[i];
      }
  return nullptr;
}

RSTAbstract* TYRNMap::GetRSTForLayer(TYRNLayer* layer) {
  FMFileManager* manager = FileManagerOf(this);
  if (!layer || !manager) return nullptr;
  const int fileId = manager->GetFileIdOfHandle(layer->GetFilePointer());
  const int segment = layer->GetIndex();
  // Looked up first so that a table the map already holds for this segment is reused and the
  // manager is not asked again.
  if (RSTAbstract* held = FindRSTByFileAndSegment(fileId, segment)) return held;
  RSTAbstract* shared = RSTMgr::GetIndirectRSTForFile(fileId, segment);
  if (!shared) return nullptr;
  // A surround's table stays with its surround, never in the map's table.
  if (shared->IsForSurround()) {
    shared->DestroyNow();
    return nullptr;
  }
  AddRST(shared);
  return shared;
}

// A positive segment means that one table; 0 or less means the tables of all the file's vector
// segments. Answers a table's unique id, not a slot index, or -1 when none was added.
int TYRNMap::AddRSTsOfFile(int32_t fileId, int segment) {
  FMFileManager* manager = FileManagerOf(this);
  if (fileId < 0 || !manager) return -1;
  if (segment > 0) {
    // Checked first so that no shared table is requested for a segment that has no stored style
    // table.
    if (!manager->GetRepTable(fileId, segment)) return -1;
    RSTAbstract* shared = RSTMgr::GetIndirectRSTForFile(fileId, segment);
    if (!shared) return -1;
    if (AddRST(shared) < 0) {
      shared->DestroyNow();
      return -1;
    }
    return shared->GetUniqueId();
  }
  int result = -1;
  // A file keeps its style tables in vector segments; there is no segment type of their own.
  XOMArray* segments = manager->GetLayers(fileId, GDB_SEG_VECTOR);
  if (!segments) return -1;
  for (int i = 0; i < segments->GetCount(); ++i) {
    auto* info = static_cast<FMLayerInfo*>((*segments)[i]);
    // A positive segment number takes the branch above, so the recursion goes one level deep.
    const int added = AddRSTsOfFile(fileId, info->GetLayerNumber());
    // Keeps the first id above 0. Answers of -1, 7 and 9 give 7; a 0 gives way to a later id, so 0
    // and 9 give 9. Segments without a table do not spoil the result.
    if (result < 0 || (result == 0 && added >= 0)) result = added;
  }
  delete segments;
  return result;
}

int TYRNMap::AddRSTsOfFileName(const char* name) {
  FMFileManager* manager = FileManagerOf(this);
  if (!manager || !name) return -1;
  int fileId = manager->FindFileIdByName(name);
  // Reached only when the file is not open yet, so an open file keeps its id and is not opened
  // twice.
  if (fileId == -1) fileId = manager->OpenFile(name, "r+");
  if (fileId == -1) return -1;
  return AddRSTsOfFile(fileId, -1);
}

void TYRNMap::RSTGoneCB(XOMEvent* event) {
  auto* map = static_cast<TYRNMap*>(event->GetTarget());
  auto* rst = static_cast<RSTAbstract*>(event->GetSource());
  // A deleted table is still whole, so it takes the full path: layers let go of it, listeners
  // hear, and it is destroyed.
  if (event->GetCode() == RSTDeletedEvent::Code) {
    map->RemoveRST(rst);
    return;
  }
  // The table is on its way out by itself: forget it without releasing it.
  for (int i = 0; i < map->rstSlotCount; ++i)
    if (map->rstSlots[i] == rst) {
      // DropRST would not do here, as it calls DestroyNow on a table already being destroyed.
      map->rstSlots[i] = nullptr;
      --map->rstLiveCount;
      UnwatchRST(map, rst);
      break;
    }
}

// Answers the new table's unique id, whereas AddRST answers a slot index. With symbols, the table
// is linked to the symbol files found under "etc", a missing one being skipped, and becomes a
// classification table with its own base name.
int TYRNMap::NewRST(int vector, int withSymbols, int userVisible) {
  RSTAbstract* rst = RSTMgr::GetIndirectRST(1, nullptr, 0);
  if (!rst) return -1;
  if (withSymbols)
    for (const char* file : {"terravane.sym", "hatches.sym"})
      if (char* path = IMPFindFile("etc", file)) {
        rst->LinkSymbolDataSet(path);
        std::free(path);
      }
  if (vector)
    rst->SetVectorRST();
  else
    rst->SetRasterRST();
  rst->SetUserVisible(userVisible);
  if (withSymbols) {
    MakeUniqueRSTName(rst, NLSLookup("@MAPNewGTDDsc:New GTD"));
    rst->SetClassificationRST();
  } else {
    MakeUniqueRSTName(rst, NLSLookup("@MAPNewRSTDsc:New RST"));
  }
  if (AddRST(rst) < 0) return -1;
  return rst->GetUniqueId();
}

// Leaves the table's own name out of the count, so that a table cannot clash with itself: the only
// "New RST" keeps that name instead of becoming "New RST(2)".
void TYRNMap::MakeUniqueRSTName(RSTAbstract* rst, const char* base) {
  if (!rst) return;
  if (!base) base = "@MAPNewRSTDsc:New RST";
  const std::string name = NumberedName(base, [this, rst](auto visit) {
    for (int i = 0; i < rstSlotCount; ++i)
      if (rstSlots[i] && rstSlots[i] != rst) visit(rstSlots[i]->GetName());
  });
  rst->SetName(name.c_str());
}

// --------------------------------------------------------- default table

int TYRNMap::SetDefaultRST(int32_t id, int announce) {
  // Answers id when it is already the default, and 0 after a change. Nothing is recorded or
  // announced in the first case.
  if (id == defaultRST) return id;
  // Records the old id, so it must come before defaultRST is overwritten.
  AddDelta(MAP_DELTA_DEFAULT_RST, new DeltaInteger(defaultRST));
  ForEachLayer(this, [announce](TYRNMapLayer* layer) {
    if (!TYRNMapLayer::IsVectorLayer(layer) || !gStyleSeams.usesDefaultRST || !gStyleSeams.usesDefaultRST(layer))
      return false;
    if (gStyleSeams.setUseDefaultRST) gStyleSeams.setUseDefaultRST(layer, 0);
    if (announce) layer->SendEvent(new LYRRSTChangedEvent(nullptr));
    return false;
  });
  defaultRST = id;
  if (announce) SendEvent(new MAPDefaultRSTChangedEvent(nullptr));
  MarkModified(0);
  return 0;
}

void TYRNMap::ApplyRST(RSTAbstract* rst, TYRNMapLayer* layer) {
  // A thematic layer takes the table directly, even a null one. For other layers a null table
  // means the map's default if the layer uses it; if not, null itself goes to the layer.
  if (!layer) return;
  if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer)) {
    thematic->SetRST(rst);
    return;
  }
  if (!rst && gStyleSeams.usesDefaultRST && gStyleSeams.usesDefaultRST(layer)) {
    // With no default set, the layer is left as it is instead of being handed null.
    if (defaultRST == -1) return;
    rst = FindRSTById(defaultRST);
  }
  if (gStyleSeams.setLayerRST) gStyleSeams.setLayerRST(layer, rst);
}

TYRNMapLayer* TYRNMap::SetThematicRST(RSTAbstract* rst, TYRNMapLayer* layer) {
  // Two cases: a thematic layer gets the new table, while a raster layer is replaced in its area
  // by a new thematic layer built on it. Any other layer gives null.
  if (!rst || !layer) return nullptr;
  if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer)) {
    TYRNMapLayer* from = thematic->GetSourceLayer();
    // The source layer's area is preferred, so that the thematic layer lands beside the image it
    // was made from; its own area serves when the source has none.
    TYRNMapArea* area = from && from->GetArea() ? from->GetArea() : thematic->GetArea();
    if (!thematic->GetParent() && area) {
      AddLayerToArea(thematic, area, 1);
      // The source can serve as the reference for the move only if it sits in this same area;
      // otherwise null is passed.
      area->MoveLayer(thematic, from && from->GetParent() == area ? from : nullptr, 1);
    }
    thematic->SetRST(rst);
    return thematic;
  }
  // Only an image can be shown by its classes; a vector layer stays as it is.
  if (!dynamic_cast<TYRNMapRasterLayer*>(layer)) return nullptr;
  auto* made = new TYRNMapThematicLayer(layer, rst);
  if (TYRNMapArea* area = layer->GetArea()) {
    // The new layer is added and moved while the old one is still in the area, because the move is
    // made relative to it. Only then is the old one removed.
    AddLayerToArea(made, area, 1);
    area->MoveLayer(made, layer, 1);
    RemoveLayersOfSource(layer->GetLayerId());
    // Kept out of the map rather than destroyed: the thematic layer turns
    // back into a layer of this one's kind, and destroys it when it goes.
    layer->ChangeParent(nullptr);
  }
  return made;
}

// The default table is saved by the file and segment that store it: only a
// table kept in a file can be found again when the project is read.
void TYRNMap::SerializeDefaultRST(PTNSubTree* tree) const {
  if (defaultRST == -1) return;
  // Tables that are not an RST, or a default id no longer held, give null here. Nothing is written
  // then, and RestoreDefaultRST leaves the default alone.
  const RST* rst = dynamic_cast<const RST*>(FindRSTById(defaultRST));
  if (!rst) return;
  tree->AddChild(new PTNInteger("DefRstFileId", rst->GetFileId()));
  tree->AddChild(new PTNInteger("DefRstSegId", rst->GetLayerNumber()));
}

void TYRNMap::RestoreDefaultRST(const PTNSubTree* tree) {
  // Both values are needed to name a table; with one absent the map keeps its present default.
  if (!tree->GetChild("DefRstFileId", "PTNInteger") || !tree->GetChild("DefRstSegId", "PTNInteger")) return;
  const int fileId = tree->GetChildAsInteger("DefRstFileId");
  const int segment = tree->GetChildAsInteger("DefRstSegId");
  FMFileManager* manager = FileManagerOf(this);
  TYRNFile* file = manager && fileId >= 0 ? manager->GetTYRNFile(fileId) : nullptr;
  // The stored segment may no longer exist in the file, so it is looked up before a table is
  // requested for it.
  if (!file || !file->GetLayerRef(GDB_SEG_VECTOR, segment)) return;
  RSTAbstract* rst = RSTMgr::GetIndirectRSTForFile(fileId, segment);
  if (!rst) return;
  if (AddRST(rst) < 0) {
    rst->DestroyNow();
    return;
  }
  // The file and segment pair is turned back into the id the table has in this session, which is
  // why the id itself is not saved.
  SetDefaultRST(rst->GetUniqueId(), 1);
}

// The base layer (description, visibility, priority, saving, undo state) and the map layer's common workings: its
// family, flags, ports, colour, saving, georeferencing, renderer, clipboard, undo and raster defaults.
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tkvviewlayer.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/chanpid.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "base/xom/rect.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/defaultcolour.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/layervisitor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/events.h"

namespace {

// Zero-initialised, so the hooks are null until TYRNSetMapLayerHooks fills them. Code here tests a
// hook before calling it.
TYRNMapLayerHooks gSeams{};
// Grows only; the next layer's number and id.
int32_t gLayerCounter = 1;

// Ports whose bindings the layer's kinds save themselves.
const char* const kUnsavedPorts[] = {"VectorObject", "RSTDirect", "ThematicObject"};

// Serialize and Deserialize both ask this, so a port skipped on writing is also skipped on
// reading. Case is ignored, and a port without a name counts as saved.
bool IsUnsavedPort(const TYRNObject* port) {
  const char* name = port->GetNameRef();
  if (!name) return false;
  for (const char* skip : kUnsavedPorts)
    if (strcasecmp(name, skip) == 0) return true;
  return false;
}

// Keeps null as null. The copies held by the layer are released with free.
char* CopyText(const char* text) { return text ? _HString(text) : nullptr; }

// The text lives in one static buffer that the next call overwrites, so a caller must not keep the
// pointer. Number 7 gives "Layer_7".
const char* LayerName(int32_t number) {
  static char name[32];
  snprintf(name, sizeof name, "Layer_%d", number);
  return name;
}

// Accepts null and children of other classes and answers null for both, so loops over mixed
// children need only one test.
TYRNMapLayerPort* AsPort(TYRNObject* child) {
  return child && child->IsA("TYRNMapLayerPort") ? static_cast<TYRNMapLayerPort*>(child) : nullptr;
}

// Calls fn for every port child in child order.
template <class F>
void ForEachPort(const TYRNMapLayer* layer, F&& fn) {
  // The count is read once before the loop, so fn must not add or remove children of the layer.
  const int count = layer->GetChildCount();
  for (int i = 0; i < count; ++i)
    if (TYRNMapLayerPort* port = AsPort(layer->GetChild(i))) fn(port);
}

// Null for an unbound port as well as for a bound object that is not a file layer, such as a
// lookup table.
TYRNLayer* BoundLayer(const TYRNMapLayerPort* port) {
  TYRNObject* object = port->GetObject();
  return object && object->IsA("TYRNLayer") ? static_cast<TYRNLayer*>(object) : nullptr;
}

// The callbacks below test the result, since an event may carry an object that is not a map layer.
TYRNMapLayer* AsMapLayer(XOMEvObject* object) { return dynamic_cast<TYRNMapLayer*>(object); }

// The port hooks the layer offers its ports; entries someone installed
// before (a test's double) are kept.
void PortChangedHook(TYRNObject* owner, TYRNMapLayerPort* port, TYRNObject* previous) {
  // Ports know their owner only as a plain object; an owner that is not a map layer is passed
  // over.
  if (TYRNMapLayer* layer = dynamic_cast<TYRNMapLayer*>(owner)) layer->PortChanged(port, previous);
}
void AddPortWatchHook(TYRNObject* owner, TYRNMapLayerPort* port, int* reference) {
  if (TYRNMapLayer* layer = dynamic_cast<TYRNMapLayer*>(owner)) layer->AddPortWatch(port, reference);
}
TYRNProject* ProjectHook(TYRNObject* owner) {
  TYRNMapLayer* layer = dynamic_cast<TYRNMapLayer*>(owner);
  return layer ? layer->GetProject() : nullptr;
}
// Needs both the installed hook and a layer that already sits in a map; otherwise there is no
// table to offer.
TYRNObject* MapRSTHook(TYRNObject* owner, TYRNObject* vectorLayer) {
  TYRNMapLayer* layer = dynamic_cast<TYRNMapLayer*>(owner);
  if (!layer || !gSeams.mapRSTForLayer || !layer->GetMap()) return nullptr;
  return gSeams.mapRSTForLayer(layer->GetMap(), vectorLayer);
}
void TransparencyHook(TYRNObject* owner, StringList ranges, int count, int flag) {
  if (TYRNMapLayer* layer = dynamic_cast<TYRNMapLayer*>(owner)) layer->SetTransparencyRanges(ranges, count, flag);
}

// Runs for each map layer constructed. It reads the current hooks, fills the empty entries and
// writes the set back, so a repeated run leaves filled entries alone.
void InstallPortHooks() {
  TYRNPortOwnerHooks hooks = TYRNGetPortOwnerHooks();
  if (!hooks.PortChanged) hooks.PortChanged = PortChangedHook;
  if (!hooks.AddPortWatch) hooks.AddPortWatch = AddPortWatchHook;
  if (!hooks.GetProject) hooks.GetProject = ProjectHook;
  if (!hooks.MapRSTForVectorLayer) hooks.MapRSTForVectorLayer = MapRSTHook;
  if (!hooks.SetTransparencyRanges) hooks.SetTransparencyRanges = TransparencyHook;
  TYRNSetPortOwnerHooks(&hooks);
}

// Changes the constructor has forwarded to the map at normal priority. The zoom scale change is
// registered apart from these because it goes at low priority.
const int kForwardedNormal[] = {LYRModifiedEvent::Code, LYRReadWriteChangedEvent::Code, LYRVisibleChangedEvent::Code,
                                LYRResamplingMethodChangedEvent::Code, VLYRColorChangedEvent::Code};

}  // namespace

// The struct is copied, so the caller's need not outlive the call. Null puts all hooks back to
// empty.
void TYRNSetMapLayerHooks(const TYRNMapLayerHooks* seams) { gSeams = seams ? *seams : TYRNMapLayerHooks{}; }

const TYRNMapLayerHooks& TYRNGetMapLayerHooks() { return gSeams; }

// ================================================================ base layer

TYRNBaseLayer::TYRNBaseLayer(TYRNObject* parent, const char* name, int priority, const char* text)
    : TYRNUndo(parent, name ? name : "NoNameLayer"),
      description(_HString(text)),
      priority(priority < 0 ? 0 : priority) {}

// The text was made by _HString in the constructor or in SetDescription and belongs to the layer.
TYRNBaseLayer::~TYRNBaseLayer() { free(description); }

void TYRNBaseLayer::SetDescription(const char* text) {
  // The same pointer must leave here: further down the old text is freed before the new one is
  // copied.
  if (text == description) return;
  // The comparison ignores case, so a text that differs only in case counts as unchanged and sends
  // no event.
  if (text && strcasecmp(text, description) == 0) return;
  free(description);
  description = _HString(text);
  MarkProjectModified();
  SendEvent(new JDescriptionChangedEvent(this));
}

// Compares with the stored flag rather than with IsUserVisible, whose answer debug mode can
// change.
void TYRNBaseLayer::SetUserVisible(int on) {
  if (on == userVisible) return;
  userVisible = on;
  SendEvent(new LYRVisibleChangedEvent(this));
}

// Debug mode shows hidden layers too, without touching the stored flag.
int TYRNBaseLayer::IsUserVisible() const { return userVisible ? 1 : (GetDebugMode() ? 1 : 0); }

// The base accepts a value without storing it. Map layers override this with a range check, and
// Deserialize reaches that version through the virtual call.
int TYRNBaseLayer::SetPriority(int, int) { return 1; }

int TYRNBaseLayer::Serialize(PTNSubTree* tree) const {
  // Having no tree to write to counts as success here, while Deserialize treats a missing tree as
  // a failure.
  if (!tree) return 1;
  tree->AddChild(new PTNString("Description", description));
  tree->AddChild(new PTNInteger("Priority", priority));
  return 1;
}

// An entry missing from the tree leaves the present value alone. Apart from a missing tree, only a
// refused priority makes this fail.
int TYRNBaseLayer::Deserialize(const PTNSubTree* tree) {
  if (!tree) {
    Debug("In TYRNBaseLayer::Deserialize NO TREE\n");
    return 0;
  }
  if (tree->GetChild("Description", "PTNString")) SetDescription(tree->GetChildAsString("Description"));
  if (tree->GetChild("Priority", "PTNInteger") && !SetPriority(tree->GetChildAsInteger("Priority"), 1)) return 0;
  Debug("In TYRNBaseLayer::Deserialize return TRUE\n");
  return 1;
}

// The state is a plain tree here, and DestroyState deletes it as one. A class that saves another
// kind of state must override both together, as the map layer does.
void* TYRNBaseLayer::SaveState() { return SerializeTree(); }

void TYRNBaseLayer::DestroyState(void* state, int) { delete static_cast<PTNSubTree*>(state); }

void* TYRNBaseLayer::RestoreState(void* state, int, int keepCurrent) {
  // The present state has to be saved before the tree is applied, since Deserialize overwrites it.
  void* fresh = keepCurrent ? SaveState() : nullptr;
  auto* tree = static_cast<PTNSubTree*>(state);
  if (tree) {
    auto* info = dynamic_cast<PTNSubTree*>(tree->GetChild("InstanceInfo", "PTNSubTree"));
    // The call is virtual, so the most derived class reads its own entries and then passes the
    // tree down to its bases.
    if (info) Deserialize(info);
  }
  SendEvent(new JUndoChangedEvent(this));
  return fresh;
}

// ================================================================= map layer

TYRNMapLayer::TYRNMapLayer(TYRNObject* parent) : TYRNBaseLayer(parent, LayerName(gLayerCounter), 0, "") {
  // The base layer names no class of its own; it is registered here so
  // that map layers still answer to the classes above it (undo, clipboard).
  mcRegisterTYRNClass("TYRNBaseLayer", "TYRNUndo", nullptr);
  mcRegisterTYRNClass("TYRNMapLayer", "TYRNBaseLayer", nullptr);
  InstallPortHooks();
  // The constructor's name argument used the same counter value, so default name and id agree: a
  // counter of 5 gives "Layer_5" and id 5, and leaves 6 for the next layer.
  layerId = gLayerCounter++;
  EnableUndo(1);
  // The layer is source and target at once, which lets DestroyRespond remove these callbacks by
  // naming itself as the target.
  for (int code : kForwardedNormal) AddCallback(code, ForwardChangeCB, EvNormal, this, nullptr);
  AddCallback(LYRZoomScaledChangedEvent::Code, ForwardChangeCB, EvLow, this, nullptr);
}

TYRNMapLayer::~TYRNMapLayer() {
  // The undo stack is emptied here because after this destructor a virtual DestroyState call
  // reaches the base version, which would delete a LayerUndoState as a tree.
  CleanupUndoStack();
  DropDefaultColour();
  if (georefCache) georefCache->DestroyNow();
  free(rendererClassName);
  free(metaLayerName);
  free(slotName);
}

// CreateRenderer looks this name up in the registry. The old text is freed before the copy is
// made, so name must not point to the layer's own text.
void TYRNMapLayer::SetRendererClassName(const char* name) {
  free(rendererClassName);
  rendererClassName = CopyText(name);
}

// ---------------------------------------------------------------- family

TYRNMapArea* TYRNMapLayer::GetArea() const { return dynamic_cast<TYRNMapArea*>(GetParent()); }

// Expects the fixed order map, area, layer: the map is the grandparent. A layer without an area,
// or under some other parent, has no map.
TYRNMap* TYRNMapLayer::GetMap() const {
  TYRNObject* area = GetParent();
  return area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
}

// Climbs all the way up, so unlike GetMap it does not depend on how many levels lie between layer
// and project.
TYRNProject* TYRNMapLayer::GetProject() const {
  for (TYRNObject* up = GetParent(); up; up = up->GetParent())
    if (auto* project = dynamic_cast<TYRNProject*>(up)) return project;
  return nullptr;
}

// A layer outside a project marks nothing, so setters may call this before the layer has been
// placed.
void TYRNMapLayer::MarkProjectModified() {
  if (TYRNProject* project = GetProject()) SetModifiedAndNotify(project, 1);
}

int TYRNMapLayer::IsVectorLayer(const TYRNObject* object) { return object && object->IsA("TYRNMapVectorLayer"); }

int TYRNMapLayer::IsImageLayer(const TYRNObject* object) {
  // The names are separated by bars. Deserialize uses this test to decide which layers may be
  // given channel ids, so an image class left out of the list gets none there.
  return object && object->IsAmong(
                       "TYRNMapRGBLayer|TYRNMapPCTLayer|TYRNMapBitmapLayer|TYRNMapThematicLayer|"
                       "TYRNMapClipBitmapLayer");
}

int TYRNMapLayer::IsMetaLayer(const TYRNObject* object) { return object && object->IsA("TYRNMetaLayer"); }

// ----------------------------------------------------------------- flags

void TYRNMapLayer::SetWritable(int on) {
  // Any nonzero value counts as on, and setting the present value again ends here without events.
  if ((on != 0) == IsWritable()) return;
  // The flags share one integer: 1 is writable, 2 displayable, 4 in memory. Flags of 3 with
  // writable turned off become 2, and the other bits stay.
  flags = on ? (flags | 1) : (flags & ~1);
  MarkProjectModified();
  SendEvent(new LYRReadWriteChangedEvent(this));
  SendEvent(new LYRPropertiesChangedEvent(this));
}

// Sends the visibility event as well as the properties event. Only the first is among the
// forwarded changes, so it is the one that tells the map.
void TYRNMapLayer::SetDisplayable(int on) {
  if ((on != 0) == IsDisplayable()) return;
  flags = on ? (flags | 2) : (flags & ~2);
  MarkProjectModified();
  SendEvent(new LYRPropertiesChangedEvent(this));
  SendEvent(new LYRVisibleChangedEvent(this));
}

// This flag has wider effects: IsModified then answers 1, PreCopy takes another reference to
// hidden files, and DestroyRespond closes them.
void TYRNMapLayer::SetInMemory(int on) {
  if ((on != 0) == IsInMemory()) return;
  flags = on ? (flags | 4) : (flags & ~4);
  MarkProjectModified();
  SendEvent(new LYRPropertiesChangedEvent(this));
}

void TYRNMapLayer::SetDisplayWithinZoomScale(int on) {
  // There is no test for an unchanged value, so each call sends the event, which is forwarded to
  // the map at low priority.
  displayWithinZoomScale = on;
  SendEvent(new LYRZoomScaledChangedEvent(this));
}

int TYRNMapLayer::SetPriority(int value, int notify) {
  // Both ends are allowed: 0 and 32000 are accepted, -1 and 32001 are refused with nothing
  // changed. The 0 returned makes the base Deserialize fail.
  if (value > 32000 || value < 0) return 0;
  if (value == GetPriority()) return 1;
  StorePriority(value);
  MarkProjectModified();
  // Comes after the value is stored, so the meta layer sees the new priority. This happens even
  // when notify is 0, which holds back only the priority event.
  if (metaLayerName && gSeams.updateMetaLayerPriority)
    if (TYRNObject* meta = GetMetaLayer()) gSeams.updateMetaLayerPriority(meta, GetArea());
  if (notify) SendEvent(new JPriorityChangedEvent(this));
  return 1;
}

// Wraps a change of the layer in one map event that carries the original event, the area and the
// layer. A layer not yet in an area and a map has nobody to tell, and the change ends here.
void TYRNMapLayer::ForwardChangeCB(XOMEvent* event) {
  TYRNMapLayer* layer = AsMapLayer(event->GetTarget());
  if (!layer) return;
  TYRNMapArea* area = layer->GetArea();
  TYRNMap* map = layer->GetMap();
  if (!area || !map) return;
  // Drops what the layer still has waiting for this same callback, so a run of quick changes
  // reaches the map once.
  DestroyMatchingEvents(EvAny, -1, layer, layer, ForwardChangeCB, nullptr);
  layer->DebugOver(1, "Event = %s\n", event->GetClassName());
  map->SendEvent(new JMapChangedEvent(map, event, area, layer));
}

// ----------------------------------------------------------------- ports

TYRNMapLayerPort* TYRNMapLayer::FindPort(const char* name) const { return AsPort(GetNamedChild(name)); }

// Lists the ports in the fixed order below, not in child order. The caller deletes the array; the
// ports in it stay with the layer.
XOMArray* TYRNMapLayer::GetSourcePorts() const {
  auto* ports = new XOMArray();
  static const char* const kOrder[] = {"Vector", "RedImage", "GreenImage", "BlueImage", "PCTImage", "BitmapImage"};
  const TYRNPortOwnerHooks& hooks = TYRNGetPortOwnerHooks();
  // A kind of 1 keeps only the red port of the three colour ports. Without the hook all three are
  // listed.
  const int grey = hooks.RGBKind && hooks.RGBKind(const_cast<TYRNMapLayer*>(this)) == 1;
  for (const char* name : kOrder) {
    if (grey && (strcmp(name, "GreenImage") == 0 || strcmp(name, "BlueImage") == 0)) continue;
    if (TYRNMapLayerPort* port = FindPort(name)) ports->Add(port);
  }
  return ports;
}

// Unbound ports are left out, so positions need not match those of GetSourcePorts, and an object
// bound to two ports appears twice. The caller deletes the array but not the objects.
XOMArray* TYRNMapLayer::GetSourceLayers() const {
  XOMArray* ports = GetSourcePorts();
  auto* layers = new XOMArray();
  for (int i = 0; i < ports->GetCount(); ++i)
    if (TYRNObject* object = static_cast<TYRNMapLayerPort*>((*ports)[i])->GetObject()) layers->Add(object);
  delete ports;
  return layers;
}

int TYRNMapLayer::GetFileId() const {
  static const char* const kOrder[] = {"Vector", "RedImage", "PCTImage", "BitmapImage"};
  // The first port that exists decides, even when its own id is -1. Green and blue are not asked,
  // so a layer drawn from several files answers with the red one's file.
  for (const char* name : kOrder)
    if (TYRNMapLayerPort* port = FindPort(name)) return port->GetFileId();
  return -1;
}

int TYRNMapLayer::HasLockedSource() const {
  XOMArray* layers = GetSourceLayers();
  int locked = 0;
  for (int i = 0; i < layers->GetCount() && !locked; ++i) {
    auto* object = static_cast<TYRNObject*>((*layers)[i]);
    // Bound objects that are not file layers cannot lock the layer.
    if (object->IsA("TYRNLayer") && !static_cast<TYRNLayer*>(object)->IsEditable()) locked = 1;
  }
  delete layers;
  return locked;
}

int TYRNMapLayer::AllRequiredPortsBound() const {
  // Starts as bound, so a layer with no required ports passes. Unbound optional ports do not
  // count.
  int bound = 1;
  ForEachPort(this, [&](TYRNMapLayerPort* port) {
    if (port->IsRequired() && !port->GetObject()) bound = 0;
  });
  return bound;
}

const char* TYRNMapLayer::GetPortLayerDescription(const char* portName) const {
  TYRNMapLayerPort* port = FindPort(portName);
  FMFileManager* manager = GetProjectFileManager();
  // The index is tested apart from the file id, because a port can have a file without naming a
  // layer in it.
  if (!port || !manager || port->GetFileId() == -1 || port->GetLayerIndex() < 0) return nullptr;
  FMGDBFile* entry = manager->GetEntry(port->GetFileId());
  FMLayerInfo* info = entry ? entry->FindLayerInfo(port->GetLayerType(), port->GetLayerIndex()) : nullptr;
  return info ? info->GetFullDescription() : nullptr;
}

// The port is the callback's target and the counter its user data. RemovePortWatch must be given
// the same pair to find it again.
void TYRNMapLayer::AddPortWatch(TYRNMapLayerPort* port, int* reference) {
  AddCallback(WObjectDestroyEvent::Code, ObjectDestroyedCB, EvImmediate, port, reference);
}

void TYRNMapLayer::RemovePortWatch(TYRNMapLayerPort* port, int* reference) {
  RemoveCallback(WObjectDestroyEvent::Code, ObjectDestroyedCB, EvAny, port, reference);
  // The counter belongs to the port; clearing it tells the port that its watch is gone.
  if (reference && *reference) *reference = 0;
}

void TYRNMapLayer::ObjectDestroyedCB(XOMEvent* event) {
  // The callback sits on the layer and targets the port, so here the layer is the event's source.
  // In the callbacks below that watch files, tables and colours it is the target.
  TYRNMapLayer* layer = AsMapLayer(event->GetSource());
  auto* port = dynamic_cast<TYRNMapLayerPort*>(event->GetTarget());
  if (layer && port) layer->ObjectDestroyed(port, static_cast<int*>(event->GetUserData()));
}

void TYRNMapLayer::ObjectDestroyed(TYRNMapLayerPort* port, int* reference) { RemovePortWatch(port, reference); }

void TYRNMapLayer::PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) {
  MarkProjectModified();
  TYRNObject* now = port ? port->GetObject() : nullptr;
  // The old file is let go before the new one is watched. When both channels lie in one file, as
  // when a port moves from channel 1 to channel 2, the other order would remove the callback just
  // added.
  if (previous && previous->IsA("TYRNLayer"))
    if (TYRNFile* file = static_cast<TYRNLayer*>(previous)->GetTYRNFile())
      file->RemoveCallback(JGeorefChangedEvent::Code, GeorefChangedCB, EvAny, this, nullptr);
  if (now && now->IsA("TYRNLayer"))
    if (TYRNFile* file = static_cast<TYRNLayer*>(now)->GetTYRNFile())
      file->AddCallback(JGeorefChangedEvent::Code, GeorefChangedCB, EvImmediate, this, nullptr);
  // A table two levels below the layer belongs to one of its ports, so its edits are edits of this
  // project. Tables owned elsewhere are not watched.
  if (now && now->GetParent() && now->GetParent()->GetParent() == this) {
    if (now->IsA("TYRNLUT")) now->AddCallback(JLUTChangedEvent::Code, TableChangedCB, EvImmediate, this, nullptr);
    if (now->IsA("TYRNPCT")) now->AddCallback(JPCTChangedEvent::Code, TableChangedCB, EvImmediate, this, nullptr);
  }
}

void TYRNMapLayer::GeorefChangedCB(XOMEvent* event) {
  // Passes 1 so that the map hears of it once the new georeferencing has been read.
  if (TYRNMapLayer* layer = AsMapLayer(event->GetTarget())) layer->ResetGeorefRef(1);
}

void TYRNMapLayer::TableChangedCB(XOMEvent* event) {
  TYRNMapLayer* layer = AsMapLayer(event->GetTarget());
  auto* table = dynamic_cast<TYRNObject*>(event->GetSource());
  // Ownership is tested again because the table may have moved to another parent since the
  // callback was added.
  if (layer && table && table->GetParent() && table->GetParent()->GetParent() == layer) layer->MarkProjectModified();
}

// ------------------------------------------------------------ meta layers

void TYRNMapLayer::SetMetaLayerName(const char* name, const char* slot) {
  free(metaLayerName);
  free(slotName);
  metaLayerName = CopyText(name);
  slotName = CopyText(slot);
}

TYRNObject* TYRNMapLayer::GetMetaLayer() const {
  TYRNMapArea* area = GetArea();
  if (!area || !metaLayerName) return nullptr;
  for (int i = 0; i < area->GetChildCount(); ++i) {
    TYRNObject* child = area->GetChild(i);
    // Membership is kept by name and looked up afresh, so a meta layer that was removed or renamed
    // gives null, and the layer can be cut and copied again.
    if (child->IsA("TYRNMetaLayer") && child->GetNameRef() && strcasecmp(child->GetNameRef(), metaLayerName) == 0)
      return child;
  }
  return nullptr;
}

void TYRNMapLayer::LeaveMetaLayer() {
  if (!GetArea() || !metaLayerName) return;
  // Must come before the names are cleared, since the lookup needs them. When no such meta layer
  // is found the names are kept.
  TYRNObject* meta = GetMetaLayer();
  if (!meta) return;
  if (gSeams.leaveMetaLayer) gSeams.leaveMetaLayer(meta, GetDescription());
  SetMetaLayerName(nullptr, nullptr);
}

// ------------------------------------------------------------ colour

TYRNColor* TYRNMapLayer::GetColor() const { return defaultColour ? defaultColour->GetColour() : nullptr; }

void TYRNMapLayer::WatchDefaultColour() {
  // Removing first leaves one callback however often this runs. The caller must have set
  // defaultColour, which is used here without a test.
  defaultColour->RemoveCallback(WObjectDestroyEvent::Code, DefaultColourDestroyedCB, EvAny, this, nullptr);
  defaultColour->AddCallback(WObjectDestroyEvent::Code, DefaultColourDestroyedCB, EvImmediate, this, nullptr);
}

// Runs after the colour object has been created or changed. The layer's event is one of the
// forwarded changes, so notifyLayer also decides whether the map hears of it.
void TYRNMapLayer::NotifyColour(int notifyProject, int notifyLayer) {
  WatchDefaultColour();
  if (notifyProject)
    if (TYRNProject* project = GetProject()) project->SendEvent(new WUXValueChangedEvent(project));
  if (notifyLayer) SendEvent(new VLYRColorChangedEvent(this));
}

void TYRNMapLayer::SetColor(const TYRNColor* colour, int notifyProject, int notifyLayer) {
  if (!colour) return;
  TYRNColor* current = GetColor();
  // An equal colour returns before any event, so setting the same colour twice notifies once.
  if (current && current->IsEqual(colour)) return;
  // An existing colour object is changed in place; a new one is made only when the layer has none.
  if (!defaultColour)
    defaultColour = new TYRNDefaultColour(colour);
  else
    defaultColour->SetCustomColour(colour);
  NotifyColour(notifyProject, notifyLayer);
}

void TYRNMapLayer::SetColorPoolIndex(int index, int notifyProject, int notifyLayer) {
  // Compares the pool index and not the colour.
  if (defaultColour && defaultColour->GetPoolIndex() == index) return;
  if (!defaultColour)
    defaultColour = new TYRNDefaultColour(index);
  else
    defaultColour->SetColourOrIndex(nullptr, index);
  NotifyColour(notifyProject, notifyLayer);
}

void TYRNMapLayer::DefaultColourDestroyedCB(XOMEvent* event) {
  TYRNMapLayer* layer = AsMapLayer(event->GetTarget());
  // Only the object held now clears the pointer; the end of an earlier one must not drop its
  // successor.
  if (layer && layer->defaultColour == event->GetSource()) layer->defaultColour = nullptr;
}

void TYRNMapLayer::DropDefaultColour() {
  if (!defaultColour) return;
  TYRNDefaultColour* colour = defaultColour;
  // The pointer is cleared and the callback removed before the object goes, so its destroy event
  // does not come back into the layer.
  defaultColour = nullptr;
  colour->RemoveCallback(WObjectDestroyEvent::Code, DefaultColourDestroyedCB, EvAny, this, nullptr);
  colour->DestroyNow();
}

// ------------------------------------------------------------ saving

int TYRNMapLayer::Serialize(PTNSubTree* tree) const {
  DebugOver(1, "<%s::Serialize> called\n", GetClassName());
  if (!tree) return 1;
  FMFileManager* manager = GetProjectFileManager();
  FMGDBFile* entry = manager && GetFileId() != -1 ? manager->GetEntry(GetFileId()) : nullptr;
  // Written only when the file entry has access mode 2. Without the entry, Deserialize leaves the
  // writable flag as it finds it.
  if (entry && entry->GetAccessMode() == 2) tree->AddChild(new PTNInteger("Editable", IsWritable()));
  tree->AddChild(new PTNInteger("Displayable", IsDisplayable()));
  tree->AddChild(new PTNInteger("UserVisible", IsUserVisible()));
  // The spelling of this key is part of the saved form. Deserialize looks for the same letters, so
  // changing it would make existing projects lose the setting.
  tree->AddChild(new PTNInteger("DispalywithinZoomScale", displayWithinZoomScale));
  tree->AddChild(new PTNDouble("MinimumZoomScale", minimumZoomScale));
  tree->AddChild(new PTNDouble("MaximumZoomScale", maximumZoomScale));
  if (defaultColour) defaultColour->Serialize(tree);
  if (metaLayerName) tree->AddChild(new PTNString("MetaLayer", metaLayerName));
  if (slotName) tree->AddChild(new PTNString("Slot", slotName));
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNMapLayerPort* port = AsPort(GetChild(i));
    // One port that cannot be saved ends the whole write with 0, before the base adds description
    // and priority.
    if (port && !IsUnsavedPort(port) && !port->SerializeBinding(tree)) return 0;
  }
  return TYRNBaseLayer::Serialize(tree);
}

namespace {

// Trees written before channels had persistent ids lack "LayerPID" in the
// subtree of an image port.
bool PortTreeLacksPID(const PTNSubTree* tree, const char* port) {
  auto* sub = dynamic_cast<const PTNSubTree*>(tree->GetChild(port, "PTNSubTree"));
  // A port with no subtree at all does not count as lacking an id; only one that was saved without
  // it does.
  return sub && !sub->GetChild("LayerPID");
}

}  // namespace

int TYRNMapLayer::Deserialize(const PTNSubTree* tree) {
  DebugOver(1, "<%s::Deserialize> called\n", GetClassName());
  if (!tree) return 0;
  IMPFatalScope fatal(0);
  int result = 1;
  // Collects the ports' problems; posted only when there are some.
  auto* message = new TYRNMessage(GetMessageCentre(), nullptr);
  // These values go through the setters, so a value that differs marks the project and sends
  // events as a change by the user would. Missing entries keep the present value.
  if (tree->GetChild("Editable", "PTNInteger")) SetWritable(tree->GetChildAsInteger("Editable"));
  if (tree->GetChild("Displayable", "PTNInteger")) SetDisplayable(tree->GetChildAsInteger("Displayable"));
  if (tree->GetChild("UserVisible", "PTNInteger")) SetUserVisible(tree->GetChildAsInteger("UserVisible"));
  if (tree->GetChild("DispalywithinZoomScale", "PTNInteger"))
    SetDisplayWithinZoomScale(tree->GetChildAsInteger("DispalywithinZoomScale"));
  if (tree->GetChild("MinimumZoomScale", "PTNDouble")) minimumZoomScale = tree->GetChildAsDouble("MinimumZoomScale");
  if (tree->GetChild("MaximumZoomScale", "PTNDouble")) maximumZoomScale = tree->GetChildAsDouble("MaximumZoomScale");
  if (tree->GetChild("MetaLayer", "PTNString") || tree->GetChild("Slot", "PTNString"))
    SetMetaLayerName(tree->GetChild("MetaLayer", "PTNString") ? tree->GetChildAsString("MetaLayer") : metaLayerName,
                     tree->GetChild("Slot", "PTNString") ? tree->GetChildAsString("Slot") : slotName);

  // Dropped before looking at the tree, so a layer saved without a colour ends up without one.
  DropDefaultColour();
  // A layer saved without a default colour wrote neither form.
  if (tree->GetChild("ColorPoolIndex") || tree->GetChild("ColorSpace")) {
    defaultColour = new TYRNDefaultColour(tree);
    WatchDefaultColour();
    if (TYRNColor* colour = defaultColour->GetColour()) {
      auto* copy = new TYRNColor(nullptr, "_ColorTemp", colour);
      // The colour is already in place, so the map layer's own SetColor finds it equal and
      // returns. The call serves overrides such as the bitmap layer's, which also copies the
      // colour into its bound object.
      SetColor(copy, 1, 1);
      copy->DestroyNow();
    }
  }

  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNMapLayerPort* port = AsPort(GetChild(i));
    if (!port || IsUnsavedPort(port)) continue;
    // A failing port does not end the loop, so the message gathers the problems of all ports and
    // the result is 0 if one of them failed.
    if (!port->RestoreBinding(const_cast<PTNSubTree*>(tree), message)) result = 0;
  }

  // Has to follow the port loop, because AssignChannelIds works on the channels bound there.
  if (IsWritable() && IsImageLayer(this)) {
    static const char* const kImagePorts[] = {"PCTImage", "BitmapImage", "RedImage", "GreenImage", "BlueImage"};
    bool lacks = false;
    for (const char* name : kImagePorts) lacks = lacks || PortTreeLacksPID(tree, name);
    if (lacks) AssignChannelIds();
  }

  // The layer is not added to the map here; that waits for the create-complete event, which
  // CompleteCreateCB answers.
  AddCallback(JCreateCompleteEvent::Code, CompleteCreateCB, EvImmediate, this, nullptr);
  // Runs before the message is finished, since its heading quotes the description restored here. A
  // failure is noted but does not skip that step.
  if (!TYRNBaseLayer::Deserialize(tree)) result = 0;

  if (message) {
    if (message->IsEmpty())
      message->DestroyNow();
    else
      message->SetDetailF("@LayerProbHeading:There was a problem with the %s \"%s\".", GetTypeDescription(),
                          GetDescription());
  }
  return result;
}

void TYRNMapLayer::CompleteCreateCB(XOMEvent* event) {
  TYRNMapLayer* layer = AsMapLayer(event->GetSource());
  if (!layer) return;
  layer->DebugOver(1, "<TYRNMapLayer::CompleteCreateCB()>\n");
  // A layer whose ports gave no file, or that is not in a map, is left out.
  if (layer->GetFileId() != -1 && layer->GetMap() && gSeams.addLayerToMap)
    gSeams.addLayerToMap(layer->GetMap(), layer, layer->GetArea());
}

// Binds the restored pixel operators to the port. With both on a raster layer, the no-data
// operator is bound and the blend operator chained behind it; a blend operator alone is bound
// directly. A no-data operator on a layer of another kind leaves the port as it is.
void TYRNMapLayer::PostDeserializeChildren(const PTNSubTree*) {
  TYRNMapLayerPort* port = FindPort("PixelOperator");
  if (!port) return;
  TYRNObject* noData = GetNamedChild("VIEW_NO_DATA_PIXEL");
  TYRNObject* blend = GetNamedChild("BLEND_PIXEL");
  if (noData && IsA("TYRNMapRasterLayer")) {
    if (gSeams.showNoDataPixels) gSeams.showNoDataPixels(this);
    if (gSeams.chainPixelOperator) gSeams.chainPixelOperator(noData, blend);
    port->SetObject(noData);
  } else if (!noData && blend) {
    port->SetObject(blend);
  }
}

void TYRNMapLayer::AssignChannelIds() {
  static const char* const kImagePorts[] = {"RedImage", "GreenImage", "BlueImage", "PCTImage", "BitmapImage"};
  FMFileManager* manager = GetProjectFileManager();
  for (const char* name : kImagePorts) {
    TYRNMapLayerPort* port = FindPort(name);
    TYRNLayer* bound = port ? BoundLayer(port) : nullptr;
    // An unbound port or a negative index names no channel that could take an id.
    if (!bound || port->GetLayerIndex() < 0) continue;
    // Only the id is written, and never into a file the user opened
    // read-only; other unsaved edits of the channel stay pending.
    FMGDBFile* entry = manager && port->GetFileId() != -1 ? manager->GetEntry(port->GetFileId()) : nullptr;
    if (!entry || entry->GetAccessMode() != 2 || !bound->GetFilePointer()) continue;
    uint32_t pid = 0;
    // The new id is written to the file; the copy returned in pid is not used here.
    GDBAutoSetChanPID(bound->GetFilePointer(), port->GetLayerIndex(), &pid);
  }
}

// ------------------------------------------------------- georeferencing

TYRNGeoref* TYRNMapLayer::GetGeorefRef() {
  // The first raster source decides; a layer without one answers null. The result stays the
  // layer's own, and a caller must not destroy it or keep it past a ResetGeorefRef.
  XOMArray* sources = GetSourceLayers();
  TYRNLayer* raster = nullptr;
  for (int i = 0; i < sources->GetCount() && !raster; ++i) {
    auto* object = static_cast<TYRNObject*>((*sources)[i]);
    if (object->IsA("TYRNRasterLayer")) raster = static_cast<TYRNLayer*>(object);
  }
  delete sources;
  // The cached answer holds only while a raster is bound. Without one the code runs on with a null
  // result, and the stale cache is destroyed below.
  if (raster && georefCache) return georefCache;
  TYRNGeoref* result = nullptr;
  if (raster && raster->GetTYRNFile()) {
    result = new TYRNGeoref(nullptr, "DefaultRegion");
    raster->GetTYRNFile()->GetGeorefRef(result);
    ProjInfo_t projection;
    result->GetProjectionRef(&projection);
    // Only a record that holds one of the two parameter forms is brought
    // to the form the areas compare.
    if (projection.flags == 1 || projection.flags == 2) {
      NormalizeProjection(&projection);
      result->SetProjection(&projection);
    }
  }
  if (georefCache && georefCache != result) georefCache->DestroyNow();
  georefCache = result;
  return georefCache;
}

// Destroys the cached object, so pointers handed out earlier by GetGeorefRef end here. The new one
// is read at once, before the map is told.
void TYRNMapLayer::ResetGeorefRef(int notify) {
  if (georefCache) georefCache->DestroyNow();
  georefCache = nullptr;
  GetGeorefRef();
  if (TYRNMap* map = GetMap())
    if (notify) map->SendEvent(new JMapChangedEvent(map, nullptr, GetArea(), this));
}

namespace {

// Whether two georeferencings share one projection, asked afresh each time:
// a remembered answer keyed by the objects could outlive them when a
// georeferencing is replaced at the same address.
bool ProjectionsAgree(const TYRNGeoref* a, const TYRNGeoref* b) {
  return ProjCompatible(a->GetProjectionRef(), b->GetProjectionRef()) != 0;
}

}  // namespace

// Goes from the layer's georeferencing to the area's and from there to paper. It answers 0 without
// writing the outputs when either georeferencing is missing or the reprojection fails.
int TYRNMapLayer::GeorefPointToArea(double x, double y, double* paperX, double* paperY) {
  TYRNMapArea* area = GetArea();
  TYRNGeoref* own = area ? GetGeorefRef() : nullptr;
  TYRNGeoref* target = area ? area->GetGeorefRef() : nullptr;
  if (!own || !target) return 0;
  // These start as the input because the reprojection is skipped when the projections agree.
  double ax = x;
  double ay = y;
  if (!ProjectionsAgree(own, target) && !own->GeorefToGeoref(x, y, target, &ax, &ay)) return 0;
  return area->GeorefToPaper(ax, ay, paperX, paperY);
}

// The way back from GeorefPointToArea: paper to the area's georeferencing first, then to the
// layer's.
int TYRNMapLayer::PaperToLayerGeoref(double paperX, double paperY, double* x, double* y) {
  TYRNMapArea* area = GetArea();
  TYRNGeoref* own = area ? GetGeorefRef() : nullptr;
  TYRNGeoref* source = area ? area->GetGeorefRef() : nullptr;
  if (!own || !source) return 0;
  double ax = 0.0;
  double ay = 0.0;
  const int inside = area->PaperToGeoref(paperX, paperY, &ax, &ay);
  *x = ax;
  *y = ay;
  // With agreeing projections the answer is what PaperToGeoref returned; otherwise it is the
  // result of the reprojection, and the first answer is not passed on.
  if (ProjectionsAgree(own, source)) return inside;
  return source->GeorefToGeoref(ax, ay, own, x, y);
}

void TYRNMapLayer::PaperDistanceToLayer(double* length) {
  if (!GetArea() || !length) return;
  // The start values leave the length unchanged when a conversion gives up early: x1 - x0 is then
  // *length - 0.
  double x0 = 0.0, y0 = 0.0, x1 = *length, y1 = 0.0;
  PaperToLayerGeoref(0.0, 0.0, &x0, &y0);
  // Measures along the paper's x axis from its origin and takes only the difference in x. A length
  // of 10 whose ends convert to 500000 and 500300 becomes 300.
  PaperToLayerGeoref(*length, 0.0, &x1, &y1);
  *length = std::fabs(x1 - x0);
}

// Fills four doubles: low x, low y, high x, high y. Without an area they are zero; without a
// georeferencing, or when reprojection fails, they are the whole paper.
void TYRNMapLayer::GetExtentsInArea(double* rect) {
  rect[0] = rect[1] = rect[2] = rect[3] = 0.0;
  TYRNMapArea* area = GetArea();
  if (!area) return;
  const ANCRect paper = area->GetPaperRect();
  rect[0] = paper.x0;
  rect[1] = paper.y0;
  rect[2] = paper.x1;
  rect[3] = paper.y1;
  TYRNGeoref* own = GetGeorefRef();
  TYRNGeoref* target = area->GetGeorefRef();
  if (!own || !target) return;
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  own->GetExtents(&minX, &minY, &maxX, &maxY);
  // Read in pairs, xs and ys give the four corners. Two opposite ones would not do, because a
  // reprojection can tilt the rectangle.
  double xs[4] = {minX, maxX, minX, maxX};
  double ys[4] = {minY, minY, maxY, maxY};
  if (!ProjectionsAgree(own, target) && !own->GeorefToGeoref(target, xs, ys, 4)) return;
  // Infinite start values make the first corner replace them, and fmin and fmax make the order of
  // the corners irrelevant.
  double lo[2] = {HUGE_VAL, HUGE_VAL};
  double hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (int i = 0; i < 4; ++i) {
    double px = 0.0, py = 0.0;
    area->GeorefToPaper(xs[i], ys[i], &px, &py);
    lo[0] = std::fmin(lo[0], px);
    lo[1] = std::fmin(lo[1], py);
    hi[0] = std::fmax(hi[0], px);
    hi[1] = std::fmax(hi[1], py);
  }
  // Clips the corners' bounds to the paper. A layer that lies beside it gives low above high:
  // paper from 0 to 200 and a layer from 250 to 300 give 250 and 200, which a caller must take as
  // empty.
  rect[0] = std::fmax(rect[0], lo[0]);
  rect[1] = std::fmax(rect[1], lo[1]);
  rect[2] = std::fmin(rect[2], hi[0]);
  rect[3] = std::fmin(rect[3], hi[1]);
}

// ------------------------------------------------------------ rendering

TYRNRenderer* TYRNMapLayer::CreateRenderer(TYRNTKVViewLayer* view) {
  TYRNCreateFunc create = rendererClassName ? GetTYRNRegistry()->GetCreateFunc(rendererClassName) : nullptr;
  // Covers both a layer with no renderer class set and a class the registry does not know.
  if (!create) {
    Debug("Do not know how to create renderer of type: %s\n", rendererClassName ? rendererClassName : "(null)");
    return nullptr;
  }
  // The renderer becomes a child of the view. If the created object is no renderer, the answer is
  // null and no link is made.
  auto* renderer = dynamic_cast<TYRNRenderer*>(create(view, "Renderer", nullptr));
  if (renderer) renderer->MakeLink(this, "Displays", 0);
  return renderer;
}

namespace {

// Pairs a raster with the warped layer made for it during one ConnectRenderer call, so that ports
// showing the same raster share one warped layer.
struct TYRNWarpedEntry {
  TYRNObject* source;
  TYRNObject* warped;
};

TYRNObject* BoundObjectOf(const TYRNMapLayer* layer, const char* portName) {
  TYRNMapLayerPort* port = layer->FindPort(portName);
  return port ? port->GetObject() : nullptr;
}

TYRNObject* ProcessFor(const TYRNMapLayer* layer, const char* portName) {
  static const char* const kPairs[][2] = {
      {"RedImage", "RedProcess"}, {"GreenImage", "GreenProcess"}, {"BlueImage", "BlueProcess"}};
  for (const auto& pair : kPairs)
    if (strcmp(portName, pair[0]) == 0 && layer->FindPort(pair[1])) return BoundObjectOf(layer, pair[1]);
  // The common process port serves the remaining image ports, but the area of interest is passed
  // on without a process.
  if (layer->FindPort("Process") && strcmp(portName, "AOI") != 0) return BoundObjectOf(layer, "Process");
  return nullptr;
}

// Ports other than green and blue, the colour-table and bitmap ports among them, use the red name.
const char* TransparencySetupName(const char* portName) {
  if (strcmp(portName, "GreenImage") == 0) return "LAYER_TRANSPARENCY_SETUP_GreenImage";
  if (strcmp(portName, "BlueImage") == 0) return "LAYER_TRANSPARENCY_SETUP_BlueImage";
  return "LAYER_TRANSPARENCY_SETUP_RedImage";
}

}  // namespace

// Walks the port children and hands each bound object to the renderer port of the same name, in
// the form that port's class asks for. The tests run from the exact class down to general kinds,
// so their order matters.
void TYRNMapLayer::ConnectRenderer(TYRNTKVViewLayer* view, TYRNRenderer* renderer, int index) {
  if (!renderer) return;
  XOMRect rect{};
  // The hook also fills rect, the active area. The georeferencing it returns is destroyed at the
  // end of this method, so whatever needs it longer gets a copy.
  TYRNGeoref* viewGeoref = gSeams.viewGeoref ? gSeams.viewGeoref(view, this, &rect) : nullptr;
  renderer->SetActiveArea(&rect);
  std::vector<TYRNWarpedEntry> bag;

  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNMapLayerPort* port = AsPort(GetChild(i));
    if (!port) continue;
    const char* name = port->GetNameRef();
    TYRNRenderPort* target = renderer->GetPortInfoRef(name);
    // A port the renderer does not know is skipped with a debug line; the others are still
    // connected.
    if (!target) {
      Debug("Warning: renderer type %s does not support port type %s.\n", renderer->GetClassName(), name);
      continue;
    }
    TYRNObject* object = port->GetObject();
    const char* portClass = target->GetLayerClass();
    if (!object) {
      // An unbound port clears what the renderer may still hold at this index.
      target->SetLayer(nullptr, index);
    } else if (portClass && strcasecmp(object->GetClassName(), portClass) == 0) {
      // Class names must be equal here, so an object of a derived class goes on to the tests
      // below.
      target->SetLayer(object, index);
    } else if (object->IsA("TYRNRasterLayer") && portClass && strcasecmp(portClass, "TYRNTileLayer") == 0) {
      TYRNObject* warped = nullptr;
      for (const TYRNWarpedEntry& entry : bag)
        if (entry.source == object) warped = entry.warped;
      if (!warped && gSeams.createWarpedLayer) {
        // The copy has the renderer as parent and so does not depend on viewGeoref.
        auto* copy = new TYRNGeoref(renderer, "WarperEGeorefCopy");
        if (viewGeoref) copy->SetFrom(viewGeoref);
        warped = gSeams.createWarpedLayer(view, renderer, object, ProcessFor(this, name), copy, &rect, this);
        // Set only when the warped layer is made, so a shared one keeps the setup of the first
        // port that asked for it.
        if (warped && gSeams.setWarperBackground)
          gSeams.setWarperBackground(warped->GetParent(), GetNamedChild(TransparencySetupName(name)));
        DebugOver(1, "\nCreate Warped TYRNMapLayer %d %d %d %d\n", rect.x, rect.y, rect.width, rect.height);
        // A failed attempt is not remembered, so the next port with the same raster tries again.
        if (warped) bag.push_back({object, warped});
      }
      target->SetLayer(warped, index);
    } else if (portClass && strcasecmp(portClass, "TYRNLUT") == 0 &&
               object->IsAmong("TYRNLUTLayer|TYRNBreakPointLUTLayer")) {
      // The file layer only holds the table; the renderer port wants the table itself.
      target->SetLayer(static_cast<TYRNLUTLayer*>(object)->GetLUTRef(), index);
    } else if (portClass && strcasecmp(portClass, "TYRNPCT") == 0 &&
               object->IsAmong("TYRNPCTLayer|TYRNBreakPointPCTLayer")) {
      target->SetLayer(static_cast<TYRNPCTLayer*>(object)->GetPCTRef(), index);
    } else if (object->IsA("TYRNVectorLayer") || object->IsA("RST")) {
      if (strcmp(name, "RSTIndirect") == 0 && gSeams.mapRSTForLayer && GetMap()) {
        TYRNObject* table = gSeams.mapRSTForLayer(GetMap(), object);
        // The port itself is bound to the table, so the next connection finds the table here and
        // no longer the vector layer.
        port->SetObject(table);
        target->SetLayer(table, index);
      } else {
        target->SetLayer(object, index);
      }
    } else if (object->IsA("TYRNProcess")) {
      Debug("Skip over TYRNProcess ports and do nothing\n");
      Debug("They are handled seperately when we hit\n");
      Debug("a raster layer\n");
      target->SetLayer(object, index);
    } else if (object->IsA("TYRNPixelOperator")) {
      Debug("interface\n");
      target->SetLayer(object, index);
    } else {
      Debug("Unable to convert %s to %s.\n", object->GetClassName(), portClass ? portClass : "(null)");
      // An object that fits no case clears the renderer's port, so nothing of the wrong type is
      // drawn.
      target->SetLayer(nullptr, index);
    }
  }

  if (TYRNRenderPort* georefPort = renderer->GetPortInfoRef("Georef")) {
    auto* copy = new TYRNGeoref(renderer, "EGeorefCopy");
    // Without a view georeferencing the renderer still gets a copy, with its default content.
    if (viewGeoref) copy->SetFrom(viewGeoref);
    georefPort->SetLayer(copy, 0);
  }
  // Must stay last, since the copies above are taken from it.
  if (viewGeoref) viewGeoref->DestroyNow();
}

// ------------------------------------------------------------ saving data

int TYRNMapLayer::IsModified() {
  // Data held in memory counts as modified even when no bound layer reports a change.
  if (IsInMemory()) return 1;
  int modified = 0;
  ForEachPort(this, [&](TYRNMapLayerPort* port) {
    if (TYRNLayer* bound = BoundLayer(port)) modified = modified || bound->GetModified();
  });
  return modified;
}

int TYRNMapLayer::AskSaveChanges() {
  // Layers without a file have nowhere to save to, so the user is not asked.
  if (!IsModified() || GetFileId() == -1) return 0;
  TYRNMapArea* area = GetArea();
  if (area && area->IsGenerationArea()) return 0;
  if (!gSeams.askQuestion) return 0;
  char text[1024];
  snprintf(text, sizeof text, "@RemoveLayer:\"%s\" has been modified.\nDo you want to save it?", GetDescription());
  // Only the first answer, 1, means save. Without the question hook the method has already
  // answered 0.
  return gSeams.askQuestion(text, "@@Yes", "@@No") == 1;
}

int TYRNMapLayer::Commit() {
  ForEachPort(this, [&](TYRNMapLayerPort* port) {
    if (TYRNLayer* bound = BoundLayer(port)) bound->Commit();
  });
  return 1;
}

int TYRNMapLayer::DiscardChanges() {
  // A read-only layer has no edits of its own to drop, which counts as done.
  if (!IsWritable()) return 1;
  TYRNProject* project = GetProject();
  ForEachPort(this, [&](TYRNMapLayerPort* port) {
    TYRNLayer* bound = BoundLayer(port);
    if (!bound) return;
    // Another layer still showing the file layer keeps its edits.
    SourceUseCallback use(bound, this);
    TYRNLayerVisitor walker;
    walker.VisitMaps(&use, project);
    walker.ResetStopping();
    if (!use.Found()) bound->DiscardChanges();
  });
  return 1;
}

void TYRNMapLayer::DestroyRespond() {
  // The layer's callbacks on itself go first, so the steps below no longer forward changes to the
  // map.
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  CleanupUndoStack();
  DropDefaultColour();
  if (IsInMemory()) {
    std::vector<int> ids;
    XOMArray* ports = GetSourcePorts();
    for (int i = 0; i < ports->GetCount(); ++i) {
      auto* port = static_cast<TYRNMapLayerPort*>((*ports)[i]);
      const int id = port->GetFileId();
      if (id == -1) continue;
      // Collects distinct ids: red, green and blue from one file give one id, so that file is
      // closed once below.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
      // The ports let go of their layers before the file behind them is closed.
      port->SetObject(nullptr);
    }
    delete ports;
    FMFileManager* manager = GetProjectFileManager();
    for (int id : ids) {
      FMGDBFile* entry = manager ? manager->GetEntry(id) : nullptr;
      // Only hidden files are closed; a file the user can see stays open although the layer is
      // gone.
      if (entry && entry->IsHidden()) manager->CloseFile(id, 0);
    }
  }
  TYRNObject::DestroyRespond();
}

// ------------------------------------------------------------ clipboard

int TYRNMapLayer::IsCutable() const { return GetMetaLayer() ? 0 : 1; }
// While its meta layer is found, a layer can be copied only as part of it.
int TYRNMapLayer::IsCopyable() const { return GetMetaLayer() ? 0 : 1; }
// A map layer by itself is no place to paste into.
int TYRNMapLayer::IsPastable(const CLPBDFiller*) const { return 0; }

void TYRNMapLayer::PreCut() {
  // The hook gets the layer's id, not a pointer, to find the layers that depend on it.
  if (TYRNMap* map = GetMap())
    if (gSeams.removeLayersOfSource) gSeams.removeLayersOfSource(map, layerId);
}

void TYRNMapLayer::PreCopy() {
  FMFileManager* manager = GetProjectFileManager();
  // Only temporary data needs this. Destroying the original layer closes its hidden file once, and
  // the extra reference taken here is what remains for the copy.
  if (!IsInMemory() || GetFileId() == -1 || !manager) return;
  FMGDBFile* entry = manager->GetEntry(GetFileId());
  if (!entry || !entry->IsHidden()) return;
  // The copy keeps the temporary data alive through a reference of its own.
  manager->OpenHiddenFile(entry->GetPath(), entry->GetAccessMode() == 1 ? "r" : "r+");
}

// ------------------------------------------------------------ undo

void* TYRNMapLayer::SaveState() {
  auto* state = new LayerUndoState(SerializeTree());
  // The state's size is charged here and given back in DestroyState. Both use AccountedMemSize,
  // which keeps the total level.
  UndoMemUsed(state->AccountedMemSize());
  return state;
}

// Takes over the delta in all cases. It is deleted when undo is off or no step is open, so the
// caller must not use it afterwards.
void TYRNMapLayer::AddDelta(int kind, Delta* delta) {
  auto* step = static_cast<LayerUndoState*>(Peek());
  if (!step || !IsUndoEnabled()) {
    delete delta;
    return;
  }
  step->sequence.Append(kind, delta);
  // The step gives back what its deltas added when it is destroyed.
  UndoMemUsed(delta ? delta->GetMemSize() : 0);
}

void TYRNMapLayer::DestroyState(void* state, int) {
  auto* step = static_cast<LayerUndoState*>(state);
  if (!step) return;
  // The size is read from the step, so this has to come before the delete.
  UndoMemFreed(step->AccountedMemSize());
  delete step;
}

void* TYRNMapLayer::RestoreState(void* state, int isUndo, int keepCurrent) {
  auto* step = static_cast<LayerUndoState*>(state);
  // Saved before anything is replayed or read back, since both steps overwrite what it records.
  void* fresh = keepCurrent ? SaveState() : nullptr;
  // Replayed burns record what they overwrite into the fresh state, so it
  // must be the current one before they run.
  if (fresh && Peek() == state) Set(fresh);
  if (step) ReplayStepBurns(*step);
  // Passes 0 for keepCurrent because the fresh state exists already; otherwise the base would save
  // a second one through the virtual SaveState.
  TYRNBaseLayer::RestoreState(step ? step->tree : nullptr, isUndo, 0);
  // The fresh state takes the replayed one's place on the stack.
  if (fresh) DestroyState(step, !isUndo);
  // Null when keepCurrent is 0. In that case the replayed state was not destroyed here and stays
  // with the caller.
  return fresh;
}

// ------------------------------------------------------------ raster defaults

StringList TYRNMapLayer::GetTransparencyRanges(int* count) {
  // A plain layer has no ranges. The count may be null; when given, it is set to 0, so a caller
  // can loop on it without testing the list.
  if (count) *count = 0;
  return nullptr;
}

double* TYRNMapLayer::GetNoDataValues(int* count) {
  // Zero values go with the null list, as for the ranges.
  if (count) *count = 0;
  return nullptr;
}

TYRNColor** TYRNMapLayer::GetNoDataColors(int* count) {
  // Set even though there is nothing to return, so the caller's variable does not keep an old
  // number.
  if (count) *count = 0;
  return nullptr;
}

// The meta layer's members, display switch, priority and stored form, and the classification meta layer
// that also follows its session, its classified layer and that layer's file.
#include "cv/classification/metalayer.h"

#include <strings.h>
#include <cstdio>
#include <cstring>

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/classification/classifypanel.h"
#include "cv/classification/jms_sesedit.h"
#include "cv/classification/session.h"
#include "cv/classification/sigcalc.h"
#include "cv/mapmodel/clipbitmaplayer.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/rastertools/atcormetalayer.h"
#include "cv/viewer/analysiscommands.h"

namespace {

// Gives a new meta layer a priority one above the highest map layer of the area, so layers at 3
// and 7 yield 8. Clip bitmap layers are left out of the search. With no area, or no layer that
// counts, the start value of -1 makes the result 0.
int32_t NewMetaPriority(TYRNMapArea* area) {
  int32_t highest = -1;
  for (int i = 0; area && i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    if (layer && !dynamic_cast<TYRNMapClipBitmapLayer*>(layer) && layer->GetPriority() > highest)
      highest = layer->GetPriority();
  }
  return highest + 1;
}

TYRNMapArea* AreaOf(TYRNObject* parent) { return dynamic_cast<TYRNMapArea*>(parent); }

}  // namespace

// ---------------------------------------------------------------- meta layer

TYRNMetaLayer::TYRNMetaLayer(TYRNMapArea* owner, const char* name)
    : TYRNBaseLayer(owner, name, NewMetaPriority(owner), nullptr), area(owner) {
  RegisterClasses();
  if (area) area->AddMetaLayer(this, 1);
}

// Frees the name list alone. The member layers go earlier, in DestroyRespond, while the area can
// still be searched for them.
TYRNMetaLayer::~TYRNMetaLayer() { DestroyStringList(channelNames); }

void TYRNMetaLayer::RegisterClasses() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "TYRNMetaLayer", "TYRNBaseLayer", TYRNMetaLayer::CreateFromTree);
  registry->RegisterClass(nullptr, "TYRNClassMetaLayer", "TYRNMetaLayer", TYRNClassMetaLayer::CreateFromTree);
  registry->RegisterClass(nullptr, "TYRNAtcorMetaLayer", "TYRNMetaLayer", TYRNAtcorMetaLayer::CreateFromTree);
}

// The copy is made before the old list is freed, so a caller may pass the very list
// GetChannelNames returned. The event also reaches ChangedCB of a classification meta layer, which
// then looks up its classified layer again.
void TYRNMetaLayer::SetChannelNames(StringList names) {
  StringList copy = DuplicateStringList(names);
  DestroyStringList(channelNames);
  channelNames = copy;
  SendEvent(new JMiscChangedEvent(this));
}

void TYRNMetaLayer::AdoptChannelNames(StringList names) {
  StringList copy = DuplicateStringList(names);
  DestroyStringList(channelNames);
  channelNames = copy;
}

// A null or unknown name leaves the list as it is, but the change event is sent all the same.
void TYRNMetaLayer::RemoveChannelName(const char* name) {
  const int index = name ? FindEntryInStringList(channelNames, name) : -1;
  if (index >= 0) channelNames = DeleteStringListEntry(channelNames, index);
  SendEvent(new JMiscChangedEvent(this));
}

// Membership is worked out afresh on each call by comparing names, so no member list has to be
// kept in step with the area. The array is created at the first match, which is why callers test
// for null before they loop.
XOMArray* TYRNMetaLayer::GetMapLayers() const {
  if (!area || !GetNameRef()) return nullptr;
  XOMArray* members = nullptr;
  for (int i = 0; i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    if (!layer || !layer->GetMetaLayerName() || strcasecmp(layer->GetMetaLayerName(), GetNameRef()) != 0) continue;
    if (!members) members = new XOMArray();
    members->Add(layer);
  }
  return members;
}

// Works from the collected array and not from the area's children, because RemoveLayer changes
// that child list and an index running over it would skip layers. Each layer leaves the area
// before it is destroyed.
void TYRNMetaLayer::RemoveMapLayers() {
  XOMArray* members = GetMapLayers();
  for (int i = 0; members && i < members->GetCount(); ++i) {
    auto* layer = static_cast<TYRNMapLayer*>((*members)[i]);
    area->RemoveLayer(layer->GetLayerId());
    layer->Destroy();
  }
  delete members;
}

// Unlike GetMapLayers this ignores the meta-layer name and compares with case: "Result Channel"
// finds a layer named "Result Channel 2" but not "result channel".
TYRNMapLayer* TYRNMetaLayer::FindMapLayer(const char* pattern) const {
  for (int i = 0; area && pattern && i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    if (layer && layer->GetNameRef() && strstr(layer->GetNameRef(), pattern)) return layer;
  }
  return nullptr;
}

void TYRNMetaLayer::SetDisplayable(int on) {
  XOMArray* members = GetMapLayers();
  int changed = 0;
  for (int i = 0; members && i < members->GetCount(); ++i) {
    auto* layer = static_cast<TYRNMapLayer*>((*members)[i]);
    // Both sides are reduced to shown or hidden, so a member whose flag is 2 is not touched by a
    // request for 1 and does not count as a change.
    if ((layer->IsDisplayable() != 0) == (on != 0)) continue;
    layer->SetDisplayable(on);
    changed = 1;
  }
  delete members;
  if (changed) SendEvent(new LYRPropertiesChangedEvent(this));
}

// Stops at the first member that is shown. A meta layer without members counts as hidden.
int TYRNMetaLayer::IsDisplayable() const {
  XOMArray* members = GetMapLayers();
  int shown = 0;
  for (int i = 0; members && i < members->GetCount() && !shown; ++i)
    shown = static_cast<TYRNMapLayer*>((*members)[i])->IsDisplayable() ? 1 : 0;
  delete members;
  return shown;
}

// Stores the number for the meta layer itself and leaves the members' priorities alone; the second
// argument has no effect here.
int TYRNMetaLayer::SetPriority(int priority, int) {
  if (priority < 0) return 0;
  StorePriority(priority);
  return 1;
}

// Members at 2 and 5 give the meta layer 5. Without members the old priority stays, and if no
// member has a priority of 0 or more, SetPriority refuses the -1 that is left.
void TYRNMetaLayer::UpdatePriority() {
  XOMArray* members = GetMapLayers();
  if (!members) return;
  int highest = -1;
  for (int i = 0; i < members->GetCount(); ++i)
    if (static_cast<TYRNMapLayer*>((*members)[i])->GetPriority() > highest)
      highest = static_cast<TYRNMapLayer*>((*members)[i])->GetPriority();
  delete members;
  SetPriority(highest, 0);
}

TYRNMap* TYRNMetaLayer::GetMap() const { return area ? area->GetMap() : nullptr; }

// The members must go before the base class step, since finding them needs this layer's name and
// area.
void TYRNMetaLayer::DestroyRespond() {
  RemoveMapLayers();
  TYRNBaseLayer::DestroyRespond();
}

// Two names A and B are written as Slots = 2, Slot0 = A, Slot1 = B. An empty list writes no Slots
// entry, and a null tree counts as success with nothing written.
int TYRNMetaLayer::Serialize(PTNSubTree* tree) const {
  Debug("<%s::Seserialize> called\n", GetClassName());
  if (!tree) return 1;
  if (const int count = CountStringList(channelNames); count > 0) {
    tree->AddChild(new PTNInteger("Slots", count));
    char key[32];
    for (int i = 0; i < count; ++i) {
      snprintf(key, sizeof key, "Slot%d", i);
      tree->AddChild(new PTNString(key, channelNames[i]));
    }
  }
  return TYRNBaseLayer::Serialize(tree);
}

// Reads the slots back in their numbered order and appends them to the names already held, without
// an event. A missing Slots entry or a missing single slot is passed over and is not an error.
int TYRNMetaLayer::Deserialize(const PTNSubTree* tree) {
  Debug("<%s::Deserialize> called\n", GetClassName());
  if (tree && tree->GetChild("Slots", "PTNInteger")) {
    const int count = tree->GetChildAsInteger("Slots");
    char key[32];
    for (int i = 0; i < count; ++i) {
      snprintf(key, sizeof key, "Slot%d", i);
      // A name already read (a subclass keeps the list a second time) is
      // not taken again.
      if (tree->GetChild(key, "PTNString") && !IsInStringList(channelNames, tree->GetChildAsString(key)))
        channelNames = AddStringToList(channelNames, tree->GetChildAsString(key));
    }
  }
  return TYRNBaseLayer::Deserialize(tree);
}

// The constructor has already added the new layer to its area, so a failed read has to destroy the
// object and not just return null.
TYRNObject* TYRNMetaLayer::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* meta = new TYRNMetaLayer(AreaOf(parent), name);
  if (!meta->Deserialize(tree)) {
    meta->DestroyNow();
    return nullptr;
  }
  return meta;
}

// ---------------------------------------------------------------- classification

TYRNClassMetaLayer::TYRNClassMetaLayer(TYRNMapArea* area, const char* name) : TYRNMetaLayer(area, name) { Init(); }

TYRNClassMetaLayer::TYRNClassMetaLayer(TYRNMapArea* area, const char* name, int type, int super)
    : TYRNMetaLayer(area, name), supervised(super), metaLayerType(type) {
  Init();
}

// At construction there are no channel names yet, so GetClassifiedLayer returns null and this
// first call watches nothing. The callback makes up for it: SetChannelNames sends the change
// event, and the lookup is then repeated with names to go by.
void TYRNClassMetaLayer::Init() {
  WatchClassifiedFile();
  AddCallback(JMiscChangedEvent::Code, ChangedCB, EvUrgent, this, nullptr);
}

// Takes back the callbacks registered with this object as their target, since the file, the object
// and the session may outlive it. The session is only let go here; DestroyRespond is where it is
// destroyed.
TYRNClassMetaLayer::~TYRNClassMetaLayer() {
  SetWatchedFile(nullptr);
  SetWatchedObject(nullptr);
  if (session) session->RemoveCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvAny, this, nullptr);
}

// Type 0 depends on the supervised flag: a supervised session keeps its classified image in the
// training channel, an unsupervised one in the result channel. Types 5 and 6 fix the slot whatever
// the flag says.
const char* TYRNClassMetaLayer::ClassifiedSlotName() const {
  switch (metaLayerType) {
    case 0:
      return supervised ? "Training Channel" : "Result Channel";
    case 5:
      return "Result Channel";
    case 6:
      return "Training Channel";
    default:
      return "Classified Image";
  }
}

// A layer must pass three tests: it is a PCT layer, it carries this meta layer's name, and its
// slot name equals the expected one in full, without case. No channel names means no search, even
// if a matching layer exists.
TYRNMapLayer* TYRNClassMetaLayer::GetClassifiedLayer() const {
  if (!GetChannelNames() || !GetArea() || !GetNameRef()) return nullptr;
  const char* slot = ClassifiedSlotName();
  for (int i = 0; i < GetArea()->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapPCTLayer*>(GetArea()->GetChild(i));
    if (layer && layer->GetMetaLayerName() && strcasecmp(layer->GetMetaLayerName(), GetNameRef()) == 0 &&
        layer->GetSlotName() && strcasecmp(layer->GetSlotName(), slot) == 0)
      return layer;
  }
  return nullptr;
}

// Without an attached session it falls back to one stored as a child of the training or result
// layer. That session is returned but not attached, so its destruction is not followed.
TYRNSession* TYRNClassMetaLayer::GetSession() const {
  if (session) return session;
  TYRNMapLayer* layer = FindMapLayer(supervised ? "Training Channel" : "Result Channel");
  return layer ? dynamic_cast<TYRNSession*>(layer->GetNamedChild("TYRNSession")) : nullptr;
}

// The former session is released, not destroyed. The new pointer must be set before
// UpdateWatchedObject, which does nothing while there is no session.
void TYRNClassMetaLayer::SetSession(TYRNSession* fresh) {
  if (fresh == session) return;
  if (session) session->RemoveCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvAny, this, nullptr);
  session = fresh;
  if (!session) return;
  UpdateWatchedObject();
  session->AddCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvImmediate, this, nullptr);
}

// The early return for the same object keeps the destroy callback from being registered twice.
void TYRNClassMetaLayer::SetWatchedObject(TYRNObject* object) {
  if (object == watchedObject) return;
  if (watchedObject) watchedObject->RemoveCallback(WObjectDestroyEvent::Code, ObjectGoneCB, EvAny, this, nullptr);
  watchedObject = object;
  if (watchedObject) watchedObject->AddCallback(WObjectDestroyEvent::Code, ObjectGoneCB, EvImmediate, this, nullptr);
}

// Follows the chain from classified layer to image port, image, file pointer and file object. A
// break at any point leaves null, which ends the watch on the former file, so calling this again
// after each change keeps the watch current.
void TYRNClassMetaLayer::WatchClassifiedFile() {
  TYRNMapLayer* layer = GetClassifiedLayer();
  const char* portName = nullptr;
  if (dynamic_cast<TYRNMapPCTLayer*>(layer)) {
    portName = "PCTImage";
    UpdateWatchedObject();
  } else if (dynamic_cast<TYRNMapRGBLayer*>(layer)) {
    portName = "RedImage";
  }
  TYRNMapLayerPort* port = portName ? layer->FindPort(portName) : nullptr;
  auto* image = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
  FILE* fp = image ? image->GetFilePointer() : nullptr;
  SetWatchedFile(fp ? fp2TYRNFile(fp) : nullptr);
}

// The two callbacks are added and removed as a pair: one ends this meta layer with the file, the
// other notes a changed data mapping.
void TYRNClassMetaLayer::SetWatchedFile(TYRNFile* file) {
  if (file == watchedFile) return;
  if (watchedFile) {
    watchedFile->RemoveCallback(WObjectDestroyEvent::Code, FileGoneCB, EvAny, this, nullptr);
    watchedFile->RemoveCallback(JDataMappingEvent::Code, DataMappingCB, EvAny, this, nullptr);
  }
  watchedFile = file;
  if (watchedFile) {
    watchedFile->AddCallback(WObjectDestroyEvent::Code, FileGoneCB, EvImmediate, this, nullptr);
    watchedFile->AddCallback(JDataMappingEvent::Code, DataMappingCB, EvNormal, this, nullptr);
  }
}

// Follows the object behind the PCT port of the classified layer. Without a session or a
// classified PCT layer the present watch is kept as it is.
void TYRNClassMetaLayer::UpdateWatchedObject() {
  TYRNMapLayer* layer = GetClassifiedLayer();
  if (!session || !dynamic_cast<TYRNMapPCTLayer*>(layer)) return;
  TYRNMapLayerPort* port = layer->FindPort("PCT");
  SetWatchedObject(TYRNSession::AsPCTObject(port ? port->GetObject() : nullptr));
}

// Moves the layers in the order result, RGB, training, so the training channel ends up last. The
// names are then added the other way round: training, RGB, result.
void TYRNClassMetaLayer::ArrangeChannels() {
  if (!supervised || !GetChannelNames() || !GetArea()) return;
  static const char* const kMoved[] = {"Result Channel", "RGB Slot", "Training Channel"};
  for (const char* name : kMoved)
    if (TYRNMapLayer* layer = FindMapLayer(name)) GetArea()->MoveLayer(layer, nullptr, 1);
  // The entries are deleted from a copy, so the member list stays whole until SetChannelNames
  // replaces it and announces the change once.
  StringList names = DuplicateStringList(GetChannelNames());
  for (const char* name : kMoved)
    if (const int index = FindEntryInStringList(names, name); index >= 0) names = DeleteStringListEntry(names, index);
  // All three names are added, including one that was not in the list before.
  for (int i = 2; i >= 0; --i) names = AddStringToList(names, kMoved[i]);
  SetChannelNames(names);
  DestroyStringList(names);
}

// An unsupervised meta layer is done once the session is attached. A supervised one also needs its
// result layer, which is handed to the session; a process found on that layer's port gets the same
// session, but its absence is no failure.
int TYRNClassMetaLayer::AttachSession() {
  auto* classified = dynamic_cast<TYRNMapPCTLayer*>(GetClassifiedLayer());
  if (!classified) return 0;
  TYRNSession* opened = TYRNSession::OpenForImage(classified);
  if (!opened) return 0;
  opened->SetSupervised(supervised);
  SetSession(opened);
  if (!supervised) return 1;
  auto* result = dynamic_cast<TYRNMapPCTLayer*>(FindMapLayer("Result Channel"));
  if (!result) return 0;
  opened->SetResultMapLayer(result);
  TYRNMapLayerPort* port = result->FindPort("Process");
  if (auto* process = port ? dynamic_cast<SupervisedClassProcess*>(port->GetObject()) : nullptr)
    process->SetSession(opened);
  return 1;
}

// The callback is removed and the pointer cleared before the session is destroyed. Otherwise
// SessionGoneCB would call DestroyNow on this object while it is already being destroyed.
void TYRNClassMetaLayer::DestroyRespond() {
  if (TYRNSession* attached = session) {
    SetWatchedFile(nullptr);
    attached->RemoveCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvAny, this, nullptr);
    session = nullptr;
    attached->Destroy();
  }
  SetWatchedObject(nullptr);
  TYRNMetaLayer::DestroyRespond();
}

int TYRNClassMetaLayer::Serialize(PTNSubTree* tree) const {
  Debug("<%s::Serialize called\n>", GetClassName());
  if (tree) {
    tree->AddChild(new PTNInteger("MetaLayerType", metaLayerType));
    tree->AddChild(new PTNInteger("IsSupervised", supervised));
  }
  return TYRNMetaLayer::Serialize(tree);
}

// An entry that is missing keeps the value set at construction, which is type 0 and unsupervised
// when CreateFromTree made the object.
int TYRNClassMetaLayer::Deserialize(const PTNSubTree* tree) {
  Debug("<%s::Deserialize called\n>", GetClassName());
  if (tree && tree->GetChild("MetaLayerType", "PTNInteger")) metaLayerType = tree->GetChildAsInteger("MetaLayerType");
  if (tree && tree->GetChild("IsSupervised", "PTNInteger")) supervised = tree->GetChildAsInteger("IsSupervised");
  return TYRNMetaLayer::Deserialize(tree);
}

TYRNObject* TYRNClassMetaLayer::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* meta = new TYRNClassMetaLayer(AreaOf(parent), name);
  if (!meta->Deserialize(tree)) {
    meta->DestroyNow();
    return nullptr;
  }
  // Reading the names sent no event, so this one starts the lookup of the classified layer now
  // that type, supervised flag and names are all known.
  meta->SendEvent(new JMiscChangedEvent(meta));
  return meta;
}

void TYRNClassMetaLayer::ChangedCB(XOMEvent* event) {
  static_cast<TYRNClassMetaLayer*>(event->GetTarget())->WatchClassifiedFile();
}

// The session is already going, so its pointer is cleared first; DestroyRespond and the destructor
// then leave it alone. The meta layer does not outlive its session and is destroyed too.
void TYRNClassMetaLayer::SessionGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassMetaLayer*>(event->GetTarget());
  if (self->watchedFile) self->SetWatchedFile(nullptr);
  self->session = nullptr;
  self->DestroyNow();
}

// Losing the watched object merely clears the pointer; the meta layer lives on.
void TYRNClassMetaLayer::ObjectGoneCB(XOMEvent* event) {
  static_cast<TYRNClassMetaLayer*>(event->GetTarget())->watchedObject = nullptr;
}

// Losing the file ends the session and the meta layer. The file pointer is cleared first so that
// nothing is called on the dying file, and the session's callback is removed so that its end does
// not destroy this object before the steps below are done.
void TYRNClassMetaLayer::FileGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassMetaLayer*>(event->GetTarget());
  if (!self->watchedFile) return;
  self->watchedFile = nullptr;
  if (TYRNSession* attached = self->session) {
    attached->RemoveCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvAny, self, nullptr);
    self->session = nullptr;
    attached->Destroy();
  }
  if (self->GetParent()) self->GetParent()->RemoveChild(self);
  self->Destroy();
}

// Just raises a flag for IsDataMappingChanged to report; it stays raised for the life of the
// object.
void TYRNClassMetaLayer::DataMappingCB(XOMEvent* event) {
  static_cast<TYRNClassMetaLayer*>(event->GetTarget())->dataMappingChanged = 1;
}

// ---------------------------------------------------------------- hooks

namespace {

TYRNClassMetaLayer* AsClassMeta(TYRNObject* object) { return dynamic_cast<TYRNClassMetaLayer*>(object); }

void OpenClassifyPanel(TYRNSession* session, TYRNObject* meta) { TYRNOpenClassifyPanel(session, meta); }

}  // namespace

// Each hook table is fetched, its empty entries are filled and the table is set again, so a second
// call changes no entry. The hooks test the type of the object they get, and most pass over one of
// another kind or return null, 0 or -1 for it.
void TYRNInstallMetaLayers() {
  TYRNMetaLayer::RegisterClasses();
  TYRNMapLayerHooks layerHooks = TYRNGetMapLayerHooks();
  if (!layerHooks.leaveMetaLayer)
    layerHooks.leaveMetaLayer = [](TYRNObject* meta, const char* description) {
      if (auto* m = dynamic_cast<TYRNMetaLayer*>(meta)) m->RemoveChannelName(description);
    };
  if (!layerHooks.updateMetaLayerPriority)
    layerHooks.updateMetaLayerPriority = [](TYRNObject* meta, TYRNMapArea*) {
      if (auto* m = dynamic_cast<TYRNMetaLayer*>(meta)) m->UpdatePriority();
    };
  TYRNSetMapLayerHooks(&layerHooks);

  TYRNMapAreaHooks areaHooks = GetMapAreaHooks();
  if (!areaHooks.rebindMetaLayer)
    areaHooks.rebindMetaLayer = [](TYRNObject* meta) {
      if (TYRNClassMetaLayer* m = AsClassMeta(meta)) m->AttachSession();
    };
  TYRNSetMapAreaHooks(&areaHooks);

  // The table is static because its address is handed over and must stay valid after this function
  // returns. On a later call the current table may be this very one, and then there is nothing to
  // copy.
  static TYRNClassificationHooks hooks{};
  if (const TYRNClassificationHooks* current = TYRNGetClassificationHooks(); current != &hooks) hooks = *current;
  if (!hooks.metaLayerKind)
    hooks.metaLayerKind = [](TYRNObject* object) {
      TYRNClassMetaLayer* meta = AsClassMeta(object);
      // The answer for other objects is -1 because 0 is a real type, the one createMetaLayer uses.
      return meta ? meta->GetMetaLayerType() : -1;
    };
  if (!hooks.session)
    hooks.session = [](TYRNObject* meta) -> TYRNObject* {
      return AsClassMeta(meta) ? AsClassMeta(meta)->GetSession() : nullptr;
    };
  if (!hooks.mapLayer)
    hooks.mapLayer = [](TYRNObject* meta, const char* name) -> TYRNObject* {
      return AsClassMeta(meta) ? AsClassMeta(meta)->FindMapLayer(name) : nullptr;
    };
  if (!hooks.setChannelNames)
    hooks.setChannelNames = [](TYRNObject* meta, char** names) {
      if (auto* m = dynamic_cast<TYRNMetaLayer*>(meta)) m->SetChannelNames(names);
    };
  if (!hooks.createMetaLayer)
    hooks.createMetaLayer = [](TYRNObject* area, const char* name, int supervised, TYRNObject* session) -> TYRNObject* {
      auto* mapArea = dynamic_cast<TYRNMapArea*>(area);
      if (!mapArea) return nullptr;
      // With type 0 the supervised flag alone decides which slot holds the classified image. An
      // object that is not a session arrives as null, and the meta layer is still made, without
      // one.
      auto* meta = new TYRNClassMetaLayer(mapArea, name, 0, supervised);
      meta->SetSession(dynamic_cast<TYRNSession*>(session));
      return meta;
    };
  if (!hooks.deleteMetaLayer)
    hooks.deleteMetaLayer = [](TYRNObject* meta) {
      if (auto* m = dynamic_cast<TYRNMetaLayer*>(meta)) {
        // Detached from its parent before it is destroyed, in the same order as in FileGoneCB.
        if (m->GetParent()) m->GetParent()->RemoveChild(m);
        m->Destroy();
      }
    };
  if (!hooks.displayFlag)
    hooks.displayFlag = [](TYRNObject* meta) {
      auto* m = dynamic_cast<TYRNMetaLayer*>(meta);
      return m ? m->IsDisplayable() : 0;
    };
  if (!hooks.setDisplayFlag)
    hooks.setDisplayFlag = [](TYRNObject* meta, int flag) {
      if (auto* m = dynamic_cast<TYRNMetaLayer*>(meta)) m->SetDisplayable(flag);
    };
  if (!hooks.createClassifyPanel)
    hooks.createClassifyPanel = [](TYRNObject* session, TYRNObject* meta) {
      if (auto* s = dynamic_cast<TYRNSession*>(session)) TYRNOpenClassifyPanel(s, meta);
    };
  TYRNSetClassificationHooks(&hooks);
  TYRNSetClassifyPanelOpener(OpenClassifyPanel);
}

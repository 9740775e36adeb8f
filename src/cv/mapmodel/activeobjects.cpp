// The link objects of the active objects: the base that watches what it links, the link of the last picked
// object, the map link with its active area, layer, meta layer and surround, and the manager over them.
#include "cv/mapmodel/activeobjects.h"

#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

TYRNSurroundLayerLookup gSurroundLayer = nullptr;

const char* const kMapLinks[] = {"MapActiveLayer",        "MapActiveArea",      "MapActiveRST",    "MapActiveSurround",
                                 "MapActiveSurroundItem", "MapActiveMetaLayer", "MapDefaultObject"};

int Is(const TYRNObject* object, const char* className) { return object && object->IsA(className); }

int IsBaseLayer(const TYRNObject* object) { return Is(object, "TYRNBaseLayer"); }

}  // namespace

// ---------------------------------------------------------------- base

TYRNActiveObjectLink::TYRNActiveObjectLink(TYRNObject* parent, const char* name)
    : TYRNObject(parent, name), prefix(name ? name : "") {
  mcRegisterTYRNClass("TYRNActiveObjectLink", "TYRNObject", nullptr);
  SetSerializable(0);
}

void TYRNActiveObjectLink::DestroyRespond() {
  // Targets stop calling back before the links go.
  int count = 0;
  const TYRNLinkInfo* links = GetLinksRef(&count);
  for (int i = 0; i < count; ++i)
    if (links[i].object) links[i].object->RemoveCallback(WObjectDestroyEvent::Code, nullptr, EvAny, this, nullptr);
  TYRNObject::DestroyRespond();
}

TYRNObject* TYRNActiveObjectLink::Linked(const char* name) const { return GetLink(Full(name).c_str(), 0); }

void TYRNActiveObjectLink::UnwatchIfUnlinked(TYRNObject* target, XOMEventCallback destroyCallback) {
  int count = 0;
  const TYRNLinkInfo* links = GetLinksRef(&count);
  for (int i = 0; i < count; ++i)
    if (links[i].object == target) return;
  target->RemoveCallback(WObjectDestroyEvent::Code, destroyCallback, EvAny, this, nullptr);
}

void TYRNActiveObjectLink::SetLink(const char* name, TYRNObject* object, XOMEventCallback destroyCallback) {
  const std::string full = Full(name);
  if (TYRNObject* old = GetLink(full.c_str(), 0)) {
    if (old == object) return;
    BreakLink(old, full.c_str());
    UnwatchIfUnlinked(old, destroyCallback);
  }
  if (!object) return;
  object->AddCallback(WObjectDestroyEvent::Code, destroyCallback, EvImmediate, this, nullptr);
  MakeLink(object, full.c_str(), 0);
}

// ---------------------------------------------------------------- other

TYRNActiveOtherObjectLink::TYRNActiveOtherObjectLink(TYRNObject* parent, const char* name)
    : TYRNActiveObjectLink(parent, name) {
  mcRegisterTYRNClass("TYRNActiveOtherObjectLink", "TYRNActiveObjectLink", nullptr);
}

void TYRNActiveOtherObjectLink::SetActiveObject(TYRNObject* object) {
  if (!object) {
    ClearActiveObjects();
    return;
  }
  SetLink("OtherDefaultObject", object, TargetGoneCB);
  TYRNObject* now = GetActiveObject(nullptr);
  Debug("<< Active Other object is of type %s\n", now ? now->GetClassName() : "");
}

TYRNObject* TYRNActiveOtherObjectLink::GetActiveObject(const char* name) const {
  return Linked(name ? name : "OtherDefaultObject");
}

void TYRNActiveOtherObjectLink::ClearActiveObjects() { SetLink("OtherDefaultObject", nullptr, TargetGoneCB); }

void TYRNActiveOtherObjectLink::TargetGoneCB(XOMEvent* event) {
  static_cast<TYRNActiveOtherObjectLink*>(event->GetTarget())->ClearActiveObjects();
}

// ------------------------------------------------------------------ map

TYRNActiveMapObjectLink::TYRNActiveMapObjectLink(TYRNObject* map, const char* windowName)
    : TYRNActiveObjectLink(map, windowName) {
  mcRegisterTYRNClass("TYRNActiveMapObjectLink", "TYRNActiveObjectLink", nullptr);
}

TYRNObject* TYRNActiveMapObjectLink::GetActiveObject(const char* name) const {
  return Linked(name ? name : "MapDefaultObject");
}

TYRNObject* TYRNActiveMapObjectLink::LinkOn(TYRNObject* holder, const char* name) const {
  return holder ? holder->GetLink(Full(name).c_str(), 0) : nullptr;
}

void TYRNActiveMapObjectLink::ReplaceLinkOn(TYRNObject* holder, const char* name, TYRNObject* target) {
  if (!holder) return;
  const std::string full = Full(name);
  if (TYRNObject* old = holder->GetLink(full.c_str(), 0)) holder->BreakLink(old, full.c_str());
  if (target) holder->MakeLink(target, full.c_str(), 0);
}

TYRNObject* TYRNActiveMapObjectLink::Alive(TYRNObject* object) const {
  if (!object || !dying) return object;
  return object == dying || object->IsDescendant(dying) ? nullptr : object;
}

int TYRNActiveMapObjectLink::OfThisMap(TYRNObject* object) const {
  return object && GetParent() && object->IsDescendant(GetParent());
}

TYRNObject* TYRNActiveMapObjectLink::DefaultArea() const {
  TYRNObject* map = GetParent();
  if (auto* model = dynamic_cast<TYRNMap*>(map))
    if (TYRNObject* current = Alive(model->GetCurrentArea())) return current;
  for (int i = 0; map && i < map->GetChildCount(); ++i)
    if (Is(map->GetChild(i), "TYRNMapArea") && Alive(map->GetChild(i))) return map->GetChild(i);
  return nullptr;
}

void TYRNActiveMapObjectLink::ClearActiveObjects() {
  for (const char* name : kMapLinks) Link(name, nullptr);
}

void TYRNActiveMapObjectLink::LeaveSurround(TYRNObject* object) {
  if (Is(object, "SRDSurround") || Is(object, "SRDObject")) return;
  SetActiveLayer(nullptr, 0);
  Link("MapActiveSurround", nullptr);
  Link("MapActiveSurroundItem", nullptr);
}

void TYRNActiveMapObjectLink::SetActiveObject(TYRNObject* object) {
  if (!object) {
    ClearActiveObjects();
    return;
  }
  LeaveSurround(object);
  if (object == GetParent()) {
    TYRNObject* area = GetActiveObject("MapActiveArea");
    if (!area || area->GetParent() != GetParent()) SetActiveArea(nullptr, 0);
    if (!GetActiveObject("MapActiveLayer")) SetActiveLayer(nullptr, 0);
  } else if (Is(object, "TYRNMapArea")) {
    SetActiveArea(object, 0);
  } else if (Is(object, "TYRNMetaLayer")) {
    SetActiveMetaLayer(object);
  } else if (Is(object, "TYRNMapLayer")) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(object);
    if (TYRNObject* meta = layer ? layer->GetMetaLayer() : nullptr) {
      ClearActiveObjects();
      SetActiveMetaLayer(meta);
    }
    SetActiveLayer(object, 0);
  } else if (Is(object, "SRDSurround")) {
    SetActiveSurround(object);
  } else if (Is(object, "SRDObject")) {
    SetActiveSurroundItem(object);
  } else {
    return;
  }
  Link("MapDefaultObject", object);
}

void TYRNActiveMapObjectLink::SetActiveArea(TYRNObject* area, int mode) {
  if (area && !Is(area, "TYRNMapArea")) return;
  if (area && area->GetParent() != GetParent()) area = nullptr;
  Link("MapActiveArea", nullptr);
  if (!area) area = DefaultArea();
  if (!area) return;
  Link("MapActiveArea", area);
  if (mode == 1) return;
  TYRNObject* layer = GetActiveObject("MapActiveLayer");
  if (layer && layer->GetParent() == area) return;
  // The area's own remembered layer, read (and checked) by the null case.
  SetActiveLayer(nullptr, 0);
}

void TYRNActiveMapObjectLink::SetActiveLayer(TYRNObject* layer, int mode) {
  if (layer && (!IsBaseLayer(layer) || layer == GetActiveObject("MapActiveLayer"))) return;
  if (layer && !OfThisMap(layer)) layer = nullptr;
  Link("MapActiveLayer", nullptr);
  TYRNObject* area = GetActiveObject("MapActiveArea");
  if (!layer) {
    if (!area) return;
    TYRNObject* remembered = LinkOn(area, "AreaActiveLayer");
    if (remembered && !Alive(remembered)) {
      ReplaceLinkOn(area, "AreaActiveLayer", nullptr);
      remembered = nullptr;
    }
    if (!remembered) {
      for (int i = area->GetChildCount() - 1; i >= 0 && !remembered; --i) {
        TYRNObject* child = Alive(area->GetChild(i));
        if (IsBaseLayer(child) && !Is(child, "TYRNMapClipBitmapLayer")) remembered = child;
      }
      if (!remembered) return;
      if (Is(remembered, "TYRNMetaLayer")) {
        SetActiveMetaLayer(remembered);
        return;
      }
    }
    if (remembered->GetParent() != area) {
      ReplaceLinkOn(area, "AreaActiveLayer", nullptr);
      return;
    }
    layer = remembered;
  }
  Link("MapActiveLayer", layer);
  TYRNObject* parent = layer->GetParent();
  if (area) {
    if (!parent || mode != 0) return;
    if (parent != area) {
      ReplaceLinkOn(parent, "AreaActiveLayer", nullptr);
      SetActiveArea(parent, 0);
    }
    ReplaceLinkOn(parent, "AreaActiveLayer", layer);
  } else if (mode == 0) {
    SetActiveArea(parent, 0);
    // The area remembers the layer it was entered by.
    if (parent == GetActiveObject("MapActiveArea")) ReplaceLinkOn(parent, "AreaActiveLayer", layer);
  }
}

void TYRNActiveMapObjectLink::SetActiveMetaLayer(TYRNObject* metaLayer) {
  Link("MapActiveMetaLayer", nullptr);
  if (!Alive(metaLayer) || !Is(metaLayer, "TYRNMetaLayer") || !OfThisMap(metaLayer)) return;
  Link("MapActiveMetaLayer", metaLayer);
  TYRNObject* remembered = Alive(LinkOn(metaLayer, "MetaLayerActiveLayer"));
  ReplaceLinkOn(metaLayer, "MetaLayerActiveLayer", nullptr);
  // Members are the map layers of the meta layer's area that name it.
  TYRNObject* area = metaLayer->GetParent();
  TYRNObject* first = nullptr;
  int rememberedIsMember = 0;
  TYRNObject* active = GetActiveObject("MapActiveLayer");
  int activeIsMember = 0;
  for (int i = 0; area && i < area->GetChildCount(); ++i) {
    auto* member = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    if (!member || !Alive(member) || member->GetMetaLayer() != metaLayer) continue;
    if (!first) first = member;
    if (member == remembered) rememberedIsMember = 1;
    if (member == active) activeIsMember = 1;
  }
  if (!first) {
    Link("MapActiveLayer", nullptr);
    return;
  }
  if (activeIsMember) {
    ReplaceLinkOn(metaLayer, "MetaLayerActiveLayer", active);
    return;
  }
  TYRNObject* use = rememberedIsMember ? remembered : first;
  ReplaceLinkOn(metaLayer, "MetaLayerActiveLayer", use);
  SetActiveLayer(use, 0);
}

void TYRNActiveMapObjectLink::SetActiveSurroundItem(TYRNObject* item) {
  if (item && (!Is(item, "SRDObject") || item == GetActiveObject("MapActiveSurroundItem"))) return;
  Link("MapActiveSurroundItem", item);
  if (!item) return;
  TYRNObject* surround = item->GetParent();
  if (Is(surround, "SRDSurround")) {
    ReplaceLinkOn(surround, "SurroundActiveItem", item);
    if (surround != GetActiveObject("MapActiveSurround")) SetActiveSurround(surround);
  }
  // Without a layer of its own the element takes the area's remembered one.
  SetActiveLayer(gSurroundLayer ? Alive(gSurroundLayer(item)) : nullptr, 1);
}

void TYRNActiveMapObjectLink::SetActiveSurround(TYRNObject* surround) {
  if (surround && !Is(surround, "SRDSurround")) return;
  Link("MapActiveSurround", surround);
  if (!surround) return;
  TYRNObject* area = surround->FindAncestorMatchingClassName("TYRNMapArea");
  if (area && area != GetActiveObject("MapActiveArea")) SetActiveArea(area, 1);
  TYRNObject* item = GetActiveObject("MapActiveSurroundItem");
  if (item && item->GetParent() == surround) return;
  TYRNObject* next = Alive(LinkOn(surround, "SurroundActiveItem"));
  for (int i = 0; !next && i < surround->GetChildCount(); ++i)
    if (Is(surround->GetChild(i), "SRDObject")) next = Alive(surround->GetChild(i));
  if (next) SetActiveSurroundItem(next);
}

void TYRNActiveMapObjectLink::TargetGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNActiveMapObjectLink*>(event->GetTarget());
  auto* gone = static_cast<TYRNObject*>(event->GetSource());
  TYRNObject* const outer = self->dying;
  self->dying = gone;
  if (gone == self->GetParent())
    self->ClearActiveObjects();
  else if (Is(gone, "TYRNMapArea"))
    self->SetActiveArea(nullptr, 0);
  else if (Is(gone, "TYRNMetaLayer")) {
    self->SetActiveMetaLayer(nullptr);
    self->SetActiveLayer(nullptr, 0);
  } else if (IsBaseLayer(gone))
    self->SetActiveLayer(nullptr, 0);
  else if (Is(gone, "SRDSurround"))
    self->SetActiveSurround(nullptr);
  else
    self->SetActiveSurroundItem(nullptr);
  // Whatever still names the dying object goes with it; the watch too.
  for (const char* name : kMapLinks)
    if (self->GetActiveObject(name) == gone) self->Link(name, nullptr);
  self->dying = outer;
}

// -------------------------------------------------------------- manager

TYRNActiveObjectManager::TYRNActiveObjectManager(TYRNObject* project) : TYRNObject(project, "TYRNActiveObjectManager") {
  mcRegisterTYRNClass("TYRNActiveObjectManager", "TYRNObject", nullptr);
  SetSerializable(0);
}

void TYRNActiveObjectManager::DestroyRespond() {
  SetLinkObjects(nullptr, nullptr);
  TYRNObject::DestroyRespond();
}

void TYRNActiveObjectManager::Watch(TYRNActiveObjectLink** slot, TYRNObject* next) {
  if (*slot) (*slot)->RemoveCallback(WObjectDestroyEvent::Code, LinkObjectGoneCB, EvAny, this, nullptr);
  *slot = dynamic_cast<TYRNActiveObjectLink*>(next);
  if (*slot) (*slot)->AddCallback(WObjectDestroyEvent::Code, LinkObjectGoneCB, EvImmediate, this, nullptr);
}

void TYRNActiveObjectManager::SetLinkObjects(TYRNObject* nextOther, TYRNObject* nextMap) {
  if (nextOther != other) {
    Watch(&other, nextOther);
    Debug("<< Active Other object is %s\n", other && other->GetNameRef() ? other->GetNameRef() : "");
  }
  if (nextMap != map) Watch(&map, nextMap);
}

void TYRNActiveObjectManager::LinkObjectGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNActiveObjectManager*>(event->GetTarget());
  if (event->GetSource() == self->map) self->Watch(&self->map, nullptr);
  if (event->GetSource() == self->other) self->Watch(&self->other, nullptr);
}

void TYRNActiveObjectManager::SetActiveObject(TYRNObject* object) {
  if (map) map->SetActiveObject(object);
  if (other) other->SetActiveObject(object);
}

TYRNObject* TYRNActiveObjectManager::Find(const char* name) const {
  TYRNObject* found = other ? other->GetActiveObject(name) : nullptr;
  return found ? found : map ? map->GetActiveObject(name) : nullptr;
}

TYRNObject* TYRNActiveObjectManager::GetActiveArea() const {
  return map ? map->GetActiveObject("MapActiveArea") : nullptr;
}

TYRNObject* TYRNActiveObjectManager::GetMap() const { return map ? map->GetParent() : nullptr; }

TYRNObject* TYRNActiveObjectManager::GetCurrent(const char* className) const {
  TYRNObject* layer = map ? map->GetActiveObject("MapActiveLayer") : nullptr;
  return layer && (!className || layer->IsA(className)) ? layer : nullptr;
}

// ---------------------------------------------------------------- maps

TYRNActiveMapObjectLink* TYRNLinkMapToWindow(TYRNObject* map, const char* windowName) {
  if (!map || !windowName || !*windowName) return nullptr;
  auto* link = dynamic_cast<TYRNActiveMapObjectLink*>(map->GetNamedChild(windowName));
  if (!link) link = new TYRNActiveMapObjectLink(map, windowName);
  if (TYRNObject* old = map->GetLink("MapActiveObjectLink", 0)) {
    if (old == link) return link;
    map->BreakLink(old, "MapActiveObjectLink");
  }
  map->MakeLink(link, "MapActiveObjectLink", 0);
  return link;
}

void TYRNRefreshActiveObjectLink(TYRNObject* object) {
  auto* link = dynamic_cast<TYRNActiveMapObjectLink*>(object);
  if (!link) return;
  TYRNObject* current = link->GetActiveObject(nullptr);
  link->SetActiveObject(current ? current : link->GetParent());
}

TYRNSurroundLayerLookup TYRNSetSurroundLayerLookup(TYRNSurroundLayerLookup lookup) {
  TYRNSurroundLayerLookup former = gSurroundLayer;
  gSurroundLayer = lookup;
  return former;
}

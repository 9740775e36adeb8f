// The objects the user works on: the active map, area, layer, meta layer
// and layout element of the current map as seen in one viewer window, and
// the last object picked in a list tab of the project view. They are kept
// as named links of the object tree, never as fields, and every linked
// object is watched for its destruction, so a link never outlives its
// target.
#pragma once

#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

// The base of both kinds of link objects. Every link it makes is named
// its prefix (the object's own name) followed by the link name, so several
// link objects can link the same target without clashing.
class ZYQ_API TYRNActiveObjectLink : public TYRNObject {
 public:
  TYRNActiveObjectLink(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNActiveObjectLink"; }
  void DestroyRespond() override;

  virtual void SetActiveObject(TYRNObject* object) = 0;
  // A null name: the default object.
  virtual TYRNObject* GetActiveObject(const char* name) const = 0;
  virtual void ClearActiveObjects() = 0;

  // Replaces the link prefix+name on this object; a null object only
  // removes it.
  void SetLink(const char* name, TYRNObject* object, XOMEventCallback destroyCallback);
  const char* GetPrefix() const { return prefix.c_str(); }

 protected:
  std::string Full(const char* name) const { return prefix + name; }
  TYRNObject* Linked(const char* name) const;
  // Stops watching the target once no link of this object names it.
  void UnwatchIfUnlinked(TYRNObject* target, XOMEventCallback destroyCallback);

 private:
  std::string prefix;
};

// The active objects of one map in one viewer window: a child of the map,
// named after the window.
class ZYQ_API TYRNActiveMapObjectLink : public TYRNActiveObjectLink {
 public:
  TYRNActiveMapObjectLink(TYRNObject* map, const char* windowName);
  const char* GetClassName() const override { return "TYRNActiveMapObjectLink"; }

  void SetActiveObject(TYRNObject* object) override;
  TYRNObject* GetActiveObject(const char* name) const override;
  void ClearActiveObjects() override;

  void SetActiveArea(TYRNObject* area, int mode);
  void SetActiveLayer(TYRNObject* layer, int mode);
  void SetActiveMetaLayer(TYRNObject* metaLayer);
  void SetActiveSurround(TYRNObject* surround);
  void SetActiveSurroundItem(TYRNObject* item);

 private:
  static void TargetGoneCB(XOMEvent* event);
  void Link(const char* name, TYRNObject* object) { SetLink(name, object, TargetGoneCB); }
  // The link prefix+name that another object holds.
  TYRNObject* LinkOn(TYRNObject* holder, const char* name) const;
  void ReplaceLinkOn(TYRNObject* holder, const char* name, TYRNObject* target);
  // Null for an object that is being destroyed (or lies under one), so a
  // destroy callback never picks its own dying target again.
  TYRNObject* Alive(TYRNObject* object) const;
  int OfThisMap(TYRNObject* object) const;
  TYRNObject* DefaultArea() const;
  void LeaveSurround(TYRNObject* object);

  TYRNObject* dying = nullptr;
};

// The last object activated in one list tab of the project view.
class ZYQ_API TYRNActiveOtherObjectLink : public TYRNActiveObjectLink {
 public:
  TYRNActiveOtherObjectLink(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNActiveOtherObjectLink"; }

  void SetActiveObject(TYRNObject* object) override;
  TYRNObject* GetActiveObject(const char* name) const override;
  void ClearActiveObjects() override;

 private:
  static void TargetGoneCB(XOMEvent* event);
};

// One per project: the single entry point to the active objects.
class ZYQ_API TYRNActiveObjectManager : public TYRNObject {
 public:
  explicit TYRNActiveObjectManager(TYRNObject* project);
  const char* GetClassName() const override { return "TYRNActiveObjectManager"; }
  void DestroyRespond() override;

  void SetLinkObjects(TYRNObject* other, TYRNObject* map);
  void SetActiveObject(TYRNObject* object);
  TYRNObject* Find(const char* name) const;
  TYRNObject* GetActiveArea() const;
  TYRNObject* GetMap() const;
  TYRNObject* GetCurrent(const char* className) const;
  TYRNActiveObjectLink* GetOtherLinkObject() const { return other; }
  TYRNActiveObjectLink* GetMapLinkObject() const { return map; }

 private:
  static void LinkObjectGoneCB(XOMEvent* event);
  void Watch(TYRNActiveObjectLink** slot, TYRNObject* next);

  TYRNActiveObjectLink* other = nullptr;
  TYRNActiveObjectLink* map = nullptr;
};

// The map's link object for the window's name, made on first use, becomes
// the map's "MapActiveObjectLink".
ZYQ_API TYRNActiveMapObjectLink* TYRNLinkMapToWindow(TYRNObject* map, const char* windowName);
// Reads the link object's default object and sets it again, so a layer
// added to a map without an active layer becomes active.
void TYRNRefreshActiveObjectLink(TYRNObject* link);
// The layer a layout element refers to; the layout model installs it.
// Without it elements refer to no layer.
typedef TYRNObject* (*TYRNSurroundLayerLookup)(TYRNObject* element);
ZYQ_API TYRNSurroundLayerLookup TYRNSetSurroundLayerLookup(TYRNSurroundLayerLookup lookup);

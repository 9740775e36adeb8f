// The drawing queue of a map: the layers a view draws, grouped by drawing
// key, lowest key first. A view layer builds its renderer chain from it and
// compares a fresh queue with the one it built from to tell whether a map
// change calls for a new chain.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "base/render/objects/tyrnobject.h"

class TYRNMapLayer;
class XOMArray;

// The base of the renderers' rendering maps: an object without parent
// that owns an ordered list of entries, which go with it, the last first.
class ZYQ_API RenderingMap : public TYRNObject {
 public:
  RenderingMap();
  ~RenderingMap() override;
  const char* GetClassName() const override { return "RenderingMap"; }
  void DestroyRespond() override;

  // Takes the entry over.
  void AddEntry(TYRNObject* entry);
  int GetEntryCount() const;
  TYRNObject* GetEntry(int index) const;
  // Destroys the entry at the index; nothing out of range.
  virtual void RemoveEntry(int index);
  int GetValue() const { return value; }
  void SetValue(int v) { value = v; }
  int GetFlag() const { return flag; }
  void SetFlag(int on) { flag = on; }

 protected:
  explicit RenderingMap(const char* name);

 private:
  XOMArray* entries;
  int value = 0;
  int flag = 1;
};

// One layer of a group, with the flag that says whether it is drawn.
class ZYQ_API LayerRenderingMap : public RenderingMap {
 public:
  // The render flag starts as the layer's displayable flag.
  LayerRenderingMap(TYRNMapLayer* layer, int kind);
  const char* GetClassName() const override { return "LayerRenderingMap"; }

  TYRNMapLayer* GetMapLayer() const { return layer; }
  int GetKind() const { return kind; }
  int GetRenderFlag() const { return renderFlag; }
  void SetRenderFlag(int flag) { renderFlag = flag; }
  // The position among layers of equal key; lower draws first.
  int64_t GetSubKey() const { return subKey; }
  void SetSubKey(int64_t value) { subKey = value; }

 private:
  TYRNMapLayer* layer;
  int kind;
  int renderFlag;
  int64_t subKey = 0;
};

// A group of the queue: the layers of one drawing key (its priority), in
// drawing order. A disabled group draws nothing.
class ZYQ_API LayerItemArray : public TYRNObject {
 public:
  explicit LayerItemArray(int64_t priority);
  ~LayerItemArray() override;
  const char* GetClassName() const override { return "LayerItemArray"; }

  int64_t GetPriority() const { return priority; }
  int GetEnabled() const { return enabled; }
  void SetEnabled(int on) { enabled = on; }
  // The kind of the last insertion.
  int GetKind() const { return kind; }
  int GetCount() const;

  void InsertLayer(int index, int kind, TYRNMapLayer* layer);
  // Out-of-range indices answer null or 0.
  LayerRenderingMap* GetItem(int index) const;
  TYRNMapLayer* GetLayer(int index) const;
  int GetRenderFlag(int index) const;
  // The changed item, null for an index out of range.
  LayerRenderingMap* SetRenderFlag(int flag, int index);
  void RemoveItem(int index);

  // 1 when priority, enabled flag, item count and every item's layer and
  // render flag are equal.
  int Equals(const LayerItemArray* other) const;
  int Differs(const LayerItemArray* other) const { return !Equals(other); }

 private:
  int64_t priority;
  int enabled = 1;
  int kind = 0;
  XOMArray* items;
};

// A new empty queue (an array of LayerItemArray groups).
ZYQ_API XOMArray* CreateRenderingQueueArray();
// 1 when one renderer draws both: two vector layers, two meta layers, or
// two image layers of which neither is a bitmap layer.
ZYQ_API int CanRenderTogether(const TYRNObject* a, const TYRNObject* b);
// Queues the layer by ascending priority: it joins the first group of its
// priority whose layers it can be drawn with, placed by its order index;
// otherwise a new group goes after the groups of that priority it cannot
// join, or between the lower and the higher priorities.
ZYQ_API void InsertIntoRenderingQueue(XOMArray* queue, int64_t priority, int64_t orderIndex, TYRNMapLayer* layer);
// The group at the index; null out of range or without a queue.
ZYQ_API LayerItemArray* SafeArrayAt(const XOMArray* queue, int index);
// 1 when both queues have as many groups and each pair is equal (null
// queues are equal only to each other).
ZYQ_API int RenderingQueuesEqual(const XOMArray* a, const XOMArray* b);
// Destroys the groups and the array; null is ignored.
ZYQ_API void DestroyObjectArray(XOMArray* queue);

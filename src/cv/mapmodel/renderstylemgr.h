// References from map layers to the parts of their representation styles.
// Vector shapes are drawn part by part in drawing-priority order; the
// spatial index of a layer's shapes keeps these small records instead of
// looking every shape's style up again, and asks the manager to re-bind
// them whenever the style table changes, since the style pointers they
// hold are valid only until then.
#pragma once

#include <map>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNMapLayer;
struct ARTPart_t;
struct ARTStyle_t;
struct ARTStyleList_t;

// One part of one style, named by key and part index. The priority is the
// part's drawing priority, -1 when there is no part.
class ZYQ_API StylePartRef {
 public:
  StylePartRef(const char* key, ARTStyleList_t* styleList, ARTStyle_t* style, ARTPart_t* part);
  StylePartRef(const StylePartRef& other);
  StylePartRef& operator=(const StylePartRef&) = delete;
  ~StylePartRef();

  // A null style keeps the priority as it was.
  void SetStyle(ARTStyle_t* style, int partIndex);
  void Rebind(ARTStyleList_t* styleList, ARTStyle_t* style, int partIndex);

  int GetPartPriority() const { return partPriority; }
  int GetPartIndex() const { return partIndex; }
  const char* GetKey() const { return key; }
  ARTStyleList_t* GetStyleList() const { return styleList; }
  ARTStyle_t* GetStyle() const { return style; }
  // The part the reference names now, or null.
  ARTPart_t* GetPart() const;

 private:
  int partPriority = -1;
  int partIndex = -1;
  char* key = nullptr;
  ARTStyleList_t* styleList = nullptr;
  ARTStyle_t* style = nullptr;
};

// The references of one map layer for one style-table type; a child of
// the layer, owning its references.
class ZYQ_API TYRNLayerRenderStyle : public TYRNObject {
 public:
  TYRNLayerRenderStyle(TYRNMapLayer* layer, int rstType);
  ~TYRNLayerRenderStyle() override;
  const char* GetClassName() const override { return "TYRNLayerRenderStyle"; }

  int GetRSTType() const { return rstType; }
  RSTAbstract* GetRST() const;
  StylePartRef* FindPartRef(const char* key, int partIndex) const;
  // Makes and files the reference when missing; null when the table, the
  // key's style or the part is missing.
  StylePartRef* GetPartRef(const char* key, int partIndex);
  void AddKeyParts(const char* key);
  int CountKeyRefs(const char* key) const;
  int CountRefs() const { return static_cast<int>(refs.size()); }
  int RefreshPartPriorities();
  int RebindAll();
  int RebindKeyPart(const char* key, int partIndex);
  int ClearPartRefs();

 private:
  int rstType;
  std::multimap<int, StylePartRef*> refs;
};

class ZYQ_API TYRNRenderStyleMgr : public TYRNObject {
 public:
  static TYRNRenderStyleMgr* GetInstance();
  ~TYRNRenderStyleMgr() override;
  const char* GetClassName() const override { return "TYRNRenderStyleMgr"; }

  TYRNLayerRenderStyle* FindLayerStyle(int type, TYRNMapLayer* layer) const;
  TYRNLayerRenderStyle* GetLayerStyle(int type, TYRNMapLayer* layer);
  StylePartRef* GetPartRef(int type, TYRNMapLayer* layer, const char* key, int partIndex);
  int CountKeyRefs(int type, TYRNMapLayer* layer, const char* key) const;
  int RefreshPartPriorities(int type, TYRNMapLayer* layer);
  int RebindAll(int type, TYRNMapLayer* layer);
  int RebindKeyPart(int type, TYRNMapLayer* layer, const char* key, int partIndex);
  int RemoveLayerStyle(int type, TYRNMapLayer* layer);
  // Drops every filing of a style that is going away.
  void Forget(TYRNLayerRenderStyle* style);

 private:
  TYRNRenderStyleMgr();
  // Every style of the layer with the type; answers 1.
  int ApplyToAll(int type, TYRNMapLayer* layer, int (TYRNLayerRenderStyle::*operation)());
  std::multimap<int, TYRNLayerRenderStyle*> styles;
};

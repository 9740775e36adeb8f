// Two process-wide caches that spare one drawing pass the style look-ups
// of thousands of shapes sharing a few styles: per map layer the style
// last found for a representation code with its parts by index, the room
// one style needs around a shape, and the colour of the last style part.
// Renderers clear both when they start a region, so nothing outlives it.
#pragma once

#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class HashTable;
class RSTAbstract;
class TYRNMapLayer;
class TYRNMapVectorLayer;
class XOMColor;
struct ARTPart_t;
struct ARTStyle_t;
struct GDBVertex;

struct ZYQ_API LayerStyleCacheEntry {
  ARTStyle_t* style = nullptr;
  int repCode = -1;
  // Part pointers by part index, null where none was recorded; hasList
  // tells an empty list from none.
  std::vector<ARTPart_t*> parts;
  int hasList = 0;
  int nonNullCount = 0;

  void SetPart(int code, ARTStyle_t* styleIn, ARTPart_t* part, int partIndex);
  int GetLength() const { return static_cast<int>(parts.size()); }
  // The part of an index when the entry holds the code, else null.
  ARTPart_t* GetPart(int code, int partIndex) const;
};

class ZYQ_API TYRNDefaultQuickStyleCache : public TYRNObject {
 public:
  static TYRNDefaultQuickStyleCache* GetInstance();
  ~TYRNDefaultQuickStyleCache() override;
  const char* GetClassName() const override { return "TYRNDefaultQuickStyleCache"; }

  void RememberStyle(TYRNMapLayer* layer, int repCode, ARTStyle_t* style, ARTPart_t* part, int partIndex);
  // The layer's entry, or null.
  LayerStyleCacheEntry* FindEntry(const TYRNMapLayer* layer) const;
  HashTable* GetLayerTable() const { return layerTable; }
  // Grows the box by the room the style needs; 1 when it did.
  int GrowExtent(TYRNMapVectorLayer* layer, RSTAbstract* rst, ARTStyle_t* style, ARTPart_t* part, GDBVertex* low,
                 GDBVertex* high);
  void Clear();

 private:
  TYRNDefaultQuickStyleCache();
  HashTable* layerTable = nullptr;
  TYRNMapVectorLayer* marginLayer = nullptr;
  ARTStyle_t* marginStyle = nullptr;
  double marginX = 0.0;
  double marginY = 0.0;
};

class ZYQ_API TYRNColorQuickStyleCache : public TYRNObject {
 public:
  static TYRNColorQuickStyleCache* GetInstance();
  ~TYRNColorQuickStyleCache() override;
  const char* GetClassName() const override { return "TYRNColorQuickStyleCache"; }

  // Nothing changes for the key already held, whatever the colour.
  void SetColor(const ARTPart_t* key, const XOMColor* colour);
  // The cached colour of the key, or null.
  const XOMColor* GetColor(const ARTPart_t* key) const;
  const ARTPart_t* GetKey() const { return key; }
  void Clear();

 private:
  TYRNColorQuickStyleCache();
  const ARTPart_t* key = nullptr;
  XOMColor* colour = nullptr;
};

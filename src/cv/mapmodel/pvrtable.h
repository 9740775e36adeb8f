// Placed shapes filed by drawing priority. The spatial index of a vector
// layer files every shape once per style part; a drawing pass merges the
// tables of the nodes it meets into one table of references and walks it
// from the lowest priority to the highest, and within one priority by
// shape id, so that parts are drawn across the whole view, not shape by
// shape.
#pragma once

#include <cstdint>
#include <map>

#include "base/xom/object.h"
#include "platform/export/zyqapi.h"

class LayerPVRTable;
class StylePartRef;
class TYRNGeoref;
class TYRNMapVectorLayer;
struct ARTPart_t;
struct ARTStyle_t;
struct GDBVertex;

class ZYQ_API LayerPVREntry : public XOMObject {
 public:
  // With the shared flag set the part reference is the render style
  // manager's and the entry neither frees nor copies it.
  LayerPVREntry(TYRNGeoref* georef, TYRNMapVectorLayer* layer, const char* key, ARTStyle_t* style, ARTPart_t* part,
                int shapeId, const GDBVertex* low, const GDBVertex* high, const uint8_t* shared);
  LayerPVREntry(const LayerPVREntry& other);
  LayerPVREntry& operator=(const LayerPVREntry&) = delete;
  ~LayerPVREntry() override;
  const char* GetClassName() const override { return "LayerPVREntry"; }

  void SetText(const char* text);
  const char* GetText() const { return text; }
  // The part priority of the reference, -1 without one.
  int GetPartPriority() const;

  double lowX = 0, lowY = 0, highX = 0, highY = 0;
  StylePartRef* partRef = nullptr;
  // The quadtree node that files the entry, and that node's table, which
  // destroys the entry when it removes it.
  void* node = nullptr;
  LayerPVRTable* nodeTable = nullptr;
  TYRNGeoref* georef = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  int shapeId = -1;
  uint8_t shared = 0;

 private:
  char* text = nullptr;
};

class ZYQ_API LayerPVRPriority {
 public:
  LayerPVRPriority(int priority, int referencing);
  LayerPVRPriority(const LayerPVRPriority&) = delete;
  LayerPVRPriority& operator=(const LayerPVRPriority&) = delete;
  virtual ~LayerPVRPriority();
  virtual const char* GetClassName() const { return "LayerPVRPriority"; }

  LayerPVREntry* CreateEntry(TYRNGeoref* georef, TYRNMapVectorLayer* layer, const char* key, ARTStyle_t* style,
                             ARTPart_t* part, int shapeId, const GDBVertex* low, const GDBVertex* high,
                             const uint8_t* shared);
  // A referencing list files the entry itself, an owning list a copy.
  void Add(LayerPVREntry* entry, TYRNGeoref* georef);
  // Adds the other list's entries whose extent meets the box; touching
  // counts.
  void CollectOverlapping(const LayerPVRPriority* other, TYRNGeoref* georef, const GDBVertex* low,
                          const GDBVertex* high);
  LayerPVREntry* First();
  LayerPVREntry* Next();
  int Remove(LayerPVREntry* entry);

  int GetPriority() const { return priority; }
  int IsReferencing() const { return referencing; }
  int GetSize() const { return static_cast<int>(entries.size()); }

 private:
  int priority;
  int referencing;
  std::multimap<int, LayerPVREntry*> entries;
  std::multimap<int, LayerPVREntry*>::iterator cursor;
};

class ZYQ_API LayerPVRTable {
 public:
  LayerPVRTable() : cursor(lists.end()) {}
  LayerPVRTable(const LayerPVRTable&) = delete;
  LayerPVRTable& operator=(const LayerPVRTable&) = delete;
  ~LayerPVRTable();

  LayerPVRPriority* FindPriority(int priority) const;
  // The list of the priority, which keeps its own flag, or a new one.
  LayerPVRPriority* GetPriority(int priority, int referencing);
  LayerPVREntry* AddNew(TYRNGeoref* georef, TYRNMapVectorLayer* layer, const char* key, int priority, ARTStyle_t* style,
                        ARTPart_t* part, int shapeId, const GDBVertex* low, const GDBVertex* high,
                        const uint8_t* shared);
  void AddExisting(int priority, LayerPVREntry* entry, TYRNGeoref* georef);
  void MergeOverlapping(const LayerPVRTable* other, TYRNGeoref* georef, const GDBVertex* low, const GDBVertex* high);
  int Remove(LayerPVREntry* entry);
  LayerPVREntry* First();
  LayerPVREntry* Next();

  int GetCount() const { return count; }
  // Grows with every entry added or removed through the table, so that
  // what was derived from its entries can tell it went out of date.
  uint64_t GetChanges() const { return changes; }

 private:
  int count = 0;
  uint64_t changes = 0;
  std::map<int, LayerPVRPriority*> lists;
  std::map<int, LayerPVRPriority*>::iterator cursor;
};

// A layer's legend: the set of representation keys (or class values) the
// user hid on this layer alone, and a flag for "all hidden". Legends are
// children of their layer found by name and recreated from that name when
// a project is read; they save nothing of their own.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class HashTable;
class PTNSubTree;

class ZYQ_API TYRNLayerLegend : public TYRNObject {
 public:
  TYRNLayerLegend(TYRNObject* parent, const char* name, HashTable* table);
  ~TYRNLayerLegend() override;
  const char* GetClassName() const override { return "TYRNLayerLegend"; }
  int Serialize(PTNSubTree*) const override { return 1; }

  // The registry's create function: the kind of key table comes from the
  // start of the name; null for a name no legend has.
  static TYRNObject* CreateByName(TYRNObject* parent, const char* name, PTNSubTree* tree);

  HashTable* GetTable() const { return table; }
  int IsAllHidden() const { return allHidden; }
  void SetAllHidden(int flag) { allHidden = flag; }
  // Destroys the items (the children) and empties the table.
  void Clear();

 private:
  HashTable* table;
  int allHidden = 0;
};

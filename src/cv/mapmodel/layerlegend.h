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

// An item of a legend: one hidden key, kept so that it is written with the
// legend and indexed again in the legend's key table when read back.
class ZYQ_API TYRNLayerItem : public TYRNObject {
 public:
  TYRNLayerItem(TYRNObject* parent, const char* name);
  ~TYRNLayerItem() override;
  const char* GetClassName() const override { return "TYRNLayerItem"; }
  // The key as the leaf "Key-Value"; 0 without a tree.
  int Serialize(PTNSubTree* tree) const override;
  // Takes the key of a "Key-Value" leaf; 0 without a tree.
  virtual int ReadKey(const PTNSubTree* tree);
  virtual void SetKey(const char* text);
  virtual const char* GetKey() const { return key; }

 protected:
  // Integer keys are kept as their "%d" text.
  void SetIntegerKey(int value);

 private:
  char* key = nullptr;
};

// The hidden representation key of a vector layer.
class ZYQ_API TYRNVectorLayerItem : public TYRNLayerItem {
 public:
  TYRNVectorLayerItem(TYRNObject* parent, const char* name, const char* key);
  const char* GetClassName() const override { return "TYRNVectorLayerItem"; }
  // Rebuilt under its legend and indexed by its key text there (an item
  // without a key under the empty key), unless the key has an item.
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

// The hidden class of a thematic layer.
class ZYQ_API TYRNThematicLayerItem : public TYRNLayerItem {
 public:
  TYRNThematicLayerItem(TYRNObject* parent, const char* name, const char* key);
  const char* GetClassName() const override { return "TYRNThematicLayerItem"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

// The hidden class value of a pseudo-colour layer, kept as its "%d" text.
class ZYQ_API TYRNPCTLayerItem : public TYRNLayerItem {
 public:
  TYRNPCTLayerItem(TYRNObject* parent, const char* name, int value);
  const char* GetClassName() const override { return "TYRNPCTLayerItem"; }
  // Rebuilt under its legend and indexed by its value there, unless the
  // value already has an item.
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

// The hidden value of an RGB layer, kept as its "%d" text.
class ZYQ_API TYRNRGBLayerItem : public TYRNLayerItem {
 public:
  TYRNRGBLayerItem(TYRNObject* parent, const char* name, int value);
  const char* GetClassName() const override { return "TYRNRGBLayerItem"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

// Legends and their items: making a legend from its name, the vector, thematic, pseudo-colour and RGB items with
// their text or integer keys, and filing each item read from a project in its legend's table.
#include "cv/mapmodel/layerlegend.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/heap.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/hashtable.h"

namespace {

TYRNObject* CreateLegendFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return TYRNLayerLegend::CreateByName(parent, name, tree);
}

// Gives null both for a parent that is no legend (or is null) and for a legend made without a
// table; ReadAndIndex treats the two alike and leaves the item unfiled.
HashTable* ParentTable(TYRNObject* parent) {
  auto* legend = dynamic_cast<TYRNLayerLegend*>(parent);
  return legend ? legend->GetTable() : nullptr;
}

// Reads the key of a new item from the tree and files the item in its
// legend's table when the key has none there yet; a failed read destroys
// the item.
TYRNObject* ReadAndIndex(TYRNLayerItem* item, PTNSubTree* tree) {
  // The item was already built under its parent, so on failure it is destroyed here and callers
  // get null instead of a half-read item.
  if (!item->ReadKey(tree)) {
    item->DestroyNow();
    return nullptr;
  }
  HashTable* table = ParentTable(item->GetParent());
  // A missing key counts as the empty text, so items without one share a single entry: "" in a
  // text table, 0 in an integer table.
  const char* key = item->GetKey() ? item->GetKey() : "";
  if (!table) return item;
  if (table->IsTextKeyed()) {
    // The first item with a key keeps the entry. A later duplicate is still returned and stays a
    // child of the legend, but the table does not lead to it.
    if (!table->Find(key)) table->Insert(key, item);
  } else {
    // Items hold integer keys as text, so the number is recovered here: "17" is filed under 17,
    // and text that does not start with a number under 0.
    const int64_t value = std::atoi(key);
    if (!table->Find(value)) table->Insert(value, item);
  }
  return item;
}

}  // namespace

// The legend takes ownership of the table, which may be null, and deletes it in its destructor.
TYRNLayerLegend::TYRNLayerLegend(TYRNObject* parent, const char* name, HashTable* table_)
    : TYRNObject(parent, name), table(table_) {
  mcRegisterTYRNClass("TYRNLayerLegend", "TYRNObject", CreateLegendFromTree);
  // A legend is read before its items: they must be known by then.
  mcRegisterTYRNClass("TYRNLayerItem", "TYRNObject", nullptr);
  mcRegisterTYRNClass("TYRNPCTLayerItem", "TYRNLayerItem", TYRNPCTLayerItem::CreateFromTree);
  mcRegisterTYRNClass("TYRNRGBLayerItem", "TYRNLayerItem", TYRNRGBLayerItem::CreateFromTree);
  mcRegisterTYRNClass("TYRNVectorLayerItem", "TYRNLayerItem", TYRNVectorLayerItem::CreateFromTree);
  mcRegisterTYRNClass("TYRNThematicLayerItem", "TYRNLayerItem", TYRNThematicLayerItem::CreateFromTree);
}

TYRNLayerLegend::~TYRNLayerLegend() { delete table; }

// The table holds pointers to the children, so the two are emptied together; a table left filled
// would still hand out destroyed items. The all-hidden flag is not touched.
void TYRNLayerLegend::Clear() {
  DestroyChildren();
  if (table) table->Clear();
}

// Compares only the start of the name, ignoring case, and takes the first kind that fits:
// "tyrnrgb2" gets an integer table of 32 buckets, "TYRNIndirect" a text table of 512. The tree is
// not used.
TYRNObject* TYRNLayerLegend::CreateByName(TYRNObject* parent, const char* name, PTNSubTree*) {
  struct Kind {
    const char* prefix;
    int buckets;
    int textKeys;
  };
  // No prefix here is the start of another, so the order of the rows does not matter; a new row
  // that breaks this must stand before the shorter one.
  static const Kind kinds[] = {
      {"TYRNPCT", 256, 0}, {"TYRNInd", 512, 1}, {"TYRNDir", 512, 1}, {"TYRNThematic", 512, 1}, {"TYRNRGB", 32, 0}};
  if (!name) return nullptr;
  for (const Kind& kind : kinds) {
    if (strncasecmp(name, kind.prefix, std::strlen(kind.prefix)) != 0) continue;
    HashTable* table = kind.textKeys ? HashTable::NewTextTable(kind.buckets) : HashTable::NewIntegerTable(kind.buckets);
    return new TYRNLayerLegend(parent, name, table);
  }
  return nullptr;
}

// ---- items ----

TYRNLayerItem::TYRNLayerItem(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNLayerItem", "TYRNObject", nullptr);
}

TYRNLayerItem::~TYRNLayerItem() { std::free(key); }

int TYRNLayerItem::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  // A missing key is written as an empty leaf. ReadAndIndex files null and empty keys under the
  // same entry, so the difference does not matter on reading.
  tree->AddChild(new PTNString("Key-Value", key ? key : ""));
  return 1;
}

// A tree without the leaf still succeeds and leaves the key as the constructor set it: null for
// vector and thematic items, "0" for pseudo-colour and RGB items.
int TYRNLayerItem::ReadKey(const PTNSubTree* tree) {
  if (!tree) return 0;
  if (tree->GetChild("Key-Value")) SetKey(tree->GetChildAsString("Key-Value"));
  return 1;
}

// The item keeps its own copy, freed by the next SetKey or the destructor, so a pointer from
// GetKey lasts only until then.
void TYRNLayerItem::SetKey(const char* text) {
  std::free(key);
  key = text ? _HString(text) : nullptr;
}

TYRNVectorLayerItem::TYRNVectorLayerItem(TYRNObject* parent, const char* name, const char* keyText)
    : TYRNLayerItem(parent, name) {
  mcRegisterTYRNClass("TYRNVectorLayerItem", "TYRNLayerItem", CreateFromTree);
  if (keyText) SetKey(keyText);
}

TYRNObject* TYRNVectorLayerItem::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return tree ? ReadAndIndex(new TYRNVectorLayerItem(parent, name, nullptr), tree) : nullptr;
}

TYRNThematicLayerItem::TYRNThematicLayerItem(TYRNObject* parent, const char* name, const char* keyText)
    : TYRNLayerItem(parent, name) {
  mcRegisterTYRNClass("TYRNThematicLayerItem", "TYRNLayerItem", CreateFromTree);
  if (keyText) SetKey(keyText);
}

TYRNObject* TYRNThematicLayerItem::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return tree ? ReadAndIndex(new TYRNThematicLayerItem(parent, name, nullptr), tree) : nullptr;
}

void TYRNLayerItem::SetIntegerKey(int value) {
  // The longest 32-bit value, "-2147483648", takes 11 characters and a terminator, so 16 bytes are
  // enough.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetKey(text);
}

TYRNPCTLayerItem::TYRNPCTLayerItem(TYRNObject* parent, const char* name, int value) : TYRNLayerItem(parent, name) {
  mcRegisterTYRNClass("TYRNPCTLayerItem", "TYRNLayerItem", CreateFromTree);
  SetIntegerKey(value);
}

TYRNObject* TYRNPCTLayerItem::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  // The 0 is only a starting key: ReadKey replaces it when the tree has a "Key-Value" leaf,
  // otherwise the item is filed under 0.
  return tree ? ReadAndIndex(new TYRNPCTLayerItem(parent, name, 0), tree) : nullptr;
}

TYRNRGBLayerItem::TYRNRGBLayerItem(TYRNObject* parent, const char* name, int value) : TYRNLayerItem(parent, name) {
  mcRegisterTYRNClass("TYRNRGBLayerItem", "TYRNLayerItem", CreateFromTree);
  SetIntegerKey(value);
}

TYRNObject* TYRNRGBLayerItem::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return tree ? ReadAndIndex(new TYRNRGBLayerItem(parent, name, 0), tree) : nullptr;
}

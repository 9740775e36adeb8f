/*
 * Makes legends from their names and ties each to a hash table of hidden keys. The start of the
 * name decides whether the keys are text or integers, and the legend owns the table from then on
 * and deletes it.
 */
#include "cv/cvbase/layerlegend.h"

#include <strings.h>

#include <cstring>

#include "base/render/objects/tyrnregistry.h"
#include "cv/cvbase/hashtable.h"

namespace {

TYRNObject* CreateLegendFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return TYRNLayerLegend::CreateByName(parent, name, tree);
}

}  // namespace

TYRNLayerLegend::TYRNLayerLegend(TYRNObject* parent, const char* name, HashTable* table_)
    : TYRNObject(parent, name), table(table_) {
  mcRegisterTYRNClass("TYRNLayerLegend", "TYRNObject", CreateLegendFromTree);
}

TYRNLayerLegend::~TYRNLayerLegend() { delete table; }

// The "all hidden" flag is not reset here.
void TYRNLayerLegend::Clear() {
  DestroyChildren();
  if (table) table->Clear();
}

TYRNObject* TYRNLayerLegend::CreateByName(TYRNObject* parent, const char* name, PTNSubTree*) {
  struct Kind {
    const char* prefix;
    int buckets;
    int textKeys;
  };
  static const Kind kinds[] = {
      {"TYRNPCT", 256, 0}, {"TYRNInd", 512, 1}, {"TYRNDir", 512, 1}, {"TYRNThematic", 512, 1}, {"TYRNRGB", 32, 0}};
  if (!name) return nullptr;
  // Letter case is ignored and the rest of the name is free: "tyrnIndex2" matches TYRNInd and gets
  // a text table of 512 buckets.
  for (const Kind& kind : kinds) {
    if (strncasecmp(name, kind.prefix, std::strlen(kind.prefix)) != 0) continue;
    HashTable* table = kind.textKeys ? HashTable::NewTextTable(kind.buckets) : HashTable::NewIntegerTable(kind.buckets);
    return new TYRNLayerLegend(parent, name, table);
  }
  return nullptr;
}

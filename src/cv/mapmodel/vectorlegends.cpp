// Hiding single representation keys of a vector map layer. The shared
// and the direct table may draw other layers too, so a hidden key lives in
// this layer's legend of that table, never in the table; the default table
// is the layer's own and keeps its visibility itself.
#include <string>

#include "base/low/stringlist.h"
#include "base/omxrst/rstevents.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/hashtable.h"
#include "cv/mapmodel/layerlegend.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"

namespace {

enum { kAllDefaultKeys = 7 };

int KeyHidden(const TYRNLayerLegend* legend, const char* key) {
  return legend->IsAllHidden() || (legend->GetTable() && key && legend->GetTable()->Find(key));
}

int HasNoHiddenKey(const TYRNLayerLegend* legend) {
  return legend && (!legend->GetTable() || legend->GetTable()->GetCount() == 0);
}

}  // namespace

int TYRNMapVectorLayer::IsRepCodeVisible(RSTAbstract* rst, const char* key) {
  if (!rst) return 1;
  const int type = rst->GetRSTType();
  if (type == 1 && directLegend) return !KeyHidden(directLegend, key);
  if (type == 0 && indirectLegend) return !KeyHidden(indirectLegend, key);
  if (type == 8 && key && rst->IsA("RSTDefault")) return static_cast<RSTDefault*>(rst)->IsKeyVisible(key);
  return 1;
}

int TYRNMapVectorLayer::IsRepCodeVisibleFor(int rstKind, const char* key) {
  return rstKind < 0 ? 1 : IsRepCodeVisible(GetRST(rstKind), key);
}

void TYRNMapVectorLayer::SetRepCodeVisible(RSTAbstract* rst, const char* key, int visible, int notify) {
  if (!rst) return;
  if (rst->IsA("RSTDefault")) {
    if (key) static_cast<RSTDefault*>(rst)->SetKeyVisible(visible, key);
    return;
  }
  TYRNLayerLegend* legend = rst->IsA("RSTDirect") ? directLegend : rst->IsA("RSTIndirect") ? indirectLegend : nullptr;
  if (!legend || !key) return;
  HashTable* table = legend->GetTable();
  if (!visible) {
    if (table && !table->Find(key)) {
      const std::string name = std::string("TYRNVectorLayerItem_") + key;
      table->Insert(key, new TYRNVectorLayerItem(legend, name.c_str(), key));
    }
  } else {
    if (table)
      if (auto* item = static_cast<TYRNObject*>(table->Find(key))) {
        table->Remove(key, item);
        item->DestroyNow();
      }
    legend->SetAllHidden(0);
  }
  if (notify) SendEvent(new RSTVisibilityChangedEvent(this));
}

char** TYRNMapVectorLayer::GetUsedRepCodes(int listType) {
  GDBLayer_t* gdb = GetGDBLayer();
  return composite && gdb ? composite->GetUsedKeysOfListType(gdb, listType) : nullptr;
}

void TYRNMapVectorLayer::SetRSTKeysVisible(RSTAbstract* rst, int visible, int notify) {
  if (rst) {
    HeapList keys(GetUsedRepCodes(rst->GetRSTType()));
    for (char** key = keys.get(); key && *key; ++key) SetRepCodeVisible(rst, *key, visible, 0);
  }
  if (notify) SendEvent(new RSTVisibilityChangedEvent(this));
}

void TYRNMapVectorLayer::SetAllItemsVisible(int visible) {
  for (TYRNLayerLegend* legend : {directLegend, indirectLegend}) {
    if (!legend) continue;
    legend->Clear();
    legend->SetAllHidden(!visible);
  }
  SetRSTKeysVisible(GetRST(0), visible, 0);
  SetRSTKeysVisible(GetDirectRST(), visible, 0);
  if (RSTDefault* table = GetDefaultRST()) table->SetKeyVisible(visible, nullptr);
  SendEvent(new RSTVisibilityChangedEvent(this));
}

int TYRNMapVectorLayer::AreAllItemsVisible() {
  RSTDefault* table = GetDefaultRST();
  return table && table->GetVisibility() == kAllDefaultKeys && HasNoHiddenKey(directLegend) &&
         HasNoHiddenKey(indirectLegend);
}

int TYRNMapVectorLayer::AreAllItemsHidden() {
  RSTDefault* table = GetDefaultRST();
  return table && table->GetVisibility() == 0 && directLegend && directLegend->IsAllHidden() && indirectLegend &&
         indirectLegend->IsAllHidden();
}

int TYRNMapVectorLayer::HasMixedItemVisibility() { return !AreAllItemsVisible() && !AreAllItemsHidden(); }

void TYRNMapVectorLayer::LegendEventCB(XOMEvent* event) {
  auto* layer = static_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>(event->GetTarget()));
  auto* source = static_cast<TYRNObject*>(event->GetSource());
  switch (event->GetCode()) {
    case VLYRREPCodeFieldModifiedEvent::Code: {
      RST* shared = layer->GetIndirectRST();
      if (shared && shared->IsA("RSTIndirect") && layer->indirectLegend && layer->indirectLegend->GetTable())
        layer->indirectLegend->Clear();
      return;
    }
    case RSTModifiedREPCodeKeyEvent::Code: {
      if (!source || !source->IsA("RSTIndirect")) return;
      auto* renamed = static_cast<REPModifiedREPCodeEvent*>(event);
      auto* table = static_cast<RSTAbstract*>(source);
      // The item of the old key goes with it; the style under its new key
      // shows again.
      if (renamed->oldKey) layer->SetRepCodeVisible(table, renamed->oldKey, 1, 0);
      layer->SetRepCodeVisible(table, renamed->newKey, 1, 1);
      return;
    }
    case RSTRegeneratedEvent::Code:
      if (source && source->IsA("RSTIndirect") && layer->indirectLegend) layer->indirectLegend->Clear();
      return;
    case WObjectDestroyEvent::Code:
      if (layer->directLegend) layer->directLegend->Clear();
      return;
    default:
      return;
  }
}

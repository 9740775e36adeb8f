// The thematic legend entry: its key, the class it shows or hides, its
// description and its place among its siblings.
#include "cv/viewer/thematiclegenditem.h"

#include <cstdint>

#include "base/low/textutil.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/mapthematiclayer.h"

TYRNMapLayerThematicLegendTI::TYRNMapLayerThematicLegendTI(TYRNProjectView* view, const char* k, RSTAbstract* t,
                                                           YXTTreeItem* parent, const char* icon, int checkBox)
    : TYRNMapLayerLegendTI(view, parent, icon, checkBox), key(k ? k : ""), table(t) {
  // Room for any parameter's value; only its presence counts.
  uint8_t scratch[256] = {};
  ARTPart_t* first = GetStylePart(0);
  secondColour = first && ARTGetPartParam(first, 22, scratch) == 0 ? 1 : 0;
  UpdateCheck();
}

ARTStyle_t* TYRNMapLayerThematicLegendTI::GetStyle() const {
  if (key.empty() || !GetLayer() || !table) return nullptr;
  return table->GetStyleByKey(key.c_str());
}

ARTPart_t* TYRNMapLayerThematicLegendTI::GetStylePart(int index) const {
  ARTStyle_t* style = GetStyle();
  return style ? ARTGetPart(style, index) : nullptr;
}

void TYRNMapLayerThematicLegendTI::UpdateText() {
  const char* description = table ? table->GetDescriptionByKey(key.c_str()) : nullptr;
  SetText(description ? description : "", 0);
}

void TYRNMapLayerThematicLegendTI::UpdateCheck() {
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(GetLayer());
  if (!layer || !table) return;
  SetChecked(layer->IsClassValueUsed(table, key.c_str()), 1);
}

void TYRNMapLayerThematicLegendTI::CommitRename() {
  if (table) table->ChangeREPCodeDesc(key.c_str(), GetStyle(), GetText() ? GetText() : "");
}

void TYRNMapLayerThematicLegendTI::ShowClass(int visible) {
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(GetLayer());
  if (!layer || !table) return;
  if ((layer->IsClassValueUsed(table, key.c_str()) != 0) != (visible != 0))
    layer->SetClassVisible(table, key.c_str(), visible, 1);
}

void TYRNMapLayerThematicLegendTI::ShowObject() { ShowClass(1); }

void TYRNMapLayerThematicLegendTI::HideObject() { ShowClass(0); }

int TYRNMapLayerThematicLegendTI::CompareOrder(const TYRNMapLayerThematicLegendTI* other) const {
  return other ? SpecialStrCmp(key.c_str(), other->key.c_str()) : 0;
}

int TYRNMapLayerThematicLegendTI::CompareItems(YXTTreeItem* other) {
  return CompareOrder(dynamic_cast<TYRNMapLayerThematicLegendTI*>(other));
}

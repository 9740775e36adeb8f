// The legend entry of one representation code below a thematic map
// layer's item: the code's description as its text and a check box for
// whether the layer shows that class.
#pragma once

#include <string>

#include "cv/viewer/maplayertreeitems.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNProjectView;
struct ARTPart_t;
struct ARTStyle_t;

class ZYQ_API TYRNMapLayerThematicLegendTI : public TYRNMapLayerLegendTI {
 public:
  // The key is copied; a null key is an empty one.
  TYRNMapLayerThematicLegendTI(TYRNProjectView* view, const char* key, RSTAbstract* table, YXTTreeItem* parent,
                               const char* icon, int checkBox);
  const char* GetClassName() const override { return "TYRNMapLayerThematicLegendTI"; }
  int GetItemType() const { return GetKind(); }

  const char* GetKey() const { return key.c_str(); }
  int HasSecondColour() const { return secondColour; }
  ARTStyle_t* GetStyle() const;
  ARTPart_t* GetStylePart(int index) const;
  // Text := the table's description of the key.
  void UpdateText();
  // The check mark := whether the layer shows the key's class.
  void UpdateCheck();
  // The edited text becomes the description of the key's code.
  void CommitRename();
  void ShowObject();
  void HideObject();
  // Siblings ordered by key, numbers by their value.
  int CompareOrder(const TYRNMapLayerThematicLegendTI* other) const;

  void ActionWhenNameChanged() override { CommitRename(); }
  void ActionWhenChecked() override { ShowObject(); }
  void ActionWhenUnChecked() override { HideObject(); }
  int CompareItems(YXTTreeItem* other) override;

 private:
  void ShowClass(int visible);
  std::string key;
  RSTAbstract* table = nullptr;
  int secondColour = 0;
};

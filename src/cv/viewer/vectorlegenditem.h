// The legend entry of one representation code below a vector map layer's
// item: key and description as its text, a check box for whether the layer
// draws that code's shapes, colour entries per style part and the style
// chooser in its pop-up.
#pragma once

#include <string>

#include "cv/viewer/maplayertreeitems.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class RSTPreview;
class WUXDrawContext;
class XOMRect;
class XOMEvent;
class YXTColorPanel;
struct ARTPart_t;
struct ARTStyle_t;

class ZYQ_API TYRNMapLayerVectorLegendTI : public TYRNMapLayerLegendTI {
 public:
  // The key is copied; a null key is an empty one.
  TYRNMapLayerVectorLegendTI(TYRNProjectView* view, const char* key, RSTAbstract* table, YXTTreeItem* parent,
                             const char* icon, int checkBox);
  ~TYRNMapLayerVectorLegendTI() override;
  const char* GetClassName() const override { return "TYRNMapLayerVectorLegendTI"; }

  const char* GetKey() const { return key.c_str(); }
  ARTStyle_t* GetStyle() const;
  ARTPart_t* GetStylePart(int index) const;
  // A direct table's entry reads "key - description"; others the
  // description alone.
  void RefreshText();
  // The check mark := whether the layer draws the code; a direct table's
  // entry is editable only while the layer is writable.
  void RefreshChecked();
  const char* GetEditText() override;

  void ActionWhenNameChanged() override;
  void ActionWhenChecked() override { ShowCode(1); }
  void ActionWhenUnChecked() override { ShowCode(0); }
  int CompareItems(YXTTreeItem* other) override;
  // The style chooser; a direct table's entry only where the viewer's
  // rules allow direct styles.
  void ActionWhenDoubleClicked() override;

  // "VectorLegendItemPopup": rename, one colour entry per style part and
  // "Select Style...".
  void BuildPopupMenu() override;
  // The key's style drawn on a shape of the layer's kind, with a text
  // sample.
  int DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) override;
  void OpenStyleChooser();
  // The colour panel on the part's colour; an accepted colour becomes the
  // part's.
  void ChangeColor(int part);
  YXTColorPanel* GetColourPanel() const { return colourPanel; }

 protected:
  void RunCommand(int command) override;

 private:
  enum { kColourCommand = 1000, kSelectStyle = 999 };
  int IsDirect() const;
  void ShowCode(int visible);
  static void ColourCB(XOMEvent* event);
  static void WritableCB(XOMEvent* event);
  RSTPreview* preview = nullptr;
  YXTColorPanel* colourPanel = nullptr;
  std::string key;
  RSTAbstract* table = nullptr;
  TYRNMapLayer* watched = nullptr;
  int colourPart = -1;
};

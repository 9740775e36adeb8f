// The legend entry of one representation code below a thematic map
// layer's item: the code's description as its text and a check box for
// whether the layer shows that class; its pop-up changes the colours of the
// code's style, and its icon shows the style.
#pragma once

#include <string>

#include "base/xom/color.h"

#include "cv/viewer/maplayertreeitems.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class RSTPreview;
class TYRNProjectView;
class WUXDrawContext;
class XOMEvent;
class XOMRect;
class YXTColorPanel;
struct ARTPart_t;
struct ARTStyle_t;

// The part's colour parameter (the first or the second colour) as RGB;
// black when the part has none.
XOMColor TYRNLegendPartColour(const ARTPart_t* part, int param);
// The colour becomes that parameter of the key's style part, through a copy
// that replaces the style, and the table announces the changed style; 0
// when the table has no such style or part.
int TYRNSetLegendPartColour(RSTAbstract* table, const char* key, int part, int param, const XOMColor& colour);
// The entry's colour panel, made on first use (titled, its value changes and
// destruction reported to the callback with the entry as data) or shown
// again on the starting colour; the panel.
YXTColorPanel* TYRNShowLegendColourPanel(YXTColorPanel* panel, const XOMColor& start, const char* title,
                                         void (*callback)(XOMEvent*), void* entry);
// The style chooser of the key's style, one per table and key.
void TYRNOpenLegendStyleChooser(RSTAbstract* table, const char* key, const ARTStyle_t* style);

class ZYQ_API TYRNMapLayerThematicLegendTI : public TYRNMapLayerLegendTI {
 public:
  // The key is copied; a null key is an empty one.
  TYRNMapLayerThematicLegendTI(TYRNProjectView* view, const char* key, RSTAbstract* table, YXTTreeItem* parent,
                               const char* icon, int checkBox);
  ~TYRNMapLayerThematicLegendTI() override;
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
  void ActionWhenDoubleClicked() override { OpenStyleChooser(); }
  void ActionWhenEnterKey() override { OpenStyleChooser(); }

  // "ThematicLegendItemPopup": rename, one colour entry per part of the
  // key's style (two with a second colour), properties.
  void BuildPopupMenu() override;
  // The key's style drawn into the picture cell.
  int DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) override;
  void OpenStyleChooser();
  // The colour panel on the part's colour (second: its second colour); an
  // accepted colour becomes the part's.
  void ChangeColor(int part, int second);
  YXTColorPanel* GetColourPanel() const { return colourPanel; }

 protected:
  void RunCommand(int command) override;

 private:
  enum { kColourCommand = 1000 };
  struct ColourTarget {
    int part, second;
  };
  void ShowClass(int visible);
  void ApplyColour(const XOMColor& colour);
  static void ColourCB(XOMEvent* event);
  RSTPreview* preview = nullptr;
  ColourTarget* colourTarget = nullptr;
  YXTColorPanel* colourPanel = nullptr;
  std::string key;
  RSTAbstract* table = nullptr;
  int secondColour = 0;
};

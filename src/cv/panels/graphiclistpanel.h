// A colour swatch list: the toolkit's graphic list with a colour per
// swatch, an entry for none, and a more-colours entry that opens the colour
// dialog, whose choice becomes the list's custom colour. Style editors,
// panels and attribute tables use it as their colour chooser.
#pragma once

#include <vector>

#include "base/xom/color.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxtgraphiclist.h"

class ColorPanel;

class ZYQ_API GraphicListPanel : public YXTGraphicList {
 public:
  // Selections below the swatches.
  enum { kCustom = -3, kNone = -2, kMore = -1 };

  // The list with the toolkit's standard samples; further resources go to
  // the graphic list.
  static GraphicListPanel* Create(WUXParent* parent, const char* name, const WUXResList& further);
  ~GraphicListPanel() override;
  const char* GetClassName() const override { return "GraphicListPanel"; }

  // samples: three planes (red, green, blue) of byteCount / 3 bytes each.
  void SetSamples(const unsigned char* samples, int byteCount);
  void SetDefaultSamples();
  void SetSelectionColor(const XOMColor& colour);
  // The custom colour (null until one is set), null for none, else the
  // colour last chosen.
  const XOMColor* GetItemColor() const;
  // The colour of swatch i, or null.
  const XOMColor* GetSampleColor(int i) const;
  ColorPanel* GetColorPanel() const { return panel; }

 private:
  GraphicListPanel(WUXParent* parent, const char* name);
  void OpenColorPanel();
  void ForgetPanel();
  XOMColor PanelColour() const;
  static void RealizeCB(XOMEvent* event);
  static void SelectCB(XOMEvent* event);
  static void PanelValueCB(XOMEvent* event);
  static void PanelPopdownCB(XOMEvent* event);
  static void PanelDestroyCB(XOMEvent* event);

  std::vector<XOMColor> table;
  XOMColor current;
  int customSet = 0;
  ColorPanel* panel = nullptr;
};

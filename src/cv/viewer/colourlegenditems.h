// The colour legend entries below image map layers' items: a bitmap
// layer's one colour as a swatch and its label, whose pop-up and double
// click open the colour panel that recolours the layer; the channel shown
// in one colour band of an RGB or grey layer, and below it the ramp of the
// band's stretch through its look-up table.
#pragma once

#include <string>

#include "base/xom/color.h"

#include "cv/viewer/maplayertreeitems.h"
#include "platform/export/zyqapi.h"

class ColorPanel;
class TYRNLUT;
class TYRNMapLayerPort;
class XOMEvent;
class WUXDrawContext;
class XOMRect;

class ZYQ_API TYRNMapLayerBitmapLegendTI : public TYRNMapLayerLegendTI {
 public:
  TYRNMapLayerBitmapLegendTI(TYRNProjectView* view, const XOMColor& colour, YXTTreeItem* parent, const char* icon);
  const char* GetClassName() const override { return "TYRNMapLayerBitmapLegendTI"; }

  const XOMColor& GetColour() const { return colour; }
  void SetColour(const XOMColor& c) { colour = c; }
  const char* GetLabel() const { return label.c_str(); }
  // The label read again: the layer's own, else its bitmap's description
  // (or "Foreground"), which then becomes the layer's.
  void RefreshLabel();

  const char* GetEditText() override { return label.c_str(); }
  void ActionWhenNameChanged() override;
  void ActionWhenDoubleClicked() override { OpenColourPanel(); }
  void ActionWhenEnterKey() override { OpenColourPanel(); }
  // "BitmapLegendItemPopup": rename and the colour entry "Popup2".
  void BuildPopupMenu() override;
  // The colour as a swatch in the picture cell.
  int DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) override;
  // "LayerColorPanel" titled "Change Bitmap Layer Color" on the item's
  // colour; its OK recolours the layer.
  ColorPanel* OpenColourPanel();

 protected:
  void RunCommand(int command) override;

 private:
  enum { kColourCommand = 1000 };
  void UpdateLabel();
  XOMColor colour;
  std::string label;
};

// One entry of a pseudo-colour layer's table: its colour as an outlined
// swatch, its label (or the class's metadata text, or its value) and its
// visibility as the check mark.
class ZYQ_API TYRNMapLayerPCTLegendTI : public TYRNMapLayerLegendTI {
 public:
  TYRNMapLayerPCTLegendTI(TYRNProjectView* view, const XOMColor& colour, int entryIndex, YXTTreeItem* parent,
                          const char* icon, int checkBox);
  ~TYRNMapLayerPCTLegendTI() override;
  const char* GetClassName() const override { return "TYRNMapLayerPCTLegendTI"; }

  const XOMColor& GetColour() const { return colour; }
  int GetEntryIndex() const { return entryIndex; }
  void RefreshText();
  void ActionWhenNameChanged() override;
  void ActionWhenChecked() override { ShowEntry(1); }
  void ActionWhenUnChecked() override { ShowEntry(0); }
  void ActionWhenDoubleClicked() override { ChangeColour(); }
  // "PCTLegendItemPopup": rename, "Delete" and the colour entry "Popup2".
  void BuildPopupMenu() override;
  int DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) override;
  // "LayerColorPanel" titled "Change PCT Entry Color" on the entry's
  // colour; its OK recolours the entry.
  ColorPanel* ChangeColour();

 protected:
  void RunCommand(int command) override;

 private:
  enum { kColourCommand = 1000, kDeleteCommand = 1001 };
  void ShowEntry(int visible);
  void WriteLabel();
  static void PanelCB(XOMEvent* event);
  XOMColor colour;
  ColorPanel* panel = nullptr;
  int entryIndex;
  int chosen = 0;
};

// The channel of one colour band: 0 grey, 1 red, 2 green, 3 blue.
class ZYQ_API TYRNMapLayerRGBLegendTI : public TYRNMapLayerLegendTI {
 public:
  TYRNMapLayerRGBLegendTI(TYRNProjectView* view, TYRNMapLayerPort* channelPort, int band, YXTTreeItem* parent,
                          const char* icon);
  ~TYRNMapLayerRGBLegendTI() override;
  const char* GetClassName() const override { return "TYRNMapLayerRGBLegendTI"; }

  int GetBand() const { return band; }
  int GetRangeLow() const { return rangeLow; }
  int GetRangeHigh() const { return rangeHigh; }
  TYRNLUT* GetWatchedLUT() const { return watchedLUT; }
  TYRNMapLayerPort* GetLUTPort() const { return lutPort; }
  // The channel's description (and its file).
  void RefreshText();
  // With the tree-list legend on: the band's look-up table followed and
  // the ramp entry made below this one.
  void BuildRamp(TYRNMapLayer* layer, int band);
  // With the tree-list legend on: "No Legend to Display" below this one.
  void AddPlaceholder();
  // The ramp again for the window's map, the placeholder for another.
  void ActionWhenExpanded() override;
  // "ImagePortPM": one entry "LayerTI" per image channel of the file.
  void BuildPopupMenu() override;
  // The channel shown in the band: in a grey layer in all three.
  void SetChannel(TYRNObject* channel);

 protected:
  void RunCommand(int command) override;

 private:
  void WatchLUT(TYRNMapLayer* layer);
  void FollowLUT();
  void ForgetLUT();
  void RefreshRamp();
  static void LUTCB(XOMEvent* event);
  static void LayerCB(XOMEvent* event);
  static void RefreshedCB(XOMEvent* event);
  void StopWaitingForRefresh();
  enum { kFirstChannelCommand = 1000 };
  TYRNMapLayerPort* channelPort;
  TYRNLUT* watchedLUT = nullptr;
  TYRNMapLayerPort* lutPort = nullptr;
  TYRNMapLayer* watchedLayer = nullptr;
  TYRNObject* waitingOn = nullptr;
  int rangeLow = -1, rangeHigh = -1;
  int band;
};

// The ramp of the band's stretch: the range as text, 16 stripes of the
// range's ends mapped through the look-up table on the icon.
class ZYQ_API TYRNMapLayerRampLegendTI : public TYRNMapLayerLegendTI {
 public:
  TYRNMapLayerRampLegendTI(TYRNProjectView* view, int band, TYRNMapLayerRGBLegendTI* parent, const char* icon);
  const char* GetClassName() const override { return "TYRNMapLayerRampLegendTI"; }
  // The layer of the channel entry above.
  TYRNMapLayer* GetLayer() const;
  // "low to high" of the band's range.
  void RefreshText();
  int DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) override;
  // The look-up table editor of the band's table.
  void ActionWhenDoubleClicked() override;

 private:
  TYRNMapLayerRGBLegendTI* Channel() const;
  int band;
};

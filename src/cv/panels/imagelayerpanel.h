// The properties panel of the raster kinds of map layer: the map-layer
// panel with a Display page of three widgets, range transparency per gun
// (RGB and grey layers), opacity (all) and the colour no-data pixels are
// shown in (all but bitmaps). The widgets only read the layer's settings;
// Apply writes them.
#pragma once

#include <vector>

#include "cv/panels/maplayerpanel.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class GraphicListPanel;
class REPSliderTextField;
class TYRNMapRasterLayer;
class WUXLabel;

// 1 when the text lists values and ranges ("1,3:12") that data of the
// type may hold: 2 signed 16-bit, 3 unsigned 16-bit, 4 32-bit real, 10
// one bit, any other 8-bit. Only real data takes decimal points.
ZYQ_API int ValidateTransparencyText(const char* text, int dataType);

// Range transparency per gun: a switch, and one field of values per
// source (three for a colour RGB layer, else one).
class ZYQ_API WUXImageTransparency : public WUXArea {
 public:
  WUXImageTransparency(WUXParent* parent, const char* name, TYRNMapRasterLayer* layer,
                       const std::vector<TYRNObject*>& sources);
  const char* GetClassName() const override { return "WUXImageTransparency"; }
  void Load();
  // 1 when the layer's transparency changed.
  int Apply();
  // The source's data changed: its field starts again from "0", off.
  void ResetFor(TYRNObject* source);
  void ForgetSource(TYRNObject* source);
  WUXCheckBox* GetCheckBox() const { return box; }
  int GetFieldCount() const { return count; }
  WUXTextField* GetField(int i) const { return fields[i]; }

 private:
  void EnableValues(int on);
  // The data type the field's values are checked against.
  int DataTypeOf(int i) const;
  static void ToggleCB(XOMEvent* event);
  static void ValueCheckCB(XOMEvent* event);

  TYRNMapRasterLayer* layer;
  std::vector<TYRNObject*> sources;
  WUXCheckBox* box = nullptr;
  WUXTextField* fields[3] = {nullptr, nullptr, nullptr};
  WUXLabel* labels[3] = {nullptr, nullptr, nullptr};
  int count = 0;
};

// Opacity in percent through the layer's blend operator.
class ZYQ_API WUXImageOpacity : public WUXArea {
 public:
  WUXImageOpacity(WUXParent* parent, const char* name, TYRNMapRasterLayer* layer);
  const char* GetClassName() const override { return "WUXImageOpacity"; }
  void Load();
  // 1 when the layer's opacity changed.
  int Apply();
  WUXCheckBox* GetCheckBox() const { return box; }
  REPSliderTextField* GetSlider() const { return slider; }

 private:
  static void ToggleCB(XOMEvent* event);
  static void TypedCB(XOMEvent* event);

  TYRNMapRasterLayer* layer;
  WUXCheckBox* box = nullptr;
  REPSliderTextField* slider = nullptr;
};

// The no-data value of each source and the colour its pixels are shown in.
class ZYQ_API WUXImageNoDataValue : public WUXArea {
 public:
  WUXImageNoDataValue(WUXParent* parent, const char* name, TYRNMapRasterLayer* layer,
                      const std::vector<TYRNObject*>& sources);
  const char* GetClassName() const override { return "WUXImageNoDataValue"; }
  void Load();
  // The source's no-data value is shown afresh.
  void RefreshFor(TYRNObject* source);
  void ForgetSource(TYRNObject* source);
  // 1 when the layer's no-data colour changed.
  int Apply();
  WUXCheckBox* GetCheckBox() const { return box; }
  WUXLabel* GetValueLabel(int i) const { return values[static_cast<size_t>(i)]; }
  GraphicListPanel* GetColourList() const { return colours; }

 private:
  static void ToggleCB(XOMEvent* event);

  TYRNMapRasterLayer* layer;
  std::vector<TYRNObject*> sources;
  WUXCheckBox* box = nullptr;
  std::vector<WUXLabel*> names;
  std::vector<WUXLabel*> values;
  GraphicListPanel* colours = nullptr;
};

class ZYQ_API TYRNMapImageLayerPropertiesPanel : public TYRNMapLayerPropertiesPanel {
 public:
  TYRNMapImageLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title, int modal,
                                   const char* helpTopic);
  ~TYRNMapImageLayerPropertiesPanel() override;
  const char* GetClassName() const override { return "TYRNMapImageLayerPropertiesPanel"; }
  void DestroyRespond() override;

  // The map-layer pages and "DisplayTabA".
  void BuildPages() override;
  // The pages apply (PANApplyEvent), then the Display page.
  void Apply() override;
  // Opacity, transparency, no-data colour in that order; one map change
  // about the layer when any of them changed it. 1 then.
  int ApplyDisplay();
  void BuildDisplayTab() override;

  WUXImageOpacity* GetOpacityWidget() const { return opacity; }
  WUXImageTransparency* GetTransparencyWidget() const { return transparency; }
  WUXImageNoDataValue* GetNoDataWidget() const { return noData; }

 private:
  void StopWatchingSources();
  static void SourceChangedCB(XOMEvent* event);

  WUXImageOpacity* opacity = nullptr;
  WUXImageTransparency* transparency = nullptr;
  WUXImageNoDataValue* noData = nullptr;
  std::vector<TYRNObject*> sources;
};

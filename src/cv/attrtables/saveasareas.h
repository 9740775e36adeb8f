// The grey-scale and RGB areas of the layer save-as window, which write
// image channels with a type conversion and a scaling of their own, and the
// single "Output Layer Properties" window in which an area sets them.
#pragma once

#include "cv/panels/layersaveas.h"
#include "platform/export/zyqapi.h"
#include "wux/window.h"

#include <string>

class RSTAbstract;
class TYRNBitmapLayer;
class TYRNMapVectorLayer;
class TYRNSymbolDataSet;
class TYRNVectorLayer;
struct GDBLayer_t;
class TYRNFile;
class TYRNImageLayer;
class WUXArea;
class WUXOptionMenu;
class XOMEvObject;
class XOMEvent;

// The save-as window's area of one layer kind: the window's own item.
using LYRSaveAsArea = LYRSaveAsEntry;

class ZYQ_API OutputLayerPropertiesPanel : public WUXWindow {
 public:
  // The single panel, made on first use as a child of the element's
  // window parent.
  static OutputLayerPropertiesPanel* Instance(WUXElement* parent);
  static OutputLayerPropertiesPanel* Current();
  ~OutputLayerPropertiesPanel() override;
  const char* GetClassName() const override { return "OutputLayerPropertiesPanel"; }

  WUXOptionMenu* GetInputLayerMenu() const { return inputMenu; }
  WUXOptionMenu* GetOutputTypeMenu() const { return typeMenu; }
  WUXOptionMenu* GetScalingMenu() const { return scalingMenu; }
  WUXElement* GetInputLayerRow() const { return inputRow; }
  WUXElement* GetOkButton() const { return okButton; }

 private:
  explicit OutputLayerPropertiesPanel(WUXParent* parent);
  void Close();
  void End();
  static void ButtonCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  void Follow(XOMEvObject* project);

  WUXOptionMenu* inputMenu = nullptr;
  WUXOptionMenu* typeMenu = nullptr;
  WUXOptionMenu* scalingMenu = nullptr;
  WUXElement* inputRow = nullptr;
  WUXElement* okButton = nullptr;
  XOMEvObject* followed = nullptr;
};

// What one output channel of a grey or RGB save gets: the source layer
// feeding it (by position among the map layer's sources), its data type
// and its scaling method.
struct LYRChannelOutput {
  int input = 0;
  int sourceType = 0;
  int outputType = 0;
  std::string method = "NONE";
  // The look-up table layer written beside the channel: its name (the
  // catalogue's "None" writes none) and whether the channel's metadata
  // names it as the default one.
  std::string lutName;
  int lutAsDefault = 0;
};

// Saves one channel of a grey map layer (or of a thematic layer over an
// image channel), or the three of an RGB map layer, each output with its
// own type and scaling, then re-points the map layer at what was written.
class ZYQ_API LYRChannelSaveAsArea : public LYRSaveAsArea {
 public:
  // With colourTable the one output is a pseudo-colour channel: copied as
  // it is, with a colour table in place of a look-up table.
  LYRChannelSaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer, int outputs, int colourTable = 0);
  ~LYRChannelSaveAsArea() override;
  int Save() override;

  int GetOutputCount() const { return count; }
  LYRChannelOutput& GetOutput(int i) { return outputs[i]; }
  WUXElement* GetPropertiesButton(int i) const { return i >= 0 && i < count ? properties[i] : nullptr; }
  // Shows the properties panel for output i, filled with its settings.
  void ShowProperties(int i);
  // The grey area of a channel with an attribute table: "Raster with
  // attribute data" (0) or "Raster only" (1); -1 without the choice.
  int GetAttributeChoice() const;
  WUXElement* GetAttributeChoiceManager() const { return choice; }
  WUXElement* GetSelectionBox() const { return selectionBox; }
  WUXElement* GetSelectedFieldsBox() const { return fieldsBox; }

 private:
  static void PropertiesCB(XOMEvent* event);
  static void ChoiceCB(XOMEvent* event);
  static void LUTNamedCB(XOMEvent* event);
  void ApplyChoice();
  // The channel's attribute table copied beside the output channel and
  // joined to it: 0 when it could not be made.
  int CopyAttributeTable(TYRNImageLayer* input, TYRNImageLayer* output);
  // The output's look-up table layer, written when it has a name and the
  // format holds its kind: 1 with *segment its number (0 for none), 0 when
  // the layer found is not a table layer.
  int WriteLUT(int i, TYRNImageLayer* output, int* segment);
  // The segment kind of the table written beside an output of the type.
  int TableKind(int sourceType) const;
  static void PanelValueCB(XOMEvent* event);
  // The output channels, found or made in the file: 0 after the message
  // of what stood in the way.
  int FindOutputs(TYRNFile* file, int newFile, TYRNImageLayer** inputs, TYRNImageLayer** found);

  int count = 1;
  int pct = 0;
  LYRChannelOutput outputs[3];
  WUXElement* properties[3] = {nullptr, nullptr, nullptr};
  int shownOutput = -1;
  WUXElement* choice = nullptr;
  WUXElement* selectionBox = nullptr;
  WUXElement* fieldsBox = nullptr;
  int selectedFields = 0;
  WUXElement* lutCombo = nullptr;
  WUXElement* lutDefaultBox = nullptr;
};

// One channel of a grey map layer or of a thematic layer over an image
// channel.
class ZYQ_API LYRGreySaveAsArea : public LYRChannelSaveAsArea {
 public:
  LYRGreySaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LYRGreySaveAsArea"; }
};

// A bitmap segment of a bitmap map layer, or of a thematic layer over a
// bitmap, into a bitmap segment of the file named.
class ZYQ_API LYRBitmapSaveAsArea : public LYRSaveAsArea {
 public:
  LYRBitmapSaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LYRBitmapSaveAsArea"; }
  int Save() override;

 private:
  // The file's segment for the bitmap, found or made: null after the
  // message of what stood in the way, or the user's No.
  TYRNBitmapLayer* FindOutput(TYRNFile* file, const char* description);
};

// The channel of a pseudo-colour map layer with its colour table.
class ZYQ_API LYRPCTSaveAsArea : public LYRChannelSaveAsArea {
 public:
  LYRPCTSaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LYRPCTSaveAsArea"; }
};

// The three channels of an RGB map layer, each output fed by any of them.
class ZYQ_API LYRRGBSaveAsArea : public LYRChannelSaveAsArea {
 public:
  LYRRGBSaveAsArea(WUXParent* parent, const char* name, TYRNMapLayer* layer);
  const char* GetClassName() const override { return "LYRRGBSaveAsArea"; }
};

// The shapes and attributes of a vector map layer into a vector layer of
// a file, only the selected shapes and the highlighted fields when asked;
// the map layer then shows what was written. In export mode the map layer
// stays as it was.
class ZYQ_API LYRVectorSaveAsArea : public LYRSaveAsArea {
 public:
  LYRVectorSaveAsArea(WUXParent* parent, const char* name, TYRNMapVectorLayer* layer, int exporting);
  const char* GetClassName() const override { return "LYRVectorSaveAsArea"; }
  int Save() override;
  WUXElement* GetSelectionBox() const { return selectionBox; }
  WUXElement* GetSelectedFieldsBox() const { return fieldsBox; }

 private:
  // The layer the shapes go to, found or made in the file: null after
  // the message of what stood in the way, or the user's No.
  TYRNVectorLayer* FindOutput(TYRNFile* file, GDBLayer_t* source);

  int exporting = 0;
  WUXElement* selectionBox = nullptr;
  WUXElement* fieldsBox = nullptr;
  int selectedFields = 0;
};

// The symbols of one symbol set of a style table into a symbol file.
class ZYQ_API LYRSYMSaveAsArea : public LYRSaveAsArea {
 public:
  LYRSYMSaveAsArea(WUXParent* parent, const char* name, TYRNSymbolDataSet* set);
  const char* GetClassName() const override { return "LYRSYMSaveAsArea"; }
  int Save() override;
};

// A style table into a file of its own.
class ZYQ_API LYRRSTSaveAsArea : public LYRSaveAsArea {
 public:
  LYRRSTSaveAsArea(WUXParent* parent, const char* name, RSTAbstract* rst);
  const char* GetClassName() const override { return "LYRRSTSaveAsArea"; }
  int Save() override;
};

// Registers the areas with the save-as window by their element names.
ZYQ_API void LYRRegisterSaveAsAreas();

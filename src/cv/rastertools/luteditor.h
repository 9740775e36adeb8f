// The lookup-table editor of one gun of an RGB map layer: the image's
// histogram under the table's curve in an editable graph, the marker
// range and its fields, the enhancement functions and the quadratic curve
// between the markers, a comparison table, and the write-back that makes
// the view follow every edit.
#pragma once

#include <string>

#include "base/render/objects/tyrnobject.h"
#include "cv/rastertools/lutgun.h"
#include "platform/export/zyqapi.h"

class JLUTGraph;
class TYRNHistogram;
class TYRNLUT;
class TYRNMapRGBLayer;
class TYRNRasterLayer;
class WUXArea;
class WUXCheckBox;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXTextField;
class WUXWindow;
class XOMEvent;

class ZYQ_API JLUTEditorPanel : public TYRNObject {
 public:
  // lutObject: the map layer's "RedLUT", "GreenLUT" or "BlueLUT".
  explicit JLUTEditorPanel(TYRNObject* lutObject);
  ~JLUTEditorPanel() override;
  const char* GetClassName() const override { return "JLUTEditorPanel"; }

  static TYRNLUT* SourceTable(TYRNObject* lutObject) { return JLUTGun::SourceTable(lutObject); }

  void Popup();
  void Close();
  WUXWindow* GetWindow() const { return window; }
  JLUTGraph* GetGraph() const { return graph; }
  JLUTGraph* GetComparisonGraph() const { return comparison; }
  TYRNLUT* GetWorkingTable() const { return working; }
  TYRNLUT* GetComparisonTable() const { return compared; }
  WUXTextField* GetField(int index) const { return fields[index]; }

  // The quadratic curve between the markers.
  void Square();
  // Enhancement type 1 (None), 2 (Linear), 3 (Equalization), 4 (Root),
  // 5 (Infrequency) or 11 (Adaptive) between the markers.
  void Enhance(int type);
  void Copy();
  void Toggle();
  void Thin();
  // What a typed marker field does (0 Min X, 1 Max X, 2 Min LUT(X), 3 Max
  // LUT(X)).
  void TypeMarker(int field, const char* text);
  void ShowMarkers();

 private:
  static void InternalLUTChangedCB(XOMEvent* event);
  static void PortChangedCB(XOMEvent* event);
  static void PortDataChangedCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void GraphCB(XOMEvent* event);
  void WriteBack();
  void Refresh();

  JLUTGun tie;
  TYRNLUT* working = nullptr;
  TYRNLUT* compared = nullptr;
  TYRNHistogram* histogram = nullptr;
  JLUTGraph* graph = nullptr;
  JLUTGraph* comparison = nullptr;
  int channel = 1;
  WUXWindow* window = nullptr;
  WUXTextField* fields[4] = {};
  WUXLabel* readout[3] = {};
  WUXCheckBox* tailTrim = nullptr;
  WUXCheckBox* exclude = nullptr;
  WUXOptionMenu* tailMenu = nullptr;
  int writing = 0;
  int closing = 0;
  int keptWidth = 0, keptHeight = 0;
};

// The entry the "LUTEditor" command opens the editor through: nothing
// when the object holds no table.
ZYQ_API void TYRNOpenLUTEditor(TYRNObject* lutObject);

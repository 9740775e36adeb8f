// The windows that make an empty raster, bitmap or vector layer in a new temporary file, georeferenced like the
// active area, like one of its layers, or as the user enters it, and add it to the area's map.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"
#include "wux/window.h"

struct GDBLayer_t;
class TYRNGeoref;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class WUXCheckBox;
class WUXLabel;
class WUXRadioManager;
class WUXTextField;
class XOMEvent;
class YXTComboBox;

// The unique form of a default layer name among the map's layers: base, else base(2), else one past the
// largest number of a numbered copy.
ZYQ_API std::string MakeUniqueLayerName(const TYRNMap* map, const char* base);

class ZYQ_API NewLayerPanel : public WUXWindow {
 public:
  enum { kUseArea = 0, kUseLayer = 1, kUserEntered = 2 };
  NewLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title, const char* help);
  ~NewLayerPanel() override;

  // Makes the layer; sends JGenPtrEvent with it (or with none). The new
  // map layer, or null.
  virtual TYRNMapLayer* Create() = 0;
  virtual void GetOutputSize(int* columns, int* lines) = 0;
  virtual void GeorefChanged(TYRNGeoref*) {}
  virtual void ComputeOutputSize(int* columns, int* lines);

  void OptionChanged();
  // The georeferencing shown for the chosen option (null for none).
  TYRNGeoref* GetShownGeoref() const { return shown; }
  TYRNMapArea* GetArea() const { return area; }
  WUXRadioManager* GetGeorefOptions() const { return options; }
  YXTComboBox* GetLayerCombo() const { return combo; }
  int GetOption() const;

 protected:
  // The georeferencing of the combo's layer; remembers its GDB layer when it is a vector layer.
  TYRNGeoref* LayerGeoref();
  // Hands the new file (by file manager id) its georeferencing.
  void SetLayerGeoref(int fileId, double* upperLeft, double* lowerRight);
  void AddToMap(TYRNMapLayer* layer, const char* name);
  void Finish(TYRNMapLayer* layer);
  GDBLayer_t* chosenVector = nullptr;
  TYRNMapArea* area;

 private:
  static void ButtonCB(XOMEvent* event);
  static void OptionCB(XOMEvent* event);
  static void ClosedCB(XOMEvent* event);
  std::string help;
  WUXRadioManager* options = nullptr;
  YXTComboBox* combo = nullptr;
  TYRNGeoref* own = nullptr;
  TYRNGeoref* shown = nullptr;
};

// A raster panel: the pixel size and the output size rows.
class ZYQ_API NewSizedLayerPanel : public NewLayerPanel {
 public:
  NewSizedLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title, const char* help);
  void GetOutputSize(int* columns, int* lines) override;
  void GeorefChanged(TYRNGeoref* georef) override;
  double GetPixelSizeX() const;
  double GetPixelSizeY() const;

 protected:
  void ShowSizes(double pixelX, double pixelY, double columns, double lines);
  WUXTextField* pixelX = nullptr;
  WUXTextField* pixelY = nullptr;
  WUXLabel* outputX = nullptr;
  WUXLabel* outputY = nullptr;
  double keptPixelX = 1.0, keptPixelY = 1.0, keptColumns = 512.0, keptLines = 512.0;
};

class ZYQ_API NewRasterLayerPanel : public NewSizedLayerPanel {
 public:
  NewRasterLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title, const char* help);
  TYRNMapLayer* Create() override;
  // The initial value's range for the chosen data type.
  void GetInitialRange(double* low, double* high) const;

 private:
  static void DataTypeCB(XOMEvent* event);
  WUXRadioManager* layerType = nullptr;
  WUXRadioManager* dataType = nullptr;
  WUXTextField* initial = nullptr;
  WUXCheckBox* noData = nullptr;
  double low = 0, high = 255;
};

class ZYQ_API NewBitmapLayerPanel : public NewSizedLayerPanel {
 public:
  NewBitmapLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title, const char* help);
  TYRNMapLayer* Create() override;
};

class ZYQ_API NewVectorLayerPanel : public NewLayerPanel {
 public:
  NewVectorLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title, const char* help);
  TYRNMapLayer* Create() override;
  void GetOutputSize(int* columns, int* lines) override {
    *columns = 512;
    *lines = 512;
  }

 private:
  WUXRadioManager* kind = nullptr;
};

// The viewer's entry: the panel of the command's name on the area, popped up.
ZYQ_API void OpenNewLayerPanel(const char* name, const char* title, const char* help, TYRNMapArea* area,
                               WUXParent* parent);

// The plotter format: the whole map paper rendered into a temporary native
// file of three one-bit bitmaps, turned for landscape plots, and handed
// through the parameter file to the separate plotting program "HPRTL".
#pragma once

#include "platform/export/zyqapi.h"

#include <string>

#include "cv/printing/rasterexport.h"

class UpdateUnitsWidget;
class WUXCheckBox;

class ZYQ_API TKVExportHPRTL : public TKVExportRaster {
 public:
  TKVExportHPRTL(WUXParent* manager, TYRNViewWindow* window);
  ~TKVExportHPRTL() override;
  const char* GetClassName() const override { return "TKVExportHPRTL"; }
  int Export(const char* fileName) override;
  void UpdateEstimate() override;
  TKVRasterParams_t* GetRasterParameters() override;
  const char* GetExtension() override { return "rtl"; }
  const char* GetDescription() override { return "@TKVExport-HPRTL:HP RTL"; }

  // The panel's rules: a chosen paper, chosen units, the roll check box.
  void SelectPaper();
  void SelectUnits();
  void ToggleRoll();
  // The value of "PAPERSIZ;": the paper's code, or the typed size of the
  // custom paper in millimetres.
  std::string PaperSizeValue() const;

  WUXOptionMenu* GetColourMenu() const { return colour; }
  WUXOptionMenu* GetOrientationMenu() const { return orientation; }
  WUXOptionMenu* GetPrinterMenu() const { return printer; }
  WUXOptionMenu* GetDitheringMenu() const { return dithering; }
  WUXOptionMenu* GetPaperMenu() const { return paper; }
  WUXOptionMenu* GetUnitsMenu() const { return units; }
  WUXTextField* GetWidthField() const { return widthField; }
  WUXTextField* GetHeightField() const { return heightField; }
  WUXCheckBox* GetRollBox() const { return roll; }

 private:
  // Renders, turns and hands over; the temporary files are the caller's.
  int Plot(const char* fileName, std::string* raster);
  double FieldMillimetres(WUXTextField* field) const;

  WUXOptionMenu* colour = nullptr;
  WUXOptionMenu* orientation = nullptr;
  WUXOptionMenu* printer = nullptr;
  WUXOptionMenu* dithering = nullptr;
  WUXOptionMenu* paper = nullptr;
  WUXOptionMenu* units = nullptr;
  WUXTextField* widthField = nullptr;
  WUXTextField* heightField = nullptr;
  WUXCheckBox* roll = nullptr;
  UpdateUnitsWidget* unitsWidget = nullptr;
};

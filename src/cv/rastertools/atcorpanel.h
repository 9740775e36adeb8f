// The atmospheric correction configuration panel: the window in which the
// user describes an image for the outside correction library, its OK step
// that completes the correction set-up, and the meta layer whose slot
// layers show the correction's inputs and results.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class AtcorLib;
struct AtcorParams;
class TYRNAtcorMetaLayer;
class TYRNMap;
class TYRNMapArea;
class WUXElement;
class WUXOptionMenu;
class WUXWindow;
class XOMEvent;
class YXTTable;

class ZYQ_API TYRNAtcorPanel : public TYRNObject {
 public:
  // Without a meta layer the panel makes a binding of its own; the caller
  // pops the window up.
  TYRNAtcorPanel(TYRNObject* parent, TYRNAtcorMetaLayer* metaLayer);
  ~TYRNAtcorPanel() override;
  const char* GetClassName() const override { return "TYRNAtcorPanel"; }

  // Shows the set-up's values; runs none of the change handlers.
  void LoadParameters(const AtcorParams* params);
  int Popup();
  void Cancel();
  void Close();
  // The OK step: the controls become a complete set-up, then the meta
  // layer is made or renewed. 0 when the step stopped early.
  int Apply();

  void OnImageFileChanged();
  void OnCalibrationFileChanged();
  void OnElevationModeChanged();
  void OnElevationFileChanged();
  void OnSensorChanged();
  void OnAtmosphereChanged();

  // The elevation data setup window (rugged terrain) and its OK step.
  void OpenElevationSetup();
  void ApplyElevationSetup();
  void OnElevationFile2Changed();
  void OnTerrainFileChanged(const char* combo);
  void OnTerrainModeChanged(const char* group);
  // The solar calculation window: the library's angles of a date, time
  // and place, copied into the panel by Apply.
  void OpenSolarCalculation();
  void CalculateSolarAngles();
  void ApplySolarAngles();
  WUXWindow* GetElevationWindow() const { return elevationSetup; }
  WUXWindow* GetSolarWindow() const { return solarCalculation; }
  // A control of the elevation window by its element name, of the solar
  // window by "Solar:" and its name.
  WUXElement* GetSubField(const char* name) const;
  void CloseSubWindow(WUXWindow*& sub);

  // The band setup window: the image's channels matched with the sensor's
  // bands, their output order, no-data values and gains.
  void OpenBandSetup();
  void FillBandTables();
  void ApplyBandSetup();
  // A press on the output column of a row (thermal: the thermal table).
  void ToggleOutputMark(int thermal, int row);
  void OnBandCellChanged(int thermal, int column, int row);
  void CloseBandSetup();
  WUXWindow* GetBandSetupWindow() const { return bandSetup; }
  YXTTable* GetBandTable(int thermal) const { return thermal ? thermalTable : bandTable; }
  int HasOutputMark(int thermal, int row) const;
  // A cell of a table as the user sees it, and a user's edit of it.
  std::string GetBandCell(int thermal, int column, int row) const;
  int IsBandCellEditable(int thermal, int column, int row) const;
  void EditBandCell(int thermal, int column, int row, const char* text);
  void ShowBandCells(int thermal, int firstColumn, int lastColumn, int firstRow, int lastRow);
  // The band a row of the band table shows; 0 for a row past the bands.
  int BandOfRow(int row) const;
  // The sensor's thermal band number, 0 without one.
  int ThermalBand() const;

  // Meta layer and its slots.
  void CreateMetaLayer();
  void RenewMetaLayer();
  void SetMetaLayer(TYRNAtcorMetaLayer* meta);
  void OnMapReady(TYRNMap* map);
  void BuildInitialSlots(TYRNMap* map);
  // Each makes its slot's layer (replacing the one there) and answers the
  // list with the slot name put in front; the list given is consumed.
  static StringList AddRGBSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta);
  static StringList AddCorrectedSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta);
  static StringList AddFluxSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta);
  static StringList AddVisibilitySlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta);
  static StringList AddHazeMaskSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta);
  static StringList AddCloudMaskSlot(StringList names, TYRNMap* map, TYRNAtcorMetaLayer* meta);

  // Lists the file's channels in a channel combo, position (from 1) chosen.
  static void ListChannelRows(WUXElement* combo, const char* file, int position);

  WUXWindow* GetWindow() const { return window; }
  // A control by its element name ("ImageFileCB", "SensorOM", ...), or null.
  WUXElement* GetField(const char* name) const;
  AtcorParams* GetParams() const { return params; }
  AtcorLib* GetAtcorLib() const { return lib; }
  TYRNAtcorMetaLayer* GetMetaLayer() const { return metaLayer; }
  const std::string& GetImageName() const { return imageName; }
  float GetLatitude() const { return latitude; }
  float GetLongitude() const { return longitude; }

 private:
  void BuildWindow();
  void SelectInitialSensor();
  void FillCalibrationList();
  void FillFileLists();
  void ApplySensorArrays();
  // Channel defaults, band matching and the thermal check for an open image.
  void TakeImageBands(FILE* fp, int channels);
  void SetConditionItems(bool atmosphereStep);
  void CloseSubWindows();
  void MakeMetaLayerIn(TYRNMapArea* area, TYRNMap* map);
  void WatchMetaLayer(TYRNAtcorMetaLayer* meta);
  double Number(const char* field) const;
  void SetSensitive(const char* field, int on) const;
  static void ControlCB(XOMEvent* event);
  static void MapReadyCB(XOMEvent* event);
  static void MetaLayerGoneCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXWindow* bandSetup = nullptr;
  WUXWindow* solarCalculation = nullptr;
  WUXWindow* elevationSetup = nullptr;
  std::unique_ptr<AtcorLib> ownLib;
  AtcorLib* lib = nullptr;
  AtcorParams* params = nullptr;
  TYRNAtcorMetaLayer* metaLayer = nullptr;
  TYRNMap* waitingMap = nullptr;
  std::string imageName;
  float latitude = 0, longitude = 0;
  std::map<std::string, WUXElement*> fields;
  std::map<std::string, WUXElement*> subFields;
  YXTTable* bandTable = nullptr;
  YXTTable* thermalTable = nullptr;
  // What the two tables show, row by row; the tables draw from it.
  struct BandGrid {
    int rows = 0;
    std::vector<std::string> text;
    std::vector<int> editable, marks;
  } grids[2];
  int closing = 0;
};

// Shows the configuration panel: the meta layer's own one, reloaded from
// its set-up, or a new panel when none is given. The popup's answer.
ZYQ_API int OpenAtmosphericCorrectionPanel(TYRNObject* owner, TYRNAtcorMetaLayer* metaLayer);

// The text a tilt token stands for ("2w": "20 deg West"); "" for another.
ZYQ_API const char* AtcorTiltText(const char* token);
// The solar atmosphere file's name (without its folder) for a prefix, the
// area (0 Rural .. 4 Maritime) and condition (0 Dry .. 8 US Standard)
// indices and a tilt token (empty for none).
ZYQ_API std::string AtcorAtmosphereName(const std::string& prefix, int area, int condition, const std::string& tilt);

// Fills the raster tool hooks for the correction and the meta layer's row.
ZYQ_API void TYRNInstallAtcorPanels();

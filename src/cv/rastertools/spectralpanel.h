// The spectral plot panel: the spectrum under the viewer cursor, spectra
// sampled from the image, from regions of interest and from spectra files
// of one hyperspectral image, in a graph with their plotting ranges.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class JTHSGraph;
class TYRNBaseSpectrum;
class TYRNClassMetaLayer;
class TYRNFile;
class TYRNHYDataSet;
class TYRNLayer;
class TYRNMapRGBLayer;
class TYRNMetaLayer;
class TYRNRasterLayer;
class TYRNSpecFile;
class WUXArea;
class WUXCheckBox;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;
class XOMEvent;
class YXTColorPanel;
class YXTTable;
struct HYROI;
struct HYSTSchema;

class ZYQ_API TYRNSpectralPanel : public TYRNObject {
 public:
  // The object to plot, else the project's active object.
  explicit TYRNSpectralPanel(TYRNObject* object);
  ~TYRNSpectralPanel() override;
  const char* GetClassName() const override { return "TYRNSpectralPanel"; }

  // The panel that follows the active layer, or null.
  static TYRNSpectralPanel* Current();
  // The colour a spectrum added while n are displayed takes.
  static void PaletteColour(int n, int* red, int* green, int* blue);

  void Popup();
  void Close();

  // Spectra.
  void SpectrumAtCursor();
  // Null when sampling gives none (outside the image, no file).
  TYRNBaseSpectrum* NewSpectrumFromImage(int pixel, int line, int size, int quantity);
  void FromImage();
  void FromRegions();
  // What the spectra-file dialog reports: the file and the spectra chosen.
  void FromSpectraFile(const char* fileName, const std::vector<int>& indices);
  void AddSpectrum(TYRNBaseSpectrum* spectrum);
  void RemoveSpectrum(int index);
  void ClearAll();
  // "Clear Spectrum": the spectra of the table's highlighted rows go.
  void ClearHighlighted();
  XOMArray* GetSelectedSpectra();
  // The schema spectra are written with; null without a spectrum.
  const HYSTSchema* GetSaveSchema(int selectedOnly) const;

  // Ranges and band choice.
  void FitRangesToData();
  void SetGraphRanges();
  void SelectBandRange();
  void SetRangeTextBoxes();
  void UpdateRangeTextBoxActivity();
  void UpdateSensitivity();
  void Refresh();
  void ClearReadout();
  // A press of a mouse button at a place of the graph.
  void GraphPress(int button, int x, int y);
  void GraphRelease();
  void ToggleControls();
  // What a press of mouse button 1 in a cell of the displayed-spectra
  // table does (a row of -1 is the heading); with Control held the row
  // joins the highlighted ones.
  void TablePress(int column, int row, int modifier = 0);

  // What the viewer tells: the active object changed.
  void OnActiveObjectChanged();

  WUXWindow* GetWindow() const { return window; }
  JTHSGraph* GetGraph() const { return graph; }
  WUXElement* GetControl(const char* name) const;
  YXTTable* GetTable() const { return table; }
  int GetSelectedIndex() const { return selectedIndex; }
  TYRNBaseSpectrum* GetCurrentSpectrum() const { return current; }
  int GetSpectrumCount() const { return displayed.GetCount(); }
  TYRNBaseSpectrum* GetSpectrum(int index) const;
  TYRNFile* GetFile() const { return file; }
  TYRNHYDataSet* GetDataSet() const { return dataSet; }
  const std::vector<int>& GetChannels() const { return channels; }
  int IsAtcor() const { return atcor; }
  void GetXRange(double* lo, double* hi) const {
    *lo = xMin;
    *hi = xMax;
  }
  void GetImageRange(double* lo, double* hi) const {
    *lo = imageMin;
    *hi = imageMax;
  }
  float GetFirstWavelength() const { return firstWave; }
  float GetLastWavelength() const { return lastWave; }
  const char* GetLibraryName() const { return libraryName.empty() ? nullptr : libraryName.c_str(); }

 private:
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void ObjectGoneCB(XOMEvent* event);
  static void DataMappingCB(XOMEvent* event);
  void ResetState();
  void Reset();
  void BindObject(TYRNObject* object);
  void SetMetaLayer(TYRNMetaLayer* meta);
  void SetRGBLayer(TYRNMapRGBLayer* layer);
  void CollectImages();
  int ConfirmImageChange(TYRNFile* newFile);
  void OnObjectDestroyed(TYRNObject* object);
  void SetDataFile(TYRNFile* newFile);
  void SetFileParameters();
  void SetHyperspectralFileParameters();
  void SetAtcorFileParameters();
  void SetDefaultValues();
  int GetMaxDataType() const;
  void ApplyMask(HYROI* roi) const;
  void SetPanelAndImageAreaTitles();
  std::string GetBitmapStringList();
  void SetQuantityList();
  void SeedRanges();
  void FreeLibrarySpectra();
  void LoadSpectraFile(const char* fileName);
  void Rebound();
  void ShowPixelPosition();
  void BecomeCurrent();
  void NotifyROIEditPanel();
  // "From Spectra File": the panel's spectra selection, made on first use.
  void OpenSpectraSelection();
  static void SpectraChosenCB(XOMEvent* event);
  // The displayed-spectra table: a row a spectrum, filled again whenever
  // the spectra change.
  void FillTable();
  void SelectRow(int row);
  void ChooseColour(int row);
  void ForgetColourPanels();
  static void TableCB(XOMEvent* event);
  static void ColourCB(XOMEvent* event);
  void WavelengthEdited(int last);
  void RangeEdited(WUXElement* field);
  void GraphOption(int stack);
  void Layout();
  std::string ShortFileName() const;
  int Selection(WUXOptionMenu* menu) const;

  // Binding.
  TYRNMapRGBLayer* rgbLayer = nullptr;
  TYRNMetaLayer* metaLayer = nullptr;
  TYRNClassMetaLayer* classMeta = nullptr;
  TYRNObject* observed = nullptr;
  TYRNFile* file = nullptr;
  TYRNFile* mappingFile = nullptr;
  int atcor = 0;
  std::vector<TYRNRasterLayer*> images;
  TYRNHYDataSet* dataSet = nullptr;
  HYSTSchema* imageSchema = nullptr;

  // Bands.
  float firstWave = 0.0f, lastWave = 1.0f;
  float lowestWave = 0.0f, highestWave = 1.0f;
  std::vector<int> channels;

  // Spectra.
  XOMArray displayed;
  XOMArray selected;
  int selectedIndex = -1;
  TYRNBaseSpectrum* current = nullptr;
  std::string libraryName;
  TYRNSpecFile* specFile = nullptr;
  // A copy of the spectra file's schema: the file's own goes with it.
  HYSTSchema* librarySchema = nullptr;
  std::vector<TYRNBaseSpectrum*> library;
  std::vector<int> libraryShown;

  double xMin = 0, xMax = 1, imageMin = -32768, imageMax = 32767, libraryMin = 0, libraryMax = 1;
  int autoFit = 1;
  double readoutWave = -1.0;
  int readoutLine = 0;
  std::vector<TYRNLayer*> bitmaps;

  // Window.
  WUXWindow* window = nullptr;
  JTHSGraph* graph = nullptr;
  WUXElement* drawing = nullptr;
  WUXArea* spectralArea = nullptr;
  WUXArea* imageArea = nullptr;
  WUXArea* optionsArea = nullptr;
  WUXArea* rangeArea = nullptr;
  WUXArea* reportArea = nullptr;
  WUXOptionMenu* cursorMenu = nullptr;
  WUXOptionMenu* quantityMenu = nullptr;
  WUXOptionMenu* maskMenu = nullptr;
  WUXTextField* firstField = nullptr;
  WUXTextField* lastField = nullptr;
  WUXTextField* offsetField = nullptr;
  WUXRadioManager* overlay = nullptr;
  WUXCheckBox* rangeToData = nullptr;
  WUXCheckBox* sameAsImage = nullptr;
  WUXTextField* rangeFields[6] = {};
  WUXLabel* values[8] = {};
  WUXElement* toggleButton = nullptr;
  YXTTable* table = nullptr;
  // The swatches' colours, as the table last showed them.
  std::vector<XOMColor> swatches;
  // The colour choosers of the table's colour column, by their name.
  std::vector<std::pair<std::string, YXTColorPanel*>> colourPanels;
  int controlsHidden = 0;
  int fullWidth = 0, fullHeight = 0, smallWidth = 0, smallHeight = 0;
  int closing = 0;
};

// Opens a new panel on the object (a layer, a meta layer or null).
ZYQ_API void OpenSpectralPanel(TYRNObject* object);

// Fills the viewer's "Spectralplot" command.
ZYQ_API void TYRNInstallSpectralPanel();

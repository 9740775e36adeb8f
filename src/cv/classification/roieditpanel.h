// The region-of-interest editor: the training-site editor turned to
// hyperspectral work, whose classes are regions drawn into a session's
// training channel that give mean spectra of the image, exported as
// bitmaps, plotted, scattered and saved.
#pragma once

#include <cstdio>

#include "base/xom/containers.h"
#include "cv/classification/trainp.h"
#include "platform/export/zyqapi.h"

class TYRNFile;
class TYRNHYDataSet;
class XOMEvent;
struct HYSTSchema;

class ZYQ_API ROIEditPanel : public ClassChoice {
 public:
  // Without a session a new current session "ROISession" is opened on the
  // map layer for region editing.
  ROIEditPanel(TYRNObject* parent, TYRNMapLayer* mapLayer, TYRNSession* session);
  ~ROIEditPanel() override;
  const char* GetClassName() const override { return "ROIEditPanel"; }

  // The single editor (it shares the training-site panel's slot), made on
  // first use, popped up.
  static ROIEditPanel* Open(TYRNObject* parent, TYRNMapLayer* mapLayer, TYRNSession* session);

  void CommitEdits() override;
  // The new class is named "Region-%02d" after its value.
  void NewClass() override;
  void ShowScatterPlot() override;
  void OnTileModified(const XOMRect& rect) override;
  void BuildWindow() override;
  void UpdateSensitivity() override;

  // One spectrum per class with areas (the selected ones, or all), over
  // the listed channels (all with a null list), without the pixels of the
  // mask segment (-1 for none). The editor's own array, not a copy.
  XOMArray* GetSpectra(int selectedOnly, const int* channels, int count, int maskSegment);
  // The schema of the spectra last built, or null.
  const HYSTSchema* GetSchema() const { return schema; }
  void ClearSpectra();
  TYRNHYDataSet* GetDataSet() const { return dataSet; }
  // One "BitMap" segment per class in class order, holding its regions.
  void ExportRegions();
  // The spectral plot that opened takes over the saving of spectra.
  void SpectralPanelOpened();
  void WatchFile(FILE* fp);
  TYRNObject* GetSavePanel() const { return savePanel; }

 private:
  static void CommandCB(XOMEvent* event);
  static void BitmapChosenCB(XOMEvent* event);
  static void RegionsLoadedCB(XOMEvent* event);
  static void DataMappingCB(XOMEvent* event);
  static void SavePanelGoneCB(XOMEvent* event);
  static void PlotGoneCB(XOMEvent* event);
  void ForgetSavePanel(int close);
  void Rescan();

  WUXElement* exportEntry = nullptr;
  WUXElement* saveSpectraEntry = nullptr;
  XOMArray spectra;
  TYRNHYDataSet* dataSet = nullptr;
  TYRNFile* watchedFile = nullptr;
  TYRNObject* savePanel = nullptr;
  TYRNObject* watchedPlot = nullptr;
  TYRNObject* watchedImport = nullptr;
  HYSTSchema* schema = nullptr;
};

// Fills the class meta layer's "Spectra Extraction" and "Scatter Plot"
// entries with the editor and its scatter plot (keeping entries already
// filled).
ZYQ_API void TYRNInstallROIEditor();

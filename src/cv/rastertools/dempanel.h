// The two-dimensional DEM editor's pixel operations: an elevation channel
// (the DEM) is repaired under a bitmap mask of the same size, straight in
// the tiles of both full-resolution tile layers, so that the viewer shows
// the result at once and the layers can be saved later.
//
// The panel keeps the text of its fill value field itself; the window
// binds its field to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/low/progress.h"
#include "base/render/objects/tyrnobject.h"
#include "cv/mapmodel/pixelburn.h"
#include "platform/export/zyqapi.h"

class TYRNMapLayer;
class TYRNTileLayer;
class WUXElement;
class WUXLabel;
class WUXMonitor;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;
class XOMEvent;

class ZYQ_API TYRNDEMPanel : public TYRNObject {
 public:
  // Fill sources of the "SampleSelectionRM" group.
  enum { kMaskAverage = 0, kUserValue = 1 };

  // Kinds of layer the panel binds.
  enum { kMaskKind = 2, kDEMKind = 16 };

  // Without a window: the operations only.
  explicit TYRNDEMPanel(TYRNObject* parent);
  ~TYRNDEMPanel() override;
  const char* GetClassName() const override { return "TYRNDEMPanel"; }

  // The viewer's "DEMEdit" command: shows the project's panel, made first
  // when it has none.
  static TYRNDEMPanel* Open(TYRNObject* project);
  void Show();
  // Binds the DEM's "RedImage" and the mask's "BitmapImage" tile layers;
  // without a DEM the panel asks for one.
  void BindDEM();
  void BindMask();
  void UpdateSensitivity();
  // Asks for a layer of the kind through the installed chooser.
  void ChooseLayer(int kind);
  // What the chooser hands back: the first layer is taken; a mask of
  // another size than the DEM is refused with a warning.
  void ImageChosen(TYRNMapLayer* const* layers, int count);
  void MaskChosen(TYRNMapLayer* const* layers, int count);
  void SetMask(TYRNMapLayer* layer);
  // An empty bitmap of the DEM's size in a temporary file, added to the
  // DEM's area and bound as the mask.
  void NewMask();
  void RunFilter(int filter);
  void Close();
  TYRNMapLayer* GetDEMLayer() const { return demLayer; }
  TYRNMapLayer* GetMaskLayer() const { return maskLayer; }
  WUXWindow* GetWindow() const { return window; }
  // A control of the window by name, or null.
  WUXElement* GetControl(const char* name) const;

  // Binds the cursors to the DEM's and the mask's tile layers (either may
  // be null). The DEM's map layer, when given, records each fill as one
  // undo step.
  void SetTileLayers(TYRNTileLayer* dem, TYRNTileLayer* mask, TYRNMapLayer* demMapLayer = nullptr);
  TYRNLayerMaskSet* GetDEMCursor() { return demCursor.GetTileLayer() ? &demCursor : nullptr; }
  TYRNLayerMaskSet* GetMaskCursor() { return maskCursor.GetTileLayer() ? &maskCursor : nullptr; }

  void ComputeMaskAverage();
  void FillWithValue();
  // Answers the number of regions filled.
  int FillRegionsWithAverage();
  void FillMaskOnFailed();
  void ClearMask();
  void WidenMaskOverFailedRegions();
  // The packed mask (bit y * pixels + x, most significant bit first).
  std::vector<uint8_t> CopyMask();
  // Clears every mask pixel that the copy, taken before a widening, did
  // not hold.
  void RestoreMask(const std::vector<uint8_t>& copy);
  // The region walk of the fills: from (x, y), 4-connected, through the
  // test and mark operations installed before.
  void FloodFill(int x, int y, int pixels, int lines);
  // The text rewritten for the DEM's pixel type.
  std::string NormaliseFillValue(const char* text);

  double GetMaskAverage() const { return maskAverage; }
  void SetFailedValue(double value) { failedValue = value; }
  double GetFailedValue() const { return failedValue; }
  void SetBackgroundValue(double value) { backgroundValue = value; }
  double GetBackgroundValue() const { return backgroundValue; }
  // Switching to "Mask Average" remembers the typed value and shows the
  // average; the typed value is not written back on switching away.
  void SetFillSource(int source);
  int GetFillSource() const { return fillSource; }
  const std::string& GetFillValueText() const { return fillValueText; }
  // Stored as typed; the field's callback normalises it first.
  void SetFillValueText(const std::string& text) { fillValueText = text; }
  void SetProgress(IMPProgressFunc function, void* data) {
    progress = function;
    progressData = data;
  }
  // The text of the region fill's last progress report.
  const std::string& GetProgressText() const { return progressText; }

 private:
  void BuildWindow();
  void AddField(WUXElement* field);
  void FieldChanged(WUXTextField* field);
  void FillSourceChanged();
  void Follow(TYRNMapLayer* layer);
  void Unfollow(TYRNMapLayer* layer);
  void TileLayerChanged(int kind);
  static void ButtonCB(XOMEvent* event);
  static void FieldCB(XOMEvent* event);
  static void SourceCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);
  static void LayerGoneCB(XOMEvent* event);
  static void TilesChangedCB(XOMEvent* event);
  static void FilterDoneCB(XOMEvent* event);

  using Test = bool (TYRNDEMPanel::*)(int x, int y);
  using Mark = void (TYRNDEMPanel::*)(int x, int y);

  // Shows the average in the fill value field while its source is
  // "Mask Average".
  void ShowMaskAverage(double value);
  // Records the DEM's pixels under the mask's extent as an undo step.
  void RecordDEMUndo(const char* key);
  bool Bit(const std::vector<uint8_t>& bits, int x, int y) const;
  void SetBit(std::vector<uint8_t>& bits, int x, int y, bool on) const;
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < walkPixels && y < walkLines; }
  bool RegionTest(int x, int y);
  void RegionMark(int x, int y);
  bool FailedUnderMaskTest(int x, int y);
  void FailedUnderMaskMark(int x, int y);
  bool FailedOutsideTest(int x, int y);
  void FailedOutsideMark(int x, int y);

  TYRNMapLayer* demLayer = nullptr;
  TYRNMapLayer* maskLayer = nullptr;
  WUXWindow* window = nullptr;
  WUXMonitor* monitor = nullptr;
  WUXRadioManager* sourceGroup = nullptr;
  WUXRadioManager* extentGroup = nullptr;
  WUXTextField* fillField = nullptr;
  WUXTextField* failedField = nullptr;
  WUXTextField* backgroundField = nullptr;
  int firstBind = 1;
  int closing = 0;
  // The mask as it was before an "Erode Holes" widened it.
  std::vector<uint8_t> maskBeforeErode;
  TYRNLayerMaskSet demCursor;
  TYRNLayerMaskSet maskCursor;
  TYRNMapLayer* demMapLayer = nullptr;
  double maskAverage = 0;
  double failedValue = 0;
  double backgroundValue = 0;
  double userValue = 0;
  int fillSource = kMaskAverage;
  std::string fillValueText = "0";
  IMPProgressFunc progress = nullptr;
  void* progressData = nullptr;
  std::string progressText;

  // The working state of a walk.
  Test floodTest = nullptr;
  Mark floodMark = nullptr;
  int walkPixels = 0;
  int walkLines = 0;
  std::vector<uint8_t> regionBits;
  std::vector<uint8_t> workBits;
  double sum = 0;
  int count = 0;
};

// The layer selection panel the DEM editor asks through for a layer of a
// kind; it answers with ImageChosen or MaskChosen. Answers the chooser
// installed before.
using TYRNDEMLayerChooser = void (*)(TYRNDEMPanel* panel, int kind);
ZYQ_API TYRNDEMLayerChooser TYRNSetDEMLayerChooser(TYRNDEMLayerChooser chooser);
// Fills the viewer's "DEMEdit" command with the panel.
ZYQ_API void TYRNInstallDEMPanel();

// The raster seeding panel: the choice of input layers, tolerance and
// neighbourhood, the binding to the project's active layer as output, and
// the region growing each click of the seed mode runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class SeedChooseLayerPanel;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNLayerMaskSet;
class TYRNRasterLayer;
class TYRNTileLayer;
class WUXButton;
class WUXLabel;
class WUXOptionMenu;
class WUXParent;
class WUXRadioButton;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;
class XOMEvent;

class ZYQ_API PolygonSeedPanel : public TYRNObject {
 public:
  PolygonSeedPanel(WUXParent* parent, const char* name);
  ~PolygonSeedPanel() override;
  const char* GetClassName() const override { return "PolygonSeedPanel"; }

  // One region growing from the pixel under the viewer's cursor; the view
  // position only tells that a click happened.
  void Seed(int viewColumn, int viewRow);
  // A click of the seed mode at a view position: Seed with the position
  // truncated toward zero.
  void GrowSeedAt(double viewX, double viewY);
  void GetLastClick(int* column, int* row) const {
    *column = clickColumn;
    *row = clickRow;
  }
  void Close();
  void Refresh(int rebind);
  int AttachToActiveLayer();
  void FillCriteriaMenu();
  void ApplyCriteria();
  void ReleaseInputs();
  void ReloadInputs();
  void OpenLayerChooser();

  // ---- region growing ----
  int PrepareSeed();
  void ComputeBands();
  int Matches(int x, int y);
  double GetInputValue(int x, int y, int input);
  int WriteOutput(int x, int y);
  int FetchEditValue();
  void PushPixel(int x, int y);
  int PopPixel(int* x, int* y);
  int IsMarked(int x, int y) const;
  void Mark(int x, int y);
  void ClearMarks();
  // Records the output's values over the rectangle as the current map
  // layer's undo state.
  void SaveUndoRegion(int x0, int y0, int width, int height);

  WUXWindow* GetWindow() const { return window; }
  SeedChooseLayerPanel* GetChooser() const { return chooser; }
  int GetInputCount() const { return inputCount; }
  double GetTolerance() const { return tolerance; }
  int GetFactor() const { return factor; }
  TYRNRasterLayer* GetOutputLayer() const { return outputLayer; }
  TYRNMapLayer* GetCurrentMapLayer() const { return currentMapLayer; }
  // The keys of the criteria menu's entries, in menu order.
  const StringList& GetCriteriaKeys() const { return criteriaKeys; }
  int64_t GetMarkCapacity() const { return static_cast<int64_t>(marks.size()) * 8; }

 private:
  struct Input {
    float low = 0;
    float high = 0;
    std::unique_ptr<TYRNLayerMaskSet> pixels;
  };

  void BuildWindow(WUXParent* parent);
  // Binds an accessor to the layer's tiles; null (the user told once) when
  // the layer holds a type seeding cannot read or write.
  std::unique_ptr<TYRNLayerMaskSet> BindPixels(TYRNRasterLayer* layer);
  void SetOutput(TYRNRasterLayer* layer);
  void AddInput(TYRNRasterLayer* layer);
  void ForgetActiveObject();
  static void CloseCB(XOMEvent* event);
  static void CloseRequestCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void CriteriaCB(XOMEvent* event);
  static void ToleranceCB(XOMEvent* event);
  static void FactorCB(XOMEvent* event);
  static void ChooseLayerCB(XOMEvent* event);
  static void ActiveObjectChangedCB(XOMEvent* event);
  static void ActiveObjectGoneCB(XOMEvent* event);
  static void ViewerGoneCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXOptionMenu* criteriaMenu = nullptr;
  WUXButton* layersButton = nullptr;
  WUXTextField* toleranceField = nullptr;
  WUXOptionMenu* factorMenu = nullptr;
  WUXLabel* inputSummary = nullptr;
  WUXLabel* outputSummary = nullptr;
  WUXRadioManager* connectivity = nullptr;
  WUXRadioButton* connect4 = nullptr;
  WUXRadioButton* connect8 = nullptr;
  StringList criteriaKeys = nullptr;
  int inputCount = 0;
  double tolerance = 10.0;
  int factor = 1;
  int clickColumn = -1;
  int clickRow = -1;
  int seedColumn = 0;
  int seedRow = 0;
  double editValue = 0;
  std::vector<std::pair<int, int>> stack;
  std::vector<Input> inputs;
  // The part of the output in which pixels may be reached, and one bit per
  // pixel of it; sized to the output layer itself.
  int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
  std::vector<uint8_t> marks;
  TYRNObject* classMetaLayer = nullptr;
  TYRNMapLayer* currentMapLayer = nullptr;
  TYRNObject* activeObject = nullptr;
  TYRNObject* watchedViewer = nullptr;
  TYRNRasterLayer* outputLayer = nullptr;
  TYRNTileLayer* outputTiles = nullptr;
  std::unique_ptr<TYRNLayerMaskSet> output;
  SeedChooseLayerPanel* chooser = nullptr;
};

// The viewer's "PolygonSeeding": the map's one seed panel (made when the
// project's active layer can take the seeds) handed to the viewer's seed
// mode, which is installed.
ZYQ_API void OpenPolygonSeeding(TYRNMap* map, WUXParent* parent);

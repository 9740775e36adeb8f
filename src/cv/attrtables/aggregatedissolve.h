// The aggregate and dissolve dialog: the shapes of a vector layer grouped
// by chosen attributes or representation codes, their attributes
// aggregated into a new layer, or the shapes of one group merged into an
// output layer; and the run behind its OK button.
#pragma once

#include <string>

#include "base/gdb/core/layerdef.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class LayerChooser;
class RSTAbstract;
class TYRNObject;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXLabel;
class WUXParent;
class WUXRadioManager;
class WUXWindow;
class YXTCalTable;
struct GDBLayer_t;

class ZYQ_API YXTGDBAaDAtt : public XOMEvObject {
 public:
  enum { kAggregate = 0, kDissolve = 1 };
  // The dialog for the layer object (none: the map's active layer); null
  // in aggregate mode when there is no vector layer to aggregate.
  static YXTGDBAaDAtt* Open(WUXParent* parent, TYRNObject* mapLayer, int mode);
  ~YXTGDBAaDAtt() override;
  YXTGDBAaDAtt(const YXTGDBAaDAtt&) = delete;
  YXTGDBAaDAtt& operator=(const YXTGDBAaDAtt&) = delete;
  const char* GetClassName() const override { return "YXTGDBAaDAtt"; }
  // The dialog that is open, or null.
  static YXTGDBAaDAtt* Current();

  void UpdateForLayer(GDBLayer_t* layer);
  // "InputLayer" or "OutputLayer".
  void OnLayerChanged(const char* which);
  void SwitchSimpleAdvanced();
  void OnUsingChanged();
  void Resize(int initial);

  // The OK button: the dialog goes when the run succeeds.
  void Run();
  // The input's definitions from the table shown.
  void BuildDefinitions();
  GDBLayer_t* Aggregate();
  // The result, or null; unprocessed (original id, new id) pairs in a new
  // array (free()) and their number.
  GDBLayer_t* Dissolve(int* unprocessedCount, int** pairs);
  void ReportFailure();
  void ReportUnprocessed(const int* pairs, int count);
  void DestroyNow();

  int GetMode() const { return mode; }
  int IsInPlace() const { return inPlace; }
  int IsAdvanced() const { return advanced; }
  LayerDef& GetInput() { return input; }
  WUXWindow* GetWindow() const { return window; }
  LayerChooser* GetInputChooser() const { return inputChooser; }
  LayerChooser* GetOutputChooser() const { return outputChooser; }
  WUXRadioManager* GetOptionRadio() const { return optionRadio; }
  WUXRadioManager* GetUsingRadio() const { return usingRadio; }
  WUXCheckBox* GetSelectedOnlyBox() const { return selectedOnly; }
  WUXCheckBox* GetDiagonalBox() const { return diagonal; }
  WUXCheckBox* GetCountBox() const { return addCount; }
  WUXLabel* GetSelectedLabel() const { return selectedLabel; }
  YXTCalTable* GetSimpleTable() const { return simpleTable; }
  YXTCalTable* GetAdvancedTable() const { return advancedTable; }
  WUXButton* GetAdvancedButton() const { return advancedButton; }

 private:
  YXTGDBAaDAtt(WUXParent* parent, const LayerDef& layer, RSTAbstract* rst, int mode);
  void Build();
  void CountLayer();
  // The input becomes the layer, with what its kind fixes in the dialog.
  void TakeInput(const LayerDef& layer);
  // Whether the chosen grouping is by attributes.
  int ByAttributes() const;
  YXTCalTable* ShownTable() const { return advanced ? advancedTable : simpleTable; }
  // A message dialog; the answer is 1 for the first button.
  int Say(int type, const char* title, const char* text, const char* buttons, int preselected);
  // The checks of a dissolve before anything is written; 0 ends the run.
  int CheckDissolve();
  // Whether the input is an image channel with a joined attribute table.
  bool RasterInput() const;
  // The dissolve of a raster input, into the output channel the output
  // chooser names; the output channel's attribute table, or null.
  GDBLayer_t* DissolveRaster(int all);
  static void EventCB(XOMEvent* event);

  WUXParent* parent;
  int mode;
  LayerDef input;
  RSTAbstract* rst = nullptr;
  int inPlace = 0;
  int advanced = 0;
  int errorReported = 0;
  int running = 0;  // a dissolve is under way
  int selectedCount = 0, shapeCount = 0, fieldCount = 0, rowCount = 0;
  int keyRow = -1;
  WUXWindow* window = nullptr;
  LayerChooser* inputChooser = nullptr;
  LayerChooser* outputChooser = nullptr;
  WUXCheckBox* selectedOnly = nullptr;
  WUXLabel* selectedLabel = nullptr;
  WUXArea* optionArea = nullptr;
  WUXRadioManager* optionRadio = nullptr;
  WUXCheckBox* diagonal = nullptr;
  WUXArea* mainArea = nullptr;
  WUXArea* usingArea = nullptr;
  WUXRadioManager* usingRadio = nullptr;
  WUXCheckBox* addCount = nullptr;
  WUXButton* advancedButton = nullptr;
  YXTCalTable* simpleTable = nullptr;
  YXTCalTable* advancedTable = nullptr;
};

// Fills the viewer's "AttributeAggregationPanel" slot.
ZYQ_API void InstallAggregateDissolveDialog();

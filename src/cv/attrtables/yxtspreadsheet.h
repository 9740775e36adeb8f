// The working area of the attribute spreadsheet window: the grid of one
// vector layer's records, the statistics rows of the selected records
// under it, the status bar at the window's foot and, in the record layout,
// the current-record controls. It binds the grid to a layer, follows the
// layer's selection and shape changes, keeps the current record and the
// counts up to date, turns presses and keys on the grid into a current
// record and field, and moves the viewer's cursor onto the current shape.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class SSStatusBar;
class TYRNMapVectorLayer;
class WUXHintBroadcaster;
class WUXLabel;
class WUXMenuItem;
class WUXTextField;
class XOMEvent;
class YXTGDBTableSS;
class YXTStatsTable;

// What the window holding a spreadsheet does when the spreadsheet asks.
class ZYQ_API YXTSpreadSheetHost {
 public:
  virtual ~YXTSpreadSheetHost() = default;
  // The window greys and shows its menu entries for the new state.
  virtual void UpdateMenus() = 0;
};

class ZYQ_API YXTSpreadSheet : public WUXArea {
 public:
  template <class... A>
  YXTSpreadSheet(WUXParent* parent, const char* name, A... args) : WUXArea(parent, name, args...) {
    Construct();
  }
  ~YXTSpreadSheet() override;

  const char* GetClassName() const override { return "YXTSpreadSheet"; }
  void Resize(int width, int height) override;

  // The window that answers the spreadsheet's requests (none: nobody).
  void SetHost(YXTSpreadSheetHost* host) { this->host = host; }

  void SetLayer(TYRNMapVectorLayer* layer, int owner);
  void SwitchLayout();
  void UpdateRecordCounts();
  void UpdateStatusBar();
  void UpdateStatistics(TYRNMapVectorLayer* layer);
  void ShowStatistics(int shown);
  // The grid's option word from the cursor preferences; a missing
  // preference is added with its default.
  static unsigned GetCursorOptions();
  // Preference values are message keys: 1 when the texts behind the
  // stored value and the key are the same, letter case ignored.
  static int IsSamePreferenceText(const char* stored, const char* key);
  void GoToFirstRecord();
  void GoToPreviousRecord();
  void GoToNextRecord();
  void GoToLastRecord();
  // Reads the current-record field: a number goes to that record, a text
  // with letters puts the current one back.
  void GoToTypedRecord();
  int IsStatisticsShown() const;
  int GetStatisticsRowCount() const;
  void ShowStatusBar(int shown);
  void GetPreferredSize(int* width, int* height);
  void GetMaximumSize(int* width, int* height);
  void LocateCurrentShape();
  void Relayout();
  static WUXHintBroadcaster* GetHintBroadcaster();

  YXTGDBTableSS* GetTable() const { return grid; }
  YXTStatsTable* GetStatsTable() const { return stats; }
  SSStatusBar* GetStatusBar() const { return statusBar; }
  WUXTextField* GetRecordField() const { return recordField; }
  WUXLabel* GetTotalLabel() const { return totalLabel; }
  WUXParent* GetRecordArea() const { return recordArea; }
  int IsGridLayout() const { return gridLayout; }
  int GetSelectionCount() const { return selectionCount; }

  // The press the grid's input is following, one for the process.
  struct DragState {
    int pressPending;
    int dragDetected;
    int x, y;
    double pressTime;
  };
  static DragState& GetDragState();
  // The shape the viewer's cursor was last moved onto, one for the
  // process (-1: none).
  static int GetLocatedShape();
  static void SetLocatedShape(int shape);

  static void GridInputCB(XOMEvent* event);
  static void SelectionChangeCB(XOMEvent* event);
  static void VectorChangeCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void DataFetchCB(XOMEvent* event);

 private:
  void PlaceStatusBar();
  void Construct();
  void AttachLayer(TYRNMapVectorLayer* layer);
  void DetachLayer();
  void CreateStatistics(TYRNMapVectorLayer* layer);
  void ReadSelectionCount();
  void SetRecordFieldNumber(int number);
  void SetTotalText();
  void ReleaseCB(int button);
  void AskForMenus();
  void SendWindowGeometry();
  TYRNMapVectorLayer* Layer() const;
  static void LayerDestroyedCB(XOMEvent* event);
  static void StatsMenuCB(XOMEvent* event);
  static void GridGoneCB(XOMEvent* event);
  static void StatusBarGoneCB(XOMEvent* event);
  static void GridOriginCB(XOMEvent* event);
  static void StatsOriginCB(XOMEvent* event);
  static void GridUpdateCB(XOMEvent* event);
  static void TypedRecordCB(XOMEvent* event);

  YXTGDBTableSS* grid = nullptr;
  YXTStatsTable* stats = nullptr;
  SSStatusBar* statusBar = nullptr;
  int selectionCount = 0;
  int statisticsHiddenByUser = 0;
  int statusBarShown = 1;
  WUXLabel* recordLabel = nullptr;
  WUXTextField* recordField = nullptr;
  WUXLabel* totalLabel = nullptr;
  WUXArea* recordArea = nullptr;
  int gridLayout = 1;
  WUXMenuItem* showStats = nullptr;
  WUXMenuItem* hideStats = nullptr;
  YXTSpreadSheetHost* host = nullptr;
  // Where the layer callbacks were added, so that they go again.
  TYRNMapVectorLayer* watchedLayer = nullptr;
  XOMEvObject* watchedData = nullptr;
};

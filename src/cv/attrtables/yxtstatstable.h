// The statistics rows under the spreadsheet's grid: one column per grid
// column (the shape ids, then each field) and one row per statistic the
// user chose (count, minimum, maximum, mean, median, mode, standard
// deviation, sum) over the layer's selected shapes. The choice is kept in
// the user's preferences, shared with the spreadsheet's preferences.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttable.h"

struct AttAggrDef;
struct GDBFatField;
class TYRNMapVectorLayer;
class WUXCheckBox;
class YXTDataFetchEvent;

class ZYQ_API YXTStatsTable : public YXTTable {
 public:
  enum { kStatisticCount = 8 };

  template <class... A>
  YXTStatsTable(WUXParent* parent, const char* name, A... args) : YXTTable(parent, name, args...) {
    Construct(name);
  }
  ~YXTStatsTable() override;

  virtual void UpdateSize(TYRNMapVectorLayer* layer);

  void BindLayer(TYRNMapVectorLayer* layer);
  void Recompute(TYRNMapVectorLayer* layer);
  void ReadPreferences(TYRNMapVectorLayer* layer);
  void CopyColumnWidths(YXTTable* grid);
  int GetRowCount() const { return rowCount; }
  void FillColumns(TYRNMapVectorLayer* layer, int first, int last);
  void ToggleStatistic(const char* entryName);

  // The layer bound last, none once it was destroyed.
  TYRNMapVectorLayer* GetBoundLayer() const { return boundLayer; }
  WUXPopupItem* GetChoiceMenu() const { return choiceMenu; }
  WUXPopupItem* GetCellMenu() const { return cellMenu; }
  // The row heading texts of the shown statistics, in row order.
  static const char* HeadingText(int statistic);

  static void FetchCB(XOMEvent* event);
  static void MouseCB(XOMEvent* event);
  static void LayerDestroyedCB(XOMEvent* event);

 private:
  void Construct(const char* name);
  void FreeAggregates();
  // Sizes the table for the rows chosen; with none it shrinks and hides.
  void SizeForRows();
  int IsGone(TYRNMapVectorLayer* layer) const;
  void Unbind();
  static void ChoiceCB(XOMEvent* event);
  static void CopyCB(XOMEvent* event);

  const char* name = nullptr;
  AttAggrDef* definitions = nullptr;
  int definitionCount = 0;
  GDBFatField* aggregates = nullptr;
  int aggregateCount = 0;
  int rowCount = 0;
  int definitionColumns = -1;
  WUXPopupItem* choiceMenu = nullptr;
  WUXPopupItem* cellMenu = nullptr;
  WUXCheckBox* choices[kStatisticCount] = {};
  // In row order: count, minimum, maximum, mean, median, mode, standard
  // deviation, sum.
  int flags[kStatisticCount] = {1, 1, 1, 1, 1, 1, 1, 1};
  TYRNMapVectorLayer* boundLayer = nullptr;
};

// The "Import Vectors" panel of the training-site editor: the area shapes
// of vector layers of any vector file are burnt into the session's
// training channel, each shape with the value of its shape id or of a
// chosen numeric attribute. One panel exists at a time.
#pragma once

#include <cstdio>
#include <utility>
#include <vector>

#include "cv/classification/importpanel.h"
#include "platform/export/zyqapi.h"

class TYRNSession;
class WUXButton;
class WUXLabel;
class WUXPopupItem;
class WUXElement;
class YXTFileComboSelector;
class YXTTable;

class ZYQ_API JMSImpVec : public JMSImportPanel {
 public:
  // Makes the single panel on first use, then shows it and reloads its
  // layers.
  static JMSImpVec* Open(TYRNSession* session);
  static JMSImpVec* GetOpenPanel();

  explicit JMSImpVec(TYRNSession* session);
  ~JMSImpVec() override;
  const char* GetClassName() const override { return "JMSImpVec"; }

  // Opens the file named in the selector and lists its area layers.
  void ReloadLayers();
  void Refresh() override { ReloadLayers(); }
  // What a click on the cell does.
  void ClickCell(int column, int row, int x, int y);
  // The attribute menu of the row's layer, popped up at (x, y) of the
  // window when x is not negative.
  WUXPopupItem* BuildFieldMenu(int segment, int row, int x, int y);
  void ChooseField(int row, int field);
  void RasterizeCB();
  // 1 when every shape of the collected layers has a value from 1 to 254.
  int CheckFieldValues(const std::vector<std::pair<int, int>>& pairs);

  YXTTable* GetTable() const { return table; }
  YXTFileComboSelector* GetFileSelector() const { return fileSelector; }
  WUXButton* GetRasterizeButton() const { return rasterize; }
  // The segment and field number of a filled row; -1 for an empty row.
  int GetRowSegment(int row) const;
  int GetRowField(int row) const;
  int IsMarked(int column, int row);

  static void CellClickCB(XOMEvent* event);

 private:
  void Run() override { RasterizeCB(); }
  void OnControl(WUXElement* element) override;
  void Leave() override;
  static void FieldChosenCB(XOMEvent* event);
  void CheckRowProjection(int row);
  void CloseVectorFile();

  WUXLabel* label = nullptr;
  YXTTable* table = nullptr;
  WUXButton* rasterize = nullptr;
  FILE* vectorFp = nullptr;
  int reserved = 0;
  YXTFileComboSelector* fileSelector = nullptr;
  WUXPopupItem* fieldMenu = nullptr;
  XOMEvObject* cellArea = nullptr;
  int fieldMenuRow = -1;
  // Per filled row: the segment and the field that gives the value.
  std::vector<std::pair<int, int>> rows;
};

// The area neighbours dialog: the neighbourhood analysis of one layer of
// areas (adjacent, surrounding or surrounded areas) with the attributes the
// user picks for both sides, its result shown as a new layer in an
// attribute table window, and the found neighbours selected on request.
#pragma once

#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNMapVectorLayer;
class TYRNObject;
class WUXArea;
class WUXCheckBox;
class WUXImage;
class WUXLabel;
class WUXParent;
class WUXPixmap;
class WUXPopupItem;
class WUXRadioManager;
class WUXWindow;
class YXTTable;
struct GDBLayer_t;

class ZYQ_API AreaNeighborsDialog : public XOMEvObject {
 public:
  // The dialog on a vector map layer; null without one.
  static AreaNeighborsDialog* Open(WUXParent* parent, TYRNObject* mapLayer, const char* name, const char* title,
                                   const char* helpTopic);
  ~AreaNeighborsDialog() override;
  AreaNeighborsDialog(const AreaNeighborsDialog&) = delete;
  AreaNeighborsDialog& operator=(const AreaNeighborsDialog&) = delete;
  const char* GetClassName() const override { return "AreaNeighborsDialog"; }
  // The dialog the layer commands open: titled with the layer's file and
  // description, under the program's display.
  static AreaNeighborsDialog* OpenFor(TYRNObject* mapLayer);
  // The dialog that is open, or null.
  static AreaNeighborsDialog* Current();

  // 0 adjacent, 1 input areas surround, 2 input areas are surrounded by.
  void SetOperation(int operation);
  // Column 0 the input-area flag, 1 the neighbour flag of the row's field.
  void ToggleFlag(int column, int row);
  // The column menus: 0 check all, 1 uncheck all, 2 the other column's
  // flags; the attribute column's: 0 field order, 1 ascending, 2
  // descending names.
  void ColumnCommand(int column, int command);
  // OK: runs the analysis into a new temporary layer, shows it and closes
  // the dialog (destroyed later). 1 when the analysis ran.
  int Run();
  void Close();

  const LayerDef& GetInput() const { return input; }
  int GetOperation() const { return operation; }
  // The options as the boxes stand (a hidden or greyed box is off).
  int IsSelectedOnly() const;
  int IsOutsideReported() const;
  int IsSeparateReported() const;
  // The field indices with their flag set, in row order.
  std::vector<int> CheckedFields(int column) const;
  const std::vector<int>& GetRowOrder() const { return rowOrder; }
  // The result layer of the last run, and its map layer.
  GDBLayer_t* GetResult() const { return result; }
  TYRNMapVectorLayer* GetResultLayer() const { return resultLayer; }

  WUXWindow* GetWindow() const { return window; }
  WUXCheckBox* GetSelectedOnlyBox() const { return selectedBox; }
  WUXLabel* GetSelectedLabel() const { return selectedLabel; }
  WUXRadioManager* GetOperationRadio() const { return operationRadio; }
  WUXCheckBox* GetOutsideBox() const { return outsideBox; }
  WUXCheckBox* GetTwoRecordsBox() const { return twoRecordsBox; }
  WUXCheckBox* GetSelectResultBox() const { return selectResultBox; }
  YXTTable* GetTable() const { return table; }
  std::string CellText(int column, int row) const;

 private:
  AreaNeighborsDialog(WUXParent* parent, GDBLayer_t* layer, const LayerDef& def, const char* name, const char* title,
                      const char* helpTopic);
  void Build();
  void FillTable();
  void ShowRow(int row);
  void DrawPicture();
  void ShowResult();
  void SelectFound();
  void PopupColumnMenu(int column, int x, int y);
  static void EventCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);

  GDBLayer_t* layer;
  LayerDef input;
  std::string helpTopic;
  int operation = 0;
  // Per field of the layer.
  std::vector<int> inputFlags, neighborFlags;
  std::vector<int> rowOrder;
  WUXWindow* window = nullptr;
  WUXCheckBox* selectedBox = nullptr;
  WUXLabel* selectedLabel = nullptr;
  WUXArea* operationArea = nullptr;
  WUXRadioManager* operationRadio = nullptr;
  WUXCheckBox* outsideBox = nullptr;
  WUXCheckBox* twoRecordsBox = nullptr;
  WUXPixmap* picture = nullptr;
  YXTTable* table = nullptr;
  WUXCheckBox* selectResultBox = nullptr;
  WUXPopupItem* menus[3] = {nullptr, nullptr, nullptr};
  WUXImage* explanation = nullptr;
  GDBLayer_t* result = nullptr;
  TYRNMapVectorLayer* resultLayer = nullptr;
  int closing = 0;
};

// Fills the viewer's area neighbourhood hook with this dialog.
ZYQ_API void InstallAreaNeighborsDialog();

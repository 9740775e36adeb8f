// The record view of a viewer window ("Information Report"): the attributes
// of the shapes under the viewer cursor or of the selected shapes, one
// record at a time, stepped through, edited in place and saved.
#pragma once

#include <utility>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class SelectionIterator;
class TYRNMap;
class TYRNMapLayer;
class TYRNViewWindow;
class WUXButton;
class WUXElement;
class WUXLabel;
class WUXList;
class WUXPopupItem;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;
class XOMEvent;
class YXTTable;
struct GDBLayer_t;

class ZYQ_API YXTGDBRecView : public TYRNObject {
 public:
  // Builds the window on the viewer window, pops it up and shows the
  // records under the cursor.
  YXTGDBRecView(TYRNViewWindow* viewer, TYRNMap* map);
  ~YXTGDBRecView() override;
  const char* GetClassName() const override { return "YXTGDBRecView"; }

  // The record view kept by the viewer window, or null.
  static YXTGDBRecView* Find(TYRNViewWindow* viewer);

  void ShowRecord(TYRNMapLayer* mapLayer, GDBLayer_t* layer, int shapeId, int editable);
  // -1 counts the records of the mode; n >= 0 shows record n (0 is 1).
  void SelectRecord(int n);
  void LoadUnderCursor();
  void LoadSelection();
  void GoFirst();
  void GoPrevious();
  void GoNext();
  void GoLast();
  void GoTo(const char* text);
  void Save();
  void UpdateNavigation();
  // Draws the shape twice in exclusive-or in the active view, at least
  // 180 ms apart, so that it blinks once.
  void FlashShape(TYRNMapLayer* mapLayer, GDBLayer_t* layer, int shapeId);
  // Close: the save question, then the view goes.
  void Close(int ask);

  WUXWindow* GetWindow() const { return window; }
  YXTTable* GetTable() const { return table; }
  // The window of valid values shown for a row, or null.
  WUXWindow* GetValueWindow() const { return valueWindow; }
  int GetCurrent() const { return current; }
  int GetCount() const { return count; }
  int IsModified() const { return modified; }
  // The right button's menu of a database source ("File View", "View
  // Image"), null for other sources.
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }
  WUXElement* GetImageViewItem() const { return imageViewItem; }
  // The value of the last clicked row opened: a data set is left alone,
  // anything else goes to the desktop's opener, else to a text editor.
  void FileView();
  // The last clicked row's field value opened as an image in the project.
  void ImageView();

 private:
  void BuildWindow();
  void Listen();
  void ClearTable();
  // On a change of the window's size: the table fills it.
  void FitTable();
  void ShowNumbers();
  // The save question of a database source with unsaved edits.
  void AskToSave();
  void Move(int target);
  void MapChanged();
  void CursorChanged();
  void ModeChanged();
  void CellChanged(int column, int row);
  // A press or key on the table's drawing area: the row heading marked
  // and, on a value, the field's list of valid values.
  void TableClicked(XOMEvent* event);
  void ShowValueList(int row);
  void HideValueList();
  void ValueChosen();
  // The field a row stands for, by the name in its heading; -1 for none.
  int RowField(int row) const;
  // The records under the cursor, top layer first.
  std::vector<std::pair<TYRNMapLayer*, int>> RecordsUnderCursor() const;
  static void EventCB(XOMEvent* event);

  TYRNViewWindow* viewer;
  TYRNMap* map;
  SelectionIterator* iterator = nullptr;
  WUXWindow* window = nullptr;
  WUXRadioManager* reportOn = nullptr;
  WUXButton* navigation[4] = {};
  WUXTextField* numberField = nullptr;
  WUXLabel* countLabel = nullptr;
  WUXLabel* layerLabel = nullptr;
  YXTTable* table = nullptr;
  WUXPopupItem* popupMenu = nullptr;
  WUXElement* fileViewItem = nullptr;
  WUXElement* imageViewItem = nullptr;
  WUXWindow* valueWindow = nullptr;
  WUXList* valueList = nullptr;
  int valueRow = -1;
  int minimumWidth = 0, minimumHeight = 0;
  int clickedRow = -1;
  GDBLayer_t* currentLayer = nullptr;
  TYRNMapLayer* currentRaster = nullptr;
  int current = 0;
  int count = 0;
  int atFirst = 1, atLast = 1;
  int editable = 0;
  int highlight = 1;
  int modified = 0;
  int mode = 0;
  int database = 0;
  int display = 1;
  // Where the records under the cursor were taken, in paper units.
  double cursorX = 0, cursorY = 0;
  std::vector<std::pair<TYRNMapLayer*, int>> underCursor;
  TYRNMapLayer* lastFlashedLayer = nullptr;
  int lastFlashedShape = -1;
  int flashToggle = 0;
  int cursorMovedTo = -1;
};

// Fills the "Record Viewer" command's panel slot.
ZYQ_API void InstallRecordView();

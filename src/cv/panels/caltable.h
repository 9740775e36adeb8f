// The calculation table: per attribute field of a layer, whether records
// are grouped by it (Based on) and which statistics are computed for it,
// in a simple form (one function per field) or an advanced one (any number
// of statistics and a weighted average). It only collects the choices.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttable.h"

class TYRNLayer;
class WUXCheckBox;
class WUXImage;
class WUXPopupItem;
class WUXWindow;
struct GDBLayer_t;

class ZYQ_API YXTCalTable : public YXTTable {
 public:
  // Advanced form: the statistic columns 1 to 9, the weight column 10.
  enum { kFirst = 1, kStdDev = 9, kWeighted = 10, kStates = 11 };
  // The functions, in the order of RowFunction's values (0 Based on).
  static const char* const kFunctionNames;  // "Basedon|First|...|Weighted"

  YXTCalTable(WUXParent* parent, const char* name, GDBLayer_t* layer, int advanced, int owner,
              const WUXResList& resources);
  ~YXTCalTable() override;
  const char* GetClassName() const override { return "YXTCalTable"; }

  // Discards every choice and builds the rows again; a raster (no GDB
  // layer, a rendering layer) has the single row "PixelValue".
  void SetLayer(GDBLayer_t* layer, TYRNLayer* rasterLayer);
  // The index in the layer of the field named in the row.
  int GetRowFieldIndex(int row) const;
  int GetRowCount() const { return rowCount; }
  int IsAdvanced() const { return advanced; }
  const char* GetRowName(int row) const;
  GDBLayer_t* GetLayer() const { return layer; }

  // A press of the button (1 left, 3 right) on the cell, at the window
  // position; what the drawing area's press calls.
  void CellPressed(int column, int row, int button, int x, int y);
  void ToggleBasedOn(int row);
  void ToggleCell(int column, int row, int fromClick);
  void ToggleColumn(int column, int fromMenu, int check);
  void ToggleRow(int row, int fromMenu, int check);
  // Every row Based on (check) or not, each through the Based-on toggle.
  void CheckAllRows(int check);
  // 0 none (the first order), 1 ascending, 2 descending.
  void Sort(int order);
  // The function list's entries for the row ("First|Last|Mode|Ignore" for
  // a text field); empty where no list opens.
  std::string FunctionChoices(int row) const;
  // Applies an entry of the function list to the row.
  void ChooseFunction(int row, const char* entry);
  // Applies an entry of the Function menu ("AFirst", "ANSum", "ACIgnore" ...).
  void ChooseMenuFunction(const char* entryName);
  void ChooseWeight(int row, int fieldIndex);
  void Redraw();
  void CloseList();

  void SetLocked(int flag) { locked = flag; }
  // The row whose Based-on cannot be toggled (-1 none); it is drawn with
  // the grey square.
  void SetFixedRow(int row);
  int GetFixedRow() const { return fixedRow; }

  WUXPopupItem* GetBasedOnMenu() const { return basedOnMenu; }
  WUXPopupItem* GetAttributeMenu() const { return attributeMenu; }
  WUXPopupItem* GetFunctionMenu() const { return functionMenu; }
  WUXWindow* GetListWindow() const { return listWindow; }

  // Row state the owner reads.
  std::vector<int> RowFieldIndex;
  std::vector<int> RowFunction;                        // simple form
  std::vector<std::array<int, kStates>> RowFunctions;  // advanced form

 private:
  void BuildHeadings();
  void BuildRows();
  void BuildMenus();
  void DrawRow(int row);
  int FieldType(int row) const;
  int Applies(int row, int column) const;
  void OpenList(int row, int column, int weights);
  void ClearMenuChecks();
  void ShowMenuChecks(int allChecked, int noneChecked);
  // Which elements the Based-on menu acts on: -2 all rows, else a column
  // (from 1) or a row (as -(row + 10)).
  int menuTarget = -2;
  static void PressCB(XOMEvent* event);
  static void BasedOnMenuCB(XOMEvent* event);
  static void SortMenuCB(XOMEvent* event);
  static void FunctionMenuCB(XOMEvent* event);
  static void ListChosenCB(XOMEvent* event);
  static void ListFocusCB(XOMEvent* event);

  WUXParent* parentElement;
  int advanced;
  int owner;
  GDBLayer_t* layer = nullptr;
  int fieldCount = 0;
  int rowCount = 0;
  std::vector<std::string> rowNames;
  std::vector<std::string> firstNames;
  std::vector<int> firstIndex;
  std::vector<int> columnAll;
  std::vector<int> rowAll;
  int menuPressed[3][10] = {};
  int lastColumn = -2, lastRow = -2;
  int locked = 0;
  int fixedRow = -1;
  int listRow = -1, listColumn = -1, listWeights = 0;
  WUXImage* arrow = nullptr;
  WUXImage* check = nullptr;
  WUXImage* basedOn = nullptr;
  WUXImage* notBasedOn = nullptr;
  WUXImage* notBasedOnGrey = nullptr;
  WUXImage* basedOnGrey = nullptr;
  XOMColor notApplicable;
  WUXPopupItem* basedOnMenu = nullptr;
  WUXCheckBox* checkAll = nullptr;
  WUXCheckBox* uncheckAll = nullptr;
  WUXPopupItem* attributeMenu = nullptr;
  WUXCheckBox* sortEntries[3] = {};
  WUXPopupItem* functionMenu = nullptr;
  std::vector<WUXCheckBox*> functionEntries;
  WUXWindow* listWindow = nullptr;
  WUXElement* list = nullptr;
  std::vector<std::string> listEntries;
};

// The map index object: the settings of a street index, its entries, word
// lists, grid and columns, and their parameter file (".idx").
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "cv/layout/idxmodel.h"

class IDXColumnList;
class RSTAbstract;
struct ARTStyleList_t;
class TYRNMap;
class TYRNMapArea;
class TYRNMapVectorLayer;
struct ARTStyle_t;
struct VDS_t;

class ZYQ_API IDXIndex : public TYRNObject {
 public:
  // The default codes of the seven style references, in the index's own
  // style table.
  enum {
    kTitleCode = 90200,
    kTextCode = 90210,
    kThumbCode = 90220,
    kGridLineCode = 90230,
    kBorderCode = 90250,
    kDelimiterCode = 90260,
    kHeadingCode = 90280
  };

  IDXIndex(TYRNMap* map, TYRNMapArea* area, TYRNObject* viewer, TYRNObject* busyElement);
  ~IDXIndex() override;
  const char* GetClassName() const override { return "IDXIndex"; }

  // Rebuilds what the index takes from its source area: the paper
  // rectangle, origin, grid defaults, title and column defaults; drops the
  // entries.
  void ResetFromSourceArea();
  void SetColumnDefaults();
  // "None", then the names of the real, text and integer fields of the
  // area's vector layers in order of discovery, each once; the chosen
  // attribute becomes 0.
  void BuildFieldNameList();
  const std::vector<std::string>& GetFieldNames() const { return fieldNames; }
  // kind 0 title, 1 text, 2 thumb, 3 grid line, 4 delimiter, 5 border,
  // 6 heading; stored only when neither number is -1.
  void SetRepCode(int kind, int32_t table, int32_t code);

  // The dialog's editing of the entries.
  char* GetEntryCountText();
  void EditEntry(int index, const char* name, const char* cellRef, const char* attribute);
  void AddUserEntry(const char* name, const char* cellRef, const char* attribute);
  // Indexes end at -1.
  void RemoveEntries(const int* indexes);
  void SortEntries();
  void ToggleLetterHeadings();
  // The selected list's words afterwards, or null. Editing the exclusion
  // list marks the entries for rebuilding.
  const char* const* AddWord(const char* word, int exclusion);
  const char* const* RemoveWords(const int* indexes, int exclusion);
  const char* const* ReplaceWord(const char* word, int index, int exclusion);

  // Writes "<name>.idx" when the name has no extension, through a temporary
  // file renamed over the old one; 0 when it could not be written.
  int Save(const char* fileName);
  // The name as given; 0 when the file cannot be opened or its version is
  // not accepted, and the index then keeps its state.
  int Load(const char* fileName);
  // Keeps each reference that is its default or names a style table of the
  // map; the others fall back to the default. Answers how many fell back.
  int CheckStyleRefs();
  // Makes the working style table of a generation in the map and adds the
  // seven styles to it; 1 on success.
  int LinkStylesToRST();
  // One style of the working table for the reference: a copy of the map
  // table's style, or one built of the primitive; a code already in the
  // table moves to the first free one from 90270 on in steps of 10.
  int AddStyle(IDXStyleRef* ref, const char* text, double size, const char* styleName, const char* primitiveName,
               const char* fontName, double diameter, double step, double offset, int addIt);
  RSTAbstract* GetWorkingRST() const { return workingRST; }

  void SetShowBorder(int on) { showBorder = on; }
  void SetShowTitle(int on) { showTitle = on; }
  void SetTitle(const char* text) {
    if (text) title = text;
  }
  void SetAttributeFormat(int format) {
    attributeFormat = format;
    dirty = 1;
  }
  void SetVerificationMode(int mode) { verificationMode = mode; }
  void SetRowSpacing(double spacing);
  void SetColumnSpacing(double spacing);
  void SetRowsNumbered(int on);
  void SetColumnsNumbered(int on);
  void SetGridExtents(const double extents[4]);
  void SetShowGridLines(int on) { showGridLines = on; }
  void SetGridLock(int mode) { gridLock = mode; }
  void SetColumnWidth(double width) { columnWidth = width; }
  void SetSideMargin(double margin) { sideMargin = margin; }
  void SetInterItemSpacing(double spacing) { interItemSpacing = spacing; }
  void SetColumnCount(int n) { columnCount = n; }
  void SetAttributeIndex(int index) { attributeIndex = index; }
  void SetDirty(int on) { dirty = on; }

  const char* const* GetWordList(int exclusion);
  int GetWordCount(int exclusion) const;
  int HasThumbTabs() const { return entries && entries->HasThumbTabs(); }
  StringList EntryNames() { return entries ? entries->NameList() : nullptr; }
  StringList EntryAttributes() { return entries ? entries->AttributeList() : nullptr; }
  StringList EntryCellRefs() { return entries ? entries->CellRefList() : nullptr; }
  void FreeEntryNames() {
    if (entries) entries->FreeNameList();
  }
  void FreeEntryAttributes() {
    if (entries) entries->FreeAttributeList();
  }
  void FreeEntryCellRefs() {
    if (entries) entries->FreeCellRefList();
  }

  // The width of the text in the style's font at its size (the first
  // part's font and size, both answered), with that font selected.
  static double TextWidth(VDS_t* dc, const ARTStyle_t* style, std::string* font, double* size, const char* text);
  // Draws the grid (map units) into the layer: the outline when asked, the
  // separators between columns and rows when asked, and each header twice,
  // centred on its column below and above the grid and on its row left and
  // right of it. Answers the heading size and the widest row label; 0 when
  // nothing could be drawn.
  static int DrawGrid(TYRNMapVectorLayer* layer, TYRNMapArea* area, VDS_t* dc, IDXCellGrid* grid, double offset,
                      int lineCode, int headingCode, double* size, int group, int drawOutline,
                      const ARTStyle_t* headingStyle, double* widest, int drawSeparators);

  IDXItemList* GetEntries() const { return entries.get(); }
  // Takes the list, or drops the entries with a null one.
  void SetEntries(IDXItemList* list) { entries.reset(list); }
  IDXCellGrid* GetGrid() const { return grid.get(); }
  void SetGrid(IDXCellGrid* cells) { grid.reset(cells); }
  IDXColumnList* GetColumns() const { return columns.get(); }
  SortedStringList* GetWords(int exclusion, int create);
  const char* GetAreaName() const { return areaName.c_str(); }
  void SetAreaName(const char* name) { areaName = name ? name : ""; }

  TYRNMap* map;
  TYRNMapArea* area;
  TYRNObject* viewer;
  TYRNObject* busyElement;
  IDXStyleRef titleStyle, textStyle, thumbStyle, gridLineStyle, borderStyle, delimiterStyle, headingStyle;
  std::string title;
  int showTitle = 1, showBorder = 1, showGridLines = 1;
  int gridLock = 2, rowsNumbered = 1, columnsNumbered = 0;
  double gridExtents[4] = {0, 0, 0, 0};
  double rowSpacing = 0, columnSpacing = 0;
  int columnCount = 1;
  double columnWidth = 0, sideMargin = 0, interItemSpacing = 0;
  int attributeIndex = 0, attributeFormat = 0, verificationMode = 0;
  int dirty = 1, gridChanged = 0, layOutGridOnSave = 1;
  double paperRect[4] = {0, 0, 0, 0};
  double originX = 0, originY = 0;
  int gridRows = 6, gridColumns = 6;
  double gridRowHeight = 0, gridColumnWidth = 0;

 private:
  void Write(FILE* file);
  int ReadBody(FILE* file, int* line);

  RSTAbstract* workingRST = nullptr;
  ARTStyleList_t* styleList = nullptr;
  std::unique_ptr<IDXItemList> entries;
  std::unique_ptr<SortedStringList> exclusions, prefixes;
  std::unique_ptr<IDXCellGrid> grid;
  std::unique_ptr<IDXColumnList> columns;
  std::string areaName;
  std::vector<std::string> fieldNames{"None"};
};

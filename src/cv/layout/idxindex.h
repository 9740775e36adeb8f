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

class IDXAreaInfo;
class IDXColumnList;
class RSTAbstract;
class TKVCursor;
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

  // The viewer is the viewer window (or its view) whose cursor picking an
  // entry moves; null without one.
  IDXIndex(TYRNMap* map, TYRNMapArea* area, TYRNObject* viewer, TYRNObject* busyElement);
  ~IDXIndex() override;
  const char* GetClassName() const override { return "IDXIndex"; }

  // Rebuilds what the index takes from its source area: the paper
  // rectangle, origin, grid defaults, title and column defaults; drops the
  // entries.
  void ResetFromSourceArea();
  void SetColumnDefaults();
  // The descriptor of the source area made again from the area's present
  // state: its number, description, paper and ground rectangles (the
  // whole area), the map's style tables and the area's vector layers.
  void RebuildIndexArea();
  // A new descriptor of the area number with the map's style tables and
  // the area's vector layers.
  void CreateIndexArea(int areaNumber);
  IDXAreaInfo* GetAreaInfo() const { return areaInfo.get(); }
  // codes end at -1; while the entries are to be rebuilt, they become the
  // text codes indexed in that table.
  void SetRepCodeSelection(int32_t table, const int32_t* codes);
  // The chosen field's value of the shape as the entry's attribute text;
  // null for "None", without the field or without a list. Valid until the
  // next call.
  const char* GetAttributeText(TYRNMapVectorLayer* layer, int shapeId);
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
  // Makes the entry current (clamped into the list); with go-to on, moves
  // the viewer's cursor to where the entry's text stands on the map.
  void GoToEntry(int index);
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

  // ---- generation ----
  // The entries again from the text shapes of the area's layers whose codes
  // are chosen, with their cells; letter headings added and sorted.
  void IndexBuildShapeId();
  // The entries of one layer, its codes mapped through the table; codes end
  // at -1.
  void AddLayerEntries(TYRNMapVectorLayer* layer, RSTAbstract* table, const int32_t* codes);
  // The cell grid over the source rectangle again, and every entry's cell.
  void BuildGrid();
  // The paper rectangle the grid covers.
  void SetSourceRectangle(double x0, double y0, double x1, double y1);
  // "Rue de la Paix" with the prefix "Rue" becomes "de la Paix, Rue".
  void ApplyPrefixes();
  // Makes the grid area and the index area beside the source area; 1 when
  // the index was generated.
  int Generate();
  // A new area named after kind and the source area ("Indexation on Town",
  // then "(2)", ...) over the source area's frame, with a new vector layer.
  TYRNMapVectorLayer* CreateAreaWithLayer(TYRNMapArea** areaOut, const char* description, const char* kind);
  // The name the next area of that kind gets.
  std::string NextAreaName(const char* kind) const;
  // The cell reference of a cell: the letters first.
  std::string CellReference(const IDXGridCell& cell) const;
  TYRNMapArea* GetIndexArea() const { return indexArea; }
  TYRNMapArea* GetGridArea() const { return gridArea; }
  TYRNMapVectorLayer* GetIndexLayer() const { return indexLayer; }
  TYRNMapVectorLayer* GetGridLayer() const { return gridLayer; }
  // The paper rectangle of the last index block made.
  const double* GetIndexRect() const { return indexRect; }

  void SetShowBorder(int on) { showBorder = on; }
  void SetShowTitle(int on) { showTitle = on; }
  void SetTitle(const char* text) {
    if (text) title = text;
  }
  void SetAttributeFormat(int format) {
    attributeFormat = format;
    dirty = 1;
  }
  // Picking an entry moves the viewer's cursor only with this set.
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
  // The grid's paper rectangle is paperRect; its row height and column
  // width on the paper.
  double rowSpacing = 0, columnSpacing = 0;
  int columnCount = 1;
  double columnWidth = 0, sideMargin = 0, interItemSpacing = 0;
  int attributeIndex = 0, attributeFormat = 0, verificationMode = 0;
  // dirty: the entries are to be built again from the layers.
  int dirty = 1, gridChanged = 0, layOutGridOnSave = 1, gridStale = 1;
  // The entries' text size, replaced by the title style's when the title
  // is measured.
  double textSize = 1.5, titleWidth = 0;
  double paperRect[4] = {0, 0, 0, 0};
  double originX = 0, originY = 0;
  int gridRows = 6, gridColumns = 6;

 private:
  void Write(FILE* file);
  int ReadBody(FILE* file, int* line);
  // The grid of a file: its numbering, spacings and rectangle become the
  // index's.
  void TakeGridSettings();
  int InsertGrid(double rect[4]);
  void InsertIndex(double rect[4]);
  void InsertTitle(double rect[4]);
  void InsertBorder(double rect[4]);
  void InsertColumns(const ARTStyle_t* style);
  // The label broken at blanks into at most that many lines of the width.
  std::string WrapLabel(const std::string& label, double width, int lines, const ARTStyle_t* style);
  // A text shape at a paper point of the source area; its id or -1.
  int AddText(TYRNMapVectorLayer* layer, double x, double y, int32_t code, const char* text);
  int AddLine(TYRNMapVectorLayer* layer, const double* paperXY, int count, int32_t code);
  // The style the reference names in the working table, or in the map's
  // table of that id.
  const ARTStyle_t* StyleOf(const IDXStyleRef& ref) const;

  TKVCursor* cursor = nullptr;
  TYRNMapArea* indexArea = nullptr;
  TYRNMapArea* gridArea = nullptr;
  TYRNMapVectorLayer* indexLayer = nullptr;
  TYRNMapVectorLayer* gridLayer = nullptr;
  // What entries are measured on while a generation runs.
  VDS_t* measure = nullptr;
  double indexRect[4] = {0, 0, 0, 0};
  std::string attributeText;
  std::unique_ptr<IDXAreaInfo> areaInfo;

  RSTAbstract* workingRST = nullptr;
  ARTStyleList_t* styleList = nullptr;
  std::unique_ptr<IDXItemList> entries;
  std::unique_ptr<SortedStringList> exclusions, prefixes;
  std::unique_ptr<IDXCellGrid> grid;
  std::unique_ptr<IDXColumnList> columns;
  std::string areaName;
  std::vector<std::string> fieldNames{"None"};
};

// Remembers under a generated index area which area it indexes, so that a
// picked entry of an index made from that index still finds the streets.
class ZYQ_API IDXSrcArea : public TYRNObject {
 public:
  IDXSrcArea(TYRNObject* parent, const char* name, TYRNMapArea* sourceArea);
  const char* GetClassName() const override { return "IDXSrcArea"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void PostDeserializeChildren(const PTNSubTree* tree) override;
  // The area kept, else the map's area of the stored name (without case).
  TYRNMapArea* GetSourceArea(TYRNMap* map) const;

  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  TYRNMapArea* source;
  std::string sourceName;
};

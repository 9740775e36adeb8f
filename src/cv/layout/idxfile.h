// The index parameter file (".idx"): its keyword vocabulary and line
// reader, the word-list sections, and the columns in which the index text
// is set on the sheet.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"

class IDXIndexable;
class IDXItemList;
class SortedStringList;
struct IDXStyleRef;

// Keyword codes, in the order of the vocabulary.
enum {
  IDX_KW_NOTHING = -1,
  IDX_KW_COMMENT = 0,
  IDX_KW_INDEX_LIST_BEGIN,
  IDX_KW_INDEX_LIST_END,
  IDX_KW_INDEX_FILE_VERSION,
  IDX_KW_INDEX_FILE_DESCRIPTION,
  IDX_KW_INDEX_BEGIN,
  IDX_KW_INDEX_END,
  IDX_KW_INDEX_TITLE_RST_REPCODE,
  IDX_KW_INDEX_TITLE_DISPLAY,
  IDX_KW_INDEX_TITLE,
  IDX_KW_NEATLINE_RST_REPCODE,
  IDX_KW_NEATLINE_RST_DISPLAY,
  IDX_KW_NEATLINE_DISTANCE,
  IDX_KW_BORDER_RST_REPCODE,
  IDX_KW_BORDER_RST_DISPLAY,
  IDX_KW_GRID_BEGIN,
  IDX_KW_GRID_END,
  IDX_KW_GRID_COLUMN_COUNT,
  IDX_KW_GRID_ROW_COUNT,
  IDX_KW_GRID_THING_BEGIN,
  IDX_KW_GRID_THING_END,
  IDX_KW_GRID_THING_SIZE,
  IDX_KW_GRID_LINE_RST_REPCODE,
  IDX_KW_GRID_LINE_DISPLAY,
  IDX_KW_GRID_LOCK,
  IDX_KW_GRID_COLUMN_HEADER_REPCODE,
  IDX_KW_GRID_ROW_HEADER_REPCODE,
  IDX_KW_WORD_LIST_SPACE_SENSITIVITY,
  IDX_KW_WORD_LIST_CASE_SENSITIVITY,
  IDX_KW_EXCLUSION_LIST_BEGIN,
  IDX_KW_EXCLUSION_LIST_END,
  IDX_KW_PREFIX_LIST_BEGIN,
  IDX_KW_PREFIX_LIST_END,
  IDX_KW_ATTRIBUTE_USED,
  IDX_KW_RST_REPCODE_LIST_BEGIN,
  IDX_KW_RST_REPCODE_LIST_END,
  IDX_KW_RST_REPCODE,
  IDX_KW_HEADER_NUMBER,
  IDX_KW_HEADER_LETTER,
  IDX_KW_AREA_TO_APPLY,
  IDX_KW_COLUMN_LIST_BEGIN,
  IDX_KW_COLUMN_LIST_END,
  IDX_KW_COLUMN_BEGIN,
  IDX_KW_COLUMN_END,
  IDX_KW_COLUMN_COUNT,
  IDX_KW_COLUMN_WIDTH,
  IDX_KW_COLUMN_HEIGHT,
  IDX_KW_COLUMN_SIDE_MARGIN,
  IDX_KW_COLUMN_TOPBOT_MARGIN,
  IDX_KW_COLUMN_INTERITEM_SPACING,
  IDX_KW_COLUMN_AUTOSIZABLE,
  IDX_KW_COLUMN_POSITION,
  IDX_KW_IDXRST_LIST_BEGIN,
  IDX_KW_IDXRST_LIST_END,
  IDX_KW_IDXRST_LIST_COUNT,
  IDX_KW_RCLI,
  IDX_KW_R,
  IDX_KW_E,
  IDX_KW_P,
  IDX_KW_I,
  IDX_KW_T,
  IDX_KW_U,
  IDX_KW_BLANK,
  IDX_KW_IDX_ADV_ATTRIBUT,
  IDX_KW_IDX_ADV_FORMAT_ATTRIBUT,
  IDX_KW_COUNT
};

ZYQ_API const char* IDXKeyword(int code);

// The value of the next significant line and its keyword code; false (code
// IDX_KW_NOTHING) at the end of the file. Every physical line read counts.
ZYQ_API bool ReadKeywordLine(FILE* file, int* code, int* line, std::string* value);
// The file with its version line read, or null when it cannot be opened or
// its version is above 1.
ZYQ_API FILE* OpenForReading(const char* path, int* line);

// The text with every control character made a blank, for a field of a
// line whose fields end at vertical tabs and line breaks.
ZYQ_API std::string IDXFieldText(const char* text);
// "table VT code", missing fields -1.
ZYQ_API IDXStyleRef IDXParseStyleRef(const std::string& value);
ZYQ_API void IDXWriteStyleRef(FILE* file, const char* keyword, IDXStyleRef ref);
// Reports a line the section reader does not expect as warning 11.
void IDXReportBadLine(int line);

ZYQ_API void WriteExclusions(FILE* file, SortedStringList* list);
ZYQ_API void WritePrefixes(FILE* file, SortedStringList* list);
ZYQ_API int ReadExclusions(FILE* file, SortedStringList* list, int keep, int* line);
ZYQ_API int ReadPrefixes(FILE* file, SortedStringList* list, int keep, int* line);
ZYQ_API void WriteAreaToApply(FILE* file, int index, const char* areaName);
// The integer before the first VT (-1 for an empty value); the value keeps
// the text after the VT.
ZYQ_API int ParseAreaToApply(std::string* value);

class ZYQ_API IDXColumn {
 public:
  explicit IDXColumn(int capacity = 1024);
  IDXColumn(const double position[3], int autosizable, double spacing, double width, double height, double sideMargin,
            double topBottomMargin, int capacity);
  IDXColumn(const IDXColumn& other);
  IDXColumn& operator=(const IDXColumn&) = delete;
  virtual ~IDXColumn() = default;

  int Append(IDXIndexable* entry);
  int AppendChecked(IDXIndexable* entry);
  int Place(IDXIndexable* entry, int slot);
  IDXIndexable* GetLast() const;
  void GetRectangle(double rect[4]) const;
  void Reset();
  void StartWalk();
  void NextEntry();
  IDXIndexable* CurrentEntry() const;
  void SetAutosizable(int flag) { autosizable_ = flag; }
  int IsAutosizable() const { return autosizable_; }
  int GetEntryCount() const { return back_ - front_ - 1; }
  double GetHeight() const { return height; }
  double GetUsedHeight() const { return used_; }
  void GetCurrentPoint(double xyz[3]) const;
  void Write(FILE* file) const;
  // Reads the lines after "COLUMN_BEGIN" up to "COLUMN_END".
  int Read(FILE* file, int* line);

  double x = 0, y = 100, z = 0;
  double width = 25, height = 100, sideMargin = 2.5, topBottomMargin = 0, spacing = 0.5;

 private:
  double Measure(const IDXIndexable* entry) const;

  std::vector<IDXIndexable*> slots_;
  int front_ = 0, back_ = 1;
  double used_ = 0;
  int ignoreFit_ = 0;
  int autosizable_ = 1;
  int walk_ = 0;
  double walkX_ = 0, walkY_ = 0, walkZ_ = 0;
};

class ZYQ_API IDXColumnList {
 public:
  IDXColumnList() = default;
  IDXColumnList(int n, const double position[3], double spacing, double width, double height, double sideMargin,
                double topBottomMargin);
  virtual ~IDXColumnList();
  IDXColumnList(const IDXColumnList&) = delete;
  IDXColumnList& operator=(const IDXColumnList&) = delete;

  void AddColumn(const IDXColumn& column);
  IDXColumn* GetColumn(int i) const;
  int GetCount() const { return static_cast<int>(columns_.size()); }
  void GetExtents(double extents[4]) const;
  void Distribute(IDXItemList* list);
  void Write(FILE* file) const;
  // Reads the lines after "COLUMN_LIST_BEGIN" up to "COLUMN_LIST_END".
  int Read(FILE* file, int* line);

 private:
  void Clear();
  std::vector<IDXColumn*> columns_;
};

// The engine of the ASCII table and point import: the text file's preview
// lines, its field definitions as the wizard's pages edit them, and the
// generic ASCII vector description written from them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/low/utilities.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

// One field of the text file. The type is a field type code of the data
// access layer (1 Float, 2 Double, 3 Text, 4 Integer, 5 CountedInt).
struct ZYQ_API ImportField {
  std::string name;
  std::string description;
  int type = 3;
  std::string width;  // fixed-width files only
};

class ZYQ_API ImportParser : public TYRNObject {
 public:
  ImportParser();
  ~ImportParser() override;
  const char* GetClassName() const override { return "ImportParser"; }
  // Reads the whole input file from its position: the preview list (owned
  // by the parser), or null when the file gives no line.
  virtual StringList ReadLines() = 0;

  int GetFixedWidth() const { return fixedWidth; }
  void SetFixedWidth(int flag) { fixedWidth = flag ? 1 : 0; }
  // Null until the first file was read.
  const char* GetDelimiters() const { return hasDelimiters ? delimiters.c_str() : nullptr; }
  void SetDelimiters(const char* text);
  int GetRecordCount() const { return recordCount; }
  void SetRecordCount(int count) { recordCount = count; }

 protected:
  int fixedWidth = 0;
  std::string delimiters;
  int hasDelimiters = 0;
  int recordCount = 0;
};

class ZYQ_API ImportTxtTPParser : public ImportParser {
 public:
  ImportTxtTPParser();
  ~ImportTxtTPParser() override;
  const char* GetClassName() const override { return "ImportTxtTPParser"; }

  StringList ReadLines() override;
  // The line that names the fields (line 0 without a header row), read
  // from the file again; empty and false when the file is shorter or not
  // open.
  bool GetHeaderLine(std::string* line);
  // Rebuilds the field definitions from the line; nothing for null.
  void BuildFields(const char* line);
  // The word TYPE() takes for the field: X, Y, Z or the type's word.
  const char* GetSchemaType(int field) const;
  // The description of the text file for the generic ASCII vector driver.
  std::string BuildSchema() const;
  // The record indices (from 0) of the ranges' rows: "s-e,s-e", 1-based
  // line numbers counted from the file's start, the header row included.
  std::vector<int> RangeRecords(const char* ranges) const;

  // The input file: the parser reads it but never closes it.
  FILE* GetInputFile() const { return input; }
  void SetInputFile(FILE* fp, const char* path);
  const std::string& GetInputPath() const { return inputPath; }

  std::vector<ImportField>& GetFields() { return fields; }
  int GetFieldCount() const { return static_cast<int>(fields.size()); }
  std::vector<int>& GetImportFlags() { return importFlags; }
  // The widths of a fixed-width file; empty for none.
  std::vector<int>& GetWidths() { return widths; }
  // Null: all records.
  const char* GetRanges() const { return hasRanges ? ranges.c_str() : nullptr; }
  void SetRanges(const char* text);
  int GetHeaderRow() const { return headerRow; }
  void SetHeaderRow(int row) { headerRow = row; }
  int GetX() const { return x; }
  int GetY() const { return y; }
  int GetZ() const { return z; }
  void SetCoordinate(char axis, int field);
  int GetMaxLineLength() const { return maxLineLength; }
  int GetTotalLineCount() const { return totalLines; }
  int GetConsecutiveAsOne() const { return consecutiveAsOne; }
  void SetConsecutiveAsOne(int flag) { consecutiveAsOne = flag ? 1 : 0; }
  int GetCoordinatesAsFields() const { return coordinatesAsFields; }
  void SetCoordinatesAsFields(int flag) { coordinatesAsFields = flag ? 1 : 0; }
  StringList GetPreview() const { return preview; }

 private:
  FILE* input = nullptr;
  std::string inputPath;
  std::vector<ImportField> fields;
  std::string ranges;
  int hasRanges = 0;
  int headerRow = 0;
  std::vector<int> importFlags;
  std::vector<int> widths;
  int x = -1, y = -1, z = -1;
  int maxLineLength = 0;
  int totalLines = 0;
  int consecutiveAsOne = 1;
  int coordinatesAsFields = 0;
  StringList preview = nullptr;
};

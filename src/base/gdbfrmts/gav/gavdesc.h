// Descriptions of generic ASCII vector data sets (".gav" files): where a
// data set's description is found, its grammar parsed into one layer
// description per described layer, the checks made on them, and the
// description written for a new data set.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum { GAV_MAX_ITEMS = 1024, GAV_QUOTE_LIMIT = 1023, GAV_MAPUNIT_LIMIT = 19 };
enum { GAV_CATEGORY_NONE = 0, GAV_VARIABLE = 1, GAV_FIXED = 2 };
enum { GAV_OFFSET_BYTES = 0, GAV_OFFSET_ROWS = 1 };

// One DATA: line. A variable layer reads it at `position` (a 1-based
// token number), a fixed layer at `start` (a 1-based character position)
// for `width` characters.
struct ZYQ_API GAVDataItem {
  std::string name;
  std::string description;
  int type = 0;  // GDB_FIELD_FLOAT, _DOUBLE, _STRING or _INTEGER
  int precision = -1;
  int position = 0;
  int start = 0;
  int width = 0;
};

// Where a coordinate is read; all 0 when the layer has none.
struct GAVCoordinate {
  int position = 0;
  int start = 0;
  int width = 0;
};

struct ZYQ_API GAVLayerDesc {
  int category = GAV_CATEGORY_NONE;
  std::optional<std::string> name;
  std::optional<std::string> separators;
  int separatorsAsOne = 1;
  int hasCoordField = 0;
  std::string mapUnit = "METRE";
  int blankSeparators = 0;  // a separator is a white-space character
  std::optional<std::string> commentChars;
  int64_t dataOffset = 0;
  int64_t metadataSize = 0;
  int offsetUnit = GAV_OFFSET_ROWS;
  std::vector<GAVDataItem> items;
  GAVCoordinate x, y, z;
  int recordLength = 0;  // fixed layers: the largest start + width
  int lineNumber = 0;    // the description line the layer began on
  int minimumTokens = -1;
  int rows = -1;
  std::optional<std::string> metadataSeparator;
  std::optional<std::string> layerEnd;
  int layerEndReuse = 1;

  // Any coordinate position (variable) or column (fixed) given.
  bool HasCoordinates() const;
  // The largest item position of a variable layer, computed once.
  int MinimumTokenCount();
};

// Parses the description file. With `firstLayerOnly` parsing stops at the
// first line of a second layer. False with the reason (possibly empty)
// when the file cannot be read or parsed; nothing is then left in
// `layers`. A file that cannot be opened is error 3 naming it.
ZYQ_API bool GAVParseDescription(const char* path, bool firstLayerOnly, std::vector<GAVLayerDesc>* layers,
                                 std::string* reason);

// Splits a data set name ("[GAV:]data[,description]") into its data file
// and description file names; false for a name of more than two parts.
// `parts` tells whether the description was named (2) or located (1).
ZYQ_API bool GAVFindDescription(const char* name, std::string* dataFile, std::string* description,
                                int* parts = nullptr);

// The description named after a data file: its name with the extension
// of its base name replaced by "gav".
std::string GAVDescriptionBeside(const std::string& dataFile);

// The description of a new data set; false when the file cannot be
// written.
ZYQ_API bool GAVWriteDefaultDescription(const char* path);

// The ASCII import's parser: preview lines, field definitions from the
// header line, the description the generic ASCII vector driver reads, and
// the records that the user's ranges name.
#include "cv/attrtables/importparser.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

// Turns a text file into a description that a driver can read. ReadLines takes the lines from the
// input set before, resets the format to tab and space delimiters without a header, and has
// BuildFields derive the fields. Callers may then change the format and rebuild the fields from
// GetHeaderLine's text. BuildSchema writes out whatever the fields, import flags, widths and
// coordinates hold at that moment, so it belongs last.
constexpr int kPreviewLines = 100;

std::string Numbered(const char* format, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// Strips spaces and tabs at both ends only; text of nothing else gives an empty string, which
// BuildFields relies on for its fallback name.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// ------------------------------------------------------------ ImportParser

ImportParser::ImportParser() : TYRNObject(nullptr, "ImportParser") {
  mcRegisterTYRNClass("ImportParser", "TYRNObject", nullptr);
}

ImportParser::~ImportParser() = default;

// Null means no delimiters were set, which differs from an empty string: BuildFields then leaves a
// delimited file without fields.
void ImportParser::SetDelimiters(const char* text) {
  hasDelimiters = text != nullptr;
  delimiters = text ? text : "";
}

// ------------------------------------------------------- ImportTxtTPParser

ImportTxtTPParser::ImportTxtTPParser() { mcRegisterTYRNClass("ImportTxtTPParser", "ImportParser", nullptr); }

ImportTxtTPParser::~ImportTxtTPParser() { DestroyStringList(preview); }

// The file is borrowed: neither this call nor the destructor closes it.
void ImportTxtTPParser::SetInputFile(FILE* fp, const char* path) {
  input = fp;
  inputPath = path ? path : "";
}

void ImportTxtTPParser::SetRanges(const char* text) {
  hasRanges = text != nullptr;
  ranges = text ? text : "";
}

// The other axes stay as they are, so one field can hold two of them; GetSchemaType then answers
// the first in the order X, Y, Z.
void ImportTxtTPParser::SetCoordinate(char axis, int field) {
  if (axis == 'X' || axis == 'x') x = field;
  if (axis == 'Y' || axis == 'y') y = field;
  if (axis == 'Z' || axis == 'z') z = field;
}

// Reads on from the file's current position without rewinding. The list returned stays the
// parser's own and lasts until the next successful read or the destructor.
StringList ImportTxtTPParser::ReadLines() {
  if (!input) return nullptr;
  const char* line = DKReadLine(input);
  if (!line) return nullptr;
  // Freed only once a first line has been read, so a failed read leaves the former preview and
  // fields in place.
  DestroyStringList(preview);
  preview = nullptr;
  int counted = 0;
  int longest = 0;
  for (; line; line = DKReadLine(input)) {
    // Every line up to the last non-empty one shown, empty ones included.
    if (counted < kPreviewLines) preview = AddStringToList(preview, line);
    const int length = static_cast<int>(std::strlen(line));
    // Empty lines don't count, neither here nor towards the preview limit.
    if (length > 0) ++counted;
    if (length > longest) longest = length;
  }
  // These defaults must be set before BuildFields, which reads them to split and name the columns.
  SetDelimiters("\t ");
  recordCount = totalLines = counted;
  fixedWidth = 0;
  headerRow = 0;
  maxLineLength = longest;
  consecutiveAsOne = 1;
  if (preview && preview[0]) BuildFields(preview[0]);
  return preview;
}

// Rewinds first, so it works after ReadLines has reached the end. Header rows 0 and 1 both give
// the first line; a file too short gives false and an empty string.
bool ImportTxtTPParser::GetHeaderLine(std::string* line) {
  line->clear();
  if (!input || DKFSeek64(input, 0, SEEK_SET) != 0) return false;
  const int wanted = headerRow > 0 ? headerRow - 1 : 0;
  int number = 0;
  for (const char* text = DKReadLine(input); text; text = DKReadLine(input), ++number)
    if (number == wanted) {
      *line = text;
      return true;
    }
  return false;
}

void ImportTxtTPParser::BuildFields(const char* line) {
  if (!line) return;
  fields.clear();
  importFlags.clear();
  HeapList tokens;
  int count = 0;
  if (!fixedWidth) {
    if (!hasDelimiters) return;
    tokens.reset(TokenizeDelim3(line, delimiters.c_str(), consecutiveAsOne));
    count = tokens ? CountStringList(tokens.get()) : 0;
  } else {
    // Without widths the whole line is one column, as wide as the longest line read.
    if (widths.empty()) widths.push_back(maxLineLength);
    count = static_cast<int>(widths.size());
  }
  fields.resize(static_cast<size_t>(count));
  importFlags.assign(static_cast<size_t>(count), 1);
  const std::string header = line;
  size_t column = 0;
  for (int k = 0; k < count; ++k) {
    ImportField& field = fields[static_cast<size_t>(k)];
    field.type = 3;
    if (!fixedWidth) {
      if (headerRow == 0)
        field.name = Numbered("Field_%d", k + 1);
      else if (std::strcmp(tokens.get()[k], "\t") == 0)
        field.name = Numbered("Unknown_%d", k);
      else
        field.name = tokens.get()[k];
    } else {
      const int width = widths[static_cast<size_t>(k)];
      field.width = Numbered("%d", width);
      // Padded columns name the field without their blanks.
      if (headerRow > 0 && column < header.size())
        field.name = Trimmed(header.substr(column, static_cast<size_t>(width)));
      if (field.name.empty()) field.name = Numbered("Field_%d", k + 1);
      column += static_cast<size_t>(width);
    }
    field.description = field.name;
  }
}

// The axes are tested first, so a coordinate hides the field's own type.
const char* ImportTxtTPParser::GetSchemaType(int field) const {
  if (field == x) return "X";
  if (field == y) return "Y";
  if (field == z) return "Z";
  if (field < 0 || field >= static_cast<int>(fields.size())) return "NONE";
  switch (fields[static_cast<size_t>(field)].type) {
    case 1:
      return "FLOAT";
    case 2:
      return "DOUBLE";
    case 3:
      return "STRING";
    case 4:
      return "INTEGER";
    default:
      return "NONE";
  }
}

std::string ImportTxtTPParser::BuildSchema() const {
  std::string text = "GAV\nNAME:" + inputPath + "\n";
  char line[4096];
  if (!fixedWidth) {
    std::snprintf(line, sizeof line,
                  "CATEGORY:VARIABLE\nOFFSET(ROWS):%d\nSEPARATOR_CHARS:\"%s\"\nSEPARATORCHARS_ASONE:%d\n", headerRow,
                  delimiters.c_str(), consecutiveAsOne);
  } else {
    std::snprintf(line, sizeof line, "CATEGORY:FIXED\nOFFSET(ROWS):%d\n", headerRow);
  }
  text += line;
  text += "HAS_COORDFIELD:" + std::to_string(coordinatesAsFields) + "\n";
  int start = 1;
  for (int k = 0; k < static_cast<int>(fields.size()); ++k) {
    const ImportField& field = fields[static_cast<size_t>(k)];
    const int width = fixedWidth && k < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(k)] : 0;
    // The place of the field: its token number, or its first and last column.
    const std::string where = fixedWidth
                                  ? "COLUMNS(" + std::to_string(start) + "-" + std::to_string(start + width - 1) + ")"
                                  : "POSITION(" + std::to_string(k + 1) + ")";
    // Advances before the skip below, so a column left out still takes its room: widths 5, 8 and 3
    // give 1-5, 6-13 and 14-16 even if the second is not imported.
    start += width;
    if (k >= static_cast<int>(importFlags.size()) || !importFlags[static_cast<size_t>(k)]) continue;
    const char* type = GetSchemaType(k);
    const bool coordinate = !std::strcmp(type, "X") || !std::strcmp(type, "Y") || !std::strcmp(type, "Z");
    if (coordinate) text += std::string("DATA: TYPE(") + type + ") " + where + "\n";
    // A coordinate kept as a field gets two DATA lines, one for its axis and one as a DOUBLE
    // attribute.
    if (!coordinate || coordinatesAsFields)
      text += std::string("DATA: TYPE(") + (coordinate ? "DOUBLE" : type) + ") ATTRIBUTE(" + field.name + "|" +
              field.description + ") " + where + "\n";
  }
  text += "ROWS:" + std::to_string(recordCount) + "\n";
  return text;
}

// Turns file rows counted from 1 into records counted from 0 after the header: with header row 1,
// "5-7" gives 3, 4, 5. Overlapping ranges repeat records, and a reversed range gives none.
std::vector<int> ImportTxtTPParser::RangeRecords(const char* text) const {
  std::vector<int> records;
  HeapList parts(TokenizeDelim2(text, ","));
  for (int i = 0; parts && parts.get()[i]; ++i) {
    HeapList ends(TokenizeDelim2(parts.get()[i], "-"));
    // A part without exactly two ends, such as a lone "4", is passed over.
    if (!ends || CountStringList(ends.get()) != 2) continue;
    const int first = std::atoi(ends.get()[0]), last = std::atoi(ends.get()[1]);
    for (int row = first; row <= last; ++row) records.push_back(row - headerRow - 1);
  }
  return records;
}

// The ASCII import's parser: the fields a header line gives under each
// data format, the line counts, the description written for the driver
// and the records that ranges name.
#include "cv/attrtables/importparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "testsupport.h"

namespace importparser_test {
namespace {

struct OpenText {
  explicit OpenText(const std::string& path) : fp(DKOpen(path.c_str(), 4, "r")) {}
  ~OpenText() {
    if (fp) DKClose(fp);
  }
  FILE* fp;
};

std::vector<std::string> Names(ImportTxtTPParser& parser) {
  std::vector<std::string> names;
  for (const ImportField& field : parser.GetFields()) names.push_back(field.name);
  return names;
}

TEST(ImportTxtTPParser, HeaderLinesNameTheFieldsByDataFormat) {
  TempDir dir;
  struct Case {
    const char* text;
    int fixed;
    const char* delimiters;
    int asOne;
    int headerRow;
    std::vector<int> widths;
    std::vector<std::string> names;
  } cases[] = {
      {"a,b,,c\n1,2,3,4\n", 0, ",", 0, 1, {}, {"a", "b", "Unknown_2", "c"}},
      {"a,b,,c\n1,2,3,4\n", 0, ",", 1, 1, {}, {"a", "b", "c"}},
      {"a,b,,c\n1,2,3,4\n", 0, ",", 0, 0, {}, {"Field_1", "Field_2", "Field_3", "Field_4"}},
      {"abcdef\n123456789\n", 1, nullptr, 1, 0, {}, {"Field_1"}},
      {"ID NAME HIGH\n1  abcd 12345\n", 1, nullptr, 1, 1, {3, 5, 5, 4}, {"ID", "NAME", "HIGH", "Field_4"}},
      // An unclosed quote cannot be split: no field.
      {"\"a,b\n1,2\n", 0, ",", 1, 1, {}, {}},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("in.txt");
    WriteFile(path, c.text);
    OpenText file(path);
    ImportTxtTPParser parser;
    parser.SetInputFile(file.fp, path.c_str());
    ASSERT_NE(parser.ReadLines(), nullptr) << c.text;
    parser.SetFixedWidth(c.fixed);
    if (c.delimiters) parser.SetDelimiters(c.delimiters);
    parser.SetConsecutiveAsOne(c.asOne);
    parser.SetHeaderRow(c.headerRow);
    parser.GetWidths() = c.widths;
    std::string header;
    ASSERT_TRUE(parser.GetHeaderLine(&header));
    parser.BuildFields(header.c_str());
    EXPECT_EQ(Names(parser), c.names) << c.text << " as one " << c.asOne;
    EXPECT_EQ(parser.GetImportFlags(), std::vector<int>(c.names.size(), 1));
    if (c.fixed && c.widths.empty()) {
      // Without widths one field covers the longest line.
      EXPECT_EQ(parser.GetWidths(), std::vector<int>{9});
      EXPECT_EQ(parser.GetFields()[0].width, "9");
    }
  }
}

TEST(ImportTxtTPParser, BlankLinesCountForTheHeaderRowButNotAsRecords) {
  TempDir dir;
  const std::string path = dir.file("blank.txt");
  WriteFile(path, "\n\nx;y\n\n1;2\n3;4\n");
  OpenText file(path);
  ImportTxtTPParser parser;
  parser.SetInputFile(file.fp, path.c_str());
  StringList preview = parser.ReadLines();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(CountStringList(preview), 6);
  EXPECT_EQ(parser.GetTotalLineCount(), 3);
  EXPECT_EQ(parser.GetRecordCount(), 3);
  EXPECT_EQ(parser.GetMaxLineLength(), 3);
  // What a file read leaves behind: blanks and tabs, runs as one.
  EXPECT_STREQ(parser.GetDelimiters(), "\t ");
  EXPECT_EQ(parser.GetConsecutiveAsOne(), 1);
  parser.SetHeaderRow(3);
  parser.SetDelimiters(";");
  std::string header;
  ASSERT_TRUE(parser.GetHeaderLine(&header));
  EXPECT_EQ(header, "x;y");
  parser.BuildFields(header.c_str());
  EXPECT_EQ(Names(parser), (std::vector<std::string>{"x", "y"}));
  parser.SetHeaderRow(9);
  EXPECT_FALSE(parser.GetHeaderLine(&header));

  // An empty file gives no line and leaves the parser as it was.
  const std::string empty = dir.file("empty.txt");
  WriteFile(empty, "");
  OpenText none(empty);
  parser.SetInputFile(none.fp, empty.c_str());
  EXPECT_EQ(parser.ReadLines(), nullptr);
  EXPECT_EQ(parser.GetTotalLineCount(), 3);
  EXPECT_EQ(parser.GetFieldCount(), 2);
}

TEST(ImportTxtTPParser, TheDescriptionPlacesImportedFieldsAndCoordinates) {
  ImportTxtTPParser parser;
  parser.SetInputFile(nullptr, "/data/in.txt");
  parser.SetFixedWidth(1);
  parser.GetWidths() = {3, 4, 5};
  parser.SetHeaderRow(1);
  parser.SetRecordCount(7);
  parser.BuildFields("ABCDEFGHIJKL");
  parser.GetImportFlags()[1] = 0;
  parser.GetFields()[2].type = 4;
  EXPECT_EQ(parser.BuildSchema(),
            "GAV\nNAME:/data/in.txt\nCATEGORY:FIXED\nOFFSET(ROWS):1\nHAS_COORDFIELD:0\n"
            "DATA: TYPE(STRING) ATTRIBUTE(ABC|ABC) COLUMNS(1-3)\n"
            "DATA: TYPE(INTEGER) ATTRIBUTE(HIJKL|HIJKL) COLUMNS(8-12)\n"
            "ROWS:7\n");

  // Delimited, with X and Y chosen: coordinates only, or also kept as fields.
  parser.SetFixedWidth(0);
  parser.SetDelimiters(",");
  parser.SetConsecutiveAsOne(0);
  parser.BuildFields("id,east,north,kind");
  parser.GetFields()[1].type = parser.GetFields()[2].type = 2;
  parser.GetFields()[3].type = 1;
  parser.SetCoordinate('X', 1);
  parser.SetCoordinate('Y', 2);
  const std::string head =
      "GAV\nNAME:/data/in.txt\nCATEGORY:VARIABLE\nOFFSET(ROWS):1\nSEPARATOR_CHARS:\",\"\nSEPARATORCHARS_ASONE:0\n";
  EXPECT_EQ(parser.BuildSchema(), head +
                                      "HAS_COORDFIELD:0\n"
                                      "DATA: TYPE(STRING) ATTRIBUTE(id|id) POSITION(1)\n"
                                      "DATA: TYPE(X) POSITION(2)\n"
                                      "DATA: TYPE(Y) POSITION(3)\n"
                                      "DATA: TYPE(FLOAT) ATTRIBUTE(kind|kind) POSITION(4)\n"
                                      "ROWS:7\n");
  parser.SetCoordinatesAsFields(1);
  EXPECT_EQ(parser.BuildSchema(), head +
                                      "HAS_COORDFIELD:1\n"
                                      "DATA: TYPE(STRING) ATTRIBUTE(id|id) POSITION(1)\n"
                                      "DATA: TYPE(X) POSITION(2)\n"
                                      "DATA: TYPE(DOUBLE) ATTRIBUTE(east|east) POSITION(2)\n"
                                      "DATA: TYPE(Y) POSITION(3)\n"
                                      "DATA: TYPE(DOUBLE) ATTRIBUTE(north|north) POSITION(3)\n"
                                      "DATA: TYPE(FLOAT) ATTRIBUTE(kind|kind) POSITION(4)\n"
                                      "ROWS:7\n");
}

TEST(ImportTxtTPParser, RangesNameRecordsAfterTheHeaderRow) {
  ImportTxtTPParser parser;
  parser.SetHeaderRow(1);
  EXPECT_EQ(parser.RangeRecords("5-7,10-10"), (std::vector<int>{3, 4, 5, 8}));
  // A part whose end is below its start adds nothing.
  EXPECT_EQ(parser.RangeRecords("9-8,2-2"), (std::vector<int>{0}));
}

}  // namespace
}  // namespace importparser_test

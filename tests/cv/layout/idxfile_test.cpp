/*
 * Checks the text format of index files by giving the readers small temporary files and comparing
 * what they make of them, and checks how entries are shared out over columns. The section readers
 * take text that starts after the section's begin line, so the round trips cut that line from what
 * the writers put out. Readers advance the line counter they are handed, which makes its starting
 * value part of any line number they report. The entry styles, the line heights and the message
 * centre outlive a test, so a test that counts messages or measures columns sets that state itself
 * first.
 */
#include "cv/layout/idxfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "cv/layout/idxmodel.h"
#include "cv/mapmodel/messagecentre.h"
#include "testsupport.h"

namespace idxfile_test {
namespace {

// Closing is all the cleanup a tmpfile needs, as the system removes it then.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The rewind puts the position back at the start, so that a reader gets the text from its first
// byte.
File Text(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  return File(f);
}

// Takes a plain function pointer and an untyped object so that lambdas without captures can pass
// any writer. The rewind is required between writing and reading one stream. The character is held
// in an int because EOF lies outside the range of a byte.
std::string Written(void (*write)(FILE*, const void*), const void* what) {
  File f(std::tmpfile());
  write(f.get(), what);
  std::string out;
  std::rewind(f.get());
  for (int c; (c = std::fgetc(f.get())) != EOF;) out += static_cast<char>(c);
  return out;
}

TEST(IDXFile, KeywordLines) {
  struct Case {
    const char* text;
    int code;
    const char* value;
    int line;
  } cases[] = {
      {"   index_list_begin\n", IDX_KW_INDEX_LIST_BEGIN, "", 1},
      {"IDX_ADV_ATTRIBUT = 3\n", IDX_KW_IDX_ADV_ATTRIBUT, " 3", 1},
      {"# note\n\n\t\nI=Elm St\vx\r\n", IDX_KW_I, "Elm St\vx", 4},
      {"INDEX_TITLE_RST_REPCODE = 2\v90200\n", IDX_KW_INDEX_TITLE_RST_REPCODE, " 2\v90200", 1},
      {"# only a comment\n", IDX_KW_NOTHING, "", 1},
  };
  for (const Case& c : cases) {
    File f = Text(c.text);
    int code = 99, line = 0;
    std::string value;
    ReadKeywordLine(f.get(), &code, &line, &value);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
  }
}

TEST(IDXFile, VersionDecidesWhetherTheFileIsRead) {
  TempDir dir;
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {{"INDEX_FILE_VERSION=1.00\n", true},
               {"# x\nINDEX_FILE_VERSION=1.0\r\n", true},
               {"INDEX_FILE_VERSION=1.50\n", false},
               {"INDEX_FILE_VERSION=1.5\n", false},
               {"INDEX_BEGIN\n", false},
               {"", false}};
  for (const Case& c : cases) {
    WriteFile(dir.file("a.idx"), c.text);
    int line = -1;
    FILE* f = OpenForReading(dir.file("a.idx").c_str(), &line);
    EXPECT_EQ(f != nullptr, c.accepted) << c.text;
    if (f) std::fclose(f);
  }
  int line = 0;
  EXPECT_EQ(OpenForReading(dir.file("missing.idx").c_str(), &line), nullptr);
}

TEST(IDXFile, IndexListReadsItsLinesAndReportsOthers) {
  // The message centre is shared, so messages left from earlier would upset the counts below.
  GetMessageCentre()->ClearMessages();
  IDXItemList list;
  // Three style lines come before the entries and are told apart by position alone: items, thumb
  // tabs, delimiter. The empty third one reads as -1 for both table and code.
  File good = Text(
      "\tRST_REPCODE = -1\v90210\n\tRST_REPCODE = 3\v7\n\tRST_REPCODE = \n"
      "\tI=Elm St\vA\vC4\vELM ST\v1.5\v2\n\tU=Own\v\vB1\v\n\tT=E\nINDEX_LIST_END\n");
  int line = 1;
  EXPECT_EQ(list.Read(good.get(), 0, &line), 1);
  EXPECT_EQ(IDXIndexItem::eStyle.code, 90210);
  EXPECT_EQ(IDXThumbTab::eStyle.table, 3);
  EXPECT_EQ(list.GetDelimiterStyle().table, -1);
  EXPECT_EQ(list.GetDelimiterStyle().code, -1);
  ASSERT_EQ(list.GetCount(), 3);
  double x, y, z;
  list.GetAt(0)->GetPosition(&x, &y, &z);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(z, 0);  // missing coordinate
  EXPECT_STREQ(list.GetAt(0)->GetRawText(), "ELM ST");
  EXPECT_STREQ(list.GetAt(1)->GetClassName(), "IDXIndexItem");  // a U line reads back as an item
  EXPECT_TRUE(list.GetAt(2)->IsThumbTab());
  EXPECT_EQ(GetMessageCentre()->GetMessageCount(), 0);

  // The item in a style line's place is lost and its line reported.
  File bad = Text("\tRST_REPCODE = -1\v90210\n\tI=Elm St\n\tRST_REPCODE = -1\v90220\nINDEX_LIST_END\n");
  line = 1;
  EXPECT_EQ(list.Read(bad.get(), 0, &line), 0);
  EXPECT_EQ(list.GetCount(), 0);
  ASSERT_EQ(GetMessageCentre()->GetMessageCount(), 1);
  HeapList lines(dynamic_cast<TYRNMessage*>(GetMessageCentre()->GetChild(0))->GetAllLines());
  EXPECT_NE(std::string(lines.get()[0]).find("Line 3 of"), std::string::npos);
  GetMessageCentre()->ClearMessages();

  // A file ending before the end keyword stops the reader with 0.
  File cut = Text("\tRST_REPCODE = -1\v1\n\tRST_REPCODE = -1\v1\n\tRST_REPCODE = -1\v1\n\tI=Elm St\n");
  line = 0;
  EXPECT_EQ(list.Read(cut.get(), 0, &line), 0);
}

// The flags precede the words, in either order, and with case sensitivity on "the" and "The" stay
// two words. Six lines read from a start of 1 leave the counter at 7. The writer puts out the case
// flag first and the words in byte order, capitals ahead of small letters.
TEST(IDXFile, WordListsRoundTripInEitherFlagOrder) {
  SortedStringList words;
  File f = Text(
      "WORD_LIST_SPACE_SENSITIVITY=1\r\nWORD_LIST_CASE_SENSITIVITY=1\r\nE=the\r\nE=The\r\nE=and\r\n"
      "EXCLUSION_LIST_END\r\n");
  int line = 1;
  EXPECT_EQ(ReadExclusions(f.get(), &words, 0, &line), 1);
  EXPECT_EQ(words.IsCaseSensitive(), 1);
  EXPECT_EQ(words.IsSpaceSensitive(), 1);
  EXPECT_EQ(words.GetCount(), 3);
  EXPECT_EQ(line, 7);
  const std::string text = Written([](FILE* out, const void* w) { WritePrefixes(out, (SortedStringList*)w); }, &words);
  EXPECT_EQ(text,
            "PREFIX_LIST_BEGIN\n\tWORD_LIST_CASE_SENSITIVITY=1\n\tWORD_LIST_SPACE_SENSITIVITY=1\n\t\tP=The\n\t\tP="
            "and\n\t\tP=the\n"
            "PREFIX_LIST_END\n");
  File back = Text(text.substr(text.find('\n') + 1));
  SortedStringList read;
  line = 1;
  EXPECT_EQ(ReadPrefixes(back.get(), &read, 0, &line), 1);
  EXPECT_EQ(read.GetCount(), 3);
}

// A count in the file is only an upper bound: 5 columns with three things give 3, and a billion
// rows with one thing give 1. The 15 added in the substr covers the 14 characters of
// GRID_THING_END and its newline, which leaves just the first thing.
TEST(IDXFile, GridCountsAreBoundByTheThingsPresent) {
  std::string things;
  for (const char* letter : {"A", "B", "C"})
    things +=
        std::string("GRID_THING_BEGIN\nGRID_THING_SIZE = 0\v10\nHEADER_LETTER = ") + letter + "\nGRID_THING_END\n";
  File f = Text(
      "GRID_COLUMN_HEADER_REPCODE = -1\v90280\nGRID_ROW_HEADER_REPCODE = -1\v90280\n"
      "GRID_COLUMN_COUNT = 5\n" +
      things + "GRID_ROW_COUNT = 1000000000\n" + things.substr(0, things.find("GRID_THING_END") + 15) + "GRID_END\n");
  IDXCellGrid grid;
  int line = 0;
  EXPECT_EQ(grid.Read(f.get(), &line), 1);
  EXPECT_EQ(grid.GetColumnCount(), 3);
  EXPECT_EQ(grid.GetRowCount(), 1);
  EXPECT_STREQ(grid.GetColumnHeader(2)->GetText(), "C");
  EXPECT_EQ(grid.GetColumnHeaderStyle().code, 90280);

  // What a grid writes, it reads back the same.
  const std::string text = Written([](FILE* out, const void* g) { ((const IDXCellGrid*)g)->Write(out); }, &grid);
  File again = Text(text.substr(text.find('\n') + 1));
  IDXCellGrid copy;
  line = 0;
  EXPECT_EQ(copy.Read(again.get(), &line), 1);
  // Comparing the whole text covers sizes, headers and styles at once, not just the counts.
  EXPECT_EQ(Written([](FILE* out, const void* g) { ((const IDXCellGrid*)g)->Write(out); }, &copy), text);
}

// Each entry takes its line height of 2 plus 0.5, so a column 100 high holds 100 / 2.5 = 40 of the
// 45. When the 40th is a thumb tab, the entry after it stays in the first column too, making 41. A
// single column takes all 45 and grows to 112.5, past its nominal height.
TEST(IDXColumnList, DistributesEntriesOverColumns) {
  IDXItemList::SetItemLineHeight(2);
  IDXItemList::SetThumbLineHeight(2);
  struct Case {
    bool thumbTabAt40;
    int columns;
    int inFirst;
  } cases[] = {{false, 2, 40}, {true, 2, 41}, {false, 1, 45}};
  for (const Case& c : cases) {
    IDXItemList list;
    for (int i = 0; i < 45; ++i) {
      if (c.thumbTabAt40 && i == 39) {
        IDXIndexItem letter("B", nullptr, nullptr, nullptr, nullptr);
        list.AddThumbTab(letter);
      } else {
        list.AddItem("Name", nullptr, nullptr, nullptr, nullptr);
      }
      list.SetCurrentTextWidth(10);
    }
    const double at[3] = {0, 100, 0};
    IDXColumnList columns(c.columns, at, 0.5, 25, 100, 0, 0);
    columns.Distribute(&list);
    EXPECT_EQ(columns.GetColumn(0)->GetEntryCount(), c.inFirst) << c.thumbTabAt40;
    if (c.columns == 1) EXPECT_DOUBLE_EQ(columns.GetColumn(0)->GetHeight(), 45 * 2.5);
    if (c.columns == 2) EXPECT_EQ(columns.GetColumn(1)->GetEntryCount(), 45 - c.inFirst);
    double extents[4];
    columns.GetExtents(extents);
    EXPECT_DOUBLE_EQ(extents[2], 25.0 * c.columns);
  }
  // The line heights are static and would otherwise carry the value 2 into later tests of the same
  // process.
  IDXItemList::SetItemLineHeight(0);
  IDXItemList::SetThumbLineHeight(0);
}

// A vertical tab separates fields and a newline ends the entry, so either one inside a name would
// shift or cut the fields when read back. Each becomes a blank, as does a tab; null fields are
// written empty, with their separators kept.
TEST(IDXFile, FieldsLoseControlCharacters) {
  IDXIndexItem item("Elm\vSt\nX", "a\tb", nullptr, nullptr, nullptr);
  const std::string text = Written([](FILE* out, const void* i) { ((const IDXIndexItem*)i)->Write(out); }, &item);
  EXPECT_EQ(text, "\tI=Elm St X\va b\v\v\v0.000000\v0.000000\v0.000000\n");
}

}  // namespace
}  // namespace idxfile_test

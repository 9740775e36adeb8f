/*
 * Checks the attribute table reader by writing small tables to a temporary directory, parsing them
 * and comparing the resulting records, bounds and values. Ingest does the file work for the
 * parsing tests and leaves the reader's warnings in gWarnings, where a test can inspect them until
 * the next Ingest clears them. Number and Text then pick single cells out of the table. Lookups by
 * value run on the same tables, and each table is destroyed by the test that made it. The last
 * test breaks the stream instead, to pin down what happens on a read error and on null arguments.
 */
#include "base/gdb/core/attrtable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace attrtable_test {

namespace {

std::vector<std::string> gWarnings;
void CollectWarning(const char* text) { gWarnings.push_back(text); }

// Reads a table from a file with these contents, collecting warnings.
AttributeTable* Ingest(const TempDir& dir, const std::string& text) {
  std::string path = dir.file("table.txt");
  WriteFile(path, text);
  FILE* fp = DKOpen(path.c_str(), 4, "r");
  gWarnings.clear();
  // The handler and the GUI flag are global settings, so both are put back right after the parse;
  // otherwise warnings from later tests would also land in gWarnings.
  InstallIMPWarningHandler(CollectWarning);
  int gui = SetIMPReportErrorGUI(1);
  AttributeTable* table = IngestAttributes(fp);
  SetIMPReportErrorGUI(gui);
  PopIMPWarningHandler();
  EXPECT_EQ(fpValidate(fp), 0) << "the stream is closed at its end";
  return table;
}

// Cells lie row by row in one array of untyped pointers, so with 3 fields the cell for record 2,
// field 1 is values[7]. The caller must know the field's kind: use this on numeric fields and Text
// on text fields.
double Number(const AttributeTable* t, int record, int field) {
  return *static_cast<const double*>(t->values[record * t->fieldCount + field]);
}
std::string Text(const AttributeTable* t, int record, int field) {
  return static_cast<const char*>(t->values[record * t->fieldCount + field]);
}

TEST(AttributeTableTest, ReadsRangesValuesAndDescriptions) {
  TempDir dir;
  AttributeTable* t = Ingest(dir,
                             "! colour classes\n"
                             "0:10; 1 red \"light blue\"; Low values! note\n"
                             "10<:20;\t2.5 green `dark green'; Mid\n"
                             "\t \n"
                             "30; 3 blue x\n"
                             "*:<0; 4 black 'y';\n"
                             "25 :  ; 5 white z;   Open top\n"
                             "15:16; 6 grey\n"
                             "17:18; 7 grey a b\n"
                             "18:19; 8 grey a ; fine\n");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->fieldCount, 3);
  EXPECT_EQ(t->fieldKinds[0], ATTR_FIELD_NUMERIC);
  EXPECT_EQ(t->fieldKinds[1], ATTR_FIELD_TEXT);
  EXPECT_EQ(t->fieldKinds[2], ATTR_FIELD_TEXT);
  // Ten lines give six records: the comment, the blank line and the two rows with a wrong number
  // of values drop out.
  ASSERT_EQ(t->recordCount, 6);

  // An exclusive bound moves inward by 1e-7, so "10<" starts at 10.0000001 and "<0" ends at
  // -0.0000001. A "*" or a missing bound becomes -1e20 or 1e20, and a single number serves as both
  // bounds.
  struct Row {
    double lower, upper, number;
    const char* name;
    const char* quoted;
    const char* description;
  } rows[] = {
      {0, 10, 1, "red", "light blue", "Low values"},
      {10 + 1e-7, 20, 2.5, "green", "dark green", "Mid"},
      {30, 30, 3, "blue", "x", nullptr},
      {-1e20, -1e-7, 4, "black", "y", nullptr},
      {25, 1e20, 5, "white", "z", "Open top"},
      {18, 19, 8, "grey", "a", "fine"},
  };
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    EXPECT_DOUBLE_EQ(t->lowerBounds[r], rows[r].lower);
    EXPECT_DOUBLE_EQ(t->upperBounds[r], rows[r].upper);
    EXPECT_DOUBLE_EQ(Number(t, r, 0), rows[r].number);
    EXPECT_EQ(Text(t, r, 1), rows[r].name);
    EXPECT_EQ(Text(t, r, 2), rows[r].quoted);
    if (rows[r].description)
      EXPECT_EQ(std::string(t->descriptions[r]), rows[r].description);
    else
      EXPECT_EQ(t->descriptions[r], nullptr);
  }
  // Values point into the pools.
  EXPECT_EQ(t->values[0], static_cast<void*>(&t->numericPool[0]));
  EXPECT_EQ(t->values[1], static_cast<void*>(t->textPool));

  // Short and overlong rows (lines 8 and 9) are reported and skipped.
  ASSERT_EQ(gWarnings.size(), 2u);
  EXPECT_NE(gWarnings[0].find("line = 8"), std::string::npos) << gWarnings[0];
  EXPECT_NE(gWarnings[1].find("line = 9"), std::string::npos) << gWarnings[1];

  struct Find {
    double value;
    int record;
  } finds[] = {{0, 0}, {10, 0}, {10.00001, 1}, {20, 1}, {22, -1}, {30, 2}, {29.9, 4}, {-1, 3}, {-1e-8, -1}, {1e30, -1}};
  for (const Find& f : finds) EXPECT_EQ(FindAttributeEntry(t, f.value), f.record) << f.value;
  EXPECT_EQ(FindAttributeEntry(nullptr, 1), -1);
  DestroyAttributes(t);
}

TEST(AttributeTableTest, FirstRowFixesFieldKinds) {
  TempDir dir;
  // "-5" is no plain number, so that field holds texts.
  AttributeTable* t = Ingest(dir, "1; -5 7 3.\n2; 6 x 4\n");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->fieldCount, 3);
  EXPECT_EQ(t->fieldKinds[0], ATTR_FIELD_TEXT);
  EXPECT_EQ(t->fieldKinds[1], ATTR_FIELD_NUMERIC);
  EXPECT_EQ(t->fieldKinds[2], ATTR_FIELD_NUMERIC);
  EXPECT_EQ(Text(t, 0, 0), "-5");
  EXPECT_EQ(Text(t, 1, 0), "6");
  EXPECT_DOUBLE_EQ(Number(t, 1, 1), 0);  // "x" in a numeric field
  EXPECT_DOUBLE_EQ(Number(t, 0, 2), 3);
  DestroyAttributes(t);

  AttributeTable* empty = Ingest(dir, "! nothing\n\n");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->recordCount, 0);
  EXPECT_EQ(FindAttributeEntry(empty, 0), -1);
  DestroyAttributes(empty);

  // Ranges alone: no fields at all.
  AttributeTable* ranges = Ingest(dir, "1:2\n3:4 ; ; third\n");
  ASSERT_NE(ranges, nullptr);
  EXPECT_EQ(ranges->fieldCount, 0);
  ASSERT_EQ(ranges->recordCount, 2);
  EXPECT_EQ(FindAttributeEntry(ranges, 3.5), 1);
  // The text between the two semicolons is an empty value list, so "third" is still taken as the
  // description.
  EXPECT_STREQ(ranges->descriptions[1], "third");
  DestroyAttributes(ranges);
}

TEST(AttributeTableTest, ReadErrorGivesNull) {
  TempDir dir;
  std::string path = dir.file("in.txt");
  WriteFile(path, "1; 2\n");
  FILE* fp = DKOpen(path.c_str(), 4, "r");
  ASSERT_NE(fp, nullptr);
  BreakReads(fp, dir.path());
  EXPECT_EQ(IngestAttributes(fp), nullptr);
  // After a read error the stream still belongs to the caller, unlike after a successful parse,
  // which closes it.
  DKClose(fp);
  EXPECT_EQ(IngestAttributes(nullptr), nullptr);
  DestroyAttributes(nullptr);
}

}  // namespace

}  // namespace attrtable_test

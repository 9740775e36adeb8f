/*
 * Checks IDXIndex through its public calls: the text file that Save writes and Load reads, and the
 * setters and editing calls that change an index in memory. Each test builds its own index with
 * four null constructor arguments, so no map or style tables stand behind it. Save is given a path
 * without extension and adds ".idx", while Load is given the full file name. The tests on edits
 * first clear the dirty flag with SetDirty(0), so that a later check shows which call raised it.
 */
#include "cv/layout/idxindex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "cv/layout/idxfile.h"
#include "testsupport.h"

namespace idxindex_test {
namespace {

TEST(IDXIndex, EmptyDefinitionSavesItsBlocks) {
  TempDir dir;
  IDXIndex index(nullptr, nullptr, nullptr, nullptr);
  index.SetAreaName("Town");
  ASSERT_EQ(index.Save(dir.file("town").c_str()), 1);
  const std::string text = ReadFile(dir.file("town.idx"));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // on the header.
  EXPECT_EQ(text.rfind("INDEX_FILE_VERSION=1.00\n\nINDEX_BEGIN\n", 0), 0u);
  EXPECT_NE(text.find("AREA_TO_APPLY = 0\vTown\n"), std::string::npos);
  EXPECT_NE(text.find("INDEX_LIST_BEGIN\nRST_REPCODE = -1\v90210\nRST_REPCODE = -1\v90220\n"
                      "RST_REPCODE = -1\v90260\nINDEX_LIST_END\n"),
            std::string::npos);
  // The tail is compared with the very end of the text, so nothing may follow the two IDX_ADV
  // lines.
  const std::string tail =
      "INDEX_END\nINDEX_END\nINDEX_END\nINDEX_END\nIDX_ADV_ATTRIBUT = 0\nIDX_ADV_FORMAT_ATTRIBUT = 0\n";
  // Without this check a shorter text would make the unsigned subtraction below wrap round, and
  // substr would throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  struct stat info;
  ASSERT_EQ(stat(dir.file("town.idx").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0444, 0444u);  // a document, not a private temporary
  // A folder that cannot be written to is a failure, not a silent success.
  EXPECT_EQ(index.Save(dir.file("none/town").c_str()), 0);
}

TEST(IDXIndex, WriteReadWriteIsByteIdentical) {
  TempDir dir;
  IDXIndex index(nullptr, nullptr, nullptr, nullptr);
  // A vertical tab separates fields in the saved lines and a newline ends them, so both must
  // become spaces in stored text. The title here and the name "Rue\nde la Paix" below each carry
  // one.
  index.SetTitle("Street\vIndex");
  index.SetAttributeIndex(3);
  index.SetColumnCount(2);
  index.SetColumnWidth(40);
  auto* list = new IDXItemList();
  const double at[3] = {10, 20, 0};
  list->AddItem("Elm St", "A", "C4", "ELM ST", at);
  list->AddItem("Rue\nde la Paix", nullptr, "B2", nullptr, nullptr);
  IDXIndexItem letter("E", nullptr, nullptr, nullptr, nullptr);
  list->AddThumbTab(letter);
  index.SetEntries(list);
  index.GetWords(1, 1)->Add("the");
  index.GetWords(0, 1)->Add("Rue");
  const double extents[4] = {0, 0, 100, 60};
  index.SetGrid(new IDXCellGrid(extents, 30, 20));
  ASSERT_EQ(index.Save(dir.file("a.idx").c_str()), 1);
  const std::string first = ReadFile(dir.file("a.idx"));
  EXPECT_NE(first.find("INDEX_TITLE=Street Index\n"), std::string::npos);
  // The null attribute is written as an empty field, which keeps "B2" in its place between the
  // separators.
  EXPECT_NE(first.find("\tI=Rue de la Paix\v\vB2\v\v"), std::string::npos);

  IDXIndex back(nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(back.Load(dir.file("a.idx").c_str()), 1);
  EXPECT_EQ(back.attributeIndex, 3);
  EXPECT_EQ(back.columnCount, 2);
  EXPECT_EQ(back.title, "Street Index");
  ASSERT_NE(back.GetEntries(), nullptr);
  // Two streets plus the thumb tab "E", which counts as an entry.
  EXPECT_EQ(back.GetEntries()->GetCount(), 3);
  EXPECT_TRUE(back.HasThumbTabs());
  EXPECT_EQ(back.GetWordCount(1), 1);
  ASSERT_NE(back.GetGrid(), nullptr);
  // A width of 100 at a spacing of 30 gives three full columns and a fourth of 10.
  EXPECT_EQ(back.GetGrid()->GetColumnCount(), 4);
  // Saving under another name must give the same bytes, so the text may not depend on its own file
  // name.
  ASSERT_EQ(back.Save(dir.file("b").c_str()), 1);
  EXPECT_EQ(ReadFile(dir.file("b.idx")), first);
}

TEST(IDXIndex, UnknownStyleTablesFallBackToTheDefaults) {
  TempDir dir;
  // Tables 7 and 9 cannot be found, so the title and grid line styles return to table -1 and their
  // default codes. The border already names table -1 and reads back as 90250. The unrecognised
  // last line does not make Load fail.
  WriteFile(dir.file("s.idx"),
            "INDEX_FILE_VERSION=1.00\nINDEX_TITLE_RST_REPCODE = 7\v5\nBORDER_RST_REPCODE = -1\v90250\n"
            "GRID_LINE_RST_REPCODE = 9\v1\nAREA_TO_APPLY = 2\vElsewhere\nSOMETHING ELSE\n");
  IDXIndex index(nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(index.Load(dir.file("s.idx").c_str()), 1);
  EXPECT_EQ(index.titleStyle.table, -1);
  EXPECT_EQ(index.titleStyle.code, 90200);
  EXPECT_EQ(index.gridLineStyle.code, 90230);
  EXPECT_EQ(index.borderStyle.code, 90250);
  index.titleStyle = {4, 1};
  index.headingStyle = {-1, 90280};
  EXPECT_EQ(index.CheckStyleRefs(), 1);
}

TEST(IDXIndex, SettersRaiseTheirFlags) {
  IDXIndex index(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(index.dirty, 1);
  index.SetDirty(0);
  // A value as small as 5e-10 does not count as a new spacing, but 10 does. Spacing raises
  // gridChanged and leaves dirty alone, whereas new extents raise dirty.
  index.SetRowSpacing(5e-10);
  EXPECT_EQ(index.gridChanged, 0);
  index.SetColumnSpacing(10);
  EXPECT_EQ(index.gridChanged, 1);
  EXPECT_EQ(index.dirty, 0);
  const double extents[4] = {0, 0, 10, 10};
  index.SetGridExtents(extents);
  EXPECT_EQ(index.dirty, 1);
  EXPECT_EQ(index.GetWordCount(1), 0);
  // An empty word list still comes back as an array holding just the closing null, but an index
  // without entries gives a null EntryNames.
  const char* const* words = index.GetWordList(1);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words[0], nullptr);
  EXPECT_EQ(index.EntryNames(), nullptr);
}

TEST(IDXIndex, ColumnDefaultsFollowTheAreaWidth) {
  IDXIndex index(nullptr, nullptr, nullptr, nullptr);
  struct Case {
    double width;
    // The count stays at one for a width of 10 and reaches ten for 1000.
    int columns;
  } cases[] = {{200, 3}, {1000, 10}, {180, 2}, {10, 1}};
  for (const Case& c : cases) {
    index.paperRect[2] = c.width;
    index.SetColumnDefaults();
    EXPECT_EQ(index.columnCount, c.columns) << c.width;
  }
  // These values are left by the last case: the column width remains 45 even where the area is
  // only 10 wide.
  EXPECT_EQ(index.columnWidth, 45.0);
  EXPECT_EQ(index.sideMargin, 1.5);
}

TEST(IDXIndex, EditingEntriesAndWords) {
  IDXIndex index(nullptr, nullptr, nullptr, nullptr);
  // A blank name adds nothing, and the entry list is not even created.
  index.AddUserEntry("   ", "A1", nullptr);
  EXPECT_EQ(index.GetEntries(), nullptr);
  index.AddUserEntry("  Oak Rd ", "B2", nullptr);
  index.AddUserEntry("Ash Ln", "A1", "x");
  ASSERT_NE(index.GetEntries(), nullptr);
  EXPECT_STREQ(index.GetEntries()->GetAt(0)->GetName(), "Oak Rd");
  EXPECT_STREQ(index.GetEntries()->GetAt(0)->GetClassName(), "IDXUserIndexItem");
  EXPECT_STREQ(index.GetEntryCountText(), "2");
  index.ToggleLetterHeadings();
  // Switching the headings on also sorts the entries, from Oak Rd, Ash Ln to A, Ash Ln, O, Oak Rd.
  // The std::string makes this compare text, not pointers.
  EXPECT_EQ(index.EntryNames()[0], std::string("A"));
  EXPECT_STREQ(index.EntryNames()[2], "O");
  index.ToggleLetterHeadings();
  EXPECT_FALSE(index.HasThumbTabs());
  // Positions to remove are ended by -1. Once the last entry is gone, GetEntries returns null
  // again.
  const int all[] = {0, 1, -1};
  index.RemoveEntries(all);
  EXPECT_EQ(index.GetEntries(), nullptr);

  index.SetDirty(0);
  const char* const* prefixes = index.AddWord(" Rue ", 0);
  EXPECT_STREQ(prefixes[0], "Rue");
  const int first[] = {0, -1};
  index.RemoveWords(first, 0);
  EXPECT_EQ(index.dirty, 0);  // prefixes change how names read, not which
  EXPECT_EQ(index.AddWord("", 1), nullptr);
  index.AddWord("the", 1);
  index.AddWord("of", 1);
  index.SetDirty(0);
  // Position 5 lies past the two words, so nothing is replaced or added; "and" would have sorted
  // ahead of "of".
  EXPECT_STREQ(index.ReplaceWord("and", 5, 1)[0], "of");
  index.RemoveWords(first, 1);
  EXPECT_EQ(index.dirty, 1);
  EXPECT_EQ(index.GetWordCount(1), 1);
}

}  // namespace
}  // namespace idxindex_test

/*
 * Checks the parts an index is built from, each without an IDXIndex: the entry list with its
 * sorting and selection, entry labels and heights, the word lists used to split prefixes from
 * names, the headers that count in letters or numbers, and the grid that turns a point into a cell
 * reference. Names are held as Latin-1 text, one byte to a character, which the sort order relies
 * on. Expected values are written out in full, so a change in ordering, rounding or wrapping shows
 * up here.
 */
#include "cv/layout/idxmodel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/low/stringlist.h"

namespace idxmodel_test {
namespace {

// Turns each entry into "name|attribute|cell", with "#" in front of a thumb tab, so that one
// comparison covers both order and content.
std::vector<std::string> Names(const IDXItemList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) {
    const IDXIndexable* e = list.GetAt(i);
    names.push_back(std::string(e->IsThumbTab() ? "#" : "") + e->GetName() + "|" + e->GetAttribute() + "|" +
                    e->GetCellRef());
  }
  return names;
}

TEST(IDXItemList, SortsUnderMap1WithThumbTabsAndTies) {
  IDXItemList list;
  // "\xC9lan St" is the Latin-1 text of the name with E acute.
  const char* names[] = {"Elm St", "Abbey Rd", "\xC9lan St", "eagle rd", "9th Ave", "'t Hoff", "Eagle Rd", "Eagle Rd"};
  const char* attributes[] = {"", "", "", "", "", "", "b", "A"};
  const char* cells[] = {"", "", "", "C4", "", "", "", "b2"};
  // The names ignore case, so the four Eagle Rd entries tie and the attribute decides, again
  // ignoring case: empty, then a and A, then b. Between a and A the cell decides, A1 before b2,
  // although the A entry was added first.
  for (int i = 0; i < 8; ++i) list.AddItem(names[i], attributes[i], cells[i], nullptr, nullptr);
  list.AddItem("Eagle Rd", "a", "A1", nullptr, nullptr);
  // Only A and E get a tab; the names starting with a digit or an apostrophe get none and sort
  // ahead of the letters. Nine entries and two tabs make the eleven lines expected.
  list.InsertThumbTabs();
  EXPECT_TRUE(list.HasThumbTabs());
  list.Sort();
  const std::vector<std::string> expected = {
      "'t Hoff||",     "9th Ave||",     "#A||",        "Abbey Rd||",   "#E||",     "eagle rd||C4",
      "Eagle Rd|a|A1", "Eagle Rd|A|b2", "Eagle Rd|b|", "\xC9lan St||", "Elm St||",
  };
  EXPECT_EQ(Names(list), expected);
  list.RemoveThumbTabs();
  EXPECT_FALSE(list.HasThumbTabs());
  EXPECT_EQ(list.GetCount(), 9);
}

TEST(IDXItemList, NamesFromUtf8SortAsCharacters) {
  // As bytes, "\xC3\x89" (E acute in UTF-8) would sort after every ASCII
  // name; decoded it is the one Latin-1 letter and sorts with the E names.
  const std::string decoded = IDXTextFromUtf8("\xC3\x89lan St");
  EXPECT_EQ(decoded, "\xC9lan St");
  // E9 would open a longer UTF-8 sequence, but the text ends there, so it is not valid UTF-8 and
  // is kept unchanged.
  EXPECT_EQ(IDXTextFromUtf8("caf\xE9"), "caf\xE9");     // already Latin-1
  EXPECT_EQ(IDXTextFromUtf8("\xE2\x82\xAC 5"), "? 5");  // no Latin-1 form
  IDXItemList list;
  for (const char* name : {"Zoo Ln", "Elm St", "Eagle Rd"}) list.AddItem(name, nullptr, nullptr, nullptr, nullptr);
  list.AddItem(decoded.c_str(), nullptr, nullptr, nullptr, nullptr);
  list.Sort();
  EXPECT_STREQ(list.GetAt(1)->GetName(), "\xC9lan St");
}

TEST(IDXItemList, SelectRemoveAndLists) {
  IDXItemList list;
  EXPECT_EQ(list.NameList(), nullptr);
  for (const char* name : {"A", "B", "C", "D"}) list.AddItem(name, "x", "C4", nullptr, nullptr);
  EXPECT_EQ(list.GetCurrent(), 3);
  // A position out of range returns 0 but still moves the selection to the nearest end: -5 selects
  // 0, and 4 selects 3.
  EXPECT_EQ(list.Select(-5), 0);
  EXPECT_EQ(list.GetCurrent(), 0);
  EXPECT_EQ(list.Select(4), 0);
  EXPECT_EQ(list.GetCurrent(), 3);
  EXPECT_EQ(list.Select(2), 1);
  // Positions refer to the list as it was before the call: 0 and 2 take out A and C, not A and D.
  // The 7 is out of range and skipped, and -1 ends the set.
  const int remove[] = {0, 7, 2, -1};
  list.RemoveSet(remove, -1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"B|x|C4", "D|x|C4"}));
  StringList names = list.NameList();
  ASSERT_EQ(CountStringList(names), 2);
  EXPECT_STREQ(names[1], "D");
  EXPECT_STREQ(list.CellRefList()[0], "C4");
}

TEST(IDXIndexItem, LabelsAndHeights) {
  struct Case {
    const char *attribute, *cell, *label;
  } cases[] = {
      {"A", "C4", "Main St (A)__C4"}, {"A", "", "Main St (A)"}, {"", "C4", "Main St__C4"}, {"", "", "Main St"}};
  for (const Case& c : cases) {
    IDXIndexItem item("Main St", c.attribute, c.cell, nullptr, nullptr);
    EXPECT_STREQ(item.BuildLabel(), c.label);
  }
  // The line height is static and shared by all items, so the test sets it back to 0 at its end.
  IDXItemList::SetItemLineHeight(2);
  IDXIndexItem item("Main St", nullptr, nullptr, nullptr, nullptr);
  item.SetTextWidth(25);
  // A text 25 wide needs three lines of 10. Each line takes its height of 2 plus a gap of 0.5,
  // hence 7.5 below. A width of 0 gives no lines.
  EXPECT_EQ(item.CountLines(10), 3);
  EXPECT_DOUBLE_EQ(item.GetHeight(10, 0.5), 7.5);
  EXPECT_EQ(item.CountLines(0), 0);
  IDXItemList::SetItemLineHeight(0);
}

TEST(SortedStringList, DuplicatesSpacesAndPrefixSplit) {
  SortedStringList words;
  // Add returns 0 for a word that was added and another value for a duplicate.
  EXPECT_EQ(words.Add("Rue"), 0);
  EXPECT_NE(words.Add("rue"), 0);  // case-insensitive, no duplicates
  EXPECT_EQ(words.GetCount(), 1);
  words.Add("Rue  de");
  words.Add("Avenue");
  EXPECT_STREQ(words.GetAt(0), "Avenue");
  EXPECT_TRUE(words.Contains("rue de"));  // not space-sensitive
  // With the second argument set to 1 spaces count, so the double space in "Rue  de" no longer
  // matches a single one.
  words.SetComparison(0, 1);
  EXPECT_FALSE(words.Contains("rue de"));
  words.SetComparison(0, 0);

  IDXPrefixSuffix split;
  // Both "Rue" and "Rue  de" fit here and the longer one wins. The prefix comes back with its
  // double space reduced to one.
  EXPECT_EQ(SplitPrefix(&words, "Rue  de la Paix", 0, 0, " '", &split), 1);
  EXPECT_STREQ(split.GetPrefix(), "Rue de");
  EXPECT_STREQ(split.GetSuffix(), "la Paix");
  EXPECT_EQ(SplitPrefix(&words, "Ruelle Verte", 0, 0, " '", &split), 0);  // whole words only
  // A failed split clears the prefix left by the call before.
  EXPECT_EQ(split.GetPrefix(), nullptr);
  SortedStringList apostrophe;
  // The apostrophe is one of the break characters passed in, so a prefix may end there with no
  // space after it.
  apostrophe.Add("L'");
  EXPECT_EQ(SplitPrefix(&apostrophe, "L'Avenue", 0, 0, " '", &split), 1);
  EXPECT_STREQ(split.GetSuffix(), "Avenue");
}

// Letters run A to Z, then AA, up to seven letters; past ZZZZZZZ the count wraps to A, and back
// again. Starting text is trimmed, put in capitals and cut to seven letters, so "abcdefghij"
// becomes ABCDEFG and steps to ABCDEFH.
TEST(IDXLetterHeader, StepsLikeSpreadsheetColumns) {
  struct Case {
    const char* from;
    bool next;
    const char* to;
  } cases[] = {{"Z", true, "AA"},       {"AZ", true, "BA"}, {"ZZ", true, "AAA"},
               {"ZZZZZZZ", true, "A"},  {"AA", false, "Z"}, {"BA", false, "AZ"},
               {"A", false, "ZZZZZZZ"}, {" c ", true, "D"}, {"abcdefghij", true, "ABCDEFH"}};
  for (const Case& c : cases) {
    IDXLetterHeader header(c.from);
    if (c.next)
      header.Next();
    else
      header.Previous();
    EXPECT_STREQ(header.GetText(), c.to) << c.from;
  }
  IDXNumHeader number(9);
  number.Next();
  EXPECT_STREQ(number.GetText(), "10");
}

TEST(IDXCellGrid, ColumnsRowsAndCells) {
  const double extents[4] = {0, 0, 100, 50};
  IDXCellGrid grid(extents, 30, 20);
  ASSERT_EQ(grid.GetColumnCount(), 4);
  EXPECT_DOUBLE_EQ(grid.GetColumnSize(3), 10);
  // There are columns 0 to 3; a position past the last gives -1.
  EXPECT_EQ(grid.GetColumnSize(4), -1);
  // Rows from the top: the bottom row takes the remainder.
  ASSERT_EQ(grid.GetRowCount(), 3);
  EXPECT_DOUBLE_EQ(grid.GetRowSize(2), 20);
  EXPECT_DOUBLE_EQ(grid.GetRowSize(0), 10);
  // Row positions count up from the bottom while the headers count down from the top, so position
  // 2 is the row headed 1.
  EXPECT_STREQ(grid.GetRowHeader(2)->GetText(), "1");
  EXPECT_STREQ(grid.GetRowHeader(0)->GetText(), "3");
  EXPECT_STREQ(grid.GetColumnHeader(0)->GetText(), "A");
  // 100 divides evenly by 25, so no empty fifth column may appear.
  IDXCellGrid even(extents, 25, 50);
  EXPECT_EQ(even.GetColumnCount(), 4);
  EXPECT_DOUBLE_EQ(even.GetColumnSize(3), 25);

  IDXGridCell cell;
  const double border[2] = {60, 45};  // B ends and C starts at 60
  EXPECT_EQ(grid.CellOf(border, &cell), 1);
  EXPECT_STREQ(cell.GetString1(), "B");
  EXPECT_STREQ(cell.GetString2(), "1");
  const double outside[2] = {-1, 10};
  // A point outside the grid returns 0 and also empties the cell filled by the call before.
  EXPECT_EQ(grid.CellOf(outside, &cell), 0);
  EXPECT_STREQ(cell.GetString1(), "");
  // With 1 as the second argument the naming runs from the right, so the leftmost of four columns
  // gets 4.
  grid.NameColumns(IDXNumHeader(1), 1);
  EXPECT_STREQ(grid.GetColumnHeader(0)->GetText(), "4");
}

}  // namespace
}  // namespace idxmodel_test

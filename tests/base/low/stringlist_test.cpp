/*
 * Exercises string lists: arrays of separately allocated texts that end in a null entry. Functions
 * that add, insert or delete return the list to go on with, so the result has to replace the old
 * pointer. A null list is accepted as an empty one by the functions given it here, and lists go
 * back through DestroyStringList. The later tests turn lists into text buffers and files and back.
 */
#include "base/low/stringlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport.h"

namespace stringlist_test {

namespace {

// Starting from null lets the first addition create the list, so an empty set of texts gives null
// rather than an empty list.
StringList Make(std::initializer_list<const char*> texts) {
  StringList list = nullptr;
  for (const char* t : texts) list = AddStringToList(list, t);
  return list;
}

using V = std::vector<std::string>;

TEST(StringListTest, NullListsAndAdding) {
  EXPECT_EQ(CountStringList(nullptr), 0);
  DestroyStringList(nullptr);
  // Duplicating null gives a real list with no entries, not null, and that list must be destroyed
  // as well.
  StringList dup = DuplicateStringList(nullptr);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup[0], nullptr);
  DestroyStringList(dup);

  // A null text is stored as an empty entry; storing the null itself would end the list there.
  StringList l = AddStringToList(nullptr, nullptr);
  ASSERT_NE(l[0], nullptr);
  EXPECT_STREQ(l[0], "");
  char* own = static_cast<char*>(std::malloc(4));
  std::strcpy(own, "ref");
  // The list takes over this very pointer instead of copying it, so the text must come from malloc
  // and is not freed here.
  l = AddStringRefToList(l, own);
  EXPECT_EQ(l[1], own);
  EXPECT_EQ(l[2], nullptr);

  StringList both = AddStringList(nullptr, nullptr);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(CountStringList(both), 0);
  both = AddStringList(both, l);
  EXPECT_EQ(ListEntries(both), (V{"", "ref"}));
  EXPECT_NE(both[1], l[1]);  // copies
  DestroyStringList(both);
  DestroyStringList(l);
}

// Comparison ignores case but covers whole entries: "ab" does not match "Abc". Finding gives an
// index or -1, while the IsIn forms give 1 or 0.
TEST(StringListTest, EqualityAndFinding) {
  StringList a = Make({"Abc", "x"});
  StringList b = Make({"aBC", "X"});
  StringList c = Make({"aBC"});
  EXPECT_EQ(StringListsEqual(a, b), 1);
  EXPECT_EQ(StringListsEqual(a, c), 0);
  EXPECT_EQ(StringListsEqual(nullptr, nullptr), 1);
  EXPECT_EQ(StringListsEqual(a, nullptr), 0);

  EXPECT_EQ(FindEntryInStringList(a, "X"), 1);
  EXPECT_EQ(FindEntryInStringList(a, "y"), -1);
  EXPECT_EQ(FindEntryInStringList(nullptr, "x"), -1);
  EXPECT_EQ(FindEntryInStringList(a, nullptr), -1);
  EXPECT_EQ(IsInStringList(a, "abc"), 1);
  EXPECT_EQ(IsInStringList(a, "ab"), 0);

  StringList files = Make({"a.tif", "B.ZYQ", "c.zyq"});
  // The pattern uses wildcards and ignores case too, so "B.ZYQ" at index 1 is found before
  // "c.zyq".
  EXPECT_EQ(FindRegexInStringList(files, "*.zyq"), 1);
  EXPECT_EQ(FindRegexInStringList(files, "*.shp"), -1);
  EXPECT_EQ(FindRegexInStringList(nullptr, "*"), -1);
  EXPECT_EQ(IsInStringListRegex(files, "?.TIF"), 1);
  DestroyStringList(files);
  DestroyStringList(a);
  DestroyStringList(b);
  DestroyStringList(c);
}

// Valid positions run from 0 to 2 for three entries. Position 3, -1 and a null list give -1 and
// leave the entries alone, while success gives 0. Deleting closes the gap and moves the final null
// down.
TEST(StringListTest, ReplaceAndDelete) {
  StringList l = Make({"a", "b", "c"});
  EXPECT_EQ(ReplaceStringInList(l, "B", 1), 0);
  EXPECT_EQ(ReplaceStringInList(l, "x", 3), -1);
  EXPECT_EQ(ReplaceStringInList(l, "x", -1), -1);
  EXPECT_EQ(ReplaceStringInList(nullptr, "x", 0), -1);
  EXPECT_EQ(ListEntries(l), (V{"a", "B", "c"}));
  l = DeleteStringListEntry(l, 0);
  EXPECT_EQ(ListEntries(l), (V{"B", "c"}));
  l = DeleteStringListEntry(l, 1);
  EXPECT_EQ(ListEntries(l), (V{"B"}));
  EXPECT_EQ(l[1], nullptr);
  DestroyStringList(l);
}

TEST(StringListTest, InsertBeforeAndAfter) {
  struct Case {
    int index, after;
    V want;
  };
  // With after at 0 the text goes before the index, so index 3 appends to three entries. With
  // after set it goes behind the index, so -1 means the front. The value 2 for after acts like 1.
  const Case cases[] = {
      {0, 0, {"N", "a", "b", "c"}},  {1, 0, {"a", "N", "b", "c"}}, {3, 0, {"a", "b", "c", "N"}},
      {-1, 1, {"N", "a", "b", "c"}}, {0, 1, {"a", "N", "b", "c"}}, {2, 1, {"a", "b", "c", "N"}},
      {2, 2, {"a", "b", "c", "N"}},
  };
  for (const Case& c : cases) {
    StringList l = Make({"a", "b", "c"});
    l = InsertStringInList(l, "N", c.index, c.after);
    EXPECT_EQ(ListEntries(l), c.want) << c.index << "," << c.after;
    DestroyStringList(l);
  }
  StringList fresh = InsertStringInList(nullptr, "only", 0, 0);
  EXPECT_EQ(ListEntries(fresh), (V{"only"}));
  DestroyStringList(fresh);
}

// Bytes compare as unsigned: \xe9 is 233 and sorts after "b", though a signed char would put it
// first. The flag 1 means ascending and 0 descending.
TEST(StringListTest, SortByBytes) {
  StringList l = Make({"b", "B", "\xe9", "a", "ab", "A"});
  SortStringList(l, 1);
  EXPECT_EQ(ListEntries(l), (V{"A", "B", "a", "ab", "b", "\xe9"}));
  SortStringList(l, 0);
  EXPECT_EQ(ListEntries(l), (V{"\xe9", "b", "ab", "a", "B", "A"}));
  SortStringList(nullptr, 1);
  DestroyStringList(l);
}

TEST(StringListTest, BufferConversions) {
  // Blank lines are dropped on the way in, so "a\n\nb\n" gives two entries, and joining them again
  // puts no line end after the last.
  StringList l = BufferToStringList("a\n\nb\n");
  EXPECT_EQ(ListEntries(l), (V{"a", "b"}));
  char* joined = StringListToDelimBuffer(l, ", ");
  EXPECT_STREQ(joined, "a, b");
  std::free(joined);
  char* lines = StringListToBuffer(l);
  EXPECT_STREQ(lines, "a\nb");
  std::free(lines);
  // An empty or null delimiter is refused with null instead of running the entries together.
  EXPECT_EQ(StringListToDelimBuffer(l, ""), nullptr);
  EXPECT_EQ(StringListToDelimBuffer(l, nullptr), nullptr);
  EXPECT_EQ(StringListToBuffer(nullptr), nullptr);
  DestroyStringList(l);

  StringList none = BufferToStringList(nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(CountStringList(none), 0);
  DestroyStringList(none);

  // More lines than one growth step holds.
  std::string many;
  for (int i = 0; i < 60; ++i) many += std::to_string(i) + "\n";
  StringList big = BufferToStringList(many.c_str());
  ASSERT_EQ(CountStringList(big), 60);
  EXPECT_STREQ(big[24], "24");
  EXPECT_STREQ(big[59], "59");
  char* back = StringListToBuffer(big);
  EXPECT_EQ(std::string(back) + "\n", many);
  std::free(back);
  DestroyStringList(big);
}

TEST(StringListFileTest, ReadsLinesOfATextFile) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  WriteFile(dir.file("in.txt"), text);
  StringList l = TextFileToStringList(dir.file("in.txt").c_str());
  ASSERT_EQ(CountStringList(l), 100);
  EXPECT_EQ(l[100], nullptr);
  EXPECT_STREQ(l[0], "line 0");
  EXPECT_STREQ(l[99], "line 99");
  DestroyStringList(l);

  WriteFile(dir.file("empty.txt"), "");
  // An empty file gives a list without entries, whereas a missing file, a directory or a null name
  // gives null.
  StringList none = TextFileToStringList(dir.file("empty.txt").c_str());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(CountStringList(none), 0);
  DestroyStringList(none);

  EXPECT_EQ(TextFileToStringList(dir.file("missing.txt").c_str()), nullptr);
  EXPECT_EQ(TextFileToStringList(dir.path().c_str()), nullptr);
  EXPECT_EQ(TextFileToStringList(nullptr), nullptr);
}

// An entry becomes one line, and an empty entry becomes a blank one. A null list still creates the
// file, with nothing in it.
TEST(StringListFileTest, WritesOnlyNewFiles) {
  TempDir dir;
  StringList l = Make({"alpha", "", "gamma"});
  std::string out = dir.file("out.txt");
  EXPECT_EQ(StringListToFile(l, out.c_str()), 1);
  EXPECT_EQ(ReadFile(out), "alpha\n\ngamma\n");

  // An existing file is left as it was.
  WriteFile(out, "keep");
  EXPECT_EQ(StringListToFile(l, out.c_str()), 0);
  EXPECT_EQ(ReadFile(out), "keep");

  std::string empty = dir.file("empty.txt");
  EXPECT_EQ(StringListToFile(nullptr, empty.c_str()), 1);
  EXPECT_EQ(ReadFile(empty), "");

  // A file that cannot be created is a failure, not a success.
  std::string bad = dir.file("no/such/dir/x.txt");
  EXPECT_EQ(StringListToFile(l, bad.c_str()), 0);

  StringList back = TextFileToStringList(dir.file("out.txt").c_str());
  // The last line counts even though "keep" has no line end.
  EXPECT_EQ(ListEntries(back), (V{"keep"}));
  DestroyStringList(back);
  DestroyStringList(l);
}

}  // namespace

}  // namespace stringlist_test

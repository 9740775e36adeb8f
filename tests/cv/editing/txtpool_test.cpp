// The text model's pools and pointer lists.
#include <gtest/gtest.h>

#include "cv/editing/txtchar.h"
#include "cv/editing/txtline.h"
#include "cv/editing/txtpool.h"

// The rows fit one slot per expected character, an eighth of that for text and blank words and a
// fortieth for break words and lines, rounded down and then raised to the minimum: 100 gives 12
// text words, but 100 / 40 = 2 becomes 3.
TEST(TXTAllocator, BlockSizesFollowTheExpectedCountWithTheirMinimums) {
  struct Case {
    int32_t expected;
    int32_t chars, textWords, breakWords, blankWords, lines;
  } cases[] = {{0, 20, 5, 3, 5, 3}, {20, 20, 5, 3, 5, 3}, {100, 100, 12, 3, 12, 3}, {800, 800, 100, 20, 100, 20}};
  for (const Case& c : cases) {
    TXTAllocator a;
    a.SetGrowth(c.expected);
    // Each slot is given back at once, yet its block must stay, since the slot counts are read
    // from Block(0) afterwards.
    a.FreeChar(a.NewChar(nullptr, "x", {0, 0, 0}));
    a.FreeWord(a.NewTextWord(nullptr));
    a.FreeWord(a.NewBreakWord(nullptr));
    a.FreeWord(a.NewBlankWord(nullptr));
    a.FreeLine(a.NewLine(nullptr));
    EXPECT_EQ(a.Chars().Block(0)->slotCount, c.chars) << c.expected;
    EXPECT_EQ(a.TextWords().Block(0)->slotCount, c.textWords) << c.expected;
    EXPECT_EQ(a.BreakWords().Block(0)->slotCount, c.breakWords) << c.expected;
    EXPECT_EQ(a.BlankWords().Block(0)->slotCount, c.blankWords) << c.expected;
    EXPECT_EQ(a.Lines().Block(0)->slotCount, c.lines) << c.expected;
  }
}

TEST(TXTAllocator, AReturnedSlotIsTakenAgainAndFullBlocksGrowTheArray) {
  TXTAllocator a;
  TXTChar* first = a.NewChar(nullptr, "a", {0, 0, 0});
  TXTChar* second = a.NewChar(nullptr, "b", {0, 0, 0});
  a.FreeChar(first);
  EXPECT_EQ(a.NewChar(nullptr, "c", {0, 0, 0}), first);
  EXPECT_STREQ(first->Bytes(), "c");
  EXPECT_NE(second, first);
  // With the two slots still held this makes 21 characters, one more than the first block's 20, so
  // a second block is needed.
  for (int i = 0; i < 19; ++i) a.NewChar(nullptr, "d", {0, 0, 0});
  EXPECT_EQ(a.Chars().BlockCount(), 2);
  EXPECT_EQ(a.Chars().Block(0)->used, 20);
  // A word of the blank pool goes back to the blank pool, not the text one.
  TXTWord* blank = a.NewBlankWord(nullptr);
  // FreeWord is not told the kind of word, so the right pool has to be found from the word itself.
  a.FreeWord(blank);
  EXPECT_EQ(a.BlankWords().Block(0)->used, 0);
  EXPECT_EQ(a.NewBlankWord(nullptr), blank);
}

TEST(PtrDList, RemovalUnlinksInModeOneAndMarksInModeZero) {
  int item = 7;
  PtrDList<int> unlinking;
  unlinking.Append(&item);
  unlinking.RemoveLast();
  EXPECT_EQ(unlinking.Count(), 0);
  EXPECT_EQ(unlinking.FirstNode(), nullptr);
  EXPECT_EQ(unlinking.LastNode(), nullptr);

  PtrDList<int> marking;
  marking.SetRemovalMode(0);
  marking.Append(&item);
  marking.RemoveFirst();
  ASSERT_NE(marking.FirstNode(), nullptr);
  EXPECT_EQ(marking.FirstNode()->item, nullptr);
  EXPECT_EQ(marking.FirstNode()->removed, 1);
  EXPECT_EQ(marking.RemovedCount(), 1);
  // A marked node still counts, so code walking the nodes in this mode has to expect a null item.
  EXPECT_EQ(marking.Count(), 1);
}

TEST(PtrDList, InsertionsAndPositionalAccessFromEitherEnd) {
  int v[5] = {0, 1, 2, 3, 4};
  int absent = 9;
  PtrDList<int> list;
  list.Append(&v[2]);
  list.Prepend(&v[0]);
  list.InsertAfter(&v[1], &v[0]);
  // An anchor that is not in the list puts the item at the end, giving 0, 1, 2, 4 before 3 goes in
  // ahead of 4.
  list.InsertAfter(&v[4], &absent);
  list.InsertBefore(&v[3], &v[4]);
  ASSERT_EQ(list.Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.At(i), &v[i]) << i;
  EXPECT_EQ(list.At(5), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);
  list.RemoveItem(&v[2]);
  EXPECT_EQ(list.At(2), &v[3]);
  list.RemoveFirst();
  list.RemoveLast();
  EXPECT_EQ(list.First(), &v[1]);
  EXPECT_EQ(list.Last(), &v[3]);
}

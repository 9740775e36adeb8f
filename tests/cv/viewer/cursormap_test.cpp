/*
 * Checks the cursor's mask and its drawing without any window. The tests set a size and a type,
 * then count or probe mask cells, or let the cursor paint into small colour arrays and compare the
 * pixels. The remaining test covers the preferences, which the constructor reads, and the change
 * events. Preferences are shared by the whole process, so the fixture empties them around each
 * test.
 */
#include "cv/viewer/cursormap.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/render/objects/tyrnevents.h"
#include "gearkit/wpref.h"

namespace cursormap_test {

namespace {

class CursorMapTest : public testing::Test {
 protected:
  void SetUp() override { WPrefFree(); }
  void TearDown() override { WPrefFree(); }

  // The user data given to AddCallback must point to an int, which is raised by one for each
  // event.
  static void CountCB(XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }
  // The mask is stored row after row, so row and column must both lie between 0 and the size less
  // one; nothing checks them here.
  static int Cell(TYRNCursorMap& map, int row, int column) {
    return map.GetMask()[static_cast<size_t>(row) * map.GetSize() + column];
  }
};

TEST_F(CursorMapTest, SizesAreOddAndBetweenOneAndFortyNine) {
  TYRNOwned<TYRNCursorMap> map(new TYRNCursorMap(13, 1));
  // An even size goes up to the next odd one, as 48 to 49 and 2 to 3, and the result is kept
  // within 1 and 49, as 50 to 49 and -4 to 1. An odd size gives the cursor a middle cell.
  const struct { int asked, size; } cases[] = {{48, 49}, {50, 49}, {2, 3}, {-4, 1}, {0, 1}, {13, 13}, {1, 1}};
  for (const auto& c : cases) {
    map->SetSize(c.asked, 0);
    EXPECT_EQ(map->GetSize(), c.size) << c.asked;
  }
}

TEST_F(CursorMapTest, TheOpenCrossLeavesAnOddGapOfAFifth) {
  TYRNOwned<TYRNCursorMap> map(new TYRNCursorMap(13, 2));
  map->SetType(2, 0);
  map->SetSize(13, 0);
  // 13 / 5 = 2, made odd: only the centre is open.
  EXPECT_EQ(Cell(*map, 6, 6), 0);
  EXPECT_EQ(Cell(*map, 6, 5), 1);
  EXPECT_EQ(Cell(*map, 5, 6), 1);
  EXPECT_EQ(Cell(*map, 0, 0), 0);
  map->SetSize(25, 0);
  // A gap of 5: columns 10 to 14 of the middle row are open.
  for (int column = 10; column <= 14; ++column) EXPECT_EQ(Cell(*map, 12, column), 0) << column;
  EXPECT_EQ(Cell(*map, 12, 9), 1);
  EXPECT_EQ(Cell(*map, 12, 15), 1);
  // The gap is the same in the upright arm: rows 10 to 14 are open, so row 9 is the first one set
  // above it.
  EXPECT_EQ(Cell(*map, 9, 12), 1);
}

TEST_F(CursorMapTest, ShapesOfEachType) {
  TYRNOwned<TYRNCursorMap> map(new TYRNCursorMap(13, 1));
  map->SetSize(13, 0);
  auto count = [&] {
    int n = 0;
    for (int32_t cell : map->GetMask()) n += cell != 0;
    return n;
  };
  // The counts are for size 13. A cross has 13 + 13 - 1 = 25 cells, a border 4 * 13 - 4 = 48, and
  // the full square 13 * 13 = 169. Type 7 sets no cell.
  const struct {
    int type, cells;
  } cases[] = {
      {1, 25},           // cross
      {2, 24},           // cross with the centre open
      {3, 48 + 24 - 4},  // border, cross (from 1 to 11) less what it shares with the border, centre open
      {4, 44 + 1},       // the border without its four middle cells, and a dot
      {5, 169},         {7, 0},
  };
  for (const auto& c : cases) {
    map->SetType(c.type, 0);
    EXPECT_EQ(count(), c.cells) << "type " << c.type;
  }
  map->SetType(4, 0);
  EXPECT_EQ(Cell(*map, 0, 5), 1);
  EXPECT_EQ(Cell(*map, 0, 6), 0);
  EXPECT_EQ(Cell(*map, 0, 7), 1);
  EXPECT_EQ(Cell(*map, 6, 6), 1);
}

TEST_F(CursorMapTest, ACursorAtTheCornerColoursOnlyPixelsInside) {
  TYRNOwned<TYRNCursorMap> map(new TYRNCursorMap(5, 5));
  map->SetAll(5, 5, 0, XOMColor(255, 0, 0));
  // The cursor's centre is the rectangle's top left pixel. Size 5 reaches 2 pixels each way, so
  // columns 8 to 12 and rows 18 to 22 are covered, of which only columns 10 to 12 and rows 20 to
  // 22 lie inside.
  const XOMRect rect(10, 20, 6, 4);
  // Exactly the rectangle's pixels: a write outside them is caught by
  // the address sanitizer.
  std::vector<uint8_t> red(24, 7), green(24, 7), blue(24, 7);
  map->DrawCursor(10, 20, rect, red.data(), green.data(), blue.data());
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 6; ++column) {
      const size_t at = static_cast<size_t>(row) * 6 + column;
      const bool inCursor = row <= 2 && column <= 2;
      EXPECT_EQ(red[at], inCursor ? 255 : 7) << row << "," << column;
      EXPECT_EQ(green[at], inCursor ? 0 : 7) << row << "," << column;
    }
  // A cursor wholly outside draws nothing.
  std::vector<uint8_t> before = red;
  map->DrawCursor(40, 40, rect, red.data(), green.data(), blue.data());
  EXPECT_EQ(red, before);
}

TEST_F(CursorMapTest, TheAutomaticColourFollowsTheLuminanceUnder) {
  TYRNOwned<TYRNCursorMap> map(new TYRNCursorMap(1, 1));
  // With the automatic colour on, the green given here does not show in any result. Size 1 leaves
  // a single pixel to compare.
  map->SetAll(1, 1, 1, XOMColor(0, 255, 0));
  const struct {
    uint8_t r, g, b;
    uint8_t wantR, wantG, wantB;
  } cases[] = {
      {0, 0, 0, 225, 255, 99},    {191, 191, 191, 225, 255, 99},  // luminance 191
      {192, 192, 192, 0, 0, 255},                                 // luminance 192
      {255, 255, 255, 0, 0, 255}, {255, 200, 0, 0, 0, 255},       // 76.5 + 118 = 194.5
      {0, 0, 255, 225, 255, 99},
  };
  for (const auto& c : cases) {
    // DrawCursor writes over the values it reads, so it works on copies and the case stays whole
    // for the message.
    uint8_t r = c.r, g = c.g, b = c.b;
    map->DrawCursor(0, 0, XOMRect(0, 0, 1, 1), &r, &g, &b);
    EXPECT_EQ(r, c.wantR) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(g, c.wantG);
    EXPECT_EQ(b, c.wantB);
  }
}

TEST_F(CursorMapTest, PreferencesAreUsedOnlyWhenComplete) {
  // Colours without "CursorUseColor": incomplete, so the fall-backs win
  // over what was read.
  WPrefSet("CursorSize", "21");
  WPrefSet("CursorType", "3");
  WPrefSet("CursorRedColor", "255");
  WPrefSet("CursorGreenColor", "0");
  WPrefSet("CursorBlueColor", "0");
  {
    TYRNOwned<TYRNCursorMap> map(new TYRNCursorMap(13, 1));
    // One missing key discards the whole set: the stored size 21 and type 3 are ignored, and the
    // constructor's 13 and 1 are used with the automatic colour.
    EXPECT_EQ(map->GetType(), 1);
    EXPECT_EQ(map->GetSize(), 13);
    EXPECT_EQ(map->GetAutoColor(), 1);
    EXPECT_TRUE(map->GetColor() == XOMColor(0, 255, 0));
  }
  WPrefSet("CursorUseColor", "1");
  TYRNOwned<TYRNCursorMap> map(new TYRNCursorMap(13, 1));
  EXPECT_EQ(map->GetType(), 3);
  EXPECT_EQ(map->GetSize(), 21);
  // The flag is the reverse of the preference: using the stored colour turns the automatic one
  // off.
  EXPECT_EQ(map->GetAutoColor(), 0);
  EXPECT_TRUE(map->GetColor() == XOMColor(255, 0, 0));

  // Setting everything at once is one change for the views.
  int events = 0;
  map->AddCallback(JCursorMapChangeEvent::Code, CountCB, EvImmediate, nullptr, &events);
  map->SetAll(2, 9, 1, XOMColor(0, 255, 0));
  EXPECT_EQ(events, 1);
  // The last argument decides whether the views are told: 1 here raises the count to 2, and the 0
  // in the next call leaves it there.
  map->SetSize(11, 1);
  map->SetType(4, 0);
  EXPECT_EQ(events, 2);
}

}  // namespace

}  // namespace cursormap_test

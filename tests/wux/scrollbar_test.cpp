/*
 * Checks how a WUXScrollBar keeps its range, page, step and value consistent, and how it reports
 * changes. Each bar is a child of a recording parent area. A test changes it through SetValue or
 * SetValues, or plays the user through Scroll, and then reads the getters. An EventLog attached
 * with Watch counts the events sent from then on. NTVRealize has to come before the checks that
 * read the native range.
 */
#include "wux/scrollbar.h"

#include <gtest/gtest.h>

#include "recording.h"

namespace scrollbar_test {

namespace {

TEST(WUXScrollBar, ConstructionReadsTheRangeAndStretchesOnlyAlongItsLength) {
  RecArea parent(nullptr, "P", wuxEnd);
  // The minimum 5.9 is cut to 5, not rounded, and the value starts there. Of wuxResizable 3 only
  // WUXOHorizontal is kept, and wuxSize sets the length while the thickness stays 16.
  WUXScrollBar horizontal(&parent, "H", wuxMin, 5.9, wuxMax, 50, wuxScrollPageInc, 8, wuxClickInc, 2, wuxResizable, 3,
                          wuxSize, 240, wuxEnd);
  EXPECT_EQ(horizontal.GetMin(), 5);
  EXPECT_EQ(horizontal.GetMax(), 50);
  EXPECT_EQ(horizontal.GetViewLength(), 8);
  EXPECT_EQ(horizontal.GetClickInc(), 2);
  EXPECT_EQ(horizontal.GetValue(), 5);
  EXPECT_EQ(horizontal.IsResizable(), WUXOHorizontal);
  EXPECT_EQ(horizontal.GetXSize(), 240);
  EXPECT_EQ(horizontal.GetYSize(), 16);
  EXPECT_EQ(horizontal.GetClassIndex(), 22);

  // For a vertical bar wuxSize becomes the height. The range, page and step are left out here to
  // show their defaults.
  WUXScrollBar vertical(&parent, "V", wuxOrientation, WUXOVertical, wuxSize, 70, wuxEnd);
  EXPECT_EQ(vertical.IsResizable(), 0);
  EXPECT_EQ(vertical.GetXSize(), 16);
  EXPECT_EQ(vertical.GetYSize(), 70);
  EXPECT_EQ(vertical.GetMin(), 0);
  EXPECT_EQ(vertical.GetMax(), 100);
  EXPECT_EQ(vertical.GetViewLength(), 10);
  EXPECT_EQ(vertical.GetClickInc(), 1);
}

TEST(WUXScrollBar, SetValuesKeepsAWholePageInsideTheRange) {
  RecArea parent(nullptr, "P", wuxEnd);
  struct Case {
    int min, max, click, page, value;
    // In the last row max - min is 4294967294, more than a 32-bit int holds, so the bounds cannot
    // simply be subtracted as ints. The value is cut to 2147483647 - 10.
    int wantMin, wantMax, wantClick, wantPage, wantValue;
  } cases[] = {
      {0, 0, 1, 10, 5, 0, 10, 1, 10, 0},         // an empty range becomes one page
      {100, 0, 1, 10, 95, 0, 100, 1, 10, 90},    // exchanged bounds, value at most max − page
      {0, 100, 20, 10, 50, 0, 100, 10, 10, 50},  // the step never passes the page
      {0, 100, 1, 10, -4, 0, 100, 1, 10, 0},
      {0, 5, 1, 10, 3, 0, 5, 1, 5, 0},         // a page longer than the range shrinks
      {0, 100, 0, 0, 100, 0, 100, 1, 1, 100},  // page and step at least 1
      {-2147483647, 2147483647, 1, 10, 2147483647, -2147483647, 2147483647, 1, 10, 2147483637},
  };
  for (const Case& c : cases) {
    // A new bar for each case, so no range or value carries over from the row before.
    WUXScrollBar bar(&parent, "B", wuxEnd);
    bar.SetValues(c.min, c.max, c.click, c.page, c.value, 0);
    EXPECT_EQ(bar.GetMin(), c.wantMin) << c.min << ".." << c.max;
    EXPECT_EQ(bar.GetMax(), c.wantMax) << c.min << ".." << c.max;
    EXPECT_EQ(bar.GetClickInc(), c.wantClick) << c.min << ".." << c.max;
    EXPECT_EQ(bar.GetViewLength(), c.wantPage) << c.min << ".." << c.max;
    EXPECT_EQ(bar.GetValue(), c.wantValue) << c.min << ".." << c.max;
  }
}

TEST(WUXScrollBar, NotifiedChangesSendValueChangedAndReachTheNativeRange) {
  RecArea parent(nullptr, "P", wuxEnd);
  WUXScrollBar bar(&parent, "B", wuxEnd);
  EventLog log;
  log.Watch(&bar);
  bar.SetValue(30, 0);
  EXPECT_TRUE(log.codes.empty());
  bar.SetValue(40, 1);
  EXPECT_EQ(log.Count(WUXValueChangedEvent::Code), 1);
  EXPECT_EQ(bar.GetValue(), 40);

  EXPECT_FALSE(bar.IsRealized());
  bar.NTVRealize();
  EXPECT_TRUE(bar.IsRealized());
  bar.SetValues(10, 60, 2, 20, 15, 0);
  // The native maximum is the last position still inside the range, 60 - 1. With a page of 20 the
  // thumb can then start at 40 at the furthest and cover 40 to 59.
  EXPECT_EQ(bar.GetNativeRange().maximum, 59);
  EXPECT_EQ(bar.GetNativeRange().minimum, 10);
  EXPECT_EQ(bar.GetNativeRange().page, 20);
  EXPECT_EQ(bar.GetNativeRange().clickInc, 2);
}

TEST(WUXScrollBar, UserScrollsMoveByStepOrPageAndReportOnlyChanges) {
  RecArea parent(nullptr, "P", wuxEnd);
  WUXScrollBar bar(&parent, "B", wuxEnd);
  bar.NTVRealize();
  bar.SetValues(0, 100, 1, 10, 50, 0);
  struct Case {
    // A page down from 85 would give 95 and is cut to 100 - 10 = 90. Tracking sends a select
    // event, and only when the value moves. A position of 0xFFFF reads as -1 and ends at the
    // minimum. An unknown request returns 0 and changes nothing.
    int request, position, from, want, selects, changes, result;
  } cases[] = {
      {WUXScrollLineUp, 0, 50, 49, 0, 1, 1},
      {WUXScrollLineDown, 0, 50, 51, 0, 1, 1},
      {WUXScrollPageUp, 0, 50, 40, 0, 1, 1},
      {WUXScrollPageDown, 0, 50, 60, 0, 1, 1},
      {WUXScrollPageDown, 0, 85, 90, 0, 1, 1},  // a page never passes the maximum
      {WUXScrollLineUp, 0, 0, 0, 0, 0, 1},      // nothing moved, nothing said
      {WUXScrollTop, 0, 50, 0, 0, 1, 1},
      {WUXScrollBottom, 0, 50, 90, 0, 1, 1},
      {WUXScrollThumbTrack, 0, 50, 0, 1, 0, 1},
      {WUXScrollThumbTrack, 0, 0, 0, 0, 0, 1},
      {WUXScrollThumbPosition, 0, 0, 0, 0, 1, 1},        // the end of a drag always reports
      {WUXScrollThumbPosition, 0xFFFF, 50, 0, 0, 1, 1},  // a 16-bit position is signed
      {99, 0, 50, 50, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Set silently and before the log exists, so the counts below hold only what Scroll itself
    // sends.
    bar.SetValue(c.from, 0);
    EventLog log;
    log.Watch(&bar);
    EXPECT_EQ(bar.Scroll(c.request, c.position), c.result) << c.request << " from " << c.from;
    EXPECT_EQ(bar.GetValue(), c.want) << c.request << " from " << c.from;
    EXPECT_EQ(log.Count(WUXSelectEvent::Code), c.selects) << c.request << " from " << c.from;
    EXPECT_EQ(log.Count(WUXValueChangedEvent::Code), c.changes) << c.request << " from " << c.from;
  }
}

TEST(WUXScrollBar, TheThumbMapsOntoTheRange) {
  RecArea parent(nullptr, "P", wuxEnd);
  WUXScrollBar bar(&parent, "B", wuxEnd);
  bar.NTVRealize();
  // With a page of 1 the value can run from 0 to 1000, so a thumb at 500 gives 500.
  bar.SetValues(0, 1001, 1, 1, 0, 0);
  bar.Scroll(WUXScrollThumbTrack, 500);
  EXPECT_EQ(bar.GetValue(), 500);
  // A range of one value leaves the thumb nowhere to go.
  bar.SetValues(7, 8, 1, 1, 7, 0);
  // The request still counts as handled and returns 1, although 7 is the only value that fits.
  EXPECT_EQ(bar.Scroll(WUXScrollThumbPosition, 300), 1);
  EXPECT_EQ(bar.GetValue(), 7);
}

}  // namespace

}  // namespace scrollbar_test

/*
 * Checks how XOMDate validates its parts, steps over calendar boundaries, counts days, compares
 * and prints. Changes that may fail run through Raised, which traps the runtime error and returns
 * its number; most other checks compare the printed text. Today's date depends on the machine's
 * clock, so it gets only a lower bound on the year.
 */
#include "base/xom/date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/low/imperror.h"

namespace date_test {

namespace {

std::string Text(const XOMDate& d) { return d.GetString(); }

// Runs the change under a trap: the error number it raised (0 for none)
// and the text of the error.
int Raised(const std::function<void()>& change, std::string* text = nullptr) {
  // The error globals are read only after a trapped failure, so a number left by an earlier error
  // is not reported, and on success text stays untouched.
  if (IMPTrap(change)) return 0;
  if (text) *text = imp_errstring ? imp_errstring : "";
  return imp_errno;
}

}  // namespace

TEST(XOMDateTest, InvalidPartsRaiseError100AndKeepTheDate) {
  // The February cases cover the leap rule: 1900 is divisible by 100 but not by 400 and has no
  // 29th, while 2000 and 2004 have one.
  struct Case {
    int month, day, year;
    const char* text;  // part of the error text, or null when valid
  } cases[] = {
      {2, 29, 1900, "Invalid Day for XOMDate Object (month, day, year):  2 29 1900."},
      {2, 29, 2000, nullptr},
      {2, 29, 2004, nullptr},
      {2, 29, 2001, "Invalid Day"},
      {4, 31, 2001, "Invalid Day"},
      {13, 1, 2001, "Invalid Month for XOMDate Object (month, day, year):  13 1 1."},
      {0, 1, 2001, "Invalid Month"},
      {1, 1, 0, "Invalid Year for XOMDate Object (month, day, year):  1 1 0."},
      {1, 0, 2001, "Invalid Day"},
  };
  for (const Case& c : cases) {
    XOMDate d;
    std::string text;
    int err = Raised([&] { d.SetDate(c.month, c.day, c.year); }, &text);
    if (!c.text) {
      EXPECT_EQ(err, 0) << c.month << "/" << c.day << "/" << c.year;
      EXPECT_EQ(d.GetDay(), c.day);
      continue;
    }
    EXPECT_EQ(err, 100) << c.month << "/" << c.day << "/" << c.year;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  XOMDate kept(3, 15, 2010);
  EXPECT_EQ(Raised([&] { kept.SetDay(32); }), 100);
  EXPECT_EQ(Text(kept), "March 15, 2010");
}

// January 1 of year 1 is the lower limit: stepping back from it leaves the date unchanged.
TEST(XOMDateTest, StepsAcrossMonthsYearsAndLeapDays) {
  struct Case {
    XOMDate from;
    int days;
    const char* want;
  } cases[] = {
      {XOMDate(12, 31, 1999), 1, "January 1, 2000"},  {XOMDate(3, 1, 2004), -1, "February 29, 2004"},
      {XOMDate(3, 1, 1900), -1, "February 28, 1900"}, {XOMDate(1, 1, 1), -1, "January 1, 1"},
      {XOMDate(1, 1, 2001), 4, "January 5, 2001"},    {XOMDate(1, 1, 2000), 366, "January 1, 2001"},
  };
  for (const Case& c : cases) {
    XOMDate d = c.from;
    d.addDay(c.days);
    EXPECT_EQ(Text(d), c.want);
  }
  XOMDate d(12, 31, 1999);
  EXPECT_EQ(Text(d++), "December 31, 1999");
  EXPECT_EQ(Text(d), "January 1, 2000");
  EXPECT_EQ(Text(--d), "December 31, 1999");
}

TEST(XOMDateTest, DifferencesDayOfYearAndOrder) {
  EXPECT_EQ(XOMDate(1, 1, 2001).GetDifference(XOMDate(1, 1, 2000)), 366);
  EXPECT_EQ(XOMDate(1, 1, 1901).GetDifference(XOMDate(1, 1, 1900)), 365);
  // The sum is 1460 days, plus February 29 of 1996 and 2000, plus one day from February 28 to
  // March 1.
  EXPECT_EQ(XOMDate(3, 1, 2000).GetDifference(XOMDate(2, 28, 1996)), 4 * 365 + 3);  // two leap days between
  EXPECT_EQ(XOMDate(1, 1, 1999).GetDifference(XOMDate(1, 1, 2001)), -731);

  XOMDate d(12, 31, 2004);
  EXPECT_EQ(d.GetDayOfYear(), 366);
  // Day 60 of a leap year is 31 + 29, the last of February.
  d.SetDayOfYear(60);
  EXPECT_EQ(Text(d), "February 29, 2004");
  d.SetYear(2003);
  d.SetDayOfYear(365);
  EXPECT_EQ(Text(d), "December 31, 2003");

  // The earlier date has the larger month or day in these pairs, so comparing fields in the wrong
  // order would fail.
  EXPECT_TRUE(XOMDate(12, 31, 1999) < XOMDate(1, 1, 2000));
  EXPECT_TRUE(XOMDate(2, 1, 2000) > XOMDate(1, 31, 2000));
  EXPECT_TRUE(XOMDate(5, 5, 2005) == XOMDate(5, 5, 2005));
  EXPECT_TRUE(XOMDate() <= XOMDate(1, 1, 1));

  char buffer[32];
  EXPECT_EQ(XOMDate(9, 30, 2020).GetString(buffer), buffer);
  EXPECT_STREQ(buffer, "September 30, 2020");
}

TEST(XOMDateTest, TodayIsAValidDate) {
  XOMDate d;
  EXPECT_EQ(Raised([&] { d.SetToday(); }), 0);
  EXPECT_GE(d.GetYear(), 2020);
}

}  // namespace date_test

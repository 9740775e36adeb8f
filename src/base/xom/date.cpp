// XOMDate's setters, which report a month, day or year out of range as a fatal error; its day-of-year and day-count
// arithmetic, stepping a day at a time; and its "Month d, yyyy" text.
#include "base/xom/date.h"

#include <cstdio>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"

namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Reported as fatal, so it unwinds to the armed trap; the callers still
// return without storing should it ever come back.
void Invalid(const char* key, int month, int day, int year) {
  // The catalogue only hands out texts with the default's conversions.
  HeapText text(HSPrintf(NLSLookup(key), month, day, year));
  IMPError(100, IMP_FATAL, "%s", text.get());
}
#pragma GCC diagnostic pop

constexpr const char* kBadMonth =
    "@InvalidMonthForXOMDateObj_NUM_NUM_NUM_:Invalid Month for XOMDate Object (month, day, year):  %d %d %d.\n";
constexpr const char* kBadDay =
    "@InvalidDayForXOMDateObj_NUM_NUM_NUM_:Invalid Day for XOMDate Object (month, day, year):  %d %d %d.\n";
constexpr const char* kBadYear =
    "@InvalidYearForXOMDateObj_NUM_NUM_NUM_:Invalid Year for XOMDate Object (month, day, year):  %d %d %d.\n";

}  // namespace

XOMDate::XOMDate(int month, int day, int year) { SetDate(month, day, year); }

void XOMDate::SetMonth(int month) {
  if (month < 1 || month > 12) return Invalid(kBadMonth, month, day_, year_);
  month_ = month;
}

void XOMDate::SetYear(int year) {
  if (year < 1) return Invalid(kBadYear, month_, day_, year);
  year_ = year;
}

void XOMDate::SetDay(int day) {
  if (day < 1 || day > GetDaysInMonth(month_, year_)) return Invalid(kBadDay, month_, day, year_);
  day_ = day;
}

void XOMDate::SetDate(int month, int day, int year) {
  SetMonth(month);
  SetYear(year);
  SetDay(day);
}

void XOMDate::SetToday() {
  int day = 1, month = 1, year = 1;
  std::sscanf(IMPTime(nullptr, 10), "%d-%d-%d", &day, &month, &year);
  SetMonth(month);
  SetYear(year);
  SetDay(day);
}

int XOMDate::GetDayOfYear() const {
  int n = day_;
  for (int m = 1; m < month_; ++m) n += GetDaysInMonth(m, year_);
  return n;
}

void XOMDate::SetDayOfYear(int n) {
  int month = 1;
  while (n > GetDaysInMonth(month, year_) && month < 12) {
    n -= GetDaysInMonth(month, year_);
    ++month;
  }
  SetMonth(month);
  SetDay(n);
}

char* XOMDate::GetString(char* buffer) const {
  static char shared[32];
  if (!buffer) buffer = shared;
  // At most 25 characters: the longest month name and two ints.
  std::snprintf(buffer, 32, "%s %d, %d", kMonthNames[month_ - 1], day_, year_);
  return buffer;
}

// Days since January 1 of year 1 (day 0) in the Gregorian calendar.
long long XOMDate::DayNumber() const {
  long long y = year_ - 1;
  return y * 365 + y / 4 - y / 100 + y / 400 + GetDayOfYear() - 1;
}

int XOMDate::GetDifference(const XOMDate& other) const { return static_cast<int>(DayNumber() - other.DayNumber()); }

XOMDate& XOMDate::operator++() {
  if (day_ < GetDaysInMonth(month_, year_)) {
    ++day_;
  } else if (month_ < 12) {
    ++month_;
    day_ = 1;
  } else {
    ++year_;
    month_ = 1;
    day_ = 1;
  }
  return *this;
}

XOMDate XOMDate::operator++(int) {
  XOMDate before = *this;
  ++*this;
  return before;
}

XOMDate& XOMDate::operator--() {
  if (day_ > 1) {
    --day_;
  } else if (month_ > 1) {
    --month_;
    day_ = GetDaysInMonth(month_, year_);
  } else if (year_ > 1) {
    --year_;
    month_ = 12;
    day_ = 31;
  }
  return *this;
}

XOMDate XOMDate::operator--(int) {
  XOMDate before = *this;
  --*this;
  return before;
}

void XOMDate::addDay(int n) {
  for (; n > 0; --n) ++*this;
  for (; n < 0; ++n) --*this;
}

int XOMDate::GetDaysInMonth(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

int XOMDate::LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

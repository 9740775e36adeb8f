// XOMDate: a calendar date of the Gregorian calendar with day arithmetic.
#pragma once

#include "platform/export/zyqapi.h"

class ZYQ_API XOMDate {
 public:
  XOMDate() = default;  // January 1 of year 1
  // Sets the month, the year, then the day; an invalid part is error 100.
  XOMDate(int month, int day, int year);
  XOMDate(const XOMDate& other) = default;
  XOMDate& operator=(const XOMDate& other) = default;

  int GetMonth() const { return month_; }
  int GetDay() const { return day_; }
  int GetYear() const { return year_; }

  // Each raises error 100 (fatal kind, so it unwinds to the armed trap)
  // for a value out of range and then keeps the former value: months 1 to
  // 12, years from 1, days 1 to the days of the current month and year.
  void SetMonth(int month);
  void SetYear(int year);
  void SetDay(int day);
  void SetDate(int month, int day, int year);
  void SetToday();

  int GetDayOfYear() const;
  // Counts days from January on; a count past the end of the year ends in
  // December.
  void SetDayOfYear(int n);

  // "January 5, 2001", written into the buffer (at least 32 bytes) or into
  // a shared one that the next call overwrites.
  char* GetString(char* buffer = nullptr) const;
  // Days from the other date to this one: positive when this one is later.
  int GetDifference(const XOMDate& other) const;

  XOMDate& operator++();
  XOMDate operator++(int);
  // January 1 of year 1 has no day before it and stays.
  XOMDate& operator--();
  XOMDate operator--(int);
  void addDay(int n);

  bool operator<(const XOMDate& o) const { return Order() < o.Order(); }
  bool operator>(const XOMDate& o) const { return Order() > o.Order(); }
  bool operator<=(const XOMDate& o) const { return Order() <= o.Order(); }
  bool operator>=(const XOMDate& o) const { return Order() >= o.Order(); }
  bool operator==(const XOMDate& o) const { return Order() == o.Order(); }
  bool operator!=(const XOMDate& o) const { return Order() != o.Order(); }

  static int GetDaysInMonth(int month, int year);
  static int LeapYear(int year);

 private:
  long long Order() const { return (static_cast<long long>(year_) * 16 + month_) * 32 + day_; }
  long long DayNumber() const;

  int month_ = 1;
  int day_ = 1;
  int year_ = 1;
};

/*
 * Checks the texts that the time format codes give. Fixed instants go through IMPTimeAt, which
 * takes seconds and milliseconds from the caller, so results are exact once ZoneScope has set the
 * zone; IMPTime reads the clock, so there only the shape of the text is compared. A null buffer
 * selects the function's shared one, and the Shared helper copies that into a string at once. An
 * unknown code is reported as an error and caught with IMPTrap.
 */
#include "base/low/imptime.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/low/imperror.h"

// Formats a given instant (the clock-free core of IMPTime).
char* IMPTimeAt(char* buffer, int code, int64_t seconds, int millis);

namespace imptime_test {

namespace {

// Sets the local time zone for one test (POSIX rule texts need no zone
// database) and restores the former one.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    // Copied, because setenv may invalidate the pointer that getenv returned.
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    // Not every conversion function rereads TZ by itself, so the change is announced here and
    // again when the old zone returns.
    tzset();
  }
  ~ZoneScope() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

const int64_t kDec15 = 1797336065;  // 2026-12-15 12:01:05 UTC
const int64_t kMar05 = 1772753400;  // 2026-03-05 23:30:00 UTC

// Whether text has the shape: '9' a digit, 'A' a capital, 'a' a small
// letter, anything else itself.
bool HasShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The character tests are undefined for negative values, which a plain char may hold.
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool ok = shape[i] == '9'   ? std::isdigit(c) != 0
              : shape[i] == 'A' ? std::isupper(c) != 0
              : shape[i] == 'a' ? std::islower(c) != 0
                                : text[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

std::string Shared(int code, int64_t t, int ms) { return IMPTimeAt(nullptr, code, t, ms); }

}  // namespace

TEST(ImpTimeTest, EveryCodeInUtc) {
  ZoneScope zone("UTC0");
  // Code 6 counts from a later start than code 14: 1797336065 - 63115200 = 1734220865.
  struct Case {
    int code;
    const char* expected;
  } cases[] = {
      {0, "12:01:05"},        {1, "15-Dec-26"},
      {2, "15-12-26"},        {3, "12-15-26"},
      {4, "12:01 15-Dec-26"}, {5, "12:01:05:042"},
      {6, "1734220865.042"},  {7, "15-Dec-2026"},
      {8, "12:01 15Dec2026"}, {9, "15Dec2026"},
      {10, "15-12-2026"},     {11, "15-12-2026 GMT"},
      {12, "12:01:05   0.0"}, {13, "2026-12-15 12:01:05"},
      {14, "1797336065.042"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shared(c.code, kDec15, 42), c.expected) << "code " << c.code;
}

TEST(ImpTimeTest, SingleDigitDaysAndMonthsGetZeros) {
  ZoneScope zone("UTC0");
  EXPECT_EQ(Shared(1, kMar05, 0), "05-Mar-26");
  EXPECT_EQ(Shared(2, kMar05, 0), "05-03-26");
  EXPECT_EQ(Shared(3, kMar05, 0), "03-05-26");
  EXPECT_EQ(Shared(5, kMar05, 7), "23:30:00:007");
}

TEST(ImpTimeTest, LocalFormsFollowTheZoneAndUtcFormsDoNot) {
  {
    // The sign in a POSIX rule is reversed, so -5:45 lies east of UTC. 23:30 plus 5:45 is 05:15 on
    // the next day, and code 12 gives the offset in hours with one decimal, 5.75 as 5.8.
    ZoneScope zone("XST-5:45");  // UTC+5:45: 2026-03-06 05:15 local
    EXPECT_EQ(Shared(10, kMar05, 0), "06-03-2026");
    EXPECT_EQ(Shared(13, kMar05, 0), "2026-03-06 05:15:00");
    EXPECT_EQ(Shared(11, kMar05, 0), "05-03-2026 GMT");
    EXPECT_EQ(Shared(12, kMar05, 0), "23:30:00   5.8");
    EXPECT_EQ(Shared(14, kMar05, 0), "1772753400.000");
  }
  {
    ZoneScope zone("YST3:30");  // UTC-3:30
    EXPECT_EQ(Shared(0, kMar05, 0), "20:00:00");
    EXPECT_EQ(Shared(12, kMar05, 0), "23:30:00  -3.5");
  }
}

TEST(ImpTimeTest, EpochCountsOfCodeSix) {
  ZoneScope zone("UTC0");
  // Counts up to 63,115,200 are written as they are; larger ones less it.
  EXPECT_EQ(Shared(6, 1000, 7), "     1000.007");
  EXPECT_EQ(Shared(6, 100000000, 0), " 36884800.000");
}

TEST(ImpTimeTest, CallerBufferKeepsPaddingSharedBufferDoesNot) {
  ZoneScope zone("UTC0");
  char buf[20];
  // The filler would show up if the function did not write its own terminator after the padding.
  std::memset(buf, 'x', sizeof buf);
  char* r = IMPTimeAt(buf, 0, kDec15, 0);
  EXPECT_EQ(r, buf);
  EXPECT_STREQ(buf, "12:01:05        ");
  char* s = IMPTimeAt(nullptr, 0, kDec15, 0);
  EXPECT_NE(s, buf);
  EXPECT_STREQ(s, "12:01:05");
  // The longest form fits the documented 20 bytes.
  EXPECT_STREQ(IMPTimeAt(buf, 13, kDec15, 0), "2026-12-15 12:01:05");
}

TEST(ImpTimeTest, CurrentTimeHasTheFormsShapes) {
  // Code 14 needs ten digits before the point, which epoch seconds have until the year 2286.
  struct Case {
    int code;
    const char* shape;
  } cases[] = {
      {0, "99:99:99"},
      {7, "99-Aaa-9999"},
      {13, "9999-99-99 99:99:99"},
      {14, "9999999999.999"},
  };
  for (const Case& c : cases) {
    std::string text = IMPTime(nullptr, c.code);
    EXPECT_TRUE(HasShape(text, c.shape)) << c.code << ": " << text;
  }
  EXPECT_EQ(std::strlen(IMPTime(nullptr, 13)), 19u);
}

TEST(ImpTimeTest, UnknownCodeIsErrorEleven) {
  // The trap arms only while the fatal flag is clear. Number, kind and text are copied out before
  // the former flag goes back.
  int former = IMPFatal(0);
  int ok = IMPTrap([] { IMPTime(nullptr, 99); });
  int number = imp_errno, kind = imp_errtype;
  std::string text = imp_errstring ? imp_errstring : "";
  IMPFatal(former);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(number, 11);
  EXPECT_EQ(kind, IMP_FATAL);
  EXPECT_NE(text.find("Unsupported time/date format code `99' provided."), std::string::npos) << text;
}

TEST(ImpTimeTest, ProcessClockIsElapsedAndMonotonic) {
  double a = GetMicroSeconds();
  double b = GetMicroSeconds();
  EXPECT_GE(a, 0.0);
  // Equal readings pass, since two calls may fall within one tick of the clock.
  EXPECT_GE(b, a);
}

}  // namespace imptime_test

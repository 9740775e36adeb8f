/*
 * Checks the conversions between decimal degrees and degrees, minutes and seconds, both as text
 * and as separate integers. DecToDMS and DecimalToDegrees raise an error for input they refuse, so
 * such calls run inside IMPTrap, which gives 0 after an error and 1 otherwise, with the code left
 * in imp_errno. DMSToDec, which reads text, raises nothing here and reports refusal by returning
 * 0.
 */
#include "base/proj/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/low/imperror.h"

namespace angles_test {

namespace {

TEST(DecToDMS, FormsFoldingAndCarry) {
  // Latitude 100 folds over the pole to 180 - 100 = 80 N, and longitude 190 wraps to 190 - 360,
  // shown as 170 W. 10.99999999 is 10d59'59.99996", whose seconds round to 60 and must carry
  // through the minutes into 11 degrees.
  struct Case {
    double angle;
    int form;
    const char* text;
  } cases[] = {
      {45.5, 1, " 45d30'00\" N    "},        {-122.25, 4, "122d15'00\" W    "},
      {100.0, 1, " 80d00'00\" N    "},       {190.0, 4, "170d00'00\" W    "},
      {10.99999999, 1, " 11d00'00\" N    "}, {45.504305555555556, 3, " 45d30'15.5000\"N"},
      {-0.5, 2, "  0d30'00.00\" S "},        {12.0875, 7, " 12 5'15.0\"N"},
      {-117.5, 9, "-117:30:00.0000"},        {5.25, 6, "  5d15'00.0000\"E"},
  };
  for (const auto& c : cases) {
    // The longest forms fill 16 characters, and the 17th byte holds the terminator.
    char out[17];
    DecToDMS(c.angle, c.form, out);
    EXPECT_STREQ(out, c.text) << c.angle << " form " << c.form;
  }
}

TEST(DecToDMS, RejectsAnUnknownForm) {
  char out[17];
  EXPECT_EQ(IMPTrap([&] { DecToDMS(1.0, 10, out); }), 0);
  EXPECT_EQ(imp_errno, 11);
}

TEST(DecimalToDegrees, SplitsAndRejectsUnknownKinds) {
  int d = -1, m = -1, s = -1, f = -1;
  char h = 0;
  // 0.5043055... degrees is 30.25833 minutes, which leaves 15.5 seconds; with 3 decimals the
  // fraction comes back as 500 thousandths.
  DecimalToDegrees(-45.504305555555556, "LAT", &d, &m, &s, &f, 3, &h);
  EXPECT_EQ(d, 45);
  EXPECT_EQ(m, 30);
  EXPECT_EQ(s, 15);
  EXPECT_EQ(f, 500);
  EXPECT_EQ(h, 'S');
  // The kind is matched without regard to case, and parts the caller does not want may be null.
  DecimalToDegrees(200, "long", &d, nullptr, nullptr, nullptr, 0, &h);
  EXPECT_EQ(d, 160);
  EXPECT_EQ(h, 'W');
  EXPECT_EQ(IMPTrap([&] { DecimalToDegrees(1, "X", &d, &m, &s, &f, 0, &h); }), 0);
}

// Angles the integer parts cannot hold are errors or folded exactly,
// never converted out of range; no angle at all is not shown as 0.
TEST(DecimalToDegrees, AnglesAndDecimalsOutOfRange) {
  char out[17];
  int d = -1, m = -1, s = -1, f = -1;
  char h = 0;
  // Nine decimals are the limit because the fraction is returned in an int: 999999999 fits, but
  // ten digits may not.
  struct Case {
    double angle;
    int decimals;
    bool refused;
  } cases[] = {
      {std::nan(""), 0, true}, {INFINITY, 2, true}, {-INFINITY, 2, true}, {10.5, 10, true},
      {10.5, 40, true},        {3e200, 0, false},   {-3e200, 4, false},   {1e18 + 45.5, 9, false},
  };
  for (const Case& c : cases) {
    int ok = IMPTrap([&] { DecimalToDegrees(c.angle, "Long", &d, &m, &s, &f, c.decimals, &h); });
    EXPECT_EQ(ok, c.refused ? 0 : 1) << c.angle << " with " << c.decimals;
    if (c.refused) {
      EXPECT_EQ(imp_errno, 11);
      continue;
    }
    EXPECT_TRUE(d >= 0 && d <= 180 && m >= 0 && m < 60 && s >= 0 && s < 60) << c.angle;
  }
  DecimalToDegrees(10.123456789, "Lat", &d, &m, &s, &f, 9, &h);
  EXPECT_NEAR(f, 444440400, 2);  // 0.123456789 degrees is 7' 24.4444404"
  EXPECT_EQ(IMPTrap([&] { DecToDMS(3e200, 1, out); }), 1);
  EXPECT_EQ(strlen(out), 16u);
  EXPECT_EQ(IMPTrap([&] { DecToDMS(std::nan(""), 4, out); }), 0);
  EXPECT_EQ(imp_errno, 11);
}

// The result is a bit mask: 1 means the text can be a latitude, 2 a longitude, 3 either. A
// hemisphere letter decides it, and so does size: -120 30 is beyond 90 and can only be a
// longitude.
TEST(DMSToDec, ReadsTheWaysPeopleWriteAngles) {
  struct Case {
    const char* text;
    int flags;
    double value;
  } cases[] = {
      {"45 30 N", 1, 45.5},
      {"45d30'", 3, 45.5},
      {"-120 30", 2, -120.5},
      {"120.5W", 2, -120.5},
      {"45:30:15.5", 3, 45.50430555555556},
      {"12 30 S", 1, -12.5},
      {"30\" 10'", 3, 10.0 / 60 + 30.0 / 3600},
      {"  7.25e", 2, 7.25},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(DMSToDec(c.text, &v), c.flags) << c.text;
    EXPECT_NEAR(v, c.value, 1e-12) << c.text;
  }
}

TEST(DMSToDec, RejectsWhatIsNoAngle) {
  const char* bad[] = {"95 N",
                       "181",
                       "45 61",
                       "45.5 30",
                       "-45 S",
                       "45 30 20 10",
                       "45d 30d",
                       "45 N S",
                       "45 x",
                       "4-5",
                       "d",
                       "",
                       "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17"};
  for (const char* text : bad) {
    // Starting from -1 shows that a refusal also writes 0 to the output.
    double v = -1;
    EXPECT_EQ(DMSToDec(text, &v), 0) << text;
    EXPECT_EQ(v, 0) << text;
  }
}

}  // namespace

}  // namespace angles_test

/*
 * Checks how projection records are reset, written as text and read back, compared, classified and
 * filled with defaults. The tests build their records with Make from a system name, change single
 * fields and look at what the function under test keeps, clears or refuses. No state passes
 * between tests, so they can run in any order. Parameters go by index: parms[0] holds an ellipsoid
 * axis, parms[2] and parms[3] the central longitude and latitude, parms[4] and parms[5] the
 * standard parallels.
 */
#include "base/proj/projinfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/proj/gctpconv.h"
#include "projtest.h"

namespace projinfo_test {

namespace {

TEST(InitProjInfo, ResetsTheRequestedParts) {
  ProjInfo_t info = Make("TM D000");
  info.parms[2] = 5;
  info.gctp_sys = 9;
  info.gctp_units = 2;
  info.flags = 3;
  // Level 2 keeps the system name and the parameters but resets the GCTP fields. Of the flags, 3
  // becomes 1, so bit 2 goes and bit 1 stays. Level 0 below clears the name, parameters and flags
  // too, yet pixel sizes and units factor become 1, not 0.
  InitProjInfo(&info, 2);
  EXPECT_STREQ(info.geosys, "TM          D000");
  EXPECT_EQ(info.parms[2], 5);
  EXPECT_EQ(info.gctp_sys, 0);
  EXPECT_EQ(info.gctp_units, -1);
  EXPECT_EQ(info.flags, 1);
  InitProjInfo(&info, 0);
  EXPECT_STREQ(info.geosys, "");
  EXPECT_EQ(info.parms[2], 0);
  EXPECT_EQ(info.pixel_x, 1.0);
  EXPECT_EQ(info.units_factor, 1.0);
  EXPECT_EQ(info.flags, 0);
}

TEST(ProjInfo2Parms, TextFormRoundTrips) {
  ProjInfo_t info = Make("PIXEL");
  InitProjInfo(&info, 0);
  char* text = ProjInfo2Parms(&info);
  EXPECT_STREQ(text, "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  ProjInfo_t back;
  // The fill pattern makes a field that the reader forgets to write show up as something other
  // than zero.
  memset(&back, 0x55, sizeof(back));
  EXPECT_EQ(ProjParms2Info(text, &back), 1);
  EXPECT_EQ(back.flags, 1);
  for (double p : back.parms) EXPECT_EQ(p, 0);
  free(text);

  info.parms[2] = -117.5;
  info.parms[8] = 0.9996;
  info.lsat_number = 5;
  info.path_number = 15;
  // The 31 characters compared below are two zeros with their blanks (4), the longitude in its
  // wide form (25) and the next zero (2).
  text = ProjInfo2Parms(&info);
  // A non-zero parameter takes 25 characters with its blank.
  EXPECT_EQ(std::string(text).substr(0, 31), "0 0    -1.17500000000000E+02 0 ");
  EXPECT_EQ(ProjParms2Info(text, &back), 1);
  EXPECT_EQ(back.parms[2], -117.5);
  EXPECT_EQ(back.parms[8], 0.9996);
  EXPECT_EQ(back.lsat_number, 5);
  EXPECT_EQ(back.path_number, 15);
  free(text);

  back.flags = 2;
  back.parms[3] = 7;
  // The text has 16 numbers where 17 are needed. The reading fails, but the parameters are cleared
  // all the same, so the 7 is lost while flags keeps its 2.
  EXPECT_EQ(ProjParms2Info("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", &back), 0);
  EXPECT_EQ(back.parms[3], 0);
  EXPECT_EQ(back.flags, 2);
}

TEST(ProjCompatible, TolerancesAndUnits) {
  ProjInfo_t a = Make("TM D000"), b = Make("TM D000");
  // A difference of 0.1 in parms[6] still counts as the same system and 0.11 does not. The scale
  // in parms[8] is held much tighter, as 2e-7 is already too much.
  a.parms[6] = b.parms[6] = 500000;
  b.parms[6] += 0.1;
  EXPECT_TRUE(ProjCompatible(&a, &b));
  b.parms[6] = 500000.11;
  EXPECT_FALSE(ProjCompatible(&a, &b));
  b.parms[6] = 500000;
  b.parms[8] = a.parms[8] + 2e-7;
  EXPECT_FALSE(ProjCompatible(&a, &b));
  b.parms[8] = a.parms[8];
  b.parms[0] = 1;  // axes are not compared
  EXPECT_TRUE(ProjCompatible(&a, &b));
  b.gctp_units = 1;
  a.gctp_units = 2;
  EXPECT_FALSE(ProjCompatible(&a, &b));
  // Units 1 and 2 clash, but -1, the value a reset leaves, matches the other side's unit.
  a.gctp_units = -1;
  EXPECT_TRUE(ProjCompatible(&a, &b));

  ProjInfo_t u1 = Make("UTM 11 D000"), u2 = Make("UTM 11 D000");
  // The zone settles a UTM system, so a stray value in parms[2] makes no difference, while a
  // different units factor does.
  u2.parms[2] = 99;
  EXPECT_TRUE(ProjCompatible(&u1, &u2));
  u2.units_factor = 0.3048;
  EXPECT_FALSE(ProjCompatible(&u1, &u2));
}

TEST(IsProjectable, ZonesRowsAndParameters) {
  // A name is enough only where it settles the projection: UPS needs its letter, SPCS and UTM a
  // zone number. TM needs parameters, so it passes with a record but not by name alone.
  EXPECT_FALSE(IsProjectable("UPS", nullptr));
  EXPECT_TRUE(IsProjectable("UPS       A D000", nullptr));
  EXPECT_FALSE(IsProjectable("SPCS        D000", nullptr));
  EXPECT_TRUE(IsProjectable("SPCS 2401   D000", nullptr));
  EXPECT_TRUE(IsProjectable("UTM 11 D000", nullptr));
  EXPECT_FALSE(IsProjectable("UTM D000", nullptr));
  EXPECT_FALSE(IsProjectable("METRE", nullptr));
  EXPECT_FALSE(IsProjectable("TM D000", nullptr));
  ProjInfo_t tm = Make("TM D000");
  EXPECT_TRUE(IsProjectable(nullptr, &tm));
  EXPECT_TRUE(IsConformal("tm d000"));
  EXPECT_FALSE(IsConformal("ACEA D000"));
  EXPECT_TRUE(RequiresProjInfo(50));
  EXPECT_FALSE(RequiresProjInfo(47));
  EXPECT_FALSE(RequiresProjInfo(37));
}

TEST(LongLatProjInfo, GeographicOnTheSameEarth) {
  ProjInfo_t tm = Make("TM E009"), out;
  // With no name given, the earth model comes from the record: E009 brings its own axis and datum
  // number 9. METRE names no earth, so the last call fails.
  ASSERT_EQ(LongLatProjInfo(nullptr, &tm, &out), 1);
  EXPECT_STREQ(out.geosys, "LONG/LAT    E009");
  EXPECT_EQ(out.parms[0], 6377563.396);
  EXPECT_EQ(out.gctp_datum, 9);
  EXPECT_EQ(out.flags, 1);
  EXPECT_EQ(LongLatProjInfo("METRE", nullptr, &out), 0);
}

TEST(ProjDefaults, CentresAndParallelsFromTheSourceArea) {
  // A geographic image from 100 W to 90 W and 45 N down to 40 N.
  ProjInfo_t from = Make("LONG/LAT E008");
  from.ul_x = -100;
  from.ul_y = 45;
  from.pixel_x = 0.1;
  from.pixel_y = -0.1;
  // 100 pixels of 0.1 degree reach from -100 to -90, and 50 lines reach from 45 down to 40. The
  // centre is therefore (-95, 42.5), and the standard parallels fall on the top and bottom edges.
  int pixels = 100, lines = 50;
  ProjInfo_t out;
  ASSERT_EQ(ProjDefaults(&from, &pixels, &lines, "LCC D000", &out), 1);
  // The request said D000, but the result stays on the source's earth model, E008.
  EXPECT_STREQ(out.geosys, "LCC         E008");
  EXPECT_NEAR(out.parms[2], -95, 1e-9);
  EXPECT_NEAR(out.parms[3], 42.5, 1e-9);
  EXPECT_NEAR(out.parms[4], 45, 1e-9);
  EXPECT_NEAR(out.parms[5], 40, 1e-9);
  EXPECT_EQ(out.flags & 2, 2);
  EXPECT_EQ(out.gctp_sys, 4);
  // The upper left corner lies west and north of the projection's origin at the centre, hence the
  // signs.
  EXPECT_LT(out.ul_x, 0);
  EXPECT_GT(out.ul_y, 0);
  EXPECT_GT(out.pixel_x, 7000);  // about 0.1 degree of longitude at 42.5 N
  // A tenth of a degree of latitude is about 11.1 km, negative because lines run southward.
  EXPECT_LT(out.pixel_y, -10000);

  EXPECT_EQ(ProjDefaults(&from, &pixels, &lines, "SOM D000", &out), 0);
  EXPECT_EQ(ProjDefaults(&from, &pixels, &lines, "XYZ", &out), 0);
  EXPECT_EQ(ProjDefaults(&from, nullptr, nullptr, "SPCS 99", &out), 0);
  // Without an image size there is no centre to work out, so the central meridian is that of the
  // upper left corner, -100 instead of -95.
  ASSERT_EQ(ProjDefaults(&from, nullptr, nullptr, "TM", &out), 1);
  EXPECT_NEAR(out.parms[2], -100, 1e-9);
  EXPECT_EQ(out.parms[8], 1.0);
}

}  // namespace

}  // namespace projinfo_test

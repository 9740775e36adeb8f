/*
 * Checks the conversion of projection records between their own form, a system string with
 * parameters in degrees, and the GCTP block with numeric codes and packed angles. A record is
 * built from a string, some parameters are set, and the conversion fills the block and returns the
 * GCTP system number or -1. The reverse conversion rebuilds the string and parameters from the
 * block. Bit 2 of the flags tells whether the block is usable, which the return value alone does
 * not.
 */
#include "base/proj/gctpconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "projtest.h"

namespace gctpconv_test {

namespace {

// Packed angles are written as DDDMMMSSS: degrees times 1000000, plus minutes times 1000, plus
// seconds. So 30.5 becomes 30030000, and 45030030 unpacks to 45 + 30/60 + 30/3600. Packing brings
// 370.5 back by a full turn to 10.5 first.
TEST(PAK2ZYQ, PacksAndUnpacks) {
  EXPECT_DOUBLE_EQ(PAK2ZYQ(30.5, 1), 30030000.0);
  EXPECT_DOUBLE_EQ(PAK2ZYQ(-0.5, 1), -30000.0);
  EXPECT_DOUBLE_EQ(PAK2ZYQ(370.5, 1), 10030000.0);
  EXPECT_DOUBLE_EQ(PAK2ZYQ(12.25, 1), 12015000.0);
  EXPECT_DOUBLE_EQ(PAK2ZYQ(-117, 1), -117000000.0);
  EXPECT_NEAR(PAK2ZYQ(45030030.0, 0), 45.50833333333333, 1e-13);
  EXPECT_NEAR(PAK2ZYQ(-30000.0, 0), -0.5, 1e-15);
}

// UTM with a zone is passed on as plain transverse Mercator, system 9, with its constants spelled
// out. Zone 11 has its central meridian at 6 * 11 - 183 = -117. Only without a zone does the
// result stay system 1.
TEST(ZYQ2GCTP, UTMZonesRowsAndPolarRows) {
  ProjInfo_t n = Make("UTM    11 S D000");
  EXPECT_EQ(ZYQ2GCTP(&n), 9);
  EXPECT_EQ(n.gctp_zone, 11);
  EXPECT_EQ(n.gctp_parms[2], 0.9996);
  EXPECT_EQ(n.gctp_parms[4], -117000000.0);
  EXPECT_EQ(n.gctp_parms[6], 500000);
  EXPECT_EQ(n.gctp_parms[7], 0);
  EXPECT_EQ(n.gctp_units, 2);
  EXPECT_EQ(n.flags & 2, 2);

  ProjInfo_t s = Make("UTM    11 C D000");
  EXPECT_EQ(ZYQ2GCTP(&s), 9);
  // A southern row shows twice, as a negative zone and as a false northing of 10000000.
  EXPECT_EQ(s.gctp_zone, -11);
  EXPECT_EQ(s.gctp_parms[7], 10000000);

  ProjInfo_t none = Make("UTM         D000");
  EXPECT_EQ(ZYQ2GCTP(&none), 1);
  EXPECT_EQ(none.gctp_zone, 0);
  EXPECT_EQ(none.gctp_parms[4], 0);

  {
    WarningCapture w;
    ProjInfo_t polar = Make("UTM    11 A D000");
    EXPECT_EQ(ZYQ2GCTP(&polar), -1);
    EXPECT_EQ(polar.gctp_zone, 0);
    EXPECT_TRUE(w.Saw("gridzone"));
  }
  {
    WarningCapture w;
    ProjInfo_t o = Make("UTM    11 O D000");
    EXPECT_EQ(ZYQ2GCTP(&o), -1);
    EXPECT_TRUE(w.Saw("gridzone"));
  }
}

TEST(ZYQ2GCTP, ParameterRulesBySystem) {
  ProjInfo_t ups = Make("UPS       A D000");
  EXPECT_EQ(ZYQ2GCTP(&ups), 6);
  // The packed form of -81 degrees 6 minutes 52.3 seconds.
  EXPECT_NEAR(ups.gctp_parms[5], -81006052.29999661, 1e-6);
  EXPECT_EQ(ups.gctp_parms[6], 2000000);
  EXPECT_EQ(ups.gctp_parms[7], 2000000);
  ProjInfo_t upsa = Make("UPSA        D000");
  // Unlike UPS, which gets its latitude from the row letter, this system takes longitude and
  // latitude from the record.
  upsa.parms[2] = 10;
  upsa.parms[3] = 71;
  EXPECT_EQ(ZYQ2GCTP(&upsa), 6);
  EXPECT_EQ(upsa.gctp_parms[4], 10000000.0);
  EXPECT_EQ(upsa.gctp_parms[5], 71000000.0);

  ProjInfo_t ec = Make("EC D000");
  ec.parms[4] = 20;
  EXPECT_EQ(ZYQ2GCTP(&ec), 8);
  // Entry 8 tells GCTP how many parallels there are: 0 for one, 1 for two. A nonzero second
  // parallel switches it.
  EXPECT_EQ(ec.gctp_parms[8], 0);
  ec.parms[5] = 33.5;
  ZYQ2GCTP(&ec);
  EXPECT_EQ(ec.gctp_parms[3], 33030000.0);
  EXPECT_EQ(ec.gctp_parms[8], 1.0);

  ProjInfo_t om = Make("OM D000");
  // The azimuth at 14 selects the form marked 1 in entry 12. A value at 11 then switches the
  // record to the other form, though the azimuth is still set.
  om.parms[14] = 45;
  EXPECT_EQ(ZYQ2GCTP(&om), 20);
  EXPECT_EQ(om.gctp_parms[12], 1.0);
  EXPECT_EQ(om.gctp_parms[3], 45000000.0);
  om.parms[11] = 1;
  ZYQ2GCTP(&om);
  EXPECT_EQ(om.gctp_parms[12], 0);

  ProjInfo_t geo = Make("LONG E012");
  // Geographic coordinates are in degrees whatever the record says, so the unit name is
  // overwritten as well.
  strcpy(geo.grid_units, "METRE");
  EXPECT_EQ(ZYQ2GCTP(&geo), 0);
  EXPECT_EQ(geo.gctp_units, 4);
  EXPECT_STREQ(geo.grid_units, "DEGREE");
  EXPECT_EQ(geo.gctp_datum, 12);

  ProjInfo_t tm = Make("TM D000");
  strcpy(tm.grid_units, "intl Foot");
  EXPECT_EQ(ZYQ2GCTP(&tm), 9);
  EXPECT_EQ(tm.gctp_units, 5);
  EXPECT_EQ(tm.gctp_zone, 10009);
  tm.grid_units[0] = '\0';
  ZYQ2GCTP(&tm);
  EXPECT_EQ(tm.gctp_units, 2);

  ProjInfo_t spaf = Make("SPAF 2401 D-01");
  EXPECT_EQ(ZYQ2GCTP(&spaf), 2);
  EXPECT_EQ(spaf.gctp_units, 1);
  EXPECT_EQ(spaf.gctp_zone, 2401);
  EXPECT_EQ(spaf.gctp_datum, 0);

  ProjInfo_t cass = Make("CASS");
  EXPECT_EQ(ZYQ2GCTP(&cass), -1);
  EXPECT_EQ(cass.gctp_zone, 9999);
  // Here -1 means only that GCTP has no such system. The block is still marked as filled, unlike
  // after the earth model error in the next test.
  EXPECT_EQ(cass.flags & 2, 2);
}

TEST(ZYQ2GCTP, ErrorsLeaveTheBlockInvalid) {
  ProjInfo_t info = Make("TM D000");
  // Without the flag that Geosys2ProjInfo sets, the record counts as not filled in and is refused
  // before any field is written. The 77 is there to show that.
  info.flags = 0;
  info.gctp_sys = 77;
  EXPECT_EQ(ZYQ2GCTP(&info), -1);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_EQ(info.gctp_sys, 77);  // nothing was changed

  // An earth model without axes, and none in the record, cannot be used.
  ProjInfo_t unknown = Make("TM D555");
  WarningCapture w;
  EXPECT_EQ(ZYQ2GCTP(&unknown), -1);
  EXPECT_EQ(imp_errno, 331);
  EXPECT_EQ(unknown.flags & 2, 0);
  EXPECT_TRUE(w.Saw("DEarth1"));
  // With the axes in the record it goes through on them.
  unknown.parms[0] = 6378137;
  unknown.parms[1] = 6356752.3;
  EXPECT_EQ(ZYQ2GCTP(&unknown), 9);
  // Datum -1 tells GCTP to take the axes from the first two parameters instead of a table.
  EXPECT_EQ(unknown.gctp_datum, -1);
  EXPECT_EQ(unknown.gctp_parms[0], 6378137);
}

TEST(GCTP2ZYQ, NamesAndParameters) {
  ProjInfo_t info;
  InitProjInfo(&info, 0);
  // State plane is a single GCTP system, so the units code decides the name: 5 gives SPIF, while
  // the SPAF record above went out with units 1.
  info.gctp_sys = 2;
  info.gctp_units = 5;
  info.gctp_zone = 2401;
  info.gctp_datum = 8;
  GCTP2ZYQ(&info);
  EXPECT_STREQ(info.geosys, "SPIF 2401   E008");

  InitProjInfo(&info, 0);
  info.gctp_sys = 20;
  info.gctp_parms[3] = 45000000.0;
  info.gctp_parms[2] = 0.9996;
  info.gctp_datum = -1;
  GCTP2ZYQ(&info);
  EXPECT_STREQ(info.geosys, "OM         E-01");
  EXPECT_EQ(info.parms[14], 45);
  EXPECT_EQ(info.parms[8], 0.9996);

  ProjInfo_t lcc = Make("LCC E008");
  lcc.parms[2] = -96;
  lcc.parms[3] = 23;
  lcc.parms[4] = 33;
  lcc.parms[5] = 45;
  lcc.parms[6] = 1000;
  ZYQ2GCTP(&lcc);
  ProjInfo_t back = lcc;
  GCTP2ZYQ(&back);
  char norm[17];
  // The string written back need not have the normal spacing, as the 15 characters of the OM case
  // show, so it is normalised before the comparison.
  EXPECT_EQ(DecodeGeosys(back.geosys, norm), 27);
  EXPECT_STREQ(norm, "LCC         E008");
  for (int i = 2; i < 8; i++) EXPECT_NEAR(back.parms[i], lcc.parms[i], 1e-9) << i;
}

// The answer is 1 when the string alone defines the system, as for geographic or UTM with a zone,
// and 0 when the caller has to supply more. The defaults are filled in either way.
TEST(Geosys2ProjInfo, CompleteStringsAndDefaults) {
  ProjInfo_t info;
  EXPECT_EQ(Geosys2ProjInfo(&info, "TM D000", 0, 0, 1, 1), 0);
  EXPECT_EQ(info.parms[8], 1.0);
  EXPECT_EQ(info.flags, 1);
  EXPECT_EQ(Geosys2ProjInfo(&info, "LONG E012", 0, 0, 1, 1), 1);
  EXPECT_STREQ(info.geosys, "LONG/LAT    E012");
  EXPECT_EQ(Geosys2ProjInfo(&info, "METRE", 0, 0, 1, 1), 0);
  EXPECT_EQ(Geosys2ProjInfo(&info, "SOM D000", 0, 0, 1, 1), 0);
  EXPECT_EQ(info.lsat_number, 5);
  EXPECT_EQ(info.path_number, 15);
  // The six numbers are the upper left corner, the pixel size and the two rotation terms, each as
  // an x, y pair.
  EXPECT_EQ(Geosys2ProjInfo2(&info, "UTM 11 D000", 10, 20, 30, -30, 0.5, 0.25), 1);
  EXPECT_EQ(info.ul_x, 10);
  EXPECT_EQ(info.pixel_y, -30);
  EXPECT_EQ(info.rot_y, 0.25);
  EXPECT_EQ(Geosys2ProjInfo(&info, "GVNP", 0, 0, 1, 1), 0);
  EXPECT_EQ(info.parms[9], 1000000);
}

}  // namespace

}  // namespace gctpconv_test

/*
 * Sends projection records through a parameter file and back, and checks the printed report of a
 * record. The fixture gives each file test a fresh parameter file in a temporary working folder,
 * since the current folder, the open file and the fatal setting belong to the whole process.
 * ProjInfo2PRMFile writes the entries, and ProjPRMFile2Info rebuilds a record from them, taking
 * the system from MAPUNITS or from a name passed in. The report tests need no file and stand
 * outside the fixture.
 */
#include "base/proj/projprm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/prmfile.h"
#include "base/low/stringlist.h"
#include "base/proj/angles.h"
#include "projtest.h"
#include "testsupport.h"

namespace projprm_test {

namespace {

// A parameter file of the test's own, in its working folder, that defines
// every projection entry.
class ProjPRMTest : public ::testing::Test {
 protected:
  // The folder must change before IMPCreate, so that the parameter file is made in the temporary
  // folder. The entries can be defined only once that file exists. The former fatal setting and
  // folder are kept for TearDown.
  void SetUp() override {
    fatal_ = IMPFatal(0);
    Reset();
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    ASSERT_EQ(IMPCreate(), 1);
    for (const char* key : {"MAPUNITS", "PROLONG", "PROLAT", "STPAR1", "STPAR2", "EFALSE", "NFALSE", "SCALE", "PHEIGHT",
                            "LONG1", "LAT1", "LONG2", "LAT2", "AZIMUTH"})
      ASSERT_EQ(IMPDefParm(key, key, 'C', 0, 0, 0, ""), 1) << key;
    for (const char* key : {"LSATNUM", "PATHNUM"}) ASSERT_EQ(IMPDefParm(key, key, 'N', 0, 0, 1000, nullptr), 1);
  }
  // The process leaves the temporary folder here because dir_ is destroyed only after TearDown has
  // run.
  void TearDown() override {
    Reset();
    ASSERT_EQ(chdir(cwd_), 0);
    IMPFatal(fatal_);
  }
  // Runs before and after each test, so that neither an open parameter file nor its name carries
  // over from one test to the next.
  static void Reset() {
    IMPOpen(0);
    IMPInfo.prmOpen = 0;
    IMPSetPRMFilename(nullptr);
  }
  // The buffer is one longer than the 64 characters asked for and starts as zeros, so the text
  // stays terminated, and is empty if nothing is read.
  std::string Entry(const char* key) {
    char text[65] = {};
    IMPGetChar(key, text, 64);
    return text;
  }

  TempDir dir_;
  ScopedEnv noOverride_{"ZYQ_PRMPRM", nullptr};
  char cwd_[4096] = {};
  int fatal_ = 0;
};

TEST_F(ProjPRMTest, TransverseMercatorSurvivesTheParameterFile) {
  ProjInfo_t tm = Record("TM E009", {{2, -2.0}, {3, 49.0}, {8, 0.9996012717}, {6, 400000}, {7, -100000}});
  ASSERT_EQ(ProjInfo2PRMFile(&tm), 1);
  ProjInfo_t back;
  ASSERT_EQ(ProjPRMFile2Info(nullptr, &back), 1);
  EXPECT_EQ(std::strncmp(back.geosys, "TM", 2), 0) << back.geosys;
  // Angles may lose a hundredth of a second of arc, about 0.0000028 degrees, on their way through
  // the file.
  EXPECT_NEAR(back.parms[2], -2.0, 0.01 / 3600);
  EXPECT_NEAR(back.parms[3], 49.0, 0.01 / 3600);
  EXPECT_NEAR(back.parms[8], 0.9996012717, 1e-6);
  EXPECT_NEAR(back.parms[6], 400000, 1e-3);
  EXPECT_NEAR(back.parms[7], -100000, 1e-3);
  EXPECT_EQ(back.flags & 1, 1);
  EXPECT_GT(back.parms[0], 6377000) << "the ellipsoid's axes";
}

TEST_F(ProjPRMTest, ObliqueMercatorByAzimuthAndStatePlaneZones) {
  ProjInfo_t om = Record("OM E000", {{2, -100}, {3, 40}, {8, 0.9996}, {14, 33.5}});
  ASSERT_EQ(ProjInfo2PRMFile(&om), 1);
  for (const char* key : {"LONG1", "LAT1", "LONG2", "LAT2"}) {
    // Starting from 1 keeps a failed conversion from passing as the expected zero. An oblique
    // Mercator given by azimuth has its two-point entries written as zero angles.
    double value = 1;
    DMSToDec(Entry(key).c_str(), &value);
    EXPECT_EQ(value, 0.0) << key << " " << Entry(key);
  }
  ProjInfo_t back;
  ASSERT_EQ(ProjPRMFile2Info(nullptr, &back), 1);
  EXPECT_NEAR(back.parms[14], 33.5, 1e-6);
  EXPECT_NEAR(back.parms[2], -100, 1e-6);

  ProjInfo_t spcs;
  // A name passed in takes the place of MAPUNITS, which still holds the OM system here. Zone 99 is
  // refused and zone 2401 accepted.
  EXPECT_EQ(ProjPRMFile2Info("SPCS 99", &spcs), 0);
  EXPECT_EQ(ProjPRMFile2Info("SPCS 2401", &spcs), 1);

  // A missing entry fails the reading.
  IMPPutChar("MAPUNITS", "LCC E000");
  // LCC needs its first standard parallel, and this text cannot be read as one.
  IMPPutChar("STPAR1", "not an angle");
  EXPECT_EQ(ProjPRMFile2Info(nullptr, &spcs), 0);
  EXPECT_EQ(ProjInfo2PRMFile(nullptr), 0);
}

// Where the last colon of each line stands.
std::vector<size_t> ColonColumns(const std::vector<std::string>& lines) {
  // A line without a colon yields npos, which differs from the column of a line that has one, so
  // it fails the alignment check too.
  std::vector<size_t> columns;
  for (const std::string& l : lines) columns.push_back(l.rfind(':'));
  return columns;
}

TEST(ProjReport, LinesFollowTheProjectionAndAlignTheirColons) {
  ProjInfo_t utm = Record("UTM 11 S E000");
  std::vector<std::string> lines = TakeList(ProjReport(&utm));
  ASSERT_GE(lines.size(), 3u);
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  // The zone settles the origin of a UTM system, so the report leaves those lines out.
  EXPECT_EQ(all.find("True origin"), std::string::npos) << all;
  EXPECT_NE(all.find("Georeference Units"), std::string::npos) << all;
  for (size_t c : ColonColumns(lines)) EXPECT_EQ(c, ColonColumns(lines)[0]) << all;

  // The second parallel is 0, which the report treats as not given: it prints the first one and
  // drops the second.
  ProjInfo_t ec = Record("EC E000", {{2, -100}, {3, 40}, {4, 45}, {5, 0}});
  lines = TakeList(ProjReport(&ec));
  all.clear();
  for (const std::string& l : lines) all += l + "\n";
  EXPECT_NE(all.find("1st std parallel"), std::string::npos) << all;
  EXPECT_EQ(all.find("2nd std parallel"), std::string::npos) << all;
  EXPECT_NE(all.find("True origin"), std::string::npos) << all;
  for (size_t c : ColonColumns(lines)) EXPECT_EQ(c, ColonColumns(lines)[0]) << all;

  EXPECT_TRUE(TakeList(ProjReport(nullptr)).empty());
}

}  // namespace

}  // namespace projprm_test

// AVHRR calibration from a text segment written here into a native file: the lines the scene driver writes read
// back, the lines refused with their messages, the built-in satellite tables and temperatures from counts.
#include "base/geomodel/avhtexcal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/avhcalib.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace avhtexcal_test {

namespace {

// The lines of a level-1b scene's text segment, as the driver writes them.
std::vector<std::string> SceneLines() {
  // With and Without find these lines by their leading text, spaces included. "GCP:
  // LONG" and "GCP:           X" must keep their padding, or the edits that single out one of the
  // two match nothing.
  return {"! AVHRR Calibration/Orbital Data",
          "!",
          "FORMAT:               L1b LAC/HRPT",
          "SATID:                NOAA-14",
          "ORBIT:                12345",
          "YEAR:                 1995",
          "DAY:                  56.500000000",
          "GCP:           LONG =  -69.5000000\t LAT =   40.2500000",
          "GCP:           X    = 1024.5000000\t Y   =    0.5000000",
          "EPOCH:                95056.00000000",
          "ASCEND/DESCEND:       N/A",
          "ROTATED:              YES",
          "PRT(1):               500.000000",
          "PRT(2):               501.000000",
          "PRT(3):               502.000000",
          "PRT(4):               503.000000",
          "BLACKBODY(3):         400.000000",
          "BLACKBODY(4):         390.000000",
          "BLACKBODY(5):         395.000000",
          "SPACE(1):             40.000000",
          "SPACE(2):             41.000000",
          "SPACE(3):             990.000000",
          "SPACE(4):             985.000000",
          "SPACE(5):             988.000000",
          "SLOPES: 0.1000000 0.2000000 -0.0010000 -0.1600000 -0.1800000",
          "INTERCEPTS: -3.0000000 -4.0000000 2.0000000 155.0000000 170.0000000",
          "!",
          "END OF TEXT SEGMENT"};
}

// Holds the lines in a text segment of a new 4 x 4 file, open for as long as a reader needs it.
// Members are constructed in this order before the constructor body runs, so dir, trappable and
// quiet exist before the file is created.
struct Segment {
  TempDir dir;
  IMPFatalScope trappable;
  Warnings quiet;
  FILE* fp = nullptr;
  int segment = 0;
  explicit Segment(const std::vector<std::string>& lines) {
    fp = IDBCreate(dir.file("scene.zyq").c_str(), 4, 4, 1, 0, 0, 0, "BAND");
    GDBTextHandle h{};
    // The returned number is kept because the readers are given the file and a segment number, not
    // the handle.
    segment = GDBTextAccess(fp, &h, "w", 0, nullptr);
    for (const auto& l : lines) GDBTextWrite(&h, l.c_str());
    // The null text is passed once, after the last line, to end the writing. For an empty list it
    // is the only call, which gives the readers a segment without lines.
    GDBTextWrite(&h, nullptr);
  }
  // The destructor body runs before the members are destroyed, so the file is closed while dir
  // still exists.
  ~Segment() { GDBClose(fp); }
};

// Works on its own copy, so the caller's list stays as it was. Every line that starts with the
// text is replaced; if none does, the list comes back unchanged and the case would test the plain
// scene.
std::vector<std::string> With(std::vector<std::string> lines, const std::string& replace, const std::string& by) {
  for (auto& l : lines)
    if (l.compare(0, replace.size(), replace) == 0) l = by;
  return lines;
}
// Drops every line with the prefix: "GCP" takes out both control point lines, the longer "GCP:
// X" just one. A line shorter than the prefix, such as "!", compares unequal and stays.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& l : lines)
    if (l.compare(0, prefix.size(), prefix) != 0) out.push_back(l);
  return out;
}

// The error number and text of a reader on the lines, 0 and "" when it
// succeeded.
template <class Reader>
std::pair<int, std::string> Read(const std::vector<std::string>& lines, Reader reader, AVHCalibrationInfo* info) {
  // Each call writes a new file. info is not cleared here, so values from earlier calls stay
  // unless the reader overwrites them; callers that need a clean start reset it themselves.
  Segment s(lines);
  if (IMPTrapHere([&] { reader(info, s.fp, s.segment); })) return {0, ""};
  // The message is copied into the returned pair before s is destroyed and its file closed.
  return {IMPErrno(), IMPErrString()};
}

}  // namespace

// One info goes through the three readers in turn, each checked on its own share of the fields.
TEST(AVHRRTextCalibration, TheScenesLinesReadBack) {
  AVHCalibrationInfo info{};
  ASSERT_EQ(Read(SceneLines(), AVHSetBasicInfoFromTexSeg, &info).first, 0);
  EXPECT_STREQ(info.szSatellite, "NOAA-14");
  EXPECT_EQ(info.nYear, 1995);
  EXPECT_DOUBLE_EQ(info.dfDay, 56.5);
  EXPECT_EQ(info.bGcp, 1);
  EXPECT_DOUBLE_EQ(info.dfGcpLong, -69.5);
  EXPECT_DOUBLE_EQ(info.dfGcpLat, 40.25);
  EXPECT_DOUBLE_EQ(info.dfGcpX, 1024.5);
  // No line of the scene gives this value; 1 is what the reader supplies.
  EXPECT_EQ(info.nGcpD, 1);
  // N/A still counts as a line that was found: the flag is 1 and the value -1, while YES below
  // gives 1 and 1.
  EXPECT_EQ(info.bAscendDescend, 1);
  EXPECT_EQ(info.nAscendDescend, -1);
  EXPECT_EQ(info.bRotated, 1);
  EXPECT_EQ(info.nRotated, 1);
  EXPECT_EQ(info.bTle, 0);
  ASSERT_EQ(Read(SceneLines(), AVHSetSlopeInterCoeffsFromTexSeg, &info).first, 0);
  EXPECT_EQ(info.bSlopesIntercepts, 1);
  // Slopes and intercepts are indexed from channel 1, so index 3 is channel 4.
  EXPECT_DOUBLE_EQ(info.adfSlopes[3], -0.16);
  EXPECT_DOUBLE_EQ(info.adfIntercepts[4], 170);
  ASSERT_EQ(Read(SceneLines(), AVHSetRadiometricCountsFromTexSeg, &info).first, 0);
  EXPECT_EQ(info.bCounts, 1);
  EXPECT_EQ(info.bAValues, 0);
  EXPECT_DOUBLE_EQ(info.adfPRTCounts[3], 503);
  // Blackbody and space counts are indexed from channel 3: index 1 holds BLACKBODY(4), 390, and
  // index 2 holds SPACE(5), 988.
  EXPECT_DOUBLE_EQ(info.adfBlackbodyCounts[1], 390);
  EXPECT_DOUBLE_EQ(info.adfSpaceCounts[2], 988);
  // Element lines follow the colon directly.
  const std::string l1 = "1 23455U 94089A   95056.50000000  .00000100  00000-0  50000-4 0  9991";
  const std::string l2 = "2 23455  99.0000 120.0000 0010000  90.0000 270.0000 14.12000000100001";
  auto lines = SceneLines();
  // A space after the colon would make the line invalid, as a case in the next test shows.
  lines.push_back("TLELINE:" + l1);
  lines.push_back("TLELINE:" + l2);
  ASSERT_EQ(Read(lines, AVHSetBasicInfoFromTexSeg, &info).first, 0);
  EXPECT_EQ(info.bTle, 1);
  EXPECT_EQ(std::string(info.szTleLine1), l1);
  EXPECT_EQ(std::string(info.szTleLine2), l2);
  // A name longer than its field is cut.
  ASSERT_EQ(
      Read(With(SceneLines(), "SATID", "SATID: " + std::string(100, 'N')), AVHSetBasicInfoFromTexSeg, &info).first, 0);
  EXPECT_EQ(std::strlen(info.szSatellite), 79u);
  // No GCP lines: no control point and D 1; no slope lines: no flag and no error.
  info = {};
  // info was just cleared, so no flag from the earlier reads can carry over, and the 1 in nGcpD
  // has to come from the reader.
  ASSERT_EQ(Read(Without(SceneLines(), "GCP"), AVHSetBasicInfoFromTexSeg, &info).first, 0);
  EXPECT_EQ(info.bGcp, 0);
  EXPECT_EQ(info.nGcpD, 1);
  // Both lines have to go: with SLOPES present and INTERCEPTS absent the reader reports an error.
  ASSERT_EQ(Read(Without(Without(SceneLines(), "SLOPES"), "INTERCEPTS"), AVHSetSlopeInterCoeffsFromTexSeg, &info).first,
            0);
  EXPECT_EQ(info.bSlopesIntercepts, 0);
}

TEST(AVHRRTextCalibration, LinesThatCannotBeReadAreRefused) {
  typedef void (*Reader)(AVHCalibrationInfo*, FILE*, int);
  struct Case {
    std::vector<std::string> lines;
    Reader reader;
    const char* message;  // null: accepted
  };
  const auto basic = AVHSetBasicInfoFromTexSeg;
  const auto slopes = AVHSetSlopeInterCoeffsFromTexSeg;
  const auto counts = AVHSetRadiometricCountsFromTexSeg;
  const std::vector<std::string> scene = SceneLines();
  // Limits are tested from both sides: year 1971 is refused and 1972 accepted, day 367 accepted
  // and 367.5 refused. YESNO shows that starting with YES is not enough. Space counts may be
  // absent for channels 1 and 2 but not for 4. One complete AVALUES line still leaves others
  // missing, while one with four numbers fails on its own count.
  const Case cases[] = {
      {With(scene, "YEAR:", "YEAR: 1971"), basic, "Invalid YEAR line"},
      {With(scene, "YEAR:", "YEAR: 1972"), basic, nullptr},
      {With(scene, "DAY:", "DAY: 0.5"), basic, "Invalid DAY line"},
      {With(scene, "DAY:", "DAY: 367.5"), basic, "Invalid DAY line"},
      {With(scene, "DAY:", "DAY: 367"), basic, nullptr},
      {Without(scene, "SATID"), basic, "Missing SATID line"},
      {{}, basic, "Missing SATID line"},
      {Without(scene, "DAY"), basic, "Missing DAY line"},
      {Without(scene, "GCP:           LONG"), basic, "Missing GCP-LONG/LAT line"},
      {Without(scene, "GCP:           X"), basic, "Missing GCP-X/Y line"},
      {With(scene, "GCP:           LONG", "GCP: LONG = 1 LAT"), basic, "Invalid GCP-LONG/LAT line"},
      {With(scene, "GCP:           LONG", "GCP: WIDTH = 1"), basic, "Invalid GCP line"},
      {With(scene, "ASCEND", "ASCEND/DESCEND: SIDEWAYS"), basic, "Invalid ASCEND line"},
      {With(scene, "ROTATED", "ROTATED: MAYBE"), basic, "Invalid ROTATE line"},
      {With(scene, "ROTATED", "ROTATED: YESNO"), basic, "Invalid ROTATE line"},
      {With(scene, "ORBIT", "TLELINE: 1 23455U"), basic, "Invalid TLELINE line"},
      {With(scene, "ORBIT", "TLELINE:1 23455U"), basic, "Missing TLELINE-Line 2"},
      {With(scene, "SLOPES", "SLOPES: 1 2 3 4 5 6"), slopes, "Too many values in SLOPES"},
      {With(scene, "SLOPES", "SLOPES: 1 2 3 4"), slopes, "Too few values in SLOPES"},
      {With(scene, "SLOPES", "SLOPES: 1 2 x 4 5"), slopes, "Invalid SLOPES line"},
      {Without(scene, "INTERCEPTS"), slopes, "Missing INTERCEPTS line"},
      {With(scene, "PRT(4)", "PRT(5): 1"), counts, "Invalid PRT line"},
      {Without(scene, "PRT(3)"), counts, "Missing PRT(3) line"},
      {Without(scene, "SPACE(4)"), counts, "Missing SPACE(4) line"},
      {Without(Without(scene, "SPACE(1)"), "SPACE(2)"), counts, nullptr},
      {With(scene, "SPACE(1)", "AVALUES(1): 1 2 3 4 5"), counts, "Missing AVALUES line(s)"},
      {With(scene, "SPACE(1)", "AVALUES(1): 1 2 3 4"), counts, "Too few values in AVALUES"},
  };
  for (const Case& c : cases) {
    AVHCalibrationInfo info{};
    const auto [error, text] = Read(c.lines, c.reader, &info);
    // The empty list expects the same message as the scene without SATID, so it gets its own label
    // to tell the two apart in a failure.
    const std::string where = c.lines.size() > 5 ? c.message ? c.message : "accepted" : "empty";
    if (!c.message) {
      EXPECT_EQ(error, 0) << where << ": " << text;
      // The checks below search for c.message, which must not be null there.
      continue;
    }
    // All these refusals share number 20, so the text is what tells them apart.
    EXPECT_EQ(error, 20) << where;
    EXPECT_NE(text.find(c.message), std::string::npos) << where << ": " << text;
  }
}

TEST(AVHRRTextCalibration, SatelliteTablesAndTemperaturesFromCounts) {
  IMPFatalScope trappable;
  Warnings quiet;
  AVHCalibrationInfo info{};
  // The lower-case name must find the same table as NOAA-12.
  std::strcpy(info.szSatellite, "noaa-12");
  ASSERT_TRUE(IMPTrapHere([&] {
    AVHSetCentralWaveNumbers(&info);
    AVHSetRadianceOfSpace(&info);
  }));
  EXPECT_EQ(info.adfTempBoundaries[3], 290);
  // The first index is the channel counted from 3, the second the temperature range: this is
  // channel 4 in the fourth range.
  EXPECT_EQ(info.adfWaveNumbers[1][3], 921.2741);
  EXPECT_EQ(info.adfRadianceOfSpace[2], 0);
  std::strcpy(info.szSatellite, "NOAA-15");
  EXPECT_FALSE(IMPTrapHere([&] { AVHSetCentralWaveNumbers(&info); }));
  EXPECT_EQ(IMPErrno(), 20);
  EXPECT_NE(std::string(IMPErrString()).find("No central wave numbers available for satellite, NOAA-15"),
            std::string::npos);
  EXPECT_FALSE(IMPTrapHere([&] { AVHSetRadianceOfSpace(&info); }));
  EXPECT_NE(std::string(IMPErrString()).find("No radiance of space values available for satellite, NOAA-15"),
            std::string::npos);

  // The refused name is replaced by one that has a table before anything is computed. The radiance
  // of space is not set again here.
  std::strcpy(info.szSatellite, "NOAA-12");
  IMPTrapHere([&] { AVHSetCentralWaveNumbers(&info); });
  AVHSetRadianceBdys(&info);
  const double blackbody[3] = {400, 390, 395}, space[3] = {990, 985, 988};
  std::memcpy(info.adfBlackbodyCounts, blackbody, sizeof blackbody);
  std::memcpy(info.adfSpaceCounts, space, sizeof space);
  // 285 K lies in the third range of the NOAA-12 boundaries, 295 K in the
  // fourth: the blackbody count then maps back to the blackbody temperature.
  for (auto [t, range] : {std::pair<double, int>{285, 2}, {295, 3}}) {
    ASSERT_TRUE(IMPTrapHere([&] { AVHComputeSlopesAndIntercepts(&info, t); }));
    for (int c = 0; c < 3; ++c) {
      // The expected radiance uses the wave number of the range that t falls in, so a choice of
      // the wrong range shows up as a difference.
      const double r = AVHComputeRadianceUsingPlanckEqn(t, info.adfWaveNumbers[c][range]);
      // c counts from channel 3 but slopes from channel 1, hence c + 2: c = 1 is channel 4 at
      // index 3.
      EXPECT_NEAR(info.adfSlopes[c + 2] * blackbody[c] + info.adfIntercepts[c + 2], r, 1e-9) << t << " " << c;
    }
    // Index 1 and count 390 are channel 4 and its blackbody count, so the result must come back
    // near t.
    EXPECT_NEAR(AVHComputeTempFromDigitalCount(&info, 1, 390), t, 0.5) << t;
  }
  // Equal blackbody and space counts leave no slope.
  info.adfSpaceCounts[1] = 390;
  // For channel 4 the two counts now differ by 390 - 390 = 0. The error number is 11 here, not the
  // 20 of a missing table.
  EXPECT_FALSE(IMPTrapHere([&] { AVHComputeSlopesAndIntercepts(&info, 285); }));
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(std::string(IMPErrString()).find("Unable to compute slope coefficient for channel 4"), std::string::npos);
}

}  // namespace avhtexcal_test

// The DEM extraction's report texts and the merge rule of a geocoded cell.
#include <gtest/gtest.h>

#include <string>

#include "base/geomodel/autodemreport.h"

namespace autodemreport_test {

TEST(AutoDemRmsText, TablesAndSignedStatistics) {
  // Each point holds a name, two coordinates, the GCP elevation and the calculated one. Diff is
  // calculated minus GCP: 105 - 100 = 5 and 195 - 200 = -5. The signed average cancels to 0, while
  // the RMS, the root of (25 + 25) / 2, and the maximum of the absolute values stay at 5.
  const std::vector<AutoDemPoint> points = {{"A1", 12.25, 7.5, 100, 105}, {"B2", 3, 4, 200, 195}};
  EXPECT_EQ(AutoDemRmsText(points, false, false),
            "      GCP          DEM      DEM     GCP      Calc     Diff\n"
            "      IDs         Pixel    Line     Elev     Elev     Elev\n"
            "----------------  -------  -------  -------  -------  -------\n"
            "              A1     12.2      7.5    100.0    105.0      5.0\n"
            "              B2      3.0      4.0    200.0    195.0     -5.0\n"
            "\n\nNo. of GCPs      : 2\n"
            "RMS Error        :     5.0\n"
            "Average Error    :     0.0\n"
            "Maximum Error    :     5.0\n\n\n");
  // With both flags set, the heading and the statistics labels change, but the figures stay those
  // of the first call.
  const std::string check = AutoDemRmsText(points, true, true);
  // rfind from position 0 can only match at the very start, so this is a prefix test.
  EXPECT_EQ(check.rfind("     Check        GCP       GCP        GCP      Calc     Diff\n"
                        "      IDs          X         Y         Elev     Elev     Elev\n"
                        "----------------  -------   -------    -------  -------  -------\n",
                        0),
            0u);
  EXPECT_NE(check.find("\n\nNo. of Check Pts : 2\nRMS Error     :     5.0\nAverage Error :     0.0\n"
                       "Maximum Error :     5.0\n\n\n"),
            std::string::npos);
  // An empty list gives this one sentence instead of a table, so no mean is taken over zero
  // points.
  EXPECT_EQ(AutoDemRmsText({}, true, false), "No points inside DEM Window\n\n");
}

TEST(AutoDemSummaryText, InOrder) {
  AutoDemSummaryInfo s;
  s.interval = 2;
  s.minimum = -50;
  s.maximum = 400;
  s.background = -150;
  s.failed = -100;
  s.editing = "yes";
  // The valid count includes the failures: the success figure is (8 - 2) / 8 = 0.75, written as a
  // fraction.
  s.valid = 8;
  s.failures = 2;
  EXPECT_EQ(AutoDemSummaryText(s),
            "DEM Extraction summary\n CellSpacing: Every 2 Pixel\n DEMElevationMin: -50.000000\n"
            " DEMElevationMax: 400.000000\n DEMBackGroundValue: -150\n DEMFailureValue: -100\n DEMEditing: yes\n"
            " DEMCorrelationSuccessPercent: 0.750000\n");
}

TEST(AutoDemMergeCell, ByMode) {
  const float F = -100, B = -150;
  struct Case {
    const char* mode;
    bool scores;
    float cell, cellScore, z, score, expect, expectScore;
  } cases[] = {
      {"AVER", false, B, 0, 50, 80, B, 0},     // background stays
      {"aver", false, F, 0, 50, 80, F, 0},     // so does a failure
      {"AVER", false, 30, 0, 50, 80, 40, 0},   // the mean
      {"HIGH", true, 30, 90, 50, 80, 30, 90},  // a lower score changes nothing
      {"HIGH", true, 30, 70, 50, 80, 50, 80},
      {"HIGH", false, 30, 90, 50, 80, 50, 90},  // without scores on both sides: replaced
      {"", false, 30, 0, 50, 80, 50, 0},
  };
  for (const Case& c : cases) {
    float cell = c.cell, cellScore = c.cellScore;
    // The mode text is matched in any case: were "aver" not recognised, the failed cell of the
    // second row would be replaced by 50. The cell and its score are both changed in place, so
    // they start from copies.
    AutoDemMergeCell(AutoDemMergeModeOf(c.mode, c.scores), &cell, &cellScore, c.z, c.score, F, B);
    EXPECT_EQ(cell, c.expect) << c.mode;
    // The stored score moves only when scores decide. In the HIGH row without scores the cell
    // becomes 50 but its score stays 90.
    EXPECT_EQ(cellScore, c.expectScore) << c.mode;
  }
}

}  // namespace autodemreport_test

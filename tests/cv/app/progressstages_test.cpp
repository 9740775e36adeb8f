/*
 * Drives the progress stages through a TKVApp made for each test and records the values that reach
 * its progress hook. The hook is a plain function, so the reports gather in the global gReports,
 * which the tests clear between steps to look at one part alone. Stages nest: in the expected
 * sequences an inner stage closes with 1.0, and the outermost one adds -1.0 after its own 1.0.
 */
#include "cv/app/progressstages.h"

#include <gtest/gtest.h>

#include <vector>

#include "cv/app/tkvapp.h"
#include "mapmodel/styletablefixture.h"

namespace progressstages_test {
namespace {

std::vector<double> gReports;

int Record(double value) {
  gReports.push_back(value);
  return 0;
}

class ProgressStagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gReports.clear();
    former = SetTKVApp(app = new TKVApp("Test", 1, styletabletest::gArgv));
    app->SetProgressHook(Record);
  }
  void TearDown() override {
    while (GetProgressStageDepth() > 0) PopProgressStage();
    // The former application goes back before this one is destroyed, so that the current
    // application is not left pointing at a destroyed object.
    SetTKVApp(former);
    app->DestroyNow();
  }
  TKVApp* app = nullptr;
  TKVApp* former = nullptr;
};

TEST_F(ProgressStagesTest, AStageReportsItsStepsAndTheOutermostItsEnd) {
  PushProgressStage("Reading Map");
  SetProgressStage(0.25);
  SetProgressStage(0.5);
  PopProgressStage();
  EXPECT_EQ(gReports, (std::vector<double>{0.0, 0.0, 0.0, 0.0, 1.0, -1.0}));

  gReports.clear();
  PushProgressStage("outer");
  PushProgressStage("inner");
  PopProgressStage();
  PopProgressStage();
  EXPECT_EQ(gReports, (std::vector<double>{0.0, 0.0, 0.0, 1.0, 0.0, 1.0, -1.0}));
  EXPECT_EQ(GetProgressStageDepth(), 0);
}

// Ten stages may be open; an eleventh is refused, and so is its pop, so
// that the tenth still closes in its place.
TEST_F(ProgressStagesTest, AnEleventhStageIsRefused) {
  for (int i = 0; i < 11; ++i) PushProgressStage("stage");
  EXPECT_EQ(GetProgressStageDepth(), 10);
  EXPECT_EQ(gReports.size(), 10u);
  gReports.clear();
  PopProgressStage();
  EXPECT_TRUE(gReports.empty()) << "the refused stage's pop";
  EXPECT_EQ(GetProgressStageDepth(), 10);
  PopProgressStage();
  EXPECT_EQ(GetProgressStageDepth(), 9);
  PopProgressStage();  // a pop with nothing open does nothing
  // Eight stages are still open here, so the last four of the twelve pops find nothing to close.
  for (int i = 0; i < 12; ++i) PopProgressStage();
  EXPECT_EQ(GetProgressStageDepth(), 0);
}

}  // namespace
}  // namespace progressstages_test

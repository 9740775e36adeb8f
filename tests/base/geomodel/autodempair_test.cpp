// The model pair search of the DEM extraction: the first model-like
// segment of each file decides, the kinds must agree, and the texts that
// name what is missing or wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/registration.h"
#include "base/geomodel/autodempair.h"
#include "base/geomodel/sensorconv.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace autodempair_test {

namespace {

// A small native file whose binary segments (2, 3, ...) begin with the texts.
FILE* WithSegments(const std::string& name, const std::vector<const char*>& texts) {
  FILE* fp = GDBCreate(3, name.c_str(), 8, 8, 1, GDB_CHAN_8U, "");
  for (const char* text : texts) {
    const int segment = GDBSegCreate(fp, "TEST", "test segment", GDB_SEG_BINARY);
    char block[512] = {};
    std::memcpy(block, text, std::strlen(text));
    GDBBinaryIO(fp, 1, segment, 0, 512, block);
  }
  return fp;
}

}  // namespace

TEST(AutoDemModelPair, FirstModelSegmentOfEachFileDecides) {
  ImageRegister();
  struct Case {
    std::vector<const char*> left, right;
    int kind;  // given, 0 to search
    int expectKind, expectLeft, expectRight, expectGcp;
    const char* error;  // null: success; a trailing blank: followed by a file name
  } cases[] = {
      {{"GCP2", "MODEL   "}, {"GCP2"}, 0, SENSOR_RTCS, 2, 2, 2, nullptr},
      {{"RFMODEL ", "GCP2"}, {"junk", "rfmodel "}, 0, SENSOR_RF, 2, 3, 3, nullptr},
      {{"APMODEL "}, {"APMODEL "}, 0, SENSOR_AIRPHOTO, 2, 2, 0, nullptr},
      {{"MODEL   ", "GCP2"}, {"RFMODEL ", "MODEL   "}, 0, 0, 0, 0, 0, "Error! Epipolar pair's model do not match"},
      {{"nothing"}, {"MODEL   "}, 0, 0, 0, 0, 0, "Error! Missing valid MODEL segment"},
      {{"RFMODEL "}, {"nothing"}, 0, 0, 0, 0, 0, "Error! Cannot find MODEL segment"},
      {{"MODEL   "}, {"RFMODEL "}, SENSOR_RF, 0, 0, 0, 0, "Error! Invalid Rational function model in left"},
      {{"RFMODEL "}, {"GCP2"}, SENSOR_RF, 0, 0, 0, 0, "Error! Invalid Rational function model in right"},
      {{"MODEL   "}, {"MODEL   "}, 7, 0, 0, 0, 0, "Error! Unknown Model"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    FILE* left = WithSegments(dir.file("left"), c.left);
    FILE* right = WithSegments(dir.file("right"), c.right);
    int kind = c.kind, leftSegment = 2, rightSegment = 2, gcp = -1;
    char error[128] = {};
    const int ok =
        AutoDemModelPair(left, "left", right, "right", &kind, &leftSegment, &rightSegment, &gcp, error, sizeof error);
    if (c.error) {
      EXPECT_EQ(ok, 0) << c.error;
      EXPECT_STREQ(error, c.error);
    } else {
      EXPECT_EQ(ok, 1) << error;
      EXPECT_EQ(kind, c.expectKind);
      EXPECT_EQ(leftSegment, c.expectLeft);
      EXPECT_EQ(rightSegment, c.expectRight);
      EXPECT_EQ(gcp, c.expectGcp);
    }
    GDBClose(left);
    GDBClose(right);
  }
  // Texts are cut to the caller's buffer.
  TempDir dir;
  FILE* left = WithSegments(dir.file("left"), {"nothing"});
  FILE* right = WithSegments(dir.file("right"), {"MODEL   "});
  int kind = 0, a = 0, b = 0, g = 0;
  char small[8];
  EXPECT_EQ(AutoDemModelPair(left, "left", right, "right", &kind, &a, &b, &g, small, sizeof small), 0);
  EXPECT_STREQ(small, "Error! ");
  GDBClose(left);
  GDBClose(right);
}

}  // namespace autodempair_test

/*
 * Checks the reading of DVOF files: fixed-size obstacle records whose angle texts become point
 * coordinates. Record and TenRecords build the bytes that the fixture's tests write to a temporary
 * folder and open through the general GDB calls, while the angle test calls the converter
 * directly. Recognition is tested apart from content, because the file's name alone settles the
 * format.
 */
#include "base/gdbfrmts/dvof/dvof.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace dvof_test {

namespace {

// One 101-byte record: identifier, type, latitude and longitude texts at
// their columns, blanks elsewhere.
std::string Record(const std::string& id, const std::string& type, const std::string& lat, const std::string& lon) {
  // Each replace swaps as many blanks as the text has characters, so the record keeps its size. A
  // seven-character latitude ends at column 33 and leaves one blank before the longitude at 35.
  std::string r(DVOF_RECORD_SIZE, ' ');
  r.replace(0, id.size(), id);
  r.replace(12, type.size(), type);
  r.replace(27, lat.size(), lat);
  r.replace(35, lon.size(), lon);
  return r;
}

// The k % 10 keeps the latitude at seven characters: record 1 has 311530N and record 10 has
// 301530N.
std::string TenRecords() {
  std::string bytes;
  for (int k = 1; k <= 10; k++)
    bytes += Record("OBST" + std::to_string(k), "TOWER", "3" + std::to_string(k % 10) + "1530N", "0451000W");
  return bytes;
}

// The digit count tells where the degrees end: 2 reads 351530 as 35, 15, 30 and 3 reads 0451000 as
// 045, 10, 00. The result is negative just when the last letter equals the given one.
TEST(DVOFAngle, DegreesMinutesSecondsAndHemisphere) {
  struct Case {
    const char* text;
    int degreeDigits;
    char negative;
    double expected;
  } cases[] = {
      {"351530N", 2, 'S', 35.0 + 15 / 60.0 + 30 / 3600.0},
      {"351530S", 2, 'S', -(35.0 + 15 / 60.0 + 30 / 3600.0)},
      {"0451000W", 3, 'W', -(45.0 + 10 / 60.0)},
      {"0451000E", 3, 'W', 45.0 + 10 / 60.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(DVOFReadAngle(c.text, c.degreeDigits, c.negative), c.expected, 1e-12);
  }
}

class DVOFTest : public ::testing::Test {
 protected:
  void SetUp() override { DVOFRegister(); }
  TempDir dir;
};

// Only the file's own name decides: DVOF records in obstacles.txt are not
// taken, anything in dvof.dat is.
TEST_F(DVOFTest, RecognisedByNameAlone) {
  WriteFile(dir.file("obstacles.txt"), TenRecords());
  WriteFile(dir.file("dvof.dat"), "no records at all");
  // Capitals and a suffix after DVOF are accepted as well.
  WriteFile(dir.file("DVOF_2026.DAT"), TenRecords());
  EXPECT_NE(GDBTestOpen(dir.file("obstacles.txt").c_str()), DVOF_FORMAT);
  EXPECT_EQ(GDBTestOpen(dir.file("dvof.dat").c_str()), DVOF_FORMAT);
  EXPECT_EQ(GDBTestOpen(dir.file("DVOF_2026.DAT").c_str()), DVOF_FORMAT);
  // A folder named like the format does not make its files DVOF files.
  ASSERT_EQ(mkdir(dir.file("dvof.dat.d").c_str(), 0755), 0);
  WriteFile(dir.file("dvof.dat.d/points.txt"), TenRecords());
  EXPECT_NE(GDBTestOpen(dir.file("dvof.dat.d/points.txt").c_str()), DVOF_FORMAT);
}

TEST_F(DVOFTest, WholeRecordsAreShapesReadInAnyOrder) {
  // With 40 extra bytes the file has 1050, which is ten records of 101 and a rest that must not
  // become a shape.
  struct Case {
    int extra;  // bytes of a partial last record
  } cases[] = {{0}, {40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const std::string path = dir.file("dvof" + std::to_string(c.extra) + ".dat");
    WriteFile(path, TenRecords() + std::string(c.extra, 'x'));
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // The file offers one segment of type 116; asking for the next one after it gives -1.
    EXPECT_EQ(GDBSegNext(fp, 116, 0), 1);
    EXPECT_EQ(GDBSegNext(fp, 116, 1), -1);
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->pszName, "DVOF");
    ASSERT_EQ(GDBGetNumFields(layer), 4);
    const char* names[] = {"ID", "TYPE", "LATITUDE", "LONGITUDE"};
    for (int i = 0; i < 4; i++) EXPECT_STREQ(GDBGetFieldName(layer, i), names[i]);
    int count = 0, last = 0;
    // Ids run from 1 to 10 here, not from 0, and -1 ends the walk.
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) count++, last = id;
    EXPECT_EQ(count, 10);
    EXPECT_EQ(last, 10);

    // Shape 3 is fetched before shape 1 and both are held together, so neither read may depend on
    // or overwrite the other.
    GDBShape* third = GDBGetShape(layer, 3);
    GDBShape* first = GDBGetShape(layer, 1);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(third->pasRecord[0].s, "OBST3");
    EXPECT_STREQ(first->pasRecord[0].s, "OBST1");
    EXPECT_STREQ(first->pasRecord[2].s, "311530N");
    ASSERT_EQ(first->nVertices, 1);
    // 31 + 15/60 + 30/3600 = 31.258333, and 45 + 10/60 turned negative by W is -45.166667.
    EXPECT_NEAR(first->pasVertices[0].y, 31.258333333, 1e-8);
    EXPECT_NEAR(first->pasVertices[0].x, -45.166666667, 1e-8);
    GDBShapeFree(layer, third);
    GDBShapeFree(layer, first);
    EXPECT_EQ(GDBGetShapeRef(layer, 11), nullptr);

    ProjInfo_t info{};
    EXPECT_GT(GDBGetProjectionInfo(layer, &info), 0);
    EXPECT_EQ(std::string(info.geosys).substr(0, 4), "LONG");
    GDBClose(fp);
  }
}

}  // namespace

}  // namespace dvof_test

// Orbit segments of ZYQDSK files: their size when made, where the image
// lands in the file (read from outside the driver) and which segment a
// request reaches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/gdb/sensor/ephemeris.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_orbits.h"
#include "base/low/imperror.h"
#include "orbitrecords.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_orbits_test {

using orbittest::Make;
using orbittest::Record;

namespace {

// Creates small band files, stores orbit records in them as type 160 segments, and checks the
// outcome from two sides: through the driver while the handle is open, and in the raw bytes
// through zyqtest::File after IDBClose. Make builds the records and GDBSatEphemerisIO moves them,
// with 1 to write and 0 to read. ErrText supplies the text of failed checks and turns a null
// imp_errstring into an empty string. Each test has its own TempDir, so no segments carry over.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

TEST(ZyqdskOrbits, NewSegmentsAreSizedByTypeAndLineCount) {
  TempDir dir;
  const std::string path = dir.file("o.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  // The blocks column is the whole segment and blockData the share holding the lines, which
  // creation also stores in the record. 25 attitude lines need 3 blocks and 32 radar lines need 2,
  // yet both segments come to 12.
  struct Case {
    int type, lines, blocks, blockData;
  } cases[] = {{GDB_ORBIT_NO_DATA, 0, 9, 0}, {GDB_ORBIT_ATTITUDE, 25, 12, 3}, {GDB_ORBIT_RADAR, 32, 12, 2}};
  std::vector<int> made;
  for (const Case& c : cases) {
    Record r = Make(c.type, c.lines);
    made.push_back(idbCreateOrbitSegment(fp, r.get()));
    EXPECT_GE(made.back(), 1) << c.type;
    if (c.type == GDB_ORBIT_ATTITUDE) {
      EXPECT_EQ(r->OrbitLine->AttitudeSeg->NumberBlockData, c.blockData);
    }
    if (c.type == GDB_ORBIT_RADAR) {
      EXPECT_EQ(r->OrbitLine->RadarSegment->NumberBlockData, c.blockData);
    }
  }
  Record unknown = Make(GDB_ORBIT_NO_DATA, 0);
  unknown->Type = 9;
  EXPECT_EQ(idbCreateOrbitSegment(fp, unknown.get()), -1);
  IDBClose(fp);

  const zyqtest::File f(path);
  for (size_t i = 0; i < made.size(); ++i) {
    const zyqtest::Entry e = f.entry(made[i]);
    EXPECT_EQ(e.type, 160);
    EXPECT_EQ(e.size, cases[i].blocks) << cases[i].type;
    EXPECT_EQ(e.name.substr(0, 5), "ORBIT");
    const std::string block = f.dataArea(made[i]).substr(0, 512);
    // The explicit length 9 keeps the NUL after the eight characters of the tag; 503 spaces then
    // fill the block to 512 bytes.
    EXPECT_EQ(block.substr(0, 9), std::string("ORBIT   \0", 9));
    EXPECT_EQ(block.substr(9), std::string(503, ' '));
  }
}

TEST(ZyqdskOrbits, WritesToZeroMakeNewSegmentsAndZeroReadsTheFirst) {
  TempDir dir;
  const std::string path = dir.file("o.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  Record attitude = Make(GDB_ORBIT_ATTITUDE, 25);
  Record radar = Make(GDB_ORBIT_RADAR, 32);
  ASSERT_EQ(GDBSatEphemerisIO(fp, 1, 0, attitude.get()), 0) << ErrText();
  ASSERT_EQ(GDBSatEphemerisIO(fp, 1, 0, radar.get()), 0) << ErrText();
  const int first = Find1stEpSegment(fp);
  const int second = IDBSegNext(fp, 160, first);
  ASSERT_GE(first, 1);
  ASSERT_GT(second, first);

  GDBSatEphemeris back = {};
  ASSERT_EQ(GDBSatEphemerisIO(fp, 0, 0, &back), 0) << ErrText();
  ASSERT_EQ(back.Type, GDB_ORBIT_ATTITUDE);
  EXPECT_EQ(back.OrbitLine->AttitudeSeg->NumberData, 25);
  EXPECT_EQ(back.OrbitLine->AttitudeSeg->Line[24].ChangeInAttitude, 24.5);
  GDBSatEphemerisFree(&back);
  ASSERT_EQ(GDBSatEphemerisIO(fp, 0, second, &back), 0) << ErrText();
  ASSERT_EQ(back.Type, GDB_ORBIT_RADAR);
  EXPECT_EQ(back.OrbitLine->RadarSegment->Line[31].SlantRangeFstPixel, 800031);
  GDBSatEphemerisFree(&back);

  // Rewriting a segment in place keeps the segment count.
  radar->OrbitLine->RadarSegment->Line[0].SlantRangeFstPixel = 7;
  ASSERT_EQ(GDBSatEphemerisIO(fp, 1, second, radar.get()), 0) << ErrText();
  EXPECT_EQ(IDBSegNext(fp, 160, second), -1);
  IDBClose(fp);

  const zyqtest::File f(path);
  const std::string image = f.dataArea(first);
  // Creation alone gave 12 blocks in the test above; after a write the entry counts 2 more. In the
  // image, ATTITUDE starts at 3584 = 7 * 512, and the first radar line's slant range at 5120 = 10
  // * 512, stored with its most significant byte first.
  EXPECT_EQ(f.entry(first).size, 2 + 12);
  EXPECT_EQ(image.substr(0, 8), "ORBIT   ");
  EXPECT_EQ(image.substr(3584, 8), "ATTITUDE");
  EXPECT_EQ(f.dataArea(second).substr(5120, 4), std::string("\0\0\0\7", 4));
}

TEST(ZyqdskOrbits, RequestsForOtherSegmentsOrFilesFail) {
  TempDir dir;
  const std::string path = dir.file("o.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int lut = IDBSegCreate(fp, "LUT", "", 170, 0);
  GDBSatEphemeris record = {};
  EXPECT_EQ(GDBSatEphemerisIO(fp, 0, 0, &record), 23);
  EXPECT_NE(ErrText().find("Unable to find an ORB"), std::string::npos) << ErrText();
  EXPECT_EQ(GDBSatEphemerisIO(fp, 0, lut, &record), 20);
  EXPECT_EQ(GDBSatEphemerisIO(fp, 1, lut, &record), 20);
  EXPECT_EQ(GDBSatEphemerisIO(fp, 0, 40, &record), 20);
  EXPECT_EQ(record.OrbitLine, nullptr);
  // Segment 0 means the first orbit segment only in GDBSatEphemerisIO, which answers 23 when there
  // is none. IDBSatEphemerisIO takes the 0 literally on a read and fails with 20.
  zyqtest::ExpectFailures({
      {"no orbit segment", [&] { IDBSatEphemerisIO(fp, 0, 0, &record); }, 20, "segno"},
      {"func 3", [&] { IDBSatEphemerisIO(fp, 3, 0, &record); }, 11, "func"},
      {"no record", [&] { IDBSatEphemerisIO(fp, 1, 0, nullptr); }, 11, "segment"},
  });
  // A record the codec refuses leaves no segment behind.
  Record bad = Make(GDB_ORBIT_NO_DATA, 0);
  // The record was made without orbit data, so claiming radar leaves its type and contents at
  // odds.
  bad->Type = GDB_ORBIT_RADAR;
  EXPECT_EQ(GDBSatEphemerisIO(fp, 1, 0, bad.get()), 11);
  EXPECT_EQ(Find1stEpSegment(fp), -1);
  IDBClose(fp);

  FILE* readOnly = IDBOpen(path.c_str(), "r");
  ASSERT_NE(readOnly, nullptr);
  Record r = Make(GDB_ORBIT_NO_DATA, 0);
  EXPECT_EQ(GDBSatEphemerisIO(readOnly, 1, 0, r.get()), 46);
  IDBClose(readOnly);
}

}  // namespace

}  // namespace zyqdsk_orbits_test

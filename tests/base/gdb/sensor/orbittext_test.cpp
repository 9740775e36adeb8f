// The orbit record as text: what OrbitToText writes reads back through
// TextToOrbit, and the edits a user makes by hand land where they should.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/orbittext.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "orbitrecords.h"
#include "testsupport.h"

namespace orbittext_test {

using orbittest::Make;
using orbittest::Record;

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

class OrbitTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IDBRegister();
    // A global switch, set just around the create call and cleared at once, so that files created
    // later in the same process are not affected.
    gbSuppressIDBCreateGeoref = 1;
    fp = IDBCreate(dir.file("t.zyq").c_str(), 8, 8, 1, 0, 0, 0, "BAND");
    gbSuppressIDBCreateGeoref = 0;
    ASSERT_NE(fp, nullptr) << ErrText();
  }
  void TearDown() override {
    GDBSatEphemerisFree(&record);
    // When the creation in SetUp fails, TearDown still runs, and fp is null then.
    if (fp) IDBClose(fp);
  }
  // The segment's lines at the level, its "!" comment lines left out.
  std::vector<std::string> Text(int segment, int level) {
    // OrbitToText fills the record as well as returning lines, so whatever the record held from an
    // earlier call is released first.
    GDBSatEphemerisFree(&record);
    std::vector<std::string> lines = TakeList(OrbitToText(fp, segment, &record, level));
    std::vector<std::string> kept;
    for (const std::string& l : lines)
      if (l[0] != '!') kept.push_back(l);
    return kept;
  }
  // Applies the lines to the record and writes a new segment.
  int Apply(std::vector<const char*> lines) {
    // TextToOrbit finds the end of the list by a null pointer. The vector is a copy, so the
    // caller's lines are not changed.
    lines.push_back(nullptr);
    return TextToOrbit(fp, 0, &record, const_cast<char**>(lines.data()), nullptr, nullptr);
  }
  TempDir dir;
  FILE* fp = nullptr;
  GDBSatEphemeris record = {};
};

TEST_F(OrbitTextTest, LinesReadBackIntoAFreshRecordOfEachType) {
  // The loop relies on the orbit types being consecutive numbers from no data to AVHRR.
  for (int type = GDB_ORBIT_NO_DATA; type <= GDB_ORBIT_AVHRR; ++type) {
    Record original = Make(type, 3);
    original->CornerAvail = 1;
    original->SPOT1Count = 0;
    original->NumberImageLine = 6000;
    ASSERT_EQ(GDBSatEphemerisIO(fp, 1, 0, original.get()), 0) << ErrText();
    int written = -1;
    // The write doesn't tell which segment it made, so the walk runs to the last orbit segment,
    // which is the newest.
    for (int s = IDBSegNext(fp, 160, 0); s > 0; s = IDBSegNext(fp, 160, s)) written = s;
    const std::vector<std::string> text = Text(written, 2);
    // Guards the comparison further down, which two empty lists would also pass.
    ASSERT_GT(text.size(), 60u) << type;
    std::vector<char*> lines;
    // The pointers lead into the strings of text, which must stay unchanged as long as lines is in
    // use.
    for (const std::string& l : text) lines.push_back(const_cast<char*>(l.c_str()));
    lines.push_back(nullptr);

    // Starting from zeros means that whatever shows up in the new segment's text came from the
    // lines and not from the original record.
    GDBSatEphemeris fresh = {};
    ASSERT_EQ(TextToOrbit(fp, 0, &fresh, lines.data(), "EDITED", "by hand"), 0) << ErrText();
    GDBSatEphemerisFree(&fresh);
    const int edited = IDBSegNext(fp, 160, written);
    ASSERT_GT(edited, written);
    EXPECT_EQ(Text(edited, 2), text) << type;
    char description[65] = {};
    IDBSegDescIO(fp, 0, 160, edited, description);
    EXPECT_EQ(std::string(description).substr(0, 7), "by hand");
  }
}

TEST_F(OrbitTextTest, HandEditsFollowLabelsWhateverTheirCase) {
  Record att = Make(GDB_ORBIT_ATTITUDE, 2);
  record = *att;
  // The struct copy above shares the lines with att. Without clearing this pointer both owners
  // would free them.
  att->OrbitLine = nullptr;  // the fixture's record owns the lines now
  // With two lines in the record, entry 3 is out of range and is passed over, as are the line
  // starting with #, the label without a value and the text without a label. None of them makes
  // the call fail.
  ASSERT_EQ(Apply({"sceneid   : Scene 7", "ROLL:0.5", "3: 1.5, 2.5", "# Yaw: 9", "Pitch:", "Nothing to see"}), 0);
  EXPECT_STREQ(record.SceneID, "Scene 7");
  EXPECT_EQ(record.OrbitLine->AttitudeSeg->Roll, 0.5);
  EXPECT_EQ(record.OrbitLine->AttitudeSeg->Yaw, 0.0);
  // Entries count from 1, so "3:" fills Line[2], and the new count has to come first to make room
  // for it. "2: 4" gives one value where two are needed and stores nothing.
  ASSERT_EQ(Apply({"NumberData: 3", "3: 1.5, 2.5", "2: 4"}), 0);
  const AttSeg* a = record.OrbitLine->AttitudeSeg;
  EXPECT_EQ(a->Line[2].ChangeInAttitude, 1.5);
  EXPECT_EQ(a->Line[2].ChangeEarthSatelliteDist, 2.5);
  // Make had set this entry to 1.5, so zero shows that a new count starts the lines afresh.
  EXPECT_EQ(a->Line[1].ChangeInAttitude, 0.0);

  // An attitude orbit must keep at least one line, while the radar orbit below accepts a count of
  // zero and drops its array.
  EXPECT_EQ(Apply({"NumberData: 0"}), 11);
  EXPECT_NE(ErrText().find("NoLine"), std::string::npos) << ErrText();

  // The type comes first because it swaps the attitude segment for a radar one, which the labels
  // after it fill in. Angles are typed in degrees, not in stored millionths.
  ASSERT_EQ(Apply({"Type: radar", "Ellipsoid : GRS80", "NumberData: 2", "2: 5, 6, -45.5, 1, 2, 3, 4, 5"}), 0);
  ASSERT_EQ(record.Type, GDB_ORBIT_RADAR);
  ASSERT_EQ(record.OrbitLine->AttitudeSeg, nullptr);
  const RadarSeg* r = record.OrbitLine->RadarSegment;
  EXPECT_STREQ(r->Ellipsoid, "GRS80");
  EXPECT_EQ(r->Line[1].SlantRangeFstPixel, 5);
  EXPECT_EQ(r->Line[1].LatFstPixel, -45.5f);
  ASSERT_EQ(Apply({"NumberData: 0"}), 0);
  // Read through the record again, since the earlier pointer to the line array no longer holds.
  EXPECT_EQ(record.OrbitLine->RadarSegment->Line, nullptr);

  // AVHRR records cannot be typed in, but their count keeps the array in step.
  ASSERT_EQ(
      Apply({"Type: AVHRR", "AvhNumRecordsPerBlock: 6", "AvhNumScanlineRecords: 8", "AvhIsAscending: DESCENDING"}), 0);
  EXPECT_EQ(record.OrbitLine->AvhrrSegment->AvhIsAscending, 0);
  ASSERT_NE(record.OrbitLine->AvhrrSegment->Line, nullptr);
  EXPECT_EQ(record.OrbitLine->AvhrrSegment->Line[7].ScanLineNum, 0);
  ASSERT_EQ(Apply({"Type: none"}), 0);
  EXPECT_EQ(record.Type, GDB_ORBIT_NO_DATA);
  // Turning the type back to none also releases the holder with its AVHRR segment.
  EXPECT_EQ(record.OrbitLine, nullptr);
}

TEST_F(OrbitTextTest, RequestsThatCannotBeMetFail) {
  const int lut = IDBSegCreate(fp, "LUT", "", 170, 0);
  // Unlike GDBSatEphemerisIO, which turns 0 into the first orbit segment when reading, OrbitToText
  // refuses it.
  EXPECT_EQ(OrbitToText(fp, 0, &record, 0), nullptr);
  EXPECT_EQ(imp_errno, 20);
  EXPECT_EQ(OrbitToText(fp, lut, &record, 0), nullptr);
  EXPECT_EQ(imp_errno, 20);
  const char* one[] = {"Type: NO_DATA", nullptr};
  char** lines = const_cast<char**>(one);
  const char* none[] = {nullptr};
  EXPECT_EQ(TextToOrbit(fp, lut, &record, lines, nullptr, nullptr), 20);
  EXPECT_EQ(TextToOrbit(fp, 0, &record, const_cast<char**>(none), nullptr, nullptr), 11);
  EXPECT_NE(ErrText().find("stringLi"), std::string::npos) << ErrText();
  EXPECT_EQ(TextToOrbit(fp, -1, &record, lines, nullptr, nullptr), 11);
  EXPECT_EQ(TextToOrbit(fp, 0, nullptr, lines, nullptr, nullptr), 11);
  // The refused calls above must not have left a half-made orbit segment behind.
  EXPECT_EQ(IDBSegNext(fp, 160, 0), -1);
  // The file is closed before it is opened again for reading. Assigning to the fixture's fp lets
  // TearDown close the new handle, and the write is then refused with 46.
  IDBClose(fp);
  fp = IDBOpen(dir.file("t.zyq").c_str(), "r");
  EXPECT_EQ(TextToOrbit(fp, 0, &record, lines, nullptr, nullptr), 46);
}

}  // namespace

}  // namespace orbittext_test

// OTH-Gold message files written here: contact reports with their
// positions in either order, the hemispheres, reports without a position,
// and the refused update access.
#include "base/gdbfrmts/othg/othg.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace othg_test {

namespace {

// The numbered fillers stand at their own field positions, counting CTC as 0, so HOSTILE is field
// 11 and the id is field 17. The id comes last, which lets a test pass one that itself contains a
// slash.
std::string Contact(const char* track, const char* id) {
  return std::string("CTC/") + track + "/FRIGATE/X/SURFACE/5/6/7/8/9/10/HOSTILE/12/13/14/15/16/" + id + "\n";
}

// Counted the same way, the two coordinates are fields 3 and 4, RADAR is field 5 and SAT ONE is
// field 14. The caller chooses which coordinate goes first.
std::string Position(const char* first, const char* second) {
  return std::string("POS/011200Z/JAN/") + first + "/" + second + "/RADAR/6/7/8/9/10/11/12/13/SAT ONE\n";
}

class OthgDriver : public ::testing::Test {
 protected:
  void SetUp() override { OTHGRegister(); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

}  // namespace

TEST_F(OthgDriver, ContactsWithPositionsInEitherOrder) {
  // The digits are degrees, two of minutes, two of seconds and one of tenths: 37 + 25/60 +
  // 12.5/3600 = 37.42013889. Longitudes carry three degree digits, and S and W make the result
  // negative.
  EXPECT_NEAR(OTHGCoordinate("3725125N"), 37.4201388889, 1e-9);
  EXPECT_NEAR(OTHGCoordinate("07615300W"), -(76 + 15 / 60.0 + 30 / 3600.0), 1e-9);
  EXPECT_NEAR(OTHGCoordinate("12230005E"), 122 + 30 / 60.0 + 0.5 / 3600.0, 1e-9);
  EXPECT_NEAR(OTHGCoordinate("1000000S"), -10, 1e-9);

  const std::string path = dir_.file("messages.txt");
  // T200 repeats T100's position with the coordinates swapped, and T300 has a REMARK where its
  // position would be, so four contacts should give three shapes.
  WriteFile(path, "MSGID/OTHG/1\n" + Contact("T100", "ALPHA ONE/KEEP") + Position("3725125N", "07615300W") +
                      Contact("T200", "BRAVO") + Position("07615300W", "3725125N") + Contact("T300", "NONE") +
                      "REMARK/NO POSITION\n" + Contact("T400", "LAST") + Position("1000000S", "12230005E"));
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  EXPECT_EQ(OTHGTestOpen(probe), 1);
  GDBTestInfoDestroy(probe);
  FILE* fp = OTHGOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  GDBLayer_t* layer = OTHGGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(OTHGSegNext(fp, 116, 0), 1);
  EXPECT_EQ(OTHGSegNext(fp, 116, 1), -1);
  // Fields 0 to 4 come from the CTC line and 5 to 8 from the POS line.
  ASSERT_EQ(layer->nFields, 9);
  EXPECT_STREQ(GDBGetFieldDefn(layer, 4)->pszDescription, "ID");
  EXPECT_STREQ(GDBGetFieldDefn(layer, 3)->pszDescription, "Force Code");
  // The report without a position line gives no record.
  EXPECT_EQ(OTHGGetNextShapeId(layer, -1), 0);
  // Ids stay dense: T400, the fourth contact, is shape 2, and nothing follows it.
  EXPECT_EQ(OTHGGetNextShapeId(layer, 1), 2);
  EXPECT_EQ(OTHGGetNextShapeId(layer, 2), -1);
  GDBShape* first = OTHGGetShape(layer, 0);
  GDBShape* second = OTHGGetShape(layer, 1);
  GDBShape* last = OTHGGetShape(layer, 2);
  ASSERT_TRUE(first && second && last);
  EXPECT_EQ(OTHGGetShape(layer, 3), nullptr);
  ASSERT_EQ(first->nVertices, 1);
  EXPECT_LT(first->pasVertices[0].x, 0);
  EXPECT_NEAR(first->pasVertices[0].y, 37.4201388889, 1e-9);
  // Exact equality holds because both reports carry the same coordinate strings; only their order
  // differs.
  EXPECT_EQ(second->pasVertices[0].x, first->pasVertices[0].x);
  EXPECT_EQ(second->pasVertices[0].y, first->pasVertices[0].y);
  EXPECT_STREQ(first->pasRecord[0].s, "T100");
  EXPECT_STREQ(first->pasRecord[1].s, "FRIGATE");
  EXPECT_STREQ(first->pasRecord[2].s, "SURFACE");
  EXPECT_STREQ(first->pasRecord[3].s, "HOSTILE");
  // The slash inside the id must survive, so the last field runs to the end of the line.
  EXPECT_STREQ(first->pasRecord[4].s, "ALPHA ONE/KEEP");
  EXPECT_STREQ(first->pasRecord[5].s, "011200Z");
  EXPECT_STREQ(first->pasRecord[6].s, "JAN");
  EXPECT_STREQ(first->pasRecord[7].s, "RADAR");
  EXPECT_STREQ(first->pasRecord[8].s, "SAT ONE");
  EXPECT_STREQ(last->pasRecord[0].s, "T400");
  EXPECT_NEAR(last->pasVertices[0].y, -10, 1e-9);
  GDBVertex low{}, high{};
  GDBGetExtents(layer, &low, &high);
  // Both checked limits come from T400, the southernmost and easternmost report.
  EXPECT_NEAR(low.y, -10, 1e-9);
  EXPECT_NEAR(high.x, 122.50013888, 1e-6);
  ProjInfo_t proj;
  EXPECT_GT(OTHGGetProjectionInfo(layer, &proj), 0);
  EXPECT_EQ(std::string(proj.geosys).substr(0, 4), "LONG");
  // The shapes are freed while the file is still open, since the call takes their layer.
  GDBShapeFree(layer, first);
  GDBShapeFree(layer, second);
  GDBShapeFree(layer, last);
  EXPECT_EQ(OTHGClose(fp), 0);

  EXPECT_EQ(OTHGOpen(path.c_str(), "R+"), nullptr);
  EXPECT_EQ(IMPErrno(), 22);
  EXPECT_EQ(OTHGClose(fp), -1);
  EXPECT_EQ(IMPErrno(), 177);
  const std::string other = dir_.file("other.txt");
  WriteFile(other, "nothing to see\n");
  // A text file without message lines must be turned down by the format test.
  probe = GDBTestInfoMarshal(other.c_str(), nullptr);
  EXPECT_EQ(OTHGTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);
}

}  // namespace othg_test

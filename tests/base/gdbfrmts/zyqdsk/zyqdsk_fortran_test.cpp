// The entry points for other languages, called as such a program calls
// them: every argument by address, texts blank-padded to their declared
// length, text results read back without a terminating zero.
#include "base/gdbfrmts/zyqdsk/zyqdsk_fortran.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../../gdb/vector/vectorfakes.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_fortran_test {

namespace {

// A blank-padded field of the given length (no terminating zero needed).
std::string Field(const std::string& text, size_t length) {
  // Longer text is cut at the field's length and shorter text is filled with blanks, so the result
  // has exactly that many characters. "QQ" in a field of 3 becomes "QQ" and one blank.
  std::string f = text.substr(0, length);
  f.resize(length, ' ');
  return f;
}

// The fake vector data sets free their layers on closing, so they run
// without the rendering library's file objects.
class FortranTest : public vecfakes::VectorTest {
 protected:
  // The hooks are copied into saved_ before they are cleared, because TearDown puts them back from
  // that copy.
  void SetUp() override {
    VectorTest::SetUp();
    saved_ = GDBGetFileObjectHooks();
    GDBSetFileObjectHooks(nullptr);
  }
  // The unit numbers go first, then the base fixture cleans up, and the hooks come back last, so
  // that closing done by the base fixture still runs without file objects.
  void TearDown() override {
    for (int unit : units_) RemoveFHandle(unit);
    VectorTest::TearDown();
    GDBSetFileObjectHooks(&saved_);
  }
  GDBFileObjectHooks saved_;
  // The entry points take an integer unit where the C calls take a FILE*. Each unit given out is
  // noted so that TearDown can remove it from the handle table.
  int Unit(FILE* fp) {
    int unit = AssignFHandleForfp(fp, -1);
    units_.push_back(unit);
    return unit;
  }
  std::vector<int> units_;
};

TEST_F(FortranTest, CreateMakesAClosedNativeFileWithoutGeoreferencing) {
  TempDir dir("/tmp");  // the name goes in a 64-character field
  const std::string path = dir.file("made.zyq");
  std::string code = Field("zyq", 3), name = Field(path, 64), options = Field("BAND", 128);
  int width = 20, height = 10, counts[4] = {2, 0, 0, 1};
  // Taken before the call so that the check below can show that gdbcre_ leaves the global switch
  // as it found it.
  const int before = gbSuppressIDBCreateGeoref;
  // gdbcre_ gives no status back; a failure is raised as an error. IMPTrap catches it and returns
  // false, and the error text is then printed.
  ASSERT_TRUE(IMPTrap([&] { gdbcre_(code.data(), name.data(), &width, &height, counts, options.data()); }))
      << imp_errstring;
  EXPECT_EQ(gbSuppressIDBCreateGeoref, before);
  zyqtest::File f(path);
  EXPECT_EQ(f.h.width, 20);
  EXPECT_EQ(f.h.height, 10);
  EXPECT_EQ(f.h.counts[0], 2);
  EXPECT_EQ(f.h.counts[3], 1);
  // segmentNamed gives 0 when no segment has the name, so this shows that the file was made
  // without its georeferencing segment.
  EXPECT_EQ(f.segmentNamed("GEOref"), 0);
  // Closed: opening it now gives a handle of its own.
  FILE* fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fpGetRefCount(fp), 1);
  IDBClose(fp);
}

TEST_F(FortranTest, RefusalsNameTheirCause) {
  TempDir dir;
  std::string name = Field(dir.file("never.zyq"), 64), options = Field("", 128);
  int width = 4, height = 4, counts[4] = {1, 0, 0, 0};
  std::string unknown = Field("QQ", 3), vector = Field("VEC", 3);
  FILE* fp = Open("VEC:fortran");
  ASSERT_NE(fp, nullptr);
  int unit = Unit(fp), missing = 9, shapeId = -1;
  // The format code goes in with its padding, but the expected text shows it as `QQ', so the
  // blanks must be gone before the message is built. The last case gives the file's name in its
  // message although the caller passed just a unit number.
  zyqtest::ExpectFailures({
      {"unregistered format", [&] { gdbcre_(unknown.data(), name.data(), &width, &height, counts, options.data()); },
       338, "Unable to create database of type `QQ', format\nnot registered."},
      // Another registered format creates nothing, and says so.
      {"another format", [&] { gdbcre_(vector.data(), name.data(), &width, &height, counts, options.data()); }, 338,
       "type `VEC'"},
      {"missing vector segment", [&] { idbgns_(&unit, &missing, &shapeId); }, 23,
       "Segment 9 does not exist, or is not a valid vector\non file VEC:fortran."},
  });
  EXPECT_FALSE(DKCheck(dir.file("never.zyq").c_str()));
}

TEST_F(FortranTest, VectorShapesVerticesValuesAndExtents) {
  FILE* fp = Open("VEC:shapes");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  GDBShape* shape = GDBShapeAlloc(layer);
  // 25 vertices are more than the maximum of 10 asked for below. Every coordinate tells its
  // vertex: number 9 is (9, 109, -9).
  shape->nVertices = 25;
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(25 * sizeof(GDBVertex)));
  for (int i = 0; i < 25; ++i) shape->pasVertices[i] = {double(i), double(100 + i), double(-i)};
  shape->pasRecord[1].i = 77;
  vecfakes::SegmentOf(layer).shapes[4] = shape;
  int unit = Unit(fp), segment = 1;

  // An id of -1 starts the walk over the shapes. Each call takes the last id and stores the next
  // one, so the first call gives 4 and the second, with no shape after 4, returns -1.
  int id = -1;
  EXPECT_EQ(idbgns_(&unit, &segment, &id), 4);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(idbgns_(&unit, &segment, &id), -1);

  id = 4;
  int count = -1, maximum = 10;
  double x[12], y[12], z[12];
  // Element 10 is the first one past the maximum. The marker 555 shows whether the copy ran too
  // far, while the arrays still have room for it.
  x[10] = y[10] = z[10] = 555;
  idbgvv_(&unit, &segment, &id, &count, &maximum, x, y, z);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(x[9], 9);
  EXPECT_EQ(y[9], 109);
  EXPECT_EQ(z[9], -9);
  EXPECT_EQ(x[10], 555);  // nothing past the maximum

  // A shape without ring starts is one ring: visited once, then the end.
  int ring = -1;
  EXPECT_NE(idbgnr_(&unit, &segment, &id, &ring), -1);
  EXPECT_EQ(ring, 0);
  EXPECT_EQ(idbgnr_(&unit, &segment, &id, &ring), -1);
  EXPECT_EQ(ring, -1);
  // The walk can start from another negative number too: -7 leads to ring 0 just as -1 does.
  ring = -7;
  EXPECT_NE(idbgnr_(&unit, &segment, &id, &ring), -1);
  EXPECT_EQ(ring, 0);
  ring = -3;  // read as ring 0
  count = -1;
  // Cleared because idbgvv_ already left 9 here; a 9 afterwards must come from idbgrv_.
  x[9] = 0;
  idbgrv_(&unit, &segment, &id, &ring, &count, &maximum, x, y, z);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(x[9], 9);
  ring = 1;  // no such ring: nothing changes
  count = -1;
  idbgrv_(&unit, &segment, &id, &ring, &count, &maximum, x, y, z);
  EXPECT_EQ(count, -1);

  // The field number counts from 0, matching pasRecord[1] above. The integer 77 comes back as a
  // double.
  int field = 1;
  double value = 0;
  idbgva_(&unit, &segment, &id, &field, &value);
  EXPECT_EQ(value, 77);

  // 16 characters for the units and one guard byte, filled with '#' so that an added terminating
  // zero would show.
  char units[17];
  std::memset(units, '#', sizeof units);
  double xMin, yMin, xMax, yMax;
  idbgvr_(&unit, &segment, units, &xMin, &yMin, &xMax, &yMax);
  EXPECT_EQ(std::string(units, 16), "UTM    11 S E000");
  EXPECT_EQ(units[16], '#');  // no terminating zero
  // The extents match the vertices: x runs from 0 to 24 and y from 100 to 124.
  EXPECT_EQ(xMin, 0);
  EXPECT_EQ(yMax, 124);
}

TEST_F(FortranTest, SegmentsAndChannelsOfANativeFile) {
  TempDir dir;
  const std::string path = dir.file("segs.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 4, 1);
  ASSERT_NE(fp, nullptr);
  int unit = Unit(fp);
  std::string name = Field("NOTES", 8), description = Field("Field notes", 64);
  int type = 180, size = 4, segment = 0;
  idbscr_(&unit, name.data(), description.data(), &type, &size, &segment);
  ASSERT_GT(segment, 0) << imp_errstring;

  char data[512];
  std::memset(data, 'q', sizeof data);
  // The last argument of the segment and image calls picks the direction, 1 to write and 0 to
  // read. It too goes by address, so it needs variables. Blocks are counted from 1.
  int first = 1, blocks = 1, write = 1, read = 0;
  // Written through one entry point and read through the other, which shows that both address the
  // same 512-byte block.
  idbsrwb_(&unit, &segment, &first, &blocks, data, &write);
  char back[512] = {};
  idbsrw_(&unit, &segment, &first, &blocks, back, &read);
  EXPECT_EQ(std::memcmp(back, data, 512), 0);

  char state = '?', outName[10];
  // The name takes 8 of the 10 bytes; outName[8] must keep its '#', since no terminating zero may
  // follow the name.
  std::memset(outName, '#', sizeof outName);
  int outType = 0, start = 0, outSize = 0;
  idbsin_(&unit, &segment, &state, &outType, outName, &start, &outSize);
  EXPECT_EQ(state, 'A');
  EXPECT_EQ(outType, 180);
  EXPECT_EQ(std::string(outName, 8), Field("NOTES", 8));
  EXPECT_EQ(outName[8], '#');

  int channel = 1, channelType = 0;
  EXPECT_EQ(idbcty_(&unit, &channel, &channelType), 1);
  EXPECT_EQ(channelType, 1);
  uint8_t pixels[32], got[32] = {};
  // 32 pixels fill the 8 x 4 image. The largest value is 31 * 3 = 93, so the bytes do not wrap and
  // each pixel has a value of its own.
  for (int i = 0; i < 32; ++i) pixels[i] = static_cast<uint8_t>(i * 3);
  int x0 = 0, y0 = 0, w = 8, h = 4, one = 1;
  idbiwb_(&unit, &write, &x0, &y0, &w, &h, pixels, &w, &h, &one, &channel);
  idbiwb_(&unit, &read, &x0, &y0, &w, &h, got, &w, &h, &one, &channel);
  EXPECT_EQ(std::memcmp(got, pixels, 32), 0);
  IDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_fortran_test

// GRASS vector maps: text and binary maps loaded with their labels, labels
// matched to lines, shapes written in both forms and read back, reloads
// of a changed map, and damaged binary maps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/grass/grass.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace grsvector_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Highest byte first. The value is made unsigned before the shift, so a negative one gives its
// two's complement bytes.
std::string BigInt(int32_t v) {
  std::string s;
  for (int i = 3; i >= 0; --i) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}
// Copies the bits into an integer first, since a double cannot be shifted, then writes them
// highest byte first: 1.0 becomes 3F F0 and six zero bytes.
std::string BigDouble(double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  std::string s;
  for (int i = 7; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
  return s;
}
// Undoes BigInt. The cast to uint8_t matters: where char is signed, a byte of 0xFF would otherwise
// widen to all ones and overwrite the bytes already gathered. The caller must make sure four bytes
// exist at `at`.
int32_t IntAt(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}
double DoubleAt(const std::string& s, size_t at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// Holds its own copy of a shape, with xy as x, y pairs, so 2 * count doubles. Comparison is exact,
// which suits coordinates that are small whole numbers.
struct Shape {
  int count, type, kind, attribute;
  std::vector<double> xy;
  bool operator==(const Shape& o) const {
    return count == o.count && type == o.type && kind == o.kind && attribute == o.attribute && xy == o.xy;
  }
};
// Lets a failed comparison print the shapes readably, with the kind as its letter.
std::ostream& operator<<(std::ostream& out, const Shape& s) {
  out << "{" << s.count << " type " << s.type << " kind " << static_cast<char>(s.kind) << " attr " << s.attribute;
  for (double v : s.xy) out << " " << v;
  return out << "}";
}

// Reads up to 64 shapes from the start of the layer. `capacity` counts doubles, not points, and
// limits how many shapes come back. An answer of zero or less gives an empty list.
std::vector<Shape> ReadShapes(GDBVecInfo* info, int capacity = 1000) {
  std::vector<int> counts(64), types(64), kinds(64), attributes(64);
  std::vector<double*> pointers(64);
  std::vector<double> buffer(static_cast<size_t>(capacity));
  const int n = GRSVectorIO(info, 0, 0, 64, counts.data(), types.data(), kinds.data(), attributes.data(),
                            pointers.data(), buffer.data(), capacity);
  std::vector<Shape> shapes;
  for (int k = 0; k < n; ++k) {
    const size_t i = static_cast<size_t>(k);
    // The pointers lead into storage that lasts no longer than this call, so the coordinates are
    // copied out.
    shapes.push_back(
        {counts[i], types[i], kinds[i], attributes[i], std::vector<double>(pointers[i], pointers[i] + 2 * counts[i])});
  }
  return shapes;
}

class GrassVector : public ::testing::Test {
 protected:
  void SetUp() override {
    GRSRegister();
    mapset_ = dir_.path() + "/loc/PERMANENT/";
    for (const char* e : {"dig", "dig_ascii", "dig_att"}) std::filesystem::create_directories(mapset_ + e);
  }
  TempDir dir_;
  std::string mapset_;
  IMPFatalScope trappable_;
};

// The edges here run from 0 to 1 and do not match the points the test adds, which shows that the
// extents checked later come from the shapes and not from the header.
const char kTextHeader[] =
    "ORGANIZATION: Survey\nDIGIT DATE:   today\nDIGIT NAME:   me\nMAP NAME:     roads\nMAP DATE:     1990\n"
    "OTHER INFO:   none\nMAP SCALE:     24000\nZONE:         11\nWEST EDGE:    0\nEAST EDGE:    1\n"
    "SOUTH EDGE:   0\nNORTH EDGE:   1\nMAP THRESH:   0.5\nVERTI:\n";

TEST_F(GrassVector, TextMapsLoadWithTheirLabels) {
  WriteFile(mapset_ + "dig_ascii/roads", std::string(kTextHeader) +
                                             "L  2\n 10.0 5.0\n 10.0 15.0\nl  1\n 99 99\nA  1\n 20.0 8.0\n"
                                             "end of records\n");
  // Labels give x before y, while the map's points give north before east. The line runs from (5,
  // 10) to (15, 10) and both L labels lie 1 away from it; the earlier one, 7, is kept. The
  // lower-case label lies right on the line but is ignored, like the lower-case record in the map.
  WriteFile(mapset_ + "dig_att/roads", "L  10.0 11.0 7\nL  10.0 9.0 8\nl  10.0 10.0 9\nA  3.0 4.0 12\n");
  FILE* fp = GDBOpen((mapset_ + "dig_ascii/roads").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), GRS_FORMAT);
  EXPECT_EQ(GRSSegNext(fp, 116, 0), 1);
  EXPECT_EQ(GRSSegNext(fp, 116, -1), 1);
  EXPECT_EQ(GRSSegNext(fp, 116, 1), -1);
  char text[128] = {};
  EXPECT_EQ(GRSSegDescIO(fp, 0, 116, 1, text), 1);
  EXPECT_STREQ(text, "Mapset:PERMANENT   Layer:roads");
  EXPECT_EQ(GRSSegDescIO(fp, 0, 116, 2, text), 0);
  EXPECT_EQ(imp_errno, 23);
  GDBVecInfo info = {};
  ASSERT_EQ(GRSVectorInfo(fp, 0, 1, &info), 1) << ErrText();
  EXPECT_EQ(std::string(info.geosys).substr(0, 3), "UTM");
  EXPECT_NE(std::string(info.geosys).find("11"), std::string::npos);
  // One line, the A record with its single point, and the A label, which becomes a point shape of
  // its own; 2 + 1 + 1 vertices in all.
  EXPECT_EQ(info.structureCount, 3);
  EXPECT_EQ(info.vertexCount, 4);
  // The area label's point is no part of the extents.
  EXPECT_EQ(info.xMin, 5);
  EXPECT_EQ(info.xMax, 15);
  EXPECT_EQ(info.yMin, 10);
  EXPECT_EQ(info.yMax, 20);
  const std::vector<Shape> expected = {
      {2, 1, 'L', 7, {5, 10, 15, 10}}, {1, 2, 'A', 0, {8, 20}}, {1, 2, 'A', 12, {3, 4}}};
  EXPECT_EQ(ReadShapes(&info), expected);
  // Two doubles are left after the first shape: the second fits, no more.
  EXPECT_EQ(ReadShapes(&info, 6).size(), 2u);
  // The three shapes need 4, 2 and 2 doubles. With 5 there is one double left after the line, too
  // few for a point, and with 3 the line itself does not fit.
  EXPECT_EQ(ReadShapes(&info, 5).size(), 1u);
  EXPECT_EQ(ReadShapes(&info, 3).size(), 0u);
  EXPECT_EQ(GRSVectorInfo(fp, 2, 1, &info), 0);
  EXPECT_EQ(imp_errno, 43);
  EXPECT_EQ(GRSVectorInfo(fp, 0, 2, &info), 0);
  EXPECT_EQ(imp_errno, 23);
  GDBClose(fp);

  // No zone, no label file, no map file behind the header.
  WriteFile(mapset_ + "dig_ascii/bare", "VERTI:\nL  3\n 1 2\n 3 4\n 5 6\n");
  fp = GRSOpen((mapset_ + "dig_ascii/bare").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(GRSVectorInfo(fp, 0, 1, &info), 1);
  // Without a ZONE line the units fall back to metres, and without a label file the attribute is
  // 0.
  EXPECT_STREQ(info.geosys, "METRE");
  EXPECT_EQ(ReadShapes(&info), (std::vector<Shape>{{3, 1, 'L', 0, {2, 1, 4, 3, 6, 5}}}));
  GRSClose(fp);
  EXPECT_EQ(GRSOpen((mapset_ + "dig_ascii/none").c_str(), "r"), nullptr);
}

TEST_F(GrassVector, ChangedMapsAreReloadedOnlyAfterARecheck) {
  const std::string path = mapset_ + "dig_ascii/m";
  WriteFile(path, "VERTI:\nL  2\n 0 0\n 1 1\n");
  FILE* fp = GRSOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBVecInfo info = {};
  ASSERT_EQ(GRSVectorInfo(fp, 0, 1, &info), 1);
  EXPECT_EQ(info.structureCount, 1);
  // Gives the rewritten file a chance of a later modification time than the one loaded above.
  usleep(20000);
  WriteFile(path, "VERTI:\nL  2\n 0 0\n 1 1\nL  2\n 5 5\n 6 6\n");
  ASSERT_EQ(GRSVectorInfo(fp, 0, 1, &info), 1);
  EXPECT_EQ(info.structureCount, 1);  // no recheck asked for
  // A first argument of 1 after the handle asks for the recheck; the call with 0 after it then
  // shows the new count.
  ASSERT_EQ(GRSVectorInfo(fp, 1, 1, &info), 1);
  ASSERT_EQ(GRSVectorInfo(fp, 0, 1, &info), 1);
  EXPECT_EQ(info.structureCount, 2);
  // A recheck of an unchanged file must leave the count at 2 and not add the same shapes again.
  ASSERT_EQ(GRSVectorInfo(fp, 1, 1, &info), 1);
  ASSERT_EQ(GRSVectorInfo(fp, 0, 1, &info), 1);
  EXPECT_EQ(info.structureCount, 2);
  GRSClose(fp);
}

TEST_F(GrassVector, WrittenMapsHoldTheirRecordsLabelsAndEdges) {
  for (const char* element : {"dig_ascii", "dig"}) {
    const std::string path = mapset_ + element + "/new";
    FILE* fp = GRSCreateVecFile(path.c_str());
    ASSERT_NE(fp, nullptr) << ErrText();
    GDBVecInfo info = {};
    std::strcpy(info.geosys, "UTM 32");
    // For a new map the info is filled in by hand: the handle, the segment and the units, from
    // which the zone of 32 is taken.
    info.fp = fp;
    info.segment = 1;
    double line[6] = {100, 200, 300, 400, 500, 600};
    double one[2] = {7, 8};
    double label[2] = {50, 60};
    double* pointers[3] = {line, one, label};
    // Three cases: a line with an attribute, a single point of kind L without one, and an area
    // label.
    int counts[3] = {3, 1, 1}, types[3] = {1, 2, 2}, kinds[3] = {'L', 'L', 'A'}, attributes[3] = {5, 0, 12};
    // When writing, the coordinates come from `pointers`, so no buffer is given.
    EXPECT_EQ(GRSVectorIO(&info, 1, 0, 3, counts, types, kinds, attributes, pointers, nullptr, 0), 3) << ErrText();
    EXPECT_EQ(GRSClose(fp), 0);

    const std::vector<std::string> labels = TextLines(ReadFile(mapset_ + "dig_att/new"));
    // The second shape has attribute 0 and so gets no label line.
    ASSERT_EQ(labels.size(), 2u) << element;
    // Columns 0, 2, 17 and 31 of a 49-character line.
    EXPECT_EQ(labels[0],
              "L " + std::string("  200.0000000") + "  " + "  300.0000000" + " " + "       5" + std::string(10, ' '));
    EXPECT_EQ(labels[1],
              "A " + std::string("   50.0000000") + "  " + "   60.0000000" + " " + "      12" + std::string(10, ' '));
    if (std::string(element) == "dig_ascii") {
      const std::vector<std::string> lines = TextLines(ReadFile(path));
      // The header's 14 lines, then a record line with three points and another with two. The area
      // label appears in the label file alone.
      ASSERT_EQ(lines.size(), 14u + 4 + 3);
      EXPECT_EQ(lines[0], "ORGANIZATION: ZYQ");
      EXPECT_EQ(lines[7], "ZONE:             32");
      EXPECT_EQ(lines[8], "WEST EDGE:    " + std::string(22, ' ') + "7.000000");
      EXPECT_EQ(lines[11], "NORTH EDGE:   " + std::string(20, ' ') + "600.000000");
      EXPECT_EQ(lines[13].substr(0, 6), "VERTI:");
      EXPECT_EQ(lines[14], "L  3");
      EXPECT_EQ(lines[15], "        200.00       100.00");
      EXPECT_EQ(lines[18], "L  2");
      // A line needs two ends, so the single point is written twice.
      EXPECT_EQ(lines[19], lines[20]);
    } else {
      const std::string b = ReadFile(path);
      // A 243-byte header, then for each record two integers and 16 bytes a point: 8 + 48 for
      // three points and 8 + 32 for the doubled one.
      ASSERT_EQ(b.size(), 243u + 8 + 48 + 8 + 32);
      EXPECT_EQ(std::string(b.data(), 3), "ZYQ");
      EXPECT_EQ(IntAt(b, 199), 32);
      EXPECT_EQ(DoubleAt(b, 203), 7);    // west
      EXPECT_EQ(DoubleAt(b, 211), 500);  // east
      EXPECT_EQ(DoubleAt(b, 219), 8);    // south
      EXPECT_EQ(DoubleAt(b, 227), 600);  // north
      EXPECT_EQ(IntAt(b, 243), 1);
      EXPECT_EQ(IntAt(b, 247), 3);
      EXPECT_EQ(DoubleAt(b, 251), 100);
      // A record stores all its x values before its y values, so the first y comes 3 * 8 = 24
      // bytes after the first x.
      EXPECT_EQ(DoubleAt(b, 251 + 24), 200);
      EXPECT_EQ(IntAt(b, 299), 1);
      EXPECT_EQ(IntAt(b, 303), 2);
    }
    // Read back through the driver's own loader.
    fp = GRSOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(GRSVectorInfo(fp, 0, 1, &info), 1) << ErrText();
    // The single point comes back as a line of two equal points, and the label file supplies both
    // the 5 and the area point.
    const std::vector<Shape> expected = {
        {3, 1, 'L', 5, {100, 200, 300, 400, 500, 600}}, {2, 1, 'L', 0, {7, 8, 7, 8}}, {1, 2, 'A', 12, {50, 60}}};
    EXPECT_EQ(ReadShapes(&info), expected) << element;
    GRSClose(fp);
  }
  EXPECT_EQ(GRSCreateVecFile((mapset_ + "cell/x").c_str()), nullptr);
}

TEST_F(GrassVector, BinaryMapsSkipOtherRecordsAndFailCleanlyWhenShort) {
  std::string b(243, '\0');
  std::memcpy(b.data(), "Org", 3);
  b.replace(199, 4, BigInt(0));
  // A record of type 2 is not loaded, but its point must still be stepped over for the next record
  // to be found.
  std::string records = BigInt(2) + BigInt(1) + BigDouble(1) + BigDouble(2);
  // Type 0 is an area edge: x values 1 and 3, then y values 2 and 4, which read back as (1, 2) and
  // (3, 4).
  records += BigInt(0) + BigInt(2) + BigDouble(1) + BigDouble(3) + BigDouble(2) + BigDouble(4);
  WriteFile(mapset_ + "dig/b", b + records);
  FILE* fp = GDBOpen((mapset_ + "dig/b").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBVecInfo info = {};
  ASSERT_EQ(GRSVectorInfo(fp, 0, 1, &info), 1) << ErrText();
  EXPECT_EQ(ReadShapes(&info), (std::vector<Shape>{{2, 1, 'A', 0, {1, 2, 3, 4}}}));
  GDBClose(fp);
  const std::string whole = b + records;
  // Begins one byte into the records. The first record ends at byte 267, where a cut would leave a
  // complete shorter map; steps of 3 from 244 go from 265 to 268 and miss it.
  for (size_t n = 244; n < whole.size(); n += 3) {
    WriteFile(mapset_ + "dig/b", whole.substr(0, n));
    fp = GRSOpen((mapset_ + "dig/b").c_str(), "r");
    // A short map still opens; the damage is reported when its shapes are loaded.
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(GRSVectorInfo(fp, 0, 1, &info), 0) << n;
    EXPECT_EQ(imp_errno, 355) << n;
    GRSClose(fp);
  }
  // A count past the end of the file.
  WriteFile(mapset_ + "dig/b", b + BigInt(1) + BigInt(0x7FFFFFFF));
  fp = GRSOpen((mapset_ + "dig/b").c_str(), "r");
  // At 16 bytes a point this count asks for about 34 GB, more than 32-bit arithmetic can hold, and
  // must be refused against the file's real length.
  EXPECT_EQ(GRSVectorInfo(fp, 0, 1, &info), 0);
  GRSClose(fp);
}

}  // namespace

}  // namespace grsvector_test

// Vector segments of the old form, made and checked here word by word
// from outside the driver.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_oldvector_test {

namespace {

// One structure of the stream as the tests describe it. The coordinates alternate x and y and are
// not yet multiplied by the scale.
struct Structure {
  int32_t id, group, attribute;
  std::vector<int32_t> xy;  // stored integers
};

// Lays the structures out as a stream of words: id, word count, group, attribute, then the
// coordinates. The word count includes those four leading words, so one vertex gives 4 + 2 = 6.
// The shift is added to the count of each structure to damage it: -4 turns that 6 into 2, less
// than the leading words alone need.
std::vector<int32_t> Words(const std::vector<Structure>& structures, int32_t wordCountShift = 0) {
  std::vector<int32_t> words;
  for (const Structure& s : structures) {
    words.insert(words.end(), {s.id, static_cast<int32_t>(4 + s.xy.size()) + wordCountShift, s.group, s.attribute});
    words.insert(words.end(), s.xy.begin(), s.xy.end());
  }
  // The end marker stands where the next structure would have its id and word count.
  words.insert(words.end(), {-1, -1});
  return words;
}

// Builds the 224 characters of projection, scale, structure count and bounds, in fields of 16
// characters with 96 blanks at the end. The bounds are fixed, whatever words go with them: minimum
// x -64 and maximum x 128 in stored units, which become -1.0 and 2.0 at a scale of 0.015625. The
// count is a parameter of its own, so a test can make it disagree with the stream.
std::string Area(double scale, int64_t count) {
  char area[512] = {};
  std::snprintf(area, sizeof area, "%-16s%16.9e%16lld%16d%16d%16s%16d%16d%96s", "METRE", scale,
                static_cast<long long>(count), -64, 0, "", 128, 0, "");
  return std::string(area, 224);
}

// A new old-form segment holding the words.
int MakeOld(FILE* fp, const std::string& area, const std::vector<int32_t>& words) {
  const int segment = IDBSegCreate(fp, "OLD", "", 116, 0);
  // IDBSegDep takes a buffer it may change, as it serves reading as well as writing, so it gets a
  // copy.
  std::string copy = area;
  IDBSegDep(fp, segment, copy.data(), 1);
  // Rounds up to whole blocks and fills the rest with zeros: 28 words are 112 bytes and take one
  // block of 512.
  std::vector<uint8_t> bytes((words.size() * 4 + 511) / 512 * 512, 0);
  for (size_t i = 0; i < words.size(); ++i)
    for (int j = 0; j < 4; ++j)
      bytes[i * 4 + j] = static_cast<uint8_t>(static_cast<uint32_t>(words[i]) >> (24 - 8 * j));
  IDBSegIO(fp, segment, 1, static_cast<int>(bytes.size() / 512), bytes.data(), 1);
  return segment;
}

// The data area of a segment as big-endian words.
std::vector<int32_t> StoredWords(FILE* fp, int segment, int blocks) {
  std::vector<uint8_t> bytes(static_cast<size_t>(blocks) * 512);
  IDBSegIO(fp, segment, 1, blocks, bytes.data(), 0);
  std::vector<int32_t> words(bytes.size() / 4);
  for (size_t i = 0; i < words.size(); ++i) {
    // The bytes are gathered in an unsigned word, highest first, and turned into a signed one only
    // at the end, so negative coordinates and the -1 markers come back intact.
    uint32_t w = 0;
    for (int j = 0; j < 4; ++j) w = w << 8 | bytes[i * 4 + j];
    words[i] = static_cast<int32_t>(w);
  }
  return words;
}

// Gives each test a new small file with error handling set so that failing calls return and
// imp_errno can be looked at. IMPFatal answers the earlier setting, which TearDown puts back after
// closing the file.
class ZyqdskOldVector : public ::testing::Test {
 protected:
  void SetUp() override {
    fatal_ = IMPFatal(0);
    fp_ = zyqtest::NewBandFile(dir_.file("old.zyq"), 4, 4, 1);
    ASSERT_NE(fp_, nullptr);
  }
  void TearDown() override {
    IDBClose(fp_);
    IMPFatal(fatal_);
  }
  TempDir dir_;
  FILE* fp_ = nullptr;
  int fatal_ = 0;
};

TEST_F(ZyqdskOldVector, StructuresReadScaledAndStopBeforeOneThatDoesNotFit) {
  const std::vector<Structure> structures = {
      {7, 2, 30, {64, 0, 128, 64, -64, 128}}, {8, 3, 31, {0, 0, 64, 64, 128, 128}}, {9, 4, 32, {64, 64}}};
  // The scale is 1/64, so a stored 64 reads as 1.0 and -64 as -1.0.
  const int segment = MakeOld(fp_, Area(0.015625, 3), Words(structures));
  GDBVecInfo info{};
  ASSERT_EQ(GDBVectorInfo(fp_, 0, segment, &info), 1) << imp_errstring;
  EXPECT_EQ(info.structureCount, 3);
  EXPECT_EQ(info.scale, 0.015625);
  // The bounds come from the text area and are scaled like the coordinates.
  EXPECT_EQ(info.xMin, -1.0);
  EXPECT_EQ(info.xMax, 2.0);
  // The projection keeps the padding of its field of 16 characters.
  EXPECT_STREQ(info.geosys, "METRE           ");

  int counts[3] = {}, ids[3] = {}, groups[3] = {}, attributes[3] = {};
  double* pointers[3] = {};
  double xy[20] = {};
  // The structures have 3 + 3 + 1 vertices, 14 doubles, so all of them fit in the 20 given.
  ASSERT_EQ(GDBVectorIO(&info, 0, 0, 3, counts, ids, groups, attributes, pointers, xy, 20), 3);
  EXPECT_EQ(std::vector<double>(xy, xy + 6), (std::vector<double>{1.0, 0.0, 2.0, 1.0, -1.0, 2.0}));
  EXPECT_EQ(std::vector<int>(counts, counts + 3), (std::vector<int>{3, 3, 1}));
  EXPECT_EQ(ids[2], 9);
  EXPECT_EQ(groups[1], 3);
  EXPECT_EQ(attributes[0], 30);
  // Each pointer leads into the caller's array. The second structure starts after the three
  // vertices of the first, at double 6.
  EXPECT_EQ(pointers[1], xy + 6);
  // Ten doubles hold the first structure only; the next call goes on.
  EXPECT_EQ(GDBVectorIO(&info, 0, 0, 3, counts, ids, nullptr, nullptr, nullptr, xy, 10), 1);
  // The start index counts structures from 0, so 2 is the one with id 9. It must be found although
  // the call before stopped after the first.
  EXPECT_EQ(GDBVectorIO(&info, 0, 2, 1, counts, ids, nullptr, nullptr, nullptr, xy, 10), 1);
  EXPECT_EQ(ids[0], 9);
  EXPECT_EQ(xy[0], 1.0);
}

TEST_F(ZyqdskOldVector, BadArgumentsAndDamagedStreamsAreErrors) {
  const int good = MakeOld(fp_, Area(1.0, 1), Words({{1, 0, 0, {1, 2}}}));
  // Both word counts become 6 - 4 = 2, and the stream cannot be walked from the first structure to
  // the second.
  const int shortCount = MakeOld(fp_, Area(1.0, 2), Words({{1, 0, 0, {1, 2}}, {2, 0, 0, {3, 4}}}, -4));
  // The text area claims two billion structures, but the stream holds one and then the end marker.
  const int huge = MakeOld(fp_, Area(1.0, 2000000000), Words({{1, 0, 0, {1, 2}}}));
  const int other = IDBSegCreate(fp_, "LUT", "", 2, 0);
  struct Case {
    const char* what;
    int segment, mode, error;
  } infos[] = {{"unused segment", 40, 0, 23}, {"not vectors", other, 0, 20}, {"mode", good, 2, 43}};
  for (const Case& c : infos) {
    GDBVecInfo info{};
    // The summary call answers 0 for a bad argument, whereas the reads below raise an error that
    // has to be caught with IMPTrap.
    EXPECT_EQ(IDBVectorInfo(fp_, c.mode, c.segment, &info), 0) << c.what;
    EXPECT_EQ(imp_errno, c.error) << c.what;
  }
  GDBVecInfo info{};
  ASSERT_EQ(IDBVectorInfo(fp_, 0, good, &info), 1);
  double xy[8];
  int counts[2];
  struct Read {
    const char* what;
    int mode, first, error;
  } reads[] = {{"mode", 3, 0, 43}, {"first past the end", 0, 1, 25}, {"negative first", 0, -1, 25}};
  // The good segment holds one structure, so 0 is the only valid start and both 1 and -1 are
  // refused.
  for (const Read& r : reads) {
    EXPECT_FALSE(IMPTrap([&] {
      IDBVectorIO(&info, r.mode, r.first, 1, counts, nullptr, nullptr, nullptr, nullptr, xy, 8);
    })) << r.what;
    EXPECT_EQ(imp_errno, r.error) << r.what;
  }
  // A word count below 4 is a damaged stream, not a loop.
  ASSERT_EQ(IDBVectorInfo(fp_, 0, shortCount, &info), 1);
  // Reading from index 1 makes the reader step over the first structure, and there it meets the
  // word count of 2.
  EXPECT_FALSE(IMPTrap([&] { IDBVectorIO(&info, 0, 1, 1, counts, nullptr, nullptr, nullptr, nullptr, xy, 8); }));
  EXPECT_EQ(imp_errno, 177);
  // A count the segment cannot hold leaves no negative capacity, and the
  // reader stops at the end marker.
  ASSERT_EQ(IDBVectorInfo(fp_, 0, huge, &info), 1);
  EXPECT_GE(info.vertexCount, 0);
  // Two structures are asked for and the count promises more, yet the answer is the one that is
  // really there.
  EXPECT_EQ(IDBVectorIO(&info, 0, 0, 2, counts, nullptr, nullptr, nullptr, nullptr, xy, 8), 1);
}

// The scales are powers of two: 2^-7 for UTM, 2^-22 for longitude and latitude, 2^-10 for pixels
// and 2^-6 for metres.
TEST_F(ZyqdskOldVector, NewSegmentTakesTheScaleOfItsProjectionKind) {
  struct Case {
    const char* geosys;
    double scale;
  } cases[] = {{"UTM    11 S E000", 0.0078125},
               {"LONG/LAT    E012", 2.384185791015625e-07},
               {"PIXEL", 0.0009765625},
               {"METRE", 0.015625}};
  for (const Case& c : cases) {
    const int segment = IDBSegCreate(fp_, "NEW", "", 116, 0);
    GDBVecInfo info{};
    // The projection has to be in the info before the call, since the scale of a new segment is
    // chosen from it.
    std::snprintf(info.geosys, sizeof info.geosys, "%s", c.geosys);
    ASSERT_EQ(IDBVectorInfo(fp_, 1, segment, &info), 1) << imp_errstring;
    EXPECT_EQ(info.scale, c.scale) << c.geosys;
    char area[512] = {};
    IDBSegDep(fp_, segment, area, 0);
    char scale[32];
    std::snprintf(scale, sizeof scale, "%16.9e", c.scale);
    EXPECT_EQ(std::string(area + 16, 16), scale) << c.geosys;
    // The fields from 32 on are the structure count and the two minimums, all 0 as long as nothing
    // has been written.
    EXPECT_EQ(std::string(area + 32, 48),
              std::string(15, ' ') + "0" + std::string(15, ' ') + "0" + std::string(15, ' ') + "0");
    EXPECT_EQ(std::string(area + 80, 16), std::string(16, ' '));
    EXPECT_EQ(std::string(area + 128, 96), std::string(96, ' '));
  }
}

TEST_F(ZyqdskOldVector, WrittenStructuresCrossBlocksAndReadBack) {
  const int segment = IDBSegCreate(fp_, "NEW", "", 116, 0);
  GDBVecInfo info{};
  std::snprintf(info.geosys, sizeof info.geosys, "%s", "METRE");
  ASSERT_EQ(IDBVectorInfo(fp_, 1, segment, &info), 1);
  // 70 vertices (144 words) run from data block 1 into block 2; a
  // structure without vertices is skipped.
  std::vector<double> xy;
  for (int i = 0; i < 70; ++i) xy.insert(xy.end(), {i * 0.5, -i * 0.25});
  xy.insert(xy.end(), {3.0, 4.0});
  const int counts[3] = {70, 0, 1}, ids[3] = {5, 6, 7}, groups[3] = {1, 2, 3}, attributes[3] = {10, 20, 30};
  // The answer is 3, as the structure without vertices counts as dealt with. The casts are needed
  // because the same arrays receive values when reading.
  ASSERT_EQ(IDBVectorIO(&info, 1, 0, 3, const_cast<int*>(counts), const_cast<int*>(ids), const_cast<int*>(groups),
                        const_cast<int*>(attributes), nullptr, xy.data(), static_cast<int>(xy.size())),
            3);
  const std::vector<int32_t> words = StoredWords(fp_, segment, 2);
  EXPECT_EQ(std::vector<int32_t>(words.begin(), words.begin() + 6), (std::vector<int32_t>{5, 144, 1, 10, 0, 0}));
  // Vertex 69 follows the four leading words and 69 pairs, at word 142. Its y is -17.25, stored as
  // -17.25 * 64 = -1104 = -69 * 16.
  EXPECT_EQ(words[4 + 2 * 69], 69 * 32);  // 34.5 / 2^-6
  EXPECT_EQ(words[4 + 2 * 69 + 1], -69 * 16);
  // Structure 7 follows directly at word 144, so the skipped id 6 left no words. Its coordinates
  // are 3.0 * 64 = 192 and 4.0 * 64 = 256.
  EXPECT_EQ(std::vector<int32_t>(words.begin() + 144, words.begin() + 152),
            (std::vector<int32_t>{7, 6, 3, 30, 192, 256, -1, -1}));
  char area[512] = {};
  IDBSegDep(fp_, segment, area, 0);
  char fields[81];
  std::snprintf(fields, sizeof fields, "%16d%16d%16d", 3, 0, -69 * 16);
  // The stored count is 3 and includes the skipped structure, although the stream holds two. The
  // minimums after it are in stored units.
  EXPECT_EQ(std::string(area + 32, 48), fields);
  std::snprintf(fields, sizeof fields, "%16d%16d", 69 * 32, 256);
  EXPECT_EQ(std::string(area + 96, 32), fields);

  GDBVecInfo again{};
  ASSERT_EQ(IDBVectorInfo(fp_, 0, segment, &again), 1);
  int readCounts[3] = {}, readIds[3] = {};
  std::vector<double> back(200);
  // The index counts what is in the stream, so 1 leads to id 7 and not to the skipped id 6.
  ASSERT_EQ(IDBVectorIO(&again, 0, 1, 1, readCounts, readIds, nullptr, nullptr, nullptr, back.data(), 200), 1);
  EXPECT_EQ(readIds[0], 7);
  EXPECT_EQ(back[1], 4.0);
}

}  // namespace

// ---- conversion ----

class ZyqdskOldVectorConversion : public ::testing::Test {
 protected:
  // Leaves a closed file behind, so that each test chooses the mode it opens it with. The mode
  // matters: asking for the layer of an old-form segment converts the segment only where the file
  // can be updated.
  void SetUp() override {
    TYRNInstallDataAccessHooks();
    fatal_ = IMPFatal(0);
    path_ = dir_.file("old.zyq");
    IDBClose(zyqtest::NewBandFile(path_, 4, 4, 1));
  }
  void TearDown() override { IMPFatal(fatal_); }
  // Stores an old-form segment in the closed file and answers its number. With dataBlocks set, a
  // zero block is also written at that position, so the data area reaches at least that far.
  int Make(const std::string& area, const std::vector<int32_t>& words, int dataBlocks = 0) {
    // Closing a file with the rendering library's services asks for its
    // layers, which would convert the segment before the test opens it.
    struct WithoutFileServices {
      // The hooks are saved before the constructor body clears them, and the destructor puts them
      // back. It runs when Make returns, after IDBClose, so the close still happens without the
      // services.
      GDBFileServiceHooks saved = GDBGetFileServiceHooks();
      WithoutFileServices() {
        const GDBFileServiceHooks none{};
        GDBSetFileServiceHooks(&none);
      }
      ~WithoutFileServices() { GDBSetFileServiceHooks(&saved); }
    } without;
    FILE* fp = IDBOpen(path_.c_str(), "r+");
    const int segment = MakeOld(fp, area, words);
    if (dataBlocks > 0) {
      std::vector<uint8_t> zero(512, 0);
      IDBSegIO(fp, segment, dataBlocks, 1, zero.data(), 1);
    }
    IDBClose(fp);
    return segment;
  }
  TempDir dir_;
  std::string path_;
  int fatal_ = 0;
};

TEST_F(ZyqdskOldVectorConversion, LayerOfAFileOpenedForUpdateIsConverted) {
  const int segment =
      Make(Area(0.015625, 3),
           Words({{7, 2, 30, {64, 0, 128, 64, -64, 128}}, {8, 3, 31, {0, 0}}, {9, 4, 32, {64, 64, 0, 0}}}));
  FILE* fp = IDBOpen(path_.c_str(), "r+");
  GDBLayer_t* layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  // Asking for the layer was enough to convert the segment, with no separate call.
  EXPECT_EQ(IDBNewVectorType(layer), 1);
  IDBClose(fp);
  // The file is reopened inside the argument, and the code below goes on with this handle. It
  // shows that the new form reached the disk and does not live only in the first layer.
  EXPECT_EQ(idbvIsNewForm(fp = IDBOpen(path_.c_str(), "r"), segment), 1);
  layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  ASSERT_EQ(layer->nFields, 2);
  EXPECT_STREQ(layer->pasFieldDefn[0].pszName, "Attribute");
  EXPECT_STREQ(layer->pasFieldDefn[1].pszName, "Group");
  struct Shape {
    int id, vertices;
    double lastX;
    int attribute, group;
  } shapes[] = {{0, 3, -1.0, 30, 2}, {1, 1, 0.0, 31, 3}, {2, 2, 0.0, 32, 4}};
  // The shapes are numbered from 0 in stream order, so the old ids 7, 8 and 9 are gone. Attribute
  // and group have become the two record fields, in that order.
  for (const Shape& want : shapes) {
    GDBShape* got = IDBGetShape(layer, want.id);
    ASSERT_NE(got, nullptr) << want.id;
    ASSERT_EQ(got->nVertices, want.vertices) << want.id;
    EXPECT_EQ(got->pasVertices[want.vertices - 1].x, want.lastX);
    EXPECT_EQ(got->pasVertices[0].z, 0.0);
    EXPECT_EQ(got->pasRecord[0].i, want.attribute);
    EXPECT_EQ(got->pasRecord[1].i, want.group);
  }
  EXPECT_EQ(IDBGetNextShapeId(layer, 2), -1);
  IDBClose(fp);
}

TEST_F(ZyqdskOldVectorConversion, SeventeenDataBlocksBecomeAHeaderAndOneVertexBlock) {
  // The stream is just the end marker, so the conversion has no structures to carry over and only
  // the layout of the blocks is looked at.
  const int segment = Make(Area(1.0, 0), {-1, -1}, 17);
  FILE* fp = IDBOpen(path_.c_str(), "r+");
  GDBLayer_t* layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  const auto* v = static_cast<const IDBVecLayer*>(layer->pDriverData);
  EXPECT_EQ(v->headerBlocks, 1);
  EXPECT_EQ(v->vertexBlocks, std::vector<int32_t>{1});
  // Without shapes there are no records, so no block is given to them.
  EXPECT_TRUE(v->recordBlocks.empty());
  int size = 0;
  IDBSegInfoIO(fp, segment, 0, nullptr, nullptr, nullptr, nullptr, &size);
  // The size includes the two header blocks of the segment, which leaves 32 data blocks.
  EXPECT_EQ(size, 2 + 32);
  IDBClose(fp);
}

// What the old-form layer must give for the three structures of
// ThreeStructures(): ids 0, 1, 2 with the attribute and group numbers.
struct OldShape {
  int id, vertices;
  double lastX;
  int attribute, group;
};
const OldShape kThreeShapes[] = {{0, 3, -1.0, 30, 2}, {1, 1, 0.0, 31, 3}, {2, 2, 0.0, 32, 4}};

std::vector<int32_t> ThreeStructures() {
  return Words({{7, 2, 30, {64, 0, 128, 64, -64, 128}}, {8, 3, 31, {0, 0}}, {9, 4, 32, {64, 64, 0, 0}}});
}

// The layer reads the shapes of kThreeShapes through the old reader and
// takes no change: the segment stays in the old form.
void ExpectOldFormLayer(GDBLayer_t* layer) {
  EXPECT_EQ(IDBNewVectorType(layer), 0);
  ASSERT_EQ(layer->nFields, 2);
  EXPECT_STREQ(layer->pasFieldDefn[0].pszName, "Attribute");
  EXPECT_STREQ(layer->pasFieldDefn[1].pszName, "Group");
  // Starting from -1 asks for the first shape. The loop then feeds each answer into the next call.
  int id = -1;
  for (const OldShape& want : kThreeShapes) {
    EXPECT_EQ(id = IDBGetNextShapeId(layer, id), want.id);
    GDBShape* got = IDBGetShape(layer, want.id);
    ASSERT_NE(got, nullptr) << want.id;
    ASSERT_EQ(got->nVertices, want.vertices) << want.id;
    EXPECT_EQ(got->pasVertices[want.vertices - 1].x, want.lastX) << want.id;
    EXPECT_EQ(got->pasVertices[0].z, 0.0);
    EXPECT_EQ(got->pasRecord[0].i, want.attribute) << want.id;
    EXPECT_EQ(got->pasRecord[1].i, want.group) << want.id;
    // Starts at a value no shape can have, so a call that leaves the count alone is noticed.
    int count = -1;
    ASSERT_NE(IDBGetVertices(layer, want.id, &count), nullptr);
    EXPECT_EQ(count, want.vertices);
    const GDBField* record = IDBGetRecord(layer, want.id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[1].i, want.group);
  }
  EXPECT_EQ(IDBGetNextShapeId(layer, 2), -1);
  EXPECT_EQ(IDBGetShape(layer, 3), nullptr);
  ProjInfo_t projection{};
  IDBGetProjectionInfo(layer, &projection);
  EXPECT_EQ(std::string(projection.geosys, 5), "METRE");

  const GDBVertex point{1, 1, 0};
  const GDBField record[2] = {};
  struct Change {
    const char* what;
    // The changes are all tried while the table below is filled in, before the first result is
    // compared. A refused creation answers -1, as 0 would be a valid shape id, and the others
    // answer 0.
    int result, refused;
  } changes[] = {{"create", IDBCreateShape(layer, -1), -1},
                 {"delete", IDBDeleteShape(layer, 0), 0},
                 {"vertices", IDBSetVertices(layer, 0, 1, &point), 0},
                 {"record", IDBSetRecord(layer, 0, record), 0},
                 {"field", IDBAddField(layer, "NEW", GDB_FIELD_INTEGER), 0},
                 {"clear", IDBClearLayer(layer), 0},
                 {"projection", IDBSetProjectionInfo(layer, &projection), 0}};
  for (const Change& c : changes) EXPECT_EQ(c.result, c.refused) << c.what;
  EXPECT_EQ(IDBNewVectorType(layer), 0);
  // Shape 0 was the target of the deletion and of a replacement with one vertex, so its three
  // vertices show that neither took effect.
  EXPECT_EQ(IDBGetShape(layer, 0)->nVertices, 3);
}

TEST_F(ZyqdskOldVectorConversion, ReadOnlyFileServesTheOldFormAsALayer) {
  const int segment = Make(Area(0.015625, 3), ThreeStructures());
  // The whole file is kept for the comparison at the end, as serving the layer must not write a
  // byte.
  const std::string before = zyqtest::Slurp(path_);
  FILE* fp = IDBOpen(path_.c_str(), "r");

  GDBLayer_t* layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  // A second request must give the same layer, not a second one over the same segment.
  EXPECT_EQ(IDBGetLayer(fp, segment), layer);
  ExpectOldFormLayer(layer);
  // The summary of a segment whose layer reads the old form comes from
  // the stream, not back from that layer.
  GDBVecInfo info{};
  ASSERT_EQ(GDBVectorInfo(fp, 0, segment, &info), 1) << imp_errstring;
  // With no layer in the info, the read below goes through the stream.
  EXPECT_EQ(info.layer, nullptr);
  int counts[3] = {}, groups[3] = {};
  // Room for exactly the 3 + 1 + 2 vertices, two doubles each.
  double xy[12] = {};
  EXPECT_EQ(GDBVectorIO(&info, 0, 0, 3, counts, nullptr, groups, nullptr, nullptr, xy, 12), 3);
  EXPECT_EQ(groups[2], 4);
  IDBClose(fp);
  EXPECT_EQ(zyqtest::Slurp(path_), before);
}

// Repeats the checks with the generic GDB calls, whose shape count, iteration and refusal to
// create must agree with those of the driver.
TEST_F(ZyqdskOldVectorConversion, ReadOnlyLayerThroughTheDataAccessLayer) {
  const int segment = Make(Area(0.015625, 3), ThreeStructures());
  FILE* fp = GDBOpen(path_.c_str(), "r");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  EXPECT_EQ(GDBGetNumShapes(layer), 3);
  int id = GDBGetFirst(layer);
  for (const OldShape& want : kThreeShapes) {
    ASSERT_EQ(id, want.id);
    const GDBShape* got = GDBGetShapeRef(layer, id);
    ASSERT_NE(got, nullptr) << id;
    ASSERT_EQ(got->nVertices, want.vertices) << id;
    EXPECT_EQ(got->pasVertices[want.vertices - 1].x, want.lastX) << id;
    EXPECT_EQ(got->pasRecord[0].i, want.attribute) << id;
    id = GDBGetNext(layer, id);
  }
  EXPECT_EQ(id, -1);
  EXPECT_EQ(GDBCreateShape(layer, -1), -1);
  GDBClose(fp);
}

TEST_F(ZyqdskOldVectorConversion, ReadOnlyLayerReadsAStructureLongerThanOneReadWindow) {
  Structure coast{5, 1, 2, {}};
  // 40000 vertices make 80004 words, or 320016 bytes, for one structure. The y values differ from
  // vertex to vertex, so a piece read from the wrong place shows up in the last one.
  for (int i = 0; i < 40000; ++i) coast.xy.insert(coast.xy.end(), {i, -i});
  const int segment = Make(Area(1.0, 2), Words({coast, {6, 1, 3, {7, 8}}}));
  FILE* fp = IDBOpen(path_.c_str(), "r");
  GDBLayer_t* layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  const GDBShape* shape = IDBGetShape(layer, 0);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nVertices, 40000);
  EXPECT_EQ(shape->pasVertices[39999].y, -39999.0);
  // The short structure lies behind the long one, so finding it depends on stepping over the whole
  // length correctly.
  shape = IDBGetShape(layer, 1);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->pasVertices[0].x, 7.0);
  IDBClose(fp);
}

TEST_F(ZyqdskOldVectorConversion, DamagedStreamLeavesTheOldFormWithAWarning) {
  // The second structure's word count is below 4: the stream is damaged.
  const int segment = Make(Area(1.0, 2), Words({{1, 0, 0, {1, 2}}, {2, 0, 0, {3, 4}}}, -4));
  // The data area is kept to prove later that the failed conversion changed nothing in it.
  const std::string before = zyqtest::File(path_).dataArea(segment);
  FILE* fp = IDBOpen(path_.c_str(), "r+");
  GDBLayer_t* layer = nullptr;
  {
    Warnings w;
    layer = IDBGetLayer(fp, segment);
    // The damage is reported once, as a warning and not as an error.
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_NE(w.seen[0].find("Segment " + std::to_string(segment) + " is corrupted"), std::string::npos) << w.seen[0];
  }
  // A layer is still returned, but it reads the old form and refuses changes although the file is
  // open for update.
  ASSERT_NE(layer, nullptr) << imp_errstring;
  EXPECT_EQ(IDBNewVectorType(layer), 0);
  EXPECT_EQ(IDBCreateShape(layer, -1), -1);
  IDBClose(fp);
  EXPECT_EQ(zyqtest::File(path_).dataArea(segment), before);
  fp = IDBOpen(path_.c_str(), "r");
  GDBVecInfo info{};
  ASSERT_EQ(IDBVectorInfo(fp, 0, segment, &info), 1);
  // The count comes from the text area, so the summary still works on a stream that cannot be
  // walked.
  EXPECT_EQ(info.structureCount, 2);
  IDBClose(fp);
}

TEST_F(ZyqdskOldVectorConversion, ConversionThatCannotGrowTheFileKeepsReadingTheOldForm) {
  const int segment = Make(Area(0.015625, 3), ThreeStructures());
  const std::string before = zyqtest::Slurp(path_);
  // Only the data area is compared at the end, as the file is open for update and other parts of
  // it may change.
  const std::string area = zyqtest::File(path_).dataArea(segment);
  FILE* fp = IDBOpen(path_.c_str(), "r+");
  GDBLayer_t* layer = nullptr;
  // Laying vector blocks over the data area lengthens the segment, which
  // a full disk refuses.
  zyqtest::WithFileSizeLimit(before.size(), [&] {
    Warnings w;
    layer = IDBGetLayer(fp, segment);
    EXPECT_EQ(w.seen.size(), 1u);
  });
  ASSERT_NE(layer, nullptr) << imp_errstring;
  // Once the limit is lifted the layer must still behave like that of a read-only file, with the
  // same shapes and no changes taken.
  ExpectOldFormLayer(layer);
  IDBClose(fp);
  EXPECT_EQ(zyqtest::File(path_).dataArea(segment), area);
  fp = IDBOpen(path_.c_str(), "r");
  layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  // Read-only mode rules out another try at converting, so the last structure is read from the old
  // stream as it was left on disk.
  EXPECT_EQ(IDBGetShape(layer, 2)->pasRecord[0].i, 32);
  IDBClose(fp);
}

}  // namespace zyqdsk_oldvector_test

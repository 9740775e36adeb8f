// Vector layers in ZYQDSK files: the block-mapped segment checked from its
// raw big-endian bytes, round trips through the generic layer API, shape
// ids, record layouts, field changes and damaged segments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topocheck.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/omxinit.h"
#include "base/render/objects/tyrnfile.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_vector_test {

namespace {

// ---- an independent reader of the vector segment ----

struct VecSegment {
  std::string d;  // the data area
  // Block list of each space, filled by Parse. Slot 0 stays empty, because space 0 is the data
  // area read straight through; slot 1 maps the vertex space and slot 2 the record space.
  std::vector<int32_t> lists[3];

  explicit VecSegment(const std::string& area) : d(area) {}

  // Turns an offset within a space into a position in d. The high bits pick an 8,192-byte block
  // through the space's list, the low 13 bits stay. With lists[1] = {3, 5}, offset 8200 gives k =
  // 1, block 5 and position 5 * 8192 + 8 = 40968.
  size_t At(int space, int64_t p) const {
    const int64_t k = p >> 13;
    // The list index is not range-checked, so p must lie within the blocks that the index names
    // for this space.
    const int64_t block = space == 0 ? k : lists[space][static_cast<size_t>(k)];
    return static_cast<size_t>(block * 8192 + (p & 8191));
  }
  // Maps every byte on its own, so a value may straddle two blocks that are not neighbours in the
  // file. A position past the data area throws from at() instead of reading stray memory.
  uint8_t Byte(int space, int64_t& p) const { return static_cast<uint8_t>(d.at(At(space, p++))); }
  // Most significant byte first, whatever the host's byte order: the bytes 0, 0, 0, 0x15 give 21.
  // The offset is left behind the number, so calls can be chained.
  int32_t Int(int space, int64_t& p) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte(space, p);
    return static_cast<int32_t>(v);
  }
  // Gathers the bit pattern as an integer first and copies it over, which keeps every bit of the
  // stored double; the tests can then compare values exactly.
  double Double(int space, int64_t& p) const {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | Byte(space, p);
    double x;
    std::memcpy(&x, &v, 8);
    return x;
  }
  // Leaves the offset behind the terminating NUL, where the next item starts. An empty string
  // still takes one byte.
  std::string String(int space, int64_t& p) const {
    std::string s;
    for (char c; (c = static_cast<char>(Byte(space, p))) != 0;) s += c;
    return s;
  }

  // What the header says.
  int32_t version = 0, h = 0, projection = 0, styles = 0, fields = 0, index = 0;
  // One field definition as stored. The default value is skipped by Parse and not kept.
  struct Field {
    std::string name, description, format;
    int32_t type;
  };
  std::vector<Field> defs;
  int32_t vertexFree = 0, recordFree = 0;
  // One shape of the index: its id and its offsets in the vertex and record spaces, which go
  // through At with space 1 and 2.
  struct Entry {
    int32_t id, vertex, record;
  };
  std::vector<Entry> entries;

  // Walks the header in space 0, filling the members above. It must run before anything reads
  // space 1 or 2, since the block lists come from here. The projection and style sections are only
  // located, not read; tests that care read them from their offsets.
  void Parse() {
    int64_t p = 24;
    version = Int(0, p);
    // Version 1 has 40 reserved bytes after the version word, so its section table starts at 24 +
    // 4 + 40 = 68. In version 0 the table follows at once, at 28.
    if (version == 1) p += 40;
    h = Int(0, p);
    projection = Int(0, p);
    styles = Int(0, p);
    fields = Int(0, p);
    index = Int(0, p);
    p = fields;
    const int32_t n = Int(0, p);
    for (int i = 0; i < n; ++i) {
      Field f;
      f.name = String(0, p);
      f.description = String(0, p);
      f.type = Int(0, p);
      f.format = String(0, p);
      // Steps over the default value, whose size depends on the type: four bytes for float and
      // integer, eight for double, a NUL-ended string, or a count with that many integers. A wrong
      // step here would misplace every later definition.
      if (f.type == 1 || f.type == 4) p += 4;
      if (f.type == 2) p += 8;
      if (f.type == 3) String(0, p);
      // Int moves p past the count before the product is added, so a list of 3 values advances p
      // by 4 + 12 = 16 bytes in all.
      if (f.type == 5) p += 4 * static_cast<int64_t>(Int(0, p));
      defs.push_back(f);
    }
    p = index;
    // The index holds the same structure twice, vertex space first: a block count, one further
    // number, then the block numbers. The shape entries come after both.
    for (int space : {1, 2}) {
      const int32_t count = Int(0, p);
      (space == 1 ? vertexFree : recordFree) = Int(0, p);
      lists[space].clear();
      for (int i = 0; i < count; ++i) lists[space].push_back(Int(0, p));
    }
    const int32_t n2 = Int(0, p);
    for (int i = 0; i < n2; ++i) {
      Entry e;
      e.id = Int(0, p);
      e.vertex = Int(0, p);
      e.record = Int(0, p);
      entries.push_back(e);
    }
  }
  // The vertex offset points at a four-byte word that is skipped here; the vertex count follows,
  // then x, y, z for each vertex. The result is flat, so vertex i starts at element 3 * i.
  std::vector<double> Vertices(const Entry& e) const {
    int64_t p = e.vertex + 4;
    const int32_t n = Int(1, p);
    std::vector<double> out;
    for (int i = 0; i < 3 * n; ++i) out.push_back(Double(1, p));
    return out;
  }
};

// Reads the file afresh from disk, so what a test wants to see must have been synced or closed
// before this call.
VecSegment ReadSegment(const std::string& path, int segment) {
  VecSegment s(zyqtest::File(path).dataArea(segment));
  s.Parse();
  return s;
}

// The 224 bytes from offset 160 of the segment's first block. They belong to the segment's header,
// which precedes the data area that VecSegment reads.
std::string DependentArea(const std::string& path, int segment) {
  zyqtest::File f(path);
  return f.bytes.substr(f.Block(f.entry(segment).start) + 160, 224);
}

// A native file with no segments, opened through the generic layer.
FILE* OpenNew(const std::string& path) {
  // The helper's handle belongs to the driver and is closed with IDBClose. The file is then
  // reopened with GDBOpen, so callers must close the returned handle with GDBClose.
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  IDBClose(fp);
  return GDBOpen(path.c_str(), "r+");
}

// Value-initialises the field before setting the integer, so no byte of it is left undefined.
GDBField Int(int32_t i) {
  GDBField f{};
  f.i = i;
  return f;
}

// One field of each type, in type order.
void AddFiveFields(GDBLayer_t* layer) {
  // The indexes returned, 0 to 4, are the ones FillShape uses for the record, so the order of the
  // calls matters. A failed ASSERT leaves this helper but does not stop the calling test.
  GDBField d{};
  d.d = -1.5;
  ASSERT_EQ(GDBAddField(layer, "F", GDB_FIELD_FLOAT, nullptr), 0);
  ASSERT_EQ(GDBAddField(layer, "D", GDB_FIELD_DOUBLE, &d), 1);
  GDBField s{};
  s.s = const_cast<char*>("none");
  ASSERT_EQ(GDBAddField(layer, "S", GDB_FIELD_STRING, &s), 2);
  GDBField i = Int(7);
  ASSERT_EQ(GDBAddField(layer, "I", GDB_FIELD_INTEGER, &i), 3);
  ASSERT_EQ(GDBAddField(layer, "L", GDB_FIELD_COUNTED_INT, nullptr), 4);
}

// Shape k: k + 1 vertices and values made from k.
void FillShape(GDBLayer_t* layer, GDBShape* shape, int k) {
  // Callers refill one shape for k = 0, 1, 2 and so on, so what the previous round allocated is
  // released first. The shape must come from a layer whose fields were made by AddFiveFields.
  std::free(shape->pasVertices);
  shape->nVertices = k + 1;
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * static_cast<size_t>(k + 1)));
  // For k = 2 this gives (200, 0, 0.002), (201, -0.25, 0.002) and (202, -0.5, 0.002): x tells
  // shapes and vertices apart, so a swapped or shifted vertex shows.
  for (int i = 0; i <= k; ++i) shape->pasVertices[i] = {100.0 * k + i, -0.25 * i, 1e-3 * k};
  GDBField* r = shape->pasRecord;
  r[0].f = 0.5f * static_cast<float>(k);
  // Values such as 1/3 or 1/5 have no exact binary form, so a round trip through rounded text or a
  // float would be noticed.
  r[1].d = 1.0 / (k + 3);
  std::free(r[2].s);
  // k copies of one letter: "" for k = 0, "cc" for k = 2, thirty times "e" for k = 30. Records
  // therefore differ in length from shape to shape.
  r[2].s = _HString(std::string(static_cast<size_t>(k), 'a' + static_cast<char>(k % 26)).c_str());
  r[3].i = -k;
  std::free(r[4].l);
  // Element 0 of a counted list is the number of values behind it, hence k + 1 integers. For k = 2
  // the list is {2, 2, 4}; for k = 0 it is a lone zero.
  r[4].l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(k + 1)));
  r[4].l[0] = k;
  for (int i = 1; i <= k; ++i) r[4].l[i] = i * k;
  (void)layer;
}

// Rebuilds shape k with FillShape and compares it with what the layer returns under the id. Both
// shapes are the caller's own and are freed here, unlike the reference that GDBGetShapeRef hands
// out.
void ExpectShape(GDBLayer_t* layer, int id, int k) {
  GDBShape* want = GDBShapeAlloc(layer);
  FillShape(layer, want, k);
  // The vertex counts must agree before the loop below, which indexes both arrays with one
  // counter.
  GDBShape* got = GDBGetShape(layer, id);
  ASSERT_NE(got, nullptr) << id;
  ASSERT_EQ(got->nVertices, want->nVertices) << id;
  for (int i = 0; i < got->nVertices; ++i) {
    EXPECT_EQ(got->pasVertices[i].x, want->pasVertices[i].x);
    EXPECT_EQ(got->pasVertices[i].y, want->pasVertices[i].y);
    EXPECT_EQ(got->pasVertices[i].z, want->pasVertices[i].z);
  }
  // The comparison goes by field type, because strings and counted lists have to be compared by
  // content and not by pointer.
  for (int f = 0; f < GDBGetNumFields(layer); ++f)
    EXPECT_TRUE(GDBFieldValueIdentical(GDBGetFieldType(layer, f), &got->pasRecord[f], &want->pasRecord[f]))
        << "shape " << id << " field " << f;
  GDBShapeFree(layer, got);
  GDBShapeFree(layer, want);
}

// The layer of a new vector segment of the file, through the driver.
GDBLayer_t* NewLayer(FILE* fp, const char* name) {
  GDBLayer_t* layer = IDBCreateLayer(fp, name, "test layer");
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void. A failed creation is reported here and the null pointer still goes to the caller.
  EXPECT_NE(layer, nullptr) << imp_errstring;
  return layer;
}

// Layers made through the generic API live under the rendering library's
// file objects; other suites of this program may have removed the hooks
// by which a freed layer lets go of its object.
class ZyqdskVector : public ::testing::Test {
 protected:
  void SetUp() override { TYRNInstallDataAccessHooks(); }
};

// Builds three shapes through the generic layer API, then checks the file's bytes with the
// independent reader, so an error made alike in writing and reading would still show.
TEST_F(ZyqdskVector, SyncedSegmentHasTheSignatureSectionsAndArea) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = OpenNew(path);
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "ROADS", "Road lines", nullptr);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  const int segment = layer->nSegment;
  AddFiveFields(layer);
  GDBShape* shape = GDBShapeAlloc(layer);
  for (int k = 0; k < 3; ++k) {
    // An id of -1 asks for a fresh shape; in a new layer the ids count up from 0, so k serves as
    // id and as the seed for FillShape.
    ASSERT_EQ(GDBCreateShape(layer, -1), k);
    FillShape(layer, shape, k);
    GDBSetShape(layer, k, shape);
  }
  GDBShapeFree(layer, shape);
  GDBSyncLayer(layer);
  GDBClose(fp);

  const VecSegment s = ReadSegment(path, segment);
  // Six big-endian words: two of all ones, then 21, 4, 19 and 69. The version word follows at 24,
  // where Parse begins.
  const uint8_t head[24] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x15,
                            0,    0,    0,    4,    0,    0,    0,    0x13, 0, 0, 0, 0x45};
  EXPECT_EQ(s.d.substr(0, 24), std::string(reinterpret_cast<const char*>(head), 24));
  EXPECT_EQ(s.version, 1);
  // The reserved words of a version-1 header, bytes 28 to 67, are written as zeros.
  EXPECT_EQ(s.d.substr(28, 40), std::string(40, '\0'));
  EXPECT_EQ(s.h, 1);
  // The projection section follows the table directly: the table starts at 68 and its five words
  // end at 88.
  EXPECT_EQ(s.projection, 88);
  int64_t p = s.projection;
  for (double want : {0.0, 0.0, 1.0, 1.0}) EXPECT_EQ(s.Double(0, p), want);
  // The style section of a layer without styles: 0, 0.
  EXPECT_EQ(s.fields - s.styles, 8);
  p = s.styles;
  EXPECT_EQ(s.Int(0, p), 0);
  EXPECT_EQ(s.Int(0, p), 0);
  ASSERT_EQ(s.defs.size(), 5u);
  // The type codes 1 to 5 follow the order in which AddFiveFields made the fields.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.defs[static_cast<size_t>(i)].type, i + 1);
  EXPECT_EQ(s.defs[2].name, "S");
  ASSERT_EQ(s.entries.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(s.entries[static_cast<size_t>(k)].id, k);
    const std::vector<double> xyz = s.Vertices(s.entries[static_cast<size_t>(k)]);
    ASSERT_EQ(xyz.size(), static_cast<size_t>(3 * (k + 1)));
    EXPECT_EQ(xyz[0], 100.0 * k);
  }
  // Record of shape 2: capacity, then float, double, string, int, list.
  int64_t r = s.entries[2].record;
  const int32_t capacity = s.Int(2, r);
  // The capacity counts its own word: 4 for itself, 4 for the float, 8 for the double, 3 for "cc"
  // with its NUL, 4 for the integer and 12 for a list of a count and two values, 35 in all.
  EXPECT_EQ(capacity, 4 + 4 + 8 + 3 + 4 + 12);
  // Steps over the float, which the reader has no method for.
  r += 4;
  EXPECT_EQ(s.Double(2, r), 1.0 / 5);
  EXPECT_EQ(s.String(2, r), "cc");
  EXPECT_EQ(s.Int(2, r), -2);
  EXPECT_EQ(s.Int(2, r), 2);

  // The area is text in 16-character columns: numbers are right-aligned, words are left-aligned
  // and padded with blanks. The checks below pick out single columns, so a shift by one character
  // fails.
  const std::string area = DependentArea(path, segment);
  EXPECT_EQ(area.substr(16, 16), " 1.562500000e-02");
  EXPECT_EQ(area.substr(32, 48), std::string(15, ' ') + "0" + std::string(15, ' ') + "0" + std::string(15, ' ') + "0");
  EXPECT_EQ(area.substr(80, 16), std::string(16, ' '));
  EXPECT_EQ(area.substr(0, 16), "PIXEL           ");
  EXPECT_EQ(area.substr(144, 16), "PIXEL           ");
  EXPECT_EQ(area.substr(160, 2), "  ");
}

// Shape k has k + 1 vertices of 24 bytes, so 40 shapes need more than 19,000 bytes of vertices.
// That takes at least three blocks, and reading them back exercises the block list as well as
// single values.
TEST_F(ZyqdskVector, LayerReadsBackThroughTheGenericApi) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = OpenNew(path);
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "PARCELSLONGNAME", "Parcels", nullptr);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  const int segment = layer->nSegment;
  AddFiveFields(layer);
  GDBShape* shape = GDBShapeAlloc(layer);
  const int kShapes = 40;
  for (int k = 0; k < kShapes; ++k) {
    ASSERT_EQ(GDBCreateShape(layer, -1), k);
    FillShape(layer, shape, k);
    GDBSetShape(layer, k, shape);
  }
  GDBShapeFree(layer, shape);
  // Leaves a hole in the middle of the ids; the shapes behind it must keep their own ids and not
  // move down.
  ASSERT_EQ(GDBDeleteShape(layer, 5), 1);
  GDBSyncLayer(layer);
  GDBClose(fp);

  // A new read-only handle, so everything checked below has come from the file and not from the
  // layer that was filled.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  layer = GDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  // Segment names hold eight characters, so the longer name given at creation comes back cut; the
  // description does not.
  EXPECT_STREQ(layer->pszName, "PARCELSL");
  EXPECT_STREQ(layer->pszDescription, "Parcels");
  EXPECT_EQ(GDBGetNumShapes(layer), kShapes - 1);
  ASSERT_EQ(GDBGetNumFields(layer), 5);
  const char* names[] = {"F", "D", "S", "I", "L"};
  for (int f = 0; f < 5; ++f) {
    EXPECT_STREQ(GDBGetFieldName(layer, f), names[f]);
    EXPECT_EQ(GDBGetFieldType(layer, f), f + 1);
  }
  EXPECT_EQ(GDBGetFieldDefault(layer, 1)->d, -1.5);
  EXPECT_STREQ(GDBGetFieldDefault(layer, 2)->s, "none");
  EXPECT_EQ(GDBGetFieldDefault(layer, 3)->i, 7);
  for (int k = 0; k < kShapes; ++k) {
    // A deleted id gives a null reference, while its neighbours 4 and 6 are still compared under
    // their old ids.
    if (k == 5) {
      EXPECT_EQ(GDBGetShapeRef(layer, 5), nullptr);
      continue;
    }
    ExpectShape(layer, k, k);
  }
  int walked = 0;
  // The walk ends with -1 and steps over the hole, so it counts 39 shapes.
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ++walked;
  EXPECT_EQ(walked, kShapes - 1);
  GDBClose(fp);
}

TEST_F(ZyqdskVector, EmptySegmentAndVersionZeroHeaderAreRead) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  ASSERT_NE(fp, nullptr);
  // A segment of two blocks has no data area: an empty layer.
  const int empty = IDBSegCreate(fp, "EMPTY", "", 116, 0);
  GDBLayer_t* layer = IDBGetLayer(fp, empty);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  // The type is 1 for a layer in the block-mapped form; a segment in the older form gives 0, as a
  // later test shows.
  EXPECT_EQ(IDBNewVectorType(layer), 1);
  EXPECT_EQ(IDBGetNextShapeId(layer, -1), -1);
  // Shape and vertices are stored into a segment that had no header yet. The closing of the file
  // has to write all of it, since this test makes no sync call.
  ASSERT_EQ(IDBCreateShape(layer, -1), 0);
  const GDBVertex one = {1, 2, 3};
  ASSERT_EQ(IDBSetVertices(layer, 0, 1, &one), 1);

  // A version-0 header written by hand: no reserved words, the section
  // table at 28.
  const int old = IDBSegCreate(fp, "OLDHDR", "", 116, 0);
  // One whole 8,192-byte block, zeroed, so every NUL and empty string not set below is already in
  // place.
  std::vector<uint8_t> b(8192, 0);
  // Writes a big-endian word at any byte offset, aligned or not; the sections after the parameter
  // text start at odd offsets such as 81 and 85.
  auto put = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
  };
  // The same six signature words as in a version-1 segment, followed by a version of 0 at offset
  // 24.
  const int32_t sig[] = {-1, -1, 21, 4, 19, 69, 0};
  for (int i = 0; i < 7; ++i) put(4 * static_cast<size_t>(i), sig[i]);
  // Table: H, projection 48, styles 81, fields 85, index 110.
  const int32_t table[] = {1, 48, 81, 85, 110};
  for (int i = 0; i < 5; ++i) put(28 + 4 * static_cast<size_t>(i), table[i]);
  // Four doubles from 48 to 79, each put as two words, high half first. The one-byte parameter
  // text then ends the section at 81, where the styles start.
  const double transform[] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &transform[i], 8);
    put(48 + 8 * static_cast<size_t>(i), static_cast<int32_t>(bits >> 32));
    put(52 + 8 * static_cast<size_t>(i), static_cast<int32_t>(bits));
  }
  b[80] = 0;   // empty parameter text
  put(81, 0);  // a four-byte style section
  // One field: name "N" at 89, empty description at 91, integer type at
  // 92, format "%d" at 96, default 9 at 99.
  put(85, 1);
  // Bytes 90 and 91 remain zero: the first ends the name, the second is the empty description. The
  // type therefore lands at 92.
  b[89] = 'N';
  put(92, 4);
  // Three bytes, so that the NUL behind the format is copied too; the default value follows at 99.
  std::memcpy(&b[96], "%d", 3);
  put(99, 9);
  // Index at 110 (bytes 103..109 unused): no blocks, no entries.
  for (int i = 0; i < 5; ++i) put(110 + 4 * static_cast<size_t>(i), 0);
  // Sixteen blocks of 512 bytes make up the 8,192 bytes of the buffer.
  IDBSegIO(fp, old, 1, 16, b.data(), 1);
  layer = IDBGetLayer(fp, old);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  ASSERT_EQ(GDBGetNumFields(layer), 1);
  EXPECT_STREQ(GDBGetFieldName(layer, 0), "N");
  EXPECT_EQ(GDBGetFieldDefault(layer, 0)->i, 9);
  ASSERT_EQ(IDBCreateShape(layer, -1), 0);
  // The stored value is 42 despite the variable's name. It differs from the field's default of 9,
  // so a record that had been lost and replaced by the default would not pass.
  const GDBField nine = Int(42);
  ASSERT_EQ(IDBSetRecord(layer, 0, &nine), 1);
  IDBClose(fp);

  const VecSegment e = ReadSegment(path, empty);
  EXPECT_EQ(e.version, 1);
  ASSERT_EQ(e.entries.size(), 1u);
  EXPECT_EQ(e.Vertices(e.entries[0]), (std::vector<double>{1, 2, 3}));
  // The layer was read with a version-0 header and written back on close with a version-1 header,
  // its field and new record intact.
  const VecSegment o = ReadSegment(path, old);
  EXPECT_EQ(o.version, 1);
  ASSERT_EQ(o.defs.size(), 1u);
  ASSERT_EQ(o.entries.size(), 1u);
  int64_t r = o.entries[0].record + 4;
  EXPECT_EQ(o.Int(2, r), 42);
  // The style section is kept as it was stored.
  EXPECT_EQ(o.fields - o.styles, 4);
}

// A style table given to a layer is stored in its style section as style
// text, one string per line, and read back as a table; a table without
// styles is stored as none.
TEST_F(ZyqdskVector, AStyleTableIsStoredAsStyleTextAndReadBack) {
  OMXInitLayer();
  ARTInitSystem();
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = OpenNew(path);
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "ROADS", "Road lines", nullptr);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  const int segment = layer->nSegment;
  AddFiveFields(layer);
  // A new layer has no style table, which gives null and not an empty list.
  EXPECT_EQ(GDBGetRepTable(layer), nullptr);
  ARTStyleList_t* styles = ARTAllocStyleList();
  ARTSetStyleListName(styles, "SymbolRST");
  const uint32_t red = 0xFF0000;
  // The argument holds a pointer to the colour value, so red must still exist when the style is
  // inserted.
  const ARTParamArg_t color{"Color", ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&red)};
  ARTFindOrInsertStyle(styles, "Line - Solid", 1, &color);
  GDBSetRepTable(layer, styles);
  // The list is destroyed before the sync writes the section, so this works only if the layer
  // holds a copy of its own.
  ARTDestroyStyleList(styles);
  ASSERT_EQ(GDBCreateShape(layer, -1), 0);
  GDBSyncLayer(layer);
  GDBClose(fp);

  const VecSegment s = ReadSegment(path, segment);
  int64_t p = s.styles;
  EXPECT_EQ(s.Int(0, p), 0);
  EXPECT_EQ(s.Int(0, p), 62);
  // The strings run up to the start of the field section. A last string that ran past that point
  // would end the loop too, which is why p is compared with s.fields afterwards.
  std::vector<std::string> lines;
  while (p < s.fields) lines.push_back(s.String(0, p));
  EXPECT_EQ(p, s.fields) << "the section ends with its last string";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("GDBRST", 0), 0u) << lines[0];
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  ASSERT_EQ(s.defs.size(), 5u) << "the fields follow the styles";
  // The shape was given neither vertices nor record, yet it has its entry in the index.
  ASSERT_EQ(s.entries.size(), 1u);

  fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  layer = GDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr);
  const ARTStyleList_t* read = GDBGetRepTable(layer);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->name, "SymbolRST");
  EXPECT_EQ(read->styleCount, 1);
  EXPECT_EQ(ARTGetStyleType(ARTGetFirstStyle(read), 0), 2);
  // A table without styles: the words of none, and no table read.
  ARTStyleList_t* none = ARTAllocStyleList();
  GDBSetRepTable(layer, none);
  ARTDestroyStyleList(none);
  GDBSyncLayer(layer);
  GDBClose(fp);
  const VecSegment empty = ReadSegment(path, segment);
  // Back to the eight bytes of a layer without styles, so the style text stored earlier is gone
  // and the sections behind it have moved up.
  EXPECT_EQ(empty.fields - empty.styles, 8);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GDBGetRepTable(GDBGetLayer(fp, segment)), nullptr);
  GDBClose(fp);
}

TEST_F(ZyqdskVector, ShapeIdsAreNeverReused) {
  TempDir dir;
  FILE* fp = zyqtest::NewBandFile(dir.file("v.zyq"), 4, 4, 1);
  GDBLayer_t* layer = NewLayer(fp, "IDS");
  // 5 in use with three entries: the smallest free id from 3.
  ASSERT_EQ(IDBCreateShape(layer, 0), 0);
  ASSERT_EQ(IDBCreateShape(layer, 1), 1);
  ASSERT_EQ(IDBCreateShape(layer, 5), 5);
  EXPECT_EQ(IDBCreateShape(layer, 5), 3);
  // 0 is taken and there are four entries (0, 1, 3, 5), so the search starts at 4, which is free.
  EXPECT_EQ(IDBCreateShape(layer, 0), 4);
  // Five entries now: 5 is taken, so -1 gives the next free id, 6.
  EXPECT_EQ(IDBCreateShape(layer, -1), 6);
  GDBLayer_t* other = NewLayer(fp, "IDS2");
  for (int k = 0; k < 3; ++k) ASSERT_EQ(IDBCreateShape(other, -1), k);
  ASSERT_EQ(IDBDeleteShape(other, 1), 1);
  // The hole at 1 is not filled; the new shape gets the id after 2.
  EXPECT_EQ(IDBCreateShape(other, -1), 3);
  std::vector<int> ids;
  // The walk starts from -1 and ends when -1 comes back.
  for (int id = IDBGetNextShapeId(other, -1); id != -1; id = IDBGetNextShapeId(other, id)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 3}));
  // Asking for the successor of a deleted id gives -1, not the next living shape. A loop that
  // deletes as it goes must fetch the next id before deleting.
  EXPECT_EQ(IDBGetNextShapeId(other, 1), -1);
  IDBClose(fp);
}

TEST_F(ZyqdskVector, RecordsGrowInPlaceOrMoveAndFollowFieldChanges) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  GDBLayer_t* layer = NewLayer(fp, "REC");
  // Looks into the driver's own data, because the public calls do not show where vertices are
  // stored or whether a field delete is still pending.
  auto* v = static_cast<IDBVecLayer*>(layer->pDriverData);
  ASSERT_EQ(IDBCreateShape(layer, -1), 0);
  ASSERT_EQ(IDBCreateShape(layer, -1), 1);
  std::vector<GDBVertex> pts(11, GDBVertex{1, 2, 3});
  // Shape 1 is stored right after shape 0's ten vertices, which later leaves shape 0 no room to
  // grow where it is.
  ASSERT_EQ(IDBSetVertices(layer, 0, 10, pts.data()), 1);
  ASSERT_EQ(IDBSetVertices(layer, 1, 1, pts.data()), 1);
  const int32_t first = v->index[0].vertex;
  // Four vertices fit into the room made for ten, so the offset stays and only the count changes.
  ASSERT_EQ(IDBSetVertices(layer, 0, 4, pts.data()), 1);
  EXPECT_EQ(v->index[0].vertex, first);
  int n = 0;
  ASSERT_NE(IDBGetVertices(layer, 0, &n), nullptr);
  EXPECT_EQ(n, 4);
  // Eleven exceed that room, so the vertices move to a new place behind those of shape 1.
  ASSERT_EQ(IDBSetVertices(layer, 0, 11, pts.data()), 1);
  EXPECT_GT(v->index[0].vertex, v->index[1].vertex);
  ASSERT_NE(IDBGetVertices(layer, 0, &n), nullptr);
  EXPECT_EQ(n, 11);

  // Three integer fields; each shape's values are 10k + field.
  for (const char* name : {"A", "B", "C"}) ASSERT_GE(GDBAddField(layer, name, GDB_FIELD_INTEGER, nullptr), 0);
  for (int k = 0; k < 2; ++k) {
    GDBField r[3] = {Int(10 * k), Int(10 * k + 1), Int(10 * k + 2)};
    ASSERT_EQ(IDBSetRecord(layer, k, r), 1);
  }
  // A new field reads as its default in records stored before it.
  GDBField text{};
  text.s = const_cast<char*>("new");
  ASSERT_EQ(GDBAddField(layer, "T", GDB_FIELD_STRING, &text), 3);
  GDBField* r = IDBGetRecord(layer, 1);
  ASSERT_NE(r, nullptr);
  // For shape 1 the values are 10, 11 and 12, so field C reads 12. The text comes from the field's
  // default, since the stored record ends before it.
  EXPECT_EQ(r[2].i, 12);
  EXPECT_STREQ(r[3].s, "new");
  // Deleting the first field: the other values, before the records are
  // rewritten and after.
  ASSERT_EQ(GDBDeleteField(layer, "A"), 1);
  // The delete is only noted at first; records keep their stored layout until the next sync, and
  // reads must skip the deleted field meanwhile.
  EXPECT_EQ(v->deletedCount, 1);
  // The first pass reads through the pending delete, the second after the sync at the end of the
  // first has rewritten the records. The values must be the same, and the pending count goes from
  // 1 to 0.
  for (int pass = 0; pass < 2; ++pass) {
    r = IDBGetRecord(layer, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(v->deletedCount, 1 - pass);
    EXPECT_EQ(r[0].i, 11);
    EXPECT_EQ(r[1].i, 12);
    EXPECT_STREQ(r[2].s, "new");
    // A sync writes the records in the new layout first.
    IDBSyncVectorLayer(layer);
  }
  ASSERT_EQ(GDBDeleteField(layer, "B"), 1);
  IDBSyncVectorLayer(layer);
  IDBClose(fp);
  fp = IDBOpen(path.c_str(), "r");
  layer = IDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->nFields, 2);
  r = IDBGetRecord(layer, 0);
  ASSERT_NE(r, nullptr);
  // Fields C and T remain. Shape 0 was stored as 0, 1, 2, so C reads 2.
  EXPECT_EQ(r[0].i, 2);
  EXPECT_STREQ(r[1].s, "new");
  IDBClose(fp);
}

// A record written after a field delete, beside records still stored with
// the deleted field, reads back after the layer is written.
TEST_F(ZyqdskVector, RecordWrittenAfterAFieldDeleteSurvivesTheSync) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  GDBLayer_t* layer = NewLayer(fp, "REC");
  // The counted list sits between the integers, so skipping it wrongly would make B read a word of
  // the list.
  for (const char* name : {"A", "L", "B"})
    ASSERT_GE(GDBAddField(layer, name, name[0] == 'L' ? GDB_FIELD_COUNTED_INT : GDB_FIELD_INTEGER, nullptr), 0);
  // A count of 3 and its three values, 16 bytes in the stored record.
  int32_t list[4] = {3, 7, 8, 9};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(IDBCreateShape(layer, -1), k);
    GDBField r[3] = {Int(10 * k), {}, Int(10 * k + 2)};
    r[1].l = list;
    ASSERT_EQ(IDBSetRecord(layer, k, r), 1);
  }
  ASSERT_EQ(GDBDeleteField(layer, "L"), 1);
  // With L gone, B has moved from index 2 to index 1, so a record now has two fields.
  GDBField r[2] = {Int(100), Int(102)};
  // Only shape 0 is rewritten. Shape 1 still holds the three-field layout, so the sync meets both
  // layouts in one layer and must tell them apart.
  ASSERT_EQ(IDBSetRecord(layer, 0, r), 1);
  IDBSyncVectorLayer(layer);
  IDBClose(fp);
  fp = IDBOpen(path.c_str(), "r");
  layer = IDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  for (int k = 0; k < 2; ++k) {
    GDBField* got = IDBGetRecord(layer, k);
    ASSERT_NE(got, nullptr);
    // Shape 0 must show the values written after the delete, shape 1 its original 10 and 12.
    EXPECT_EQ(got[0].i, k ? 10 : 100) << k;
    EXPECT_EQ(got[1].i, k ? 12 : 102) << k;
  }
  IDBClose(fp);
}

TEST_F(ZyqdskVector, UpdateModeZeroClearsTheLayerBeforeTheNextWrite) {
  TempDir dir;
  FILE* fp = zyqtest::NewBandFile(dir.file("v.zyq"), 4, 4, 1);
  GDBLayer_t* layer = NewLayer(fp, "UPD");
  ASSERT_EQ(IDBCreateShape(layer, -1), 0);
  const GDBVertex one = {1, 2, 3};
  ASSERT_EQ(IDBSetUpdateMode(layer, 0), 1);
  // Under mode 0 the first write clears the layer. Shape 0 is gone by the time the vertices are to
  // be stored, so the call reports 0.
  EXPECT_EQ(IDBSetVertices(layer, 0, 1, &one), 0);
  EXPECT_EQ(IDBGetNextShapeId(layer, -1), -1);
  // Mode 1 again: the next creation starts from id 0.
  EXPECT_EQ(IDBCreateShape(layer, -1), 0);
  IDBClose(fp);
}

TEST_F(ZyqdskVector, GrownHeaderMovesTheBlockItNeedsAndEverythingReadsBack) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  GDBLayer_t* layer = NewLayer(fp, "GROW");
  const int segment = layer->nSegment;
  ASSERT_GE(GDBAddField(layer, "I", GDB_FIELD_INTEGER, nullptr), 0);
  for (int k = 0; k < 20; ++k) {
    ASSERT_EQ(IDBCreateShape(layer, -1), k);
    // 210 vertices in all, 5,040 bytes, so the vertex space fits into a single block.
    std::vector<GDBVertex> pts(static_cast<size_t>(k + 1), GDBVertex{double(k), 0.5, -1});
    ASSERT_EQ(IDBSetVertices(layer, k, k + 1, pts.data()), 1);
    GDBField r = Int(1000 + k);
    ASSERT_EQ(IDBSetRecord(layer, k, &r), 1);
  }
  IDBSyncVectorLayer(layer);
  {
    const VecSegment s = ReadSegment(path, segment);
    ASSERT_EQ(s.h, 1);
    // Before the growth the header takes block 0 and the vertices sit in block 1, right where a
    // longer header has to go.
    ASSERT_EQ(s.lists[1], std::vector<int32_t>{1});
  }
  // 200 fields of 60-character names and descriptions: about 25 KB of
  // header.
  for (int f = 0; f < 200; ++f) {
    std::string name = "F" + std::to_string(f) + std::string(60, 'n');
    GDBField d = Int(f);
    ASSERT_GE(GDBAddField(layer, name.c_str(), GDB_FIELD_INTEGER, &d), 0);
    // GDBAddField takes no description, so the text is put into the new definition directly, as a
    // heap string.
    layer->pasFieldDefn[layer->nFields - 1].pszDescription = _HString(std::string(60, 'd').c_str());
  }
  IDBSyncVectorLayer(layer);
  IDBClose(fp);

  const VecSegment s = ReadSegment(path, segment);
  // Each field takes at least 133 bytes of header, so 200 of them pass 26,000 bytes, more than
  // three blocks of 8,192.
  EXPECT_GE(s.h, 4);
  // No data block may lie below h, or header and shape data would overwrite each other.
  for (int space : {1, 2})
    for (int32_t b : s.lists[space]) EXPECT_GE(b, s.h) << "space " << space;
  ASSERT_EQ(s.defs.size(), 201u);
  fp = IDBOpen(path.c_str(), "r");
  layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  ASSERT_EQ(layer->nFields, 201);
  for (int k = 0; k < 20; ++k) {
    int n = 0;
    GDBVertex* pts = IDBGetVertices(layer, k, &n);
    ASSERT_EQ(n, k + 1);
    EXPECT_EQ(pts[k].x, k);
    GDBField* r = IDBGetRecord(layer, k);
    EXPECT_EQ(r[0].i, 1000 + k);
    EXPECT_EQ(r[200].i, 199);
  }
  IDBClose(fp);
}

// The value starts at 4 + 8,184 + 1 = 8,189. A double then has three bytes in the first block and
// five in the next, and the count of a list is split three bytes to one.
TEST_F(ZyqdskVector, ValuesAcrossABlockBoundaryReadBackIntact) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  // Each layer's only record starts at 0: capacity 4, a pad string of
  // 8,184 bytes and its NUL, so the value starts 3 bytes before 8,192.
  struct Case {
    int type;
  } cases[] = {{GDB_FIELD_STRING}, {GDB_FIELD_DOUBLE}, {GDB_FIELD_COUNTED_INT}};
  std::vector<int> segments;
  const std::string pad(8184, 'p');
  for (const Case& c : cases) {
    // Each type gets a layer of its own, because only the first record of a layer starts at offset
    // 0 and meets the boundary at this exact place.
    GDBLayer_t* layer = NewLayer(fp, "EDGE");
    segments.push_back(layer->nSegment);
    ASSERT_GE(GDBAddField(layer, "PAD", GDB_FIELD_STRING, nullptr), 0);
    ASSERT_GE(GDBAddField(layer, "X", c.type, nullptr), 0);
    ASSERT_EQ(IDBCreateShape(layer, -1), 0);
    GDBField r[2] = {};
    r[0].s = const_cast<char*>(pad.c_str());
    int32_t list[] = {3, -7, 8, 9};
    if (c.type == GDB_FIELD_STRING) r[1].s = const_cast<char*>("across the boundary");
    if (c.type == GDB_FIELD_DOUBLE) r[1].d = 12345.678901234;
    if (c.type == GDB_FIELD_COUNTED_INT) r[1].l = list;
    ASSERT_EQ(IDBSetRecord(layer, 0, r), 1);
    IDBSyncVectorLayer(layer);
  }
  IDBClose(fp);
  fp = IDBOpen(path.c_str(), "r");
  for (size_t i = 0; i < segments.size(); ++i) {
    GDBLayer_t* layer = IDBGetLayer(fp, segments[i]);
    ASSERT_NE(layer, nullptr);
    GDBField* r = IDBGetRecord(layer, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r[0].s), pad);
    if (cases[i].type == GDB_FIELD_STRING) {
      EXPECT_STREQ(r[1].s, "across the boundary");
    }
    if (cases[i].type == GDB_FIELD_DOUBLE) {
      EXPECT_EQ(r[1].d, 12345.678901234);
    }
    if (cases[i].type == GDB_FIELD_COUNTED_INT) {
      // The count is asserted before the values are read, since a wrong count could mean that
      // elements 1 to 3 do not exist.
      ASSERT_EQ(r[1].l[0], 3);
      EXPECT_EQ(r[1].l[1], -7);
      EXPECT_EQ(r[1].l[3], 9);
    }
  }
  IDBClose(fp);
}

TEST_F(ZyqdskVector, SyncDiscardDeleteAndASegmentThatMustMoveToGrow) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  GDBLayer_t* layer = NewLayer(fp, "KEEP");
  const int segment = layer->nSegment;
  ASSERT_EQ(IDBCreateShape(layer, -1), 0);
  const GDBVertex one = {1, 2, 3};
  ASSERT_EQ(IDBSetVertices(layer, 0, 1, &one), 1);
  // A sync returns 1 when it had something to write and 0 when the layer was unchanged, as the
  // second call shows.
  ASSERT_EQ(IDBSyncVectorLayer(layer), 1);
  EXPECT_EQ(IDBSyncVectorLayer(layer), 0);
  // Changes after the sync are dropped by the reload.
  ASSERT_EQ(IDBCreateShape(layer, -1), 1);
  ASSERT_EQ(IDBDeleteShape(layer, 0), 1);
  // The flush drops the layer's state in memory and reloads it from the file: shape 0 is back and
  // shape 1, never written, is gone.
  ASSERT_EQ(IDBFlushVectorLayer(layer), 1);
  EXPECT_EQ(IDBGetNextShapeId(layer, -1), 0);
  EXPECT_EQ(IDBGetNextShapeId(layer, 0), -1);

  // A segment after this one: growing must move the layer's segment to
  // the end of the file, which syncs the file in the middle of a write.
  const int after = IDBSegCreate(fp, "AFTER", "", 140, 0);
  ASSERT_GT(after, segment);
  // 48,000 bytes of vertices per shape, 240,000 for the five, far more than the segment can hold
  // where it lies.
  std::vector<GDBVertex> many(2000, GDBVertex{4, 5, 6});
  for (int k = 1; k <= 5; ++k) {
    // Ids start at 1, since shape 0 came back with the reload.
    ASSERT_EQ(IDBCreateShape(layer, -1), k);
    ASSERT_EQ(IDBSetVertices(layer, k, 2000, many.data()), 1);
  }
  IDBClose(fp);
  fp = IDBOpen(path.c_str(), "r+");
  layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr);
  for (int k = 1; k <= 5; ++k) {
    int n = 0;
    GDBVertex* pts = IDBGetVertices(layer, k, &n);
    ASSERT_EQ(n, 2000);
    EXPECT_EQ(pts[1999].z, 6);
  }
  // A deleted layer is not handed out, and its segment is gone.
  EXPECT_EQ(GDBDeleteLayer(fp, segment), 0);
  EXPECT_EQ(IDBGetLayer(fp, segment), nullptr);
  EXPECT_EQ(IDBSegNext(fp, 116, 0), -1);
  IDBClose(fp);
}

TEST_F(ZyqdskVector, ReGettingALayerReadsWhatAnotherHandleWroteAndKeepsItsOwnChanges) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  GDBLayer_t* layer = NewLayer(fp, "MINE");
  const int segment = layer->nSegment;
  const GDBVertex one = {1, 2, 3};
  ASSERT_EQ(IDBCreateShape(layer, -1), 0);
  ASSERT_EQ(IDBSetVertices(layer, 0, 1, &one), 1);
  // Synced first, so that the second handle finds shape 0 in the file and numbers its own shape 1.
  ASSERT_EQ(IDBSyncVectorLayer(layer), 1);
  // Another handle adds a field and a shape to the segment.
  FILE* other = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(other, nullptr);
  GDBLayer_t* theirs = IDBGetLayer(other, segment);
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(GDBAddField(theirs, "NAME", GDB_FIELD_STRING, nullptr), 0);
  ASSERT_EQ(IDBCreateShape(theirs, -1), 1);
  ASSERT_EQ(IDBSetVertices(theirs, 1, 1, &one), 1);
  // Closing writes the other handle's field and shape; the first handle still holds its older view
  // until it gets the layer again.
  IDBClose(other);

  GDBLayer_t* again = IDBReGetLayer(fp, segment);
  // The layer object is refreshed in place, so pointers that callers already hold stay valid and
  // show the new field and shape.
  EXPECT_EQ(again, layer);
  EXPECT_EQ(GDBGetNumFields(again), 1);
  EXPECT_EQ(IDBGetNextShapeId(again, 0), 1);
  // A change not yet written survives the re-read.
  ASSERT_EQ(IDBCreateShape(again, -1), 2);
  ASSERT_EQ(IDBSetVertices(again, 2, 1, &one), 1);
  IDBReGetLayer(fp, segment);
  EXPECT_EQ(IDBGetNextShapeId(again, 1), 2);
  // A segment of another kind has no layer.
  const int text = IDBSegCreate(fp, "TEXT", "", 140, 0);
  EXPECT_EQ(IDBReGetLayer(fp, text), nullptr);
  IDBClose(fp);
}

// ---- damage ----

// A synced layer with three shapes of one vertex and one counted-list
// field, for the damage cases to spoil.
int DamageFixture(const std::string& path) {
  // Uses EXPECT throughout, as the function returns the segment number. The close writes the
  // layer, so callers can alter the bytes of a closed file.
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  GDBLayer_t* layer = NewLayer(fp, "DMG");
  const int segment = layer->nSegment;
  EXPECT_GE(GDBAddField(layer, "L", GDB_FIELD_COUNTED_INT, nullptr), 0);
  // A count of 2 and the values 5 and 6; the damage tests replace the count.
  int32_t list[] = {2, 5, 6};
  GDBField r{};
  r.l = list;
  const GDBVertex one = {1, 2, 3};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(IDBCreateShape(layer, -1), k);
    EXPECT_EQ(IDBSetVertices(layer, k, 1, &one), 1);
    EXPECT_EQ(IDBSetRecord(layer, k, &r), 1);
  }
  IDBClose(fp);
  return segment;
}

// Overwrites four bytes at a data-area offset of the segment with a
// big-endian number.
void Poke(const std::string& path, int segment, int64_t at, int32_t value) {
  zyqtest::File f(path);
  std::string bytes = f.bytes;
  // The data area starts two blocks after the segment's start. The offset counts from there and is
  // physical, so offsets in the vertex or record space must be mapped to a block first.
  const size_t where = f.Block(f.entry(segment).start + 2) + static_cast<size_t>(at);
  for (int i = 0; i < 4; ++i)
    bytes[where + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (24 - 8 * i));
  // The whole file is rewritten, so no handle should have it open at this moment.
  WriteFile(path, bytes);
}

TEST_F(ZyqdskVector, DamagedIndexGivesNoLayer) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  const int segment = DamageFixture(path);
  const VecSegment s = ReadSegment(path, segment);
  const int64_t size = static_cast<int64_t>(zyqtest::File(path).bytes.size());
  // Three counts in the index, each made larger than the file could hold. With one block in each
  // list a space takes 12 bytes (count, one number, one block number), so the record count is at
  // 12 and the entry count at 24.
  struct Case {
    const char* what;
    int64_t at;
    int32_t value;
  } cases[] = {
      {"vertex blocks", s.index, static_cast<int32_t>(size / 8192 + 1)},
      {"record blocks", s.index + 12, static_cast<int32_t>(size / 8192 + 1)},
      {"entries", s.index + 24, static_cast<int32_t>(size / 12 + 1)},
  };
  const std::string good = zyqtest::File(path).bytes;
  for (const Case& c : cases) {
    // Each case starts again from the intact file, so one kind of damage does not hide another.
    WriteFile(path, good);
    Poke(path, segment, c.at, c.value);
    const std::string before = zyqtest::File(path).bytes;
    FILE* fp = IDBOpen(path.c_str(), "r");
    Warnings w;
    EXPECT_EQ(IDBGetLayer(fp, segment), nullptr) << c.what;
    ASSERT_EQ(w.seen.size(), 1u) << c.what;
    EXPECT_NE(w.seen[0].find("Segment " + std::to_string(segment) + " is corrupted."), std::string::npos);
    IDBClose(fp);
    // Refusing the layer must leave the file byte for byte as it was.
    EXPECT_EQ(zyqtest::File(path).bytes, before) << c.what;
  }
  // A field of an unknown type.
  WriteFile(path, good);
  // Past the field count, to the name of the first field. The name is skipped up to its NUL, then
  // two more bytes lead to the type.
  int64_t p = s.fields + 4;
  while (s.d[static_cast<size_t>(p)]) ++p;  // name
  p += 2;                                   // and the empty description
  // The field types in use are 1 to 5, so 9 matches none of them.
  Poke(path, segment, p, 9);
  FILE* fp = IDBOpen(path.c_str(), "r");
  EXPECT_EQ(IDBGetLayer(fp, segment), nullptr);
  EXPECT_EQ(imp_errno, 368);
  IDBClose(fp);
}

TEST_F(ZyqdskVector, DamagedShapesReadEmptyWithOneWarningPerPass) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  const int segment = DamageFixture(path);
  const VecSegment s = ReadSegment(path, segment);
  // Vertex counts of shapes 1 and 2 far too large; the list of shape 1
  // negative, that of shape 2 longer than the file.
  auto vertexAt = [&](int k) { return int64_t{s.lists[1][0]} * 8192 + s.entries[static_cast<size_t>(k)].vertex + 4; };
  auto recordAt = [&](int k) { return int64_t{s.lists[2][0]} * 8192 + s.entries[static_cast<size_t>(k)].record + 4; };
  // Both ways for a count to be out of range, for vertices and for lists: a huge number and a
  // negative one. Shape 0 is left intact to show that the damage stays with its own shape.
  Poke(path, segment, vertexAt(1), 1 << 30);
  Poke(path, segment, vertexAt(2), -4);
  Poke(path, segment, recordAt(1), -1);
  Poke(path, segment, recordAt(2), 1 << 29);
  const std::string before = zyqtest::File(path).bytes;
  FILE* fp = IDBOpen(path.c_str(), "r");
  GDBLayer_t* layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  // Shapes 1 and 2 are both damaged but one warning is expected per walk, naming shape 1. The
  // second walk starts over at shape 0 and must warn again.
  for (int pass = 0; pass < 2; ++pass) {
    Warnings w;
    for (int k = 0; k < 3; ++k) {
      // Starts at -1, so a 0 afterwards has been set by the call.
      int n = -1;
      GDBVertex* pts = IDBGetVertices(layer, k, &n);
      EXPECT_EQ(n, k == 0 ? 1 : 0);
      EXPECT_EQ(pts != nullptr, k == 0);
    }
    EXPECT_EQ(w.seen.size(), 1u) << w.seen.size();
    if (!w.seen.empty()) {
      EXPECT_NE(w.seen[0].find("vertices on shape 1"), std::string::npos) << w.seen[0];
    }
  }
  {
    Warnings w;
    for (int k = 0; k < 3; ++k) {
      GDBField* r = IDBGetRecord(layer, k);
      ASSERT_NE(r, nullptr);
      // A damaged list reads as a list with a count of 0, not as a null pointer, so code that
      // looks at element 0 keeps working.
      EXPECT_EQ(r[0].l[0], k == 0 ? 2 : 0);
    }
    ASSERT_EQ(w.seen.size(), 1u);
    // The message counts fields from 1, so index 0 is named field 1.
    EXPECT_NE(w.seen[0].find("counted int value in shape 1 field 1 (L)"), std::string::npos) << w.seen[0];
  }
  IDBClose(fp);
  EXPECT_EQ(zyqtest::File(path).bytes, before);
}

TEST_F(ZyqdskVector, OldFormSegmentOfAReadOnlyFileIsNotConverted) {
  TempDir dir;
  const std::string path = dir.file("v.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  const int segment = IDBSegCreate(fp, "OLD", "", 116, 0);
  // Bytes that do not begin with the all-ones words of the block-mapped signature, so the segment
  // is taken for the older form.
  std::vector<char> block(512, '\x01');
  IDBSegIO(fp, segment, 1, 1, block.data(), 1);
  IDBClose(fp);
  const std::string before = zyqtest::File(path).dataArea(segment);
  fp = IDBOpen(path.c_str(), "r");
  GDBLayer_t* layer = IDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  // The layer is still handed out, but its type stays 0; converting it would mean writing to a
  // file opened for reading.
  EXPECT_EQ(IDBNewVectorType(layer), 0);
  IDBClose(fp);
  EXPECT_EQ(zyqtest::File(path).dataArea(segment), before);
}

// ---- topologies ----

std::vector<GDBVertex> Square(double x, double size) {
  // A closed ring of five vertices, the last equal to the first, running clockwise with y upward.
  // The inside is thus on the right of the arc, which is why the test looks at RightAreaId.
  return {{x, 0, 0}, {x, size, 0}, {x + size, size, 0}, {x + size, 0, 0}, {x, 0, 0}};
}

// The vertex count of an area's whole polygon; 0 when it does not assemble.
int WholeVertices(GDBLayer_t* areas, int id) {
  // The shape and its list of starts are both released here. An error and a missing polygon both
  // count as 0, so a caller comparing with 5 catches either.
  int32_t* starts = nullptr;
  int error = 0;
  GDBShape* whole = GDBGetWholePolygon(areas, id, &starts, 0, &error);
  int count = whole && !error ? whole->nVertices : 0;
  std::free(starts);
  GDBShapeFree(areas, whole);
  return count;
}

// The three layers of one topology, borrowed from the open file; they must not be used after it is
// closed.
struct Topo {
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
};

Topo TopoOf(FILE* fp, int arcSegment) {
  Topo t;
  // The arc layer is enough to find the other two, so a test needs to remember one segment number
  // across a close and reopen.
  t.arcs = GDBGetLayer(fp, arcSegment);
  EXPECT_EQ(GDBGetTopoLayers(t.arcs, nullptr, &t.nodes, &t.areas), 1);
  return t;
}

TEST_F(ZyqdskVector, ATopologyIsLinkedAndEditableWhenItsFileIsOpenedAgain) {
  TempDir dir;
  const std::string path = dir.file("topo.zyq");
  FILE* fp = OpenNew(path);
  GDBLayer_t* made = GDBCreateTopoLayers(fp, "", 1, "", 1, "");
  ASSERT_NE(made, nullptr) << imp_errstring;
  // The number is kept because the layer pointer ends with the file handle.
  const int arcSegment = made->nSegment;
  ASSERT_NE(GDBAddTopoArc(made, 5, Square(0, 10).data()), -1);
  GDBClose(fp);

  // Read-only comes first, to show that the links are restored without writing; the second round
  // then edits the same file.
  for (const char* mode : {"r", "r+"}) {
    fp = GDBOpen(path.c_str(), mode);
    ASSERT_NE(fp, nullptr) << imp_errstring;
    Topo t = TopoOf(fp, arcSegment);
    ASSERT_NE(t.areas, nullptr);
    EXPECT_EQ(GDBIsTopoLayerLinked(t.arcs), GDB_TOPO_ARCS) << mode;
    EXPECT_EQ(GDBIsTopoLayerLinked(t.nodes), GDB_TOPO_NODES) << mode;
    EXPECT_EQ(GDBIsTopoLayerLinked(t.areas), GDB_TOPO_AREAS) << mode;
    EXPECT_EQ(WholeVertices(t.areas, GDBGetFirst(t.areas)), 5) << mode;
    if (std::string(mode) == "r+") {
      // This square spans x from 20 to 30, clear of the first one from 0 to 10, so it makes a
      // second area and leaves the first unchanged.
      int arc = GDBAddTopoArc(t.arcs, 5, Square(20, 10).data());
      ASSERT_NE(arc, -1) << imp_errstring;
      // An id other than -1 shows that the new arc was joined to a node and to the area on its
      // right, and not merely stored as a line.
      EXPECT_NE(GDBGetFieldValue(t.arcs, arc, GDBGetFieldIndex(t.arcs, "StartNodeId"))->i, -1);
      EXPECT_NE(GDBGetFieldValue(t.arcs, arc, GDBGetFieldIndex(t.arcs, "RightAreaId"))->i, -1);
    }
    GDBClose(fp);
  }

  // The edit reached the file whole: two areas that assemble, and a
  // topology its own check passes.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  Topo t = TopoOf(fp, arcSegment);
  ASSERT_NE(t.areas, nullptr);
  EXPECT_EQ(GDBGetNumShapes(t.areas), 2);
  for (int id = GDBGetFirst(t.areas); id != -1; id = GDBGetNext(t.areas, id))
    EXPECT_EQ(WholeVertices(t.areas, id), 5) << id;
  double tolerance = 1e-6;
  EXPECT_EQ(GDBTopoConsistencyCheck(t.arcs, 1, &tolerance, nullptr, nullptr), 1);
  GDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_vector_test

// Vector layers in ZYQDSK files: the block-mapped segment checked from its
// raw big-endian bytes, round trips through the generic layer API, shape
// ids, record layouts, field changes and damaged segments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/gdbclose.h"
#include "base/gdb/gdblayer.h"
#include "base/gdb/gdbopen.h"
#include "base/gdb/layercache.h"
#include "base/gdb/layercommit.h"
#include "base/gdb/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/render/tyrnfile.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace {

// ---- an independent reader of the vector segment ----

struct VecSegment {
  std::string d;  // the data area
  std::vector<int32_t> lists[3];

  explicit VecSegment(const std::string& area) : d(area) {}

  size_t At(int space, int64_t p) const {
    const int64_t k = p >> 13;
    const int64_t block = space == 0 ? k : lists[space][static_cast<size_t>(k)];
    return static_cast<size_t>(block * 8192 + (p & 8191));
  }
  uint8_t Byte(int space, int64_t& p) const { return static_cast<uint8_t>(d.at(At(space, p++))); }
  int32_t Int(int space, int64_t& p) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte(space, p);
    return static_cast<int32_t>(v);
  }
  double Double(int space, int64_t& p) const {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | Byte(space, p);
    double x;
    std::memcpy(&x, &v, 8);
    return x;
  }
  std::string String(int space, int64_t& p) const {
    std::string s;
    for (char c; (c = static_cast<char>(Byte(space, p))) != 0;) s += c;
    return s;
  }

  // What the header says.
  int32_t version = 0, h = 0, projection = 0, styles = 0, fields = 0, index = 0;
  struct Field {
    std::string name, description, format;
    int32_t type;
  };
  std::vector<Field> defs;
  int32_t vertexFree = 0, recordFree = 0;
  struct Entry {
    int32_t id, vertex, record;
  };
  std::vector<Entry> entries;

  void Parse() {
    int64_t p = 24;
    version = Int(0, p);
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
      if (f.type == 1 || f.type == 4) p += 4;
      if (f.type == 2) p += 8;
      if (f.type == 3) String(0, p);
      if (f.type == 5) p += 4 * static_cast<int64_t>(Int(0, p));
      defs.push_back(f);
    }
    p = index;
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
  std::vector<double> Vertices(const Entry& e) const {
    int64_t p = e.vertex + 4;
    const int32_t n = Int(1, p);
    std::vector<double> out;
    for (int i = 0; i < 3 * n; ++i) out.push_back(Double(1, p));
    return out;
  }
};

VecSegment ReadSegment(const std::string& path, int segment) {
  VecSegment s(zyqtest::File(path).dataArea(segment));
  s.Parse();
  return s;
}

std::string DependentArea(const std::string& path, int segment) {
  zyqtest::File f(path);
  return f.bytes.substr(f.Block(f.entry(segment).start) + 160, 224);
}

// Collects the warnings shown while it lives.
struct Warnings {
  static std::vector<std::string>* sink;
  std::vector<std::string> seen;
  int gui;
  Warnings() {
    sink = &seen;
    InstallIMPWarningHandler([](const char* text) { sink->push_back(text); });
    gui = SetIMPReportErrorGUI(1);
  }
  ~Warnings() {
    SetIMPReportErrorGUI(gui);
    PopIMPWarningHandler();
  }
};
std::vector<std::string>* Warnings::sink = nullptr;

// A native file with no segments, opened through the generic layer.
FILE* OpenNew(const std::string& path) {
  FILE* fp = zyqtest::NewBandFile(path, 4, 4, 1);
  IDBClose(fp);
  return GDBOpen(path.c_str(), "r+");
}

GDBField Int(int32_t i) {
  GDBField f{};
  f.i = i;
  return f;
}

// One field of each type, in type order.
void AddFiveFields(GDBLayer_t* layer) {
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
  std::free(shape->pasVertices);
  shape->nVertices = k + 1;
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * static_cast<size_t>(k + 1)));
  for (int i = 0; i <= k; ++i) shape->pasVertices[i] = {100.0 * k + i, -0.25 * i, 1e-3 * k};
  GDBField* r = shape->pasRecord;
  r[0].f = 0.5f * static_cast<float>(k);
  r[1].d = 1.0 / (k + 3);
  std::free(r[2].s);
  r[2].s = _HString(std::string(static_cast<size_t>(k), 'a' + static_cast<char>(k % 26)).c_str());
  r[3].i = -k;
  std::free(r[4].l);
  r[4].l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(k + 1)));
  r[4].l[0] = k;
  for (int i = 1; i <= k; ++i) r[4].l[i] = i * k;
  (void)layer;
}

void ExpectShape(GDBLayer_t* layer, int id, int k) {
  GDBShape* want = GDBShapeAlloc(layer);
  FillShape(layer, want, k);
  GDBShape* got = GDBGetShape(layer, id);
  ASSERT_NE(got, nullptr) << id;
  ASSERT_EQ(got->nVertices, want->nVertices) << id;
  for (int i = 0; i < got->nVertices; ++i) {
    EXPECT_EQ(got->pasVertices[i].x, want->pasVertices[i].x);
    EXPECT_EQ(got->pasVertices[i].y, want->pasVertices[i].y);
    EXPECT_EQ(got->pasVertices[i].z, want->pasVertices[i].z);
  }
  for (int f = 0; f < GDBGetNumFields(layer); ++f)
    EXPECT_TRUE(GDBFieldValueIdentical(GDBGetFieldType(layer, f), &got->pasRecord[f], &want->pasRecord[f]))
        << "shape " << id << " field " << f;
  GDBShapeFree(layer, got);
  GDBShapeFree(layer, want);
}

// The layer of a new vector segment of the file, through the driver.
GDBLayer_t* NewLayer(FILE* fp, const char* name) {
  GDBLayer_t* layer = IDBCreateLayer(fp, name, "test layer");
  EXPECT_NE(layer, nullptr) << imp_errstring;
  return layer;
}

int Entry(GDBLayer_t* layer, int id) {
  auto* v = static_cast<IDBVecLayer*>(layer->pDriverData);
  for (size_t i = 0; i < v->index.size(); ++i)
    if (v->index[i].id == id) return static_cast<int>(i);
  return -1;
}

// Layers made through the generic API live under the rendering library's
// file objects; other suites of this program may have removed the hooks
// by which a freed layer lets go of its object.
class ZyqdskVector : public ::testing::Test {
 protected:
  void SetUp() override { TYRNInstallDataAccessHooks(); }
};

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
    ASSERT_EQ(GDBCreateShape(layer, -1), k);
    FillShape(layer, shape, k);
    GDBSetShape(layer, k, shape);
  }
  GDBShapeFree(layer, shape);
  GDBSyncLayer(layer);
  GDBClose(fp);

  const VecSegment s = ReadSegment(path, segment);
  const uint8_t head[24] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x15,
                            0,    0,    0,    4,    0,    0,    0,    0x13, 0, 0, 0, 0x45};
  EXPECT_EQ(s.d.substr(0, 24), std::string(reinterpret_cast<const char*>(head), 24));
  EXPECT_EQ(s.version, 1);
  EXPECT_EQ(s.d.substr(28, 40), std::string(40, '\0'));
  EXPECT_EQ(s.h, 1);
  EXPECT_EQ(s.projection, 88);
  int64_t p = s.projection;
  for (double want : {0.0, 0.0, 1.0, 1.0}) EXPECT_EQ(s.Double(0, p), want);
  // The style section of a layer without styles: 0, 0.
  EXPECT_EQ(s.fields - s.styles, 8);
  p = s.styles;
  EXPECT_EQ(s.Int(0, p), 0);
  EXPECT_EQ(s.Int(0, p), 0);
  ASSERT_EQ(s.defs.size(), 5u);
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
  EXPECT_EQ(capacity, 4 + 4 + 8 + 3 + 4 + 12);
  r += 4;
  EXPECT_EQ(s.Double(2, r), 1.0 / 5);
  EXPECT_EQ(s.String(2, r), "cc");
  EXPECT_EQ(s.Int(2, r), -2);
  EXPECT_EQ(s.Int(2, r), 2);

  const std::string area = DependentArea(path, segment);
  EXPECT_EQ(area.substr(16, 16), " 1.562500000e-02");
  EXPECT_EQ(area.substr(32, 48), std::string(15, ' ') + "0" + std::string(15, ' ') + "0" + std::string(15, ' ') + "0");
  EXPECT_EQ(area.substr(80, 16), std::string(16, ' '));
  EXPECT_EQ(area.substr(0, 16), "PIXEL           ");
  EXPECT_EQ(area.substr(144, 16), "PIXEL           ");
  EXPECT_EQ(area.substr(160, 2), "  ");
}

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
  ASSERT_EQ(GDBDeleteShape(layer, 5), 1);
  GDBSyncLayer(layer);
  GDBClose(fp);

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  layer = GDBGetLayer(fp, segment);
  ASSERT_NE(layer, nullptr) << imp_errstring;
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
    if (k == 5) {
      EXPECT_EQ(GDBGetShapeRef(layer, 5), nullptr);
      continue;
    }
    ExpectShape(layer, k, k);
  }
  int walked = 0;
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
  EXPECT_EQ(IDBNewVectorType(layer), 1);
  EXPECT_EQ(IDBGetNextShapeId(layer, -1), -1);
  ASSERT_EQ(IDBCreateShape(layer, -1), 0);
  const GDBVertex one = {1, 2, 3};
  ASSERT_EQ(IDBSetVertices(layer, 0, 1, &one), 1);

  // A version-0 header written by hand: no reserved words, the section
  // table at 28.
  const int old = IDBSegCreate(fp, "OLDHDR", "", 116, 0);
  std::vector<uint8_t> b(8192, 0);
  auto put = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
  };
  const int32_t sig[] = {-1, -1, 21, 4, 19, 69, 0};
  for (int i = 0; i < 7; ++i) put(4 * static_cast<size_t>(i), sig[i]);
  // Table: H, projection 48, styles 81, fields 85, index 110.
  const int32_t table[] = {1, 48, 81, 85, 110};
  for (int i = 0; i < 5; ++i) put(28 + 4 * static_cast<size_t>(i), table[i]);
  const double transform[] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &transform[i], 8);
    put(48 + 8 * static_cast<size_t>(i), static_cast<int32_t>(bits >> 32));
    put(52 + 8 * static_cast<size_t>(i), static_cast<int32_t>(bits));
  }
  b[80] = 0;  // empty parameter text
  put(81, 0);  // a four-byte style section
  // One field: name "N" at 89, empty description at 91, integer type at
  // 92, format "%d" at 96, default 9 at 99.
  put(85, 1);
  b[89] = 'N';
  put(92, 4);
  std::memcpy(&b[96], "%d", 3);
  put(99, 9);
  // Index at 110 (bytes 103..109 unused): no blocks, no entries.
  for (int i = 0; i < 5; ++i) put(110 + 4 * static_cast<size_t>(i), 0);
  IDBSegIO(fp, old, 1, 16, b.data(), 1);
  layer = IDBGetLayer(fp, old);
  ASSERT_NE(layer, nullptr) << imp_errstring;
  ASSERT_EQ(GDBGetNumFields(layer), 1);
  EXPECT_STREQ(GDBGetFieldName(layer, 0), "N");
  EXPECT_EQ(GDBGetFieldDefault(layer, 0)->i, 9);
  ASSERT_EQ(IDBCreateShape(layer, -1), 0);
  const GDBField nine = Int(42);
  ASSERT_EQ(IDBSetRecord(layer, 0, &nine), 1);
  IDBClose(fp);

  const VecSegment e = ReadSegment(path, empty);
  EXPECT_EQ(e.version, 1);
  ASSERT_EQ(e.entries.size(), 1u);
  EXPECT_EQ(e.Vertices(e.entries[0]), (std::vector<double>{1, 2, 3}));
  const VecSegment o = ReadSegment(path, old);
  EXPECT_EQ(o.version, 1);
  ASSERT_EQ(o.defs.size(), 1u);
  ASSERT_EQ(o.entries.size(), 1u);
  int64_t r = o.entries[0].record + 4;
  EXPECT_EQ(o.Int(2, r), 42);
  // The style section is kept as it was stored.
  EXPECT_EQ(o.fields - o.styles, 4);
}

}  // namespace

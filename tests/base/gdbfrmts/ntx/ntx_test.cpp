// NTX files written here word by word in both byte orders: the record
// framing, layer headers and their chain, every entity kind with its
// fields and scaled coordinates, deleted and overlong entities, and the
// georeferencing of a UTM layer.
#include "base/gdbfrmts/ntx/ntx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "driverfixture.h"
#include "testsupport.h"

namespace ntx_test {

namespace {

constexpr uint32_t kEnd = 0x80000000u;

// The words of a file before its record framing.
struct Words {
  std::vector<uint32_t> w;
  size_t size() const { return w.size(); }
  void Text(size_t at, const std::string& s, size_t characters) {
    for (size_t k = 0; k < characters / 4; ++k) {
      uint32_t v = 0;
      for (size_t b = 0; b < 4; ++b) {
        const size_t i = 4 * k + b;
        v |= uint32_t{static_cast<uint8_t>(i < s.size() ? s[i] : ' ')} << (8 * b);
      }
      w[at / 4 + k] = v;
    }
  }
  void Number(size_t at, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%-24.6f", value);
    Text(at, text, 24);
  }
  // A layer header of the length, at the end.
  void Header(uint32_t length, const char* kind, double falseX = 0) {
    const size_t a = 4 * w.size();
    w.resize(w.size() + length, 0);
    w[a / 4] = length, w[a / 4 + 1] = 13, w[a / 4 + 2] = 5;
    Text(a + 24, "Road network", 80);
    Text(a + 104, kind, 4);
    Text(a + 108, "MR", 4);
    const double numbers[6] = {0.01, 1000, 0.01, 2000, 0.1, 0};
    for (int i = 0; i < 6; ++i) Number(a + 112 + 24 * static_cast<size_t>(i), numbers[i]);
    Text(a + 256, "UM", 4);
    Number(a + 260, 0.9996);
    Number(a + 284, 9);
    Number(a + 308, 0);
    Text(a + 356, "NA83", 4);
    const int32_t box[8] = {0, 0, 500, 0, 500, 800, 0, 800};
    for (int i = 0; i < 8; ++i) w[(a + 500) / 4 + static_cast<size_t>(i)] = static_cast<uint32_t>(box[i]);
    if (length > 196) Number(a + 740, falseX), Number(a + 764, 0);
  }
  // An entity: the 13-word entity header, then its data.
  void Entity(uint32_t code, uint32_t flags, const std::vector<uint32_t>& data, uint32_t user = 7) {
    const size_t e = w.size();
    w.resize(e + 13, 0);
    w[e + 1] = user;
    Text(4 * (e + 2), "FEATURE-0042", 12);
    w[e + 11] = flags, w[e + 12] = code;
    w.insert(w.end(), data.begin(), data.end());
    w[e] = static_cast<uint32_t>(w.size() - e);
  }
};

uint32_t Swap(uint32_t v) { return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24; }

// The file: records of 1024 data bytes, each between two words 1024.
std::string File(const Words& words, bool big) {
  std::vector<uint32_t> data = words.w;
  data.resize((data.size() + 255) / 256 * 256, 0);
  std::string out;
  auto put = [&](uint32_t v) {
    if (big) v = Swap(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
  };
  for (size_t r = 0; r < data.size(); r += 256) {
    put(1024);
    for (size_t k = 0; k < 256; ++k) put(data[r + k]);
    put(1024);
  }
  return out;
}

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// Two layers: a line, a deleted line, a text, a curved line and a spot
// height; then a symbol.
Words TwoLayers() {
  Words f;
  f.Header(190, "LLDG");
  f.Entity(3, 0, {4, 2, 50000, 35, 100, 200, 300, 400, kEnd});
  f.Entity(3, 0x08, {4, 2, 1, 1, 1, 1, kEnd});
  Words text;
  text.w.resize(3);
  text.Text(0, "ABCDEFGHIJKL", 12);
  f.Entity(6, 0, {6, 5, 25000, 10, 3, 12, 50, 60, 0, 0, 0, text.w[0], text.w[1], text.w[2], 0});
  // Deltas of (1, 1) twice in one word, then the end: the last point is
  // the stored one.
  f.Entity(1, 0, {10, 2, 1000, 5, 0, 0, 500, 500, 1, 1, 0x01010101u, kEnd});
  f.Entity(11, 0, {6, 3, 1000, 5, 2, 8, 10, 20, 1234});
  // The next layer starts one word after this entity's data begins.
  f.Entity(0, 0, {1});
  f.Header(190, "LLDG");
  f.Entity(8, 0, {4, 5, 100, 7, 40, 40, 0, 0, U(-3)});
  f.w.push_back(kEnd);
  return f;
}

class NTXDriver : public DriverFileTest<NTXRegister> {};

std::vector<GDBVertex> Vertices(GDBLayer_t* layer, int id) {
  int count = 0;
  GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
  return std::vector<GDBVertex>(v, v + (v ? count : 0));
}

int Int(GDBLayer_t* layer, int id, const char* field) {
  return GDBGetShapeRef(layer, id)->pasRecord[GDBGetFieldIndex(layer, field)].i;
}

TEST_F(NTXDriver, BothByteOrdersGiveTheSameLayersShapesAndFields) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    FILE* fp = GDBOpen(Write(big ? "big.ntx" : "little.ntx", File(TwoLayers(), big)).c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(NTX_FORMAT, fp2type(fp));
    EXPECT_EQ(1, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
    EXPECT_EQ(2, GDBSegNext(fp, GDB_SEG_VECTOR, 1));
    EXPECT_EQ(-1, GDBSegNext(fp, GDB_SEG_VECTOR, 2));
    GDBLayer_t* first = GDBGetLayer(fp, 1);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("Road network", first->pszDescription);
    ASSERT_EQ(12, first->nFields);
    // The deleted line is not counted: the text is entity 1.
    EXPECT_EQ(4, GDBGetNumShapes(first));
    std::vector<GDBVertex> v = Vertices(first, 0);
    ASSERT_EQ(2u, v.size());
    EXPECT_DOUBLE_EQ(1001, v[0].x);
    EXPECT_DOUBLE_EQ(2004, v[1].y);
    EXPECT_EQ(3, Int(first, 0, "CodeType"));
    EXPECT_EQ(7, Int(first, 0, "UserNumber"));
    EXPECT_EQ(50000, Int(first, 0, "MaxScale"));
    EXPECT_STREQ("FEATURE-0042", GDBGetShapeRef(first, 0)->pasRecord[GDBGetFieldIndex(first, "FeatureString")].s);
    // The text: twelve characters from three words, font, size and an
    // alignment of 2 from its value 0.
    const GDBShape* text = GDBGetShapeRef(first, 1);
    EXPECT_STREQ("ABCDEFGHIJKL", text->pasRecord[GDBGetFieldIndex(first, "TextString")].s);
    EXPECT_EQ(3, Int(first, 1, "FontNumber"));
    EXPECT_EQ(12, Int(first, 1, "FontSize"));
    EXPECT_EQ(2, Int(first, 1, "Alignment"));
    EXPECT_EQ(1, Int(first, 1, "GroupId"));
    // The curved line ends exactly at its stored last point.
    v = Vertices(first, 2);
    ASSERT_EQ(3u, v.size());
    EXPECT_DOUBLE_EQ(1000.01, v[1].x);
    EXPECT_DOUBLE_EQ(1005, v[2].x);
    EXPECT_DOUBLE_EQ(2005, v[2].y);
    // The spot height's z is scaled, and is its height.
    v = Vertices(first, 3);
    ASSERT_EQ(1u, v.size());
    EXPECT_NEAR(123.4, v[0].z, 1e-9);
    EXPECT_NEAR(123.4, GDBGetShapeRef(first, 3)->pasRecord[GDBGetFieldIndex(first, "Height")].f, 1e-4);
    GDBLayer_t* second = GDBGetLayer(fp, 2);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, GDBGetNumShapes(second));
    EXPECT_EQ(8, Int(second, 0, "CodeType"));
    GDBClose(fp);
  }
}

TEST_F(NTXDriver, AnOverlongEntityEndsTheLayerAndItsProjectionIsUTM) {
  Words f;
  f.Header(198, "NEMR", 10000000);
  f.Entity(3, 0, {4, 2, 1, 1, 0, 0, 10, 10, kEnd});
  f.Entity(8, 0, std::vector<uint32_t>(300, 0));
  f.Entity(3, 0, {4, 2, 1, 1, 0, 0, 10, 10, kEnd});
  f.w.push_back(kEnd);
  FILE* fp = GDBOpen(Write("long.ntx", File(f, false)).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, layer);
  EXPECT_EQ(1, GDBGetNumShapes(layer));
  // NEMR adds the false origins.
  std::vector<GDBVertex> v = Vertices(layer, 0);
  ASSERT_EQ(2u, v.size());
  EXPECT_DOUBLE_EQ(10001000, v[0].x);
  // Zone 32 of meridian 9, negative for a false origin of 10,000,000.
  ProjInfo_t projection;
  ASSERT_GT(GDBGetProjectionInfo(layer, &projection), 0);
  EXPECT_NE(std::string::npos, std::string(projection.geosys).find("-32")) << projection.geosys;
  EXPECT_NE(std::string::npos, std::string(projection.geosys).find("E008")) << projection.geosys;
  GDBClose(fp);

  Words plain;
  plain.Header(198, "NEMR", 0);
  plain.w.push_back(kEnd);
  fp = GDBOpen(Write("plain.ntx", File(plain, false)).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  ASSERT_GT(GDBGetProjectionInfo(GDBGetLayer(fp, 1), &projection), 0);
  EXPECT_EQ(std::string::npos, std::string(projection.geosys).find("-32")) << projection.geosys;
  EXPECT_NE(std::string::npos, std::string(projection.geosys).find("32")) << projection.geosys;
  GDBClose(fp);
  EXPECT_EQ(nullptr, GDBOpen(dir_.file("plain.ntx").c_str(), "r+"));
}

}  // namespace

}  // namespace ntx_test

// The NTF product frame with the Land-Line and contours drivers on volumes
// of the test tree's writer: probes by name, level and product text, the
// segment and shape-id walks, extents, and shapes equal to what the
// outside reader finds; damaged volumes and volumes without an end record.
#include "base/gdbfrmts/ntf/ntfproduct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/ntf/ntf.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "ntfhelpers.h"
#include "testsupport.h"

namespace ntf_test {

namespace {

// Tests the product drivers for NTF volumes, each of which shows one kind of product as layers of
// shapes with attribute records. A test makes a volume with the writer script, opens it through
// GDBOpen or the product's own open, takes layers by segment number and reads shapes by id from 0.
// The results are held against fixed values and, where ogrinfo can read the volume, against its
// features. Shapes belong to the caller and are given back through their layer before the file is
// closed. SetUp registers the Land-Line, contours and generic drivers; tests of other products
// register theirs first.
class NtfProducts : public ::testing::Test {
 protected:
  void SetUp() override {
    NTFLLRegister();
    NTFCTRegister();
    NTFRegister();
  }
  std::string Volume(const std::string& kind, const std::string& name) { return NtfVolume(dir_, kind, name); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Takes the probe function of any driver and builds fresh probe data for each call, so one
// driver's answer cannot depend on another having looked first.
int Probe(int (*test)(const GDBTestInfo*), const std::string& path) {
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  int answer = test(probe);
  GDBTestInfoDestroy(probe);
  return answer;
}

// Every shape of a layer, through the layer interface.
std::vector<GDBShape*> Shapes(GDBLayer_t* layer) {
  // The walk begins with GDBGetFirst and ends at -1. The caller owns the returned shapes and must
  // release each with GDBShapeFree and the same layer.
  std::vector<GDBShape*> out;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) out.push_back(GDBGetShape(layer, id));
  return out;
}

// The count is asserted before the loop so that no index runs past either list. A failed assertion
// leaves only this helper, and the calling test goes on.
void ExpectSameVertices(const GDBShape* shape, const std::vector<double>& xy) {
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(static_cast<size_t>(2 * shape->nVertices), xy.size());
  for (int k = 0; k < shape->nVertices; ++k) {
    EXPECT_NEAR(shape->pasVertices[k].x, xy[2 * static_cast<size_t>(k)], 1e-6) << k;
    EXPECT_NEAR(shape->pasVertices[k].y, xy[2 * static_cast<size_t>(k) + 1], 1e-6) << k;
  }
}

// A missing attribute gives -99999 rather than 0, so it cannot pass for a true zero. Text that is
// not a number still reads as 0.
int IntField(const std::map<std::string, std::string>& f, const char* name) {
  auto it = f.find(name);
  return it == f.end() ? -99999 : std::atoi(it->second.c_str());
}

}  // namespace

TEST_F(NtfProducts, ProbesWantNameLevelAndProductText) {
  struct Case {
    const char* kind;
    const char* name;
    // Expected answers of the four probes. The generic driver accepts every row, so a product
    // volume answers to two probes and the open has to prefer the product driver.
    int landLine, contours, strategi, generic;
  } cases[] = {
      {"landline", "tile.ntf", 1, 0, 0, 1},
      {"landline", "tile.NTF", 1, 0, 0, 1},
      {"landline", "tile.dat", 0, 0, 0, 1},  // neither "NTF" nor "ntf" in the name
      {"contours", "cont.ntf", 0, 1, 0, 1},
      {"strategi_contours", "cont3.ntf", 0, 0, 1, 1},  // level 3: Strategi's, not the contours driver's
      {"strategi_contours", "cont3.dat", 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Volume(c.kind, c.name);
    EXPECT_EQ(Probe(NTFLLTestOpen, path), c.landLine);
    EXPECT_EQ(Probe(NTFCTTestOpen, path), c.contours);
    // The Strategi probe is called directly; it works here without its driver being registered by
    // the fixture.
    EXPECT_EQ(Probe(NTFSTTestOpen, path), c.strategi);
    EXPECT_EQ(Probe(NTFTestOpen, path), c.generic);
  }
  // Land-Line content under a name without "ntf" is turned down by the product probe, so the open
  // falls to the generic driver.
  const std::string other = Volume("landline", "plain.dat");
  FILE* fp = GDBOpen(other.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2type(fp), NTF_FORMAT);
  GDBClose(fp);
}

TEST_F(NtfProducts, LandLineMatchesTheOutsideReader) {
  const std::string path = Volume("landline", "ll.ntf");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  // The generic probe accepts this volume too, so the type number shows that the Land-Line driver
  // won.
  EXPECT_EQ(fp2type(fp), 128);
  EXPECT_EQ(NTFLLSegNext(fp, 116, 0), 1);
  EXPECT_EQ(NTFLLSegNext(fp, 116, 2), 3);
  EXPECT_EQ(NTFLLSegNext(fp, 116, 3), -1);
  EXPECT_EQ(NTFLLSegNext(fp, 101, 0), -1);
  GDBLayer_t* points = NTFLLGetLayer(fp, 1);
  GDBLayer_t* lines = NTFLLGetLayer(fp, 2);
  GDBLayer_t* texts = NTFLLGetLayer(fp, 3);
  ASSERT_TRUE(points && lines && texts);
  // Layer names are made of the file name without its extension and the kind of shape: ll.ntf
  // gives "ll-Point".
  EXPECT_STREQ(points->pszName, "ll-Point");
  EXPECT_STREQ(lines->pszName, "ll-Line");
  EXPECT_STREQ(texts->pszDescription, "ll-Text");
  EXPECT_EQ(NTFLLGetLayer(fp, 4), nullptr);
  // Scale 2500 from (400000, 300000): a tile of 1000 metres.
  GDBVertex low{}, high{};
  // The extent is that of the whole tile, though the layer holds a single point. The contours
  // driver below measures its data instead.
  GDBGetExtents(points, &low, &high);
  EXPECT_EQ(low.x, 400000);
  EXPECT_EQ(low.y, 300000);
  EXPECT_EQ(high.x, 401000);
  EXPECT_EQ(high.y, 301000);
  // The shape-id walk.
  EXPECT_EQ(NTFLLGetNextShapeId(points, -1), 0);
  // The tile has one point, so the walk goes from -1 to 0 and then ends. Ids on either side of the
  // range give a null shape.
  EXPECT_EQ(NTFLLGetNextShapeId(points, 0), -1);
  EXPECT_EQ(NTFLLGetShape(points, 1), nullptr);
  EXPECT_EQ(NTFLLGetShape(points, -1), nullptr);

  std::vector<GDBShape*> p = Shapes(points), l = Shapes(lines), t = Shapes(texts);
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(l.size(), 1u);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(l[0]->nVertices, 12);
  // The full thirty characters must come through: 26 letters and four digits.
  EXPECT_STREQ(t[0]->pasRecord[1].s, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");

  const std::vector<OgrFeature> ogr = OgrFeatures(path);
  // The comparisons below index the tool's features as point, line and text, so any other count
  // skips them.
  if (ogr.size() != 3) GTEST_SKIP() << "ogrinfo cannot read NTF here";
  // Orientations are kept in the file's tenths of a degree.
  EXPECT_EQ(p[0]->pasRecord[0].i, IntField(ogr[0].fields, "POINT_ID"));
  // The tool gives degrees, so its value is multiplied by ten: 45 there would be 450 here.
  EXPECT_FLOAT_EQ(p[0]->pasRecord[1].f, 10 * std::atof(ogr[0].fields.at("ORIENT").c_str()));
  EXPECT_EQ(p[0]->pasRecord[2].i, IntField(ogr[0].fields, "FEAT_CODE"));
  ExpectSameVertices(p[0], ogr[0].xy);
  EXPECT_EQ(l[0]->pasRecord[0].i, IntField(ogr[1].fields, "LINE_ID"));
  EXPECT_EQ(l[0]->pasRecord[1].i, IntField(ogr[1].fields, "FEAT_CODE"));
  ExpectSameVertices(l[0], ogr[1].xy);
  EXPECT_EQ(t[0]->pasRecord[0].i, IntField(ogr[2].fields, "TEXT_CODE"));
  EXPECT_EQ(t[0]->pasRecord[1].s, ogr[2].fields.at("TEXT"));
  EXPECT_EQ(t[0]->pasRecord[2].i, IntField(ogr[2].fields, "FONT"));
  // Text heights are kept in tenths as well, hence the same factor.
  EXPECT_FLOAT_EQ(t[0]->pasRecord[3].f, 10 * std::atof(ogr[2].fields.at("TEXT_HT").c_str()));
  ExpectSameVertices(t[0], ogr[2].xy);
  // Freeing needs the layer, and the layer is reached through the open file, so this comes before
  // GDBClose.
  for (auto* s : p) GDBShapeFree(points, s);
  for (auto* s : l) GDBShapeFree(lines, s);
  for (auto* s : t) GDBShapeFree(texts, s);

  ProjInfo_t proj;
  EXPECT_GT(NTFLLGetProjectionInfo(points, &proj), 0);
  EXPECT_EQ(proj.parms[8], 0.9996012717);
  EXPECT_EQ(proj.ul_x, 400000);
  // The upper left corner is the tile's northern edge: 300000 + 1000 = 301000.
  EXPECT_EQ(proj.ul_y, 301000);
  GDBClose(fp);
}

TEST_F(NtfProducts, ContoursMatchTheOutsideReader) {
  const std::string path = Volume("contours", "cont.ntf");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 129);
  // There are two layers here, points and lines, so the walk ends after segment 2.
  EXPECT_EQ(NTFCTSegNext(fp, 116, 2), -1);
  GDBLayer_t* points = NTFCTGetLayer(fp, 1);
  GDBLayer_t* lines = NTFCTGetLayer(fp, 2);
  ASSERT_TRUE(points && lines);
  std::vector<GDBShape*> p = Shapes(points), l = Shapes(lines);
  ASSERT_EQ(p.size(), 2u);
  ASSERT_EQ(l.size(), 1u);
  // The spot height's number is its shape identifier, not columns 3-8.
  EXPECT_EQ(p[0]->pasRecord[0].i, 0);
  EXPECT_EQ(p[1]->pasRecord[0].i, 1);
  EXPECT_EQ(l[0]->nVertices, 7);
  // The extent: the origin to the largest easting and northing.
  GDBVertex low{}, high{};
  // The values come from the data: the upper corner is 9000 m east and 2030 m north of the origin,
  // not a round tile size.
  GDBGetExtents(lines, &low, &high);
  EXPECT_EQ(low.x, 300000);
  EXPECT_EQ(low.y, 200000);
  EXPECT_EQ(high.x, 309000);
  EXPECT_EQ(high.y, 202030);

  const std::vector<OgrFeature> ogr = OgrFeatures(path);
  // The tool prints the two spot heights first and the contour third, and the indexes below rely
  // on that.
  if (ogr.size() != 3) GTEST_SKIP() << "ogrinfo cannot read NTF here";
  const OgrFeature* ogrPoints[] = {&ogr[0], &ogr[1]};
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(p[static_cast<size_t>(i)]->pasRecord[1].f, std::atof(ogrPoints[i]->fields.at("HEIGHT").c_str()));
    EXPECT_EQ(p[static_cast<size_t>(i)]->pasRecord[2].i, IntField(ogrPoints[i]->fields, "FEAT_CODE"));
    ExpectSameVertices(p[static_cast<size_t>(i)], ogrPoints[i]->xy);
  }
  EXPECT_EQ(l[0]->pasRecord[0].i, IntField(ogr[2].fields, "LINE_ID"));
  EXPECT_FLOAT_EQ(l[0]->pasRecord[1].f, std::atof(ogr[2].fields.at("HEIGHT").c_str()));
  ExpectSameVertices(l[0], ogr[2].xy);
  for (auto* s : p) GDBShapeFree(points, s);
  for (auto* s : l) GDBShapeFree(lines, s);
  GDBClose(fp);
}

TEST_F(NtfProducts, EndlessDamagedAndForeignVolumes) {
  // Without a termination record every scan stops at the end of the file.
  const std::string noEnd = Volume("noend", "noend.ntf");
  FILE* fp = NTFLLOpen(noEnd.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* texts = NTFLLGetLayer(fp, 3);
  ASSERT_NE(texts, nullptr);
  // Finding the one text means scanning the whole file, so this answer shows that the scan ends
  // without its usual stop record.
  EXPECT_EQ(NTFLLGetNextShapeId(texts, -1), 0);
  // A layer of another file and a handle of another driver.
  EXPECT_EQ(NTFCTGetShape(texts, 0), nullptr);
  EXPECT_EQ(NTFCTGetLayer(fp, 1), nullptr);
  EXPECT_EQ(NTFCTSegNext(fp, 116, 0), -1);
  // The contours driver must refuse a handle that belongs to Land-Line and leave it open: the
  // NTFLLClose at the end of this part still succeeds with 0.
  EXPECT_EQ(NTFCTClose(fp), -1);
  EXPECT_EQ(IMPErrno(), 177);
  // Two refusals with different numbers: 43 for the mode on a file that is good, 176 for a file
  // that does not exist.
  EXPECT_EQ(NTFLLOpen(noEnd.c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  EXPECT_EQ(NTFLLOpen(dir_.file("missing.ntf").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 176);
  EXPECT_EQ(NTFLLClose(fp), 0);

  // Every seventh byte damaged in turn: opens and shape reads end cleanly.
  for (const char* kind : {"landline", "contours"}) {
    // The good bytes are held in memory, so the next kind may write over good.ntf.
    const std::string good = ReadFile(Volume(kind, "good.ntf"));
    for (size_t at = 0; at < good.size(); at += 7)
      for (char c : {'9', '%', '\n', '1'}) {
        std::string bytes = good;
        bytes[at] = c;
        const std::string bad = dir_.file("bad.ntf");
        WriteFile(bad, bytes);
        // The product's own open is used, so damage to the header cannot hand the volume to
        // another driver.
        FILE* d = std::string(kind) == "landline" ? NTFLLOpen(bad.c_str(), "r") : NTFCTOpen(bad.c_str(), "r");
        if (!d) continue;
        // Contours have no third layer; the null answer is passed over.
        for (int segment = 1; segment <= 3; ++segment) {
          GDBLayer_t* layer = std::string(kind) == "landline" ? NTFLLGetLayer(d, segment) : NTFCTGetLayer(d, segment);
          if (!layer) continue;
          // Ids 0 to 3 are asked for without checking how many shapes exist. Those out of range
          // give null, so GDBShapeFree has to accept null here.
          for (int id = 0; id < 4; ++id) GDBShapeFree(layer, layer->psInfo->GetShape(layer, id));
        }
        if (std::string(kind) == "landline")
          NTFLLClose(d);
        else
          NTFCTClose(d);
      }
  }
}

}  // namespace ntf_test

namespace ntf_test {

TEST_F(NtfProducts, AddressPointEntriesWidthsAndUnknownCodes) {
  // The fixture does not register this driver, and GDBOpen could not choose it without this call.
  NTFAPRegister();
  const std::string path = Volume("addresspoint", "ap.ntf");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 138);
  GDBLayer_t* layer = NTFAPGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(NTFAPSegNext(fp, 116, 1), -1);
  ASSERT_EQ(layer->nFields, 17);
  // This field is empty in the volume and shows the narrow width; the long post town below shows a
  // widened one.
  EXPECT_STREQ(layer->pasFieldDefn[2].pszFormat, "%8s");
  GDBVertex low{}, high{};
  GDBGetExtents(layer, &low, &high);
  // The header's largest offsets are in tenths of a metre: 50000 * 0.1 puts the corner at 505000
  // east, and 60000 * 0.1 puts it at 106000 north.
  EXPECT_EQ(high.x, 500000 + 50000 * 0.1);
  EXPECT_EQ(high.y, 100000 + 60000 * 0.1);

  GDBShape* first = NTFAPGetShape(layer, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pasRecord[0].i, 1);
  EXPECT_STREQ(first->pasRecord[1].s, "ABCDEFGHIJKLMNOPQR");
  EXPECT_STREQ(first->pasRecord[10].s, "LONDON");
  EXPECT_STREQ(first->pasRecord[14].s, "SW1A1AA");
  // Fields with no entry in the record hold an empty string, not null, so callers can print them
  // without a check.
  for (int field : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16}) EXPECT_STREQ(first->pasRecord[field].s, "") << field;
  // An unknown code prints the rest of its record and ends the entries.
  testing::internal::CaptureStdout();
  GDBShape* second = NTFAPGetShape(layer, 1);
  // The driver's output may still wait in the C buffer; it has to be flushed before the capture is
  // read, or the text would seem to be missing.
  std::fflush(stdout);
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_NE(second, nullptr);
  // "ZZ" is the unknown code and "XXXX" the rest of its record. The entries read before it are
  // kept, as the two fields below show.
  EXPECT_NE(printed.find("\n--bug--ZZXXXX"), std::string::npos) << printed;
  // Leading blanks of a right-aligned number are part of the value and stay in the string.
  EXPECT_STREQ(second->pasRecord[5].s, "  12");
  EXPECT_STREQ(second->pasRecord[8].s, "HIGH STREET");

  const std::vector<OgrFeature> ogr = OgrFeatures(path);
  // The comparison runs only if the tool found both addresses; otherwise the fixed values above
  // stand alone.
  if (ogr.size() == 2) {
    EXPECT_EQ(first->pasRecord[1].s, ogr[0].fields.at("OSAPR"));
    EXPECT_EQ(first->pasRecord[10].s, ogr[0].fields.at("POST_TOWN_NAME"));
    EXPECT_EQ(first->pasRecord[14].s, ogr[0].fields.at("POSTCODE"));
    ExpectSameVertices(first, ogr[0].xy);
    ExpectSameVertices(second, ogr[1].xy);
  }
  GDBShapeFree(layer, first);
  GDBShapeFree(layer, second);
  NTFAPClose(fp);

  // A thirty-character post town widens the display to 32.
  const std::string wide = Volume("addresspoint_long", "wide.ntf");
  fp = NTFAPOpen(wide.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  layer = NTFAPGetLayer(fp, 1);
  GDBShape* town = NTFAPGetShape(layer, 0);
  EXPECT_EQ(std::string(town->pasRecord[10].s).size(), 30u);
  // The width is the longest value plus two: 30 + 2 = 32.
  EXPECT_STREQ(layer->pasFieldDefn[10].pszFormat, "%32s");
  GDBShapeFree(layer, town);
  NTFAPClose(fp);
  // A tile without data does not open.
  const std::string empty = Volume("addresspoint_nodata", "empty.ntf");
  EXPECT_EQ(NTFAPOpen(empty.c_str(), "r"), nullptr);
}

}  // namespace ntf_test

namespace ntf_test {

TEST_F(NtfProducts, BoundaryLineAreasFromChains) {
  // Registered here for the same reason as the address driver: the fixture knows only Land-Line,
  // contours and the generic driver.
  NTFBLRegister();
  const std::string path = Volume("boundary", "bl.ntf");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 136);
  GDBLayer_t* lines = NTFBLGetLayer(fp, 1);
  GDBLayer_t* areas = NTFBLGetLayer(fp, 2);
  GDBLayer_t* collect = NTFBLGetLayer(fp, 3);
  ASSERT_TRUE(lines && areas && collect);
  // "ADMIN_AREA_ID" on the fourth line: the area release.
  EXPECT_STREQ(areas->pszName, "bl-Polygon");
  EXPECT_EQ(areas->nFields, 3);
  EXPECT_EQ(collect->nFields, 8);

  std::vector<GDBShape*> l = Shapes(lines);
  ASSERT_EQ(l.size(), 5u);
  const std::vector<OgrFeature> ogr = OgrFeatures(path);
  std::vector<const OgrFeature*> ogrLines;
  // The tool also lists features of other layers, so the lines are picked out by layer name while
  // their order is kept.
  for (const OgrFeature& f : ogr)
    if (f.layer.find("LINE") != std::string::npos) ogrLines.push_back(&f);
  if (ogrLines.size() == 5) {
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(l[i]->pasRecord[0].i, IntField(ogrLines[i]->fields, "LINE_ID"));
      EXPECT_EQ(l[i]->pasRecord[1].i, IntField(ogrLines[i]->fields, "FEAT_CODE"));
      EXPECT_EQ(l[i]->pasRecord[2].i, IntField(ogrLines[i]->fields, "LK"));
      ExpectSameVertices(l[i], ogrLines[i]->xy);
    }
  } else {
    // Unlike the Land-Line test this one fails when the tool gives another number of lines,
    // instead of skipping.
    ADD_FAILURE() << "ogrinfo gave " << ogrLines.size() << " lines";
  }

  // Two chains: rings of lines 1, 2, 3 reversed and of lines 4, 5, the
  // shared nodes given once, and one "RingStart" entry.
  GDBShape* outer = NTFBLGetShape(areas, 0);
  ASSERT_NE(outer, nullptr);
  // The first 8 pairs are the outer ring and the last 5 the inner one. Each ring repeats its first
  // vertex at its end, while a node shared by two lines of a ring is given once.
  const std::vector<double> want = {400000, 200000, 400250, 200000, 400500, 200000, 400750, 200000, 401000,
                                    200000, 401000, 201000, 400000, 201000, 400000, 200000, 400200, 200200,
                                    400800, 200200, 400800, 200800, 400200, 200800, 400200, 200200};
  ExpectSameVertices(outer, want);
  ASSERT_NE(outer->pasRecord[2].l, nullptr);
  // Element 0 counts the entries after it: here one, the index 8 at which the second ring starts.
  // The first ring starts at 0 and has no entry.
  EXPECT_EQ(outer->pasRecord[2].l[0], 1);
  EXPECT_EQ(outer->pasRecord[2].l[1], 8);
  EXPECT_EQ(outer->pasRecord[0].i, 77);
  EXPECT_EQ(outer->pasRecord[1].i, 123456);
  // Attributes first, one chain, both parts reversed.
  GDBShape* inner = NTFBLGetShape(areas, 1);
  ASSERT_NE(inner, nullptr);
  // The same square as the second ring above, walked the other way round: north from 200200 to
  // 200800 first.
  ExpectSameVertices(inner, {400200, 200200, 400200, 200800, 400800, 200800, 400800, 200200, 400200, 200200});
  // One ring needs no start entry, so the count is 0 and nothing after it may be read.
  EXPECT_EQ(inner->pasRecord[2].l[0], 0);
  EXPECT_EQ(inner->pasRecord[0].i, 78);
  // The volume holds two areas, so id 2 is past the end and gives null.
  EXPECT_EQ(NTFBLGetShape(areas, 2), nullptr);

  GDBShape* county = NTFBLGetShape(collect, 0);
  ASSERT_NE(county, nullptr);
  EXPECT_EQ(county->pasRecord[0].i, 1);
  EXPECT_EQ(county->pasRecord[1].i, 4242);
  EXPECT_STREQ(county->pasRecord[2].s, "OPCS01");
  EXPECT_STREQ(county->pasRecord[3].s, "SOME COUNTY");
  EXPECT_STREQ(county->pasRecord[4].s, "CTY");
  EXPECT_STREQ(county->pasRecord[5].s, "ABC");
  EXPECT_STREQ(county->pasRecord[6].s, "A SECOND NAME");
  EXPECT_STREQ(county->pasRecord[7].s, "AA");
  // A collection carries attributes only; code that walks its vertices must cope with none.
  EXPECT_EQ(county->nVertices, 0);
  for (auto* s : l) GDBShapeFree(lines, s);
  GDBShapeFree(areas, outer);
  GDBShapeFree(areas, inner);
  GDBShapeFree(collect, county);
  ProjInfo_t proj;
  EXPECT_GT(NTFBLGetProjectionInfo(lines, &proj), 0);
  // Compared exactly: this driver gives the scale as 0.9996, where Land-Line gives 0.9996012717.
  EXPECT_EQ(proj.parms[8], 0.9996);
  EXPECT_EQ(proj.pixel_x, 1);
  GDBClose(fp);
}

}  // namespace ntf_test

namespace ntf_test {

TEST_F(NtfProducts, MeridianEntriesDefaultsAndContinuations) {
  NTFMDRegister();
  const std::string path = Volume("meridian", "md.ntf");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 139);
  // The segments are numbered differently from Land-Line: lines are 1 and points 2.
  GDBLayer_t* lines = NTFMDGetLayer(fp, 1);
  GDBLayer_t* points = NTFMDGetLayer(fp, 2);
  GDBLayer_t* texts = NTFMDGetLayer(fp, 3);
  ASSERT_TRUE(lines && points && texts);
  EXPECT_STREQ(lines->pszName, "md-Line");
  EXPECT_STREQ(points->pszName, "md-Point");
  std::vector<GDBShape*> p = Shapes(points), l = Shapes(lines), t = Shapes(texts);
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(l.size(), 2u);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(p[0]->pasRecord[1].i, 5000);
  EXPECT_STREQ(p[0]->pasRecord[2].s, "ABCDEFGHIJKLM");
  EXPECT_STREQ(p[0]->pasRecord[6].s, "TOWN CENTRE");
  EXPECT_STREQ(p[0]->pasRecord[4].s, "Y");
  // GlobalId keeps its default, as the driver gives it.
  GDBShape* direct = NTFMDGetShape(points, 0);
  EXPECT_STREQ(direct->pasRecord[7].s, "     0");
  GDBShapeFree(points, direct);
  EXPECT_EQ(l[0]->nVertices, 13);
  EXPECT_STREQ(l[0]->pasRecord[3].s, "A1");
  EXPECT_STREQ(l[0]->pasRecord[4].s, "T");
  // Six pairs: the bare continuation line is read over before the attributes.
  EXPECT_EQ(l[1]->nVertices, 6);
  EXPECT_EQ(l[1]->pasRecord[1].i, 3001);
  EXPECT_STREQ(l[1]->pasRecord[4].s, "N");
  EXPECT_EQ(t[0]->pasRecord[1].i, 9000);
  EXPECT_STREQ(t[0]->pasRecord[6].s, "RIVER THAMES");
  EXPECT_STREQ(t[0]->pasRecord[2].s, "3");
  EXPECT_STREQ(t[0]->pasRecord[3].s, "25");
  EXPECT_STREQ(t[0]->pasRecord[4].s, "4");
  EXPECT_STREQ(t[0]->pasRecord[5].s, "450");

  const std::vector<OgrFeature> ogr = OgrFeatures(path);
  // The features are expected as one point, two lines and one text; with fewer than four the
  // indexes below would run past the end, so the test reports a failure.
  if (ogr.size() >= 4) {
    EXPECT_EQ(p[0]->pasRecord[6].s, ogr[0].fields.at("PROPER_NAME"));
    ExpectSameVertices(p[0], ogr[0].xy);
    ExpectSameVertices(l[0], ogr[1].xy);
    ExpectSameVertices(l[1], ogr[2].xy);
    EXPECT_EQ(t[0]->pasRecord[6].s, ogr[3].fields.at("TEXT"));
    ExpectSameVertices(t[0], ogr[3].xy);
  } else {
    ADD_FAILURE() << "ogrinfo gave " << ogr.size() << " features";
  }
  // The first seven of the 13 vertices are copied before the shapes are freed, as the volume with
  // the blank is compared with them later.
  std::vector<double> seven;
  for (int k = 0; k < 7; ++k) seven.push_back(l[0]->pasVertices[k].x), seven.push_back(l[0]->pasVertices[k].y);
  for (auto* s : p) GDBShapeFree(points, s);
  for (auto* s : l) GDBShapeFree(lines, s);
  for (auto* s : t) GDBShapeFree(texts, s);
  GDBClose(fp);

  // A continuation line with a blank in column 3 is read from column 4.
  const std::string blank = Volume("meridian_blank", "blank.ntf");
  fp = NTFMDOpen(blank.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  lines = NTFMDGetLayer(fp, 1);
  GDBShape* line = NTFMDGetShape(lines, 0);
  // Only seven vertices are expected, the start of the line read above. Reading from the wrong
  // column would shift the digits and change the coordinates.
  ExpectSameVertices(line, seven);
  EXPECT_STREQ(line->pasRecord[3].s, "A1");
  GDBShapeFree(lines, line);
  NTFMDClose(fp);
}

TEST_F(NtfProducts, OscarDatabasesWidthsAndBlankCoordinates) {
  NTFOSRegister();
  // The file name plays no part in the layer names: they begin with "ROUTE-MANAGER", not with
  // "whatever".
  const std::string path = Volume("oscar_route", "whatever.ntf");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 131);
  GDBLayer_t* points = NTFOSGetLayer(fp, 1);
  GDBLayer_t* lines = NTFOSGetLayer(fp, 2);
  ASSERT_TRUE(points && lines);
  EXPECT_STREQ(points->pszName, "ROUTE-MANAGER-Point");
  EXPECT_STREQ(lines->pszName, "ROUTE-MANAGER-Line");
  GDBShape* point = NTFOSGetShape(points, 0);
  GDBShape* line = NTFOSGetShape(lines, 0);
  ASSERT_TRUE(point && line);
  // XYLEN 8: columns 14-21 and 22-29.
  EXPECT_EQ(point->pasVertices[0].x, 401234);
  EXPECT_EQ(point->pasVertices[0].y, 105678);
  EXPECT_EQ(point->pasRecord[1].i, 4000);
  EXPECT_EQ(point->pasRecord[2].i, 1);
  EXPECT_STREQ(point->pasRecord[3].s, "BIG JUNCTION");
  EXPECT_EQ(line->pasRecord[1].i, 4100);
  EXPECT_EQ(line->pasRecord[5].i, 1);  // "SR" fills "TR"
  EXPECT_FLOAT_EQ(line->pasRecord[4].f, 123);
  // Both pointers lead into ogr, so that list must stay alive and unchanged while they are used.
  // Features are matched by exact layer name, not by position.
  const OgrFeature *ogrPoint = nullptr, *ogrLine = nullptr;
  const std::vector<OgrFeature> ogr = OgrFeatures(path);
  for (const OgrFeature& f : ogr) {
    if (f.layer == "OSCAR_ROUTE_POINT") ogrPoint = &f;
    if (f.layer == "OSCAR_ROUTE_LINE") ogrLine = &f;
  }
  ASSERT_TRUE(ogrPoint && ogrLine) << "ogrinfo gave " << ogr.size() << " features";
  ExpectSameVertices(point, ogrPoint->xy);
  ExpectSameVertices(line, ogrLine->xy);
  // Copied before the line is freed, to be held against the volume with blanks between its values.
  std::vector<double> xy;
  for (int k = 0; k < line->nVertices; ++k) xy.push_back(line->pasVertices[k].x), xy.push_back(line->pasVertices[k].y);
  GDBShapeFree(points, point);
  GDBShapeFree(lines, line);
  GDBClose(fp);

  // Blanks between the values read the same.
  const std::string spaced = Volume("oscar_blanks", "spaced.ntf");
  fp = NTFOSOpen(spaced.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  line = NTFOSGetShape(NTFOSGetLayer(fp, 2), 0);
  // The same line as above must come out, vertex for vertex, although its values stand in other
  // columns.
  ExpectSameVertices(line, xy);
  GDBShapeFree(NTFOSGetLayer(fp, 2), line);
  NTFOSClose(fp);
  // Plain OSCAR: unnamed layers, entries from column 9, names to the mark.
  const std::string plain = Volume("oscar_plain", "plain.ntf");
  fp = NTFOSOpen(plain.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // With no database name only the hyphen and the kind remain, and the file name is not used in
  // its place.
  EXPECT_STREQ(NTFOSGetLayer(fp, 1)->pszName, "-Point");
  line = NTFOSGetShape(NTFOSGetLayer(fp, 2), 0);
  EXPECT_STREQ(line->pasRecord[7].s, "HIGH ROAD");
  EXPECT_EQ(line->pasRecord[1].i, 4100);
  GDBShapeFree(NTFOSGetLayer(fp, 2), line);
  NTFOSClose(fp);
  // A tile without data is refused with its message.
  const std::string empty = Volume("oscar_nodata", "empty.ntf");
  EXPECT_EQ(NTFOSOpen(empty.c_str(), "r"), nullptr);
  // The refusal must leave both the number 176 and a message saying that there is no data, so that
  // a caller can tell this from a missing file, which gives the same number.
  EXPECT_EQ(IMPErrno(), 176);
  EXPECT_NE(std::string(IMPErrString()).find("NO OSCAR DATA"), std::string::npos);
}

}  // namespace ntf_test

namespace ntf_test {

// Attribute codes are told apart by the sum of their two characters: "FC" is 70 + 67 = 137, "PN"
// 80 + 78 = 158, "OR" 79 + 82 = 161 and "KL" 75 + 76 = 151. Codes with equal sums, such as two
// letters swapped, look the same to this method.
TEST_F(NtfProducts, BaseDataAndStrategiCodesBySum) {
  NTFBDRegister();
  NTFSTRegister();
  const std::string path = Volume("basedata", "bd.ntf");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 135);
  GDBLayer_t* points = NTFBDGetLayer(fp, 1);
  GDBLayer_t* lines = NTFBDGetLayer(fp, 2);
  GDBLayer_t* texts = NTFBDGetLayer(fp, 3);
  ASSERT_TRUE(points && lines && texts);
  GDBShape* point = NTFBDGetShape(points, 0);
  GDBShape* line = NTFBDGetShape(lines, 0);
  GDBShape* text = NTFBDGetShape(texts, 0);
  ASSERT_TRUE(point && line && text);
  // "FC", "PN" and "OR"; "KL" sums to 151 and is read over with its value.
  EXPECT_EQ(point->pasRecord[1].i, 1234);
  EXPECT_STREQ(point->pasRecord[3].s, "HILL TOP");
  // Orientation stays in the file's tenths of a degree, as in Land-Line, so 450 means 45 degrees.
  EXPECT_FLOAT_EQ(point->pasRecord[2].f, 450);
  EXPECT_EQ(line->nVertices, 12);
  EXPECT_EQ(line->pasRecord[1].i, 2222);
  EXPECT_STREQ(line->pasRecord[2].s, "RIVER");
  EXPECT_EQ(text->pasRecord[1].i, 5);
  EXPECT_FLOAT_EQ(text->pasRecord[2].f, 900);
  EXPECT_STREQ(text->pasRecord[3].s, "SOME TEXT");
  const std::vector<OgrFeature> ogr = OgrFeatures(path);
  // The three comparisons index the tool's features as point, line and text, so fewer than three
  // ends the test here.
  ASSERT_GE(ogr.size(), 3u);
  ExpectSameVertices(point, ogr[0].xy);
  ExpectSameVertices(line, ogr[1].xy);
  EXPECT_EQ(line->pasRecord[2].s, ogr[1].fields.at("PROPER_NAME"));
  ExpectSameVertices(text, ogr[2].xy);
  EXPECT_EQ(text->pasRecord[3].s, ogr[2].fields.at("TEXT"));
  GDBShapeFree(points, point);
  GDBShapeFree(lines, line);
  GDBShapeFree(texts, text);
  GDBClose(fp);

  const std::string st = Volume("strategi", "st.ntf");
  fp = GDBOpen(st.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 130);
  points = NTFSTGetLayer(fp, 1);
  lines = NTFSTGetLayer(fp, 2);
  ASSERT_TRUE(points && lines);
  // The extent: the origin to the largest point or vertex.
  GDBVertex low{}, high{};
  GDBGetExtents(points, &low, &high);
  EXPECT_EQ(low.x, 500000);
  EXPECT_EQ(low.y, 100000);
  // The largest offsets from the origin are 80000 m east and 91000 m north. They are taken over
  // the data, not from a tile size.
  EXPECT_EQ(high.x, 580000);
  EXPECT_EQ(high.y, 191000);
  GDBShape* bare = NTFSTGetShape(points, 0);
  GDBShape* village = NTFSTGetShape(points, 1);
  GDBShape* road = NTFSTGetShape(lines, 0);
  ASSERT_TRUE(bare && village && road);
  // A reference of zeros means that there are no attributes: the code stays 0 and the name is
  // empty, yet the point itself is returned.
  EXPECT_EQ(bare->pasRecord[1].i, 0);  // attribute reference "000000"
  EXPECT_STREQ(bare->pasRecord[3].s, "");
  EXPECT_EQ(village->pasRecord[1].i, 7777);
  EXPECT_STREQ(village->pasRecord[3].s, "VILLAGE");
  // Six pairs, the bare line after them read over, then the attributes.
  EXPECT_EQ(road->nVertices, 6);
  EXPECT_EQ(road->pasRecord[1].i, 8888);
  EXPECT_STREQ(road->pasRecord[2].s, "A ROAD");
  const std::vector<OgrFeature> ogrSt = OgrFeatures(st);
  ASSERT_GE(ogrSt.size(), 3u);
  // The tool gives both points first and the road third, the order in which ids 0 and 1 of the
  // point layer and id 0 of the line layer are compared.
  ExpectSameVertices(bare, ogrSt[0].xy);
  ExpectSameVertices(village, ogrSt[1].xy);
  ExpectSameVertices(road, ogrSt[2].xy);
  GDBShapeFree(points, bare);
  GDBShapeFree(points, village);
  GDBShapeFree(lines, road);
  GDBClose(fp);
}

}  // namespace ntf_test

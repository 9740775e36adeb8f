// Ilwis definition files, table stores and domains, and the table, point
// map and georeference drivers, on fixtures written byte by byte.
#include "base/gdbfrmts/ilwis/ilwisvec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/ilwis/ilwis.h"
#include "base/gdbfrmts/ilwis/ilwismaps.h"
#include "base/gdbfrmts/ilwis/ilwisobject.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace ilwisvec_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// A data file: the 128-byte header, then what is appended.
struct Bytes {
  // The header is all zeros, so the first value appended lies at byte 128.
  std::string b = std::string(128, '\0');
  // Puts the low byte first whatever the machine's own order, so 25 becomes 19 00 00 00 in hex.
  // The cast to unsigned makes the shifts well defined for negative values. Returning the object
  // lets a row be written as one chain.
  Bytes& Int(int32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& Real(double v) {
    // The bits are copied rather than converted, then written low byte first as for the integers.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return *this;
  }
  // A text takes its length plus one byte, so an empty one still takes a byte. Rows with texts
  // therefore differ in length.
  Bytes& Text(const std::string& t) {
    b += t;
    b += '\0';
    return *this;
  }
};

// A definition long enough for the map probes (512 bytes at least).
std::string Padded(std::string text) {
  while (text.size() < 600) text += "; padding line of the definition file\n";
  return text;
}

// Writes the table's counts, its data file, the numbered Col keys that set the column order, and a
// section per column with its store type. The record count is only declared, so the caller must
// write a data file to match. The text ends inside the last column's section: keys added
// afterwards belong to that column unless they start a section of their own.
std::string Store(const std::vector<std::pair<std::string, std::string>>& columns, int records, const std::string& data,
                  const std::string& table = "[Table]") {
  std::string s = table + "\nColumns=" + std::to_string(columns.size()) + "\nRecords=" + std::to_string(records) +
                  "\n[TableStore]\nData=" + data + "\n";
  for (size_t i = 0; i < columns.size(); ++i) s += "Col" + std::to_string(i) + "=" + columns[i].first + "\n";
  for (const auto& c : columns) s += "[Col:" + c.first + "]\nStoreType=" + c.second + "\n";
  return s;
}

// Registers the table, point map and georeference drivers before each test. The one test that
// opens a raster map adds that driver itself.
struct Ilwis : ::testing::Test {
  void SetUp() override {
    TBTRegister();
    MPPRegister();
    GRFRegister();
  }
  TempDir dir;
  IMPFatalScope trappable;
};

}  // namespace

TEST_F(Ilwis, CompanionNamesCoordinateSystemsAndTableStores) {
  WriteFile(dir.file("data.tb#"), "x");
  // The folder comes from the definition's path, and the name is matched without regard to case.
  // The path returned has the spelling found on disk.
  EXPECT_EQ(IlwisDataFile(dir.file("t.tbt"), "Data.TB#"), dir.file("data.tb#"));

  struct Case {
    std::string csy;
    const char* geosys;
    // A value of -1 means that the case checks no parameter.
    int parameter;
    double value;
  } cases[] = {
      {"[CoordSystem]\nProjection=Transverse Mercator\nScale Factor=0.9996\nFalse Easting=500000\n", "TM", 8, 0.9996},
      {"[CoordSystem]\nProjection=utm\nZone=33\n", "UTM    33  ", -1, 0},
      // A southern zone (-33) is told by its row letter.
      {"[CoordSystem]\nProjection=UTM\nZone=33\nNorthern Hemisphere=No\n", "UTM    33 C", -1, 0},
  };
  for (const Case& c : cases) {
    WriteFile(dir.file("c.csy"), c.csy);
    ProjInfo_t p;
    InitProjInfo(&p, 3);
    ReadIlwisCoordSystem(dir.file("m.mpp"), "c.csy", &p);
    // Compared over the expected length only, so whatever follows in the field does not matter.
    EXPECT_EQ(std::string(p.geosys).substr(0, std::strlen(c.geosys)), c.geosys) << c.csy;
    if (c.parameter >= 0) EXPECT_DOUBLE_EQ(p.parms[c.parameter], c.value);
  }

  // Twelve columns take the keys up to Col11. As texts, Col10 and Col11 sort before Col2, so the
  // order has to follow the number for c10 and c11 to come last.
  std::vector<std::pair<std::string, std::string>> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({"c" + std::to_string(i), "Int"});
  WriteFile(dir.file("twelve.tbt"), Store(twelve, 0, "twelve.tb#"));
  IlwisTableStore_t store;
  ASSERT_TRUE(ReadIlwisTableStore(dir.file("twelve.tbt"), false, &store));
  ASSERT_EQ(store.columns.size(), 12u);
  EXPECT_EQ(store.columns[10], "c10");
  EXPECT_EQ(store.columns[11], "c11");

  // A text of three letters takes 4 bytes, a real 8.
  WriteFile(dir.file("r.tb#"), Bytes().Text("abc").Real(1).Text("").Real(2).b);
  FILE* data = DKOpen(dir.file("r.tb#").c_str(), GDB_FORMAT_PLAIN_FILE, "r");
  ASSERT_TRUE(data);
  // The first row takes 4 + 8 = 12 bytes, so the second begins at 128 + 12 = 140. Five records are
  // asked for, but the data ends after two, and only those two offsets come back.
  EXPECT_EQ(IlwisRecordOffsets(data, 5, {"String", "Real"}), (std::vector<int64_t>{128, 140}));
  DKClose(data);
}

// Long columns scaled by their range's step, undefined integers, and a
// text column between numbers stepped over by its length.
TEST_F(Ilwis, TablesReadEveryColumnInPlace) {
  // The definition ends with a second [Col:h] section that holds just the range. The step must be
  // found there although the first section of that name has no Range key.
  WriteFile(dir.file("t.tbt"), "[Ilwis]\nDescription=heights\nType=Table\n" +
                                   Store({{"h", "Long"}, {"name", "String"}, {"n", "Int"}, {"r", "Real"}}, 2, "t.tb#") +
                                   "[Col:h]\nRange=0:100:0.1\n");
  // Row 1 takes 4 + 6 + 4 + 8 = 22 bytes, so row 2 begins at byte 150. Its empty text takes one
  // byte, which puts its third column at 155, while that of row 1 is at 138.
  WriteFile(dir.file("t.tb#"), Bytes()
                                   .Int(25)
                                   .Text("first")
                                   .Int(static_cast<int32_t>(0x80000000u))
                                   .Real(1.5)
                                   .Int(-3)
                                   .Text("")
                                   .Int(7)
                                   .Real(-2)
                                   .b);
  const GDBInfo_s* info = GDBGetFormatInfo(TBT_FORMAT);
  std::string head = "[Table]\nColumns=1\n";
  // The buffer is stretched to the full probe size and padded with zeros, while the 18 given to
  // the probe is the length of the text itself.
  head.resize(GDB_PROBE_HEADER_SIZE + 1, '\0');
  const std::string path = dir.file("t.tbt");
  GDBTestInfo probe{GDB_PROBE_FILE, path.c_str(), &head[0], 18, nullptr, 0};
  EXPECT_EQ(info->Test(&probe), 1);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  ASSERT_EQ(GDBGetNumFields(layer), 4);
  // The column is stored as Long, but its fractional step makes it a real field.
  EXPECT_EQ(GDBGetFieldType(layer, 0), GDB_FIELD_DOUBLE);
  EXPECT_EQ(GDBGetFirst(layer), 1);
  // 25 stored steps of 0.1 are 2.5.
  EXPECT_DOUBLE_EQ(GDBGetFieldValue(layer, 1, 0)->d, 2.5);
  EXPECT_STREQ(GDBGetFieldValue(layer, 1, 1)->s, "first");
  // The stored 0x80000000 marks an undefined integer and is read as 0.
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 2)->i, 0);
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 3)->d, 1.5);
  // -3 steps of 0.1 are -0.3. This lies below the range 0 to 100 and is still returned, so the
  // range gives the step without limiting the values.
  EXPECT_DOUBLE_EQ(GDBGetFieldValue(layer, 2, 0)->d, -0.3);
  EXPECT_EQ(GDBGetFieldValue(layer, 2, 2)->i, 7);
  EXPECT_EQ(GDBGetFieldValue(layer, 2, 3)->d, -2);
  // Record ids start at 1, and -1 after id 2 ends the walk.
  EXPECT_EQ(GDBGetNext(layer, 2), -1);
  GDBClose(fp);
  // Tables are refused for update.
  EXPECT_FALSE(info->Open(path.c_str(), "r+"));
}

// Coordinates from a Coord column after a text, the value from "Name",
// and with an attribute table the record of the same id.
TEST_F(Ilwis, PointMapsTakeCoordinatesValuesAndAttributes) {
  const std::string def =
      "[Ilwis]\nDescription=wells\nType=BaseMap\nVersion=3.1\n[BaseMap]\nCoordBounds=0 0 100 100\n"
      "AttributeTable=attr.tbt\nType=PointMap\n[PointMap]\nPoints=6\n" +
      Store({{"Label", "String"}, {"Coordinate", "Coord"}, {"Name", "Long"}}, 6, "w.pt#");
  WriteFile(dir.file("w.mpp"), Padded(def));
  Bytes points;
  // The label of point i has i letters, so its record takes i + 21 bytes and no fixed record
  // length would find the later ones. Point 5 begins at 128 + 22 + 23 + 24 + 25 = 222, and its
  // coordinates follow the six bytes of its label at 228.
  for (int i = 1; i <= 6; ++i) points.Text(std::string(static_cast<size_t>(i), 'x')).Real(i * 10).Real(-i).Int(i);
  WriteFile(dir.file("w.pt#"), points.b);
  WriteFile(dir.file("attr.tbt"), "[Ilwis]\nType=Table\n" + Store({{"depth", "Int"}}, 6, "attr.tb#"));
  Bytes depths;
  // Record i holds i * 100, so a value read from the wrong record is seen at once: point 5 must
  // give 500.
  for (int i = 1; i <= 6; ++i) depths.Int(i * 100);
  WriteFile(dir.file("attr.tb#"), depths.b);

  std::string small = "[Ilwis]\nType=BaseMap\n";
  small.resize(GDB_PROBE_HEADER_SIZE + 1, '\0');
  const std::string path = dir.file("w.mpp");
  GDBTestInfo probe{GDB_PROBE_FILE, path.c_str(), &small[0], 21, nullptr, 0};
  EXPECT_EQ(GDBGetFormatInfo(MPP_FORMAT)->Test(&probe), 0);  // under 512 bytes

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  EXPECT_EQ(fp2type(fp), MPP_FORMAT);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  EXPECT_STREQ(layer->pszDescription, "wells");
  // With an attribute table its columns are the layer's fields, and neither Label nor Name is
  // offered.
  ASSERT_EQ(GDBGetNumFields(layer), 1);
  EXPECT_STREQ(GDBGetFieldName(layer, 0), "depth");
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, 5, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(v[0].x, 50);
  EXPECT_EQ(v[0].y, -5);
  EXPECT_EQ(GDBGetFieldValue(layer, 5, 0)->i, 500);
  EXPECT_EQ(GDBGetNext(layer, 6), -1);
  GDBClose(fp);
}

TEST_F(Ilwis, GeoreferencesOpenAsTheirPoints) {
  WriteFile(dir.file("c.grf"),
            "[Ilwis]\nType=GeoRef\n[GeoRef]\nlines=10\ncolumns=10\nType=GeoRefCorners\n[GeoRefCorners]\n"
            "CornersOfCorners=Yes\nMinX=1\nMinY=2\nMaxX=3\nMaxY=4\n");
  FILE* fp = GDBOpen(dir.file("c.grf").c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_EQ(GDBGetNumFields(layer), 2);
  // Point ids start at 0 here, unlike the table records, which start at 1.
  EXPECT_EQ(GDBGetNext(layer, 0), 1);
  // The second field of point 1 is its y, here MaxY.
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 1)->d, 4);
  GDBClose(fp);

  WriteFile(dir.file("t.grf"),
            "[Ilwis]\nType=GeoRef\n[GeoRef]\nType=GeoRefCTP\n[GeoRefCTP]\n" +
                Store({{"X", "Real"}, {"Y", "Real"}, {"Col", "Int"}, {"Row", "Int"}, {"Ok", "Int"}}, 2, "t.gr#"));
  // Row 1 begins at byte 128 + 28.
  Bytes rows;
  rows.Real(10).Real(20).Int(1).Int(2).Int(1).Real(30).Real(40).Int(3).Int(4).Int(0);
  // Two rows of 8 + 8 + 4 + 4 + 4 = 28 bytes after the header. The check stops the test if the
  // fixture no longer has that layout.
  ASSERT_EQ(rows.b.size(), 128u + 56u);
  WriteFile(dir.file("t.gr#"), rows.b);
  fp = GDBOpen(dir.file("t.grf").c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  layer = GDBGetLayer(fp, 1);
  ASSERT_EQ(GDBGetNumFields(layer), 5);
  // Called through the layer's function table. The shape returned belongs to the caller, who
  // releases it below.
  GDBShape* shape = layer->psInfo->GetShape(layer, 1);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->pasVertices[0].x, 30);
  EXPECT_EQ(shape->pasVertices[0].y, 40);
  // Fields keep the order of the columns, so number 3 is Row.
  EXPECT_EQ(shape->pasRecord[3].i, 4);
  GDBShapeFree(layer, shape);
  // Ids 0 and 1 exist, and the one after them gives null.
  EXPECT_FALSE(layer->psInfo->GetShape(layer, 2));
  GDBClose(fp);
}

// A raster map on a tie-point georeference offers the georeference's
// active points (the fifth column true, 2) as its control points.
TEST_F(Ilwis, RasterMapsOfATiePointGeoreferenceGiveItsActivePoints) {
  // The fixture does not register the raster driver, and the open below needs it to recognise the
  // .mpr file.
  MPRRegister();
  WriteFile(dir.file("t.grf"),
            "[Ilwis]\nType=GeoRef\n[GeoRef]\nType=GeoRefCTP\nlines=2\ncolumns=3\n[GeoRefCTP]\n" +
                Store({{"X", "Real"}, {"Y", "Real"}, {"Row", "Int"}, {"Col", "Int"}, {"Active", "Int"}}, 3, "t.gr#"));
  Bytes rows;
  rows.Real(10.5).Real(20.25).Int(1).Int(2).Int(2);
  rows.Real(30).Real(40).Int(3).Int(4).Int(1);
  rows.Real(-5).Real(6).Int(7).Int(8).Int(2);
  WriteFile(dir.file("t.gr#"), rows.b);
  WriteFile(dir.file("m.mpd"), std::string(6, '\x07'));
  WriteFile(dir.file("m.mpr"),
            "[Ilwis]\nType=BaseMap\n[BaseMap]\n[MapStore]\nData=m.mpd\nType=Byte\n[Map]\nGeoRef=t.grf\nSize=2 3\n");
  FILE* fp = GDBOpen(dir.file("m.mpr").c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  ASSERT_EQ(fp2type(fp), MPR_FORMAT);
  int count = 0;
  char raster[17] = {}, ground[17] = {}, rasterUnit[17] = {}, groundUnit[17] = {};
  // Room for four points, more than the three in the file, so the arrays hold even if the inactive
  // one were returned.
  int ids[4] = {};
  double pixel[4] = {}, line[4] = {}, z[4] = {}, x[4] = {}, y[4] = {}, elevation[4] = {};
  ASSERT_EQ(MPRGcpIO(fp, 0, 1, &count, raster, ground, rasterUnit, groundUnit, ids, pixel, line, z, x, y, elevation), 0)
      << ErrText();
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(raster, "PIXEL");
  EXPECT_STREQ(groundUnit, "METER");
  // Ids 1 and 2 count the active points, so the third row of the table has id 2, not 3.
  EXPECT_EQ(ids[0] * 10 + ids[1], 12);
  EXPECT_EQ(x[0], 10.5);
  EXPECT_EQ(y[0], 20.25);
  EXPECT_EQ(pixel[0], 2);
  EXPECT_EQ(line[0], 1);
  EXPECT_EQ(x[1], -5);
  EXPECT_EQ(pixel[1] * 10 + line[1], 87);
  // The same call with 1 asks for a write, which is refused with an error number.
  EXPECT_EQ(MPRGcpIO(fp, 1, 1, &count, raster, ground, rasterUnit, groundUnit, ids, pixel, line, z, x, y, elevation),
            -1);
  EXPECT_EQ(IMPErrno(), 20);
  GDBClose(fp);
}

}  // namespace ilwisvec_test

namespace ilwisvec_test {

namespace {

struct Raw {
  std::string b;
  explicit Raw(size_t header = 0) : b(header, '\0') {}
  // Fills with zeros up to an offset but never goes back. If the bytes already reach beyond it,
  // nothing changes and the next value is appended at the end, so fields must be written in rising
  // order of offset.
  Raw& At(size_t offset) {
    if (b.size() < offset) b.resize(offset, '\0');
    return *this;
  }
  // Low byte first, and a negative value keeps its two's complement form: -4 becomes FC FF in hex.
  Raw& I16(int v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  Raw& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  Raw& F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return *this;
  }
};

// A 2.x segment record k: first and last points, first and last index.
void Segment(Raw* seg, int k, int x1, int y1, int x2, int y2, int32_t f, int32_t g) {
  // A record has 40 bytes, with the two points at 16 and the two indexes at 32. Record 1 thus has
  // its points at byte 56 and its indexes at 72. Numbering from 1 leaves the first 40 bytes zero,
  // and segments must be added in rising order.
  seg->At(static_cast<size_t>(40 * k) + 16).I16(x1).I16(y1).I16(x2).I16(y2).At(static_cast<size_t>(40 * k) + 32);
  seg->I32(f).I32(g);
}

struct IlwisMaps : ::testing::Test {
  void SetUp() override {
    MPSRegister();
    MPARegister();
  }
  TempDir dir;
  IMPFatalScope trappable;
};

}  // namespace

// Ten segments of which two are deleted, the coordinate encoding, and
// the intermediate points a segment's indexes name.
TEST_F(IlwisMaps, SegmentMapsOfTheOldStore) {
  WriteFile(dir.file("s.mps"),
            Padded("[Ilwis]\nType=BaseMap\nVersion=2.2\n[BaseMap]\nDomain=value.dom\nType=SegmentMap\n[SegmentMap]\n"
                   "alfa=0.5\nBeta1=1000\nBeta2=2000\nType=SegmentMapStore\n[SegmentMapStore]\nDataSeg=s.seg\n"
                   "DataSegCode=s.sc#\nDataCrd=s.crd\nSegments=10\nDeletedSegments=2\n"));
  // Coordinate entries begin after 168 bytes and take 4 bytes each, so entry 5 is at 188.
  Raw seg, code, crd(168);
  for (int k = 1; k <= 10; ++k) {
    const bool deleted = k == 3 || k == 7;
    // A first index of -1 marks a deleted segment. Segment 2 names entry 5 as both its first and
    // last, and the others have 0 for both, which means no points between the ends.
    Segment(&seg, k, 10, -4, k, k, deleted ? -1 : k == 2 ? 5 : 0, k == 2 ? 5 : 0);
    // Codes are numbered like the segments, with an unused one at 0. Segment k has the code 100 +
    // k, which tells which segment an id stands for.
    code.At(static_cast<size_t>(4 * k)).I32(100 + k);
  }
  seg.At(440);
  for (int e = 0; e < 8; ++e) crd.I16(e).I16(-e);
  WriteFile(dir.file("s.seg"), seg.b);
  WriteFile(dir.file("s.sc#"), code.b);
  WriteFile(dir.file("s.crd"), crd.b);
  FILE* fp = GDBOpen(dir.file("s.mps").c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  // The ids run on without gaps although segments 3 and 7 are deleted, so from id 3 on they differ
  // from the segment numbers.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, 1, &count);
  ASSERT_EQ(count, 2);  // indexes 0 and 0
  // Stored numbers are multiplied by alfa and then shifted by beta: 10 * 0.5 + 1000 = 1005, and -4
  // * 0.5 + 2000 = 1998.
  EXPECT_EQ(v[0].x, 1005);
  EXPECT_EQ(v[0].y, 1998);
  v = GDBGetVerticesRef(layer, 2, &count);
  ASSERT_EQ(count, 3);  // indexes 5 and 5
  // Entry 5 holds 5 and -5, and it comes between the segment's two end points.
  EXPECT_EQ(v[1].x, 1002.5);
  EXPECT_EQ(v[1].y, 1997.5);
  // Id 3 is segment 4: segment 3 is deleted.
  EXPECT_EQ(GDBGetFieldValue(layer, 3, 0)->i, 104);
  GDBClose(fp);
}

// A polygon with an island walks two rings; a polygon of no area is not
// offered; a value domain leaves the id at 0.
// An Ilwis 2 polygon map "p.mpa" of three polygons, the second of area 0,
// with the codes 7 and 8; baseMap holds the domain and table keys.
void WriteLakes(const TempDir& dir, const std::string& baseMap) {
  // With alfa 1 and both betas 0, the stored coordinates are the map's own. The baseMap text goes
  // in front of another key, so it must end with a newline.
  WriteFile(dir.file("p.mpa"),
            Padded("[Ilwis]\nDescription=lakes\nType=BaseMap\nVersion=2.2\n[BaseMap]\n" + baseMap +
                   "Type=PolygonMap\n[PolygonMap]\nType=PolygonMapStore\n[PolygonMapStore]\nDataPol=p.pol\n"
                   "DataPolCode=p.pl#\nDataTop=p.top\nPolygons=3\n[SegmentMap]\nalfa=1\nBeta1=0\nBeta2=0\n"
                   "Type=SegmentMapStore\n[SegmentMapStore]\nDataSeg=p.seg\nDataCrd=p.crd\n"));
  Raw seg, crd(168), top, pol, code;
  Segment(&seg, 1, 0, 0, 0, 0, 0, 2);  // the outer square through entries 0 to 2
  Segment(&seg, 2, 2, 2, 2, 2, 3, 5);  // the island through entries 3 to 5
  // The square goes from (0,0) through (0,10), (10,10) and (10,0) back to its start. The island
  // goes from (2,2) through (2,4), (4,4) and (4,2) back to its own.
  crd.I16(0).I16(10).I16(10).I16(10).I16(10).I16(0).I16(2).I16(4).I16(4).I16(4).I16(4).I16(2);
  // Each line has four 16-bit numbers, and the first eight bytes stay empty so that lines count
  // from 1. The third number is the polygon on the line's left: 1 for the square, 0 for the
  // island.
  top.At(8).I16(2).I16(2).I16(1).I16(0).I16(1).I16(1).I16(0).I16(1);
  pol.At(26).I16(1).At(30).F64(100).At(42 + 26).I16(1).At(42 + 30).F64(0).At(84 + 26).I16(2).At(84 + 30).F64(4);
  pol.At(126);
  code.I32(7).I32(8);
  WriteFile(dir.file("p.seg"), seg.b);
  WriteFile(dir.file("p.crd"), crd.b);
  WriteFile(dir.file("p.top"), top.b);
  WriteFile(dir.file("p.pol"), pol.b);
  WriteFile(dir.file("p.pl#"), code.b);
}

TEST_F(IlwisMaps, PolygonMapsWalkTheirTopologies) {
  WriteLakes(dir, "Domain=value.dom\n");
  FILE* fp = GDBOpen(dir.file("p.mpa").c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  EXPECT_STREQ(layer->pszDescription, "lakes");
  // Id 2 is the third stored polygon, since ids are given only to polygons that have an area.
  EXPECT_EQ(GDBGetNext(layer, 1), 2);
  EXPECT_EQ(GDBGetNext(layer, 2), -1);  // the polygon of area 0 is left out
  int count = 0;
  GDBGetVerticesRef(layer, 1, &count);
  // Two rings of five vertices: a start, three entries and an end equal to the start.
  EXPECT_EQ(count, 10);
  // The field is looked up by name because attribute columns, where there are any, come before it.
  const GDBField* rings = GDBGetFieldValue(layer, 1, GDBGetFieldIndex(layer, "RingStart"));
  ASSERT_TRUE(rings && rings->l);
  EXPECT_EQ(rings->l[0], 1);
  // The square's vertices are numbers 0 to 4, so the island begins at 5.
  EXPECT_EQ(rings->l[1], 5);
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 0)->i, 0);
  GDBClose(fp);
}

// With a class domain and an attribute table, a polygon's code picks the
// table's record, whose columns follow the polygon id.
TEST_F(IlwisMaps, PolygonMapsTakeTheirClassesRecordFromTheAttributeTable) {
  // The attribute table is a .tbt file, whose driver this fixture does not register.
  TBTRegister();
  WriteLakes(dir, "Domain=lakes.dom\nAttributeTable=depths.tbt\n");
  WriteFile(dir.file("lakes.dom"), "[Ilwis]\nType=Domain\n[Domain]\nType=DomainClass\n[DomainClass]\nWidth=8\n" +
                                       Store({{"Name", "String"}}, 9, "lakes.dm#"));
  Bytes classes;
  for (int i = 1; i <= 9; ++i) classes.Text("lake" + std::to_string(i));
  WriteFile(dir.file("lakes.dm#"), classes.b);
  WriteFile(dir.file("depths.tbt"),
            "[Ilwis]\nType=Table\n" + Store({{"depth", "Int"}, {"name", "String"}}, 9, "d.tb#"));
  Bytes depths;
  // Depth and name both carry the record number, so the test can tell that the two came from the
  // record the code names.
  for (int i = 1; i <= 9; ++i) depths.Int(i * 100).Text("n" + std::to_string(i));
  WriteFile(dir.file("d.tb#"), depths.b);

  FILE* fp = GDBOpen(dir.file("p.mpa").c_str(), "r");
  ASSERT_TRUE(fp) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  ASSERT_EQ(GDBGetNumFields(layer), 4);  // polygonid, depth, name, RingStart
  EXPECT_STREQ(GDBGetFieldName(layer, 1), "depth");
  EXPECT_STREQ(GDBGetFieldName(layer, 2), "name");
  // Stops the test before the lines below read through a null pointer.
  ASSERT_TRUE(GDBGetFieldValue(layer, 1, 0) && GDBGetFieldValue(layer, 1, 2) && GDBGetFieldValue(layer, 2, 2));
  const int code = GDBGetFieldValue(layer, 1, 0)->i;
  EXPECT_TRUE(code == 7 || code == 8) << code;
  // Code 7 must give 700 and n7, and code 8 must give 800 and n8.
  EXPECT_EQ(GDBGetFieldValue(layer, 1, 1)->i, code * 100);
  EXPECT_EQ(std::string(GDBGetFieldValue(layer, 1, 2)->s), "n" + std::to_string(code));
  // The third polygon has no polygon on its first line's left: no class,
  // and no record.
  EXPECT_EQ(GDBGetFieldValue(layer, 2, 0)->i, 0);
  EXPECT_EQ(GDBGetFieldValue(layer, 2, 1)->i, 0);
  // Without a record the text field still holds an empty text, not a null pointer, which this
  // comparison would not accept.
  EXPECT_STREQ(GDBGetFieldValue(layer, 2, 2)->s, "");
  GDBClose(fp);
}

}  // namespace ilwisvec_test

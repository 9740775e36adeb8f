/*
 * Checks the DAFIF reader on small data sets made of fixed-length records: angles, counts, shapes
 * read by position, and the same directory opened through the general GDB calls. Builder functions
 * lay out the records, and the fixture writes them as file0, file1 and file2 into a "fullall"
 * folder. file0 serves both airports and runways, file1 heliports and file2 navaids. A runway is a
 * "02" record followed by its "03", and a navaid a "01" followed by its "02". Records therefore
 * have to be joined in that order, and the files written before the data set is opened.
 */
#include "base/gdbfrmts/dafif/dafif.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace dafif_test {

namespace {

// A 142-byte record of blanks with its type and the given fields.
struct Record {
  explicit Record(const char* type) : text(DAFIF_RECORD_SIZE, ' ') { text.replace(0, 2, type); }
  // As many characters are replaced as are put in, so the record keeps its length while the field
  // ends inside it. A value running past the end would lengthen the record and shift those joined
  // after it. Returning the record lets calls be chained.
  Record& Put(int offset, const std::string& value) {
    text.replace(offset, value.size(), value);
    return *this;
  }
  std::string text;
};

// Nothing separates the records, so record n, counted from 0, starts at n * DAFIF_RECORD_SIZE.
std::string Join(std::initializer_list<Record> records) {
  std::string bytes;
  for (const Record& r : records) bytes += r.text;
  return bytes;
}

// The latitude takes nine characters from 58 and the longitude ten from 67, because it has three
// degree digits. An id shorter than its field is left padded with blanks.
Record Airport(const std::string& id, const std::string& lat, const std::string& lon) {
  return Record("01")
      .Put(3, "KXYZ")
      .Put(7, id)
      .Put(14, "FIELD " + id)
      .Put(58, lat)
      .Put(67, lon)
      .Put(126, "PR")
      .Put(136, "202612");
}

// This first record of the pair carries the airport's id and the runway's first end, with the
// nine-character latitude ending where the longitude begins at 57.
Record RunwayStart(const std::string& airport, const std::string& lat, const std::string& lon) {
  return Record("02").Put(7, airport).Put(14, "09L").Put(28, "03000").Put(48, lat).Put(57, lon);
}

// The second record has no airport id here; it brings the other end, the "00123" field and the
// date.
Record RunwayEnd(const std::string& lat, const std::string& lon, const std::string& date) {
  return Record("03").Put(20, lat).Put(29, lon).Put(108, "00123").Put(136, date);
}

// A data set whose "fullall" folder holds the three files.
class DAFIFTest : public ::testing::Test {
 protected:
  // The result of mkdir is ignored because from the second call on the folder is already there.
  void Write(const char* name, const std::string& bytes) {
    mkdir(dir.file("fullall").c_str(), 0755);
    WriteFile(dir.file("fullall/") + name, bytes);
  }
  // The pointer is kept in the fixture so that TearDown closes the data set even when an ASSERT
  // leaves the test early.
  DAFIFDataSet* Open() {
    dataSet = DAFIFOpenDataSet(dir.path().c_str());
    return dataSet;
  }
  // DAFIFCloseDataSet is also called with null, namely after a refused open and in the test that
  // goes through GDBOpen. It runs before the members are destroyed, so the directory outlives the
  // open data set.
  void TearDown() override { DAFIFCloseDataSet(dataSet); }

  TempDir dir;
  DAFIFDataSet* dataSet = nullptr;
};

// The last four digits are hundredths of a second: N45301800 is 45 + 30/60 + 18.00/3600 = 45.505.
// S and W make the result negative.
TEST(DAFIFAngle, DegreesMinutesAndHundredths) {
  struct Case {
    const char* field;  // letter, 2 degree digits, 2 minute digits, 4 seconds places
    double expected;
  } cases[] = {
      {"N45301800", 45.505},       {"S45301800", -45.505},
      {"N000012//", 12.0 / 3600},   // "/" in the last two places reads as 0
      {"N0000//12", 0.0},           // but not in the first two
      {"N00001/00", 1.0 / 360000},  // reading stops at the "/"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The numbers are the letter's column, the first degree column, the count of degree digits,
    // and the first columns of minutes and seconds.
    EXPECT_NEAR(DAFIFReadAngle(c.field, 0, 1, 2, 3, 5), c.expected, 1e-12);
  }
  // A longitude has three degree digits, which moves minutes to column 4 and seconds to column 6.
  EXPECT_NEAR(DAFIFReadAngle("W1234500000", 0, 1, 3, 4, 6), -(123 + 45 / 60.0), 1e-12);
}

// Five airports stand before three runway pairs, so a runway can be found only by passing over
// records of another layer in the same file.
TEST_F(DAFIFTest, ReadsShapesByPositionInAnyOrder) {
  Write("file0", Join({Airport("A1", "N10000000", "E010000000"), Airport("A2", "N20000000", "W020000000"),
                       Airport("A3", "N30000000", "E030000000"), Airport("A4", "N40000000", "E040000000"),
                       Airport("A5", "S50000000", "E050000000"), RunwayStart("A1", "N01000000", "E001000000"),
                       RunwayEnd("N01300000", "E001300000", "111111"), RunwayStart("A2", "N02000000", "E002000000"),
                       RunwayEnd("N02300000", "E002300000", "222222"), RunwayStart("A3", "N03000000", "E003000000"),
                       RunwayEnd("N03300000", "W003300000", "333333")}));
  Write("file1", Join({Airport("H1", "N61000000", "E061000000")}));
  Write("file2", Join({Record("01").Put(7, "NAV1").Put(94, "N70000000").Put(103, "E070000000").Put(60, "11530000"),
                       Record("02")}));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(dataSet->airportCount, 5);
  EXPECT_EQ(dataSet->layers[DAFIF_RUNWAY].count, 3);
  EXPECT_EQ(dataSet->layers[DAFIF_HELIPORT].count, 1);
  EXPECT_EQ(dataSet->layers[DAFIF_NAVAID].count, 1);

  DAFIFLayer* airports = &dataSet->layers[DAFIF_AIRPORT];
  // The last airport is read before the second, so the reader has to go back in the file.
  ASSERT_NE(DAFIFReadShape(airports, 5), nullptr);
  const DAFIFShape* second = DAFIFReadShape(airports, 2);
  ASSERT_NE(second, nullptr);
  // At this level the value keeps its blanks up to the field's seven characters.
  EXPECT_EQ(second->values[0], "A2     ");
  EXPECT_EQ(second->values[1], "KXYZ");
  EXPECT_EQ(second->values[7], "PR");
  EXPECT_EQ(second->values[8], "202612");
  ASSERT_EQ(second->vertexCount, 1);
  EXPECT_DOUBLE_EQ(second->vertices[0].y, 20.0);
  EXPECT_DOUBLE_EQ(second->vertices[0].x, -20.0);

  // Runway 3 without reading 1 and 2 first: the third "02"/"03" pair, the
  // first end from "02" and the second from "03".
  const DAFIFShape* runway = DAFIFReadShape(&dataSet->layers[DAFIF_RUNWAY], 3);
  ASSERT_NE(runway, nullptr);
  // The id comes from the "02" record, while values 5 and 9 come from the "03" that follows it.
  EXPECT_EQ(runway->values[0], "A3     ");
  EXPECT_EQ(runway->values[5], "00123");
  EXPECT_EQ(runway->values[9], "333333");
  ASSERT_EQ(runway->vertexCount, 2);
  EXPECT_DOUBLE_EQ(runway->vertices[0].y, 3.0);
  EXPECT_DOUBLE_EQ(runway->vertices[1].y, 3.5);
  // Only this end lies west, so a mix-up of the two ends or records shows in the sign: W003300000
  // is -(3 + 30/60).
  EXPECT_DOUBLE_EQ(runway->vertices[1].x, -3.5);
  // The shared file serves airports again after the runway.
  ASSERT_NE(DAFIFReadShape(airports, 1), nullptr);
  // The layer holds the shape it read last, so it can be looked at without the returned pointer.
  EXPECT_EQ(airports->shape.values[0], "A1     ");

  const DAFIFShape* navaid = DAFIFReadShape(&dataSet->layers[DAFIF_NAVAID], 1);
  ASSERT_NE(navaid, nullptr);
  EXPECT_EQ(navaid->values[0], "NAV1");
  EXPECT_EQ(navaid->values[3], "11530000");
  EXPECT_DOUBLE_EQ(navaid->vertices[0].x, 70.0);

  // Ids run from 1 to the layer's count, here 5; anything outside gives null.
  for (int id : {0, 6, -1}) EXPECT_EQ(DAFIFReadShape(airports, id), nullptr) << id;
}

TEST_F(DAFIFTest, IncompleteEntriesEndTheCount) {
  // The second runway lacks its "03"; the navaid's "02" is short.
  Write("file0", Join({Airport("A1", "N10000000", "E010000000"), RunwayStart("A1", "N01000000", "E001000000"),
                       RunwayEnd("N01300000", "E001300000", "111111"), RunwayStart("A1", "N02000000", "E002000000")}));
  // An empty file is accepted and gives a layer of no shapes.
  Write("file1", "");
  Write("file2", Record("01").text + "02 short");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(dataSet->layers[DAFIF_RUNWAY].count, 1);
  EXPECT_EQ(DAFIFReadShape(&dataSet->layers[DAFIF_RUNWAY], 2), nullptr);
  EXPECT_NE(DAFIFReadShape(&dataSet->layers[DAFIF_RUNWAY], 1), nullptr);
  EXPECT_EQ(dataSet->layers[DAFIF_HELIPORT].count, 0);
  EXPECT_EQ(dataSet->layers[DAFIF_NAVAID].count, 0);
  EXPECT_EQ(DAFIFReadShape(&dataSet->layers[DAFIF_NAVAID], 1), nullptr);
}

// Empty files alone do not refuse a data set, as the test above shows, so the null here is due to
// the absent file2.
TEST_F(DAFIFTest, MissingFileRefusesTheDataSet) {
  Write("file0", "");
  Write("file1", "");
  EXPECT_EQ(Open(), nullptr);
}

// The whole path a user takes: the directory opens through GDBOpen as four
// read-only layers whose shapes are read by id.
TEST_F(DAFIFTest, DirectoryOpensAsFourLayers) {
  Write("file0", Join({Airport("A1", "N10000000", "E010000000"), Airport("A2", "N20000000", "W020000000"),
                       RunwayStart("A1", "N01000000", "E001000000"), RunwayEnd("N01300000", "E001300000", "111111")}));
  Write("file1", "");
  // Registration comes before the directory is tried, since the calls below look for the format by
  // its number. The first result is left unchecked; only the second call must give null.
  DAFIFRegister();
  EXPECT_EQ(DAFIFRegister(), nullptr);  // the number is taken now
  // Without its navaid file the directory is no data set.
  EXPECT_NE(GDBTestOpen(dir.path().c_str()), DAFIF_FORMAT);
  Write("file2", Join({Record("01").Put(7, "NAV1").Put(94, "S70000000").Put(103, "E070000000"), Record("02")}));
  EXPECT_EQ(GDBTestOpen((dir.path() + "/").c_str()), DAFIF_FORMAT);

  FILE* fp = GDBOpen(dir.path().c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2type(fp), DAFIF_FORMAT);
  // Airports and runways share the layer name AIRPORT, so the description is what tells them
  // apart.
  struct Case {
    const char* name;
    const char* description;
    int fields;
    int shapes;
  } cases[] = {{"AIRPORT", "Airport", 9, 2},
               {"AIRPORT", "Runway", 10, 1},
               {"HELIPORT", "Heliport", 8, 0},
               {"NAVAID", "Navaid", 8, 1}};
  int segment = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // The walk starts from -1 and must meet the layers in the order of the table. After the fourth
    // it returns -1.
    segment = GDBSegNext(fp, 116, segment);
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->pszName, c.name);
    EXPECT_STREQ(layer->pszDescription, c.description);
    EXPECT_EQ(GDBGetNumFields(layer), c.fields);
    EXPECT_EQ(GDBGetFieldType(layer, 0), GDB_FIELD_STRING);
    int count = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ++count;
    EXPECT_EQ(count, c.shapes);
  }
  EXPECT_EQ(GDBSegNext(fp, 116, segment), -1);
  EXPECT_EQ(GDBGetLayer(fp, 5), nullptr);

  // The layer numbers follow the table too: 1 airports, 2 runways, 3 heliports, 4 navaids.
  GDBLayer_t* airports = GDBGetLayer(fp, 1);
  EXPECT_STREQ(GDBGetFieldDefn(airports, 2)->pszFormat, "%-38s");
  GDBShape* second = GDBGetShapeRef(airports, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->pasRecord[0].s, "A2");  // the data access layer trims the padding
  ASSERT_EQ(second->nVertices, 1);
  EXPECT_DOUBLE_EQ(second->pasVertices[0].x, -20.0);
  GDBShape* runway = GDBGetShapeRef(GDBGetLayer(fp, 2), 1);
  ASSERT_NE(runway, nullptr);
  ASSERT_EQ(runway->nVertices, 2);
  // N01300000 is 1 degree 30 minutes, the end taken from the "03" record.
  EXPECT_DOUBLE_EQ(runway->pasVertices[1].y, 1.5);
  EXPECT_STREQ(runway->pasRecord[9].s, "111111");
  GDBShape* navaid = GDBGetShapeRef(GDBGetLayer(fp, 4), 1);
  ASSERT_NE(navaid, nullptr);
  EXPECT_DOUBLE_EQ(navaid->pasVertices[0].y, -70.0);
  EXPECT_EQ(GDBGetShapeRef(airports, 3), nullptr);

  ProjInfo_t info{};
  // The heliport layer is empty here, yet it must still give a projection.
  EXPECT_GT(GDBGetProjectionInfo(GDBGetLayer(fp, 3), &info), 0);
  EXPECT_EQ(std::string(info.geosys).substr(0, 4), "LONG");
  GDBClose(fp);
  EXPECT_FALSE(fpValidate(fp));
}

// Letter case does not matter in a description, but the whole word has to match: "Runways" gives
// -1.
TEST(DAFIFLayers, NamesAndProjection) {
  EXPECT_EQ(DAFIFLayerByDescription("navaid"), DAFIF_NAVAID);
  EXPECT_EQ(DAFIFLayerByDescription("RUNWAY"), DAFIF_RUNWAY);
  EXPECT_EQ(DAFIFLayerByDescription("Runways"), -1);
  EXPECT_EQ(DAFIFFieldNames(DAFIF_AIRPORT).size(), 9u);
  EXPECT_EQ(DAFIFFieldNames(DAFIF_HELIPORT).size(), 8u);

  ProjInfo_t info{};
  EXPECT_GT(DAFIFProjectionInfo(&info), 0);
  EXPECT_EQ(std::string(info.geosys).substr(0, 4), "LONG");
  EXPECT_NE(std::string(info.geosys).find("E00"), std::string::npos);
}

}  // namespace

}  // namespace dafif_test

/*
 * Tests the plug-in that reads and writes database tables through ODBC as vector layers. One
 * installation with SQLite databases is built on first use and shared by the cases in the process;
 * the reading cases use the sources gis and sites, while the writing cases first rebuild their
 * tables in edit. A case opens a data set by an "ODBC:" name, gets a layer by its segment number
 * and then walks, reads or writes shapes by their row position, which starts at 1. What was stored
 * is checked with the sqlite3 command line, so the plug-in is not its own witness.
 */
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/pluginstubs.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "plugininstall.h"
#include "testsupport.h"

namespace adolink_test {

// The SQLite ODBC driver leaves a little of every connection behind, in
// frames the leak checker cannot name: what is allocated while a data set
// is opened is not checked.
FILE* Open(const char* name, const char* mode = "r") {
#ifdef __SANITIZE_ADDRESS__
  __lsan::ScopedDisabler quiet;
#endif
  return GDBOpen(name, mode);
}

const char kDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Builds the SQL literal of a stored polyline: the number of vertices, four zero words, then x and
// y of each vertex in millionths, as 32-bit words. Two vertices take 20 + 2 * 8 = 36 bytes.
std::string Hex(const std::vector<int32_t>& xy) {
  std::string hex;
  char b[3];
  auto put = [&](uint32_t v) {
    // Lowest byte first: 1500000 is 0016E360 in hexadecimal and is written as 60E31600.
    for (int i = 0; i < 4; ++i) {
      std::snprintf(b, sizeof b, "%02X", (v >> (8 * i)) & 0xFF);
      hex += b;
    }
  };
  put(static_cast<uint32_t>(xy.size() / 2));
  for (int i = 0; i < 4; ++i) put(0);
  for (int32_t v : xy) put(static_cast<uint32_t>(v));
  return "X'" + hex + "'";
}

// Returns what the command wrote to its standard output, or an empty text when it could not be
// started.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// An installation of the plug-in and two SQLite data sources, "gis" with
// the tables parcels and roads and the view sales_view, and "sites" with a
// table of coordinates, described by the test's own ODBC files.
struct Source : plugininstall::PlugInInstallation {
  // Members are initialised in the order of their declaration, so the paths are ready before the
  // constructor's body writes them into the ODBC files.
  std::string db, sites, edit;
  ScopedEnv sysini, ini;
  ScopedEnv user{"ODBCUSER", nullptr}, password{"ODBCPASSWD", nullptr};

  Source()
      : PlugInInstallation(ZYQ_ADOLINK, {"adolink"}),
        db(data.file("gis.db")),
        sites(data.file("sites.db")),
        edit(data.file("edit.db")),
        sysini("ODBCSYSINI", data.path().c_str()),
        ini("ODBCINI", data.file("odbc.ini").c_str()) {
    WriteFile(data.file("odbcinst.ini"), std::string("[SQLite3]\nDriver=") + kDriver + "\n");
    // The driver name in each source refers to the section of odbcinst.ini written above. Only
    // edit, the source that is written to, loads the polyline extension.
    WriteFile(data.file("odbc.ini"),
              "[gis]\nDriver=SQLite3\nDatabase=" + db + "\n[sites]\nDriver=SQLite3\nDatabase=" + sites +
                  "\n[edit]\nDriver=SQLite3\nDatabase=" + edit + "\nLoadExt=" + ZYQ_SQLITE_POLYLINE + "\n");
    // Two closed rings in one list: vertices 0 to 4 are the first square, 5 to 8 a triangle. The
    // reader has to find that the second ring starts at 5.
    const std::string nine = Hex({0, 0, 1000000, 0, 1000000, 1000000, 0, 1000000, 0, 0, 5000000, 5000000, 6000000,
                                  5000000, 6000000, 6000000, 5000000, 5000000});
    // The Null geometry in row 3 of parcels and the Null name and date in row 2 of roads are there
    // for the cases on missing values.
    const std::string sql =
        "create table parcels(id INTEGER, name TEXT, area REAL, OBJ_LOC BLOB, SPA_TYP_ID INTEGER, RING_STAR BLOB);"
        "insert into parcels values(1, 'north field', 250.5, " +
        Hex({1500000, -2000000, 1600000, -2100000}) +
        ", 3, NULL);"
        "insert into parcels values(2, 'mill', 80.25, " +
        nine +
        ", 3, NULL);"
        "insert into parcels values(3, 'south', 120.5, NULL, 3, NULL);"
        "create table roads(OBJ_ID INTEGER, name TEXT, kind TEXT, repcode INTEGER, open BOOLEAN, built DATE);"
        "insert into roads values(7, 'A1', 'motorway', 12, 1, '2000-02-29');"
        "insert into roads values(8, NULL, 'lane', 13, 0, NULL);"
        "create view sales_view as select name from parcels;";
    WriteFile(data.file("gis.sql"), sql);
    WriteFile(data.file("sites.sql"),
              "create table sites(longitude REAL, latitude REAL, label TEXT);"
              "insert into sites values(10.5, 50.25, 'well');"
              "create table \"we\"\"ird\"(a INTEGER); insert into \"we\"\"ird\" values(42);");
    // The statements go in through standard input, so their quotes need no escaping for the shell.
    EXPECT_EQ(std::system(("sqlite3 " + ShellWord(db) + " < " + ShellWord(data.file("gis.sql"))).c_str()), 0);
    EXPECT_EQ(std::system(("sqlite3 " + ShellWord(sites) + " < " + ShellWord(data.file("sites.sql"))).c_str()), 0);
    ADORegister();
    XLSADORegister();
    DBADORegister();
  }
};

// One per process: the driver manager keeps the ODBC files it has read.
Source& Shared() {
  static Source source;
  return source;
}

// Starts with -1 and feeds each id back in to get the next. The closing -1 is part of the result,
// so three rows give 1, 2, 3, -1; the limit of ten ends a walk that would not stop.
std::vector<int> Walk(GDBLayer_t* layer) {
  std::vector<int> ids;
  int id = -1;
  do {
    id = layer->psInfo->GetNextShapeId(layer, id);
    ids.push_back(id);
  } while (id != -1 && ids.size() < 10);
  return ids;
}

// Calls the format's own Open instead of GDBOpen, so no other format is offered the name and the
// error text is this one's.
FILE* OpenSlot(GDBInfo_s* info, const char* name, const char* mode) {
#ifdef __SANITIZE_ADDRESS__
  __lsan::ScopedDisabler quiet;
#endif
  return info->Open(name, mode);
}

TEST(ADOSource, LayersFieldsRecordsAndShapes) {
  Source& source = Shared();
  FILE* fp = Open("ODBC: d=gis", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 160);
  EXPECT_STREQ(fp2filename(fp), "ODBC: d=gis");
  // The source has two tables and a view; the tables become segments 1 and 2 and the view is not
  // listed.
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 1), 2);
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 2), -1);
  EXPECT_EQ(GDBSegNext(fp, 1, 0), -1);
  GDBInfo_s* info = GDBGetFormatInfo(160);
  GDBLayer_t* parcels = GDBGetLayer(fp, 1);
  GDBLayer_t* roads = GDBGetLayer(fp, 2);
  ASSERT_TRUE(parcels && roads);
  EXPECT_STREQ(parcels->pszName, "parcels");
  EXPECT_STREQ(roads->pszName, "roads");
  char text[256] = {};
  info->SegDescIO(fp, 0, GDB_SEG_VECTOR, 2, text);
  EXPECT_STREQ(text, "roads");
  // Columns not read yet: no metadata.
  EXPECT_EQ(info->MetaDataIO(fp, 0, GDB_SEG_VECTOR, 2, nullptr), nullptr);

  EXPECT_EQ(Walk(parcels), (std::vector<int>{1, 2, 3, -1}));
  // The walk that reached the end has counted the rows, so the count is now marked valid.
  EXPECT_EQ(parcels->nShapes, 3);
  EXPECT_EQ(parcels->bShapeCountValid, 1);
  EXPECT_EQ(Walk(parcels), (std::vector<int>{1, 2, 3, -1}));
  ASSERT_EQ(parcels->nFields, 6);
  struct Field {
    const char* name;
    int type;
  } fields[] = {{"id", GDB_FIELD_INTEGER},     {"name", GDB_FIELD_STRING},        {"area", GDB_FIELD_DOUBLE},
                {"OBJ_LOC", GDB_FIELD_STRING}, {"SPA_TYP_ID", GDB_FIELD_INTEGER}, {"RingStart", GDB_FIELD_COUNTED_INT}};
  // The geometry column shows as text, and RING_STAR appears under the name RingStart as a counted
  // list of integers.
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(GDBGetFieldName(parcels, i), fields[i].name);
    EXPECT_EQ(GDBGetFieldType(parcels, i), fields[i].type) << fields[i].name;
  }
  // The text column's width is the first record's actual size.
  EXPECT_STREQ(GDBGetFieldDefn(parcels, 1)->pszFormat, "%11s");
  EXPECT_STREQ(GDBGetFieldDefn(parcels, 3)->pszFormat, "%30s");

  // Values as the sqlite3 command line prints them.
  const std::string printed =
      Output("sqlite3 -separator '|' " + ShellWord(source.db) + " 'select id, name, area from parcels'");
  // Each shape is printed in the command line's own form, such as 1|north field|250.5, so that the
  // two texts can be compared whole.
  std::string read;
  for (int id = 1; id <= 3; ++id) {
    GDBShape* shape = info->GetShape(parcels, id);
    ASSERT_NE(shape, nullptr);
    char line[256];
    std::snprintf(line, sizeof line, "%d|%s|%.15g\n", shape->pasRecord[0].i, shape->pasRecord[1].s,
                  shape->pasRecord[2].d);
    read += line;
    if (id == 1) {
      // The field holds this word in place of the binary value; the geometry itself is in the
      // vertices.
      EXPECT_STREQ(shape->pasRecord[3].s, "Spatial");
      ASSERT_EQ(shape->nVertices, 2);
      // Stored as 1600000 millionths.
      EXPECT_DOUBLE_EQ(shape->pasVertices[1].x, 1.6);
      EXPECT_DOUBLE_EQ(shape->pasVertices[1].y, -2.1);
    }
    if (id == 2) {
      ASSERT_EQ(shape->nVertices, 9);
      ASSERT_NE(shape->pasRecord[5].l, nullptr);
      // The first element is the count and the values follow: one further ring, starting at vertex
      // 5.
      EXPECT_EQ(shape->pasRecord[5].l[0], 1);
      EXPECT_EQ(shape->pasRecord[5].l[1], 5);
    }
    if (id == 3) EXPECT_EQ(shape->nVertices, 0);
    GDBShapeFree(parcels, shape);
  }
  EXPECT_EQ(read, printed);
  // Out of order: from the first row again.
  GDBShape* again = info->GetShape(parcels, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->pasRecord[1].s, "north field");
  GDBShapeFree(parcels, again);
  // There are three rows, so a fourth is null and not an empty shape.
  EXPECT_EQ(info->GetShape(parcels, 4), nullptr);

  // A layer with a geometry column has no LAYER_TYPE; roads is a table.
  EXPECT_EQ(info->MetaDataIO(fp, 0, GDB_SEG_VECTOR, 1, nullptr), nullptr);
  EXPECT_EQ(Walk(roads), (std::vector<int>{1, 2, -1}));
  EXPECT_STREQ(GDBGetFieldDefn(roads, 0)->pszFormat, "%.0lf");
  // The index of the column repcode, counted from 0.
  EXPECT_EQ(roads->nREPCodeField, 3);
  EXPECT_EQ(GDBGetFieldType(roads, 4), GDB_FIELD_INTEGER);
  EXPECT_STREQ(GDBGetFieldDefn(roads, 5)->pszFormat, "%20s");
  GDBShape* road = info->GetShape(roads, 1);
  ASSERT_NE(road, nullptr);
  // A true BOOLEAN reads as -1, although the table holds 1.
  EXPECT_EQ(road->pasRecord[4].i, -1);
  // Dates are given without leading zeros: 2000-02-29 becomes 2000-2-29.
  EXPECT_STREQ(road->pasRecord[5].s, "2000-2-29");
  GDBShapeFree(roads, road);
  // A Null text keeps the empty record's value.
  road = info->GetShape(roads, 2);
  ASSERT_NE(road, nullptr);
  EXPECT_STREQ(road->pasRecord[1].s, "");
  EXPECT_STREQ(road->pasRecord[2].s, "lane");
  GDBShapeFree(roads, road);
  // The walk above has read the columns, so the same call that gave null at the start of the case
  // now has an answer.
  StringList meta = info->MetaDataIO(fp, 0, GDB_SEG_VECTOR, 2, nullptr);
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta[0], "LAYER_TYPE: TABLE");
  DestroyStringList(meta);
  GDBClose(fp);
}

// Opens sources with a condition, with one named table and with coordinate columns, and checks how
// each changes the rows, the geometry and the projection.
TEST(ADOSource, ConditionsSelectedTablesAndProjections) {
  Source& source = Shared();
  GDBInfo_s* info = nullptr;
  {
    FILE* fp = Open("ODBC: w=\"area > 100\" d=gis", "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    // Fetched once here and used by the blocks that follow.
    info = GDBGetFormatInfo(160);
    ASSERT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
    GDBLayer_t* parcels = info->GetLayer(fp, 1);
    // Ids are positions in the result and not in the table. The areas 250.5 and 120.5 pass the
    // condition and 80.25 does not, so "south", the third row, is shape 2.
    EXPECT_EQ(Walk(parcels), (std::vector<int>{1, 2, -1}));
    GDBShape* shape = info->GetShape(parcels, 2);
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(shape->pasRecord[1].s, "south");
    GDBShapeFree(parcels, shape);
    GDBClose(fp);
  }
  {
    // A table selected by its name reads no geometry.
    FILE* fp = Open("ODBC:parcels d=gis", "r");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
    EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 1), -1);
    GDBLayer_t* parcels = info->GetLayer(fp, 1);
    GDBShape* shape = info->GetShape(parcels, 2);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->nVertices, 0);
    // With no geometry read, the field is empty where the full source gives "Spatial".
    EXPECT_STREQ(shape->pasRecord[3].s, "");
    GDBShapeFree(parcels, shape);
    // A walk begun after a read elsewhere starts on the first row.
    EXPECT_EQ(info->GetNextShapeId(parcels, -1), 1);
    shape = info->GetShape(parcels, 1);
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(shape->pasRecord[1].s, "north field");
    GDBShapeFree(parcels, shape);
    GDBClose(fp);
  }
  {
    FILE* fp = Open("ODBC:sites d=sites", "r");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
    GDBLayer_t* sites = info->GetLayer(fp, 1);
    EXPECT_EQ(Walk(sites), (std::vector<int>{1, -1}));
    ProjInfo_t projection{};
    EXPECT_EQ(GDBGetFieldIndex(sites, "label"), 2);
    info->GetProjectionInfo(sites, &projection);
    // The table says nothing of a projection; it follows from the columns named longitude and
    // latitude.
    EXPECT_STREQ(projection.geosys, "LONG/LAT    E008") << projection.geosys;
    GDBClose(fp);
  }
}

// Goes through failures of the connection, of the table and of the condition. Opening and reading
// fail at different points: a bad source gives no data set, while a bad table or condition shows
// at the first read.
TEST(ADOSource, FailuresAndTheSecretKeptOut) {
  Source& source = Shared();
  // IM002 is the ODBC state for a data source name that is not found, so that text comes from the
  // driver manager; the text with "Source: adolink" is the plug-in's own refusal.
  struct Case {
    const char* name;
    const char* text;  // in the error's text
  } cases[] = {
      {"ODBC: d=nosuchsource", "FAILED to connect to database. 'Source: IM002; Description: "},
      {"ODBC: u=a;DRIVER=x d=gis", "FAILED to connect to database. 'Source: adolink; Description: "},
      {"/tmp/book.xls", "not available on this platform"},
      {"/tmp/parcels.db", "not available on this platform"},
  };
  // The cases call the Open entry directly, so the plug-in has to be loaded and its entries filled
  // in first.
  ASSERT_EQ(ADOLoadPlugIn("ODBC:"), 1);
  GDBInfo_s* info = GDBGetFormatInfo(160);
  ASSERT_NE(info->Open, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenSlot(info, c.name, "r"), nullptr);
    EXPECT_NE(std::string(IMPErrString()).find(c.text), std::string::npos) << IMPErrString();
  }
  // The missing table does not stop the open, which gives a data set whose kept name can be
  // checked for the password.
  FILE* fp = OpenSlot(info, "ODBC:nosuchtable d=gis p=hunter2", "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(std::string(fp2filename(fp)).find("hunter2"), std::string::npos);
  ASSERT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
  GDBLayer_t* missing = info->GetLayer(fp, 1);
  EXPECT_EQ(info->GetNextShapeId(missing, -1), -1);
  EXPECT_NE(std::string(IMPErrString()).find("FAILED to open recordset. ERROR: 'Source: "), std::string::npos)
      << IMPErrString();
  GDBClose(fp);
  // Table names are quoted identifiers: one with a quote in it is read,
  // one with a statement after it is a table that does not exist.
  fp = Open("ODBC:we\"ird d=sites");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
  GDBLayer_t* weird = info->GetLayer(fp, 1);
  // The table we"ird has one row, so this walk shows that the quote in the name was doubled on its
  // way into the statement.
  EXPECT_EQ(Walk(weird), (std::vector<int>{1, -1}));
  GDBClose(fp);
  fp = Open("ODBC:sites;drop d=sites");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
  EXPECT_EQ(info->GetNextShapeId(info->GetLayer(fp, 1), -1), -1);
  GDBClose(fp);
  // The table is still there with its one row, so nothing after the semicolon was run.
  EXPECT_EQ(Output("sqlite3 " + ShellWord(source.sites) + " 'select count(*) from sites'"), "1\n");
  // A condition stays one condition.
  fp = Open("ODBC: w=\"area > 1; drop table parcels\" d=gis");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
  // The whole text between the quotes is refused, so not even the rows that meet area > 1 are
  // returned.
  EXPECT_EQ(info->GetNextShapeId(info->GetLayer(fp, 1), -1), -1);
  EXPECT_NE(std::string(IMPErrString()).find("FAILED to open recordset. ERROR: 'Source: adolink; "), std::string::npos)
      << IMPErrString();
  GDBClose(fp);
  EXPECT_EQ(Output("sqlite3 " + ShellWord(source.db) + " 'select count(*) from parcels'"), "3\n");
}

// ---- writing --------------------------------------------------------------------

// The edit source afresh: a table t whose check refuses sizes below 0
// and a spatial table parcels.
void FreshEdit(Source& source) {
  // Dropping both tables first gives each writing case the same rows, numbered from 1, whatever an
  // earlier case left behind. Row 2 holds a third, which has no exact decimal form, so an update
  // that wrote it back rounded or lost the row by comparing it would show.
  const std::string sql =
      "drop table if exists t; drop table if exists parcels;"
      "create table t(id INTEGER, size REAL CHECK(size >= 0), name TEXT, day DATE, open BOOLEAN);"
      "insert into t values(1, 1.5, 'Ash', '2000-02-29', 1);"
      "insert into t values(2, 1.0/3.0, 'Elm', NULL, 0);"
      "insert into t values(3, 2.5, 'O''Brien', '2007-02-28', 1);"
      "create table parcels(id INTEGER, OBJ_LOC BLOB, SPA_TYP_ID INTEGER, RING_STAR BLOB);"
      "insert into parcels values(1, " +
      Hex({1500000, -2000000, 1600000, -2100000}) + ", 3, NULL);";
  WriteFile(source.data.file("edit.sql"), sql);
  ASSERT_EQ(
      std::system(("sqlite3 " + ShellWord(source.edit) + " < " + ShellWord(source.data.file("edit.sql"))).c_str()), 0);
}

// The query stands between double quotes on the shell's command line, so it must hold no double
// quotes, dollar signs or backquotes; text values take single quotes.
std::string Rows(Source& source, const std::string& query) {
  return Output("sqlite3 -separator '|' " + ShellWord(source.edit) + " \"" + query + "\"");
}

// The record owns its strings: the old one is freed and the new one is a copy from malloc, which
// GDBShapeFree can release with the rest. Only for fields that hold text.
void SetText(GDBShape* shape, int field, const char* text) {
  std::free(shape->pasRecord[field].s);
  shape->pasRecord[field].s = strdup(text);
}

// The first layer of a data set opened with the mode.
GDBLayer_t* FirstLayer(const char* name, const char* mode, FILE** fp) {
  *fp = Open(name, mode);
  // A data set without a first vector segment also gives null. The file goes back through fp and
  // is the caller's to close.
  if (!*fp || GDBSegNext(*fp, GDB_SEG_VECTOR, 0) != 1) return nullptr;
  return GDBGetFormatInfo(160)->GetLayer(*fp, 1);
}

// Follows one table through renaming, adding, a refused value, deleting and a read-only open.
// After the changes the table is read with sqlite3 to show that other rows and columns stayed as
// they were.
TEST(ADOWrite, UpdatesInsertsAndDeletesRowsWithBoundValues) {
  Source& source = Shared();
  FreshEdit(source);
  FILE* fp = nullptr;
  GDBLayer_t* t = FirstLayer("ODBC:t d=edit", "r+", &fp);
  ASSERT_NE(t, nullptr) << IMPErrString();
  GDBInfo_s* info = GDBGetFormatInfo(160);
  // Before any walk the rows are counted: a new shape comes after them.
  EXPECT_EQ(info->CreateShape(t, -1), 4);

  // Row 2 (its day Null, its size a third) renamed; the text of row 3
  // holds a quote and gets another.
  GDBShape* shape = info->GetShape(t, 2);
  ASSERT_NE(shape, nullptr);
  SetText(shape, 2, "Oak");
  EXPECT_EQ(info->SetShape(t, 2, shape), 1) << IMPErrString();
  GDBShapeFree(t, shape);
  shape = info->GetShape(t, 3);
  ASSERT_NE(shape, nullptr);
  EXPECT_STREQ(shape->pasRecord[2].s, "O'Brien");
  EXPECT_EQ(shape->pasRecord[4].i, -1);
  SetText(shape, 2, "it's");
  EXPECT_EQ(info->SetShape(t, 3, shape), 1) << IMPErrString();
  GDBShapeFree(t, shape);
  // Only the two names differ from the rows as inserted: the Null day, the third and the dates
  // came through the update unchanged.
  EXPECT_EQ(Rows(source, "select id, size, name, day, open from t"),
            "1|1.5|Ash|2000-02-29|1\n2|0.333333333333333|Oak||0\n3|2.5|it's|2007-02-28|1\n");

  // A new row whose text would end the statement if it were pasted in.
  shape = GDBShapeAlloc(t);
  // The values are set in the order of the table's columns: id, size, name, day, with open left as
  // allocated.
  shape->pasRecord[0].i = 7;
  shape->pasRecord[1].d = 2.25;
  SetText(shape, 2, "x'); drop table t; --");
  SetText(shape, 3, "2001-3-4");
  EXPECT_EQ(info->SetShape(t, 4, shape), 1) << IMPErrString();
  // The new row is counted: the next new shape is 5, and writing 4 again
  // changes that row rather than adding another.
  EXPECT_EQ(info->CreateShape(t, -1), 5);
  shape->pasRecord[0].i = 8;
  EXPECT_EQ(info->SetShape(t, 4, shape), 1) << IMPErrString();
  GDBShapeFree(t, shape);
  // The first three rows have the rowids 1 to 3, so this picks what was added. One line with id 8
  // shows that the second write changed the new row, and the day 2001-3-4 was stored with its
  // leading zeros.
  EXPECT_EQ(Rows(source, "select id, size, name, day from t where rowid > 3"),
            "8|2.25|x'); drop table t; --|2001-03-04\n");

  // A refused value leaves the row as it was.
  shape = info->GetShape(t, 1);
  ASSERT_NE(shape, nullptr);
  // Breaks the table's own check that size is at least 0, so it is the database that refuses the
  // update.
  shape->pasRecord[1].d = -1;
  EXPECT_EQ(info->SetShape(t, 1, shape), 0);
  EXPECT_NE(std::string(IMPErrString()).find("FAILED to execute statementERROR: 'Source: "), std::string::npos)
      << IMPErrString();
  GDBShapeFree(t, shape);

  // Deleting row 1; the next read of 1 positions afresh on the former 2.
  EXPECT_EQ(info->DeleteShape(t, 1), 1) << IMPErrString();
  // Positions close up after the deletion: the rows with the ids 2, 3 and 8 are now shapes 1, 2
  // and 3.
  EXPECT_EQ(Rows(source, "select id from t"), "2\n3\n8\n");
  shape = info->GetShape(t, 1);
  ASSERT_NE(shape, nullptr);
  EXPECT_STREQ(shape->pasRecord[2].s, "Oak");
  GDBShapeFree(t, shape);
  // Only three rows are left, so there is no ninth to delete.
  EXPECT_EQ(info->DeleteShape(t, 9), 0);
  GDBClose(fp);

  // Opened for reading: nothing is written.
  t = FirstLayer("ODBC:t d=edit", "r", &fp);
  ASSERT_NE(t, nullptr);
  shape = info->GetShape(t, 1);
  ASSERT_NE(shape, nullptr);
  // The shape is unchanged and valid, so the mode of the data set is the only reason to refuse it.
  EXPECT_EQ(info->SetShape(t, 1, shape), 0);
  EXPECT_NE(std::string(IMPErrString()).find("open for reading"), std::string::npos) << IMPErrString();
  EXPECT_EQ(info->DeleteShape(t, 1), 0);
  GDBShapeFree(t, shape);
  GDBClose(fp);
  EXPECT_EQ(Rows(source, "select count(*) from t"), "3\n");
}

// Writes vertices through a layer that reads geometry, then writes a row through one that does
// not, and checks that the second write leaves the stored vertices in place.
TEST(ADOWrite, GeometryWrittenAndGeometryNeverReadKept) {
  Source& source = Shared();
  FreshEdit(source);
  FILE* fp = Open("ODBC: d=edit", "r+");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  GDBInfo_s* info = GDBGetFormatInfo(160);
  GDBLayer_t* parcels = nullptr;
  // Looks the table up by name, so the case does not depend on the order in which the source lists
  // its tables.
  for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, 0); s != -1; s = GDBSegNext(fp, GDB_SEG_VECTOR, s)) {
    GDBLayer_t* layer = info->GetLayer(fp, s);
    if (std::strcmp(layer->pszName, "parcels") == 0) parcels = layer;
  }
  ASSERT_NE(parcels, nullptr);
  // Moved vertices go back as the source's polyline of millionths.
  GDBShape* shape = info->GetShape(parcels, 1);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nVertices, 2);
  shape->pasVertices[0] = {10.5, -2.25, 0};
  shape->pasVertices[1] = {10.75, -2.5, 0};
  EXPECT_EQ(info->SetShape(parcels, 1, shape), 1) << IMPErrString();
  // A new shape's geometry too.
  shape->pasRecord[0].i = 2;
  // The y value is one millionth, the smallest step the stored form can hold; vertex 0 keeps the
  // values set above.
  shape->pasVertices[1] = {-1.0, 0.000001, 0};
  // One row is stored, so CreateShape gives 2 and writing that number adds a row.
  EXPECT_EQ(info->SetShape(parcels, info->CreateShape(parcels, -1), shape), 1) << IMPErrString();
  GDBShapeFree(parcels, shape);
  for (int id = 1; id <= 2; ++id) {
    shape = info->GetShape(parcels, id);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->nVertices, 2);
    EXPECT_DOUBLE_EQ(shape->pasVertices[0].x, 10.5);
    EXPECT_DOUBLE_EQ(shape->pasVertices[0].y, -2.25);
    EXPECT_DOUBLE_EQ(shape->pasVertices[1].x, id == 1 ? 10.75 : -1.0);
    EXPECT_DOUBLE_EQ(shape->pasVertices[1].y, id == 1 ? -2.5 : 0.000001);
    GDBShapeFree(parcels, shape);
  }
  // After the count 02000000 and four zero words, 10.5 is 10500000 or 00A037A0, written A037A000,
  // and -2.25 is -2250000 or FFDDAAF0, written F0AADDFF. With a single ring the ring column stays
  // Null.
  EXPECT_EQ(Rows(source, "select id, hex(OBJ_LOC), RING_STAR is null from parcels where id = 1"),
            "1|0200000000000000000000000000000000000000A037A000F0AADDFF3008A40060DAD9FF|1\n");

  GDBClose(fp);

  // A table selected by its name reads no geometry, so writing one of its
  // shapes keeps the stored geometry.
  parcels = FirstLayer("ODBC:parcels d=edit", "r+", &fp);
  ASSERT_NE(parcels, nullptr);
  shape = info->GetShape(parcels, 1);
  ASSERT_NE(shape, nullptr);
  // The empty vertex list means here that geometry was not read, not that the row has none.
  EXPECT_EQ(shape->nVertices, 0);
  shape->pasRecord[0].i = 9;
  EXPECT_EQ(info->SetShape(parcels, 1, shape), 1) << IMPErrString();
  GDBShapeFree(parcels, shape);
  GDBClose(fp);
  // The id has changed to 9 while the geometry still has its 36 bytes: 20 for the head and 8 for
  // each of two vertices.
  EXPECT_EQ(Rows(source, "select id, length(OBJ_LOC) from parcels where rowid = 1"), "9|36\n");
}

}  // namespace adolink_test

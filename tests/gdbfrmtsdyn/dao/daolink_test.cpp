// The DAO plug-in module on SQLite data sources reached through the SQLite
// ODBC driver: tables as layers, records and shapes, failures, and new
// tables written through the data access layer and read back.
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/pluginstubs.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "plugininstall.h"
#include "testsupport.h"

namespace daolink_test {

const char kDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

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

// Three SQLite data sources described by the test's own ODBC files, and
// an installation whose program folder holds the module, which the stub
// driver loads by its name and whose entry fills the records of the
// formats it serves (the ADO module beside it, for the tests of that
// module in the same process). The ODBC files are named only while a data
// set is opened: other tests of the process name their own.
struct Source : plugininstall::PlugInInstallation {
  std::string gis, sites, edit;
  ScopedEnv user{"ODBCUSER", nullptr}, password{"ODBCPASSWD", nullptr}, database{"ODBCDATABASE", nullptr},
      dsn{"ODBCDATASOURCENAME", nullptr};
  GDBInfo_s* info = nullptr;

  Source()
      : PlugInInstallation(ZYQ_DAOLINK, {"daolink"}),
        gis(data.file("gis.db")),
        sites(data.file("sites.db")),
        edit(data.file("edit.db")) {
    WriteFile(data.file("odbcinst.ini"), std::string("[SQLite3]\nDriver=") + kDriver + "\n");
    WriteFile(data.file("odbc.ini"), "[daogis]\nDriver=SQLite3\nDatabase=" + gis +
                                         "\n[daosites]\nDriver=SQLite3\nDatabase=" + sites +
                                         "\n[daoedit]\nDriver=SQLite3\nDatabase=" + edit + "\n");
    Sql(gis,
        "create table parcels(id INTEGER, name VARCHAR(80), area REAL, built DATE, open BOOLEAN, note VARCHAR(255),"
        " memo TEXT);"
        "insert into parcels values(1, 'north field', 250.5, '2000-01-01', 1, 'short', 'm');"
        "insert into parcels values(2, 'mill', 80.25, NULL, 0, 'a note of some length', 'm');"
        "insert into parcels values(3, 'south', 120.5, '2007-02-28', 1, NULL, NULL);"
        "create table roads(kind VARCHAR(20), lanes INTEGER); insert into roads values('motorway', 4);"
        "create table \"GIS.ROADS\"(x INTEGER);"
        "create table GDB_Items(a INTEGER); create table roads_Shape_Index(a INTEGER); create table gdb_items2(a);"
        "create view sales_view as select name from parcels;");
    // Two points in millionths: (1.5, -2.0), (1.6, -2.1).
    Sql(sites,
        "create table sites(OBJ_LOC BLOB, label VARCHAR(10));"
        "insert into sites values(X'020000000000000000000000000000000000000060E31600"
        "807BE1FF006A1800E0F4DFFF', 'well');");
    Sql(edit, "create table ROADS(name VARCHAR(20)); insert into ROADS values('A1');");
    WriteFile(home.file("exe/adolink_910.so"), ReadFile(ZYQ_ADOLINK));
    DAOBaseRegister();
    MDBDAORegister();
    XLSDAORegister();
    EXPECT_EQ(DAOLoadPlugIn("ODBC:"), 1);
    info = GDBGetFormatInfo(107);
    for (int format : {152, 153}) EXPECT_EQ(GDBGetFormatInfo(format)->Open, info->Open) << format;
  }
  void Sql(const std::string& db, const std::string& sql) {
    WriteFile(data.file("in.sql"), sql);
    EXPECT_EQ(std::system(("sqlite3 " + ShellWord(db) + " < " + ShellWord(data.file("in.sql"))).c_str()), 0);
  }
  // The SQLite ODBC driver leaves a little of every connection behind, in
  // frames the leak checker cannot name.
  FILE* Open(const char* name, const char* mode = "r") {
#ifdef __SANITIZE_ADDRESS__
    __lsan::ScopedDisabler quiet;
#endif
    ScopedEnv sysini("ODBCSYSINI", data.path().c_str()), ini("ODBCINI", data.file("odbc.ini").c_str());
    return info->Open(name, mode);
  }
  FILE* Create(const char* name) {
#ifdef __SANITIZE_ADDRESS__
    __lsan::ScopedDisabler quiet;
#endif
    ScopedEnv sysini("ODBCSYSINI", data.path().c_str()), ini("ODBCINI", data.file("odbc.ini").c_str());
    return info->Create(name, 0, 0, 0, 0, nullptr);
  }
};

// One per process: the driver manager keeps the ODBC files it has read.
Source& Shared() {
  static Source source;
  return source;
}

std::map<std::string, GDBLayer_t*> Layers(FILE* fp) {
  std::map<std::string, GDBLayer_t*> layers;
  for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, 0); s != -1; s = GDBSegNext(fp, GDB_SEG_VECTOR, s))
    if (GDBLayer_t* layer = GDBGetLayer(fp, s)) layers[layer->pszName] = layer;
  return layers;
}

std::vector<int> Walk(GDBLayer_t* layer) {
  std::vector<int> ids;
  int id = -1;
  do {
    id = layer->psInfo->GetNextShapeId(layer, id);
    ids.push_back(id);
  } while (id != -1 && ids.size() < 10);
  return ids;
}

int Width(GDBLayer_t* layer, int i) {
  int decimals = 0, right = 0;
  return GDBGetFieldWidth(layer, i, &decimals, &right);
}

TEST(DAOSource, TablesBecomeLayersAndRecordsShapes) {
  Source& source = Shared();
  FILE* fp = source.Open("ODBC:d=daogis");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 107);
  EXPECT_STREQ(fp2filename(fp), "ODBC:D=DAOGIS");
  EXPECT_EQ(GDBSegNext(fp, 1, 0), -1);
  // Metadata and index tables and the view are not layers; GIS.ROADS is
  // read without its owner.
  std::map<std::string, GDBLayer_t*> layers = Layers(fp);
  std::vector<std::string> names;
  for (const auto& l : layers) names.push_back(l.first);
  EXPECT_EQ(names, (std::vector<std::string>{"ROADS", "gdb_items2", "parcels", "roads"}));
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, -1), 1);
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 4), -1);
  ASSERT_EQ(layers["ROADS"]->nFields, 2);
  EXPECT_STREQ(GDBGetFieldName(layers["ROADS"], 0), "kind");

  GDBLayer_t* parcels = layers["parcels"];
  ASSERT_NE(parcels, nullptr);
  EXPECT_EQ(parcels->nShapes, 3);
  EXPECT_EQ(parcels->nReadCacheSize, 60000);
  struct Field {
    const char* name;
    int type;
    int width;
  } fields[] = {{"id", GDB_FIELD_INTEGER, -1},   {"name", GDB_FIELD_STRING, 80},  {"area", GDB_FIELD_DOUBLE, -1},
                {"built", GDB_FIELD_STRING, 20}, {"open", GDB_FIELD_INTEGER, -1}, {"note", GDB_FIELD_STRING, 21},
                {"memo", GDB_FIELD_STRING, 30}};
  // The long text column takes the width of its longest first value.
  ASSERT_EQ(parcels->nFields, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(GDBGetFieldName(parcels, i), fields[i].name);
    EXPECT_EQ(GDBGetFieldType(parcels, i), fields[i].type) << fields[i].name;
    if (fields[i].width > 0) EXPECT_EQ(Width(parcels, i), fields[i].width) << fields[i].name;
  }
  EXPECT_EQ(Walk(parcels), (std::vector<int>{1, 2, 3, -1}));

  // Values as the sqlite3 command line prints them.
  const std::string printed = Output("sqlite3 -separator '|' " + ShellWord(source.gis) +
                                     " \"select id, name, area, ifnull(note, '') from parcels\"");
  std::string read;
  for (int id = 1; id <= 3; ++id) {
    GDBShape* shape = source.info->GetShape(parcels, id);
    ASSERT_NE(shape, nullptr) << id;
    char line[256];
    std::snprintf(line, sizeof line, "%d|%s|%.15g|%s\n", shape->pasRecord[0].i, shape->pasRecord[1].s,
                  shape->pasRecord[2].d, shape->pasRecord[5].s);
    EXPECT_STREQ(shape->pasRecord[6].s, "Data Type NOT supported");
    if (id == 1) {
      EXPECT_STREQ(shape->pasRecord[3].s, "2000-1-1");
      EXPECT_EQ(shape->pasRecord[4].i, -1);
    }
    if (id == 2) {
      EXPECT_STREQ(shape->pasRecord[3].s, "");  // no date
      EXPECT_EQ(shape->pasRecord[4].i, 0);
    }
    if (id == 3) EXPECT_STREQ(shape->pasRecord[3].s, "2007-2-28");
    read += line;
    GDBShapeFree(parcels, shape);
  }
  EXPECT_EQ(read, printed);
  // Out of order: from the first record again.
  GDBShape* again = source.info->GetShape(parcels, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->pasRecord[1].s, "north field");
  GDBShapeFree(parcels, again);
  EXPECT_EQ(source.info->GetShape(parcels, 0), nullptr);
  EXPECT_EQ(source.info->GetShape(parcels, 4), nullptr);
  EXPECT_NE(std::strstr(IMPErrString(), "FAILED to move to record 4"), nullptr) << IMPErrString();

  StringList meta = source.info->MetaDataIO(fp, 0, GDB_SEG_VECTOR, parcels->nSegment, nullptr);
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta[0], "LAYER_TYPE: TABLE");
  DestroyStringList(meta);
  EXPECT_EQ(source.info->MetaDataIO(fp, 1, GDB_SEG_VECTOR, parcels->nSegment, nullptr), nullptr);
  GDBClose(fp);

  // A table word opens that table alone, named as written.
  fp = source.Open("ODBC:D=daogis T=parcels");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  layers = Layers(fp);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers.begin()->first, "PARCELS");
  EXPECT_EQ(Walk(layers.begin()->second), (std::vector<int>{1, 2, 3, -1}));
  GDBClose(fp);
}

TEST(DAOSource, ObjLocGeometryAndItsProjection) {
  Source& source = Shared();
  FILE* fp = source.Open("ODBC:D=daosites");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  GDBLayer_t* sites = Layers(fp)["sites"];
  ASSERT_NE(sites, nullptr);
  ASSERT_EQ(sites->nFields, 3);
  EXPECT_EQ(GDBGetFieldType(sites, 0), GDB_FIELD_STRING);
  EXPECT_STREQ(GDBGetFieldName(sites, 2), "RingStart");
  EXPECT_EQ(GDBGetFieldType(sites, 2), GDB_FIELD_COUNTED_INT);
  GDBShape* shape = source.info->GetShape(sites, 1);
  ASSERT_NE(shape, nullptr) << IMPErrString();
  EXPECT_STREQ(shape->pasRecord[0].s, "Spatial");
  EXPECT_STREQ(shape->pasRecord[1].s, "well");
  ASSERT_EQ(shape->nVertices, 2);
  EXPECT_DOUBLE_EQ(shape->pasVertices[0].x, 1.5);
  EXPECT_DOUBLE_EQ(shape->pasVertices[0].y, -2.0);
  EXPECT_DOUBLE_EQ(shape->pasVertices[1].x, 1.6);
  EXPECT_DOUBLE_EQ(shape->pasVertices[1].y, -2.1);
  GDBShapeFree(sites, shape);
  ProjInfo_t projection{};
  source.info->GetProjectionInfo(sites, &projection);
  EXPECT_EQ(std::string(projection.geosys).rfind("LONG", 0), 0u) << projection.geosys;
  // A geometry column without kind: no LAYER_TYPE entry.
  EXPECT_EQ(source.info->MetaDataIO(fp, 0, GDB_SEG_VECTOR, sites->nSegment, nullptr), nullptr);
  GDBClose(fp);
}

TEST(DAOSource, FailuresAndFilesThatAreNotWritable) {
  Source& source = Shared();
  struct Case {
    const char* name;
    const char* message;
  } opens[] = {
      {"ODBC:X=1", "There is a wrong symbol used in the login call"},
      {"ODBC:D=nosuchsource", "FAILED to connect to ODBC database. 'Error "},
      {"ODBC:D=daogis P=a;DRIVER=x", "FAILED to connect to ODBC database."},
  };
  for (const Case& c : opens) {
    EXPECT_EQ(source.Open(c.name), nullptr) << c.name;
    EXPECT_NE(std::strstr(IMPErrString(), c.message), nullptr) << c.name << ": " << IMPErrString();
  }
  // Unknown kinds give no handle.
  EXPECT_EQ(source.Open(source.data.file("report.txt").c_str()), nullptr);
  // The file kinds' readers are not installed here; reading them fails
  // with the connection message, writing them is refused outright.
  const std::string book = source.data.file("prices.xls");
  WriteFile(book, "not a workbook");
  struct Create {
    std::string name;
    const char* message;
  } creates[] = {
      {source.data.file("notes.txt"), "has an incorrect extention."},
      {source.data.file("new.mdb"), "FAILED to create an MS Access Database. ERROR: 'Error 0 : writing Access"},
      {book, "FAILED to connect to MS Excel. 'Error 0 : writing Excel workbooks is not available on this platform"},
  };
  for (const Create& c : creates) {
    EXPECT_EQ(source.Create(c.name.c_str()), nullptr) << c.name;
    EXPECT_NE(std::strstr(IMPErrString(), c.message), nullptr) << c.name << ": " << IMPErrString();
  }
  EXPECT_EQ(source.Open(book.c_str()), nullptr);
  EXPECT_NE(std::strstr(IMPErrString(), "FAILED to connect to MS Excel."), nullptr) << IMPErrString();
  EXPECT_EQ(source.Open(source.data.file("parcels.mdb").c_str()), nullptr);
  EXPECT_NE(std::strstr(IMPErrString(), "FAILED to connect to MS Access database."), nullptr) << IMPErrString();

  // A password stays out of the handle's name.
  FILE* fp = source.Open("ODBC:D=daogis P=hidden");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_STREQ(fp2filename(fp), "ODBC:D=DAOGIS");
  GDBClose(fp);
}

GDBShape* Record(GDBLayer_t* layer, const char* name, int pop, double area) {
  GDBShape* shape = GDBShapeAlloc(layer);
  std::free(shape->pasRecord[0].s);
  shape->pasRecord[0].s = strdup(name);
  shape->pasRecord[1].i = pop;
  shape->pasRecord[2].d = area;
  return shape;
}

TEST(DAOWrite, NewTableWrittenReadBackUpdatedAndCleared) {
  Source& source = Shared();
  FILE* fp = source.Create("ODBC:D=daoedit");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(GDBCreateLayer(fp, "roads", "roads", nullptr), nullptr);
  EXPECT_NE(std::strstr(IMPErrString(), "FAILED to create table: roads.\nA table by that name already exists."),
            nullptr)
      << IMPErrString();
  GDBLayer_t* layer = GDBCreateLayer(fp, "sites", "sites", nullptr);
  ASSERT_NE(layer, nullptr) << IMPErrString();
  EXPECT_EQ(GDBAddField(layer, "name", GDB_FIELD_STRING, nullptr, GDBGenFieldFormat(GDB_FIELD_STRING, 80, 0, 1)), 0);
  EXPECT_EQ(GDBAddField(layer, "pop", GDB_FIELD_INTEGER, nullptr), 1);
  EXPECT_EQ(GDBAddField(layer, "area", GDB_FIELD_DOUBLE, nullptr), 2);
  EXPECT_EQ(GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr), -1);
  // A pending layer has no records to walk yet.
  EXPECT_EQ(Walk(layer), (std::vector<int>{-1}));
  const char* tricky = "Elm's; drop table ROADS; --";
  const struct {
    const char* name;
    int pop;
    double area;
  } rows[] = {{tricky, 7, 2.5}, {"", 0, 1.0 / 3}};
  for (const auto& row : rows) {
    const int id = source.info->CreateShape(layer, 0);
    GDBShape* shape = Record(layer, row.name, row.pop, row.area);
    EXPECT_EQ(source.info->SetShape(layer, id, shape), 1) << IMPErrString();
    GDBShapeFree(layer, shape);
  }
  GDBClose(fp);

  const std::string db = ShellWord(source.edit);
  EXPECT_EQ(Output("sqlite3 " + db + " \"select name || '|' || type from pragma_table_info('sites')\""),
            "name|VARCHAR(80)\npop|INTEGER\narea|DOUBLE PRECISION\n");
  // Stored as typed, an empty text as one blank; nothing else ran.
  EXPECT_EQ(Output("sqlite3 -separator '|' " + db + " 'select * from sites'"),
            std::string(tricky) + "|7|2.5\n |0|0.333333333333333\n");
  EXPECT_EQ(Output("sqlite3 " + db + " 'select name from ROADS'"), "A1\n");

  fp = source.Create("ODBC:D=daoedit");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  layer = Layers(fp)["sites"];
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Walk(layer), (std::vector<int>{1, 2, -1}));
  GDBShape* shape = source.info->GetShape(layer, 2);
  ASSERT_NE(shape, nullptr);
  EXPECT_STREQ(shape->pasRecord[0].s, " ");
  EXPECT_NEAR(shape->pasRecord[2].d, 1.0 / 3, 1e-14);
  GDBShapeFree(layer, shape);
  // A record beyond the next one is refused, and nothing is added.
  shape = Record(layer, "Oak", 9, 4.0);
  EXPECT_EQ(source.info->SetShape(layer, 5, shape), 0);
  EXPECT_NE(std::strstr(IMPErrString(), "FAILED to manipulate recordset. ERROR: '"), nullptr) << IMPErrString();
  // Record 2 (found by its values, the third one 1/3) changes alone.
  EXPECT_EQ(source.info->SetShape(layer, 2, shape), 1) << IMPErrString();
  GDBShapeFree(layer, shape);
  EXPECT_EQ(Output("sqlite3 -separator '|' " + db + " 'select * from sites'"),
            std::string(tricky) + "|7|2.5\nOak|9|4.0\n");
  // New ids come after the records the table holds.
  EXPECT_EQ(source.info->CreateShape(layer, 0), 3);
  EXPECT_EQ(source.info->ClearLayer(layer), 1);
  EXPECT_EQ(layer->nFields, 0);
  EXPECT_EQ(source.info->CreateShape(layer, 0), 1);
  EXPECT_EQ(source.info->CreateShape(layer, 0), 2);
  GDBClose(fp);
  EXPECT_EQ(Output("sqlite3 " + db + " \"select count(*) from sqlite_master where name = 'sites'\""), "0\n");
}

}  // namespace daolink_test

#include "gdbfrmtsdyn/ado/adorules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "gdbfrmtsdyn/common/dbspatial.h"
#include "platform/datasource/datasource.h"
#include "testsupport.h"

namespace adorules_test {

std::vector<uint8_t> ObjLoc(const std::vector<int32_t>& xy) {
  std::vector<uint8_t> blob(20 + 4 * xy.size(), 0xEE);
  auto put = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) blob[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  put(0, static_cast<int32_t>(xy.size() / 2));
  for (size_t i = 0; i < xy.size(); ++i) put(20 + 4 * i, xy[i]);
  return blob;
}

TEST(ADONames, ConnectionTableAndHandleName) {
  ScopedEnv user("ODBCUSER", nullptr), password("ODBCPASSWD", nullptr);
  struct Case {
    const char* name;
    int result;
    const char* connection;
    const char* table;  // null: none
  } cases[] = {
      {"ODBC:roads d=gis+main u=surveyor", ADO_NAME_OK, "DATABASE=main;UID=surveyor;PWD=;DSN=gis", "roads"},
      {"ODBC:roads U=surveyor D=gis+main", ADO_NAME_OK, "DATABASE=main;UID=surveyor;PWD=;DSN=gis", "roads"},
      {"ODBC:", ADO_NAME_OK, "DATABASE=;UID=;PWD=;DSN=", nullptr},
      {"ODBC: w=\"area > 1; drop table parcels\" d=gis", ADO_NAME_OK, "DATABASE=;UID=;PWD=;DSN=gis", nullptr},
      {"ODBC:we\"ird d=sites", ADO_NAME_OK, "DATABASE=;UID=;PWD=;DSN=sites", "we\"ird"},
      {"odbc:roads", ADO_NAME_INVALID, "", nullptr},
      {"ODBC:roads x=1", ADO_NAME_INVALID, "", nullptr},
      {"ODBC:roads d=gis+main+old", ADO_NAME_OK, "DATABASE=;UID=;PWD=;DSN=gis", "roads"},
      {"ODBC:roads d=gis u=a;DRIVER=evil", ADO_NAME_REFUSED, "", nullptr},
      {"ODBC:roads d=gis p={x}", ADO_NAME_REFUSED, "", nullptr},
      {"ODBC:roads\textra words d=gis", ADO_NAME_REFUSED, "", nullptr},
      {"ODBC:roads p=0123456789012345678901234567890123456789012345678901234567890123 d=gis", ADO_NAME_REFUSED, "",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ADOODBCName out;
    std::string reason;
    ASSERT_EQ(ADOParseODBCName(c.name, &out, &reason), c.result);
    if (c.result == ADO_NAME_REFUSED) EXPECT_FALSE(reason.empty());
    if (c.result != ADO_NAME_OK) continue;
    EXPECT_EQ(out.connection, c.connection);
    EXPECT_EQ(out.hasTable, c.table != nullptr);
    if (c.table) EXPECT_EQ(out.table, c.table);
  }
}

TEST(ADONames, EnvironmentFillsMissingCredentialsAndThePasswordStaysOutOfTheHandleName) {
  ScopedEnv user("ODBCUSER", "envuser"), password("ODBCPASSWD", "envsecret");
  ADOODBCName out;
  std::string reason;
  ASSERT_EQ(ADOParseODBCName("ODBC:roads d=gis", &out, &reason), ADO_NAME_OK);
  EXPECT_EQ(out.connection, "DATABASE=;UID=envuser;PWD=envsecret;DSN=gis");
  ASSERT_EQ(ADOParseODBCName("ODBC:roads w=\"a = 'p=1'\" u=me p=s3cret d=gis", &out, &reason), ADO_NAME_OK);
  EXPECT_EQ(out.connection, "DATABASE=;UID=me;PWD=s3cret;DSN=gis");
  EXPECT_EQ(out.handleName.find("s3cret"), std::string::npos) << out.handleName;
  EXPECT_EQ(out.handleName, "ODBC:roads w=\"a = 'p=1'\" u=me d=gis");
  EXPECT_EQ(out.condition, "a = 'p=1'");
}

TEST(ADONames, ConditionsStayOneCondition) {
  struct Case {
    const char* condition;
    bool safe;
  } cases[] = {{"area > 100", true},     {"name = 'a;b'", true},      {"area > 1; drop table x", false},
               {"area > 1 -- x", false}, {"area > 1 /* x */", false}, {"name = 'open", false},
               {"name = '--'", true}};
  for (const Case& c : cases) EXPECT_EQ(ADOConditionIsSafe(c.condition), c.safe) << c.condition;
}

TEST(ADOTables, OfferedByDriver) {
  struct Case {
    const char* source;
    const char* table;
    const char* type;
    int offered;
  } cases[] = {
      {"TORODBC.DLL", "roads", "VIEW", 1},
      {"TORODBC.DLL", "streets", "VIEW", 0},
      {"torodbc.dll", "ROADS", "VIEW", 1},
      {"TORODBC.DLL", "roads", "TABLE", 0},
      {"SQOR", "PARCELS", "TABLE", 1},
      {"SQOR", "PARCEL_VIEW", "VIEW", 1},
      {"SQOR", "MDSYS_CS_SRS", "TABLE", 0},
      {"SQOR", "ALL_TABLES", "VIEW", 0},
      {"libsqlite3odbc.so", "parcels", "TABLE", 1},
      {"libsqlite3odbc.so", "sales_view", "VIEW", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ADOIsLayerTable(c.source, c.table, c.type), c.offered) << c.source << " " << c.table << " " << c.type;
}

TEST(ADOTables, ProjectionByFieldsAndTheSpatialDriver) {
  struct Case {
    bool geographic, studyArea;
    const char* source;
    int flag;
    int rule;
  } cases[] = {
      {true, true, "sqlite3odbc.so", 0, ADO_PROJECTION_GEOGRAPHIC},
      {false, true, "sqlite3odbc.so", 0, ADO_PROJECTION_STUDY_AREA},
      {false, false, "sqlite3odbc.so", 1, ADO_PROJECTION_NONE},
      {false, true, "TORODBC.DLL", 1, ADO_PROJECTION_GEOGRAPHIC},
      {false, false, "torodbc.dll", 1, ADO_PROJECTION_GEOGRAPHIC},
      {false, false, "TORODBC.DLL", 0, ADO_PROJECTION_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ADOProjectionRule(c.geographic, c.studyArea, c.source, c.flag), c.rule) << c.source << c.flag;
}

TEST(ADOFields, FromColumnTypes) {
  struct Case {
    const char* name;
    int adoType;
    int64_t size;
    int type;
    int width;
    bool ring, geometry;
  } cases[] = {
      {"id", DS_TYPE_INTEGER, 0, GDB_FIELD_INTEGER, 0, false, false},
      {"flag", DS_TYPE_BOOLEAN, 0, GDB_FIELD_INTEGER, 0, false, false},
      {"area", DS_TYPE_DOUBLE, 0, GDB_FIELD_DOUBLE, 0, false, false},
      {"price", DS_TYPE_CURRENCY, 0, GDB_FIELD_DOUBLE, 0, false, false},
      {"name", DS_TYPE_VARCHAR, 12, GDB_FIELD_STRING, 12, false, false},
      {"note", DS_TYPE_LONGVARCHAR, 80, GDB_FIELD_STRING, 10, false, false},
      {"empty", DS_TYPE_VARCHAR, 0, GDB_FIELD_STRING, 0, false, false},
      {"when", DS_TYPE_DBTIMESTAMP, 0, GDB_FIELD_STRING, 20, false, false},
      {"day", DS_TYPE_DBDATE, 0, GDB_FIELD_STRING, 20, false, false},
      {"key", DS_TYPE_GUID, 0, GDB_FIELD_STRING, 30, false, false},
      {"obj_loc", DS_TYPE_LONGVARBINARY, 0, GDB_FIELD_STRING, 30, false, true},
      {"RING_STAR", DS_TYPE_LONGVARBINARY, 0, GDB_FIELD_COUNTED_INT, 0, true, false},
      {"picture", DS_TYPE_LONGVARBINARY, 0, GDB_FIELD_STRING, 30, false, false},
      {"raw", DS_TYPE_VARBINARY, 0, 0, 0, false, false},
      {"OBJ_LOC", DS_TYPE_BINARY, 0, GDB_FIELD_STRING, 30, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ADOFieldRule rule = ADOFieldRuleFor(c.name, c.adoType, c.size);
    EXPECT_EQ(rule.type, c.type);
    if (c.type == GDB_FIELD_STRING) EXPECT_EQ(rule.width, c.width);
    EXPECT_EQ(rule.ring, c.ring);
    EXPECT_EQ(rule.geometry, c.geometry);
  }
}

TEST(ADOValues, CurrencyDecimalAndDates) {
  EXPECT_DOUBLE_EQ(ADOCurrencyAsDouble(123456), 12.3456);
  DSDecimal decimal;
  decimal.scale = 2;
  decimal.sign = 0x80;
  decimal.magnitude[0] = 12345 & 0xFF;
  decimal.magnitude[1] = 12345 >> 8;
  EXPECT_DOUBLE_EQ(ADODecimalAsDouble(decimal), -123.45);
  EXPECT_EQ(ADODecimalAsDouble(DSDecimal()), 0.0);
  struct Case {
    double date;
    const char* text;
  } cases[] = {{36526.75, "2000-1-1 18:0:0"},
               {36526.0, "2000-1-1"},
               {39141.0, "2007-2-28"},
               {36585.0, "2000-2-29"},
               {2.5, "1900-1-1 12:0:0"}};
  for (const Case& c : cases) EXPECT_EQ(ADOFormatDate(c.date), c.text) << c.date;
}

TEST(ADOGeometry, ObjLocVerticesAndRingStarts) {
  std::vector<uint8_t> two = ObjLoc({1500000, -2000000, 1600000, -2100000});
  auto pairs = DBObjLocPairs(two.data(), two.size());
  ASSERT_EQ(pairs.size(), 2u);
  GDBVertex a = DBObjLocVertex(pairs[0]), b = DBObjLocVertex(pairs[1]);
  EXPECT_DOUBLE_EQ(a.x, 1.5);
  EXPECT_DOUBLE_EQ(a.y, -2.0);
  EXPECT_DOUBLE_EQ(b.x, 1.6);
  EXPECT_DOUBLE_EQ(b.y, -2.1);
  EXPECT_EQ(b.z, 0.0);
  EXPECT_TRUE(ADORingStarts(two.data(), two.size()).empty());
  // Points 0 and 4 equal, 5 and 8 equal: one more ring, from 5.
  std::vector<uint8_t> nine = ObjLoc({0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 5, 5, 6, 5, 6, 6, 5, 5});
  EXPECT_EQ(ADORingStarts(nine.data(), nine.size()), std::vector<int32_t>{5});
  // A count beyond the bytes gives only the points the blob holds.
  std::vector<uint8_t> cut = two;
  cut[0] = 200;
  EXPECT_EQ(DBObjLocPairs(cut.data(), cut.size()).size(), 2u);
}

}  // namespace adorules_test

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

// What a statement's parameters hold, as one text: kinds and values.
std::string Bound(const ADOStatement& s) {
  std::string text;
  for (const DSParameter& p : s.parameters) {
    if (!text.empty()) text += " | ";
    switch (p.kind) {
      case DSParameter::Null:
        text += "null";
        break;
      case DSParameter::Integer:
        text += "int " + std::to_string(p.integer);
        break;
      case DSParameter::Real:
        text += "real " + std::to_string(p.real);
        break;
      case DSParameter::Text:
        text += "text " + p.bytes;
        break;
      case DSParameter::Bytes:
        text += "bytes " + std::to_string(p.bytes.size());
        break;
      case DSParameter::Date:
        text += "date " + std::to_string(p.real);
        break;
      case DSParameter::Timestamp:
        text += "timestamp " + std::to_string(p.real);
        break;
    }
  }
  return text;
}

ADOColumnRole Role(int type, bool geometry = false, bool ring = false) {
  ADOColumnRole role;
  role.type = type;
  role.geometry = geometry;
  role.writeGeometry = geometry;
  role.ring = ring;
  return role;
}

DSValue Value(DSValue::Kind kind, int64_t integer = 0, const char* text = "") {
  DSValue v;
  v.kind = kind;
  v.integer = integer;
  v.bytes = text;
  return v;
}

TEST(ADOValues, PutIntoFieldsByType) {
  struct Case {
    int type;
    DSValue value;
    char member;  // what the field holds after: 'i', 'd', 's', or '-' untouched
    int64_t integer;
    double real;
    const char* text;
  };
  DSValue big = Value(DSValue::Integer, 5000000000LL);
  DSValue tenth = Value(DSValue::Real);
  tenth.real = 0.1;
  DSValue date = Value(DSValue::Date);
  date.real = 36526.75;
  const Case cases[] = {
      {DS_TYPE_BOOLEAN, Value(DSValue::Integer, -1), 'i', -1, 0, nullptr},
      {DS_TYPE_UNSIGNEDTINYINT, Value(DSValue::Integer, 300), 'i', 44, 0, nullptr},
      {DS_TYPE_BIGINT, big, 'd', 0, 5e9, nullptr},
      {DS_TYPE_SINGLE, tenth, 'd', 0, static_cast<float>(0.1), nullptr},
      {DS_TYPE_DBTIMESTAMP, date, 's', 0, 0, "2000-1-1 18:0:0"},
      {DS_TYPE_GUID, Value(DSValue::Text, 0, "6F9619FF-8B86-D011-B42D-00C04FC964FF"), 's', 0, 0,
       "Data Type NOT supported"},
      {DS_TYPE_GUID, DSValue(), 's', 0, 0, "Data Type NOT supported"},
      {DS_TYPE_VARCHAR, Value(DSValue::Text, 0, "Elm"), 's', 0, 0, "Elm"},
      {DS_TYPE_VARCHAR, DSValue(), '-', 0, 0, nullptr},
      {DS_TYPE_INTEGER, DSValue(), '-', 0, 0, nullptr},
      {DS_TYPE_DBTIME, Value(DSValue::Text, 0, "12:00"), '-', 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GDBField field{};
    field.s = nullptr;
    ADOPutValue(c.type, c.value, &field);
    switch (c.member) {
      case 'i':
        EXPECT_EQ(field.i, c.integer);
        break;
      case 'd':
        EXPECT_DOUBLE_EQ(field.d, c.real);
        break;
      case 's':
        EXPECT_STREQ(field.s, c.text);
        std::free(field.s);
        break;
      default:
        EXPECT_EQ(field.s, nullptr);
    }
  }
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

TEST(ADOWriting, StatementsBindEveryValue) {
  // Integer 7, Double 2.5, VarChar "Elm" with a quote: three parameters.
  const std::vector<ADOValue> values = {ADONewValue(Role(DS_TYPE_INTEGER), nullptr, 7, 0, nullptr, 0),
                                        ADONewValue(Role(DS_TYPE_DOUBLE), nullptr, 0, 2.5, nullptr, 0),
                                        ADONewValue(Role(DS_TYPE_VARCHAR), "El'm", 0, 0, nullptr, 0)};
  ADOStatement insert = ADOInsertStatement("\"t\"", values);
  EXPECT_EQ(insert.text, "INSERT INTO \"t\" VALUES(?, ?, ?)");
  EXPECT_EQ(Bound(insert), "int 7 | real 2.500000 | text El'm");

  const std::vector<std::string> names = {"\"id\"", "\"name\""};
  const std::vector<ADOValue> now = {ADOCurrentValue(Role(DS_TYPE_INTEGER), Value(DSValue::Integer, 3)),
                                     ADOCurrentValue(Role(DS_TYPE_VARCHAR), Value(DSValue::Text, 0, "Elm"))};
  const std::vector<ADOValue> next = {ADONewValue(Role(DS_TYPE_INTEGER), nullptr, 3, 0, nullptr, 0),
                                      ADONewValue(Role(DS_TYPE_VARCHAR), "Oak", 0, 0, nullptr, 0)};
  ADOStatement update;
  ASSERT_TRUE(ADOUpdateStatement("\"t\"", names, next, now, &update));
  EXPECT_EQ(update.text, "UPDATE \"t\" SET \"id\" = ?, \"name\" = ? WHERE \"id\" = ? AND \"name\" = ?");
  EXPECT_EQ(Bound(update), "int 3 | text Oak | int 3 | text Elm");
  ADOStatement erase;
  ASSERT_TRUE(ADODeleteStatement("\"t\"", names, now, &erase));
  EXPECT_EQ(erase.text, "DELETE FROM \"t\" WHERE \"id\" = ? AND \"name\" = ?");
  EXPECT_EQ(Bound(erase), "int 3 | text Elm");

  // A Null is found with IS NULL; a kept column is neither assigned nor a
  // condition, and a row no condition can find is not written at all.
  const std::vector<ADOValue> nullName = {now[0], ADOCurrentValue(Role(DS_TYPE_VARCHAR), DSValue())};
  ASSERT_TRUE(ADODeleteStatement("\"t\"", names, nullName, &erase));
  EXPECT_EQ(erase.text, "DELETE FROM \"t\" WHERE \"id\" = ? AND \"name\" IS NULL");
  // A floating-point value is found within the digits a driver hands out.
  DSValue third = Value(DSValue::Real);
  third.real = -300.0;
  const std::vector<ADOValue> real = {ADOCurrentValue(Role(DS_TYPE_DOUBLE), third), now[1]};
  ASSERT_TRUE(ADODeleteStatement("\"t\"", names, real, &erase));
  EXPECT_EQ(erase.text, "DELETE FROM \"t\" WHERE ABS(\"id\" - ?) <= ? AND \"name\" = ?");
  ASSERT_EQ(erase.parameters.size(), 3u);
  EXPECT_EQ(erase.parameters[0].real, -300.0);
  EXPECT_DOUBLE_EQ(erase.parameters[1].real, 3e-10);
  const std::vector<ADOValue> kept = {ADONewValue(Role(DS_TYPE_GUID), "Data Type NOT supported", 0, 0, nullptr, 0),
                                      next[1]};
  ASSERT_TRUE(ADOUpdateStatement("\"t\"", names, kept, now, &update));
  EXPECT_EQ(update.text, "UPDATE \"t\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ?");
  EXPECT_EQ(ADOInsertStatement("\"t\"", kept).text, "INSERT INTO \"t\" VALUES(NULL, ?)");
  const std::vector<ADOValue> none = {ADOCurrentValue(Role(DS_TYPE_EMPTY), Value(DSValue::Text)),
                                      ADOCurrentValue(Role(DS_TYPE_LONGVARBINARY, false, true), DSValue())};
  EXPECT_FALSE(ADODeleteStatement("\"t\"", names, none, &erase));
  EXPECT_FALSE(ADOUpdateStatement("\"t\"", names, next, none, &update));
}

TEST(ADOWriting, ValuesByType) {
  const GDBVertex line[] = {{10.5, -2.25, 0}, {10.75, -2.5, 0}};
  struct Case {
    ADOColumnRole role;
    const char* text;
    int64_t integer;
    double real;
    const char* sql;  // null: kept
    const char* bound;
  } cases[] = {
      {Role(DS_TYPE_LONGVARBINARY, true), "Spatial", 0, 0, "polyline(?)", "text 10500000 -2250000, 10750000 -2500000"},
      {Role(DS_TYPE_LONGVARBINARY, false, true), nullptr, 0, 0, nullptr, ""},
      {Role(DS_TYPE_LONGVARBINARY), "", 0, 0, nullptr, ""},
      {Role(DS_TYPE_BOOLEAN), nullptr, -1, 0, "?", "int 1"},
      {Role(DS_TYPE_BIGINT), nullptr, 0, 5000000000.9, "?", "int 5000000000"},
      {Role(DS_TYPE_SMALLINT), nullptr, -4, 0, "?", "int -4"},
      {Role(DS_TYPE_NUMERIC), nullptr, 0, -1.25, "?", "real -1.250000"},
      {Role(DS_TYPE_DBDATE), "2000-2-29", 0, 0, "?", "date 36585.000000"},
      {Role(DS_TYPE_DBTIMESTAMP), "2000-1-1 18:0:0", 0, 0, "?", "timestamp 36526.750000"},
      {Role(DS_TYPE_DBDATE), "", 0, 0, "?", "null"},
      {Role(DS_TYPE_DBDATE), "soon", 0, 0, "?", "text soon"},
      {Role(DS_TYPE_VARCHAR), nullptr, 0, 0, "?", "null"},
      {Role(DS_TYPE_GUID), "Data Type NOT supported", 0, 0, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.role.type) + " " + (c.text ? c.text : "(none)"));
    ADOValue v = ADONewValue(c.role, c.text, c.integer, c.real, line, 2);
    EXPECT_EQ(v.keep, c.sql == nullptr);
    if (v.keep) continue;
    EXPECT_EQ(v.sql, c.sql);
    EXPECT_EQ(Bound(ADOStatement{"", {v.parameter}}), c.bound);
  }
  // A stored blob's points as stored; the current value binds the bytes.
  std::vector<uint8_t> blob = ObjLoc({10500000, -2250000, -1, 7});
  EXPECT_EQ(ADOPolylinePointsOfBlob(blob.data(), blob.size()), "10500000 -2250000, -1 7");
  EXPECT_EQ(ADOPolylinePoints(line, 0), "");
  DSValue stored = Value(DSValue::Bytes, 0, "");
  stored.bytes.assign(blob.begin(), blob.end());
  EXPECT_EQ(Bound(ADOStatement{"", {ADOCurrentValue(Role(DS_TYPE_LONGVARBINARY, true), stored).parameter}}),
            "bytes 36");
  // A Boolean read as -1 finds the stored 1; a decimal is found by its
  // exact digits.
  EXPECT_EQ(ADOCurrentValue(Role(DS_TYPE_BOOLEAN), Value(DSValue::Integer, -1)).parameter.integer, 1);
  DSValue decimal;
  decimal.kind = DSValue::Decimal;
  decimal.decimal.scale = 3;
  decimal.decimal.sign = 0x80;
  decimal.decimal.magnitude[0] = 5;
  EXPECT_EQ(ADOCurrentValue(Role(DS_TYPE_DECIMAL), decimal).parameter.bytes, "-0.005");
  double date = 0;
  bool hasTime = true;
  EXPECT_TRUE(ADOParseDate("2007-2-28", &date, &hasTime));
  EXPECT_EQ(date, 39141.0);
  EXPECT_FALSE(hasTime);
  EXPECT_FALSE(ADOParseDate("2007-2-28 x", &date, &hasTime));
  EXPECT_FALSE(ADOParseDate("2007-13-1", &date, &hasTime));
}

}  // namespace adorules_test

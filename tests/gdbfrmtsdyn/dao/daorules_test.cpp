// The DAO plug-in's rules: data-set names, connection ladders, tables and
// layer names, column types, dates and the checks of new tables.
#include "gdbfrmtsdyn/dao/daorules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "platform/datasource/datasource.h"

namespace daorules_test {

// Each row is one name with the result expected of it. Bare file names are completed with the
// current directory passed in, and both slash and backslash end a folder.
TEST(DAONames, FilesAndODBCNames) {
  // These defaults fill what a name leaves out: PW where it has no P=, MAIN where D= has no part
  // after a plus sign. A value in the name wins, so D=SRC+DB1 connects to DB1 and not to MAIN.
  const DAOLogin env{"", "PW", "MAIN", ""};
  struct Case {
    const char* name;
    int result;
    DAOSourceKind kind;
    int format;
    // The extension is kept as it was written, mdb or MDB, while the kind is found without regard
    // to case. An ODBC name gives odbc in lower case.
    const char* kindText;
    // For Paradox this is the folder and not the file, since the folder is the database and its
    // files are the tables.
    const char* database;
    const char* handle;
    // Filled for ODBC names only. Names are put in upper case before they get here, so P=Secret
    // arrives as PWD=SECRET.
    const char* connection;
    const char* table;
  } cases[] = {
      {"C:\\data\\parcels.mdb", DAO_NAME_OK, DAO_SOURCE_ACCESS, 152, "mdb", "C:\\data\\parcels.mdb",
       "C:\\data\\parcels.mdb", "", ""},
      {"parcels.MDB", DAO_NAME_OK, DAO_SOURCE_ACCESS, 152, "MDB", "/home/u/parcels.MDB", "/home/u/parcels.MDB", "", ""},
      {"C:\\pdx\\roads.db", DAO_NAME_OK, DAO_SOURCE_PARADOX, 107, "db", "C:\\pdx", "C:\\pdx", "", ""},
      {"roads.DB", DAO_NAME_OK, DAO_SOURCE_PARADOX, 107, "DB", "/home/u", "/home/u", "", ""},
      {"/data.v2/book.xls", DAO_NAME_OK, DAO_SOURCE_EXCEL, 153, "xls", "/data.v2/book.xls", "/data.v2/book.xls", "",
       ""},
      {"report.txt", DAO_NAME_NONE, DAO_SOURCE_NONE, 0, "", "", "", "", ""},
      {"/data.mdb/notes", DAO_NAME_NONE, DAO_SOURCE_NONE, 0, "", "", "", "", ""},
      // The test for an ODBC name is case-sensitive.
      {"odbc:d=gis", DAO_NAME_NONE, DAO_SOURCE_NONE, 0, "", "", "", "", ""},
      {"ODBC:u=bob d=gis", DAO_NAME_OK, DAO_SOURCE_ODBC, 107, "odbc", "ODBC:U=BOB D=GIS", "ODBC:U=BOB D=GIS",
       "DATABASE=MAIN;UID=BOB;PWD=PW;DSN=GIS", ""},
      {"ODBC:D=SRC+DB1 T=ROADS", DAO_NAME_OK, DAO_SOURCE_ODBC, 107, "odbc", "ODBC:D=SRC+DB1 T=ROADS",
       "ODBC:D=SRC+DB1 T=ROADS", "DATABASE=DB1;UID=;PWD=PW;DSN=SRC", "ROADS"},
      {"ODBC:d=gis parcels", DAO_NAME_OK, DAO_SOURCE_ODBC, 107, "odbc", "ODBC:D=GIS PARCELS", "ODBC:D=GIS PARCELS",
       "DATABASE=MAIN;UID=;PWD=PW;DSN=GIS", "PARCELS"},
      // The password reaches the connection only.
      {"ODBC:U=BOB P=Secret D=GIS", DAO_NAME_OK, DAO_SOURCE_ODBC, 107, "odbc", "ODBC:U=BOB D=GIS", "ODBC:U=BOB D=GIS",
       "DATABASE=MAIN;UID=BOB;PWD=SECRET;DSN=GIS", ""},
      {"ODBC:X=1", DAO_NAME_WRONG_SYMBOL, DAO_SOURCE_NONE, 0, "", "", "", "", ""},
      {"ODBC:D=GIS P=A;DRIVER=X", DAO_NAME_REFUSED, DAO_SOURCE_NONE, 0, "", "", "", "", ""},
      {"ODBC:D=GIS U={X}", DAO_NAME_REFUSED, DAO_SOURCE_NONE, 0, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    DAOName name;
    std::string reason;
    EXPECT_EQ(DAOParseName(c.name, "/home/u", env, &name, &reason), c.result) << c.name;
    // A name that was not taken has no parts to compare. Only the two results that carry a reason
    // have it checked, and a name of no known kind is simply passed over.
    if (c.result != DAO_NAME_OK) {
      if (c.result == DAO_NAME_WRONG_SYMBOL) EXPECT_EQ(reason, "There is a wrong symbol used in the login call");
      if (c.result == DAO_NAME_REFUSED) EXPECT_FALSE(reason.empty());
      continue;
    }
    EXPECT_EQ(name.kind, c.kind) << c.name;
    EXPECT_EQ(name.format, c.format) << c.name;
    EXPECT_EQ(name.kindText, c.kindText) << c.name;
    EXPECT_EQ(name.database, c.database) << c.name;
    EXPECT_EQ(name.handleName, c.handle) << c.name;
    EXPECT_EQ(name.connection, c.connection) << c.name;
    EXPECT_EQ(name.table, c.table) << c.name;
    // The flag has to agree with the text: it is set just when a table was named, by T= or by a
    // bare word after the pieces.
    EXPECT_EQ(name.hasTable, *c.table != '\0') << c.name;
  }
  // A value too long for its piece is refused, not cut; one that fits is taken.
  DAOName name;
  std::string reason;
  // The longest value taken is 59 characters, and the sixtieth makes the whole name refused.
  EXPECT_EQ(DAOParseName(("ODBC:D=" + std::string(59, 'S')).c_str(), "", env, &name, &reason), DAO_NAME_OK);
  EXPECT_EQ(DAOParseName(("ODBC:D=" + std::string(60, 'S')).c_str(), "", env, &name, &reason), DAO_NAME_REFUSED);
  // A bare file name needs a current directory.
  EXPECT_EQ(DAOParseName("parcels.mdb", "", env, &name, &reason), DAO_NAME_NONE);
}

TEST(DAONames, WorkbookAndParadoxLadders) {
  // The order matters, as the first attempt that opens wins. Newer versions come first, and each
  // tries the real path before its altered spelling: versions 8, 7 and 5 put a dollar sign in
  // place of the extension, versions 4 and 3 turn the dot into a number sign.
  const std::vector<DAOAttempt> excel = DAOExcelAttempts("/w/book.xls");
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"Excel 8.0;", "/w/book.xls"}, {"Excel 8.0;", "/w/book$"},    {"Excel 7.0;", "/w/book.xls"},
      {"Excel 7.0;", "/w/book$"},    {"Excel 5.0;", "/w/book.xls"}, {"Excel 5.0;", "/w/book$"},
      {"Excel 4.0;", "/w/book.xls"}, {"Excel 4.0;", "/w/book#xls"}, {"Excel 3.0;", "/w/book.xls"},
      {"Excel 3.0;", "/w/book#xls"}};
  ASSERT_EQ(excel.size(), expected.size());
  for (size_t i = 0; i < excel.size(); ++i) {
    EXPECT_EQ(excel[i].connect, expected[i].first) << i;
    EXPECT_EQ(excel[i].name, expected[i].second) << i;
  }
  // A workbook only the Excel 5 reader takes opens at step 5, after four
  // failed attempts.
  std::vector<std::string> tried;
  // The result is an index from zero. Entries 0 to 3 are the two spellings for Excel 8 and for
  // Excel 7, so the plain path for Excel 5 is entry 4.
  EXPECT_EQ(DAOFirstOpened(excel,
                           [&](const DAOAttempt& a) {
                             tried.push_back(a.connect);
                             return a.connect == "Excel 5.0;";
                           }),
            4);
  // Five calls and no more show that the search ends at the first success and does not try the
  // later versions.
  EXPECT_EQ(tried.size(), 5u);
  // A name without a dot has no altered spellings: those attempts are skipped.
  tried.clear();
  // The dot in the folder w.d is not taken for the start of an extension. When every attempt
  // fails, the result is -1.
  EXPECT_EQ(DAOFirstOpened(DAOExcelAttempts("/w.d/book"),
                           [&](const DAOAttempt& a) {
                             tried.push_back(a.name);
                             return false;
                           }),
            -1);
  // Ten attempts less the five altered spellings leave the plain path once for each version.
  EXPECT_EQ(tried, std::vector<std::string>(5, "/w.d/book"));
  // Paradox has no altered spellings: the same folder is tried with each version, newest first.
  const std::vector<DAOAttempt> paradox = DAOParadoxAttempts("/pdx");
  ASSERT_EQ(paradox.size(), 3u);
  EXPECT_EQ(paradox[0].connect, "Paradox 5.x;");
  EXPECT_EQ(paradox[1].connect, "Paradox 4.x;");
  EXPECT_EQ(paradox[2].connect, "Paradox 3.x;");
  EXPECT_EQ(paradox[2].name, "/pdx");
}

TEST(DAOTables, OfferedTablesAndLayerNames) {
  struct Case {
    const char* name;
    const char* kind;
    bool offered;
  } tables[] = {
      {"roads", "TABLE", true},
      {"MSysObjects", "SYSTEM TABLE", false},
      {"GDB_GeomColumns", "TABLE", false},
      {"roads_Shape_Index", "TABLE", false},
      {"gdb_items", "TABLE", true},
      {"MDSYS.CS_SRS", "TABLE", false},
      {"SYS_LOG", "TABLE", false},
      {"SPTables", "TABLE", false},
  };
  // The kind text is first turned into attributes, and the filter then judges name and attributes
  // together. The match on names heeds case: GDB_GeomColumns is held back while gdb_items is
  // offered.
  for (const Case& c : tables)
    EXPECT_EQ(DAOIsLayerTable(c.name, DAOTableAttributes(c.kind), false, {}), c.offered) << c.name;
  // Views are marked by a negative value, which sets them apart from tables without any further
  // flag.
  EXPECT_LT(DAOTableAttributes("VIEW"), 0);
  // Linked tables have attributes other than zero and are still offered, so the filter cannot
  // simply ask for zero.
  EXPECT_TRUE(DAOIsLayerTable("linked", 0x40000000, false, {}));
  EXPECT_TRUE(DAOIsLayerTable("linked_odbc", 0x20000000, false, {}));

  // Sheets and named ranges: a range shadowed by a sheet of its name is hidden.
  const std::vector<std::string> book = {"Sheet1$",     "Sheet2$",           "Sheet1", "Prices",
                                         "'My Sheet$'", "Sheet2$Print_Area", "'Q 1$'", "q 1"};
  // Shadowing ignores case and quotes, so q 1 is hidden by 'Q 1$'. Sheet2$Print_Area is left out
  // as well, because its dollar sign stands inside the name and not at its end. Prices has no
  // sheet of its name and stays.
  const std::vector<std::string> offered = {"Sheet1$", "Sheet2$", "Prices", "'My Sheet$'", "'Q 1$'"};
  std::vector<std::string> got;
  // The full list goes along with each name, since whether a range is shadowed depends on the
  // other names in the book.
  for (const std::string& t : book)
    if (DAOIsLayerTable(t, 0, true, book)) got.push_back(t);
  EXPECT_EQ(got, offered);

  struct Name {
    const char* table;
    DAOSourceKind kind;
    // When set, the owner stays in front of the table name. Otherwise an ODBC table loses it,
    // while for Access a dot is an ordinary part of the name.
    bool odbcTable;
    const char* layer;
  } names[] = {
      {"Sheet1$", DAO_SOURCE_EXCEL, false, "Sheet1"},    {"'My Sheet$'", DAO_SOURCE_EXCEL, false, "My Sheet"},
      {"Prices", DAO_SOURCE_EXCEL, false, "Prices"},     {"GIS.ROADS", DAO_SOURCE_ODBC, false, "ROADS"},
      {"GIS.ROADS", DAO_SOURCE_ODBC, true, "GIS.ROADS"}, {"a.b", DAO_SOURCE_ACCESS, false, "a.b"},
      {"Sheet1$", DAO_SOURCE_ACCESS, false, "Sheet1$"},
  };
  // The closing dollar sign and the quotes are dropped for Excel alone: Sheet1$ in an Access file
  // keeps its sign.
  for (const Name& n : names) EXPECT_EQ(DAOLayerName(n.table, n.kind, n.odbcTable), n.layer) << n.table;
  EXPECT_EQ(DAOWithoutOwner("GIS.ROADS"), "ROADS");
}

TEST(DAOFields, ColumnTypesWidthsAndDates) {
  struct Case {
    int source;
    // The size reported for the column decides the width only for DAO_TEXT, where 80 gives 80. The
    // other types have a fixed width: a long text of 65536 still gets 30.
    int64_t size;
    int dao;
    int field;
    int width;
  } cases[] = {
      {DS_TYPE_BOOLEAN, 1, DAO_BOOLEAN, GDB_FIELD_INTEGER, 1},
      {DS_TYPE_SMALLINT, 5, DAO_INTEGER, GDB_FIELD_INTEGER, 2},
      {DS_TYPE_INTEGER, 10, DAO_LONG, GDB_FIELD_INTEGER, 4},
      {DS_TYPE_SINGLE, 7, DAO_SINGLE, GDB_FIELD_FLOAT, 4},
      {DS_TYPE_DOUBLE, 15, DAO_DOUBLE, GDB_FIELD_DOUBLE, 8},
      {DS_TYPE_CURRENCY, 19, DAO_CURRENCY, GDB_FIELD_DOUBLE, 8},
      {DS_TYPE_DBDATE, 10, DAO_DATE, GDB_FIELD_STRING, 20},
      {DS_TYPE_VARCHAR, 80, DAO_TEXT, GDB_FIELD_STRING, 80},
      {DS_TYPE_LONGVARCHAR, 65536, DAO_MEMO, GDB_FIELD_STRING, 30},
      {DS_TYPE_LONGVARBINARY, 100, DAO_LONGBINARY, GDB_FIELD_STRING, 30},
      {DS_TYPE_UNSIGNEDTINYINT, 3, DAO_BYTE, GDB_FIELD_STRING, 30},
      {DS_TYPE_GUID, 36, DAO_GUID, GDB_FIELD_STRING, 30},
      {DS_TYPE_DBTIME, 8, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DAOTypeOfColumn(c.source), c.dao) << c.source;
    // The rule is asked with the expected type and not with the result above, so a wrong column
    // type does not also upset the checks of the rule. A type without a DAO counterpart, such as
    // DS_TYPE_DBTIME, gives 0 throughout.
    const DAOFieldRule rule = DAOFieldRuleFor(c.dao, c.size);
    EXPECT_EQ(rule.type, c.field) << c.source;
    EXPECT_EQ(rule.width, c.width) << c.source;
  }
  // Long texts: the longest of the first values, at least 10; a value
  // with a line break counts with its longest word.
  EXPECT_EQ(DAOTextDisplayWidth({"abc", "1234567"}), 10);
  // Without a line break the whole value counts, blanks included, which makes 24 here.
  EXPECT_EQ(DAOTextDisplayWidth({"short", "a value of 23 characters"}), 24);
  // The value is 32 characters long in all, but its longest word, anotherlongword, has 15.
  EXPECT_EQ(DAOTextDisplayWidth({"first line\nanotherlongword of it"}), 15);

  // The whole part counts days from 30 December 1899 and the fraction is the time of day. Day
  // 36526 is 1 January 2000, and 59 days later 36585 is the leap day. 3725 seconds are 1 hour, 2
  // minutes and 5 seconds; that fraction is not exact in binary, so the seconds need rounding.
  // Month, day and hour have no leading zero, minutes and seconds do, and a time of midnight is
  // left out.
  const std::pair<double, const char*> dates[] = {
      {36526.5, "2000-1-1 12:00:00"}, {36526.0, "2000-1-1"},  {36526.75, "2000-1-1 18:00:00"},
      {39141.0, "2007-2-28"},         {36585.0, "2000-2-29"}, {36526.0 + 3725.0 / 86400, "2000-1-1 1:02:05"}};
  for (const auto& d : dates) EXPECT_EQ(DAOFormatDate(d.first), d.second) << d.first;
}

TEST(DAONewTables, NamesColumnsAndValues) {
  EXPECT_FALSE(DAOCreateNameKnown("notes.txt"));
  EXPECT_TRUE(DAOCreateNameKnown("parcels.mdb"));
  EXPECT_TRUE(DAOCreateNameKnown("ODBC:D=EDIT"));

  // An empty problem means the name is accepted. 63 characters pass and 64 are refused.
  struct Name {
    std::string name;
    const char* kind;
    const char* problem;
  } names[] = {
      {std::string(63, 't'), "mdb", ""},
      {std::string(64, 't'), "mdb",
       "Invalid table name. tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt exceeds the limit of 64 "
       "characters."},
      {"a.b", "mdb", "Invalid table name: '.' is an invalid character.\n"},
      {"a[b]", "odbc", "Invalid table name: '[' is an invalid character.\n"},
      {"cost$", "xls", "Invalid table name: '$' is an invalid character.\n"},
      {"cost$", "XLS", ""},
  };
  // The kind is compared as written: the dollar sign is refused for xls and accepted for XLS.
  for (const Name& n : names) EXPECT_EQ(DAOTableNameProblem(n.name, n.kind), n.problem) << n.name;

  struct Column {
    int field;
    int width;
    const char* kind;
    int type;
    // Only text columns carry a size; the others give -1. For xls it is held to 64, so a width of
    // 80 becomes 64.
    int size;
  } columns[] = {
      {GDB_FIELD_STRING, 80, "mdb", DAO_TEXT, 80},    {GDB_FIELD_STRING, 80, "xls", DAO_TEXT, 64},
      {GDB_FIELD_STRING, 80, "XLS", DAO_TEXT, 80},    {GDB_FIELD_INTEGER, 11, "odbc", DAO_LONG, -1},
      {GDB_FIELD_DOUBLE, 14, "odbc", DAO_DOUBLE, -1}, {GDB_FIELD_FLOAT, 10, "odbc", DAO_SINGLE, -1},
      {GDB_FIELD_COUNTED_INT, 0, "odbc", 0, -1},
  };
  for (const Column& c : columns) {
    // Type 0 means that the field gets no column, as for the counted integers, which no column
    // type here can hold.
    const DAOColumnSpec column = DAOColumnFor(c.field, c.width, c.kind);
    EXPECT_EQ(column.type, c.type) << c.field << c.kind;
    EXPECT_EQ(column.size, c.size) << c.field << c.kind;
  }
  // Field names are cut to 64 characters for xls only; for mdb all 70 stay.
  EXPECT_EQ(DAOFieldNameFor(std::string(70, 'n'), "xls").size(), 64u);
  EXPECT_EQ(DAOFieldNameFor(std::string(70, 'n'), "mdb").size(), 70u);
  // An empty text is written as one blank, and a null pointer is treated the same, so a caller may
  // pass a record's string without testing it.
  EXPECT_EQ(DAOTextToWrite("", 80, "odbc"), " ");
  EXPECT_EQ(DAOTextToWrite(nullptr, 80, "odbc"), " ");
  // The smaller limit wins: for xls 64 is below the field's width of 80, for odbc the width itself
  // cuts the text.
  EXPECT_EQ(DAOTextToWrite(std::string(100, 'v').c_str(), 80, "xls").size(), 64u);
  EXPECT_EQ(DAOTextToWrite(std::string(100, 'v').c_str(), 80, "odbc").size(), 80u);
  // Quotes and semicolons come back unchanged. Nothing is escaped here, so the result is a plain
  // value and not a piece of SQL text.
  EXPECT_EQ(DAOTextToWrite("Elm's; drop", 80, "odbc"), "Elm's; drop");
}

}  // namespace daorules_test

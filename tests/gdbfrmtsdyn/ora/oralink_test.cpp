// The Oracle plug-in's names, logons, statements and catalogue against a
// PostgreSQL cluster with PostGIS that the program starts once, on a port
// and socket of its own, with the shipped Oracle-style catalogue loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/deferredstubs.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/sidefile.h"
#include "gdbfrmtsdyn/ora/orarecords.h"
#include "plugininstall.h"
#include "testsupport.h"

namespace oralink_test {

const std::string kBin = "/usr/lib/postgresql/15/bin/";

// Error output is merged into the returned text, so callers can search it for messages. The status
// is what pclose gives, 0 for a command that ended well. When the pipe cannot be opened the text
// is empty and the status stays as the caller set it.
std::string Run(const std::string& command, int* status = nullptr) {
  std::string out;
  // From the root folder: the server's user may not enter the folder the
  // tests run in (a clone under a home folder), and its tools say so on
  // every call.
  FILE* p = popen(("cd / && " + command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  // pclose waits for the command to end, so its effects are complete when the text is returned.
  const int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

// The cluster: users SCOTT (tables of the statement cases), CAT (a
// catalogue of known tables and views) and NOBODY (no tables at all), each
// with a schema of the user's name, in the database GIS.
class Cluster {
 public:
  // The first call builds and starts the cluster, and every later call in the program gets the
  // same one. Tables made by one test are therefore still there for the tests that follow.
  static Cluster& Get() {
    static Cluster cluster;
    return cluster;
  }
  const std::string& skipReason() const { return reason_; }
  // The SQL goes through a file, so it needs no quoting for the shell. The options ask for bare
  // rows with "|" between the columns and a newline after each, which is the form the expected
  // texts have. psql stops at the first error, and its message comes back in the result. Each call
  // opens a connection of its own and sees only what other sessions have committed.
  std::string Psql(const std::string& sql) {
    const std::string file = dir_.file("statement.sql");
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(sql.c_str(), f);
    std::fclose(f);
    return Run(AsOwner() + "env PGPASSWORD=owner " + kBin + "psql -X -q -A -t -v ON_ERROR_STOP=1 -h " +
               ShellWord(dir_.path()) + " -p " + port_ + " -U postgres -d gis -f " + ShellWord(file));
  }
  // Clearing started_ makes a second call do nothing. The fast mode ends connections that are
  // still open instead of waiting for them, and -w returns only when the server is down.
  void Stop() {
    if (started_) Run(AsOwner() + kBin + "pg_ctl -D " + ShellWord(dir_.file("data")) + " -m fast -w stop");
    started_ = false;
  }
  const std::string& socket() const { return dir_.path(); }
  const std::string& port() const { return port_; }

 private:
  // Every step that fails leaves its reason in reason_, and the tests are skipped with that text
  // instead of failing. The folder lies right under /tmp, which keeps the socket's path short
  // enough for the system's limit on such names.
  Cluster() : dir_("/tmp") {
    if (access((kBin + "initdb").c_str(), X_OK) != 0) {
      reason_ = "no PostgreSQL 15 server is installed";
      return;
    }
    if (geteuid() == 0) {
      // The server refuses to run as root: the postgres user owns it.
      Run("chown postgres " + ShellWord(dir_.path()));
      asOwner_ = "runuser -u postgres -- ";
    }
    // The process id spreads runs over the ports 20000 to 39999: process 41234 gets 21234. No TCP
    // address is opened, so the number only becomes part of the socket's file name.
    port_ = std::to_string(20000 + getpid() % 20000);
    const std::string pw = dir_.file("pw");
    FILE* f = std::fopen(pw.c_str(), "w");
    std::fputs("owner\n", f);
    std::fclose(f);
    // As root the password file was just written by root, while initdb runs as postgres and has to
    // read it.
    if (geteuid() == 0) Run("chown postgres " + ShellWord(pw));
    int rc = 0;
    // The superuser's password comes from the file, and scram is asked of local connections too.
    // This is why the psql calls set PGPASSWORD, and why a wrong password really fails in the
    // logon cases.
    std::string out = Run(AsOwner() + kBin + "initdb -D " + ShellWord(dir_.file("data")) +
                              " -U postgres -A scram-sha-256 --no-sync --pwfile=" + ShellWord(pw),
                          &rc);
    if (rc != 0) {
      reason_ = "initdb failed: " + out;
      return;
    }
    // -w waits until the server accepts connections, so the next step can connect at once. The
    // socket goes into the test folder and the empty address list turns TCP off. Without fsync a
    // crash could lose data, which does not matter for a cluster that lasts one run.
    out =
        Run(AsOwner() + kBin + "pg_ctl -D " + ShellWord(dir_.file("data")) + " -l " + ShellWord(dir_.file("log")) +
                " -w -o \"-p " + port_ + " -k " + ShellWord(dir_.path()) + " -c listen_addresses= -c fsync=off\" start",
            &rc);
    if (rc != 0) {
      reason_ = "the server did not start: " + out;
      return;
    }
    // This is set as soon as the server runs, so that Stop ends it even when a later step here
    // fails.
    started_ = true;
    out = Run(AsOwner() + "env PGPASSWORD=owner " + kBin + "psql -X -q -h " + ShellWord(dir_.path()) + " -p " + port_ +
                  " -U postgres -d postgres -c 'CREATE DATABASE gis'",
              &rc);
    if (rc == 0) out = Psql("CREATE EXTENSION postgis;");
    if (out.find("ERROR") != std::string::npos) {
      reason_ = "PostGIS is not available: " + out;
      return;
    }
    // The catalogue brings the mdsys types and views, so it has to be loaded before the tables
    // below that use mdsys.sdo_geometry.
    out = Psql(ReadFile(ZYQ_ORA_COMPAT));
    // Each user gets a schema of the same name, and SET ROLE makes the user the owner of the
    // tables that follow. The passwords are in capitals because the plug-in turns the name's
    // values to capitals: p=tiger is sent as TIGER.
    out += Psql(
        "CREATE ROLE scott LOGIN PASSWORD 'TIGER'; CREATE SCHEMA scott AUTHORIZATION scott;"
        "CREATE ROLE cat LOGIN PASSWORD 'SECRET'; CREATE SCHEMA cat AUTHORIZATION cat;"
        "CREATE ROLE nobody LOGIN PASSWORD 'NONE'; CREATE SCHEMA nobody AUTHORIZATION nobody;"
        "SET ROLE scott;"
        "CREATE TABLE scott.roads (name varchar(20), shape mdsys.sdo_geometry, pic bytea);"
        "INSERT INTO scott.roads VALUES ('Elm', 'SRID=4326;LINESTRING(1 2, 3 4)', '\\x00');"
        "CREATE TABLE scott.counts (n integer);"
        "SET ROLE cat;"
        "CREATE TABLE cat.t (c1 mdsys.sdo_geometry, label varchar(10), c2 geometry);"
        "CREATE TABLE cat.p (id numeric(10));"
        "CREATE VIEW cat.v AS SELECT c1, label FROM cat.t;"
        "CREATE VIEW cat.w AS SELECT id FROM cat.p;");
    if (out.find("ERROR") != std::string::npos) reason_ = "the test database could not be made: " + out;
  }
  // Empty unless the tests run as root. Otherwise it is the prefix that runs a server tool as the
  // postgres user.
  std::string AsOwner() const { return asOwner_; }

  TempDir dir_;
  std::string port_, reason_, asOwner_;
  bool started_ = false;
};

// This runs once after the last test. The plug-in's sessions are logged off first, while the
// server they belong to still answers.
class ClusterStop : public ::testing::Environment {
 public:
  void TearDown() override {
    _ORALogoffAll();
    Cluster::Get().Stop();
  }
};
// The initializer registers the environment before the tests start. GoogleTest owns the object
// from then on, so it is not deleted here.
const auto* const kStop = ::testing::AddGlobalTestEnvironment(new ClusterStop);

// The cases that speak to the server: the libpq environment names the
// cluster, the login values come from the names.
class OraServer : public ::testing::Test {
 protected:
  // A skip here leaves the test body out. libpq takes a PGHOST that begins with a slash as the
  // folder of a Unix socket, so the plug-in reaches this cluster without any address in the data
  // set names.
  void SetUp() override {
    const std::string& reason = Cluster::Get().skipReason();
    if (!reason.empty()) GTEST_SKIP() << "Oracle plug-in cases skipped: " << reason;
    host_ = std::make_unique<ScopedEnv>("PGHOST", Cluster::Get().socket().c_str());
    port_ = std::make_unique<ScopedEnv>("PGPORT", Cluster::Get().port().c_str());
  }
  // Files made by CurrentFile are taken off the plug-in's list and freed here, so they do not stay
  // behind for the next test when an ASSERT ends the body early.
  void TearDown() override {
    for (ORAFile_t* f : files_) {
      if (gORAFiles == f) gORAFiles = f->next;
      _ORAFreeFile(f);
    }
  }
  // The session of a name, null when the logon failed (its error trapped).
  static ORASession_t* Session(const char* name) {
    ORANameInfo_t* info = nullptr;
    if (!_ORAParseName(name, &info)) return nullptr;
    ORASession_t* s = nullptr;
    // A failed logon raises an error that would otherwise leave this function. Trapped, it leaves
    // s null and the message readable through IMPErrno and IMPErrString. The name record is freed
    // either way, as the session does not need it any more.
    IMPTrapCallBody([&] { s = _ORAGetSession(info); });
    _ORAFreeName(info);
    return s;
  }
  // The file goes to the head of gORAFiles, which is where the plug-in's functions look for the
  // current data set when none is passed to them. The column name is a heap copy because it is
  // released with free.
  ORAFile_t* CurrentFile(const char* geometryColumn) {
    ORAFile_t* f = _ORANewFile();
    f->geometryColumn = strdup(geometryColumn);
    f->next = gORAFiles;
    gORAFiles = f;
    files_.push_back(f);
    return f;
  }
  std::unique_ptr<ScopedEnv> host_, port_;
  std::vector<ORAFile_t*> files_;
};

// Owns the parsed record for the length of a case. After a refusal ok is 0 and info stays null,
// and a null pointer never reaches the deleter.
struct Name {
  std::unique_ptr<ORANameInfo_t, void (*)(ORANameInfo_t*)> info{nullptr, _ORAFreeName};
  int ok = 0;
  explicit Name(const char* text) {
    ORANameInfo_t* i = nullptr;
    ok = _ORAParseName(text, &i);
    info.reset(i);
  }
};

// Marks a null text, so that a field that was never set can be told from an empty one.
std::string Text(const char* s) { return s ? s : "(none)"; }

std::string Fields(const ORANameInfo_t* i) {
  return Text(i->user) + "|" + Text(i->password) + "|" + Text(i->database) + "|" + Text(i->table) + "|" +
         Text(i->where) + "|" + Text(i->spatialColumn) + "|" + Text(i->georasterColumn) + "|" + Text(i->columns);
}

// Commas, blanks and colons all separate tokens, and empty tokens are passed over. User, table and
// database are turned to capitals, while the S and W values keep their case. A token without a key
// is the table, so "C=A,B" gives column A and table B. When a key comes twice the last one counts,
// and an empty "U=" falls back to the environment.
TEST(OraName, TokensAndEnvironmentFillTheRecord) {
  ScopedEnv user("ORAUSER", "scott"), password("ORAPASSWD", "tiger"), database("ORADATABASE", "gis");
  const struct {
    const char* name;
    const char* fields;
  } cases[] = {
      {"ORA:", "SCOTT|TIGER|GIS|(none)|(none)|(none)|(none)|(none)"},
      {"ora:T=ROADS,U=SCOTT", "SCOTT|TIGER|GIS|ROADS|(none)|(none)|(none)|(none)"},
      {"ORA:T=ROADS U=SCOTT", "SCOTT|TIGER|GIS|ROADS|(none)|(none)|(none)|(none)"},
      {"ORA:U=a:D=orcl:t=roads:S=Geom", "A|TIGER|ORCL|ROADS|(none)|Geom|(none)|(none)"},
      {"ORA:C=A,B", "SCOTT|TIGER|GIS|B|(none)|(none)|(none)|A"},
      {"ORA:U=:roads:W=id>2", "SCOTT|TIGER|GIS|ROADS|id>2|(none)|(none)|(none)"},
      {"ORA:T=A,,T=B::G=R", "SCOTT|TIGER|GIS|B|(none)|(none)|R|(none)"},
  };
  for (const auto& c : cases) {
    Name n(c.name);
    ASSERT_EQ(n.ok, 1) << c.name;
    EXPECT_EQ(Fields(n.info.get()), c.fields) << c.name;
  }
  // With the variable removed the user is an empty text and not null.
  ScopedEnv none("ORAUSER", nullptr);
  Name bare("ORA:");
  EXPECT_STREQ(bare.info->user, "");
}

// One unknown key refuses the whole name, even though the table before it was valid, and no record
// is handed out.
TEST(OraName, UnknownKeyIsRefusedWithError101) {
  Name n("ORA:T=ROADS X=1");
  EXPECT_EQ(n.ok, 0);
  EXPECT_EQ(n.info, nullptr);
  EXPECT_EQ(IMPErrno(), 101);
  EXPECT_NE(std::strstr(IMPErrString(), "There is a wrong symbol used in the login call"), nullptr) << IMPErrString();
}

// One point separates the owner from the table. A leading "ORA:" with its blank is dropped, and a
// text with two points gives neither part. Both results are heap copies that the caller frees;
// free accepts the null ones.
TEST(OraName, TableReferencesSplitAtThePoint) {
  const struct {
    const char* text;
    const char* table;
    const char* owner;
  } cases[] = {{"ROADS", "ROADS", "(none)"}, {"O.T", "T", "O"}, {"ORA: O.T", "T", "O"}, {"A.B.C", "(none)", "(none)"}};
  for (const auto& c : cases) {
    char *table = nullptr, *owner = nullptr;
    _ORASplitTableName(c.text, &table, &owner);
    EXPECT_EQ(Text(table), c.table) << c.text;
    EXPECT_EQ(Text(owner), c.owner) << c.text;
    std::free(table);
    std::free(owner);
  }
}

// The six extents are the minimum x, y, z followed by the maximum x, y, z. X therefore takes the
// entries 0 and 3 and Y the entries 1 and 4, and the z values do not appear in the text.
TEST(OraName, DimensionArrayAndDimensionNames) {
  const double extents[6] = {0, 0, 0, 100, 50, 0};
  EXPECT_EQ(_ORADimArrayText(extents),
            "MDSYS.SDO_DIM_ARRAY(MDSYS.SDO_DIM_ELEMENT('X',0.000000, 100.000000, 0.00000005), "
            "MDSYS.SDO_DIM_ELEMENT('Y', 0.000000, 50.000000, 0.00000005))");
  const struct {
    const char* name;
    int dimension;
  } names[] = {{"long", 1}, {"Lat", 2}, {"X", 1}, {"latitude", 2}, {"z", 3}, {"EASTING", 0}};
  // Names are compared without regard to case. An unknown name such as EASTING gives 0, which
  // differs from the -1 of a null text below.
  for (const auto& n : names) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", n.name);
    EXPECT_EQ(_ORAGetLatOrLonString(text), n.dimension) << n.name;
  }
  EXPECT_EQ(_ORAGetLatOrLonString(nullptr), -1);
}

// The plug-in's text is followed by the server's own reason. The search for the password is
// case-sensitive, so the word "wrong" in the message itself does not match.
TEST_F(OraServer, WrongPasswordReportsTheServersMessage) {
  EXPECT_EQ(Session("ORA:U=SCOTT:P=WRONG:D=GIS"), nullptr);
  EXPECT_EQ(IMPErrno(), 101);
  const std::string text = IMPErrString();
  EXPECT_NE(text.find("Can not logon: wrong Usernane/Password... : "), std::string::npos) << text;
  EXPECT_NE(text.find("password authentication failed"), std::string::npos) << text;
  EXPECT_EQ(text.find("WRONG"), std::string::npos) << "the password is never shown: " << text;
}

// The second name differs in case and separators only. After both are turned to capitals it asks
// for the same user, password and database, so the very same session pointer comes back.
TEST_F(OraServer, SessionsAreSharedByUserDatabaseAndPassword) {
  ORASession_t* upper = Session("ORA:U=SCOTT:P=TIGER:D=GIS");
  ASSERT_NE(upper, nullptr) << IMPErrString();
  EXPECT_EQ(Session("ORA:u=scott,p=tiger,d=gis"), upper);
  EXPECT_EQ(upper->spatialInstalled, 1);
  EXPECT_STREQ(upper->user, "SCOTT");
}

TEST_F(OraServer, KindZeroRunsOnceAndReturnsItsStatus) {
  ORASession_t* s = Session("ORA:U=SCOTT:P=TIGER:D=GIS");
  ASSERT_NE(s, nullptr) << IMPErrString();
  // An earlier run of rows is cleared first, so that the counts below start from an empty table.
  EXPECT_EQ(_ORAExecSQL(s, ORA_KIND_RUN, "DELETE FROM counts", 0, nullptr, 0, 0, 1, nullptr, nullptr, nullptr, 0),
            OCI_SUCCESS);
  EXPECT_EQ(
      _ORAExecSQL(s, ORA_KIND_RUN, "INSERT INTO counts VALUES (7)", 0, nullptr, 0, 0, 1, nullptr, nullptr, nullptr, 0),
      OCI_SUCCESS);
  // This reads through another connection, so the row is visible only because the plug-in has
  // committed it.
  EXPECT_EQ(Cluster::Get().Psql("SELECT count(*), sum(n) FROM scott.counts;"), "1|7\n");
  // A value with quotes and a semicolon goes in as a value.
  const char* values[] = {"1); DROP TABLE counts; --"};
  EXPECT_EQ(_ORAExecSQLBound(s, ORA_KIND_RUN, "INSERT INTO counts SELECT length(:1)", values, 1, 0, nullptr, 0, 0, 1,
                             nullptr, nullptr, nullptr, 0),
            OCI_SUCCESS);
  EXPECT_EQ(Cluster::Get().Psql("SELECT count(*) FROM scott.counts;"), "2\n");
  EXPECT_EQ(
      _ORAExecSQL(s, ORA_KIND_RUN, "DELETE FROM no_such_table", 0, nullptr, 0, 0, 1, nullptr, nullptr, nullptr, 0),
      OCI_ERROR);
  // Reporting raises an error, and the trap returns 0 for it. The message joins the caller's text
  // and the server's reason with "... : ".
  EXPECT_EQ(IMPTrapCallBody([&] { _ORAReportError(s, "Failure in the case"); }), 0);
  EXPECT_NE(std::strstr(IMPErrString(), "Failure in the case... : "), nullptr) << IMPErrString();
  EXPECT_NE(std::strstr(IMPErrString(), "no_such_table"), nullptr) << IMPErrString();
}

// With this kind the first selected item is the ROWID, so the table's columns are defined one
// position later: NAME is 2, SHAPE is 3 and PIC is 4. Text columns receive plain text, while the
// geometry goes to the current data set as an object.
TEST_F(OraServer, KindFourteenDefinesRowidColumnsAndTheGeometry) {
  ORASession_t* s = Session("ORA:U=SCOTT:P=TIGER:D=GIS");
  ASSERT_NE(s, nullptr) << IMPErrString();
  // The geometry column's name has to be set on the current file before the statement runs, as the
  // geometry and the rowid are delivered into this file.
  ORAFile_t* file = CurrentFile("SHAPE");
  // Each buffer is the column's width of 20 and one byte for the end of the text.
  char name[21], shape[21], pic[21];
  ORAColumn_t columns[3];
  columns[0].name = const_cast<char*>("NAME"), columns[0].type = 1, columns[0].width = 20, columns[0].value = name;
  columns[1].name = const_cast<char*>("SHAPE"), columns[1].type = 108, columns[1].width = 20;
  columns[1].typeName = const_cast<char*>("SDO_GEOMETRY"), columns[1].value = shape;
  columns[2].name = const_cast<char*>("PIC"), columns[2].type = -1, columns[2].width = 20, columns[2].value = pic;
  ORAColumn_t* pointers[3] = {&columns[0], &columns[1], &columns[2]};
  ORATable_t table;
  // The table is put together by hand on the stack and points at literals, so it must not go
  // through the plug-in's own release functions.
  table.tableName = const_cast<char*>("ROADS");
  table.columnCount = 3;
  table.columns = pointers;
  ASSERT_EQ(_ORAExecSQL(s, ORA_KIND_SELECT_ROWID, "SELECT ROWID, NAME, SHAPE, PIC FROM ROADS", 0, nullptr, 0, 0, 1,
                        &table, nullptr, nullptr, 0),
            OCI_SUCCESS)
      << Cluster::Get().Psql("SELECT 1;");
  const struct {
    ub4 position;
    sb4 size;
    ub2 type;
  } defines[] = {{1, 19, SQLT_STR}, {2, 21, SQLT_STR}, {3, 0, SQLT_NTY}, {4, -1, 0}};
  for (const auto& d : defines) {
    sb4 size = 0;
    ub2 type = 0;
    // Reads back what was defined at each position: the rowid with 19 bytes, a text with its width
    // and end, 20 + 1 = 21, and the geometry as a named type of size 0. The unsupported column was
    // left undefined, which shows as size -1 and type 0.
    OCIDefineInfo(s->stmt, d.position, &size, &type);
    EXPECT_EQ(size, d.size) << d.position;
    EXPECT_EQ(type, d.type) << d.position;
  }
  // The note is cut to the column's buffer (width 20 and its end).
  EXPECT_STREQ(pic, "Unsupported data typ");
  // The text buffer of a geometry column holds only this word; the value itself is in
  // geometryObject.
  EXPECT_STREQ(shape, "Spatial");
  EXPECT_STREQ(name, "Elm");
  // The rowid is the server's row address: page 0, row 1 of the table.
  EXPECT_STREQ(file->rowid, "(0,1)");
  ASSERT_NE(file->geometryObject, nullptr);
  // The geometry arrives as its attributes: LINESTRING(1 2, 3 4) in 4326.
  const auto* geometry = static_cast<const OCISdoGeometry*>(file->geometryObject);
  const auto* indicator = static_cast<const OCISdoGeometryInd*>(file->geometryIndicator);
  // An indicator of 0 means present and -1 means NULL. A line is stored in the arrays, so the
  // object is present while its point part is NULL. 2002 stands for a line in two dimensions, and
  // the element triple 1, 2, 1 for a line of straight segments that starts at ordinate 1.
  EXPECT_EQ(indicator->atomic, 0);
  EXPECT_EQ(indicator->point.atomic, -1);
  EXPECT_EQ(geometry->gtype.value, 2002);
  EXPECT_EQ(geometry->srid.value, 4326);
  std::vector<double> elements, ordinates;
  for (const OCINumber& n : geometry->elemInfo->items) elements.push_back(n.value);
  for (const OCINumber& n : geometry->ordinates->items) ordinates.push_back(n.value);
  EXPECT_EQ(elements, (std::vector<double>{1, 2, 1}));
  EXPECT_EQ(ordinates, (std::vector<double>{1, 2, 3, 4}));
  // Executing has already fetched the first row. The table has just one, so the next fetch finds
  // nothing.
  EXPECT_EQ(_ORAFetch(s, 1), OCI_NO_DATA);
}

// A user without tables still gets the empty first line. For CAT the list holds tables with a
// geometry, then tables without, then the views. The table T appears twice, once for each geometry
// column, and the plain geometry type of C2 counts as spatial too.
TEST_F(OraServer, CatalogueListsSpatialColumnsTablesAndViews) {
  ORASession_t* nobody = Session("ORA:U=NOBODY:P=NONE:D=GIS");
  ASSERT_NE(nobody, nullptr) << IMPErrString();
  EXPECT_EQ(TakeList(_ORACatalogue(nobody)), std::vector<std::string>{""});

  ORASession_t* s = Session("ORA:U=CAT:P=SECRET:D=GIS");
  ASSERT_NE(s, nullptr) << IMPErrString();
  std::vector<std::string> lines = TakeList(_ORACatalogue(s));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "");
  // The rows of one pass come in the server's order: each entry carries its
  // running number, the passes keep their order.
  std::vector<std::string> bodies;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string prefix = std::to_string(i) + " [VEC]   ";
    ASSERT_EQ(lines[i].compare(0, prefix.size(), prefix), 0) << lines[i];
    bodies.push_back(lines[i].substr(prefix.size()));
  }
  // Sorting is done only inside a group whose order the server may choose: the two columns of T,
  // and the two views at the end. The entry in the middle stays where it is, so the order of the
  // groups is still tested.
  std::sort(bodies.begin(), bodies.begin() + 2);
  std::sort(bodies.begin() + 3, bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{"CAT.T S=C1", "CAT.T S=C2", "CAT.P", "CAT.V S=C1", "CAT.W"}));
}

// Logging off forgets earlier probes. Until one has answered, the field list is null, whereas an
// unknown table after a probe gives an empty list that the caller has to destroy.
TEST_F(OraServer, TableProbeAndFieldNames) {
  _ORALogoffAll();
  EXPECT_EQ(ORAListFieldsNames("T"), nullptr) << "no probe has answered yet";
  // A name without a table counts as existing when the logon works. ROADS belongs to SCOTT, so CAT
  // gets 0 for it, with or without the owner in front, and a wrong password gives 0 instead of an
  // error.
  const struct {
    const char* name;
    int exists;
  } cases[] = {{"ORA:U=CAT:P=SECRET:D=GIS:T=T", 1},
               {"ORA:U=CAT:P=SECRET:D=GIS:T=V", 1},
               {"ORA:U=CAT:P=SECRET:D=GIS", 1},
               {"ORA:U=CAT:P=SECRET:D=GIS:T=NOSUCH", 0},
               {"ORA:U=CAT:P=SECRET:D=GIS:T=ROADS", 0},
               {"ORA:U=CAT:P=WRONG:D=GIS:T=T", 0},
               {"ORA:U=CAT:P=SECRET:D=GIS:T=SCOTT.ROADS", 0}};
  for (const auto& c : cases) EXPECT_EQ(ORATableExistsBody(c.name), c.exists) << c.name;
  // The last four probes returned 0, yet the lists still come from CAT's session.
  EXPECT_EQ(TakeList(ORAListFieldsNames("T")), (std::vector<std::string>{"C1", "LABEL", "C2"}));
  EXPECT_EQ(TakeList(ORAListFieldsNames("CAT.P")), std::vector<std::string>{"ID"});
  StringList none = ORAListFieldsNames("NOSUCH");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(CountStringList(none), 0);
  DestroyStringList(none);
}

}  // namespace oralink_test

namespace oralink_test {

// Builds a column for tables that exist only in a test. The name is a literal and the value stays
// the caller's, so neither may be freed through the column.
ORAColumn_t Column(const char* name, int type, int width, int scale, void* value, int nullable = 1) {
  ORAColumn_t c;
  c.name = const_cast<char*>(name);
  c.type = type;
  c.width = width;
  c.scale = scale;
  c.value = value;
  c.nullable = nullable;
  return c;
}

// The buffer size depends on the field type as well as on the column. A number with decimals takes
// 8 bytes for field type 2 and 4 bytes for field type 1. The texts of types 1 and 96 take the
// width and one byte more, 21 for a width of 20, while type 12 takes exactly the 20. An unknown
// type gives -1 for both.
TEST(OraColumns, ExternalTypesSizesAndCompleteRows) {
  const struct {
    int type, scale, fieldType, external, size;
  } cases[] = {{2, 2, 2, SQLT_FLT, 8},   {2, 2, 1, SQLT_FLT, 4},   {2, 0, 4, SQLT_INT, 4}, {1, 0, 3, SQLT_STR, 21},
               {12, 0, 3, SQLT_STR, 20}, {96, 0, 3, SQLT_AFC, 21}, {8, 0, 2, SQLT_LNG, 4}, {-1, 0, 3, -1, -1}};
  for (const auto& c : cases) {
    ORAColumn_t column = Column("C", c.type, 20, c.scale, nullptr);
    EXPECT_EQ(_ORAExternalType(&column), c.external) << c.type << "," << c.scale;
    EXPECT_EQ(_ORAValueSize(&column, c.fieldType), c.size) << c.type << "," << c.scale;
  }
  char empty[4] = "";
  // An empty text counts as NULL. A row that holds one is complete only when the column may be
  // NULL, so the result equals the nullable flag.
  for (int nullable : {0, 1}) {
    ORAColumn_t column = Column("NAME", 1, 3, 0, empty, nullable);
    ORAColumn_t* pointers[] = {&column};
    ORATable_t table;
    table.columnCount = 1;
    table.columns = pointers;
    EXPECT_EQ(_ORARowIsComplete(&table), nullable);
  }
}

// Reserved words get a trailing underscore and capitals. Characters that a name may not hold
// become underscores, and a name that does not begin with a letter gets "A_" in front: "!x" first
// becomes "_x" and then "A__x". Area is only put in capitals, which does not count as a change.
TEST(OraColumns, ColumnNamesAreMadeSafeForNewTables) {
  const struct {
    const char* name;
    const char* result;
    int changed;
  } cases[] = {{"select", "SELECT_", 1}, {"table", "TABLE_", 1},    {"Area", "AREA", 0}, {"x", "x", 0},
               {"my.col", "my_col", 1},  {"9lives", "A_9lives", 1}, {"BN", "BN", 0},     {"2nd", "A_2nd", 1},
               {"_x", "A__x", 1},        {"a-b", "a_b", 1},         {"!x", "A__x", 1}};
  for (const auto& c : cases) {
    char name[32];
    std::snprintf(name, sizeof name, "%s", c.name);
    int changed = 0;
    // An unchanged name comes back as the same pointer, rewritten in place if its case changes,
    // which is why the buffer is writable. A changed name is a new heap text, so the caller may
    // free the result only when the pointer differs.
    char* result = _ORAValidateName(name, 30, &changed);
    EXPECT_STREQ(result, c.result) << c.name;
    EXPECT_EQ(changed, c.changed) << c.name;
    EXPECT_EQ(result == name, c.changed == 0) << c.name;
    if (result != name) std::free(result);
  }
}

// The first shape sets the extents to 1..2 on both axes. The vertex (0, 5) then lowers the minimum
// x to 0 and raises the maximum y to 5. A shape without vertices returns 0 and leaves the extents
// alone.
TEST(OraColumns, ExtentsGrowWithWrittenShapes) {
  ORAFile_t* f = _ORANewFile();
  // The update takes no file argument and works on the head of the list, so the file is linked in
  // first and has to be unlinked again before it is freed.
  f->next = gORAFiles;
  gORAFiles = f;
  GDBVertex first[] = {{1, 1, 0}, {2, 2, 0}}, second[] = {{0, 5, 0}};
  GDBShape a{first, 2, nullptr}, b{second, 1, nullptr}, none{nullptr, 0, nullptr};
  EXPECT_EQ(_ORAUpdateExtents(&a), 1);
  EXPECT_EQ(_ORAUpdateExtents(&b), 1);
  EXPECT_EQ(_ORAUpdateExtents(&none), 0);
  EXPECT_EQ((std::vector<double>{f->extents[0], f->extents[1], f->extents[3], f->extents[4]}),
            (std::vector<double>{0, 1, 2, 5}));
  gORAFiles = f->next;
  _ORAFreeFile(f);
}

// Each column is bound to the placeholder of its position among the columns that take part. The
// values are read from the column buffers at the time of the call, so the second statement picks
// up the new area and name.
TEST_F(OraServer, InsertAndUpdateBindEveryColumnButTheSkippedOnes) {
  ORASession_t* s = Session("ORA:U=SCOTT:P=TIGER:D=GIS");
  ASSERT_NE(s, nullptr) << IMPErrString();
  Cluster::Get().Psql(
      "SET ROLE scott; CREATE TABLE scott.parcels (id numeric(10), area numeric(10,2), name varchar(20));");
  int32_t id = 3;
  // Without a layer a NUMBER with decimals goes as 4 bytes.
  float area = 12.5f;
  // The quote, semicolon and dashes would break a statement built as text. They arrive unchanged
  // because the value is bound.
  char name[21] = "O'Hara; --";
  ORAColumn_t columns[] = {Column("ID", 2, 10, 0, &id), Column("AREA", 2, 10, 2, &area),
                           Column("NAME", 1, 20, 0, name)};
  ORAColumn_t* pointers[] = {&columns[0], &columns[1], &columns[2]};
  ORATable_t table;
  table.columnCount = 3;
  table.columns = pointers;
  ASSERT_EQ(_ORAExecSQL(s, ORA_KIND_INSERT, "INSERT INTO parcels VALUES (:1, :2, :3)", 0, nullptr, 0, 0, 1, &table,
                        nullptr, nullptr, 0),
            OCI_SUCCESS);
  EXPECT_EQ(Cluster::Get().Psql("SELECT id, area, name FROM scott.parcels;"), "3|12.50|O'Hara; --\n");
  // A skipped column uses no placeholder: with ID left out, AREA moves from :2 to :1 and NAME from
  // :3 to :2, as the UPDATE text expects.
  columns[0].skip = 1;
  area = 7.25f;
  std::snprintf(name, sizeof name, "%s", "Oak");
  ASSERT_EQ(_ORAExecSQL(s, ORA_KIND_UPDATE, "UPDATE parcels SET area = :1, name = :2 WHERE id = 3", 0, nullptr, 0, 0, 1,
                        &table, nullptr, nullptr, 0),
            OCI_SUCCESS);
  EXPECT_EQ(Cluster::Get().Psql("SELECT id, area, name FROM scott.parcels;"), "3|7.25|Oak\n");
}

// Follows one metadata row through its life: inserted, updated with wider extents, read back as
// SRID and extents, and removed together with its table.
TEST_F(OraServer, GeometryMetadataRowsSridsAndDeletion) {
  ORASession_t* s = Session("ORA:U=SCOTT:P=TIGER:D=GIS");
  ASSERT_NE(s, nullptr) << IMPErrString();
  Cluster::Get().Psql("SET ROLE scott; CREATE TABLE scott.sites (geom mdsys.sdo_geometry);");
  ORAFile_t* f = CurrentFile("GEOM");
  ORATable_t table;
  table.tableName = const_cast<char*>("SITES");
  f->table = &table;
  f->srid = 4326;
  const double extents[6] = {0, 0, 0, 100, 50, 0};
  // The row is built from the current file, with the column, extents and SRID set there and the
  // table name taken from the table passed in.
  std::copy(extents, extents + 6, f->extents);
  ASSERT_EQ(_ORAInsertRecordInTable(s, &table, "USER_SDO_GEOM_METADATA"), 1) << IMPErrString();
  // Entry 3 is the maximum x, so after the update only the X element changes, from 0..100 to
  // 0..200.
  f->extents[3] = 200;
  ASSERT_EQ(_ORAUpdateRecordInTable(s, &table, "USER_SDO_GEOM_METADATA"), 1) << IMPErrString();
  EXPECT_EQ(Cluster::Get().Psql("SELECT owner, table_name, column_name, diminfo, srid FROM all_sdo_geom_metadata"
                                " WHERE table_name = 'SITES';"),
            "SCOTT|SITES|GEOM|{\"(X,0,200,5e-08)\",\"(Y,0,50,5e-08)\"}|4326\n");

  // With the SRID reset, the 4326 expected below can only come from the server. The table is on
  // this function's stack, so the file also lets go of it before TearDown frees the file.
  f->srid = 0;
  f->table = nullptr;
  ASSERT_EQ(_ORAGetSdoSrId(s, "SITES", "SCOTT"), 1) << IMPErrString();
  EXPECT_EQ(f->srid, 4326);
  GDBVertex minimum{}, maximum{};
  ASSERT_EQ(_ORAGetSdoDimInfo(s, "SITES", "SCOTT", &minimum, &maximum), 1) << IMPErrString();
  EXPECT_EQ((std::vector<double>{minimum.x, minimum.y, maximum.x, maximum.y}), (std::vector<double>{0, 0, 200, 50}));
  // EASTING is not a known dimension name, so the extents cannot be assigned to an axis and the
  // read returns 0.
  Cluster::Get().Psql(
      "UPDATE mdsys.sdo_geom_metadata_table SET sdo_diminfo = mdsys.sdo_dim_array("
      "mdsys.sdo_dim_element('EASTING', 0, 1, 0.5), mdsys.sdo_dim_element('Y', 0, 1, 0.5))"
      " WHERE sdo_table_name = 'SITES';");
  EXPECT_EQ(_ORAGetSdoDimInfo(s, "SITES", "SCOTT", &minimum, &maximum), 0);
  // COUNTS has no metadata row. This is an error with a message, not an SRID of 0 with success.
  EXPECT_EQ(_ORAGetSdoSrId(s, "COUNTS", "SCOTT"), 0);
  EXPECT_NE(std::strstr(IMPErrString(), "No srid info. in ALL_SDO_GEOM_METADATA _ORAGetSdoSrId "), nullptr)
      << IMPErrString();

  // Deleting removes the metadata row as well as the table. to_regclass gives NULL for a missing
  // table, which psql prints as an empty line, hence the second newline.
  ORADeleteTable("ORA:U=SCOTT:P=TIGER:D=GIS:T=SITES");
  EXPECT_EQ(Cluster::Get().Psql("SELECT count(*) FROM all_sdo_geom_metadata WHERE table_name = 'SITES';"
                                " SELECT to_regclass('scott.sites');"),
            "0\n\n");
}

}  // namespace oralink_test

namespace oralink_test {

// Describing a table gives each column its server type, width and scale, and from these the field
// type. A NUMBER without decimals becomes field type 4 and one with decimals type 2. A numeric
// column declared without a precision comes as width 22 and scale 0, so it is read as type 4 too.
TEST_F(OraServer, TablesAreDescribedOncePerNameAndMappedToFields) {
  ORASession_t* s = Session("ORA:U=SCOTT:P=TIGER:D=GIS");
  ASSERT_NE(s, nullptr) << IMPErrString();
  Cluster::Get().Psql(
      "SET ROLE scott; CREATE TABLE scott.kinds (n10 numeric(10), d102 numeric(10,2), n numeric, dt date,"
      " shape mdsys.sdo_geometry, label varchar(30) NOT NULL);");
  ORAFile_t* f = CurrentFile("SHAPE");
  // Without a geometry column named in advance, the description has to find one itself: below, the
  // file is marked as having a geometry and its column is SHAPE.
  std::free(f->geometryColumn);
  f->geometryColumn = nullptr;
  ORATable_t* t = _ORAGetTable(s, "ORA:T=KINDS", "KINDS", nullptr, nullptr, nullptr);
  ASSERT_NE(t, nullptr) << IMPErrString();
  std::vector<std::string> described;
  for (int i = 0; i < t->columnCount; ++i) {
    const ORAColumn_t* c = t->columns[i];
    described.push_back(std::string(c->name) + " " + std::to_string(c->type) + " " + std::to_string(c->width) + "." +
                        std::to_string(c->scale) + " " + std::to_string(_ORAFieldType(t, i)) + " " +
                        std::to_string(c->nullable) + " " + c->typeName);
  }
  EXPECT_EQ(described,
            (std::vector<std::string>{"N10 2 10.0 4 1 ", "D102 2 10.2 2 1 ", "N 2 22.0 4 1 ", "DT 12 20.0 3 1 ",
                                      "SHAPE 108 20.0 3 1 SDO_GEOMETRY", "LABEL 1 30.0 3 0 "}));
  EXPECT_EQ(f->geometry, 1);
  EXPECT_STREQ(f->geometryColumn, "SHAPE");
  // One description per name: a second data set counts a reference.
  EXPECT_EQ(_ORAGetTable(s, "ora:t=kinds", "KINDS", nullptr, nullptr, nullptr), t);
  EXPECT_EQ(t->references, 2);
  EXPECT_EQ(_ORAReleaseTable(s, t), 0);
  EXPECT_EQ(s->tables->table, t);

  // The last argument limits the columns. "2000EMPTY" names no column, so only the geometry is
  // left; "LABEL,N" gives these two and the geometry, 3 in all. A geometry column or a table that
  // does not exist gives null.
  ORATable_t* only = ORAFetchSchema(s, "x", "KINDS", "SHAPE", nullptr, "2000EMPTY");
  ASSERT_NE(only, nullptr);
  ASSERT_EQ(only->columnCount, 1);
  EXPECT_STREQ(only->columns[0]->name, "SHAPE");
  ORATable_t* listed = ORAFetchSchema(s, "y", "KINDS", "SHAPE", nullptr, "LABEL,N");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->columnCount, 3);
  EXPECT_EQ(ORAFetchSchema(s, "z", "KINDS", "NOSUCH", nullptr, nullptr), nullptr);
  EXPECT_EQ(ORAFetchSchema(s, "z", "NO_SUCH_TABLE", nullptr, nullptr, nullptr), nullptr);
  EXPECT_NE(std::strstr(IMPErrString(), "Failure in ORAFetchSchema... : "), nullptr) << IMPErrString();
  // These two tables were described directly and are not in the session's list. They are linked in
  // by hand with one reference each, so that the normal release can take them out again.
  for (ORATable_t* loose : {only, listed}) {
    s->tables = new ORATableNode{s->tables, loose};
    loose->references = 1;
    EXPECT_EQ(_ORAReleaseTable(s, loose), 0);
  }

  // The layer's name is the table followed by its spatial column, if one is given; without one a
  // blank is left at the end. The layer is not made by GDBLayerAlloc, so its two texts are freed
  // here by hand.
  GDBLayer_t layer{};
  Name n("ORA:T=KINDS:S=SHAPE");
  _ORANameLayer(&layer, n.info.get());
  EXPECT_STREQ(layer.pszName, "KINDS S=SHAPE");
  Name plain("ORA:T=KINDS");
  _ORANameLayer(&layer, plain.info.get());
  EXPECT_STREQ(layer.pszDescription, "KINDS ");
  std::free(layer.pszName);
  std::free(layer.pszDescription);
}

}  // namespace oralink_test

namespace oralink_test {

// A name without a table opens the whole database as one layer without fields, whose layer list is
// the catalogue. A name with a table gives a layer with the table's columns, its row count and the
// extents of its metadata row. Both stay open side by side, and gORAFiles points to the one opened
// last.
TEST_F(OraServer, OpenGivesTheDatabaseOrOneTableAsALayer) {
  FILE* whole = ORAOpen("ORA:U=CAT:P=SECRET:D=GIS", "r");
  ASSERT_NE(whole, nullptr) << IMPErrString();
  GDBLayer_t* layer = ORAGetLayer(whole, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->nFields, 0);
  EXPECT_EQ(ORAGetLayer(whole, 2), nullptr);
  // The single layer is segment 1 of type 116. Asking for the next one after it, or for another
  // type, gives -1.
  EXPECT_EQ(ORASegNext(whole, 116, 0), 1);
  EXPECT_EQ(ORASegNext(whole, 116, 1), -1);
  EXPECT_EQ(ORASegNext(whole, 115, 0), -1);
  EXPECT_EQ(ORALayerList(whole, 0), nullptr);
  EXPECT_EQ(TakeList(ORALayerList(whole, 1)).size(), 6u);
  EXPECT_EQ(TakeList(ORAMetaDataIO(whole, 0, 116, 1, nullptr)), std::vector<std::string>{"LAYER_TYPE: TABLE"});

  // This row gives the layer its extents below, LONG as x from -10 to 10 and LAT as y from -5 to
  // 5. It also gives the SRID.
  Cluster::Get().Psql(
      "SET ROLE scott; INSERT INTO user_sdo_geom_metadata VALUES ('ROADS', 'SHAPE', mdsys.sdo_dim_array("
      "mdsys.sdo_dim_element('LONG', -10, 10, 0.5), mdsys.sdo_dim_element('LAT', -5, 5, 0.5)), 4326);");
  FILE* roads = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=ROADS:S=SHAPE", "r");
  ASSERT_NE(roads, nullptr) << IMPErrString();
  layer = ORAGetLayer(roads, 1);
  ASSERT_NE(layer, nullptr);
  std::vector<std::string> fields;
  for (int i = 0; i < layer->nFields; ++i)
    fields.push_back(std::string(layer->pasFieldDefn[i].pszName) + " " + std::to_string(layer->pasFieldDefn[i].nType) +
                     " " + layer->pasFieldDefn[i].pszFormat);
  // The columns come in table order with a width of 20 each, and RingStart is added after them
  // because the table has a geometry. Its format is taken from the layer itself, so only its name
  // and type are tested.
  EXPECT_EQ(fields, (std::vector<std::string>{std::string("NAME 3 ") + GDBGenFieldFormat(3, 20, 0, 1),
                                              std::string("SHAPE 3 ") + GDBGenFieldFormat(3, 20, 0, 1),
                                              std::string("PIC 3 ") + GDBGenFieldFormat(3, 20, 0, 1),
                                              std::string("RingStart 5 ") + layer->pasFieldDefn[3].pszFormat}));
  EXPECT_EQ(TakeList(ORALayerList(roads, 1)), (std::vector<std::string>{"", "1 [VEC] ROADS S=SHAPE"}));
  EXPECT_EQ(gORAFiles->totalRows, 1);
  EXPECT_EQ(gORAFiles->srid, 4326);
  // The name kept for the open file has its password replaced by stars.
  EXPECT_STREQ(fp2filename(roads), "ORA:U=SCOTT:P=****:D=GIS:T=ROADS:S=SHAPE");
  EXPECT_EQ((std::vector<double>{layer->sExtentMin.x, layer->sExtentMin.y, layer->sExtentMax.x, layer->sExtentMax.y}),
            (std::vector<double>{-10, -5, 10, 5}));
  EXPECT_EQ(ORAMetaDataIO(roads, 0, 116, 1, nullptr), nullptr);
  // Told it is a table, the data set stops handling geometry.
  StringList table = SetAuxEntry(nullptr, "LAYER_TYPE", "table");
  EXPECT_EQ(ORAMetaDataIO(roads, 1, 116, 1, table), nullptr);
  DestroyStringList(table);
  EXPECT_EQ(TakeList(ORAMetaDataIO(roads, 0, 116, 1, nullptr)), std::vector<std::string>{"LAYER_TYPE: TABLE"});
  EXPECT_EQ(ORAClose(roads), 0);
  // After Close the pointer is only a key that is no longer found, so the answer is null. Nothing
  // may be read through it.
  EXPECT_EQ(ORAGetLayer(roads, 1), nullptr);

  // A condition counts its rows and leaves the extents to the shapes; it
  // can read but never change the database.
  FILE* elm = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=ROADS:S=SHAPE:W=NAME='Oak'", "r");
  ASSERT_NE(elm, nullptr) << IMPErrString();
  // The only road is Elm, so the condition meets no row. The minimum stays at 1e35 and does not
  // take the -10 from the metadata row.
  EXPECT_EQ(gORAFiles->totalRows, 0);
  EXPECT_EQ(ORAGetLayer(elm, 1)->sExtentMin.x, 1e35);
  EXPECT_EQ(ORAClose(elm), 0);
  Cluster::Get().Psql("SET ROLE scott; CREATE SEQUENCE scott.calls;");
  // nextval would advance the sequence, so the server refuses it in a read-only transaction and
  // the open fails. The sequence then still stands at 1 with is_called false, which shows that it
  // was never used.
  EXPECT_EQ(ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=ROADS:W=nextval('calls')>0", "r"), nullptr);
  EXPECT_NE(std::strstr(IMPErrString(), "read-only"), nullptr) << IMPErrString();
  EXPECT_EQ(Cluster::Get().Psql("SELECT last_value, is_called FROM scott.calls;"), "1|f\n");
  EXPECT_EQ(ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=ROADS:S=NOSUCH", "r"), nullptr);
  EXPECT_EQ(ORAClose(whole), 0);
  // All three data sets that opened are closed, and the opens that failed have left nothing in the
  // list.
  EXPECT_EQ(gORAFiles, nullptr);
}

}  // namespace oralink_test

namespace oralink_test {

// The module itself, loaded by the stub driver of format 70 from an
// installation that also holds the other modules the program's cases
// load, whichever installation of theirs was made before.
TEST_F(OraServer, TheStubLoadsTheModuleWhichOpensTheDatabase) {
  // The lambda runs once for the program, and the installation is never deleted, so its files stay
  // in place for as long as the loaded modules may be used.
  static plugininstall::PlugInInstallation* install = [] {
    auto* i = new plugininstall::PlugInInstallation(ZYQ_ORALINK, {"oralink"});
    const std::pair<const char*, const char*> others[] = {
        {"daolink", ZYQ_DAOLINK}, {"adolink", ZYQ_ADOLINK}, {"toplink", ZYQ_TOPLINK}, {"ogdilink", ZYQ_OGDILINK}};
    for (const auto& [name, file] : others)
      WriteFile(i->home.file(std::string("exe/") + name + "_910.so"), ReadFile(file));
    return i;
  }();
  ASSERT_NE(install, nullptr);
  // Registering is done only when another test has not already filled the entry for format 70.
  if (!GDBGetFormatInfo(70)) ORARegister();
  ASSERT_NE(GDBGetFormatInfo(70), nullptr);
  FILE* fp = GDBOpen("ORA:U=CAT:P=SECRET:D=GIS", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 1);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->nFields, 0);
  GDBInfo_s* info = GDBGetFormatInfo(70);
  // The slot stores a general function pointer. It has to be cast back to the exact signature of
  // the layer list before the call, as calling through any other type is undefined.
  auto list = reinterpret_cast<StringList (*)(FILE*, int)>(info->QuerySlotB);
  EXPECT_EQ(TakeList(list(fp, 1)).size(), 6u);
  GDBClose(fp);
  EXPECT_EQ(GDBOpen("ORA:U=CAT:P=SECRET:D=GIS:T=NOSUCH", "r"), nullptr);
  // The probe answered: the module lists a table's columns.
  EXPECT_EQ(TakeList(info->ListFieldNames("CAT.P")), std::vector<std::string>{"ID"});

  // Through the data access layer a spatial table reads as shapes,
  // circular arcs densified on their circle.
  Cluster::Get().Psql(
      "SET ROLE scott; CREATE TABLE scott.curves (label varchar(10), g mdsys.sdo_geometry);"
      " INSERT INTO user_sdo_geom_metadata VALUES ('CURVES', 'G', mdsys.sdo_dim_array("
      "mdsys.sdo_dim_element('X', -10, 10, 0.5), mdsys.sdo_dim_element('Y', -10, 10, 0.5)), 8307);"
      " INSERT INTO scott.curves VALUES ('square', 'SRID=8307;POLYGON((0 0,1 0,1 1,0 1,0 0))'),"
      " ('arc', 'SRID=8307;CIRCULARSTRING(0 0,1 1,2 0)'),"
      " ('compound', 'SRID=8307;COMPOUNDCURVE(CIRCULARSTRING(0 0,1 1,2 0),(2 0,3 0))');");
  fp = GDBOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=CURVES:S=G", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  layer = GDBGetLayer(fp, 1);
  std::vector<std::string> labels;
  std::vector<int> counts;
  // Ids run from 1 in the order of the inserts and -1 ends the loop. The square is id 1, so the
  // check on the circle applies to ids 2 and 3 only: their first 19 vertices lie at distance 1
  // from (1, 0).
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    GDBShape* shape = GDBGetShape(layer, id);
    ASSERT_NE(shape, nullptr) << IMPErrString();
    labels.push_back(shape->pasRecord[0].s);
    counts.push_back(shape->nVertices);
    for (int i = 0; id > 1 && i < 19; ++i)
      EXPECT_NEAR(std::hypot(shape->pasVertices[i].x - 1, shape->pasVertices[i].y), 1, 1e-12);
    GDBShapeFree(layer, shape);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"square", "arc", "compound"}));
  // A half circle in 18 chords of 10 degrees; the compound curve's arc and
  // its straight part are two rings sharing (2, 0).
  EXPECT_EQ(counts, (std::vector<int>{5, 19, 21}));
  GDBClose(fp);
}

}  // namespace oralink_test

namespace oralink_test {

// A fixed area of interest becomes the window condition of the rows and
// the layer's extents.
TEST_F(OraServer, AFixedAreaSelectsTheRowsItMeets) {
  // Of the three points, (1, 1) lies outside the area from 40 to 60, while (50, 50) and (52, 51)
  // lie inside, which gives the row count of 2.
  Cluster::Get().Psql(
      "SET ROLE cat; DELETE FROM user_sdo_geom_metadata WHERE table_name = 'T';"
      " INSERT INTO user_sdo_geom_metadata VALUES ('T', 'C1', mdsys.sdo_dim_array("
      "mdsys.sdo_dim_element('X', 0, 100, 0.5), mdsys.sdo_dim_element('Y', 0, 100, 0.5)), 4326);"
      " DELETE FROM cat.t; INSERT INTO cat.t VALUES ('SRID=4326;POINT(1 1)', 'a', NULL),"
      " ('SRID=4326;POINT(50 50)', 'b', NULL), ('SRID=4326;POINT(52 51)', 'c', NULL);");
  GDBVertex a{40, 40, 0}, b{60, 60, 0};
  GDBSetCurrentAreaExtents(&a, &b);
  // The area and its flag are global and are taken over while the data set opens. The flag is
  // cleared right after the open, before any check can end the test, so that later opens are not
  // limited to this window.
  GDBSetCurrentAreaHasFixedExtents(1);
  FILE* fp = ORAOpen("ORA:U=CAT:P=SECRET:D=GIS:T=T:S=C1", "r");
  GDBSetCurrentAreaHasFixedExtents(0);
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(gORAFiles->totalRows, 2);
  // The condition describes the area as a rectangle: the element triple 1, 3, 3 takes just two
  // corners, here the lowest and the highest.
  EXPECT_EQ(std::string(gORAFiles->where),
            "mdsys.sdo_relate(C1,mdsys.sdo_geometry(2003, 8307, NULL,mdsys.sdo_elem_info_array(1,3,3),"
            "mdsys.sdo_ordinate_array(40.000000,40.000000,60.000000,60.000000)), 'mask=anyinteract "
            "querytype=window') = 'TRUE'");
  GDBLayer_t* layer = ORAGetLayer(fp, 1);
  // The fixed area takes precedence over the metadata row, whose extents are 0 to 100.
  EXPECT_EQ((std::vector<double>{layer->sExtentMin.x, layer->sExtentMin.y, layer->sExtentMax.x, layer->sExtentMax.y}),
            (std::vector<double>{40, 40, 60, 60}));
  EXPECT_EQ(ORAClose(fp), 0);
}

}  // namespace oralink_test

namespace oralink_test {

// Rows land in the layer's current shape; NULL values come out empty.
TEST_F(OraServer, RowsAreFetchedIntoTheShapeAndNullsCleared) {
  // The second row has NULL in every column, so each of the three field types is tested for
  // clearing.
  Cluster::Get().Psql(
      "SET ROLE scott; CREATE TABLE scott.notes (id numeric(10), label varchar(10), area numeric(8,2));"
      " INSERT INTO scott.notes VALUES (1, 'one', 2.5), (NULL, NULL, NULL);");
  FILE* fp = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=NOTES", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ORAFile_t* f = gORAFiles;
  ASSERT_NE(f->shape, nullptr);
  EXPECT_EQ(f->totalRows, 2);
  // The statement is defined on the table's column buffers, which are the fields of the current
  // shape, and executing it fetches the first row at once. PostgreSQL sorts NULL last, so row 1
  // comes first.
  const sword first = _ORAExecSQL(f->session, ORA_KIND_SELECT, "SELECT id, label, area FROM notes ORDER BY id", 0,
                                  nullptr, 0, 0, 1, f->table, f->layers[0], nullptr, 0);
  ASSERT_EQ(first, OCI_SUCCESS);
  _ORAClearNulls(f->table);
  EXPECT_EQ(f->shape->pasRecord[0].i, 1);
  EXPECT_STREQ(f->shape->pasRecord[1].s, "one");
  EXPECT_EQ(f->shape->pasRecord[2].d, 2.5);
  ASSERT_EQ(_ORAFetch(f->session, 1), OCI_SUCCESS);
  // A NULL is reported by an indicator and writes nothing to the buffer. Without this call after
  // every fetch, the values 1, "one" and 2.5 of the row before would still be in the shape.
  _ORAClearNulls(f->table);
  EXPECT_EQ(f->shape->pasRecord[0].i, 0);
  EXPECT_STREQ(f->shape->pasRecord[1].s, "");
  EXPECT_EQ(f->shape->pasRecord[2].d, 0.0);
  EXPECT_EQ(_ORAFetch(f->session, 1), OCI_NO_DATA);
  // The table has 3 columns counted from 0, so index 3 is out of range and is refused with 0.
  EXPECT_EQ(_ORABindColumn(f->table, 3, nullptr), 0);
  EXPECT_EQ(ORAClose(fp), 0);
}

}  // namespace oralink_test

namespace oralink_test {

// A shape's rings as "x y z,x y z|..." (numbers in the shortest form).
std::string Rings(GDBLayer_t* layer, const GDBShape* shape) {
  std::string text;
  const int rings = GDBGetRingCount(layer, shape, nullptr);
  for (int r = 0; r < rings; ++r) {
    // Both indexes are inclusive, so the start values 0 and -1 describe an empty ring. A failed
    // lookup ends the text with "?", which no expected text contains.
    int first = 0, last = -1;
    if (!GDBGetRingInfo(layer, shape, r, &first, &last, nullptr)) return text + "?";
    if (r) text += "|";
    for (int i = first; i <= last; ++i) {
      char vertex[96];
      const GDBVertex& v = shape->pasVertices[i];
      std::snprintf(vertex, sizeof vertex, "%s%.15g %.15g %.15g", i > first ? "," : "", v.x, v.y, v.z);
      text += vertex;
    }
  }
  return text;
}

class OraGeometry : public ::testing::Test {
 protected:
  // The RingStart field has to be there before the shape is allocated, as it holds the ring
  // starts. One shape serves all reads of a test, so each read has to replace what the one before
  // left in it.
  void SetUp() override {
    layer_ = GDBLayerAlloc(nullptr);
    GDBAddAttInfo(layer_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    shape_ = GDBShapeAlloc(layer_);
  }
  void TearDown() override {
    GDBShapeFree(layer_, shape_);
    GDBLayerFree(layer_);
  }
  // Reads a value of the arrays form (or the point form when elements is
  // empty and point has two or three numbers).
  int Read(int gtype, std::vector<double> elements, std::vector<double> ordinates, std::vector<double> point = {}) {
    // A new object is NULL as a whole. Each part that a case uses is marked present with 0, and
    // the parts it does not touch keep their NULL mark.
    OCISdoObject g;
    g.indicator.atomic = g.indicator.gtype = 0;
    g.value.gtype.value = gtype;
    if (!point.empty()) {
      // The four marks are for the point itself and its x, y and z. With two numbers the z is
      // marked NULL with -1, and it reads as 0.
      g.indicator.point = {0, 0, 0, static_cast<sb2>(point.size() > 2 ? 0 : -1)};
      g.value.point = {{point[0]}, {point[1]}, {point.size() > 2 ? point[2] : 0}};
    } else {
      g.indicator.elemInfo = g.indicator.ordinates = 0;
      for (double e : elements) g.elemInfo.items.push_back({e});
      for (double o : ordinates) g.ordinates.items.push_back({o});
    }
    return _ORAGetSdoGeometry(nullptr, &g.value, &g.indicator, layer_, shape_);
  }
  GDBLayer_t* layer_ = nullptr;
  GDBShape* shape_ = nullptr;
};

// The thousands digit of the type is the number of ordinates for a vertex. Element offsets count
// ordinates from 1, so 11 in two dimensions is the sixth vertex. Two corners become a closed ring
// of five vertices. In the compound line both parts contain the vertex (2, 2), and each point of a
// cluster is a ring of its own.
TEST_F(OraGeometry, ElementInfoAndPointsReadAsRings) {
  const struct {
    int gtype;
    std::vector<double> elements, ordinates, point;
    const char* rings;
  } cases[] = {
      {2001, {}, {}, {10, 20}, "10 20 0"},
      {3001, {}, {}, {10, 20, 5}, "10 20 5"},
      {2003, {1, 1003, 3}, {0, 0, 10, 5}, {}, "0 0 0,0 5 0,10 5 0,10 0 0,0 0 0"},
      {2002, {1, 4, 2, 1, 2, 1, 5, 2, 1}, {0, 0, 1, 1, 2, 2, 3, 3}, {}, "0 0 0,1 1 0,2 2 0|2 2 0,3 3 0"},
      {2005, {1, 1, 3}, {1, 2, 3, 4, 5, 6}, {}, "1 2 0|3 4 0|5 6 0"},
      {3002, {1, 2, 1}, {1, 2, 3, 4, 5, 6}, {}, "1 2 3,4 5 6"},
      {2003,
       {1, 1003, 1, 11, 2003, 1},
       {0, 0, 9, 0, 9, 9, 0, 9, 0, 0, 1, 1, 2, 1, 2, 2, 1, 1},
       {},
       "0 0 0,9 0 0,9 9 0,0 9 0,0 0 0|1 1 0,2 1 0,2 2 0,1 1 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.gtype, c.elements, c.ordinates, c.point), 1) << c.rings << ": " << IMPErrString();
    EXPECT_EQ(Rings(layer_, shape_), c.rings);
  }
  // A NULL value reads as a shape without vertices.
  OCISdoObject none;
  EXPECT_EQ(_ORAGetSdoGeometry(nullptr, &none.value, &none.indicator, layer_, shape_), 1);
  EXPECT_EQ(shape_->nVertices, 0);
}

TEST_F(OraGeometry, CirclesAndArcsAreDensifiedOnTheirCircle) {
  // The three points lie on the unit circle. A full turn in steps of 10 degrees is 36 chords, so
  // there are 37 vertices, with the last one back at the first.
  ASSERT_EQ(Read(2003, {1, 1003, 4}, {1, 0, 0, 1, -1, 0}), 1) << IMPErrString();
  ASSERT_EQ(shape_->nVertices, 37);
  for (int i = 0; i < 37; ++i)
    EXPECT_NEAR(std::hypot(shape_->pasVertices[i].x, shape_->pasVertices[i].y), 1, 1e-12) << i;
  EXPECT_EQ(Rings(layer_, shape_).substr(0, 5), "1 0 0");
  EXPECT_NEAR(shape_->pasVertices[36].x, 1, 1e-12);
  EXPECT_NEAR(shape_->pasVertices[36].y, 0, 1e-12);

  // Two arcs: (0,0) over (1,1) to (2,0), clockwise about (1,0), and on
  // over (3,-1) to (4,0) about (3,0); 10 degrees a chord, the shared end
  // once.
  ASSERT_EQ(Read(2002, {1, 2, 2}, {0, 0, 1, 1, 2, 0, 3, -1, 4, 0}), 1) << IMPErrString();
  ASSERT_EQ(shape_->nVertices, 37);
  for (int i = 0; i < 37; ++i) {
    const GDBVertex& v = shape_->pasVertices[i];
    // The vertices 0 to 18 belong to the first arc, about (1, 0), and the rest to the second,
    // about (3, 0). Two half circles of 18 chords each give 36 chords and 37 vertices.
    EXPECT_NEAR(std::hypot(v.x - (i <= 18 ? 1 : 3), v.y), 1, 1e-12) << i;
  }
  // Nine steps of 10 degrees are a quarter turn, so vertex 9 is the middle point of the first arc.
  // Vertex 27 is that of the second arc in the same way.
  EXPECT_NEAR(shape_->pasVertices[9].x, 1, 1e-12);
  EXPECT_NEAR(shape_->pasVertices[9].y, 1, 1e-12);
  EXPECT_NEAR(shape_->pasVertices[27].y, -1, 1e-12);
  // The end of an arc is compared exactly, without a tolerance, unlike the points in between.
  EXPECT_EQ(shape_->pasVertices[36].x, 4);
  EXPECT_EQ(GDBGetRingCount(layer_, shape_, nullptr), 1);
}

// In order: element info that is not made of triples, an element type of 0, four dimensions, and
// an interpretation that is not known. All return 0 instead of giving a partial shape.
TEST_F(OraGeometry, ValuesItCannotReadFail) {
  EXPECT_EQ(Read(2002, {1, 2, 1, 5}, {0, 0, 1, 1}), 0);
  EXPECT_EQ(Read(2002, {1, 0, 1}, {0, 0, 1, 1}), 0);
  EXPECT_EQ(Read(4001, {}, {}, {1, 2}), 0);
  EXPECT_EQ(Read(2002, {1, 2, 7}, {0, 0, 1, 1}), 0);
  EXPECT_EQ(Read(2002, {1, 2, 2}, {0, 0, 1, 1}), 0);  // an arc needs three points
  EXPECT_EQ(Read(2002, {1, 2, 1}, {0, 0, 1}), 0);     // an ordinate short
}

// Spatial reference ids of georeferencing systems.
TEST(OraSrid, SystemsMapToTheirIdsOrNone) {
  // For LONG/LAT the ellipsoid code selects the id, and without a code there is none. A blank is
  // accepted in place of the slash. A system without an id gives -1, which the writing of shapes
  // turns into a refusal.
  const struct {
    const char* geosys;
    int srid;
  } cases[] = {{"METER", 262148},       {"METRE", 262148},
               {"LONG/LAT E012", 8307}, {"LONG/LAT E005", 8306},
               {"LONG LAT E000", 8192}, {"LONG/LAT E006", 8304},
               {"LONG/LAT E007", 8305}, {"LONG/LAT", -1},
               {"SPCS 501 E000", -1},   {"PIXEL", -1}};
  // No open data set: nothing is remembered between the systems.
  ASSERT_EQ(gORAFiles, nullptr);
  for (const auto& c : cases) EXPECT_EQ(_ORAGeosysToSrId(nullptr, c.geosys), c.srid) << c.geosys;
  // The row letter only selects the hemisphere: T and N are north, H is south. Of these three, the
  // one with E000 also carries the "(WGS 84)" text.
  EXPECT_EQ(_ORAUtmCsName("UTM 11 T E000"), "UTM Zone 11, Northern Hemisphere (WGS 84)");
  EXPECT_EQ(_ORAUtmCsName("UTM 33 H E012"), "UTM Zone 33, Southern Hemisphere");
  EXPECT_EQ(_ORAUtmCsName("UTM 11 N E012"), "UTM Zone 11, Northern Hemisphere");
}

}  // namespace oralink_test

namespace oralink_test {

// The server's points of each geometry, ring by ring, in the form of Rings.
std::string ServerRings(const std::string& table, const std::string& id) {
  // ST_DumpPoints gives every vertex a path whose last number is the vertex's place and whose
  // other numbers name the ring. Grouping by the path without its last number gives the rings, and
  // sorting by it keeps their order. A missing z is written as 0, as Rings does, and a NULL
  // geometry gives an empty text.
  std::string out = Cluster::Get().Psql(
      "SELECT string_agg(r, '|' ORDER BY k) FROM (SELECT path[1:array_length(path, 1) - 1] k,"
      " string_agg(ST_X(geom) || ' ' || ST_Y(geom) || ' ' || coalesce(ST_Z(geom), 0), ',' ORDER BY"
      " path[array_length(path, 1)]) r FROM (SELECT (ST_DumpPoints(geom)).* FROM " +
      table + " WHERE id = " + id + ") d GROUP BY k) g;");
  // psql ends the row with a newline, which Rings does not have.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Rows read from the first shape to the last are the table's rows with
// their rowids; later reads fetch single rows by rowid.
TEST_F(OraServer, RowsReadAsShapesOfTheStoredGeometry) {
  // Each row is one kind of geometry, from NULL to a cluster of points. The ids are given in the
  // order of the inserts, so a shape's id can be compared with its row's id column.
  const std::string out = Cluster::Get().Psql(
      "SET ROLE scott; CREATE TABLE scott.shapes (id numeric(10), name varchar(20), geom mdsys.sdo_geometry);"
      " INSERT INTO user_sdo_geom_metadata VALUES ('SHAPES', 'GEOM', mdsys.sdo_dim_array("
      "mdsys.sdo_dim_element('X', -100, 100, 0.5), mdsys.sdo_dim_element('Y', -100, 100, 0.5)), 8307);"
      " INSERT INTO scott.shapes VALUES (1, 'none', NULL), (2, 'point', 'SRID=8307;POINT(10 20)'),"
      " (3, 'point z', 'SRID=8307;POINT Z(10 20 5)'), (4, 'line', 'SRID=8307;LINESTRING(0 0,1.5 2,3 -4)'),"
      " (5, 'holed', 'SRID=8307;POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))'),"
      " (6, 'O''Hara', 'SRID=8307;MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,9 5,9 9,5 9,5 5),(6 6,6 7,7 7,6 6)))'),"
      " (7, 'lines', 'SRID=8307;MULTILINESTRING((0 0,1 1),(2 2,3 3,4 5))'),"
      " (8, 'cluster', 'SRID=8307;MULTIPOINT(1 2,3 4)');");
  ASSERT_EQ(out.find("ERROR"), std::string::npos) << out;
  FILE* fp = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=SHAPES:S=GEOM", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ORAFile_t* f = gORAFiles;
  GDBLayer_t* layer = ORAGetLayer(fp, 1);
  std::vector<std::string> first;
  std::vector<int> ids;
  // -1 starts the pass and also ends it. Reading each shape inside the loop lets the rows come
  // from one running statement, and their rowids are recorded along the way.
  for (int id = ORAGetNextShapeId(layer, -1); id != -1; id = ORAGetNextShapeId(layer, id)) {
    ids.push_back(id);
    GDBShape* shape = ORAGetShape(layer, id);
    ASSERT_NE(shape, nullptr) << IMPErrString();
    EXPECT_EQ(shape->pasRecord[0].i, id);
    first.push_back(std::string(shape->pasRecord[1].s) + ": " + Rings(layer, shape));
    // The server takes its own geometry apart for the comparison, so the plug-in's reading is
    // tested against a second source and not only against the fixed texts below.
    EXPECT_EQ(Rings(layer, shape), ServerRings("scott.shapes", std::to_string(id))) << shape->pasRecord[1].s;
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(first[0], "none: ");
  EXPECT_EQ(first[1], "point: 10 20 0");
  EXPECT_EQ(first[2], "point z: 10 20 5");
  EXPECT_EQ(first[5], "O'Hara: 0 0 0,1 0 0,1 1 0,0 0 0|5 5 0,9 5 0,9 9 0,5 9 0,5 5 0|6 6 0,6 7 0,7 7 0,6 6 0");
  // The pass has ended with the rowids of all rows.
  EXPECT_EQ(f->readMode, 3);
  EXPECT_EQ(f->selectText, nullptr);
  ASSERT_EQ(f->rowsCounted, 8);
  std::vector<std::string> rowids;
  // The rowids lie in one block with 19 bytes for each entry, so the entry of shape id n begins at
  // 19 * (n - 1).
  for (int i = 0; i < 8; ++i) rowids.push_back(f->rowids + 19 * i);
  EXPECT_EQ(rowids[2], "(0,3)");
  EXPECT_EQ(layer->nShapes, 8);
  // By rowid: shape 6, then 3.
  for (int id : {6, 3}) {
    GDBShape* shape = ORAGetShape(layer, id);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(std::string(shape->pasRecord[1].s) + ": " + Rings(layer, shape), first[static_cast<size_t>(id - 1)]);
  }
  EXPECT_EQ(f->rowsCounted, 8);
  // Asking for the whole list again gives the same rowids in the same order, so the ids keep
  // pointing at their rows.
  EXPECT_EQ(ORAFindPrimaryKeys(f->table), 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rowids[static_cast<size_t>(i)], f->rowids + 19 * i);
  // A second pass reads the rows again and keeps the list as it is.
  int count = 0;
  for (int id = ORAGetNextShapeId(layer, -1); id != -1; id = ORAGetNextShapeId(layer, id)) {
    ORAGetShape(layer, id);
    ++count;
  }
  EXPECT_EQ(count, 8);
  EXPECT_EQ(f->rowsCounted, 8);
  // The last argument chooses between the quoted column names and the numbered placeholders. Both
  // texts are heap copies for the caller to free.
  char* list = _ORAColumnList(f->table, 0, 1);
  EXPECT_STREQ(list, "\"id\", \"name\", \"geom\"");
  std::free(list);
  list = _ORAColumnList(f->table, 0, 0);
  EXPECT_STREQ(list, ":1, :2, :3");
  std::free(list);
  EXPECT_EQ(ORAClose(fp), 0);

  // A condition with no row reads nothing and keeps no statement.
  fp = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=SHAPES:S=GEOM:W=id>100", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  f = gORAFiles;
  layer = ORAGetLayer(fp, 1);
  EXPECT_EQ(ORAGetNextShapeId(layer, -1), -1);
  // A direct read for an empty result gives -1, and neither the statement nor a rowid list is left
  // behind.
  EXPECT_EQ(ORARead(f->session, f->table, layer, 1, f->where), -1);
  EXPECT_EQ(f->selectText, nullptr);
  EXPECT_EQ(f->rowids, nullptr);
  EXPECT_EQ(ORAClose(fp), 0);
}

// Shapes written as geometry values are stored as the server's geometries
// of the same rings, with the data set's SRID.
TEST_F(OraServer, ShapesWrittenAreStoredAsTheirGeometry) {
  // The serial id numbers the rows in the order they are written, so the query at the end can
  // compare them with the cases in turn.
  Cluster::Get().Psql(
      "SET ROLE scott; CREATE TABLE scott.written (id serial, geom mdsys.sdo_geometry);"
      " INSERT INTO user_sdo_geom_metadata VALUES ('WRITTEN', 'GEOM', mdsys.sdo_dim_array("
      "mdsys.sdo_dim_element('X', -100, 100, 0.5), mdsys.sdo_dim_element('Y', -100, 100, 0.5)), 8307);");
  FILE* fp = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=WRITTEN:S=GEOM", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ORAFile_t* f = gORAFiles;
  ORASession_t* s = f->session;
  GDBLayer_t* layer = ORAGetLayer(fp, 1);
  // With the SRID cleared it has to be worked out from the projection text. "LONG/LAT E012" gives
  // 8307, which is expected for every stored geometry.
  f->srid = 0;
  std::snprintf(f->projection.geosys, sizeof f->projection.geosys, "%s", "LONG/LAT E012");
  using Ring = std::vector<GDBVertex>;
  // The kind of geometry follows from the rings: one vertex is a point, open rings are lines and
  // closed rings are areas. A ring inside another becomes its hole, so the third ring of the
  // two-part case belongs to the square from 5 to 9. The z of 7 on the second vertex of the line
  // is not stored.
  const struct {
    std::vector<Ring> rings;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{{{3, 4, 0}}}, "POINT(3 4)"},
      {{{{0, 0, 0}, {1, 1, 7}}}, "LINESTRING(0 0,1 1)"},
      {{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}}}, "POLYGON((0 0,4 0,4 4,0 0))"},
      {{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, {{2, 2, 0}, {2, 4, 0}, {4, 4, 0}, {2, 2, 0}}},
       "POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,2 2))"},
      {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}},
        {{5, 5, 0}, {9, 5, 0}, {9, 9, 0}, {5, 5, 0}},
        {{6, 5.5, 0}, {8, 5.5, 0}, {8, 7, 0}, {6, 5.5, 0}}},
       "MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,9 5,9 9,5 5),(6 5.5,8 5.5,8 7,6 5.5)))"},
      {{{{0, 0, 0}, {1, 1, 0}}, {{2, 2, 0}, {3, 3, 0}, {4, 5, 0}}}, "MULTILINESTRING((0 0,1 1),(2 2,3 3,4 5))"},
  };
  std::string expected;
  for (const auto& c : cases) {
    GDBShape* shape = GDBShapeAlloc(layer);
    for (const Ring& r : c.rings) GDBAddRingToShape(layer, shape, r.data(), static_cast<int>(r.size()));
    // The shape is turned into a value that the session's data set holds, so the shape can be
    // freed before the statement is even prepared.
    ASSERT_EQ(_ORASetSdoGeometry(s, shape, layer), 1) << c.text << ": " << IMPErrString();
    GDBShapeFree(layer, shape);
    const char* sql = "INSERT INTO written (geom) VALUES (:1)";
    ASSERT_EQ(OCIStmtPrepare(s->stmt, s->err, sql, static_cast<ub4>(std::strlen(sql)), OCI_NTV_SYNTAX, OCI_DEFAULT),
              OCI_SUCCESS);
    // No buffer is passed for the geometry type; the bind takes the value that was set just
    // before.
    ASSERT_EQ(_ORABindByPos(1, s, 1, nullptr, 0, SQLT_NTY), OCI_SUCCESS);
    char message[512] = "";
    const sword st = OCIStmtExecute(s->svc, s->stmt, s->err, 1, 0, nullptr, nullptr, OCI_DEFAULT);
    // The message is fetched at once, before another call on the same error handle can replace it.
    OCIErrorGet(s->err, 1, nullptr, nullptr, message, sizeof message, OCI_HTYPE_ERROR);
    ASSERT_EQ(st, OCI_SUCCESS) << c.text << ": " << message;
    expected += std::string(c.text) + (*c.text ? "|8307" : "") + "\n";  // a NULL geometry: an empty line
  }
  EXPECT_EQ(Cluster::Get().Psql("SELECT ST_AsText(geom) || '|' || ST_SRID(geom) FROM scott.written ORDER BY id;"),
            expected);
  EXPECT_EQ(f->pointGeometry, 0);

  // Read back through the data set, the rings are those written.
  EXPECT_EQ(ORAClose(fp), 0);
  fp = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=WRITTEN:S=GEOM", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  layer = ORAGetLayer(fp, 1);
  for (int id = ORAGetNextShapeId(layer, -1); id != -1; id = ORAGetNextShapeId(layer, id)) {
    GDBShape* shape = ORAGetShape(layer, id);
    EXPECT_EQ(Rings(layer, shape), ServerRings("scott.written", std::to_string(id))) << id;
  }

  // A system without a settled SRID is refused, and nothing is written.
  f = gORAFiles;
  // Both the SRID and the mark that it was worked out are cleared, otherwise the earlier answer
  // would still count. The new system maps to -1, so the write is refused with a message that
  // names it.
  f->srid = 0;
  f->sridComputed = 0;
  std::snprintf(f->projection.geosys, sizeof f->projection.geosys, "%s", "SPCS 501 E000");
  GDBShape* shape = GDBShapeAlloc(layer);
  const GDBVertex v{1, 2, 0};
  GDBAddRingToShape(layer, shape, &v, 1);
  EXPECT_EQ(_ORASetSdoGeometry(f->session, shape, layer), 0);
  EXPECT_NE(std::strstr(IMPErrString(), "SPCS 501 E000\" has no SRID"), nullptr) << IMPErrString();
  GDBShapeFree(layer, shape);
  EXPECT_EQ(ORAClose(fp), 0);
}

}  // namespace oralink_test

namespace oralink_test {

// Shapes set through the layer update the row of their id or insert a new
// one; the server holds the values as written.
TEST_F(OraServer, ShapesSetUpdateTheirRowOrInsertANewOne) {
  // The four rows hold their own number in the id, the area and both coordinates, so a changed row
  // is easy to tell from the others.
  Cluster::Get().Psql(
      "SET ROLE scott; CREATE TABLE scott.edits (id numeric(10) NOT NULL, name varchar(8), area numeric(8,2),"
      " geom mdsys.sdo_geometry);"
      " INSERT INTO user_sdo_geom_metadata VALUES ('EDITS', 'GEOM', mdsys.sdo_dim_array("
      "mdsys.sdo_dim_element('X', -100, 100, 0.5), mdsys.sdo_dim_element('Y', -100, 100, 0.5)), 8307);"
      " INSERT INTO scott.edits SELECT n, 'row ' || n, n, ST_SetSRID(ST_MakePoint(n, n), 8307)"
      " FROM generate_series(1, 4) n;");
  FILE* fp = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=EDITS:S=GEOM", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ORAFile_t* f = gORAFiles;
  GDBLayer_t* layer = ORAGetLayer(fp, 1);
  // A full pass records the rowid of every row. An update finds its row through this list, so
  // shape 3 means the third entry.
  for (int id = ORAGetNextShapeId(layer, -1); id != -1; id = ORAGetNextShapeId(layer, id)) ORAGetShape(layer, id);
  ASSERT_EQ(f->rowsCounted, 4);
  const std::string third = f->rowids + 2 * 19;
  EXPECT_EQ(Cluster::Get().Psql("SELECT id FROM scott.edits WHERE ctid = '" + third + "';"), "3\n");

  // Shape 3: quotes, a text cut to its width of 8, a NULL number kept 0.
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->pasRecord[0].i = 33;
  // The shape owns its texts and frees them with free, so the old one is released first and the
  // new one has to come from strdup.
  std::free(shape->pasRecord[1].s);
  shape->pasRecord[1].s = strdup("O'Neil; DROP TABLE edits");
  shape->pasRecord[2].d = 12.5;
  const GDBVertex line[] = {{1, 1, 0}, {2, 3, 0}};
  GDBAddRingToShape(layer, shape, line, 2);
  // The update writes all columns, the id included. Shape 3 becomes the row with id 33, which is
  // why it comes last in the sorted result.
  ASSERT_EQ(ORASetShape(layer, 3, shape), 1) << IMPErrString();
  // The text is cut in the caller's shape as well as in the database: the first 8 characters are
  // "O'Neil; ".
  EXPECT_STREQ(shape->pasRecord[1].s, "O'Neil; ");
  EXPECT_EQ(Cluster::Get().Psql("SELECT id, name, area, ST_AsText(geom) FROM scott.edits ORDER BY id;"),
            "1|row 1|1.00|POINT(1 1)\n2|row 2|2.00|POINT(2 2)\n4|row 4|4.00|POINT(4 4)\n"
            "33|O'Neil; |12.50|LINESTRING(1 1,2 3)\n");
  // The row moved on the server; shape 3 is still that row.
  GDBShape* read = ORAGetShape(layer, 3);
  // PostgreSQL gives an updated row a new address, so the old rowid would find nothing. This read,
  // and the second update after it, work only because the list has taken over the new one.
  EXPECT_EQ(read->pasRecord[0].i, 33);
  EXPECT_EQ(Rings(layer, read), "1 1 0,2 3 0");
  shape->pasRecord[2].d = 7;
  EXPECT_EQ(ORASetShape(layer, 3, shape), 1) << IMPErrString();
  EXPECT_EQ(Cluster::Get().Psql("SELECT area FROM scott.edits WHERE id = 33;"), "7.00\n");

  // A new shape is inserted as id 5; one without its NOT NULL id is refused.
  EXPECT_EQ(ORACreateShape(layer, 0), 5);
  shape->pasRecord[0].i = 50;
  std::free(shape->pasRecord[1].s);
  shape->pasRecord[1].s = nullptr;  // a NULL text
  ASSERT_EQ(ORASetShape(layer, 5, shape), 1) << IMPErrString();
  EXPECT_EQ(f->rowsCounted, 5);
  EXPECT_EQ(f->pendingShapes, 0);
  EXPECT_EQ(Cluster::Get().Psql("SELECT coalesce(name, 'NULL'), area FROM scott.edits WHERE id = 50;"), "NULL|7.00\n");
  EXPECT_EQ(ORAGetShape(layer, 5)->pasRecord[0].i, 50);
  EXPECT_EQ(ORACreateShape(layer, 0), 6);
  // A number of 0 is taken as NULL, which a NOT NULL column does not accept. The set is refused
  // and the table still has its 5 rows.
  shape->pasRecord[0].i = 0;
  EXPECT_EQ(ORASetShape(layer, 6, shape), 0);
  EXPECT_NE(std::strstr(IMPErrString(), "may not be NULL"), nullptr) << IMPErrString();
  EXPECT_EQ(Cluster::Get().Psql("SELECT count(*) FROM scott.edits;"), "5\n");
  GDBShapeFree(layer, shape);

  // Pairs the two lists entry by entry, which gives the SET part of an UPDATE.
  EXPECT_EQ(_ORAPairList("A, B", ":1, :2", '='), "A = :1, B = :2");
  // Clearing deletes the rows and keeps the table, so the count below still works and gives 0.
  EXPECT_EQ(ORAClearLayer(layer), 1);
  EXPECT_EQ(Cluster::Get().Psql("SELECT count(*) FROM scott.edits;"), "0\n");
  EXPECT_EQ(ORAGetNextShapeId(layer, -1), -1);
  EXPECT_EQ(ORAClose(fp), 0);
}

}  // namespace oralink_test

namespace oralink_test {

// A created data set makes its table from the layer's fields at the first
// write, and its metadata row and spatial index at Close.
TEST_F(OraServer, CreatedTablesTakeTheLayersFieldsAndGetMetadataAndIndex) {
  // Creating only opens the data set. No table exists on the server until the first shape is set
  // or the data set is synced, and up to then fields can still be added.
  FILE* fp = ORACreate("ORA:U=SCOTT:P=TIGER:D=GIS:T=HIGHWAYS", 0, 0, 0, 0, nullptr);
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ORAFile_t* f = gORAFiles;
  GDBLayer_t* layer = ORAGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  // Numbers with decimals keep their width and decimals, numeric(20,3). Both integer fields become
  // numeric(12,0), the one with a width of 5 as well. The field without a name is called after its
  // index, field#3.
  const struct {
    const char* name;
    int type, width, decimals;
  } fields[] = {{"ID", 4, 12, 0}, {"NAME", 3, 30, 0}, {"AREA", 2, 20, 3}, {"", 4, 5, 0}};
  for (const auto& d : fields) {
    // ORAAddField only answers whether the field is accepted; the layer gets it from GDBAddAttInfo
    // on the next line.
    EXPECT_EQ(ORAAddField(layer, d.name, d.type, nullptr), 1);
    GDBAddAttInfo(layer, d.name, d.type, nullptr);
    // The reference is good only until the next field is added, as that may move the array. The
    // new format carries the width and decimals from which the column's type is made.
    GDBDefn& field = layer->pasFieldDefn[layer->nFields - 1];
    std::free(field.pszFormat);
    field.pszFormat = strdup(GDBGenFieldFormat(d.type, d.width, d.decimals, 1));
  }
  // A field of type 5 is refused as a column. RingStart has this type too; it goes straight into
  // the layer and has no column in the table below.
  EXPECT_EQ(ORAAddField(layer, "L", 5, nullptr), 0);
  GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  EXPECT_EQ(ORACreateShape(layer, 0), 1);
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->pasRecord[0].i = 7;
  std::free(shape->pasRecord[1].s);
  shape->pasRecord[1].s = strdup("Elm's");
  shape->pasRecord[2].d = 1.25;
  const GDBVertex ring[] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 0, 0}};
  GDBAddRingToShape(layer, shape, ring, 4);
  // This first write creates the table and then inserts the row. From here on the columns are
  // settled, so the late field below is refused.
  ASSERT_EQ(ORASetShape(layer, 1, shape), 1) << IMPErrString();
  GDBShapeFree(layer, shape);
  EXPECT_EQ(ORAAddField(layer, "LATE", 4, nullptr), 0);
  EXPECT_EQ(f->rowsCounted, 1);
  EXPECT_EQ(Cluster::Get().Psql("SELECT attname || ' ' || format_type(atttypid, atttypmod) FROM pg_attribute"
                                " WHERE attrelid = 'scott.highways'::regclass AND attnum > 0 ORDER BY attnum;"),
            "id numeric(12,0)\nname character varying(30)\narea numeric(20,3)\nfield#3 numeric(12,0)\n"
            "shape1 sdo_geometry\n");
  // No projection was set, so the geometry gets 262148, the id of METRE.
  EXPECT_EQ(Cluster::Get().Psql("SELECT id, name, area, ST_AsText(shape1), ST_SRID(shape1) FROM scott.highways;"),
            "7|Elm's|1.250|POLYGON((0 0,4 0,4 3,0 0))|262148\n");
  // The metadata row and the index are made here, so they can be looked for only after Close.
  EXPECT_EQ(ORAClose(fp), 0) << IMPErrString();
  EXPECT_EQ(Cluster::Get().Psql("SELECT table_name, column_name, srid FROM mdsys.all_sdo_geom_metadata"
                                " WHERE table_name = 'HIGHWAYS';"),
            "HIGHWAYS|SHAPE1|262148\n");
  EXPECT_EQ(Cluster::Get().Psql("SELECT indexname, indexdef LIKE '%USING gist (shape1)' FROM pg_indexes"
                                " WHERE tablename = 'highways';"),
            "highwaysndx|t\n");

  // TABLE: no geometry column, metadata row or index; Sync makes it.
  fp = ORACreate("ORA:U=SCOTT:P=TIGER:D=GIS:T=PLAIN", 0, 0, 0, 0, "table");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  layer = ORAGetLayer(fp, 1);
  GDBAddAttInfo(layer, "CODE", 4, nullptr);
  // No shape is written in this case, so the sync is what creates the table.
  EXPECT_EQ(ORASync(fp), 1) << IMPErrString();
  EXPECT_EQ(ORAClose(fp), 0);
  EXPECT_EQ(Cluster::Get().Psql("SELECT string_agg(attname, ',') FROM pg_attribute WHERE attrelid ="
                                " 'scott.plain'::regclass AND attnum > 0;"
                                " SELECT count(*) FROM mdsys.all_sdo_geom_metadata WHERE table_name = 'PLAIN';"
                                " SELECT count(*) FROM pg_indexes WHERE tablename = 'plain';"),
            "code\n0\n0\n");

  // Refused before anything is sent: a name that is not a plain table
  // name, and a table that exists.
  for (const char* name : {"ORA:U=SCOTT:P=TIGER:D=GIS:T=x\"y", "ORA:U=SCOTT:P=TIGER:D=GIS:T=A;DROP"}) {
    // A table name stands in the statement as text and cannot be bound like a value. Names with a
    // quote or a semicolon are therefore refused before anything is sent.
    EXPECT_EQ(ORACreate(name, 0, 0, 0, 0, nullptr), nullptr) << name;
    EXPECT_NE(std::strstr(IMPErrString(), "is not a valid table name"), nullptr) << IMPErrString();
  }
  EXPECT_EQ(ORACreate("ORA:U=SCOTT:P=TIGER:D=GIS:T=HIGHWAYS", 0, 0, 0, 0, nullptr), nullptr);
  EXPECT_NE(std::strstr(IMPErrString(), "table already exists"), nullptr) << IMPErrString();
  // Neither the refused names nor the existing table have left an entry in the list.
  EXPECT_EQ(gORAFiles, nullptr);
}

}  // namespace oralink_test

namespace oralink_test {

// Of two geometry columns only the one named is selected; the rowid list
// grows past its first 2048 entries without loss.
TEST_F(OraServer, ManyRowsKeepEveryRowidAndTheNamedGeometryOnly) {
  // The first geometry holds the negative of the row's number and the second the number itself, so
  // reading the wrong column shows at once in the sign of x.
  Cluster::Get().Psql(
      "SET ROLE scott; CREATE TABLE scott.many (n numeric(10), g1 mdsys.sdo_geometry, g2 mdsys.sdo_geometry);"
      " INSERT INTO user_sdo_geom_metadata VALUES ('MANY', 'G2', mdsys.sdo_dim_array("
      "mdsys.sdo_dim_element('X', 0, 3000, 0.5), mdsys.sdo_dim_element('Y', 0, 3000, 0.5)), 8307);"
      " INSERT INTO scott.many SELECT n, ST_MakePoint(-n, -n), ST_MakePoint(n, n + 1)"
      " FROM generate_series(1, 2100) n;");
  FILE* fp = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=MANY:S=G2", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ORAFile_t* f = gORAFiles;
  GDBLayer_t* layer = ORAGetLayer(fp, 1);
  char* list = _ORAColumnList(f->table, 0, 1);
  EXPECT_STREQ(list, "\"n\", \"g2\"");
  std::free(list);
  int last = 0;
  // The loop stops at the first row that does not fit its id, and last then tells how far the pass
  // was right.
  for (int id = ORAGetNextShapeId(layer, -1); id != -1; id = ORAGetNextShapeId(layer, id)) {
    GDBShape* shape = ORAGetShape(layer, id);
    if (shape->pasRecord[0].i != id || shape->nVertices != 1 || shape->pasVertices[0].x != id) break;
    last = id;
  }
  EXPECT_EQ(last, 2100);
  ASSERT_EQ(f->rowsCounted, 2100);
  // The last entry is compared with the server's address for row 2100, so a list damaged while it
  // grew would be noticed.
  EXPECT_EQ(std::string(f->rowids + 19 * 2099) + "\n",
            Cluster::Get().Psql("SELECT ctid FROM scott.many WHERE n = 2100;"));
  EXPECT_EQ(f->readMode, 3);
  EXPECT_EQ(ORAGetShape(layer, 2050)->pasVertices[0].y, 2051);

  // Out of turn in a first pass: earlier ids and later ones by rowid.
  EXPECT_EQ(ORAClose(fp), 0);
  fp = ORAOpen("ORA:U=SCOTT:P=TIGER:D=GIS:T=MANY:S=G2", "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  f = gORAFiles;
  layer = ORAGetLayer(fp, 1);
  ASSERT_EQ(ORAGetNextShapeId(layer, -1), 1);
  // A jump ahead in a pass that has only begun needs the rowid of a row not yet read. The whole
  // list is fetched for it, which is why the count is 2100 after a single shape.
  EXPECT_EQ(ORAGetShape(layer, 5)->pasRecord[0].i, 5);
  EXPECT_EQ(f->rowsCounted, 2100);
  // The first sequential pass still records the rowids as it goes.
  ASSERT_EQ(ORAGetNextShapeId(layer, -1), 1);
  EXPECT_EQ(ORAGetShape(layer, 1)->pasRecord[0].i, 1);
  EXPECT_EQ(ORAGetShape(layer, 2)->pasRecord[0].i, 2);
  // Starting again begins a new list, which so far holds the 2 rows read in turn.
  EXPECT_EQ(f->rowsCounted, 2);
  EXPECT_EQ(ORAGetShape(layer, 1)->pasRecord[0].i, 1);
  // Shape 1 was already in the list and could be read by its rowid. Shape 2099 lies beyond the 2
  // entries, so all rowids are fetched again and the count goes back to 2100.
  EXPECT_EQ(ORAGetShape(layer, 2099)->pasRecord[0].i, 2099);
  EXPECT_EQ(f->rowsCounted, 2100);
  EXPECT_EQ(ORAClose(fp), 0);
}

}  // namespace oralink_test

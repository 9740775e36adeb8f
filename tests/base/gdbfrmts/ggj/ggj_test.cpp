// Joined views: parcels and owners tables written by ogr2ogr read with the
// values its own LEFT JOIN gives, the join cases on small memory files,
// and the view reached through the format and closed with its files.
#include "base/gdbfrmts/ggj/ggj.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace ggj_test {

namespace {

// Filled by the handler SetUp installs and emptied there for each test. A case that counts
// warnings clears it again just before the call under test, so warnings from its own setup don't
// count.
std::vector<std::string> gWarnings;

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The layer as its driver hands it out, without its joins.
GDBLayer_t* Plain(FILE* fp, int segment) { return GDBGetFormatInfo(fp2type(fp))->GetLayer(fp, segment); }

// Names come in field index order, so comparing the list checks the order in which a view lines up
// primary and joined fields as well as the names.
std::vector<std::string> FieldNames(GDBLayer_t* layer) {
  std::vector<std::string> names;
  for (int k = 0; k < GDBGetNumFields(layer); ++k) names.push_back(GDBGetFieldName(layer, k));
  return names;
}

// One value of a record as text: integers and strings as they are,
// doubles with "%.17g".
std::string Text(GDBLayer_t* layer, const GDBShape* shape, const char* field) {
  const int k = GDBGetFieldIndex(layer, field);
  // A missing field or shape turns into a text no record holds, so the comparison fails with
  // something readable instead of indexing pasRecord with -1.
  if (k < 0 || !shape) return "<none>";
  const GDBField& v = shape->pasRecord[k];
  char buf[64];
  switch (GDBGetFieldType(layer, k)) {
    case GDB_FIELD_STRING:
      return v.s ? v.s : "";
    case GDB_FIELD_INTEGER:
      return std::to_string(v.i);
    case GDB_FIELD_DOUBLE:
      std::snprintf(buf, sizeof buf, "%.17g", v.d);
      return buf;
    default:
      return "<type>";
  }
}

// Fixture for the joined view tests. SetUp registers the formats and collects warnings; files
// handed to Keep are closed by TearDown, views first. Table and Row build small layers whose shape
// ids follow creation order from 0, which the expectations below rely on.
class GgjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    DBFRegister();
    SHPRegister();
    GGJRegister();
    gWarnings.clear();
    InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  }
  void TearDown() override {
    // Files close in the reverse order of opening. The views over a file go before the file
    // itself, because a view reads through the layers of its primary. fpValidate skips a file that
    // has already been closed by then, and GDBCloseJoinFiles follows once the kept files are done.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
      GDBCloseJoinedLayers(*it, nullptr);
      if (fpValidate(*it)) GDBClose(*it);
    }
    GDBCloseJoinFiles(nullptr);
    PopIMPWarningHandler();
  }
  // Passes its argument through, null included, so it can wrap an open call while the caller still
  // tests the result. A null is not recorded.
  FILE* Keep(FILE* fp) {
    if (fp) files_.push_back(fp);
    return fp;
  }
  FILE* Memory() { return Keep(GDBCreate(GDB_FORMAT_MEMORY, "mem", 512, 512, 0, 1, "")); }
  // A memory layer of the fields ("name:type" with type s, i or d).
  static GDBLayer_t* Table(FILE* fp, const std::vector<std::string>& fields) {
    GDBLayer_t* layer = GDBCreateLayer(fp, "t", "t", "");
    for (const std::string& f : fields) {
      const char t = f.back();
      // Cutting the last two characters drops the colon and the type letter: "K:i" gives the name
      // "K" and the type i. A letter other than s or i makes a double field.
      GDBAddField(layer, f.substr(0, f.size() - 2).c_str(),
                  t == 's'   ? GDB_FIELD_STRING
                  : t == 'i' ? GDB_FIELD_INTEGER
                             : GDB_FIELD_DOUBLE,
                  nullptr);
    }
    return layer;
  }
  // Appends a record and returns its id. Values are given as text in field order and converted by
  // GDBSetValueString, so integer fields take strings such as "10". Without vertices the shape
  // stays without geometry.
  static int Row(GDBLayer_t* layer, const std::vector<std::string>& values, std::vector<GDBVertex> vertices = {}) {
    const int id = GDBCreateShape(layer, -1);
    for (size_t k = 0; k < values.size(); ++k) GDBSetValueString(layer, id, static_cast<int>(k), values[k].c_str());
    if (!vertices.empty()) GDBSetVertices(layer, id, static_cast<int>(vertices.size()), vertices.data());
    return id;
  }
  std::vector<FILE*> files_;
};

}  // namespace

// Compares the view with an outside reference, field by field. The parcels cover the join cases:
// codes 1 and 3 match one owner, 2 matches two, 9 matches none, and -2147483648 is the integer
// no-data value.
TEST_F(GgjTest, ParcelsJoinedToOwnersReadAsTheLeftJoinOfOgr2ogr) {
  TempDir dir;
  WriteFile(dir.file("parcels.csv"),
            "WKT,CODE,NAME\n\"POINT (1 1)\",1,alpha\n\"POINT (2 2)\",2,beta\n\"POINT (3 3)\",3,gamma\n"
            "\"POINT (4 4)\",9,delta\n\"POINT (5 5)\",-2147483648,eps\n");
  // Code 2 stands twice with equal values, so whichever of the two records a join picks, the
  // values agree, and only the non-unique test below can tell that there are two.
  WriteFile(dir.file("owners.csv"),
            "CODE,name,OWNER,RANK,AREA\n1,one,Ann,10,1.5\n2,two,Bob,20,2.5\n2,two,Bob,20,2.5\n3,three,Cy,30,3.25\n");
  const std::string shp = dir.file("parcels.shp"), dbf = dir.file("owners.dbf");
  CommandOutput("cd '" + dir.path() +
                "' && ogr2ogr -f 'ESRI Shapefile' parcels.shp parcels.csv -oo GEOM_POSSIBLE_NAMES=WKT "
                "-oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES && "
                "ogr2ogr -f 'ESRI Shapefile' owners.dbf owners.csv -oo AUTODETECT_TYPE=YES");
  {
    // These four link fields are added to the table to show that a view leaves them out: they are
    // absent from the field names expected below, as is the table's own key CODE. The table is
    // closed before ogr2ogr reads it.
    FILE* table = GDBOpen(dbf.c_str(), "r+");
    ASSERT_NE(table, nullptr) << ErrText();
    GDBLayer_t* owners = GDBGetLayer(table, 1);
    for (const char* f : {"FNODE#", "TNODE#", "LPOLY#", "RPOLY#"}) GDBAddField(owners, f, GDB_FIELD_INTEGER, nullptr);
    GDBClose(table);
  }
  const std::string joined =
      CommandOutput("ogr2ogr -f CSV /vsistdout/ '" + shp +
                    "' -sql \"SELECT p.CODE, o.name, o.OWNER, o.RANK, o.AREA FROM parcels p LEFT JOIN '" + dbf +
                    "'.owners o ON p.CODE = o.CODE\"");
  std::vector<std::string> rows = TextLines(joined);
  // One header line and five parcels. The doubled code 2 adds no row in ogr2ogr's result, so rows
  // and shapes pair one to one.
  ASSERT_EQ(rows.size(), 6u) << joined;

  FILE* fp = Keep(GDBOpen(shp.c_str(), "r+"));
  ASSERT_NE(fp, nullptr) << ErrText();
  {
    // Joins are added to the plain layer, since GDBGetLayer would hand out a view as soon as a
    // join exists.
    GDBLayer_t* parcels = Plain(fp, 1);
    FILE* table = GDBOpen(dbf.c_str(), "r");
    GDBLayer_t* owners = GDBGetLayer(table, 1);
    GDBAddJoin(parcels, GDBGetFieldIndex(parcels, "CODE"), owners, GDBGetFieldIndex(owners, "CODE"));
    // The same table is joined a second time on purpose, to make its field names collide with
    // those of the first join.
    GDBAddJoin(parcels, GDBGetFieldIndex(parcels, "CODE"), owners, GDBGetFieldIndex(owners, "CODE"));
    // The table is closed before the view is made, so the view has to open it again through the
    // reference stored with the join.
    GDBClose(table);
  }
  GDBLayer_t* view = GDBGetLayer(fp, 1);
  ASSERT_NE(view, nullptr) << ErrText();
  EXPECT_EQ(fp2type(view->fp), GDB_FORMAT_JOIN);
  EXPECT_EQ(GGJGetPrimaryFile(view->fp), fp);
  // A name already taken gets the first free number, and case doesn't count: "name" collides with
  // the primary's NAME and becomes name1, then name2 for the second join, while OWNER is free the
  // first time and becomes OWNER1 the second.
  EXPECT_EQ(FieldNames(view), (std::vector<std::string>{"CODE", "NAME", "name1", "OWNER", "RANK", "AREA", "name2",
                                                        "OWNER1", "RANK1", "AREA1"}));
  EXPECT_EQ(GDBGetNumShapes(view), 5);

  const int nameField = GDBGetFieldIndex(view, "name1");
  // Shape ids start at 0 and rows at 1, because rows[0] is the CSV header. Shape 0 is thus
  // compared with rows[1] and has its point at x = 1.
  for (int id = GDBGetFirst(view), row = 1; id != -1; id = GDBGetNext(view, id), ++row) {
    SCOPED_TRACE(id);
    GDBShape* shape = GDBGetShape(view, id);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->nVertices, 1);
    EXPECT_EQ(shape->pasVertices[0].x, id + 1.0);
    const std::string code = Text(view, shape, "CODE");
    if (row <= 4) {
      std::string name = Text(view, shape, "name1"), owner = Text(view, shape, "OWNER"),
                  rank = Text(view, shape, "RANK"), area = Text(view, shape, "AREA");
      // Code 9 has no owner. The view then gives the no-data value of each field type: "NoData",
      // the smallest integer and the most negative double. ogr2ogr leaves such columns empty, so
      // the texts are blanked before the rows are compared.
      const bool matched = code != "9";
      if (!matched) {
        EXPECT_EQ(name, "NoData");
        EXPECT_EQ(rank, "-2147483648");
        EXPECT_EQ(area, "-1.7976931348623157e+308");
        name = owner = rank = area = "";
      } else {
        char buf[64];
        // Fifteen decimals match the way ogr2ogr writes AREA, for example 1.500000000000000 for
        // 1.5.
        std::snprintf(buf, sizeof buf, "%.15f", shape->pasRecord[GDBGetFieldIndex(view, "AREA")].d);
        area = buf;
      }
      // ogr2ogr quotes integers in its CSV.
      const std::string q = [](const std::string& s) { return s.empty() ? s : "\"" + s + "\""; }(rank);
      EXPECT_EQ(rows[static_cast<size_t>(row)], "\"" + code + "\"," + name + "," + owner + "," + q + "," + area);
      EXPECT_EQ(Text(view, shape, "name2"), matched ? name : "NoData");
    } else {
      EXPECT_EQ(code, "-2147483648");  // a no-data key matches nothing
      EXPECT_EQ(Text(view, shape, "OWNER1"), "NoData");
    }
    // Field name1 comes from the first join. It is non-unique for the parcel with code 2 alone,
    // the one key that the owners table holds twice.
    EXPECT_EQ(GDBIsJoinedFieldNonUnique(view, nameField, id), code == "2" ? 1 : 0);
    GDBShapeFree(view, shape);
  }

  // A read-only table takes no write; the primary record is written.
  fpCLEARflag(GGJGetJoinInfoRef(view)[0].fp, FPF_WRITE);
  GDBShape* shape = GDBGetShape(view, 0);
  // The record owns its strings as malloc memory, so the old one is freed and the new one comes
  // from strdup; GDBShapeFree releases it later. Field 1 is the primary's NAME and field 3 is
  // OWNER of the first join.
  std::free(shape->pasRecord[1].s);
  shape->pasRecord[1].s = strdup("renamed");
  std::free(shape->pasRecord[3].s);
  shape->pasRecord[3].s = strdup("Zed");
  GDBSetShape(view, 0, shape);
  GDBShapeFree(view, shape);
  // Flushing the view passes the edited shape on before the underlying layers are looked at
  // directly.
  GDBFlushCache(view);
  EXPECT_STREQ(GDBGetRecordRef(GGJGetPrimaryLayer(view), 0)[1].s, "renamed");
  // OWNER is field 2 in the table but field 3 in the view: the view puts CODE and NAME of the
  // primary first and drops the table's CODE.
  EXPECT_STREQ(GDBGetRecordRef(GGJGetJoinInfoRef(view)[0].psLayer, 0)[2].s, "Ann");

  // The views of the file are closed with it, naming the table once.
  StringList names = nullptr;
  // The result counts the closed views, one here, and a second call finds nothing left to close.
  // The returned list belongs to the caller: the view's name comes first, then its table.
  EXPECT_EQ(GDBCloseJoinedLayers(fp, &names), 1);
  EXPECT_EQ(ListEntries(names), (std::vector<std::string>{"GDB_JOIN: " + shp, dbf}));
  DestroyStringList(names);
  EXPECT_EQ(GDBCloseJoinedLayers(fp, nullptr), 0);
}

// A memory file of a primary layer (K, V) with keys 10, 20, 40 and no
// vertices, and a table (K, W) with keys 30, 20, 10 whose points lie at x
// = key; each case joins them its own way.
TEST_F(GgjTest, JoinCases) {
  struct Case {
    const char* name;
    std::function<void(FILE*, GDBLayer_t*, GDBLayer_t*)> run;  // file, primary, table
  } cases[] = {
      {"a deactivated join shows no fields",
       [](FILE* fp, GDBLayer_t* p, GDBLayer_t* s) {
         GDBAddJoin(p, 0, s, 0);
         // The status has more text after the word "deactivated", and the join still has to count
         // as switched off. The join must exist first, as this entry belongs to join number 1.
         GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, 1, "Join1_Status", "deactivated - offline");
         EXPECT_EQ(FieldNames(GDBGetLayer(fp, 1)), (std::vector<std::string>{"K", "V"}));
       }},
      {"a join without status is active",
       [](FILE* fp, GDBLayer_t* p, GDBLayer_t* s) {
         GDBAddJoin(p, 0, s, 0);
         // A null value removes the entry, which leaves the join with no status at all rather than
         // an empty one.
         GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, 1, "Join1_Status", nullptr);
         GDBLayer_t* view = GDBGetLayer(fp, 1);
         EXPECT_EQ(FieldNames(view), (std::vector<std::string>{"K", "V", "W"}));
         EXPECT_EQ(Text(view, GDBGetShapeRef(view, 1), "W"), "sb");
         EXPECT_EQ(GDBIsJoinedFieldNonUnique(view, 2, 1), 0);
       }},
      {"the ShapeId key joins the same shape id",
       [](FILE* fp, GDBLayer_t* p, GDBLayer_t* s) {
         // Field -1 stands for the ShapeId key. Shapes are then paired by id, and the table's K is
         // not compared: its keys 30, 20 and 10 equal none of the ids 0 to 2, so comparing them
         // would match nothing.
         GDBAddJoin(p, -1, s, 0);
         GDBLayer_t* view = GDBGetLayer(fp, 1);
         EXPECT_EQ(Text(view, GDBGetShapeRef(view, 0), "W"), "sc");  // the table's shape 0 has key 30
         EXPECT_EQ(Text(view, GDBGetShapeRef(view, 2), "W"), "sa");
       }},
      {"a table joined to a layer with vertices takes them and its projection",
       [](FILE* fp, GDBLayer_t* p, GDBLayer_t* s) {
         // The primary must be of type table for the view to take geometry from the joined layer.
         GDBSetLayerType(p, GDB_LTYPE_TABLE);
         ProjInfo_t utm;
         InitProjInfo(&utm, 0);
         Geosys2ProjInfo(&utm, "UTM 11 D000", 0, 0, 1, 1);
         s->psInfo->SetProjectionInfo(s, &utm);
         GDBAddJoin(p, 0, s, 0);
         GDBLayer_t* view = GDBGetLayer(fp, 1);
         GDBShape* shape = GDBGetShape(view, 1);
         ASSERT_EQ(shape->nVertices, 1);
         EXPECT_EQ(shape->pasVertices[0].x, 20.0);
         ProjInfo_t projection, own;
         InitProjInfo(&projection, 0);
         InitProjInfo(&own, 0);
         GDBGetProjectionInfo(view, &projection);
         s->psInfo->GetProjectionInfo(s, &own);
         // The view is compared with what the joined layer itself reports, not with utm, so the
         // test doesn't depend on how the projection text is stored. The prefix check then makes
         // sure the two aren't equal by both being unset.
         EXPECT_STREQ(projection.geosys, own.geosys);
         EXPECT_EQ(std::string(projection.geosys).substr(0, 3), "UTM");
         // One shape carries two edits: the record edit must reach the primary, while the moved
         // vertex must go nowhere. Afterwards the table's point is still at 20 and the primary
         // still has no vertices.
         shape->pasVertices[0].x = 99;
         shape->pasRecord[1].i = 5;
         GDBSetShape(view, 1, shape);
         GDBFlushCache(view);
         GDBShapeFree(view, shape);
         EXPECT_EQ(GDBGetRecordRef(p, 1)[1].i, 5);
         int n = 0;
         GDBVertex* v = GDBGetVerticesRef(s, 1, &n);
         ASSERT_EQ(n, 1);
         EXPECT_EQ(v[0].x, 20.0);
         EXPECT_EQ(GDBGetVerticesRef(p, 1, &n), nullptr);
       }},
      {"texts and records written reach the joined record",
       [](FILE* fp, GDBLayer_t* p, GDBLayer_t* s) {
         GDBAddJoin(p, 0, s, 0);
         GDBLayer_t* view = GDBGetLayer(fp, 1);
         // Writes to shape 0, field 2 of the view, which is W. Key 10 leads to table shape 2, and
         // W is field 1 there.
         GDBSetTextInField(view, 0, "new", 2);
         GDBFlushCache(view);
         EXPECT_STREQ(GDBGetRecordRef(s, 2)[1].s, "new");  // key 10 is the table's shape 2
         GDBShape* shape = GDBGetShape(view, 1);
         std::free(shape->pasRecord[2].s);
         shape->pasRecord[2].s = strdup("changed");
         GDBSetShape(view, 1, shape);
         GDBFlushCache(view);
         GDBShapeFree(view, shape);
         EXPECT_STREQ(GDBGetRecordRef(s, 1)[1].s, "changed");
         // Shape 2 (key 40) has no joined record: the write is dropped there.
         GDBSetTextInField(view, 2, "lost", 2);
         GDBFlushCache(view);
         // The whole table is searched, so a write that lands on some unrelated record is noticed
         // too.
         for (int id = 0; id < 3; ++id) EXPECT_STRNE(GDBGetRecordRef(s, id)[1].s, "lost");
       }},
      {"segments, deletion and adding fields",
       [](FILE* fp, GDBLayer_t* p, GDBLayer_t* s) {
         GDBAddJoin(p, 0, s, 0);
         GDBLayer_t* view = GDBGetLayer(fp, 1);
         // Both 0 and -1 start the walk over segments. A view's file has the single layer segment
         // 1, and asking for the one after it gives -1.
         for (int previous : {0, -1}) EXPECT_EQ(GDBSegNext(view->fp, GDB_SEG_VECTOR, previous), 1);
         // Steps out of walking order.
         for (auto step : {std::pair<int, int>{1, 2}, {0, 1}, {2, -1}, {5, -1}, {-1, 0}})
           EXPECT_EQ(GDBGetNext(view, step.first), step.second) << step.first;
         EXPECT_EQ(GDBSegNext(view->fp, GDB_SEG_VECTOR, 1), -1);
         // The delete raises an error, which IMPTrap catches and reports as 0, so the test can go
         // on and look at the message.
         EXPECT_EQ(IMPTrap([&] { GDBDeleteShape(view, 0); }), 0);
         EXPECT_NE(ErrText().find("Cannot delete a shape for this format.\n"), std::string::npos) << ErrText();
         EXPECT_EQ(GDBAddField(view, "X", GDB_FIELD_INTEGER, nullptr), -1);
         EXPECT_NE(GDBDeleteLayer(view->fp, 1), 0);
         EXPECT_NE(ErrText().find("DeleteLa"), std::string::npos) << ErrText();
       }},
      {"metadata hides the joins and the table's type; writes keep the joins",
       [](FILE* fp, GDBLayer_t* p, GDBLayer_t* s) {
         GDBAddJoin(p, 0, s, 0);
         // Segment 2 is the table and segment 1 the primary. Owner is set on both to show which
         // side wins, while the width belongs to W, a field that comes from the table.
         GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, 2, "LAYER_TYPE", "POINTS");
         GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, 2, "Field_W_Width", "12");
         GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, 2, "Owner", "table");
         GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, 1, "Owner", "primary");
         GDBLayer_t* view = GDBGetLayer(fp, 1);
         // The view's layer object reads and writes through these.
         auto io = GDBGetFormatInfo(GDB_FORMAT_JOIN)->MetaDataIO;
         StringList read = io(view->fp, 0, GDB_SEG_VECTOR, 1, nullptr);
         for (const std::string& e : ListEntries(read)) {
           EXPECT_NE(e.rfind("Join", 0), 0u) << e;
           EXPECT_NE(e.rfind("LAYER_TYPE", 0), 0u) << e;
         }
         EXPECT_STREQ(FetchAuxEntry(read, "Owner"), "primary");
         EXPECT_STREQ(FetchAuxEntry(read, "Field_W_Width"), "12");
         // An entry the table already has goes back to the table: the width becomes 30 on segment
         // 2 and doesn't appear on segment 1. The Hidden entry is on neither side yet, so it is
         // stored with the primary.
         read = SetAuxEntry(read, "Field_W_Width", "30");
         read = SetAuxEntry(read, "Field_W_Hidden", "1");
         io(view->fp, 1, GDB_SEG_VECTOR, 1, read);
         DestroyStringList(read);
         EXPECT_STREQ(GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, 2, "Field_W_Width"), "30");
         EXPECT_EQ(GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, 2, "Field_W_Hidden"), nullptr);
         EXPECT_STREQ(GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, 1, "Field_W_Hidden"), "1");
         EXPECT_EQ(GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, 1, "Field_W_Width"), nullptr);
         // The list written back held no Join entries, because the read hides them. Writing it
         // must not be taken as removing the join.
         EXPECT_EQ(GDBGetNumberJoins(fp, GDB_SEG_VECTOR, 1), 1);
       }},
      {"keys of integer lists never match",
       [](FILE* fp, GDBLayer_t* p, GDBLayer_t* s) {
         // L becomes field 2 of the table and serves as the join key. Shape 0 would find a partner
         // through K, so "NoData" shows that the list key was really the one used.
         GDBAddField(s, "L", GDB_FIELD_COUNTED_INT, nullptr);
         GDBAddJoin(p, 0, s, 2);
         GDBLayer_t* view = GDBGetLayer(fp, 1);
         ASSERT_NE(view, nullptr);
         EXPECT_EQ(Text(view, GDBGetShapeRef(view, 0), "W"), "NoData");
       }},
      {"a missing table is a warning and an inactive join",
       [](FILE* fp, GDBLayer_t* p, GDBLayer_t* s) {
         GDBAddJoin(p, 0, s, 0);
         // Replacing the stored layer reference makes the join point to a file that doesn't exist.
         // The view is still built, with the primary's fields alone.
         GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, 1, "Join1_Layer", "gdb:/nowhere/missing.dbf/{VEC:1}");
         gWarnings.clear();
         GDBLayer_t* view = GDBGetLayer(fp, 1);
         EXPECT_EQ(FieldNames(view), (std::vector<std::string>{"K", "V"}));
         ASSERT_EQ(gWarnings.size(), 1u);
         EXPECT_NE(gWarnings[0].find("Can not find secondary table /nowhere/missing.dbf segment 1"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file for each case keeps the joins and metadata of one case out of the next. Creating
    // the primary before the table gives them segments 1 and 2.
    FILE* fp = Memory();
    GDBLayer_t* primary = Table(fp, {"K:i", "V:i"});
    for (const char* k : {"10", "20", "40"}) Row(primary, {k, "0"});
    GDBLayer_t* table = Table(fp, {"K:i", "W:s"});
    Row(table, {"30", "sc"}, {{30, 0, 0}});
    Row(table, {"20", "sb"}, {{20, 0, 0}});
    Row(table, {"10", "sa"}, {{10, 0, 0}});
    c.run(fp, primary, table);
  }
}

// Layers a, b, c of one memory file, each with a key field.
// The view of a topology's area layer finds the arcs through the area
// layer's own link record, not a copy of it, and leaves it whole when it
// closes.
TEST_F(GgjTest, AJoinedAreaLayerSharesItsTopologyLink) {
  FILE* fp = Memory();
  GDBLayer_t* arcs = GDBCreateTopoLayers(fp, "", 1, "", 1, "");
  ASSERT_NE(arcs, nullptr) << ErrText();
  // A closed ring of five vertices with the first repeated at the end. This single arc bounds one
  // area, and the whole polygon read through the view must have the same five vertices.
  const GDBVertex square[] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}};
  ASSERT_NE(GDBAddTopoArc(arcs, 5, square), -1) << ErrText();
  GDBLayer_t *nodes = nullptr, *areas = nullptr;
  ASSERT_EQ(GDBGetTopoLayers(arcs, nullptr, &nodes, &areas), 1);
  ASSERT_NE(areas, nullptr);
  const int area = GDBGetFirst(areas);
  ASSERT_NE(area, -1);
  GDBTopoLink* link = areas->psTopo;
  ASSERT_NE(link, nullptr);

  GDBLayer_t* owners = Table(fp, {"K:i", "OWNER:s"});
  Row(owners, {std::to_string(area), "Ada"});
  // With the ShapeId key the area is paired with the table's shape of the same id. The single
  // owner row is shape 0, so "Ada" is found when the area's id is 0.
  GDBAddJoin(areas, -1, owners, 0);
  GDBLayer_t* view = GDBGetLayer(fp, areas->nSegment);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view, areas);
  EXPECT_EQ(view->psTopo, link);
  EXPECT_EQ(link->psAreaLayer, areas) << "the primary stays the link's area layer";
  EXPECT_EQ(link->psArcLayer, arcs);
  int32_t* starts = nullptr;
  int error = 0;
  // Assembling the outline takes the arcs, which the view can reach through the shared link alone.
  // The starts array is allocated by the call and freed here.
  GDBShape* whole = GDBGetWholePolygon(view, area, &starts, 0, &error);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(whole->nVertices, 5);
  std::free(starts);
  GDBShapeFree(view, whole);
  EXPECT_EQ(Text(view, GDBGetShapeRef(view, area), "OWNER"), "Ada");

  // Closing the view must leave the shared link alone, since the primary area layer and the arcs
  // still use it.
  GDBCloseJoinedLayers(fp, nullptr);
  EXPECT_EQ(areas->psTopo, link);
  EXPECT_EQ(GDBIsTopoLayerLinked(areas), GDB_TOPO_AREAS);
  EXPECT_EQ(GDBIsTopoLayerLinked(arcs), GDB_TOPO_ARCS);
  // Memory files do not drop the links of their layers on close.
  GDBUnlinkTopoLayers(arcs);
}

TEST_F(GgjTest, ViewsNestUpToTenAndChainsBackGetThePlainLayer) {
  FILE* fp = Memory();
  std::vector<GDBLayer_t*> layers;
  // Fifteen layers with segments 1 to 15, so layers[i] is segment i + 1. Each has one row with key
  // 1, so every join finds a partner.
  for (int i = 0; i < 15; ++i) {
    layers.push_back(Table(fp, {"K:i", "W:s"}));
    Row(layers.back(), {"1", "w"});
  }
  GDBAddJoin(layers[0], 0, layers[2], 0);  // a joins c, c joins b
  GDBAddJoin(layers[2], 0, layers[1], 0);
  GDBLayer_t* a = GDBGetLayer(fp, 1);
  GDBLayer_t* c = GGJGetJoinInfoRef(a)[0].psLayer;
  EXPECT_EQ(fp2type(c->fp), GDB_FORMAT_JOIN);
  // The check follows the joins down from a view: layers[1] is reached from a by way of c, while
  // layers[3] is not in the chain.
  EXPECT_EQ(GGJIsCircularJoin(a, layers[1]), 1);
  EXPECT_EQ(GGJIsCircularJoin(a, layers[3]), 0);
  EXPECT_EQ(GGJIsCircularJoin(layers[0], layers[2]), 0);  // not a view
  EXPECT_EQ(GGJIsSecondaryFile(fp), 1);

  GDBAddJoin(layers[1], 0, layers[0], 0);  // b joins a: the chain leads back
  // The open views were built before the join from b to a existed. They are closed so that the
  // next GDBGetLayer builds the chain anew with that join in it.
  GDBCloseJoinedLayers(fp, nullptr);
  a = GDBGetLayer(fp, 1);
  c = GGJGetJoinInfoRef(a)[0].psLayer;
  GDBLayer_t* b = GGJGetJoinInfoRef(c)[0].psLayer;
  // The chain runs a, c, b and back to a. The last step hands out the plain layer, which ends the
  // nesting instead of opening a again.
  EXPECT_EQ(GGJGetJoinInfoRef(b)[0].psLayer, layers[0]);

  // d(3) joins e(4) joins ... joins the last layer: ten views deep at most.
  for (int i = 3; i + 1 < 15; ++i) GDBAddJoin(layers[i], 0, layers[i + 1], 0);
  GDBLayer_t* view = GDBGetLayer(fp, 4);
  int depth = 0;
  for (GDBLayer_t* l = view; l && fp2type(l->fp) == GDB_FORMAT_JOIN; l = GGJGetJoinInfoRef(l)[0].psLayer) ++depth;
  EXPECT_EQ(depth, 10);
  // A layer transfer reads the layers plain.
  FILE* copy = Memory();
  GDBTransferInfo* request = GDBCreateTransfer();
  request->fpDst = copy;
  GDBAddTransferLayer(request, fp, GDB_SEG_VECTOR, 4, nullptr, 0);
  EXPECT_EQ(GDBTransferLayers(request), 1) << ErrText();
  GDBDestroyTransfer(request);
  // The copy's segment number is looked up instead of assumed. Had the transfer read the view, the
  // copy would also have a joined W under a numbered name.
  const int copied = GDBSegNext(copy, GDB_SEG_VECTOR, 0);
  EXPECT_EQ(FieldNames(GDBGetLayer(copy, copied)), (std::vector<std::string>{"K", "W"})) << copied;
}

TEST_F(GgjTest, ThroughTheFormat) {
  TempDir dir;
  const std::string shp = dir.file("p.shp"), dbf = dir.file("t.dbf");
  FILE* table = GDBCreate(DBF_FORMAT, dbf.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(table, nullptr) << ErrText();
  GDBLayer_t* t = GDBCreateLayer(table, "t", "t", "");
  GDBAddField(t, "K", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(t, "W", GDB_FIELD_STRING, nullptr);
  Row(t, {"7", "seven"});
  FILE* fp = Keep(GDBCreate(SHP_FORMAT, shp.c_str(), 512, 512, 0, 1, "POINT"));
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* p = GDBCreateLayer(fp, "p", "p", "");
  GDBAddField(p, "K", GDB_FIELD_INTEGER, nullptr);
  Row(p, {"7"}, {{1, 2, 0}});
  GDBAddJoin(p, 0, t, 0);
  // With a join in both directions, opening either file leads to the other and back, so the view
  // has to stop at a plain layer here as well.
  GDBAddJoin(t, 0, p, 0);  // each file joins the other
  GDBClose(table);
  GDBClose(fp);
  // Both files are closed, which leaves the joins on disk to be read back below. The list must be
  // emptied so that TearDown doesn't handle a closed file again.
  files_.clear();

  WriteFile(dir.file("v.ggj"), "anything");
  for (const std::string& probe : {std::string("GDB_JOIN: anything"), std::string("gdb_join: x"), dir.file("v.ggj"),
                                   dir.file("v.GGJ"), dir.file("none.ggj")}) {
    GDBTestInfo* info = GDBTestInfoMarshal(probe.c_str(), nullptr);
    // The GDB_JOIN prefix is accepted in either case and with any text after it. A .ggj name is
    // accepted when the file exists, whatever it contains; v.GGJ and none.ggj name no file on a
    // case-sensitive file system.
    const bool accepted = probe.rfind("GDB_", 0) == 0 || probe.rfind("gdb_", 0) == 0 || probe == dir.file("v.ggj");
    EXPECT_EQ(GDBGetFormatInfo(GDB_FORMAT_JOIN)->Test(info), accepted ? 1 : 0) << probe;
    GDBTestInfoDestroy(info);
  }

  const std::string ref = "GDB_JOIN: gdb:" + shp + "/{VEC:1}";
  FILE* view = GDBOpen(ref.c_str(), "r");
  ASSERT_NE(view, nullptr) << ErrText();
  EXPECT_EQ(fp2type(view), GDB_FORMAT_JOIN);
  EXPECT_STREQ(fp2filename(view), ref.c_str());
  FILE* primary = GGJGetPrimaryFile(view);
  GDBLayer_t* layer = GDBGetLayer(view, 1);
  EXPECT_EQ(GGJGetPrimaryLayer(layer)->fp, primary);
  EXPECT_EQ(Text(layer, GDBGetShapeRef(layer, 0), "W"), "seven");
  GDBClose(view);
  // Closing the view leaves its primary file open. It is handed to Keep here so that TearDown
  // closes it.
  EXPECT_TRUE(fpValidate(primary));
  Keep(primary);

  EXPECT_EQ(GDBOpen("GDB_JOIN: gdb:nothing", "r"), nullptr);
  EXPECT_NE(ErrText().find("Cannot parse layer ref from 'gdb:nothing'."), std::string::npos) << ErrText();
  FILE* memory = Memory();
  EXPECT_EQ(GDBAccessLayerWithJoins(Table(memory, {"K:i"})), nullptr);
  EXPECT_NE(ErrText().find("Cannot read joins on 'mem'."), std::string::npos) << ErrText();
}

}  // namespace ggj_test

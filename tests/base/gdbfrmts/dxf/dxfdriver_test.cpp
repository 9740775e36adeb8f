// Drawing-exchange files through the data access layer: the driver's
// record and slots, and the files it writes, read back by other programs.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/dxf/dxf.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/omxinit.h"
#include "testsupport.h"

namespace dxfdriver_test {

namespace {

// With no message set imp_errstring may be null, and a std::string made from null is undefined, so
// the empty text stands in for it.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The returned record points into the caller's string, which must outlive it and stay unchanged.
// The string is padded with zero bytes to the probe size plus one, so headerLength, measured up to
// the first zero, is the length of a short text and not that of the buffer. The path is only a
// name here: the tests put no file there.
GDBTestInfo Probe(int kind, std::string* bytes) {
  bytes->resize(GDB_PROBE_HEADER_SIZE + 1, '\0');
  GDBTestInfo p{};
  p.kind = kind;
  p.path = "probe.dxf";
  p.header = &(*bytes)[0];
  p.headerLength = static_cast<int32_t>(std::strlen(bytes->c_str()));
  return p;
}

struct ReadFixture : ::testing::Test {
  // Registration has to come before a test asks for the format by number, as
  // GDBGetFormatInfo(DXF_FORMAT) and GDBCreate(DXF_FORMAT, ...) do.
  void SetUp() override {
    OMXInitLayer();
    GDBDXFRegister();
  }
  // A file of the text, opened by the driver.
  FILE* OpenText(const std::string& text, const char* name = "t.dxf") {
    // The text is written under the test's own directory first. A second call with the same name
    // replaces the earlier file, so one test that needs two drawings must name them apart.
    WriteFile(dir.file(name), text);
    return DXFOpen(dir.file(name).c_str(), "r");
  }
  TempDir dir;
  IMPFatalScope trappable;
};

// There is no layer table here, so the layers come from group 8 of the entities alone and are
// numbered as they appear: A is 1, B is 2, C is 3. The line's end at (5, 5) is the largest
// coordinate in the drawing.
const char* const kThreeLayers =
    "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nA\n10\n1\n20\n2\n0\nPOINT\n8\nB\n10\n3\n20\n4\n"
    "0\nLINE\n8\nC\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";

}  // namespace

using DXFRecord = ReadFixture;

// The record, the probe's cases and a binary drawing's empty entry.
TEST_F(DXFRecord, RegistersFormat15AndProbesTheFirstGroups) {
  const GDBInfo_s* info = GDBGetFormatInfo(DXF_FORMAT);
  ASSERT_TRUE(info);
  EXPECT_STREQ(info->ShortName, "DXF");
  EXPECT_STREQ(info->Description, "Autocad DXF 14");
  EXPECT_EQ(info->Caps.HasGeometry, 1);
  EXPECT_EQ(info->Caps.ShapesHandedOver, 0);
  EXPECT_EQ(info->Caps.MaxLayers, 0);
  // The accepted cases show what the probe overlooks: a leading 999 comment group, blanks before a
  // code, CR LF line ends and lower case. The refused ones show what it insists on: no blank
  // before the value SECTION, a group 2 straight after it, and a file, not a directory.
  struct Case {
    int kind;
    std::string bytes;
    int want;
  } cases[] = {
      {GDB_PROBE_FILE, "999\nmade by hand\n  0\nSECTION\n  2\nHEADER\n", 1},
      {GDB_PROBE_FILE, "0\r\nsection\r\n2\r\nENTITIES\r\n", 1},
      {GDB_PROBE_FILE, "0\n SECTION\n2\nHEADER\n", 0},
      {GDB_PROBE_FILE, "0\nSECTION\n9\n$ACADVER\n", 0},
      {GDB_PROBE_FILE, "0\nSECTION", 0},
      {GDB_PROBE_FILE, "", 0},
      {GDB_PROBE_DIRECTORY, "0\nSECTION\n2\nHEADER\n", 0},
  };
  for (Case& c : cases) {
    // Probe pads the string it is given with zero bytes, so it works on a copy and c.bytes stays
    // printable for the failure message.
    std::string bytes = c.bytes;
    const GDBTestInfo probe = Probe(c.kind, &bytes);
    EXPECT_EQ(DXFTestOpen(&probe), c.want) << c.bytes;
  }
  // Counting the records numbered 0 to 199 before and after DWGRegister shows that the call adds
  // no format in that range.
  int before = 0, after = 0;
  for (int f = 0; f < 200; f++) before += GDBGetFormatInfo(f) != nullptr;
  DWGRegister();
  for (int f = 0; f < 200; f++) after += GDBGetFormatInfo(f) != nullptr;
  EXPECT_EQ(after, before);
}

// Segments, their descriptions, fields, kept texts and the style list of a
// file of three layers.
TEST_F(DXFRecord, SlotsOfAFileOfThreeLayers) {
  FILE* fp = OpenText(kThreeLayers);
  ASSERT_TRUE(fp) << ErrText();
  // Pairs of the segment asked from and the one expected next. Asking from 0 starts the walk, the
  // last layer answers -1, and asking from -1 stays at -1, so a loop that feeds the answer back in
  // ends.
  const int want[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, -1}, {-1, -1}};
  for (const auto& w : want) EXPECT_EQ(DXFSegNext(fp, GDB_SEG_VECTOR, w[0]), w[1]) << w[0];
  EXPECT_EQ(DXFSegNext(fp, GDB_SEG_BITMAP, 0), -1);
  // Layer numbers start at 1, so both 0 and one past the third layer give null.
  EXPECT_EQ(DXFGetLayer(fp, 0), nullptr);
  EXPECT_EQ(DXFGetLayer(fp, 4), nullptr);
  GDBLayer_t* b = DXFGetLayer(fp, 2);
  ASSERT_TRUE(b);
  // B holds one point, at (3, 4), so a maximum of 5 can only come from the line on layer C.
  EXPECT_DOUBLE_EQ(b->sExtentMax.x, 5);  // the drawing's extents

  char text[GDB_DESCRIPTION_SIZE] = "";
  // The second argument picks the direction: 0 copies the description into the buffer, 1 sets it
  // from the buffer. When reading, the buffer must have room for a description, hence its size.
  DXFSegDescIO(fp, 0, GDB_SEG_VECTOR, 2, text);
  EXPECT_STREQ(text, "B");
  // Setting an empty description does not leave the layer without one: the next read gives a text
  // made from the layer number.
  char empty[] = "";
  DXFSegDescIO(fp, 1, GDB_SEG_VECTOR, 2, empty);
  DXFSegDescIO(fp, 0, GDB_SEG_VECTOR, 2, text);
  EXPECT_STREQ(text, "DXF Vector 2");
  char kept[] = "kept";
  DXFSegDescIO(fp, 1, GDB_SEG_VECTOR, 9, kept);  // no such layer: nothing changes
  DXFSegDescIO(fp, 0, GDB_SEG_VECTOR, 3, text);
  EXPECT_STREQ(text, "C");

  EXPECT_EQ(DXFAddField(b, "Depth", GDB_FIELD_DOUBLE, nullptr), 1);
  // A name the layer already has is turned down with 0, and the error number and message are left
  // for the caller. The message says B although the description is "DXF Vector 2" by now, so it
  // goes by the layer's name.
  EXPECT_EQ(DXFAddField(b, "color", GDB_FIELD_INTEGER, nullptr), 0);
  EXPECT_EQ(IMPErrno(), -1);
  EXPECT_NE(ErrText().find("color already exists in layer B"), std::string::npos) << ErrText();

  ARTStyleList_t* schemaList = DXFGetRst(b);
  ASSERT_TRUE(schemaList);
  ARTStyleList_t* mine = ARTAllocStyleList();
  ARTSetStyleListName(mine, "mine");
  // The layer takes a copy of the list: what it hands out afterwards is a different object with
  // the same name. The caller therefore still owns its list and destroys it below, and a pointer
  // fetched before the call is no longer the layer's current list.
  EXPECT_EQ(DXFSetRst(b, mine), 1);
  ARTStyleList_t* now = DXFGetRst(b);
  ASSERT_TRUE(now);
  EXPECT_NE(now, mine);
  EXPECT_NE(now, schemaList);
  EXPECT_STREQ(ARTGetStyleListName(now), "mine");
  ARTDestroyStyleList(mine);
  EXPECT_EQ(DXFGetRst(nullptr), nullptr);

  // The null list makes SetAuxEntry start a new one. It is destroyed before the text is read back,
  // so the driver has to hold its own copy. The list that the reading call returns belongs to the
  // caller in turn.
  StringList list = SetAuxEntry(nullptr, "DXF_HEADER", "  9\n$INSBASE\n 10\n1.0\n");
  DXFMetaDataIO(fp, 1, 1, 0, list);
  DestroyStringList(list);
  StringList back = DXFMetaDataIO(fp, 0, 1, 0, nullptr);
  EXPECT_STREQ(FetchAuxEntry(back, "DXF_HEADER"), "  9\n$INSBASE\n 10\n1.0\n");
  DestroyStringList(back);
  // Asking for the texts of a layer number that does not exist gives null, not an empty list of
  // some other layer.
  EXPECT_EQ(DXFMetaDataIO(fp, 0, GDB_SEG_VECTOR, 9, nullptr), nullptr);
  EXPECT_EQ(DXFClose(fp), 0);
}

namespace {

using Group = std::pair<int, std::string>;
using Entity = std::vector<Group>;

// A file's groups; a code line that is not a number fails the test.
std::vector<Group> Groups(const std::string& text) {
  std::vector<Group> out;
  std::istringstream in(text);
  // Two lines are taken at a time, code then value. strtol skips blanks before the number but
  // nothing may follow it, so " 70" is code 70 while "70 " or a line ending in CR fails. The value
  // is kept exactly as written, leading blanks included.
  for (std::string code, value; std::getline(in, code);) {
    char* end;
    const long c = std::strtol(code.c_str(), &end, 10);
    EXPECT_TRUE(!code.empty() && *end == 0) << "code line `" << code << "'";
    // An odd number of lines ends the loop with a recorded failure. ASSERT cannot be used in a
    // function that returns a value, so the groups read so far are handed back.
    if (!std::getline(in, value)) {
      ADD_FAILURE() << "no value after code " << code;
      break;
    }
    out.push_back({static_cast<int>(c), value});
  }
  return out;
}

// The records of the ENTITIES section, each from its group 0 on, a
// polyline's vertices and end with it.
std::vector<Entity> Entities(const std::string& text) {
  std::vector<Entity> out;
  bool inside = false;
  std::vector<Group> all = Groups(text);
  for (size_t i = 0; i < all.size(); i++) {
    const Group& g = all[i];
    // The group before must be SECTION, so that a layer or a block that happens to be called
    // ENTITIES does not open the section.
    if (g.first == 2 && g.second == "ENTITIES" && i > 0 && all[i - 1].second == "SECTION") {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (g.first == 0 && g.second == "ENDSEC") break;
    // VERTEX and SEQEND start no record of their own; their groups are appended to the polyline
    // before them. A polyline of 12 vertices is thus one record with 14 groups of code 0: itself,
    // the vertices and the end.
    if (g.first == 0 && g.second != "VERTEX" && g.second != "SEQEND") out.emplace_back();
    // Groups that come before the section's first group 0 have no record to go to and are dropped.
    // Since a record is opened and given its group 0 in the same pass, a record is not empty and
    // its first group holds the type.
    if (!out.empty()) out.back().push_back(g);
  }
  return out;
}

// The values of one code in a record, in order.
std::vector<std::string> Values(const Entity& e, int code) {
  std::vector<std::string> v;
  for (const Group& g : e)
    if (g.first == code) v.push_back(g.second);
  return v;
}

// A value for one named field. String fields take text and numeric fields take number, so a number
// is given with an empty text before it, as in {"Color", "", -5}.
struct Value {
  const char* field;
  std::string text;
  double number = 0;
};

GDBVertex V(double x, double y, double z = 0) { return {x, y, z}; }

// One shape of the vertices and field values through the data access
// layer.
void AddShape(GDBLayer_t* layer, const std::vector<GDBVertex>& vertices, const std::vector<Value>& values = {}) {
  // An id of -1 asks for a new one. The ASSERTs leave only this function, not the test that called
  // it, so a failed call shows up again later as a missing entity.
  const int id = GDBCreateShape(layer, -1);
  ASSERT_GE(id, 0) << ErrText();
  // The record is laid out for the fields the layer has now, so fields must be added before the
  // first shape.
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->nVertices = static_cast<int32_t>(vertices.size());
  // The array comes from malloc because GDBShapeFree releases it along with the shape. The spare
  // element keeps the size above zero for an empty shape, where malloc may otherwise return null.
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * (vertices.size() + 1)));
  std::copy(vertices.begin(), vertices.end(), shape->pasVertices);
  for (const Value& v : values) {
    const int f = GDBGetFieldIndex(layer, v.field);
    ASSERT_GE(f, 0) << v.field;
    GDBField& slot = shape->pasRecord[f];
    // The slot's members share their purpose but not their type, so the one to fill depends on the
    // layer's field type; whatever is not a string, integer or float is filled as a double.
    switch (GDBGetFieldType(layer, f)) {
      case GDB_FIELD_STRING:
        // The slot may already own a string, which would leak if it were only overwritten.
        std::free(slot.s);
        slot.s = strdup(v.text.c_str());
        break;
      case GDB_FIELD_INTEGER:
        slot.i = static_cast<int32_t>(v.number);
        break;
      case GDB_FIELD_FLOAT:
        slot.f = static_cast<float>(v.number);
        break;
      default:
        slot.d = v.number;
    }
  }
  // The shape is freed straight after it is set, so the layer must not rely on our pointer. The
  // result is not looked at: shapes that the driver refuses pass through here without failing the
  // test.
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
}

// A layer with the fields that make entities of their "EntityType".
GDBLayer_t* TypedLayer(FILE* fp, const char* name) {
  GDBLayer_t* layer = GDBCreateLayer(fp, name, name, "");
  EXPECT_TRUE(layer) << ErrText();
  // EXPECT does not return, so the null layer is caught here before fields are added to it; the
  // callers assert on the result.
  if (!layer) return nullptr;
  GDBAddField(layer, "EntityType", GDB_FIELD_STRING, nullptr);
  // The default for shapes that name no colour. With 256 the writer leaves group 62 out, which the
  // MTEXT cases check; with another value, such as -5, it writes one.
  GDBField white{};
  white.i = 256;
  GDBAddField(layer, "Color", GDB_FIELD_INTEGER, &white);
  GDBAddField(layer, "Angle", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(layer, "TextString", GDB_FIELD_STRING, nullptr);
  return layer;
}

std::vector<GDBVertex> Vertices(int n) {
  std::vector<GDBVertex> v;
  // The points run along a parabola, so no two are equal and the run is not closed. The last of 12
  // is (11, 121, 1), which makes a lost or shifted vertex easy to see.
  for (int i = 0; i < n; i++) v.push_back(V(i, i * i, 1));
  return v;
}

struct WriteFixture : ReadFixture {
  // The base class is built first, so dir exists by the time this initialiser uses it.
  std::string path = dir.file("out.dxf");
  FILE* Create() {
    FILE* fp = GDBCreate(DXF_FORMAT, path.c_str(), 512, 512, 0, 1, "");
    EXPECT_TRUE(fp) << ErrText();
    return fp;
  }
};

}  // namespace

using DXFWriter = WriteFixture;

// The cases of the writer, each looked for in the groups of the file.
TEST_F(DXFWriter, WritesLayersAndEntitiesAsTheirTypesSay) {
  FILE* fp = Create();
  ASSERT_TRUE(fp);
  // The names are chosen to clash once they are turned into drawing names. The ".shp" is dropped
  // and letters are raised, so the first two both come to ROADS and the second gets a suffix; the
  // blank in the third becomes an underscore.
  GDBLayer_t* layers[] = {TypedLayer(fp, "roads.shp"), TypedLayer(fp, "roads"), TypedLayer(fp, "my roads")};
  ASSERT_TRUE(layers[0] && layers[1] && layers[2]);
  // A layer without a name or fields: it is named by its number, LAYER_4, and its entity types
  // follow from the vertices alone.
  GDBLayer_t* plain = GDBCreateLayer(fp, "", "", "");
  ASSERT_TRUE(plain);
  GDBLayer_t* t = layers[0];
  // 600 characters make two full pieces of 250 and a rest of 100, each of a different letter so
  // that their order can be checked.
  const std::string long600 = std::string(250, 'a') + std::string(250, 'b') + std::string(100, 'c');
  // A closed box of 10 by 4. As a CIRCLE it gives the centre (5, 2) and the radius 5, half of its
  // wider side. The colour -5 set with it comes out as 5.
  const std::vector<GDBVertex> box = {V(0, 0), V(10, 0), V(10, 4), V(0, 4), V(0, 0)};
  AddShape(t, box, {{"EntityType", "CIRCLE"}, {"Color", "", -5}});
  AddShape(t, {V(1, 2)}, {{"EntityType", "MTEXT"}, {"TextString", long600}});
  // A line break is written as \P in an MTEXT, while in the TEXT below it becomes a blank, because
  // a raw one would split the value over two lines and put the code and value pairs out of step.
  AddShape(t, {V(1, 2)}, {{"EntityType", "MTEXT"}, {"TextString", "two\nlines"}});
  // Angles are held in radians: pi / 2 is written as 90 degrees when no kept header asks for
  // another unit.
  AddShape(t, {V(1, 2)}, {{"EntityType", "TEXT"}, {"Angle", "", M_PI / 2}, {"TextString", "one\nline"}});
  // The vertices overrule the type: twelve of them fit neither a LINE nor, below, an MTEXT, and
  // both come out as a POLYLINE.
  AddShape(t, Vertices(12), {{"EntityType", "LINE"}});
  AddShape(t, Vertices(12), {{"EntityType", "MTEXT"}, {"TextString", "many"}});
  AddShape(t, {V(0, 0), V(1, 0), V(1, 1), V(0, 1)}, {{"EntityType", "3DFACE"}});
  std::vector<GDBVertex> arc, ellipse;
  // Four points on the circle of radius 1 about (5, 5). The writer has only these to go by, and
  // must find the centre, the radius and the angles 0 and 90 again.
  for (int d : {0, 30, 60, 90}) arc.push_back(V(5 + std::cos(d * M_PI / 180), 5 + std::sin(d * M_PI / 180)));
  AddShape(t, arc, {{"EntityType", "ARCTTT"}});
  // A whole turn that starts at the end of the short axis: the first vertex is (0, 1), and the
  // long axis is first met at 180 degrees, at (-2, 0). That is the axis end expected in groups 11
  // and 21, with the ratio 1 / 2 and an end parameter of 2 pi.
  for (int d = 90; d <= 450; d += 45) ellipse.push_back(V(2 * std::cos(d * M_PI / 180), std::sin(d * M_PI / 180)));
  AddShape(t, ellipse, {{"EntityType", "ELLIPSE"}});
  AddShape(t, {V(3, 4, 5), V(4, 5, 6)});  // an "EntityType" that names no type
  AddShape(plain, {V(7, 8)});
  AddShape(plain, {V(7, 8), V(9, 9)});
  AddShape(plain, {});
  // The drawing is put together at close, so it can be read only after this.
  GDBClose(fp);

  const std::string text = ReadFile(path);
  const std::vector<Entity> e = Entities(text);
  // Thirteen shapes were added, ten on the first layer and three on the plain one; the shape
  // without vertices writes no entity. The loop below indexes up to 12 records, so a wrong count
  // has to stop the test here.
  ASSERT_EQ(e.size(), 12u) << text;

  struct Expect {
    const char* type;
    std::vector<Group> groups;  // in this order, others between them
    std::vector<int> absent;
  } cases[] = {
      {"CIRCLE", {{8, "ROADS"}, {5, "43682"}, {10, "5.000000"}, {20, "2.000000"}, {40, "5.000000"}, {62, "5"}}, {}},
      {"MTEXT", {{3, std::string(250, 'a')}, {3, std::string(250, 'b')}, {1, std::string(100, 'c')}}, {62}},
      {"MTEXT", {{1, "two\\Plines"}}, {3}},
      {"TEXT", {{50, "90.000000"}, {1, "one line"}}, {}},
      {"POLYLINE", {{70, "8"}}, {}},
      {"POLYLINE", {}, {}},
      {"3DFACE", {{10, "0.000000"}, {11, "1.000000"}, {12, "1.000000"}, {13, "0.000000"}, {23, "1.000000"}}, {}},
      {"ARC", {{10, "5.000000"}, {20, "5.000000"}, {40, "1.000000"}, {50, "0.000000"}, {51, "90.000000"}}, {}},
      {"ELLIPSE", {{11, "-2.000000"}, {21, "0.000000"}, {40, "0.500000"}, {42, "6.283185"}}, {}},
      // Every shape is written as it is set, in the order set.
      {"POLYLINE", {{8, "ROADS"}, {10, "3.000000"}, {30, "5.000000"}}, {}},
      {"POINT", {{8, "LAYER_4"}, {10, "7.000000"}, {20, "8.000000"}}, {62}},
      {"POLYLINE", {{8, "LAYER_4"}}, {62}},
  };
  for (size_t k = 0; k < std::size(cases); k++) {
    SCOPED_TRACE(k);
    const Entity& got = e[k];
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].second, cases[k].type);
    for (const Group& want : cases[k].groups)
      EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want.first << " " << want.second.substr(0, 20);
    for (int code : cases[k].absent) EXPECT_TRUE(Values(got, code).empty()) << code;
    // Codes below 100 are held against 100 and pass; the others are held against 110. So 100 to
    // 109 may appear, while 210, for one, fails.
    for (const Group& g : got) EXPECT_LT(g.first, 100 + 10 * (g.first >= 100)) << "group " << g.first;
  }
  // The pieces of a long text in order, group 1 the last; the 12-vertex
  // rings keep every vertex.
  const Entity& pieces = e[1];
  const auto last = std::find(pieces.begin(), pieces.end(), Group{1, std::string(100, 'c')});
  // The second full piece must stand directly before the last, with no other group between them.
  EXPECT_EQ(std::find(pieces.begin(), pieces.end(), Group{3, std::string(250, 'b')}) - pieces.begin(),
            last - pieces.begin() - 1);
  // One group 0 for the polyline, one for each of the 12 vertices and one for its end.
  for (int k : {4, 5}) EXPECT_EQ(Values(e[k], 0).size(), 1u + 12 + 1);

  // The layer table: "0" first, then the created layers by their names.
  std::vector<std::string> names;
  const std::vector<Group> all = Groups(text);
  // A layer record runs from its group 0 to the next group 0, and its name is the group 2 in
  // between. The table's own heading has LAYER as a group 2, not a group 0, and is not taken for a
  // record.
  for (size_t i = 0; i + 1 < all.size(); i++)
    if (all[i] == Group{0, "LAYER"})
      for (size_t j = i + 1; j < all.size() && all[j].first != 0; j++)
        if (all[j].first == 2) names.push_back(all[j].second);
  EXPECT_EQ(names, (std::vector<std::string>{"0", "ROADS", "ROADS_2", "MY_ROADS", "LAYER_4"}));
  // Compared as raw text, because the groups alone would not show how the code lines and values
  // are padded.
  EXPECT_NE(text.find("2\n0\n 70\n    0\n 62\n     7\n  6\nCONTINUOUS\n"), std::string::npos);
  // rfind from position 0 finds only a match at the very start, so the file has to open with a
  // comment group.
  EXPECT_EQ(text.rfind("999\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 8), "  0\nEOF\n");
}

namespace {

// Drawings of ezdxf (with a block, a kept insertion base and every entity
// type the reader turns into shapes) and their copies' listings by ezdxf
// and by GDAL: "<file>|ezdxf|<layer>|<type>|<x y z>..." and
// "<file>|ogr|<layer>|<x y z>...", a closing vertex that repeats the first
// left out in GDAL's.
const char* const kMaterial = R"PY(import ezdxf, sys
for ver in ("R12", "R2000"):
    doc = ezdxf.new(ver)
    doc.layers.add("B", color=3)
    doc.header["$INSBASE"] = (1.5, 2.5, 3.5)
    msp = doc.modelspace()
    blk = doc.blocks.new("BOX", base_point=(1, 1))
    blk.add_line((1, 1), (3, 1), dxfattribs={"layer": "0"})
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "B", "color": 1})
    msp.add_point((2.5, 3.25), dxfattribs={"layer": "a"})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"layer": "B"})
    msp.add_3dface([(0, 0, 1), (1, 0, 2), (1, 1, 3), (0, 1, 4)], dxfattribs={"layer": "a"})
    msp.add_text("Label one", dxfattribs={"layer": "B", "insert": (4, 4), "height": 2})
    msp.add_polyline2d([(5, 5), (6, 7), (8, 6)], close=True, dxfattribs={"layer": "0"})
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)], dxfattribs={"layer": "a"})
    msp.add_blockref("BOX", (10, 20), dxfattribs={"layer": "B", "rotation": 90})
    if ver != "R12":
        msp.add_lwpolyline([(0, 0), (2, 0), (2, 2)], close=True, dxfattribs={"layer": "a"})
        msp.add_mtext("Plain words", dxfattribs={"layer": "B", "insert": (1, 2), "char_height": 1})
    doc.saveas(sys.argv[1] + "/" + ver + ".dxf")
)PY";

// Prints one line per entity, with fields parted by bars. Layers are put in lower case because the
// writer raises them. SOLID stores its last two corners crosswise, so they are swapped and the
// first is repeated to give the ring our reader makes; a closed LWPOLYLINE gets its first point
// again for the same reason. GDAL's geometries are walked down to their parts and a repeated last
// point is left out.
const char* const kListing = R"PY(import ezdxf, sys
from ezdxf.math import Vec3
from osgeo import ogr
def pts(e):
    t = e.dxftype()
    if t == "LINE": return [e.dxf.start, e.dxf.end]
    if t == "POINT": return [e.dxf.location]
    if t == "SOLID": return [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx3, e.dxf.vtx2, e.dxf.vtx0]
    if t == "3DFACE": return [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]
    if t in ("TEXT", "MTEXT"): return [e.dxf.insert]
    if t == "POLYLINE": return [x.dxf.location for x in e.vertices]
    if t == "LWPOLYLINE":
        v = [Vec3(x[0], x[1], 0) for x in e.get_points("xy")]
        return v + ([v[0]] if e.closed else [])
    return []
def xyz(p):
    return " ".join("%.6f %.6f %.6f" % (q[0], q[1], q[2] if len(q) > 2 else 0) for q in p)
for path in sys.argv[1:]:
    doc = ezdxf.readfile(path)
    print(path + "|header|" + " ".join("%.6f" % c for c in doc.header.get("$INSBASE", (0, 0, 0))))
    for e in doc.modelspace():
        print("|".join([path, "ezdxf", e.dxf.layer.lower(), e.dxftype(), xyz(pts(e))]))
    ds = ogr.Open(path)
    for f in ds.GetLayer(0):
        g = f.GetGeometryRef()
        p = []
        def walk(g):
            if g.GetGeometryCount() > 0:
                for i in range(g.GetGeometryCount()): walk(g.GetGeometryRef(i))
            else:
                p.extend(g.GetPoint(i) for i in range(g.GetPointCount()))
        walk(g)
        if len(p) > 1 and p[0] == p[-1]: p = p[:-1]
        print("|".join([path, "ogr", f.GetField("Layer").lower(), xyz(p)]))
)PY";

struct Listed {
  std::string layer, type, vertices, text;
};

std::string Xyz(const GDBShape* s, bool dropClosing) {
  int n = s->nVertices;
  const GDBVertex* v = s->pasVertices;
  // Only an exact repeat counts as a closing vertex, and a single point is kept, since it would
  // otherwise equal itself and vanish. The GDAL listing drops its last point by the same rule, so
  // both sides stay comparable.
  if (dropClosing && n > 1 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y && v[0].z == v[n - 1].z) n--;
  std::string out;
  char number[64];
  for (int i = 0; i < n; i++) {
    std::snprintf(number, sizeof number, "%s%.6f %.6f %.6f", i ? " " : "", v[i].x, v[i].y, v[i].z);
    out += number;
  }
  return out;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be; the inner cast
  // prevents that.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every shape of the file through the data access layer, the layer by
// its description.
std::vector<Listed> ListShapes(FILE* fp, bool dropClosing) {
  std::vector<Listed> out;
  // The walk starts from 0 and ends on -1, and the shape loop inside it starts from -1 and ends on
  // -1.
  for (int n = GDBSegNext(fp, GDB_SEG_VECTOR, 0); n > 0; n = GDBSegNext(fp, GDB_SEG_VECTOR, n)) {
    GDBLayer_t* layer = GDBGetLayer(fp, n);
    // Both fields must exist in the layer: a missing one gives a negative index, which would reach
    // outside the record below.
    const int type = GDBGetFieldIndex(layer, "EntityType"), text = GDBGetFieldIndex(layer, "TextString");
    for (int id = GDBGetNext(layer, -1); id != -1; id = GDBGetNext(layer, id)) {
      GDBShape* s = GDBGetShape(layer, id);
      // The strings are copied into the list here, before the shape that owns them is freed.
      out.push_back({Lower(layer->pszDescription), s->pasRecord[type].s, Xyz(s, dropClosing), s->pasRecord[text].s});
      GDBShapeFree(layer, s);
    }
  }
  return out;
}

// A new layer of the drawing with the source's fields and shapes.
void CopyLayer(GDBLayer_t* source, FILE* out, const char* name) {
  GDBLayer_t* copy = GDBCreateLayer(out, name, name, "");
  ASSERT_TRUE(copy) << ErrText();
  // The fields have to be in place before the first shape, because the source's records are set on
  // the copy unchanged.
  ASSERT_TRUE(GDBCopyLayerStructure(source, copy)) << ErrText();
  for (int id = GDBGetNext(source, -1); id != -1; id = GDBGetNext(source, id)) {
    GDBShape* s = GDBGetShape(source, id);
    GDBSetShape(copy, GDBCreateShape(copy, -1), s);
    GDBShapeFree(source, s);
  }
}

// A copy of every layer, its fields, its shapes and the file's kept texts.
void CopyDrawing(const std::string& from, const std::string& to) {
  FILE* in = GDBOpen(from.c_str(), "r");
  ASSERT_TRUE(in) << ErrText();
  FILE* out = GDBCreate(DXF_FORMAT, to.c_str(), 512, 512, 0, 1, "");
  ASSERT_TRUE(out) << ErrText();
  // The kept header text is passed from one drawing to the other as a list that belongs to us; the
  // new drawing has its own copy once the call returns.
  StringList kept = DXFMetaDataIO(in, 0, 1, 0, nullptr);
  DXFMetaDataIO(out, 1, 1, 0, kept);
  DestroyStringList(kept);
  for (int n = GDBSegNext(in, GDB_SEG_VECTOR, 0); n > 0; n = GDBSegNext(in, GDB_SEG_VECTOR, n)) {
    GDBLayer_t* source = GDBGetLayer(in, n);
    // Layers are named by their description because ListShapes compares by it too.
    CopyLayer(source, out, source->pszDescription);
  }
  GDBClose(out);
  GDBClose(in);
}

}  // namespace

// Drawings of other programs copied shape by shape: ezdxf and GDAL read
// the copies with the layers, types and vertices the originals give us,
// and so do we.
TEST_F(DXFWriter, CopiesReadByOtherPrograms) {
  WriteFile(dir.file("make.py"), kMaterial);
  // The output is not looked at here. If the script fails, there is no drawing to open and the
  // copy below reports it.
  CommandOutput("/usr/bin/python3 '" + dir.file("make.py") + "' '" + dir.path() + "' 2>&1");
  // A second source besides ezdxf: GDAL turns the two WKT rows into a drawing of two shapes.
  WriteFile(dir.file("in.csv"), "id,WKT\n1,\"LINESTRING (0 0,1 2,3 1)\"\n2,\"POINT (5 6)\"\n");
  CommandOutput("ogr2ogr -f DXF '" + dir.file("ogr.dxf") + "' '" + dir.file("in.csv") + "' 2>&1");
  const char* names[] = {"R12", "R2000", "ogr"};
  std::string copies;
  for (const char* name : names) {
    CopyDrawing(dir.file(std::string(name) + ".dxf"), dir.file(std::string(name) + "copy.dxf"));
    copies += " '" + dir.file(std::string(name) + "copy.dxf") + "'";
  }
  WriteFile(dir.file("list.py"), kListing);
  std::map<std::string, std::vector<std::string>> listed;
  std::string noise;  // GDAL's warnings, or what went wrong
  {
    std::istringstream lines(CommandOutput("/usr/bin/python3 '" + dir.file("list.py") + "'" + copies + " 2>&1"));
    for (std::string line; std::getline(lines, line);) {
      // The part before the first bar is the path of the copy and becomes the key. Lines without a
      // bar are warnings or a Python error; they are kept and shown only when a comparison fails.
      const size_t bar = line.find('|');
      if (bar == std::string::npos) {
        noise += line + "\n";
        continue;
      }
      listed[line.substr(0, bar)].push_back(line.substr(bar + 1));
    }
  }
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The original opens through the data access layer as format 15, with
    // the shapes the driver itself gives.
    const std::string source = dir.file(std::string(name) + ".dxf");
    FILE* original = GDBOpen(source.c_str(), "r");
    ASSERT_TRUE(original);
    EXPECT_EQ(fp2type(original), DXF_FORMAT);
    // Two listings of the same file in the same order, so want[i] and wantOgr[i] are the same
    // shape, the second without its closing vertex.
    const std::vector<Listed> want = ListShapes(original, false), wantOgr = ListShapes(original, true);
    GDBClose(original);
    FILE* own = DXFOpen(source.c_str(), "r");
    ASSERT_TRUE(own);
    // k runs on over the layers, so the driver's shapes must come in the same order as through the
    // data access layer. The check after the loops catches a driver that gives fewer, the ASSERT
    // inside one that gives more.
    size_t k = 0;
    for (int n = 1; n <= DXFLayerCount(own); n++) {
      GDBLayer_t* layer = DXFGetLayer(own, n);
      for (int id = DXFGetNextShapeId(layer, -1); id != -1; id = DXFGetNextShapeId(layer, id), k++) {
        // Unlike a shape from GDBGetShape, this one stays the driver's and is not freed here. Slot
        // 7 of the reader's record is compared with the "EntityType" found by name.
        const GDBShape* s = DXFGetShape(layer, id);
        ASSERT_LT(k, want.size());
        EXPECT_EQ(want[k].type + "|" + want[k].vertices, std::string(s->pasRecord[7].s) + "|" + Xyz(s, false));
      }
    }
    EXPECT_EQ(k, want.size());
    DXFClose(own);
    // A copy the script printed nothing about gives an empty entry here, and the comparisons then
    // fail with the noise as explanation.
    const std::vector<std::string>& got = listed[dir.file(std::string(name) + "copy.dxf")];
    std::vector<std::string> ezdxfLines, ogrLines, wantEzdxf, wantGdal;
    for (const std::string& line : got) {
      if (line.rfind("ezdxf|", 0) == 0) ezdxfLines.push_back(line.substr(6));
      if (line.rfind("ogr|", 0) == 0) ogrLines.push_back(line.substr(4));
      if (line.rfind("header|", 0) == 0 && name[0] == 'R') {
        EXPECT_EQ(line, "header|1.500000 2.500000 3.500000");  // the kept insertion base
      }
    }
    for (size_t i = 0; i < want.size(); i++) {
      wantEzdxf.push_back(want[i].layer + "|" + want[i].type + "|" + want[i].vertices);
      wantGdal.push_back(wantOgr[i].layer + "|" + wantOgr[i].vertices);
    }
    // Entities may stand in the copy in another order than in the original, so both sides are
    // sorted. Repeated lines still count, as each must have its partner.
    std::sort(ezdxfLines.begin(), ezdxfLines.end());
    std::sort(wantEzdxf.begin(), wantEzdxf.end());
    std::sort(ogrLines.begin(), ogrLines.end());
    std::sort(wantGdal.begin(), wantGdal.end());
    EXPECT_EQ(ezdxfLines, wantEzdxf) << noise;
    EXPECT_EQ(ogrLines, wantGdal) << noise;
    // Keeps two empty lists from passing as equal. The R12 drawing gives eight shapes, the line
    // inside the inserted block among them; R2000 adds two, and GDAL's drawing has two.
    EXPECT_GE(want.size(), name[0] == 'R' ? 8u : 2u);
    // Our own reading of the copy: the same shapes and texts.
    FILE* copy = GDBOpen(dir.file(std::string(name) + "copy.dxf").c_str(), "r");
    ASSERT_TRUE(copy) << ErrText();
    const std::vector<Listed> again = ListShapes(copy, false);
    GDBClose(copy);
    // A layer's last shape reaches the copy at close, after the others.
    std::vector<std::string> read, wanted;
    // The text is compared only here; the listings of the other programs do not print it.
    for (const Listed& l : again) read.push_back(l.layer + "|" + l.type + "|" + l.vertices + "|" + l.text);
    for (const Listed& l : want) wanted.push_back(l.layer + "|" + l.type + "|" + l.vertices + "|" + l.text);
    std::sort(read.begin(), read.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(read, wanted);
  }
}

namespace {

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = opendir(directory.c_str())) {
    // Names that start with a dot are left out, the directory's own "." and ".." with them. The
    // result is sorted because readdir gives no set order, and a directory that cannot be opened
    // counts as empty.
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A kept header's angle units, layers found by their own numbers, a ring
// beyond the numbered point groups read back whole, and the temporary
// entity file: unique, elsewhere, and gone at close.
TEST_F(DXFWriter, KeptHeaderLayerNumbersAndTheEntityFile) {
  TempDir temp;
  // TEMP must be set before the drawings are created, since the entity file is made in that
  // directory then. An empty directory of its own lets the test count the files.
  ScopedEnv tempDir("TEMP", temp.path().c_str());
  FILE* fp = Create();
  ASSERT_TRUE(fp);
  FILE* second = GDBCreate(DXF_FORMAT, dir.file("second.dxf").c_str(), 512, 512, 0, 1, "");
  ASSERT_TRUE(second);
  // Two drawings open at once need two entity files, so the names cannot be fixed.
  EXPECT_EQ(FilesIn(temp.path()).size(), 2u);
  // The angle unit in this header changes how the writer puts TEXT angles: the pi / 2 set below
  // comes out as 100 instead of the 90 of a drawing without it.
  StringList header = SetAuxEntry(nullptr, "DXF_HEADER", "  9\n$AUNITS\n 70\n2\n");
  DXFMetaDataIO(fp, 1, 1, 0, header);
  DestroyStringList(header);
  GDBLayer_t* first = TypedLayer(fp, "first");
  GDBLayer_t* other = TypedLayer(fp, "other");
  ASSERT_TRUE(first && other);
  EXPECT_EQ(DXFGetLayer(fp, 2), other);
  EXPECT_EQ(DXFSegNext(fp, GDB_SEG_VECTOR, 1), 2);
  char text[GDB_DESCRIPTION_SIZE];
  DXFSegDescIO(fp, 0, GDB_SEG_VECTOR, 2, text);
  EXPECT_STREQ(text, "other");
  AddShape(first, {V(1, 1)}, {{"EntityType", "TEXT"}, {"Angle", "", M_PI / 2}, {"TextString", "t"}});
  for (const char* type : {"POINT", "LINE", "MTEXT"})
    AddShape(other, Vertices(12), {{"EntityType", type}, {"TextString", "x"}});
  GDBClose(fp);
  GDBClose(second);
  EXPECT_EQ(FilesIn(temp.path()), std::vector<std::string>{});
  // Looks at the drawings' directory too, so that an entity file put beside them would also be
  // noticed.
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"out.dxf", "second.dxf"}));
  EXPECT_EQ(ReadFile(dir.file("second.dxf")), "");  // no layers, no sections

  const std::string written = ReadFile(path);
  EXPECT_NE(written.find("  9\n$AUNITS\n 70\n2\n"), std::string::npos);
  const std::vector<Entity> e = Entities(written);
  // Looking at x[0] is allowed because Entities makes no empty records.
  const auto textEntity = std::find_if(e.begin(), e.end(), [](const Entity& x) { return x[0].second == "TEXT"; });
  ASSERT_NE(textEntity, e.end());
  EXPECT_EQ(Values(*textEntity, 50), std::vector<std::string>{"100.000000"});  // grads
  FILE* back = DXFOpen(path.c_str(), "r");
  ASSERT_TRUE(back);
  ASSERT_EQ(DXFLayerCount(back), 3);  // with the "0" of the layer table
  // The reader counts the table's "0" as layer 1, so the layer that was number 2 while writing is
  // number 3 here.
  GDBLayer_t* layer = DXFGetLayer(back, 3);
  EXPECT_STREQ(layer->pszName, "OTHER");
  int rings = 0;
  for (int id = DXFGetNextShapeId(layer, -1); id != -1; id = DXFGetNextShapeId(layer, id), rings++) {
    const GDBShape* s = DXFGetShape(layer, id);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->nVertices, 12) << id;
    // The last of the 12 points has y = 11 * 11, so the tail of the ring has come through and not
    // only the count.
    EXPECT_DOUBLE_EQ(s->pasVertices[11].y, 121);
  }
  EXPECT_EQ(rings, 3);
  DXFClose(back);

  // An existing drawing is not overwritten: creation fails with a message, and the check after it
  // shows that no entity file is left from the attempt.
  EXPECT_EQ(GDBCreate(DXF_FORMAT, path.c_str(), 512, 512, 0, 1, ""), nullptr);
  EXPECT_NE(ErrText().find("exists already"), std::string::npos) << ErrText();
  EXPECT_EQ(FilesIn(temp.path()), std::vector<std::string>{});

  // A close that cannot put the drawing together (a file size limit lets
  // the entities through but not the whole drawing) fails, and leaves
  // neither a drawing cut short nor the entity file.
  IN_FRESH_PROCESS([&] {
    FILE* doomed = DXFCreate(dir.file("doomed.dxf").c_str(), 0, 0, 0, 0, "");
    ASSERT_TRUE(doomed);
    GDBLayer_t* layer = DXFCreateLayer(doomed, "L", "L", "");
    ASSERT_TRUE(layer);
    GDBShape point{};
    GDBVertex at = V(1, 1);
    point.nVertices = 1;
    // The vertex lives on the stack, so this shape must not be given to GDBShapeFree.
    point.pasVertices = &at;
    for (int id = 0; id < 45; id++) ASSERT_EQ(DXFSetShape(layer, DXFNewShapeId(layer, -1), &point), 1);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Once
    // ignored, the write fails with an error instead, and that error is what the close has to
    // handle. The shapes are set before the limit, so they are accepted normally.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(DXFClose(doomed), -1);
    EXPECT_EQ(FilesIn(temp.path()), std::vector<std::string>{});
    // (the reading above left its schema beside the drawing)
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"default.sma", "out.dxf", "second.dxf"}));
  });
}

// Input a drawing cannot hold is refused with a reason, or written so that
// it reads back.
TEST_F(DXFWriter, BadInput) {
  FILE* fp = Create();
  ASSERT_TRUE(fp);
  const std::string longName(1000, 'n');
  GDBLayer_t* layer = TypedLayer(fp, longName.c_str());
  ASSERT_TRUE(layer);
  const double nan = std::nan(""), inf = HUGE_VAL;
  // One bad value for each of x, y and z, and of each kind: not a number, plus and minus infinity.
  for (const GDBVertex& bad : {V(nan, 0), V(0, inf), V(0, 0, -inf)}) {
    GDBShape* shape = GDBShapeAlloc(layer);
    shape->nVertices = 2;
    shape->pasVertices = static_cast<GDBVertex*>(std::malloc(2 * sizeof(GDBVertex)));
    shape->pasVertices[0] = V(1, 1);
    // The bad vertex comes second, so a check of the first one alone would not find it.
    shape->pasVertices[1] = bad;
    // The driver is called directly so that its answer and message can be seen at once.
    EXPECT_EQ(DXFSetShape(layer, 0, shape), 0);
    EXPECT_NE(ErrText().find("not a finite number"), std::string::npos) << ErrText();
    GDBShapeFree(layer, shape);
  }
  AddShape(layer, {V(0, 0), V(nan, 1)}, {{"EntityType", "LINE"}});  // refused as it reaches the driver
  // A shape without vertices leaves no entity, and neither does the refused one above, so only the
  // two texts below reach the file.
  AddShape(layer, {}, {{"EntityType", "LINE"}});
  const std::string huge(1 << 20, 'h');
  AddShape(layer, {V(1, 1)}, {{"EntityType", "MTEXT"}, {"TextString", huge}});
  AddShape(layer, {V(1, 1)}, {{"EntityType", "TEXT"}, {"TextString", huge}});
  GDBClose(fp);
  const std::string written = ReadFile(path);
  // A plain search of the file works because the only long texts in it are made of h and a capital
  // N.
  EXPECT_EQ(written.find("nan"), std::string::npos);
  EXPECT_EQ(written.find("inf"), std::string::npos);
  const std::vector<Entity> e = Entities(written);
  ASSERT_EQ(e.size(), 2u);
  // The name of 1000 letters is cut to 255 and raised to capitals.
  EXPECT_EQ(Values(e[0], 8), std::vector<std::string>{std::string(255, 'N')});
  // 1048576 characters are 4194 pieces of 250, each a group 3, and a rest of 76, which goes into
  // the closing group 1.
  EXPECT_EQ(Values(e[0], 3).size(), 4194u);
  FILE* back = DXFOpen(path.c_str(), "r");
  ASSERT_TRUE(back);
  GDBLayer_t* read = DXFGetLayer(back, 2);  // after the "0" of the layer table
  ASSERT_TRUE(read);
  for (int id : {0, 1}) {
    const GDBShape* s = DXFGetShape(read, id);
    ASSERT_TRUE(s);
    // Shape 0 is the MTEXT put together again from its pieces, shape 1 the TEXT. The full length
    // shows that neither was cut.
    EXPECT_EQ(std::strlen(s->pasRecord[2].s), huge.size()) << id;
  }
  DXFClose(back);
}

// A memory layer of points, lines, polygons and texts, which has no
// "EntityType": ezdxf and GDAL read points, 3-D polylines and texts.
TEST_F(DXFWriter, ShapesOfOtherLayers) {
  // The fixture registers only the drawing format, so the memory format has to be added before it
  // is used.
  MRYRegister();
  FILE* memory = GDBCreate(GDB_FORMAT_MEMORY, "shapes", 512, 512, 0, 1, "");
  ASSERT_TRUE(memory);
  GDBLayer_t* source = GDBCreateLayer(memory, "wells", "wells", "");
  GDBAddField(source, "Text", GDB_FIELD_STRING, nullptr);
  // Marks the field whose content is the shape's label. It decides the entity type here: the point
  // with "hello" becomes an MTEXT, the one with an empty field stays a POINT.
  GDBSetTextField(source, "Text");
  AddShape(source, {V(1, 2)});
  AddShape(source, {V(0, 0), V(3, 4)});
  AddShape(source, {V(0, 0), V(1, 0), V(1, 1), V(0, 0)});
  AddShape(source, {V(5, 6)}, {{"Text", "hello"}});
  FILE* fp = Create();
  ASSERT_TRUE(fp);
  // The empty name makes the writer choose one, which the last check looks for.
  CopyLayer(source, fp, "");
  GDBClose(fp);
  GDBClose(memory);
  WriteFile(dir.file("kinds.py"),
            "import ezdxf, sys\nfrom osgeo import ogr\n"
            "print(' '.join(sorted(e.dxftype() for e in ezdxf.readfile(sys.argv[1]).modelspace())))\n"
            "ds = ogr.Open(sys.argv[1])\n"
            "print(' '.join(sorted(ogr.GeometryTypeToName(f.GetGeometryRef().GetGeometryType()) + '/' +"
            " (f.GetField('Text') or '-') for f in ds.GetLayer(0))))\n");
  // Both lines are sorted, so the order of the entities in the file does not matter. The open line
  // and the closed ring both come out as POLYLINE, and GDAL shows "-" where there is no text.
  EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + dir.file("kinds.py") + "' '" + path + "' 2>&1"),
            "MTEXT POINT POLYLINE POLYLINE\n3D Line String/- 3D Line String/- 3D Point/- 3D Point/hello\n");
  EXPECT_NE(ReadFile(path).find("\n  8\nLAYER_1\n"), std::string::npos);  // a first layer without a name
}

}  // namespace dxfdriver_test

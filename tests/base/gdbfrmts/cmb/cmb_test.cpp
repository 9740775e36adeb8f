// Combined layers: the definition entries of a host segment, and the
// virtual data set that shows the members' shapes as one layer.
#include "base/gdbfrmts/cmb/cmb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace cmb_test {

namespace {

// Tests how a layer segment in a host file can present the shapes of other layers, its members, as
// one layer. A test makes member layers, records each under the host segment by file path and
// segment number, then opens a path built from the host file and that segment and compares the
// result with what it stored. Members in a second file are finished and that file closed before
// the open, so the combined data set has to reopen it. The fixture owns the host handle and the
// combined handles, and closes the host last.
struct Field {
  const char* name;
  int type;
};

class CombinedTest : public ::testing::Test {
 protected:
  // The host is created in the native format and later reopened through the GDB_CMB prefix, so
  // both formats are registered before any file is made.
  void SetUp() override {
    IDBRegister();
    CMBRegister();
    host_ = dir_.file("host.zyq");
    fp_ = NewFile(host_);
    ASSERT_NE(fp_, nullptr) << IMPErrString();
    // This layer gets no shapes or fields of its own here; its segment number is the key under
    // which the tests store member entries.
    hostSegment_ = GDBCreateLayer(fp_, "Combined", "All roads", "")->nSegment;
  }
  void TearDown() override {
    // Combined data sets are closed before the host they were opened from. The check skips a
    // handle that is no longer open, so it is not closed twice.
    for (FILE* fp : opened_)
      if (fpValidate(fp)) GDBClose(fp);
    if (fp_) GDBClose(fp_);
  }
  static FILE* NewFile(const std::string& path) { return GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, ""); }
  // A layer with the fields and `count` shapes: shape k has k + 2 vertices,
  // NAME "<name><k>", CODE k + 1 and AREA 2.5 where those fields exist.
  static int Member(FILE* fp, const char* name, std::vector<Field> fields, int count) {
    GDBLayer_t* layer = GDBCreateLayer(fp, name, "", "");
    for (const Field& f : fields) GDBAddField(layer, f.name, f.type, nullptr);
    for (int k = 0; k < count; ++k) {
      const int id = GDBCreateShape(layer, -1);
      GDBShape* shape = GDBShapeAlloc(layer);
      std::vector<GDBVertex> v;
      // The vertices of shape k lie on the line y = k at x = 0 to k + 1; shape 2 gets (0,2),
      // (1,2), (2,2) and (3,2).
      for (int j = 0; j < k + 2; ++j) v.push_back({double(j), double(k), 0});
      shape->pasVertices = GDBVertexCopy(v.data(), static_cast<int>(v.size()));
      shape->nVertices = static_cast<int>(v.size());
      for (int f = 0; f < layer->nFields; ++f) {
        GDBField& value = shape->pasRecord[f];
        const std::string field = layer->pasFieldDefn[f].pszName;
        const int type = layer->pasFieldDefn[f].nType;
        if (field == "NAME") {
          // The text that came with the record is freed before its pointer is replaced, or it
          // would leak. The new text becomes the record's own and goes with the shape.
          std::free(value.s);
          value.s = IMPCopyText((std::string(name) + std::to_string(k)).c_str());
        } else if (field == "CODE" || field == "AREA") {
          // The same number is written by the field's declared type, so CODE can be an integer in
          // one member and a double in another: shape 2 holds 3 or 3.0.
          const double x = field == "CODE" ? k + 1 : 2.5;
          if (type == GDB_FIELD_INTEGER) value.i = static_cast<int>(x);
          if (type == GDB_FIELD_DOUBLE) value.d = x;
        }
      }
      GDBSetShape(layer, id, shape);
      GDBShapeFree(layer, shape);
    }
    // The segment number, unlike the layer pointer, still identifies the layer after its file has
    // been closed and reopened.
    return layer->nSegment;
  }
  std::string PathOf(int segment) const { return "GDB_CMB:gdb:" + host_ + "/{VEC:" + std::to_string(segment) + "}"; }
  FILE* OpenCombined(int segment) {
    FILE* fp = GDBOpen(PathOf(segment).c_str(), "r");
    // Only successful opens are kept, so TearDown never meets a null handle.
    if (fp) opened_.push_back(fp);
    return fp;
  }
  static GDBLayer_t* LayerOf(FILE* fp) { return GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0)); }
  // Counts open handles whose file name ends in the suffix. The handle list ends with a null
  // pointer, and the array itself belongs to the caller, hence the owning pointer.
  static int HandlesNamed(const std::string& suffix) {
    std::unique_ptr<void*, HeapFree> handles(fpFileList());
    int n = 0;
    for (void** h = handles.get(); h && *h; ++h) {
      const std::string name = fp2filename(*h);
      // The length is compared first because the unsigned subtraction would wrap round for a name
      // shorter than the suffix.
      n += name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    return n;
  }
  std::string Entry(const char* key) const {
    const char* value = GDBFetchMetaDataEntry(fp_, GDB_SEG_VECTOR, hostSegment_, key);
    // A missing entry becomes a visible word, since a std::string must not be built from a null
    // pointer.
    return value ? value : "(none)";
  }

  TempDir dir_;
  std::string host_;
  FILE* fp_ = nullptr;
  int hostSegment_ = 0;
  std::vector<FILE*> opened_;
};

}  // namespace

TEST_F(CombinedTest, MembersShareTheirCommonFieldsAndFollowOneAnother) {
  const int a =
      Member(fp_, "A", {{"NAME", GDB_FIELD_STRING}, {"CODE", GDB_FIELD_INTEGER}, {"AREA", GDB_FIELD_DOUBLE}}, 3);
  const std::string other = dir_.file("other.zyq");
  FILE* second = NewFile(other);
  const int b = Member(second, "B", {{"NAME", GDB_FIELD_STRING}, {"CODE", GDB_FIELD_DOUBLE}}, 2);
  GDBClose(second);  // reopened by the combined data set, and closed again with it
  ASSERT_EQ(1, GDBAddCombinedLayer(fp_, hostSegment_, host_.c_str(), a, ""));
  // The query is stored with the entry but does not thin out the shapes read below: B0 has CODE 1
  // and still appears as shape 3.
  ASSERT_EQ(1, GDBAddCombinedLayer(fp_, hostSegment_, other.c_str(), b, "CODE > 1"));
  EXPECT_EQ(2, GDBGetNumCmb(fp_, hostSegment_));

  FILE* cmb = OpenCombined(hostSegment_);
  ASSERT_NE(cmb, nullptr) << IMPErrString();
  EXPECT_EQ(GDB_FORMAT_COMBINED, fp2type(cmb));
  // The test closed its own handle on this file, so the one found here was opened for the member.
  EXPECT_EQ(1, HandlesNamed("/other.zyq"));
  GDBLayer_t* layer = LayerOf(cmb);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(hostSegment_, layer->nSegment);
  EXPECT_STREQ("Combined", layer->pszName);
  // AREA exists only in the first member and drops out, leaving NAME and CODE.
  ASSERT_EQ(2, GDBGetNumFields(layer));
  EXPECT_STREQ("NAME", GDBGetFieldName(layer, 0));
  EXPECT_STREQ("CODE", GDBGetFieldName(layer, 1));
  // CODE is an integer in A and a double in B; the combined field takes the double.
  EXPECT_EQ(GDB_FIELD_DOUBLE, GDBGetFieldType(layer, 1));

  std::vector<int> ids;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  // Ids run on from member to member: A's three shapes are 0 to 2 and B's two are 3 and 4.
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), ids);
  EXPECT_EQ(-1, layer->psInfo->GetNextShapeId(layer, 4));
  GDBShape* third = GDBGetShapeRef(layer, 2);
  ASSERT_NE(third, nullptr);
  EXPECT_STREQ("A2", third->pasRecord[0].s);
  EXPECT_EQ(3.0, third->pasRecord[1].d);  // an integer 3 of the first member
  EXPECT_EQ(4, third->nVertices);
  GDBShape* fourth = GDBGetShapeRef(layer, 3);  // the second member's first shape
  ASSERT_NE(fourth, nullptr);
  EXPECT_STREQ("B0", fourth->pasRecord[0].s);
  EXPECT_EQ(1.0, fourth->pasRecord[1].d);
  EXPECT_EQ(2, fourth->nVertices);
  EXPECT_EQ(nullptr, GDBGetShapeRef(layer, 5));

  // A member without NAME leaves only CODE.
  const int c = Member(fp_, "C", {{"CODE", GDB_FIELD_INTEGER}}, 1);
  const int otherHost = GDBCreateLayer(fp_, "Codes", "", "")->nSegment;
  GDBAddCombinedLayer(fp_, otherHost, host_.c_str(), a, "");
  GDBAddCombinedLayer(fp_, otherHost, host_.c_str(), c, "");
  FILE* codes = OpenCombined(otherHost);
  ASSERT_NE(codes, nullptr) << IMPErrString();
  GDBLayer_t* codeLayer = LayerOf(codes);
  ASSERT_EQ(1, GDBGetNumFields(codeLayer));
  EXPECT_STREQ("CODE", GDBGetFieldName(codeLayer, 0));
  // Both members hold CODE as an integer here, so it is not widened.
  EXPECT_EQ(GDB_FIELD_INTEGER, GDBGetFieldType(codeLayer, 0));

  // Closing leaves the host, open before, and closes the file it opened.
  GDBClose(cmb);
  GDBClose(codes);
  // The closed handles are forgotten, because a later open could reuse such an address and
  // TearDown would then take it for one of these.
  opened_.clear();
  EXPECT_TRUE(fpValidate(fp_));
  EXPECT_EQ(0, HandlesNamed("/other.zyq"));
  EXPECT_EQ(1, HandlesNamed("/host.zyq"));
}

TEST_F(CombinedTest, EntriesRefuseRepeatsAndCloseUpOnRemoval) {
  const std::string other = dir_.file("other.zyq");
  FILE* second = NewFile(other);
  std::vector<int> members;
  // The layers share one name, so only the segment number tells the entries apart.
  for (int i = 0; i < 4; ++i) members.push_back(Member(second, "M", {}, 1));
  GDBClose(second);
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(1, GDBAddCombinedLayer(fp_, hostSegment_, other.c_str(), members[i], i == 2 ? "CODE = 3" : ""));
  // A second entry for the same file and segment is refused, and so, on the next line, is the host
  // segment as a member of itself. Neither attempt changes the count.
  EXPECT_EQ(0, GDBAddCombinedLayer(fp_, hostSegment_, other.c_str(), members[1], ""));
  EXPECT_EQ(0, GDBAddCombinedLayer(fp_, hostSegment_, host_.c_str(), hostSegment_, ""));
  EXPECT_EQ(4, GDBGetNumCmb(fp_, hostSegment_));
  // Entries count from 1, so the query given at index 2 is stored under 3, and the second member
  // has no query entry.
  EXPECT_EQ("(none)", Entry("Attribute<2>_Query"));
  EXPECT_EQ("CODE = 3", Entry("Attribute<3>_Query"));

  // Removing entry 2 moves 3 to 2 and 4 to 3. Each query must move with its reference, and the
  // vacated last numbers must be erased; a leftover Attribute<3>_Query would attach itself to
  // members[3].
  GDBRemoveCombinedLayer(fp_, hostSegment_, other.c_str(), members[1]);
  EXPECT_EQ(3, GDBGetNumCmb(fp_, hostSegment_));
  EXPECT_EQ("(none)", Entry("Combined<4>_Layer_REF"));
  EXPECT_EQ("CODE = 3", Entry("Attribute<2>_Query"));
  EXPECT_EQ("(none)", Entry("Attribute<3>_Query"));
  const std::pair<int, int> expected[] = {{1, members[0]}, {2, members[2]}, {3, members[3]}};
  for (auto [n, segment] : expected) {
    const std::string value = Entry(("Combined<" + std::to_string(n) + ">_Layer_REF").c_str());
    // Only the tail of the reference is compared, which leaves open how the directory before it is
    // written.
    EXPECT_NE(std::string::npos, value.find("other.zyq/{VEC:" + std::to_string(segment) + "}")) << n << " " << value;
  }
}

TEST_F(CombinedTest, OpenFailsWholeWithoutReferenceOrMember) {
  const int a = Member(fp_, "A", {{"CODE", GDB_FIELD_INTEGER}}, 1);
  GDBAddCombinedLayer(fp_, hostSegment_, host_.c_str(), a, "");
  const std::string other = dir_.file("gone.zyq");
  FILE* second = NewFile(other);
  const int b = Member(second, "B", {{"CODE", GDB_FIELD_INTEGER}}, 1);
  const int c = Member(second, "C", {{"CODE", GDB_FIELD_INTEGER}}, 1);
  GDBClose(second);
  GDBAddCombinedLayer(fp_, hostSegment_, other.c_str(), b, "");
  GDBAddCombinedLayer(fp_, hostSegment_, other.c_str(), c + 10, "");  // no such layer
  // The handles open before the attempts are counted, so that anything left behind by a failed
  // open shows up as a difference.
  const std::unique_ptr<void*, HeapFree> before(fpFileList());
  int count = 0;
  while (before.get()[count]) ++count;

  // This path names the host file but no segment, so there is no definition to follow.
  EXPECT_EQ(nullptr, GDBOpen(("GDB_CMB:" + host_).c_str(), "r"));
  // The first two members exist and only the third is missing. The open must fail as a whole
  // instead of giving a layer of two members, and must close gone.zyq again if it opened it for B.
  EXPECT_EQ(nullptr, OpenCombined(hostSegment_));
  EXPECT_EQ(0, HandlesNamed("/gone.zyq"));
  const std::unique_ptr<void*, HeapFree> after(fpFileList());
  int left = 0;
  while (after.get()[left]) ++left;
  EXPECT_EQ(count, left);
  EXPECT_TRUE(fpValidate(fp_));
}

TEST_F(CombinedTest, TopologicalAreasComeAsWholePolygons) {
  GDBLayer_t* arcs = GDBCreateTopoLayers(fp_, "", 1, "", 1, "");
  ASSERT_NE(arcs, nullptr) << IMPErrString();
  GDBLayer_t *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(arcs, nullptr, &nodes, &areas);
  ASSERT_NE(areas, nullptr);
  // Area 1 is a square with a square hole, which is area 2.
  const std::vector<GDBVertex> rings[] = {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                                          {{3, 3, 0}, {6, 3, 0}, {6, 6, 0}, {3, 6, 0}, {3, 3, 0}}};
  const char* fields[] = {"StartNodeId", "EndNodeId", "LeftAreaId", "RightAreaId"};
  // Both rings run counter-clockwise, so the left side is the inside. Arc 0 has area 1 on its left
  // and -1, the outside, on its right; arc 1 has area 2 on its left and area 1 on its right. Each
  // arc starts and ends at a single node.
  const int values[2][4] = {{1, 1, 1, -1}, {2, 2, 2, 1}};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(k, GDBCreateShape(arcs, k));
    GDBShape* arc = GDBShapeAlloc(arcs);
    arc->pasVertices = GDBVertexCopy(rings[k].data(), 5);
    arc->nVertices = 5;
    for (int f = 0; f < 4; ++f) arc->pasRecord[GDBGetFieldIndex(arcs, fields[f])].i = values[k][f];
    GDBSetShape(arcs, k, arc);
    GDBShapeFree(arcs, arc);
  }
  // The areas are derived from the arcs, so both arcs must be stored before this call.
  ASSERT_EQ(1, GDBTopoBuildNodeAreaLayers(arcs, fp_, 1, nodes->nSegment, nullptr, 1, areas->nSegment, nullptr, nullptr))
      << IMPErrString();
  GDBAddCombinedLayer(fp_, hostSegment_, host_.c_str(), areas->nSegment, "");
  int32_t* expected = nullptr;
  int error = 0;
  // The polygon assembled directly from the topology is the yardstick for the combined layer: two
  // closed rings of 5 vertices give 10.
  GDBShape* whole = GDBGetWholePolygon(areas, 1, &expected, 0, &error);
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(10, whole->nVertices);
  ASSERT_NE(expected, nullptr);
  ASSERT_EQ(1, expected[0]);  // the hole's first vertex
  GDBShapeFree(areas, whole);

  FILE* cmb = OpenCombined(hostSegment_);
  ASSERT_NE(cmb, nullptr) << IMPErrString();
  GDBLayer_t* layer = LayerOf(cmb);
  const int ringStart = GDBGetFieldIndex(layer, "RingStart");
  ASSERT_GE(ringStart, 0);
  EXPECT_EQ(ringStart, layer->nRingStartField);
  // The assembled polygon carries ring starts, and the member's arc list is not passed on.
  EXPECT_EQ(-1, GDBGetFieldIndex(layer, "ArcIdList"));
  // Area ids begin at 1 in the member, while combined ids begin at 0, so this is area 1.
  GDBShape* area = GDBGetShapeRef(layer, 0);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(10, area->nVertices);
  const int32_t* starts = area->pasRecord[ringStart].l;
  ASSERT_NE(starts, nullptr);
  // Two elements are compared: the count, 1, and the start of the single hole.
  EXPECT_EQ(std::vector<int32_t>(expected, expected + 2), std::vector<int32_t>(starts, starts + 2));
  std::free(expected);
}

}  // namespace cmb_test

// The combined layer dialog on native files of a project: when OK may be
// pressed, the columns all members share, and the member references it
// writes, read back through the combined-layer driver.
#include "cv/attrtables/dclselect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/cmb/cmb.h"
#include "base/low/vocabulary.h"
#include "cv/attrtables/flsselect.h"
#include "cv/mapmodel/filemanager.h"
#include "projectfixture.h"
#include "wux/list.h"
#include "wux/window.h"

namespace dclselect_test {
namespace {

using projectfixture::Deliver;

std::vector<std::string> Entries(const StringList list) {
  std::vector<std::string> out;
  for (int i = 0; list && list[i]; ++i) out.push_back(list[i]);
  return out;
}

struct Field {
  const char* name;
  int type;
};

class DCLSelectTest : public projectfixture::ProjectFixture {
 protected:
  // A vector layer of the file with the fields and that many points; its
  // segment.
  static int AddLayer(FILE* fp, const char* name, const std::vector<Field>& fields, int points) {
    GDBLayer_t* layer = GDBCreateLayer(fp, name, name, "");
    for (const Field& f : fields) GDBAddField(layer, f.name, f.type, nullptr);
    for (int i = 0; i < points; ++i) {
      const GDBVertex at{1.0 + i, 2.0, 0};
      GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &at);
    }
    return GDBLayer2Segment(layer);
  }
  std::string Answer(const std::string& path, int segment) {
    return path + ",LayName:x,SegNum:" + std::to_string(segment);
  }
  DCLSelect* Open(int segment) {
    dialog = new DCLSelect(window, host, segment, nullptr);
    return dialog;
  }
  int OkSensitive() const {
    WUXElement* ok = dialog->GetWindow()->FindElement("OkB");
    return ok && ok->IsSensitive();
  }
  void SetUp() override {
    ProjectFixture::SetUp();
    path = dir.file("host.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    wells = AddLayer(fp, "Wells", {{"AREA", GDB_FIELD_FLOAT}, {"NAME", GDB_FIELD_STRING}}, 2);
    pumps = AddLayer(fp, "Pumps", {{"area", GDB_FIELD_DOUBLE}, {"NAME", GDB_FIELD_STRING}}, 3);
    bare = AddLayer(fp, "Bare", {{"Area", GDB_FIELD_DOUBLE}}, 1);
    GDBClose(fp);
    id = Files()->OpenFile(path.c_str(), "r+");
    host = Files()->GetFileHandle(id);
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    if (dialog) dialog->DestroyNow();
    Deliver();
    ProjectFixture::TearDown();
  }

  std::string path;
  int wells = 0, pumps = 0, bare = 0, id = -1;
  FILE* host = nullptr;
  DCLSelect* dialog = nullptr;
};

TEST_F(DCLSelectTest, OkNeedsTwoMembersAndTheCommonColumnsFollowTheMembers) {
  Open(-1);
  EXPECT_FALSE(OkSensitive());
  EXPECT_EQ(dialog->AddMember(""), 0);
  ASSERT_EQ(dialog->AddMember(Answer(path, wells).c_str()), 1);
  EXPECT_FALSE(OkSensitive());
  // One member: all of its fields.
  EXPECT_EQ(Entries(dialog->GetColumns()), (std::vector<std::string>{"AREA AREA", "NAME NAME"}));
  // A Float "AREA" and a Double "area" are one column.
  ASSERT_EQ(dialog->AddMember(Answer(path, pumps).c_str()), 1);
  EXPECT_TRUE(OkSensitive());
  EXPECT_EQ(Entries(dialog->GetColumns()), (std::vector<std::string>{"AREA AREA", "NAME NAME"}));
  // A member without NAME takes it away; removing it brings it back.
  ASSERT_EQ(dialog->AddMember(Answer(path, bare).c_str()), 1);
  EXPECT_EQ(Entries(dialog->GetColumns()), (std::vector<std::string>{"AREA AREA"}));
  dialog->GetWindow()->FindElement("DCLLayerGroupList")->SetSelection(2, 0, 0);
  dialog->RemoveSelectedMember();
  EXPECT_EQ(Entries(dialog->GetColumns()), (std::vector<std::string>{"AREA AREA", "NAME NAME"}));
  dialog->RemoveSelectedMember();
  EXPECT_FALSE(OkSensitive());
  dialog->RemoveSelectedMember();
  EXPECT_TRUE(Entries(dialog->GetMembers()).empty());
  EXPECT_TRUE(Entries(dialog->GetColumns()).empty());
}

TEST_F(DCLSelectTest, ANewCombinedLayerOpensWithTheShapesOfAllMembers) {
  Open(-1);
  ASSERT_EQ(dialog->AddMember(Answer(path, wells).c_str()), 1);
  ASSERT_EQ(dialog->AddMember(Answer(path, pumps).c_str()), 1);
  dialog->Accept();
  const int segment = dialog->GetSegment();
  Deliver();
  dialog = nullptr;
  ASSERT_GT(segment, bare);
  EXPECT_EQ(GDBGetNumCmb(host, segment), 2);
  Files()->CloseFile(id, 1);
  const std::string name = "GDB_CMB:gdb:" + path + "/{VEC:" + std::to_string(segment) + "}";
  FILE* combined = GDBOpen(name.c_str(), "r");
  ASSERT_NE(combined, nullptr);
  GDBLayer_t* layer = GDBGetLayer(combined, GDBSegNext(combined, GDB_SEG_VECTOR, 0));
  ASSERT_NE(layer, nullptr);
  int shapes = 0;
  for (int s = GDBGetNext(layer, -1); s >= 0; s = GDBGetNext(layer, s)) ++shapes;
  EXPECT_EQ(shapes, 5);
  GDBClose(combined);
}

TEST_F(DCLSelectTest, ModifyingRewritesEveryReferenceNumberedFromOne) {
  const int segment = AddLayer(host, "Combined", {}, 0);
  for (int member : {wells, pumps, bare}) ASSERT_EQ(GDBAddCombinedLayer(host, segment, path.c_str(), member, ""), 1);
  GDBSetMetaDataEntry(host, GDB_SEG_VECTOR, segment, "Attribute<2>_Query", "NAME = 'x'");
  Open(segment);
  const std::vector<std::string> loaded = Entries(dialog->GetMembers());
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[1], path + "[" + std::to_string(pumps) + "]");
  EXPECT_EQ(Entries(dialog->GetColumns()), (std::vector<std::string>{"AREA AREA"}));
  dialog->GetWindow()->FindElement("DCLLayerGroupList")->SetSelection(1, 0, 0);
  dialog->RemoveSelectedMember();
  dialog->Accept();
  Deliver();
  dialog = nullptr;
  ASSERT_EQ(GDBGetNumCmb(host, segment), 2);
  std::vector<int> numbers;
  for (int n = 1; n <= 2; ++n) {
    const std::string key = "Combined<" + std::to_string(n) + ">_Layer_REF";
    const char* text = GDBFetchMetaDataEntry(host, GDB_SEG_VECTOR, segment, key.c_str());
    GDBLRef* ref = text ? GDBParseREF(host, text) : nullptr;
    ASSERT_NE(ref, nullptr) << key;
    numbers.push_back(ref->number);
    GDBDestroyLRef(ref);
  }
  EXPECT_EQ(numbers, (std::vector<int>{wells, bare}));
  EXPECT_EQ(GDBFetchMetaDataEntry(host, GDB_SEG_VECTOR, segment, "Combined<3>_Layer_REF"), nullptr);
  EXPECT_EQ(GDBFetchMetaDataEntry(host, GDB_SEG_VECTOR, segment, "Attribute<2>_Query"), nullptr);
}

}  // namespace
}  // namespace dclselect_test

#include "cv/styles/repeditorpanel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/styles/rstlinkpanels.h"
#include "projectfixture.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtcustomdialog.h"

namespace repeditorpanel_test {

namespace {

void Drain() {
  for (int i = 0; i < 1000 && gpoDispatcher->Dispatch(EvLow); ++i) {
  }
}

OMXColor2_t Grey(int v) {
  return OMXMakeRGB(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v));
}

int RedOf(RSTAbstract* rst, int code) {
  ARTStyle_t* style = rst ? rst->GetStyleById(code) : nullptr;
  const void* value = nullptr;
  if (!style || ARTGetStyleParam(style, 0, ART_PARAM_COLOR, &value) != 0 || !value) return -1;
  return static_cast<const OMXColor2_t*>(value)->c.byte[0];
}

// A style of one solid line of the grey under the key and code.
void AddLine(RSTAbstract* rst, int group, const std::string& key, int code, int grey) {
  ASSERT_NE(rst->CreateDefaultREPStyle(key.c_str(), group, code, 0), nullptr) << key;
  const int id = rst->GetREPCodeByKey(key.c_str());
  ASSERT_EQ(id, code) << key;
  const OMXColor2_t colour = Grey(grey);
  rst->AddPart(id, REPCreateLineSolidPart(1000, &colour, 0.0, 0, 0, 0.0), 0);
}

// The table's codes with their keys, in code order.
std::map<int, std::string> KeysOf(RSTAbstract* rst) {
  std::map<int, std::string> keys;
  for (ARTStyle_t* s = rst->GetFirstStyle(); s; s = rst->GetNextStyle(s)) {
    const char* key = rst->GetKeyByREPCode(s->id);
    keys[s->id] = key ? key : "";
  }
  return keys;
}

std::map<int, std::string> GroupsOf(RSTAbstract* rst) {
  std::map<int, std::string> groups;
  for (TKVLutGroup_t* g = rst->GetFirstGroup(); g; g = rst->GetNextGroup(g)) groups[g->id] = g->name ? g->name : "";
  return groups;
}

struct Style {
  std::string key;
  int code;
  int grey;
};

class RepEditorPanelTest : public projectfixture::ProjectFixture {
 protected:
  void TearDown() override {
    if (panel) panel->DestroyNow();
    Drain();
    for (RSTAbstract* rst : tables) rst->DestroyNow();
    if (fp) GDBClose(fp);
    ProjectFixture::TearDown();
  }
  // A working table of one group (id 1) with the styles.
  RSTAbstract* NewTable(const std::vector<Style>& styles, const char* name = "Classes") {
    RSTAbstract* rst = RSTMgr::NewEmptyWorkingRST(1, 0);
    rst->CreateGroup("Classes", 1, 0);
    rst->SetName(name);
    for (const Style& s : styles) AddLine(rst, 1, s.key, s.code, s.grey);
    tables.push_back(rst);
    return rst;
  }
  // A vector layer of three line shapes with a "Key" and a "Size" field,
  // in an area of a new map.
  TYRNMapVectorLayer* NewLayer() {
    const std::string path = dir.file("roads.zyq");
    FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    EXPECT_NE(made, nullptr);
    GDBLayer_t* data = GDBCreateLayer(made, "Roads", "D", "");
    const int segment = GDBLayer2Segment(data);
    GDBSetLayerType(data, 1);
    GDBAddField(data, "Key", GDB_FIELD_STRING, nullptr);
    GDBAddField(data, "Size", GDB_FIELD_INTEGER, nullptr);
    for (int i = 0; i < 3; ++i) {
      const GDBVertex line[2] = {{0, double(i), 0}, {5, double(i), 0}};
      GDBSetVertices(data, GDBCreateShape(data, -1), 2, line);
    }
    GDBClose(made);
    map = NewMap("Roads");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    auto* layer = new TYRNMapVectorLayer(Files()->OpenFile(path.c_str(), "r+"), segment, nullptr, 0);
    map->AddLayer(layer, area, 0, 0, 1);
    return layer;
  }

  std::vector<RSTAbstract*> tables;
  CRERepEditorPanel* panel = nullptr;
  TYRNMap* map = nullptr;
  FILE* fp = nullptr;
};

}  // namespace

// The merge walks both tables' groups by id and styles by code: what only
// the target has goes, what only the source has comes, equal ids take the
// source's name, key, description and style, and a range key of the
// source takes the target codes it covers with it.
TEST_F(RepEditorPanelTest, MergeRSTWalksTheSortedGroupsAndStyles) {
  struct Case {
    const char* what;
    std::vector<Style> target, source;
    std::map<int, std::string> keys;  // the target's after the merge
    std::map<int, int> greys;         // of some of its codes
  };
  const std::vector<Case> cases = {
      {"deleted", {{"a", 0, 10}, {"b", 1, 20}, {"c", 2, 30}}, {{"a", 0, 10}, {"c", 2, 30}}, {{0, "a"}, {2, "c"}}, {}},
      {"added", {{"a", 0, 10}}, {{"a", 0, 10}, {"b", 1, 20}}, {{0, "a"}, {1, "b"}}, {{1, 20}}},
      {"re-keyed", {{"a", 0, 10}, {"b", 1, 20}}, {{"a", 0, 10}, {"x", 1, 20}}, {{0, "a"}, {1, "x"}}, {}},
      {"modified",
       {{"a", 0, 10}, {"b", 1, 20}},
       {{"a", 0, 10}, {"b", 1, 99}},
       {{0, "a"}, {1, "b"}},
       {{0, 10}, {1, 99}}},
      {"left over in the target", {{"a", 0, 10}, {"b", 1, 20}, {"c", 2, 30}}, {{"a", 0, 10}}, {{0, "a"}}, {}},
      // The range pairs with code 0 and covers codes 1 and 2 of the target.
      {"range",
       {{"p", 0, 10}, {"q", 1, 20}, {"r", 2, 30}, {"s", 5, 40}},
       {{"0 - 3", 0, 50}, {"t", 5, 60}},
       {{0, "0 - 3"}, {5, "t"}},
       {{0, 50}, {5, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RSTAbstract* target = NewTable(c.target, "Old");
    RSTAbstract* source = NewTable(c.source, "New");
    source->SetModifiedFlag(1);
    CRERepEditorPanel::MergeRST(target, source, 0);
    EXPECT_EQ(KeysOf(target), c.keys);
    for (const auto& [code, grey] : c.greys) EXPECT_EQ(RedOf(target, code), grey) << code;
    EXPECT_STREQ(target->GetName(), "New");
  }

  // Groups: 1 only in the target goes, 3 only in the source comes, 2 is
  // renamed; a name that differs in case alone stays.
  RSTAbstract* target = NewTable({});
  RSTAbstract* source = NewTable({}, "Groups");
  target->CreateGroup("Rivers", 2, 0);
  target->CreateGroup("Roads", 4, 0);
  source->DeleteGroup(1, 0);
  source->CreateGroup("Streams", 2, 0);
  source->CreateGroup("Lakes", 3, 0);
  source->CreateGroup("ROADS", 4, 0);
  source->SetModifiedFlag(1);
  CRERepEditorPanel::MergeRST(target, source, 0);
  EXPECT_EQ(GroupsOf(target), (std::map<int, std::string>{{2, "Streams"}, {3, "Lakes"}, {4, "Roads"}}));

  // An unmodified source, or a missing table, changes nothing.
  RSTAbstract* quiet = NewTable({{"z", 0, 70}}, "Quiet");
  quiet->SetModifiedFlag(0);
  CRERepEditorPanel::MergeRST(target, quiet, 0);
  EXPECT_STREQ(target->GetName(), "Groups");
  CRERepEditorPanel::MergeRST(nullptr, source, 0);
  CRERepEditorPanel::MergeRST(target, nullptr, 0);
}

// A default table is edited in a working copy named "WorkingDefaultRST"
// and only Apply writes the change back.
TEST_F(RepEditorPanelTest, ADefaultTableIsEditedInItsWorkingCopyAndWrittenBackByApply) {
  TYRNColor grey(nullptr, "Grey", static_cast<unsigned char>(90), static_cast<unsigned char>(90),
                 static_cast<unsigned char>(90));
  RSTDefault* defaults = RSTMgr::NewDefaultRSTFrom(nullptr, "Defaults", nullptr, &grey, &grey, &grey);
  tables.push_back(defaults);
  // A default table makes its three styles when it is first written.
  std::unique_ptr<PTNSubTree> written(defaults->SerializeTree());
  ASSERT_NE(defaults->GetStyleById(1), nullptr);
  panel = new CRERepEditorPanel(window, defaults, 0, nullptr);
  RSTAbstract* copy = panel->GetWorkingDefaultRST();
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetName(), "WorkingDefaultRST");
  EXPECT_EQ(panel->GetWorkingRST(), nullptr);
  const int parts = defaults->GetNumOfParts(defaults->GetStyleById(1));
  const OMXColor2_t red = OMXMakeRGB(200, 0, 0);
  copy->AddPart(1, REPCreateLineSolidPart(1000, &red, 0.0, 0, 0, 0.0), 1);
  ASSERT_EQ(copy->GetNumOfParts(copy->GetStyleById(1)), parts + 1);
  Drain();
  EXPECT_EQ(defaults->GetNumOfParts(defaults->GetStyleById(1)), parts) << "nothing reaches the table before Apply";
  panel->Apply();
  EXPECT_EQ(defaults->GetNumOfParts(defaults->GetStyleById(1)), parts + 1);
}

// A table the editor made for a layer without one is linked by the first
// Apply that has styles, and taken away again when emptied and applied.
TEST_F(RepEditorPanelTest, AnEditorMadeTableEmptiedAndAppliedLeavesTheLayer) {
  TYRNMapVectorLayer* layer = NewLayer();
  ASSERT_EQ(layer->GetRST(0), nullptr);
  panel = new CRERepEditorPanel(window, nullptr, 0, layer);
  RSTAbstract* working = panel->GetWorkingRST();
  ASSERT_NE(working, nullptr);
  ASSERT_TRUE(working->IsEmpty());
  const int group = working->CreateGroup("Classes", -1, 0);
  AddLine(working, group, "main", 0, 40);
  working->SetModifiedFlag(1);
  panel->Apply();
  RSTAbstract* linked = layer->GetRST(0);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked, panel->GetLinkedRST());
  EXPECT_EQ(RedOf(linked, 0), 40);

  working->DeleteStyle(0, -1, 0);
  working->SetModifiedFlag(1);
  panel->Apply();
  EXPECT_EQ(layer->GetRST(0), nullptr);
  EXPECT_EQ(panel->GetLinkedRST(), nullptr);
}

// The field menu lists "None", the shape id and the layer's fields; "None"
// chosen and applied clears the layer's REP code field, a field chosen
// sets it.
TEST_F(RepEditorPanelTest, NoneChosenForTheCodeFieldClearsItOnApply) {
  TYRNMapVectorLayer* layer = NewLayer();
  layer->SetSpecialField(0, "Key", 0);
  ASSERT_STREQ(layer->GetSpecialFieldName(0), "Key");
  RSTAbstract* table = NewTable({{"a", 0, 10}});
  layer->SetRST(static_cast<RST*>(table));
  panel = new CRERepEditorPanel(window, table, 0, layer);
  WUXOptionMenu* menu = panel->GetFieldMenu();
  EXPECT_STREQ(menu->GetText(), "Key");
  EXPECT_EQ(CREFieldMenuNames(layer->GetGDBLayer(), 1, 0),
            (std::vector<std::string>{NLSLookup("@@None"), "<Shape Id>", "Key", "Size"}));
  EXPECT_EQ(CREFieldMenuNames(layer->GetGDBLayer(), 1, 1), (std::vector<std::string>{NLSLookup("@@None"), "Size"}));

  menu->SetText(NLSLookup("@@None"), 0);
  panel->FieldSelected();
  panel->Apply();
  EXPECT_EQ(layer->GetSpecialFieldName(0), nullptr);

  menu->SetText("Size", 0);
  panel->FieldSelected();
  panel->Apply();
  EXPECT_STREQ(layer->GetSpecialFieldName(0), "Size");
}

// Shown without a remembered size, the window is two thirds of its width
// high; the remembered width never stays below the minimum.
TEST_F(RepEditorPanelTest, AFirstShowWithoutASavedHeightIsTwoThirdsOfTheWidth) {
  CRERepEditorPanel::SetRememberedSize(0, 0);
  RSTAbstract* table = NewTable({{"a", 0, 10}});
  panel = new CRERepEditorPanel(window, table, 0, nullptr);
  int width = 0, height = 0;
  CRERepEditorPanel::GetRememberedSize(&width, &height);
  EXPECT_GE(width, CRERepEditorPanel::GetMinimumWidth());
  CRERepEditorPanel::SetRememberedSize(0, 0);
  panel->Show(0);
  WUXWindow* shown = panel->GetWindow();
  ASSERT_GT(shown->GetXSize(), 0);
  EXPECT_EQ(shown->GetRequestedYSize(), shown->GetXSize() * 2 / 3);
  EXPECT_EQ(shown->GetOuterYSize(), shown->GetXSize() * 2 / 3 + shown->GetActionRowYSize());
  panel->Close();
  CRERepEditorPanel::GetRememberedSize(&width, &height);
  EXPECT_EQ(width, shown->GetXSize()) << "the size is remembered on close";
}

// Two tables of one name held in memory read "name - In Memory" and
// "name - In Memory(2)"; a vector layer is offered no image table; the
// table chosen becomes the layer's on the next Apply.
TEST_F(RepEditorPanelTest, TheLinkDialogNamesTablesInMemoryAndLinksTheChosenOne) {
  TYRNMapVectorLayer* layer = NewLayer();
  RSTAbstract* own = NewTable({{"a", 0, 10}}, "Own");
  layer->SetRST(static_cast<RST*>(own));
  std::vector<RSTAbstract*> made;
  for (int vector : {1, 1, 0}) {
    RSTAbstract* rst = map->FindRSTById(map->NewRST(vector, 0, 1));
    ASSERT_NE(rst, nullptr);
    rst->SetName("Rivers");
    rst->SetUserVisible(1);
    made.push_back(rst);
  }
  auto* dialog = new CRELinkRSTPanel(window, layer);
  const std::string memory = NLSLookup("@InMemory:In Memory");
  std::vector<std::string> rivers;
  for (const std::string& entry : dialog->GetEntries())
    if (entry.rfind("Rivers", 0) == 0) rivers.push_back(entry);
  EXPECT_EQ(rivers, (std::vector<std::string>{"Rivers - " + memory, "Rivers - " + memory + "(2)"}));
  for (RSTAbstract* candidate : dialog->GetCandidates()) EXPECT_TRUE(candidate->IsVectorRST());

  // Asked whether to save the linked table first, the person says No.
  static int asked = 0;
  SVLQuestionAsker former = SVLSetQuestionAsker([](YXTCustomDialog* dialog) {
    ++asked;
    dialog->DestroyNow();
    return 2;
  });
  panel = new CRERepEditorPanel(window, own, 0, layer);
  const auto& candidates = dialog->GetCandidates();
  const int chosen = static_cast<int>(std::find(candidates.begin(), candidates.end(), made[1]) - candidates.begin());
  ASSERT_LT(chosen, static_cast<int>(candidates.size()));
  dialog->GetComboBox()->SetSelection(chosen, 0, 0);
  panel->LinkChosen(dialog->GetSelectedRST());
  EXPECT_EQ(panel->GetPendingRST(), made[1]);
  EXPECT_NE(panel->GetWorkingRST(), made[1]) << "the editor works on a copy";
  panel->Apply();
  EXPECT_EQ(layer->GetRST(0), made[1]);
  EXPECT_EQ(panel->GetPendingRST(), nullptr);

  // The layer's own table chosen leaves nothing pending; a modified
  // working copy asks first.
  panel->GetWorkingRST()->SetModifiedFlag(1);
  asked = 0;
  panel->LinkChosen(made[1]);
  SVLSetQuestionAsker(former);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(panel->GetPendingRST(), nullptr);
  dialog->DestroyNow();
}

}  // namespace repeditorpanel_test

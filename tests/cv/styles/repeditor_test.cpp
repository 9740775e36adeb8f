#include "cv/styles/repeditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/editing/layerrsthelpers.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/styles/cretabs.h"
#include "cv/styles/rsteditor.h"
#include "projectfixture.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxttree.h"

namespace repeditor_test {

namespace {

void Drain() {
  for (int i = 0; i < 1000 && gpoDispatcher->Dispatch(EvLow); ++i) {
  }
}

std::vector<TKVClipBoardEntry*> gClip;
size_t gScan = 0;
void ClipReset() {
  for (TKVClipBoardEntry* entry : gClip)
    if (auto* table = dynamic_cast<RST*>(entry))
      table->DeleteRST();
    else
      delete entry;
  gClip.clear();
  gScan = 0;
}
const TKVClipBoardHooks kClip = {ClipReset, [](TKVClipBoardEntry* e) { gClip.push_back(e); }, [] { gScan = 0; },
                                 [](int kind) {
                                   gScan = 0;
                                   for (TKVClipBoardEntry* e : gClip)
                                     if (e->nKind == kind) return 1;
                                   return 0;
                                 },
                                 [](int kind) -> TKVClipBoardEntry* {
                                   for (; gScan < gClip.size(); ++gScan)
                                     if (gClip[gScan]->nKind == kind) return gClip[gScan++];
                                   return nullptr;
                                 }};

std::vector<std::string> gWarnings;
int gPopups = 0;
const CREEditorHooks kHooks = {[](const char*, const char* message) { gWarnings.push_back(message); },
                               [](WUXPopupItem*) { ++gPopups; }};

int gAsked = 0;
int gNoAt = 0;

OMXColor2_t Grey(int v) {
  return OMXMakeRGB(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v));
}

// The table's keys, compared as texts.
bool HasKey(RSTAbstract* rst, const std::string& key) {
  for (TKVLutGroup_t* g = rst->GetFirstGroup(); g; g = rst->GetNextGroup(g))
    for (TKVLutEntry_t* e = rst->GetFirstEntryByGroup(g->id); e; e = rst->GetNextEntryByGroup(e, g->id))
      if (e->key && key == e->key) return true;
  return false;
}

int RedOf(RSTAbstract* rst, const char* key) {
  ARTStyle_t* style = rst->GetStyleByKey(key);
  const void* value = nullptr;
  if (!style || ARTGetStyleParam(style, 0, ART_PARAM_COLOR, &value) != 0 || !value) return -1;
  return static_cast<const OMXColor2_t*>(value)->c.byte[0];
}

class RepEditorTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    former = TKVSetClipBoardHooks(&kClip);
    formerHooks = CRESetEditorHooks(&kHooks);
    gWarnings.clear();
    gAsked = gNoAt = gPopups = 0;
  }
  void TearDown() override {
    if (editor) editor->DestroyNow();
    Drain();
    ClipReset();
    for (RST* rst : tables) rst->DestroyNow();
    CRESetEditorHooks(nullptr);
    TKVSetClipBoardHooks(former);
    if (fp) GDBClose(fp);
    ProjectFixture::TearDown();
  }
  // A user table of one group "Classes" with the keys (and descriptions
  // "d" + key), each style one solid line of a grey of its own.
  RST* NewTable(const std::vector<std::string>& keys, int type = 0) {
    auto* rst = new RSTIndirect(1, type == 8 ? "Default" : "Classes", type);
    const int group = rst->CreateGroup(type == 8 ? "Defaults" : "Classes", -1, 0);
    int code = 0;
    for (const std::string& key : keys) {
      const char* made = rst->CreateDefaultREPStyle(key.c_str(), group, type == 8 ? code : -1, 0);
      EXPECT_NE(made, nullptr) << key;
      const int id = rst->GetREPCodeByKey(key.c_str());
      const OMXColor2_t colour = Grey(10 * (code + 1));
      rst->AddPart(id, REPCreateLineSolidPart(1000, &colour, 0.0, 0, 0, 0.0), 0);
      rst->ChangeREPCodeDesc(id, ("d" + key).c_str());
      ++code;
    }
    tables.push_back(rst);
    return rst;
  }
  void Open(const std::vector<RST*>& list) {
    editor = new CRERepresentationEditor(window, "Editor", WUXResList(wuxEnd));
    for (RST* rst : list) editor->AddRST(rst, 0);
    editor->UpdateAll();
    Drain();
  }
  CREStyleRow* Row(const char* key) const {
    for (auto& row : editor->GetRows())
      if (std::string(row->rst->GetKeyByREPCode(row->repCode)) == key) return row.get();
    return nullptr;
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (auto& row : editor->GetRows()) keys.push_back(row->rst->GetKeyByREPCode(row->repCode));
    return keys;
  }
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    YXTTable* table = editor->GetTable();
    for (int r = 0; r < table->GetRows(); ++r) {
      const char* text = static_cast<const char*>(table->GetCellValue(column, r, wuxText));
      texts.push_back(text ? text : "");
    }
    return texts;
  }
  // A vector layer of the shapes' values in a field "Key", of the type.
  GDBLayer_t* NewData(const std::vector<std::string>& values, unsigned type) {
    fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("data.zyq").c_str(), 8, 8, 1, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    GDBLayer_t* data = GDBCreateLayer(fp, "L", "D", "");
    GDBSetLayerType(data, type);
    GDBAddField(data, "Key", GDB_FIELD_STRING, nullptr);
    const int field = GDBGetFieldIndex(data, "Key");
    for (const std::string& v : values) {
      const int id = GDBCreateShape(data, -1);
      const GDBVertex line[2] = {{0, 0, 0}, {1, 1, 0}};
      GDBSetVertices(data, id, 2, line);
      GDBSetValueString(data, id, field, v.c_str());
    }
    return data;
  }

  const TKVClipBoardHooks* former = nullptr;
  const CREEditorHooks* formerHooks = nullptr;
  std::vector<RST*> tables;
  CRERepresentationEditor* editor = nullptr;
  FILE* fp = nullptr;
};

}  // namespace

// The toolbar holds its buttons in order under the editor's names, the
// table's headings are the four columns, and every style of the user table
// is a row.
TEST_F(RepEditorTest, TheWindowListsTheTablesStylesWithItsToolBar) {
  Open({NewTable({"1", "2", "3"})});
  EXPECT_EQ(Keys(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"d1", "d2", "d3"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"0", "0", "0"})) << "without a layer every count is 0";
  ASSERT_NE(editor->GetButton("@@Add"), nullptr);
  EXPECT_STREQ(editor->GetButton("@@Cut")->GetName(), "CRERepEditorToolBar-CutBCD-Editor");
  EXPECT_EQ(editor->ColumnOf(1), CRERepresentationEditor::ColumnValues);
  EXPECT_EQ(editor->ColumnOf(3), CRERepresentationEditor::ColumnCount);
}

// A value that is no key of the user table counts for the default row of
// its primitive, and on a line layer only the default row of code 1 shows.
TEST_F(RepEditorTest, ValuesThatAreNoKeyCountForTheLinesDefaultRow) {
  RST* user = NewTable({"A"});
  RST* fallback = NewTable({"0", "1", "2"}, 8);
  GDBLayer_t* data = NewData({"A", "A", "B", ""}, GDB_LTYPE_ARCS);
  Open({user, fallback});
  editor->SetLayer(nullptr, data);
  editor->SetField("Key", 1);
  Drain();
  ASSERT_EQ(editor->GetRows().size(), 2u);
  EXPECT_EQ(Row("A")->count, 2);
  ASSERT_NE(Row("1"), nullptr);
  EXPECT_EQ(Row("1")->count, 2);
  EXPECT_EQ(Row("0"), nullptr);
  EXPECT_EQ(Row("2"), nullptr);
}

// On a raster layer counted by "<Pixel Value>" a single value counts its
// bin, a range the bins from its low bound up to before its high bound: the
// pixels of the channel counted here, one bin per 8-bit value.
TEST_F(RepEditorTest, RasterKeysCountTheBinsOfTheirValues) {
  const std::string path = dir.file("values.zyq");
  FILE* image = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 32, 32, 1, 1, "BAND");
  ASSERT_NE(image, nullptr);
  std::vector<uint8_t> pixels(32 * 32);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7) % 40);
  int channel = 1;
  GDBByteChanIOLow(image, 1, 0, 0, 32, 32, pixels.data(), 32, 32, 1, &channel);
  GDBClose(image);
  std::vector<int> histogram(256, 0);
  for (uint8_t v : pixels) ++histogram[v];
  auto bins = [&](int from, int to) {
    int sum = 0;
    for (int v = from; v < to; ++v) sum += histogram[v];
    return sum;
  };
  auto* raster =
      static_cast<TYRNRasterLayer*>(Files()->GetTYRNFile(Files()->OpenFile(path.c_str(), "r"))->GetLayerRef(2, 1));
  ASSERT_NE(raster, nullptr);
  TYRNMap* map = NewMap("Values");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  auto* layer = new TYRNMapPCTLayer(raster);
  map->AddLayerToArea(layer, area, 1);

  RST* user = NewTable({"10 - 20", "25", "39"});
  Open({user});
  editor->SetLayer(layer, nullptr);
  editor->SetField("<Pixel Value>", 1);
  Drain();
  ASSERT_NE(Row("10 - 20"), nullptr);
  EXPECT_EQ(Row("10 - 20")->count, bins(10, 20));
  ASSERT_NE(Row("25"), nullptr);
  EXPECT_EQ(Row("25")->count, histogram[25]);
  EXPECT_EQ(Row("39")->count, histogram[39]);
  EXPECT_GT(bins(10, 20), 0);
}

// Removing the last row makes the one before it current.
TEST_F(RepEditorTest, RemovingTheLastRowMakesTheOneBeforeCurrent) {
  Open({NewTable({"1", "2", "3"})});
  editor->SetCurrentEntry(Row("3"));
  editor->RemoveEntryFromList(Row("3"));
  EXPECT_EQ(editor->GetCurrentEntry(), Row("2"));
  EXPECT_EQ(editor->GetRows().size(), 2u);
}

TEST_F(RepEditorTest, SelectionRectangles) {
  Open({NewTable({"1"})});
  struct Case {
    std::vector<YXTCellPosition_t> cells;
    int rectangle;
  } cases[] = {
      {{}, 1},
      {{{2, 5}}, 1},
      {{{1, 0}, {2, 0}, {1, 1}, {2, 1}}, 1},
      // Two full rows and a third that stops one column short.
      {{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}}, 0},
      // A middle row that stops short.
      {{{1, 0}, {2, 0}, {1, 1}, {1, 2}, {2, 2}}, 1},
      {{{1, 0}, {3, 0}}, 0},
      {{{1, 0}, {2, 0}, {1, 2}, {2, 2}}, 0},
      {{{1, 0}, {2, 0}, {2, 1}}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(editor->IsSelectionRectangle(c.cells.data(), static_cast<int>(c.cells.size())), c.rectangle)
        << c.cells.size() << " cells";
}

// Rows 2 and 3 of Values and Description copy as one record; pasted at
// row 6 of 7 the table grows to 8 and rows 6 and 7 take the keys (made
// unique) and descriptions.
TEST_F(RepEditorTest, ARectangleOfCellsCopiesAndPastesBelowTheLastRow) {
  RST* user = NewTable({"1", "2", "3", "4", "5", "6", "7"});
  Open({user});
  YXTTable* table = editor->GetTable();
  editor->SetTreeActive(0);
  // The new row for table row 7 goes into the group of the current row.
  editor->SetCurrentEntry(Row("7"));
  table->SetHighlight(1, 2, 2, 2, 0, 1);
  editor->Copy();
  ASSERT_EQ(gClip.size(), 1u);
  auto* copied = dynamic_cast<CRETableEntryClpb*>(gClip[0]);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->firstRow, 2);
  EXPECT_EQ(copied->lastRow, 3);
  EXPECT_EQ(copied->firstColumn, 1);
  EXPECT_EQ(copied->lastColumn, 2);
  EXPECT_EQ(copied->cellCount, 4);
  EXPECT_EQ(copied->GetKey(1), "4");

  table->SetHighlight(1, 6, 1, 1, 0, 1);
  editor->Paste();
  EXPECT_EQ(table->GetRows(), 8);
  std::vector<std::string> keys = Column(1), descriptions = Column(2);
  ASSERT_EQ(keys.size(), 8u);
  EXPECT_EQ(keys[6], "Copy of 3");
  EXPECT_EQ(keys[7], "Copy of 4");
  EXPECT_EQ(descriptions[6], "d3");
  EXPECT_EQ(descriptions[7], "d4");
  EXPECT_EQ(user->GetNumREPStyles(), 8);
  EXPECT_TRUE(HasKey(user, "Copy of 4"));
}

// A key pasted where it exists becomes "Copy of 12", then
// "Copy (2) of 12 ".
TEST_F(RepEditorTest, PastedKeysAreMadeUnique) {
  RST* user = NewTable({"12", "a", "b"});
  Open({user});
  YXTTable* table = editor->GetTable();
  editor->SetTreeActive(0);
  table->SetHighlight(1, 0, 2, 1, 0, 1);
  editor->Copy();
  for (int row : {1, 2}) {
    table->SetHighlight(1, row, 1, 1, 0, 1);
    editor->Paste();
  }
  EXPECT_TRUE(HasKey(user, "Copy of 12"));
  EXPECT_TRUE(HasKey(user, "Copy (2) of 12 "));
  EXPECT_TRUE(HasKey(user, "12"));
}

// A Count cell copies as decimal text; cutting a Values or a Count cell
// changes nothing.
TEST_F(RepEditorTest, SingleCellsCopyAsTextAndOnlyStylesAndDescriptionsCut) {
  RST* user = NewTable({"A"});
  GDBLayer_t* data = NewData({"A", "A", "A"}, GDB_LTYPE_ARCS);
  Open({user});
  editor->SetLayer(nullptr, data);
  editor->SetField("Key", 1);
  editor->SetTreeActive(0);
  YXTTable* table = editor->GetTable();
  table->SetHighlight(3, 0, 1, 1, 0, 1);
  editor->Copy();
  ASSERT_EQ(gClip.size(), 1u);
  auto* text = dynamic_cast<CRETextClip*>(gClip[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetText(), "3");
  for (int column : {1, 3}) {
    table->SetHighlight(column, 0, 1, 1, 0, 1);
    editor->Cut();
    EXPECT_TRUE(HasKey(user, "A"));
    EXPECT_STREQ(user->GetDescriptionById(user->GetREPCodeByKey("A")), "dA");
  }
  table->SetHighlight(2, 0, 1, 1, 0, 1);
  editor->Cut();
  EXPECT_STREQ(user->GetDescriptionById(user->GetREPCodeByKey("A")), "");
}

// Range edits against a neighbour, with a data layer.
TEST_F(RepEditorTest, RangeKeysAreCheckedAgainstTheOtherRanges) {
  struct Case {
    const char* typed;
    std::vector<std::string> keysAfter;
    const char* warning;
  } cases[] = {
      {"10 - 25", {"10 - 25", "25 - 30"}, nullptr},
      {"10 - 30", {"10 - 20", "20 - 30"}, "@Classification-ConflictingRange:Conflict in Range values"},
      {"30 - 20", {"10 - 20", "20 - 30"}, "@InvalidRange:Invalid Range"},
      {"5 - 40", {"5 - 40", "20 - 30"}, nullptr},
  };
  GDBLayer_t* data = NewData({}, GDB_LTYPE_ARCS);
  for (const Case& c : cases) {
    RST* user = NewTable({"10 - 20", "20 - 30"});
    Open({user});
    editor->SetLayer(nullptr, data);
    gWarnings.clear();
    editor->UpdateStyleKey(Row("10 - 20"), c.typed);
    for (const std::string& key : c.keysAfter) EXPECT_TRUE(HasKey(user, key.c_str())) << c.typed << ": " << key;
    EXPECT_EQ(user->GetNumREPStyles(), 2);
    if (c.warning) {
      ASSERT_EQ(gWarnings.size(), 1u) << c.typed;
      EXPECT_EQ(gWarnings[0], c.warning);
    } else {
      EXPECT_TRUE(gWarnings.empty()) << c.typed << ": " << (gWarnings.empty() ? "" : gWarnings[0]);
    }
    editor->DestroyNow();
    editor = nullptr;
    Drain();
  }
}

// Without a data layer a range edit changes nothing; a plain key taken by
// another row, or an empty one, is refused with its warning.
TEST_F(RepEditorTest, PlainKeysMustBeFreeAndNotEmpty) {
  RST* user = NewTable({"A", "B"});
  Open({user});
  EXPECT_EQ(editor->UpdateStyleKey(Row("A"), "1 - 5"), 1);
  EXPECT_TRUE(HasKey(user, "A"));
  EXPECT_FALSE(HasKey(user, "1 - 5"));
  EXPECT_EQ(editor->UpdateStyleKey(Row("A"), "B"), 0);
  EXPECT_EQ(editor->UpdateStyleKey(Row("A"), ""), 0);
  EXPECT_EQ(gWarnings, (std::vector<std::string>{"@Classification-ExistingKey:Value already used",
                                                 "@Classification-EmptyKey:Value can not be empty"}));
  EXPECT_EQ(editor->UpdateStyleKey(Row("A"), "C"), 1);
  EXPECT_TRUE(HasKey(user, "C"));
  EXPECT_NE(Row("C"), nullptr) << "the rows follow the new key";
}

// Swap over five rows exchanges 1 and 5, 2 and 4; Ramp from black to
// white gives 64, 128, 191, and over four rows from 10 to 200 73 and 137.
TEST_F(RepEditorTest, SwapAndRampWorkOnTheRuns) {
  RST* user = NewTable({"1", "2", "3", "4", "5"});
  Open({user});
  editor->TBSwapStylesCB();
  EXPECT_EQ(RedOf(user, "1"), 50);
  EXPECT_EQ(RedOf(user, "2"), 40);
  EXPECT_EQ(RedOf(user, "3"), 30);
  EXPECT_EQ(RedOf(user, "4"), 20);
  EXPECT_EQ(RedOf(user, "5"), 10);
  EXPECT_STREQ(user->GetDescriptionById(user->GetREPCodeByKey("1")), "d1") << "the row keeps its description";

  auto paint = [&](RST* rst, const char* key, int value) {
    ARTStyle_t* copy = rst->CreateStyleCopy(rst->GetStyleByKey(key));
    const OMXColor2_t colour = Grey(value);
    ARTSetStyleParam(copy, 0, ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(&colour));
    // An unchanged style stays the caller's.
    if (rst->ModifyStyle(copy, 0) != 0) ARTDestroyStyle(copy);
    EXPECT_EQ(RedOf(rst, key), value);
  };
  paint(user, "1", 0);
  paint(user, "5", 255);
  editor->TBRampColorCB();
  EXPECT_EQ(RedOf(user, "2"), 64);
  EXPECT_EQ(RedOf(user, "3"), 128);
  EXPECT_EQ(RedOf(user, "4"), 191);
  EXPECT_EQ(RedOf(user, "5"), 255);

  editor->DestroyNow();
  editor = nullptr;
  Drain();
  RST* four = NewTable({"a", "b", "c", "d"});
  paint(four, "a", 10);
  paint(four, "d", 200);
  Open({four});
  editor->TBRampColorCB();
  EXPECT_EQ(RedOf(four, "b"), 73);
  EXPECT_EQ(RedOf(four, "c"), 137);
}

// Removing three rows of a table two layers use asks once a row; a No at
// the second keeps the first deleted.
TEST_F(RepEditorTest, RemovingRowsOfASharedTableAsksForEachRow) {
  RST* user = NewTable({"1", "2", "3", "4"});
  TYRNMap* map = NewMap("Roads");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  for (int i = 0; i < 2; ++i) {
    auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    layer->ChangeParent(area);
    layer->SetRST(user);
  }
  ASSERT_EQ(CountRSTUses(user), 2);
  SharedRSTQuestion formerQuestion =
      SetSharedRSTQuestion([](const char*, const char*, const char*) { return ++gAsked == gNoAt ? 0 : 1; });
  Open({user});
  editor->SetTreeActive(0);
  gNoAt = 2;
  editor->GetTable()->SetHighlight(0, 0, 4, 3, 0, 1);
  editor->TBRemoveCB();
  EXPECT_EQ(gAsked, 2);
  EXPECT_FALSE(HasKey(user, "1"));
  EXPECT_TRUE(HasKey(user, "2"));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"2", "3", "4"}));

  gAsked = 0;
  gNoAt = 0;
  editor->GetTable()->SetHighlight(0, 0, 4, 3, 0, 1);
  editor->TBRemoveCB();
  EXPECT_EQ(gAsked, 3);
  EXPECT_EQ(Keys(), (std::vector<std::string>{}));
  EXPECT_EQ(user->GetNumREPStyles(), 0);
  SetSharedRSTQuestion(formerQuestion);
}

// Editing a shared table without confirmation changes nothing.
TEST_F(RepEditorTest, AKeyEditOfASharedTableRefusedChangesNothing) {
  RST* user = NewTable({"1"});
  TYRNMap* map = NewMap("Roads");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  for (int i = 0; i < 2; ++i) {
    auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    layer->ChangeParent(area);
    layer->SetRST(user);
  }
  SharedRSTQuestion formerQuestion = SetSharedRSTQuestion([](const char*, const char*, const char*) { return 0; });
  Open({user});
  EXPECT_EQ(editor->UpdateStyleKey(Row("1"), "9"), 0);
  EXPECT_EQ(editor->UpdateStyleDesc(Row("1"), "new"), 0);
  EXPECT_TRUE(HasKey(user, "1"));
  EXPECT_STREQ(user->GetDescriptionById(user->GetREPCodeByKey("1")), "d1");
  SetSharedRSTQuestion(formerQuestion);
}

// Link and Unlink hide without a layer and Unlink greys on a raster; a
// default table's group greys Add; a symbol file offers Cut, Copy and
// Remove but not Paste.
TEST_F(RepEditorTest, TheToolBarFollowsTheLayerAndTheSelection) {
  RST* user = NewTable({"1"});
  const std::string onDisk = dir.file("lines.sym");
  ARTStyleList_t* maker = ARTAllocStyleList();
  ARTCreateSymbolDataSet(maker, onDisk.c_str(), GDB_FORMAT_NATIVE);
  ARTDestroyStyleList(maker);
  user->LinkSymbolDataSet(onDisk.c_str());
  RST* fallback = NewTable({"0", "1", "2"}, 8);
  Open({user, fallback});
  YXTButconDefn* link = editor->GetButton("@@Link");
  YXTButconDefn* unlink = editor->GetButton("@@Unlink");
  YXTButconBar* bar = editor->GetToolBar();
  EXPECT_EQ(link->FindButcon(bar), nullptr);
  EXPECT_EQ(unlink->FindButcon(bar), nullptr);
  auto* raster = new TYRNMapRGBLayer(nullptr, nullptr, nullptr, -1);
  editor->SetLayer(raster, nullptr);
  EXPECT_NE(link->FindButcon(bar), nullptr);
  EXPECT_NE(unlink->FindButcon(bar), nullptr);
  EXPECT_FALSE(unlink->IsSensitive());
  editor->SetLayer(nullptr, nullptr);

  YXTTree* tree = editor->GetTabControl()->GetCurrentTab()->GetTree();
  YXTTreeItem* representation = tree->GetRoot()->GetItem(0);
  ASSERT_GE(representation->GetCount(), 1);
  EXPECT_STREQ(representation->GetItem(0)->GetText(), "<Layer's Default>");
  editor->SetTreeActive(1);
  tree->SelectAndHighligth(representation->GetItem(0), 0);
  Drain();
  editor->UpdateToolbarButtons();
  EXPECT_FALSE(editor->GetButton("@@Add")->IsSensitive());
  YXTTreeItem* file = tree->GetRoot()->GetItem(1)->GetItem(0);
  tree->FlushSelection(nullptr);
  tree->SelectAndHighligth(file, 0);
  Drain();
  editor->UpdateToolbarButtons();
  EXPECT_TRUE(editor->GetButton("@@Cut")->IsSensitive());
  EXPECT_TRUE(editor->GetButton("@@Copy")->IsSensitive());
  EXPECT_TRUE(editor->GetButton("@@Remove")->IsSensitive());
  EXPECT_FALSE(editor->GetButton("@@Paste")->IsSensitive());
  raster->DestroyNow();
}

// A heading clicked twice sorts both ways; a click on a data cell stops
// sorting until the next update.
TEST_F(RepEditorTest, HeadingsSortBothWaysAndADataCellStopsSorting) {
  Open({NewTable({"b", "a", "c"})});
  editor->ProcessMouseClick(1, -1, 1, 5, 5);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"a", "b", "c"}));
  editor->ProcessMouseClick(1, -1, 1, 5, 5);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"c", "b", "a"}));
  editor->ProcessMouseClick(2, 0, 1, 5, 30);
  EXPECT_FALSE(editor->IsSortEnabled());
  EXPECT_EQ(editor->GetCurrentEntry(), Row("c"));
  editor->UpdateTable(1, -1, -1, -1, -1);
  EXPECT_TRUE(editor->IsSortEnabled());
}

// A right click ends an in-place edit before its menu opens; below the
// last row there is no menu; a default row's menu offers no Add or Remove.
TEST_F(RepEditorTest, RightClicksOpenTheColumnsMenu) {
  Open({NewTable({"1", "2"}), NewTable({"0", "1", "2"}, 8)});
  YXTTable* table = editor->GetTable();
  const int rows = table->GetRows();
  table->SetSize(table->GetColumns(), rows + 2);
  editor->ProcessMouseClick(1, rows + 1, 3, 5, 5);
  EXPECT_EQ(gPopups, 0);
  EXPECT_EQ(editor->GetMenu(), nullptr);

  int userRow = -1, defaultRow = -1;
  for (int r = 0; r < rows; ++r) {
    CREStyleRow* record = editor->GetRowRecord(r);
    if (record && record->rst->GetRSTType() == 8) defaultRow = r;
    if (record && record->rst->GetRSTType() != 8) userRow = r;
  }
  ASSERT_GE(userRow, 0);
  ASSERT_GE(defaultRow, 0);
  table->EditCell(1, userRow);
  ASSERT_TRUE(table->IsEditing());
  editor->ProcessMouseClick(1, userRow, 3, 5, 5);
  EXPECT_FALSE(table->IsEditing());
  EXPECT_EQ(gPopups, 1);
  ASSERT_NE(editor->GetMenu(), nullptr);
  EXPECT_STREQ(editor->GetMenu()->GetName(), "CRETableValuePopupRoot");

  editor->ProcessMouseClick(0, defaultRow, 3, 5, 5);
  WUXPopupItem* menu = editor->GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->GetName(), "CRETableStylePopupRoot");
  auto entry = [&](const char* name) { return dynamic_cast<WUXElement*>(menu->GetChildren().Find(name)); };
  ASSERT_NE(entry("CRETableStylePopupNewStyle"), nullptr);
  EXPECT_FALSE(entry("CRETableStylePopupNewStyle")->IsSensitive());
  EXPECT_FALSE(entry("CRETableStylePopupRemoveStyle")->IsSensitive());
  EXPECT_TRUE(entry("CRETableStylePopupCopy")->IsSensitive());
}

// "Choose Style..." of a style cell's menu opens the detailed editor of
// the row's style; a second row's choice shows that row's style in it.
TEST_F(RepEditorTest, ChooseStyleOpensTheRowsStyleInItsEditor) {
  RST* user = NewTable({"1", "2"});
  Open({user});
  auto choose = [&](int row) {
    editor->ProcessMouseClick(0, row, 3, 5, 5);
    WUXPopupItem* menu = editor->GetMenu();
    ASSERT_NE(menu, nullptr);
    auto* entry = dynamic_cast<XOMEvObject*>(menu->GetChildren().Find("CRETableStylePopupChooser"));
    ASSERT_NE(entry, nullptr);
    entry->SendEvent(new WUXSelectEvent(entry));
  };
  choose(1);
  ASSERT_NE(editor->GetStyleEditor(), nullptr);
  EXPECT_EQ(editor->GetStyleEditor()->GetStyleId(), editor->GetRowRecord(1)->repCode);
  RSTEditor* first = editor->GetStyleEditor();
  choose(0);
  EXPECT_EQ(editor->GetStyleEditor(), first);
  EXPECT_EQ(editor->GetStyleEditor()->GetStyleId(), editor->GetRowRecord(0)->repCode);
}

}  // namespace repeditor_test

#include "cv/panels/overlaypages.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/panels/caltable.h"
#include "cv/panels/compatselector.h"
#include "cv/panels/layerchooser.h"
#include "dialoglog.h"
#include "guitestsupport.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/list.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace overlaypages_test {

namespace {

// The type that a LayerDef of a vector layer carries in these cases; an image channel carries 2.
const int kVector = 116;

// The overlay wizard of the test: its step is the index of the current
// page, and its inputs are whatever the case put in its stand-in tree.
class TestOverlayWizard : public OverlayWizardBase {
 public:
  explicit TestOverlayWizard(WUXParent* parent) : OverlayWizardBase(parent, "Overlay", nullptr, nullptr) {}
  int GetStep() const override { return step; }
  // The inputs are a copy, so what a page changes in them does not reach the tree, and the next
  // rebuild starts from the tree again. The argument plays no part.
  void RebuildInputs(int) override { inputs = tree; }
  // Handed out by reference, so the pages and the cases, which read wizard->inputs directly, look
  // at the same list.
  std::vector<LayerDef>& GetInputs() override { return inputs; }
  // Makes the page of the index current, as the wizard's navigation does.
  void Enter(int index) {
    // The step is set first, so that a page asking for it while it is shown or activated gets the
    // new index. Activate is called even if the page is already current; cases use this to enter
    // one page again with other inputs.
    step = index;
    SetIndex(index);
    ShowCurrentPanel();
    if (WizardPanel* page = GetCurrentPanel()) page->Activate(0);
  }
  int step = 0;
  std::vector<LayerDef> tree;
  std::vector<LayerDef> inputs;
};

// The number of checked layers that the tree hook reports. It is global because the hook is a
// plain function pointer and its lambda can capture nothing.
int gChecked = 0;
const YXTCompatibleTreeHooks kTree = {nullptr, nullptr, [](YXTCompatibleFileSelector*) { return gChecked; }};

class OverlayPagesTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    former = YXTSetCompatibleTreeHooks(&kTree);
    formerShower = WUXSetDialogShower(DialogLog::Show);
    DialogLog::texts.clear();
    wizard = new TestOverlayWizard(display.get());
    // Index 0 stands for the introduction page.
    new WizardPanel(wizard, "Introduction");
    // The introduction is not kept in the vector, so the page of wizard index n sits at n - 1. The
    // last argument repeats the wizard index; pages of the same class and title, such as 1 and 6,
    // differ by it.
    pages.push_back(new OverlayWizardInputLayer(wizard, "Input Layers", 1));
    pages.push_back(new OverlayWizardSpatAttSpec(wizard, "Attribute Specification", 2));
    pages.push_back(new OverlayWizardOutput(wizard, "Output", 3));
    pages.push_back(new OverlayWizardStatistInput(wizard, "Input Layers", 4));
    pages.push_back(new OverlayWizardStatistStatist(wizard, "Statistics", 5));
    pages.push_back(new OverlayWizardInputLayer(wizard, "Input Layers", 6));
    pages.push_back(new OverlayWizardSuitabWeight(wizard, "Suitability Weights", 7));
    pages.push_back(new OverlayWizardOutput(wizard, "Output", 8));
  }
  // The wizard goes first, while the files its layer definitions refer to are still open. A case
  // that closes a file itself has to take it out of files, or it would be closed here a second
  // time.
  void TearDown() override {
    wizard->DestroyNow();
    WUXSetDialogShower(formerShower);
    YXTSetCompatibleTreeHooks(former);
    for (FILE* fp : files) GDBClose(fp);
    ProjectFixture::TearDown();
  }
  template <class Page>
  Page* At(int index) {
    // The index counts from 1, and Page has to be the class that SetUp made at that index, as the
    // cast is not checked.
    return static_cast<Page*>(pages[index - 1]);
  }
  // A native file with one channel and vector layers of the types, each
  // with the fields "Name" (text) and "Area" (number) and three shapes.
  FILE* File(const std::string& name, const std::vector<unsigned>& types, int noData = 0) {
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file(name).c_str(), 10, 10, 1, 1, "");
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns a file.
    EXPECT_NE(fp, nullptr);
    for (unsigned type : types) {
      GDBLayer_t* layer = GDBCreateLayer(fp, "Vector", ("Layer of " + name).c_str(), "");
      // The segment numbers are kept in the order of the types, which is how Vector finds the n-th
      // layer of a file.
      segments[fp].push_back(GDBLayer2Segment(layer));
      GDBSetLayerType(layer, type);
      GDBAddField(layer, "Name", GDB_FIELD_STRING, nullptr);
      GDBAddField(layer, "Area", GDB_FIELD_DOUBLE, nullptr);
      for (int i = 0; i < 3; ++i) GDBCreateShape(layer, -1);
    }
    // The mark goes on channel 1, the file's only channel and the one that Channel refers to.
    if (noData) GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", "0");
    files.push_back(fp);
    return fp;
  }
  // Here n counts the vector layers of the file from 0; it is not the segment number, which is
  // looked up. The file must come from File.
  LayerDef Vector(FILE* fp, int n = 0) { return LayerDef(fp, kVector, segments[fp][n], 0); }
  LayerDef Channel(FILE* fp) { return LayerDef(fp, 2, 1, 0); }

  OwnDispatcher dispatcher;
  ProgramWidgets widgets;
  const YXTCompatibleTreeHooks* former = nullptr;
  WUXDialogShower formerShower = nullptr;
  TestOverlayWizard* wizard = nullptr;
  std::vector<WizardPanel*> pages;
  std::vector<FILE*> files;
  std::map<FILE*, std::vector<int>> segments;
};

TEST_F(OverlayPagesTest, NextOnTheInputPageFollowsWhetherALayerIsChecked) {
  gChecked = 0;
  wizard->Enter(1);
  EXPECT_FALSE(wizard->GetNextButton()->IsSensitive());
  gChecked = 2;
  // Changing gChecked tells nobody, so the page has to be told before it asks the hook again.
  At<OverlayWizardInputLayer>(1)->ChecksChanged();
  EXPECT_TRUE(wizard->GetNextButton()->IsSensitive());
  gChecked = 0;
  At<OverlayWizardInputLayer>(1)->ChecksChanged();
  EXPECT_FALSE(wizard->GetNextButton()->IsSensitive());
}

// The output attributes: an entry per input's shape id, attributes added
// once per input under the input's suffix, and renames that keep names
// unique and not empty.
TEST_F(OverlayPagesTest, AttributeEntriesAreAddedOnceAndRenamedToUniqueNames) {
  wizard->tree = {Vector(File("a.zyq", {4})), Vector(File("b.zyq", {4}))};
  wizard->Enter(2);
  auto* page = At<OverlayWizardSpatAttSpec>(2);
  // An entry reads input, field index and output name. Inputs count from 1, and -1 stands for the
  // shape id, which is no field of the layer.
  EXPECT_EQ(page->GetEntries(), (std::vector<std::string>{"1:-1:ShapeID_1", "2:-1:ShapeID_2"}));
  EXPECT_EQ(page->GetSourceItems(), (std::vector<std::string>{"ShapeID", "Name", "Area"}));
  page->Add({"Name"});
  // The second call adds nothing and leaves a message, since input 1 already has its Name_1 in the
  // list.
  page->Add({"Name"});
  ASSERT_EQ(DialogLog::texts.size(), 1u);
  EXPECT_EQ(DialogLog::texts[0], "Unable to add Name since a field by that name already exists.");
  // Inputs are chosen by an index from 0, so this is the second one, whose entries start with 2.
  // Its Name does not clash with that of the first, as the suffix makes it Name_2.
  page->ChooseInput(1);
  page->Add({"Name", "Area"});
  EXPECT_EQ(page->GetEntries(),
            (std::vector<std::string>{"1:-1:ShapeID_1", "2:-1:ShapeID_2", "1:0:Name_1", "2:0:Name_2", "2:1:Area_2"}));
  EXPECT_FALSE(page->Rename(2, ""));
  ASSERT_EQ(DialogLog::texts.size(), 2u);
  EXPECT_EQ(DialogLog::texts[1], "Unable to add a field with empty name");
  EXPECT_STREQ(static_cast<const char*>(page->GetTable()->GetCellValue(0, 2, wuxText)), "Name_1")
      << "the cell shows the old name again";
  // Area_2 is already in the list and names are compared without regard to case, so this is
  // refused. Row 2 still holds Name_1, which the next call can rename.
  EXPECT_FALSE(page->Rename(2, "AREA_2"));
  EXPECT_TRUE(page->Rename(2, "Title"));
  // A rename changes the output name only; the input and field that the values come from stay 1
  // and 0.
  EXPECT_EQ(page->GetEntries()[2], "1:0:Title");
}

// Up, Down, Remove and Select All act on the highlighted rows.
TEST_F(OverlayPagesTest, TheAttributeButtonsMoveAndRemoveTheHighlightedRows) {
  wizard->tree = {Vector(File("a.zyq", {4}))};
  wizard->Enter(2);
  auto* page = At<OverlayWizardSpatAttSpec>(2);
  // These act on a choice and nothing is chosen yet, whereas Select All needs no more than a row
  // to select.
  for (const char* b : {"Add", "Up", "Down", "Remove"}) EXPECT_FALSE(page->GetButton(b)->IsSensitive()) << b;
  EXPECT_TRUE(page->GetButton("SelectAll")->IsSensitive());
  page->Add({"Name", "Area"});
  YXTTable* table = page->GetTable();
  // Row 1 is Name_1, between the shape id and Area_1. The highlight is set from outside, so
  // TableReleased is called to let the page adjust its buttons.
  table->SetHighlight(-1, 1, 1, 1, 0, 1);
  page->TableReleased();
  EXPECT_TRUE(page->GetButton("Up")->IsSensitive());
  page->GetButton("Up")->SendEvent(new WUXSelectEvent(page->GetButton("Up")));
  EXPECT_EQ(page->GetEntries(), (std::vector<std::string>{"1:0:Name_1", "1:-1:ShapeID_1", "1:1:Area_1"}));
  // The highlight has moved up with its row, so this second press acts on row 0 and changes
  // nothing. The removal below takes Name_1, which shows that the highlight is still on it.
  page->GetButton("Up")->SendEvent(new WUXSelectEvent(page->GetButton("Up")));
  EXPECT_EQ(page->GetEntries()[0], "1:0:Name_1") << "nothing moves above the top";
  page->RemoveHighlighted();
  EXPECT_EQ(page->GetEntries(), (std::vector<std::string>{"1:-1:ShapeID_1", "1:1:Area_1"}));
  page->SelectAll();
  EXPECT_TRUE(page->GetButton("Remove")->IsSensitive());
  page->GetButton("Remove")->SendEvent(new WUXSelectEvent(page->GetButton("Remove")));
  EXPECT_TRUE(page->GetEntries().empty());
  EXPECT_FALSE(page->GetButton("SelectAll")->IsSensitive());
}

// The output types offered for the inputs, and the layer type code of each.
TEST_F(OverlayPagesTest, OutputTypesFollowTheInputsAndGiveTheirCodes) {
  wizard->tree = {Vector(File("a.zyq", {4})), Vector(File("b.zyq", {4}))};
  wizard->Enter(3);
  auto* page = At<OverlayWizardOutput>(3);
  EXPECT_EQ(page->GetOutputTypes(), (std::vector<std::string>{"@@Topological_Polygon", "@@Whole_Polygons"}));
  EXPECT_FALSE(page->GetIntersectionButton()->IsSensitive());
  // No type has been chosen yet, so this is the code of the first one offered, the topological
  // polygons.
  EXPECT_EQ(page->GetOutputShapeType(), 2);

  // The last argument gives the raster a no-data value. That alone would allow the intersection,
  // as the last part of this case shows, so here it is the lines that rule it out.
  FILE* lines = File("lines.zyq", {6}, 1);
  wizard->tree = {Vector(lines), Vector(File("poly.zyq", {4})), Channel(lines)};
  wizard->Enter(3);
  const std::vector<std::string> all = {
      "@@Topological_Lines", "@@Topological_Polygon", "@@Whole_Polygons", "@@Points", "@@Lines", "@@Thematic_Raster"};
  ASSERT_EQ(page->GetOutputTypes(), all);
  EXPECT_FALSE(page->GetIntersectionButton()->IsSensitive()) << "lines among the inputs";
  std::vector<int> codes;
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    page->ChooseOutputType(i);
    codes.push_back(page->GetOutputShapeType());
  }
  // The codes do not follow the places in the list: the third entry gives 4 and the last one, the
  // raster, gives 0.
  EXPECT_EQ(codes, (std::vector<int>{1, 2, 4, 5, 6, 0}));

  wizard->tree = {Channel(File("r.zyq", {}, 1)), Vector(File("p2.zyq", {4}))};
  wizard->Enter(3);
  EXPECT_TRUE(page->GetIntersectionButton()->IsSensitive()) << "a raster with no-data values";
}

// The project's polygon layers compatible with the inputs are the masks;
// a mask with selected shapes lets the output use only those.
TEST_F(OverlayPagesTest, AMaskWithSelectedShapesOffersThemAlone) {
  const std::string path = dir.file("mask.zyq");
  FILE* made = File("mask.zyq", {4});
  const int segment = segments[made][0];
  // The file is closed and opened again through the file manager, so that its layers belong to the
  // project and can be offered as masks. It was the last one made, so pop_back removes just its
  // closed handle. The segment number was read before, as the map is keyed by that handle.
  GDBClose(made);
  files.pop_back();
  const int id = Files()->OpenFile(path.c_str(), "r+");
  ASSERT_GE(id, 0);
  wizard->tree = {LayerDef(Files()->GetFileHandle(id), kVector, segment, 0), Vector(File("b.zyq", {4}))};
  wizard->Enter(3);
  auto* page = At<OverlayWizardOutput>(3);
  // The file's polygon layer, then its image channel.
  ASSERT_EQ(page->GetMaskLayers().size(), 2u);
  EXPECT_EQ(page->GetMaskLayers()[0].GetType(), kVector);
  EXPECT_EQ(page->GetMaskLayers()[1].GetType(), 2);
  EXPECT_FALSE(page->GetMaskMenu()->IsSensitive()) << "until the mask box is checked";
  EXPECT_FALSE(page->GetSelectedOnlyBox()->IsSensitive());
  EXPECT_EQ(page->GetMaskDef(), nullptr);
  page->GetMaskBox()->SetPressed(1, 0);
  // The press is set without an event, so the select event a click would bring is sent by hand to
  // let the page react.
  page->GetMaskBox()->SendEvent(new WUXSelectEvent(page->GetMaskBox()));
  EXPECT_TRUE(page->GetMaskMenu()->IsSensitive());
  // The selection changes in the layer behind the page's back; MaskChosen makes the page look at
  // the mask again.
  GDBAddToLayerSelection(Files()->GetGDBLayer(id, segment), 1);
  page->MaskChosen();
  EXPECT_TRUE(page->GetSelectedOnlyBox()->IsSensitive());
  page->GetSelectedOnlyBox()->SetPressed(1, 0);
  // The caller owns the definition it gets. It is built from the present state of the boxes, as no
  // event was sent for the one just pressed.
  std::unique_ptr<LayerDef> mask(page->GetMaskDef());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetIndex(), segment);
  EXPECT_EQ(mask->GetSelection(), 1);
}

TEST_F(OverlayPagesTest, TheCountLabelTellsTheSelectedShapes) {
  const std::string path = dir.file("points.zyq");
  FILE* made = File("points.zyq", {5});
  const int segment = segments[made][0];
  GDBClose(made);
  files.pop_back();
  const int id = Files()->OpenFile(path.c_str(), "r+");
  ASSERT_GE(id, 0);
  // Shapes are selected before the chooser gets the file, so the label has to pick up a selection
  // that already exists. The total of 3 is the number of shapes File makes.
  GDBAddToLayerSelection(Files()->GetGDBLayer(id, segment), 1);
  wizard->Enter(4);
  auto* page = At<OverlayWizardStatistInput>(4);
  page->GetChooser(0)->SetFileName(path.c_str());
  ASSERT_NE(page->GetChooser(0)->GetGDBLayer(), nullptr);
  EXPECT_STREQ(page->GetCountLabel(0)->GetText(), "1 of 3 selected");
  EXPECT_TRUE(page->GetUseSelectedBox(0)->IsSensitive());
  page->GetChooser(0)->SetFileName("");
  EXPECT_STREQ(page->GetCountLabel(0)->GetText(), "");
  EXPECT_FALSE(page->GetUseSelectedBox(0)->IsSensitive());
}

TEST_F(OverlayPagesTest, SuitabilityWeightsShareAHundredAndRefuseZero) {
  FILE* a = File("a.zyq", {4});
  wizard->tree = {Vector(a), Channel(a), Vector(File("b.zyq", {4}))};
  wizard->Enter(7);
  auto* page = At<OverlayWizardSuitabWeight>(7);
  // Three inputs share 100 evenly, and 100 / 3 shows with three decimals as 33.333. Cells are
  // addressed by column and then row: column 1 holds the weight and column 3 the attribute.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(page->CellText(1, r), "33.333") << r;
  EXPECT_EQ(page->CellText(3, 0), "Area") << "the first field that is no text";
  EXPECT_EQ(page->CellText(3, 1), "<Pixel Value>") << "a raster without attributes";
  page->EditLayerWeight(1, "0");
  // A refused weight empties the cell; neither the zero nor the former 33.333 stays.
  EXPECT_EQ(page->CellText(1, 1), "");
  ASSERT_EQ(DialogLog::texts.size(), 1u);
  EXPECT_EQ(DialogLog::texts[0],
            "Invalid input.  Please make sure your input layer weight\nhas to be greater than zero.");
  page->EditLayerWeight(1, "12.5");
  EXPECT_EQ(page->CellText(1, 1), "12.500");
  // An edit committed in the table goes the same way.
  page->GetTable()->SetCellValues(1, 2, wuxText, "-4", wuxEnd);
  auto* change = new YXTCellChangeEvent(page->GetTable());
  change->rect = XOMRect(1, 2, 1, 1);
  page->GetTable()->SendEvent(change);
  EXPECT_EQ(page->CellText(1, 2), "");
  EXPECT_EQ(DialogLog::texts.size(), 2u);

  // The attribute cell's drop-down offers the fields that are no text.
  EXPECT_EQ(page->AttributeChoices(0), std::vector<std::string>{"Area"});
  page->CellPressed(3, 0);
  EXPECT_EQ(page->GetDropDownRow(), 0);
  page->CellPressed(1, 0);
  EXPECT_EQ(page->GetDropDownRow(), -1) << "another click closes it";
  // ChooseAttribute has no row argument and works on the row whose drop-down is open, so a press
  // has to open it first. Column 4 opens it just as column 3 does.
  page->CellPressed(4, 2);
  page->ChooseAttribute("Area");
  EXPECT_EQ(page->CellText(3, 2), "Area");
  EXPECT_EQ(page->GetDropDownRow(), -1);
}

std::vector<std::string> gHelp;

// Help shows the current page's own topic, also where pages share a name.
TEST_F(OverlayPagesTest, HelpShowsTheCurrentPagesTopic) {
  YXTHelpShower shower = YXTSetHelpShower([](const char* topic) { gHelp.push_back(topic); });
  gHelp.clear();
  // Page 6 has the title of page 1, and page 8 that of page 3, so a topic looked up by the title
  // alone could not give these three results.
  for (int index : {1, 6, 8}) {
    wizard->Enter(index);
    wizard->GetHelpButton()->SendEvent(new WUXSelectEvent(wizard->GetHelpButton()));
  }
  // The former shower is put back before the checks, so nothing after this point reaches gHelp.
  YXTSetHelpShower(shower);
  EXPECT_EQ(gHelp, (std::vector<std::string>{"Vezide_Rozezi|Tools|OverlayWizard_InputLayers",
                                             "Vezide_Rozezi|Tools|OverlayWizard_SuitabilityInputLayers",
                                             "Vezide_Rozezi|Tools|OverlayWizard_SuitabilityOutput"}));
  // One topic for each of the eight pages; the introduction has none.
  EXPECT_EQ(wizard->GetHelpTopics().GetCount(), 8);
  EXPECT_EQ(wizard->GetHelpTopics().Lookup("OverlayWizard", "Statistics"),
            "Vezide_Rozezi|Tools|OverlayWizard_StatisticalStatistics");
}

// The (field, function) pairs a definition list holds.
std::vector<std::pair<int, int>> Definitions(const LayerDef& def) {
  // The pairs keep the order of the list, so the comparisons below also fix the order in which a
  // page writes its definitions.
  std::vector<std::pair<int, int>> v;
  for (const AttAggrDef& d : def.GetAttDefs()) v.emplace_back(d.GetFieldIndex(), d.GetAggrFunc());
  return v;
}

// Points on polygons aggregate statistics, chosen in either table and
// carried between them; points on lines, or on a raster, transfer what
// the include table names.
TEST_F(OverlayPagesTest, PointsOnPolygonsAggregateAndPointsOnLinesTransfer) {
  auto* page = At<OverlayWizardStatistStatist>(5);
  wizard->tree = {Vector(File("points.zyq", {5})), Vector(File("polygons.zyq", {4}))};
  wizard->Enter(5);
  // Mode 1 is the one that aggregates statistics, and mode 0, met further down, transfers values.
  // The mode decides which tables and boxes are visible.
  ASSERT_EQ(page->GetMode(), 1);
  EXPECT_TRUE(page->GetSimpleTable()->IsVisible());
  EXPECT_FALSE(page->GetIncludeTable()->IsVisible());
  EXPECT_TRUE(page->GetCountBox()->IsVisible());
  page->GetSimpleTable()->ChooseFunction(1, "Sum");
  // SetAttDefs writes into the definition it is given. A copy is passed, so the wizard's own input
  // stays as it was for the next step.
  LayerDef simple = wizard->inputs[1];
  page->SetAttDefs(&simple);
  EXPECT_EQ(Definitions(simple), (std::vector<std::pair<int, int>>{{1, AGGR_SUM}}));
  page->GetAdvancedButton()->SendEvent(new WUXSelectEvent(page->GetAdvancedButton()));
  ASSERT_TRUE(page->IsAdvancedShown());
  EXPECT_EQ(page->GetAdvancedTable()->RowFunctions[1][3], 1) << "Sum carried over";
  page->GetAdvancedTable()->CellPressed(6, 1, 1, 0, 0);  // Max of Area
  LayerDef advanced = wizard->inputs[1];
  page->SetAttDefs(&advanced);
  // One field may appear several times, once for each function chosen: Area is field 1 and comes
  // with both the sum and the maximum.
  EXPECT_EQ(Definitions(advanced), (std::vector<std::pair<int, int>>{{1, AGGR_SUM}, {1, AGGR_MAX}}));

  FILE* points = File("points2.zyq", {5});
  wizard->tree = {Vector(points), Vector(File("lines.zyq", {6}))};
  wizard->Enter(5);
  ASSERT_EQ(page->GetMode(), 0);
  EXPECT_TRUE(page->GetIncludeTable()->IsVisible());
  EXPECT_FALSE(page->GetCountBox()->IsVisible());
  EXPECT_TRUE(page->GetDistanceBox()->IsVisible());
  EXPECT_EQ(page->GetIncluded(), (std::vector<int>{0, 0})) << "every field starts out";
  // The two zeros stand for Name and Area. Toggling row 0 brings in Name alone, as field 0 with no
  // aggregate function.
  page->ToggleInclude(0);
  LayerDef transfer = wizard->inputs[1];
  page->SetAttDefs(&transfer);
  EXPECT_EQ(Definitions(transfer), (std::vector<std::pair<int, int>>{{0, AGGR_NONE}}));

  wizard->tree = {Vector(points), Channel(points)};
  wizard->Enter(5);
  ASSERT_EQ(page->GetMode(), 0);
  EXPECT_STREQ(static_cast<const char*>(page->GetIncludeTable()->GetCellValue(0, 0, wuxText)), "PixelValue");
  LayerDef pixel = wizard->inputs[1];
  page->SetAttDefs(&pixel);
  // A raster input has no field to name, so its single row stands for the pixel value with field
  // index -1. It is part of the result without having been toggled.
  EXPECT_EQ(Definitions(pixel), (std::vector<std::pair<int, int>>{{-1, AGGR_NONE}}));
}

}  // namespace

}  // namespace overlaypages_test

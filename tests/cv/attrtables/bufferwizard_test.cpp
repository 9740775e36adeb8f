#include "cv/attrtables/bufferwizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/panels/layerchooser.h"
#include "guitestsupport.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace bufferwizard_test {
namespace {

// A native file with one layer of the given type; each shape has the
// vertices of its row and the integer "SIZE".
std::string WriteLayer(const std::string& path, int type, const std::vector<std::vector<GDBVertex>>& shapes,
                       const std::vector<int>& sizes) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 16, 1, 1, "BAND");
  if (!fp) return "";
  GDBLayer_t* layer = GDBCreateLayer(fp, "Sites", "Sites", "");
  GDBSetLayerType(layer, type);
  GDBAddField(layer, "SIZE", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
  for (size_t i = 0; i < shapes.size(); ++i) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(shapes[i].size()), shapes[i].data());
    GDBSetValue(layer, id, 0, sizes[i]);
    GDBSetValueString(layer, id, 1, ("site " + std::to_string(i)).c_str());
  }
  GDBClose(fp);
  return path;
}

class BufferWizardTest : public projectfixture::ProjectFixture {
 protected:
  void TearDown() override {
    if (wizard) wizard->DestroyNow();
    ProjectFixture::TearDown();
  }
  BufferWizard* Open(const std::string& path) {
    EXPECT_GE(Files()->OpenFile(path.c_str(), "r"), 0);
    wizard = new BufferWizard(display.get(), "Buffer");
    wizard->ShowCurrentPanel();
    wizard->GetDataPage()->GetInput()->SetFileName(path.c_str());
    wizard->GetDataPage()->Refresh();
    return wizard;
  }
  BufferWizardDataAndSize* Data() const { return wizard->GetDataPage(); }
  static std::string Cell(YXTTable* table, int column, int row) {
    const char* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
    return text ? text : "";
  }
  void Type(int column, int row, const char* text) {
    YXTTable* table = Data()->GetTable(Data()->GetMode());
    table->SetCellValues(column, row, wuxText, text, wuxEnd);
    auto* change = new YXTCellChangeEvent(table);
    change->rect = XOMRect(column, row, 1, 1);
    table->SendEvent(change);
  }
  ProgramWidgets widgets;
  BufferWizard* wizard = nullptr;
};

const std::vector<std::vector<GDBVertex>> kThreePoints = {{{1, 1, 0}}, {{5, 5, 0}}, {{9, 9, 0}}};

// Attribute values 5, 10 and 20 make three lines sorted as texts, each
// starting at its value; levels take only whole numbers above 0.
TEST_F(BufferWizardTest, AttributeValuesMakeSortedLines) {
  Open(WriteLayer(dir.file("points.zyq"), GDB_LTYPE_POINTS, kThreePoints, {5, 10, 20}));
  EXPECT_EQ(Data()->GetShapeCount(0), 3);
  EXPECT_TRUE(Data()->IsPointsOnly());
  Data()->GetModes()->SetSelection(2, 1, 0);
  ASSERT_EQ(Data()->GetMode(), BufferWizardDataAndSize::kAttribute);
  TableData* model = Data()->GetModel(BufferWizardDataAndSize::kAttribute);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->title, "SIZE");
  YXTTable* table = Data()->GetTable(2);
  std::vector<std::string> titles, firsts;
  for (int r = 0; r < 3; ++r) titles.push_back(Cell(table, -1, r)), firsts.push_back(Cell(table, 0, r));
  EXPECT_EQ(titles, (std::vector<std::string>{"10", "20", "5"}));
  EXPECT_EQ(firsts, (std::vector<std::string>{"10", "20", "5"}));
  EXPECT_TRUE(wizard->GetNextButton()->IsSensitive());

  for (const char* bad : {"0", "abc", "-2"}) {
    Data()->GetLevelsField()->SetText(bad, 1);
    EXPECT_STREQ(Data()->GetLevelsField()->GetText(), "1") << bad;
  }
  Data()->GetLevelsField()->SetText("3", 1);
  EXPECT_EQ(Data()->GetLevels(), 3);
  EXPECT_EQ(table->GetPrintColumns(), 3);
  EXPECT_EQ(Cell(table, 2, -1), "Level3");
}

// The distances Next accepts, as the warnings number them.
TEST_F(BufferWizardTest, NextChecksTheLevels) {
  Open(WriteLayer(dir.file("points.zyq"), GDB_LTYPE_POINTS, kThreePoints, {5, 10, 20}));
  Data()->GetLevelsField()->SetText("3", 1);
  const struct {
    std::vector<std::string> line;
    int warning;
  } cases[] = {{{"10", "0", "0"}, 0},
               {{"10", "0", "20"}, 3},
               {{"10", "5", "0"}, 4},
               {{"0", "5", "0"}, 1},
               {{"10", "10", "0"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line[0] + "," + c.line[1] + "," + c.line[2]);
    for (int l = 0; l < 3; ++l) Type(l, 0, c.line[l].c_str());
    EXPECT_EQ(Data()->CheckDistances(), c.warning);
  }
  // A zero at level 2 beside a line that has one there.
  Data()->GetModes()->SetSelection(2, 1, 0);
  for (int r = 0; r < 3; ++r) Type(1, r, r == 0 ? "0" : "30");
  EXPECT_EQ(Data()->CheckDistances(), 2);
  // A negative number is refused and the cell keeps its value.
  Type(0, 1, "-4");
  EXPECT_EQ(Cell(Data()->GetTable(2), 0, 1), "20");
}

// Points only: the line and polygon boxes are grey and the vertex pictures
// show points; Combine greys Value and BufferDistance, which then pass 0;
// the left side shows the LEFT end pictures.
TEST_F(BufferWizardTest, TheOutputPageFollowsTheInputAndChoices) {
  Open(WriteLayer(dir.file("points.zyq"), GDB_LTYPE_POINTS, kThreePoints, {5, 10, 20}));
  Data()->GetModes()->SetSelection(2, 1, 0);
  wizard->Next();
  BufferWizardOutputOptions* page = wizard->GetOutputPage();
  ASSERT_EQ(wizard->GetCurrentPanel(), page);
  EXPECT_STREQ(wizard->GetWindow()->GetText(), "Buffer Wizard - Step 2 of 2 - Output Options");
  EXPECT_TRUE(page->FindArea("VertexOptionA")->IsSensitive());
  EXPECT_FALSE(page->FindArea("LineOptionsA")->IsSensitive());
  EXPECT_FALSE(page->FindArea("PolygonOptionA")->IsSensitive());
  EXPECT_EQ(page->GetPictureImage("VertexMiterPix"), "vertexp-miter.bmp");
  for (int box = 0; box < 4; ++box) page->GetBox(box)->SetPressed(1, 0);
  EXPECT_FALSE(page->GetBox(1)->IsSensitive());
  EXPECT_FALSE(page->GetBox(2)->IsSensitive());
  EXPECT_EQ(page->Chosen(1) + page->Chosen(2), 0);
  EXPECT_EQ(page->Chosen(0), 1);
  page->GetOutputAreas()->SetSelection(1, 1, 0);
  EXPECT_STREQ(page->GetBox(1)->GetText(), "SIZE Value");
  EXPECT_EQ(page->Chosen(1), 1);
  EXPECT_EQ(page->Chosen(2), 1);
  page->GetLineSides()->SetSelection(1, 1, 0);
  for (const char* pix : {"LineRoundPix", "LineButtonPix", "LineProjectedPix"})
    EXPECT_NE(page->GetPictureImage(pix).find("LEFT"), std::string::npos) << pix;
}

// Finish builds one zone per site and level into the new layer of the
// file named, and never touches the input.
TEST_F(BufferWizardTest, FinishWritesTheZones) {
  Open(WriteLayer(dir.file("points.zyq"), GDB_LTYPE_POINTS, kThreePoints, {5, 2, 3}));
  Data()->GetModes()->SetSelection(2, 1, 0);
  Data()->GetLevelsField()->SetText("2", 1);
  for (int r = 0; r < 3; ++r) Type(1, r, "8");
  LayerChooser* output = Data()->GetOutput();
  output->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  output->SetFileName(dir.file("zones.zyq").c_str());
  output->SetLayerText("Zones", 0);
  wizard->Next();
  wizard->GetOutputPage()->GetOutputAreas()->SetSelection(1, 1, 0);
  ASSERT_EQ(wizard->CanFinish(), 1);
  GDBLayer_t* zones = output->GetGDBLayer();
  ASSERT_NE(zones, nullptr);
  ASSERT_NE(zones, Data()->GetInput()->GetGDBLayer());
  wizard->Run();
  EXPECT_EQ(GDBGetNumShapes(zones), 6);
  EXPECT_EQ(GDBGetNumShapes(Data()->GetInput()->GetGDBLayer()), 3);
}

}  // namespace
}  // namespace bufferwizard_test

/*
 * Works the table definition dialog of a layer the way a user would, by menu choices, typed text
 * and button presses, and checks the dialog's records and then the layer itself. Edits gather in
 * the records, one for each row, and reach the layer's fields on a commit, through Apply, OK or a
 * direct Commit call. Questions and errors go to a replacement shower that logs their text in
 * gShown and takes its replies from gAnswers. The last tests work on real shapefiles and check the
 * outcome against ogrinfo.
 */
#include "cv/attrtables/tdselect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "attrtablefixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/fptable.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxttable.h"

namespace tdselect_test {
namespace {

// The texts of the message dialogs shown and the button (from 1) each is
// answered with.
std::vector<std::string> gShown;
std::vector<int> gAnswers;
// Joins the message's lines with line breaks and logs them as one string. Replies are used up in
// order; with none left it returns 1, the Yes of the questions here, so a test queues an answer
// only when it wants to choose the button.
int Answer(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (int i = 0; lines && lines[i]; ++i) text += (i ? "\n" : "") + std::string(lines[i]);
  gShown.push_back(text);
  if (gAnswers.empty()) return 1;
  const int answer = gAnswers.front();
  gAnswers.erase(gAnswers.begin());
  return answer;
}

class TDSelectTest : public attrtabletest::AttrTableTest<YXTGDBTableSS> {
 protected:
  void SetUp() override {
    AttrTableTest::SetUp();
    gShown.clear();
    gAnswers.clear();
    former = WUXSetDialogShower(Answer);
    layer->SetWritable(1);
    // Three records over the fixture's fields, which the tests address by position: row 0 the
    // name, row 1 the integer Count, row 2 the double Area.
    for (int i = 0; i < 3; ++i) AddShape("n", i, 0.5 * i);
    MakeTable();
  }
  void TearDown() override {
    // An open dialog is deleted while the fixture's layer and table are still there, and the
    // events this leaves are run before the shower and the fixture go.
    if (TDSelect* open = TDSelect::FindForLayer(gdb)) delete open;
    Drain();
    WUXSetDialogShower(former);
    AttrTableTest::TearDown();
  }
  void Drain() {
    // Runs queued events until Dispatch returns 0. The limit of 100 ends the loop even if handling
    // one event keeps queuing another.
    for (int i = 0; i < 100 && dispatcher.Dispatch(EvLow); ++i) {
    }
  }
  // The dialog as a user opens it: the field menu of a column heading.
  TDSelect* Open(int column = 1) {
    // Row -1 is the heading. Column 1 is the first field, so Open(2) ends with row 1 of the dialog
    // selected.
    table->SetClickedCell(column, -1);
    Select(table->GetFieldMenu()->FindElement("SFPTableDefinition"));
    Drain();
    return TDSelect::FindForLayer(gdb);
  }
  static void Select(WUXElement* element) {
    ASSERT_NE(element, nullptr);
    auto* e = new WUXSelectEvent;
    e->button = 1;
    element->SendEvent(e);
  }
  static void Choose(TDSelect* d, const char* menu, const char* text) {
    auto* m = dynamic_cast<WUXOptionMenu*>(d->FindElement(menu));
    ASSERT_NE(m, nullptr) << menu;
    ASSERT_GE(m->GetOptionItemIndex(text), 0) << menu << " " << text;
    // The 1 makes the dialog act on the choice; Type passes 0 and sends the change event itself.
    m->SetText(text, 1);
  }
  static void Type(TDSelect* d, const char* field, const char* text) {
    WUXElement* e = d->FindElement(field);
    ASSERT_NE(e, nullptr) << field;
    e->SetText(text, 0);
    e->SendEvent(new WUXValueChangedEvent);
  }
  static std::string Shown(TDSelect* d, const char* name) {
    WUXElement* e = d->FindElement(name);
    return e && e->GetText() ? e->GetText() : "";
  }
  // Puts the name in the cell first and then calls NameChanged, which gets only the position,
  // checks the name found there and may put the former one back.
  static void TypeName(TDSelect* d, int row, const char* name) {
    d->GetTable()->SetCellValues(0, row, wuxText, name, wuxEnd);
    d->NameChanged(0, row);
  }
  WUXDialogShower former = nullptr;
};

}  // namespace

TEST_F(TDSelectTest, TheFieldMenuOpensOneDialogPerLayerWithTheLayersFields) {
  TDSelect* d = Open(2);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->GetWindow(), nullptr);
  EXPECT_TRUE(d->GetWindow()->IsShowing());
  EXPECT_NE(std::string(d->GetWindow()->GetText()).find("Table Definition - "), std::string::npos);
  ASSERT_EQ(d->GetRecords().size(), 3u);
  EXPECT_EQ(d->GetRecords()[1].name, "Count");
  EXPECT_EQ(d->GetCurrentRow(), 1) << "the clicked column's field is selected";
  EXPECT_EQ(Shown(d, "TDDataTypeOM"), "Integer");
  EXPECT_EQ(d->GetVisibleRowCapacity(), 5) << "3 fields still show 5 rows";
  WUXWindow* first = d->GetWindow();
  EXPECT_EQ(Open(1), d) << "a second request raises the open one";
  EXPECT_EQ(d->GetWindow(), first);
}

TEST_F(TDSelectTest, TheDialogClosesWithItsLayer) {
  TDSelect* d = Open();
  ASSERT_NE(d, nullptr);
  // The table lets go of the layer before it is destroyed, and layer is cleared so that nothing
  // later uses it. After that gdb serves only to look the dialog up.
  table->SetLayer(nullptr, 1);
  layer->DestroyNow();
  layer = nullptr;
  Drain();
  EXPECT_EQ(TDSelect::FindForLayer(gdb), nullptr);
}

TEST_F(TDSelectTest, ManyFieldsShowTwelveRowsAndScroll) {
  for (int i = 0; i < 27; ++i) GDBAddField(gdb, ("F" + std::to_string(i)).c_str(), GDB_FIELD_INTEGER, nullptr);
  TDSelect* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetVisibleRowCapacity(), 12);
  EXPECT_EQ(d->GetTable()->GetNumRowsShowing(), 12);
  EXPECT_TRUE(d->GetTable()->GetVerticalScrollBar() && d->GetTable()->GetVerticalScrollBar()->IsVisible());
  EXPECT_EQ(d->GetTable()->GetRows(), 30);
}

// New rows past the five shown bring the scroll bar with their name still
// being typed; the window, once shown, is not made smaller than it came.
TEST_F(TDSelectTest, ANewRowThatScrollsIsEditedAndTheWindowKeepsItsFirstSize) {
  TDSelect* d = Open();
  ASSERT_NE(d, nullptr);
  Drain();
  YXTTable* t = d->GetTable();
  WUXScrollBar* bar = t->GetVerticalScrollBar();
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < 2; ++i) Select(d->FindElement("TDAddB"));
  Drain();
  EXPECT_FALSE(bar->IsVisible()) << "five rows fit";
  EXPECT_TRUE(t->IsEditing());
  Select(d->FindElement("TDAddB"));
  Drain();
  ASSERT_TRUE(bar->IsVisible()) << "the sixth row does not fit";
  EXPECT_TRUE(t->IsEditing()) << "the new row's name is being typed";

  WUXWindow* w = d->GetWindow();
  ASSERT_TRUE(w->IsRealized());
  const int width = w->GetXSize(), height = w->GetYSize();
  w->Resize(width / 2, height / 2);
  Drain();
  EXPECT_EQ(w->GetXSize(), width);
  EXPECT_EQ(w->GetYSize(), height);
  w->Resize(width + 60, height + 40);
  Drain();
  EXPECT_EQ(w->GetXSize(), width + 60) << "larger is the user's to choose";
  EXPECT_EQ(w->GetYSize(), height + 40);
}

TEST_F(TDSelectTest, NewFieldNamesAndTheNameChecks) {
  GDBSetFieldName(gdb, attrtabletest::kName, "Field3");
  GDBSetFieldName(gdb, attrtabletest::kCount, "Field10");
  TDSelect* d = Open();
  ASSERT_NE(d, nullptr);
  Select(d->FindElement("TDAddB"));
  ASSERT_EQ(d->GetRecords().size(), 4u);
  // The number is one above the highest in use, compared as a number, so Field10 outranks Field3.
  // Where no name has this form, as in the commit test, three fields lead to Field4.
  EXPECT_EQ(d->GetRecords()[3].name, "Field11");
  EXPECT_TRUE(d->GetRecords()[3].isNew);
  EXPECT_EQ(Shown(d, "TDDataTypeOM"), "Text");

  const std::string ok(64, 'a'), tooLong(65, 'a');
  EXPECT_TRUE(d->ValidateFieldName(ok.c_str()));
  EXPECT_TRUE(gShown.empty());
  EXPECT_FALSE(d->ValidateFieldName(tooLong.c_str()));
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "You have to provide a field name that is between 1 and 64 characters long.");
  EXPECT_FALSE(d->ValidateFieldName("a b"));
  EXPECT_FALSE(d->ValidateFieldName("ArcIDList"));

  gShown.clear();
  gAnswers = {2};
  // Area2 raises no question, as the single entry in gShown proves. Perimeter does, and the queued
  // 2 (No) brings back Area2, the last accepted name, in both record and cell.
  TypeName(d, 3, "Area2");
  TypeName(d, 3, "Perimeter");
  ASSERT_EQ(gShown.size(), 1u) << "the geometry question";
  EXPECT_NE(gShown[0].find("Would you like to Update System Fields,"), std::string::npos) << gShown[0];
  EXPECT_EQ(d->GetRecords()[3].name, "Area2") << "No restores the name";
  EXPECT_EQ(static_cast<const char*>(d->GetTable()->GetCellValue(0, 3, wuxText)), std::string("Area2"));

  gShown.clear();
  // Names are compared without regard to case: field10 clashes with Field10 in row 1, and the
  // message quotes what was typed.
  TypeName(d, 3, "field10");
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], "You already have a field named 'field10'.");
}

TEST_F(TDSelectTest, MixedTypesAndRemovingTheLastRow) {
  TDSelect* d = Open(2);
  ASSERT_NE(d, nullptr);
  YXTTable* t = d->GetTable();
  // Column -1 is the row heading: two rows from row 1 on, so Count and Area are selected together.
  t->SetHighlight(-1, 1, 1, 2, 0, 1);
  d->ShowRecordProperties(1, 1);
  EXPECT_EQ(Shown(d, "TDDataTypeOM"), "(Mixed)") << "an integer and a double";
  EXPECT_FALSE(d->FindElement("TDDecimalPlaceTF")->IsSensitive());

  Select(d->FindElement("TDAddB"));
  ASSERT_EQ(d->GetRecords().size(), 4u);
  Select(d->FindElement("TDRemoveB"));
  // A removed record stays in the list with a mark and its row is only hidden, so row numbers and
  // record indexes keep matching.
  EXPECT_TRUE(d->GetRecords()[3].deleted);
  EXPECT_FALSE(t->IsRowVisible(3));
  EXPECT_EQ(d->GetCurrentRow(), 2) << "the nearest visible row above";
}

TEST_F(TDSelectTest, ConversionsAndTheirAngularUnits) {
  TDSelect* d = Open(3);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetCurrentRow(), 2);
  // 180 / pi is 57.29577..., kept in the record as text with six significant digits. The
  // conversion also switches the angular unit to Degrees, and (None) takes it back to Radians.
  Choose(d, "TDConversionOM", "rad to deg");
  EXPECT_EQ(Shown(d, "TDConversionFactorTF"), "57.2958");
  EXPECT_EQ(Shown(d, "TDAngularOM"), "Degrees");
  EXPECT_EQ(*d->GetRecords()[2].factor, "57.2958");
  Choose(d, "TDConversionOM", "(None)");
  EXPECT_EQ(Shown(d, "TDAngularOM"), "Radians");
  EXPECT_FALSE(d->GetRecords()[2].conversion.has_value());

  Choose(d, "TDConversionOM", "(Custom)");
  EXPECT_TRUE(d->FindElement("TDConversionFactorTF")->IsSensitive());
  // A custom factor of 0 counts as no conversion, so the menu falls back to (None) and the factor
  // field is locked again.
  Type(d, "TDConversionFactorTF", "0");
  EXPECT_EQ(Shown(d, "TDConversionOM"), "(None)");
  EXPECT_FALSE(d->FindElement("TDConversionFactorTF")->IsSensitive());

  // The factors of the table, as the layer keeps them.
  struct Case {
    int entry;
    const char* text;
  } cases[] = {{3, "0.0174533"}, {6, "0.000621371"}, {8, "0.9144"}, {15, "3.86102e-07"}};
  for (const Case& c : cases) {
    char text[32];
    snprintf(text, sizeof text, "%.6g", TDSelect::ConversionFactor(c.entry));
    EXPECT_STREQ(text, c.text) << c.entry;
  }
  EXPECT_DOUBLE_EQ(TDSelect::ConversionFactor(8), 0.9144000000000001);
}

TEST_F(TDSelectTest, ChecksOfARowBeforeItIsStored) {
  TDSelect* d = Open(3);
  ASSERT_NE(d, nullptr);
  struct Case {
    std::string description;
    const char* defaultValue;
    const char* message;  // null: accepted
  } cases[] = {
      {std::string(256, 'd'), "1.5", nullptr},
      {std::string(257, 'd'), "1.5",
       "Missing or invalid input (Field description is too long.). Please check all the parameters."},
      {"x", "1.5e", "Missing or invalid input (Too many digits in default value.). Please check all the parameters."},
  };
  for (const Case& c : cases) {
    gShown.clear();
    // Neither the cell nor the default value is followed by a change event, so ValidateRow has to
    // pick both up itself. A description may have 256 characters, and the incomplete number 1.5e
    // is refused with the message about digits.
    d->GetTable()->SetCellValues(1, 2, wuxText, c.description.c_str(), wuxEnd);
    d->FindElement("TDDefaultValueOM")->SetText(c.defaultValue, 0);
    EXPECT_EQ(d->ValidateRow(2, 1), c.message == nullptr) << c.defaultValue;
    if (c.message) {
      ASSERT_EQ(gShown.size(), 1u);
      EXPECT_EQ(gShown[0], c.message);
    } else {
      EXPECT_TRUE(gShown.empty());
    }
  }
}

TEST_F(TDSelectTest, CommittingNewAndChangedFieldsWritesThemIntoTheLayer) {
  TDSelect* d = Open(3);
  ASSERT_NE(d, nullptr);
  // Open(3) selected row 2, so -9 becomes the no-data value of the existing Area field. The commit
  // writes this change along with the new fields, but the question counts only the 2 added.
  Type(d, "TDNoDataValueTF", "-9");
  Select(d->FindElement("TDAddB"));
  Choose(d, "TDDataTypeOM", "Double");
  // An emptied no-data value falls back to the lowest value of the type, here that of a double.
  Type(d, "TDNoDataValueTF", "");
  EXPECT_EQ(*d->GetRecords()[3].noData, "-1.7976931348623158e+308");
  Select(d->FindElement("TDAddB"));
  Choose(d, "TDDataTypeOM", "Float");
  // The default is typed as NoData before the no-data value is given; it still ends as -5, so the
  // record's default follows the value typed later.
  Type(d, "TDDefaultValueOM", "NoData");
  Type(d, "TDNoDataValueTF", "-5");
  ASSERT_EQ(d->GetRecords().size(), 5u);
  EXPECT_EQ(*d->GetRecords()[4].defaultValue, "-5") << "NoData as the default stores the no-data value";

  gShown.clear();
  Select(d->FindElement("TDApply"));
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0],
            "Are you sure you want to add 2 field(s)? (Adding a field causes the layer to be saved immediately.)");
  ASSERT_EQ(GDBGetNumFields(gdb), 5);
  EXPECT_STREQ(GDBGetFieldName(gdb, 3), "Field4");
  EXPECT_EQ(GDBGetFieldType(gdb, 3), GDB_FIELD_DOUBLE);
  EXPECT_EQ(GDBGetFieldType(gdb, 4), GDB_FIELD_FLOAT);
  EXPECT_DOUBLE_EQ(atof(GDBGetFieldNoDataValue(gdb, 2)), -9.0);
  ASSERT_NE(GDBGetFieldDefault(gdb, 4), nullptr);
  EXPECT_FLOAT_EQ(GDBGetFieldDefault(gdb, 4)->f, -5.0f);

  // Two more added and an old one deleted: only the delete question.
  Select(d->FindElement("TDAddB"));
  Select(d->FindElement("TDAddB"));
  // Highlights row 0, so RemoveRows takes the old name field and not the row just added.
  d->GetTable()->SetHighlight(-1, 0, 1, 1, 0, 1);
  d->RemoveRows();
  gShown.clear();
  // The delete question comes before anything is written, so No makes Commit return false with the
  // 5 fields in place and the two new ones not added.
  gAnswers = {2};
  EXPECT_FALSE(d->Commit()) << "No writes nothing";
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0],
            "Are you sure you want to delete 1 field(s)? (Deleting a field causes the layer to be saved immediately.)");
  EXPECT_EQ(GDBGetNumFields(gdb), 5);
}

TEST_F(TDSelectTest, GeometryFieldsOfAPolygonLayer) {
  TDSelect* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetLayerKind(), 2);
  WUXElement* create = d->FindElement("TDGeomCreateB");
  ASSERT_TRUE(create->IsSensitive());
  Select(create);
  ASSERT_EQ(d->GetRecords().size(), 5u);
  const TDSelect::Record& area = d->GetRecords()[3];
  const TDSelect::Record& perimeter = d->GetRecords()[4];
  EXPECT_EQ(area.name, "Area1") << "a plain field Area exists";
  EXPECT_EQ(*area.geometry, "Area");
  EXPECT_EQ(*area.conversion, "Square Kilometers");
  EXPECT_EQ(perimeter.name, "Perimeter");
  EXPECT_EQ(*perimeter.conversion, "Meters");
  for (const TDSelect::Record* r : {&area, &perimeter}) {
    EXPECT_EQ(r->type, GDB_FIELD_DOUBLE);
    EXPECT_TRUE(r->readOnly);
    EXPECT_EQ(*r->defaultValue, "0.0");
  }
  EXPECT_FALSE(create->IsSensitive());

  // Unticking the new area field's System box makes it a plain double.
  d->ToggleGeometryField(3);
  EXPECT_FALSE(d->GetRecords()[3].geometry.has_value());
  EXPECT_FALSE(d->GetRecords()[3].conversion.has_value());
  EXPECT_FALSE(d->GetRecords()[3].readOnly);

  gAnswers = {1};
  ASSERT_TRUE(d->Commit());
  const int perimeterField = GDBGetFieldIndex(gdb, "Perimeter");
  // Only the field still marked as geometry is registered with the layer: Area1 was made plain
  // before the commit, so the area index stays -1.
  EXPECT_EQ(GDBGetPerimeterFieldIndex(gdb), perimeterField);
  EXPECT_STREQ(GDBGetFieldConversionName(gdb, perimeterField), "Meters");
  EXPECT_EQ(GDBGetAreaFieldIndex(gdb), -1);
}

TEST_F(TDSelectTest, PointLayersHaveNoGeometryFieldsAndArcsOnlyOneLength) {
  GDBSetLayerType(gdb, 5);
  TDSelect* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->FindElement("TDGeomCreateB")->IsSensitive());
  EXPECT_FALSE(d->FindElement("TDGeomFieldTypeOM")->IsSensitive());
  EXPECT_TRUE(TDSelect::GeometryKindsForLayer(5).empty());
  // Open would raise the dialog already there, so it is deleted for a new one to take up the next
  // layer type.
  delete d;

  GDBSetLayerType(gdb, 6);
  GDBAddField(gdb, "Len", GDB_FIELD_DOUBLE, nullptr);
  GDBSetLengthField(gdb, "Len");
  d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->FindElement("TDGeomCreateB")->IsSensitive()) << "the length field exists";
  gShown.clear();
  // Row 2 is the plain Area field. Len already holds the one length an arc layer may have, so a
  // second is refused with a message and the record stays without a geometry kind.
  d->ToggleGeometryField(2);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("Too many System fields are selected."), std::string::npos);
  EXPECT_FALSE(d->GetRecords()[2].geometry.has_value());
}

// A driver that refuses one field name: the others are committed, the
// refusal is reported, and OK still closes the dialog.
GDBInfo_s gRefusing;
int (*gAddField)(GDBLayer_t*, const char*, int, const GDBField*) = nullptr;
int RefuseOne(GDBLayer_t* layer, const char* name, int type, const GDBField* value) {
  return std::string(name) == "Refused" ? 0 : gAddField(layer, name, type, value);
}

TEST_F(TDSelectTest, AFieldTheDriverRefusesIsReportedAndTheOthersAreCommitted) {
  gRefusing = *gdb->psInfo;
  gAddField = gRefusing.AddField;
  // Only a copy of the driver's function table is altered, and only this layer is pointed at it,
  // so the driver's own table stays as it is.
  gRefusing.AddField = RefuseOne;
  GDBInfo_s* own = gdb->psInfo;
  gdb->psInfo = &gRefusing;
  TDSelect* d = Open(1);
  ASSERT_NE(d, nullptr);
  Select(d->FindElement("TDAddB"));
  TypeName(d, 3, "Refused");
  Select(d->FindElement("TDAddB"));
  TypeName(d, 4, "Kept");
  gShown.clear();
  Select(d->FindElement("TDOk"));
  Drain();
  // Put back before the checks below, since a failing ASSERT leaves the test at once.
  gdb->psInfo = own;
  // Two messages: the question whether to add the fields, then the report. Kept lands at index 3,
  // right behind the old fields, as the refused one leaves no gap.
  ASSERT_EQ(gShown.size(), 2u);
  EXPECT_EQ(gShown[1], "Unable to add 1 field(s)");
  EXPECT_EQ(GDBGetFieldIndex(gdb, "Refused"), -1);
  EXPECT_EQ(GDBGetFieldIndex(gdb, "Kept"), 3);
  EXPECT_EQ(TDSelect::FindForLayer(gdb), nullptr);
}

// Fields added to a shapefile through the dialog, as another reader lists
// them once the file is closed.
TEST_F(TDSelectTest, FieldsCommittedToAShapefileReadBackWithAnotherReader) {
  SHPRegister();
  const std::string path = home.file("defined.shp");
  FILE* created = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POINT");
  ASSERT_NE(created, nullptr);
  GDBLayer_t* written = GDBCreateLayer(created, "L", "D", "");
  ASSERT_NE(written, nullptr);
  GDBAddField(written, "NAME", GDB_FIELD_STRING, nullptr);
  const int segment = written->nSegment;
  const int id = GDBCreateShape(written, -1);
  const GDBVertex point{3, 4, 0};
  GDBSetVertices(written, id, 1, &point);
  GDBClose(created);

  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  // The table is detached while layer->gdb changes from one file's layer to the other's, and
  // attached again once the new pointer is in place.
  table->SetLayer(nullptr, 1);
  gdb = layer->gdb = GDBGetLayer(fp, segment);
  ASSERT_NE(gdb, nullptr);
  table->SetLayer(layer, 1);
  TDSelect* d = Open(1);
  ASSERT_NE(d, nullptr);
  // Sizes typed as a user does, while the spreadsheet shows the layer and
  // reads its records when told of each new field.
  Select(d->FindElement("TDAddB"));
  TypeName(d, 1, "LABEL");
  EXPECT_TRUE(d->FindElement("TDFieldSizeTF")->IsSensitive()) << "a new text field's size";
  Type(d, "TDFieldSizeTF", "40");
  Select(d->FindElement("TDAddB"));
  Choose(d, "TDDataTypeOM", "Double");
  TypeName(d, 2, "VALUE");
  Type(d, "TDDecimalPlaceTF", "5");
  Select(d->FindElement("TDAddB"));
  TypeName(d, 3, "NOTE");
  Select(d->FindElement("TDOk"));
  Drain();
  EXPECT_EQ(TDSelect::FindForLayer(gdb), nullptr) << "OK closes the dialog";
  ASSERT_EQ(GDBGetNumFields(gdb), 4);
  // Table, layer and fixture drop their pointers before GDBClose ends the life of the layer, and
  // closing comes before ogrinfo so that it reads the finished file.
  table->SetLayer(nullptr, 1);
  layer->gdb = nullptr;
  gdb = nullptr;
  GDBClose(fp);
  const std::string listed = CommandOutput("ogrinfo -so -al " + ShellWord(path));
  EXPECT_NE(listed.find("NAME: String"), std::string::npos) << listed;
  EXPECT_NE(listed.find("LABEL: String (40.0)"), std::string::npos) << listed;
  const size_t real = listed.find("VALUE: Real (");
  ASSERT_NE(real, std::string::npos) << listed;
  // Takes the closing parenthesis and the two characters before it: from "Real (12.5)" that is
  // ".5)". The width is left out and only the decimals are compared.
  EXPECT_EQ(listed.substr(listed.find(')', real) - 2, 3), ".5)") << "the decimals typed\n" << listed;
  EXPECT_NE(listed.find("NOTE: String (24.0)"), std::string::npos) << "an untouched size keeps the default\n" << listed;
}

// The area and perimeter fields that Create adds, filled on commit, against
// SpatiaLite's planar measures of the same shapes (ogrinfo). On projected
// tracts (metres) the square kilometres and metres are the planar values
// within 1e-9; on the counties of North Carolina (degrees) one factor
// turns the planar measures into the fields' units for all counties.
TEST_F(TDSelectTest, CreatedGeometryFieldsHoldTheShapesMeasures) {
  struct Case {
    const char* folder;
    const char* name;
    double areaFactor, perimeterFactor;  // 0: one factor for all, any value
    double tolerance;
  } cases[] = {{ZYQ_SF_DIR "/../spdata", "NY8_utm18", 1e-6, 1.0, 1e-9}, {ZYQ_SF_DIR, "nc", 0, 0, 1e-6}};
  SHPRegister();
  for (const Case& c : cases) {
    const std::string source = std::string(c.folder) + "/" + c.name + ".shp";
    if (!std::ifstream(source).good()) {
      ADD_FAILURE() << "no " << source << " (tools/install-deps.sh test fetches it)";
      continue;
    }
    // The dialog adds fields to the file, so it works on a copy and the source stays as it came.
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
      std::ifstream in(std::string(c.folder) + "/" + c.name + ext, std::ios::binary);
      std::ofstream out(home.file(std::string(c.name) + ext), std::ios::binary);
      out << in.rdbuf();
    }
    const std::string path = home.file(std::string(c.name) + ".shp");
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    table->SetLayer(nullptr, 1);
    gdb = layer->gdb = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
    ASSERT_NE(gdb, nullptr);
    table->SetLayer(layer, 1);
    TDSelect* d = Open(1);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->FindElement("TDGeomCreateB")->IsSensitive()) << c.name << " layer kind " << d->GetLayerKind();
    Select(d->FindElement("TDGeomCreateB"));
    Select(d->FindElement("TDOk"));
    Drain();
    const int area = GDBGetAreaFieldIndex(gdb), perimeter = GDBGetPerimeterFieldIndex(gdb);
    ASSERT_GE(area, 0);
    ASSERT_GE(perimeter, 0);
    std::vector<double> ours[2];
    // -1 both starts the walk and ends it. Values are gathered in the order of the shapes, because
    // they are paired by position with the rows ogrinfo prints.
    for (int id = GDBGetNext(gdb, -1); id != -1; id = GDBGetNext(gdb, id)) {
      ours[0].push_back(GDBGetValue(gdb, id, area));
      ours[1].push_back(GDBGetValue(gdb, id, perimeter));
    }
    table->SetLayer(nullptr, 1);
    layer->gdb = nullptr;
    gdb = nullptr;
    GDBClose(fp);
    // Measures the source, not the copy. The length of the boundary counts the rings of holes as
    // well as the outer ones.
    const std::string listed =
        CommandOutput(std::string("ogrinfo -q -ro -dialect SQLite -sql 'SELECT ST_Area(geometry) AS a, "
                                  "ST_Length(ST_Boundary(geometry)) AS p FROM ") +
                      c.name + "' " + ShellWord(source));
    std::vector<double> theirs[2];
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
      double v = 0;
      // sscanf returns 1 only if the number was read, so a line feeds the area list, the perimeter
      // list or neither.
      if (std::sscanf(line.c_str(), " a (Real) = %lf", &v) == 1) theirs[0].push_back(v);
      if (std::sscanf(line.c_str(), " p (Real) = %lf", &v) == 1) theirs[1].push_back(v);
    }
    for (int k = 0; k < 2; ++k) {
      ASSERT_FALSE(ours[k].empty());
      ASSERT_EQ(theirs[k].size(), ours[k].size()) << listed.substr(0, 400);
      const double given = k ? c.perimeterFactor : c.areaFactor;
      // With no factor given, the ratio of the first shape sets it and the others have to agree.
      const double factor = given ? given : ours[k][0] / theirs[k][0];
      // Counts the shapes whose ratio strays by more than the tolerance, taken relative to the
      // factor: for an area factor of 1e-6 and a tolerance of 1e-9 that is a difference of 1e-15.
      int off = 0;
      for (size_t i = 0; i < ours[k].size(); ++i)
        off += std::fabs(ours[k][i] / theirs[k][i] - factor) > c.tolerance * factor;
      EXPECT_EQ(off, 0) << c.name << (k ? " perimeter" : " area") << ": first " << ours[k][0] << " against "
                        << theirs[k][0] << " (factor " << factor << ")";
    }
  }
}

}  // namespace tdselect_test

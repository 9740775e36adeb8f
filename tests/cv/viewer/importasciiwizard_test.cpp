// The ASCII table and point import wizard in the started program, opened
// by its command: the refusals of each page, the delimiters and widths a
// person sets, the coordinate choices, and imports read back from outside.
#include "cv/attrtables/importasciiwizard.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/tempnames.h"
#include "base/proj/projinfo.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/panels/layerchooser.h"
#include "gearkit/geoedit.h"
#include "gearkit/yxtgeoedit.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace importasciiwizard_test {
namespace {

std::vector<std::string> gShown;
int gAnswer = 1;
int RecordDialog(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (int i = 0; lines && lines[i]; ++i) text += (i ? "\n" : "") + std::string(lines[i]);
  gShown.push_back(text);
  return gAnswer;
}

std::string Shown() {
  std::string all;
  for (const std::string& text : gShown) all += text + "\n";
  gShown.clear();
  return all;
}

void Press(const WUXParent* parent, const char* button) {
  WUXElement* b = parent->FindElement(button);
  ASSERT_NE(b, nullptr) << button;
  b->SendEvent(new WUXSelectEvent(b));
  programstart::Settle();
}
void Press(Wizard* wizard, const char* button) { Press(wizard->GetWindow(), button); }

void Type(WUXElement* field, const std::string& text) {
  field->SetText(text.c_str(), 1);
  programstart::Settle();
}

// Starts the program and opens the wizard through its command.
ImportAsciiTPWizard* OpenWizard(const TempDir& dir, bool start = true) {
  if (start && !programstart::StartOnNewImage(dir, 16, 12, 1)) return nullptr;
  WUXSetDialogShower(RecordDialog);
  TYRNAction* action = FindAction("ImportAsciiTablePoint");
  if (!action || !action->IsSensitiveFor(nullptr)) return nullptr;
  FreeValueNode(action->Invoke(nullptr, 0, nullptr));
  programstart::Settle();
  return ImportAsciiTPWizard::Current();
}

void ChooseOutput(ImportAsciiTPWizard* wizard, const std::string& path, const char* layer) {
  LayerChooser* output = wizard->GetFilePage()->GetOutput();
  output->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  output->SetFileName(path.c_str());
  output->SetLayerText(layer, 0);
  programstart::Settle();
}

// The import's description files left in the temporary directory.
int SchemaFiles() {
  const char* where = IMPGetTempDir();
  DIR* directory = where ? opendir(where) : nullptr;
  int count = 0;
  for (dirent* entry = directory ? readdir(directory) : nullptr; entry; entry = readdir(directory)) {
    const std::string name = entry->d_name;
    count += name.rfind("impasc", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".gav";
  }
  if (directory) closedir(directory);
  return count;
}

// A click of mouse button 1 in the middle of the table's cell.
void Click(YXTTable* table, int column, int row) {
  XOMRect cell;
  ASSERT_TRUE(table->GetCellRect(column, row, &cell)) << column << "," << row;
  auto* press = new WUXButtonPressEvent(table->GetPixmap());
  press->x = cell.x + cell.width / 2;
  press->y = cell.y + cell.height / 2;
  press->button = 1;
  table->GetPixmap()->SendEvent(press);
  programstart::Settle();
}

// Whether the picture of an import check shows the tick (black where the
// tick's stroke crosses the box, white there in an empty box); -1 without
// a picture.
int Ticked(void* picture) {
  auto* image = static_cast<WUXImage*>(picture);
  if (!image || !image->GetRedData() || image->GetXSize() < 13) return -1;
  return image->GetRedData()[8 * image->GetXSize() + 5] == 0 ? 1 : 0;
}

// The type list's item chosen for the row whose arrow was clicked.
void ChooseType(ImportAsciiLayerInfo* page, int row, int item) {
  Click(page->GetTable(), 4, row);
  ASSERT_NE(page->GetTypeList().list, nullptr);
  page->GetTypeList().list->SetSelection(item, 1, 0);
  programstart::Settle();
}

std::string Title(Wizard* wizard) {
  const char* text = wizard->GetWindow()->GetText();
  return text ? text : "";
}

// Each feature of the data set as ogrinfo lists it: its point and the
// values of the named fields, in feature order.
std::vector<std::string> OgrFeatures(const std::string& path, const std::vector<std::string>& fields) {
  const std::string command = "ogrinfo -q -al '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> features;
  if (!pipe) return features;
  char buffer[4096];
  std::string current;
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("OGRFeature", 0) == 0) {
      if (!current.empty()) features.push_back(current);
      current = "#";
      continue;
    }
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string body = line.substr(first);
    if (body.rfind("POINT", 0) == 0) current += " " + body;
    for (const std::string& field : fields) {
      const std::string head = body.substr(0, body.find(' '));
      if (strcasecmp(head.c_str(), field.c_str()) == 0 && body.find(" = ") != std::string::npos)
        current += " " + field + "=" + body.substr(body.find(" = ") + 3);
    }
  }
  if (!current.empty()) features.push_back(current);
  pclose(pipe);
  return features;
}

TEST(ImportAsciiWizardProgram, ThePagesRefuseWhatCannotBeImported) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string empty = dir.file("empty.txt");
    WriteFile(empty, "");
    const std::string text = dir.file("table.txt");
    WriteFile(text, "name;x;y;h\nA;1;2;3\n\nB;4;5;6\nC;7;8;9\nD;1;1;1\n");
    ImportAsciiTPWizard* wizard = OpenWizard(dir);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(Title(wizard), "Import ASCII Table/Points Wizard - Step 1 of 3");
    ImportAsciiFileInOut* page1 = wizard->GetFilePage();
    EXPECT_FALSE(wizard->GetNextButton()->IsSensitive()) << "no input file yet";

    // An empty file is no error: the preview stays empty.
    Type(page1->GetInputField(), empty);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(page1->GetRawTable()->GetRows(), 0);

    Type(page1->GetInputField(), text);
    EXPECT_EQ(page1->GetRawTable()->GetRows(), 6);
    EXPECT_STREQ(static_cast<const char*>(page1->GetRawTable()->GetCellValue(0, 3, wuxText)), "B;4;5;6");
    EXPECT_TRUE(wizard->GetNextButton()->IsSensitive());
    ImportTxtTPParser* parser = wizard->GetParser();
    EXPECT_EQ(parser->GetTotalLineCount(), 5);
    // The header row must lie below the number of non-empty lines.
    Type(page1->GetHeaderRowField(), "5");
    EXPECT_NE(Shown().find("of lines which is 5."), std::string::npos);
    EXPECT_EQ(parser->GetHeaderRow(), 0);
    Type(page1->GetHeaderRowField(), "4");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(parser->GetHeaderRow(), 4);
    page1->GetImportOption()->SetSelection(1, 1, 0);
    programstart::Settle();
    EXPECT_TRUE(page1->GetRangeField()->IsSensitive());
    Type(page1->GetRangeField(), "3-5");
    EXPECT_NE(Shown().find("The header row can not be in record range"), std::string::npos);
    EXPECT_EQ(parser->GetRanges(), nullptr);
    Type(page1->GetRangeField(), "5-9");
    EXPECT_EQ(Shown(), "");
    EXPECT_STREQ(parser->GetRanges(), "5-9");
    Type(page1->GetRangeField(), "5-6-7");
    EXPECT_NE(Shown().find("Invalid range must be"), std::string::npos);
    // A second file drops the ranges and goes back to all records.
    const std::string second = dir.file("second.txt");
    WriteFile(second, "name;x;y;h\nA;1;2;3\n\nB;4;5;6\nC;7;8;9\nD;1;1;1\n");
    Type(page1->GetInputField(), second);
    EXPECT_EQ(parser->GetRanges(), nullptr);
    EXPECT_EQ(page1->GetImportOption()->GetSelection(), 0);
    Type(page1->GetHeaderRowField(), "1");

    // Without an output file and layer Next stays on page 1.
    page1->GetOutput()->GetOutputTypeMenu()->SetSelection(1, 1, 0);
    programstart::Settle();
    Press(wizard, "NextB");
    EXPECT_NE(Shown().find("Please specify proper output file and layer."), std::string::npos);
    EXPECT_EQ(wizard->GetIndex(), 0);
    ChooseOutput(wizard, dir.file("out.zyq"), "Points");
    Press(wizard, "NextB");
    ASSERT_EQ(wizard->GetIndex(), 1) << Shown();
    EXPECT_EQ(Title(wizard), "Import ASCII Table/Points Wizard - Step 2 of 3");

    // Delimiters in the order of the boxes, Other last.
    ImportAsciiOutFormat* page2 = wizard->GetFormatPage();
    page2->GetDelimiterBox(3)->SetPressed(0, 1);  // Space
    page2->GetDelimiterBox(2)->SetPressed(1, 1);  // Semicolon
    page2->GetDelimiterBox(5)->SetPressed(1, 1);  // Other
    programstart::Settle();
    EXPECT_TRUE(page2->GetOtherField()->IsSensitive());
    Type(page2->GetOtherField(), "|");
    EXPECT_STREQ(parser->GetDelimiters(), "\t;|");
    ASSERT_NE(page2->GetParsedLayer(), nullptr);
    EXPECT_EQ(page2->GetPreviewTable()->GetColumns(), 4);
    EXPECT_STREQ(static_cast<const char*>(page2->GetPreviewTable()->GetCellValue(0, -1, wuxText)), "name");
    EXPECT_STREQ(static_cast<const char*>(page2->GetPreviewTable()->GetCellValue(2, 0, wuxText)), "2");

    Press(wizard, "NextB");
    ASSERT_EQ(wizard->GetIndex(), 2);
    EXPECT_EQ(Title(wizard), "Import ASCII Table/Points Wizard - Step 3 of 3");
    ImportAsciiLayerInfo* page3 = wizard->GetLayerPage();
    EXPECT_EQ(page3->GetTable()->GetRows(), 4);
    // A click on the check leaves the field out and back in.
    YXTTable* attributes = page3->GetTable();
    EXPECT_EQ(Ticked(attributes->GetCellValue(0, 3, wuxImage)), 1);
    Click(attributes, 0, 3);
    EXPECT_EQ(parser->GetImportFlags()[3], 0);
    EXPECT_EQ(Ticked(attributes->GetCellValue(0, 3, wuxImage)), 0);
    Click(attributes, 4, 3);
    EXPECT_EQ(page3->GetTypeList().window, nullptr) << "no type for a field left out";
    Click(attributes, 0, 3);
    EXPECT_EQ(parser->GetImportFlags()[3], 1);
    // A coordinate on a field still typed Text is refused; as Float it is
    // taken.
    page3->GetCoordinateMenu(2)->SetSelection(2, 1, 0);
    programstart::Settle();
    EXPECT_NE(Shown().find("Selected field is not an numeric data field."), std::string::npos);
    EXPECT_EQ(parser->GetZ(), -1);
    EXPECT_EQ(page3->GetCoordinateMenu(2)->GetSelection(), 0);
    ASSERT_NO_FATAL_FAILURE(ChooseType(page3, 1, 2));
    EXPECT_EQ(page3->GetTypeList().window, nullptr) << "the choice closes the list";
    EXPECT_STREQ(static_cast<const char*>(page3->GetTable()->GetCellValue(3, 1, wuxText)), "Float");
    page3->GetCoordinateMenu(2)->SetSelection(2, 1, 0);
    programstart::Settle();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(parser->GetZ(), 1);
    EXPECT_FALSE(page3->GetProjectionArea()->IsSensitive()) << "X and Y are not chosen";
    // A native output drops the coordinate from the table.
    EXPECT_EQ(page3->GetTable()->GetRows(), 3);
    // Z alone cannot be imported.
    Press(wizard, "FinishB");
    EXPECT_EQ(Shown(), "You have to specify both X and Y field,\nwhen you import x and y coordinates.\n");
    EXPECT_EQ(ImportAsciiTPWizard::Current(), wizard) << "the wizard stays open";

    // No field to import: nothing is parsed.
    for (int& flag : parser->GetImportFlags()) flag = 0;
    EXPECT_EQ(wizard->OpenParsedLayer(), nullptr);
    EXPECT_EQ(Shown(), "The output layer does not contain any fields.\nPlease select at least one field to import.\n");

    // Fixed width: widths past the longest line stop Next on page 2.
    Press(wizard, "PreviousB");
    Press(wizard, "PreviousB");
    ASSERT_EQ(wizard->GetIndex(), 0);
    page1->GetDataFormat()->SetSelection(1, 1, 0);
    programstart::Settle();
    EXPECT_EQ(parser->GetFixedWidth(), 1);
    Press(wizard, "NextB");
    ASSERT_EQ(wizard->GetIndex(), 1);
    EXPECT_EQ(parser->GetWidths(), std::vector<int>{10});
    EXPECT_FALSE(page2->GetRemoveButton()->IsSensitive());
    Press(page2->GetArea(), "FieldWidthA|ImpAsc_AddB");
    EXPECT_EQ(parser->GetWidths(), (std::vector<int>{10, 1}));
    EXPECT_TRUE(page2->GetRemoveButton()->IsSensitive());
    EXPECT_STREQ(page2->GetSumLabel()->GetText(), "11\nof 10");
    Press(wizard, "NextB");
    EXPECT_EQ(Shown(), "You have assigned more characters 11 than are available 10.\n");
    EXPECT_EQ(wizard->GetIndex(), 1);
    Press(page2->GetArea(), "FieldWidthA|ImpAsc_RemoveB");
    EXPECT_EQ(parser->GetWidths(), std::vector<int>{10});
    Press(wizard, "CancelB");
    EXPECT_EQ(ImportAsciiTPWizard::Current(), nullptr);
  });
}

}  // namespace
}  // namespace importasciiwizard_test

namespace importasciiwizard_test {
namespace {

// Walks a comma file with a header row through the three pages into the
// output; the first field is an Integer, the next two Double (the
// coordinates of the chosen menu items, when chosen).
void WalkComma(ImportAsciiTPWizard* wizard, const std::string& input, const std::string& output, const char* layer,
               int xItem, int yItem) {
  ImportAsciiFileInOut* page1 = wizard->GetFilePage();
  Type(page1->GetInputField(), input);
  Type(page1->GetHeaderRowField(), "1");
  ChooseOutput(wizard, output, layer);
  Press(wizard, "NextB");
  ASSERT_EQ(wizard->GetIndex(), 1) << Shown();
  ImportAsciiOutFormat* page2 = wizard->GetFormatPage();
  page2->GetDelimiterBox(0)->SetPressed(0, 1);
  page2->GetDelimiterBox(3)->SetPressed(0, 1);
  page2->GetDelimiterBox(1)->SetPressed(1, 1);
  programstart::Settle();
  ASSERT_STREQ(wizard->GetParser()->GetDelimiters(), ",");
  Press(wizard, "NextB");
  ASSERT_EQ(wizard->GetIndex(), 2) << Shown();
  ImportAsciiLayerInfo* page3 = wizard->GetLayerPage();
  // A chosen coordinate leaves the table, which lists the other fields
  // again as Text: each coordinate is typed just before it is chosen.
  if (xItem) {
    ASSERT_NO_FATAL_FAILURE(ChooseType(page3, 1, 3));
    page3->GetCoordinateMenu(0)->SetSelection(xItem, 1, 0);
    programstart::Settle();
  }
  if (yItem) {
    // A table output keeps the chosen X in the table.
    const bool kept = wizard->GetParser()->GetCoordinatesAsFields();
    ASSERT_NO_FATAL_FAILURE(ChooseType(page3, xItem && !kept ? 1 : 2, 3));
    page3->GetCoordinateMenu(1)->SetSelection(yItem, 1, 0);
    programstart::Settle();
  }
  ASSERT_NO_FATAL_FAILURE(ChooseType(page3, 0, 1));
  if (!xItem && !yItem) {
    ASSERT_NO_FATAL_FAILURE(ChooseType(page3, 1, 3));
    ASSERT_NO_FATAL_FAILURE(ChooseType(page3, 2, 3));
  }
}

TEST(ImportAsciiWizardProgram, TenThousandPointsEqualTheOutsideReadersImport) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string csv = dir.file("points.csv");
    {
      std::ofstream out(csv);
      out << "id,x,y,name\n";
      for (int i = 0; i < 10000; ++i)
        out << i << "," << 500000 + i * 1.25 << "," << 4000000 - i * 0.5 << ",p" << i << "\n";
    }
    const std::string reference = dir.file("reference.shp");
    ASSERT_EQ(std::system(("ogr2ogr -f 'ESRI Shapefile' '" + reference + "' '" + csv +
                           "' -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y >/dev/null 2>&1")
                              .c_str()),
              0);
    const int schemas = SchemaFiles();
    ImportAsciiTPWizard* wizard = OpenWizard(dir);
    ASSERT_NE(wizard, nullptr);
    const std::string shp = dir.file("imported.shp");
    WalkComma(wizard, csv, shp, "imported", 2, 3);
    EXPECT_EQ(wizard->GetParser()->GetX(), 1);
    EXPECT_EQ(wizard->GetParser()->GetY(), 2);
    EXPECT_TRUE(wizard->GetLayerPage()->GetProjectionArea()->IsSensitive());
    Press(wizard, "FinishB");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(ImportAsciiTPWizard::Current(), nullptr) << "Finish closes the wizard";
    // Each parse wrote a description; none is left behind.
    EXPECT_EQ(SchemaFiles(), schemas);
    const std::vector<std::string> expected = OgrFeatures(reference, {"id", "name"});
    ASSERT_EQ(expected.size(), 10000u);
    const std::vector<std::string> got = OgrFeatures(shp, {"id", "name"});
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "feature " << i;
  });
}

// Without coordinates the output is a table; an existing layer is only
// replaced when the user says so.
TEST(ImportAsciiWizardProgram, ATableReplacesAnExistingLayerOnlyWhenConfirmed) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string csv = dir.file("rows.csv");
    WriteFile(csv, "id,a,b,name\n1,2,3,one\n2,4,6,two\n3,6,9,three\n");
    ImportAsciiTPWizard* wizard = OpenWizard(dir);
    ASSERT_NE(wizard, nullptr);
    const std::string zyq = dir.file("rows.zyq");
    WalkComma(wizard, csv, zyq, "Rows", 0, 0);
    GDBLayer_t* made = wizard->GetFilePage()->GetOutput()->GetGDBLayer();
    ASSERT_NE(made, nullptr);
    Press(wizard, "FinishB");
    EXPECT_EQ(Shown(), "");
    ASSERT_EQ(ImportAsciiTPWizard::Current(), nullptr);
    // The table's records are shown in an attribute table window.
    EXPECT_NE(YXTSSWindow::FindForLayer(made), nullptr);

    // The same layer again: No keeps it as it is.
    WriteFile(csv, "id,a,b,name\n7,2,3,seven\n");
    wizard = OpenWizard(dir, false);
    ASSERT_NE(wizard, nullptr);
    WalkComma(wizard, csv, zyq, "Rows", 0, 0);
    gAnswer = 2;
    Press(wizard, "FinishB");
    gAnswer = 1;
    EXPECT_NE(Shown().find("Are you sure you want to overwrite existing segment?"), std::string::npos);
    EXPECT_EQ(ImportAsciiTPWizard::Current(), wizard);
    Press(wizard, "CancelB");
    GDBLayer_t* layer = nullptr;
    FILE* fp = GDBOpen(zyq.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    for (int segment = 1; segment < 64 && !layer; ++segment)
      if (GDBLayer_t* l = GDBGetLayer(fp, segment); l && l->pszDescription && std::string(l->pszDescription) == "Rows")
        layer = l;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->nLayerType, GDB_LTYPE_TABLE);
    EXPECT_EQ(GDBGetNumShapes(layer), 3);
    GDBClose(fp);
  });
}

}  // namespace
}  // namespace importasciiwizard_test

namespace importasciiwizard_test {
namespace {

std::vector<std::string> gHelp;

// Whether the table cell shows the page's picture (the table keeps a copy
// of its own).
bool Shows(void* cell, const WUXImage* picture) {
  auto* image = static_cast<WUXImage*>(cell);
  if (!image || !picture || image->GetXSize() != picture->GetXSize() || image->GetYSize() != picture->GetYSize())
    return false;
  const size_t size = static_cast<size_t>(image->GetXSize()) * static_cast<size_t>(image->GetYSize());
  return std::equal(image->GetRedData(), image->GetRedData() + size, picture->GetRedData());
}

// What ogrinfo reports of the data set's layer: its summary with the
// coordinate system.
std::string OgrSummary(const std::string& path) {
  FILE* pipe = popen(("ogrinfo -so -al '" + path + "' 2>/dev/null").c_str(), "r");
  std::string all;
  if (!pipe) return all;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) all += buffer;
  pclose(pipe);
  return all;
}

// The input chosen through Browse..., Help on the first and the last page,
// and the coordinate system typed into the last page's editor: the
// imported points carry it, as the outside reader sees.
TEST(ImportAsciiWizardProgram, BrowseHelpAndTheProjectionOfTheLastPage) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string csv = dir.file("utm.csv");
    WriteFile(csv, "id,x,y,name\n1,500000,4000000,a\n2,500100,4000200,b\n3,500300,4000100,c\n");
    ImportAsciiTPWizard* wizard = OpenWizard(dir);
    ASSERT_NE(wizard, nullptr);
    YXTHelpShower former = YXTSetHelpShower([](const char* topic) { gHelp.push_back(topic); });
    ImportAsciiFileInOut* page1 = wizard->GetFilePage();
    WUXFileSelector::PushResponse(csv.c_str());
    Press(page1->GetArea(), "InputFileA|ImpAsc_InputFileB");
    EXPECT_STREQ(page1->GetInputField()->GetText(), csv.c_str());
    EXPECT_EQ(page1->GetRawTable()->GetRows(), 4) << "the chosen file is read as a typed one";
    Press(wizard, "HelpB");
    const std::string shp = dir.file("utm.shp");
    WalkComma(wizard, csv, shp, "utm", 2, 3);
    Press(wizard, "HelpB");
    YXTSetHelpShower(former);
    EXPECT_EQ(gHelp, (std::vector<std::string>{"Vezide_Rozezi|File|Utility|ImportASCWizard_FileInOut",
                                               "Vezide_Rozezi|File|Utility|ImportASCWizard_LayerInfo"}));

    ImportAsciiLayerInfo* page3 = wizard->GetLayerPage();
    ASSERT_TRUE(page3->GetProjectionArea()->IsSensitive());
    ASSERT_NE(page3->GetGeoEdit(), nullptr);
    GeoEdit_t* editor = page3->GetGeoEdit()->GetGeoInfo();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ulxField, nullptr) << "the projection form has no corners";
    ASSERT_NE(editor->systemField, nullptr);
    Type(editor->systemField, "UTM 17 S D000");
    ASSERT_NE(page3->GetProjection(), nullptr);
    EXPECT_EQ(std::string(page3->GetProjection()->geosys).substr(0, 6), "UTM   ");
    Press(wizard, "FinishB");
    EXPECT_EQ(Shown(), "");
    ASSERT_EQ(ImportAsciiTPWizard::Current(), nullptr);
    const std::string summary = OgrSummary(shp);
    EXPECT_NE(summary.find("Feature Count: 3"), std::string::npos) << summary;
    EXPECT_NE(summary.find("UTM zone 17N"), std::string::npos) << summary;
  });
}

// An xBase table keeps the coordinates as fields: their rows stay with
// grey checks that a click does not clear, and the table file holds them.
TEST(ImportAsciiWizardProgram, AnXBaseTableKeepsTheCoordinatesAsFields) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string csv = dir.file("rows.csv");
    WriteFile(csv, "id,x,y,name\n1,10.5,20.25,one\n2,11.5,21.25,two\n");
    ImportAsciiTPWizard* wizard = OpenWizard(dir);
    ASSERT_NE(wizard, nullptr);
    const std::string dbf = dir.file("rows.dbf");
    WalkComma(wizard, csv, dbf, "rows", 2, 3);
    ImportAsciiLayerInfo* page3 = wizard->GetLayerPage();
    ASSERT_EQ(page3->GetTable()->GetRows(), 4) << "X and Y stay listed";
    for (int row : {1, 2}) EXPECT_TRUE(Shows(page3->GetTable()->GetCellValue(0, row, wuxImage), page3->GetPicture(2)));
    EXPECT_FALSE(Shows(page3->GetTable()->GetCellValue(0, 0, wuxImage), page3->GetPicture(2)));
    Click(page3->GetTable(), 0, 1);
    EXPECT_EQ(wizard->GetParser()->GetImportFlags()[1], 1) << "a coordinate cannot be left out";
    EXPECT_TRUE(Shows(page3->GetTable()->GetCellValue(0, 1, wuxImage), page3->GetPicture(2)));
    Press(wizard, "FinishB");
    EXPECT_EQ(Shown(), "");
    ASSERT_EQ(ImportAsciiTPWizard::Current(), nullptr);
    const std::vector<std::string> rows = OgrFeatures(dbf, {"id", "x", "y", "name"});
    EXPECT_EQ(rows, (std::vector<std::string>{"# id=1 x=10.50000000 y=20.25000000 name=one",
                                              "# id=2 x=11.50000000 y=21.25000000 name=two"}));
  });
}

}  // namespace
}  // namespace importasciiwizard_test

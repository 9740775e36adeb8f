#include "cv/panels/layersaveas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/formatselect.h"
#include "dialoglog.h"
#include "guitestsupport.h"
#include "programstart.h"
#include "projectfixture.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/yxt/yxtfilecombo.h"

namespace layersaveas_test {

namespace {

std::vector<std::string> FieldNames(GDBLayer_t* layer) {
  std::vector<std::string> names;
  for (int f = 0; layer && f < GDBGetNumFields(layer); ++f) names.emplace_back(GDBGetFieldName(layer, f));
  return names;
}

// The highlighted columns the attribute table of the case shows.
std::vector<int> gColumns;
int Highlighted(GDBLayer_t*, int** columns, int* count) {
  *count = static_cast<int>(gColumns.size());
  *columns = static_cast<int*>(std::malloc(sizeof(int) * (gColumns.size() + 1)));
  for (size_t i = 0; i < gColumns.size(); ++i) (*columns)[i] = gColumns[i];
  return 1;
}

// An item kind of the case: the save of the item listed in gFailing fails
// once; every save is counted.
std::vector<std::string> gSaved;
std::string gFailing;
class TestEntry : public LYRSaveAsEntry {
 public:
  using LYRSaveAsEntry::LYRSaveAsEntry;
  int Save() override {
    const std::string name = GetLayer()->GetDescription();
    if (name == gFailing) {
      gFailing.clear();
      return 0;
    }
    gSaved.push_back(name);
    return 1;
  }
};
LYRSaveAsEntry* MakeTestEntry(WUXParent* parent, const char* element, TYRNObject* layer,
                              SVLLayerSaveCriteria* criteria) {
  return new TestEntry(parent, element, static_cast<TYRNMapLayer*>(layer), criteria);
}

class LayerSaveAsTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    DialogLog::texts.clear();
    gSaved.clear();
    former = WUXSetDialogShower(DialogLog::Show);
    map = NewMap("Map");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
  }
  void TearDown() override {
    if (LYRSaveAsPanel* panel = LYRSaveAsPanel::Current()) panel->DestroyNow();
    LYRRegisterSaveAsEntryKind("VectorSaveAsA", nullptr);
    LYRSetHighlightedColumnsFunc(nullptr);
    WUXSetDialogShower(former);
    ProjectFixture::TearDown();
  }
  // A native file whose one vector layer has the named fields of the types.
  std::string FieldsFile(const char* name, const std::vector<std::pair<std::string, int>>& fields, int* segment) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    GDBLayer_t* layer = GDBCreateLayer(fp, "Shapes", "D", "");
    *segment = GDBLayer2Segment(layer);
    GDBSetLayerType(layer, 5);
    for (const auto& field : fields) GDBAddField(layer, field.first.c_str(), field.second, nullptr);
    for (double x : {1.0, 2.0}) {
      const GDBVertex at{x, x, 0};
      GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &at);
    }
    GDBClose(fp);
    return path;
  }
  std::string Native(const char* name) {
    int segment = 0;
    return FieldsFile(name, {}, &segment);
  }
  TYRNMapVectorLayer* Shown(const char* description) {
    int segment = 0;
    const std::string path =
        FieldsFile((std::string(description) + ".zyq").c_str(), {{"A", GDB_FIELD_INTEGER}}, &segment);
    TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, area, path, segment);
    layer->SetDescription(description);
    return layer;
  }
  WUXDialogShower former = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  OwnDispatcher dispatcher;
  ProgramWidgets widgets;
};

}  // namespace

// Unmarked fields stay behind; a same-name field of another type arrives
// under the first free "name-n"; one of the same type is not added again.
TEST_F(LayerSaveAsTest, FieldsAreCopiedByMarkAndASameNameOfAnotherTypeGetsANumber) {
  const std::vector<std::pair<std::string, int>> source = {
      {"A", GDB_FIELD_INTEGER}, {"B", GDB_FIELD_STRING}, {"C", GDB_FIELD_DOUBLE}, {"D", GDB_FIELD_INTEGER}};
  const struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> destination;
    std::vector<unsigned char> marked;  // empty: all
    std::vector<std::string> expected;
  } cases[] = {
      {"all", {}, {}, {"A", "B", "C", "D"}},
      {"B and C", {}, {0, 1, 1, 0}, {"B", "C"}},
      {"C of another type", {{"C", GDB_FIELD_INTEGER}}, {0, 0, 1, 0}, {"C", "C-1"}},
      {"C-1 taken too", {{"C", GDB_FIELD_INTEGER}, {"C-1", GDB_FIELD_STRING}}, {0, 0, 1, 0}, {"C", "C-1", "C-2"}},
      {"same type", {{"B", GDB_FIELD_STRING}}, {0, 1, 0, 0}, {"B"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    int from = 0, into = 0;
    const std::string sourcePath = FieldsFile(("s" + std::to_string(n) + ".zyq").c_str(), source, &from);
    const std::string destinationPath = FieldsFile(("d" + std::to_string(n++) + ".zyq").c_str(), c.destination, &into);
    FILE* in = GDBOpen(sourcePath.c_str(), "r");
    FILE* out = GDBOpen(destinationPath.c_str(), "r+");
    ASSERT_TRUE(in && out);
    LYRSaveAsEntry::CopyFieldDefinitions(GDBGetLayer(in, from), GDBGetLayer(out, into),
                                         c.marked.empty() ? nullptr : c.marked.data());
    GDBClose(out);
    GDBClose(in);
    FILE* reread = GDBOpen(destinationPath.c_str(), "r");
    EXPECT_EQ(FieldNames(GDBGetLayer(reread, into)), c.expected) << c.what;
    GDBClose(reread);
  }
}

// With columns 2 and 3 of its table highlighted (and one past its fields),
// the layer's copy into a new shapefile holds fields 1 and 2, as the
// shapefile's own driver reads them back; with no field's column
// highlighted (none, or the shape id's alone) every field goes.
TEST_F(LayerSaveAsTest, HighlightedColumnsChooseTheFieldsCopiedAndNoneHighlightedCopiesAll) {
  int segment = 0;
  const std::string path = FieldsFile(
      "source.zyq",
      {{"A", GDB_FIELD_INTEGER}, {"B", GDB_FIELD_STRING}, {"C", GDB_FIELD_DOUBLE}, {"D", GDB_FIELD_INTEGER}}, &segment);
  const int id = Files()->OpenFile(path.c_str(), "r+");
  auto* source = dynamic_cast<TYRNVectorLayer*>(Files()->GetTYRNFile(id)->GetLayerRef(116, segment));
  ASSERT_NE(source, nullptr);
  LYRSetHighlightedColumnsFunc(Highlighted);
  const struct Case {
    std::vector<int> columns;
    std::vector<std::string> fields;
  } cases[] = {
      {{2, 3, 9}, {"B", "C"}},
      {{}, {"A", "B", "C", "D"}},
      {{0}, {"A", "B", "C", "D"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const std::string output = dir.file("chosen" + std::to_string(n++) + ".shp");
    const int shapefile = GDBFilename2Format(output.c_str());
    ASSERT_GT(shapefile, 0);
    const int made = Files()->CreateFile(shapefile, output.c_str(), 8, 8, 0, 1, "");
    ASSERT_GE(made, 0);
    gColumns = c.columns;
    ASSERT_EQ(LYRSaveAsEntry::TransferVectorLayer(source, Files()->GetTYRNFile(made), 0, 1), 1) << IMPErrString();
    Files()->CloseFile(made, 1);
    FILE* written = GDBOpen(output.c_str(), "r");
    ASSERT_NE(written, nullptr);
    GDBLayer_t* layer = nullptr;
    for (int s = 1; s < 8 && !layer; ++s) layer = GDBGetLayer(written, s);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(FieldNames(layer), c.fields);
    EXPECT_EQ(GDBGetNumShapes(layer), 2);
    GDBClose(written);
  }
}

// A name whose file part is empty has no base name, whatever the folder.
TEST_F(LayerSaveAsTest, AnEmptyBaseNameIsToldByTheFilePart) {
  const struct Case {
    const char* path;
    int empty;
  } cases[] = {{"", 1}, {"/tmp/", 1}, {"/tmp/out.zyq", 0}, {"out", 0}, {"C:\\data\\", 1}, {"dots.v1/x.shp", 0}};
  for (const Case& c : cases) EXPECT_EQ(HasEmptyBaseName(c.path) != 0, c.empty != 0) << c.path;
  EXPECT_EQ(IsNativeFileFor(nullptr, dir.file("any.zyq").c_str()), 0);
}

// The input file named as output is refused with its message, before any
// question.
TEST_F(LayerSaveAsTest, TheInputFileAsOutputIsRefused) {
  TYRNMapVectorLayer* layer = Shown("Roads");
  LYRSaveAsPanel* panel = LYRSaveAsPanel::Instance(layer, 0, 0);
  ASSERT_NE(panel, nullptr);
  LYRSaveAsEntry* item = panel->GetItem(0);
  TYRNFile* input = GetMainPortLayer(layer)->GetTYRNFile();
  item->GetFileSelector()->SetText(input->GetFilename(), 0);
  EXPECT_EQ(item->CheckExistingOutputFile(input), nullptr);
  EXPECT_EQ(DialogLog::texts,
            std::vector<std::string>{"The Output file can't be the\nsame as the input file.\nPlease specify a "
                                     "different output file."});
}

// A new output file takes the source's size, channels and georeferencing
// and comes back open; a bitmap segment and a channel are added to it and
// a layer found again in the reopened file. An existing file the user
// agrees to replace stays on disk until the new one takes its place.
TEST_F(LayerSaveAsTest, TheOutputFileIsMadeLikeItsSourceAndAnExistingOneStaysUntilReplaced) {
  TYRNMapVectorLayer* layer = Shown("Roads");
  LYRSaveAsPanel* panel = LYRSaveAsPanel::Instance(layer, 0, 0);
  ASSERT_NE(panel, nullptr);
  LYRSaveAsEntry* item = panel->GetItem(0);
  TYRNFile* source = GetMainPortLayer(layer)->GetTYRNFile();
  const std::string output = dir.file("made.zyq");
  item->GetFileSelector()->SetText(output.c_str(), 0);
  TYRNFile* made = item->CreateOutputFile(source, 1, 1);
  ASSERT_NE(made, nullptr) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
  EXPECT_EQ(made->GetXSize(), source->GetXSize());
  EXPECT_EQ(made->GetYSize(), source->GetYSize());
  EXPECT_EQ(item->CreateOutputFile(source, 1, 1), nullptr) << "the file exists now";
  TYRNBitmapLayer* bitmap = LYRSaveAsEntry::CreateBitmapSegment(made, "Mask");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(AddChannelWithProgress(made, 1, nullptr), 2);
  EXPECT_EQ(AddChannelWithProgress(nullptr, 1, nullptr), 0);
  made->Commit();
  const int bitmapNumber = bitmap->GetIndex();
  TYRNLayer* again = LYRSaveAsEntry::ReopenLayer(bitmap);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetType(), 101);
  EXPECT_EQ(again->GetIndex(), bitmapNumber);
  FILE* reread = GDBOpen(output.c_str(), "r");
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(GDBChanNum(reread), 2);
  GDBClose(reread);

  // Another file that exists: Yes to the question leaves it where it is.
  const std::string other = Native("other.zyq");
  item->GetFileSelector()->SetText(other.c_str(), 0);
  DialogLog::texts.clear();
  EXPECT_EQ(item->CheckExistingOutputFile(source), nullptr);
  EXPECT_EQ(DialogLog::texts.size(), 1u);
  EXPECT_TRUE(DKCheck(other.c_str())) << "nothing is removed before the new file is complete";
}

// Three new items: the title counts them, a name typed on the first goes
// to the others, Save is offered on the third; a failing save of the
// second leaves the window on it, the first saved and gone.
TEST_F(LayerSaveAsTest, ThreeItemsAreSavedInTurnAndAFailureStopsOnItsItem) {
  LYRRegisterSaveAsEntryKind("VectorSaveAsA", MakeTestEntry);
  XOMArray layers;
  for (const char* name : {"One", "Two", "Three"}) layers.Add(Shown(name));
  LYRSaveAsPanel* panel = LYRSaveAsPanel::InstanceFor(&layers, 1);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->GetItemCount(), 3);
  ASSERT_NE(dynamic_cast<TestEntry*>(panel->GetItem(0)), nullptr) << "made through the table of kinds";
  EXPECT_STREQ(panel->GetText(), "New Items Detected (1 of 3)");
  EXPECT_FALSE(panel->GetNextButton()->IsSensitive());
  const std::string name = dir.file("all.zyq");
  panel->GetItem(0)->GetFileSelector()->SetText(name.c_str(), 1);
  projectfixture::Deliver();
  EXPECT_TRUE(panel->GetNextButton()->IsSensitive());
  EXPECT_FALSE(panel->GetSaveButton()->IsSensitive());
  for (int i = 1; i < 3; ++i) EXPECT_EQ(panel->GetItem(i)->GetFileSelector()->GetText(), name) << i;
  panel->GetNextButton()->SendEvent(new WUXSelectEvent(panel->GetNextButton()));
  projectfixture::Deliver();
  panel->GetNextButton()->SendEvent(new WUXSelectEvent(panel->GetNextButton()));
  projectfixture::Deliver();
  EXPECT_STREQ(panel->GetText(), "New Items Detected (3 of 3)");
  EXPECT_TRUE(panel->GetSaveButton()->IsSensitive());
  EXPECT_FALSE(panel->GetNextButton()->IsSensitive());

  gFailing = "Two";
  panel->GetSaveButton()->SendEvent(new WUXSelectEvent(panel->GetSaveButton()));
  projectfixture::Deliver();
  ASSERT_EQ(LYRSaveAsPanel::Current(), panel);
  EXPECT_EQ(gSaved, std::vector<std::string>{"One"});
  EXPECT_EQ(panel->GetItemCount(), 2);
  EXPECT_EQ(panel->GetItem(panel->GetCurrentItem())->GetLayer()->GetDescription(), std::string("Two"));
  EXPECT_STREQ(panel->GetText(), "New Items Detected (1 of 2)");
  panel->GetSaveButton()->SendEvent(new WUXSelectEvent(panel->GetSaveButton()));
  projectfixture::Deliver();
  EXPECT_EQ(gSaved, (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(LYRSaveAsPanel::Current(), nullptr);
}

}  // namespace layersaveas_test

namespace layersaveas_test {

// A format that keeps its data set as a folder of section files named
// after the given file, and opens it for reading only: the save writes the
// set, says nothing went wrong and shows the layer from the set.
TEST_F(LayerSaveAsTest, ASetWrittenAsAFolderOfSectionsIsShownFromThere) {
  TYRNMapVectorLayer* layer = Shown("Roads");
  LYRSaveAsPanel* panel = LYRSaveAsPanel::Instance(layer, 0, 0);
  ASSERT_NE(panel, nullptr);
  LYRSaveAsEntry* item = panel->GetItem(0);
  item->GetFileSelector()->SetText(dir.file("sheet.dvd").c_str(), 1);
  projectfixture::Deliver();
  ASSERT_EQ(item->GetFormatSelector()->GetFormatIndex(), 159) << "the extension chooses the format";
  DialogLog::texts.clear();
  EXPECT_EQ(item->Save(), 1);
  EXPECT_TRUE(DialogLog::texts.empty()) << DialogLog::texts.front();
  TYRNLayer* shown = GetMainPortLayer(layer);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(std::string(shown->GetFilename()).find("/sheet/"), std::string::npos) << shown->GetFilename();

  FILE* set = GDBOpen(dir.file("sheet").c_str(), "r");
  ASSERT_NE(set, nullptr) << "the folder opens as the set";
  int shapes = 0;
  for (int segment = GDBSegNext(set, GDB_SEG_VECTOR, 0); segment > 0;
       segment = GDBSegNext(set, GDB_SEG_VECTOR, segment))
    if (GDBLayer_t* written = GDBGetLayer(set, segment)) shapes += GDBGetNumShapes(written);
  EXPECT_EQ(shapes, 2);
  GDBClose(set);
}

}  // namespace layersaveas_test

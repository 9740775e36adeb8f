// The grey and RGB save-as areas: a grey layer over a 16 x 16 byte channel
// holding every value 0 ... 255 once, saved through the save-as window into
// files GDAL reads, each output type with each of the scalings NONE, LIN
// and VISUAL; GDAL's own scaling of the same source (gdal_translate -scale)
// is the answer each file must hold. The properties window sets what is
// saved; the refusals of a 32-bit scaling and of an RGB format without
// room for three channels write nothing.
#include "cv/attrtables/saveasareas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/bil/bil.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/low/diskfile.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "classedchannel.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/styleduos.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/formatselect.h"
#include "dialoglog.h"
#include "guitestsupport.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/yxt/yxtfilecombo.h"

namespace saveasareas_test {
namespace {

constexpr int kSide = 16;

// GDAL's reading of a file's first band: the values of its pixels row by
// row, as XYZ lists them (whatever the cell coordinates).
std::vector<double> GdalPixels(const std::string& command) {
  const std::string cells = CommandOutput(command + " -q -of XYZ /vsistdout/");
  std::vector<double> values;
  for (const std::string& line : TextLines(cells)) {
    double x = 0, y = 0, value = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &value) == 3) values.push_back(value);
  }
  EXPECT_EQ(values.size(), static_cast<size_t>(kSide * kSide)) << command;
  return values;
}

class SaveAsAreasTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    DialogLog::texts.clear();
    former = WUXSetDialogShower(DialogLog::Show);
    LYRRegisterSaveAsAreas();
    map = NewMap("Map");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    source = dir.file("source.hdr");
    FILE* fp = GDBCreate(NVI_FORMAT, source.c_str(), kSide, kSide, 1, GDB_CHAN_8U, "");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i) pixels[i] = static_cast<uint8_t>(i);
    int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, kSide, kSide, pixels.data(), kSide, kSide, 1, &channel);
    GDBClose(fp);
    FMFileManager* files = GetProjectFileManager();
    TYRNFile* file = files->GetTYRNFile(files->OpenFile(source.c_str(), "r"));
    ASSERT_NE(file, nullptr);
    image = static_cast<TYRNRasterLayer*>(file->GetLayerRef(GDB_LAYERTYPE_IMAGE, 1));
    ASSERT_NE(image, nullptr);
    grey = new TYRNMapRGBLayer(image, nullptr, nullptr, -1);
    map->AddLayerToArea(grey, area, 1);
  }
  void TearDown() override {
    if (OutputLayerPropertiesPanel* panel = OutputLayerPropertiesPanel::Current()) panel->DestroyNow();
    if (LYRSaveAsPanel* panel = LYRSaveAsPanel::Current()) panel->DestroyNow();
    LYRRegisterSaveAsEntryKind("GreySaveAsA", nullptr);
    LYRRegisterSaveAsEntryKind("RGBSaveAsA", nullptr);
    LYRRegisterSaveAsEntryKind("PCTSaveAsA", nullptr);
    LYRRegisterSaveAsEntryKind("BitmapSaveAsA", nullptr);
    WUXSetDialogShower(former);
    ProjectFixture::TearDown();
  }
  LYRChannelSaveAsArea* AreaFor(TYRNMapLayer* layer) {
    LYRSaveAsPanel* panel = LYRSaveAsPanel::Instance(layer, 0, 0);
    auto* item = panel ? dynamic_cast<LYRChannelSaveAsArea*>(panel->GetItem(0)) : nullptr;
    EXPECT_NE(item, nullptr);
    return item;
  }
  // An RGB layer over the three byte bands of an ENVI file, in the map.
  TYRNMapRGBLayer* ThreeBands() {
    const std::string bands = dir.file("bands.hdr");
    GDBClose(GDBCreate(NVI_FORMAT, bands.c_str(), kSide, kSide, 3, GDB_CHAN_8U, ""));
    FMFileManager* files = GetProjectFileManager();
    TYRNFile* file = files->GetTYRNFile(files->OpenFile(bands.c_str(), "r"));
    if (!file) return nullptr;
    TYRNRasterLayer* guns[3];
    for (int gun = 0; gun < 3; ++gun) guns[gun] = static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, gun + 1));
    auto* rgb = new TYRNMapRGBLayer(guns[0], guns[1], guns[2], -1);
    map->AddLayerToArea(rgb, area, 1);
    return rgb;
  }
  // The table the grey layer shows: 64 ... 191.5 stretched over 0 ... 255.
  void ShowStretch() {
    auto* lut = new TYRNLUT(grey, "Stretch");
    const TYRNLUTEntry entries[] = {{64.0, 0.0}, {191.5, 255.0}};
    ASSERT_EQ(lut->SetEntries(2, entries), 1);
    ASSERT_EQ(grey->FindPort("RedLUT")->SetObject(lut), 1);
  }
  WUXDialogShower former = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNRasterLayer* image = nullptr;
  TYRNMapRGBLayer* grey = nullptr;
  std::string source;
  OwnDispatcher dispatcher;
  ProgramWidgets widgets;
};

}  // namespace

TEST_F(SaveAsAreasTest, WrittenPixelsAreGdalsScalingOfTheSameStretch) {
  // GDAL opens an ENVI data set by its data file.
  const std::string quoted = ShellWord(source.substr(0, source.size() - 4));
  const struct Case {
    const char* method;
    int type;
    int format;  // ENVI has no 16-bit unsigned channels: Arc/Info BIL
    const char* gdalType;
    const char* scale;  // gdal_translate's arguments for the same stretch
  } cases[] = {
      {"NONE", GDB_CHAN_8U, NVI_FORMAT, "Byte", ""},
      {"NONE", GDB_CHAN_16U, BIL_FORMAT, "UInt16", ""},
      {"NONE", GDB_CHAN_32R, NVI_FORMAT, "Float32", ""},
      {"LIN", GDB_CHAN_8U, NVI_FORMAT, "Byte", "-scale 0 255 0 255"},
      {"LIN", GDB_CHAN_16U, BIL_FORMAT, "UInt16", "-scale 0 255 0 65535"},
      {"VISUAL", GDB_CHAN_8U, NVI_FORMAT, "Byte", "-scale 64 191.5 0 255 -exponent 1"},
      {"VISUAL", GDB_CHAN_16U, BIL_FORMAT, "UInt16", "-scale 64 191.5 0 255 -exponent 1"},
      {"VISUAL", GDB_CHAN_32R, NVI_FORMAT, "Float32", "-scale 64 191.5 0 255 -exponent 1"},
  };
  ShowStretch();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " into type " + std::to_string(c.type));
    DialogLog::texts.clear();
    const std::string out = dir.file("out" + std::to_string(n++) + (c.format == BIL_FORMAT ? ".bil" : ".hdr"));
    LYRChannelSaveAsArea* item = AreaFor(grey);
    ASSERT_NE(item, nullptr);
    item->GetFormatSelector()->SelectFormat(c.format);
    item->GetFileSelector()->SetText(out.c_str(), 0);
    item->GetOutput(0).outputType = c.type;
    item->GetOutput(0).method = c.method;
    ASSERT_EQ(item->Save(), 1) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
    LYRSaveAsPanel::Current()->DestroyNow();
    // The map layer shows the saved channel now.
    auto* shown = dynamic_cast<TYRNLayer*>(grey->FindPort("RedImage")->GetObject());
    ASSERT_NE(shown, nullptr);
    const std::string shownName = shown->GetFilename() ? shown->GetFilename() : "";
    EXPECT_NE(shownName.find("out" + std::to_string(n - 1)), std::string::npos) << shownName;
    const std::string data = c.format == BIL_FORMAT ? out : out.substr(0, out.size() - 4);
    const std::vector<double> written = GdalPixels("gdal_translate " + ShellWord(data));
    const std::vector<double> expected =
        GdalPixels(std::string("gdal_translate -ot ") + c.gdalType + " " + c.scale + " " + quoted);
    EXPECT_EQ(written, expected);
    const std::string info = CommandOutput("gdalinfo " + ShellWord(data));
    EXPECT_NE(info.find(std::string("Type=") + c.gdalType), std::string::npos) << info;
    // Put the source back for the next case.
    grey->FindPort("RedImage")->SetObject(image);
    grey->FindPort("GreenImage")->SetObject(image);
    grey->FindPort("BlueImage")->SetObject(image);
    if (!grey->FindPort("RedLUT")->GetObject()) ShowStretch();
  }
}

TEST_F(SaveAsAreasTest, AScalingInto32BitRealsAndRGBWithoutThreeChannelsWriteNothing) {
  const std::string out = dir.file("real.hdr");
  LYRChannelSaveAsArea* item = AreaFor(grey);
  ASSERT_NE(item, nullptr);
  item->GetFormatSelector()->SelectFormat(NVI_FORMAT);
  item->GetFileSelector()->SetText(out.c_str(), 0);
  item->GetOutput(0).outputType = GDB_CHAN_32R;
  item->GetOutput(0).method = "LIN";
  EXPECT_EQ(item->Save(), 0);
  ASSERT_FALSE(DialogLog::texts.empty());
  EXPECT_EQ(DialogLog::texts.back(), "Can't apply a scaling to a 32 bit channel!");
  EXPECT_FALSE(DKCheck(out.c_str()));
  LYRSaveAsPanel::Current()->DestroyNow();

  // A format whose files hold at most two channels takes no RGB save;
  // the native one, without a limit, does.
  GDBInfo_s* two = GDBGetFormatInfo(NVI_FORMAT);
  const int32_t former = two->Caps.MaxChannels;
  TYRNMapRGBLayer* rgb = ThreeBands();
  ASSERT_NE(rgb, nullptr);
  for (int limit : {2, 0}) {
    SCOPED_TRACE(limit);
    DialogLog::texts.clear();
    if (limit == 2) two->Caps.MaxChannels = limit;
    const int format = limit == 2 ? NVI_FORMAT : GDB_FORMAT_NATIVE;
    const std::string named = dir.file(limit == 2 ? "rgb.hdr" : "rgb.zyq");
    LYRChannelSaveAsArea* three = AreaFor(rgb);
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->GetOutputCount(), 3);
    three->GetFormatSelector()->SelectFormat(format);
    three->GetFileSelector()->SetText(named.c_str(), 0);
    EXPECT_EQ(three->Save(), limit == 0) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
    EXPECT_EQ(DKCheck(named.c_str()) != 0, limit == 0);
    if (limit == 2) {
      ASSERT_FALSE(DialogLog::texts.empty());
      EXPECT_EQ(DialogLog::texts.back(), "The format does not support RGB!");
    }
    LYRSaveAsPanel::Current()->DestroyNow();
  }
  two->Caps.MaxChannels = former;
}

// An existing file is replaced only when the user agrees, and only once
// the new one is complete: No leaves it as it was.
int gAnswer = 1;
int Answer(WUXDisplay* display, WUXDialogType type, const char* title, char** lines, char** buttons, int first) {
  DialogLog::Show(display, type, title, lines, buttons, first);
  return gAnswer;
}

TEST_F(SaveAsAreasTest, AnExistingFileIsReplacedOnlyWithTheUsersYes) {
  const std::string out = dir.file("old.hdr");
  const std::string data = out.substr(0, out.size() - 4);
  FILE* fp = GDBCreate(NVI_FORMAT, out.c_str(), 4, 4, 1, GDB_CHAN_8U, "");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> old(16, 7);
  int channel = 1;
  GDBByteChanIO(fp, 1, 0, 0, 4, 4, old.data(), 4, 4, 1, &channel);
  GDBClose(fp);
  WUXSetDialogShower(Answer);
  for (int answer : {2, 1}) {
    SCOPED_TRACE(answer == 1 ? "Yes" : "No");
    gAnswer = answer;
    DialogLog::texts.clear();
    LYRChannelSaveAsArea* item = AreaFor(grey);
    ASSERT_NE(item, nullptr);
    item->GetFormatSelector()->SelectFormat(NVI_FORMAT);
    item->GetFileSelector()->SetText(out.c_str(), 0);
    EXPECT_EQ(item->Save(), answer == 1);
    ASSERT_FALSE(DialogLog::texts.empty());
    EXPECT_NE(DialogLog::texts[0].find("Overwrite"), std::string::npos) << DialogLog::texts[0];
    LYRSaveAsPanel::Current()->DestroyNow();
    const std::string info = CommandOutput("gdalinfo " + ShellWord(data));
    EXPECT_NE(info.find(answer == 1 ? "Size is 16, 16" : "Size is 4, 4"), std::string::npos) << info;
  }
  // Nothing of the write is left beside the file.
  EXPECT_EQ(CommandOutput("ls -A " + ShellWord(dir.file(""))).find(".saving"), std::string::npos);
  EXPECT_EQ(GdalPixels("gdal_translate " + ShellWord(data)),
            GdalPixels("gdal_translate " + ShellWord(source.substr(0, source.size() - 4))));
}

// A channel with an attribute table: "Raster with attribute data" keeps the
// channel's own type unscaled and joins a copy of the table to it, with
// only the selected shapes when asked, the others' pixels turned to 0 (the
// table names no "NO_DATA"); "Raster only" turns both boxes off and takes
// no table.
TEST_F(SaveAsAreasTest, ATableGoesAlongUnscaledOrNotAtAll) {
  const std::string classes = dir.file("classes.zyq");
  WriteClassedChannel(classes, 3, 1, {1, 2, 3}, {1, 2, 3});
  if (HasFatalFailure()) return;
  FMFileManager* files = GetProjectFileManager();
  TYRNFile* file = files->GetTYRNFile(files->OpenFile(classes.c_str(), "r+"));
  ASSERT_NE(file, nullptr);
  auto* classImage = static_cast<TYRNRasterLayer*>(file->GetLayerRef(GDB_LAYERTYPE_IMAGE, 1));
  GDBLayer_t* rows = classImage->InitializeJoin(nullptr);
  ASSERT_NE(rows, nullptr);
  // The shape of class 2 alone is selected.
  for (int id = GDBGetFirst(rows); id >= 0; id = GDBGetNext(rows, id))
    if (std::atoi(GDBGetValueString(rows, id, GDBGetFieldIndex(rows, "Class"))) == 2) GDBAddToLayerSelection(rows, id);
  auto* layer = new TYRNMapRGBLayer(classImage, nullptr, nullptr, -1);
  map->AddLayerToArea(layer, area, 1);

  for (int choice : {0, 1}) {
    SCOPED_TRACE(choice == 0 ? "with the table" : "raster only");
    DialogLog::texts.clear();
    LYRChannelSaveAsArea* item = AreaFor(layer);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->GetAttributeChoice(), 0);
    item->GetAttributeChoiceManager()->SetSelection(choice, 1, 0);
    EXPECT_EQ(item->GetSelectionBox()->IsSensitive(), choice == 0);
    EXPECT_EQ(item->GetSelectedFieldsBox()->IsSensitive(), 0) << "no column is highlighted";
    EXPECT_EQ(item->GetPropertiesButton(0)->IsSensitive(), choice == 1);
    static_cast<WUXCheckBox*>(item->GetSelectionBox())->SetPressed(1, 1);
    // What the properties window said applies to the raster alone.
    item->GetOutput(0).outputType = GDB_CHAN_16U;
    item->GetOutput(0).method = choice == 0 ? "LIN" : "NONE";
    const std::string out = dir.file(choice == 0 ? "with table.zyq" : "raster only.zyq");
    item->GetFormatSelector()->SelectFormat(GDB_FORMAT_NATIVE);
    item->GetFileSelector()->SetText(out.c_str(), 0);
    ASSERT_EQ(item->Save(), 1) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
    LYRSaveAsPanel::Current()->DestroyNow();
    auto* shown = dynamic_cast<TYRNRasterLayer*>(layer->FindPort("RedImage")->GetObject());
    ASSERT_NE(shown, nullptr);
    FILE* written = shown->GetFilePointer();
    const int number = shown->GetIndex();
    EXPECT_EQ(GDBChanType(written, number), choice == 0 ? GDB_CHAN_8U : GDB_CHAN_16U);
    int pixels[3] = {-1, -1, -1};
    GDBIntChanIO(written, 0, 0, 0, 3, 1, pixels, 3, 1, 1, &number);
    int key = -1;
    GDBLayer_t* joined = GDBRasterGetJoinLayer(written, number, &key);
    if (choice == 0) {
      EXPECT_EQ(std::vector<int>(pixels, pixels + 3), (std::vector<int>{0, 2, 0}));
      ASSERT_NE(joined, nullptr);
      EXPECT_EQ(GDBGetNumShapes(joined), 1);
      const int id = GDBGetFirst(joined);
      EXPECT_EQ(std::atoi(GDBGetValueString(joined, id, key)), 2);
    } else {
      EXPECT_EQ(std::vector<int>(pixels, pixels + 3), (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(joined, nullptr);
      EXPECT_EQ(GDBSegNext(written, GDB_SEG_VECTOR, 0), -1) << "no table in the file";
    }
    layer->FindPort("RedImage")->SetObject(classImage);
    layer->FindPort("GreenImage")->SetObject(classImage);
    layer->FindPort("BlueImage")->SetObject(classImage);
  }
}

// An RGB save into the native file with a look-up table named for the
// red output only, as the default one: the file holds that one table,
// with the values the layer showed, its channel names it, and the layer
// shows it on red and no table on green and blue.
TEST_F(SaveAsAreasTest, TheRGBLayerShowsTheTablesWrittenWithItsChannels) {
  TYRNMapRGBLayer* rgb = ThreeBands();
  ASSERT_NE(rgb, nullptr);
  auto* lut = new TYRNLUT(rgb, "Stretch");
  const TYRNLUTEntry entries[] = {{64.0, 0.0}, {191.5, 255.0}};
  ASSERT_EQ(lut->SetEntries(2, entries), 1);
  ASSERT_EQ(rgb->FindPort("RedLUT")->SetObject(lut), 1);

  LYRChannelSaveAsArea* item = AreaFor(rgb);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->GetOutputCount(), 3);
  item->GetOutput(0).lutName = "Red stretch";
  item->GetOutput(0).lutAsDefault = 1;
  const std::string out = dir.file("rgb.zyq");
  item->GetFormatSelector()->SelectFormat(GDB_FORMAT_NATIVE);
  item->GetFileSelector()->SetText(out.c_str(), 0);
  ASSERT_EQ(item->Save(), 1) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
  LYRSaveAsPanel::Current()->DestroyNow();

  auto* red = dynamic_cast<TYRNLayer*>(rgb->FindPort("RedImage")->GetObject());
  ASSERT_NE(red, nullptr);
  FILE* written = red->GetFilePointer();
  const int table = GDBSegNext(written, GDB_SEG_LUT, 0);
  ASSERT_GT(table, 0);
  EXPECT_EQ(GDBSegNext(written, GDB_SEG_LUT, table), -1) << "one table only";
  const char* reference = GDBFetchMetaDataEntry(written, GDB_LAYERTYPE_IMAGE, 1, "DEFAULT_LUT_REF");
  ASSERT_NE(reference, nullptr);
  EXPECT_NE(std::string(reference).find("{LUT:" + std::to_string(table) + "}"), std::string::npos) << reference;
  EXPECT_EQ(GDBFetchMetaDataEntry(written, GDB_LAYERTYPE_IMAGE, 2, "DEFAULT_LUT_REF"), nullptr);
  EXPECT_EQ(GDBFetchMetaDataEntry(written, GDB_LAYERTYPE_IMAGE, 1, "NO_DATA_VALUE"), nullptr) << "nothing was scaled";
  auto* shown = dynamic_cast<TYRNLUTLayer*>(rgb->FindPort("RedLUT")->GetObject());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetIndex(), table);
  for (double value : {0.0, 100.0, 128.0, 250.0}) EXPECT_DOUBLE_EQ(shown->LookUp(value), lut->LookUp(value)) << value;
  EXPECT_EQ(rgb->FindPort("GreenLUT")->GetObject(), nullptr);
  EXPECT_EQ(rgb->FindPort("BlueLUT")->GetObject(), nullptr);
}

// A pseudo-colour layer without an attribute table: no table choice; its
// channel is copied as it is and its colour table written beside it under
// the name given, unless that name is the catalogue's "None" in any case.
TEST_F(SaveAsAreasTest, APseudoColourLayerWritesItsColourTableUnlessNamedNone) {
  for (const char* name : {"Colours", "nONE"}) {
    SCOPED_TRACE(name);
    DialogLog::texts.clear();
    auto* layer = new TYRNMapPCTLayer(image);
    map->AddLayerToArea(layer, area, 1);
    ASSERT_EQ(layer->FindPort("PCT")->SetObject(new TYRNPCT(layer, "Colours")), 1);
    LYRChannelSaveAsArea* item = AreaFor(layer);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetClassName(), "LYRPCTSaveAsArea");
    EXPECT_EQ(item->GetAttributeChoice(), -1);
    item->GetOutput(0).lutName = name;
    item->GetOutput(0).lutAsDefault = 1;
    item->GetOutput(0).outputType = GDB_CHAN_32R;  // not the area's to change
    const std::string out = dir.file(std::string(name) + ".zyq");
    item->GetFormatSelector()->SelectFormat(GDB_FORMAT_NATIVE);
    item->GetFileSelector()->SetText(out.c_str(), 0);
    ASSERT_EQ(item->Save(), 1) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
    LYRSaveAsPanel::Current()->DestroyNow();
    auto* shown = dynamic_cast<TYRNLayer*>(layer->FindPort("PCTImage")->GetObject());
    ASSERT_NE(shown, nullptr);
    FILE* written = shown->GetFilePointer();
    EXPECT_EQ(GDBChanType(written, shown->GetIndex()), GDB_CHAN_8U);
    const int table = GDBSegNext(written, GDB_SEG_PCT, 0);
    const char* reference = GDBFetchMetaDataEntry(written, GDB_LAYERTYPE_IMAGE, shown->GetIndex(), "DEFAULT_PCT_REF");
    if (std::string(name) == "Colours") {
      EXPECT_GT(table, 0);
      ASSERT_NE(reference, nullptr);
      EXPECT_NE(std::string(reference).find("{PCT:" + std::to_string(table) + "}"), std::string::npos) << reference;
      auto* bound = dynamic_cast<TYRNPCTLayer*>(layer->FindPort("PCT")->GetObject());
      ASSERT_NE(bound, nullptr);
      EXPECT_EQ(bound->GetIndex(), table);
      EXPECT_EQ(bound->GetFilePointer(), written);
    } else {
      EXPECT_EQ(table, -1);
      EXPECT_EQ(reference, nullptr);
    }
  }
}

// An open file of two channels whose format cannot add one: the grey
// channel has no place there, and nothing is written into the file.
TEST_F(SaveAsAreasTest, AFileThatCannotTakeAChannelMustBeOverwrittenInstead) {
  const std::string two = dir.file("two.hdr");
  GDBClose(GDBCreate(NVI_FORMAT, two.c_str(), kSide, kSide, 2, GDB_CHAN_8U, ""));
  FMFileManager* files = GetProjectFileManager();
  TYRNFile* open = files->GetTYRNFile(files->OpenFile(two.c_str(), "r+"));
  ASSERT_NE(open, nullptr);
  LYRChannelSaveAsArea* item = AreaFor(grey);
  ASSERT_NE(item, nullptr);
  item->GetFormatSelector()->SelectFormat(NVI_FORMAT);
  item->GetFileSelector()->SetText(two.c_str(), 0);
  EXPECT_EQ(item->Save(), 0);
  ASSERT_FALSE(DialogLog::texts.empty());
  EXPECT_EQ(DialogLog::texts.back(),
            "You must overwrite an existing layer.\nThe format doesn't support creation of layers.");
  EXPECT_EQ(open->GetChanNum(), 2);
  EXPECT_EQ(grey->FindPort("RedImage")->GetObject(), image) << "the layer shows its source still";
}

// A bitmap layer saved into a new native file: the file holds the same
// bits in a bitmap segment of the source's description, and the layer
// shows that segment.
TEST_F(SaveAsAreasTest, ABitmapLayerIsSavedIntoABitmapSegmentOfTheFileNamed) {
  const std::string masks = dir.file("masks.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, masks.c_str(), 16, 2, 1, GDB_CHAN_8U, "BAND");
  ASSERT_NE(fp, nullptr);
  const int segment = GDBSegCreate(fp, "MASK", "Wet fields", GDB_SEG_BITMAP);
  ASSERT_GT(segment, 0);
  uint8_t bits[4] = {0xA5, 0x0F, 0xF0, 0x81};
  GDBBitmapIO(fp, 1, segment, 0, 0, 16, 2, bits, 16, 2);
  GDBClose(fp);
  FMFileManager* files = GetProjectFileManager();
  TYRNFile* file = files->GetTYRNFile(files->OpenFile(masks.c_str(), "r"));
  ASSERT_NE(file, nullptr);
  auto* bitmap = dynamic_cast<TYRNBitmapLayer*>(file->GetLayerRef(GDB_SEG_BITMAP, segment));
  ASSERT_NE(bitmap, nullptr);
  auto* layer = new TYRNMapBitmapLayer(bitmap);
  map->AddLayerToArea(layer, area, 1);

  LYRSaveAsPanel* panel = LYRSaveAsPanel::Instance(layer, 0, 0);
  ASSERT_NE(panel, nullptr);
  LYRSaveAsEntry* item = panel->GetItem(0);
  ASSERT_STREQ(item->GetClassName(), "LYRBitmapSaveAsArea");
  const std::string out = dir.file("saved mask.zyq");
  item->GetFileSelector()->SetText(out.c_str(), 0);
  ASSERT_EQ(item->Save(), 1) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
  panel->DestroyNow();

  auto* shown = dynamic_cast<TYRNBitmapLayer*>(layer->FindPort("BitmapImage")->GetObject());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::string(shown->GetFilename()), out);
  FILE* written = shown->GetFilePointer();
  uint8_t read[4] = {0, 0, 0, 0};
  GDBBitmapIO(written, 0, shown->GetIndex(), 0, 0, 16, 2, read, 16, 2);
  EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(bits, bits + 4));
  char description[256] = {};
  GDBSegDescIO(written, 0, GDB_SEG_BITMAP, shown->GetIndex(), description);
  EXPECT_STREQ(description, "Wet fields");
}

// Saved into an open file of another coordinate system, the channel
// comes into the map as a layer of its own; the old layer still shows its
// source.
TEST_F(SaveAsAreasTest, AChannelSavedInAnotherSystemComesBesideTheOldLayer) {
  auto native = [&](const char* file, const char* system) {
    const std::string path = dir.file(file);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSide, kSide, 1, GDB_CHAN_8U, "BAND");
    EXPECT_NE(fp, nullptr);
    char geosys[64];
    std::snprintf(geosys, sizeof geosys, "%s", system);
    double x = 500000, width = 30, y = 4000000, height = -30;
    GDBGeorefIO(fp, 1, geosys, &x, &width, &y, &height);
    GDBClose(fp);
    return path;
  };
  const std::string utm = native("utm.zyq", "UTM    11 D000");
  const std::string other = native("other.zyq", "UTM    12 D000");
  FMFileManager* files = GetProjectFileManager();
  TYRNFile* from = files->GetTYRNFile(files->OpenFile(utm.c_str(), "r"));
  TYRNFile* into = files->GetTYRNFile(files->OpenFile(other.c_str(), "r+"));
  ASSERT_NE(from, nullptr);
  ASSERT_NE(into, nullptr);
  auto* channel = static_cast<TYRNRasterLayer*>(from->GetLayerRef(GDB_LAYERTYPE_IMAGE, 1));
  auto* layer = new TYRNMapRGBLayer(channel, nullptr, nullptr, -1);
  map->AddLayerToArea(layer, area, 1);
  const int before = area->GetLayerCount();
  LYRChannelSaveAsArea* item = AreaFor(layer);
  ASSERT_NE(item, nullptr);
  item->GetFormatSelector()->SelectFormat(GDB_FORMAT_NATIVE);
  item->GetFileSelector()->SetText(other.c_str(), 0);
  ASSERT_EQ(item->Save(), 1) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
  LYRSaveAsPanel::Current()->DestroyNow();
  EXPECT_EQ(into->GetChanNum(), 2) << "the channel was added to the open file";
  EXPECT_EQ(layer->FindPort("RedImage")->GetObject(), channel);
  EXPECT_EQ(area->GetLayerCount(), before + 1);
}

// The properties window shows the output's settings and OK stores what
// the menus then show; Cancel stores nothing.
TEST_F(SaveAsAreasTest, ThePropertiesWindowSetsTheOutputOnOkOnly) {
  LYRChannelSaveAsArea* item = AreaFor(grey);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->GetPropertiesButton(0), nullptr);
  for (const char* button : {"CancelB", "OkB"}) {
    SCOPED_TRACE(button);
    item->GetPropertiesButton(0)->SendEvent(new WUXSelectEvent(item->GetPropertiesButton(0)));
    OutputLayerPropertiesPanel* panel = OutputLayerPropertiesPanel::Current();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetText(), "Output Layer Properties");
    EXPECT_STREQ(panel->GetOutputTypeMenu()->GetText(), "8 Bit Unsigned");
    EXPECT_STREQ(panel->GetScalingMenu()->GetText(), "NONE");
    EXPECT_EQ(panel->GetInputLayerRow()->IsVisible(), 0);
    WUXElement* table = panel->FindElement("EnhancementA|OutputLUTCB");
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->GetText(), "None");
    WUXElement* asDefault = panel->FindElement("EnhancementA|SaveAsDefaultLUTCB");
    ASSERT_NE(asDefault, nullptr);
    EXPECT_EQ(asDefault->IsSensitive(), 0) << "no table is written";
    panel->GetOutputTypeMenu()->SetText("16 Bit Unsigned", 1);
    panel->GetScalingMenu()->SetText("LIN", 1);
    WUXElement* pressed = panel->FindElement(button);
    ASSERT_NE(pressed, nullptr);
    pressed->SendEvent(new WUXSelectEvent(pressed));
    XOMGetDispatcher()->Dispatch(EvAllButLowest);
    EXPECT_EQ(OutputLayerPropertiesPanel::Current(), nullptr) << "each showing builds the window anew";
    if (std::string(button) == "CancelB") {
      EXPECT_EQ(item->GetOutput(0).outputType, GDB_CHAN_8U);
      EXPECT_EQ(item->GetOutput(0).method, "NONE");
    }
  }
  EXPECT_EQ(item->GetOutput(0).outputType, GDB_CHAN_16U);
  EXPECT_EQ(item->GetOutput(0).method, "LIN");
}

// A style table and its symbol set are saved from the window into files of
// their own: without a name each warns and writes nothing; a file of the
// name that is there is replaced once the user agrees, and what is written
// reads back.
TEST_F(SaveAsAreasTest, AStyleTableAndASymbolSetSaveIntoTheFileNamed) {
  LYRRegisterSaveAsAreas();
  RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 1, 1));
  ASSERT_NE(rst, nullptr);
  rst->CreateGroup("Group", 0, 0);
  ASSERT_GE(rst->AddStyle(ARTBuildStyle("oak", 1, 0, 0, nullptr), "oak", 0), 0);
  ASSERT_GT(rst->GetNumberOfSymbolFiles(), 0);
  auto* set = new TYRNSymbolDataSet(rst, 0);
  const std::string styles = dir.file("old styles.rst");
  const std::string symbols = dir.file("marks.sym");
  {
    FILE* old = std::fopen(styles.c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fputs("an older file of the name\n", old);
    std::fclose(old);
  }
  const struct Case {
    TYRNObject* object;
    const char* className;
    std::string path;
  } cases[] = {{rst, "LYRRSTSaveAsArea", styles}, {set, "LYRSYMSaveAsArea", symbols}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    LYRSaveAsPanel* panel = LYRSaveAsPanel::Instance(c.object, 0, 0);
    ASSERT_NE(panel, nullptr);
    LYRSaveAsEntry* item = panel->GetItem(0);
    ASSERT_STREQ(item->GetClassName(), c.className);
    DialogLog::texts.clear();
    item->GetFileSelector()->SetText("", 0);
    EXPECT_EQ(item->Save(), 0);
    ASSERT_EQ(DialogLog::texts.size(), 1u);
    EXPECT_EQ(DialogLog::texts[0], "You must specify an output file name!");
    DialogLog::texts.clear();
    item->GetFileSelector()->SetText(c.path.c_str(), 0);
    EXPECT_EQ(item->Save(), 1) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
    panel->DestroyNow();
  }
  EXPECT_EQ(GDBTestOpen(styles.c_str()), GDB_FORMAT_RST);
  RSTAbstract* reread = map->FindRSTById(map->AddRSTsOfFileName(styles.c_str()));
  ASSERT_NE(reread, nullptr);
  EXPECT_NE(reread->GetStyleByKey("oak"), nullptr);
  FILE* fp = GDBOpen(symbols.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_GT(GDBSegNext(fp, GDB_SEG_VECTOR, 0), 0);
  GDBClose(fp);
  set->DestroyNow();
}

// The fields box checked while its table had a column highlighted, then
// the highlight gone: every field is written. The source was read-only and
// the layer written is not: the map layer shows it and may now be edited.
int gHighlighted = 1;
int OneColumnHighlighted(GDBLayer_t*, int** columns, int* count) {
  *count = gHighlighted;
  *columns = static_cast<int*>(std::malloc(sizeof(int)));
  **columns = 1;
  return 1;
}

TEST_F(SaveAsAreasTest, AVectorLayerWithoutAHighlightedFieldAnyMoreGoesWithAllItsFields) {
  const std::string shapes = dir.file("towns.zyq");
  int segment = 0;
  {
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, shapes.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* gdb = GDBCreateLayer(fp, "Towns", "Towns", "");
    const int name = GDBAddField(gdb, "NAME", GDB_FIELD_STRING, nullptr);
    GDBAddField(gdb, "CODE", GDB_FIELD_INTEGER, nullptr);
    for (const char* town : {"alpha", "beta"}) {
      const GDBVertex at{1, 2, 0};
      const int id = GDBCreateShape(gdb, -1);
      GDBSetVertices(gdb, id, 1, &at);
      GDBSetValueString(gdb, id, name, town);
    }
    segment = GDBLayer2Segment(gdb);
    GDBClose(fp);
  }
  FMFileManager* files = GetProjectFileManager();
  auto* layer = new TYRNMapVectorLayer(files->OpenFile(shapes.c_str(), "r"), segment, nullptr, 0);
  map->AddLayer(layer, area, 0, 0, 1);
  ASSERT_FALSE(layer->IsWritable());
  LYRHighlightedColumnsFunc former = LYRGetHighlightedColumnsFunc();
  LYRSetHighlightedColumnsFunc(OneColumnHighlighted);
  gHighlighted = 1;
  LYRSaveAsPanel* panel = LYRSaveAsPanel::Instance(layer, 0, 0);
  auto* item = panel ? dynamic_cast<LYRVectorSaveAsArea*>(panel->GetItem(0)) : nullptr;
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->GetSelectionBox()->IsSensitive()) << "nothing is selected";
  ASSERT_TRUE(item->GetSelectedFieldsBox()->IsSensitive());
  static_cast<WUXCheckBox*>(item->GetSelectedFieldsBox())->SetPressed(1, 0);
  gHighlighted = 0;
  const std::string out = dir.file("all fields.zyq");
  item->GetFormatSelector()->SelectFormat(GDB_FORMAT_NATIVE);
  item->GetFileSelector()->SetText(out.c_str(), 0);
  DialogLog::texts.clear();
  EXPECT_EQ(item->Save(), 1) << (DialogLog::texts.empty() ? "" : DialogLog::texts.back());
  LYRSetHighlightedColumnsFunc(former);
  panel->DestroyNow();
  EXPECT_TRUE(layer->IsWritable());
  auto* shown = dynamic_cast<TYRNLayer*>(layer->FindPort("Vector")->GetObject());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::string(shown->GetFilename() ? shown->GetFilename() : ""), out);
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* written = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
  ASSERT_NE(written, nullptr);
  EXPECT_GE(GDBGetFieldIndex(written, "NAME"), 0);
  EXPECT_GE(GDBGetFieldIndex(written, "CODE"), 0);
  EXPECT_EQ(GDBGetNumShapes(written), 2);
  GDBClose(fp);
}

}  // namespace saveasareas_test

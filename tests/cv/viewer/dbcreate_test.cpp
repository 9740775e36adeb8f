// New files made through the creation manager in the started program on
// the headless screen: File Utility > File > New..., the type selector and
// the native raster panel, the simple vector formats, the size estimate
// and the failures that must leave no file behind. The native file is read
// back with the independent reader of its header.
#include "cv/viewer/dbcreate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../base/gdbfrmts/zyqdsk/zyqdsk_reader.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "browserprogram.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/legacygeoref.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace dbcreate_test {

using browserprogram::gAnswer;
using browserprogram::gShown;
using browserprogram::Ops;
using browserprogram::Press;
using browserprogram::SizeOf;
using browserprogram::Type;

// The manager of the File Utility's context after File > New..., its type
// selector shown.
DBCreate_t* NewFromTheFileUtility(Ops& o) {
  EXPECT_NE(o.Browse(o.Fixture()), nullptr);
  o.Choose("FBMainFileMI|FBMainFileNewMI");
  DBCreate_t* m = FindCreationManager(o.browser->GetContext());
  EXPECT_NE(m, nullptr);
  return m;
}

// The selector with the name typed and the native format chosen, through
// to the native panel.
void OnToTheNativePanel(DBCreate_t* m, const std::string& name) {
  Type(m->nameField, name);
  m->typeChoice->SetSelection(0, 1, 0);
  Press(m->typeSelector, "NewB");
}

TEST(DBCreate, NewMakesANativeFileTheBrowserShows) {
  IN_FRESH_PROCESS([] {
    Ops o;
    DBCreate_t* m = NewFromTheFileUtility(o);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->typeSelector, nullptr);
    EXPECT_STREQ(m->typeSelector->GetText(), "New File Type Selector");
    EXPECT_TRUE(m->typeSelector->IsShowing());
    EXPECT_STREQ(m->nameField->GetText(), "untitled.zyq");

    const std::string path = o.dir.file("made.zyq");
    OnToTheNativePanel(m, path);
    WUXWindow* panel = m->panels[GDB_FORMAT_NATIVE];
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetText(), "ZYQDSK File Creation");
    EXPECT_FALSE(m->typeSelector->IsShowing());
    EXPECT_STREQ(m->fileField->GetText(), path.c_str());
    Type(m->channelFields[0], "2");
    Type(m->facilityField, "Field lab");
    Type(m->descriptionField, "Two bands");
    SetGeorefUnits(m->georef, "UTM    11 S D000", nullptr);
    GeorefSetTransform(m->georef, 500000, 30, 4000000, -30, 0, 0, 1);
    programstart::Settle();
    gShown.clear();
    gAnswer = 1;
    Press(panel, "CreateB");
    ASSERT_EQ(gShown.size(), 1u);
    // Two bytes a pixel: 1,024 bytes a line round to 1,536.
    EXPECT_NE(gShown[0].find("up to about 0.81 Mbytes"), std::string::npos) << gShown[0];

    zyqtest::File file(path);
    EXPECT_EQ(file.h.width, 512);
    EXPECT_EQ(file.h.height, 512);
    EXPECT_EQ(file.h.channels, 2);
    EXPECT_EQ(std::vector<int64_t>(file.h.counts, file.h.counts + 4), (std::vector<int64_t>{2, 0, 0, 0}));
    EXPECT_EQ(file.bytes.substr(112, 9), "Field lab");
    EXPECT_EQ(file.bytes.substr(144, 9), "Two bands");
    EXPECT_FALSE(panel->IsShowing());

    // The browser follows its context onto the new file.
    ASSERT_NE(o.browser->GetFileNode(), nullptr);
    FILE* shown = o.File();
    EXPECT_NE(std::string(fp2filename(shown)).find("made.zyq"), std::string::npos);
    char units[21] = {};
    double x0 = 0, a = 0, y0 = 0, e = 0;
    GDBGeorefIO(shown, 0, units, &x0, &a, &y0, &e);
    EXPECT_EQ(std::string(units).substr(0, 3), "UTM") << units;
    EXPECT_DOUBLE_EQ(x0, 500000);
    EXPECT_DOUBLE_EQ(a, 30);
    EXPECT_DOUBLE_EQ(y0, 4000000);
    EXPECT_DOUBLE_EQ(e, -30);
  });
}

// The estimate's cases: a line that fills its blocks exactly takes one
// more, an empty line one block.
TEST(DBCreate, TheSizeEstimateRoundsEachLinePastItsBlocks) {
  const struct {
    int counts[4];
    int pixels, lines;
    double megabytes;
  } cases[] = {{{1, 0, 0, 0}, 512, 512, 0.564},
               {{0, 0, 2, 1}, 100, 1, 1024 / 1048576.0 + 0.064},
               {{0, 0, 0, 0}, 100, 1, 512 / 1048576.0 + 0.064},
               {{0, 1, 0, 0}, 100, 2048, 1.064}};
  for (const auto& c : cases)
    EXPECT_NEAR(ZyqdskSizeEstimate(c.counts, c.pixels, c.lines), c.megabytes, 1e-9)
        << c.counts[0] << c.counts[1] << c.counts[2] << c.counts[3] << " " << c.pixels;
}

// A georeferencing left without a projection gives a file in pixel units.
TEST(DBCreate, NoProjectionGivesPixelUnits) {
  IN_FRESH_PROCESS([] {
    Ops o;
    DBCreate_t* m = NewFromTheFileUtility(o);
    ASSERT_NE(m, nullptr);
    const std::string path = o.dir.file("plain.zyq");
    OnToTheNativePanel(m, path);
    gAnswer = 1;
    Press(m->panels[GDB_FORMAT_NATIVE], "CreateB");
    FILE* made = GDBOpen(path.c_str(), "r");
    ASSERT_NE(made, nullptr);
    char units[21] = {};
    GDBGeorefIO(made, 0, units, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(units).substr(0, 5), "PIXEL") << units;
    GDBClose(made);
  });
}

// OK on the name of an existing file warns and makes nothing; Cancel at
// the review question keeps the panel up and makes nothing; a folder the
// user may not write to and a disk that fills up report the runtime's text
// and leave no file.
TEST(DBCreate, RefusedAndFailedCreationsLeaveNoFile) {
  IN_FRESH_PROCESS([] {
    Ops o;
    DBCreate_t* m = NewFromTheFileUtility(o);
    ASSERT_NE(m, nullptr);
    const std::string existing = o.dir.file("ops.zyq");
    const int64_t before = SizeOf(existing);
    gShown.clear();
    Type(m->nameField, existing);
    Press(m->typeSelector, "NewB");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "File " + existing + " already exists.");
    EXPECT_EQ(SizeOf(existing), before);
    EXPECT_EQ(m->panels[GDB_FORMAT_NATIVE], nullptr) << "no panel for an existing name";

    const std::string path = o.dir.file("never.zyq");
    OnToTheNativePanel(m, path);
    WUXWindow* panel = m->panels[GDB_FORMAT_NATIVE];
    ASSERT_NE(panel, nullptr);
    gAnswer = 0;
    Press(panel, "CreateB");
    EXPECT_EQ(SizeOf(path), -1) << "cancelled at the review";
    EXPECT_TRUE(panel->IsShowing());

    gAnswer = 1;
    const std::string folder = o.dir.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (const WriteFault& fault : kWriteFaults) {
      gShown.clear();
      const std::string name = folder + "/big.zyq";
      Type(m->fileField, name);
      Type(m->channelFields[0], "4");
      WithWriteFault(fault, folder, 200000, [&] { Press(panel, "CreateB"); });
      ASSERT_EQ(gShown.size(), 2u) << fault.what;
      EXPECT_EQ(gShown[1].rfind("Could not create the ZYQDSK file.\n", 0), 0u) << gShown[1];
      EXPECT_GT(gShown[1].size(), std::string("Could not create the ZYQDSK file.\n").size())
          << fault.what << ": the runtime's text is shown";
      EXPECT_EQ(SizeOf(name), -1) << fault.what << ": nothing is left";
      EXPECT_TRUE(panel->IsShowing()) << fault.what;
    }
  });
}

// AutoCAD DXF is created at once: for a context it is bound there without
// a message, for the program's own manager the message says it was made.
TEST(DBCreate, ADxfFileForAContextOrForTheProgram) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Context_t* context = CreateNamedContext("DxfTest", 0, 0, 0);
    const std::string bound = o.dir.file("bound.dxf");
    DBCreate_t* m = OpenCreationManager(context, bound.c_str(), 2);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->typeSelector->GetText(), "New Vector File");
    EXPECT_EQ(m->otherRaster, nullptr) << "a vector list has no raster menu";
    ASSERT_STREQ(m->typeChoice->GetText(), "ZYQDSK (.zyq)");
    m->typeChoice->SetSelection(1, 1, 0);
    EXPECT_EQ(m->format, 15);
    gShown.clear();
    Press(m->typeSelector, "NewB");
    EXPECT_TRUE(gShown.empty());
    ASSERT_NE(context->file, nullptr);
    EXPECT_EQ(fp2type(context->file), 15);
    context->AttachFile(nullptr, 0);
    EXPECT_GE(SizeOf(bound), 0) << "the drawing is on the disk";

    const std::string loose = o.dir.file("loose.dxf");
    DBCreate_t* program = OpenCreationManager(nullptr, loose.c_str(), 2);
    ASSERT_NE(program, m);
    program->typeChoice->SetSelection(1, 1, 0);
    Press(program->typeSelector, "NewB");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Requested AutoCAD DXF file created.");
  });
}

// "Other Raster Format" makes its menu sensitive and takes the format of
// the menu's entry.
TEST(DBCreate, OtherRasterFormatTakesItsMenu) {
  IN_FRESH_PROCESS([] {
    Ops o;
    DBCreate_t* m = OpenCreationManager(nullptr, o.dir.file("other.img").c_str(), 1);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->typeSelector->GetText(), "New Raster File");
    ASSERT_NE(m->otherRaster, nullptr);
    EXPECT_EQ(m->otherVector, nullptr);
    EXPECT_FALSE(m->otherRaster->IsSensitive());
    int index = 0;
    while (m->typeChoice->VerifySelection(index + 1)) ++index;
    m->typeChoice->SetSelection(index, 1, 0);
    EXPECT_STREQ(m->typeChoice->GetText(), "Other Raster Format");
    EXPECT_TRUE(m->otherRaster->IsSensitive());
    const std::string entry = m->otherRaster->GetText() ? m->otherRaster->GetText() : "";
    const GDBInfo_s* info = GDBGetFormatInfo(m->format);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(entry.substr(0, entry.find(':')), info->ShortName) << entry;
    EXPECT_NE(m->format, 3);
  });
}

}  // namespace dbcreate_test

namespace dbcreate_test {

// Chooses the type selector's entry of that text; false when it has none.
bool ChooseType(DBCreate_t* m, const char* text) {
  for (int i = 0; m->typeChoice->VerifySelection(i) && i >= 0; ++i) {
    m->typeChoice->SetSelection(i, 1, 0);
    if (m->typeChoice->GetText() && std::string(m->typeChoice->GetText()) == text) return true;
  }
  return false;
}

std::vector<std::string> RadioTexts(WUXRadioManager* group) {
  std::vector<std::string> texts;
  if (!group) return texts;
  const WUXArray& buttons = group->GetRadioButtons();
  for (int i = 0; i < buttons.GetCount(); ++i)
    texts.push_back(static_cast<WUXElement*>(buttons[i])->GetText() ? static_cast<WUXElement*>(buttons[i])->GetText()
                                                                    : "");
  return texts;
}

// Drivers at spare format numbers with only the channel functions named.
int ByteIO(FILE*, int, int, int, int, int, uint8_t*, int, int, int, const int*) { return 0; }
int RealIO(FILE*, int, int, int, int, int, float*, int, int, int, const int*) { return 0; }
FILE* NoCreate(const char*, int, int, int, int, const char*) { return nullptr; }
void RegisterFake(int format, const char* code, bool byte, bool real) {
  GDBInfo_s* info = GDBRegister(format);
  std::strcpy(info->ShortName, code);
  info->Description = "Fake channels";
  info->Create = NoCreate;
  if (byte) info->ByteChanIO = ByteIO;
  if (real) info->RealChanIO = RealIO;
}

// The generic panel builds itself from the driver: byte and real channels
// offer 8U and 32R; real channels alone no choice and type 4; a vector
// format no channels and no georeferencing. A driver that refuses keeps
// the panel up with the reason.
TEST(DBCreate, TheGenericPanelFollowsTheDriver) {
  IN_FRESH_PROCESS([] {
    Ops o;
    RegisterFake(191, "FBR", true, true);
    RegisterFake(192, "FRO", false, true);
    DBCreate_t* m = OpenCreationManager(nullptr, o.dir.file("generic.img").c_str(), 0);
    ASSERT_NE(m, nullptr);
    for (int format : {191, 192, 65}) {
      m->format = format;
      Type(m->nameField, o.dir.file("generic" + std::to_string(format)));
      CreateFromTypeCB(m);
      programstart::Settle();
    }
    DBGenericCreatePanel* both = m->genericPanels[191];
    ASSERT_NE(both, nullptr);
    EXPECT_STREQ(both->window->GetText(), "Fake channels Creation");
    EXPECT_EQ(RadioTexts(both->dataTypes), (std::vector<std::string>{"8U", "32R"}));
    EXPECT_NE(both->channelsField, nullptr);
    EXPECT_NE(m->geoEdits[191], nullptr);

    DBGenericCreatePanel* real = m->genericPanels[192];
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->dataTypes, nullptr);
    EXPECT_EQ(real->dataType, 4);

    DBGenericCreatePanel* shapes = m->genericPanels[65];
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(shapes->channelsField, nullptr);
    EXPECT_EQ(shapes->sizeControl, nullptr);
    EXPECT_EQ(m->geoEdits[65], nullptr);

    gShown.clear();
    Press(both->window, "CreateB");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].rfind("Could not create the file.", 0), 0u) << gShown[0];
    EXPECT_TRUE(both->window->IsShowing()) << "the panel stays for a correction";
  });
}

// An Erdas file of four 16-bit channels made through the selector opens in
// the program and in an outside reader; the Sun raster panel's 24-bit
// choice gives three channels.
TEST(DBCreate, ErdasAndSunRasterFiles) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Context_t* context = CreateNamedContext("ErdasTest", 0, 0, 0);
    const std::string erdas = o.dir.file("scene.lan");
    DBCreate_t* m = OpenCreationManager(context, erdas.c_str(), 0);
    ASSERT_TRUE(ChooseType(m, "Erdas .LAN/.GIS"));
    EXPECT_EQ(m->format, 9);
    Press(m->typeSelector, "NewB");
    DBFormatPanel* p = m->formatPanels[9];
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->window->GetText(), "Erdas File Creation");
    Type(p->pixelsField, "64");
    Type(p->linesField, "32");
    Type(p->channelsField, "4");
    p->fileType->SetSelection(1, 1, 0);
    programstart::Settle();
    Press(p->window, "CreateB");
    EXPECT_EQ(m->channels[3], 4);
    ASSERT_NE(context->file, nullptr);
    EXPECT_EQ(fp2type(context->file), 9);
    EXPECT_EQ(GDBChanNum(context->file), 4);
    EXPECT_EQ(GDBChanType(context->file, 1), 3);
    context->AttachFile(nullptr, 0);
    int status = 0;
    const std::string info = CommandOutput("gdalinfo " + ShellWord(erdas) + " 2>&1", &status);
    if (status == 127) {
      std::fprintf(stderr, "gdalinfo is not installed: the outside check is left out\n");
    } else {
      EXPECT_NE(info.find("Size is 64, 32"), std::string::npos) << info;
      EXPECT_NE(info.find("Band 4 "), std::string::npos) << info;
      EXPECT_NE(info.find("Int16"), std::string::npos) << "16-bit samples: " << info;
    }

    const std::string sun = o.dir.file("scene.ras");
    OpenCreationManager(context, sun.c_str(), 0);
    ASSERT_TRUE(ChooseType(m, "Sun Rasterfile"));
    Press(m->typeSelector, "NewB");
    DBFormatPanel* s = m->formatPanels[14];
    ASSERT_NE(s, nullptr);
    Type(s->pixelsField, "20");
    Type(s->linesField, "10");
    s->fileType->SetSelection(1, 1, 0);
    programstart::Settle();
    Press(s->window, "CreateB");
    ASSERT_NE(context->file, nullptr);
    EXPECT_EQ(fp2type(context->file), 14);
    EXPECT_EQ(GDBChanNum(context->file), 3);
  });
}

}  // namespace dbcreate_test

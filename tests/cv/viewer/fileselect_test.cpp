// The context database selector in the started program on the headless
// screen: the answers to the file selector in each mode, the hand-over of
// a new name to the creation manager, the raw definition of a file no
// driver reads with its ".aux" question, and the File Utility's entry.
#include "cv/viewer/fileselect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "browserprogram.h"
#include "cv/viewer/dbcreate.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/window.h"

namespace fileselect_test {

using browserprogram::gAnswer;
using browserprogram::gShown;
using browserprogram::Ops;
using browserprogram::Press;
using browserprogram::SizeOf;
using browserprogram::Type;

// The selector of the context answered with the path.
FileSelect_t* Choose(Context_t* context, int mode, const std::string& path) {
  WUXFileSelector::PushResponse(path.c_str());
  FileSelect_t* record = OpenContextDatabaseSelector(context, mode);
  programstart::Settle();
  return record;
}

// Mode 0 with a missing name warns with the runtime's text; mode 1 with
// ".dxf" asks for a native file and makes nothing; mode 1 with ".zyq" and
// Yes makes a one-pixel file bound to the context.
TEST(FileSelect, MissingFilesByMode) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Context_t* context = CreateNamedContext("SelectTest", 0, 0, 0);
    const std::string missing = o.dir.file("missing.zyq");
    gShown.clear();
    FileSelect_t* record = Choose(context, 0, missing);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->selector->GetName(), "DatabaseFS");
    ASSERT_GE(gShown.size(), 1u);
    const std::string head = "Unable to open file:" + missing + "\n\n";
    EXPECT_EQ(gShown[0].rfind(head, 0), 0u) << gShown[0];
    EXPECT_GT(gShown[0].size(), head.size()) << "the runtime's text follows";
    EXPECT_EQ(context->file, nullptr);
    EXPECT_EQ(SizeOf(missing), -1);

    gShown.clear();
    const std::string drawing = o.dir.file("plan.dxf");
    Choose(context, 1, drawing);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "The selected file must be ZYQDSK file.");
    EXPECT_EQ(SizeOf(drawing), -1);

    gShown.clear();
    gAnswer = 1;
    Choose(context, 1, missing);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "The file:" + missing + " does not exist.\nDo you want to create it?");
    ASSERT_NE(context->file, nullptr);
    EXPECT_EQ(GDBChanXSize(context->file), 1);
    EXPECT_EQ(GDBChanNum(context->file), 0);
  });
}

// Mode 2 hands a new name to the creation manager, and the file it makes
// is bound to the context through the selector.
TEST(FileSelect, ANewNameGoesToTheCreationManager) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Context_t* context = CreateNamedContext("CreateTest", 0, 0, 0);
    const std::string path = o.dir.file("fresh.zyq");
    FileSelect_t* record = Choose(context, 2, path);
    ASSERT_NE(record, nullptr);
    DBCreate_t* m = FindCreationManager(context);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, path);
    EXPECT_EQ(m->nameGiven, 1);
    ASSERT_TRUE(m->typeSelector->IsShowing());
    Press(m->typeSelector, "NewB");
    gAnswer = 1;
    Press(m->panels[3], "CreateB");
    ASSERT_NE(context->file, nullptr);
    EXPECT_NE(std::string(fp2filename(context->file)).find("fresh.zyq"), std::string::npos);
    EXPECT_EQ(record->file, nullptr) << "the record handed the file over";
    EXPECT_FALSE(record->shown);
  });
}

// Cancelling the creation of a name the selector handed over brings the
// context's file selection back, which then takes another choice.
TEST(FileSelect, CancelledCreationBringsTheSelectionBack) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Context_t* context = CreateNamedContext("CancelTest", 0, 0, 0);
    FileSelect_t* record = Choose(context, 2, o.dir.file("later.zyq"));
    ASSERT_NE(record, nullptr);
    DBCreate_t* m = FindCreationManager(context);
    ASSERT_NE(m, nullptr);
    const std::string existing = o.Fixture();
    WUXFileSelector::PushResponse(existing.c_str());
    Press(m->typeSelector, "CancelB");
    EXPECT_FALSE(m->typeSelector->IsShowing());
    ASSERT_NE(context->file, nullptr) << "the selection came back and took the existing file";
    EXPECT_NE(std::string(fp2filename(context->file)).find("ops.zyq"), std::string::npos);
    EXPECT_EQ(SizeOf(o.dir.file("later.zyq")), -1);
  });
}

// A 100 x 50 byte file no driver reads, defined as raw: a negative header
// is refused and shown as 0; the accepted definition opens the file with
// its bytes as pixels. No to the ".aux" question opens all the same and
// asks again next time; Yes writes the side file.
TEST(FileSelect, AnUnknownFileIsDefinedAsRaw) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Context_t* context = CreateNamedContext("RawTest", 0, 0, 0);
    const std::string path = o.dir.file("bytes.dat");
    std::string bytes(100 * 50, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7) & 0xff);
    WriteFile(path, bytes);
    const std::string side = o.dir.file("bytes.aux");

    for (int round = 0; round < 2; ++round) {
      gShown.clear();
      gAnswer = 1;
      FileSelect_t* record = Choose(context, 0, path);
      ASSERT_NE(record, nullptr);
      ASSERT_EQ(gShown.size(), 1u) << "round " << round;
      EXPECT_EQ(gShown[0], "File '" + path +
                               "' is not a recognised database.\nDo you wish to define it as a raw "
                               "image file?");
      ASSERT_NE(record->rawPanel, nullptr);
      EXPECT_STREQ(record->rawPanel->GetText(), ("File: " + path).c_str());
      EXPECT_TRUE(record->rawPanel->IsShowing());
      if (round == 0) {
        Type(record->headerField, "-4");
        gShown.clear();
        Press(record->rawPanel, "AcceptB");
        ASSERT_EQ(gShown.size(), 1u);
        EXPECT_EQ(gShown[0], "Header bytes cannot be negative.");
        EXPECT_STREQ(record->headerField->GetText(), "0");
        EXPECT_TRUE(record->rawPanel->IsShowing());
        Type(record->pixelsField, "100");
        Type(record->linesField, "50");
        Type(record->channelsField, "1");
      } else {
        EXPECT_STREQ(record->pixelsField->GetText(), "100") << "the panel keeps the values typed";
      }
      gShown.clear();
      gAnswer = round == 0 ? 0 : 1;  // No to the side file, then Yes
      Press(record->rawPanel, "AcceptB");
      ASSERT_EQ(gShown.size(), 1u);
      EXPECT_EQ(gShown[0], "Should this definition be saved in an .aux file?");
      ASSERT_NE(context->file, nullptr);
      EXPECT_EQ(GDBChanXSize(context->file), 100);
      EXPECT_EQ(GDBChanYSize(context->file), 50);
      uint8_t row[100] = {};
      const int one = 1;
      GDBByteChanIO(context->file, 0, 0, 7, 100, 1, row, 100, 1, 1, &one);
      EXPECT_EQ(row[3], static_cast<uint8_t>((7 * 100 + 3) * 7 & 0xff));
      EXPECT_EQ(SizeOf(side) > 0, round == 1) << "round " << round;
      context->AttachFile(nullptr, 0);
    }
    // The side file names the data file and its layout.
    const std::string written = ReadFile(side);
    EXPECT_NE(written.find("bytes.dat"), std::string::npos) << written;
    int status = 0;
    const std::string info = CommandOutput("gdalinfo " + ShellWord(path) + " 2>&1", &status);
    if (status == 127) {
      std::fprintf(stderr, "gdalinfo is not installed: the outside check is left out\n");
      return;
    }
    // An outside reader honours the side file too.
    EXPECT_NE(info.find("Size is 100, 50"), std::string::npos) << info;
    EXPECT_NE(info.find("Band 1 Block=100x1 Type=Byte"), std::string::npos) << info;
  });
}

// 16-bit signed samples, least significant byte first, on two channels:
// each channel takes type 2 and byte order 1.
TEST(FileSelect, RawSixteenBitSignedLittleEndian) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Context_t* context = CreateNamedContext("Raw16", 0, 0, 0);
    const std::string path = o.dir.file("words.dat");
    WriteFile(path, std::string(10 * 4 * 2 * 2, '\1'));
    gAnswer = 1;
    FileSelect_t* record = Choose(context, 0, path);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->rawPanel, nullptr);
    Type(record->headerField, "0");
    Type(record->pixelsField, "10");
    Type(record->linesField, "4");
    Type(record->channelsField, "2");
    record->dataTypeChoice->SetSelection(2, 1, 0);
    record->byteOrderChoice->SetSelection(1, 1, 0);
    programstart::Settle();
    EXPECT_EQ(record->dataType, 2);
    gAnswer = 0;
    Press(record->rawPanel, "AcceptB");
    ASSERT_NE(context->file, nullptr);
    for (int c = 1; c <= 2; ++c) {
      EXPECT_EQ(GDBChanType(context->file, c), 2);
      int64_t offset = 0, pixel = 0, line = 0;
      int order = -1;
      char name[4096];
      GDBGetChanInfo(context->file, c, name, sizeof name, &offset, &pixel, &line, &order);
      EXPECT_EQ(order, 1) << "channel " << c;
    }
  });
}

// A side file already beside the data file is replaced only when the user
// says so: No keeps it as it was, and the definition opens all the same.
TEST(FileSelect, AnExistingSideFileIsKeptUnlessReplacing) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Context_t* context = CreateNamedContext("RawSide", 0, 0, 0);
    const std::string path = o.dir.file("scan.dat"), side = o.dir.file("scan.aux");
    WriteFile(path, std::string(20 * 10, '\5'));
    WriteFile(side, "kept notes of another tool\n");
    gAnswer = 1;
    FileSelect_t* record = Choose(context, 0, path);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->rawPanel, nullptr);
    Type(record->headerField, "0");
    Type(record->pixelsField, "20");
    Type(record->linesField, "10");
    Type(record->channelsField, "1");
    // Yes to saving, then No to replacing.
    static int answers = 0;
    answers = 0;
    WUXSetDialogShower([](WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
      std::string text;
      for (int i = 0; lines && lines[i]; ++i) text += std::string(i ? "\n" : "") + lines[i];
      gShown.push_back(text);
      return ++answers == 1 ? 1 : 0;
    });
    gShown.clear();
    Press(record->rawPanel, "AcceptB");
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[1], "The file " + side + " exists already.\nDo you want to replace it?");
    EXPECT_EQ(ReadFile(side), "kept notes of another tool\n");
    ASSERT_NE(context->file, nullptr);
    EXPECT_EQ(GDBChanXSize(context->file), 20);
  });
}

// Invalid dimensions: one warning, pixels emptied, lines kept, channels 1.
TEST(FileSelect, RawDimensionsAreChecked) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Context_t* context = CreateNamedContext("RawDims", 0, 0, 0);
    const std::string path = o.dir.file("odd.dat");
    WriteFile(path, std::string(500, 'x'));
    gAnswer = 1;
    FileSelect_t* record = Choose(context, 0, path);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->rawPanel, nullptr);
    Type(record->headerField, "0");
    Type(record->pixelsField, "0");
    Type(record->linesField, "100");
    Type(record->channelsField, "0");
    gShown.clear();
    Press(record->rawPanel, "AcceptB");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Cannot create database with invalid file dimensions.");
    EXPECT_STREQ(record->pixelsField->GetText(), "");
    EXPECT_STREQ(record->linesField->GetText(), "100");
    EXPECT_STREQ(record->channelsField->GetText(), "1");
    EXPECT_TRUE(record->rawPanel->IsShowing());
    Press(record->rawPanel, "CancelB");
    EXPECT_FALSE(record->rawPanel->IsShowing());
    EXPECT_EQ(record->file, nullptr);
    EXPECT_EQ(context->file, nullptr);
  });
}

// A request whose target is no context opens the File Utility on a
// "FUtilityDefault" context of 512 x 512 pixels, which later requests
// reuse.
TEST(FileSelect, TheBrowserRequestFindsAContext) {
  IN_FRESH_PROCESS([] {
    Ops o;
    Georef_t* stranger = CreateGeoref();  // any object that is no context
    WPopupEvent request(stranger);
    request.SetTarget(stranger);
    FileBrowserRequestCB(&request);
    programstart::Settle();
    Context_t* made = FindContext("FUtilityDefault");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, 512);
    EXPECT_EQ(made->height, 512);
    ASSERT_NE(GetFileBrowser(), nullptr);
    EXPECT_EQ(GetFileBrowser()->GetContext(), made);
    FileBrowserRequestCB(&request);
    programstart::Settle();
    EXPECT_EQ(FindContext("FUtilityDefault"), made);
  });
}

}  // namespace fileselect_test

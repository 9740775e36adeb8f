#include "cv/viewer/rawfilepanel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/window.h"

namespace rawfilepanel_test {

namespace {

// What the boxes the program showed said, one text each; a question is
// answered as the user chooses (1 for the first button).
std::vector<std::string> gBoxes;
int gAnswer = 0;
WUXDialogShower gFormerShower = nullptr;
int RecordBox(WUXDisplay* display, WUXDialogType type, const char* title, char** lines, char** buttons,
              int defaultButton) {
  std::string text;
  for (char** line = lines; line && *line; ++line) text += std::string(text.empty() ? "" : "\n") + *line;
  gBoxes.push_back(text);
  if (type == 2) return gAnswer;
  return gFormerShower ? gFormerShower(display, type, title, lines, buttons, defaultButton) : 1;
}

void Fill(TYRNRawFilePanel* panel, const char* name, const char* text) {
  if (WUXElement* field = panel->GetControl(name)) field->SetText(text, 0);
}
std::string TextOf(TYRNRawFilePanel* panel, const char* name) {
  WUXElement* field = panel->GetControl(name);
  return field && field->GetText() ? field->GetText() : "";
}

// The user's definition of the scan below, entered in a panel of the
// application's, and accepted: the handle the panel gives.
FILE* DefineScan(const char* path) {
  auto* panel = new TYRNRawFilePanel(GetTKVApp(), path);
  Fill(panel, "HeaderTF", "4");
  Fill(panel, "PixelsTF", "6");
  Fill(panel, "LinesTF", "2");
  Fill(panel, "ChannelsTF", "2");
  if (WUXElement* interleave = panel->GetControl("InterleaveRM")) interleave->SetSelection(2, 0, 0);
  panel->Accept();
  return TYRNRawFilePanelDone() ? TYRNRawFilePanelResult() : nullptr;
}

// The file opened for display after the question is answered (1 Yes, 0
// No).
int OpenAnswering(const std::string& path, int answer) {
  gAnswer = answer;
  return GetTKVApp()->GetProject(0)->GetFileManager()->OpenForDisplay(path.c_str());
}

// A file no reader knows: four bytes of header, then two channels of 6 x 2
// bytes one after the other.
std::vector<uint8_t> WriteScan(const std::string& path) {
  std::vector<uint8_t> samples;
  for (int i = 0; i < 24; ++i) samples.push_back(static_cast<uint8_t>(11 * i + 3));
  WriteFile(path, std::string("\x01\x02\x03\x04", 4) + std::string(samples.begin(), samples.end()));
  return samples;
}

std::vector<uint8_t> Channels(FILE* fp) {
  std::vector<uint8_t> read(24, 0);
  const int list[2] = {1, 2};
  // Channel by channel, as they are stored.
  for (int c = 0; c < 2; ++c) GDBByteChanIO(fp, 0, 0, 0, 6, 2, read.data() + 12 * c, 6, 2, 1, list + c);
  return read;
}

// The definition is checked as the user enters it: a negative header is
// set back before anything else is looked at, dimensions below 1 become 1
// with one warning. Accepted, it opens the file and is kept beside it, so
// that the file opens directly the next time; cancelled, it gives nothing.
// A file that no reader knows is offered for the definition when it is
// opened for display; declined, nothing opens.
TEST(RawFilePanel, ADefinitionOfAFileNoReaderKnowsOpensItAsRawImageryNowAndNextTime) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    const std::string path = dir.file("scan data.dat");
    const std::vector<uint8_t> samples = WriteScan(path);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "", std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq",
                                                  [] { gFormerShower = WUXSetDialogShower(RecordBox); }));
    ASSERT_TRUE(programstart::PumpUntil([] { return GetTKVApp() && GetTKVApp()->GetProject(0); }));
    programstart::Settle();

    gBoxes.clear();
    auto* panel = new TYRNRawFilePanel(GetTKVApp(), path.c_str());
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), ("File: " + path).c_str());
    Fill(panel, "HeaderTF", "-1");
    EXPECT_EQ(panel->Accept(), 0);
    EXPECT_EQ(TextOf(panel, "HeaderTF"), "0");
    Fill(panel, "PixelsTF", "0");
    Fill(panel, "LinesTF", "0");
    Fill(panel, "ChannelsTF", "2");
    EXPECT_EQ(panel->Accept(), 0);
    EXPECT_EQ(TextOf(panel, "PixelsTF"), "1");
    EXPECT_EQ(TextOf(panel, "LinesTF"), "1");
    EXPECT_EQ(TextOf(panel, "ChannelsTF"), "2");
    ASSERT_EQ(gBoxes.size(), 2u);
    EXPECT_EQ(gBoxes[0], "Header bytes cannot be negative.");
    EXPECT_EQ(gBoxes[1], "Invalid file dimensions.");
    EXPECT_EQ(TYRNRawFilePanelDone(), 0) << "the dialog did not stay open for the correction";
    panel->Cancel();
    EXPECT_EQ(TYRNRawFilePanelDone(), 1);
    EXPECT_EQ(TYRNRawFilePanelResult(), nullptr);

    FILE* defined = DefineScan(path.c_str());
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(Channels(defined), samples);
    struct stat side {};
    // The side file takes the data file's name with the extension "aux".
    EXPECT_EQ(stat(dir.file("scan data.aux").c_str(), &side), 0);
    FILE* again = GDBOpen(path.c_str(), "r");
    ASSERT_NE(again, nullptr);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(again, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, 6);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(Channels(again), samples);
    GDBClose(again);

    // Opened for display, a file no reader knows is offered for the
    // definition; the user's definition opens it as the project's file.
    static std::vector<std::string> offered;
    FMSetRawFileDefiner([](const char* file) {
      offered.push_back(file);
      return DefineScan(file);
    });
    const std::string other = dir.file("other scan.dat");
    WriteScan(other);
    gBoxes.clear();
    EXPECT_EQ(OpenAnswering(other, 0), -1);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0],
              "Failed to open requested file (" + other + "),\nunrecognised format.\nDefine it as raw imagery?");
    EXPECT_TRUE(offered.empty());
    const int id = OpenAnswering(other, 1);
    EXPECT_EQ(offered, std::vector<std::string>{other});
    ASSERT_GE(id, 0);
    FILE* shown = GetTKVApp()->GetProject(0)->GetFileManager()->GetFileHandle(id);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Channels(shown), samples);
  });
}

}  // namespace

}  // namespace rawfilepanel_test

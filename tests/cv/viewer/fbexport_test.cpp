// The export panel reached through the files tree's "ExportToNew" on the
// headless screen: the dual list's rules, the written file read back by an
// outside reader, and the refusals that must create or delete nothing.
#include "cv/viewer/fbexport.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../headlessapp.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/fptable.h"
#include "browserprogram.h"
#include "cv/viewer/fbselectors.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/viewerpanels.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace fbexport_test {

namespace {

// The grid is small and not square, so swapped width and height or a transposed read would show in
// the pixel comparison.
const int kW = 24, kH = 16;

// Channels differ by 50 at the same pixel, so a band taken from the wrong channel cannot pass. The
// sum may exceed a byte: Value(23, 15, 3) is 115 + 45 + 150 = 310, which the cast wraps to 54.
// Written and expected pixels both come from here, so the wrap cancels out.
uint8_t Value(int x, int y, int c) { return static_cast<uint8_t>(x * 5 + y * 3 + c * 50); }

// One entry per dialog shown since SetUp, oldest first; an empty vector means that nothing was
// asked or refused.
std::vector<std::string> gDialogs;
int gAnswer = 1;

// Stands in for the dialog shower: it records the lines joined by newlines and returns gAnswer at
// once, so no test waits for a person. A null line array still adds an empty entry, which keeps
// the dialog countable.
int Answer(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (char** line = lines; line && *line; ++line) text += std::string(text.empty() ? "" : "\n") + *line;
  gDialogs.push_back(text);
  return gAnswer;
}

// Copies the strings, so a result taken early stays usable as the reference after the list
// changes. A null list gives an empty vector.
std::vector<std::string> Entries(WUXList* list) {
  std::vector<std::string> out;
  for (char** e = list->GetList(); e && *e; ++e) out.emplace_back(*e);
  return out;
}

// Returns the first format below 200 whose short name matches in any case and that has a Create
// function, or -1. Numbers without format info are skipped.
int FormatByShortName(const char* name) {
  for (int f = 0; f < 200; ++f)
    if (const GDBInfo_s* info = GDBGetFormatInfo(f))
      if (strcasecmp(info->ShortName, name) == 0 && info->Create) return f;
  return -1;
}

}  // namespace

// Gives each test a freshly written three-channel source, opened read-only. The helpers act as a
// person would and then drain the dispatcher, so assertions see the settled panel rather than
// events still queued.
class FBExportTest : public HeadlessAppTest {
 protected:
  // A failed assertion here skips the test body but not TearDown. The former shower is therefore
  // saved before the first assertion, and file stays null until the reopen.
  void SetUp() override {
    HeadlessAppTest::SetUp();
    ALLRegister();
    gDialogs.clear();
    gAnswer = 1;
    former = WUXSetDialogShower(Answer);
    source = dir.file("src.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, source.c_str(), kW, kH, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    char geosys[] = "UTM    11 S D000";
    double ulx = 500000, px = 30, uly = 4000000, py = -30, r1 = 0, r2 = 0;
    GDBGeorefIO2(fp, 1, geosys, &ulx, &px, &uly, &py, &r1, &r2);
    // Channels count from 1, while the buffer is row-major from 0: pixel (2, 1) lies at 1 * 24 + 2
    // = 26. Each pass writes one full channel, with the loop variable serving as the one-entry
    // channel list.
    for (int c = 1; c <= 3; ++c) {
      std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) pixels[static_cast<size_t>(y) * kW + x] = Value(x, y, c);
      GDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &c);
    }
    // The writing handle is closed before the file is opened again for reading, so the panel works
    // on what the file holds.
    GDBClose(fp);
    file = GDBOpen(source.c_str(), "r");
    ASSERT_NE(file, nullptr);
  }
  // The order matters: the context keeps a pointer to the file handle, so panel and context go
  // first, and the handle is closed only after the drain.
  void TearDown() override {
    CloseExportPanel();
    OwnDispatcher::Drain();
    // The context goes as it goes with the project, taking the panel along.
    if (Context_t* context = FindContext("FExportContext")) context->SendEvent(new WObjectDestroyEvent(context));
    OwnDispatcher::Drain();
    if (file) GDBClose(file);
    WUXSetDialogShower(former);
    HeadlessAppTest::TearDown();
  }
  // The files tree's Utility → Export on the file.
  FBExport* Open(FILE* fp) {
    // Goes through the viewer's utility hook rather than calling the panel directly. The result
    // can be null, so callers assert it; fp may be null too, which unbinds the context.
    TYRNViewerPanels().fileUtility("ExportToNew", nullptr, fp);
    OwnDispatcher::Drain();
    return GetExportPanel();
  }
  // The event is sent straight to the button, so sensitivity is checked first: a person could not
  // press an insensitive one. A failed assertion leaves only this helper, and the test goes on.
  void Press(WUXElement* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsSensitive());
    button->SendEvent(new WUXSelectEvent(button));
    OwnDispatcher::Drain();
  }
  // A person selects one entry of the right list.
  void SelectRight(FBDualListSel* layers, int position) {
    // The position array ends with -1. Single and multiple selection are set to the same row so
    // that they agree.
    const int only[] = {position, -1};
    layers->GetRightList()->SetMultiSelection(only, 1, 0);
    layers->GetRightList()->SetSelection(position, 1, 0);
    OwnDispatcher::Drain();
  }
  // A person selects the left entry and presses Add.
  void Pick(FBDualListSel* layers, int position) {
    const int only[] = {position, -1};
    layers->GetLeftList()->SetMultiSelection(only, 1, 0);
    layers->GetLeftList()->SetSelection(position, 1, 0);
    OwnDispatcher::Drain();
    // Press also demands that Add is sensitive, even for an entry that has already been chosen.
    Press(layers->GetAddButton());
  }
  // Walks the menu until the item name is null and selects the entry that begins with the format's
  // short name. Each returned name belongs to the caller and is freed before the selection is
  // made.
  void Choose(FBExport* panel, int format) {
    WUXOptionMenu* menu = panel->GetFormatControl()->GetMenu();
    const GDBInfo_s* info = GDBGetFormatInfo(format);
    for (int i = 0; char* text = menu->GetOptionItemName(i); ++i) {
      // The colon keeps a name from matching a longer one: "AB" fits "AB: text" but not "ABC:
      // text". It is read only after the prefix matched, so the index never passes the terminator.
      const bool match = strncasecmp(text, info->ShortName, std::strlen(info->ShortName)) == 0 &&
                         text[std::strlen(info->ShortName)] == ':';
      std::free(text);
      if (match) {
        menu->SetSelection(i, 1, 0);
        OwnDispatcher::Drain();
        return;
      }
    }
    // This failure does not stop the test, so a caller that depends on the format asserts it
    // afterwards.
    ADD_FAILURE() << "no menu entry for " << info->ShortName;
  }
  void Name(FBExport* panel, const std::string& name) {
    panel->GetSrcDst()->GetDestinationField()->SetText(name.c_str(), 1);
    OwnDispatcher::Drain();
  }
  WUXElement* ExportButton(FBExport* panel) { return panel->GetExportButton(); }

  TempDir dir;
  std::string source;
  // Owned by the fixture: tests lend it to the panel and leave the closing to TearDown.
  FILE* file = nullptr;
  WUXDialogShower former = nullptr;
};

TEST_F(FBExportTest, TheDualListKeepsOneEntryPerLayerInTheChosenPlace) {
  FBExport* panel = Open(file);
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetText(), "Translate (Export) File");
  FBDualListSel* layers = panel->GetLayerList();
  // The first refresh lists the kinds of the native format the control
  // starts on: all of them, with the channels and the georeferencing.
  EXPECT_EQ(layers->GetCurrentKind(), 100);
  // Kept as the reference order for every later comparison with the right list.
  const std::vector<std::string> left = Entries(layers->GetLeftList());
  ASSERT_GE(left.size(), 3u);
  // The ten characters cover the padded channel number, the type in brackets and the colon; the
  // description after them is not checked.
  EXPECT_EQ(left[0].substr(0, 10), "  1 [ 8u]:");
  EXPECT_FALSE(ExportButton(panel)->IsSensitive()) << "nothing chosen yet";
  // The headless lists keep one selection: entries are picked one by one.
  Pick(layers, 0);
  Pick(layers, 0);
  Pick(layers, 2);
  EXPECT_EQ(Entries(layers->GetRightList()), (std::vector<std::string>{left[0], left[2]}))
      << "the channel added twice is one entry";
  EXPECT_TRUE(ExportButton(panel)->IsSensitive());
  // Entries go after the last selected one.
  SelectRight(layers, 0);
  // With the first of the two entries selected, the new one must land between them. Appending at
  // the end would give 0, 2, 1 instead of 0, 1, 2.
  Pick(layers, 1);
  EXPECT_EQ(Entries(layers->GetRightList()), (std::vector<std::string>{left[0], left[1], left[2]}));
  // The first entry up and the last down change nothing.
  SelectRight(layers, 0);
  EXPECT_FALSE(layers->GetUpButton()->IsSensitive());
  // Move is called directly because Press would fail on the insensitive button. 0 moves up and 1
  // moves down, and at either end the list must stay as it is.
  layers->Move(0);
  SelectRight(layers, 2);
  EXPECT_FALSE(layers->GetDownButton()->IsSensitive());
  layers->Move(1);
  EXPECT_EQ(Entries(layers->GetRightList()), (std::vector<std::string>{left[0], left[1], left[2]}));
  EXPECT_EQ(layers->GetRightList()->GetSelection(), 2) << "the entry stays selected";
  // The last entry is still selected, so moving it up swaps the final two: 0, 1, 2 becomes 0, 2,
  // 1.
  Press(layers->GetUpButton());
  EXPECT_EQ(Entries(layers->GetRightList()), (std::vector<std::string>{left[0], left[2], left[1]}));
  // Removing all disables the action button.
  for (int i = 0; i < 3; ++i) {
    // The remaining entries shift up after each removal, so row 0 is the right one all three
    // times.
    SelectRight(layers, 0);
    Press(layers->GetRemoveButton());
  }
  EXPECT_TRUE(layers->IsChosenEmpty());
  EXPECT_FALSE(ExportButton(panel)->IsSensitive());
  EXPECT_FALSE(layers->GetRightArea()->IsSensitive());
}

// The Close, Export and Help row lies below the layer lists, where a
// person can press it.
TEST_F(FBExportTest, TheActionRowLiesBelowTheLayerLists) {
  FBExport* panel = Open(file);
  ASSERT_NE(panel, nullptr);
  const WUXElement* actions = panel->GetWindow()->FindElement("ActionA");
  const WUXElement* lists = panel->GetWindow()->FindElement("SelectionObjectA");
  ASSERT_NE(actions, nullptr);
  ASSERT_NE(lists, nullptr);
  // Without a real height, the comparison below could hold although the lists were never laid out.
  EXPECT_GT(lists->GetYSize(), 0);
  EXPECT_GE(actions->GetYOff(), lists->GetYOff() + lists->GetYSize());
}

// Exports channels 1 and 3, has GDAL print the result as text and compares every pixel with Value.
// It skips when the driver or the Python binding is absent.
TEST_F(FBExportTest, ExportWritesTheChosenChannelsThatAnOutsideReaderReads) {
  const int envi = FormatByShortName("NVI");
  if (envi < 0) GTEST_SKIP() << "no ENVI-style driver registered";
  if (system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-gdal is not installed";
  FBExport* panel = Open(file);
  ASSERT_NE(panel, nullptr);
  FBDualListSel* layers = panel->GetLayerList();
  // The name first: a name without an extension stands for the panel's
  // own format, and a change of format empties the chosen list.
  Name(panel, dir.file("out"));
  Choose(panel, envi);
  ASSERT_EQ(panel->GetFormatControl()->GetFormat(), envi);
  EXPECT_EQ(layers->GetCurrentKind(), 200) << "the format holds imagery only";
  Pick(layers, 0);
  Pick(layers, 2);
  Press(ExportButton(panel));
  // The streamed text is evaluated only on failure, so front() is not called on an empty vector.
  EXPECT_TRUE(gDialogs.empty()) << gDialogs.front();
  // The name took the format's extension (the header's); the data file
  // beside it is what the outside reader opens.
  std::string written = panel->GetSrcDst()->GetDestinationName();
  EXPECT_EQ(written, dir.file("out.HDR"));
  written = dir.file("out");
  struct stat st {};
  ASSERT_EQ(stat(written.c_str(), &st), 0) << written;
  int status = -1;
  const std::string script =
      "import sys\nfrom osgeo import gdal\nd=gdal.Open(sys.argv[1])\nprint(d.RasterCount)\n"
      "for b in (1,2):\n a=d.GetRasterBand(b).ReadAsArray()\n print(','.join(str(int(v)) for v in a.flatten()))\n";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(dir.file("read.py")) << script;
  const std::string printed =
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("read.py")) + " " + ShellWord(written), &status);
  ASSERT_EQ(status, 0) << printed;
  std::vector<std::string> lines;
  // Keeps only text that ends in a newline. The script prints the band count and then one line for
  // each of two bands, hence the three lines expected below.
  for (size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(printed.substr(start, end - start));
  ASSERT_EQ(lines.size(), 3u) << printed;
  EXPECT_EQ(lines[0], "2");
  for (int b = 0; b < 2; ++b) {
    // Rows 0 and 2 were picked, so band 2 must hold channel 3: its first pixel is 150, where
    // channel 2 would give 100.
    const int channel = b == 0 ? 1 : 3;
    std::string expected;
    // Rows outside and columns inside, the same order in which flatten() lists the array.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) expected += (expected.empty() ? "" : ",") + std::to_string(Value(x, y, channel));
    EXPECT_EQ(lines[1 + b], expected) << "band " << b + 1 << " is channel " << channel;
  }
}

// From the File Utility's menu in the started program: the source in any
// spelling is refused before anything is asked, and a format that holds one
// layer refuses two; nothing is created or deleted.
TEST(FBExportProgram, TheSourceInAnySpellingAndTooManyLayersAreRefused) {
  IN_FRESH_PROCESS([] {
    browserprogram::Ops o;
    const std::string path = o.Fixture("src.zyq");
    ASSERT_NE(o.Browse(path), nullptr);
    o.Choose("FBMainFileMI|FBMainFileExportMI");
    FBExport* panel = GetExportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetContext(), o.browser->GetContext());
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Translate (Export) File");
    FBDualListSel* layers = panel->GetLayerList();
    layers->GetLeftList()->SetSelection(0, 1, 0);
    programstart::Settle();
    browserprogram::Press(panel->GetWindow(), "SelectionObjectA|DualListA|AddB");
    ASSERT_FALSE(layers->IsChosenEmpty());
    // The link and the relative name differ from the source path as text, so comparing the strings
    // alone would not refuse them.
    ASSERT_EQ(symlink(path.c_str(), o.dir.file("link.zyq").c_str()), 0);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // "./src.zyq" names the source only from within its own directory; the former directory is
    // restored after the loop.
    ASSERT_EQ(chdir(o.dir.file("").c_str()), 0);
    for (const std::string& name : {path, std::string("./src.zyq"), o.dir.file("link.zyq")}) {
      // Cleared for each spelling, so the count of one belongs to this press alone.
      browserprogram::gShown.clear();
      panel->GetSrcDst()->GetDestinationField()->SetText(name.c_str(), 1);
      programstart::Settle();
      ASSERT_TRUE(panel->GetExportButton()->IsSensitive()) << name;
      browserprogram::Press(panel->GetWindow(), "ActionA|ExportB");
      ASSERT_EQ(browserprogram::gShown.size(), 1u) << name;
      EXPECT_EQ(browserprogram::gShown[0], "Destination file cannot equal source file.") << name;
      EXPECT_TRUE(panel->GetExportButton()->IsSensitive()) << "sensitive again after the warning";
    }
    ASSERT_EQ(chdir(here), 0);
    EXPECT_GT(browserprogram::SizeOf(path), 0) << "the source is still there";
    int single = -1;
    // Takes the first creatable format with a limit of one layer that is not kept off the create
    // list, since it has to be chosen from the menu.
    for (int f = 0; f < 200 && single < 0; ++f)
      if (const GDBInfo_s* info = GDBGetFormatInfo(f))
        if (info->Create && !info->Caps.NoCreateList && info->Caps.MaxLayers == 1) single = f;
    // The refusals of the source have been checked by now; only the layer limit is skipped.
    if (single < 0) GTEST_SKIP() << "no creatable format with a layer limit of 1";
    const std::string out = o.dir.file("limit.out");
    panel->GetSrcDst()->GetDestinationField()->SetText(out.c_str(), 1);
    programstart::Settle();
    WUXOptionMenu* menu = panel->GetFormatControl()->GetMenu();
    const GDBInfo_s* info = GDBGetFormatInfo(single);
    for (int i = 0; char* text = menu->GetOptionItemName(i); ++i) {
      const bool match = std::strncmp(text, info->ShortName, std::strlen(info->ShortName)) == 0;
      std::free(text);
      if (match) menu->SetSelection(i, 1, 0);
    }
    programstart::Settle();
    // Confirms that the menu selection reached the wanted format before the limit is tried.
    ASSERT_EQ(panel->GetFormatControl()->GetFormat(), single);
    // Two layers, whatever the format's view lists.
    StringList two = AddStringToList(AddStringToList(nullptr, "  1 [ 8u]: a"), "  2 [ 8u]: b");
    layers->SetChosenEntries(two);
    DestroyStringList(two);
    // Read back after the change of format, because the panel may have altered the typed name; the
    // last check must look for the file that would really have been written.
    const std::string named = panel->GetSrcDst()->GetDestinationName();
    browserprogram::gShown.clear();
    browserprogram::Press(panel->GetWindow(), "ActionA|ExportB");
    ASSERT_EQ(browserprogram::gShown.size(), 1u);
    EXPECT_EQ(browserprogram::gShown[0], "Destination file can only hold 1 segment(s)");
    EXPECT_EQ(browserprogram::SizeOf(named), -1) << "nothing was created";
  });
}

TEST_F(FBExportTest, TheEntryPointRebindsItsContextAndANullFileStillOpensThePanel) {
  const std::string other = dir.file("other.zyq");
  // One channel of 4 by 4 is enough here, as only the binding and the left list are examined.
  FILE* made = GDBCreate(GDB_FORMAT_NATIVE, other.c_str(), 4, 4, 1, 1, "BAND");
  ASSERT_NE(made, nullptr);
  GDBClose(made);
  FILE* second = GDBOpen(other.c_str(), "r");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(Open(file), nullptr);
  FBExport* panel = Open(second);
  ASSERT_NE(panel, nullptr);
  Context_t* context = FindContext("FExportContext");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->file, second) << "the second file is bound";
  EXPECT_EQ(panel->GetSrcDst()->GetSourceName(), fp2name(second));
  EXPECT_EQ(Entries(panel->GetLayerList()->GetLeftList())[0].substr(0, 10), "  1 [ 8u]:");
  panel = Open(nullptr);
  ASSERT_NE(panel, nullptr) << "a null file unbinds and still opens the panel";
  // The pointer found before the last call is still used: the entry point rebinds the same context
  // instead of making another.
  EXPECT_EQ(context->file, nullptr);
  EXPECT_TRUE(Entries(panel->GetLayerList()->GetLeftList()).empty());
  // Closed only after the null file has unbound it, so the context holds no closed handle.
  GDBClose(second);
}

}  // namespace fbexport_test

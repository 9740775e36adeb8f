// The import and link panels from the File Utility's menu in the started
// program: the completed names, the refusals, overviews left out on
// request and a link that reads the source's pixels without a copy.
#include "cv/viewer/fbimport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "browserprogram.h"
#include "cv/viewer/fbselectors.h"
#include "testsupport.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace fbimport_test {

using browserprogram::gShown;
using browserprogram::Ops;
using browserprogram::Press;
using browserprogram::SizeOf;

namespace {

// The text is set first and the program settled afterwards, so the panel has taken in the name
// before the caller presses its button.
void Type(FBNativeOutPanel* panel, const std::string& name) {
  panel->GetSrcDst()->GetDestinationField()->SetText(name.c_str(), 1);
  programstart::Settle();
}

// Channel 2 of the fixture holds 20 everywhere.
int SecondChannelPixel(const std::string& path) {
  // The answer tells the failures apart: -1 when the file does not open, -2 when it does not hold
  // exactly three channels, otherwise the pixel at column 5, row 5 of channel 2. Comparing with 20
  // therefore checks existence, channel count and content at once.
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return -1;
  uint8_t pixel = 0;
  const int two = 2;
  GDBByteChanIO(fp, 0, 5, 5, 1, 1, &pixel, 1, 1, 1, &two);
  const int channels = GDBChanNum(fp);
  GDBClose(fp);
  return channels == 3 ? pixel : -2;
}

// A file that does not open answers -1, so expecting 0 also proves that the file was written.
int OverviewCount(const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return -1;
  int count = 0;
  // The list comes back for the caller to free; only the count is needed here, so it is released
  // at once.
  std::free(GDBGetOverviews(fp, &count));
  GDBClose(fp);
  return count;
}

}  // namespace

TEST(FBImportProgram, ImportCompletesTheNameAndRefusesTheSourceAndBlanks) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture("ops.zyq");
    ASSERT_NE(o.Browse(path), nullptr);
    o.Choose("FBMainFileMI|FBMainFileImportMI");
    FBImport* panel = GetImportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Import File");
    // The first row types the source's name without its extension: "ops" equals "ops.zyq" only
    // once the name is completed, so completion has to come before the comparison. Blanks alone
    // and an empty field get different warnings.
    const struct {
      std::string typed;
      std::string warning;
    } refused[] = {{o.dir.file("ops"), "Destination file cannot equal source file."},
                   {"   ", "Invalid destination filename."},
                   {"", "Please specify a destination file to import to."}};
    for (const auto& r : refused) {
      // Cleared in each round, so that the size of 1 below counts this press alone.
      gShown.clear();
      Type(panel, r.typed);
      Press(panel->GetWindow(), "ActionA|ImportB");
      ASSERT_EQ(gShown.size(), 1u) << "'" << r.typed << "'";
      EXPECT_EQ(gShown[0], r.warning) << "'" << r.typed << "'";
    }
    EXPECT_EQ(SecondChannelPixel(path), 20) << "the source is untouched";
    // "Disable Overview" builds none.
    panel->GetOverviewMenu()->SetSelection(3, 1, 0);
    programstart::Settle();
    gShown.clear();
    Type(panel, o.dir.file("out"));
    Press(panel->GetWindow(), "ActionA|ImportB");
    // The message is evaluated only when the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(gShown.empty()) << gShown.front();
    EXPECT_EQ(SecondChannelPixel(o.dir.file("out.zyq")), 20);
    EXPECT_EQ(OverviewCount(o.dir.file("out.zyq")), 0);
    // The extension in capitals counts as one already given; completing it again would have made
    // second.ZYQ.zyq, which is looked for below.
    Type(panel, o.dir.file("second.ZYQ"));
    Press(panel->GetWindow(), "ActionA|ImportB");
    EXPECT_EQ(SecondChannelPixel(o.dir.file("second.ZYQ")), 20) << "out.ZYQ keeps its name";
    EXPECT_EQ(SizeOf(o.dir.file("second.ZYQ.zyq")), -1);
    EXPECT_EQ(GetImportPanel(), panel) << "the panel stays open after an import";
  });
}

TEST(FBImportProgram, ALinkReadsTheSourcesPixelsWithoutACopyAndClosesThePanel) {
  IN_FRESH_PROCESS([] {
    Ops o;
    // Large enough that a copy of its pixels would show in the size.
    const std::string path = o.dir.file("ops.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 512, 512, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    for (int c = 1; c <= 3; ++c) {
      std::vector<uint8_t> pixels(512 * 512, static_cast<uint8_t>(c * 10));
      // Channel c is filled with c * 10, which gives channel 2 the 20 that SecondChannelPixel is
      // compared with.
      GDBByteChanIO(fp, 1, 0, 0, 512, 512, pixels.data(), 512, 512, 1, &c);
    }
    GDBClose(fp);
    ASSERT_NE(o.Browse(path), nullptr);
    o.Choose("FBMainFileMI|FBMainFileLinkMI");
    FBLink* panel = GetLinkPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Create ZYQDSK Link");
    gShown.clear();
    Type(panel, o.dir.file("ops"));
    Press(panel->GetWindow(), "ActionA|LinkB");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Destination file cannot equal source file.");
    panel->GetOverviewMenu()->SetSelection(3, 1, 0);
    programstart::Settle();
    gShown.clear();
    Type(panel, o.dir.file("lnk"));
    Press(panel->GetWindow(), "ActionA|LinkB");
    EXPECT_TRUE(gShown.empty()) << gShown.front();
    // The 20 has to come through the link from the source's channel 2, as the size check below
    // rules out a copy.
    EXPECT_EQ(SecondChannelPixel(o.dir.file("lnk.zyq")), 20);
    // 512 * 512 is 262144 bytes, the size of one channel; even a single copied channel would break
    // the limit, and all three would take 786432.
    EXPECT_LT(SizeOf(o.dir.file("lnk.zyq")), 512 * 512) << "the pixels stay in the source";
    EXPECT_EQ(OverviewCount(o.dir.file("lnk.zyq")), 0);
    // The panel pointer must not be used from here on, unlike the import panel's, which outlives
    // its import.
    EXPECT_EQ(GetLinkPanel(), nullptr) << "a successful link closes the panel";
  });
}

}  // namespace fbimport_test

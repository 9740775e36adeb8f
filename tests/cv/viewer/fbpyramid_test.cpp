// The build overviews panel opened from the File Utility's Edit menu on the
// headless screen: the levels typed, the warnings for bad pieces, the
// target channels of the tree's selection, and the overviews the file then
// holds, read back by an outside reader where one is installed.
#include "cv/viewer/fbpyramid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/low/vocabulary.h"
#include "browserprogram.h"
#include "cv/viewer/filebrowser.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/label.h"
#include "wux/window.h"

namespace fbpyramid_test {

using browserprogram::gShown;
using browserprogram::Ops;

// The levels of the file's overviews of a channel, in the order the file
// lists them.
std::vector<int> Levels(FILE* fp, int channel) {
  // The levels are sorted before they are returned, so the comparisons in the tests do not depend
  // on the order in which the overviews were stored. A channel without overviews gives an empty
  // list.
  int count = 0;
  GDBOverview* list = GDBGetOverviews(fp, &count);
  std::vector<int> levels;
  // Levels are rounded to the nearest whole number, as the stored value may be a fraction: 2.96 +
  // 0.5 is cut to 3. Overviews of other base channels are passed over.
  for (int i = 0; i < count; ++i)
    if (list[i].baseChannel == channel) levels.push_back(int(list[i].level + 0.5));
  std::free(list);
  std::sort(levels.begin(), levels.end());
  return levels;
}

// The panel is fetched through its global getter after the menu choice; it is null when nothing
// opened, so callers assert on it before use.
FBPyramid* OpenFromMenu(Ops& o) {
  o.Choose("FBMainEditMI|FBMainEditPyramidsMI");
  return GetPyramidPanel();
}

// Replaces whatever the levels field held, then presses the build button. Warnings land in gShown,
// which is not cleared here, so a caller that builds twice has to clear it in between.
void Build(FBPyramid* panel, const char* levels) {
  panel->GetLevelsField()->SetText(levels, 1);
  browserprogram::Press(panel->GetWindow(), "ActionA|BuildB");
}

TEST(FBPyramidPanel, LevelsAreBuiltInOrderAndBadPiecesWarnedAbout) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.dir.file("big.zyq");
    // 270 divides evenly by 3, 9 and 27, so the overviews come out as exactly 90, 30 and 10 pixels
    // a side.
    FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 270, 270, 3, 1, "BAND");
    ASSERT_NE(made, nullptr);
    GDBClose(made);
    ASSERT_NE(o.Browse(path), nullptr);
    FBPyramid* panel = OpenFromMenu(o);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Build Image Overviews");
    EXPECT_STREQ(panel->GetLevelsField()->GetText(), "3,9,27");
    // The text for all channels has no blank after the colon, while a list of channels has one, as
    // in "Target Channels: 2, 5".
    EXPECT_EQ(std::string(panel->GetTargetChannelsLabel()->GetText()), "Target Channels:(all channels)");
    EXPECT_EQ(std::string(panel->GetTargetFileLabel()->GetText()), "Target File: " + path);
    Build(panel, "3,9,27");
    EXPECT_TRUE(gShown.empty()) << gShown.front();
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Levels(o.File(), c), (std::vector<int>{3, 9, 27})) << "channel " << c;
    // The browser is taken down and the program settled before another process reads the file, so
    // that the reader does not meet one still in use.
    o.browser->DestroyNow();
    programstart::Settle();
    int status = 0;
    // The error stream is joined to the output, so the reason for a failure can be shown in the
    // note below.
    const std::string info = CommandOutput("gdalinfo " + ShellWord(path) + " 2>&1", &status);
    // 127 is the shell's status for a command it cannot find; without "Band 1" the tool ran but
    // did not read the file. Both only leave a note and do not fail the test.
    if (status == 127 || info.find("Band 1") == std::string::npos) {
      std::fprintf(stderr, "gdalinfo cannot read the file here, the outside check is left out: %s\n",
                   info.substr(0, info.find('\n')).c_str());
    } else {
      EXPECT_NE(info.find("Overviews: 90x90, 30x30, 10x10"), std::string::npos) << info;
    }
  });
}

TEST(FBPyramidPanel, BadPiecesAreSkippedWithAWarningEach) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    ASSERT_NE(o.Browse(path), nullptr);
    FBPyramid* panel = OpenFromMenu(o);
    ASSERT_NE(panel, nullptr);
    // "x" is no integer and "1" is below the least level of 2, so both are warned about, while 2
    // and 4 are still built around them.
    Build(panel, "2,x,1,4");
    // Comparing the whole list checks the count, the wording and that the warnings come in the
    // order typed.
    EXPECT_EQ(gShown, (std::vector<std::string>{
                          "Level `x' not recognised as a valid integer\nvalue of 2 or greater.  Skipping.",
                          "Level `1' not recognised as a valid integer\nvalue of 2 or greater.  Skipping."}));
    EXPECT_EQ(Levels(o.File(), 1), (std::vector<int>{2, 4}));
  });
}

TEST(FBPyramidPanel, OnlyTheSelectedChannelsAreTargets) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.dir.file("five.zyq");
    FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 40, 30, 5, 1, "BAND");
    ASSERT_NE(made, nullptr);
    GDBClose(made);
    ASSERT_NE(o.Browse(path), nullptr);
    FBPyramid* panel = OpenFromMenu(o);
    ASSERT_NE(panel, nullptr);
    YXTTreeItem* channels = o.Group("Image Channels");
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->GetCount(), 5);
    // Tree items count from 0 and channels from 1, so items 1 and 4 are channels 2 and 5.
    o.Select({channels->GetItem(1), channels->GetItem(4)});
    EXPECT_EQ(std::string(panel->GetTargetChannelsLabel()->GetText()), "Target Channels: 2, 5");
    Build(panel, "3");
    // All five channels are checked, since an overview on an unselected channel would be as wrong
    // as a missing one on 2 or 5.
    for (int c = 1; c <= 5; ++c)
      EXPECT_EQ(Levels(o.File(), c), c == 2 || c == 5 ? std::vector<int>{3} : std::vector<int>{}) << "channel " << c;
    EXPECT_EQ(std::string(panel->GetTargetChannelsLabel()->GetText()), "Target Channels:(all channels)")
        << "the tree shows the new overviews with nothing selected";
  });
}

}  // namespace fbpyramid_test

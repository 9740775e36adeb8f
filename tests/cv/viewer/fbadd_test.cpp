// The add channels panel opened from the File Utility's Edit menu and from
// the "FAddContext" entry point on the headless screen: the counts as they
// are typed, the channels the file then holds, the title of read-only and
// missing files, and the binding the entry point leaves on its context.
#include "cv/viewer/fbadd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/vocabulary.h"
#include "browserprogram.h"
#include "cv/viewer/fbexport.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/legacycontext.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/window.h"

namespace fbadd_test {

using browserprogram::gShown;
using browserprogram::Ops;

std::vector<int> Types(FILE* fp) {
  std::vector<int> types;
  for (int c = 1; c <= GDBChanNum(fp); ++c) types.push_back(GDBChanType(fp, c));
  return types;
}

TEST(FBAddPanel, CountsAreKeptInRangeAndTheChannelsAdded) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    ASSERT_NE(o.Browse(path), nullptr);
    o.Choose("FBMainEditMI|FBMainEditAddChanMI");
    FBAdd* panel = GetAddChannelsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Add Image Channels to: ops.zyq");
    EXPECT_STREQ(panel->GetExistingLabel(1)->GetText(), "3");
    const struct {
      const char* typed;
      const char* shown;
    } cases[] = {{"-5", "0"}, {"5000", "1024"}, {"1024", "1024"}, {"07", "7"}, {"abc", "0"}};
    for (const auto& c : cases) {
      browserprogram::Type(panel->GetCountField(1), c.typed);
      EXPECT_STREQ(panel->GetCountField(1)->GetText(), c.shown) << c.typed;
    }
    browserprogram::Type(panel->GetCountField(1), "1");
    browserprogram::Type(panel->GetCountField(4), "2");
    browserprogram::Press(panel->GetWindow(), "ActionA|AddB");
    EXPECT_TRUE(gShown.empty()) << gShown.front();
    EXPECT_EQ(Types(o.File()), (std::vector<int>{1, 1, 1, 1, 4, 4}));
    for (int type = 1; type <= 4; ++type) EXPECT_STREQ(panel->GetCountField(type)->GetText(), "0");
    EXPECT_STREQ(panel->GetExistingLabel(1)->GetText(), "4");
    EXPECT_STREQ(panel->GetExistingLabel(4)->GetText(), "2");
    EXPECT_EQ(o.Group("Image Channels")->GetCount(), 6) << "the browser's tree follows";
    o.browser->DestroyNow();
    programstart::Settle();
    FILE* again = GDBOpen(path.c_str(), "r");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Types(again), (std::vector<int>{1, 1, 1, 1, 4, 4})) << "the file holds them";
    GDBClose(again);
  });
}

// The entry point binds its context each time: the second file replaces
// the first, a read-only file says so and offers nothing to press, and no
// file at all unbinds and still shows the panel.
TEST(FBAddPanel, TheEntryPointBindsItsContextAndTheTitleSaysWhatCanBeDone) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string first = o.Fixture("first.zyq");
    const std::string second = o.Fixture("second.zyq");
    FILE* one = GDBOpen(first.c_str(), "r+");
    FILE* two = GDBOpen(second.c_str(), "r");
    AddChannelsFileUtility(one);
    programstart::Settle();
    ASSERT_NE(GetAddChannelsPanel(), nullptr);
    EXPECT_STREQ(GetAddChannelsPanel()->GetWindow()->GetText(), "Add Image Channels to: first.zyq");
    EXPECT_TRUE(GetAddChannelsPanel()->GetAddButton()->IsSensitive());
    AddChannelsFileUtility(two);
    programstart::Settle();
    Context_t* context = FindContext("FAddContext");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->file, two) << "the second file is bound";
    EXPECT_STREQ(GetAddChannelsPanel()->GetWindow()->GetText(), "Add Image Channels to: second.zyq (Read-Only)");
    EXPECT_FALSE(GetAddChannelsPanel()->GetAddButton()->IsSensitive());
    EXPECT_FALSE(GetAddChannelsPanel()->GetCountField(1)->IsSensitive());
    AddChannelsFileUtility(nullptr);
    programstart::Settle();
    EXPECT_EQ(context->file, nullptr);
    ASSERT_NE(GetAddChannelsPanel(), nullptr) << "the panel still opens";
    EXPECT_STREQ(GetAddChannelsPanel()->GetWindow()->GetText(), "Add Image Channels: (No file selected)");
    GDBClose(one);
    GDBClose(two);
  });
}

// A format that cannot add channels says so and keeps the counts, rather
// than clearing them as if the channels had been added.
TEST(FBAddPanel, AFormatThatCannotAddChannelsWarnsAndKeepsTheCounts) {
  IN_FRESH_PROCESS([] {
    Ops o;
    // The native driver stands for such a format once its slot is gone.
    GDBInfo_s* info = GDBGetFormatInfo(GDB_FORMAT_NATIVE);
    ASSERT_NE(info, nullptr);
    info->ChanAdd = nullptr;
    FILE* fp = GDBOpen(o.Fixture().c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    AddChannelsFileUtility(fp);
    programstart::Settle();
    FBAdd* panel = GetAddChannelsPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->GetAddButton()->IsSensitive());
    browserprogram::Type(panel->GetCountField(1), "2");
    browserprogram::Press(panel->GetWindow(), "ActionA|AddB");
    EXPECT_EQ(gShown, std::vector<std::string>{"Channels cannot be added to files of this format."});
    EXPECT_STREQ(panel->GetCountField(1)->GetText(), "2");
    EXPECT_EQ(GDBChanNum(fp), 3);
    panel->Close();
    GDBClose(fp);
  });
}

TEST(FBAddPanel, TheExportEntryPointLeavesTheSecondFileBound) {
  IN_FRESH_PROCESS([] {
    Ops o;
    FILE* one = GDBOpen(o.Fixture("first.zyq").c_str(), "r");
    FILE* two = GDBOpen(o.Fixture("second.zyq").c_str(), "r");
    ExportFileUtility(one);
    ExportFileUtility(two);
    programstart::Settle();
    Context_t* context = FindContext("FExportContext");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->file, two);
    ASSERT_NE(GetExportPanel(), nullptr);
    GDBClose(one);
    GDBClose(two);
  });
}

}  // namespace fbadd_test

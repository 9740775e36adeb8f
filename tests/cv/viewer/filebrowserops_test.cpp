// The File Utility's File and Edit operations driven from its menus on the
// headless screen: deleting the file, layers, metadata and overviews, and
// creating new segments, with the questions and warnings a person sees and
// the file read back afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "browserprogram.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/viewerpanels.h"
#include "gearkit/fbnodes.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace filebrowserops_test {

using browserprogram::gAnswer;
using browserprogram::gShown;
using browserprogram::Ops;
using browserprogram::SizeOf;

// Channels picked 3 then 1 are asked about in that order and both go in
// one call; the channel left is the second one. Without a compaction the
// file keeps its size.
TEST(FileBrowserOps, DeleteLayersAsksAboutChannelsInSelectionOrder) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    ASSERT_NE(o.Browse(path), nullptr);
    YXTTreeItem* channels = o.Group("Image Channels");
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->GetCount(), 3);
    o.Select({channels->GetItem(2), channels->GetItem(0)});
    ASSERT_EQ(o.browser->GetSelectedNodes().size(), 2u);
    gAnswer = 0;
    o.Choose("FBMainEditMI|FBMainEditDeleteLayersMI");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Delete channel(s): 3, 1 ?");
    EXPECT_EQ(GDBChanNum(o.File()), 3) << "No keeps every channel";

    gAnswer = 1;
    o.Choose("FBMainEditMI|FBMainEditDeleteLayersMI");
    EXPECT_EQ(GDBChanNum(o.File()), 1);
    uint8_t pixel = 0;
    const int one = 1;
    GDBByteChanIO(o.File(), 0, 0, 0, 1, 1, &pixel, 1, 1, 1, &one);
    EXPECT_EQ(pixel, 20) << "the second channel is the one left";
    EXPECT_EQ(o.Group("Image Channels")->GetCount(), 1) << "the tree follows the file";
  });
}

// Deleting segments asks about their numbers and compacts the file.
TEST(FileBrowserOps, DeleteLayersOfSegmentsCompactsTheFile) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    ASSERT_NE(o.Browse(path), nullptr);
    const int64_t before = SizeOf(path);
    YXTTreeItem* bitmaps = o.Group("Bitmaps");
    ASSERT_NE(bitmaps, nullptr);
    const int segment = GDBSegNext(o.File(), GDB_SEG_BITMAP, 0);
    o.Select({bitmaps->GetItem(0)});
    o.Choose("FBMainEditMI|FBMainEditDeleteLayersMI");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Delete segment(s): " + std::to_string(segment) + " ?");
    EXPECT_EQ(GDBSegNext(o.File(), GDB_SEG_BITMAP, 0), -1);
    EXPECT_EQ(o.Group("Bitmaps"), nullptr) << "the group goes with its last segment";
    EXPECT_LT(SizeOf(path), before) << "the file is compacted";
  });
}

// Delete Layers is grey for the georeferencing segment and a write-locked
// channel.
TEST(FileBrowserOps, SomeSelectionsCannotBeDeleted) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    {
      FILE* fp = GDBOpen(path.c_str(), "r+");
      char header[1024];
      ASSERT_EQ(IDBImageHeaderIO(fp, 0, 2, header), 1);
      header[200] = 'W';
      ASSERT_EQ(IDBImageHeaderIO(fp, 1, 2, header), 1);
      GDBClose(fp);
    }
    ASSERT_NE(o.Browse(path), nullptr);
    YXTTreeItem* channels = o.Group("Image Channels");
    o.Select({channels->GetItem(0)});
    EXPECT_TRUE(o.Item("FBMainEditMI|FBMainEditDeleteLayersMI")->IsSensitive());
    o.Select({channels->GetItem(0), channels->GetItem(1)});
    EXPECT_FALSE(o.Item("FBMainEditMI|FBMainEditDeleteLayersMI")->IsSensitive()) << "channel 2 is write-locked";

    FBSegmentLayerNode georef(nullptr, o.File(), GDB_SEG_GEOREF, GDBSegNext(o.File(), GDB_SEG_GEOREF, 0));
    FBSegmentLayerNode bitmap(nullptr, o.File(), GDB_SEG_BITMAP, GDBSegNext(o.File(), GDB_SEG_BITMAP, 0));
    EXPECT_TRUE(CanDeleteLayers({&bitmap}));
    EXPECT_FALSE(CanDeleteLayers({&bitmap, &georef}));
    EXPECT_FALSE(CanDeleteLayers({}));
  });
}

// File > Delete: refused while another part of the program holds the data
// set (a shared reference, or a handle of its own); No keeps the file; Yes
// removes it and empties the window.
TEST(FileBrowserOps, FileDeleteChecksOtherUsersAndAsks) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    FILE* earlier = GDBOpen(path.c_str(), "r");  // opened before the browser asks for update
    ASSERT_NE(o.Browse(path), nullptr);
    ASSERT_NE(earlier, o.File());
    o.Choose("FBMainFileMI|FBMainFileDeleteMI");
    ASSERT_EQ(gShown.size(), 1u);
    const std::string name = fp2filename(o.File());
    EXPECT_EQ(gShown[0], "File, " + name + ", appears to\nbe in use elsewhere. Unable to delete file.");
    GDBClose(earlier);

    FILE* shared = GDBOpen(path.c_str(), "r");
    ASSERT_EQ(shared, o.File()) << "a reader shares the browser's handle";
    o.Choose("FBMainFileMI|FBMainFileDeleteMI");
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_NE(gShown[1].find("in use elsewhere"), std::string::npos);
    GDBClose(shared);

    // The file the program's viewer shows.
    ASSERT_NE(o.Browse(o.home->file("scene.zyq")), nullptr);
    o.Choose("FBMainFileMI|FBMainFileDeleteMI");
    ASSERT_EQ(gShown.size(), 3u);
    EXPECT_NE(gShown[2].find("in use elsewhere"), std::string::npos) << gShown[2];
    EXPECT_GT(SizeOf(o.home->file("scene.zyq")), 0);

    ASSERT_NE(o.Browse(path), nullptr);
    gShown.clear();
    gAnswer = 0;
    o.Choose("FBMainFileMI|FBMainFileDeleteMI");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Are you sure you want to delete the file,\n" + name + "?");
    EXPECT_GT(SizeOf(path), 0);

    gAnswer = 1;
    o.Choose("FBMainFileMI|FBMainFileDeleteMI");
    EXPECT_EQ(SizeOf(path), -1) << "the file is gone";
    EXPECT_EQ(o.browser->GetFileNode(), nullptr);
    EXPECT_STREQ(o.browser->GetWindow()->GetText(), "File Utility: (No file selected)");
    EXPECT_EQ(o.browser->GetContext()->file, nullptr);
  });
}

// A file removed behind the browser's back is reported, not deleted.
TEST(FileBrowserOps, FileDeleteOfAVanishedFileWarns) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    ASSERT_NE(o.Browse(path), nullptr);
    const std::string name = fp2filename(o.File());
    ASSERT_EQ(rename(path.c_str(), o.dir.file("moved.zyq").c_str()), 0);
    o.Choose("FBMainFileMI|FBMainFileDeleteMI");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Unable to locate file,\n" + name + ", for deletion.");
    EXPECT_NE(o.browser->GetFileNode(), nullptr);
    EXPECT_GT(SizeOf(o.dir.file("moved.zyq")), 0);
  });
}

// New segments appear in the tree under their group: a LUT reads back as
// the identity table, a first text segment brings its group along.
TEST(FileBrowserOps, CreateSegmentsAppearInTheTree) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    ASSERT_NE(o.Browse(path), nullptr);
    ASSERT_EQ(o.Group("Look-Up Tables")->GetCount(), 1);
    o.Choose("FBMainEditMI|FBMainEditCreateLUTSegmentMI");
    YXTTreeItem* luts = o.Group("Look-Up Tables");
    ASSERT_EQ(luts->GetCount(), 2);
    EXPECT_NE(std::string(luts->GetItem(1)->GetText()).find("NEWLUT"), std::string::npos)
        << luts->GetItem(1)->GetText();
    int segment = GDBSegNext(o.File(), GDB_SEG_LUT, 0);
    segment = GDBSegNext(o.File(), GDB_SEG_LUT, segment);
    uint8_t table[256] = {};
    ASSERT_EQ(GDBLutIO(o.File(), 0, segment, table), 1);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i) << "entry " << i;

    ASSERT_EQ(o.Group("Text Segments"), nullptr);
    o.Choose("FBMainEditMI|FBMainEditCreateTextSegmentMI");
    ASSERT_NE(o.Group("Text Segments"), nullptr);
    EXPECT_EQ(o.Group("Text Segments")->GetCount(), 1);
    o.Choose("FBMainEditMI|FBMainEditCreatePCTSegmentMI");
    ASSERT_NE(o.Group("Pseudo-Color Tables"), nullptr);
  });
}

// Add MetaData gives a channel its first entry, then is grey there; Delete
// MetaData removes the entries again.
TEST(FileBrowserOps, AddAndDeleteMetaData) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    ASSERT_NE(o.Browse(path), nullptr);
    o.Select({o.Group("Image Channels")->GetItem(1)});
    o.Choose("FBMainEditMI|FBMainEditAddMetaDataMI");
    const char* value = GDBFetchMetaDataEntry(o.File(), 2, 2, "DEFAULTNAME");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "DEFAULTVALUE");
    ASSERT_EQ(o.browser->GetSelectedNodes().size(), 1u);
    EXPECT_EQ(o.browser->GetSelectedNodes()[0]->GetNodeType(), 6) << "the new metadata is shown for editing";
    EXPECT_STREQ(o.browser->GetViewTitle(), "MetaData Information");

    o.Choose("FBMainEditMI|FBMainEditDeleteMetaDataMI");
    EXPECT_EQ(GDBFetchMetaDataEntry(o.File(), 2, 2, "DEFAULTNAME"), nullptr);
    o.Select({o.Group("Image Channels")->GetItem(1)});
    EXPECT_TRUE(o.Item("FBMainEditMI|FBMainEditAddMetaDataMI")->IsSensitive()) << "no metadata left";
  });
}

// Delete Overviews with an overview node selected drops only that
// channel's overviews; with nothing selected, every one goes, also for
// the file opened again.
TEST(FileBrowserOps, DeleteOverviewsOfOneChannelOrAll) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string path = o.Fixture();
    {
      FILE* fp = GDBOpen(path.c_str(), "r+");
      ASSERT_EQ(GDBBuildOverviews(fp, -1, nullptr, 3, 0, "NEAREST", nullptr, nullptr), 1);
      GDBClose(fp);
    }
    ASSERT_NE(o.Browse(path), nullptr);
    ASSERT_TRUE(FBFileHasOverviews(o.File()));
    EXPECT_TRUE(o.Item("FBMainEditMI|FBMainEditDeleteOverviewsMI")->IsSensitive());
    YXTTreeItem* first = o.Group("Image Channels")->GetItem(0);
    YXTTreeItem* overview = nullptr;
    for (int i = 0; i < first->GetCount(); ++i)
      if (auto* item = dynamic_cast<FBTreeItem*>(first->GetItem(i)))
        if (item->GetNode() && item->GetNode()->GetNodeType() == 14) overview = item;
    ASSERT_NE(overview, nullptr) << "the channel shows its overviews";
    o.Select({overview});
    o.Choose("FBMainEditMI|FBMainEditDeleteOverviewsMI");
    EXPECT_TRUE(gShown.empty()) << "no question is asked";
    int count = 0;
    GDBOverview* list = GDBGetOverviews(o.File(), &count);
    std::vector<int> bases;
    for (int i = 0; i < count; ++i) bases.push_back(list[i].baseChannel);
    free(list);
    EXPECT_EQ(bases, (std::vector<int>{2, 3}));

    o.browser->ClearSelections();
    o.Choose("FBMainEditMI|FBMainEditDeleteOverviewsMI");
    EXPECT_FALSE(FBFileHasOverviews(o.File()));
    EXPECT_FALSE(o.Item("FBMainEditMI|FBMainEditDeleteOverviewsMI")->IsSensitive());
    o.browser->DestroyNow();
    programstart::Settle();
    // Opened afresh, the file lists none either.
    FILE* again = GDBOpen(path.c_str(), "r");
    ASSERT_NE(again, nullptr);
    count = -1;
    free(GDBGetOverviews(again, &count));
    EXPECT_EQ(count, 0);
    GDBClose(again);
  });
}

}  // namespace filebrowserops_test

// The File Utility's tree nodes on native test files: labels, sizes,
// layouts, metadata, texts, control points and the shape of the tree.
#include "gearkit/fbnodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "gearkit/fbpanelviews.h"
#include "testsupport.h"

namespace fbnodes_test {

// Records which view each selection asked for.
struct ViewLog : FBPanelViews {
  std::vector<std::string> shown;
  void ShowFileTView(FBFileNode*) override { shown.push_back("file"); }
  void ShowRasterLayerTView(FBRasterLayerNode*) override { shown.push_back("raster"); }
  void ShowTextSegmentDataTView(FBTextSegmentDataNode*) override { shown.push_back("text"); }
};

// Gives each test its own new native file of 16 by 8 pixels and three channels. The file is closed
// after it is made and opened again for update, so the nodes work on what was stored. The
// directory is a member and is destroyed only after TearDown has closed the handle.
class FBNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ALLRegister();
    path = dir.file("browse.zyq");
    FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 8, 3, 1, "BAND");
    ASSERT_NE(made, nullptr);
    GDBClose(made);
    file = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(file, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp has failed, and file may then still be null.
    if (file) GDBClose(file);
  }
  // Reopens the file read-only, as a user who opens it for viewing.
  void ReopenReadOnly() {
    GDBClose(file);
    // The member takes the new handle, so TearDown does not close the old one a second time. Nodes
    // built earlier were given the old handle and must not be read after this call.
    file = GDBOpen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
  }

  TempDir dir;
  std::string path;
  FILE* file = nullptr;
  ViewLog views;
};

TEST(FBNodeLabels, ChannelAndSegmentLabelsCutAndPadTheDescription) {
  const std::string sixty(60, 'd');
  struct Case {
    int channel, type, locked;
    std::string description, label;
  } cases[] = {
      {1, 1, 0, "Red", " 1  [8u]: Red" + std::string(47, ' ')},
      {12, 4, 1, sixty, "12L[32r]: " + std::string(50, 'd')},
      {3, 2, 0, "", " 3 [16s]: " + std::string(50, ' ')},
      {4, 9, 0, "x", " 4 : x" + std::string(49, ' ')},
  };
  // The label is the channel number in two columns, one column for L or a blank, and the type tag
  // right-aligned in five. After the colon the description fills exactly fifty columns: "Red" gets
  // 47 blanks and sixty letters lose ten. Type 9 has no tag, and its five columns are left out.
  for (const Case& c : cases) EXPECT_EQ(BuildChannelLabel(c.channel, c.type, c.locked, c.description.c_str()), c.label);
  // Here the number is not padded, while the name is filled to eight characters and the
  // description to fifty: "Field notes" has 11 and gets 39 blanks.
  EXPECT_EQ(ConstructLayerDesc(7, 140, "NOTES", "Field notes"),
            "7 [TEX]: NOTES   : Field notes" + std::string(39, ' '));
  EXPECT_STREQ(FBLayerTypeLabel(214), "Ground Control Point Segments");
  EXPECT_STREQ(FBLayerTypeLabel(999), "Unknown Layers");
  EXPECT_STREQ(FBLayerTypeName(182), "");
}

TEST(FBNodeLabels, LayoutTextsOfEveryCode) {
  struct Case {
    int layout, tile, compression;
    const char* text;
  } cases[] = {
      {0, -1, -1, "Pixel interleaved"},
      {2, -1, -1, "Band interleaved"},
      {3, -1, -1, "File interleaved"},
      {4, 256, 0, "Tiled, 256x256 tile size, JPEG compression"},
      {4, -1, -1, "Tiled, default tile size, no compression"},
      {4, 64, 1, "Tiled, 64x64 tile size, RLE compression"},
      {7, -1, -1, "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(FBDBLayoutText(c.layout, c.tile, c.compression), c.text);
}

// The file node reads block 1 and the layout entry; a read-only handle
// says so in the label.
TEST_F(FBNodesTest, FileNodeReadsTheHeaderAndTheLayoutEntry) {
  FBFileNode node(&views, file);
  // No Read or Select comes before these checks, so the constructor must already have filled the
  // fields.
  EXPECT_EQ(node.GetText(), std::string(fp2name(file)));
  EXPECT_EQ(node.imagery, "16 Pixels by 8 Lines by 3 Channels");
  EXPECT_EQ(node.dbLayout, "Band interleaved");
  EXPECT_EQ(node.version.substr(0, 4), "TOLV");
  EXPECT_NE(node.fileType.find("(ZYQ)"), std::string::npos) << node.fileType;
  EXPECT_NE(node.fileSize.find(" MegaBytes"), std::string::npos);
  node.Select();
  EXPECT_EQ(views.shown, std::vector<std::string>{"file"});

  struct Case {
    const char* entry;
    const char* text;
    int tile, compression;
  } cases[] = {
      {"TILED256 JPEG", "Tiled, 256x256 tile size, JPEG compression", 256, 0},
      {"  tiled  ", "Tiled, default tile size, no compression", -1, -1},
      {"TILED0 RLE", "Tiled, default tile size, RLE compression", -1, 1},
      {"TILED512 JPEG 75", "Tiled, 512x512 tile size, no compression", 512, -1},
  };
  // Each entry is read back both by FBGetDBLayout and by the node. Letter case and outer blanks do
  // not matter, and a size of 0 counts as no size and gives -1. With a further word after JPEG, as
  // in the last case, the compression is -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_EQ(GDBSetMetaDataEntry(file, 1, 0, "_DBLayout", c.entry), 0);
    int tile = 0, compression = 0;
    EXPECT_EQ(FBGetDBLayout(file, &tile, &compression), 4);
    EXPECT_EQ(tile, c.tile);
    EXPECT_EQ(compression, c.compression);
    node.Read();
    EXPECT_EQ(node.dbLayout, c.text);
  }
  EXPECT_EQ(FBGetDBLayout(nullptr), -1);

  ReopenReadOnly();
  EXPECT_EQ(BuildFileLabel(file), std::string(fp2name(file)) + " (Read-Only)");
  FBFileNode readOnly(&views, file);
  EXPECT_EQ(readOnly.IsWritable(), 0);
}

// Channel nodes read type, description and the lock from the image header;
// the locked text follows the flag.
TEST_F(FBNodesTest, RasterNodeReadsItsChannelOnFirstSelection) {
  // The text has 51 characters, one more than a label shows, so the label must end just before the
  // exclamation mark.
  char description[65] = "A description that is longer than fifty characters!";
  ASSERT_EQ(GDBChanDescIO(file, 1, 2, description), 1);
  FBRasterLayerNode node(&views, file, 2);
  EXPECT_STREQ(node.GetText(), " ");
  node.Select();
  EXPECT_EQ(views.shown, std::vector<std::string>{"raster"});
  EXPECT_EQ(node.size, "16P by 8L");
  EXPECT_EQ(node.type, "8 bit unsigned integer");
  EXPECT_EQ(node.GetText(), std::string(" 2  [8u]: ") + std::string(description, 50));
  EXPECT_EQ(node.writeLocked, 0);
  EXPECT_STREQ(node.GetLockingText(), "Not Locked. Read/Write access to imagery.");
  EXPECT_EQ(node.created.size(), 16u);

  char header[1024];
  ASSERT_EQ(IDBImageHeaderIO(file, 0, 2, header), 1);
  // Byte 200 of the image header holds the lock, and W sets it. The header is read whole, changed
  // in this one byte and written back, so type and description stay. The node keeps its old flag
  // until the Read below.
  header[200] = 'W';
  ASSERT_EQ(IDBImageHeaderIO(file, 1, 2, header), 1);
  node.Read();
  EXPECT_EQ(node.writeLocked, 1);
  EXPECT_EQ(std::string(node.GetText()).substr(0, 9), " 2L [8u]:");
  EXPECT_STREQ(node.GetLockingText(), "Write Locked. Read only access to imagery.");

  FBRasterLinkNode link(&views, file, 2);
  EXPECT_STREQ(link.GetText(), "Raw Format") << "the channel's data lies in its own file";
  EXPECT_EQ(link.isLink, 0);
}

// Segment sizes are shown in kilobytes below one megabyte; a native
// segment shows its name and dates.
TEST_F(FBNodesTest, SegmentNodeSizesAndLabel) {
  struct Case {
    int blocks;
    const char* size;
  } cases[] = {{1023, "511.50 KiloBytes"}, {2048, "1.00 MegaBytes"}, {4097, "2.00 MegaBytes"}};
  // A block is 512 bytes, so 1023 blocks are 511.50 kilobytes and 2048 are exactly one megabyte.
  // 4097 blocks are slightly over two megabytes and round to 2.00. The three segments share one
  // file, so each node must find its own by number.
  for (const Case& c : cases) {
    const int segment = IDBSegCreate(file, "BLOB", "Opaque data", 180, c.blocks);
    ASSERT_GT(segment, 0);
    FBSegmentLayerNode node(&views, file, 180, segment);
    node.Read();
    EXPECT_EQ(node.size, c.size);
    EXPECT_EQ(node.name, "BLOB    ");
    EXPECT_EQ(node.description, "Opaque data");
    EXPECT_EQ(node.type.substr(0, 8), "180 BIN/");
    EXPECT_EQ(node.created.size(), 16u);
    EXPECT_EQ(node.GetText(), ConstructLayerDesc(segment, 180, "BLOB", "Opaque data"));
    EXPECT_STREQ(node.GetSegmentTypeName(), "Binary Segment");
    EXPECT_STREQ(node.GetBitmapName(), "fb_binar.bmp");
  }
  // Neither of these nodes is read, so the icon must follow from the type given and the class of
  // node. For type 181 a segment and its group have different icons.
  FBSegmentLayerNode array(&views, file, 181, 1);
  EXPECT_STREQ(array.GetBitmapName(), "fb_blue.bmp");
  FBLayerTypeNode arrays(&views, file, 181);
  EXPECT_STREQ(arrays.GetBitmapName(), "fb_binar.bmp");
}

// Underscore entries stay hidden and survive a write of the visible ones.
TEST_F(FBNodesTest, MetaDataHidesAndKeepsSystemEntries) {
  ASSERT_EQ(GDBSetMetaDataEntry(file, 2, 1, "_Hidden", "yes"), 0);
  ASSERT_EQ(GDBSetMetaDataEntry(file, 2, 1, "Sensor", "TM"), 0);
  FBMetaDataNode node(&views, file, 2, 1);
  node.Read();
  EXPECT_EQ(node.keys, std::vector<std::string>{"Sensor"});
  EXPECT_EQ(node.values, std::vector<std::string>{"TM"});

  // The 1 after the file means write; the call further down reads with 0. Each string is split
  // into key and value at the colon, without the blank after it: "Gain: 2" becomes Gain and 2.
  FBMetaDataIO(file, 1, 2, 1, {"Band: red", "Gain: 2"}, 0);
  const char* hidden = GDBFetchMetaDataEntry(file, 2, 1, "_Hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_STREQ(hidden, "yes");
  EXPECT_EQ(GDBFetchMetaDataEntry(file, 2, 1, "Sensor"), nullptr) << "the list given replaces the visible entries";
  node.Read();
  EXPECT_EQ(node.keys, (std::vector<std::string>{"Band", "Gain"}));
  EXPECT_EQ(node.values, (std::vector<std::string>{"red", "2"}));
  const std::vector<std::string> all = FBMetaDataIO(file, 0, 2, 1, {}, 1);
  EXPECT_EQ(all.size(), 3u);
}

// A history record of one character is not listed.
TEST_F(FBNodesTest, HistoryDropsRecordsOfOneCharacter) {
  GDBWriteHistory(file, 2, 1, "Made by the test");
  char header[1024];
  ASSERT_EQ(IDBImageHeaderIO(file, 0, 1, header), 1);
  // History records are 80 bytes each from byte 384 of the header, so this is the second one,
  // bytes 464 to 543, and the record written above stays in the first. Blanking it before the x is
  // set leaves a text of exactly one character.
  std::memset(header + 384 + 80, ' ', 80);
  header[384 + 80] = 'x';
  ASSERT_EQ(IDBImageHeaderIO(file, 1, 1, header), 1);
  const std::vector<std::string> lines = FBReadHistory(file, 1, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Made by the test"), std::string::npos);
  EXPECT_TRUE(FBReadHistory(file, 2, 1).empty());
}

// Lines as long as a read can hold come back whole, each with its end.
TEST_F(FBNodesTest, TextSegmentOfLongLinesReadsWhole) {
  GDBTextHandle out{};
  const int segment = GDBTextAccess(file, &out, "w", 0, nullptr);
  ASSERT_GT(segment, 0);
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    // Each line has a letter of its own, so a line lost, cut or out of place changes the result.
    // With the line ends the whole text is 10 * 512 = 5120 characters.
    const std::string line(511, static_cast<char>('a' + i));
    GDBTextWrite(&out, line.c_str());
    expected += line + "\n";
  }
  GDBTextWrite(&out, nullptr);
  FBTextSegmentDataNode node(&views, file, segment);
  node.Select();
  EXPECT_EQ(views.shown, std::vector<std::string>{"text"});
  EXPECT_EQ(std::string(node.GetBuffer()), expected);
}

// A set of more points than the classic form writes is read whole and
// kept read-only; a smaller one is edited and written back.
TEST_F(FBNodesTest, ControlPointsBeyondTheClassicCapacityAreReadWholeAndKept) {
  for (int n : {300, 100}) {
    SCOPED_TRACE(n);
    const int segment = GDBSegCreate(file, "GCP", "points", GDB_SEG_GCP);
    ASSERT_GT(segment, 0);
    std::vector<int> ids(n);
    // Six columns are passed to GDBGcpIO in order, and each value is ten times the point's index
    // plus the column's number, so a value tells its place. Column 0 is read back as pixel, 3 as
    // groundX and 4 as groundY; the last groundX of 300 points is 299 * 10 + 3 = 2993.
    std::vector<double> c[6];
    for (int i = 0; i < n; ++i) ids[i] = i + 1;
    for (int k = 0; k < 6; ++k)
      for (int i = 0; i < n; ++i) c[k].push_back(i * 10.0 + k);
    int count = n;
    char raster[21] = "PIXEL", ground[21] = "UTM 17 E000", rasterUnit[21] = "METRE", groundUnit[21] = "METRE";
    GDBGcpIO(file, 1, 0, segment, &count, raster, ground, rasterUnit, groundUnit, ids.data(), c[0].data(), c[1].data(),
             c[2].data(), c[3].data(), c[4].data(), c[5].data());

    FBGCPSegmentDataNode node(&views, file, segment);
    node.Read();
    ASSERT_EQ(node.count, n);
    EXPECT_EQ(node.ids[n - 1], n);
    EXPECT_DOUBLE_EQ(node.groundX[n - 1], (n - 1) * 10.0 + 3);
    EXPECT_STREQ(node.groundGeosys, "UTM    17   E000");
    EXPECT_EQ(node.IsEditable(), n <= 256 ? 1 : 0);
    // The value changes in memory for both counts, and Write decides whether it reaches the file.
    // With 300 points Write returns 0, and the file keeps the first groundY, 0 * 10 + 4 = 4.
    node.groundY[0] = -1.5;
    EXPECT_EQ(node.Write(), n <= 256 ? 1 : 0);

    // A second node is needed because the first would only show its own edited arrays.
    FBGCPSegmentDataNode again(&views, file, segment);
    again.Read();
    ASSERT_EQ(again.count, n) << "no point is lost";
    EXPECT_DOUBLE_EQ(again.groundY[0], n <= 256 ? -1.5 : 4.0);
    EXPECT_DOUBLE_EQ(again.pixel[n - 1], (n - 1) * 10.0);
  }
}

// Lookup and colour tables are read in the form their segment holds.
TEST_F(FBNodesTest, TableNodesReadTheClassicForm) {
  const int lut = GDBSegCreate(file, "LUT", "stretch", GDB_SEG_LUT);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  ASSERT_EQ(GDBLutIO(file, 1, lut, table), 1);
  FBLUTSegmentDataNode lutNode(&views, file, lut);
  lutNode.Read();
  EXPECT_EQ(lutNode.data.actualType, GDB_SEG_LUT);
  EXPECT_EQ(lutNode.data.table[40], 215);

  const int pct = GDBSegCreate(file, "PCT", "colours", GDB_SEG_PCT);
  // The table is three runs of 256 values, not 256 triples, so entry 5 has its parts at 5, 261 and
  // 517.
  uint8_t colours[768] = {};
  colours[5] = 200;
  colours[256 + 5] = 100;
  colours[512 + 5] = 50;
  ASSERT_EQ(GDBPctIO(file, 1, pct, colours), 1);
  FBPCTSegmentDataNode pctNode(&views, file, pct);
  pctNode.Read();
  EXPECT_EQ(pctNode.data.actualType, GDB_SEG_PCT);
  EXPECT_EQ(pctNode.data.table[5], 200);
  EXPECT_EQ(pctNode.data.table[512 + 5], 50);
}

// The tree of a file of three channels, a bitmap, a text, a LUT, a PCT and
// a GCP segment: groups in the table's order with their icons, and the
// data node under each segment.
TEST_F(FBNodesTest, TreeShowsGroupsLayersAndDataNodes) {
  // The segments are made in another order than the groups are expected in: the bitmap comes first
  // here but after the look-up table in the tree. The order of the groups therefore cannot be the
  // order of creation.
  ASSERT_GT(GDBSegCreate(file, "MASK", "mask", GDB_SEG_BITMAP), 0);
  GDBTextHandle out{};
  ASSERT_GT(GDBTextAccess(file, &out, "w", 0, nullptr), 0);
  GDBTextWrite(&out, "hello");
  GDBTextWrite(&out, nullptr);
  ASSERT_GT(GDBSegCreate(file, "LUT", "lut", GDB_SEG_LUT), 0);
  ASSERT_GT(GDBSegCreate(file, "PCT", "pct", GDB_SEG_PCT), 0);
  ASSERT_GT(GDBSegCreate(file, "GCP", "gcp", GDB_SEG_GCP), 0);
  ASSERT_EQ(GDBSetMetaDataEntry(file, 1, 0, "Project", "Test"), 0);

  FBFileNode* root = FBBuildFileTree(&views, file, 0);
  std::vector<std::string> groups, icons;
  for (int i = 0; i < root->ChildCount(); ++i) {
    groups.push_back(root->ChildAt(i)->GetText());
    icons.push_back(root->ChildAt(i)->GetBitmapName());
  }
  EXPECT_EQ(groups,
            (std::vector<std::string>{"MetaData", "Image Channels", "Georeferencing", "Look-Up Tables", "Bitmaps",
                                      "Text Segments", "Pseudo-Color Tables", "Ground Control Point Segments"}));
  EXPECT_EQ(icons, (std::vector<std::string>{"fb_cyan.bmp", "fb_raste.bmp", "fb_geore.bmp", "fb_lut.bmp",
                                             "fb_bitma.bmp", "fb_text.bmp", "fb_pct.bmp", "fb_gcp.bmp"}));
  FBNode* channels = root->ChildAt(1);
  ASSERT_EQ(channels->ChildCount(), 3);
  EXPECT_EQ(channels->ChildAt(0)->GetNodeType(), 3);
  EXPECT_NE(channels->ChildAt(0)->FindChild(13), nullptr) << "a native channel has its raw layout node";
  EXPECT_EQ(root->ChildAt(2)->ChildCount(), 0) << "georeferencing segments are listed only when asked";
  struct Case {
    int group, dataType;
  } cases[] = {{3, 8}, {5, 11}, {6, 10}, {7, 7}};
  // The group numbers are places in the list of groups above: 3 is Look-Up Tables, 5 Text
  // Segments, 6 Pseudo-Color Tables and 7 Ground Control Point Segments.
  for (const Case& c : cases) {
    FBNode* group = root->ChildAt(c.group);
    ASSERT_EQ(group->ChildCount(), 1) << group->GetText();
    EXPECT_NE(group->ChildAt(0)->FindChild(c.dataType), nullptr) << group->GetText();
    EXPECT_EQ(group->ChildAt(0)->GetParent(), group);
  }
  EXPECT_EQ(root->ChildAt(4)->ChildAt(0)->ChildCount(), 0) << "a bitmap has no data node";
  // The tree is freed through its root, so channels and the other node pointers taken from it are
  // dead from here on.
  FBDeleteTree(root);

  FBFileNode* withGeo = FBBuildFileTree(&views, file, 1);
  // The test makes no georeferencing segment itself, so the one listed here came with the new
  // file.
  EXPECT_EQ(withGeo->ChildAt(2)->ChildCount(), 1);
  FBDeleteTree(withGeo);
}

}  // namespace fbnodes_test

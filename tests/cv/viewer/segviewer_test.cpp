/*
 * Writes segments of several kinds into a small scratch file, opens a viewer on each and reads
 * back what the viewer built. Text and signatures are expected in a text block, arrays and ground
 * control points in a table. The fixture holds the file and the list of viewers; the tests pass
 * the viewers they make through Keep, so that TearDown can destroy them before the file is closed
 * and the project taken down. The last test makes a viewer directly, without a segment, and runs
 * in a process of its own because it installs the native window layer.
 */
#include "cv/viewer/segviewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/vocabulary.h"
#include "platform/nw/nw.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/textblock.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

namespace segviewer_test {
namespace {

class SegViewerTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("segments.zyq").c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
  }
  void TearDown() override {
    for (TYRNSegViewer* viewer : viewers) viewer->DestroyNow();
    if (fp) GDBClose(fp);
    ProjectFixture::TearDown();
  }
  TYRNSegViewer* Keep(TYRNSegViewer* viewer) {
    // Null is handed back without being recorded, so the result of a call that may fail can be
    // wrapped first and asserted afterwards.
    if (viewer) viewers.push_back(viewer);
    return viewer;
  }
  static std::string Cell(YXTTable* table, int column, int row) {
    // A cell without a value gives null, which must not reach std::string; it becomes an empty
    // text and fails the comparison instead.
    const char* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
    return text ? text : "";
  }
  FILE* fp = nullptr;
  std::vector<TYRNSegViewer*> viewers;
};

// A text segment shows its lines, each ended by a line feed, in the
// viewer's text block under the title given.
TEST_F(SegViewerTest, ATextSegmentShowsItsLines) {
  GDBTextHandle out{};
  const int segment = GDBTextAccess(fp, &out, "w", 0, nullptr);
  ASSERT_GT(segment, 0);
  for (const char* line : {"first line", "", "third line"}) GDBTextWrite(&out, line);
  // The null line ends the writing and adds no line of its own, as the expected text below shows.
  GDBTextWrite(&out, nullptr);
  TYRNSegViewer* viewer = Keep(ShowTextSegment(display.get(), fp, segment, "Notes"));
  ASSERT_NE(viewer, nullptr);
  ASSERT_NE(viewer->GetTextBlock(), nullptr);
  EXPECT_EQ(viewer->GetTable(), nullptr);
  EXPECT_TRUE(viewer->GetWindow()->IsShowing());
  EXPECT_STREQ(viewer->GetWindow()->GetText(), "Notes");
  EXPECT_STREQ(viewer->GetTextBlock()->GetText(), "first line\n\nthird line\n");
  EXPECT_EQ(ShowTextSegment(display.get(), fp, 99, "None"), nullptr) << "no window for a segment that is not there";
}

// A one-dimensional array is one column of rows; a 2 by 5 array two
// columns of five rows, each value as "%.9g".
TEST_F(SegViewerTest, ArraysShowOneValuePerCell) {
  const struct {
    std::vector<int> dims;
    int columns, rows;
  } cases[] = {{{10}, 1, 10}, {{2, 5}, 2, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    std::vector<double> values;
    // An eighth is exact in binary, so the printed values need no rounding; both cases hold ten
    // values, 0.125 to 9.125.
    for (int i = 0; i < c.columns * c.rows; ++i) values.push_back(i + 0.125);
    const int segment = GDBSegCreate(fp, "ARRAY", "values", GDB_SEG_ARRAY);
    int count = static_cast<int>(c.dims.size());
    // The call takes the dimensions through a pointer it could write to, so the constant case is
    // copied. The first dimension gives the columns and the second the rows.
    std::vector<int> dims = c.dims;
    double* v = values.data();
    ASSERT_EQ(GDBArrayIO(fp, 1, segment, &count, dims.data(), &v), 0);
    TYRNSegViewer* viewer = Keep(ShowArraySegment(display.get(), fp, segment, "Array"));
    YXTTable* table = viewer->GetTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetColumns(), c.columns);
    EXPECT_EQ(table->GetRows(), c.rows);
    EXPECT_EQ(Cell(table, 0, 0), "0.125");
    EXPECT_EQ(Cell(table, c.columns - 1, c.rows - 1), std::to_string(c.columns * c.rows - 1) + ".125");
  }
}

// A signature is written out as text with its statistics per channel; the
// ground control points fill one row each.
TEST_F(SegViewerTest, SignaturesAsTextAndGroundControlPointsAsRows) {
  const int signature = GDBSegCreate(fp, "FOREST", "Forest", GDB_SEG_SIGNATURE);
  SigRecord* r = SigCreate();
  r->Channels = 1;
  r->ChannelList[0] = 1;
  r->Mean[0] = 42.5;
  r->StdDev[0] = 3.25;
  r->Samples = 77;
  r->Encoding = 5;
  // The record's name is allocated with the C functions, so the old one is freed and the new one
  // made with strdup before SigFree disposes of the record.
  std::free(r->Name);
  r->Name = strdup("FOREST");
  // This call reports success with 1, whereas the array and control point calls report it with 0.
  ASSERT_EQ(IDBSignatureIO(fp, 1, signature, r), 1);
  SigFree(r);
  TYRNSegViewer* shown = Keep(ShowSignatureSegment(display.get(), fp, signature, "Forest"));
  const std::string text = shown->GetTextBlock()->GetText() ? shown->GetTextBlock()->GetText() : "";
  EXPECT_NE(text.find("Name:        FOREST"), std::string::npos) << text;
  EXPECT_NE(text.find("Sample Size: 77\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Encoding:    5\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 1        42.500         3.250"), std::string::npos) << text;

  const int gcps = GDBSegCreate(fp, "GCP", "points", GDB_SEG_GCP);
  std::vector<int> ids{7, 8, 9};
  std::vector<double> c[6];
  // Point i has the value 1 + k + i in array k, so each array starts with a different number. The
  // first point's fourth array holds 4, which the table shows in column 4 because column 0 is the
  // id.
  for (int k = 0; k < 6; ++k) c[k] = {1.0 + k, 2.0 + k, 3.0 + k};
  int count = 3;
  char raster[17] = "PIXEL", ground[17] = "UTM 17 E000", rasterUnit[17] = "METRE", groundUnit[17] = "METRE";
  ASSERT_EQ(IDBGDBGcpIO(fp, 1, gcps, &count, raster, ground, rasterUnit, groundUnit, ids.data(), c[0].data(),
                        c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data()),
            0);
  TYRNSegViewer* points = Keep(ShowGCPSegment(display.get(), fp, gcps, "Points"));
  YXTTable* table = points->GetTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetRows(), 3);
  EXPECT_EQ(Cell(table, 0, 2), "9");
  EXPECT_EQ(Cell(table, 4, 0), "4.000000") << "the ground x of the first point";
}

// A window made narrower than 500 is set back to 500 wide.
TEST_F(SegViewerTest, TheWindowKeepsItsSmallestSize) {
  // The native window layer stays once installed: in a process of its own
  // it leaves the lists of later cases as they are.
  IN_FRESH_PROCESS([&] {
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    TYRNSegViewer* viewer = Keep(new TYRNSegViewer(display.get(), 181, "Sizes"));
    WUXWindow* window = viewer->GetWindow();
    // The cast gives the null pointer a type, so that the intended overload of Popup is chosen.
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    projectfixture::Deliver();
    // Only the width is below the limit: 300 must grow to 500, while the height of 550 already
    // meets it. Layout is called directly, so the check does not wait for an event.
    window->Resize(300, 550);
    viewer->Layout();
    EXPECT_EQ(window->GetXSize(), 500);
    EXPECT_GE(window->GetYSize(), 500);
  });
}

}  // namespace
}  // namespace segviewer_test

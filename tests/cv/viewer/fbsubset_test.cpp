// The File Utility's subset panel in the started program on the headless
// screen: a subset script's window against gdal_translate -projwin, the
// lines it skips and the bounds it refuses, and vector layers clipped to a
// typed window.
#include "cv/viewer/fbsubset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "browserprogram.h"
#include "cv/viewer/fbselectors.h"
#include "gearkit/fbbounds.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/window.h"

namespace fbsubset_test {

namespace {

// cut.py repeats 300 and 420 as literals, and so do the bounds typed in the scripts; they have to
// change together.
const int kW = 300, kH = 420;

// The pixel's running index modulo 251: (100, 200) gives 60100, which leaves 111. Each row starts
// 49 further on than the one above, so a window cut one row or column off does not match. It
// equals numpy's arange over the same shape.
uint8_t Value(int x, int y) { return static_cast<uint8_t>((y * kW + x) % 251); }

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// An image in metres, origin (0, 0), one metre a pixel with y growing down
// the lines, with a vector segment per list of points.
std::vector<int> Make(const std::string& path, const std::vector<std::vector<GDBVertex>>& segments) {
  // Segment numbers are collected in the order of the lists given. When the file cannot be created
  // the result is empty, which a caller expecting segments has to check.
  std::vector<int> numbers;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  if (!fp) return numbers;
  char geosys[17] = "METRE           ";
  // With origin 0 and steps of +1, a position in metres is also a position in pixels, so the
  // bounds used in the tests can be read as columns and rows.
  double ulx = 0, px = 1, uly = 0, py = 1, r1 = 0, r2 = 0;
  GDBGeorefIO2(fp, 1, geosys, &ulx, &px, &uly, &py, &r1, &r2);
  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) pixels[static_cast<size_t>(y) * kW + x] = Value(x, y);
  int channel = 1;
  GDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &channel);
  for (const auto& points : segments) {
    GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "Points", "");
    EXPECT_NE(layer, nullptr);
    // Each point gets a shape of its own, so the number of shapes in a layer is its number of
    // points.
    for (const GDBVertex& p : points) GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &p);
    numbers.push_back(layer->nSegment);
  }
  GDBClose(fp);
  return numbers;
}

// The browser on the file, its Tools → Subset... chosen.
FBSubset* OpenFromBrowser(browserprogram::Ops& o, const std::string& path) {
  // The checks here are not fatal, as a function that returns a value cannot use ASSERT; callers
  // assert on the returned panel themselves.
  EXPECT_NE(o.Browse(path), nullptr);
  o.Choose("FBMainToolsMI|FBMainToolsSubsetMI");
  FBSubset* panel = GetSubsetPanel();
  EXPECT_NE(panel, nullptr);
  return panel;
}

// The layer type decides whether the numbers are read as image channels or as vector segments, so
// one call chooses layers of one type. The list is built up from null and destroyed here after the
// panel has received it.
void Choose(FBSubset* panel, FILE* file, int layerType, const std::vector<int>& numbers) {
  StringList chosen = nullptr;
  for (int n : numbers) chosen = AddStringToList(chosen, FBLayerEntry(file, layerType, n).c_str());
  panel->GetLayerList()->SetChosenEntries(chosen);
  DestroyStringList(chosen);
  programstart::Settle();
}

}  // namespace

TEST(FBSubset, AScriptWritesTheWindowsGdalTranslateCutsAndRefusesBadBounds) {
  if (system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-gdal is not installed";
  IN_FRESH_PROCESS(
      [] {
        browserprogram::Ops o;
        const std::string source = o.dir.file("src.zyq");
        Make(source, {});
        FBSubset* panel = OpenFromBrowser(o, source);
        ASSERT_NE(panel, nullptr);
        EXPECT_STREQ(panel->GetWindow()->GetText(), "Subset File");
        // The entries are made from the file the panel itself works on, not from a second handle.
        FILE* file = panel->GetContext()->file;
        Choose(panel, file, GDB_LAYERTYPE_IMAGE, {1});
        // Blanks separate a script's items: its names are relative to the
        // working folder, as the temporary folder's own name holds a blank.
        ASSERT_EQ(chdir(o.dir.file("").c_str()), 0);
        // The checks use full paths while the script uses bare names; both mean the same files
        // because the working folder is now the temporary one.
        const std::string out = o.dir.file("out1.zyq"), skipped = o.dir.file("skipped.zyq");
        // The second line has four items; the first ends at the image's right
        // edge, which a lower-right corner may.
        std::ofstream(o.dir.file("script.txt")) << "100.5, 200, 300, 400, out1.zyq\n1 2 3 skipped.zyq\n";
        browserprogram::gShown.clear();
        // The result counts the files written: one for two lines. The short line is passed over
        // without a warning, as the empty gShown below shows. Commas with blanks and blanks alone
        // both separate items.
        EXPECT_EQ(panel->RunSubsetScript(o.dir.file("script.txt").c_str()), 1);
        EXPECT_TRUE(browserprogram::gShown.empty()) << browserprogram::gShown.front();
        EXPECT_FALSE(Exists(skipped));
        ASSERT_TRUE(Exists(out));
        FILE* written = GDBOpen(out.c_str(), "r");
        ASSERT_NE(written, nullptr);
        const int w = GDBChanXSize(written), h = GDBChanYSize(written);
        std::vector<uint8_t> ours(static_cast<size_t>(w) * h);
        int channel = 1;
        GDBByteChanIO(written, 0, 0, 0, w, h, ours.data(), w, h, 1, &channel);
        ProjInfo_t placed;
        InitProjInfo(&placed, 0);
        GDBProjectionIO(written, 0, &placed);
        GDBClose(written);
        // Builds the same picture with the same placement in a GeoTIFF and cuts it with the
        // script's four bounds. -projwin takes the upper-left and then the lower-right corner, so
        // with y growing downwards the second y, 400, is the larger. One line with size and origin
        // is printed, then all pixels.
        std::ofstream(o.dir.file("cut.py"))
            << "import sys,subprocess\nimport numpy as n\nfrom osgeo import gdal\n"
               "a=(n.arange(420*300).reshape(420,300)%251).astype(n.uint8)\n"
               "d=gdal.GetDriverByName('GTiff').Create(sys.argv[1]+'/m.tif',300,420,1,gdal.GDT_Byte)\n"
               "d.SetGeoTransform((0,1,0,0,0,1));d.GetRasterBand(1).WriteArray(a);d=None\n"
               "subprocess.check_call(['gdal_translate','-q','-projwin','100.5','200','300','400',sys.argv[1]+'/m.tif',"
               "sys.argv[1]+'/c.tif'])\no=gdal.Open(sys.argv[1]+'/c.tif')\n"
               "print(o.RasterXSize,o.RasterYSize,o.GetGeoTransform()[0],o.GetGeoTransform()[3])\n"
               "print(' '.join(str(int(v)) for v in o.GetRasterBand(1).ReadAsArray().flatten()))\n";
        int status = -1;
        std::istringstream printed(CommandOutput(
            "/usr/bin/python3 " + ShellWord(o.dir.file("cut.py")) + " " + ShellWord(o.dir.file("")), &status));
        ASSERT_EQ(status, 0) << printed.str();
        int gw = 0, gh = 0;
        double gx = 0, gy = 0;
        printed >> gw >> gh >> gx >> gy;
        // The sizes are asserted before the pixels are read, as the buffer for them is sized from
        // our own file. They also settle how the half pixel in 100.5 is treated, since that is
        // taken from gdal_translate and not written here as a number.
        ASSERT_EQ(w, gw);
        ASSERT_EQ(h, gh);
        // The origin has to match as well: the right pixels with a shifted corner would place the
        // cut wrongly on the map.
        EXPECT_DOUBLE_EQ(placed.ul_x, gx);
        EXPECT_DOUBLE_EQ(placed.ul_y, gy);
        std::vector<int> theirs(static_cast<size_t>(w) * h);
        for (int& v : theirs) printed >> v;
        EXPECT_EQ(std::vector<int>(ours.begin(), ours.end()), theirs);

        // An upper-left corner on the right edge is refused, and the script
        // ends there.
        const std::string bad = o.dir.file("bad.zyq"), after = o.dir.file("after.zyq");
        // Columns run from 0 to 299, so an upper-left x of 300 has no pixel to start from, though
        // 300 was accepted above as a lower-right x. The second line is valid by itself and shows
        // that the refusal ends the script.
        std::ofstream(o.dir.file("edge.txt")) << "300 10 300 20 bad.zyq\n0 0 10 10 after.zyq\n";
        browserprogram::gShown.clear();
        EXPECT_EQ(panel->RunSubsetScript(o.dir.file("edge.txt").c_str()), 0);
        ASSERT_EQ(browserprogram::gShown.size(), 1u);
        // The 38 characters end with the first digit of the refused 300; the way the numbers are
        // printed is not compared.
        EXPECT_EQ(browserprogram::gShown[0].substr(0, 38), "Error! Invalid georeferencing bounds 3");
        EXPECT_FALSE(Exists(bad));
        EXPECT_FALSE(Exists(after));
        // The panel is closed while o still exists, as o is destroyed when this block ends.
        CloseSubsetPanel();
      });
}

TEST(FBSubset, ClippedVectorLayersWithNothingInsideTheWindowAreLeftOut) {
  IN_FRESH_PROCESS([] {
    browserprogram::Ops o;
    const std::string source = o.dir.file("src.zyq");
    // Against a window of 0 to 100 both ways, the first layer has one point inside, (20, 20), and
    // one outside; the second layer's only point is outside.
    const std::vector<int> segments = Make(source, {{{20, 20, 0}, {250, 300, 0}}, {{280, 400, 0}}});
    ASSERT_EQ(segments.size(), 2u);
    FBSubset* panel = OpenFromBrowser(o, source);
    ASSERT_NE(panel, nullptr);
    // The test does not switch clipping on itself, so the result below rests on this default.
    EXPECT_TRUE(panel->GetClip()) << "Clip Vectors is on from the start";
    FILE* file = panel->GetContext()->file;
    Choose(panel, file, GDB_SEG_VECTOR, segments);
    // The window is set on the bounds directly and settled before the destination is typed and the
    // button pressed.
    panel->GetBounds()->SetWindow(0, 0, 100, 100);
    programstart::Settle();
    const std::string out = o.dir.file("clipped.zyq");
    browserprogram::Type(panel->GetSrcDst()->GetDestinationField(), out);
    browserprogram::gShown.clear();
    browserprogram::Press(panel->GetWindow(), "ActionA|SubsetB");
    EXPECT_TRUE(browserprogram::gShown.empty()) << browserprogram::gShown.front();
    ASSERT_TRUE(Exists(out));
    FILE* written = GDBOpen(out.c_str(), "r");
    ASSERT_NE(written, nullptr);
    std::vector<int> counts;
    // The walk starts from 0 and each call gets the previous segment's number; a result that is
    // not positive ends it.
    for (int s = GDBSegNext(written, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(written, GDB_SEG_VECTOR, s))
      counts.push_back(GDBGetNumShapes(GDBGetLayer(written, s)));
    GDBClose(written);
    // One entry means one layer, and its value one shape. A layer kept but emptied would give {1,
    // 0}, and no clipping at all {2, 1}.
    EXPECT_EQ(counts, std::vector<int>{1}) << "the point inside stays; the layer with none inside is gone";
    CloseSubsetPanel();
  });
}

}  // namespace fbsubset_test

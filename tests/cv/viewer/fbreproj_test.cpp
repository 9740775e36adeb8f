// The reproject panel reached through the files tree's "Reproject" on the
// headless screen: its refusals, the sampling field's limits, the maximum
// bounds of a UTM image in long/lat, and the written file against gdalwarp
// and an outside transform of the vector's vertices.
#include "cv/viewer/fbreproj.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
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
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "browserprogram.h"
#include "cv/viewer/fbselectors.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/viewerpanels.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace fbreproj_test {

namespace {

// At 30 metres a pixel the image spans 1800 by 1200 metres: x from 500000 to 501800, y from
// 4000000 down to 3998800. The Python scripts below repeat these numbers as literals, so a change
// here has to be made there too.
const int kW = 60, kH = 40;
const double kUlx = 500000, kUly = 4000000, kPixel = 30;

// The remainder keeps the value within a byte: pixel (59, 39) gives 413 + 507 = 920, and 920 % 251
// is 167. Neighbours differ by 7 across and 13 down, before wrapping, so a shift by one pixel
// shows. warp.py computes the same formula.
uint8_t Value(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % 251); }

// Only an exit status of 0 counts, so a missing interpreter and a missing module both answer
// false.
bool HasGdal() { return system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") == 0; }

// stat follows symbolic links, so a link whose target was deleted counts as not there.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// A one-channel image in the system, with a vector segment of two points
// in the image's own projection; answers the segment.
int Make(const std::string& path, const char* system) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  if (!fp) return 0;
  char geosys[17] = {};
  // The system's name fills a field of 16 characters, padded with blanks on the right: "PIXEL"
  // gets 11 of them. The 17th byte holds the terminating zero.
  std::snprintf(geosys, sizeof geosys, "%-16s", system);
  // The y step is negative because rows run southwards from the upper-left corner.
  double ulx = kUlx, px = kPixel, uly = kUly, py = -kPixel, r1 = 0, r2 = 0;
  GDBGeorefIO2(fp, 1, geosys, &ulx, &px, &uly, &py, &r1, &r2);
  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) pixels[static_cast<size_t>(y) * kW + x] = Value(x, y);
  int channel = 1;
  GDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &channel);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "Points", "");
  EXPECT_NE(layer, nullptr);
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // The projection just written is read back from the file and given to the layer, so that image
  // and vector share one system.
  GDBProjectionIO(fp, 0, &projection);
  GDBSetProjectionInfo(layer, &projection);
  // The points lie at (500300, 3999550) and (501500, 3999100), which is 10 columns and 15 rows,
  // and 50 columns and 30 rows, from the corner. warp.py transforms the same two, in this order.
  const GDBVertex points[2] = {{kUlx + 300, kUly - 450, 0}, {kUlx + 1500, kUly - 900, 0}};
  // Each point becomes a shape of its own with a single vertex, which is why the tests later
  // expect two shapes and read only vertex 0.
  GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &points[0]);
  GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &points[1]);
  // The number is taken while the file is open, as the layer was obtained from it.
  const int segment = layer->nSegment;
  GDBClose(fp);
  return segment;
}

// The started program with the source open; every case runs in a process
// of its own, as the program keeps its windows and files for the process.
struct Scene {
  // Make closes the file before it is opened here for reading. The check is an EXPECT because a
  // fatal assertion cannot be used in a constructor, so a failed open leaves file null.
  Scene() {
    source = o.dir.file("src.zyq");
    segment = Make(source, "UTM    11 S D000");
    file = GDBOpen(source.c_str(), "r");
    EXPECT_NE(file, nullptr);
  }
  // The body runs before the members are destroyed, so the panel is closed and the program settled
  // while o still exists.
  ~Scene() {
    CloseReprojectPanel();
    programstart::Settle();
  }
  // The files tree's Utility → Reproject on the file.
  FBReproj* Open(FILE* fp) {
    // Goes through the viewer's hook for file utilities, by tool name, and so needs no browser
    // window. The panel is fetched afterwards from its global getter.
    TYRNViewerPanels().fileUtility("Reproject", nullptr, fp);
    programstart::Settle();
    return GetReprojectPanel();
  }
  // The button has to be sensitive, so a press on a greyed button fails rather than passing
  // unnoticed. A fatal assertion here leaves only this method; the test goes on after it.
  void Press(WUXElement* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsSensitive());
    button->SendEvent(new WUXSelectEvent(button));
    programstart::Settle();
  }
  // The channel and the vector segment chosen, the destination named.
  void ChooseAll(FBReproj* panel, const std::string& name) {
    // The first call starts from a null list and each call's result replaces the variable. This
    // method made the list and destroys it once the panel has been given the entries.
    StringList chosen = AddStringToList(nullptr, FBLayerEntry(file, GDB_LAYERTYPE_IMAGE, 1).c_str());
    chosen = AddStringToList(chosen, FBLayerEntry(file, GDB_SEG_VECTOR, segment).c_str());
    panel->GetLayerList()->SetChosenEntries(chosen);
    DestroyStringList(chosen);
    browserprogram::Type(panel->GetSrcDst()->GetDestinationField(), name);
  }
  // The output in long/lat covering the whole image.
  void ToLongLat(FBReproj* panel) {
    // The units have to be set before the bounds button is pressed, because the bounds are worked
    // out in the output system chosen at that moment.
    SetGeorefUnits(panel->GetGeoref(), "LONG/LAT D000", nullptr);
    programstart::Settle();
    Press(panel->GetBoundsButton());
  }
  std::vector<std::string>& Shown() { return browserprogram::gShown; }

  browserprogram::Ops o;
  std::string source;
  FILE* file = nullptr;
  int segment = 0;
};

}  // namespace

TEST(FBReproj, RefusalsNameTheirReasonAndWriteNothing) {
  IN_FRESH_PROCESS([] {
    Scene s;
    const std::string pixels = s.o.dir.file("pixels.zyq");
    // The same picture, but in a system that is not a world projection; only the georeferencing
    // makes it unfit.
    Make(pixels, "PIXEL");
    FILE* unprojected = GDBOpen(pixels.c_str(), "r");
    ASSERT_NE(unprojected, nullptr);
    // The link gives the source a second name with a different path, which a comparison of the
    // typed strings alone would miss.
    ASSERT_EQ(symlink(s.source.c_str(), s.o.dir.file("link.zyq").c_str()), 0);
    // The working folder is kept so that it can be put back after the loop.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    const std::string out = s.o.dir.file("out.zyq");
    const struct {
      FILE* fp;
      std::string name;
      const char* warning;
    } cases[] = {
        {s.file, "   ", "Please specify a destination file to reproject to."},
        {s.file, s.source, "Destination file cannot equal source file."},
        {s.file, "./src.zyq", "Destination file cannot equal source file."},
        {s.file, s.o.dir.file("link.zyq"), "Destination file cannot equal source file."},
        {unprojected, out, "`PIXEL' is not reprojectable.\nPlease choose a valid world projection."},
    };
    // "./src.zyq" names the source only from inside the temporary folder.
    ASSERT_EQ(chdir(s.o.dir.file("").c_str()), 0);
    for (const auto& c : cases) {
      FBReproj* panel = s.Open(c.fp);
      ASSERT_NE(panel, nullptr);
      EXPECT_STREQ(panel->GetWindow()->GetText(), "Reproject");
      s.ChooseAll(panel, c.name);
      // Cleared after the choices and just before the press, so only the press's own warnings are
      // compared.
      s.Shown().clear();
      s.Press(panel->GetReprojectButton());
      // Exactly one warning is expected, so a refusal has to stop the work and not go on to a
      // second complaint.
      EXPECT_EQ(s.Shown(), std::vector<std::string>{c.warning}) << c.name;
      EXPECT_TRUE(panel->GetReprojectButton()->IsSensitive()) << "sensitive again after the warning";
    }
    ASSERT_EQ(chdir(here), 0);
    EXPECT_TRUE(Exists(s.source)) << "the source in another spelling was never deleted";
    // The output in long/lat, the source still without a world projection.
    FBReproj* panel = s.Open(unprojected);
    // The last row of the table left the output in PIXEL as well; here the output is a valid
    // system, so the refusal must come from the source.
    SetGeorefUnits(panel->GetGeoref(), "LONG/LAT D000", nullptr);
    s.ChooseAll(panel, out);
    s.Shown().clear();
    s.Press(panel->GetReprojectButton());
    ASSERT_EQ(s.Shown().size(), 1u);
    // The 29 characters are the first sentence; the advice after it is not compared.
    EXPECT_EQ(s.Shown()[0].substr(0, 29), "`PIXEL' is not reprojectable.");
    // This also covers the table's last case, which named the same destination.
    EXPECT_FALSE(Exists(out));
  });
}

TEST(FBReproj, TheSamplingFieldKeepsToOneToFour) {
  IN_FRESH_PROCESS([] {
    Scene s;
    FBReproj* panel = s.Open(s.file);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetSamplingField()->GetText(), "1");
    // Values below 1 become 1 (0 and -3), values above 4 become 4 (5, just past the limit, and 9),
    // and 3 inside the range stays as typed.
    const struct {
      const char* typed;
      const char* shown;
    } cases[] = {{"0", "1"}, {"-3", "1"}, {"9", "4"}, {"5", "4"}, {"3", "3"}};
    for (const auto& c : cases) {
      browserprogram::Type(panel->GetSamplingField(), c.typed);
      EXPECT_STREQ(panel->GetSamplingField()->GetText(), c.shown) << c.typed;
    }
  });
}

// Nothing a person must reach lies under something else: the
// georeferencing rows below the size rows, the buttons below the lists.
TEST(FBReproj, TheRowsOfThePanelDoNotOverlap) {
  IN_FRESH_PROCESS([] {
    Scene s;
    FBReproj* panel = s.Open(s.file);
    ASSERT_NE(panel, nullptr);
    WUXWindow* window = panel->GetWindow();
    const WUXElement* rows = panel->GetEditor()->area;
    ASSERT_NE(rows, nullptr);
    const struct {
      const WUXElement* above;
      const WUXElement* below;
      const char* what;
    } pairs[] = {{rows->GetParent()->FindElement("ResYTF"), rows, "pixel size over georeferencing"},
                 {window->FindElement("DualListA"), window->FindElement("ActionA"), "lists over buttons"}};
    for (const auto& p : pairs) {
      ASSERT_NE(p.above, nullptr) << p.what;
      ASSERT_NE(p.below, nullptr) << p.what;
      // An element without height would meet the next check even if it had never been laid out.
      EXPECT_GT(p.above->GetYSize(), 0) << p.what;
      // The lower element may start where the upper one ends but not before: with an upper one at
      // 100 and 30 high, 130 passes and 129 fails.
      EXPECT_GE(p.below->GetYOff(), p.above->GetYOff() + p.above->GetYSize()) << p.what;
    }
  });
}

TEST(FBReproj, MaximumBoundsOfANorthUpUTMImageStartsAtItsNorthWestInLongLat) {
  IN_FRESH_PROCESS([] {
    Scene s;
    // The browser's own Tools menu opens the same panel.
    ASSERT_NE(s.o.Browse(s.source), nullptr);
    s.o.Choose("FBMainToolsMI|FBMainToolsReprojectMI");
    FBReproj* panel = GetReprojectPanel();
    ASSERT_NE(panel, nullptr);
    // Opened from the menu, the panel works on the browser's own context, not on one made for it.
    EXPECT_EQ(panel->GetContext(), s.o.browser->GetContext());
    s.ToLongLat(panel);
    // A is the step in x per column and E the step in y per row; X0 and Y0 are the outer corner of
    // the first pixel.
    const double* t = panel->GetGeoref()->transform;
    EXPECT_GT(t[Georef_t::A], 0);
    EXPECT_LT(t[Georef_t::E], 0) << "north up in long/lat too";
    // The grid keeps the source's 60 by 40 pixels; the pixel size is what changes to fit the new
    // box.
    EXPECT_EQ(panel->GetEditor()->width, kW);
    EXPECT_EQ(panel->GetEditor()->height, kH);
    // The grid transformed by an outside library bounds the same box.
    if (!HasGdal()) GTEST_SKIP() << "python3-gdal is not installed";
    // The script transforms 21 by 21 points, 90 metres apart across and 60 down, which reaches
    // exactly 1800 and 1200 metres. Points along the edges are needed because straight UTM edges
    // bend in long/lat, so the extremes need not lie at corners. The traditional axis order makes
    // x the longitude; without it, EPSG:4326 would give latitude first.
    std::ofstream(s.o.dir.file("corners.py"))
        << "from osgeo import osr\ns=osr.SpatialReference();s.ImportFromEPSG(32611)\n"
           "d=osr.SpatialReference();d.ImportFromEPSG(4326)\n"
           "d.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\n"
           "s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\nc=osr.CoordinateTransformation(s,d)\n"
           "p=[c.TransformPoint(500000+30*i*3,4000000-30*j*2)[:2] for i in range(21) for j in range(21)]\n"
           "print('%.9f %.9f %.9f %.9f'%(min(x for x,y in p),max(x for x,y in p),min(y for x,y in p),"
           "max(y for x,y in p)))\n";
    int status = -1;
    std::istringstream printed(CommandOutput("/usr/bin/python3 " + ShellWord(s.o.dir.file("corners.py")), &status));
    ASSERT_EQ(status, 0);
    double minX, maxX, minY, maxY;
    printed >> minX >> maxX >> minY >> maxY;
    // The west and north edges are the origin itself; the east and south edges follow from 60
    // column steps and 40 row steps, the latter negative. 1e-6 of a degree is about a tenth of a
    // metre, far below a 30 metre pixel.
    EXPECT_NEAR(t[Georef_t::X0], minX, 1e-6);
    EXPECT_NEAR(t[Georef_t::Y0], maxY, 1e-6);
    EXPECT_NEAR(t[Georef_t::X0] + kW * t[Georef_t::A], maxX, 1e-6);
    EXPECT_NEAR(t[Georef_t::Y0] + kH * t[Georef_t::E], minY, 1e-6);
  });
}

TEST(FBReproj, TheWrittenFileMatchesGdalwarpAndItsPointsMoveVertexByVertex) {
  // Skipped before anything is built, because the whole comparison depends on the outside tools.
  if (!HasGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  IN_FRESH_PROCESS([] {
    Scene s;
    FBReproj* panel = s.Open(s.file);
    ASSERT_NE(panel, nullptr);
    s.ToLongLat(panel);
    const std::string out = s.o.dir.file("out.zyq");
    s.ChooseAll(panel, out);
    s.Shown().clear();
    s.Press(panel->GetReprojectButton());
    EXPECT_TRUE(s.Shown().empty()) << s.Shown().front();
    FILE* written = GDBOpen(out.c_str(), "r");
    ASSERT_NE(written, nullptr);
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    GDBProjectionIO(written, 0, &projection);
    // Only the system's name is compared, not the rest of the 16 characters.
    EXPECT_EQ(std::string(projection.geosys).substr(0, 8), "LONG/LAT");
    const int w = GDBChanXSize(written), h = GDBChanYSize(written);
    // The size is asserted because warp.py writes a grid of fixed 60 by 40 pixels, and the arrays
    // are compared index by index.
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    std::vector<uint8_t> ours(static_cast<size_t>(w) * h);
    int channel = 1;
    GDBByteChanIO(written, 0, 0, 0, w, h, ours.data(), w, h, 1, &channel);
    // Records 0 to 15 are searched and empty ones passed over; the entry may stand in any of them.
    bool recorded = false;
    for (int r = 0; r < 16; ++r)
      if (const char* line = GDBReadHistory(written, GDB_LAYERTYPE_IMAGE, 1, r))
        recorded = recorded || std::string(line).find("Reproject to `LONG/LAT") != std::string::npos;
    EXPECT_TRUE(recorded) << "the channel's history names the reprojection";
    // The vertices are copied out before the file is closed, as the shapes belong to its layer.
    // The loop takes the first vector segment only.
    std::vector<GDBVertex> moved;
    if (GDBLayer_t* layer = GDBGetLayer(written, GDBSegNext(written, GDB_SEG_VECTOR, 0)))
      for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id))
        if (GDBShape* shape = GDBGetShapeRef(layer, id)) moved.push_back(shape->pasVertices[0]);
    GDBClose(written);

    // The same pixels warped by gdalwarp onto the same grid, and the
    // points transformed by osr.
    std::ofstream(s.o.dir.file("warp.py"))
        << "import sys,subprocess\nimport numpy as n\nfrom osgeo import gdal,osr\n"
           "a=n.array([[(x*7+y*13)%251 for x in range(60)] for y in range(40)],dtype=n.uint8)\n"
           "d=gdal.GetDriverByName('GTiff').Create(sys.argv[1]+'/s.tif',60,40,1,gdal.GDT_Byte)\n"
           "d.SetGeoTransform((500000,30,0,4000000,0,-30))\nr=osr.SpatialReference();r.ImportFromEPSG(32611)\n"
           "d.SetProjection(r.ExportToWkt());d.GetRasterBand(1).WriteArray(a);d=None\n"
           "x0,px,y0,py=[float(v) for v in sys.argv[2:6]]\n"
           "subprocess.check_call(['gdalwarp','-q','-overwrite','-t_srs','EPSG:4326','-r','near','-te',repr(x0),"
           "repr(y0+40*py),repr(x0+60*px),repr(y0),'-ts','60','40',sys.argv[1]+'/s.tif',sys.argv[1]+'/w.tif'])\n"
           "o=gdal.Open(sys.argv[1]+'/w.tif')\nb=o.GetRasterBand(1).ReadAsArray()\n"
           "print(' '.join(str(int(v)) for v in b.flatten()))\n"
           "g=osr.SpatialReference();g.ImportFromEPSG(4326)\n"
           "g.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\n"
           "r.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\nc=osr.CoordinateTransformation(r,g)\n"
           "for p in ((500300,3999550),(501500,3999100)): print('%.9f %.9f'%c.TransformPoint(*p)[:2])\n";
    // The order is the one warp.py unpacks: x origin, x step, y origin, y step. The script
    // computes the south edge as y0 + 40 * py, with py negative, since gdalwarp's -te wants the
    // minimum before the maximum. The leading blank separates the numbers from the folder
    // argument.
    char numbers[200];
    std::snprintf(numbers, sizeof numbers, " %.12f %.15f %.12f %.15f", projection.ul_x, projection.pixel_x,
                  projection.ul_y, projection.pixel_y);
    int status = -1;
    // The output holds 2400 pixel values and then two points. Both are read from this one stream,
    // so the pixels must be consumed completely before the points.
    std::istringstream printed(CommandOutput(
        "/usr/bin/python3 " + ShellWord(s.o.dir.file("warp.py")) + " " + ShellWord(s.o.dir.file("")) + numbers,
        &status));
    ASSERT_EQ(status, 0) << printed.str();
    std::vector<int> theirs(static_cast<size_t>(w) * h);
    for (int& v : theirs) printed >> v;
    int interior = 0, same = 0;
    // A border of two pixels is left out, where the two programs may differ on what still lies
    // inside the source. That leaves 56 by 36, or 2016 pixels at most.
    for (int y = 2; y < h - 2; ++y)
      for (int x = 2; x < w - 2; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        // Source pixels whose value happens to be 0 are passed over as well, which costs a few
        // comparisons but no false mismatch.
        if (theirs[i] == 0) continue;  // outside the source
        ++interior;
        same += ours[i] == theirs[i];
      }
    // More than 1200 pixels have to be compared; with none, the share below would read 0 >= 0 and
    // pass.
    ASSERT_GT(interior, w * h / 2);
    // Nearest sampling can pick the neighbouring pixel when a position falls close to a border, so
    // 97 percent is enough: of 2000 pixels, 1940 must agree.
    EXPECT_GE(same, interior * 97 / 100) << same << " of " << interior << " interior pixels agree";
    ASSERT_EQ(moved.size(), 2u);
    // The points are matched by position, so the shapes have to come back in the order in which
    // Make created them. The tolerance of 1e-7 degrees is about a centimetre.
    for (const GDBVertex& v : moved) {
      double lon, lat;
      printed >> lon >> lat;
      EXPECT_NEAR(v.x, lon, 1e-7);
      EXPECT_NEAR(v.y, lat, 1e-7);
    }
  });
}

TEST(FBReproj, AFailedTransferLeavesNoDestination) {
  IN_FRESH_PROCESS([] {
    Scene s;
    FBReproj* panel = s.Open(s.file);
    ASSERT_NE(panel, nullptr);
    s.ToLongLat(panel);
    const std::string out = s.o.dir.file("out.zyq");
    s.ChooseAll(panel, out);
    // A channel the source does not have: the copy fails once the new
    // file was made.
    StringList chosen = AddStringToList(nullptr, FBLayerEntry(s.file, GDB_LAYERTYPE_IMAGE, 1).c_str());
    // The source has one channel, so number 7 cannot be read. The valid channel stands before it
    // in the list, so the choice as a whole is not empty or wholly wrong.
    chosen = AddStringToList(chosen, "  7 [ 8u]: missing");
    panel->GetLayerList()->SetChosenEntries(chosen);
    DestroyStringList(chosen);
    s.Shown().clear();
    s.Press(panel->GetReprojectButton());
    // The data layer's own report of the missing channel comes first.
    ASSERT_FALSE(s.Shown().empty());
    // The transfer's own message is the last one shown, so back() is compared, after the check
    // above that the list is not empty.
    EXPECT_EQ(s.Shown().back().substr(0, 43), "Problem occurred during transfer operation!");
    EXPECT_FALSE(Exists(out)) << "no file of unwritten imagery is left";
  });
}

}  // namespace fbreproj_test

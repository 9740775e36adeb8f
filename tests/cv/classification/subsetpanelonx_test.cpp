// The subset panel as a person uses it: opened by the files tree's Utility →
// Subset on a 3-channel file, channels 1 and 3 checked, the corners typed as
// geocoded extents, OK: the output holds the two channels equal, pixel for
// pixel, to what gdal_translate -projwin cuts from the same window, and the
// vector layer cut to the window equal in shapes to what ogr2ogr -clipsrc
// cuts from the same shapefile; the initialisation value is clamped to what
// the channels hold and written as their no-data value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../panels/layerpanelfixture.h"
#include "../panels/onscreen.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/heap.h"
#include "base/proj/angles.h"
#include "cv/classification/subsetpanel.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/viewerpanels.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wktlines.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace subsetpanelonx_test {

namespace {

using screenperson::Person;

const int kW = 60, kH = 40;
const double kUlX = 500000, kUlY = 4000000, kPixel = 30;

uint8_t Value(int x, int y, int c) { return static_cast<uint8_t>(x * 3 + y * 7 + c * 40); }

// The same pixels twice: the native input and a raw band-sequential file
// with its header for the outside reader; the input's corners are in the
// units given, or in UTM zone 17 on WGS 84 as the header says.
void MakeFiles(const TempDir& dir, const char* units = "METRE") {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("scene.zyq").c_str(), kW, kH, 3, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  char geosys[20] = {};
  std::snprintf(geosys, sizeof geosys, "%s", units);
  double ulx = kUlX, px = kPixel, uly = kUlY, py = -kPixel, r1 = 0, r2 = 0;
  GDBGeorefIO2(fp, 1, geosys, &ulx, &px, &uly, &py, &r1, &r2);
  std::vector<uint8_t> raw;
  for (int c = 1; c <= 3; ++c) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels[static_cast<size_t>(y) * kW + x] = Value(x, y, c);
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &c);
    raw.insert(raw.end(), pixels.begin(), pixels.end());
  }
  GDBClose(fp);
  std::ofstream(dir.file("scene.raw"), std::ios::binary)
      .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  std::ofstream(dir.file("scene.hdr")) << "ENVI\nsamples = " << kW << "\nlines = " << kH
                                       << "\nbands = 3\nheader offset = 0\nfile type = ENVI Standard\n"
                                          "data type = 1\ninterleave = bsq\nbyte order = 0\n"
                                          "map info = {UTM, 1, 1, 500000, 4000000, 30, 30, 17, North, WGS-84}\n";
}

// One area crossing the window's upper left corner, one inside it, one
// outside; made a shapefile by ogr2ogr and copied into the native file.
void AddShapes(const TempDir& dir) {
  std::ofstream(dir.file("shapes.csv"))
      << "WKT,id\n"
         "\"POLYGON((500200 3999900,500600 3999900,500600 3999500,500200 3999500,500200 3999900))\",1\n"
         "\"POLYGON((500700 3999700,500900 3999700,500900 3999400,500700 3999400,500700 3999700))\",2\n"
         "\"POLYGON((501500 3999000,501600 3999000,501600 3998900,501500 3998900,501500 3999000))\",3\n";
  int status = -1;
  CommandOutput("ogr2ogr -q -f 'ESRI Shapefile' " + ShellWord(dir.file("shapes.shp")) + " " +
                    ShellWord(dir.file("shapes.csv")) + " -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO",
                &status);
  ASSERT_EQ(status, 0);
  FILE* shapes = GDBOpen(dir.file("shapes.shp").c_str(), "r");
  FILE* scene = GDBOpen(dir.file("scene.zyq").c_str(), "r+");
  ASSERT_NE(shapes, nullptr);
  ASSERT_NE(scene, nullptr);
  GDBTransferInfo* request = GDBCreateTransfer();
  request->fpDst = scene;
  // The scene keeps its own georeferencing.
  request->nFlags &= ~GDB_TRANSFER_GEOREF;
  GDBAddTransferLayer(request, shapes, GDB_SEG_VECTOR, GDBSegNext(shapes, GDB_SEG_VECTOR, 0), nullptr, 0);
  ASSERT_EQ(GDBTransferLayers(request), 1);
  GDBDestroyTransfer(request);
  GDBClose(shapes);
  GDBClose(scene);
}

// Rings as sorted lists of their distinct vertices (rounded to a
// millimetre), sorted: where a ring starts and which way it runs do not
// matter.
std::vector<std::vector<std::pair<long long, long long>>> Normalised(const std::vector<std::vector<GDBVertex>>& lines) {
  std::vector<std::vector<std::pair<long long, long long>>> rings;
  for (const std::vector<GDBVertex>& line : lines) {
    std::vector<std::pair<long long, long long>> ring;
    for (const GDBVertex& v : line) ring.emplace_back(std::llround(v.x * 1000), std::llround(v.y * 1000));
    std::sort(ring.begin(), ring.end());
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    rings.push_back(ring);
  }
  std::sort(rings.begin(), rings.end());
  return rings;
}

std::vector<std::vector<std::pair<long long, long long>>> Rings(const std::string& csv) {
  return Normalised(WktCsvLines(csv));
}

std::string ShapesAsCsv(const std::string& path) {
  return CommandOutput("ogr2ogr -q -f CSV /vsistdout/ -lco GEOMETRY=AS_WKT " + ShellWord(path));
}

const char* const kCornerFields[4] = {"FBDBUpperLeftXTF", "FBDBUpperLeftYTF", "FBDBLowerRightXTF", "FBDBLowerRightYTF"};

TYRNSubsetPanel* Panel() {
  auto* project = dynamic_cast<TYRNProject*>(ViewerProject());
  return project ? dynamic_cast<TYRNSubsetPanel*>(project->GetNamedChild("Subset")) : nullptr;
}

void ClickOn(const Person& p, const char* name, const char* within = nullptr) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] {
        WUXElement* element = Panel() ? Panel()->GetControl(name, within) : nullptr;
        return onscreen::Middle(element, &at);
      },
      false))
      << name;
  p.Click(at.x, at.y);
}

// What the field holds as typed, before the panel takes it.
std::string Typed(const char* name, const char* within = nullptr) {
  const auto read = [name, within] {
    auto* field = Panel() ? dynamic_cast<WUXTextField*>(Panel()->GetControl(name, within)) : nullptr;
    HeapText native(field ? field->GetNTVText() : nullptr);
    return std::string(native ? native.get() : "?");
  };
  return screenperson::OnProgramOr(read, std::string("?"));
}

// Clicks into the field, empties it and types the text; true once the
// field holds it.
bool TypeInto(const Person& p, const char* name, const std::string& text, const char* within = nullptr) {
  const auto holds = [&] { return Typed(name, within) == text; };
  for (int attempt = 0; attempt < 3 && !holds(); ++attempt) {
    ClickOn(p, name, within);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    p.Key(XK_End);
    // Enough to empty a field holding a whole path.
    const size_t held = std::max<size_t>(24, Typed(name, within).size() + 2);
    for (size_t i = 0; i < held; ++i) p.Key(XK_BackSpace);
    p.Type(text);
    Person::WaitUntil(holds, std::chrono::seconds(2));
  }
  return holds();
}

// Clicks the box until it shows pressed.
bool Check(const Person& p, const std::string& name) {
  const auto pressed = [&] {
    return screenperson::OnProgramOr(
        [&] {
          auto* box = Panel() ? dynamic_cast<WUXCheckBox*>(Panel()->GetControl(name.c_str())) : nullptr;
          return box ? box->GetPressed() : -1;
        },
        -1);
  };
  for (int attempt = 0; attempt < 3 && pressed() != 1; ++attempt) {
    ClickOn(p, name.c_str());
    Person::WaitUntil([&] { return pressed() == 1; }, std::chrono::seconds(2));
  }
  return pressed() == 1;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the files tree's Utility → Subset runs on the selected file.
void OpenSubsetOn(const std::string& input) {
  FMFileManager* files = GetProjectFileManager();
  const int id = files->FindFileIdByName(input.c_str());
  TYRNViewerPanels().fileUtility("Subset", dynamic_cast<TYRNProject*>(ViewerProject()), files->GetFileHandle(id));
}

// Waits until OK is offered, then presses it and waits for the window to go.
void PressOk(const Person& p) {
  // Leaving the field hands its text to the panel.
  p.Key(XK_Tab);
  EXPECT_TRUE(Person::WaitUntil(
      [] {
        return screenperson::OnProgramOr(
                   [] {
                     WUXElement* ok = Panel() ? Panel()->GetControl("ClipAndCloseB") : nullptr;
                     return ok ? ok->IsSensitive() : -1;
                   },
                   -1) == 1;
      },
      std::chrono::seconds(10)))
      << "OK is offered once layers, output and region are there";
  ClickOn(p, "ClipAndCloseB");
  EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("Clipping/Subsetting"); }, std::chrono::seconds(20)));
}

TEST(SubsetPanelOnX, GeocodedCornersCutTheCheckedChannelsAsGdalDoes) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    ALLRegister();
    MakeFiles(*dir);
    AddShapes(*dir);
    const std::string input = dir->file("scene.zyq"), output = dir->file("clip.zyq");
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {input}));
    ASSERT_TRUE(programstart::UntilViewerShown());
    OpenSubsetOn(input);
    ASSERT_NE(Panel(), nullptr);
    // Pixels 10 .. 40 and lines 5 .. 25.
    const double ulx = kUlX + 10 * kPixel, uly = kUlY - 5 * kPixel, lrx = kUlX + 40 * kPixel, lry = kUlY - 25 * kPixel;
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Clipping/Subsetting").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(Check(p, "Layer2_1"));
      EXPECT_TRUE(Check(p, "Layer2_3"));
      const int vector = screenperson::OnProgramOr(
          [] {
            for (const TYRNSubsetPanel::LayerEntry& e : Panel()->GetLayerEntries())
              if (e.kind == GDB_SEG_VECTOR) return e.number;
            return -1;
          },
          -1);
      ASSERT_GT(vector, 0) << "the vector layer is listed";
      EXPECT_TRUE(Check(p, "Layer116_" + std::to_string(vector)));
      screenperson::OnProgram([] { Panel()->SetCoordinateType(1); });
      EXPECT_TRUE(TypeInto(p, "FBDBUpperLeftXTF", std::to_string(ulx)));
      EXPECT_TRUE(TypeInto(p, "FBDBUpperLeftYTF", std::to_string(uly)));
      EXPECT_TRUE(TypeInto(p, "FBDBLowerRightXTF", std::to_string(lrx)));
      EXPECT_TRUE(TypeInto(p, "FBDBLowerRightYTF", std::to_string(lry)));
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", output));
      // An initialisation value beyond what 8-bit channels hold shows the
      // highest they can once the field is left.
      ClickOn(p, "NoDataTF");
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      p.Key(XK_End);
      for (int i = 0; i < 8; ++i) p.Key(XK_BackSpace);
      p.Type("300");
      p.Key(XK_Tab);
      EXPECT_TRUE(Person::WaitUntil([] { return Typed("NoDataTF") == "255"; }, std::chrono::seconds(10)))
          << Typed("NoDataTF");
      EXPECT_TRUE(Check(p, "OutputClipCheckBox"));
      const SelectionRect region = screenperson::OnProgramOr([] { return Panel()->GetRegion(); }, SelectionRect{});
      EXPECT_EQ(region.x, 10);
      EXPECT_EQ(region.y, 5);
      EXPECT_EQ(region.width, 30);
      EXPECT_EQ(region.height, 20);
      PressOk(p);
    });

    const std::string oracle = dir->file("oracle.raw");
    const std::string command = "gdal_translate -q -of ENVI -b 1 -b 3 -projwin " + std::to_string(ulx) + " " +
                                std::to_string(uly) + " " + std::to_string(lrx) + " " + std::to_string(lry) + " " +
                                ShellWord(dir->file("scene.raw")) + " " + ShellWord(oracle);
    int status = -1;
    CommandOutput(command, &status);
    ASSERT_EQ(status, 0) << command;
    const std::vector<uint8_t> expected = ReadAll(oracle);
    ASSERT_EQ(expected.size(), static_cast<size_t>(30 * 20 * 2));

    FILE* fp = GDBOpen(output.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(GDBChanNum(fp), 2);
    {
      // The output keeps the window's georeferencing.
      char geosys[20] = {};
      double x0 = 0, dx = 0, y0 = 0, dy = 0, r1 = 0, r2 = 0;
      GDBGeorefIO2(fp, 0, geosys, &x0, &dx, &y0, &dy, &r1, &r2);
      EXPECT_DOUBLE_EQ(x0, ulx);
      EXPECT_DOUBLE_EQ(y0, uly);
      EXPECT_DOUBLE_EQ(dx, kPixel);
      EXPECT_EQ(GDBSegNext(fp, GDB_SEG_VECTOR, 0) > 1, true) << "segment 1 holds the georeferencing";
    }
    EXPECT_EQ(GDBChanXSize(fp), 30);
    EXPECT_EQ(GDBChanYSize(fp), 20);
    std::vector<uint8_t> got;
    for (int c = 1; c <= 2; ++c) {
      std::vector<uint8_t> pixels(30 * 20);
      GDBByteChanIO(fp, 0, 0, 0, 30, 20, pixels.data(), 30, 20, 1, &c);
      got.insert(got.end(), pixels.begin(), pixels.end());
    }
    EXPECT_EQ(got, expected);
    for (int c = 1; c <= 2; ++c) {
      const char* value = GDBFetchMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, c, "NO_DATA_VALUE");
      ASSERT_NE(value, nullptr) << "channel " << c;
      EXPECT_DOUBLE_EQ(std::atof(value), 255.0) << value;
    }

    // The vector layer's shapes, each one ring.
    const int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0);
    ASSERT_GT(segment, 0) << "the output holds the vector layer";
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    ASSERT_NE(layer, nullptr);
    std::vector<std::vector<GDBVertex>> shapes;
    for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
      int count = 0;
      const GDBVertex* vertices = GDBGetVerticesRef(layer, id, &count);
      if (vertices && count > 0) shapes.emplace_back(vertices, vertices + count);
    }
    GDBClose(fp);
    const std::string clipped = dir->file("clipped.shp");
    CommandOutput("ogr2ogr -q -clipsrc " + std::to_string(ulx) + " " + std::to_string(lry) + " " + std::to_string(lrx) +
                      " " + std::to_string(uly) + " " + ShellWord(clipped) + " " + ShellWord(dir->file("shapes.shp")),
                  &status);
    ASSERT_EQ(status, 0);
    const auto want = Rings(ShapesAsCsv(clipped));
    EXPECT_EQ(want.size(), 2u) << "the oracle keeps the two areas that meet the window";
    EXPECT_EQ(Normalised(shapes), want);
  });
}

// Tile Output with 3 x 2 tiles over a 30 x 20 pixel region: six files of
// 10 x 10 pixels named by column and row, each holding its own part; an
// output naming the input in other letters is refused first.
TEST(SubsetPanelOnX, AThreeByTwoGridWritesSixTileFiles) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ALLRegister();
    MakeFiles(*dir);
    const std::string input = dir->file("scene.zyq");
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {input}));
    ASSERT_TRUE(programstart::UntilViewerShown());
    OpenSubsetOn(input);
    ASSERT_NE(Panel(), nullptr);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Clipping/Subsetting").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(Check(p, "Layer2_1"));
      // Bisect halves the whole image's region.
      ClickOn(p, "BisectB");
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            const SelectionRect r = screenperson::OnProgramOr([] { return Panel()->GetRegion(); }, SelectionRect{});
            return r.x == 0 && r.y == 0 && r.width == kW / 2 && r.height == kH / 2;
          },
          std::chrono::seconds(10)));
      // Raster extents: pixels 20 .. 50, lines 10 .. 30.
      EXPECT_TRUE(TypeInto(p, "FBDBUpperLeftXTF", "20"));
      EXPECT_TRUE(TypeInto(p, "FBDBUpperLeftYTF", "10"));
      EXPECT_TRUE(TypeInto(p, "FBDBLowerRightXTF", "50"));
      EXPECT_TRUE(TypeInto(p, "FBDBLowerRightYTF", "30"));
      EXPECT_TRUE(Check(p, "Clip"));
      EXPECT_TRUE(TypeInto(p, "DisTilesXTF", "3"));
      p.Key(XK_Tab);
      EXPECT_TRUE(TypeInto(p, "DisTilesYTF", "2"));
      p.Key(XK_Tab);
      EXPECT_TRUE(Person::WaitUntil([] { return Typed("DisXTF") == "10.00" && Typed("DisYTF") == "10.00"; },
                                    std::chrono::seconds(10)))
          << Typed("DisXTF") << " x " << Typed("DisYTF");
      // Geocoded units show the same tiles in metres.
      const auto units = [](int which) {
        screenperson::OnProgram([which] {
          dynamic_cast<WUXOptionMenu*>(Panel()->GetControl("ClippingMethod"))->SetSelection(which, 1, 0);
        });
      };
      units(1);
      EXPECT_EQ(Typed("DisXTF"), "300.00");
      EXPECT_EQ(screenperson::OnProgramOr(
                    [] {
                      const char* text = Panel()->GetControl("AREATilingXLA")->GetText();
                      return std::string(text ? text : "");
                    },
                    std::string()),
                "m");
      units(0);
      EXPECT_EQ(Typed("DisXTF"), "10.00");
      // By tile size: a tile wider than the region becomes the region; 10 x
      // 10 tiles make the same 3 x 2 grid.
      screenperson::OnProgram(
          [] { dynamic_cast<WUXOptionMenu*>(Panel()->GetControl("TilingClippingMethod"))->SetSelection(0, 1, 0); });
      EXPECT_TRUE(TypeInto(p, "DisXTF", "100"));
      p.Key(XK_Tab);
      EXPECT_TRUE(Person::WaitUntil([] { return Typed("DisXTF") == "30.00"; }, std::chrono::seconds(10)))
          << Typed("DisXTF");
      EXPECT_TRUE(TypeInto(p, "DisXTF", "10"));
      p.Key(XK_Tab);
      EXPECT_TRUE(TypeInto(p, "DisYTF", "10"));
      p.Key(XK_Tab);
      EXPECT_TRUE(Person::WaitUntil([] { return Typed("DisTilesXTF") == "3" && Typed("DisTilesYTF") == "2"; },
                                    std::chrono::seconds(10)))
          << Typed("DisTilesXTF") << " x " << Typed("DisTilesYTF");
      // The input's own name in other letters is refused and cleared.
      std::string shouting = input;
      const size_t base = shouting.rfind('/') + 1;
      for (size_t i = base; i < shouting.size(); ++i) shouting[i] = static_cast<char>(std::toupper(shouting[i]));
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", shouting));
      p.Key(XK_Tab);
      EXPECT_NE(p.WaitForWindow("Warning", std::chrono::seconds(10)).xid, 0u)
          << "the output naming the input is refused";
      p.Key(XK_Return);
      EXPECT_TRUE(Person::WaitUntil([] { return Typed("OutputFileTF").empty(); }, std::chrono::seconds(10)));
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", dir->file("clip.zyq")));
      PressOk(p);
    });
    EXPECT_FALSE(std::ifstream(dir->file("clip.zyq")).good()) << "a grid writes only its tiles";
    for (int row = 1; row <= 2; ++row) {
      for (int column = 1; column <= 3; ++column) {
        const std::string tile = dir->file("clip" + std::to_string(column) + "_" + std::to_string(row) + ".zyq");
        FILE* fp = GDBOpen(tile.c_str(), "r");
        ASSERT_NE(fp, nullptr) << tile;
        EXPECT_EQ(GDBChanXSize(fp), 10) << tile;
        EXPECT_EQ(GDBChanYSize(fp), 10) << tile;
        uint8_t first = 0;
        int channel = 1;
        GDBByteChanIO(fp, 0, 0, 0, 1, 1, &first, 1, 1, 1, &channel);
        EXPECT_EQ(first, Value(20 + 10 * (column - 1), 10 + 10 * (row - 1), 1)) << tile;
        GDBClose(fp);
      }
    }
  });
}

// An output named .bil chooses the ESRI band-interleaved format, which
// holds no vector layers: the vector layer's box goes, and comes back
// unchecked with a native name again. The file written is read back by
// gdalinfo and gdal_translate: the window's georeferencing and its pixels
// equal gdal_translate -srcwin.
TEST(SubsetPanelOnX, ARasterOnlyFormatDropsTheVectorLayerAndHoldsTheWindow) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ALLRegister();
    MakeFiles(*dir, "UTM 17 N D000");
    AddShapes(*dir);
    const std::string input = dir->file("scene.zyq"), output = dir->file("clip.bil");
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {input}));
    ASSERT_TRUE(programstart::UntilViewerShown());
    OpenSubsetOn(input);
    ASSERT_NE(Panel(), nullptr);
    const auto vectorBox = [] {
      return screenperson::OnProgramOr(
          [] {
            for (const TYRNSubsetPanel::LayerEntry& e : Panel()->GetLayerEntries())
              if (e.kind == GDB_SEG_VECTOR)
                return std::make_pair(e.box->IsVisible() != 0 && e.offered, e.box->GetPressed() != 0);
            return std::make_pair(false, true);
          },
          std::make_pair(false, true));
    };
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Clipping/Subsetting").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(Check(p, "Layer2_1"));
      EXPECT_TRUE(Check(p, "Layer2_3"));
      const int vector = screenperson::OnProgramOr(
          [] {
            for (const TYRNSubsetPanel::LayerEntry& e : Panel()->GetLayerEntries())
              if (e.kind == GDB_SEG_VECTOR) return e.number;
            return -1;
          },
          -1);
      ASSERT_GT(vector, 0);
      EXPECT_TRUE(Check(p, "Layer116_" + std::to_string(vector)));
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", output));
      p.Key(XK_Tab);
      EXPECT_TRUE(
          Person::WaitUntil([&] { return vectorBox() == std::make_pair(false, false); }, std::chrono::seconds(10)))
          << "the format holds no vector layer";
      const auto boundaryOffered = [] {
        return screenperson::OnProgramOr([] { return Panel()->GetControl("OutputClip")->IsSensitive(); }, -1);
      };
      EXPECT_EQ(boundaryOffered(), 0) << "nor a clip boundary";
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", dir->file("clip.zyq")));
      p.Key(XK_Tab);
      EXPECT_TRUE(
          Person::WaitUntil([&] { return vectorBox() == std::make_pair(true, false); }, std::chrono::seconds(10)))
          << "the native format offers it again, unchecked";
      EXPECT_EQ(boundaryOffered(), 1);
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", output));
      p.Key(XK_Tab);
      EXPECT_TRUE(Person::WaitUntil([&] { return !vectorBox().first; }, std::chrono::seconds(10)));
      EXPECT_TRUE(TypeInto(p, "FBDBUpperLeftXTF", "10"));
      EXPECT_TRUE(TypeInto(p, "FBDBUpperLeftYTF", "5"));
      EXPECT_TRUE(TypeInto(p, "FBDBLowerRightXTF", "40"));
      EXPECT_TRUE(TypeInto(p, "FBDBLowerRightYTF", "25"));
      p.Key(XK_Tab);
      // Long/Lat extents show the same region in degrees, as gdaltransform
      // puts its corners, and read back to the same region.
      const SelectionRect before = screenperson::OnProgramOr([] { return Panel()->GetRegion(); }, SelectionRect{});
      EXPECT_EQ(before.width, 30);
      screenperson::OnProgram([] { Panel()->SetCoordinateType(4); });
      double shown[4] = {};
      for (int i = 0; i < 4; ++i) {
        const std::string text = Typed(kCornerFields[i]);
        EXPECT_NE(DMSToDec(text.c_str(), &shown[i]), 0) << text;
      }
      int status = -1;
      const std::string degrees = CommandOutput(
          "printf '500300 3999850\\n501200 3999250\\n' | gdaltransform -s_srs EPSG:32617 -t_srs EPSG:4326 "
          "-output_xy",
          &status);
      ASSERT_EQ(status, 0);
      double want[4] = {};
      ASSERT_EQ(std::sscanf(degrees.c_str(), "%lf %lf %lf %lf", &want[0], &want[1], &want[2], &want[3]), 4) << degrees;
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(shown[i], want[i], 1e-4) << kCornerFields[i];
      // Degrees typed again give back the pixel region.
      const std::string upperLeft = Typed("FBDBUpperLeftXTF");
      EXPECT_TRUE(TypeInto(p, "FBDBUpperLeftXTF", "80"));
      EXPECT_TRUE(TypeInto(p, "FBDBUpperLeftXTF", upperLeft));
      p.Key(XK_Tab);
      const SelectionRect after = screenperson::OnProgramOr([] { return Panel()->GetRegion(); }, SelectionRect{});
      EXPECT_EQ(after.x, before.x);
      EXPECT_EQ(after.y, before.y);
      EXPECT_EQ(after.width, before.width);
      EXPECT_EQ(after.height, before.height);
      PressOk(p);
    });
    int status = -1;
    const std::string info = CommandOutput("gdalinfo " + ShellWord(output), &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Driver: EHdr"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 30, 20"), std::string::npos) << info;
    EXPECT_NE(info.find("Origin = (500300.000000000000000,3999850.000000000000000)"), std::string::npos) << info;
    EXPECT_EQ(info.find("Band 3"), std::string::npos) << "two channels";
    const std::string mine = dir->file("mine.raw"), oracle = dir->file("oracle.raw");
    CommandOutput("gdal_translate -q -of ENVI " + ShellWord(output) + " " + ShellWord(mine), &status);
    ASSERT_EQ(status, 0);
    CommandOutput("gdal_translate -q -of ENVI -b 1 -b 3 -srcwin 10 5 30 20 " + ShellWord(dir->file("scene.raw")) + " " +
                      ShellWord(oracle),
                  &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> expected = ReadAll(oracle);
    ASSERT_EQ(expected.size(), static_cast<size_t>(30 * 20 * 2));
    EXPECT_EQ(ReadAll(mine), expected);
  });
}

// A native file of 20 x 10 pixels whose corner lies at the scene's pixel
// (x, y), in the units given.
void MakeClipFile(const std::string& path, double x, double y, const char* units) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 20, 10, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  char geosys[20] = {};
  std::snprintf(geosys, sizeof geosys, "%s", units);
  double ulx = kUlX + x * kPixel, px = kPixel, uly = kUlY - y * kPixel, py = -kPixel, r1 = 0, r2 = 0;
  GDBGeorefIO2(fp, 1, geosys, &ulx, &px, &uly, &py, &r1, &r2);
  GDBClose(fp);
}

SelectionRect RegionNow() {
  return screenperson::OnProgramOr([] { return Panel()->GetRegion(); }, SelectionRect{});
}

// "Select a File": a file overlapping the scene makes the region the part
// of the scene it covers, cut to the scene; one that lies beside it is
// refused with the error dialog and the name is emptied; OK is offered only
// with a clip file.
TEST(SubsetPanelOnX, AClipFileGivesTheRegionItCovers) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ALLRegister();
    MakeFiles(*dir, "UTM 17 N D000");
    MakeClipFile(dir->file("inside.zyq"), 10, 5, "UTM 17 N D000");
    MakeClipFile(dir->file("edge.zyq"), 50, 35, "UTM 17 N D000");
    MakeClipFile(dir->file("beside.zyq"), 100, 5, "UTM 17 N D000");
    const std::string input = dir->file("scene.zyq");
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {input}));
    ASSERT_TRUE(programstart::UntilViewerShown());
    OpenSubsetOn(input);
    ASSERT_NE(Panel(), nullptr);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Clipping/Subsetting").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(Check(p, "Layer2_1"));
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", dir->file("clip.zyq")));
      screenperson::OnProgram([] { Panel()->SetMethod(1); });
      EXPECT_EQ(screenperson::OnProgramOr([] { return Panel()->GetMethodIndex(); }, -1), 2);
      const auto okOffered = [] {
        return screenperson::OnProgramOr(
            [] {
              WUXElement* ok = Panel()->GetControl("ClipAndCloseB");
              return ok ? ok->IsSensitive() : -1;
            },
            -1);
      };
      EXPECT_EQ(okOffered(), 0) << "no clip file yet";
      EXPECT_TRUE(TypeInto(p, "FileSel", dir->file("inside.zyq"), "SelectFile"));
      p.Key(XK_Tab);
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            const SelectionRect r = RegionNow();
            return r.x == 10 && r.y == 5 && r.width == 20 && r.height == 10;
          },
          std::chrono::seconds(10)))
          << RegionNow().x << " " << RegionNow().y << " " << RegionNow().width << " " << RegionNow().height;
      EXPECT_EQ(okOffered(), 1);
      // Over the scene's lower-right corner: cut to the scene.
      EXPECT_TRUE(TypeInto(p, "FileSel", dir->file("edge.zyq"), "SelectFile"));
      p.Key(XK_Tab);
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            const SelectionRect r = RegionNow();
            return r.x == 50 && r.y == 35 && r.width == 10 && r.height == 5;
          },
          std::chrono::seconds(10)))
          << RegionNow().x << " " << RegionNow().y << " " << RegionNow().width << " " << RegionNow().height;
      // Beside the scene: refused, and Ok empties the name.
      EXPECT_TRUE(TypeInto(p, "FileSel", dir->file("beside.zyq"), "SelectFile"));
      p.Key(XK_Tab);
      EXPECT_NE(p.WaitForWindow("Error", std::chrono::seconds(10)).xid, 0u) << "a clip file beside the input";
      p.Key(XK_Return);
      EXPECT_TRUE(Person::WaitUntil([] { return Typed("FileSel", "SelectFile").empty(); }, std::chrono::seconds(10)));
      EXPECT_TRUE(Person::WaitUntil([&] { return okOffered() == 0; }, std::chrono::seconds(10)));
      EXPECT_EQ(screenperson::OnProgramOr([] { return Panel()->GetClipFile() != nullptr; }, true), false);
      ClickOn(p, "CancelB");
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("Clipping/Subsetting"); }, std::chrono::seconds(20)));
    });
  });
}

// A named region of the first map area of the project, stored as given.
void AddNamedRegion(double ulx, double uly, double lrx, double lry) {
  auto* project = dynamic_cast<TYRNProject*>(ViewerProject());
  for (int m = 0; project && m < project->GetChildCount(); ++m) {
    auto* map = dynamic_cast<TYRNMap*>(project->GetChild(m));
    for (int a = 0; map && a < map->GetChildCount(); ++a)
      if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(a)); area && area->GetGeorefRef()) {
        auto* region = new TYRNAreaNR(area);
        const GDBVertex ul{ulx, uly, 0}, lr{lrx, lry, 0};
        region->StoreExtents(&ul, &lr);
        return;
      }
  }
}

// "Select a Named Region": a region added to a map area is offered at
// once and makes the region the part of the input it covers; one that
// does not reach the input is refused with a warning and OK is greyed.
TEST(SubsetPanelOnX, ANamedRegionIsOfferedAtOnceAndAFarOneIsRefused) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ALLRegister();
    MakeFiles(*dir, "UTM 17 N D000");
    const std::string input = dir->file("scene.zyq");
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {input}));
    ASSERT_TRUE(programstart::UntilViewerShown());
    OpenSubsetOn(input);
    ASSERT_NE(Panel(), nullptr);
    const auto offered = [] {
      return screenperson::OnProgramOr([] { return static_cast<int>(Panel()->GetNamedRegions().size()); }, -1);
    };
    const auto okOffered = [] {
      return screenperson::OnProgramOr(
          [] {
            WUXElement* ok = Panel()->GetControl("ClipAndCloseB");
            return ok ? ok->IsSensitive() : -1;
          },
          -1);
    };
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Clipping/Subsetting").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(Check(p, "Layer2_1"));
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", dir->file("clip.zyq")));
      p.Key(XK_Tab);
      EXPECT_EQ(offered(), 0);
      // Pixels 10 .. 30, lines 5 .. 15.
      screenperson::OnProgram([] { AddNamedRegion(500300, 3999850, 500900, 3999550); });
      EXPECT_TRUE(Person::WaitUntil([&] { return offered() == 1; }, std::chrono::seconds(10)));
      screenperson::OnProgram([] { Panel()->SetMethod(3); });
      EXPECT_EQ(screenperson::OnProgramOr([] { return Panel()->GetMethodIndex(); }, -1), 4);
      const SelectionRect r = RegionNow();
      EXPECT_EQ(r.x, 10);
      EXPECT_EQ(r.y, 5);
      EXPECT_EQ(r.width, 20);
      EXPECT_EQ(r.height, 10);
      EXPECT_EQ(okOffered(), 1);
      // Far from the input: choosing it shows the warning.
      screenperson::OnProgram([] { AddNamedRegion(600000, 3000000, 600100, 2999900); });
      EXPECT_TRUE(Person::WaitUntil([&] { return offered() == 2; }, std::chrono::seconds(10)));
      std::thread choose([] {
        screenperson::OnProgram([] {
          auto* menu = dynamic_cast<WUXOptionMenu*>(Panel()->GetControl("NamedRegionOM"));
          if (menu) menu->SetSelection(1, 1, 0);
        });
      });
      EXPECT_NE(p.WaitForWindow("Warning", std::chrono::seconds(10)).xid, 0u) << "the far region is refused";
      p.Key(XK_Return);
      choose.join();
      EXPECT_EQ(okOffered(), 0);
      ClickOn(p, "CancelB");
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("Clipping/Subsetting"); }, std::chrono::seconds(20)));
    });
  });
}

// Polygons for a clip layer: a square with a square hole across pixels 5 ..
// 25 and lines 5 .. 25, a triangle beside it, and a small square far off
// to the lower right (pixels 50 .. 55).
void AddClipShapes(const TempDir& dir) {
  std::ofstream(dir.file("clip.csv"))
      << "WKT,id\n"
         "\"POLYGON((500150 3999850,500750 3999850,500750 3999250,500150 3999250,500150 3999850),"
         "(500300 3999700,500600 3999700,500600 3999400,500300 3999400,500300 3999700))\",1\n"
         "\"POLYGON((500900 3999800,501100 3999800,500900 3999500,500900 3999800))\",2\n"
         "\"POLYGON((501500 3999100,501650 3999100,501650 3998950,501500 3998950,501500 3999100))\",3\n";
  // The triangle alone, for the outside rasterizer.
  std::ofstream(dir.file("triangle.csv"))
      << "WKT,id\n"
         "\"POLYGON((500900 3999800,501100 3999800,500900 3999500,500900 3999800))\",2\n";
  for (const char* name : {"clip", "triangle"}) {
    int status = -1;
    CommandOutput("ogr2ogr -q -f 'ESRI Shapefile' " + ShellWord(dir.file(std::string(name) + ".shp")) + " " +
                      ShellWord(dir.file(std::string(name) + ".csv")) +
                      " -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO",
                  &status);
    ASSERT_EQ(status, 0);
  }
}

// The output's first channel against the input's channel where the
// shapefile's polygons burn (gdal_rasterize, pixel centres) over the
// output's own grid, the initialisation value 0 elsewhere.
void ExpectMaskedAsRasterized(const TempDir& dir, const std::string& output, const std::string& polygons) {
  FILE* fp = GDBOpen(output.c_str(), "r");
  ASSERT_NE(fp, nullptr) << output;
  char geosys[20] = {};
  double x0 = 0, dx = 0, y0 = 0, dy = 0, r1 = 0, r2 = 0;
  GDBGeorefIO2(fp, 0, geosys, &x0, &dx, &y0, &dy, &r1, &r2);
  const int w = GDBChanXSize(fp), h = GDBChanYSize(fp);
  std::vector<uint8_t> got(static_cast<size_t>(w) * h);
  int channel = 1;
  GDBByteChanIO(fp, 0, 0, 0, w, h, got.data(), w, h, 1, &channel);
  GDBClose(fp);
  const std::string mask = dir.file("mask-" + polygons + ".raw");
  int status = -1;
  const std::string command = "gdal_rasterize -q -of ENVI -ot Byte -burn 1 -init 0 -te " + std::to_string(x0) + " " +
                              std::to_string(y0 + dy * h) + " " + std::to_string(x0 + dx * w) + " " +
                              std::to_string(y0) + " -ts " + std::to_string(w) + " " + std::to_string(h) + " " +
                              ShellWord(dir.file(polygons + ".shp")) + " " + ShellWord(mask);
  CommandOutput(command, &status);
  ASSERT_EQ(status, 0) << command;
  const std::vector<uint8_t> inside = ReadAll(mask);
  ASSERT_EQ(inside.size(), got.size());
  const int left = static_cast<int>(std::lround((x0 - kUlX) / kPixel)),
            top = static_cast<int>(std::lround((kUlY - y0) / kPixel));
  int burnt = 0, wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      burnt += inside[i];
      wrong += got[i] != (inside[i] ? Value(left + x, top + y, 1) : 0);
    }
  EXPECT_GT(burnt, 0);
  EXPECT_EQ(wrong, 0) << "pixels that differ from the rasterized polygons, of " << got.size();
}

// Select a Clip Layer with Shape(s) Boundary: the output covers the layer's
// extents, keeps only the pixels inside its polygons (holes stay out) and
// holds the polygons as its boundary layer; with the selection only, the
// output shrinks to the selected triangle.
TEST(SubsetPanelOnX, AClipLayersShapesKeepOnlyThePixelsInside) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ALLRegister();
    MakeFiles(*dir);
    AddClipShapes(*dir);
    const std::string input = dir->file("scene.zyq"), all = dir->file("all.zyq"), picked = dir->file("picked.zyq");
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {input}));
    ASSERT_TRUE(programstart::UntilViewerShown());
    OpenSubsetOn(input);
    ASSERT_NE(Panel(), nullptr);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Clipping/Subsetting").xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(Check(p, "Layer2_1"));
      screenperson::OnProgram([] { Panel()->SetMethod(2); });
      EXPECT_EQ(screenperson::OnProgramOr([] { return Panel()->GetMethodIndex(); }, -1), 3);
      EXPECT_TRUE(TypeInto(p, "FileSel", dir->file("clip.shp"), "ClipLayer"));
      p.Key(XK_Tab);
      EXPECT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return Panel()->GetClipLayers().size(); }, size_t(0)) == 1; },
          std::chrono::seconds(10)))
          << "the shapefile offers its one layer";
      screenperson::OnProgram(
          [] { dynamic_cast<WUXOptionMenu*>(Panel()->GetControl("RMBounds", "ClipLayer"))->SetSelection(1, 1, 0); });
      EXPECT_TRUE(Check(p, "OutputClip"));
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", all));
      p.Key(XK_Tab);
      ClickOn(p, "ApplyB");
      EXPECT_TRUE(Person::WaitUntil([&] { return std::ifstream(all).good(); }, std::chrono::seconds(20)));

      // Only the triangle selected: the box enables, and the output is the
      // triangle's.
      screenperson::OnProgram([] {
        GDBLayer_t* layer = GDBGetLayer(Panel()->GetClipLayerFile(), Panel()->GetClipLayers()[0].number);
        const int second = GDBGetNext(layer, GDBGetFirst(layer));
        GDBSetLayerSelection(layer, &second, 1);
        // Picking the bounds again shows the selection.
        auto* bounds = dynamic_cast<WUXOptionMenu*>(Panel()->GetControl("RMBounds", "ClipLayer"));
        bounds->SetSelection(0, 1, 0);
        bounds->SetSelection(1, 1, 0);
      });
      EXPECT_TRUE(Check(p, "OutputClipCB"));
      EXPECT_TRUE(TypeInto(p, "OutputFileTF", picked));
      PressOk(p);
    });

    {
      // The whole layer: pixels 5 .. 55, lines 5 .. 35.
      FILE* fp = GDBOpen(all.c_str(), "r");
      ASSERT_NE(fp, nullptr);
      EXPECT_EQ(GDBChanXSize(fp), 50);
      EXPECT_EQ(GDBChanYSize(fp), 30);
      // The boundary layer holds the three polygons, the first with its hole.
      const int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0);
      ASSERT_GT(segment, 0) << "the boundary layer is written";
      GDBLayer_t* layer = GDBGetLayer(fp, segment);
      ASSERT_NE(layer, nullptr);
      std::vector<std::vector<GDBVertex>> shapes;
      for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
        int count = 0;
        const GDBVertex* vertices = GDBGetVerticesRef(layer, id, &count);
        if (vertices && count > 0) shapes.emplace_back(vertices, vertices + count);
      }
      GDBClose(fp);
      std::vector<std::vector<GDBVertex>> polygons;
      for (const std::vector<GDBVertex>& ring : WktCsvLines(ShapesAsCsv(dir->file("clip.shp"))))
        polygons.push_back(ring);
      ASSERT_EQ(shapes.size(), 3u);
      // The holed square's two rings make one shape.
      ASSERT_EQ(polygons.size(), 4u);
      polygons[0].insert(polygons[0].end(), polygons[1].begin(), polygons[1].end());
      polygons.erase(polygons.begin() + 1);
      EXPECT_EQ(Normalised(shapes), Normalised(polygons));
    }
    ExpectMaskedAsRasterized(*dir, all, "clip");
    {
      FILE* fp = GDBOpen(picked.c_str(), "r");
      ASSERT_NE(fp, nullptr);
      // The triangle: pixels 30 .. 37, lines 6 .. 17.
      EXPECT_EQ(GDBChanXSize(fp), 7);
      EXPECT_EQ(GDBChanYSize(fp), 11);
      GDBClose(fp);
    }
    ExpectMaskedAsRasterized(*dir, picked, "triangle");
  });
}

}  // namespace

}  // namespace subsetpanelonx_test

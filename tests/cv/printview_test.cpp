#include "cv/printview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/devices.h"
#include "base/render/objects/tyrntask.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "cv/cvbase/filemanager.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/mapvectorlayer.h"
#include "cv/cvbase/renderqueue.h"
#include "cv/cvbase/rst.h"
#include "cv/cvbase/tkvviewlayer.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/tkvapp.h"
#include "cvbase/polygonfilefixture.h"
#include "cvbase/styletablefixture.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"

namespace printview_test {

namespace {

using polygonfiletest::Square;
using polygonfiletest::Styled;
using styletabletest::gCurrent;
using styletabletest::StyleFileProject;

// A map of one area on a paper of the size, the area showing ground
// (0, 0)-(width, height) at one ground unit a millimetre, with a layer of
// styled polygons for each list of shapes (each layer its own drawing
// priority).
struct PrintScene {
  StyleFileProject project;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  std::vector<RSTIndirect*> tables;

  PrintScene(double width, double height,
             const std::vector<std::vector<std::pair<std::vector<GDBVertex>, const char*>>>& layers,
             const std::vector<Styled>& styles) {
    NWTestReset(640, 480, 24);
    static bool devices = (RegisterOMXDevice(), GDIRegisterDevices(), true);
    (void)devices;
    ARTInitSystem();
    TKVAppInstallMapModel();
    map = new TYRNMap(gCurrent, "Map");
    map->SetPaperSize(0, 0, width, height);
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    FMFileManager* files = gCurrent->GetFileManager();
    for (size_t i = 0; i < layers.size(); ++i) {
      const std::string path = project.dir.file("layer" + std::to_string(i) + ".zyq");
      const int segment = polygonfiletest::WritePolygonFile(path, layers[i]);
      RSTIndirect* table = polygonfiletest::PolygonFillTable(styles);
      tables.push_back(table);
      auto* layer = new TYRNMapVectorLayer(files->OpenFile(path.c_str(), "r"), segment, table, 1);
      map->AddLayer(layer, area, 1, 0, 0);
      layer->SetRST(table);
    }
    // One ground unit a millimetre of paper.
    area->SetScale(area->GetUnitsFactor());
    area->SetPaperExtents(0, 0, width, height);
    area->SetGroundExtents(0, 0, width, height);
    map->SetPaperSize(0, 0, width, height);
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    EXPECT_EQ(paper.width, width);
    EXPECT_EQ(paper.height, height);
  }
  ~PrintScene() {
    map->DestroyNow();
    for (RSTIndirect* table : tables) table->DestroyNow();
  }
};

struct Tile {
  XOMRect rect;
  double originX, originY;
};

// Notes every tile the view is asked for, with the view layer's print
// origin then; cancels its task at the tile numbered cancelAt.
template <class View>
struct Noting : View {
  template <class... A>
  explicit Noting(A... a) : View(a...) {}
  void GetRenderedBuffers(XOMRect* rect, unsigned char** r, unsigned char** g, unsigned char** b) override {
    double x = 0, y = 0;
    if (this->GetViewLayerRef()) this->GetViewLayerRef()->GetPrintOrigin(&x, &y);
    tiles.push_back({*rect, x, y});
    if (static_cast<int>(tiles.size()) == cancelAt && this->GetTask()) this->GetTask()->Cancel();
    View::GetRenderedBuffers(rect, r, g, b);
  }
  std::vector<Tile> tiles;
  int cancelAt = -1;
};

// A print view at one raster pixel a millimetre, on a page of its own.
struct MillimetreView : TYRNPrintView {
  explicit MillimetreView(TYRNMap* map) : TYRNPrintView(nullptr, "PrintView", map) {}
  void PrepareRenderingGroup() override { SetResolution(1, 1); }
  int Queue() { return BuildQueue(); }
  using TYRNPrintView::ResetGroups;
  void Print(int mode = kActualSize) {
    StartTask();
    PrintGroups(mode, 0);
    EndTask();
  }
};

// A picture Ghostscript rendered at 72 pixels an inch, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;
  // The pixel at (x, y) millimetres from the paper's lower left corner.
  uint32_t At(double x, double y) const {
    const int col = static_cast<int>(x / 25.4 * 72), row = height - 1 - static_cast<int>(y / 25.4 * 72);
    const size_t at = (static_cast<size_t>(row) * width + col) * 3;
    return (uint32_t{static_cast<unsigned char>(rgb[at])} << 16) |
           (uint32_t{static_cast<unsigned char>(rgb[at + 1])} << 8) | static_cast<unsigned char>(rgb[at + 2]);
  }
};

Picture Render(const std::string& file, const std::string& ppm, int widthPoints, int heightPoints) {
  Picture picture;
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dDEVICEWIDTHPOINTS=" + std::to_string(widthPoints) +
                              " -dDEVICEHEIGHTPOINTS=" + std::to_string(heightPoints) +
                              " -dFIXEDMEDIA -sDEVICE=ppmraw -r72 -sOutputFile='" + ppm + "' '" + file +
                              "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(ppm, std::ios::binary);
  // "P6", width, height and depth, with Ghostscript's comment lines.
  std::vector<int> numbers;
  std::string token;
  in >> token;
  while (numbers.size() < 3 && in >> token) {
    if (token[0] == '#') {
      std::getline(in, token);
      continue;
    }
    numbers.push_back(std::stoi(token));
  }
  in.get();
  if (numbers.size() < 3) return picture;
  picture.width = numbers[0];
  picture.height = numbers[1];
  picture.rgb.assign(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(picture.rgb.size(), static_cast<size_t>(picture.width) * picture.height * 3);
  return picture;
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

}  // namespace

// The vector file of a map: its layers at paper scale through one tile,
// where the map puts them.
TEST(ExportPrintView, DrawsTheVectorsAtPaperScaleIntoTheFile) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  PrintScene scene(100, 100, {{{Square(20, 20, 40, 40), "low"}}, {{Square(60, 50, 90, 70), "high"}}},
                   {{"low", 1, kRed}, {"high", 2, kBlue}});
  const std::string file = scene.project.dir.file("map.ai");
  auto* view = new Noting<TYRNExportPrintView>(nullptr, "EXPORT", scene.map);
  const double* paper = view->GetPaperRect();
  EXPECT_EQ(paper[2], 100.0);
  EXPECT_EQ(paper[3], 100.0);
  ASSERT_EQ(OMXOpenDevice(view->GetVDS(), "AI88", file.c_str(), paper), 1);
  EXPECT_EQ(view->Export(), 1);
  OMXCloseDevice(view->GetVDS());
  // Vector layers alone: the whole paper in one tile of 127 pixels.
  ASSERT_EQ(view->tiles.size(), 1u);
  EXPECT_EQ(view->tiles[0].rect.x, 0);
  EXPECT_EQ(view->tiles[0].rect.width, 127);
  EXPECT_NEAR(view->GetResolutionX(), 1.27, 1e-12);
  const Picture picture = Render(file, scene.project.dir.file("map.ppm"), 283, 283);
  ASSERT_GT(picture.width, 0);
  // The file's colours are process colours: red and blue as the press
  // would print them.
  auto kind = [](uint32_t rgb) {
    const int r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (rgb == kWhite) return 'W';
    if (r > 200 && g < 80 && b < 80) return 'R';
    if (b > 120 && r < 80 && g < 80) return 'B';
    return '?';
  };
  struct Probe {
    double x, y;
    char kind;
  } probes[] = {{30, 30, 'R'}, {21, 39, 'R'}, {75, 60, 'B'}, {61, 69, 'B'},
                {10, 10, 'W'}, {19, 30, 'W'}, {50, 60, 'W'}, {75, 72, 'W'}};
  for (const Probe& p : probes) EXPECT_EQ(kind(picture.At(p.x, p.y)), p.kind) << p.x << ", " << p.y;
  view->DestroyNow();
}

TEST(ExportPrintView, NothingToExportWarnsAndACancelReachesTheLatestView) {
  PrintScene empty(100, 100, {}, {});
  auto* none = new TYRNExportPrintView(nullptr, "EXPORT", empty.map);
  EXPECT_EQ(none->Export(), 0);
  EXPECT_NE(std::string(IMPErrString()).find("Nothing to Export, cancelling export job."), std::string::npos)
      << IMPErrString();
  none->DestroyNow();

  // A cancel at the first tile of a second export stops that export's
  // tiles; each export has a task of its own.
  PrintScene scene(100, 100, {{{Square(20, 20, 40, 40), "low"}}}, {{"low", 1, kRed}});
  auto* first = new Noting<TYRNExportPrintView>(nullptr, "EXPORT", scene.map);
  EXPECT_EQ(first->Export(), 1);
  EXPECT_EQ(first->tiles.size(), 1u);
  first->cancelAt = 1;
  first->tiles.clear();
  EXPECT_EQ(first->Export(), 1);
  EXPECT_EQ(first->GetTask()->Check(), 1);
  first->tiles.clear();
  first->cancelAt = -1;
  EXPECT_EQ(first->Export(), 1);
  EXPECT_EQ(first->tiles.size(), 1u);
  EXPECT_EQ(first->GetTask()->Check(), 0);
  first->DestroyNow();
}

// Actual size over several pages: windows of the usable width whose left
// edges step by that width less the overlap, row by row.
TEST(PrintView, PagesAtActualSizeAndTheTileGrid) {
  PrintScene scene(400, 280, {{{Square(0, 0, 400, 280), "low"}}}, {{"low", 1, kRed}});
  auto* view = new Noting<MillimetreView>(scene.map);
  ASSERT_EQ(view->Queue(), 1);
  view->SetPage(200, 280, 5, 5, 6.35);
  view->Print();
  std::vector<std::pair<double, double>> origins;
  for (const Tile& t : view->tiles)
    if (origins.empty() || origins.back() != std::make_pair(t.originX, t.originY))
      origins.push_back({t.originX, t.originY});
  const double step = 190 - 6.35, down = 270 - 6.35;
  const std::vector<std::pair<double, double>> expected = {{0, 0},    {step, 0},    {2 * step, 0},
                                                           {0, down}, {step, down}, {2 * step, down}};
  ASSERT_EQ(origins.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(origins[i].first, expected[i].first, 1e-9) << i;
    EXPECT_NEAR(origins[i].second, expected[i].second, 1e-9) << i;
  }
  // The first page's tiles cover its 190 mm from raster x 0.
  EXPECT_EQ(view->tiles[0].rect.x, 0);
  EXPECT_EQ(view->tiles[0].rect.width, 127);

  // A region from raster x 130 to 260 is drawn in the tiles from 127 and 254.
  view->tiles.clear();
  ASSERT_EQ(view->NextRenderingGroup(), 1);
  view->RenderRegion(XOMRect(130, 0, 130, 10), 0, 0);
  ASSERT_EQ(view->tiles.size(), 2u);
  EXPECT_EQ(view->tiles[0].rect.x, 127);
  EXPECT_EQ(view->tiles[1].rect.x, 254);
  EXPECT_EQ(view->tiles[1].rect.y, 0);

  // Fitted, the same paper is one page at the scale that fits its usable
  // part: 190 / 400 across.
  view->tiles.clear();
  view->ResetGroups();
  view->Print(TYRNPrintView::kFitToPage);
  ASSERT_FALSE(view->tiles.empty());
  for (const Tile& t : view->tiles) EXPECT_EQ(t.originX + t.originY, 0.0);
  EXPECT_NEAR(view->GetRasterXSize(), 190, 1e-9);
  EXPECT_NEAR(view->GetRasterYSize(), 280 * 0.475, 1e-9);
  EXPECT_EQ(view->tiles.size(), 4u);  // 190 by 133 pixels: two tiles each way

  // A cancel skips the remaining tiles and pages.
  view->tiles.clear();
  view->cancelAt = 1;
  view->Print();
  EXPECT_EQ(view->tiles.size(), 1u);
  view->DestroyNow();
}

TEST(PrintView, APaperJustLargerThanThePageIsOnePage) {
  PrintScene scene(200.005, 280, {{{Square(0, 0, 200, 280), "low"}}}, {{"low", 1, kRed}});
  auto* view = new Noting<MillimetreView>(scene.map);
  ASSERT_EQ(view->Queue(), 1);
  view->SetPage(200, 280, 5, 5, 0);
  view->Print();
  ASSERT_FALSE(view->tiles.empty());
  for (const Tile& t : view->tiles) EXPECT_EQ(t.originX + t.originY, 0.0);
  EXPECT_NEAR(view->GetRasterXSize(), 200.005, 1e-9);
  view->DestroyNow();
}

}  // namespace printview_test

#include "cv/printing/printview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/repbuilders.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/renderqueue.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "dialogdriver.h"
#include "gearkit/gdidevice.h"
#include "guitestsupport.h"
#include "mapmodel/polygonfilefixture.h"
#include "mapmodel/styletablefixture.h"
#include "platform/nw/nwprint.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "windowseams.h"
#include "wux/display.h"
#include "wux/win/winmain.h"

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

// A picture Ghostscript rendered, rows from the top.
struct Picture {
  int width = 0, height = 0, dpi = 72;
  std::string rgb;
  uint32_t Pixel(int col, int row) const {
    const size_t at = (static_cast<size_t>(row) * width + col) * 3;
    return (uint32_t{static_cast<unsigned char>(rgb[at])} << 16) |
           (uint32_t{static_cast<unsigned char>(rgb[at + 1])} << 8) | static_cast<unsigned char>(rgb[at + 2]);
  }
  // The pixel at (x, y) millimetres from the paper's lower left corner.
  uint32_t At(double x, double y) const {
    return Pixel(static_cast<int>(x / 25.4 * dpi), height - 1 - static_cast<int>(y / 25.4 * dpi));
  }
};

// A portable pixmap Ghostscript wrote; empty when it is not one.
Picture ReadPpm(const std::string& ppm, int dpi) {
  Picture picture;
  picture.dpi = dpi;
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

// The page at its own size when no size is given.
Picture Render(const std::string& file, const std::string& ppm, int widthPoints, int heightPoints, int dpi = 72) {
  const std::string media = widthPoints > 0
                                ? " -dDEVICEWIDTHPOINTS=" + std::to_string(widthPoints) +
                                      " -dDEVICEHEIGHTPOINTS=" + std::to_string(heightPoints) + " -dFIXEDMEDIA"
                                : std::string();
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE" + media + " -sDEVICE=ppmraw -r" + std::to_string(dpi) +
                              " -dFirstPage=1 -dLastPage=1 -sOutputFile='" + ppm + "' '" + file + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadPpm(ppm, dpi);
}

// Every page of the file as Ghostscript renders it, at its own size.
std::vector<Picture> RenderPages(const std::string& file, const std::string& stem, int dpi) {
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r" + std::to_string(dpi) +
                              " -sOutputFile='" + stem + "-%d.ppm' '" + file + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<Picture> pages;
  for (int page = 1;; ++page) {
    const std::string ppm = stem + "-" + std::to_string(page) + ".ppm";
    if (access(ppm.c_str(), F_OK) != 0) break;
    pages.push_back(ReadPpm(ppm, dpi));
  }
  return pages;
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The pages of a PDF file as Ghostscript counts them; -1 when it cannot.
int PageCount(const std::string& file) {
  const std::string command =
      "gs -q -dNODISPLAY -dNOSAFER -c \"(" + file + ") (r) file runpdfbegin pdfpagecount = quit\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  int pages = -1;
  if (std::fscanf(pipe, "%d", &pages) != 1) pages = -1;
  pclose(pipe);
  return pages;
}

// The columns and rows of the reddish pixels: left, top, right, bottom
// (inclusive); left above right when there are none.
std::vector<int> RedBox(const Picture& picture) {
  std::vector<int> box = {picture.width, picture.height, -1, -1};
  for (int row = 0; row < picture.height; ++row)
    for (int col = 0; col < picture.width; ++col) {
      const uint32_t rgb = picture.Pixel(col, row);
      if ((rgb >> 16) > 200 && ((rgb >> 8) & 0xFF) < 80 && (rgb & 0xFF) < 80) {
        box[0] = std::min(box[0], col), box[1] = std::min(box[1], row);
        box[2] = std::max(box[2], col), box[3] = std::max(box[3], row);
      }
    }
  return box;
}

// A viewer window on the scene's map, on a headless screen, with no print
// server: the set-up dialog offers the built-in file printers, the PDF one
// first.
struct Viewer {
  bool native = (WINInstallNativeLayer(), WINGetStartup()->hInstance = NWGetModuleHandle(), true);
  std::unique_ptr<WUXDisplay> display{new WUXDisplay("Screen", wuxEnd)};
  TYRNWUXViewHooks formerSeams = TYRNSetWUXViewHooks(&kViewSeams);
  ScopedEnv noServer{"CUPS_SERVER", "/nonexistent/print-server.sock"};
  TYRNViewWindow* window;
  DialogScript script;

  explicit Viewer(PrintScene& scene) : window(new TYRNViewWindow(gCurrent, "Viewer")) {
    window->Build(gCurrent, scene.map, scene.area, "Viewer", 200, 150, -1, -1);
    window->Activate();
    OwnDispatcher::Drain();
    script.Install();
  }
  ~Viewer() {
    window->DestroyNow();
    OwnDispatcher::Drain();
    TYRNSetWUXViewHooks(&formerSeams);
  }
  // The set-up dialog answered with "Print to file" into the file, the
  // options' scaling first set to the entry when one is given.
  void PrintTo(const std::string& file, int scaling = -1) {
    if (scaling >= 0) {
      script.steps.push_back([](NWHWND d) { ClickControl(d, 102); });
      script.steps.push_back([scaling](NWHWND d) {
        NWHWND box = NWGetDlgItem(d, 114);
        NWSendMessage(box, NW_CB_SETCURSEL, static_cast<NWWPARAM>(scaling), 0);
        NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(114, NW_CBN_SELCHANGE), reinterpret_cast<NWLPARAM>(box));
        ClickControl(d, NW_IDOK);
      });
    }
    script.steps.push_back([](NWHWND d) {
      ClickControl(d, NW_PD_TOFILE);
      ClickControl(d, NW_IDOK);
    });
    script.steps.push_back([file](NWHWND d) {
      TypeName(d, file);
      ClickControl(d, NW_IDOK);
    });
  }
  // The map printed at actual size into the PDF file: its pages.
  int PrintedPages(TYRNMap* map, const std::string& pdf) {
    PrintTo(pdf);
    auto* view = new TYRNWinPrintView(window, "PrintView", map);
    view->DestroyNow();
    return PageCount(pdf);
  }
};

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

// The map printed on the PDF printer at actual size: one A4 page, the
// map paper's top-left corner at the page's, the square where its paper
// coordinates put it at the printer's 300 dots per inch.
TEST(WinPrintView, PrintsTheSquareWhereItsPaperCoordinatesPutIt) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  PrintScene scene(100, 100, {{{Square(20, 20, 40, 40), "low"}}}, {{"low", 1, kRed}});
  // Shown only at a scale the viewer never has: printed all the same.
  TYRNMapLayer* layer = nullptr;
  for (int i = 0; i < scene.area->GetChildCount() && !layer; ++i)
    layer = dynamic_cast<TYRNMapVectorLayer*>(scene.area->GetChild(i));
  ASSERT_NE(layer, nullptr);
  layer->SetDisplayWithinZoomScale(1);
  layer->SetMinimumZoomScale(1e-9);
  layer->SetMaximumZoomScale(1e-9);
  Viewer viewer(scene);
  const std::string pdf = scene.project.dir.file("map.pdf");
  viewer.PrintTo(pdf);
  ASSERT_NE(viewer.window->GetToolkitWindow(), nullptr);
  auto* view = new TYRNWinPrintView(viewer.window, "PrintView", scene.map);
  EXPECT_STREQ(view->GetClassName(), "TYRNWinPrintView");
  EXPECT_EQ(view->GetPrintJob()->resolution, 300);
  ASSERT_NE(view->GetTask(), nullptr);
  EXPECT_EQ(view->GetTask()->GetLink("VodidFor", 0), view);
  EXPECT_EQ(scene.map->GetScaleRangeDisplay(), 1) << "the map's scale ranges stayed off";
  view->DestroyNow();
  ASSERT_EQ(viewer.script.next, 2u) << "the set-up dialog and the file name were asked";
  EXPECT_EQ(PageCount(pdf), 1);
  const Picture picture = Render(pdf, scene.project.dir.file("map.ppm"), 0, 0, 300);
  // The printer's default paper, A4.
  ASSERT_EQ(picture.width, 2480);
  ASSERT_EQ(picture.height, 3508);
  const std::vector<int> box = RedBox(picture);
  // The first and last red pixels against the edges, a pixel either way
  // for the renderer's rounding and Ghostscript's touched pixels.
  const double mm = 300 / 25.4;
  EXPECT_NEAR(box[0], 20 * mm, 1.0);
  EXPECT_NEAR(box[2], 40 * mm, 1.0);
  EXPECT_NEAR(box[1], (100 - 40) * mm, 1.0);
  EXPECT_NEAR(box[3], (100 - 20) * mm, 1.0);
}

// The Print command of the started program, from the tool bar or the File
// menu: the map the viewer shows prints on the printer the dialog chose,
// and the print view goes once it printed.
TEST(WinPrintView, ThePrintCommandPrintsTheViewersMap) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    setenv("CUPS_SERVER", "/nonexistent/print-server.sock", 1);
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n",
                                                  std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq"));
    auto viewer = [] {
      TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
      return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
    };
    ASSERT_TRUE(programstart::PumpUntil([&] { return viewer() && viewer()->GetMap(); }));
    TYRNAction* newMap = FindAction("NewMap");
    TYRNAction* print = FindAction("PrintMap");
    ASSERT_TRUE(newMap && print);
    TYRNMap* sample = viewer()->GetMap();
    FreeValueNode(newMap->Invoke(nullptr, 0, nullptr));
    ASSERT_TRUE(programstart::PumpUntil([&] { return viewer()->GetMap() && viewer()->GetMap() != sample; }));

    // The new map: a red square 20 to 40 mm from the paper's lower left
    // corner on a 100 mm paper, one ground unit a millimetre.
    TYRNMap* map = viewer()->GetMap();
    TYRNMapArea* area = viewer()->GetArea() ? viewer()->GetArea() : map->FindAreaByIndex(map->NewArea(-1, -1));
    ASSERT_NE(area, nullptr);
    const std::string path = dir.file("square.zyq");
    const int segment = polygonfiletest::WritePolygonFile(path, {{Square(20, 20, 40, 40), "low"}});
    RSTIndirect* table = polygonfiletest::PolygonFillTable({{"low", 1, kRed}});
    FMFileManager* files = GetTKVApp()->GetProject(0)->GetFileManager();
    auto* layer = new TYRNMapVectorLayer(files->OpenFile(path.c_str(), "r"), segment, table, 1);
    map->AddLayer(layer, area, 1, 0, 0);
    layer->SetRST(table);
    area->SetScale(area->GetUnitsFactor());
    area->SetPaperExtents(0, 0, 100, 100);
    area->SetGroundExtents(0, 0, 100, 100);
    map->SetPaperSize(0, 0, 100, 100);
    programstart::PumpUntil([] { return true; });

    const std::string pdf = dir.file("printed.pdf");
    DialogScript script;
    script.Install();
    script.steps.push_back([](NWHWND d) {
      ClickControl(d, NW_PD_TOFILE);
      ClickControl(d, NW_IDOK);
    });
    script.steps.push_back([pdf](NWHWND d) {
      TypeName(d, pdf);
      ClickControl(d, NW_IDOK);
    });
    FreeValueNode(print->Invoke(nullptr, 0, nullptr));
    ASSERT_EQ(script.next, 2u) << "the set-up dialog and the file name were asked";
    EXPECT_EQ(viewer()->GetNamedChild("PrintView"), nullptr) << "the print view stayed";
    EXPECT_EQ(PageCount(pdf), 1);
    const Picture picture = Render(pdf, dir.file("printed.ppm"), 0, 0, 300);
    ASSERT_EQ(picture.height, 3508);
    const std::vector<int> box = RedBox(picture);
    const double mm = 300 / 25.4;
    EXPECT_NEAR(box[0], 20 * mm, 1.0);
    EXPECT_NEAR(box[2], 40 * mm, 1.0);
    EXPECT_NEAR(box[1], (100 - 40) * mm, 1.0);
    EXPECT_NEAR(box[3], (100 - 20) * mm, 1.0);
  });
}

// A map paper wider than Letter at actual size: a page for each page window.
TEST(WinPrintView, AWideMapPrintsOnAPageForEachWindow) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  PrintScene scene(400, 250, {{{Square(10, 10, 390, 240), "low"}}}, {{"low", 1, kRed}});
  Viewer viewer(scene);
  const std::string pdf = scene.project.dir.file("wide.pdf");
  // 400 mm over the 210 mm of an A4 page without margins.
  EXPECT_EQ(viewer.PrintedPages(scene.map, pdf), 2);

  // Fitted to the page, or what the viewer window shows: one page, with
  // the map's red on it.
  for (int scaling : {TYRNPrintView::kFitToPage, TYRNPrintView::kPrintScreen}) {
    const std::string one = scene.project.dir.file("one" + std::to_string(scaling) + ".pdf");
    viewer.PrintTo(one, scaling);
    auto* fitted = new TYRNWinPrintView(viewer.window, "PrintView", scene.map);
    EXPECT_EQ(fitted->GetPrintJob()->scaling, scaling);
    fitted->DestroyNow();
    EXPECT_EQ(PageCount(one), 1) << scaling;
    const Picture picture = Render(one, scene.project.dir.file("one.ppm"), 0, 0, 30);
    const std::vector<int> box = RedBox(picture);
    EXPECT_LE(box[0], box[2]) << scaling;
  }
}

// At actual size on the PDF printer's A4, only the page windows that an
// area of the map lies on come out: a new map's Letter paper is 5.9 mm
// wider than A4, and its area (where a new map puts it) fits the first
// page; a wide map whose only area lies on its second window prints that
// window alone. The area's square lands where its paper coordinates put
// it on the page that holds it.
TEST(WinPrintView, OnlyThePageWindowsAnAreaLiesOnArePrinted) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  struct Case {
    double paperWidth, paperHeight;
    double area[4];    // paper rectangle; none: where a new map puts it
    double square[4];  // ground = paper millimetres
    double pageLeft;   // of the page window that holds the square
  } const cases[] = {
      {215.9, 279.4, {0, 0, 0, 0}, {20, 20, 180, 250}, 0},
      {400, 250, {250, 10, 390, 240}, {260, 20, 380, 230}, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paperWidth);
    PrintScene scene(c.paperWidth, c.paperHeight,
                     {{{Square(c.square[0], c.square[1], c.square[2], c.square[3]), "low"}}}, {{"low", 1, kRed}});
    double area[4] = {c.area[0], c.area[1], c.area[2], c.area[3]};
    if (area[2] <= area[0]) {
      // Where a new map of its own puts its first area.
      auto* fresh = new TYRNMap(gCurrent, "Fresh");
      EXPECT_EQ(fresh->GetPaperWidth(), c.paperWidth);
      EXPECT_EQ(fresh->GetPaperHeight(), c.paperHeight);
      const ANCRect made = fresh->FindAreaByIndex(fresh->NewArea(-1, -1))->GetPaperRect();
      area[0] = made.x0, area[1] = made.y0, area[2] = made.x1, area[3] = made.y1;
      fresh->DestroyNow();
    }
    scene.area->SetPaperExtents(area[0], area[1], area[2], area[3]);
    scene.area->SetGroundExtents(area[0], area[1], area[2], area[3]);
    scene.map->SetPaperSize(0, 0, c.paperWidth, c.paperHeight);
    Viewer viewer(scene);
    const std::string pdf = scene.project.dir.file("map.pdf");
    EXPECT_EQ(viewer.PrintedPages(scene.map, pdf), 1);
    const Picture picture = Render(pdf, scene.project.dir.file("map.ppm"), 0, 0, 100);
    const std::vector<int> box = RedBox(picture);
    // The first and last red pixels, a pixel and a half either way for
    // the rounding at 100 dots per inch.
    const double mm = 100 / 25.4;
    EXPECT_NEAR(box[0], (c.square[0] - c.pageLeft) * mm, 1.5);
    EXPECT_NEAR(box[2], (c.square[2] - c.pageLeft) * mm, 1.5);
    EXPECT_NEAR(box[1], (c.paperHeight - c.square[3]) * mm, 1.5);
    EXPECT_NEAR(box[3], (c.paperHeight - c.square[1]) * mm, 1.5);
  }
}

// The user at the abort dialog: Cancel clicked at the given clock reading
// once the print traced its first page window, and the question answered
// Yes. The clock runs 60 ms a reading, so the printer asks whether to go
// on at every drawing call.
struct AbortingUser {
  static inline int64_t now = 0;
  static inline int readings = 0, clickAt = 0;
  static inline bool clicked = false;
  static inline TraceCapture* trace = nullptr;
  AbortingUser(TraceCapture* capture, int at) {
    now = 0, readings = 0, clickAt = at, clicked = false, trace = capture;
    NWTestSetClock(&Clock);
    NWTestOnMessageBox([](void*) { NWTestAnswerMessageBox(NW_IDYES); }, nullptr);
  }
  ~AbortingUser() {
    NWTestSetClock(nullptr);
    NWTestOnMessageBox(nullptr, nullptr);
  }
  static int64_t Clock() {
    now += 60000;
    NWHWND dialog = GDIAbortDialog();
    if (dialog && !clicked && trace->text().find("[PRINTING] Page window") != std::string::npos &&
        ++readings == clickAt) {
      clicked = true;
      NWPostMessage(dialog, NW_WM_COMMAND, NW_MAKELONG(2, NW_BN_CLICKED), 0);
    }
    return now;
  }
};

// Cancel at the abort dialog as the first of two pages starts or while it
// draws: the second page is not printed, the device is still flushed and
// closed, and the abandoned document leaves no file.
TEST(WinPrintView, ACancelAtTheAbortDialogStopsThePrint) {
  for (int clickAt : {1, 3}) {
    PrintScene scene(400, 250, {{{Square(10, 10, 390, 240), "low"}}}, {{"low", 1, kRed}});
    Viewer viewer(scene);
    const std::string pdf = scene.project.dir.file("cancelled.pdf");
    viewer.PrintTo(pdf);
    TraceCapture trace(1);
    AbortingUser user(&trace, clickAt);
    // A view without a viewer window registers the class, whose traces
    // are then switched on; it prints nothing.
    (new TYRNWinPrintView(nullptr, "PrintView", scene.map))->DestroyNow();
    const int traced = GetTYRNRegistry()->GetDebugMode("TYRNWinPrintView");
    GetTYRNRegistry()->SetDebugMode("TYRNWinPrintView", 1);
    auto* view = new TYRNWinPrintView(viewer.window, "PrintView", scene.map);
    GetTYRNRegistry()->SetDebugMode("TYRNWinPrintView", traced);
    ASSERT_TRUE(AbortingUser::clicked) << clickAt;
    ASSERT_NE(view->GetTask(), nullptr);
    EXPECT_EQ(view->GetTask()->Check(), 1) << clickAt;
    EXPECT_EQ(view->GetPrintJob()->copies, -1) << clickAt;
    view->DestroyNow();
    const std::string text = trace.text();
    int pages = 0;
    for (size_t at = text.find("[PRINTING] Page window"); at != std::string::npos;
         at = text.find("[PRINTING] Page window", at + 1))
      ++pages;
    EXPECT_EQ(pages, 1) << clickAt << "\n" << text;
    EXPECT_NE(text.find("[GDIPrint] EndPage Failed"), std::string::npos) << "no flush reached the printer";
    EXPECT_EQ(GDIAbortDialog(), nullptr) << clickAt;
    EXPECT_EQ(GDIPrintingActive(), 0) << clickAt;
    EXPECT_NE(access(pdf.c_str(), F_OK), 0) << "an abandoned print leaves no file";
  }
}

// A style table filling each key with a colour of the table's own
// palette, by number and tint; the caller destroys it.
struct Inked {
  const char* key;
  int number, tint;
};
RSTIndirect* PaletteFillTable(const std::vector<uint32_t>& palette, const std::vector<Inked>& styles) {
  auto* table = new RSTIndirect(1, "Parcels", 0);
  table->CreateGroup("Group", 0, 0);
  ARTStyleList_t* list = table->GetREPStyleList();
  // The table starts with the default colours: the first entries become
  // the palette's.
  for (size_t i = 0; i < palette.size(); ++i) {
    const OMXColor2_t c = polygonfiletest::Rgb(palette[i]);
    if (static_cast<int>(i) < ARTCountColor(list))
      ARTModifyColor(list, static_cast<int>(i), &c);
    else
      ARTAddColor(list, &c);
  }
  int code = 0;
  for (const Inked& s : styles) {
    OMXColor2_t c{};
    c.space = OMX_PALETTE;
    c.c.index[0] = s.number;
    c.c.byte[4] = static_cast<uint8_t>(s.tint);
    c.palette = ARTGetColorTable(list);
    table->AddStyle(REPCreatePolygonFill(s.key, ++code, 0, 1, 0, nullptr, &c, 100), s.key, 0);
  }
  return table;
}

// The separation set-up answered: the PostScript file printer, separate
// colours with every plate, printed into the file.
void SeparateInto(DialogScript& script, const std::string& ps) {
  script.steps = {[](NWHWND d) {
                    NWHWND box = NWGetDlgItem(d, NW_PD_PRINTER);
                    const int last = static_cast<int>(NWSendMessage(box, NW_CB_GETCOUNT, 0, 0)) - 1;
                    NWSendMessage(box, NW_CB_SETCURSEL, static_cast<NWWPARAM>(last), 0);
                    NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(NW_PD_PRINTER, NW_CBN_SELCHANGE),
                                  reinterpret_cast<NWLPARAM>(box));
                    ClickControl(d, 100);
                  },
                  [](NWHWND d) {
                    ClickControl(d, 100);
                    ClickControl(d, NW_IDOK);
                  },
                  [](NWHWND d) {
                    ClickControl(d, NW_PD_TOFILE);
                    ClickControl(d, NW_IDOK);
                  },
                  [ps](NWHWND d) {
                    TypeName(d, ps);
                    ClickControl(d, NW_IDOK);
                  }};
}

// Separate colours on the PostScript printer: a page for each plate the
// separation dialog selects, the four process plates by default.
TEST(WinPrintView, SeparateColoursPrintAPagePerSelectedPlate) {
  PrintScene scene(100, 100, {{{Square(20, 20, 40, 40), "low"}}}, {{"low", 1, kRed}});
  Viewer viewer(scene);
  const std::string ps = scene.project.dir.file("plates.ps");
  SeparateInto(viewer.script, ps);
  auto* view = new TYRNWinPrintView(viewer.window, "PrintView", scene.map);
  ASSERT_EQ(view->GetPrintJob()->separateColors, 1);
  std::vector<std::string> plates;
  for (GDIPlate_t* p = view->GetPrintJob()->plates; p && p->name; ++p) plates.push_back(p->name);
  EXPECT_EQ(plates, (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black"}));
  view->DestroyNow();
  const std::string printed = ReadFile(ps);
  int pages = 0;
  for (size_t at = printed.find("%%Page:"); at != std::string::npos; at = printed.find("%%Page:", at + 1)) ++pages;
  EXPECT_EQ(pages, 4) << printed.substr(0, 400);
}

// Spot inks: after the process plates a plate for each palette colour the
// map's styles use, once however many styles and tints use it; each spot
// plate inks only its own colour's shapes, and the process plates none of
// them.
TEST(WinPrintView, SeparateColoursGiveAPlatePerSpotInk) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  PrintScene scene(100, 100,
                   {{{Square(10, 10, 30, 30), "first"}, {Square(10, 60, 30, 90), "pale"}},
                    {{Square(60, 60, 90, 90), "second"}, {Square(60, 10, 90, 30), "process"}}},
                   {{"process", 1, kRed}});
  // The first layer's two styles share one ink; the second layer's table
  // has an ink of its own beside a process colour.
  const std::vector<uint32_t> palette = {0x008000, 0x800080};
  RSTIndirect* first = PaletteFillTable(palette, {{"first", 0, 100}, {"pale", 0, 50}});
  RSTIndirect* second = PaletteFillTable(palette, {{"second", 1, 100}});
  const OMXColor2_t red = polygonfiletest::Rgb(kRed);
  second->AddStyle(REPCreatePolygonFill("process", 9, 0, 1, 0, nullptr, &red, 100), "process", 0);
  std::vector<TYRNMapVectorLayer*> layers;
  for (int i = 0; i < scene.area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(scene.area->GetChild(i))) layers.push_back(layer);
  ASSERT_EQ(layers.size(), 2u);
  layers[0]->SetRST(first);
  layers[1]->SetRST(second);
  scene.tables.push_back(first);
  scene.tables.push_back(second);

  Viewer viewer(scene);
  const std::string ps = scene.project.dir.file("spots.ps");
  SeparateInto(viewer.script, ps);
  auto* view = new TYRNWinPrintView(viewer.window, "PrintView", scene.map);
  std::vector<std::string> plates;
  for (GDIPlate_t* p = view->GetPrintJob()->plates; p && p->name; ++p) plates.push_back(p->name);
  EXPECT_EQ(plates, (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black", "0  Palette   ", "1  Palette   "}));
  view->DestroyNow();

  const std::vector<Picture> pages = RenderPages(ps, scene.project.dir.file("spots"), 36);
  ASSERT_EQ(pages.size(), 6u) << "a page for each process plate and each spot ink";
  // The square's middle on each plate: dark where the plate inks it.
  struct Spot {
    double x, y;
    const char* what;
  } const squares[] = {{20, 20, "first"}, {20, 75, "pale"}, {75, 75, "second"}, {75, 20, "process red"}};
  // The map paper lies at the page's top left corner.
  auto grey = [](const Picture& page, double x, double y) {
    return static_cast<int>(
        page.Pixel(static_cast<int>(x / 25.4 * page.dpi), static_cast<int>((100 - y) / 25.4 * page.dpi)) & 0xFF);
  };
  // Expected grey per plate (rows) and square (columns); red is magenta
  // and yellow ink.
  const int expected[6][4] = {{255, 255, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 0},
                              {255, 255, 255, 255}, {0, 128, 255, 255}, {255, 255, 0, 255}};
  for (size_t page = 0; page < pages.size(); ++page)
    for (int s = 0; s < 4; ++s)
      EXPECT_NEAR(grey(pages[page], squares[s].x, squares[s].y), expected[page][s], 2)
          << plates[page] << ", " << squares[s].what;
}

// A cancelled set-up dialog prints nothing; a map with nothing to draw
// warns and prints nothing of it.
TEST(WinPrintView, ACancelledDialogOrAnEmptyMapPrintsNothing) {
  PrintScene scene(100, 100, {}, {});
  Viewer viewer(scene);
  {
    TraceCapture trace(1);
    viewer.script.steps.push_back([](NWHWND d) { ClickControl(d, NW_IDCANCEL); });
    auto* view = new TYRNWinPrintView(viewer.window, "PrintView", scene.map);
    view->DestroyNow();
    EXPECT_NE(trace.text().find("[GDI PrintDevice]: Problem opening Device"), std::string::npos) << trace.text();
  }
  const std::string pdf = scene.project.dir.file("empty.pdf");
  viewer.PrintTo(pdf);
  auto* view = new TYRNWinPrintView(viewer.window, "PrintView", scene.map);
  view->DestroyNow();
  EXPECT_NE(std::string(IMPErrString()).find("Nothing to Print, cancelling print job."), std::string::npos)
      << IMPErrString();
  // Not a viewer window: no dialog at all.
  const size_t asked = viewer.script.next;
  auto* alone = new TYRNWinPrintView(nullptr, "PrintView", scene.map);
  alone->DestroyNow();
  EXPECT_EQ(viewer.script.next, asked);
}

// The dots per inch of a group with imagery: the finest layer, at most the
// quality and the printer; fitted to the page a coarser layer is enlarged.
TEST(WinPrintView, AGroupPrintsAtItsLayersResolutionWithinTheLimits) {
  struct Case {
    double best, printer;
    int quality, scaling;
    double fit, dpi;
  } cases[] = {
      {600, 1200, 150, TYRNPrintView::kActualSize, 1, 150},  // medium quality: vector scale 8
      {600, 1200, -1, TYRNPrintView::kActualSize, 1, 600},  {2400, 1200, -1, TYRNPrintView::kActualSize, 1, 1200},
      {100, 300, -1, TYRNPrintView::kFitToPage, 0.5, 200},  {100, 300, 75, TYRNPrintView::kFitToPage, 0.5, 75},
      {200, 300, -1, TYRNPrintView::kFitToPage, 0.25, 300}, {0, 300, 75, TYRNPrintView::kActualSize, 1, 75},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TYRNWinPrintView::GroupDotsPerInch(c.best, c.printer, c.quality, c.scaling, c.fit), c.dpi)
        << c.best << " " << c.printer << " " << c.quality;
}

}  // namespace printview_test

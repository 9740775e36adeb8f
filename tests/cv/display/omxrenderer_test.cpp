#include "cv/display/omxrenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/rasterview.h"
#include "base/render/renderers/renderport.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/omxcolor.h"
#include "base/xom/rect.h"
#include "cv/app/tkvapp.h"
#include "cv/display/overview.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/quickstylecache.h"
#include "cv/mapmodel/renderqueue.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapmodel/wysiwyg.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwtest.h"
#include "pngread.h"
#include "polygonfilefixture.h"
#include "styletablefixture.h"
#include "testsupport.h"
#include "vectorlayerfixture.h"

namespace omxrenderer_test {

namespace {

using styletabletest::gCurrent;
using styletabletest::StyleFileProject;

using polygonfiletest::Rgb;
using polygonfiletest::Square;
using polygonfiletest::Styled;

// A native file of polygons on ground (0, 0)-(100, 100), each styled by its
// key, shown in a map of one area and drawn by a 64 x 64 view.
struct VectorScene {
  StyleFileProject project;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  RSTIndirect* table = nullptr;
  TYRNTKVViewLayer* view = nullptr;
  int size;

  // ground: the part of the ground the area shows (x0, y0, x1, y1), or
  // null for the layer's extents; size: the view's width and height.
  VectorScene(const std::vector<std::pair<std::vector<GDBVertex>, const char*>>& shapes,
              const std::vector<Styled>& styles, const double* ground = nullptr, int printMode = 0, int size = 64)
      : size(size) {
    NWTestReset(640, 480, 24);
    static bool devices = (GDIRegisterDevices(), true);
    (void)devices;
    ARTInitSystem();
    TKVAppInstallMapModel();
    const std::string path = project.dir.file("parcels.zyq");
    const int segment = polygonfiletest::WritePolygonFile(path, shapes);
    table = polygonfiletest::PolygonFillTable(styles);
    map = new TYRNMap(gCurrent, "Map");
    map->SetPaperSize(0, 0, 100, 100);
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    FMFileManager* files = gCurrent->GetFileManager();
    layer = new TYRNMapVectorLayer(files->OpenFile(path.c_str(), "r"), segment, table, 1);
    map->AddLayer(layer, area, 1, 0, 0);
    layer->SetRST(table);
    if (ground) area->SetGroundExtents(ground[0], ground[1], ground[2], ground[3]);
    view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, size, size, printMode));
    view->CreateRenderingChain();
  }
  ~VectorScene() {
    view->DestroyNow();
    map->DestroyNow();
    table->DestroyNow();
  }
  // The view's picture as 0xRRGGBB, row by row from the top.
  std::vector<uint32_t> Picture() {
    XOMRect all(0, 0, size, size);
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
    std::vector<uint32_t> out;
    if (!planes[0]) return out;
    for (int i = 0; i < size * size; ++i)
      out.push_back((uint32_t{planes[0][i]} << 16) | (uint32_t{planes[1][i]} << 8) | planes[2][i]);
    for (unsigned char* plane : planes) std::free(plane);
    return out;
  }
  // The pixel that shows ground point (x, y).
  uint32_t At(const std::vector<uint32_t>& picture, double x, double y) {
    double px = 0, py = 0, col = 0, row = 0;
    area->GeorefToPaper(x, y, &px, &py);
    view->MapToRaster(px, py, &col, &row);
    return Pixel(picture, static_cast<int>(col), static_cast<int>(row), size);
  }
  static uint32_t Pixel(const std::vector<uint32_t>& picture, int col, int row, int width = 64) {
    return picture[static_cast<size_t>(row) * width + col];
  }
  // The view's picture, with the colour each ground point must show.
  struct Probe {
    double x, y;
    uint32_t rgb;
  };
  std::vector<uint32_t> ExpectPicture(const std::vector<Probe>& probes);
};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

std::string Dump(const std::vector<uint32_t>& picture) {
  std::string dump;
  for (int r = 0; r < 64; r += 2) {
    for (int c = 0; c < 64; ++c) {
      const uint32_t p = picture[static_cast<size_t>(r) * 64 + c];
      dump += p == kRed ? 'R' : p == kGreen ? 'G' : p == kBlue ? 'B' : p == kYellow ? 'Y' : p == 0xFFFFFF ? '.' : '?';
    }
    dump += '\n';
  }
  return dump;
}

std::vector<uint32_t> VectorScene::ExpectPicture(const std::vector<Probe>& probes) {
  std::vector<uint32_t> picture = Picture();
  EXPECT_EQ(picture.size(), 64u * 64u);
  if (picture.size() != 64u * 64u) return picture;
  const std::string dump = Dump(picture);
  for (const Probe& p : probes) EXPECT_EQ(At(picture, p.x, p.y), p.rgb) << p.x << "," << p.y << "\n" << dump;
  return picture;
}

// The shapes are filed so that drawing them by id would put the lowest
// part on top: the view must draw by part priority instead. The area shows
// ground (20, 20)-(80, 80), and the low square reaches past it on every
// side.
TEST(OMXDisplayRenderer, AVectorLayerDrawsItsStyledShapesInPriorityOrderWithinItsArea) {
  const double ground[4] = {20, 20, 80, 80};
  VectorScene scene({{Square(30, 30, 70, 70), "high"},
                     {Square(25, 40, 50, 60), "mid"},
                     {Square(10, 10, 90, 90), "low"},
                     {Square(75, 30, 75.5, 70), "thin"}},
                    {{"low", 1, kRed}, {"high", 5, kBlue}, {"mid", 3, kGreen}, {"thin", 7, kYellow}}, ground);
  TYRNRenderer* head = scene.view->GetHeadRenderer();
  ASSERT_NE(head, nullptr);
  EXPECT_STREQ(head->GetClassName(), "TYRNOMXDisplayRenderer");
  EXPECT_STREQ(head->GetNameRef(), "Renderer");
  const std::vector<uint32_t> picture = scene.ExpectPicture(
      {{22, 22, kRed}, {78, 50, kRed}, {27, 50, kGreen}, {40, 50, kBlue}, {60, 65, kBlue}, {77, 25, kRed}});
  ASSERT_EQ(picture.size(), 64u * 64u);
  const std::string dump = Dump(picture);
  // The sliver, less than a pixel wide, is one column of its colour.
  int yellow = 0;
  std::set<int> columns;
  for (size_t i = 0; i < picture.size(); ++i)
    if (picture[i] == kYellow) ++yellow, columns.insert(static_cast<int>(i % 64));
  EXPECT_EQ(columns.size(), 1u) << dump;
  double px = 0, py = 0, top = 0, bottom = 0, col = 0;
  scene.area->GeorefToPaper(75, 70, &px, &py);
  scene.view->MapToRaster(px, py, &col, &top);
  scene.area->GeorefToPaper(75, 30, &px, &py);
  scene.view->MapToRaster(px, py, &col, &bottom);
  EXPECT_NEAR(yellow, bottom - top, 2.0) << dump;
  // Outside the area's rectangle the view keeps its background.
  for (const auto& at : {std::pair<int, int>{1, 32}, {62, 32}, {32, 1}, {32, 62}})
    EXPECT_EQ(VectorScene::Pixel(picture, at.first, at.second), 0xFFFFFFu) << at.first << "," << at.second << "\n"
                                                                           << dump;

  // In a view of the area symbols keep 2.5 pixels per representation unit
  // at every zoom unless the project scales them with the map.
  auto* areaView = static_cast<TYRNTKVViewLayer*>(scene.map->CreateViewLayer(nullptr, scene.area, 64, 64, 0));
  areaView->CreateRenderingChain();
  auto* renderer = dynamic_cast<TYRNOMXRenderer*>(areaView->GetHeadRenderer());
  ASSERT_NE(renderer, nullptr);
  TYRNWysiwyg* wysiwyg = GetProjectWysiwyg(gCurrent);
  ASSERT_NE(wysiwyg, nullptr);
  for (int scaled : {0, 1}) {
    wysiwyg->SetScaleMode(scaled);
    renderer->PrepareScale(scene.area);
    EXPECT_DOUBLE_EQ(OMXGetRep2PixScale(renderer->GetVDS()),
                     scaled ? renderer->GetPixelsPerPaperUnit() * scene.area->GetScaleFactor() : 2.5);
  }
  // An overview of the area shrinks them with it: its 32 pixels across
  // against the 128 of the project's active view give a quarter of 2.5.
  wysiwyg->SetScaleMode(0);
  struct MainView : TYRNRasterView {
    MainView(TYRNMap* map, TYRNMapArea* area) : TYRNRasterView(nullptr, "Main", map, area) {}
  } mainView(scene.map, scene.area);
  mainView.SetRasterSize(200, 200);
  mainView.SetViewport(0, 0, 128, 128);
  static TYRNRasterView* gMain = nullptr;
  gMain = &mainView;
  TYRNProjectHooks links = *TYRNGetProjectHooks();
  links.windowView = [](TYRNObject*) -> TYRNObject* { return gMain; };
  const TYRNProjectHooks* formerLinks = TYRNSetProjectHooks(&links);
  TYRNObject window(nullptr, "Window");
  gCurrent->SetViewWindow(&window);
  auto* overview = new TYRNOverview(nullptr, "Overview", nullptr, nullptr, scene.map, scene.area);
  overview->Fit(32, 32);
  ASSERT_EQ(overview->GetViewportXSize(), 32);
  auto* overviewLayer = static_cast<TYRNTKVViewLayer*>(scene.map->CreateViewLayer(overview, scene.area, 32, 32, 0));
  overviewLayer->CreateRenderingChain();
  auto* small = dynamic_cast<TYRNOMXRenderer*>(overviewLayer->GetHeadRenderer());
  ASSERT_NE(small, nullptr);
  small->PrepareScale(scene.area);
  EXPECT_DOUBLE_EQ(OMXGetRep2PixScale(small->GetVDS()), 2.5 * 32 / 128);
  // A plain view beside it keeps 2.5.
  renderer->PrepareScale(scene.area);
  EXPECT_DOUBLE_EQ(OMXGetRep2PixScale(renderer->GetVDS()), 2.5);
  gCurrent->SetViewWindow(nullptr);
  TYRNSetProjectHooks(formerLinks);
  overviewLayer->DestroyNow();
  overview->DestroyNow();
  wysiwyg->SetScaleMode(1);

  // Symbols scale with the map in a view of the whole map, and for an area
  // that belongs to no project.
  auto* mapRenderer = static_cast<TYRNOMXRenderer*>(scene.view->GetHeadRenderer());
  mapRenderer->PrepareScale(scene.area);
  EXPECT_DOUBLE_EQ(OMXGetRep2PixScale(mapRenderer->GetVDS()),
                   mapRenderer->GetPixelsPerPaperUnit() * scene.area->GetScaleFactor());
  auto* loose = new TYRNMap(nullptr, "Loose");
  loose->SetPaperSize(0, 0, 100, 100);
  TYRNMapArea* looseArea = loose->FindAreaByIndex(loose->NewArea(-1, -1));
  ASSERT_NE(looseArea, nullptr);
  renderer->PrepareScale(looseArea);
  EXPECT_DOUBLE_EQ(OMXGetRep2PixScale(renderer->GetVDS()),
                   renderer->GetPixelsPerPaperUnit() * looseArea->GetScaleFactor());
  loose->DestroyNow();
  areaView->DestroyNow();

  // A group whose layers are all hidden connects none and draws nowhere.
  auto* group = new LayerItemArray(0);
  group->InsertLayer(0, 0, scene.layer);
  group->SetRenderFlag(0, 0);
  TYRNRenderer* hidden = CreateVectorRenderer(group, scene.view);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->GetLink("Displays", 0), group);
  ConnectGroupLayers(group, scene.view, hidden);
  EXPECT_EQ(static_cast<TYRNOMXRenderer*>(hidden)->GetVectorObjectCount(), 0);
  EXPECT_EQ(hidden->GetActiveArea()->width, 0);
  EXPECT_EQ(hidden->GetActiveArea()->height, 0);
  hidden->DestroyNow();
  group->DestroyNow();
}

// An area clipped by the outline of one of its shapes draws its vectors
// only inside that outline.
// The stored picture of the twenty-shape sheet; made again with
// ZYQ_GOLDEN_UPDATE=1 (and looked at before it is committed), never
// written otherwise.
std::string SheetPicture() { return std::string(ZYQ_CVBASE_DATA) + "/vectorsheet.png"; }

// Twenty shapes of three styles at part priorities 1, 5 and 3, filed with
// the highest first: two wide bands of the lowest style under nine cells,
// each a square of the middle style overlapped by one of the highest.
// Drawn at 256 x 256 the probes show the order, and the whole picture
// equals the stored one: at most 0.2 % of the pixels (131) may differ by
// more than 2 in a channel, which allows an edge pixel to round the other
// way but not a shape to move, change colour or go missing.
TEST(OMXDisplayRenderer, TwentyShapesAt256PixelsEqualTheStoredPicture) {
  polygonfiletest::Shapes shapes;
  std::vector<std::vector<GDBVertex>> low = {Square(2, 2, 98, 48), Square(2, 52, 98, 98)};
  for (int pass = 0; pass < 2; ++pass)
    for (int cell = 0; cell < 9; ++cell) {
      const double ox = 5 + 30 * (cell % 3), oy = 5 + 30 * (cell / 3);
      shapes.push_back(pass == 0 ? std::make_pair(Square(ox + 12, oy + 12, ox + 27, oy + 27), "high")
                                 : std::make_pair(Square(ox + 3, oy + 3, ox + 18, oy + 18), "mid"));
    }
  for (auto& band : low) shapes.push_back({band, "low"});
  ASSERT_EQ(shapes.size(), 20u);
  VectorScene scene(shapes, {{"low", 1, kRed}, {"high", 5, kBlue}, {"mid", 3, kGreen}}, nullptr, 0, 256);
  const std::vector<uint32_t> picture = scene.Picture();
  ASSERT_EQ(picture.size(), 256u * 256u);
  // In every cell: the middle style's square alone, the overlap in the
  // highest, and the band between the cells in the lowest.
  for (int cell = 0; cell < 9; ++cell) {
    const double ox = 5 + 30 * (cell % 3), oy = 5 + 30 * (cell / 3);
    SCOPED_TRACE(cell);
    if (oy + 6 < 48 || oy + 6 > 52) EXPECT_EQ(scene.At(picture, ox + 6, oy + 6), kGreen);
    EXPECT_EQ(scene.At(picture, ox + 15, oy + 15), kBlue);
    EXPECT_EQ(scene.At(picture, ox + 24, oy + 24), kBlue);
    if (oy + 24 < 48 || oy + 24 > 52) EXPECT_EQ(scene.At(picture, ox + 6, oy + 24), kRed);
  }
  EXPECT_EQ(scene.At(picture, 3, 50), 0xFFFFFFu) << "between the bands";

  if (const char* update = std::getenv("ZYQ_GOLDEN_UPDATE"); update && std::string(update) == "1")
    ASSERT_TRUE(WritePng(SheetPicture(), picture, 256, 256));
  const Decoded stored = ReadPng(SheetPicture());
  ASSERT_EQ(stored.w, 256) << SheetPicture();
  ASSERT_EQ(stored.h, 256);
  int differ = 0;
  for (size_t i = 0; i < picture.size(); ++i)
    for (int shift : {16, 8, 0})
      if (std::abs(int((picture[i] >> shift) & 0xFF) - int((stored.px[i] >> shift) & 0xFF)) > 2) {
        ++differ;
        break;
      }
  EXPECT_LE(differ, 131);
}

TEST(OMXDisplayRenderer, AClippedAreaDrawsOnlyInsideItsOutline) {
  VectorScene scene(
      {{Square(10, 10, 90, 90), "low"}, {Square(25, 25, 65, 65), "mid"}, {Square(40, 40, 50, 50), "high"}},
      {{"low", 1, kRed}, {"mid", 3, kGreen}, {"high", 5, kBlue}});
  const int outline[] = {1};
  scene.layer->SetSelection(outline, 1);
  ASSERT_NE(scene.area->AddClipBitmapForLayer(scene.layer, 1), nullptr);
  ASSERT_NE(scene.area->GetClipPolygon(), nullptr);
  scene.area->SetClippingEnabled(1);
  scene.area->UpdateClipping();
  scene.ExpectPicture({{28, 28, kGreen},
                       {62, 50, kGreen},
                       {45, 45, kBlue},
                       {15, 15, 0xFFFFFF},
                       {80, 50, 0xFFFFFF},
                       {50, 85, 0xFFFFFF}});
}

// A raster-masked area draws where its area-of-interest bits are set,
// read at the device's size with the top rows on top.
TEST(OMXDisplayRenderer, ARasterMaskedAreaDrawsWhereItsMaskIsSet) {
  VectorScene scene({{Square(0, 0, 100, 100), "low"}}, {{"low", 1, kRed}});
  scene.area->SetClipMode(2);
  TYRNGeoref georef(nullptr, "Mask");
  georef.SetXYSize(64, 64);
  auto* mask = new TYRNTileLayer(nullptr, "Mask", &georef, 10, 3, 0, 64, 64);
  {
    TYRNTileLayerIter bits(mask, 0, 0, 64, 64);
    for (int i = 0; i < 64 * 64; ++i) bits.SetValue(i % 64 < 32 && i / 64 < 32 ? 1 : 0);
  }
  TYRNRenderer* renderer = scene.view->GetHeadRenderer();
  ASSERT_NE(renderer, nullptr);
  renderer->GetPortInfoRef(TYRNOMXRenderer::kAOIPort)->SetLayer(mask, 0);
  const std::vector<uint32_t> picture = scene.Picture();
  ASSERT_EQ(picture.size(), 64u * 64u);
  const std::string dump = Dump(picture);
  struct Probe {
    int col, row;
    uint32_t rgb;
  } const probes[] = {{20, 20, kRed}, {45, 20, 0xFFFFFF}, {20, 45, 0xFFFFFF}, {45, 45, 0xFFFFFF}};
  for (const Probe& p : probes)
    EXPECT_EQ(VectorScene::Pixel(picture, p.col, p.row), p.rgb) << p.col << "," << p.row << "\n" << dump;
  renderer->GetPortInfoRef(TYRNOMXRenderer::kAOIPort)->SetLayer(nullptr, 0);
  mask->DestroyNow();
}

// The tiles still to draw are drawn as one buffer, which goes back into
// the tiles only when the drawing was not cancelled.
TEST(OMXDisplayRenderer, ACancelledRegionLeavesItsTilesAsTheyWere) {
  struct Painter : TYRNOMXDisplayRenderer {
    int cancel = 0;
    Painter(TYRNObject* parent) : TYRNOMXDisplayRenderer(parent, "Painter") {}
    void DrawIntoBuffers(uint8_t* red, uint8_t* green, uint8_t* blue, const TYRNDRect*,
                         const TYRNDRect* buffer) override {
      const size_t n = static_cast<size_t>(buffer->width) * static_cast<size_t>(buffer->height);
      std::memset(red, 0x11, n);
      std::memset(green, 0x22, n);
      std::memset(blue, 0x33, n);
      if (cancel) TYRNTaskCancel();
    }
  };
  VectorScene scene({{Square(10, 10, 90, 90), "low"}}, {{"low", 1, kRed}});
  TYRNTileLayer* layers[3] = {scene.view->GetRedLayer(), scene.view->GetGreenLayer(), scene.view->GetBlueLayer()};
  const int columns = (63 / layers[0]->GetTileXSize()), rows = (63 / layers[0]->GetTileYSize());
  const XOMTRect<int> range(0, 0, columns, rows);
  const XOMRect pixels(0, 0, 64, 64);
  for (int cancel : {1, 0}) {
    Painter painter(scene.view);
    painter.cancel = cancel;
    TYRNTask task(nullptr, "Drawing");
    task.InstallAsCurrent();
    painter.RenderRegion(layers[0], layers[1], layers[2], &range, &pixels, nullptr, nullptr);
    task.Uninstall();
    std::vector<int> firsts, lasts;
    for (int k = 0; k < 3; ++k) {
      TYRNTile* first = layers[k]->GetTileRef2(0, 0);
      TYRNTile* last = layers[k]->GetTileRef2(columns, rows);
      firsts.push_back(first->GetDataRef()[0]);
      lasts.push_back(last->GetDataRef()[static_cast<size_t>(last->GetMemSize()) - 1]);
    }
    const std::vector<int> painted{0x11, 0x22, 0x33};
    EXPECT_EQ(firsts == painted, !cancel) << cancel;
    EXPECT_EQ(lasts == painted, !cancel) << cancel;
    // The drawing's locks are given back as a whole view drawing would.
    XOMBag* touched = painter.GetTilesToValidateBag();
    XOMIter it;
    for (XOMObject* o = it.Start(touched); o; o = it.Next()) static_cast<TYRNTile*>(o)->DecLockCount();
    touched->Empty();
  }
}

// ---------------------------------------------------------------- shapes

// What the shape and clip logic asks of a device, counted.
struct Recorded {
  int cancelAfterLine = 0;
  int lines = 0, polygons = 0, areas = 0, areaVertices = 0, initClips = 0, rectClips = 0;
  std::vector<int> clipModes;
  double rect[4] = {0, 0, 0, 0};
} gRecorded;

void RecorderFill(OMXDeviceFuncs_t* t) {
  t->Line = [](VDS_t*, const GDBVertex*, int) {
    if (gRecorded.cancelAfterLine) TYRNTaskCancel();
    return ++gRecorded.lines;
  };
  t->FilledPolygon = [](VDS_t*, const GDBVertex*, int) { return ++gRecorded.polygons; };
  t->FilledArea = [](VDS_t*, const GDBVertex*, const int32_t*, int count) {
    gRecorded.areaVertices += count;
    return ++gRecorded.areas;
  };
  t->InitClip = [](VDS_t*) { return ++gRecorded.initClips; };
  t->RectClip = [](VDS_t*, double x0, double y0, double x1, double y1) {
    gRecorded.rect[0] = x0, gRecorded.rect[1] = y0, gRecorded.rect[2] = x1, gRecorded.rect[3] = y1;
    return ++gRecorded.rectClips;
  };
  t->Clip = [](VDS_t*, const GDBVertex*, int, int mode) {
    gRecorded.clipModes.push_back(mode);
    return 1;
  };
}

// A renderer drawing on the recording device, its vertices left in ground
// units.
struct Recorder : TYRNOMXRenderer {
  OMXOwnedDevice owned;
  Recorder() : TYRNOMXRenderer(nullptr, "Recorder") {
    static bool registered = (OMXRegister("OMXRecorder", OMX_CAPS_MEMORY, RecorderFill), true);
    (void)registered;
    OMXOpenDevice(owned.vds, "OMXRecorder");
    OMXSetSpeed(owned.vds, 15);
    owned.vds->clipX1 = owned.vds->clipY1 = 10;
    GetPortInfoRef(kVDSPort)->SetVDS(owned.vds);
    InitOMXRenderer();
    gRecorded = Recorded{};
  }
  void RenderImage(TYRNTile*, TYRNTile*, TYRNTile*, const XOMRect*) override {}
};

// A memory layer of one polygon with a hole, in an area without clip
// rings.
struct RingLayer {
  StyleFileProject project;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  GDBLayer_t* gdb = nullptr;
  vectorlayertest::TreeLayer* layer = nullptr;
  ARTStyleList_t* list = ARTAllocStyleList();
  int holed = -1;
  RingLayer() {
    MRYRegister();
    ARTInitSystem();
    TYRNInstallVectorLayerHooks();
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "rings", 10, 10, 0, 1, ""), "L", "D", "");
    GDBSetLayerType(gdb, GDB_LTYPE_WHOLE_POLYGONS);
    GDBAddField(gdb, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    holed = GDBCreateShape(gdb, -1);
    GDBShape* shape = GDBShapeAlloc(gdb);
    const std::vector<GDBVertex> outer = Square(0, 0, 10, 10), hole = Square(3, 3, 6, 6);
    GDBAddRingToShape(gdb, shape, outer.data(), 5);
    GDBAddRingToShape(gdb, shape, hole.data(), 5);
    GDBSetShape(gdb, holed, shape);
    GDBShapeFree(gdb, shape);
    layer = new vectorlayertest::TreeLayer(gdb);
    map = new TYRNMap(gCurrent, "Sheet");
    area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 10, 10, 1, "A", 1);
    layer->ChangeParent(area);
  }
  ~RingLayer() {
    layer->DestroyNow();
    map->DestroyNow();
    ARTDestroyStyleList(list);
  }
};

TEST(OMXRenderer, ATwoRingPolygonIsOneAreaWhenFilledAndTwoOutlinesWhenLined) {
  RingLayer rings;
  const OMXColor2_t red = Rgb(kRed);
  struct Case {
    ARTStyle_t* style;
    int areas, polygons, lines;
  } cases[] = {
      {REPCreatePolygonFill("fill", 1, 0, 1, 0, nullptr, &red, 100), 1, 0, 0},
      {REPCreateLineSolid("line", 2, 0, 1, 0, nullptr, &red, 0, 0, 0, 0), 0, 0, 2},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    TYRNDrawItem item;
    item.style = c.style;
    item.partIndex = 0;
    item.styleList = rings.list;
    item.layer = rings.layer;
    item.shapeId = rings.holed;
    const TYRNPlacement placement{0, 0, 10, 10};
    recorder.DrawShape(&item, &placement, 1);
    EXPECT_EQ(gRecorded.areas, c.areas) << c.lines;
    EXPECT_EQ(gRecorded.polygons, c.polygons) << c.lines;
    EXPECT_EQ(gRecorded.lines, c.lines) << c.lines;
    // Both rings, each closed back to its start and to the area's first
    // vertex, make the one area.
    if (c.areas) EXPECT_EQ(gRecorded.areaVertices, 5 + 5 + 2 * 2);
    ARTDestroyStyle(c.style);
  }
}

TEST(OMXRenderer, RectangleClipsAddNothingForAnEmptyRectangleAndFlipRows) {
  Recorder recorder;
  const TYRNDRect tile{0, 0, 100, 50};
  const TYRNDRect empty{10, 10, 0, 20};
  EXPECT_EQ(recorder.GetClip()->ClipRect(recorder.GetVDS(), &empty, &tile), 0);
  EXPECT_EQ(gRecorded.rectClips, 0);
  const TYRNDRect band{10, 5, 20, 10};
  EXPECT_EQ(recorder.GetClip()->ClipRect(recorder.GetVDS(), &band, &tile), 1);
  ASSERT_EQ(gRecorded.rectClips, 1);
  // Rows 5 to 15 from the top are 35 to 45 from the bottom.
  EXPECT_EQ(std::vector<double>(gRecorded.rect, gRecorded.rect + 4), (std::vector<double>{10, 35, 30, 45}));

  // An area without clip rings, unknown to the renderer's areas, leaves the
  // device with its clip reset and nothing added.
  RingLayer rings;
  gRecorded = Recorded{};
  EXPECT_EQ(recorder.GetClip()->ClipToArea(recorder.GetVDS(), rings.layer, nullptr, &tile, &tile), 1);
  EXPECT_EQ(gRecorded.initClips, 1);
  EXPECT_TRUE(gRecorded.clipModes.empty());
  EXPECT_EQ(gRecorded.rectClips, 0);
}

TEST(OMXRenderer, RectanglesThatOnlyTouchDoNotOverlap) {
  struct Case {
    TYRNDRect a, b;
    int overlap;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, 0},   // edge to edge in x
      {{0, 0, 10, 10}, {0, 10, 5, 5}, 0},   // edge to edge in y
      {{0, 0, 10, 10}, {9, 9, 5, 5}, 1},    // one pixel shared
      {{9, 9, -10, -10}, {0, 0, 1, 1}, 1},  // negative sizes normalised first
      {{0, 0, 10, 10}, {20, 20, 1, 1}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TYRNRectsOverlap(c.a, c.b), c.overlap) << c.b.x << "," << c.b.y;
}

TEST(OMXRenderer, ALayerInAnotherProjectionIsTransformedAndAFailingRingSkipped) {
  RingLayer rings;
  Recorder recorder;
  const OMXColor2_t red = Rgb(kRed);
  ARTStyle_t* line = REPCreateLineSolid("line", 2, 0, 1, 0, nullptr, &red, 0, 0, 0, 0);
  TYRNDrawItem item;
  item.style = line;
  item.partIndex = 0;
  item.styleList = rings.list;
  item.layer = rings.layer;
  item.shapeId = rings.holed;
  const TYRNPlacement placement{0, 0, 10, 10};
  const TYRNDRect tile{0, 0, 10, 10};
  double c1[3], c2[3];
  // In the layer's own system nothing is transformed.
  ProjInfo_t own{};
  GDBGetProjectionInfo(rings.gdb, &own);
  TYRNGeoref same(nullptr, "Same");
  same.SetProjection(&own);
  recorder.GetParams()->PrepareLayer(rings.layer, &same, tile, c1, c2);
  EXPECT_EQ(recorder.GetParams()->NeedsTransform(rings.layer), 0);
  recorder.DrawShape(&item, &placement, 1);
  EXPECT_EQ(gRecorded.lines, 2);
  // A pixel layer has no place on a UTM tile: every ring is skipped.
  ProjInfo_t utm{};
  Geosys2ProjInfo(&utm, "UTM 11 N D000", 500000, 4002000, 10, -10);
  TYRNGeoref other(nullptr, "Other");
  other.SetProjection(&utm);
  recorder.GetParams()->PrepareLayer(rings.layer, &other, tile, c1, c2);
  EXPECT_EQ(recorder.GetParams()->NeedsTransform(rings.layer), 1);
  gRecorded = Recorded{};
  TraceCapture trace(1);
  GetTYRNRegistry()->SetDebugMode("TYRNOMXRenderer", 1);
  recorder.DrawShape(&item, &placement, 1);
  GetTYRNRegistry()->SetDebugMode("TYRNOMXRenderer", 0);
  EXPECT_EQ(gRecorded.lines, 0);
  EXPECT_NE(trace.text().find("Could not transform shape 0\n"), std::string::npos) << trace.text();

  // A drawing cancelled in its first ring stops before the second.
  recorder.GetParams()->PrepareLayer(rings.layer, &same, tile, c1, c2);
  TYRNTask task(nullptr, "Drawing");
  task.InstallAsCurrent();
  gRecorded = Recorded{};
  gRecorded.cancelAfterLine = 1;
  recorder.DrawShape(&item, &placement, 1);
  task.Uninstall();
  EXPECT_EQ(gRecorded.lines, 1);
  ARTDestroyStyle(line);
}

// An area layer whose arcs cannot be found does not link into a topology:
// its shapes draw nothing, and the trace says why.
TEST(OMXRenderer, AnAreaLayerWhoseTopologyCannotLinkDrawsNothing) {
  RingLayer rings;
  GDBLayer_t* areas = GDBCreateLayer(rings.gdb->fp, "Areas", "D", "");
  GDBSetLayerType(areas, GDB_LTYPE_TOPO_AREAS);
  GDBAddField(areas, "ArcIdList", GDB_FIELD_COUNTED_INT, nullptr);
  GDBSetMetaDataEntry(areas->fp, GDB_SEG_VECTOR, areas->nSegment, "ARC_REF", "nosuch");
  const std::vector<GDBVertex> square = Square(0, 0, 5, 5);
  const int id = GDBCreateShape(areas, -1);
  GDBSetVertices(areas, id, 5, square.data());
  ASSERT_EQ(GDBIsTopoLayer(areas), GDB_TOPO_AREAS);
  auto* layer = new vectorlayertest::TreeLayer(areas);
  const OMXColor2_t red = Rgb(kRed);
  ARTStyle_t* fill = REPCreatePolygonFill("fill", 1, 0, 1, 0, nullptr, &red, 100);
  Recorder recorder;
  TYRNDrawItem item;
  item.style = fill;
  item.partIndex = 0;
  item.styleList = rings.list;
  item.layer = layer;
  item.shapeId = id;
  const TYRNPlacement placement{0, 0, 10, 10};
  TraceCapture trace(1);
  GetTYRNRegistry()->SetDebugMode("TYRNOMXRenderer", 1);
  recorder.DrawShape(&item, &placement, 1);
  GetTYRNRegistry()->SetDebugMode("TYRNOMXRenderer", 0);
  EXPECT_EQ(gRecorded.lines + gRecorded.polygons + gRecorded.areas, 0);
  EXPECT_NE(trace.text().find("<GDBLinkTopoLayers() fails.>\n"), std::string::npos) << trace.text();
  layer->DestroyNow();
  ARTDestroyStyle(fill);
}

// A point without a style is a small cross in its layer's colour, red for a
// layer without one; outside the clip it is answered but not drawn.
TEST(OMXRenderer, AStylelessPointIsACrossInTheLayerColour) {
  RingLayer rings;
  struct Probe : TYRNOMXDisplayRenderer {
    explicit Probe(VDS_t* vds) : TYRNOMXDisplayRenderer(nullptr, "Probe") {
      GetPortInfoRef(kVDSPort)->SetVDS(vds);
      device = vds;
    }
  };
  Recorder recorder;
  Probe probe(recorder.GetVDS());
  XOMColor own(0, 0, 0);
  probe.GetLayerColor(rings.layer, &own);
  const TYRNPlacement placement{0, 0, 10, 10};
  struct Case {
    TYRNMapVectorLayer* layer;
    double x, y;
    int lines;
    XOMColor colour;
  } cases[] = {{rings.layer, 4, 4, 1, own}, {nullptr, 4, 4, 1, XOMColor(255, 0, 0)}, {nullptr, 12, 4, 0, XOMColor()}};
  for (const Case& c : cases) {
    gRecorded = Recorded{};
    TYRNDrawItem item;
    item.layer = c.layer;
    EXPECT_EQ(probe.DrawPointMarker(c.x, c.y, c.x, c.y, &placement, &item), 1);
    EXPECT_EQ(gRecorded.lines, c.lines) << c.x;
    if (!c.lines) continue;
    const VDS_t* vds = recorder.GetVDS();
    EXPECT_EQ((XOMColor(vds->color.c.byte[0], vds->color.c.byte[1], vds->color.c.byte[2])), c.colour);
  }
  // An item with a style is drawn by its style.
  TYRNDrawItem styled;
  styled.style = reinterpret_cast<ARTStyle_t*>(&styled);
  EXPECT_EQ(probe.DrawPointMarker(4, 4, 4, 4, &placement, &styled), 0);

  // An active area of no width draws nothing and says why.
  TraceCapture trace(1);
  GetTYRNRegistry()->SetDebugMode("TYRNOMXDisplayRenderer", 1);
  uint8_t plane[4] = {7, 7, 7, 7};
  const TYRNDRect zero{0, 0, 0, 2}, buffer{0, 0, 2, 2};
  gRecorded = Recorded{};
  probe.DrawIntoBuffers(plane, plane, plane, &zero, &buffer);
  GetTYRNRegistry()->SetDebugMode("TYRNOMXDisplayRenderer", 0);
  EXPECT_NE(trace.text().find("\n\n\nTYRNOMXRenderer() - ActiveArea has zero area!\nThis should be short cut in "
                              "TYRNRenderer.\n\n\n"),
            std::string::npos);
  EXPECT_EQ(gRecorded.lines + gRecorded.polygons, 0);
  EXPECT_EQ(plane[0], 7);

  // A region starts with both quick caches empty.
  const XOMColor grey(9, 9, 9);
  TYRNColorQuickStyleCache::GetInstance()->SetColor(reinterpret_cast<const ARTPart_t*>(&grey), &grey);
  probe.RenderRegion(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(TYRNColorQuickStyleCache::GetInstance()->GetKey(), nullptr);
}

// A print view draws its vectors onto the device the print code gives the
// renderer; a print renderer of a screen view draws nothing.
TEST(OMXPrintRenderer, DrawsTheTileOnlyForAPrintView) {
  for (int printing : {1, 0}) {
    VectorScene scene({{Square(10, 10, 90, 90), "low"}}, {{"low", 1, kRed}}, nullptr, printing);
    TYRNRenderer* renderer = scene.view->GetHeadRenderer();
    ASSERT_NE(renderer, nullptr);
    if (!printing) renderer = new TYRNOMXPrintRenderer(scene.view, "Printer");
    EXPECT_STREQ(renderer->GetClassName(), "TYRNOMXPrintRenderer");
    auto* group = new LayerItemArray(0);
    group->InsertLayer(0, 0, scene.layer);
    group->SetRenderFlag(1, 0);
    if (!printing) ConnectGroupLayers(group, scene.view, renderer);
    EXPECT_EQ(static_cast<TYRNOMXRenderer*>(renderer)->GetVectorObjectCount(), 1);
    Recorder recorder;
    renderer->GetPortInfoRef(TYRNOMXRenderer::kVDSPort)->SetVDS(recorder.GetVDS());
    TYRNTile* tile = scene.view->GetRedLayer()->GetTileRef(0, 0, 1);
    ASSERT_NE(tile, nullptr);
    const XOMRect part(0, 0, tile->GetXSize(), tile->GetYSize());
    renderer->RenderImage(tile, tile, tile, &part);
    tile->DecLockCount();
    EXPECT_EQ(gRecorded.polygons > 0, printing == 1) << printing;
    if (!printing) renderer->DestroyNow();
    group->DestroyNow();
  }
}

}  // namespace

}  // namespace omxrenderer_test

#include "cv/display/vectorhighlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/color.h"
#include "base/xom/omxcolor.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "defaulttablefixture.h"
#include "eventlog.h"
#include "gearkit/gdidevice.h"
#include "testsupport.h"

namespace vectorhighlight_test {

namespace {

// The active view's selection box, as the editing tools keep it.
double gBox[4] = {0, 0, 0, 0};
int gHasBox = 0;
const TYRNHighLightRendererHooks kBox = {[](double* box) {
  for (int k = 0; k < 4; ++k) box[k] = gBox[k];
  return gHasBox;
}};

struct RefreshLog : ModelEventLog {
  std::vector<XOMRect> rects;
  void Seen(XOMEvent* event) override { rects.push_back(static_cast<XOMRectEvent*>(event)->rect); }
};

// A polygon layer on a native file of 100 x 100 pixels: three squares of
// 20 pixels along the top, the third with a hole of 10 pixels in its
// middle, and a line across the bottom; the map shows it on a view of
// 200 x 200 pixels.
struct Sheet {
  defaulttabletest::DefaultTableApp app;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNMapVectorLayer* polygons = nullptr;
  TYRNTKVViewLayer* view = nullptr;

  explicit Sheet(int layerType = 2) {
    IMPSetZYQHome(app.dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    GDIRegisterDevices();
    TKVAppInstallMapModel();
    TYRNSetHighLightRendererHooks(&kBox);
    map = new TYRNMap(styletabletest::gCurrent, "Sheet");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    const std::string path = app.dir.file("fields.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 100, 100, 1, 1, "BAND");
    GDBLayer_t* created = GDBCreateLayer(fp, "Fields", "D", "");
    const int segment = GDBLayer2Segment(created);
    GDBSetLayerType(created, layerType);
    GDBAddField(created, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    if (layerType == 5) GDBAddField(created, "REPCode", GDB_FIELD_STRING, nullptr);
    for (double x0 : {10.0, 40.0, 70.0}) {
      if (layerType == 5) {
        // A point in the middle of where the square would be.
        const GDBVertex point{x0 + 10, 20, 0};
        const int id = GDBCreateShape(created, -1);
        GDBSetVertices(created, id, 1, &point);
        LUTSetRepCode(created, id, "pt");
        continue;
      }
      if (layerType == 1) {
        // A line along the middle of where the square would be.
        const GDBVertex line[] = {{x0, 20, 0}, {x0 + 20, 20, 0}};
        GDBSetVertices(created, GDBCreateShape(created, -1), 2, line);
        continue;
      }
      GDBShape* shape = GDBShapeAlloc(created);
      const GDBVertex square[] = {{x0, 10, 0}, {x0 + 20, 10, 0}, {x0 + 20, 30, 0}, {x0, 30, 0}, {x0, 10, 0}};
      GDBAddRingToShape(created, shape, square, 5);
      if (x0 == 70.0) {
        const GDBVertex hole[] = {{75, 15, 0}, {85, 15, 0}, {85, 25, 0}, {75, 25, 0}, {75, 15, 0}};
        GDBAddRingToShape(created, shape, hole, 5);
      }
      GDBSetShape(created, GDBCreateShape(created, -1), shape);
      GDBShapeFree(created, shape);
    }
    // Two more points keep the three inside the layer's extents, so that
    // their symbols are not cut at the area's edge.
    for (const GDBVertex& corner : {GDBVertex{0, 0, 0}, GDBVertex{100, 40, 0}}) {
      if (layerType != 5) break;
      const int id = GDBCreateShape(created, -1);
      GDBSetVertices(created, id, 1, &corner);
      LUTSetRepCode(created, id, "pt");
    }
    GDBClose(fp);
    polygons = new TYRNMapVectorLayer(app.Files()->OpenFile(path.c_str(), "r+"), segment, nullptr, 0);
    map->AddLayer(polygons, area, 0, 0, 1);
  }
  ~Sheet() {
    if (view) view->DestroyNow();
    map->DestroyNow();
    Pump();
  }
  void MakeView() {
    view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, 200, 200, 0));
    view->CreateRenderingChain();
  }
  TYRNHighLightRenderer* Highlight() const {
    for (TYRNRenderer* r = view->GetHeadRenderer(); r; r = r->GetRenderLink())
      if (auto* h = dynamic_cast<TYRNHighLightRenderer*>(r)) return h;
    return nullptr;
  }
  // The view pixel of a ground point of the layer.
  void ViewPixel(double gx, double gy, int* col, int* row) const {
    double px = 0, py = 0, rx = 0, ry = 0;
    area->GeorefToPaper(gx, gy, &px, &py);
    view->MapToRaster(px, py, &rx, &ry);
    *col = static_cast<int>(rx), *row = static_cast<int>(ry);
  }
  uint32_t At(const std::vector<uint32_t>& pixels, double gx, double gy) const {
    int c = 0, r = 0;
    ViewPixel(gx, gy, &c, &r);
    return pixels[static_cast<size_t>(r) * 200 + c];
  }
  std::vector<uint32_t> Pixels() {
    view->InvalidateOutputCache(nullptr);
    if (TYRNHighLightRenderer* h = Highlight()) h->InvalidateCache(nullptr, 0);
    XOMRect all(0, 0, 200, 200);
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
    std::vector<uint32_t> out;
    for (int i = 0; planes[0] && i < 200 * 200; ++i)
      out.push_back(uint32_t{planes[0][i]} << 16 | uint32_t{planes[1][i]} << 8 | planes[2][i]);
    for (unsigned char* p : planes) std::free(p);
    return out;
  }
  // The selection box of the selected squares on the paper.
  void Select(std::vector<int> ids) {
    polygons->GetSelection()->SetShapes(ids.data(), static_cast<int>(ids.size()));
    gHasBox = ids.empty() ? 0 : 1;
    if (ids.empty()) return;
    double x0 = 1e300, x1 = -1e300;
    for (int id : ids) x0 = std::min(x0, 10.0 + 30 * id), x1 = std::max(x1, 30.0 + 30 * id);
    area->GeorefToPaper(x0, 30, &gBox[0], &gBox[1]);
    area->GeorefToPaper(x1, 10, &gBox[2], &gBox[3]);
    if (gBox[1] > gBox[3]) std::swap(gBox[1], gBox[3]);
  }
};

TEST(TYRNHighLightRenderer, SelectedShapesShowTheSelectionColours) {
  IN_FRESH_PROCESS([] {
    Sheet sheet;
    XOMColor blue(0, 0, 255);
    TKVAppPreferences::SetPolygonSelectionFillColor(&blue);
    TKVAppPreferences::SetPolygonSelectionOpacity(100);
    sheet.MakeView();
    ASSERT_NE(sheet.Highlight(), nullptr);
    EXPECT_EQ(sheet.Highlight()->GetEnhancer()->GetFill().set, 1);

    // Nothing selected: the view as the layers leave it.
    std::vector<uint32_t> before = sheet.Pixels();
    ASSERT_EQ(before.size(), 200u * 200u);
    const uint32_t ground = sheet.At(before, 20, 20);

    // The first and the third square selected: filled in the fill colour,
    // outlined in the outline colour (green); the middle one untouched, and
    // the hole of the third shows what lies beneath.
    sheet.Select({0, 2});
    std::vector<uint32_t> pixels = sheet.Pixels();
    EXPECT_EQ(sheet.At(pixels, 20, 20), 0x0000FFu);
    EXPECT_EQ(sheet.At(pixels, 72, 20), 0x0000FFu);
    EXPECT_EQ(sheet.At(pixels, 50, 20), sheet.At(before, 50, 20));
    EXPECT_EQ(sheet.At(pixels, 80, 20), sheet.At(before, 80, 20)) << "the hole is not filled";
    int c = 0, r = 0;
    sheet.ViewPixel(10, 20, &c, &r);
    bool outlined = false;
    for (int dx = -1; dx <= 1; ++dx) outlined |= pixels[static_cast<size_t>(r) * 200 + c + dx] == 0x00FF00u;
    EXPECT_TRUE(outlined) << "the left edge of the first square is green";
    EXPECT_NE(ground, 0x0000FFu);

    // Half opaque: the fill lets half of the ground through.
    TKVAppPreferences::SetPolygonSelectionOpacity(50);
    sheet.map->SendEvent(new JSelectionPreferenceChangeEvent(sheet.map));
    Pump();
    pixels = sheet.Pixels();
    const uint32_t half = sheet.At(pixels, 20, 20);
    EXPECT_NE(half, 0x0000FFu);
    EXPECT_NE(half, ground);
  });
}

TEST(TYRNHighLightRenderer, OnlyMovedSelectionBoxesAndPreferencesRedraw) {
  IN_FRESH_PROCESS([] {
    Sheet sheet;
    sheet.MakeView();
    ASSERT_NE(sheet.Highlight(), nullptr);
    GDBLayer_t* gdb = sheet.polygons->GetGDBLayer();
    ASSERT_NE(gdb, nullptr);
    ASSERT_NE(gdb->poOwner, nullptr);
    sheet.Select({0});
    RefreshLog log;
    log.Watch(sheet.view, JPartialViewRefreshEvent::Code);
    gdb->poOwner->SendEvent(new JSelectionChangeEvent(gdb->poOwner));
    Pump();
    EXPECT_EQ(log.rects.size(), 1u);

    // A shape change that leaves the box where it was: nothing.
    log.rects.clear();
    if (!sheet.view->GetHeadRenderer()) sheet.view->CreateRenderingChain();
    ASSERT_NE(sheet.Highlight(), nullptr);
    EXPECT_EQ(sheet.Highlight()->SelectionBoxChanged(), 0);
    gdb->poOwner->SendEvent(new JVectorChangeEvent(gdb, 0, nullptr, nullptr));
    Pump();
    EXPECT_TRUE(log.rects.empty());

    // A burst of preference changes: one redraw.
    if (!sheet.view->GetHeadRenderer()) sheet.view->CreateRenderingChain();
    for (int i = 0; i < 3; ++i) sheet.map->SendEvent(new JSelectionPreferenceChangeEvent(sheet.map));
    Pump();
    EXPECT_EQ(log.rects.size(), 1u);
    sheet.view->RemoveCallback(-1, nullptr, EvAny, nullptr, &log);

    // The padded tile covers the whole view, however far the padding
    // reaches past it.
    if (!sheet.view->GetHeadRenderer()) sheet.view->CreateRenderingChain();
    const XOMRect tile = sheet.Highlight()->SelectionTileRect(gBox);
    EXPECT_EQ(tile.x, 0);
    EXPECT_EQ(tile.y, 0);
    EXPECT_EQ(tile.width, 200);
    EXPECT_EQ(tile.height, 200);
  });
}

TEST(TYRNHighLightRenderer, FramesAloneWithoutSelectionAndWideLines) {
  IN_FRESH_PROCESS([] {
    Sheet sheet;
    sheet.area->ShowBorder(1);
    sheet.MakeView();
    std::vector<uint32_t> pixels = sheet.Pixels();
    ASSERT_FALSE(pixels.empty());
    // The frame runs around the area's rectangle in red.
    double px = 0, py = 0, rx = 0, ry = 0;
    const ANCRect paper = sheet.area->GetPaperRect();
    px = paper.x0, py = (paper.y0 + paper.y1) / 2;
    sheet.view->MapToRaster(px, py, &rx, &ry);
    int red = 0;
    for (uint32_t p : pixels) red += p == 0xFF0000u;
    EXPECT_GT(red, 100);
    bool onEdge = false;
    for (int dx = -1; dx <= 1; ++dx) {
      const int col = static_cast<int>(rx) + dx;
      if (col >= 0 && col < 200) onEdge |= pixels[static_cast<size_t>(ry) * 200 + col] == 0xFF0000u;
    }
    EXPECT_TRUE(onEdge);
    EXPECT_EQ(sheet.At(pixels, 20, 20) == 0x00FF00u, false);
  });
}

TEST(TYRNHighLightRenderer, SelectedLinesTakeTheSelectionWidth) {
  IN_FRESH_PROCESS([] {
    Sheet sheet(1);
    sheet.MakeView();
    sheet.Select({1});
    for (double width : {1.0, 3.0}) {
      TKVAppPreferences::SetLineSelectionWidth(width);
      sheet.map->SendEvent(new JSelectionPreferenceChangeEvent(sheet.map));
      Pump();
      if (!sheet.view->GetHeadRenderer()) sheet.view->CreateRenderingChain();
      ASSERT_NE(sheet.Highlight(), nullptr);
      EXPECT_EQ(sheet.Highlight()->GetEnhancer()->GetLineWidth(), width);
      const std::vector<uint32_t> pixels = sheet.Pixels();
      ASSERT_FALSE(pixels.empty());
      int c = 0, r = 0;
      sheet.ViewPixel(50, 20, &c, &r);
      int green = 0;
      for (int row = std::max(0, r - 6); row <= std::min(199, r + 6); ++row)
        green += pixels[static_cast<size_t>(row) * 200 + c] == 0x00FF00u;
      EXPECT_EQ(green, static_cast<int>(width)) << width;
      // The unselected lines keep the layer's own colours.
      EXPECT_NE(sheet.At(pixels, 20, 20), 0x00FF00u);
    }
  });
}

// The part that drew a point reaches the enhancer: a point drawn by a
// symbol shows the symbol's outline (a square ring 3 ground units about
// the point) in the point selection colour; the other points do not.
TEST(TYRNHighLightRenderer, ASelectedSymbolPointShowsTheSymbolsOutline) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    MRYRegister();
    auto* table = new RSTIndirect(1, "Points", 0);
    table->CreateGroup("Group", 0, 0);
    ARTStyleList_t* list = table->GetREPStyleList();
    ASSERT_EQ(ARTCreateSymbolDataSet(list, "highlightsyms", GDB_FORMAT_MEMORY), 1);
    GDBLayer_t* symbols = list->symbols[0].layer;
    const GDBVertex ring[5] = {{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, 3, 0}, {-3, -3, 0}};
    const int32_t square = GDBCreateShape(symbols, -1);
    GDBSetVertices(symbols, square, 5, ring);
    ASSERT_NE(ARTSetSymbolUsingIndex(list, 1, "square", &square, 1, 0), 0);
    const ARTSymbolStruct_t symbol{1, nullptr};
    OMXColor2_t black{};
    black.space = OMX_RGB;
    table->AddStyle(REPCreatePointSymbol("pt", 1, 0, 1, 0, nullptr, &black, 1, &symbol, 0), "pt", 0);
    {
      Sheet sheet(5);
      sheet.polygons->SetRST(table);
      XOMColor magenta(255, 0, 255);
      TKVAppPreferences::SetPointSelectionColor(&magenta);
      TKVAppPreferences::SetPointSelectionHighlightVertices(1);
      TKVAppPreferences::SetPointSelectionHighlightPoint(0);
      sheet.MakeView();
      ASSERT_NE(sheet.Highlight(), nullptr);
      // Magenta pixels within the window about a ground point, and whether
      // each of the four sides of the ring shows.
      auto around = [&](const std::vector<uint32_t>& pixels, double gx, int* sides) {
        int c = 0, r = 0, found = 0;
        sheet.ViewPixel(gx, 20, &c, &r);
        *sides = 0;
        for (int dy = -12; dy <= 12; ++dy)
          for (int dx = -12; dx <= 12; ++dx) {
            const int x = c + dx, y = r + dy;
            if (x < 0 || y < 0 || x >= 200 || y >= 200 || pixels[static_cast<size_t>(y) * 200 + x] != 0xFF00FFu)
              continue;
            ++found;
            if (std::abs(dy) <= 2) *sides |= dx < 0 ? 1 : 2;
            if (std::abs(dx) <= 2) *sides |= dy < 0 ? 4 : 8;
          }
        return found;
      };
      int sides = 0;
      EXPECT_EQ(around(sheet.Pixels(), 20, &sides), 0) << "nothing selected";
      sheet.Select({0});
      const std::vector<uint32_t> pixels = sheet.Pixels();
      ASSERT_FALSE(pixels.empty());
      EXPECT_GT(around(pixels, 20, &sides), 8);
      EXPECT_EQ(sides, 15) << "all four sides of the ring";
      int c = 0, r = 0;
      sheet.ViewPixel(20, 20, &c, &r);
      EXPECT_NE(pixels[static_cast<size_t>(r) * 200 + c], 0xFF00FFu) << "the point itself is not marked";
      EXPECT_EQ(around(pixels, 50, &sides), 0) << "the unselected point";
    }
    ARTCloseSymbolDataSetUsingIndex(list, 0);
    table->DestroyNow();
  });
}

// A polygon in longitude and latitude shown on a Mercator area: its ring
// that reaches the pole cannot be brought onto the map and is left out,
// while its other ring is still filled.
TEST(TYRNHighLightRenderer, OnlyTheRingThatCannotBeTransformedIsLeftOut) {
  IN_FRESH_PROCESS([] {
    Sheet sheet;
    // The projection engine reads its earth models from the etc folder.
    for (const char* table : {"ellips.txt", "datum.txt"})
      std::filesystem::copy_file(std::string(ZYQ_SOURCE_SHARE) + "/etc/" + table, defaulttabletest::gEtc + "/" + table,
                                 std::filesystem::copy_options::overwrite_existing);
    // The sheet's own layer makes way for one on the globe.
    sheet.polygons->DestroyNow();
    Pump();
    const std::string path = sheet.app.dir.file("globe.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 360, 180, 1, 1, "BAND");
    char geosys[32] = "LONG/LAT    D000";
    double ulx = -180, width = 1, uly = 90, height = -1;
    GDBGeorefIO(fp, 1, geosys, &ulx, &width, &uly, &height);
    GDBLayer_t* created = GDBCreateLayer(fp, "Globe", "D", "");
    const int segment = GDBLayer2Segment(created);
    ProjInfo_t longLat{}, mercator{};
    Geosys2ProjInfo(&longLat, "LONG/LAT    D000", 0, 0, 1, 1);
    Geosys2ProjInfo(&mercator, "MER         D000", 0, 0, 1, 1);
    ASSERT_TRUE(created->psInfo && created->psInfo->SetProjectionInfo);
    created->psInfo->SetProjectionInfo(created, &longLat);
    GDBSetLayerType(created, 2);
    GDBAddField(created, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    GDBShape* shape = GDBShapeAlloc(created);
    const GDBVertex south[] = {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}, {10, 10, 0}};
    const GDBVertex pole[] = {{40, 70, 0}, {60, 70, 0}, {60, 90, 0}, {40, 90, 0}, {40, 70, 0}};
    GDBAddRingToShape(created, shape, south, 5);
    GDBAddRingToShape(created, shape, pole, 5);
    GDBSetShape(created, GDBCreateShape(created, -1), shape);
    GDBShapeFree(created, shape);
    GDBClose(fp);
    auto* globe = new TYRNMapVectorLayer(sheet.app.Files()->OpenFile(path.c_str(), "r"), segment, nullptr, 0);
    sheet.map->AddLayer(globe, sheet.area, 0, 0, 1);
    double x = 0, y = 0;
    ASSERT_EQ(GCTPTransform(&longLat, 60, 90, &mercator, &x, &y), 0) << "the pole has no place on the map";
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(GCTPTransform(&longLat, 5, 5, &mercator, &x0, &y0), 1);
    ASSERT_EQ(GCTPTransform(&longLat, 70, 80, &mercator, &x1, &y1), 1);
    sheet.area->SetProjection(&mercator);
    sheet.area->SetGroundExtents(x0, y0, x1, y1);
    Pump();
    XOMColor blue(0, 0, 255);
    TKVAppPreferences::SetPolygonSelectionFillColor(&blue);
    TKVAppPreferences::SetPolygonSelectionOpacity(100);
    sheet.MakeView();
    const int ids[1] = {0};
    globe->GetSelection()->SetShapes(ids, 1);
    double px = 0, py = 0;
    sheet.area->GeorefToPaper(x0, y0, &gBox[0], &gBox[1]);
    sheet.area->GeorefToPaper(x1, y1, &gBox[2], &gBox[3]);
    if (gBox[1] > gBox[3]) std::swap(gBox[1], gBox[3]);
    gHasBox = 1;
    GetTYRNRegistry()->SetDebugMode("TYRNHighLightRenderer", 1);
    TraceCapture trace(1);
    const std::vector<uint32_t> pixels = sheet.Pixels();
    ASSERT_FALSE(pixels.empty());
    EXPECT_NE(trace.text().find("Could not transform shape 0\n"), std::string::npos);
    // The middle of the southern ring is filled, that of the polar ring
    // (a place the map has) is not.
    auto at = [&](double lon, double lat) {
      double gx = 0, gy = 0, rx = 0, ry = 0;
      EXPECT_EQ(GCTPTransform(&longLat, lon, lat, &mercator, &gx, &gy), 1);
      sheet.area->GeorefToPaper(gx, gy, &px, &py);
      sheet.view->MapToRaster(px, py, &rx, &ry);
      EXPECT_TRUE(rx >= 0 && ry >= 0 && rx < 200 && ry < 200) << rx << "," << ry;
      return rx >= 0 && ry >= 0 && rx < 200 && ry < 200
                 ? pixels[static_cast<size_t>(ry) * 200 + static_cast<size_t>(rx)]
                 : 0u;
    };
    EXPECT_EQ(at(20, 20), 0x0000FFu);
    EXPECT_NE(at(50, 80), 0x0000FFu);
  });
}

TEST(TYRNHighLightRenderer, ARingThatCannotBeTransformedIsLeftOut) {
  IN_FRESH_PROCESS([] {
    Sheet sheet;
    XOMColor blue(0, 0, 255);
    TKVAppPreferences::SetPolygonSelectionFillColor(&blue);
    sheet.MakeView();
    sheet.Select({0});
    // The layer's pixel coordinates have no way into the area's UTM.
    ProjInfo_t utm;
    Geosys2ProjInfo(&utm, "UTM 11 D000", 0, 0, 1, 1);
    sheet.area->SetProjection(&utm);
    Pump();
    if (!sheet.view->GetHeadRenderer()) sheet.view->CreateRenderingChain();
    GetTYRNRegistry()->SetDebugMode("TYRNHighLightRenderer", 1);
    TraceCapture trace(1);
    const std::vector<uint32_t> pixels = sheet.Pixels();
    EXPECT_NE(trace.text().find("Could not transform shape 0\n"), std::string::npos);
    int blues = 0;
    for (uint32_t p : pixels) blues += p == 0x0000FFu;
    EXPECT_EQ(blues, 0);
  });
}

}  // namespace

}  // namespace vectorhighlight_test

// The display road from a file to a view's pixels: a native 3-channel file
// opened with GDBOpen, three warpers reading its channels into the inputs
// of an RGB renderer, the view layers of a map, and a raster view asking
// for its viewport.
//
// Each test runs in a child process: the native driver initialises the
// runtime and stays registered, which the other tests of this program must
// not inherit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../objects/filechild_testutil.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/tyrnwarper.h"
#include "testsupport.h"
#include "view_testutil.h"
#include "warp_testutil.h"

namespace displayroad_test {

namespace {

using namespace viewtest;

constexpr int kW = 300, kH = 200;

uint8_t Sample(int c, int x, int y) { return static_cast<uint8_t>((x * (c + 1) + 7 * y + 40 * c) % 256); }

void InChild(std::function<void()> body) { filechild::InChild("display road", body); }

// The map's view layers read the file's three channels through a warper
// each, whose output covers the view layer's raster at its resolution.
struct Road {
  TestMap* map = nullptr;
  TYRNRasterLayer* channels[3] = {};
  std::vector<TYRNRasterWarper*> warpers;
  std::vector<TYRNTileLayer*> outputs;

  void Build(TestViewLayer* layer) {
    const double sx = layer->GetXSize(), sy = layer->GetYSize();
    warptest::Placement p = warptest::kOutput;
    p.a *= kW / sx;
    p.e *= kH / sy;
    TYRNGeoref* g = warptest::NewGeoref(sx, sy, p);
    auto* rgb = new TYRNRGBRenderer(layer, "RGB");
    TYRNTileLayer* outs[3];
    for (int c = 0; c < 3; ++c) {
      auto* warper = new TYRNRasterWarper(layer, "Warper");
      warper->SetSourceData(channels[c]);
      outs[c] = new TYRNTileLayer(warper, "WarperOutputTileLayer", g, 1, 3, 0, 127, 127);
      warper->SetOutputData(outs[c]);
      warpers.push_back(warper);
      outputs.push_back(outs[c]);
    }
    g->DestroyNow();
    rgb->SetRedData(outs[0]);
    rgb->SetGreenData(outs[1]);
    rgb->SetBlueData(outs[2]);
    layer->SetRenderingChain(rgb);
  }
};

class DisplayRoad : public ::testing::Test {
 protected:
  std::string Create() {
    const std::string path = dir.file("road.zyq");
    FILE* fp = IDBCreate(path.c_str(), kW, kH, 3, 0, 0, 0, "BAND");
    EXPECT_NE(fp, nullptr) << imp_errstring;
    // The file's own placement: every reduced level the warper reads is
    // placed from it.
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 N D000", 500000, 4000000, 10, -10);
    GDBProjectionIO(fp, 1, &p);
    std::vector<uint8_t> plane(static_cast<size_t>(kW) * kH);
    for (int c = 0; c < 3; ++c) {
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) plane[static_cast<size_t>(y) * kW + x] = Sample(c, x, y);
      const int channel[] = {c + 1};
      GDBByteChanIO(fp, 1, 0, 0, kW, kH, plane.data(), kW, kH, 1, channel);
    }
    IDBClose(fp);
    return path;
  }
  void FileToView();

  TempDir dir;
};

TEST_F(DisplayRoad, FileReachesTheViewThroughWarpersAndViewLayers) {
  InChild([this] { FileToView(); });
}

void DisplayRoad::FileToView() {
  const std::string path = Create();
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 40, 1);
  Road road;
  for (int c = 0; c < 3; ++c) {
    road.channels[c] = static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, c + 1));
    ASSERT_NE(road.channels[c], nullptr);
  }

  auto* map = new TestMap(kW, kH);
  road.map = map;
  map->make = [&road](TestViewLayer* layer) { road.Build(layer); };
  auto* view = new TestView(map);
  view->SetRasterSize(kW, 0);
  view->SetViewport(0, 0, kW, kH);
  Drain();
  EXPECT_GE(view->refreshes, 1);
  TYRNViewLayer* first = view->GetViewLayerRef();

  // One to one: the file's bytes, and one warping pass for all three.
  view->GetViewLayerRef()->CreateRenderingChain();
  ASSERT_EQ(road.warpers.size(), 3u);
  tiletest::Codes green(road.outputs[1]), blue(road.outputs[2]), red(road.outputs[0]);
  XOMRect rect(0, 0, kW, kH);
  unsigned char* planes[3] = {};
  view->GetRenderedBuffers(&rect, &planes[0], &planes[1], &planes[2]);
  EXPECT_EQ(road.warpers[0]->GetTransformType(), JWTOneToOne);
  EXPECT_GT(red.Count(JDataFetchEvent::Code), 0);
  EXPECT_EQ(green.Count(JDataFetchEvent::Code) + blue.Count(JDataFetchEvent::Code), 0)
      << "the red warper filled green and blue in its pass";
  int wrong = 0;
  for (int c = 0; c < 3; ++c) {
    ASSERT_NE(planes[c], nullptr);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) wrong += planes[c][y * kW + x] != Sample(c, x, y);
    std::free(planes[c]);
  }
  EXPECT_EQ(wrong, 0);

  // A quarter: a new view layer, the first kept unlocked; back at 1:1 the
  // first is found and locked again.
  view->ChangeResolution(0.25, kW / 2.0, kH / 2.0);
  EXPECT_NE(view->GetViewLayerRef(), first);
  EXPECT_EQ(view->GetRasterXSize(), kW / 4);
  EXPECT_EQ(map->GetUnlockedViewLayers(), std::vector<TYRNViewLayer*>{first});
  rect = XOMRect(0, 0, kW, kH);
  view->GetRenderedBuffers(&rect, &planes[0], &planes[1], &planes[2]);
  EXPECT_EQ(tiletest::RectText(rect), "0,0,75,50");
  ASSERT_NE(planes[0], nullptr);
  EXPECT_EQ(planes[0][10 * 75 + 20], Sample(0, 82, 42)) << "nearest of the source pixel under the centre";
  for (unsigned char* p : planes) std::free(p);
  view->ChangeResolution(4, kW / 2.0, kH / 2.0);
  EXPECT_EQ(view->GetViewLayerRef(), first);
  EXPECT_EQ(map->created, 2);
  EXPECT_TRUE(first->IsLocked());

  view->DestroyNow();
  map->DestroyNow();
  GDBClose(fp);
}

}  // namespace

}  // namespace displayroad_test

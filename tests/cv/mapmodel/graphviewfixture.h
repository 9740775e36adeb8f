// A map of 200 x 100 mm shown on a view layer of 200 x 100 pixels (one
// pixel a millimetre, row 0 at the top of the sheet), with the memory
// drawing device the graph-object renderer draws through, and a graph
// object whose extents and colour a case chooses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/graphobject.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "gearkit/gdidevice.h"
#include "styletablefixture.h"

namespace graphviewtest {

// Fills its extents (or the whole visible rectangle when they are unknown)
// in its colour, and counts its draws.
class Patch : public TYRNGraphObject {
 public:
  Patch(TYRNObject* parent, const char* name, double x, double y, double w, double h, uint32_t rgb)
      : TYRNGraphObject(parent, name), box{x, y, w, h}, rgb(rgb) {}
  const char* GetClassName() const override { return "GraphViewPatch"; }
  void GetBoundingBox(double* out) const override {
    for (int k = 0; k < 4; ++k) out[k] = box[k];
  }
  void Draw(VDS_t* device, const double* visible, ViewConverter* transform) override {
    ++draws;
    const bool unknown = box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 0;
    const double* r = unknown ? visible : box;
    GDBVertex v[4] = {{r[0], r[1], 0}, {r[0] + r[2], r[1], 0}, {r[0] + r[2], r[1] + r[3], 0}, {r[0], r[1] + r[3], 0}};
    for (GDBVertex& p : v) transform->MapToDevice(p.x, p.y, &p.x, &p.y);
    OMXSetRgbColor(device, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    OMXFilledPolygon(device, v, 4);
  }
  double box[4];
  uint32_t rgb;
  int draws = 0;
};

struct RefreshLog : ModelEventLog {
  std::vector<XOMRect> rects;
  void Seen(XOMEvent* event) override { rects.push_back(static_cast<XOMRectEvent*>(event)->rect); }
};

class GraphView : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool ready = (GDIRegisterDevices(), true);
    (void)ready;
    TYRNSetTKVViewLayerHooks(nullptr);
    TKVAppInstallMapModel();
    GetTYRNRegistry()->RegisterClass(nullptr, "GraphViewPatch", "TYRNGraphObject", nullptr);
    map = new TYRNMap(styletabletest::gCurrent, "Map");
    map->SetPaperSize(0, 0, 200, 100);
  }
  void TearDown() override {
    if (view) view->DestroyNow();
    map->DestroyNow();
    Pump();
  }
  TYRNTKVViewLayer* View() {
    view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, 200, 100, 0));
    view->CreateRenderingChain();
    return view;
  }
  TYRNRenderer* Renderer() const {
    for (TYRNRenderer* r = view->GetHeadRenderer(); r; r = r->GetRenderLink())
      if (r->IsA("TYRNGraphObjectRenderer")) return r;
    return nullptr;
  }
  // The view's pixels as 0xRRGGBB, row by row.
  std::vector<uint32_t> Pixels() {
    XOMRect all(0, 0, 200, 100);
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
    std::vector<uint32_t> out;
    if (!planes[0]) return out;
    for (int i = 0; i < 200 * 100; ++i)
      out.push_back(uint32_t{planes[0][i]} << 16 | uint32_t{planes[1][i]} << 8 | planes[2][i]);
    for (unsigned char* p : planes) std::free(p);
    return out;
  }

  styletabletest::StyleFileProject project;
  TYRNMap* map = nullptr;
  TYRNTKVViewLayer* view = nullptr;
};

}  // namespace graphviewtest

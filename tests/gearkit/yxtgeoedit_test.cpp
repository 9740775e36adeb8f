// The georeferencing edit widget bound to a rendering-library georef:
// unbound start, edits written once without echo, resizing and rebinding.
#include "gearkit/yxtgeoedit.h"

#include <gtest/gtest.h>

#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "legacyfixture.h"
#include "testsupport.h"
#include "wux/window.h"

namespace yxtgeoedit_test {

struct GeoEditWidgetTest : LegacyTest {
  static WUXWindow* Host() {
    StartLayer();
    return new WUXWindow(WUGetPrimaryDisplay(), "HostW", wuxEnd);
  }
};

// A UTM georef of the size with 30 m pixels from (500000, 4000000).
TYRNGeoref* MakeUTM(double width, double height) {
  auto* g = new TYRNGeoref(nullptr, "G");
  g->SetXYSize(width, height);
  Georef_t record;
  SetGeorefUnits(&record, "UTM    11 S D000", nullptr);
  GeorefSetTransform(&record, 500000, 30, 4000000, -30, 0, 0, 0);
  record.CopyToTYRNGeoref(g);
  return g;
}

// The widget's resources with the georef to bind under key 1034.
WUXResList Bound(TYRNGeoref* g) {
  WUXResList list(wuxKeyFromList, wuxEnd);
  list.AddPtr(kYXTGeoEditGeorefKey, g);
  return list;
}

int gTransformChanges = 0, gGeorefChanges = 0;
void CountTransformCB(XOMEvent*) { ++gTransformChanges; }
void CountGeorefCB(XOMEvent*) { ++gGeorefChanges; }

void Transform(const TYRNGeoref* g, double* x0, double* a, double* y0, double* e) {
  double b = 0, d = 0;
  g->GetAffineTransformRef()->GetTransform(a, &b, x0, &d, e, y0);
}

TEST_F(GeoEditWidgetTest, AnUnboundWidgetIs512SquareUntilBound) {
  IN_FRESH_PROCESS([] {
    auto* widget = new YXTGeoEdit(Host(), "GeoEditGE", WUXResList(wuxKeyFromList, wuxEnd));
    ASSERT_NE(widget->GetGeoInfo(), nullptr);
    EXPECT_EQ(widget->GetGeoInfo()->width, 512);
    EXPECT_EQ(widget->GetGeoInfo()->height, 512);
    EXPECT_EQ(widget->GetGeorefRecord(), nullptr);
    EXPECT_EQ(widget->GetGeoref(), nullptr);
    TYRNGeoref* g = MakeUTM(200, 100);
    widget->SetGeoref(g, 1);
    EXPECT_EQ(widget->GetGeoref(), g);
    ASSERT_NE(widget->GetGeorefRecord(), nullptr);
    EXPECT_EQ(widget->GetGeoInfo()->width, 200);
    EXPECT_EQ(widget->GetGeoInfo()->height, 100);
    EXPECT_NEAR(widget->GetGeorefRecord()->transform[Georef_t::X0], 500000, 1e-9);
    EXPECT_TRUE(EqualsTYRNGeoref(widget->GetGeorefRecord(), g));

    // Key 1034 binds at construction and sizes the editor.
    TYRNGeoref* other = MakeUTM(64, 32);
    auto* bound = new YXTGeoEdit(widget->GetParent(), "JTNewLyr_GeoEditGE", Bound(other));
    EXPECT_EQ(bound->GetGeoref(), other);
    EXPECT_EQ(bound->GetGeoInfo()->width, 64);
  });
}

// An edit of the editor's georeferencing reaches the object once, and the
// object's announcements do not come back into the editor.
TEST_F(GeoEditWidgetTest, AnEditReachesTheObjectOnceWithoutEcho) {
  IN_FRESH_PROCESS([] {
    TYRNGeoref* g = MakeUTM(200, 100);
    auto* widget = new YXTGeoEdit(Host(), "GeoEditGE", Bound(g));
    Georef_t* record = widget->GetGeorefRecord();
    ASSERT_NE(record, nullptr);
    g->AddCallback(JTransformChangedEvent::Code, CountTransformCB, EvImmediate, nullptr, nullptr);
    record->AddCallback(WGeorefChangeEvent::Code, CountGeorefCB, EvImmediate, nullptr, nullptr);
    gTransformChanges = gGeorefChanges = 0;
    GeorefSetTransform(record, 500000, 40, 4000000, -30, 0, 0, 1);
    EXPECT_EQ(gTransformChanges, 1);
    EXPECT_EQ(gGeorefChanges, 1) << "no echo back into the editor";
    double x0, a, y0, e;
    Transform(g, &x0, &a, &y0, &e);
    EXPECT_DOUBLE_EQ(a, 40);
    EXPECT_DOUBLE_EQ(e, -30);
  });
}

// A new raster size keeps the corners and changes the pixel size; after a
// rebinding the old object is no longer followed.
TEST_F(GeoEditWidgetTest, ResizingKeepsCornersAndRebindingStopsTheOld) {
  IN_FRESH_PROCESS([] {
    TYRNGeoref* g = MakeUTM(200, 100);
    auto* widget = new YXTGeoEdit(Host(), "GeoEditGE", Bound(g));
    g->SetXYSize(400, 200);
    EXPECT_EQ(widget->GetGeoInfo()->width, 400);
    const Georef_t* record = widget->GetGeorefRecord();
    EXPECT_NEAR(record->transform[Georef_t::A], 15, 1e-9);
    EXPECT_NEAR(record->transform[Georef_t::E], -15, 1e-9);
    EXPECT_NEAR(record->transform[Georef_t::X0], 500000, 1e-9);
    double x0, a, y0, e;
    Transform(g, &x0, &a, &y0, &e);
    EXPECT_NEAR(a, 15, 1e-9) << "the object takes the new pixel size";
    EXPECT_NEAR(x0 + 400 * a, 500000 + 200 * 30, 1e-6) << "the right edge stays";

    TYRNGeoref* next = MakeUTM(50, 50);
    widget->SetGeoref(next, 1);
    EXPECT_EQ(widget->GetGeoInfo()->width, 50);
    g->SetXYSize(1000, 1000);
    EXPECT_EQ(widget->GetGeoInfo()->width, 50) << "the old object is not followed";
    EXPECT_EQ(widget->GetGeoref(), next);
  });
}

}  // namespace yxtgeoedit_test

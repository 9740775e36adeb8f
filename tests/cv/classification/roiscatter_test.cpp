// The hyperspectral scatter plot as the region editor's Scatter Plot entry
// opens it: its regression read-out, the lookup tables it applies, the
// bitmap mask layer it shows and the region means it draws.
#include "cv/classification/roiscatter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/low/utilities.h"
#include "base/render/objects/tyrnlut.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/scatterplotjt.h"
#include "cv/classification/sigobject.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/rastertools/scatterplotpanel.h"
#include "roieditorfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace roiscatter_test {
namespace {

using roieditorfixture::Find;
using roieditorfixture::Fixture;
using roieditorfixture::Pump;

// Opened from the editor: every image channel on the axes; Apply LUT takes
// the RGB slot's table at the axis channel's position, none past the
// third; a mask adds the "Bitmap Mask" layer to the meta layer and None
// removes it; means are drawn only for regions with areas.
TEST(ROIScatter, OpensFromTheEditorWithTablesMaskAndMeans) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Fixture f;
    ASSERT_TRUE(f.Start(dir));
    TYRNClassInfo* drawn = f.NewRegion();
    TYRNClassInfo* empty = f.NewRegion();
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(empty, nullptr);
    f.Stroke(drawn, XOMRect(2, 2, 3, 3), XOMRect(2, 2, 3, 3));
    // A bitmap segment to mask with.
    f.Select("ExportRegionsMI");
    f.Select("ScatterPlotMI");
    ROIScatter* scatter = ROIScatter::Current();
    ASSERT_NE(scatter, nullptr);
    ASSERT_NE(scatter->GetWindow(), nullptr);
    EXPECT_STREQ(scatter->GetWindow()->GetName(), "ROIScatterW");
    auto* xMenu = dynamic_cast<WUXOptionMenu*>(Find(scatter->GetWindow(), "XChanOM"));
    auto* xLut = dynamic_cast<WUXCheckBox*>(Find(scatter->GetWindow(), "XLutCB"));
    auto* mask = dynamic_cast<WUXOptionMenu*>(Find(scatter->GetWindow(), "MaskOM"));
    ASSERT_NE(xMenu, nullptr);
    ASSERT_NE(xLut, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_STREQ(xMenu->GetText(), "1");
    // The read-out follows the plot's fit.
    YXTScatterPlotJT* plot = scatter->GetPlot();
    EXPECT_EQ(std::string(scatter->GetEquationLabel()->GetText()),
              TYRNScatterplotPanel::Equation(plot->IsRegressionValid(), plot->GetSlope(), plot->GetIntercept()));
    ASSERT_TRUE(plot->IsCorrelationValid());
    EXPECT_EQ(std::string(scatter->GetCorrelationLabel()->GetText()), MkName("%.2f", plot->GetCorrelation()));

    // The fourth channel has no table of the RGB slot.
    xMenu->SetSelection(3, 1, 0);
    Pump();
    EXPECT_EQ(scatter->GetXChannel(), 4);
    xLut->SetPressed(1, 1);
    Pump();
    EXPECT_EQ(scatter->GetPlot()->GetXLUT(), nullptr);
    if (scatter->GetRGBLUTs().GetCount() > 0) {
      xMenu->SetSelection(0, 1, 0);
      xLut->SetPressed(0, 1);
      xLut->SetPressed(1, 1);
      Pump();
      EXPECT_EQ(static_cast<const void*>(scatter->GetPlot()->GetXLUT()),
                static_cast<const void*>(scatter->GetRGBLUTs()[0]));
    }

    mask->SetSelection(1, 1, 0);
    Pump();
    TYRNMapLayer* shown = f.area->FindLayerByName("Bitmap Mask");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, scatter->GetMaskLayer());
    EXPECT_STREQ(shown->GetMetaLayerName(), f.meta->GetNameRef());
    std::vector<std::string> slots;
    for (char** n = f.meta->GetChannelNames(); n && *n; ++n) slots.emplace_back(*n);
    EXPECT_EQ(slots, (std::vector<std::string>{"Bitmap Mask", "Training Channel", "RGB Slot"}));
    EXPECT_EQ(scatter->GetPlot()->GetMaskOn(), 1);
    mask->SetSelection(0, 1, 0);
    Pump();
    EXPECT_EQ(f.area->FindLayerByName("Bitmap Mask"), nullptr);
    EXPECT_EQ(scatter->GetPlot()->GetMaskOn(), 0);

    for (TYRNClassInfo* c : {drawn, empty}) {
      ASSERT_NE(c->GetSigObject(), nullptr);
      c->GetSigObject()->PlotROIMean(1);
    }
    scatter->GetPlot()->RefreshPlot();
    Pump();
    EXPECT_EQ(scatter->GetMeansDrawn(), 1);
  });
}

}  // namespace
}  // namespace roiscatter_test

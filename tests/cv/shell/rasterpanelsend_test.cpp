// The raster layer's and the area's properties panels reached as a person
// reaches them in the started program on the X server: a right click on
// the layer's row in the maps tree and "Properties..." opens the grey
// layer's panel, another resampling method chosen in it with the mouse and
// the keys reaches the layer and its drawing on Apply; the area's row
// opens the area's panel the same way. The layer's profile and scatter
// plot open from the same menu, once each, and go with the layer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/tyrnwarper.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/scatterplotjt.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/rasterlayerpanels.h"
#include "cv/rastertools/profiledb.h"
#include "cv/rastertools/profilepanels.h"
#include "cv/rastertools/profileviews.h"
#include "cv/rastertools/scatterplotpanel.h"
#include "cv/shell/splash.h"
#include "cv/viewer/maplayerkinditems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

// Last: Xlib's macros would clash with the names above.
#include "maprows.h"
#include "panels/onscreen.h"
#include "screenmenus.h"
#include "screenperson.h"

namespace rasterpanelsend_test {
namespace {

using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;
using screenperson::Shown;

using maprows::ChooseFromRowMenu;
using maprows::Find;
using maprows::MapsTreeRow;

// The resampling method of the warpers the viewer draws the image with;
// 0 while it draws none.
int DrawnResampling() {
  TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr;
  TYRNViewLayer* layers = view ? view->GetViewLayerRef() : nullptr;
  int method = 0;
  for (TYRNRenderer* r = layers ? layers->GetHeadRenderer() : nullptr; r; r = r->GetRenderLink())
    for (int i = 0; i < r->GetChildCount(); ++i)
      if (auto* warper = dynamic_cast<TYRNRasterWarper*>(r->GetChild(i))) method = warper->GetResampleMethod();
  return method;
}

TEST(RasterPanelsOnX, AGreyLayersPanelFromItsRowTakesAnotherResamplingAndTheAreasRowOpensItsPanel) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    TYRNMapRGBLayer* layer = programstart::StartOnNewImage(dir, 8, 8, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->IsGreyLayer());
    ASSERT_TRUE(programstart::UntilViewerShown());
    layer->SetResampleMethod(1);
    TYRNMapArea* area = layer->GetArea();
    ASSERT_NE(dynamic_cast<TYRNMapRGBLayerTI*>(MapsTreeRow(layer)), nullptr) << "the row is not a grey layer's";

    screenperson::WithPerson([&](const Person& p) {
      const std::vector<Shown> start = p.Windows();
      ASSERT_TRUE(ChooseFromRowMenu(p, layer, {"Properties..."})) << "no Properties entry on the layer's row";
      const Shown shown = p.WaitForWindow("Grayscale Layer Properties");
      ASSERT_NE(shown.xid, 0u) << "the panel did not show";
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      auto* panel = OnProgram([&] {
        return dynamic_cast<TYRNMapRGBLayerPropertiesPanel*>(layer->GetNamedChild("MapRGBLayerPropertiesPanel"));
      });
      ASSERT_NE(panel, nullptr);
      NWPoint menu{}, apply{};
      ASSERT_TRUE(OnProgram([&] {
        return onscreen::Middle(panel->GetResampleMenu(), &menu) &&
               onscreen::Middle(Find(panel->GetWindow(), "PropApplyB"), &apply);
      }));
      EXPECT_EQ(OnProgram([&] { return std::string(panel->GetResampleMenu()->GetText()); }),
                std::string("Nearest Neighbor"));
      // The menu opens under the click; the arrow takes the next method.
      const auto chosen = [&] {
        return OnProgramOr([&] { return panel->GetResampleMenu()->GetSelection() == 1; }, false);
      };
      for (int attempt = 0; attempt < 3 && !chosen(); ++attempt) {
        p.Click(menu.x, menu.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        p.Key(XK_Down);
        p.Key(XK_Return);
        Person::WaitUntil(chosen, std::chrono::seconds(2));
      }
      ASSERT_TRUE(chosen()) << "the menu did not take the choice";
      EXPECT_EQ(OnProgram([&] { return layer->GetResampleMethod(); }), 1) << "changed before Apply";
      p.Click(apply.x, apply.y);
      EXPECT_TRUE(Person::WaitUntil([&] { return OnProgramOr([&] { return layer->GetResampleMethod(); }, 0) == 2; },
                                    std::chrono::seconds(10)));
      EXPECT_TRUE(Person::WaitUntil([&] { return OnProgramOr([&] { return DrawnResampling(); }, 0) == 2; },
                                    std::chrono::seconds(10)))
          << "the view still draws with method " << OnProgramOr([&] { return DrawnResampling(); }, 0);
      screenmenus::TakeDown(p, start);

      ASSERT_TRUE(ChooseFromRowMenu(p, area, {"Properties..."})) << "no Properties entry on the area's row";
      EXPECT_NE(p.WaitForWindow("Area Properties").xid, 0u) << "the area's panel did not show";
      EXPECT_TRUE(OnProgram([&] { return area->GetNamedChild("AreaPropertiesPanel") != nullptr; }));
      screenmenus::TakeDown(p, start);
    });
  });
}

int ShownTitled(const Person& p, const std::string& title) {
  int count = 0;
  for (const Shown& s : p.Windows()) count += s.title == title ? 1 : 0;
  return count;
}

TEST(RasterPanelsOnX, TheLayersProfileAndScatterPlotOpenOnceFromItsRowAndGoWithTheLayer) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    // Four channels and a bitmap the scatter plot can mask with.
    const std::string path = dir.file("scene.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 24, 16, 4, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    ASSERT_GT(GDBSegCreate(fp, "MASK", "Mask", 101), 0);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(ChooseFromRowMenu(p, layer, {"Profile..."})) << "no Profile entry on the layer's row";
      ASSERT_NE(p.WaitForWindow("Profile Graph").xid, 0u) << "the graph did not show";
      ASSERT_NE(p.WaitForWindow("Profile Table").xid, 0u) << "the table did not show";
      auto* graphPanel = OnProgram(
          [&] { return dynamic_cast<TYRNProfileGraphPanel*>(layer->GetNamedChild("TYRNProfileGraphPanel")); });
      ASSERT_NE(graphPanel, nullptr);
      EXPECT_TRUE(OnProgram([&] { return layer->GetNamedChild("TYRNProfileDB") != nullptr; }));
      EXPECT_EQ(OnProgram([&] {
                  auto* table = dynamic_cast<TYRNProfileTablePanel*>(layer->GetNamedChild("TYRNProfileTablePanel"));
                  return table ? table->GetTable()->CellText(-1, -1) + "|" + table->GetTable()->CellText(3, -1) : "";
                }),
                std::string("Sample|Pixel/Line"));
      // Again: the same two windows come forward, no others.
      ASSERT_TRUE(ChooseFromRowMenu(p, layer, {"Profile..."}));
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      EXPECT_EQ(ShownTitled(p, "Profile Graph"), 1);
      EXPECT_EQ(ShownTitled(p, "Profile Table"), 1);
      EXPECT_EQ(OnProgram([&] { return layer->GetNamedChild("TYRNProfileGraphPanel"); }), graphPanel);
      // Shrunk below 450 x 300 plus the readouts, the graph's window
      // takes its least size again.
      OnProgram([&] {
        graphPanel->GetWindow()->ResizeClientRegion(200, 150);
        return 0;
      });
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return OnProgramOr([&] { return graphPanel->GetWindow()->GetClientXSize() >= 450; }, false); },
          std::chrono::seconds(5)));

      // Enhanced, the layer's guns hold lookup tables for the plot.
      ASSERT_TRUE(ChooseFromRowMenu(p, layer, {"Enhance", "Linear"}));
      programstart::Pause();
      ASSERT_TRUE(ChooseFromRowMenu(p, layer, {"Scatter Plot..."})) << "no Scatter Plot entry on the layer's row";
      ASSERT_NE(p.WaitForWindow("Scatter Plot").xid, 0u) << "the scatter plot did not show";
      TYRNScatterplotPanel* scatter = OnProgram([] { return TYRNScatterplotPanel::Current(); });
      ASSERT_NE(scatter, nullptr);
      EXPECT_TRUE(OnProgram([&] {
        YXTScatterPlotJT* plot = scatter->GetPlot();
        return plot->GetXLayer() && plot->GetYLayer() && plot->GetXLayer() != plot->GetYLayer();
      }));
      // The fourth channel has no lookup table: checking "Apply LUT"
      // applies none.
      NWPoint box{};
      ASSERT_TRUE(OnProgram([&] {
        scatter->ChooseX(3);
        return onscreen::Middle(Find(scatter->GetWindow(), "XLutCB"), &box);
      }));
      ASSERT_TRUE(OnProgram([&] { return Find(scatter->GetWindow(), "XLutCB")->IsSensitive(); }))
          << "the RGB layer's tables were not handed over";
      p.Click(box.x, box.y);
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr(
                       [&] { return dynamic_cast<WUXCheckBox*>(Find(scatter->GetWindow(), "XLutCB"))->GetPressed(); },
                       0) != 0;
          },
          std::chrono::seconds(5)));
      EXPECT_TRUE(OnProgram([&] { return scatter->GetPlot()->GetXLUT() == nullptr; }));
      // The first channel's table is applied while the box stays checked.
      EXPECT_TRUE(OnProgram([&] {
        scatter->ChooseX(0);
        return scatter->GetPlot()->GetXLUT() != nullptr;
      }));

      // A mask shows as a bitmap layer of the viewer's map; "None" takes it
      // away, and so does deleting it there, which resets the menu.
      auto maskInMap = [&] {
        return OnProgram([&] {
          TYRNMapBitmapLayer* mask = scatter->GetMaskLayer();
          return mask && ViewerCurrentMap() && ViewerCurrentMap()->FindLayerById(mask->GetLayerId()) == mask;
        });
      };
      OnProgram([&] {
        scatter->ChooseMask(1);
        return 0;
      });
      EXPECT_TRUE(maskInMap());
      OnProgram([&] {
        scatter->ChooseMask(0);
        return 0;
      });
      EXPECT_TRUE(OnProgram([&] { return scatter->GetMaskLayer() == nullptr; }));
      OnProgram([&] {
        scatter->ChooseMask(1);
        return 0;
      });
      ASSERT_TRUE(maskInMap());
      OnProgram([&] {
        TYRNMapBitmapLayer* mask = scatter->GetMaskLayer();
        mask->GetMap()->RemoveLayersOfSource(mask->GetLayerId());
        mask->Destroy();
        return 0;
      });
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr(
                [&] {
                  return scatter->GetMaskIndex() == 0 && Find(scatter->GetWindow(), "MaskOM")->GetSelection() == 0;
                },
                false);
          },
          std::chrono::seconds(5)))
          << "the mask menu kept the deleted layer";

      // The layer leaves the map while the windows hold its profile (its
      // enhancement is let go, as the question before removal allows).
      OnProgram([&] {
        layer->GetMap()->RemoveLayersOfSource(layer->GetLayerId());
        layer->Destroy();
        return 0;
      });
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return !p.Showing("Profile Graph") && !p.Showing("Profile Table") && !p.Showing("Scatter Plot"); },
          std::chrono::seconds(10)))
          << "a window outlived its layer";
    });
  });
}

}  // namespace
}  // namespace rasterpanelsend_test

#include "cv/styles/chooserpanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/selection.h"
#include "projectfixture.h"
#include "shapefilefixture.h"

namespace chooserpanels_test {

namespace {

void Drain() {
  for (int i = 0; i < 1000 && gpoDispatcher->Dispatch(EvLow); ++i) {
  }
}

using ChooserPanelsTest = projectfixture::ProjectFixture;

}  // namespace

// The tabs follow the kind of the style and the table: a point style on a
// default table has no text tab, on another table it has; a polygon style
// offers lines and areas; a raster table only raster styles.
TEST_F(ChooserPanelsTest, TheTabsFollowTheStylesKindAndTheTable) {
  RSTDefault* defaults = RSTMgr::NewDefaultRSTFrom(nullptr, "Defaults", nullptr, nullptr, nullptr, nullptr);
  RSTAbstract* user = RSTMgr::NewEmptyWorkingRST(1, 0);
  RSTAbstract* raster = RSTMgr::NewEmptyWorkingRST(0, 0);
  struct Case {
    const char* what;
    RSTAbstract* table;
    int primitiveType;
    std::vector<std::string> tabs;
  };
  const std::vector<Case> cases = {
      {"point on a default table", defaults, 1, {"PointStyleChooserTab"}},
      {"point on a user table", user, 1, {"PointStyleChooserTab", "TextStyleChooserTab"}},
      {"line", user, 2, {"LineStyleChooserTab"}},
      {"polygon", user, 3, {"LineStyleChooserTab", "AreaStyleChooserTab"}},
      {"text", user, 4, {"TextStyleChooserTab"}},
      {"any kind",
       user,
       0,
       {"PointStyleChooserTab", "LineStyleChooserTab", "AreaStyleChooserTab", "TextStyleChooserTab"}},
      {"raster", raster, 5, {"RasterStyleChooserTab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* chooser = new CREStyleChooserPanel(window, "Style Selector", c.table, 0, c.primitiveType, 0);
    EXPECT_EQ(chooser->GetTabNames(), c.tabs);
    chooser->DestroyNow();
  }
  auto* symbols = new CRESymbolChooserPanel(window, "Symbols", user, 0, 1, 0);
  EXPECT_EQ(symbols->GetTabNames(), (std::vector<std::string>{"SymbolStyleChooserTab"}));
  symbols->DestroyNow();
  Drain();
  for (RSTAbstract* rst : {static_cast<RSTAbstract*>(defaults), user, raster}) rst->DestroyNow();
}

// In table mode Apply puts the edited style back under its code and
// announces itself; a code without a style writes nothing but still
// announces.
TEST_F(ChooserPanelsTest, TableModeApplyReplacesTheStyleOfTheCode) {
  RSTAbstract* user = RSTMgr::NewEmptyWorkingRST(1, 0);
  const int group = user->CreateGroup("Classes", -1, 0);
  ASSERT_NE(user->CreateDefaultREPStyle("road", group, 4, 0), nullptr);
  int applied = 0;
  auto* chooser = new CREStyleChooserPanel(window, "Style Selector", user, 4, 6, 0);
  chooser->AddCallback(
      PANApplyEvent::Code, [](XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }, EvImmediate, nullptr,
      &applied);
  EXPECT_EQ(chooser->GetREPCode(), 4);
  chooser->ApplyStyle();
  EXPECT_EQ(applied, 1);
  EXPECT_NE(user->GetStyleById(4), nullptr);
  chooser->DestroyNow();
  auto* missing = new CREStyleChooserPanel(window, "Style Selector", user, 99, 2, 0);
  missing->AddCallback(
      PANApplyEvent::Code, [](XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }, EvImmediate, nullptr,
      &applied);
  missing->ApplyStyle();
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(user->GetStyleById(99), nullptr);
  missing->DestroyNow();
  Drain();
  user->DestroyNow();
}

// In drawing-style mode Apply gives the chosen style to each of the three
// selected shapes: three styles in the layer's own table keyed by the
// shape ids, with the ids as codes.
TEST_F(ChooserPanelsTest, DrawingStyleModeKeysAStyleByEachSelectedShape) {
  std::vector<int> segments;
  const std::string path =
      shapefilefixture::WriteShapeFile(dir, "roads.zyq",
                                       {{shapefilefixture::Square(0), shapefilefixture::Square(6),
                                         shapefilefixture::Square(12), shapefilefixture::Square(18)}},
                                       &segments);
  TYRNMap* map = NewMap("Roads");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, area, path, segments[0]);
  if (!layer->GetRST(1)) layer->CreateDirectRST(layer->GetGDBLayer());
  ASSERT_NE(layer->GetRST(1), nullptr);
  const int ids[] = {0, 2, 3};
  layer->GetSelection()->SetShapes(ids, 3);

  const OMXColor2_t blue = OMXMakeRGB(0, 0, 220);
  ARTPart_t* part = REPCreateLineSolidPart(1000, &blue, 0.0, 0, 0, 0.0);
  ARTStyle_t* style = ARTBuildStyle("Blue", 7, 1, 1, &part);
  auto* chooser = new CREStyleChooserPanel(window, "2", map, style, 2, 0);
  EXPECT_EQ(chooser->OwnsTable(), 1);
  chooser->ApplyStyle();
  RSTAbstract* direct = layer->GetRST(1);
  for (int id : ids) {
    const std::string key = std::to_string(id);
    EXPECT_EQ(direct->GetREPCodeByKey(key.c_str()), id) << key;
  }
  EXPECT_FALSE(direct->StyleExists("1"));
  chooser->DestroyNow();
  ARTDestroyStyle(style);
  Drain();
}

}  // namespace chooserpanels_test

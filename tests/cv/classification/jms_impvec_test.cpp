#include "cv/classification/jms_impvec.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "importfixture.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilecombo.h"

namespace jms_impvec_test {
namespace {

using importfixture::kEast;
using importfixture::kHeight;
using importfixture::kNorth;
using importfixture::kWidth;

struct Polygon {
  std::vector<std::vector<std::pair<double, double>>> rings;  // from the grid's lower left corner
  int value;
};

class ImpVecTest : public importfixture::ImportTest {
 protected:
  void TearDown() override {
    if (JMSImpVec* panel = JMSImpVec::GetOpenPanel()) panel->DestroyNow();
    ImportTest::TearDown();
  }
  // A shapefile in the grid's UTM zone, written by GDAL, with an integer
  // field "V".
  std::string Shapefile(const char* name, const std::vector<Polygon>& polygons) {
    const std::string shp = dir.file(std::string(name) + ".shp");
    std::ostringstream py;
    py.precision(12);
    py << "from osgeo import ogr\n"
          "d = ogr.GetDriverByName('ESRI Shapefile').CreateDataSource('"
       << shp
       << "')\n"
          "s = osr.SpatialReference()\ns.ImportFromEPSG(32611)\n"
          "l = d.CreateLayer('shapes', s, ogr.wkbPolygon)\n"
          "l.CreateField(ogr.FieldDefn('V', ogr.OFTInteger))\n";
    for (const Polygon& p : polygons) {
      py << "g = ogr.Geometry(ogr.wkbPolygon)\n";
      for (const auto& ring : p.rings) {
        py << "r = ogr.Geometry(ogr.wkbLinearRing)\n";
        for (auto [x, y] : ring) py << "r.AddPoint_2D(" << kEast + x << ", " << kNorth + y << ")\n";
        py << "r.AddPoint_2D(" << kEast + ring[0].first << ", " << kNorth + ring[0].second << ")\n"
           << "g.AddGeometry(r)\n";
      }
      py << "f = ogr.Feature(l.GetLayerDefn())\nf.SetField('V', " << p.value
         << ")\nf.SetGeometry(g)\nl.CreateFeature(f)\nf = None\n";
    }
    py << "l = None\nd = None\nprint('ok')\n";
    const std::string printed = GdalPython(dir, py.str());
    EXPECT_NE(printed.find("ok"), std::string::npos) << printed;
    return shp;
  }
  // gdal_rasterize's burning of the field V on the training grid.
  std::vector<int> Oracle(const std::string& shp) {
    const std::string tif = dir.file("oracle.tif");
    CommandOutput("gdal_rasterize -q -a V -init 0 -ot Int16 -te " + std::to_string(int(kEast)) + " " +
                  std::to_string(int(kNorth)) + " " + std::to_string(int(kEast) + kWidth) + " " +
                  std::to_string(int(kNorth) + kHeight) + " -ts " + std::to_string(kWidth) + " " +
                  std::to_string(kHeight) + " " + ShellWord(shp) + " " + ShellWord(tif));
    std::istringstream in(GdalPython(dir, "d = gdal.Open('" + tif +
                                              "')\nb = d.GetRasterBand(1).ReadRaster()\n"
                                              "print(' '.join('%d' % v for v in struct.unpack('%dh' % "
                                              "(len(b) // 2), b)))\n"));
    std::vector<int> values;
    for (int v; in >> v;) values.push_back(v);
    return values;
  }
  JMSImpVec* OpenOn(const std::string& file) {
    JMSImpVec* panel = JMSImpVec::Open(session);
    Deliver();
    if (!panel) return nullptr;
    panel->GetFileSelector()->SetFileName(file.c_str());
    panel->ReloadLayers();
    return panel;
  }
  // Picks the attribute of the row through its field menu.
  static void PickField(JMSImpVec* panel, int row, const char* label) {
    WUXPopupItem* menu = panel->BuildFieldMenu(panel->GetRowSegment(row), row, -1, -1);
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < menu->GetChildren().GetCount(); ++i) {
      WUXElement* item = menu->GetChildren()[i];
      if (item && item->GetText() && std::string(item->GetText()) == label) {
        item->SendEvent(new WUXSelectEvent(item));
        Deliver();
        return;
      }
    }
    ADD_FAILURE() << "no item " << label;
  }
  static void Rasterize(JMSImpVec* panel) {
    WUXButton* button = panel->GetRasterizeButton();
    ASSERT_TRUE(button->IsSensitive());
    button->SendEvent(new WUXSelectEvent(button));
    Deliver();
  }
};

// Polygons, one with a hole, burnt with their attribute over Polygon
// Boundary: the training channel equals gdal_rasterize's burning of the
// same shapefile pixel for pixel, and each value became a class. (The
// polygons share no pixel centre: where they do, the training areas
// already there are kept, unlike gdal_rasterize's last one wins.)
TEST_F(ImpVecTest, BurntPolygonsEqualGdalRasterize) {
  const std::vector<Polygon> polygons = {
      {{{{1.25, 1.25}, {7.75, 1.25}, {7.75, 10.75}, {1.25, 10.75}},
        {{3.25, 3.25}, {5.75, 3.25}, {5.75, 8.75}, {3.25, 8.75}}},
       5},
      {{{{9.25, 0.25}, {15.75, 5.25}, {9.75, 11.25}}}, 7},
      {{{{0.25, 11.75}, {8.25, 11.0}, {15.25, 11.9}}}, 9},
  };
  const std::string shp = Shapefile("areas", polygons);
  const std::vector<int> oracle = Oracle(shp);
  ASSERT_EQ(oracle.size(), static_cast<size_t>(kWidth * kHeight));
  JMSImpVec* panel = OpenOn(shp);
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetName(), "ImpVecW");
  ASSERT_GT(panel->GetRowSegment(0), 0);
  EXPECT_EQ(panel->GetRowField(0), -2) << "the shape id by default";
  PickField(panel, 0, "V");
  EXPECT_EQ(panel->GetRowField(0), 0);
  panel->ClickCell(1, 0, -1, -1);
  EXPECT_TRUE(panel->IsMarked(1, 0));
  Rasterize(panel);
  EXPECT_TRUE(classmetafixture::gQuestions.empty()) << classmetafixture::gQuestions[0];
  const std::vector<uint8_t> pixels = Training();
  int differing = 0, burnt = 0;
  for (int k = 0; k < kWidth * kHeight; ++k) {
    if (pixels[k]) ++burnt;
    if (pixels[k] != oracle[k] && ++differing <= 10)
      ADD_FAILURE() << "pixel " << k % kWidth << "," << k / kWidth << ": " << int(pixels[k]) << " vs " << oracle[k];
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(burnt, 40);
  for (int v : {5, 7, 9}) EXPECT_NE(Classes()->FindClass(v), nullptr) << v;
  EXPECT_EQ(JMSImpVec::GetOpenPanel(), nullptr) << "Rasterize closes the panel";
}

// A value of 300 cannot be a class: the warning shows and nothing is
// burnt, with Polygon Boundary (polygon filling) and with Interior Points
// (edge tracing and seed filling) alike.
TEST_F(ImpVecTest, AValueOutside1To254IsWarnedAboutAndBurntInNeitherMode) {
  const std::string shp = Shapefile("big", {{{{{1.25, 1.25}, {9.75, 1.25}, {9.75, 9.75}, {1.25, 9.75}}}, 300}});
  for (int column : {1, 0}) {
    classmetafixture::gQuestions.clear();
    JMSImpVec* panel = OpenOn(shp);
    ASSERT_NE(panel, nullptr);
    PickField(panel, 0, "V");
    panel->ClickCell(column, 0, -1, -1);
    Rasterize(panel);
    ASSERT_EQ(classmetafixture::gQuestions.size(), 1u) << column;
    EXPECT_EQ(classmetafixture::gQuestions[0], "Classes with values outside 1 and 254 will not be created.");
    EXPECT_EQ(Training(), std::vector<uint8_t>(kWidth * kHeight, 0)) << column;
    EXPECT_EQ(Classes()->GetClassCount(), 0) << column;
  }
}

// A file that cannot be opened leaves an empty table and Rasterize off.
TEST_F(ImpVecTest, AFileThatDoesNotOpenGivesNoRows) {
  JMSImpVec* panel = OpenOn(dir.file("missing.shp"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetRowSegment(0), -1);
  EXPECT_FALSE(panel->GetRasterizeButton()->IsSensitive());
}

}  // namespace
}  // namespace jms_impvec_test

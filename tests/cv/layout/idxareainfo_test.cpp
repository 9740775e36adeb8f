#include "cv/layout/idxareainfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/omxrst/rsttable.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace idxareainfo_test {
namespace {

using layouttest::LayoutApp;

std::vector<int32_t> Codes(const std::vector<int32_t>& codes) { return codes; }

// The tables of the map with their text and line styles as the index tab
// lists them, the area's layers, and the text codes chosen for indexing.
TEST(IDXAreaInfo, TablesStylesAndLayersOfTheArea) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    RSTAbstract* table = app.map->FindRSTById(app.map->NewRST(1, 0, 1));
    table->SetName("Town styles");
    const int group = table->CreateGroup("Town", -1, 1);
    const char* made = nullptr;
    CreateVectorTextStyle(table, group, "", "Street names", 0, 0, 0, 0, "Font 1", 2.0, 0, 0, 0, 0, "Street", &made);
    const int street = table->GetREPCodeByKey(made);
    CreateSolidLineStyle(table, group, "", "Roads", 0, 0, 0, 0, 0.3, 0, "Road", &made);
    const int road = table->GetREPCodeByKey(made);
    CreateVectorTextStyle(table, group, "", "River names", 0, 0, 0, 0, "Font 1", 2.0, 0, 0, 0, 0, "River", &made);
    const int river = table->GetREPCodeByKey(made);
    CreatePolygonFillStyle(table, group, "", "Parks", 0, 0, 200, 0, "Park", &made);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(
        app.map->FindLayerById(app.map->NewVectorLayer(app.area, "SURROUND", "Streets")));
    ASSERT_NE(layer, nullptr);
    layer->SetRST(dynamic_cast<RST*>(table));
    const double paper[4] = {150, 30, 170, 50}, ground[4] = {0, 20, 20, 0};
    TYRNMapArea* other = app.map->FindAreaByIndex(app.map->CreateArea(paper, ground, 1000, "Elsewhere"));
    app.map->NewVectorLayer(other, "SURROUND", "Rivers");

    IDXIndex index(app.map, app.area, nullptr, nullptr);
    IDXAreaInfo* info = index.GetAreaInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->areaName, "Town");
    EXPECT_EQ(info->layerNames, std::vector<std::string>{layer->GetNameRef()});
    int at = -1;
    for (int i = 0; i < info->GetTableCount(); ++i)
      if (info->choices[i].tableId == table->GetUniqueId()) at = i;
    ASSERT_GE(at, 0);
    EXPECT_NE(info->tableChoices.find("Town styles"), std::string::npos);
    EXPECT_EQ(info->tableIds.back(), -1);
    const IDXStyleChoices& choices = info->choices[at];
    // The park is neither text nor line; every text is chosen at first.
    EXPECT_EQ(choices.textCodes, Codes({street, river, -1}));
    EXPECT_EQ(choices.selectedCodes, Codes({street, river, -1}));
    EXPECT_EQ(choices.lineCodes, Codes({road, -1}));
    EXPECT_EQ(choices.lineOrdinals, Codes({0, -1}));
    char first[80];
    std::snprintf(first, sizeof first, "%5d  %-59s|", street, "Street names");
    EXPECT_EQ(choices.textChoices.substr(0, std::string(first).size()), first);

    // While the entries are to be built, a selection replaces the codes;
    // once built, it changes nothing.
    const int32_t streetsOnly[] = {street, -1};
    index.SetRepCodeSelection(table->GetUniqueId(), streetsOnly);
    EXPECT_TRUE(info->IsCurrentTable(table->GetUniqueId()));
    EXPECT_EQ(info->choices[at].selectedCodes, Codes({street, -1}));
    index.SetDirty(0);
    const int32_t rivers[] = {river, -1};
    index.SetRepCodeSelection(table->GetUniqueId(), rivers);
    EXPECT_EQ(info->choices[at].selectedCodes, Codes({street, -1}));
    EXPECT_EQ(info->SelectTable(info->GetTableCount() + 5, 1), at) << "a position outside keeps the current one";
  });
}

// A rebuild replaces the one record the index holds with the area as it is
// now: the whole area again after a chosen rectangle, its ground extents,
// its description, and -1 layers for an area without vector layers.
TEST(IDXAreaInfo, ARebuildMakesTheOneRecordOfTheWholeAreaAgain) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    const double paper[4] = {150, 30, 170, 50}, ground[4] = {0, 20, 20, 0};
    TYRNMapArea* bare = app.map->FindAreaByIndex(app.map->CreateArea(paper, ground, 1000, nullptr));
    ASSERT_NE(bare, nullptr);
    bare->SetDescription(nullptr);
    IDXIndex index(app.map, bare, nullptr, nullptr);
    IDXAreaInfo* first = index.GetAreaInfo();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->layerCount, -1);
    EXPECT_TRUE(first->layerNames.empty());
    EXPECT_EQ(first->areaName, "");

    index.SetSourceRectangle(155, 35, 160, 40);
    EXPECT_EQ(index.GetAreaInfo()->paperRect[0], 155);
    index.RebuildIndexArea();
    const IDXAreaInfo* again = index.GetAreaInfo();
    ASSERT_NE(again, nullptr);
    const ANCRect whole = bare->GetPaperRect(), extents = bare->GetGroundRect();
    EXPECT_EQ(std::vector<double>(again->paperRect, again->paperRect + 4),
              std::vector<double>({whole.x0, whole.y0, whole.x1, whole.y1}));
    EXPECT_EQ(std::vector<double>(again->gridRect, again->gridRect + 4),
              std::vector<double>(again->paperRect, again->paperRect + 4));
    EXPECT_EQ(std::vector<double>(again->groundRect, again->groundRect + 4),
              std::vector<double>({extents.x0, extents.y0, extents.x1, extents.y1}));
    EXPECT_EQ(again->areaId, bare->GetAreaId());
  });
}

}  // namespace
}  // namespace idxareainfo_test

// The aggregate and dissolve dialog headless: what opens for which layer,
// the warnings and refusals of its checks, the definitions its tables give
// and dissolves run from it into a new layer and into the input itself.
#include "cv/attrtables/aggregatedissolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/render/objects/tyrnfile.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/panels/caltable.h"
#include "cv/panels/layerchooser.h"
#include "projectfixture.h"
#include "wux/button.h"
#include "wux/display.h"

namespace aggregatedissolve_test {
namespace {

std::vector<std::string> gSaid;  // titles and texts of the dialogs shown
int gAnswer = 1;

int Answer(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  std::string text;
  for (char** l = lines; l && *l; ++l) text += std::string(text.empty() ? "" : "\n") + *l;
  gSaid.push_back(std::string(title ? title : "") + "|" + text);
  return gAnswer;
}

// A native file: "TopoLine", an arc topology of three arcs joined end to end
// (KIND a a b, LEN 1 2 4), a table layer "Notes" and a point layer "Wells".
std::string WriteFile(const std::string& path) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 64, 0, 1, "");
  if (!fp) return "";
  GDBLayer_t* arcs = GDBCreateTopoLayers(fp, "", 1, "", 0, "");
  GDBLayer_t* nodes = arcs->psTopo->psNodeLayer;
  GDBAddField(arcs, "KIND", GDB_FIELD_STRING, nullptr);
  GDBAddField(arcs, "LEN", GDB_FIELD_INTEGER, nullptr);
  const GDBVertex lines[3][2] = {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{20, 0, 0}, {30, 0, 0}}};
  const char* kinds[] = {"a", "a", "b"};
  for (int k = 0; k < 3; ++k) {
    const int id = GDBCreateShape(arcs, -1);
    GDBSetVertices(arcs, id, 2, lines[k]);
    GDBSetValueString(arcs, id, GDBGetFieldIndex(arcs, "KIND"), kinds[k]);
    GDBSetValue(arcs, id, GDBGetFieldIndex(arcs, "LEN"), 1 << k);
  }
  GDBPolig(arcs, nodes, nullptr, nullptr, nullptr);
  GDBLayer_t* notes = GDBCreateLayer(fp, "Notes", "Notes", "");
  GDBAddField(notes, "TEXT", GDB_FIELD_STRING, nullptr);
  GDBSetLayerType(notes, GDB_LTYPE_TABLE);
  GDBLayer_t* wells = GDBCreateLayer(fp, "Wells", "Wells", "");
  GDBAddField(wells, "DEPTH", GDB_FIELD_INTEGER, nullptr);
  const GDBVertex at{5, 5, 0};
  GDBSetVertices(wells, GDBCreateShape(wells, -1), 1, &at);
  GDBSetLayerType(wells, GDB_LTYPE_POINTS);
  // A plain line layer: two touching streets of KIND a and a stray
  // vertex of KIND b.
  GDBLayer_t* streets = GDBCreateLayer(fp, "Streets", "Streets", "");
  GDBSetLayerType(streets, GDB_LTYPE_ARCS);
  GDBAddField(streets, "KIND", GDB_FIELD_STRING, nullptr);
  const GDBVertex street[3][2] = {{{0, 50, 0}, {10, 50, 0}}, {{10, 50, 0}, {20, 50, 0}}, {{5, 60, 0}, {5, 60, 0}}};
  for (int k = 0; k < 3; ++k) {
    const int id = GDBCreateShape(streets, -1);
    GDBSetVertices(streets, id, k == 2 ? 1 : 2, street[k]);
    GDBSetValueString(streets, id, 0, k == 2 ? "b" : "a");
  }
  GDBUnlinkTopoLayers(arcs);
  GDBClose(fp);
  return path;
}

class AggregateDissolveTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    former = WUXSetDialogShower(Answer);
    gSaid.clear();
    gAnswer = 1;
    path = WriteFile(dir.file("roads.zyq"));
    fileId = Files()->OpenFile(path.c_str(), "r+");
    ASSERT_GE(fileId, 0);
    fp = Files()->FindById(fileId)->GetGDBFile();
  }
  void TearDown() override {
    if (YXTGDBAaDAtt* open = YXTGDBAaDAtt::Current()) open->DestroyNow();
    // The dialogs' windows go before their display does.
    projectfixture::Deliver();
    for (int seg = GDBTopoSegNext(fp, GDB_TOPO_ARCS, 0); seg > 0; seg = GDBTopoSegNext(fp, GDB_TOPO_ARCS, seg))
      if (GDBLayer_t* layer = GDBGetLayer(fp, seg))
        if (layer->psTopo) GDBUnlinkTopoLayers(layer);
    WUXSetDialogShower(former);
    ProjectFixture::TearDown();
  }
  // The rendering layer of the file's layer of that name.
  TYRNObject* Layer(const char* name) {
    for (int seg = 1; seg < 16; ++seg)
      if (GDBLayer_t* layer = GDBGetLayer(fp, seg); layer && std::string(layer->pszName) == name)
        return fp2TYRNFile(fp)->GetLayerRef(116, seg);
    return nullptr;
  }
  GDBLayer_t* GDB(const char* name) {
    for (int seg = 1; seg < 16; ++seg)
      if (GDBLayer_t* layer = GDBGetLayer(fp, seg); layer && std::string(layer->pszName) == name) return layer;
    return nullptr;
  }
  // The layer's text in the choosers.
  std::string Shown(const char* name) {
    GDBLayer_t* layer = GDB(name);
    FMLayerInfo* info = layer ? Files()->FindLayer(fileId, 116, GDBLayer2Segment(layer)) : nullptr;
    const char* text = info ? info->GetFullDescription() : nullptr;
    return text ? text : "";
  }
  bool Said(const std::string& text) const {
    for (const std::string& s : gSaid)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  // The row of the table for the field.
  static int Row(YXTCalTable* table, const char* field) {
    for (int r = 0; r < table->GetRowCount(); ++r)
      if (std::string(table->GetRowName(r)) == field) return r;
    return -1;
  }
  WUXDialogShower former = nullptr;
  std::string path;
  int fileId = -1;
  FILE* fp = nullptr;
};

}  // namespace

TEST_F(AggregateDissolveTest, WhatOpensForWhichLayer) {
  // No layer and no active layer: aggregating opens nothing.
  EXPECT_EQ(YXTGDBAaDAtt::Open(display.get(), nullptr, YXTGDBAaDAtt::kAggregate), nullptr);
  // Dissolving opens with empty choosers.
  YXTGDBAaDAtt* empty = YXTGDBAaDAtt::Open(display.get(), nullptr, YXTGDBAaDAtt::kDissolve);
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->GetOutputChooser()->IsSensitive());
  empty->DestroyNow();
  // Points are dissolved as all shapes, whatever adjacency.
  YXTGDBAaDAtt* points = YXTGDBAaDAtt::Open(display.get(), Layer("Wells"), YXTGDBAaDAtt::kDissolve);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->GetOptionRadio()->GetSelection(nullptr), 1);
  EXPECT_FALSE(points->GetOptionRadio()->IsSensitive());
  EXPECT_TRUE(gSaid.empty());
  points->DestroyNow();
  // A table has nothing to dissolve.
  YXTGDBAaDAtt* table = YXTGDBAaDAtt::Open(display.get(), Layer("Notes"), YXTGDBAaDAtt::kDissolve);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(Said("Warning|Current input layer can not be used for Dissolve\nbecause it has no geographic data."))
      << (gSaid.empty() ? "" : gSaid[0]);
  table->DestroyNow();
}

TEST_F(AggregateDissolveTest, DefinitionsOfTheTables) {
  YXTGDBAaDAtt* dialog = YXTGDBAaDAtt::Open(display.get(), Layer("TopoLine"), YXTGDBAaDAtt::kAggregate);
  ASSERT_NE(dialog, nullptr);
  YXTCalTable* simple = dialog->GetSimpleTable();
  const int kind = Row(simple, "KIND"), len = Row(simple, "LEN");
  ASSERT_GE(kind, 0);
  ASSERT_GE(len, 0);
  simple->ToggleBasedOn(kind);
  simple->RowFunction[len] = 3;  // Sum
  dialog->BuildDefinitions();
  auto codes = [&] {
    std::vector<int> out;
    for (const AttAggrDef& def : dialog->GetInput().GetAttDefs()) out.push_back(def.GetAggrFunc());
    return out;
  };
  EXPECT_EQ(codes(), (std::vector<int>{AGGR_BASED_ON, 2}));
  // Advanced: Sum, Mean and a weight give three definitions.
  dialog->SwitchSimpleAdvanced();
  YXTCalTable* advanced = dialog->GetAdvancedTable();
  EXPECT_EQ(advanced->RowFunctions[Row(advanced, "KIND")][0], 0);  // Based on carried over
  auto& states = advanced->RowFunctions[Row(advanced, "LEN")];
  EXPECT_EQ(states[3], 1);
  states[4] = 1;
  states[YXTCalTable::kWeighted] = GDBGetFieldIndex(GDB("TopoLine"), "LEN");
  dialog->BuildDefinitions();
  EXPECT_EQ(codes(), (std::vector<int>{AGGR_BASED_ON, 2, 3, 11}));
  // Back to simple: the first of the functions stays.
  dialog->SwitchSimpleAdvanced();
  EXPECT_EQ(simple->RowFunction[len], 3);
  EXPECT_EQ(simple->RowFunction[kind], 0);
  dialog->GetCountBox()->SetPressed(1, 0);
  dialog->BuildDefinitions();
  EXPECT_EQ(codes(), (std::vector<int>{AGGR_BASED_ON, 2, AGGR_COUNT}));
}

TEST_F(AggregateDissolveTest, AttributesWithoutABasedOnRowMakeOneGroup) {
  YXTGDBAaDAtt* dialog = YXTGDBAaDAtt::Open(display.get(), Layer("TopoLine"), YXTGDBAaDAtt::kAggregate);
  ASSERT_NE(dialog, nullptr);
  YXTCalTable* simple = dialog->GetSimpleTable();
  simple->RowFunction[Row(simple, "LEN")] = 3;
  dialog->BuildDefinitions();
  GDBLayer_t* result = dialog->Aggregate();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(GDBGetNumShapes(result), 1);
  EXPECT_EQ(GDBGetValue(result, GDBGetFirst(result), GDBGetFieldIndex(result, "SUM(LEN)")), 7);
}

TEST_F(AggregateDissolveTest, ALayerOfTheInputsTopologyIsRefusedAsOutput) {
  YXTGDBAaDAtt* dialog = YXTGDBAaDAtt::Open(display.get(), Layer("TopoLine"), YXTGDBAaDAtt::kDissolve);
  ASSERT_NE(dialog, nullptr);
  LayerChooser* out = dialog->GetOutputChooser();
  out->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  out->SetFileName(path.c_str());
  out->SetLayerText(Shown("Node").c_str(), 1);
  projectfixture::Deliver();
  ASSERT_EQ(out->GetGDBLayer(), GDB("Node"));
  dialog->Run();
  EXPECT_TRUE(Said("The output cannot be written to a segment that is referenced by the input."));
  EXPECT_EQ(YXTGDBAaDAtt::Current(), dialog);  // still open
}

TEST_F(AggregateDissolveTest, TheInputAsOutputAsksAndYesUpdatesIt) {
  YXTGDBAaDAtt* dialog = YXTGDBAaDAtt::Open(display.get(), Layer("TopoLine"), YXTGDBAaDAtt::kDissolve);
  ASSERT_NE(dialog, nullptr);
  LayerChooser* out = dialog->GetOutputChooser();
  out->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  out->SetFileName(path.c_str());
  projectfixture::Deliver();
  out->SetLayerText(Shown("TopoLine").c_str(), 1);
  projectfixture::Deliver();
  YXTCalTable* simple = dialog->GetSimpleTable();
  simple->ToggleBasedOn(Row(simple, "KIND"));
  simple->RowFunction[Row(simple, "LEN")] = 3;
  EXPECT_EQ(dialog->IsInPlace(), 1);
  gAnswer = 0;  // No: nothing happens
  dialog->Run();
  EXPECT_TRUE(Said("Are you sure you want to update input layer?"));
  EXPECT_EQ(GDBGetNumShapes(GDB("TopoLine")), 3);
  ASSERT_EQ(YXTGDBAaDAtt::Current(), dialog);
  gAnswer = 1;
  dialog->Run();
  EXPECT_EQ(YXTGDBAaDAtt::Current(), nullptr);
  GDBLayer_t* roads = GDB("TopoLine");
  ASSERT_NE(roads, nullptr);
  EXPECT_EQ(GDBGetNumShapes(roads), 2);
}

// A layer without topology is dissolved too: the touching streets become
// one, and the stray vertex is carried over and listed with its new id.
TEST_F(AggregateDissolveTest, APlainLayerIsDissolvedAndItsLeftoversListed) {
  YXTGDBAaDAtt* dialog = YXTGDBAaDAtt::Open(display.get(), Layer("Streets"), YXTGDBAaDAtt::kDissolve);
  ASSERT_NE(dialog, nullptr);
  LayerChooser* out = dialog->GetOutputChooser();
  out->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  out->SetFileName(path.c_str());
  projectfixture::Deliver();
  out->SetLayerText("Joined", 1);
  projectfixture::Deliver();
  YXTCalTable* simple = dialog->GetSimpleTable();
  simple->ToggleBasedOn(Row(simple, "KIND"));
  dialog->Run();
  EXPECT_EQ(YXTGDBAaDAtt::Current(), nullptr) << (gSaid.empty() ? "" : gSaid.back());
  GDBLayer_t* joined = GDB("Joined");
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(GDBGetNumShapes(joined), 2);
  EXPECT_TRUE(Said("Dissolve completed but the following shapes were not processed:\nOriginal ID  -  New ID:\n     2"))
      << (gSaid.empty() ? "" : gSaid.back());
}

// A thematic channel of 3 by 2 pixels, classes 3 7 5 / 3 9 5, joined by
// CLASS to a table whose records group 3 and 7 (GRP 1) apart from 5; class
// 9 has no record.
std::string WriteClassMap(const std::string& path, const char* noData) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 3, 2, 1, 2, "BAND");
  if (!fp) return "";
  const float pixels[6] = {3, 7, 5, 3, 9, 5};
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, 3, 2, const_cast<float*>(pixels), 3, 2, 1, &channel);
  if (noData) GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", noData);
  GDBLayer_t* table = GDBCreateLayer(fp, "Classes", "Classes", "");
  const int key = GDBAddField(table, "CLASS", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(table, "GRP", GDB_FIELD_INTEGER, nullptr);
  GDBSetLayerType(table, GDB_LTYPE_TABLE);
  for (int k : {3, 7, 5}) {
    const int id = GDBCreateShape(table, -1);
    GDBSetValue(table, id, key, k);
    GDBSetValue(table, id, key + 1, k == 5 ? 2 : 1);
  }
  GDBRasterAddJoin(fp, channel, table, key);
  GDBClose(fp);
  return path;
}

// The dissolve of a thematic layer of the map runs into a new channel of
// its file when every value has a record or is the no-data value, and is
// refused with its message, writing nothing, when a value has neither.
TEST_F(AggregateDissolveTest, AThematicRasterDissolvesIntoANewChannelOrIsRefused) {
  for (const char* noData : {"9", static_cast<const char*>(nullptr)}) {
    gSaid.clear();
    const std::string classes = WriteClassMap(dir.file(noData ? "classes.zyq" : "bare.zyq"), noData);
    const int id = Files()->OpenFile(classes.c_str(), "r+");
    ASSERT_GE(id, 0);
    FILE* raster = Files()->FindById(id)->GetGDBFile();
    TYRNMapLayer* shown = TYRNMapLayerFactory::Instance(project)->CreateLayer(raster, 2, 1);
    ASSERT_NE(shown, nullptr);
    YXTGDBAaDAtt* dialog = YXTGDBAaDAtt::Open(display.get(), shown, YXTGDBAaDAtt::kDissolve);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetInput().GetType(), 65654);
    EXPECT_FALSE(Said("no geographic data"));
    EXPECT_EQ(dialog->GetDiagonalBox()->GetPressed(), 1);
    dialog->GetOptionRadio()->SetSelection(1, 1, 0);
    projectfixture::Deliver();
    EXPECT_EQ(dialog->GetDiagonalBox()->GetPressed(), 0);
    LayerChooser* out = dialog->GetOutputChooser();
    out->GetOutputTypeMenu()->SetSelection(1, 1, 0);
    out->SetFileName(classes.c_str());
    projectfixture::Deliver();
    out->SetLayerText("Dissolved", 1);
    projectfixture::Deliver();
    YXTCalTable* simple = dialog->GetSimpleTable();
    // The join's key row is the fixed one, cannot be made Based on, and
    // stays fixed in the other table.
    const int key = Row(simple, "CLASS");
    ASSERT_GE(key, 0);
    EXPECT_EQ(simple->GetFixedRow(), key);
    const int grp = Row(simple, "GRP");
    simple->CellPressed(-1, key, 1, 0, 0);
    EXPECT_EQ(simple->RowFunction[static_cast<size_t>(key)], -1);
    dialog->SwitchSimpleAdvanced();
    EXPECT_EQ(dialog->GetAdvancedTable()->GetFixedRow(), key);
    dialog->SwitchSimpleAdvanced();
    simple->ToggleBasedOn(grp);
    dialog->Run();
    if (!noData) {
      EXPECT_TRUE(
          Said("There is no Metadata for NO_DATA_VALUE or\n Pixel value exists without a corresponding "
               "attribute record"))
          << (gSaid.empty() ? "" : gSaid.back());
      EXPECT_EQ(GDBChanNum(raster), 1);
      EXPECT_EQ(YXTGDBAaDAtt::Current(), dialog);
      dialog->DestroyNow();
      projectfixture::Deliver();
      shown->DestroyNow();
      continue;
    }
    EXPECT_EQ(YXTGDBAaDAtt::Current(), nullptr) << (gSaid.empty() ? "" : gSaid.back());
    ASSERT_EQ(GDBChanNum(raster), 2);
    float pixels[6] = {};
    const int channel = 2;
    GDBRealChanIO(raster, 0, 0, 0, 3, 2, pixels, 3, 2, 1, &channel);
    EXPECT_EQ(std::vector<float>(pixels, pixels + 6), (std::vector<float>{3, 3, 5, 3, 9, 5}));
    GDBLayer_t* table = GDBRasterGetJoinLayer(raster, 2, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(GDBGetNumShapes(table), 2);
    shown->DestroyNow();
  }
}

}  // namespace aggregatedissolve_test

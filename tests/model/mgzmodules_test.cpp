// The vector clean-up modules on small layers: the shapes a run is limited
// to by selection or representation codes (the Douglas filter against
// shapely), the parameter tables and their access, joining in place, the
// edge-matching seam rule and the catalogue that lists the kinds.
#include "model/mgzmodules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "model/mgzcatalogue.h"
#include "testsupport.h"

namespace mgzmodules_test {

namespace {

using Line = std::vector<GDBVertex>;

// A map layer over a data layer of the case, with a style table when one
// is given.
class FakeMapLayer : public TYRNMapVectorLayer {
 public:
  FakeMapLayer(GDBLayer_t* data, RSTAbstract* table) : TYRNMapVectorLayer(0), data_(data), table_(table) {}
  GDBLayer_t* GetGDBLayer() override { return data_; }
  RSTAbstract* GetRST(int) override { return table_; }

 private:
  GDBLayer_t* data_;
  RSTAbstract* table_;
};

// Small zig-zags below the tolerance around one peak above it, each line
// different so that a mix-up of ids shows.
Line ZigZag(int n) {
  Line l;
  for (int i = 0; i <= 8; ++i)
    l.push_back(GDBVertex{i * 1.0, (i % 2) * 0.2 + (i == 3 + n % 3 ? 1.0 + 0.25 * n : 0.0) + 0.02 * n * i, 0});
  return l;
}

class CleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, "cleanup", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    in = GDBCreateLayer(fp, "In", "D", "");
    out = GDBCreateLayer(fp, "Out", "D", "");
    GDBAddField(in, "Key", GDB_FIELD_INTEGER, nullptr);
    for (int n = 0; n < 5; ++n) {
      lines.push_back(ZigZag(n));
      const int id = GDBCreateShape(in, -1);
      GDBSetVertices(in, id, static_cast<int>(lines.back().size()), lines.back().data());
    }
  }
  void TearDown() override {
    if (map) map->DestroyNow();
    if (table) table->DestroyNow();
    GDBClose(fp);
  }
  static Line Read(GDBLayer_t* layer, int id) {
    GDBShape* s = GDBGetShape(layer, id);
    Line l;
    if (s) l.assign(s->pasVertices, s->pasVertices + s->nVertices);
    GDBShapeFree(layer, s);
    return l;
  }
  static std::string Text(const Line& l) {
    std::ostringstream text;
    for (const GDBVertex& v : l) text << v.x << "," << v.y << " ";
    return text.str();
  }
  // shapely's simplification of each line, without keeping topology.
  std::vector<std::string> Shapely(const std::vector<int>& ids, double tolerance) const {
    std::ostringstream script;
    script << "from shapely.geometry import LineString\n";
    for (int id : ids) {
      script << "print(' '.join('%g,%g' % c for c in LineString([";
      for (const GDBVertex& v : lines[static_cast<size_t>(id)]) script << "(" << v.x << "," << v.y << "),";
      script << "]).simplify(" << tolerance << ", preserve_topology=False).coords) + ' ')\n";
    }
    const std::string path = dir.file("simplify.py");
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(script.str().c_str(), f);
    std::fclose(f);
    std::vector<std::string> result;
    FILE* pipe = popen(("/usr/bin/python3 '" + path + "'").c_str(), "r");
    char row[4096];
    while (pipe && std::fgets(row, sizeof row, pipe)) {
      std::string s(row);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      result.push_back(s);
    }
    if (pipe) pclose(pipe);
    return result;
  }
  static bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }
  // The simplified ids of a Douglas run with the module's filters set.
  std::vector<int> Simplified(MGZModFilterDouglas* module) {
    EXPECT_EQ(module->SetParameterValue(0, MGZ_PARAM_REAL, 0.5), 1);
    EXPECT_EQ(module->Run(), 1);
    std::vector<int> changed;
    for (int id = 0; id < 5; ++id)
      if (Text(Read(out, id)) != Text(lines[static_cast<size_t>(id)])) changed.push_back(id);
    return changed;
  }

  TempDir dir;
  FILE* fp = nullptr;
  GDBLayer_t* in = nullptr;
  GDBLayer_t* out = nullptr;
  std::vector<Line> lines;
  FakeMapLayer* map = nullptr;
  RST* table = nullptr;
};

TEST_F(CleanupTest, DouglasWithTheSelectionSimplifiesExactlyTheSelectedLinesAsShapelyDoes) {
  if (!HaveShapely()) GTEST_SKIP() << "shapely for python3 is not installed";
  map = new FakeMapLayer(in, nullptr);
  const int selected[] = {0, 2, 4};
  GDBSetLayerSelection(in, selected, 3);
  MGZModFilterDouglas module;
  module.SetInput(map);
  module.SetOutput(out);
  module.SetUseSelection(1);
  ASSERT_EQ(module.IsValid(), 1);
  EXPECT_EQ(Simplified(&module), (std::vector<int>{0, 2, 4}));
  const std::vector<std::string> expected = Shapely({0, 2, 4}, 0.5);
  ASSERT_EQ(expected.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Text(Read(out, selected[k])), expected[static_cast<size_t>(k)]) << k;
  EXPECT_EQ(Text(Read(out, 1)), Text(lines[1])) << "unselected lines are copied as they are";
}

TEST_F(CleanupTest, RepresentationCodesPickTheirShapesSkipUnknownKeysAndMatchingNothingMeansAll) {
  table = new RST(1, "Roads", 0);
  const int group = table->CreateGroup("Lines", -1, 0);
  // Codes other than the field's starting value of 0.
  ASSERT_NE(table->CreateDefaultREPStyle("Road", group, 5, 0), nullptr);
  ASSERT_NE(table->CreateDefaultREPStyle("Track", group, 6, 0), nullptr);
  ASSERT_EQ(LUTSetRepCodeField(in, "Key"), 1);
  const int road = table->GetREPCodeByKey("Road");
  ASSERT_EQ(road, 5);
  for (int id : {1, 3}) {
    GDBField value;
    value.i = road;
    GDBSetFieldValue(in, id, in->nREPCodeField, value);
  }
  map = new FakeMapLayer(in, table);
  struct Case {
    std::vector<const char*> keys;
    std::vector<int> simplified;
  } cases[] = {{{"Road", "Unknown"}, {1, 3}}, {{"Track"}, {0, 1, 2, 3, 4}}, {{}, {0, 1, 2, 3, 4}}};
  for (const Case& c : cases) {
    for (int id = 0; id < 5; ++id) GDBDeleteShape(out, id);
    StringList keys = nullptr;
    for (const char* key : c.keys) keys = AddStringToList(keys, key);
    MGZModFilterDouglas module;
    module.SetInput(map);
    module.SetOutput(out);
    module.SetUseSelection(1);  // replaced by the codes
    module.SetUseREPCode(1);
    module.SetREPCodeKeys(keys);
    DestroyStringList(keys);
    EXPECT_EQ(Simplified(&module), c.simplified) << c.keys.size();
  }
}

TEST(CleanupParameters, EachKindStartsWithItsTableAndTakesOnlyValuesOfTheRightType) {
  struct Case {
    int kind;
    const char* name;
    int type;
    double byDefault, current;
  } cases[] = {{1, "Minimal Area Value", MGZ_PARAM_REAL, 10000000.0, 0.5},
               {2, "Line Simplification Tolerance", MGZ_PARAM_REAL, 100.0, 0.5},
               {7, "Slide Value", MGZ_PARAM_REAL, 0.5, 0.5},
               {8, "Boyle Factor", MGZ_PARAM_REAL, 0.5, 0.5},
               {9, "Tolerance Value", MGZ_PARAM_REAL, 0.5, 0.5},
               {10, "Tolerance Value", MGZ_PARAM_REAL, 0.0, 0.0},
               {4, "Tolerance Value", MGZ_PARAM_REAL, 0.0, 0.0},
               {5, "Tolerance Value", MGZ_PARAM_REAL, 0.0, 0.0}};
  for (const Case& c : cases) {
    TYRNOwned<MGZModule> made(MGZModule::Create(nullptr, c.kind));
    auto* module = dynamic_cast<MGZModSimpleModule*>(made.get());
    ASSERT_NE(module, nullptr) << c.kind;
    EXPECT_STREQ(module->GetParameterName(0), c.name) << c.kind;
    EXPECT_EQ(module->GetParameterType(0), c.type) << c.kind;
    EXPECT_EQ(module->GetRealParameter(0, 0), c.byDefault) << c.kind;
    EXPECT_EQ(module->GetRealParameter(0, 1), c.current) << c.kind;
  }
  TYRNOwned<MGZModule> collapse(MGZModule::Create(nullptr, 0));
  EXPECT_EQ(dynamic_cast<MGZModSimpleModule*>(collapse.get())->GetParameterCount(), 0);
  MGZModAreaClosure closure;
  EXPECT_STREQ(closure.GetParameterChoices(1), "Strait Line|Extend Lines");

  MGZModSmoothBoyle boyle;
  EXPECT_STREQ(boyle.GetParameterName(1), "Look Ahead");
  EXPECT_EQ(boyle.SetParameterValue(1, MGZ_PARAM_REAL, 3.5), 0) << "a real value on an integer";
  EXPECT_EQ(boyle.GetIntParameter(1, 1), 2);
  EXPECT_EQ(boyle.SetParameterValue(1, MGZ_PARAM_INTEGER, 7), 1);
  EXPECT_EQ(boyle.GetIntParameter(1, 1), 7);
  EXPECT_EQ(boyle.GetIntParameter(1, 0), 2) << "the default stays";
  // Out of range.
  EXPECT_EQ(boyle.GetParameterName(2), nullptr);
  EXPECT_EQ(boyle.GetParameterType(-1), MGZ_PARAM_NONE);
  EXPECT_EQ(boyle.GetIntParameter(5, 1), -1);
  EXPECT_EQ(boyle.GetRealParameter(5, 1), -1.0);
  EXPECT_EQ(boyle.SetParameterValue(2, MGZ_PARAM_INTEGER, 1), 0);
  // A record without a name is not added; one of an unknown type is, with
  // its name and type only.
  EXPECT_EQ(boyle.AddParameter(nullptr, MGZ_PARAM_FLAG, 0, 0), 0);
  EXPECT_EQ(boyle.GetParameterCount(), 2);
  EXPECT_EQ(boyle.AddParameter("Odd", 7), 0);
  EXPECT_EQ(boyle.GetParameterCount(), 3);
  EXPECT_EQ(boyle.GetParameterType(2), 7);
  EXPECT_EQ(boyle.AddParameter("Count", MGZ_PARAM_INTEGER, 1, 2, 0, 9), 1);
  EXPECT_EQ(boyle.GetIntParameter(3, 0), 1);
  EXPECT_EQ(boyle.GetIntParameter(3, 1), 2);
}

TEST_F(CleanupTest, AModuleWithoutOutputChangesItsInputAndWithoutInputDoesNotRun) {
  // Two lines meeting end to start within the tolerance become one.
  GDBLayer_t* roads = GDBCreateLayer(fp, "Roads", "D", "");
  const Line a{{0, 0, 0}, {5, 0, 0}}, b{{5.2, 0, 0}, {10, 0, 0}};
  for (const Line* l : {&a, &b}) GDBSetVertices(roads, GDBCreateShape(roads, -1), 2, l->data());
  map = new FakeMapLayer(roads, nullptr);
  MGZModJoinning joining;
  EXPECT_EQ(joining.Run(), 0) << "no input";
  EXPECT_EQ(joining.IsValid(), 0);
  joining.SetInput(map);
  EXPECT_EQ(joining.GetInputData(), roads);
  ASSERT_EQ(joining.SetParameterValue(0, MGZ_PARAM_REAL, 0.5), 1);
  EXPECT_EQ(joining.Run(), 1);
  int count = 0;
  for (int id = GDBGetFirst(roads); id != -1; id = GDBGetNext(roads, id)) ++count;
  EXPECT_EQ(count, 1);

  // Simplification that needs a topology leaves a plain layer alone.
  MGZModSaalfeld saalfeld;
  saalfeld.SetInput(map);
  testing::internal::CaptureStdout();
  EXPECT_EQ(saalfeld.Run(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "The Input Layer must be Topological.\n");
}

TEST(CleanupEdgeMatch, TheSeamMustRunAlongOneAxisAndTheListsAndTolerancesBeSet) {
  TYRNMapVectorLayer* fixed = new TYRNMapVectorLayer(0);
  TYRNMapVectorLayer* variable = new TYRNMapVectorLayer(0);
  MGZModEdgeMatch module;
  EXPECT_EQ(module.GetSeamStart().x, -1.0);
  EXPECT_EQ(module.GetSeamEnd().y, -1.0);
  module.SetFixedLayers(&fixed, 1);
  module.SetVariableLayers(&variable, 1);
  module.SetEdgeTolerance(1);
  module.SetMatchTolerance(1);
  struct Case {
    double x1, y1, x2, y2;
    int valid;
  } cases[] = {{0, 0, 10, 5, 0}, {0, 0, 0, 5, 1}, {0, 0, 10, 0, 1}, {3, 3, 3, 3, 0}};
  for (const Case& c : cases) {
    module.SetSeam(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(module.IsValid(), c.valid) << c.x2 << "," << c.y2;
  }
  module.SetMatchTolerance(0);
  EXPECT_EQ(module.IsValid(), 0);
  EXPECT_EQ(module.Run(), 0);
  module.SetMatchTolerance(1);
  module.SetFixedLayers(&fixed, 0);
  EXPECT_TRUE(module.GetFixedLayers().empty());
  EXPECT_EQ(module.IsValid(), 0);
  fixed->DestroyNow();
  variable->DestroyNow();
}

TEST(CleanupCatalogue, TheManagerListsTheKindsByCategoryAndMakesModulesOnlyForKindsWithAClass) {
  MGZModuleMgr* manager = new MGZModuleMgr(nullptr, "ModuleMgr", 1);
  EXPECT_EQ(manager->HasAllCategories(), 1);
  ASSERT_EQ(manager->GetCategories().size(), 2u);
  auto kinds = [](const MGZAvCategorie* c) {
    std::vector<int> k;
    for (const MGZAvModule* m : c->GetModules()) k.push_back(m->GetKind());
    return k;
  };
  const MGZAvCategorie* general = manager->GetCategories()[0];
  MGZAvCategorie* cleaning = manager->GetCategories()[1];
  EXPECT_STREQ(general->GetDisplayName(), "Generalization");
  EXPECT_EQ(kinds(general), (std::vector<int>{0, 3, 19}));
  EXPECT_STREQ(cleaning->GetDisplayName(), "Vector Cleaning");
  EXPECT_EQ(kinds(cleaning), (std::vector<int>{1, 2, 4, 5, 6, 15, 16, 17, 18}));
  ASSERT_EQ(cleaning->GetSubCategories().size(), 2u);
  MGZAvCategorie* simplification = cleaning->GetSubCategories()[0];
  EXPECT_STREQ(simplification->GetDisplayName(), "Simplification");
  EXPECT_EQ(kinds(simplification), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_STREQ(cleaning->GetSubCategories()[1]->GetDisplayName(), "Smoothing");
  EXPECT_EQ(kinds(cleaning->GetSubCategories()[1]), (std::vector<int>{7, 8, 9}));
  EXPECT_STREQ(simplification->GetNameRef(), "SubCat_2_SubCat_1_ModuleMgr");
  EXPECT_STREQ(simplification->GetModules()[0]->GetNameRef(), "Mod_10_SubCat_2_SubCat_1_ModuleMgr");
  EXPECT_STREQ(MGZModuleKindName(20), "Unknown Module");
  EXPECT_STREQ(MGZCategoryName(4), "Unknown Category");
  {
    TraceCapture trace(3);
    GetTYRNRegistry()->SetDebugMode("MGZModuleMgr", 3);
    EXPECT_EQ(manager->AddCategorie(2), 0);
    GetTYRNRegistry()->SetDebugMode("MGZModuleMgr", 0);
    ASSERT_FALSE(trace.calls().empty());
    EXPECT_EQ(trace.calls().back(), "Not yet implemented\n");
  }
  // Taking an entry out, or destroying it, clears the complete flag; a
  // destroyed entry leaves its list.
  EXPECT_EQ(simplification->RemoveModule(12, 0), 1);
  EXPECT_EQ(simplification->HasAllModules(), 0);
  EXPECT_EQ(kinds(simplification), (std::vector<int>{10, 11, 13, 14}));
  EXPECT_EQ(simplification->AddModule(12), 1);
  EXPECT_EQ(simplification->HasAllModules(), 1);
  EXPECT_EQ(simplification->RemoveModule(12, 1), 1);
  EXPECT_EQ(simplification->FindModule(12), -1);
  EXPECT_EQ(simplification->RemoveModule(12, 1), 0);
  EXPECT_EQ(cleaning->RemoveSubCategorie(3, 1), 1);
  EXPECT_EQ(cleaning->GetSubCategories().size(), 1u);
  EXPECT_EQ(cleaning->HasAllSubCategories(), 0);
  EXPECT_EQ(manager->RemoveCategorie(0, 1), 1);
  EXPECT_EQ(manager->FindCategorie(0), -1);
  EXPECT_EQ(manager->HasAllCategories(), 0);

  EXPECT_EQ(manager->CreateModule(3), nullptr) << "listed, but without a module";
  MGZModule* douglas = manager->CreateModule(10);
  ASSERT_NE(douglas, nullptr);
  EXPECT_STREQ(douglas->GetClassName(), "MGZModFilterDouglas");
  EXPECT_TRUE(douglas->IsA("MGZModFilter"));
  EXPECT_TRUE(douglas->IsA("MGZModSimpleModule"));
  EXPECT_EQ(manager->DestroyModule(douglas), 1);
  manager->DestroyNow();
}

}  // namespace

}  // namespace mgzmodules_test

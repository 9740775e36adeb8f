/*
 * Checks the helpers that layer and table editing rests on: reading and comparing range keys,
 * listing and binding fields, counting and collecting tables, and painting colour ramps. Tests
 * that need a project, a map or vector layers get them from an EditingApp, while the pure text
 * checks run without one. Strings, string lists, arrays and images that the helpers return belong
 * to the caller, so the tests release them, text by way of Taken and Names. Tables and objects
 * attached to no map or layer are destroyed explicitly at the end of their test.
 */
#include "cv/editing/layerrsthelpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/stringlist.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnpct.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "editingfixture.h"
#include "testsupport.h"
#include "wux/image.h"

namespace layerrsthelpers_test {
namespace {

using editingtest::EditingApp;
using editingtest::Square;

// Takes ownership of a malloc'ed string, copying it before the free so that it can be used inside
// an expectation without leaking. A null result becomes "(null)", which lets a rejected key sit in
// the same case table as the accepted ones.
std::string Taken(char* text) {
  std::string copy = text ? text : "(null)";
  std::free(text);
  return copy;
}

// Consumes the list: the entries are copied up to the terminating null pointer and the list is
// then destroyed, so the caller must not use it again. A null list gives an empty vector.
std::vector<std::string> Names(StringList list) {
  std::vector<std::string> names;
  for (int i = 0; list && list[i]; ++i) names.emplace_back(list[i]);
  DestroyStringList(list);
  return names;
}

// Open ranges exclude their bound by moving it 0.001 inwards, so ">10" starts at 10.001 and "<5"
// ends at 4.999. In "-3:4" the leading minus is a sign and the colon the separator, and the text
// comes back with " - " between the bounds.
TEST(ParseRangeKey, KeysGiveTheirRangeAndTheirTextAsTheFieldShowsIt) {
  struct Case {
    const char* key;
    const char* text;
    double low, high;
  } cases[] = {
      {">10", ">10", 10.001, DBL_MAX}, {"<5", "<5", -DBL_MAX, 4.999}, {"5 - 7.5", "5 - 7.5", 5, 7.5},
      {"-3:4", "-3 - 4", -3, 4},       {"roads", "(null)", -1, -1},   {">ten", "(null)", -1, -1},
      {"5 -", "(null)", -1, -1},
  };
  for (const Case& c : cases) {
    // Preset to the values expected of rejected keys, so those rows show the caller's range
    // unchanged after a failed parse.
    double range[2] = {-1, -1};
    EXPECT_EQ(Taken(ParseRangeKey(c.key, range, nullptr, -1)), c.text) << c.key;
    EXPECT_DOUBLE_EQ(range[0], c.low) << c.key;
    EXPECT_DOUBLE_EQ(range[1], c.high) << c.key;
  }
  EXPECT_EQ(ParseRangeKey(nullptr, nullptr, nullptr, -1), nullptr);
}

TEST(ParseRangeKey, AnIntegerFieldShowsWholeNumbersAndAStringFieldTheValuesAsRead) {
  EditingApp app;
  TYRNMapVectorLayer* layer = app.AddLayer({{Square(0, 0, 1, 1)}});
  ASSERT_NE(layer, nullptr);
  GDBLayer_t* data = layer->GetGDBLayer();
  const int group = GDBGetFieldIndex(data, "Group");
  const int key = GDBGetFieldIndex(data, "Key");
  ASSERT_GE(group, 0);
  double range[2] = {0, 0};
  // Only the text is cut to whole numbers, and by truncation: 5.7 shows as 5, not 6. The range
  // keeps its fractions, so the shown text cannot be used to recover the bounds.
  EXPECT_EQ(Taken(ParseRangeKey("5.7 - 8.2", range, data, group)), "5 - 8");
  EXPECT_DOUBLE_EQ(range[0], 5.7);
  EXPECT_DOUBLE_EQ(range[1], 8.2);
  EXPECT_EQ(Taken(ParseRangeKey("5.7 - 8.2", range, data, key)), "5.7 - 8.2");
  // A field index the layer does not have is no field.
  EXPECT_EQ(Taken(ParseRangeKey("1.5 - 2", range, data, 99)), "1.5 - 2");
}

// A result of 1 does not promise one well-formed number: "." and "1.2.3" pass, while "12." and
// "1-2" do not. Callers that need a value must still parse the text.
TEST(IsNumericText, SignsAndPointsAsTheRangeKeysUseThem) {
  struct Case {
    const char* text;
    int numeric;
  } cases[] = {{"12.", 0}, {"-.5", 1},   {".", 1}, {"12.5", 1},  {"+7", 1},
               {"1-2", 0}, {"1.2.3", 1}, {"", 0},  {nullptr, 0}, {"a1", 0}};
  for (const Case& c : cases) EXPECT_EQ(IsNumericText(c.text), c.numeric) << (c.text ? c.text : "null");
}

// An entry overlaps when the low bound lies in [low, high) of the entry or the high bound lies in
// (low, high]. Ranges that merely touch are therefore no overlap, which lets classes such as 0 -
// 10 and 10 - 15 stand side by side.
TEST(FindOverlappingRangeEntry, ALowInsideOrAHighEndInsideOverlapsAndTheExcludedRangeDoesNot) {
  EditingApp app;
  auto* rst = new RSTIndirect(1, "Classes", 0);
  const int group = rst->CreateGroup("Classes", -1, 0);
  for (const char* key : {"0 - 10", "15 - 30"}) ASSERT_NE(rst->CreateDefaultREPStyle(key, group, -1, 0), nullptr);
  TKVLutEntry_t* found = FindOverlappingRangeEntry(rst, 10, 20, 0, 0, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->key, "15 - 30") << "[0, 10) does not hold 10; 15 < 20 <= 30";
  found = FindOverlappingRangeEntry(rst, 5, 12, 0, 0, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->key, "0 - 10");
  // The last three arguments switch the exclusion on and name the range to pass over. With 0 - 10
  // excluded, only 15 - 30 is left, and neither 5 nor 12 falls inside it.
  EXPECT_EQ(FindOverlappingRangeEntry(rst, 5, 12, 1, 0, 10), nullptr);
  // Fits exactly between the entries: 10 is outside [0, 10) and 15 is outside (15, 30].
  EXPECT_EQ(FindOverlappingRangeEntry(rst, 10, 15, 0, 0, 0), nullptr);
  EXPECT_EQ(FindOverlappingRangeEntry(nullptr, 1, 2, 0, 0, 0), nullptr);
  rst->DestroyNow();
}

TEST(ConfirmSharedRSTChange, OnlyATableTwoLayersUseIsAskedAbout) {
  EditingApp app;
  // Static because the handler below is a lambda without captures, which can reach only variables
  // of static storage.
  static int asked = 0;
  static std::string name;
  // The handler is shared by the whole process, so the former one is kept and put back at the end;
  // otherwise later tests would get this one's answer of 0.
  SharedRSTQuestion former = SetSharedRSTQuestion([](const char* warning, const char*, const char*) {
    name = warning;
    ++asked;
    return 0;
  });
  auto* rst = new RSTIndirect(1, "Shared", 0);
  TYRNMapArea* area = app.map->GetCurrentArea();
  auto* first = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
  first->ChangeParent(area);
  first->SetRST(rst);
  // With a single user the change is allowed without a question, so the handler's refusal plays no
  // part yet.
  EXPECT_EQ(ConfirmSharedRSTChange(rst), 1);
  EXPECT_EQ(asked, 0);
  auto* second = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
  second->ChangeParent(area);
  second->SetRST(rst);
  EXPECT_EQ(CountRSTUses(rst), 2);
  EXPECT_EQ(ConfirmSharedRSTChange(rst), 0) << "the user said no";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(name, "DDAWARNING_MODIFY_REPEDITOR");
  EXPECT_EQ(ConfirmSharedRSTChange(nullptr), 1);
  SetSharedRSTQuestion(former);
}

// The numeric list also drops the shape id and the text field Key. The 4 handed to AddLayer is the
// geometry type read back further down.
TEST(GetThemeFieldNames, AVectorLayerOffersNoneShapeIdAndItsFieldsButTheGroupField) {
  EditingApp app;
  TYRNMapVectorLayer* layer = app.AddLayer({{Square(0, 0, 1, 1)}}, 4);
  ASSERT_NE(layer, nullptr);
  // RingStart is one of the reserved system names and must stay out of the lists, whereas the
  // ordinary Count must appear after the existing fields.
  GDBAddField(layer->GetGDBLayer(), "RingStart", GDB_FIELD_INTEGER, nullptr);
  GDBAddField(layer->GetGDBLayer(), "Count", GDB_FIELD_INTEGER, nullptr);
  EXPECT_EQ(Names(GetThemeFieldNames(layer)),
            (std::vector<std::string>{"None", "<Shape Id>", "Key", "Angle", "Count"}));
  EXPECT_EQ(Names(GetNumericThemeFieldNames(layer)), (std::vector<std::string>{"None", "Angle", "Count"}));
  // A layer without attributes offers only the pixel value.
  auto* notALayer = new TYRNObject(nullptr, "NotALayer");
  TYRNObject& other = *notALayer;
  EXPECT_EQ(Names(GetThemeFieldNames(&other)), std::vector<std::string>{"<Pixel Value>"});
  EXPECT_EQ(GetNumericThemeFieldNames(&other), nullptr);
  EXPECT_EQ(GetVectorLayerGeometryType(layer), 4);
  EXPECT_EQ(GetVectorLayerGeometryType(&other), 0);
  EXPECT_EQ(GetVectorLayerGeometryType(nullptr), 0);
  notALayer->DestroyNow();
}

// Binding replaces the layer's special field 0, which starts as Key. The source name is matched
// without regard to case, but the layer's own spelling is stored, so "CLASS" still binds "Class".
TEST(SetLayerRepCodeField, AClassificationTableBindsItsSourceFieldKeepingTheLayersSpelling) {
  EditingApp app;
  TYRNMapVectorLayer* layer = app.AddLayer({{Square(0, 0, 1, 1)}});
  ASSERT_NE(layer, nullptr);
  ASSERT_STREQ(layer->GetSpecialFieldName(0), "Key");
  GDBAddField(layer->GetGDBLayer(), "Class", GDB_FIELD_STRING, nullptr);
  auto* plain = new RSTIndirect(1, "Plain", 0);
  auto* classes = new RSTIndirect(1, "Classes", 0);
  classes->SetClassificationRST();
  ASSERT_EQ(classes->SetClassificationSource("Class"), 1);
  SetLayerRepCodeField(layer, plain);
  EXPECT_STREQ(layer->GetSpecialFieldName(0), "Key") << "a plain table binds nothing";
  SetLayerRepCodeField(layer, classes);
  EXPECT_STREQ(layer->GetSpecialFieldName(0), "Class");
  ASSERT_EQ(classes->SetClassificationSource("CLASS"), 1);
  SetLayerRepCodeField(layer, classes);
  EXPECT_STREQ(layer->GetSpecialFieldName(0), "Class") << "the layer's own spelling";
  // Null on either side must simply be accepted; there is nothing to compare afterwards.
  SetLayerRepCodeField(nullptr, classes);
  SetLayerRepCodeField(layer, nullptr);
  plain->DestroyNow();
  classes->DestroyNow();
}

TEST(CollectProjectRSTs, TheMapsTablesOnceEachWithoutSurroundOrDefaultTables) {
  EditingApp app;
  auto* first = new RSTIndirect(1, "First", 0);
  auto* surround = new RSTIndirect(1, "Surround", 0);
  surround->SetForSurround(1);
  auto* second = new RSTIndirect(1, "Second", 0);
  for (RSTAbstract* rst :
       {static_cast<RSTAbstract*>(first), static_cast<RSTAbstract*>(surround), static_cast<RSTAbstract*>(second)})
    app.map->AddRST(rst);
  auto* other = new TYRNMap(app.project, "Other");
  // The first table now hangs in two maps, which is what puts the once-only rule to the test.
  other->AddRST(first);
  int count = -1;
  RSTAbstract** tables = CollectProjectRSTs(&count);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.emplace_back(tables[i]->GetName());
  // Only the array belongs to the caller; the tables in it stay with their maps.
  delete[] tables;
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
  // A file the project does not know adds nothing and stays closed.
  RSTAbstract** none = nullptr;
  int added = 0;
  CollectFileRSTs(&none, &added, app.dir.file("missing.zyq").c_str());
  EXPECT_EQ(added, 0);
  EXPECT_EQ(none, nullptr);
}

// Names are compared whole: "_TKVX" is not reserved although it begins with "_TKV", and "roads2"
// does not count as "roads".
TEST(IsReservedFieldName, TheSystemFieldsInAnyCaseAndCountStringMatchesIgnoresCaseToo) {
  for (const char* name : {"_TKV", "arcidlist", "RINGSTART"}) EXPECT_EQ(IsReservedFieldName(name), 1) << name;
  for (const char* name : {"Key", "", "_TKVX"}) EXPECT_EQ(IsReservedFieldName(name), 0) << name;
  EXPECT_EQ(IsReservedFieldName(nullptr), 0);
  StringList list = nullptr;
  // Adding may return a different list pointer, so the result is assigned back each time, starting
  // from null.
  for (const char* text : {"Roads", "rivers", "ROADS", "roads2"}) list = AddStringToList(list, text);
  EXPECT_EQ(CountStringMatches(list, "roads"), 2);
  EXPECT_EQ(CountStringMatches(list, "lakes"), 0);
  EXPECT_EQ(CountStringMatches(nullptr, "roads"), 0);
  EXPECT_EQ(CountStringMatches(list, nullptr), 0);
  DestroyStringList(list);
}

// Each ramp is 128 pixels wide for 256 table entries, so column x shows entry 2x: column 37 shows
// entry 74 and column 127 entry 254. Checking the first and last row shows that the colour runs
// down the full height.
TEST(BuildPredefinedPCTRamps, OnePictureATableEachColumnTheTablesEvenEntry) {
  EditingApp app;
  int count = -1;
  WUXImage** ramps = BuildPredefinedPCTRamps(&count);
  ASSERT_EQ(count, TYRNPCT::GetNumberPredefinedPCTs());
  ASSERT_GT(count, 0);
  auto* pct = new TYRNPCT(nullptr, "Reference");
  // Three planes of 256 bytes one after another, with red at 0 and blue at 512.
  unsigned char classic[768];
  for (int i = 0; i < count; ++i) {
    pct->SetKnownPCT(static_cast<TYRNKnownPCT>(i), 0, 255);
    pct->GetClassicPCT(classic);
    ASSERT_EQ(ramps[i]->GetXSize(), 128);
    ASSERT_EQ(ramps[i]->GetYSize(), 20);
    for (int x : {0, 37, 127})
      for (int y : {0, 19}) {
        EXPECT_EQ(ramps[i]->GetRedData()[y * 128 + x], classic[2 * x]) << i << " " << x;
        EXPECT_EQ(ramps[i]->GetBlueData()[y * 128 + x], classic[512 + 2 * x]) << i << " " << x;
      }
    delete ramps[i];
  }
  delete[] ramps;
  pct->DestroyNow();
}

}  // namespace
}  // namespace layerrsthelpers_test

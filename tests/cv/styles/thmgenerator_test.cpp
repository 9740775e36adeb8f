/*
 * Checks how thematic classes are made from a layer's field: the keys, REP codes, descriptions,
 * colours and sizes of the resulting styles. The fixture holds one layer, one table and one
 * generator at a time; a test fills or opens the layer, calls Make, sets options, runs a
 * generation and reads the result from the table. Tests that loop over cases dispose of generator,
 * table and map layer after each and clear the pointers, since the teardown frees what is left.
 * The generator's questions go to a dialog function that records them and answers from a list.
 */
#include "cv/styles/thmgenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/environment.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "gearkit/legacylayer.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace thmgenerator_test {

namespace {

// The questions asked, each answered with the next answer (1 when none).
std::vector<std::string> gAsked;
std::vector<int> gAnswers;
// Joins the lines of a question with spaces, so a test can search for it as one sentence however
// it is broken up. Answers are used up from the front: with {2} the first question gets 2 and
// later ones 1.
int Answer(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (int i = 0; lines && lines[i]; ++i) text += (i ? " " : "") + std::string(lines[i]);
  gAsked.push_back(text);
  if (gAnswers.empty()) return 1;
  const int answer = gAnswers.front();
  gAnswers.erase(gAnswers.begin());
  return answer;
}

// Hands out the layer it was given but does not own it, which is why one opened layer can serve
// several runs while a FieldLayer is made and destroyed for each.
struct FieldLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit FieldLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

class THMGeneratorTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    IMPSetZYQHome(home.path().c_str());
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    SHPRegister();
    ARTInitSystem();
    gAsked.clear();
    gAnswers.clear();
    former = WUXSetDialogShower(Answer);
  }
  void TearDown() override {
    delete generator;
    if (table) table->DestroyNow();
    if (layer) layer->DestroyNow();
    WUXSetDialogShower(former);
    PixmapTest::TearDown();
  }
  // A memory layer of the type with one field "V" of the field type.
  GDBLayer_t* NewLayer(int fieldType, int layerType = 2) {
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "thm", 10, 10, 0, 1, ""), "L", "D", "");
    GDBSetLayerType(gdb, layerType);
    GDBAddField(gdb, "V", fieldType, nullptr);
    return gdb;
  }
  // Makes a shape and stores the value in the member that matches the field's type; an integer
  // field cuts off the fraction. Text fields need AddText, as everything but integer and float is
  // taken for a double here.
  void Add(double value) {
    const int id = GDBCreateShape(gdb, -1);
    GDBField v{};
    const int type = GDBGetFieldType(gdb, 0);
    if (type == GDB_FIELD_INTEGER)
      v.i = static_cast<int>(value);
    else if (type == GDB_FIELD_FLOAT)
      v.f = static_cast<float>(value);
    else
      v.d = value;
    GDBSetFieldValue(gdb, id, 0, v);
  }
  void AddText(const char* text) { GDBSetValueString(gdb, GDBCreateShape(gdb, -1), 0, text); }
  // The generator over the layer's field "V" (or the given layer and field).
  THMGenerator* Make(const char* field = "V") {
    // Overwrites the three members without freeing them, so a test that calls this twice has to
    // dispose of the first set itself. The pointer returned is the fixture's own generator, not a
    // second one to delete.
    layer = new FieldLayer(gdb);
    table = new RSTIndirect(1, "Classes", 0);
    generator = new THMGenerator(layer, gdb, table, THMGeometryKind(layer, gdb));
    generator->SetFieldName(field);
    return generator;
  }
  // The keys of the table's styles by ascending REP code.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    // Codes can have gaps, so each is tried from 0 up until as many keys are found as the table
    // has styles; a code above 100000 would be missed.
    for (int code = 0; code <= 100000 && static_cast<int>(keys.size()) < table->GetNumREPStyles(); ++code)
      if (table->GetStyleById(code)) keys.emplace_back(table->GetKeyByREPCode(code));
    return keys;
  }
  std::vector<int> Codes() {
    std::vector<int> codes;
    for (ARTStyle_t* s = table->GetFirstStyle(); s; s = table->GetNextStyle(s)) codes.push_back(s->id);
    std::sort(codes.begin(), codes.end());
    return codes;
  }

  TempDir home;
  WUXDialogShower former = nullptr;
  GDBLayer_t* gdb = nullptr;
  FieldLayer* layer = nullptr;
  RSTIndirect* table = nullptr;
  THMGenerator* generator = nullptr;
};

using Strings = std::vector<std::string>;

}  // namespace

// The ranged runs over small fields, one case per edge of the value table.
TEST_F(THMGeneratorTest, RangedRunsOverSmallFields) {
  // Neighbouring classes share a bound: 1 to 10 by equal count in five gives 1 - 2, 2 - 4 and so
  // on to 8 - 10. The values 1, 2, 3 asked for in five intervals get a plain key each instead of a
  // range.
  struct Case {
    const char* what;
    int fieldType;
    std::vector<double> values;
    const char* noData;
    int type;  // ranged run type, -1 for the standard deviation
    int classes;
    int useDataRange;
    // Used only when useDataRange is 0: 20 to 70 in five classes gives a width of 10, and values
    // outside get no class. With useDataRange 1 the bounds come from the data and the zeros given
    // here have no effect.
    double userMin, userMax;
    // A 1 does not mean that there are classes: the ranged runs over nothing but no-data return 1
    // and leave the table empty, while the deviation runs over equal values or only no-data return
    // 0.
    int result;
    Strings keys;
    // Shows that a class whose key is already there still uses up a code. For 0 to 2 in five
    // classes the step of 0.4 becomes 0, so the first four classes are all 0 - 0 and share code 1;
    // the last, 0 - 2, gets code 5.
    std::vector<int> codes;  // empty: not checked
  } cases[] = {
      {"all equal, interval", GDB_FIELD_INTEGER, {7, 7, 7}, nullptr, 0, 5, 1, 0, 0, 1, {"7"}, {}},
      {"all equal, deviation", GDB_FIELD_INTEGER, {7, 7, 7}, nullptr, -1, 5, 1, 0, 0, 0, {}, {}},
      {"more classes than values", GDB_FIELD_INTEGER, {1, 2, 3}, nullptr, 0, 5, 1, 0, 0, 1, {"1", "2", "3"}, {}},
      {"more classes than count", GDB_FIELD_INTEGER, {1, 2, 3}, nullptr, 1, 3, 1, 0, 0, 1, {"1", "2", "3"}, {}},
      {"values run out",
       GDB_FIELD_INTEGER,
       {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3},
       nullptr,
       1,
       4,
       1,
       0,
       0,
       1,
       {"1 - 2", "2 - 3"},
       {1, 2}},
      {"equal count of 1 to 10",
       GDB_FIELD_INTEGER,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       nullptr,
       1,
       5,
       1,
       0,
       0,
       1,
       {"1 - 2", "2 - 4", "4 - 6", "6 - 8", "8 - 10"},
       {1, 2, 3, 4, 5}},
      {"no-data left out",
       GDB_FIELD_INTEGER,
       {-9, 0, 25, 50, 75, 100, -9, -9},
       "-9",
       0,
       2,
       1,
       0,
       0,
       1,
       {"0 - 50", "50 - 100"},
       {}},
      {"only no-data, interval", GDB_FIELD_INTEGER, {-9, -9}, "-9", 0, 5, 1, 0, 0, 1, {}, {}},
      {"only no-data, count", GDB_FIELD_INTEGER, {-9, -9}, "-9", 1, 5, 1, 0, 0, 1, {}, {}},
      {"only no-data, deviation", GDB_FIELD_INTEGER, {-9, -9}, "-9", -1, 5, 1, 0, 0, 0, {}, {}},
      {"equal area without Area",
       GDB_FIELD_INTEGER,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       nullptr,
       3,
       3,
       1,
       0,
       0,
       1,
       {"1 - 2", "2 - 4", "4 - 10"},
       {}},
      {"user range narrower",
       GDB_FIELD_INTEGER,
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
       nullptr,
       0,
       5,
       0,
       20,
       70,
       1,
       {"20 - 30", "30 - 40", "40 - 50", "50 - 60", "60 - 70"},
       {}},
      {"integer step rounds to 0",
       GDB_FIELD_INTEGER,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       nullptr,
       0,
       5,
       0,
       0,
       2,
       1,
       {"0 - 0", "0 - 2"},
       {1, 5}},
      {"all negative, deviation", GDB_FIELD_INTEGER, {-5, -4, -3, -2, -1}, nullptr, -1, 2, 1, 0, 0, 0, {}, {}},
      {"0 to 100 in five",
       GDB_FIELD_INTEGER,
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
       nullptr,
       0,
       5,
       1,
       0,
       0,
       1,
       {"0 - 20", "20 - 40", "40 - 60", "60 - 80", "80 - 100"},
       {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewLayer(c.fieldType);
    if (c.noData) GDBSetFieldNoDataValue(gdb, 0, c.noData);
    for (double v : c.values) Add(v);
    THMGenerator* g = Make();
    g->SetClassCount(c.classes);
    g->SetUseDataRange(c.useDataRange);
    g->SetUserRange(c.userMin, c.userMax);
    const int result = c.type < 0 ? g->GenerateStdDevClasses(-1, 1) : g->GenerateRangedClasses(-1, c.type);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Keys(), c.keys);
    if (!c.codes.empty()) {
      EXPECT_EQ(Codes(), c.codes);
    }
    // Three of the eight values are -9, which leaves five. The minimum is 0, so the no-data value
    // is kept out of the statistics as well as out of the classes.
    if (std::string(c.what) == "no-data left out") {
      EXPECT_EQ(g->GetValueCount(), 5);
      EXPECT_EQ(g->GetMinimum(), 0);
      EXPECT_EQ(g->GetValueTable().count(-9), 0u);
    }
    if (std::string(c.what) == "all negative, deviation") {
      EXPECT_EQ(g->GetMinimum(), -5);
      EXPECT_EQ(g->GetMaximum(), -1);
      EXPECT_EQ(g->GetStandardDeviation(), 0);
    }
    delete generator;
    generator = nullptr;
    table->DestroyNow();
    table = nullptr;
    layer->DestroyNow();
    layer = nullptr;
  }
}

// The field's values read by another reader, numpy's breaks of them, and
// ours of the same field: equal interval against linspace, equal count
// against the quantiles of the inverted distribution, and the standard
// deviation classes against mean + k std.
TEST_F(THMGeneratorTest, BreaksOfARealFieldMatchNumpy) {
  const std::string source = ZYQ_SF_DIR "/nc.shp";
  if (!std::ifstream(source).good()) GTEST_SKIP() << "no " << source << " (tools/install-deps.sh test fetches it)";
  // linspace with 6 points makes five classes, and [1:5] keeps their four inner bounds.
  // inverted_cdf gives values that occur in the data, without interpolation, and ddof=1 is the
  // sample deviation; the generator is expected to follow both.
  const std::string script =
      "from osgeo import ogr\nimport numpy as np\n"
      "ds = ogr.Open('" +
      source +
      "')\n"
      "l = ds.GetLayer(0)\n"
      "v = np.array([f.GetField('BIR74') for f in l])\n"
      "print(*np.linspace(v.min(), v.max(), 6)[1:5])\n"
      "print(*np.quantile(v, [0.2, 0.4, 0.6, 0.8], method='inverted_cdf'))\n"
      "m, s = v.mean(), v.std(ddof=1)\n"
      "print(*[m + k * s for k in (-1, 0, 1, 2, 3)])\n";
  const std::string scriptFile = home.file("breaks.py");
  std::ofstream(scriptFile) << script;
  int status = 0;
  const std::string out = CommandOutput("/usr/bin/python3 " + ShellWord(scriptFile), &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  // One row per printed line: four inner bounds, four quantiles, five deviation bounds. Run::row
  // picks the row, so the order of the print calls and the row numbers belong together.
  std::vector<std::vector<double>> theirs;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    theirs.emplace_back();
    for (double v; words >> v;) theirs.back().push_back(v);
  }
  ASSERT_EQ(theirs.size(), 3u) << out;

  FILE* fp = GDBOpen(source.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  gdb = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
  ASSERT_NE(gdb, nullptr);
  struct Run {
    const char* what;
    int type;
    size_t row;
  } runs[] = {{"equal interval", THMGenerator::EqualInterval, 0},
              {"equal count", THMGenerator::EqualCount, 1},
              {"standard deviation", -1, 2}};
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    // No class count is set, so the generator's default has to give the five classes that numpy's
    // breaks are made for.
    THMGenerator* g = Make("BIR74");
    ASSERT_EQ(r.type < 0 ? g->GenerateStdDevClasses(-1, 1) : g->GenerateRangedClasses(-1, r.type), 1);
    // Each class's upper bound; the last class of the ranged runs ends at
    // the maximum, which numpy's rows leave out.
    std::vector<double> ours;
    for (const std::string& key : Keys()) {
      // The separator is searched with its spaces, so a minus sign in front of a bound is not
      // taken for it. In 0 - 20 it is found at 1 and the upper bound is read from 4.
      const size_t dash = key.find(" - ");
      ASSERT_NE(dash, std::string::npos) << key;
      // The deviation classes are compared from the first one's low bound.
      if (r.type < 0 && ours.empty()) ours.push_back(std::atof(key.c_str()));
      ours.push_back(std::atof(key.c_str() + dash + 3));
    }
    // The deviation row needs no cut: its five numbers are the low bound of the first class and
    // the upper bounds of four classes, codes 0 to 3.
    if (r.type >= 0) {
      ASSERT_EQ(ours.size(), 5u);
      EXPECT_DOUBLE_EQ(ours.back(), 21588.0);
      ours.pop_back();
    }
    const std::vector<double>& expected = theirs[r.row];
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], expected[i], 1e-6 * std::fabs(expected[i])) << i;
    if (r.type < 0) {
      // The first class is the first whole step above the minimum; values
      // above mean + 3 std get no class; the descriptions count
      // deviations from the mean.
      EXPECT_STREQ(table->GetDescriptionById(0), "-1 - 0 Std. Dev.");
      EXPECT_STREQ(table->GetDescriptionById(1), "0 - 1 Std. Dev.");
      EXPECT_STREQ(table->GetDescriptionById(3), "2 - 3 Std. Dev.");
      EXPECT_EQ(table->GetStyleById(4), nullptr);
    }
    delete generator;
    generator = nullptr;
    table->DestroyNow();
    table = nullptr;
    layer->DestroyNow();
    layer = nullptr;
  }
  gdb = nullptr;
  GDBClose(fp);
}

// An open first class: the low limit lies above the minimum.
TEST_F(THMGeneratorTest, AnOpenFirstDeviationClassAndItsPositions) {
  NewLayer(GDB_FIELD_DOUBLE);
  // The lone 1 pulls the mean down to about 96.3 and stretches the deviation to about 30.2, so
  // mean - 3 std is about 5.8, above the minimum of 1. With the format set below that limit reads
  // 6 in the key.
  for (double v : {1.0, 100.0, 101.0, 102.0, 103.0, 104.0, 105.0, 106.0, 107.0, 108.0, 109.0, 110.0}) Add(v);
  THMGenerator* g = Make();
  GDBSetFieldFormat(gdb, 0, "%.0f");
  g->SetDeviationFraction(1);
  ASSERT_EQ(g->GenerateStdDevClasses(-1, 1), 1);
  const double low = g->GetMean() - 3 * g->GetStandardDeviation();
  ASSERT_GT(low, g->GetMinimum());
  const Strings keys = Keys();
  ASSERT_FALSE(keys.empty());
  const std::string end = std::string(" - ") + MkName("%.0f", low);
  // Only the end of the key is compared, so the text of the open side is not fixed here. The min
  // keeps substr in range for a short key.
  EXPECT_EQ(keys[0].substr(keys[0].size() - std::min(keys[0].size(), end.size())), end) << keys[0];
  std::string all;
  for (const std::string& k : keys) all += k.substr(std::max<size_t>(k.size(), 40) - 40) + "\n";
  ASSERT_GE(keys.size(), 2u) << all;
  EXPECT_STREQ(table->GetDescriptionById(0), "-3.0 - -2.5 Std. Dev.");
  EXPECT_STREQ(table->GetDescriptionById(1), "-2.5 - -2.0 Std. Dev.");
}

// The unique runs: when they ask before starting and show a monitor.
TEST_F(THMGeneratorTest, ManyUniqueValuesAskAndShowAMonitor) {
  IN_FRESH_PROCESS([&] {
    // The questions go to the legacy layer's primary display.
    WINInstallNativeLayer();
    char program[] = "thm";
    char* argv[] = {program, nullptr};
    WuxWinMain(NWGetModuleHandle(), 1, argv);
    LegacyLayerInit(1, argv, "thm");
    // Set again after start-up, so that Answer is in force whatever the layers above have
    // installed.
    WUXSetDialogShower(Answer);
    // A count at the limit still runs without a question; one value more asks. Numbers and strings
    // have limits of their own, and of these cases only the large numeric one expects a monitor.
    struct Case {
      int fieldType;
      int count;
      int asked;
      int monitored;
    } cases[] = {{GDB_FIELD_INTEGER, THMGenerator::kManyValues, 0, 0},
                 {GDB_FIELD_INTEGER, THMGenerator::kManyValues + 1, 1, 1},
                 {GDB_FIELD_STRING, THMGenerator::kManyStrings + 1, 1, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.count);
      NewLayer(c.fieldType, 5);
      for (int i = 0; i < c.count; ++i) {
        if (c.fieldType == GDB_FIELD_STRING)
          AddText(MkName("t%d", i));
        else
          Add(i);
      }
      THMGenerator* g = Make();
      g->SetVaryColour(0);
      gAsked.clear();
      gAnswers = {2};  // No
      const int declined =
          c.fieldType == GDB_FIELD_STRING ? g->GenerateUniqueStrings(-1) : g->GenerateUniqueNumeric(-1);
      ASSERT_EQ(static_cast<int>(gAsked.size()), c.asked);
      if (c.asked) {
        EXPECT_EQ(declined, 0);
        EXPECT_EQ(table->GetNumREPStyles(), 0);
        EXPECT_NE(gAsked[0].find("There are many unique values present. This could take awhile. Continue?"),
                  std::string::npos)
            << gAsked[0];
      }
      // An empty list makes Answer say 1, which lets the run go on. The case that was not asked
      // filled its table in the first run and is not run again.
      gAnswers.clear();
      if (c.asked) {
        EXPECT_EQ(c.fieldType == GDB_FIELD_STRING ? g->GenerateUniqueStrings(-1) : g->GenerateUniqueNumeric(-1), 1);
      }
      EXPECT_EQ(table->GetNumREPStyles(), c.count);
      EXPECT_EQ(g->ShowedMonitor(), c.monitored);
      delete generator;
      generator = nullptr;
      table->DestroyNow();
      table = nullptr;
      layer->DestroyNow();
      layer = nullptr;
    }
  });
}

// Values whose texts are equal share one style; the REP code of the second
// is still consumed.
TEST_F(THMGeneratorTest, EqualTextsShareAStyleAndConsumeACode) {
  NewLayer(GDB_FIELD_DOUBLE);
  for (double v : {1.02, 1.04, 2.0}) Add(v);
  // With one decimal 1.02 and 1.04 both read 1.0. They use up codes 0 and 1, but only 0 gets a
  // style, so 2.0 comes out at code 2.
  GDBSetFieldFormat(gdb, 0, "%.1f");
  THMGenerator* g = Make();
  ASSERT_EQ(g->GenerateUniqueNumeric(-1), 1);
  EXPECT_EQ(Keys(), (Strings{"1.0", "2.0"}));
  EXPECT_EQ(Codes(), (std::vector<int>{0, 2}));
  // The table is a classification of the field.
  EXPECT_TRUE(table->IsClassificationRST());
  EXPECT_STREQ(table->GetClassificationSource(), "V");
}

// Ramp colours, sizes and the transparent raster fill of the class styles.
TEST_F(THMGeneratorTest, ClassStylesTakeRampColoursAndGrowingSizes) {
  NewLayer(GDB_FIELD_INTEGER, 5);
  THMGenerator* g = Make();
  // A ramp below 3 cycles through entries 1 to 255.
  g->SetRampNumber(0);
  // More classes than the 255 usable entries, so the ramp has to wrap: the 256th colour drawn, at
  // index 255, is the first one again.
  g->StartClasses(300);
  std::vector<int> colours;
  for (int i = 0; i < 257; ++i) {
    unsigned char r = 0, gr = 0, b = 0;
    g->NextRampColour(&r, &gr, &b);
    colours.push_back(r << 16 | gr << 8 | b);
  }
  EXPECT_EQ(colours[255], colours[0]);
  EXPECT_EQ(colours[256], colours[1]);

  // Point sizes go to "Scale" of the symbol: 2, 2.5, 3.
  g->SetVaryColour(0);
  g->SetVarySize(1);
  g->SetSizeStart(2.0);
  g->SetSizeStep(0.5);
  // Starts a new run, so the first style made has the start size; each MakeClassStyle after it
  // moves on by one step.
  g->StartClasses(3);
  table->CreateGroup("G", -1, 0);
  for (double expected : {2.0, 2.5, 3.0}) {
    ARTStyle_t* style = g->MakeClassStyle(5, table, table->GetFirstGroup()->id, 0);
    ASSERT_NE(style, nullptr);
    double scale = 0;
    ASSERT_EQ(ARTGetStyleParam(style, 0, 10, &scale), 0);
    EXPECT_DOUBLE_EQ(scale, expected);
    ARTDestroyStyle(style);
  }

  // A transparent pixel value of an image layer gets a raster fill of
  // opacity 0.
  auto* image = new TYRNMapThematicLayer();
  THMGenerator pixels(image, nullptr, table, 4);
  pixels.SetVaryColour(0);
  for (int transparent : {1, 0}) {
    ARTStyle_t* style = pixels.MakeClassStyle(4, table, table->GetFirstGroup()->id, transparent);
    ASSERT_NE(style, nullptr);
    // Starts at a value that neither case expects, so an opacity that was not written is noticed.
    double opacity = -1;
    ASSERT_EQ(ARTGetStyleParam(style, 0, 15, &opacity), 0);
    EXPECT_DOUBLE_EQ(opacity, transparent ? 0.0 : 100.0);
    ARTDestroyStyle(style);
  }
  image->DestroyNow();
}

}  // namespace thmgenerator_test

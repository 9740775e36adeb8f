// The vector clean-up modules on small layers: the shapes a run is limited
// to by selection or representation codes (the Douglas filter against
// shapely), the parameter tables and their access, joining in place,
// Saalfeld's simplification of a topology's rings (against shapely), the
// edge-matching seam rule and the catalogue that lists the kinds.
#include "model/mgzmodules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topocheck.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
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
  // Keeps bare pointers and frees neither: the data layer belongs to its file and the table to the
  // fixture.
  FakeMapLayer(GDBLayer_t* data, RSTAbstract* table) : TYRNMapVectorLayer(0), data_(data), table_(table) {}
  GDBLayer_t* GetGDBLayer() override { return data_; }
  RSTAbstract* GetRST(int) override { return table_; }

 private:
  GDBLayer_t* data_;
  RSTAbstract* table_;
};

// Runs the script with python3 from the path; its lines of output.
std::vector<std::string> PythonLines(const std::string& script, const std::string& path) {
  // The script goes through a file, which keeps its quotes and newlines away from the shell. If
  // Python cannot be started or fails early, the result is short or empty, and the callers notice
  // by its size or content.
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(script.c_str(), f);
  // Closing writes out the buffered text, so it has to happen before the interpreter opens the
  // file.
  std::fclose(f);
  std::vector<std::string> result;
  FILE* pipe = popen(("/usr/bin/python3 '" + path + "'").c_str(), "r");
  char row[4096];
  // A row longer than the buffer would arrive as several entries, so the shapes have to stay
  // small.
  while (pipe && std::fgets(row, sizeof row, pipe)) {
    std::string s(row);
    // Drops just the newline. The blank at the end of a row stays, because Text() ends with one
    // too.
    if (!s.empty() && s.back() == '\n') s.pop_back();
    result.push_back(s);
  }
  if (pipe) pclose(pipe);
  return result;
}

// An exit code other than 0, be it from a missing interpreter or a missing package, makes the
// tests skip instead of fail.
bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }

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
  // Fills `in` with five lines and leaves `out` empty. The tests use the index into `lines` as the
  // shape id, so the ids of a fresh layer have to run from 0 to 4 in order of creation.
  void SetUp() override {
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, "cleanup", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    in = GDBCreateLayer(fp, "In", "D", "");
    out = GDBCreateLayer(fp, "Out", "D", "");
    // Later serves as the field for representation codes; it is made here, ahead of the shapes.
    GDBAddField(in, "Key", GDB_FIELD_INTEGER, nullptr);
    for (int n = 0; n < 5; ++n) {
      lines.push_back(ZigZag(n));
      const int id = GDBCreateShape(in, -1);
      GDBSetVertices(in, id, static_cast<int>(lines.back().size()), lines.back().data());
    }
  }
  void TearDown() override {
    // The map layer points at data in the file and at the table, so it goes first, then the table,
    // and the file is closed last.
    if (map) map->DestroyNow();
    if (table) table->DestroyNow();
    GDBClose(fp);
  }
  // Copies the vertices so that the shape can be freed at once. A missing shape gives an empty
  // line, whose text is empty too.
  static Line Read(GDBLayer_t* layer, int id) {
    GDBShape* s = GDBGetShape(layer, id);
    Line l;
    if (s) l.assign(s->pasVertices, s->pasVertices + s->nVertices);
    GDBShapeFree(layer, s);
    return l;
  }
  // The default stream precision of six significant digits matches the %g in the Python scripts,
  // and each vertex ends with a blank on both sides. Results are compared as text, so a change to
  // either format has to be made in both.
  static std::string Text(const Line& l) {
    std::ostringstream text;
    for (const GDBVertex& v : l) text << v.x << "," << v.y << " ";
    return text.str();
  }
  // shapely's simplification of each line, without keeping topology.
  std::vector<std::string> Shapely(const std::vector<int>& ids, double tolerance) const {
    std::ostringstream script;
    script << "from shapely.geometry import LineString\n";
    // One print for each id, so row k of the answer belongs to ids[k].
    for (int id : ids) {
      script << "print(' '.join('%g,%g' % c for c in LineString([";
      for (const GDBVertex& v : lines[static_cast<size_t>(id)]) script << "(" << v.x << "," << v.y << "),";
      script << "]).simplify(" << tolerance << ", preserve_topology=False).coords) + ' ')\n";
    }
    return PythonLines(script.str(), dir.file("simplify.py"));
  }
  // The simplified ids of a Douglas run with the module's filters set.
  std::vector<int> Simplified(MGZModFilterDouglas* module) {
    // The table for this module starts with a tolerance of 0, so it has to be set before the run.
    EXPECT_EQ(module->SetParameterValue(0, MGZ_PARAM_REAL, 0.5), 1);
    EXPECT_EQ(module->Run(), 1);
    // A line counts as simplified when its text in `out` differs from the original. A line missing
    // from the output would count as well, so the module has to copy the lines it leaves alone.
    std::vector<int> changed;
    for (int id = 0; id < 5; ++id)
      if (Text(Read(out, id)) != Text(lines[static_cast<size_t>(id)])) changed.push_back(id);
    return changed;
  }

  TempDir dir;
  FILE* fp = nullptr;
  GDBLayer_t* in = nullptr;
  GDBLayer_t* out = nullptr;
  // The originals by shape id, kept to compare with after a run.
  std::vector<Line> lines;
  // Null until a test sets it; TearDown destroys whatever is there.
  FakeMapLayer* map = nullptr;
  RST* table = nullptr;
};

TEST_F(CleanupTest, DouglasWithTheSelectionSimplifiesExactlyTheSelectedLinesAsShapelyDoes) {
  if (!HaveShapely()) GTEST_SKIP() << "shapely for python3 is not installed";
  map = new FakeMapLayer(in, nullptr);
  const int selected[] = {0, 2, 4};
  // The selection belongs to the data layer and not to the module, which is merely told to respect
  // it by SetUseSelection.
  GDBSetLayerSelection(in, selected, 3);
  MGZModFilterDouglas module;
  module.SetInput(map);
  module.SetOutput(out);
  module.SetUseSelection(1);
  ASSERT_EQ(module.IsValid(), 1);
  EXPECT_EQ(Simplified(&module), (std::vector<int>{0, 2, 4}));
  const std::vector<std::string> expected = Shapely({0, 2, 4}, 0.5);
  // Guards the indexing below in case the script gave fewer rows.
  ASSERT_EQ(expected.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Text(Read(out, selected[k])), expected[static_cast<size_t>(k)]) << k;
  EXPECT_EQ(Text(Read(out, 1)), Text(lines[1])) << "unselected lines are copied as they are";
}

TEST_F(CleanupTest, RepresentationCodesPickTheirShapesSkipUnknownKeysAndMatchingNothingMeansAll) {
  table = new RST(1, "Roads", 0);
  const int group = table->CreateGroup("Lines", -1, 0);
  // Codes other than the field's starting value of 0.
  ASSERT_NE(table->CreateDefaultREPStyle("Road", group, 5, 0), nullptr);
  // No shape gets code 6, so this key is known to the table but matches nothing.
  ASSERT_NE(table->CreateDefaultREPStyle("Track", group, 6, 0), nullptr);
  // Makes "Key" the field that holds the codes; nREPCodeField, used below, depends on this call.
  ASSERT_EQ(LUTSetRepCodeField(in, "Key"), 1);
  const int road = table->GetREPCodeByKey("Road");
  ASSERT_EQ(road, 5);
  // Shapes 1 and 3 get code 5, the others keep 0.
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
  // "Unknown" is ignored beside "Road", which leaves shapes 1 and 3. "Track" matches no shape and
  // the empty list names nothing, and in both cases all five lines are simplified.
  for (const Case& c : cases) {
    // The output is shared by the cases, so the lines of the previous run are removed first. On
    // the first pass there is nothing to delete.
    for (int id = 0; id < 5; ++id) GDBDeleteShape(out, id);
    StringList keys = nullptr;
    // The call answers the list to go on with, which has to be stored, as the list starts out
    // null.
    for (const char* key : c.keys) keys = AddStringToList(keys, key);
    MGZModFilterDouglas module;
    module.SetInput(map);
    module.SetOutput(out);
    module.SetUseSelection(1);  // replaced by the codes
    module.SetUseREPCode(1);
    module.SetREPCodeKeys(keys);
    // Destroyed before the run, so the module has to work from a copy of the keys made in
    // SetREPCodeKeys.
    DestroyStringList(keys);
    EXPECT_EQ(Simplified(&module), c.simplified) << c.keys.size();
  }
}

TEST(CleanupParameters, EachKindStartsWithItsTableAndTakesOnlyValuesOfTheRightType) {
  struct Case {
    int kind;
    const char* name;
    int type;
    // The second argument of the getters selects between these: 0 reads the default, 1 the current
    // value. They may differ from the start, as for kind 1 with 10000000 and 0.5.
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
    // The cast reaches the parameter calls, which the base type is not used for here; `made` stays
    // the owner.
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
  // The choices come as one string with a bar between them, and the comparison is exact.
  EXPECT_STREQ(closure.GetParameterChoices(1), "Strait Line|Extend Lines");

  MGZModSmoothBoyle boyle;
  EXPECT_STREQ(boyle.GetParameterName(1), "Look Ahead");
  // A value of the wrong type is refused with 0 and not converted; the line below shows that the 2
  // is still there.
  EXPECT_EQ(boyle.SetParameterValue(1, MGZ_PARAM_REAL, 3.5), 0) << "a real value on an integer";
  EXPECT_EQ(boyle.GetIntParameter(1, 1), 2);
  EXPECT_EQ(boyle.SetParameterValue(1, MGZ_PARAM_INTEGER, 7), 1);
  EXPECT_EQ(boyle.GetIntParameter(1, 1), 7);
  EXPECT_EQ(boyle.GetIntParameter(1, 0), 2) << "the default stays";
  // Out of range.
  EXPECT_EQ(boyle.GetParameterName(2), nullptr);
  EXPECT_EQ(boyle.GetParameterType(-1), MGZ_PARAM_NONE);
  // An index out of range gives -1, which cannot be told from a parameter whose value is -1. The
  // type or the name settles that.
  EXPECT_EQ(boyle.GetIntParameter(5, 1), -1);
  EXPECT_EQ(boyle.GetRealParameter(5, 1), -1.0);
  EXPECT_EQ(boyle.SetParameterValue(2, MGZ_PARAM_INTEGER, 1), 0);
  // A record without a name is not added; one of an unknown type is, with
  // its name and type only.
  EXPECT_EQ(boyle.AddParameter(nullptr, MGZ_PARAM_FLAG, 0, 0), 0);
  EXPECT_EQ(boyle.GetParameterCount(), 2);
  // A result of 0 does not mean that nothing was added: the count grows to 3 here, while the
  // nameless record above left it at 2.
  EXPECT_EQ(boyle.AddParameter("Odd", 7), 0);
  EXPECT_EQ(boyle.GetParameterCount(), 3);
  EXPECT_EQ(boyle.GetParameterType(2), 7);
  // Takes index 3, behind the odd record. The first two numbers are the default and the current
  // value, as the getters below show.
  EXPECT_EQ(boyle.AddParameter("Count", MGZ_PARAM_INTEGER, 1, 2, 0, 9), 1);
  EXPECT_EQ(boyle.GetIntParameter(3, 0), 1);
  EXPECT_EQ(boyle.GetIntParameter(3, 1), 2);
}

TEST_F(CleanupTest, AModuleWithoutOutputChangesItsInputAndWithoutInputDoesNotRun) {
  // Two lines meeting end to start within the tolerance become one.
  GDBLayer_t* roads = GDBCreateLayer(fp, "Roads", "D", "");
  // The gap from 5 to 5.2 is 0.2 wide, inside the tolerance of 0.5 set below.
  const Line a{{0, 0, 0}, {5, 0, 0}}, b{{5.2, 0, 0}, {10, 0, 0}};
  for (const Line* l : {&a, &b}) GDBSetVertices(roads, GDBCreateShape(roads, -1), 2, l->data());
  map = new FakeMapLayer(roads, nullptr);
  MGZModJoinning joining;
  EXPECT_EQ(joining.Run(), 0) << "no input";
  EXPECT_EQ(joining.IsValid(), 0);
  joining.SetInput(map);
  EXPECT_EQ(joining.GetInputData(), roads);
  ASSERT_EQ(joining.SetParameterValue(0, MGZ_PARAM_REAL, 0.5), 1);
  // No output was set, so the joined line replaces the two in `roads` itself.
  EXPECT_EQ(joining.Run(), 1);
  int count = 0;
  // Walks the ids that are in use; -1 marks the end.
  for (int id = GDBGetFirst(roads); id != -1; id = GDBGetNext(roads, id)) ++count;
  EXPECT_EQ(count, 1);

  // Simplification that needs a topology leaves a plain layer alone.
  MGZModSaalfeld saalfeld;
  saalfeld.SetInput(map);
  testing::internal::CaptureStdout();
  // The run answers 1 although it did no more than print the message, so the result does not tell
  // whether anything was simplified.
  EXPECT_EQ(saalfeld.Run(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "The Input Layer must be Topological.\n");
}

// Simplification of the areas of a small topology into a second one.
class CleanupTopoTest : public ::testing::Test {
 protected:
  // Builds two linked sets of arc, node and area layers, one in each memory file. The creating
  // call answers the arc layer, and the area layer has to be fetched through the link.
  void SetUp() override {
    MRYRegister();
    in = GDBCreate(GDB_FORMAT_MEMORY, "saalfeld-in", 100, 100, 0, 1, "");
    out = GDBCreate(GDB_FORMAT_MEMORY, "saalfeld-out", 100, 100, 0, 1, "");
    ASSERT_TRUE(in && out);
    arcs = GDBCreateTopoLayers(in, "", 1, "", 1, "");
    outArcs = GDBCreateTopoLayers(out, "", 1, "", 1, "");
    ASSERT_TRUE(arcs && outArcs);
    ASSERT_EQ(GDBGetTopoLayers(arcs, nullptr, nullptr, &areas), 1);
    ASSERT_EQ(GDBGetTopoLayers(outArcs, nullptr, nullptr, &outAreas), 1);
  }
  // Two areas, each ring a wiggle around a square with one bump above
  // the tolerance.
  void AddWiggles() {
    // The second ring starts at x = 20 and the first ends near 10, so they do not touch and form
    // two separate areas.
    for (double x0 : {0.0, 20.0}) {
      Line ring;
      auto wiggle = [&](double x, double y, int i) { ring.push_back(GDBVertex{x, y + (i % 2) * 0.1, 0}); };
      for (int i = 0; i < 10; ++i) wiggle(x0 + i, 0, i);
      for (int i = 0; i < 10; ++i) ring.push_back(GDBVertex{x0 + 10 + (i % 2) * 0.1, i * 1.0, 0});
      // The bump is at i = 5, where y is 12 + 0.1 = 12.1 against about 10 beside it. That is far
      // above the tolerance of 0.5, while the wiggles of 0.1 are below it.
      for (int i = 10; i > 0; --i) wiggle(x0 + i, i == 5 ? 12 : 10, i);
      // Runs down to 0 inclusive, so the last vertex is again (x0, 0) and the ring closes exactly.
      // It has 10 + 10 + 10 + 11 = 41 vertices.
      for (int i = 10; i >= 0; --i) ring.push_back(GDBVertex{x0 - (i % 2) * 0.1, i * 1.0, 0});
      ASSERT_NE(GDBAddTopoArc(arcs, static_cast<int>(ring.size()), ring.data()), -1);
    }
  }
  void TearDown() override {
    if (map) map->DestroyNow();
    // The layers of a topology are unlinked before their files are closed. The test of psTopo
    // passes over a layer that has no link, or none any more.
    for (FILE* fp : {in, out})
      for (int kind : {GDB_TOPO_ARCS, GDB_TOPO_AREAS, GDB_TOPO_NODES})
        for (int seg = GDBTopoSegNext(fp, kind, 0); seg > 0; seg = GDBTopoSegNext(fp, kind, seg))
          if (GDBLayer_t* layer = GDBGetLayer(fp, seg))
            if (layer->psTopo) GDBUnlinkTopoLayers(layer);
    GDBClose(out);
    GDBClose(in);
  }
  // Each area's outline as its topology assembles it.
  static std::vector<Line> Outlines(GDBLayer_t* layer) {
    // Reads each area as a whole polygon put together from its arcs, and expects no error for any
    // of them. An area without a shape is left out, so callers check the number of rings.
    std::vector<Line> rings;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int error = 0;
      GDBShape* s = GDBGetWholePolygon(layer, id, nullptr, 0, &error);
      EXPECT_EQ(error, 0) << id;
      if (s) rings.emplace_back(s->pasVertices, s->pasVertices + s->nVertices);
      GDBShapeFree(layer, s);
    }
    return rings;
  }
  // The arcs of a layer as text, each in the direction whose text is the
  // smaller, sorted.
  static std::vector<std::string> ArcTexts(GDBLayer_t* layer) {
    // A topology may store its arcs in another order or direction than expected. Both are evened
    // out here, and the Python scripts do the same with min() and sorted().
    std::vector<std::string> texts;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) texts.push_back(Either(Read(layer, id)));
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  static std::string Either(Line l) {
    // A line and its reverse give the same answer, because the smaller of the two texts is taken.
    std::string forward = Text(l);
    std::reverse(l.begin(), l.end());
    return std::min(forward, Text(l));
  }
  static Line Read(GDBLayer_t* layer, int id) {
    // The vertices come as an array the caller frees. The test of n keeps a count of zero or less
    // from moving the end before the start.
    int n = 0;
    GDBVertex* v = GDBGetVertices(layer, id, &n);
    Line l(v, v + (n > 0 ? n : 0));
    std::free(v);
    return l;
  }
  static std::string Text(const Line& l) {
    std::ostringstream text;
    for (const GDBVertex& v : l) text << v.x << "," << v.y << " ";
    return text.str();
  }
  // Emits the Python function ring(w, t); LineString has to be imported earlier in the script. The
  // last vertex repeats the first, so the chord runs to the one before it, as it would otherwise
  // have no length. d is a squared cross product, which ranks vertices by their distance from the
  // chord without a division. For 41 vertices the split is sought among indices 1 to 38. Both
  // halves contain the split vertex, so r[1:] drops it from the second.
  std::string Halves(double tolerance) const {
    std::ostringstream script;
    script << "def ring(w, t):\n"
           << "  a, e = w[0], w[-2]\n"
           << "  d = lambda p: ((e[0]-a[0])*(p[1]-a[1]) - (e[1]-a[1])*(p[0]-a[0]))**2\n"
           << "  k = max(range(1, len(w) - 2), key=lambda i: d(w[i]))\n"
           << "  l = list(LineString(w[:k + 1]).simplify(t, preserve_topology=False).coords)\n"
           << "  r = list(LineString(w[k:]).simplify(t, preserve_topology=False).coords)\n"
           << "  return l + r[1:]\n";
    return script.str();
  }
  // The comma after the last vertex is valid in a Python list, so it needs no special case.
  static std::string PythonList(const Line& l, bool reversed) {
    std::ostringstream text;
    text << "[";
    if (reversed)
      for (auto v = l.rbegin(); v != l.rend(); ++v) text << "(" << v->x << "," << v->y << "),";
    else
      for (const GDBVertex& v : l) text << "(" << v.x << "," << v.y << "),";
    text << "]";
    return text.str();
  }
  // shapely's simplification of a ring walked from its last vertex: split
  // at the vertex farthest from the chord to the one before the closing
  // vertex, then each half simplified as a line.
  std::vector<std::string> Shapely(const std::vector<Line>& rings, double tolerance) const {
    // Builds one script for all the rings, which prints the finished rows sorted. The order is
    // that of the texts and not of the input, and matches the sorted result of ArcTexts.
    std::ostringstream script;
    script << "from shapely.geometry import LineString\n" << Halves(tolerance) << "rows = []\n";
    for (const Line& ring : rings) {
      script << "w = " << PythonList(ring, true) << "\n"
             << "s = ring(w, " << tolerance << ")\n"
             << "rows.append(min(*(' '.join('%g,%g' % c for c in x) + ' ' for x in (s, s[::-1]))))\n";
    }
    script << "print('\\n'.join(sorted(rows)))\n";
    return PythonLines(script.str(), dir.file("rings.py"));
  }

  TempDir dir;
  FILE* in = nullptr;
  FILE* out = nullptr;
  // Pointers into the two files, which own the layers. The arc layers are the ones handed to the
  // module; the area layers serve for checking.
  GDBLayer_t *arcs = nullptr, *areas = nullptr, *outArcs = nullptr, *outAreas = nullptr;
  FakeMapLayer* map = nullptr;
};

TEST_F(CleanupTopoTest, SaalfeldWritesTheSimplifiedRingsAsATopologyIntoTheOutputOrInPlace) {
  if (!HaveShapely()) GTEST_SKIP() << "shapely for python3 is not installed";
  AddWiggles();
  // Taken before the first run, because the pass in place rewrites these arcs.
  const std::vector<Line> rings = Outlines(areas);
  ASSERT_EQ(rings.size(), 2u);
  const std::vector<std::string> expected = Shapely(rings, 0.5);
  ASSERT_EQ(expected.size(), 2u);
  const double tolerance = 1e-10;
  // The order matters: the first pass writes elsewhere and keeps the input, the second overwrites
  // it. Run the other way round, the second pass would start from rings already simplified.
  for (int inPlace = 0; inPlace < 2; ++inPlace) {
    SCOPED_TRACE(inPlace ? "in place" : "into the output");
    if (map) map->DestroyNow();
    map = new FakeMapLayer(arcs, nullptr);
    MGZModSaalfeld module;
    module.SetInput(map);
    GDBLayer_t* target = inPlace ? arcs : outArcs;
    // A null output is what asks for the change in place.
    module.SetOutput(inPlace ? nullptr : outArcs);
    EXPECT_EQ(module.SetParameterValue(0, MGZ_PARAM_REAL, 0.5), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(module.Run(), 1);
    const std::string said = testing::internal::GetCapturedStdout();
    // After a run in place the module reports the area layer, although its input was the arc
    // layer.
    EXPECT_EQ(module.GetOutput(), inPlace ? areas : outArcs);
    if (inPlace) EXPECT_NE(said.find("GDBDeepCopy was a success\n"), std::string::npos) << said;
    // The arcs are the simplified rings, and they close into as many
    // areas, whose outlines are the arcs again.
    EXPECT_EQ(ArcTexts(target), expected);
    // Beyond the shapes, the links between arcs, nodes and areas have to agree within the
    // tolerance.
    EXPECT_EQ(GDBTopoConsistencyCheck(target, 1, &tolerance, nullptr, nullptr), 1);
    GDBLayer_t* targetAreas = inPlace ? areas : outAreas;
    std::vector<std::string> outlines;
    // An assembled outline may run either way round, so it is put in the same form as the expected
    // rows.
    for (const Line& l : Outlines(targetAreas)) outlines.push_back(Either(l));
    std::sort(outlines.begin(), outlines.end());
    EXPECT_EQ(outlines, expected);
  }
}

TEST_F(CleanupTopoTest, SaalfeldKeepsAVertexWhereDroppingItWouldCrossTheOtherSideOfANarrowNotch) {
  if (!HaveShapely()) GTEST_SKIP() << "shapely for python3 is not installed";
  // A square with a notch 0.4 wide from its top edge: the right side
  // bulges by 0.25, below the tolerance of 0.3, around a point of the left
  // side 0.55 from its own chord.
  const Line notch = {{0, 0, 0},   {0, 10, 0},   {4.8, 10, 0}, {4.8, 6, 0}, {5.35, 5.5, 0},
                      {4.8, 5, 0}, {4.8, 1, 0},  {5.2, 1, 0},  {5.2, 5, 0}, {5.45, 5.5, 0},
                      {5.2, 6, 0}, {5.2, 10, 0}, {10, 10, 0},  {10, 0, 0},  {0, 0, 0}};
  // The right side runs along x = 5.2 and bulges to 5.45. Dropping that vertex moves the side back
  // to 5.2 and costs 0.25, less than 0.3. The left side reaches 5.35, which is 0.55 from its line
  // at 4.8 and has to stay. With 5.35 beyond 5.2, the two sides would cross.
  ASSERT_NE(GDBAddTopoArc(arcs, static_cast<int>(notch.size()), notch.data()), -1);
  const std::vector<Line> rings = Outlines(areas);
  ASSERT_EQ(rings.size(), 1u);
  map = new FakeMapLayer(arcs, nullptr);
  MGZModSaalfeld module;
  module.SetInput(map);
  module.SetOutput(outArcs);
  EXPECT_EQ(module.SetParameterValue(0, MGZ_PARAM_REAL, 0.3), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(module.Run(), 1);
  // Ends the capture so that the messages of the run stay out of the test's output; the text
  // itself is not needed.
  testing::internal::GetCapturedStdout();
  const int arc = GDBGetFirst(outArcs);
  ASSERT_NE(arc, -1);
  // Exactly one arc is expected, as the input had one ring.
  EXPECT_EQ(GDBGetNext(outArcs, arc), -1);
  const Line ours = Read(outArcs, arc);
  // Plain splitting crosses the notch's sides; ours does not.
  std::ostringstream script;
  script << "from shapely.geometry import LineString\n"
         << Halves(0.3) << "print(LineString(ring(" << PythonList(rings[0], true) << ", 0.3)).is_simple)\n"
         << "print(LineString(" << PythonList(ours, false) << ").is_simple)\n";
  const std::vector<std::string> simple = PythonLines(script.str(), dir.file("notch.py"));
  // The first answer proves that the shape really provokes a crossing under plain splitting;
  // without it the second would say little.
  EXPECT_EQ(simple, (std::vector<std::string>{"False", "True"})) << Text(ours);
  const double tolerance = 1e-10;
  EXPECT_EQ(GDBTopoConsistencyCheck(outArcs, 1, &tolerance, nullptr, nullptr), 1);
  EXPECT_EQ(Outlines(outAreas).size(), 1u);
}

TEST_F(CleanupTopoTest, DouglasOnATopologyWritesItsLinesAsArcsWithNodesOfTheNewTopology) {
  if (!HaveShapely()) GTEST_SKIP() << "shapely for python3 is not installed";
  std::ostringstream script;
  script << "from shapely.geometry import LineString\nrows = []\n";
  std::vector<std::string> before;
  for (int n = 0; n < 3; ++n) {
    Line l = ZigZag(n);
    for (GDBVertex& v : l) v.y += 5 * n;
    ASSERT_NE(GDBAddTopoArc(arcs, static_cast<int>(l.size()), l.data()), -1);
    before.push_back(Either(l));
    // Adds one row per line in the form Either() gives, the smaller text of the two directions.
    script << "s = list(LineString(" << PythonList(l, false) << ").simplify(0.5, preserve_topology=False).coords)\n"
           << "rows.append(min(*(' '.join('%g,%g' % c for c in x) + ' ' for x in (s, s[::-1]))))\n";
  }
  script << "print('\\n'.join(sorted(rows)))\n";
  // ArcTexts sorts its result, so the originals have to be sorted before the comparison at the
  // end.
  std::sort(before.begin(), before.end());
  map = new FakeMapLayer(arcs, nullptr);
  MGZModFilterDouglas module;
  module.SetInput(map);
  module.SetOutput(outArcs);
  EXPECT_EQ(module.SetParameterValue(0, MGZ_PARAM_REAL, 0.5), 1);
  EXPECT_EQ(module.Run(), 1);
  EXPECT_EQ(ArcTexts(outArcs), PythonLines(script.str(), dir.file("lines.py")));
  // The arcs end at nodes of their own topology; the input is kept.
  GDBLayer_t* outNodes = nullptr;
  ASSERT_EQ(GDBGetTopoLayers(outArcs, nullptr, &outNodes, nullptr), 1);
  int nodes = 0;
  for (int id = GDBGetFirst(outNodes); id != -1; id = GDBGetNext(outNodes, id)) ++nodes;
  // Three separate lines with two ends each.
  EXPECT_EQ(nodes, 6);
  const double tolerance = 1e-10;
  EXPECT_EQ(GDBTopoConsistencyCheck(outArcs, 1, &tolerance, nullptr, nullptr), 1);
  // The input arcs are compared with the texts taken before the run.
  EXPECT_EQ(ArcTexts(arcs), before);
}

TEST(CleanupEdgeMatch, TheSeamMustRunAlongOneAxisAndTheListsAndTolerancesBeSet) {
  TYRNMapVectorLayer* fixed = new TYRNMapVectorLayer(0);
  TYRNMapVectorLayer* variable = new TYRNMapVectorLayer(0);
  MGZModEdgeMatch module;
  // -1 in the seam's coordinates is the state before SetSeam has been called.
  EXPECT_EQ(module.GetSeamStart().x, -1.0);
  EXPECT_EQ(module.GetSeamEnd().y, -1.0);
  // Takes the address of an array and its length; here the array is the single pointer.
  module.SetFixedLayers(&fixed, 1);
  module.SetVariableLayers(&variable, 1);
  module.SetEdgeTolerance(1);
  module.SetMatchTolerance(1);
  struct Case {
    double x1, y1, x2, y2;
    int valid;
  } cases[] = {{0, 0, 10, 5, 0}, {0, 0, 0, 5, 1}, {0, 0, 10, 0, 1}, {3, 3, 3, 3, 0}};
  // The slanted seam from (0, 0) to (10, 5) fails, the upright and the level one pass, and the
  // seam from (3, 3) to (3, 3) fails because it has no length.
  for (const Case& c : cases) {
    module.SetSeam(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(module.IsValid(), c.valid) << c.x2 << "," << c.y2;
  }
  module.SetMatchTolerance(0);
  EXPECT_EQ(module.IsValid(), 0);
  EXPECT_EQ(module.Run(), 0);
  module.SetMatchTolerance(1);
  // The count decides and not the pointer: 0 empties the list although an address is given.
  module.SetFixedLayers(&fixed, 0);
  EXPECT_TRUE(module.GetFixedLayers().empty());
  EXPECT_EQ(module.IsValid(), 0);
  fixed->DestroyNow();
  variable->DestroyNow();
}

TEST(CleanupCatalogue, TheManagerListsTheKindsByCategoryAndMakesModulesOnlyForKindsWithAClass) {
  // With 1 as the last argument the manager fills itself with its categories, so the complete flag
  // is set from the start.
  MGZModuleMgr* manager = new MGZModuleMgr(nullptr, "ModuleMgr", 1);
  EXPECT_EQ(manager->HasAllCategories(), 1);
  ASSERT_EQ(manager->GetCategories().size(), 2u);
  auto kinds = [](const MGZAvCategorie* c) {
    // Keeps the order of the list, so the comparisons below check the order as well as the
    // content.
    std::vector<int> k;
    for (const MGZAvModule* m : c->GetModules()) k.push_back(m->GetKind());
    return k;
  };
  const MGZAvCategorie* general = manager->GetCategories()[0];
  MGZAvCategorie* cleaning = manager->GetCategories()[1];
  EXPECT_STREQ(general->GetDisplayName(), "Generalization");
  // Together with the lists below this covers the kinds 0 to 19, each exactly once. A new kind has
  // to be entered in one of them.
  EXPECT_EQ(kinds(general), (std::vector<int>{0, 3, 19}));
  EXPECT_STREQ(cleaning->GetDisplayName(), "Vector Cleaning");
  EXPECT_EQ(kinds(cleaning), (std::vector<int>{1, 2, 4, 5, 6, 15, 16, 17, 18}));
  ASSERT_EQ(cleaning->GetSubCategories().size(), 2u);
  MGZAvCategorie* simplification = cleaning->GetSubCategories()[0];
  EXPECT_STREQ(simplification->GetDisplayName(), "Simplification");
  EXPECT_EQ(kinds(simplification), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_STREQ(cleaning->GetSubCategories()[1]->GetDisplayName(), "Smoothing");
  EXPECT_EQ(kinds(cleaning->GetSubCategories()[1]), (std::vector<int>{7, 8, 9}));
  // An entry's name is its own number followed by the name of its parent, so it spells the path up
  // to the manager: subcategory 2 in category 1 of "ModuleMgr".
  EXPECT_STREQ(simplification->GetNameRef(), "SubCat_2_SubCat_1_ModuleMgr");
  EXPECT_STREQ(simplification->GetModules()[0]->GetNameRef(), "Mod_10_SubCat_2_SubCat_1_ModuleMgr");
  // The kinds end at 19, so 20 is the first number without a name.
  EXPECT_STREQ(MGZModuleKindName(20), "Unknown Module");
  EXPECT_STREQ(MGZCategoryName(4), "Unknown Category");
  {
    TraceCapture trace(3);
    // The message appears under the debug level of this class. The registry is shared by the
    // process, so the level goes back to 0 right after the call.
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
  // Adding the kind that was missing sets the complete flag again.
  EXPECT_EQ(simplification->AddModule(12), 1);
  EXPECT_EQ(simplification->HasAllModules(), 1);
  EXPECT_EQ(simplification->RemoveModule(12, 1), 1);
  EXPECT_EQ(simplification->FindModule(12), -1);
  // A second removal finds nothing and answers 0.
  EXPECT_EQ(simplification->RemoveModule(12, 1), 0);
  // Number 3 is the "Smoothing" subcategory; "Simplification" is number 2 and stays.
  EXPECT_EQ(cleaning->RemoveSubCategorie(3, 1), 1);
  EXPECT_EQ(cleaning->GetSubCategories().size(), 1u);
  EXPECT_EQ(cleaning->HasAllSubCategories(), 0);
  // Destroys the category that `general` points to, so that pointer must not be used any more.
  EXPECT_EQ(manager->RemoveCategorie(0, 1), 1);
  EXPECT_EQ(manager->FindCategorie(0), -1);
  EXPECT_EQ(manager->HasAllCategories(), 0);

  // Being in the catalogue does not promise a class behind the kind, so callers have to check the
  // result for null.
  EXPECT_EQ(manager->CreateModule(3), nullptr) << "listed, but without a module";
  MGZModule* douglas = manager->CreateModule(10);
  ASSERT_NE(douglas, nullptr);
  EXPECT_STREQ(douglas->GetClassName(), "MGZModFilterDouglas");
  // IsA answers for base classes as well as for the class itself.
  EXPECT_TRUE(douglas->IsA("MGZModFilter"));
  EXPECT_TRUE(douglas->IsA("MGZModSimpleModule"));
  // A module made by the manager is given back to it for destruction, before the manager goes.
  EXPECT_EQ(manager->DestroyModule(douglas), 1);
  manager->DestroyNow();
}

}  // namespace

}  // namespace mgzmodules_test

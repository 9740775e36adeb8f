// Coverages through the arc program, with a fake "arc" on PATH that records its arguments and working folder: an
// unchanged coverage is only exported, a changed one killed and imported without the export's topology fields, a new
// one imported without a kill, and a folder name with ";" and blanks reaching arc as one argument.
#include "base/gdbfrmts/aic/aic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "layerwalk.h"
#include "testsupport.h"

namespace aic_test {

namespace {

// Each call adds its working folder, one line per argument and "end" to the log. For arcshape the
// fourth argument is the wanted shapefile, and the prepared source is copied there; for shapearc
// the second is the shapefile to import, whose table is kept beside the log because the original
// is temporary. Other commands, such as kill, are only logged.
const char* kFakeArc =
    "#!/bin/sh\n"
    "{ printf 'cwd=%s\\n' \"$(pwd)\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; echo end; } >> "
    "\"$AIC_LOG\"\n"
    "case \"$1\" in\n"
    "  arcshape) b=\"${4%.shp}\"; for e in shp shx dbf; do cp \"$AIC_SRC.$e\" \"$b.$e\"; done;;\n"
    "  shapearc) b=\"${2%.shp}\"; cp \"$b.dbf\" \"$AIC_LOG.dbf\";;\n"
    "esac\n";

// The shapefile and table formats are registered first because MakeSource creates a shapefile. The
// environment settings are held as members so that they last through the test body and end with
// the fixture.
struct AIC : ::testing::Test {
  void SetUp() override {
    SHPRegister();
    DBFRegister();
    AICRegister();
    mkdir(dir.file("bin").c_str(), 0755);
    WriteFile(dir.file("bin/arc"), kFakeArc);
    // The script can only be run as a program once it has its execute bits.
    chmod(dir.file("bin/arc").c_str(), 0755);
    // The folder of the fake comes first so that its "arc" is found before any other; the system
    // folders stay because the script itself needs cp.
    path = std::make_unique<ScopedEnv>("PATH", (dir.file("bin") + ":/usr/bin:/bin").c_str());
    log = std::make_unique<ScopedEnv>("AIC_LOG", dir.file("arc.log").c_str());
    src = std::make_unique<ScopedEnv>("AIC_SRC", dir.file("src").c_str());
    MakeSource();
  }
  // The shapefile the fake arc hands out as the coverage's arcs.
  void MakeSource() {
    FILE* fp = GDBCreate(SHP_FORMAT, dir.file("src.shp").c_str(), 512, 512, 0, 1, "ARC");
    ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
    GDBLayer_t* layer = GDBCreateLayer(fp, "arcs", "", "ARC");
    ASSERT_TRUE(layer);
    // FNODE_ and LENGTH play the fields an export adds, and NAME a field of the user's own. The
    // test of a changed coverage expects the first two to be dropped and NAME to survive.
    GDBAddField(layer, "FNODE_", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(layer, "LENGTH", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr, "%10s");
    for (int k = 0; k < 2; ++k) {
      const int id = GDBCreateShape(layer, -1);
      GDBShape* s = GDBShapeAlloc(layer);
      GDBVertex v[2] = {{0, double(k), 0}, {5, double(k), 0}};
      s->nVertices = 2;
      s->pasVertices = GDBVertexCopy(v, 2);
      // Index 2 is NAME, the third field added. Its present string is freed before the pointer is
      // replaced, as it would otherwise be lost; GDBShapeFree releases the new one.
      std::free(s->pasRecord[2].s);
      s->pasRecord[2].s = _HString(k ? "second" : "first");
      GDBSetShape(layer, id, s);
      GDBShapeFree(layer, s);
    }
    GDBClose(fp);
  }
  // The arc.adf here is only a placeholder, not a readable arc file. That is enough, since the
  // geometry comes from the shapefile the fake arc hands out.
  std::string Coverage(const char* name) {
    const std::string cover = dir.file(name);
    mkdir(cover.c_str(), 0755);
    WriteFile(cover + "/arc.adf", "x");
    return cover;
  }
  // Goes straight to this format's own Open, so the test does not depend on which format GDBOpen
  // would choose for the folder.
  FILE* Open(const std::string& cover) { return GDBGetFormatInfo(AIC_FORMAT)->Open(cover.c_str(), "r+"); }
  // The calls of arc: each its working folder and arguments.
  std::vector<std::vector<std::string>> Calls() {
    // The list starts with one empty call and each "end" opens another, so the last one is always
    // empty and is dropped: two logged calls make three entries, then two. In each call element 0
    // is the folder, element 1 the command, and its arguments follow.
    std::vector<std::vector<std::string>> calls(1);
    for (const std::string& line : TextLines(ReadFile(dir.file("arc.log")))) {
      if (line == "end")
        calls.emplace_back();
      else
        calls.back().push_back(line);
    }
    calls.pop_back();
    return calls;
  }
  TempDir dir;
  std::unique_ptr<ScopedEnv> path, log, src;
  IMPFatalScope trappable;
};

TEST_F(AIC, AnUnchangedCoverageIsOnlyExportedEvenUnderAHardName) {
  // A shell would split this name at the blanks and the semicolon, so it arrives whole only if it
  // is handed over as a single argument.
  const std::string cover = Coverage("a cover; rm -rf x");
  char before[4096];
  ASSERT_TRUE(getcwd(before, sizeof before));
  FILE* fp = Open(cover);
  ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
  char during[4096];
  ASSERT_TRUE(getcwd(during, sizeof during));
  EXPECT_STREQ(during, before) << "only arc runs in the coverage's folder";
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  EXPECT_EQ(ShapeIds(layer).size(), 2u);
  EXPECT_STREQ(GDBGetFieldValue(layer, ShapeIds(layer)[1], GDBGetFieldIndex(layer, "NAME"))->s, "second");
  GDBClose(fp);
  // The log is read after GDBClose, so it would also hold anything run on closing. One call means
  // the export on opening was all.
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].size(), 5u);
  // The program runs in the folder that contains the coverage and is given the coverage by its
  // last name only, not by its full path.
  EXPECT_EQ(calls[0][0], "cwd=" + dir.path());
  EXPECT_EQ(calls[0][1], "arg=arcshape");
  EXPECT_EQ(calls[0][2], "arg=a cover; rm -rf x") << "the name reaches arc as one argument";
  EXPECT_EQ(calls[0][3], "arg=arcs");
  EXPECT_EQ(calls[0][4].rfind(".shp"), calls[0][4].size() - 4);
  // The temporary shapefile is gone with its folder.
  const std::string shapefile = calls[0][4].substr(4);
  EXPECT_FALSE(DKCheck(shapefile.c_str()));
  struct stat s;
  EXPECT_NE(stat(shapefile.substr(0, shapefile.rfind('/')).c_str(), &s), 0);
}

TEST_F(AIC, AChangedShapeIsKilledThenImportedWithoutTheTopologyFields) {
  const std::string cover = Coverage("roads");
  FILE* fp = Open(cover);
  ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_TRUE(layer);
  const int id = ShapeIds(layer)[0];
  GDBShape* shape = GDBGetShape(layer, id);
  ASSERT_TRUE(shape);
  // Moves the end of the first line from x 5 to 9; this one edit is what makes closing write the
  // coverage back.
  shape->pasVertices[1].x = 9;
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
  GDBClose(fp);
  const auto calls = Calls();
  // The first call is the export on opening; the other two come from closing. The kill has to
  // precede the import, which uses the same coverage name.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1][1], "arg=kill");
  EXPECT_EQ(calls[1][2], "arg=roads");
  EXPECT_EQ(calls[2][1], "arg=shapearc");
  EXPECT_EQ(calls[2][3], "arg=roads");
  // This is the copy the fake arc kept of the table it was given to import.
  FILE* table = GDBOpen(dir.file("arc.log.dbf").c_str(), "r");
  ASSERT_TRUE(table);
  GDBLayer_t* records = GDBGetLayer(table, 1);
  ASSERT_TRUE(records);
  EXPECT_EQ(GDBGetFieldIndex(records, "FNODE_"), -1);
  EXPECT_EQ(GDBGetFieldIndex(records, "LENGTH"), -1);
  EXPECT_GE(GDBGetFieldIndex(records, "NAME"), 0);
  // Only one shape was changed, but both records are there: the whole layer is imported again, not
  // just the difference.
  EXPECT_EQ(GDBGetNumShapes(records), 2);
  GDBClose(table);
}

TEST_F(AIC, ANewCoverageIsImportedWithoutAKill) {
  const std::string cover = dir.file("fresh");
  FILE* fp = GDBGetFormatInfo(AIC_FORMAT)->Create(cover.c_str(), 512, 512, 0, 1, "");
  ASSERT_TRUE(fp) << (imp_errstring ? imp_errstring : "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "arcs", "", "");
  ASSERT_TRUE(layer);
  const int id = GDBCreateShape(layer, -1);
  GDBShape* s = GDBShapeAlloc(layer);
  GDBVertex v[2] = {{0, 0, 0}, {1, 1, 0}};
  s->nVertices = 2;
  // The vertices are copied because the shape frees its own array, and v lives on the stack.
  s->pasVertices = GDBVertexCopy(v, 2);
  GDBSetShape(layer, id, s);
  GDBShapeFree(layer, s);
  GDBClose(fp);
  const auto calls = Calls();
  // With no coverage to start from there is neither an export nor a kill, just the import on
  // closing.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][1], "arg=shapearc");
  EXPECT_EQ(calls[0][3], "arg=fresh");
  // Coverage() makes the folder before Create is called, so this shows that an existing coverage
  // is not replaced.
  EXPECT_EQ(GDBGetFormatInfo(AIC_FORMAT)->Create(Coverage("there").c_str(), 512, 512, 0, 1, ""), nullptr);
}

TEST_F(AIC, WithoutArcNothingIsACoverage) {
  const std::string cover = Coverage("plain");
  // Hides the fixture's fake arc. Being local, this setting is undone before the fixture's own
  // PATH setting, so the two unwind in the right order.
  ScopedEnv nothing("PATH", "/nonexistent");
  EXPECT_TRUE(AICFindArc().empty());
  GDBTestInfo* probe = GDBTestInfoMarshal(cover.c_str(), nullptr);
  // The folder is made just as in the other tests, so only the lack of the program turns the
  // answer to 0. The probe declines quietly, while Open below also leaves an error text.
  EXPECT_EQ(AICTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);
  EXPECT_EQ(Open(cover), nullptr);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("`arc' executable"), std::string::npos);
}

}  // namespace

}  // namespace aic_test

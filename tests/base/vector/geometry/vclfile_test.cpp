// A digitised line map in a shapefile (made by ogr2ogr) cleaned by the
// cleaning library into a new shapefile, which ogr2ogr reads back: lines
// cut where they cross or touch, the line digitised twice kept once, each
// piece with its source's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/imperror.h"
#include "base/vector/geometry/vclclean.h"
#include "testsupport.h"
#include "wktlines.h"

namespace vclfile_test {

// Runs the cleaning through real files, with an outside program making the input and reading the
// result, so both the shapefile driver and the library are exercised.
TEST(VclFile, ADigitisedLineMapIsCleanedIntoANewFile) {
  SHPRegister();
  TempDir dir;
  const std::string json = dir.file("map.json"), in = dir.file("map.shp"), out = dir.file("clean.shp");
  // The coordinates are pasted in as a ready JSON array, and the name is not escaped, so it must
  // hold no quotes or backslashes.
  auto feature = [](const char* name, const char* coordinates) {
    return std::string(R"({"type":"Feature","properties":{"name":")") + name +
           R"("},"geometry":{"type":"LineString","coordinates":)" + coordinates + "}}";
  };
  // "main" bends at (10,0). "cross" meets it at (5,0), and "spur", given twice with the same
  // vertices, ends on it at (10,5).
  WriteFile(json, R"({"type":"FeatureCollection","features":[)" + feature("main", "[[0,0],[10,0],[10,10]]") + "," +
                      feature("cross", "[[5,-5],[5,5]]") + "," + feature("spur", "[[15,5],[10,5]]") + "," +
                      feature("spur", "[[15,5],[10,5]]") + "]}");
  int status = 0;
  CommandOutput("ogr2ogr -f 'ESRI Shapefile' '" + in + "' '" + json + "' 2>&1", &status);
  ASSERT_EQ(status, 0);

  FILE* source = GDBOpen(in.c_str(), "r");
  ASSERT_NE(source, nullptr);
  GDBLayer_t* lines = GDBGetLayer(source, 1);
  ASSERT_NE(lines, nullptr);
  FILE* target = GDBCreate(SHP_FORMAT, out.c_str(), 512, 512, 0, 1, "ARC");
  ASSERT_NE(target, nullptr);
  GDBLayer_t* cleaned = GDBCreateLayer(target, "clean", "clean", "");
  // The field through which each piece carries its source's name, read back below as the last CSV
  // column.
  GDBAddField(cleaned, "name", GDB_FIELD_STRING, nullptr);
  {
    // The scope ends the table and the pool before either file is closed. Locals are destroyed in
    // reverse order, so the table goes before the pool that holds its shapes.
    CVCLShapeFactory pool;
    CVCLShapeProps props;
    props.m_outputLayer = cleaned;
    CVCLNodeTable table;
    table.StreamIn(lines, props, nullptr, nullptr);
    VCLIntersect(table, nullptr, nullptr);
    VCLOutput(table, nullptr, nullptr, VCLCompareLayerAndID, VCLCompareShapeID);
    CVCLNode::PowerDown();
  }
  // The new file has to be closed before ogr2ogr opens it, or the other process might read an
  // incomplete one.
  GDBClose(target);
  GDBClose(source);

  const std::string csv = CommandOutput("ogr2ogr -f CSV /vsistdout/ '" + out + "' -lco GEOMETRY=AS_WKT", &status);
  ASSERT_EQ(status, 0);
  std::map<std::string, std::vector<std::vector<GDBVertex>>> byName;
  std::istringstream rows(csv);
  std::string header, row;
  std::getline(rows, header);
  while (std::getline(rows, row)) {
    // Each row is parsed alone, with the header put back in front, so that its line can be paired
    // with the name from the same row.
    const std::vector<std::vector<GDBVertex>> l = WktCsvLines(header + "\n" + row + "\n");
    ASSERT_EQ(l.size(), 1u) << row;
    // The search runs from the end because the WKT column contains commas of its own.
    byName[row.substr(row.rfind(',') + 1)].push_back(l[0]);
  }
  ASSERT_EQ(byName["main"].size(), 3u) << csv;
  EXPECT_EQ(byName["cross"].size(), 2u) << csv;
  EXPECT_EQ(byName["spur"].size(), 1u) << "digitised twice, kept once\n" << csv;
  // The main road keeps its direction: its pieces run (0,0)-(5,0),
  // (5,0)-(10,0)-(10,5) and (10,5)-(10,10).
  std::vector<std::pair<double, double>> starts;
  // The start points show the direction: a piece turned round would start at its other end. They
  // are sorted because the order of rows is not part of what is tested.
  for (const auto& piece : byName["main"]) starts.emplace_back(piece.front().x, piece.front().y);
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, (std::vector<std::pair<double, double>>{{0, 0}, {5, 0}, {10, 5}}));
  for (const auto& piece : byName["main"])
    if (piece.front().x == 5) EXPECT_EQ(piece.size(), 3u) << "the bend at (10, 0) stays inside its piece";
}

}  // namespace vclfile_test

// Topologies for the editing tests: built from lines by the polygon build,
// or empty and linked, with a check that the whole topology still holds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topocheck.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "topofakes.h"

namespace topoeditfakes {

using namespace topofakes;
using Line = std::vector<GDBVertex>;

// Closed squares (y up) from their lower left corner, clockwise or not.
inline Line Square(double x, double y, double size, bool clockwise = true) {
  Line cw = {{x, y, 0}, {x, y + size, 0}, {x + size, y + size, 0}, {x + size, y, 0}, {x, y, 0}};
  return clockwise ? cw : Line(cw.rbegin(), cw.rend());
}

class EditTest : public TopoTest {
 protected:
  void SetUp() override {
    TopoTest::SetUp();
    InstallIMPWarningHandler([](const char* text) { Warnings().push_back(text); });
    Warnings().clear();
  }
  void TearDown() override {
    PopIMPWarningHandler();
    TopoTest::TearDown();
  }
  static std::vector<std::string>& Warnings() {
    static std::vector<std::string> w;
    return w;
  }
  // The lines built into a linked topology of arcs 0, 1, ... in order.
  Topo Built(std::vector<Line> lines) {
    gNextFields = {};
    Topo t;
    t.fp = Open(("VEC:edit" + std::to_string(++count_)).c_str());
    gData()[t.fp].segments[3];
    t.arcs = GDBGetLayer(t.fp, 1);
    t.nodes = GDBGetLayer(t.fp, 2);
    t.areas = GDBGetLayer(t.fp, 3);
    for (size_t i = 0; i < lines.size(); ++i) Put(t.arcs, static_cast<int>(i), lines[i]);
    EXPECT_EQ(GDBPolig(t.arcs, t.nodes, t.areas, nullptr, nullptr), 2);
    return t;
  }
  // An empty linked topology (without areas when asked).
  Topo Linked(bool withAreas = true) {
    Topo t = Make(withAreas);
    EXPECT_EQ(GDBLinkTopoLayers(t.arcs, t.nodes, t.areas), 1);
    return t;
  }
  static std::vector<int> Ids(GDBLayer_t* layer) {
    std::vector<int> ids;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
    return ids;
  }
  static std::vector<int32_t> Outer(GDBLayer_t* areas, int id) {
    std::vector<int32_t> list = List(areas, id);
    return std::vector<int32_t>(list.begin(), std::find(list.begin(), list.end(), -1));
  }
  static int Left(const Topo& t, int arc) { return Int(t.arcs, arc, "LeftAreaId"); }
  static int Right(const Topo& t, int arc) { return Int(t.arcs, arc, "RightAreaId"); }
  static int StartNode(const Topo& t, int arc) { return Int(t.arcs, arc, "StartNodeId"); }
  static int EndNode(const Topo& t, int arc) { return Int(t.arcs, arc, "EndNodeId"); }
  // The area of an assembled whole polygon (outer rings less holes).
  static double WholeArea(const Topo& t, int area) {
    int32_t* starts = nullptr;
    int error = 0;
    GDBShape* whole = GDBGetWholePolygon(t.areas, area, &starts, 0, &error);
    double sum = 0;
    if (whole && !error) {
      int rings = starts && starts[0] > 0 ? starts[0] + 1 : 1;
      for (int r = 0; r < rings; ++r) {
        int first = r == 0 ? 0 : starts[r];
        int end = r + 1 < rings ? starts[r + 1] : whole->nVertices;
        double a = 0;
        for (int i = first; i + 1 < end; ++i)
          a += whole->pasVertices[i].x * whole->pasVertices[i + 1].y -
               whole->pasVertices[i + 1].x * whole->pasVertices[i].y;
        sum += r == 0 ? std::fabs(a) / 2 : -std::fabs(a) / 2;
      }
    }
    std::free(starts);
    GDBShapeFree(t.areas, whole);
    return error ? -1 : sum;
  }
  // The topology check passes and every area assembles.
  static void ExpectConsistent(const Topo& t) {
    FILE* report = std::tmpfile();
    double tolerance = 1e-6;
    EXPECT_EQ(GDBTopoConsistencyCheck(t.arcs, 1, &tolerance, report, nullptr), 1) << [&] {
      std::string text;
      std::rewind(report);
      char buffer[512];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, report)) > 0) text.append(buffer, n);
      return text;
    }();
    std::fclose(report);
    if (!t.areas) return;
    for (int area : Ids(t.areas)) {
      int32_t* starts = nullptr;
      int error = 0;
      GDBShape* whole = GDBGetWholePolygon(t.areas, area, &starts, 0, &error);
      EXPECT_EQ(error, 0) << "area " << area;
      std::free(starts);
      GDBShapeFree(t.areas, whole);
    }
  }
};

}  // namespace topoeditfakes

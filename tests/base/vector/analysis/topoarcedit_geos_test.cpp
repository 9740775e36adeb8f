// The topology built for the county boundaries of North Carolina (sf's
// nc.shp, every ring a line) against the faces GEOS's polygonizer finds in
// the same line work.
#include <gtest/gtest.h>

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/vector/analysis/topoarcedit.h"
#include "geoslines.h"
#include "testsupport.h"
#include "wktlines.h"

namespace topoarcedit_geos_test {

namespace {

using Line = std::vector<GDBVertex>;

// The two totals let the results be compared without matching faces one to one, so neither side
// has to list its faces in the same order.
struct Faces {
  int count = 0;
  double area = 0;
};

// Polygonizes the lines in three steps, collecting, noding and polygonizing, then sums over the
// polygons found. GEOS takes the holes off a polygon's area itself, so nothing is subtracted here.
Faces GeosFaces(const std::vector<Line>& lines) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* all = GeosMultiLine(h, lines);
  // The polygonizer wants noded line work without repeats: the union
  // gives it.
  GEOSGeometry* noded = GEOSUnaryUnion_r(h, all);
  const GEOSGeometry* input[] = {noded};
  GEOSGeometry* polygons = GEOSPolygonize_r(h, input, 1);
  Faces f;
  f.count = GEOSGetNumGeometries_r(h, polygons);
  for (int i = 0; i < f.count; ++i) {
    double a = 0;
    // The polygon fetched here still belongs to the collection, so it is not destroyed on its own;
    // destroying the collection below releases it.
    GEOSArea_r(h, GEOSGetGeometryN_r(h, polygons, i), &a);
    f.area += a;
  }
  // The destroy calls need the context handle, so GEOS_finish_r comes last.
  GEOSGeom_destroy_r(h, polygons);
  GEOSGeom_destroy_r(h, noded);
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
  return f;
}

// Each area's rings assembled: the outer ring less its holes.
Faces OurFaces(GDBLayer_t* areas) {
  Faces f;
  // The walk ends at id -1, which is also what an empty layer gives at once, leaving both totals
  // at zero.
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
    int32_t* starts = nullptr;
    int error = 0;
    GDBShape* whole = GDBGetWholePolygon(areas, id, &starts, 0, &error);
    // An area that cannot be assembled is left out of the count, so it shows up as a difference
    // from the GEOS count.
    if (!whole) continue;
    ++f.count;
    double signedArea = 0;
    // The first entry of starts holds the number of rings after the outer one, and entry r the
    // first vertex of ring r. With starts {2, 5, 9} and 14 vertices the rings are 0 to 5, 5 to 9
    // and 9 to 14, each end exclusive. Without the array there is one ring.
    const int rings = starts ? starts[0] + 1 : 1;
    for (int r = 0; r < rings; ++r) {
      const int from = r == 0 ? 0 : starts[r], to = r + 1 < rings ? starts[r + 1] : whole->nVertices;
      signedArea += GDBComputeRingArea(whole->pasVertices + from, to - from);
    }
    // Holes reduce the total only while they wind against the outer ring, so the sign is dropped
    // after the sum and not ring by ring.
    f.area += std::fabs(signedArea);
    std::free(starts);
    GDBShapeFree(areas, whole);
  }
  return f;
}

}  // namespace

TEST(TopologyAgainstGeos, CountyBoundariesBuildTheFacesThePolygonizerFinds) {
  const std::string path = std::string(ZYQ_SF_DIR) + "/nc.shp";
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << path << " (fetched by tools/install-deps.sh test)";
  int status = 0;
  const std::vector<Line> rings =
      WktCsvLines(CommandOutput("ogr2ogr -f CSV /vsistdout/ '" + path + "' -lco GEOMETRY=AS_WKT", &status));
  ASSERT_EQ(status, 0);
  // A conversion that succeeds but yields next to nothing would make the comparison below
  // meaningless.
  ASSERT_GT(rings.size(), 100u);
  const Faces geos = GeosFaces(rings);

  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "counties", 10, 10, 0, 1, "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Boundaries", "", "");
  // Degrees: the layer's tolerance follows its system (1e-8).
  ProjInfo_t geographic{};
  Geosys2ProjInfo(&geographic, "LONG/LAT    D000", 0, 0, 1, 1);
  layer->psInfo->SetProjectionInfo(layer, &geographic);
  for (const Line& r : rings) GDBSetVertices(layer, GDBCreateShape(layer, -1), static_cast<int>(r.size()), r.data());
  ASSERT_EQ(GDBTopoBuilder(layer, 1, nullptr, nullptr), 2);
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(layer, &arcs, &nodes, &areas);
  ASSERT_NE(areas, nullptr);
  const Faces ours = OurFaces(areas);
  EXPECT_EQ(ours.count, geos.count);
  EXPECT_NEAR(ours.area, geos.area, 1e-9 * geos.area);
  // The topology links are undone while the file that holds the layers is still open.
  GDBUnlinkTopoLayers(layer);
  GDBClose(fp);
}

}  // namespace topoarcedit_geos_test

#endif

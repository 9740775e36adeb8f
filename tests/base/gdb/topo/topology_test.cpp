#include <gtest/gtest.h>

#include <cstdlib>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "topofakes.h"

namespace topology_test {

using namespace topofakes;

namespace {

class TopoLinkTest : public TopoTest {};

TEST_F(TopoLinkTest, ShortArcFieldsLinkAndALayerBelongsToOneTopology) {
  Topo t = Make(true, true);
  ASSERT_EQ(GDBLinkTopoLayers(t.arcs, t.nodes, t.areas), 1);
  const GDBTopoLink* link = t.arcs->psTopo;
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->nStartNodeField, GDBGetFieldIndex(t.arcs, "FNODE#"));
  EXPECT_EQ(link->nEndNodeField, GDBGetFieldIndex(t.arcs, "TNODE#"));
  EXPECT_EQ(link->nLeftAreaField, GDBGetFieldIndex(t.arcs, "LPOLY#"));
  EXPECT_EQ(link->nRightAreaField, GDBGetFieldIndex(t.arcs, "RPOLY#"));
  EXPECT_EQ(t.nodes->psTopo, link);
  EXPECT_EQ(t.areas->psTopo, link);
  EXPECT_EQ(GDBIsTopoLayerLinked(t.areas), GDB_TOPO_AREAS);
  EXPECT_EQ(GDBIsTopoLayerLinked(t.nodes), GDB_TOPO_NODES);

  // The same three again: no new record.
  EXPECT_EQ(GDBLinkTopoLayers(t.arcs, t.nodes, t.areas), 1);
  EXPECT_EQ(t.arcs->psTopo, link);
  // Any one of them finds the others.
  EXPECT_EQ(GDBLinkTopoLayers(t.nodes, nullptr, nullptr), 1);

  // Another node layer cannot join arcs that are linked elsewhere.
  Topo other = Make(true);
  EXPECT_EQ(GDBLinkTopoLayers(t.arcs, other.nodes, nullptr), 0);
  EXPECT_EQ(GDBLinkTopoLayers(t.arcs, other.nodes, t.areas), 0);
  EXPECT_EQ(other.nodes->psTopo, nullptr);

  GDBUnlinkTopoLayers(t.nodes);
  EXPECT_EQ(t.arcs->psTopo, nullptr);
  EXPECT_EQ(t.areas->psTopo, nullptr);
  EXPECT_EQ(GDBIsTopoLayerLinked(t.arcs), 0);
}

TEST_F(TopoLinkTest, DiscoveryRefusesReferencesToLayersOfTheWrongKind) {
  Topo t = Make(true);
  // The area layer's ARC_REF names the node layer.
  GDBSetVectorLayerREF(t.areas, "ARC_REF", t.nodes);
  GDBLayer_t *arcs = t.arcs, *nodes = t.nodes, *areas = t.areas;
  EXPECT_EQ(GDBGetTopoLayers(t.areas, &arcs, &nodes, &areas), 0);
  EXPECT_EQ(arcs, nullptr);
  EXPECT_EQ(GDBLinkTopoLayers(nullptr, nullptr, t.areas), 0);

  // A one-sided reference does not make a topology either.
  Topo u = Make(true);
  GDBSetMetaDataEntry(u.fp, 116, 2, "ARC_REF", nullptr);
  EXPECT_EQ(GDBGetTopoLayers(u.arcs, &arcs, &nodes, &areas), 0);
  GDBSetVectorLayerREF(u.nodes, "ARC_REF", u.arcs);
  EXPECT_EQ(GDBGetTopoLayers(u.arcs, &arcs, &nodes, &areas), 1);
  EXPECT_EQ(arcs, u.arcs);
  EXPECT_EQ(nodes, u.nodes);
  EXPECT_EQ(areas, u.areas);

  // Kinds need their fields: arcs without node fields are no topology.
  FILE* fp = Empty(1);
  GDBLayer_t* plain = GDBGetLayer(fp, 1);
  GDBSetLayerType(plain, GDB_LTYPE_TOPO_ARCS);
  EXPECT_EQ(GDBIsTopoLayer(plain), 0);
  GDBSetLayerType(plain, GDB_LTYPE_WHOLE_POLYGONS);
  EXPECT_EQ(GDBIsTopoLayer(plain), GDB_TOPO_WHOLE);
  EXPECT_EQ(GDBTopoSegNext(fp, GDB_TOPO_WHOLE, 0), 1);
  EXPECT_EQ(GDBTopoSegNext(fp, GDB_TOPO_WHOLE, 1), -1);
}

TEST_F(TopoLinkTest, ArcsJoinANodeOnceAndAnAreaEveryTime) {
  Topo t = Make(true);
  ASSERT_EQ(GDBLinkTopoLayers(t.arcs, t.nodes, t.areas), 1);
  double at[3] = {5, 6, 0};
  EXPECT_EQ(_GDBTopoAddArcToNode(t.nodes, 4, 7, at, 1e-6), 1);
  EXPECT_EQ(_GDBTopoAddArcToNode(t.nodes, 4, 7, at, 1e-6), 1);
  EXPECT_EQ(List(t.nodes, 4), (std::vector<int32_t>{7}));
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(t.nodes, 4, &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(v[0].x, 5);
  // A node elsewhere refuses the arc and keeps its list.
  double elsewhere[3] = {5.1, 6, 0};
  EXPECT_EQ(_GDBTopoAddArcToNode(t.nodes, 4, 8, elsewhere, 1e-6), 0);
  EXPECT_EQ(List(t.nodes, 4), (std::vector<int32_t>{7}));
  EXPECT_EQ(_GDBTopoAddArcToNode(t.nodes, -1, 8, at, 1e-6), 0);

  EXPECT_EQ(_GDBTopoAddArcToArea(t.areas, 2, 7), 1);
  EXPECT_EQ(_GDBTopoAddArcToArea(t.areas, 2, 7), 1);
  EXPECT_EQ(List(t.areas, 2), (std::vector<int32_t>{7, 7}));
}

TEST_F(TopoLinkTest, NeighboursAndNodesAreFoundThroughTheArcs) {
  Topo t = Make(true);
  // Two unit squares side by side: arc 0 the shared side, 1 and 2 the rest.
  Arc(t, 0, {{1, 0, 0}, {1, 1, 0}}, 0, 1, 0, 1);
  Arc(t, 1, {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, 1, 0, 0, -1);
  Arc(t, 2, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, 0, 1, 1, -1);
  PutList(t.areas, 0, {0, 1});
  PutList(t.areas, 1, {0, 2});
  PutList(t.areas, 2, {2});
  ASSERT_EQ(GDBLinkTopoLayers(t.arcs, t.nodes, t.areas), 1);
  int count = -1;
  int* neighbours = GDBGetTopoAreaNeighbors(t.areas, 0, &count);
  ASSERT_NE(neighbours, nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(neighbours[0], 1);
  std::free(neighbours);
  // An area whose arcs have nothing on their other side.
  Arc(t, 3, {{5, 5, 0}, {5, 6, 0}, {6, 6, 0}, {5, 5, 0}}, 2, 2, -1, 3);
  PutList(t.areas, 3, {3});
  neighbours = GDBGetTopoAreaNeighbors(t.areas, 3, &count);
  ASSERT_NE(neighbours, nullptr);
  EXPECT_EQ(count, 0);
  std::free(neighbours);

  double corner[2] = {2, 1}, node[2] = {1, 1};
  int arc = -1, vertex = -1, nodeId = -1;
  EXPECT_EQ(GDBFindTopoPolygonArc(t.areas, GDBGetShapeRef(t.areas, 1), corner, &arc, &vertex), 1);
  EXPECT_EQ(arc, 2);
  EXPECT_EQ(vertex, 2);
  EXPECT_EQ(GDBFindTopoPolygonNode(t.areas, GDBGetShapeRef(t.areas, 1), node, &nodeId), 1);
  EXPECT_EQ(nodeId, 1);
  EXPECT_EQ(GDBFindTopoPolygonNode(t.areas, GDBGetShapeRef(t.areas, 1), corner, &nodeId), 0);
}

}  // namespace

}  // namespace topology_test

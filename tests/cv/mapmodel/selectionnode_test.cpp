/*
 * Drives the map's vertex editor through selecting, moving and redrawing the vertices of a shape,
 * and checks both the stored vertices and the pixels on a test screen. The order of calls matters:
 * Update gives the node a shape, AddNode selects vertices by index and ring, Move adds to a
 * pending transform that is only previewed, and ApplyTransformation writes it or refuses it with a
 * dialog. Dialog texts and announced vertices collect in static lists that the tests compare
 * whole, so each test runs its body through IN_FRESH_PROCESS.
 */
#include "cv/mapmodel/selectionnode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../editing/editingfixture.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/render/objects/tyrnundo.h"
#include "dialoglog.h"
#include "testsupport.h"
#include "wux/display.h"

namespace selectionnode_test {
namespace {

using editingtest::AddTopology;
using editingtest::EditingApp;
using editingtest::ScreenView;
using editingtest::Square;
using editingtest::Vertices;
using editingtest::WholeRing;

// The vertex indexes the node announced.
struct Announced {
  static inline std::vector<int> vertices;
  // The cast is unchecked, so this may be registered only for JSelectedVertexChangedEvent::Code.
  static void CB(XOMEvent* event) { vertices.push_back(static_cast<JSelectedVertexChangedEvent*>(event)->vertexIndex); }
};

// The map's vertex editor on one shape, drawing on the view, with one
// vertex of its first ring selected.
SelectionNode* EditShape(EditingApp& app, ScreenView& screen, TYRNMapVectorLayer* layer, int id, int vertex) {
  SelectionNode* node = app.map->GetSelectionNode();
  node->SetView(screen.view);
  // Update has to come before AddNode, which selects nothing while the node has no shape.
  node->Update(id, layer);
  node->AddNode(vertex, 0);
  return node;
}

TEST(SelectionNode, AClosedRingsEndsAreOneNodeAndEveryChangeIsAnnounced) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    // Shape 0: a closed ring of five vertices; shape 1: an open line.
    TYRNMapVectorLayer* layer = app.AddLayer({{Square(0, 0, 10, 10)}, {{{0, 0, 0}, {5, 5, 0}, {9, 1, 0}}}});
    ASSERT_NE(layer, nullptr);
    SelectionNode* node = app.map->GetSelectionNode();
    node->AddCallback(JSelectedVertexChangedEvent::Code, Announced::CB, EvImmediate, node, nullptr);
    EXPECT_EQ(node->AddNode(0, 0), 0);  // no shape yet
    node->Update(0, layer);
    EXPECT_EQ(node->GetRingSlotCount(), 1);

    EXPECT_EQ(node->AddNode(0, 0), 1);
    // Vertices 0 and 4 are the same point of the closed ring, so selecting one selects both;
    // otherwise a move would tear the ring open.
    EXPECT_EQ(node->CountRingSelectedNodes(0), 2);
    EXPECT_TRUE(node->IsNodeSelected(4, 0));
    EXPECT_EQ(node->GetSelectedNode(0, 0), 0);
    EXPECT_EQ(node->GetSelectedNode(1, 0), 4);
    EXPECT_EQ(node->AddNode(0, 0), 1);  // again: nothing new, still announced
    EXPECT_EQ(node->CountRingSelectedNodes(0), 2);
    EXPECT_EQ(node->AddNode(5, 0), 0);  // index = count
    EXPECT_EQ(node->AddNode(0, 1), 0);  // no such ring
    // Only the two accepted calls were announced, the repeated one included; the calls that
    // returned 0 left no entry.
    EXPECT_EQ(Announced::vertices, (std::vector<int>{0, 0}));
    EXPECT_EQ(node->AddNode(2, 0), 1);
    // Vertex 2 is (10, 10), so the bounds now reach x 10, and they shrink back to 0 when it is
    // removed.
    EXPECT_DOUBLE_EQ(node->GetBounds().GetCorner(2).x, 10);
    EXPECT_EQ(node->RemoveNode(2, 0), 1);
    EXPECT_DOUBLE_EQ(node->GetBounds().GetCorner(2).x, 0);
    // Removing the end vertex 4 drops its twin 0 as well, yet sends one event, with the index that
    // was passed in.
    EXPECT_EQ(node->RemoveNode(4, 0), 1);
    EXPECT_EQ(node->CountSelectedNodes(), 0);
    EXPECT_TRUE(node->IsNodeSelectionEmpty());
    EXPECT_TRUE(node->IsRingSelectionEmpty(0));
    EXPECT_TRUE(node->GetBounds().IsEmpty());
    EXPECT_EQ(Announced::vertices, (std::vector<int>{0, 0, 2, 2, 4}));

    node->Update(1, layer);
    EXPECT_EQ(node->AddNode(0, 0), 1);
    // The ends of an open line are separate vertices, so only one is selected.
    EXPECT_EQ(node->CountRingSelectedNodes(0), 1);
    EXPECT_EQ(node->GetSelectedNode(0, 0), 0);
    node->AddNode(1, 0);
    node->RemoveSelectedNodes();
    EXPECT_EQ(node->CountSelectedNodes(), 0);

    // The layer going away leaves the node idle.
    node->AddNode(2, 0);
    // The node holds on to the layer between calls, so it has to let go of it when the layer is
    // destroyed.
    layer->DestroyNow();
    EXPECT_EQ(node->GetLayer(), nullptr);
    EXPECT_EQ(node->GetShapeId(), -1);
    EXPECT_EQ(node->CountSelectedNodes(), 0);
  });
}

TEST(SelectionNode, AMovedVertexIsWrittenWithUndoAndARefusedTopologyKeepsTheShape) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNUndoManager* manager = TYRNUndoManager::Get();
    manager->EnableUndo();
    TYRNMapVectorLayer* layer = app.AddLayer({{Square(0, 0, 10, 10)}});
    ASSERT_NE(layer, nullptr);
    ScreenView screen(app.map, layer->GetArea(), 80);
    SelectionNode* node = EditShape(app, screen, layer, 0, 2);
    manager->StartNewUndoStep("@Test:Move vertex");
    // Move changes nothing in the layer yet; the vertex goes from (10, 10) to (13, 9) when the
    // transform is applied.
    EXPECT_EQ(node->Move(3, -1), 1);
    EXPECT_FALSE(node->GetPendingTransform().IsIdentity());
    node->ApplyTransformation();
    EXPECT_TRUE(node->GetPendingTransform().IsIdentity());
    std::vector<GDBVertex> after = Vertices(layer, 0);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_DOUBLE_EQ(after[2].x, 13);
    EXPECT_DOUBLE_EQ(after[2].y, 9);
    EXPECT_DOUBLE_EQ(after[1].x, 10);
    EXPECT_DOUBLE_EQ(node->GetBounds().GetCorner(0).x, 13);
    ASSERT_EQ(manager->Undo(), 1);
    EXPECT_DOUBLE_EQ(Vertices(layer, 0)[2].x, 10);

    // On topological arcs nothing vouches for the moved vertex: one
    // warning, and the arc keeps its vertices and its selected node.
    TYRNMapVectorLayer* arcs = app.AddLayer({{{{0, 0, 0}, {10, 10, 0}}}}, 1);
    ASSERT_NE(arcs, nullptr);
    WUXSetDialogShower(DialogLog::Show);
    node->Update(0, arcs);
    node->AddNode(1, 0);
    node->Move(-20, 0);
    node->ApplyTransformation();
    ASSERT_EQ(DialogLog::texts.size(), 1u);
    EXPECT_EQ(DialogLog::texts[0], "Unable to complete operation since\nit would break the topology.");
    EXPECT_DOUBLE_EQ(Vertices(arcs, 0)[1].x, 10);
    EXPECT_TRUE(node->IsNodeSelected(1, 0));
    // The bounds are back at the stored x of 10, not at the refused 10 - 20 = -10.
    EXPECT_DOUBLE_EQ(node->GetBounds().GetCorner(0).x, 10);
    WUXSetDialogShower(nullptr);
  });
}

// The screen position of a layer point in the view.
void ToScreen(TYRNMapVectorLayer* layer, TYRNWUXView* view, double x, double y, int* sx, int* sy) {
  double vx = 0, vy = 0;
  // Adding 0.5 before the cast rounds to the nearest pixel, as 57.6 gives 58. The cast cuts
  // towards zero, so this holds only for positions that are not negative.
  editingtest::LayerToScreen(layer, view, x, y, &vx, &vy);
  *sx = static_cast<int>(vx + 0.5);
  *sy = static_cast<int>(vy + 0.5);
}

TEST(SelectionNode, MarkersSurviveARefreshOnceAndASharedEdgeIsDrawnOnce) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer({{{{0, 0, 0}, {100, 100, 0}}}, {Square(20, 20, 80, 80)}});
    ASSERT_NE(layer, nullptr);
    ScreenView screen(app.map, layer->GetArea(), 120);
    SelectionNode* node = EditShape(app, screen, layer, 1, 1);
    const std::vector<uint32_t> blank = screen.Pixels();
    node->HighlightAllNodes();
    const std::vector<uint32_t> shown = screen.Pixels();
    EXPECT_NE(shown, blank);
    int x = 0, y = 0;
    ToScreen(layer, screen.view, 80, 20, &x, &y);
    auto* hwnd = static_cast<NWHWND>(screen.pixmap->GetNTVElement());
    // The mask leaves out the top byte, so only the colour is compared.
    EXPECT_EQ(NWTestWindowPixel(hwnd, x, y) & 0xFFFFFF, 0u);  // the filled square of the selected vertex
    // The markers are taken off before the map redraws and put back after it, so neither stale nor
    // doubled markers remain.
    node->OnImpendingRefresh();
    EXPECT_EQ(screen.Pixels(), blank);
    node->OnCompletedRefresh(0, 0);
    EXPECT_EQ(screen.Pixels(), shown);
    // Every vertex shown adds the inner ones' hollow squares, and takes
    // them away again.
    ToScreen(layer, screen.view, 80, 80, &x, &y);
    // Four pixels left of the vertex lies the side of its hollow square; the middle of the square
    // would show no change.
    const uint32_t corner = NWTestWindowPixel(hwnd, x - 4, y) & 0xFFFFFF;
    node->SetShowAllNodes(1);
    EXPECT_NE(NWTestWindowPixel(hwnd, x - 4, y) & 0xFFFFFF, corner);
    node->SetShowAllNodes(0);
    EXPECT_EQ(screen.Pixels(), shown);
    node->UnHighlightAllNodes();
    EXPECT_EQ(screen.Pixels(), blank);

    // Vertices 1 and 2, (80, 20) and (80, 80), moved together: the edge
    // between them is drawn once, so its middle shows black.
    node->AddNode(2, 0);
    // Both ends go from x 80 to x 70, so the middle of their edge lands on (70, 50).
    node->Move(-10, 0);
    int mx = 0, my = 0;
    ToScreen(layer, screen.view, 70, 50, &mx, &my);
    EXPECT_EQ(NWTestWindowPixel(hwnd, mx, my) & 0xFFFFFF, 0u);
    // Moving back and forth again checks that each step erases the old preview before it draws the
    // next.
    node->Move(10, 0);
    node->Move(-10, 0);
    EXPECT_EQ(NWTestWindowPixel(hwnd, mx, my) & 0xFFFFFF, 0u);
  });
}

TEST(SelectionNode, OnAPolygonTopologyTheNeighboursArcsFollowThePreviewAndASelfCrossingMoveIsRefused) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    int a = -1;
    TYRNMapVectorLayer* layer = AddTopology(app, &a);
    ASSERT_NE(layer, nullptr);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    ASSERT_EQ(GDBGetLayerType(gdb, 0), unsigned{GDB_LTYPE_TOPO_AREAS});
    ASSERT_NE(a, -1);
    const std::vector<GDBVertex> ring = WholeRing(gdb, a);
    // The ring may start at any corner, so vertices are looked up by position; exact comparison
    // works because the coordinates are small whole numbers.
    auto indexOf = [&](double x, double y) {
      for (size_t i = 0; i < ring.size(); ++i)
        if (ring[i].x == x && ring[i].y == y) return static_cast<int>(i);
      return -1;
    };
    ASSERT_NE(indexOf(10, 0), -1);
    ASSERT_NE(indexOf(0, 10), -1);
    ScreenView screen(app.map, layer->GetArea(), 120);
    auto* hwnd = static_cast<NWHWND>(screen.pixmap->GetNTVElement());
    int x = 0, y = 0;
    ToScreen(layer, screen.view, 15, 2, &x, &y);
    const auto pixel = [&] { return NWTestWindowPixel(hwnd, x, y) & 0xFFFFFF; };
    ASSERT_EQ(pixel(), 0xFFFFFFu);

    // A's corner at (10, 0) moved up by 4: B's arc from (20, 0) follows
    // it in the preview, through (15, 2); moving back erases it.
    SelectionNode* node = EditShape(app, screen, layer, a, indexOf(10, 0));
    // The corner goes to (10, 4), and (15, 2) is halfway between it and (20, 0).
    node->Move(0, 4);
    EXPECT_EQ(pixel(), 0u);
    node->Move(0, -4);
    EXPECT_EQ(pixel(), 0xFFFFFFu);

    // (0, 10) pulled to (12, 2): A's ring crosses its own shared edge.
    WUXSetDialogShower(DialogLog::Show);
    // The first corner must be deselected, or it would move along with the second one.
    node->RemoveSelectedNodes();
    node->AddNode(indexOf(0, 10), 0);
    node->Move(12, -8);
    node->ApplyTransformation();
    ASSERT_EQ(DialogLog::texts.size(), 1u);
    EXPECT_EQ(DialogLog::texts[0], "Unable to complete operation since\nit would break the topology.");
    const std::vector<GDBVertex> after = WholeRing(gdb, a);
    ASSERT_EQ(after.size(), ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
      // Compared exactly, since a refused move writes nothing back.
      EXPECT_EQ(after[i].x, ring[i].x);
      EXPECT_EQ(after[i].y, ring[i].y);
    }
    EXPECT_TRUE(node->IsNodeSelected(indexOf(0, 10), 0));
    WUXSetDialogShower(nullptr);
  });
}

}  // namespace
}  // namespace selectionnode_test

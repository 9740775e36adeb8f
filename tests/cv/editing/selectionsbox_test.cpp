/*
 * Drives the selection bounding box over a four-shape vector layer in a headless view. Corners of
 * the box are in paper coordinates and hit tests in device pixels, so Scene::Device converts
 * between the two. The first three tests create the box by hand and refresh it with Recompute or
 * UpdateLayer after changing the selection; the last installs a creation hook and expects
 * selection changes to reach the box unaided. Each test body runs in a fresh process, because the
 * undo manager, the debug handler and the view hooks are process-wide.
 */
#include "cv/editing/selectionsbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/mapmodel/selection.h"
#include "editingfixture.h"
#include "testsupport.h"

namespace selectionsbox_test {
namespace {

using editingtest::EditingApp;
using editingtest::Square;

// Exposes the box's current undo step.
struct Box : SelectionsBoundingBox {
  using SelectionsBoundingBox::SelectionsBoundingBox;
  // The cast is unchecked: it relies on the current step being a DeltaStep, so use the result only
  // after ApplyTransformation has recorded one.
  const DeltaStep* Step() const { return static_cast<const DeltaStep*>(Peek()); }
};

// Take and its text are static so that Take can be installed as a plain handler function, with no
// object behind it. Lines are appended as they come, with no separator added.
struct Traces {
  static inline std::string text;
  static void Take(const char* line) { text += line; }
};

// A line that spans the area, a rectangle, a vertical line and a second
// rectangle, all well inside the area.
struct Scene {
  EditingApp app;
  TYRNMapVectorLayer* layer = nullptr;
  editingtest::ScreenView* screen = nullptr;
  Scene() {
    // Shape ids follow the order of this list: 0 is the diagonal, 1 the rectangle from 40,40 to
    // 60,50, 2 the vertical line at x 30 and 3 the second rectangle. The tests select by these
    // numbers.
    layer = app.AddLayer({{{{0, 0, 0}, {100, 100, 0}}},
                          {Square(40, 40, 60, 50)},
                          {{{30, 20, 0}, {30, 35, 0}}},
                          {Square(70, 70, 80, 75)}});
    // Without a layer the screen stays null, so each test must assert the layer before it calls
    // Select or Device, which use both pointers unchecked.
    if (layer) screen = new editingtest::ScreenView(app.map, layer->GetArea(), 120);
  }
  // The destructor body runs before the members are destroyed, so the screen goes while the map it
  // was made from still exists.
  ~Scene() { delete screen; }
  void Select(std::vector<int> ids) { layer->GetSelection()->SetShapes(ids.data(), static_cast<int>(ids.size())); }
  GDBVertex Device(double px, double py) const {
    GDBVertex d{0, 0, 0};
    screen->view->MapToRaster(px, py, &d.x, &d.y);
    return d;
  }
};

TEST(SelectionsBoundingBox, EmptyAndFlatBoxesAndTheirHitTolerance) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_NE(scene.layer, nullptr);
    Box box(scene.screen->view);
    box.Recompute();
    EXPECT_TRUE(box.IsEmpty());
    GDBVertex a{}, b{};
    EXPECT_EQ(box.GetDeviceBounds(&a, &b), 0);
    // An empty box must not answer near any point, including 0,0, where corners that were merely
    // zeroed would lie.
    for (double x : {0.0, 30.0, 60.0, 119.0}) EXPECT_FALSE(box.IsNearBox(x, x));

    // The vertical line: a box without width, hit 3 pixels either side.
    scene.Select({2});
    box.Recompute();
    ASSERT_FALSE(box.IsEmpty());
    // Corners 0 and 2 are opposite ones. Halving the sum of their heights gives the middle
    // whichever way the device's y axis runs, which keeps the probe clear of the line's ends.
    const GDBVertex low = scene.Device(box.GetCorner(0).x, box.GetCorner(0).y);
    const GDBVertex high = scene.Device(box.GetCorner(2).x, box.GetCorner(2).y);
    const double midY = (low.y + high.y) / 2;
    struct Case {
      double dx;
      int near;
    };
    // The offsets bracket the limit of 3 pixels at 2.9 and 3.2 on both sides; exactly 3 is left
    // out because rounding in the conversion could tip it either way.
    for (const Case& c : {Case{0, 1}, Case{2.9, 1}, Case{-2.9, 1}, Case{3.2, 0}, Case{-3.2, 0}})
      EXPECT_EQ(box.IsNearBox(low.x + c.dx, midY), c.near) << c.dx;

    // A rectangle is hit on its edge, not half a pixel outside.
    scene.Select({1});
    box.Recompute();
    const GDBVertex r0 = scene.Device(box.GetCorner(0).x, box.GetCorner(0).y);
    const GDBVertex r2 = scene.Device(box.GetCorner(2).x, box.GetCorner(2).y);
    const double mid = (r0.y + r2.y) / 2;
    EXPECT_TRUE(box.IsNearBox(r0.x, mid));
    EXPECT_FALSE(box.IsNearBox(r0.x - 0.5, mid));
    EXPECT_FALSE(box.IsNearBox(r2.x + 0.5, mid));
    ASSERT_EQ(box.GetDeviceBounds(&a, &b), 1);
    EXPECT_NEAR(a.x, r0.x, 1e-6);
    EXPECT_NEAR(b.x, r2.x, 1e-6);
    // The device bounds come back ordered, with the smaller y in the first vertex.
    EXPECT_LT(a.y, b.y);

    // A selection that shrinks shrinks the box.
    scene.Select({1, 3});
    box.UpdateLayer(scene.layer->GetLayerId());
    // Copying into the base type keeps the present corners by value, so later updates of box do
    // not change them. With shapes 1 and 3 the right edge is at 80 in layer units, with shape 1
    // alone at 60.
    const BoundingBox both = box;
    scene.Select({1});
    box.UpdateLayer(scene.layer->GetLayerId());
    EXPECT_LT(box.GetCorner(2).x, both.GetCorner(2).x);
  });
}

TEST(SelectionsBoundingBox, MirrorTwiceRotateOnPixelLayersAndUndo) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_NE(scene.layer, nullptr);
    TYRNUndoManager* manager = TYRNUndoManager::Get();
    manager->EnableUndo();
    // Baseline for the last check, read before any step of this test is recorded.
    const int64_t usedBefore = manager->GetMemUsed();
    {
      Box box(scene.screen->view);
      scene.Select({1});
      box.Recompute();
      const BoundingBox first = box;
      // The sequence of axes is 0, 1, 0, 1. Mirroring twice about the same axis cancels out, so
      // after both rounds the bounds must be the starting ones.
      for (int round = 0; round < 2; ++round)
        for (int axis : {0, 1}) EXPECT_EQ(box.MirrorSelection(GDBVertex{}, 0, axis), 1);
      EXPECT_TRUE(box.Equals(first));

      // Turned a quarter anticlockwise on paper about its first corner,
      // the rectangle must stand left of that corner, on a pixel layer too.
      const ProjInfo_t* projection = scene.layer->GetProjection();
      ASSERT_NE(projection, nullptr);
      // Guards the premise of the test: with another kind of projection the turn could come out
      // right without a pixel layer ever being tried.
      EXPECT_EQ(std::string(projection->geosys).substr(0, 5), "PIXEL");
      GDBVertex lower{}, upper{};
      ASSERT_EQ(box.GetShapePaperExtents(scene.layer->GetLayerId(), 1, &lower, &upper), 1);
      box.SetCentre(lower.x, lower.y);
      ASSERT_EQ(box.RotateSelection(M_PI / 2), 1);
      EXPECT_EQ(box.IsRotating(), 1);
      // The turn is still pending here. The step has to be opened before ApplyTransformation,
      // which carries the turn out and records it as a single entry.
      manager->StartNewUndoStep("@Test:Rotate");
      SelectionTransform record;
      // Mode 1 makes the step keep the centre as well as the selection; the second turn below uses
      // 0 to show the difference.
      record.mode = 1;
      ASSERT_EQ(box.ApplyTransformation(record), 1);
      ASSERT_NE(box.Step(), nullptr);
      ASSERT_EQ(box.Step()->count, 1);
      EXPECT_EQ(box.Step()->entries[0]->kind, 2);
      GDBVertex turnedLow{}, turnedHigh{};
      ASSERT_EQ(box.GetShapePaperExtents(scene.layer->GetLayerId(), 1, &turnedLow, &turnedHigh), 1);
      // A quarter turn takes an offset (dx, dy) from the centre to (-dy, dx). A rectangle 20 wide
      // and 10 high therefore ends up spanning 10 to the left of the corner and 20 upwards from
      // it.
      EXPECT_NEAR(turnedHigh.x, lower.x, 1e-6);
      EXPECT_NEAR(turnedLow.x, lower.x - (upper.y - lower.y), 1e-6);
      EXPECT_NEAR(turnedLow.y, lower.y, 1e-6);
      EXPECT_NEAR(turnedHigh.y, lower.y + (upper.x - lower.x), 1e-6);

      // Undo gives back the selection and the centre of the step.
      scene.Select({3});
      box.SetCentre(1, 2);
      ASSERT_EQ(manager->Undo(), 1);
      Selection* selection = scene.layer->GetSelection();
      ASSERT_EQ(selection->GetCount(), 1);
      EXPECT_EQ(selection->GetShapeId(0), 1);
      EXPECT_NEAR(box.GetCentre().x, lower.x, 1e-9);
      EXPECT_NEAR(box.GetCentre().y, lower.y, 1e-9);

      // A step recorded without the mode word gives back the selection
      // only: the centre stays where it was put since.
      ASSERT_EQ(box.RotateSelection(M_PI / 2), 1);
      manager->StartNewUndoStep("@Test:Turn");
      SelectionTransform plain;
      plain.mode = 0;
      ASSERT_EQ(box.ApplyTransformation(plain), 1);
      scene.Select({3});
      box.SetCentre(1, 2);
      ASSERT_EQ(manager->Undo(), 1);
      ASSERT_EQ(selection->GetCount(), 1);
      EXPECT_EQ(selection->GetShapeId(0), 1);
      EXPECT_EQ(box.GetCentre().x, 1);
      EXPECT_EQ(box.GetCentre().y, 2);
    }
    while (manager->CanUndo()) manager->RemoveUndoStep();
    manager->RemoveRedoSteps();
    EXPECT_EQ(manager->GetMemUsed(), usedBefore);
  });
}

// The outline and the centre mark invert what is under them; a move
// stops at the paper edge; a read-only layer refuses every change.
TEST(SelectionsBoundingBox, OutlineMoveToThePaperEdgeAndAReadOnlyLayer) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_NE(scene.layer, nullptr);
    Box box(scene.screen->view);
    scene.Select({1});
    box.Recompute();
    const std::vector<uint32_t> before = scene.screen->Pixels();
    box.ShowOutline();
    EXPECT_EQ(box.IsOutlineDrawn(), 1);
    const std::vector<uint32_t> drawn = scene.screen->Pixels();
    EXPECT_NE(drawn, before);
    // Drawing inverts pixels, so a second real drawing would erase the outline. ShowOutline must
    // therefore do nothing while the outline is drawn.
    box.ShowOutline();
    EXPECT_EQ(scene.screen->Pixels(), drawn);
    box.HideOutline();
    EXPECT_EQ(scene.screen->Pixels(), before);
    box.ResetCentre();
    // Unlike ShowOutline, this inverts on every call: the first draws the mark, the second removes
    // it.
    box.DrawCentreIfSelected();
    EXPECT_NE(scene.screen->Pixels(), before);
    box.DrawCentreIfSelected();
    EXPECT_EQ(scene.screen->Pixels(), before);
    const BoundingBox first = box;
    double room[3], unused[3];
    scene.layer->GetSelection()->GetMoveLimits(unused, room);
    ASSERT_GT(room[0], 0);
    // Far beyond the right edge, in device pixels.
    const GDBVertex from{10, 10, 0};
    const GDBVertex to{1000, 10, 0};
    // With a last argument of 1 the move is only tried: the result 2 reports that it would be cut
    // short at the edge, while the box and the pending move stay as they were. With 0 it is
    // carried out, and the box travels exactly room[0].
    EXPECT_EQ(box.MoveSelection(from, to, 1), 2);
    EXPECT_NEAR(box.GetCorner(2).x, first.GetCorner(2).x, 1e-9);
    double px = 0, py = 0;
    box.GetPendingMove(&px, &py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(box.MoveSelection(from, to, 0), 2);
    EXPECT_NEAR(box.GetCorner(2).x, first.GetCorner(2).x + room[0], 1e-9);
    box.GetPendingMove(&px, &py);
    EXPECT_GT(px, 0);
    EXPECT_EQ(py, 0);
    box.ResetTransforms();
    EXPECT_TRUE(box.Equals(first));

    scene.layer->SetWritable(0);
    DebugHandler former = InstallDebugHandler(Traces::Take);
    // Debug output is on for this one call only, so the collected text can be compared whole.
    DebugMode = 1;
    box.DeleteAllSelection();
    DebugMode = 0;
    InstallDebugHandler(former);
    EXPECT_EQ(Traces::text, "DeleteAllSelection() - Not all selection is editable.\n");
    EXPECT_NE(GDBGetShapeRef(scene.layer->GetGDBLayer(), 1), nullptr);
    EXPECT_EQ(scene.layer->GetSelection()->GetCount(), 1);
    // A refused move returns 0, as distinct from the 2 of a shortened one, and leaves the box in
    // place.
    EXPECT_EQ(box.MoveSelection(from, to, 0), 0);
    EXPECT_TRUE(box.Equals(first));

    scene.layer->SetWritable(1);
    box.DeleteAllSelection();
    EXPECT_EQ(GDBGetShapeRef(scene.layer->GetGDBLayer(), 1), nullptr);
    // Deleting refreshes the box itself; no Recompute is called in between.
    EXPECT_TRUE(box.IsEmpty());
  });
}

// A viewer window as the project sees one: what holds its views.
struct PlainWindow : TYRNObject {
  // Registers the name that GetClassName reports, with TYRNObject as its parent class, so that the
  // window is known to the registry under that name.
  explicit PlainWindow(TYRNObject* project) : TYRNObject(project, "Window") {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNViewWindow", "TYRNObject", nullptr);
  }
  const char* GetClassName() const override { return "TYRNViewWindow"; }
};

TEST(SelectionsBoundingBox, ASelectionChangeReachesTheBoxOfEveryViewOfTheProject) {
  IN_FRESH_PROCESS([] {
    // Passing null returns the hooks in force, so the others are kept and only the box creation is
    // replaced. The hooks go in before Scene makes its view, and being declared first they also
    // outlive it.
    TYRNWUXViewHooks hooks = TYRNSetWUXViewHooks(nullptr);
    hooks.createSelectionBox = [](TYRNWUXView* view) -> TYRNObject* { return new SelectionsBoundingBox(view); };
    TYRNSetWUXViewHooks(&hooks);
    Scene scene;
    ASSERT_NE(scene.layer, nullptr);
    // The view has to hang below a window of the project, as that is how a selection change finds
    // its way to the view's box.
    scene.screen->view->ChangeParent(new PlainWindow(scene.app.project));
    SelectionsBoundingBox* box = GetSelectionsBoundingBox(scene.screen->view);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsEmpty());
    scene.Select({1});
    GDBVertex lower{}, upper{};
    ASSERT_EQ(box->GetShapePaperExtents(scene.layer->GetLayerId(), 1, &lower, &upper), 1);
    EXPECT_NEAR(box->GetCorner(0).x, lower.x, 1e-9);
    EXPECT_NEAR(box->GetCorner(2).y, upper.y, 1e-9);
    scene.layer->GetSelection()->Clear();
    EXPECT_TRUE(box->IsEmpty());
  });
}

}  // namespace
}  // namespace selectionsbox_test

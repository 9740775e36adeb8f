/*
 * Drives a map layer's Selection and the SelectionIterator through real layers built by
 * EditingApp, with each test body handed to IN_FRESH_PROCESS. A test adds a layer, takes the
 * Selection that the layer keeps, changes it by shape ids and then reads back ids, vertices,
 * pixels or announced events. Moves, flips and rotations first gather in a pending transform, and
 * ApplyTransformation writes them into the shapes and leaves the transform at identity. The
 * iterator works one level higher, walking the selected shapes of a whole map.
 */
#include "cv/mapmodel/selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../editing/editingfixture.h"
#include "base/gdb/vector/layerselection.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/editing/selectioniterator.h"
#include "dialoglog.h"
#include "testsupport.h"
#include "wux/display.h"

namespace selection_test {
namespace {

using editingtest::EditingApp;
using editingtest::Shape;
using editingtest::Square;

// Copies the ids out, so a result stays comparable after the selection changes. The order is kept
// too, so comparisons with the result check order as well as membership.
std::vector<int> Selected(Selection* selection) {
  return std::vector<int>(selection->GetShapeIds(), selection->GetShapeIds() + selection->GetCount());
}

// Counts the selection changes the data layer announces.
struct ChangeCount {
  // Static because CB is registered as a plain function pointer and gets no state of its own
  // through the event. Nothing resets it between uses; the test sets it to zero itself.
  static inline int count = 0;
  static void CB(XOMEvent*) { ++count; }
};

// Shapes 0, 1 and 2 form group 5; shape 3 stands alone.
std::vector<Shape> GroupedShapes() {
  // Shape 3 is one unit wide and two high, so its largest x (11) and largest y (12) differ and a
  // mix-up of axes would show in the bounds.
  return {{Square(0, 0, 1, 1), 5}, {Square(2, 0, 3, 1), 5}, {Square(4, 0, 5, 1), 5}, {Square(10, 10, 11, 12), 0}};
}

TEST(Selection, GroupsGoInAndOutWholeAndALockedSelectionStaysAsItIs) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer(GroupedShapes());
    ASSERT_NE(layer, nullptr);
    Selection* selection = layer->GetSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(layer->GetSelection(), selection);
    const int two[] = {0, 1};
    const int loner[] = {3};

    // One step: act runs first, if set, then result, if set, is compared with answer; selected is
    // checked in either case. Where result is nullptr, answer is unused.
    struct Case {
      const char* what;
      std::function<void()> act;
      std::vector<int> selected;
      int answer;
      std::function<int()> result;
    };
    // The order matters, since each case starts from the selection the one before it left. For
    // example {0, 1, 2} gains 3, then removing 1 takes 0 and 2 along and leaves {3}, from which 0
    // can no longer be removed.
    const Case cases[] = {
        {"two members of a group select the three once", [&] { selection->SetShapes(two, 2); }, {0, 1, 2}, 0, nullptr},
        {"AddShapeGroup(-1) does nothing", nullptr, {0, 1, 2}, 1, [&] { return selection->AddShapeGroup(-1); }},
        {"GetShapeId(count)", nullptr, {0, 1, 2}, -1, [&] { return selection->GetShapeId(3); }},
        {"GetShapeId(-1)", nullptr, {0, 1, 2}, -1, [&] { return selection->GetShapeId(-1); }},
        {"the loner joins", [&] { selection->AddShapes(loner, 1); }, {0, 1, 2, 3}, 0, nullptr},
        {"a member leaves with its group", nullptr, {3}, 1, [&] { return selection->RemoveShape(1); }},
        {"an unselected id is not removed", nullptr, {3}, 0, [&] { return selection->RemoveShape(0); }},
        {"AddShapeGroup of a member adds the group",
         nullptr,
         {0, 1, 2, 3},
         1,
         [&] { return selection->AddShapeGroup(2); }},
        {"-1 removes the last, here the loner", nullptr, {0, 1, 2}, 1, [&] { return selection->RemoveShape(-1); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.act) c.act();
      if (c.result) {
        EXPECT_EQ(c.result(), c.answer);
      }
      EXPECT_EQ(Selected(selection), c.selected);
    }

    // Removing the only shape empties the selection and resets its bounds.
    selection->SetShapes(loner, 1);
    // The two corners are opposite ones: for shape 3, first holds the smallest x, 10, and third
    // the largest y, 12.
    double first[2] = {0, 0};
    double third[2] = {0, 0};
    selection->GetBounds(first, third);
    EXPECT_DOUBLE_EQ(first[0], 10);
    EXPECT_DOUBLE_EQ(third[1], 12);
    EXPECT_EQ(selection->RemoveShape(3), 1);
    EXPECT_EQ(selection->GetCount(), 0);
    EXPECT_TRUE(selection->GetBoundingBox().IsEmpty());
    EXPECT_EQ(selection->GetCurrentShape(), -1);

    // While the data layer's selection is locked nothing changes and the
    // data layer announces nothing.
    TYRNVectorLayer* data = layer->GetDataLayer();
    ASSERT_NE(data, nullptr);
    data->AddCallback(JSelectionChangeEvent::Code, ChangeCount::CB, EvImmediate, nullptr, nullptr);
    selection->SetShapes(loner, 1);
    // Shows that the callback is connected and runs within SetShapes; without this the zero
    // expected under the lock would prove nothing.
    ASSERT_EQ(ChangeCount::count, 1);
    GDBSetLockLayerSelectionStatus(layer->GetGDBLayer(), 1);
    // Reset after locking, so that only events from the two calls below are counted.
    ChangeCount::count = 0;
    selection->SetShapes(two, 2);
    selection->AddShapes(two, 2);
    EXPECT_EQ(Selected(selection), std::vector<int>{3});
    EXPECT_EQ(ChangeCount::count, 0);
    GDBSetLockLayerSelectionStatus(layer->GetGDBLayer(), 0);
    data->RemoveCallback(JSelectionChangeEvent::Code, ChangeCount::CB, EvAny, nullptr, nullptr);
  });
}

// Calls OnSelectionChanged directly with -1, a change that names no shape, and compares its effect
// on a selection of one with its effect on a selection of several.
TEST(Selection, TheCurrentShapeFollowsTheChangeThatNamedIt) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer(GroupedShapes());
    ASSERT_NE(layer, nullptr);
    Selection* selection = layer->GetSelection();
    const int loner[] = {3};
    selection->AddShapes(loner, 1);
    EXPECT_EQ(selection->GetCurrentShape(), 3);
    // One shape selected by a change that named none: no current shape.
    selection->OnSelectionChanged(-1);
    EXPECT_EQ(selection->GetCurrentShape(), -1);
    // With several selected the current one stays while it is selected.
    selection->OnSelectionChanged(3);
    const int first[] = {0};
    // Shape 0 brings in its whole group, so four shapes are selected from here on and shape 3
    // stays current among them.
    selection->AddShapes(first, 1);
    EXPECT_EQ(selection->GetCurrentShape(), 3);
    selection->OnSelectionChanged(-1);
    EXPECT_EQ(selection->GetCurrentShape(), 3);
  });
}

using editingtest::Vertices;

TEST(Selection, AMoveIsWrittenIntoEveryShapeAsOneUndoStepAndAFlipOutOfTheAreaIsRefused) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNUndoManager* manager = TYRNUndoManager::Get();
    manager->EnableUndo();
    TYRNMapVectorLayer* layer = app.AddLayer(GroupedShapes());
    ASSERT_NE(layer, nullptr);
    TYRNMapArea* area = layer->GetArea();
    ASSERT_NE(area, nullptr);
    Selection* selection = layer->GetSelection();
    // Shape 0 stands for its group, which makes four shapes; shape 1 is checked further down as
    // one that was never named but must move too.
    const int ids[] = {0, 3};
    selection->SetShapes(ids, 2);
    ASSERT_EQ(selection->GetCount(), 4);
    const std::vector<GDBVertex> before = Vertices(layer, 3);

    // The layer distance of one paper millimetre to the right.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Both paper points go through the same conversion, and the difference drops the offset of the
    // layer's origin, leaving only the scaled distance.
    area->PaperToLayerGeoref(0, 0, layer, &x0, &y0);
    area->PaperToLayerGeoref(1, 0, layer, &x1, &y1);
    const double dx = x1 - x0;
    // With a distance of zero the checks below would pass even if nothing had moved.
    ASSERT_GT(std::fabs(dx), 0);
    // The step is opened before the shapes are written, so a single Undo has to bring back both
    // shape 3 and shape 1.
    manager->StartNewUndoStep("@Test:Move");
    EXPECT_EQ(selection->Move(1, 0), 1);
    selection->ApplyTransformation(nullptr, 0, 0);
    EXPECT_TRUE(selection->GetTotalTransform().IsIdentity());
    const std::vector<GDBVertex> after = Vertices(layer, 3);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_NEAR(after[i].x, before[i].x + dx, 1e-9);
      EXPECT_NEAR(after[i].y, before[i].y, 1e-9);
    }
    EXPECT_NEAR(Vertices(layer, 1)[0].x, 2 + dx, 1e-9);
    ASSERT_EQ(manager->Undo(), 1);
    const std::vector<GDBVertex> undone = Vertices(layer, 3);
    for (size_t i = 0; i < undone.size(); ++i) EXPECT_NEAR(undone[i].x, before[i].x, 1e-9);
    EXPECT_NEAR(Vertices(layer, 1)[0].x, 2, 1e-9);

    // A flip about the area's lower paper edge carries the shapes below it.
    double px = 0, py = 0, width = 0, height = 0;
    area->GetPaperPosition(&px, &py);
    area->GetPaperSize(&width, &height);
    // Leaves a move pending on purpose: the refused flip must also discard this, since the total
    // transform is expected to be identity afterwards.
    selection->Move(0.5, 0);
    EXPECT_EQ(selection->FlipVertical(px + width / 2, py), 0);
    EXPECT_TRUE(selection->GetTotalTransform().IsIdentity());
  });
}

// The highlight inverts: drawn on white it shows its own green, and drawn
// again it takes itself away.
TEST(Selection, TheHighlightDrawnTwiceLeavesTheScreenAsItWas) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer({{{{0, 0, 0}, {100, 100, 0}}}, {Square(20, 60, 40, 80)}});
    ASSERT_NE(layer, nullptr);
    editingtest::ScreenView screen(app.map, layer->GetArea(), 120);
    Selection* selection = layer->GetSelection();
    const int ids[] = {0, 1};
    selection->SetShapes(ids, 2);
    const std::vector<uint32_t> before = screen.Pixels();
    // With the highlight off, Draw must leave the pixels alone even though both shapes are
    // selected.
    selection->SetHighlight(0);
    selection->Draw(screen.view);
    EXPECT_EQ(screen.Pixels(), before);
    selection->SetHighlight(1);
    selection->Draw(screen.view);
    const std::vector<uint32_t> drawn = screen.Pixels();
    EXPECT_NE(drawn, before);
    EXPECT_TRUE(editingtest::ScreenView::Holds(drawn, 0x20C567));
    // Inverting restores the screen only if this draw touches exactly the same pixels as the one
    // before, so the selection and view must not change in between.
    selection->Draw(screen.view);
    EXPECT_EQ(screen.Pixels(), before);
  });
}

TEST(Selection, ARotatedTextTurnsItsAngleAndATopologyThatWouldBreakRefusesTheMove) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* texts = app.AddLayer({{{{30, 30, 0}}}});
    ASSERT_NE(texts, nullptr);
    editingtest::AddTextStyle(texts);
    LUTSetRepCode(texts->GetGDBLayer(), 0, "label");
    ASSERT_TRUE(texts->IsTextShape(0));
    texts->SetShapeAngle(0, 0.5);
    Selection* selection = texts->GetSelection();
    const int text[] = {0};
    selection->SetShapes(text, 1);
    EXPECT_EQ(selection->FindTextShape(0), 0);
    // The centre is the text's own point, so the rotation shows only in its angle: 0.5 stored plus
    // 0.25 pending gives 0.75 once applied.
    selection->RotateAbout(30, 30, 0.25, 0.25);
    EXPECT_DOUBLE_EQ(selection->GetPendingRotation(), 0.25);
    selection->ApplyTransformation(nullptr, 0, 0);
    double angle = 0;
    ASSERT_TRUE(texts->GetShapeAngle(0, &angle));
    EXPECT_NEAR(angle, 0.75, 1e-9);

    // On a layer of topological arcs nothing can vouch for a moved arc: the
    // move is refused with one warning, and the arcs stay.
    TYRNMapVectorLayer* arcs = app.AddLayer({{{{0, 0, 0}, {10, 10, 0}}}, {{{0, 10, 0}, {10, 20, 0}}}}, 1);
    ASSERT_NE(arcs, nullptr);
    editingtest::ScreenView screen(app.map, arcs->GetArea(), 60);
    // Sends dialogs to DialogLog, where the text of the warning can be read; the shower is set
    // back to nullptr at the end of the test.
    WUXSetDialogShower(DialogLog::Show);
    Selection* arcSelection = arcs->GetSelection();
    const int both[] = {0, 1};
    arcSelection->SetShapes(both, 2);
    arcSelection->Move(1, 1);
    arcSelection->ApplyTransformation(nullptr, 0, 0);
    // Two arcs are selected but one warning is expected, so the refusal covers the whole
    // selection. The assertion also guards the access to the first text below.
    ASSERT_EQ(DialogLog::texts.size(), 1u);
    EXPECT_EQ(DialogLog::texts[0], "Unable to complete operation since\nit would break the topology.");
    EXPECT_DOUBLE_EQ(Vertices(arcs, 0)[1].x, 10);
    EXPECT_DOUBLE_EQ(Vertices(arcs, 1)[0].y, 10);
    // Several shapes selected on a topological layer are never hit.
    EXPECT_EQ(arcSelection->HitTest(screen.view, 0, 0), 0);
    WUXSetDialogShower(nullptr);
  });
}

TEST(SelectionIterator, WalksTheSelectedShapesLayerByLayer) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    // Built while the map has no layers, so an empty walk answers -1 at once.
    SelectionIterator empty(app.map);
    int layerId = 0;
    EXPECT_EQ(empty.First(&layerId), -1);
    EXPECT_EQ(empty.Count(), 0);

    TYRNMapVectorLayer* layers[3];
    // The reference to the pointer makes the assignment land in the array; a plain copy would
    // leave the entries unset.
    for (auto*& layer : layers) {
      layer = app.AddLayer({{Square(0, 0, 1, 1)}, {Square(2, 0, 3, 1)}, {Square(4, 0, 5, 1)}});
      ASSERT_NE(layer, nullptr);
    }
    // Given as 2, 0 but expected from the walk as 0, 2: the ids come in ascending order, not in
    // the order they were passed.
    const int firstIds[] = {2, 0};
    const int thirdIds[] = {1};
    layers[0]->GetSelection()->SetShapes(firstIds, 2);
    // The middle layer gets no selection, so the walk has to step over it to reach the third.
    layers[2]->GetSelection()->SetShapes(thirdIds, 1);

    SelectionIterator it(app.map);
    EXPECT_EQ(it.Count(), 3);
    std::vector<std::pair<int, int>> walked;
    // The end is tested against -1 because 0 is a valid shape id, and here the first one returned.
    for (int id = it.First(&layerId); id != -1; id = it.Next(&layerId)) walked.emplace_back(id, layerId);
    const std::vector<std::pair<int, int>> expected{
        {0, layers[0]->GetLayerId()}, {2, layers[0]->GetLayerId()}, {1, layers[2]->GetLayerId()}};
    EXPECT_EQ(walked, expected);
    // Asking again past the end must neither restart the walk nor leave an old layer id behind.
    EXPECT_EQ(it.Next(&layerId), -1);
    EXPECT_EQ(it.Next(&layerId), -1);
    EXPECT_EQ(layerId, -1);

    // The same map keeps the position; none forgets it.
    it.First(&layerId);
    it.SetMap(app.map);
    EXPECT_EQ(it.GetCurrentShape(nullptr), 0);
    it.SetMap(nullptr);
    EXPECT_EQ(it.GetCurrentShape(&layerId), -1);
    EXPECT_EQ(it.Count(), 0);
  });
}

}  // namespace
}  // namespace selection_test

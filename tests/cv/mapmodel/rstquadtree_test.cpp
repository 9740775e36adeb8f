#include "cv/mapmodel/rstquadtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/tkvlut.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/pvrtable.h"
#include "cv/mapmodel/renderstylemgr.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/stylekeyindex.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "testsupport.h"
#include "vectorlayerfixture.h"

namespace rstquadtree_test {
namespace {

using vectorlayertest::AddLine;
using vectorlayertest::TreeBench;

// The node of the tree whose own list holds the shape, or null.
const RSTQuadtree::Node* NodeOf(const RSTQuadtree::Node* node, int shapeId) {
  if (!node) return nullptr;
  if (node->items)
    for (LayerPVREntry* e = node->items->First(); e; e = node->items->Next())
      if (e->shapeId == shapeId) return node;
  for (const RSTQuadtree::Node* child : node->children)
    if (const RSTQuadtree::Node* found = NodeOf(child, shapeId)) return found;
  return nullptr;
}

std::set<LayerPVREntry*> ItemsOfKey(RSTQuadtree* tree, const char* key) {
  PVREntrySet found;
  tree->GetRenderMap()->CollectWithKey(0, key, &found);
  return std::set<LayerPVREntry*>(found.begin(), found.end());
}

TEST(RSTQuadtree, ShapesLandInTheDeepestSquareThatHoldsThemAndOutsidersGrowTheRoot) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("place");
    std::string traced;
    {
      TraceCapture trace(1);
      ASSERT_NE(bench.Tree(), nullptr);
      bench.Tree()->Build();
      traced = trace.text();
    }
    EXPECT_NE(traced.find("Start _FillQuadtree\n"), std::string::npos) << traced;
    EXPECT_NE(traced.find("Timer: FillQuadtree "), std::string::npos) << traced;
    EXPECT_NE(traced.find(" seconds\n"), std::string::npos) << traced;
    RSTQuadtree* tree = bench.Tree();
    const RSTQuadtree::Node* root = tree->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::vector<double>({root->minX, root->minY, root->maxX, root->maxY}),
              std::vector<double>({0, 0, 1000, 1000}));
    EXPECT_EQ(tree->GetCount(2), 3);
    // Across the centre lines: the root's own list.
    EXPECT_EQ(NodeOf(root, bench.across), root);
    // Inside child 0 of child 0.
    const RSTQuadtree::Node* deep = NodeOf(root, bench.corner);
    ASSERT_NE(deep, nullptr);
    EXPECT_GE(deep->level, 3);
    EXPECT_TRUE(deep->minX <= 10 && deep->maxX >= 20 && deep->minY <= 760 && deep->maxY >= 770);

    // A shape outside the grid grows the root and stays there.
    const int far = AddLine(bench.gdb, {{5000, 5000, 0}, {5010, 5020, 0}}, "elm");
    ASSERT_EQ(tree->InsertShape(far, -1, 1), 1);
    EXPECT_EQ(NodeOf(root, far), root);
    EXPECT_EQ(root->maxX, 5010);
    EXPECT_EQ(root->maxY, 5020);
    EXPECT_EQ(tree->GetRootItemCount(), 2);

    // Removing takes the shape out of the tree and out of its key.
    tree->RemoveShape(far);
    EXPECT_EQ(NodeOf(root, far), nullptr);
    EXPECT_EQ(ItemsOfKey(tree, "elm").size(), 1u);
  });
}

// Widths in paper units widen each filed box by the width in the layer's
// units; the boxes of a whole fill are those of shapes filed one by one.
TEST(RSTQuadtree, PaperWidthsWidenTheBoxesAlikeInAFillAndForOneShape) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("widths");
    bench.table->SetRstUnit(REPUnits_t{ART_UNITS_PAPER, ART_UNIT_MM});
    double width = 4;
    for (const char* key : {"oak", "elm"}) {
      ARTSetPartParam(bench.table->GetStyleByKey(key), 0, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(width));
      width = 10;
    }
    RSTQuadtree* tree = bench.Tree();
    ASSERT_NE(tree, nullptr);
    tree->Build();
    const auto box = [&](int id) {
      const RSTQuadtree::Node* node = NodeOf(tree->GetRoot(), id);
      std::vector<double> b;
      if (node)
        for (LayerPVREntry* e = node->items->First(); e; e = node->items->Next())
          if (e->shapeId == id) b = {e->lowX, e->lowY, e->highX, e->highY};
      return b;
    };
    for (const int id : {bench.across, bench.corner, bench.elm}) {
      SCOPED_TRACE(id);
      const std::vector<double> filled = box(id);
      ASSERT_EQ(filled.size(), 4u);
      tree->UpdateShape(id);
      EXPECT_EQ(box(id), filled);
    }
    const std::vector<double> elm = box(bench.elm), corner = box(bench.corner);
    ASSERT_EQ(elm.size(), 4u);
    ASSERT_EQ(corner.size(), 4u);
    EXPECT_LT(elm[0], 600);
    EXPECT_GT(elm[2], 610);
    EXPECT_GT(elm[2] - elm[0] - 10, corner[2] - corner[0] - 10) << "the wider style widens more";
  });
}

TEST(RSTQuadtree, QueriesTellTouchingFromOverlappingAndFollowTheSelection) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("query");
    RSTQuadtree* tree = bench.Tree();
    int count = -1;
    const GDBVertex all0{-10, -10, 0}, all1{2000, 2000, 0};
    // Nothing selected: nothing, and a count of 0.
    EXPECT_EQ(tree->QuerySelected(&count, &all0, &all1), nullptr);
    EXPECT_EQ(count, 0);

    // The corner line's box is (10, 760)-(20, 770): a rectangle that only
    // touches its right edge.
    const GDBVertex touch0{20, 760, 0}, touch1{30, 770, 0};
    int* ids = tree->QueryShapeIds(&count, &touch0, &touch1);
    EXPECT_EQ(std::vector<int>(ids, ids + count), std::vector<int>{});
    std::free(ids);
    LayerPVRTable** tables = tree->QueryBox(&count, &touch0, &touch1);
    const RSTQuadtree::Node* node = NodeOf(tree->GetRoot(), bench.corner);
    bool met = false;
    for (int i = 0; i < count; ++i) met |= tables[i] == node->items;
    EXPECT_TRUE(met) << "the node of a touching box is answered";
    // Children come before their parent: the root's list is the last.
    ASSERT_GT(count, 1);
    EXPECT_EQ(tables[count - 1], tree->GetRoot()->items);
    std::free(tables);

    bench.layer->GetSelection()->SetShapes(&bench.corner, 1);
    LayerPVREntry** items = tree->QuerySelected(&count, &touch0, &touch1);
    EXPECT_EQ(count, 0);
    std::free(items);
    const GDBVertex over0{15, 765, 0}, over1{30, 780, 0};
    items = tree->QuerySelected(&count, &over0, &over1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(items[0]->shapeId, bench.corner);
    std::free(items);
    // A selection whose first and last ids lie on both sides of a node's
    // ids still finds the node's selected shape.
    const int spanning[] = {bench.across, bench.corner, bench.elm};
    bench.layer->GetSelection()->SetShapes(spanning, 3);
    items = tree->QuerySelected(&count, &over0, &over1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(items[0]->shapeId, bench.corner);
    std::free(items);
    ids = tree->QueryShapeIds(&count, &all0, &all1);
    std::vector<int> every(ids, ids + count);
    std::sort(every.begin(), every.end());
    EXPECT_EQ(every, (std::vector<int>{bench.across, bench.corner, bench.elm}));
    std::free(ids);
  });
}

TEST(RSTQuadtree, AChangedStyleRefilesOnlyItsShapesAndLayerType7HasNoItems) {
  IN_FRESH_PROCESS([] {
    {
      TreeBench bench("keys");
      RSTQuadtree* tree = bench.Tree();
      tree->Build();
      const std::set<LayerPVREntry*> oak = ItemsOfKey(tree, "oak"), elm = ItemsOfKey(tree, "elm");
      ASSERT_EQ(oak.size(), 2u);
      ASSERT_EQ(elm.size(), 1u);
      // A re-filed shape has a new entry, without this mark. (The new entry
      // may take the gone one's memory: the mark tells them apart, the
      // address does not.)
      for (LayerPVREntry* e : oak) e->SetText("before");
      std::string traced;
      {
        TraceCapture trace(1);
        bench.table->SendEvent(new RSTModifiedStyleEvent(1, "oak", -1, -1, bench.table));
        traced = trace.text();
      }
      EXPECT_NE(traced.find("RSTQuadtree::ModifiedStyle: Key = oak, Part = -1\n"), std::string::npos) << traced;
      const std::set<LayerPVREntry*> oakAfter = ItemsOfKey(tree, "oak");
      EXPECT_EQ(oakAfter.size(), 2u);
      for (LayerPVREntry* e : oakAfter) EXPECT_STRNE(e->GetText(), "before") << "re-filed";
      EXPECT_EQ(ItemsOfKey(tree, "elm"), elm) << "untouched";
      // A new part of "elm" files its one shape once more.
      ASSERT_EQ(bench.table->AddPart(2, ARTBuildPart(7, 1010, 0, nullptr), 1), 2);
      const std::set<LayerPVREntry*> elmAfter = ItemsOfKey(tree, "elm");
      EXPECT_EQ(elmAfter.size(), 2u);
      for (LayerPVREntry* e : elm) EXPECT_EQ(elmAfter.count(e), 1u) << "the first part stays";
      EXPECT_EQ(ItemsOfKey(tree, "oak"), oakAfter);
    }
    {
      TreeBench bench("seven", 7);
      RSTQuadtree* tree = bench.Tree();
      int count = -1;
      const GDBVertex all0{-10, -10, 0}, all1{2000, 2000, 0};
      std::free(tree->QueryBox(&count, &all0, &all1));
      EXPECT_EQ(count, 0);
      EXPECT_EQ(tree->GetCount(1) + tree->GetCount(2) + tree->GetCount(3), 0);
    }
  });
}

// Shapes whose style moved into the layer's own table, one by one or as
// a selection, are filed under that table and their id, and no longer
// under their old key.
TEST(RSTQuadtree, ShapesWhoseStyleMovedToTheOwnTableAreFiledAgain) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("moved");
    RSTQuadtree* tree = bench.Tree();
    tree->Build();
    RST* own = bench.layer->GetDirectRST();
    ASSERT_NE(own, nullptr);
    auto ownFilings = [&](int shapeId) {
      PVREntrySet found;
      tree->GetRenderMap()->CollectWithKey(1, std::to_string(shapeId).c_str(), &found);
      return found.size();
    };
    // The own table keys its styles by shape id.
    for (int id : {bench.across, bench.corner, bench.elm}) {
      const std::string key = std::to_string(id);
      own->AddStyle(ARTBuildStyle(key.c_str(), id, 0, 0, nullptr), key.c_str(), 0);
      own->AddPart(id, ARTBuildPart(id + 20, 1010, 0, nullptr), 0);
    }
    Pump();
    ASSERT_EQ(ownFilings(bench.across), 0u);
    bench.layer->SendEvent(
        new VLYRShapeRSTModifiedEvent(bench.layer, bench.across, 0, std::to_string(bench.across).c_str(), own));
    Pump();
    EXPECT_EQ(ownFilings(bench.across), 1u);
    EXPECT_EQ(ItemsOfKey(tree, "oak").size(), 1u);

    auto* selection = new VLYRSelectionRSTModifiedEvent(bench.layer);
    selection->Add(own, bench.corner, "oak");
    selection->Add(own, bench.elm, "elm");
    std::unique_ptr<XOMEvent> copy(selection->Duplicate());
    ASSERT_EQ(static_cast<VLYRSelectionRSTModifiedEvent*>(copy.get())->previousKeys[1], "elm");
    bench.layer->SendEvent(selection);
    Pump();
    EXPECT_EQ(ownFilings(bench.corner), 1u);
    EXPECT_EQ(ownFilings(bench.elm), 1u);
    EXPECT_EQ(ownFilings(bench.across), 1u) << "filed once, not twice";
    EXPECT_TRUE(ItemsOfKey(tree, "oak").empty());
    EXPECT_TRUE(ItemsOfKey(tree, "elm").empty());
  });
}

// Every filing the tree would draw, with the part each draws with read
// (a freed style shows under ASan).
std::vector<LayerPVREntry*> Drawn(RSTQuadtree* tree) {
  std::vector<LayerPVREntry*> drawn;
  int count = 0;
  const GDBVertex all0{-10, -10, 0}, all1{2000, 2000, 0};
  LayerPVRTable** tables = tree->QueryBox(&count, &all0, &all1);
  for (int i = 0; i < count; ++i)
    for (LayerPVREntry* e = tables[i]->First(); e; e = tables[i]->Next()) {
      if (e->partRef && e->partRef->GetPart()) {
        EXPECT_GE(e->partRef->GetPart()->priority, 0);
      }
      drawn.push_back(e);
    }
  std::free(tables);
  return drawn;
}

TEST(RSTQuadtree, ModifiedAndDeletedStylesRebindTheLayersReferencesBeforeTheNextPass) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("rebind");
    RSTQuadtree* tree = bench.Tree();
    tree->Build();
    RSTIndirect* table = bench.table;
    const int type = table->GetRSTType();
    ASSERT_EQ(bench.layer->GetRST(type), table);
    TYRNRenderStyleMgr* mgr = TYRNRenderStyleMgr::GetInstance();
    StylePartRef* oak = mgr->GetPartRef(type, bench.layer, "oak", 0);
    StylePartRef* elm = mgr->GetPartRef(type, bench.layer, "elm", 0);
    ASSERT_TRUE(oak && elm);
    const int refs = mgr->FindLayerStyle(type, bench.layer)->CountRefs();
    ARTStyle_t* elmStyle = table->GetStyleByKey("elm");
    const int elmPriority = elm->GetPartPriority();

    // The table replaces the style it is handed, freeing the old one.
    ARTStyle_t* changed = table->CreateStyleCopy(table->GetStyleByKey("oak"));
    ARTSetPartPriority(changed, 0, 70);
    ASSERT_EQ(table->ModifyStyle(changed, 1), 0);
    EXPECT_EQ(oak->GetStyle(), table->GetStyleByKey("oak"));
    EXPECT_EQ(oak->GetPartPriority(), 70);
    EXPECT_EQ(elm->GetStyle(), elmStyle) << "another key keeps its style";
    EXPECT_EQ(elm->GetPartPriority(), elmPriority);
    int oakDrawn = 0;
    for (LayerPVREntry* e : Drawn(tree))
      if (e->partRef && IMPSameName(e->partRef->GetKey(), "oak")) {
        ++oakDrawn;
        EXPECT_EQ(e->partRef->GetStyle(), table->GetStyleByKey("oak"));
        EXPECT_EQ(e->GetPartPriority(), 70);
      }
    EXPECT_EQ(oakDrawn, 2);

    // A deleted style leaves its references without style; the shape is
    // drawn without it.
    const auto gone = reinterpret_cast<uintptr_t>(elmStyle);
    ASSERT_EQ(table->DeleteStyle(table->GetREPCodeByKey("elm"), -1, 1), 0);
    EXPECT_EQ(elm->GetStyle(), nullptr);
    EXPECT_EQ(elm->GetPartIndex(), -1);
    EXPECT_EQ(oak->GetStyle(), table->GetStyleByKey("oak"));
    for (LayerPVREntry* e : Drawn(tree))
      EXPECT_NE(e->partRef ? reinterpret_cast<uintptr_t>(e->partRef->GetStyle()) : 0, gone) << e->shapeId;
    EXPECT_EQ(mgr->FindLayerStyle(type, bench.layer)->CountRefs(), refs) << "re-binding makes and drops nothing";
    // A change of group replaces the style by deleting it and adding the
    // new one: the shapes come back to it from the default style.
    table->CreateGroup("Other", 1, 0);
    ARTStyle_t* moved = table->CreateStyleCopy(table->GetStyleByKey("oak"));
    moved->group = 1;
    ASSERT_EQ(table->ModifyStyle(moved, 1), 0);
    int movedDrawn = 0;
    for (LayerPVREntry* e : Drawn(tree))
      movedDrawn += e->partRef && e->partRef->GetStyle() == table->GetStyleByKey("oak");
    EXPECT_EQ(movedDrawn, 2);
  });
}

// The searches as a walk of every item of every node that meets the box:
// nodes touching, children first, items strictly, part 0 only; and of
// those, the items of the sorted selected ids.
void WalkEvery(const RSTQuadtree::Node* node, const GDBVertex& min, const GDBVertex& max,
               const std::vector<int>* chosen, std::vector<LayerPVREntry*>* out) {
  if (!node || max.x < node->minX || max.y < node->minY || min.x > node->maxX || min.y > node->maxY) return;
  for (const RSTQuadtree::Node* child : node->children) WalkEvery(child, min, max, chosen, out);
  if (!node->items) return;
  for (LayerPVREntry* e = node->items->First(); e; e = node->items->Next()) {
    const bool meets = e->highX > min.x && e->highY > min.y && e->lowX < max.x && e->lowY < max.y;
    if (!meets || (e->partRef ? e->partRef->GetPartIndex() : 0) != 0) continue;
    if (!chosen || std::binary_search(chosen->begin(), chosen->end(), e->shapeId)) out->push_back(e);
  }
}

double Draw(uint64_t* state) {
  *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(*state >> 11) / 9007199254740992.0;
}

struct Layout {
  const char* name;
  // Adds the layer's shapes; the i-th is drawn with the i-th of "oak",
  // "elm" and no code (the layer's default style).
  void (*fill)(GDBLayer_t* gdb, uint64_t* seed);
};

const char* CodeOf(int i) { return i % 3 == 0 ? "oak" : i % 3 == 1 ? "elm" : ""; }

// The shapes stay inside the fixture's (0, 0)-(800, 800), so the root
// square is (0, 0)-(1000, 1000) and the leaves are 62.5 wide.
constexpr double kLeaf = 62.5;

const Layout kLayouts[] = {
    {"points crowding a few leaves, some on leaf edges and some repeated",
     [](GDBLayer_t* gdb, uint64_t* seed) {
       for (int i = 0; i < 2400; ++i) {
         double x = Draw(seed) * 250, y = Draw(seed) * 250;
         if (i % 10 == 0) x = std::floor(x / kLeaf) * kLeaf;
         if (i % 15 == 0) y = std::floor(y / kLeaf) * kLeaf;
         for (int twice = 0; twice < (i % 7 == 0 ? 2 : 1); ++twice) AddLine(gdb, {{x, y, 0}}, CodeOf(i));
       }
     }},
    {"long thin lines across leaves, level and upright",
     [](GDBLayer_t* gdb, uint64_t* seed) {
       for (int i = 0; i < 900; ++i) {
         const double at = Draw(seed) * 799, from = Draw(seed) * 300, length = 60 + Draw(seed) * 440;
         if (i % 3 == 2)
           AddLine(gdb, {{from, at, 0}, {from + length, at + Draw(seed), 0}}, CodeOf(i / 3));
         else if (i % 3 == 1)
           AddLine(gdb, {{at, from, 0}, {at, from + length, 0}}, CodeOf(i / 3));
         else
           AddLine(gdb, {{from, from, 0}, {from + length, from + length * 0.9, 0}}, CodeOf(i / 3));
       }
     }},
    {"squares of whole, half and a hair more than a leaf",
     [](GDBLayer_t* gdb, uint64_t* seed) {
       for (int i = 0; i < 1500; ++i) {
         const double x = std::floor(Draw(seed) * 6) * kLeaf, y = std::floor(Draw(seed) * 6) * kLeaf;
         const double side = i % 3 == 0 ? kLeaf : i % 3 == 1 ? kLeaf / 2 : kLeaf + 1e-9;
         AddLine(gdb, {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}}, CodeOf(i));
       }
     }},
};

// Boxes of every kind for each layer: the whole root, outside it, empty,
// upside down, a point, a line, on leaf edges, unbounded, without a
// number, and a spread of drawn boxes, some snapped to the leaves' edges.
std::vector<std::pair<GDBVertex, GDBVertex>> Probes(uint64_t* seed) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::pair<GDBVertex, GDBVertex>> boxes = {
      {{0, 0, 0}, {1000, 1000, 0}},       {{-10, -10, 0}, {5000, 5000, 0}},   {{2000, 2000, 0}, {3000, 3000, 0}},
      {{-500, -500, 0}, {-1, -1, 0}},     {{100, 100, 0}, {100, 100, 0}},     {{kLeaf, kLeaf, 0}, {kLeaf, kLeaf, 0}},
      {{0, 100, 0}, {1000, 100, 0}},      {{125, 0, 0}, {125, 1000, 0}},      {{300, 300, 0}, {100, 100, 0}},
      {{kLeaf, kLeaf, 0}, {125, 125, 0}}, {{0, 0, 0}, {kLeaf, 4 * kLeaf, 0}}, {{-inf, -inf, 0}, {inf, inf, 0}},
      {{nan, 0, 0}, {500, 500, 0}},       {{50, 50, 0}, {50, 300, 0}},
  };
  for (int i = 0; i < 150; ++i) {
    double x0 = Draw(seed) * 1100 - 50, y0 = Draw(seed) * 1100 - 50;
    const double size = i % 3 == 0 ? Draw(seed) * 5 : i % 3 == 1 ? Draw(seed) * 80 : Draw(seed) * 600;
    double x1 = x0 + size, y1 = y0 + size * Draw(seed) * 2;
    if (i % 4 == 0) x0 = std::round(x0 / kLeaf) * kLeaf, y1 = std::round(y1 / kLeaf) * kLeaf;
    boxes.push_back({{x0, y0, 0}, {x1, y1, 0}});
  }
  return boxes;
}

// Every search of the table of boxes answers what the walk of every item
// answers, in the same order.
void ExpectSearchesWalkEveryItem(TreeBench& bench, uint64_t* seed, const char* what) {
  RSTQuadtree* tree = bench.Tree();
  std::vector<int> chosen;
  for (int id = GDBGetFirst(bench.gdb); id != -1; id = GDBGetNext(bench.gdb, id))
    if (id % 3 != 1) chosen.push_back(id);
  bench.layer->GetSelection()->SetShapes(chosen.data(), static_cast<int>(chosen.size()));
  std::sort(chosen.begin(), chosen.end());
  for (const auto& [low, high] : Probes(seed)) {
    SCOPED_TRACE(std::string(what) + ": box (" + std::to_string(low.x) + ", " + std::to_string(low.y) + ")-(" +
                 std::to_string(high.x) + ", " + std::to_string(high.y) + ")");
    std::vector<LayerPVREntry*> every, everyChosen;
    WalkEvery(tree->GetRoot(), low, high, nullptr, &every);
    WalkEvery(tree->GetRoot(), low, high, &chosen, &everyChosen);
    std::vector<int> everyId;
    for (LayerPVREntry* e : every) everyId.push_back(e->shapeId);
    int count = -1;
    int* ids = tree->QueryShapeIds(&count, &low, &high);
    EXPECT_EQ(std::vector<int>(ids, ids + count), everyId);
    std::free(ids);
    LayerPVREntry** items = tree->QuerySelected(&count, &low, &high);
    EXPECT_EQ(std::vector<LayerPVREntry*>(items, items + count), everyChosen);
    std::free(items);
  }
}

TEST(RSTQuadtree, SearchesOfCrowdedSquaresAnswerWhatTestingEveryItemAnswers) {
  IN_FRESH_PROCESS([] {
    for (const Layout& layout : kLayouts) {
      SCOPED_TRACE(layout.name);
      TreeBench bench("crowded");
      // A second part of "oak" at a lower priority: its items come first in
      // their nodes and are not answered.
      ASSERT_GT(bench.table->AddPart(1, ARTBuildPart(0, 1010, 0, nullptr), 1), 0);
      uint64_t seed = 99;
      layout.fill(bench.gdb, &seed);
      RSTQuadtree* tree = bench.Tree();
      tree->Rebuild();
      const RSTQuadtree::Node* root = tree->GetRoot();
      ASSERT_NE(root, nullptr);
      ASSERT_EQ(std::vector<double>({root->minX, root->minY, root->maxX, root->maxY}),
                std::vector<double>({0, 0, 1000, 1000}));
      // The layouts crowd squares, which searches must not walk item by item.
      size_t crowded = 0;
      std::vector<const RSTQuadtree::Node*> nodes{root};
      while (!nodes.empty()) {
        const RSTQuadtree::Node* node = nodes.back();
        nodes.pop_back();
        crowded = std::max(crowded, static_cast<size_t>(node->items ? node->items->GetCount() : 0));
        for (const RSTQuadtree::Node* child : node->children)
          if (child) nodes.push_back(child);
      }
      ASSERT_GE(crowded, 100u);
      ExpectSearchesWalkEveryItem(bench, &seed, "filled");
      // Shapes gone and shapes come after the squares were searched: the
      // next searches see the lists as they are now.
      int n = 0;
      for (int id = GDBGetFirst(bench.gdb); id != -1; id = GDBGetNext(bench.gdb, id))
        if (++n % 4 == 0) tree->RemoveShape(id);
      for (int i = 0; i < 300; ++i) {
        const double x = Draw(&seed) * 300, y = Draw(&seed) * 300;
        tree->InsertShape(AddLine(bench.gdb, {{x, y, 0}, {x + Draw(&seed) * 40, y, 0}}, CodeOf(i)), -1, 1);
      }
      ExpectSearchesWalkEveryItem(bench, &seed, "changed");
    }
  });
}

}  // namespace
}  // namespace rstquadtree_test

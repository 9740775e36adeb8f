#include "cv/mapmodel/rstquadtree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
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

}  // namespace
}  // namespace rstquadtree_test

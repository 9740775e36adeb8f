#include "cv/mapmodel/renderstylemgr.h"

#include <gtest/gtest.h>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/xom/color.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/quickstylecache.h"
#include "cv/mapmodel/rst.h"
#include "testsupport.h"

namespace renderstylemgr_test {

namespace {

// A map layer whose table of type 8 is the case's own; type 0 has none.
struct StyledLayer : TYRNMapLayer {
  RSTAbstract* table = nullptr;
  StyledLayer() : TYRNMapLayer(nullptr) {}
  RSTAbstract* GetRST(int kind) override { return kind == 8 ? table : nullptr; }
  const char* GetTypeDescription() const override { return "Styled"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
};

// A vector table with group 0 and one style per key, each with parts built
// at the given priorities (fresh ones, so that no two parts are pooled as
// one).
RSTIndirect* Table(std::initializer_list<std::pair<const char*, std::vector<int>>> styles) {
  auto* table = new RSTIndirect(1, "Table", 0);
  table->CreateGroup("Group", 0, 0);
  int code = 0;
  for (const auto& style : styles) {
    table->AddStyle(ARTBuildStyle(style.first, ++code, 0, 0, nullptr), style.first, 0);
    for (int priority : style.second) table->AddPart(code, ARTBuildPart(priority, 1010, 0, nullptr), 0);
  }
  return table;
}

TEST(TYRNRenderStyleMgr, ReferencesAreFoundByWholeKeyAndRebindWithoutBeingMadeOrDropped) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    TYRNRenderStyleMgr* mgr = TYRNRenderStyleMgr::GetInstance();
    ASSERT_EQ(TYRNRenderStyleMgr::GetInstance(), mgr);
    auto* layer = new StyledLayer();
    TYRNOwned<RSTIndirect> table(Table({{"0", {5, 7}}, {"abc", {11}}, {"12", {3}}}));
    layer->table = table.get();

    // A key whose style lacks the part gets nothing, and nothing is filed.
    EXPECT_EQ(mgr->GetPartRef(8, layer, "0", 2), nullptr);
    EXPECT_EQ(mgr->CountKeyRefs(8, layer, "0"), 0);
    StylePartRef* zero = mgr->GetPartRef(8, layer, "0", 1);
    ASSERT_NE(zero, nullptr);
    // The table numbers the priorities of the parts it is given.
    EXPECT_EQ(zero->GetPartPriority(), ARTGetPart(table->GetStyleByKey("0"), 1)->priority);
    EXPECT_EQ(zero->GetPartIndex(), 1);
    // "abc" reads as 0 to atoi but is a key of its own.
    StylePartRef* abc = mgr->GetPartRef(8, layer, "abc", 0);
    ASSERT_NE(abc, nullptr);
    EXPECT_NE(abc, mgr->GetPartRef(8, layer, "0", 0));
    const int abcPriority = ARTGetPart(table->GetStyleByKey("abc"), 0)->priority;
    EXPECT_EQ(abc->GetPartPriority(), abcPriority);
    EXPECT_EQ(mgr->GetPartRef(8, layer, "ABC", 0), abc) << "keys match ignoring case";
    TYRNLayerRenderStyle* style = mgr->FindLayerStyle(8, layer);
    ASSERT_NE(style, nullptr);
    style->AddKeyParts("12");
    const int refs = style->CountRefs();
    EXPECT_EQ(refs, 4);

    // Two types of one layer are kept apart; no layer finds nothing.
    TYRNLayerRenderStyle* other = mgr->GetLayerStyle(0, layer);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, style);
    EXPECT_EQ(mgr->FindLayerStyle(0, layer), other);
    EXPECT_EQ(mgr->FindLayerStyle(8, layer), style);
    EXPECT_EQ(mgr->GetLayerStyle(8, nullptr), nullptr);
    EXPECT_EQ(mgr->GetPartRef(8, nullptr, "0", 0), nullptr);

    // A modified style is re-bound for its key and part only.
    ARTStyle_t* changed = table->CreateStyleCopy(table->GetStyleByKey("0"));
    ARTSetPartPriority(changed, 1, 70);
    ASSERT_EQ(table->ModifyStyle(changed, 0), 0);
    EXPECT_EQ(mgr->RebindKeyPart(8, layer, "0", 1), 1);
    EXPECT_EQ(zero->GetStyle(), table->GetStyleByKey("0"));
    EXPECT_EQ(zero->GetPartPriority(), 70);
    // A deleted style leaves its references without style, list or part,
    // with the priority they had.
    ASSERT_EQ(table->DeleteStyle(table->GetREPCodeByKey("abc"), -1, 0), 0);
    EXPECT_EQ(mgr->RebindAll(8, layer), 1);
    EXPECT_EQ(abc->GetStyle(), nullptr);
    EXPECT_EQ(abc->GetStyleList(), nullptr);
    EXPECT_EQ(abc->GetPartIndex(), -1);
    EXPECT_EQ(abc->GetPartPriority(), abcPriority);
    EXPECT_EQ(zero->GetStyleList(), table->GetREPStyleList());
    EXPECT_EQ(mgr->RefreshPartPriorities(8, layer), 1);
    EXPECT_EQ(mgr->RebindKeyPart(8, layer, "12", 0), 1);
    EXPECT_EQ(style->CountRefs(), refs) << "re-binding makes and drops no reference";

    StylePartRef copy(*zero);
    EXPECT_EQ(copy.GetPartPriority(), 70);
    EXPECT_STREQ(copy.GetKey(), "0");

    EXPECT_EQ(mgr->RemoveLayerStyle(8, layer), 1);
    EXPECT_EQ(mgr->RemoveLayerStyle(8, layer), 0);
    EXPECT_EQ(mgr->FindLayerStyle(0, layer), other);
    // The type-0 style goes with its layer and leaves the manager too.
    layer->DestroyNow();
    auto* again = new StyledLayer();
    EXPECT_EQ(mgr->RebindAll(0, again), 1);
    again->DestroyNow();
  });
}

// A vector layer that grows a box by a fixed margin and counts the calls.
struct MarginLayer : TYRNMapVectorLayer {
  int asked = 0;
  MarginLayer() : TYRNMapVectorLayer(0) {}
  int GrowExtentByStyle(RSTAbstract*, ARTStyle_t*, GDBVertex* low, GDBVertex* high) override {
    ++asked;
    low->x -= 1, low->y -= 1;
    high->x += 2, high->y += 3;
    return 1;
  }
};

TEST(QuickStyleCaches, EntriesColoursAndMarginsAreKeptForTheirKeys) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    LayerStyleCacheEntry entry;
    ARTStyle_t* s1 = ARTBuildStyle("a", 1, 0, 0, nullptr);
    ARTStyle_t* s2 = ARTBuildStyle("b", 2, 0, 0, nullptr);
    auto* part = reinterpret_cast<ARTPart_t*>(&entry);
    entry.SetPart(4, s1, part, 5);
    EXPECT_EQ(entry.GetLength(), 6);
    EXPECT_EQ(entry.nonNullCount, 1);
    EXPECT_EQ(entry.GetPart(4, 5), part);
    EXPECT_EQ(entry.GetPart(4, 4), nullptr);
    entry.SetPart(4, s2, part, 1);
    EXPECT_EQ(entry.style, s1) << "the list exists: the style stays";
    entry.SetPart(9, s2, part, 0);
    EXPECT_EQ(entry.GetLength(), 1) << "a new code drops the parts";
    EXPECT_EQ(entry.nonNullCount, 1);
    EXPECT_EQ(entry.style, s2);
    EXPECT_EQ(entry.GetPart(4, 0), nullptr);

    TYRNDefaultQuickStyleCache* cache = TYRNDefaultQuickStyleCache::GetInstance();
    auto* layer = new MarginLayer();
    cache->RememberStyle(layer, 3, s1, part, 2);
    ASSERT_NE(cache->FindEntry(layer), nullptr);
    EXPECT_EQ(cache->FindEntry(layer)->GetPart(3, 2), part);

    // Only a default table has margins: a bare layer answers 0 and keeps
    // the box.
    auto* plain = new TYRNMapVectorLayer(0);
    TYRNOwned<RSTIndirect> shared(new RSTIndirect(1, "Shared", 0));
    GDBVertex low{10, 10, 0}, high{20, 20, 0};
    EXPECT_EQ(cache->GrowExtent(plain, shared.get(), s1, nullptr, &low, &high), 0);
    EXPECT_EQ(low.x, 10);
    EXPECT_EQ(high.y, 20);
    // The first call asks the layer; the second applies the upper margins
    // to both corners.
    EXPECT_EQ(cache->GrowExtent(layer, shared.get(), s1, nullptr, &low, &high), 1);
    EXPECT_EQ(high.x, 22);
    EXPECT_EQ(low.x, 9);
    EXPECT_EQ(cache->GrowExtent(layer, nullptr, s1, nullptr, &low, &high), 1);
    EXPECT_EQ(layer->asked, 1);
    EXPECT_EQ(low.x, 7);
    EXPECT_EQ(low.y, 6);
    EXPECT_EQ(high.x, 24);
    EXPECT_EQ(high.y, 26);
    cache->Clear();
    EXPECT_EQ(cache->FindEntry(layer), nullptr);

    TYRNColorQuickStyleCache* colours = TYRNColorQuickStyleCache::GetInstance();
    const XOMColor red(255, 0, 0), blue(0, 0, 255);
    colours->SetColor(part, &red);
    colours->SetColor(part, &blue);
    ASSERT_NE(colours->GetColor(part), nullptr);
    EXPECT_EQ(colours->GetColor(part)->GetRed(), 255) << "one key keeps its first colour";
    colours->Clear();
    EXPECT_EQ(colours->GetColor(part), nullptr);
    // The cache asked for after one went is a new, empty one. (It may
    // take the gone one's memory, so its contents tell, not its address.)
    colours->SetColor(part, &red);
    colours->DestroyNow();
    TYRNColorQuickStyleCache* fresh = TYRNColorQuickStyleCache::GetInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetColor(part), nullptr);

    layer->DestroyNow();
    plain->DestroyNow();
    ARTDestroyStyle(s1);
    ARTDestroyStyle(s2);
  });
}

}  // namespace

}  // namespace renderstylemgr_test

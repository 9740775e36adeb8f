// Shape-id lists and their set algebra, and the selection operators
// evaluated on vector and raster layer objects: completion of all and
// inverse lists against a layer, the pipeline of "and", the complement of
// "not", and the attribute query operator.
#include "base/render/objects/queryoperators.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../../gdb/vector/vectorfakes.h"
#include "base/render/objects/shapeidlist.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "raster_testutil.h"

namespace queryoperators_test {

namespace {

using List = std::unique_ptr<GDBShapeIdList>;

// The ids are copied into a malloc'ed array that the list takes over, so it is not freed here.
// Without ids the array is null and the count 0, which means an empty list, or with inverse set, a
// list of everything.
List Explicit(std::vector<int> ids, int inverse = 0) {
  int* array = nullptr;
  if (!ids.empty()) {
    array = static_cast<int*>(std::malloc(sizeof(int) * ids.size()));
    std::memcpy(array, ids.data(), sizeof(int) * ids.size());
  }
  return List(new GDBShapeIdList(array, static_cast<int>(ids.size()), inverse));
}
List All() { return List(new GDBShapeIdList()); }
List Empty() { return Explicit({}); }

// A list without an id array gives an empty vector. An all list and an empty list can therefore
// look the same here, which is why tests also ask IsAll or IsEmpty.
std::vector<int> Ids(const GDBShapeIdList* list) {
  return list->GetShapeIds() ? std::vector<int>(list->GetShapeIds(), list->GetShapeIds() + list->GetCount())
                             : std::vector<int>{};
}

TEST(GDBShapeIdList, StatesAndClones) {
  EXPECT_TRUE(All()->IsAll());
  EXPECT_TRUE(Empty()->IsEmpty());
  EXPECT_TRUE(Explicit({}, 1)->IsAll()) << "nothing left out is everything";
  List some = Explicit({4, 2});
  EXPECT_FALSE(some->IsAll() || some->IsEmpty());

  // Clone(1) gives the complement and Clone(0) the same set, so all and empty turn into each
  // other.
  EXPECT_TRUE(List(All()->Clone(1))->IsEmpty());
  EXPECT_TRUE(List(Empty()->Clone(1))->IsAll());
  EXPECT_TRUE(List(All()->Clone(0))->IsAll());
  // Not keeps the ids 4, 2 as they are and only turns the meaning round to "all but these". A
  // second complement gives the plain list back.
  List inverse(some->Not());
  EXPECT_TRUE(inverse->IsInverse());
  EXPECT_EQ(Ids(inverse.get()), (std::vector<int>{4, 2}));
  List back(inverse->Clone(1));
  EXPECT_FALSE(back->IsInverse());
  EXPECT_EQ(Ids(back.get()), (std::vector<int>{4, 2}));
}

TEST(GDBShapeIdList, SetAlgebra) {
  List r(All()->And(Explicit({7, 3}).get()));
  EXPECT_EQ(Ids(r.get()), (std::vector<int>{7, 3})) << "a clone keeps the order";
  // Two explicit lists come out sorted and without duplicates: 5, 2, 2 and 2, 5, 9 share 2 and 5.
  // Only the clone made for an all operand above keeps its order.
  r.reset(Explicit({5, 2, 2})->And(Explicit({2, 5, 9}).get()));
  EXPECT_EQ(Ids(r.get()), (std::vector<int>{2, 5}));
  r.reset(Explicit({5, 2})->Or(Explicit({2, 9}).get()));
  EXPECT_EQ(Ids(r.get()), (std::vector<int>{2, 5, 9}));
  r.reset(Explicit({1, 2, 3})->XOr(Explicit({2, 3, 4}).get()));
  EXPECT_EQ(Ids(r.get()), (std::vector<int>{1, 4}));
  r.reset(Explicit({1, 2})->And(Explicit({3}).get()));
  EXPECT_TRUE(r->IsEmpty());

  EXPECT_TRUE(List(All()->And(All().get()))->IsAll());
  EXPECT_TRUE(List(Empty()->And(All().get()))->IsEmpty());
  EXPECT_TRUE(List(Empty()->Or(Empty().get()))->IsEmpty());
  EXPECT_EQ(Ids(List(Empty()->Or(Explicit({6}).get())).get()), (std::vector<int>{6}));
  EXPECT_TRUE(List(All()->XOr(All().get()))->IsEmpty());
  EXPECT_TRUE(List(Empty()->XOr(All().get()))->IsAll());

  // What an inverse list stands for is unknown without the layer.
  List inverse = Explicit({3}, 1);
  EXPECT_EQ(inverse->Or(Explicit({1}).get()), nullptr);
  EXPECT_EQ(inverse->And(Explicit({1}).get()), nullptr);
  EXPECT_EQ(inverse->XOr(Explicit({1}).get()), nullptr);
  // The one combination that can be settled: anything or everything is everything, whatever the
  // inverse list stands for.
  EXPECT_TRUE(List(inverse->Or(All().get()))->IsAll());
  EXPECT_EQ(inverse->And(nullptr), nullptr);
}

// An operator that answers a fixed list and counts how often it is asked.
class Fixed : public GDBOperatorIF {
 public:
  Fixed(std::vector<int> ids, int* asked) : ids_(std::move(ids)), asked_(asked) {}
  // Notes the candidates it was given but does not filter by them, so a test can tell what was
  // passed in from what comes out. The -1 marks a null pointer, as distinct from an empty list.
  // The caller owns the result.
  GDBShapeIdList* GetResult(TYRNLayer*, const GDBShapeIdList* candidates) override {
    ++*asked_;
    lastCandidates = candidates ? Ids(candidates) : std::vector<int>{-1};
    return Explicit(ids_).release();
  }
  std::vector<int> lastCandidates;

 private:
  std::vector<int> ids_;
  // Points at a counter of the test, which has to outlive the operator.
  int* asked_;
};

class OperatorTest : public vecfakes::VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    TYRNInstallDataAccessHooks();
    fp_ = Open("VEC:operators");
    ASSERT_NE(fp_, nullptr);
    TYRNLayer* object = fp2TYRNFile(fp_)->GetLayerRef(116, 1);
    ASSERT_TRUE(object && object->IsA("TYRNVectorLayer"));
    vector_ = object;
    GDBLayer_t* layer = static_cast<TYRNVectorLayer*>(object)->GetGDBLayer();
    // Shapes 1 to 6 get the values 10 to 60, so "Value > 25" picks 3 to 6.
    for (int id = 1; id <= 6; ++id) Seed(layer, id, {{1.0 * id, 0, 0}}, id * 10);
  }
  void TearDown() override {
    VectorTest::TearDown();
    TYRNInstallDataAccessHooks();
  }

  // A raster layer object over a one-channel image.
  TYRNLayer* RasterLayer() {
    rastertest::RegisterFakeDriver();
    TYRNInstallRasterLayerHooks();
    // The handle comes from fpAlloc and not from Open, so a test that calls this must also call
    // CloseRaster. There is room for one raster at a time, because a second call overwrites
    // raster_.
    raster_ = static_cast<FILE*>(fpAlloc("fake.img", rastertest::kFakeFormat, nullptr));
    rastertest::FakeImage& image = rastertest::Images()[raster_];
    image.width = image.height = 2;
    image.types = {1};
    image.data.assign(1, std::vector<double>(4));
    TYRNLayer* layer = fp2TYRNFile(raster_)->GetLayerRef(2, 1);
    EXPECT_TRUE(layer && layer->IsA("TYRNRasterLayer"));
    return layer;
  }
  void CloseRaster() {
    // The file object goes first, while its handle and image still exist, and the handle goes last
    // because both others are found through it.
    GDBCloseTYRNFile(raster_);
    rastertest::Images().erase(raster_);
    fpDealloc(raster_);
  }

  FILE* fp_ = nullptr;
  FILE* raster_ = nullptr;
  TYRNLayer* vector_ = nullptr;
};

TEST_F(OperatorTest, UpdateListCompletesAgainstVectorLayersOnly) {
  List inverse = Explicit({3, 5}, 1);
  inverse->UpdateList(vector_);
  EXPECT_FALSE(inverse->IsInverse());
  // The layer's ids 1 to 6 without 3 and 5. The list is an explicit one from then on.
  EXPECT_EQ(Ids(inverse.get()), (std::vector<int>{1, 2, 4, 6}));

  List all = All();
  all->UpdateList(vector_);
  // Completing an all list stores the layer's ids but leaves it an all list.
  EXPECT_TRUE(all->IsAll());
  EXPECT_EQ(Ids(all.get()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  List copy(all->Clone(0));
  EXPECT_TRUE(copy->IsAll());
  EXPECT_EQ(copy->GetShapeIds(), nullptr) << "the ids of an all list are not copied";
  // With the layer's ids stored, an all list gives the complement.
  EXPECT_EQ(Ids(List(all->XOr(Explicit({2, 5}).get())).get()), (std::vector<int>{1, 3, 4, 6}));

  List untouched = Explicit({3, 5}, 1);
  // Without a layer, or with a raster layer, there are no shape ids to complete from, so the list
  // stays inverse with its ids unchanged.
  untouched->UpdateList(nullptr);
  untouched->UpdateList(RasterLayer());
  EXPECT_TRUE(untouched->IsInverse());
  EXPECT_EQ(Ids(untouched.get()), (std::vector<int>{3, 5}));
  CloseRaster();
}

TEST_F(OperatorTest, NotComplementsAgainstTheWholeLayer) {
  List candidates = Explicit({3, 5});
  // Without an operand the operator's input is the candidate list itself: not 3, 5 gives 1, 2, 4,
  // 6. Null candidates stand for everything, so their complement is empty.
  GDBLogicalOpNot notOp(nullptr);
  List r(notOp.GetResult(vector_, candidates.get()));
  EXPECT_FALSE(r->IsInverse());
  EXPECT_EQ(Ids(r.get()), (std::vector<int>{1, 2, 4, 6}));

  GDBUnaryOp plain(nullptr);
  EXPECT_TRUE(List(plain.GetResult(vector_, nullptr))->IsAll());
  EXPECT_TRUE(List(notOp.GetResult(vector_, nullptr))->IsEmpty());
  // On a raster layer the complement cannot be listed.
  r.reset(notOp.GetResult(RasterLayer(), candidates.get()));
  EXPECT_TRUE(r->IsInverse());
  CloseRaster();
}

TEST_F(OperatorTest, AndIsAPipeline) {
  int firstAsked = 0, secondAsked = 0;
  auto* first = new Fixed({2, 4}, &firstAsked);
  GDBLogicalOpAnd andOp(first, new Fixed({4, 6}, &secondAsked));
  List r(andOp.GetResult(vector_, nullptr));
  // The result is the first operand's answer as it stands. Intersecting 2, 4 with 4, 6 would give
  // only 4, so "and" relies on its first operand to respect the candidates it receives.
  EXPECT_EQ(Ids(r.get()), (std::vector<int>{2, 4}));
  EXPECT_EQ(first->lastCandidates, (std::vector<int>{4, 6})) << "the second narrows the first";

  GDBLogicalOpAnd nothing(new Fixed({2}, &firstAsked), new Fixed({}, &secondAsked));
  // The calls above already counted into this variable. It must stay 0 now, because an empty
  // answer from the second operand ends the work before the first is asked.
  firstAsked = 0;
  EXPECT_TRUE(List(nothing.GetResult(vector_, nullptr))->IsEmpty());
  EXPECT_EQ(firstAsked, 0);
}

TEST_F(OperatorTest, OrAndXOrCombineBothOperands) {
  int asked = 0;
  GDBLogicalOpOr orOp(new Fixed({1, 3}, &asked), new Fixed({3, 5}, &asked));
  EXPECT_EQ(Ids(List(orOp.GetResult(vector_, nullptr)).get()), (std::vector<int>{1, 3, 5}));

  // The second operand answers everything, which already decides an "or", so the first is never
  // asked.
  GDBLogicalOpOr short_(new Fixed({1}, &asked), new GDBUnaryOp(nullptr));
  asked = 0;
  EXPECT_TRUE(List(short_.GetResult(vector_, nullptr))->IsAll());
  EXPECT_EQ(asked, 0);

  GDBLogicalOpXOr xorOp(new Fixed({1, 3}, &asked), new Fixed({3, 5}, &asked));
  EXPECT_EQ(Ids(List(xorOp.GetResult(vector_, nullptr)).get()), (std::vector<int>{1, 5}));
  // Everything xor a few is the rest of the layer.
  GDBLogicalOpXOr rest(new GDBUnaryOp(nullptr), new Fixed({2, 3}, &asked));
  EXPECT_EQ(Ids(List(rest.GetResult(vector_, nullptr)).get()), (std::vector<int>{1, 4, 5, 6}));
}

TEST_F(OperatorTest, QueryOperatorFiltersItsCandidates) {
  GDBQueryOp query("Value > 25");
  EXPECT_EQ(Ids(List(query.GetResult(vector_, nullptr)).get()), (std::vector<int>{3, 4, 5, 6}));
  List candidates = Explicit({6, 1, 4});
  // Their values are 60, 10 and 40, so 1 drops out, and the order of the candidates is kept. An
  // empty candidate list, unlike a null one, leaves nothing to look at.
  EXPECT_EQ(Ids(List(query.GetResult(vector_, candidates.get())).get()), (std::vector<int>{6, 4}));
  EXPECT_TRUE(List(query.GetResult(vector_, Empty().get()))->IsEmpty());

  // The operand narrows the shapes the query looks at.
  int asked = 0;
  GDBQueryOp narrowed("Value < 50", new Fixed({5, 2, 4}, &asked));
  // Their values are 50, 20 and 40; 5 is left out because 50 is not below 50.
  EXPECT_EQ(Ids(List(narrowed.GetResult(vector_, nullptr)).get()), (std::vector<int>{2, 4}));

  GDBQueryOp broken("Valeu > 1");
  // A field name the layer does not have gives an empty list, not a null one, and so do a null
  // layer and a raster layer.
  EXPECT_TRUE(List(broken.GetResult(vector_, nullptr))->IsEmpty());
  EXPECT_TRUE(List(query.GetResult(static_cast<TYRNLayer*>(nullptr), nullptr))->IsEmpty());
  EXPECT_TRUE(List(query.GetResult(RasterLayer(), nullptr))->IsEmpty());
  CloseRaster();
}

}  // namespace

}  // namespace queryoperators_test

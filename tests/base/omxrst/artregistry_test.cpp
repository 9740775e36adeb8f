// The primitive registry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/omxrst/artparams.h"
#include "base/omxrst/artregistry.h"

namespace artregistry_test {

namespace {

// Checks how primitive records are found by id and by name, walked in table order, matched to
// their parameters and translated from old ids and names. The tables are process-wide, so the
// tests that read them call ARTInitSystem first and rely on repeated calls being harmless. The one
// test that empties the tables does so in a child process.
TEST(ArtRegistry, LooksUpByIdAndName) {
  ARTInitSystem();
  // The lookup has to accept an id with 0x10000 added to it.
  ARTPrimitiveDeclr_t* solid = ARTGetPrimitiveById(0x10000 + 1010);
  ASSERT_NE(solid, nullptr);
  EXPECT_STREQ(solid->name, "Line - Solid");
  EXPECT_EQ(ARTGetPrimitiveByName("line - solid"), solid);
  ARTPrimitiveDeclr_t* simple = ARTGetPrimitiveByName("simple-point");
  ASSERT_NE(simple, nullptr);
  EXPECT_EQ(simple->id, 2000);
  EXPECT_EQ(simple->isPrivate, 1);
  EXPECT_EQ(ARTGetPrimIdByName("Vector - Text"), 310);
  // An unknown name answers 0 rather than -1, so 0 has to stay free as a primitive id.
  EXPECT_EQ(ARTGetPrimIdByName("Nothing"), 0);
  EXPECT_STREQ(ARTGetPrimNameById(11), "Private-Symbol-Line");
  EXPECT_EQ(ARTGetPrimType(1630), ART_PRIM_RASTER);
  EXPECT_EQ(ARTGetPrimParamCount(30), 8);
  EXPECT_EQ(ARTGetPrimitiveById(999), nullptr);
  EXPECT_EQ(ARTGetPrimParamCount(999), 0);
  EXPECT_EQ(ARTGetPrimFunc(1600), nullptr);
  EXPECT_STREQ(solid->pool->name, "Prim-Line - Solid");
  EXPECT_EQ(solid->pool->bucketCount, 3001);
}

std::vector<int> Walk(ARTPrimitiveDeclr_t* (*first)(), ARTPrimitiveDeclr_t* (*next)(const ARTPrimitiveDeclr_t*)) {
  std::vector<int> ids;
  for (ARTPrimitiveDeclr_t* p = first(); p; p = next(p)) ids.push_back(p->id);
  return ids;
}

TEST(ArtRegistry, WalksPublicVectorAndRasterPrimitivesInOrder) {
  ARTInitSystem();
  // The expected order is not by id: 1200 comes before 1010 and 25 before 40. Sorting the table
  // would break this.
  EXPECT_EQ(Walk(ARTGetFirstVectorPrimitive, ARTGetNextVectorPrimitive),
            (std::vector<int>{1200, 1010, 25, 40, 30, 50, 1100, 110, 310}));
  EXPECT_EQ(Walk(ARTGetFirstRasterPrimitive, ARTGetNextRasterPrimitive), (std::vector<int>{1600, 1630}));
  // A private record is not in the public table: the walk does not go on.
  EXPECT_EQ(ARTGetNextVectorPrimitive(ARTGetPrimitiveById(2000)), nullptr);
  EXPECT_EQ(ARTGetFirstPrimitive()->id, 1200);
}

TEST(ArtRegistry, TranslatesOldIdsAndNames) {
  // Old ids become current ones, not by a fixed offset: 10 gives 1010 but 120 gives 1100. Current,
  // negative and unknown ids come back unchanged.
  struct IdCase {
    int from, to;
  } ids[] = {{120, 1100}, {1100, 1100}, {-5, -5}, {999, 999}, {10, 1010}, {630, 1630}};
  for (const IdCase& c : ids) EXPECT_EQ(ARTLookupNewPrimId(c.from), c.to) << c.from;
  EXPECT_STREQ(ARTLookupNewPrimName("dASH-line"), "Line - Dash");
  const char* current = "Line - Dash";
  // Compares pointers, not text: a name that is already current must come back as the very pointer
  // passed in.
  EXPECT_EQ(ARTLookupNewPrimName(current), current);
  EXPECT_EQ(ARTLookupNewPrimName(nullptr), nullptr);
}

TEST(ArtRegistry, ColourAliasesFindThePlaceOfColor) {
  ARTInitSystem();
  const ARTPrimitiveDeclr_t* solid = ARTGetPrimitiveById(1010);
  // Codes 23, 2 and 1 all lead to place 3. Since 0 can be a place, not found is -1.
  EXPECT_EQ(ARTGetPrimParamIndex(solid, 23), 3);
  EXPECT_EQ(ARTGetPrimParamIndex(solid, 2), 3);
  EXPECT_EQ(ARTGetPrimParamIndex(solid, 1), 3);
  EXPECT_EQ(ARTGetPrimParamIndex(solid, 17), -1);
  EXPECT_EQ(ARTGetPrimParamIndex(nullptr, 0), -1);
}

TEST(ArtRegistry, InitialisesOnceAndShutsDown) {
  ARTInitSystem();
  ARTInitSystem();
  // A second registration of the same primitives would make this walk longer than two.
  EXPECT_EQ(Walk(ARTGetFirstRasterPrimitive, ARTGetNextRasterPrimitive).size(), 2u);
  // Shutting down empties the process-wide tables: done in a child process
  // so the other tests keep theirs.
  EXPECT_EXIT(
      {
        ARTShutdownSystem();
        const bool empty = !ARTGetFirstPrimitive() && !ARTGetPrimitiveById(1010) && !ARTGetParamDeclrByName("Width") &&
                           !ARTGetParamDeclrByIndex(0);
        _exit(empty ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace artregistry_test

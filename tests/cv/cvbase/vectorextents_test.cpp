#include <gtest/gtest.h>

#include "cv/cvbase/mapvectorlayer.h"
#include "testsupport.h"
#include "vectorlayerfixture.h"

namespace vectorextents_test {
namespace {

using vectorlayertest::TreeBench;

// The shared table's styles draw no symbol: the box asked for keeps what
// the caller put in, whatever the shape's angle.
TEST(TYRNMapVectorLayer, APointStyleWithoutASymbolLeavesTheBoxAsPassed) {
  IN_FRESH_PROCESS([] {
    TreeBench bench("symbols");
    const GDBVertex ring[] = {{10, 760, 0}, {20, 770, 0}};
    GDBVertex min{-3, -4, 0}, max{5, 6, 0};
    bench.layer->GetPointSymbolBox(ring, 2, bench.corner, &min, &max, nullptr);
    EXPECT_EQ(std::vector<double>({min.x, min.y, max.x, max.y}), std::vector<double>({-3, -4, 5, 6}));
    bench.layer->GetPointSymbolShapeBox(bench.corner, &min, &max, nullptr);
    EXPECT_EQ(std::vector<double>({min.x, min.y, max.x, max.y}), std::vector<double>({-3, -4, 5, 6}));
  });
}

}  // namespace
}  // namespace vectorextents_test

/*
 * Checks the count of live allocations kept per name: CountAlloc raises it, CountDesalloc lowers
 * it and returns the record, and CountAllocDebug prints the names still open through the debug
 * handler.
 */
#include "base/omxrst/omxstrings.h"

#include <gtest/gtest.h>

#include <string>

#include "base/low/debug.h"

namespace omxstrings_test {

namespace {

std::string gTrace;

TEST(CountAllocTest, ReleasesAreCountedAndOpenNamesReported) {
  const int mode = DebugMode;
  DebugMode = 1;
  DebugHandler former = InstallDebugHandler([](const char* text) { gTrace += text; });
  CountAlloc("Tile");
  CountAlloc("Tile");
  CountAlloc("Region");
  // Names match without regard to case: "TILE" finds the record made as "Tile".
  CountAllocRecord* tile = CountDesalloc("TILE");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->count, 1);
  EXPECT_EQ(CountDesalloc("Region")->count, 0);
  EXPECT_EQ(CountDesalloc("Never"), nullptr);
  gTrace.clear();
  CountAllocDebug();
  EXPECT_EQ(gTrace, "Currently allocated Tile = 1 \n") << "names at 0 are not listed";

  DebugMode = 0;
  EXPECT_EQ(CountDesalloc("Tile"), nullptr) << "nothing is counted with tracing off";
  DebugMode = 1;
  // The count was still 1, because the release made with tracing off did not touch it.
  EXPECT_EQ(CountDesalloc("Tile")->count, 0);
  OMXReleaseCountAllocTable();
  InstallDebugHandler(former);
  DebugMode = mode;
}

}  // namespace

}  // namespace omxstrings_test

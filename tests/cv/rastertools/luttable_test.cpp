// The lookup-table panel's edits without a screen: a pair typed half, a
// breakpoint moved by its X or changed by its Y, a lookup output on an
// existing input, entries that are not numbers, and the inputs listed per
// data type.
#include <gtest/gtest.h>

#include <vector>

#include "cv/rastertools/luttable.h"

namespace luttable_test {
namespace {

using Points = std::vector<JLUTTablePanel::Breakpoint>;

bool Same(const Points& a, const Points& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST(LUTTable, BreakpointEdits) {
  const Points start = {{0, 0}, {100, 50}, {255, 255}};
  struct Case {
    const char* what;
    int row, column;
    const char *x, *y;
    bool changed, refused;
    Points after;
  } const cases[] = {
      {"only X in the empty last row", 3, 0, "120", "", false, false, start},
      {"X then Y in the last row", 3, 1, "120", "60", true, false, {{0, 0}, {100, 50}, {120, 60}, {255, 255}}},
      {"X moved past a neighbour", 1, 0, "200", "50", true, false, {{0, 0}, {200, 50}, {255, 255}}},
      {"Y changed in place", 1, 1, "100.000000", "70", true, false, {{0, 0}, {100, 70}, {255, 255}}},
      {"an X with letters", 1, 0, "12a", "50", false, true, start},
      {"a Y that is blank", 1, 1, "100", "  ", false, true, start},
  };
  for (const Case& c : cases) {
    Points list = start;
    bool refused = false;
    EXPECT_EQ(JLUTTablePanel::EditBreakpoint(&list, c.row, c.column, c.x, c.y, &refused), c.changed) << c.what;
    EXPECT_EQ(refused, c.refused) << c.what;
    EXPECT_TRUE(Same(list, c.after)) << c.what;
  }
}

TEST(LUTTable, ALookupOutputChangesTheBreakpointAtItsInput) {
  Points list = {{0, 0}, {100.0, 50}, {255, 255}};
  JLUTTablePanel::EditLookup(&list, 100, 80);
  EXPECT_TRUE(Same(list, {{0, 0}, {100, 80}, {255, 255}}));
  JLUTTablePanel::EditLookup(&list, 30, 10);
  EXPECT_TRUE(Same(list, {{0, 0}, {30, 10}, {100, 80}, {255, 255}}));
}

TEST(LUTTable, TheLookupInputsOfEachDataType) {
  struct Case {
    int type;
    bool listed;
    int first, last;
  } const cases[] = {{1, true, 0, 255}, {2, true, -32768, 32767}, {3, true, 0, 65535}, {4, false, 0, 0}};
  for (const Case& c : cases) {
    int first = 0, last = 0;
    EXPECT_EQ(JLUTTablePanel::LookupRange(c.type, &first, &last), c.listed) << c.type;
    if (!c.listed) continue;
    EXPECT_EQ(first, c.first) << c.type;
    EXPECT_EQ(last, c.last) << c.type;
  }
}

}  // namespace
}  // namespace luttable_test

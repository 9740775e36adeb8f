// Axis labels: the round values and decimals of the worked examples, and
// ranges with no width.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/low/stringlist.h"
#include "base/raster/nicelabels.h"

namespace nicelabels_test {

namespace {

// Runs tables of cases through the label generator and the rounding helper behind nice steps. The
// helper here hands the returned string list to a HeapList, copies the strings up to the null
// entry and returns them as a vector, so cases compare by value; a null list gives an empty
// vector. The label count comes back separately through the pointer, and the tests start it at -1
// so that a count left unwritten fails.
std::vector<std::string> Labels(double min, double max, int wanted, int* count) {
  HeapList list(GetNiceGraphLabels(min, max, wanted, count));
  std::vector<std::string> out;
  for (char** p = list.get(); p && *p; ++p) out.emplace_back(*p);
  return out;
}

}  // namespace

TEST(NiceLabelsTest, RoundValuesWithTheDecimalsOfTheStep) {
  struct Case {
    double min, max;
    int wanted;
    // The wanted number is a goal: asking 3 labels for -3 to 7 gives a step of 5 and four labels,
    // the ends moved out to -5 and 10.
    std::vector<std::string> labels;
  } cases[] = {
      {0, 100, 5, {"0", "20", "40", "60", "80", "100"}},
      {0.13, 0.87, 5, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      {0, 100, 1, {"0", "100"}},
      {-3, 7, 3, {"-5", "0", "5", "10"}},
  };
  for (const Case& c : cases) {
    int count = -1;
    EXPECT_EQ(Labels(c.min, c.max, c.wanted, &count), c.labels) << c.min << " " << c.max << " " << c.wanted;
    EXPECT_EQ(count, static_cast<int>(c.labels.size()));
  }
}

TEST(NiceLabelsTest, ARangeWithoutWidthGivesOneLabel) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double min, max;
    int count;
  } cases[] = {{5, 5, 1}, {7, 2, 1}, {0, 0, 1}, {0, inf, 1}, {-inf, inf, 0}};
  for (const Case& c : cases) {
    int count = -1;
    const std::vector<std::string> labels = Labels(c.min, c.max, 5, &count);
    EXPECT_EQ(count, c.count) << c.min << " " << c.max;
    EXPECT_EQ(static_cast<int>(labels.size()), c.count);
  }
}

TEST(NiceLabelsTest, NiceNumbers) {
  struct Case {
    double x;
    // Zero takes the next nice number at or above x, so 2.0 stays 2 and 2.01 becomes 5; 1 takes a
    // near one, so 25 falls to 20.
    int rounding;
    double nice;
  } cases[] = {{0.74, 0, 1.0}, {25, 1, 20}, {3.2, 1, 5}, {7.5, 1, 10}, {2.0, 0, 2}, {2.01, 0, 5}, {0, 1, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NiceNumber(c.x, c.rounding), c.nice) << c.x;
}

}  // namespace nicelabels_test

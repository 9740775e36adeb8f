// The scatter plot panel's regression equation as the statistics area
// prints it: the constant's sign in the text, none for an intercept of 0.
#include <gtest/gtest.h>

#include "cv/rastertools/scatterplotpanel.h"

namespace scatterplotpanel_test {
namespace {

TEST(ScatterplotPanel, TheEquationPrintsTheConstantsSignAndNoneForZero) {
  struct Case {
    int valid;
    double slope, intercept;
    const char* text;
  } const cases[] = {{1, 2, 0, "2.00x"},
                     {1, 1.5, 3.25, "1.50x + 3.25"},
                     {1, -0.5, -2, "-0.50x - 2.00"},
                     {1, 1.5, -3.456, "1.50x - 3.46"},
                     {0, 1, 1, "N/A"}};
  for (const Case& c : cases) EXPECT_EQ(TYRNScatterplotPanel::Equation(c.valid, c.slope, c.intercept), c.text);
}

}  // namespace
}  // namespace scatterplotpanel_test

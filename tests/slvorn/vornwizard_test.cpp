#include <gtest/gtest.h>

#include <cstdlib>

#include "slvorn/vornwizard.h"
#include "standins.h"
#include "vornrun.h"

namespace vornwizard_test {

namespace {

using Wizard = vorntest::Scripted;

TEST(WizardCursorPath, ALongDiagonalGoesPixelByPixelAndAShortMoveInTenths) {
  int64_t pause = 0;
  const auto diagonal = WIZCursorPath(0, 0, 100, 100, &pause);
  ASSERT_EQ(diagonal.size(), 100u);
  for (size_t i = 0; i + 1 < diagonal.size(); ++i) {
    EXPECT_EQ(diagonal[i].x, static_cast<int>(i) + 1);
    EXPECT_EQ(diagonal[i].y, static_cast<int>(i) + 1);
  }
  EXPECT_EQ(diagonal.back().x, 100);
  EXPECT_EQ(diagonal.back().y, 100);
  EXPECT_NEAR(pause, 17678, 2);

  // Ten rows in tenths of a row: about a hundred places, three tenths of
  // a column and one of a row apart, so several share a pixel.
  const auto shallow = WIZCursorPath(0, 0, 30, 10, &pause);
  EXPECT_GE(shallow.size(), 99u);
  EXPECT_LE(shallow.size(), 102u);
  EXPECT_EQ(shallow[9].x, 3);
  EXPECT_EQ(shallow[9].y, 0);
  EXPECT_EQ(shallow.back().x, 30);
  EXPECT_EQ(shallow.back().y, 10);
  EXPECT_NEAR(pause, 15811, 2);

  // Backwards the same way, and a straight move jumps at once.
  const auto back = WIZCursorPath(100, 100, 0, 0, &pause);
  ASSERT_EQ(back.size(), 100u);
  EXPECT_EQ(back[0].x, 99);
  EXPECT_EQ(back[98].y, 1);
  EXPECT_EQ(WIZCursorPath(0, 0, 200, 0, &pause).size(), 1u);
  EXPECT_EQ(WIZCursorPath(5, 5, 5, 5, &pause).size(), 1u);
  EXPECT_EQ(pause, 0);
}

TEST_F(Wizard, WithoutADisplayNothingMovesAndBadArgumentsAreRefused) {
  VORNRegisterWizardIntrinsics();
  const Case cases[] = {
      {"PRINT WIZMoveCursor()", "",
       "E608:Wrong number of argmnets.\nExpecting a pointer to WUXElement, or\nthe new x and y coordinates for "
       "the\ncursor.\n"},
      {"PRINT WIZMoveCursor(100, 100)", "", "E608:Invalid Display.\n"},
      {"PRINT WIZGetDisplayXSize()", "", "E608:Invalid Display.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// The information panel joins the message's pieces up to the first that
// is no text; it exists from the main panel's making to its destruction.
TEST_F(Wizard, UpdateJoinsTheMessageIntoTheInformationPanel) {
  VORNRegisterWizardIntrinsics();
  const Case before[] = {
      {"PRINT WIZUpdate(\"a\", \"b\")", "", "E600:The Wizard Information Panel does not exist!\n"},
  };
  Check(before, 1);
  auto* main = new WizardMainPanel("Guide");
  ASSERT_NE(GetWizardInfoPanel(), nullptr);
  EXPECT_STREQ(GetWizardInfoPanel()->GetName(), "Guide");
  struct Shown {
    const char* text;
    const char* shown;
    const char* error;
  };
  const Shown cases[] = {
      {"PRINT WIZUpdate(\"a\", \"b\", \"c\")", "abc", ""},
      {"LOCAL MSTRING m\nm = \"one\"\nm = m + \"two\"\nPRINT WIZUpdate(m)", "onetwo", ""},
      {"PRINT WIZUpdate(5)", "onetwo",
       "E600:Illegal message argument to UpdateWizInfoTB()\nArgument must be a String, MString value.\n"},
  };
  for (const Shown& c : cases) {
    std::string error;
    Printed(std::string(c.text) + "\n", &error);
    EXPECT_STREQ(GetWizardInfoPanel()->GetShownText(), c.shown) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  main->DestroyNow();
  EXPECT_EQ(GetWizardInfoPanel(), nullptr);
  Check(before, 1);
}

}  // namespace

}  // namespace vornwizard_test

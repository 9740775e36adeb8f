/*
 * Checks the functions that make, copy and read styles in a style table, and two small geometry
 * helpers. The style tests start a fresh layout application, add a group to a table, call a
 * creator and read the result back by key. A creator answers 1 when it made the style and 0 when
 * it refused. The key actually used comes back through an out parameter or through the element it
 * was recorded for, so later lookups go by that key and not by the one asked for.
 */
#include "cv/layout/srdstyles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/vds.h"
#include "cv/mapmodel/rst.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdstyles_test {
namespace {

using layouttest::LayoutApp;

// A missing style and a failed read both give -1, so a comparison with an expected width, size or
// opacity fails on the number instead of crashing on a null style. It fits parameters stored as a
// double only.
double Param(RSTAbstract* rst, const char* key, int id) {
  double value = -1;
  ARTStyle_t* style = rst->GetStyleByKey(key);
  if (!style || ARTGetStyleParam(style, 0, id, &value) != 0) return -1;
  return value;
}

TEST(SRDStyles, CreatorsRefuseBadArgumentsAndMakeWhatTheyNameUnderANewCode) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    RSTAbstract* rst = app.surround->GetRST();
    const int group = rst->CreateGroup("Tests", -1, 1);
    const int before = rst->GetNumREPStyles();
    // Neither null nor readable: it may be used as a string only after a creator has answered 1
    // and replaced it.
    const char* made = reinterpret_cast<const char*>(1);
    // Four refusals, one bad argument at a time: group -1, a null name, a null third argument, and
    // a null table.
    EXPECT_EQ(CreateSolidLineStyle(rst, -1, "", "Line", 1, 0, 0, 0, 0.5, 0, "Line", &made), 0);
    EXPECT_EQ(CreateSolidLineStyle(rst, group, "", nullptr, 1, 0, 0, 0, 0.5, 0, "Line", &made), 0);
    EXPECT_EQ(CreateSolidLineStyle(rst, group, nullptr, "Line", 1, 0, 0, 0, 0.5, 0, "Line", &made), 0);
    EXPECT_EQ(CreatePolygonFillStyle(nullptr, group, "", "Fill", 1, 0, 0, 0, "Fill", &made), 0);
    EXPECT_EQ(rst->GetNumREPStyles(), before) << "the table is untouched";

    ASSERT_EQ(CreateSolidLineStyle(rst, group, "", "Line", 1, 10, 20, 30, 0.5, 2, "Line", &made), 1);
    EXPECT_STREQ(made, "Line");
    EXPECT_DOUBLE_EQ(Param(rst, "Line", ART_PARAM_WIDTH), 0.5);
    ASSERT_EQ(CreatePolygonFillStyle(rst, group, "", "Fill", 1, 255, 0, 0, "Fill", &made), 1);
    EXPECT_DOUBLE_EQ(Param(rst, made, ART_PARAM_OPACITY), 100.0) << "a fill is always opaque";
    // The colour is handed out as a pointer to a structure, so Param with its double cannot read
    // it.
    const OMXColor2_t* color = nullptr;
    ASSERT_EQ(ARTGetStyleParam(rst->GetStyleByKey("Fill"), 0, ART_PARAM_COLOR, &color), 0);
    EXPECT_EQ(color->space, OMX_RGB);
    EXPECT_EQ(color->c.byte[0], 255);
    // A key already taken gets a new one; both styles stay.
    ASSERT_EQ(CreatePolygonFillStyle(rst, group, "", "Fill 2", 1, 0, 0, 255, "Fill", &made), 1);
    // Two fills and one line were made, hence before + 3 below; overwriting the first fill would
    // have given before + 2.
    EXPECT_STRNE(made, "Fill");
    EXPECT_EQ(rst->GetNumREPStyles(), before + 3);
  });
}

TEST(SRDStyles, TextStylesCarryTheirAnchorAndAreRecordedUnderTheElementsKeys) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    RSTAbstract* rst = app.surround->GetRST();
    const int group = rst->CreateGroup("Texts", -1, 1);
    layouttest::TestRect* rect = app.AddRect("Box");
    EXPECT_EQ(RecordVectorTextStyle(rst, group, "", "Text", 1, 0, 0, 0, "Font 1", 3, 1.5, 0, 0, 2, nullptr, "V"), 0);
    // The offset means something to the justified alignment (3) only.
    ASSERT_EQ(RecordVectorTextStyle(rst, group, "", "Text", 1, 0, 0, 0, "Font 1", 3, 1.5, 0, 0, 3, rect, "V"), 1);
    // The element maps its own key "V" to the key used in the table, and the table is asked by the
    // latter.
    std::string real;
    ASSERT_TRUE(rect->GetREPStyleKey("V", &real));
    EXPECT_EQ(GetTextAlignment(rst, real.c_str()), 3);
    EXPECT_DOUBLE_EQ(GetTextAnchorOffset(rst, real.c_str()), 1.5);
    EXPECT_EQ(SetTextAnchorOffset(rst, real.c_str(), -1), 0);
    EXPECT_EQ(SetTextAnchorOffset(rst, real.c_str(), 4), 1);
    EXPECT_DOUBLE_EQ(GetTextAnchorOffset(rst, real.c_str()), 4);
    EXPECT_EQ(GetTextAlignment(rst, "Nothing"), 0);
    EXPECT_EQ(GetTextAnchorOffset(nullptr, real.c_str()), 0.0);

    // Four corners: an empty key is skipped, the others take 0 .. 3 by
    // position (0 answers as 0 like any code outside 1 .. 3).
    const char* names[4] = {"A", "B", "C", "D"};
    const char* keys[4] = {"KA", "", "KC", "KD"};
    ASSERT_EQ(RecordCornerTextStyles(rst, group, "", "Font 1", 2, 1, 0, 0, 0, 0, 0, 0, names, keys, rect), 1);
    // -1 marks the corner with the empty key, for which the element must hold no key. That corner
    // still uses up position 1, so "KC" takes 2 and not 1.
    const int expected[4] = {0, -1, 2, 3};
    for (int i = 0; i < 4; ++i) {
      std::string key;
      if (expected[i] < 0) {
        EXPECT_FALSE(rect->GetREPStyleKey(keys[i], &key));
        continue;
      }
      ASSERT_TRUE(rect->GetREPStyleKey(keys[i], &key)) << i;
      EXPECT_EQ(GetTextAlignment(rst, key.c_str()), expected[i]) << i;
    }
    EXPECT_EQ(RecordCornerTextStyles(rst, -1, "", "Font 1", 2, 1, 0, 0, 0, 0, 0, 0, names, keys, rect), 0);
  });
}

TEST(SRDStyles, ATextStyleCopiedIntoAGroundTableIsConvertedAndTheTableStaysInGround) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    app.area->SetScale(50000);
    RSTAbstract* paper = app.surround->GetRST();
    ASSERT_EQ(paper->GetRstUnit().type, ART_UNITS_PAPER);
    const int group = paper->CreateGroup("Texts", -1, 1);
    const char* made = nullptr;
    ASSERT_EQ(CreateVectorTextStyle(paper, group, "", "Source", 1, 0, 0, 0, "Font 1", 2, 0, 0, 0, 0, "Src", &made), 1);

    TYRNOwned<RST> ground(new RST(1, "Ground", 0));
    // Only the type is changed and the other unit fields are kept, so units.value can be compared
    // again after the copy.
    REPUnits_t units = ground->GetRstUnit();
    units.type = ART_UNITS_GROUND;
    ground->SetRstUnit(units);
    const int theirs = ground->CreateGroup("Texts", -1, 1);
    const char* names[4] = {"One", "Two", "Three", "Four"};
    const char* k1 = "K1";
    const char* k2 = "K2";
    const char* k3 = "K3";
    // No fourth style is wanted; the copy below passes null in the same place.
    const char* k4 = "";
    const char** keys[4] = {&k1, &k2, &k3, &k4};
    ASSERT_EQ(CreateCornerTextStyles(ground.get(), theirs, "", "Font 1", 7, 1, 0, 0, 0, 0, 0, 0, names, keys), 1);

    // K1 to K3 already exist with size 7. The copy changes them under the same keys, so a size of
    // 100 can only come from the source style.
    ASSERT_EQ(Copy4ExistingTextREPStyles(app.area, ground.get(), "K1", "K2", "K3", nullptr, paper, "Src"), 1);
    EXPECT_EQ(ground->GetRstUnit().type, ART_UNITS_GROUND);
    EXPECT_EQ(ground->GetRstUnit().value, units.value);
    // 2 mm on the paper at 1:50 000 are 100 m on the ground.
    EXPECT_NEAR(Param(ground.get(), "K1", ART_PARAM_SIZE), 100.0, 1e-6);
    // The first, second and third keys take the alignments 0, 2 and 1.
    EXPECT_EQ(GetTextAlignment(ground.get(), "K1"), 0);
    EXPECT_EQ(GetTextAlignment(ground.get(), "K2"), 2);
    EXPECT_EQ(GetTextAlignment(ground.get(), "K3"), 1);
    EXPECT_EQ(Copy4ExistingTextREPStyles(app.area, nullptr, "K1", "K2", "K3", nullptr, paper, "Src"), 0);
    EXPECT_EQ(Copy4ExistingTextREPStyles(app.area, ground.get(), "K1", "K2", "K3", nullptr, paper, ""), 0);
    // The paper table keeps its own size.
    EXPECT_NEAR(Param(paper, "Src", ART_PARAM_SIZE), 2.0, 1e-9);
  });
}

TEST(SRDStyles, RectanglesAndHeadingAngles) {
  // With the corner at y = 20 and a height of 2, the downward ring starts at 20 - 2 = 18 and rises
  // to 20, while the upward one starts at 20 and rises to 22. The fifth point repeats the first to
  // close the ring.
  const GDBVertex corner{10, 20, 0};
  struct Case {
    int downwards;
    double ys[5];
  } cases[] = {{1, {18, 18, 20, 20, 18}}, {0, {20, 20, 22, 22, 20}}};
  const double xs[5] = {10, 15, 15, 10, 10};
  for (const Case& c : cases) {
    GDBVertex* ring = CreateRectangle(&corner, 5, 2, c.downwards);
    ASSERT_NE(ring, nullptr);
    for (int i = 0; i < 5; ++i) {
      EXPECT_DOUBLE_EQ(ring[i].x, xs[i]) << c.downwards << " " << i;
      EXPECT_DOUBLE_EQ(ring[i].y, c.ys[i]) << c.downwards << " " << i;
      EXPECT_EQ(ring[i].z, 0.0);
    }
    // The ring is released with free, not delete[], and the caller owns it.
    std::free(ring);
  }
  EXPECT_EQ(CreateRectangle(nullptr, 5, 2, 0), nullptr);
  // The constants are 3π/2 and π/2. Kind 0 adds three quarters of a turn to the given angle and
  // kind 1 returns it as it is; for kinds 2 and 3 the 1.0 does not show in the result.
  EXPECT_DOUBLE_EQ(GetHeadingTextAngle(0, 1.0), 1.0 + 4.71238898038469);
  EXPECT_DOUBLE_EQ(GetHeadingTextAngle(1, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(GetHeadingTextAngle(2, 1.0), 0.0);
  EXPECT_DOUBLE_EQ(GetHeadingTextAngle(3, 1.0), 1.5707963267948966);
}

}  // namespace
}  // namespace srdstyles_test

/*
 * Checks that a set of drawing styles builds each style only when it is asked for, chooses the
 * style to add to a table from the shape type and the text flag, and copies from another set.
 * Styles are told apart by type numbers 1 to 4. Each case runs in a fresh process with its own
 * EditingApp, created before any set is used. Results are read back from the styles' parts.
 */
#include "cv/mapmodel/drawstyleset.h"

#include <gtest/gtest.h>

#include <string>

#include "../editing/editingfixture.h"
#include "base/low/environment.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "cv/mapmodel/rst.h"
#include "testsupport.h"

namespace drawstyleset_test {
namespace {

using editingtest::EditingApp;

OMXColor2_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  OMXColor2_t colour{};
  colour.c.byte[0] = r;
  colour.c.byte[1] = g;
  colour.c.byte[2] = b;
  colour.space = OMX_RGB;
  return colour;
}

// Reads the first part only; -1 remains if that part yields no width, so it cannot be mistaken for
// the valid width 0.
double LineWidth(const ARTStyle_t* style) {
  double width = -1;
  ARTGetPartParam(style->parts[0], ART_PARAM_WIDTH, &width);
  return width;
}

TEST(DrawStyleSet, AFreshSetBuildsItsStylesFromItsRecordsOnFirstUse) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    DrawStyleSet& set = app.map->GetDrawingSettings();
    EXPECT_EQ(&app.map->GetDrawingSettings(), &set);
    EXPECT_STREQ(set.GetName(), "InitialDisplay");
    EXPECT_EQ(set.IsNamed(), 1);
    // HasStyle only reports and does not build, so it is false for each type until GetStyle is
    // called.
    for (int type = 1; type <= 4; ++type) EXPECT_FALSE(set.HasStyle(type)) << type;
    EXPECT_EQ(set.GetStyle(5), nullptr);

    // The point style is symbol 7 of the home tree's standard symbol file.
    const std::string symbols = IMPMunge("$ZYQHOME/etc/%s", "symdata.sym");
    EXPECT_EQ(symbols, app.dir.path() + "/etc/symdata.sym");
    ARTStyle_t* point = set.GetStyle(1);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(ARTGetStyleType(point, 1), 1);
    const ARTSymbolStruct_t* symbol = nullptr;
    ASSERT_EQ(ARTGetPartParam(point->parts[0], ART_PARAM_SYMBOLID, &symbol), 0);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->id, 7);
    EXPECT_EQ(std::string(symbol->fileName ? symbol->fileName : ""), symbols);

    // A line style given before the line style was ever built is not kept:
    // the line style is still the line record's.
    const OMXColor2_t red = Rgb(255, 0, 0);
    ARTStyle_t* wide = REPCreateLineSolid("wide", 1, 0, 0, 0, "", &red, 9.0, 0, 0, 0.0);
    // The returned 2 does not show that the style was kept: HasStyle is still false, and GetStyle
    // then builds a line of width 0 instead of 9.
    EXPECT_EQ(set.SetStyle(wide, 2, 0, 0), 2);
    EXPECT_FALSE(set.HasStyle(2));
    EXPECT_DOUBLE_EQ(LineWidth(set.GetStyle(2)), 0.0);
    // Once built it is replaced.
    set.SetStyle(wide, 2, 0, 0);
    EXPECT_DOUBLE_EQ(LineWidth(set.GetStyle(2)), 9.0);
    ARTDestroyStyle(wide);
  });
}

TEST(DrawStyleSet, AddToRSTChoosesTheStyleByShapeTypeAndTextActive) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    DrawStyleSet set;
    auto* table = new RSTIndirect(1, "drawn", 0);
    ASSERT_EQ(table->CreateGroup("Group", 0, 0), 0);
    struct Case {
      int shapeType;
      int textActive;
      int styleType;  // 0: nothing added
    };
    // Active text turns shape types 3 and 0 into style type 4. Without it, 3 gives 1 and 0 adds
    // nothing. Shape type 7 adds nothing even when text is active.
    const Case cases[] = {{3, 1, 4}, {3, 0, 1}, {0, 0, 0}, {0, 1, 4}, {1, 0, 2}, {4, 0, 3}, {7, 1, 0}};
    // Each case gets a code of its own, so a lookup cannot find a style that an earlier case
    // added.
    int code = 100;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.shapeType << " " << c.textActive);
      set.SetTextActive(c.textActive);
      const std::string key = "k" + std::to_string(code);
      ARTStyle_t* added = set.AddToRST(table, nullptr, key.c_str(), code, -1, 0, c.shapeType);
      if (c.styleType == 0) {
        EXPECT_EQ(added, nullptr);
        EXPECT_EQ(table->GetStyleById(code), nullptr);
      } else {
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(table->GetStyleById(code), added);
        EXPECT_EQ(ARTGetStyleType(added, 1), c.styleType);
        // The table holds a copy, never the set's own style.
        EXPECT_NE(added, set.GetStyle(c.styleType));
      }
      ++code;
    }
    // The calls with -1 leave the number at 1000. A given number is stored even when, as with
    // shape type 7, no style is added.
    EXPECT_EQ(set.GetRepCodeNumber(), 1000);
    set.AddToRST(table, nullptr, "k", code, 1234, 0, 7);
    EXPECT_EQ(set.GetRepCodeNumber(), 1234);
    table->DestroyNow();
  });
}

TEST(DrawStyleSet, CopyFromTakesTheBuiltStylesButNotTheRecordColours) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    DrawStyleSet source;
    DrawStyleSet target;
    const OMXColor2_t green = Rgb(0, 200, 0);
    const OMXColor2_t blue = Rgb(0, 0, 200);
    source.SetPartColor(2, &green, 1);
    target.SetLineColor(&blue, 0);
    source.SetName("Roads");
    source.SetTextActive(1);
    // The green part colour arrives with the copied line style, while the target's own blue line
    // colour stays. The two sets then hold separate style objects.
    target.CopyFrom(&source);
    EXPECT_STREQ(target.GetName(), "Roads");
    EXPECT_EQ(target.GetTextActive(), 1);
    ASSERT_NE(target.GetLineColor(), nullptr);
    EXPECT_EQ(target.GetLineColor()->c.byte[2], 200);
    const OMXColor2_t* copied = target.GetPartColor(2);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->c.byte[1], 200);
    EXPECT_NE(target.GetStyle(2), source.GetStyle(2));
  });
}

}  // namespace
}  // namespace drawstyleset_test

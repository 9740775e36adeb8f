/*
 * Builds scale bars on the layout fixture's map area and checks their setters, the shapes they
 * generate, and what survives storing and restoring. A test configures a bar, calls Generate once
 * and Regenerate after later changes, then takes a snapshot of the generation layer through Shapes
 * and picks shapes out of it by virtual style key. Because the snapshot holds copies in layer
 * order, positions such as the first block or the last outline carry meaning in the checks.
 * Lengths are measured in ground units, so the map scale decides how millimetre settings such as
 * the bar height show up in the vertices.
 */
#include "cv/layout/srdscalebar.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/nls.h"
#include "base/omxrst/tkvlut.h"
#include "base/proj/gctpconv.h"
#include "cv/layout/srddivision.h"
#include "cv/layout/srdquickstylelist.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdscalebar_test {
namespace {

using layouttest::LayoutApp;

// A scale bar of the given type with the default settings, not smart.
SRDScalebar* AddScalebar(LayoutApp& app, int type, int smart = 0) {
  // Later tests lean on these defaults: 2.55 is the title distance measured in the geometry
  // checks, the title placement starts at 4, and the divisions come out as five of 1000 metres.
  // Changing an argument here shifts expected numbers far below.
  auto* bar = new SRDScalebar(app.surround, "Scalebar", nullptr, 1, type, nullptr, 2.55, 1, 4, 1.0, 1, 0, 1.0, 0.33, 1,
                              1, 1, 1, 4, 0, 0, 2, 0);
  // With smart off the bar draws the divisions a test sets. With it on, generation may replace
  // count, size and units by its own choice.
  bar->SetSmart(smart);
  app.surround->AddSurroundElement(bar);
  return bar;
}

// One generated shape copied out of the layer, so it stays valid after the bar is regenerated or
// its layer is dropped.
struct Shape {
  std::string key;  // the virtual key of its style, "" without one
  std::vector<GDBVertex> vertices;
  // Filled for single-vertex shapes that carry text, otherwise empty.
  std::string text;
};

// The generation layer's shapes with their virtual style keys.
std::vector<Shape> Shapes(SRDObject* element) {
  // The key table leads from virtual key to real style code, while the layer's shapes hold the
  // real code, so the table is turned round here. If two virtual keys share one code, the later
  // entry wins and shapes of both are reported under it.
  std::map<std::string, std::string> virtualOf;
  const NameValueList& keys = element->GetKeyTable();
  for (int i = 0; i < keys.GetCount(); ++i) virtualOf[keys.GetValueAt(i)] = keys.GetNameAt(i);
  std::vector<Shape> shapes;
  GDBLayer_t* gdb = element->GetGenerationLayer()->GetGDBLayer();
  // A negative id ends the walk. The order in which the layer hands out its shapes is kept, and
  // callers depend on it.
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
    Shape shape;
    const char* key = LUTGetRepCode2(gdb, id);
    // A code that is missing from the table also gives "", since operator[] inserts an empty
    // string for it. Unstyled and unknown shapes therefore look alike to the tests.
    shape.key = key && *key ? virtualOf[key] : "";
    int count = 0;
    const GDBVertex* at = GDBGetVerticesRef(gdb, id, &count);
    // Copied at once, because the pointer refers to storage that belongs to the layer.
    shape.vertices.assign(at, at + count);
    const char* text = count == 1 ? GDBGetText(gdb, id) : nullptr;
    shape.text = text ? text : "";
    shapes.push_back(shape);
  }
  return shapes;
}

// Keeps the layer order, so top[0] is the leftmost block and outline.back() the last line drawn.
// An empty key selects the shapes without a virtual style.
std::vector<Shape> WithKey(const std::vector<Shape>& shapes, const std::string& key) {
  std::vector<Shape> out;
  for (const Shape& s : shapes)
    if (s.key == key) out.push_back(s);
  return out;
}

// A matching shape without text still adds an empty string, so the size of the result counts
// shapes and not just labels.
std::vector<std::string> Texts(const std::vector<Shape>& shapes, const std::string& key) {
  std::vector<std::string> out;
  for (const Shape& s : WithKey(shapes, key)) out.push_back(s.text);
  return out;
}

// Needs at least one vertex, as do Width and Height, because the search starts from vertices[0].
double MinX(const Shape& s) {
  double x = s.vertices[0].x;
  for (const GDBVertex& v : s.vertices) x = std::min(x, v.x);
  return x;
}
// The extent along x, which does not depend on the direction or the starting corner of the
// outline.
double Width(const Shape& s) {
  double low = s.vertices[0].x, high = low;
  for (const GDBVertex& v : s.vertices) low = std::min(low, v.x), high = std::max(high, v.x);
  return high - low;
}
double Height(const Shape& s) {
  double low = s.vertices[0].y, high = low;
  for (const GDBVertex& v : s.vertices) low = std::min(low, v.y), high = std::max(high, v.y);
  return high - low;
}

// The nice-number rule written out by its thresholds on the mantissa.
double ReferenceNice(double x, bool ceiling) {
  // Splits x, which must be above zero, into a power of ten and a mantissa from 1 up to 10. For
  // 2500 that is p = 1000 and f = 2.5: rounding up gives 5000, rounding to the nearest step gives
  // 2000 because 2.5 is below 3.
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  const double f = x / p;
  static const double kCeiling[] = {1, 2, 5}, kNearest[] = {1.5, 3, 7}, kSteps[] = {1, 2, 5};
  // The ceiling test includes its limit so that an exact 1, 2 or 5 stays as it is. The nearest
  // test excludes it, so a mantissa of exactly 1.5 goes up to 2.
  for (int i = 0; i < 3; ++i)
    if (ceiling ? f <= kCeiling[i] : f < kNearest[i]) return kSteps[i] * p;
  // Reached for mantissas beyond the last threshold: 7500 becomes 10000 in both modes.
  return 10 * p;
}

TEST(SRDScalebar, SettersSettleOnValidValuesAndTheDefaultTitleNamesTheScale) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // Parent and name only: no divisions, nothing to draw.
    auto* bare = new SRDScalebar(app.surround, "Bare");
    app.surround->AddSurroundElement(bare);
    EXPECT_EQ(bare->GetMainDivision(), nullptr);
    // Both calls answer 0 for a bar without divisions, where a successful Generate answers 1.
    EXPECT_EQ(bare->CreateObjectShapes(), 0);
    EXPECT_EQ(bare->Generate(1), 0);

    SRDScalebar* bar = AddScalebar(app, 3);
    ASSERT_NE(bar->GetMainDivision(), nullptr);
    ASSERT_NE(bar->GetSubDivision(), nullptr);
    EXPECT_EQ(bar->GetSubDivision()->GetMainDivision(), bar->GetMainDivision());
    EXPECT_EQ(bar->GetMainDivision()->GetNameRef(), std::string("Scalebar->SRDMainDivision"));
    // The flags are cleared before a setter runs so that a non-zero value afterwards would show
    // the setter had marked a change.
    bar->ClearAllFlags();
    // The setter returns the value it settled on: 7 is no valid placement and falls back to 4.
    EXPECT_EQ(bar->SetTtlPlacement(7), 4);
    EXPECT_EQ(bar->GetFlags(), 0u) << "4 was already set";
    EXPECT_EQ(bar->SetTtlAlignment(9), 1);
    bar->SetHasTitle(0);
    bar->ClearAllFlags();
    // With the title off the setter hands back its argument, yet the stored placement stays. The
    // return value alone does not prove that anything was written.
    EXPECT_EQ(bar->SetTtlPlacement(5), 5);
    EXPECT_EQ(bar->GetTtlPlacement(), 4) << "no title, no change";
    EXPECT_EQ(bar->GetFlags(), 0u);
    bar->SetHasTitle(1);

    // Pairs a setter with its getter, so that one loop can feed in an out-of-range value and read
    // back the limit it was held to.
    struct Clamp {
      void (SRDScalebar::*set)(double);
      double value;
      double (SRDScalebar::*get)() const;
      double expected;
    };
    const Clamp clamps[] = {
        {&SRDScalebar::SetSTHeight, 5, &SRDScalebar::GetSTHeight, 1.0},  // at most the height
        {&SRDScalebar::SetHeight, 0.01, &SRDScalebar::GetHeight, 0.1},
        {&SRDScalebar::SetTtlDistance, -3, &SRDScalebar::GetTtlDistance, 0.0},
        {&SRDScalebar::SetMiddleHeight, 200000, &SRDScalebar::GetMiddleHeight, 100000.0},
    };
    // The rows act on one bar in order. The first is limited by the bar's initial height of 1.0,
    // so it has to come before the row that lowers the height to 0.1. By the last row the height
    // is 0.1, yet the middle height settles at 100000: this setter does not hold it to the bar's
    // height.
    for (const Clamp& c : clamps) {
      (bar->*c.set)(c.value);
      EXPECT_DOUBLE_EQ((bar->*c.get)(), c.expected) << c.value;
    }

    // Set before the titles are read, because the default title takes its number from the area's
    // scale.
    app.area->SetScale(25000);
    bar->SetTitle("My bar");
    EXPECT_EQ(bar->GetTitle(), "My bar");
    // This exact text is treated as no title at all, so the default title comes back instead of
    // the words.
    bar->SetTitle("uNUSED pARAMETER");
    EXPECT_EQ(bar->GetTitle(), std::string(NLSLookup("@@Scale")) + " 1:25000");
    // A title of its own is stored first, so that the default seen after the null must come from
    // the null.
    bar->SetTitle("x");
    bar->SetTitle(nullptr);
    // The last seven characters are compared, which is the length of "1:25000", leaving out the
    // translated word before it.
    EXPECT_EQ(bar->GetTitle().substr(bar->GetTitle().size() - 7), "1:25000");
  });
}

// 1:1000, so a millimetre of paper is a metre of the shapes' units.
TEST(SRDScalebar, BlocksAlternateAcrossDivisionsAndSubdivisionsAndHangFromTheTop) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDScalebar* bar = AddScalebar(app, 3);
    bar->SetHeight(2);
    // The middle row takes 1 of the height of 2, and the two outer rows share the rest: (2 - 1) /
    // 2 = 0.5 each.
    bar->SetMiddleHeight(1);
    bar->SetMainCount(2);
    bar->SetMainDivisionSize(10);
    bar->SetMainZeroPlacement(1);
    bar->SetSubCount(2);
    bar->SetTtlAlignment(3);
    ASSERT_EQ(bar->Generate(1), 1);
    const std::vector<Shape> shapes = Shapes(bar);
    // Left and right styles take turns along a row, counting blocks and not divisions. Blocks 0..5
    // and 10..20 use the left style and block 5..10 the right one, hence two shapes against one.
    const std::vector<Shape> top = WithKey(shapes, "SBTopLftB"), topRight = WithKey(shapes, "SBTopRgtB");
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(topRight.size(), 1u);
    const double x0 = MinX(top[0]);
    // The first division in two halves, the second whole.
    EXPECT_NEAR(Width(top[0]), 5, 1e-9);
    EXPECT_NEAR(MinX(topRight[0]) - x0, 5, 1e-9);
    EXPECT_NEAR(Width(topRight[0]), 5, 1e-9);
    EXPECT_NEAR(MinX(top[1]) - x0, 10, 1e-9);
    EXPECT_NEAR(Width(top[1]), 10, 1e-9);
    for (const char* key : {"SBTopLftB", "SBMdlLftB", "SBBtmLftB"})
      for (const Shape& s : WithKey(shapes, key)) EXPECT_EQ(s.vertices.size(), 5u) << key;
    EXPECT_NEAR(Height(top[0]), 0.5, 1e-9);
    EXPECT_NEAR(Height(WithKey(shapes, "SBMdlLftB")[0]), 1, 1e-9);
    const std::vector<Shape> outline = WithKey(shapes, "SBOutLn");
    // Three rows, each with three blocks and one closing separator, give 12 lines, and the outline
    // makes 13. The outline is generated last, which is why back() finds it.
    ASSERT_EQ(outline.size(), 3 * 4 + 1u) << "a separator per block and row end, and the outline";
    EXPECT_NEAR(Width(outline.back()), 20, 1e-9);
    EXPECT_NEAR(Height(outline.back()), 2, 1e-9);

    // The justified title has no style of its own and starts at the left.
    const std::vector<Shape> untitled = WithKey(shapes, "");
    ASSERT_EQ(untitled.size(), 1u);
    EXPECT_EQ(untitled[0].text, bar->GetTitle());
    EXPECT_NEAR(untitled[0].vertices[0].x, x0, 1e-9);
    EXPECT_NEAR(untitled[0].vertices[0].y - top[0].vertices[0].y, 2.55, 1e-9) << "the distance above the top";
    // Headings stand at the main marks only. The subdivision mark at 5 is not among them, and zero
    // placement 1 puts 0 on the first mark.
    EXPECT_EQ(Texts(shapes, "SBHeading"), (std::vector<std::string>{"0", "10", "20"}));

    // A middle row as high as the bar leaves the outer rows flat.
    bar->SetMiddleHeight(2);
    // Regenerate changes the layer, so the shapes must be read again. The earlier vector still
    // holds the old geometry.
    ASSERT_EQ(bar->Regenerate(1), 1);
    const std::vector<Shape> flat = Shapes(bar);
    for (const char* key : {"SBTopLftB", "SBBtmRgtB"}) EXPECT_NEAR(Height(WithKey(flat, key)[0]), 0, 1e-9) << key;
    EXPECT_NEAR(Height(WithKey(flat, "SBMdlLftB")[0]), 2, 1e-9);
  });
}

TEST(SRDScalebar, TicksStandOneDivisionApartWithSubticksInTheSubdividedRun) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDScalebar* bar = AddScalebar(app, 0);
    bar->SetHeight(2);
    bar->SetHasSubticks(1);
    bar->SetSTHeight(1);
    bar->SetMainCount(3);
    bar->SetMainDivisionSize(10);
    bar->SetSubCount(4);
    // Accepted starts return 1. The subdivided run now begins at the second division, which covers
    // 10..20.
    ASSERT_EQ(bar->SetSubdivStart(2), 1);
    bar->SetTtlPlacement(5);
    ASSERT_EQ(bar->Generate(1), 1);
    const std::vector<Shape> shapes = Shapes(bar);
    const std::vector<Shape> ticks = WithKey(shapes, "SBTckMn"), subticks = WithKey(shapes, "SBTckSb");
    ASSERT_EQ(ticks.size(), 4u);
    // Which end of a tick comes first is not assumed, so the foot is taken as the lower of its two
    // vertices.
    const double x0 = ticks[0].vertices[0].x, y0 = std::min(ticks[0].vertices[0].y, ticks[0].vertices[1].y);
    for (size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_NEAR(ticks[i].vertices[0].x - x0, 10.0 * i, 1e-9);
      EXPECT_NEAR(Height(ticks[i]), 2, 1e-9);
    }
    // Four parts need three inner marks, at 12.5, 15 and 17.5. The ends of the division already
    // have main ticks.
    ASSERT_EQ(subticks.size(), 3u) << "three inside the second division";
    for (size_t j = 0; j < subticks.size(); ++j) {
      EXPECT_NEAR(subticks[j].vertices[0].x - x0, 10 + 2.5 * (j + 1), 1e-9);
      // A subtick of height 1 centred on a tick of height 2 starts (2 - 1) / 2 = 0.5 above the
      // foot.
      EXPECT_NEAR(std::min(subticks[j].vertices[0].y, subticks[j].vertices[1].y) - y0, 0.5, 1e-9) << "centred";
    }
    const std::vector<Shape> line = WithKey(shapes, "SBTckLn");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_NEAR(Width(line[0]), 30, 1e-9);
    EXPECT_NEAR(line[0].vertices[0].y - y0, 1, 1e-9) << "through the ticks' middle";
    // Below the bar the title's top lies the distance under the ticks.
    const std::vector<Shape> title = WithKey(shapes, "SBCtrTtl");
    ASSERT_EQ(title.size(), 1u);
    // Half of the 30 units that three divisions of 10 cover.
    EXPECT_NEAR(title[0].vertices[0].x - x0, 15, 1e-9);
    // Solved for the title this is y0 - 4.1, so its point lies below the foot of the ticks.
    EXPECT_NEAR(y0 + 1 - 2.55 - 2.55 - title[0].vertices[0].y, 0, 1e-9);
  });
}

TEST(SRDScalebar, SmartDivisionsAreRoundNumbersOfTheScalesUnit) {
  IN_FRESH_PROCESS([] {
    // The list holds the thresholds themselves, such as 1.5, 2, 3 and 5, where a mix-up of "less"
    // and "less or equal" would show.
    for (double x : {0.7, 1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.9, 5.0, 6.9, 7.0, 9.99, 12.5, 16.7, 2500.0, 7500.0, 0.033})
      for (int ceiling : {0, 1})
        EXPECT_DOUBLE_EQ(SRDScalebar::NiceNumber(x, ceiling), ReferenceNice(x, ceiling)) << x << " " << ceiling;

    LayoutApp app;
    SRDScalebar* bar = AddScalebar(app, 1);
    // Generated once here because the loop below only regenerates.
    ASSERT_EQ(bar->Generate(1), 1);
    const std::string metre = NLSLookup("@@Meter"), km = NLSLookup("@@Km");
    // Areas 600 mm wide at each scale.
    struct Case {
      double scale;
      int count;
      double size;
      std::string units;
      int subCount;
    };
    // The subdivision count follows from the size: the odd 5 is cut in five, while 2, 100 and 50
    // are even and are cut in four.
    const Case cases[] = {
        {50000, 3, 2, km, 4},   // 30 km: three of 2 Km
        {100000, 3, 5, km, 5},  // an odd size is cut in five
        {8000, 3, 100, metre, 4},
        {1000, 3, 50, metre, 4},
    };
    bar->SetSmart(1);
    for (const Case& c : cases) {
      // The width is 0.6 m of paper times the scale, for example 0.6 * 50000 = 30000 metres of
      // ground. Both the extents and the scale must be in place before Regenerate, which makes the
      // choice from them.
      app.area->SetGroundExtents(0, 0.4 * c.scale, 0.6 * c.scale, 0);
      app.area->SetScale(c.scale);
      // Switched on in each round so that the 0 checked below shows the smart choice turning the
      // subdivision headings off.
      bar->SetSubHasHeadings(1);
      ASSERT_EQ(bar->Regenerate(1), 1) << c.scale;
      SRDMainDivision* main = bar->GetMainDivision();
      EXPECT_EQ(main->GetCount(), c.count) << c.scale;
      EXPECT_DOUBLE_EQ(main->GetDivisionSize(), c.size) << c.scale;
      EXPECT_EQ(main->GetDivisionUnits(), c.units) << c.scale;
      EXPECT_EQ(bar->GetSubDivision()->GetCount(), c.subCount) << c.scale;
      EXPECT_EQ(bar->GetSubDivision()->GetHasHeadings(), 0);
    }
    // Generation takes the choice over, with the unit at both ends.
    app.area->SetGroundExtents(0, 20000, 30000, 0);
    app.area->SetScale(50000);
    ASSERT_EQ(bar->Regenerate(1), 1);
    SRDMainDivision* main = bar->GetMainDivision();
    EXPECT_EQ(main->GetCount(), 3);
    EXPECT_DOUBLE_EQ(main->GetDivisionSize(), 2);
    EXPECT_EQ(main->GetDivisionUnits(), km);
    EXPECT_EQ(main->GetUnitsBegin(), km);
    EXPECT_EQ(main->GetShowUnitsBegin(), 1);
    EXPECT_EQ(bar->GetSubDivision()->GetCount(), 4);
    const std::vector<Shape> shapes = Shapes(bar);
    // Three divisions have four marks, and zero sits on the second: one division of 2 to its left,
    // then 2 and 4 to its right.
    EXPECT_EQ(Texts(shapes, "SBHeading"), (std::vector<std::string>{"2", "0", "2", "4"}));
    EXPECT_EQ(Texts(shapes, "SBLftUnits"), std::vector<std::string>{km});
    EXPECT_EQ(Texts(shapes, "SBRgtUnits"), std::vector<std::string>{km});
    // The bar is 3 x 2 km long: 120 mm of paper.
    const std::vector<Shape> outline = WithKey(shapes, "SBOutLn");
    // The shapes are in metres although the divisions are in kilometres: 3 * 2 km = 6000.
    EXPECT_NEAR(Width(outline.back()), 6000, 1e-6);

    // No unit is larger than the US mile: the stored values stay.
    ProjInfo_t feet;
    Geosys2ProjInfo(&feet, "FOOT", 0, 0, 1, 1);
    app.area->SetProjection(&feet);
    ASSERT_STREQ(app.area->GetUnitsLabel(), NLSLookup("@USFeet:US feet"));
    app.area->SetGroundExtents(0, 1e10, 1e10, 0);
    app.area->SetScale(5e8);
    // The bar last held three divisions of 2 km cut in four. Seven, 123, metres and three all
    // differ from that, so finding them after the smart run shows they were left alone.
    bar->SetSmart(0);
    bar->SetMainCount(7);
    bar->SetMainDivisionSize(123);
    bar->SetMainDivisionUnits("@@Meter");
    bar->SetSubCount(3);
    bar->SetSmart(1);
    ASSERT_EQ(bar->Regenerate(1), 1);
    EXPECT_EQ(bar->GetMainDivision()->GetCount(), 7);
    EXPECT_EQ(bar->GetMainDivision()->GetDivisionSize(), 123);
    EXPECT_EQ(bar->GetMainDivision()->GetDivisionUnits(), metre);
    EXPECT_EQ(bar->GetSubDivision()->GetCount(), 3);
  });
}

TEST(SRDScalebar, DivisionLabelsReadTheMarksValues) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    struct Case {
      int count;
      double size;
      int zero;
      std::vector<std::string> labels;
    };
    // A label is the distance from the zero mark times the size, without a sign. With zero on mark
    // 2 the first label is |1 - 2| * 1000 = 1000. Zero on mark 7 lies past the six marks of five
    // divisions, so the labels run from |1 - 7| * 1000 = 6000 down to 1000. Sizes below one drop
    // trailing zeros, so four times 0.25 reads "1".
    const Case cases[] = {
        {5, 1000, 2, {"1000", "0", "1000", "2000", "3000", "4000"}},
        {5, 1000, 1, {"0", "1000", "2000", "3000", "4000", "5000"}},
        {5, 1000, 7, {"6000", "5000", "4000", "3000", "2000", "1000"}},
        {5, 0.25, 1, {"0", "0.25", "0.5", "0.75", "1", "1.25"}},
    };
    for (const Case& c : cases) {
      // Each case gets a new bar, so no count, size or zero mark carries over from the case
      // before.
      SRDScalebar* bar = AddScalebar(app, 1);
      bar->SetMainCount(c.count);
      bar->SetMainDivisionSize(c.size);
      bar->SetMainZeroPlacement(c.zero);
      ASSERT_EQ(bar->Generate(1), 1);
      EXPECT_EQ(Texts(Shapes(bar), "SBHeading"), c.labels) << c.size << " " << c.zero;
      EXPECT_EQ(Texts(Shapes(bar), "SBLftUnits"), std::vector<std::string>{NLSLookup("@@Meters")});
      app.surround->RemoveSurroundElement(bar);
    }

    // Sub-division labels: four parts of 0 .. 1000, two of 0 .. 0.25.
    SRDScalebar* bar = AddScalebar(app, 1);
    bar->SetMainZeroPlacement(1);
    bar->SetSubCount(4);
    ASSERT_EQ(bar->Generate(1), 1);
    // Only the inner marks are labelled, in steps of 1000 / 4. The value 1000 belongs to a main
    // heading.
    EXPECT_EQ(Texts(Shapes(bar), "SBSubHeading"), (std::vector<std::string>{"250", "500", "750"}));
    bar->SetMainDivisionSize(0.25);
    bar->SetSubCount(2);
    // Two divisions are subdivided now, so each adds its middle: 0.25 / 2 = 0.125 and 0.25 + 0.125
    // = 0.375.
    ASSERT_EQ(bar->SetSubdivCount(2), 1);
    ASSERT_EQ(bar->Regenerate(1), 1);
    EXPECT_EQ(Texts(Shapes(bar), "SBSubHeading"), (std::vector<std::string>{"0.125", "0.375"}));
    EXPECT_EQ(SRDCommonDivision::FormatNumber(2.5, 2, 0), "2.5");
    EXPECT_EQ(SRDCommonDivision::FormatNumber(2.0, 2, 0), "2");
    // The last argument keeps the decimal point after the trailing zeros are gone.
    EXPECT_EQ(SRDCommonDivision::FormatNumber(2.0, 2, 1), "2.");

    // Out-of-range starts and spans change nothing.
    SRDSubDivision* sub = bar->GetSubDivision();
    EXPECT_EQ(bar->SetSubdivStart(6), 0);
    EXPECT_EQ(sub->GetSubdivStart(), 1);
    // Start 4 is accepted because the span of two still fits: divisions 4 and 5 of five.
    EXPECT_EQ(bar->SetSubdivStart(4), 1);
    EXPECT_EQ(bar->SetSubdivCount(3), 0) << "5 - 4 + 1 = 2 at most";
    EXPECT_EQ(sub->GetSubdivCount(), 2);
    EXPECT_EQ(bar->SetSubdivCount(1), 1);

    // A word that is no ground unit is metres.
    SRDMainDivision* main = bar->GetMainDivision();
    EXPECT_EQ(main->SetDivisionUnits("@@Km"), 1);
    EXPECT_EQ(main->GetDivisionUnits(), NLSLookup("@@Km"));
    // The setter reports whether the unit changed. The unknown word turns kilometres into metres
    // and gives 1, while asking for metres again gives 0.
    EXPECT_EQ(main->SetDivisionUnits("Furlongs"), 1);
    EXPECT_EQ(main->GetDivisionUnits(), NLSLookup("@@Meter"));
    EXPECT_EQ(main->SetDivisionUnits("@@Meter"), 0);
  });
}

TEST(SRDScalebar, WithoutTheSubheadingStyleTheSubDivisionFailsAndTheMainDrawsUnstyled) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // No styles at all: built from parent and name, divisions added.
    auto* bar = new SRDScalebar(app.surround, "Plain");
    // Constructing a division with the bar as its parent is enough to attach it: no setter is
    // called, yet the bar's getters return both.
    auto* main = new SRDMainDivision(bar, "Plain->SRDMainDivision");
    auto* sub = new SRDSubDivision(bar, "Plain->SRDSubDivision", main);
    bar->SetSmart(0);
    app.surround->AddSurroundElement(bar);
    EXPECT_EQ(bar->GetMainDivision(), main);
    EXPECT_EQ(bar->GetSubDivision(), sub);
    EXPECT_EQ(bar->Generate(1), 0);
    // A generation that fails leaves no layer behind.
    EXPECT_EQ(bar->GetGenerationLayer(), nullptr);
    // The divisions on their own, in a generation of the test's making.
    TYRNMapArea* area = bar->CreateGenerationArea();
    ASSERT_NE(area, nullptr);
    bar->SetGenerationArea(area);
    bar->SetGenerationLayer(bar->CreateGenerationLayer(area));
    ASSERT_NE(bar->GetGenerationLayer(), nullptr);
    bar->SetGeneratedFlag(1);
    EXPECT_EQ(sub->CreateObjectShapes(), 0);
    EXPECT_EQ(main->CreateObjectShapes(), 1);
    const std::vector<std::string> labels = Texts(Shapes(bar), "");
    EXPECT_EQ(labels.size(), 6u + 1) << "six marks and the end unit";
    EXPECT_NE(std::find(labels.begin(), labels.end(), "4000"), labels.end());
    // The headings are what need the missing style, so without them the same call succeeds.
    sub->SetHasHeadings(0);
    EXPECT_EQ(sub->CreateObjectShapes(), 1);
    bar->Degenerate(0);
  });
}

TEST(SRDScalebar, AScaleBarIsStoredWithTheSheetAndReadBackWithItsDivisions) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    styletabletest::gCurrent->SetName(app.dir.file("sheet.prj").c_str());
    SRDScalebar* bar = AddScalebar(app, 2);
    bar->SetTitle("Kilometres");
    bar->SetHeight(3);
    bar->SetTtlPlacement(5);
    bar->SetMainCount(4);
    bar->SetMainZeroPlacement(3);
    bar->SetMainDivisionUnits("@@Km");
    bar->SetSubCount(5);
    ASSERT_EQ(bar->SetSubdivCount(2), 1);
    ASSERT_EQ(bar->Generate(1), 1);
    // Kept as a number to compare with the restored bar, whose shapes are generated afresh.
    const size_t shapes = Shapes(bar).size();
    std::unique_ptr<PTNSubTree> tree(app.surround->SerializeTree());
    ASSERT_NE(tree, nullptr);
    // The layer is reached through the bar, so its link back has to be cut before the bar forgets
    // the layer.
    bar->GetGenerationLayer()->SetGeneratingElement(nullptr);
    bar->ForgetGenerationLayer();
    bar->ForgetGenerationArea();
    app.area->DestroySurround();
    Pump();
    ASSERT_EQ(app.area->RestoreSurround(tree.get()), 1);
    Pump();
    // The old surround is gone, and bar with it, so the restored bar is looked up by name and the
    // old pointer must not be used again.
    auto* again = dynamic_cast<SRDSurround*>(app.area->GetSurround());
    ASSERT_NE(again, nullptr);
    auto* back = dynamic_cast<SRDScalebar*>(again->GetNamedChild("Scalebar"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTitle(), "Kilometres");
    EXPECT_EQ(back->GetScalebarType(), 2);
    EXPECT_EQ(back->GetHeight(), 3);
    EXPECT_EQ(back->GetTtlPlacement(), 5);
    EXPECT_EQ(back->GetSmart(), 0);
    ASSERT_NE(back->GetMainDivision(), nullptr);
    ASSERT_NE(back->GetSubDivision(), nullptr);
    EXPECT_EQ(back->GetSubDivision()->GetMainDivision(), back->GetMainDivision());
    EXPECT_EQ(back->GetMainDivision()->GetCount(), 4);
    EXPECT_EQ(back->GetMainDivision()->GetZeroPlacement(), 3);
    EXPECT_EQ(back->GetMainDivision()->GetDivisionUnits(), NLSLookup("@@Km"));
    EXPECT_EQ(back->GetSubDivision()->GetCount(), 5);
    EXPECT_EQ(back->GetSubDivision()->GetSubdivCount(), 2);
    EXPECT_EQ(back->GetChildCount(), 2) << "each division once";
    ASSERT_EQ(back->Regenerate(1), 1);
    EXPECT_EQ(Shapes(back).size(), shapes);

    // A damaged tree reads as the nearest valid scale bar; a division
    // count no sheet can hold is not taken.
    PTNSubTree damaged("InstanceInfo");
    damaged.AddChild(new PTNInteger("TtlPlacement", 9));
    damaged.AddChild(new PTNDouble("Height", -4));
    damaged.AddChild(new PTNInteger("Type", 12));
    ASSERT_EQ(back->CommonDeserialize(&damaged), 1);
    EXPECT_EQ(back->GetTtlPlacement(), 4);
    EXPECT_EQ(back->GetHeight(), 0.1);
    EXPECT_EQ(back->GetScalebarType(), 3);
    PTNSubTree counts("InstanceInfo");
    counts.AddChild(new PTNInteger("Com_Div_Count_Division", 1000000000));
    back->GetMainDivision()->Deserialize(&counts);
    // The four read back from the stored sheet remains.
    EXPECT_EQ(back->GetMainDivision()->GetCount(), 4);
  });
}

// A look saved as a quick style comes back from its file with its
// divisions, and applying it leaves the target's title alone.
TEST(SRDScalebar, AQuickStyleCarriesTheLookAndTheDivisionsButNotTheTitle) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string dir = app.dir.file("qkstyles");
    mkdir(dir.c_str(), 0755);
    SetQuickStyleDirectory(dir.c_str());
    SRDScalebar* source = AddScalebar(app, 2);
    source->SetTitle("Source title");
    source->SetHeight(4);
    source->SetMainCount(6);
    source->SetMainDivisionSize(250);
    source->SetSubCount(2);
    auto* list = new SRDScalebarQSTList(nullptr, "@@Scalebar");
    ASSERT_EQ(list->CreateQuickStyle(source), 1);
    // The list is destroyed before the file is read, so what follows comes from the file and not
    // from the list in memory.
    list->DestroyNow();
    SRDQuickStyleList* read =
        SRDQuickStyleList::ReadQuickStyleFile((dir + "/scalebar.qst").c_str(), "SRDScalebarQSTList", nullptr);
    ASSERT_NE(read, nullptr);
    SRDQuickStyle* style = read->GetDefaultQuickStyle(1);
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->GetClassName(), "QSTScalebar");
    auto* stored = dynamic_cast<SRDScalebar*>(style->GetElement());
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->GetMainDivision(), nullptr);
    EXPECT_EQ(stored->GetMainDivision()->GetCount(), 6);
    EXPECT_EQ(stored->GetScalebarType(), 2);

    // Starts as a tick bar with five divisions, so its type, height and counts all have to change
    // for the checks to pass.
    SRDScalebar* target = AddScalebar(app, 0);
    target->SetTitle("Mine");
    target->SetFromQuickStyle(style);
    EXPECT_EQ(target->GetTitle(), "Mine");
    EXPECT_EQ(target->GetScalebarType(), 2);
    EXPECT_EQ(target->GetHeight(), 4);
    EXPECT_EQ(target->GetMainDivision()->GetCount(), 6);
    EXPECT_EQ(target->GetMainDivision()->GetDivisionSize(), 250);
    EXPECT_EQ(target->GetSubDivision()->GetCount(), 2);
    // The copied subdivision must point at the target's own main division, not at the one held by
    // the style.
    EXPECT_EQ(target->GetSubDivision()->GetMainDivision(), target->GetMainDivision());
    EXPECT_EQ(target->GetChildCount(), 2);
    ASSERT_EQ(target->Generate(1), 1);
    EXPECT_EQ(WithKey(Shapes(target), "SBTckMn").size(), 0u) << "blocks now, not ticks";
    // Six divisions have seven marks.
    EXPECT_EQ(Texts(Shapes(target), "SBHeading").size(), 7u);
    // The style was taken from this list, so the list is kept until the checks are over.
    read->DestroyNow();
  });
}

}  // namespace
}  // namespace srdscalebar_test

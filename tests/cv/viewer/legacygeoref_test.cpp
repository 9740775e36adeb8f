// The legacy georeferencing: units folding and change events, tolerances
// of matching, merging, the singular transform, the one-line text form,
// and the coordinate and position texts.

#include "gearkit/legacygeoref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycoords.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"

namespace legacygeoref_test {

namespace {

// Counts the change events a georeferencing sends, through the immediate callback Count. No
// fixture resets it, so a test sets it to 0 before each step it measures.
int gChanges = 0;
void Count(XOMEvent*) { gChanges++; }

std::string gTrace;

// A georeferencing made from units, origin and pixel sizes, with both cross terms 0. The arguments
// go by axis, x origin and size and then y origin and size, which is neither the order of the text
// form nor that of the rendering library.
struct MadeGeoref {
  Georef_t g;
  MadeGeoref(const char* units, double x0, double a, double y0, double e) {
    SetGeorefUnits(&g, units, nullptr);
    GeorefSetTransform(&g, x0, a, y0, e, 0, 0, 0);
  }
};

TEST(LegacyGeorefTest, UnitsFoldTheirBlanksAndAnUnchangedSystemSendsNothing) {
  Georef_t g;
  g.AddCallback(WGeorefChangeEvent::Code, Count, EvImmediate, nullptr, nullptr);
  gChanges = 0;
  // Twenty characters: cut at sixteen without folding the blanks, the
  // earth model would be lost.
  EXPECT_EQ(SetGeorefUnits(&g, "UTM   11   S   D000 ", nullptr), 1);
  EXPECT_EQ(g.kind, 2);
  // The folded form is sixteen characters with the zone number in a fixed column, so blanks are
  // both removed and put in.
  EXPECT_STREQ(g.units, "UTM    11 S D000");
  gChanges = 0;
  EXPECT_EQ(SetGeorefUnits(&g, "METRE", nullptr), 1);
  EXPECT_EQ(SetGeorefUnits(&g, "METRE", nullptr), 0);
  EXPECT_EQ(gChanges, 1);
  EXPECT_EQ(g.kind, 4);
  // The same origin and pixel sizes change nothing, whatever B and D are.
  GeorefSetTransform(&g, 1, 2, 3, 4, 5, 6, 0);
  // Only the origin (1, 3) and the pixel sizes (2, 4) are compared, so the cross term 5 survives.
  // The next call changes one pixel size, which rewrites the whole transform and sets that term to
  // 0.
  EXPECT_EQ(GeorefSetIfChanged(&g, 1, 2, 3, 4, 1), 0);
  EXPECT_EQ(g.transform[Georef_t::B], 5);
  EXPECT_EQ(GeorefSetIfChanged(&g, 1, 2, 3, 5, 1), 1);
  EXPECT_EQ(g.transform[Georef_t::B], 0);
}

TEST(LegacyGeorefTest, MatchingToleratesWhatTheSystemAllows) {
  struct Case {
    const char* units;
    double dx0, da;
    int match;
  } cases[] = {{"LONG/LAT D000", 5e-8, 0, 1}, {"LONG/LAT D000", 2e-7, 0, 0}, {"METRE", 0, 5e-5, 1},
               {"METRE", 0, 2e-4, 0},         {"METRE", 5e-4, 0, 1},         {"METRE", 2e-3, 0, 0}};
  for (const Case& c : cases) {
    // The second differs from the first only in its x origin or its x pixel size. The cases lie on
    // both sides of each limit: in metres a pixel size may be off by 5e-5 but not by 2e-4, an
    // origin by 5e-4 but not by 2e-3, and in degrees an origin by 5e-8 but not by 2e-7.
    MadeGeoref a(c.units, 10, 1, 20, -1), b(c.units, 10 + c.dx0, 1 + c.da, 20, -1);
    EXPECT_EQ(GeorefsMatch(&a.g, &b.g), c.match) << c.units << " " << c.dx0 << " " << c.da;
  }
}

TEST(LegacyGeorefTest, MergingKeepsTheMoreSpecificAndResetsOnDifferentSystems) {
  MadeGeoref noZone("UTM", 500000, 30, 4000000, -30), zone("UTM 11 S D000", 500000, 30, 4000000, -30);
  ASSERT_EQ(noZone.g.kind, 1);
  ASSERT_EQ(zone.g.kind, 2);
  Georef_t accumulator;
  EXPECT_EQ(GeorefMerge(&noZone.g, &accumulator), 1);
  EXPECT_EQ(accumulator.kind, 1);
  // The result is 0 although the accumulator goes from kind 1 to kind 2, so it cannot be read as
  // "something changed". It is 1 for the first system taken in and for a conflict.
  EXPECT_EQ(GeorefMerge(&zone.g, &accumulator), 0);
  EXPECT_EQ(accumulator.kind, 2);
  EXPECT_STREQ(accumulator.units, zone.g.units);
  // Merging the zoneless one again keeps the zone.
  GeorefMerge(&noZone.g, &accumulator);
  EXPECT_EQ(accumulator.kind, 2);
  MadeGeoref pixel("PIXEL", 0, 1, 0, 1);
  EXPECT_EQ(GeorefMerge(&pixel.g, &accumulator), 1);
  // Kind 0 means that the systems merged had nothing in common. A fresh accumulator has -1, so the
  // two states can be told apart.
  EXPECT_EQ(accumulator.kind, 0);
  // A locked accumulator takes nothing.
  Georef_t locked;
  locked.lock = 1;
  EXPECT_EQ(GeorefMerge(&pixel.g, &locked), 0);
  EXPECT_EQ(locked.kind, -1);
  EXPECT_EQ(GeorefCopy(&pixel.g, &locked), 0);
}

TEST(LegacyGeorefTest, TransformsRunBothWaysAndASingularOneGivesTheOffsets) {
  MadeGeoref g("METRE", 100, 2, 500, -2);
  GeorefSetTransform(&g.g, 100, 2, 500, -2, 0.5, 0.25, 0);
  double x, y, p, l;
  // With x = 100 + 2p + 0.5l and y = 500 + 0.25p - 2l, the position (3, 4) gives 108 and 492.75.
  DataToGeoref(&g.g, 3, 4, &x, &y);
  EXPECT_DOUBLE_EQ(x, 100 + 6 + 2);
  EXPECT_DOUBLE_EQ(y, 500 + 0.75 - 8);
  GeorefToData(&g.g, x, y, &p, &l);
  EXPECT_NEAR(p, 3, 1e-12);
  EXPECT_NEAR(l, 4, 1e-12);
  // A * E = D * B.
  GeorefSetTransform(&g.g, 100, 2, 500, 4, 1, 8, 0);
  // The determinant is 2 * 4 - 1 * 8 = 0, so there is no inverse. The result is then the plain
  // distance from the origin, 130 - 100 and 560 - 500, with no division.
  GeorefToData(&g.g, 130, 560, &p, &l);
  EXPECT_EQ(p, 30);
  EXPECT_EQ(l, 60);
  double minX, minY, maxX, maxY;
  MadeGeoref h("METRE", 100, 2, 500, -2);
  // Ten pixels of 2 reach from 100 to 120, and twenty lines of -2 go from 500 down to 460. The
  // bounds are put in order, so the minimum stays the smaller value when the pixel size is
  // negative.
  DataRectToGeorefBounds(&h.g, 10, 20, &minX, &minY, &maxX, &maxY);
  EXPECT_EQ(minX, 100);
  EXPECT_EQ(maxX, 120);
  EXPECT_EQ(minY, 460);
  EXPECT_EQ(maxY, 500);
}

TEST(LegacyGeorefTest, TheTextFormReadsBack) {
  MadeGeoref g("METRE", 123.5, 0.25, -77, -0.5);
  // The cross terms 3 and 4 are set to show that the text does not carry them: it holds the units,
  // both origins and both pixel sizes, and reading it gives 0 for the rest.
  GeorefSetTransform(&g.g, 123.5, 0.25, -77, -0.5, 3, 4, 0);
  char* text = GeorefFormat(&g.g);
  EXPECT_STREQ(text, "Georef: \"METRE           \" 123.5 -77 0.25 -0.5");
  Georef_t back;
  EXPECT_EQ(GeorefParse(&back, text), 1);
  // GeorefFormat hands over a string that the caller releases with free, not delete.
  std::free(text);
  EXPECT_STREQ(back.units, "METRE           ");
  // The array holds each axis together, origin first, whereas the text puts the two origins before
  // the two pixel sizes.
  const double expected[6] = {123.5, 0.25, 0, -77, -0.5, 0};
  for (int i = 0; i < 6; i++) EXPECT_EQ(back.transform[i], expected[i]) << i;
  // Two numbers where four are needed make the whole line invalid.
  EXPECT_EQ(GeorefParse(&back, "Georef: \"METRE\" 1 2"), 0);
}

TEST(LegacyGeorefTest, CoordinateTextsByKindAndFlags) {
  WPrefSet("MPrecision", "");
  // The precision is remembered between calls, so a changed preference takes effect only after
  // this reset. The test ends with the same pair of calls, which keeps its precision from reaching
  // later tests.
  ResetCoordinatePrecision();
  char xt[64], yt[64], xl[8], yl[8];
  // The text is the one-based number of the pixel that holds the position: 0.5 lies in the first
  // and 2.2 in the third.
  EncodeCoordinate(5, 0.5, 2.2, 1, xt, xl, yt, yl);
  EXPECT_STREQ(xt, "1");
  EXPECT_STREQ(yt, "3");
  EXPECT_STREQ(xl, "P");
  EXPECT_STREQ(yl, "L");
  EncodeCoordinate(4, 1234.56789, -5.5, 0, xt, xl, yt, yl);
  EXPECT_STREQ(xt, "1234.568");
  EXPECT_STREQ(yt, "-5.500");
  EXPECT_STREQ(xl, "E");
  EXPECT_STREQ(yl, "N");
  // Flag 2 puts the axis letter into the text itself.
  EncodeCoordinate(4, 1234.56789, -5.5, 2, xt, xl, yt, yl);
  EXPECT_STREQ(xt, "1234.568E");
  EncodeCoordinate(0, 1, 1, 0, xt, xl, yt, yl);
  EXPECT_STREQ(xt, "");
  EXPECT_STREQ(xl, "");
  EncodeCoordinate(3, -120.5, 35.25, 4, xt, xl, yt, yl);
  // Twelve characters are exactly 120d30'00.00, so neither a sign nor a letter is in the text.
  // West is told by the label alone.
  EXPECT_EQ(std::strlen(xt), 12u);
  EXPECT_STREQ(xl, "W");
  EXPECT_STREQ(yl, "N");
  EXPECT_NE(std::strstr(xt, "120d30'00.00"), nullptr) << xt;
  EncodeCoordinate(3, -120.5, 35.25, 4 | 2, xt, xl, yt, yl);
  EXPECT_EQ(xt[std::strlen(xt) - 1], 'W');

  WPrefSet("MPrecision", "1");
  ResetCoordinatePrecision();
  EncodeCoordinate(4, 1234.56789, -5.5, 0, xt, xl, yt, yl);
  EXPECT_STREQ(xt, "1234.6");
  WPrefSet("MPrecision", "");
  ResetCoordinatePrecision();
}

TEST(LegacyGeorefTest, EveryKindDecodesWhatItEncodes) {
  ResetCoordinatePrecision();
  struct Case {
    int kind, flags;
    double x, y, tolerance;
  } cases[] = {{5, 0, 12.25, 7.5, 1e-9},    {4, 0, 1234.5, -77.25, 1e-9}, {2, 0, 500000.125, 4e6, 1e-9},
               {3, 1, -120.5, 35.25, 1e-9}, {3, 0, -120.5, 35.25, 1e-5},  {3, 8, 10.125, -45.5, 1e-6},
               {3, 6, 170.75, -12.5, 1e-5}};
  for (const Case& c : cases) {
    char xt[64], yt[64], xl[8], yl[8];
    // Decoding receives the texts but not the labels, so the hemisphere must be in the text. Flag
    // 4 alone would leave it in the label, which is why the last case is 6, that is 4 with 2.
    EncodeCoordinate(c.kind, c.x, c.y, c.flags, xt, xl, yt, yl);
    // The outputs start at 99, a value no case uses, so one that was never written shows up as a
    // failure.
    double x = 99, y = 99;
    EXPECT_EQ(DecodeCoordinate(c.kind, xt, yt, &x, &y), 1) << c.kind << " " << xt << " " << yt;
    EXPECT_NEAR(x, c.x, c.tolerance) << c.kind << " " << c.flags << " " << xt;
    EXPECT_NEAR(y, c.y, c.tolerance) << c.kind << " " << c.flags << " " << yt;
  }
  double x, y;
  // A longitude cannot carry a latitude's hemisphere.
  EXPECT_EQ(DecodeCoordinate(3, "10d00'00.00\" N", "10d00'00.00\" N", &x, &y), 0);
  // Two numbers in one field and an empty field are both refused rather than read as 12 or 0.
  EXPECT_EQ(DecodeCoordinate(4, "12 13", "1", &x, &y), 0);
  EXPECT_EQ(DecodeCoordinate(4, "", "", &x, &y), 0);
}

TEST(LegacyGeorefTest, TheRenderingLibrarysGeoreferencingReceivesAndGivesTheTransform) {
  MadeGeoref g("UTM 11 S D000", 500000, 30, 4000000, -30);
  GeorefSetTransform(&g.g, 500000, 30, 4000000, -30, 0.5, 0.25, 0);
  TYRNOwned<TYRNGeoref> owned(new TYRNGeoref(nullptr, "exchange"));
  TYRNGeoref& object = *owned.get();
  g.g.CopyToTYRNGeoref(&object);
  ASSERT_NE(object.GetAffineTransformRef(), nullptr);
  double m[6];
  // The library gives the transform row by row: x size, B, x origin, then D, y size, y origin.
  // Mixing this up with the argument order of GeorefSetTransform would swap origins and sizes.
  object.GetAffineTransformRef()->GetTransform(&m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
  EXPECT_EQ(m[0], 30);
  EXPECT_EQ(m[1], 0.5);
  EXPECT_EQ(m[2], 500000);
  EXPECT_EQ(m[3], 0.25);
  EXPECT_EQ(m[4], -30);
  EXPECT_EQ(m[5], 4000000);
  Georef_t back;
  back.SetFromTYRNGeoref(&object, 1);
  EXPECT_EQ(back.kind, 2);
  EXPECT_TRUE(GeorefsEqual(&back, &g.g));
  EXPECT_EQ(back.transform[Georef_t::B], 0.5);
  EXPECT_EQ(back.transform[Georef_t::D], 0.25);
}

TEST(LegacyGeorefTest, ImagePositionsAreOneBased) {
  MadeGeoref g("METRE", 100, 2, 500, -2);
  double p, l;
  EXPECT_EQ(DecodePosition(nullptr, &g.g, 1, "10", "20", &p, &l), 1);
  // Pixel 10 counted from one covers 9 to 10, and its centre is 9.5. Encoding 9.5 gives 10 again.
  EXPECT_EQ(p, 9.5);
  EXPECT_EQ(l, 19.5);
  char xt[64], yt[64], xl[8], yl[8];
  // Both texts come before both labels here and the flags come last, unlike in EncodeCoordinate,
  // where each text is followed by its label. All four are char arrays, so the compiler does not
  // notice a swap.
  EXPECT_EQ(EncodePosition(nullptr, &g.g, 1, 9.5, 19.5, xt, yt, xl, yl, 0), 1);
  EXPECT_STREQ(xt, "10");
  EXPECT_STREQ(xl, "P");
  EXPECT_EQ(EncodePosition(nullptr, &g.g, 3, 0, 0, xt, yt, xl, yl, 1), 1);
  EXPECT_STREQ(xt, "100.000");
  // The inverse transform gives (104 - 100) / 2 = 2 and (490 - 500) / -2 = 5. These positions have
  // no one-based shift.
  EXPECT_EQ(DecodePosition(nullptr, &g.g, 3, "104", "490", &p, &l), 1);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(l, 5);
  // Without a file behind the object there are no file positions.
  EXPECT_EQ(EncodePosition(nullptr, &g.g, 2, 1, 1, xt, yt, xl, yl, 0), 0);
  EXPECT_STREQ(xt, "");
  Georef_t none;
  // A georeferencing that was never set has no coordinates to give, so the call reports 0.
  EXPECT_EQ(EncodePosition(nullptr, &none, 3, 1, 1, xt, yt, xl, yl, 0), 0);
}

}  // namespace

}  // namespace legacygeoref_test

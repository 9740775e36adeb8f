/*
 * Checks the application's preferences against a store of texts under keys: what the getters make
 * of an unset, odd or valid text, and what text the setters leave behind. The store and the
 * tolerance context outlive a single test, so the fixture resets both before and after each of its
 * tests. One group of setters compares with the value in force first and returns 1 or 0 for
 * written or not. Tolerances take a further step, from real lengths through map units to pixels,
 * for which a fake project stands in.
 */
#include "cv/app/tkvprefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/layercache.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/color.h"
#include "gearkit/wpref.h"
#include "testsupport.h"

namespace tkvprefs_test {

namespace {

using P = TKVAppPreferences;

// The stored text of a key, "<unset>" when there is none.
std::string Stored(const char* key) {
  // The null test has to come first, because a std::string cannot be built from a null pointer.
  const char* value = WPrefFetch(key);
  return value ? value : "<unset>";
}

// A colour as "r,g,b", "off" for none; the colour is freed.
std::string Shown(XOMColor* color) {
  // Ownership is taken before the null test, so both return paths are covered; an empty unique_ptr
  // frees nothing.
  std::unique_ptr<XOMColor> owned(color);
  if (!color) return "off";
  return std::to_string(color->GetRed()) + "," + std::to_string(color->GetGreen()) + "," +
         std::to_string(color->GetBlue());
}

// Every test starts from an empty store and without a project.
class AppPreferences : public testing::Test {
 protected:
  void SetUp() override {
    WPrefFree();
    TKVSetToleranceContext(nullptr);
  }
  void TearDown() override {
    WPrefFree();
    TKVSetToleranceContext(nullptr);
  }
  TKVAppPreferences app;
};

TEST_F(AppPreferences, AnEmptyStoreGivesEveryDefault) {
  // One function type returning double serves the int getters, the double getters and the
  // tolerances alike. The tolerances are called on the fixture's app, so they need a lambda that
  // captures this.
  struct Case {
    const char* what;
    std::function<double()> get;
    double expected;
  };
  const std::vector<Case> cases = {
      {"ReopenPreviousProject", P::GetReopenPreviousProject, 0},
      {"ShowToolTip", P::GetShowToolTip, 1},
      {"ZoomOnetoOne", P::GetZoomOnetoOne, 1},
      {"ShowTreeList", P::GetShowTreeList, 1},
      {"ShowButtonBar", P::GetShowButtonBar, 1},
      {"ShowMessageBar", P::GetShowMessageBar, 1},
      {"ShowProjMessage", P::GetShowProjMessage, 1},
      {"ShowMaxNbrShpMessage", P::GetShowMaxNbrShpMessage, 1},
      {"ShowTreeListLegend", P::GetShowTreeListLegend, 1},
      {"ShowOverviewWindow", P::GetShowOverviewWindow, 0},
      {"ShowOverviewVector", P::GetShowOverviewVector, 1},
      {"ShowOverviewImagery", P::GetShowOverviewImagery, 1},
      {"SelectionConsiderInterior", P::GetSelectionConsiderInterior, 1},
      {"SelectionConstraintToLayer", P::GetSelectionConstraintToLayer, 0},
      {"SelectionFullyContained", P::GetSelectionFullyContained, 0},
      {"PointSelectionHighlightPoint", P::GetPointSelectionHighlightPoint, 1},
      {"PointSelectionHighlightVertices", P::GetPointSelectionHighlightVertices, 0},
      {"TextSelectionHighlightPoint", P::GetTextSelectionHighlightPoint, 1},
      {"TextSelectionHighlightText", P::GetTextSelectionHighlightText, 0},
      {"ShowZoomWindowMessageBar", P::GetShowZoomWindowMessageBar, 1},
      {"ShowZoomWindowToolbar", P::GetShowZoomWindowToolbar, 1},
      {"AddtoSelection", P::GetAddtoSelection, 1},
      {"SnapDefault", P::GetSnapDefault, 0},
      {"AutomaticResize", P::GetAutomaticResize, 1},
      {"ZoomLoadingMethod", P::GetZoomLoadingMethod, 1},
      {"ResampleMethod", P::GetResampleMethod, 1},
      {"DefaultEnhancement", P::GetDefaultEnhancement, 11},
      {"OverviewGeneration", P::GetOverviewGeneration, 0},
      {"GDBReadCacheSize", P::GetGDBReadCacheSize, 40000},
      {"RasterSelectionHatches", P::GetRasterSelectionHatches, 0},
      {"SnapToleranceUnit", P::GetSnapToleranceUnit, 0},
      {"WeedToleranceUnit", P::GetWeedToleranceUnit, 0},
      {"SearchToleranceUnit", P::GetSearchToleranceUnit, 0},
      {"PointSelectionWidth", P::GetPointSelectionWidth, 1.0},
      {"LineSelectionWidth", P::GetLineSelectionWidth, 1.0},
      {"PolygonSelectionWidth", P::GetPolygonSelectionWidth, 1.0},
      {"PolygonSelectionOpacity", P::GetPolygonSelectionOpacity, 100.0},
      {"RasterSelectionSize", P::GetRasterSelectionSize, 5.0},
      {"SpatQueryDistance", P::GetSpatQueryDistance, 0.0},
      {"search tolerance", [this] { return app.GetSearchTolerance(); }, 5.0},
      {"snap tolerance", [this] { return app.GetSnapTolerance(); }, 5.0},
      {"weed tolerance", [this] { return app.GetWeedTolerance(); }, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.get(), c.expected) << c.what;

  // Both start at 0, so a getter that filled in only one of the two would show up against 256.
  int width = 0, height = 0;
  P::GetDefaultZoomWindowSize(&width, &height);
  EXPECT_EQ(width, 256);
  EXPECT_EQ(height, 256);
  EXPECT_EQ(P::GetRasterSelectionHatchesFile(), nullptr);
  EXPECT_EQ(P::GetSpatQueryDistanceUnit(), nullptr);

  // The getters hand over a new colour or null, and Shown frees it. The polygon fill is the one
  // colour here that is off in an empty store.
  struct ColorCase {
    const char* what;
    XOMColor* (*get)();
    const char* expected;
  };
  const ColorCase colors[] = {
      {"overview box", P::GetOverviewBBoxColor, "255,0,0"},
      {"point selection", P::GetPointSelectionColor, "0,255,0"},
      {"line selection", P::GetLineSelectionColor, "0,255,0"},
      {"text selection", P::GetTextSelectionColor, "255,0,0"},
      {"polygon outline", P::GetPolygonSelectionOutlineColor, "0,255,0"},
      {"polygon fill", P::GetPolygonSelectionFillColor, "off"},
      {"raster selection", P::GetRasterSelectionColor, "0,255,0"},
  };
  for (const ColorCase& c : colors) EXPECT_EQ(Shown(c.get()), c.expected) << c.what;
}

TEST_F(AppPreferences, StoredValuesReadByTheirKeysRule) {
  struct Case {
    const char* key;
    const char* value;
    int (*get)();
    int expected;
  };
  // The rules differ in what an unrecognised word does: "no" leaves ShowToolTip on, while "yes"
  // leaves SnapDefault off and turns AutomaticResize off although its default is on. Moving a key
  // to another rule would change how stores already written are read.
  const Case cases[] = {
      // On unless "False", in any case.
      {"ShowToolTip", "False", P::GetShowToolTip, 0},
      {"ShowToolTip", "fALSE", P::GetShowToolTip, 0},
      {"ShowToolTip", "no", P::GetShowToolTip, 1},
      // Off unless "True".
      {"SnapDefault", "True", P::GetSnapDefault, 1},
      {"SnapDefault", "yes", P::GetSnapDefault, 0},
      // Set and not "False".
      {"SelectionFullyContained", "yes", P::GetSelectionFullyContained, 1},
      {"SelectionFullyContained", "false", P::GetSelectionFullyContained, 0},
      // Unset or "TRUE".
      {"AutomaticResize", "true", P::GetAutomaticResize, 1},
      {"AutomaticResize", "yes", P::GetAutomaticResize, 0},
      // Choices: unknown words are the first choice.
      {"ZoomLoadingMethod", "ZoomSomewhere", P::GetZoomLoadingMethod, 1},
      {"ZoomLoadingMethod", "ZoomToLayerExtents", P::GetZoomLoadingMethod, 2},
      {"ZoomLoadingMethod", "ZoomUnchanged", P::GetZoomLoadingMethod, 3},
      {"ResampleMethod", "Cubic", P::GetResampleMethod, 3},
      {"ResampleMethod", "Lanczos", P::GetResampleMethod, 1},
      // The memory sizes go through the runtime's scanner.
      {"MemTiling", "  2048 KB", P::GetMemTiling, 2048},
      {"OverviewGeneration", "2", P::GetOverviewGeneration, 2},
  };
  for (const Case& c : cases) {
    // Several rows share a key, and an emptied store keeps one row's text from reaching the next.
    WPrefFree();
    WPrefSet(c.key, c.value);
    EXPECT_EQ(c.get(), c.expected) << c.key << " = " << c.value;
  }
  WPrefFree();
  // An empty text reads like an unset key: distance 0 and a null unit, not an empty string.
  WPrefSet("SpatQueryDistance", "");
  WPrefSet("SpatQueryDistanceUnit", "");
  EXPECT_EQ(P::GetSpatQueryDistance(), 0.0);
  EXPECT_EQ(P::GetSpatQueryDistanceUnit(), nullptr);
}

TEST_F(AppPreferences, SettersWriteTheTextsTheStoreKeeps) {
  struct Case {
    std::function<void()> set;
    const char* key;
    const char* expected;
  };
  // Switches reduce any nonzero number to "True", so 7 is not kept. Choices outside their range
  // write nothing into the empty store: 4 for the loading method, 0 for the resample method, and
  // -1 or 4 for the overview generation, whose 3 is still accepted. Doubles are stored with six
  // decimals, so 2.5 becomes "2.500000".
  const std::vector<Case> cases = {
      {[] { P::SetShowOverviewWindow(7); }, "ShowOverviewWindow", "True"},
      {[] { P::SetShowToolTip(0); }, "ShowToolTip", "False"},
      {[] { P::SetZoomLoadingMethod(2); }, "ZoomLoadingMethod", "ZoomToLayerExtents"},
      {[] { P::SetZoomLoadingMethod(4); }, "ZoomLoadingMethod", "<unset>"},
      {[] { P::SetResampleMethod(1); }, "ResampleMethod", "Nearest"},
      {[] { P::SetResampleMethod(0); }, "ResampleMethod", "<unset>"},
      {[] { P::SetOverviewGeneration(3); }, "OverviewGeneration", "3"},
      {[] { P::SetOverviewGeneration(4); }, "OverviewGeneration", "<unset>"},
      {[] { P::SetOverviewGeneration(-1); }, "OverviewGeneration", "<unset>"},
      {[] { P::SetMemTotalLimit(65536); }, "MemTotalLimit", "65536"},
      {[] { P::SetDefaultZoomWindowSize(300, 200); }, "DefaultZoomWindowYSize", "200"},
      {[] { P::SetPolygonSelectionOpacity(55.7); }, "PolygonSelectionOpacity", "55.700000"},
      {[] { P::SetSnapTolerance(2.5); }, "SnapTolerance", "2.500000"},
      {[] { P::SetSpatQueryDistanceUnit("Meters"); }, "SpatQueryDistanceUnit", "Meters"},
  };
  for (const Case& c : cases) {
    WPrefFree();
    c.set();
    EXPECT_EQ(Stored(c.key), c.expected) << c.key;
  }
  // Whole percent only.
  WPrefFree();
  // The store keeps "55.700000" and the fraction is lost only on reading, which cuts it off
  // instead of rounding: 55.7 gives 55, not 56.
  P::SetPolygonSelectionOpacity(55.7);
  EXPECT_EQ(P::GetPolygonSelectionOpacity(), 55.0);

  WPrefFree();
  // This setter reaches further than the store: the value must also arrive in the library's own
  // read cache size.
  P::SetGDBReadCacheSize(1234);
  EXPECT_EQ(GDBGetReadCacheSize(), 1234);
  EXPECT_EQ(Stored("GDBReadCacheSize"), "1234");
  // Puts the library's size back, since the fixture resets only the store and the tolerance
  // context and a later test could otherwise run with 1234.
  GDBResetReadCacheSize();
}

TEST_F(AppPreferences, CompareFirstSettersWriteNothingForAnEqualValue) {
  // setSame passes the default and setOther a different value. Equality is judged after
  // conversion, so 3 equals a switch that is on by default, and 5 is written as "True"; the
  // hatches are a number and keep their 4.
  struct Case {
    const char* key;
    std::function<int()> setSame;
    std::function<int()> setOther;
    const char* written;
  };
  const std::vector<Case> cases = {
      {"SelectionConsiderInterior", [] { return P::SetSelectionConsiderInterior(1); },
       [] { return P::SetSelectionConsiderInterior(0); }, "False"},
      {"SelectionFullyContained", [] { return P::SetSelectionFullyContained(0); },
       [] { return P::SetSelectionFullyContained(5); }, "True"},
      {"PointSelectionHighlightPoint", [] { return P::SetPointSelectionHighlightPoint(3); },
       [] { return P::SetPointSelectionHighlightPoint(0); }, "False"},
      {"PointSelectionHighlightVertices", [] { return P::SetPointSelectionHighlightVertices(0); },
       [] { return P::SetPointSelectionHighlightVertices(1); }, "True"},
      {"TextSelectionHighlightPoint", [] { return P::SetTextSelectionHighlightPoint(1); },
       [] { return P::SetTextSelectionHighlightPoint(0); }, "False"},
      {"TextSelectionHighlightText", [] { return P::SetTextSelectionHighlightText(0); },
       [] { return P::SetTextSelectionHighlightText(1); }, "True"},
      {"RasterSelectionHatches", [] { return P::SetRasterSelectionHatches(0); },
       [] { return P::SetRasterSelectionHatches(4); }, "4"},
      {"PointSelectionWidth", [] { return P::SetPointSelectionWidth(1.0); },
       [] { return P::SetPointSelectionWidth(2.0); }, "2.000000"},
      {"LineSelectionWidth", [] { return P::SetLineSelectionWidth(1.0); }, [] { return P::SetLineSelectionWidth(0.5); },
       "0.500000"},
      {"PolygonSelectionWidth", [] { return P::SetPolygonSelectionWidth(1.0); },
       [] { return P::SetPolygonSelectionWidth(3.0); }, "3.000000"},
      {"PolygonSelectionOpacity", [] { return P::SetPolygonSelectionOpacity(100.0); },
       [] { return P::SetPolygonSelectionOpacity(40.0); }, "40.000000"},
      {"RasterSelectionSize", [] { return P::SetRasterSelectionSize(5.0); },
       [] { return P::SetRasterSelectionSize(6.0); }, "6.000000"},
      {"RasterSelectionHatchesFile", [] { return P::SetRasterSelectionHatchesFile(nullptr); },
       [] { return P::SetRasterSelectionHatchesFile("/data/hatch.prf"); }, "/data/hatch.prf"},
  };
  // The store is emptied at the start of a round and not at the end, so the hatch file written by
  // the last row is still there for the check after the loop. That row has to stay last.
  for (const Case& c : cases) {
    WPrefFree();
    EXPECT_EQ(c.setSame(), 0) << c.key;
    // An unset key counts as holding its default: setting the default returns 0 and must not
    // create the key. The store is therefore still empty when setOther runs.
    EXPECT_EQ(Stored(c.key), "<unset>") << c.key;
    EXPECT_EQ(c.setOther(), 1) << c.key;
    EXPECT_EQ(Stored(c.key), c.written) << c.key;
  }
  // A hatch file differing only in case is the same file.
  EXPECT_EQ(P::SetRasterSelectionHatchesFile("/DATA/HATCH.PRF"), 0);
  // The stored text keeps its first spelling, because the call that differed only in case wrote
  // nothing.
  EXPECT_EQ(Stored("RasterSelectionHatchesFile"), "/data/hatch.prf");
}

// A switch written by hand in lower case must still be changeable by its
// setter, which the store compares ignoring case.
TEST_F(AppPreferences, AHandWrittenSwitchIsReadAsTheStoreComparesIt) {
  WPrefSet("SelectionFullyContained", "false");
  EXPECT_EQ(P::GetSelectionFullyContained(), 0);
  EXPECT_EQ(P::SetSelectionFullyContained(0), 0);
  // The setter must see the switch as off here. If "false" were read as on, setting 1 would look
  // like no change, return 0 and leave the old text in place.
  EXPECT_EQ(P::SetSelectionFullyContained(1), 1);
  EXPECT_EQ(P::GetSelectionFullyContained(), 1);
}

TEST_F(AppPreferences, ColoursComeFromAllThreeComponentsAndTheirSwitch) {
  for (const char* off : {"False", "false", "FALSE"}) {
    WPrefFree();
    WPrefSet("PointSelectionColorSet", off);
    EXPECT_EQ(Shown(P::GetPointSelectionColor()), "off") << off;
  }

  WPrefFree();
  // Two of the three components are not enough: the colour stays the default green, with no
  // mixture of 10, 20 and a default blue. Only when blue is stored as well does 10,20,30 appear.
  WPrefSet("LineSelectionRedColor", "10");
  WPrefSet("LineSelectionGreenColor", "20");
  EXPECT_EQ(Shown(P::GetLineSelectionColor()), "0,255,0");
  WPrefSet("LineSelectionBlueColor", "30");
  EXPECT_EQ(Shown(P::GetLineSelectionColor()), "10,20,30");

  // The fill is on only when switched on.
  WPrefFree();
  // Here "yes" does not count as on, and an unset switch means off, unlike the point, line and
  // text colours, which show their default when nothing is stored.
  WPrefSet("PolygonSelectionFillColorSet", "yes");
  EXPECT_EQ(Shown(P::GetPolygonSelectionFillColor()), "off");
  const XOMColor blue(0, 0, 255);
  // Setting a colour also writes the switch; the components alone would leave the fill off.
  EXPECT_EQ(P::SetPolygonSelectionFillColor(&blue), 1);
  EXPECT_EQ(Stored("PolygonSelectionFillColorSet"), "True");
  EXPECT_EQ(Shown(P::GetPolygonSelectionFillColor()), "0,0,255");

  // Switching off writes only the switch, and only when the colour was on.
  WPrefFree();
  // The text colour is on by default, so null is a change and returns 1. Repeating it returns 0,
  // as does null for the polygon fill, which is off already and so gets no key at all.
  EXPECT_EQ(P::SetTextSelectionColor(nullptr), 1);
  EXPECT_EQ(Stored("TextSelectionColorSet"), "False");
  EXPECT_EQ(Stored("TextSelectionRedColor"), "<unset>");
  EXPECT_EQ(P::SetTextSelectionColor(nullptr), 0);
  EXPECT_EQ(P::SetPolygonSelectionFillColor(nullptr), 0);
  EXPECT_EQ(Stored("PolygonSelectionFillColorSet"), "<unset>");

  // The overview box cannot be switched off.
  WPrefFree();
  // Null is refused with 0 and the box stays at its default red, so callers can count on a colour
  // for it.
  EXPECT_EQ(P::SetOverviewBBoxColor(nullptr), 0);
  EXPECT_EQ(Shown(P::GetOverviewBBoxColor()), "255,0,0");
  const XOMColor grey(128, 128, 128);
  EXPECT_EQ(P::SetOverviewBBoxColor(&grey), 1);
  EXPECT_EQ(Stored("OverviewBBoxGreenColor"), "128");
  EXPECT_EQ(Shown(P::GetOverviewBBoxColor()), "128,128,128");
}

TEST_F(AppPreferences, TheRasterSelectionSwitchKeepsItsStoredSpelling) {
  // The getter follows the key RasterSelectionolorSet and ignores RasterSelectionColorSet, which
  // leaves the default green in force. Getter and setter have to agree on this key, or a colour
  // switched off would come back on.
  WPrefSet("RasterSelectionColorSet", "False");
  EXPECT_EQ(Shown(P::GetRasterSelectionColor()), "0,255,0");
  WPrefSet("RasterSelectionolorSet", "False");
  EXPECT_EQ(Shown(P::GetRasterSelectionColor()), "off");

  WPrefFree();
  const XOMColor yellow(255, 255, 0);
  EXPECT_EQ(P::SetRasterSelectionColor(&yellow), 1);
  EXPECT_EQ(Stored("RasterSelectionolorSet"), "True");
  EXPECT_EQ(Stored("RasterSelectionColorSet"), "<unset>");
  // A component of 0 is written out as "0" and not left unset, because the getter needs all three
  // components before it gives up the default.
  EXPECT_EQ(Stored("RasterSelectionBlueColor"), "0");
  EXPECT_EQ(P::SetRasterSelectionColor(nullptr), 1);
  EXPECT_EQ(Stored("RasterSelectionolorSet"), "False");
}

// A project whose active area counts millimetres per map unit and whose
// active view shows two pixels per map unit.
struct FakeProject {
  // The context is built from plain function pointers with nowhere to carry an object, so the
  // fake's state has to be static. The tests change it to take away the view or the factor.
  static inline int hasArea = 1;
  static inline int hasView = 1;
  static inline double factor = 1000.0;
  // The factor is written even when there is no area; the return value says whether it may be
  // used.
  static int UnitsFactor(double* f) {
    *f = factor;
    return hasArea;
  }
  // The offset of 100 and the downward y make a single mapped point useless as a length, so a
  // caller has to take the difference of two. Map x of 0 and 3 give 100 and 106, which is 6
  // pixels.
  static int MapToRaster(double mapX, double mapY, int* x, int* y) {
    *x = static_cast<int>(2 * mapX) + 100;
    *y = static_cast<int>(-2 * mapY);
    return hasView;
  }
  // Each call also restores the area, the view and the factor of 1000, so a test must make its
  // changes after calling this, not before.
  static const TKVToleranceContext* Context() {
    static const TKVToleranceContext context{UnitsFactor, MapToRaster};
    hasArea = hasView = 1;
    factor = 1000.0;
    return &context;
  }
};

TEST_F(AppPreferences, TolerancesInScreenPixels) {
  struct Case {
    const char* tolerance;
    const char* unit;
    int project;  // 0 none, 1 the fake, 2 the fake without an active view
    double snap, weed;
  };
  // Unit 0 takes the number as it stands, with a floor of 1 for snapping and 0 for weeding: 0.5
  // gives 1 and 0.5, -4 gives 1 and 0. The other units need both an area and a view, and without
  // them fall back to 2 and 0 whatever the number. With both, 10 ft are 3048 mm, divided by 1000
  // give 3.048 map units, doubled 6.096, and cut to 6 pixels.
  const Case cases[] = {
      {"3", "0", 0, 3, 3},
      {"0.5", "0", 0, 1, 0.5},
      {"-4", "0", 0, 1, 0},
      {"3", "1", 0, 2, 0},
      {"3", "1", 2, 2, 0},
      // Metres: 3 m are 3 map units, 6 pixels.
      {"3", "1", 1, 6, 6},
      {"3", "7", 1, 6, 6},
      // Feet: 10 ft are 3.048 map units, 6 pixels.
      {"10", "2", 1, 6, 6},
      // Too little to see: at least 2 to snap, and 1 pixel to weed.
      {"0.5", "1", 1, 2, 1},
  };
  for (const Case& c : cases) {
    WPrefFree();
    WPrefSet("SnapTolerance", c.tolerance);
    WPrefSet("SnapToleranceUnit", c.unit);
    WPrefSet("WeedTolerance", c.tolerance);
    WPrefSet("WeedToleranceUnit", c.unit);
    TKVSetToleranceContext(c.project ? FakeProject::Context() : nullptr);
    // Has to follow the Context call above, which switches the view back on.
    if (c.project == 2) FakeProject::hasView = 0;
    EXPECT_EQ(app.GetSnapTolerance(), c.snap) << c.tolerance << " in unit " << c.unit;
    EXPECT_EQ(app.GetWeedTolerance(), c.weed) << c.tolerance << " in unit " << c.unit;
  }

  // An area without a usable factor is no area.
  TKVSetToleranceContext(FakeProject::Context());
  // The store still holds the last row, 0.5 in unit 1, which came to 1 pixel for weeding. With a
  // factor of 0 the result drops to the fallback of 0, the same as without a project.
  FakeProject::factor = 0.0;
  EXPECT_EQ(app.GetSnapTolerance(), 2.0);
  EXPECT_EQ(app.GetWeedTolerance(), 0.0);

  // The search tolerance is pixels whatever its unit says.
  TKVSetToleranceContext(FakeProject::Context());
  // If the unit counted, 7 m would become 14 pixels in the fake view; the expected 7 shows that no
  // conversion takes place. Below 2 the floor applies, so 1 and -3 both give 2.
  WPrefSet("SearchToleranceUnit", "1");
  for (auto [stored, pixels] : {std::pair{"7", 7.0}, {"1", 2.0}, {"-3", 2.0}}) {
    WPrefSet("SearchTolerance", stored);
    EXPECT_EQ(app.GetSearchTolerance(), pixels) << stored;
  }
}

// The memory sizes default to what the rendering library uses now.
TEST(AppPreferencesMemory, DefaultsFollowTheRenderingLibrary) {
  // The quotas set below belong to the library's shared managers and would carry over into other
  // tests, so the body gets a process of its own. Without the fixture it also has to empty the
  // store itself.
  IN_FRESH_PROCESS([] {
    WPrefFree();
    EXPECT_EQ(P::GetMemCacheUndoRedo(), 1024);
    // The library counts bytes and the preferences count units of 1024: 3 * 1024 * 1024 bytes read
    // as 3072.
    TYRNUndoManager::Get()->SetMemQuota(3 * 1024 * 1024);
    EXPECT_EQ(P::GetMemCacheUndoRedo(), 3072);

    // With no tile manager set up the default is 0, so this check has to come before
    // InitializeTileManager.
    EXPECT_EQ(P::GetMemTiling(), 0);
    TYRNTileManager::InitializeTileManager();
    TYRNTileManager::GetDefaultManager()->SetMemQuota(8 * 1024 * 1024);
    EXPECT_EQ(P::GetMemTiling(), 8192);

    // 64 shifted left by 20 bits is 67108864 bytes, which divided by 1024 gives 65536.
    TYRNMemoryManager::SetTotalMemLimit(int64_t{64} << 20, 0);
    EXPECT_EQ(P::GetMemTotalLimit(), 65536);

    // A stored size wins over the library's.
    WPrefSet("MemCacheUndoRedo", "512");
    EXPECT_EQ(P::GetMemCacheUndoRedo(), 512);
  });
}

}  // namespace

}  // namespace tkvprefs_test

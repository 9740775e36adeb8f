// The preference accessors themselves: small readers and writers for switches, choices, integers, reals,
// texts and colours over the preference store, and the key and default of every preference.
#include "cv/app/tkvprefs.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/gdb/vector/layercache.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/color.h"
#include "cv/app/tkvapp.h"
#include "gearkit/wpref.h"

namespace {

// ---- switches ---------------------------------------------------------------

// How a stored switch reads. Values are compared ignoring case throughout,
// as the store itself does when it decides whether a value changed:
// otherwise a hand-written "false" could never be replaced by "False".
enum BoolRule {
  kUnlessFalse,  // unset is on
  kOnlyTrue,     // unset is off
  kSetNotFalse,  // unset is off, any other value on
  kUnsetOrTrue,  // unset is on, any value but "True" off
};

// Pairs a key with the rule that reads it, so a default is nowhere stored as a value: it follows
// from how the rule treats a null fetch. Changing a rule therefore changes both the default and
// the meaning of texts already stored.
struct BoolPref {
  const char* key;
  BoolRule rule;
};

constexpr BoolPref kReopenPreviousProject{"ReopenPreviousProject", kOnlyTrue};
constexpr BoolPref kShowToolTip{"ShowToolTip", kUnlessFalse};
constexpr BoolPref kZoomOnetoOne{"ZoomOnetoOne", kUnlessFalse};
constexpr BoolPref kShowTreeList{"ShowTreeList", kUnlessFalse};
constexpr BoolPref kShowButtonBar{"ShowButtonBar", kUnlessFalse};
constexpr BoolPref kShowMessageBar{"ShowMessageBar", kUnlessFalse};
constexpr BoolPref kShowProjMessage{"ShowProjMessage", kUnlessFalse};
constexpr BoolPref kShowMaxNbrShpMessage{"ShowMaxNbrShpMessage", kUnlessFalse};
constexpr BoolPref kShowTreeListLegend{"ShowTreeListLegend", kUnlessFalse};
constexpr BoolPref kShowOverviewWindow{"ShowOverviewWindow", kOnlyTrue};
constexpr BoolPref kShowOverviewVector{"ShowOverviewVector", kUnlessFalse};
constexpr BoolPref kShowOverviewImagery{"ShowOverviewImagery", kUnlessFalse};
constexpr BoolPref kSelectionConsiderInterior{"SelectionConsiderInterior", kUnlessFalse};
// Off until something is stored, yet any stored text except "False" turns it on. This differs from
// kOnlyTrue, under which a stored "yes" or "1" would still read as off.
constexpr BoolPref kSelectionConstraintToLayer{"SelectionConstraintToLayer", kSetNotFalse};
constexpr BoolPref kSelectionFullyContained{"SelectionFullyContained", kSetNotFalse};
constexpr BoolPref kPointSelectionHighlightPoint{"PointSelectionHighlightPoint", kUnlessFalse};
constexpr BoolPref kPointSelectionHighlightVertices{"PointSelectionHighlightVertices", kSetNotFalse};
constexpr BoolPref kTextSelectionHighlightPoint{"TextSelectionHighlightPoint", kUnlessFalse};
constexpr BoolPref kTextSelectionHighlightText{"TextSelectionHighlightText", kSetNotFalse};
constexpr BoolPref kShowZoomWindowMessageBar{"ShowZoomWindowMessageBar", kUnlessFalse};
constexpr BoolPref kShowZoomWindowToolbar{"ShowZoomWindowToolbar", kUnlessFalse};
constexpr BoolPref kAddtoSelection{"AddtoSelection", kUnlessFalse};
constexpr BoolPref kSnapDefault{"SnapDefault", kOnlyTrue};
// The one switch read strictly although it defaults to on: a stored "yes" turns it off, while
// under kUnlessFalse the same text would leave it on.
constexpr BoolPref kAutomaticResize{"AutomaticResize", kUnsetOrTrue};

// Answers exactly 0 or 1, on which WriteBoolIfChanged relies for its comparison. For a stored "0"
// the four rules give, in order, 1, 0, 1 and 0; for an unset key they give 1, 0, 0 and 1. A null
// fetch is tested before each comparison because strcasecmp needs two valid texts.
int ReadBool(const BoolPref& pref) {
  const char* value = WPrefFetch(pref.key);
  switch (pref.rule) {
    case kUnlessFalse:
      return !value || strcasecmp(value, "False") != 0;
    case kOnlyTrue:
      return value && strcasecmp(value, "True") == 0;
    case kSetNotFalse:
      return value && strcasecmp(value, "False") != 0;
    case kUnsetOrTrue:
      return !value || strcasecmp(value, "True") == 0;
  }
  // Not reached by the four rules above, each of which returns from its own case.
  return 0;
}

// Any non-zero value is stored as the one word "True", so a 5 reads back as 1. The store's own
// answer is passed on, and SetShowTreeListLegend uses it to decide whether to refresh.
int WriteBool(const BoolPref& pref, int on) { return WPrefSet(pref.key, on ? "True" : "False"); }

// Compares with the effective value, not the stored text. Turning on a switch that is unset but on
// by default answers 0 and leaves the key unset, so it goes on following the default; plain
// WriteBool would store "True" there. The comparison with 0 first brings the argument to 0 or 1.
int WriteBoolIfChanged(const BoolPref& pref, int on) {
  if ((on != 0) == ReadBool(pref)) return 0;
  WriteBool(pref, on);
  return 1;
}

// ---- choices ----------------------------------------------------------------

// The words of choices 1, 2 and 3; anything else reads as 1.
struct ChoicePref {
  const char* key;
  // The order is part of the interface: the word at index 0 is choice 1. Rearranging the words
  // would change what the numbers held by callers mean, and renaming one would make stored files
  // fall back to choice 1.
  const char* words[3];
};

constexpr ChoicePref kZoomLoadingMethod{"ZoomLoadingMethod", {"ZoomToOverview", "ZoomToLayerExtents", "ZoomUnchanged"}};
constexpr ChoicePref kResampleMethod{"ResampleMethod", {"Nearest", "Bilinear", "Cubic"}};

// Turns the stored word into its number by position: "bilinear" matches index 1 of kResampleMethod
// and gives 2. An unset key, an unknown word or a stored digit such as "2" matches nothing and
// gives 1.
int ReadChoice(const ChoicePref& pref) {
  if (const char* value = WPrefFetch(pref.key))
    for (int i = 0; i < 3; i++)
      if (strcasecmp(value, pref.words[i]) == 0) return i + 1;
  return 1;
}

// Numbers outside 1 to 3 are dropped without a sign to the caller and the earlier choice stays.
// The test also guards the array, since choice - 1 is used as its index.
void WriteChoice(const ChoicePref& pref, int choice) {
  if (choice >= 1 && choice <= 3) WPrefSet(pref.key, pref.words[choice - 1]);
}

// ---- integers ---------------------------------------------------------------

// A key and the value it has while unset.
template <class T>
struct Pref {
  const char* key;
  // Used only while the key is unset. A stored text that is no number does not bring it back.
  T fallback;
};

// Shared by the integer and real readers, which differ only in the parser they hand in. A stored
// text goes to the parser unchecked: with atoi, "abc" gives 0 and "12px" gives 12, even where the
// fallback is another number, such as the 256 of the zoom window sizes.
template <class T, class Parse>
T ReadOr(const Pref<T>& pref, Parse parse) {
  const char* value = WPrefFetch(pref.key);
  return value ? parse(value) : pref.fallback;
}

using IntPref = Pref<int>;

constexpr IntPref kDefaultEnhancement{"DefaultEnhancement", 11};
constexpr IntPref kOverviewGeneration{"OverviewGeneration", 0};
constexpr IntPref kRasterSelectionHatches{"RasterSelectionHatches", 0};
constexpr IntPref kDefaultZoomWindowXSize{"DefaultZoomWindowXSize", 256};
constexpr IntPref kDefaultZoomWindowYSize{"DefaultZoomWindowYSize", 256};
constexpr IntPref kSnapToleranceUnit{"SnapToleranceUnit", 0};
constexpr IntPref kWeedToleranceUnit{"WeedToleranceUnit", 0};
constexpr IntPref kSearchToleranceUnit{"SearchToleranceUnit", 0};

int ReadInt(const IntPref& pref) { return ReadOr(pref, atoi); }

// The longest 32-bit value, "-2147483648", takes 11 characters and the terminator, so 16 bytes
// hold it. The function takes a bare key rather than an IntPref because the scanned sizes and the
// colour components are written through it too.
int WriteInt(const char* key, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  return WPrefSet(key, text);
}

// Sizes whose default is what the rendering or data access library uses
// now; read with the runtime's scanner.
struct ScannedPref {
  const char* key;
  // A function instead of a number, called at each read of an unset key. The answer thus follows
  // the library's present setting and is not frozen when the constants are initialised.
  int32_t (*fallback)();
};

// Whole kilobytes, rounded toward zero: 1536 bytes give 1. The division and the upper bound are
// worked out in 64 bits before the narrowing, so 3 TiB, which is 3221225472 kilobytes, becomes
// 2147483647 instead of wrapping to a negative size.
int32_t Kilobytes(int64_t bytes) {
  return static_cast<int32_t>(std::min<int64_t>(bytes / 1024, std::numeric_limits<int32_t>::max()));
}

// Without an undo manager the answer is 1024 kilobytes, that is 1 MiB. The constant is already in
// the unit of the result and must not pass through Kilobytes.
int32_t UndoQuota() {
  const TYRNUndoManager* manager = TYRNUndoManager::Get();
  return manager ? Kilobytes(manager->GetMemQuota()) : 1024;
}

// Without a default tile manager there is no quota to report, and the answer is 0.
int32_t TileQuota() {
  const TYRNTileManager* manager = TYRNTileManager::GetDefaultManager();
  return manager ? Kilobytes(manager->GetMemQuota()) : 0;
}

int32_t TotalLimit() { return Kilobytes(TYRNMemoryManager::GetTotalMemLimit()); }

int32_t ReadCacheSize() { return GDBGetReadCacheSize(); }

constexpr ScannedPref kMemCacheUndoRedo{"MemCacheUndoRedo", UndoQuota};
constexpr ScannedPref kMemTiling{"MemTiling", TileQuota};
constexpr ScannedPref kMemTotalLimit{"MemTotalLimit", TotalLimit};
constexpr ScannedPref kGDBReadCacheSize{"GDBReadCacheSize", ReadCacheSize};

// A stored value wins over the library's present one. The two can differ, because for the three
// memory sizes the setters below only record the number and do not hand it to the managers.
int32_t ReadScanned(const ScannedPref& pref) {
  const char* value = WPrefFetch(pref.key);
  return value ? ScanInt(value, 0) : pref.fallback();
}

// ---- reals ------------------------------------------------------------------

using RealPref = Pref<double>;

constexpr RealPref kPointSelectionWidth{"PointSelectionWidth", 1.0};
constexpr RealPref kLineSelectionWidth{"LineSelectionWidth", 1.0};
constexpr RealPref kPolygonSelectionWidth{"PolygonSelectionWidth", 1.0};
constexpr RealPref kPolygonSelectionOpacity{"PolygonSelectionOpacity", 100.0};
constexpr RealPref kRasterSelectionSize{"RasterSelectionSize", 5.0};
constexpr RealPref kSpatQueryDistance{"SpatQueryDistance", 0.0};
constexpr RealPref kSearchTolerance{"SearchTolerance", 5.0};
constexpr RealPref kSnapTolerance{"SnapTolerance", 5.0};
constexpr RealPref kWeedTolerance{"WeedTolerance", 0.0};

double ReadReal(const RealPref& pref) { return ReadOr(pref, atof); }

// The opacity is kept in whole percent, whatever fraction was written.
double ReadWholeReal(const RealPref& pref) {
  // Reading with atoi drops the fraction: a stored "62.500000" is answered as 62.0. The lambda
  // names its return type so that ReadOr yields a double for both the parsed and the fallback
  // value.
  return ReadOr(pref, [](const char* value) -> double { return atoi(value); });
}

// Negative tolerances count as 0. The order of the arguments matters for a stored "nan" as well:
// std::max keeps its first argument when the comparison fails, so the result is 0 and the callers
// need not test for it.
double ReadTolerance(const RealPref& pref) { return std::max(0.0, ReadReal(pref)); }

// The text has six decimals, so 2.5 is stored as "2.500000" and anything finer is rounded away.
void WriteReal(const RealPref& pref, double value) {
  char text[64];
  snprintf(text, sizeof text, "%f", value);
  WPrefSet(pref.key, text);
}

// The reader is a parameter so that the new value is compared with what the matching getter
// answers. With ReadWholeReal, an opacity of 50 set over a stored "50.700000" counts as unchanged.
// The comparison is exact, and setting the default on an unset key answers 0 and stores nothing.
int WriteRealIfChanged(const RealPref& pref, double (*read)(const RealPref&), double value) {
  if (value == read(pref)) return 0;
  WriteReal(pref, value);
  return 1;
}

// ---- texts ------------------------------------------------------------------

constexpr const char* kRasterSelectionHatchesFile = "RasterSelectionHatchesFile";
constexpr const char* kSpatQueryDistanceUnit = "SpatQueryDistanceUnit";

// ---- colours ----------------------------------------------------------------

// A colour is taken from its three components only when all are set. The
// switch, when the colour has one, turns it off.
struct ColorPref {
  // The three component keys are used as a set: if one is missing, the other two are ignored and
  // the whole fallback colour is taken. With only a red of 10 stored for the line selection, the
  // answer is 0, 255, 0 and not a mixture.
  const char* red;
  const char* green;
  const char* blue;
  BoolPref onSwitch;  // key null: always on
  int fallback[3];
};

// Without a switch key this colour cannot be turned off: its getter answers a colour on each call,
// and setting null changes nothing and answers 0.
constexpr ColorPref kOverviewBBoxColor{
    "OverviewBBoxRedColor", "OverviewBBoxGreenColor", "OverviewBBoxBlueColor", {nullptr, kUnlessFalse}, {255, 0, 0}};
constexpr ColorPref kPointSelectionColor{"PointSelectionRedColor",
                                         "PointSelectionGreenColor",
                                         "PointSelectionBlueColor",
                                         {"PointSelectionColorSet", kUnlessFalse},
                                         {0, 255, 0}};
constexpr ColorPref kLineSelectionColor{"LineSelectionRedColor",
                                        "LineSelectionGreenColor",
                                        "LineSelectionBlueColor",
                                        {"LineSelectionColorSet", kUnlessFalse},
                                        {0, 255, 0}};
constexpr ColorPref kTextSelectionColor{"TextSelectionRedColor",
                                        "TextSelectionGreenColor",
                                        "TextSelectionBlueColor",
                                        {"TextSelectionColorSet", kUnlessFalse},
                                        {255, 0, 0}};
constexpr ColorPref kPolygonSelectionOutlineColor{"PolygonSelectionOutlineRedColor",
                                                  "PolygonSelectionOutlineGreenColor",
                                                  "PolygonSelectionOutlineBlueColor",
                                                  {"PolygonSelectionOutlineColorSet", kUnlessFalse},
                                                  {0, 255, 0}};
// The only colour that is off until it has been set: with its switch unset the getter answers
// null, which means no fill colour. Setting a colour stores "True" in the switch and so makes the
// components count.
constexpr ColorPref kPolygonSelectionFillColor{"PolygonSelectionFillRedColor",
                                               "PolygonSelectionFillGreenColor",
                                               "PolygonSelectionFillBlueColor",
                                               {"PolygonSelectionFillColorSet", kOnlyTrue},
                                               {0, 255, 0}};
// The switch key has always been spelled so; stored files depend on it.
constexpr ColorPref kRasterSelectionColor{"RasterSelectionRedColor",
                                          "RasterSelectionGreenColor",
                                          "RasterSelectionBlueColor",
                                          {"RasterSelectionolorSet", kUnlessFalse},
                                          {0, 255, 0}};

// The key is tested first, so that a colour without a switch does not send a null key to the
// store.
int IsColorOn(const ColorPref& pref) { return !pref.onSwitch.key || ReadBool(pref.onSwitch); }

// Null means the colour is switched off, not that it is missing. Otherwise each call makes a new
// object, which the store does not keep and the caller has to free. The components are not limited
// here; they reach XOMColor as atoi reads them.
XOMColor* ReadColor(const ColorPref& pref) {
  if (!IsColorOn(pref)) return nullptr;
  const char* red = WPrefFetch(pref.red);
  const char* green = WPrefFetch(pref.green);
  const char* blue = WPrefFetch(pref.blue);
  if (red && green && blue) return new XOMColor(atoi(red), atoi(green), atoi(blue));
  return new XOMColor(pref.fallback[0], pref.fallback[1], pref.fallback[2]);
}

// Null switches the colour off and answers 1 only if it was on; the stored components stay as they
// are. A colour switches it on, writes all three components and answers 1 even when nothing
// differs, so here a 1 does not prove a change.
int WriteColor(const ColorPref& pref, const XOMColor* color) {
  if (!color) {
    if (!pref.onSwitch.key || !IsColorOn(pref)) return 0;
    WriteBool(pref.onSwitch, 0);
    return 1;
  }
  // Needed even when only the components change: while the switch reads as off, ReadColor answers
  // null and does not look at them.
  if (pref.onSwitch.key) WriteBool(pref.onSwitch, 1);
  WriteInt(pref.red, color->GetRed());
  WriteInt(pref.green, color->GetGreen());
  WriteInt(pref.blue, color->GetBlue());
  return 1;
}

// ---- the project's side -----------------------------------------------------

const TKVToleranceContext* gToleranceContext = nullptr;

// A ground distance in pixels of the project's active view: 0 when there
// is no project, active area or view to measure it in.
int GroundToPixels(double distance, int unit, double* pixels) {
  // Both functions are checked before either is used, and the factor is looked at only after its
  // function has answered. Writing the test as !(factor > 0.0) also rejects NaN, which factor <=
  // 0.0 would let through to the division below.
  const TKVToleranceContext* context = gToleranceContext;
  double factor = 0.0;
  if (!context || !context->GetActiveAreaUnitsFactor || !context->MapToRaster ||
      !context->GetActiveAreaUnitsFactor(&factor) || !(factor > 0.0))
    return 0;
  // Unit 2 is feet, at 304.8 mm each; any other unit is taken as metres. Callers deal with unit 0,
  // plain pixels, before coming here. With a factor of 5000, 10 metres are 10000 mm and so 2 map
  // units; 10 feet are 3048 mm and so 0.6096.
  const double millimetres = distance * (unit == 2 ? 304.8 : 1000.0);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Measures by converting two points on the map's x axis and taking the distance between their
  // columns; the rows are fetched only because the function delivers them. If 2 map units span
  // columns 100 to 108, the result is 8. Columns are whole numbers, so a short distance can come
  // out as 0. On failure the caller's variable is left untouched.
  if (!context->MapToRaster(0.0, 0.0, &x0, &y0) || !context->MapToRaster(millimetres / factor, 0.0, &x1, &y1)) return 0;
  *pixels = std::abs(static_cast<double>(x1) - x0);
  return 1;
}

// Walks the current project and brings the tree-list legends of its
// window up to date.
void RefreshTreeListLegends() {
  // The table is asked for at each call, so hooks installed later are picked up. Without a table
  // or without this entry the preference is still stored and only the refresh is left out.
  const TKVAppHooks* hooks = TKVGetAppHooks();
  if (hooks && hooks->refreshTreeListLegends) hooks->refreshTreeListLegends();
}

}  // namespace

// Keeps the pointer and not a copy, so the table must stay alive until another one is set. The
// former table is answered so that a caller can put it back. Null is allowed: ground distances
// then cannot be converted and the tolerance getters use their fixed answers.
const TKVToleranceContext* TKVSetToleranceContext(const TKVToleranceContext* context) {
  const TKVToleranceContext* former = gToleranceContext;
  gToleranceContext = context;
  return former;
}

// ---- switches ---------------------------------------------------------------

int TKVAppPreferences::GetReopenPreviousProject() { return ReadBool(kReopenPreviousProject); }
void TKVAppPreferences::SetReopenPreviousProject(int on) { WriteBool(kReopenPreviousProject, on); }
int TKVAppPreferences::GetShowToolTip() { return ReadBool(kShowToolTip); }
void TKVAppPreferences::SetShowToolTip(int on) { WriteBool(kShowToolTip, on); }
int TKVAppPreferences::GetZoomOnetoOne() { return ReadBool(kZoomOnetoOne); }
void TKVAppPreferences::SetZoomOnetoOne(int on) { WriteBool(kZoomOnetoOne, on); }
int TKVAppPreferences::GetShowTreeList() { return ReadBool(kShowTreeList); }
// Passes on the store's own answer, unlike the selection setters below, which compare with the
// effective value first.
int TKVAppPreferences::SetShowTreeList(int on) { return WriteBool(kShowTreeList, on); }
int TKVAppPreferences::GetShowButtonBar() { return ReadBool(kShowButtonBar); }
int TKVAppPreferences::GetShowMessageBar() { return ReadBool(kShowMessageBar); }
void TKVAppPreferences::SetShowMessageBar(int on) { WriteBool(kShowMessageBar, on); }
int TKVAppPreferences::GetShowProjMessage() { return ReadBool(kShowProjMessage); }
int TKVAppPreferences::GetShowMaxNbrShpMessage() { return ReadBool(kShowMaxNbrShpMessage); }
void TKVAppPreferences::SetShowMaxNbrShpMessage(int on) { WriteBool(kShowMaxNbrShpMessage, on); }
int TKVAppPreferences::GetShowTreeListLegend() { return ReadBool(kShowTreeListLegend); }
void TKVAppPreferences::SetShowTreeListLegend(int on) {
  // The value is stored before the refresh, so legends that read the preference while being
  // rebuilt find the new one. When the store answers 0, the walk through the project's window is
  // spared.
  if (WriteBool(kShowTreeListLegend, on)) RefreshTreeListLegends();
}
int TKVAppPreferences::GetShowOverviewWindow() { return ReadBool(kShowOverviewWindow); }
void TKVAppPreferences::SetShowOverviewWindow(int on) { WriteBool(kShowOverviewWindow, on); }
int TKVAppPreferences::GetShowOverviewVector() { return ReadBool(kShowOverviewVector); }
void TKVAppPreferences::SetShowOverviewVector(int on) { WriteBool(kShowOverviewVector, on); }
int TKVAppPreferences::GetShowOverviewImagery() { return ReadBool(kShowOverviewImagery); }
void TKVAppPreferences::SetShowOverviewImagery(int on) { WriteBool(kShowOverviewImagery, on); }
int TKVAppPreferences::GetSelectionConsiderInterior() { return ReadBool(kSelectionConsiderInterior); }
// This and the other selection setters that return int answer 1 only when the effective value
// differs from the one before, which lets a caller skip redrawing after a 0.
int TKVAppPreferences::SetSelectionConsiderInterior(int on) {
  return WriteBoolIfChanged(kSelectionConsiderInterior, on);
}
int TKVAppPreferences::GetSelectionConstraintToLayer() { return ReadBool(kSelectionConstraintToLayer); }
int TKVAppPreferences::SetSelectionConstraintToLayer(int on) {
  return WriteBoolIfChanged(kSelectionConstraintToLayer, on);
}
int TKVAppPreferences::GetSelectionFullyContained() { return ReadBool(kSelectionFullyContained); }
int TKVAppPreferences::SetSelectionFullyContained(int on) { return WriteBoolIfChanged(kSelectionFullyContained, on); }
int TKVAppPreferences::GetPointSelectionHighlightPoint() { return ReadBool(kPointSelectionHighlightPoint); }
int TKVAppPreferences::SetPointSelectionHighlightPoint(int on) {
  return WriteBoolIfChanged(kPointSelectionHighlightPoint, on);
}
int TKVAppPreferences::GetPointSelectionHighlightVertices() { return ReadBool(kPointSelectionHighlightVertices); }
int TKVAppPreferences::SetPointSelectionHighlightVertices(int on) {
  return WriteBoolIfChanged(kPointSelectionHighlightVertices, on);
}
int TKVAppPreferences::GetTextSelectionHighlightPoint() { return ReadBool(kTextSelectionHighlightPoint); }
int TKVAppPreferences::SetTextSelectionHighlightPoint(int on) {
  return WriteBoolIfChanged(kTextSelectionHighlightPoint, on);
}
int TKVAppPreferences::GetTextSelectionHighlightText() { return ReadBool(kTextSelectionHighlightText); }
int TKVAppPreferences::SetTextSelectionHighlightText(int on) {
  return WriteBoolIfChanged(kTextSelectionHighlightText, on);
}
int TKVAppPreferences::GetShowZoomWindowMessageBar() { return ReadBool(kShowZoomWindowMessageBar); }
void TKVAppPreferences::SetShowZoomWindowMessageBar(int on) { WriteBool(kShowZoomWindowMessageBar, on); }
int TKVAppPreferences::GetShowZoomWindowToolbar() { return ReadBool(kShowZoomWindowToolbar); }
void TKVAppPreferences::SetShowZoomWindowToolbar(int on) { WriteBool(kShowZoomWindowToolbar, on); }
int TKVAppPreferences::GetAddtoSelection() { return ReadBool(kAddtoSelection); }
void TKVAppPreferences::SetAddtoSelection(int on) { WriteBool(kAddtoSelection, on); }
int TKVAppPreferences::GetSnapDefault() { return ReadBool(kSnapDefault); }
void TKVAppPreferences::SetSnapDefault(int on) { WriteBool(kSnapDefault, on); }
int TKVAppPreferences::GetAutomaticResize() { return ReadBool(kAutomaticResize); }

// ---- choices ----------------------------------------------------------------

int TKVAppPreferences::GetZoomLoadingMethod() { return ReadChoice(kZoomLoadingMethod); }
void TKVAppPreferences::SetZoomLoadingMethod(int method) { WriteChoice(kZoomLoadingMethod, method); }
int TKVAppPreferences::GetResampleMethod() { return ReadChoice(kResampleMethod); }
void TKVAppPreferences::SetResampleMethod(int method) { WriteChoice(kResampleMethod, method); }

// ---- integers ---------------------------------------------------------------

int TKVAppPreferences::GetDefaultEnhancement() { return ReadInt(kDefaultEnhancement); }
void TKVAppPreferences::SetDefaultEnhancement(int enhancement) { WriteInt(kDefaultEnhancement.key, enhancement); }
int TKVAppPreferences::GetOverviewGeneration() { return ReadInt(kOverviewGeneration); }
void TKVAppPreferences::SetOverviewGeneration(int generation) {
  // Values outside 0 to 3 are ignored and the stored one stays.
  if (generation >= 0 && generation <= 3) WriteInt(kOverviewGeneration.key, generation);
}
int32_t TKVAppPreferences::GetMemCacheUndoRedo() { return ReadScanned(kMemCacheUndoRedo); }
// Only records the number; the undo manager's present quota is not touched here. Once stored, the
// getter answers this number and no longer asks the manager.
void TKVAppPreferences::SetMemCacheUndoRedo(int32_t kilobytes) { WriteInt(kMemCacheUndoRedo.key, kilobytes); }
int32_t TKVAppPreferences::GetMemTiling() { return ReadScanned(kMemTiling); }
void TKVAppPreferences::SetMemTiling(int32_t kilobytes) { WriteInt(kMemTiling.key, kilobytes); }
int32_t TKVAppPreferences::GetMemTotalLimit() { return ReadScanned(kMemTotalLimit); }
void TKVAppPreferences::SetMemTotalLimit(int32_t kilobytes) { WriteInt(kMemTotalLimit.key, kilobytes); }
int TKVAppPreferences::GetGDBReadCacheSize() { return ReadScanned(kGDBReadCacheSize); }
void TKVAppPreferences::SetGDBReadCacheSize(int shapes) {
  // Unlike the memory sizes above, this one takes effect at once: the library is told first, then
  // the number is recorded. Leaving out either call would let the running cache and the stored
  // preference drift apart.
  GDBSetReadCacheSize(shapes);
  WriteInt(kGDBReadCacheSize.key, shapes);
}
int TKVAppPreferences::GetRasterSelectionHatches() { return ReadInt(kRasterSelectionHatches); }
int TKVAppPreferences::SetRasterSelectionHatches(int hatches) {
  // While the key is unset, setting 0 equals the default, so nothing is stored and the answer is
  // 0.
  if (hatches == ReadInt(kRasterSelectionHatches)) return 0;
  WriteInt(kRasterSelectionHatches.key, hatches);
  return 1;
}
void TKVAppPreferences::GetDefaultZoomWindowSize(int* width, int* height) {
  *width = ReadInt(kDefaultZoomWindowXSize);
  *height = ReadInt(kDefaultZoomWindowYSize);
}
// Width and height live under separate keys and are stored as given. Each getter value falls back
// to 256 on its own, so a store with only one of the keys still yields a complete size.
void TKVAppPreferences::SetDefaultZoomWindowSize(int width, int height) {
  WriteInt(kDefaultZoomWindowXSize.key, width);
  WriteInt(kDefaultZoomWindowYSize.key, height);
}
int TKVAppPreferences::GetSnapToleranceUnit() { return ReadInt(kSnapToleranceUnit); }
// Number and unit are separate preferences and nothing is converted here. Switching from 0 to 1
// turns a stored tolerance of 5 from 5 pixels into 5 metres, so a caller that wants the same
// distance has to set both.
void TKVAppPreferences::SetSnapToleranceUnit(int unit) { WriteInt(kSnapToleranceUnit.key, unit); }
int TKVAppPreferences::GetWeedToleranceUnit() { return ReadInt(kWeedToleranceUnit); }
void TKVAppPreferences::SetWeedToleranceUnit(int unit) { WriteInt(kWeedToleranceUnit.key, unit); }
int TKVAppPreferences::GetSearchToleranceUnit() { return ReadInt(kSearchToleranceUnit); }
void TKVAppPreferences::SetSearchToleranceUnit(int unit) { WriteInt(kSearchToleranceUnit.key, unit); }

// ---- reals ------------------------------------------------------------------

double TKVAppPreferences::GetPointSelectionWidth() { return ReadReal(kPointSelectionWidth); }
int TKVAppPreferences::SetPointSelectionWidth(double width) {
  return WriteRealIfChanged(kPointSelectionWidth, ReadReal, width);
}
double TKVAppPreferences::GetLineSelectionWidth() { return ReadReal(kLineSelectionWidth); }
int TKVAppPreferences::SetLineSelectionWidth(double width) {
  return WriteRealIfChanged(kLineSelectionWidth, ReadReal, width);
}
double TKVAppPreferences::GetPolygonSelectionWidth() { return ReadReal(kPolygonSelectionWidth); }
int TKVAppPreferences::SetPolygonSelectionWidth(double width) {
  return WriteRealIfChanged(kPolygonSelectionWidth, ReadReal, width);
}
double TKVAppPreferences::GetPolygonSelectionOpacity() { return ReadWholeReal(kPolygonSelectionOpacity); }
int TKVAppPreferences::SetPolygonSelectionOpacity(double percent) {
  return WriteRealIfChanged(kPolygonSelectionOpacity, ReadWholeReal, percent);
}
double TKVAppPreferences::GetRasterSelectionSize() { return ReadReal(kRasterSelectionSize); }
int TKVAppPreferences::SetRasterSelectionSize(double size) {
  return WriteRealIfChanged(kRasterSelectionSize, ReadReal, size);
}
double TKVAppPreferences::GetSpatQueryDistance() { return ReadReal(kSpatQueryDistance); }
void TKVAppPreferences::SetSpatQueryDistance(double distance) { WriteReal(kSpatQueryDistance, distance); }
// The three tolerance setters store the number as given, negative ones included; limits are
// applied on reading, which also covers values edited by hand in the stored file.
void TKVAppPreferences::SetSearchTolerance(double tolerance) { WriteReal(kSearchTolerance, tolerance); }
void TKVAppPreferences::SetSnapTolerance(double tolerance) { WriteReal(kSnapTolerance, tolerance); }
void TKVAppPreferences::SetWeedTolerance(double tolerance) { WriteReal(kWeedTolerance, tolerance); }

// ---- texts ------------------------------------------------------------------

const char* TKVAppPreferences::GetRasterSelectionHatchesFile() { return WPrefFetch(kRasterSelectionHatchesFile); }
// Null is ignored, so this call cannot remove the setting. A path that differs only in letter case
// counts as the same one, in line with the store's own comparison, and answers 0.
int TKVAppPreferences::SetRasterSelectionHatchesFile(const char* path) {
  if (!path) return 0;
  const char* current = WPrefFetch(kRasterSelectionHatchesFile);
  if (current && strcasecmp(current, path) == 0) return 0;
  WPrefSet(kRasterSelectionHatchesFile, path);
  return 1;
}
const char* TKVAppPreferences::GetSpatQueryDistanceUnit() {
  const char* value = WPrefFetch(kSpatQueryDistanceUnit);
  // An empty text counts as unset, so callers need to test for null only. The pointer is the
  // store's own text and not a copy to be freed.
  return value && *value ? value : nullptr;
}
int TKVAppPreferences::SetSpatQueryDistanceUnit(const char* unit) { return WPrefSet(kSpatQueryDistanceUnit, unit); }

// ---- colours ----------------------------------------------------------------

XOMColor* TKVAppPreferences::GetOverviewBBoxColor() { return ReadColor(kOverviewBBoxColor); }
int TKVAppPreferences::SetOverviewBBoxColor(const XOMColor* color) { return WriteColor(kOverviewBBoxColor, color); }
XOMColor* TKVAppPreferences::GetPointSelectionColor() { return ReadColor(kPointSelectionColor); }
int TKVAppPreferences::SetPointSelectionColor(const XOMColor* color) { return WriteColor(kPointSelectionColor, color); }
XOMColor* TKVAppPreferences::GetLineSelectionColor() { return ReadColor(kLineSelectionColor); }
int TKVAppPreferences::SetLineSelectionColor(const XOMColor* color) { return WriteColor(kLineSelectionColor, color); }
XOMColor* TKVAppPreferences::GetTextSelectionColor() { return ReadColor(kTextSelectionColor); }
int TKVAppPreferences::SetTextSelectionColor(const XOMColor* color) { return WriteColor(kTextSelectionColor, color); }
XOMColor* TKVAppPreferences::GetPolygonSelectionOutlineColor() { return ReadColor(kPolygonSelectionOutlineColor); }
int TKVAppPreferences::SetPolygonSelectionOutlineColor(const XOMColor* color) {
  return WriteColor(kPolygonSelectionOutlineColor, color);
}
XOMColor* TKVAppPreferences::GetPolygonSelectionFillColor() { return ReadColor(kPolygonSelectionFillColor); }
int TKVAppPreferences::SetPolygonSelectionFillColor(const XOMColor* color) {
  return WriteColor(kPolygonSelectionFillColor, color);
}
XOMColor* TKVAppPreferences::GetRasterSelectionColor() { return ReadColor(kRasterSelectionColor); }
int TKVAppPreferences::SetRasterSelectionColor(const XOMColor* color) {
  return WriteColor(kRasterSelectionColor, color);
}

// ---- tolerances in pixels ---------------------------------------------------

double TKVAppPreferences::GetSearchTolerance() { return std::max(2.0, ReadTolerance(kSearchTolerance)); }

// The answer is in pixels whatever the unit. In unit 0 the stored number is used with a floor of
// 1, so a stored -3 becomes 0 and then 1; unset gives 5. Ground units are converted through the
// active view, and their floor is 2.
double TKVAppPreferences::GetSnapTolerance() {
  const double tolerance = ReadTolerance(kSnapTolerance);
  const int unit = ReadInt(kSnapToleranceUnit);
  if (unit == 0) return std::max(1.0, tolerance);
  double pixels = 0.0;
  // Without a view to measure in, the answer equals the floor of the ground units, so snapping
  // keeps working with a small reach.
  if (!GroundToPixels(tolerance, unit, &pixels)) return 2.0;
  return std::max(2.0, pixels);
}

// Picking has no preference of its own: a change of the snap tolerance or its unit changes this
// too.
double TKVAppPreferences::GetPickTolerance() { return GetSnapTolerance(); }

// Built like the snap tolerance but without a floor, since 0 is a valid answer here and the
// default. A ground distance too short to cross a pixel column also gives 0.
double TKVAppPreferences::GetWeedTolerance() {
  const double tolerance = ReadTolerance(kWeedTolerance);
  const int unit = ReadInt(kWeedToleranceUnit);
  if (unit == 0) return tolerance;
  double pixels = 0.0;
  // A distance that cannot be measured gives 0, the same as the unset preference, rather than the
  // raw ground number, which would be mistaken for pixels.
  if (!GroundToPixels(tolerance, unit, &pixels)) return 0.0;
  return pixels;
}

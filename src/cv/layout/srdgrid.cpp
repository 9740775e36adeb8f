// The grid element's construction and default settings, its styles, setters and getters, the removal of its
// crosses and labels, its storage and its quick style; the shapes and texts are made in files beside it.
#include "cv/layout/srdgrid.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/omxrst/rsttable.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdgridcross.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Doubles closer than this count as equal in the setters that compare with it, and FirstMultiple
// takes an edge this fraction of a step past a multiple as lying on that multiple.
constexpr double kTiny = 1e-9;
// No count of rows or columns goes beyond this, whatever a file says.
constexpr int32_t kMostLines = 1000;
// Counted in bytes; CutLetters applies it to the starting letter from the setter and from a file
// alike.
constexpr size_t kMostLetters = 100;

// Turns null into an empty text, because neither a %s argument nor a std::string can be made from
// null.
const char* Text(const char* text) { return text ? text : ""; }

// Lets the reader tell a missing key from a stored 0, so that a missing one leaves the setting
// alone.
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

std::string CutLetters(const char* text) {
  std::string letters = Text(text);
  if (letters.size() > kMostLetters) letters.resize(kMostLetters);
  return letters;
}

// Brings x to 1, 2, 5 or 10 times a power of ten. With round set it takes a near one, otherwise
// the smallest one not below x: 240 gives 200 rounded and 500 otherwise. x must be above 0, since
// the logarithm has no finite value there.
double NiceNumber(double x, int round) {
  const double e = std::floor(std::log10(x));
  const double f = x / std::pow(10.0, e);
  double nice;
  if (round)
    nice = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
  else
    nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
  return nice * std::pow(10.0, e);
}

// The first positive multiple of the step at or above the edge, or 0 when
// the edge is not above 0.
double FirstMultiple(double edge, double step) { return edge > 0 ? std::ceil(edge / step - kTiny) * step : 0.0; }

}  // namespace

// The count n is a target and not a promise. For 3 to 97 with n = 5 the range becomes 100, the raw
// step 100 / 4 = 25 becomes 20, and the ticks run 0, 20, ... 100, which makes six. The first tick
// lies at or below low and the last at or above high, hence loose.
std::vector<double> SRDLooseTicks(double low, double high, int n) {
  // Written as a negation so that NaN ends here too. The single tick tells DefaultLattice that
  // there is no spacing to be had, and it keeps NiceNumber from being given 0.
  if (!(high > low)) return {low};
  const double range = NiceNumber(high - low, 0);
  const double d = NiceNumber(range / (n < 2 ? 1 : n - 1), 1);
  const double first = std::floor(low / d) * d;
  // Half a step beyond the last tick, so that rounding errors gathered by the repeated adding
  // cannot drop that tick or add another.
  const double bound = std::ceil(high / d) * d + d / 2;
  std::vector<double> ticks;
  // The limit on the size also ends the loop when d is too small beside t for the sum to change.
  for (double t = first; t < bound && ticks.size() < 1000; t += d) ticks.push_back(t);
  return ticks;
}

// ------------------------------------------------------------ construction

SRDGrid::SRDGrid(TYRNObject* parent, const char* name) : SRDOverlayable(parent, name) {
  DebugOver(1, "%s::%s with the desired name=<%s> and real name=<%s>.\n", "SRDGrid", "SRDGrid", Text(name),
            Text(GetNameRef()));
  mcRegisterTYRNClass("SRDGrid", "SRDOverlayable", CreateFromTree);
  InitSettings();
}

// Builds the grid after another element. The base class receives the source whatever its type, but
// the grid settings are taken over only when it is an SRDGrid; otherwise the defaults remain.
SRDGrid::SRDGrid(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
                 TYRNObject* symbolSource, int createStyles)
    : SRDOverlayable(parent, name, source, groupName, rst, symbolSource, createStyles) {
  DebugOver(1, "%s::%s with the desired name=<%s> and real name=<%s>.\n", "SRDGrid", "SRDGrid", Text(name),
            Text(GetNameRef()));
  mcRegisterTYRNClass("SRDGrid", "SRDOverlayable", CreateFromTree);
  // The defaults must come first: CopySettings leaves out some members, labelUnit among them, and
  // these would otherwise hold no set value.
  InitSettings();
  if (auto* other = dynamic_cast<SRDGrid*>(source)) CopySettings(*other);
}

// Same as the constructor above, with the source looked up in a quick style. The unnamed last int
// is not read; it only makes the parameter list a different one.
SRDGrid::SRDGrid(TYRNObject* parent, const char* name, TYRNObject* quickStyle, const char* groupName, RSTAbstract* rst,
                 TYRNObject* symbolSource, int createStyles, int)
    : SRDOverlayable(parent, name, GetQuickStyleElement(quickStyle), groupName, rst, symbolSource, createStyles) {
  DebugOver(1, "%s::%s with the desired name=<%s> and real name=<%s>.\n", "SRDGrid", "SRDGrid", Text(name),
            Text(GetNameRef()));
  mcRegisterTYRNClass("SRDGrid", "SRDOverlayable", CreateFromTree);
  InitSettings();
  if (auto* other = dynamic_cast<SRDGrid*>(GetQuickStyleElement(quickStyle))) CopySettings(*other);
}

// Has no source element: the base class gets null for it and CreateGridStyles as the function for
// the styles, so the settings are purely those of InitSettings.
SRDGrid::SRDGrid(TYRNObject* parent, const char* name, TYRNObject* symbolSource, int32_t moved, int32_t resized,
                 int32_t rescaled, int32_t deleted)
    : SRDOverlayable(parent, name, nullptr, symbolSource, CreateGridStyles, 0, 0, 0, 0, moved, resized, rescaled,
                     deleted) {
  DebugOver(1, "%s::%s with the desired name=<%s> and real name=<%s>.\n", "SRDGrid", "SRDGrid", Text(name),
            Text(GetNameRef()));
  mcRegisterTYRNClass("SRDGrid", "SRDOverlayable", CreateFromTree);
  InitSettings();
}

TYRNObject* SRDGrid::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return SRDCreateFromTree<SRDGrid>(parent, name, tree);
}

// Sets the plain defaults and then, if there is an area, fits spacing, counts and start to it. A
// new setting needs its default here and, if it is to be copied or stored, a line in CopySettings
// and in both serialize methods.
void SRDGrid::InitSettings() {
  unitsMode = 1;
  countSpacingPrio = 1;
  headingStyle = 0;
  // 2 for the thematic formats and 3 for the latitude and longitude format mean "not in use", so a
  // new grid starts with geoPapFormat 0 as the chosen family.
  thematicRowFormat = thematicColumnFormat = 2;
  geoPapFormat = 0;
  latLongFormat = 3;
  geoPapFormatLabel = 0;
  latLongFormatLabel = 3;
  gridType = 0;
  headingDistance = 2.5;
  graticuleThickness = 1.0;
  topHeading = bottomHeading = leftHeading = rightHeading = 1;
  displayGrids = 1;
  reverseRows = reverseColumns = 0;
  startingLetter = "A";
  startingNum = 1;
  showHeadingUnits = 1;
  rowHeight = columnWidth = 0.5;
  rows = columns = 15;
  keepCountsEqual = 0;
  keepWidthHeightEqual = 1;
  startX = startY = startZ = 0;
  useStartingPoint = 1;
  gridBorder = 0;
  // -1 marks a size that nobody has set. SetCrossSize cannot produce it, the file reader lets it
  // through as the only negative value, and SetGeographic does not scale it.
  crossSize = -1.0;
  eastPlacement = northPlacement = 4;
  eastKeepEqual = northKeepEqual = 0;
  eastVer = eastHor = northVer = northHor = 0;
  rowHeightSet = columnWidthSet = 0;
  crosses.clear();
  labels.clear();
  labelUnit = NLSLookup("@@Millimeters");
  spacingUnit = headingUnit = NLSLookup("@@Meter");
  // Has to follow the lines above, as DefaultLattice uses rows and columns (15 each) as the wanted
  // tick counts and then overwrites them. Without an area the spacing of 0.5 and the 15 lines
  // stay.
  if (TYRNMapArea* area = GetApplyArea()) DefaultLattice(area);
  projected = 0;
}

// A lattice of nice spacings for the area's ground: the loose ticks of
// both extents for the counts, and one spacing for both, the smaller.
void SRDGrid::DefaultLattice(TYRNMapArea* area) {
  const ANCRect g = area->GetGroundRect();
  // The corners may come in either order, while SRDLooseTicks needs the lower bound first.
  const double west = std::min(g.x0, g.x1), east = std::max(g.x0, g.x1);
  const double south = std::min(g.y0, g.y1), north = std::max(g.y0, g.y1);
  const std::vector<double> across = SRDLooseTicks(west, east, columns);
  // With fewer than two ticks the extent is empty; the default width and start are kept and the
  // width is not marked as set.
  if (across.size() > 1) {
    columnWidthSet = 1;
    columnWidth = across[1] - across[0];
    startX = across[0];
  }
  const std::vector<double> up = SRDLooseTicks(south, north, rows);
  if (up.size() > 1) {
    rowHeightSet = 1;
    rowHeight = up[1] - up[0];
    startY = up[0];
  }
  // The direction that takes over the other's spacing needs a new start, since its old one was a
  // multiple of its own spacing. Take an area 1000 wide and 400 high with its west edge at 2330:
  // the ticks give 100 across and 50 up, so both become 50 and startX moves from 2300 to 2350.
  // With equal spacings it is startY that is worked out again.
  if (columnWidth > rowHeight) {
    columnWidth = rowHeight;
    startX = FirstMultiple(west, columnWidth);
  } else {
    rowHeight = columnWidth;
    startY = FirstMultiple(south, rowHeight);
  }
  // The cast cuts off the fraction, so only whole spacings count: 1000 / 50 gives 20 columns. An
  // extent shorter than one spacing still gets 1.
  if (columnWidth > 0) columns = std::clamp(static_cast<int32_t>((east - west) / columnWidth), 1, kMostLines);
  if (rowHeight > 0) rows = std::clamp(static_cast<int32_t>((north - south) / rowHeight), 1, kMostLines);
}

// Copies settings only. The lists of crosses and labels must stay out: both grids would then hold
// the same pointers, and each would destroy them in DestroyCrosses and DestroyLabels. labelUnit is
// left out as well. Nothing here calls Changed; that is up to the caller.
void SRDGrid::CopySettings(const SRDGrid& o) {
  unitsMode = o.unitsMode;
  countSpacingPrio = o.countSpacingPrio;
  headingStyle = o.headingStyle;
  thematicRowFormat = o.thematicRowFormat;
  thematicColumnFormat = o.thematicColumnFormat;
  geoPapFormat = o.geoPapFormat;
  latLongFormat = o.latLongFormat;
  geoPapFormatLabel = o.geoPapFormatLabel;
  latLongFormatLabel = o.latLongFormatLabel;
  gridType = o.gridType;
  headingDistance = o.headingDistance;
  graticuleThickness = o.graticuleThickness;
  topHeading = o.topHeading;
  bottomHeading = o.bottomHeading;
  leftHeading = o.leftHeading;
  rightHeading = o.rightHeading;
  displayGrids = o.displayGrids;
  reverseRows = o.reverseRows;
  reverseColumns = o.reverseColumns;
  startingLetter = o.startingLetter;
  startingNum = o.startingNum;
  showHeadingUnits = o.showHeadingUnits;
  rowHeight = o.rowHeight;
  columnWidth = o.columnWidth;
  rows = o.rows;
  columns = o.columns;
  keepCountsEqual = o.keepCountsEqual;
  keepWidthHeightEqual = o.keepWidthHeightEqual;
  useStartingPoint = o.useStartingPoint;
  gridBorder = o.gridBorder;
  crossSize = o.crossSize;
  eastPlacement = o.eastPlacement;
  northPlacement = o.northPlacement;
  eastKeepEqual = o.eastKeepEqual;
  northKeepEqual = o.northKeepEqual;
  eastVer = o.eastVer;
  eastHor = o.eastHor;
  northVer = o.northVer;
  northHor = o.northHor;
  rowHeightSet = o.rowHeightSet;
  columnWidthSet = o.columnWidthSet;
  startX = o.startX;
  startY = o.startY;
  startZ = o.startZ;
  spacingUnit = o.spacingUnit;
  headingUnit = o.headingUnit;
}

// Makes the grid's styles in one group and records in keys which real style key stands for each
// name the grid uses. It returns the group, or -1 at the first style that fails; keys added before
// that stay in the list.
int SRDGrid::CreateGridStyles(RSTAbstract* rst, NameValueList* keys, const char*) {
  if (!rst || !keys) return -1;
  const int group = rst->CreateGroup("@@Grid", 10015, 1);
  if (group == -1) return -1;
  const char* made = nullptr;
  // Files the key that the last style call left in made under the grid's own name for it, and
  // gives 0 when there is none, which the conditions below treat as a failure of the style.
  auto keep = [&](const char* key) {
    if (!made) return 0;
    keys->Add(key, made);
    return 1;
  };
  if (!CreateSolidLineStyle(rst, group, "", "Grid Line Standard (1:50000)", 50000, 0, 0, 0, 0.1, 0, "Grid_Line",
                            &made) ||
      !keep("Grid_Line"))
    return -1;
  if (!CreateSolidLineStyle(rst, group, "", "Grid Graticule Line (1:50000)", 50000, 0, 0, 0, 1.0, 0,
                            "Grid_Graticule_Line", &made) ||
      !keep("Grid_Graticule_Line"))
    return -1;
  if (!CreatePolygonFillStyle(rst, group, "", "Grid Graticule Surface (1:50000)", 50000, 0, 0, 0,
                              "Grid_Graticule_Surface", &made) ||
      !keep("Grid_Graticule_Surface"))
    return -1;
  const char* const names[4] = {"Grid Left Heading (1:50000)", "Grid Center Heading (1:50000)",
                                "Grid Right Heading (1:50000)", nullptr};
  const char* left = "Grid_LeftHeding";
  const char* centre = "Grid_CentreHeding";
  const char* right = "Grid_RightHeding";
  const char* none = nullptr;
  // The pointers go in with the wanted keys and are read after the call as the keys made, which is
  // why they are passed by address. The fourth corner has neither a name nor a key and is not
  // tested afterwards.
  const char** made4[4] = {&left, &centre, &right, &none};
  if (!CreateCornerTextStyles(rst, group, "", "Font 1", 2.0, 50000, 0, 0, 0, 0, 0, 0, names, made4) || !left ||
      !centre || !right)
    return -1;
  // All three are copied before the first Add, so that the later ones do not depend on the
  // pointers handed back staying valid.
  const std::string leftKey = left, centreKey = centre, rightKey = right;
  keys->Add("Grid_LeftHeding", leftKey.c_str());
  keys->Add("Grid_CentreHeding", centreKey.c_str());
  keys->Add("Grid_RightHeding", rightKey.c_str());
  if (!CreateVectorTextStyle(rst, group, "", "Grid Left Heading (1:50000)", 50000, 0, 0, 0, "Font 1", 2.5, 0, 0, 0, 0,
                             "Grid_SpecialLabel", &made) ||
      !keep("Grid_SpecialLabel"))
    return -1;
  if (!CreateVectorTextStyle(rst, group, "", "Grid Left Heading (1:50000)", 50000, 0, 0, 0, "Font 1", 2.5, 0, 0, 0, 0,
                             "Grid_SpecialHeding", &made) ||
      !keep("Grid_SpecialHeding"))
    return -1;
  if (!CreateVectorTextStyle(rst, group, "", "Grid Cross Standard (1:50000)", 50000, 0, 0, 0, "Font 1", 5.0, 0, 0, 0, 0,
                             "Grid_CrossHeding", &made) ||
      !keep("Grid_CrossHeding"))
    return -1;
  return group;
}

// Adds the border line style to an existing table and enters its key under Grid_BorderLine, where
// PostDeserializeChildren looks for it. On failure the key table is left as it was.
void SRDGrid::CreateBorderLineStyle(int group, int code) {
  RSTAbstract* table = GetRST();
  // -1 is what CreateGroup gives when it fails, so it is no group to put a style in.
  if (!table || group == -1) return;
  (void)code;
  const char* made = nullptr;
  // The table gives the code: the code of another style would replace it.
  if (!CreateSolidLineStyle(table, group, "", "Grid Border Line Standard (1:50000)", 50000, 0, 0, 0, 0.1, 0,
                            "Grid_BorderLine", &made) ||
      !made)
    return;
  const std::string key = made;
  GetKeyTable().Add("Grid_BorderLine", key.c_str());
}

// ----------------------------------------------------------------- setters

void SRDGrid::Changed() {
  // The common end of the setters that have altered something. It only marks the grid as changed
  // and in need of new shapes; drawing them is a separate step, so several setters may run before
  // one regeneration.
  SetChanged();
  SetNeedsRegeneration();
}

// Setting the value already held does nothing, which spares a needless regeneration. There is no
// range check: whatever value is passed gets stored.
#define ZYQ_GRID_INT_SETTER(Name, member) \
  void SRDGrid::Name(int32_t value) {     \
    if (value == member) return;          \
    member = value;                       \
    Changed();                            \
  }
// A difference below kTiny is dropped and the old value stays, so rounding in a dialog or a unit
// conversion does not count as a change.
#define ZYQ_GRID_DOUBLE_SETTER(Name, member)       \
  void SRDGrid::Name(double value) {               \
    if (std::fabs(value - member) < kTiny) return; \
    member = value;                                \
    Changed();                                     \
  }

ZYQ_GRID_INT_SETTER(SetKeepCountsEqual, keepCountsEqual)
ZYQ_GRID_INT_SETTER(SetKeepWidthHeightEqual, keepWidthHeightEqual)
ZYQ_GRID_INT_SETTER(SetUseStartingPoint, useStartingPoint)
ZYQ_GRID_INT_SETTER(SetGridUnits, unitsMode)
ZYQ_GRID_INT_SETTER(SetCountSpacingPrio, countSpacingPrio)
ZYQ_GRID_INT_SETTER(SetHeadingStyle, headingStyle)
ZYQ_GRID_DOUBLE_SETTER(SetDistanceHeading2Grid, headingDistance)
ZYQ_GRID_DOUBLE_SETTER(SetGraticuleThickness, graticuleThickness)
ZYQ_GRID_INT_SETTER(SetTopHeading, topHeading)
ZYQ_GRID_INT_SETTER(SetBottomHeading, bottomHeading)
ZYQ_GRID_INT_SETTER(SetLeftHeading, leftHeading)
ZYQ_GRID_INT_SETTER(SetRightHeading, rightHeading)
ZYQ_GRID_INT_SETTER(SetGridType, gridType)
ZYQ_GRID_INT_SETTER(SetReverseRows, reverseRows)
ZYQ_GRID_INT_SETTER(SetReverseColumns, reverseColumns)
ZYQ_GRID_INT_SETTER(SetGridBorder, gridBorder)
ZYQ_GRID_INT_SETTER(SetBorderKind, borderKind)
ZYQ_GRID_INT_SETTER(SetStartingNum, startingNum)
ZYQ_GRID_INT_SETTER(SetShowHeadingUnits, showHeadingUnits)
ZYQ_GRID_INT_SETTER(SetLabelEastKeepEqual, eastKeepEqual)
ZYQ_GRID_INT_SETTER(SetLabelNorthKeepEqual, northKeepEqual)

void SRDGrid::SetRows(int32_t value) {
  // 0 and negative counts are ignored and large ones cut, so 1500 is stored as 1000. The columns
  // are not touched, even with keepCountsEqual set.
  if (value > 0 && value != rows) {
    rows = std::min(value, kMostLines);
    Changed();
  }
}

void SRDGrid::SetColumns(int32_t value) {
  // Same rules as for the rows, which in turn stay as they are.
  if (value > 0 && value != columns) {
    columns = std::min(value, kMostLines);
    Changed();
  }
}

void SRDGrid::SetRowHeight(double value) {
  // The negated test refuses NaN as well as 0 and negative heights.
  if (!(value > 0)) return;
  // Set before the comparison, so that giving the present height once more still marks it as set.
  rowHeightSet = 1;
  if (std::fabs(value - rowHeight) < kTiny) return;
  rowHeight = value;
  Changed();
}

void SRDGrid::SetColumnWidth(double value) {
  // Checks, flag and comparison come in the same order as in SetRowHeight, for the same reasons.
  if (!(value > 0)) return;
  columnWidthSet = 1;
  if (std::fabs(value - columnWidth) < kTiny) return;
  columnWidth = value;
  Changed();
}

void SRDGrid::SetStartingPoint(double x, double y, double z) {
  // Only x and y decide whether the point is new; a call that differs in z alone leaves startZ as
  // it was.
  if (std::fabs(x - startX) < kTiny && std::fabs(y - startY) < kTiny) return;
  startX = x, startY = y, startZ = z;
  Changed();
}

// The format families exclude one another: choosing one sets the others
// to their "not in use" values, which set nothing further.
void SRDGrid::SetNumberFormats(int32_t* member, int32_t value) {
  // Switching off a family that is already off ends here and causes no further Changed.
  if (value == *member) return;
  *member = value;
  Changed();
}

// The value 2 means "not in use" and touches nothing else. Any other value switches off the two
// other families but not the column format, which may be in use together with the row format.
void SRDGrid::SetThematicRowFormat(int32_t value) {
  SetNumberFormats(&thematicRowFormat, value);
  if (value != 2) {
    SetGeoPapFormat(9);
    SetLatLongFormat(3);
  }
}

void SRDGrid::SetThematicColumnFormat(int32_t value) {
  SetNumberFormats(&thematicColumnFormat, value);
  if (value != 2) {
    SetGeoPapFormat(9);
    SetLatLongFormat(3);
  }
}

// Here 9 is the value for "not in use". The calls between these setters cannot go round in
// circles, because each passes on a "not in use" value, for which the called setter skips its own
// block.
void SRDGrid::SetGeoPapFormat(int32_t value) {
  SetNumberFormats(&geoPapFormat, value);
  if (value != 9) {
    SetLatLongFormat(3);
    SetThematicRowFormat(2);
    SetThematicColumnFormat(2);
  }
}

// For example, SetLatLongFormat(0) on a new grid stores 0, moves geoPapFormat from 0 to 9 and
// finds both thematic formats at 2 already, so Changed runs twice.
void SRDGrid::SetLatLongFormat(int32_t value) {
  SetNumberFormats(&latLongFormat, value);
  if (value != 3) {
    SetGeoPapFormat(9);
    SetThematicRowFormat(2);
    SetThematicColumnFormat(2);
  }
}

// The label formats form a pair of their own, with the same "not in use" values 9 and 3; the
// heading formats above are not affected by them.
void SRDGrid::SetGeoPapFormatLabel(int32_t value) {
  SetNumberFormats(&geoPapFormatLabel, value);
  if (value != 9) SetLatLongFormatLabel(3);
}

void SRDGrid::SetLatLongFormatLabel(int32_t value) {
  SetNumberFormats(&latLongFormatLabel, value);
  if (value != 3) SetGeoPapFormatLabel(9);
}

void SRDGrid::SetStartingLetter(const char* value) {
  if (!value) return;
  // Cut before the comparison; otherwise a text that is too long would differ from the stored one
  // at every call and count as a change each time. An empty text is accepted, null is not.
  const std::string letters = CutLetters(value);
  if (letters == startingLetter) return;
  startingLetter = letters;
  Changed();
}

namespace {

// Compares without regard to case, so a unit that differs only in its capitals keeps the stored
// spelling. The result tells the setter whether to call Changed.
int SetUnit(std::string* member, const char* unit) {
  if (!unit || !strcasecmp(unit, member->c_str())) return 0;
  *member = unit;
  return 1;
}

}  // namespace

void SRDGrid::SetSpacingUnit(const char* unit) {
  if (SetUnit(&spacingUnit, unit)) Changed();
}

void SRDGrid::SetHeadingUnit(const char* unit) {
  if (SetUnit(&headingUnit, unit)) Changed();
}

void SRDGrid::SetLabelUnit(const char* unit) {
  if (SetUnit(&labelUnit, unit)) Changed();
}

void SRDGrid::SetCrossSize(double value) {
  // 0 is refused here although the file reader accepts it; GetCrossSize reads a stored 0 as a size
  // derived from the column width.
  if (!(value > 0) || value == crossSize) return;
  crossSize = value;
  Changed();
}

void SRDGrid::SetLabelEastPlacement(int32_t value) {
  // Only negative values are refused; there is no upper limit, here or in the file reader.
  if (value < 0 || value == eastPlacement) return;
  eastPlacement = value;
  Changed();
}

void SRDGrid::SetLabelNorthPlacement(int32_t value) {
  if (value < 0 || value == northPlacement) return;
  northPlacement = value;
  Changed();
}

namespace {

// Shared by the four label offsets: a negative offset is ignored and an equal one is no change.
// The return value tells the setter whether to call Changed.
int SetOffset(double* member, double value) {
  if (value < 0 || value == *member) return 0;
  *member = value;
  return 1;
}

}  // namespace

void SRDGrid::SetLabelEastVerOffset(double value) {
  if (SetOffset(&eastVer, value)) Changed();
}
void SRDGrid::SetLabelEastHorOffset(double value) {
  if (SetOffset(&eastHor, value)) Changed();
}
void SRDGrid::SetLabelNorthVerOffset(double value) {
  if (SetOffset(&northVer, value)) Changed();
}
void SRDGrid::SetLabelNorthHorOffset(double value) {
  if (SetOffset(&northHor, value)) Changed();
}

// Switches the grid to degrees and spreads its present counts over the area: 20 columns over 10
// degrees give a width of 0.5. Without any area it returns 0 before altering anything. The members
// are written directly, so there is a single Changed at the end, and it comes even if all values
// were the same.
int SRDGrid::SetGeographic(TYRNMapArea* area) {
  if (!area) area = GetApplyArea();
  if (!area) return 0;
  unitsMode = 2;
  spacingUnit = headingUnit = NLSLookup("@@Degrees");
  // Counts from 1 to 200 are kept and all others become 200, which also rules out a division by 0
  // below.
  if (columns > 200 || columns < 1) columns = 200;
  if (rows > 200 || rows < 1) rows = 200;
  const ANCRect g = area->GetGroundRect();
  // Must be saved before the next line overwrites it, as the cross size is scaled by the ratio of
  // the two widths.
  const double oldWidth = columnWidth;
  columnWidth = (g.x1 - g.x0) / columns;
  rowHeight = (g.y1 - g.y0) / rows;
  latLongFormat = 0;
  // Keeps the cross in proportion to the cells: with a width going from 1000 to 0.5, a cross of
  // 200 becomes 0.1. The -1 mark must not be scaled, or it would no longer be recognised.
  if (crossSize != -1.0 && std::fabs(oldWidth) > kTiny) crossSize *= columnWidth / oldWidth;
  Changed();
  return 1;
}

// ----------------------------------------------------------------- getters

int32_t SRDGrid::GetLabelEastPlacement(int asPlacement) const {
  // With asPlacement the stored 0 to 3 become 1 to 4, and 4 becomes 9; without it the stored
  // number comes back.
  if (!asPlacement) return eastPlacement;
  return eastPlacement == 4 ? 9 : eastPlacement + 1;
}

int32_t SRDGrid::GetLabelNorthPlacement(int asPlacement) const {
  // The stored 0 to 3 become 5 to 8 here, so they cannot be confused with the east values; 4 gives
  // 9 for both directions.
  if (!asPlacement) return northPlacement;
  return northPlacement == 4 ? 9 : northPlacement + 5;
}

GDBVertex SRDGrid::GetLabelOffset(int which) const {
  // 1 asks for the east offset and any other number for the north one; the horizontal part is x
  // and the vertical part is y.
  return which == 1 ? GDBVertex{eastHor, eastVer, 0} : GDBVertex{northHor, northVer, 0};
}

double SRDGrid::GetCrossSize(int asStored) const {
  // In mode 0 the size is held in paper units and converted through the area's PaperToGround,
  // unless the caller wants it as stored. With no area to convert by, the result is 0.
  if (unitsMode == 0) {
    if (asStored) return crossSize;
    TYRNMapArea* area = GetGenerationArea();
    return area ? area->PaperToGround(crossSize) : 0.0;
  }
  // In the other modes 0 stands for a fifth of the column width, so a width of 50 gives a cross of
  // 10. Any other stored value, the -1 mark included, is returned as it is, and asStored makes no
  // difference.
  return crossSize == 0 ? columnWidth / 5 : crossSize;
}

int SRDGrid::UpdatePreview(int on) {
  DebugOver(1, "<%s::UpdatePreview(VDS)>\n", GetClassName());
  return on != 0;
}

// ------------------------------------------------------------- generation

void SRDGrid::DestroyCrosses() {
  // The list is emptied only after the loop, so the loop relies on DestroyNow not altering this
  // vector. Without the clear, the next call would destroy the same crosses again.
  for (SRDCross* cross : crosses) cross->DestroyNow();
  crosses.clear();
}

void SRDGrid::DestroyLabels() {
  for (SRDGridLabel* label : labels) label->DestroyNow();
  labels.clear();
}

void SRDGrid::DestroyRespond() {
  // After the base class has done its part the pointers are only dropped; unlike DestroyCrosses
  // and DestroyLabels, no DestroyNow is called on the objects here.
  SRDOverlayable::DestroyRespond();
  crosses.clear();
  labels.clear();
  walker = nullptr;
}

// ----------------------------------------------------------------- storage

int SRDGrid::CommonSerialize(PTNSubTree* tree) const {
  DebugOver(1, "<%s::CommonSerialize(PTNSubTree*) called>\n", GetClassName());
  if (!tree) return 0;
  auto integer = [&](const char* key, int32_t value) { tree->AddChild(new PTNInteger(key, value)); };
  auto real = [&](const char* key, double value) { tree->AddChild(new PTNDouble(key, value)); };
  // The unit is written as TranslateBackLinearUnit gives it and read back through NLSLookup, so
  // the two belong together. If there is no translation the text is written as it is held; free
  // accepts the null of that case.
  auto unit = [&](const char* key, const std::string& value) {
    char* back = TranslateBackLinearUnit(value.c_str());
    tree->AddChild(new PTNString(key, back ? back : value.c_str()));
    std::free(back);
  };
  integer("Grid_Units", unitsMode);
  integer("Count_Spacing_Prio", countSpacingPrio);
  integer("Heading_Style", headingStyle);
  integer("Top_Heading", topHeading);
  integer("Bottom_Heading", bottomHeading);
  integer("Left_Heading", leftHeading);
  // The key's spelling is part of the file format: CommonDeserialize looks for exactly this text,
  // so changing it would lose the setting from stored grids.
  integer("Rihgt_Heading", rightHeading);
  integer("Rows", rows);
  integer("Columns", columns);
  integer("Keep_Counts_Equal", keepCountsEqual);
  integer("Keep_WidthHeight_Equal", keepWidthHeightEqual);
  integer("Use_Starting_Point", useStartingPoint);
  real("Distance_Heading2Grid", headingDistance);
  real("Row_Height", rowHeight);
  real("Column_Width", columnWidth);
  real("X_StartingPoint", startX);
  real("Y_StartingPoint", startY);
  real("Z_StartingPoint", startZ);
  tree->AddChild(new PTNString("Starting_Letter", startingLetter.c_str()));
  integer("Starting_Num", startingNum);
  integer("Thematic_Row_Format", thematicRowFormat);
  integer("Thematic_Column_Format", thematicColumnFormat);
  integer("GeoPap_Format", geoPapFormat);
  integer("GeoPap_Format_Label", geoPapFormatLabel);
  integer("LatLong_Format", latLongFormat);
  integer("LatLong_Format_Label", latLongFormatLabel);
  integer("Grid_Type", gridType);
  real("Graticule_Thickness", graticuleThickness);
  integer("Display_Grids", displayGrids);
  integer("Reverse_Rows", reverseRows);
  integer("Reverse_Columns", reverseColumns);
  unit("Grid_SpacingUnit", spacingUnit);
  unit("Grid_HeadingUnit", headingUnit);
  integer("Grid_Show_Heading_Units", showHeadingUnits);
  // Written as a boolean node, which the reader fetches with GetChildAsBool; the kind of node must
  // match on both sides.
  tree->AddChild(new PTNBool("Grid_Border", gridBorder != 0));
  real("Grid_Cross_Size", crossSize);
  integer("Grid_Label_East_Plac", eastPlacement);
  integer("Grid_Label_North_Plac", northPlacement);
  tree->AddChild(new PTNBool("Grid_Label_East_Plac_Keep_Equal", eastKeepEqual != 0));
  tree->AddChild(new PTNBool("Grid_Label_North_Plac_Keep_Equal", northKeepEqual != 0));
  real("Grid_Label_East_Plac_Ver", eastVer);
  real("Grid_Label_East_Plac_Hor", eastHor);
  real("Grid_Label_North_Plac_Ver", northVer);
  real("Grid_Label_North_Plac_Hor", northHor);
  return SRDOverlayable::CommonSerialize(tree);
}

// A file is outside input: values outside what the setters take keep the
// setting as it was, and the counts never exceed what a generation draws.
int SRDGrid::CommonDeserialize(const PTNSubTree* tree) {
  DebugOver(1, "<%s::CommonDeserialize(PTNSubTree*) called>\n", GetClassName());
  if (!tree) return 0;
  // A missing key leaves the member alone, so the setting from the constructor stays. These
  // helpers write to the members directly: no Changed is called and the format families do not
  // switch one another off.
  auto integer = [&](const char* key, int32_t* member) {
    if (HasKey(tree, key)) *member = tree->GetChildAsInteger(key);
  };
  // NaN and infinite values are dropped, as they would spread through every coordinate worked out
  // from them.
  auto real = [&](const char* key, double* member) {
    if (HasKey(tree, key)) {
      const double value = tree->GetChildAsDouble(key);
      if (std::isfinite(value)) *member = value;
    }
  };
  auto boolean = [&](const char* key, int32_t* member) {
    if (HasKey(tree, key)) *member = tree->GetChildAsBool(key) ? 1 : 0;
  };
  // Follows SetRows and SetColumns: 0 or less is ignored, and 5000 is taken as 1000.
  auto count = [&](const char* key, int32_t* member) {
    if (!HasKey(tree, key)) return;
    const int value = tree->GetChildAsInteger(key);
    if (value > 0) *member = std::min(value, kMostLines);
  };
  // Used for the spacings, which must be above 0 just as in SetRowHeight and SetColumnWidth.
  auto positive = [&](const char* key, double* member) {
    if (!HasKey(tree, key)) return;
    const double value = tree->GetChildAsDouble(key);
    if (value > 0 && std::isfinite(value)) *member = value;
  };
  auto notNegative = [&](const char* key, double* member) {
    if (!HasKey(tree, key)) return;
    const double value = tree->GetChildAsDouble(key);
    if (value >= 0 && std::isfinite(value)) *member = value;
  };
  auto unit = [&](const char* key, std::string* member) {
    if (HasKey(tree, key)) *member = NLSLookup(Text(tree->GetChildAsString(key)));
  };
  integer("Grid_Units", &unitsMode);
  integer("Count_Spacing_Prio", &countSpacingPrio);
  integer("Heading_Style", &headingStyle);
  integer("Top_Heading", &topHeading);
  integer("Bottom_Heading", &bottomHeading);
  integer("Left_Heading", &leftHeading);
  integer("Rihgt_Heading", &rightHeading);
  count("Rows", &rows);
  count("Columns", &columns);
  integer("Keep_Counts_Equal", &keepCountsEqual);
  integer("Keep_WidthHeight_Equal", &keepWidthHeightEqual);
  integer("Use_Starting_Point", &useStartingPoint);
  real("Distance_Heading2Grid", &headingDistance);
  positive("Row_Height", &rowHeight);
  positive("Column_Width", &columnWidth);
  real("X_StartingPoint", &startX);
  real("Y_StartingPoint", &startY);
  real("Z_StartingPoint", &startZ);
  // The same cut as in SetStartingLetter; CutLetters also copes with a null text.
  if (HasKey(tree, "Starting_Letter")) startingLetter = CutLetters(tree->GetChildAsString("Starting_Letter"));
  integer("Starting_Num", &startingNum);
  integer("Thematic_Row_Format", &thematicRowFormat);
  integer("Thematic_Column_Format", &thematicColumnFormat);
  integer("GeoPap_Format", &geoPapFormat);
  integer("GeoPap_Format_Label", &geoPapFormatLabel);
  integer("LatLong_Format", &latLongFormat);
  integer("LatLong_Format_Label", &latLongFormatLabel);
  integer("Grid_Type", &gridType);
  real("Graticule_Thickness", &graticuleThickness);
  integer("Display_Grids", &displayGrids);
  integer("Reverse_Rows", &reverseRows);
  integer("Reverse_Columns", &reverseColumns);
  unit("Grid_SpacingUnit", &spacingUnit);
  unit("Grid_HeadingUnit", &headingUnit);
  integer("Grid_Show_Heading_Units", &showHeadingUnits);
  boolean("Grid_Border", &gridBorder);
  if (HasKey(tree, "Grid_Cross_Size")) {
    const double value = tree->GetChildAsDouble("Grid_Cross_Size");
    // Besides positive sizes this lets in 0, for a size taken from the column width, and -1 for a
    // size not set.
    if ((value >= 0 || value == -1.0) && std::isfinite(value)) crossSize = value;
  }
  auto placement = [&](const char* key, int32_t* member) {
    if (HasKey(tree, key) && tree->GetChildAsInteger(key) >= 0) *member = tree->GetChildAsInteger(key);
  };
  placement("Grid_Label_East_Plac", &eastPlacement);
  placement("Grid_Label_North_Plac", &northPlacement);
  boolean("Grid_Label_East_Plac_Keep_Equal", &eastKeepEqual);
  boolean("Grid_Label_North_Plac_Keep_Equal", &northKeepEqual);
  notNegative("Grid_Label_East_Plac_Ver", &eastVer);
  notNegative("Grid_Label_East_Plac_Hor", &eastHor);
  notNegative("Grid_Label_North_Plac_Ver", &northVer);
  notNegative("Grid_Label_North_Plac_Hor", &northHor);
  // Display_Grids with the value 0 overrides the stored Grid_Type, so this has to stand after both
  // have been read. Without the key displayGrids keeps its default of 1 and the type stands as
  // read.
  if (displayGrids == 0) gridType = 1;
  return SRDOverlayable::CommonDeserialize(tree);
}

// Runs the base class first and then takes over the settings if the quick style's element is a
// grid. The result is that of the base class, whether or not settings were copied.
int SRDGrid::SetFromQuickStyle(TYRNObject* quickStyle, int sendEvent) {
  const int done = SRDOverlayable::SetFromQuickStyle(quickStyle, sendEvent);
  if (auto* other = dynamic_cast<SRDGrid*>(GetQuickStyleElement(quickStyle))) {
    // The label unit belongs to this grid and must outlast the quick style; saving it keeps that
    // true even if CopySettings should come to include it.
    const std::string keptLabelUnit = labelUnit;
    CopySettings(*other);
    labelUnit = keptLabelUnit;
    Changed();
  }
  return done;
}

// Runs once the children exist. It finds the labels or crosses among them by type and puts them
// back in the lists; if there are none, it checks that the styles fit the units mode and otherwise
// adapts the grid and draws it anew.
void SRDGrid::PostDeserializeChildren(const PTNSubTree* node) {
  if (!node) return;
  std::vector<SRDGridLabel*> foundLabels;
  std::vector<SRDCross*> foundCrosses;
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (auto* label = dynamic_cast<SRDGridLabel*>(child)) foundLabels.push_back(label);
    if (auto* cross = dynamic_cast<SRDCross*>(child)) foundCrosses.push_back(cross);
  }
  if (!foundLabels.empty()) {
    // A list that already has entries is left alone. Finding any label ends the work here, before
    // crosses or styles are looked at and without a regeneration.
    if (labels.empty()) labels = foundLabels;
    return;
  }
  if (!foundCrosses.empty()) {
    if (crosses.empty()) crosses = foundCrosses;
    return;
  }
  RSTAbstract* table = GetRST();
  // True only if there is a table, the grid's key leads to a real key and the table holds that
  // style. The real key is handed out only in that case, so surface stays empty otherwise.
  auto has = [&](const char* virtualKey, std::string* real = nullptr) {
    std::string key;
    const int found = table && GetREPStyleKey(virtualKey, &key) && table->StyleExists(key.c_str());
    if (found && real) *real = key;
    return found;
  };
  // Mode 2 needs the graticule surface and the other modes need the border line. If the right one
  // is there, or the grid belongs to a quick style, nothing has to be adapted.
  if (has(unitsMode == 2 ? "Grid_Graticule_Surface" : "Grid_BorderLine") || IsParentQuickStyle()) return;
  std::string surface;
  const int hasSurface = has("Grid_Graticule_Surface", &surface);
  // Past the return above the style of the grid's own mode is missing, so whatever is found here
  // is the style of the other mode.
  if (hasSurface || has("Grid_BorderLine")) gridBorder = 0;
  if (unitsMode != 2) {
    borderKind = 2;
    if (!has("Grid_BorderLine") && hasSurface) {
      // The surface style is fetched only for its group, so that the new border line lands beside
      // it. If it cannot be fetched, the grid goes on without a border line style.
      ARTStyle_t* style = table->GetStyleByKey(surface.c_str());
      if (style) CreateBorderLineStyle(style->group, style->id);
    }
  }
  SetNeedsRegeneration();
  // Has to come after the border settings and the new style, since the shapes are made from them.
  Regenerate(1, 1);
  PostMessageText("Grid has been modified.");
}

// ------------------------------------------------------------ quick style

QSTGrid::QSTGrid(TYRNObject* parent, const char* name, SRDObject* element, int deletable)
    : SRDQuickStyle(parent, name, deletable) {
  mcRegisterTYRNClass("QSTGrid", "SRDQuickStyle", CreateFromTree);
  SetElement(element ? new SRDGrid(this, "@@Grid", element, "@@Grid", GetRST(), this, 1)
                     : new SRDGrid(this, "@@Grid", this, 1, 1, 1, 4));
}

QSTGrid::QSTGrid(TYRNObject* parent, const char* name) : SRDQuickStyle(parent, name) {
  // Sets no element, unlike the constructor above, which makes one at once.
  mcRegisterTYRNClass("QSTGrid", "SRDQuickStyle", CreateFromTree);
}

TYRNObject* QSTGrid::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return SRDCreateFromTree<QSTGrid>(parent, name, tree);
}

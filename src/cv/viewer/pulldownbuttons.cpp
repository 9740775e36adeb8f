// The pull-down buttons of the tool bars (enhancement, contrast, brightness, selection, drawing, erasing,
// spatial query and measuring, with their items) and the colour and style buttons of vector drawing.
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/color.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/measureunits.h"
#include "cv/editing/pullicon.h"
#include "cv/editing/pvdtoolbarmanager.h"
#include "cv/editing/selectionstyles.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/fieldlist.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewerhelpers.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewwindowcommands.h"
#include "gearkit/iconmanager.h"
#include "gearkit/wpref.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// Pixels of this colour in the tool bitmaps give way to a background colour in
// PrepareIconRecolored. The pull-down items and the style buttons both use it, so a bitmap drawn
// with another key would keep its key colour on screen.
const XOMColor kKeyColour(0, 255, 255);

// The two backgrounds an item's picture is shown on: the button's and the
// pop-up list's.
struct Backgrounds {
  XOMColor button;
  XOMColor menu;
};

// Without a window both backgrounds are the menu colour, and without a display the menu colour
// falls back to the grey 192, 192, 192. FillIcon's callees therefore get two usable colours in
// every case.
Backgrounds BackgroundsOf(WUXWindow* window) {
  WUXDisplay* display = window ? window->GetDisplay() : nullptr;
  const XOMColor menu = display ? display->GetMenuColor() : XOMColor(192, 192, 192);
  return {window ? window->GetBackground() : menu, menu};
}

// ---- what the items run ----

// The action of the name, when its rules allow it.
void* InvokeNamed(void* name, void*) {
  // The item's data pointer is the action's name, looked up at the moment of the click and not
  // when the item is built. An unknown name makes the click do nothing and answer null.
  TYRNAction* action = FindAction(static_cast<const char*>(name));
  return action ? TYRNAction::InvokeIfSensitive(action, nullptr, 0, nullptr) : nullptr;
}

void* InstallMode(void* modeName, void*) {
  // The selection items pass their own item name as the mode name, so renaming a row in
  // FillSelection also changes the mode it asks for.
  ElementCB(1, static_cast<const char*>(modeName));
  return nullptr;
}

// The window arrives as the item's data and the command as its argument, in the order FillMeasure
// gives them to AddIcon. The casts check nothing, so the two must not be swapped there.
void* StartMeasuring(void* window, void* command) {
  ViewerStartDrawingMode(static_cast<TYRNViewWindow*>(window), static_cast<const char*>(command));
  return nullptr;
}

void* OpenQuery(void*, void*) { return QueryCB(); }

// An unset preference counts as on, and so does any text other than "False" in whatever case: null
// gives 1, "false" gives 0, an empty string gives 1.
int AddsToSelection() {
  const char* value = WPrefFetch("AddtoSelection");
  return !value || strcasecmp(value, "False") != 0;
}

// Reads the present preference and stores its opposite, so the outcome depends on the preference
// and not on the mark shown in the list.
void* ToggleAddToSelection(void*, void*) {
  TKVAppPreferences::SetAddtoSelection(!AddsToSelection());
  return nullptr;
}

// The two unused parameters give this the shape of a state callback. FillEnhance uses it twice:
// called directly for the item's first mark, and handed over as the callback that reports the
// state later.
int TailTrimState(void*, void*) { return TrimHolder::Instance()->tailTrim; }
int ExcludeMinMaxState(void*, void*) { return TrimHolder::Instance()->excludeMinimum; }
// The item's argument points at its entry in kTrimFractions. Both values are doubles that may
// differ in their last bits, hence the tolerance of 1e-9, far below the 0.01 between neighbouring
// entries, so at most one of the five can match.
int TrimState(void*, void* fraction) {
  return std::fabs(TrimHolder::Instance()->trim - *static_cast<const double*>(fraction)) < 1e-9;
}

// ---- building the items ----

// An icon item: its picture on the button's and the list's background;
// sticky items stay the button's item once chosen, one-shot ones give the
// item before back.
JTIconItem* AddIcon(JTPullIcon* icon, const Backgrounds& ground, const char* name, const char* file, const char* label,
                    JTIconCallback run, void* data, void* argument, int sticky, int oneShot, int remembered,
                    const char* rule) {
  // The background is worked into the picture itself, so one file yields two images, one for each
  // place it is shown. A row without a file, such as the Reset items, gets null for both and shows
  // its label alone.
  WUXImage* menuImage = file ? PrepareIconRecolored(file, &kKeyColour, &ground.menu) : nullptr;
  WUXImage* buttonImage = file ? PrepareIconRecolored(file, &kKeyColour, &ground.button) : nullptr;
  return icon->AddItem(name, menuImage, buttonImage, label, run, data, argument, sticky, oneShot, remembered, 0, rule,
                       nullptr);
}

// The strings are handed on as raw pointers and reach the callbacks at a later click, so they must
// be literals or live as long. The action stays null in rows whose callback does not run a named
// action.
struct IconRow {
  const char* name;
  const char* icon;
  const char* label;
  const char* action;
};

// The last column must be a name that FindAction knows; with any other the item still appears but
// choosing it does nothing.
const IconRow kEnhancements[] = {{"None", "lutnone.bmp", "@@None", "NoEnhancement"},
                                 {"Linear", "lutline.bmp", "@@Linear", "LinearEnhancement"},
                                 {"Root", "lutroot.bmp", "@@Root", "RootEnhancement"},
                                 {"Adaptive", "lutcombo.bmp", "@@Adaptive", "AdaptiveEnhancement"},
                                 {"Equalization", "lutequal.bmp", "@@Equalization", "EqualizationEnhancement"},
                                 {"Infrequency", "lutinfrq.bmp", "@@Infrequency", "InfrequencyEnhancement"}};
// Runs parallel to kTrimFractions and to the loop in FillEnhance: index 2 gives the item
// "SetTrim3", the label "3", the action "SetTrim_3.0" and the fraction 0.03. A new step has to be
// added to both arrays and to the loop's bound of 5.
const char* const kTrimActions[] = {"SetTrim_1.0", "SetTrim_2.0", "SetTrim_3.0", "SetTrim_4.0", "SetTrim_5.0"};
// In static storage because each trim item keeps the address of its entry for TrimState, which
// reads it long after FillEnhance has returned.
const double kTrimFractions[] = {0.01, 0.02, 0.03, 0.04, 0.05};

// The six enhancements are sticky, so the button takes over the last one chosen. The two checks
// and the trim submenu follow behind separators and report their state through callbacks that read
// TrimHolder.
void FillEnhance(JTPullIcon* icon, const Backgrounds& ground) {
  for (const IconRow& row : kEnhancements)
    AddIcon(icon, ground, row.name, row.icon, row.label, InvokeNamed, const_cast<char*>(row.action), nullptr, 1, 0, 0,
            nullptr);
  icon->AddSeparator("Separator1", nullptr, nullptr, nullptr, nullptr, nullptr);
  icon->AddCheckItem("TailTrim", "@TailTrim:Tail Trim", InvokeNamed, const_cast<char*>("TailTrimEnhancement"), nullptr,
                     TailTrimState(nullptr, nullptr), 0, nullptr, nullptr, TailTrimState);
  icon->AddCheckItem("ExcludeMinMax", "@ExcludeMinMax:Exclude Min/Max", InvokeNamed,
                     const_cast<char*>("ExcMinMaxEnhancement"), nullptr, ExcludeMinMaxState(nullptr, nullptr), 0,
                     nullptr, nullptr, ExcludeMinMaxState);
  icon->AddSeparator("Separator1", nullptr, nullptr, nullptr, nullptr, nullptr);
  // Kept because the check items below take it as their parent; passing null there, as the two
  // checks above do, would put them in the main list.
  JTIconItem* trim =
      icon->AddSubMenu("SetTrim", NLSLookup("@SetTrim:Set Trim %"), nullptr, nullptr, nullptr, 0, nullptr, nullptr);
  for (int i = 0; i < 5; ++i) {
    const std::string name = "SetTrim" + std::to_string(i + 1);
    const std::string label = "@@" + std::to_string(i + 1);
    // The list shows the present trim; the second starts checked.
    icon->AddCheckItem(name.c_str(), NLSLookup(label.c_str()), InvokeNamed, const_cast<char*>(kTrimActions[i]),
                       const_cast<double*>(&kTrimFractions[i]), i == 1, 0, nullptr, trim, TrimState);
  }
}

// Taking the rows as a reference to an array of exactly three lets the compiler refuse a table of
// another length. The order matters too: the first two rows, up and down, are sticky, while the
// third, Reset, is not and so does not become the button's item.
void FillLevels(JTPullIcon* icon, const Backgrounds& ground, const IconRow (&rows)[3]) {
  for (int i = 0; i < 3; ++i)
    AddIcon(icon, ground, rows[i].name, rows[i].icon, rows[i].label, InvokeNamed, const_cast<char*>(rows[i].action),
            nullptr, i < 2, 0, 0, nullptr);
}

const IconRow kContrast[3] = {{"ContrastUp", "lut_contrast_up.bmp", "@@Increase", "ContrastInc"},
                              {"ContrastDwn", "lut_contrast_dwn.bmp", "@@Decrease", "ContrastDec"},
                              {"ContrastReset", nullptr, "@@Reset", "ContrastReset"}};
const IconRow kBrightness[3] = {{"BrightnessUp", "lut_bright_up.bmp", "@@Increase", "BrightnessInc"},
                                {"BrightnessDwn", "lut_bright_dwn.bmp", "@@Decrease", "BrightnessDec"},
                                {"BrightnessReset", nullptr, "@@Reset", "BrightnessReset"}};

// The row's name serves as both item name and mode name for InstallMode, which is why the action
// column is null. The table is local, but only its string pointers leave the function, and the
// literals they point to outlive it.
void FillSelection(JTPullIcon* icon, const Backgrounds& ground) {
  const IconRow rows[] = {{"PEDElement", "cv_arrow.bmp", "@@Individual", nullptr},
                          {"PEDSearchCircle", "cv_circsel.bmp", "@@Circular", nullptr},
                          {"PEDSearchArea", "cv_polysel.bmp", "@@Area", nullptr}};
  // Comparing the row's address with the start of the array singles out the first row, so
  // "PEDElement" alone gets the remembered flag. The loop must go by reference, since a copy would
  // have another address.
  for (const IconRow& row : rows)
    AddIcon(icon, ground, row.name, row.icon, row.label, InstallMode, const_cast<char*>(row.name), nullptr, 1, 0,
            &row == rows, nullptr);
}

// Unlike the other lists, each item here carries a rule of its own besides the one on the button.
// The five relations run named actions and are sticky; Query by Example is one-shot, so the button
// returns to the relation chosen before.
void FillSpatialQuery(JTPullIcon* icon, const Backgrounds& ground) {
  struct Row {
    IconRow item;
    const char* rule;
  };
  const Row rows[] = {
      {{"FullyWithin", "cv_sq_fullywithin.bmp", "@FullyWithin:Fully Within", "SQ_FullyWithin"}, "VectorMapSelection"},
      {{"PartiallyWithin", "cv_sq_partiallywithin.bmp", "@PartiallyWithin:Partially Within", "SQ_PartiallyWithin"},
       "VectorMapSelection"},
      {{"WithinDistance", "cv_sq_distance.bmp", "@WithinDistance:Within Distance...", "SQ_WithinDistance"},
       "SelectionAllow"},
      {{"FullyWithinDistance", "cv_sq_fullydistance.bmp", "@FullyWithinDistance:Fully Within Distance...",
        "SQ_FullyWithinDistance"},
       "SelectionAllow"},
      {{"Crosses", "cv_sq_crosses.bmp", "@@Crosses", "SQ_Intersect"}, "VectorMapSelection"}};
  for (const Row& row : rows)
    AddIcon(icon, ground, row.item.name, row.item.icon, row.item.label, InvokeNamed, const_cast<char*>(row.item.action),
            nullptr, 1, 0, 1, row.rule);
  // This check has no state callback. Its mark starts from the preference as it stands when the
  // list is built.
  icon->AddCheckItem("AddToSelection", "@AddToSelection:Add to selection", ToggleAddToSelection, nullptr, nullptr,
                     AddsToSelection(), 0, nullptr, nullptr, nullptr);
  AddIcon(icon, ground, "Query", "cv_qbe.bmp", "@SpatialQuery_QBE:Query by Example...", OpenQuery, nullptr, nullptr, 0,
          1, 1, "ActiveLayerSelectable");
}

// ---- the measuring units ----

struct UnitRow {
  // Identifies the item in its submenu; ChooseUnit compares against it to decide which item gets
  // the mark. It can differ from the value: the row "Decimal Degrees" has the value "Degrees".
  const char* name;
  const char* label;
  // What the preference and the measuring tools call it.
  const char* value;
};

struct UnitList {
  const char* name;
  const char* label;
  // The preference under which the chosen unit's value is kept.
  const char* key;
  // Must equal the value or the name of one of the units, or a first start would show no unit
  // checked. "Degrees" finds its row through the value.
  const char* fallback;
  // Selects the setter in UseUnit: 0 distance, 1 area, 2 angle.
  int which;
  std::vector<UnitRow> units;
};

// Has to stay in static storage and unchanged after start-up, because the check items keep the
// addresses of single unit rows and ChooseUnit finds the list by comparing those addresses.
const UnitList kUnitLists[] = {{"LinearUnits",
                                "@LinearUnits:Linear Units",
                                "Meas-LinearUnit",
                                "Meter",
                                0,
                                {{"Meter", "@@Meter", "Meter"},
                                 {"Km", "@@Kilometer", "Km"},
                                 {"Centimeter", "@@Centimeter", "Centimeter"},
                                 {"Mile", "@@Mile", "Mile"},
                                 {"Yards", "@@Yard", "Yards"},
                                 {"Feet", "@@Feet", "Feet"},
                                 {"Points", "@Meas_Points:Point (paper)", "Points"},
                                 {"Inches", "@Meas_Inches:Inche (paper)", "Inches"},
                                 {"Pica", "@Meas_Picas:Pica (paper)", "Pica"},
                                 {"Millimeters", "@Meas_Milli:Millimeter (paper)", "Millimeters"}}},
                               {"AreaUnits",
                                "@AreaUnits:Area Units",
                                "Meas-AreaUnit",
                                "Square Meters",
                                1,
                                {{"Square Meters", "@SquareMeters:Square Meters", "Square Meters"},
                                 {"Square Kilometers", "@SquareKilometers:Square Kilometers", "Square Kilometers"},
                                 {"Hectares", "@@Hectares", "Hectares"},
                                 {"Acres", "@@Acres", "Acres"},
                                 {"Square Miles", "@SquareMiles:Square Miles", "Square Miles"},
                                 {"Square Feet", "@SquareFeet:Square Feet", "Square Feet"},
                                 {"Square Millimeters", "@Meas_Smm:Square mm (paper)", "Square Millimeters"},
                                 {"Square Inches", "@Meas_SInch:Square Inches (paper)", "Square Inches"}}},
                               {"AngleUnits",
                                "@AngleUnits:Angle Units",
                                "Meas-AngleUnit",
                                "Degrees",
                                2,
                                {{"Decimal Degrees", "@DecimalDegrees:Decimal Degrees", "Degrees"},
                                 {"Deg.Min.Sec.", "@DegMinSec:Deg.Min.Sec.", "Deg.Min.Sec."},
                                 {"Radian", "@@Radian", "Radian"}}}};

// Every number other than 0 and 1 ends at the angle setter, so a fourth list would need a branch
// of its own here.
void UseUnit(int which, const char* value) {
  MeasureUnits* units = GetMeasureUnits();
  if (which == 0)
    units->SetDistanceUnit(value);
  else if (which == 1)
    units->SetAreaUnit(value);
  else
    units->SetAngleUnit(value);
}

// The chosen unit is checked alone in its list, kept in the preferences
// and used by the measuring tools from now on.
void* ChooseUnit(void* submenu, void* row) {
  auto* list = static_cast<JTIconItem*>(submenu);
  const auto* unit = static_cast<const UnitRow*>(row);
  const UnitList* owner = nullptr;
  // A row does not know its list, so the owner is the list whose block of units contains the row's
  // address. That gives the preference key and the setter without storing them in each row.
  for (const UnitList& candidate : kUnitLists)
    if (unit >= candidate.units.data() && unit < candidate.units.data() + candidate.units.size()) owner = &candidate;
  // Comes before any change, so a pointer from elsewhere leaves marks, preference and measuring
  // units as they were.
  if (!list || !unit || !owner) return nullptr;
  // The check items are independent of each other, so the one-of-many behaviour is made here: each
  // child is set to 1 or 0 by comparing its name with the chosen row's.
  for (int i = 0; i < list->GetChildCount(); ++i) {
    JTIconItem* item = list->GetChildItem(i);
    item->SetValue(strcasecmp(item->GetNameRef(), unit->name) == 0);
  }
  // The value is stored, not the name: choosing "Decimal Degrees" stores "Degrees", and the same
  // text goes to the measuring units below.
  WPrefSet(owner->key, unit->value);
  UseUnit(owner->which, unit->value);
  return nullptr;
}

// The tools come first, with the line tool as the remembered one, then one submenu for each unit
// list. The window is kept by the tool items as a plain pointer and is used again at each click,
// so it must outlive them.
void FillMeasure(JTPullIcon* icon, const Backgrounds& ground, TYRNViewWindow* window) {
  struct Tool {
    IconRow item;
    const char* command;
  };
  // The item name and the command are separate columns because they differ for two tools:
  // "MeasureRectangle" starts "MeasureRectangleSquare" and "MeasureEllipse" starts
  // "MeasureEllipseCircle".
  const Tool tools[] = {{{"MeasureLine", "cv_ruler_line.bmp", "@@Line", nullptr}, "MeasureLine"},
                        {{"MeasurePolygon", "cv_ruler_polygon.bmp", "@@Polygon", nullptr}, "MeasurePolygon"},
                        {{"MeasureRectangle", "cv_ruler_rect.bmp", "@@Rectangle", nullptr}, "MeasureRectangleSquare"},
                        {{"MeasureEllipse", "cv_ruler_ellip.bmp", "@@Ellipse", nullptr}, "MeasureEllipseCircle"}};
  for (const Tool& tool : tools)
    AddIcon(icon, ground, tool.item.name, tool.item.icon, tool.item.label, StartMeasuring, window,
            const_cast<char*>(tool.command), 1, 0, &tool == tools, nullptr);
  icon->AddSeparator("Separator1", nullptr, nullptr, nullptr, nullptr, nullptr);
  for (const UnitList& list : kUnitLists) {
    // Serves the unit items twice, as their parent and as the callback data through which
    // ChooseUnit reaches the siblings it has to uncheck.
    JTIconItem* submenu = icon->AddSubMenu(list.name, list.label, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
    // A stored unit is checked; without one the default is, and stored.
    const char* stored = WPrefFetch(list.key);
    // An empty preference counts as unset, so it is replaced by the default as well.
    const bool known = stored && *stored;
    if (!known) WPrefSet(list.key, list.fallback);
    const char* present = known ? stored : list.fallback;
    // By reference, since the address of the row in kUnitLists is passed on; the address of a loop
    // copy would fail the range test in ChooseUnit. The present unit may match by value or by
    // name, so "Degrees" and "Decimal Degrees" both check the first angle row. A stored text that
    // matches neither leaves the list without a mark.
    for (const UnitRow& unit : list.units)
      icon->AddCheckItem(unit.name, unit.label, ChooseUnit, submenu, const_cast<UnitRow*>(&unit),
                         strcasecmp(present, unit.value) == 0 || strcasecmp(present, unit.name) == 0, 0, nullptr,
                         submenu, nullptr);
  }
}

// ---- the pull-downs by button name ----

enum class Kind { kEnhance, kContrast, kBrightness, kSelection, kNewShapes, kSymNewShapes, kErase, kQuery, kMeasure };

// One row describes a whole pull-down: the builder names that ask for it, the kind that picks its
// class and contents, and the texts and rule of its button.
struct Pulldown {
  // A pull-down may be asked for by either of two names; the second is null where there is one
  // name only, and PulldownNamed skips it.
  const char* names[2];
  Kind kind;
  const char* iconName;
  const char* label;
  const char* hint;
  // Null: the joined rules of its action items.
  const char* rule;
};

// A null rule belongs to the kinds filled with action items, whose conditions are collected after
// filling. The null hint of the measuring row is replaced in MakeIcon.
const Pulldown kPulldowns[] = {
    {{"Enhance", nullptr},
     Kind::kEnhance,
     "EnhanceBBD",
     "Enhance",
     "@@Enhancements",
     "CursorIsOverImageAndRGBImage|ActiveRGBLayer"},
    {{"Contrast", nullptr},
     Kind::kContrast,
     "ContrastBBD",
     "Contrast",
     "@@Contrasts",
     "CursorIsOverImageAndRGBImage|ActiveRGBLayer"},
    {{"Brightness", nullptr},
     Kind::kBrightness,
     "BrightnessBBD",
     "Brightness",
     "@@Brightness",
     "CursorIsOverImageAndRGBImage|ActiveRGBLayer"},
    {{"SelectionTools", "SYMSelectionTools"},
     Kind::kSelection,
     "SelectionBBD",
     "Selection",
     "@SelTools:Selection Tools",
     "SelectionAllow"},
    {{"NewPoints", "NewShapes"},
     Kind::kNewShapes,
     "NewShapesBBD",
     "@NewShapes:New Shapes",
     "@NewShapes:New Shapes",
     nullptr},
    {{"SYMNewPoints", "SYMNewShapes"},
     Kind::kSymNewShapes,
     "NewShapesBBD",
     "@NewShapes:New Shapes",
     "@NewShapes:New Shapes",
     nullptr},
    {{"RasterErase", nullptr},
     Kind::kErase,
     "RasterEraseBBD",
     "@RasterErase:Raster Erase",
     "@RasterErase:Raster Erase",
     nullptr},
    {{"SpatialQuery", nullptr},
     Kind::kQuery,
     "SpatialQueryBBD",
     "SpatialQuery",
     "@SpatialQuery:Spatial Query",
     "ActiveLayerSelectable|SelectionAllow"},
    {{"PEDMeasure", nullptr},
     Kind::kMeasure,
     "PEDMeasureBBD",
     "PEDMeasure",
     nullptr,
     "(ActiveRGBLayer&AreaWithUnpixelGeoref)|(ActiveBitmapLayer&AreaWithUnpixelGeoref)|(ActivePCTLayer&"
     "AreaWithUnpixelGeoref)|(ActiveVectorLayer&AreaWithUnpixelGeoref)"},
};

// Case does not matter. A null name, or one that no row lists, answers null, and CreateButton then
// makes no button.
const Pulldown* PulldownNamed(const char* name) {
  for (const Pulldown& kind : kPulldowns)
    for (const char* known : kind.names)
      if (name && known && strcasecmp(name, known) == 0) return &kind;
  return nullptr;
}

// The class chosen here must fit what FillIcon adds: the shape and erase kinds need
// JTPEDActionPullIcon, as it is the class that offers AddActionItem. Under any other class those
// lists would stay empty.
JTPullIcon* MakeIcon(const Pulldown& kind, TYRNViewWindow* window, WUXWindow* parent, const char* group) {
  const char* hint = kind.hint ? kind.hint : NLSLookup("@@Measure");
  switch (kind.kind) {
    case Kind::kSelection:
    case Kind::kMeasure:
      return new JTPEDPullIcon(window, parent, kind.iconName, kind.label, hint, group, 1, 0);
    case Kind::kNewShapes:
    case Kind::kSymNewShapes:
    case Kind::kErase:
      return new JTPEDActionPullIcon(window, parent, kind.iconName, kind.label, hint, group, 1, 0);
    default:
      return new JTPullIcon(window, parent, kind.iconName, kind.label, hint, group, 1, 0);
  }
}

void FillIcon(const Pulldown& kind, JTPullIcon* icon, TYRNViewWindow* window, const Backgrounds& ground) {
  static const char* const kShapes[] = {"NewPoints",        "NewLine",  "NewPolygon",    "NewRectangleSquare",
                                        "NewEllipseCircle", "NewTrace", "PolygonSeeding"};
  // Null for the kinds that MakeIcon builds from another class. The branches that use action items
  // test it, and the others work through the plain icon.
  auto* actions = dynamic_cast<JTPEDActionPullIcon*>(icon);
  switch (kind.kind) {
    case Kind::kEnhance:
      FillEnhance(icon, ground);
      break;
    case Kind::kContrast:
      FillLevels(icon, ground, kContrast);
      break;
    case Kind::kBrightness:
      FillLevels(icon, ground, kBrightness);
      break;
    case Kind::kSelection:
      FillSelection(icon, ground);
      break;
    case Kind::kNewShapes:
    case Kind::kSymNewShapes:
      // Both kinds share the list, but the kSymNewShapes one leaves out "PolygonSeeding": seven
      // shapes are tried for the first and six for the second.
      for (const char* shape : kShapes)
        if (actions && (kind.kind == Kind::kNewShapes || strcmp(shape, "PolygonSeeding") != 0))
          actions->AddActionItem(shape, 1, 0, 0, 0);
      break;
    case Kind::kErase:
      if (!actions) break;
      for (const char* tool : {"EraseLine", "EraseFill", "ErasePolygon"}) actions->AddActionItem(tool, 1, 0, 0, 0);
      // Added apart from the three tools above because its third argument differs, 1 instead of 0.
      actions->AddActionItem("EraseEditing", 1, 1, 0, 0);
      break;
    case Kind::kQuery:
      FillSpatialQuery(icon, ground);
      break;
    case Kind::kMeasure:
      FillMeasure(icon, ground, window);
      break;
  }
}

}  // namespace

// The builder's name selects the row in kPulldowns; MakeIcon then picks the class, FillIcon adds
// the items, and the finished button gets its update rule. The order is fixed, since both the
// emptiness test and the joined rule depend on the items already being there. The caller gets the
// button definition, while the pull-down itself stays in pullIcon for AttachPulldown. An unknown
// name or a missing toolkit window answers null before anything is created.
XOMEvObject* TBPulldownButtonFactory::CreateButton(TYRNViewWindow* window, const WUXResList* resources) {
  TYRNFactoryBuilder* builder = GetBuilder();
  const Pulldown* kind = builder ? PulldownNamed(builder->GetNameRef()) : nullptr;
  WUXWindow* parent = window ? window->GetToolkitWindow() : nullptr;
  if (!kind || !parent) return nullptr;
  const char* group = resources ? static_cast<const char*>(resources->GetPtr(YXTResGroup, nullptr)) : nullptr;
  JTPullIcon* icon = MakeIcon(*kind, window, parent, group);
  FillIcon(*kind, icon, window, BackgroundsOf(parent));
  // A pull-down offering none of its tools would be a button that does
  // nothing.
  if (icon->GetItemCount() == 0 || !icon->GetDefinition()) {
    // Fetched before the icon is destroyed, because the icon cannot be asked afterwards. The
    // definition is destroyed separately, and it may be null, that being one of the two reasons to
    // get here.
    YXTButconDefn* unused = icon->GetDefinition();
    icon->DestroyNow();
    if (unused) unused->DestroyNow();
    return nullptr;
  }
  // Set only once the icon is known to be kept, so AttachPulldown is not handed one that was just
  // destroyed.
  pullIcon = icon;
  if (TYRNUpdateItem* rules = window->GetUpdateItem()) {
    // Built only for rows without a fixed rule, and released below with free, which does nothing
    // for null. An empty list adds no rule at all.
    char* joined = kind->rule ? nullptr : icon->ConditionList();
    const char* rule = kind->rule ? kind->rule : joined;
    if (rule && *rule) rules->AddItem(icon->GetDefinition(), rule, nullptr, nullptr, nullptr);
    std::free(joined);
  }
  return icon->GetDefinition();
}

// To be called after CreateButton, which supplies the pull-down; while there is none the call does
// nothing.
void TBPulldownButtonFactory::AttachPulldown(YXTButconBar* bar) {
  if (pullIcon) pullIcon->AttachToBar(bar);
}

// ================================================ colour and style buttons

namespace {

// One row serves the building of a button and both its callbacks, which receive the row's address
// as their data.
struct StyleButton {
  const char* name;
  const char* definition;
  const char* label;
  const char* hint;
  // The colour kind of a colour button (0 line, 1 text, 2 area, 4
  // symbol); -1 for a style button, whose icon follows.
  int colourKind;
  // Null for the colour buttons, whose picture is made by GetColourButtonImage; a style button
  // needs a file here.
  const char* icon;
  // The button type of the choosers (0 line, 1 text, 2 fill, 4 symbol).
  int type;
  const char* rule;
  // The place under which the toolbar manager is given the finished definition.
  int slot;
};

// These name the layer type a button works on. The text rule is the point rule with one more
// condition, that a text attribute is set.
const char kPointRule[] = "VectorLayerValidForDirectRST&ActiveVectorLayerTypeIsPoint";
const char kLineRule[] = "VectorLayerValidForDirectRST&ActiveVectorLayerTypeIsLine";
const char kAreaRule[] = "VectorLayerValidForDirectRST&ActiveVectorLayerTypeIsArea";
const char kTextRule[] = "VectorLayerValidForDirectRST&ActiveVectorLayerTypeIsPoint&TextStringAttributeIsSet";

// The sign of colourKind decides three things at once: how the picture is made, what a click
// applies and which chooser opens. A new row must therefore keep it at 0 or above for a colour and
// at -1 for a style.
const StyleButton kStyleButtons[] = {
    {"SetSymbolColor", "SymbolColorBBD", "@SymbolColorBBD:Symbol Color", "@SymbolColorHint:Set Symbol Color", 4,
     nullptr, 4, kPointRule, PVDToolbarManager::kSymbolColour},
    {"SetLineColor", "SetLineColorBBD", "@LineColour:Line Color", "@SetLineColorHint:Set Line Color", 0, nullptr, 0,
     kLineRule, PVDToolbarManager::kLineColour},
    {"SetAreaColor", "SetAreaColorBBD", "@SetAreaColorBBD:Area Color", "@SetAreaColorBBDHint:Set Area Color", 2,
     nullptr, 2, kAreaRule, PVDToolbarManager::kAreaColour},
    {"SetTextColor", "SetTextColorBBD", "@SetTextColorBBD:Text Color", "@SetTextColorBBDHint:Set Text Color", 1,
     nullptr, 1, kTextRule, PVDToolbarManager::kTextColour},
    {"SetSymbolStyle", "ChooseSymbolBBD", "@ChooseSymbolBBD:Symbol Style", "@ChooseSymbolBBDHint:Set Symbol Style", -1,
     "cv_symbol.bmp", 4, kPointRule, PVDToolbarManager::kSymbolStyle},
    {"SetLineStyle", "SetLineStyleBBD", "@LineStyleBBD:Line style", "@LineStyleBBDHint:Set Line Style", -1,
     "cv_lstyle.bmp", 0, kLineRule, PVDToolbarManager::kLineStyle},
    {"SetAreaStyle", "SetAreaStyleBBD", "@SetAreaStyleBBD:Area Style", "@SetAreaStyleBBDHint:Set Area Style", -1,
     "cv_polypat.bmp", 2, kAreaRule, PVDToolbarManager::kAreaStyle},
    {"SetTextStyle", "SetTextStyleBBD", "@SetTextStyle:Text Style", "@SetTextStyleHint:Set Text Style", -1,
     "cv_text.bmp", 1, kTextRule, PVDToolbarManager::kTextStyle},
};

const StyleButton* StyleButtonNamed(const char* name) {
  for (const StyleButton& button : kStyleButtons)
    if (name && strcasecmp(name, button.name) == 0) return &button;
  return nullptr;
}

// The map's drawing settings are indexed by part, not by button type, so the type is translated
// first; 3 stands for itself and the rest go through SelectionStyleKind.
int PartOf(int type) { return type == 3 ? 3 : SelectionStyleKind(type); }

// A click applies the map's present colour or style of the button's part
// to the selection.
void SelectCB(XOMEvent* event) {
  auto* window = dynamic_cast<TYRNViewWindow*>(event->GetTarget());
  const auto* button = static_cast<const StyleButton*>(event->GetUserData());
  TYRNMap* map = window ? window->GetMap() : nullptr;
  // Without a map there are no drawing settings to read, so the click ends here.
  if (!map || !button) return;
  DrawStyleSet& settings = map->GetDrawingSettings();
  const int part = PartOf(button->type);
  if (button->colourKind >= 0) {
    // Null means the part has no colour set, and the selection is then left alone. The style
    // branch guards itself in the same way with HasStyle.
    const OMXColor2_t* present = settings.GetPartColor(part);
    if (!present) return;
    // A temporary wrapper, as the call below takes a TYRNColor and the settings hold a bare colour
    // value. It lives on the stack, so its address is good only until that call returns.
    const TYRNColor colour(nullptr, "TmpColor", *present);
    ViewerColourPopupAnswered(window, button->type, 0, &colour, event->GetSource());
  } else if (settings.HasStyle(part)) {
    ViewerStylePopupAnswered(window, button->type, 0, settings.GetStyle(part), event->GetSource());
  }
}

// The press on the arrow part opens a chooser, where SelectCB applies the present value at once.
// It passes the button's type and not the part, and asks for a window but not for a map.
void ComboCB(XOMEvent* event) {
  auto* window = dynamic_cast<TYRNViewWindow*>(event->GetTarget());
  const auto* button = static_cast<const StyleButton*>(event->GetUserData());
  if (!window || !button) return;
  if (button->colourKind >= 0)
    ViewerOpenColourPopup(window, button->type, event->GetSource());
  else
    ViewerOpenStylePopup(window, button->type, event->GetSource());
}

}  // namespace

TBSpecialOpButtonFactory::TBSpecialOpButtonFactory(TYRNFactoryBuilder* builder, const char* name)
    : TBButtonFactory(builder, name) {
  // Registers the class name together with its base's each time a factory is constructed.
  mcRegisterTYRNClass("TBSpecialOpButtonFactory", "TBButtonFactory", nullptr);
}

// The builder's name selects the row in kStyleButtons. The picture and texts are gathered in a
// resource list first, since the definition takes them in its constructor; callbacks, rule and
// toolbar slot follow once it exists. Nothing is created when the name is unknown or the toolkit
// window is missing.
XOMEvObject* TBSpecialOpButtonFactory::CreateButton(TYRNViewWindow* window, const WUXResList* resources) {
  TYRNFactoryBuilder* builder = GetBuilder();
  const StyleButton* button = builder ? StyleButtonNamed(builder->GetNameRef()) : nullptr;
  WUXWindow* parent = window ? window->GetToolkitWindow() : nullptr;
  if (!button || !parent) return nullptr;
  WUXImage* image = nullptr;
  if (button->colourKind >= 0) {
    // The picture starts out red (255, 0, 0) whatever colour the map has set, as the map is not
    // read here.
    image = GetColourButtonImage(parent, button->colourKind, 255, 0, 0);
  } else {
    const XOMColor background = parent->GetBackground();
    image = PrepareIconRecolored(button->icon, &kKeyColour, &background);
  }
  WUXResList list;
  list.AddPtr(wuxText, const_cast<char*>(button->label));
  list.AddPtr(wuxHintText, const_cast<char*>(button->hint));
  // The definition owns its image.
  if (image) list.AddPtr(wuxImage, image);
  if (const char* group = resources ? static_cast<const char*>(resources->GetPtr(YXTResGroup, nullptr)) : nullptr)
    list.AddPtr(YXTResGroup, const_cast<char*>(group));
  // Gives the button its separate arrow part, the source of the combo press that ComboCB answers.
  list.AddInt(wuxComboMode, 1);
  // The window's name keeps the definitions of several windows apart: in a window named "Main" the
  // line colour button is "SetLineColorBBD-Main". A window without a name leaves the dash at the
  // end.
  const std::string name = std::string(button->definition) + "-" + (window->GetNameRef() ? window->GetNameRef() : "");
  auto* definition = new YXTButconDefn(parent, name.c_str(), list);
  // Points into the static table, so the callbacks can use it for as long as the button exists.
  // The cast only drops const for the void pointer; the callbacks read it as const again.
  void* data = const_cast<StyleButton*>(button);
  // The window is registered as the callback's target, which is where SelectCB and ComboCB get it
  // from through GetTarget.
  definition->AddCallback(YXTButconSelectEvent::Code, SelectCB, EvNormal, window, data);
  definition->AddCallback(WUXComboPressEvent::Code, ComboCB, EvNormal, window, data);
  if (TYRNUpdateItem* rules = window->GetUpdateItem())
    rules->AddItem(definition, button->rule, nullptr, nullptr, nullptr);
  // With a toolbar manager of another class the button is still made and returned, but it is not
  // entered in a slot.
  if (auto* manager = dynamic_cast<PVDToolbarManager*>(window->GetToolbarManager()))
    manager->SetButtonDefinition(button->slot, definition);
  return definition;
}

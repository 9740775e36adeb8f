// Labelling the zoom items by scale or percent, the measuring icon's units, the enhancement icon, drawing modes,
// and the colour and style pop-ups of the tool buttons.
#include "cv/viewer/viewwindowcommands.h"
#include "base/low/environment.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/omxrst/lsctext.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmeasure.h"
#include "cv/editing/pointconstraint.h"
#include "cv/editing/qbeselect.h"
#include "cv/editing/selectionstyles.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/mapcommands.h"
#include "cv/viewer/viewcommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/legacylayer.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/pixmapbutton.h"
#include "wux/window.h"
#include "wux/yxt/yxtaboutpanel.h"

namespace {

// With every entry null, this table stands for "nothing installed". gIcons points here instead of
// being null, so callers test only the entry they are about to use.
const TYRNPullIconHooks kNoIcons{};
// Only the pointer is kept, so an installed table has to outlive its installation.
const TYRNPullIconHooks* gIcons = &kNoIcons;

// The View menu and the view pop-up name their zoom items alike but for
// the suffix.
struct ZoomMenu {
  // The %s takes the toolkit window's name, so a window named "View1" looks for
  // "View1|ViewMI|ZoomToMI".
  const char* path;
  const char* suffix;
};
const ZoomMenu kZoomMenus[] = {{"%s|ViewMI|ZoomToMI", "MI"}, {"%s|ViewPopupPI|ZoomViewToPI", "PI"}};

// A null menu fails the cast and gives null, so lookups can be chained without testing each step.
WUXElement* FindIn(WUXElement* menu, const std::string& name) {
  auto* parent = dynamic_cast<WUXParent*>(menu);
  return parent ? parent->FindElement(name.c_str()) : nullptr;
}

void SetLabel(WUXElement* element, const char* text, const char* hint) {
  if (!element) return;
  element->SetText(text, 0);
  element->SetHintText(hint);
}

// Calls label(overview, ratioMenu, items[7], suffix) for each zoom menu of
// the window that exists.
template <class Label>
void ForEachZoomMenu(TYRNViewWindow* window, Label label) {
  WUXWindow* toolkit = window ? window->GetToolkitWindow() : nullptr;
  WUXDisplay* display = toolkit ? WUXDisplay::GetDefaultDisplay() : nullptr;
  // The name goes into a %s below, so a nameless window is turned away first.
  if (!display || !toolkit->GetName()) return;
  for (const ZoomMenu& menu : kZoomMenus) {
    HeapText path(HSPrintf(menu.path, toolkit->GetName()));
    WUXElement* zoomTo = display->FindElement(path.get());
    const std::string suffix = menu.suffix;
    WUXElement* overview = FindIn(zoomTo, "ZoomToOverview" + suffix);
    // The overview item decides whether the menu counts as present. The ratio menu and its items
    // may still be null when label is called, so callbacks have to allow for that.
    if (!overview) continue;
    WUXElement* ratio = FindIn(zoomTo, "ZoomToRatio" + suffix);
    WUXElement* items[7];
    // Item names count from 1 while the array counts from 0: items[2] with suffix "PI" is
    // "ZoomToRatio3PI". A missing ratio menu leaves all seven entries null.
    for (int i = 0; i < 7; ++i) items[i] = FindIn(ratio, "ZoomToRatio" + std::to_string(i + 1) + suffix);
    label(overview, ratio, items);
  }
}

void SetUnit(int which, const char* name) {
  if (gIcons->setMeasureUnit) gIcons->setMeasureUnit(which, name);
}

// The position in this array is the unit index handed to setMeasureUnit and measureUnit, so the
// order must stay distance, area, angle.
const char* const kUnitLists[] = {"LinearUnits", "AreaUnits", "AngleUnits"};

// Case is ignored. A null or unknown list name gives -1, which ViewerChooseUnit uses to refuse the
// call.
int UnitListIndex(const char* list) {
  for (int i = 0; i < 3; ++i)
    if (list && !strcasecmp(list, kUnitLists[i])) return i;
  return -1;
}

// "Degrees" as the unit also matches an item called "Decimal Degrees", but not the other way
// round: the unit "Decimal Degrees" does not match an item "Degrees". A null on either side
// matches nothing.
bool SameUnit(const char* item, const char* unit) {
  return item && unit &&
         (!strcasecmp(item, unit) || (!strcasecmp(unit, "Degrees") && !strcasecmp(item, "Decimal Degrees")));
}

// Selects the item of the list that is the unit, and only it.
void SelectUnitItem(void* icon, const char* list, const char* unit) {
  if (!gIcons->itemCount || !gIcons->itemName || !gIcons->setSelected) return;
  // The loop runs on after a match because the other items have to be switched off as well. A null
  // unit, or one the list does not hold, therefore leaves the whole list unselected.
  for (int i = 0, n = gIcons->itemCount(icon, list); i < n; ++i) {
    const char* item = gIcons->itemName(icon, list, i);
    gIcons->setSelected(icon, list, item, SameUnit(item, unit));
  }
}

// A null answer covers a missing window, a missing findIcon entry and a window without such an
// icon, so callers need a single test.
void* Icon(TYRNViewWindow* window, const char* kind) {
  return window && gIcons->findIcon ? gIcons->findIcon(window, kind) : nullptr;
}

}  // namespace

const TYRNPullIconHooks* TYRNSetPullIconHooks(const TYRNPullIconHooks* hooks) {
  const TYRNPullIconHooks* former = gIcons;
  gIcons = hooks ? hooks : &kNoIcons;
  // The internal empty table is reported as null. A caller can thus keep the answer and pass it
  // back later to restore the earlier state, whether or not a table was installed then.
  return former == &kNoIcons ? nullptr : former;
}

void LabelZoomItemsByScale(TYRNViewWindow* window) {
  TYRNMapArea* area = window ? window->GetArea() : nullptr;
  if (!area) return;
  // This is an index into the scale table, not a scale. If it is 4, the seven items show entries 4
  // to 10.
  const int start = ViewerScaleStartIndex(window->GetScaleTable(), ViewerCurrentScale(window, area));
  ForEachZoomMenu(window, [&](WUXElement* overview, WUXElement* ratio, WUXElement** items) {
    const char* overviewText = NLSLookup("@ZoomOverviewArea:Zoom to Overview of Area");
    SetLabel(overview, overviewText, overviewText);
    if (ratio) ratio->SetText(NLSLookup("@ZoomScale:Zoom Scale"), 0);
    for (int i = 0; i < 7; ++i) {
      const std::string number = ConvertIntegerToThousandNotation(window->GetScale(start + i));
      // The looked-up text is itself the format string, so every translation must keep exactly one
      // %s for the number; the same holds for the hint below.
      HeapText text(HSPrintf(NLSLookup("@_EXP_:%s"), number.c_str()));
      HeapText hint(HSPrintf(NLSLookup("@ZoomOf_EXP_:Zoom of %s"), number.c_str()));
      SetLabel(items[i], text.get(), hint.get());
    }
  });
  // This runs even when no zoom menu was found, since the measuring icon does not depend on the
  // menus.
  ViewerSetPaperUnitsEnabled(window, 0);
}

void LabelZoomItemsByPercent(TYRNViewWindow* window) {
  ForEachZoomMenu(window, [](WUXElement* overview, WUXElement* ratio, WUXElement** items) {
    // An item whose action is not registered or has no user name keeps the text it has now. An
    // action without a hint uses its name as the hint too.
    auto fromAction = [](WUXElement* element, const char* name) {
      TYRNAction* action = FindAction(name);
      if (action && action->GetUserNameRef()) {
        const char* text = NLSLookup(action->GetUserNameRef());
        SetLabel(element, text, action->GetHintTextRef() ? NLSLookup(action->GetHintTextRef()) : text);
      }
    };
    fromAction(overview, "ZoomToOverview");
    if (ratio) ratio->SetText(NLSLookup("@ZoomPercent:Zoom Percent"), 0);
    // The action name carries no menu suffix, so "ZoomToRatio3MI" and "ZoomToRatio3PI" both take
    // their text from the action "ZoomToRatio3".
    for (int i = 0; i < 7; ++i) fromAction(items[i], ("ZoomToRatio" + std::to_string(i + 1)).c_str());
  });
  ViewerSetPaperUnitsEnabled(window, 1);
}

void ViewerSetPaperUnitsEnabled(TYRNViewWindow* window, int enabled) {
  void* icon = Icon(window, "PEDMeasureBBD");
  if (!icon || !gIcons->setEnabled) return;
  // One row per unit list: the paper units to switch, the unit that replaces a chosen one, and the
  // index by which the measure-unit hook knows the list.
  struct Paper {
    const char* list;
    const char* items[4];
    const char* fallback;
    int which;
  };
  // Items are passed to the icon by these exact strings, so they must agree with the icon's own
  // item names. Null entries pad the shorter row.
  static const Paper kPaper[] = {{"LinearUnits", {"Point", "Inche", "Pica", "Millimeter"}, "Meter", 0},
                                 {"AreaUnits", {"Square mm", "Square Inches", nullptr, nullptr}, "Square Meters", 1}};
  for (const Paper& paper : kPaper)
    for (const char* item : paper.items) {
      if (!item) continue;
      gIcons->setEnabled(icon, paper.list, item, enabled);
      // Only disabling a selected item calls for a replacement. Enabling the items again does not
      // bring back the paper unit chosen before, and without an isSelected entry nothing is
      // replaced.
      if (enabled || !gIcons->isSelected || !gIcons->isSelected(icon, paper.list, item)) continue;
      if (gIcons->setSelected) {
        // With "Pica" selected and enabled 0, "Pica" is switched off, "Meter" is switched on, and
        // SetUnit(0, "Meter") follows.
        gIcons->setSelected(icon, paper.list, item, 0);
        gIcons->setSelected(icon, paper.list, paper.fallback, 1);
      }
      // The tools' unit changes even if the icon has no setSelected entry, so measuring does not
      // go on in a disabled unit.
      SetUnit(paper.which, paper.fallback);
    }
}

void ViewerChooseUnit(TYRNViewWindow* window, const char* list, const char* item) {
  const int which = UnitListIndex(list);
  void* icon = Icon(window, "PEDMeasureBBD");
  if (which < 0 || !item) return;
  // The icon is optional here: without one the unit is still passed on to the tools below.
  if (icon) SelectUnitItem(icon, list, item);
  SetUnit(which, item);
}

void ViewerSyncMeasureIcon(TYRNViewWindow* window) {
  void* icon = Icon(window, "PEDMeasureBBD");
  if (!icon || !gIcons->measureUnit) return;
  // This goes the opposite way to ViewerChooseUnit: the tools' units are read and the icon is made
  // to match, with no unit being set.
  for (int which = 0; which < 3; ++which) SelectUnitItem(icon, kUnitLists[which], gIcons->measureUnit(which));
}

// Kinds 2 and 10 share one item, and any number not listed shows as "None", so the kind cannot be
// recovered from the name.
const char* ViewerEnhancementItemName(int kind) {
  switch (kind) {
    case 2:
    case 10:
      return "Linear";
    case 3:
      return "Equalization";
    case 4:
      return "Root";
    case 5:
      return "Infrequency";
    case 6:
      return "Hold";
    case 7:
      return "Square";
    case 8:
      return "Slave";
    case 9:
      return "Normalization";
    case 11:
      return "Adaptive";
    default:
      return "None";
  }
}

QBESelect* QueryCB() {
  ::Debug("<QueryCB()>\n");
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNObject* active = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  // A null active layer fails both casts, so this also covers a missing project or no active
  // layer.
  if (!dynamic_cast<TYRNMapVectorLayer*>(active) && !dynamic_cast<TYRNMapRasterLayer*>(active)) return nullptr;
  // static_cast makes no check at run time; it relies on the test above having let through only
  // vector and raster layers.
  GDBLayer_t* data = static_cast<TYRNMapLayer*>(active)->GetGDBLayer();
  TKVApp* app = GetTKVApp();
  if (!data || !app || !app->GetDisplay()) return nullptr;
  return new QBESelect(app->GetDisplay(), data, 1, 0);
}

void ElementCB(int selected, const char* modeName) {
  ::Debug("<ElementCB()>\n");
  // A call with selected 0 is ignored, so deselecting an item leaves the installed mode as it is.
  if (!selected || !modeName) return;
  TYRNProject* project = TYRNGetCurrentProject();
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  if (FSMPED* machine = window ? window->GetEditMachine() : nullptr) machine->InstallModeByName(modeName, 1, 1);
}

namespace {

// Each value picks one digitizer class in MakeDigitizer, so a new shape needs a case there too.
enum class Shape { kPolyline, kArc, kBezier, kRectangle, kSquare, kRectangleSquare, kEllipse, kCircle, kEllipseCircle };

struct DrawingMode {
  const char* command;
  // The name of the edit machine's child that gets the digitizer. The child must be a PEDMeasure,
  // or the command is refused.
  const char* mode;
  Shape shape;
  // Read for polylines only; the other shapes are made with a fixed 0 in its place.
  int closed;
  // Bezier splines use this as well; for the remaining shapes the value is not read.
  int maxCount;  // polylines: -1 unlimited
  int plain;     // the plain target even where the mode would wrap it
  // When set, tracing is switched on in the mode after it has received its digitizer.
  int tracing;
};

// Rows are searched from the top without regard to case, and the first match wins. "NewPoints" and
// "NewLine" use the same digitizer class and differ in the count limit, 1 against unlimited, and
// in the plain flag.
const DrawingMode kDrawingModes[] = {
    {"NewPoints", "PEDBuild", Shape::kPolyline, 0, 1, 1, 0},
    {"NewLine", "PEDBuild", Shape::kPolyline, 0, -1, 0, 0},
    {"NewTrace", "PEDBuild", Shape::kPolyline, 0, -1, 0, 1},
    {"NewArc3P", "PEDBuild", Shape::kArc, 0, 0, 1, 0},
    {"NewBezierSpline", "PEDBuild", Shape::kBezier, 0, -1, 1, 0},
    {"NewRectangle", "PEDBuild", Shape::kRectangle, 0, 0, 1, 0},
    {"NewSquare", "PEDBuild", Shape::kSquare, 0, 0, 1, 0},
    {"NewRectangleSquare", "PEDBuild", Shape::kRectangleSquare, 0, 0, 1, 0},
    {"NewEllipse", "PEDBuild", Shape::kEllipse, 0, 0, 1, 0},
    {"NewCircle", "PEDBuild", Shape::kCircle, 0, 0, 1, 0},
    {"NewEllipseCircle", "PEDBuild", Shape::kEllipseCircle, 0, 0, 1, 0},
    {"NewPolygon", "PEDBuild", Shape::kPolyline, 1, -1, 1, 0},
    {"EraseLine", "PEDErase", Shape::kPolyline, 0, -1, 0, 0},
    {"EraseFill", "PEDErase", Shape::kPolyline, 0, -1, 0, 1},
    {"ErasePolygon", "PEDErase", Shape::kPolyline, 1, -1, 1, 0},
    {"MeasureLine", "PEDMeasure", Shape::kPolyline, 0, -1, 1, 0},
    {"MeasurePolygon", "PEDMeasure", Shape::kPolyline, 1, -1, 1, 0},
    {"MeasureRectangleSquare", "PEDMeasure", Shape::kRectangleSquare, 0, 0, 1, 0},
    {"MeasureEllipseCircle", "PEDMeasure", Shape::kEllipseCircle, 0, 0, 1, 0},
};

// The tolerance every ellipse and circle digitizer of the window is made
// with.
constexpr double kEllipseTolerance = 0.7;

// The new digitizer is handed to the caller, which passes it straight to the mode. The target
// constraint is forwarded to whichever constructor the shape selects.
DigitizePolyline* MakeDigitizer(const DrawingMode& m, PointConstraint* target) {
  switch (m.shape) {
    case Shape::kPolyline:
      return new DigitizePolyline(1, m.closed, m.maxCount, target);
    case Shape::kArc:
      return new DigitizeArc3P(1, 0, target);
    case Shape::kBezier:
      return new DigitizeBezierSpline(1, 0, m.maxCount, target);
    case Shape::kRectangle:
      return new DigitizeRectangle(1, 0, target);
    case Shape::kSquare:
      return new DigitizeSquare(1, 0, target);
    case Shape::kRectangleSquare:
      return new DigitizeRectangleSquare(1, 0, target);
    case Shape::kEllipse:
      return new DigitizeEllipse(1, 0, kEllipseTolerance, target);
    case Shape::kCircle:
      return new DigitizeCircle(1, 0, kEllipseTolerance, target);
    case Shape::kEllipseCircle:
      return new DigitizeEllipseCircle(1, 0, kEllipseTolerance, target);
  }
  // Every named shape returns above, so this is reached only by a value outside the enumeration.
  return nullptr;
}

}  // namespace

int ViewerStartDrawingMode(TYRNViewWindow* window, const char* command) {
  FSMPED* machine = window ? window->GetEditMachine() : nullptr;
  if (!machine || !command) return 0;
  // Seeding needs its panel: the panel's opener installs the mode.
  if (!strcasecmp(command, "PolygonSeeding")) {
    OpenPolygonSeedPanel(window->GetMap(), window->GetToolkitWindow());
    return 1;
  }
  for (const DrawingMode& m : kDrawingModes) {
    if (strcasecmp(command, m.command)) continue;
    auto* mode = dynamic_cast<PEDMeasure*>(machine->GetNamedChild(m.mode));
    // This covers both a missing child and one of another type. It comes before any digitizer or
    // constraint is made, so a refused command changes nothing.
    if (!mode) return 0;
    // Measuring and symbol drawing take every point; drawing elsewhere
    // drops points closer than the minimum vertex distance.
    const bool plain = m.plain || !strcmp(m.mode, "PEDMeasure") || window->IsA("TYRNSYMView");
    // The digitizer is put in place before the mode is installed, so the mode does not start with
    // the previous command's shape.
    mode->SetDigitizer(MakeDigitizer(m, plain ? MakeAreaConstraint(window) : MakeDigitizeConstraint(window)));
    if (m.tracing) mode->SetTrace(1);
    machine->InstallModeByName(m.mode, 1, 1);
    return 1;
  }
  return 0;
}

const char* ViewerModeButtonItem(PEDMode* mode) {
  const char* name = mode ? mode->GetNameRef() : nullptr;
  // Seeding is recognised by name before the cast below, so its mode need not be a PEDMeasure.
  if (name && !strcasecmp(name, "PEDSeed")) return "PolygonSeeding";
  auto* build = dynamic_cast<PEDMeasure*>(mode);
  // Erasing and measuring modes pass the same cast, so the name is needed to keep them from being
  // shown as drawing items.
  if (!build || !name || strcasecmp(name, "PEDBuild")) return nullptr;
  // The button has fewer items than there are kinds: 4 and 5 share one item, as do 6 and 7. Kinds
  // not listed answer null.
  switch (build->GetShapeKind()) {
    case 1:
      return "NewPoints";
    case 2:
      return "NewLine";
    case 3:
      return "NewTrace";
    case 4:
    case 5:
      return "NewRectangleSquare";
    case 6:
    case 7:
      return "NewEllipseCircle";
    case 10:
      return "NewPolygon";
    default:
      return nullptr;
  }
}

namespace {

// The reset of the part a drawing-style button stands for; the button
// hears of the change.
void ResetButtonPart(XOMEvObject* button, TYRNMap* map, int buttonType) {
  // Fill and pattern buttons reset the same area styles. An unknown type does nothing.
  switch (buttonType) {
    case 0:
      ResetLineStyles(button, map);
      break;
    case 1:
      ResetTextStyles(button, map);
      break;
    case 2:
    case 3:
      ResetAreaStyles(button, map);
      break;
    case 4:
      ResetPointStyles(button, map);
      break;
    default:
      break;
  }
}

// The window pointer must not be null. The window's own toolkit window is preferred; the
// application's display is the fallback, and the result is null without an application.
WUXParent* WindowParent(TYRNViewWindow* window) {
  if (window->GetToolkitWindow()) return window->GetToolkitWindow();
  TKVApp* app = GetTKVApp();
  return app ? app->GetDisplay() : nullptr;
}

}  // namespace

void ViewerColourPopupAnswered(TYRNViewWindow* window, int buttonType, int answer, const TYRNColor* colour,
                               XOMEvObject* button) {
  TYRNMap* map = window ? window->GetMap() : nullptr;
  // Without a map nothing is applied and no event is sent.
  if (!map) return;
  if (answer == -1)
    ResetButtonPart(button, map, buttonType);
  else if (answer == 0)
    SetSelectionColor(button, map, colour, buttonType);
  else if (answer == 1)
    OpenModifyColorPanel(window, map, WindowParent(window), buttonType, button);
  // The event goes out for every answer, including 1, where the panel has only been asked to open,
  // and values outside -1 to 1.
  window->SendEvent(new WUXValueChangedEvent(window));
}

void ViewerStylePopupAnswered(TYRNViewWindow* window, int buttonType, int answer, const ARTStyle_t* style,
                              XOMEvObject* button) {
  TYRNMap* map = window ? window->GetMap() : nullptr;
  if (!map) return;
  // Only the symbol button, type 4, writes this trace.
  if (buttonType == 4) ::Debug("<TYRNViewWindow::SymbolWindowClosedCB>\n");
  if (answer == -1)
    ResetButtonPart(button, map, buttonType);
  else if (answer == 0)
    ApplyStyleToSelection(button, map, style, buttonType);
  else if (answer == 1)
    OpenStyleChooser(SelectionStyleKind(buttonType), WindowParent(window), map);
  // As with colours, listeners are told after the answer has been handled, whatever it was.
  window->SendEvent(new WUXValueChangedEvent(window));
}

namespace {

// The same arrangement as for the icons: an empty table keeps gPopups from ever being null.
const TYRNStylePopupHooks kNoPopups{};
const TYRNStylePopupHooks* gPopups = &kNoPopups;

// The drawing-style part a button colours: the pattern button colours the
// fill.
int ButtonPart(int buttonType) { return buttonType == 3 ? 3 : SelectionStyleKind(buttonType); }

// The two casts are tried separately, and a null button or one of another class passes through
// untouched.
void ReleaseButton(XOMEvObject* button) {
  if (auto* pushed = dynamic_cast<WUXButton*>(button)) pushed->SetPressed(0);
  if (auto* pixmap = dynamic_cast<WUXPixmapButton*>(button)) pixmap->SetPressed(0);
}

// The pop-up reported the user's choice: the window is the registration's
// target, the button its user data, the button type the callback's own.
template <int Type, bool Style>
void PopupSelectCB(XOMEvent* event) {
  auto* window = dynamic_cast<TYRNViewWindow*>(event->GetTarget());
  auto* popup = event->GetSource();
  // The user data must have been registered as an XOMEvObject pointer, as ShowPopup does; the cast
  // cannot detect anything else.
  auto* button = static_cast<XOMEvObject*>(event->GetUserData());
  // The button is released before the checks below, so it does not stay pressed when the window or
  // the answer entry is missing.
  ReleaseButton(button);
  if (!window || !gPopups->answer) return;
  const int answer = gPopups->answer(popup);
  // A missing chosen-value entry is passed on as null. That matters only for answer 0, the one
  // case that uses the value.
  if (Style)
    ViewerStylePopupAnswered(window, Type, answer, gPopups->chosenStyle ? gPopups->chosenStyle(popup) : nullptr,
                             button);
  else
    ViewerColourPopupAnswered(window, Type, answer, gPopups->chosenColour ? gPopups->chosenColour(popup) : nullptr,
                              button);
}

// The user data slot already carries the button, so the button type is built into the callback
// itself. This table turns the run-time type into the matching instance.
template <bool Style>
XOMEventCallback SelectCallback(int buttonType) {
  static const XOMEventCallback kByType[] = {PopupSelectCB<0, Style>, PopupSelectCB<1, Style>, PopupSelectCB<2, Style>,
                                             PopupSelectCB<3, Style>, PopupSelectCB<4, Style>};
  // The null for a type outside 0 to 4 also serves the openers as their range check.
  return buttonType >= 0 && buttonType <= 4 ? kByType[buttonType] : nullptr;
}

void PopupClosedCB(XOMEvent* event) {
  // The pop-up ends here, so the pointer that the openers return must not be used after it has
  // closed.
  if (XOMEvObject* popup = event->GetSource()) popup->Destroy();
}

XOMEvObject* ShowPopup(XOMEvObject* popup, TYRNViewWindow* window, XOMEventCallback selected, XOMEvObject* button) {
  if (!popup) return nullptr;
  // Both callbacks are registered before the pop-up is shown, so neither a choice nor a closing
  // can come before its handler is in place.
  popup->AddCallback(WUXSelectEvent::Code, selected, EvImmediate, window, button);
  popup->AddCallback(WUXPopdownEvent::Code, PopupClosedCB, EvLow, nullptr, nullptr);
  if (gPopups->show) gPopups->show(popup);
  return popup;
}

}  // namespace

const TYRNStylePopupHooks* TYRNSetStylePopupHooks(const TYRNStylePopupHooks* hooks) {
  const TYRNStylePopupHooks* former = gPopups;
  gPopups = hooks ? hooks : &kNoPopups;
  // As with the icon hooks, the answer can be handed back later to restore what was installed
  // before.
  return former == &kNoPopups ? nullptr : former;
}

const char* ViewerColourPopupName(TYRNObject* layer, int buttonType) {
  auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer);
  // The layer is examined before the button type. Over a bitmap, grey or palette layer every
  // button opens the same pop-up, and the type is not checked.
  if (dynamic_cast<TYRNMapBitmapLayer*>(layer) || (thematic && thematic->IsBitmapSource())) return "ColorBitmapPopup";
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer);
  if (rgb && rgb->IsGreyLayer()) return "ColorGreyPopup";
  if (dynamic_cast<TYRNMapPCTLayer*>(layer)) return "ColorPCTPopup";
  static const char* const kGrids[] = {"ColorLinePopup", "ColorTextPopup", "ColorFillPopup", "ColorPatternPopup",
                                       "ColorSymbolPopup"};
  // Reached with no layer, or with one that has no pop-up of its own, such as an RGB layer that is
  // not grey. Only here does a type outside 0 to 4 give null.
  return buttonType >= 0 && buttonType <= 4 ? kGrids[buttonType] : nullptr;
}

XOMEvObject* ViewerOpenColourPopup(TYRNViewWindow* window, int buttonType, XOMEvObject* button) {
  TYRNMap* map = window ? window->GetMap() : nullptr;
  XOMEventCallback selected = SelectCallback<false>(buttonType);
  // A null callback means an unknown button type, so type 5 stops here before any pop-up is made.
  if (!map || !selected || !gPopups->createColourPopup) return nullptr;
  TYRNProject* project = TYRNGetCurrentProject();
  const char* name = ViewerColourPopupName(project ? project->GetActiveObject("MapActiveLayer") : nullptr, buttonType);
  const OMXColor2_t* present = map->GetDrawingSettings().GetPartColor(ButtonPart(buttonType));
  // This colour lives only until the function returns, so createColourPopup must copy what it
  // needs rather than keep the pointer. A part without a colour starts the pop-up from a default
  // TYRNColor.
  const TYRNColor colour = present ? TYRNColor(nullptr, "TmpColor", *present) : TYRNColor(nullptr, "TmpColor");
  return ShowPopup(gPopups->createColourPopup(name, WindowParent(window), &colour), window, selected, button);
}

XOMEvObject* ViewerOpenStylePopup(TYRNViewWindow* window, int buttonType, XOMEvObject* button) {
  TYRNMap* map = window ? window->GetMap() : nullptr;
  // The pattern button has no style pop-up, so type 3 is refused the same way as an unknown type,
  // although SelectCallback would have an entry for it.
  XOMEventCallback selected = buttonType == 3 ? nullptr : SelectCallback<true>(buttonType);
  if (!map || !selected || !gPopups->createStylePopup) return nullptr;
  return ShowPopup(gPopups->createStylePopup(buttonType, WindowParent(window), map), window, selected, button);
}

void ViewerUpdateColourButtons(TYRNViewWindow*, TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  TYRNMap* map = layer ? layer->GetMap() : nullptr;
  TYRNColor* colour = layer ? layer->GetColor() : nullptr;
  // An object that is not a map layer, or a layer without a map or a colour, leaves the drawing
  // styles untouched.
  if (!map || !colour) return;
  OMXColor2_t device{};
  colour->ConvertToOMXColor2(&device);
  DrawStyleSet& settings = map->GetDrawingSettings();
  // A bitmap layer draws in its one colour; other layers only lend theirs
  // to the parts the user has not coloured.
  const bool bitmap = dynamic_cast<TYRNMapBitmapLayer*>(layer) != nullptr;
  // If a vector layer is active and only kind 4 already has a colour, kinds 2, 1 and 3 take the
  // layer's colour and 4 keeps its own. With a bitmap layer all four are overwritten.
  for (int kind : {2, 4, 1, 3})
    if (bitmap || !settings.GetPartRecord(kind).ColourIfSet()) settings.SetPartColor(kind, &device, 1);
}

void ViewerUpdateEnhanceItem(TYRNViewWindow* window, int kind) {
  void* icon = Icon(window, "EnhanceBBD");
  // A kind without a name of its own selects "None" rather than leaving the earlier item showing.
  if (icon && gIcons->setCurrentItem) gIcons->setCurrentItem(icon, ViewerEnhancementItemName(kind));
}

void ViewerEnhanceIconLongPress(TYRNViewWindow* window) {
  void* icon = Icon(window, "EnhanceBBD");
  // Both entries are needed, because the value read from "TailTrim" is written straight into
  // "SetTrim".
  if (icon && gIcons->itemValue && gIcons->setItemValue)
    gIcons->setItemValue(icon, "SetTrim", gIcons->itemValue(icon, "TailTrim"));
}

WUXWindow* ViewerAbout(TYRNViewWindow*) {
  TKVApp* app = GetTKVApp();
  // The casts give both branches one common pointer type, which the conditional operator needs.
  // Without an application display the primary display is the parent.
  WUXParent* display = app && app->GetDisplay() ? static_cast<WUXParent*>(app->GetDisplay())
                                                : static_cast<WUXParent*>(WUGetPrimaryDisplay());
  return new YXTAboutPanel(display, "AboutPanel", app && app->GetInstallName() ? app->GetInstallName() : "", nullptr,
                           nullptr, wuxEnd);
}

int ViewerIsWebAddress(const char* address) {
  if (!address) return 0;
  const char* host = nullptr;
  if (strncasecmp(address, "https://", 8) == 0)
    host = address + 8;
  else if (strncasecmp(address, "http://", 7) == 0)
    host = address + 7;
  if (!host || !*host || *host == '/') return 0;
  // The whole address is scanned, not just the host. The unsigned cast matters where char is
  // signed: bytes from 0x80 up would otherwise be negative and be refused along with the control
  // characters.
  for (const char* c = address; *c; ++c)
    if (static_cast<unsigned char>(*c) <= ' ' || *c == 0x7f) return 0;
  return 1;
}

// A null or empty link answers 0 without starting anything; otherwise the answer is whatever
// IMPStart gives.
int ViewerHelpLink(const char* link) { return link && *link ? IMPStart(nullptr, link, nullptr, nullptr) : 0; }

void ViewerCheckForUpdates() {
  TKVApp* app = GetTKVApp();
  UpdateCheck(app ? app->GetDisplay() : nullptr, app ? app->GetInstallName() : nullptr, IMPGetReleaseText(), 0, -1);
}

int ViewerCanCheckForUpdates() {
  const TKVAppHooks* hooks = TKVGetAppHooks();
  // The hook is tested first, so the files are looked up only when a check could be run at all.
  if (!hooks || !hooks->updateCheck) return 0;
  // Without the settings and the downloaded list a check shows nothing.
  HeapText config(IMPFindFile("etc", "update.cfg"));
  HeapText list(IMPFindFile("etc", "update.dat"));
  // Both files have to be found; their contents are not examined here. The two paths are released
  // on return.
  return config && list;
}

const char* GetSurroundElementLabel(int index) {
  // The position is the element kind, so the order is fixed: index 5 is the north arrow. A new
  // entry also needs the bound below raised.
  static const char* const kLabels[] = {
      "@@Neatline", "@@Border", "@@Grid", "@@Legend", "@@Logo", "@NorthArrow:North Arrow", "@@Scalebar", "@@Title"};
  return index >= 0 && index < 8 ? NLSLookup(kLabels[index]) : nullptr;
}

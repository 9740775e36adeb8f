// The layout grid window: built over the viewer window, following its current view and map, loading the
// map's grid into the fields, checking the spacing and subdivision entries, and applying them to the grid.
#include "cv/viewer/layoutgridpanel.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/layoutgrid.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/graphiclistpanel.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wysiwygpanel.h"
#include "gearkit/unitswidget.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Runs the one setup window for a map's layout grid, from opening to destruction. Open gets the
// panel from Instance; the constructor builds the fields, registers the callbacks and follows the
// viewer window, which leads through Retarget to the map, its grid and Reload. Typed entries pass
// through FieldCB to the checks, and no entry reaches the grid before Apply. The grid's change
// events lead back to Reload, which brings the fields into line with it. Closing destroys the
// panel, so just the last valid entries below live on from one opening to the next.
LayoutGridPanel* gPanel = nullptr;
// The last valid entries, kept across openings: spacings in millimetres.
double gLastSpacingH = 1.0;
// These four change when an entry is checked or copied, not when Reload loads a grid. Spacings
// stay in millimetres so that a change of display unit cannot alter their meaning.
double gLastSpacingV = 1.0;
int gLastIndexH = 10;
int gLastIndexV = 10;

// The values travel as callback user data: the constructor hands them over as tags and ButtonCB
// casts them back.
enum Button { kOk, kCancel, kApply, kHelp };

// A lookup key, not a unit name. It goes through NLSLookup at each use, because the unit functions
// here are given the looked-up text, the same kind of text Units returns.
constexpr char kMillimetres[] = "@@Millimeters";

TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

// Null without an application or project, and also when the project's view window is of another
// type, since the dynamic_cast then fails.
TYRNViewWindow* CurrentViewWindow() {
  TYRNProject* project = CurrentProject();
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

double ToUnits(double millimetres, const char* units) {
  double out = millimetres;
  if (!ConvertUnitsFromTo(NLSLookup(kMillimetres), millimetres, units, &out)) return millimetres;
  return out;
}

void SetInteger(WUXTextField* field, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  field->SetText(text, 0);
}

// "%s:" of the looked-up label.
std::string Colon(const char* key) { return std::string(NLSLookup(key)) + ":"; }

}  // namespace

// The constructor needs a toolkit window as its parent, so without a viewer window nothing is made
// and gPanel stays null; a later call can then try again.
LayoutGridPanel* LayoutGridPanel::Instance() {
  if (gPanel) return gPanel;
  TYRNViewWindow* viewer = CurrentViewWindow();
  WUXWindow* parent = viewer ? viewer->GetToolkitWindow() : nullptr;
  if (!parent) return nullptr;
  gPanel = new LayoutGridPanel(parent);
  return gPanel;
}

int LayoutGridPanel::Exists() { return gPanel != nullptr; }

void LayoutGridPanel::Open() {
  LayoutGridPanel* panel = Instance();
  if (!panel) return;
  // Without a map there is no grid to set up.
  if (!panel->map) {
    // The panel has not been shown on this path, so no popdown event would come to clean it up. It
    // is destroyed directly, and the destructor resets gPanel.
    panel->DestroyNow();
    return;
  }
  panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Order matters here: the widgets come first, then the callbacks, and following the window last,
// because that step may run Reload, which writes to nearly all the widgets made above.
LayoutGridPanel::LayoutGridPanel(WUXParent* parent)
    : WUXWindow(parent, "LayoutGridP", WUXResList(wuxKeyFromList, wuxTitle, "@LayoutGrid:Layout Grid Setup", wuxEnd)),
      units(new UpdateUnitsWidget(0)) {
  const int tags[] = {kOk, kCancel, kApply, kHelp};
  AddOkCancelApplyHelp(this, ButtonCB, tags);
  auto listen = [this](XOMEvObject* element) {
    element->AddCallback(WUXValueChangedEvent::Code, FieldCB, EvImmediate, this, nullptr);
  };

  auto* styleArea = new WUXArea(this, "GridStyleA", wuxEnd);
  style = new WUXRadioManager(styleArea, "GridStyleRM", wuxEnd);
  auto* dots = new WUXRadioButton(styleArea, "DotsRB", wuxText, "@@Dots", wuxEnd);
  auto* lines = new WUXRadioButton(styleArea, "LinesRB", wuxText, "@@Lines", wuxEnd);
  style->AddRadioButton(dots);
  style->AddRadioButton(lines);
  style->SetSelection(0, 0, 0);
  auto* colorArea = new WUXArea(styleArea, "ColorA", wuxEnd);
  const std::string colorText = Colon("@@Color");
  auto* colorLabel = new WUXLabel(colorArea, "ColorL", wuxText, colorText.c_str(), wuxEnd);
  colors = GraphicListPanel::Create(colorArea, "ColorGL", WUXResList(wuxEnd));
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, colorLabel, wuxElement, colors, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, dots, wuxElement, lines, wuxElement, colorArea, wuxEnd);

  auto* spacingArea = new WUXArea(this, "GridSpacingA", wuxTitle, "@GridSpacing:Grid Spacing", wuxEnd);
  // Held in named strings because the labels are given c_str pointers, which must stay valid
  // during those calls. The index section below uses the same two texts.
  const std::string horizontal = Colon("@@Horizontal"), vertical = Colon("@@Vertical");
  auto* gridHL = new WUXLabel(spacingArea, "GridHorizontalL", wuxText, horizontal.c_str(), wuxEnd);
  gridH = new WUXTextField(spacingArea, "GridHorizontalTF", wuxText, "1.00", wuxEnd);
  unitsMenu = new WUXOptionMenu(spacingArea, "HorizontalUnitsOM", wuxTokenString,
                                "@@Millimeters|@@Inches|@@Points|@@Picas", wuxEnd);
  auto* gridVL = new WUXLabel(spacingArea, "GridVerticalL", wuxText, vertical.c_str(), wuxEnd);
  gridV = new WUXTextField(spacingArea, "GridVerticalTF", wuxText, "1.00", wuxEnd);
  verticalUnits = new WUXLabel(spacingArea, "VerticalUnitsL", wuxText, "@@Millimeters", wuxEnd);
  gridKeepEqual = new WUXCheckBox(spacingArea, "GridKeepEqualCB", wuxText, "@KeepEqual:Keep equal", wuxEnd);
  // Four columns, filled row by row: label, field, units menu and check box, then the vertical
  // label, field and unit label.
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, gridHL, wuxElement, gridH, wuxElement, unitsMenu, wuxElement,
                 gridKeepEqual, wuxElement, gridVL, wuxElement, gridV, wuxElement, verticalUnits, wuxEnd);
  // The helper listens first, so that a check reads the value just typed.
  units->AddField(gridH, 0, 0, 0);
  units->AddField(gridV, 0, 0, 0);
  // The starting values are given in millimetres explicitly, matching the "1.00" texts and the
  // first entry of the menu.
  units->SetValue(NLSLookup(kMillimetres), gridH, 1.0);
  units->SetValue(NLSLookup(kMillimetres), gridV, 1.0);

  auto* indexArea = new WUXArea(this, "IndexSpacingA", wuxTitle, "@IndexSpacing:Index Spacing", wuxEnd);
  auto* indexHL = new WUXLabel(indexArea, "IndexHorizontalL", wuxText, horizontal.c_str(), wuxEnd);
  indexH = new WUXTextField(indexArea, "IndexHorizontalTF", wuxText, "5", wuxEnd);
  auto* indexHU = new WUXLabel(indexArea, "HorizontalGridUnitsL", wuxText, "@GridUnits:Grid Units", wuxEnd);
  auto* indexVL = new WUXLabel(indexArea, "IndexVerticalL", wuxText, vertical.c_str(), wuxEnd);
  indexV = new WUXTextField(indexArea, "IndexVerticalTF", wuxText, "5", wuxEnd);
  auto* indexVU = new WUXLabel(indexArea, "VerticalGridUnitsL", wuxText, "@GridUnits:Grid Units", wuxEnd);
  indexKeepEqual = new WUXCheckBox(indexArea, "IndexKeepEqualCB", wuxText, "@KeepEqual:Keep equal", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, indexHL, wuxElement, indexH, wuxElement, indexHU, wuxElement,
                 indexKeepEqual, wuxElement, indexVL, wuxElement, indexV, wuxElement, indexVU, wuxEnd);

  auto* switches = new WUXArea(this, "ShowSnapToA", wuxEnd);
  showGrid = new WUXCheckBox(switches, "ShowGridCB", wuxText, "@ShowGrid:Show Grid", wuxEnd);
  snapToGrid = new WUXCheckBox(switches, "SnapToGridCB", wuxText, "@SnapToGrid:Snap To Grid", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, showGrid, wuxElement, snapToGrid, wuxEnd);
  // One column of the four sections.
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, styleArea, wuxElement, spacingArea, wuxElement, indexArea,
                 wuxElement, switches, wuxEnd);

  // Registered once all the fields exist, since FieldCB tells them apart by pointer and a check
  // may write to the partner field as well.
  for (XOMEvObject* element :
       {static_cast<XOMEvObject*>(gridH), static_cast<XOMEvObject*>(gridV), static_cast<XOMEvObject*>(unitsMenu),
        static_cast<XOMEvObject*>(indexH), static_cast<XOMEvObject*>(indexV)})
    listen(element);
  // A box tells its presses by Select.
  for (WUXCheckBox* box : {gridKeepEqual, indexKeepEqual})
    box->AddCallback(WUXSelectEvent::Code, FieldCB, EvImmediate, this, nullptr);
  AddCallback(WUXPopupEvent::Code, PopupCB, EvImmediate, this, nullptr);
  // PopdownCB destroys the panel, so it is registered with EvLow while the other callbacks use
  // EvImmediate.
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvLow, this, nullptr);

  // The project reports when another view becomes current, which is how an open panel moves to a
  // different viewer window.
  if (TYRNProject* project = CurrentProject())
    project->AddCallback(JCurrentViewChangedEvent::Code, CurrentViewCB, EvImmediate, this, nullptr);
  FollowWindow(CurrentViewWindow());
}

// Takes the panel off each object it listens to, so that none calls back into freed memory. The
// followed project is handled apart from the current one because the two can differ by now.
LayoutGridPanel::~LayoutGridPanel() {
  if (TYRNProject* project = CurrentProject()) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (followed) followed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // A null window makes FollowWindow return before Retarget, so no new map is picked up during
  // destruction. The map and grid callbacks are left to ForgetMap.
  FollowWindow(nullptr);
  ForgetMap();
  if (gPanel == this) gPanel = nullptr;
}

// Asks for the grid through the map each time; once the map is gone this gives null, and Reload
// and Apply then do nothing.
JGOLayoutGrid* LayoutGridPanel::Grid() const { return map ? GetLayoutGrid(map) : nullptr; }

// An empty or null menu text falls back to millimetres, so callers get a unit name in either case.
const char* LayoutGridPanel::Units() const {
  const char* text = unitsMenu->GetText();
  return text && *text ? text : NLSLookup(kMillimetres);
}

void LayoutGridPanel::FollowWindow(TYRNViewWindow* next) {
  // The old window is released first, otherwise its later events would still retarget the panel.
  if (window) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  window = next;
  // With no next window the present map stays watched and its values stay in the fields; Retarget
  // runs just for a real window.
  if (!window) return;
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  window->AddCallback(JCurrentMapChangedEvent::Code, CurrentMapCB, EvImmediate, this, nullptr);
  Retarget();
}

// Leaves both pointers null, so a second call does nothing. It calls into the map and the grid, so
// neither may have been destroyed; MapGoneCB clears the pointers itself for that reason.
void LayoutGridPanel::ForgetMap() {
  if (watchedGrid) watchedGrid->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedGrid = nullptr;
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  map = nullptr;
}

void LayoutGridPanel::Retarget() {
  ForgetMap();
  // The map the followed viewer window shows: the application's active
  // view moves to this panel while the user types in it.
  TKVApp* app = GetTKVApp();
  map = window ? window->GetMap() : nullptr;
  // The application's active map is a fallback for having no window at all. A window that shows no
  // map does not take over the active one.
  if (!map && !window) map = app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
  if (!map) {
    // Popping down leads to PopdownCB, which destroys the panel, so nothing after this may touch
    // its members; hence the immediate return.
    if (IsVisible()) Popdown();
    return;
  }
  map->AddCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
  // A grid made here is new to the views, which draw the map's graph
  // objects they were told of.
  const int had = HasLayoutGrid(map);
  watchedGrid = GetLayoutGrid(map);
  if (!had && watchedGrid) map->SendEvent(new JGOListChangedEvent(map));
  if (watchedGrid) {
    // Both events end in Reload, so changes to the grid from outside the panel show up in it too.
    watchedGrid->AddCallback(JGOModifiedEvent::Code, GridChangedCB, EvImmediate, this, nullptr);
    watchedGrid->AddCallback(JGOVisibilityChangedEvent::Code, GridChangedCB, EvImmediate, this, nullptr);
  }
  Reload();
}

void LayoutGridPanel::Reload() {
  JGOLayoutGrid* grid = Grid();
  if (!grid) return;
  // Style 1 is selection 0 and style 2 is selection 1; with another style the radio buttons keep
  // their present state.
  if (grid->GetStyle() == 1) style->SetSelection(0, 0, 0);
  if (grid->GetStyle() == 2) style->SetSelection(1, 0, 0);
  colors->SetSelectionColor(grid->GetColor());
  const char* unit = Units();
  // The grid holds millimetres. The figure is converted to the chosen unit first, and the helper
  // is told that same unit with it.
  units->SetValue(unit, gridH, ToUnits(grid->GetSpacingX(), unit));
  units->SetValue(unit, gridV, ToUnits(grid->GetSpacingY(), unit));
  // The boxes are not stored in the grid but worked out from it: ticked when both directions hold
  // the same number.
  gridKeepEqual->SetPressed(grid->GetSpacingX() == grid->GetSpacingY(), 0);
  SetInteger(indexH, grid->GetSubdivisionsX());
  SetInteger(indexV, grid->GetSubdivisionsY());
  indexKeepEqual->SetPressed(grid->GetSubdivisionsX() == grid->GetSubdivisionsY(), 0);
  showGrid->SetPressed(grid->GetDisplayable() ? 1 : 0, 0);
  snapToGrid->SetPressed(grid->GetSnapToGrid() ? 1 : 0, 0);
}

void LayoutGridPanel::Apply() {
  JGOLayoutGrid* grid = Grid();
  if (!grid) return;
  // Every setter's notice reloads the panel from the grid: all fields are
  // read before the first one is written.
  const int chosen = style->GetSelection();
  const XOMColor* picked = colors->GetItemColor();
  // The colour is copied by value, because the reload set off by SetStyle changes the list's
  // selection before SetColor runs. After that point the pointer is just tested for null, not
  // read.
  const XOMColor color = picked ? *picked : grid->GetColor();
  const char* mm = NLSLookup(kMillimetres);
  const double spacingX = units->GetValueAsDouble(mm, gridH);
  // With the box ticked the horizontal spacing serves both directions, so the two setters get the
  // identical number and a difference in rounding cannot arise.
  const double spacingY = gridKeepEqual->GetPressed() ? spacingX : units->GetValueAsDouble(mm, gridV);
  // Null text counts as an empty string, which atoi reads as 0.
  const int cellsX = std::atoi(indexH->GetText() ? indexH->GetText() : "");
  const int cellsY = std::atoi(indexV->GetText() ? indexV->GetText() : "");
  const int visible = showGrid->GetPressed() ? 1 : 0, snap = snapToGrid->GetPressed() ? 1 : 0;
  // The reverse of the mapping in Reload; any other selection leaves the style as it is.
  if (chosen == 0) grid->SetStyle(1, 1);
  if (chosen == 1) grid->SetStyle(2, 1);
  if (picked) grid->SetColor(color, 1);
  grid->SetSpacingX(spacingX, 1);
  grid->SetSpacingY(spacingY, 1);
  grid->SetSubdivisionsX(cellsX, 1);
  grid->SetSubdivisionsY(cellsY, 1);
  grid->SetVisible(visible, 1);
  grid->SetSnapToGrid(snap, 1);
}

void LayoutGridPanel::CopySpacing(WUXTextField* from, WUXTextField* to) {
  const char* unit = Units();
  const double value = units->GetValueAsDouble(unit, from);
  const char* text = from->GetText();
  // Text that shows the exact value is copied as typed, so "2.50" stays "2.50". If 1 mm is shown
  // as 0.04 inches, the text differs from 0.03937 by far more than the tolerance, so the value
  // itself is passed on instead of the rounded text.
  if (text && std::fabs(std::atof(text) - value) <= 1e-9) {
    to->SetText(text, 0);
    // The text was set past the helper, so it has to be told to take up the field's new content.
    units->FieldChanged(to);
  } else {
    units->SetValue(unit, to, value);
  }
  (to == gridV ? gLastSpacingV : gLastSpacingH) = units->GetValueAsDouble(NLSLookup(kMillimetres), to);
}

void LayoutGridPanel::CheckSpacing(WUXTextField* field) {
  double& last = field == gridH ? gLastSpacingH : gLastSpacingV;
  double value = units->GetValueAsDouble(NLSLookup(kMillimetres), field);
  // Written as a negation so that NaN is refused along with zero and negative numbers. The last
  // valid spacing is put back, converted from millimetres to the unit on display.
  if (!(value > 0)) {
    value = last;
    units->SetValue(Units(), field, ToUnits(value, Units()));
  }
  last = value;
  // Runs after the correction, so the partner field receives the accepted value and not the
  // refused entry.
  if (gridKeepEqual->GetPressed()) CopySpacing(field, field == gridH ? gridV : gridH);
}

void LayoutGridPanel::CheckSubdivisions(WUXTextField* field) {
  int& last = field == indexH ? gLastIndexH : gLastIndexV;
  const char* text = field->GetText() ? field->GetText() : "";
  // Read as a floating number so that a fraction can be noticed: "7.5" becomes 7 and is rewritten,
  // while "0.5" or plain letters give 0 and bring back the last valid count.
  const double number = std::atof(text);
  int n = static_cast<int>(number);
  if (n < 1) {
    n = last;
    SetInteger(field, n);
  } else if (number != std::floor(number)) {
    SetInteger(field, n);
  }
  last = n;
  if (indexKeepEqual->GetPressed()) {
    WUXTextField* other = field == indexH ? indexV : indexH;
    // The field is read again, because its text may have been corrected above.
    other->SetText(field->GetText(), 0);
    (other == indexH ? gLastIndexH : gLastIndexV) = n;
  }
}

void LayoutGridPanel::FieldCB(XOMEvent* event) {
  auto* panel = static_cast<LayoutGridPanel*>(event->GetTarget());
  XOMEvObject* source = event->GetSource();
  if (source == panel->gridH || source == panel->gridV) {
    panel->CheckSpacing(static_cast<WUXTextField*>(source));
  } else if (source == panel->indexH || source == panel->indexV) {
    panel->CheckSubdivisions(static_cast<WUXTextField*>(source));
  } else if (source == panel->gridKeepEqual) {
    // Both boxes copy horizontal over vertical, so the horizontal entry is the one that survives.
    panel->CopySpacing(panel->gridH, panel->gridV);
  } else if (source == panel->indexKeepEqual) {
    panel->indexV->SetText(panel->indexH->GetText(), 0);
    gLastIndexV = gLastIndexH;
  } else if (source == panel->unitsMenu) {
    // One menu serves both spacings; the label beside the vertical field has to be updated by hand
    // to match it.
    panel->verticalUnits->SetText(panel->Units(), 0);
    panel->units->SetUnits(panel->Units());
  }
}

void LayoutGridPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<LayoutGridPanel*>(event->GetTarget());
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      // Apply has to come first: popping down leads to the panel's destruction, and the entries go
      // with it.
      panel->Apply();
      panel->Popdown();
      break;
    case kApply:
      panel->Apply();
      break;
    case kCancel:
      panel->Popdown();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|Layout_Grid_Setup");
      break;
  }
}

void LayoutGridPanel::PopupCB(XOMEvent* event) {
  auto* panel = static_cast<LayoutGridPanel*>(event->GetTarget());
  TYRNProject* project = CurrentProject();
  // Popping up again under the same project adds no second callback.
  if (!project || project == panel->followed) return;
  if (panel->followed) panel->followed->RemoveCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvAny, panel, nullptr);
  panel->followed = project;
  project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, panel, nullptr);
}

void LayoutGridPanel::PopdownCB(XOMEvent* event) {
  auto* panel = static_cast<LayoutGridPanel*>(event->GetTarget());
  // Cleared before the destruction, so that Instance builds a new panel instead of handing out
  // this one.
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}

void LayoutGridPanel::ProjectGoneCB(XOMEvent* event) {
  auto* panel = static_cast<LayoutGridPanel*>(event->GetTarget());
  // Set to null first, so the destructor does not use this pointer to call into a project being
  // destroyed.
  panel->followed = nullptr;
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}

void LayoutGridPanel::CurrentViewCB(XOMEvent* event) {
  auto* panel = static_cast<LayoutGridPanel*>(event->GetTarget());
  // The comparison avoids a needless switch, which would reload the fields and discard entries not
  // yet applied.
  if (CurrentViewWindow() != panel->window) panel->FollowWindow(CurrentViewWindow());
}

void LayoutGridPanel::CurrentMapCB(XOMEvent* event) { static_cast<LayoutGridPanel*>(event->GetTarget())->Retarget(); }

void LayoutGridPanel::WindowGoneCB(XOMEvent* event) {
  auto* panel = static_cast<LayoutGridPanel*>(event->GetTarget());
  // Keeps FollowWindow from calling into the destroyed window. The map is left alone, since it
  // reports its own end.
  panel->window = nullptr;
}

void LayoutGridPanel::MapGoneCB(XOMEvent* event) {
  auto* panel = static_cast<LayoutGridPanel*>(event->GetTarget());
  // The grid's callbacks are removed here, but the map's are not: it is the object being
  // destroyed. Afterwards the fields still show the old values, though Apply has no grid to write
  // to.
  if (panel->watchedGrid) panel->watchedGrid->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  panel->watchedGrid = nullptr;
  panel->map = nullptr;
}

// Reload overwrites all fields, so a grid change made elsewhere also replaces entries that are not
// yet applied.
void LayoutGridPanel::GridChangedCB(XOMEvent* event) { static_cast<LayoutGridPanel*>(event->GetTarget())->Reload(); }

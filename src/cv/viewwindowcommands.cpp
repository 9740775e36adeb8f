/*
 * Keeps a view window's menus and pull icons in step with its state and carries out the answers of
 * its colour and style pop-ups. Zoom menu items are found by path from the default display and
 * relabelled either by scale or by percent, which also switches the paper units off or on. Icons
 * are reached through one shared table of hooks, gIcons, whose entries may be null, so each is
 * tested before its call. Pop-up answers share a code: -1 resets the part, 0 applies the choice
 * and 1 opens a further panel. Where a window, map or icon is lacking, the work that needs it is
 * skipped.
 */
#include "cv/viewwindowcommands.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/omxrst/lsctext.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/cvbase/actionregistry.h"
#include "cv/cvbase/mapbitmaplayer.h"
#include "cv/cvbase/maplayer.h"
#include "cv/cvbase/maprasterlayer.h"
#include "cv/cvbase/mapvectorlayer.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/tyrnaction.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/editing/drawstyleset.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/qbeselect.h"
#include "cv/editing/selectionstyles.h"
#include "cv/tkvapp.h"
#include "cv/viewcommands.h"
#include "cv/viewwindow.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"

namespace {

// A table with every hook null. Because gIcons points here when none is installed, it is itself
// never null and just its entries need a test.
const TYRNPullIconHooks kNoIcons{};
const TYRNPullIconHooks* gIcons = &kNoIcons;

// The View menu and the view pop-up name their zoom items alike but for
// the suffix.
struct ZoomMenu {
  // A format whose %s takes the toolkit window's name: a window called "Main" gives
  // "Main|ViewMI|ZoomToMI".
  const char* path;
  const char* suffix;
};
const ZoomMenu kZoomMenus[] = {{"%s|ViewMI|ZoomToMI", "MI"}, {"%s|ViewPopupPI|ZoomViewToPI", "PI"}};

// A null menu, or an element that can hold no others, gives null, so lookups can be chained
// without tests in between.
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
  if (!display || !toolkit->GetName()) return;
  for (const ZoomMenu& menu : kZoomMenus) {
    HeapText path(HSPrintf(menu.path, toolkit->GetName()));
    WUXElement* zoomTo = display->FindElement(path.get());
    const std::string suffix = menu.suffix;
    WUXElement* overview = FindIn(zoomTo, "ZoomToOverview" + suffix);
    // A menu without its overview item counts as absent. The ratio menu and its items may still be
    // null when label is called, so the callbacks have to allow for that.
    if (!overview) continue;
    WUXElement* ratio = FindIn(zoomTo, "ZoomToRatio" + suffix);
    WUXElement* items[7];
    // Item names count from 1 while the array counts from 0: items[0] is "ZoomToRatio1MI" in the
    // View menu and "ZoomToRatio1PI" in the pop-up.
    for (int i = 0; i < 7; ++i) items[i] = FindIn(ratio, "ZoomToRatio" + std::to_string(i + 1) + suffix);
    label(overview, ratio, items);
  }
}

void SetUnit(int which, const char* name) {
  if (gIcons->setMeasureUnit) gIcons->setMeasureUnit(which, name);
}

// The position is the unit number the hooks take: 0 linear, 1 area, 2 angle.
const char* const kUnitLists[] = {"LinearUnits", "AreaUnits", "AngleUnits"};

// Case does not matter; a null or unknown list gives -1.
int UnitListIndex(const char* list) {
  for (int i = 0; i < 3; ++i)
    if (list && !strcasecmp(list, kUnitLists[i])) return i;
  return -1;
}

// Besides equal names, the unit "Degrees" matches the item "Decimal Degrees". The reverse does not
// hold: the unit "Decimal Degrees" does not match an item "Degrees".
bool SameUnit(const char* item, const char* unit) {
  return item && unit &&
         (!strcasecmp(item, unit) || (!strcasecmp(unit, "Degrees") && !strcasecmp(item, "Decimal Degrees")));
}

// Selects the item of the list that is the unit, and only it.
void SelectUnitItem(void* icon, const char* list, const char* unit) {
  if (!gIcons->itemCount || !gIcons->itemName || !gIcons->setSelected) return;
  for (int i = 0, n = gIcons->itemCount(icon, list); i < n; ++i) {
    const char* item = gIcons->itemName(icon, list, i);
    // Each item is set on or off explicitly, which clears the earlier choice. A unit that matches
    // no item leaves the list with none selected.
    gIcons->setSelected(icon, list, item, SameUnit(item, unit));
  }
}

void* Icon(TYRNViewWindow* window, const char* kind) {
  return window && gIcons->findIcon ? gIcons->findIcon(window, kind) : nullptr;
}

}  // namespace

// The table is kept by pointer, not copied, so it must live as long as it is installed. The
// built-in empty table is reported as null, and passing null puts it back, so the result can be
// handed in later to restore the former state.
const TYRNPullIconHooks* TYRNSetPullIconHooks(const TYRNPullIconHooks* hooks) {
  const TYRNPullIconHooks* former = gIcons;
  gIcons = hooks ? hooks : &kNoIcons;
  return former == &kNoIcons ? nullptr : former;
}

void LabelZoomItemsByScale(TYRNViewWindow* window) {
  TYRNMapArea* area = window ? window->GetArea() : nullptr;
  if (!area) return;
  // The seven items show consecutive entries of the scale table from this index on: with a start
  // of 4 they show entries 4 to 10.
  const int start = ViewerScaleStartIndex(window->GetScaleTable(), ViewerCurrentScale(window, area));
  ForEachZoomMenu(window, [&](WUXElement* overview, WUXElement* ratio, WUXElement** items) {
    const char* overviewText = NLSLookup("@ZoomOverviewArea:Zoom to Overview of Area");
    SetLabel(overview, overviewText, overviewText);
    if (ratio) ratio->SetText(NLSLookup("@ZoomScale:Zoom Scale"), 0);
    for (int i = 0; i < 7; ++i) {
      const std::string number = ConvertIntegerToThousandNotation(window->GetScale(start + i));
      HeapText text(HSPrintf(NLSLookup("@_EXP_:%s"), number.c_str()));
      HeapText hint(HSPrintf(NLSLookup("@ZoomOf_EXP_:Zoom of %s"), number.c_str()));
      SetLabel(items[i], text.get(), hint.get());
    }
  });
  // The paper units are switched off even when no zoom menu was found.
  ViewerSetPaperUnitsEnabled(window, 0);
}

void LabelZoomItemsByPercent(TYRNViewWindow* window) {
  ForEachZoomMenu(window, [](WUXElement* overview, WUXElement* ratio, WUXElement** items) {
    auto fromAction = [](WUXElement* element, const char* name) {
      // An element keeps its present label when the action or its user name is missing. Without a
      // hint of its own the action's name serves as the hint too.
      TYRNAction* action = FindAction(name);
      if (action && action->GetUserNameRef()) {
        const char* text = NLSLookup(action->GetUserNameRef());
        SetLabel(element, text, action->GetHintTextRef() ? NLSLookup(action->GetHintTextRef()) : text);
      }
    };
    fromAction(overview, "ZoomToOverview");
    if (ratio) ratio->SetText(NLSLookup("@ZoomPercent:Zoom Percent"), 0);
    // Actions carry no menu suffix, so "ZoomToRatio3" labels the third item of both menus.
    for (int i = 0; i < 7; ++i) fromAction(items[i], ("ZoomToRatio" + std::to_string(i + 1)).c_str());
  });
  ViewerSetPaperUnitsEnabled(window, 1);
}

// Disabling also moves the user off a paper unit: with "Pica" selected, that item is turned off,
// "Meter" is selected and linear unit 0 becomes "Meter". Enabling again does not bring the former
// choice back.
void ViewerSetPaperUnitsEnabled(TYRNViewWindow* window, int enabled) {
  void* icon = Icon(window, "PEDMeasureBBD");
  if (!icon || !gIcons->setEnabled) return;
  struct Paper {
    const char* list;
    const char* items[4];
    const char* fallback;
    int which;
  };
  static const Paper kPaper[] = {{"LinearUnits", {"Point", "Inche", "Pica", "Millimeter"}, "Meter", 0},
                                 {"AreaUnits", {"Square mm", "Square Inches", nullptr, nullptr}, "Square Meters", 1}};
  for (const Paper& paper : kPaper)
    for (const char* item : paper.items) {
      // The area list has two paper units, and nulls fill the rest of its row.
      if (!item) continue;
      gIcons->setEnabled(icon, paper.list, item, enabled);
      if (enabled || !gIcons->isSelected || !gIcons->isSelected(icon, paper.list, item)) continue;
      if (gIcons->setSelected) {
        gIcons->setSelected(icon, paper.list, item, 0);
        gIcons->setSelected(icon, paper.list, paper.fallback, 1);
      }
      // Outside the test for setSelected, so the unit in force changes even when the icon cannot
      // show it.
      SetUnit(paper.which, paper.fallback);
    }
}

void ViewerChooseUnit(TYRNViewWindow* window, const char* list, const char* item) {
  const int which = UnitListIndex(list);
  void* icon = Icon(window, "PEDMeasureBBD");
  if (which < 0 || !item) return;
  if (icon) SelectUnitItem(icon, list, item);
  // The unit is set even when the window has no measure icon; just the ticking of the list depends
  // on that.
  SetUnit(which, item);
}

// The opposite direction to ViewerChooseUnit: the units in force are read through the hook and
// ticked in the three lists, and no unit is changed.
void ViewerSyncMeasureIcon(TYRNViewWindow* window) {
  void* icon = Icon(window, "PEDMeasureBBD");
  if (!icon || !gIcons->measureUnit) return;
  for (int which = 0; which < 3; ++which) SelectUnitItem(icon, kUnitLists[which], gIcons->measureUnit(which));
}

// Kinds 2 and 10 share one item, and a kind without a case, 0 and 1 among them, shows as "None".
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
  if (!dynamic_cast<TYRNMapVectorLayer*>(active) && !dynamic_cast<TYRNMapRasterLayer*>(active)) return nullptr;
  // The cast relies on the test above, which lets through just vector and raster layers.
  GDBLayer_t* data = static_cast<TYRNMapLayer*>(active)->GetGDBLayer();
  TKVApp* app = GetTKVApp();
  if (!data || !app || !app->GetDisplay()) return nullptr;
  return new QBESelect(app->GetDisplay(), data, 1, 0);
}

void ElementCB(int selected, const char* modeName) {
  ::Debug("<ElementCB()>\n");
  // A button also reports being released, with selected at 0; that must not install the mode
  // again.
  if (!selected || !modeName) return;
  TYRNProject* project = TYRNGetCurrentProject();
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  if (FSMPED* machine = window ? window->GetEditMachine() : nullptr) machine->InstallModeByName(modeName, 1, 1);
}

namespace {

// The reset of the part a drawing-style button stands for; the button
// hears of the change.
void ResetButtonPart(XOMEvObject* button, TYRNMap* map, int buttonType) {
  // Types 2 and 3 both reset the area styles; a type outside 0 to 4 resets nothing.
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

// A window without a toolkit window yet falls back to the application's display, so the result is
// null just when that is lacking too.
WUXParent* WindowParent(TYRNViewWindow* window) {
  if (window->GetToolkitWindow()) return window->GetToolkitWindow();
  TKVApp* app = GetTKVApp();
  return app ? app->GetDisplay() : nullptr;
}

}  // namespace

void ViewerColourPopupAnswered(TYRNViewWindow* window, int buttonType, int answer, const TYRNColor* colour,
                               XOMEvObject* button) {
  TYRNMap* map = window ? window->GetMap() : nullptr;
  if (!map) return;
  if (answer == -1)
    ResetButtonPart(button, map, buttonType);
  else if (answer == 0)
    SetSelectionColor(button, map, colour, buttonType);
  else if (answer == 1)
    OpenModifyColorPanel(window, map, WindowParent(window), buttonType, button);
  // Sent for any answer once there is a map, including codes that match none of the three
  // branches.
  window->SendEvent(new WUXValueChangedEvent(window));
}

void ViewerStylePopupAnswered(TYRNViewWindow* window, int buttonType, int answer, const ARTStyle_t* style,
                              XOMEvObject* button) {
  // Same answer codes as ViewerColourPopupAnswered, but the chooser is opened by the style kind
  // that SelectionStyleKind derives from the button type.
  TYRNMap* map = window ? window->GetMap() : nullptr;
  if (!map) return;
  if (buttonType == 4) ::Debug("<TYRNViewWindow::SymbolWindowClosedCB>\n");
  if (answer == -1)
    ResetButtonPart(button, map, buttonType);
  else if (answer == 0)
    ApplyStyleToSelection(button, map, style, buttonType);
  else if (answer == 1)
    OpenStyleChooser(SelectionStyleKind(buttonType), WindowParent(window), map);
  window->SendEvent(new WUXValueChangedEvent(window));
}

void ViewerUpdateColourButtons(TYRNViewWindow*, TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  TYRNMap* map = layer ? layer->GetMap() : nullptr;
  TYRNColor* colour = layer ? layer->GetColor() : nullptr;
  if (!map || !colour) return;
  OMXColor2_t device{};
  colour->ConvertToOMXColor2(&device);
  // Held by reference, so the changes below land in the map's own settings; a copy would lose
  // them.
  DrawStyleSet& settings = map->GetDrawingSettings();
  // A bitmap layer draws in its one colour; other layers only lend theirs
  // to the parts the user has not coloured.
  const bool bitmap = dynamic_cast<TYRNMapBitmapLayer*>(layer) != nullptr;
  // Each part is judged by itself: for a vector layer, if the user has coloured just part 4, parts
  // 2, 1 and 3 take the layer's colour and 4 keeps its own. For a bitmap layer all four are
  // overwritten.
  for (int kind : {2, 4, 1, 3})
    if (bitmap || !settings.GetPartRecord(kind).ColourIfSet()) settings.SetPartColor(kind, &device, 1);
}

void ViewerUpdateEnhanceItem(TYRNViewWindow* window, int kind) {
  void* icon = Icon(window, "EnhanceBBD");
  if (icon && gIcons->setCurrentItem) gIcons->setCurrentItem(icon, ViewerEnhancementItemName(kind));
}

void ViewerEnhanceIconLongPress(TYRNViewWindow* window) {
  void* icon = Icon(window, "EnhanceBBD");
  // Copies the icon's "TailTrim" value into its "SetTrim" item, which takes both the reading and
  // the writing hook.
  if (icon && gIcons->itemValue && gIcons->setItemValue)
    gIcons->setItemValue(icon, "SetTrim", gIcons->itemValue(icon, "TailTrim"));
}

const char* GetSurroundElementLabel(int index) {
  static const char* const kLabels[] = {
      "@@Neatline", "@@Border", "@@Grid", "@@Legend", "@@Logo", "@NorthArrow:North Arrow", "@@Scalebar", "@@Title"};
  // The bound must match the length of kLabels: 5 gives the north arrow, while -1 and 8 give null.
  return index >= 0 && index < 8 ? NLSLookup(kLabels[index]) : nullptr;
}

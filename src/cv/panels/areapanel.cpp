// The area properties panel: its General, Layout and Projection/Extents pages, the scale presets, the two paper
// previews, the clipping frame with its clip-region editor, and Apply as one undo step.
#include "cv/panels/areapanel.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/maplayerpanel.h"
#include "cv/panels/propertypages.h"
#include "gearkit/wpref.h"
#include "gearkit/yxtgeoedit.h"
#include "wux/button.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// The help topics, the tab help callback and the lookup of an already open panel under its area
// use this same string, so a change here reaches all three.
const char kPanelName[] = "AreaPropertiesPanel";
const char kHelpName[] = "Vezide_Rozezi|Area_Properties_Panel";
const char kTitle[] = "@AreaProperties:Area Properties";
const char kCustom[] = "@@Custom";
// ChosenScaleText drops the first two characters of a preset and UpdateGeneralPage compares the
// items with "1:%.0f", so each entry but the custom one must start with "1:" and carry a plain
// whole number, also after translation.
const char* const kPresets[] = {"1:20000", "1:50000", "1:100000", "1:1000000", kCustom};
const int kPreviewSize = 100;

// With this empty table standing in, gHooks is never null, and callers need to test only the
// single hook they want.
const AreaPanelHooks kNoHooks{};
const AreaPanelHooks* gHooks = &kNoHooks;

// The panels inside their georeferencing handler: the copy set from the
// area sends events of its own, which must not come back into it.
std::set<const AreaPropertiesPanel*>& PanelsInGeorefHandler() {
  static std::set<const AreaPropertiesPanel*> panels;
  return panels;
}

// The cast is unchecked: it holds because the callbacks registered here pass the panel itself as
// their target.
AreaPropertiesPanel* PanelOf(XOMEvent* event) { return static_cast<AreaPropertiesPanel*>(event->GetTarget()); }

// A missing field, a null text and a text that does not begin with a number all give 0, so callers
// that divide by the result or need a positive value must check for it.
double Number(const WUXElement* field) { return field && field->GetText() ? std::atof(field->GetText()) : 0.0; }

// Output longer than 63 characters is cut off, not written past the buffer.
std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Adding a half and truncating, as the previews round.
int Rounded(double value) { return static_cast<int>(value + 0.5); }

// The paper unit the user prefers; a first use settles on millimetres
// and remembers it.
const char* PreferredPaperUnit() {
  // A stored preference is validated on each call but not written back.
  if (const char* unit = WPrefFetch("Units")) return ValidateUnit(unit);
  WPrefSet("Units", "mm");
  WPrefSet("UnitFactor", Printed("%f", 1.0).c_str());
  return ValidateUnit("mm");
}

// Values that went through a sum or a subtraction can be off in their last bits; the tolerance
// keeps such noise from counting as a change.
bool Differ(double a, double b) { return std::fabs(a - b) >= 1e-9; }

}  // namespace

// Answers null when no table had been set, so passing the result back later restores the former
// state. Only the pointer is kept: the table must live as long as it is set.
const AreaPanelHooks* AreaPanelSetHooks(const AreaPanelHooks* hooks) {
  const AreaPanelHooks* former = gHooks == &kNoHooks ? nullptr : gHooks;
  gHooks = hooks ? hooks : &kNoHooks;
  return former;
}

// ------------------------------------------------------------ life

AreaPropertiesPanel::AreaPropertiesPanel(TYRNMapArea* area, WUXParent* viewer, const char* title, TYRNObject*)
    : PropertiesPanel(viewer, title, 0, kHelpName, 1), area(area) {
  mcRegisterTYRNClass("AreaPropertiesPanel", "PropertiesPanel", nullptr);
  // Without an area nothing is watched, and BuildPages makes no pages either.
  if (!area) return;
  map = area->GetMap();
  if (map) {
    map->AddCallback(MAPAreaRemovedEvent::Code, OnAreaRemoved, EvImmediate, this, nullptr);
    map->AddCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
  }
  // Whether a clip region can be defined depends on the area having layers, so both events bring
  // the clipping controls up to date.
  area->AddCallback(ARELayerAddedEvent::Code, ClipControlsCB, EvImmediate, this, nullptr);
  area->AddCallback(ARELayerRemovedEvent::Code, ClipControlsCB, EvImmediate, this, nullptr);
  // Help follows the selected tab's row under the panel's name.
  if (GetTabs())
    GetTabs()->AddCallback(YXTTabSelectEvent::Code, TYRNMapLayerPropertiesPanel::TabHelpCB, EvImmediate, this,
                           const_cast<char*>(kPanelName));
  SetWatched(area);
}

// StopWatching goes first because it still needs georefCopy to take the panel's callback off it.
// After DestroyRespond has run, the pointers both calls test are null and they find nothing to do.
AreaPropertiesPanel::~AreaPropertiesPanel() {
  StopWatching();
  DestroyGeorefCopy();
}

// The destroy callback is taken off first, so the editor's end is not reported to a panel that is
// itself tearing down. Both pointers end up null, which makes a second call harmless.
void AreaPropertiesPanel::DestroyGeorefCopy() {
  if (georefEditor) {
    georefEditor->RemoveCallback(-1, EditorGoneCB, EvAny, this, nullptr);
    georefEditor->DestroyNow();
    georefEditor = nullptr;
  }
  if (georefCopy) georefCopy->DestroyNow();
  georefCopy = nullptr;
}

// Reached when the editor goes on its own; forgetting it keeps DestroyGeorefCopy from destroying
// it a second time.
void AreaPropertiesPanel::EditorGoneCB(XOMEvent* event) { PanelOf(event)->georefEditor = nullptr; }

// The map and the area carry several different handlers of this panel, so no function is named for
// them; the other objects carry one each. The area, georefCopy and clipEditor pointers are kept
// here: DestroyRespond clears them, after DestroyGeorefCopy has used the copy.
void AreaPropertiesPanel::StopWatching() {
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (area) area->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (watchedGeoref) watchedGeoref->RemoveCallback(-1, GeorefChangedCB, EvAny, this, nullptr);
  if (georefCopy) georefCopy->RemoveCallback(-1, GeorefChangedCB, EvAny, this, nullptr);
  if (clipEditor) clipEditor->RemoveCallback(-1, ClipEditorGoneCB, EvAny, this, nullptr);
  watchedGeoref = nullptr;
  map = nullptr;
}

void AreaPropertiesPanel::DestroyRespond() {
  StopWatching();
  DestroyGeorefCopy();
  clipEditor = nullptr;
  area = nullptr;
  // The page widgets are only forgotten here, not destroyed. The null pointers are what the update
  // methods, DrawPreview and Apply test, so an event arriving late ends there instead of touching
  // a dead widget.
  descriptionField = scaleField = leftField = bottomField = widthField = heightField = nullptr;
  scaleFactorField = priorityField = nullptr;
  scaleMenu = unitsMenu = nullptr;
  outlineBox = autoResizeBox = clipEnableBox = nullptr;
  generalPreview = layoutPreview = nullptr;
  bottomUnitsLabel = widthUnitsLabel = heightUnitsLabel = nullptr;
  georefEditor = nullptr;
  clipButton = nullptr;
  PropertiesPanel::DestroyRespond();
}

// The map reports the removal of any of its areas, hence the comparison of ids. The panel is only
// popped down, so it can still exist for an area that is no longer on the map; DrawPreview allows
// for that.
void AreaPropertiesPanel::OnAreaRemoved(XOMEvent* event) {
  auto* panel = PanelOf(event);
  auto* removed = static_cast<MAPAreaRemovedEvent*>(event);
  if (panel->area && removed->AreaId == panel->area->GetAreaId()) panel->Popdown();
}

// The previews read the paper and the other areas from the map, so the panel goes with it.
void AreaPropertiesPanel::MapGoneCB(XOMEvent* event) { PanelOf(event)->DestroyNow(); }

void AreaPropertiesPanel::ClipControlsCB(XOMEvent* event) { PanelOf(event)->UpdateClipControls(); }

// ------------------------------------------------------------ the pages

void AreaPropertiesPanel::BuildPages() {
  // Each help topic repeats the tab text of the page built just before it; the two strings have to
  // be changed together.
  if (!GetTabs() || !area) return;
  BuildGeneralPage();
  AddHelpTopic(kPanelName, "@@General", kHelpName);
  BuildLayoutPage();
  AddHelpTopic(kPanelName, "@@Layout", "Vezide_Rozezi|Area_Properties_Panel_Representation");
  BuildProjectionPage();
  AddHelpTopic(kPanelName, "@@Projection/Extents", "Vezide_Rozezi|Area_Properties_Panel_Projection");
  const char* unit = PreferredPaperUnit();
  // A preferred unit the menu does not offer is ignored. Only the menu is set here: unitFactor and
  // the unit labels follow when UpdateLayoutPage runs.
  if (unit && unitsMenu->GetOptionItemIndex(unit) >= 0) unitsMenu->SetText(unit, 0);
}

void AreaPropertiesPanel::BuildGeneralPage() {
  auto* page = new WUXArea(GetTabs(), "AREAPropGeneralA", wuxText, "@@General", wuxEnd);
  auto* main = new WUXArea(page, "AREAPropMainA", wuxEnd);
  auto* generic = new WUXArea(main, "AREAPropGenericA", wuxTitle, "@@Generic", wuxFrame, 1, wuxRightStretch, 1, wuxEnd);
  auto* descLabel = new WUXLabel(generic, "AREAPropGenericDescL", wuxText, "@@Description", wuxEnd);
  descriptionField =
      new WUXTextField(generic, "AREAPropGenericDescTF", wuxWidthInChars, 25, wuxRightStretch, 1, wuxEnd);
  auto* outlineLabel =
      new WUXLabel(generic, "AREAPropGenericShowBorderL", wuxText, "@AREAPropGenericShowBorderL:Show Outline", wuxEnd);
  outlineBox = new WUXCheckBox(generic, "AREAPropGenericShowBorderCB", wuxText, "", wuxEnd);
  auto* scaleLabel = new WUXLabel(generic, "AREAPropGenericScaleL", wuxText, "@@Scale", wuxEnd);
  StringList presets = nullptr;
  for (const char* preset : kPresets) presets = AddStringToList(presets, NLSLookup(preset));
  scaleMenu = new WUXOptionMenu(generic, "AREAPropGenericScaleOM", wuxStringList, presets, wuxEnd);
  DestroyStringList(presets);
  PANArrangeColumns(2, {descLabel, descriptionField, outlineLabel, outlineBox, scaleLabel, scaleMenu});
  // The fixed "1:" is a label, so the field below the menu holds the bare denominator, which is
  // why ChosenScaleText returns its text unchanged but strips the presets.
  auto* one = new WUXLabel(generic, "MAPPropGeneralDummyL", wuxText, "1:", wuxEnd);
  one->Place(wuxTopAttach, scaleMenu, wuxLeftAlign, scaleMenu);
  scaleField = new WUXTextField(generic, "AREAPropGenericScaleTF", wuxWidthInChars, 8, wuxEnd);
  scaleField->Place(wuxTopAttach, scaleMenu, wuxLeftAttach, one);
  // Both handlers end in UpdateGeneralPage(0), which keeps the user's choice and does not read the
  // area's scale back into the menu.
  scaleMenu->AddCallback(WUXValueChangedEvent::Code, ScaleMenuCB, EvImmediate, this, nullptr);
  scaleField->AddCallback(WUXValueChangedEvent::Code, ScaleFieldCB, EvImmediate, this, nullptr);

  auto* preview =
      new WUXArea(page, "AREAPropGenPreviewA", wuxTitle, "@@Preview", wuxFrame, 1, wuxBottomStretch, 1, wuxEnd);
  preview->Place(wuxLeftAttach, main);
  generalPreview =
      new WUXPixmap(preview, "AREAPropGenPreviewP", wuxXSize, kPreviewSize, wuxYSize, kPreviewSize, wuxEnd);
  generalPreview->AddCallback(WUXExposeEvent::Code, ExposeCB, EvLow, this, nullptr);
}

void AreaPropertiesPanel::BuildLayoutPage() {
  auto* page = new WUXArea(GetTabs(), "AREAPropRepresentationA", wuxText, "@@Layout", wuxEnd);
  auto* main = new WUXArea(page, "AREAPropMainA", wuxEnd);
  auto* rep =
      new WUXArea(main, "AREAPropRepScaleA", wuxTitle, "@@Representation", wuxFrame, 1, wuxRightStretch, 1, wuxEnd);
  auto* factorLabel = new WUXLabel(rep, "AREAPropRepScaleL", wuxText, "@AREAPropRepScaleL:Scale Factor", wuxEnd);
  scaleFactorField = new WUXTextField(rep, "AREAPropRepScaleTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 0.01,
                                      wuxClickInc, 0.01, wuxEnd);
  auto* priorityLabel = new WUXLabel(rep, "AREAPropRepPriorityL", wuxText, "@AREAPropRepPriorityL:Priority", wuxEnd);
  priorityField = new WUXTextField(rep, "AREAPropRepPriorityTF", wuxWidthInChars, 8, wuxFieldType, 1, wuxMin, 0.0,
                                   wuxClickInc, 1.0, wuxEnd);
  PANArrangeColumns(2, {factorLabel, scaleFactorField, priorityLabel, priorityField});

  // Position and size fields step by one millimetre through their arrows;
  // the panel does the step, so that it is a millimetre in any unit.
  auto positionField = [this](WUXParent* parent, const char* name) {
    auto* field = new WUXTextField(parent, name, wuxWidthInChars, 8, wuxFieldType, 2, wuxEnd);
    // One handler serves the typed value and both arrows of all four fields; it tells them apart
    // by the event's code and source.
    const int codes[] = {WUXValueChangedEvent::Code, WUXClickUpEvent::Code, WUXClickDownEvent::Code};
    for (int code : codes) field->AddCallback(code, PositionFieldCB, EvImmediate, this, nullptr);
    return field;
  };
  auto* position = new WUXArea(main, "AREAPropRepPositionA", wuxTitle, "@@Position", wuxFrame, 1, wuxEnd);
  position->Place(wuxTopAttach, rep);
  auto* leftLabel = new WUXLabel(position, "AREAPropRepPositionLeftL", wuxText, "@@Left", wuxEnd);
  leftField = positionField(position, "AREAPropRepPositionLeftTF");
  StringList units = GetPaperUnitsList();
  // This one menu sets the unit of all four fields; the other three rows only show it in a label.
  unitsMenu = new WUXOptionMenu(position, "AREAPropRepPositionPapreUnitsOM", wuxStringList, units, wuxEnd);
  DestroyStringList(units);
  unitsMenu->AddCallback(WUXValueChangedEvent::Code, UnitsMenuCB, EvImmediate, this, nullptr);
  auto* bottomLabel = new WUXLabel(position, "AREAPropRepPositionBottomL", wuxText, "@@Bottom", wuxEnd);
  bottomField = positionField(position, "AREAPropRepPositionBottomTF");
  bottomUnitsLabel = new WUXLabel(position, "AREAPropRepPositionBottomUnitsL", wuxText, "", wuxEnd);
  PANArrangeColumns(3, {leftLabel, leftField, unitsMenu, bottomLabel, bottomField, bottomUnitsLabel});

  auto* size = new WUXArea(main, "AREAPropRepSizeA", wuxTitle, "@@Size", wuxFrame, 1, wuxEnd);
  size->Place(wuxTopAttach, position, wuxLeftAlign, position);
  auto* widthLabel = new WUXLabel(size, "AREAPropRepSizeWidthL", wuxText, "@@Width", wuxEnd);
  widthField = positionField(size, "AREAPropRepSizeWidthTF");
  widthUnitsLabel = new WUXLabel(size, "AREAPropRepSizeWidthUnitsL", wuxText, "", wuxEnd);
  auto* heightLabel = new WUXLabel(size, "AREAPropRepSizeHeightL", wuxText, "@@Height", wuxEnd);
  heightField = positionField(size, "AREAPropRepSizeHeightTF");
  heightUnitsLabel = new WUXLabel(size, "AREAPropRepSizeHeightUnitsL", wuxText, "", wuxEnd);
  PANArrangeColumns(3, {widthLabel, widthField, widthUnitsLabel, heightLabel, heightField, heightUnitsLabel});
  autoResizeBox =
      new WUXCheckBox(size, "AREAPropRepAutoResizeCB", wuxText, "@AREAPropRepAutoResizeCB:Automatic Resize", wuxEnd);
  autoResizeBox->Place(wuxTopAttach, heightLabel);

  auto* preview =
      new WUXArea(page, "AREAPropRepPreviewA", wuxTitle, "@@Preview", wuxFrame, 1, wuxBottomStretch, 1, wuxEnd);
  preview->Place(wuxLeftAttach, main);
  layoutPreview = new WUXPixmap(preview, "AREAPropRepPreviewP", wuxXSize, kPreviewSize, wuxYSize, kPreviewSize, wuxEnd);
  layoutPreview->AddCallback(WUXExposeEvent::Code, ExposeCB, EvLow, this, nullptr);
}

void AreaPropertiesPanel::BuildProjectionPage() {
  auto* page = new WUXArea(GetTabs(), "ProjA", wuxText, "@@Projection/Extents", wuxEnd);
  // The panel's own: the area changes only on Apply.
  georefCopy = new TYRNGeoref(nullptr, "GeorefCopy");
  // Filled before its callbacks are added further down, so this first copy does not reach
  // GeorefChangedCB. An area without a georeference leaves the copy as it was made.
  if (area->GetGeorefRef()) georefCopy->SetFrom(area->GetGeorefRef());
  // A hook can supply the editor instead of the standard one. Both ways get the same copy and the
  // same flags value, and since a hook may return null, the code below tests the result.
  if (gHooks->makeGeoEdit) {
    georefEditor = gHooks->makeGeoEdit(page, "GeoEditGE", georefCopy, 12);
  } else {
    WUXResList resources(wuxKeyFromList, wuxEnd);
    resources.AddPtr(kYXTGeoEditGeorefKey, georefCopy);
    resources.AddInt(kYXTGeoEditFlagsKey, 12);
    georefEditor = new YXTGeoEdit(page, "GeoEditGE", resources);
  }
  // The editor follows the copy, so it must go before the copy does; the
  // window may take it first.
  if (georefEditor) georefEditor->AddCallback(WObjectDestroyEvent::Code, EditorGoneCB, EvImmediate, this, nullptr);
  auto* clipping = new WUXArea(page, "ClippingA", wuxTitle, "@VisualClipping:Visual Clipping", wuxFrame, 1,
                               wuxRightStretch, 1, wuxEnd);
  if (georefEditor) clipping->Place(wuxTopAttach, georefEditor);
  clipButton = new WUXButton(clipping, "ClipB", wuxText, "@DefineClipping:Define Clip Region...", wuxCallbackCode,
                             WUXSelectEvent::Code, wuxCallbackFunction, DefineClipCB, wuxCallbackTarget, this, wuxEnd);
  clipEnableBox = new WUXCheckBox(clipping, "ClipEnableCB", wuxText, "@@Enable", wuxEnd);
  PANArrangeColumns(2, {clipButton, clipEnableBox});
  const int codes[] = {JProjectionChangedEvent::Code, JTransformChangedEvent::Code, JResizeEvent::Code};
  // The area's georeference is remembered so that OnGeorefChanged can recognise it as the source
  // and StopWatching can take the callbacks off again; an area without one simply is not watched.
  if ((watchedGeoref = area->GetGeorefRef()))
    for (int code : codes) watchedGeoref->AddCallback(code, GeorefChangedCB, EvUrgent, this, nullptr);
  for (int code : codes) georefCopy->AddCallback(code, GeorefChangedCB, EvUrgent, this, nullptr);
  // Needs the button and the check box, so it comes after both are made.
  UpdateClipControls();
}

// ------------------------------------------------------------ filling

void AreaPropertiesPanel::UpdateFromModel() {
  // A flag of 1 reads the area and overwrites what the user entered; 0 keeps the entries and only
  // brings the dependent controls and previews into line with them.
  UpdateGeneralPage(1);
  UpdateLayoutPage(1);
}

// Keeps the scale menu and the scale field consistent: with a preset chosen the field is empty and
// insensitive, with the custom entry it can be typed in.
void AreaPropertiesPanel::UpdateGeneralPage(int flag) {
  if (!area || !scaleMenu) return;
  const char* custom = NLSLookup(kCustom);
  if (flag) {
    descriptionField->SetText(area->GetDescription() ? area->GetDescription() : "", 0);
    outlineBox->SetPressed(area->IsBorderShown(), 0);
    // Rounding to a whole number lets a slightly uneven scale still find its preset: 50000.4
    // prints as "1:50000" and selects that item. A scale such as 25000 matches none and shows as
    // custom with "25000" in the field.
    const std::string preset = Printed("1:%.0f", area->GetScale());
    int found = -1;
    for (int i = 0; i < scaleMenu->GetNumChildren() && found < 0; ++i) {
      const char* item = scaleMenu->GetChildren()[i]->GetText();
      if (item && strcasecmp(item, preset.c_str()) == 0) found = i;
    }
    if (found >= 0) {
      scaleMenu->SetSelection(found, 0, 0);
      scaleField->SetSensitive(0);
      scaleField->SetText("", 0);
    } else {
      scaleMenu->SetText(custom, 0);
      scaleField->SetSensitive(1);
      scaleField->SetText(Printed("%.0f", area->GetScale()).c_str(), 0);
    }
  } else if (!scaleMenu->GetText() || std::string(scaleMenu->GetText()) != custom) {
    scaleField->SetSensitive(0);
    scaleField->SetText("", 0);
  } else {
    scaleField->SetSensitive(1);
    if (!Differ(Number(scaleField), area->GetScale()))
      scaleField->SetText(Printed("%.0f", area->GetScale()).c_str(), 0);
  }
  RefreshPreview();
}

// Replaces an empty, zero, negative or non-numeric entry with the area's scale: "abc" reads as 0
// and becomes "25000" for an area at 25000. The negated test also catches a NaN, which a plain "<=
// 0" would let through.
void AreaPropertiesPanel::CheckScaleText() {
  if (area && scaleField && !(Number(scaleField) > 0))
    scaleField->SetText(Printed("%.0f", area->GetScale()).c_str(), 0);
}

// The members left, bottom, width and height hold millimetres whatever unit is shown; the fields
// are printed from them times unitFactor. With a factor of 0.1 a width of 250 shows as "25.00". A
// flag of 0 skips the area and reprints the members, as after a change of unit.
void AreaPropertiesPanel::UpdateLayoutPage(int flag) {
  if (!area || !unitsMenu) return;
  if (flag) {
    const ANCRect paper = area->GetPaperRect();
    left = paper.x0;
    bottom = paper.y0;
    width = paper.x1 - paper.x0;
    height = paper.y1 - paper.y0;
    autoResizeBox->SetPressed(area->GetKeepScale() == 1, 0);
    scaleFactorField->SetText(Printed("%.2f", area->GetScaleFactor()).c_str(), 0);
    priority = area->GetPriority();
    priorityField->SetText(std::to_string(priority).c_str(), 0);
  }
  // Copied, because the menu's own text is set from it again two lines further down.
  const std::string unit = unitsMenu->GetText() ? unitsMenu->GetText() : "";
  unitFactor = GetConversionFactor(unit.c_str());
  unitsMenu->SetText(unit.c_str(), 0);
  for (WUXLabel* label : {bottomUnitsLabel, widthUnitsLabel, heightUnitsLabel}) label->SetText(unit.c_str(), 0);
  // The two decimals limit only what is shown. The members keep full precision, so switching units
  // back and forth does not add up rounding errors.
  leftField->SetText(Printed("%.2f", left * unitFactor).c_str(), 0);
  bottomField->SetText(Printed("%.2f", bottom * unitFactor).c_str(), 0);
  widthField->SetText(Printed("%.2f", width * unitFactor).c_str(), 0);
  heightField->SetText(Printed("%.2f", height * unitFactor).c_str(), 0);
  RefreshPreview();
}

void AreaPropertiesPanel::ScaleMenuCB(XOMEvent* event) { PanelOf(event)->UpdateGeneralPage(0); }

void AreaPropertiesPanel::ScaleFieldCB(XOMEvent* event) {
  AreaPropertiesPanel* panel = PanelOf(event);
  // The check comes first, so that the preview drawn by the update works with a positive scale.
  panel->CheckScaleText();
  panel->UpdateGeneralPage(0);
}

void AreaPropertiesPanel::UnitsMenuCB(XOMEvent* event) { PanelOf(event)->UpdateLayoutPage(0); }

void AreaPropertiesPanel::PositionFieldCB(XOMEvent* event) {
  AreaPropertiesPanel* panel = PanelOf(event);
  auto* field = dynamic_cast<WUXTextField*>(event->GetSource());
  // The source field selects the member to change; an event from anything else is dropped.
  double* value = field == panel->leftField     ? &panel->left
                  : field == panel->bottomField ? &panel->bottom
                  : field == panel->widthField  ? &panel->width
                  : field == panel->heightField ? &panel->height
                                                : nullptr;
  if (!value) return;
  // The arrows change the stored millimetres, not the text. With a factor of 0.1 and left at 20,
  // shown as "2.00", one click up gives 21 and "2.10"; typing "2.5" stores 25. A factor of 0
  // leaves the value alone, since it cannot be divided by.
  if (event->GetCode() == WUXClickUpEvent::Code)
    *value += 1.0;
  else if (event->GetCode() == WUXClickDownEvent::Code)
    *value -= 1.0;
  else if (panel->unitFactor > 0)
    *value = Number(field) / panel->unitFactor;
  // Reprints all four fields, which also brings the typed text into the standard form, and redraws
  // the previews.
  panel->UpdateLayoutPage(0);
}

// ------------------------------------------------------------ previews

void AreaPropertiesPanel::ExposeCB(XOMEvent* event) {
  PanelOf(event)->DrawPreview(dynamic_cast<WUXPixmap*>(event->GetSource()));
}

void AreaPropertiesPanel::RefreshPreview() {
  DrawPreview(generalPreview);
  DrawPreview(layoutPreview);
}

// Gives the scale's denominator as text: "1:50000" yields "50000", the custom entry yields the
// field's content, and nothing usable yields "", which atof turns into 0. The pointer can lead
// into the menu's or the field's own text, so it should be converted before either is changed.
const char* AreaPropertiesPanel::ChosenScaleText() const {
  const char* chosen = scaleMenu ? scaleMenu->GetText() : nullptr;
  if (!chosen) return "";
  if (std::string(chosen) == NLSLookup(kCustom))
    return scaleField && scaleField->GetText() ? scaleField->GetText() : "";
  return std::strlen(chosen) > 2 ? chosen + 2 : "";
}

// Draws the sheet in white, the map's other areas in grey and this area in red as the current
// entries would place it, so the effect shows before Apply.
void AreaPropertiesPanel::DrawPreview(WUXPixmap* pixmap) {
  if (!pixmap || !map || !area || !pixmap->GetNTVElement()) return;
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  const double W = paper.width, H = paper.height;
  const int w = pixmap->GetXSize(), h = pixmap->GetYSize();
  if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return;
  // The smaller of the two ratios makes the whole sheet fit, and 0.9 leaves a margin. A 200 by 300
  // sheet in a 100 by 100 pixmap gives s = 0.9 * 100 / 300 = 0.3, thus 60 by 90 pixels with its
  // corner at 20, 5.
  const double s = static_cast<double>(h) / H >= static_cast<double>(w) / W ? 0.9 * w / W : 0.9 * h / H;
  WUXDrawContext context(pixmap, wuxEnd);
  context.ClearArea(0, 0, w, h);
  const XOMColor white(255, 255, 255), grey(200, 200, 200), red(255, 0, 0);
  const int pw = Rounded(s * W), ph = Rounded(s * H);
  const int ox = Rounded((w - pw) * 0.5), oy = Rounded((h - ph) * 0.5);
  context.Change(wuxForeground, &white, wuxEnd);
  context.FillRectangle(ox, oy, pw, ph);
  // Paper y grows upwards, the pixmap's downwards.
  auto outline = [&](double x1, double y1, double x2, double y2) {
    // The height is rounded first and then taken off the bottom edge. With s = 0.3, a sheet height
    // of 300 and y from 50 to 150, rh is 30 and the top lands 90 - 15 - 30 = 45 pixels below the
    // sheet's upper edge.
    const int rh = Rounded(s * (y2 - y1));
    const int y = oy + static_cast<int>((s * H + 0.5) - (s * y1 + 0.5) - rh + 0.5);
    context.DrawRectangle(ox + Rounded(s * x1), y, Rounded(s * (x2 - x1)), rh);
  };
  // The array belongs to the caller and is released here; the loop accepts a null one.
  std::unique_ptr<XOMArray> areas(map->GetAreas());
  bool mine = false;
  context.Change(wuxForeground, &grey, wuxEnd);
  for (int i = 0; areas && i < areas->GetCount(); ++i) {
    auto* other = dynamic_cast<TYRNMapArea*>((*areas)[i]);
    // Notes whether the area is still on the map; a removed one gets no red frame.
    if (other == area) mine = true;
    if (!other || other == area) continue;
    const ANCRect r = other->GetPaperRect();
    outline(r.x0, r.y0, r.x1, r.y1);
  }
  if (!mine || unitFactor <= 0) return;
  const double x1 = Number(leftField) / unitFactor, y1 = Number(bottomField) / unitFactor;
  double newScale = std::atof(ChosenScaleText());
  // Without a usable scale entry the area's own scale stands in, so the frame keeps the entered
  // size.
  if (!Differ(newScale, 0)) newScale = area->GetScale();
  // The same ground takes less paper at a larger denominator: going from 50000 to 100000 gives q =
  // 0.5, and a width of 100 mm is drawn as 50. The lower left corner stays where it is. The test
  // for zero covers an area whose own scale is 0.
  const double q = newScale != 0 ? area->GetScale() / newScale : 1.0;
  const double x2 = x1 + Number(widthField) / unitFactor * q, y2 = y1 + Number(heightField) / unitFactor * q;
  // Drawn last, so the red frame lies over any grey one it crosses.
  context.Change(wuxForeground, &red, wuxEnd);
  outline(x1, y1, x2, y2);
}

// ------------------------------------------------------------ georeferencing

void AreaPropertiesPanel::GeorefChangedCB(XOMEvent* event) { PanelOf(event)->OnGeorefChanged(event); }

void AreaPropertiesPanel::OnGeorefChanged(XOMEvent* event) {
  std::set<const AreaPropertiesPanel*>& inside = PanelsInGeorefHandler();
  // The guard is kept per panel, so one panel handling a change does not stop another from
  // handling its own.
  if (inside.count(this)) return;
  inside.insert(this);
  // The user's edits of the copy stay there until Apply.
  if (event->GetSource() == watchedGeoref && georefCopy && watchedGeoref) georefCopy->SetFrom(watchedGeoref);
  inside.erase(this);
}

// ------------------------------------------------------------ clipping

void AreaPropertiesPanel::UpdateClipControls() {
  // Layer events are watched from the constructor on, so they can come before BuildPages has made
  // these controls.
  if (!area || !clipButton || !clipEnableBox) return;
  const int hasRegion = area->GetClipPolygon() != nullptr || area->GetClipBitmapLayer() != nullptr;
  clipEnableBox->SetPressed(area->IsClippingEnable(), 0);
  if (area->GetLayerCount() > 0) {
    // The button needs a hook that can make the editor, and Enable needs an existing region,
    // either a polygon or a bitmap layer.
    clipButton->SetSensitive(gHooks->makeClipEditor != nullptr);
    clipEnableBox->SetSensitive(hasRegion);
  } else {
    // With the last layer gone, an editor still open is told to rebuild its list.
    if (clipEditor && gHooks->rebuildLayerList) gHooks->rebuildLayerList(clipEditor);
    clipButton->SetSensitive(0);
    clipEnableBox->SetSensitive(0);
  }
}

void AreaPropertiesPanel::DefineClipCB(XOMEvent* event) { PanelOf(event)->DefineClipRegion(); }

// There is at most one clip editor per panel: while it is open, the button brings it up again
// instead of making another.
void AreaPropertiesPanel::DefineClipRegion() {
  if (!area) return;
  if (clipEditor) {
    if (gHooks->popupClipEditor) gHooks->popupClipEditor(clipEditor);
    return;
  }
  if (!gHooks->makeClipEditor) return;
  clipEditor = gHooks->makeClipEditor(GetWindow(), area);
  // Without this callback clipEditor would keep pointing to a destroyed editor, and the next press
  // of the button would use it.
  if (clipEditor) clipEditor->AddCallback(WObjectDestroyEvent::Code, ClipEditorGoneCB, EvImmediate, this, nullptr);
}

void AreaPropertiesPanel::ClipEditorGoneCB(XOMEvent* event) { PanelOf(event)->OnClipEditorDestroyed(); }

void AreaPropertiesPanel::OnClipEditorDestroyed() {
  // The member is cleared before anything else, so a repeated notification finds null and returns.
  TYRNObject* editor = clipEditor;
  clipEditor = nullptr;
  if (!editor) return;
  editor->RemoveCallback(-1, ClipEditorGoneCB, EvAny, this, nullptr);
  // The editor is asked while its destroy event is being handled. If it defined no region, the
  // area and the controls stay as they are.
  if (!area || !gHooks->regionDefined || !gHooks->regionDefined(editor)) return;
  const int hasRegion = area->GetClipPolygon() != nullptr || area->GetClipBitmapLayer() != nullptr;
  if (clipEnableBox) {
    // A newly defined region starts switched off: the box is released here and the area follows
    // below, and the user turns clipping on with Enable and Apply.
    clipEnableBox->SetPressed(0, 0);
    clipEnableBox->SetSensitive(hasRegion);
  }
  // Called directly because SetClipEnabled(0) returns at once when clipping is already off, and
  // the new region would then not be taken up.
  area->UpdateClipping();
  SetClipEnabled(0);
}

void AreaPropertiesPanel::SetClipEnabled(int flag) {
  // Both sides are reduced to true or false before comparing, so any non-zero flag equals an
  // enabled state and an unchanged setting causes no clipping update.
  if (!area || (area->IsClippingEnable() != 0) == (flag != 0)) return;
  area->SetClippingEnabled(flag ? 1 : 0);
  area->UpdateClipping();
}

// ------------------------------------------------------------ Apply

void AreaPropertiesPanel::Apply() {
  if (!area || !scaleMenu || !unitsMenu) return;
  // Each change below tells the panel, which then shows the area again:
  // what the user asked for is read first.
  const double scaleFactor = Number(scaleFactorField);
  // These are the millimetre members, not the field texts; they need copies because
  // UpdateLayoutPage(1) overwrites them from the area.
  const double x0 = left, y0 = bottom, w = width, h = height;
  const int autoResize = autoResizeBox->GetPressed();
  // An empty text gives priority 0, and decimals are cut off: "3.7" becomes 3.
  const int newPriority = std::atoi(priorityField->GetText() ? priorityField->GetText() : "");
  const std::string description = descriptionField->GetText() ? descriptionField->GetText() : "";
  const int outline = outlineBox->GetPressed();
  const double scale = std::atof(ChosenScaleText());
  // -1 stands for a panel without the check box and leaves the area's clipping alone.
  const int clipFlag = clipEnableBox ? clipEnableBox->GetPressed() : -1;

  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) {
    undo->StartNewUndoStep(kTitle, nullptr);
    // Marked before the first setter, so that the step holds the area as it was and one undo takes
    // back the changes together.
    area->UndoMark();
  }
  const ANCRect paper = area->GetPaperRect();
  const bool paperChanged =
      Differ(x0, paper.x0) || Differ(y0, paper.y0) || Differ(x0 + w, paper.x1) || Differ(y0 + h, paper.y1);
  bool georefChanged = false;
  double g[4] = {0, 0, 0, 0};
  // If the copy cannot give its extents, the area's georeference is left untouched.
  if (georefCopy && georefCopy->GetExtents(&g[0], &g[1], &g[2], &g[3])) {
    const ANCRect ground = area->GetGroundRect();
    georefChanged =
        Differ(g[0], ground.x0) || Differ(g[1], ground.y0) || Differ(g[2], ground.x1) || Differ(g[3], ground.y1);
  }
  // Chooses whether scale or paper is held constant, so it has to come before the setters for
  // extents and position below.
  if (autoResize)
    area->SetScaleConstant();
  else
    area->SetPaperConstant();
  // New ground extents take precedence: the position and size entries are then not applied, and
  // the refresh below shows the paper rectangle the area ended up with. The projection is set
  // before the extents, which were read from the copy and belong to that projection.
  if (georefChanged) {
    area->SetProjection(georefCopy->GetProjectionRef());
    area->SetGroundExtents(g[0], g[1], g[2], g[3], 1, 1);
  } else if (paperChanged) {
    // A plain move stops after the origin. The size is compared with the rectangle read before the
    // move, and SetPaperExtents runs only when width or height differs.
    area->SetPaperOrigin(x0, y0, 0);
    if (Differ(w, paper.x1 - paper.x0) || Differ(h, paper.y1 - paper.y0))
      area->SetPaperExtents(x0, y0, x0 + w, y0 + h, 0);
  }
  // An empty or zero entry keeps the present factor.
  if (scaleFactor > 0) area->SetScaleFactor(scaleFactor);
  priority = newPriority;
  area->SetPriority(priority, 1);
  area->SetDescription(description.c_str());
  area->ShowBorder(outline);
  // The page shows the scale rounded to a whole number: the area keeps its
  // own unless the user chose another, or a move would resize it too.
  if (Printed("%.0f", scale) != Printed("%.0f", area->GetScale())) area->SetScale(scale, 0);
  UpdateFromModel();
  // Uses the box's state read at the start, since the callbacks set off above may have reset the
  // box from the area.
  if (clipFlag >= 0) SetClipEnabled(clipFlag);
  PropertiesPanel::Apply();
}

// ------------------------------------------------------------ openers

AreaPropertiesPanel* FindOrMakeAreaPropertiesPanel(TYRNMapArea* area, WUXParent* viewer, const char* title,
                                                   TYRNObject* editor) {
  if (!area) return nullptr;
  // The panel is kept as a named child of its area, so each area has one. When it already exists,
  // the viewer, title and editor passed in are ignored.
  if (auto* open = dynamic_cast<AreaPropertiesPanel*>(area->GetNamedChild(kPanelName))) return open;
  auto* panel = new AreaPropertiesPanel(area, viewer, title ? title : NLSLookup(kTitle), editor);
  // Filing it under kPanelName is what lets the lookup above find it the next time.
  PANKeepUnder(panel, area, kPanelName);
  return panel;
}

AreaPropertiesPanel* ShowAreaPropertiesPanel(TYRNMapArea* area, WUXParent* viewer, const char* title,
                                             TYRNObject* editor) {
  AreaPropertiesPanel* panel = FindOrMakeAreaPropertiesPanel(area, viewer, title, editor);
  // Also brings up a panel that was made earlier and popped down since.
  if (panel) panel->Popup();
  return panel;
}

// The georeferencing editor's controls, its refresh from the bound georef,
// corner and size edits that keep the other corner, coordinate-system
// changes with the extent carried onto the new system, and the bookkeeping
// of its auxiliary dialogs.
#include "gearkit/geoedit.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/proj/affine.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"
#include "gearkit/compat.h"
#include "gearkit/geoeditdialog.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/legacylayer.h"
#include "gearkit/unitswidget.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// The items are NLS keys, shown through NLSLookup. UpdateSystemMenu selects by the same keys and
// SystemMenuCB compares against them, so a key changed here must change there too.
const char* const kSystemItems[] = {"@@Pixel", "@@UTM", "@LongLat:Long/Lat", "@@Meter", "@@Foot", "@@SPCS", "@@Other"};

// Null is allowed in these helpers because MakeFactoryElement gives null when there are no element
// factories, and an editor made without bounds has no corner fields.
void Sensitive(WUXElement* element, int on) {
  if (element) element->SetSensitive(on);
}

void Text(WUXElement* element, const char* text) {
  if (element) element->SetText(text ? text : "", 0);
}

const char* FieldText(const WUXElement* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? text : "";
}

bool Blank(const char* text) {
  while (*text == ' ') ++text;
  return !*text;
}

void SetItemSensitive(WUXOptionMenu* menu, const char* item, int on) {
  if (!menu) return;
  const int index = menu->GetOptionItemIndex(item);
  if (index >= 0 && index < menu->GetChildren().GetCount())
    static_cast<WUXElement*>(menu->GetChildren()[index])->SetSensitive(on);
}

bool Fixed(const GeoEdit_t* e) { return GeoEditSystemFixed(e) != 0; }

bool HasCorners(const GeoEdit_t* e) { return e->ulxField && e->ulyField && e->lrxField && e->lryField; }

// The geographic georef of the corners' long/lat form, when that form is
// asked and possible; the caller deletes it.
Georef_t* GeographicFor(const GeoEdit_t* e) {
  if (!e->geographicCorners || !e->georef) return nullptr;
  return LongLatGeorefOf(e->georef);
}

// The four corner texts read under the kind, moved from the geographic
// georef into the editor's when one is given; empty fields take the
// defaults.
void ReadCorners(const GeoEdit_t* e, const Georef_t* geographic, const double defaults[4], double values[4]) {
  // Kind 3 is long/lat. A text counts only if it was written in the kind now asked for, so that
  // metres left from before a change of system are not read as degrees; cornerKind remembers what
  // the fields hold.
  const int kind = geographic ? 3 : e->georef->kind;
  WUXElement* const fields[4] = {e->ulxField, e->ulyField, e->lrxField, e->lryField};
  bool taken[4];
  for (int i = 0; i < 4; ++i) {
    const char* text = FieldText(fields[i]);
    taken[i] = !Blank(text) && kind == e->cornerKind;
    if (taken[i])
      DecodeOneCoordinate(kind, text, i % 2 == 0, &values[i]);
    else
      values[i] = defaults[i];
  }
  if (!geographic) return;
  // A corner with both fields on their defaults is left alone, as the defaults are already in the
  // editor's system.
  for (int c = 0; c < 2; ++c)
    if (taken[2 * c] || taken[2 * c + 1])
      GeorefToGeoref(geographic, values[2 * c], values[2 * c + 1], e->georef, &values[2 * c], &values[2 * c + 1]);
}

// Rewrites the corner texts from the georef's extent while keeping the direction the user sees,
// which is read from the old texts first. It also finds out whether the long/lat form is possible
// and sets the corners menu to match.
void UpdateCornerFields(GeoEdit_t* e) {
  if (!HasCorners(e) || !e->georef) return;
  const double w = e->width, h = e->height;
  // Points around the raster's edge, in pixels. Once the raster is rotated its extremes can lie at
  // any corner, so the first and last pixel alone would not give the bounds.
  const double points[8][2] = {{0, 0}, {w / 2, 0}, {w, 0}, {0, h / 2}, {w, h / 2}, {0, h}, {w / 2, h}, {w, h}};
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 0; i < 8; ++i) {
    double x, y;
    DataToGeoref(e->georef, points[i][0], points[i][1], &x, &y);
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  // Empty fields take the raster's own orientation: its first pixel is the
  // upper-left corner.
  double defaults[4];
  DataToGeoref(e->georef, 0, 0, &defaults[0], &defaults[1]);
  DataToGeoref(e->georef, w, h, &defaults[2], &defaults[3]);
  Georef_t* shownGeographic = GeographicFor(e);
  double read[4];
  ReadCorners(e, shownGeographic, defaults, read);
  delete shownGeographic;

  double corner[4];
  // Only the direction comes from the old texts, the numbers come from the bounds. With bounds 100
  // to 500, old texts of 500 and 100 put 500 on the left again. Equal values give the smaller x on
  // the left and the larger y on top.
  corner[0] = read[0] > read[2] ? maxX : minX;
  corner[2] = read[0] > read[2] ? minX : maxX;
  corner[1] = read[1] >= read[3] ? maxY : minY;
  corner[3] = read[1] >= read[3] ? minY : maxY;

  // Converted even when the long/lat form is not shown, because the menu has to know whether it
  // can be offered. Both corners must convert for that.
  Georef_t* geographic = GeorefIsProjectable(e->georef) ? LongLatGeorefOf(e->georef) : nullptr;
  double longLat[4];
  bool geographicOk = geographic != nullptr;
  for (int c = 0; c < 2 && geographicOk; ++c)
    geographicOk = GeorefToGeoref(e->georef, corner[2 * c], corner[2 * c + 1], geographic, &longLat[2 * c],
                                  &longLat[2 * c + 1]) != 0;
  if (!geographicOk) e->geographicCorners = 0;
  const bool showGeographic = e->geographicCorners && geographicOk;
  WUXElement* const fields[4] = {e->ulxField, e->ulyField, e->lrxField, e->lryField};
  WUXElement* const labels[4] = {e->ulxLabel, e->ulyLabel, e->lrxLabel, e->lryLabel};
  for (int i = 0; i < 4; ++i) {
    char text[32], axis[16];
    EncodeOneCoordinate(showGeographic ? 3 : e->georef->kind, showGeographic ? longLat[i] : corner[i], i % 2 == 0, 8,
                        text, axis);
    Text(fields[i], text);
    Text(labels[i], axis);
  }
  e->cornerKind = showGeographic ? 3 : e->georef->kind;
  if (e->cornersMenu) {
    SetItemSensitive(e->cornersMenu, "@@Geographic", geographicOk ? 1 : 0);
    // For a long/lat georef the two forms are the same, so only the geographic item stays open.
    // When the conversion failed the menu goes back to its first item, Geocoded.
    SetItemSensitive(e->cornersMenu, "@@Geocoded", !(geographicOk && e->georef->kind == 3));
    if (!geographicOk) {
      e->cornersMenu->SetSelection(0, 0, 0);
    } else if (e->georef->kind == 3) {
      e->cornersMenu->SetText("@@Geographic", 0);
      e->geographicCorners = 1;
    }
  }
  delete geographic;
}

void ShowPixelSize(GeoEdit_t* e) {
  if (!e->pixelSizeXValue || !e->pixelSizeYValue) return;
  if (!e->georef) {
    Text(e->pixelSizeXValue, NLSLookup("@NA:N/A"));
    Text(e->pixelSizeYValue, NLSLookup("@NA:N/A"));
    return;
  }
  if (e->georef->kind == 5) {
    const std::string shown = std::string("1.000000 ") + NLSLookup("@@Pixel");
    Text(e->pixelSizeXValue, shown.c_str());
    Text(e->pixelSizeYValue, shown.c_str());
    return;
  }
  char units[32] = {};
  if (e->georef->projection) {
    ProjInfo_t copy = *e->georef->projection;
    if (ProjInfoGridUnits(&copy)) std::snprintf(units, sizeof units, "%s", copy.grid_units);
  } else if (e->georef->units[0]) {
    ProcessGridUnits(-1, e->georef->units, units);
  }
  const char* name = units;
  if (strcasecmp(units, "METRE") == 0) name = NLSLookup("@meters:meters");
  if (strcasecmp(units, "FOOT") == 0) name = NLSLookup("@feet:feet");
  if (strcasecmp(units, "INTL FOOT") == 0) name = NLSLookup("@intl_feet:International feet");
  if (strcasecmp(units, "DEGREE") == 0) name = NLSLookup("@degrees:degrees");
  const double* t = e->georef->transform;
  char text[96];
  std::snprintf(
      text, sizeof text, "%g %s",
      AffineXSize(t[Georef_t::X0], t[Georef_t::A], t[Georef_t::B], t[Georef_t::Y0], t[Georef_t::D], t[Georef_t::E]),
      name);
  Text(e->pixelSizeXValue, text);
  std::snprintf(
      text, sizeof text, "%g %s",
      AffineYSize(t[Georef_t::X0], t[Georef_t::A], t[Georef_t::B], t[Georef_t::Y0], t[Georef_t::D], t[Georef_t::E]),
      name);
  Text(e->pixelSizeYValue, text);
}

// Turns the georef's kind into one of the menu items, with Other for the kinds not named below.
// UpdateGeoEdit sets the More button again later in the same refresh.
void UpdateSystemMenu(GeoEdit_t* e) {
  if (!e->systemMenu || !e->georef) return;
  const int code = e->georef->kind;
  const char* item = "@@Other";
  if (code == -1 || code == 0 || code == 5) item = "@@Pixel";
  if (code == 1 || code == 2) item = "@@UTM";
  if (code == 3) item = "@LongLat:Long/Lat";
  if (code == 4) item = "@@Meter";
  if (code == 6) item = "@@Foot";
  if (code == 37 || code == 43 || code == 44) item = "@@SPCS";
  e->systemMenu->SetText(item, 0);
  const bool plain = code <= 0 || code == 3 || code == 4 || code == 5 || code == 6 || code == 7 || code == 8;
  Sensitive(e->moreButton, !plain && code != 42 && code != 47 && code != 51 && !Fixed(e));
}

// The georef's string as the system field shows it: a user projection by
// its name.
void DisplayText(const Georef_t* georef, char* out) {
  char name[20] = {};
  if (!georef->projection || !GetUserProjectionName(georef->projection, name))
    std::snprintf(name, sizeof name, "%.16s", georef->units);
  char text[48];
  // A user projection's name is padded to twelve characters and followed by up to four from
  // position 12 of its geosys, so a name of six letters gets six blanks. Without a user projection
  // the units are shown. out needs 48 bytes, the size LocalizeGeosys writes to.
  if (UserProjection_t* user = FindUserProjection(name))
    std::snprintf(text, sizeof text, "%-12.12s%.4s", user->name, user->proj.geosys + 12);
  else
    std::snprintf(text, sizeof text, "%s", georef->units);
  LocalizeGeosys(text, out);
}

// The callbacks that change the units and then the extent set holdRefresh, so that the state
// between the two steps is not shown, and refresh by themselves at the end.
void EditorEventCB(XOMEvent* event) {
  auto* e = static_cast<GeoEdit_t*>(event->GetUserData());
  if (!e->holdRefresh) UpdateGeoEdit(e);
}

// The editor does not own the georef, so it must let go of the pointer when the object is
// destroyed. The test passes over a georef that is no longer the bound one.
void GeorefDestroyedCB(XOMEvent* event) {
  auto* e = static_cast<GeoEdit_t*>(event->GetUserData());
  if (e->georef == event->GetSource()) {
    e->georef = nullptr;
    UpdateGeoEdit(e);
  }
}

// Runs for both the popdown and the destruction of the parent. A popdown only closes the auxiliary
// dialogs and leaves the editor tied to its parent.
void ParentGoneCB(XOMEvent* event) {
  auto* e = static_cast<GeoEdit_t*>(event->GetUserData());
  CloseAllSubDialogs(e);
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The controls go with the parent; the editor must not touch them.
    e->area = nullptr;
    e->parent = nullptr;
  }
}

void EarthModelCB(XOMEvent* event) { OpenEarthModelDialog(static_cast<GeoEdit_t*>(event->GetUserData())); }

// The zone or parameter dialog of the current system.
void MoreCB(XOMEvent* event) {
  auto* e = static_cast<GeoEdit_t*>(event->GetUserData());
  if (!e->georef) return;
  // With this at 0 the next ReprojectExtent that gets as far as testing it only sets it to 1 and
  // leaves the extent where it is.
  e->reprojectArmed = 0;
  const int code = e->georef->kind;
  if (code < -1 || code > 51 || (code >= 9 && code <= 19)) {
    PopupWarning(NLSLookup("@ge_w_units:Unknown georeference unit"), nullptr);
    return;
  }
  if (code == 1 || code == 2) OpenUTMZoneDialog(e);
  if (code == 37 || code == 43 || code == 44) OpenSPCSZoneDialog(e);
  if (code >= 20) OpenProjectionParameters(e);
}

// The angle as the field shows it, in radians. A missing field, a value that is not finite, or one
// at or below the field's lower limit of -1e300 counts as no rotation.
double RotationRadians(const GeoEdit_t* e) {
  if (!e->rotationField || !e->rotationUnits) return 0;
  const double value = e->rotationUnits->GetValueAsDouble(NLSLookup("@@Radian"), e->rotationField);
  return std::isfinite(value) && value > -1e300 ? value : 0;
}

// The field shows the georef's rotation with its sign turned, and RotationCB turns it again on the
// way back: 30 degrees in the field is -30 in the georef.
void ShowRotation(GeoEdit_t* e) {
  if (!e->rotationField || !e->rotationUnits) return;
  e->rotationUnits->SetValue(NLSLookup("@@Radian"), e->rotationField, e->georef ? -e->georef->GetRotation() : 0.0);
}

}  // namespace

// The georef and the parent may outlive the editor, so the callbacks that carry its pointer are
// removed from them. The dialogs go first, while the editor they point to is still whole.
// previousGeoref is the editor's own copy and is deleted; georef is not.
GeoEdit_t::~GeoEdit_t() {
  CloseAllSubDialogs(this);
  if (georef) georef->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (parent) parent->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  delete rotationUnits;
  delete previousGeoref;
}

// Builds the controls row by row, then adds the callbacks, and only then binds the georef, so that
// the first refresh finds its controls in place. The last refresh is needed without a georef too,
// to put the controls in their empty state.
GeoEdit_t* CreateGeoEdit(int width, int height, Georef_t* georef, WUXParent* parent, int flags) {
  auto* e = new GeoEdit_t;
  // Kept at 1 or more because the corner and reprojection code divides by these sizes.
  e->width = width < 1 ? 1 : width;
  e->height = height < 1 ? 1 : height;
  e->flags = flags;
  e->parent = parent;
  e->area = new WUXArea(parent, "GeoEditArea", wuxEnd);
  WUXArea* a = e->area;

  WUXElement* caption = MakeFactoryElement(0, a, "GESystemL", "@CoordinatesL:Coordinates:", 0, nullptr, nullptr);
  StringList items = nullptr;
  for (const char* item : kSystemItems) items = AddStringToList(items, NLSLookup(item));
  {
    WUXResList place(wuxStringList, items, wuxEnd);
    if (caption) place.AddPtr(wuxLeftAttach, caption);
    e->systemMenu = new WUXOptionMenu(a, "GESystemMenu", place);
  }
  DestroyStringList(items);
  e->systemField = MakeFactoryElement(1, a, "GESystemTF", nullptr, static_cast<int>(std::strlen("WWWW 8888 W W888")),
                                      nullptr, e->systemMenu);
  e->earthModelButton = new WUXButton(
      a, "GEEarthModelB", wuxText, "@EarthModel:Earth Model", wuxHintText, "@EarthModelHint:Select Earth Model",
      wuxLeftAttach, e->systemField ? static_cast<WUXElement*>(e->systemField) : e->systemMenu, wuxEnd);
  e->moreButton = new WUXButton(a, "GEProjReportB", wuxText, "@More_SuspensionPoints:More...", wuxHintText,
                                "@ge_moreHint:Select UTM Zone", wuxLeftAttach, e->earthModelButton, wuxEnd);
  WUXElement* lowest = e->systemMenu;

  // The rotation and pixel-size rows are made inside this block, so an editor without bounds has
  // neither, whatever its other flags.
  if (!(flags & kGeoEditNoBounds)) {
    WUXElement* bounds = MakeFactoryElement(0, a, "GEBoundsL", "@BoundsL:Bounds:", 0, lowest, nullptr);
    {
      WUXResList place(wuxEnd);
      if (lowest) place.AddPtr(wuxTopAttach, lowest);
      if (bounds) place.AddPtr(wuxLeftAttach, bounds);
      place.AddPtr(wuxTokenString, const_cast<char*>("@@Geocoded|@@Geographic"));
      e->cornersMenu = new WUXOptionMenu(a, "GECornersMenu", place);
    }
    const int xChars = 16, yChars = 15;
    WUXElement* ul = MakeFactoryElement(0, a, "GEULL", "@UpperLeftL:Upper Left:", 0, e->cornersMenu, nullptr);
    e->ulxField = MakeFactoryElement(1, a, "GEULXTF", nullptr, xChars, e->cornersMenu, ul);
    e->ulxLabel = MakeFactoryElement(0, a, "GEULXL", "@@X", 0, e->cornersMenu, e->ulxField);
    e->ulyField = MakeFactoryElement(1, a, "GEULYTF", nullptr, yChars, e->cornersMenu, e->ulxLabel);
    e->ulyLabel = MakeFactoryElement(0, a, "GEULYL", "@@Y", 0, e->cornersMenu, e->ulyField);
    WUXElement* lr = MakeFactoryElement(0, a, "GELRL", "@LowerRightL:Lower Right:", 0, e->ulxField, nullptr);
    e->lrxField = MakeFactoryElement(1, a, "GELRXTF", nullptr, xChars, e->ulxField, lr);
    e->lrxLabel = MakeFactoryElement(0, a, "GELRXL", "@@X", 0, e->ulxField, e->lrxField);
    e->lryField = MakeFactoryElement(1, a, "GELRYTF", nullptr, yChars, e->ulxField, e->lrxLabel);
    e->lryLabel = MakeFactoryElement(0, a, "GELRYL", "@@Y", 0, e->ulxField, e->lryField);
    lowest = e->lrxField ? e->lrxField : static_cast<WUXElement*>(e->cornersMenu);
    if (flags & kGeoEditRotation) {
      WUXElement* caption2 = MakeFactoryElement(0, a, "GERotationL", "@RotationL:Rotation:", 0, lowest, nullptr);
      e->rotationField = MakeFactoryElement(1, a, "GELDescRotTF", nullptr, 13, lowest, caption2);
      StringList units = GetDegreeUnitsList();
      WUXResList place(wuxStringList, units, wuxEnd);
      place.AddPtr(wuxTopAttach, lowest);
      if (e->rotationField) place.AddPtr(wuxLeftAttach, e->rotationField);
      e->rotationUnitsMenu = new WUXOptionMenu(a, "GELRotationOM", place);
      DestroyStringList(units);
      e->rotationUnits = new UpdateUnitsWidget(7);
      if (e->rotationField) e->rotationUnits->AddField(e->rotationField, -1e300, 1e300, 0);
      e->rotationUnits->SetUnits(e->rotationUnitsMenu->GetText());
      lowest = e->rotationUnitsMenu;
    }
    if (!(flags & kGeoEditNoPixelSize)) {
      e->pixelSizeXHead = MakeFactoryElement(0, a, "PSXHeadL", "@PixelSizeX_Colon:Pixel Size X:", 0, lowest, nullptr);
      e->pixelSizeXValue = MakeFactoryElement(0, a, "PSX", "", 0, lowest, e->pixelSizeXHead);
      e->pixelSizeYHead =
          MakeFactoryElement(0, a, "PSYHeadL", "@PixelSizeY_Colon:Pixel Size Y:", 0, e->pixelSizeXHead, nullptr);
      e->pixelSizeYValue = MakeFactoryElement(0, a, "PSY", "", 0, e->pixelSizeXHead, e->pixelSizeYHead);
    }
  }

  if (parent) {
    parent->AddCallback(WUXPopdownEvent::Code, ParentGoneCB, EvImmediate, nullptr, e);
    parent->AddCallback(WObjectDestroyEvent::Code, ParentGoneCB, EvImmediate, nullptr, e);
  }
  e->systemMenu->AddCallback(WUXSelectEvent::Code, SystemMenuCB, EvImmediate, nullptr, e);
  e->earthModelButton->AddCallback(WUXSelectEvent::Code, EarthModelCB, EvImmediate, nullptr, e);
  if (e->systemField) {
    e->systemField->AddCallback(WUXSelectEvent::Code, GeosysTFCB, EvImmediate, nullptr, e);
    e->systemField->AddCallback(WUXValueChangedEvent::Code, GeosysTFCB, EvImmediate, nullptr, e);
  }
  e->moreButton->AddCallback(WUXSelectEvent::Code, MoreCB, EvImmediate, nullptr, e);
  if (e->cornersMenu) e->cornersMenu->AddCallback(WUXSelectEvent::Code, CornersMenuCB, EvImmediate, nullptr, e);
  for (WUXElement* field : {e->ulxField, e->ulyField, e->lrxField, e->lryField}) {
    if (!field) continue;
    field->AddCallback(WUXSelectEvent::Code, CornerFieldCB, EvImmediate, nullptr, e);
    field->AddCallback(WUXValueChangedEvent::Code, CornerFieldCB, EvImmediate, nullptr, e);
  }
  if (e->rotationField) e->rotationField->AddCallback(WUXValueChangedEvent::Code, RotationCB, EvImmediate, nullptr, e);
  if (e->rotationUnitsMenu)
    e->rotationUnitsMenu->AddCallback(WUXValueChangedEvent::Code, RotationCB, EvImmediate, nullptr, e);
  for (int code : {int(WDataChangeEvent::Code), int(WRepaintEvent::Code), int(WDataMappingEvent::Code),
                   int(WGeorefChangeEvent::Code)})
    e->AddCallback(code, EditorEventCB, EvImmediate, nullptr, e);

  if (georef) SetGeoEditGeoref(e, georef);
  UpdateGeoEdit(e);
  return e;
}

// Binding the georef that is already bound does nothing, not even a refresh. The old one's
// callbacks are removed first, or its later changes would still reach this editor. The event sent
// at the end comes back through EditorEventCB and brings the refresh.
void SetGeoEditGeoref(GeoEdit_t* e, Georef_t* georef) {
  if (!e || e->georef == georef) return;
  if (e->georef) e->georef->RemoveCallback(-1, nullptr, EvAny, nullptr, e);
  e->georef = georef;
  if (georef) {
    georef->AddCallback(WGeorefChangeEvent::Code, EditorEventCB, EvImmediate, nullptr, e);
    georef->AddCallback(WObjectDestroyEvent::Code, GeorefDestroyedCB, EvImmediate, nullptr, e);
  }
  SetSystemSensitive(e, georef ? 1 : 0);
  e->SendEvent(new WDataMappingEvent(e));
}

void SetSystemSensitive(GeoEdit_t* e, int on) {
  if (!e) return;
  Sensitive(e->systemField, on);
  Sensitive(e->systemMenu, on);
}

// A read-only editor keeps the fields off whatever is asked, but its corners menu can still switch
// the form shown. The geographic item is open only for a projectable georef; otherwise the menu
// falls back to its first item.
void SetCornerFieldsSensitive(GeoEdit_t* e, int on) {
  if (!e || !HasCorners(e)) return;
  if (e->flags & kGeoEditReadOnly) on = 0;
  for (WUXElement* element :
       {e->ulxField, e->ulyField, e->lrxField, e->lryField, e->ulxLabel, e->ulyLabel, e->lrxLabel, e->lryLabel})
    Sensitive(element, on);
  if (!e->cornersMenu) return;
  SetItemSensitive(e->cornersMenu, "@@Geocoded", 1);
  const int projectable = GeorefIsProjectable(e->georef);
  SetItemSensitive(e->cornersMenu, "@@Geographic", projectable);
  if (!projectable) e->cornersMenu->SetSelection(0, 0, 0);
}

// Brings the controls in line with the georef in one of three ways: off and empty without one,
// corners blank for kinds 5 and -1, and the full set otherwise. The region is computed last
// because it reads the corner fields written before it.
void UpdateGeoEdit(GeoEdit_t* e) {
  if (!e) return;
  DebugOver(1, "<UpdateGeoEdit>\n");
  if (!e->georef) {
    for (WUXElement* element : {static_cast<WUXElement*>(e->moreButton), static_cast<WUXElement*>(e->systemMenu),
                                e->systemField, static_cast<WUXElement*>(e->earthModelButton), e->rotationField,
                                static_cast<WUXElement*>(e->rotationUnitsMenu)})
      Sensitive(element, 0);
    ShowRotation(e);
    SetCornerFieldsSensitive(e, 0);
    Text(e->systemField, "");
    if (e->systemMenu) e->systemMenu->SetSelection(0, 0, 0);
    for (WUXElement* field : {e->ulxField, e->ulyField, e->lrxField, e->lryField}) Text(field, "");
    // Marks the fields as holding no system's coordinates, so that ReadCorners falls back to its
    // defaults.
    e->cornerKind = -2;
    Text(e->ulxLabel, NLSLookup("@@P"));
    Text(e->lrxLabel, NLSLookup("@@P"));
    Text(e->ulyLabel, NLSLookup("@@L"));
    Text(e->lryLabel, NLSLookup("@@L"));
    ShowPixelSize(e);
    ComputeRegion(e);
    return;
  }
  const int editable = Fixed(e) ? 0 : 1;
  SetSystemSensitive(e, editable);
  Sensitive(e->earthModelButton, editable);
  Sensitive(e->moreButton, editable);
  Sensitive(e->rotationField, editable);
  Sensitive(e->rotationUnitsMenu, editable);
  UpdateSystemMenu(e);
  ShowRotation(e);
  const int code = e->georef->kind;
  char shown[48];
  if (code == 5 || code == -1) {
    if (code == 5)
      LocalizeGeosys(e->georef->units, shown);
    else
      shown[0] = '\0';
    Text(e->systemField, shown);
    Sensitive(e->earthModelButton, 0);
    Sensitive(e->moreButton, 0);
    if (HasCorners(e)) {
      SetCornerFieldsSensitive(e, 0);
      for (WUXElement* field : {e->ulxField, e->ulyField, e->lrxField, e->lryField}) Text(field, "");
      e->cornerKind = -2;
    }
  } else {
    DisplayText(e->georef, shown);
    Text(e->systemField, shown);
    if (HasCorners(e)) {
      SetCornerFieldsSensitive(e, 1);
      UpdateCornerFields(e);
    }
    Sensitive(e->earthModelButton, editable);
    const bool noMore = code == 3 || code == 4 || code == 6 || code == 42 || code == 47 || code == 51;
    Sensitive(e->moreButton, editable && !noMore);
    SetProjectionFieldSensitivity(code, e);
  }
  ShowPixelSize(e);
  ComputeRegion(e);
}

// Swaps the first word for its form in the user's language and copies the rest unchanged, so in
// "METRE X" only METRE is looked up. A word outside the table stays, cut to 16 characters. out
// must hold 48 bytes and must not be the input buffer.
void LocalizeGeosys(const char* geosys, char* out) {
  const char* text = geosys ? geosys : "";
  const char* blank = std::strchr(text, ' ');
  const size_t length = blank ? static_cast<size_t>(blank - text) : std::strlen(text);
  char word[17];
  std::snprintf(word, sizeof word, "%.*s", static_cast<int>(length > 16 ? 16 : length), text);
  static const char* const kWords[][2] = {{"METRE", "@@METER"}, {"FOOT", "@@FOOT"}, {"FEET", "@@FEET"},
                                          {"PIXEL", "@@PIXEL"}, {"UTM", "@@UTM"},   {"LONG/LAT", "@LONG/LAT:LONG/LAT"},
                                          {"SPCS", "@@SPCS"}};
  const char* shown = word;
  for (const auto& pair : kWords)
    if (strcasecmp(word, pair[0]) == 0) shown = NLSLookup(pair[1]);
  std::snprintf(out, 48, "%.30s%s", shown, blank ? blank : "");
}

// The way back from LocalizeGeosys: the typed first word becomes the stored keyword and the rest
// is kept. Only the first lead letters are compared, ignoring case, so where Meter is the local
// word "met X" becomes "METRE X". The first matching rule wins, and a word that matches none is
// kept as typed, up to 30 characters. out must hold 48 bytes.
void ParseSystemText(const char* text, char* out) {
  const char* source = text ? text : "";
  const char* blank = std::strchr(source, ' ');
  const size_t length = blank ? static_cast<size_t>(blank - source) : std::strlen(source);
  char word[31];
  std::snprintf(word, sizeof word, "%.*s", static_cast<int>(length > 30 ? 30 : length), source);
  struct Rule {
    int lead;
    const char* key;
    const char* stored;
  };
  static const Rule kRules[] = {{3, "@@Meter", "METRE"},
                                {3, "@@METER", "METRE"},
                                {4, "@@Foot", "FOOT"},
                                {4, "@@FOOT", "FOOT"},
                                {4, "@@Feet", "FEET"},
                                {4, "@@FEET", "FEET"},
                                {3, "@@Pixel", "PIXEL"},
                                {3, "@@PIXEL", "PIXEL"},
                                {3, "@@UTM", "UTM"},
                                {3, "@LongLat:Long/Lat", "LONG/LAT"},
                                {3, "@LatLong:Lat/Long", "LONG/LAT"},
                                {3, "@LONG/LAT:LONG/LAT", "LONG/LAT"},
                                {3, "@LATLONG_Uppercase:LAT/LONG", "LONG/LAT"},
                                {4, "@@SPCS", "SPCS"}};
  const char* stored = word;
  for (const Rule& rule : kRules) {
    if (std::strlen(word) < static_cast<size_t>(rule.lead)) continue;
    if (strncasecmp(word, NLSLookup(rule.key), rule.lead) == 0) {
      stored = rule.stored;
      break;
    }
  }
  std::snprintf(out, 48, "%s%s", stored, blank ? blank : "");
}

// Stores the extent as an upper-left corner with a signed size, so that the direction of the axes
// is kept with it. Bounds of 100 to 500 and 20 to 80 with the larger y on top give x 100, y 80,
// width 400 and height -60. CornerFieldCB later works out the direction from these numbers.
void ComputeRegion(GeoEdit_t* e) {
  if (!e) return;
  if (!e->georef) {
    e->region = {};
    return;
  }
  const double zero[4] = {0, 0, 0, 0};
  double read[4] = {0, 0, 0, 0};
  if (HasCorners(e)) {
    Georef_t* geographic = GeographicFor(e);
    ReadCorners(e, geographic, zero, read);
    delete geographic;
  }
  double minX, minY, maxX, maxY;
  DataRectToGeorefBounds(e->georef, e->width, e->height, &minX, &minY, &maxX, &maxY);
  const double x = read[0] <= read[2] ? minX : maxX, otherX = read[0] <= read[2] ? maxX : minX;
  const double y = read[1] >= read[3] ? maxY : minY, otherY = read[1] >= read[3] ? minY : maxY;
  e->region = {x, y, otherX - x, otherY - y};
}

// Changes the pixel count but not the ground covered: 100 columns of 30 units, resized to 200,
// become columns of 15.
void SetGeoEditImageSize(GeoEdit_t* e, int width, int height) {
  if (!e) return;
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (width == e->width && height == e->height) return;
  Georef_t* g = e->georef;
  if (!g || (g->kind == 5 && g->transform[Georef_t::A] == 1.0 && g->transform[Georef_t::E] == 1.0)) return;
  const double pixelWidth = e->width * g->transform[Georef_t::A] / width;
  const double pixelHeight = e->height * g->transform[Georef_t::E] / height;
  e->width = width;
  e->height = height;
  // Read before the transform is replaced, because a refresh set off by that change would rewrite
  // the field from the georef.
  const double rotation = RotationRadians(e);
  GeorefSetTransform(g, g->transform[Georef_t::X0], pixelWidth, g->transform[Georef_t::Y0], pixelHeight, 0, 0, 1);
  // The transform just set has no rotation terms, so the angle is applied again about the centre
  // of the new size. The sign is turned as in RotationCB.
  if (e->rotationField && std::fabs(rotation) >= 1e-9) g->SetRotation(-rotation, width / 2.0, height / 2.0);
  e->SendEvent(new WResizeEvent(e));
}

// Applies the chosen system to the georef. UTM, SPCS and Other only open a dialog here, and the
// refresh at the end then shows the system that is bound. Of the choices applied directly, only
// Long/Lat carries the extent over.
void SystemMenuCB(XOMEvent* event) {
  auto* e = static_cast<GeoEdit_t*>(event->GetUserData());
  if (!e->georef || !e->systemMenu) return;
  const char* chosen = e->systemMenu->GetText();
  char earth[8] = {};
  const int hasEarth = GetEarthModel(e->georef->units, earth);
  char text[32];
  auto is = [chosen](const char* key) { return strcasecmp(chosen, NLSLookup(key)) == 0; };
  if (is("@@UTM")) {
    OpenUTMZoneDialog(e);
  } else if (is("@@SPCS")) {
    OpenSPCSZoneDialog(e);
  } else if (is("@@Other")) {
    OpenPickProjectionDialog(e);
  } else if (is("@LongLat:Long/Lat")) {
    // The copy must be made before the units change, since ReprojectExtent converts from it. The
    // refresh is held so that the new units are not shown with the old extent.
    SaveGeorefForReprojection(e);
    std::snprintf(text, sizeof text, "LONG %s", earth);
    e->holdRefresh = 1;
    SetGeorefUnits(e->georef, text, nullptr);
    ReprojectExtent(e);
    e->holdRefresh = 0;
  } else if (is("@@Pixel")) {
    SetGeorefUnits(e->georef, "PIXEL", nullptr);
  } else if (is("@@Meter")) {
    std::snprintf(text, sizeof text, hasEarth ? "METRE %s" : "METRE", earth);
    SetGeorefUnits(e->georef, text, nullptr);
  } else if (is("@@Foot")) {
    std::snprintf(text, sizeof text, hasEarth ? "FOOT %s" : "FOOT", earth);
    SetGeorefUnits(e->georef, text, nullptr);
  } else {
    SetGeorefUnits(e->georef, nullptr, nullptr);
  }
  UpdateGeoEdit(e);
}

void GeosysTFCB(XOMEvent* event) {
  auto* e = static_cast<GeoEdit_t*>(event->GetUserData());
  DebugOver(1, "<GeosysTFCB>\n");
  if (!e->georef) {
    Text(e->systemField, "");
    return;
  }
  // The field's own rewrite below must not start another change.
  static int busy = 0;
  if (busy) return;
  busy = 1;
  SaveGeorefForReprojection(e);
  e->holdRefresh = 1;
  char parsed[48];
  ParseSystemText(FieldText(e->systemField), parsed);
  char userName[20] = {};
  const bool user = e->georef->projection && GetUserProjectionName(e->georef->projection, userName);
  // A georef without a projection, or with a user projection, is set from the text alone. Another
  // projection hands its parameters on when the new system needs them; otherwise the text alone is
  // used again.
  if (!e->georef->projection || user) {
    SetGeorefUnits(e->georef, parsed, nullptr);
  } else {
    ProjInfo_t copy = *e->georef->projection;
    std::snprintf(copy.geosys, sizeof copy.geosys, "%.16s", parsed);
    if (RequiresProjInfo(DecodeGeosys(copy.geosys, nullptr)))
      SetGeorefUnits(e->georef, copy.geosys, &copy);
    else
      SetGeorefUnits(e->georef, parsed, nullptr);
  }
  ReprojectExtent(e);
  e->holdRefresh = 0;
  UpdateGeoEdit(e);
  char shown[48];
  DisplayText(e->georef, shown);
  Text(e->systemField, shown);
  CloseAllSubDialogs(e);
  busy = 0;
}

// The fields are rewritten before the region is computed, since ComputeRegion reads them in the
// form now chosen.
void CornersMenuCB(XOMEvent* event) {
  auto* e = static_cast<GeoEdit_t*>(event->GetUserData());
  if (!e->georef || !e->cornersMenu) return;
  e->geographicCorners =
      GeorefIsProjectable(e->georef) && strcasecmp(e->cornersMenu->GetText(), NLSLookup("@@Geographic")) == 0;
  UpdateCornerFields(e);
  ComputeRegion(e);
}

// Rebuilds the transform from the two corners with the edited one replaced, so the opposite corner
// stays where it is. The unedited corner comes from the georef's bounds and not from its texts.
void CornerFieldCB(XOMEvent* event) {
  auto* e = static_cast<GeoEdit_t*>(event->GetUserData());
  if (!e->georef || !HasCorners(e)) return;
  auto* field = dynamic_cast<WUXElement*>(event->GetSource());
  WUXElement* const fields[4] = {e->ulxField, e->ulyField, e->lrxField, e->lryField};
  int index = -1;
  for (int i = 0; i < 4; ++i)
    if (fields[i] == field) index = i;
  if (index < 0) return;
  // Rewriting the fields below announces nothing, but a Select after a
  // ValueChanged of the same text must not edit twice from stale corners.
  static int busy = 0;
  if (busy) return;
  busy = 1;
  double minX, minY, maxX, maxY;
  DataRectToGeorefBounds(e->georef, e->width, e->height, &minX, &minY, &maxX, &maxY);
  double corner[4] = {minX, minY, maxX, maxY};
  // Puts the corners in the direction recorded in the region. With x 100, y 80, width 400 and
  // height -60 the x values stay, while 80 - 60 = 20 is not the largest y, so the y values are
  // swapped and 80 is on top. A size near 0 says nothing about direction and swaps nothing.
  if (std::fabs(e->region.width) > 1e-9 && std::fabs(e->region.x - minX) >= 1e-9) std::swap(corner[0], corner[2]);
  if (std::fabs(e->region.height) > 1e-9 && std::fabs(e->region.y + e->region.height - maxY) >= 1e-9)
    std::swap(corner[1], corner[3]);
  Georef_t* geographic = GeographicFor(e);
  if (geographic) {
    // A point converts only as a pair, so both fields of the corner are read, whichever was
    // edited: index 3 gives first = 2, the lower-right x. If the conversion fails the corner keeps
    // its place.
    const int first = index & ~1;
    double lon = 0, lat = 0;
    DecodeOneCoordinate(3, FieldText(fields[first]), 1, &lon);
    DecodeOneCoordinate(3, FieldText(fields[first + 1]), 0, &lat);
    double x, y;
    if (GeorefToGeoref(geographic, lon, lat, e->georef, &x, &y)) {
      corner[first] = x;
      corner[first + 1] = y;
    }
    delete geographic;
  } else {
    DecodeOneCoordinate(e->georef->kind, FieldText(field), index % 2 == 0, &corner[index]);
  }
  // Pixel 0, 0 lands on the upper-left corner and width, height on the lower-right one: 100 to 500
  // over 200 columns gives 2 per column, and 80 down to 20 over 60 rows gives -1 per row.
  GeorefSetTransform(e->georef, corner[0], (corner[2] - corner[0]) / e->width, corner[1],
                     (corner[3] - corner[1]) / e->height, 0, 0, 1);
  UpdateGeoEdit(e);
  busy = 0;
}

// An event from the units menu changes only the unit the field is read in and leaves the georef as
// it is. An edit of the field turns the georef about the raster's centre.
void RotationCB(XOMEvent* event) {
  auto* e = static_cast<GeoEdit_t*>(event->GetUserData());
  if (!e->rotationField || !e->rotationUnits) return;
  auto* source = event->GetSource();
  if (source && std::strcmp(source->GetClassName(), "WUXOptionMenu") == 0) {
    e->rotationUnits->SetUnits(e->rotationUnitsMenu->GetText());
    return;
  }
  if (!e->georef) return;
  e->georef->SetRotation(-RotationRadians(e), e->width / 2.0, e->height / 2.0);
}

// Carries the extent of the georef saved by SaveGeorefForReprojection onto the new system, whose
// units must already be set on the bound georef. When a test or conversion fails it returns with
// the bound georef's transform as it was.
void ReprojectExtent(GeoEdit_t* e) {
  if (!e || !HasCorners(e) || !e->georef || !e->previousGeoref) return;
  // A call while unarmed is used up in arming the next one; that is how MoreCB lets one change
  // pass without moving the extent.
  if (!e->reprojectArmed) {
    e->reprojectArmed = 1;
    return;
  }
  Georef_t* before = e->previousGeoref;
  if (!GeorefIsProjectable(before) || !GeorefIsProjectable(e->georef)) return;
  const double rotation = before->GetRotation();
  const double cx = e->width / 2.0, cy = e->height / 2.0;
  // The saved copy is straightened so that its bounds are those of the raster itself and not of
  // the box around a turned one.
  if (rotation != 0) before->SetRotation(0, cx, cy);
  double mx, my, x, y;
  DataToGeoref(before, cx, cy, &mx, &my);
  // The centre is converted only as a test, and x and y are not used further: a system that cannot
  // take the middle of the raster is given up before the corners are tried.
  if (!GeorefToGeoref(before, mx, my, e->georef, &x, &y)) return;
  double minX, minY, maxX, maxY;
  DataRectToGeorefBounds(before, e->width, e->height, &minX, &minY, &maxX, &maxY);
  double ulx, uly, lrx, lry;
  if (!GeorefToGeoref(before, minX, maxY, e->georef, &ulx, &uly) ||
      !GeorefToGeoref(before, maxX, minY, e->georef, &lrx, &lry))
    return;
  GeorefSetTransform(e->georef, ulx, (lrx - ulx) / e->width, uly, (lry - uly) / e->height, 0, 0, 1);
  if (std::fabs(rotation) >= 1e-9) e->georef->SetRotation(rotation, cx, cy);
}

// Takes the first free slot, so places emptied by CloseSubDialog are used again.
void AddSubDialog(GeoEdit_t* e, WUXWindow* dialog) {
  if (!e || !dialog) return;
  for (WUXWindow*& slot : e->subDialogs)
    if (!slot) {
      slot = dialog;
      return;
    }
}

// Closes the dialogs of that name, ignoring case. The list pointers cleared here go with those
// dialogs and would otherwise be left pointing at deleted objects.
void CloseSubDialog(GeoEdit_t* e, const char* wanted) {
  if (!e || !wanted) return;
  // The name may be the dialog's own, which goes with it.
  const std::string copy = wanted;
  const char* name = copy.c_str();
  for (WUXWindow*& slot : e->subDialogs) {
    if (!slot || strcasecmp(slot->GetName(), name) != 0) continue;
    WUXWindow* dialog = slot;
    // Emptied before the popdown, so that a close set off by it does not find the dialog again.
    slot = nullptr;
    if (strcasecmp(name, "GEditEarthModels") == 0) e->datumList = e->ellipsoidList = nullptr;
    if (strcasecmp(name, "GEditUTMZones") == 0) e->utmZoneList = nullptr;
    if (strcasecmp(name, "GEditUTMRows") == 0) e->utmRowList = nullptr;
    if (strcasecmp(name, "GEditSPCSZones") == 0) e->spcsZoneList = nullptr;
    if (strcasecmp(name, "GEditPickProj") == 0) e->genericProjList = e->userProjList = nullptr;
    dialog->RemoveCallback(-1, nullptr, EvAny, nullptr, e);
    dialog->Popdown();
    // Deferred because the call can come from a button of this very dialog, as with Cancel, whose
    // callback still has to return into it.
    dialog->RequestDeferredDelete();
  }
}

void CloseAllSubDialogs(GeoEdit_t* e) {
  if (!e) return;
  for (WUXWindow*& slot : e->subDialogs)
    if (slot) CloseSubDialog(e, slot->GetName());
}

int GeoEditSystemFixed(const GeoEdit_t* e) { return (e->flags & (kGeoEditReadOnly | kGeoEditSystemFixed)) ? 1 : 0; }

int GeorefIsProjectable(const Georef_t* georef) {
  if (!georef || georef->kind <= 0) return 0;
  const IMPFatalScope quiet(0);
  return IsProjectable(georef->units, georef->projection) ? 1 : 0;
}

// EncodeCoordinate works on a pair, so the other axis is given 0 and its text is thrown away.
// label may be null and otherwise needs 16 bytes.
void EncodeOneCoordinate(int kind, double value, int isX, int flags, char* text, char* label) {
  char other[64], otherLabel[16], ownLabel[16] = "";
  if (isX)
    EncodeCoordinate(kind, value, 0, flags, text, ownLabel, other, otherLabel);
  else
    EncodeCoordinate(kind, 0, value, flags, other, otherLabel, text, ownLabel);
  if (label) std::snprintf(label, 16, "%s", ownLabel);
}

int DecodeOneCoordinate(int kind, const char* text, int isX, double* value) {
  double unused = 0;
  return isX ? DecodeCoordinate(kind, text, nullptr, value, &unused)
             : DecodeCoordinate(kind, nullptr, text, &unused, value);
}

// Has to run before the units change, since ReprojectExtent reads the old system from this copy.
// The copy is created once and then overwritten; the editor's destructor deletes it.
void SaveGeorefForReprojection(GeoEdit_t* e) {
  if (!e || !e->georef) return;
  if (!e->previousGeoref) e->previousGeoref = CreateGeoref();
  GeorefCopy(e->georef, e->previousGeoref);
}

// field chooses between a text field and a label. Without a factory the result is null, which
// callers have to accept. Null or 0 arguments add no resource, and above and left name the
// neighbours the element is attached to.
WUXElement* MakeFactoryElement(int field, WUXParent* parent, const char* name, const char* text, int chars,
                               WUXElement* above, WUXElement* left) {
  const WUElementFactories* factories = WUGetElementFactories();
  auto make = factories ? (field ? factories->textField : factories->label) : nullptr;
  if (!make) return nullptr;
  WUXResList resources(wuxEnd);
  if (text) resources.AddPtr(wuxText, const_cast<char*>(text));
  if (chars) resources.AddInt(wuxWidthInChars, chars);
  if (above) resources.AddPtr(wuxTopAttach, above);
  if (left) resources.AddPtr(wuxLeftAttach, left);
  return make(parent, name, resources);
}

WUXWindow* FindSubDialog(GeoEdit_t* e, const char* name) {
  for (WUXWindow* dialog : e->subDialogs)
    if (dialog && strcasecmp(dialog->GetName(), name) == 0) return dialog;
  return nullptr;
}

namespace {

void SubDialogCancelCB(XOMEvent* event) { CloseAllSubDialogs(static_cast<GeoEdit_t*>(event->GetUserData())); }

}  // namespace

// Builds and records the window but does not show it; ShowSubDialog does that. A request to close
// the window acts like Cancel, which closes the auxiliary dialogs together, and accept gets the
// editor as its user data. The prefix names the buttons: "GEX" gives GEXAcceptB, GEXCancelB and
// GEXHelpB.
WUXWindow* MakeSubDialog(GeoEdit_t* e, const char* name, const char* title, const char* prefix, XOMEventCallback accept,
                         const char* acceptHint, const char* cancelHint, const char* helpHint) {
  auto* window = new WUXWindow(WUGetPrimaryDisplay(), name, wuxTitle, title, wuxResizable, 3, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, SubDialogCancelCB, EvImmediate, nullptr, e);
  const std::string acceptName = std::string(prefix) + "AcceptB", cancelName = std::string(prefix) + "CancelB",
                    helpName = std::string(prefix) + "HelpB";
  window->AddActionButton(acceptName.c_str(), wuxText, "@@Accept", wuxHintText, acceptHint ? acceptHint : "",
                          wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, accept, wuxCallbackData, e,
                          wuxEnd);
  window->AddActionButton(cancelName.c_str(), wuxText, "@@Cancel", wuxHintText, cancelHint ? cancelHint : "",
                          wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, SubDialogCancelCB,
                          wuxCallbackData, e, wuxEnd);
  window->AddActionButton(helpName.c_str(), wuxText, "@@Help", wuxHintText, helpHint ? helpHint : "", wuxEnd);
  AddSubDialog(e, window);
  return window;
}

// Closes the other recorded dialogs before showing this one. With keepPick set, the GEditPickProj
// dialog is spared.
void ShowSubDialog(GeoEdit_t* e, WUXWindow* window, int keepPick) {
  for (WUXWindow* dialog : e->subDialogs)
    if (dialog && dialog != window && !(keepPick && strcasecmp(dialog->GetName(), "GEditPickProj") == 0))
      CloseSubDialog(e, dialog->GetName());
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

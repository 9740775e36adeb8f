// The named regions window's advanced section: the two corners of the
// selected region, or of the displayed window, shown and typed in paper
// units, raster pixels and lines, georeferenced coordinates, geographic
// degrees or MGRS, and converted when the user switches between them.
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "base/proj/angles.h"
#include "base/proj/mgrs.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/xom/events.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/vnrpanel.h"
#include "cv/viewer/vnrtreeitems.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace {

// Both tables are indexed by the kind itself, so the paper kinds must keep the order millimetres,
// inches, points, picas from index 1; entry 0 belongs to no paper unit. Paper conversions go
// through millimetres: 2 inches become 2 * 25.4 = 50.8 mm, and 50.8 * 2.8346 gives 144 points.
constexpr double kMillimetresPer[] = {0, 1.0, 25.4, 0.35277777777777775, 4.233333333333333};
constexpr double kPerMillimetre[] = {0, 1.0, 0.03937007874015748, 2.834645669291339, 0.23622047244094488};
// In the order of the paper kinds: GetCurrentKind adds an index of this array to kMillimetres to
// get the kind.
constexpr const char* kUnits[] = {"@@Millimeters", "@@Inches", "@@Points", "@@Picas"};
// The gap above the button row and above the advanced section; ToggleAdvanced and Layout must
// count with the same value, or the window grows by another height than the section takes.
constexpr int kSpacing = 8;

// The two range tests depend on the kinds being numbered without a stranger between their ends; a
// new kind placed inside a range is treated as one of its members.
bool IsPaper(int kind) { return kind >= VNRPanel::kMillimetres && kind <= VNRPanel::kPicas; }
bool IsGeoreferenced(int kind) { return kind >= VNRPanel::kGeocoded && kind <= VNRPanel::kMGRS; }

// Menu texts are compared with the looked-up form of the key, so a kind is recognised in the
// language on display. Null text matches nothing.
bool SameText(const char* text, const char* key) { return text && strcasecmp(text, NLSLookup(key)) == 0; }

// The area's first raster layer: the one its pixels and lines count in.
TYRNObject* FirstRasterLayer(TYRNMapArea* area) {
  // A null area ends the loop before its first step, and null children are passed over.
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (TYRNObject* child = area->GetChild(i); child && child->IsA("TYRNMapRasterLayer")) return child;
  return nullptr;
}

// Converts in place: c[0] and c[1] go in by value before the same two places receive the pixel and
// line.
bool GeorefToRaster(TYRNMapArea* area, double* c) {
  return area && area->GeorefToLayerRaster(FirstRasterLayer(area), c[0], c[1], &c[0], &c[1]);
}

// The area's georeferencing spans its rectangle from 0 to 1, so a pixel
// and line become the fractions of the span between the pixels of the
// rectangle's top-left and bottom-right corners.
bool RasterToGeoref(TYRNMapArea* area, double* c) {
  // Needs the georeferencing as well as the rectangle, because the last step asks the
  // georeferencing object directly.
  if (!area || !area->GetGeorefRef()) return false;
  // Paper y grows upwards, so the top-left corner is (x0, y1) and the bottom-right one (x1, y0).
  // Each corner goes from paper to ground and from there to a pixel and line.
  const ANCRect rect = area->GetPaperRect();
  double tl[2] = {0, 0}, br[2] = {0, 0};
  if (!area->PaperToGeoref(rect.x0, rect.y1, &tl[0], &tl[1]) ||
      !area->PaperToGeoref(rect.x1, rect.y0, &br[0], &br[1]) || !GeorefToRaster(area, tl) || !GeorefToRaster(area, br))
    return false;
  // A rectangle whose corners fall on the same pixel or line has no span to divide by.
  if (br[0] == tl[0] || br[1] == tl[1]) return false;
  // With corners at pixels (0, 0) and (1000, 500), the point (250, 100) becomes fx = 0.25 and fy =
  // 0.2.
  const double fx = (c[0] - tl[0]) / (br[0] - tl[0]), fy = (c[1] - tl[1]) / (br[1] - tl[1]);
  return area->GetGeorefRef()->RasterToGeoref(fx, fy, &c[0], &c[1]) != 0;
}

// Like GeorefToRaster, these two overwrite the pair they are given and fail without an area, which
// is the case for maps and their regions.
bool PaperToGeoref(TYRNMapArea* area, double* c) { return area && area->PaperToGeoref(c[0], c[1], &c[0], &c[1]); }
bool GeorefToPaper(TYRNMapArea* area, double* c) { return area && area->GeorefToPaper(c[0], c[1], &c[0], &c[1]); }

// A number typed in a field; text that is no number fails rather than
// reading as 0.
bool ReadNumber(const char* text, double* value) {
  // The value is written on success only, so a caller's number survives text that cannot be read.
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  if (!*text) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so a value left by an earlier call
  // would look like a failure here.
  errno = 0;
  const double v = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // The whole text has to be used up apart from blanks at the end: "12.5 " reads as 12.5, while
  // "12.5 mm" and an overflowing "1e999" fail.
  if (errno == ERANGE || !end || *end) return false;
  *value = v;
  return true;
}

// Takes out the spaces inside the text too, not just those at its ends; the text must not be null.
std::string WithoutBlanks(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p)
    if (*p != ' ') out += *p;
  return out;
}

}  // namespace

// Converts one corner in place and returns 1 on success. Two forms serve as hubs: millimetres for
// paper and georeferenced coordinates for the ground. After a failure c may already hold an
// intermediate value, so callers must not use it.
int VNRPanel::ConvertCorner(double* c, int from, int to, TYRNMapArea* area) {
  if (from == to) return 1;
  if (IsPaper(from)) {
    // From here on c is in millimetres, the unit the area's paper functions are given.
    c[0] *= kMillimetresPer[from];
    c[1] *= kMillimetresPer[from];
    if (IsPaper(to)) {
      c[0] *= kPerMillimetre[to];
      c[1] *= kPerMillimetre[to];
      return 1;
    }
    // Paper has no direct way to pixels; the corner passes through georeferenced coordinates.
    if (to == kRaster) return PaperToGeoref(area, c) && GeorefToRaster(area, c);
    // Geocoded, geographic and MGRS share the same numbers at this stage. Degrees and MGRS text
    // come into being in FormatCorner and are turned back in ParseCorner.
    if (IsGeoreferenced(to)) return PaperToGeoref(area, c);
    return 0;
  }
  if (from == kRaster || IsGeoreferenced(from)) {
    // A raster corner becomes georeferenced first, after which both sources take the same way.
    if (from == kRaster && !RasterToGeoref(area, c)) return 0;
    if (IsPaper(to)) {
      // The paper position comes back in millimetres and is scaled to the wanted unit; for
      // kMillimetres the factor is 1.
      if (!GeorefToPaper(area, c)) return 0;
      c[0] *= kPerMillimetre[to];
      c[1] *= kPerMillimetre[to];
      return 1;
    }
    if (to == kRaster) return GeorefToRaster(area, c);
    // Between georeferenced kinds nothing is to be computed, only the written form differs.
    return IsGeoreferenced(to) ? 1 : 0;
  }
  return 0;
}

// Writes the corner as the texts of its two fields. On failure it returns 0 and leaves both
// strings as they were.
int VNRPanel::FormatCorner(int kind, const double* c, TYRNMapArea* area, std::string* first, std::string* second) {
  char x[64] = "", y[64] = "";
  // The range takes in the paper units, raster and geocoded, which are written as plain numbers
  // with two decimals: 12.345678 is shown as 12.35.
  if ((kind >= kMillimetres && kind <= kGeocoded)) {
    std::snprintf(x, sizeof x, "%.2f", c[0]);
    std::snprintf(y, sizeof y, "%.2f", c[1]);
  } else if (kind == kGeographic) {
    // Works on a copy because the conversion to degrees overwrites its vertex, while c has to stay
    // georeferenced for the caller.
    double v[3] = {c[0], c[1], 0};
    if (!area || !area->VerticesToLatLong(v, 1)) return 0;
    // Longitude goes into the first field and latitude into the second, matching the labels set by
    // UpdateLabels and the order ParseCorner reads.
    DecToDMS(v[0], 5, x);
    DecToDMS(v[1], 2, y);
  } else if (kind == kMGRS) {
    TYRNGeoref* georef = area ? area->GetGeorefRef() : nullptr;
    // The reference fills the first text alone; the second stays empty, and UpdateLabels hides its
    // field.
    if (!georef || !georef->GetProjectionRef() || !GeocodedToMGRS(georef->GetProjectionRef(), c[0], c[1], 5, x))
      return 0;
  } else {
    return 0;
  }
  *first = WithoutBlanks(x);
  *second = WithoutBlanks(y);
  return 1;
}

// The reverse of FormatCorner: the result is in the unit of the kind for paper and raster, and
// georeferenced for the other kinds. c may be half written when the second text fails.
int VNRPanel::ParseCorner(int kind, const char* first, const char* second, TYRNMapArea* area, double* c) {
  const char* na = NLSLookup("@NA:N/A");
  // The N/A text stands for no coordinates, so it is turned down before any attempt to read it.
  if (!first || !second || std::strcmp(first, na) == 0 || std::strcmp(second, na) == 0) return 0;
  if (kind >= kMillimetres && kind <= kGeocoded) return ReadNumber(first, &c[0]) && ReadNumber(second, &c[1]);
  if (kind == kGeographic) {
    double v[3] = {0, 0, 0};
    // Both angles have to be read before the vertex is converted, and c is touched only after the
    // conversion has worked.
    if (!area || !DMSToDec(first, &v[0]) || !DMSToDec(second, &v[1]) || !area->VerticesFromLatLong(v, 1)) return 0;
    c[0] = v[0];
    c[1] = v[1];
    return 1;
  }
  if (kind == kMGRS) {
    TYRNGeoref* georef = area ? area->GetGeorefRef() : nullptr;
    // The second text plays no part in an MGRS reference.
    return georef && georef->GetProjectionRef() && MGRSToGeocoded(first, georef->GetProjectionRef(), &c[0], &c[1]);
  }
  return 0;
}

// Builds the section hidden and in paper mode. The constructor must call it before it arranges the
// window, since that needs advancedButton and advancedArea.
void VNRPanel::BuildAdvanced(WUXArea* buttons) {
  advancedButton = new WUXButton(buttons, "AdvancedB", wuxText, "@AdvancedLL:Advanced >>", wuxEnd);
  advancedButton->AddCallback(WUXSelectEvent::Code, MenuCB, EvImmediate, this, nullptr);
  advancedArea = new WUXArea(this, "AdvancedA", wuxEnd);
  auto* of = new WUXArea(advancedArea, "CoordinatesOfA", wuxEnd);
  auto* ofLabel = new WUXLabel(of, "CoordinatesOfL0", wuxText, "@VNRCoordinatesOf:Coordinates of:", wuxEnd);
  coordinatesOf = new WUXLabel(of, "CoordinatesOfL1", wuxText, "@VNRDisplayedWindow:Displayed Window", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, ofLabel, wuxElement, coordinatesOf, wuxEnd);
  auto* bounds = new WUXArea(advancedArea, "BoundsA", wuxEnd);
  auto* boundsLabel = new WUXLabel(bounds, "BoundsL", wuxText, "@@Bounds", wuxEnd);
  paperBounds = new WUXOptionMenu(bounds, "BoundsOM0", wuxTokenString, "@@Paper", wuxEnd);
  // MGRS is missing from this first list; SetCoordinateList offers it when the projection is UTM.
  areaBounds = new WUXOptionMenu(bounds, "BoundsOM1", wuxTokenString, "@@Raster|@@Geocoded|@@Geographic", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, boundsLabel, wuxElement, paperBounds, wuxElement, areaBounds,
                 wuxEnd);
  auto* coordinates = new WUXArea(advancedArea, "CoordinatesA", wuxEnd);
  WUXArea* corners[2] = {new WUXArea(coordinates, "UpperLeftA", wuxEnd),
                         new WUXArea(coordinates, "LowerRightA", wuxEnd)};
  const char* const prefixes[2] = {"UpperLeft", "LowerRight"};
  const char* const captions[2] = {"@UpperLeftL:Upper Left:", "@LowerRightL:Lower Right:"};
  WUXElement* captionsOf[2] = {};
  // Fields and labels are stored corner by corner: 0 and 1 belong to the upper left, 2 and 3 to
  // the lower right. Parsing, formatting and writing rely on this order.
  for (int k = 0; k < 2; ++k) {
    const std::string p = prefixes[k];
    auto* caption = new WUXLabel(corners[k], (p + "L0").c_str(), wuxText, captions[k], wuxEnd);
    fields[2 * k] = new WUXTextField(corners[k], (p + "TF0").c_str(), wuxXSize, 110, wuxEnd);
    labels[2 * k] = new WUXLabel(corners[k], (p + "L1").c_str(), wuxText, kUnits[0], wuxEnd);
    // One units menu serves both corners; the lower-right labels repeat its text.
    if (k == 0) {
      paperUnits = new WUXOptionMenu(corners[k], "PaperCoordTypeOM", wuxTokenString,
                                     "@@Millimeters|@@Inches|@@Points|@@Picas", wuxEnd);
      paperUnits->AddCallback(WUXValueChangedEvent::Code, MenuCB, EvImmediate, this, nullptr);
    }
    fields[2 * k + 1] = new WUXTextField(corners[k], (p + "TF1").c_str(), wuxXSize, 110, wuxEnd);
    labels[2 * k + 1] = new WUXLabel(corners[k], (p + "L2").c_str(), wuxText, kUnits[0], wuxEnd);
    captionsOf[k] = caption;
  }
  // The units menu takes the place of the upper-left label in paper mode:
  // the labels between the fields are as wide as it, so the rows line up.
  const int between = std::max(paperUnits->GetXSize(), labels[0]->GetXSize());
  // Both captions get the width of the longer one, so the fields of the two rows start at the same
  // place.
  const int caption = std::max(captionsOf[0]->GetXSize(), captionsOf[1]->GetXSize());
  for (int k = 0; k < 2; ++k) {
    captionsOf[k]->Size(wuxXSize, caption, wuxEnd);
    labels[2 * k]->Size(wuxXSize, between, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, captionsOf[k], wuxElement, fields[2 * k], wuxElement,
                   labels[2 * k], wuxElement, fields[2 * k + 1], wuxElement, labels[2 * k + 1], wuxEnd);
  }
  // The menu is in no grid and is laid over label 0, whose position is known only after the rows
  // have been arranged. UpdateLabels shows one of the two at a time.
  paperUnits->Move(labels[0]->GetXOff(), labels[0]->GetYOff());
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, corners[0], wuxElement, corners[1], wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, of, wuxElement, bounds, wuxElement, coordinates, wuxEnd);
  for (WUXOptionMenu* menu : {paperBounds, areaBounds})
    menu->AddCallback(WUXValueChangedEvent::Code, MenuCB, EvImmediate, this, nullptr);
  advancedArea->SetVisible(0);
  // Comes last because it goes through UpdateLabels, which touches all the fields, labels and
  // menus made above.
  SetPaperMode(1);
}

// The kind is not stored but read from the menus: the visible bounds menu tells paper from ground,
// and its text or that of the units menu gives the rest. Both or neither visible gives kNoKind, as
// does a text that is not recognised.
int VNRPanel::GetCurrentKind() const {
  if (!paperBounds) return kNoKind;
  if (paperBounds->IsVisible() && !areaBounds->IsVisible()) {
    if (!SameText(paperBounds->GetText(), "@@Paper")) return kNoKind;
    for (int i = 0; i < 4; ++i)
      if (SameText(paperUnits->GetText(), kUnits[i])) return kMillimetres + i;
    return kNoKind;
  }
  if (areaBounds->IsVisible() && !paperBounds->IsVisible()) {
    const char* text = areaBounds->GetText();
    if (SameText(text, "@@MGRS")) return kMGRS;
    if (SameText(text, "@@Raster")) return kRaster;
    if (SameText(text, "@@Geocoded")) return kGeocoded;
    if (SameText(text, "@@Geographic")) return kGeographic;
  }
  return kNoKind;
}

// Switches between the two bounds menus. The paper menu has a single entry and is kept
// insensitive. The labels are updated last, as they depend on which menu is visible.
void VNRPanel::SetPaperMode(int paper) {
  paperBounds->SetVisible(paper);
  paperBounds->SetSensitive(0);
  areaBounds->SetVisible(!paper);
  UpdateLabels();
}

void VNRPanel::UpdateLabels() {
  const int kind = GetCurrentKind();
  const char* first = nullptr;
  const char* second = nullptr;
  if (kind == kRaster) first = "@@Pixels", second = "@@Lines";
  if (kind == kGeocoded) first = "@@E", second = "@@N";
  if (kind == kGeographic) first = "@@Long", second = "@@Lat";
  // Paper mode holds even when the units menu has no recognised text; the labels then show that
  // text, or millimetres if it is empty.
  const bool paper = IsPaper(kind) || (kind == kNoKind && paperBounds->IsVisible());
  if (paper) {
    const char* units = paperUnits->GetText();
    // Starts at 1 because the units menu covers label 0 in paper mode.
    for (int i = 1; i < 4; ++i) labels[i]->SetText(units && *units ? units : NLSLookup(kUnits[0]), 0);
  } else if (first) {
    labels[0]->SetText(first, 0);
    labels[2]->SetText(first, 0);
    labels[1]->SetText(second, 0);
    labels[3]->SetText(second, 0);
  }
  // In paper mode the units menu stands between the upper-left numbers;
  // an MGRS reference is one text, in the first field.
  const int both = kind != kMGRS;
  labels[0]->SetVisible(!paper && both);
  paperUnits->SetVisible(paper);
  labels[2]->SetVisible(both);
  for (int k = 0; k < 2; ++k) {
    fields[2 * k + 1]->SetVisible(both);
    labels[2 * k + 1]->SetVisible(both);
  }
}

// The list of area kinds the area's projection allows; the kind shown
// before stays when the new list has it.
void VNRPanel::SetCoordinateList(TYRNMapArea* area) {
  TYRNGeoref* georef = area ? area->GetGeorefRef() : nullptr;
  const char* projection = area ? area->GetProjectionString() : nullptr;
  const char* list = "@@Raster|@@Geocoded|@@Geographic";
  // The prefix is compared, so whatever follows the projection's name, such as a zone, does not
  // matter.
  if (projection && strncasecmp(projection, "UTM", 3) == 0) list = "@@Raster|@@Geocoded|@@Geographic|@@MGRS";
  if (projection && strncasecmp(projection, "LONG/LAT", 8) == 0) list = "@@Raster|@@Geographic";
  // Copied before SetList replaces the entries the text came from.
  const std::string previous = areaBounds->GetText() ? areaBounds->GetText() : "";
  areaBounds->SetList(0, wuxTokenString, list, wuxEnd);
  if (!previous.empty() && areaBounds->GetOptionItemIndex(previous.c_str()) >= 0)
    areaBounds->SetText(previous.c_str(), 0);
  else if (char* firstItem = areaBounds->GetOptionItemName(0)) {
    // Reached when the former kind is not in the new list, for instance Geocoded after a change to
    // LONG/LAT. The name is a heap string that has to be freed here.
    areaBounds->SetText(firstItem, 0);
    std::free(firstItem);
  }
  // The same georeferencing keeps its callbacks; adding them again at each selection would run the
  // handlers several times for one change.
  if (georef == followedGeoref) return;
  if (followedGeoref) followedGeoref->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Not owned. GeorefGoneCB clears the pointer when the object is destroyed, so the removal above
  // meets a live object.
  followedGeoref = georef;
  if (!georef) return;
  georef->AddCallback(WObjectDestroyEvent::Code, GeorefGoneCB, EvImmediate, this, nullptr);
  georef->AddCallback(JProjectionChangedEvent::Code, GeorefCB, EvImmediate, this, nullptr);
}

// Kind 3 is an area and kind 5 a region of an area. Maps (2) and their regions (4) give null,
// which leaves them with conversions between paper units.
TYRNMapArea* VNRPanel::AreaOf(VNRGenericTI* item) const {
  if (!item) return nullptr;
  if (item->GetKind() == 3) return dynamic_cast<TYRNMapArea*>(item->GetObject());
  if (item->GetKind() == 5) return static_cast<VNRNamedRegionTI*>(item)->GetRegionArea();
  return nullptr;
}

bool VNRPanel::DisplayedBoundsIn(VNRGenericTI* item, int kind, TYRNMapArea* area, double* c) const {
  if (!DisplayedBounds(item, c)) return false;
  // An area's window comes out georeferenced, a map's in millimetres.
  const int from = item->GetKind() == 3 ? kGeocoded : kMillimetres;
  // c holds two corners one after the other, so c + 2 is the lower right.
  return ConvertCorner(c, from, kind, area) && ConvertCorner(c + 2, from, kind, area);
}

// Reads the four fields in the kind the menus show and converts them to the wanted one. On false c
// may be partly overwritten, and callers drop it.
bool VNRPanel::AdvancedBounds(int kind, TYRNMapArea* area, double* c) const {
  const int from = GetCurrentKind();
  return ParseCorner(from, fields[0]->GetText(), fields[1]->GetText(), area, c) &&
         ParseCorner(from, fields[2]->GetText(), fields[3]->GetText(), area, c + 2) &&
         ConvertCorner(c, from, kind, area) && ConvertCorner(c + 2, from, kind, area);
}

// Takes exactly four texts, in the order of the fields; hidden fields are written as well.
void VNRPanel::WriteFields(const std::string* texts) {
  for (int i = 0; i < 4; ++i) fields[i]->SetText(texts[i].c_str(), 0);
}

void VNRPanel::RefreshCoordinates() {
  if (!advancedShown || !fields[0]) return;
  const int kind = GetCurrentKind();
  // Remembers the kind the texts are written in. KindChanged needs it because by then the menu
  // already shows the new one.
  shownKind = kind;
  const std::string na = NLSLookup("@NA:N/A");
  // N/A stays in all four fields unless every step below succeeds.
  std::string texts[4] = {na, na, na, na};
  VNRGenericTI* item = GetSelectedItem();
  double c[4] = {0, 0, 0, 0};
  TYRNMapArea* area = AreaOf(item);
  bool ok = false;
  const int itemKind = item ? item->GetKind() : 0;
  // A map or area has bounds to show only while it is the displayed one; a region carries its own.
  if ((itemKind == 2 || itemKind == 3) && root && item == root->GetCurrentItem()) {
    ok = DisplayedBoundsIn(item, kind, area, c);
  } else if (itemKind == 4 || itemKind == 5) {
    if (TYRNNamedRegion* region = static_cast<VNRNamedRegionTI*>(item)->GetRegion()) {
      c[0] = region->GetUpperLeft().x;
      c[1] = region->GetUpperLeft().y;
      c[2] = region->GetLowerRight().x;
      c[3] = region->GetLowerRight().y;
      // Regions of a map hold millimetres on paper, regions of an area georeferenced coordinates.
      const int from = itemKind == 4 ? kMillimetres : kGeocoded;
      ok = ConvertCorner(c, from, kind, area) && ConvertCorner(c + 2, from, kind, area);
    }
  }
  std::string formatted[4];
  // Both corners are formatted aside first, so a failure at the second cannot leave a mixture of
  // numbers and N/A.
  if (ok && FormatCorner(kind, c, area, &formatted[0], &formatted[1]) &&
      FormatCorner(kind, c + 2, area, &formatted[2], &formatted[3]))
    for (int i = 0; i < 4; ++i) texts[i] = formatted[i];
  WriteFields(texts);
}

// Converts what stands in the fields, not the region, so typed values survive a switch of units.
// What carries over is the rounded text: 10.00 mm becomes 0.39 inches, and back again 9.91 mm.
void VNRPanel::KindChanged() {
  UpdateLabels();
  const int from = shownKind, to = GetCurrentKind();
  if (from == to) return;
  const char* na = NLSLookup("@NA:N/A");
  for (WUXTextField* field : fields)
    if (!field->GetText() || std::strcmp(field->GetText(), na) == 0) {
      // With a field at N/A there is nothing to convert; the coordinates are fetched anew from the
      // selection.
      RefreshCoordinates();
      return;
    }
  // Set before the conversion because the fields end up in the new kind either way. If it fails
  // they show N/A, and the next switch reloads them.
  shownKind = to;
  TYRNMapArea* area = AreaOf(GetSelectedItem());
  double c[4] = {0, 0, 0, 0};
  std::string texts[4];
  if (ParseCorner(from, fields[0]->GetText(), fields[1]->GetText(), area, c) &&
      ParseCorner(from, fields[2]->GetText(), fields[3]->GetText(), area, c + 2) && ConvertCorner(c, from, to, area) &&
      ConvertCorner(c + 2, from, to, area) && FormatCorner(to, c, area, &texts[0], &texts[1]) &&
      FormatCorner(to, c + 2, area, &texts[2], &texts[3])) {
    WriteFields(texts);
    return;
  }
  for (std::string& text : texts) text = na;
  WriteFields(texts);
}

void VNRPanel::ToggleAdvanced() {
  // The same sum Layout reserves for the section, so the tree keeps its height when the section
  // opens or closes.
  const int delta = advancedArea->GetYSize() + kSpacing;
  advancedShown = !advancedShown;
  advancedArea->SetVisible(advancedShown);
  advancedButton->SetText(advancedShown ? "@VNRAdvancedVisible:Advanced <<" : "@AdvancedLL:Advanced >>", 0);
  Size(wuxYSize, GetYSize() + (advancedShown ? delta : -delta), wuxEnd);
  Layout();
  // SelectionChanged passes over the section while it is hidden, so its contents are brought up to
  // date on opening.
  if (advancedShown) SelectionChanged();
}

void VNRPanel::Layout() {
  // The Size calls below can bring GeometryCB back in here, which the flag stops. Until
  // KeepFirstSize has measured the window, firstWidth is 0 and nothing is laid out.
  if (laying || !firstWidth) return;
  laying = true;
  // The window may not get smaller than its first size plus the open section: 285 first and a
  // section of 100 make 285 + 100 + 8 = 393.
  const int least = firstHeight + (advancedShown ? advancedArea->GetYSize() + kSpacing : 0);
  if (GetXSize() < firstWidth || GetYSize() < least)
    Size(wuxXSize, std::max(GetXSize(), firstWidth), wuxYSize, std::max(GetYSize(), least), wuxEnd);
  const int margin = GetMargin();
  WUXElement* buttons = addButton->GetParent();
  const int below = buttons->GetYSize() + kSpacing + (advancedShown ? advancedArea->GetYSize() + kSpacing : 0);
  // The tree takes the height that is left: a window of 500 with the tree at 5, a button row of
  // 30, the section closed and a margin of 5 gives 500 - 5 - 38 - 5 = 452. At least 1 is kept in a
  // tiny window.
  tree->Size(wuxXSize, std::max(1, GetXSize() - 2 * margin), wuxYSize,
             std::max(1, GetYSize() - tree->GetYOff() - below - margin), wuxEnd);
  // Top to bottom, as each element is placed by the new position of the one above it.
  buttons->Move(buttons->GetXOff(), tree->GetYOff() + tree->GetYSize() + kSpacing);
  advancedArea->Move(advancedArea->GetXOff(), buttons->GetYOff() + buttons->GetYSize() + kSpacing);
  laying = false;
}

void VNRPanel::GeometryCB(XOMEvent* event) {
  auto* panel = static_cast<VNRPanel*>(event->GetTarget());
  // Geometry events from another source than the window itself are ignored.
  if (event->GetSource() == panel) panel->Layout();
}

void VNRPanel::MenuCB(XOMEvent* event) {
  auto* panel = static_cast<VNRPanel*>(event->GetTarget());
  // Shared by the Advanced button and the three menus; whatever is not the button is a change of
  // kind or unit.
  if (event->GetSource() == panel->advancedButton) {
    panel->ToggleAdvanced();
    return;
  }
  panel->KindChanged();
}

// A new projection can change the list of kinds as well as the numbers, so the whole selection is
// gone through again.
void VNRPanel::GeorefCB(XOMEvent* event) { static_cast<VNRPanel*>(event->GetTarget())->SelectionChanged(); }

// Clears the pointer so that neither the destructor nor SetCoordinateList removes callbacks from a
// destroyed object.
void VNRPanel::GeorefGoneCB(XOMEvent* event) { static_cast<VNRPanel*>(event->GetTarget())->followedGeoref = nullptr; }

// The georeferencing editor's projection choices: the pick dialog of
// generic and user projections, and the two parameter dialogs that define
// a projection's origin, parallels, scale, azimuth, height, Landsat orbit
// or ISIN grid, checked while typed and on accept.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/proj/geosys.h"
#include "base/proj/geosysdesc.h"
#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"
#include "gearkit/compat.h"
#include "gearkit/geoedit.h"
#include "gearkit/geoeditdialog.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// What a parameter field holds and how it is checked.
enum FieldKind { kLongitude, kLatitude, kEasting, kNorthing, kScale, kHeight, kAzimuth, kLsatNumber, kLsatPath };

// One row ties a parameter to its text field in either dialog. Filling, checking, sensitivity and
// accepting all loop over these rows, so a new parameter needs a row here, a field of the same
// name in the dialog builder and a case in FieldSensitive. A null name makes FieldOf return null,
// and the loops skip that row for that dialog.
struct ParamField {
  const char* generic;  // element of the generic dialog, or null
  const char* other;    // element of the other dialog, or null
  int parameter;        // index into the record's parameters; -1 for the integers
  FieldKind kind;
  const char* label;  // the label a refusal names
};

// The order matters for Landsat: the number row must precede the path row, because Accept passes
// the number it has just read into the path check. Warnings on accept also appear in this order.
// Parameters 0 and 1 have no row and are carried over separately.
const ParamField kFields[] = {
    {"GPLongitudeTF", "MPLongitudeTF", 2, kLongitude, "@ge_origin:True origin:"},
    {"GPLatitudeTF", "MPLatitudeTF", 3, kLatitude, "@ge_origin:True origin:"},
    {"GP1stStParTF", nullptr, 4, kLatitude, "@ge_stpar1:1st st parallel: "},
    {"GP2ndStParTF", nullptr, 5, kLatitude, "@ge_stpar2:2nd st parallel: "},
    {nullptr, "MPLong1TF", 10, kLongitude, "@ge_point1:Point 1:"},
    {nullptr, "MPLat1TF", 11, kLatitude, "@ge_point1:Point 1:"},
    {nullptr, "MPLong2TF", 12, kLongitude, "@ge_point2:Point 2:"},
    {nullptr, "MPLat2TF", 13, kLatitude, "@ge_point2:Point 2:"},
    {nullptr, "MPAzimuthTF", 14, kAzimuth, "@ge_azimuth:Azimuth:"},
    {nullptr, "MPScaleTF", 8, kScale, "@ge_scale:Scale:"},
    {nullptr, "MPHeightTF", 9, kHeight, "@HeightL:Height:"},
    {nullptr, "MPLsatNumTF", -1, kLsatNumber, "@ge_lsat:Landsat:"},
    {nullptr, "MPLsatPathTF", -2, kLsatPath, "@ge_lsat:Landsat:"},
    {"GPFalseEastTF", "MPFalseEastTF", 6, kEasting, "@ge_east:Easting"},
    {"GPFalseNorthTF", "MPFalseNorthTF", 7, kNorthing, "@ge_north:Northing"},
};

// These are lookup keys with a default text after the colon; they go through NLSLookup when a
// warning is shown.
const char* kWarnLong = "@ge_w_long:Invalid longitude";
const char* kWarnLat = "@ge_w_lat:Invalid latitude";
const char* kWarnEast = "@ge_w_east:Invalid false easting";
const char* kWarnNorth = "@ge_w_north:Invalid false northing";
const char* kWarnAzimuth = "@ge_w_azim:Azimuth can be in the range of 0.0 to 360.0";
const char* kWarnScale = "@ge_w_scale:Scale can be less or equal 1.0, more than 0.0";
const char* kWarnHeight = "@ge_w_height:Height above the earth would be more than 0.0";
const char* kWarnLsatNumber = "@ge_w_lsatnum:Landsat number should be 1,2,3,4,5 or 7";
const char* kWarnLsatPath1 = "@ge_w_lsatp1:The path for Landsat 1 to 3 would be 1 to 251";
const char* kWarnLsatPath4 = "@ge_w_lsatp4:The path for Landsat 4 to 7 would be 1 to 233";

bool In(int code, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Codes whose parameters fit the generic dialog. The set shares no code with OtherDialogCode, so
// PPAcceptCB may test the two in either order. Code 41 belongs here although only its false
// easting and northing can be edited.
bool GenericDialogCode(int code) {
  return (code >= 20 && code <= 24) || (code >= 26 && code <= 30) || (code >= 32 && code <= 36) ||
         In(code, {39, 41, 45});
}

// Codes 42, 47 and 51 are in neither set: PPAcceptCB applies them without asking for parameters.
bool OtherDialogCode(int code) { return In(code, {25, 31, 38, 40, 46, 48, 49, 50}); }

// Whether the field is sensitive for the code in the dialog's form.
bool FieldSensitive(const ParamField& f, int code, bool generic, const GeoEdit_t* e) {
  // False easting and northing are open for every code in both dialogs, so they are settled before
  // the form is looked at.
  if (f.kind == kEasting || f.kind == kNorthing) return true;
  if (generic) {
    switch (f.parameter) {
      case 2:
        return In(code, {20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 32, 33, 34, 35, 36, 39, 45});
      case 3:
        return In(code, {20, 21, 22, 23, 24, 26, 27, 29, 30, 32, 33, 35, 45});
      case 4:
        return In(code, {20, 27, 22});
      case 5:
        // Code 22 comes in two variants under one code. The flag that FillDialog takes from the
        // title decides whether the second parallel can be edited.
        return In(code, {20, 27}) || (code == 22 && e->twoStdParallels);
    }
    return false;
  }
  // Codes 31 and 46 can be defined by two points or by a point and an azimuth. The two-point form
  // opens the four point fields and closes the origin longitude; the azimuth form does the reverse
  // and opens the azimuth. The origin latitude stays open in both.
  const bool twoPoint = In(code, {31, 46}) && !e->azimuthForm;
  switch (f.parameter) {
    case 2:
      return In(code, {25, 31, 38, 46, 48, 49, 50}) && !twoPoint;
    case 3:
      return In(code, {25, 31, 38, 46, 48, 49});
    case 10:
    case 11:
    case 12:
    case 13:
      return twoPoint;
    case 14:
      return In(code, {31, 46}) && e->azimuthForm;
    case 8:
      return In(code, {31, 38, 46, 48, 49});
    case 9:
      return code == 25;
    case -1:
    case -2:
      return code == 40;
  }
  return false;
}

// Returns null when the dialog has not been built, when the row has no field in this dialog, or
// when the window has no element of that name. Callers treat all three as a field to skip.
WUXElement* FieldOf(GeoEdit_t* e, const ParamField& f, bool generic) {
  WUXWindow* window = FindSubDialog(e, generic ? "GEditGenProj" : "GEditMiscProj");
  const char* name = generic ? f.generic : f.other;
  return window && name ? window->FindElement(name) : nullptr;
}

// Gives an empty string instead of null, so the readers can scan the result without a check.
const char* TextOf(const WUXElement* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? text : "";
}

// Longitude degrees, minutes and seconds with the hemisphere letter
// blanked, the degrees written whole up to 360.
std::string AzimuthText(double azimuth) {
  char text[32];
  if (azimuth > 180) {
    // An azimuth above 180 does not fit a longitude, so it is encoded 180 lower and its degrees
    // are then written over. For 323.5 the encoder gets 143.5, and the first three characters
    // become "323" while the minutes and seconds stay. This relies on the degrees filling exactly
    // the first three positions.
    EncodeOneCoordinate(3, azimuth - 180, 1, 8, text, nullptr);
    char degrees[8];
    std::snprintf(degrees, sizeof degrees, "%3d", static_cast<int>(azimuth));
    std::memcpy(text, degrees, 3);
  } else {
    EncodeOneCoordinate(3, azimuth, 1, 8, text, nullptr);
  }
  // The encoder marks the hemisphere with a letter, which means nothing for an azimuth. Blanking
  // it leaves a trailing space that is trimmed below.
  for (char* p = text; *p; ++p)
    if (*p == 'E' || *p == 'W') *p = ' ';
  std::string shown = text;
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

// The inverse of AzimuthText. azimuth is written only on success.
bool ReadAzimuth(const char* text, double* azimuth) {
  while (*text == ' ') ++text;
  char* end = nullptr;
  const double leading = std::strtod(text, &end);
  // Only the leading number is checked here, to choose the branch below. Text that does not start
  // with a number, or starts outside 0 to 360, is refused.
  if (end == text || leading < 0 || leading > 360) return false;
  double value = 0;
  if (leading < 180) {
    if (!(DecodeOneCoordinate(3, text, 1, &value))) return false;
  } else {
    // The degrees above 180 are no longitude: read the rest after 180 less.
    const char* rest = text;
    while (*rest >= '0' && *rest <= '9') ++rest;
    // "323 30 00" has leading 323 and the rest " 30 00", so "143 30 00" is decoded to 143.5 and
    // 180 is added back to give 323.5.
    const std::string shifted = std::to_string(static_cast<int>(leading) - 180) + rest;
    if (!DecodeOneCoordinate(3, shifted.c_str(), 1, &value)) return false;
    value += 180;
  }
  // The first test saw only the degrees. With 360 degrees and some minutes the text gets past it,
  // and the full value is refused here.
  if (value < 0 || value > 360) return false;
  *azimuth = value;
  return true;
}

// Reads and checks one field; the value goes to out (a parameter or an
// integer). false with the message that refuses it.
bool ReadField(const ParamField& f, const char* text, int lsatNumber, double* out, const char** refusal) {
  // Each case sets the refusal before it checks, so it is also set on success; callers should look
  // at it only after false. out keeps its old value when the text is refused.
  double value = 0;
  switch (f.kind) {
    case kLongitude:
      *refusal = kWarnLong;
      // The flag is 1 for a longitude and 0 for a latitude. Written passes the same flag to the
      // encoder, so a value is shown in the form in which it is read.
      if (!DecodeOneCoordinate(3, text, 1, &value)) return false;
      break;
    case kLatitude:
      *refusal = kWarnLat;
      if (!DecodeOneCoordinate(3, text, 0, &value)) return false;
      break;
    case kEasting:
    case kNorthing:
      *refusal = f.kind == kEasting ? kWarnEast : kWarnNorth;
      if (!DecodeOneCoordinate(4, text, f.kind == kEasting, &value)) return false;
      break;
    case kScale:
      *refusal = kWarnScale;
      if (!DecodeOneCoordinate(4, text, 1, &value) || !(value > 0 && value < 1.1)) return false;
      break;
    case kHeight:
      *refusal = kWarnHeight;
      // The negated comparison refuses 0 and negative heights, and not-a-number as well.
      if (!DecodeOneCoordinate(4, text, 1, &value) || !(value > 0)) return false;
      break;
    case kAzimuth:
      *refusal = kWarnAzimuth;
      if (!ReadAzimuth(text, &value)) return false;
      break;
    case kLsatNumber:
      *refusal = kWarnLsatNumber;
      // The cast drops the fraction, so 4.5 would match 4; the comparison with trunc refuses it.
      if (!DecodeOneCoordinate(4, text, 1, &value) || !In(static_cast<int>(value), {1, 2, 3, 4, 5, 7}) ||
          value != std::trunc(value))
        return false;
      break;
    case kLsatPath: {
      const bool early = lsatNumber >= 1 && lsatNumber <= 3;
      *refusal = early ? kWarnLsatPath1 : kWarnLsatPath4;
      if (!DecodeOneCoordinate(4, text, 1, &value) || value != std::trunc(value)) return false;
      // The limit follows the satellite: 251 for numbers 1 to 3, 233 for 4, 5 and 7, and 0, which
      // refuses every path, for any other number. A number of 0 means not known yet and takes the
      // wider 251. So path 240 passes while it is typed, but is refused on accept with Landsat 5.
      const int limit = lsatNumber == 0 ? 251 : early ? 251 : (In(lsatNumber, {4, 5, 7}) ? 233 : 0);
      if (value < 1 || value > limit) return false;
      break;
    }
  }
  *out = value;
  return true;
}

// Gives a value the text form in which the dialogs show it, the counterpart of ReadField. Both
// FillDialog and ParamFieldCB use it, so a typed value ends up looking like a loaded one.
std::string Written(const ParamField& f, double value) {
  char text[32];
  switch (f.kind) {
    case kLongitude:
    case kLatitude:
      EncodeOneCoordinate(3, value, f.kind == kLongitude, 8, text, nullptr);
      return text;
    case kScale:
      // Ten decimals keep small departures from 1 visible: 0.99984 is shown as 0.9998400000.
      std::snprintf(text, sizeof text, "%12.10f", value);
      return text;
    case kAzimuth:
      return AzimuthText(value);
    case kLsatNumber:
    case kLsatPath:
      std::snprintf(text, sizeof text, "%1d", static_cast<int>(value));
      return text;
    default:
      // Easting, northing and height come here; only the northing is encoded with the flag at 0,
      // as ReadField decodes it.
      EncodeOneCoordinate(4, value, f.kind != kNorthing, 8, text, nullptr);
      return text;
  }
}

// The cast is unchecked, so each callback that uses it must be registered with the editor as its
// user data.
GeoEdit_t* EditorOf(XOMEvent* event) { return static_cast<GeoEdit_t*>(event->GetUserData()); }

void ParamFieldCB(XOMEvent* event);

// The name must be one of those in kFields. Both ParamFieldCB and FieldOf find a field by name,
// and one with an unknown name would never be checked, filled or read.
WUXElement* MakeField(WUXParent* parent, const char* name, int chars, WUXElement* above, WUXElement* left,
                      GeoEdit_t* e) {
  WUXElement* field = MakeFactoryElement(1, parent, name, nullptr, chars, above, left);
  if (field) field->AddCallback(WUXValueChangedEvent::Code, ParamFieldCB, EvImmediate, nullptr, e);
  return field;
}

void GPAcceptCB(XOMEvent* event);
void MPAcceptCB(XOMEvent* event);
void PPAcceptCB(XOMEvent* event);

// Lays the fields out as a table by attaching each element below one and to the right of another.
// The column headings come first, then a longitude row and a latitude row. The two parallels have
// no longitude and sit in the latitude row.
void BuildGenericDialog(GeoEdit_t* e, WUXWindow* window) {
  const int chars = 20;
  WUXElement* filler1 = MakeFactoryElement(0, window, "GPFiller1", "", 0, nullptr, nullptr);
  WUXElement* origin =
      MakeFactoryElement(0, window, "GPTrueOriginLabel", "@ge_origin:True origin:", 0, nullptr, filler1);
  WUXElement* par1 =
      MakeFactoryElement(0, window, "GP1stStParLabel", "@ge_stdpar1:1st std parallel:", 0, nullptr, origin);
  WUXElement* par2 =
      MakeFactoryElement(0, window, "GP2ndStParLabel", "@ge_stdpar2:2nd std parallel:", 0, nullptr, par1);
  WUXElement* filler2 = MakeFactoryElement(0, window, "GPFiller2", "", 0, nullptr, par2);
  MakeFactoryElement(0, window, "GPFalseLabel", "@ge_false:False:", 0, nullptr, filler2);
  WUXElement* lonLabel = MakeFactoryElement(0, window, "GPLongitudeLabel", "@@Longitude", 0, filler1, nullptr);
  WUXElement* lon = MakeField(window, "GPLongitudeTF", chars, filler1, lonLabel, e);
  // The fillers occupy the two parallel columns in the longitude row, so that the false easting
  // lands under its heading.
  WUXElement* filler3 = MakeFactoryElement(0, window, "GPFiller3", "", 0, filler1, lon);
  WUXElement* filler4 = MakeFactoryElement(0, window, "GPFiller4", "", 0, filler1, filler3);
  WUXElement* east = MakeFactoryElement(0, window, "GPEastingLabel", "@ge_east:Easting", 0, filler1, filler4);
  MakeField(window, "GPFalseEastTF", chars, filler1, east, e);
  // Attaching to the longitude label instead of the heading row starts the second row.
  WUXElement* latLabel = MakeFactoryElement(0, window, "GPLatitudeLabel", "@@Latitude", 0, lonLabel, nullptr);
  WUXElement* lat = MakeField(window, "GPLatitudeTF", chars, lonLabel, latLabel, e);
  WUXElement* p1 = MakeField(window, "GP1stStParTF", chars, lonLabel, lat, e);
  WUXElement* p2 = MakeField(window, "GP2ndStParTF", chars, lonLabel, p1, e);
  WUXElement* north = MakeFactoryElement(0, window, "GPNorthingLabel", "@ge_north:Northing", 0, lonLabel, p2);
  MakeField(window, "GPFalseNorthTF", chars, lonLabel, north, e);
}

// Stacks one row per kind of parameter. Through the function, l is the newest label and above is
// the label that the next row hangs under, so above must move on after a row is finished, not
// before.
void BuildOtherDialog(GeoEdit_t* e, WUXWindow* window) {
  const int chars = 20;
  WUXElement* above =
      MakeFactoryElement(0, window, "MPTrueOriginLabel", "@ge_origin:True origin:", 0, nullptr, nullptr);
  WUXElement* l = MakeFactoryElement(0, window, "MPLongitudeLabel", "@@Longitude", 0, above, nullptr);
  WUXElement* f = MakeField(window, "MPLongitudeTF", chars, above, l, e);
  l = MakeFactoryElement(0, window, "MPLatitudeLabel", "@@Latitude", 0, above, f);
  MakeField(window, "MPLatitudeTF", chars, above, l, e);
  // Longitude and latitude share this row; its latitude label serves as the anchor for the next
  // one.
  above = l;
  l = MakeFactoryElement(0, window, "MPPoint1Label", "@ge_point1:Point 1:", 0, above, nullptr);
  f = MakeField(window, "MPLong1TF", chars, above, l, e);
  MakeField(window, "MPLat1TF", chars, above, f, e);
  above = l;
  l = MakeFactoryElement(0, window, "MPPoint2Label", "@ge_point2:Point 2:", 0, above, nullptr);
  f = MakeField(window, "MPLong2TF", chars, above, l, e);
  MakeField(window, "MPLat2TF", chars, above, f, e);
  above = l;
  l = MakeFactoryElement(0, window, "MPAzimuthLabel", "@ge_azimuth:Azimuth:", 0, above, nullptr);
  MakeField(window, "MPAzimuthTF", chars, above, l, e);
  above = l;
  l = MakeFactoryElement(0, window, "MPScaleLabel", "@ge_scale:Scale:", 0, above, nullptr);
  MakeField(window, "MPScaleTF", chars, above, l, e);
  above = l;
  l = MakeFactoryElement(0, window, "MPHeightLabel", "@HeightL:Height:", 0, above, nullptr);
  MakeField(window, "MPHeightTF", chars, above, l, e);
  above = l;
  l = MakeFactoryElement(0, window, "MPLandsatLabel", "@ge_lsat:Landsat:", 0, above, nullptr);
  WUXElement* n = MakeFactoryElement(0, window, "MPLsatNumLabel", "@ge_lsatnum:Number", 0, above, l);
  // The Landsat number and path are short integers, hence the narrow fields of 3 and 4 characters.
  f = MakeField(window, "MPLsatNumTF", 3, above, n, e);
  WUXElement* p = MakeFactoryElement(0, window, "MPLsatPathLabel", "@ge_lsatpath:Path", 0, above, f);
  MakeField(window, "MPLsatPathTF", 4, above, p, e);
  above = l;
  l = MakeFactoryElement(0, window, "MPIsinLabel", "@ge_isin_colon:ISIN:", 0, above, nullptr);
  {
    // The digits in these texts are data: Accept searches the chosen text for 21600, 43200 or
    // 86400, so a translation must keep them. The order also matters, because FillDialog selects
    // by index 0, 1 and 2.
    WUXResList place(wuxTokenString, "@ISIN_21600:21600 zones|@ISIN_43200:43200 zones|@ISIN_86400:86400 zones", wuxEnd);
    if (above) place.AddPtr(wuxTopAttach, above);
    if (l) place.AddPtr(wuxLeftAttach, l);
    new WUXOptionMenu(window, "MPIsinZones", place);
    // The index of the chosen entry is itself stored as the justification: 0 for right, 1 for left
    // and 2 for none. Reordering the entries would change the meaning of stored records.
    WUXResList justify(wuxTokenString,
                       "@ISIN_Right:Extra column on right|@ISIN_Left:Extra column on left|@ISIN_None:No extra column",
                       wuxEnd);
    if (above) justify.AddPtr(wuxTopAttach, above);
    new WUXOptionMenu(window, "MPIsinJustify", justify);
  }
  above = l;
  l = MakeFactoryElement(0, window, "MPFalseL", "@ge_false:False:", 0, above, nullptr);
  WUXElement* east = MakeFactoryElement(0, window, "MPEastingLabel", "@ge_east:Easting", 0, above, l);
  f = MakeField(window, "MPFalseEastTF", chars, above, east, e);
  WUXElement* north = MakeFactoryElement(0, window, "MPNorthingLabel", "@ge_north:Northing", 0, above, f);
  MakeField(window, "MPFalseNorthTF", chars, above, north, e);
}

// Returns null when the dialog is not built or the named element is not an option menu, so callers
// must check.
WUXOptionMenu* MenuOf(GeoEdit_t* e, const char* name) {
  WUXWindow* window = FindSubDialog(e, "GEditMiscProj");
  return window ? dynamic_cast<WUXOptionMenu*>(window->FindElement(name)) : nullptr;
}

void FillDialog(GeoEdit_t* e, int code, const char* title, bool generic) {
  // Both variant flags are cleared first, as they may remain from another projection. They are set
  // again from the title below, before the loop, because FieldSensitive reads them there.
  e->twoStdParallels = 0;
  e->azimuthForm = 0;
  const ProjInfo_t* record = e->georef && e->georef->projection ? e->georef->projection : nullptr;
  double values[15] = {};
  int lsat = 0, path = 0;
  if (record) {
    // values covers parameters 0 to 14, the highest index used in kFields. The copy takes its
    // length from values, so the record must hold at least 15 doubles.
    std::memcpy(values, record->parms, sizeof values);
    lsat = record->lsat_number;
    path = record->path_number;
  } else {
    // Without a record the scale starts at 1 and the height at 1000000, since a zero in either
    // field would be refused. The other parameters start at 0.
    values[8] = 1.0;
    values[9] = 1000000;
  }
  // Code 46 gets a ready set of values when there is no record or when the six listed parameters
  // are all 0. One nonzero value among them is enough to keep the record as it stands.
  if (!generic && code == 46 &&
      (!record ||
       (values[2] == 0 && values[3] == 0 && values[8] == 0 && values[14] == 0 && values[6] == 0 && values[7] == 0))) {
    values[2] = 102.25;
    values[3] = 4.0;
    values[14] = 323.0257905;
    values[8] = 0.99984;
    values[6] = 804671.3;
    values[7] = 0;
  }
  const std::string titled = title ? title : "";
  // The title is the list entry the user picked, and its translated suffix is the only sign of the
  // variant. It must come from the same lookup key that GetGenericProjectionList uses.
  if (generic && code == 22 && titled.find(NLSLookup("@ge_ec2: (2 Std Parallels)")) != std::string::npos)
    e->twoStdParallels = 1;
  // The test is for the absence of the two-point suffix, so an empty title also leads to the
  // azimuth form.
  if (!generic && In(code, {31, 46}) && titled.find(NLSLookup("@ge_om1: (2 Points)")) == std::string::npos)
    e->azimuthForm = 1;
  for (const ParamField& f : kFields) {
    WUXElement* field = FieldOf(e, f, generic);
    if (!field) continue;
    std::string text;
    // A field that does not apply is emptied, so no value of another projection is left showing in
    // it.
    if (FieldSensitive(f, code, generic, e)) {
      // A Landsat number of 0 means none is set, and then both the number and the path are left
      // blank.
      if (f.parameter == -1)
        text = lsat ? Written(f, lsat) : "";
      else if (f.parameter == -2)
        text = lsat ? Written(f, path) : "";
      else
        text = Written(f, values[f.parameter]);
    }
    field->SetText(text.c_str(), 0);
  }
  if (!generic) {
    // For code 50 the two Landsat integers serve other purposes: lsat_number holds the zone count
    // and path_number the justification. A count of 43200 selects entry 1, 86400 entry 2, and
    // anything else entry 0.
    if (WUXOptionMenu* zones = MenuOf(e, "MPIsinZones"))
      zones->SetSelection(code == 50 && record ? (lsat == 43200 ? 1 : lsat == 86400 ? 2 : 0) : 0, 0, 0);
    // Only 1 and 2 are taken over as an index; any other stored value falls back to the first
    // entry.
    if (WUXOptionMenu* justify = MenuOf(e, "MPIsinJustify"))
      justify->SetSelection(code == 50 && record && (path == 1 || path == 2) ? path : 0, 0, 0);
  }
}

void OpenParameterDialog(GeoEdit_t* e, int code, const char* title, bool generic) {
  const char* name = generic ? "GEditGenProj" : "GEditMiscProj";
  WUXWindow* window = FindSubDialog(e, name);
  // The dialog is built once and reused for later projections, so everything that depends on the
  // code is set again below on each opening.
  if (!window) {
    window = MakeSubDialog(e, name, "@ge_projdef:Projection Definition", generic ? "GP" : "MP",
                           generic ? GPAcceptCB : MPAcceptCB, nullptr, nullptr, nullptr);
    if (generic)
      BuildGenericDialog(e, window);
    else
      BuildOtherDialog(e, window);
  }
  // The title bar shows which projection is defined.
  window->SetText(title && *title ? title : NLSLookup("@ge_projdef:Projection Definition"), 0);
  e->paramCode = code;
  // Filling comes before sensitivity, because it sets twoStdParallels and azimuthForm, and
  // FieldSensitive reads both. In the other order the fields would open for the previous variant.
  FillDialog(e, code, title, generic);
  SetProjectionFieldSensitivity(code, e);
  ShowSubDialog(e, window, 1);
}

// Checks a field as soon as its value changes. The source's name leads to its row in kFields, and
// an element without a row is ignored.
void ParamFieldCB(XOMEvent* event) {
  auto* field = dynamic_cast<WUXElement*>(event->GetSource());
  if (!field) return;
  for (const ParamField& f : kFields) {
    const char* name = field->GetName();
    // Each row may carry a name for either dialog and either may be null, so both are guarded
    // before the comparison.
    if (!((f.generic && std::strcmp(name, f.generic) == 0) || (f.other && std::strcmp(name, f.other) == 0))) continue;
    double value = 0;
    const char* refusal = nullptr;
    // A single field knows nothing of its neighbours, so 0 is passed for the Landsat number and a
    // path is held to the wider limit. Accept repeats the check with the real number.
    if (ReadField(f, TextOf(field), 0, &value, &refusal)) {
      // An accepted value is written back in its normal form, while a path stays as typed. A
      // refused text also stays, so the user can correct it.
      if (f.kind != kLsatPath) field->SetText(Written(f, value).c_str(), 0);
    } else {
      PopupWarning(NLSLookup(refusal), nullptr);
    }
    return;
  }
}

// The keyword chosen in the pick dialog, else the georef's own.
std::string ChosenKeyword(GeoEdit_t* e) {
  const char* entry = nullptr;
  // The pick dialog may not exist when the parameters were opened directly for the current
  // projection; the georef's units then supply the keyword.
  if (FindSubDialog(e, "GEditPickProj")) {
    WUXList* list = e->nPPTabIndex == 1 ? e->userProjList : e->genericProjList;
    if (list && list->GetSelection() >= 0) entry = list->GetText();
  }
  std::string keyword = entry ? entry : (e->georef ? e->georef->units : "");
  const size_t dash = keyword.find('-');
  // List entries read as keyword, blanks, dash and description, so the part before the first dash
  // is the keyword. The georef's own units are no list entry and are not cut at a dash.
  if (entry && dash != std::string::npos) keyword = keyword.substr(0, dash);
  // Twelve characters is the keyword part of a units string; what follows there is the earth
  // model.
  if (keyword.size() > 12) keyword = keyword.substr(0, 12);
  while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
  return keyword;
}

// Builds a new record from the fields and gives it to the georef only when every field passes.
// Until then the georef is not changed, so a refusal needs no undoing.
void Accept(GeoEdit_t* e, bool generic) {
  DebugOver(1, generic ? "<GPAcceptCB>\n" : "<MPAcceptCB>\n");
  Georef_t* g = e->georef;
  if (!g) return;
  ProjInfo_t record;
  InitProjInfo(&record, 0);
  char text[40];
  // Puts the new keyword in front of the current earth model. The keyword is padded to 12
  // characters and up to four more come from position 12 of the old units, so "RSO" with "D85"
  // gives the two parts separated by nine blanks.
  std::snprintf(text, sizeof text, "%-12.12s%.4s", ChosenKeyword(e).c_str(),
                std::strlen(g->units) > 12 ? g->units + 12 : "");
  std::string geosys = text;
  // The name may be that of a user projection, whose own system string then replaces it. Exactly
  // 16 characters are taken, as from a fixed-width field.
  if (UserProjection_t* user = FindUserProjection(text)) geosys = std::string(user->proj.geosys, 16);
  char norm[20] = {};
  // The code decoded here, not the one stored when the dialog opened, decides which fields are
  // read below.
  const int code = DecodeGeosys(geosys.c_str(), norm);
  std::snprintf(record.geosys, sizeof record.geosys, "%s", norm);
  // Parameters 0 and 1 have no field in either dialog and would otherwise be lost with the new
  // record.
  if (g->projection) {
    record.parms[0] = g->projection->parms[0];
    record.parms[1] = g->projection->parms[1];
  }
  bool accepted = true;
  int lsat = 0;
  for (const ParamField& f : kFields) {
    WUXElement* field = FieldOf(e, f, generic);
    // A field that does not apply is not read, so its parameter keeps the value from InitProjInfo.
    if (!field || !FieldSensitive(f, code, generic, e)) continue;
    double value = 0;
    const char* refusal = nullptr;
    if (!ReadField(f, TextOf(field), lsat, &value, &refusal)) {
      // The labels end differently, so the separator varies. The parallel labels already end in a
      // blank, the easting and northing labels have no colon, and the others need just a blank. An
      // example is "Easting: Invalid false easting".
      const bool colon = f.kind == kEasting || f.kind == kNorthing;
      const bool joined = f.parameter == 4 || f.parameter == 5;
      const std::string warning = std::string(NLSLookup(f.label)) +
                                  (joined  ? ""
                                   : colon ? ": "
                                           : " ") +
                                  NLSLookup(refusal);
      PopupWarning(warning.c_str(), nullptr);
      accepted = false;
      // The loop goes on after a refusal, so one accept reports each bad field rather than just
      // the first.
      continue;
    }
    // The number is also kept in lsat for the path row that follows in the table. If the number
    // was refused, lsat is still 0 and the path is held to 251.
    if (f.parameter == -1)
      record.lsat_number = lsat = static_cast<int>(value);
    else if (f.parameter == -2)
      record.path_number = static_cast<int>(value);
    else
      record.parms[f.parameter] = value;
  }
  if (!generic && code == 50) {
    WUXOptionMenu* zones = MenuOf(e, "MPIsinZones");
    const std::string chosen = zones ? zones->GetText() : "";
    int count = 0;
    // None of the three numbers is contained in another, so at most one matches the chosen text.
    for (int z : {21600, 43200, 86400})
      if (chosen.find(std::to_string(z)) != std::string::npos) count = z;
    if (!count) {
      PopupWarning((std::string(NLSLookup("@ge_isin:ISIN")) + ": " +
                    NLSLookup("@ge_w_isinzone:ISIN zones must be 21600, 43200 or 86400"))
                       .c_str(),
                   nullptr);
      accepted = false;
    }
    record.lsat_number = count;
    WUXOptionMenu* justify = MenuOf(e, "MPIsinJustify");
    // A missing menu gives -1, which the range test refuses.
    const int index = justify ? justify->GetSelection() : -1;
    if (index < 0 || index > 2) {
      PopupWarning((std::string(NLSLookup("@ge_isin:ISIN")) + ": " +
                    NLSLookup("@ge_w_isinjust:ISIN justification could not be determined as 0, 1, or 2"))
                       .c_str(),
                   nullptr);
      accepted = false;
    }
    record.path_number = index;
  }
  // A read-only editor, or one with its system fixed, gets this far with valid fields but changes
  // nothing.
  if (accepted && !(e->flags & (kGeoEditReadOnly | kGeoEditSystemFixed))) {
    // These two assignments replace the system string and with it the earth model. Code 45 always
    // gets D85; code 46 gets it only with the origin that FillDialog offers. Both 102.25 and 4.0
    // are exact in binary, so the comparison by equality can succeed.
    if (code == 45) DecodeGeosys("CASS D85", record.geosys);
    if (code == 46 && record.parms[2] == 102.25 && record.parms[3] == 4.0) DecodeGeosys("RSO D85", record.geosys);
    record.flags = 1;
    // The old georef has to be saved before the units change, because the reprojection of the
    // extent starts from it.
    SaveGeorefForReprojection(e);
    SetGeorefUnits(g, record.geosys, &record);
    // Only a projectable old system can have its extent carried over. Otherwise the flag that
    // PPAcceptCB set is taken back, so that no later step acts on it.
    if (GeorefIsProjectable(e->previousGeoref))
      ReprojectExtent(e);
    else
      e->reprojectArmed = 0;
    CloseSubDialog(e, "GEditPickProj");
    CloseSubDialog(e, generic ? "GEditGenProj" : "GEditMiscProj");
    // Acts as a press of the earth model button, so that choice follows directly on the
    // projection.
    if (e->earthModelButton) e->earthModelButton->SendEvent(new WUXSelectEvent);
    return;
  }
  // Reached when a field was refused or the editor is locked; the dialogs close and the georef
  // stays as it was.
  CloseSubDialog(e, "GEditPickProj");
  CloseSubDialog(e, generic ? "GEditGenProj" : "GEditMiscProj");
}

void GPAcceptCB(XOMEvent* event) { Accept(EditorOf(event), true); }
void MPAcceptCB(XOMEvent* event) { Accept(EditorOf(event), false); }

// The index recorded here tells PPAcceptCB and ChosenKeyword which of the two lists holds the
// choice.
void PPTabSelectCB(XOMEvent* event) {
  DebugOver(1, "<PPTabSelectCB>\n");
  GeoEdit_t* e = EditorOf(event);
  if (auto* tabs = dynamic_cast<YXTTabControl*>(event->GetSource())) e->nPPTabIndex = tabs->GetSelectedTabIndex();
}

// Handles both the accept button and a double click in a list. A user projection already has its
// parameters and is applied at once. A generic one either opens a parameter dialog or, when it
// needs no parameters, is applied directly.
void PPAcceptCB(XOMEvent* event) {
  DebugOver(1, "<PPAcceptCB>\n");
  GeoEdit_t* e = EditorOf(event);
  WUXList* list = e->nPPTabIndex == 1 ? e->userProjList : e->genericProjList;
  const char* entry = list && list->GetSelection() >= 0 ? list->GetText() : nullptr;
  Georef_t* g = e->georef;
  if (!entry || !g) {
    CloseSubDialog(e, "GEditPickProj");
    return;
  }
  std::string keyword = entry;
  const size_t dash = keyword.find('-');
  if (dash != std::string::npos) keyword = keyword.substr(0, dash);
  if (keyword.size() > 16) keyword = keyword.substr(0, 16);
  // The whole entry is kept as the title, because FillDialog finds the variant in its suffix.
  const std::string title = entry;
  // Set before any branch, since the parameter dialogs finish later in Accept, which clears it
  // when the old system cannot be reprojected.
  e->reprojectArmed = 1;
  if (e->nPPTabIndex == 1) {
    if (UserProjection_t* user = FindUserProjection(keyword.c_str())) {
      // Saving must come before SetGeorefUnits, which replaces the system that the extent is still
      // expressed in.
      SaveGeorefForReprojection(e);
      SetGeorefUnits(g, user->proj.geosys, &user->proj);
      ReprojectExtent(e);
    } else {
      PopupWarning(NLSLookup("@ge_w_units:Unknown georeference unit"), nullptr);
    }
    CloseSubDialog(e, "GEditPickProj");
    return;
  }
  char norm[20] = {};
  const int code = DecodeGeosys(keyword.c_str(), norm);
  if (GenericDialogCode(code)) {
    // The pick dialog stays open on purpose: Accept reads the keyword from its selection and
    // closes both dialogs itself.
    OpenGenericProjectionDialog(e, code, title.c_str());
    return;
  }
  if (OtherDialogCode(code)) {
    OpenMiscProjectionDialog(e, code, title.c_str());
    return;
  }
  if (code == 42 || code == 47 || code == 51) {
    char earth[8] = {};
    // Code 42 keeps the earth model of the current units, while 47 and 51 are tied to D211. The
    // model is then placed after the keyword padded to 12 characters, where Accept also looks for
    // it.
    if (code == 42)
      GetEarthModel(g->units, earth);
    else
      std::snprintf(earth, sizeof earth, "D211");
    char text[40];
    std::snprintf(text, sizeof text, "%-12.12s%.4s", norm, earth);
    SaveGeorefForReprojection(e);
    SetGeorefUnits(g, text, nullptr);
    ReprojectExtent(e);
  } else if (code != 8) {
    // Code 8 is excepted from the warning: choosing it closes the dialog and changes nothing.
    PopupWarning(NLSLookup("@ge_w_units:Unknown georeference unit"), nullptr);
  }
  CloseSubDialog(e, "GEditPickProj");
}

}  // namespace

// Builds the entries that the pick dialog shows and that ProjectionTitle searches. The caller owns
// the returned list, and both callers here hold it in a HeapList.
StringList GetGenericProjectionList() {
  struct Entry {
    std::string keyword, description;
  };
  std::vector<Entry> entries;
  for (int code = 20; code <= 51; ++code) {
    if (code == 37 || code == 43 || code == 44) continue;
    char norm[20] = {};
    const char* description = nullptr;
    // A code without a description is left out, so the list has no blank entries.
    if (GeosysDescription(code, nullptr, norm, &description, nullptr) < 0 || !description) continue;
    std::string keyword = norm;
    while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
    auto add = [&](const char* suffix) {
      std::string text = description;
      if (suffix) {
        const std::string more = NLSLookup(suffix);
        // Description and suffix share 63 characters. A description of 50 leaves 13 for the
        // suffix, and one of 63 or more leaves none.
        text = text.substr(0, std::min(text.size(), static_cast<size_t>(63))) +
               more.substr(0, text.size() >= 63 ? 0 : 63 - text.size());
      }
      entries.push_back({keyword, text});
    };
    // Codes 22 and 31 each give two entries that differ only in the suffix. FillDialog and
    // ProjectionTitle look for these same lookup keys, so a change here must be made there as
    // well.
    if (code == 22) {
      add("@ge_ec1: (1 Std Parallel)");
      add("@ge_ec2: (2 Std Parallels)");
    } else if (code == 31) {
      add("@ge_om1: (2 Points)");
      add("@ge_om2: (Point and Azimuth)");
    } else if (code == 46) {
      add("@ge_om2: (Point and Azimuth)");
    } else {
      add(nullptr);
    }
  }
  // Variants of one projection have equal keywords. The stable sort keeps them in the order they
  // were added, with one parallel before two.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.keyword < b.keyword; });
  size_t keyWidth = 0, descWidth = 0;
  for (const Entry& entry : entries) {
    keyWidth = std::max(keyWidth, entry.keyword.size());
    descWidth = std::max(descWidth, entry.description.size());
  }
  StringList list = nullptr;
  for (const Entry& entry : entries) {
    char text[256];
    // Padding to the longest keyword lines up the dashes. The dash ends the keyword when an entry
    // is taken apart again, and the blank before it is what ProjectionTitle checks for.
    std::snprintf(text, sizeof text, "%-*s - %-*s", static_cast<int>(keyWidth), entry.keyword.c_str(),
                  static_cast<int>(descWidth + 1), entry.description.c_str());
    // The list starts as null and the call returns the list to go on with, so the result must be
    // assigned back.
    list = AddStringToList(list, text);
  }
  return list;
}

StringList GetUserProjectionList() {
  std::vector<std::pair<std::string, std::string>> entries;
  UserProjection_t** users = GetUserProjections();
  // The array ends with a null pointer and may itself be null, which yields an empty list.
  for (int i = 0; users && users[i]; ++i) {
    // The length is bounded by the size of the field, as a name that fills it may have no
    // terminator.
    std::string name(users[i]->name, strnlen(users[i]->name, sizeof users[i]->name));
    if (name.size() > 11) name = name.substr(0, 11);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    entries.emplace_back(
        name, std::string(users[i]->description, strnlen(users[i]->description, sizeof users[i]->description)));
  }
  // Pairs sort by name first and by description where names are equal.
  std::sort(entries.begin(), entries.end());
  size_t nameWidth = 0, descWidth = 0;
  for (const auto& entry : entries) {
    nameWidth = std::max(nameWidth, entry.first.size());
    descWidth = std::max(descWidth, entry.second.size());
  }
  StringList list = nullptr;
  for (const auto& entry : entries) {
    char text[256];
    std::snprintf(text, sizeof text, "%-*s - %-*s", static_cast<int>(nameWidth), entry.first.c_str(),
                  static_cast<int>(descWidth), entry.second.c_str());
    list = AddStringToList(list, text);
  }
  return list;
}

void OpenPickProjectionDialog(GeoEdit_t* e) {
  if (!e) return;
  WUXWindow* window = FindSubDialog(e, "GEditPickProj");
  // The lists are read when the dialog is made; a later opening shows the same lists with the same
  // tab.
  if (!window) {
    window =
        MakeSubDialog(e, "GEditPickProj", "@ge_other:Other Projections", "PP", PPAcceptCB, nullptr, nullptr, nullptr);
    // Both owners live to the end of this block, so the strings outlast the making of the list
    // elements.
    HeapList generic(GetGenericProjectionList()), user(GetUserProjectionList());
    // The two lists share one width, that of the longest entry in either, and at least 20
    // characters.
    size_t width = 20;
    for (StringList list : {generic.get(), user.get()})
      for (int i = 0; list && list[i]; ++i) width = std::max(width, std::strlen(list[i]));
    auto* tabs = new YXTTabControl(window, "GEPickProjTab", wuxEnd);
    auto makeList = [&](const char* areaName, const char* title, const char* listName, StringList entries) {
      auto* area = new WUXArea(tabs, areaName, wuxTitle, title, wuxEnd);
      auto* list = new WUXList(area, listName, wuxStringList, entries, wuxWidthInChars, static_cast<int>(width),
                               wuxHeightInChars, 15, wuxEnd);
      // A double click takes the same path as the accept button.
      list->AddCallback(WUXDoubleButtonPressEvent::Code, PPAcceptCB, EvImmediate, nullptr, e);
      return list;
    };
    // An empty list gets no tab and its pointer is not set, which is why the readers check the
    // list for null.
    if (generic && generic.get()[0])
      e->genericProjList = makeList("GEProjArea", "@ge_gen_proj:Generic Projections", "GEProjList", generic.get());
    if (user && user.get()[0])
      e->userProjList = makeList("GEUserProjArea", "@ge_user_proj:User Projections", "GEUserProjList", user.get());
    tabs->AddCallback(WUXValueChangedEvent::Code, PPTabSelectCB, EvImmediate, nullptr, e);
    e->nPPTabIndex = 0;
  }
  ShowSubDialog(e, window, 0);
}

void OpenGenericProjectionDialog(GeoEdit_t* e, int code, const char* title) {
  if (e) OpenParameterDialog(e, code, title, true);
}

void OpenMiscProjectionDialog(GeoEdit_t* e, int code, const char* title) {
  if (e) OpenParameterDialog(e, code, title, false);
}

void SetProjectionFieldSensitivity(int code, GeoEdit_t* e) {
  if (!e) return;
  // Either flag closes every parameter field and menu, whatever the projection.
  const bool locked = (e->flags & (kGeoEditReadOnly | kGeoEditSystemFixed)) != 0;
  // Both dialogs may have been built earlier, so each one that exists is brought into line with
  // the code. FieldOf drops the rows that have no field in it.
  for (bool generic : {true, false}) {
    if (!FindSubDialog(e, generic ? "GEditGenProj" : "GEditMiscProj")) continue;
    for (const ParamField& f : kFields)
      if (WUXElement* field = FieldOf(e, f, generic))
        field->SetSensitive(!locked && FieldSensitive(f, code, generic, e));
    if (!generic)
      for (const char* name : {"MPIsinZones", "MPIsinJustify"})
        if (WUXOptionMenu* menu = MenuOf(e, name)) menu->SetSensitive(!locked && code == 50);
  }
}

// The generic list's entry for the projection of the georef, as the title
// of its parameter dialog.
static std::string ProjectionTitle(GeoEdit_t* e) {
  if (!e || !e->georef) return "";
  HeapList list(GetGenericProjectionList());
  char norm[20] = {};
  // Decoding brings the units into the same normal form as the list's keywords, so that the two
  // can be compared.
  const int code = DecodeGeosys(e->georef->units, norm);
  std::string keyword(norm, strnlen(norm, 12));
  while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
  const ProjInfo_t* record = e->georef->projection ? e->georef->projection : nullptr;
  const char* variant = nullptr;
  // The record itself has no variant mark, so a second parallel other than 0 is taken to mean the
  // form with two parallels. Without a record the form with one is assumed.
  if (code == 22)
    variant = record && record->parms[5] != 0 ? "@ge_ec2: (2 Std Parallels)" : "@ge_ec1: (1 Std Parallel)";
  if (code == 31 || code == 46) {
    // One nonzero coordinate among the two points is enough to call it the two-point form; with
    // all four at 0 it is the azimuth form.
    const bool points = record && (record->parms[10] != 0 || record->parms[11] != 0 || record->parms[12] != 0 ||
                                   record->parms[13] != 0);
    variant = points ? "@ge_om1: (2 Points)" : "@ge_om2: (Point and Azimuth)";
  }
  for (int i = 0; list && list.get()[i]; ++i) {
    const std::string entry = list.get()[i];
    // The keyword must be followed by a blank, or a short keyword would also match a longer one
    // that begins with it.
    if (entry.compare(0, keyword.size(), keyword) != 0 || entry[keyword.size()] != ' ') continue;
    if (variant && entry.find(NLSLookup(variant)) == std::string::npos) continue;
    return entry;
  }
  // With no matching entry the title is empty, and OpenParameterDialog shows its general title
  // instead.
  return "";
}

void OpenProjectionParameters(GeoEdit_t* e) {
  if (!e || !e->georef) return;
  const int code = e->georef->kind;
  const std::string title = ProjectionTitle(e);
  // The other dialog's codes are tested first because most of them are not excluded from the range
  // 20 to 51 below. Codes 42, 47 and 51 have no parameters to edit, so for them nothing opens.
  if (OtherDialogCode(code))
    OpenMiscProjectionDialog(e, code, title.c_str());
  else if ((code >= 20 && code <= 51) && !In(code, {37, 42, 43, 44, 47, 51}))
    OpenGenericProjectionDialog(e, code, title.c_str());
}

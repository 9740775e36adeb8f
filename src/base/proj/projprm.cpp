// A projection read from and written to the parameter file (MAPUNITS and the entries each projection code uses, the
// oblique Mercator in its own order), and the labelled report whose lines line up at their colons.
#include "base/proj/projprm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/stringlist.h"
#include "base/proj/angles.h"
#include "base/proj/datum.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/geosysdesc.h"
#include "base/proj/userproj.h"

namespace {

// Selects the text form of an entry: angles go through the degrees-minutes-seconds routines,
// numbers are plain decimals and Landsat values are whole numbers kept outside parms.
enum Kind { kLongitude, kLatitude, kNumber, kLandsat };

struct Key {
  const char* name;
  Kind kind;
  int parm;  // index in parms; -1 lsat_number, -2 path_number
};

const Key kProlong{"PROLONG", kLongitude, 2}, kProlat{"PROLAT", kLatitude, 3}, kStpar1{"STPAR1", kLatitude, 4},
    kStpar2{"STPAR2", kLatitude, 5}, kEfalse{"EFALSE", kNumber, 6}, kNfalse{"NFALSE", kNumber, 7},
    kScale{"SCALE", kNumber, 8}, kPheight{"PHEIGHT", kNumber, 9}, kLong1{"LONG1", kLongitude, 10},
    kLat1{"LAT1", kLatitude, 11}, kLong2{"LONG2", kLongitude, 12}, kLat2{"LAT2", kLatitude, 13},
    kAzimuth{"AZIMUTH", kNumber, 14}, kLsatnum{"LSATNUM", kLandsat, -1}, kPathnum{"PATHNUM", kLandsat, -2};

constexpr int kObliqueMercator = 31;

// The entries of a projection code, in the order they are written and
// read (the oblique Mercator has its own order).
std::vector<Key> KeysOf(int code) {
  switch (code) {
    case 20:
    case 22:
    case 27:
      return {kProlong, kProlat, kStpar1, kStpar2, kEfalse, kNfalse};
    case 21:
    case 23:
    case 24:
    case 26:
    case 29:
    case 30:
    case 32:
    case 33:
    case 35:
      return {kProlong, kProlat, kEfalse, kNfalse};
    case 25:
      return {kProlong, kProlat, kPheight, kEfalse, kNfalse};
    case 28:
    case 34:
    case 36:
    case 39:
      return {kProlong, kEfalse, kNfalse};
    case 38:
      return {kProlong, kProlat, kScale, kEfalse, kNfalse};
    case 40:
      return {kLsatnum, kPathnum, kEfalse, kNfalse};
    case 41:
      return {kEfalse, kNfalse};
    // A code without a list here has no entries of its own; reading and writing it still succeeds
    // with MAPUNITS alone.
    default:
      return {};
  }
}

bool IsStatePlane(int code) { return code == 37 || code == 43 || code == 44; }

// Returns false if the entry is missing or does not convert, and in that case leaves its field in
// the record untouched.
bool ReadKey(const Key& k, ProjInfo_t* info) {
  if (k.kind == kLandsat) {
    float value = 0;
    if (IMPGetNumeric(k.name, "R", &value, 1) < 1) return false;
    (k.parm == -1 ? info->lsat_number : info->path_number) = static_cast<int>(value);
    return true;
  }
  char text[33] = {};
  if (IMPGetChar(k.name, text, 32) != 0) return false;
  if (k.kind == kNumber) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Some number has to stand at the start of the text; what follows it is ignored, so "12abc"
    // reads as 12.
    if (end == text) return false;
    info->parms[k.parm] = value;
    return true;
  }
  double value = 0;
  const int valid = DMSToDec(text, &value);
  // The result is a set of bits, 2 for a valid longitude and 1 for a valid latitude, so an angle
  // that is good for the other kind alone is refused.
  if (!(valid & (k.kind == kLongitude ? 2 : 1))) return false;
  info->parms[k.parm] = value;
  return true;
}

// The value comes in separately from the record so that a caller can write a zero in place of a
// stored parameter. Landsat entries ignore it and read the record.
void WriteKey(const Key& k, const ProjInfo_t* info, double value) {
  char text[64];
  switch (k.kind) {
    case kLandsat: {
      const float v = static_cast<float>(k.parm == -1 ? info->lsat_number : info->path_number);
      IMPPutReal(k.name, &v, 1);
      return;
    }
    case kNumber:
      // Six decimals are kept: 0.99984 is written as 0.999840, and 0.9999079 as 0.999908.
      std::snprintf(text, sizeof text, "%f", value);
      break;
    case kLongitude:
      DecToDMS(value, 6, text);
      break;
    case kLatitude:
      DecToDMS(value, 3, text);
      break;
  }
  IMPPutChar(k.name, text);
}

// The test that separates the two ways of giving an oblique line, by azimuth or by two points;
// reading, writing and the report all rely on it.
bool PointsAllZero(const ProjInfo_t* info) {
  return info->parms[10] == 0 && info->parms[11] == 0 && info->parms[12] == 0 && info->parms[13] == 0;
}

// ---- the report ----

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Label(const char* key) {
  std::string label = RightTrimmed(NLSLookup(key));
  // Makes a label end in exactly one colon and a blank, whether or not its text brings the colon:
  // "Scale:" becomes "Scale: " and "Grid units" becomes "Grid units: ". AlignColons depends on
  // that colon.
  return label + (!label.empty() && label.back() == ':' ? " " : ": ");
}

std::string Fixed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Angle(double value, int form) {
  char text[32] = {};
  DecToDMS(value, form, text);
  return text;
}

bool Among(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (c == code) return true;
  return false;
}

// Pads the text before each line's last colon so that the colons stand in
// one column.
void AlignColons(std::vector<std::string>& lines) {
  // The first pass finds the rightmost colon, the second moves the others out to it. With colons
  // at positions 5 and 11, the first line gets six blanks before its colon; a line without one
  // stays as it is.
  size_t column = 0;
  for (const std::string& l : lines) {
    const size_t at = l.rfind(':');
    if (at != std::string::npos && at > column) column = at;
  }
  for (std::string& l : lines) {
    const size_t at = l.rfind(':');
    if (at == std::string::npos) continue;
    l = l.substr(0, at) + std::string(column - at, ' ') + l.substr(at);
  }
}

}  // namespace

int ProjPRMFile2Info(const char* geosys, ProjInfo_t* info) {
  if (!info) return 0;
  char text[65] = {};
  if (geosys) {
    std::snprintf(text, sizeof text, "%s", geosys);
  } else if (IMPGetChar("MAPUNITS", text, 64) != 0) {
    return 0;
  }
  char normalised[20] = {};
  const int code = DecodeGeosys(text, normalised);
  if (code == 0) return 0;
  int spheroid = 0;
  double major = 0, minor = 0;
  if (!GetEllipsoidData(normalised, &spheroid, &major, &minor)) return 0;
  // Up to this point the caller's record is untouched. From here on a failure leaves it partly
  // filled, with its flags at 0 because they are set only at the end.
  InitProjInfo(info, 0);
  std::snprintf(info->geosys, sizeof info->geosys, "%s", normalised);
  info->parms[0] = major;
  info->parms[1] = minor;
  // A state plane system is defined by the zone within its text, so no further entries are read.
  if (IsStatePlane(code)) {
    const int zone = std::atoi(std::string(normalised + 4, 4).c_str());
    if (zone < 101 || zone > 5400) return 0;
  } else if (code == kObliqueMercator) {
    for (const Key& k : {kProlat, kScale, kEfalse, kNfalse, kLong1, kLat1, kLong2, kLat2})
      if (!ReadKey(k, info)) return 0;
    // The points have to be read first, since they decide the form: the centre's longitude and the
    // azimuth are required only when all four are zero.
    if (PointsAllZero(info))
      for (const Key& k : {kProlong, kAzimuth})
        if (!ReadKey(k, info)) return 0;
  } else {
    for (const Key& k : KeysOf(code))
      if (!ReadKey(k, info)) return 0;
  }
  // Marks the parameters as valid before the GCTP block is derived from them.
  info->flags = 1;
  ZYQ2GCTP(info);
  return 1;
}

// Writes the entries that ProjPRMFile2Info asks for, so that a stored projection can be read back.
int ProjInfo2PRMFile(const ProjInfo_t* info) {
  if (!info) return 0;
  const int code = DecodeGeosys(info->geosys, nullptr);
  if (code == 0) return 0;
  IMPPutChar("MAPUNITS", info->geosys);
  if (code == kObliqueMercator) {
    for (const Key& k : {kProlat, kScale, kEfalse, kNfalse}) WriteKey(k, info, info->parms[k.parm]);
    // In the two-point form the azimuth and the centre's longitude are not written, just as the
    // reader does not ask for them.
    const bool byAzimuth = PointsAllZero(info);
    if (byAzimuth)
      for (const Key& k : {kAzimuth, kProlong}) WriteKey(k, info, info->parms[k.parm]);
    // The points are written even when the azimuth defines the line, because the reader fails on a
    // missing entry and recognises the azimuth form by their zeros.
    for (const Key& k : {kLong1, kLat1, kLong2, kLat2}) WriteKey(k, info, byAzimuth ? 0.0 : info->parms[k.parm]);
    return 1;
  }
  // Landsat keys have a negative index that must not be used on parms; WriteKey takes their values
  // from the record, and the 0.0 is a filler.
  for (const Key& k : KeysOf(code)) WriteKey(k, info, k.parm >= 0 ? info->parms[k.parm] : 0.0);
  return 1;
}

// Builds the lines in the order they are shown and leaves out what a projection code does not use.
// A null record or an unknown system gives back the list as it was at the start.
StringList ProjReport(const ProjInfo_t* record) {
  StringList list = DuplicateStringList(nullptr);
  if (!record) return list;
  const int code = DecodeGeosys(record->geosys, nullptr);
  if (code == 0) return list;
  // Works on a copy, because the grid units are filled in further down and the caller's record is
  // constant.
  ProjInfo_t info = *record;

  char normalised[20] = {};
  const char* projection = nullptr;
  const char* earth = nullptr;
  GeosysDescription(-1, info.geosys, normalised, &projection, &earth);
  const std::string projectionText = projection ? projection : "";
  const std::string earthText = earth ? earth : "";

  std::vector<std::string> lines;
  // Lines that end in their label say nothing and are left out.
  auto add = [&](const std::string& line, bool droppable) {
    // With an empty value the trimmed line ends in its label's colon, which is how it is
    // recognised.
    if (droppable && !RightTrimmed(line).empty() && RightTrimmed(line).back() == ':') return;
    lines.push_back(line);
  };

  char userName[20] = {};
  if (GetUserProjectionName(&info, userName)) {
    UserProjection_t* user = FindUserProjection(userName);
    add(Label("@ge_username:Projection Name:") + RightTrimmed(std::string(userName, 12)), false);
    // A name without a definition behind it still gets its own line, but no description or
    // country.
    if (user) {
      add(Label("@ge_userdesc:    Description:") + user->description, false);
      add(Label("@ge_usercountry:    Country    :") + user->country, false);
    }
  }
  add(Label("@ge_units:Georeference Units") + RightTrimmed(normalised), false);
  add(Label("@@Projection") + projectionText, true);
  add(Label("@ge_ellipsoid:Datum - Ellipsoid") + earthText, true);
  // Has to run before the next line, which reads the grid_units it works out.
  ProjInfoGridUnits(&info);
  add(Label("@ge_grid_units:Grid units") + info.grid_units, true);
  // Two zero axes mean that none were given, and the line is left out.
  if (info.parms[0] != 0 || info.parms[1] != 0)
    add(Label("@ge_earthmodel:Earth Model:") + Fixed("%16.2f", info.parms[0]) + Fixed("%16.2f", info.parms[1]), false);

  // The two sets differ where a projection has a central meridian but no latitude of origin, as
  // with codes 28, 34, 36, 39 and 50.
  const bool withLongitude = (code >= 20 && code <= 36) || Among(code, {38, 39, 45, 46, 48, 49, 50});
  const bool withLatitude =
      (code >= 20 && code <= 27) || (code >= 29 && code <= 33) || Among(code, {35, 38, 45, 46, 48, 49});
  if (withLongitude || withLatitude) {
    std::string value = "  " + (withLongitude ? Angle(info.parms[2], 6) : std::string(16, ' '));
    if (withLatitude) value += Angle(info.parms[3], 3);
    add(Label("@ge_origin:True origin:") + value, true);
  }
  // The 18 blanks take the place of the two blanks and the 16 characters of longitude in the
  // origin line, so that the parallels stand beneath its latitude.
  if (Among(code, {20, 22, 27}))
    add(Label("@ge_stdpar1:1st std parallel:") + std::string(18, ' ') + Angle(info.parms[4], 3), false);
  // For code 22 a second parallel of 0 is taken as not given; the other two codes show theirs
  // whatever its value.
  if (Among(code, {20, 27}) || (code == 22 && info.parms[5] != 0))
    add(Label("@ge_stdpar2:2nd std parallel:") + std::string(18, ' ') + Angle(info.parms[5], 3), false);
  // Code 50 shows its false origin even when it is zero; elsewhere the line appears once either
  // value is set.
  if (code == 50 || info.parms[6] != 0 || info.parms[7] != 0) {
    std::string label = RightTrimmed(NLSLookup("@ge_false:False:")) + " " + NLSLookup("@ge_east:Easting") + "/" +
                        NLSLookup("@ge_north:Northing");
    add(label + " " + Fixed("%16.2f", info.parms[6]) + Fixed("%16.2f", info.parms[7]), false);
  }
  if (Among(code, {31, 38, 46, 48, 49})) add(Label("@ge_scale:Scale:") + Fixed("%16.10f", info.parms[8]), false);
  if (code == 25) add(Label("@HeightL:Height:") + Fixed("%16.2f", info.parms[9]), false);
  // Shows whichever form defines the line, the azimuth or the two points, by the same test that
  // the parameter file uses.
  if (Among(code, {31, 46})) {
    if (PointsAllZero(&info)) {
      add(Label("@ge_azimuth:Azimuth:") + Fixed("%16.10f", info.parms[14]), false);
    } else {
      add(Label("@ge_point1:Point 1:") + "  " + Angle(info.parms[10], 6) + Angle(info.parms[11], 3), false);
      add(Label("@ge_point2:Point 2:") + "  " + Angle(info.parms[12], 6) + Angle(info.parms[13], 3), false);
    }
  }
  // Codes 40 and 50 share the two whole-number fields of the record under different labels, hence
  // one helper for both.
  auto pairLine = [&](const char* a, const char* b, const char* c) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "               %2d              %2d", info.lsat_number, info.path_number);
    add(RightTrimmed(NLSLookup(a)) + " " + NLSLookup(b) + "/" + NLSLookup(c) + numbers, false);
  };
  if (code == 40) pairLine("@ge_lsat:Landsat:", "@ge_lsatnum:Number", "@ge_lsatpath:Path");
  if (code == 50) pairLine("@ge_isin_colon:ISIN:", "@@Zones", "@@Justify");

  // Can be done only when all lines are known, since the longest label decides the column.
  AlignColons(lines);
  for (const std::string& l : lines) list = AddStringToList(list, l.c_str());
  return list;
}

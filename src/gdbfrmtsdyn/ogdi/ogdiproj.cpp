// The OGDI projection text ("+proj=utm +zone=17 +ellps=clrk66") read into
// the geosys code, zone, row and ellipsoid and the numbered projection
// parameters of a ProjInfo_t.
#include "gdbfrmtsdyn/ogdi/ogdiproj.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/debug.h"
#include "base/proj/projinfo.h"

namespace {

// Reads a text of "+key=value" elements into a projection record. OGDIProjectionToProjInfo cuts
// the text at the plus signs and hands each key and value to Apply, which writes numbered
// parameters straight into the record but gathers code, zone, row and ellipsoid in a State. The
// State is printed into geosys only after the last element, so those elements may come in any
// order. Keys and names are compared without regard to case.
struct Name {
  const char* text;
  const char* code;
};

constexpr Name kProjections[] = {
    {"utm", "UTM"},   {"longlat", "LONG"}, {"aea", "ACEA"},  {"eqc", "ER"},   {"gnom", "GNO"}, {"nsper", "GVNP"},
    {"laea", "LAEA"}, {"lcc", "LCC"},      {"mill", "MC"},   {"merc", "MER"}, {"omerc", "OM"}, {"poly", "PC"},
    {"ups", "UPS"},   {"robin", "ROB"},    {"stere", "SG"},  {"sinu", "SIN"}, {"tmerc", "TM"}, {"vandg", "VDG"},
    {"lsat", "SOM"},  {"alsk", "MSC"},     {"cass", "CASS"}, {"aeqd", "AE"},
};

struct Ellipsoid {
  const char* text;
  int number;
};

// Spellings with a space also have a form with an underscore under the same number. A value with a
// space arrives whole because the text is split at plus signs only.
constexpr Ellipsoid kEllipsoids[] = {
    {"clrk66", 0},    {"clrk80", 1},    {"bessel", 2},    {"new intl", 3},  {"new_intl", 3},   {"intl", 4},
    {"WGS72", 5},     {"evrst30", 6},   {"WGS66", 7},     {"GRS80", 8},     {"airy", 9},       {"evrst48", 10},
    {"mod airy", 11}, {"mod_airy", 11}, {"WGS84", 12},    {"SEasia", 13},   {"aust SA", 14},   {"aust_SA", 14},
    {"krass", 15},    {"hough", 16},    {"fschr60", 17},  {"fschr68", 18},  {"bess nam", 900}, {"bess_nam", 900},
    {"evrst56", 901}, {"evrst69", 902}, {"evrstSS", 903}, {"helmert", 904}, {"SGS85", 905},    {"WGS60", 906},
};

// The keys that set a numbered parameter (counted from 1), one or two each.
struct Parameter {
  const char* key;
  int first, second;
};

// A second number of 0 means there is none. Keys that share a number overwrite each other, so of
// lat_0 and lat_ts the later one in the text stays.
constexpr Parameter kParameters[] = {
    {"lon_0", 3, 0}, {"lat_0", 4, 0},  {"lat_ts", 4, 0}, {"lat_1", 5, 12}, {"lat_2", 6, 14},
    {"x_0", 7, 0},   {"dx_0", 7, 0},   {"y_0", 8, 0},    {"dy_0", 8, 0},   {"k", 9, 0},
    {"h", 10, 0},    {"lon_1", 11, 0}, {"lon_2", 13, 0},
};

// These defaults reach geosys when the text names nothing else: METRE, a blank zone and row, and
// E000.
struct State {
  std::string code = "METRE", zone, row;
  int ellipsoid = 0;
};

void Ignored(const std::string& key, const std::string& value) {
  if (value.empty())
    DebugOver(1, "Ignoring argument \"%s\" in OGDI projection string.", key.c_str());
  else
    DebugOver(1, "Ignoring argument and parameter\"%s=%s\" in OGDI projection string.", key.c_str(), value.c_str());
}

// Applies one element: true when it took effect.
bool Apply(const std::string& key, const std::string& value, State* s, ProjInfo_t* info) {
  const char* k = key.c_str();
  const char* v = value.c_str();
  if (strcasecmp(k, "proj") == 0) {
    for (const Name& n : kProjections)
      if (strcasecmp(v, n.text) == 0) {
        s->code = n.code;
        // The northern row is only filled in when none is set, so "+south" gives row M whether it
        // stands before or after "+proj=utm".
        if (s->code == "UTM" && s->row.empty()) s->row = "N";
        return true;
      }
    Ignored(key, value);
    return true;
  }
  if (strcasecmp(k, "ellps") == 0) {
    for (const Ellipsoid& e : kEllipsoids)
      if (strcasecmp(v, e.text) == 0) {
        s->ellipsoid = e.number;
        return true;
      }
    Ignored(key, value);
    return true;
  }
  if (strcasecmp(k, "datum") == 0) {
    // The numbers are those of GRS80 and clrk66 in the table above.
    if (strcasecmp(v, "nad83") == 0)
      s->ellipsoid = 8;
    else if (strcasecmp(v, "nad27") == 0)
      s->ellipsoid = 0;
    else
      Ignored(key, value);
    return true;
  }
  if (strcasecmp(k, "zone") == 0) {
    s->zone = value;
    return true;
  }
  if (strcasecmp(k, "south") == 0) {
    s->row = "M";
    return true;
  }
  for (const Parameter& p : kParameters)
    if (strcasecmp(k, p.key) == 0) {
      const double d = std::atof(v);
      // The table counts from 1 and the array from 0: "lat_1=33" sets parms[4] and parms[11] to
      // 33.
      info->parms[p.first - 1] = d;
      if (p.second) info->parms[p.second - 1] = d;
      return true;
    }
  if (strcasecmp(k, "lsat") == 0) {
    info->lsat_number = std::atoi(v);
    return true;
  }
  if (strcasecmp(k, "path") == 0) {
    info->path_number = std::atoi(v);
    return true;
  }
  // Units are accepted without a trace and change nothing in the record.
  if (strcasecmp(k, "units") == 0) return true;
  Ignored(key, value);
  return false;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

}  // namespace

int OGDIProjectionToProjInfo(const char* text, ProjInfo_t* info) {
  if (!info) return 0;
  // A null text is read as an empty one, so the record is still reset and gets the default geosys,
  // and the answer is 0.
  if (!text) text = "";
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  InitProjInfo(info, 1);
  info->ul_x = info->ul_y = 0.0;
  info->pixel_x = info->pixel_y = 1.0;
  info->flags = 1;
  State s;
  int taken = 0;
  std::string value;
  const std::string all = text;
  // With no plus sign left the element runs to the end and the position becomes size + 1, which
  // ends the loop.
  for (size_t at = 0; at <= all.size();) {
    size_t plus = all.find('+', at);
    if (plus == std::string::npos) plus = all.size();
    const std::string element = TrimRight(all.substr(at, plus - at));
    at = plus + 1;
    // Nothing stands before the leading plus sign, so the first piece of "+proj=utm" is empty and
    // skipped here.
    if (element.empty()) continue;
    std::string key = element;
    const size_t equals = element.find('=');
    if (equals != std::string::npos) {
      key = element.substr(0, equals);
      value = element.substr(equals + 1);
    }
    if (Apply(key, value, &s, info)) ++taken;
  }
  // "+proj=utm +zone=17 +ellps=clrk66" gives the code UTM padded to four, the zone 17
  // right-aligned in four, row N and E000. Text beyond the size of geosys is cut.
  std::snprintf(info->geosys, sizeof info->geosys, "%-4s %4s %1s E%03d", s.code.c_str(), s.zone.c_str(), s.row.c_str(),
                s.ellipsoid);
  return taken;
}

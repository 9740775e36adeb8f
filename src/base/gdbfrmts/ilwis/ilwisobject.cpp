// The Ilwis definition-file readers: lines and sections, companion files found in any letter case, and the
// coordinate-system file with its projections.
#include "base/gdbfrmts/ilwis/ilwisobject.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.size() >= prefix.size() && strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The value of the first line anywhere in the file that begins with the
// key and its equals sign.
bool AnyValue(const std::vector<std::string>& lines, const char* key, std::string* value) {
  const std::string prefix = std::string(key) + "=";
  for (const std::string& line : lines)
    if (StartsWith(line, prefix)) {
      *value = line.substr(prefix.size());
      return true;
    }
  return false;
}

}  // namespace

std::vector<std::string> IlwisReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IlwisSectionValue(const std::vector<std::string>& lines, const char* section, const char* key,
                       std::string* value) {
  const std::string prefix = std::string(key) + "=";
  bool inside = false;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[') {
      inside = strcasecmp(line.c_str(), section) == 0;
      continue;
    }
    if (inside && StartsWith(line, prefix)) {
      *value = line.substr(prefix.size());
      return true;
    }
  }
  return false;
}

bool IlwisSectionHasLine(const std::vector<std::string>& lines, const char* section, const char* wanted) {
  bool inside = false;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[') {
      inside = strcasecmp(line.c_str(), section) == 0;
      continue;
    }
    if (inside && strcasecmp(line.c_str(), wanted) == 0) return true;
  }
  return false;
}

std::string IlwisDataFile(const std::string& base, const std::string& name) {
  if (name.empty()) return "";
  const size_t slash = base.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  // A name that is a path of its own stands as it is.
  const bool absolute = name[0] == '/' || name[0] == '\\';
  std::string written = absolute ? name : folder + name;
  if (Exists(written)) return written;
  std::string changed = name;
  for (char& c : changed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string tried = absolute ? changed : folder + changed;
  if (Exists(tried)) return tried;
  for (char& c : changed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  tried = absolute ? changed : folder + changed;
  if (Exists(tried)) return tried;
  IMPError(-1, IMP_WARNING,
           NLSLookup("@UnableFindDataFileForBase_FLN_Expected_FLN_:Unable to find the data file corresponding "
                     "to\nrequested base file (%s).\nExpected data filename is `%s'."),
           base.c_str(), tried.c_str());
  return tried;
}

void ReadIlwisCoordSystem(const std::string& base, const std::string& name, ProjInfo_t* p) {
  if (name.empty()) return;
  const std::vector<std::string> lines = IlwisReadLines(IlwisDataFile(base, name));
  if (lines.empty()) return;
  std::string projection;
  AnyValue(lines, "Projection", &projection);
  const auto parameter = [&](const char* key, int index) {
    std::string v;
    if (AnyValue(lines, key, &v)) p->parms[index] = std::atof(v.c_str());
  };
  struct Known {
    const char* name;
    const char* geosys;
    const char* parameters;  // indexes, as letters from 'a' = 0
  } known[] = {{"Albers EqualArea Conic", "ACEA D000", "ghcdef"},
               {"Azimuthal Equidistant", "AE D000", "ghcd"},
               {"Equidistant Conic", "EC D000", "ghcdef"},
               {"Lambert Azimuthal EqualArea", "LAEA D000", "ghcd"},
               {"Lambert Conformal Conic", "LCC D000", "ghcdef"},
               {"Miller Cylindrical", "MC D000", "ghcd"},
               {"Mercator", "MER D000", "ghcd"},
               {"Oblique Mercator", "OM D000", "ghcdoi"},
               {"PolyConic", nullptr, "ghc"},
               {"Robinson", "ROB D000", "ghcd"},
               {"Stereographic", "SG D000", "ghcdi"},
               {"Sinusoidal", "SIN D000", "ghcd"},
               {"Transverse Mercator", "TM D000", "ghcdi"}};
  static const char* const kKeys[15] = {nullptr,
                                        nullptr,
                                        "Central Meridian",
                                        "Central Parallel",
                                        "Standard Parallel 1",
                                        "Standard Parallel 2",
                                        "False Easting",
                                        "False Northing",
                                        "Scale Factor",
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        "Azimuth"};
  char geosys[20] = {};
  if (strcasecmp(projection.c_str(), "utm") == 0) {
    std::string zone;
    int number = AnyValue(lines, "Zone", &zone) ? std::atoi(zone.c_str()) : 0;
    for (const std::string& line : lines)
      if (strcasecmp(line.c_str(), "Northern Hemisphere=no") == 0) number = -number;
    if (number != 0) std::snprintf(geosys, sizeof geosys, "UTM %d D000", number);
  } else {
    for (const Known& k : known) {
      if (strcasecmp(projection.c_str(), k.name) != 0) continue;
      if (k.geosys) std::snprintf(geosys, sizeof geosys, "%s", k.geosys);
      for (const char* q = k.parameters; *q; ++q) {
        const int index = *q - 'a';
        if (kKeys[index]) parameter(kKeys[index], index);
      }
    }
  }
  if (geosys[0]) DecodeGeosys(geosys, p->geosys);
}

// Writes the EPSG tables of the installation from PROJ's database:
//   EPSGCODE.aux       "code:description" per coordinate system
//   ESRI_EPSGCODE.aux  one description per line
//   esri_ellips.txt    "code,name,semi-major,semi-minor,inverse flattening"
//                      for every earth model of ellips.txt
// The descriptions use ESRI's spelling, which the system's name table and
// state plane rules read. Run at build time only: the library itself never
// opens PROJ's database.
//
//   epsgtables <ellips.txt> <output folder>
#include <proj.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The geographic, UTM and state plane systems that the built-in rules name,
// then a few systems of everyday use beyond them. The ESRI table is tried
// in this order, so the common system of a datum stands ahead of local
// ones that share its ellipsoid.
std::vector<int> Codes() {
  std::vector<int> codes = {4326, 4269, 4267, 4322, 4277};
  for (int z = 1; z <= 60; ++z) codes.push_back(32600 + z);
  for (int z = 1; z <= 60; ++z) codes.push_back(32700 + z);
  for (int z = 1; z <= 23; ++z) codes.push_back(26900 + z);
  for (int z = 1; z <= 22; ++z) codes.push_back(26700 + z);
  for (int z = 1; z <= 60; ++z) codes.push_back(32200 + z);
  for (int z = 1; z <= 60; ++z) codes.push_back(32300 + z);
  for (int c = 26929; c <= 26998; ++c) codes.push_back(c);
  for (int c = 32100; c <= 32161; ++c) codes.push_back(c);
  for (int c = 26729; c <= 26798; ++c) codes.push_back(c);
  for (int c = 32001; c <= 32061; ++c) codes.push_back(c);
  for (int c :
       {4230, 4258, 4283, 4202,  4203,  4314, 4617, 4674, 4612, 4148, 4152,  4167,  4618,  27700, 3857, 3395, 3035,
        2154, 3031, 3413, 32661, 32761, 5041, 5042, 3577, 3978, 2193, 28992, 31467, 25832, 25833, 3067, 2056})
    codes.push_back(c);
  std::vector<int> unique;
  for (int c : codes)
    if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
  return unique;
}

std::string EsriWkt(PJ_CONTEXT* ctx, int code) {
  PJ* crs = proj_create_from_database(ctx, "EPSG", std::to_string(code).c_str(), PJ_CATEGORY_CRS, 0, nullptr);
  if (!crs) return "";
  const char* wkt = proj_as_wkt(ctx, crs, PJ_WKT1_ESRI, nullptr);
  std::string text = wkt ? wkt : "";
  proj_destroy(crs);
  // The table's line format has no room for colons or line ends.
  if (text.find_first_of(":\n\r") != std::string::npos) return "";
  return text;
}

std::string Simplified(const std::string& name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(c));
  return out;
}

struct Ellipsoid {
  std::string esriName;
  std::string epsgName;
  double a, b;
};

std::vector<Ellipsoid> EpsgEllipsoids(PJ_CONTEXT* ctx) {
  std::vector<Ellipsoid> all;
  PROJ_STRING_LIST codes = proj_get_codes_from_database(ctx, "EPSG", PJ_TYPE_ELLIPSOID, 0);
  for (PROJ_STRING_LIST p = codes; p && *p; ++p) {
    PJ* e = proj_create_from_database(ctx, "EPSG", *p, PJ_CATEGORY_ELLIPSOID, 0, nullptr);
    if (!e) continue;
    double a = 0, b = 0, rf = 0;
    int computed = 0;
    proj_ellipsoid_get_parameters(ctx, e, &a, &b, &computed, &rf);
    const char* wkt = proj_as_wkt(ctx, e, PJ_WKT1_ESRI, nullptr);
    std::string esri;
    if (wkt) {
      std::string w = wkt;
      const size_t q1 = w.find('"');
      const size_t q2 = q1 == std::string::npos ? q1 : w.find('"', q1 + 1);
      if (q2 != std::string::npos) esri = w.substr(q1 + 1, q2 - q1 - 1);
    }
    const char* name = proj_get_name(e);
    if (!esri.empty()) all.push_back({esri, name ? name : "", a, b});
    proj_destroy(e);
  }
  proj_string_list_destroy(codes);
  return all;
}

// The ESRI name of the EPSG ellipsoid with the same axes: the one of the
// same name when several share them, else the closest semi-minor axis.
std::string EsriNameFor(const std::vector<Ellipsoid>& all, const std::string& name, double a, double b) {
  const Ellipsoid* best = nullptr;
  double bestScore = 1e300;
  for (const Ellipsoid& e : all) {
    if (std::fabs(e.a - a) > 0.01 || std::fabs(e.b - b) > 0.5) continue;
    double score = std::fabs(e.b - b);
    if (Simplified(e.epsgName) == Simplified(name) || Simplified(e.esriName) == Simplified(name)) score -= 1.0;
    if (score < bestScore) {
      bestScore = score;
      best = &e;
    }
  }
  if (best) return best->esriName;
  std::string fallback;
  for (char c : name) fallback += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return fallback;
}

bool WriteAtomically(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: epsgtables <ellips.txt> <output folder>\n");
    return 2;
  }
  PJ_CONTEXT* ctx = proj_context_create();
  // Codes that this PROJ does not know are simply left out.
  proj_log_level(ctx, PJ_LOG_NONE);
  std::ostringstream table, esri;
  int lines = 0;
  for (int code : Codes()) {
    const std::string wkt = EsriWkt(ctx, code);
    if (wkt.empty()) continue;
    table << code << ':' << wkt << '\n';
    esri << wkt << '\n';
    ++lines;
  }
  if (lines == 0) {
    std::fprintf(stderr, "epsgtables: PROJ's database gave no coordinate systems\n");
    return 1;
  }

  const std::vector<Ellipsoid> ellipsoids = EpsgEllipsoids(ctx);
  std::ifstream in(argv[1]);
  std::ostringstream ellips;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    const size_t q1 = line.find('"');
    const size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
    if (q2 == std::string::npos) continue;
    const std::string code = line.substr(0, line.find_first_of(" \t"));
    const std::string name = line.substr(q1 + 1, q2 - q1 - 1);
    std::istringstream axes(line.substr(q2 + 1));
    std::string major, minor;
    axes >> major >> minor;
    if (major.empty()) continue;
    if (minor.empty()) minor = major;
    const double a = std::atof(major.c_str()), b = std::atof(minor.c_str());
    char rf[64];
    std::snprintf(rf, sizeof rf, "%.9f", a == b ? 0.0 : a / (a - b));
    ellips << code << ',' << EsriNameFor(ellipsoids, name, a, b) << ',' << major << ',' << minor << ',' << rf << '\n';
  }
  proj_context_destroy(ctx);

  const std::string folder = argv[2];
  if (!WriteAtomically(folder + "/EPSGCODE.aux", table.str()) ||
      !WriteAtomically(folder + "/ESRI_EPSGCODE.aux", esri.str()) ||
      !WriteAtomically(folder + "/esri_ellips.txt", ellips.str())) {
    std::fprintf(stderr, "epsgtables: cannot write into %s\n", argv[2]);
    return 1;
  }
  return 0;
}

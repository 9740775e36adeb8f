// The composed text (the geographic part from the ellipsoid's line, then the projection's parameters from a table
// per projection code, each number with the fewest decimals that read back exactly), tried after the ready-made ones.
#include "base/proj/esriwkt.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/proj/datum.h"
#include "base/proj/epsg.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Parameter elements by their index in the record.
struct Parameter {
  const char* name;
  int index;
};

struct Composed {
  int code;
  const char* projection;
  Parameter parameters[6];
};

constexpr Parameter FE{"False_Easting", 6}, FN{"False_Northing", 7}, CM{"Central_Meridian", 2},
    SP1{"Standard_Parallel_1", 4}, SP2{"Standard_Parallel_2", 5}, LO{"Latitude_Of_Origin", 3}, SF{"Scale_Factor", 8},
    AZ{"Azimuth", 14};
// Mercator's standard parallel is its latitude of true scale.
constexpr Parameter TrueScale{"Standard_Parallel_1", 3};

const Composed ComposedSystems[] = {
    {20, "Albers", {FE, FN, CM, SP1, SP2, LO}},
    {21, "Azimuthal_Equidistant", {FE, FN, CM, LO}},
    {22, "Equidistant_Conic", {FE, FN, CM, SP1, SP2, LO}},
    {23, "Equirectangular", {FE, FN, CM, LO}},
    {24, "Gnomonic", {FE, FN, CM, LO}},
    {25, "Vertical_Near_Side_Perspective", {FE, FN, CM, LO}},
    {26, "Lambert_Azimuthal_Equal_Area", {FE, FN, CM, LO}},
    {27, "Lambert_Conformal_Conic", {FE, FN, CM, SP1, SP2, LO}},
    {28, "Miller_Cylindrical", {FE, FN, CM}},
    {29, "Mercator", {FE, FN, CM, TrueScale}},
    {30, "Orthographic", {FE, FN, CM, LO}},
    {31, "Hotine_Oblique_Mercator_Azimuth_Center", {FE, FN, SF, AZ, CM, LO}},
    {32, "Polyconic", {FE, FN, CM, LO}},
    {33, "Polar_Stereographic", {FE, FN, CM, LO}},
    {34, "Robinson", {FE, FN, CM}},
    {35, "Stereographic", {FE, FN, CM, LO}},
    {36, "Sinusoidal", {FE, FN, CM, LO}},
    {38, "Transverse_Mercator", {FE, FN, CM, SF, LO}},
    {39, "Van_der_Grinten_I", {FE, FN, CM}},
    {41, "Modified_Stereographic_Conformal", {FE, FN}},
    {45, "Cassini", {FE, FN, CM, SF, LO}},
};

// The value with as few decimals as give it back exactly, at least one:
// a parameter cut to fewer digits would move every coordinate.
std::string Number(double value) {
  char text[64];
  for (int decimals = 1; decimals <= 15; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (std::strtod(text, nullptr) == value) return text;
  }
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string FindEtc(const char* name) {
  char* path = IMPFindFile("etc", name);
  std::string found = path ? path : "";
  std::free(path);
  return found;
}

}  // namespace

char* ProjInfo2ESRIPEstring(const ProjInfo_t* info) {
  const std::string ellipsFile = FindEtc("esri_ellips.txt");
  if (!info || ellipsFile.empty()) return nullptr;
  char normalised[20];
  const int code = DecodeGeosys(info->geosys, normalised);
  if (code == 0) return nullptr;
  char earth[8] = {};
  if (!GetEarthModel(normalised, earth)) return nullptr;
  DatumRecord* datum = nullptr;
  if ((earth[0] == 'D' || earth[0] == 'd') && GetDatumInfo2(normalised, &datum) && datum)
    std::snprintf(earth, sizeof earth, "%.4s", datum->ellipsoidCode);

  HeapList lines(TextFileToStringList(ellipsFile.c_str()));
  const char* line = nullptr;
  for (int i = 0; i < CountStringList(lines.get()); ++i)
    if (strncasecmp(lines.get()[i], earth, 4) == 0) {
      line = lines.get()[i];
      break;
    }
  if (!line) return nullptr;
  HeapList fields(TokenizeDelim(line, ","));
  if (CountStringList(fields.get()) < 5) return nullptr;
  const std::string name = fields.get()[1];
  const std::string geog = "GEOGCS[\"GCS_" + name + "\",DATUM[\"D_" + name + "\",SPHEROID[\"" + name + "\"," +
                           fields.get()[2] + "," + fields.get()[4] +
                           "]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]]";
  if (code == 3) return _HString(geog.c_str());

  for (const Composed& system : ComposedSystems) {
    if (system.code != code) continue;
    std::string text = "PROJCS[\"ZYQ_Proj\"," + geog + ",PROJECTION[\"" + system.projection + "\"],";
    for (const Parameter& p : system.parameters) {
      if (!p.name) break;
      text += "PARAMETER[\"" + std::string(p.name) + "\"," + Number(info->parms[p.index]) + "],";
    }
    // A record made from a geosys string alone names no grid unit; its
    // projection's coordinates are metres, and a text without a unit name
    // is not read by other programs.
    char unit[96];
    if (info->grid_units[0] == '\0')
      std::snprintf(unit, sizeof unit, "UNIT[\"Meter\",%s]]", Number(info->units_factor).c_str());
    else
      std::snprintf(unit, sizeof unit, "UNIT[\"%.20s\",%f]]", info->grid_units, info->units_factor);
    text += unit;
    return _HString(text.c_str());
  }
  return nullptr;
}

char* ProjInfoToESRIWKT(const ProjInfo_t* info) {
  if (!info || DecodeGeosys(info->geosys, nullptr) == 4) return nullptr;
  const std::string table = FindEtc("ESRI_EPSGCODE.aux");
  if (table.empty()) return nullptr;
  HeapList lines(TextFileToStringList(table.c_str()));
  for (int i = 0; i < CountStringList(lines.get()); ++i) {
    ProjInfo_t scratch;
    EPSGtoProjInfo(lines.get()[i], &scratch);
    if (DecodeGeosys(scratch.geosys, nullptr) != 4 && ProjCompatible(&scratch, info)) return _HString(lines.get()[i]);
  }
  return ProjInfo2ESRIPEstring(info);
}

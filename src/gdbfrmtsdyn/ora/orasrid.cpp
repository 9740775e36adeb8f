// The Oracle plug-in's projections: the projection slots of a data set and
// the spatial reference id a georeferencing system string is written with.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/low/imptrapcall.h"
#include "base/low/promote.h"
#include "base/proj/datum.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "gdbfrmtsdyn/ora/orarecords.h"

namespace {

// Field names are compared without regard to case, and fields without a name are passed over.
bool HasField(GDBLayer_t* layer, const char* name) {
  for (int i = 0; i < layer->nFields; ++i)
    if (layer->pasFieldDefn[i].pszName && strcasecmp(layer->pasFieldDefn[i].pszName, name) == 0) return true;
  return false;
}

}  // namespace

// Returns 1 with the number stored, or 0 with it left untouched when the string is null, has no
// earth model or names a datum that cannot be looked up.
int _ORAGetEllipsoidNumber(const char* geosys, int* number) {
  char model[8] = "";
  if (!geosys || !GetEarthModel(geosys, model)) return 0;
  // A model beginning with D is a datum, so the ellipsoid comes from its record; the code's first
  // character is skipped, and "E012" gives 12.
  if (model[0] == 'D' || model[0] == 'd') {
    DatumRecord* datum = nullptr;
    if (!GetDatumInfo2(geosys, &datum) || !datum) return 0;
    *number = std::atoi(datum->ellipsoidCode + 1);
    return 1;
  }
  *number = GetEllipsoid(geosys);
  return 1;
}

// Ellipsoid 12 gives 8307, and an ellipsoid without its own case gives 8192; -1 is returned only
// when no ellipsoid number can be found.
int _ORAGeodeticSrId(const char* geosys) {
  int number = 0;
  if (!_ORAGetEllipsoidNumber(geosys, &number)) return -1;
  switch (number) {
    case 5:
      return 8306;
    case 6:
      return 8304;
    case 7:
      return 8305;
    case 12:
      return 8307;
    default:
      return 8192;
  }
}

// Builds the text to search for in the server's coordinate system names, empty when the string has
// fewer than two tokens or no ellipsoid. With ellipsoid 0, "UTM 11 S E000" gives "UTM Zone 11,
// Northern Hemisphere (WGS 84)".
std::string _ORAUtmCsName(const char* geosys) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char* p = geosys;; ++p) {
    if (!*p || *p == ' ') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (!*p) break;
    } else {
      token += *p;
    }
  }
  if (tokens.size() < 2) return "";
  std::string name = "UTM Zone " + tokens[1];
  // Only a string of four tokens has a row letter in third place. Letters after M lie north of the
  // equator, so "S" here is a northern row, not the word south.
  if (tokens.size() == 4) name += (tokens[2][0] | 0x20) > 'm' ? ", Northern Hemisphere" : ", Southern Hemisphere";
  int number = 0;
  if (!_ORAGetEllipsoidNumber(geosys, &number)) return "";
  if (number == 0) name += " (WGS 84)";
  return name.substr(0, 63);
}

int _ORAGetSrId(ORASession_t* s, const char* name) {
  return IMPTrapCallValue(-1, [&] {
    // The name may stand anywhere in the coordinate system's name; its
    // own "%" and "_" match only themselves.
    std::string pattern = "%";
    for (const char* p = name; *p; ++p) {
      if (*p == '%' || *p == '_' || *p == '\\') pattern += '\\';
      pattern += *p;
    }
    pattern += "%";
    const char* values[] = {pattern.c_str()};
    int32_t srid = -1;
    const sword st = _ORAExecSQLBound(s, ORA_KIND_ONE_OUTPUT, "SELECT srid FROM mdsys.cs_srs WHERE cs_name LIKE :1",
                                      values, 1, 1, &srid, sizeof srid, SQLT_INT, 1, nullptr, nullptr, nullptr, 0);
    if (st == OCI_ERROR) _ORAReportError(s, "Failure in _ORAGetSrId");
    return st == OCI_NO_DATA ? -1 : static_cast<int>(srid);
  });
}

// An empty name must not reach the search, where its pattern would match every coordinate system.
int _ORAUtmSrId(ORASession_t* s, const char* geosys) {
  const std::string name = _ORAUtmCsName(geosys);
  return name.empty() ? -1 : _ORAGetSrId(s, name.c_str());
}

int _ORAGeosysToSrId(ORASession_t* s, const char* geosys) {
  ORAFile_t* f = gORAFiles;
  // A set flag ends the choice here: the stored id is returned whatever string is passed, even
  // null.
  if (f && f->sridComputed) return f->srid;
  if (!geosys) return -1;
  int srid = -1;
  // Only the beginning of the string is compared, in any case. The UTM branch alone needs a
  // session, as its id is looked up on the server.
  if (strncasecmp(geosys, "METER", 5) == 0 || strncasecmp(geosys, "METRE", 5) == 0)
    srid = 262148;
  else if (strncasecmp(geosys, "LONG/LAT", 8) == 0 || strncasecmp(geosys, "LONG LAT", 8) == 0)
    srid = _ORAGeodeticSrId(geosys);
  else if (strncasecmp(geosys, "UTM", 3) == 0)
    srid = s ? _ORAUtmSrId(s, geosys) : -1;
  // Any other system has no settled id: it is refused, not written.
  if (srid != -1 && f) f->sridComputed = 1;
  return srid;
}

// Spatial data sets give their own projection; other tables are judged by their field names, LON
// and LAT before X and Y. When neither pair exists, the caller's own contents are decoded.
int ORAGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  ORAFile_t* f = _ORAFileOfLayer(layer);
  if (!f || !projection) return 0;
  if (f->geometry || f->georasterColumn)
    *projection = f->projection;
  else if (HasField(layer, "LON") && HasField(layer, "LAT"))
    Geosys2ProjInfo(projection, "LONG E00", 0, 0, 1, 1);
  else if (HasField(layer, "X") && HasField(layer, "Y"))
    Geosys2ProjInfo(projection, "METER", 0, 0, 1, 1);
  return DecodeGeosys(projection->geosys, projection->geosys);
}

int ORAProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  // The list's front is used only after Promote has found the handle; otherwise another data set's
  // projection would be returned.
  ORAFile_t* f = fp && Promote(fp, &gORAFiles) ? gORAFiles : nullptr;
  if (!f || !projection) return 0;
  if (mode != 1) *projection = f->projection;
  return DecodeGeosys(projection->geosys, projection->geosys);
}

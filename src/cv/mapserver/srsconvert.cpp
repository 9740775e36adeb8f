// Parsing a reference system's code and converting a request's box corners to the map's paper, with geographic
// coordinates kept just inside the poles and the date line.
#include "cv/mapserver/srsconvert.h"

#include <strings.h>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "base/proj/epsg.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/maparea.h"

namespace {

// A coordinate within this of a pole or the date line is moved just inside
// it, where the projections still answer.
const double kEdgeTolerance = 1e-9;

// Brings a geographic coordinate just inside [-limit, limit]; 0 when it
// lies beyond.
int ClampGeographic(double* value, double limit) {
  if (std::fabs(*value + limit) < kEdgeTolerance)
    *value = -(limit - kEdgeTolerance);
  else if (std::fabs(*value - limit) < kEdgeTolerance)
    *value = limit - kEdgeTolerance;
  return *value >= -limit && *value <= limit;
}

}  // namespace

SRSConvert::SRSConvert(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("SRSConvert", "TYRNObject", nullptr);
}

int SRSGeneric::ParseCode(const char* srs) {
  if (!srs) return -1;
  if (strcasecmp(srs, "NONE") == 0) return 0;
  if (strncasecmp(srs, "EPSG:", 5) == 0) srs += 5;
  if (!std::isdigit(static_cast<unsigned char>(srs[0]))) return -1;
  char* end = nullptr;
  const long code = std::strtol(srs, &end, 10);
  // Code 0 is no system at all; a code past int range is none either.
  if (*end != '\0' || code <= 0 || code > 2147483647L) return -1;
  return static_cast<int>(code);
}

SRSGeneric::SRSGeneric(TYRNObject* parent, const char* name, const char* srs) : SRSConvert(parent, name) {
  mcRegisterTYRNClass("SRSGeneric", "SRSConvert", nullptr);
  const int code = ParseCode(srs);
  if (code == 0) {
    valid = 1;
    return;
  }
  if (code < 0) return;
  geographic = code / 1000 == 4;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  if (!EPSGCodeToProjInfo(code, &projection)) return;
  georef = new TYRNGeoref(nullptr, srs);
  georef->SetProjection(&projection);
  valid = 1;
}

SRSGeneric::~SRSGeneric() {
  if (georef) georef->DestroyNow();
}

int SRSGeneric::ToPaper(double x, double y, TYRNMapArea* area, double* px, double* py) {
  if (!valid || (georef && !area) || !px || !py) return 0;
  if (geographic && (!ClampGeographic(&x, 180.0) || !ClampGeographic(&y, 90.0))) return 0;
  if (!georef) {
    *px = x;
    *py = y;
    return 1;
  }
  double gx = 0, gy = 0;
  if (!georef->GeorefToGeoref(x, y, area->GetGeorefRef(), &gx, &gy)) return 0;
  return area->GeorefToPaper(gx, gy, px, py);
}

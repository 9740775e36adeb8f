// The legacy georeferencing object: its setters and announcements, raster
// to map positions and back, moves between coordinate systems, the
// coordinate texts, and reading and writing a file's georeferencing.
#include "gearkit/georef.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/chaninfo.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/affine.h"
#include "base/proj/angles.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "gearkit/wuevents.h"

// Ties a raster to the map through a six-element affine transform, a units string with its decoded
// code, and an optional projection record. Setters fill these fields first and call Changed()
// last, so listeners see a complete object; the silent Store helpers let one operation replace
// both units and transform with a single announcement. Conversions between systems go through
// GetProjection(), which supplies a record even when none is stored. The file and text readers end
// in the same helpers as the setters.
Georef_t::Georef_t() { InitProjInfo(&projInfo, 0); }

void Georef_t::Changed() { SendEvent(new WGeorefChangeEvent(this)); }

// The arguments are not in storage order: slots 0 to 2 give map x and slots 3 to 5 give map y,
// each as origin, pixel factor, line factor.
void Georef_t::SetTransform(double ulx, double pixelWidth, double uly, double pixelHeight, double rotation1,
                            double rotation2) {
  transform[0] = ulx;
  transform[1] = pixelWidth;
  transform[2] = rotation1;
  transform[3] = uly;
  transform[4] = rotation2;
  transform[5] = pixelHeight;
  Changed();
}

// A column step on the map is the vector (transform[1], transform[4]), so its length is the pixel
// width even when turned, and transform[1] lends the sign. Elements 3 and 4 give 5, while -3 and 4
// give -5.
double Georef_t::GetPixelWidth() const { return std::copysign(std::hypot(transform[1], transform[4]), transform[1]); }

double Georef_t::GetPixelHeight() const { return std::copysign(std::hypot(transform[2], transform[5]), transform[5]); }

double Georef_t::GetRotation() const {
  const double size = std::hypot(transform[1], transform[4]);
  if (size == 0) return 0;
  // The sign of the pixel width tells a mirrored raster from a turned one.
  return std::atan2(transform[4], std::fabs(transform[1])) * (transform[1] < 0 ? -1 : 1);
}

// The angle is in radians and absolute, not added to the present one. The point cx, cy is in
// raster coordinates, and its map position must be taken before the matrix changes.
void Georef_t::SetRotation(double angle, double cx, double cy) {
  double mx, my;
  DataToGeoref(this, cx, cy, &mx, &my);
  // Both sizes come from the four elements overwritten below, so they have to be read first. With
  // sizes 10 and -10, cosine 0.6 and sine 0.8, the elements 1, 4, 5 and 2 become 6, 8, -6 and 8,
  // which keeps the axes perpendicular.
  const double pw = GetPixelWidth(), ph = GetPixelHeight();
  const double c = std::cos(angle), s = std::sin(angle);
  transform[1] = pw * c;
  transform[4] = std::fabs(pw) * s;
  transform[5] = ph * c;
  transform[2] = -std::fabs(ph) * s * (ph < 0 ? -1 : 1) * (pw < 0 ? -1 : 1);
  // Keep the centre where it was.
  transform[0] = mx - cx * transform[1] - cy * transform[2];
  transform[3] = my - cx * transform[4] - cy * transform[5];
  Changed();
}

ProjInfo_t Georef_t::GetProjection() const {
  if (hasProjInfo) return projInfo;
  ProjInfo_t info;
  // Without a stored record, one is built on each call from the units string, the origin and the
  // raw pixel elements; the rotation terms are not passed on.
  Geosys2ProjInfo(&info, geosys, transform[0], transform[3], transform[1], transform[5]);
  return info;
}

Georef_t* CreateGeoref() { return new Georef_t; }

void CopyGeoref(const Georef_t* from, Georef_t* to) {
  if (!from || !to || from == to) return;
  std::memcpy(to->geosys, from->geosys, sizeof to->geosys);
  to->code = from->code;
  to->hasProjInfo = from->hasProjInfo;
  to->projInfo = from->projInfo;
  std::memcpy(to->transform, from->transform, sizeof to->transform);
  to->Changed();
}

namespace {

// The string and record without the announcement, for setters that change
// the transform too and announce once.
void StoreUnits(Georef_t* georef, const char* geosys, const ProjInfo_t* info) {
  if (!georef) return;
  if (!geosys || !*geosys) {
    // Empty units are marked by code -1, which GeorefIsProjectable rejects.
    std::memset(georef->geosys, 0, sizeof georef->geosys);
    georef->code = -1;
  } else {
    char norm[20] = {};
    const IMPFatalScope quiet(0);
    georef->code = DecodeGeosys(geosys, norm);
    std::snprintf(georef->geosys, sizeof georef->geosys, "%.16s", norm);
  }
  georef->hasProjInfo = info ? 1 : 0;
  if (info) {
    georef->projInfo = *info;
    // The record carries its own units string, so it is overwritten with the normalised one to
    // keep the two in agreement.
    std::snprintf(georef->projInfo.geosys, sizeof georef->projInfo.geosys, "%s", georef->geosys);
  } else {
    // Resetting the record keeps parameters of the previous projection from lingering.
    InitProjInfo(&georef->projInfo, 0);
  }
}

void StoreTransform(Georef_t* georef, const double values[6]) {
  std::memcpy(georef->transform, values, sizeof georef->transform);
}

}  // namespace

void SetGeorefUnits(Georef_t* georef, const char* geosys, const ProjInfo_t* info) {
  if (!georef) return;
  StoreUnits(georef, geosys, info);
  georef->Changed();
}

// The comparison is exact, and a transform with rotation terms counts as different even if the
// other four values match. Returns 1 only when the transform was set and announced.
int GeorefSetIfChanged(Georef_t* georef, double ulx, double uly, double pixelWidth, double pixelHeight) {
  if (!georef) return 0;
  const double* t = georef->transform;
  if (t[0] == ulx && t[3] == uly && t[1] == pixelWidth && t[5] == pixelHeight && t[2] == 0 && t[4] == 0) return 0;
  georef->SetTransform(ulx, pixelWidth, uly, pixelHeight, 0, 0);
  return 1;
}

void DataToGeoref(const Georef_t* georef, double pixel, double line, double* x, double* y) {
  const double* t = georef->transform;
  *x = t[0] + pixel * t[1] + line * t[2];
  *y = t[3] + pixel * t[4] + line * t[5];
}

// Inverts the transform on each call. If there is no inverse, as with a zero pixel width and no
// rotation, it returns 0 and leaves the outputs untouched.
int GeorefToData(const Georef_t* georef, double x, double y, double* pixel, double* line) {
  const double* t = georef->transform;
  double b[6];
  if (!InverseAffine(t[0], t[1], t[2], t[3], t[4], t[5], &b[0], &b[1], &b[2], &b[3], &b[4], &b[5])) return 0;
  *pixel = b[0] + x * b[1] + y * b[2];
  *line = b[3] + x * b[4] + y * b[5];
  return 1;
}

void DataRectToGeorefBounds(const Georef_t* georef, int width, int height, double* minX, double* minY, double* maxX,
                            double* maxY) {
  const double corners[4][2] = {{0, 0}, {double(width), 0}, {0, double(height)}, {double(width), double(height)}};
  // Rotation or a negative pixel size can put an extreme at any corner, so all four are tried. The
  // first one seeds the outputs, which therefore need no starting values.
  for (int i = 0; i < 4; ++i) {
    double x, y;
    DataToGeoref(georef, corners[i][0], corners[i][1], &x, &y);
    if (i == 0 || x < *minX) *minX = x;
    if (i == 0 || x > *maxX) *maxX = x;
    if (i == 0 || y < *minY) *minY = y;
    if (i == 0 || y > *maxY) *maxY = y;
  }
}

int GeorefIsProjectable(const Georef_t* georef) {
  if (!georef || georef->code <= 0) return 0;
  const IMPFatalScope quiet(0);
  return IsProjectable(georef->geosys, georef->hasProjInfo ? &georef->projInfo : nullptr) ? 1 : 0;
}

int GeorefToGeoref(const Georef_t* from, double x, double y, const Georef_t* to, double* outX, double* outY) {
  if (!from || !to) return 0;
  const IMPFatalScope quiet(0);
  ProjInfo_t source = from->GetProjection(), target = to->GetProjection();
  double px = x, py = y;
  // Failure of the single point is flagged separately from the call's own status, so both are
  // tested. The outputs are written only after every check has passed.
  unsigned char failed = 0;
  if (GCTPTransformPoints(&source, &target, &px, &py, 1, &failed) != 0 || failed) return 0;
  if (!std::isfinite(px) || !std::isfinite(py)) return 0;
  *outX = px;
  *outY = py;
  return 1;
}

// The caller owns the returned object. Only its units are set; the transform is not derived from
// the source.
Georef_t* LongLatGeorefFor(const Georef_t* georef) {
  if (!GeorefIsProjectable(georef)) return nullptr;
  const IMPFatalScope quiet(0);
  ProjInfo_t own = georef->GetProjection(), geographic;
  if (!LongLatProjInfo(georef->geosys, &own, &geographic)) return nullptr;
  Georef_t* result = CreateGeoref();
  SetGeorefUnits(result, geographic.geosys, &geographic);
  return result;
}

// The text buffer needs room for 32 characters and the axis buffer for 16; axis may be null.
void EncodeCoordinate(int kind, double value, int isX, int options, char* text, char* axis) {
  if (kind == 3) {
    // Form 6 a longitude, 3 a latitude, both with four decimals of seconds.
    DecToDMS(value, isX ? 6 : 3, text);
    if (axis) std::snprintf(axis, 16, "%s", NLSLookup(isX ? "@@Long" : "@@Lat"));
  } else if (kind == 5) {
    if (options & kCoordinatePrecise)
      std::snprintf(text, 32, "%.6f", value);
    else
      std::snprintf(text, 32, "%.0f", value);
    if (axis) std::snprintf(axis, 16, "%s", NLSLookup(isX ? "@@P" : "@@L"));
  } else {
    std::snprintf(text, 32, (options & kCoordinatePrecise) ? "%.6f" : "%.3f", value);
    if (axis) std::snprintf(axis, 16, "%s", NLSLookup(isX ? "@@E" : "@@N"));
  }
  // The precise form of a whole number needs no trail of zeros.
  if (kind != 3 && std::strchr(text, '.')) {
    // Trimming is limited to texts with a decimal point, otherwise 100 would shrink to 1. Here
    // 12.500 becomes 12.5, 12.000 becomes 12, and -0.000 passes through -0 to end as 0.
    char* end = text + std::strlen(text) - 1;
    while (*end == '0') *end-- = '\0';
    if (*end == '.') *end = '\0';
    if (std::strcmp(text, "-0") == 0) std::strcpy(text, "0");
  }
}

int DecodeCoordinate(int kind, const char* text, int isX, double* value) {
  *value = 0;
  if (!text) return 0;
  while (*text == ' ') ++text;
  if (!*text) return 0;
  if (kind == 3) {
    const IMPFatalScope quiet(0);
    double v = 0;
    const int valid = DMSToDec(text, &v);
    // The result is a bit mask: 2 accepts the text as a longitude, 1 as a latitude. A text that
    // yields only 1 is refused for x.
    if (!(valid & (isX ? 2 : 1))) return 0;
    *value = v;
    return 1;
  }
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // strtod also accepts words such as inf and nan and overflows to infinity, so the finite test is
  // needed as well.
  if (end == text || !std::isfinite(v)) return 0;
  while (*end == ' ') ++end;
  // Trailing blanks are allowed, but anything else after the number, as in 12.5m, rejects the
  // text.
  if (*end) return 0;
  *value = v;
  return 1;
}

// On a null file or failed read the object is still changed: it gets PIXEL units and the identity
// transform, and listeners are told. The return value tells the cases apart.
int CreateGeorefFromFile(Georef_t* georef, FILE* file) {
  if (!georef) return 0;
  char geosys[32] = {};
  double ulx = 0, pw = 1, uly = 0, ph = 1, r1 = 0, r2 = 0;
  int ok = 0;
  if (file) {
    const IMPFatalScope quiet(0);
    // Success is judged by the error number, so an older error must be cleared first; it is
    // cleared again afterwards so that this one does not reach later code.
    IMPSetErrno(0);
    GDBGeorefIO2(file, 0, geosys, &ulx, &pw, &uly, &ph, &r1, &r2);
    ok = IMPErrno() == 0 && geosys[0];
    IMPSetErrno(0);
  }
  const double pixel[6] = {0, 1, 0, 0, 0, 1}, read[6] = {ulx, pw, r1, uly, r2, ph};
  StoreUnits(georef, ok ? geosys : "PIXEL", nullptr);
  StoreTransform(georef, ok ? read : pixel);
  georef->Changed();
  return ok;
}

int WriteGeorefToFile(const Georef_t* georef, FILE* file) {
  if (!georef || !file) return 0;
  char geosys[32];
  std::snprintf(geosys, sizeof geosys, "%s", georef->geosys[0] ? georef->geosys : "PIXEL");
  double t[6];
  // The same call reads and writes through its pointers, so it gets a copy and the const object
  // stays out of its reach.
  std::memcpy(t, georef->transform, sizeof t);
  const IMPFatalScope quiet(0);
  IMPSetErrno(0);
  GDBGeorefIO2(file, 1, geosys, &t[0], &t[1], &t[3], &t[5], &t[2], &t[4]);
  const int ok = IMPErrno() == 0;
  IMPSetErrno(0);
  return ok;
}

std::string Georef_t::ToText() const {
  std::string text = std::string("Georef: \"") + geosys + "\"";
  char number[64];
  const double values[4] = {transform[0], transform[3], transform[1], transform[5]};
  for (double value : values) {
    // The exponent form has 19 significant digits, more than the 17 needed to restore a double
    // exactly.
    std::snprintf(number, sizeof number, hasProjInfo ? " %26.18E" : " %lg", value);
    text += number;
  }
  if (hasProjInfo) {
    // If no parameter text can be made, the line ends after the four numbers and SetFromText reads
    // it as having no record.
    if (char* parms = ProjInfo2Parms(&projInfo)) {
      text += std::string(" \"") + parms + "\"";
      std::free(parms);
    }
  }
  return text;
}

// Reads the form ToText writes. Nothing is stored until the whole line has parsed, so a 0 return
// leaves the object as it was.
int Georef_t::SetFromText(const char* line) {
  if (!line) return 0;
  std::vector<std::string> tokens;
  for (const char* p = line; *p;) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (!*p) break;
    std::string token;
    if (*p == '"') {
      const char* end = std::strchr(p + 1, '"');
      if (!end) return 0;
      // An empty pair of quotes still yields a token, so blank units do not shift the numbers
      // after them.
      token.assign(p + 1, end);
      p = end + 1;
    } else {
      while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') token += *p++;
    }
    tokens.push_back(token);
  }
  // Six tokens are the label, the units and four numbers; a seventh holds the projection
  // parameters.
  if (tokens.size() != 6 && tokens.size() != 7) return 0;
  double values[4];
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    values[i] = std::strtod(tokens[2 + i].c_str(), &end);
    if (end == tokens[2 + i].c_str() || *end) return 0;
  }
  ProjInfo_t info;
  const bool withRecord = tokens.size() == 7;
  if (withRecord) {
    InitProjInfo(&info, 0);
    std::snprintf(info.geosys, sizeof info.geosys, "%.16s", tokens[1].c_str());
    const IMPFatalScope quiet(0);
    if (!ProjParms2Info(tokens[6].c_str(), &info)) return 0;
  }
  StoreUnits(this, tokens[1].c_str(), withRecord ? &info : nullptr);
  // The text lists both origins before both sizes, hence the reordering. It has no rotation terms,
  // so they become zero.
  const double transform[6] = {values[0], values[2], 0, values[1], 0, values[3]};
  StoreTransform(this, transform);
  Changed();
  return 1;
}

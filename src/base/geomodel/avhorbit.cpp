// The AVHRR orbital model: element sets looked up and propagated with SGP
// or SGP4, scan lines intersected with the earth, and the sun and view
// angles of a pixel.
#include "base/geomodel/avhorbit.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/geomodel/avhpropagate_internal.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/proj/gctptran.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kRad = kPi / 180.0;
// Semi-axes of the earth ellipsoid in metres. The ratio below is (kB / kA) squared, about
// 0.99330568, and turns a geodetic latitude tangent into a geocentric one; the three values must
// change together.
const double kA = 6378135.0, kB = 6356750.52;
const double kOneMinusE2 = 0.9933056822167036713;
// The same half angle in degrees and in radians; the inverse pixel lookup and the apex
// construction are right only while both agree.
const double kScanHalfAngleDeg = 55.3846, kScanHalfAngle = 0.9666436249000514;
const double kNominalAltitudeKm = 833.3;

AVHPoint3 Sub(AVHPoint3 a, AVHPoint3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
AVHPoint3 Scale(AVHPoint3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(AVHPoint3 a, AVHPoint3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(AVHPoint3 a) { return std::sqrt(Dot(a, a)); }
AVHPoint3 Cross(AVHPoint3 a, AVHPoint3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Clamp1(double v) { return v > 1.0 ? 1.0 : v < -1.0 ? -1.0 : v; }
// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn to land in 0
// to 2 pi.
double Wrap2Pi(double v) {
  v = std::fmod(v, 2 * kPi);
  return v < 0 ? v + 2 * kPi : v;
}

// Radians of Greenwich mean sidereal time of a modified Julian date.
double Gmst(double m) {
  // Needs the full date, not the shifted one kept in the model: t is centuries from noon of 1
  // January 2000, taken at the preceding midnight, and the day fraction is added at the sidereal
  // rate of about 86636.56 seconds per day.
  const double d = std::floor(m), t = (d - 51544.5) / 36525.0;
  double s = 24110.54841 + 8640184.812866 * t + 0.093104 * t * t - 6.2e-6 * t * t * t + (m - d) * 86636.55536697599746;
  s = std::fmod(s, 86400.0);
  if (s < 0) s += 86400.0;
  // Sidereal seconds to radians: 2 pi / 86400.
  return s * 7.27220521664304e-5;
}

// Hour angle and declination of the sun at a modified Julian date.
void SunPosition(double m, double lonRad, double* hourAngle, double* declination) {
  // Days from noon of 1 January 2000; the series below are linear in it, so this too needs the
  // full date.
  const double n = m - 51544.5;
  const double L = Wrap2Pi((280.46 + 0.9856474 * n) * kRad);
  const double g = Wrap2Pi((357.528 + 0.9856003 * n) * kRad);
  const double l = L + (1.915 * std::sin(g) + 0.02 * std::sin(2 * g)) * kRad;
  const double obliquity = (23.439 - 4e-7 * n) * kRad;
  double ra = Wrap2Pi(std::atan(std::cos(obliquity) * std::tan(l)));
  const double lw = Wrap2Pi(l);
  // atan yields only half a turn, so the right ascension is moved by pi into the half turn around
  // the ecliptic longitude. For l = 2.0 the atan is -1.108, wrapped to 5.175; that is more than pi
  // / 2 away, so it becomes 2.034.
  if (std::fabs(ra - lw) > kPi / 2) ra += ra < lw ? kPi : -kPi;
  *declination = std::asin(std::sin(obliquity) * std::sin(l));
  // Folded to -pi to pi, so that a negative value means the sun has not yet crossed the meridian;
  // the relative azimuth relies on this sign.
  double h = std::fmod(Gmst(m) + lonRad - ra, 2 * kPi);
  if (h > kPi) h -= 2 * kPi;
  if (h < -kPi) h += 2 * kPi;
  *hourAngle = h;
}

double PixelSeconds(const AVHOrbitalModel* m, double pixel, double line) {
  const double perLine = m->Pixels == 409 ? 0.5 : 1.0 / 6.0;
  return std::floor(line) * perLine + pixel / m->Pixels / 6.0;
}

// Runs from +55.3846 at pixel 0 through zero at the middle to -55.3846 at the far edge.
// GroundPoint needs the sign; the zenith angle takes the magnitude.
double ScanAngleDeg(int pixels, double pixel) { return (pixels / 2.0 - pixel) / (pixels / 2.0) * kScanHalfAngleDeg; }

// The moment of a pixel as a modified Julian date less its integer part.
double PixelMoment(const AVHOrbitalModel* m, double pixel, double line) {
  // Depends on CurrentStart, so every ground point moves with the start that SearchStart is
  // trying.
  return m->CurrentStart + PixelSeconds(m, pixel, line) / 86400.0;
}

// The earth-fixed ground point of a pixel; 0 when its line of sight
// misses the ellipsoid.
int GroundPoint(const AVHOrbitalModel* m, double pixel, double line, AVHPoint3* out) {
  const double moment = PixelMoment(m, pixel, line);
  AVHPoint3 r, v;
  // Both terms had the same whole number of days removed, so their difference is the true time
  // since the epoch. It is negative for an image older than the elements.
  const double minutes = (moment - m->Elements.Epoch) * 1440.0;
  if (m->Propagator == AVH_PROPAGATOR_SGP4)
    AVHPropagateSGP4(m->Elements, minutes, &r, &v);
  else
    AVHPropagateSGP(m->Elements, minutes, &r, &v);
  // The propagators work in earth radii and minutes; these factors give metres and metres per
  // second, 106302.25 being kA / 60.
  r = Scale(r, kA);
  v = Scale(v, 106302.25);
  // u points from the satellite to the earth's centre, and c1 is normal to the orbit plane, to the
  // left of flight. Subtracting c1 times the sine therefore puts pixel 0, with its positive angle,
  // on the right of the track.
  const AVHPoint3 u = Scale(r, -1.0 / Norm(r));
  const AVHPoint3 c1 = Cross(Scale(v, 1.0 / Norm(v)), u);
  const double s = ScanAngleDeg(m->Pixels, pixel) * kRad;
  const AVHPoint3 sight = Sub(Scale(u, std::cos(s)), Scale(c1, std::sin(s)));
  const double a2 = kA * kA, b2 = kB * kB;
  // Coefficients of the quadratic in k that puts r + k * sight on the ellipsoid.
  const double qa = (sight.x * sight.x + sight.y * sight.y) / a2 + sight.z * sight.z / b2;
  const double qb = 2 * ((r.x * sight.x + r.y * sight.y) / a2 + r.z * sight.z / b2);
  const double qc = (r.x * r.x + r.y * r.y) / a2 + r.z * r.z / b2 - 1;
  const double disc = qb * qb - 4 * qa * qc;
  // A negative discriminant means the line of sight passes beside the earth.
  if (disc < 0 || qa == 0) return 0;
  const double k1 = (-qb - std::sqrt(disc)) / (2 * qa), k2 = (-qb + std::sqrt(disc)) / (2 * qa);
  // k1 is the nearer crossing, the side of the earth facing the satellite. A negative k would lie
  // behind the sensor.
  const double k = k1 >= 0 ? k1 : k2;
  if (k < 0) return 0;
  const AVHPoint3 p = {r.x + k * sight.x, r.y + k * sight.y, r.z + k * sight.z};
  // Turns the inertial frame of the propagator into the rotating earth frame. Subtracting
  // NegIntMJD restores the full date that Gmst expects.
  const double theta = Gmst(moment - m->NegIntMJD);
  out->x = p.x * std::cos(theta) + p.y * std::sin(theta);
  out->y = -p.x * std::sin(theta) + p.y * std::cos(theta);
  out->z = p.z;
  return 1;
}

// Degrees, with longitude from -180 to 180. Dividing by kOneMinusE2 gives geodetic latitude, which
// holds for points on the ellipsoid surface, as GroundPoint returns.
void PointToLonLat(AVHPoint3 p, double* lon, double* lat) {
  *lon = std::atan2(p.y, p.x) / kRad;
  *lat = std::atan(p.z / std::sqrt(p.x * p.x + p.y * p.y) / kOneMinusE2) / kRad;
}

// Both columns are included, so 19 to 20 reads two characters. A line of 68 characters or fewer
// yields an empty field, which the callers' atoi and atof turn into zero.
std::string Field(const char* line, int from, int to) {  // columns from 1
  if (int(strlen(line)) <= 68) return "";
  return std::string(line + from - 1, size_t(to - from + 1));
}

// Full date, without the shift ParseElements applies. Two-digit years from 72 up are 19xx and the
// rest 20xx: 72 is 1972, 71 is 2071.
double TLEEpochMJD(const char* line1) {
  const int yy = atoi(Field(line1, 19, 20).c_str());
  return AVHComputeModifiedJulianDate(yy >= 72 ? 1900 + yy : 2000 + yy, atof(Field(line1, 21, 32).c_str()));
}

// The mantissa is five digits with an implied leading decimal point: "12345" with "-4" gives
// 0.12345e-4, or 1.2345e-5.
double Exponential(const std::string& mantissa, const std::string& exponent) {
  return atof(mantissa.c_str()) * 1e-5 * std::pow(10.0, atof(exponent.c_str()));
}

// NegIntMJD must be set first, because the epoch is stored relative to the image's whole day.
// Angles stay as written in the lines, and lines that are too short leave zeros, which
// AVHInitOrbitalModel detects by the epoch day.
void ParseElements(AVHOrbitalModel* m) {
  AVHOrbitalElements& e = m->Elements;
  const char* l1 = m->TLELine1;
  const char* l2 = m->TLELine2;
  const int yy = atoi(Field(l1, 19, 20).c_str());
  e.EpochYear = yy >= 72 ? 1900 + yy : 2000 + yy;
  e.EpochDay = atof(Field(l1, 21, 32).c_str());
  e.Epoch = AVHComputeModifiedJulianDate(e.EpochYear, e.EpochDay) + m->NegIntMJD;
  e.DecayRate = atof(Field(l1, 34, 43).c_str());
  e.DecayRateDot = Exponential(Field(l1, 45, 50), Field(l1, 51, 52));
  e.BStar = Exponential(Field(l1, 54, 59), Field(l1, 60, 61));
  e.Inclination = atof(Field(l2, 9, 16).c_str());
  e.RAAN = atof(Field(l2, 18, 25).c_str());
  // The field holds only the decimals, so "0012345" is read as .0012345.
  e.Eccentricity = atof(("." + Field(l2, 27, 33)).c_str());
  e.ArgOfPerigee = atof(Field(l2, 35, 42).c_str());
  e.MeanAnomaly = atof(Field(l2, 44, 51).c_str());
  e.MeanMotion = atof(Field(l2, 53, 63).c_str());
}

struct FileCloser {
  void operator()(FILE* fp) const { fclose(fp); }
};

// Letters, digits and hyphens only, which leaves out dots, slashes and the dollar sign that path
// expansion would act on. The cast is needed because isalnum is undefined for negative characters.
bool ValidSatelliteName(const char* name) {
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c)
    if (!isalnum(static_cast<unsigned char>(*c)) && *c != '-') return false;
  return true;
}

// The name as given is tried first, then the two etc directories. The caller owns the returned
// file; tried ends as the path that opened or, on failure, the last one attempted.
FILE* OpenInPlaces(const std::string& file, std::string* tried) {
  const char* places[3] = {"", "$ZYQHOME/etc/", "$ZYQMASTER/etc/"};
  for (const char* place : places) {
    char path[1024];
    snprintf(path, sizeof path, "%s%s", place, file.c_str());
    IMPPathExpand(path, sizeof path);
    *tried = path;
    if (FILE* fp = fopen(path, "r")) return fp;
  }
  return nullptr;
}

// The start of the scene whose GCP pixel lands nearest the GCP.
int SearchStart(AVHOrbitalModel* m, double w) {
  // w is the half width of the search in days. Each pass samples starts across centre - w to
  // centre + w, recentres on the best and shrinks w fivefold.
  double best = 1e30;
  while (w > 1e-10) {
    // Above one hour the step is held at 2 / 4800 day, or 36 seconds, so a half width of 2 hours
    // takes 400 steps; below that 200 steps are used. The small addend stops floor from losing a
    // step to rounding.
    const int k = w > 0.041667666666666665 ? int(std::floor(w * 4800 + 1e-6)) : 200;
    const double centre = m->CurrentStart;
    double bestStart = centre;
    // Reset for each pass, so the test at the end judges the finest pass. If no sample reaches the
    // earth it stays at 1e30 and the search fails.
    best = 1e30;
    for (int i = 0; i <= k; ++i) {
      m->CurrentStart = centre - w + 2 * w * i / k;
      AVHPoint3 p;
      if (!GroundPoint(m, m->GCPPixel, m->GCPLine, &p)) continue;
      double lon, lat;
      PointToLonLat(p, &lon, &lat);
      double dlon = std::fabs(lon - m->GCPLon);
      // Takes the short way across the date line: 179.5 against -179.5 differs by 1 degree, not
      // 359.
      if (dlon > 180) dlon = 360 - dlon;
      const double d = std::sqrt((lat - m->GCPLat) * (lat - m->GCPLat) + dlon * dlon);
      if (d < best) {
        best = d;
        bestStart = m->CurrentStart;
      }
    }
    m->CurrentStart = bestStart;
    w *= 0.2;
  }
  // The limit is in degrees. On failure the nominal start is put back so that no half-searched
  // value remains.
  if (best > 4.5) {
    m->CurrentStart = m->NominalStart;
    return 0;
  }
  return 1;
}

// Precomputes, per line centre, what AVHConvertLonLatToPixel needs. It uses CurrentStart, so the
// tables are valid only for the start in force when they are built.
void BuildLineTables(AVHOrbitalModel* m) {
  const size_t n = size_t(m->Lines);
  m->Normals = static_cast<AVHPoint3*>(calloc(n, sizeof(AVHPoint3)));
  m->FirstPixel = static_cast<AVHPoint3*>(calloc(n, sizeof(AVHPoint3)));
  m->LastPixel = static_cast<AVHPoint3*>(calloc(n, sizeof(AVHPoint3)));
  m->Apex = static_cast<AVHPoint3*>(calloc(n, sizeof(AVHPoint3)));
  for (int i = 1; i <= m->Lines; ++i) {
    const double line = i - 0.5;
    AVHPoint3 p1 = {}, p2 = {}, e0 = {}, e1 = {};
    GroundPoint(m, m->Pixels / 4 - 0.5, line, &p1);
    GroundPoint(m, 3 * m->Pixels / 4 - 0.5, line, &p2);
    // The line is modelled as a plane through the earth's centre and its quarter points. With a
    // unit normal, the dot product with a ground point is its signed distance from that plane in
    // metres.
    const AVHPoint3 c = Cross(p1, p2);
    const double cn = Norm(c);
    m->Normals[i - 1] = cn > 0 ? Scale(c, 1.0 / cn) : c;
    GroundPoint(m, 0.0, line, &e0);
    GroundPoint(m, m->Pixels - 0.01, line, &e1);
    m->FirstPixel[i - 1] = e0;
    m->LastPixel[i - 1] = e1;
    const AVHPoint3 mid = Scale({e0.x + e1.x, e0.y + e1.y, e0.z + e1.z}, 0.5);
    const double len = Norm(Sub(e1, e0));
    // Law of sines in an isosceles triangle standing on the chord between the line's ends, whose
    // top angle is the full scan angle, 1.9333 radians. For a 2000 km chord the legs are about
    // 1215 km and the height about 690 km.
    const double q = len * std::sin(0.6041527018948452) / std::sin(1.9332872498001028);
    double h2 = q * q - len * len / 4;
    if (h2 < 0) h2 = 0;
    // The apex stands above the chord's middle, away from the earth's centre, so angles measured
    // there run from zero at mid to the scan half angle at either end.
    m->Apex[i - 1] = Scale(mid, 1 + std::sqrt(h2) / Norm(mid));
  }
}

}  // namespace

// The day counts from 1 and may carry a fraction; 40587 is 1 January 1970. Year 2000, day 1 gives
// 1 + 10950 + 7 leap days + 40587 - 1 = 51544.
double AVHComputeModifiedJulianDate(int year, double day) {
  int leaps = 0;
  for (int y = 1970; y < year; ++y) leaps += AVHIsLeapYear(y);
  for (int y = year; y < 1970; ++y) leaps -= AVHIsLeapYear(y);
  return day + 365.0 * (year - 1970) + leaps + 40587 - 1;
}

double AVHComputeGreenwichSiderealTimeDeg(int year, double day) {
  return Gmst(AVHComputeModifiedJulianDate(year, day)) / kRad;
}

int AVHGetTLELinesFromFile(const char* satellite, int year, double day, char* line1, char* line2, char* pathOut) {
  // The name may come from a file: it must not lead the lookup elsewhere.
  if (!ValidSatelliteName(satellite) || strlen(satellite) > 64) {
    IMPError(11, IMP_ERROR, "@InvalidSatelliteNameForTLE:Invalid satellite name for a TLE file.\n");
    return 0;
  }
  std::string file = std::string(satellite) + ".2le";
  for (char& c : file) c = char(tolower(static_cast<unsigned char>(c)));
  std::string path;
  std::unique_ptr<FILE, FileCloser> fp(OpenInPlaces(file, &path));
  // A one-digit satellite is retried with a zero: "noaa-7.2le" has ten characters and becomes
  // "noaa-07.2le".
  if (!fp && file.size() == 10 && file.compare(0, 5, "noaa-") == 0) {
    file.insert(5, "0");
    fp.reset(OpenInPlaces(file, &path));
  }
  if (!fp) {
    IMPError(3, IMP_ERROR, "@CouldNotOpenTLE_FLN_ForReading:Could not open TLE file %s for reading.\n", path.c_str());
    return 0;
  }
  const double image = AVHComputeModifiedJulianDate(year, day);
  std::string lines[2], kept[2], previous;
  bool haveKept = false, first = true;
  double keptEpoch = 0;
  int number = 0, pendingLine = 0;
  char buffer[4096];
  auto badFormat = [&](int at) {
    IMPError(177, IMP_ERROR,
             "@InvalidTLEFileFormatProblemLine_NUM_Of_FLN_:Invalid TLE file format - problem at line %d of file %s.\n",
             at, path.c_str());
  };
  bool done = false;
  while (!done && fgets(buffer, sizeof buffer, fp.get())) {
    ++number;
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Keeps the line within the 80-character copies made at the end; the fields read lie well
    // before this point.
    if (line.size() > 78) line.resize(78);
    // The line right after a "1" line must be its "2" line. Outside such a pair, lines not
    // starting with "1", such as names, are skipped.
    if (pendingLine) {
      if (line.empty() || line[0] != '2') badFormat(pendingLine);
      lines[1] = line;
      pendingLine = 0;
      const double epoch = TLEEpochMJD(lines[0].c_str());
      // The choice relies on epochs ascending in the file. If even the first set is later than the
      // image, it is the nearest there is.
      if (first && image < epoch) {
        kept[0] = lines[0], kept[1] = lines[1], haveKept = true;
        done = true;
      } else if (epoch <= image) {
        kept[0] = lines[0], kept[1] = lines[1], keptEpoch = epoch, haveKept = true;
      } else {
        // The first epoch past the image ends the search, and the nearer neighbour wins, the later
        // one on a tie. For image day 100 and a kept epoch of 97, 102 replaces it but 104 does
        // not.
        if (epoch - image <= image - keptEpoch) kept[0] = lines[0], kept[1] = lines[1];
        done = true;
      }
      first = false;
      continue;
    }
    if (!line.empty() && line[0] == '1') {
      lines[0] = line;
      pendingLine = number;
    }
  }
  // The file ended between the two lines of a set.
  if (pendingLine) badFormat(pendingLine);
  if (!haveKept) badFormat(number);
  AVHstrncpy(line1, kept[0].c_str(), 80);
  AVHstrncpy(line2, kept[1].c_str(), 80);
  if (pathOut) AVHstrncpy(pathOut, path.c_str(), 1023);
  return 1;
}

AVHOrbitalModel* AVHCreateOrbitalModel(int wantLineTables) {
  // Zeroed memory matters: the Have flags start off, the table pointers null and LastLine at 0,
  // meaning no previous hit.
  AVHOrbitalModel* m = static_cast<AVHOrbitalModel*>(calloc(1, sizeof(AVHOrbitalModel)));
  m->WantLineTables = wantLineTables;
  m->Propagator = AVH_PROPAGATOR_SGP;
  return m;
}

void AVHDestroyOrbitalModel(AVHOrbitalModel* m) {
  if (!m) return;
  free(m->Normals);
  free(m->FirstPixel);
  free(m->LastPixel);
  free(m->Apex);
  free(m);
}

void AVHSetSatellite(AVHOrbitalModel* m, const char* name) {
  AVHstrncpy(m->Satellite, name ? name : "", 79);
  m->HaveSatellite = 1;
}

void AVHSetImageDate(AVHOrbitalModel* m, int year, double day) {
  m->ImageYear = year;
  m->ImageDay = day;
  m->HaveImageDate = 1;
}

void AVHSetImageSize(AVHOrbitalModel* m, int pixels, int lines) {
  m->Pixels = pixels;
  m->Lines = lines;
  m->HaveImageSize = 1;
}

void AVHSetGCP(AVHOrbitalModel* m, double lon, double lat, double pixel, double line, int datum) {
  m->GCPLon = lon;
  m->GCPLat = lat;
  m->GCPPixel = pixel;
  m->GCPLine = line;
  m->GCPDatum = datum;
  m->HaveGCP = 1;
}

// Lines given here make AVHInitOrbitalModel skip the file lookup, along with its checks on the
// epoch.
void AVHSetTLELines(AVHOrbitalModel* m, const char* line1, const char* line2) {
  AVHstrncpy(m->TLELine1, line1, 80);
  AVHstrncpy(m->TLELine2, line2, 80);
  m->HaveTLELines = 1;
}

// Satellite, date and size must be set beforehand. The half width is used only when a GCP was
// given.
int AVHInitOrbitalModel(AVHOrbitalModel* m, double halfWidthHours) {
  if (!m->HaveSatellite || !m->HaveImageDate || !m->HaveImageSize || m->Pixels < 1 || m->Lines < 1) {
    Debug("Orbital model init failed - model params not set up yet.\n");
    return 0;
  }
  m->Initialised = 1;
  const double mjd = AVHComputeModifiedJulianDate(m->ImageYear, m->ImageDay);
  // The date is split so that moments stay small, where a double resolves finer time steps:
  // 51544.25 becomes a start of 0.25 and NegIntMJD of -51544.
  m->NominalStart = m->CurrentStart = mjd - std::floor(mjd);
  m->NegIntMJD = -std::floor(mjd);
  if (m->HaveTLELines) {
    ParseElements(m);
  } else {
    char path[1024] = "";
    AVHGetTLELinesFromFile(m->Satellite, m->ImageYear, m->ImageDay, m->TLELine1, m->TLELine2, path);
    ParseElements(m);
    // Catches an element set whose fields came out as zeros, since a real epoch day is at least 1.
    if (m->Elements.EpochDay < 1)
      IMPError(11, IMP_ERROR, "@InvalidEpochDayReadFromTLEfile:Invalid epoch day read from TLE file.\n");
    if (std::fabs(m->Elements.Epoch - m->NominalStart) > 10)
      IMPError(11, IMP_WARNING,
               "@CouldNotFindAnEntryInTLE_FLN_Within_NUM_DaysOfImageDate:Could not find an entry in TLE file, "
               "%s,\nwithin %d days of image date. May need to update the TLE file.\n",
               path, 10);
  }
  const AVHOrbitalElements& e = m->Elements;
  DebugOver(2,
            "Orbital element values:\nEpoch Date: %.8f\nEpoch Year: %d\nEpoch Day: %.8f\nInclination: %f\nRAAN: "
            "%f\nEccentricity: %10.8f\nArg Of Perig: %f\nMeanAnomaly: %f\nMeanMotion: %.8f\nDecay Rate: %.8f\nDecay "
            "Rate Dot: %.9f\nBStar Drag Coeff: %.9f\n",
            e.Epoch, e.EpochYear, e.EpochDay, e.Inclination, e.RAAN, e.Eccentricity, e.ArgOfPerigee, e.MeanAnomaly,
            e.MeanMotion, e.DecayRate, e.DecayRateDot, e.BStar);
  const bool givenGCP = m->HaveGCP != 0;
  // Without a GCP the nominal start stands, and the middle of the first line as computed from it
  // serves as the GCP. Pixels / 2 is an integer division: 409 pixels give 204.5.
  if (!givenGCP) {
    m->GCPPixel = m->Pixels / 2 + 0.5;
    m->GCPLine = 0.5;
    m->GCPDatum = 1;
    AVHConvertPixelToLonLat(m, m->GCPPixel, m->GCPLine, &m->GCPLon, &m->GCPLat);
  }
  // Must precede the search, which compares the GCP with computed positions. If the transform
  // fails the coordinates are left as given.
  if (m->GCPDatum != 1) {
    char from[32];
    snprintf(from, sizeof from, "LAT/LONG D%03d", m->GCPDatum);
    double x = m->GCPLon, y = m->GCPLat;
    if (GCTPSimpleTransform(from, m->GCPLon, m->GCPLat, "LAT/LONG D001", &x, &y)) {
      m->GCPLon = x;
      m->GCPLat = y;
    }
  }
  if (givenGCP && !SearchStart(m, halfWidthHours * 60.0 / 1440.0))
    IMPError(
        11, IMP_ERROR,
        "@UnableDetStartingScanDateForInputImage:Unable to determine precise starting scan date for input "
        "image.\nSingle GCP may be inaccurate or TLE file needs to be updated.\nThe initial image date may also be "
        "inaccurate. If so, try increasing\nthe TIMEMULT parameter.\n");
  // Last, because the tables depend on the start the search settled on.
  if (m->WantLineTables) BuildLineTables(m);
  return 1;
}

int AVHConvertPixelToLonLat(AVHOrbitalModel* m, double pixel, double line, double* lon, double* lat) {
  AVHPoint3 p;
  // On a miss the outputs are left unset, so callers must test the result.
  if (!GroundPoint(m, pixel, line, &p)) return 0;
  PointToLonLat(p, lon, lat);
  return 1;
}

int AVHConvertLonLatToPixel(AVHOrbitalModel* m, double lon, double lat, double* pixel, double* line) {
  // Works only on a model initialised with line tables.
  if (!m->Normals || m->Lines < 1) return 0;
  // Geodetic to geocentric latitude, then the ellipsoid's radius there: kA at the equator, kB at
  // the poles. This reverses PointToLonLat.
  const double c = std::atan(std::tan(lat * kRad) * kOneMinusE2);
  const double radius = kA * kB / std::sqrt(kA * kA * std::sin(c) * std::sin(c) + kB * kB * std::cos(c) * std::cos(c));
  const AVHPoint3 g = {radius * std::cos(c) * std::cos(lon * kRad), radius * std::cos(c) * std::sin(lon * kRad),
                       radius * std::sin(c)};
  auto dist = [&](int j) { return Dot(g, m->Normals[j - 1]); };
  int lo = 1, hi = m->Lines;
  // Neighbouring queries tend to fall on nearby lines, so two lines either side of the last hit
  // are tried first. The bounds keep the window within 1 to Lines. LastLine is updated on each
  // lookup, so one model must not serve concurrent calls.
  if (m->LastLine > 2 && m->LastLine < m->Lines - 1) lo = m->LastLine - 2, hi = m->LastLine + 2;
  double dlo = dist(lo), dhi = dist(hi);
  // No sign change means the point is not between the window's lines, so the whole scene is
  // searched.
  if ((dlo >= 0) == (dhi >= 0) && (lo != 1 || hi != m->Lines)) {
    lo = 1, hi = m->Lines;
    dlo = dist(lo), dhi = dist(hi);
  }
  int found;
  if ((dlo >= 0) == (dhi >= 0)) {
    // Beyond the first or last line, or on its own plane a hair outside:
    // the nearer end line, which the distance test below keeps only when
    // the point lies on it.
    found = std::fabs(dlo) <= std::fabs(dhi) ? lo : hi;
  } else {
    // Bisection keeps opposite signs at lo and hi until they are adjacent; the nearer plane then
    // wins.
    for (int k = 0; k < 25 && hi - lo > 1; ++k) {
      const int mid = (lo + hi) / 2;
      const double dm = dist(mid);
      if ((dm >= 0) == (dlo >= 0))
        lo = mid, dlo = dm;
      else
        hi = mid, dhi = dm;
    }
    found = std::fabs(dlo) < std::fabs(dhi) ? lo : hi;
  }
  m->LastLine = found;
  // Metres from the line's plane, with a wider limit for the coarser line spacing.
  if (std::fabs(dist(found)) > (m->Pixels == 2048 ? 1000.0 : 3000.0)) return 0;
  const AVHPoint3 e0 = m->FirstPixel[found - 1], e1 = m->LastPixel[found - 1];
  const AVHPoint3 edge = Sub(e1, e0);
  const double t = Dot(Sub(g, e0), edge) / Dot(edge, edge);
  // t is the position along the chord from first to last pixel. The negated form also rejects NaN,
  // which a zero-length chord produces.
  if (!(t >= 0 && t <= 1)) return 0;
  *line = found - 0.5;
  const AVHPoint3 s = m->Apex[found - 1];
  const AVHPoint3 mid = Scale({e0.x + e1.x, e0.y + e1.y, e0.z + e1.z}, 0.5);
  const AVHPoint3 gs = Sub(g, s), ms = Sub(mid, s);
  const double angle = std::acos(Clamp1(Dot(gs, ms) / (Norm(gs) * Norm(ms))));
  // The factor is 1 / (2 * kScanHalfAngle), so the angle from the first edge becomes a fraction of
  // the line. With 2048 pixels, angle 0 gives 1024, and the far edge gives 2048, clamped to
  // 2047.99.
  double p = (t > 0.5 ? kScanHalfAngle + angle : kScanHalfAngle - angle) * m->Pixels * 0.517253708730245676;
  if (p < 0) p = 0;
  if (p > m->Pixels - 0.01) p = m->Pixels - 0.01;
  *pixel = p;
  return 1;
}

// Law of sines on a sphere, in radians. At 833.3 km a scan angle of 30 degrees gives sine 0.5 *
// 1.1306 = 0.565, or about 34.4 degrees. The clamp keeps asin defined when the ray would miss the
// sphere.
int AVHComputeSatelliteZenithAngle(int pixels, double pixel, double /*line*/, double altitudeKm, double* angle) {
  const double s = std::fabs(ScanAngleDeg(pixels, pixel)) * kRad;
  *angle = std::asin(Clamp1(std::sin(s) * (altitudeKm * 1000 + 6378135.0) / 6378135.0));
  return 1;
}

int AVHComputeSolarZenithAngleLL(AVHOrbitalModel* m, double pixel, double line, double lon, double lat, double* angle) {
  double h, d;
  // NegIntMJD is taken off to give SunPosition the full date. The result is in radians and exceeds
  // pi / 2 when the sun is below the horizon.
  SunPosition(PixelMoment(m, pixel, line) - m->NegIntMJD, lon * kRad, &h, &d);
  const double la = lat * kRad;
  *angle = std::acos(Clamp1(std::cos(la) * std::cos(d) * std::cos(h) + std::sin(la) * std::sin(d)));
  return 1;
}

int AVHComputeSolarZenithAngle(AVHOrbitalModel* m, double pixel, double line, double* angle) {
  double lon, lat;
  if (!AVHConvertPixelToLonLat(m, pixel, line, &lon, &lat)) return 0;
  return AVHComputeSolarZenithAngleLL(m, pixel, line, lon, lat, angle);
}

int AVHComputeRelativeAzimuthAngleLL(AVHOrbitalModel* m, double pixel, double line, double lon, double lat,
                                     double centreLon, double centreLat, double* angle) {
  double h, d, z;
  SunPosition(PixelMoment(m, pixel, line) - m->NegIntMJD, lon * kRad, &h, &d);
  AVHComputeSolarZenithAngleLL(m, pixel, line, lon, lat, &z);
  const double la = lat * kRad;
  // Azimuth from north, which acos gives without a side; the sign of the hour angle supplies it,
  // negative being east, as before noon.
  double solarAz = std::acos(Clamp1((std::sin(d) - std::sin(la) * std::cos(z)) / (std::sin(z) * std::cos(la))));
  if (h < 0) solarAz = -solarAz;
  double satZen;
  AVHComputeSatelliteZenithAngle(m->Pixels, pixel, line, kNominalAltitudeKm, &satZen);
  // Directly below the satellite its azimuth is undefined, so the call fails rather than divide by
  // a vanishing sine.
  if (std::fabs(satZen) < 0.00001) return 0;
  // The angle at the earth's centre between the pixel and the point below the satellite: zenith
  // 34.4 less scan 30 leaves 4.4 degrees.
  double c = satZen - std::fabs(ScanAngleDeg(m->Pixels, pixel)) * kRad;
  if (c <= 0) c = 0;
  double satAz =
      std::acos(Clamp1((std::sin(centreLat * kRad) - std::sin(la) * std::cos(c)) / (std::sin(c) * std::cos(la))));
  // A pixel west of the centre sees the satellite to its east, negative as for the sun, so the two
  // azimuths can be subtracted.
  if (lon < centreLon) satAz = -satAz;
  double f = std::fabs(solarAz - satAz);
  if (f > kPi) f = 2 * kPi - f;
  // The second half of the line returns the supplement. Callers wanting the same measure on both
  // sides must undo it, as AVHComputeRelativeAzimuthAngle does.
  double result = pixel < m->Pixels / 2.0 ? f : kPi - f;
  if (result <= 0) result = 0;
  *angle = result;
  return 1;
}

int AVHComputeRelativeAzimuthAngle(AVHOrbitalModel* m, double pixel, double line, double* angle) {
  double cp = m->Pixels * 0.5;
  const double cl = line;
  // At the centre the satellite zenith is zero and the angle would fail, so the neighbouring pixel
  // stands in.
  if (std::fabs(pixel - cp) < 0.01) pixel += 1.0;
  double lon, lat, clon, clat;
  if (!AVHConvertPixelToLonLat(m, pixel, line, &lon, &lat) || !AVHConvertPixelToLonLat(m, cp, cl, &clon, &clat))
    return 0;
  double a;
  if (!AVHComputeRelativeAzimuthAngleLL(m, pixel, line, lon, lat, clon, clat, &a)) return 0;
  // Reverses the supplement taken for this half, so both halves return the folded azimuth
  // difference itself.
  if (pixel >= cp) {
    a = kPi - a;
    if (a <= 0) a = 0;
  }
  *angle = a;
  return 1;
}

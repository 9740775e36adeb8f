// The AVHRR orbital model: pixels placed on the ground from the two-line
// element set nearest the scene, with sun and satellite angles, and the
// modified Julian date and sidereal time helpers.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct AVHOrbitalElements {
  double Epoch;  // modified Julian date less the integer part of the image's
  int32_t EpochYear;
  double EpochDay;
  double Inclination, RAAN, Eccentricity, ArgOfPerigee, MeanAnomaly;
  double MeanMotion;    // revolutions per day
  double DecayRate;     // first derivative / 2
  double DecayRateDot;  // second derivative / 6
  double BStar;
};

struct AVHPoint3 {
  double x, y, z;
};

enum { AVH_PROPAGATOR_SGP = 1, AVH_PROPAGATOR_SGP4 = 2 };

struct AVHOrbitalModel {
  int32_t WantLineTables;
  int32_t HaveSatellite, HaveImageDate, HaveImageSize, HaveGCP, HaveTLELines, Initialised;
  char Satellite[80];
  int32_t ImageYear;
  double ImageDay;
  int32_t Pixels, Lines;
  AVHOrbitalElements Elements;
  int32_t Propagator;
  double NominalStart, CurrentStart, NegIntMJD;
  double GCPPixel, GCPLine, GCPLon, GCPLat;
  int32_t GCPDatum;
  char TLELine1[81], TLELine2[81];
  AVHPoint3* Normals;
  AVHPoint3* FirstPixel;
  AVHPoint3* LastPixel;
  AVHPoint3* Apex;
  int32_t LastLine;
};

ZYQ_API AVHOrbitalModel* AVHCreateOrbitalModel(int wantLineTables);
ZYQ_API void AVHDestroyOrbitalModel(AVHOrbitalModel* model);
ZYQ_API void AVHSetSatellite(AVHOrbitalModel* model, const char* name);
ZYQ_API void AVHSetImageDate(AVHOrbitalModel* model, int year, double day);
ZYQ_API void AVHSetImageSize(AVHOrbitalModel* model, int pixels, int lines);
ZYQ_API void AVHSetGCP(AVHOrbitalModel* model, double lon, double lat, double pixel, double line, int datum);
ZYQ_API void AVHSetTLELines(AVHOrbitalModel* model, const char* line1, const char* line2);
// 1 when initialised; 0 without satellite, date or size. Lookup and
// search failures are errors through the runtime.
ZYQ_API int AVHInitOrbitalModel(AVHOrbitalModel* model, double halfWidthHours);
ZYQ_API int AVHConvertPixelToLonLat(AVHOrbitalModel* model, double pixel, double line, double* lon, double* lat);
ZYQ_API int AVHConvertLonLatToPixel(AVHOrbitalModel* model, double lon, double lat, double* pixel, double* line);
ZYQ_API int AVHComputeSatelliteZenithAngle(int pixels, double pixel, double line, double altitudeKm, double* angle);
ZYQ_API int AVHComputeSolarZenithAngle(AVHOrbitalModel* model, double pixel, double line, double* angle);
ZYQ_API int AVHComputeSolarZenithAngleLL(AVHOrbitalModel* model, double pixel, double line, double lon, double lat,
                                         double* angle);
ZYQ_API int AVHComputeRelativeAzimuthAngle(AVHOrbitalModel* model, double pixel, double line, double* angle);
ZYQ_API int AVHComputeRelativeAzimuthAngleLL(AVHOrbitalModel* model, double pixel, double line, double lon, double lat,
                                             double centreLon, double centreLat, double* angle);
ZYQ_API double AVHComputeModifiedJulianDate(int year, double day);
ZYQ_API double AVHComputeGreenwichSiderealTimeDeg(int year, double day);
// The set nearest the date from the satellite's ".2le" file into line1 and
// line2 (81 characters each) and its path into `path` (1024, or null).
// A name of other characters than letters, digits and '-' is error 11.
ZYQ_API int AVHGetTLELinesFromFile(const char* satellite, int year, double day, char* line1, char* line2, char* path);

// The rigorous orbit model of a whole-orbit AVHRR scene read from its
// orbit segment: image and ground positions, satellite positions, ground
// control refinement, and the viewing and sun angles with their grid.
#pragma once

#include <cstdio>

#include "base/gdb/sensor/ephemeris.h"
#include "platform/export/zyqapi.h"

// One node of the coordinate mapping: Earth-fixed satellite position (km)
// and the roll, pitch and yaw of the sensor-to-Earth rotation (rad).
struct LRSMapNode {
  double dfX, dfY, dfZ;
  double dfRoll, dfPitch, dfYaw;
};

struct LRSOrbitModel {
  double dfLineOrigin;
  double dfPixelOrigin;
  double dfScanAngleOrigin;
  double dfScanAngleStep;
  double dfTimeBias;
  double dfLineTime;
  double dfSampleDelay;
  double dfSampleTime;
  double adfSensorMatrix[3][3];
  int nSamples;
  int nEpochYear;
  double dfEpochSeconds;
  double dfStartTime;
  double dfEndTime;
  double dfGreenwichAngle;
  double adfElements[6];
  int nMapCount;
  double dfMapStart;
  double dfMapEnd;
  double dfMapStep;
  LRSMapNode* pasMap;
  double dfNodeCorrection;
  double dfAnomalyCorrection;
  double dfAxisCorrection;
  double adfAttitude[6];
  double* padfAngleGrid[5];
  int nGridColumns, nGridRows, nGridStepX, nGridStepY, nGridRemainderX, nGridRemainderY;
  int nLines;
};

// A ground control point: image position, longitude and latitude
// (degrees) and height above the ellipsoid (metres).
struct LRSGroundControlPoint {
  double dfX, dfY, dfLongitude, dfLatitude, dfHeight;
};

// Reads orbit segment `segment` (0: the first) into a new record returned
// through `record` (release with LRSDelete, then free) and fills the
// model from it. Read errors and a bad orbit segment are errors through
// the runtime.
ZYQ_API void LRSInit(FILE* fp, int segment, GDBSatEphemeris** record, LRSOrbitModel* model);
// Fills the model from an AVHRR orbit record. A record without the AVHRR
// part, with fewer than two scan lines or with line times spanning more
// than one pass is error 11 through the runtime.
ZYQ_API void LRSInitOrbitModel(const GDBSatEphemeris* record, LRSOrbitModel* model);
ZYQ_API void LRSSetupCoordinateMapping(LRSOrbitModel* model);
ZYQ_API void LRSScanAngleAndTime(const LRSOrbitModel* model, double x, double y, double* scanAngle, double* time,
                                 int* year);
ZYQ_API void LRSSatelliteXYZ(const LRSOrbitModel* model, double x, double y, double* xyz);
ZYQ_API void LRSSatelliteXYZAtTime(const LRSOrbitModel* model, double day, double* xyz);
ZYQ_API void LRSSatelliteLonLatHeight(const double* xyz, double* longitude, double* latitude, double* height);
ZYQ_API void LRSImageToGeodetic(const LRSOrbitModel* model, double x, double y, double* longitude, double* latitude);
ZYQ_API void LRSGeodeticToImage(const LRSOrbitModel* model, double longitude, double latitude, double height, double* x,
                                double* y);
ZYQ_API void LRSRefineOrbitModel(LRSOrbitModel* model, const LRSGroundControlPoint* points, int count);
ZYQ_API void LRSRefine(LRSOrbitModel* model, int count, const double* x, const double* y, const double* height,
                       const double* longitude, const double* latitude);
ZYQ_API void LRSDeleteOrbitModel(LRSOrbitModel* model);
ZYQ_API void LRSDelete(LRSOrbitModel* model, GDBSatEphemeris* record);
// One measurement update of a linear Kalman filter (row-major matrices).
ZYQ_API void KalmanUpdate(int n, int m, double* state, double* covariance, const double* residual,
                          const double* jacobian, const double* noise);

// Angles in degrees. On the right half of the scan the satellite and
// relative azimuths are given encoded (rotated by 180 degrees).
ZYQ_API void LRSComputeAngles(const LRSOrbitModel* model, double x, double y, double longitude, double latitude,
                              double* satZenith, double* satAzimuth, double* sunZenith, double* sunAzimuth,
                              double* relAzimuth);
ZYQ_API void LRSSetupOrbitModelForAngleGeneration(LRSOrbitModel* model);
ZYQ_API void LRSComputeInterpolatedAngles(const LRSOrbitModel* model, double x, double y, double* satZenith,
                                          double* satAzimuth, double* sunZenith, double* sunAzimuth, double* relAzimuth,
                                          int decode, const double* gains, const double* offsets);
ZYQ_API double LRSEncodeSatAzimuthAngle(double angle);
ZYQ_API double LRSDecodeSatAzimuthAngle(double angle);
ZYQ_API double LRSEncodeRelativeAzimuthAngle(double angle);
ZYQ_API double LRSDecodeRelativeAzimuthAngle(double angle);

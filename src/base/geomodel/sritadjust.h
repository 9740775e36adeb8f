// The least-squares adjustment of the satellite model: its parameters for
// one image from ground control points, or for several images together from
// control points and tie points they share.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/proj/projinfo.h"
#include "platform/export/zyqapi.h"

struct GDBSatEphemeris;
struct SRITInfo;

// The model's direction says which arrays are the ground: 0 from-ground
// to-image, 1 the other way round. 1 when adjusted, 0 below 3 points.
// Errors (a GCP unit that is not conformal, an unsupported sensor) unwind.
ZYQ_API int SRITCalculate(SRITInfo* model, GDBSatEphemeris* ephemeris, int n, ProjInfo_t* projection,
                          const double* fromX, const double* fromY, const double* elevation, const double* toX,
                          const double* toY);

// Missing values are -1e20. Image and point names are 64 characters each.
struct ZYQ_API SRITMultiOutputs {
  // Per tie measurement: the adjusted ground x and y (the adjusted
  // elevation replaces the tie elevation).
  double* tieX;
  double* tieY;
  // Control points measured in more than one image: their count, names
  // (64 characters each), images, observed, adjusted and residual values;
  // sized for every GCP measurement.
  int* count;
  char* names;
  int* images;
  double *observedX, *observedY, *observedZ;
  double *adjustedX, *adjustedY, *adjustedZ;
  double *residualX, *residualY, *residualZ;
};

// Up to 250 images together. 1 when every image was adjusted, 0 otherwise.
ZYQ_API int SRITCalculateN(int images, const char* imageNames, SRITInfo** models, GDBSatEphemeris** ephemerides,
                           ProjInfo_t* projection, int gcpCount, const char* gcpImages, const char* gcpNames,
                           const char* gcpFlags, const double* fromX, const double* fromY, const double* elevation,
                           const double* fromXAccuracy, const double* fromYAccuracy, const double* elevationAccuracy,
                           const double* toX, const double* toY, const double* toXAccuracy, const double* toYAccuracy,
                           int tieCount, const char* tieImages, const char* tieNames, const double* tieColumn,
                           const double* tieLine, double* tieElevation, const double* tieColumnAccuracy,
                           const double* tieLineAccuracy, const double* tieElevationAccuracy,
                           SRITMultiOutputs* outputs);

// The dispatcher's parameter record of TRN_SRIT: the GCP coordinate
// system, the image's ephemeris and the direction of the model.
struct ZYQ_API SRITParameters {
  ProjInfo_t projection;
  GDBSatEphemeris* ephemeris;
  int32_t direction;
};

// The image pairs (from 0) whose view-angle tangents differ by at least
// half the largest difference, ordered by first and second image.
std::vector<std::pair<int, int>> SRITStereoPairs(const std::vector<double>& tangents);

// Installs the model as the dispatcher's TRN_SRIT kind.
void SRITRegisterKind();

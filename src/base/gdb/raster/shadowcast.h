// One row of shaded relief from three rows of elevations.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

// Degrees to radians as the shading has always converted them (slightly
// off the exact factor; the light at elevation 0 comes out a hair below
// the horizon, so flat ground there is black).
constexpr double kShadowDegreeToRadian = 0.017453292522222223;

struct ZYQ_API ShadowCastInfo {
  // Light vector: Lx = -cos el sin az, Ly = cos el cos az, Lz = sin el.
  double lx, ly, lz;
  // Degrees; the azimuth counts clockwise from the top of the image (the
  // side of the first row), and the light comes from there.
  float azimuth, elevation;
  double z;     // ground units per elevation unit
  double flat;  // the sine of the elevation: the light on flat ground
  double p;     // ground distance of the difference along a row (2 x pixel width)
  double q;     // ground distance of the difference across rows (2 x line height)
  // The current row starting one column to the right and at its start:
  // column i's neighbours are right[i - 1] and left[i - 1].
  const float* left;
  const float* right;
  const float* above;    // row r - 1
  const float* below;    // row r + 1
  const float* current;  // row r
  float* output;         // the shaded values of row r
  int32_t columns;
};

// Sets the light vector and flat light term from the azimuth and elevation.
void ShadowCastSetLight(ShadowCastInfo* info);
// Fills the output row: 255 x the cosine between the light and the surface
// normal, 0 where the slope turns away from the light; the edge columns
// repeat their neighbours. A row too short for a difference (fewer than 3
// columns) is given the flat value.
ZYQ_API void ShadowCastRow(ShadowCastInfo* info);

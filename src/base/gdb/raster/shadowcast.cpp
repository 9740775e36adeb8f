// Relief shading of one row.
#include "base/gdb/raster/shadowcast.h"

#include <cmath>

// Shades one row by the cosine between the surface normal and a light vector. The light must be
// set before the first row and again after an angle changes, since the row code reads only the
// derived vector and flat term.
void ShadowCastSetLight(ShadowCastInfo* info) {
  const double az = info->azimuth * kShadowDegreeToRadian, el = info->elevation * kShadowDegreeToRadian;
  info->lx = -std::cos(el) * std::sin(az);
  info->ly = std::cos(el) * std::cos(az);
  info->lz = std::sin(el);
  info->flat = std::cos((90.0 - info->elevation) * kShadowDegreeToRadian);
}

void ShadowCastRow(ShadowCastInfo* info) {
  const int n = info->columns;
  const double d = info->p * info->q;
  const double e = d * info->lz;
  const double zq = info->z * info->q, pz = info->p * info->z, d2 = d * d;
  const float flat = static_cast<float>(info->flat >= 0 ? 255.0 * info->flat : 0.0);
  float* out = info->output;
  if (n < 3) {
    // No interior column to difference over.
    for (int i = 0; i < n; ++i) out[i] = flat;
    return;
  }
  const float* row = info->current;
  info->left = row;
  info->right = row + 2;
  for (int i = 1; i < n - 1; ++i) {
    const double gx = static_cast<double>(row[i + 1]) - row[i - 1];
    const double gy = static_cast<double>(info->below[i]) - info->above[i];
    if (gx == 0 && gy == 0) {
      out[i] = flat;
      continue;
    }
    // The normal's parts gx z / p, gy z / q and 1 are all multiplied by p x q, which spares the
    // divisions; d takes the place of the 1 and the square root restores unit length.
    const double x = gx * zq, y = gy * pz;
    const double v = (y * info->ly + x * info->lx) + e;
    out[i] = v < 0 ? 0.0f : static_cast<float>(255.0 * v / std::sqrt(x * x + y * y + d2));
  }
  out[0] = out[1];
  out[n - 1] = out[n - 2];
}

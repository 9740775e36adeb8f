// What the spectra and spectrum graph cases share: a schema of box bands
// at given wavelengths, with quality fields.
#pragma once

#include <vector>

#include "spekra/hyspec.h"

namespace spectrumfixture {

// Freed with HYFreeSTSchema.
inline HYSTSchema* SchemaOf(const std::vector<float>& wavelengths) {
  std::vector<HYBandResp> resp;
  for (float w : wavelengths) resp.push_back({HY_RT_BOX, w, 0, 0, 10.0f, 0, 0, nullptr});
  HYSensor sensor{};
  sensor.nNumBands = static_cast<int>(wavelengths.size());
  sensor.pBandResp = resp.data();
  std::vector<int> bands;
  for (size_t i = 0; i < wavelengths.size(); ++i) bands.push_back(static_cast<int>(i));
  return HYSTSchemaFromProfile(&sensor, bands.data(), static_cast<int>(bands.size()), 1);
}

}  // namespace spectrumfixture

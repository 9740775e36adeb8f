// A square picture of the toolkit in RGB form whose bands vary from pixel
// to pixel, for the benchmarks that draw an image into a pixmap.
#pragma once

#include <cstddef>
#include <memory>

#include "wux/image.h"

inline std::unique_ptr<WUXImage> BenchPicture(int side) {
  auto image = std::make_unique<WUXImage>(WUXImageRGB, side, side, nullptr, nullptr, nullptr, 0);
  const size_t n = static_cast<size_t>(side) * side;
  for (size_t i = 0; i < n; ++i) {
    image->GetRedData()[i] = static_cast<unsigned char>(i * 7);
    image->GetGreenData()[i] = static_cast<unsigned char>(i >> 5);
    image->GetBlueData()[i] = static_cast<unsigned char>(i * 13);
  }
  return image;
}

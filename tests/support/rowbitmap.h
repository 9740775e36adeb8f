// A 24-bit Windows bitmap of one row of pixels, written by cases that need
// a tiny icon or picture file of known colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The pixels are given as (red, green, blue).
inline std::string RowBitmap(const std::vector<std::vector<uint8_t>>& row) {
  std::string s = "BM", pixels;
  for (const auto& p : row) pixels += {char(p[2]), char(p[1]), char(p[0])};
  while (pixels.size() % 4) pixels += '\0';
  auto put = [&s](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  put(54 + static_cast<uint32_t>(pixels.size()), 4), put(0, 4), put(54, 4);
  put(40, 4), put(static_cast<uint32_t>(row.size()), 4), put(1, 4), put(1, 2), put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  return s + pixels;
}

// A PNG read back with libpng, independently of the code that wrote it,
// and a stored picture written again on purpose.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// Rows of 0x00RRGGBB; width and height 0 when the file cannot be read.
struct Decoded {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

inline Decoded ReadPng(const std::string& path) {
  Decoded d;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return d;
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return d;
  d.w = (int)img.width;
  d.h = (int)img.height;
  for (size_t i = 0; i + 2 < buf.size(); i += 3) d.px.push_back((buf[i] << 16) | (buf[i + 1] << 8) | buf[i + 2]);
  return d;
}

// Writes rows of 0x00RRGGBB as an RGB PNG; true when written.
inline bool WritePng(const std::string& path, const std::vector<uint32_t>& px, int w, int h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb;
  for (uint32_t p : px) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return png_image_write_to_file(&img, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

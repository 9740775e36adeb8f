// A PNG read back with libpng, independently of the code that wrote it.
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

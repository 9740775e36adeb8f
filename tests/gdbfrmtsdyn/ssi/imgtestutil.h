// What the tiled image library's cases share: big-endian words of a file's bytes, small images made through
// the library, and the library's messages on the standard error stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gdbfrmtsdyn/ssi/imglib.h"
#include "testsupport.h"

namespace imgtest {

inline uint32_t BigEndianWord(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0xdeadbeef;
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

inline void PutBigEndianWord(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Everything the body printed on the standard error stream.
inline std::string Complaints(const std::function<void()>& body) {
  testing::internal::CaptureStderr();
  body();
  return testing::internal::GetCapturedStderr();
}

// A closed 1-byte image of lines x samples whose pixel (l, s) of band b holds (l * 7 + s * 3 + b * 50) & 0xff.
inline void MakeImage(const std::string& path, int type, int lines, int samples, int bands, int tile) {
  const int h = img_createfile(path.c_str(), lines, samples, bands, type, tile, tile, 1);
  ASSERT_GE(h, 0) << path;
  std::vector<unsigned char> line(static_cast<size_t>(samples));
  const unsigned char fill[2] = {0, 0};
  for (int b = 0; b < bands; ++b)
    for (int l = 0; l < lines; ++l) {
      for (int s = 0; s < samples; ++s) line[s] = static_cast<unsigned char>((l * 7 + s * 3 + b * 50) & 0xff);
      ASSERT_EQ(img_dump_buffer(h, l, 0, 1, samples, b, line.data(), samples, fill), 0);
    }
  img_closefile(h);
}

inline unsigned char Pixel(int line, int sample, int band) {
  return static_cast<unsigned char>((line * 7 + sample * 3 + band * 50) & 0xff);
}

// Closes the handles it holds when it goes, so one case's open images never reach the next.
struct Handles {
  std::vector<int> open;
  int Add(int h) {
    if (h >= 0) open.push_back(h);
    return h;
  }
  ~Handles() {
    for (int h : open) img_closefile(h);
  }
};

}  // namespace imgtest

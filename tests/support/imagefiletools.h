// Shared by the tests of the small image-file drivers: running the other
// programs that make and read such files, and reading an open image whole.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "testsupport.h"

// Runs a command that makes a file; false (and a failure) when it fails.
inline bool Make(const std::string& command) {
  const int rc = std::system(("(" + command + ") >/dev/null 2>&1").c_str());
  EXPECT_EQ(rc, 0) << command;
  return rc == 0;
}

// `count` samples stepping by `step` from `first`, modulo 256: values that
// differ from pixel to pixel and channel to channel.
inline std::vector<uint8_t> SampleRamp(int count, int step, int first) {
  std::vector<uint8_t> v;
  for (int i = 0; i < count; ++i) v.push_back(static_cast<uint8_t>((i * step + first) % 256));
  return v;
}

// All channels of an open image, pixel-interleaved, top line first.
inline std::vector<uint8_t> ReadAll(FILE* fp, int* pixels = nullptr, int* lines = nullptr, int* channels = nullptr) {
  int w = 0, h = 0, c = 0;
  GDBSizeInfo(fp, &w, &h, &c);
  if (pixels) *pixels = w;
  if (lines) *lines = h;
  if (channels) *channels = c;
  std::vector<uint8_t> v(static_cast<size_t>(w) * h * c);
  std::vector<int> list;
  for (int k = 1; k <= c; ++k) list.push_back(k);
  if (!v.empty()) GDBByteChanIO(fp, 0, 0, 0, w, h, v.data(), w, h, c, list.data());
  return v;
}

// The image as RGB: three channels as they are, one through the table that
// the driver's `pctIO` answers.
inline std::vector<uint8_t> ShownAsRgb(FILE* fp, int (*pctIO)(FILE*, int, int, uint8_t*)) {
  int channels = 0;
  const std::vector<uint8_t> v = ReadAll(fp, nullptr, nullptr, &channels);
  if (channels == 3) return v;
  uint8_t table[768];
  EXPECT_EQ(pctIO(fp, 0, 1, table), 0);
  std::vector<uint8_t> rgb;
  for (uint8_t index : v)
    for (int c = 0; c < 3; ++c) rgb.push_back(table[c * 256 + index]);
  return rgb;
}

// The pixels of a binary any-map ("P6" or "P5") without comments.
inline std::vector<uint8_t> AnyMapPixels(const std::string& file) {
  size_t at = 0;
  for (int tokens = 0; tokens < 4 && at < file.size(); ++tokens) {
    while (at < file.size() && std::isspace(static_cast<unsigned char>(file[at]))) ++at;
    while (at < file.size() && !std::isspace(static_cast<unsigned char>(file[at]))) ++at;
  }
  return at < file.size() ? std::vector<uint8_t>(file.begin() + static_cast<long>(at) + 1, file.end())
                          : std::vector<uint8_t>();
}

// The probe record of a readable file holding `bytes`.
struct ProbeRecord : GDBTestInfo {
  std::vector<char> bytes;
};
inline std::unique_ptr<ProbeRecord> ProbeOf(const std::string& bytes) {
  auto probe = std::make_unique<ProbeRecord>();
  probe->bytes.assign(bytes.begin(), bytes.end());
  probe->bytes.resize(GDB_PROBE_HEADER_SIZE + 1);
  probe->kind = GDB_PROBE_FILE;
  probe->path = "";
  probe->header = probe->bytes.data();
  probe->headerLength = static_cast<int>(std::min<size_t>(bytes.size(), GDB_PROBE_HEADER_SIZE));
  probe->fp = nullptr;
  probe->openedHere = 0;
  return probe;
}

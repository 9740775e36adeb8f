// A small native file for the filter tests: channels 1 and 2 are 8-bit,
// 3 and 4 32-bit real; windows are written and read back as reals.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/raster/spatialfilters.h"
#include "testsupport.h"

namespace filtertest {

enum { kByteIn = 1, kByteOut = 2, kRealIn = 3, kRealOut = 4 };

class FilterFile {
 public:
  FilterFile(int width, int height) : width_(width), height_(height) {
    IDBRegister();
    fp_ = IDBCreate(dir_.file("f.zyq").c_str(), width, height, 2, 0, 0, 2, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
  }
  ~FilterFile() {
    if (fp_) IDBClose(fp_);
  }
  FilterFile(const FilterFile&) = delete;
  FilterFile& operator=(const FilterFile&) = delete;

  FILE* fp() const { return fp_; }
  void Put(int channel, int x, int y, int w, int h, std::vector<float> values) {
    GDBRealChanIO(fp_, 1, x, y, w, h, values.data(), w, h, 1, &channel);
  }
  void Fill(int channel, float value) { Put(channel, 0, 0, width_, height_, std::vector<float>(Size(), value)); }
  std::vector<float> Get(int channel, int x, int y, int w, int h) const {
    std::vector<float> values(static_cast<size_t>(w) * h);
    GDBRealChanIO(fp_, 0, x, y, w, h, values.data(), w, h, 1, &channel);
    return values;
  }
  std::vector<float> Get(int channel) const { return Get(channel, 0, 0, width_, height_); }
  // A bitmap segment of the whole file with the given pixels set.
  int Mask(const std::vector<std::pair<int, int>>& set) {
    const int s = IDBSegCreate(fp_, "MASK", "", 101, 0);
    std::vector<uint8_t> bits(Size() / 8 + 1, 0);
    for (auto [x, y] : set) {
      const size_t k = static_cast<size_t>(y) * width_ + x;
      bits[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
    }
    GDBBitmapIO(fp_, 1, s, 0, 0, width_, height_, bits.data(), width_, height_);
    return s;
  }
  // The whole file from channel `in` to channel `out`.
  FilterIO_t Io(int in, int out) const { return FilterIO_t{fp_, fp_, fp_, in, out, 0, width_, height_, 0, 0, 0, 0}; }
  size_t Size() const { return static_cast<size_t>(width_) * height_; }

 private:
  TempDir dir_;
  int width_, height_;
  FILE* fp_ = nullptr;
};

}  // namespace filtertest

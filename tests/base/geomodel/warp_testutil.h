// Small native files for the warp tests: n channels of one type, filled
// and read back as bytes or reals, and a warp request between two of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/warp.h"
#include "testsupport.h"

namespace warptest {

class Image {
 public:
  Image(int width, int height, int channels, bool real = false) : width_(width), height_(height), n_(channels) {
    IDBRegister();
    static int serial = 0;
    fp_ = IDBCreate(dir_.file("i" + std::to_string(++serial) + ".zyq").c_str(), width, height, real ? 0 : channels, 0,
                    0, real ? channels : 0, "PIXEL");
    EXPECT_NE(fp_, nullptr);
  }
  ~Image() {
    if (fp_) IDBClose(fp_);
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  FILE* fp() const { return fp_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Pixel-interleaved values of every channel.
  void Put(const std::vector<float>& values) {
    const std::vector<int> all = Channels();
    std::vector<float> v(values);
    GDBRealChanIO(fp_, 1, 0, 0, width_, height_, v.data(), width_, height_, n_, all.data());
  }
  void Fill(const std::function<float(int x, int y, int c)>& f) {
    std::vector<float> v(Size());
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        for (int c = 0; c < n_; ++c) v[(static_cast<size_t>(y) * width_ + x) * n_ + c] = f(x, y, c);
    Put(v);
  }
  std::vector<float> Get() const {
    const std::vector<int> all = Channels();
    std::vector<float> v(Size());
    GDBRealChanIO(fp_, 0, 0, 0, width_, height_, v.data(), width_, height_, n_, all.data());
    return v;
  }
  float At(int x, int y, int c = 0) const { return Get()[(static_cast<size_t>(y) * width_ + x) * n_ + c]; }
  size_t Size() const { return static_cast<size_t>(width_) * height_ * n_; }
  std::vector<int> Channels() const {
    std::vector<int> all;
    for (int c = 1; c <= n_; ++c) all.push_back(c);
    return all;
  }

 private:
  TempDir dir_;
  int width_, height_, n_;
  FILE* fp_ = nullptr;
};

// A request from every channel of src to the same channels of dst.
struct Request {
  WarpOptions o;
  std::vector<int32_t> channels;
  Request(const Image& src, const Image& dst, int count) {
    InitWarpOptions(&o);
    for (int c = 1; c <= count; ++c) channels.push_back(c);
    o.inputFile = src.fp();
    o.outputFile = dst.fp();
    o.channelCount = count;
    o.inputChannels = channels.data();
    o.outputChannels = channels.data();
  }
};

}  // namespace warptest

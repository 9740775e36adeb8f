// What the GDI device tests share: a "GDIMEMDevice" context on a fresh
// headless screen, the picture it flushes and a few ways to draw on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"

// A GDIMEMDevice context on its own planes, under the identity transform.
class GdiMem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = MissingDisplay()) GTEST_SKIP() << why;
    NWTestReset(1280, 1024, 24);
    static bool registered = (GDIRegisterDevices(), true);
    (void)registered;
  }
  void TearDown() override {
    for (VDS_t* v : open_) OMXDestroyVDS(v);
  }

  VDS_t* Open(int width, int height, int own = 1, uint8_t* r = nullptr, uint8_t* g = nullptr, uint8_t* b = nullptr) {
    VDS_t* v = OMXCreateVDS();
    open_.push_back(v);
    EXPECT_EQ(OMXOpenDevice(v, "GDIMEMDevice", width, height, own, r, g, b), 1);
    return v;
  }
  // The picture after Flush, as RGB triples row by row.
  static std::vector<uint32_t> Pixels(VDS_t* v) {
    OMXFlush(v);
    std::vector<uint32_t> out;
    for (int i = 0; i < v->pixWidth * v->pixHeight; ++i)
      out.push_back(uint32_t(v->planes[0][i]) << 16 | uint32_t(v->planes[1][i]) << 8 | v->planes[2][i]);
    return out;
  }
  static int CountOf(const std::vector<uint32_t>& pixels, uint32_t rgb) {
    int n = 0;
    for (uint32_t p : pixels) n += p == rgb;
    return n;
  }
  static void Clear(VDS_t* v, uint8_t r, uint8_t g, uint8_t b) {
    OMXColor_t back{r, g, b};
    OMXSetBackColor(v, &back);
    OMXRedraw(v);
  }
  static void Rect(VDS_t* v, double x0, double y0, double x1, double y1) {
    GDBVertex r[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    OMXFilledPolygon(v, r, 4);
  }

  std::vector<VDS_t*> open_;
};

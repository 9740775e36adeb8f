// What the GDI device tests share: a "GDIMEMDevice" context on a fresh
// headless screen, the picture it flushes and a few ways to draw on it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwtest.h"
#include "pngread.h"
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

// A system font of the font list in DejaVu Sans, made on first use.
inline OMXFont_t* SystemFont(const char* name, int32_t script, uint8_t charset) {
  OMXInitFont();
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f))
    if (std::strcmp(f->name, name) == 0) return f;
  auto* lf = static_cast<NWLogFont*>(std::calloc(1, sizeof(NWLogFont)));
  lf->lfHeight = -20;
  lf->lfCharSet = charset;
  std::strcpy(lf->lfFaceName, "DejaVu Sans");
  return OMXWindowsAddFontParamsInList(name, "DejaVu Sans", OMX_FONT_SYSTEM, lf, 0, script);
}

// The picture both screen-type devices must draw alike: an area with a
// hole, a patterned square, a translucent band over both and a turned
// label, on 256 x 256 pixels under the identity transform.
inline void DrawScene(VDS_t* v) {
  auto rect = [&](double x0, double y0, double x1, double y1) {
    GDBVertex r[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    OMXFilledPolygon(v, r, 4);
  };
  const OMXColor_t white{255, 255, 255};
  OMXSetBackColor(v, &white);
  OMXRedraw(v);
  OMXSetRgbColor(v, 20, 60, 200);
  OMXStartArea(v);
  rect(20, 136, 120, 236);
  rect(50, 166, 90, 206);
  OMXEndArea(v);
  OMXSetRep2PixScale(v, 10);
  const double extent[4] = {0, 0, 1, 1}, spacing[2] = {0, 0};
  if (OMXSetPattern(v, 7, 1, extent, nullptr, spacing, 0, 0) == 0) {
    OMXSetRgbColor(v, 0, 120, 0);
    GDBVertex triangle[3] = {{0.1, 0.1, 0}, {0.8, 0.1, 0}, {0.1, 0.8, 0}};
    OMXFilledPolygon(v, triangle, 3);
    OMXEndPattern(v);
    OMXSetRep2PixScale(v, 1);
    rect(140, 136, 236, 236);
  }
  OMXSetRep2PixScale(v, 1);
  OMXSetRgbColor(v, 220, 0, 0);
  OMXSetTransparency(v, 50);
  rect(60, 80, 200, 180);
  OMXSetRgbColor(v, 0, 0, 0);
  v->font = SystemFont("GDI Test Sans\tWestern", OMX_SCRIPT_WESTERN, NW_ANSI_CHARSET);
  OMXSetFontSize(v, 24);
  OMXSetAngle(v, M_PI / 6);
  GDBVertex at{30, 20, 0};
  OMXDrawText(v, "Map 30", &at);
  OMXSetAngle(v, 0);
}

inline std::string GoldenScene() { return std::string(ZYQ_GEARKIT_DATA) + "/gdiscene.png"; }

// One drawing script through the output extensions (regions, geometric
// pens, paths, stretching, masked blits, alpha fills), run on the
// headless screen and on an X server, and the pixels a person sees of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"

constexpr int kScriptW = 96, kScriptH = 64;

inline void DrawOutputScript(NWHDC dc) {
  NWRect all{0, 0, kScriptW, kScriptH};
  NWFillRect(dc, &all, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
  // A geometric pen: a right angle with a mitre join and square caps.
  NWLogBrush lb{NW_BS_SOLID, NW_RGB(0, 0, 160), 0};
  NWHPEN pen = NWExtCreatePen(NW_PS_GEOMETRIC | NW_PS_ENDCAP_SQUARE | NW_PS_JOIN_MITER, 4, &lb, 0, nullptr);
  NWHGDIOBJ oldPen = NWSelectObject(dc, pen);
  NWPoint corner[] = {{6, 6}, {30, 6}, {30, 26}};
  NWPolyline(dc, corner, 3);
  NWSelectObject(dc, oldPen);
  NWDeleteObject(pen);
  // A path of a square with a hole, filled under the alternate rule.
  NWPoint squares[] = {{40, 4}, {60, 4}, {60, 24}, {40, 24}, {45, 9}, {55, 9}, {55, 19}, {45, 19}};
  int counts[] = {4, 4};
  NWHBRUSH green = NWCreateSolidBrush(NW_RGB(0, 140, 0));
  NWHGDIOBJ oldBrush = NWSelectObject(dc, green);
  NWSelectObject(dc, NWGetStockObject(NW_NULL_PEN));
  NWBeginPath(dc);
  NWPolyPolygon(dc, squares, counts, 2);
  NWEndPath(dc);
  NWFillPath(dc);
  NWSelectObject(dc, oldBrush);
  NWDeleteObject(green);
  // A black and white checker shrunk by half: grey by area averaging.
  uint8_t checker[8 * 4 * 3];
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c) checker[(y * 8 + x) * 3 + c] = (uint8_t)((x + y) % 2 ? 255 : 0);
  NWBitmapInfo info{};
  info.bmiHeader = NWBitmapInfoHeader{sizeof(NWBitmapInfoHeader), 8, -4, 1, 24, NW_BI_RGB, 0, 0, 0, 0, 0};
  NWSetStretchBltMode(dc, NW_HALFTONE);
  NWStretchDIBits(dc, 66, 4, 4, 2, 0, 0, 8, 4, checker, &info, NW_DIB_RGB_COLORS, NW_SRCCOPY);
  // A fill clipped to a triangle region.
  NWPoint tri[] = {{4, 34}, {40, 34}, {4, 60}};
  NWHRGN clip = NWCreatePolygonRgn(tri, 3, NW_ALTERNATE);
  NWSelectClipRgn(dc, clip);
  NWHBRUSH orange = NWCreateSolidBrush(NW_RGB(230, 120, 0));
  NWFillRect(dc, &all, orange);
  NWSelectClipRgn(dc, nullptr);
  NWDeleteObject(clip);
  NWDeleteObject(orange);
  // Half-transparent red over white.
  NWGpStartupInput in{1, nullptr, 0, 0};
  uintptr_t token = 0;
  if (NWGpStartup(&token, &in, nullptr) == NW_GP_OK) {
    NWGpGraphics* g = nullptr;
    NWGpBrush* red = nullptr;
    NWGpCreateFromHDC(dc, &g);
    NWGpCreateSolidFill(0x80FF0000u, &red);
    NWPoint box[] = {{50, 34}, {90, 34}, {90, 60}, {50, 60}};
    NWGpFillPolygonI(g, red, box, 4, NW_GP_FILL_ALTERNATE);
    NWGpDeleteBrush(red);
    NWGpDeleteGraphics(g);
    NWGpShutdown(token);
  }
}

// What the script shows, asked through at(x, y).
inline void ExpectScriptPixels(const std::function<NWCOLORREF(int, int)>& at) {
  const NWCOLORREF white = NW_RGB(255, 255, 255), blue = NW_RGB(0, 0, 160), green = NW_RGB(0, 140, 0);
  EXPECT_EQ(at(31, 4), blue) << "the mitre fills the outer corner";
  EXPECT_EQ(at(4, 6), blue) << "the square cap reaches past the start";
  EXPECT_EQ(at(33, 6), white);
  EXPECT_EQ(at(42, 6), green);
  EXPECT_EQ(at(50, 14), white) << "the hole of the alternate rule";
  NWCOLORREF grey = at(67, 5);
  EXPECT_NEAR(NW_GetRValue(grey), 128, 1) << "halftone averages black and white";
  EXPECT_EQ(at(5, 35), NW_RGB(230, 120, 0));
  EXPECT_EQ(at(30, 50), white) << "outside the clip triangle";
  NWCOLORREF pink = at(70, 45);
  EXPECT_EQ(NW_GetRValue(pink), 255);
  EXPECT_NEAR(NW_GetGValue(pink), 127, 1);
  EXPECT_NEAR(NW_GetBValue(pink), 127, 1);
}

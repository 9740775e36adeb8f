/*
 * Checks the drawing state of a context: abort procedure, fill kind, colours, patterns, clipping
 * mask and area collection. Setters change fields of the context, and the tests read these back,
 * above all fillKind and pp, the function that writes pixels. What reaches the device is read from
 * the shared call log of the recording devices. The order of setters matters, because setting a
 * colour returns the fill to solid and so undoes an earlier transparency or pattern.
 */
#include "base/omxrst/drawing.h"

#include "base/omxrst/areanest.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "recdevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace drawing_test {

namespace {

using recdevice::Opened;

// A closed square repeats its first corner and so has 5 vertices instead of 4. The area test needs
// both forms to show that rings are handled alike whether or not they arrive closed.
std::vector<GDBVertex> Square(double x0, double y0, double size, bool closed) {
  std::vector<GDBVertex> v = {{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
  if (closed) v.push_back(v[0]);
  return v;
}

// The two answers differ so that a test can tell which procedure is installed.
int AnswerOne(void*) { return 1; }
int AnswerTwo(void*) { return 2; }

}  // namespace

TEST(OMXDrawingTest, AbortProcedureNeedsBothHalves) {
  VDS_t* vds = OMXCreateVDS();
  EXPECT_EQ(OMXAbortProc(vds), 0);
  int data = 0;
  OMXSetAbortProc(vds, AnswerOne, &data);
  EXPECT_EQ(OMXAbortProc(vds), 1);
  // A call with either half missing is ignored as a whole: neither AnswerTwo nor the null data may
  // replace the pair already stored.
  OMXSetAbortProc(vds, AnswerTwo, nullptr);
  OMXSetAbortProc(vds, nullptr, &data);
  EXPECT_EQ(vds->abortProc, AnswerOne);
  EXPECT_EQ(vds->abortData, &data);
  OMXDestroyVDS(vds);
}

TEST(OMXDrawingTest, FillKindAndPixelWriterSelection) {
  Opened o;
  VDS_t* vds = o.vds;
  ASSERT_EQ(vds->pp, recdevice::PixelNormal);

  // Zero means no transparency: the fill stays solid and the stored factor is 1.0, whereas 40
  // percent below is stored as 0.4.
  OMXSetTransparency(vds, 0);
  EXPECT_EQ(vds->fillKind, OMX_FILL_SOLID);
  EXPECT_EQ(vds->transparency, 1.0);
  EXPECT_EQ(vds->pp, recdevice::PixelNormal);

  OMXSetTransparency(vds, 40);
  EXPECT_DOUBLE_EQ(vds->transparency, 0.4);
  EXPECT_EQ(vds->fillKind, OMX_FILL_TRANSPARENT);
  EXPECT_EQ(vds->pp, recdevice::PixelTransparent);

  // Any colour setter makes the fill solid again, so transparency has to be set after the colour
  // to take effect.
  OMXSetGreyColor(vds, 9);
  EXPECT_EQ(vds->fillKind, OMX_FILL_SOLID);
  EXPECT_EQ(vds->pp, recdevice::PixelNormal);
  OMXEndPattern(vds);
  EXPECT_EQ(vds->fillKind, OMX_FILL_PATTERN);
  EXPECT_EQ(vds->pp, recdevice::PixelPattern);

  // Without speed bit 2 fills stay solid whatever the fill kind says.
  OMXSetRgbColor(vds, 1, 1, 1);
  // Speed 1 lacks bit 2. The setters below still record the fill kind and factor, but pp stays on
  // the normal writer.
  OMXSetSpeed(vds, 1);
  OMXSetTransparency(vds, 50);
  EXPECT_DOUBLE_EQ(vds->transparency, 0.5);
  EXPECT_EQ(vds->fillKind, OMX_FILL_TRANSPARENT);
  EXPECT_EQ(vds->pp, recdevice::PixelNormal);
  OMXEndPattern(vds);
  EXPECT_EQ(vds->pp, recdevice::PixelNormal);

  // While a pattern's cell is drawn no setter redirects the writer.
  OMXSetSpeed(vds, 15);
  // Installs the cell writer by hand, as if a cell were being drawn. All three setters would
  // otherwise pick another writer, since speed 15 includes bit 2.
  vds->pp = recdevice::PixelPatternCell;
  OMXColor_t red = {255, 0, 0};
  OMXSetColor(vds, &red);
  OMXSetTransparency(vds, 30);
  OMXEndPattern(vds);
  EXPECT_EQ(vds->pp, recdevice::PixelPatternCell);
}

TEST(OMXDrawingTest, ColourSettersStoreTheColourAndAskForConversion) {
  VDS_t* vds = OMXCreateVDS();
  OMXColor2_t cmyk{};
  cmyk.space = OMX_CMYK;
  cmyk.c.byte[3] = 200;
  cmyk.word = 5;
  const OMXColor_t sky = {10, 20, 30};
  struct Case {
    const char* what;
    void (*set)(VDS_t*, const OMXColor2_t*, const OMXColor_t*);
    OMXColorSpace space;
    uint8_t bytes[5];
  } cases[] = {
      {"rgb", [](VDS_t* d, const OMXColor2_t*, const OMXColor_t*) { OMXSetRgbColor(d, 1, 2, 3); }, OMX_RGB, {1, 2, 3}},
      {"colour", [](VDS_t* d, const OMXColor2_t*, const OMXColor_t* s) { OMXSetColor(d, s); }, OMX_RGB, {10, 20, 30}},
      {"grey", [](VDS_t* d, const OMXColor2_t*, const OMXColor_t*) { OMXSetGreyColor(d, 77); }, OMX_GREY, {77}},
      {"cmyk",
       [](VDS_t* d, const OMXColor2_t*, const OMXColor_t*) { OMXSetCmykColor(d, 1, 2, 3, 4); },
       OMX_CMYK,
       {1, 2, 3, 4}},
      {"colour2",
       [](VDS_t* d, const OMXColor2_t* c, const OMXColor_t*) { OMXSetColor2(d, c); },
       OMX_CMYK,
       {0, 0, 0, 200}},
      {"palette",
       [](VDS_t* d, const OMXColor2_t*, const OMXColor_t*) { OMXSetPaletteColor(d, 3, 60); },
       OMX_PALETTE,
       {3, 0, 0, 0, 60}},
  };
  for (const Case& c : cases) {
    // Both fields are set to the opposite of what is expected, so each setter has to change them
    // itself and cannot pass on what the previous case left.
    vds->recolor = 0;
    vds->fillKind = OMX_FILL_PATTERN;
    c.set(vds, &cmyk, &sky);
    EXPECT_EQ(vds->color.space, c.space) << c.what;
    // All five bytes are compared, and the same context is reused, so leftovers must be cleared.
    // Grey 77, for example, follows the colour 10, 20, 30 and must leave 77, 0, 0, 0, 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(vds->color.c.byte[i], c.bytes[i]) << c.what << " " << i;
    EXPECT_EQ(vds->recolor, 1) << c.what;
    EXPECT_EQ(vds->fillKind, OMX_FILL_SOLID) << c.what;
    EXPECT_EQ(vds->color.palette, nullptr) << c.what;
  }
  OMXSetColor2(vds, &cmyk);
  EXPECT_EQ(vds->color.word, 5);
  OMXSetHlsColor(vds, 120, 50, 100);
  EXPECT_EQ(vds->color.space, OMX_HLS);
  EXPECT_EQ(vds->color.c.real[0], 120.0f);

  // A palette colour set on a context has no palette: devices draw black.
  OMXSetPaletteColor(vds, 2, 100);
  OMXColor2_t drawn{};
  OMXConvertColor(&vds->color, &drawn, OMX_RGB);
  EXPECT_EQ(drawn.c.byte[0] + drawn.c.byte[1] + drawn.c.byte[2], 0);

  // The back colour is stored without asking for conversion, so recolor must stay 0 here, unlike
  // with the drawing colour setters.
  vds->recolor = 0;
  OMXSetBackColor(vds, &sky);
  EXPECT_EQ(vds->backColor.c.byte[1], 20);
  EXPECT_EQ(vds->recolor, 0);
  OMXDestroyVDS(vds);
}

TEST(OMXDrawingTest, PatternsKeptOrRefusedByTheDevice) {
  Opened o;
  VDS_t* vds = o.vds;
  double extent[4] = {0, 0, 2, 2}, offset[2] = {0.25, 0.75}, spacing[2] = {3, 4};
  recdevice::gSetPatternAnswer = 0;
  ASSERT_EQ(OMXSetPattern(vds, 11, 2.0, extent, offset, spacing, 1.5, -2.5), 0);
  OMXPattern_t* first = vds->pattern;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 11);
  EXPECT_EQ(first->extent[2], 2.0);
  EXPECT_EQ(first->spacing[1], 4.0);
  // The angles 1.5 and -2.5 are recorded as whole numbers, 2 and -2. Rounding halves away from
  // zero would have given -3 for the second.
  EXPECT_EQ(recdevice::Calls().back().numbers, (std::vector<double>{11, 2.0, 0.75, 0.25, 2.0, -2.0}));
  EXPECT_EQ(vds->fillKind, OMX_FILL_PATTERN);
  first->cell = static_cast<uint8_t*>(std::malloc(16));  // the device's rendering, freed with the record

  // Setting a new pattern frees the old record together with its cell, so first must not be used
  // from here on.
  ASSERT_EQ(OMXSetPattern(vds, 12, 1.0, extent, offset, spacing, 0, 0), 0);
  EXPECT_EQ(vds->pattern->id, 12);

  recdevice::gSetPatternAnswer = 3;
  // Makes the fill solid first, so that the check after the refused pattern proves the call
  // switches to pattern fill again. The refusal itself returns the device's answer, 3, and keeps
  // pattern 12.
  OMXSetRgbColor(vds, 0, 0, 0);
  EXPECT_EQ(OMXSetPattern(vds, 13, 1.0, extent, offset, spacing, 0, 0), 3);
  EXPECT_EQ(vds->pattern->id, 12);
  EXPECT_EQ(vds->fillKind, OMX_FILL_PATTERN);
  // The answer is a global shared by the tests, so it is put back for those that follow.
  recdevice::gSetPatternAnswer = 0;
}

TEST(OMXDrawingTest, ClippingMaskOnlyOnMemoryDevices) {
  std::vector<uint8_t> mask(64 * 8 / 8 + 1);
  // Neighbouring bytes differ, so a copy that is shifted or cut short would fail the comparison.
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i * 7 + 1);
  {
    Opened sparse("Sparse");
    OMXSetClippingMask(sparse.vds, mask.data());
    EXPECT_EQ(sparse.vds->mask, nullptr);
    EXPECT_EQ(sparse.vds->maskOn, 0);
  }
  Opened o;
  OMXSetClippingMask(o.vds, mask.data());
  ASSERT_NE(o.vds->mask, nullptr);
  EXPECT_EQ(o.vds->maskOn, 1);
  EXPECT_EQ(std::vector<uint8_t>(o.vds->mask, o.vds->mask + mask.size()), mask);
  // Only the source changes here. The context holds its own copy, so the new byte shows up there
  // only after the second call.
  mask[0] = 0xAA;
  OMXSetClippingMask(o.vds, mask.data());  // replaces the first copy
  EXPECT_EQ(o.vds->mask[0], 0xAA);
}

TEST(OMXDrawingTest, AreasCollectRingsIntoOneFill) {
  const auto outer = Square(0, 0, 10, true), inner = Square(2, 2, 2, true), island = Square(20, 0, 1, false);
  const GDBVertex lone = {5, 5, 0};

  {  // With speed 0 areas are not collected.
    Opened o;
    OMXSetSpeed(o.vds, 0);
    OMXStartArea(o.vds);
    OMXFilledPolygon(o.vds, outer.data(), int(outer.size()));
    OMXFilledPolygon(o.vds, inner.data(), int(inner.size()));
    OMXEndArea(o.vds);
    ASSERT_EQ(recdevice::Calls().size(), 2u);
    EXPECT_EQ(recdevice::Calls()[1].slot, "FilledPolygon");
    EXPECT_EQ(recdevice::Calls()[1].vertices.size(), inner.size());
  }

  for (const char* device : {"Recorder", "Sparse"}) {
    Opened o(device);
    OMXStartArea(o.vds);
    EXPECT_EQ(OMXFilledPolygon(o.vds, outer.data(), int(outer.size())), 1);
    EXPECT_EQ(OMXFilledPolygon(o.vds, &lone, 1), 1);  // a one-vertex ring is dropped
    // The return value counts the rings collected so far: the single vertex above left it at 1, so
    // this ring is the second.
    EXPECT_EQ(OMXFilledPolygon(o.vds, inner.data(), int(inner.size())), 2);
    EXPECT_EQ(OMXFilledPolygon(o.vds, island.data(), int(island.size())), 3);
    EXPECT_TRUE(recdevice::Calls().empty()) << device;
    OMXEndArea(o.vds);
    EXPECT_EQ(o.vds->outsideArea, 1);
    ASSERT_EQ(recdevice::Calls().size(), 1u) << device;
    const recdevice::Call& call = recdevice::Calls()[0];
    // The rings have 5, 5 and 4 vertices, and each is followed by 2 more, giving 14 + 6 = 20. The
    // outer ring fills 0 to 4 with extras at 5 and 6, the inner one 7 to 11 with 12 and 13, the
    // island 14 to 17 with 18 and 19.
    const size_t n = outer.size() + inner.size() + island.size() + 6;
    ASSERT_EQ(call.vertices.size(), n) << device;
    // Each ring, its first vertex again and the start of the whole area.
    EXPECT_EQ(call.vertices[5].x, 0.0);
    EXPECT_EQ(call.vertices[6].x, 0.0);
    EXPECT_EQ(call.vertices[7].x, 2.0);
    EXPECT_EQ(call.vertices[12].x, 2.0);
    EXPECT_EQ(call.vertices[13].x, 0.0);
    EXPECT_EQ(call.vertices[18].x, 20.0);
    EXPECT_EQ(call.vertices[19].x, 0.0);
    if (std::string(device) == "Recorder") {
      EXPECT_EQ(call.slot, "FilledArea");
      std::vector<int> markers(n, 0);
      // The marked entries are exactly the two added after each ring, which lets a device tell
      // these jumps from real edges.
      for (size_t i : {5, 6, 12, 13, 18, 19}) markers[i] = 1;
      EXPECT_EQ(call.markers, markers);
    } else {
      // Sparse gets the same 20 vertices as one ordinary polygon, without markers.
      EXPECT_EQ(call.slot, "FilledPolygon");
    }
    recdevice::Clear();
    OMXEndArea(o.vds);  // nothing left to fill
    EXPECT_TRUE(recdevice::Calls().empty());
  }
}

}  // namespace drawing_test

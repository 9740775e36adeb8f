/*
 * Checks how devices are registered, looked up by name, opened and closed, and how drawing calls
 * travel from a context to the device behind it. Most tests use two recording devices: "Recorder",
 * and "Sparse", on which some calls stop early. Both write to one shared call log, which is empty
 * once Opened has set up its context, so a test can compare the log with exactly the calls it
 * made. Where one test makes several rounds of calls, it clears the log between them. Contexts
 * without a device are used to show that the same calls then do nothing.
 */
#include "base/omxrst/devices.h"

#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "recdevice.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace devices_test {

namespace {

// Copies the names into strings before freeing the array. Only the array is freed, not the names
// it points to. The loop has no null check, so it relies on OMXQueryDevice returning a terminated
// array even when no device matches.
std::vector<std::string> Query(uint32_t mask) {
  char** names = OMXQueryDevice(mask);
  std::vector<std::string> out;
  for (char** n = names; *n; ++n) out.push_back(*n);
  std::free(names);
  return out;
}

using recdevice::Opened;

}  // namespace

TEST(OMXRegistryTest, BuiltInDevicesInOrderAndQueriedByMask) {
  recdevice::Register();
  const std::vector<std::string> all = {"AI88",   "Memory",      "PostScript Level 2", "GDBExportFormat", "MemoryBit",
                                        "HP RTL", "ZYQDSK file", "Recorder",           "Sparse"};
  // Mask 0 selects every device, and the list is in registration order, which is why the two
  // recording devices come last.
  EXPECT_EQ(Query(0), all);
  EXPECT_EQ(Query(4), (std::vector<std::string>{"Memory", "GDBExportFormat", "MemoryBit", "Recorder"}));
  EXPECT_EQ(Query(2 | 8), (std::vector<std::string>{"PostScript Level 2", "HP RTL", "ZYQDSK file"}));
  // A mask no device matches yields an array holding just the terminator.
  EXPECT_TRUE(Query(0x40000000u).empty());

  // Registering the built-in devices again still answers 1 but must not list them twice.
  EXPECT_EQ(RegisterOMXDevice(), 1);
  EXPECT_EQ(Query(0), all);

  // A second device under a taken name is listed but never opened.
  OMXRegister("Recorder", 0, [](OMXDeviceFuncs_t* t) { t->GetResolution = [](VDS_t*) { return 99.0; }; });
  EXPECT_EQ(Query(0).size(), all.size() + 1);
  VDS_t* vds = OMXCreateVDS();
  EXPECT_EQ(OMXOpenDevice(vds, "Recorder", 1, 1), 1);
  // Lookup by name stops at the first match: the resolution is the original Recorder's 2.5, not
  // the 99 that the later entry would answer.
  EXPECT_EQ(OMXGetResolution(vds), 2.5);
  EXPECT_EQ(OMXGetDeviceCaps(vds), recdevice::kRecorderCaps);
  OMXDestroyVDS(vds);
}

TEST(OMXRegistryTest, OpenFindsOnlyTheExactName) {
  recdevice::Register();
  VDS_t* vds = OMXCreateVDS();
  EXPECT_EQ(OMXGetDevName(vds), nullptr);
  EXPECT_EQ(OMXGetDevName(nullptr), nullptr);
  // The names differ from a registered one by case or by a trailing space, or match nothing at
  // all. Each must leave the context without a device record or function table.
  for (const char* name : {"memory", "Recorder ", "NoSuchDevice", ""}) {
    EXPECT_EQ(OMXOpenDevice(vds, name, 1, 1), 0) << name;
    EXPECT_EQ(vds->devInfo, nullptr) << name;
    EXPECT_EQ(vds->funcs, nullptr) << name;
  }
  // A built-in device whose Open fails still names the context's device.
  const double box[4] = {0, 0, 10, 10};
  {
    // The inner block limits the lifetime of quiet to the one call that is expected to fail.
    Warnings quiet;
    EXPECT_EQ(OMXOpenDevice(vds, "PostScript Level 2", "/no/such/folder/map.ps", box, 300.0, 0, 0), 0);
  }
  // Unlike an unknown name, a failed Open leaves the device attached, so the context still answers
  // its name and capabilities until OMXCloseDevice is called.
  EXPECT_STREQ(OMXGetDevName(vds), "PostScript Level 2");
  EXPECT_EQ(OMXGetDeviceCaps(vds), 10u);
  OMXCloseDevice(vds);
  EXPECT_EQ(OMXGetDevName(vds), nullptr);
  OMXCloseDevice(vds);  // closing twice is harmless
  OMXDestroyVDS(vds);
}

TEST(OMXContextTest, FreshContextDefaults) {
  VDS_t* vds = OMXCreateVDS();
  EXPECT_EQ(OMXGetWidth(vds), 1.0);
  EXPECT_EQ(vds->joinStyle, 1);
  EXPECT_EQ(vds->endStyle, 0);
  EXPECT_EQ(vds->mixMode, 1);
  EXPECT_EQ(OMXGetSpeed(vds), 15u);
  EXPECT_EQ(OMXGetRep2PixScale(vds), 1.0);
  double x = 0, y = 0;
  OMXGetVec2PixScale(vds, &x, &y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
  EXPECT_EQ(vds->originX, 0.0);
  EXPECT_EQ(vds->originY, 0.0);
  // Both colours start zeroed, so black needs only its space set, while white also needs its three
  // RGB bytes raised to 255.
  OMXColor2_t black{}, white{};
  black.space = white.space = OMX_RGB;
  white.c.byte[0] = white.c.byte[1] = white.c.byte[2] = 255;
  EXPECT_TRUE(OMXAreColorsEqual(&vds->color, &black));
  EXPECT_TRUE(OMXAreColorsEqual(&vds->backColor, &white));
  EXPECT_EQ(vds->scaling, 1);
  EXPECT_EQ(vds->recolor, 1);
  EXPECT_EQ(vds->outsideArea, 1);
  EXPECT_EQ(vds->transparency, 1.0);
  EXPECT_EQ(vds->fillKind, OMX_FILL_SOLID);
  OMXDestroyVDS(vds);
}

// Separates the two kinds of context state. The anchor, pattern and mask are records the context
// owns and must be gone after closing, while colour and scales are plain values that must carry
// over to the next device.
TEST(OMXContextTest, CloseFreesOwnedRecordsAndKeepsTheDrawingState) {
  Opened o;
  VDS_t* vds = o.vds;
  OMXSetRgbColor(vds, 1, 2, 3);
  OMXSetVec2PixScale(vds, 2, -3);
  OMXSetRep2PixScale(vds, 4);
  OMXAnchor2_t anchor{1, 2.0};
  OMXSetFontAnchor(vds, &anchor);
  double extent[4] = {0, 0, 1, 1}, offset[2] = {0.25, 0.5}, spacing[2] = {1, 1};
  ASSERT_EQ(OMXSetPattern(vds, 7, 1.0, extent, offset, spacing, 0, 0), 0);
  // The size is 64 * 8 / 8 + 1 = 65 bytes. OMXSetClippingMask takes no length, so the buffer has
  // to be as large as the open device's page requires.
  std::vector<uint8_t> mask(64 * 8 / 8 + 1, 0xFF);
  OMXSetClippingMask(vds, mask.data());
  ASSERT_NE(vds->mask, nullptr);

  EXPECT_EQ(OMXCloseDevice(vds), 1);
  EXPECT_EQ(recdevice::Calls().back().slot, "Close");
  EXPECT_EQ(vds->anchor, nullptr);
  EXPECT_EQ(vds->pattern, nullptr);
  EXPECT_EQ(vds->mask, nullptr);
  EXPECT_EQ(vds->maskOn, 0);
  EXPECT_EQ(vds->funcs, nullptr);

  // Reopening on the same context shows that closing did not reset it: the blue byte, the negative
  // y scale and the symbol scale are still those set before.
  ASSERT_EQ(OMXOpenDevice(vds, "Recorder", 10, 10), 1);
  EXPECT_EQ(vds->color.c.byte[2], 3);
  EXPECT_EQ(vds->vec2pixY, -3.0);
  EXPECT_EQ(vds->rep2pix, 4.0);
}

TEST(OMXContextTest, OpeningOverAnOpenDeviceClosesItFirst) {
  Opened o;
  ASSERT_EQ(OMXOpenDevice(o.vds, "Sparse", 3, 4), 1);
  // An assertion rather than an expectation, because the next lines index both entries. Close must
  // come first, while the old device's functions are still in place.
  ASSERT_EQ(recdevice::Calls().size(), 2u);
  EXPECT_EQ(recdevice::Calls()[0].slot, "Close");
  EXPECT_EQ(recdevice::Calls()[1].slot, "Open");
  EXPECT_STREQ(OMXGetDevName(o.vds), "Sparse");
  EXPECT_EQ(OMXGetDeviceCaps(o.vds), recdevice::kSparseCaps);
}

TEST(OMXDrawingTest, ForwardingCallsReachTheDeviceWithTheirArguments) {
  Opened o;
  VDS_t* vds = o.vds;
  const GDBVertex v[2] = {{1, 2, 0}, {3, 4, 0}};
  const uint8_t plane[1] = {42};
  const OMXPointWUX_t points[1] = {{5, 6}};
  struct Case {
    const char* slot;
    // Lambdas without captures convert to plain function pointers, so the context and all shared
    // inputs have to be passed as parameters, even to calls that ignore them.
    int (*call)(VDS_t*, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*);
    std::vector<double> numbers;
    size_t vertices;
  } cases[] = {
      {"SetPixel",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXSetPixel(d, 1.5, 2.5); },
       {1.5, 2.5},
       0},
      {"Line",
       [](VDS_t* d, const GDBVertex* v, const uint8_t*, const OMXPointWUX_t*) { return OMXLine(d, v, 2); },
       {},
       2},
      {"FilledPolygon",
       [](VDS_t* d, const GDBVertex* v, const uint8_t*, const OMXPointWUX_t*) { return OMXFilledPolygon(d, v, 2); },
       {},
       2},
      {"Ellipse",
       [](VDS_t* d, const GDBVertex* v, const uint8_t*, const OMXPointWUX_t*) { return OMXEllipse(d, v, 3, 4); },
       {3, 4},
       1},
      {"FilledEllipse",
       [](VDS_t* d, const GDBVertex* v, const uint8_t*, const OMXPointWUX_t*) { return OMXFilledEllipse(d, v, 5, 6); },
       {5, 6},
       1},
      {"PutImage",
       [](VDS_t* d, const GDBVertex*, const uint8_t* p, const OMXPointWUX_t*) {
         // The same one-byte plane serves as all three channels. The leading 42 in the expected
         // numbers is its sample, which shows that the pixel data arrives along with the sizes and
         // position.
         return OMXPutImage(d, p, p, p, 1, 1, 0, 10, 20, 30);
       },
       {42, 1, 1, 0, 10, 20, 30},
       0},
      {"InitClip",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXInitClip(d); },
       {},
       0},
      {"RectClip",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXRectClip(d, 1, 2, 3, 4); },
       {1, 2, 3, 4},
       0},
      {"Clip",
       [](VDS_t* d, const GDBVertex* v, const uint8_t*, const OMXPointWUX_t*) { return OMXClip(d, v, 2, 3); },
       {3},
       2},
      {"Redraw", [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXRedraw(d); }, {}, 0},
      {"Flush", [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXFlush(d); }, {}, 0},
      {"SetMedia",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXSetMedia(d, 320, 200); },
       {320, 200},
       0},
      {"DrawText",
       [](VDS_t* d, const GDBVertex* v, const uint8_t*, const OMXPointWUX_t*) { return OMXDrawText(d, "A b", v); },
       {},
       1},
      {"PointWUX",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXPointWUX(d, 7, 8); },
       {7, 8},
       0},
      {"LineWUX",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXLineWUX(d, 1, 2, 3, 4); },
       {1, 2, 3, 4},
       0},
      {"EllipseWUX",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXEllipseWUX(d, 5, 6, 7, 8); },
       {5, 6, 7, 8},
       0},
      {"FillPolygonWUX",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t* p) { return OMXFillPolygonWUX(d, p, 1); },
       {5, 6, 1},
       0},
      {"FillRectangleWUX",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) {
         return OMXFillRectangleWUX(d, 1, 1, 2, 2);
       },
       {1, 1, 2, 2},
       0},
      {"RectangleWUX",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXRectangleWUX(d, 3, 3, 4, 4); },
       {3, 3, 4, 4},
       0},
      {"DrawTextWUX",
       [](VDS_t* d, const GDBVertex*, const uint8_t*, const OMXPointWUX_t*) { return OMXDrawTextWUX(d, 9, 10, 11); },
       {9, 10, 11},
       0},
  };
  for (const Case& c : cases) {
    // Clearing per case lets the size check below prove that one call reaches the device exactly
    // once, with no extra calls around it.
    recdevice::Clear();
    EXPECT_EQ(c.call(vds, v, plane, points), 1) << c.slot;
    ASSERT_EQ(recdevice::Calls().size(), 1u) << c.slot;
    const recdevice::Call& got = recdevice::Calls()[0];
    EXPECT_EQ(got.slot, c.slot);
    EXPECT_EQ(got.numbers, c.numbers) << c.slot;
    ASSERT_EQ(got.vertices.size(), c.vertices) << c.slot;
    if (c.vertices) {
      // The first vertex is (1, 2), so a y of 2 shows that coordinates are handed over unscaled.
      // The check is guarded because cases without vertices have no element 0.
      EXPECT_EQ(got.vertices[0].y, 2.0) << c.slot;
    }
    // Without a device the same call does nothing and answers 0.
    VDS_t* bare = OMXCreateVDS();
    // The log still holds the entry from the call above, so it must be emptied before checking
    // that the bare context adds none.
    recdevice::Clear();
    EXPECT_EQ(c.call(bare, v, plane, points), 0) << c.slot;
    EXPECT_TRUE(recdevice::Calls().empty()) << c.slot;
    OMXDestroyVDS(bare);
  }
  // The resolution and text box calls stand outside the table because they answer with measured
  // values rather than just a 1.
  EXPECT_EQ(OMXGetResolution(vds), 2.5);
  EXPECT_EQ(recdevice::Calls().back().slot, "GetResolution");
  int32_t w = 0, h = 0;
  EXPECT_EQ(OMXGetTextBox(vds, "abc", &w, &h), 1);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 700);
}

TEST(OMXDrawingTest, CallsThatStopShortOfTheDevice) {
  Opened o("Sparse");
  VDS_t* vds = o.vds;
  const GDBVertex at = {0, 0, 0};
  // Text that is empty or holds only spaces, tabs and newlines is answered with 0 and never
  // becomes a device call; null is treated alike.
  for (const char* text : {"", "   ", "\t \n"}) EXPECT_EQ(OMXDrawText(vds, text, &at), 0);
  EXPECT_EQ(OMXDrawText(vds, nullptr, &at), 0);
  // RectClip alone is not enough: clipping starts from InitClip.
  EXPECT_EQ(OMXRectClip(vds, 0, 0, 1, 1), 0);
  EXPECT_EQ(OMXInitClip(vds), 0);
  // Starting from 5 makes it visible that a failing OMXGetTextBox writes zeros rather than leaving
  // the caller's values alone.
  int32_t w = 5, h = 5;
  EXPECT_EQ(OMXGetTextBox(vds, "abc", &w, &h), 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_TRUE(recdevice::Calls().empty());

  VDS_t* bare = OMXCreateVDS();
  EXPECT_EQ(OMXGetResolution(bare), 0.0);
  // Resets both to a non-zero value, since the earlier call has already set them to 0 and would
  // hide a missing write.
  w = h = 5;
  OMXGetTextBox(bare, "abc", &w, &h);
  EXPECT_EQ(w + h, 0);
  OMXDestroyVDS(bare);
}

}  // namespace devices_test

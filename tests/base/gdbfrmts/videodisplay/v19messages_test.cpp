/*
 * Checks requests as they travel: the eight-integer header and the payload the SubstituteServer
 * received, and what the reading calls make of its replies. Link holds a bare link, while Device
 * puts a display record on top for the calls that take a handle. Tests declare the server before
 * the Link or Device, so the link is closed while the server object still exists. Server options
 * switch features on by flag bits or, in the last test, make the replies break the rules.
 */
#include "base/gdbfrmts/videodisplay/v19messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "displayserver.h"

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/videodisplay/vddevice.h"
#include "base/gdbfrmts/videodisplay/videodisplay.h"
#include "base/low/v19link.h"
#include "base/proj/projinfo.h"

namespace v19messages_test {

namespace {

// A link to the substitute, closed with the object.
struct Link {
  // A failed open leaves a negative id, which the destructor skips.
  explicit Link(const SubstituteServer& server) : id(V19Open(server.address().c_str(), 0, 0)) {}
  ~Link() {
    if (id >= 0) V19Close(id);
  }
  int id;
};

// A display record over a link of its own (512 x 512, three image planes,
// two graphic planes).
struct Device {
  explicit Device(const SubstituteServer& server) : link(server) {
    // Without a link the handle stays null, which the tests using Device assert against before
    // going on.
    if (link.id >= 0) handle = VDAddDisplay(link.id, VD_KIND_V19, 512, 512, 3, 2);
  }
  // This body runs before the members are destroyed, so the record is removed while its link is
  // still open.
  ~Device() { VDRemoveDisplay(handle); }
  Link link;
  FILE* handle = nullptr;
};

TEST(V19Messages, LookupTablesTravelAsIntegersAndComeBackAsLowBytes) {
  SubstituteServer server;
  Device d(server);
  ASSERT_NE(d.handle, nullptr);
  uint8_t lut[256];
  for (int i = 0; i < 256; i++) lut[i] = static_cast<uint8_t>(255 - i);
  ASSERT_EQ(VDLutIO(d.handle, 1, 2, lut), 1);
  Received sent = LastReceived(d.link.id);
  EXPECT_EQ(sent.header, (std::vector<int32_t>{8, 1, 2, 0, 0, 0, 0, 0}));
  // 256 entries of four bytes each make 1024, although the caller's table holds single bytes.
  ASSERT_EQ(sent.length, 1024);
  for (int i : {0, 1, 128, 255}) EXPECT_EQ(sent.Int(4 * i), 255 - i);

  // Values the server holds beyond a byte come back as their low byte.
  int32_t wide[256];
  // Entry 7 is 0x307, whose low byte is 7; clamping to a byte would give 255 instead.
  for (int i = 0; i < 256; i++) wide[i] = 0x300 + i;
  ASSERT_EQ(V19LutIO(d.link.id, 1, 2, wide), 1);
  ASSERT_EQ(VDLutIO(d.handle, 0, 2, lut), 1);
  for (int i : {0, 7, 255}) EXPECT_EQ(lut[i], i);
}

TEST(V19Messages, VectorSendsItsCountThenTheIntegers) {
  SubstituteServer server;
  Link link(server);
  const int32_t values[] = {7, 2, 10, 20, 30, 40, 5, -1};
  ASSERT_EQ(V19Vector(link.id, 1, 2, 8, values), 1);
  Received sent = LastReceived(link.id);
  EXPECT_EQ(sent.header, (std::vector<int32_t>{14, 1, 2, 8, 0, 0, 0, 0}));
  // Eight integers of four bytes make 32; the count itself travels in the header's fourth field,
  // not in the payload.
  ASSERT_EQ(sent.length, 32);
  for (int i = 0; i < 8; i++) EXPECT_EQ(sent.Int(4 * i), values[i]);
}

TEST(V19Messages, ImageAndBitmapWindowsRoundTrip) {
  SubstituteServer server;
  Link link(server);
  std::vector<uint8_t> image(512 * 512);
  // The pattern repeats every 251 pixels and 512 leaves 10 over, so each row starts 10 steps
  // further into it than the row before, and a row put in the wrong place shows.
  for (size_t i = 0; i < image.size(); i++) image[i] = static_cast<uint8_t>(i * 7 % 251);
  ASSERT_EQ(V19ImageIO(link.id, 1, 2, 0, 0, 512, 512, image.data()), 1);
  EXPECT_EQ(LastReceived(link.id).length, 512 * 512);
  std::vector<uint8_t> back(512 * 512);
  ASSERT_EQ(V19ImageIO(link.id, 0, 2, 0, 0, 512, 512, back.data()), 1);
  EXPECT_EQ(back, image);

  // 13 x 5 pixels are 65 bits: 9 bytes, the last one holding one pixel.
  std::vector<uint8_t> bits = {0xA5, 0x0F, 0xF0, 0x3C, 0xC3, 0x99, 0x66, 0x81, 0x80};
  ASSERT_EQ(V19BitmapIO(link.id, 1, 1, 20, 30, 13, 5, bits.data()), 1);
  EXPECT_EQ(LastReceived(link.id).length, 9);
  // Filled with 0xEE so that the last byte matches 0x80 only if its seven unused bits come back as
  // zeros.
  std::vector<uint8_t> read(9, 0xEE);
  ASSERT_EQ(V19BitmapIO(link.id, 0, 1, 20, 30, 13, 5, read.data()), 1);
  EXPECT_EQ(read, bits);
}

TEST(V19Messages, VectorSegmentsKeepShapesAndPointToEachShapesFirstVertex) {
  SubstituteServer server({"--flags", "8"});
  Link link(server);
  // The counts 2, 1 and 3 add up to 6 vertices, which are the 12 doubles of xy, stored as x, y
  // pairs.
  int32_t ids[3] = {11, 12, 13}, counts[3] = {2, 1, 3}, groups[3] = {1, 2, 3}, attributes[3] = {7, 8, 9};
  double xy[12] = {0, 1, 2, 3, 10, 11, 20, 21, 22, 23, 24, 25};
  ASSERT_EQ(V19VectorIO(link.id, 1, 4, 0, 3, ids, counts, groups, attributes, nullptr, xy, 12), 1);
  Received sent = LastReceived(link.id);
  EXPECT_EQ(sent.header, (std::vector<int32_t>{25, 1, 4, 0, 3, 12, 0, 0}));
  // Four integer arrays of three entries come to 48 bytes and the 12 doubles to 96, so 144 in all.
  EXPECT_EQ(sent.length, 4 * 12 + 8 * 12);

  // Gathered from one array per shape, the same bytes go out.
  double first[4] = {0, 1, 2, 3}, second[2] = {10, 11}, third[6] = {20, 21, 22, 23, 24, 25};
  double* perShape[3] = {first, second, third};
  // With an array for each shape, the packed array is null and its size 0; the lengths then follow
  // from counts.
  ASSERT_EQ(V19VectorIO(link.id, 1, 4, 0, 3, ids, counts, groups, attributes, perShape, nullptr, 0), 1);
  EXPECT_EQ(LastReceived(link.id).bytes, sent.bytes);

  int32_t rIds[3] = {}, rCounts[3] = {}, rGroups[3] = {}, rAttributes[3] = {};
  double rXy[12] = {};
  double* starts[3] = {};
  // A read returns the number of shapes, here 3, where a write returns 1.
  ASSERT_EQ(V19VectorIO(link.id, 0, 4, 0, 3, rIds, rCounts, rGroups, rAttributes, starts, rXy, 12), 3);
  EXPECT_EQ(std::vector<int32_t>(rIds, rIds + 3), std::vector<int32_t>(ids, ids + 3));
  EXPECT_EQ(std::vector<int32_t>(rCounts, rCounts + 3), std::vector<int32_t>(counts, counts + 3));
  EXPECT_EQ(std::vector<int32_t>(rAttributes, rAttributes + 3), std::vector<int32_t>(attributes, attributes + 3));
  EXPECT_EQ(std::vector<double>(rXy, rXy + 12), std::vector<double>(xy, xy + 12));
  EXPECT_EQ(starts[0], rXy);
  // The first shape has two vertices, so the second starts 4 doubles in; the second has one, so
  // the third starts at 6.
  EXPECT_EQ(starts[1], rXy + 4);
  EXPECT_EQ(starts[2], rXy + 6);

  GDBVecInfo info{};
  ASSERT_EQ(V19VectorInfo(link.id, 0, 4, &info), 1);
  EXPECT_EQ(info.structureCount, 3);
  EXPECT_EQ(info.vertexCount, 6);
  // The x values are every other double from the first: 0, 2, 10, 20, 22 and 24.
  EXPECT_EQ(info.xMax, 24.0);
  EXPECT_EQ(info.yMin, 1.0);
}

TEST(V19Messages, ProjectionRoundTripsAUtmRecord) {
  // Projections are exchanged with flag 64 set on the server.
  SubstituteServer server({"--flags", "64"});
  Device d(server);
  ASSERT_NE(d.handle, nullptr);
  ProjInfo_t utm;
  InitProjInfo(&utm, 0);
  std::strcpy(utm.geosys, "UTM    17 E008");
  utm.ul_x = 500000.0;
  utm.ul_y = 4000000.0;
  utm.pixel_x = 30.0;
  utm.pixel_y = -30.0;
  ASSERT_EQ(V19ProjectionIO(d.handle, 1, VD_LAYER_IMAGE, 1, &utm), 1);
  ProjInfo_t back;
  ASSERT_EQ(V19ProjectionIO(d.handle, 0, VD_LAYER_IMAGE, 1, &back), 1);
  // Only the leading six characters are compared here; whether the two records agree as
  // projections is left to ProjCompatible below.
  EXPECT_EQ(std::string(back.geosys).substr(0, 6), "UTM   ");
  EXPECT_EQ(back.ul_x, 500000.0);
  EXPECT_EQ(back.ul_y, 4000000.0);
  EXPECT_EQ(back.pixel_x, 30.0);
  EXPECT_EQ(back.pixel_y, -30.0);
  EXPECT_TRUE(ProjCompatible(&utm, &back));
}

TEST(V19Messages, EventsNeedTheServersFlag) {
  for (int flags : {0, 32}) {
    SubstituteServer server({"--flags", std::to_string(flags)});
    Link link(server);
    int32_t event[16];
    // Filled with 9 so that the 0 expected without the flag has to be stored by the call.
    std::fill(event, event + 16, 9);
    const int read = V19LinkMouseEventRead(link.id, event);
    const int played = V19LinkPlayEvent(link.id, "click");
    // Taken after both calls: without flag 32 the handshake, request 13, is still the last thing
    // received, so neither call sent anything.
    const Received last = LastReceived(link.id);
    if (flags == 0) {
      EXPECT_EQ(read, 0);
      EXPECT_EQ(event[0], 0);
      EXPECT_EQ(played, 0);
      EXPECT_EQ(last.header[0], 13);  // nothing after the handshake
    } else {
      EXPECT_EQ(read, 1);
      EXPECT_EQ(event[0], 1);
      // The result counts the five letters of "click", while six bytes go out because the end mark
      // is sent too.
      EXPECT_EQ(played, 5);
      EXPECT_EQ(last.header, (std::vector<int32_t>{28, 6, 0, 0, 0, 0, 0, 0}));
      EXPECT_EQ(std::string(last.bytes.begin(), last.bytes.end()), std::string("click", 6));
    }
  }
}

TEST(V19Messages, SmallRequestsCarryTheirValues) {
  SubstituteServer server;
  Link link(server);
  int x = 40, y = 50;
  ASSERT_EQ(V19CursorPos(link.id, 1, &x, &y), 1);
  x = y = 0;
  ASSERT_EQ(V19CursorPos(link.id, 0, &x, &y), 1);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  // Zoom factors go out as whole numbers with the fraction cut off: 2.7 becomes 2 and 3.2 becomes
  // 3, and reading gives back 2.0.
  float xZoom = 2.7f, yZoom = 3.2f;
  int xScroll = 5, yScroll = 6;
  ASSERT_EQ(V19View(link.id, 1, &xZoom, &yZoom, &xScroll, &yScroll), 1);
  EXPECT_EQ(LastReceived(link.id).header, (std::vector<int32_t>{15, 1, 2, 3, 5, 6, 0, 0}));
  xZoom = yZoom = 0;
  xScroll = yScroll = 0;
  ASSERT_EQ(V19View(link.id, 0, &xZoom, &yZoom, &xScroll, &yScroll), 1);
  EXPECT_EQ(xZoom, 2.0f);
  EXPECT_EQ(yScroll, 6);
  // Adds planes 1 and 2 and the constant 4 into plane 3. At (1, 1) that is 54 + 104 + 4 = 162,
  // which fits in a byte, so the check does not depend on how overflow is handled.
  ASSERT_EQ(V19Arithmetic(link.id, 1, 3, 1, 2, 4), 1);
  uint8_t pixel = 0;
  ASSERT_EQ(V19ImageIO(link.id, 0, 3, 1, 1, 1, 1, &pixel), 1);
  // The substitute's picture: (x + 3y + 50p) mod 256; function 1 adds.
  EXPECT_EQ(pixel, (1 + 3 + 50) + (1 + 3 + 100) + 4);
  int32_t counts[256];
  ASSERT_EQ(V19Clear(link.id, 0, 3), 1);
  // Plane 3 was just cleared, so all 262144 pixels must land in bin 0.
  ASSERT_EQ(V19Histogram(link.id, 3, 0, counts), 1);
  EXPECT_EQ(counts[0], 512 * 512);
}

// A server that breaks its side of a request: the call fails, nothing
// lands past the caller's buffers (the sanitizers watch), and nothing
// waits for bytes that never come.
TEST(V19Messages, BrokenRepliesFailWithoutOverrunOrHang) {
  {
    SubstituteServer server({"--short", "1"});
    Link link(server);
    std::vector<uint8_t> window(64 * 64);
    EXPECT_EQ(V19ImageIO(link.id, 0, 1, 0, 0, 64, 64, window.data()), 0);
    int32_t lut[256];
    // A second request on the same link, of another kind, has to fail as well.
    EXPECT_EQ(V19LutIO(link.id, 0, 1, lut), 0);
  }
  {
    SubstituteServer server({"--close-after", "3"});
    Link link(server);
    std::vector<uint8_t> window(512 * 512, 1);
    EXPECT_EQ(V19ImageIO(link.id, 1, 1, 0, 0, 512, 512, window.data()), 0);
    // Once the large write has failed, a small request on the same link must return 0 too and not
    // wait.
    EXPECT_EQ(V19Reset(link.id), 0);
  }
  struct Case {
    const char* option;
    const char* value;
  } cases[] = {{"--extra-shapes", "2"}, {"--extra-coordinates", "4"}, {"--short", "1"}};
  for (const Case& c : cases) {
    SubstituteServer server({"--flags", "8", c.option, c.value});
    Link link(server);
    int32_t ids[2] = {1, 2}, counts[2] = {1, 1};
    double xy[4] = {1, 2, 3, 4};
    // The write has to succeed with each option, so that the failure below belongs to the reading
    // side.
    ASSERT_EQ(V19VectorIO(link.id, 1, 1, 0, 2, ids, counts, nullptr, nullptr, nullptr, xy, 4), 1);
    // The -5 marks show that a rejected reply leaves the start of the caller's arrays untouched,
    // even though room for 2 shapes and 4 doubles was offered.
    int32_t rIds[2] = {-5, -5}, rCounts[2] = {-5, -5};
    double rXy[4] = {-5, -5, -5, -5};
    EXPECT_EQ(V19VectorIO(link.id, 0, 1, 0, 2, rIds, rCounts, nullptr, nullptr, nullptr, rXy, 4), 0) << c.option;
    EXPECT_EQ(rIds[0], -5) << c.option;
    EXPECT_EQ(rXy[0], -5) << c.option;
    // Returning 0 is not enough: the link itself must be marked dead after such a reply.
    EXPECT_TRUE(V19Flags(link.id) & V19_DEAD) << c.option;
  }
  // One length is large and the other negative, so a check of a single bound would let one of them
  // through.
  for (const char* length : {"70000", "-3"}) {
    SubstituteServer server({"--flags", "64", "--projection-length", length});
    Device d(server);
    ASSERT_NE(d.handle, nullptr);
    ProjInfo_t projection;
    EXPECT_EQ(V19ProjectionIO(d.handle, 0, VD_LAYER_IMAGE, 1, &projection), 0) << length;
    EXPECT_TRUE(V19Flags(d.link.id) & V19_DEAD) << length;
  }
}

}  // namespace

}  // namespace v19messages_test

/*
 * Drives the VD calls against a substitute display server over a real V19 link and checks both
 * ends of the exchange. Each test picks a capability word for the server, opens a Display on it,
 * makes its calls, then looks at the caller's buffers, at imp_errno, or at the header and payload
 * that LastReceived fetches from the server. The server is declared before the Display, so the
 * link is closed while the server still exists. The image planes start out holding Pattern, which
 * lets a read be checked without writing first.
 */
#include "base/gdbfrmts/videodisplay/videodisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "displayserver.h"
#include "testsupport.h"

#include "base/low/imperror.h"
#include "base/low/v19link.h"
#include "base/proj/projinfo.h"

namespace videodisplay_test {

namespace {

// The substitute's picture: pixel (x, y) of image plane p.
uint8_t Pattern(int plane, int x, int y) { return static_cast<uint8_t>((x + 3 * y + 50 * plane) % 256); }

// A 100 x 100 display of three image planes announcing the capabilities.
std::vector<std::string> Serving(int capabilities) {
  // Only the capabilities vary between tests. The size and plane count must agree with the 100,
  // 100, 3 that Display hands to VDAddDisplay, so change both places together.
  return {"--flags", std::to_string(capabilities), "--width", "100", "--height", "100", "--images", "3"};
}

// A display of the test server, opened over a V19 link.
struct Display {
  explicit Display(const SubstituteServer& server) {
    // A failed open gives a negative link and leaves handle null, which is why the tests assert
    // the handle before they use it.
    link = V19Open(server.address().c_str(), 0, 0);
    if (link >= 0) handle = VDAddDisplay(link, VD_KIND_V19, 100, 100, 3, 1);
  }
  // The handle goes first because it works over the link, which is closed after it.
  ~Display() {
    VDRemoveDisplay(handle);
    if (link >= 0) V19Close(link);
  }
  int link = -1;
  FILE* handle = nullptr;
};

TEST(VideoDisplay, HandshakeKeepsTheCapabilityWordAndCloseEndsTheLink) {
  SubstituteServer server(Serving(0x41));
  {
    // The end of this block runs the destructor, so the first link is closed before the second
    // Display connects to the same server.
    Display d(server);
    ASSERT_NE(d.handle, nullptr);
    EXPECT_EQ(V19Flags(d.link), 0x41);
    EXPECT_EQ(VDPromote(d.handle), 1);
    Received read = LastReceived(d.link, 1), write = LastReceived(d.link, 0);
    // The two headers differ only in their second word, 0 for the read and 1 for the write, and
    // only the write carries a payload.
    EXPECT_EQ(read.header, (std::vector<int32_t>{13, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(read.length, 0);
    EXPECT_EQ(write.header, (std::vector<int32_t>{13, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(write.length, 320);
  }
  // A later link learns that the first one said goodbye.
  Display again(server);
  ASSERT_GE(again.link, 0);
  EXPECT_EQ(EndsOfLinkSeen(again.link, 1), 1);
  EXPECT_EQ(V19Open("VD1 127.0.0.1 1", 0, 0), -1);  // nothing listens on port 1
}

TEST(VideoDisplay, ReducedReadTakesEverySecondLineAndPixel) {
  SubstituteServer server(Serving(0));
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  std::vector<uint8_t> buffer(50 * 50);
  const int map[1] = {2};
  VDByteChanIO(d.handle, 0, 0, 0, 100, 100, buffer.data(), 50, 50, 1, map);
  for (int k : {0, 1, 17, 49})
    for (int j : {0, 1, 30, 49}) EXPECT_EQ(buffer[k * 50 + j], Pattern(2, 2 * j + 1, 2 * k)) << k << "," << j;

  // An offset window into an interleaved buffer: map entries 0 and -1
  // leave their channels alone.
  std::vector<uint8_t> rgb(20 * 10 * 3, 0xEE);
  const int three[3] = {1, 0, -1};
  VDByteChanIO(d.handle, 0, 10, 20, 40, 20, rgb.data(), 20, 10, 3, three);
  EXPECT_EQ(rgb[(3 * 20 + 5) * 3], Pattern(1, 10 + 2 * 5 + 1, 20 + 2 * 3));
  EXPECT_EQ(rgb[(3 * 20 + 5) * 3 + 1], 0xEE);
  EXPECT_EQ(rgb[(3 * 20 + 5) * 3 + 2], 0xEE);
}

TEST(VideoDisplay, WritesGoThroughWholeOrResampled) {
  SubstituteServer server(Serving(0));
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  std::vector<uint8_t> block(4 * 2, 7);
  const int plane3[1] = {3};
  // Window and buffer are both 4 x 2, so the block goes out pixel for pixel.
  VDByteChanIO(d.handle, 1, 5, 6, 4, 2, block.data(), 4, 2, 1, plane3);
  // A 2 x 2 buffer stretched over a 4 x 4 window.
  const uint8_t small[4] = {10, 20, 30, 40};
  const int plane1[1] = {1};
  VDByteChanIO(d.handle, 1, 0, 0, 4, 4, const_cast<uint8_t*>(small), 2, 2, 1, plane1);
  std::vector<uint8_t> back(16);
  VDByteChanIO(d.handle, 0, 0, 0, 4, 4, back.data(), 4, 4, 1, plane1);
  EXPECT_EQ(back, (std::vector<uint8_t>{10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}));
  std::vector<uint8_t> three(8);
  VDByteChanIO(d.handle, 0, 5, 6, 4, 2, three.data(), 4, 2, 1, plane3);
  EXPECT_EQ(three, block);
}

TEST(VideoDisplay, ArgumentErrorsNameTheArgument) {
  SubstituteServer server(Serving(0));
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  uint8_t buffer[100];
  // The display has three planes, so 4 is the first number past the end.
  const int good[1] = {1}, bad[1] = {4};
  // Offsets run from 0 to 99, so 100 is already outside. The size cases start inside and run over:
  // 90 + 20 = 110 and 95 + 10 = 105.
  struct Case {
    int x, y, w, h, channels;
    const int* map;
    int error;
    const char* name;
  } cases[] = {
      {100, 0, 1, 1, 1, good, 62, "idbxof"}, {90, 0, 20, 1, 1, good, 133, "idbxsz"},
      {0, -1, 1, 1, 1, good, 62, "idbyof"},  {0, 95, 1, 10, 1, good, 133, "idbysz"},
      {0, 0, 1, 1, -1, good, 49, "bufchn"},  {0, 0, 1, 1, 1, bad, 21, "chnmap"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that an error left by the one before can't pass for this one's.
    imp_errno = 0;
    VDByteChanIO(d.handle, 0, c.x, c.y, c.w, c.h, buffer, 1, 1, c.channels, c.map);
    EXPECT_EQ(imp_errno, c.error) << c.name;
    EXPECT_NE(std::string(imp_errstring).find(c.name), std::string::npos) << imp_errstring;
  }
  int bogus = 0;
  // A pointer that VDAddDisplay didn't hand out must be refused by name. The last case left 21 in
  // imp_errno, so the 11 can only come from this call.
  VDByteChanIO(reinterpret_cast<FILE*>(&bogus), 0, 0, 0, 1, 1, buffer, 1, 1, 1, good);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring).find("vd_fp"), std::string::npos);
}

TEST(VideoDisplay, ScriptsArePaddedToWholeEightsWithAtLeastOneZero) {
  SubstituteServer server(Serving(VD_CAP_V6));
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  struct Case {
    const char* script;
    int padded;
  } cases[] = {{"", 8}, {"abc", 8}, {"1234567", 8}, {"12345678", 16}};
  // The padded length is (length / 8 + 1) * 8: seven characters still fit in 8 bytes with their
  // zero, while eight need 16.
  for (const Case& c : cases) {
    char* answer = VDExecuteScript(d.handle, c.script, 5);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::string(answer), std::string("RAN ") + c.script);
    std::free(answer);
    Received last = LastReceived(d.link);
    EXPECT_EQ(last.header[0], 31);
    EXPECT_EQ(last.header[1], c.padded) << c.script;
    EXPECT_EQ(last.header[2], 5);
    std::string payload(last.bytes.begin(), last.bytes.end());
    EXPECT_EQ(payload.size(), static_cast<size_t>(c.padded));
    // The payload is built from a byte range, so its zeros count: "abc" must be followed by
    // exactly five.
    EXPECT_EQ(payload.substr(std::strlen(c.script)), std::string(c.padded - std::strlen(c.script), '\0'));
  }
}

// Without the capabilities the server is not asked: local defaults.
TEST(VideoDisplay, OlderServersGetLocalDefaults) {
  SubstituteServer server(Serving(0));
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  char geosys[17] = "";
  // None of these starting values is a default, so each one checked below must have been written
  // by the call.
  double ulx = -1, pw = -1, uly = -1, ph = -1;
  VDGeorefIO(d.handle, 0, geosys, &ulx, &pw, &uly, &ph);
  EXPECT_STREQ(geosys, "PIXEL");
  EXPECT_EQ(ulx, 0.0);
  EXPECT_EQ(uly, 0.0);
  EXPECT_EQ(pw, 1.0);
  EXPECT_EQ(ph, 1.0);
  char* script = VDExecuteScript(d.handle, "x", 0);
  EXPECT_STREQ(script, "Pre-V6.0 Display ... doesn't support VDExecuteScript()");
  std::free(script);
  int32_t event[16] = {9};
  EXPECT_EQ(VDMouseEventRead(d.handle, event), 0);
  EXPECT_EQ(event[0], 0);
  EXPECT_EQ(VDPlayEvent(d.handle, "click"), 0);
  char text[64] = "";
  EXPECT_EQ(VDChanDescIO(d.handle, 0, 2, text), 0);
  EXPECT_STREQ(text, "Image plane 2 of video display.\n");
  int first = 5, second = 6, window[4] = {1, 2, 3, 4};
  char source[256] = "old";
  VDSourceIO(d.handle, 0, VD_LAYER_IMAGE, 1, &first, source, &second, window);
  EXPECT_EQ(first, 0);
  EXPECT_STREQ(source, "");
  EXPECT_EQ(window[3], 0);
  imp_errno = 0;
  VDSourceIO(d.handle, 0, VD_LAYER_DISPLAY, 0, &first, source, &second, window);
  EXPECT_EQ(imp_errno, 11);
  // Image plane 4 is past the three planes and gives 21, unlike the display layer above, which
  // gives 11.
  VDSourceIO(d.handle, 0, VD_LAYER_IMAGE, 4, &first, source, &second, window);
  EXPECT_EQ(imp_errno, 21);
  ProjInfo_t projection;
  VDGDBProjectionIO(d.handle, 0, &projection);
  EXPECT_EQ(std::string(projection.geosys).substr(0, 5), "PIXEL");
  // Only the handshake and nothing else reached the server.
  EXPECT_EQ(LastReceived(d.link).header[0], 13);
  EXPECT_EQ(LastReceived(d.link).length, 320);
}

TEST(VideoDisplay, GeoreferencingServersAreAsked) {
  SubstituteServer server(Serving(VD_CAP_GEOREF));
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  char geosys[17] = "UTM 11 D000";
  double ulx = 500000.0, pw = 30.0, uly = 4000000.0, ph = -30.0;
  VDGeorefLayer(d.handle, 1, VD_LAYER_IMAGE, 2, geosys, &ulx, &pw, &uly, &ph);
  // Overwrites the 16 characters but not the final zero, so the name can only match again if the
  // read brings it back from the server.
  std::fill(geosys, geosys + 16, 'x');
  ulx = pw = uly = ph = 0;
  VDGeorefLayer(d.handle, 0, VD_LAYER_IMAGE, 2, geosys, &ulx, &pw, &uly, &ph);
  EXPECT_EQ(std::string(geosys).substr(0, 11), "UTM 11 D000");
  EXPECT_EQ(ulx, 500000.0);
  EXPECT_EQ(pw, 30.0);
  EXPECT_EQ(uly, 4000000.0);
  EXPECT_EQ(ph, -30.0);
  EXPECT_EQ(LastReceived(d.link).header, (std::vector<int32_t>{21, 0, 2, 2, 0, 0, 0, 0}));
  char text[64] = "untouched";
  VDChanDescIO(d.handle, 0, 1, text);
  // With this capability word the local text that a server of capability 0 gets isn't filled in,
  // and the buffer stays as it was.
  EXPECT_STREQ(text, "untouched");
  imp_errno = 0;
  VDGeorefLayer(d.handle, 0, VD_LAYER_GRAPHIC, 2, geosys, &ulx, &pw, &uly, &ph);
  EXPECT_EQ(imp_errno, 23);
}

}  // namespace

}  // namespace videodisplay_test

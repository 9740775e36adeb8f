#include "base/gdbfrmts/videodisplay/videodisplay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "testsupport.h"

#include "base/low/imperror.h"
#include "base/low/v19link.h"
#include "base/proj/projinfo.h"

namespace {

// A display server for the tests: a 100 x 100 display of three image
// planes whose pixel (x, y) of plane p holds (x + 3y + 50p) mod 256. It
// answers the handshake with the capability word it was given, image
// windows, scripts (echoed back upper-cased) and georeferencing.
class DisplayServer {
 public:
  explicit DisplayServer(int capabilities) : capabilities_(capabilities) {
    listener_ = LoopbackListener(&port_);
    if (listener_ < 0) return;
    for (int p = 1; p <= 3; p++)
      for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++) pixels_[p - 1][y][x] = static_cast<uint8_t>((x + 3 * y + 50 * p) % 256);
    thread_ = std::thread([this] { Serve(); });
  }
  ~DisplayServer() {
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  uint8_t Pixel(int plane, int x, int y) const { return pixels_[plane - 1][y][x]; }
  std::vector<std::vector<int32_t>> Headers() {
    std::lock_guard<std::mutex> hold(lock_);
    return headers_;
  }
  std::string LastPayload() {
    std::lock_guard<std::mutex> hold(lock_);
    return payload_;
  }
  void Join() { thread_.join(); }

 private:
  bool Read(void* p, size_t n) {
    auto* c = static_cast<char*>(p);
    while (n > 0) {
      ssize_t got = recv(fd_, c, n, 0);
      if (got <= 0) return false;
      c += got;
      n -= got;
    }
    return true;
  }
  void Write(const void* p, size_t n) { send(fd_, p, n, MSG_NOSIGNAL); }
  void Ack(int32_t w0 = 0, int32_t w1 = 0) {
    int32_t h[8] = {w0, w1};
    Write(h, sizeof h);
  }

  void Serve() {
    fd_ = accept(listener_, nullptr, nullptr);
    std::vector<int32_t> h(8);
    while (Read(h.data(), 32)) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        headers_.push_back(h);
      }
      if (h[0] == -1) break;
      if (h[0] == 13) {
        char status[320] = {};
        if (h[1] == 0) {
          Write(status, sizeof status);
        } else {
          Read(status, sizeof status);
          Ack(static_cast<int32_t>(0x21125150u), capabilities_);
        }
      } else if (h[0] == 7) {
        int plane = h[2], x0 = h[3], y0 = h[4], w = h[5], rows = h[6];
        std::vector<uint8_t> window(static_cast<size_t>(w) * rows);
        if (h[1] == 0) {
          for (int y = 0; y < rows; y++)
            for (int x = 0; x < w; x++) window[y * w + x] = pixels_[plane - 1][y0 + y][x0 + x];
          Write(window.data(), window.size());
        } else {
          Read(window.data(), window.size());
          for (int y = 0; y < rows; y++)
            for (int x = 0; x < w; x++) pixels_[plane - 1][y0 + y][x0 + x] = window[y * w + x];
          Ack();
        }
      } else if (h[0] == 31) {
        std::string script(h[1], '\0');
        Read(&script[0], script.size());
        {
          std::lock_guard<std::mutex> hold(lock_);
          payload_ = script;
        }
        std::string answer = "RAN " + std::string(script.c_str());
        Ack(static_cast<int32_t>(answer.size()));
        Write(answer.data(), answer.size());
      } else if (h[0] == 21 && h[1] == 0) {
        char name[16];
        std::memset(name, ' ', 16);
        std::memcpy(name, "UTM 11 D000", 11);
        double block[8] = {500000.0, 30.0, 4000000.0, -30.0};
        Write(name, 16);
        Write(block, sizeof block);
      }
    }
    close(fd_);
  }

  int capabilities_;
  int listener_ = -1;
  int fd_ = -1;
  int port_ = 0;
  uint8_t pixels_[3][100][100];
  std::mutex lock_;
  std::vector<std::vector<int32_t>> headers_;
  std::string payload_;
  std::thread thread_;
};

// A display of the test server, opened over a V19 link.
struct Display {
  explicit Display(DisplayServer& server) {
    link = V19Open(("VD1 127.0.0.1 " + std::to_string(server.port())).c_str(), 0, 0);
    if (link >= 0) handle = VDAddDisplay(link, VD_KIND_V19, 100, 100, 3, 1);
  }
  ~Display() {
    VDRemoveDisplay(handle);
    if (link >= 0) V19Close(link);
  }
  int link = -1;
  FILE* handle = nullptr;
};

TEST(VideoDisplay, HandshakeKeepsTheCapabilityWordAndCloseEndsTheLink) {
  DisplayServer server(0x41);
  {
    Display d(server);
    ASSERT_NE(d.handle, nullptr);
    EXPECT_EQ(V19Flags(d.link), 0x41);
    EXPECT_EQ(VDPromote(d.handle), 1);
  }
  server.Join();
  auto headers = server.Headers();
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0][0], 13);
  EXPECT_EQ(headers[0][1], 0);
  EXPECT_EQ(headers[1][1], 1);
  EXPECT_EQ(headers[2][0], -1);
  EXPECT_EQ(V19Open("VD1 127.0.0.1 1", 0, 0), -1);  // nothing listens on port 1
}

TEST(VideoDisplay, ReducedReadTakesEverySecondLineAndPixel) {
  DisplayServer server(0);
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  std::vector<uint8_t> buffer(50 * 50);
  const int map[1] = {2};
  VDByteChanIO(d.handle, 0, 0, 0, 100, 100, buffer.data(), 50, 50, 1, map);
  for (int k : {0, 1, 17, 49})
    for (int j : {0, 1, 30, 49}) EXPECT_EQ(buffer[k * 50 + j], server.Pixel(2, 2 * j + 1, 2 * k)) << k << "," << j;

  // An offset window into an interleaved buffer: map entries 0 and -1
  // leave their channels alone.
  std::vector<uint8_t> rgb(20 * 10 * 3, 0xEE);
  const int three[3] = {1, 0, -1};
  VDByteChanIO(d.handle, 0, 10, 20, 40, 20, rgb.data(), 20, 10, 3, three);
  EXPECT_EQ(rgb[(3 * 20 + 5) * 3], server.Pixel(1, 10 + 2 * 5 + 1, 20 + 2 * 3));
  EXPECT_EQ(rgb[(3 * 20 + 5) * 3 + 1], 0xEE);
  EXPECT_EQ(rgb[(3 * 20 + 5) * 3 + 2], 0xEE);
}

TEST(VideoDisplay, WritesGoThroughWholeOrResampled) {
  DisplayServer server(0);
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  std::vector<uint8_t> block(4 * 2, 7);
  const int plane3[1] = {3};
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
  DisplayServer server(0);
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  uint8_t buffer[100];
  const int good[1] = {1}, bad[1] = {4};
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
    imp_errno = 0;
    VDByteChanIO(d.handle, 0, c.x, c.y, c.w, c.h, buffer, 1, 1, c.channels, c.map);
    EXPECT_EQ(imp_errno, c.error) << c.name;
    EXPECT_NE(std::string(imp_errstring).find(c.name), std::string::npos) << imp_errstring;
  }
  int bogus = 0;
  VDByteChanIO(reinterpret_cast<FILE*>(&bogus), 0, 0, 0, 1, 1, buffer, 1, 1, 1, good);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring).find("vd_fp"), std::string::npos);
}

TEST(VideoDisplay, ScriptsArePaddedToWholeEightsWithAtLeastOneZero) {
  DisplayServer server(VD_CAP_V6);
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  struct Case {
    const char* script;
    int padded;
  } cases[] = {{"", 8}, {"abc", 8}, {"1234567", 8}, {"12345678", 16}};
  for (const Case& c : cases) {
    char* answer = VDExecuteScript(d.handle, c.script, 5);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::string(answer), std::string("RAN ") + c.script);
    std::free(answer);
    auto last = server.Headers().back();
    EXPECT_EQ(last[0], 31);
    EXPECT_EQ(last[1], c.padded) << c.script;
    EXPECT_EQ(last[2], 5);
    std::string payload = server.LastPayload();
    EXPECT_EQ(payload.size(), static_cast<size_t>(c.padded));
    EXPECT_EQ(payload.substr(std::strlen(c.script)), std::string(c.padded - std::strlen(c.script), '\0'));
  }
}

// Without the capabilities the server is not asked: local defaults.
TEST(VideoDisplay, OlderServersGetLocalDefaults) {
  DisplayServer server(0);
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  char geosys[17] = "";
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
  VDSourceIO(d.handle, 0, VD_LAYER_IMAGE, 4, &first, source, &second, window);
  EXPECT_EQ(imp_errno, 21);
  ProjInfo_t projection;
  VDGDBProjectionIO(d.handle, 0, &projection);
  EXPECT_EQ(std::string(projection.geosys).substr(0, 5), "PIXEL");
  // Only the handshake and nothing else reached the server.
  EXPECT_EQ(server.Headers().size(), 2u);
}

TEST(VideoDisplay, GeoreferencingServersAreAsked) {
  DisplayServer server(VD_CAP_GEOREF);
  Display d(server);
  ASSERT_NE(d.handle, nullptr);
  char geosys[17] = "";
  double ulx = 0, pw = 0, uly = 0, ph = 0;
  VDGeorefLayer(d.handle, 0, VD_LAYER_IMAGE, 2, geosys, &ulx, &pw, &uly, &ph);
  EXPECT_EQ(std::string(geosys).substr(0, 11), "UTM 11 D000");
  EXPECT_EQ(ulx, 500000.0);
  EXPECT_EQ(ph, -30.0);
  auto last = server.Headers().back();
  EXPECT_EQ(last, (std::vector<int32_t>{21, 0, 2, 2, 0, 0, 0, 0}));
  char text[64] = "untouched";
  VDChanDescIO(d.handle, 0, 1, text);
  EXPECT_STREQ(text, "untouched");
  imp_errno = 0;
  VDGeorefLayer(d.handle, 0, VD_LAYER_GRAPHIC, 2, geosys, &ulx, &pw, &uly, &ph);
  EXPECT_EQ(imp_errno, 23);
}

}  // namespace

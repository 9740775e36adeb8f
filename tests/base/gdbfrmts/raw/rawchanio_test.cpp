/*
 * Drives raw raster channel, bitmap, line-function and tile transfers against small temporary
 * files and compares the results with positions and values worked out here, apart from the
 * library. A test typically writes a known pattern, moves a window through one of the IO calls,
 * then looks at the buffer, at the bytes on disk, or both. Sample and Position supply the expected
 * bytes and their offsets. Transfers run inside IMPTrap, which yields false when the call raises
 * an error and leaves the number in imp_errno. Writes may stay in memory, so tests close or sync
 * the handle before they rely on file contents.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawinternal.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "rawtestutil.h"
#include "testsupport.h"

namespace rawchanio_test {

using namespace rawtest;

namespace {

// Sample bytes of a value in a channel's on-disk form.
std::string Sample(int type, double v, int swapped) {
  std::string s;
  // Both two-byte types share one branch, because going through int keeps the two's complement
  // bits: -5 becomes FF FB, or FB FF once swapped. Bytes are built most significant first by
  // shifting, so the result does not depend on the host's byte order.
  if (type == 1) {
    s = std::string(1, static_cast<char>(static_cast<int>(v)));
  } else if (type == 2 || type == 3) {
    int i = static_cast<int>(v);
    s = {static_cast<char>((i >> 8) & 0xFF), static_cast<char>(i & 0xFF)};
  } else {
    float f = static_cast<float>(v);
    // Copying the bits into an integer gives the float's exact pattern without breaking aliasing
    // rules, and lets the shifts below pick bytes by significance.
    uint32_t b;
    std::memcpy(&b, &f, 4);
    s = {static_cast<char>(b >> 24), static_cast<char>(b >> 16), static_cast<char>(b >> 8), static_cast<char>(b)};
  }
  // Reversal turns the string into least-significant-first order; for a one-byte sample it changes
  // nothing.
  if (swapped) s = std::string(s.rbegin(), s.rend());
  return s;
}

// The default layout's position of a sample, computed here independently.
int64_t Position(int interleaving, int type, int pixels, int lines, int channels, int c, int x, int y) {
  // Bytes per sample: 1 for type 1, 4 for type 4 and 2 for types 2 and 3. Channels count from 1,
  // lines and samples from 0. With 7 x 5 pixels, 3 one-byte channels, c = 2, x = 4 and y = 1, the
  // offsets are (7+4)*3+1 = 34 by pixel, (3+1)*7+4 = 32 by line and (5+1)*7+4 = 46 by band. The
  // 64-bit factors keep the products from overflowing int.
  const int64_t p = type == 1 ? 1 : type == 4 ? 4 : 2;
  switch (interleaving) {
    case 0:
      return ((int64_t{y} * pixels + x) * channels + (c - 1)) * p;
    case 1:
      return ((int64_t{y} * channels + (c - 1)) * pixels + x) * p;
    default:
      return ((int64_t{c - 1} * lines + y) * pixels + x) * p;
  }
}

// Gives each sample of the 7 x 5 x 3 image its own value, since y * 8 + x stays at or below 38 and
// so never reaches the channel step of 50. The largest, 188, still fits one byte. Channel 2 goes
// negative for type 2 to exercise the sign, and type 4 gets a quarter, which a float holds
// exactly.
double Value(int type, int c, int x, int y) {
  double v = c * 50 + y * 8 + x;
  return type == 2 && c == 2 ? -v : type == 4 ? v + 0.25 : v;
}

// Writes through the real-valued buffer and reads through the integer one, so each type is
// converted in both directions. The bytes are checked in between; a write and a read that shared
// the same wrong layout would otherwise cancel out.
TEST_F(RawChanIOTest, EveryTypeAndInterleavingRoundTripsThroughTheFile) {
  const int W = 7, H = 5, N = 3;
  const char* layouts[] = {"PIXEL", "LINE", "BAND"};
  for (int type = 1; type <= 4; ++type) {
    for (int il = 0; il <= 2; ++il) {
      SCOPED_TRACE(std::to_string(type) + " " + layouts[il]);
      std::string path = dir_.file("all.img");
      FILE* fp = RawCreate(path.c_str(), W, H, N, type, layouts[il]);
      ASSERT_NE(fp, nullptr) << ErrText();
      std::vector<float> values(W * H * N);
      // Buffers are interleaved by pixel whatever the file's layout: the N list entries of one
      // pixel lie side by side, which is why the index is (y * W + x) * N + c - 1.
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          for (int c = 1; c <= N; ++c) values[(y * W + x) * N + c - 1] = static_cast<float>(Value(type, c, x, y));
      const int all[3] = {1, 2, 3};
      ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 1, 0, 0, W, H, values.data(), W, H, N, all); }));
      RawClose(fp);

      // Every sample where the layout puts it, least significant byte first.
      std::string bytes = ReadFile(path);
      for (int c = 1; c <= N; ++c)
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) {
            std::string want = Sample(type, Value(type, c, x, y), 1);
            int64_t at = Position(il, type, W, H, N, c, x, y);
            ASSERT_EQ(bytes.substr(static_cast<size_t>(at), want.size()), want) << c << " " << x << " " << y;
          }

      // Read back through the data access layer's open, two channels in
      // another order.
      FILE* in = GDBOpen(path.c_str(), "r");
      // Only the path and mode are given here, so size, type and interleaving have to be recovered
      // from what RawCreate left on disk.
      ASSERT_NE(in, nullptr) << ErrText();
      std::vector<int32_t> got(W * H * 2, -999);
      // The order of the list decides the order in the buffer: element 0 of each pixel comes from
      // channel 3 and element 1 from channel 2.
      const int list[2] = {3, 2};
      ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(in, 0, 0, 0, W, H, got.data(), W, H, 2, list); }));
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          // The cast drops the quarter of type 4 toward zero, so a stored 150.25 must be read into
          // an integer buffer as 150.
          EXPECT_EQ(got[(y * W + x) * 2], static_cast<int32_t>(Value(type, 3, x, y)));
          EXPECT_EQ(got[(y * W + x) * 2 + 1], static_cast<int32_t>(Value(type, 2, x, y)));
        }
      GDBCloseHandle(in);
    }
  }
}

TEST_F(RawChanIOTest, ByteOrderFlagDecidesHowSamplesRead) {
  // The file holds the bytes 34 12. Straight after RawOpen they read as 0x1234, least significant
  // byte first; clearing the channel's swap flag makes the same bytes read as 0x3412, and setting
  // it again restores the first answer.
  std::string path = dir_.file("order.img");
  WriteFile(path, std::string("\x34\x12", 2));
  FILE* fp = RawOpen(path.c_str(), "r", 1, 1, 1, 3, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  const int one = 1;
  int32_t v = 0;
  ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(fp, 0, 0, 0, 1, 1, &v, 1, 1, 1, &one); }));
  EXPECT_EQ(v, 0x1234);
  ASSERT_TRUE(IMPTrap([&] { RawSetChanByteSwap(fp, 1, 0); }));
  ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(fp, 0, 0, 0, 1, 1, &v, 1, 1, 1, &one); }));
  EXPECT_EQ(v, 0x3412);
  // Reading twice reverses nothing twice.
  ASSERT_TRUE(IMPTrap([&] { RawSetChanByteSwap(fp, 1, 1); }));
  // One file line fills two buffer rows here. If the swap were done in place on a loaded line and
  // repeated for the second row, twice[1] would come out as 0x3412.
  int32_t twice[2] = {};
  ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(fp, 0, 0, 0, 1, 1, twice, 1, 2, 1, &one); }));
  EXPECT_EQ(twice[0], 0x1234);
  EXPECT_EQ(twice[1], 0x1234);
}

// A 32R channel whose samples hold line * 1000 + sample.
std::string GridFile(const TempDir& dir, int pixels, int lines) {
  std::string bytes;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x) bytes += Sample(4, y * 1000 + x, 1);
  std::string path = dir.file("grid.img");
  WriteFile(path, bytes);
  return path;
}

TEST_F(RawChanIOTest, WindowsAreSampledAtTheCentresOfTheBufferPixels) {
  std::string path = GridFile(dir_, 120, 120);
  FILE* fp = RawOpen(path.c_str(), "r+", 120, 120, 1, 4, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  const int one = 1;
  // 100 x 100 into 50 x 50: lines and samples 11, 13, ..., 109.
  std::vector<float> half(50 * 50);
  ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 0, 10, 10, 100, 100, half.data(), 50, 50, 1, &one); }));
  for (int r = 0; r < 50; ++r)
    for (int c = 0; c < 50; ++c) ASSERT_EQ(half[r * 50 + c], (11 + 2 * r) * 1000 + 11 + 2 * c) << r << " " << c;
  // 2 x 2 into 5 x 5 repeats lines 0, 0, 1, 1, 1 and samples alike.
  std::vector<float> grown(25);
  ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 0, 3, 7, 2, 2, grown.data(), 5, 5, 1, &one); }));
  // Index r of 5 maps to (2r + 1) * 2 / 10 in integer division: 2/10, 6/10, 10/10, 14/10 and 18/10
  // give 0, 0, 1, 1, 1.
  const int pick[5] = {0, 0, 1, 1, 1};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(grown[r * 5 + c], (7 + pick[r]) * 1000 + 3 + pick[c]);

  // Writing 4 x 4 from 2 x 2 replicates; writing 4 lines from 8 rows takes
  // rows 1, 3, 5, 7.
  float small[4] = {1, 2, 3, 4};
  // When writing, the rule runs from the file side: file line k takes buffer row (2k + 1) * 2 / 8,
  // which is 0, 0, 1, 1 for k = 0 to 3. Each file sample in the window therefore gets a value,
  // even when the buffer is smaller.
  ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 1, 0, 0, 4, 4, small, 2, 2, 1, &one); }));
  std::vector<float> back(16);
  ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 0, 0, 0, 4, 4, back.data(), 4, 4, 1, &one); }));
  EXPECT_EQ(back, (std::vector<float>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  float tall[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 1, 50, 0, 1, 4, tall, 1, 8, 1, &one); }));
  float column[4] = {};
  ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 0, 50, 0, 1, 4, column, 1, 4, 1, &one); }));
  EXPECT_EQ(std::vector<float>(column, column + 4), (std::vector<float>{11, 13, 15, 17}));
  // Samples beside the window stay as they were.
  float beside = 0;
  ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 0, 4, 0, 1, 1, &beside, 1, 1, 1, &one); }));
  EXPECT_EQ(beside, 4);
}

// Windows of every shape written into and read from a file wide enough
// that narrow windows load line by line and wide ones several lines at a
// time, at edges that fall inside 512-byte blocks: every byte of the file
// and every element read back must be what a plain model of the layout and
// of nearest sampling gives.
TEST_F(RawChanIOTest, WindowsOfEveryShapeMatchAModelOfTheLayout) {
  const int W = 12000, H = 40, N = 3;
  struct Window {
    int x, y, w, h, bw, bh;
    std::vector<int> list;
  };
  // The windows are applied in turn to one file and one model, so later ones overwrite parts of
  // earlier ones, and each read also checks that older data around them survived. Reordering them
  // changes the data but not the rule being checked.
  const Window windows[] = {
      {0, 0, W, H, W, H, {1, 2, 3}},        // the whole image: whole pixel rows
      {3, 5, 100, 30, 100, 30, {1, 2, 3}},  // narrow: line by line in the wider layouts
      {1, 2, W - 1, 20, W - 1, 20, {3, 1, 2}},
      {700, 20, 33, 17, 66, 34, {3, 1}},  // enlarged
      {0, 0, W, H, 500, 20, {2}},         // reduced
      {0, 7, W, 9, W, 9, {2}},            // whole lines of one channel
      {511, 30, 514, 3, 514, 3, {2, 3}},  // edges inside blocks
      {W - 1, H - 1, 1, 1, 1, 1, {1, 2, 3}},
  };
  const char* layouts[] = {"PIXEL", "LINE", "BAND"};
  for (int type : {1, 3}) {
    const int p = type == 1 ? 1 : 2;
    for (int il = 0; il <= 2; ++il) {
      SCOPED_TRACE(std::to_string(type) + " " + layouts[il]);
      std::string path = dir_.file("model.img");
      FILE* fp = RawCreate(path.c_str(), W, H, N, type, layouts[il]);
      ASSERT_NE(fp, nullptr) << ErrText();
      RawCloser closer(fp);
      // Starts as zeros and has the size of the whole image, so samples that no window has written
      // must read back as zero.
      std::string model(static_cast<size_t>(W) * H * N * p, '\0');
      auto at = [&](int c, int x, int y) { return static_cast<size_t>(Position(il, type, W, H, N, c, x, y)); };
      auto sample = [&](int c, int x, int y) {
        size_t i = at(c, x, y);
        // The casts to uint8_t come before widening; without them a char of 0x80 or more could be
        // sign-extended and spoil the joined 16-bit value. The low byte comes first, as on disk.
        return p == 1 ? static_cast<uint8_t>(model[i])
                      : static_cast<int32_t>(static_cast<uint8_t>(model[i]) | static_cast<uint8_t>(model[i + 1]) << 8);
      };
      uint32_t seed = 1;
      for (const Window& win : windows) {
        SCOPED_TRACE(std::to_string(win.x) + "," + std::to_string(win.y) + " " + std::to_string(win.w) + "x" +
                     std::to_string(win.h) + " -> " + std::to_string(win.bw) + "x" + std::to_string(win.bh));
        const int n = static_cast<int>(win.list.size());
        const size_t elements = static_cast<size_t>(win.bw) * win.bh * n;
        std::vector<uint8_t> bytes(elements);
        std::vector<int32_t> ints(elements);
        for (size_t i = 0; i < elements; ++i) {
          // A fixed seed and a linear congruential step make the data repeatable from run to run.
          // The value is shifted by 8 before use because the lowest bits of such a generator
          // repeat after very short cycles. The modulus keeps each value inside the sample type,
          // so clamping never enters this comparison.
          seed = seed * 1103515245u + 12345u;
          ints[i] = static_cast<int32_t>((seed >> 8) % (p == 1 ? 256 : 65536));
          bytes[i] = static_cast<uint8_t>(ints[i]);
        }
        ASSERT_TRUE(IMPTrap([&] {
          if (p == 1)
            RawByteChanIO(fp, 1, win.x, win.y, win.w, win.h, bytes.data(), win.bw, win.bh, n, win.list.data());
          else
            RawIntChanIO(fp, 1, win.x, win.y, win.w, win.h, ints.data(), win.bw, win.bh, n, win.list.data());
        })) << ErrText();
        for (int k = 0; k < win.h; ++k)
          for (int i = 0; i < win.w; ++i)
            for (int li = 0; li < n; ++li) {
              const int64_t row = (2 * int64_t{k} + 1) * win.bh / (2 * int64_t{win.h});
              const int64_t col = (2 * int64_t{i} + 1) * win.bw / (2 * int64_t{win.w});
              const int32_t v = ints[static_cast<size_t>((row * win.bw + col) * n + li)];
              const size_t to = at(win.list[static_cast<size_t>(li)], win.x + i, win.y + k);
              model[to] = static_cast<char>(v & 0xFF);
              if (p == 2) model[to + 1] = static_cast<char>(v >> 8);
            }
        // Read back at another size where the window allows it.
        const int rw = win.w > 1 ? win.w / 2 + 1 : 2, rh = win.h > 1 ? win.h / 2 + 1 : 2;
        for (auto [bw, bh] : {std::pair<int, int>{win.w, win.h}, std::pair<int, int>{rw, rh}}) {
          const size_t count = static_cast<size_t>(bw) * bh * n;
          std::vector<uint8_t> gotBytes(count, 0xEE);
          std::vector<int32_t> gotInts(count, -1);
          ASSERT_TRUE(IMPTrap([&] {
            if (p == 1)
              RawByteChanIO(fp, 0, win.x, win.y, win.w, win.h, gotBytes.data(), bw, bh, n, win.list.data());
            else
              RawIntChanIO(fp, 0, win.x, win.y, win.w, win.h, gotInts.data(), bw, bh, n, win.list.data());
          })) << ErrText();
          for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i)
              for (int li = 0; li < n; ++li) {
                const int y = win.y + static_cast<int>((2 * int64_t{j} + 1) * win.h / (2 * int64_t{bh}));
                const int x = win.x + static_cast<int>((2 * int64_t{i} + 1) * win.w / (2 * int64_t{bw}));
                const size_t e = (static_cast<size_t>(j) * bw + i) * n + li;
                const int32_t got = p == 1 ? gotBytes[e] : gotInts[e];
                const int32_t want = sample(win.list[static_cast<size_t>(li)], x, y);
                // Millions of elements: the assertion's own machinery, in
                // unoptimised test code, runs only for the first that differs.
                if (got != want) {
                  ASSERT_EQ(got, want) << bw << "x" << bh << " " << i << "," << j << " " << li;
                }
              }
        }
      }
      // The handle is still open, so the sync has to come before the file is read by path. The
      // size test allows a longer file, since the image need not end on a block boundary:
      // 1,440,000 bytes are 2812.5 blocks of 512.
      ASSERT_EQ(RawSync(fp), 1);
      std::string file = ReadFile(path);
      ASSERT_GE(file.size(), model.size());
      EXPECT_TRUE(file.compare(0, model.size(), model) == 0);
    }
  }
}

// A window whose lines lie far apart, written into a file that ends before
// it: the file grows to the end of the 512-byte block holding the window's
// last byte, with zeros wherever nothing was written.
TEST_F(RawChanIOTest, WindowWrittenPastTheEndGrowsTheFileToItsLastBlock) {
  const int W = 20000, H = 4;
  std::string path = dir_.file("short.img");
  WriteFile(path, std::string(700, '\x11'));
  FILE* fp = RawOpen(path.c_str(), "r+", W, H, 1, 1, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(fp, nullptr) << ErrText();
  const int one = 1;
  std::vector<uint8_t> window(300 * 3);
  // Values run from 1 to 251 and are never 0, so a written byte cannot be mistaken for the zero
  // fill between the lines.
  for (size_t i = 0; i < window.size(); ++i) window[i] = static_cast<uint8_t>(i % 251 + 1);
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 1, 100, 0, 300, 3, window.data(), 300, 3, 1, &one); }));
  RawClose(fp);
  std::string want(2 * W + 400, '\0');
  want.replace(0, 700, std::string(700, '\x11'));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 300; ++x) want[static_cast<size_t>(y * W + 100 + x)] = static_cast<char>(window[y * 300 + x]);
  want.resize((want.size() + 511) / 512 * 512, '\0');
  EXPECT_TRUE(ReadFile(path) == want);
}

// Windows written one after another along the rows of a wide image, as a
// tiling pass writes them (the right and bottom edges narrower), with
// reads of windows across their seams between, before anything synced the
// file: every read sees the latest bytes, a window over others leaves its
// own, and the file ends up holding the same.
TEST_F(RawChanIOTest, WindowsWrittenInTurnReadBackAcrossTheirSeams) {
  const int W = 12000, H = 40, N = 3, side = 2300, rows = 15;
  const int list[N] = {1, 2, 3};
  for (int il : {0, 2}) {
    SCOPED_TRACE(il == 0 ? "PIXEL" : "BAND");
    const std::string path = dir_.file("tiles.img");
    FILE* fp = RawCreate(path.c_str(), W, H, N, 1, il == 0 ? "PIXEL" : "BAND");
    ASSERT_NE(fp, nullptr) << ErrText();
    RawCloser closer(fp);
    std::string model(static_cast<size_t>(W) * H * N, '\0');
    auto at = [&](int c, int x, int y) { return static_cast<size_t>(Position(il, 1, W, H, N, c, x, y)); };
    uint32_t seed = 7;
    // Changes the file and the model together, so the model always tells what the latest write
    // left. A failed assertion inside a lambda only returns from the lambda, so the test goes on
    // with the model lacking that window.
    auto write = [&](int x, int y, int w, int h) {
      std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * N);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
      ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 1, x, y, w, h, bytes.data(), w, h, N, list); })) << ErrText();
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          for (int c = 1; c <= N; ++c)
            model[at(c, x + i, y + j)] = static_cast<char>(bytes[(static_cast<size_t>(j) * w + i) * N + c - 1]);
    };
    // All channels at once, and one channel alone (read line by line).
    auto check = [&](int x, int y, int w, int h) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h));
      for (int n : {N, 1}) {
        std::vector<uint8_t> got(static_cast<size_t>(w) * h * n, 0xEE), want(got.size());
        // The list pointer is moved so that the list ends at the last entry: n = 3 starts at
        // channel 1, and n = 1 starts at list + 2, which is channel 3. The model lookup uses N - n
        // + k + 1 to name the same channel.
        ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, x, y, w, h, got.data(), w, h, n, list + N - n); })) << ErrText();
        for (int j = 0; j < h; ++j)
          for (int i = 0; i < w; ++i)
            for (int k = 0; k < n; ++k)
              want[(static_cast<size_t>(j) * w + i) * n + k] =
                  static_cast<uint8_t>(model[at(N - n + k + 1, x + i, y + j)]);
        EXPECT_TRUE(got == want) << n;
      }
    };
    for (int y = 0; y < H; y += rows)
      for (int x = 0; x < W; x += side) {
        write(x, y, std::min(side, W - x), std::min(rows, H - y));
        if (y > 0 && x > 0) check(x - side / 2, y - 5, std::min(side, W - x + side / 2), 10);
      }
    write(side / 2, rows / 2, side + 1, rows);
    check(0, 0, W, H);
    ASSERT_EQ(RawSync(fp), 1);
    std::string file = ReadFile(path);
    ASSERT_GE(file.size(), model.size());
    EXPECT_TRUE(file.compare(0, model.size(), model) == 0);
  }
}

TEST_F(RawChanIOTest, BufferKindsConvertAndClamp) {
  std::string path = dir_.file("conv.img");
  // Four signed 16-bit samples: -5, 300, 70 and 0. The first two do not fit an unsigned byte, so
  // the byte buffer must show the limits 0 and 255 in their place.
  WriteFile(path, Sample(2, -5, 1) + Sample(2, 300, 1) + Sample(2, 70, 1) + std::string(2, '\0'));
  FILE* fp = RawOpen(path.c_str(), "r+", 4, 1, 1, 2, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  const int one = 1;
  uint8_t bytes[4] = {};
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 0, 0, 4, 1, bytes, 4, 1, 1, &one); }));
  EXPECT_EQ(std::vector<int>(bytes, bytes + 3), (std::vector<int>{0, 255, 70}));
  // Reals lose their fraction toward zero and are held to the 16-bit range: -3.9 is stored as -3,
  // 70000.7 as 32767, -40000 as -32768 and 12.5 as 12.
  float reals[4] = {-3.9f, 70000.7f, -40000, 12.5f};
  ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 1, 0, 0, 4, 1, reals, 4, 1, 1, &one); }));
  int32_t ints[4] = {};
  ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(fp, 0, 0, 0, 4, 1, ints, 4, 1, 1, &one); }));
  EXPECT_EQ(std::vector<int32_t>(ints, ints + 4), (std::vector<int32_t>{-3, 32767, -32768, 12}));
}

TEST_F(RawChanIOTest, ListEntriesOfZeroLeaveTheirElementsAlone) {
  for (const char* layout : {"PIXEL", "BAND"}) {
    SCOPED_TRACE(layout);
    std::string path = dir_.file("list.img");
    FILE* fp = RawCreate(path.c_str(), 3, 2, 2, 1, layout);
    ASSERT_NE(fp, nullptr);
    RawCloser closer(fp);
    uint8_t in[12];
    for (int i = 0; i < 12; ++i) in[i] = static_cast<uint8_t>(i + 1);
    const int both[2] = {1, 2};
    ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 1, 0, 0, 3, 2, in, 3, 2, 2, both); }));
    uint8_t out[18];
    // The marker 0xEE lies outside the written values 1 to 12, so an element that was skipped can
    // be told from one that was filled. The zero entry still takes up its place in each pixel,
    // which is why the output has three elements per pixel.
    std::memset(out, 0xEE, sizeof(out));
    const int list[3] = {2, 0, 1};
    ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 0, 0, 3, 2, out, 3, 2, 3, list); }));
    for (int p = 0; p < 6; ++p) {
      EXPECT_EQ(out[p * 3], in[p * 2 + 1]);
      EXPECT_EQ(out[p * 3 + 1], 0xEE);
      EXPECT_EQ(out[p * 3 + 2], in[p * 2]);
    }
  }
}

TEST_F(RawChanIOTest, PixelInterleavedChannelsOutsideThePixelGoOneByOne) {
  // Channel 1: bytes at 0, 2, 4 ...; channel 2 redefined as a band at 100.
  std::string bytes(200, '\0');
  for (int i = 0; i < 8; ++i) bytes[i * 2] = static_cast<char>(i + 1);
  for (int i = 0; i < 8; ++i) bytes[100 + i] = static_cast<char>(50 + i);
  std::string path = dir_.file("split.img");
  WriteFile(path, bytes);
  FILE* fp = RawOpen(path.c_str(), "r", 4, 2, 2, 1, RAW_INTERLEAVE_PIXEL, 0);
  ASSERT_NE(fp, nullptr);
  RawCloser closer(fp);
  // Channel 2 now starts at byte 100 with a step of 1 byte per sample and 4 per line, while
  // channel 1 keeps its steps of 2 and 8. The two no longer share a pixel, so a single pass over
  // whole pixels could not serve both.
  ASSERT_TRUE(IMPTrap([&] { RawSetChanInfo(fp, 2, 100, 1, 4, 1, 1); }));
  uint8_t out[16];
  const int both[2] = {1, 2};
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 0, 0, 4, 2, out, 4, 2, 2, both); }));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[i * 2], i + 1);
    EXPECT_EQ(out[i * 2 + 1], 50 + i);
  }
  // Same answer through the one-pass path when both share the pixel.
  ASSERT_TRUE(IMPTrap([&] { RawSetChanInfo(fp, 2, 1, 2, 8, 1, 1); }));
  // Called directly to see whether the one-pass path accepts the request: 1 when both channels lie
  // in the same pixel, as they do again after the line above, and 0 when the list names one
  // channel twice.
  EXPECT_EQ(RawChanIO_N(fp, 0, 1, 0, 0, 4, 2, out, 4, 2, both, 2), 1);
  const int twice[2] = {1, 1};
  EXPECT_EQ(RawChanIO_N(fp, 0, 1, 0, 0, 4, 2, out, 4, 2, twice, 2), 0);
}

TEST_F(RawChanIOTest, BadRequestsAreParameterErrors) {
  std::string path = dir_.file("bad.img");
  FILE* fp = RawCreate(path.c_str(), 10, 10, 1, 1, nullptr);
  ASSERT_NE(fp, nullptr);
  RawCloser closer(fp);
  uint8_t b[400];
  const int one = 1, three = 3;
  struct Case {
    int x, y, w, h;
    const int* list;
    int error;
  };
  // A window that starts outside the image gives 62, one with no width or one that runs past the
  // edge (6 + 5 > 10) gives 133, and a channel number beyond the image's single channel gives 21.
  const Case cases[] = {
      {-1, 0, 5, 5, &one, 62}, {0, 10, 5, 1, &one, 62},  {6, 0, 5, 5, &one, 133},
      {0, 0, 0, 5, &one, 133}, {0, 0, 5, 5, &three, 21},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(IMPTrap([&] { RawByteChanIO(fp, 0, c.x, c.y, c.w, c.h, b, 5, 5, 1, c.list); }));
    EXPECT_EQ(imp_errno, c.error);
  }
  // This handle comes from fpAlloc and not from RawOpen or RawCreate, so the raw calls have no
  // image for it. It has to go back through fpDealloc and must not be closed as a stream.
  FILE* unknown = static_cast<FILE*>(fpAlloc("x", 4, nullptr));
  EXPECT_FALSE(IMPTrap([&] { RawByteChanIO(unknown, 0, 0, 0, 1, 1, b, 1, 1, 1, &one); }));
  EXPECT_EQ(imp_errno, 11);
  fpDealloc(unknown);
  // An empty buffer moves nothing.
  EXPECT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 0, 0, 5, 5, b, 0, 5, 1, &one); }));
}

TEST_F(RawChanIOTest, MemoryMappedFilesReadAndWriteInPlace) {
  const int W = 1024, H = 600;  // 1.2 MiB of 16-bit samples: large enough to map
  std::string path = dir_.file("mapped.img");
  WriteFile(path, std::string(static_cast<size_t>(W) * H * 2, '\0'));
  FILE* fp = RawOpen(path.c_str(), "r+m", W, H, 1, 3, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(fp, nullptr) << ErrText();
  ASSERT_NE(DKMMapInfo(fp, nullptr), nullptr);
  const int one = 1;
  std::vector<int32_t> window(20 * 10);
  for (size_t i = 0; i < window.size(); ++i) window[i] = static_cast<int32_t>(1000 + i);
  ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(fp, 1, 1000, 590, 20, 10, window.data(), 20, 10, 1, &one); }));
  // The channel asks for its mapping on the first transfer; a non-null pointer shows that the
  // write above went through memory and not through ordinary file calls.
  EXPECT_TRUE(RawList->Chan(1).mapAsked);
  EXPECT_NE(RawList->Chan(1).mapped, nullptr);
  std::vector<int32_t> back(window.size());
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(fp, 0, 1000, 590, 20, 10, back.data(), 20, 10, 1, &one); }));
    EXPECT_EQ(back, window);  // a swapped mapped read leaves the mapping alone
  }
  RawClose(fp);
  // On disk, least significant byte first at the band position.
  std::string bytes = ReadFile(path);
  int64_t at = (int64_t{595} * W + 1007) * 2;
  EXPECT_EQ(bytes.substr(static_cast<size_t>(at), 2), Sample(3, window[5 * 20 + 7], 1));

  // A read-only mapping is never written: the write is refused.
  FILE* ro = RawOpen(path.c_str(), "rm", W, H, 1, 3, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(ro, nullptr);
  RawCloser closer(ro);
  ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(ro, 0, 1000, 590, 20, 10, back.data(), 20, 10, 1, &one); }));
  EXPECT_EQ(back, window);
  EXPECT_FALSE(IMPTrap([&] { RawIntChanIO(ro, 1, 0, 0, 20, 10, window.data(), 20, 10, 1, &one); }));
}

TEST_F(RawChanIOTest, MappedPixelInterleavedChannelsMoveInOnePass) {
  const int W = 700, H = 600, N = 3;  // 1.26 MB
  std::string path = dir_.file("mappedpix.img");
  WriteFile(path, std::string(static_cast<size_t>(W) * H * N, '\0'));
  FILE* fp = RawOpen(path.c_str(), "r+m", W, H, N, 1, RAW_INTERLEAVE_PIXEL, 0);
  ASSERT_NE(fp, nullptr) << ErrText();
  ASSERT_NE(DKMMapInfo(fp, nullptr), nullptr);
  std::vector<uint8_t> window(30 * 20 * 2);
  for (size_t i = 0; i < window.size(); ++i) window[i] = static_cast<uint8_t>(i * 3 + 1);
  const int list[2] = {3, 1};
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 1, 650, 570, 30, 20, window.data(), 30, 20, 2, list); }));
  EXPECT_NE(RawList->Chan(3).mapped, nullptr);
  std::vector<uint8_t> back(window.size());
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 650, 570, 30, 20, back.data(), 30, 20, 2, list); }));
  EXPECT_EQ(back, window);
  // Half the size: every second line and sample from the centres.
  std::vector<uint8_t> half(15 * 10);
  const int three = 3;
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 650, 570, 30, 20, half.data(), 15, 10, 1, &three); }));
  EXPECT_EQ(half[2 * 15 + 4], window[((2 * 2 + 1) * 30 + (2 * 4 + 1)) * 2]);
  // All channels in the file's order move as whole rows of pixels.
  std::vector<uint8_t> pixels(30 * 20 * 3);
  const int all[3] = {1, 2, 3};
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 650, 570, 30, 20, pixels.data(), 30, 20, 3, all); }));
  for (int i = 0; i < 30 * 20; ++i) {
    // The window was written in the order 3, 1, so channel 1 is the second element of each pair
    // and channel 3 the first. Channel 2 was not in that list and must still hold the zeros the
    // file began with.
    ASSERT_EQ(pixels[i * 3], window[i * 2 + 1]) << i;
    ASSERT_EQ(pixels[i * 3 + 1], 0) << i;
    ASSERT_EQ(pixels[i * 3 + 2], window[i * 2]) << i;
  }
  RawClose(fp);
  std::string bytes = ReadFile(path);
  EXPECT_EQ(static_cast<uint8_t>(bytes[((int64_t{575} * W + 657) * N) + 2]), window[(5 * 30 + 7) * 2]);
  EXPECT_EQ(static_cast<uint8_t>(bytes[((int64_t{575} * W + 657) * N)]), window[(5 * 30 + 7) * 2 + 1]);
  EXPECT_EQ(bytes[((int64_t{575} * W + 657) * N) + 1], 0);
}

// ---- bitmaps ----

TEST_F(RawChanIOTest, BitmapSegmentsReadAndWriteAsBitArrays) {
  // Four lines of 16 bits at byte 10, and the same bits with the first
  // pixel in the least significant bit at byte 30, and bottom-up at 56.
  const uint8_t lines[4][2] = {{0xF0, 0x0F}, {0xAA, 0x55}, {0x80, 0x01}, {0xFF, 0x00}};
  // Mirrors the bits of a byte, so 0x83 becomes 0xC1; it is its own inverse.
  auto reverse = [](uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
      if (b & (1 << i)) r |= static_cast<uint8_t>(0x80 >> i);
    return r;
  };
  std::string bytes(64, '\0');
  for (int y = 0; y < 4; ++y)
    for (int i = 0; i < 2; ++i) {
      bytes[10 + y * 2 + i] = static_cast<char>(lines[y][i]);
      bytes[30 + y * 2 + i] = static_cast<char>(reverse(lines[y][i]));
      bytes[56 - y * 2 + i] = static_cast<char>(lines[y][i]);
    }
  std::string path = dir_.file("bits.img");
  WriteFile(path, bytes);
  FILE* fp = RawOpen(path.c_str(), "r+", 16, 4, 0, 1, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  // The three segments describe one picture in three storage forms: a line step of 16 bits, the
  // same step with the least significant bit first, and a step of -16. A read must hand back the
  // same buffer for each, with the first pixel in the most significant bit.
  EXPECT_EQ(RawSetBitmapInfo(fp, 7, 10, 16, 0), 0);
  EXPECT_EQ(RawSetBitmapInfo(fp, 8, 30, 16, 1), 0);
  EXPECT_EQ(RawSetBitmapInfo(fp, 9, 56, -16, 0), 0);
  for (int segment : {7, 8, 9}) {
    SCOPED_TRACE(segment);
    uint8_t out[8] = {};
    ASSERT_TRUE(IMPTrap([&] { RawBitmapIO(fp, 0, segment, 0, 0, 16, 4, out, 16, 4); }));
    for (int y = 0; y < 4; ++y) {
      EXPECT_EQ(out[y * 2], lines[y][0]);
      EXPECT_EQ(out[y * 2 + 1], lines[y][1]);
    }
  }
  // Bits 2..9 of line 0 (1100 0000) into 4 bits: sampling between the end
  // points takes bits 2, 4, 7 and 9.
  uint8_t small = 0;
  // Bitmap sampling includes both end points, unlike channel windows. The steps are 0, 7/3, 14/3
  // and 7, rounded to 0, 2, 5 and 7 and added to the start at bit 2. Sampling at centres would
  // have taken bits 3, 5, 7 and 9 instead.
  ASSERT_TRUE(IMPTrap([&] { RawBitmapIO(fp, 0, 7, 2, 0, 8, 1, &small, 4, 1); }));
  EXPECT_EQ(small >> 4, 0x8);
  // Writing a 4 x 1 window leaves the other bits.
  uint8_t ones = 0xF0;
  ASSERT_TRUE(IMPTrap([&] { RawBitmapIO(fp, 1, 8, 6, 2, 4, 1, &ones, 4, 1); }));
  uint8_t out[8] = {};
  ASSERT_TRUE(IMPTrap([&] { RawBitmapIO(fp, 0, 8, 0, 0, 16, 4, out, 16, 4); }));
  EXPECT_EQ(out[4], 0x83);
  EXPECT_EQ(out[5], 0xC1);
  EXPECT_EQ(ReadFile(path)[34], static_cast<char>(reverse(0x83)));

  // The refusals are told apart by number: 23 for a segment that was never defined, 133 for a
  // window starting left of the image, and 43 for an operation code other than 0 for reading or 1
  // for writing.
  EXPECT_FALSE(IMPTrap([&] { RawBitmapIO(fp, 0, 5, 0, 0, 16, 4, out, 16, 4); }));
  EXPECT_EQ(imp_errno, 23);
  EXPECT_FALSE(IMPTrap([&] { RawBitmapIO(fp, 0, 7, -1, 0, 16, 4, out, 16, 4); }));
  EXPECT_EQ(imp_errno, 133);
  EXPECT_FALSE(IMPTrap([&] { RawBitmapIO(fp, 2, 7, 0, 0, 16, 4, out, 16, 4); }));
  EXPECT_EQ(imp_errno, 43);
}

TEST_F(RawChanIOTest, MemoryBitmapsStayInTheirBuffer) {
  std::string path = dir_.file("membits.img");
  WriteFile(path, "x");
  FILE* fp = RawOpen(path.c_str(), "r+", 8, 3, 0, 1, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(fp, nullptr);
  RawCloser closer(fp);
  uint8_t memory[3] = {0x0F, 0xF0, 0x3C};
  // The segment works on the caller's array itself, as the later write showing up in memory[2]
  // proves, so the array has to stay alive as long as the segment is used.
  EXPECT_EQ(RawSetMemBitmapInfo(fp, memory, sizeof(memory), 2, 0, 8, 0), 0);
  uint8_t out[3] = {};
  ASSERT_TRUE(IMPTrap([&] { RawMemBitmapIO(fp, 0, 2, 0, 0, 8, 3, out, 8, 3); }));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0x0F, 0xF0, 0x3C}));
  uint8_t all = 0xFF;
  ASSERT_TRUE(IMPTrap([&] { RawMemBitmapIO(fp, 1, 2, 0, 2, 8, 1, &all, 8, 1); }));
  EXPECT_EQ(memory[2], 0xFF);
  EXPECT_EQ(memory[1], 0xF0);
  EXPECT_EQ(ReadFile(path), "x");
  // The read-only handle refuses writes.
  FILE* ro = RawOpen(path.c_str(), "r", 8, 3, 0, 1, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(ro, nullptr);
  RawCloser roCloser(ro);
  // The array could be written, but the handle was opened for reading only, and the mode of the
  // handle is what decides: the write ends with error 46.
  RawSetMemBitmapInfo(ro, memory, sizeof(memory), 2, 0, 8, 0);
  EXPECT_FALSE(IMPTrap([&] { RawMemBitmapIO(ro, 1, 2, 0, 0, 8, 1, &all, 8, 1); }));
  EXPECT_EQ(imp_errno, 46);
}

// ---- function and tiled channels ----

std::vector<std::vector<uint8_t>> gLines;
// Counts calls of ReadLineFunc alone. Tests reset it just before a transfer to learn how many
// lines that transfer asked for.
int gFetches = 0;

// Line numbers count from 0 and the callback copies one byte per pixel, so gLines must already
// hold that line with at least that many bytes. The result 1 reports success.
int ReadLineFunc(FILE*, intptr_t, int line, int pixels, void* buffer) {
  ++gFetches;
  std::memcpy(buffer, gLines[static_cast<size_t>(line)].data(), static_cast<size_t>(pixels));
  return 1;
}
int WriteLineFunc(FILE*, intptr_t, int line, int pixels, void* buffer) {
  std::memcpy(gLines[static_cast<size_t>(line)].data(), buffer, static_cast<size_t>(pixels));
  return 1;
}

TEST_F(RawChanIOTest, FunctionChannelsMoveWholeLines) {
  gLines.assign(100, std::vector<uint8_t>(20));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 20; ++x) gLines[y][x] = static_cast<uint8_t>(y + x);
  std::string path = dir_.file("func.img");
  WriteFile(path, "x");
  FILE* fp = RawOpen(path.c_str(), "r+", 20, 100, 2, 1, RAW_INTERLEAVE_BAND, 0);
  ASSERT_NE(fp, nullptr);
  RawCloser closer(fp);
  ASSERT_TRUE(IMPTrap([&] { FCNSetChanInfo(fp, 1, 1, 0, ReadLineFunc, WriteLineFunc, 7); }));
  // Channel 2 gets a reader but no writer, which is what makes the write to it at the end of the
  // test fail.
  ASSERT_TRUE(IMPTrap([&] { FCNSetChanInfo(fp, 2, 1, 0, ReadLineFunc, nullptr, 7); }));
  EXPECT_EQ(GetChanInfo(fp, 1).result, 0);
  // 100 lines into 10 rows fetch lines 5, 15, ..., 95 once each.
  gFetches = 0;
  uint8_t column[10];
  const int one = 1, two = 2;
  // Row r fetches line (2r + 1) * 100 / 20 = 10r + 5, and sample 3 of that line holds 10r + 5 + 3.
  // Lines between the chosen ones must not be fetched, as the count shows.
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 3, 0, 1, 100, column, 1, 10, 1, &one); }));
  EXPECT_EQ(gFetches, 10);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(column[r], 10 * r + 5 + 3);
  // A full-width write fetches nothing; ten buffer rows feed all 100 lines.
  gFetches = 0;
  std::vector<uint8_t> rows(20 * 10);
  for (int r = 0; r < 10; ++r) std::fill(rows.begin() + r * 20, rows.begin() + r * 20 + 20, static_cast<uint8_t>(r));
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 1, 0, 0, 20, 100, rows.data(), 20, 10, 1, &one); }));
  EXPECT_EQ(gFetches, 0);
  EXPECT_EQ(gLines[37][5], 3);
  EXPECT_FALSE(IMPTrap([&] { RawByteChanIO(fp, 1, 0, 0, 20, 1, rows.data(), 20, 1, 1, &two); }));
  EXPECT_NE(ErrText().find("Can't write to channel 2"), std::string::npos) << ErrText();
}

TEST_F(RawChanIOTest, TiledChannelsKeepTheirTilesInTheFile) {
  std::string path = dir_.file("tiled.img");
  FILE* fp = RawCreate(path.c_str(), 40, 30, 2, 1, "TILED16");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<uint8_t> image(40 * 30 * 2);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  const int both[2] = {1, 2}, one = 1;
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 1, 0, 0, 40, 30, image.data(), 40, 30, 2, both); }));
  // A partial window written over it, then all read back after a reopen.
  uint8_t patch[6] = {1, 2, 3, 4, 5, 6};
  // Samples 15 to 17 cross from tile column 0 into column 1 at 16, so one small write has to
  // change two tiles and keep the rest of both.
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 1, 15, 14, 3, 2, patch, 3, 2, 1, &one); }));
  for (int y = 14; y < 16; ++y)
    for (int x = 15; x < 18; ++x) image[(y * 40 + x) * 2] = patch[(y - 14) * 3 + (x - 15)];
  RawClose(fp);
  // Pixel (17, 3) of channel 1 lies in tile column 1 of row 0, at (1, 3).
  EXPECT_EQ(static_cast<uint8_t>(ReadFile(path)[256 + 3 * 16 + 1]), image[(3 * 40 + 17) * 2]);
  FILE* in = GDBOpen(path.c_str(), "r");
  ASSERT_NE(in, nullptr) << ErrText();
  std::vector<uint8_t> back(image.size());
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(in, 0, 0, 0, 40, 30, back.data(), 40, 30, 2, both); }));
  EXPECT_EQ(back, image);
  std::vector<uint8_t> one1(40 * 30);
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(in, 0, 0, 0, 40, 30, one1.data(), 40, 30, 1, &one); }));
  for (size_t i = 0; i < one1.size(); ++i) ASSERT_EQ(one1[i], image[i * 2]);
  GDBCloseHandle(in);
}

TEST_F(RawChanIOTest, TileCacheEvictsTheLeastRecentlyUsedTile) {
  std::string path = dir_.file("lru.img");
  FILE* fp = RawCreate(path.c_str(), 300, 512, 1, 1, "TILED100");
  ASSERT_NE(fp, nullptr);
  RawCloser closer(fp);
  // 3 tiles across: one row of tiles fits the cache.
  EXPECT_EQ(RawList->Chan(1).tiles->SlotCount(), 3);
  // With three slots, A, B and C fill the cache. The second use of A makes B the oldest, so D has
  // to take B's slot; without that use A would be the one to go. Each pointer is used at once,
  // because a later call can evict a tile.
  ASSERT_TRUE(IMPTrap([&] {
    RawUpdateTile(fp, 1, 0, 0)[0] = 11;  // A, modified
    RawGetTile(fp, 1, 1, 0);             // B
    RawGetTile(fp, 1, 2, 0);             // C
    RawGetTile(fp, 1, 0, 0);             // A again
    RawUpdateTile(fp, 1, 0, 1)[0] = 22;  // D evicts B
  }));
  const RawTileCache* t = RawList->Chan(1).tiles.get();
  // Sorted because the slot a tile sits in does not matter here. The keys join row and column as
  // row * 65536 + column: A is 0, C is 2 and D, in row 1, is 65536; B's key 1 is gone.
  std::vector<int64_t> keys(t->keys.begin(), t->keys.end());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int64_t>{0, 2, 65536}));
  EXPECT_EQ(ReadFile(path).size(), 1u);  // nothing written yet
  // The expected answer 3 equals the number of tiles in the cache, C included, although only A and
  // D were obtained through RawUpdateTile.
  ASSERT_TRUE(IMPTrap([&] { EXPECT_EQ(RawSyncTiles(fp, 1), 3); }));
  std::string bytes = ReadFile(path);
  ASSERT_GE(bytes.size(), 30000u + 1);
  EXPECT_EQ(bytes[0], 11);
  EXPECT_EQ(bytes[30000], 22);  // tile (0, 1) is the fourth tile
}

// ---- 64-bit positions ----

TEST_F(RawChanIOTest, SparseMultiGigabyteFileWindowNearItsEnd) {
  const int W = 40000, H = 40000;  // three 1.6 GB bands: 4.8 GB, sparse
  std::string path = dir_.file("sparse.img");
  WriteFile(path, "");
  // Extending the empty file gives it its full length, with zeros where nothing is written. The
  // factor is 64-bit because 4,800,000,000 exceeds what 32 bits can hold.
  std::filesystem::resize_file(path, uint64_t{3} * W * H);
  // The file has no header, so this line is where GDBOpen finds the image size and the number of
  // channels.
  WriteAux(path, {"RawDefinition: 40000 40000 3"});
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<uint8_t> window(64 * 64);
  for (size_t i = 0; i < window.size(); ++i) window[i] = static_cast<uint8_t>(i % 251 + 1);
  const int three = 3;
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 1, W - 64, H - 64, 64, 64, window.data(), 64, 64, 1, &three); }));
  std::vector<uint8_t> back(window.size());
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, W - 64, H - 64, 64, 64, back.data(), 64, 64, 1, &three); }));
  EXPECT_EQ(back, window);
  GDBCloseHandle(fp);
  // Checked from outside: the last sample of the file is the window's last.
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  uint8_t last = 0, first = 0;
  // The offsets are 4,799,999,999 and 4,797,479,936, both above 2^32, so a position cut to 32 bits
  // anywhere on the way would have put the window elsewhere. The pattern's first and last bytes
  // are 1 and 80, not the zeros of unwritten space.
  EXPECT_EQ(pread(fd, &last, 1, int64_t{3} * W * H - 1), 1);
  EXPECT_EQ(pread(fd, &first, 1, int64_t{2} * W * H + int64_t{H - 64} * W + (W - 64)), 1);
  close(fd);
  EXPECT_EQ(last, window.back());
  EXPECT_EQ(first, window.front());
}

}  // namespace

}  // namespace rawchanio_test

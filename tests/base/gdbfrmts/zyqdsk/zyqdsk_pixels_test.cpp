// Channel transfers of ZYQDSK files in every layout and sample type,
// linked channels, write locks and positions beyond 4 GiB.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_pixels_test {

namespace {

using zyqtest::NoGeoref;

const int kW = 13, kH = 7;

// The value written to channel c (1 8U, 2 16S, 3 16U, 4 32R) at (x, y).
float Value(int c, int x, int y) {
  switch (c) {
    case 1:
      return static_cast<float>((x * 17 + y * 5) % 256);
    case 2:
      return static_cast<float>(x * 1000 - y * 3000);  // negative too
    case 3:
      return static_cast<float>(x * 5000 + y);
    default:
      return static_cast<float>(x) * 0.5f - static_cast<float>(y) * 2.25f;
  }
}

// Native-order sample c at (x, y) of a file in the given byte order.
double Decode(const std::string& bytes, size_t at, int type, bool bigEndian) {
  unsigned char b[4];
  int n = type == 1 ? 1 : type == 4 ? 4 : 2;
  for (int i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(bytes[at + (bigEndian ? n - 1 - i : i)]);
  switch (type) {
    case 1:
      return b[0];
    case 2:
      return static_cast<int16_t>(b[0] | b[1] << 8);
    case 3:
      return static_cast<uint16_t>(b[0] | b[1] << 8);
    default: {
      float f;
      std::memcpy(&f, b, 4);
      return f;
    }
  }
}

TEST(ZyqdskPixels, EveryLayoutAndTypeWithConversions) {
  TempDir dir;
  NoGeoref noGeoref;
  for (const char* layout : {"BAND", "PIXEL", "FILE"}) {
    SCOPED_TRACE(layout);
    std::string path = dir.file(std::string(layout) + ".zyq");
    FILE* fp = IDBCreate(path.c_str(), kW, kH, 1, 1, 1, 1, layout);
    ASSERT_NE(fp, nullptr) << imp_errstring;
    const int all[] = {1, 2, 3, 4};
    std::vector<float> real(kW * kH * 4);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int c = 1; c <= 4; ++c) real[(y * kW + x) * 4 + (c - 1)] = Value(c, x, y);
    IDBRealChanIO(fp, 1, 0, 0, kW, kH, real.data(), kW, kH, 4, all);
    ASSERT_EQ(imp_errno, 0) << imp_errstring;

    std::vector<float> back(real.size(), -99);
    IDBRealChanIO(fp, 0, 0, 0, kW, kH, back.data(), kW, kH, 4, all);
    EXPECT_EQ(back, real);
    // Integers truncate reals; bytes are clamped to 0..255.
    std::vector<int32_t> ints(real.size());
    IDBIntChanIO(fp, 0, 0, 0, kW, kH, ints.data(), kW, kH, 4, all);
    std::vector<uint8_t> bytes(real.size());
    IDBByteChanIO(fp, 0, 0, 0, kW, kH, bytes.data(), kW, kH, 4, all);
    for (size_t i = 0; i < real.size(); ++i) {
      EXPECT_EQ(ints[i], static_cast<int32_t>(std::trunc(real[i]))) << i;
      double clamped = std::min(255.0, std::max(0.0, std::trunc(static_cast<double>(real[i]))));
      EXPECT_EQ(bytes[i], static_cast<uint8_t>(clamped)) << i;
    }
    // A window resampled to a smaller buffer, one channel, with a -1 entry
    // left alone.
    const int pair[] = {-1, 2};
    std::vector<int32_t> sampled(2 * 3 * 2, 777);
    IDBIntChanIO(fp, 0, 2, 1, 6, 4, sampled.data(), 3, 2, 2, pair);
    EXPECT_EQ(sampled[0], 777);
    EXPECT_EQ(sampled[1], static_cast<int32_t>(Value(2, 3, 2)));
    IDBClose(fp);

    // The samples where the format puts them, seen from outside.
    zyqtest::File f(path);
    const int sizes[] = {1, 2, 2, 4};
    for (int c = 1; c <= 4; ++c)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          double got;
          if (std::strcmp(layout, "FILE") == 0) {
            std::string raw = zyqtest::Slurp(dir.file(std::string(layout) + ".00" + std::to_string(c)));
            got = Decode(raw, static_cast<size_t>((y * kW + x) * sizes[c - 1]), c, true);
          } else if (std::strcmp(layout, "BAND") == 0) {
            size_t at = f.Block(f.h.dataStart);
            for (int k = 1; k < c; ++k) at += static_cast<size_t>(kW * kH * sizes[k - 1]);
            got = Decode(f.bytes, at + static_cast<size_t>((y * kW + x) * sizes[c - 1]), c, false);
          } else {
            size_t at = f.Block(f.h.dataStart) + static_cast<size_t>(y) * 512 + static_cast<size_t>(x) * 9;
            for (int k = 1; k < c; ++k) at += static_cast<size_t>(sizes[k - 1]);
            got = Decode(f.bytes, at, c, false);
          }
          ASSERT_EQ(got, Value(c, x, y)) << c << " " << x << " " << y;
        }
  }
}

// Pixel-interleaved files whose pixels are wider than four bytes, written
// and read one channel at a time into buffers of that channel alone.
TEST(ZyqdskPixels, WidePixelsOneChannelAtATime) {
  TempDir dir;
  NoGeoref noGeoref;
  struct Case {
    const char* what;
    int counts[4];  // 8U, 16S, 16U, 32R
  };
  const Case cases[] = {{"9 bytes of 8U", {9, 0, 0, 0}},
                        {"10 bytes of 8U", {10, 0, 0, 0}},
                        {"17 bytes: 8U, 2 x 16S, 2 x 16U, 2 x 32R", {1, 2, 2, 2}}};
  const int sizes[] = {1, 2, 2, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> types, offsets;
    int pixelBytes = 0;
    for (int t = 1; t <= 4; ++t)
      for (int k = 0; k < c.counts[t - 1]; ++k) {
        types.push_back(t);
        offsets.push_back(pixelBytes);
        pixelBytes += sizes[t - 1];
      }
    const int channels = static_cast<int>(types.size());
    const auto value = [&](int channel, int x, int y) {
      const int t = types[static_cast<size_t>(channel - 1)];
      return t == 1 ? static_cast<float>((x * 17 + y * 5 + channel * 29) % 256) : Value(t, x, y) + channel;
    };
    const auto samples = [&](int channel) {
      std::vector<float> v;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) v.push_back(value(channel, x, y));
      return v;
    };
    const std::string path = dir.file(std::to_string(pixelBytes) + ".zyq");
    FILE* fp = IDBCreate(path.c_str(), kW, kH, c.counts[0], c.counts[1], c.counts[2], c.counts[3], "PIXEL");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    // Bytes move as bytes, the other types as reals.
    for (int channel = 1; channel <= channels; ++channel) {
      std::vector<float> real = samples(channel);
      if (types[static_cast<size_t>(channel - 1)] == 1) {
        std::vector<uint8_t> bytes(real.begin(), real.end());
        IDBByteChanIO(fp, 1, 0, 0, kW, kH, bytes.data(), kW, kH, 1, &channel);
      } else {
        IDBRealChanIO(fp, 1, 0, 0, kW, kH, real.data(), kW, kH, 1, &channel);
      }
      ASSERT_EQ(imp_errno, 0) << imp_errstring;
    }
    for (int channel = 1; channel <= channels; ++channel) {
      SCOPED_TRACE(channel);
      const std::vector<float> want = samples(channel);
      if (types[static_cast<size_t>(channel - 1)] == 1) {
        std::vector<uint8_t> bytes(want.size());
        IDBByteChanIO(fp, 0, 0, 0, kW, kH, bytes.data(), kW, kH, 1, &channel);
        EXPECT_EQ(std::vector<float>(bytes.begin(), bytes.end()), want);
      } else {
        std::vector<float> real(want.size());
        IDBRealChanIO(fp, 0, 0, 0, kW, kH, real.data(), kW, kH, 1, &channel);
        EXPECT_EQ(real, want);
      }
    }
    IDBClose(fp);

    // Each sample where the layout puts it, one line a block.
    ASSERT_LE(kW * pixelBytes, 512);
    zyqtest::File f(path);
    for (int channel = 1; channel <= channels; ++channel)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const size_t at = f.Block(f.h.dataStart) + static_cast<size_t>(y) * 512 +
                            static_cast<size_t>(x * pixelBytes + offsets[static_cast<size_t>(channel - 1)]);
          ASSERT_EQ(Decode(f.bytes, at, types[static_cast<size_t>(channel - 1)], false), value(channel, x, y))
              << channel << " " << x << " " << y;
        }
  }
}

TEST(ZyqdskPixels, ListsAndLocks) {
  TempDir dir;
  NoGeoref noGeoref;
  std::string path = dir.file("lock.zyq");
  FILE* fp = IDBCreate(path.c_str(), 4, 4, 2, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  uint8_t buffer[16 * 2] = {};
  const int zero[] = {1, 0};
  IDBByteChanIO(fp, 0, 0, 0, 4, 4, buffer, 4, 4, 2, zero);
  EXPECT_EQ(imp_errno, 21);
  const int bad[] = {3};
  IDBByteChanIO(fp, 0, 0, 0, 4, 4, buffer, 4, 4, 1, bad);
  EXPECT_EQ(imp_errno, 21);
  IDBClose(fp);
  // Channel 2 becomes write-protected.
  {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    zyqtest::File z(path);
    std::fseek(f, static_cast<long>(z.Block(z.h.headerStart + 2) + 200), SEEK_SET);
    std::fputc('W', f);
    std::fclose(f);
  }
  fp = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  std::memset(buffer, 9, sizeof buffer);
  const int one[] = {1}, both[] = {1, 2};
  IDBByteChanIO(fp, 1, 0, 0, 4, 4, buffer, 4, 4, 1, one);
  EXPECT_EQ(imp_errno, 0);
  IDBByteChanIO(fp, 1, 0, 0, 4, 4, buffer, 4, 4, 2, both);
  EXPECT_EQ(imp_errno, 45);
  EXPECT_NE(std::string(imp_errstring).find("chnmap"), std::string::npos);
  EXPECT_EQ(IDBLockCheck(fp, 2, both, nullptr), 1);
  // Nothing of the refused write reached channel 1's neighbour, and a read
  // of the locked channel works.
  uint8_t back[16] = {};
  const int two[] = {2};
  IDBByteChanIO(fp, 0, 0, 0, 4, 4, back, 4, 4, 1, two);
  EXPECT_EQ(imp_errno, 0);
  EXPECT_EQ(back[5], 0);
  IDBClose(fp);
  // Writing to a read-only file.
  fp = IDBOpen(path.c_str(), "r");
  IDBByteChanIO(fp, 1, 0, 0, 4, 4, buffer, 4, 4, 1, one);
  EXPECT_EQ(imp_errno, 46);
  IDBClose(fp);
}

TEST(ZyqdskPixels, LinkedChannelsShareHoldersAndMixWithOthers) {
  TempDir dir;
  NoGeoref noGeoref;
  // A raw file of two interleaved 16-bit channels, most significant byte
  // first, at offset 10.
  std::string raw = dir.file("pair.raw");
  std::string bytes(10 + 6 * 5 * 4, '\0');
  for (int i = 0; i < 6 * 5 * 2; ++i) {
    bytes[10 + 2 * i] = static_cast<char>(i >> 8);
    bytes[10 + 2 * i + 1] = static_cast<char>(i & 255);
  }
  WriteFile(raw, bytes);
  // Another ZYQDSK file, 8 x 8, whose window (2, 3, 6, 5) is linked.
  std::string source = dir.file("src.zyq");
  FILE* src = IDBCreate(source.c_str(), 8, 8, 1, 0, 0, 0, "BAND");
  ASSERT_NE(src, nullptr);
  std::vector<uint8_t> pixels(64);
  for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint8_t>(i);
  const int one[] = {1};
  IDBByteChanIO(src, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, one);
  IDBClose(src);

  std::string path = dir.file("links.zyq");
  FILE* fp = IDBCreate(path.c_str(), 6, 5, 1, 0, 2, 0, "FILENOCREATE");
  ASSERT_NE(fp, nullptr);
  IDBSetChanFile(fp, 2, raw.c_str(), 3, 10, 4, 24, 0);
  IDBSetChanFile(fp, 3, raw.c_str(), 3, 12, 4, 24, 0);
  const int window[] = {2, 3, 6, 5};
  ASSERT_TRUE(IMPTrap([&] { IDBSetGDBChanFile(fp, 1, source.c_str(), 1, window, 1); }));
  IDBSync(fp);

  std::vector<int32_t> values(6 * 5 * 3, -1);
  const int all[] = {1, 2, 3};
  IDBIntChanIO(fp, 0, 0, 0, 6, 5, values.data(), 6, 5, 3, all);
  ASSERT_EQ(imp_errno, 0) << imp_errstring;
  IDBFileInfo* info = IDBGetInfo(fp);
  EXPECT_EQ(info->chanHandles[1], info->chanHandles[2]);
  EXPECT_NE(info->chanHandles[1], info->chanHandles[0]);
  EXPECT_EQ(info->chanNumbers[1], 1);
  EXPECT_EQ(info->chanNumbers[2], 2);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const int* p = &values[(y * 6 + x) * 3];
      EXPECT_EQ(p[0], (y + 3) * 8 + (x + 2));
      EXPECT_EQ(p[1], 2 * (y * 6 + x));
      EXPECT_EQ(p[2], 2 * (y * 6 + x) + 1);
    }
  // Writing through the raw link keeps its byte order.
  std::vector<int32_t> write(6 * 5, 0x1234);
  const int second[] = {2};
  IDBIntChanIO(fp, 1, 0, 0, 6, 5, write.data(), 6, 5, 1, second);
  ASSERT_EQ(imp_errno, 0) << imp_errstring;
  IDBClose(fp);
  std::string after = zyqtest::Slurp(raw);
  EXPECT_EQ(after.substr(10, 2), "\x12\x34");
  EXPECT_EQ(after.substr(14, 2), "\x12\x34");

  // A channel without samples yet: the byte transfer leaves the buffer.
  std::string empty = dir.file("empty.zyq");
  fp = IDBCreate(empty.c_str(), 3, 3, 1, 0, 0, 0, "FILENOCREATE");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> untouched(9, 42);
  IDBByteChanIO(fp, 0, 0, 0, 3, 3, untouched.data(), 3, 3, 1, one);
  EXPECT_EQ(untouched, std::vector<uint8_t>(9, 42));
  // A data-set link needs a FILE file.
  IDBClose(fp);
  fp = IDBOpen(source.c_str(), "r+");
  EXPECT_FALSE(IMPTrap([&] { IDBSetGDBChanFile(fp, 1, path.c_str(), 1, nullptr, 1); }));
  EXPECT_EQ(imp_errno, 33);
  IDBClose(fp);
}

TEST(ZyqdskPixels, CorruptDataSetLinksAreReportedWhenOpened) {
  TempDir dir;
  NoGeoref noGeoref;
  std::string source = dir.file("src.zyq");
  FILE* src = IDBCreate(source.c_str(), 8, 8, 2, 0, 0, 0, "BAND");
  ASSERT_NE(src, nullptr);
  IDBClose(src);
  std::string path = dir.file("bad.zyq");
  FILE* fp = IDBCreate(path.c_str(), 4, 4, 2, 0, 0, 0, "FILENOCREATE");
  ASSERT_NE(fp, nullptr);
  const int outside[] = {6, 0, 4, 4};
  ASSERT_TRUE(IMPTrap([&] { IDBSetGDBChanFile(fp, 1, source.c_str(), 1, outside, 1); }));
  ASSERT_TRUE(IMPTrap([&] { IDBSetGDBChanFile(fp, 2, dir.file("src").c_str(), 1, nullptr, 3); }));
  int32_t v[16];
  const int one[] = {1}, two[] = {2};
  IDBIntChanIO(fp, 0, 0, 0, 4, 4, v, 4, 4, 1, one);
  EXPECT_EQ(imp_errno, 62);
  EXPECT_NE(std::string(imp_errstring).find("DBIW=6,0,4,4"), std::string::npos) << imp_errstring;
  IDBIntChanIO(fp, 0, 0, 0, 4, 4, v, 4, 4, 1, two);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring).find("only 2 channels"), std::string::npos) << imp_errstring;
  char name[256];
  int type = 0, window[4] = {}, channel = 0;
  EXPECT_EQ(IDBGetGDBChanInfo(fp, 1, name, sizeof name, &type, window, &channel), 1);
  EXPECT_EQ(std::string(name), source);
  EXPECT_EQ(window[0], 6);
  EXPECT_EQ(channel, 1);
  IDBClose(fp);
}

// Files whose channels are data-set links that lead back to where they
// started, through any number of files, are refused instead of recursing
// until the stack runs out.
TEST(ZyqdskPixels, CyclesOfDataSetLinksAreRefused) {
  TempDir dir;
  NoGeoref noGeoref;
  for (int length : {1, 2, 3}) {
    SCOPED_TRACE(length);
    std::vector<std::string> names;
    for (int i = 0; i < length; ++i)
      names.push_back(dir.file("cycle" + std::to_string(length) + char('a' + i) + ".zyq"));
    for (int i = 0; i < length; ++i) {
      FILE* fp = IDBCreate(names[i].c_str(), 4, 4, 1, 0, 0, 0, "FILENOCREATE");
      ASSERT_NE(fp, nullptr);
      ASSERT_TRUE(IMPTrap([&] { IDBSetGDBChanFile(fp, 1, names[(i + 1) % length].c_str(), 1, nullptr, 1); }));
      IDBClose(fp);
    }
    FILE* fp = IDBOpen(names[0].c_str(), "r");
    ASSERT_NE(fp, nullptr);
    uint8_t v[16] = {};
    int32_t w[16] = {};
    const int one[] = {1};
    IDBIntChanIO(fp, 0, 0, 0, 4, 4, w, 4, 4, 1, one);
    EXPECT_EQ(imp_errno, 177);
    EXPECT_NE(std::string(imp_errstring).find("back to itself"), std::string::npos) << imp_errstring;
    IDBByteChanIO(fp, 0, 0, 0, 4, 4, v, 4, 4, 1, one);
    int tw = 0, th = 0;
    EXPECT_EQ(IDBGetTileInfo(fp, 1, &tw, &th), 0);
    EXPECT_EQ(IDBClose(fp), 0);
  }
}

TEST(ZyqdskPixels, LinkNamesLongAndMoved) {
  TempDir dir;
  NoGeoref noGeoref;
  std::filesystem::create_directories(dir.file("a/sub"));
  WriteFile(dir.file("a/sub/r.raw"), std::string(4, '\x05'));
  std::string path = dir.file("a/m.zyq");
  FILE* fp = IDBCreate(path.c_str(), 2, 2, 3, 0, 0, 0, "FILENOCREATE");
  ASSERT_NE(fp, nullptr);
  IDBSetChanFile(fp, 1, dir.file("a/sub/r.raw").c_str(), 1, 0, 1, 2, 0);
  // Names outside the directory stay as given: one of 64 and one of 100
  // characters, and one too long to store.
  std::string n64 = "/x/" + std::string(61, 'y');
  std::string n100 = "/x/" + std::string(97, 'z');
  IDBSetChanFile(fp, 2, n64.c_str(), 1, 0, 1, 2, 0);
  IDBSetChanFile(fp, 3, n100.c_str(), 1, 0, 1, 2, 0);
  std::string n159 = "/x/" + std::string(156, 'w');
  IDBSetChanFile(fp, 3, n159.c_str(), 1, 0, 1, 2, 0);
  EXPECT_EQ(imp_errno, 76);
  IDBClose(fp);
  zyqtest::File f(path);
  EXPECT_EQ(f.image(1).link, "sub/r.raw");
  EXPECT_EQ(f.image(2).link, n64);
  EXPECT_EQ(f.image(3).link, n100);
  size_t at = f.Block(f.h.headerStart + 2);
  EXPECT_EQ(f.bytes.substr(at + 290, 94), std::string(94, ' '));
  at = f.Block(f.h.headerStart + 4);
  EXPECT_EQ(zyqtest::Trim(f.bytes.substr(at + 290, 94)).size(), 36u);

  // The folder moves with its files: the relative link still opens.
  std::filesystem::rename(dir.file("a"), dir.file("b"));
  fp = IDBOpen(dir.file("b/m.zyq").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  uint8_t px[4] = {};
  const int one[] = {1};
  IDBByteChanIO(fp, 0, 0, 0, 2, 2, px, 2, 2, 1, one);
  EXPECT_EQ(px[3], 5);
  IDBClose(fp);
  // A link whose folder is gone finds the same file name beside the file.
  fp = IDBOpen(dir.file("b/m.zyq").c_str(), "r+");
  WriteFile(dir.file("b/gone.raw"), std::string(4, '\x07'));
  IDBSetChanFile(fp, 1, "/no/such/folder/gone.raw", 1, 0, 1, 2, 0);
  IDBByteChanIO(fp, 0, 0, 0, 2, 2, px, 2, 2, 1, one);
  EXPECT_EQ(imp_errno, 0) << imp_errstring;
  EXPECT_EQ(px[0], 7);
  // A link to nothing at all names the channel and the file.
  const int two[] = {2};
  IDBIntChanIO(fp, 0, 0, 0, 2, 2, reinterpret_cast<int32_t*>(px), 1, 1, 1, two);
  EXPECT_EQ(imp_errno, 3);
  IDBClose(fp);
}

TEST(ZyqdskPixels, PositionsBeyondFourGibibytes) {
  TempDir dir;
  NoGeoref noGeoref;
  // 70,000 x 70,000 bytes: the last line starts past 4 GiB. Without zero
  // fill the file stays sparse.
  std::string path = dir.file("big.zyq");
  FILE* fp = IDBCreate(path.c_str(), 70000, 70000, 1, 0, 0, 0, "BAND NOZERO");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  std::vector<uint8_t> line(10);
  for (int i = 0; i < 10; ++i) line[i] = static_cast<uint8_t>(200 + i);
  const int one[] = {1};
  IDBByteChanIO(fp, 1, 69990, 69999, 10, 1, line.data(), 10, 1, 1, one);
  ASSERT_EQ(imp_errno, 0) << imp_errstring;
  std::vector<uint8_t> back(10);
  IDBByteChanIO(fp, 0, 69990, 69999, 10, 1, back.data(), 10, 1, 1, one);
  EXPECT_EQ(back, line);
  const int64_t dataOffset = (int64_t{IDBGetInfo(fp)->dataStart} - 1) * 512;
  IDBClose(fp);
  int fd = ::open(path.c_str(), O_RDONLY);
  uint8_t onDisk[10];
  ASSERT_EQ(pread(fd, onDisk, 10, dataOffset + int64_t{70000} * 69999 + 69990), 10);
  ::close(fd);
  EXPECT_EQ(std::vector<uint8_t>(onDisk, onDisk + 10), line);

  // A raw link at an offset past 4 GiB.
  std::string raw = dir.file("far.raw");
  const int64_t far = int64_t{5} << 30;
  {
    std::FILE* f = std::fopen(raw.c_str(), "wb");
    fseeko(f, far, SEEK_SET);
    std::fputc(99, f);
    std::fclose(f);
  }
  std::string link = dir.file("far.zyq");
  fp = IDBCreate(link.c_str(), 1, 1, 1, 0, 0, 0, "FILENOCREATE");
  ASSERT_NE(fp, nullptr);
  IDBSetChanFile(fp, 1, raw.c_str(), 1, far, 1, 1, 0);
  uint8_t v = 0;
  IDBByteChanIO(fp, 0, 0, 0, 1, 1, &v, 1, 1, 1, one);
  EXPECT_EQ(v, 99);
  int64_t offset = 0;
  char name[512];
  EXPECT_EQ(IDBGetChanInfo(fp, 1, name, sizeof name, &offset, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(offset, far);
  IDBClose(fp);
  EXPECT_EQ(zyqtest::File(link).image(1).offset, "      5368709120");
}

// A new n-channel PIXEL file of w x h whose data area holds the zero fill
// (its start in *data), where another program has then written "abc" over
// the last pixel of every line; nullptr when either step fails.
FILE* CreateWithForeignLastPixels(const std::string& path, int w, int h, int n, int64_t lineBytes, int64_t* data) {
  FILE* fp = IDBCreate(path.c_str(), w, h, n, 0, 0, 0, "PIXEL");
  if (!fp) return nullptr;
  *data = DKKnownZeros(fp).from;
  int fd = *data > 0 ? open(path.c_str(), O_WRONLY) : -1;
  bool written = fd >= 0;
  for (int y = 0; written && y < h; ++y)
    written = pwrite(fd, "abc", 3, *data + y * lineBytes + int64_t{w - 1} * n) == 3;
  if (fd >= 0) close(fd);
  if (written) return fp;
  IDBClose(fp);
  return nullptr;
}

}  // namespace

// A new file's handle knows that its data area holds the zero fill, and
// writes the padding of whole lines as those zeros. Bytes beside the rows
// that are samples (the columns right of a window) are never written so:
// what another program put there stays.
TEST(ZyqdskPixels, WritesOverTheZeroFillKeepSamplesBesideTheRows) {
  TempDir dir;
  NoGeoref noGeoref;
  const int w = 2000, h = 12, n = 3;
  const int64_t lineBytes = (int64_t{w} * n + 511) / 512 * 512;
  const int list[n] = {1, 2, 3};
  struct Case {
    const char* what;
    int width;  // of the written window, from x 0
  };
  for (const Case& c : {Case{"whole lines", w}, Case{"a window short of the right edge", w - 100}}) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file(std::string(c.what) + ".zyq");
    int64_t data = 0;
    FILE* fp = CreateWithForeignLastPixels(path, w, h, n, lineBytes, &data);
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> rows(static_cast<size_t>(c.width) * n * h);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + 1);
    EXPECT_EQ(IDBByteChanIO(fp, 1, 0, 0, c.width, h, rows.data(), c.width, h, n, list), 0);
    IDBClose(fp);
    const std::string bytes = ReadFile(path);
    for (int y = 0; y < h; ++y) {
      const std::string line = bytes.substr(static_cast<size_t>(data + y * lineBytes), static_cast<size_t>(lineBytes));
      EXPECT_EQ(0, std::memcmp(line.data(), rows.data() + size_t{static_cast<size_t>(c.width) * n * y},
                               static_cast<size_t>(c.width) * n));
      const std::string last = c.width == w ? std::string(reinterpret_cast<const char*>(rows.data()) +
                                                              (static_cast<size_t>(c.width) * n * y + (w - 1) * n),
                                                          3)
                                            : "abc";
      EXPECT_EQ(line.substr(static_cast<size_t>(w - 1) * n, 3), last) << y;
      EXPECT_EQ(line.substr(static_cast<size_t>(w) * n), std::string(static_cast<size_t>(lineBytes - w * n), '\0'));
    }
  }
}

// Windows written side by side along the rows of a padded pixel-interleaved
// file over its zero fill: the padding stays zeros whether the windows reach
// every sample of their lines (they then go out with the padding) or stop
// short of the right edge, where what another program put stays.
TEST(ZyqdskPixels, WindowsSideBySideOverTheZeroFillKeepSamplesBesideThem) {
  TempDir dir;
  NoGeoref noGeoref;
  const int w = 4000, h = 6, n = 3, side = 1000, rows = 3;
  const int64_t lineBytes = (int64_t{w} * n + 511) / 512 * 512;
  const int list[n] = {1, 2, 3};
  for (int across : {w, w - side}) {
    SCOPED_TRACE(across);
    const std::string path = dir.file("side" + std::to_string(across) + ".zyq");
    int64_t data = 0;
    FILE* fp = CreateWithForeignLastPixels(path, w, h, n, lineBytes, &data);
    ASSERT_NE(fp, nullptr);
    std::string want(static_cast<size_t>(lineBytes * h), '\0');
    for (int y = 0; y < h; ++y) want.replace(static_cast<size_t>(y * lineBytes + int64_t{w - 1} * n), 3, "abc");
    std::vector<uint8_t> window(static_cast<size_t>(side) * rows * n);
    uint8_t seed = 1;
    for (int y = 0; y < h; y += rows)
      for (int x = 0; x < across; x += side) {
        for (uint8_t& b : window) b = seed += 7;
        ASSERT_EQ(IDBByteChanIO(fp, 1, x, y, side, rows, window.data(), side, rows, n, list), 0);
        for (int j = 0; j < rows; ++j)
          want.replace(static_cast<size_t>((y + j) * lineBytes + int64_t{x} * n), static_cast<size_t>(side) * n,
                       reinterpret_cast<const char*>(window.data()) + static_cast<size_t>(j) * side * n,
                       static_cast<size_t>(side) * n);
      }
    IDBClose(fp);
    EXPECT_TRUE(ReadFile(path).substr(static_cast<size_t>(data), want.size()) == want);
  }
}

}  // namespace zyqdsk_pixels_test

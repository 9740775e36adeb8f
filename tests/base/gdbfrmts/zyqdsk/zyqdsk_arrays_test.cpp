// Array segments (their header and big-endian values) and multidimensional
// windows of binary segments (visiting order, short buffers, resuming,
// stretches larger than the staging buffer).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_arrays_test {

namespace {

// Copies the bits into an integer and peels off the lowest byte first, filling from index 7 down,
// so the result doesn't depend on the host's byte order. -4.0 gives C0 10 and six zero bytes.
std::string BigEndian(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  std::string out(8, '\0');
  for (int k = 7; k >= 0; --k, bits >>= 8) out[static_cast<size_t>(k)] = static_cast<char>(bits & 0xFF);
  return out;
}

using zyqtest::ExpectFailures;

// Checks the write against the raw bytes of the closed file first, then through IDBArrayIO, so an
// error made alike in writing and reading would still show.
TEST(ZyqdskArrays, ArraySegmentHeaderAndValues) {
  TempDir dir;
  const std::string path = dir.file("a.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int s = IDBSegCreate(fp, "ARRAY", "", 181, 0);
  std::vector<double> values(12);
  // Multiples of 0.5 from -4 to 12.5 are exact in binary, so the values can be compared for
  // equality.
  for (int i = 0; i < 12; ++i) values[static_cast<size_t>(i)] = 1.5 * i - 4;
  int count = 2, dims[8] = {3, 4};
  double* pv = values.data();
  ASSERT_TRUE(IMPTrap([&] { IDBArrayIO(fp, 1, s, &count, dims, &pv); })) << imp_errstring;
  IDBClose(fp);

  const zyqtest::File f(path);
  const std::string area = f.bytes.substr(f.Block(f.entry(s).start) + 160, 224);
  // Numbers stand right-justified in fields of eight characters. The two sizes in use leave six of
  // the eight size fields at 0: 40 + 6 * 8 = 88 characters, and blanks fill the other 136 of the
  // 224.
  std::string zeros;
  for (int i = 0; i < 6; ++i) zeros += "       0";
  EXPECT_EQ(area.substr(0, 88), "64R            2       0       3       4" + zeros);
  EXPECT_EQ(area.substr(88), std::string(136, ' '));
  const std::string data = f.dataArea(s);
  ASSERT_EQ(data.size(), 512u);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(data.substr(static_cast<size_t>(8 * i), 8), BigEndian(values[static_cast<size_t>(i)]));
  // Twelve doubles take 96 bytes; the other 416 of the 512-byte block must be zero.
  EXPECT_EQ(data.substr(96), std::string(416, '\0'));

  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // The nines show that the call itself clears the six unused sizes.
  int readCount = 0, readDims[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  double* read = nullptr;
  // Mode -1 reads just the count and sizes, so the data pointer stays null.
  ASSERT_TRUE(IMPTrap([&] { IDBArrayIO(fp, -1, s, &readCount, readDims, &read); }));
  EXPECT_EQ(readCount, 2);
  EXPECT_EQ(std::vector<int>(readDims, readDims + 8), (std::vector<int>{3, 4, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(read, nullptr);
  // Given a null pointer, mode 0 supplies the storage, which the caller must release with free.
  ASSERT_TRUE(IMPTrap([&] { IDBArrayIO(fp, 0, s, &readCount, readDims, &read); }));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::vector<double>(read, read + 12), values);
  std::free(read);
  IDBClose(fp);
}

TEST(ZyqdskArrays, ArraySegmentRefusals) {
  TempDir dir;
  const std::string path = dir.file("e.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  const int blank = IDBSegCreate(fp, "ARRAY", "", 181, 0);
  const int nine = IDBSegCreate(fp, "ARRAY", "", 181, 0);
  // Three blocks are two of header and one of data: 512 bytes, too few for the 8 x 9 doubles
  // below, which need 576.
  const int small = IDBSegCreate(fp, "ARRAY", "", 181, 3);
  const int lut = IDBSegCreate(fp, "LUT", "", 170, 0);
  char area[224];
  std::memset(area, ' ', sizeof area);
  // A header made by hand that claims nine dimensions, one more than the eight size fields can
  // hold. Exactly 24 characters are copied, so no terminating null lands among the blanks.
  std::memcpy(area, "64R            9       0", 24);
  IDBSegDep(fp, nine, area, 1);
  int count = 2, dims[8] = {8, 9};
  double values[72] = {};
  double* pv = values;
  ExpectFailures({
      {"no magic", [&] { IDBArrayIO(fp, 0, blank, &count, dims, &pv); }, 108, "SH5.ARR1"},
      {"nine stored", [&] { IDBArrayIO(fp, -1, nine, &count, dims, &pv); }, 100, "SH5.ARR2"},
      {"nine given",
       [&] {
         // A count of its own keeps the shared one at 2 for the other cases.
         int n = 9;
         IDBArrayIO(fp, 1, blank, &n, dims, &pv);
       },
       100, "SH5.ARR2"},
      {"size 0",
       [&] {
         int d[8] = {3, 0};
         IDBArrayIO(fp, 1, blank, &count, d, &pv);
       },
       100, "dimsiz"},
      {"too small", [&] { IDBArrayIO(fp, 1, small, &count, dims, &pv); }, 223, "segnum"},
      {"mode", [&] { IDBArrayIO(fp, 2, blank, &count, dims, &pv); }, 43, "func"},
      {"type", [&] { IDBArrayIO(fp, 0, lut, &count, dims, &pv); }, 20, "segnum"},
  });
  IDBClose(fp);
}

// A 4 x 5 array of 32-bit ints holding their own index, in a binary
// segment, and a request for a window of it.
struct MultiFixture {
  // Members are initialised in this order, and each of the first four needs the one before it:
  // directory, path, file, segment. The destructor closes the file before the directory object
  // goes.
  TempDir dir;
  std::string path = dir.file("m.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  int segment = IDBSegCreate(fp, "MULTI", "", 180, 3);
  int64_t dims[2] = {4, 5};
  int64_t start[2] = {0, 0};
  int64_t count[2] = {4, 5};
  int64_t moved = -1;

  // The request points at the fixture's dims, start, count and moved instead of copying them, so a
  // later change to those arrays also shows in requests already made, and the fixture must outlive
  // them.
  IDBMultiArrayRequest Request(int mode, void* buffer, int64_t bytes) {
    return IDBMultiArrayRequest{fp, mode, segment, 2, dims, 4, start, count, nullptr, 0, buffer, bytes, &moved};
  }
  ~MultiFixture() { IDBClose(fp); }
};

TEST(ZyqdskArrays, MultiArrayWindowsShortBuffersAndResuming) {
  MultiFixture m;
  std::vector<int32_t> all(20);
  for (int i = 0; i < 20; ++i) all[static_cast<size_t>(i)] = i;
  IDBMultiArrayRequest whole = m.Request(1, all.data(), 80);
  ASSERT_TRUE(IMPTrap([&] { IDBMultiArrayIO(&whole); })) << imp_errstring;
  EXPECT_EQ(m.moved, 80);

  // Element (row, column) holds 5 * row + column, so two rows of three from (1, 1) are 6, 7, 8 and
  // 11, 12, 13.
  m.start[0] = m.start[1] = 1;
  m.count[0] = 2;
  m.count[1] = 3;
  std::vector<int32_t> window(6, -1);
  IDBMultiArrayRequest r = m.Request(0, window.data(), 24);
  ASSERT_TRUE(IMPTrap([&] { IDBMultiArrayIO(&r); })) << imp_errstring;
  EXPECT_EQ(window, (std::vector<int32_t>{6, 7, 8, 11, 12, 13}));
  // Room for four elements and a part of a fifth: four move.
  std::fill(window.begin(), window.end(), -1);
  r = m.Request(0, window.data(), 19);
  ASSERT_TRUE(IMPTrap([&] { IDBMultiArrayIO(&r); }));
  EXPECT_EQ(m.moved, 16);
  EXPECT_EQ(window, (std::vector<int32_t>{6, 7, 8, 11, -1, -1}));
  // Resuming where the last call stopped.
  int64_t resume[2] = {1, 1};
  // The resume position is an index into the whole array, not an offset in the window, so it
  // begins at the window's start (1, 1). Four elements use up row 1 and column 1 of row 2, leaving
  // (2, 2) next and 2 of 6 remaining.
  r = m.Request(0, window.data(), 16);
  r.resume = resume;
  r.remaining = 6;
  ASSERT_TRUE(IMPTrap([&] { IDBMultiArrayIO(&r); }));
  EXPECT_EQ(resume[0], 2);
  EXPECT_EQ(resume[1], 2);
  EXPECT_EQ(r.remaining, 2);
  // The same request goes on, since it carries the updated remaining count. The buffer size still
  // says 16 bytes, but the two elements left limit the move to 8, which is just what the vector
  // has room for.
  r.buffer = window.data() + 4;
  ASSERT_TRUE(IMPTrap([&] { IDBMultiArrayIO(&r); }));
  EXPECT_EQ(m.moved, 8);
  EXPECT_EQ(r.remaining, 0);
  EXPECT_EQ(window, (std::vector<int32_t>{6, 7, 8, 11, 12, 13}));
  // A write of the window leaves the rest.
  const std::vector<int32_t> news = {-6, -7, -8, -11, -12, -13};
  r = m.Request(1, const_cast<int32_t*>(news.data()), 24);
  ASSERT_TRUE(IMPTrap([&] { IDBMultiArrayIO(&r); }));
  // The file is still open here, so the write must be synced before the raw bytes are read by
  // path.
  IDBSync(m.fp);
  const std::string data = zyqtest::File(m.path).dataArea(m.segment);
  std::vector<int32_t> stored(20);
  std::memcpy(stored.data(), data.data(), 80);
  for (int i = 0; i < 20; ++i) {
    // Row is i / 5 and column i % 5: 12 lies at (2, 2) and turns into -12, while 9 at (1, 4)
    // stays.
    const bool inside = i / 5 >= 1 && i / 5 <= 2 && i % 5 >= 1 && i % 5 <= 3;
    EXPECT_EQ(stored[static_cast<size_t>(i)], inside ? -i : i) << i;
  }
}

TEST(ZyqdskArrays, MultiArrayStretchesBeyondTheStagingBuffer) {
  TempDir dir;
  const std::string path = dir.file("big.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  // 2 x 200,000 elements of 3 bytes: 1.2 MB, more than the window buffer.
  const int64_t n = 200000;
  // 1,200,000 bytes are 2343.75 blocks; the division drops the fraction, so 3 adds one block for
  // it and two for the header.
  const int segment = IDBSegCreate(fp, "MULTI", "", 180, static_cast<int>(2 * n * 3 / 512 + 3));
  // The window is the last ten elements of each row: two stretches of 30 bytes whose starts lie
  // 600,000 bytes apart.
  int64_t dims[2] = {2, n}, start[2] = {0, n - 10}, count[2] = {2, 10}, moved = 0;
  std::vector<uint8_t> pattern(60);
  // Values 1 to 60 can't be mistaken for the zeros of unwritten space.
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i + 1);
  IDBMultiArrayRequest r{fp, 1, segment, 2, dims, 3, start, count, nullptr, 0, pattern.data(), 60, &moved};
  ASSERT_TRUE(IMPTrap([&] { IDBMultiArrayIO(&r); })) << imp_errstring;
  start[1] = 0;
  count[1] = n;
  // The filler differs from zero, so the zeros checked below must come from the read.
  std::vector<uint8_t> all(static_cast<size_t>(2 * n * 3), 0xEE);
  r = IDBMultiArrayRequest{fp, 0, segment, 2, dims, 3, start, count, nullptr, 0, all.data(), 2 * n * 3, &moved};
  ASSERT_TRUE(IMPTrap([&] { IDBMultiArrayIO(&r); })) << imp_errstring;
  EXPECT_EQ(moved, 2 * n * 3);
  for (int row = 0; row < 2; ++row) {
    const size_t end = static_cast<size_t>((row + 1) * n * 3);
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + static_cast<long>(end - 30), all.begin() + static_cast<long>(end)),
              std::vector<uint8_t>(pattern.begin() + 30 * row, pattern.begin() + 30 * (row + 1)));
    // The byte just before each written stretch must still be zero.
    EXPECT_EQ(all[end - 31], 0) << row;
  }
  IDBClose(fp);
}

TEST(ZyqdskArrays, MultiArrayRefusals) {
  MultiFixture m;
  int32_t buffer[20];
  // Each case starts from a valid request and spoils one field. The change is captured by value
  // because the returned function runs after this call has ended.
  auto call = [&](std::function<void(IDBMultiArrayRequest&)> change) {
    return [&m, &buffer, change] {
      IDBMultiArrayRequest r = m.Request(0, buffer, sizeof buffer);
      change(r);
      IDBMultiArrayIO(&r);
    };
  };
  // Requests hold only pointers, so these arrays must live until the cases have run. Column count
  // 6 passes the row length 5, row 9 lies outside rows 0 to 3, and 4 * 2^62 elements overflow 64
  // bits.
  int64_t badStart[2] = {-1, 0}, overCount[2] = {4, 6}, resume[2] = {9, 0}, huge[2] = {4, int64_t{1} << 62};
  ExpectFailures({
      {"mode", call([](IDBMultiArrayRequest& r) { r.mode = 3; }), 43, "eFunc"},
      {"no dimensions", call([](IDBMultiArrayRequest& r) { r.dimensionCount = 0; }), 100, "nNumDim"},
      {"element size", call([](IDBMultiArrayRequest& r) { r.elementSize = 0; }), 100, "nElemSiz"},
      {"no buffer", call([](IDBMultiArrayRequest& r) { r.buffer = nullptr; }), 100, "pBuffer is required"},
      {"start", call([&](IDBMultiArrayRequest& r) { r.start = badStart; }), 100, "pan64Start[0] must be positive"},
      {"past the end", call([&](IDBMultiArrayRequest& r) { r.count = overCount; }), 100, "must not exceed"},
      {"overflow", call([&](IDBMultiArrayRequest& r) { r.dimensions = huge; }), 100, "must be greater or equal"},
      {"resume", call([&](IDBMultiArrayRequest& r) { r.resume = resume; }), 100, "outside the window"},
      {"type", call([](IDBMultiArrayRequest& r) { r.segment = 99; }), 20, "nSegNum"},
  });
}

}  // namespace

}  // namespace zyqdsk_arrays_test

// Vector-quantised cubes written with the VQube functions and read back
// through the swath driver: field sizes, band lists and windows as stored,
// refusals that leave files alone, 32-bit real cubes, and a random cube
// decoded to its code vectors exactly.
#include "base/gdbfrmts/hdf/vqube.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/hdf/hes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace vqube_test {

namespace {

// Checks vector-quantised cubes from three sides: the raw bytes stored in the file, the values the
// swath driver decodes, and the description a native file gives of the cubes it links to. A cube
// is made in a fixed order: VQubeCreate lays out the file, VQubePutCodeBook fills the vectors,
// VQubePutIndexMap fills the indexes, and only then is it opened under the name path:hes:VQube.
// Fields bypasses the driver and reads the stored bytes through HDF-EOS, so an error made alike in
// writing and reading would still show.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The stored fields, read with the library itself.
struct Fields {
  void* lib = dlopen("libhdfeos.so.0", RTLD_NOW | RTLD_GLOBAL);
  // F has to be the exact signature of the named function, because dlsym gives an untyped pointer
  // and nothing checks the cast.
  template <class F>
  F At(const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
  }
  // Returns a whole field as bytes, header included. The buffer is sized from the first dimension
  // alone, so this suits one-dimensional byte fields. Null start, stride and edge ask the library
  // for the complete field, and the swath is detached before its file is closed.
  std::vector<uint8_t> Read(const std::string& path, const char* field) {
    const int32_t f = At<int32_t (*)(const char*, int32_t)>("SWopen")(path.c_str(), 1);
    const int32_t s = At<int32_t (*)(int32_t, const char*)>("SWattach")(f, "VQube");
    int32_t rank = 0, dims[8] = {}, type = 0;
    char names[256] = {};
    At<int32_t (*)(int32_t, const char*, int32_t*, int32_t*, int32_t*, char*)>("SWfieldinfo")(s, field, &rank, dims,
                                                                                              &type, names);
    std::vector<uint8_t> bytes(static_cast<size_t>(dims[0]));
    At<int32_t (*)(int32_t, const char*, int32_t*, int32_t*, int32_t*, void*)>("SWreadfield")(
        s, field, nullptr, nullptr, nullptr, bytes.data());
    At<int32_t (*)(int32_t)>("SWdetach")(s);
    At<int32_t (*)(int32_t)>("SWclose")(f);
    return bytes;
  }
};

// Shared set-up for the cube tests: the library handle, a scratch directory and the error scope,
// made afresh for each test.
class VQube : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip comes before the registrations, and either a skip or a failed assertion here keeps
    // the test body from running.
    if (!fields_.lib) GTEST_SKIP() << "the HDF-EOS library is not installed";
    HDF4Register();
    HESRegister();
    ASSERT_NE(GDBGetFormatInfo(HES_FORMAT), nullptr);
  }
  Fields fields_;
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(VQube, FieldSizesBandListsAndWindowsAreStoredAsAsked) {
  // Indexes run from 0, so 256 vectors end at 255 and fit 8 bits, while 257 need a ninth. A single
  // vector still takes one bit, not zero.
  EXPECT_EQ(VQBitsPerIndex(256), 8);
  EXPECT_EQ(VQBitsPerIndex(257), 9);
  EXPECT_EQ(VQBitsPerIndex(1), 1);
  const std::string path = dir_.file("cube.hdf");
  ASSERT_EQ(VQubeCreate(path.c_str(), 100, 100, 3, 300, 3), 1) << ErrText();
  // 300 vectors of 3 bands at 2 bytes make 1800 bytes, after a header of 6.
  EXPECT_EQ(fields_.Read(path, "CodeBook").size(), 1806u);
  // 300 vectors need 9 bits, and 10000 indexes of 9 bits packed without gaps are 90000 bits, or
  // 11250 bytes.
  EXPECT_EQ(fields_.Read(path, "IndexMap").size(), 6u + 11250u);
  const std::string before = ReadFile(path);
  {
    Warnings w;
    // Creating over an existing cube answers 0 with one warning, and the comparison with the
    // earlier bytes shows that the file was not touched.
    EXPECT_EQ(VQubeCreate(path.c_str(), 10, 10, 1, 4, 1), 0);
    EXPECT_EQ(w.seen.size(), 1u);
  }
  EXPECT_EQ(ReadFile(path), before);
  {
    Warnings w;
    EXPECT_EQ(VQubePutCodeBook(dir_.file("none.hdf").c_str(), 4, 1, 1, 1, nullptr, "abcd"), 0);
    EXPECT_EQ(w.seen.size(), 1u);
  }
  // A cube needs at least one code vector.
  EXPECT_EQ(VQubeCreate(dir_.file("zero.hdf").c_str(), 10, 10, 1, 0, 1), 0);

  // Bands 2 and 5 of 10: two values per code vector.
  const std::string listed = dir_.file("listed.hdf");
  ASSERT_EQ(VQubeCreate(listed.c_str(), 100, 100, 2, 16, 2), 1);
  std::vector<int16_t> book(16 * 10);
  // Each element holds its own position, so a decoded value tells which vector and band it came
  // from: 144 is vector 14, band 5.
  for (size_t k = 0; k < book.size(); ++k) book[k] = static_cast<int16_t>(k);
  const int bands[2] = {2, 5};
  // The book passed in has 10 values per vector, of which the list picks bands 2 and 5, counted
  // from 1. The cube was created for two bands, so the number listed has to agree with it.
  ASSERT_EQ(VQubePutCodeBook(listed.c_str(), 16, 2, 10, 2, bands, book.data()), 1) << ErrText();
  const std::vector<uint8_t> stored = fields_.Read(listed, "CodeBook");
  EXPECT_EQ(stored[0], 1);
  EXPECT_EQ(stored[4], 2);  // bands in the header
  EXPECT_EQ(stored[5], 2);

  // A 10 x 10 window at (5, 5) of a 100 x 100 map.
  std::vector<uint16_t> map(100 * 100);
  for (int j = 0; j < 100; ++j)
    for (int i = 0; i < 100; ++i) map[static_cast<size_t>(j * 100 + i)] = static_cast<uint16_t>((i + j) % 16);
  // Offsets come first, then the size. The map passed below is still the full 100 x 100 one; the
  // window selects from it.
  const int window[4] = {5, 5, 10, 10};
  ASSERT_EQ(VQubePutIndexMap(listed.c_str(), window, 16, 100, 100, map.data()), 1) << ErrText();
  const std::vector<uint8_t> packed = fields_.Read(listed, "IndexMap");
  EXPECT_EQ(packed[1], 4);
  EXPECT_EQ(packed[3], 10);       // lines
  EXPECT_EQ(packed[5], 10);       // pixels
  // The packed indexes start at byte 6, with the first in the high bits. 16 vectors take 4 bits
  // each, and (5 + 5) % 16 is 10.
  EXPECT_EQ(packed[6] >> 4, 10);  // index of (5, 5)
  FILE* fp = GDBOpen((listed + ":hes:VQube").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  // The cube was created as 100 x 100 but opens as 10 x 10: the size comes from the window last
  // stored.
  EXPECT_EQ(pixels, 10);
  EXPECT_EQ(lines, 10);
  EXPECT_EQ(channels, 2);
  std::vector<uint16_t> indexes(100);
  const int all[4] = {0, 0, 10, 10};
  ASSERT_EQ(VQubeGetIndexMap(fp, all, indexes.data()), 1) << ErrText();
  EXPECT_EQ(indexes[13], (5 + 1 + 5 + 3) % 16);
  std::vector<int32_t> row(10);
  // Channel 2 of the cube is the second band listed, band 5 of the original book. Vector 14 gives
  // book[14 * 10 + 4], which is 144.
  const int second = 2;
  GDBIntChanIO(fp, 0, 0, 1, 10, 1, row.data(), 10, 1, 1, &second);
  const int k = (5 + 3 + 5 + 1) % 16;                        // the index of pixel 3 of line 1
  EXPECT_EQ(row[3], book[static_cast<size_t>(k * 10 + 4)]);  // band 5 of vector k
  char text[64] = {};
  HESChanDescIO(fp, 0, 2, text);
  // The description carries the channel number within the cube, not the original band 5.
  EXPECT_STREQ(text, "VQube; 2;");
  GDBClose(fp);
}

TEST_F(VQube, RandomCubesDecodeToTheirCodeVectorsExactly) {
  // The vector counts 37, 300, 256 and 1 give indexes of 6, 9, 8 and 1 bits, so packing is tried
  // within, across and exactly on byte borders. Each type occurs once, which keeps the file names
  // made from it distinct.
  struct Case {
    int type, bands, vectors, pixels, lines;
  } cases[] = {{2, 4, 37, 64, 50}, {4, 3, 300, 20, 11}, {1, 5, 256, 33, 7}, {3, 2, 1, 12, 12}};
  // A fixed seed, with the raw generator output used instead of a distribution, gives the same
  // cubes on every run and platform.
  std::mt19937 random(288);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string path = dir_.file("random" + std::to_string(c.type) + ".hdf");
    ASSERT_EQ(VQubeCreate(path.c_str(), c.pixels, c.lines, c.bands, c.vectors, c.type), 1) << ErrText();
    const size_t size = c.type == 1 ? 1 : c.type == 4 ? 4 : 2;
    std::vector<uint8_t> book(static_cast<size_t>(c.vectors * c.bands) * size);
    for (size_t k = 0; k < book.size() / size; ++k) {
      if (c.type == 4) {
        // Reals are computed rather than made from random bits, which could give a NaN that
        // compares unequal even to itself. The values lie between -3000 and about 11286.
        const float v = static_cast<float>(random() % 100000) / 7.0f - 3000.0f;
        std::memcpy(book.data() + 4 * k, &v, 4);
      } else if (size == 2) {
        const uint16_t v = static_cast<uint16_t>(random());
        std::memcpy(book.data() + 2 * k, &v, 2);
      } else {
        book[k] = static_cast<uint8_t>(random());
      }
    }
    ASSERT_EQ(VQubePutCodeBook(path.c_str(), c.vectors, c.type, c.bands, c.bands, nullptr, book.data()), 1);
    std::vector<uint16_t> map(static_cast<size_t>(c.pixels * c.lines));
    // Each index must be below the number of vectors, or the expected value would be looked up
    // beyond the end of the book.
    for (uint16_t& v : map) v = static_cast<uint16_t>(random() % static_cast<unsigned>(c.vectors));
    ASSERT_EQ(VQubePutIndexMap(path.c_str(), nullptr, c.vectors, c.pixels, c.lines, map.data()), 1);
    // The stored code book is not the plain values.
    const std::vector<uint8_t> stored = fields_.Read(path, "CodeBook");
    if (size == 1 && book.size() >= 8) EXPECT_NE(std::memcmp(stored.data() + 6, book.data(), 8), 0);

    FILE* fp = GDBOpen((path + ":hes:VQube").c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(GDBChanType(fp, 1), c.type);
    std::vector<uint8_t> copy(book.size());
    ASSERT_EQ(VQubeGetCodeBook(fp, copy.data()), 1);
    EXPECT_EQ(copy, book);
    VQubeInfo_t info;
    ASSERT_EQ(VQubeGetInfo(fp, &info), 1);
    EXPECT_EQ(info.nNumVQChans, c.bands);
    EXPECT_EQ(info.nCodeVectors, c.vectors);
    EXPECT_EQ(info.nDataType, c.type);
    EXPECT_EQ(info.panVQChans[c.bands - 1], c.bands);
    VQubeCleanUp(&info);
    // The loops stop at the first wrong value, so a broken decoder reports one pixel per case
    // instead of thousands.
    bool same = true;
    std::vector<float> row(static_cast<size_t>(c.pixels));
    for (int b = 1; b <= c.bands && same; ++b)
      for (int j = 0; j < c.lines && same; ++j) {
        GDBRealChanIO(fp, 0, 0, j, c.pixels, 1, row.data(), c.pixels, 1, 1, &b);
        for (int i = 0; i < c.pixels && same; ++i) {
          // Byte position of the expected value: vectors follow one another and bands run within
          // them. With 4 bands of 2 bytes, index 5 and band 3 give (5 * 4 + 2) * 2 = 44.
          const size_t at =
              (static_cast<size_t>(map[static_cast<size_t>(j * c.pixels + i)]) * c.bands + static_cast<size_t>(b - 1)) *
              size;
          double want = 0;
          if (c.type == 1) want = book[at];
          if (c.type == 2) {
            int16_t v;
            // The book is a plain byte buffer, so the value is copied out instead of being read
            // through a cast pointer, which alignment and aliasing rules forbid.
            std::memcpy(&v, book.data() + at, 2);
            want = v;
          }
          if (c.type == 3) {
            uint16_t v;
            std::memcpy(&v, book.data() + at, 2);
            want = v;
          }
          if (c.type == 4) {
            float v;
            std::memcpy(&v, book.data() + at, 4);
            want = v;
          }
          // Exact equality is fair here, because a float holds each 8-bit and 16-bit integer
          // without rounding and the type 4 values were floats to begin with.
          same = row[static_cast<size_t>(i)] == static_cast<float>(want);
          EXPECT_TRUE(same) << "band " << b << " line " << j << " pixel " << i;
        }
      }
    GDBClose(fp);
  }
}

// A native file whose channels name cube files: the cube channels are told
// apart from the plain ones, a moved cube is found beside the native file,
// and a file without cube channels or with a name that opens nothing gives
// 0 and holds nothing.
TEST_F(VQube, NativeFilesNamingCubeFilesDescribeTheirCubeChannels) {
  const std::string cube = dir_.file("cube.hdf");
  ASSERT_EQ(VQubeCreate(cube.c_str(), 6, 4, 2, 20, 2), 1) << ErrText();
  std::vector<int16_t> book(20 * 2);
  for (size_t k = 0; k < book.size(); ++k) book[k] = static_cast<int16_t>(100 + k);
  ASSERT_EQ(VQubePutCodeBook(cube.c_str(), 20, 2, 2, 2, nullptr, book.data()), 1);
  std::vector<uint16_t> map(6 * 4, 7);
  ASSERT_EQ(VQubePutIndexMap(cube.c_str(), nullptr, 20, 6, 4, map.data()), 1);

  struct Case {
    const char* what;
    std::string link;  // channels 2 and 3; empty: none
    int answer;
  } cases[] = {{"linked", cube + ":hes:VQube", 1},
               {"moved", dir_.file("gone/cube.hdf") + ":hes:VQube", 1},
               {"plain", "", 0},
               {"missing", dir_.file("none.hdf") + ":hes:VQube", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.file(std::string(c.what) + ".zyq");
    FILE* made = IDBCreate(path.c_str(), 6, 4, 1, 2, 0, 0, "FILE");
    ASSERT_NE(made, nullptr) << ErrText();
    if (!c.link.empty())
      for (int channel = 2; channel <= 3; ++channel)
        ASSERT_TRUE(IMPTrap([&] { IDBSetGDBChanFile(made, channel, c.link.c_str(), 2, nullptr, channel - 1); }))
            << ErrText();
    // Closing and reopening makes the links come from the file rather than from the state of the
    // creating handle.
    GDBClose(made);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    VQubeInfo_t info;
    ASSERT_EQ(VQubeGetInfo(fp, &info), c.answer) << ErrText();
    EXPECT_EQ(info.nNumVQChans, 2 * c.answer);
    if (c.answer) {
      EXPECT_EQ(info.nPixels, 6);
      EXPECT_EQ(info.nLines, 4);
      EXPECT_EQ(info.panVQChans[0], 2);
      EXPECT_EQ(info.panVQChans[1], 3);
      EXPECT_EQ(info.nNumExplChans, 1);
      EXPECT_EQ(info.panExplChans[0], 1);
      // The plain channel is served by the native file itself, so this entry is fp and not a
      // second handle. The test closes fp itself after VQubeCleanUp.
      EXPECT_EQ(info.papfExplChan[0], fp);
      EXPECT_EQ(info.nCodeVectors, 20);
      EXPECT_EQ(info.nDataType, 2);
      // 20 vectors need 5 bits, as 16 < 20 <= 32.
      EXPECT_EQ(info.nBitsPerIndex, 5);
      std::vector<int16_t> copy(book.size());
      EXPECT_EQ(VQubeGetCodeBook(info.papfVQChan[1], copy.data()), 1);
      EXPECT_EQ(copy, book);
    } else {
      EXPECT_EQ(info.nNumExplChans, 0);
      EXPECT_EQ(info.papfExplChan, nullptr);
    }
    // The clean-up is called after an answer of 0 as well, so VQubeGetInfo has to leave the
    // structure in a state that can be released.
    VQubeCleanUp(&info);
    GDBClose(fp);
  }
}

}  // namespace

}  // namespace vqube_test

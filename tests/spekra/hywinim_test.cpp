// Code books and index-map windows in memory, encoding against a code
// book (checked against numpy), decoding, and the window forms of the
// region-of-interest tests.
#include "spekra/hywinim.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/low/fptable.h"
#include "hytestutil.h"
#include "spekra/hycubeio.h"
#include "spekra/hyroi.h"

namespace hywinim_test {

using hytest::Failure;
using hytest::Window;

// A code book that owns its buffers for the length of a test. The counts are set before the
// allocation because they decide its size, and the band map and vectors are filled in after it.
// Every row of vects needs at least as many values as there are bands.
struct Cbk : HYCbk {
  Cbk(std::vector<int> bands, std::vector<std::vector<float>> vects) {
    HYInitCbk(this);
    nNumBands = static_cast<int>(bands.size());
    nNumVects = static_cast<int>(vects.size());
    EXPECT_EQ(HYAllocCbk(this), 0);
    for (int b = 0; b < nNumBands; ++b) panBandMap[b] = bands[b];
    for (int v = 0; v < nNumVects; ++v)
      for (int b = 0; b < nNumBands; ++b) papafCodeVect[v][b] = vects[v][b];
  }
  ~Cbk() { HYFreeCbk(this); }
  // A copy would share the buffers, and both destructors would free them.
  Cbk(const Cbk&) = delete;
};

// The index-map counterpart: a window at (x, y) of w by h pixels, with sampling intervals that
// default to 1. Offsets, sizes and intervals all go in before the allocation, which derives the
// sample counts from them.
struct IndexMap : HYWinIM {
  IndexMap(int x, int y, int w, int h, int xi = 1, int yi = 1) {
    HYInitWinIM(this);
    nXOff = x;
    nYOff = y;
    nXSize = w;
    nYSize = h;
    nXSampleInt = xi;
    nYSampleInt = yi;
    EXPECT_EQ(HYAllocWinIM(this), 0);
  }
  ~IndexMap() { HYFreeWinIM(this); }
  IndexMap(const IndexMap&) = delete;
};

TEST(HYCbkTest, VectorsAndCopiesByBandIndex) {
  Cbk src({4, 9, 2}, {{1, 2, 3}, {4, 5, 6}});
  // The vectors lie one after another in a single block, so vector 1 starts 3 floats in, one for
  // each band.
  EXPECT_EQ(src.papafCodeVect[1], src.pafCodebook + 3);
  // Components are matched by band index and not by position. Destination bands 2 and 4 sit at
  // positions 2 and 0 of the source, so vector 1, which is (4, 5, 6), arrives as (6, 4).
  Cbk dst({2, 4}, {{0, 0}, {0, 0}});
  ASSERT_EQ(HYCopyCbk(&src, &dst), 0);
  EXPECT_EQ(dst.papafCodeVect[1][0], 6.0f);
  EXPECT_EQ(dst.papafCodeVect[1][1], 4.0f);
  Cbk other({7}, {{0}, {0}});
  EXPECT_NE(Failure([&] { HYCopyCbk(&src, &other); }).find("destination band vector component 0 does not match"),
            std::string::npos);
  // Band 2 does exist in the source, so the differing vector count is the reason for this refusal.
  Cbk fewer({2}, {{0}});
  EXPECT_NE(Failure([&] { HYCopyCbk(&src, &fewer); }).find("nNumVects != pCbkDst->nNumVects"), std::string::npos);
  VEC* v = v_get(3);
  EXPECT_NE(Failure([&] { HYExtractVectCbk(v, &src, 2); }).find("nCodeVect >= pCbk->nNumVects"), std::string::npos);
  v->ve[1] = 0.1;
  ASSERT_EQ(HYInsertVectCbk(v, &src, 0), 0);
  EXPECT_EQ(src.papafCodeVect[0][1], 0.1f);
  v_free(v);
  // With the counts left as the initialiser sets them, allocation succeeds without a buffer, and
  // freeing such a book is no error.
  HYCbk empty;
  HYInitCbk(&empty);
  ASSERT_EQ(HYAllocCbk(&empty), 0);
  EXPECT_EQ(empty.pafCodebook, nullptr);
  EXPECT_EQ(HYFreeCbk(&empty), 0);
}

// Stored components read as floats; floats stored truncated with their
// low bits kept.
TEST(HYCbkTest, StoredComponentTypes) {
  // The type code decides how the same bytes are read. Type 3 is unsigned 16-bit, so ff ff is
  // 65535 and 34 12 is 0x1234 = 4660. Type 2 is signed and gives -1, and type 1 takes single
  // bytes.
  const unsigned char u16[] = {0xff, 0xff, 0x34, 0x12};
  EXPECT_EQ(HYCubeComponent(u16, 3, 0), 65535.0f);
  EXPECT_EQ(HYCubeComponent(u16, 3, 1), 4660.0f);
  EXPECT_EQ(HYCubeComponent(u16, 2, 0), -1.0f);
  EXPECT_EQ(HYCubeComponent(u16, 1, 1), 255.0f);
  unsigned char out[8] = {};
  // 300.7 is cut to 300 and its low 8 bits kept: 300 - 256 = 44.
  HYCubeSetComponent(out, 1, 0, 300.7f);
  EXPECT_EQ(out[0], 44);
  // Truncation goes toward zero, so -1.5 becomes -1 and not -2.
  HYCubeSetComponent(out, 2, 1, -1.5f);
  EXPECT_EQ(HYCubeComponent(out, 2, 1), -1.0f);
  HYCubeSetComponent(out, 3, 1, 70000.9f);
  EXPECT_EQ(HYCubeComponent(out, 3, 1), 70000.0f - 65536.0f);
  HYCubeSetComponent(out, 4, 1, 2.25f);
  EXPECT_EQ(HYCubeComponent(out, 4, 1), 2.25f);
  // A value far beyond the integer range is stored as 0.
  HYCubeSetComponent(out, 1, 0, 1e30f);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(HYCubeComponentBytes(5), 0);
}

// Code books and index maps against a data set's cube: what is refused
// before anything is read or written.
TEST(HYCbkTest, CubeTransfersRefuseBeforeTouchingTheFile) {
  TempDir dir;
  const std::string name = dir.file("cube.pix");
  WriteFile(name, "x");
  FILE* handle = std::fopen(name.c_str(), "rb");
  ASSERT_NE(handle, nullptr);
  // The record is filled in by hand and borrows local arrays, the name and the handle. It is
  // therefore never closed as a data set, and the test closes the handle itself.
  HYDataSet ds{};
  ds.szFileName = const_cast<char*>(name.c_str());
  ds.nXSize = ds.nYSize = 4;
  HYBandRef refs[2] = {{0, -1, 1, 3}, {1, -1, 2, 3}};
  ds.pBandRefs = refs;
  ds.Sensor.nNumBands = 2;
  FILE* handles[1] = {handle};
  ds.VQubeInfo.papfVQChan = handles;
  ds.VQubeInfo.nNumVQChans = 1;
  ds.VQubeInfo.nCodeVectors = 3;
  ds.VQubeInfo.nDataType = 3;
  ds.VQubeInfo.nBitsPerIndex = 2;
  Cbk two({0}, {{1}, {2}});
  EXPECT_NE(Failure([&] { HYReadCbk(&ds, &two); }).find("pCbk->nNumVects != pDataSet->VQubeInfo.nCodeVectors"),
            std::string::npos);
  // The vector count now agrees with the cube's 3, which leaves the band as the reason: the record
  // of band 1 starts with 1 where that of band 0 starts with 0. Unlike the count mismatch above,
  // this refusal does not unwind but returns 1, hence the trap that must come back true.
  Cbk expl({1}, {{1}, {2}, {3}});
  int status = -1;
  ASSERT_TRUE(IMPTrap([&] { status = HYReadCbk(&ds, &expl); }));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(HYWriteCbk(&ds, &expl), 1);
  Cbk ok({0}, {{1}, {2}, {3}});
  // The code book is now acceptable in itself, so the unknown component type is what stops the
  // write.
  ds.VQubeInfo.nDataType = 9;
  EXPECT_EQ(HYWriteCbk(&ds, &ok), 1);
  ds.VQubeInfo.papfVQChan = nullptr;
  ds.VQubeInfo.nDataType = 3;
  EXPECT_NE(Failure([&] { HYReadCbk(&ds, &ok); }).find("pafpVQChan) == NULL"), std::string::npos);
  // Writing takes an index map of the whole image, and 2 of 4 columns are not enough. The next
  // window is refused for reading because its columns would end at 3 + 2 = 5.
  IndexMap part(0, 0, 2, 4);
  ds.VQubeInfo.papfVQChan = handles;
  EXPECT_EQ(HYWriteWinIM(&ds, &part), 1);
  IndexMap far(3, 0, 2, 4);
  EXPECT_EQ(HYReadWinIM(&ds, &far), 1);
  std::fclose(handle);
}

// A cube file of 10 x 10 pixels, two bands and four unsigned 16-bit code
// vectors opened as a data set: its code book, and its index map whole,
// subsampled and from an offset; both stored again and read back.
TEST(HYCbkTest, CodeBookAndIndexMapOfACubeFile) {
  // The library is loaded with its symbols made global before the formats that depend on it are
  // registered, and it stays loaded for the rest of the run.
  void* eos = dlopen("libhdfeos.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (!eos) GTEST_SKIP() << "the HDF-EOS library is not installed";
  IMPFatalScope trappable;
  HDF4Register();
  HESRegister();
  TempDir dir;
  const std::string path = dir.file("cube.hdf");
  ASSERT_EQ(VQubeCreate(path.c_str(), 10, 10, 2, 4, 3), 1);
  // Four vectors of two bands: (65535, 1), (2, 3), (40000, 5), (6, 7). The two large values would
  // turn negative if they were read as signed 16-bit numbers.
  const uint16_t book[8] = {65535, 1, 2, 3, 40000, 5, 6, 7};
  ASSERT_EQ(VQubePutCodeBook(path.c_str(), 4, 3, 2, 2, nullptr, book), 1);
  std::vector<uint16_t> map(100);
  // The indices stay within 0 to 3, as four code vectors require, and each line is shifted against
  // the one before, so reading from a wrong line or column shows.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) map[static_cast<size_t>(y * 10 + x)] = static_cast<uint16_t>((x + 3 * y) % 4);
  ASSERT_EQ(VQubePutIndexMap(path.c_str(), nullptr, 4, 10, 10, map.data()), 1);

  // The data set opened on the cube file takes its bands and cube from
  // the file.
  hytest::DataSetOwner opened;
  ASSERT_TRUE(IMPTrap([&] { opened.reset(HYOpen(path.c_str(), "r")); })) << IMPErrString();
  ASSERT_NE(opened, nullptr);
  const HYDataSet& ds = *opened;
  ASSERT_EQ(ds.Sensor.nNumBands, 2);
  ASSERT_EQ(ds.pBandRefs[1].bExplicit, 0);
  ASSERT_EQ(ds.VQubeInfo.nCodeVectors, 4);
  ASSERT_EQ(ds.VQubeInfo.nDataType, 3);

  // The bands are asked for in reverse, so position 0 holds band 1 and position 1 holds band 0.
  Cbk read({1, 0}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
  ASSERT_EQ(HYReadCbk(&ds, &read), 0);
  EXPECT_EQ(read.papafCodeVect[0][1], 65535.0f);
  EXPECT_EQ(read.papafCodeVect[0][0], 1.0f);
  EXPECT_EQ(read.papafCodeVect[2][1], 40000.0f);
  EXPECT_EQ(read.papafCodeVect[3][0], 7.0f);

  IndexMap whole(0, 0, 10, 10);
  ASSERT_EQ(HYReadWinIM(&ds, &whole), 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(whole.pau16Samples[i], map[static_cast<size_t>(i)]) << i;
  // Every second column of every second line: columns 0, 2, 4, 6, 8.
  IndexMap sub(0, 0, 10, 10, 2, 2);
  ASSERT_EQ(sub.nNumXSamples, 5);
  ASSERT_EQ(HYReadWinIM(&ds, &sub), 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(sub.papau16Start[y][x], map[static_cast<size_t>(2 * y * 10 + 2 * x)]) << x << "," << y;
  IndexMap offset(3, 4, 6, 6, 2, 3);
  ASSERT_EQ(HYReadWinIM(&ds, &offset), 0);
  EXPECT_EQ(offset.papau16Start[1][2], map[static_cast<size_t>((4 + 3) * 10 + 3 + 4)]);

  // Stored again under the file's name once the data set is closed (the
  // writers open the file themselves), then read through a new data set.
  opened.reset();
  void* name = fpAlloc(path.c_str(), 0, nullptr);
  FILE* handles[1] = {static_cast<FILE*>(name)};
  HYBandRef refs[2] = {{0, -1, 1, 3}, {0, -1, 2, 3}};
  HYDataSet record{};
  record.szFileName = const_cast<char*>(path.c_str());
  record.nXSize = record.nYSize = 10;
  record.pBandRefs = refs;
  record.Sensor.nNumBands = 2;
  record.VQubeInfo.papfVQChan = handles;
  record.VQubeInfo.nNumVQChans = 2;
  record.VQubeInfo.nCodeVectors = 4;
  record.VQubeInfo.nDataType = 3;
  record.VQubeInfo.nBitsPerIndex = 2;
  Cbk book2({0, 1}, {{9, 65535}, {70000.9f, 7}, {6, 5}, {4, 3}});
  EXPECT_EQ(HYWriteCbk(&record, &book2), 0);
  // 3 - m differs from m for every whole number, so no entry of the old map can pass for the new
  // one.
  for (int i = 0; i < 100; ++i) whole.pau16Samples[i] = static_cast<uint16_t>(3 - map[static_cast<size_t>(i)]);
  EXPECT_EQ(HYWriteWinIM(&record, &whole), 0);
  // Released only after both writers have run, since the record reaches the file through this
  // handle.
  fpDealloc(name);
  ASSERT_TRUE(IMPTrap([&] { opened.reset(HYOpen(path.c_str(), "r")); })) << IMPErrString();
  ASSERT_NE(opened, nullptr);
  // The book still lists band 1 first, so [0][0] is the second value of the first vector written,
  // 65535, and [1][1] is the first value of the second, 70000 - 65536 = 4464.
  ASSERT_EQ(HYReadCbk(opened.get(), &read), 0);
  EXPECT_EQ(read.papafCodeVect[0][0], 65535.0f);
  EXPECT_EQ(read.papafCodeVect[1][1], 70000.0f - 65536.0f);  // the low 16 bits kept
  EXPECT_EQ(read.papafCodeVect[3][1], 4.0f);
  ASSERT_EQ(HYReadWinIM(opened.get(), &sub), 0);
  // At interval 2, sample (1, 1) is entry 2 * 10 + 2 = 22 of the full map, and sample (3, 4) below
  // is entry 8 * 10 + 6 = 86.
  EXPECT_EQ(sub.papau16Start[1][1], 3 - map[22]);
  EXPECT_EQ(sub.papau16Start[4][3], 3 - map[86]);
}

// Sums of absolute differences; a sample exactly between two code
// vectors takes the lower number, whatever came before it.
TEST(HYVQTest, EncodeTiesAndDecodePastTheMap) {
  Cbk cbk({0, 1}, {{0, 0}, {10, 10}, {4, 6}});
  Window ex(HY_PIXEL_INTLV, 0, 0, 3, 1, {0, 1});
  const float samples[] = {5, 5, 9, 9, 4.5f, 5.5f};
  std::copy(samples, samples + 6, ex.pafSamples);
  IndexMap im(0, 0, 3, 1);
  ASSERT_EQ(HYVQEncodeWin(&cbk, &im, &ex), 0);
  // (5, 5): distances 10, 10, 2 -> 2; (9, 9) -> 1; (4.5, 5.5) -> 2.
  EXPECT_EQ(im.pau16Samples[0], 2);
  EXPECT_EQ(im.pau16Samples[1], 1);
  EXPECT_EQ(im.pau16Samples[2], 2);
  // The first sample matches vector 1 exactly. The second is 5 away from both vectors and must
  // give 0, which a search that started from the previous answer would miss.
  Cbk tie({0}, {{0}, {10}});
  Window one(HY_PIXEL_INTLV, 0, 0, 2, 1, {0});
  one.pafSamples[0] = 10;
  one.pafSamples[1] = 5;
  ASSERT_EQ(HYVQEncodeWin(&tie, &im, &one), 0);
  EXPECT_EQ(im.pau16Samples[0], 1);
  EXPECT_EQ(im.pau16Samples[1], 0);
  // The map may be larger than the window, as above, where 3 samples served 2, but one that is too
  // small is refused.
  IndexMap small(0, 0, 1, 1);
  EXPECT_EQ(HYVQEncodeWin(&tie, &small, &one), 1);

  // Decoding a window one sample wider than the map: the last column is
  // zero in every band, the rest the named code vectors.
  IndexMap map(0, 0, 2, 2);
  // The map reads 1, 2 on the first line and 0, 1 on the second. Entry 3 of the expected lists is
  // zero because code vector 0 is (0, 0), whereas entries 2 and 5 are zero because the map ends
  // there.
  const uint16_t idx[] = {1, 2, 0, 1};
  std::copy(idx, idx + 4, map.pau16Samples);
  Window out(HY_BAND_SEQ, 0, 0, 3, 2, {0, 1});
  ASSERT_EQ(HYVQDecodeWin(&cbk, &map, &out), 0);
  const float want0[] = {10, 4, 0, 0, 10, 0};
  const float want1[] = {10, 6, 0, 0, 10, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(out.papafStart[0][i], want0[i]) << i;
    EXPECT_EQ(out.papafStart[1][i], want1[i]) << i;
  }
  // Decoding wants the bands in the order of the code book. The same two bands swapped are
  // refused, where copying a code book would have matched them by index.
  Window other(HY_BAND_SEQ, 0, 0, 3, 2, {1, 0});
  EXPECT_EQ(HYVQDecodeWin(&cbk, &map, &other), 1);
  // The code book has vectors 0 to 2, so an index of 3 fails while decoding.
  map.pau16Samples[0] = 3;
  EXPECT_NE(Failure([&] { HYVQDecodeWin(&cbk, &map, &out); }).find("nCodeVect >= pCbk->nNumVects"), std::string::npos);
}

// Encoding equals the nearest code vector by absolute differences that
// numpy finds, its first minimum taking ties.
TEST(HYVQTest, EncodingEqualsNumpy) {
  // Small whole numbers make every sum exact and ties frequent, so the comparison tests the tie
  // rule as well as the distances.
  if (!hytest::HavePython(false)) GTEST_SKIP() << "/usr/bin/python3 has no numpy";
  TempDir dir;
  std::string out = GdalPython(dir, R"(
import numpy as np
rng = np.random.default_rng(11)
cb = rng.integers(0, 8, size=(12, 5)).astype(np.float32)
x = rng.integers(0, 8, size=(9 * 7, 5)).astype(np.float32)
idx = np.abs(x[:, None, :].astype(np.float64) - cb[None, :, :]).sum(axis=2).argmin(axis=1)
for row in cb: print(' '.join('%g' % v for v in row))
print(' '.join('%g' % v for v in x.ravel()))
print(' '.join(str(i) for i in idx))
)");
  std::vector<std::string> lines = TextLines(out);
  // 12 lines of code vectors, one with all the samples and one with the expected indices.
  ASSERT_EQ(lines.size(), 14u) << out;
  std::vector<std::vector<float>> vects;
  for (int v = 0; v < 12; ++v) {
    std::istringstream in(lines[v]);
    std::vector<float> row(5);
    for (float& f : row) in >> f;
    vects.push_back(row);
  }
  Cbk cbk({0, 1, 2, 3, 4}, vects);
  Window ex(HY_LINE_INTLV, 0, 0, 9, 7, {0, 1, 2, 3, 4});
  std::istringstream samples(lines[12]);
  VEC* v = v_get(5);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      for (int b = 0; b < 5; ++b) samples >> v->ve[b];
      // The samples arrive pixel by pixel with the bands together, and the insert puts them where
      // the line-interleaved window keeps them.
      ASSERT_EQ(HYInsertVectWinEx(v, &ex, x, y), 0);
    }
  v_free(v);
  IndexMap im(0, 0, 9, 7);
  ASSERT_EQ(HYVQEncodeWin(&cbk, &im, &ex), 0);
  std::istringstream want(lines[13]);
  for (int i = 0; i < 63; ++i) {
    // If a number were missing from the output, w would stay out of range or become 0 instead of
    // repeating the previous one.
    int w = -1;
    want >> w;
    EXPECT_EQ(im.pau16Samples[i], w) << i;
  }
}

// The destination covers columns 2 to 7 and the source 0 to 5, so the last two destination columns
// have no source and become 0. The source values start at 1, which keeps the fill distinct from
// the data.
TEST(HYWinIMTest, ShiftedCopiesAndShapes) {
  IndexMap src(0, 0, 6, 2);
  for (int i = 0; i < 12; ++i) src.pau16Samples[i] = static_cast<uint16_t>(i + 1);
  IndexMap dst(2, 0, 6, 2);
  ASSERT_EQ(HYCopyWinIM(&src, &dst), 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.papau16Start[y][x], x < 4 ? src.papau16Start[y][x + 2] : 0) << x;
  IndexMap coarse(0, 0, 6, 2, 2, 1);
  EXPECT_EQ(coarse.nNumXSamples, 3);
  EXPECT_EQ(HYCopyWinIM(&src, &coarse), 1);
  // 10 / 3 = 3 and 10 / 4 = 2 samples, remainders dropped as in the explicit windows.
  ASSERT_EQ(HYResizeWinIM(&coarse, 10, 10, 3, 4), 0);
  EXPECT_EQ(coarse.nNumXSamples, 3);
  EXPECT_EQ(coarse.nNumYSamples, 2);
  // The refused resize returns 1 and also releases the map, so the old samples are gone
  // afterwards.
  EXPECT_EQ(HYResizeWinIM(&coarse, 10, 10, 0, 1), 1);
  EXPECT_EQ(coarse.pau16Samples, nullptr);
  HYWinIM huge;
  HYInitWinIM(&huge);
  huge.nXSize = huge.nYSize = 70000;
  huge.nXSampleInt = huge.nYSampleInt = 1;
  EXPECT_EQ(HYAllocWinIM(&huge), 1);
  EXPECT_EQ(huge.pau16Samples, nullptr);
  EXPECT_EQ(HYFreeWinIM(nullptr), 1);
}

// The window forms of the ROI tests take the windows' offsets, sample
// counts and intervals.
TEST(HYROIWindowTest, ExplicitAndIndexMapWindows) {
  HYROI point{HY_ROI_POINT, 10, 20, 3, -1, nullptr, -1};
  Window ex(HY_PIXEL_INTLV, 0, 0, 100, 100, {0});
  IndexMap im(0, 0, 100, 100);
  int flag = -1, fx = -1, fy = -1, lx = -1, ly = -1;
  for (bool index : {false, true}) {
    int status =
        index ? HYROIWinIM(&point, &im, &flag, &fx, &fy, &lx, &ly) : HYROIWinEx(&point, &ex, &flag, &fx, &fy, &lx, &ly);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(fx, 9);
    EXPECT_EQ(lx, 11);
    EXPECT_EQ(fy, 19);
    EXPECT_EQ(ly, 21);
  }
  int inside = -1;
  EXPECT_EQ(HYInROIWinEx(&point, &ex, 11, 21, &inside), 0);
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(HYInROIWinIM(&point, &im, 12, 21, &inside), 0);
  EXPECT_EQ(inside, 0);
  // A box touching only the window's last column (columns 0 to 15 at
  // interval 2).
  HYROI rect{HY_ROI_RECTANGLE, 15, 0, 5, 5, nullptr, -1};
  // The window has 16 / 2 = 8 samples across, the last of which, 7, stands for columns 14 and 15.
  // The box runs from column 15 to 19 and is cut to that sample.
  Window coarse(HY_PIXEL_INTLV, 0, 0, 16, 16, {0}, 2, 2);
  EXPECT_EQ(HYROIWinEx(&rect, &coarse, &flag, &fx, &fy, &lx, &ly), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(fx, 7);
  EXPECT_EQ(lx, 7);
  // An even width has no centre pixel, so both forms refuse it. The two messages break their lines
  // at different places, hence the two search strings.
  point.nXSize = 4;
  EXPECT_NE(Failure([&] { HYROIWinEx(&point, &ex, &flag, &fx, &fy, &lx, &ly); }).find("not an odd number of pixels"),
            std::string::npos);
  EXPECT_NE(Failure([&] { HYInROIWinIM(&point, &im, 0, 0, &inside); }).find("not\nan odd number of pixels"),
            std::string::npos);
  // The rectangle is used here because the point now has an invalid width, which could be reported
  // instead of the null window.
  EXPECT_NE(Failure([&] { HYROIWinEx(&rect, nullptr, &flag, &fx, &fy, &lx, &ly); }).find("pWinEx == NULL"),
            std::string::npos);
  EXPECT_NE(Failure([&] { HYInROIWinIM(&rect, nullptr, 0, 0, &inside); }).find("HYInROIWinIM ()"), std::string::npos);
}

}  // namespace hywinim_test

// Tests of cover writing: definitions and grid sizes, line coding, real
// scaling, covers written in both byte orders and read back through the
// cover reader and the file's own words, and the refusals.
#include "base/gdbfrmts/mavro/gdacover.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/mavro/gdaslots.h"
#include "mavrofixture.h"
#include "testsupport.h"

namespace gdacover_test {

// Closes the map when the scope ends, also when a failed ASSERT leaves the test early. Declared
// after the TempDir, it is destroyed before it, so the map is closed while its directory object
// still exists.
struct CoverMap {
  MapRecord* m = nullptr;
  ~CoverMap() { gdaMapClose(m); }
};

// A new map whose raster extent is x0..x1 by y0..y1, open for writing.
void NewMap(const std::string& base, int swap, int32_t x1, int32_t y1, CoverMap* map) {
  ASSERT_EQ(gdaMapCreateOrdered(base.c_str(), swap), 0) << LastGdaError();
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &map->m), 0) << LastGdaError();
  // The whole group is read first and only the extent replaced, so the other fields go back with
  // the values they had.
  GdaMapExtents e;
  ASSERT_EQ(gdaMapGetGroup(map->m, 1, &e), 0);
  e.rasterExtent[0] = 0;
  e.rasterExtent[1] = 0;
  e.rasterExtent[2] = x1;
  e.rasterExtent[3] = y1;
  ASSERT_EQ(gdaMapSetGroup(map->m, 1, &e), 0);
}

// The bounds lo and hi count only together with GDA_COVER_RANGE in flags; the defaults describe an
// integer cover.
GdaCoverDef Def(int32_t cell, int16_t size, int32_t real = 0, int16_t flags = 0, double lo = 0, double hi = 0) {
  return GdaCoverDef{cell, size, real, flags, lo, hi};
}

TEST(GdaCoverTest, DefinitionsSizeTheGrid) {
  // The grid is the extent divided by the cell size: 1000 by 500 with cell 10 gives 100 pixels by
  // 50 lines. The size word is 2 * lines + 32, so 50 lines give 132 and 1 line gives 34. Among the
  // refusals, 200000 / 10 makes a line of 20000 pixels, which is too long where 16000 still
  // passes, and a height of 5 does not fill one cell of 10. A real cover with 2-byte values is a
  // parameter error, as is a range whose low bound exceeds its high one.
  struct Case {
    int32_t x1, y1;
    GdaCoverDef def;
    int status;
    int32_t pixels = 0, lines = 0, sizeWord = 0;
  } cases[] = {
      {1000, 500, Def(10, 2), 0, 100, 50, 132},
      {1000, 500, Def(0, 2), gdaParamErr},
      {1000, 500, Def(10, 2, 1), gdaParamErr},
      {1000, 500, Def(10, 3), gdaParamErr},
      {1000, 500, Def(10, 4, 1, GDA_COVER_RANGE, 5, 3), gdaParamErr},
      {1000, 500, Def(10, 4, 1, 0, 5, 3), 0, 100, 50, 132},  // no range given: the bounds do not count
      {200000, 500, Def(10, 1), gdaRasterSizeErr},
      {1000, 5, Def(10, 1), gdaRasterSizeErr},
      {1000, 500, Def(-10, 1), gdaRasterSizeErr},
      {160000, 10, Def(10, 4), 0, 16000, 1, 34},
  };
  GdaErrorScope errors;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << " cell " << c.def.cellSize << " size " << c.def.valueSize);
    TempDir dir;
    CoverMap map;
    NewMap(dir.file("m"), 0, c.x1, c.y1, &map);
    RasterAccessor* a = nullptr;
    ASSERT_EQ(gdaNewCover(map.m, 3, 1, &a), 0) << LastGdaError();
    GDACoverInfo info;
    EXPECT_EQ(gdaDefineCover(a, &c.def, &info), c.status);
    if (c.status == 0) {
      EXPECT_EQ(info.pixels, c.pixels);
      EXPECT_EQ(info.lines, c.lines);
      EXPECT_EQ(a->record->sizeWord, c.sizeWord);
      EXPECT_EQ(info.extent[2], c.pixels * c.def.cellSize);
      EXPECT_EQ(info.extent[3], c.lines * c.def.cellSize);
      // Reals are handed out as 8-byte doubles whatever their stored size, while integers keep
      // their own size: 16000 pixels of 4 bytes decode to 64000 bytes.
      EXPECT_EQ(info.decodedLength, c.pixels * (c.def.isReal ? 8 : c.def.valueSize));
    }
    // The status is not checked, because no lines were written and a close without a complete
    // cover reports an error. The call is still needed to release the accessor.
    gdaCloseRasterAccessor(&a);
  }
}

TEST(GdaCoverTest, LinesCodeAsRunsOfItems) {
  struct Case {
    int size;
    std::vector<int32_t> values;
    // The length word counts the 16-bit words that follow it and leaves itself out. For {5, 5, 5,
    // 7} in 2 bytes the items -3, 5, 7 give 3; for {70000, 1, 1} in 4 bytes the three items take
    // two words each and give 6; three single bytes are padded with a zero to 2 words.
    int32_t n;
    std::vector<int32_t> items;  // 1-byte lines: the bytes
  } cases[] = {
      {2, {5, 5, 5, 7}, 3, {-3, 5, 7}}, {2, {1, 2, 3}, 3, {1, 2, 3}},
      {2, {9, 9, 9, 9}, 2, {-4, 9}},    {2, {4}, 1, {4}},
      {4, {9, 9}, 4, {-2, 9}},          {4, {70000, 1, 1}, 6, {70000, -2, 1}},
      {1, {1, 2, 3}, 2, {1, 2, 3, 0}},  {1, {200, 0}, 1, {200, 0}},
  };
  for (const Case& c : cases) {
    for (int swap : {0, 1}) {
      uint8_t out[64] = {};
      const int32_t n = gdaCodeRasterLine(c.size, c.values.data(), static_cast<int32_t>(c.values.size()), swap, out);
      EXPECT_EQ(n, c.n);
      GdaCursor k = gdaCursor(out, swap);
      EXPECT_EQ(gdaGetShort(&k), c.n) << "the length word";
      std::vector<int32_t> items;
      // Single bytes have no byte order, so they are taken straight from the buffer, 2 bytes in to
      // pass the length word; wider items go through the cursor, which undoes the swap.
      for (size_t i = 0; i < c.items.size(); ++i)
        items.push_back(c.size == 1 ? out[2 + i] : c.size == 2 ? gdaGetShort(&k) : gdaGetLong(&k));
      EXPECT_EQ(items, c.items) << "size " << c.size << " swap " << swap;
    }
  }
}

TEST(GdaCoverTest, ScalingStoresRealsAboveNoData) {
  int32_t offset = 0, multiplier = 0, divisor = 0;
  // A real is stored as value * divisor + offset when there is a divisor. Here 2.5 becomes 2500000
  // + 1000100 = 3500100, and the upper bound 1000 becomes 1001000100, which still fits 32 bits.
  gdaCoverScaling(0, 1000, 4, &offset, &multiplier, &divisor);
  EXPECT_EQ(divisor, 1000000);
  EXPECT_EQ(multiplier, 0);
  EXPECT_EQ(offset, 1000100);
  RasterRec r{};
  r.offset = offset;
  r.divisor = divisor;
  EXPECT_EQ(gdaCoverEncodeValue(&r, 2.5), 3500100);
  EXPECT_DOUBLE_EQ(gdaCoverDecodeValue(&r, 3500100), 2.5);

  // A range of zero width gives no step to work out, so neither factor is set and only the offset
  // remains.
  offset = multiplier = divisor = 0;
  gdaCoverScaling(0, 0, 4, &offset, &multiplier, &divisor);
  EXPECT_EQ(multiplier, 0);
  EXPECT_EQ(divisor, 0);
  EXPECT_EQ(offset, 100);

  // Every range keeps its lowest value above no data and its highest in
  // the 32-bit range, wide ones through a multiplier (a step of 1.87 must
  // not become 1).
  struct Case {
    // The span decides the factor: -1e9..3e9 is 4e9 wide against about 2.147e9 positive codes, so
    // each code must cover more than one unit. With a step of 1 the upper bound would run past
    // INT32_MAX.
    double lo, hi;
    int size;
  } cases[] = {{-5e12, 5e12, 4}, {-1e9, 3e9, 4}, {1e9, 1.9e10, 4}, {0, 1e-6, 4}, {-3, 2, 4}};
  for (const Case& c : cases) {
    RasterRec s{};
    gdaCoverScaling(c.lo, c.hi, c.size, &s.offset, &s.multiplier, &s.divisor);
    EXPECT_TRUE(s.multiplier > 0 || s.divisor > 0) << c.lo << ".." << c.hi;
    const int32_t low = gdaCoverEncodeValue(&s, c.lo);
    const int32_t high = gdaCoverEncodeValue(&s, c.hi);
    const int32_t top = c.size == 4 ? INT32_MAX : c.size == 2 ? 32767 : 127;
    EXPECT_GT(low, 0) << c.lo << ".." << c.hi;
    EXPECT_LE(high, top) << c.lo << ".." << c.hi;
  }
}

TEST(GdaCoverTest, WrittenCoversReadBackInBothOrders) {
  GdaErrorScope errors;
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    TempDir dir;
    const std::string base = dir.file("w");
    const std::vector<int16_t> shorts = {5, 5, 5, 7, 1, 2, 3, 4, 0, 0, 0, 0};  // 4 x 3, line 1 first
    const std::vector<uint8_t> bytes = {1, 2, 3, 250, 9, 9, 9, 9, 0, 0, 0, 7};
    // DBL_MAX marks no data, and 5000 lies outside the 0..1000 range that cover 10 is given
    // further down; both values are replaced there.
    const std::vector<double> reals = {2.5, 0, 1000, 7.25, DBL_MAX, 3, 3, 3, 5000, 1, 2, 0.125};
    int32_t pcovAddress = 0;
    {
      // The inner scope closes the map before the file's bytes are read directly and before it is
      // opened again read-only.
      CoverMap map;
      NewMap(base, swap, 40, 30, &map);
      GDACoverInfo info;
      // Polygon cover 2: 16-bit, lines written last first.
      RasterAccessor* a = nullptr;
      // The second argument picks the class of cover, here 1 for polygon, 2 for reference and 3
      // for surface covers; the third is the number within that class.
      ASSERT_EQ(gdaNewCover(map.m, 1, 2, &a), 0) << LastGdaError();
      GdaCoverDef d = Def(10, 2);
      ASSERT_EQ(gdaDefineCover(a, &d, &info), 0) << LastGdaError();
      for (int16_t line = 3; line >= 1; --line)
        ASSERT_EQ(gdaWriteRasterLines(a, line, 1, &shorts[4 * (line - 1)]), 0) << LastGdaError();
      ASSERT_EQ(gdaCloseRasterAccessor(&a), 0) << LastGdaError();
      // The slot is read only after the close, since a cover is stored when its accessor closes.
      pcovAddress = gdaSlotGet(map.m, gdaKindPolygonCover, 2);
      // Surface cover 5: 8-bit, all lines in one call, line 2 written twice.
      ASSERT_EQ(gdaNewCover(map.m, 3, 5, &a), 0);
      d = Def(10, 1);
      ASSERT_EQ(gdaDefineCover(a, &d, &info), 0);
      // These values must not show up when the cover is read back: the later write of the same
      // line wins.
      const std::vector<uint8_t> junk(4, 77);
      ASSERT_EQ(gdaWriteRasterLines(a, 2, 1, junk.data()), 0);
      ASSERT_EQ(gdaWriteRasterLines(a, 1, 3, bytes.data()), 0);
      ASSERT_EQ(gdaCloseRasterAccessor(&a), 0);
      // Surface cover 9: real, scaling chosen from the values; line 3
      // first, so that line 1 does not start the range again.
      ASSERT_EQ(gdaNewCover(map.m, 3, 9, &a), 0);
      d = Def(10, 4, 1);
      ASSERT_EQ(gdaDefineCover(a, &d, &info), 0);
      ASSERT_EQ(gdaWriteRasterLines(a, 3, 1, &reals[8]), 0);
      ASSERT_EQ(gdaWriteRasterLines(a, 1, 2, &reals[0]), 0);
      ASSERT_EQ(gdaCloseRasterAccessor(&a), 0) << LastGdaError();
      // Surface cover 10: real with the range given.
      ASSERT_EQ(gdaNewCover(map.m, 3, 10, &a), 0);
      d = Def(10, 4, 1, GDA_COVER_RANGE, 0, 1000);
      ASSERT_EQ(gdaDefineCover(a, &d, &info), 0);
      // With the range given, the scaling is known at the definition, before any line is written;
      // it matches the one gdaCoverScaling chose for 0..1000 above.
      EXPECT_EQ(info.divisor, 1000000);
      EXPECT_EQ(info.offset, 1000100);
      std::vector<double> ranged = reals;
      ranged[4] = 0;
      ranged[8] = 500;
      ASSERT_EQ(gdaWriteRasterLines(a, 1, 3, ranged.data()), 0);
      ASSERT_EQ(gdaCloseRasterAccessor(&a), 0) << LastGdaError();
    }
    // The cover's segment from the file's own words: type, level, length
    // (header, index and records), then the size word and the value size.
    const std::string raw = ReadFile(base + ".rfl");
    const bool big = swap != 0;
    EXPECT_EQ(RawWord(raw, pcovAddress, big), 2100 + 100 + 2);
    EXPECT_EQ(RawWord(raw, pcovAddress + 1, big), 2);
    EXPECT_EQ(RawWord(raw, pcovAddress + 2, big), 32 + 6 + (3 + 1) + (4 + 1) + (2 + 1));
    EXPECT_EQ(RawWord(raw, pcovAddress + 6, big), 2 * 3 + 32);
    EXPECT_EQ(RawWord(raw, pcovAddress + 7, big), 2);
    const int32_t line1 = RawLong(raw, pcovAddress + 32, big);
    EXPECT_EQ(RawWord(raw, line1, big), 3);
    EXPECT_EQ(RawWord(raw, line1 + 1, big), -3);
    EXPECT_EQ(RawWord(raw, line1 + 3, big), 7);

    CoverMap map;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
    GDACoverInfo info;
    ASSERT_EQ(gdaCoverInfo(map.m, 1, 2, &info), 0) << LastGdaError();
    EXPECT_EQ(info.pixels, 4);
    EXPECT_EQ(info.lines, 3);
    EXPECT_EQ(info.minimum, 1);
    EXPECT_EQ(info.maximum, 7);
    RasterAccessor* a = nullptr;
    ASSERT_EQ(gdaOpenRasterAccessor(map.m, 1, 2, &a), 0) << LastGdaError();
    std::vector<int16_t> s(12);
    // The last argument is the size of the buffer in bytes, 12 values of 2 bytes; the double
    // buffer below needs 96.
    ASSERT_EQ(gdaReadRasterLines(a, 1, 3, s.data(), 24), 0) << LastGdaError();
    EXPECT_EQ(s, shorts);
    gdaCloseRasterAccessor(&a);

    ASSERT_EQ(gdaOpenRasterAccessor(map.m, 3, 5, &a), 0) << LastGdaError();
    std::vector<uint8_t> b(12);
    ASSERT_EQ(gdaReadRasterLines(a, 1, 3, b.data(), 12), 0) << LastGdaError();
    EXPECT_EQ(b, bytes);
    gdaCloseRasterAccessor(&a);

    for (int number : {9, 10}) {
      SCOPED_TRACE(number);
      ASSERT_EQ(gdaCoverInfo(map.m, 3, number, &info), 0);
      EXPECT_EQ(info.isReal, 1);
      ASSERT_EQ(gdaOpenRasterAccessor(map.m, 3, number, &a), 0) << LastGdaError();
      std::vector<double> r(12);
      ASSERT_EQ(gdaReadRasterLines(a, 1, 3, r.data(), 96), 0) << LastGdaError();
      for (size_t i = 0; i < r.size(); ++i) {
        // Element 4 holds no data only in cover 9, and element 8 is 5000 there but 500 in cover
        // 10. The other values are shared, and the small tolerance allows for rounding to the
        // stored step. It also shows that DBL_MAX did not widen the range of cover 9.
        const double want = number == 10 && i == 4 ? 0 : number == 10 && i == 8 ? 500 : reals[i];
        if (want == DBL_MAX)
          EXPECT_EQ(r[i], DBL_MAX) << "no data stays no data";
        else
          EXPECT_NEAR(r[i], want, 1e-3) << i;
      }
      gdaCloseRasterAccessor(&a);
    }
  }
}

TEST(GdaCoverTest, RefusalsLeaveTheMapWhole) {
  GdaErrorScope errors;
  TempDir dir;
  const std::string base = dir.file("x");
  {
    CoverMap map;
    NewMap(base, 0, 40, 20, &map);
    RasterAccessor* a = nullptr;
    EXPECT_EQ(gdaNewCover(map.m, 4, 1, &a), gdaNoSuchObjectErr);
    EXPECT_EQ(gdaNewCover(map.m, 1, 65, &a), gdaNoSuchObjectErr);
    ASSERT_EQ(gdaNewCover(map.m, 2, 1, &a), 0);
    int16_t line[4] = {1, 2, 3, 4};
    EXPECT_EQ(gdaWriteRasterLines(a, 1, 1, line), gdaSequenceErr) << "lines before the definition";
    GDACoverInfo info;
    GdaCoverDef d = Def(10, 2);
    ASSERT_EQ(gdaDefineCover(a, &d, &info), 0);
    EXPECT_EQ(gdaDefineCover(a, &d, &info), gdaSequenceErr) << "a second definition";
    EXPECT_EQ(gdaWriteRasterLines(a, 0, 1, line), gdaParamErr);
    EXPECT_EQ(gdaWriteRasterLines(a, 2, 2, line), gdaParamErr);
    // In a coded line a negative item is a run length, so a stored -2 would be read as two copies
    // of the value after it.
    int16_t negative[4] = {1, -2, 3, 4};
    EXPECT_EQ(gdaWriteRasterLines(a, 1, 1, negative), gdaBadPixelValueErr) << "a value that reads as a run";
    RasterAccessor* b = nullptr;
    EXPECT_EQ(gdaNewCover(map.m, 2, 1, &b), gdaObjectExistErr);
    EXPECT_NE(LastGdaError().find("Reference Cover"), std::string::npos) << LastGdaError();
    EXPECT_EQ(gdaOpenRasterAccessor(map.m, 2, 1, &b), gdaSequenceErr) << "a cover not yet stored";
    // Only the first line was written: nothing is stored, the slot is free.
    ASSERT_EQ(gdaWriteRasterLines(a, 1, 1, line), 0);
    EXPECT_EQ(gdaCloseRasterAccessor(&a), gdaGeneralErr);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(gdaSlotGet(map.m, gdaKindReferenceCover, 1), 0);

    // A real value outside the range given cannot be stored.
    ASSERT_EQ(gdaNewCover(map.m, 3, 3, &a), 0);
    d = Def(10, 4, 1, GDA_COVER_RANGE, 0, 10);
    ASSERT_EQ(gdaDefineCover(a, &d, &info), 0);
    const double reals[4] = {1, 2, -50, 4};
    EXPECT_EQ(gdaWriteRasterLines(a, 1, 1, reals), gdaBadPixelValueErr);
    const double fine[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The refused write did not spoil the accessor: both lines are written now and the cover is
    // stored by the close.
    ASSERT_EQ(gdaWriteRasterLines(a, 1, 2, fine), 0);
    EXPECT_EQ(gdaDeleteCover(map.m, 3, 3), gdaSequenceErr) << "its accessor is open";
    ASSERT_EQ(gdaCloseRasterAccessor(&a), 0) << LastGdaError();
    EXPECT_EQ(gdaDeleteCover(map.m, 3, 4), gdaNoSuchObjectErr);
    EXPECT_EQ(gdaDeleteCover(map.m, 0, 4), gdaNoSuchObjectErr);
    ASSERT_EQ(gdaDeleteCover(map.m, 3, 3), 0) << LastGdaError();
    // Deletion does not free the number at once; the reopened map below accepts it again.
    EXPECT_EQ(gdaNewCover(map.m, 3, 3, &a), gdaObjectExistErr) << "until the map is opened again";
  }
  CoverMap map;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &map.m), 0) << LastGdaError();
  GDACoverInfo info;
  EXPECT_EQ(gdaCoverInfo(map.m, 3, 3, &info), gdaNoSuchObjectErr);
  EXPECT_EQ(gdaCoverInfo(map.m, 2, 1, &info), gdaNoSuchObjectErr);
  RasterAccessor* a = nullptr;
  ASSERT_EQ(gdaNewCover(map.m, 3, 3, &a), 0) << LastGdaError();
  // An accessor without a definition has nothing to store, so its close is reported as a call out
  // of sequence.
  EXPECT_EQ(gdaCloseRasterAccessor(&a), gdaSequenceErr) << "never defined";

  // An empty raster extent has no grid.
  GdaMapExtents e;
  gdaMapGetGroup(map.m, 1, &e);
  e.rasterExtent[2] = 0;
  gdaMapSetGroup(map.m, 1, &e);
  EXPECT_EQ(gdaNewCover(map.m, 3, 7, &a), gdaParamErr);
}

// With no file descriptor left for the scratch file of its lines, a new
// cover fails with 36 and leaves nothing behind: no accessor, no slot and
// no cover record, so the same number is made once files open again.
TEST(GdaCoverTest, WithoutAScratchFileNoCoverIsMade) {
  GdaErrorScope errors;
  TempDir dir;
  CoverMap map;
  NewMap(dir.file("x"), 0, 40, 20, &map);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor number. Every number below it is in use, so a limit of
  // exactly that number leaves none to open. The map's own files are already open and are not
  // affected.
  const int next = dup(0);
  ASSERT_GE(next, 0);
  close(next);
  rlimit none = saved;
  // Only the soft limit is lowered; with the hard limit untouched, the process may raise it again.
  none.rlim_cur = static_cast<rlim_t>(next);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  // A pointer that is not null, and is never followed, shows that the failed call itself clears
  // it.
  RasterAccessor* a = reinterpret_cast<RasterAccessor*>(&saved);
  // The status is kept and checked only after the limit is restored, so that the checks and
  // whatever runs next can open files again.
  const int status = gdaNewCover(map.m, 3, 2, &a);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(status, gdaCantOpenTempFileErr);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(gdaSlotGet(map.m, gdaKindSurfaceCover, 2), 0);
  EXPECT_EQ(gdaOpenRasterAccessor(map.m, 3, 2, &a), gdaNoSuchObjectErr) << "no record was left";
  ASSERT_EQ(gdaNewCover(map.m, 3, 2, &a), 0) << LastGdaError();
  GDACoverInfo info;
  GdaCoverDef d = Def(10, 1);
  ASSERT_EQ(gdaDefineCover(a, &d, &info), 0) << LastGdaError();
  const uint8_t line[4] = {1, 2, 3, 4};
  for (int32_t y = 1; y <= 2; ++y) ASSERT_EQ(gdaWriteRasterLines(a, y, 1, line), 0) << LastGdaError();
  EXPECT_EQ(gdaCloseRasterAccessor(&a), 0) << LastGdaError();
}

TEST(GdaCoverTest, RectanglesUniteAndContain) {
  GdaRect full;
  gdaRectSetFull(&full);
  // No width makes a rectangle empty, even with a height of 4.
  const GdaRect empty = {5, 5, 5, 9};
  const GdaRect small = {0, 0, 5, 5};
  const GdaRect big = {0, 0, 10, 10};
  const GdaRect side = {20, -3, 30, 4};
  GdaRect u;
  // Union is not symmetric for empty input: an empty first rectangle gives the full one, while an
  // empty second one leaves the first as it is.
  gdaRectUnion(&u, &empty, &small);
  EXPECT_TRUE(gdaRectEqual(&u, &full));
  gdaRectUnion(&u, &small, &empty);
  EXPECT_TRUE(gdaRectEqual(&u, &small));
  gdaRectUnion(&u, &small, &side);
  // The smaller of the low corners and the larger of the high ones: 0 and -3, then 30 and 5.
  const GdaRect both = {0, -3, 30, 5};
  EXPECT_TRUE(gdaRectEqual(&u, &both));
  EXPECT_TRUE(gdaRectWithin(&small, &big));
  EXPECT_FALSE(gdaRectWithin(&big, &small));
  EXPECT_FALSE(gdaRectWithin(&side, &big));
  // Two empty rectangles are equal whatever their corners, even inverted ones. The cast to a
  // reference lets the address of the temporary be taken, and it lives until the call is over.
  EXPECT_TRUE(gdaRectEqual(&empty, &(const GdaRect&)GdaRect{3, 3, 1, 1}));
  EXPECT_EQ(gdaRectWidth(&side), 10);
  EXPECT_EQ(gdaRectHeight(&side), 7);
  EXPECT_TRUE(gdaRectIsEmpty(&empty));
  EXPECT_FALSE(gdaRectIsEmpty(&full));
}

}  // namespace gdacover_test

// Geosoft grids: headers written byte by byte for scaling, row order, refusals and the probe; created grids read
// back by their bytes and reopened.
#include "base/gdbfrmts/geosoft/geosoft.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace geosoft_test {

namespace {

// The error text may be null before any error, and building a std::string from a null pointer is
// undefined, so null becomes an empty string.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Copying bytes avoids misaligned access, since the doubles in the header start at 20, which is no
// multiple of 8. The caller must keep at + sizeof(T) within the string. Bytes go out in the host's
// order, so the headers come out as described only on a little-endian machine.
template <class T>
void Put(std::string& s, size_t at, T v) {
  std::memcpy(&s[at], &v, sizeof v);
}
// The counterpart of Put, with the same need for enough bytes; callers check the file size first.
template <class T>
T Get(const std::string& s, size_t at) {
  T v;
  std::memcpy(&v, s.data() + at, sizeof v);
  return v;
}

// A header as the format lays it out, least significant byte first.
struct Grid {
  // The defaults form a valid grid of signed 16-bit values, 3 columns by 2 rows, top row first and
  // unscaled. A test changes just the fields it is about, so a different result can be traced to
  // them.
  int elementSize = 2, sign = 1, columns = 3, rows = 2, sense = -2;
  double xSpacing = 1, ySpacing = 1, xOrigin = 0, yOrigin = 0, rotation = 0, base = 0, multiplier = 1;
  std::string Header() const {
    // The header is 512 bytes and the values follow directly, which is why the tests look for data
    // from offset 512. Fields not set below stay zero.
    std::string s(512, '\0');
    Put<int32_t>(s, 0, elementSize);
    Put<int32_t>(s, 4, sign);
    Put<int32_t>(s, 8, columns);
    Put<int32_t>(s, 12, rows);
    Put<int32_t>(s, 16, sense);
    Put<double>(s, 20, xSpacing);
    Put<double>(s, 28, ySpacing);
    Put<double>(s, 36, xOrigin);
    Put<double>(s, 44, yOrigin);
    Put<double>(s, 52, rotation);
    Put<double>(s, 60, base);
    Put<double>(s, 68, multiplier);
    // Nine bytes are replaced by nine characters, so the length stays 512 and the zero after them
    // ends the label.
    s.replace(76, 9, "Magnetics");
    return s;
  }
};

// Two bytes per value in host order; six values give the 12 bytes of data that the default grid
// needs.
std::string Int16s(std::initializer_list<int16_t> values) {
  std::string s;
  for (int16_t v : values) s.append(reinterpret_cast<const char*>(&v), 2);
  return s;
}

class GeosoftDriver : public ::testing::Test {
 protected:
  // Registration comes before each test because GDBOpen and GDBCreate reach the driver through the
  // library's format list.
  void SetUp() override { GGFRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // Reads one image line of channel 1 as floats. The second argument of GDBRealChanIO is 0 to read
  // and 1 to write. Lines are counted in image order, whatever order the rows have in the file.
  std::vector<float> Line(FILE* fp, int line, int pixels) {
    std::vector<float> v(static_cast<size_t>(pixels));
    const int one = 1;
    GDBRealChanIO(fp, 0, 0, line, pixels, 1, v.data(), pixels, 1, 1, &one);
    return v;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(GeosoftDriver, ScaledValuesReadAndWriteBack) {
  Grid g;
  g.base = 100;
  g.multiplier = 10;
  // Reading computes stored / multiplier + base: 250 / 10 + 100 = 125, 0 gives 100 and -10 gives
  // 99.
  const std::string path = Write("scaled.grd", g.Header() + Int16s({250, 0, -10, 1, 2, 3}));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), GGF_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 3);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(channels, 1);
  // The file holds 16-bit integers, but the channel is offered as type 4, the real type, because
  // scaled values can have fractions.
  EXPECT_EQ(GDBChanType(fp, 1), 4);
  EXPECT_EQ(Line(fp, 0, 3), (std::vector<float>{125.0f, 100.0f, 99.0f}));
  std::vector<float> row = {125.0f, 90.0f, 100.5f};
  const int one = 1;
  GDBRealChanIO(fp, 1, 0, 0, 3, 1, row.data(), 3, 1, 1, &one);
  char label[64] = {};
  EXPECT_EQ(GDBChanDescIO(fp, 0, 1, label), 1);
  EXPECT_STREQ(label, "Magnetics");
  // Closing comes before the file is read back, so that buffered writes have reached the disk.
  GDBClose(fp);
  // (125 - 100) * 10, (90 - 100) * 10, 5 truncated toward zero.
  EXPECT_EQ(ReadFile(path).substr(512, 6), Int16s({250, -100, 5}));
}

TEST_F(GeosoftDriver, MultiplierZeroReadsUnscaledAndWritesZero) {
  Grid g;
  g.base = 7;
  g.multiplier = 0;
  // A zero multiplier cannot be divided by, so reading returns the stored numbers and leaves out
  // the base too: 250, not 257. Writing still multiplies, so (11 - 7) * 0 stores 0.
  const std::string path = Write("zero.grd", g.Header() + Int16s({250, 3, 4, 5, 6, 7}));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(Line(fp, 0, 3), (std::vector<float>{250.0f, 3.0f, 4.0f}));
  std::vector<float> row = {11.0f, 12.0f, 13.0f};
  const int one = 1;
  GDBRealChanIO(fp, 1, 0, 1, 3, 1, row.data(), 3, 1, 1, &one);
  GDBClose(fp);
  EXPECT_EQ(ReadFile(path).substr(518, 6), Int16s({0, 0, 0}));
}

TEST_F(GeosoftDriver, SenseOneReturnsTheLastStoredRowFirst) {
  struct Case {
    int sense;
    float first;
  } cases[] = {{1, 30.0f}, {-2, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sense);
    Grid g;
    g.columns = 1;
    g.rows = 3;
    g.sense = c.sense;
    const std::string path = Write("sense" + std::to_string(-c.sense) + ".grd", g.Header() + Int16s({10, 20, 30}));
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(Line(fp, 0, 1)[0], c.first);
    EXPECT_EQ(Line(fp, 1, 1)[0], 20.0f);
    GDBClose(fp);
  }
}

TEST_F(GeosoftDriver, UnsupportedHeadersAreRefusedWithTheirMessage) {
  struct Case {
    const char* name;
    void (*change)(Grid&);
    const char* message;
  } cases[] = {
      {"rotation", [](Grid& g) { g.rotation = 0.5; }, "Reading unsupported format with rotation 0.5"},
      {"four-byte integers",
       [](Grid& g) {
         // Four-byte elements are accepted with sign flag 2, which marks reals, as created grids
         // of type 4 show; flag 1 would mean integers.
         g.elementSize = 4;
         g.sign = 1;
       },
       "Reading unsupported type element size 4 sign flag 1"},
      {"sense", [](Grid& g) { g.sense = 3; }, "Reading unsupported sense 3"},
      {"no columns", [](Grid& g) { g.columns = 0; }, "0 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    c.change(g);
    // The 12 data bytes match the default 3 by 2 grid, so the refusal comes from the changed field
    // and not from a short file.
    const std::string path = Write("bad.grd", g.Header() + std::string(12, '\0'));
    EXPECT_EQ(GGFOpen(path.c_str(), "r"), nullptr);
    EXPECT_NE(ErrText().find(c.message), std::string::npos) << ErrText();
  }
  const std::string path = Write("mode.grd", Grid{}.Header() + std::string(12, '\0'));
  // The header here is valid, so it is the mode "w" that is refused, with code 11.
  EXPECT_EQ(GGFOpen(path.c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  // A header cut short is not read past the file.
  const std::string cut = Write("cut.grd", Grid{}.Header().substr(0, 100));
  // The first 100 bytes still contain all the fields that Grid sets, label included, so it is the
  // missing rest of the header that makes the open fail.
  EXPECT_EQ(GGFOpen(cut.c_str(), "r"), nullptr);
}

TEST_F(GeosoftDriver, ProbeTakesGrdAndGgfOnly) {
  // The extension is compared without regard to case, and the name "grd" has no extension at all.
  // All four files have the same valid content, so the name alone decides.
  struct Case {
    const char* name;
    int taken;
  } cases[] = {{"a.grd", 1}, {"b.GGF", 1}, {"c.dat", 0}, {"grd", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, Grid{}.Header() + std::string(12, '\0'));
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(GGFTestOpen(probe), c.taken);
    GDBTestInfoDestroy(probe);
  }
  Grid tiny;
  // The name is acceptable this time, so the refusal rests on the content: a column spacing of
  // zero, and no values after the header.
  tiny.xSpacing = 0;
  const std::string path = Write("tiny.grd", tiny.Header());
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  EXPECT_EQ(GGFTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);
}

TEST_F(GeosoftDriver, CreateOptions) {
  // Options are either named, in any case, or plain numbers with the multiplier first and the base
  // second. Left out, they are 1 and 0. A lone -50 and an unknown name make the creation fail.
  struct Case {
    const char* options;
    bool made;
    double multiplier, base;
  } cases[] = {{"Zmult=100 Zbase=-50", true, 100, -50},
               {"zmult=2", true, 2, 0},
               {"100 50", true, 100, 50},
               {"", true, 1, 0},
               {"-50", false, 0, 0},
               {"Scale=2", false, 0, 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Each case needs a new name, because creating over an existing file is refused, as the end of
    // the next test shows.
    const std::string path = dir_.file("made" + std::to_string(n++) + ".grd");
    FILE* fp = GGFCreate(path.c_str(), 4, 3, 1, 2, c.options);
    EXPECT_EQ(fp != nullptr, c.made) << ErrText();
    if (!fp) {
      EXPECT_NE(ErrText().find("Illegal file creation option"), std::string::npos) << ErrText();
      continue;
    }
    GDBClose(fp);
    const std::string bytes = ReadFile(path);
    // Stops before Get would read past the end of a short file.
    ASSERT_GE(bytes.size(), 512u);
    EXPECT_EQ(Get<double>(bytes, 68), c.multiplier);
    EXPECT_EQ(Get<double>(bytes, 60), c.base);
  }
}

TEST_F(GeosoftDriver, CreatedGridsHoldTheirHeaderAndReopenWithTheirValues) {
  // The image type decides how values are stored: type 1 as unsigned bytes, 2 as signed and 3 as
  // unsigned 16-bit integers, 4 as 32-bit reals.
  struct Case {
    int type, elementSize, sign;
  } cases[] = {{1, 1, 0}, {2, 2, 1}, {3, 2, 0}, {4, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string path = dir_.file("type" + std::to_string(c.type) + ".grd");
    FILE* fp = GDBCreate(GGF_FORMAT, path.c_str(), 5, 4, 1, c.type, "");
    ASSERT_NE(fp, nullptr) << ErrText();
    const int one = 1;
    std::vector<float> all(20);
    // The largest value is 19 * 7 = 133, so all of them fit a byte, the smallest type, and no two
    // are equal, which exposes a swapped row or pixel. Element 15, the first pixel of the last
    // line, is 105.
    for (int i = 0; i < 20; ++i) all[i] = static_cast<float>(i * 7 % 200);
    GDBRealChanIO(fp, 1, 0, 0, 5, 4, all.data(), 5, 4, 1, &one);
    GDBClose(fp);

    const std::string bytes = ReadFile(path);
    // No padding or trailer is allowed: type 2, for instance, gives 512 + 20 * 2 = 552 bytes.
    ASSERT_EQ(bytes.size(), 512u + 20 * c.elementSize);
    EXPECT_EQ(Get<int32_t>(bytes, 0), c.elementSize);
    EXPECT_EQ(Get<int32_t>(bytes, 4), c.sign);
    EXPECT_EQ(Get<int32_t>(bytes, 8), 5);
    EXPECT_EQ(Get<int32_t>(bytes, 12), 4);
    EXPECT_EQ(Get<int32_t>(bytes, 16), 1);
    EXPECT_EQ(Get<int32_t>(bytes, 140), -2147483647);
    // The count covers every cell, 5 * 4 = 20.
    EXPECT_EQ(Get<int32_t>(bytes, 152), 20);
    EXPECT_EQ(Get<int32_t>(bytes, 156), 0);
    // Real grids mark their statistics with the float no-value, the others
    // with the integer one.
    if (c.type == 4)
      EXPECT_EQ(Get<float>(bytes, 160), -1.0e32f);
    else
      EXPECT_EQ(Get<int32_t>(bytes, 172), -2147483647);
    EXPECT_EQ(Get<double>(bytes, 176), -1.0e32);
    EXPECT_EQ(Get<int32_t>(bytes, 184), -2147483647);
    // A new grid has an empty label: a terminator comes first and blanks follow it.
    EXPECT_EQ(bytes[76], '\0');
    EXPECT_EQ(bytes[77], ' ');
    // Sense 1: the image's last line is the first row stored.
    if (c.type == 1) EXPECT_EQ(static_cast<uint8_t>(bytes[512]), static_cast<uint8_t>(all[15]));

    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    std::vector<float> back(20);
    GDBRealChanIO(fp, 0, 0, 0, 5, 4, back.data(), 5, 4, 1, &one);
    // Exact comparison works because small whole numbers are exact in a float and the default
    // scaling of 1 and 0 leaves them unchanged.
    EXPECT_EQ(back, all);
    GDBClose(fp);
  }
  const std::string two = dir_.file("two.grd");
  // Two channels and no channels are told apart by their codes, 6 and 115.
  EXPECT_EQ(GGFCreate(two.c_str(), 5, 4, 2, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 6);
  EXPECT_EQ(GGFCreate(two.c_str(), 5, 4, 0, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 115);
  // type1.grd is left over from the first pass of the loop, so this call meets an existing file
  // and must not overwrite it.
  EXPECT_EQ(GGFCreate(dir_.file("type1.grd").c_str(), 5, 4, 1, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
}

TEST_F(GeosoftDriver, GeoreferencingFromOriginsAndSpacings) {
  // Origins of 0 and spacings of 1 carry no real position, so the grid is reported in PIXEL units.
  const std::string path = Write("pixel.grd", Grid{}.Header() + std::string(12, '\0'));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  EXPECT_EQ(GGFProjectionIO(fp, 0, &p), 0);
  EXPECT_EQ(std::string(p.geosys).substr(0, 5), "PIXEL");
  EXPECT_EQ(p.pixel_x, 1.0);
  EXPECT_EQ(p.pixel_y, 1.0);

  // The structure still says PIXEL when it is written, yet METRE comes back: the units follow from
  // the origins and spacings.
  p.ul_x = 1000;
  p.ul_y = 5000;
  p.pixel_x = 10;
  p.pixel_y = -10;
  EXPECT_EQ(GGFProjectionIO(fp, 1, &p), 0);
  // A fresh structure makes sure the values come from the grid and are not left over from p.
  ProjInfo_t back{};
  EXPECT_EQ(GGFProjectionIO(fp, 0, &back), 0);
  EXPECT_EQ(std::string(back.geosys).substr(0, 5), "METRE");
  EXPECT_EQ(back.ul_x, 1000.0);
  EXPECT_EQ(back.ul_y, 5000.0);
  EXPECT_EQ(back.pixel_x, 10.0);
  EXPECT_EQ(back.pixel_y, -10.0);
  GDBClose(fp);
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(Get<double>(bytes, 36), 1000.0);
  // The header keeps the lower edge and a positive spacing, while the structure holds the upper
  // edge and a negative pixel height. Writing stores 5000 - 2 * 10 = 4980, and reading adds the 20
  // back.
  EXPECT_EQ(Get<double>(bytes, 44), 4980.0);  // 2 rows of 10 below the top
  EXPECT_EQ(Get<double>(bytes, 28), 10.0);
}

}  // namespace

}  // namespace geosoft_test

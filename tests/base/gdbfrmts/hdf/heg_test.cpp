// HDF-EOS grids written through the HDF-EOS library by the test itself and
// opened as rasters: names and the probe, usable fields and their channels,
// packed geographic corners, ECS metadata lines, created grids, and pixels
// and corners compared with GDAL's reading of the same grid.
#include "base/gdbfrmts/hdf/heg.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace heg_test {

namespace {

// The library's message pointer can be null, and building a std::string from null is undefined, so
// null becomes an empty text here.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The library's own entries, for writing fixtures.
struct Eos {
  // Both handles stay open for the life of the process. RTLD_GLOBAL lets libraries loaded
  // afterwards resolve against these symbols, and a library that is not installed leaves a null
  // handle, which Ready() reports.
  void* lib = dlopen("libhdfeos.so.0", RTLD_NOW | RTLD_GLOBAL);
  void* sd = dlopen("libmfhdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
  // Looks the entry up on every call. The cast checks nothing, so F has to match the C signature
  // exactly, int32_t widths included. SDsetattr is the one name taken from the second library.
  // Call this only once Ready() is true.
  template <class F>
  F At(const char* name) {
    return reinterpret_cast<F>(dlsym(std::strcmp(name, "SDsetattr") == 0 ? sd : lib, name));
  }
  bool Ready() const { return lib && sd; }
  int32_t Open(const std::string& path) { return At<int32_t (*)(const char*, int32_t)>("GDopen")(path.c_str(), 4); }
  // Corners are pointers to (x, y) pairs in packed degrees for a geographic grid. The call returns
  // the grid id that the methods below take as g.
  int32_t Create(int32_t f, const char* name, int32_t x, int32_t y, double* ul, double* lr) {
    return At<int32_t (*)(int32_t, const char*, int32_t, int32_t, double*, double*)>("GDcreate")(f, name, x, y, ul, lr);
  }
  // The sixteen projection parameters are all zero, so code, zone and sphere alone define the
  // projection.
  void Proj(int32_t g, int32_t code, int32_t zone, int32_t sphere) {
    double p[16] = {};
    At<int32_t (*)(int32_t, int32_t, int32_t, int32_t, double*)>("GDdefproj")(g, code, zone, sphere, p);
  }
  // Needed only for a dimension beyond XDim and YDim, which come with the grid, and it has to come
  // before the field that names it.
  void Dim(int32_t g, const char* name, int32_t size) {
    At<int32_t (*)(int32_t, const char*, int32_t)>("GDdefdim")(g, name, size);
  }
  void Field(int32_t g, const char* name, const char* dims, int32_t type) {
    At<int32_t (*)(int32_t, const char*, const char*, int32_t, int32_t)>("GDdeffield")(g, name, dims, type, 0);
  }
  // A null stride writes consecutive cells; start and edge are in the order of the field's
  // dimension list, so the line comes first.
  void Write(int32_t g, const char* name, int32_t* start, int32_t* edge, void* data) {
    At<int32_t (*)(int32_t, const char*, int32_t*, int32_t*, int32_t*, void*)>("GDwritefield")(g, name, start, nullptr,
                                                                                               edge, data);
  }
  // SDsetattr needs the SD interface id, not the grid id, so GDchkgdid translates it. The
  // attribute therefore lands on the file as a whole and not on the grid. The text goes in by its
  // length, without a closing null.
  void Attribute(int32_t g, const char* name, const std::string& text) {
    int32_t f = 0, s = 0, v = 0;
    At<int32_t (*)(int32_t, const char*, int32_t*, int32_t*, int32_t*)>("GDchkgdid")(g, "test", &f, &s, &v);
    At<int32_t (*)(int32_t, const char*, int32_t, int32_t, const void*)>("SDsetattr")(
        s, name, 4, static_cast<int32_t>(text.size()), text.data());
  }
  void Detach(int32_t g) { At<int32_t (*)(int32_t)>("GDdetach")(g); }
  void Close(int32_t f) { At<int32_t (*)(int32_t)>("GDclose")(f); }
};

class HdfEosGrid : public ::testing::Test {
 protected:
  // The skip comes first because registering and writing fixtures make no sense without the
  // library. Several tests may run in one process, so a format that is already known counts as
  // well as a registration that succeeds now.
  void SetUp() override {
    if (!eos_.Ready()) GTEST_SKIP() << "the HDF-EOS library is not installed";
    HDF4Register();
    ASSERT_TRUE(HEGRegister() || GDBGetFormatInfo(HEG_FORMAT));
  }
  // Grid "G": a geographic 360 x 180 grid with float "Temp" (i + 1000 j),
  // 16-bit "Count", 32-bit "Big" and character "Name"; grid "C" of
  // character fields only; grid "B" of a (4, 1200, 1200) cube; metadata
  // "coremetadata.0" and ".1".
  std::string Fixture() {
    const std::string path = dir_.file("grids.hdf");
    const int32_t f = eos_.Open(path);
    // Packed angles hold degrees times 1000000, plus minutes times 1000, plus seconds: -180000000
    // is -180 degrees, 0 minutes, 0 seconds.
    double ul[2] = {-180000000.00, 90000000.00}, lr[2] = {180000000.00, -90000000.00};
    int32_t g = eos_.Create(f, "G", 360, 180, ul, lr);
    eos_.Proj(g, 0, 0, 0);
    eos_.Field(g, "Temp", "YDim,XDim", 5);
    eos_.Field(g, "Count", "YDim,XDim", 23);
    eos_.Field(g, "Big", "YDim,XDim", 24);
    eos_.Field(g, "Name", "YDim,XDim", 3);
    std::vector<float> line(360);
    for (int j = 0; j < 180; ++j) {
      for (int i = 0; i < 360; ++i) line[static_cast<size_t>(i)] = static_cast<float>(i + 1000 * j);
      int32_t start[2] = {j, 0}, edge[2] = {1, 360};
      eos_.Write(g, "Temp", start, edge, line.data());
    }
    // The odd line end and the split over two attributes are deliberate: the text test below
    // expects one break for "\n\r" and the second attribute right after the first.
    eos_.Attribute(g, "coremetadata.0", "GROUP = A\n\r  X = 1\n");
    eos_.Attribute(g, "coremetadata.1", "END_GROUP = A\n");
    eos_.Detach(g);
    g = eos_.Create(f, "C", 100, 100, ul, lr);
    eos_.Proj(g, 0, 0, 0);  // the library defines fields of a projected grid only
    eos_.Field(g, "Chars", "YDim,XDim", 3);
    eos_.Detach(g);
    double zero[2] = {0, 0};
    g = eos_.Create(f, "B", 1200, 1200, zero, zero);
    eos_.Proj(g, 0, 0, 0);
    eos_.Dim(g, "Band", 4);
    eos_.Field(g, "Cube", "Band,YDim,XDim", 21);
    eos_.Detach(g);
    // Closing completes the file on disk, so the tests can open it again by path.
    eos_.Close(f);
    return path;
  }
  Eos eos_;
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(HdfEosGrid, NamesPickTheGridAndItsUsableFields) {
  const std::string path = Fixture();
  // The bare path carries no grid name, so the probe has to decline it.
  GDBTestInfo probe{GDB_PROBE_FILE, path.c_str(), nullptr, 0, nullptr, 0};
  EXPECT_EQ(HEGTestOpen(&probe), 0);
  // No file of this full name exists, hence the missing kind; the marker in the name is what makes
  // the probe accept it.
  const std::string named = path + ":heg:G";
  probe = GDBTestInfo{GDB_PROBE_MISSING, named.c_str(), nullptr, 0, nullptr, 0};
  EXPECT_EQ(HEGTestOpen(&probe), 1);
  // A file whose own name holds the marker is still a file.
  const std::string odd = dir_.file("a:heg:b");
  WriteFile(odd, "x");
  probe = GDBTestInfo{GDB_PROBE_FILE, odd.c_str(), nullptr, 0, nullptr, 0};
  EXPECT_EQ(HEGTestOpen(&probe), 0);

  // Zero channels still means a file that opens. Grid G offers Temp and Count, while Big and Name
  // are dropped. Marker and field name match in either case. A size that agrees with the 360 x 180
  // grid is accepted, 500 x 400 leaves no channel, and the four bands of Cube become four
  // channels.
  struct Case {
    std::string name;
    int channels;
    int type;
  } cases[] = {{":heg:G", 2, GDB_CHAN_32R},       {":heg:G:temp", 1, GDB_CHAN_32R},  {":HEG:G:(360x180x1):Temp", 1, 4},
               {":heg:G:Temp:(500x400x1)", 0, 0}, {":heg:G:Count", 1, GDB_CHAN_16U}, {":heg:C", 0, 0},
               {":heg:B", 4, GDB_CHAN_8U}};
  for (const Case& c : cases) {
    FILE* fp = GDBOpen((path + c.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << c.name << ErrText();
    EXPECT_EQ(fp2type(fp), HEG_FORMAT);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(channels, c.channels) << c.name;
    // A file with zero channels has no channel 1 to ask about.
    if (c.channels > 0) EXPECT_EQ(GDBChanType(fp, 1), c.type) << c.name;
    if (c.name == ":heg:B") {
      char text[128] = {};
      for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(HEGChanDescIO(fp, 0, k, text), 1);
        EXPECT_EQ(std::string(text), "B; Cube; " + std::to_string(k) + ";");
      }
      ProjInfo_t p{};
      HEGProjectionIO(fp, 0, &p);
      EXPECT_EQ(std::string(p.geosys).substr(0, 5), "METRE");  // corners all 0
      // Equal corners would give a pixel size of 0 / 1200 = 0; the size expected instead is 1.
      EXPECT_EQ(p.pixel_x, 1);
    }
    GDBClose(fp);
  }
  // The refusal lists the grids in the order they were created, which is why the expected text
  // ends in G,C,B.
  EXPECT_EQ(HEGOpen((path + ":heg:Nope").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 19);
  EXPECT_NE(ErrText().find("Could'nt find grid `Nope', but the file does have the following grids:\nG,C,B"),
            std::string::npos)
      << ErrText();
  EXPECT_EQ(HEGOpen(path.c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 177);
}

TEST_F(HdfEosGrid, PixelsCornersAndMetadataAsGdalReadsThem) {
  const std::string path = Fixture();
  FILE* fp = GDBOpen((path + ":heg:G:Temp").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  HEGProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 4), "LONG");
  // The origin is the outer corner of the first pixel, not its centre at -179.5, and the sizes are
  // 360 / 360 = 1 and -180 / 180 = -1.
  EXPECT_DOUBLE_EQ(p.ul_x, -180);
  EXPECT_DOUBLE_EQ(p.ul_y, 90);
  EXPECT_DOUBLE_EQ(p.pixel_x, 1);
  EXPECT_DOUBLE_EQ(p.pixel_y, -1);
  std::vector<float> row(360);
  const int one = 1;
  GDBRealChanIO(fp, 0, 0, 77, 360, 1, row.data(), 360, 1, 1, &one);
  EXPECT_EQ(row[5], 77005.0f);
  // Asking after 0 gives the first segment of this type; asking after 1 gives -1, the end of the
  // list.
  EXPECT_EQ(HEGSegNext(fp, 140, 0), 1);
  EXPECT_EQ(HEGSegNext(fp, 140, 1), -1);
  GDBTextHandle text{};
  ASSERT_EQ(HEGTextAccess(fp, &text, "r", 1), 1);
  std::vector<std::string> lines;
  // Room for seven characters and the null. "GROUP = A" comes out as "GROUP =" and " A", while "
  // X = 1" fills the buffer exactly and must not leave an empty piece behind.
  char buffer[8];
  while (HEGTextRead(&text, buffer, sizeof buffer)) lines.push_back(buffer);
  EXPECT_EQ(lines, (std::vector<std::string>{"GROUP =", " A", "  X = 1", "END_GRO", "UP = A"}));
  EXPECT_EQ(HEGTextAccess(fp, &text, "w", 1), 0);
  EXPECT_EQ(imp_errno, 43);

  const std::string said =
      GdalPython(dir_, "d = gdal.Open('HDF4_EOS:EOS_GRID:\"" + path +
                           "\":G:Temp')\n"
                           "g = d.GetGeoTransform()\n"
                           "print('%g %g %g %g' % (g[0], g[3], g[1], g[5]))\n"
                           "a = d.GetRasterBand(1).ReadRaster(0, 77, 360, 1)\n"
                           "print(struct.unpack('<360f', a)[5], struct.unpack('<360f', a)[359])\n");
  // A missing Python module or a driver that returns None ends the test here as skipped; the
  // checks above have already run by then.
  if (said.find("No module named") != std::string::npos || said.find("NoneType") != std::string::npos)
    GTEST_SKIP() << "GDAL does not read HDF-EOS grids here: " << said;
  EXPECT_EQ(said, "-180 90 1 -1\n77005.0 77359.0\n");
  EXPECT_EQ(row[359], 77359.0f);
  GDBClose(fp);
}

TEST_F(HdfEosGrid, CreatedGridsKeepTheirGeoreferencingAndLines) {
  const std::string path = dir_.file("made.hdf");
  FILE* fp = HEGCreate(path.c_str(), 120, 100, 2, GDB_CHAN_16U, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  HEGProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 5), "PIXEL");
  // The structure still holds the PIXEL answer from the read above, so it is reset before the new
  // system is filled in.
  InitProjInfo(&p, 0);
  Geosys2ProjInfo(&p, "LONG D000", -10, 50, 0.5, -0.25);
  HEGProjectionIO(fp, 1, &p);
  std::vector<uint16_t> line(120);
  for (int i = 0; i < 120; ++i) line[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 3);
  const int two = 2;
  GDBIntChanIO(fp, 1, 0, 9, 120, 1, std::vector<int32_t>(line.begin(), line.end()).data(), 120, 1, 1, &two);
  EXPECT_EQ(HEGClose(fp), 0);
  // An existing file is refused and left as it was: the reopening below still finds 120 x 100.
  EXPECT_EQ(HEGCreate(path.c_str(), 10, 10, 1, 1, ""), nullptr);
  EXPECT_EQ(imp_errno, 2);

  fp = GDBOpen((path + ":heg:DefaultGrid").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 120);
  EXPECT_EQ(lines, 100);
  EXPECT_EQ(channels, 2);
  HEGProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 4), "LONG");
  EXPECT_NEAR(p.ul_x, -10, 1e-9);
  EXPECT_NEAR(p.ul_y, 50, 1e-9);
  // A grid stores two corners and no pixel size, so the sizes come from a division: (50 - -10) /
  // 120 = 0.5 and (25 - 50) / 100 = -0.25. Hence the small tolerance.
  EXPECT_NEAR(p.pixel_x, 0.5, 1e-9);
  EXPECT_NEAR(p.pixel_y, -0.25, 1e-9);
  std::vector<int32_t> back(120);
  GDBIntChanIO(fp, 0, 0, 9, 120, 1, back.data(), 120, 1, 1, &two);
  EXPECT_EQ(back[7], 21);
  GDBIntChanIO(fp, 0, 0, 10, 120, 1, back.data(), 120, 1, 1, &two);
  EXPECT_EQ(back[7], 0);
  GDBClose(fp);

  // No georeferencing written: a UTM zone 1 grid over the pixels.
  const std::string plain = dir_.file("plain.hdf");
  fp = HEGCreate(plain.c_str(), 20, 10, 1, GDB_CHAN_8U, "");
  ASSERT_NE(fp, nullptr);
  HEGClose(fp);
  fp = HEGOpen((plain + ":heg:DefaultGrid").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  HEGProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 3), "UTM");
  // Skips the four characters "UTM " to reach the zone number.
  EXPECT_EQ(std::atoi(p.geosys + 4), 1);
  EXPECT_EQ(p.ul_x, 0);
  EXPECT_EQ(p.pixel_x, 1);
  HEGClose(fp);
}

}  // namespace

}  // namespace heg_test

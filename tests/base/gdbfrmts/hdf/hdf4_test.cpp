// HDF4 scientific data sets: files written here through the library's own
// SD functions, opened as containers and data sets, their pixels compared
// with GDAL's reading; dimension roles; created files read by GDAL.
#include "base/gdbfrmts/hdf/hdf4.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace hdf4_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The library's SD writer, reached as the driver reaches the library.
struct SDWriter {
  typedef int32_t (*Start)(const char*, int32_t);
  typedef int (*End)(int32_t);
  typedef int32_t (*Create)(int32_t, const char*, int32_t, int32_t, int32_t*);
  typedef int32_t (*DimId)(int32_t, int);
  typedef int (*DimName)(int32_t, const char*);
  typedef int (*Write)(int32_t, int32_t*, int32_t*, int32_t*, void*);
  Start start = nullptr;
  End end = nullptr, endAccess = nullptr;
  Create create = nullptr;
  DimId dimId = nullptr;
  DimName dimName = nullptr;
  Write write = nullptr;
  SDWriter() {
    void* base = dlopen("/usr/lib/libdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
    void* sd = base ? dlopen("/usr/lib/libmfhdfalt.so.0", RTLD_NOW | RTLD_GLOBAL) : nullptr;
    if (!sd) return;
    start = reinterpret_cast<Start>(dlsym(sd, "SDstart"));
    end = reinterpret_cast<End>(dlsym(sd, "SDend"));
    endAccess = reinterpret_cast<End>(dlsym(sd, "SDendaccess"));
    create = reinterpret_cast<Create>(dlsym(sd, "SDcreate"));
    dimId = reinterpret_cast<DimId>(dlsym(sd, "SDgetdimid"));
    dimName = reinterpret_cast<DimName>(dlsym(sd, "SDsetdimname"));
    write = reinterpret_cast<Write>(dlsym(sd, "SDwritedata"));
  }
  bool Ready() const { return start && end && endAccess && create && dimId && dimName && write; }
};

struct Set {
  std::string name;
  std::vector<int32_t> sizes;
  std::vector<std::string> dims;  // none: the library's own names
  int32_t type = 21;              // 8-bit unsigned
};

// Sample k (in storage order) of a data set holds (k * 7 + seed) % 251.
void WriteHdf(const SDWriter& w, const std::string& path, const std::vector<Set>& sets) {
  const int32_t sd = w.start(path.c_str(), 4);
  ASSERT_NE(sd, -1);
  int seed = 0;
  for (const Set& s : sets) {
    std::vector<int32_t> sizes = s.sizes;
    const int32_t id = w.create(sd, s.name.c_str(), s.type, static_cast<int32_t>(sizes.size()), sizes.data());
    ASSERT_NE(id, -1);
    for (size_t k = 0; k < s.dims.size(); ++k) w.dimName(w.dimId(id, static_cast<int>(k)), s.dims[k].c_str());
    int64_t n = 1;
    for (int32_t v : sizes) n *= v;
    const int bytes = s.type == 22 ? 2 : 1;
    std::vector<uint8_t> data(static_cast<size_t>(n * bytes));
    for (int64_t k = 0; k < n; ++k) {
      if (bytes == 1) {
        data[k] = static_cast<uint8_t>((k * 7 + seed) % 251);
      } else {
        const int16_t v = static_cast<int16_t>((k * 7 + seed) % 20011 - 10000);
        std::memcpy(&data[2 * k], &v, 2);
      }
    }
    std::vector<int32_t> start(sizes.size(), 0);
    ASSERT_NE(w.write(id, start.data(), nullptr, sizes.data(), data.data()), -1);
    w.endAccess(id);
    seed += 3;
  }
  w.end(sd);
}

class Hdf4Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!writer_.Ready()) GTEST_SKIP() << "the HDF4 libraries are not installed";
    Warnings quiet;
    HDF4Register();
    if (!GDBGetFormatInfo(HDF4_FORMAT)) GTEST_SKIP() << "the HDF4 binding failed";
  }
  std::string Make(const std::string& name, const std::vector<Set>& sets) {
    const std::string path = dir_.file(name);
    WriteHdf(writer_, path, sets);
    return path;
  }
  SDWriter writer_;
  TempDir dir_;
  IMPFatalScope trappable_;
};

bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") == 0; }

TEST(Hdf4DimRoles, RolesFromSizesAndNames) {
  struct Case {
    const char* name;
    std::vector<int32_t> sizes;
    std::vector<const char*> names;
    int x, y, z;
  } cases[] = {
      {"plain 2-D", {400, 300}, {nullptr, nullptr}, 1, 0, 2},
      {"lat and lon keep the default", {180, 360}, {"lat", "lon"}, 1, 0, 2},
      {"bands first", {5, 400, 300}, {nullptr, nullptr, nullptr}, 2, 1, 0},
      {"bands last", {400, 300, 5}, {nullptr, nullptr, nullptr}, 0, 1, 2},
      {"names win", {300, 5, 400}, {"Line", "Band", "Sample"}, 2, 0, 1},
      {"fake names skipped", {400, 300}, {"fakeDim0", "fakeDim1"}, 1, 0, 2},
      {"one size of 256", {300, 256, 400}, {nullptr, nullptr, nullptr}, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int x = -1, y = -1, z = -1;
    HDF4DimRoles(static_cast<int>(c.sizes.size()), c.sizes.data(), c.names.data(), &x, &y, &z);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    if (c.sizes.size() > 2) EXPECT_EQ(z, c.z);
  }
}

TEST_F(Hdf4Driver, ProbeTakesTheSignatureOrADataSetName) {
  const std::string good = Make("good.hdf", {{"a", {100, 100}}});
  const std::string fake = dir_.file("x:hdf4:y");
  WriteFile(fake, "not an HDF file at all");
  struct Probe {
    std::string path;
    int accepted;
  } probes[] = {{good, 1}, {fake, 0}, {good + ":hdf4:a", 1}, {dir_.file("none.hdf"), 0}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.path);
    GDBTestInfo* probe = GDBTestInfoMarshal(p.path.c_str(), nullptr);
    EXPECT_EQ(HDF4TestOpen(probe), p.accepted);
    GDBTestInfoDestroy(probe);
  }
}

TEST_F(Hdf4Driver, PlainPathsOpenContainersOrTheOneDataSet) {
  const std::string two = Make("two.hdf", {{"first", {512, 512}}, {"second", {200, 300}}, {"thin", {9, 2000}}});
  FILE* fp = GDBOpen(two.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = -1;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 512);
  EXPECT_EQ(lines, 512);
  EXPECT_EQ(channels, 0);
  const std::vector<std::string> meta = TakeList(HDF4MetaDataIO(fp, 0, 1, 1, nullptr));
  EXPECT_EQ(meta.size(), 6u);
  StringList list = HDF4MetaDataIO(fp, 0, 1, 1, nullptr);
  EXPECT_STREQ(FetchAuxEntry(list, "ChildDataset_0_REF"), "gdb:two.hdf:hdf4:first");
  EXPECT_STREQ(FetchAuxEntry(list, "ChildDataset_1_Size"), "300 x 200 x 1");
  EXPECT_STREQ(FetchAuxEntry(list, "ChildDataset_1_Name"), "second");
  DestroyStringList(list);
  GDBClose(fp);
  EXPECT_EQ(TakeList(HDF4ListNames(two.c_str(), 2)),
            (std::vector<std::string>{":hdf4:first:(512 x 512) ", ":hdf4:second:(300 x 200) "}));

  const std::string one = Make("one.hdf", {{"only", {120, 100}}, {"thin", {9, 2000}}});
  fp = GDBOpen(one.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 100);
  EXPECT_EQ(lines, 120);
  EXPECT_EQ(channels, 1);
  char text[100] = {};
  EXPECT_EQ(HDF4ChanDescIO(fp, 0, 1, text), 1);
  EXPECT_STREQ(text, "Field:only");
  GDBClose(fp);

  const std::string none = Make("none.hdf", {{"thin", {9, 2000}}, {"small", {99, 101}}});
  EXPECT_EQ(HDF4Open(none.c_str(), "r"), nullptr);
  EXPECT_EQ(HDF4Open((one + ":hdf4:absent").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
  EXPECT_NE(ErrText().find("Couldn't find field `absent', but the file does have the following fields:\nonly"),
            std::string::npos)
      << ErrText();
  EXPECT_EQ(HDF4Open(one.c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
}

TEST_F(Hdf4Driver, ThreeDimensionalAndSameNamedDataSetsReadAsGdalReadsThem) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path = Make("cube.hdf", {{"first", {5, 400, 300}},
                                             {"last", {400, 300, 5}},
                                             {"pair", {100, 120}, {}, 22},
                                             {"pair", {100, 120}, {}, 22},
                                             {"pair", {50, 300}, {}, 22}});
  struct Case {
    const char* name;
    int index;  // of the data set for GDAL
    int pixels, lines, channels;
  } cases[] = {{"first", 0, 300, 400, 5}, {"last", 1, 400, 300, 5}, {"pair", 2, 120, 100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = GDBOpen((path + ":hdf4:" + c.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, c.pixels);
    EXPECT_EQ(lines, c.lines);
    ASSERT_EQ(channels, c.channels);
    std::string got;
    for (int b = 1; b <= channels; ++b) {
      std::vector<int32_t> v(static_cast<size_t>(pixels) * lines);
      GDBIntChanIO(fp, 0, 0, 0, pixels, lines, v.data(), pixels, lines, 1, &b);
      for (int32_t s : v) got += std::to_string(s) + " ";
      got += "\n";
    }
    GDBClose(fp);
    // The two "pair" data sets are two of GDAL's sub-data sets.
    std::string script = "for i in (" + std::to_string(c.index) + (c.channels == 2 ? ", 3" : "") +
                         ",):\n"
                         "  d = gdal.Open('HDF4_SDS:UNKNOWN:\"" +
                         path +
                         "\":%d' % i)\n"
                         "  for b in range(1, d.RasterCount + 1):\n"
                         "    a = d.GetRasterBand(b).ReadAsArray()\n"
                         "    a = a.T if " +
                         std::string(std::string(c.name) == "last" ? "True" : "False") +
                         " else a\n"
                         "    sys.stdout.write(' '.join(str(int(v)) for v in a.flatten()) + ' \\n')\n";
    EXPECT_TRUE(GdalPython(dir_, script) == got) << "the pixels differ from GDAL's";
  }
}

TEST_F(Hdf4Driver, FilesThatGdalWritesReadAsGdalReadsThem) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path = dir_.file("gdal.hdf"), raw = path + ".raw";
  const std::string out =
      GdalPython(dir_,
                 "import numpy as np\n"
                 "d = gdal.GetDriverByName('MEM').Create('', 128, 96, 1)\n"
                 "y, x = np.mgrid[0:96, 0:128]\n"
                 "d.GetRasterBand(1).WriteArray((x * 3 + y * 5 + 70) % 256)\n"
                 "gdal.GetDriverByName('HDF4Image').CreateCopy('" +
                     path +
                     "', d, options=['RANK=2'])\n"
                     "n = gdal.Open('" +
                     path + "')\nopen('" + raw + "', 'wb').write(n.GetRasterBand(1).ReadRaster())\n");
  ASSERT_EQ(out, "");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 128);
  EXPECT_EQ(lines, 96);
  ASSERT_EQ(channels, 1);
  std::string got;
  for (int b = 1; b <= 1; ++b) {
    std::vector<uint8_t> v(128 * 96);
    GDBByteChanIO(fp, 0, 0, 0, 128, 96, v.data(), 128, 96, 1, &b);
    got.append(v.begin(), v.end());
  }
  EXPECT_TRUE(got == ReadFile(raw)) << "the pixels differ from GDAL's";
  GDBClose(fp);
}

TEST_F(Hdf4Driver, CreatedFilesHoldOneDefaultDataSetPerChannel) {
  const std::string path = dir_.file("made.hdf");
  FILE* fp = GDBCreate(HDF4_FORMAT, path.c_str(), 120, 100, 3, 1, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<uint8_t> line(120);
  for (int b = 1; b <= 3; ++b)
    for (int j = 0; j < 100; ++j) {
      for (int i = 0; i < 120; ++i) line[i] = static_cast<uint8_t>(i + j * 2 + b * 50);
      GDBByteChanIO(fp, 1, 0, j, 120, 1, line.data(), 120, 1, 1, &b);
    }
  char text[100] = {};
  HDF4ChanDescIO(fp, 0, 3, text);
  EXPECT_STREQ(text, "Field:Band3");
  GDBClose(fp);
  fp = GDBOpen((path + ":hdf4:Default").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  uint8_t v = 0;
  const int three = 3;
  GDBByteChanIO(fp, 0, 7, 4, 1, 1, &v, 1, 1, 1, &three);
  EXPECT_EQ(v, 7 + 8 + 150);
  GDBClose(fp);
  EXPECT_EQ(HDF4Create(path.c_str(), 30, 20, 1, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string out = GdalPython(dir_, "d = gdal.Open('" + path +
                                               "')\n"
                                               "s = d.GetSubDatasets()\n"
                                               "print(len(s), ' '.join(x[1].split()[1] for x in s))\n"
                                               "b = gdal.Open(s[2][0])\n"
                                               "print(b.RasterXSize, b.RasterYSize, int(b.ReadAsArray()[4][7]))\n");
  EXPECT_EQ(out, "3 Default Default Default\n120 100 " + std::to_string(7 + 8 + 150) + "\n");
}

TEST_F(Hdf4Driver, EnviHeadersOfScientificDataOpenThroughTheDriver) {
  NVIRegister();
  Make("scene", {{"scene", {20, 600}}});
  const std::string header = dir_.file("scene.hdr");
  WriteFile(header,
            "ENVI\nsamples = 600\nlines = 20\nbands = 1\nheader offset = 0\nfile type = HDF Scientific Data\n"
            "data type = 1\ninterleave = bsq\nbyte order = 0\n");
  FILE* fp = GDBOpen(header.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 600);
  EXPECT_EQ(lines, 20);
  uint8_t v = 0;
  const int one = 1;
  GDBByteChanIO(fp, 0, 5, 1, 1, 1, &v, 1, 1, 1, &one);
  EXPECT_EQ(v, (605 * 7) % 251);
  GDBClose(fp);
}

}  // namespace

}  // namespace hdf4_test

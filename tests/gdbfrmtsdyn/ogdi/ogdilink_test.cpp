// The OGDI plug-in module, loaded through its stub driver from a test
// installation: an ADRG image written by gdal_translate read through its
// gltp: URL and compared pixel for pixel with the source GDAL wrote it
// from, a VRF library written table by table read through its URL and its
// folder and compared with GDAL's OGDI reader, layer suffixes, shared
// clients and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/deferredstubs.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "plugininstall.h"
#include "testsupport.h"
#include "vpfwriter.h"

namespace ogdilink_test {

// Both statics are set up on the first call and in this order, so the installation exists before
// OGDIRegister runs, and registration happens once however many fixtures call in. Each fixture's
// SetUp calls this before it opens anything.
plugininstall::PlugInInstallation& Installation() {
  static plugininstall::PlugInInstallation installation(ZYQ_OGDILINK, {"ogdilink"});
  // The lambda exists only to run a void call inside a static initialiser; the bool it returns
  // carries no information.
  static bool registered = [] {
    OGDIRegister();
    return true;
  }();
  (void)registered;
  return installation;
}

// The Python scripts below write this size out as the literal 128, so both must change together.
// Being a multiple of 16, it divides evenly at each overview factor the tests check: 128 / 16 = 8
// up to 128 / 2 = 64.
constexpr int kSide = 128;

// An ADRG image of 128 x 128 pixels whose colours are levels of the
// server's 6 x 6 x 6 colour cube, so that each pixel's class colour is
// the source's colour exactly; the source's bands are kept raw beside it.
class ADRGImage : public testing::Test {
 protected:
  // The skip returns from SetUp and keeps the test body from running, so a machine without the
  // tool never reaches a body with an empty url.
  void SetUp() override {
    Installation();
    if (system("command -v gdal_translate > /dev/null 2>&1") != 0) GTEST_SKIP() << "gdal_translate is not installed";
    folder = dir.path() + "/adrg";
    // Each band picks one of six levels by index (x * (b + 1) + y * (3 - b) + (x * y) % 5) % 6. At
    // x = 1, y = 2 the three sums are 9, 8 and 7, giving indices 3, 2 and 1 and so the colour 147,
    // 105, 63. The bands differ, which makes a swapped band or axis show up as mismatches. Setting
    // d to None closes the GeoTIFF, so that it is complete before gdal_translate reads it.
    const std::string out = GdalPython(dir,
                                       "import numpy as np, os\n"
                                       "os.chdir(os.path.dirname(os.path.abspath(__file__)))\n"
                                       "os.mkdir('adrg')\n"
                                       "levels = np.array([0, 63, 105, 147, 189, 255], dtype=np.uint8)\n"
                                       "d = gdal.GetDriverByName('GTiff').Create('src.tif', 128, 128, 3)\n"
                                       "d.SetGeoTransform([10, 0.01, 0, 50, 0, -0.01])\n"
                                       "s = osr.SpatialReference(); s.ImportFromEPSG(4326)\n"
                                       "d.SetProjection(s.ExportToWkt())\n"
                                       "y, x = np.mgrid[0:128, 0:128]\n"
                                       "raw = b''\n"
                                       "for b in range(3):\n"
                                       "  a = levels[(x * (b + 1) + y * (3 - b) + (x * y) % 5) % 6]\n"
                                       "  d.GetRasterBand(b + 1).WriteArray(a)\n"
                                       "  raw += a.tobytes()\n"
                                       "d = None\n"
                                       "open('src.raw', 'wb').write(raw)\n"
                                       "print('ok')\n");
    ASSERT_EQ(out, "ok\n");
    int status = 0;
    // The command runs inside the adrg folder so that the files of the image land there, which is
    // the folder the URL names; the source is therefore reached as ../src.tif.
    CommandOutput("cd " + ShellWord(folder) + " && gdal_translate -q -of ADRG ../src.tif ABCDEF01.GEN 2>&1", &status);
    ASSERT_EQ(status, 0);
    source = ReadFile(dir.path() + "/src.raw");
    // Three bands of 128 x 128 bytes, 49152 in all, one whole band after another. SourceColour
    // indexes the string without a bounds check and relies on this size.
    ASSERT_EQ(source.size(), 3u * kSide * kSide);
    url = "gltp:/adrg/" + folder;
  }
  // The class colours of channel 1: class number to "(RGB:r g b)".
  static std::map<int, std::string> Colours(FILE* fp) {
    // The metadata of channel 1 comes back as a list of "name: value" texts. An entry such as
    // "Class_5_Color: (RGB:147 105 63)" becomes colours[5] = "(RGB:147 105 63)"; an entry of
    // another form yields fewer than two conversions and is passed over.
    std::map<int, std::string> colours;
    for (const std::string& entry : TakeList(GDBMetaDataIO(fp, 0, 2, 1, nullptr))) {
      int number = 0;
      // The scan width of 63 leaves one byte of this buffer for the terminating zero; change the
      // two together.
      char rest[64];
      if (std::sscanf(entry.c_str(), "Class_%d_Color: %63[^\n]", &number, rest) == 2) colours[number] = rest;
    }
    return colours;
  }
  // Formats the source pixel exactly as the class metadata spells a colour, so that the tests can
  // compare plain strings. A change of spacing here would make all pixels mismatch.
  std::string SourceColour(int x, int y) const {
    char text[64];
    // Bands lie one after another, so band 1 at x = 1, y = 2 is byte (128 + 2) * 128 + 1 = 16641.
    // The cast matters where char is signed: a level of 147 would otherwise print as -109.
    auto at = [&](int band) { return static_cast<unsigned char>(source[(band * kSide + y) * kSide + x]); };
    std::snprintf(text, sizeof text, "(RGB:%d %d %d)", at(0), at(1), at(2));
    return text;
  }
  // Pixels of channel 1 whose class colour is not the source's.
  int Mismatches(FILE* fp) const {
    std::map<int, std::string> colours = Colours(fp);
    // The fill of -1 makes pixels the read leaves untouched count as wrong. Looking up a number
    // that has no class adds an empty string to the local map, and that never equals a source
    // colour.
    std::vector<int32_t> pixels(kSide * kSide, -1);
    const int channel = 1;
    // Window and buffer are both 128 x 128, so this is a read at full size with no reduction, and
    // buffer index y * kSide + x is image pixel (x, y).
    GDBIntChanIO(fp, 0, 0, 0, kSide, kSide, pixels.data(), kSide, kSide, 1, &channel);
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (colours[pixels[y * kSide + x]] != SourceColour(x, y)) ++wrong;
    return wrong;
  }
  // Everything the fixture makes lies below this directory: the GeoTIFF, its raw bands and the
  // ADRG folder. The string named source holds the raw bands in memory.
  TempDir dir;
  std::string folder, url, source;
};

// The pixel values are class numbers rather than intensities, so the comparison goes through the
// class colours: one channel stands for the three bands of the source. The number 118 is both the
// type of the open file and the key under which the format's record is fetched.
TEST_F(ADRGImage, ReadsAsTheSourceWithItsClassesAndProjection) {
  FILE* fp = GDBOpen(url.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), 118);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, kSide);
  EXPECT_EQ(lines, kSide);
  EXPECT_EQ(channels, 1);
  char text[128] = "";
  GDBChanDescIO(fp, 0, 1, text);
  EXPECT_STREQ(text, "::Matrix:ABCDEF01.IMG");
  // Clearing the error first proves that the 43 comes from the call below. Its second argument is
  // 1 where the reading call above passed 0, which asks to write the description, and the driver
  // refuses.
  IMPSetErrno(0);
  EXPECT_EQ(GDBGetFormatInfo(118)->ChanDescIO(fp, 1, 1, text), 0);
  EXPECT_EQ(IMPErrno(), 43);
  EXPECT_GT(Colours(fp).size(), 1u);
  EXPECT_EQ(Mismatches(fp), 0);

  // A window reduced three times takes the middle pixel of each 3 x 3 block.
  std::vector<int32_t> third(32 * 32, -1);
  const int channel = 1;
  GDBIntChanIO(fp, 0, 30, 3, 96, 96, third.data(), 32, 32, 1, &channel);
  std::map<int, std::string> colours = Colours(fp);
  int wrong = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (colours[third[y * 32 + x]] != SourceColour(30 + 3 * x + 1, 3 + 3 * y + 1)) ++wrong;
  EXPECT_EQ(wrong, 0);

  // The expected numbers are those of the geotransform given to the GeoTIFF: the corner at 10
  // east, 50 north and steps of 0.01 degree, with the line step negative because lines run
  // southward.
  ProjInfo_t projection{};
  GDBProjectionIO(fp, 0, &projection);
  EXPECT_EQ(std::string(projection.geosys).substr(0, 4), "LONG");
  EXPECT_DOUBLE_EQ(projection.ul_x, 10.0);
  EXPECT_DOUBLE_EQ(projection.ul_y, 50.0);
  EXPECT_NEAR(projection.pixel_x, 0.01, 1e-9);
  EXPECT_NEAR(projection.pixel_y, -0.01, 1e-9);
  // Segments of type 116 are the vector layers in the VRF tests below; -1 means that there is
  // none, so an image offers no layers.
  EXPECT_EQ(GDBSegNext(fp, 116, 0), -1);
  GDBClose(fp);
}

// A suffixed URL opens its one layer on a client of its own; the file
// opened before keeps reading through the client it was opened with.
TEST_F(ADRGImage, SuffixedLayerAndSharedClients) {
  // The order of opens, reads and closes is the point here. Both files are read while open
  // together, the first is read again once the second is closed, and a third is then opened while
  // the first still holds its client.
  FILE* first = GDBOpen(url.c_str(), "r");
  ASSERT_NE(first, nullptr) << IMPErrString();
  const std::string suffixed = url + "::matrix:ABCDEF01.IMG";
  FILE* second = GDBOpen(suffixed.c_str(), "r");
  ASSERT_NE(second, nullptr) << IMPErrString();
  // The family was written "matrix" in lower case but the file's name carries "Matrix", so the
  // name is rebuilt in the driver's spelling rather than copied from the caller.
  EXPECT_EQ(std::string(fp2filename(second)), url + "::Matrix:ABCDEF01.IMG");
  EXPECT_EQ(Mismatches(second), 0);
  EXPECT_EQ(Mismatches(first), 0);
  GDBClose(second);
  // This read would fail if closing the second file had also closed the client or the layer
  // selection the first depends on.
  EXPECT_EQ(Mismatches(first), 0);
  FILE* third = GDBOpen(url.c_str(), "r");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Mismatches(third), 0);
  GDBClose(third);
  GDBClose(first);
}

// Overviews halve the image four times; each reads its window from the
// image reduced alike, and they go with the image when it closes.
TEST_F(ADRGImage, OverviewsReadTheReducedImage) {
  FILE* fp = GDBOpen(url.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  int count = 0;
  const GDBOverview* overviews = GDBGetOverviews(fp, &count);
  ASSERT_EQ(count, 4);
  ASSERT_NE(overviews, nullptr);
  const int channel = 1;
  for (int i = 0; i < count; ++i) {
    const GDBOverview& o = overviews[i];
    // The array runs from the smallest overview to the largest: factors 16, 8, 4 and 2 for i = 0
    // to 3, hence sides of 8, 16, 32 and 64 pixels. The factor is also the last part of the
    // overview's file name.
    const int factor = 16 >> i;
    SCOPED_TRACE(factor);
    EXPECT_EQ(fp2type(o.file), 126);
    EXPECT_EQ(std::string(fp2filename(o.file)), url + ":1:" + std::to_string(factor));
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(o.file, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, kSide / factor);
    EXPECT_EQ(lines, kSide / factor);
    // Many colours: no mask, so the values are the image's own.
    const int side = kSide / factor;
    // The two buffers start with different values, -1 and -2, so that two reads which both left
    // their buffers alone could not compare as equal.
    std::vector<int32_t> reduced(static_cast<size_t>(side * side), -1), direct(reduced.size(), -2);
    GDBIntChanIO(o.file, 0, 0, 0, side, side, reduced.data(), side, side, 1, &channel);
    GDBIntChanIO(fp, 0, 0, 0, kSide, kSide, direct.data(), side, side, 1, &channel);
    EXPECT_EQ(reduced, direct);
  }
  // The handle is copied out before the array is freed, because it is needed after the image
  // closes.
  FILE* first = overviews[0].file;
  // The caller frees the array but must not close the files in it: they belong to the image, and
  // closing that one makes the saved handle invalid.
  std::free(const_cast<GDBOverview*>(overviews));
  GDBClose(fp);
  EXPECT_FALSE(fpValidate(first));
}

// Opening the URL again, written in other case, reuses its client; a
// window read again does not send its region again, another window does.
TEST_F(ADRGImage, ClientsAndRegionsAreReused) {
  FILE* first = GDBOpen(url.c_str(), "r");
  ASSERT_NE(first, nullptr) << IMPErrString();
  // The capture begins after the first open, since that open creates the client and its trace
  // would otherwise hold the very text the test wants absent.
  TraceCapture trace(1);
  FILE* second = GDBOpen(("gltp:/ADRG/" + folder).c_str(), "r");
  EXPECT_NE(second, first);
  ASSERT_NE(second, nullptr) << IMPErrString();
  EXPECT_EQ(trace.text().find("cln_CreateClient"), std::string::npos) << trace.text();
  EXPECT_NE(trace.text().find("for Client gltp:/ADRG/" + folder), std::string::npos) << trace.text();
  auto regionsSent = [&](int x) {
    trace.clear();
    std::vector<int32_t> pixels(16 * 16);
    const int channel = 1;
    GDBIntChanIO(second, 0, x, 0, 16, 16, pixels.data(), 16, 16, 1, &channel);
    int sent = 0;
    for (size_t at = trace.text().find("cln_SelectRegion"); at != std::string::npos;
         at = trace.text().find("cln_SelectRegion", at + 1))
      ++sent;
    return sent;
  };
  // The three calls depend on their order: the first window is new and sends its region, the same
  // window sends nothing, and moving to column 16 sends one again.
  EXPECT_EQ(regionsSent(0), 1);
  EXPECT_EQ(regionsSent(0), 0);
  EXPECT_EQ(regionsSent(16), 1);
  GDBClose(second);
  GDBClose(first);
}

// An image of one colour has a single class: its overviews are masks,
// whose pixels read 255.
TEST_F(ADRGImage, OverviewsOfAOneColourImageAreMasks) {
  // The three values are again levels of the server's colour cube. With check=True a failing
  // gdal_translate raises an exception, so "ok" is printed only when the image was written.
  const std::string out = GdalPython(dir,
                                     "import numpy as np, os, subprocess\n"
                                     "os.chdir(os.path.dirname(os.path.abspath(__file__)))\n"
                                     "os.mkdir('plain')\n"
                                     "d = gdal.GetDriverByName('GTiff').Create('plain.tif', 128, 128, 3)\n"
                                     "d.SetGeoTransform([10, 0.01, 0, 50, 0, -0.01])\n"
                                     "s = osr.SpatialReference(); s.ImportFromEPSG(4326)\n"
                                     "d.SetProjection(s.ExportToWkt())\n"
                                     "for b, v in enumerate([63, 105, 147]):\n"
                                     "  d.GetRasterBand(b + 1).WriteArray(np.full((128, 128), v, dtype=np.uint8))\n"
                                     "d = None\n"
                                     "subprocess.run(['gdal_translate', '-q', '-of', 'ADRG', '../plain.tif', "
                                     "'ABCDEF01.GEN'], cwd='plain', check=True)\n"
                                     "print('ok')\n");
  ASSERT_EQ(out, "ok\n");
  FILE* fp = GDBOpen(("gltp:/adrg/" + dir.path() + "/plain").c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  const int channel = 1;
  int32_t value = 0;
  GDBIntChanIO(fp, 0, 5, 5, 1, 1, &value, 1, 1, 1, &channel);
  // The class number of the image itself must be neither 0, 1 nor 255. Otherwise the 255 expected
  // from the overviews could be the image's own value and would not show that a mask was read.
  EXPECT_GT(value, 1);
  EXPECT_NE(value, 255);
  int count = 0;
  GDBOverview* overviews = GDBGetOverviews(fp, &count);
  ASSERT_EQ(count, 4);
  for (int i = 0; i < count; ++i) {
    // The smallest overview is 8 x 8 pixels, so a 2 x 2 window at the origin fits in all four.
    std::vector<int32_t> pixels(4, -1);
    GDBIntChanIO(overviews[i].file, 0, 0, 0, 2, 2, pixels.data(), 2, 2, 1, &channel);
    EXPECT_EQ(pixels, std::vector<int32_t>(4, 255)) << overviews[i].level;
  }
  std::free(overviews);
  GDBClose(fp);
}

TEST_F(ADRGImage, RefusalsNameTheirCause) {
  FILE* loaded = GDBOpen(url.c_str(), "r");  // loads the plug-in
  ASSERT_NE(loaded, nullptr);
  GDBClose(loaded);
  GDBInfo_s* record = GDBGetFormatInfo(118);
  ASSERT_NE(record, nullptr);
  // Each case gives a name, an open mode, the error number and a part of the message. An error of
  // -1 leaves the number unchecked, and only the message counts.
  struct Case {
    std::string name;
    const char* mode;
    int error;
    const char* text;
  } cases[] = {
      {url, "r+", 43, "may not be accessed for update"},
      {dir.path() + "/src.tif", "r", 177, "is not an OGDI GLTP URL"},
      // The server takes the folder: one of its files would end the process.
      {url + "/ABCDEF01.GEN", "r", 177, "names a file"},
      // There is no DTED driver: the client cannot be made.
      {"gltp:/dted/" + folder, "r", -1, "dted"},
  };
  // The record's Open is called directly instead of GDBOpen, so the null result, the number and
  // the message are the driver's own. The error is cleared for each case, so a number left from
  // the one before cannot pass for the new one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPSetErrno(0);
    EXPECT_EQ(record->Open(c.name.c_str(), c.mode), nullptr);
    if (c.error != -1) EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(std::string(IMPErrString()).find(c.text), std::string::npos) << IMPErrString();
  }
  // Raster layer names are listed for data sets of two or more only.
  ASSERT_NE(record->ListNames, nullptr);
  // Both values of the second argument are tried, and a data set with a single raster layer gives
  // a null list for either.
  EXPECT_EQ(record->ListNames(url.c_str(), 2), nullptr);
  EXPECT_EQ(record->ListNames(url.c_str(), 1), nullptr);
}

using namespace vpfwriter;

// OGDI's VPF library reads heap blocks before it has written them: under
// the sanitizer's fill pattern it loses the feature classes of the
// catalogue. The library's cases run in a process of their own whose
// allocator hands out zeroed blocks, as fresh pages of the C library are.
template <class F>
void WithZeroedHeap(F&& body) {
  // Null means that the variable was not set at all. The text is copied before setenv, which may
  // invalidate the pointer getenv returned; after that the pointer is only compared with null.
  const char* former = std::getenv("ASAN_OPTIONS");
  const std::string saved = former ? former : "";
  // The sanitizer reads its options when a process starts, so the variable must be set before the
  // fresh process begins. The new option follows the old ones after a colon: "detect_leaks=0"
  // becomes "detect_leaks=0:max_malloc_fill_size=0".
  setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "max_malloc_fill_size=0").c_str(), 1);
  IN_FRESH_PROCESS(body);
  // The former value is put back, or the variable removed if there was none, so that tests run
  // later from this process do not inherit the option.
  if (former)
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
}

// A VRF database "db" with one library "lib" and one coverage "bnd": two
// squares side by side as area features over their faces, and the three
// edges between and around them as line features.
class VRFLibrary : public testing::Test {
 protected:
  // Builds the text that describes a VPF table. Header("Libraries", {"ID=I,1,P,id"}) gives
  // "L;Libraries;-;ID=I,1,P,id,-,-,-,:;". The leading L declares little-endian data, and each
  // column names its type, count, key kind and description.
  static std::string Header(const std::string& description, std::initializer_list<const char*> columns) {
    std::string h = "L;" + description + ";-;";
    for (const char* c : columns) h += std::string(c) + ",-,-,-,:";
    return h + ";";
  }
  // Each table is a header plus a run of raw field values. The values must follow the header's
  // columns in order, type and width, because a VPF row has no marks between its fields: one text
  // padded to a wrong width shifts all that comes after it.
  void SetUp() override {
    Installation();
    db = dir.path() + "/db";
    lib = db + "/lib";
    const std::string bnd = lib + "/bnd";
    MakeDirs(bnd);
    Bytes dht;
    // The row number, then nineteen texts with their widths, matching the nineteen text columns
    // declared below one for one.
    dht.I(1);
    for (auto t : {std::pair<const char*, size_t>{"VPF 2407", 10},
                   {"TESTDB", 8},
                   {"Test database", 20},
                   {"N/A", 8},
                   {"TEST", 8},
                   {"TEST", 8},
                   {"1", 1},
                   {"1", 1},
                   {"1", 1},
                   {"U", 1},
                   {"N", 3},
                   {"-", 20},
                   {"N/A", 8},
                   {"N/A", 8},
                   {"-", 20},
                   {"N/A", 8},
                   {"N/A", 8},
                   {"1", 8},
                   {"-", 20}})
      dht.T(t.first, t.second);
    WriteFile(db + "/dht", Table(Header("Database header", {"ID=I,1,P,id",
                                                            "VPF_VERSION=T,10,N,v",
                                                            "DATABASE_NAME=T,8,N,n",
                                                            "DATABASE_DESC=T,20,N,d",
                                                            "MEDIA_STANDARD=T,8,N,m",
                                                            "ORIGINATOR=T,8,N,o",
                                                            "ADDRESSEE=T,8,N,a",
                                                            "MEDIA_VOLUMES=T,1,N,m",
                                                            "SEQ_NUMBERS=T,1,N,s",
                                                            "NUM_DATA_SETS=T,1,N,n",
                                                            "SECURITY_CLASS=T,1,N,s",
                                                            "DOWNGRADING=T,3,N,d",
                                                            "DOWNGRADE_DATE=T,20,N,d",
                                                            "RELEASABILITY=T,8,N,r",
                                                            "OTHER_STD_NAME=T,8,N,o",
                                                            "OTHER_STD_DATE=T,20,N,o",
                                                            "OTHER_STD_VER=T,8,N,o",
                                                            "TRANSMITTAL_ID=T,8,N,t",
                                                            "EDITION_NUMBER=T,8,N,e",
                                                            "EDITION_DATE=T,20,N,e"}),
                                 dht.b));
    Bytes lat;
    // The row names the library as its folder is called and bounds it by x 10 to 12 and y 40 to
    // 42, in the order xmin, ymin, xmax, ymax. The squares written further down lie inside these
    // bounds.
    lat.I(1).T("lib", 8).F(10).F(40).F(12).F(42);
    WriteFile(db + "/lat", Table(Header("Libraries", {"ID=I,1,P,id", "LIBRARY_NAME=T,8,N,n", "XMIN=F,1,N,x",
                                                      "YMIN=F,1,N,y", "XMAX=F,1,N,x", "YMAX=F,1,N,y"}),
                                 lat.b));
    Bytes lht;
    lht.I(1).T("VMAP", 12).T("lib", 8).T("Test library", 20).T("3", 1).I(250000);
    for (auto t : {std::pair<const char*, size_t>{"N/A", 8},
                   {"N/A", 8},
                   {"N/A", 8},
                   {"N/A", 8},
                   {"-", 20},
                   {"U", 1},
                   {"N", 3},
                   {"-", 20},
                   {"N/A", 8}})
      lht.T(t.first, t.second);
    WriteFile(lib + "/lht", Table(Header("Library header",
                                         {"ID=I,1,P,id", "PRODUCT_TYPE=T,12,N,p", "LIBRARY_NAME=T,8,N,n",
                                          "DESCRIPTION=T,20,N,d", "DATA_STRUCT_CODE=T,1,N,d", "SCALE=I,1,N,s",
                                          "SOURCE_SERIES=T,8,N,s", "SOURCE_ID=T,8,N,s", "SOURCE_EDITION=T,8,N,s",
                                          "SOURCE_NAME=T,8,N,s", "SOURCE_DATE=T,20,N,s", "SECURITY_CLASS=T,1,N,s",
                                          "DOWNGRADING=T,3,N,d", "DOWNGRADING_DATE=T,20,N,d", "RELEASABILITY=T,8,N,r"}),
                                  lht.b));
    Bytes grt;
    grt.I(1);
    for (auto t : {std::pair<const char*, size_t>{"GEO", 3},
                   {"M", 3},
                   {"WGS 84", 15},
                   {"A=6378137 B=6356752", 20},
                   {"Mean Sea Level", 20},
                   {"015", 3},
                   {"N/A", 15},
                   {"000", 3},
                   {"WGS 84", 15},
                   {"WGE", 3},
                   {"Decimal degrees", 20}})
      grt.T(t.first, t.second);
    WriteFile(lib + "/grt",
              Table(Header("Geographic reference",
                           {"ID=I,1,P,id", "DATA_TYPE=T,3,N,d", "UNITS=T,3,N,u", "ELLIPSOID=T,15,N,e",
                            "ELLIPSOID_DETAIL=T,20,N,e", "VERT_DATUM_REF=T,20,N,v", "VERT_DATUM_CODE=T,3,N,v",
                            "SOUND_DATUM_NAME=T,15,N,s", "SOUND_DATUM_CODE=T,3,N,s", "GEO_DATUM_NAME=T,15,N,g",
                            "GEO_DATUM_CODE=T,3,N,g", "PROJECTION_NAME=T,20,N,p"}),
                    grt.b));
    Bytes cat;
    // The final 3 is the coverage's topology level, full topology, which goes with the face and
    // ring tables written below. The name must be that of the coverage's folder.
    cat.I(1).T("bnd", 8).T("Boundaries", 20).S(3);
    WriteFile(
        lib + "/cat",
        Table(Header("Coverages", {"ID=I,1,P,id", "COVERAGE_NAME=T,8,N,c", "DESCRIPTION=T,20,N,d", "LEVEL=S,1,N,l"}),
              cat.b));
    Bytes fca;
    // Two feature classes are declared, one of type A for areas and one of type L for lines; the
    // schema table next must use the same names.
    fca.I(1).T("polbnda", 8).T("A", 1).T("Political areas", 20).I(2).T("polbndl", 8).T("L", 1).T("Lines", 20);
    WriteFile(
        bnd + "/fca",
        Table(Header("Feature classes", {"ID=I,1,P,id", "FCLASS=T,8,N,f", "TYPE=T,1,N,t", "DESCR=T,20,N,d"}), fca.b));
    Bytes fcs;
    // These rows tell how features find their geometry: FAC_ID in polbnda.aft refers to ID in fac,
    // and EDG_ID in polbndl.lft refers to ID in edg.
    fcs.I(1).T("polbnda", 8).T("polbnda.aft", 12).T("FAC_ID", 15).T("fac", 12).T("ID", 15);
    fcs.I(2).T("polbndl", 8).T("polbndl.lft", 12).T("EDG_ID", 15).T("edg", 12).T("ID", 15);
    WriteFile(bnd + "/fcs", Table(Header("Schema", {"ID=I,1,P,id", "FEATURE_CLASS=T,8,N,f", "TABLE1=T,12,N,t",
                                                    "TABLE1_KEY=T,15,N,k", "TABLE2=T,12,N,t", "TABLE2_KEY=T,15,N,k"}),
                                  fcs.b));
    Bytes aft;
    // Alpha lies over face 2, the west square, and Beta over face 3, the east one. Face 1 is the
    // area outside both squares and has no feature, so the layer has two shapes and not three.
    aft.I(1).T("Alpha", 10).I(100).I(2).I(2).T("Beta", 10).I(250).I(3);
    WriteFile(
        bnd + "/polbnda.aft",
        Table(Header("Areas", {"ID=I,1,P,id", "NAM=T,10,N,Name", "POP=I,1,N,Population", "FAC_ID=I,1,N,f"}), aft.b));
    Bytes lft;
    // Line n has kind n and refers to edge n, so the ids the later tests expect can be read
    // straight off the edge table.
    lft.I(1).S(1).I(1).I(2).S(2).I(2).I(3).S(3).I(3);
    WriteFile(bnd + "/polbndl.lft",
              Table(Header("Lines", {"ID=I,1,P,id", "KIND=S,1,N,Kind", "EDG_ID=I,1,N,e"}), lft.b));
    const std::string edg =
        Header("Edges", {"ID=I,1,P,id", "START_NODE=I,1,N,s", "END_NODE=I,1,N,e", "RIGHT_FACE=I,1,N,r",
                         "LEFT_FACE=I,1,N,l", "RIGHT_EDGE=I,1,N,r", "LEFT_EDGE=I,1,N,l", "COORDINATES=C,*,N,c"});
    // Each list holds seven integers in the order of the header's columns, then the x and y pairs.
    // Edge 1 runs north from (11, 40) to (11, 41) between the squares, so face 3 is on its right
    // and face 2 on its left. Edges 2 and 3 go round the west and east squares and have face 1 on
    // their right. Directions, nodes and faces must agree, or the rings cannot be followed.
    const std::vector<std::vector<int>> edges = {{1, 1, 2, 3, 2, 2, 3, 11, 40, 11, 41},
                                                 {2, 2, 1, 1, 2, 1, 1, 11, 41, 10, 41, 10, 40, 11, 40},
                                                 {3, 1, 2, 1, 3, 1, 1, 11, 40, 12, 40, 12, 41, 11, 41}};
    std::vector<std::string> rows;
    for (const std::vector<int>& e : edges) {
      Bytes row;
      for (int k = 0; k < 7; ++k) row.I(e[k]);
      // A column with a count of * stores the number of its elements first: edge 1 has (11 - 7) /
      // 2 = 2 points, edge 2 has (15 - 7) / 2 = 4.
      row.I(static_cast<int32_t>((e.size() - 7) / 2));
      for (size_t k = 7; k < e.size(); ++k) row.F(static_cast<float>(e[k]));
      rows.push_back(row.b);
    }
    WriteFile(bnd + "/edg", Table(edg, rows[0] + rows[1] + rows[2]));
    // Edge rows differ in length, so a reader needs an index to find them. The first row starts
    // after the header text and the four-byte length in front of it, hence the + 4; the rows are
    // kept apart above so that their sizes are known here.
    WriteFile(bnd + "/edx", Index(static_cast<int32_t>(edg.size()) + 4, rows));
    Bytes fac, rng, fbr, ebr, cnd;
    // Face n has ring n, and each ring names an edge to start from. Rings 2 and 3 start at the
    // shared edge 1, but ring 1, the outer one, must start at edge 2 because edge 1 does not touch
    // the outside.
    fac.I(1).I(1).I(2).I(2).I(3).I(3);
    rng.I(1).I(1).I(2).I(2).I(2).I(1).I(3).I(3).I(1);
    // Bounds must enclose the coordinates of the edge table, in the order xmin, ymin, xmax, ymax.
    // Face 1 gets the extent of both squares, and edge 1, a vertical line, a box of no width at x
    // = 11. The distances in the spatial query test depend on the edge boxes.
    fbr.I(1).F(10).F(40).F(12).F(41).I(2).F(10).F(40).F(11).F(41).I(3).F(11).F(40).F(12).F(41);
    ebr.I(1).F(11).F(40).F(11).F(41).I(2).F(10).F(40).F(11).F(41).I(3).F(11).F(40).F(12).F(41);
    cnd.I(1).I(1).F(11).F(40).I(2).I(1).F(11).F(41);
    const char* bounds[] = {"ID=I,1,P,id", "XMIN=F,1,N,x", "YMIN=F,1,N,y", "XMAX=F,1,N,x", "YMAX=F,1,N,y"};
    WriteFile(bnd + "/fac", Table(Header("Faces", {"ID=I,1,P,id", "RING_PTR=I,1,N,r"}), fac.b));
    WriteFile(bnd + "/rng", Table(Header("Rings", {"ID=I,1,P,id", "FACE_ID=I,1,N,f", "START_EDGE=I,1,N,s"}), rng.b));
    WriteFile(bnd + "/fbr",
              Table(Header("Face bounds", {bounds[0], bounds[1], bounds[2], bounds[3], bounds[4]}), fbr.b));
    WriteFile(bnd + "/ebr",
              Table(Header("Edge bounds", {bounds[0], bounds[1], bounds[2], bounds[3], bounds[4]}), ebr.b));
    WriteFile(bnd + "/cnd", Table(Header("Nodes", {"ID=I,1,P,id", "FIRST_EDGE=I,1,N,f", "COORDINATE=C,1,N,c"}), cnd.b));
    url = "gltp:/vrf/" + lib;
  }

  // Each feature's text of the layer: its attribute values, trimmed and
  // joined by "|", and its coordinates.
  static std::vector<std::string> Features(GDBLayer_t* layer) {
    // Walks the layer by id until -1. A shape that cannot be read ends the walk, so a failure
    // shows as too few texts, which the size checks and the comparison notice.
    std::vector<std::string> out;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      GDBShape* shape = GDBGetShape(layer, id);
      if (!shape) break;
      std::ostringstream text;
      for (int k = 0; k < layer->nFields; ++k) {
        const GDBDefn& d = layer->pasFieldDefn[k];
        // A null string counts as empty text. Fields that are neither strings nor integers add
        // nothing, not even a separator, so a new field type in the tables would need a branch
        // here to match the text built from ogrinfo.
        if (d.nType == GDB_FIELD_STRING) text << (shape->pasRecord[k].s ? shape->pasRecord[k].s : "") << "|";
        if (d.nType == GDB_FIELD_INTEGER) text << shape->pasRecord[k].i << "|";
      }
      for (int v = 0; v < shape->nVertices; ++v)
        text << " " << shape->pasVertices[v].x << " " << shape->pasVertices[v].y;
      out.push_back(text.str());
      GDBShapeFree(layer, shape);
    }
    return out;
  }

  // The same texts from GDAL's OGDI reader of the URL, by layer name.
  std::map<std::string, std::vector<std::string>> GdalFeatures() const {
    // Parses the listing line by line and keeps two values between lines: the current layer's name
    // and the attribute text of the current feature.
    std::map<std::string, std::vector<std::string>> out;
    int status = 0;
    const std::string listing = CommandOutput("ogrinfo -ro -al -q " + ShellWord(url) + " 2>/dev/null", &status);
    std::string layer, text;
    for (const std::string& line : TextLines(listing)) {
      if (line.rfind("Layer name: ", 0) == 0) {
        // The name begins after the 12 characters of "Layer name: " and ends before "(*)": "Layer
        // name: polbnda@bnd(*)" yields "polbnda@bnd". Without the mark the rest of the line is
        // taken.
        layer = line.substr(12, line.find("(*)") - 12);
      } else if (line.rfind("OGRFeature(", 0) == 0) {
        text.clear();
      } else if (line.find(" = ") != std::string::npos) {
        std::string value = line.substr(line.find(" = ") + 3);
        // Removes the blanks that pad a fixed-width text. For a value of blanks alone the search
        // finds nothing, npos + 1 wraps to 0, and the whole value is erased.
        value.erase(value.find_last_not_of(' ') + 1);
        text += value + "|";
      } else if (line.find("POLYGON ((") != std::string::npos || line.find("LINESTRING (") != std::string::npos) {
        // The geometry line completes a feature, which is stored only here; one listed without
        // geometry would be left out. "LINESTRING (11 40,11 41)" becomes " 11 40 11 41". Reading
        // the numbers and writing them again gives both sides the same number format.
        std::string coordinates = line.substr(line.find('(') + 1);
        for (char& c : coordinates)
          if (c == '(' || c == ')' || c == ',') c = ' ';
        std::istringstream in(coordinates);
        std::ostringstream joined;
        for (double v; in >> v;) joined << " " << v;
        out[layer].push_back(text + joined.str());
      }
    }
    return out;
  }
  TempDir dir;
  std::string db, lib, url;
};

TEST_F(VRFLibrary, LayersAndShapesMatchGdalsReader) {
  // The body runs in the separate process, so it must open and close its own files. An ASSERT or a
  // skip inside it returns from the lambda only.
  WithZeroedHeap([&] {
    FILE* fp = GDBOpen(url.c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    // The channel count starts at -1 so that the 0 expected below must have been written by the
    // call.
    int pixels = 0, lines = 0, channels = -1;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(channels, 0);
    EXPECT_EQ(pixels, 512);
    ASSERT_EQ(GDBSegNext(fp, 116, 0), 1);
    ASSERT_EQ(GDBSegNext(fp, 116, 1), 2);
    EXPECT_EQ(GDBSegNext(fp, 116, 2), -1);
    char text[128] = "";
    GDBSegDescIO(fp, 0, 116, 1, text);
    EXPECT_STREQ(text, "  ::Area:polbnda@bnd");
    EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 116, 1, "LAYER_TYPE"), "WHOLE_POLYGONS");
    EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 116, 2, "LAYER_TYPE"), "ARCS");

    std::map<std::string, std::vector<std::string>> ours;
    for (int s = 1; s <= 2; ++s) {
      GDBLayer_t* layer = GDBGetLayer(fp, s);
      ASSERT_NE(layer, nullptr);
      ours[layer->pszName] = Features(layer);
    }
    EXPECT_EQ(ours["polbnda@bnd"].size(), 2u);
    EXPECT_EQ(ours["polbndl@bnd"].size(), 3u);
    // The check for GDAL's driver comes after the feature counts, so these are tested even where
    // the comparison is impossible. The file is closed first because the skip leaves the lambda at
    // once.
    if (system("ogrinfo --formats 2>/dev/null | grep -q OGR_OGDI") != 0) {
      GDBClose(fp);
      GTEST_SKIP() << "this GDAL has no OGDI driver";
    }
    EXPECT_EQ(ours, GdalFeatures());
    GDBClose(fp);
  });
}

// A suffix names one layer of its family, without regard to case; the
// library's folder opens as its VRF URL.
TEST_F(VRFLibrary, SuffixesAndTheLibraryFolder) {
  WithZeroedHeap([&] {
    // A suffixed name leaves a single layer, which is then segment 1 whatever its place in the
    // library. The folder gives both layers, the area layer first, so type is that of segment 1 in
    // each case.
    struct Case {
      std::string name;
      std::vector<std::string> layers;
      const char* type;
    } cases[] = {
        {url + "::area:polbnda@bnd", {"polbnda@bnd"}, "WHOLE_POLYGONS"},
        {url + "::Line:polbndl@bnd", {"polbndl@bnd"}, "ARCS"},
        {lib, {"polbnda@bnd", "polbndl@bnd"}, "WHOLE_POLYGONS"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      FILE* fp = GDBOpen(c.name.c_str(), "r");
      ASSERT_NE(fp, nullptr) << IMPErrString();
      EXPECT_EQ(fp2type(fp), 118);
      int pixels = 0, lines = 0, channels = -1;
      GDBSizeInfo(fp, &pixels, &lines, &channels);
      EXPECT_EQ(channels, 0);
      std::vector<std::string> names;
      for (int s = GDBSegNext(fp, 116, 0); s != -1; s = GDBSegNext(fp, 116, s))
        names.push_back(GDBGetLayer(fp, s)->pszName);
      EXPECT_EQ(names, c.layers);
      EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 116, 1, "LAYER_TYPE"), c.type);
      GDBLayer_t* layer = GDBGetLayer(fp, 1);
      // The first letter tells the two types apart: W for the whole polygons, with two features,
      // and otherwise the arcs, with three.
      EXPECT_EQ(Features(layer).size(), c.type[0] == 'W' ? 2u : 3u);
      GDBClose(fp);
    }
  });
}

// Reading on from the last id continues the scan; an earlier id rewinds;
// a shape asked for by id is fetched alone.
TEST_F(VRFLibrary, SequentialReadingAndShapesById) {
  WithZeroedHeap([&] {
    FILE* fp = GDBOpen((url + "::line:polbndl@bnd").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    ASSERT_NE(layer, nullptr);
    // The driver's functions are called through the layer's record, so it is the driver's own scan
    // position that is tested.
    GDBInfo_s* driver = layer->psInfo;
    std::vector<int> ids;
    // An id of -1 asks for the first shape, and -1 as the result ends the scan.
    for (int id = driver->GetNextShapeId(layer, -1); id != -1; id = driver->GetNextShapeId(layer, id))
      ids.push_back(id);
    ASSERT_EQ(ids.size(), 3u);
    // The loop above ran to the end, so asking what follows the first id needs a rewind. The next
    // call carries on from there, and the last one goes back again; the answers must not depend on
    // where the scan stood.
    EXPECT_EQ(driver->GetNextShapeId(layer, ids[0]), ids[1]);
    EXPECT_EQ(driver->GetNextShapeId(layer, ids[1]), ids[2]);
    EXPECT_EQ(driver->GetNextShapeId(layer, ids[0]), ids[1]);
    GDBShape* shape = driver->GetShape(layer, ids[2]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->nVertices, 4);
    GDBShapeFree(layer, shape);
    shape = driver->GetShape(layer, ids[1]);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->nVertices, 4);
    EXPECT_EQ(shape->pasVertices[0].x, 11.0);
    GDBShapeFree(layer, shape);
    GDBClose(fp);
  });
}

// The driver's spatial query, called as the data access layer calls it.
std::vector<int> Pushed(GDBLayer_t* layer, const int* candidates, int kind, ...) {
  va_list args;
  // The arguments after kind are passed on unchecked, so a caller must give exactly the types the
  // kind needs: two vertex pointers for kind 5, a vertex pointer and a double for kind 4.
  va_start(args, kind);
  int count = -1;
  int* ids = nullptr;
  // An error raised in the driver brings control back here with false instead of leaving the
  // function, so va_end and the free below run on both paths. In that case ids is still null,
  // which free accepts.
  const bool ran = IMPTrapCallHere([&] { ids = layer->psInfo->TypedQuery(layer, &count, candidates, 0, kind, args); });
  va_end(args);
  // A refused query returns the single value -201 and not an empty list, so the tests can tell
  // "refused" from "nothing found".
  std::vector<int> out = ran ? std::vector<int>(ids, ids + count) : std::vector<int>{-201};
  if (!ran) EXPECT_EQ(IMPErrno(), 201);
  std::free(ids);
  return out;
}

// Rectangles and distances go to the server; the shapes it found serve
// the shape requests after the query; what it cannot do is error 201.
TEST_F(VRFLibrary, SpatialQueriesGoToTheServer) {
  WithZeroedHeap([&] {
    FILE* fp = GDBOpen((url + "::line:polbndl@bnd").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->psInfo->TypedQuery, nullptr);
    const GDBVertex low{11.8, 40.2, 0}, high{12.2, 40.8, 0}, left{10.5, 40.5, 0};
    // The queries run while the array is being initialised, from first to last, and the
    // comparisons follow once all are done.
    struct Case {
      std::vector<int> ids;
      std::vector<int> expected;
    } cases[] = {
        // Only the east square's outline reaches past x = 11.8; the
        // corners may come in either order.
        {Pushed(layer, nullptr, 5, &low, &high), {3}}, {Pushed(layer, nullptr, 5, &high, &low), {3}},
        {Pushed(layer, nullptr, 4, &left, 0.3), {2}},  {Pushed(layer, nullptr, 4, &left, 0.6), {1, 2, 3}},
        {Pushed(layer, nullptr, 9), {-201}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ids, c.expected);
    // A list of candidates that is not null is enough for the refusal, even with a rectangle the
    // driver can otherwise handle. The message is read straight after the query, while it is still
    // the latest error.
    const int candidates[] = {1};
    EXPECT_EQ(Pushed(layer, candidates, 5, &low, &high), std::vector<int>{-201});
    EXPECT_NE(std::string(IMPErrString()).find("does not handle input shape lists"), std::string::npos);

    // The shape the last query found comes from its cache, like any other.
    EXPECT_EQ(Pushed(layer, nullptr, 5, &low, &high), std::vector<int>{3});
    GDBShape* shape = layer->psInfo->GetShape(layer, 3);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->nVertices, 4);
    EXPECT_EQ(shape->pasVertices[1].x, 12.0);
    GDBShapeFree(layer, shape);
    int count = 0;
    // The same rectangle asked through the general query function must give the same id as the
    // direct driver call. The caller owns the returned array and frees it.
    int* found = GDBQueryLayer(layer, &count, nullptr, 0, GDB_SEARCH_RECTANGLE, &low, &high);
    EXPECT_EQ(std::vector<int>(found, found + count), std::vector<int>{3});
    std::free(found);
    GDBClose(fp);
  });
}

}  // namespace ogdilink_test

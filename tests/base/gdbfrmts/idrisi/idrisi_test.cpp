// The Idrisi raster driver: documentation files written here for the probe, the three file types, reference
// systems and metadata; created images checked line by line and read by GDAL, and GDAL's images read back.
#include "base/gdbfrmts/idrisi/idrisi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace idrisi_test {

namespace {

// imp_errstring may be null, and building a std::string from a null pointer is undefined, so null
// becomes an empty string here.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }
// The shell command exits with 0 when the Python bindings import, and std::system hands that
// status back. Both output streams are discarded to keep the test log readable.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// An older documentation file: the title on the first line.
std::string OldDoc(const std::string& type, const std::string& fileType, int columns, int rows,
                   const std::string& system = "plane") {
  // The bounds give cells of 10 by 10 units for whatever size is asked: 3 columns and 2 rows make
  // X run from 100 to 130 and Y from 0 to 20. The georeferencing checks depend on these numbers.
  return "file title  : Old image\n"
         "data type   : " +
         type + "\nfile type   : " + fileType + "\ncolumns     : " + std::to_string(columns) +
         "\nrows        : " + std::to_string(rows) + "\nref. system : " + system +
         "\nref. units  : m\nmin. X      : 100\nmax. X      : " + std::to_string(100 + 10 * columns) +
         "\nmin. Y      : 0\nmax. Y      : " + std::to_string(10 * rows) +
         "\nmin. value  : 0\nmax. value  : 9\nflag value  : none\nflag def'n  : none\n";
}

// Gives each test its own directory, with helpers that write a file and read one image line. The
// tests reuse short names such as a.img, so they rely on not sharing that directory.
class IdrisiDriver : public ::testing::Test {
 protected:
  // Registration has to come before GDBOpen or GDBCreate is used, because those reach the driver
  // through the format tables and not by a direct call.
  void SetUp() override { IDRRegister(); }
  // Returns the full path, so the caller can pass the result straight to an open call.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // Asks for a window one line high and `pixels` wide, with a buffer of the same size so that
  // nothing is resampled. The channel goes in by address as a list of one.
  std::vector<float> Line(FILE* fp, int line, int pixels, int channel = 1) {
    std::vector<float> v(static_cast<size_t>(pixels));
    GDBRealChanIO(fp, 0, 0, line, pixels, 1, v.data(), pixels, 1, 1, &channel);
    return v;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// An .img/.doc pair is accepted on the companion alone, while an .rst/.rdc pair also needs the
// "file format" marker line. Either member of a pair may be the file that is probed.
TEST_F(IdrisiDriver, ProbeFindsTheCompanionFile) {
  // The title line "file title  : Old image" and its line feed take 24 characters. Cutting them
  // off puts the marker in the place of the title, at the very start of the file.
  const std::string a1 = "file format : IDRISI Raster A.1\n" + OldDoc("byte", "binary", 2, 1).substr(24);
  struct Case {
    const char* name;
    // Name and content of the files to write. The first entry is the one that gets probed, so the
    // order within a case matters.
    std::vector<std::pair<std::string, std::string>> files;
    int taken;
  } cases[] = {
      {"img with DOC", {{"a.img", "xx"}, {"a.DOC", OldDoc("byte", "binary", 2, 1)}}, 1},
      {"doc with img", {{"b.doc", OldDoc("byte", "binary", 2, 1)}, {"b.img", "xx"}}, 1},
      {"rst without marker", {{"c.rst", "xx"}, {"c.rdc", OldDoc("byte", "binary", 2, 1)}}, 0},
      {"rst with marker", {{"d.rst", "xx"}, {"d.rdc", a1}}, 1},
      {"rdc with marker", {{"e.rdc", a1}, {"e.RST", "xx"}}, 1},
      {"img alone", {{"f.img", "xx"}}, 0},
      {"other", {{"g.dat", "xx"}, {"g.doc", OldDoc("byte", "binary", 2, 1)}}, 0},
  };
  // All cases write into one directory, so each uses its own stem (a to g). With a shared stem, a
  // companion left by an earlier case could change the result of a later one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The companion has to be on disk before the probe is made and tested, or a pair would look
    // like a lone file.
    for (const auto& f : c.files) Write(f.first, f.second);
    const std::string path = dir_.file(c.files[0].first);
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(IDRTestOpen(probe), c.taken);
    GDBTestInfoDestroy(probe);
  }
}

TEST_F(IdrisiDriver, TheThreeFileTypesRead) {
  struct Case {
    const char* name;
    // Data with zero bytes is built with an explicit length, since a plain literal would stop at
    // the first one. The integers are stored low byte first: 00 01 is 256 and ff ff is -1.
    std::string type, fileType, data;
    std::vector<float> line0, line1;
  } cases[] = {
      {"binary bytes", "byte", "binary", std::string("\x01\x02\x03\x04\x05\x06", 6), {1, 2, 3}, {4, 5, 6}},
      {"binary integers",
       "integer",
       "binary",
       std::string("\x01\x00\xff\xff\x00\x01\x02\x00\x03\x00\x04\x00", 12),
       {1, -1, 256},
       {2, 3, 4}},
      {"ascii reals", "real", "ascii", "1.5\n2\n-3\n4\n5\n6.25\n", {1.5f, 2, -3}, {4, 5, 6.25f}},
      // Runs cross the line end: 4 times 7 and then 2 times 9.
      {"packed bytes", "byte", "packed binary", std::string("\x04\x07\x02\x09", 4), {7, 7, 7}, {7, 9, 9}},
  };
  // Numbers the file stems t0, t1 and so on, which keeps a case from picking up the documentation
  // of the one before it.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = "t" + std::to_string(n++);
    Write(base + ".DOC", OldDoc(c.type, c.fileType, 3, 2));
    const std::string path = Write(base + ".img", c.data);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    // Confirms that the general open chose this driver, so the checks below are about its reader.
    EXPECT_EQ(fp2type(fp), IDR_FORMAT);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, 3);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(Line(fp, 0, 3), c.line0);
    EXPECT_EQ(Line(fp, 1, 3), c.line1);
    char title[100] = {};
    GDBChanDescIO(fp, 0, 1, title);
    EXPECT_STREQ(title, "Old image");
    ProjInfo_t p{};
    GDBProjectionIO(fp, 0, &p);
    // Only the first five characters are compared, so whatever follows the unit name in the field
    // does not matter. The "plane" system with units "m" is what gives METRE.
    EXPECT_EQ(std::string(p.geosys).substr(0, 5), "METRE");
    EXPECT_EQ(p.ul_x, 100.0);
    // The origin is the upper left corner, so Y comes from max. Y: 10 * 2 rows = 20. Lines run
    // downwards, which makes pixel_y negative, and pixel_x is (130 - 100) / 3 = 10.
    EXPECT_EQ(p.ul_y, 20.0);
    EXPECT_EQ(p.pixel_x, 10.0);
    EXPECT_EQ(p.pixel_y, -10.0);
    GDBClose(fp);
  }
  // Sizes the data cannot hold are refused before anything is made for them.
  Write("huge.doc", OldDoc("byte", "ascii", 100000, 100000));
  // The documentation promises 100000 x 100000 values, 10^10 in all and more than 32 bits can
  // count, while the data file holds two.
  const std::string huge = Write("huge.img", "1\n2\n");
  EXPECT_EQ(IDROpen(huge.c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
}

// Follows one image through two opens: first with its reference file absent, which gives a warning
// and plain metres, then with the file in place, which gives the full projection.
TEST_F(IdrisiDriver, NamedReferenceSystems) {
  Write("named.doc", OldDoc("byte", "binary", 2, 1, "utm-99x"));
  const std::string path = Write("named.img", "ab");
  {
    // The inner block ends the collector's life before the second open, so the count of one
    // warning belongs to this open alone.
    Warnings warnings;
    FILE* fp = IDROpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    // An assertion that stops the test, because the next lines index seen[0].
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("Idrisi georeference file"), std::string::npos);
    EXPECT_NE(warnings.seen[0].find("utm-99x.ref not found"), std::string::npos);
    ProjInfo_t p{};
    IDRProjectionIO(fp, 0, &p);
    EXPECT_EQ(std::string(p.geosys).substr(0, 5), "METRE");
    IDRClose(fp);
  }
  // Under the system folder's "georef" folder: datum NAD83 ignores the axes.
  TempDir system;
  ASSERT_EQ(std::system(("mkdir -p '" + system.path() + "/georef'").c_str()), 0);
  WriteFile(system.path() + "/georef/utm-99x.ref",
            "ref. system : UTM zone 99\nprojection  : Transverse Mercator\ndatum       : NAD83\n"
            "ellipsoid   : GRS 80\nmajor s-ax  : 6378137\nminor s-ax  : 6356752\norigin long : -81\n"
            "origin lat  : 0\norigin X    : 500000\norigin Y    : 0\nscale fac   : 0.9996\nunits       : m\n"
            "parameters  : 0\n");
  ScopedEnv sysdir("IDRISI_SYSDIR", system.path().c_str());
  // Opened for update this time, since the test goes on to write metadata through the same handle.
  FILE* fp = IDROpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  IDRProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys), "TM          D122");
  // The reference file gives a major axis of 6378137, yet the parameter stays 0 because the datum
  // code in geosys already settles the ellipsoid.
  EXPECT_EQ(p.parms[0], 0.0);
  // The three values come from "origin long", "origin X" and "scale fac" of the reference file, so
  // a shift in the parameter order would show here.
  EXPECT_EQ(p.parms[2], -81.0);
  EXPECT_EQ(p.parms[6], 500000.0);
  EXPECT_EQ(p.parms[8], 0.9996);
  // A change that leaves the projection alone keeps the named system.
  StringList entries = AddStringToList(nullptr, "NO_DATA_VALUE: 255");
  // The second argument selects writing (1) or reading (0). The list still belongs to the caller
  // afterwards, hence the destroy that follows.
  IDRMetaDataIO(fp, 1, 2, 1, entries);
  DestroyStringList(entries);
  IDRClose(fp);
  // Read after the close, so that anything the driver writes while closing is included.
  const std::string doc = ReadFile(dir_.file("named.doc"));
  EXPECT_NE(doc.find("ref. system : utm-99x"), std::string::npos) << doc;
  EXPECT_NE(doc.find("flag value  : 255.000000\nflag def'n  : missing data"), std::string::npos) << doc;
  // A name that leads out of the folder is not followed.
  std::string tried;
  // Seen from the georef folder, this name leads back to the utm-99x.ref written above. The file
  // does exist, so the empty result comes from the form of the name and not from a failed search.
  EXPECT_EQ(IDRFindRefFile("../georef/utm-99x", system.path() + "/x.img", &tried), "");
}

// Bounds of real images are rounded outwards to whole numbers: 0.2 to 0.7 is documented as 0 to 1,
// and -0.5 to -0.1 as -1 to 0. Truncation would give 0 for both 0.7 and -0.5.
TEST_F(IdrisiDriver, WrittenRealsKeepWholeNumberBounds) {
  struct Case {
    float low, high;
    // Matched as text, so the upper bound for -0.1 must print as 0.000000 without a minus sign,
    // although rounding up in floating point yields a negative zero.
    const char *min, *max;
  } cases[] = {{0.2f, 0.7f, "min. value  : 0.000000", "max. value  : 1.000000"},
               {-0.5f, -0.1f, "min. value  : -1.000000", "max. value  : 0.000000"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    const std::string path = dir_.file("real" + std::to_string(n++) + ".rst");
    FILE* fp = GDBCreate(IDR_FORMAT, path.c_str(), 2, 1, 1, 4, "");
    ASSERT_NE(fp, nullptr) << ErrText();
    float values[2] = {c.low, c.high};
    const int one = 1;
    GDBRealChanIO(fp, 1, 0, 0, 2, 1, values, 2, 1, 1, &one);
    // The bounds depend on the values written, so the documentation is examined after the close.
    GDBClose(fp);
    const std::string doc = ReadFile(path.substr(0, path.size() - 4) + ".rdc");
    EXPECT_NE(doc.find(c.min), std::string::npos) << doc;
    EXPECT_NE(doc.find(c.max), std::string::npos) << doc;
    // 31 is the length of the marker text, which must stand at the very start of the file.
    EXPECT_EQ(doc.substr(0, 31), "file format : IDRISI Raster A.1");
  }
}

TEST_F(IdrisiDriver, Rgb24KeepsRedInTheThirdByte) {
  const std::string path = dir_.file("colour.rst");
  FILE* fp = IDRCreate(path.c_str(), 2, 2, 3, 1, "RGB24");
  ASSERT_NE(fp, nullptr) << ErrText();
  // 2 x 2 pixels of 3 bytes are 12 bytes. The data file has its full size right after creation,
  // before a pixel is written.
  EXPECT_EQ(ReadFile(dir_.file("colour.rst")).size(), 12u);
  const std::string doc = ReadFile(dir_.file("colour.rdc"));
  EXPECT_NE(doc.find("data type   : RGB24"), std::string::npos);
  EXPECT_NE(doc.find("min. value  : 0 0 0"), std::string::npos);
  const int red = 1;
  uint8_t values[4] = {10, 20, 30, 40};
  // Writes channel 1 alone, so the bytes of the other two channels keep their initial zeros for
  // the check of the raw file.
  GDBByteChanIO(fp, 1, 0, 0, 2, 2, values, 2, 2, 1, &red);
  uint8_t back[4] = {};
  GDBByteChanIO(fp, 0, 0, 0, 2, 2, back, 2, 2, 1, &red);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(values, values + 4));
  char title[] = "Colour title";
  GDBChanDescIO(fp, 1, 1, title);
  GDBClose(fp);
  const std::string data = ReadFile(dir_.file("colour.rst"));
  // Pixels are interleaved in groups of three bytes. Red of the first pixel is at offset 2, and
  // red of the fourth is at 3 * 3 + 2 = 11, where the last value, 40, belongs.
  EXPECT_EQ(static_cast<uint8_t>(data[2]), 10);
  EXPECT_EQ(static_cast<uint8_t>(data[0]), 0);
  EXPECT_EQ(static_cast<uint8_t>(data[11]), 40);
  // The title of an A.1 file is its second line.
  const std::vector<std::string> lines = TextLines(ReadFile(dir_.file("colour.rdc")));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "file title  : Colour title");

  // The file exists by now, so a second create is refused. The error number is read at once,
  // before another call can replace it.
  EXPECT_EQ(IDRCreate(path.c_str(), 2, 2, 3, 1, "RGB24"), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  // Uses a fresh name, so the refusal is due to the option and not to an existing file.
  EXPECT_EQ(IDRCreate(dir_.file("bad.rst").c_str(), 2, 2, 1, 1, "SHINY"), nullptr);
  EXPECT_NE(ErrText().find("Illegal file creation option: SHINY."), std::string::npos);
}

TEST_F(IdrisiDriver, NoDataValueIsReportedOnlyWhenSet) {
  const std::string path = dir_.file("flag.rst");
  FILE* fp = IDRCreate(path.c_str(), 2, 2, 1, 2, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  // Fetches the metadata anew at each call and returns the first entry that begins with the key,
  // or an empty string when there is none. rfind with position 0 is a prefix test.
  const auto has = [&](const char* key) {
    StringList got = IDRMetaDataIO(fp, 0, 2, 1, nullptr);
    const std::vector<std::string> entries = TakeList(got);
    for (const std::string& e : entries)
      if (e.rfind(key, 0) == 0) return e;
    return std::string();
  };
  StringList entries = AddStringToList(nullptr, "NO_DATA_VALUE: -99999");
  IDRMetaDataIO(fp, 1, 2, 1, entries);
  DestroyStringList(entries);
  // Writing -99999 leaves the entry out of the list altogether, whereas -5 below is reported. The
  // order matters: after -5 the list would already hold an entry.
  EXPECT_EQ(has("NO_DATA_VALUE"), "");
  entries = AddStringToList(nullptr, "NO_DATA_VALUE: -5");
  IDRMetaDataIO(fp, 1, 2, 1, entries);
  DestroyStringList(entries);
  EXPECT_EQ(has("NO_DATA_VALUE"), "NO_DATA_VALUE: -5.000000");
  // The no-data value of -5 does not pull the documented minimum below 0.
  EXPECT_EQ(has("MIN_VALUE"), "MIN_VALUE: 0.000000");
  IDRClose(fp);
}

TEST_F(IdrisiDriver, GdalReadsWhatIsCreatedAndWritesWhatIsRead) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  // Ours, read by GDAL.
  const std::string ours = dir_.file("ours.rst");
  FILE* fp = GDBCreate(IDR_FORMAT, ours.c_str(), 3, 2, 1, 2, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  int32_t values[6] = {1, -2, 300, 4, 5, -600};
  const int one = 1;
  GDBIntChanIO(fp, 1, 0, 0, 3, 2, values, 3, 2, 1, &one);
  ProjInfo_t p{};
  // Reads the current projection first, so the fields the test does not set go back unchanged.
  GDBProjectionIO(fp, 0, &p);
  p.ul_x = 1000;
  p.ul_y = 2000;
  p.pixel_x = 5;
  p.pixel_y = -5;
  GDBProjectionIO(fp, 1, &p);
  // GDAL runs in another process and sees only what is on disk, so the handle must be closed
  // first.
  GDBClose(fp);
  EXPECT_EQ(
      GdalPython(dir_, "d = gdal.Open('" + ours +
                           "')\n"
                           "print(d.RasterXSize, d.RasterYSize, gdal.GetDataTypeName(d.GetRasterBand(1).DataType))\n"
                           "print(d.GetGeoTransform())\n"
                           "print(d.GetRasterBand(1).ReadAsArray().flatten().tolist())\n"),
      "3 2 Int16\n(1000.0, 5.0, 0.0, 2000.0, 0.0, -5.0)\n[1, -2, 300, 4, 5, -600]\n");

  // GDAL's, read by us.
  const std::string theirs = dir_.file("theirs.rst");
  // Setting d to None makes GDAL flush and close the dataset. The script prints nothing when it
  // succeeds, so the output must be empty.
  const std::string said = GdalPython(dir_, "d = gdal.GetDriverByName('RST').Create('" + theirs +
                                                "', 4, 3, 1, gdal.GDT_Float32)\n"
                                                "d.SetGeoTransform((10, 2, 0, 50, 0, -2))\n"
                                                "import array\n"
                                                "d.GetRasterBand(1).WriteRaster(0, 0, 4, 3, "
                                                "array.array('f', [i * 0.5 - 2 for i in range(12)]).tobytes())\n"
                                                "d = None\n");
  ASSERT_EQ(said, "");
  fp = GDBOpen(theirs.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  for (int line = 0; line < 3; ++line) {
    const std::vector<float> got = Line(fp, line, 4);
    // Values run from -2 to 3.5 in steps of 0.5. Halves are exact in a float, so plain equality is
    // right here.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], (line * 4 + i) * 0.5f - 2);
  }
  ProjInfo_t q{};
  GDBProjectionIO(fp, 0, &q);
  EXPECT_EQ(q.ul_x, 10.0);
  EXPECT_EQ(q.ul_y, 50.0);
  EXPECT_EQ(q.pixel_x, 2.0);
  GDBClose(fp);
}

}  // namespace

}  // namespace idrisi_test

// ENVI data sets: files that GDAL writes read as their source, headers of
// every form the format allows, the data file search, data sets we create
// read back in GDAL, metadata and the brace lists.
#include "base/gdbfrmts/envi/envi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/envi/envilists.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace envi_test {

namespace {

// A null message pointer reads as an empty string, so the text searches below can run before any
// error has been raised.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// What a Python script with GDAL printed; fails the test when it failed.
std::string Python(const TempDir& dir, const std::string& script) {
  const std::string path = dir.file("script.py");
  WriteFile(path, "from osgeo import gdal, osr\nimport struct\n" + script);
  std::string out;
  // Standard error is merged into the output, so a Python traceback appears in the failure message
  // of the check below.
  FILE* p = popen(("/usr/bin/python3 '" + path + "' 2>&1").c_str(), "r");
  char buffer[4096];
  // The test of p comes first in the condition, so a failed popen skips the loop and is reported
  // as status -1 afterwards.
  for (size_t n; p && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  EXPECT_EQ(p ? pclose(p) : -1, 0) << out;
  return out;
}

// Sample of band b (from 1) at (x, y): whole numbers that every type holds.
int Sample(int b, int x, int y) { return (x * 5 + y * 17 + b * 60) % 120; }
// The Python form of Sample(); the two must change together, because files written with this text
// are compared with values computed there. Results lie between 0 and 119: band 2 at (10, 2) gives
// 204 % 120 = 84.
const char* const kSampleExpr = "(x * 5 + y * 17 + b * 60) % 120";

class EnviDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    RawRegister();
    NVIRegister();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // Opens directly, expecting a refusal: the error number.
  int Refusal(const std::string& path, const char* mode = "r") {
    // Clears what an earlier call left, so the number returned belongs to this open.
    IMPSetErrno(0);
    FILE* fp = NVIOpen(path.c_str(), mode);
    EXPECT_EQ(fp, nullptr);
    // An open that unexpectedly succeeds has already failed the test; closing it keeps the stream
    // from upsetting later stream counts.
    if (fp) NVIClose(fp);
    return IMPErrno();
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(EnviDriver, FilesThatGdalWritesReadAsTheirSource) {
  const char* types[] = {"Byte", "Int16", "Float32"};
  const char* interleaves[] = {"BSQ", "BIL", "BIP"};
  std::string script;
  // Collects nine files, one for each pairing of type and interleave, into one script so that
  // Python starts only once. Samples are handed over as 33 doubles (11 x 3) whatever the file's
  // type, and GDAL converts them.
  for (const char* t : types)
    for (const char* i : interleaves)
      script += std::string("d = gdal.GetDriverByName('ENVI').Create('") + dir_.file(std::string(t) + i + ".img") +
                "', 11, 3, 2, gdal.GDT_" + t + ", ['INTERLEAVE=" + i +
                "'])\n"
                "s = osr.SpatialReference(); s.SetWellKnownGeogCS('WGS84'); s.SetUTM(11, 1)\n"
                "d.SetProjection(s.ExportToWkt()); d.SetGeoTransform((500000, 30, 0, 4000000, 0, -30))\n"
                "for b in (1, 2):\n"
                "  d.GetRasterBand(b).WriteRaster(0, 0, 11, 3, struct.pack('<33d', *[float(" +
                kSampleExpr +
                ") for y in range(3) for x in range(11)]), buf_type=gdal.GDT_Float64)\n"
                "d = None\n";
  Python(dir_, script);
  for (const char* t : types)
    for (const char* i : interleaves) {
      SCOPED_TRACE(std::string(t) + " " + i);
      // The header is what gets opened; the driver has to find the .img file beside it.
      FILE* fp = GDBOpen(dir_.file(std::string(t) + i + ".hdr").c_str(), "r");
      ASSERT_NE(fp, nullptr) << ErrText();
      EXPECT_EQ(fp2type(fp), NVI_FORMAT);
      int pixels = 0, lines = 0, channels = 0;
      GDBSizeInfo(fp, &pixels, &lines, &channels);
      ASSERT_EQ(pixels, 11);
      ASSERT_EQ(lines, 3);
      ASSERT_EQ(channels, 2);
      // Room for 11 x 3 pixels of 2 bands. The filler -1 is outside the range of Sample(), so an
      // element left unread cannot match.
      std::vector<float> got(66, -1), want;
      const int list[2] = {1, 2};
      GDBRealChanIO(fp, 0, 0, 0, 11, 3, got.data(), 11, 3, 2, list);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x)
          for (int b = 1; b <= 2; ++b) want.push_back(static_cast<float>(Sample(b, x, y)));
      EXPECT_EQ(got, want);
      char name[64] = {};
      EXPECT_EQ(NVIChanDescIO(fp, 0, 2, name), 1);
      EXPECT_STREQ(name, "Band 2");
      char geosys[20] = {};
      double x = 0, w = 0, y = 0, h = 0;
      GDBGeorefIO(fp, 0, geosys, &x, &w, &y, &h);
      // The text has fixed columns: the zone ends at character 8 and the earth model starts at 12.
      // The row letter between them is left out of the comparison.
      EXPECT_EQ(std::string(geosys).substr(0, 9), "UTM    11");
      EXPECT_EQ(std::string(geosys).substr(12, 4), "D000");
      EXPECT_DOUBLE_EQ(x, 500000);
      EXPECT_DOUBLE_EQ(y, 4000000);
      EXPECT_DOUBLE_EQ(w, 30);
      EXPECT_DOUBLE_EQ(h, -30);
      GDBClose(fp);
    }
  // GDAL's unsigned 16-bit files are data type 12, which ENVI readers of
  // this format do not take.
  Python(dir_, "gdal.GetDriverByName('ENVI').Create('" + dir_.file("u16.img") + "', 4, 2, 1, gdal.GDT_UInt16)\n");
  // The message has to name the header by its full path, not the data file.
  EXPECT_EQ(Refusal(dir_.file("u16.hdr")), -1);
  EXPECT_NE(ErrText().find("Unsupported `data type' value of 12 on\nfile " + dir_.file("u16.hdr")), std::string::npos)
      << ErrText();
}

// A header of one band of 4 x 2 bytes over the data file "h".
std::string Header(const std::string& extra) { return "ENVI\nsamples = 4\nlines = 2\nbands = 1\n" + extra; }

// Each case pairs a header with raw data bytes and the values expected for band 1. The two byte
// order cases share their data: 01 02 is 258 with the high byte first and 513 with the low byte
// first, and ff fe is -2 or -257. Data holding zero bytes is built with an explicit length, since
// a plain literal would end at the first zero.
TEST_F(EnviDriver, HeaderForms) {
  struct Case {
    const char* name;
    std::string header;
    std::string data;
    std::vector<float> values;  // band 1, line by line
  } cases[] = {
      {"interleave in capitals, two bands",
       "ENVI\nsamples = 2\nlines = 2\nbands = 2\ninterleave = BIL\n",
       "\x01\x02\x0a\x0b\x03\x04\x0c\x0d",
       {1, 2, 3, 4}},
      {"no interleave: by band",
       "ENVI\nsamples = 2\nlines = 2\nbands = 2\n",
       "\x01\x02\x03\x04\x0a\x0b\x0c\x0d",
       {1, 2, 3, 4}},
      {"no byte order: most significant byte first",
       Header("data type = 2\n"),
       std::string("\x01\x02\x00\x03\xff\xfe\x00\x00", 8) + std::string(8, '\0'),
       {258, 3, -2, 0, 0, 0, 0, 0}},
      {"byte order 0",
       Header("data type = 2\nbyte order = 0\n"),
       std::string("\x01\x02\x00\x03\xff\xfe\x00\x00", 8) + std::string(8, '\0'),
       {513, 768, -257, 0, 0, 0, 0, 0}},
      {"header offset and values over lines",
       "ENVI\nsamples = 4\nlines =\n 2\nheader offset = 3\ndescription = {a\n  b}\n",
       "xyz\x05\x06\x07\x08\x09\x0a\x0b\x0c",
       {5, 6, 7, 8, 9, 10, 11, 12}},
      {"a file shorter than its header says reads zeros", Header(""), "\x07", {7, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The data file goes by the header's name without .hdr, and both are rewritten for each case,
    // so nothing carries over from the case before.
    Write("h", c.data);
    const std::string header = Write("h.hdr", c.header);
    FILE* fp = NVIOpen(header.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    int pixels = 0, lines = 0, bands = 0;
    NVISizeInfo(fp, &pixels, &lines, &bands);
    // The filler -99 occurs in none of the expected values. The buffer is sized from what the
    // driver reports, so a wrong size also fails the comparison.
    std::vector<float> got(static_cast<size_t>(pixels) * lines, -99);
    const int one[1] = {1};
    NVIRealChanIO(fp, 0, 0, 0, pixels, lines, got.data(), pixels, lines, 1, one);
    EXPECT_EQ(got, c.values);
    EXPECT_EQ(NVIClose(fp), 0);
  }
  // A value over two lines is read as one and stays one once written back.
  Write("h", std::string(8, '\0'));
  const std::string header = Write("h.hdr", Header("band names = {\nfirst,\n  second}\n"));
  FILE* fp = NVIOpen(header.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  char name[64] = "renamed";
  // The rename is turned down with 0 because the list's length does not match the band count.
  EXPECT_EQ(NVIChanDescIO(fp, 1, 1, name), 0);  // two names for one band
  NVIClose(fp);
  Write("h.hdr", Header("band names = {\nfirst}\n"));
  fp = NVIOpen(header.c_str(), "r+");
  // A comma separates items in a brace list, so the one inside this name must not reach the
  // header. It is written as a space, which next to the existing space makes two.
  std::strcpy(name, "red, near");
  EXPECT_EQ(NVIChanDescIO(fp, 1, 1, name), 1);
  NVIClose(fp);
  // Compares the whole header: the list that spanned two lines is now on one, and the other
  // entries are unchanged.
  EXPECT_EQ(ReadFile(header), "ENVI\nsamples = 4\nlines = 2\nbands = 1\nband names = {red  near}\n");
}

TEST_F(EnviDriver, RefusalsNameWhatIsWrong) {
  // The data file exists and has the full 4 x 2 bytes, so the refusals below come from the header
  // and not from the file search.
  Write("h", std::string(8, '\0'));
  // An error of 0 marks a header that must open, such as the one with a line of 1 MB. In the
  // oversized case the three sizes multiply to 8e27, far beyond a 64-bit integer, so the size
  // check has to cope with a product that would overflow.
  struct Case {
    const char* name;
    std::string header;
    int error;
    std::string says;
  } cases[] = {
      {"no lines", "ENVI\nsamples = 4\n", 54, "Missing # pixels, or # lines from\nfile "},
      {"interleave", Header("interleave = bsx\n"), -1, "Unsupported `interleave' value of bsx on"},
      {"byte order", Header("byte order = 2\n"), -1, "Unsupported `byte order' value of 2 on"},
      {"no lines at all", "ENVI\nsamples = 4\nlines = 0\n", 19, "lines = 0"},
      {"no bands", Header("bands = -3\n").replace(0, 0, ""), 19, "bands = -3"},
      {"sizes past any file", "ENVI\nsamples = 2000000000\nlines = 2000000000\nbands = 2000000000\n", 19,
       "larger than any file"},
      {"a 1 MB line", Header("") + std::string(1 << 20, 'x') + "\n", 0, ""},
      {"hdf for update", Header("file type = HDF Scientific Data\n"), 43, "access"},
  };
  // Refused opens must leave this count as it was; the case that opens closes its stream itself.
  const int streams = DKOpenStreams();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string header = c.header;
    // "bands" given twice: the first entry wins, so the bad one goes first.
    if (std::string(c.name) == "no bands") header = "ENVI\nsamples = 4\nlines = 2\nbands = -3\n";
    const std::string path = Write("h.hdr", header);
    if (c.error == 0) {
      FILE* fp = NVIOpen(path.c_str(), "r");
      EXPECT_NE(fp, nullptr) << ErrText();
      if (fp) NVIClose(fp);
      continue;
    }
    // HDF data is refused for update whether or not a driver for it exists, so this one case opens
    // with "r+". The refusal for reading is checked after the loop and has another message.
    EXPECT_EQ(Refusal(path, std::string(c.name) == "hdf for update" ? "r+" : "r"), c.error);
    EXPECT_NE(ErrText().find(c.says), std::string::npos) << ErrText();
    EXPECT_EQ(DKOpenStreams(), streams);
  }
  // HDF data without a driver of HDF files.
  const std::string path = Write("h.hdr", Header("file type = hdf scientific data\n"));
  // Depends on nothing being registered under the HDF driver's number in this process.
  EXPECT_EQ(Refusal(path), 43);
  EXPECT_NE(ErrText().find("no driver of HDF files"), std::string::npos) << ErrText();
}

// HDF data goes through the driver of HDF files: a stand-in at its number
// lists one raster and opens it as a raw image of 4 x 2 bytes.
TEST_F(EnviDriver, HdfDataIsReadThroughTheDriverOfHdfFiles) {
  IN_FRESH_PROCESS([&] {
    GDBInfo_s* hdf = GDBRegister(NVI_HDF_FORMAT);
    ASSERT_NE(hdf, nullptr);
    // A list with one name is given for kind 2 and null for the others.
    hdf->ListNames = [](const char*, int kind) { return kind == 2 ? AddStringToList(nullptr, "#raster") : nullptr; };
    hdf->Test = [](const GDBTestInfo* p) {
      const std::string path = p->path ? p->path : "";
      return path.size() > 7 && path.compare(path.size() - 7, 7, "#raster") == 0 ? 1 : 0;
    };
    hdf->Open = [](const char* path, const char* mode) {
      // Cuts the seven characters of "#raster", turning "h#raster" into the data file "h". The
      // path must be at least that long, or the length would wrap round.
      const std::string file(path, std::strlen(path) - 7);
      return RawOpen(file.c_str(), mode, 4, 2, 1, 1, RAW_INTERLEAVE_BAND, 0);
    };
    hdf->Close = RawClose;
    hdf->SizeInfo = RawSizeInfo;
    hdf->ChanType = RawChanType;
    hdf->ByteChanIO = RawByteChanIO;
    Write("h", "\x01\x02\x03\x04\x05\x06\x07\x08");
    const std::string header = Write("h.hdr", Header("file type = HDF Scientific Data\n"));
    FILE* fp = GDBOpen(header.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    int pixels = 0, lines = 0, bands = 0;
    GDBSizeInfo(fp, &pixels, &lines, &bands);
    // Checks both sizes at once: 4 pixels and 2 lines give 42.
    EXPECT_EQ(pixels * 10 + lines, 42);
    uint8_t v[8] = {};
    const int one[1] = {1};
    GDBByteChanIO(fp, 0, 0, 0, 4, 2, v, 4, 2, 1, one);
    EXPECT_EQ(std::vector<uint8_t>(v, v + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    GDBClose(fp);
  });
}

TEST_F(EnviDriver, TheDataFileIsSearchedBesideTheHeader) {
  // No data file exists yet. The two files written next must not be taken for it: "scenery" has no
  // dot after the stem, and the .aux file is passed over although its 40 bytes would be enough.
  const std::string header = Write("scene.hdr", Header(""));
  Write("scenery", std::string(8, '\1'));
  Write("scene.aux", std::string(40, 'a'));
  EXPECT_EQ(Refusal(header), 3);
  EXPECT_NE(ErrText().find("Expected to find `" + dir_.file("scene") + "'"), std::string::npos) << ErrText();
  Write("scene.x", std::string(7, '\2'));  // smaller than a band
  EXPECT_EQ(Refusal(header), 3);
  // Exactly the 8 bytes one band needs, which makes it the only candidate.
  Write("scene.raw", std::string(8, '\3'));
  FILE* fp = NVIOpen(header.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  uint8_t v[8] = {};
  const int one[1] = {1};
  NVIByteChanIO(fp, 0, 0, 0, 4, 2, v, 4, 2, 1, one);
  // Each file is filled with a byte of its own, so the value 3 shows that scene.raw was the one
  // read.
  EXPECT_EQ(v[7], 3);
  NVIClose(fp);
  // The stem matches in another case and the size fits, so there are now two candidates. The
  // driver must refuse and list both instead of picking one.
  Write("SCENE.bin", std::string(8, '\4'));
  EXPECT_EQ(Refusal(header), 3);
  EXPECT_NE(ErrText().find("Candidates include:\n"), std::string::npos) << ErrText();
  EXPECT_NE(ErrText().find(dir_.file("SCENE.bin")), std::string::npos);
  EXPECT_NE(ErrText().find(dir_.file("scene.raw")), std::string::npos);
  EXPECT_EQ(ErrText().find("scenery"), std::string::npos);
}

// Band 1 of the data set, 5 x 3 bytes, read through the header.
std::vector<uint8_t> FifteenBytes(const std::string& header) {
  FILE* fp = GDBOpen(header.c_str(), "r");
  // An EXPECT is used because ASSERT cannot return from a function with a result. The empty vector
  // returned next makes the caller's comparison fail too.
  EXPECT_NE(fp, nullptr) << ErrText();
  if (!fp) return {};
  int pixels = 0, lines = 0, bands = 0;
  GDBSizeInfo(fp, &pixels, &lines, &bands);
  EXPECT_EQ(pixels * 10 + lines, 53);
  std::vector<uint8_t> v(15, 0xEE);
  const int one[1] = {1};
  GDBByteChanIO(fp, 0, 0, 0, 5, 3, v.data(), 5, 3, 1, one);
  GDBClose(fp);
  return v;
}

// The values 1 to 15 contain no zero, so the literal keeps its full length, and the no-data value
// of 0 used further down matches no pixel.
const std::string kFifteen = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f";

// A data file named like its header with an extension ("img.bsq" beside
// "img.hdr") is found beside a side file that another program keeps of it,
// "img.bsq.aux.xml", which is no candidate.
TEST_F(EnviDriver, ADataFileWithAnExtensionOpensBesideItsSideFile) {
  Write("img.bsq", kFifteen);
  // The side file is longer than the 15 bytes of the image and shares its stem, so size alone
  // would not rule it out.
  Write("img.bsq.aux.xml", "<PAMDataset>\n  <PAMRasterBand band=\"1\">\n  </PAMRasterBand>\n</PAMDataset>\n");
  const std::string header =
      Write("img.hdr", "ENVI\nsamples = 5\nlines = 3\nbands = 1\nheader offset = 0\ndata type = 1\ninterleave = bsq\n");
  EXPECT_EQ(FifteenBytes(header), std::vector<uint8_t>(kFifteen.begin(), kFifteen.end()));
}

// The same from the pair that gdal_translate writes, with the side file it
// adds for the no-data value.
TEST_F(EnviDriver, ThePairThatGdalTranslateWritesOpens) {
  int status = -1;
  CommandOutput("command -v gdal_translate", &status);
  // A machine without the tool skips the test instead of failing it.
  if (status != 0) GTEST_SKIP() << "gdal_translate is not installed";
  // A binary PGM is a short text header followed by the raw samples, so the fifteen bytes can be
  // appended as they are.
  const std::string source = Write("source.pgm", "P5\n5 3\n255\n" + kFifteen);
  const std::string data = dir_.file("img.bsq");
  CommandOutput("gdal_translate -q -of ENVI -a_nodata 0 " + ShellWord(source) + " " + ShellWord(data));
  EXPECT_EQ(FifteenBytes(dir_.file("img.hdr")), std::vector<uint8_t>(kFifteen.begin(), kFifteen.end()));
}

TEST_F(EnviDriver, CreatedDataSetsReadInGdalAsTheirSource) {
  const std::string path = dir_.file("made.img");
  // Static because the handler is a lambda without captures, passed as a plain function; it can
  // reach this list only if the list is not a local variable.
  static std::vector<std::string> warnings;
  InstallIMPWarningHandler([](const char* text) { warnings.push_back(text); });
  FILE* fp = GDBCreate(NVI_FORMAT, path.c_str(), 11, 3, 2, 3, "");
  // Removed straight after the create call, so the list holds just the warnings from that call.
  PopIMPWarningHandler();
  ASSERT_NE(fp, nullptr) << ErrText();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("ENVI files don't support 16 unsigned data, creating file\n" + path +
                             " as 16 bit signed instead."),
            std::string::npos)
      << warnings[0];
  // The extension is dropped from the given path: "made.img" yields the header made.hdr and the
  // data file "made". Data type 2 is the signed 16-bit type the warning announced.
  EXPECT_EQ(ReadFile(dir_.file("made.hdr")),
            "ENVI\ndescription = { Exported via ZYQ GDB }\nsamples = 11\nlines = 3\nbands = 2\nheader offset = "
            "0\nfile type = unknown\ndata type = 2\ninterleave = bsq\nbyte order = 0\n");
  std::vector<int32_t> values;
  // Subtracting 50 gives values from -50 to 69, so the signed type is tested with negative samples
  // as well.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 11; ++x)
      for (int b = 1; b <= 2; ++b) values.push_back(Sample(b, x, y) - 50);
  const int list[2] = {1, 2};
  GDBIntChanIO(fp, 1, 0, 0, 11, 3, values.data(), 11, 3, 2, list);
  char utm[20] = "UTM 11 D000";
  double x = 300000.25, w = 10, y = 5000000.5, h = -10;
  GDBGeorefIO(fp, 1, utm, &x, &w, &y, &h);
  GDBClose(fp);
  // The reference pixel 1,1 is the outer corner of the first pixel, so the coordinates are written
  // unshifted. The sizes are written as positive numbers although the height passed in was -10.
  EXPECT_NE(ReadFile(dir_.file("made.hdr")).find("map info = {UTM,1,1,300000.25,5000000.5,10,10,11,North}"),
            std::string::npos)
      << ReadFile(dir_.file("made.hdr"));
  // GDAL compares checksums with a data set it fills in memory from the same formula, so a wrong
  // byte order or band order would show. Adding 0.0 turns a negative zero into a plain one, which
  // keeps the printed tuple predictable.
  const std::string said =
      Python(dir_, "d = gdal.Open('" + dir_.file("made") +
                       "')\n"
                       "m = gdal.GetDriverByName('MEM').Create('', 11, 3, 2, gdal.GDT_Int16)\n"
                       "for b in (1, 2):\n"
                       "  m.GetRasterBand(b).WriteRaster(0, 0, 11, 3, struct.pack('<33h', *[" +
                       kSampleExpr +
                       " - 50 for y in range(3) for x in range(11)]))\n"
                       "print([d.GetRasterBand(b).Checksum() == m.GetRasterBand(b).Checksum() for b in (1, 2)])\n"
                       "print(tuple(v + 0.0 for v in d.GetGeoTransform()))\n"
                       "s = osr.SpatialReference(d.GetProjection()); print(s.GetUTMZone())\n");
  EXPECT_EQ(said, "[True, True]\n(300000.25, 10.0, 0.0, 5000000.5, 0.0, -10.0)\n11\n");

  // An existing header or data file is not overwritten.
  IMPSetErrno(0);
  // Both files exist here and the header is the one reported. Once it is removed, the same call
  // has to stop at the data file.
  EXPECT_EQ(NVICreate(path.c_str(), 2, 2, 1, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  EXPECT_NE(ErrText().find("Attempt to create ENVI header file"), std::string::npos);
  std::remove(dir_.file("made.hdr").c_str());
  EXPECT_EQ(NVICreate(path.c_str(), 2, 2, 1, 1, ""), nullptr);
  EXPECT_NE(ErrText().find("Attempt to create ENVI data file"), std::string::npos);
  // The header named here is already gone; the data file must be deleted all the same, which the
  // failing stat confirms.
  NVIDelete(dir_.file("made.hdr").c_str());
  struct stat s;
  EXPECT_NE(stat(dir_.file("made").c_str(), &s), 0);
}

TEST_F(EnviDriver, GeoreferencingIsWrittenAtSyncAndTheSideFileKeepsItWhole) {
  FILE* fp = NVICreate(dir_.file("geo").c_str(), 4, 2, 1, 4, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  const std::string header = dir_.file("geo.hdr");
  EXPECT_NE(ReadFile(header).find("data type = 4\ninterleave = bsq\n"), std::string::npos);
  struct stat before, after, again;
  ASSERT_EQ(stat(header.c_str(), &before), 0);
  char geographic[20] = "LONG E000";
  double x = -117.123456789, w = 0.000277777777, y = 34.987654321, h = -0.000277777777;
  GDBGeorefIO(fp, 1, geographic, &x, &w, &y, &h);
  // The georeferencing passed in is held back until the sync, so the header on disk does not show
  // it yet.
  EXPECT_EQ(ReadFile(header).find("map info"), std::string::npos);
  NVISync(fp);
  ASSERT_EQ(stat(header.c_str(), &after), 0);
  // A new inode means the header was replaced by another file, not rewritten in place. The second
  // sync must leave that inode alone.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_NE(ReadFile(header).find("map info = {Geographic Lat/Lon,1,1,-117.123456789,34.987654321,"), std::string::npos)
      << ReadFile(header);
  NVISync(fp);
  ASSERT_EQ(stat(header.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, after.st_ino);  // nothing changed, nothing written
  GDBClose(fp);
  fp = GDBOpen(header.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  ProjInfo_t p{};
  // The result is 3 while the side file is there and 2 further down, where only the header's "map
  // info" is left.
  EXPECT_EQ(NVIProjectionIO(fp, 0, &p), 3);
  EXPECT_EQ(p.ul_x, -117.123456789);
  EXPECT_NEAR(p.pixel_y, -0.000277777777, 1e-14);
  GDBClose(fp);

  // Without the side file, "map info" alone: a reference pixel of 1.5
  // names the first pixel's centre.
  std::remove(dir_.file("geo.aux").c_str());
  // The half pixel beyond 1 is 15 units at a size of 30, so the corner lies at 500015 - 15 =
  // 500000 and 3999985 + 15 = 4000000.
  Write("geo.hdr", Header("map info = {UTM, 1.5, 1.5, 500015, 3999985, 30, 30, 11, South, WGS-84}\n"));
  Write("geo", std::string(8, '\0'));
  fp = NVIOpen(header.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(NVIProjectionIO(fp, 0, &p), 2);
  EXPECT_EQ(std::string(p.geosys).substr(0, 11), "UTM    11 C");  // a southern row
  EXPECT_EQ(std::string(p.geosys).substr(12, 4), "D000");
  EXPECT_DOUBLE_EQ(p.ul_x, 500000);
  EXPECT_DOUBLE_EQ(p.ul_y, 4000000);
  NVIClose(fp);
}

TEST_F(EnviDriver, MetadataComesFromTheKeywords) {
  Write("m", std::string(8, '\0'));
  // Wavelengths and widths are in micrometres and are expected back in nanometres: 0.55 becomes
  // 550 and 0.02 becomes 20.
  const std::string header =
      Write("m.hdr",
            "ENVI\nsamples = 2\nlines = 2\nbands = 2\ndescription = {A scene}\nwavelength units = "
            "Micrometers\nwavelength = {0.45, 0.55}\nfwhm = {0.01,0.02}\nreflectance scale factor = "
            "10000\ndata gains = {2, 3}\ndata offsets = {0.5, 1.5}\n");
  FILE* fp = NVIOpen(header.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // The two radiometric transforms are the scale factor and the pair of gains and offsets.
  EXPECT_EQ(TakeList(NVIMetaDataIO(fp, 0, 1, 0, nullptr)),
            (std::vector<std::string>{"DatasetDescription=A scene", "NumberOfRadTrans=2"}));
  // Band 2 takes the second item of each list, while the single scale factor applies to it as the
  // first transform.
  EXPECT_EQ(TakeList(NVIMetaDataIO(fp, 0, 2, 2, nullptr)),
            (std::vector<std::string>{"ResponseProfile_Type=gaussian", "ResponseProfile_Centre=550",
                                      "ResponseProfile_FWHM=20", "RadiometricTrans_Quantity_1=refl",
                                      "RadiometricTrans_Gain_1=10000", "RadiometricTrans_Quantity_2=adj_no_units",
                                      "RadiometricTrans_Gain_2=3", "RadiometricTrans_Offset_2=1.5"}));
  std::vector<std::string> first = TakeList(NVIMetaDataIO(fp, 0, 2, 1, nullptr));
  EXPECT_EQ(first[1], "ResponseProfile_Centre=450");
  IMPSetErrno(0);
  // Bands count from 1, so asking for the metadata of band 0 fails with error 100.
  EXPECT_EQ(NVIMetaDataIO(fp, 0, 2, 0, nullptr), nullptr);
  EXPECT_EQ(IMPErrno(), 100);
  static std::vector<std::string> warnings;
  InstallIMPWarningHandler([](const char* text) { warnings.push_back(text); });
  // An attempt to write returns null and gives a warning.
  EXPECT_EQ(NVIMetaDataIO(fp, 1, 1, 0, nullptr), nullptr);
  PopIMPWarningHandler();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Cannot write metadata to file"), std::string::npos);
  NVIClose(fp);
}

TEST(EnviLists, BraceListsSplitAndStrip) {
  // Blanks before an item are dropped but those after it are kept, so "{a ,  b}" gives "a " and
  // "b". A missing closing brace is accepted.
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"{1, 2, 3}", {"1", "2", "3"}}, {"{}", {}}, {"", {}}, {"{a ,  b}", {"a ", "b"}}, {"{x, y", {"x", "y"}},
      {" { only }", {"only "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StringList list = NVISplitBraceList(c.text);
    // Text without items must give a null list, not an allocated empty one.
    if (c.items.empty()) EXPECT_EQ(list, nullptr);
    EXPECT_EQ(TakeList(list), c.items);
  }
  EXPECT_EQ(TakeText(NVIStripBraces("{1, 2}")), "1, 2");
  EXPECT_EQ(TakeText(NVIStripBraces("plain")), "plain");
  // Each call returns the list with its entry added, so the result has to be carried into the next
  // call. The number fills the %d of the key: 7 gives "Key_7".
  StringList lines = NVISetNumberedAuxEntry("v", nullptr, "Key_%d", 7);
  // The item index counts from 0, so 1 picks "b", and the last argument numbers the key. "Plain"
  // has no %d, so its 0 does not appear.
  lines = NVISetAuxEntryFromList("{a, b, c}", 1, lines, "Item_%d", 2);
  lines = NVISetAuxEntryFromList("{a, b, c}", 2, lines, "Plain", 0);
  EXPECT_EQ(TakeList(lines), (std::vector<std::string>{"Key_7: v", "Item_2: b", "Plain: c"}));
}

}  // namespace

}  // namespace envi_test

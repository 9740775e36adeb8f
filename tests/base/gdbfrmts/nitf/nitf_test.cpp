// NITF images: files that GDAL writes read as GDAL reads them, headers and
// RPF frames built byte by byte for the layouts and refusals, created files
// read back by GDAL, and damaged copies of every fixture.
#include "base/gdbfrmts/nitf/nitf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace nitf_test {

namespace {

// A null imp_errstring becomes an empty string, because building a std::string from a null pointer
// is undefined.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Cuts or fills to exactly the given width. NITF headers have no separators, so one field of the
// wrong length would shift every field after it.
std::string Pad(const std::string& s, size_t width, char c = ' ') {
  std::string t = s.substr(0, width);
  t.resize(width, c);
  return t;
}
// The width is a minimum: a value with more digits is written in full and pushes the later fields
// out of place. Callers must pass values that fit, such as at most nine comments for a width of 1.
std::string Num(long long v, int width) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*lld", width, v);
  return b;
}
// Writes the most significant byte first, so 300 in two bytes becomes 01 2C. The string grows with
// zero bytes only when the field ends beyond it; otherwise the bytes are overwritten in place and
// the length stays the same.
void PutBig(std::string& s, size_t at, uint64_t v, int bytes) {
  if (s.size() < at + bytes) s.resize(at + bytes, '\0');
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
}

// One image of a NITF 2.0 file, its subheader fields and its data.
struct Image {
  // The value "999998" adds a 40-character event field right after this one, which moves the rest
  // of the subheader.
  std::string isdwng = "      ";
  char icords = 'N';
  // Appended without padding, so it must agree with icords: empty for 'N', exactly 60 characters
  // otherwise.
  std::string igeolo;  // 60 characters when ICORDS has corners
  std::vector<std::string> comments;
  // Any value but "NC" adds the four-character field "00.0" after it.
  std::string ic = "NC";
  int bands = 1;
  char imode = 'B';
  int nbpr = 1, nbpc = 1, nppbh = 8, nppbv = 2, nbpp = 8;
  std::string pvtype = "INT";
  std::string extensions;  // TREs: tag (6), length (5), data
  // Subheader() does not look at the data, so its length never depends on it. Uncompressed data
  // needs nbpr * nbpc * nppbh * nppbv samples for each band: 16 bytes with the defaults.
  std::string data;

  // Joins the fields in file order. The optional parts (event, corners, comments, compression
  // rate, extensions) appear only when their controlling field calls for them, as a reader decides
  // which to expect from that field alone.
  std::string Subheader() const {
    std::string s = "IM" + Pad("IMAGE ONE", 10) + "01000000ZJAN99" + Pad("", 17) + Pad("", 80) + "U" + Pad("", 40) +
                    Pad("", 40) + Pad("", 40) + Pad("", 20) + Pad("", 20) + isdwng;
    if (isdwng == "999998") s += Pad("EVENT", 40);
    // Rows and columns are the block counts times the block sizes, so an image built here always
    // fills its blocks. The defaults give 2 rows of 8 pixels.
    s += "0" + Pad("SENSOR", 42) + Num(int64_t{nbpc} * nppbv, 8) + Num(int64_t{nbpr} * nppbh, 8) + pvtype +
         Pad("MONO", 8) + Pad("VIS", 8) + Num(nbpp, 2) + "R" + std::string(1, icords);
    s += igeolo;
    s += Num(static_cast<long long>(comments.size()), 1);
    for (const std::string& c : comments) s += Pad(c, 80);
    s += ic;
    if (ic != "NC") s += "00.0";
    s += Num(bands, 1);
    for (int b = 0; b < bands; ++b) s += "  " + Pad("CAT" + std::to_string(b + 1), 6) + "N   0";
    s += "0" + std::string(1, imode) + Num(nbpr, 4) + Num(nbpc, 4) + Num(nppbh, 4) + Num(nppbv, 4) + Num(nbpp, 2) +
         "001000" + "0000000000" + "1.0 " + "00000";
    if (extensions.empty())
      s += "00000";
    else
      s += Num(static_cast<long long>(extensions.size()) + 3, 5) + "000" + extensions;
    return s;
  }
};

struct File {
  std::string magic = "NITF02.00";
  std::string fsdwng = "      ";
  std::string oname = "Originator";
  std::string ophone = "555 0100";
  std::string fileExtensions;  // TREs of the file header
  std::vector<Image> images{Image{}};
  // A value of 0 or more replaces only the stored count; the table of lengths after it still has
  // one entry for each image in the vector.
  int numi = -1;  // the images' count unless set

  // The file header's length, for extensions that point into the file.
  size_t HeaderLength() const { return Header(0).size(); }
  // All numbers have fixed widths, so the header's length does not depend on total. That lets
  // HeaderLength() measure a header made with 0 and Bytes() build the real one afterwards.
  std::string Header(int64_t total) const {
    std::string h = magic + "01" + "    " + Pad("STATION", 10) + "01000000ZJAN99" + Pad("A TEST FILE", 80) + "U" +
                    Pad("", 40) + Pad("", 40) + Pad("", 40) + Pad("", 20) + Pad("", 20) + fsdwng;
    if (fsdwng == "999998") h += Pad("EVENT", 40);
    h += "00001"
         "00001"
         "0" +
         Pad(oname, 27) + Pad(ophone, 18);
    // The total length (12 digits) and the header length (6 digits) come before the image count,
    // hence 18.
    const size_t numiAt = h.size() + 18;
    // The header stores its own length, so the sum is taken before the rest is appended: 3 for the
    // image count, 16 for each image's two lengths, 15 for the zero counts of the other segments,
    // and 5 for each of two extension lengths. One image without extensions gives 360 + 3 + 16 +
    // 15 + 5 + 5 = 404. A field added below must be added here too.
    const size_t hl =
        numiAt + 3 + 16 * images.size() + 15 + 5 + 5 + (fileExtensions.empty() ? 0 : 3) + fileExtensions.size();
    h += Num(total, 12) + Num(static_cast<long long>(hl), 6) +
         Num(numi >= 0 ? numi : static_cast<long long>(images.size()), 3);
    for (const Image& i : images)
      h += Num(static_cast<long long>(i.Subheader().size()), 6) + Num(static_cast<long long>(i.data.size()), 10);
    h += "000000000000000"
         "00000";
    if (fileExtensions.empty())
      h += "00000";
    else
      h += Num(static_cast<long long>(fileExtensions.size()) + 3, 5) + "000" + fileExtensions;
    return h;
  }
  // Each subheader is followed directly by its own data, in the order of the length table in the
  // header. The body comes first because the header needs its size.
  std::string Bytes() const {
    std::string body;
    for (const Image& i : images) body += i.Subheader() + i.data;
    const size_t hl = HeaderLength();
    return Header(static_cast<int64_t>(hl + body.size())) + body;
  }
};

// The tag must already have six characters, since it is not padded. The length covers the data
// alone, not the 11 characters in front of it.
std::string Tre(const std::string& tag, const std::string& data) {
  return tag + Num(static_cast<long long>(data.size()), 5) + data;
}

class NitfDriver : public ::testing::Test {
 protected:
  void SetUp() override { NITFRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // Band-sequential bytes of every channel, read through the data access
  // layer.
  static std::vector<uint8_t> ReadBytes(FILE* fp) {
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    std::vector<uint8_t> all;
    // The cast comes before the multiplication so that the product is formed in size_t and not in
    // int. The one buffer is refilled for each channel and then copied to the end of the result.
    std::vector<uint8_t> one(static_cast<size_t>(pixels) * lines);
    for (int c = 1; c <= channels; ++c) {
      GDBByteChanIO(fp, 0, 0, 0, pixels, lines, one.data(), pixels, lines, 1, &c);
      all.insert(all.end(), one.begin(), one.end());
    }
    return all;
  }
  // GoogleTest builds a new fixture object for each test, so tests can use the same file names,
  // such as plain.ntf, without sharing a directory object.
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Runs a child Python that only imports the module. The exit status is 0 just when the import
// works; tests that need GDAL skip themselves otherwise.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") == 0; }

// ---- files GDAL writes -----------------------------------------------------------------

TEST_F(NitfDriver, FilesThatGdalWritesReadAsGdalReadsThem) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  struct Case {
    const char* name;
    const char* options;
    int bands, width, height;
    const char* type;
    // The type GDBChanType must report. It also chooses the access function used for the
    // comparison below: 1 reads bytes, 4 reads floats, 2 and 3 read integers.
    int dataType;
  } cases[] = {
      {"plain", "[]", 3, 37, 23, "Byte", 1},
      {"blocks", "['BLOCKXSIZE=16', 'BLOCKYSIZE=16']", 3, 32, 32, "Byte", 1},
      {"signed", "[]", 1, 19, 7, "Int16", 2},
      {"unsigned", "['BLOCKXSIZE=8', 'BLOCKYSIZE=8']", 2, 16, 24, "UInt16", 3},
      {"real", "[]", 1, 9, 5, "Float32", 4},
      {"nsif", "['FHDR=NSIF01.00']", 1, 11, 6, "Byte", 1},
      // Wider than four digits: GDAL writes blocks of 0 pixels.
      {"wide", "[]", 1, 10000, 3, "Byte", 1},
      {"jpeg", "['IC=C3']", 3, 40, 24, "Byte", 1},
      {"jpeg grey", "['IC=C3']", 1, 24, 16, "Byte", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name doubles as the file name, except that "jpeg grey" becomes grey.ntf, which
    // keeps the space out of the path.
    const std::string path = dir_.file(std::string(c.name) == "jpeg grey" ? "grey.ntf" : std::string(c.name) + ".ntf");
    const std::string raw = path + ".raw";
    // The script makes the image in memory, copies it to NITF, then opens the copy and dumps every
    // band as raw bytes. The reference is therefore what GDAL reads back, not what it was given,
    // so the loss of the JPEG cases is already in it.
    const std::string out = GdalPython(
        dir_,
        "import numpy as np\n"
        "d = gdal.GetDriverByName('MEM').Create('', " +
            std::to_string(c.width) + ", " + std::to_string(c.height) + ", " + std::to_string(c.bands) + ", gdal.GDT_" +
            c.type +
            ")\n"
            "for b in range(1, d.RasterCount + 1):\n"
            "  y, x = np.mgrid[0:d.RasterYSize, 0:d.RasterXSize]\n"
            "  v = (x * 37 + y * 11 + b * 50) % 256 if '" +
            c.type + "' == 'Byte' else (x * 997 - y * 613 + b * 50) * (1 if '" + c.type +
            "' != 'UInt16' else 1) % 65000\n"
            "  if '" +
            c.type + "' == 'Int16': v = v - 30000\n" + "  if '" + c.type + "' == 'Float32': v = v / 7.0\n" +
            "  d.GetRasterBand(b).WriteArray(v)\n"
            "gdal.GetDriverByName('NITF').CreateCopy('" +
            path + "', d, options=" + c.options +
            ")\n"
            "n = gdal.Open('" +
            path +
            "')\n"
            "open('" +
            raw +
            "', 'wb').write(b''.join(n.GetRasterBand(b).ReadRaster() for b in range(1, n.RasterCount + 1)))\n"
            "print(n.RasterXSize, n.RasterYSize, n.RasterCount)\n");
    ASSERT_EQ(out, std::to_string(c.width) + " " + std::to_string(c.height) + " " + std::to_string(c.bands) + "\n");
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), NITF_FORMAT);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, c.width);
    EXPECT_EQ(lines, c.height);
    ASSERT_EQ(channels, c.bands);
    EXPECT_EQ(GDBChanType(fp, 1), c.dataType);
    const std::string want = ReadFile(raw);
    // Collected band after band, each line by line, to match the order in which the script joined
    // its ReadRaster results.
    std::string got;
    for (int b = 1; b <= c.bands; ++b) {
      if (c.dataType == 1) {
        std::vector<uint8_t> v(static_cast<size_t>(c.width) * c.height);
        GDBByteChanIO(fp, 0, 0, 0, c.width, c.height, v.data(), c.width, c.height, 1, &b);
        got.append(v.begin(), v.end());
      } else if (c.dataType == 4) {
        std::vector<float> v(static_cast<size_t>(c.width) * c.height);
        GDBRealChanIO(fp, 0, 0, 0, c.width, c.height, v.data(), c.width, c.height, 1, &b);
        got.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
      } else {
        std::vector<int32_t> v(static_cast<size_t>(c.width) * c.height);
        GDBIntChanIO(fp, 0, 0, 0, c.width, c.height, v.data(), c.width, c.height, 1, &b);
        for (int32_t s : v) {
          // Keeps the low 16 bits, which serves both 16-bit types: -1 becomes FFFF, the same two
          // bytes as a signed sample. Both sides are in the machine's own byte order.
          const uint16_t u = static_cast<uint16_t>(s);
          got.append(reinterpret_cast<const char*>(&u), 2);
        }
      }
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing both binary strings.
    EXPECT_TRUE(got == want) << "the pixels differ from GDAL's";
    GDBClose(fp);
  }
}

TEST_F(NitfDriver, GeographicCornersAndTheRpcModelOfAGdalFile) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path = dir_.file("rpc.ntf");
  const std::string out =
      GdalPython(dir_,
                 "d = gdal.GetDriverByName('MEM').Create('', 40, 20, 1)\n"
                 "d.SetGeoTransform([10, 0.01, 0, 50, 0, -0.01])\n"
                 "s = osr.SpatialReference(); s.ImportFromEPSG(4326); d.SetProjection(s.ExportToWkt())\n"
                 "num = ' '.join(str(0.001 * (k + 1)) for k in range(20))\n"
                 "d.SetMetadata({'LINE_OFF': '10', 'SAMP_OFF': '20', 'LAT_OFF': '49.9', 'LONG_OFF': '10.2',"
                 " 'HEIGHT_OFF': '100', 'LINE_SCALE': '10', 'SAMP_SCALE': '20', 'LAT_SCALE': '0.1',"
                 " 'LONG_SCALE': '0.2', 'HEIGHT_SCALE': '500', 'LINE_NUM_COEFF': num,"
                 " 'LINE_DEN_COEFF': '1 ' + ' '.join(['0'] * 19), 'SAMP_NUM_COEFF': num,"
                 " 'SAMP_DEN_COEFF': '1 ' + ' '.join(['0'] * 19)}, 'RPC')\n"
                 "gdal.GetDriverByName('NITF').CreateCopy('" +
                     path +
                     "', d)\n"
                     "m = gdal.Open('" +
                     path +
                     "').GetMetadata('RPC')\n"
                     "for k in ('LINE_OFF', 'SAMP_OFF', 'LAT_OFF', 'LONG_OFF', 'LAT_SCALE', 'HEIGHT_SCALE'):\n"
                     "  print(float(m[k]))\n"
                     "print(float(m['SAMP_NUM_COEFF'].split()[19]))\n");
  // Six named values and then the last sample coefficient, one to a line, make the seven lines.
  // Python prints floats with enough digits to restore them exactly, so the comparisons below can
  // be strict.
  const std::vector<std::string> want = TextLines(out);
  ASSERT_EQ(want.size(), 7u) << out;
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  NITFFile* r = nullptr;
  ASSERT_EQ(NITFData(fp, &r), 1);
  ASSERT_TRUE(r->rpc.present);
  EXPECT_DOUBLE_EQ(r->rpc.LINE_OFF, std::stod(want[0]));
  EXPECT_DOUBLE_EQ(r->rpc.SAMP_OFF, std::stod(want[1]));
  EXPECT_DOUBLE_EQ(r->rpc.LAT_OFF, std::stod(want[2]));
  EXPECT_DOUBLE_EQ(r->rpc.LONG_OFF, std::stod(want[3]));
  EXPECT_DOUBLE_EQ(r->rpc.LAT_SCALE, std::stod(want[4]));
  EXPECT_DOUBLE_EQ(r->rpc.HEIGHT_SCALE, std::stod(want[5]));
  // Index 19 is the last of the 20 coefficients, 0.001 * 20, so a reader that lost or shifted one
  // on the way would show here.
  EXPECT_DOUBLE_EQ(r->rpc.SAMP_NUM_COEF[19], std::stod(want[6]));
  // At the offsets every term but the constant vanishes.
  double sample = 0, line = 0;
  NITFGeo2Img(r, 10.2, 49.9, 100, &sample, &line);
  EXPECT_NEAR(sample, 0.001 * 20 + 20, 1e-9);
  EXPECT_NEAR(line, 0.001 * 10 + 10, 1e-9);

  char geosys[20] = {};
  double x = 0, xs = 0, y = 0, ys = 0;
  ASSERT_EQ(NITFGeorefIO(fp, 0, geosys, &x, &xs, &y, &ys), 0) << ErrText();
  EXPECT_STREQ(geosys, "LONG/LAT E012");
  // The corners are the pixel centres, to the second.
  EXPECT_NEAR(x, 10.005, 1.0 / 3600);
  EXPECT_NEAR(y, 49.995, 1.0 / 3600);
  // The corners run from the first pixel centre to the last, 39 steps of 0.01 across and 19 down,
  // but the span is divided by the full pixel count. The result is 0.39 / 40 = 0.00975 and not the
  // 0.01 GDAL was given.
  EXPECT_NEAR(xs, 0.39 / 40, 1e-4);
  EXPECT_NEAR(ys, -0.19 / 20, 1e-4);
  GDBClose(fp);
}

// ---- headers built byte by byte --------------------------------------------------------

TEST_F(NitfDriver, FileHeaderFieldsWhereverTheDowngradeEventPutsThem) {
  // The second value inserts 40 characters into both the file header and the image subheader.
  // Fields before and after the insertion are checked, so a reader that ignored it would find the
  // wrong text.
  for (const char* fsdwng : {"990101", "999998"}) {
    SCOPED_TRACE(fsdwng);
    File f;
    f.fsdwng = fsdwng;
    f.images[0].data = std::string(16, '\x07');
    f.images[0].isdwng = fsdwng;
    f.images[0].comments = {"first comment", "second comment"};
    const std::string path = Write("header.ntf", f.Bytes());
    FILE* fp = NITFOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    StringList meta = NITFMetaDataIO(fp, 0, GDB_LAYERTYPE_FILE, 1, nullptr);
    EXPECT_STREQ(FetchAuxEntry(meta, "ONAME"), "Originator");
    EXPECT_STREQ(FetchAuxEntry(meta, "OPHONE"), "555 0100");
    EXPECT_STREQ(FetchAuxEntry(meta, "OSTAID"), "STATION");
    EXPECT_STREQ(FetchAuxEntry(meta, "IID1"), "IMAGE ONE");
    EXPECT_STREQ(FetchAuxEntry(meta, "ISORCE"), "SENSOR");
    EXPECT_STREQ(FetchAuxEntry(meta, "ICOM2"), "second comment");
    EXPECT_STREQ(FetchAuxEntry(meta, "ISUBCAT1"), "CAT1");
    // Decoded from 01000000ZJAN99: day 01, time 000000, Z, month JAN, year 99.
    EXPECT_STREQ(FetchAuxEntry(meta, "ACQUISITION_DATE"), "(1999/01/01 00:00:00)");
    DestroyStringList(meta);
    NITFFile* r = nullptr;
    ASSERT_EQ(NITFData(fp, &r), 1);
    EXPECT_EQ(r->version, 20);
    EXPECT_EQ(r->title, "A TEST FILE");
    EXPECT_EQ(r->width, 8);
    EXPECT_EQ(r->height, 2);
    std::vector<uint8_t> line(8);
    EXPECT_EQ(NITFReadScanline(fp, 1, 1, 8, line.data()), 1);
    EXPECT_EQ(line, std::vector<uint8_t>(8, 7));
    // The next pass writes header.ntf again, so the file must be closed by now.
    EXPECT_EQ(NITFClose(fp), 0);
  }
}

TEST_F(NitfDriver, ProbeVersionsAndImageNumbers) {
  File f;
  f.images[0].data = std::string(16, '\x01');
  const std::string path = Write("two.ntf", f.Bytes());
  File nsif = f;
  nsif.magic = "NSIF01.00";
  const std::string nsifPath = Write("nsif.ntf", nsif.Bytes());
  // The bytes are those of the accepted file, so only the name can lead to the refusal expected
  // below.
  const std::string toc = Write("A.TOC", f.Bytes());

  struct Probe {
    // A path may end in a colon and an image number, and the file part must still exist:
    // none.ntf:1 is refused.
    std::string path;
    int accepted;
  } probes[] = {{path, 1}, {nsifPath, 1}, {toc, 0}, {path + ":1", 1}, {dir_.file("none.ntf:1"), 0}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.path);
    GDBTestInfo* probe = GDBTestInfoMarshal(p.path.c_str(), nullptr);
    EXPECT_EQ(NITFTestOpen(probe), p.accepted);
    GDBTestInfoDestroy(probe);
  }

  FILE* fp = NITFOpen(nsifPath.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  NITFFile* r = nullptr;
  NITFData(fp, &r);
  // A file with NSIF01.00 is reported under the same version number, 20, as one with NITF02.00.
  EXPECT_EQ(r->version, 20);
  NITFClose(fp);

  {
    Warnings w;
    // Despite its name, two.ntf holds a single image, so number 2 is out of range. The refusal
    // comes with two warnings, about the image asked for and the number of images, in that order.
    EXPECT_EQ(NITFOpen((path + ":2").c_str(), "r"), nullptr);
    ASSERT_EQ(w.seen.size(), 2u);
    EXPECT_NE(w.seen[0].find("  Image "), std::string::npos) << w.seen[0];
    EXPECT_NE(w.seen[1].find("# Images"), std::string::npos) << w.seen[1];
  }
  // Image 1 by its number; a mode other than reading or update is refused.
  fp = NITFOpen((path + ":1").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  NITFClose(fp);
  EXPECT_EQ(NITFOpen(path.c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(ErrText().find("access"), std::string::npos) << ErrText();
  // The refused open did not touch fp, which still holds the handle closed above. Closing it a
  // second time must return -1 with error 177.
  EXPECT_EQ(NITFClose(fp), -1);
  EXPECT_EQ(IMPErrno(), 177);
}

TEST_F(NitfDriver, CornerKindsOfTheImageSubheader) {
  struct Case {
    const char* name;
    char icords;
    std::string igeolo;
    const char* geosys;
    // The expected origin and pixel size. In the degrees case the corners span 8 minutes over 8
    // pixels, so xs is 8 / 60 / 8, and fall from 50 degrees to 49 degrees 48 minutes over 2 lines,
    // so ys is -0.2 / 2 = -0.1.
    double x, y, xs, ys;
    bool warned;
  } cases[] = {
      {"none", 'N', "", "PIXEL", 0, 0, 1, 1, false},
      {"degrees", 'G', "500000N0100000E500000N0100800E494800N0100800E494800N0100000E", "LONG/LAT E012", 10, 50,
       8.0 / 60 / 8, -0.1, false},
      {"decimal", 'D', "+50.000+010.000+50.000+010.080+49.800+010.080+49.800+010.000", "LONG/LAT E012", 10, 50, 0.01,
       -0.1, false},
      {"bad hemisphere", 'G', "500000X0100000E500000N0100800E494800N0100800E494800N0100000E", "PIXEL", 0, 0, 1, 1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f;
    f.images[0].icords = c.icords;
    f.images[0].igeolo = c.igeolo;
    // The comments lie right after the corners, so reading this text back shows that the reader
    // skipped exactly 0 or 60 characters, even when the corners themselves are unusable.
    f.images[0].comments = {"after the corners"};
    f.images[0].data = std::string(16, '\x02');
    const std::string path = Write(std::string(c.name) + ".ntf", f.Bytes());
    // Declared before the open so that a warning from the open or from the georeferencing call is
    // counted.
    Warnings w;
    FILE* fp = NITFOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    StringList meta = NITFMetaDataIO(fp, 0, GDB_LAYERTYPE_FILE, 1, nullptr);
    EXPECT_STREQ(FetchAuxEntry(meta, "ICOM1"), "after the corners");
    DestroyStringList(meta);
    char geosys[20] = {};
    // The origin starts at -1 so that the 0 expected for images without usable corners must have
    // been written by the call.
    double x = -1, xs = 0, y = -1, ys = 0;
    ASSERT_EQ(NITFGeorefIO(fp, 0, geosys, &x, &xs, &y, &ys), 0);
    EXPECT_STREQ(geosys, c.geosys);
    EXPECT_NEAR(x, c.x, 1e-6);
    EXPECT_NEAR(y, c.y, 1e-6);
    EXPECT_NEAR(xs, c.xs, 1e-6);
    EXPECT_NEAR(ys, c.ys, 1e-6);
    EXPECT_EQ(!w.seen.empty(), c.warned);
    NITFClose(fp);
  }
}

TEST_F(NitfDriver, BlockLayoutsAndOneBitLines) {
  // Three bands in IMODE "B" of 2 x 2 blocks of 2 x 2 pixels: block k of
  // band b is entry k * 3 + b - 1, each entry's samples its own number.
  File f;
  Image& i = f.images[0];
  i.bands = 3;
  i.imode = 'B';
  i.nbpr = i.nbpc = 2;
  i.nppbh = i.nppbv = 2;
  // Four blocks times three bands make 12 entries of four equal samples, 48 bytes in all.
  for (int e = 0; e < 12; ++e) i.data += std::string(4, static_cast<char>(e));
  const std::string path = Write("blocks.ntf", f.Bytes());
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  uint8_t pixel = 0;
  const int two = 2;
  // Block 3 is the lower right one.
  GDBByteChanIO(fp, 0, 3, 3, 1, 1, &pixel, 1, 1, 1, &two);
  // Entry 10. If each band were stored whole before the next, the same place would be entry 1 * 4
  // + 3 = 7, so the two layouts cannot be confused.
  EXPECT_EQ(pixel, 3 * 3 + 1);
  GDBClose(fp);

  File bits;
  Image& b = bits.images[0];
  b.nbpp = 1;
  b.nppbh = 16;
  b.nppbv = 1;
  // Sixteen one-bit pixels fill two bytes: A5 is 1010 0101 and 0F is 0000 1111.
  b.data = "\xA5\x0F";
  const std::string bitPath = Write("bits.ntf", bits.Bytes());
  fp = GDBOpen(bitPath.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<uint8_t> line(16);
  const int one = 1;
  GDBByteChanIO(fp, 0, 0, 0, 16, 1, line.data(), 16, 1, 1, &one);
  // The highest bit of a byte is its leftmost pixel, and samples come out as 0 and 1, not
  // stretched to 255.
  EXPECT_EQ(line, (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1}));
  GDBClose(fp);
}

// An RPF frame: CADRG ("C4") or CIB ("M4") with 2 x 1 subframes, the
// location section in the file header's RPFHDR extension.
std::string Frame(const char* ic, uint32_t maskEntry0, uint32_t maskEntry1) {
  File f;
  Image& i = f.images[0];
  i.ic = ic;
  i.nbpr = 2;
  i.nbpc = 1;
  i.nppbh = i.nppbv = 256;
  // The RPFHDR data: the location section's offset 28 bytes after the
  // format's document number ("MIL-C-89038"); patched once the header
  // length is known.
  std::string rpfhdr(48, ' ');
  rpfhdr.replace(16, 11, "MIL-C-89038");
  // Must be set before HeaderLength() is called, because the extension lengthens the header and
  // with it every absolute offset below.
  f.fileExtensions = Tre("RPFHDR", rpfhdr);
  const size_t hl = f.HeaderLength();
  const size_t sub = i.Subheader().size();
  // The file offset of the first byte of image data. It is already final here: neither the
  // header's length nor the subheader's changes when i.data is filled in later.
  const uint32_t data = static_cast<uint32_t>(hl + sub);
  // Inside the image data: the location section, then its components.
  enum : uint32_t {
    // Positions counted from the start of the image data; data must be added wherever the file
    // stores an absolute offset.
    kLocation = 0,
    kCoverage = 200,
    kColormap = 300,
    kLut = 1200,
    kImageDesc = 1100,
    kMask = 1150,
    kSpatial = 70000
  };
  // A subframe has 256 / 4 = 64 codes each way, and 64 * 64 codes of 12 bits take 6144 bytes.
  // There are two subframes.
  std::string d(kSpatial + 2 * 6144, '\0');
  const struct {
    uint16_t id;
    uint32_t at;
  } components[] = {{130, kCoverage}, {135, kColormap}, {132, kLut}, {136, kImageDesc}, {138, kMask}, {140, kSpatial}};
  // The number of component records that follow.
  PutBig(d, kLocation + 6, 6, 2);
  // Each record takes 10 bytes: the component's id (2), a length (4) and its absolute file offset
  // (4). The same length, 100, is written for all six.
  for (int k = 0; k < 6; ++k) {
    PutBig(d, kLocation + 14 + 10 * k, components[k].id, 2);
    PutBig(d, kLocation + 14 + 10 * k + 2, 100, 4);
    PutBig(d, kLocation + 14 + 10 * k + 6, data + components[k].at, 4);
  }
  // Coverage: north-west 50 N 10 E, south-east 49 N 11 E.
  const double corners[8] = {50, 10, 49, 10, 50, 11, 49, 11};
  for (int k = 0; k < 8; ++k) {
    uint64_t bits;
    // Copies the bit pattern of the double so that PutBig can store it with the most significant
    // byte first; 50.0 is written as 40 49 and six zero bytes.
    std::memcpy(&bits, &corners[k], 8);
    PutBig(d, kCoverage + 8 * k, bits, 8);
  }
  // Colour map: its offset table at +6, one record of table id 2 (four
  // bytes an entry), 216 entries, the table at +40.
  PutBig(d, kColormap, 6, 4);
  PutBig(d, kColormap + 6, 2, 2);
  PutBig(d, kColormap + 8, 216, 4);
  PutBig(d, kColormap + 15, 40, 4);
  // Red rises, green falls and blue rises at half the rate, so a swap of two colours would show in
  // the test: entry 7 is 7, 248, 3.
  for (int e = 0; e < 216; ++e) {
    d[kColormap + 40 + 4 * e] = static_cast<char>(e);
    d[kColormap + 40 + 4 * e + 1] = static_cast<char>(255 - e);
    d[kColormap + 40 + 4 * e + 2] = static_cast<char>(e / 2);
  }
  // VQ tables: table k maps code c to four bytes of (c + k) % 256.
  for (int k = 0; k < 4; ++k) {
    // The stored offset counts from the start of the kLut component, while the tables begin 100000
    // bytes into the image data. One table is 4096 codes of four bytes, 16384 bytes, so table 2
    // gets 100000 - 1200 + 32768 = 131568.
    PutBig(d, kLut + 6 + 14 * k + 10, 100000 - kLut + 16384 * k, 4);
  }
  std::string tables(4 * 16384, '\0');
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 4096; ++c) std::memset(&tables[16384 * k + 4 * c], (c + k) % 256, 4);
  PutBig(d, kImageDesc + 20, 0, 4);
  // One entry for each subframe. The CIB test gives 6144 as the place of the second subframe's
  // codes and FFFFFFFF for a subframe that is absent.
  PutBig(d, kMask + 7, maskEntry0, 4);
  PutBig(d, kMask + 11, maskEntry1, 4);
  // Codes: subframe 0 holds code 5 everywhere, subframe 1 code 9.
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 2048; ++k) {
      const int c = s == 0 ? 5 : 9;
      // Two 12-bit codes are packed into three bytes, here the same code twice: 5 becomes 00 50 05
      // and 9 becomes 00 90 09. The 2048 groups hold the 4096 codes of a subframe.
      d[kSpatial + 6144 * s + 3 * k] = static_cast<char>(c >> 4);
      d[kSpatial + 6144 * s + 3 * k + 1] = static_cast<char>((c & 15) << 4 | c >> 8);
      d[kSpatial + 6144 * s + 3 * k + 2] = static_cast<char>(c & 0xFF);
    }
  // Fills the gap after the codes, which end at 82288, so that the tables start at exactly the
  // 100000 used in their offsets.
  d.resize(100000, '\0');
  d += tables;
  i.data = d;
  std::string bytes = f.Bytes();
  // The RPFHDR data begins after its tag and length near the header's end.
  const size_t rpf = bytes.find("MIL-C-89038");
  // The document number sits 16 bytes into the extension's data, so 28 bytes further on is byte
  // 44, the last four of the 48. Writing in place leaves every length and offset as computed.
  PutBig(bytes, rpf + 28, data + kLocation, 4);
  return bytes;
}

TEST_F(NitfDriver, CadrgAndCibFrames) {
  const std::string cadrg = Write("frame.ntf", Frame("C4", 0, 0));
  FILE* fp = GDBOpen(cadrg.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  // Two subframes of 256 pixels across and one down.
  EXPECT_EQ(pixels, 512);
  EXPECT_EQ(lines, 256);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(GDBChanType(fp, 1), 1);
  // Pixel row 4r + k of a code takes table k's entry.
  uint8_t px[4] = {};
  const int one = 1;
  GDBByteChanIO(fp, 0, 0, 0, 1, 4, px, 1, 4, 1, &one);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{5, 6, 7, 8}));
  GDBByteChanIO(fp, 0, 300, 1, 1, 1, px, 1, 1, 1, &one);
  EXPECT_EQ(px[0], 10);
  EXPECT_EQ(GDBSegNext(fp, GDB_SEG_PCT, 0), 1);
  uint8_t pct[768] = {};
  ASSERT_EQ(GDBPctIO(fp, 0, 1, pct), 1) << ErrText();
  // The palette holds 256 reds, then 256 greens, then 256 blues. Entry 7 is 7, 255 - 7 = 248 and 7
  // / 2 = 3; entry 220 lies beyond the 216 entries of the table and reads 0.
  EXPECT_EQ(pct[7], 7);
  EXPECT_EQ(pct[256 + 7], 248);
  EXPECT_EQ(pct[512 + 7], 3);
  EXPECT_EQ(pct[220], 0);
  char geosys[20] = {};
  double x = 0, xs = 0, y = 0, ys = 0;
  ASSERT_EQ(NITFGeorefIO(fp, 0, geosys, &x, &xs, &y, &ys), 0) << ErrText();
  EXPECT_STREQ(geosys, "LONG/LAT E012");
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 50);
  // One degree of longitude over 512 pixels and one of latitude over 256 lines.
  EXPECT_DOUBLE_EQ(xs, 1.0 / 512);
  EXPECT_DOUBLE_EQ(ys, -1.0 / 256);
  GDBClose(fp);

  // CIB: the first subframe absent from the mask reads 0.
  const std::string cib = Write("cib.ntf", Frame("M4", 0xFFFFFFFFu, 6144));
  fp = GDBOpen(cib.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBByteChanIO(fp, 0, 10, 10, 1, 1, px, 1, 1, 1, &one);
  EXPECT_EQ(px[0], 0);
  GDBByteChanIO(fp, 0, 300, 0, 1, 1, px, 1, 1, 1, &one);
  EXPECT_EQ(px[0], 9);
  GDBClose(fp);
}

// ---- created files ---------------------------------------------------------------------

TEST_F(NitfDriver, CreationOptions) {
  struct Case {
    const char* options;
    bool made;
    const char* ic;
    int quality;
  } cases[] = {{"Compression=JPEG90", true, "C3", 90},
               {"JPEG90", true, "C3", 90},
               {"JPEG", true, "C3", 75},
               {"", true, "NC", 75},
               {"Compression=NONE", false, "", 0},
               {"2.1 TILED", true, "NC", 75}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // The number is the case's place in the table, so opt3.ntf is the file made with empty
    // options. The checks after the loop depend on that; a case inserted before it would change
    // which file they look at.
    const std::string path = dir_.file("opt" + std::to_string(n++) + ".ntf");
    FILE* fp = NITFCreate(path.c_str(), 16, 8, 1, 1, c.options);
    ASSERT_EQ(fp != nullptr, c.made) << ErrText();
    if (!fp) {
      EXPECT_EQ(IMPErrno(), 11);
      EXPECT_NE(ErrText().find("Illegal file creation option: Compression=NONE."), std::string::npos) << ErrText();
      continue;
    }
    NITFFile* r = nullptr;
    NITFData(fp, &r);
    EXPECT_STREQ(r->IC, c.ic);
    EXPECT_EQ(r->quality, c.quality);
    NITFClose(fp);
  }
  // A created file closed before anything was written holds no header.
  EXPECT_EQ(DKSize(dir_.file("opt3.ntf").c_str()), 0);
  // An existing file and band counts a version cannot hold.
  EXPECT_EQ(NITFCreate(dir_.file("opt3.ntf").c_str(), 4, 4, 1, 1, ""), nullptr);
  // The file is empty, but it exists, and that is enough for creation to be refused.
  EXPECT_EQ(IMPErrno(), 2);
  // Two bands are refused without a version being named, while the next test creates three that
  // way. Version 1.1 refuses three as well.
  EXPECT_EQ(NITFCreate(dir_.file("two.ntf").c_str(), 4, 4, 2, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 108);
  EXPECT_EQ(NITFCreate(dir_.file("v11.ntf").c_str(), 4, 4, 3, 1, "1.1"), nullptr);
  EXPECT_EQ(IMPErrno(), 108);
}

TEST_F(NitfDriver, CreatedFilesOpenInGdalWithTheirSizeBandsAndCorners) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  struct Case {
    const char* name;
    int pixels, lines, bands, dataType;
    const char* options;
    // The size the created file reports. Sizes may be rounded up to whole blocks: 10000 by 500
    // becomes 10 blocks of 1024 across and one down, 10240 by 1024.
    int wantPixels, wantLines;
  } cases[] = {{"plain", 40, 30, 3, 1, "", 40, 30},
               {"tiled", 10000, 500, 1, 1, "", 10240, 1024},
               {"sixteen", 20, 10, 1, 2, "2.1", 20, 10},
               {"jpeg", 48, 32, 3, 1, "JPEG90", 48, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(std::string(c.name) + ".ntf");
    FILE* fp = GDBCreate(NITF_FORMAT, path.c_str(), c.pixels, c.lines, c.bands, c.dataType, c.options);
    ASSERT_NE(fp, nullptr) << ErrText();
    StringList meta = SetAuxEntry(nullptr, "ONAME", "A. Person");
    meta = SetAuxEntry(meta, "ICOM1", "made by a test");
    NITFMetaDataIO(fp, 1, GDB_LAYERTYPE_FILE, 1, meta);
    // The list still belongs to the caller after it has been handed over for writing.
    DestroyStringList(meta);
    char geosys[20] = "LONG/LAT E012";
    double x = 10, xs = 0.001, y = 50, ys = -0.001;
    ASSERT_EQ(NITFGeorefIO(fp, 1, geosys, &x, &xs, &y, &ys), 0) << ErrText();
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    ASSERT_EQ(pixels, c.wantPixels);
    ASSERT_EQ(lines, c.wantLines);
    NITFFile* r = nullptr;
    NITFData(fp, &r);
    if (std::string(c.name) == "tiled") {
      EXPECT_EQ(r->NBPR, 10);
      EXPECT_EQ(r->NBPC, 1);
    }
    // Each band's samples: (x + 3 y + 40 b) % 256 (signed values below 0
    // for the 16-bit case), line by line with every band of a line before
    // the next, as a JPEG stream takes them.
    const int w = std::min(pixels, 64), h = std::min(lines, 64);
    std::vector<int32_t> v(static_cast<size_t>(w));
    for (int j = 0; j < h; ++j)
      for (int b = 1; b <= c.bands; ++b) {
        for (int i = 0; i < w; ++i) v[i] = (i + 3 * j + 40 * b) % 256 - (c.dataType == 2 ? 100 : 0);
        GDBIntChanIO(fp, 1, 0, j, w, 1, v.data(), w, 1, 1, &b);
      }
    // GDAL opens the file by its path in another process, so it is closed first.
    GDBClose(fp);
    const std::string out = GdalPython(
        dir_,
        "d = gdal.Open('" + path +
            "')\n"
            "g = d.GetGeoTransform()\n"
            "print(d.RasterXSize, d.RasterYSize, d.RasterCount, gdal.GetDataTypeName(d.GetRasterBand(1).DataType))\n"
            "print('%.4f %.4f' % (g[0], g[3]))\n"
            "a = [d.GetRasterBand(b).ReadAsArray(0, 0, min(64, d.RasterXSize), min(64, d.RasterYSize)) for b in "
            "range(1, d.RasterCount + 1)]\n"
            "print(' '.join(str(int(x)) for x in (a[0][0][0], a[0][1][5], a[-1][2][7])))\n"
            "print(d.GetMetadataItem('NITF_ONAME'), d.GetMetadataItem('NITF_IMAGE_COMMENTS').strip())\n");
    const std::vector<std::string> lines_ = TextLines(out);
    ASSERT_EQ(lines_.size(), 4u) << out;
    EXPECT_EQ(lines_[0], std::to_string(c.wantPixels) + " " + std::to_string(c.wantLines) + " " +
                             std::to_string(c.bands) + (c.dataType == 2 ? " Int16" : " Byte"));
    // GDAL takes the corners for pixel centres: half a pixel of difference.
    double gx = 0, gy = 0;
    ASSERT_EQ(std::sscanf(lines_[1].c_str(), "%lf %lf", &gx, &gy), 2);
    // The tolerance is one pixel, 0.001 degrees, which leaves room for the half pixel of 0.0005.
    EXPECT_NEAR(gx, 10, 0.001);
    EXPECT_NEAR(gy, 50, 0.001);
    const int s = c.dataType == 2 ? 100 : 0;
    const int last = c.bands;
    // Repeats the formula of the writing loop at the three places printed. The plain case expects
    // 40, 48 and 133; the 16-bit case expects -60, -52 and -47, so negative samples are covered
    // too.
    const std::string want = std::to_string(40 - s) + " " + std::to_string((5 + 3 + 40) % 256 - s) + " " +
                             std::to_string((7 + 6 + 40 * last) % 256 - s);
    // JPEG is lossy, so these samples may be off by up to 6. The last value, 133, is 7 + 6 + 40 *
    // 3 and holds for three bands only.
    if (std::string(c.name) == "jpeg") {
      int a0 = 0, a1 = 0, a2 = 0;
      ASSERT_EQ(std::sscanf(lines_[2].c_str(), "%d %d %d", &a0, &a1, &a2), 3);
      EXPECT_NEAR(a0, 40, 6);
      EXPECT_NEAR(a1, 48, 6);
      EXPECT_NEAR(a2, 133, 6);
    } else {
      EXPECT_EQ(lines_[2], want);
    }
    EXPECT_EQ(lines_[3], "A. Person made by a test");
  }
}

TEST_F(NitfDriver, UtmCornersOnlyOnWgs84) {
  const std::string path = dir_.file("utm.ntf");
  FILE* fp = NITFCreate(path.c_str(), 10, 10, 1, 1, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  char nad27[20] = "UTM    11 S D-01";
  double x = 500000, xs = 30, y = 4000000, ys = -30;
  EXPECT_EQ(NITFGeorefIO(fp, 1, nad27, &x, &xs, &y, &ys), -1);
  EXPECT_EQ(IMPErrno(), 338);
  EXPECT_NE(ErrText().find("NITF only supports WGS84"), std::string::npos) << ErrText();
  char wgs84[20] = "UTM    11 S E012";
  // The same handle accepts WGS 84 after the refusal, so a refused system must leave the file
  // usable.
  EXPECT_EQ(NITFGeorefIO(fp, 1, wgs84, &x, &xs, &y, &ys), 0) << ErrText();
  // No samples are written. Setting the corners is enough for the file to open again, unlike the
  // untouched file in CreationOptions, which stays empty.
  NITFClose(fp);
  fp = NITFOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  char geosys[20] = {};
  double gx = 0, gxs = 0, gy = 0, gys = 0;
  ASSERT_EQ(NITFGeorefIO(fp, 0, geosys, &gx, &gxs, &gy, &gys), 0);
  // Only the projection's name is compared, not the zone or the row letter.
  EXPECT_EQ(std::string(geosys).substr(0, 3), "UTM");
  // 1.5 metres is a twentieth of the 30 metre pixel.
  EXPECT_NEAR(gx, 500000, 1.5);
  EXPECT_NEAR(gy, 4000000, 1.5);
  NITFClose(fp);
}

// ---- damaged files ----------------------------------------------------------------------

TEST_F(NitfDriver, TruncatedAndFlippedCopiesFailCleanlyOrRead) {
  File f;
  f.images[0].icords = 'G';
  f.images[0].igeolo = "500000N0100000E500000N0100800E494800N0100800E494800N0100000E";
  f.images[0].bands = 3;
  f.images[0].nbpr = 2;
  f.images[0].nppbh = 4;
  // Two blocks of 4 by 2 pixels in three bands take 48 bytes.
  f.images[0].data = std::string(48, '\x11');
  const std::vector<std::string> fixtures = {f.Bytes(), Frame("C4", 0, 0), Frame("M4", 0, 6144)};
  // A fixed seed yields the same damaged copies in every run, so a failure can be repeated.
  uint32_t seed = 12345;
  int opened = 0, tried = 0;
  for (const std::string& good : fixtures) {
    std::vector<std::string> copies;
    // The first three cuts fall inside the file header: 10 just after the magic, 300 in the
    // originator's name and 370 in the table of image lengths. The others lose half the file and
    // its last byte.
    for (size_t cut : {size_t{10}, size_t{300}, size_t{370}, good.size() / 2, good.size() - 1})
      copies.push_back(good.substr(0, std::min(cut, good.size())));
    for (int k = 0; k < 40; ++k) {
      std::string bad = good;
      // Unsigned arithmetic wraps, so the sequence is well defined. The position comes from the
      // higher bits and the bit to flip from the lowest three.
      seed = seed * 1103515245u + 12345u;
      // Damage the headers, where the lengths and offsets lie.
      const size_t at = (seed >> 8) % std::min<size_t>(bad.size(), 1400);
      bad[at] = static_cast<char>(bad[at] ^ (1 << (seed % 8)));
      // In every third copy a '9' takes the place of the flipped byte. In a numeric field it still
      // reads as a digit, so the damage yields a large count or length instead of an unreadable
      // one.
      if (k % 3 == 0) bad[at] = '9';
      copies.push_back(bad);
    }
    for (const std::string& copy : copies) {
      const std::string path = Write("damaged.ntf", copy);
      ++tried;
      FILE* fp = NITFOpen(path.c_str(), "r");
      // A refusal is an accepted outcome. A copy that does open must survive reading,
      // georeferencing and closing.
      if (!fp) continue;
      ++opened;
      // The pixels are not compared, since damage may change them; what matters is that reading
      // every channel returns.
      std::vector<uint8_t> all = ReadBytes(fp);
      char geosys[20] = {};
      double x, xs, y, ys;
      Warnings quiet;
      NITFGeorefIO(fp, 0, geosys, &x, &xs, &y, &ys);
      // Closing must succeed even when the reads before it met damaged data.
      EXPECT_EQ(NITFClose(fp), 0);
    }
  }
  // Both outcomes must occur at least once; otherwise the loop would have exercised only the
  // refusals or only the reads.
  EXPECT_GT(opened, 0);
  EXPECT_GT(tried - opened, 0);
}

}  // namespace

}  // namespace nitf_test

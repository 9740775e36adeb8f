// Ilwis raster maps: definition files written here for sizes, row lengths, steps, georeferences, coordinate systems
// and class colours; maps that GDAL writes read with their pixels and corners.
#include "base/gdbfrmts/ilwis/ilwis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/ilwis/ilwisobject.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace ilwis_test {

namespace {

// The message pointer is null until an error has been recorded, and a std::string made from a null
// pointer is undefined, so that case gives an empty text.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }
// The shell's exit status is 0 only when python3 starts and can import the GDAL bindings. On other
// machines the GDAL test is skipped rather than failed.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// Each text argument must be empty or whole lines ending in a newline, since the next section
// heading or key is joined straight onto it. The base lines land in [BaseMap], the store lines
// after Data= in [MapStore], and the map lines before Size= in [Map]. An empty map argument
// therefore leaves the georeference out. The data file is always map.mpd, which the tests write
// themselves.
std::string Mpr(const std::string& store, const std::string& size, const std::string& base = "",
                const std::string& map = "GeoRef=map.grf\n") {
  return "[Ilwis]\nDescription=A test map\nType=BaseMap\n[BaseMap]\n" + base + "[MapStore]\nData=map.mpd\n" + store +
         "[Map]\n" + map + "Size=" + size + "\n";
}

class IlwisDriver : public ::testing::Test {
 protected:
  void SetUp() override { MPRRegister(); }
  // Gives back the full path, so a definition can be written and opened in one step. A second
  // write under the same name is how the tests change a companion file between two opens.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Each case opens the same data under another definition and checks the size, the bytes from one
// line to the next, and the first pixel read as real and as byte.
TEST_F(IlwisDriver, SizesRowLengthsAndSteps) {
  struct Case {
    const char* name;
    std::string store, size, base;
    int pixels, lines;
    // Counted in bytes, not pixels: 300 pixels of Int give 600.
    int64_t lineStride;
    float real;
    // A value of -1 skips the byte check, as for Int, where 0x0707 is 1799 and does not fit a
    // byte.
    int byte;
  } cases[] = {
      {"size is lines then pixels", "Type=Byte\n", "200 300", "", 300, 200, 300, 7, 7},
      {"row length equal to the pixels", "Type=Byte\nRowLength=300\n", "200 300", "", 300, 200, 300, 7, 7},
      {"row length 0 on Int", "Type=Int\nRowLength=0\n", "200 300", "", 300, 200, 600, 0x0707, -1},
      {"row length in bytes", "Type=Byte\nRowLength=320\n", "2 300", "", 300, 2, 320, 7, 7},
      // A byte 7 with the step 0.5 reads as 3 in bytes, 3.5 in reals.
      {"step", "Type=Byte\n", "2 3", "Range=0:100:0.5\n", 3, 2, 3, 3.5f, 3},
  };
  // This georeference says 2 by 3 for all cases, while most of them expect 300 by 200, so the size
  // has to come from the map's own Size= line.
  Write("map.grf", "[GeoRef]\nlines=2\ncolumns=3\n");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 140000 bytes are more than the largest case needs (200 lines of 600 bytes, 120000), so no
    // case is refused for short data. With all bytes equal, the first value is the same whatever
    // the byte order.
    Write("map.mpd", std::string(700 * 200, '\x07'));
    const std::string path = Write("m" + std::to_string(n++) + ".mpr", Mpr(c.store, c.size, c.base));
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), MPR_FORMAT);
    EXPECT_EQ(std::string(fp2filename(fp)), path);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, c.pixels);
    EXPECT_EQ(lines, c.lines);
    char name[512];
    int64_t offset = 0, pixelStride = 0, lineStride = 0;
    int swapped = 0;
    // A zero return would mean that no direct layout of the channel is offered, and the strides
    // would then say nothing.
    EXPECT_NE(MPRGetChanInfo(fp, 1, name, sizeof name, &offset, &pixelStride, &lineStride, &swapped), 0);
    EXPECT_EQ(lineStride, c.lineStride);
    std::vector<float> line(static_cast<size_t>(c.pixels));
    // The list of channels for the calls below; it holds just channel 1.
    const int one = 1;
    GDBRealChanIO(fp, 0, 0, 0, c.pixels, 1, line.data(), c.pixels, 1, 1, &one);
    EXPECT_EQ(line[0], c.real);
    uint8_t byte = 0;
    GDBByteChanIO(fp, 0, 0, 0, 1, 1, &byte, 1, 1, 1, &one);
    if (c.byte >= 0) EXPECT_EQ(byte, c.byte);
    char text[100] = {};
    GDBChanDescIO(fp, 0, 1, text);
    EXPECT_STREQ(text, "A test map");
    GDBClose(fp);
  }
}

// Real values are divided by the step on their way to the file and multiplied by it on their way
// back. The test looks at the caller's buffer, the values read back and the raw bytes on disk.
TEST_F(IlwisDriver, WritesWithAStepKeepTheCallersBufferAndReadBack) {
  Write("map.mpd", std::string(6, '\0'));
  Write("map.grf", "[GeoRef]\nlines=2\ncolumns=3\n");
  const std::string path = Write("step.mpr", Mpr("Type=Byte\n", "2 3", "Range=0:100:0.5\n"));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_NE(fpTestFlag(fp, FPF_WRITE), 0);
  float values[3] = {1.5f, 3.0f, 10.0f};
  const int one = 1;
  // The 1 after the file asks for a write, and the window is the second line (offset 1) at its
  // full width of 3 pixels.
  GDBRealChanIO(fp, 1, 0, 1, 3, 1, values, 3, 1, 1, &one);
  // Scaling in the caller's own memory would leave 3 here, which is 1.5 / 0.5.
  EXPECT_EQ(values[0], 1.5f);
  float back[3] = {};
  GDBRealChanIO(fp, 0, 0, 1, 3, 1, back, 3, 1, 1, &one);
  EXPECT_EQ(std::vector<float>(back, back + 3), std::vector<float>(values, values + 3));
  GDBClose(fp);
  // The file is read from the disk, so the close has to come first: until then written lines may
  // still be held in memory.
  const std::string data = ReadFile(dir_.file("map.mpd"));
  EXPECT_EQ(data.substr(3, 3), std::string("\x03\x06\x14", 3));
}

TEST_F(IlwisDriver, RefusalsAndWarnings) {
  // Six bytes are just enough for a 2 by 3 Byte map. The Int case of 200 by 300 needs 120000 and
  // is refused for it.
  Write("map.mpd", std::string(6, '\0'));
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"type", Mpr("Type=Float\n", "2 3"), "Raster Datatype `Float' not recognised."},
      {"no data", "[Ilwis]\n[MapStore]\nType=Byte\n[Map]\nSize=2 3\n", "Unable to find Data= field"},
      {"no size", Mpr("Type=Byte\n", "0 0"), "Unable to find Size= field"},
      {"data too short", Mpr("Type=Int\n", "200 300"), "fewer than its map needs"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("bad" + std::to_string(n++) + ".mpr", c.text);
    // The driver's open is called directly, so the null result and the message are its own.
    EXPECT_EQ(MPROpen(path.c_str(), "r"), nullptr);
    EXPECT_NE(ErrText().find(c.message), std::string::npos) << ErrText();
  }
  // Without a georeference the map opens with a warning.
  Warnings warnings;
  // The last empty argument drops the GeoRef= line from [Map].
  const std::string path = Write("nogrf.mpr", Mpr("Type=Byte\n", "2 3", "", ""));
  FILE* fp = MPROpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Unable to find the .GRF data file"), std::string::npos);
  ProjInfo_t p{};
  // The 1 asks for the projection to be written. The two calls add one warning between them, which
  // brings the total to 2, so repeating the call does not repeat the warning.
  MPRProjectionIO(fp, 1, &p);
  MPRProjectionIO(fp, 1, &p);
  EXPECT_EQ(warnings.seen.size(), 2u);
  MPRClose(fp);
  // The probe wants the header and the extension.
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  EXPECT_EQ(MPRTestOpen(probe), 1);
  GDBTestInfoDestroy(probe);
  const std::string other = Write("other.txt", Mpr("Type=Byte\n", "2 3"));
  probe = GDBTestInfoMarshal(other.c_str(), nullptr);
  // The text has the same kind of header as a map, so it is the .txt extension that makes the
  // probe say no.
  EXPECT_EQ(MPRTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);
}

// One map is opened three times while its companion files change. It goes from corners with a
// projection and class colours, to a representation without colours, to tie points.
TEST_F(IlwisDriver, GeoreferenceCoordinateSystemAndClassColours) {
  Write("map.mpd", std::string(6, '\x01'));
  // The map asks for map.grf, so this companion must be found without regard to case.
  Write("MAP.GRF", "[GeoRef]\nlines=2\ncolumns=3\n[GeoRefCorners]\nMinX=1000\nMinY=2000\nMaxX=1030\nMaxY=2020\n");
  Write("tm.csy", "[CoordSystem]\nProjection=Transverse Mercator\nScale Factor=0.9996\nCentral Meridian=9\n");
  Write("landuse.dom", "[Domain]\nType=DomainClass\nRepresentation=landuse.rpr\n[TableStore]\nData=landuse.tb#\n");
  Write("landuse.rpr",
        "[Representation]\nType=RepresentationClass\n[Table]\nRecords=2\n[TableStore]\nData=landuse.rp#\n");
  // After 128 header bytes come two colour records of four bytes: red, green, blue and a zero. The
  // length 8 is given because the text would otherwise end at the first zero byte.
  Write("landuse.rp#", std::string(128, '\0') + std::string("\x10\x20\x30\x00\x40\x50\x60\x00", 8));
  const std::string path = Write(
      "geo.mpr", Mpr("Type=Byte\n", "2 3", "CoordSystem=tm.csy\nDomain=landuse.dom\nMinMax=1:5\n", "GeoRef=map.grf\n"));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 2), "TM");
  EXPECT_EQ(p.parms[8], 0.9996);
  EXPECT_EQ(p.parms[2], 9.0);
  // The upper left corner is MinX with MaxY. The pixel sizes are (1030 - 1000) / 3 = 10 and (2020
  // - 2000) / 2 = 10, the second one negative because lines run southwards.
  EXPECT_EQ(p.ul_x, 1000.0);
  EXPECT_EQ(p.ul_y, 2020.0);
  EXPECT_EQ(p.pixel_x, 10.0);
  EXPECT_EQ(p.pixel_y, -10.0);
  ASSERT_EQ(MPRSegNext(fp, GDB_SEG_PCT, 0), 1);
  // Three planes of 256 entries: red from 0, green from 256, blue from 512. The blue of entry 2 is
  // thus at 512 + 2.
  uint8_t table[768] = {};
  EXPECT_EQ(MPRPctIO(fp, 0, 1, table), 0);
  // The domain keeps its own table: the colours start at entry 1 after white.
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[1], 0x10);
  EXPECT_EQ(table[256 + 1], 0x20);
  EXPECT_EQ(table[512 + 2], 0x60);
  // Two colour records fill entries 1 and 2, so the red of entry 3 stays 0.
  EXPECT_EQ(table[3], 0);
  const std::vector<std::string> meta = TakeList(MPRMetaDataIO(fp, 0, 2, 1, nullptr));
  EXPECT_NE(std::find(meta.begin(), meta.end(), "SCALING_MIN: 1.000000"), meta.end());
  GDBClose(fp);
  // A representation that is not a class representation gives no colours.
  Write("landuse.rpr", "[Representation]\nType=RepresentationValue\n");
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(MPRSegNext(fp, GDB_SEG_PCT, 0), -1);
  GDBClose(fp);
  // A tie-point georeference: pixel georeferencing and a GCP segment.
  Write("map.grf", "[GeoRef]\nType=GeoRefCTP\nlines=2\ncolumns=3\n");
  // On a case-sensitive file system MAP.GRF with its corners is still there, so the exact name
  // map.grf has to win over it for the tie points to be used.
  const std::string ctp = Write("ctp.mpr", Mpr("Type=Byte\n", "2 3"));
  fp = GDBOpen(ctp.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // The structure still holds the TM values of the first open, so PIXEL shows that the read
  // replaced them.
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 5), "PIXEL");
  EXPECT_EQ(MPRSegNext(fp, GDB_SEG_GCP, 0), 1);
  GDBClose(fp);
}

TEST_F(IlwisDriver, UtmZonesOfCoordinateSystems) {
  struct Case {
    std::string csy;
    const char* geosys;
  } cases[] = {{"Projection=utm\nZone=33\n", "UTM    33"},
               {"Projection=utm\nZone=33\nNorthern Hemisphere=No\n", "UTM    33 C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geosys);
    Write("utm.csy", "[CoordSystem]\n" + c.csy);
    ProjInfo_t p{};
    // No x.mpr is written: the first path serves to find the folder. The name in capitals must
    // still find utm.csy.
    ReadIlwisCoordSystem(dir_.file("x.mpr"), "UTM.CSY", &p);
    EXPECT_EQ(std::string(p.geosys).substr(0, std::strlen(c.geosys)), c.geosys);
  }
  std::string v;
  // Section and key match without regard to case, and the search must stay inside the section
  // asked for, or it would return the 1 of [A].
  EXPECT_TRUE(IlwisSectionValue({"[A]", "Key=1", "[b]", "key=2"}, "[B]", "Key", &v));
  EXPECT_EQ(v, "2");
}

TEST_F(IlwisDriver, MapsThatGdalWritesRead) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path = dir_.file("gdal.mpr");
  // The values run from -300 to 403, so they test the sign and both bytes of Int. Empty output
  // means that the script ran without complaint.
  const std::string said = GdalPython(dir_,
                                      "d = gdal.GetDriverByName('MEM').Create('', 5, 4, 1, gdal.GDT_Int16)\n"
                                      "d.SetGeoTransform((500, 10, 0, 800, 0, -10))\n"
                                      "import array\n"
                                      "d.GetRasterBand(1).WriteRaster(0, 0, 5, 4, "
                                      "array.array('h', [i * 37 - 300 for i in range(20)]).tobytes())\n"
                                      "gdal.GetDriverByName('ILWIS').CreateCopy('" +
                                          path + "', d)\n");
  ASSERT_EQ(said, "");
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 5);
  EXPECT_EQ(lines, 4);
  std::vector<float> all(20);
  const int one = 1;
  GDBRealChanIO(fp, 0, 0, 0, 5, 4, all.data(), 5, 4, 1, &one);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(all[i], i * 37 - 300) << i;
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(p.ul_x, 500.0);
  EXPECT_EQ(p.ul_y, 800.0);
  EXPECT_EQ(p.pixel_x, 10.0);
  EXPECT_EQ(p.pixel_y, -10.0);
  GDBClose(fp);
}

}  // namespace

}  // namespace ilwis_test

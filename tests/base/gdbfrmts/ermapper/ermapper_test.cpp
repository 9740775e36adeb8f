// ER Mapper rasters: data sets that GDAL writes read pixel for pixel, data
// sets we create read back in GDAL, the header's cases one by one and the
// projection names both ways.
#include "base/gdbfrmts/ermapper/ermapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace ermapper_test {

namespace {

// imp_errstring can be null, and building a std::string from a null pointer is undefined, so null
// becomes empty text. The tests can then search or print the message without checking it first.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The sample of band b (from 1) at (x, y): within every type's range.
double Sample(int b, int x, int y) { return (x * 37 + y * 11 + b * 60) % 250; }
// The same formula as Sample in Python, pasted into list comprehensions that bind x, y and b. Both
// must change together, since files made from one are compared with values from the other.
const char* const kSampleExpr = "(x * 37 + y * 11 + b * 60) % 250";

// Reads the whole raster at its own size, so no resampling comes in. The cells start at -1, which
// Sample cannot give for the coordinates used here, so a cell the driver leaves unwritten shows up
// in the comparison.
std::vector<float> ReadAll(FILE* fp, int pixels, int lines, int bands) {
  std::vector<float> v(static_cast<size_t>(pixels) * lines * bands, -1);
  // Bands are numbered from 1, and the order of this list is the order of the values within each
  // pixel.
  std::vector<int> list;
  for (int b = 1; b <= bands; ++b) list.push_back(b);
  GDBRealChanIO(fp, 0, 0, 0, pixels, lines, v.data(), pixels, lines, bands, list.data());
  return v;
}
// The values in the order ReadAll returns them, with the band running fastest, then x, then y.
// Band b at (x, y) lands at index (y * pixels + x) * bands + b - 1. With 7 pixels and 2 bands,
// band 2 at (1, 0) is element 3 and holds 37 + 120 = 157.
std::vector<float> Expected(int pixels, int lines, int bands) {
  std::vector<float> v;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x)
      for (int b = 1; b <= bands; ++b) v.push_back(static_cast<float>(Sample(b, x, y)));
  return v;
}

// The record is initialised before the driver fills it, so a field the driver leaves alone has a
// defined value. The 0 passed to ERSProjectionIO asks for a read; the tests that write pass 1.
ProjInfo_t Projection(FILE* fp) {
  ProjInfo_t p;
  InitProjInfo(&p, 0);
  ERSProjectionIO(fp, 0, &p);
  return p;
}

// A header in GDAL's layout with the lines that differ given.
std::string Header(const std::string& coordinates, const std::string& raster) {
  // Both arguments are pasted in as whole lines, so they must bring their own tabs and closing
  // newline. An empty coordinates string leaves an empty CoordinateSpace block.
  return "DatasetHeader Begin\n\tVersion\t= \"6.0\"\n\tDataSetType\t= ERStorage\n\tDataType\t= Raster\n"
         "\tCoordinateSpace Begin\n" +
         coordinates + "\tCoordinateSpace End\n\tRasterInfo Begin\n" + raster + "\tRasterInfo End\nDatasetHeader End\n";
}
// Two lines of three one-byte cells in one band take 6 bytes, which is the default data size in
// Write. A change here has to be followed there.
const char* const kSmall =
    "\t\tCellType\t= Unsigned8BitInteger\n\t\tNrOfLines\t= 2\n\t\tNrOfCellsPerLine\t= 3\n"
    "\t\tNrOfBands\t= 1\n";
// The names go in quoted and unchecked, so a case can pass one that the driver does not know. The
// coordinate type is fixed at EN, so the latitude and longitude case spells out its own lines.
std::string Utm(const std::string& projection, const std::string& datum) {
  return "\t\tDatum\t= \"" + datum + "\"\n\t\tProjection\t= \"" + projection + "\"\n\t\tCoordinateType\t= EN\n";
}

// Googletest builds a new fixture object for each test, so no test sees another's dir_. Within one
// test the folder is shared, and cases that reuse a name overwrite the earlier files.
class ERMapperDriver : public ::testing::Test {
 protected:
  void SetUp() override { ERSRegister(); }
  // A header and its data file of `bytes` bytes.
  std::string Write(const std::string& name, const std::string& header, size_t bytes = 6) {
    // The data file has the header's name without ".ers", which is where the driver looks when the
    // header names no data file. Every byte is 5, so a one-byte cell reads 5 and a 16-bit cell
    // reads 0x0505 in either byte order.
    WriteFile(dir_.file(name), std::string(bytes, '\x05'));
    const std::string path = dir_.file(name + ".ers");
    WriteFile(path, header);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(ERMapperDriver, DataSetsThatGdalWritesReadAsTheirSource) {
  // The type is both GDAL's name for it and the stem of the file the script makes. The cellType is
  // the number GDBChanType must give for it.
  struct Case {
    const char* type;
    int cellType;
  } cases[] = {{"Byte", 1}, {"Int16", 2}, {"UInt16", 3}, {"Float32", 4}};
  // One interpreter makes them all.
  GdalPython(dir_,
             "s = osr.SpatialReference(); s.SetWellKnownGeogCS('WGS84'); s.SetUTM(33, 1)\n"
             "for t in ('Byte', 'Int16', 'UInt16', 'Float32'):\n"
             "  d = gdal.GetDriverByName('ERS').Create('" +
                 dir_.file("") +
                 "' + t + '.ers', 7, 3, 2, gdal.GetDataTypeByName(t))\n"
                 "  d.SetProjection(s.ExportToWkt()); d.SetGeoTransform((1000, 30, 0, 2000, 0, -30))\n"
                 "  for b in (1, 2):\n"
                 "    d.GetRasterBand(b).WriteRaster(0, 0, 7, 3, struct.pack('<21d', *[" +
                 kSampleExpr +
                 " for y in range(3) for x in range(7)]), buf_type=gdal.GDT_Float64)\n"
                 "  d = None\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string path = dir_.file(std::string(c.type) + ".ers");
    const std::string header = ReadFile(path);
    // The tab before the key and before the equals sign is the layout that Header imitates. If
    // GDAL wrote another, the handmade headers of the other tests would no longer stand for its
    // files.
    ASSERT_NE(header.find("\tDataType\t= Raster"), std::string::npos) << header;
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), ERS_FORMAT);
    EXPECT_EQ(GDBChanType(fp, 2), c.cellType);
    // Exact comparison is sound because the samples are whole numbers from 0 to 249, which fit
    // even Byte and convert to float without rounding.
    EXPECT_EQ(ReadAll(fp, 7, 3, 2), Expected(7, 3, 2));
    const ProjInfo_t p = Projection(fp);
    // The zone, row letter and datum code stand at fixed places in the string, so the blanks are
    // part of what is compared.
    EXPECT_STREQ(p.geosys, "UTM    33 N D000");
    // The corner and pixel sizes are those of the geotransform (1000, 30, 0, 2000, 0, -30) given
    // in the script. The height is negative because y falls from line to line.
    EXPECT_DOUBLE_EQ(p.ul_x, 1000);
    EXPECT_DOUBLE_EQ(p.ul_y, 2000);
    EXPECT_DOUBLE_EQ(p.pixel_x, 30);
    EXPECT_DOUBLE_EQ(p.pixel_y, -30);
    GDBClose(fp);
  }
}

TEST_F(ERMapperDriver, HeaderCases) {
  // The corner x, y is the outer edge of the first pixel. In the registration cell case, cell
  // (0.5, 1) lies at (1000, 500) with cells of 30 by 20, so the corner is 1000 - 0.5 * 30 = 985
  // and 500 + 1 * 20 = 520. Without Xdimension the pixels become 1 by -1 and y starts at the
  // number of lines, 2. With Xdimension but no Ydimension the height reads 0.
  struct Case {
    const char* name;
    std::string header;
    const char* geosys;
    double x, y, pixelWidth, pixelHeight, meridian, falseNorthing;
  } cases[] = {
      {"south", Header(Utm("SUTM33", "WGS84"), kSmall + std::string("\t\tCellInfo Begin\n\t\t\tXdimension\t= 1\n")),
       "UTM    33 M D000", 0, 0, 1, 0, 15, 10000000},
      {"false origin", Header(Utm("NUTMF11", "NAD27"), kSmall + std::string("\t\t\tXdimension\t= 1\n")),
       "UTM    11 N D-01", 0, 0, 1, 0, -117, 0},
      {"unknown datum", Header(Utm("NUTM11", "MYDATUM"), kSmall + std::string("\t\t\tXdimension\t= 1\n")),
       "UTM    11 N D000", 0, 0, 1, 0, -117, 0},
      {"unknown projection", Header(Utm("WEIRD", "WGS84"), kSmall + std::string("\t\t\tXdimension\t= 1\n")),
       "METRE           ", 0, 0, 1, 0, 0, 0},
      {"registration cell",
       Header(Utm("NUTM11", "WGS84"),
              kSmall + std::string("\t\tRegistrationCellX\t= 0.5\n\t\tRegistrationCellY\t= 1\n\t\t\tEastings\t= 1000\n"
                                   "\t\t\tNorthings\t= 500\n\t\t\tXdimension\t= 30\n\t\t\tYdimension\t= 20\n")),
       "UTM    11 N D000", 985, 520, 30, -20, -117, 0},
      {"no Xdimension", Header(Utm("NUTM11", "WGS84"), kSmall), "UTM    11 N D000", 0, 2, 1, -1, -117, 0},
      {"latitude and longitude",
       Header("\t\tDatum\t= \"NAD27\"\n\t\tProjection\t= \"GEODETIC\"\n\t\tCoordinateType\t= LATLONG\n",
              kSmall + std::string("\t\t\tLongitude\t= -0:30:0\n\t\t\tLatitude\t= 45:15:0\n\t\t\tXdimension\t= "
                                   "0.25\n\t\t\tYdimension\t= 0.25\n")),
       "LONG/LAT    D000", -0.5, 45.25, 0.25, -0.25, 0, 0},
  };
  // Each case rewrites the same pair of files, so the handle of one must be closed before the next
  // is written. ERSOpen is called directly, which leaves format detection out of these cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("case", c.header);
    FILE* fp = ERSOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    const ProjInfo_t p = Projection(fp);
    // An unknown datum falls back to D000 and an unknown projection to METRE, so neither keeps the
    // file from opening. NUTMF11 gives the same kind of string as a plain northern zone.
    EXPECT_STREQ(p.geosys, c.geosys);
    EXPECT_DOUBLE_EQ(p.ul_x, c.x);
    // In the latitude and longitude case -0:30:0 must give -0.5. The sign has to be taken from the
    // text, because the degrees alone are zero and would lose it.
    EXPECT_DOUBLE_EQ(p.ul_y, c.y);
    EXPECT_DOUBLE_EQ(p.pixel_x, c.pixelWidth);
    EXPECT_DOUBLE_EQ(p.pixel_y, c.pixelHeight);
    // The cases with both values zero are not UTM and have no parameters to check. For UTM the
    // central meridian is zone * 6 - 183, so zone 33 gives 15 and zone 11 gives -117. The southern
    // zone also carries a false northing of 10000000.
    if (c.meridian != 0 || c.falseNorthing != 0) {
      EXPECT_DOUBLE_EQ(p.parms[2], c.meridian);
      EXPECT_DOUBLE_EQ(p.parms[7], c.falseNorthing);
      EXPECT_DOUBLE_EQ(p.parms[8], 0.9996);
    }
    ERSClose(fp);
  }
}

TEST_F(ERMapperDriver, ProbeAndOpenCases) {
  // Three 16-bit samples most significant byte first, and the same least
  // significant byte first.
  const std::string big = Header(
      Utm("NUTM11", "WGS84"),
      "\t\tCellType\t= Unsigned16BitInteger\n\t\tNrOfLines\t= 1\n\t\tNrOfCellsPerLine\t= 3\n\t\tNrOfBands\t= 1\n");
  std::string little = big;
  // Replacing zero characters inserts the text. The tab already in front of DataSetType now
  // indents ByteOrder, and the inserted newline and tab indent DataSetType again.
  little.replace(little.find("DataSetType"), 0, "ByteOrder\t= LSBFirst\n\t");
  // The six bytes 01 02 7f 00 00 05 make three samples. Read high byte first they are 0x0102,
  // 0x7f00 and 5; read low byte first they are 0x0201, 0x007f and 0x0500. No sample is the same
  // both ways, so a wrong order cannot pass.
  for (const auto& order : {std::make_pair(big, std::vector<float>{0x0102, 0x7f00, 5}),
                            std::make_pair(little, std::vector<float>{0x0201, 0x007f, 0x0500})}) {
    const std::string path = dir_.file("order.ers");
    // The length is given because the bytes include zeros. Taken as a C string, the literal would
    // end after the third byte.
    WriteFile(dir_.file("order"), std::string("\x01\x02\x7f\x00\x00\x05", 6));
    WriteFile(path, order.first);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(ReadAll(fp, 3, 1, 1), order.second);
    GDBClose(fp);
  }

  // The data file without extension opens through its header, and the
  // header through its data file; a named data file is the one read.
  const std::string header = Write("scene", Header(Utm("NUTM11", "WGS84"), kSmall));
  // The probe is given the data file, which holds nothing but fives, so the format can be told
  // only from the header beside it.
  EXPECT_EQ(GDBTestOpen(dir_.file("scene").c_str()), ERS_FORMAT);
  // Header and data file name one data set.
  EXPECT_EQ(TakeText(ERSDataSetName(header.c_str())), dir_.file("scene"));
  FILE* fp = GDBOpen(dir_.file("scene").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), ERS_FORMAT);
  // Six fives are what Write put into the data file, one for each of the 3 by 2 cells.
  EXPECT_EQ(ReadAll(fp, 3, 2, 1), std::vector<float>(6, 5));
  GDBClose(fp);
  // The file "scene" with its fives is still there, so the values 1 to 6 show that the named file
  // was read and not the one with the matching name.
  WriteFile(dir_.file("other.dat"), "\x01\x02\x03\x04\x05\x06");
  // The DataFile line ends up inside the RasterInfo block here, and the driver must accept it
  // there. Its name has no folder and is looked up beside the header.
  WriteFile(header, Header(Utm("NUTM11", "WGS84"), kSmall + std::string("\tDataFile\t= \"other.dat\"\n")));
  fp = GDBOpen(header.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(ReadAll(fp, 3, 2, 1), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  GDBClose(fp);

  // Refused by the probe: compressed data, a missing data file, another
  // extension, no raster.
  struct Refused {
    // The file is given with its extension, since one of the cases is about a header not called
    // .ers. The name only labels a failure.
    const char* name;
    std::string file, header;
  } refused[] = {
      {"ecw", "c.ers", Header("", kSmall + std::string("\tDataFile\t= \"c.ecw\"\n"))},
      {"missing", "m.ers", Header("", kSmall + std::string("\tDataFile\t= \"nothere\"\n"))},
      {"extension", "e.hdr", Header("", kSmall)},
      {"not raster", "v.ers", "DatasetHeader Begin\n\tDataType\t= Vector\n"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    // The compressed file must exist, or the first case could be refused for a missing data file
    // and would not differ from the second.
    WriteFile(dir_.file("c.ecw"), "");
    const std::string path = dir_.file(r.file);
    WriteFile(path, r.header);
    // The driver's own probe is called instead of GDBTestOpen, so the answer is about this format
    // alone and does not depend on what other drivers would say.
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(ERSTestOpen(probe), 0);
    GDBTestInfoDestroy(probe);
  }

  // Read-only, with the message naming the path.
  const std::string scene = dir_.file("scene.ers");
  // The same path opened for reading above, so the refusal comes from the mode and not from the
  // files.
  EXPECT_EQ(ERSOpen(scene.c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), -1);
  EXPECT_NE(ErrText().find("Unable to open file `" + scene + "' with write permissions.\n"), std::string::npos);
}

TEST_F(ERMapperDriver, NamesToGeoreferencingSystemStrings) {
  // The expected parameters begin at index 2 of the record, so parms[0] here is the central
  // meridian of a UTM zone and the seventh value, at index 8, is the scale. An empty list means
  // that only the string is checked.
  struct Case {
    const char* name;
    const char* datum;
    const char* geosys;
    std::vector<double> parms;  // 2 to 8
  } cases[] = {
      {"SUTM33", "WGS84", "UTM    33 M D000", {15, 0, 0, 0, 500000, 10000000, 0.9996}},
      {"nutmf11", "nad83", "UTM    11 N D-02", {-117, 0, 0, 0, 500000, 0, 0.9996}},
      {"NUTM11", "RAW", "UTM    11 N ???", {}},
      {"GEODETIC", "OSGB36", "LONG        D131", {}},
      {"L2NSW1", "WGS84", "LCC         D000", {147, -36, -30, -36, 700000, 8200000, 0.998635863}},
      {"LM1FRA4D", "ED50", "LAEA        D050", {2.3372083, 42.165, 0, 0, 234.36, 185861.37, 0.99994471}},
      {"LM2KANNM", "NAD83", "SPCS 1501 D-02", {}},
      {"TMALSK9M", "NAD27", "SPCS 5009 D-01", {}},
      {"LOCAL", "NOWHERE", "METER", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjInfo_t p;
    // A fresh record for each case keeps the parameters of the case before from passing for those
    // of this one.
    InitProjInfo(&p, 0);
    // The conversion reports success even for names it does not know: LOCAL with NOWHERE still
    // returns 1 and gives METER. Names in lower case are accepted too, as nutmf11 with nad83
    // shows.
    ASSERT_EQ(ConvertERMapperProjectionToZYQ(&p, c.name, c.datum), 1);
    EXPECT_STREQ(p.geosys, c.geosys);
    // The comparison is exact, since the parameters are expected to be these very constants and
    // not results with rounding.
    for (size_t i = 0; i < c.parms.size(); ++i) EXPECT_EQ(p.parms[2 + i], c.parms[i]) << i;
  }
  ProjInfo_t p;
  InitProjInfo(&p, 0);
  // Only a null name or datum makes the conversion return 0.
  EXPECT_EQ(ConvertERMapperProjectionToZYQ(&p, nullptr, "WGS84"), 0);
  EXPECT_EQ(ConvertERMapperProjectionToZYQ(&p, "NUTM11", nullptr), 0);
}

TEST_F(ERMapperDriver, GeoreferencingSystemStringsToNames) {
  ProjInfo_t iraq;
  InitProjInfo(&iraq, 0);
  // A record filled from LM1IRAQ is expected back as LM1IRAN below, so this name does not survive
  // the round trip, while L2NSW2 does.
  ConvertERMapperProjectionToZYQ(&iraq, "LM1IRAQ", "WGS84");
  ProjInfo_t nsw;
  InitProjInfo(&nsw, 0);
  ConvertERMapperProjectionToZYQ(&nsw, "L2NSW2", "WGS84");
  // A copy that differs from the New South Wales record by 1e-12 in the scale alone. It must come
  // back as METER, so a projection that is nearly a known one does not take its name.
  ProjInfo_t off = nsw;
  off.parms[8] += 1e-12;
  // A null record leaves the parameters as InitProjInfo sets them, so the string alone decides. A
  // UTM string without a row letter counts as north, and one without a zone gives NUTM0. MER D999
  // pairs an unknown datum code with WGS84, while a string without any code gives an empty datum.
  struct Case {
    const char* geosys;
    ProjInfo_t* record;
    const char* name;
    const char* datum;
  } cases[] = {
      {"SPCS 1501 D-01", nullptr, "LM2KANNF", "NAD27"},
      {"SPCS 1501 D-02", nullptr, "LM2KANNM", "NAD83"},
      {"SPCS 4202 D-02", nullptr, "LM2TXNCM", "NAD83"},
      {"SPCS 5200 D-01", nullptr, "LM2PRV1F", "NAD27"},
      {"SPCS 9999 D-01", nullptr, "METER", "NAD27"},
      {"UTM    33 M D000", nullptr, "SUTM33", "WGS84"},
      {"UTM    33 N D000", nullptr, "NUTM33", "WGS84"},
      {"UTM    33 D000", nullptr, "NUTM33", "WGS84"},
      {"UTM", nullptr, "NUTM0", ""},
      {"LONG D050", nullptr, "GEODETIC", "ED50"},
      {"LAT/LONG", nullptr, "GEODETIC", ""},
      {"MER D999", nullptr, "METER", "WGS84"},
      {"LAEA D000", &iraq, "LM1IRAN", "WGS84"},
      {"LCC D000", &nsw, "L2NSW2", "WGS84"},
      {"LCC D000", &off, "METER", "WGS84"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geosys);
    ProjInfo_t p;
    InitProjInfo(&p, 0);
    if (c.record) p = *c.record;
    // This has to follow the copy of the record, which brings its own geosys and would overwrite
    // the case's string.
    std::snprintf(p.geosys, sizeof p.geosys, "%s", c.geosys);
    char* name = nullptr;
    char* datum = nullptr;
    char* answer = ConvertZYQProjectionToERMapper(&p, &name, &datum);
    // For two char pointers EXPECT_EQ compares addresses, so the returned pointer must be the very
    // string stored in name and not another copy with equal text.
    EXPECT_EQ(answer, name);
    EXPECT_EQ(TakeText(name), c.name);
    EXPECT_EQ(TakeText(datum), c.datum);
  }
}

TEST_F(ERMapperDriver, CreatedDataSetsGetTheirHeaderAtCloseAndGdalReadsThem) {
  const std::string path = dir_.file("new.ers");
  FILE* fp = GDBCreate(ERS_FORMAT, path.c_str(), 7, 3, 2, 2, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<float> values = Expected(7, 3, 2);
  const int list[2] = {1, 2};
  // The 1 after the handle makes this a write. The buffer has the layout of Expected, so list
  // names the bands in the order of the values within each pixel.
  GDBRealChanIO(fp, 1, 0, 0, 7, 3, values.data(), 7, 3, 2, list);
  ProjInfo_t p;
  Geosys2ProjInfo(&p, "UTM 33 M D000", 500000, 4000000, 30, -30);
  // The record is accepted now but shows in the header only once the file is closed.
  EXPECT_EQ(ERSProjectionIO(fp, 1, &p), 2);
  char red[] = "Red";
  char longer[] = "A description of fifty characters, cut to forty..";
  EXPECT_EQ(ERSChanDescIO(fp, 1, 1, red), 1);
  EXPECT_EQ(ERSChanDescIO(fp, 1, 2, longer), 1);
  // The data set has two bands, so a description for a third is refused with 0 and must not appear
  // in the header.
  EXPECT_EQ(ERSChanDescIO(fp, 1, 3, red), 0);
  // The buffer starts with other text so that a read which writes nothing cannot pass.
  char text[100] = "untouched";
  ERSChanDescIO(fp, 0, 2, text);
  EXPECT_STREQ(text, "A description of fifty characters, cut t");
  // Nothing but the data file until the close.
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_EQ(DKCheck(dir_.file("new").c_str()), 1);
  GDBClose(fp);
  // The pixel height of -30 is written as a positive Ydimension, and channel type 2 becomes
  // Signed16BitInteger. The comparison covers the whole file, so blanks, the order of keys and the
  // missing newline at the end all count.
  EXPECT_EQ(ReadFile(path),
            "DatasetHeader Begin\n"
            " Version = \"5.0\"\n"
            " DataSetType = ERStorage\n"
            " DataType = Raster\n"
            " ByteOrder = MSBFirst\n"
            " Comments = \"Created by ZYQ's GDB\"\n"
            " CoordinateSpace Begin\n"
            "  Datum = \"WGS84\"\n"
            "  Projection = \"SUTM33\"\n"
            "  CoordinateType = EN\n"
            " CoordinateSpace End\n"
            " RasterInfo Begin\n"
            "  CellType = Signed16BitInteger\n"
            "  NrOfLines = 3\n"
            "  NrOfCellsPerLine = 7\n"
            "  RegistrationCoord Begin\n"
            "   Eastings = 500000.000000\n"
            "   Northings = 4000000.000000\n"
            "  RegistrationCoord End\n"
            "  CellInfo Begin\n"
            "   Xdimension = 30.000000\n"
            "   Ydimension = 30.000000\n"
            "  CellInfo End\n"
            "  NrOfBands = 2\n"
            "  BandId Begin\n"
            "   Value = \"Red\"\n"
            "  BandId End\n"
            "  BandId Begin\n"
            "   Value = \"A description of fifty characters, cut t\"\n"
            "  BandId End\n"
            " RasterInfo End\n"
            "DatasetHeader End");
  // GDAL fills a raster in memory from the same formula and compares checksums band by band, which
  // covers every pixel without printing any. The other lines print what GDAL takes from the
  // header.
  const std::string said = GdalPython(
      dir_, "d = gdal.Open('" + path +
                "')\n"
                "m = gdal.GetDriverByName('MEM').Create('', 7, 3, 2, gdal.GDT_Int16)\n"
                "for b in (1, 2):\n"
                "  m.GetRasterBand(b).WriteRaster(0, 0, 7, 3, struct.pack('<21d', *[" +
                kSampleExpr +
                " for y in range(3) for x in range(7)]), buf_type=gdal.GDT_Float64)\n"
                "print([d.GetRasterBand(b).Checksum() == m.GetRasterBand(b).Checksum() for b in (1, 2)])\n"
                // The installed GDAL has no dictionary to turn the names
                // into a spatial reference; it shows them as they are.
                "print(d.GetGeoTransform(), d.GetMetadataItem('PROJ', 'ERS'), d.GetMetadataItem('DATUM', 'ERS'))\n"
                "print(d.GetRasterBand(2).GetDescription())\n");
  // GDAL gives the height as -30 again from the positive Ydimension, so the sign survives although
  // the header does not hold it.
  EXPECT_EQ(said,
            "[True, True]\n(500000.0, 30.0, 0.0, 4000000.0, 0.0, -30.0) SUTM33 WGS84\n"
            "A description of fifty characters, cut t\n");

  // Our own reader takes it back as it was given.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(ReadAll(fp, 7, 3, 2), values);
  EXPECT_STREQ(Projection(fp).geosys, "UTM    33 M D000");
  GDBClose(fp);

  // Both files go; creating over an existing one is refused.
  EXPECT_EQ(ERSCreate(path.c_str(), 1, 1, 1, 1), nullptr);
  // The refusal has its own error number, and the existing files must be untouched, because the
  // delete that follows still has to find them.
  EXPECT_EQ(IMPErrno(), 2);
  // Delete is given the header's path and must find the data file from it.
  EXPECT_EQ(ERSDelete(path.c_str()), 1);
  EXPECT_EQ(DKCheck(path.c_str()), 0);
  EXPECT_EQ(DKCheck(dir_.file("new").c_str()), 0);
}

TEST_F(ERMapperDriver, WrittenGeoreferencingAndRefusedCloses) {
  // Each entry of lines is looked for on its own, so a case can check separate parts of the
  // header. Angles are written as degrees, minutes and seconds: 0.0000125 degrees is 0.045
  // seconds, so -0.0000125 becomes -0: 0: 0.0450 with its sign kept on the zero degrees.
  struct Case {
    const char* geosys;
    double x, y;
    std::vector<const char*> lines;
  } cases[] = {
      {"SPCS 1501 D-01", 1000, 2000, {"  Datum = \"NAD27\"\n  Projection = \"LM2KANNF\"\n  CoordinateType = EN\n"}},
      {"SPCS 1501 D-02", 1000, 2000, {"  Datum = \"NAD83\"\n  Projection = \"LM2KANNM\"\n"}},
      {"UTM D000", 1000, 2000, {"  Projection = \"NUTM0\"\n"}},
      {"LONG D000",
       -0.5,
       45.25,
       {"  Projection = \"GEODETIC\"\n  CoordinateType = LATLONG\n",
        "   Latitude =   45:15: 0.0000\n   Longitude =   -0:30: 0.0000\n"}},
      {"LONG D000", 12.0000125, -0.0000125, {"   Latitude =   -0: 0: 0.0450\n   Longitude =   12: 0: 0.0450\n"}},
      {"PIXEL", 0, 0, {"  Datum = \"\"\n  Projection = \"METER\"\n  CoordinateType = EN\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geosys);
    const std::string path = dir_.file("geo.ers");
    // The cases share one path and ERSCreate refuses an existing data set. The result is ignored
    // because the first time round there is nothing to delete.
    ERSDelete(path.c_str());
    FILE* fp = ERSCreate(path.c_str(), 2, 2, 1, 1);
    ASSERT_NE(fp, nullptr) << ErrText();
    ProjInfo_t p;
    Geosys2ProjInfo(&p, c.geosys, c.x, c.y, 0.25, -0.25);
    ERSProjectionIO(fp, 1, &p);
    ERSClose(fp);
    const std::string header = ReadFile(path);
    for (const char* line : c.lines) EXPECT_NE(header.find(line), std::string::npos) << header;
    // What we wrote reads back at the same corner.
    fp = ERSOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    // Seconds are written to four decimals, which is about 2.8e-8 degrees, so the rounding stays
    // well within the tolerance.
    EXPECT_NEAR(Projection(fp).ul_x, c.x, 1e-6);
    EXPECT_NEAR(Projection(fp).ul_y, c.y, 1e-6);
    ERSClose(fp);
  }

  // Bands of different types: the close fails and leaves no header.
  const std::string mixed = dir_.file("mixed.ers");
  FILE* fp = ERSCreate(mixed.c_str(), 2, 2, 2, 1);
  ASSERT_NE(fp, nullptr);
  // The file was created with two bands of type 1. Changing the second leaves a mix that one
  // CellType line cannot describe, and this is noticed only at the close.
  RawSetChanInfo(fp, 2, 2, 1, 4, 2, 0);
  EXPECT_EQ(ERSClose(fp), 1);
  EXPECT_EQ(IMPErrno(), 100);
  EXPECT_NE(ErrText().find("All bands must be the same data type."), std::string::npos) << ErrText();
  EXPECT_EQ(DKCheck(mixed.c_str()), 0);
  // The failed close leaves the data file on disk, although there is no header to describe it.
  EXPECT_EQ(DKCheck(dir_.file("mixed").c_str()), 1);
  // The handle is gone all the same.
  EXPECT_EQ(ERSClose(fp), 1);
  // The number differs from the 100 of the first close, so the second one fails because the handle
  // is no longer known and not over the band types again.
  EXPECT_EQ(IMPErrno(), 177);
}

TEST_F(ERMapperDriver, BadHeadersAreRefusedWithAClearError) {
  // The sizes are passed as text so that a case can give numbers that fit no int.
  auto sizes = [](const std::string& lines, const std::string& pixels, const std::string& bands) {
    return "\t\tCellType\t= Unsigned16BitInteger\n\t\tNrOfLines\t= " + lines + "\n\t\tNrOfCellsPerLine\t= " + pixels +
           "\n\t\tNrOfBands\t= " + bands + "\n";
  };
  // The value 4294967297 is 2^32 + 1 and would pass as 1 if cut to 32 bits. In the case past 64
  // bits each size fits 32 bits, and 2000000000 * 2000000000 = 4e18 still fits 64, but the 60000
  // bands take the product over. The last two headers lack sizes as well yet report the cell type,
  // so that is checked first.
  struct Case {
    const char* name;
    std::string header;
    int error;
    const char* says;
  } cases[] = {
      {"no lines", Header("", sizes("0", "3", "1")), 19, "NrOfLines as 0"},
      {"negative lines", Header("", sizes("-4", "3", "1")), 19, "NrOfLines as -4"},
      {"no sizes", Header("", "\t\tCellType\t= Unsigned8BitInteger\n"), 19, "NrOfLines"},
      {"lines past 32 bits", Header("", sizes("4294967297", "3", "1")), 19, "NrOfLines as 4294967297"},
      {"sizes past 64 bits", Header("", sizes("2000000000", "2000000000", "60000")), 11, "pixels"},
      {"negative offset", Header("", sizes("1", "3", "1") + "\tHeaderOffset\t= -10\n"), 19, "header offset of -10"},
      {"unknown cell type", Header("", "\t\tCellType\t= Complex\n"), 100, "Raster's data type is not supported."},
      {"a line of a megabyte", Header("", std::string(1 << 20, 'x') + "\n"), 100, "not supported"},
  };
  // Counted before the first open, so each failed open can be held against the same number.
  const int streams = DKOpenStreams();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("bad", c.header);
    // Cleared so that an error number left by the case before cannot pass for this one's.
    IMPSetErrno(0);
    EXPECT_EQ(ERSOpen(path.c_str(), "r"), nullptr);
    EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(ErrText().find(c.says), std::string::npos) << ErrText();
    // Nothing of the open is left behind.
    EXPECT_EQ(DKOpenStreams(), streams);
  }

  // More bands than the data file holds: zeros past its end.
  const std::string path = Write("short", Header("", sizes("1", "3", "3")), 8);
  FILE* fp = ERSOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // One line of 3 pixels in 3 bands of 16 bits needs 18 bytes, and the file has 8, which is four
  // samples. They fill band 1 and the first pixel of band 2. The result is ordered by pixel, so
  // the first pixel reads 0x0505, 0x0505, 0 and the other two read 0x0505, 0, 0.
  EXPECT_EQ(ReadAll(fp, 3, 1, 3), (std::vector<float>{0x0505, 0x0505, 0, 0x0505, 0, 0, 0x0505, 0, 0}));
  ERSClose(fp);
}

}  // namespace

}  // namespace ermapper_test

// HDF-EOS swaths written through the HDF-EOS library by the test itself:
// the probe, usable fields, tie points from dimension maps (offsets past
// the limit, thinning to 256, geocentric latitudes), index maps as array
// segments, created swaths, and the control points GDAL reads.
#include "base/gdbfrmts/hdf/hes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace hes_test {

namespace {

// Guards against a null message pointer, from which a std::string must not be built.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The descriptions of the swath's array segments, in order.
std::vector<std::string> ArrayDescriptions(FILE* fp) {
  std::vector<std::string> described;
  // Each call is given the number of the segment before it, starting from 0, and a result of 0 or
  // less ends the walk. The order found is the order the tests compare.
  for (int k = HESSegNext(fp, 181, 0); k > 0; k = HESSegNext(fp, 181, k)) {
    // A fresh zeroed buffer on each pass keeps text from a longer earlier description out of the
    // next one.
    char text[128] = {};
    HESSegDescIO(fp, 0, 181, k, text);
    described.push_back(text);
  }
  return described;
}

// The swath entries of the HDF-EOS library, used to write fixtures independently of the reader
// under test. Definitions come first, then a detach and a new attach, then data, and last the
// closing of swath and file.
struct Sw {
  void* lib = dlopen("libhdfeos.so.0", RTLD_NOW | RTLD_GLOBAL);
  void* sd = dlopen("libmfhdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
  // F must repeat the C signature exactly because the cast checks nothing, and both libraries must
  // have loaded before the first call.
  template <class F>
  F At(const char* name) {
    return reinterpret_cast<F>(dlsym(std::strcmp(name, "SDsetattr") == 0 ? sd : lib, name));
  }
  bool Ready() const { return lib && sd; }
  int32_t Open(const std::string& p) { return At<int32_t (*)(const char*, int32_t)>("SWopen")(p.c_str(), 4); }
  int32_t Create(int32_t f, const char* n) { return At<int32_t (*)(int32_t, const char*)>("SWcreate")(f, n); }
  void Dim(int32_t s, const char* n, int32_t v) { At<int32_t (*)(int32_t, const char*, int32_t)>("SWdefdim")(s, n, v); }
  // Geolocation fields hold the ground positions that become tie points; the fields defined by
  // Data are the ones considered as image channels.
  void Geo(int32_t s, const char* n, const char* d, int32_t t) {
    At<int32_t (*)(int32_t, const char*, const char*, int32_t, int32_t)>("SWdefgeofield")(s, n, d, t, 0);
  }
  void Data(int32_t s, const char* n, const char* d, int32_t t) {
    At<int32_t (*)(int32_t, const char*, const char*, int32_t, int32_t)>("SWdefdatafield")(s, n, d, t, 0);
  }
  // Element k of the geolocation dimension g lies at index o + i * k of the data dimension d. With
  // offset 0 and increment 10, sample 2 sits at data index 20.
  void Map(int32_t s, const char* g, const char* d, int32_t o, int32_t i) {
    At<int32_t (*)(int32_t, const char*, const char*, int32_t, int32_t)>("SWdefdimmap")(s, g, d, o, i);
  }
  // An index map lists the data index of each geolocation element outright, for spacings no offset
  // and increment can express. The library takes as many entries as the dimension g is long, so
  // the array must hold that many.
  void Index(int32_t s, const char* g, const char* d, int32_t* entries) {
    At<int32_t (*)(int32_t, const char*, const char*, int32_t*)>("SWdefidxmap")(s, g, d, entries);
  }
  // Null start, stride and edge mean the whole field, so data must hold the product of all its
  // dimensions.
  void Write(int32_t s, const char* n, void* data) {
    At<int32_t (*)(int32_t, const char*, int32_t*, int32_t*, int32_t*, void*)>("SWwritefield")(s, n, nullptr, nullptr,
                                                                                               nullptr, data);
  }
  // The swath id is first translated into the SD interface id, here d, because SDsetattr sets the
  // attribute on the file's SD interface. A second swath in the same file would share it.
  void Attribute(int32_t s, const char* name, const std::string& text) {
    int32_t f = 0, d = 0, v = 0;
    At<int32_t (*)(int32_t, const char*, int32_t*, int32_t*, int32_t*)>("SWchkswid")(s, "test", &f, &d, &v);
    At<int32_t (*)(int32_t, const char*, int32_t, int32_t, const void*)>("SDsetattr")(
        d, name, 4, static_cast<int32_t>(text.size()), text.data());
  }
  int32_t Detach(int32_t s) { return At<int32_t (*)(int32_t)>("SWdetach")(s); }
  int32_t Attach(int32_t f, const char* n) { return At<int32_t (*)(int32_t, const char*)>("SWattach")(f, n); }
  void Close(int32_t f) { At<int32_t (*)(int32_t)>("SWclose")(f); }
};

class HdfEosSwath : public ::testing::Test {
 protected:
  // Skips before anything touches the library. The format may already be registered by an earlier
  // test in the same process, so finding it is as good as registering it.
  void SetUp() override {
    if (!sw_.Ready()) GTEST_SKIP() << "the HDF-EOS library is not installed";
    HDF4Register();
    ASSERT_TRUE(HESRegister() || GDBGetFormatInfo(HES_FORMAT));
  }
  // A swath of `rows` x `columns` geolocation samples (latitude 45,
  // longitude row + column / 100) over a 16-bit field, dimension maps of
  // increment 10 and the line offset given.
  void AddSwath(int32_t f, const char* name, int rows, int columns, int lineOffset, const char* metadata) {
    int32_t s = sw_.Create(f, name);
    sw_.Dim(s, "GeoTrack", rows);
    sw_.Dim(s, "GeoXTrack", columns);
    // The data dimensions are ten times the geolocation ones to agree with the increment of 10 in
    // the maps below.
    sw_.Dim(s, "DataTrack", rows * 10);
    sw_.Dim(s, "DataXTrack", columns * 10);
    sw_.Geo(s, "Longitude", "GeoTrack,GeoXTrack", 6);
    sw_.Geo(s, "Latitude", "GeoTrack,GeoXTrack", 6);
    sw_.Data(s, "Radiance", "DataTrack,DataXTrack", 23);
    // A character field, there to show that it is not counted as a channel; no data is written to
    // it.
    sw_.Data(s, "Flags", "DataTrack,DataXTrack", 3);
    sw_.Map(s, "GeoTrack", "DataTrack", lineOffset, 10);
    sw_.Map(s, "GeoXTrack", "DataXTrack", 0, 10);
    // The library wants a swath detached after its definitions and attached again before data is
    // written. The id changes, so the new one replaces s.
    s = Reattach(f, s, name);
    std::vector<double> lon(static_cast<size_t>(rows * columns)), lat(lon.size(), 45.0);
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) lon[static_cast<size_t>(j * columns + i)] = j + i / 100.0;
    sw_.Write(s, "Longitude", lon.data());
    sw_.Write(s, "Latitude", lat.data());
    // Ten lines and ten columns per sample make 100 cells for each. The values count up in line
    // order and wrap at 60000 to stay within 16 bits: the 20 x 50 swath has 100000 cells and wraps
    // once, the 10 x 20 swath has 20000 and does not.
    std::vector<uint16_t> cells(static_cast<size_t>(rows * columns * 100));
    for (size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<uint16_t>(k % 60000);
    sw_.Write(s, "Radiance", cells.data());
    // Null means the swath brings no metadata, and then no attribute is made.
    if (metadata) sw_.Attribute(s, "coremetadata.0", metadata);
    sw_.Detach(s);
  }
  // The old id is no longer valid after this; callers must go on with the returned one.
  int32_t Reattach(int32_t f, int32_t s, const char* name) {
    sw_.Detach(s);
    return sw_.Attach(f, name);
  }
  Sw sw_;
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(HdfEosSwath, TiePointsComeFromTheDimensionMaps) {
  const std::string path = dir_.file("swaths.hdf");
  const int32_t f = sw_.Open(path);
  AddSwath(f, "S", 10, 20, 0, nullptr);
  AddSwath(f, "Far", 10, 20, 20000, nullptr);
  // A swath whose single field is of character type, to check the refusal further down.
  int32_t s = sw_.Create(f, "Chars");
  sw_.Dim(s, "T", 200);
  sw_.Dim(s, "X", 100);
  sw_.Data(s, "Text", "T,X", 3);
  sw_.Detach(s);
  sw_.Close(f);
  // The ECS metadata belongs to the whole file: the geocentric swath has
  // a file of its own.
  const std::string astl1 = dir_.file("astl1.hdf");
  const int32_t g = sw_.Open(astl1);
  AddSwath(g, "Many", 20, 50, 0, "INSTRUMENT = ASTL1\n");
  sw_.Close(g);

  // A plain path without the marker is declined.
  GDBTestInfo probe{GDB_PROBE_FILE, path.c_str(), nullptr, 0, nullptr, 0};
  EXPECT_EQ(HESTestOpen(&probe), 0);
  // The name is built on a directory and the probe says so, yet the marker is enough for it to be
  // accepted.
  const std::string folder = dir_.path() + ":hes:S";
  probe = GDBTestInfo{GDB_PROBE_DIRECTORY, folder.c_str(), nullptr, 0, nullptr, 0};
  EXPECT_EQ(HESTestOpen(&probe), 1);

  FILE* fp = GDBOpen((path + ":hes:S").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), HES_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  HESSizeInfo(fp, &pixels, &lines, &channels);
  // 20 samples across times 10 gives 200 pixels, and 10 samples along times 10 gives 100 lines.
  EXPECT_EQ(pixels, 200);
  EXPECT_EQ(lines, 100);
  EXPECT_EQ(channels, 1);
  char text[128] = {};
  EXPECT_EQ(HESChanDescIO(fp, 0, 1, text), 1);
  EXPECT_STREQ(text, "S; Radiance;");
  std::vector<int32_t> row(200);
  const int one = 1;
  GDBIntChanIO(fp, 0, 0, 3, 200, 1, row.data(), 200, 1, 1, &one);
  EXPECT_EQ(row[7], 3 * 200 + 7);
  EXPECT_EQ(HESSegNext(fp, 214, 0), 1);
  // HESGcpIO is told no capacity, so the arrays must have room for 256 points, the number to which
  // longer lists are thinned.
  std::vector<int> ids(256);
  std::vector<double> px(256), ln(256), z(256), gx(256), gy(256), gz(256);
  char rg[32] = {}, gg[32] = {}, ru[32] = {}, gu[32] = {};
  int count = 0;
  ASSERT_EQ(HESGcpIO(fp, 0, 1, &count, rg, gg, ru, gu, ids.data(), px.data(), ln.data(), z.data(), gx.data(), gy.data(),
                     gz.data()),
            1);
  // 10 x 20 samples stay below the limit of 256, so none is left out.
  EXPECT_EQ(count, 200);
  EXPECT_STREQ(gg, "LONG        D000");
  EXPECT_EQ(px[0], 0.5);
  EXPECT_EQ(px[1], 10.5);
  EXPECT_EQ(ln[20], 10.5);
  EXPECT_DOUBLE_EQ(gx[21], 1.01);
  EXPECT_EQ(gy[21], 45.0);
  // Tie points can be read but not set: a write returns 0 and leaves an error number.
  EXPECT_EQ(HESGcpIO(fp, 1, 1, &count, rg, gg, ru, gu, ids.data(), px.data(), ln.data(), z.data(), gx.data(), gy.data(),
                     gz.data()),
            0);
  EXPECT_EQ(imp_errno, 46);

  // GDAL's control points of the same swath: every point at the same
  // pixel, line and ground position.
  const std::string said = GdalPython(dir_, "d = gdal.Open('HDF4_EOS:EOS_SWATH:\"" + path +
                                                "\":S:Radiance')\n"
                                                "g = d.GetGCPs()\n"
                                                "print(len(g))\n"
                                                "for p in g: print(p.GCPPixel, p.GCPLine, p.GCPX, p.GCPY)\n");
  // Without the Python module or a usable driver only this comparison is dropped, and the test
  // goes on.
  if (said.find("NoneType") == std::string::npos && said.find("No module") == std::string::npos) {
    std::istringstream in(said);
    int n = 0;
    in >> n;
    // The count must be right before the loop, because it indexes the arrays filled above.
    ASSERT_EQ(n, 200) << said;
    for (int k = 0; k < n; ++k) {
      double p = 0, l = 0, x = 0, y = 0;
      in >> p >> l >> x >> y;
      EXPECT_EQ(p, px[static_cast<size_t>(k)]) << "point " << k;
      EXPECT_EQ(l, ln[static_cast<size_t>(k)]) << "point " << k;
      EXPECT_NEAR(x, gx[static_cast<size_t>(k)], 1e-9) << "point " << k;
      EXPECT_NEAR(y, gy[static_cast<size_t>(k)], 1e-9) << "point " << k;
    }
  }
  GDBClose(fp);

  // Opened by HESOpen directly and therefore closed by HESClose, without the general layer.
  fp = HESOpen((path + ":hes:Far").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  HESGcpIO(fp, 0, 1, &count, rg, gg, ru, gu, ids.data(), px.data(), ln.data(), z.data(), gx.data(), gy.data(),
           gz.data());
  EXPECT_EQ(ln[0], 0.5);  // the offset of 20000 is taken as 0
  HESClose(fp);

  fp = HESOpen((astl1 + ":hes:Many").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  HESGcpIO(fp, 0, 1, &count, rg, gg, ru, gu, ids.data(), px.data(), ln.data(), z.data(), gx.data(), gy.data(),
           gz.data());
  // 20 x 50 = 1000 samples exceed 256. A step of 3 would still leave 334, while 4 leaves 250.
  // Point 1 is then sample 4, at 4 * 10 + 0.5 = 40.5.
  EXPECT_EQ(count, 250);
  EXPECT_EQ(px[1], 40.5);  // every fourth point
  // The ASTL1 metadata marks the stored latitudes as geocentric. A geocentric 45 degrees is about
  // 45.19 degrees geodetic on the Earth's ellipsoid, so the value read differs from the one
  // stored.
  EXPECT_NEAR(gy[0], 45.19, 0.005);
  GDBTextHandle t{};
  ASSERT_EQ(HESTextAccess(fp, &t, "r", 1), 1);
  char lineText[64] = {};
  ASSERT_EQ(HESTextRead(&t, lineText, sizeof lineText), 1);
  EXPECT_STREQ(lineText, "INSTRUMENT = ASTL1");
  HESClose(fp);

  // A swath without a usable field is refused outright, with a message naming it.
  EXPECT_EQ(HESOpen((path + ":hes:Chars").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(ErrText().find("No data fields of an acceptable type were found\non swath `Chars'."), std::string::npos);
  EXPECT_EQ(HESOpen((path + ":hes:Nope").c_str(), "r"), nullptr);
  // The names follow the order in which the swaths were created.
  EXPECT_NE(ErrText().find("Couldn't find swath `Nope', but the file does have the following swaths:\nS,Far,Chars"),
            std::string::npos)
      << ErrText();
}

TEST_F(HdfEosSwath, IndexMapsAndTheRadiometricTableAreArraySegments) {
  const std::string path = dir_.file("maps.hdf");
  const int32_t f = sw_.Open(path);
  // This swath has index maps instead of dimension maps. Its data sizes, 100 and 120, are no fixed
  // multiple of the 4 and 3 samples.
  int32_t s = sw_.Create(f, "M");
  sw_.Dim(s, "GeoTrack", 4);
  sw_.Dim(s, "GeoXTrack", 3);
  sw_.Dim(s, "DataTrack", 100);
  sw_.Dim(s, "DataXTrack", 120);
  sw_.Geo(s, "Longitude", "GeoTrack,GeoXTrack", 6);
  sw_.Geo(s, "Latitude", "GeoTrack,GeoXTrack", 6);
  sw_.Data(s, "Radiance", "DataTrack,DataXTrack", 21);
  sw_.Data(s, "RadiometricCorrTable", "GeoTrack,GeoXTrack", 5);
  // One entry for each geolocation element, rising to the last data index: 99 of 100 lines and 119
  // of 120 columns.
  int32_t rowsMap[4] = {0, 30, 60, 99}, columnsMap[3] = {0, 60, 119};
  sw_.Index(s, "GeoTrack", "DataTrack", rowsMap);
  sw_.Index(s, "GeoXTrack", "DataXTrack", columnsMap);
  s = Reattach(f, s, "M");
  std::vector<float> table(12);
  // Halves are exact in binary, so element 11 can be compared with 5.5 without a tolerance.
  for (size_t k = 0; k < table.size(); ++k) table[k] = 0.5f * static_cast<float>(k);
  sw_.Write(s, "RadiometricCorrTable", table.data());
  // Swath and file are closed before the lower interface opens the same path again.
  sw_.Detach(s);
  sw_.Close(f);
  // A calibration table of three records beside the swath, through the
  // vdata interface.
  void* base = dlopen("libdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(base, nullptr);
  auto at = [&](const char* name) { return dlsym(base, name); };
  const int32_t h = reinterpret_cast<int32_t (*)(const char*, int32_t, int16_t)>(at("Hopen"))(path.c_str(), 3, 0);
  // The vdata interface has to be started on the file before VSattach and ended by Vfinish before
  // Hclose.
  reinterpret_cast<int32_t (*)(int32_t)>(at("Vinitialize"))(h);
  // A reference of -1 makes a new vdata instead of attaching to an existing one.
  const int32_t vs = reinterpret_cast<int32_t (*)(int32_t, int32_t, const char*)>(at("VSattach"))(h, -1, "w");
  // Fields are first defined with type and count and then chosen by VSsetfields; both must happen
  // before VSwrite, which packs records in that order.
  auto define = reinterpret_cast<int32_t (*)(int32_t, const char*, int32_t, int32_t)>(at("VSfdefine"));
  define(vs, "Channel Number", 24, 1);
  define(vs, "Wavelength", 5, 1);
  reinterpret_cast<int32_t (*)(int32_t, const char*)>(at("VSsetfields"))(vs, "Channel Number,Wavelength");
  reinterpret_cast<int32_t (*)(int32_t, const char*)>(at("VSsetname"))(vs, "Spectral Calibration");
  // Two four-byte members leave no padding, so the array already has the packed layout that types
  // 24 and 5 describe.
  struct Record {
    int32_t channel;
    float wavelength;
  } records[3] = {{7, 0.45f}, {8, 0.55f}, {9, 0.65f}};
  reinterpret_cast<int32_t (*)(int32_t, const void*, int32_t, int32_t)>(at("VSwrite"))(vs, records, 3, 0);
  reinterpret_cast<int32_t (*)(int32_t)>(at("VSdetach"))(vs);
  reinterpret_cast<int32_t (*)(int32_t)>(at("Vfinish"))(h);
  reinterpret_cast<int32_t (*)(int32_t)>(at("Hclose"))(h);

  FILE* fp = HESOpen((path + ":hes:M").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // Index maps come first, then the vdata table, then the correction table, whatever the order of
  // writing. The numbers 1, 3 and 4 used below rest on this order.
  const std::vector<std::string> described = ArrayDescriptions(fp);
  EXPECT_EQ(described, (std::vector<std::string>{"M:Mapping Index:1", "M:Mapping Index:2", "Spectral Calibration",
                                                 "Radiometric Correction Table"}));
  int dimensions = 0, sizes[2] = {};
  double* values = nullptr;
  // The call allocates the array and hands it over: the test frees it before the pointer is used
  // for the next segment.
  ASSERT_EQ(HESArrayIO(fp, 0, 1, &dimensions, sizes, &values), 1) << ErrText();
  EXPECT_EQ(sizes[1], 4);
  // The last entry of the line map, read back as a double.
  EXPECT_EQ(values[3], 99);
  std::free(values);
  ASSERT_EQ(HESArrayIO(fp, 0, 3, &dimensions, sizes, &values), 1) << ErrText();
  EXPECT_EQ(sizes[0], 3);
  EXPECT_EQ(sizes[1], 2);
  EXPECT_EQ(values[2], 2);  // the second record's channel number
  // Values run record by record, so record 2, column 1 is element 2 * 2 + 1 = 5. The stored number
  // was a float; casting back avoids comparing its widened form with a double 0.65.
  EXPECT_FLOAT_EQ(static_cast<float>(values[5]), 0.65f);
  std::free(values);
  ASSERT_EQ(HESArrayIO(fp, 0, 4, &dimensions, sizes, &values), 1) << ErrText();
  EXPECT_EQ(sizes[0], 4);
  EXPECT_EQ(sizes[1], 3);
  EXPECT_EQ(values[11], 5.5);
  std::free(values);
  // Array segments refuse writing, with the same error number as the tie points.
  EXPECT_EQ(HESArrayIO(fp, 1, 1, &dimensions, sizes, &values), 0);
  EXPECT_EQ(imp_errno, 46);
  HESClose(fp);
}

// Appends a value as the library's number type holds it.
template <class T>
void PutAs(std::vector<uint8_t>* out, double value) {
  // The caller has to give a value that T can hold, since an out-of-range conversion from double
  // is undefined.
  const T sample = static_cast<T>(value);
  const size_t at = out->size();
  out->resize(at + sizeof sample);
  // The offset may not be aligned for T, because fields of different sizes follow one another
  // without padding; copying bytes avoids an unaligned store.
  std::memcpy(out->data() + at, &sample, sizeof sample);
}
// Ties each number type code to the C type the library reads for it. The test looks codes up with
// at(), so an unlisted code throws instead of writing nothing.
const std::map<int32_t, void (*)(std::vector<uint8_t>*, double)> kPutAs = {
    {5, PutAs<float>},    {6, PutAs<double>},    {20, PutAs<int8_t>},  {21, PutAs<uint8_t>},
    {22, PutAs<int16_t>}, {23, PutAs<uint16_t>}, {24, PutAs<int32_t>}, {25, PutAs<uint32_t>}};

// The instrument's record tables: "Level 1B Swath Metadata" records as the
// numbers their fields' types hold, and a run of "Ancillary_Data" vdatas,
// one row each, ended by a vdata of another name.
TEST_F(HdfEosSwath, MetadataRecordsAndAncillaryRunsKeepTheirFieldTypes) {
  const std::string path = dir_.file("records.hdf");
  const int32_t f = sw_.Open(path);
  AddSwath(f, "R", 10, 20, 0, nullptr);
  // The swath file must be closed before the vdata interface opens it below.
  sw_.Close(f);
  void* base = dlopen("libdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(base, nullptr);
  auto at = [&](const char* name) { return dlsym(base, name); };
  auto define = reinterpret_cast<int32_t (*)(int32_t, const char*, int32_t, int32_t)>(at("VSfdefine"));
  auto attach = reinterpret_cast<int32_t (*)(int32_t, int32_t, const char*)>(at("VSattach"));
  auto fields = reinterpret_cast<int32_t (*)(int32_t, const char*)>(at("VSsetfields"));
  auto name = reinterpret_cast<int32_t (*)(int32_t, const char*)>(at("VSsetname"));
  auto write = reinterpret_cast<int32_t (*)(int32_t, const void*, int32_t, int32_t)>(at("VSwrite"));
  auto detach = reinterpret_cast<int32_t (*)(int32_t)>(at("VSdetach"));
  const int32_t h = reinterpret_cast<int32_t (*)(const char*, int32_t, int16_t)>(at("Hopen"))(path.c_str(), 3, 0);
  reinterpret_cast<int32_t (*)(int32_t)>(at("Vinitialize"))(h);
  // Fourteen fields of mixed types; records packed in field order, as the
  // library takes them in full interlace.
  const int32_t types[14] = {24, 6, 5, 22, 21, 25, 6, 6, 5, 24, 23, 20, 6, 24};
  int32_t vs = attach(h, -1, "w");
  std::string list;
  for (int k = 0; k < 14; ++k) {
    const std::string field = "F" + std::to_string(k);
    define(vs, field.c_str(), types[k], 1);
    // Builds "F0,F1,...,F13", with a comma before each name but the first.
    list += (k ? "," : "") + field;
  }
  fields(vs, list.c_str());
  name(vs, "Level 1B Swath Metadata");
  std::vector<uint8_t> records;
  std::vector<double> expected;
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 14; ++k) {
      // Unsigned types must stay positive, because converting a negative double to them is
      // undefined.
      const bool unsigned_ = types[k] == 21 || types[k] == 23 || types[k] == 25;
      // Each value differs by record and field. Every third field, from k = 1, is negative unless
      // unsigned, and real types get a quarter that float holds exactly. In record 1, field 1 is
      // -(20 + 1 + 0.25) = -21.25, while the unsigned field 4 is plain 24. Signs, widths and
      // fractions all show if a type is misread.
      const double value =
          (k % 3 == 1 && !unsigned_ ? -1 : 1) * (r * 20 + k + (types[k] == 5 || types[k] == 6 ? 0.25 : 0));
      kPutAs.at(types[k])(&records, value);
      expected.push_back(value);
    }
  // VSwrite returns the number of records written, so anything but 2 stops the test.
  ASSERT_EQ(write(vs, records.data(), 2, 0), 2);
  detach(vs);
  // Ancillary data: two vdatas of one record, a vdata of another name, and
  // a third that is no longer part of the run.
  for (int k = 0; k < 4; ++k) {
    // Vdatas are made in loop order, which puts the other name at k = 2 between the run and the
    // last Ancillary_Data.
    vs = attach(h, -1, "w");
    define(vs, "Count", 24, 1);
    define(vs, "Code", 24, 1);
    fields(vs, "Count,Code");
    name(vs, k == 2 ? "Other Field" : "Ancillary_Data");
    // The row tells which vdata it came from: k = 1 gives 1001 and -7, k = 3 would give 1003 and
    // -21.
    const int32_t record[2] = {1000 + k, -7 * k};
    ASSERT_EQ(write(vs, record, 1, 0), 1);
    detach(vs);
  }
  reinterpret_cast<int32_t (*)(int32_t)>(at("Vfinish"))(h);
  reinterpret_cast<int32_t (*)(int32_t)>(at("Hclose"))(h);

  FILE* fp = HESOpen((path + ":hes:R").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  const std::vector<std::string> described = ArrayDescriptions(fp);
  // The run appears as one segment, not one for each vdata. The regular dimension maps of this
  // swath add no index segments.
  ASSERT_EQ(described, (std::vector<std::string>{"Level 1B Swath Metadata", "Ancillary_Data"}));
  int dimensions = 0, sizes[2] = {};
  double* values = nullptr;
  ASSERT_EQ(HESArrayIO(fp, 0, 1, &dimensions, sizes, &values), 1) << ErrText();
  EXPECT_EQ(sizes[0], 2);
  EXPECT_EQ(sizes[1], 14);
  // 2 records of 14 fields make 28 doubles. Equality can be exact because every value is an
  // integer or a quarter.
  EXPECT_EQ(std::vector<double>(values, values + 28), expected);
  std::free(values);
  ASSERT_EQ(HESArrayIO(fp, 0, 2, &dimensions, sizes, &values), 1) << ErrText();
  // Only the vdatas for k = 0 and 1 become rows; the run has ended before k = 3.
  EXPECT_EQ(sizes[0], 2);
  EXPECT_EQ(sizes[1], 2);
  EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{1000, 0, 1001, -7}));
  std::free(values);
  HESClose(fp);
}

TEST_F(HdfEosSwath, CreatedSwathsReopenWithTheirBandsAndFourTiePoints) {
  const std::string path = dir_.file("made.hdf");
  FILE* fp = HESCreateDefault(path.c_str(), 120, 100, 2, GDB_CHAN_8U, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<uint8_t> row(120, 9);
  const int two = 2;
  GDBByteChanIO(fp, 1, 0, 5, 120, 1, row.data(), 120, 1, 1, &two);
  // Metadata is accepted while the created file is still open; the same call on the file reopened
  // for reading is refused at the end of this test.
  EXPECT_EQ(HESWriteMetaData(fp, 0, "coremetadata.0", "MADE = YES\n"), 1);
  EXPECT_EQ(HESClose(fp), 0);
  // A path that already exists is refused with error 2.
  EXPECT_EQ(HESCreateDefault(path.c_str(), 10, 10, 1, 1, ""), nullptr);
  EXPECT_EQ(imp_errno, 2);
  fp = GDBOpen((path + ":hes:DefaultSwath").c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(HESChanNum(fp), 2);
  char text[128] = {};
  HESChanDescIO(fp, 0, 2, text);
  // The created fields are named by their band number, counted from 1.
  EXPECT_STREQ(text, "DefaultSwath; Band2;");
  GDBByteChanIO(fp, 0, 0, 5, 120, 1, row.data(), 120, 1, 1, &two);
  EXPECT_EQ(row[100], 9);
  int count = 0;
  std::vector<double> px(256), ln(256), gx(256), gy(256);
  // Outputs the caller does not want may be null; here only pixel, line and ground position are
  // asked for.
  HESGcpIO(fp, 0, 1, &count, nullptr, nullptr, nullptr, nullptr, nullptr, px.data(), ln.data(), nullptr, gx.data(),
           gy.data(), nullptr);
  // The four points are the centres of the corner pixels, along the upper line first: point 1 is
  // at 120 - 0.5 = 119.5 and point 2 starts the lower line at 100 - 0.5 = 99.5.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(px[1], 119.5);
  EXPECT_EQ(ln[2], 99.5);
  // The default ground positions: the upper left point has latitude 1 and the upper right point
  // longitude 1.
  EXPECT_EQ(gy[0], 1);
  EXPECT_EQ(gx[1], 1);
  GDBTextHandle t{};
  HESTextAccess(fp, &t, "r", 1);
  char line[64] = {};
  // The line comes back without its newline, so the comparison below has none.
  EXPECT_EQ(HESTextRead(&t, line, sizeof line), 1);
  EXPECT_STREQ(line, "MADE = YES");
  EXPECT_EQ(HESWriteMetaData(fp, 0, "x", "y"), 0);
  EXPECT_EQ(imp_errno, 46);
  GDBClose(fp);
}

}  // namespace

}  // namespace hes_test

// SeaWiFS level-1A scenes written here through the HDF4 library itself: the eight bands of "l1a_data" as 16-bit
// channels, the global attributes as metadata with the acquisition date, the geolocation spread over the scene
// as ground control points, and the scenes and modes refused.
#include "base/gdbfrmts/hdf/seawifs.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "testsupport.h"

namespace seawifs_test {

namespace {

// Writes small HDF4 scenes and checks what the driver makes of them. Writer looks up the library's
// SD calls at run time, WriteScene uses them to lay down a complete scene, and the test opens the
// results through GDBOpen or the driver's own functions. The calls are reached through pointers,
// so Ready() has to be true before a scene is written; otherwise the test skips. WriteScene closes
// its file before it returns, which has to happen before the driver reads it.
struct Writer {
  typedef int32_t (*Start)(const char*, int32_t);
  typedef int (*End)(int32_t);
  typedef int32_t (*Create)(int32_t, const char*, int32_t, int32_t, int32_t*);
  typedef int (*Write)(int32_t, int32_t*, int32_t*, int32_t*, void*);
  typedef int (*SetAttr)(int32_t, const char*, int32_t, int32_t, const void*);
  Start start = nullptr;
  End end = nullptr, endAccess = nullptr;
  Create create = nullptr;
  Write write = nullptr;
  SetAttr setAttr = nullptr;
  Writer() {
    // The base library is loaded first and with RTLD_GLOBAL so that its symbols can serve the
    // second one. If either fails to load, the constructor returns with the pointers still null
    // and Ready() is false.
    void* base = dlopen("/usr/lib/libdfalt.so.0", RTLD_NOW | RTLD_GLOBAL);
    void* sd = base ? dlopen("/usr/lib/libmfhdfalt.so.0", RTLD_NOW | RTLD_GLOBAL) : nullptr;
    if (!sd) return;
    start = reinterpret_cast<Start>(dlsym(sd, "SDstart"));
    end = reinterpret_cast<End>(dlsym(sd, "SDend"));
    endAccess = reinterpret_cast<End>(dlsym(sd, "SDendaccess"));
    create = reinterpret_cast<Create>(dlsym(sd, "SDcreate"));
    write = reinterpret_cast<Write>(dlsym(sd, "SDwritedata"));
    setAttr = reinterpret_cast<SetAttr>(dlsym(sd, "SDsetattr"));
  }
  bool Ready() const { return start && end && endAccess && create && write && setAttr; }
  void Text(int32_t id, const char* name, const std::string& value) const {
    setAttr(id, name, 4, static_cast<int32_t>(value.size()), value.data());
  }
  template <class T>
  void Set(int32_t sd, const char* name, int32_t type, std::vector<int32_t> sizes, std::vector<T> values) const {
    // The sizes are both the shape of the data set and the extent of the write. With a zero origin
    // and a null stride the whole array goes out in one call, so values must hold as many elements
    // as the product of the sizes.
    const int32_t id = create(sd, name, type, static_cast<int32_t>(sizes.size()), sizes.data());
    std::vector<int32_t> origin(sizes.size(), 0);
    write(id, origin.data(), nullptr, sizes.data(), values.data());
    endAccess(id);
  }
};

// Band b of pixel p of line k holds k * 100 + p * 10 + b; scan line k
// starts at latitude 40 + k / 1000 and longitude -70 - k / 1000.
void WriteScene(const Writer& w, const std::string& path, int lines, int pixels, const char* dataType) {
  const int32_t sd = w.start(path.c_str(), 4);
  w.Text(sd, "Title", "SeaWiFS Level-1A Data");
  w.Text(sd, "Data Type", dataType);
  w.Text(sd, "Start Time", "1998060123456789");
  w.Text(sd, "Orbit Number", "1234");
  const int32_t counts[2] = {pixels, lines};
  w.setAttr(sd, "Pixels per Scan Line", 24, 1, &counts[0]);
  w.setAttr(sd, "Number of Scan Lines", 24, 1, &counts[1]);
  std::vector<uint16_t> data;
  // Band runs fastest, then pixel, then line, to match the sizes {lines, pixels, 8}. With 3400
  // lines the larger values wrap at 65536; the samples compared below come from the 20-line scene,
  // whose largest is 1957.
  for (int k = 0; k < lines; ++k)
    for (int p = 0; p < pixels; ++p)
      for (int b = 0; b < 8; ++b) data.push_back(static_cast<uint16_t>(k * 100 + p * 10 + b));
  w.Set(sd, "l1a_data", 23, {lines, pixels, 8}, data);
  // The three columns get the same coordinates, so control points of one line differ in their
  // pixel position alone.
  for (const char* column : {"s", "c", "e"}) {
    std::vector<float> lat, lon;
    for (int k = 0; k < lines; ++k) {
      lat.push_back(40 + k / 1000.0f);
      lon.push_back(-70 - k / 1000.0f);
    }
    w.Set(sd, (std::string(column) + "lat").c_str(), 5, {lines}, lat);
    w.Set(sd, (std::string(column) + "lon").c_str(), 5, {lines}, lon);
  }
  w.end(sd);
}

}  // namespace

TEST(SeaWiFSDriver, ScenesGiveBandsMetadataAndGroundControl) {
  TempDir dir;
  IMPFatalScope trappable;
  Writer writer;
  if (!writer.Ready()) GTEST_SKIP() << "the HDF4 libraries are not installed";
  Warnings quiet;
  // A null answer from the registration is accepted when the format is already known; the test
  // skips only if both fail.
  if (!SWFRegister() && !GDBGetFormatInfo(SEAWIFS_FORMAT)) GTEST_SKIP() << "the HDF4 binding failed";
  WriteScene(writer, dir.file("small.hdf"), 20, 6, "HRPT");
  WriteScene(writer, dir.file("tall.hdf"), 3400, 4, "HRPT");
  WriteScene(writer, dir.file("gac.hdf"), 5, 4, "GAC ");
  FILE* fp = GDBOpen(dir.file("small.hdf").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(GDBChanXSize(fp), 6);
  EXPECT_EQ(GDBChanYSize(fp), 20);
  ASSERT_EQ(GDBChanNum(fp), 8);
  EXPECT_EQ(GDBChanType(fp, 5), 3);
  std::vector<int32_t> line(6);
  int wrong = 0;
  for (int band : {1, 5, 8})
    for (int k : {0, 7, 19}) {
      GDBIntChanIO(fp, 0, 0, k, 6, 1, line.data(), 6, 1, 1, &band);
      for (int p = 0; p < 6; ++p) wrong += line[static_cast<size_t>(p)] != k * 100 + p * 10 + band - 1;
    }
  EXPECT_EQ(wrong, 0);
  StringList meta = SWFMetaDataIO(fp, 0, 2, 0, nullptr);
  EXPECT_STREQ(FetchAuxEntry(meta, "Seawifs_OrbitNumber"), "1234");
  // The start time is year, day of year, then hours, minutes and seconds. Day 060 of 1998 is 1
  // March, since January and February make 59 days.
  EXPECT_STREQ(FetchAuxEntry(meta, "ACQUISITION_DATE"), "1998/03/01 12:34:56");
  DestroyStringList(meta);
  GDBClose(fp);
  char date[64];
  // In a leap year the same day 060 is 29 February. This text also lacks the three trailing digits
  // of the scene's start time.
  SWFAcquisitionDate("2000060123456", date, sizeof date);
  EXPECT_STREQ(date, "2000/02/29 12:34:56");
  // 3400 lines: every 40th, 85 points in each of the three columns.
  fp = GDBOpen(dir.file("tall.hdf").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  std::vector<int> ids(256);
  std::vector<double> pixel(256), lineOf(256), rz(256), x(256), y(256), gz(256);
  char a[32] = {}, b[32] = {}, c[32] = {}, d[32] = {};
  int count = 0;
  SWFGcpIO(fp, 0, 1, &count, a, b, c, d, ids.data(), pixel.data(), lineOf.data(), rz.data(), x.data(), y.data(),
           gz.data());
  EXPECT_EQ(count, 255);
  EXPECT_EQ(lineOf[1], 40);
  EXPECT_EQ(pixel[85], 2);
  EXPECT_EQ(pixel[254], 3);
  EXPECT_NEAR(y[2], 40.08, 1e-5);
  EXPECT_NEAR(x[2], -70.08, 1e-5);
  EXPECT_STREQ(b, "LAT/LONG E000");
  GDBClose(fp);
  EXPECT_EQ(SWFOpen(dir.file("gac.hdf").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
  // This file opened with "r" above, so the refusal is due to the mode.
  EXPECT_EQ(SWFOpen(dir.file("small.hdf").c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
}

}  // namespace seawifs_test

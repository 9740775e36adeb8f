// A data set driver with GCP segments in memory, and a capture of the
// warnings, for the tests of GCP layers and of what reads through them.
#pragma once

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngcp.h"
#include "testsupport.h"

namespace gcptest {

// The warnings reported while it lives: their numbers and texts.
struct WarningCapture {
  static inline std::vector<std::pair<int, std::string>> seen;
  WarningCapture() {
    seen.clear();
    InstallIMPWarningHandler([](const char* text) { seen.emplace_back(imp_errno, text ? text : ""); });
  }
  ~WarningCapture() { PopIMPWarningHandler(); }
  int Count(int number) const {
    int n = 0;
    for (const auto& w : seen) n += w.first == number;
    return n;
  }
  std::string Text() const {
    std::string all;
    for (const auto& w : seen) all += w.second;
    return all;
  }
};

// ---- a data set driver with GCP segments in memory ----
//
// Data sets "GCPT:<name>" (format 194): one 100 x 80 channel, GCP segments
// 2 and 5, a vector segment 7, metadata, and per GCP segment its points in
// the classic form. Reading with room for fewer points than a segment
// holds only answers the number needed.

enum { kGcpFormat = 194 };

struct Classic {
  std::string rasterUnits = "PIXEL", geoUnits = "UTM 11 S E000", rasterElev, geoElev;
  std::vector<int> ids;
  std::vector<double> v[6];
  int Count() const { return static_cast<int>(ids.size()); }
  void Add(int id, double px, double py, double gx, double gy) {
    ids.push_back(id);
    const double values[6] = {px, py, 0, gx, gy, 0};
    for (int i = 0; i < 6; ++i) v[i].push_back(values[i]);
  }
};

struct GcpData {
  std::map<int, Classic> segments;
  std::map<std::pair<int, int>, std::vector<std::string>> metadata;
  int reads = 0, writes = 0;
};

inline std::map<FILE*, GcpData>& Sets() {
  static std::map<FILE*, GcpData> sets;
  return sets;
}
// What a data set opened next starts with.
inline GcpData gNext;

inline FILE* GcpOpen(const char* path, const char* mode) {
  if (strncasecmp(path, "GCPT:", 5) != 0 || std::strstr(path, "missing")) return nullptr;
  FILE* fp = static_cast<FILE*>(fpAlloc(path, kGcpFormat, nullptr));
  if (std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  Sets()[fp] = gNext;
  return fp;
}
inline int GcpTest(const GDBTestInfo* p) {
  return strncasecmp(p->path, "GCPT:", 5) == 0 && !std::strstr(p->path, "missing");
}
inline int GcpClose(FILE* fp) {
  Sets().erase(fp);
  return fpDealloc(fp);
}
inline int GcpSize(FILE*, int* pixels, int* lines, int* channels) {
  *pixels = 100;
  *lines = 80;
  *channels = 1;
  return 1;
}
inline int GcpChanType(FILE*, int) { return 1; }
inline int GcpSegNext(FILE* fp, int type, int previous) {
  std::set<int> numbers;
  if (type == GDB_SEG_GCP)
    for (auto& [s, c] : Sets()[fp].segments) numbers.insert(s);
  if (type == GDB_SEG_VECTOR) numbers.insert(7);
  for (int s : numbers)
    if (s > previous) return s;
  return -1;
}
inline int GcpProjection(FILE*, int mode, ProjInfo_t* projection) {
  if (mode == 0) Geosys2ProjInfo(projection, "UTM 11 S E000", 1000, 2000, 30, -30);
  return DecodeGeosys("UTM 11 S E000", nullptr);
}
inline StringList GcpMetaData(FILE* fp, int mode, int type, int number, StringList entries) {
  return FakeMetaDataIO(Sets()[fp].metadata[{type, number}], mode, entries);
}
inline int GcpIO(FILE* fp, int mode, int segment, int* count, char* rasterUnits, char* geoUnits, char* rasterElev,
                 char* geoElev, int* ids, double* px, double* py, double* pz, double* gx, double* gy, double* gz) {
  GcpData& data = Sets()[fp];
  Classic& c = data.segments[segment];
  double* out[6] = {px, py, pz, gx, gy, gz};
  if (mode == 0) {
    data.reads++;
    if (*count < c.Count()) {
      *count = c.Count();
      return 0;
    }
    *count = c.Count();
    std::snprintf(rasterUnits, 20, "%s", c.rasterUnits.c_str());
    std::snprintf(geoUnits, 20, "%s", c.geoUnits.c_str());
    std::snprintf(rasterElev, 20, "%s", c.rasterElev.c_str());
    std::snprintf(geoElev, 20, "%s", c.geoElev.c_str());
    for (int i = 0; i < c.Count(); ++i) {
      ids[i] = c.ids[i];
      for (int k = 0; k < 6; ++k) out[k][i] = c.v[k][i];
    }
    return 0;
  }
  data.writes++;
  c = Classic();
  c.rasterUnits = rasterUnits;
  c.geoUnits = geoUnits;
  for (int i = 0; i < *count; ++i) {
    c.ids.push_back(ids[i]);
    for (int k = 0; k < 6; ++k) c.v[k].push_back(out[k][i]);
  }
  return 0;
}

inline void RegisterGcpDriver() {
  if (GDBInfo_s* r = GDBRegister(kGcpFormat)) {
    std::snprintf(r->ShortName, sizeof r->ShortName, "%s", "GCPT");
    r->Description = "GCP Test Data Set";
    r->Test = GcpTest;
    r->Open = GcpOpen;
    r->Close = GcpClose;
    r->SizeInfo = GcpSize;
    r->ChanType = GcpChanType;
    r->SegNext = GcpSegNext;
    r->ProjectionIO = GcpProjection;
    r->MetaDataIO = GcpMetaData;
    r->GcpIO = GcpIO;
  }
}

// Points of an affine map from pixel and line to UTM, ids from 1.
inline Classic AffinePoints(int n) {
  Classic c;
  for (int i = 0; i < n; ++i) {
    const double px = 3 + (i * 37) % 97, py = 2 + (i * 53) % 79;
    c.Add(i + 1, px, py, 430000 + 30 * px + 2 * py, 3730000 - 30 * py + px);
  }
  return c;
}

// Tests over GCP data sets: the driver registered, the GCP services
// installed, and every data set opened closed again.
class GcpDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGcpDriver();
    TYRNInstallDataAccessHooks();
    TYRNInstallGCPHooks();
    fatal_ = IMPFatal(0);
    gNext = GcpData();
  }
  void TearDown() override {
    for (FILE* fp : opened_)
      if (fpValidate(fp)) GDBClose(fp);
    IMPFatal(fatal_);
    GDBGetFormatInfo(kGcpFormat)->GcpIO = GcpIO;
  }
  FILE* Open(const char* path, const char* mode = "r+") {
    FILE* fp = GDBOpen(path, mode);
    EXPECT_NE(fp, nullptr) << path;
    if (fp) opened_.push_back(fp);
    return fp;
  }

  std::vector<FILE*> opened_;
  int fatal_ = 0;
};

}  // namespace gcptest

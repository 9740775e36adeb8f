// A synthetic radar scene for the orbital model's tests: a raw file whose
// ORBIT segment is written from a known geometry, and GCPs taken from it.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/geomodel/rtcsgeom.h"
#include "testsupport.h"

namespace rtcsscene {

const double kDeg = 57.29577951308232;

// The known geometry: line L's satellite sits on the equator at longitude
// 10 + (L - 1) / 1000 degrees, 7150 km from the centre; its pixels run
// from latitude 2 to 3 degrees (3 to 2 when reversed), bowing east of
// that meridian by a thousandth of a degree in the middle, as real swaths
// do not lie in one plane with the earth's centre.
struct Scene {
  int pixels = 1000, lines = 200;
  bool reversed = false;
  double satelliteLatitude = 0.0;  // 5.5 looks at the swath from the north
  double pixelRes = 111.4, lineRes = 111.3;
  // Description fields in stored order: bytes per record, lines, bytes per
  // pixel, pixels, prefix, suffix.
  int description[6] = {1000, 200, 1, 1000, 0, 0};

  double Longitude(double line) const { return 10.0 + (line - 1) * 0.001; }
  double Longitude(double line, double column) const {
    const double f = (column - 1) / (pixels - 1);
    return Longitude(line) + 0.0008 * f * (1 - f);
  }
  double Latitude(double column) const {
    const double f = (column - 1) / (pixels - 1);
    return reversed ? 3.0 - f : 2.0 + f;
  }
  static void Point(double lat, double lon, double xyz[3]) {
    const double a = lat / kDeg, b = lon / kDeg;
    double r = 0;
    RTCSEarthRadius(&a, &r);
    RTCSPolarXYZ(&a, &b, &r, xyz);
  }
  double Slant(double line, double column) const {
    double s[3], p[3];
    Point(satelliteLatitude, Longitude(line), s);
    const double r = 7150000.0;
    for (double& v : s) v *= r / 6378144.0;
    Point(Latitude(column), Longitude(line, column), p);
    return std::sqrt((s[0] - p[0]) * (s[0] - p[0]) + (s[1] - p[1]) * (s[1] - p[1]) + (s[2] - p[2]) * (s[2] - p[2]));
  }
};

inline void PutText(std::vector<uint8_t>& b, size_t at, const std::string& text) {
  std::memcpy(&b[at], text.data(), text.size());
}

inline void PutBE(std::vector<uint8_t>& b, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(u >> (24 - 8 * k));
}

// One line record: slant ranges, then latitudes and longitudes of the
// first, middle and last pixel in millionths of a degree.
struct Line {
  int32_t slant[2];
  double lat[3], lon[3];
};

inline Line Record(const Scene& s, int line) {
  const double columns[3] = {1.0, 0.5 * s.pixels, static_cast<double>(s.pixels)};
  Line r{};
  r.slant[0] = static_cast<int32_t>(std::lround(s.Slant(line, 1)));
  r.slant[1] = static_cast<int32_t>(std::lround(s.Slant(line, s.pixels)));
  for (int k = 0; k < 3; ++k) {
    r.lat[k] = s.Latitude(columns[k]);
    r.lon[k] = s.Longitude(line, columns[k]);
  }
  return r;
}

// The data of an ORBIT segment as this system's radar form lays it out.
inline std::vector<uint8_t> OrbitData(const Scene& s, const std::vector<Line>& records) {
  const int blocks = 10 + (static_cast<int>(records.size()) + 15) / 16;
  std::vector<uint8_t> b(static_cast<size_t>(blocks) * 512, ' ');
  char field[32];
  std::snprintf(field, sizeof field, "%22.6f", s.pixelRes);
  PutText(b, 2 * 512 + 88, field);
  std::snprintf(field, sizeof field, "%22.6f", s.lineRes);
  PutText(b, 2 * 512 + 110, field);
  for (int k = 0; k < 6; ++k) {
    std::snprintf(field, sizeof field, "%16d", s.description[k]);
    PutText(b, 4 * 512 + 16 * k, field);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const size_t at = 10 * 512 + 512 * (i / 16) + 32 * (i % 16);
    PutBE(b, at, records[i].slant[0]);
    PutBE(b, at + 4, records[i].slant[1]);
    for (int k = 0; k < 3; ++k) {
      PutBE(b, at + 8 + 4 * k, static_cast<int32_t>(std::lround(records[i].lat[k] * 1e6)));
      PutBE(b, at + 20 + 4 * k, static_cast<int32_t>(std::lround(records[i].lon[k] * 1e6)));
    }
  }
  return b;
}

// A small raw file holding the ORBIT segment; closed with the case.
struct RawFile {
  TempDir dir;
  FILE* fp = nullptr;
  int segment = 0;
  RawFile(const Scene& s, const std::vector<Line>& records) {
    fp = IDBCreate(dir.file("raw.zyq").c_str(), s.pixels, s.lines, 1, 0, 0, 0, "BAND");
    const std::vector<uint8_t> data = OrbitData(s, records);
    const int blocks = static_cast<int>(data.size() / 512);
    segment = IDBSegCreate(fp, "ORBIT", "synthetic radar orbit", 160, blocks + 2);
    IDBSegIO(fp, segment, 1, blocks, const_cast<uint8_t*>(data.data()), 1);
  }
  ~RawFile() { IDBClose(fp); }
};

inline std::vector<Line> Records(const Scene& s) {
  std::vector<Line> r;
  for (int line = 1; line <= s.lines; ++line) r.push_back(Record(s, line));
  return r;
}

// A 5 x 5 grid of control points at elevation 0 taken from the geometry.
struct Gcps {
  std::vector<double> pixel, line, x, y, z;
  std::string geosys = "LON D000";
  GCPInfo info{};
  explicit Gcps(const Scene& s) {
    for (double l : {1.0, 50.0, 100.0, 150.0, 200.0})
      for (double p : {1.0, 250.5, 500.0, 750.0, 1000.0}) {
        pixel.push_back(p);
        line.push_back(l);
        x.push_back(s.Longitude(l, p));
        y.push_back(s.Latitude(p));
        z.push_back(0.0);
      }
    info.count = static_cast<int32_t>(pixel.size());
    info.geosys = geosys.data();
    info.pixel = pixel.data();
    info.line = line.data();
    info.groundX = x.data();
    info.groundY = y.data();
    info.elevation = z.data();
  }
};

}  // namespace rtcsscene

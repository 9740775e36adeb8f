// What the vector benchmarks hand their references: regular polygons, and
// polygons written as WKT into a CSV that ogr2ogr turns into a GeoPackage
// layer for gdal_rasterize to burn.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"

// A closed ring of the given sides around (cx, cy).
inline std::vector<GDBVertex> RegularRing(double cx, double cy, double r, int sides) {
  std::vector<GDBVertex> ring;
  for (int i = 0; i <= sides; ++i) {
    const double a = 2 * M_PI * (i % sides) / sides;
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
  }
  return ring;
}

class PolygonCsv {
 public:
  explicit PolygonCsv(const std::string& path) : path(path), file(std::fopen(path.c_str(), "w")) {
    if (file) std::fprintf(file, "WKT,id\n");
  }
  ~PolygonCsv() {
    if (file) std::fclose(file);
  }
  PolygonCsv(const PolygonCsv&) = delete;
  PolygonCsv& operator=(const PolygonCsv&) = delete;

  // One polygon, numbered from 0: the first ring its outline, any others
  // its holes.
  void Add(std::initializer_list<const std::vector<GDBVertex>*> rings) {
    if (!file) return;
    std::fprintf(file, "\"POLYGON (");
    const char* ringSeparator = "";
    for (const std::vector<GDBVertex>* ring : rings) {
      std::fprintf(file, "%s(", ringSeparator);
      for (size_t i = 0; i < ring->size(); ++i)
        std::fprintf(file, "%s%.17g %.17g", i ? "," : "", (*ring)[i].x, (*ring)[i].y);
      std::fprintf(file, ")");
      ringSeparator = ",";
    }
    std::fprintf(file, ")\",%d\n", id++);
  }
  // The polygons as the GeoPackage's layer; false when either file could
  // not be written.
  bool ToGeoPackage(const std::string& gpkg, const std::string& layer) {
    if (!file || std::fclose(file) != 0) {
      file = nullptr;
      return false;
    }
    file = nullptr;
    return std::system(("ogr2ogr -q -f GPKG " + gpkg + " " + path + " -nln " + layer).c_str()) == 0;
  }

 private:
  std::string path;
  FILE* file;
  int id = 0;
};

// The mean pixel value of a raster as gdalinfo computes it, or -1.
inline double GdalRasterMean(const std::string& raster) {
  double mean = -1;
  FILE* p = popen(("gdalinfo -stats " + raster + " 2>/dev/null").c_str(), "r");
  char line[512];
  while (p && std::fgets(line, sizeof line, p))
    if (const char* at = std::strstr(line, "STATISTICS_MEAN=")) mean = std::atof(at + 16);
  if (p) pclose(p);
  return mean;
}

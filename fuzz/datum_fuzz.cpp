// Earth-model tables and grid shift files: "ellips.txt", "datum.txt" and
// one grid file, the three parts of an input split at zero bytes, then
// datum lookups and shifts through the grid datums they define.
#include "base/low/environment.h"
#include "base/proj/datum.h"
#include "base/proj/datumshift.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    IMPSetZYQHome(fuzz::Scratch().c_str());
    return true;
  }();
  (void)once;
  // The grid comes last and keeps its zero bytes.
  std::string ellipsoids = fuzz::Part(data, size, 0), datums = fuzz::Part(data, size, 1);
  size_t gridAt = ellipsoids.size() + datums.size() + 2;
  fuzz::Put("etc/ellips.txt", ellipsoids);
  fuzz::Put("etc/datum.txt", datums);
  fuzz::Put("etc/grid.gsb", gridAt < size ? data + gridAt : data, gridAt < size ? size - gridAt : 0);
  FreeDatumTables();
  static const char* const kCodes[] = {"LONG/LAT D-01", "LONG/LAT D-02", "LONG/LAT D-03",
                                       "LONG/LAT D000", "LONG/LAT D001", "LONG/LAT E000"};
  static const double kPoints[][2] = {{-101.3, 41.1}, {-102.2, 40.3}, {174.5, -41.2}, {0, 0}, {-180, 90}};
  for (const char* from : kCodes)
    for (const char* to : {"LONG/LAT D000", "LONG/LAT D-02"})
      for (const auto& p : kPoints) {
        double lon, lat, h = 0;
        IMPTrap([&] { DatumShift(from, p[0], p[1], 0, to, &lon, &lat, &h); });
      }
  return 0;
}

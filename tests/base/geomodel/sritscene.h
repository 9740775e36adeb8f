// A satellite model of known parameters for the tests of the Toutin
// equations and of the sensor switch.
#pragma once

#include <cstdlib>

#include "base/gdb/sensor/ephemeris.h"
#include "base/geomodel/srit.h"

namespace sritscene {

// A pushbroom scene 830 km from the satellite, 6000 columns of 8.3 m
// looking 0.1 across the track, lines of 10 m, turned 0.2 rad from north,
// centred on (500000, 4000000).
struct SritModel {
  SRITInfo m{};
  explicit SritModel(int code, double tanAcross = 0.1) {
    double* p = m.Parameters;
    p[0] = 2 * 6378137.0;
    p[1] = 1e-5;
    p[2] = 1e-5;
    p[3] = 1e-9;
    p[4] = 3000;
    p[5] = 1e-9;
    p[6] = 0.999;
    p[7] = 1e-7;
    p[8] = 0.2;
    p[10] = 3000;
    p[11] = 10.0;
    p[12] = 830000;
    p[13] = 0.02;
    p[14] = tanAcross;
    p[15] = p[14] / p[6];
    p[9] = (p[14] * p[14] + 1) / (p[6] * p[12]) + 2 * (p[15] * p[15] + 1) / p[0];
    p[16] = 500000;
    p[17] = 4000000;
    m.SensorCode = code;
  }
  ~SritModel() {
    if (m.Orbit) {
      GDBSatEphemerisFree(m.Orbit);
      std::free(m.Orbit);
    }
  }
  SritModel(const SritModel&) = delete;
  SritModel& operator=(const SritModel&) = delete;
};

}  // namespace sritscene

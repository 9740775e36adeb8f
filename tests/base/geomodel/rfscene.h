// A rational-function model of known terms over a small geographic area,
// for the tests of the sensor switch and of the epipolar mappings.
#pragma once

#include <cstdio>

#include "base/geomodel/rfmodel.h"
#include "base/proj/gctpconv.h"

namespace rfscene {

// Ground within 0.1 degree of (-75, 45) and heights 0 to 1000 over a
// 1000 x 1000 image, sample along x and line along y. A second image of a
// stereo pair sees the normalised height as a shift of sampleByHeight
// samples and lineByHeight lines (in normalised units) and is turned by
// lineByX.
struct Rational {
  RFInfo* m = RFAllocate(nullptr, 20);
  explicit Rational(double sampleByHeight = 0, double lineByX = 0, double lineByHeight = 0) {
    const double p[10] = {-75, 0.1, 45, 0.1, 500, 500, 500, 500, 500, 500};
    for (int i = 0; i < 10; ++i) m->parameters[i] = p[i];
    m->sampleNumerator[1] = 1;
    m->sampleNumerator[3] = sampleByHeight;
    m->lineNumerator[2] = -1;
    m->lineNumerator[1] = lineByX;
    m->lineNumerator[3] = lineByHeight;
    m->sampleDenominator[0] = m->lineDenominator[0] = 1;
    m->imagePixels = m->imageLines = 1000;
    Geosys2ProjInfo(m->projection, "LONG/LAT E012", 0, 0, 1, 1);
    snprintf(m->geosys, 17, "%s", "LONG/LAT E012");
  }
  ~Rational() { RFDeallocate(m); }
  Rational(const Rational&) = delete;
  Rational& operator=(const Rational&) = delete;
};

}  // namespace rfscene

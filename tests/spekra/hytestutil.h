// Helpers the hyperspectral library's cases share: trapped failures, data
// set and window owners, transforms and an oracle check.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "spekra/hydatset.h"
#include "spekra/hyspec.h"
#include "spekra/hywinex.h"
#include "testsupport.h"

namespace hytest {

// The message of a failure that unwound to the trap, or "" when the body
// ran through.
template <class F>
std::string Failure(F&& body) {
  if (IMPTrap(body)) return "";
  return IMPErrString() ? IMPErrString() : "?";
}

// Frees a data set and closes the file it holds.
struct DataSetClose {
  void operator()(HYDataSet* ds) const {
    if (ds->GDBFile) GDBClose(ds->GDBFile);
    HYFree(ds);
  }
};
using DataSetOwner = std::unique_ptr<HYDataSet, DataSetClose>;

// A new native data set of `bands` 32-bit real bands.
inline DataSetOwner Created(const std::string& path, int width, int height, int bands) {
  ImageRegister();
  DataSetOwner ds(static_cast<HYDataSet*>(std::calloc(1, sizeof(HYDataSet))));
  ds->szFileName = strdup(path.c_str());
  ds->nXSize = width;
  ds->nYSize = height;
  ds->Sensor.nNumBands = bands;
  ds->pBandRefs = static_cast<HYBandRef*>(std::calloc(bands, sizeof(HYBandRef)));
  for (int i = 0; i < bands; ++i) ds->pBandRefs[i] = {1, -1, i + 1, GDB_CHAN_32R};
  EXPECT_TRUE(IMPTrap([&] { EXPECT_EQ(HYCreate(ds.get()), 0); }));
  return ds;
}

inline HYRadTrans* Trans(int quant, std::vector<float> gains, std::vector<float> offsets) {
  HYRadTrans* t = HYCreateRadTrans(static_cast<int>(gains.size()));
  t->eRadQuant = quant;
  for (size_t i = 0; i < gains.size(); ++i) {
    t->pafGains[i] = gains[i];
    t->pafOffsets[i] = offsets[i];
  }
  return t;
}

// An allocated explicit-sample window that frees itself.
struct Window : HYWinEx {
  Window(int intlv, int x, int y, int w, int h, std::vector<int> bands, int xi = 1, int yi = 1, int level = 0) {
    HYInitWinEx(this);
    eBandIntlv = intlv;
    nRadTransLev = level;
    nXOff = x;
    nYOff = y;
    nXSize = w;
    nYSize = h;
    SampDesc.nXSampleInt = xi;
    SampDesc.nYSampleInt = yi;
    SampDesc.nNumBands = static_cast<int>(bands.size());
    EXPECT_TRUE(IMPTrap([&] { EXPECT_EQ(HYAllocWinEx(this), 0); }));
    for (size_t b = 0; SampDesc.panBandMap && b < bands.size(); ++b) SampDesc.panBandMap[b] = bands[b];
  }
  ~Window() { HYFreeWinEx(this); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
};

struct SchemaFree {
  void operator()(HYSTSchema* s) const { HYFreeSTSchema(s); }
};
using SchemaOwner = std::unique_ptr<HYSTSchema, SchemaFree>;
struct SpecFree {
  void operator()(HYSpec* s) const { HYFreeSpec(s); }
};
using SpecOwner = std::unique_ptr<HYSpec, SpecFree>;

// A sensor of box bands at the centres given.
struct Sensor : HYSensor {
  std::vector<HYBandResp> resp;
  std::vector<int32_t> qual;
  explicit Sensor(std::vector<float> centres) {
    std::memset(static_cast<HYSensor*>(this), 0, sizeof(HYSensor));
    for (float c : centres) resp.push_back({HY_RT_BOX, c, 0, 0, 10.0f, 0, 0, nullptr});
    qual.assign(centres.size(), HY_BQ_PLOT);
    nNumBands = static_cast<int>(centres.size());
    pBandResp = resp.data();
    peBandQual = qual.data();
  }
  Sensor(const Sensor&) = delete;
  Sensor& operator=(const Sensor&) = delete;
};

// A schema without image fields measuring at the wavelengths given.
inline SchemaOwner SchemaOf(const std::vector<float>& wavelengths) {
  Sensor sensor(wavelengths);
  std::vector<int> bands;
  for (size_t i = 0; i < wavelengths.size(); ++i) bands.push_back(static_cast<int>(i));
  return SchemaOwner(HYSTSchemaFromProfile(&sensor, bands.data(), static_cast<int>(bands.size()), 0));
}

// Every strip one sample line: the task's memory is taken as unknown.
struct OneLineStrips {
  OneLineStrips() { setenv("ZYQ_RAM_HINT", "-1", 1); }
  ~OneLineStrips() { unsetenv("ZYQ_RAM_HINT"); }
};

// Whether /usr/bin/python3 has numpy (and GDAL when asked).
inline bool HavePython(bool gdal) {
  int status = -1;
  std::string imports = gdal ? "import numpy; from osgeo import gdal" : "import numpy";
  CommandOutput("/usr/bin/python3 -c '" + imports + "' 2>/dev/null", &status);
  return status == 0;
}

}  // namespace hytest

// The run-time binding of the outside atmospheric-correction library and
// the parameter record it works on. The record is ours, in named fields;
// only the binding would map it to the library's own layout. Where the
// library cannot be loaded (as on this platform) every call does nothing
// and the record still holds what the program puts into it, so a saved
// correction set-up reads back whole.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct AtcorParams {
  FILE* inputFile = nullptr;  // opened read-only when a set-up is read
  FILE* hazeFile = nullptr;   // the masks, opened "r+"
  FILE* cloudFile = nullptr;
  std::string hazeFileName, cloudFileName, inputFileName, calFileName;
  std::string atmFile, atmFileThermal;
  std::string elevationFile, slopeFile, aspectFile, skyFile, shadowFile;
  int32_t hazeDisplay = 0, cloudDisplay = 0;
  int32_t sensorType = 0;
  int32_t terrainType = 1;  // 1 flat, 2 rugged
  int32_t hazeMask = 0, cloudMask = 0, elevationMask = 0, skyMask = 0, slopeMask = 0, shadowMask = 0, aspectMask = 0;
  int32_t shadow = 0, slope = 0, sky = 0, aspect = 0;
  int32_t thermalChannel = 0;
  int32_t sensorId = 0;
  int32_t gainMode = 0;  // 1 applies the gain correction
  int32_t channelCount = 0;
  int32_t day = 0, month = 0, year = 0;
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t outBands = 0, inBands = 0;
  int32_t nADefP = 0, nADefS = 0, nTADef = 0;
  int32_t windowSize = 7;  // odd, at most 50
  int32_t bandsFound = 0;
  float adjacency = 0, pixelSize = 0, threshold1 = 0, threshold2 = 0, reflectanceRef = 0;
  float solarZenith = 0, solarAzimuth = 0, visibility = 0, altitude = 0;
  float distanceFactor = 1, eccentricity = 0.01673f;
  // Indexed by the sensor type; the entry goes with the sensor selection.
  std::vector<int32_t> sensorTable = std::vector<int32_t>(24, 0);
  // Indexed by the sensor identifier (0, 6 and 31 are kept in a project).
  std::vector<float> a0bb = std::vector<float>(32, 0.0f);
  // The day number at the start of each month, by month - 1.
  std::vector<float> monthStart{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // Per channel, channelCount entries each.
  std::vector<uint8_t> channelFlags;
  std::vector<float> channelWork, unitGains, gains, calibration, sensorType2Values;
  std::vector<int32_t> inChannels, outChannels;
};

using AtcorProgressFunc = int (*)(void* data, double fraction);

class ZYQ_API AtcorLib {
 public:
  AtcorLib();
  AtcorLib(const AtcorLib&) = delete;
  AtcorLib& operator=(const AtcorLib&) = delete;
  ~AtcorLib();

  // 1 when the library was found and an instance made.
  int IsLoaded() const { return loaded; }
  // Why the library could not be used ("" when it is loaded).
  const char* GetLoadError() const { return loadError.c_str(); }
  // The record the calls work on; never null.
  AtcorParams* GetParams() { return &params; }

  // Each of these does nothing while the library is not loaded.
  void ReadCal();
  void GainSet();
  void SelectSensor(int sensorType, int tableEntry);
  void FindBand();
  void Masking();
  void SetIMPProgFunc(AtcorProgressFunc func, void* data);

  // Makes every new binding (null: the plain one); a stand-in in tests.
  using Factory = AtcorLib* (*)();
  static void SetFactory(Factory factory);
  static AtcorLib* Create();

 private:
  AtcorParams params;
  int loaded = 0;
  std::string loadError;
};

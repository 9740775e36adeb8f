// The run-time binding of the outside atmospheric-correction library and
// the set-up the program keeps for it. The set-up is ours, in named
// fields; the library works on a parameter record of its own, which the
// binding hands out as it gets it. Where the library cannot be loaded
// every call does nothing and the set-up still holds what the program puts
// into it, so a saved correction set-up reads back whole.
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

// The binding loads the wrapper library by name when it is made, resolves
// its sixteen entry points and creates one library instance; every call
// then goes to its entry with the instance handle first. When the library,
// an entry point or the instance is missing, every call does nothing.
class ZYQ_API AtcorLib {
 public:
  AtcorLib();
  AtcorLib(const AtcorLib&) = delete;
  AtcorLib& operator=(const AtcorLib&) = delete;
  ~AtcorLib();

  // The wrapper's file as the platform names shared objects.
  static const char* LibraryFile();

  // 1 when every entry point was found and an instance made.
  int IsLoaded() const { return loaded; }
  // Why the library could not be used ("" when it is loaded).
  const char* GetLoadError() const { return loadError.c_str(); }
  // The set-up the program fills and keeps in a project; never null.
  AtcorParams* GetSetup() { return &setup; }
  // The library's own parameter record, or null when it cannot be asked.
  void* GetParams();

  void Run();
  void Reset();
  void ReadCal();
  void GainSet();
  void SelectSensor(int sensorType, int tableEntry);
  void ChangeSensor();
  void Sunny(double a1, double a2, double a3, double a4, double a5, double a6, float a7, float* result1,
             double* result2);
  void FindBand();
  void Masking();
  void Spectrum();
  void Spectrum3();
  void SetIMPProgFunc(AtcorProgressFunc func, void* data);

  // Makes every new binding (null: the plain one); a stand-in in tests.
  using Factory = AtcorLib* (*)();
  static void SetFactory(Factory factory);
  static AtcorLib* Create();

 private:
  using Create_t = int (*)();
  using Handle_t = void (*)(int);
  using SelectSensor_t = void (*)(int, int, int);
  using Sunny_t = void (*)(int, double, double, double, double, double, double, float, float*, double*);
  using GetParams_t = void* (*)(int);
  using SetProgress_t = void (*)(int, AtcorProgressFunc, void*);

  AtcorParams setup;
  int handle = 0;
  int loaded = 0;
  std::string loadError;
  Create_t create = nullptr;
  Handle_t destroy = nullptr;
  Handle_t run = nullptr, reset = nullptr, readCal = nullptr, gainSet = nullptr;
  SelectSensor_t selectSensor = nullptr;
  Handle_t changeSensor = nullptr;
  void* readSensor = nullptr;
  Sunny_t sunny = nullptr;
  Handle_t findBand = nullptr, masking = nullptr, spectrum = nullptr, spectrum3 = nullptr;
  GetParams_t getParams = nullptr;
  SetProgress_t setProgress = nullptr;
};

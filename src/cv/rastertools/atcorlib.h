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

// The sensor description the library fills when the block is made and on
// every sensor selection: one entry per sensor it knows.
struct AtcorSensor {
  std::string name;            // as the sensor menu shows it
  std::string atmDir, calDir;  // sub-folders of the atmosphere and calibration libraries
  std::string atmPrefix;       // two letters; "hy" marks a hyperspectral sensor
  std::string tiltCodes;       // blank-separated two-character tokens
  float pixelSize = 0;         // default, metres
  int32_t bandRows = 0;        // bands the band table shows
  int32_t gainFlag = 0;
  // What a selection of the sensor makes current in the block.
  int32_t id = 0, bandCount = 0, tiltCapable = 0;
  int32_t hazeBand = 0, redBand = 0, nirBand = 0, firstThermalBand = 0, lastThermalBand = 0;
  std::vector<float> bandCentres;
};

// Everything that passes between the correction panels and the library.
// Per-band vectors hold bandCount entries; entry i belongs to band i + 1.
struct AtcorParams {
  // Files, handles and names.
  FILE* inputFile = nullptr;  // opened read-only when a set-up is read
  FILE* correctedFile = nullptr;
  FILE* hazeFile = nullptr;  // the masks, opened "r+"; cloudFile may be the same handle
  FILE* cloudFile = nullptr;
  FILE* valueAddedFile = nullptr;
  FILE* visibilityFile = nullptr;
  FILE* libraryTempFile = nullptr;
  int32_t libraryTempOwned = 0;
  std::string correctedFileName, hazeFileName, cloudFileName, valueAddedFileName, visibilityFileName, inputFileName;
  std::string calibrationFile, atmosphereFile, thermalAtmosphereFile;
  std::string elevationFile, slopeFile, aspectFile, skyViewFile, shadowFile;
  int32_t hazeIsTemporary = 0, cloudIsTemporary = 0;  // display-only masks, deleted when released
  int32_t hazeSegment = 0, cloudSegment = 0;          // bitmap segments; 0 none
  int32_t visibilityChannel = 0;
  int32_t elevationChannel = 0, skyViewChannel = 0, slopeChannel = 0, shadowChannel = 0, aspectChannel = 0;

  // Modes and choices.
  int32_t previousMaskMode = -1, maskMode = -1;
  int32_t sensorIndex = 0;
  int32_t terrainType = 1;     // 1 flat, 2 rugged
  int32_t correctionType = 1;  // 1 constant, 2 spatially varying atmosphere
  int32_t hazeThickness = 2, hazeMaskSize = 2;
  int32_t thermalOn = 0;
  int32_t surfaceEmissivity = 0, visibilityFromFile = 0, laiEquation = 1, maskState = 0;
  int32_t shadowMode = 0, slopeMode = 0, skyViewMode = 0, aspectMode = 0;
  int32_t brdfFunction = 0, terrainIterations = 3;

  // Bands.
  int32_t bandCount = 0;
  int32_t outputBandCount = 0, inputBandCount = 0;
  std::vector<uint8_t> noDataFlags;
  std::vector<float> noDataValues;
  std::vector<float> gains;  // 1.0 by default, one per band
  std::vector<int32_t> inputChannels, outputNumbers;
  std::vector<float> bandCentres, gainSettings, calibrationC1, terrainBandValues;

  // The sensor description and the chosen sensor's bands.
  std::vector<AtcorSensor> sensors;
  int32_t hazeBand = 0, redBand = 0, nirBand = 0, firstThermalBand = 0, lastThermalBand = 0;
  int32_t gainFlag = 0;  // 1 applies the gain correction
  int32_t tiltCapable = 0;
  int32_t sensorId = 0;
  // Indexed by the sensor index; the entry goes with the sensor selection.
  std::vector<int32_t> sensorTable = std::vector<int32_t>(24, 0);
  // The radiance-to-temperature factor k0, by sensor id (0, 6 and 31 have one).
  std::vector<float> thermalCalibration = std::vector<float>(32, 0.0f);
  // The day number at the start of each month, by month - 1.
  std::vector<float> monthStartDays{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

  // Scene and atmosphere.
  float adjacencyKm = 0, pixelSize = 0, outputScale = 10.0f;
  float sunDistanceFactor = 1, eccentricity = 0.01673f;
  int32_t day = 0, month = 0, year = 0;
  int32_t aerosolIndex = 0, seasonIndex = 0, thermalAtmosphereIndex = 0;
  int32_t adjacencyWindow = 7;  // odd, at most 50
  int32_t bandsFound = 0;
  float solarZenith = 0, solarAzimuth = 0, visibilityKm = 0, elevationKm = 0, elevationStep = 1.0f;
  int32_t imageWidth = 0, imageHeight = 0;

  // Reference pixels and found bands.
  int32_t hazeBandFound = 0, redBandFound = 0, nirBandFound = 0;
  int32_t referencePointCount = 0, referenceLock1 = 0, referenceLock2 = 0;
  float threshold1 = 0, threshold2 = 0, redReflectance = 0;

  // Value-added products, heat fluxes and BRDF.
  int32_t wantSavi = 0, wantLai = 0, wantFpar = 0, wantAlbedo = 0, wantAbsorbedSolar = 0, wantThermalFlux = 0,
          wantGroundHeat = 0, wantLatentHeat = 0, wantSensibleHeat = 0, wantNetRadiation = 0;
  int32_t productCount = 0, valueAddedCreated = 0;
  float laiA0 = 0, laiA1 = 0, laiA2 = 0, fparA = 0, fparB = 0, fparC = 0;
  float airTemperature = 0, airTemperatureElevationKm = 0, temperatureGradient = 0, waterVapourPressure = 0;
  float brdfThresholdAngle = 0, brdfLowerBound = 0;
};

// The day of the year of the block's date, then its eccentricity and sun
// distance factor.
ZYQ_API int AtcorDayOfYear(const AtcorParams& p);
ZYQ_API void AtcorSetSunDistance(AtcorParams& p);
// The adjacency window in pixels for a pixel size in metres: odd, at most
// 50; 0 for a pixel size that is not above 0, which the caller refuses.
ZYQ_API int AtcorAdjacencyWindow(double pixelSize);
// Divides each band's calibration coefficient by its gain setting (2^(v/2)
// for the sensors that give theirs in half stops).
ZYQ_API void AtcorDivideByGains(AtcorParams& p);
// Kilometres from a length in the unit of the units menu (0 Meter, 1 Km,
// 2 Feet).
ZYQ_API double AtcorKilometres(double value, int unit);
// 4.0 for 8-bit unsigned output, 10.0 for any other pixel type.
ZYQ_API float AtcorOutputScale(int pixelType);
// Sizes the per-band arrays for the chosen sensor: no-data flags and values
// made anew, the gains 1.0 when the sensor has gain settings, the library's
// arrays grown to bandCount.
ZYQ_API void AtcorResetBandArrays(AtcorParams& p);

using AtcorProgressFunc = int (*)(void* data, double fraction);

// The fields of the library's own parameter record that a spectrum is made
// from, in the record's order; the wrapper lays its record out so.
struct AtcorLibRecord {
  int32_t mode;              // 1 selects the first spectrum function
  int32_t temperatureCount;  // above 0: a temperature is given
  int32_t inputBandCount;    // band means the caller supplies
  float temperature;         // degrees Celsius
  float* outputWavelengths;  // micrometres
  float* outputValues;
  float* inputMeans;  // set by the caller for one spectrum function call
  int32_t outputCount;
  int32_t regionXSize, regionXOffset, regionYOffset;
};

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
  AtcorLibRecord* GetRecord() { return static_cast<AtcorLibRecord*>(GetParams()); }

  void Run();
  void Reset();
  void ReadCal();
  void GainSet();
  // The library's selection; a sensor the description lists then becomes
  // the block's current one (id, bands, thermal bands, tilt).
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

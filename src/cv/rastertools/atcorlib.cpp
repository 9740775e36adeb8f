// The binding of the atmospheric-correction wrapper library: its entry points resolved by name in a fixed
// order, one library instance, and calls that do nothing while any of it is missing.
#include "cv/rastertools/atcorlib.h"

#include <cmath>

#include "base/low/debug.h"
#include "base/low/symbols.h"

namespace {
// Read by Create alone, so a binding constructed directly never passes through it. Null, the
// starting value, stands for the plain binding.
AtcorLib::Factory gFactory = nullptr;

// The wrapper is "hazefix.DLL" where it comes from; a shared object here.
constexpr char kLibraryFile[] = "libhazefix.so";
}  // namespace

const char* AtcorLib::LibraryFile() { return kLibraryFile; }

AtcorLib::AtcorLib() {
  // In the order the library's own start-up expects; the first that is
  // missing ends the search.
  struct Entry {
    const char* name;
    // The address of the member that receives the entry point. Viewing them all as void** lets
    // pointers of different function types share one table.
    void** slot;
  } const entries[] = {
      {"ATCOR_Create", reinterpret_cast<void**>(&create)},
      {"ATCOR_Destroy", reinterpret_cast<void**>(&destroy)},
      {"ATCOR_Run", reinterpret_cast<void**>(&run)},
      {"ATCOR_Reset", reinterpret_cast<void**>(&reset)},
      {"ATCOR_ReadCal", reinterpret_cast<void**>(&readCal)},
      {"ATCOR_GainSet", reinterpret_cast<void**>(&gainSet)},
      {"ATCOR_SelectSensor", reinterpret_cast<void**>(&selectSensor)},
      {"ATCOR_ChangeSensor", reinterpret_cast<void**>(&changeSensor)},
      {"ATCOR_ReadSensor", &readSensor},
      {"ATCOR_Sunny", reinterpret_cast<void**>(&sunny)},
      {"ATCOR_FindBand", reinterpret_cast<void**>(&findBand)},
      {"ATCOR_Masking", reinterpret_cast<void**>(&masking)},
      {"ATCOR_Spectrum", reinterpret_cast<void**>(&spectrum)},
      {"ATCOR_Spectrum3", reinterpret_cast<void**>(&spectrum3)},
      {"ATCOR_GetParams", reinterpret_cast<void**>(&getParams)},
      {"ATCOR_SetIMPProgFunc", reinterpret_cast<void**>(&setProgress)},
  };
  // Each slot is written even when the lookup gives null. Entries ahead of a missing one stay
  // resolved and later ones keep null, but handle is still 0, and the calls below test it first.
  for (const Entry& entry : entries) {
    *entry.slot = IMPGetSymbol(kLibraryFile, entry.name);
    if (*entry.slot) continue;
    // The table begins with ATCOR_Create, so a failure here may mean that the whole library is
    // absent. Its message therefore names both causes.
    if (entry.slot == reinterpret_cast<void**>(&create))
      loadError = std::string("The shared object or DLL ") + kLibraryFile +
                  " could not be located or its entry point ATCOR_Create.";
    else
      loadError = std::string("The ") + kLibraryFile + " could not be located or its entry point " + entry.name + ".";
    DebugOver(1, "%s\n", loadError.c_str());
    return;
  }
  // An instance is asked for only once the whole table has resolved. A handle of 0 counts as
  // failure, and the destructor then has nothing to give back.
  handle = create();
  if (handle == 0) {
    loadError = "Could not create ATCOR object.";
    DebugOver(1, "%s\n", loadError.c_str());
    return;
  }
  loaded = 1;
}

// The instance goes with the binding that made it.
AtcorLib::~AtcorLib() {
  if (handle && destroy) destroy(handle);
}

void* AtcorLib::GetParams() { return handle && getParams ? getParams(handle) : nullptr; }

void AtcorLib::Run() {
  if (handle && run) run(handle);
}
void AtcorLib::Reset() {
  if (handle && reset) reset(handle);
}
void AtcorLib::ReadCal() {
  if (handle && readCal) readCal(handle);
}
void AtcorLib::GainSet() {
  if (handle && gainSet) gainSet(handle);
}
// The library selects first, then sensorType picks the entry of setup.sensors that becomes
// current. With 3 sensors listed, a sensorType of 3 leaves the earlier sensor's values in place,
// as does an entry without bands.
void AtcorLib::SelectSensor(int sensorType, int tableEntry) {
  if (handle && selectSensor) selectSensor(handle, sensorType, tableEntry);
  if (sensorType < 0 || sensorType >= static_cast<int>(setup.sensors.size())) return;
  const AtcorSensor& sensor = setup.sensors[static_cast<size_t>(sensorType)];
  if (sensor.bandCount <= 0) return;
  setup.sensorId = sensor.id;
  setup.bandCount = sensor.bandCount;
  setup.tiltCapable = sensor.tiltCapable;
  setup.hazeBand = sensor.hazeBand;
  setup.redBand = sensor.redBand;
  setup.nirBand = sensor.nirBand;
  setup.firstThermalBand = sensor.firstThermalBand;
  setup.lastThermalBand = sensor.lastThermalBand;
  setup.bandCentres = sensor.bandCentres;
  // Brings the list to exactly bandCount entries: 4 bands with 3 known centres get 0.0 as the
  // fourth, and surplus centres are cut off.
  setup.bandCentres.resize(static_cast<size_t>(sensor.bandCount), 0.0f);
}
void AtcorLib::ChangeSensor() {
  if (handle && changeSensor) changeSensor(handle);
}
void AtcorLib::Sunny(double a1, double a2, double a3, double a4, double a5, double a6, float a7, float* result1,
                     double* result2) {
  if (handle && sunny) sunny(handle, a1, a2, a3, a4, a5, a6, a7, result1, result2);
}
void AtcorLib::FindBand() {
  if (handle && findBand) findBand(handle);
}
void AtcorLib::Masking() {
  if (handle && masking) masking(handle);
}
void AtcorLib::Spectrum() {
  if (handle && spectrum) spectrum(handle);
}
void AtcorLib::Spectrum3() {
  if (handle && spectrum3) spectrum3(handle);
}
// The data pointer goes through untouched, so it must outlive the registration. The mask panel
// passes nulls again before its progress object goes.
void AtcorLib::SetIMPProgFunc(AtcorProgressFunc func, void* data) {
  if (handle && setProgress) setProgress(handle, func, data);
}

void AtcorLib::SetFactory(Factory factory) { gFactory = factory; }

AtcorLib* AtcorLib::Create() { return gFactory ? gFactory() : new AtcorLib(); }

// Counts with the 365-day table: 1 March gives 59 + 1 = 60. A month outside 1..12 is taken as
// January, while the day is added unchecked.
int AtcorDayOfYear(const AtcorParams& p) {
  const int month = p.month >= 1 && p.month <= static_cast<int>(p.monthStartDays.size()) ? p.month : 1;
  return static_cast<int>(p.monthStartDays[month - 1]) + p.day;
}

void AtcorSetSunDistance(AtcorParams& p) {
  p.eccentricity = 0.01673f;
  // The sine runs through one period in 365 days and is zero at day 93.5, so the factor stays
  // between 0.98327 and 1.01673.
  p.sunDistanceFactor = static_cast<float>(1.0 + 0.01673 * std::sin((AtcorDayOfYear(p) - 93.5) * 0.01721420632103996));
}

// The number of whole pixels in 1000 metres, made odd. A size of 30 gives 33.3, so 33; a size of
// 25 gives 40, so 41.
int AtcorAdjacencyWindow(double pixelSize) {
  // A pixel size left empty reads as 0: no window comes from it.
  if (!(pixelSize > 0)) return 0;
  const double pixels = 1000.0 / pixelSize;
  // The comparison comes before the cast, so the huge quotient of a tiny pixel size never reaches
  // the conversion to int.
  int window = pixels >= 50 ? 50 : static_cast<int>(pixels);
  if (window % 2 == 0) ++window;
  return window > 50 ? 50 : window;
}

// Works in place, so a second call divides again. Bands without a gain setting are divided by 1,
// and a gain of 0 leaves the coefficient alone. For sensor 4 a setting of 2 becomes 2^1 = 2 and
// halves the coefficient.
void AtcorDivideByGains(AtcorParams& p) {
  const size_t n = p.bandCount > 0 ? static_cast<size_t>(p.bandCount) : 0;
  std::vector<float> gains(n, 1.0f);
  for (size_t i = 0; i < n && i < p.gainSettings.size(); ++i) gains[i] = p.gainSettings[i];
  if (p.sensorId == 4 || p.sensorId == 15)
    for (float& g : gains) g = std::pow(2.0f, g * 0.5f);
  p.calibrationC1.resize(n, 0.0f);
  for (size_t i = 0; i < n; ++i)
    if (gains[i] != 0) p.calibrationC1[i] /= gains[i];
}

// 1000 feet give 0.3048. A unit other than 0 or 2 returns the value unchanged, as kilometres.
double AtcorKilometres(double value, int unit) {
  return unit == 0 ? value * 0.001 : unit == 2 ? value * 0.3048 * 0.001 : value;
}

float AtcorOutputScale(int pixelType) { return pixelType == 1 ? 4.0f : 10.0f; }

void AtcorResetBandArrays(AtcorParams& p) {
  const size_t n = p.bandCount > 0 ? static_cast<size_t>(p.bandCount) : 0;
  p.noDataFlags.assign(n, 0);
  p.noDataValues.assign(n, 0.0f);
  // With gain settings every gain starts again at 1.0. Without them the resize below keeps the
  // present gains and fills only added bands with 1.0.
  if (p.gainFlag > 0) p.gains.assign(n, 1.0f);
  p.gains.resize(n, 1.0f);
  // Unlike the no-data arrays, these keep the entries they have: a larger sensor adds zeros and a
  // smaller one cuts the tail.
  for (std::vector<int32_t>* v : {&p.inputChannels, &p.outputNumbers}) v->resize(n, 0);
  for (std::vector<float>* v : {&p.bandCentres, &p.gainSettings, &p.calibrationC1}) v->resize(n, 0.0f);
}

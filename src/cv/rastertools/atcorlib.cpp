// The binding of the atmospheric-correction wrapper library: its entry points resolved by name in a fixed
// order, one library instance, and calls that do nothing while any of it is missing.
#include "cv/rastertools/atcorlib.h"

#include "base/low/debug.h"
#include "base/low/symbols.h"

namespace {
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
  for (const Entry& entry : entries) {
    *entry.slot = IMPGetSymbol(kLibraryFile, entry.name);
    if (*entry.slot) continue;
    if (entry.slot == reinterpret_cast<void**>(&create))
      loadError = std::string("The shared object or DLL ") + kLibraryFile +
                  " could not be located or its entry point ATCOR_Create.";
    else
      loadError = std::string("The ") + kLibraryFile + " could not be located or its entry point " + entry.name + ".";
    DebugOver(1, "%s\n", loadError.c_str());
    return;
  }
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
void AtcorLib::SelectSensor(int sensorType, int tableEntry) {
  if (handle && selectSensor) selectSensor(handle, sensorType, tableEntry);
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
void AtcorLib::SetIMPProgFunc(AtcorProgressFunc func, void* data) {
  if (handle && setProgress) setProgress(handle, func, data);
}

void AtcorLib::SetFactory(Factory factory) { gFactory = factory; }

AtcorLib* AtcorLib::Create() { return gFactory ? gFactory() : new AtcorLib(); }

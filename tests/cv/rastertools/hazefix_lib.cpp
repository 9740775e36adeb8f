// A stand-in for the atmospheric-correction wrapper library: every entry
// point writes its name and the handle it was given into a log that the
// binding's tests read back. Built once whole, once without
// "ATCOR_Spectrum3" and once with a creation that fails.
#include <string>

#include "cv/rastertools/atcorlib.h"

#define STUB extern "C" __attribute__((visibility("default")))

namespace {
constexpr int kHandle = 42;
std::string gLog;
// The library's parameter record, as far as the tests need one: the
// spectrum fields first, laid out as the binding reads them.
struct Record {
  AtcorLibRecord spectrum{};
  int magic = 0x4a7c;
} gRecord;
float gWavelengths[64], gValues[64];

// The spectrum functions answer one sample per mean: at 0.4, 0.41, ...
// micrometres, the mean times the factor.
void MakeSpectrum(float factor) {
  AtcorLibRecord& r = gRecord.spectrum;
  r.outputCount = r.inputMeans && r.inputBandCount > 0 && r.inputBandCount <= 64 ? r.inputBandCount : 0;
  r.outputWavelengths = gWavelengths;
  r.outputValues = gValues;
  for (int i = 0; i < r.outputCount; ++i) {
    gWavelengths[i] = 0.4f + 0.01f * static_cast<float>(i);
    gValues[i] = r.inputMeans[i] * factor;
  }
}

void Log(const char* entry, int handle) { gLog += std::string(entry) + ":" + std::to_string(handle) + ";"; }
}  // namespace

STUB const char* HazefixCalls() { return gLog.c_str(); }
STUB void* HazefixRecord() { return &gRecord; }

STUB int ATCOR_Create() {
  gLog += "Create;";
#ifdef HAZEFIX_CREATE_FAILS
  return 0;
#else
  return kHandle;
#endif
}
STUB void ATCOR_Destroy(int handle) { Log("Destroy", handle); }
STUB void ATCOR_Run(int handle) { Log("Run", handle); }
STUB void ATCOR_Reset(int handle) { Log("Reset", handle); }
STUB void ATCOR_ReadCal(int handle) { Log("ReadCal", handle); }
STUB void ATCOR_GainSet(int handle) { Log("GainSet", handle); }
STUB void ATCOR_SelectSensor(int handle, int type, int entry) {
  Log("SelectSensor", handle);
  gLog += std::to_string(type) + "," + std::to_string(entry) + ";";
}
STUB void ATCOR_ChangeSensor(int handle) { Log("ChangeSensor", handle); }
STUB void ATCOR_ReadSensor(int handle) { Log("ReadSensor", handle); }
STUB void ATCOR_Sunny(int handle, double a1, double a2, double a3, double a4, double a5, double a6, float a7,
                      float* result1, double* result2) {
  Log("Sunny", handle);
  gLog += std::to_string(a1 + a2 + a3 + a4 + a5 + a6 + a7) + ";";
  if (result1) *result1 = 2.5f;
  if (result2) *result2 = -1.0;
}
STUB void ATCOR_FindBand(int handle) { Log("FindBand", handle); }
STUB void ATCOR_Masking(int handle) { Log("Masking", handle); }
STUB void ATCOR_Spectrum(int handle) {
  Log("Spectrum", handle);
  MakeSpectrum(0.5f);
}
#ifndef HAZEFIX_WITHOUT_SPECTRUM3
STUB void ATCOR_Spectrum3(int handle) {
  Log("Spectrum3", handle);
  MakeSpectrum(0.25f);
}
#endif
STUB void* ATCOR_GetParams(int handle) {
  Log("GetParams", handle);
  return &gRecord;
}
STUB void ATCOR_SetIMPProgFunc(int handle, int (*progress)(void*, double), void* data) {
  Log("SetIMPProgFunc", handle);
  if (progress) progress(data, 0.5);
}

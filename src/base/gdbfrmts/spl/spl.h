// Binary spectral libraries (format 29, "SPL"): big-endian files of 1536-byte records shown as one table with a
// record per spectrum and a field per wavelength; the reading and writing of one spectrum with its continuations.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

enum { SPL_FORMAT = 29, SPL_RECORD_BYTES = 1536, SPL_MAX_CHANNELS = 4852 };

// Reads the spectrum of a record (number & 0x7FFFFF) and its continuation records into `values`, which holds
// SPL_MAX_CHANNELS floats; 1, or 0 for a continuation or text record. With `swap` the numbers are big-endian.
ZYQ_API int SpecRead(FILE* fp, int record, float* values, int* channels, int* wavelengthRecord, int* resolutionRecord,
                     float* normalization, int swap);
// Writes a spectrum record and its continuation records; `work` is a buffer of SPL_RECORD_BYTES. With `noHeader`
// the title, record numbers and normalization factor are not written. 1 when all records were written.
ZYQ_API int SpecWrite(FILE* fp, int record, const float* values, int channels, int wavelengthRecord,
                      int resolutionRecord, double normalization, const char* manualHistory, const char* title,
                      int noHeader, uint8_t* work);

ZYQ_API void SPCBRegister();

// The Envisat product file reader: the main and specific product headers as keys and values, the data set
// descriptors, and whole data set records.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

struct EnvisatFile;

enum EnvisatFile_HeaderFlag { MPH = 0, SPH = 1 };

// Reads the headers of a product ("r" only): 0 and *self set, or 1 with
// *self null when the file is no Envisat product or its header sizes do
// not fit the file.
ZYQ_API int EnvisatFile_Open(EnvisatFile** self, const char* filename, const char* mode);
ZYQ_API void EnvisatFile_Close(EnvisatFile* self);
// The index of the data set descriptor whose name (trailing blanks left
// out) is `name`, compared without regard to case; -1 when none is.
ZYQ_API int EnvisatFile_GetDatasetIndex(EnvisatFile* self, const char* name);
// The descriptor's fields; any output may be null. The texts stay owned
// by the reader. 0, or 1 for an index past the descriptors.
ZYQ_API int EnvisatFile_GetDatasetInfo(EnvisatFile* self, int index, const char** name, const char** type,
                                       const char** filename, int64_t* offset, int64_t* size, int* records,
                                       int* recordSize);
// Reads record `record` (from 0) of the data set into a buffer of its
// record size: 0, or 1 for an index outside it or a short read.
ZYQ_API int EnvisatFile_ReadDatasetRecord(EnvisatFile* self, int index, int record, void* buffer);
// The key of entry `index` of a header, null past its end.
ZYQ_API const char* EnvisatFile_GetKeyByIndex(EnvisatFile* self, EnvisatFile_HeaderFlag header, int index);
// A key's value, quotes and a trailing "<unit>" left out; `fallback` when
// the header has no such key (case is ignored).
ZYQ_API const char* EnvisatFile_GetKeyValueAsString(EnvisatFile* self, EnvisatFile_HeaderFlag header, const char* key,
                                                    const char* fallback);
ZYQ_API int EnvisatFile_GetKeyValueAsInt(EnvisatFile* self, EnvisatFile_HeaderFlag header, const char* key,
                                         int fallback);

// Segments, the typed and length-prefixed runs of words of which a
// component file is made, and disk arrays, a paged view of fixed-size
// elements stored in a component file.
#pragma once

#include "base/gdbfrmts/mavro/gdacomp.h"

#include <cstdint>

struct SegHandle {
  MavroFile* file;
  int32_t address;
  int16_t type;  // as stored, negative when deleted
  int32_t deleted;
  int16_t level;
  int32_t length;  // words, header included
  int32_t link;
  int16_t stamp;
  uint8_t* data;  // the data words in file order, owned
  int32_t dataWords;
};

// 7 for the types with a 32-bit length (3500 to 3799), else 6.
int gdaSegHeaderWords(int type);
int gdaSegCreate(MavroFile* file, int type, int32_t dataWords, SegHandle* handle);
int gdaSegReadHeader(MavroFile* file, int32_t address, int expectedType, SegHandle* handle);
int gdaElemReadHeader(MavroFile* file, int32_t address, SegHandle* handle);
int gdaSegAllocData(SegHandle* handle, int32_t words);
int gdaSegReadData(SegHandle* handle, int32_t offset, int32_t words);
int gdaSegReadAll(MavroFile* file, int32_t address, int expectedType, SegHandle* handle);
int gdaSegWriteHeader(SegHandle* handle);
int gdaSegWrite(SegHandle* handle);
int gdaSegWriteData(SegHandle* handle, int32_t offset, int32_t words, const void* source);
// Rewrites the first `words` data words of a stored segment in place: a
// data buffer in file order that must fit the stored length.
int gdaSegRewrite(MavroFile* file, int32_t address, int type, const void* data, int32_t words);
int gdaSegDelete(MavroFile* file, int32_t address, int expectedType);
void gdaSegRelease(SegHandle* handle);
// A cursor on the handle's data buffer in its file's byte order.
GdaCursor gdaSegCursor(SegHandle* handle);

enum { GDA_DISK_ARRAY_BUFFER = 32768 };

struct DiskArray {
  MavroFile* file;
  int32_t start;  // word address of element 0
  int32_t size;   // bytes per element
  int32_t count;
  int32_t first;  // elements held in the buffer; first 1, last 0: none
  int32_t last;
  int32_t page;
  uint8_t* buffer;
  int32_t bufferBytes;
  int32_t perPage;
  int32_t dirty;
};

int gdaDiskArrayOpen(DiskArray** array, MavroFile* file, int32_t start, int32_t size, int32_t count);
int gdaDiskArrayElement(DiskArray* array, int32_t index, void** pointer);
int gdaDiskArrayElementForWrite(DiskArray* array, int32_t index, void** pointer);
int gdaDiskArrayGetInt(DiskArray* array, int32_t index, int32_t* value);
int gdaDiskArrayPutInt(DiskArray* array, int32_t index, int32_t value);
int gdaDiskArrayFlush(DiskArray* array);
int gdaDiskArrayCopy(DiskArray* source, DiskArray* target);
int gdaDiskArrayClose(DiskArray** array);
// The word length of page p.
int32_t gdaDiskArrayPageWords(const DiskArray* array, int32_t page);

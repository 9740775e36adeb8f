// The floor of the map-file library: status codes and the last-error
// record, zeroed and tracked memory blocks, and word-addressed files.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Library statuses: 0 is success; every failure leaves its details in the
// last-error record.
enum GdaStatus {
  gdaNoErr = 0,
  gdaOpenErr = 1,
  gdaCloseErr = 2,
  gdaFileNotExistErr = 3,
  gdaNameErr = 4,
  gdaReadErr = 5,
  gdaReadPastEndErr = 6,
  gdaSegTypeErr = 7,
  gdaSegPtrErr = 8,
  gdaMemAllocErr = 9,
  gdaNoSuchObjectErr = 10,
  gdaExitScan = 11,
  gdaNotImplementedErr = 12,
  gdaParamErr = 13,
  gdaCantGetEOFErr = 14,
  gdaBadFileLengthErr = 15,
  gdaNotOpenForWriteErr = 16,
  gdaCantSeekToAddressErr = 17,
  gdaWriteErr = 18,
  gdaBadAddInfoErr = 19,
  gdaUnknownAddInfoRecTypeErr = 20,
  gdaBadAddInfoLengthErr = 21,
  gdaBufferTooSmallErr = 22,
  gdaBadRasterDataErr = 23,
  gdaGeneralErr = 24,
  gdaFileAlreadyExistsErr = 25,
  gdaCreateErr = 26,
  gdaInconsistentErr = 27,
  gdaMemCorruptErr = 28,
  gdaDuplicateNameErr = 29,
  gdaInvalidStructErr = 30,
  gdaObjectAllocErr = 31,
  gdaObjectExistErr = 32,
  gdaNotEnoughDataErr = 33,
  gdaBadPixelValueErr = 34,
  gdaSequenceErr = 35,
  gdaCantOpenTempFileErr = 36,
  gdaRasterSizeErr = 37,
  gdaRasterOpenErr = 38,
  gdaUnsupportedConversionErr = 39,
  gdaLastError = 40
};

// Kinds of map objects; they also number the name tables.
enum GdaObjectKind {
  gdaKindCLUT = 0,
  gdaKindTLUT = 1,
  gdaKindLineIndex = 2,
  gdaKindTextIndex = 3,
  gdaKindPointIndex = 4,
  gdaKindView = 5,
  gdaKindDBView = 6,
  gdaKindDBRecord = 7,
  gdaKindVecLevel = 8,
  gdaKindPolygonCover = 9,
  gdaKindReferenceCover = 10,
  gdaKindSurfaceCover = 11,
  gdaKindPolygonTable = 12,
  gdaKindPointTable = 13,
  gdaKindVectorTable = 14,
  gdaKindTableAttribute = 15,
  gdaKindTableRecord = 16,
  gdaKindUnknown = 17,
  gdaKindCount = 18
};

// Kinds of the arguments of the last-error record.
enum GdaArgKind { gdaArgShort = 0, gdaArgLong = 1, gdaArgText = 2, gdaArgKind = 3, gdaArgReal = 4 };

enum { GDA_ERROR_ARGS = 16, GDA_ERROR_TEXT = 200 };

struct GdaErrorArg {
  int32_t kind;
  int32_t value;  // the number, or for texts and reals the offset in the text area
};

struct GdaErrorRecord {
  int32_t code;
  int16_t argCount;
  int16_t textUsed;
  GdaErrorArg args[GDA_ERROR_ARGS];
  char text[GDA_ERROR_TEXT];
};

ZYQ_API const char* gdaErrorName(int code);
// The name of an object kind, null outside 0 to 17.
ZYQ_API const char* gdaKindName(int kind);
// The process's record, null while there is none.
ZYQ_API const GdaErrorRecord* gdaErrorState();
ZYQ_API void gdaErrorStateInit();
ZYQ_API void gdaErrorStateFree();
ZYQ_API int gdaSetError(int code);
ZYQ_API int gdaClearError();
// Appends an argument while fewer than sixteen are held; texts and reals
// take what is left of the text area and are cut to it.
ZYQ_API void gdaAddErrorArg(int kind, int32_t value);
ZYQ_API void gdaAddErrorArg(int kind, const char* text);
ZYQ_API void gdaAddErrorArg(int kind, double value);
// " { code, name, arguments... }" cut to the buffer; empty with no record.
ZYQ_API void gdaFormatError(char* buffer, int size);

// Raisers: each sets the code, appends the arguments and answers the code.
ZYQ_API int gdaRaise(int code);
ZYQ_API int gdaRaiseText(int code, const char* text);
ZYQ_API int gdaRaiseLong(int code, int32_t value);
ZYQ_API int gdaRaiseLong2(int code, int32_t first, int32_t second);
ZYQ_API int gdaRaiseShortLong(int code, int16_t first, int32_t second);
ZYQ_API int gdaRaiseTextLong2(int code, const char* text, int32_t first, int32_t second);
ZYQ_API int gdaRaiseKind(int code, int kind);
ZYQ_API int gdaRaiseKindLong(int code, int kind, int32_t number);
ZYQ_API int gdaRaiseKindText(int code, int kind, const char* text);

// ---- memory ----

ZYQ_API int gdaAlloc(void** p, size_t bytes);
ZYQ_API int gdaAllocWords(void** p, size_t words);
ZYQ_API int gdaStrDup(char** p, const char* text);
ZYQ_API int gdaFree(void** p);
// Keeps the first failure of a run of steps that must all run.
ZYQ_API void gdaKeepFirst(int status, int* first);

// Memory blocks owned by an open map, freed with it: a circular list
// through a header in front of each block's data.
struct TrackdBlkHeader {
  TrackdBlkHeader* next;
  TrackdBlkHeader* previous;
  int32_t length;  // bytes asked for; 0 in the list head
  int32_t tag;     // 'tblk' in a block, 'sent' in the head
};

struct MapRecord;

ZYQ_API int gdaTrackInit(TrackdBlkHeader** head);
ZYQ_API int gdaTrackAlloc(MapRecord* map, int32_t bytes, void** p);
ZYQ_API int gdaTrackFree(void** p);
ZYQ_API int32_t gdaTrackLength(const void* p);
ZYQ_API int gdaTrackResize(MapRecord* map, int32_t bytes, void** p);
ZYQ_API void gdaTrackFreeAll(TrackdBlkHeader** head);

// ---- word files ----

enum { GDA_FILE_READ = 1, GDA_FILE_WRITE = 2, GDA_FILE_REMOVE = 4 };

// An open file addressed in 16-bit words from 1: word a lies at byte
// 2 x (a - 1).
struct GdaFile {
  FILE* stream;
  int32_t flags;
  char* path;    // the full path, owned
  int64_t size;  // in words
};

// The absolute form of the path in a buffer of the library's, valid until
// the next call; null when it cannot be formed.
ZYQ_API const char* gdaFullPath(const char* path);
ZYQ_API int gdaFileOpen(const char* path, int flags, GdaFile** file);
ZYQ_API int gdaFileCreate(const char* path);
ZYQ_API int gdaFileClose(GdaFile* file);
ZYQ_API int gdaFileRead(GdaFile* file, int32_t address, int32_t words, void* buffer);
ZYQ_API int gdaFileWrite(GdaFile* file, int32_t address, int32_t words, const void* buffer);
ZYQ_API int gdaFilePad(GdaFile* file, int64_t words);
ZYQ_API int gdaFileSync(GdaFile* file);
ZYQ_API int64_t gdaFileSize(const GdaFile* file);
ZYQ_API int gdaFileDelete(const char* path);
ZYQ_API int gdaOpenTemp(GdaFile** file);

// ---- small helpers ----

ZYQ_API int gdaFlagTest(uint32_t flags, int bit);
ZYQ_API void gdaFlagSet(uint32_t* flags, int bit);
ZYQ_API void gdaFlagClear(uint32_t* flags, int bit);
// A stored segment type without its deleted mark.
ZYQ_API int16_t gdaTypeAbs(int16_t word);
ZYQ_API int32_t gdaTag(const char* text);
ZYQ_API int32_t gdaWordsForBytes(int32_t bytes);
ZYQ_API void gdaDateText(char* buffer, int size);
ZYQ_API int gdaIsReadable(const void* pointer, size_t bytes);
ZYQ_API int32_t gdaPeekInt32(const void* p);
ZYQ_API int16_t gdaPeekInt16(const void* p);

// The floor of the map-file library: status codes and the last-error
// record, zeroed and tracked memory blocks, and word-addressed files.
#pragma once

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
  gdaLastError = 40,
  // The codes past the last named one, raised by the table layer.
  gdaBadFieldDefErr = 40,
  gdaSchemaLimitErr = 41,
  gdaTableSlotErr = 42,
  gdaFieldConversionErr = 43,
  gdaTableNumberFullErr = 44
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

const char* gdaErrorName(int code);
// The name of an object kind, null outside 0 to 17.
const char* gdaKindName(int kind);
// The process's record, null while there is none.
const GdaErrorRecord* gdaErrorState();
void gdaErrorStateInit();
void gdaErrorStateFree();
int gdaSetError(int code);
int gdaClearError();
// Appends an argument while fewer than sixteen are held; texts and reals
// take what is left of the text area and are cut to it.
void gdaAddErrorArg(int kind, int32_t value);
void gdaAddErrorArg(int kind, const char* text);
void gdaAddErrorArg(int kind, double value);
// " { code, name, arguments... }" cut to the buffer; empty with no record.
void gdaFormatError(char* buffer, int size);

// Raisers: each sets the code, appends the arguments and answers the code.
int gdaRaise(int code);
int gdaRaiseText(int code, const char* text);
int gdaRaiseLong(int code, int32_t value);
int gdaRaiseLong2(int code, int32_t first, int32_t second);
int gdaRaiseShortLong(int code, int16_t first, int32_t second);
int gdaRaiseTextLong2(int code, const char* text, int32_t first, int32_t second);
int gdaRaiseKind(int code, int kind);
int gdaRaiseKindLong(int code, int kind, int32_t number);
int gdaRaiseKindText(int code, int kind, const char* text);

// ---- memory ----

int gdaAlloc(void** p, size_t bytes);
int gdaAllocWords(void** p, size_t words);
int gdaStrDup(char** p, const char* text);
int gdaFree(void** p);
// Keeps the first failure of a run of steps that must all run.
void gdaKeepFirst(int status, int* first);

// Memory blocks owned by an open map, freed with it: a circular list
// through a header in front of each block's data.
struct TrackdBlkHeader {
  TrackdBlkHeader* next;
  TrackdBlkHeader* previous;
  int32_t length;  // bytes asked for; 0 in the list head
  int32_t tag;     // 'tblk' in a block, 'sent' in the head
};

struct MapRecord;

int gdaTrackInit(TrackdBlkHeader** head);
int gdaTrackAlloc(MapRecord* map, int32_t bytes, void** p);
int gdaTrackFree(void** p);
int32_t gdaTrackLength(const void* p);
int gdaTrackResize(MapRecord* map, int32_t bytes, void** p);
void gdaTrackFreeAll(TrackdBlkHeader** head);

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
const char* gdaFullPath(const char* path);
int gdaFileOpen(const char* path, int flags, GdaFile** file);
int gdaFileCreate(const char* path);
int gdaFileClose(GdaFile* file);
int gdaFileRead(GdaFile* file, int32_t address, int32_t words, void* buffer);
int gdaFileWrite(GdaFile* file, int32_t address, int32_t words, const void* buffer);
int gdaFilePad(GdaFile* file, int64_t words);
int gdaFileSync(GdaFile* file);
int64_t gdaFileSize(const GdaFile* file);
int gdaFileDelete(const char* path);
int gdaOpenTemp(GdaFile** file);
// A scratch file in the private temporary folder that leaves nothing behind
// when closed; bytes addressed from 0. Read answers the bytes it got.
int gdaScratchOpen(FILE** scratch);
int gdaScratchWrite(FILE* scratch, int64_t offset, const void* bytes, int64_t count);
int64_t gdaScratchRead(FILE* scratch, int64_t offset, void* bytes, int64_t count);
void gdaScratchClose(FILE** scratch);

// ---- small helpers ----

int gdaFlagTest(uint32_t flags, int bit);
void gdaFlagSet(uint32_t* flags, int bit);
void gdaFlagClear(uint32_t* flags, int bit);
// A stored segment type without its deleted mark.
int16_t gdaTypeAbs(int16_t word);
int32_t gdaTag(const char* text);
int32_t gdaWordsForBytes(int32_t bytes);
void gdaDateText(char* buffer, int size);
int gdaIsReadable(const void* pointer, size_t bytes);
int32_t gdaPeekInt32(const void* p);
int16_t gdaPeekInt16(const void* p);

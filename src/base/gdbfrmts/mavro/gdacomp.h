// The component files of a map (header, vector, raster, database and font
// files) with their common header block, and the byte-order cursor through
// which every number of a map is read and written.
#pragma once

#include "base/gdbfrmts/mavro/gdabase.h"

#include <cstdint>

// Component kinds, by their index in the common header.
enum GdaComponentKind {
  gdaCompHeader = 1,
  gdaCompVector = 2,
  gdaCompRaster = 3,
  gdaCompDatabase = 4,
  gdaCompFont = 7,
  gdaCompKinds = 8
};

enum {
  GDA_HEADER_WORDS = 250,   // the header block read and written as one
  GDA_HEADER_REGION = 256,  // words before the first segment
  GDA_FIRST_DATA = 257,     // the first free word of a new file
  GDA_KIND_HEADER = 26      // word offset where a kind's own header starts
};

// The header block buffer of a component file.
struct PFile {
  uint8_t buf[2 * GDA_HEADER_REGION];
};

struct MavroFile {
  GdaFile* file;
  int32_t flags;  // GDA_FILE_READ, GDA_FILE_WRITE
  int32_t swap;   // 1: numbers stored most significant byte first
  PFile header;
  int16_t magic;
  int16_t headerWord;
  int16_t kind;
  int16_t openState;  // 0 while open for writing, -1 after a clean close
  int32_t firstFree;  // word address of the end of the data
  char created[13];
  char lastWritten[13];
  int16_t writeCount;
};

// The extension of a component kind (".hdr", ".vfl", ...), ".zer" for an
// unused index.
const char* MavroFileExtension(int kind);
// The magic word of a component kind.
int16_t MavroFileMagic(int kind);
// The component's name: the base's extension replaced by, or else
// extended with, the kind's.
void MavroFileName(const char* base, int kind, char* name, int size);

int MavroFileCreate(const char* base, int kind, int swap, MavroFile** file);
int MavroFileOpen(const char* base, int kind, int flags, MavroFile** file);
int MavroFileFlush(MavroFile* file);
int MavroFileClose(MavroFile* file);
int MavroFileRead(MavroFile* file, int32_t address, int32_t words, void* buffer);
int MavroFileWrite(MavroFile* file, int32_t address, int32_t words, const void* buffer);
int MavroFileReserve(MavroFile* file, int32_t words, int32_t* address);
uint8_t* MavroFileKindHeader(MavroFile* file);
int MavroFileDelete(const char* base, int kind);
int MavroFileRename(const char* fromBase, const char* toBase, int kind);
// The file's size in words.
int64_t MavroFileSize(const MavroFile* file);

// A position in a buffer of a file's numbers and that file's byte order.
struct GdaCursor {
  uint8_t* at;
  int32_t swap;
};

GdaCursor gdaCursor(void* buffer, int swap);
int32_t gdaGetLong(GdaCursor* c);
int16_t gdaGetShort(GdaCursor* c);
void gdaPutLong(GdaCursor* c, int32_t value);
void gdaPutShort(GdaCursor* c, int16_t value);
void gdaPutZeros(GdaCursor* c, int words);
void gdaSkipWords(GdaCursor* c, int words);
void gdaPutByte(GdaCursor* c, uint8_t value);
// n bytes into text (which holds n + 1), ended and trimmed of blanks.
void gdaGetText(GdaCursor* c, int n, char* text);
// The text's first n characters, or the whole text padded with blanks.
void gdaPutText(GdaCursor* c, const char* text, int n);
void gdaPutBytes(GdaCursor* c, const void* bytes, int n);
void gdaGetLongs(GdaCursor* c, int n, int32_t* values);
void gdaPutLongs(GdaCursor* c, int n, const int32_t* values);
// Three words read as (first | second x 65536, third).
void gdaGetWordTriple(GdaCursor* c, int32_t* combined, int16_t* third);

// The image-chip database: a block file (".cdb") of small georeferenced
// image windows, the chips, kept for matching later scenes against them.
//
// Block 1 is the file header, a fixed table of 2,048 chip pointers of 699
// bytes follows from block 2, and every chip has a 1,024-byte chip header
// followed by its pixels (interleaved by pixel, least significant byte
// first) and, optionally, a second image of the same channels and type.
// Blocks are 512 bytes, numbered from 1. Chips count from 0; deleted chips
// keep their number and their blocks, which later inserts reuse.
//
// A database is opened as a handle of the open-file table (type 8) whose
// driver-private index is its slot in a table of 64 open databases. Entry
// points that say so arm an error trap of their own and answer their
// failure value after a trapped error; the others leave errors to the
// caller's trap. Format 57 opens one chip of a database as a raster data
// set named "CDB:<database> <chip> <image>".
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

enum {
  CDB_MAX_CHIPS = 2048,
  CDB_MAX_FILES = 64,
  CDB_POINTER_SIZE = 699,
  CDB_CHIP_HEADER_SIZE = 1024,
  CDB_POINTER_BLOCKS = 2796,
  CDB_FILE_TYPE = 8,    // the open-file table's type of a database handle
  CDB_CHIP_FORMAT = 57  // the chip data set driver
};

struct ZYQ_API CDBFileHeader {
  char magic[9];
  char version[9];
  int32_t lastBlock;  // last block used by chip data
  char name[65];
  char producer[33];
  char text1[65];
  char text2[65];
  char created[19];
  char updated[19];
  int32_t firstPointerBlock;
  int32_t pointerBlocks;
  int32_t chipCount;  // deleted chips included
};

// One of the seven groups of a pointer: two values and a text.
struct CDBPointerGroup {
  double a;
  double b;
  char text[25];
};

struct ZYQ_API CDBChipPointer {
  char state;  // 'A' in use, 'D' deleted
  char name[17];
  char date[17];  // short date "ddMmmyyyy"
  double x;
  double y;
  char geosys[17];
  double elevation;
  int32_t headerBlock;
  double pixelSizeX;  // metres
  double pixelSizeY;
  char id[21];
  double values[4];
  char secondImage;  // 'N': the chip has no second image
  char mark;
  char text[17];
  char lastUse[17];
  char lastUse2[17];
  CDBPointerGroup groups[7];
  double value1;
  double value2;
  char text2[25];
};

struct ZYQ_API CDBChipHeader {
  char text[65];
  char sourceChannels[65];
  char description[65];
  int32_t channels;
  int32_t type;  // 1 8U, 2 16S, 3 16U, 4 32R
  int32_t width;
  int32_t height;
  double centreLongitude;
  double centreLatitude;
  char sourceFile[65];
  double value;
  int32_t pixelBlock;
  int32_t pixelBlocks;
  char secondMark;
  int32_t secondBlock;
  int32_t secondBlocks;
  double values[3];
  int32_t secondWidth;
  int32_t secondHeight;
  int32_t uses;
  int32_t successes;
  // Sums of a and a² over successful uses; of b, c, b² and c² over all.
  double sums[6];
  char projection[257];
  double upperLeftX;
  double upperLeftY;
  double pixelSizeX;
  double lineStepY;
};

struct ZYQ_API CDBSearchCriteria {
  int idOn;
  char idPattern[21];
  char boxGeosys[19];
  int boxOn;
  double leftX, topY, rightX, bottomY;
  int elevationOn;
  double minElevation, maxElevation;
  int dateOn;
  char startDate[12];
  char endDate[12];
  int nameOn;
  char namePattern[20];
  int resolutionOn;
  double minResolution, maxResolution;
  int valueOn;
  double minValue, maxValue;
};

// The state of one open database (a slot of the table of 64).
struct CDBFileInfo;

// ---- the file, its header, pointers and chip headers ----

// ".cdb" is added to a name without extension, the "DBDISK" folder put in
// front of a bare name. Null after a trapped error (2 when the file
// exists).
ZYQ_API FILE* CDBCreate(const char* name);
// Access "r" or "r+". Null after a trapped error (13 "CDBLUNSIZ" with 64
// databases open, 177 for a file that is not a sound chip database).
ZYQ_API FILE* CDBOpen(const char* name, const char* access);
// 0, or the trapped error's number. A database that chip data sets share
// only loses one reference.
ZYQ_API int CDBClose(FILE* fp);
// func 0 reads block 1, 1 writes it.
ZYQ_API int CDBFileHeaderIO(FILE* fp, int func, CDBFileHeader* header);
// func 0 answers the cached pointer list (null-terminated, one pointer per
// chip, owned by the database) in *out; func 1 writes every pointer of the
// list, which must hold one pointer per chip, and caches it (a list other
// than the cache itself is copied). Traps its own errors.
ZYQ_API int CDBChipPointerIO(FILE* fp, int func, CDBChipPointer** list, CDBChipPointer*** out);
// Reads or writes the chip header of chip (from 0). Traps its own errors.
ZYQ_API int CDBChipHeaderIO(FILE* fp, int func, int chip, CDBChipHeader* header);

// ---- chips ----

// A new copy (freed with free()).
ZYQ_API CDBChipPointer* CopyICPointer(const CDBChipPointer* pointer);
// The first deleted chip whose blocks hold `blocks` blocks of pixels, -1.
ZYQ_API int FindFitSpot(FILE* fp, CDBFileInfo* info, CDBChipPointer** list, int64_t blocks);
// Pixels: width x height pixels of n channels each, as bytes for type 1,
// 32-bit integers for types 2 and 3, floats for type 4; second pixels
// likewise (null: none). The chip number, -1 after a trapped error.
ZYQ_API int CDBInsertChip(FILE* fp, const CDBChipPointer* pointer, const CDBChipHeader* header, const void* pixels,
                          const void* secondPixels);
ZYQ_API int CDBDeleteChip(FILE* fp, int chip);
ZYQ_API int CDBUpdateChip(FILE* fp, int chip, const CDBChipPointer* pointer, const CDBChipHeader* header,
                          const void* pixels);
ZYQ_API int CDBUpdateChipInfo(FILE* fp, int chip, const CDBChipPointer* pointer, const CDBChipHeader* header);
ZYQ_API int CDBUpdateChipStatistic(FILE* fp, int chip, int matched, double a, double b, double c);
ZYQ_API int CDBSavingAfterPack(FILE* fp, double* megabytes, double* percent);
// func 0 reads the pixel sizes and the unit ("METRE", 8 bytes room), 1
// writes the sizes (the unit must be "METRE").
ZYQ_API int CDBPixelSize(FILE* fp, int func, int chip, double* xSize, double* ySize, char* unit);
ZYQ_API int CDBChanType(FILE* fp, int chip);
// window: x offset, y offset, width, height of the main image; a width or
// height of 0 is made to reach the chip's edge.
ZYQ_API int CDBCheckWin(FILE* fp, int chip, const char* name, int* window);
// A negative count also refuses a channel listed twice.
ZYQ_API int CDBCheckChan(FILE* fp, int chip, const char* name, const int* channels, int count);
// Windows of the main image (image 0) or the second image (any other).
ZYQ_API int CDBByteChanIO(FILE* fp, int func, int chip, int image, int xOffset, int yOffset, int xSize, int ySize,
                          uint8_t* buffer, int bufferXSize, int bufferYSize, int count, const int* channels);
ZYQ_API int CDBIntChanIO(FILE* fp, int func, int chip, int image, int xOffset, int yOffset, int xSize, int ySize,
                         int32_t* buffer, int bufferXSize, int bufferYSize, int count, const int* channels);
ZYQ_API int CDBRealChanIO(FILE* fp, int func, int chip, int image, int xOffset, int yOffset, int xSize, int ySize,
                          float* buffer, int bufferXSize, int bufferYSize, int count, const int* channels);

// ---- search, merge, the chip data set driver ----

// A new array (freed with free()) of the chosen chips in ascending order,
// ended by -1; {-1} after a trapped error.
ZYQ_API int* CDBSearch(FILE* fp, const CDBSearchCriteria* criteria);
// Copies the chips in use of one or two databases into a new one, at most
// 2,048. The result of closing the output; 0 when an input cannot be
// opened.
ZYQ_API int CDBMerge(const char* first, const char* second, const char* output);
// Registers format 57; safe to call any number of times.
ZYQ_API void CDBGDBRegister();

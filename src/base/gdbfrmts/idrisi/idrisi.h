// Idrisi raster images (format 123, "RDC"): the driver's slots, the record
// of an open image and the line readers of the two forms that cannot be
// addressed by offset.
//
// ASCII images hold one decimal value per text line, image line after
// image line. Packed binary images are a headerless sequence of run pairs
// (count, value) whose runs continue across line ends: 2-byte pairs of an
// unsigned 8-bit count and a byte for 8-bit images, 4-byte pairs of a
// signed 16-bit count and a 16-bit value, both least significant byte
// first, for 16-bit images.
//
// The driver makes channel 1 of such an image a function channel with one
// of the readers below and marks it byte-swapped: the readers deliver
// samples least significant byte first, as the file has them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/proj/projinfo.h"
#include "platform/export/zyqapi.h"

typedef char** StringList;
struct GDBTestInfo;

// Data types of Idrisi images.
enum { IDR_TYPE_BYTE = 1, IDR_TYPE_INTEGER = 2, IDR_TYPE_REAL = 4 };
enum { IDR_FORMAT = 123 };
// File types of the documentation's "file type" line.
enum { IDR_FILE_BINARY = 1, IDR_FILE_ASCII = 2, IDR_FILE_PACKED = 3 };
constexpr double IDR_NO_FLAG = -99999;

struct ZYQ_API IDRFileInfo {
  IDRFileInfo* next = nullptr;
  FILE* handle = nullptr;  // the data file
  int32_t dataType = IDR_TYPE_BYTE;
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t fileType = IDR_FILE_BINARY;
  std::string dataPath;
  std::string docPath;
  std::string title;
  std::string refSystem;  // the "ref. system" value
  std::string refUnits = "METER";
  ProjInfo_t projection{};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double minValue = 0, maxValue = 0, displayMin = 0, displayMax = 0;
  double flagValue = IDR_NO_FLAG;
  int32_t bandMax[3] = {}, bandMin[3] = {}, bandDisplayMax[3] = {}, bandDisplayMin[3] = {};
  bool titleChanged = false;
  bool docChanged = false;
  // The georeferencing lines are rewritten only after a projection write,
  // so a named reference system survives other changes.
  bool projectionChanged = false;
  bool a1 = false, rgb24 = false, rgb8 = false;
  bool paletteWarned = false;
  // The file position of every image line. Entry 0 is -1 until the first
  // read builds the table; a line whose start the data never reached keeps
  // -1 after that and reads as zeros.
  std::vector<int64_t> lineStarts;
  // Packed images: how many values of the run in a line's first pair
  // belong to the lines before it.
  std::vector<int32_t> runAdjust;
};

// The driver's open images; the head is the image being read, which the
// driver's channel transfer makes current before the raw engine asks the
// readers for a line.
extern IDRFileInfo* IDRList;

// The driver of format 123 ("RDC"). Its slots, reached through the record.
ZYQ_API void IDRRegister();
ZYQ_API int IDRTestOpen(const GDBTestInfo* probe);
// Null after a trapped error, or without a documentation file.
ZYQ_API FILE* IDROpen(const char* path, const char* mode);
// Options "", "RGB8" or "RGB24" (for 8-bit images); null after a trapped
// error.
ZYQ_API FILE* IDRCreate(const char* path, int columns, int rows, int channels, int dataType, const char* options);
ZYQ_API int IDRClose(FILE* fp);
ZYQ_API int IDRByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int IDRIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                         int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int IDRRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
// Mode 1 writes the record into the image's state, else reads it; the
// projection kind, -1 after a trapped error.
ZYQ_API int IDRProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
ZYQ_API StringList IDRMetaDataIO(FILE* fp, int mode, int layerType, int object, StringList list);
ZYQ_API int IDRChanDescIO(FILE* fp, int mode, int channel, char* text);
ZYQ_API int IDRSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int IDRPctIO(FILE* fp, int mode, int segment, uint8_t* table768);
ZYQ_API StringList IDROptionKeywords();
ZYQ_API StringList IDROptionValues(const char* keyword);
ZYQ_API const char* IDROptionDefault(const char* keyword);
// The reference-system file of a named system: under $IDRISI_SYSDIR's
// "georef" folder, else beside the data file; empty when neither exists
// (`tried` then holds the second path).
ZYQ_API std::string IDRFindRefFile(const std::string& system, const std::string& dataPath, std::string* tried);
// Reads a reference-system file into the projection; false when it cannot
// be read.
ZYQ_API bool IDRReadRefFile(const std::string& path, ProjInfo_t* projection);

// Line readers of the function channel (FCNLineFunc): line `line` (from 0)
// of `width` values of the current image into `buffer`. The first call
// builds the line-start table with one pass over the file. Lines outside
// the image, lines the data never reached and values missing at the end
// of the data read as zeros.
ZYQ_API int IDRReadAsciiLine(FILE* fp, intptr_t data, int line, int width, void* buffer);
ZYQ_API int IDRReadPackedLine(FILE* fp, intptr_t data, int line, int width, void* buffer);

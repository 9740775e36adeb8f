// The raw image engine: files whose image channels are plain arrays of
// samples at known byte positions.
//
// The engine keeps one RawFileInfo per open-file handle it knows, in the
// list headed by RawList. It is the driver "Raw Image (user described)"
// (format 8, code "RAW"), whose files are described by their ".aux" side
// file or by a "Raw:::" name, and it serves the channel slots of every
// driver whose format is a header followed by sample arrays: such a driver
// opens its file, describes the arrays with RawOpen or RawDefine (then
// RawSetChanInfo / RawSetChanByteSwap per channel), installs the engine's
// functions as its slots and calls RawClose from its own Close.
//
// Channels count from 1. Data types: 1 "8U", 2 "16S", 3 "16U", 4 "32R".
// Interleaving: 0 pixel, 1 line, 2 band. Byte order of a channel: 0 most
// significant byte first, 1 least significant byte first. Sizes, offsets
// and pixel counts are 64-bit.
//
// Entry points that arm an error trap of their own say what they answer
// after a trapped error; the others let errors travel to the caller's trap.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/low/vocabulary.h"

typedef char** StringList;
struct GDBInfo_s;
struct GDBLayer_t;
struct GDBTestInfo;
struct ProjInfo_t;
struct RawTileCache;

enum { RAW_FORMAT = GDB_FORMAT_RAW };
enum { RAW_INTERLEAVE_PIXEL = 0, RAW_INTERLEAVE_LINE = 1, RAW_INTERLEAVE_BAND = 2 };

// Callbacks of function channels: one whole line (from 0) of `pixels`
// samples in the channel's own sample format.
typedef int (*FCNLineFunc)(FILE* fp, intptr_t data, int line, int pixels, void* buffer);
// Callbacks of tiled channels: one tile of tile width x tile height
// samples; a read answering 0 means the tile holds no data (zeros).
typedef int (*FCNTileFunc)(FILE* fp, intptr_t data, int column, int row, void* buffer);

// One overview: a reduced copy of a base channel kept as a channel of
// another file.
struct ZYQ_API RawOverviewInfo {
  FILE* file;           // the list holds one reference on it
  int32_t channel;      // the channel of that file
  int32_t baseChannel;  // the channel it reduces
  int32_t valid;        // 1: matches the base channel and may serve reads
  int32_t built;        // 0 while being built
  double ratio;         // larger of base lines / lines and base pixels / pixels
};

// One bitmap segment stored as a bit array, in the file or in memory.
struct RawBitmapInfo {
  int64_t startOffset;  // byte position of the top line
  int32_t bitsPerLine;  // negative: lines are stored bottom-up
  int32_t segment;      // the segment number the data access layer asks for
  int32_t bitOrder;     // 1: the first pixel of a byte is its least significant bit
  uint8_t* memory;      // the buffer of a bitmap held in memory, else null
  int64_t memorySize;   // its size in bytes
};

struct RawChannelInfo {
  int64_t startOffset = 0;  // first sample; -1 for function and tiled channels
  int64_t pixelOffset = 0;  // bytes between samples of a line
  int64_t lineOffset = 0;   // bytes between the first samples of two lines
  int32_t dataType = 1;
  int32_t sampleSize = 1;
  uint8_t byteSwapped = 1;
  // Function channel (when readFunc or writeFunc is set).
  FCNLineFunc readFunc = nullptr;
  FCNLineFunc writeFunc = nullptr;
  intptr_t funcData = 0;
  // Tiled channel (when set).
  std::unique_ptr<RawTileCache> tiles;
  // Memory mapping: 0 not asked yet, then the channel's first sample in
  // memory or null when the channel is not mapped.
  bool mapAsked = false;
  uint8_t* mapped = nullptr;
};

struct ZYQ_API RawFileInfo {
  RawFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int32_t pixels = 0;
  int32_t lines = 0;
  int32_t channelCount = 0;
  int32_t interleaving = RAW_INTERLEAVE_BAND;
  std::vector<RawChannelInfo> channels;  // channel n at index n - 1
  bool hasFunctionChannels = false;
  bool mappingAsked = false;  // the per-channel mapping state exists
  std::vector<RawBitmapInfo> bitmaps;
  StringList entries = nullptr;  // the side file's entries
  int32_t entriesChanged = 0;
  int32_t ownsHandle = 0;                  // the engine opened the handle and closes it
  std::vector<RawOverviewInfo> overviews;  // per base channel coarsest first
  int32_t sideFileOverviews = 0;           // overview references live in the side file

  RawFileInfo();
  ~RawFileInfo();
  RawFileInfo(const RawFileInfo&) = delete;
  RawFileInfo& operator=(const RawFileInfo&) = delete;

  RawChannelInfo& Chan(int channel) { return channels[static_cast<size_t>(channel - 1)]; }
  bool IsTiled(int channel) const;
  bool IsFunction(int channel) const;
};

// The engine's records; the head is the record last promoted or defined.
extern RawFileInfo* RawList;
// Moves the handle's record to the head: 1, or 0 when the engine does not
// know the handle.
ZYQ_API int RawPromote(const void* handle);

// ---- registration, description and life cycle ----

// Reserves format 8 and fills its record; null when it was registered.
ZYQ_API GDBInfo_s* RawRegister();
ZYQ_API StringList RawLayoutKeywords();
ZYQ_API StringList RawLayoutValues(const char* keyword);
ZYQ_API const char* RawLayoutDefault(const char* keyword);

ZYQ_API int RawProbe(const GDBTestInfo* probe);
// The Open slot: a file with a side file that describes it, or a "Raw:::"
// name. Null after a trapped error.
ZYQ_API FILE* RawOpenDescribed(const char* name, const char* mode);
// Opens and describes a file; null after a trapped error.
ZYQ_API FILE* RawOpen(const char* path, const char* mode, int pixels, int lines, int channels, int dataType,
                      int interleaving, int64_t startOffset);
// Describes an open handle with one data type, interleaving and start
// offset for all channels: 0, or nonzero after a trapped error.
ZYQ_API int RawDefine(FILE* fp, int pixels, int lines, int channels, int dataType, int interleaving,
                      int64_t startOffset);
// The Create slot; options "BAND", "PIXEL", "LINE" or "TILED[n]". Null
// after a trapped error.
ZYQ_API FILE* RawCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API FILE* RawReopen(FILE* fp);
ZYQ_API int RawSync(FILE* fp);
ZYQ_API int RawClose(FILE* fp);

// ---- queries and per-channel settings ----

ZYQ_API int RawSizeInfo(FILE* fp, int* pixels, int* lines, int* channels);
ZYQ_API int RawChanType(FILE* fp, int channel);
ZYQ_API int RawHint(FILE* fp);
ZYQ_API int RawGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* startOffset, int64_t* pixelOffset,
                           int64_t* lineOffset, int* byteSwapped);
ZYQ_API void RawSetChanInfo(FILE* fp, int channel, int64_t startOffset, int64_t pixelOffset, int64_t lineOffset,
                            int dataType, int byteSwapped);
ZYQ_API void RawSetChanByteSwap(FILE* fp, int channel, int byteSwapped);
// Stores the current layout as "RawDefinition" and "ChanDefinition-%d"
// entries (written at the next sync); 0 for an unknown handle.
ZYQ_API int RawSetAuxDefInfo(FILE* fp);
// Writes the entries to the side file: 1, or 0 when that failed.
ZYQ_API int RawWriteAuxFile(FILE* fp);

// ---- channel and bitmap input and output ----

ZYQ_API int RawByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int RawIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                         int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int RawRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
// One channel through the window buffer; `position` is the channel's first
// element in the caller's buffer and `code` the element kind (1 byte, 2
// integer, 4 float), negated for writing.
ZYQ_API void RawChanIO_1(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* position,
                         int bufferWidth, int bufferHeight, int channel, int listLength);
// All listed channels of a pixel-interleaved file in one pass: 1 done, 0
// when the layout does not allow it.
ZYQ_API int RawChanIO_N(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* buffer,
                        int bufferWidth, int bufferHeight, const int* channels, int listLength);
ZYQ_API void RawChanIO_Mapped(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize,
                              void* position, int bufferWidth, int bufferHeight, int channel, int listLength);
// Reverses the bytes of `count` samples of 2 or 4 bytes lying `step` bytes
// apart.
ZYQ_API void RawSwapBuffer(void* buffer, int64_t step, int sampleSize, int64_t count);

// Copies the source run of bits [first, last] to the target run
// [targetFirst, targetLast] by nearest sampling between the runs' end
// points; bits outside the target run stay. Bit n of a run is bit
// 7 - (n mod 8) of byte n / 8. Answers the source bit that would follow
// the last one taken (the first when the target run is one bit).
ZYQ_API int64_t BitWiseSample(const uint8_t* source, int64_t first, int64_t last, uint8_t* target, int64_t targetFirst,
                              int64_t targetLast);
ZYQ_API int RawSetBitmapInfo(FILE* fp, int segment, int64_t startOffset, int bitsPerLine, int bitOrder);
ZYQ_API int RawSetMemBitmapInfo(FILE* fp, uint8_t* buffer, int64_t bufferSize, int segment, int64_t startOffset,
                                int bitsPerLine, int bitOrder);
ZYQ_API int RawBitmapIO(FILE* fp, int func, int segment, int xOffset, int yOffset, int xSize, int ySize,
                        uint8_t* buffer, int bufferWidth, int bufferHeight);
ZYQ_API int RawMemBitmapIO(FILE* fp, int func, int segment, int xOffset, int yOffset, int xSize, int ySize,
                           uint8_t* buffer, int bufferWidth, int bufferHeight);

// ---- overviews ----

ZYQ_API void RawSetChanOverview(FILE* fp, int baseChannel, FILE* overview, int overviewChannel, int valid, int built);
// The list itself (owned by the record, valid until it changes).
ZYQ_API RawOverviewInfo* RawGetOverviews(FILE* fp, int* count);
// The file's overviews are recorded in its side file at the next sync
// (overviews held in a container beside the file).
void RawMarkOverviewsChanged(FILE* fp);
// Fills the data access layer's overview calls for drivers that leave
// their overviews to the engine; part of the drivers' start-up.
void RawInstallOverviewFallback();
// Serves a decimating read of one channel from its best overview: 1, or 0
// when none fits. `kind` 1 byte, 2 or 3 integer, 4 float buffer.
ZYQ_API int RawChanIO_Overview(FILE* fp, int kind, int xOffset, int yOffset, int xSize, int ySize, void* position,
                               int bufferWidth, int bufferHeight, int channel, int listLength);
typedef int (*RawProgressFunc)(double fraction, const char* text, void* data);
ZYQ_API int RawBuildOverviews(FILE* fp, int count, const int* channels, int decimation, int force, const char* method,
                              RawProgressFunc progress, void* data);
ZYQ_API int RawBuildMemOverviews(FILE* fp, int count, const int* channels, int decimation, int force,
                                 const char* method, RawProgressFunc progress, void* data);
ZYQ_API int RawBuildOverview(int format, const char* options, FILE* fp, int count, const int* channels, int decimation,
                             int force, const char* method, RawProgressFunc progress, void* data);
ZYQ_API int GDBIsCorrespondingOverview(FILE* fp, int channel, int decimation, const RawOverviewInfo* overview);
ZYQ_API void RawCloseOverviews(FILE* fp);

// ---- georeferencing, projection, descriptions and metadata ----

ZYQ_API int RawGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                        double* pixelHeight);
ZYQ_API int RawProjectionIO(FILE* fp, int func, ProjInfo_t* projection);
ZYQ_API int RawGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
ZYQ_API int RawSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection);
// Descriptions are read into a text of GDB_DESCRIPTION_SIZE bytes.
ZYQ_API int RawChanDescIO(FILE* fp, int func, int channel, char* text);
ZYQ_API int RawSegDescIO(FILE* fp, int func, int layerType, int segment, char* text);
ZYQ_API StringList RawMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list);
ZYQ_API StringList RawMetaDataIOWithPCT(FILE* fp, int func, int layerType, int object, StringList list);

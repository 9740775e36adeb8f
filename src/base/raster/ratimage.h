// The raster analysis images: the eight neighbour directions and the small
// functions on directions and angles, an image's size and angle tables,
// and the processing image that reads and writes single pixels of a
// channel, a bitmap, a memory raster or a constant through a buffer of
// blocks that spills to a disk cache.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "base/low/progress.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class OVRStatsObj;

// Directions clockwise from north; pixel grows east, line grows south.
enum RATNeighborEnum {
  RAT_NORTH = 0,
  RAT_NORTHEAST = 1,
  RAT_EAST = 2,
  RAT_SOUTHEAST = 3,
  RAT_SOUTH = 4,
  RAT_SOUTHWEST = 5,
  RAT_WEST = 6,
  RAT_NORTHWEST = 7
};

typedef int ProcImageError;
enum {
  PIE_NO_ERROR = 0,
  PIE_FILE_NOT_OPENED = 1,
  PIE_NOT_INITIALIZED = 2,
  PIE_BAD_LINE = 3,
  PIE_BAD_PIXEL = 4,
  PIE_BAD_CHANNEL = 5,
  PIE_ACCESS_DENIED = 6,
  PIE_NOT_IMPLEMENTED = 7,
  PIE_NEGATIVE_COST = 8,
  PIE_STOP = 9,
  PIE_OUTSIDE_BUFFERED_AREA = 10
};

// 0 a block is one line, 1 one column, 2 a square tile.
typedef int BufferingMethodType;
enum { RAT_BUFFER_LINES = 0, RAT_BUFFER_COLUMNS = 1, RAT_BUFFER_TILES = 2 };

typedef int FileOpenType;
enum { RAT_READ_ONLY = 0, RAT_WRITE_ONLY = 1, RAT_READ_WRITE = 2 };

// The side of a tile when the tiled method is chosen: nothing else gives
// one, and a tile needs a side to have a layout.
constexpr int kRATDefaultTileSide = 256;

// First pixel, first line, last pixel, last line, all inclusive.
struct ImageRectStruct {
  int32_t firstPixel = -1;
  int32_t firstLine = -1;
  int32_t lastPixel = -1;
  int32_t lastLine = -1;
};

// state: 0 clean as read from the source, 1 touched, 2 clean copy from
// the disk cache.
struct ImageBlockStruct {
  int32_t state = 1;
  int32_t number = -1;
  uint8_t* data = nullptr;
};

typedef ProcImageError (*RATLineCallback)(int pixel, int line, void* data);

ZYQ_API void ShiftPixel(int& pixel, int& line, int direction);
ZYQ_API int AbsNeigh(int direction);
ZYQ_API uint8_t NeighToBitmasked(int direction);
ZYQ_API int BitmaskedToNeighbor(uint8_t mask, int& direction);
ZYQ_API int ConvertToNeighbor(int p1, int l1, int p2, int l2);
ZYQ_API double AbsRads(double angle);
ZYQ_API double AbsDeg(double angle);
ZYQ_API int WithinTolerance(double a, double b, double tolerance);
ZYQ_API double RoundPosNum(double x);
ZYQ_API double Round(double x, int places);
ZYQ_API const char* DirectionNumToAscii(int direction);
// Visits every position from (p1, l1) to (p2, l2), both included, carrying
// the error of the minor axis; with a clip rectangle the walk ends (9)
// where it leaves it toward the side it moves to. A callback's 9 ends it
// at once; otherwise the last non-zero result is returned.
ZYQ_API ProcImageError RATWalkLine(int p1, int l1, int p2, int l2, double& error, const ImageRectStruct* clip,
                                   void* data, RATLineCallback callback);
// Copies the text of the code, cut to length - 1 characters.
ZYQ_API void GetErrorMsg(ProcImageError code, char* buffer, int length);

// A native raster of one channel of the type (a bitmap segment "Bitmap"
// for type 10) with the pixel sizes set; a temporary name without one.
ZYQ_API FILE* CreateRaster(int width, int height, double pixelWidth, double pixelHeight, int dataType,
                           const char* name);

class ZYQ_API RATImage : public TYRNObject {
 public:
  RATImage(int width, int height, double pixelWidth, double pixelHeight, TYRNObject* parent, const char* name);
  RATImage(const RATImage& other, TYRNObject* parent, const char* name);
  RATImage(TYRNObject* parent, const char* name);
  ~RATImage() override;
  const char* GetClassName() const override { return "RATImage"; }

  int SetChanSizes(int width, int height);
  int SetPixelSizes(double pixelWidth, double pixelHeight);
  int ChanXSize() const { return width_; }
  int ChanYSize() const { return height_; }
  double PixelXSize() const { return pixelWidth_; }
  double PixelYSize() const { return pixelHeight_; }
  int ImagesSameSizes(const RATImage& other) const;

  double NeighToDeg(int direction) const;
  double NeighToRads(int direction) const;
  int RadsToNeigh(double angle) const;
  uint8_t RadsToBitmasked(double angle) const;
  int BitmaskedToRads(uint8_t mask, double& angle) const;

  FILE* GetPhonyFilePointer(int dataType);
  int GetPhonyProjection(ProjInfo_t& projection, int dataType);
  void SetPhonyProjection(const ProjInfo_t& projection);

  void Prog_SetProgressFunct(IMPProgressFunc callback, const char* message, void* data);
  IMPProgressFunc Prog_GetProgressFunct() const { return progress_; }
  void Prog_SetMessage(const char* message) { message_ = message; }
  const char* Prog_GetMessage() const { return message_; }
  // Routes progress through a slice of the caller's range: start and span
  // of 0 to 1 (start above 1 counts as 0, span above 1 as 1), so that a
  // step of a longer job reports into its own part of the bar. Clearing
  // puts the whole range back.
  void Prog_SetRange(double start, double span);
  void Prog_ClearRange();
  // Records the fraction and refreshes; a refusal raises the cancel error.
  int Progress(double fraction);
  int RefreshProgress();

 protected:
  void CalculateNeighborAngles();

  int width_ = -1;
  int height_ = -1;
  double pixelWidth_ = -1.0;
  double pixelHeight_ = -1.0;
  double halfPixelWidth_ = -0.5;
  double halfPixelHeight_ = -0.5;
  double degrees_[9] = {};
  double radians_[9] = {};

 private:
  void Register();

  FILE* phonyFile_ = nullptr;
  ProjInfo_t* phonyProjection_ = nullptr;
  IMPProgressFunc progress_ = IMPDummyProgress;
  void* progressData_ = nullptr;
  // The slice record while a range is set (owned), else null.
  void* rangeRecord_ = nullptr;
  const char* message_ = nullptr;
  double lastFraction_ = 0.0;
  double calls_ = 0.0;
  char progressText_[256] = {};
};

// A buffer of slots + 1 block records (the last the most recent one); it
// owns no pixel memory. Every pixel access looks its block up here, so the
// records are indexed by block number and finding one costs the same
// however many slots there are.
class ZYQ_API RATBuffer : public TYRNObject {
 public:
  RATBuffer(int16_t slots, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATBuffer"; }
  int GetBlock(ImageBlockStruct& block);
  int PeekBlock(ImageBlockStruct& block);
  void PutBlock(ImageBlockStruct& block, ImageBlockStruct& evicted);
  int RemoveBlock(ImageBlockStruct& block);
  int GetMaxBlocks() const { return slots_; }

 private:
  friend class RATProcessingImage;
  // The slot of a held block number, kRecent for the most recent record,
  // -1 for a number not held.
  static constexpr int32_t kRecent = -2;
  ZYQ_LOCAL int32_t SlotOf(int number) const;
  // The held record of the number marked touched, null when not held.
  ZYQ_LOCAL ImageBlockStruct* Touch(int number);
  ZYQ_LOCAL void Hold(int number, int32_t slot);
  ZYQ_LOCAL void Release(int number);
  ZYQ_LOCAL int PositionOfBlockInArray(int number) const;
  ZYQ_LOCAL int PutNewBlockHere(int number) const;
  // Fills slot k with the record (an empty one frees it), keeping the
  // index in step.
  ZYQ_LOCAL void SetSlot(int k, const ImageBlockStruct& record);

  int16_t slots_;
  std::vector<ImageBlockStruct> array_;
  ImageBlockStruct recent_;
  std::vector<int32_t> slotOf_;
  // The numbers in the slots (the farthest from a new block is the least
  // or the greatest) and the empty slots (the lowest is filled first).
  std::set<int> held_;
  std::set<int> free_;
};

// The spill file of the blocks pushed out of a buffer, in whole 512-byte
// sectors, with a pool of free block buffers.
class ZYQ_API RATCashe : public TYRNObject {
 public:
  RATCashe(int blockSize, TYRNObject* parent, const char* name);
  ~RATCashe() override;
  const char* GetClassName() const override { return "RATCashe"; }
  bool HaveBlock(int number) const;
  bool GetBlock(ImageBlockStruct& block);
  void PutBlock(ImageBlockStruct& block);
  void CreateBlock(ImageBlockStruct& block);
  void DestroyBlock(ImageBlockStruct& block);
  int BlockSize() const { return blockSize_; }
  static bool ValidBlock(const ImageBlockStruct& block) { return block.data && block.number >= 0; }

 private:
  void WriteBlockToFile(ImageBlockStruct& block);
  void ReadBlockFromFile(ImageBlockStruct& block);
  uint8_t* NewBuffer() const;

  int blockSize_;
  int sectors_;
  int blockLength_;
  FILE* file_ = nullptr;
  std::vector<char> fileName_;
  ImageBlockStruct current_;
  std::vector<uint8_t*> pool_;
  std::vector<bool> written_;
  // Blocks the spill file could not take.
  std::map<int, std::vector<uint8_t>> memory_;
};

class ZYQ_API RATProcessingImage : public RATImage {
 public:
  RATProcessingImage(FILE* fp, int channel, int isBitmap, BufferingMethodType method, int blockCount,
                     TYRNObject* parent, const char* name);
  RATProcessingImage(int dataType, int width, int height, double pixelWidth, double pixelHeight,
                     BufferingMethodType method, int blockCount, TYRNObject* parent, const char* name);
  RATProcessingImage(int width, int height, double pixelWidth, double pixelHeight, double value, TYRNObject* parent,
                     const char* name);
  ~RATProcessingImage() override;
  const char* GetClassName() const override { return "RATProcessingImage"; }

  int IsInitialized() const { return constantImage || (initialized_ && buffer_ && cache_); }
  int ConstantImage() const { return constantImage; }
  int GetDataType() const { return dataType_; }
  FileOpenType GetFileAccessPermisions() const { return access_; }
  int NumberOfPixelsInBlock() const { return pixelsPerBlock_; }
  int SizeOfBlock() const { return pixelsPerBlock_ * 8; }
  int SizeOfBufferedArea() const;
  // The tiled method's side; set before the image's first pixel access.
  int TileSide() const { return tileSide_; }

  ProcImageError GetValue(int pixel, int line, double& value);
  ProcImageError SetValue(int pixel, int line, double value);
  ProcImageError GetBlock(int pixel, int line, std::vector<double>& values, ImageRectStruct& rect);
  ProcImageError PutBlock(int pixel, int line, const std::vector<double>& values);

  void ResetBufferedArea(ImageRectStruct& rect);
  int MoveBufferedArea(ImageRectStruct& rect);
  ProcImageError GetPixelIfInBufferedArea(int pixel, int line, double& value);
  const ImageRectStruct& BufferedArea() const { return area_; }

  ProcImageError Bresenham(int p1, int l1, int p2, int l2, void* data, RATLineCallback callback);
  ProcImageError BresenhamWithError(int p1, int l1, int p2, int l2, double& error, int clip, void* data,
                                    RATLineCallback callback);
  ProcImageError BresenhamWithinBufferedArea(int p1, int l1, int p2, int l2, void* data, RATLineCallback callback);
  ProcImageError DrawLine(int p1, int l1, int p2, int l2, double value);

  ProcImageError FillTheImage(double value);
  ProcImageError SearchAndReplace(double oldValue, double newValue, IMPProgressFunc callback, void* data);
  int CopyValues(RATProcessingImage& source);
  ProcImageError MaskPerimeter(RATProcessingImage& mask, double border);
  ProcImageError GetStatsObj(OVRStatsObj& statistics);
  void AsciiDumpValuesToFile(const char* path);

  // Metadata of the channel (or bitmap); the text is the caller's to free.
  char* GetMetaDataEntry(const char* key) const;
  int SetMetaDataEntry(const char* key, const char* text);
  int GetMetaDataDouble(double& value, const char* key) const;
  int SetMetaDataDouble(double value, const char* key);
  int HasNoDataValue() const;
  double GetNoDataValue() const;
  int SetNoDataValue(double value);
  int GetSCALING_MIN(double& value) const;
  int GetSCALING_MAX(double& value) const;
  int SetSCALING_MIN(double value);
  int SetSCALING_MAX(double value);
  int GetProjection(ProjInfo_t& projection);
  // The channel's description (copied into text, GDB_DESCRIPTION_SIZE
  // bytes) and its newest history record (cut to size; null without a
  // file); history is appended to the channel or bitmap segment.
  int GetDiscription(char* text);
  int SetDiscription(const char* text);
  char* GetHistory(char* buffer, int size);
  void SetHistory(const char* text);
  int CheckValidity() const;
  // Makes sure the channel's (or bitmap's) layer of the file has a tile
  // layer of the given tile size; 0 when a step fails.
  int CreateTileLayer(FILE* fp, int channel, int tileWidth, int tileHeight);

  // The block layout: the block of a position and its place in it, and the
  // area a block covers (first pixel, first line, width, height).
  void LocatePixel(int pixel, int line, int& block, int& position) const;
  void BlockNumberToRasterArea(int block, int& x, int& y, int& w, int& h) const;

  int newImage = 0;
  int noWriteBack = 0;
  int writeThrough = 0;
  int constantImage = 0;

 protected:
  FILE* file_ = nullptr;
  int channel_ = 0;

 private:
  void SetUpBlocks(int count);
  int LayerType() const { return dataType_ == 10 ? 101 : 2; }
  int BlockCount() const;
  // The pixel path (kept out of the exported interface so that the
  // compiler may inline it into GetValue and SetValue).
  ZYQ_LOCAL double Stored(const ImageBlockStruct& block, int position) const;
  ZYQ_LOCAL void Store(ImageBlockStruct& block, int position, double stored);
  ZYQ_LOCAL ProcImageError CheckPlace(int pixel, int line) const;
  ZYQ_LOCAL void Locate(int pixel, int line, int& block, int& position) const;
  // The block of the number in the buffer, fetched from cache, file or
  // zeros when it is not; null for a never-stored block of a new image
  // when reading.
  ZYQ_LOCAL ImageBlockStruct* Fetch(int number, bool forWrite);
  ZYQ_LOCAL ImageBlockStruct* FetchMissing(int number, bool forWrite);
  // Records whether the buffered block of the number still equals its copy
  // in the spill cache (it was brought back from there and not changed).
  ZYQ_LOCAL void MarkAsSpilled(int number, bool same);
  void Evict(ImageBlockStruct& evicted);
  void ReadBlockFromGDBFile(ImageBlockStruct& block);
  void WriteBlockToGDBFile(ImageBlockStruct& block);
  // Reads (mode 0) or writes (1) the block's window of the file.
  void TransferBlock(ImageBlockStruct& block, int mode);
  void SetMetaDouble(const char* key, double value);

  int dataType_ = 0;
  double bytesPerPixel_ = 0.0;
  double scale_ = 1.0;
  double offset_ = 0.0;
  double runningMin_;
  double runningMax_;
  double noData_ = -1.0;
  int hasNoData_ = 0;
  BufferingMethodType method_ = RAT_BUFFER_LINES;
  int pixelsPerBlock_ = 0;
  int tileSide_ = -1;
  RATBuffer* buffer_ = nullptr;
  RATCashe* cache_ = nullptr;
  ImageBlockStruct working_;
  std::vector<uint8_t> asSpilled_;
  std::vector<int32_t> intScratch_;
  std::vector<float> floatScratch_;
  ImageRectStruct area_;
  FileOpenType access_ = RAT_READ_ONLY;
  double constant_ = 0.0;
  int initialized_ = 0;
};

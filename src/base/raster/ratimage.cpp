// The raster analysis images: direction and angle helpers, the image's
// angle tables and progress, and the processing image with its block
// buffer, spill cache, file I/O, line walks and whole-image operations.
#include "base/raster/ratimage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/tempnames.h"
#include "base/raster/ovrstats.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Spill records are whole sectors of this many bytes, so RATCashe rounds each block size up to a
// multiple of it.
constexpr int kSector = 512;
constexpr int kNativeFormat = 3;
constexpr int kBitmapLayer = 101;

// Both tables are indexed by direction, 0 for north and then clockwise. Lines grow downward, so
// northeast (1) is pixel +1, line -1.
const int kStepPixel[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kStepLine[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Integer stores keep the low-order bits of the value truncated toward
// zero; a value too large for any integer keeps those of its remainder.
int64_t LowBits(double v) {
  // Converting NaN or an infinity to an integer is undefined, so both become 0 before the cast.
  if (!std::isfinite(v)) return 0;
  double t = std::trunc(v);
  // The remainder keeps the cast below within the range of int64_t. 4294967296 is 2 to the 32nd,
  // so taking it out leaves the low 8 and 16 bits that Store masks off unchanged.
  if (std::fabs(t) >= 9.0e15) t = std::fmod(t, 4294967296.0);
  return static_cast<int64_t>(t);
}

// Element k of a block of T, however the block's bytes are aligned.
template <class T>
double Load(const uint8_t* d, int k) {
  T v;
  // A cast pointer would need d aligned for T; copying the bytes does not.
  std::memcpy(&v, d + sizeof(T) * static_cast<size_t>(k), sizeof(T));
  return static_cast<double>(v);
}

// Seventeen significant digits are enough for a double to be read back as the same value, so
// metadata written through here loses nothing.
std::string Text17(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

}  // namespace

const char* DirectionNumToAscii(int direction) {
  static const char* const kTexts[8] = {"north", "northeast", "east", "southeast",
                                        "south", "southwest", "west", "northwest"};
  return direction >= 0 && direction < 8 ? kTexts[direction] : nullptr;
}

// Moves the place one step in the direction. A direction outside 0..7 leaves both coordinates as
// they were, and the result is not checked against any image bounds.
void ShiftPixel(int& pixel, int& line, int direction) {
  if (direction < 0 || direction > 7) return;
  pixel += kStepPixel[direction];
  line += kStepLine[direction];
}

// The remainder of a negative number is negative in C++, hence the added 8: -1 gives -1, then 7,
// which is northwest.
int AbsNeigh(int direction) { return ((direction % 8) + 8) % 8; }

// The bit is the direction turned back by one: northeast (1) is 1, east (2) is 2, northwest (7) is
// 64 and north (0) wraps round to 128.
uint8_t NeighToBitmasked(int direction) { return static_cast<uint8_t>(1u << ((AbsNeigh(direction) + 7) % 8)); }

// Finds the inverse by trying all eight masks. A mask with no bit or several bits set matches
// none, so the result is 0 and direction keeps its old value.
int BitmaskedToNeighbor(uint8_t mask, int& direction) {
  for (int d = 0; d < 8; ++d)
    if (NeighToBitmasked(d) == mask) {
      direction = d;
      return 1;
    }
  return 0;
}

// Only the signs of the two differences count, so the pixels need not be adjacent: (0,0) to (5,1)
// is southeast. Two equal places fall through to north.
int ConvertToNeighbor(int p1, int l1, int p2, int l2) {
  if (p2 > p1) return l2 > l1 ? RAT_SOUTHEAST : l2 < l1 ? RAT_NORTHEAST : RAT_EAST;
  if (p2 < p1) return l2 > l1 ? RAT_SOUTHWEST : l2 < l1 ? RAT_NORTHWEST : RAT_WEST;
  return l2 > l1 ? RAT_SOUTH : RAT_NORTH;
}

// The inner remainder lies between minus and plus one full turn, adding a turn makes it
// non-negative, and the outer remainder folds it below one turn.
double AbsRads(double angle) { return std::fmod(std::fmod(angle, 2 * kPi) + 2 * kPi, 2 * kPi); }

// Same folding as AbsRads in degrees: -450 gives -90, then 270.
double AbsDeg(double angle) { return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0); }

// The difference is taken relative to a, so swapping the arguments can change the answer near the
// limit. A zero a divides by zero, and the comparison then fails for a finite tolerance even when
// b is zero too.
int WithinTolerance(double a, double b, double tolerance) { return std::fabs((a - b) / a) < tolerance ? 1 : 0; }

// Halves go up, not away from zero: 2.5 gives 3 but -2.5 gives -2. Round treats negative numbers
// symmetrically.
double RoundPosNum(double x) {
  const double f = std::floor(x);
  return x - f >= 0.5 ? f + 1 : f;
}

// Scales by a power of ten, rounds halves away from zero and scales back. Round(-2.5, 0) has ceil
// -2 and a rest of -0.5, so it takes ceil(-3.5), which is -3. Negative places round to tens,
// hundreds and so on.
double Round(double x, int places) {
  const double p = std::pow(10.0, places);
  const double s = x * p;
  double r;
  if (s >= 0)
    r = s - std::floor(s) >= 0.5 ? std::floor(s + 1) : std::floor(s);
  else
    r = s - std::ceil(s) <= -0.5 ? std::ceil(s - 1) : std::ceil(s);
  return r / p;
}

// The table is indexed by the numeric code, so its order must follow the codes 0 to 8. The text is
// cut to fit length and is terminated; a null buffer or a length below 1 does nothing.
void GetErrorMsg(ProcImageError code, char* buffer, int length) {
  static const char* const kTexts[] = {"No error.",
                                       "The requested file could not be opened.",
                                       "Invalid file or not enough memory.",
                                       "The line number is invalid.",
                                       "The pixel number is invalid.",
                                       "The channel number is invalid.",
                                       "The file permissions do not allow the requested action.",
                                       "The method you called is not yet implemented.",
                                       "The sumation of all the costs was negative for this pixel."};
  if (!buffer || length <= 0) return;
  const char* text = code >= 0 && code <= 8 ? kTexts[code] : "Invalid error code.";
  std::snprintf(buffer, static_cast<size_t>(length), "%s", text);
}

// Creates a raster file, replacing one already at that path, and records the pixel sizes in its
// projection. Returns an open file that the caller must close, or null if creation failed.
FILE* CreateRaster(int width, int height, double pixelWidth, double pixelHeight, int dataType, const char* name) {
  char path[1024];
  // Scratch rasters go to the temporary folder rather than the working
  // directory, which need not be writable.
  std::snprintf(path, sizeof path, "%s", name ? name : IMPRelTempName(IMPGetTempDir()));
  if (DKCheck(path)) std::remove(path);
  FILE* fp = nullptr;
  // Type 10 is one bit per pixel. Such data lives in a bitmap segment rather than a channel, so
  // the file is made with no channels and the segment is added afterwards.
  if (dataType == 10) {
    fp = GDBCreate(kNativeFormat, path, width, height, 0, GDB_CHAN_32R, nullptr);
    if (fp) GDBSegCreate(fp, "Bitmap", "", kBitmapLayer);
  } else {
    fp = GDBCreate(kNativeFormat, path, width, height, 1, dataType, nullptr);
  }
  if (!fp) return nullptr;
  ProjInfo_t p{};
  // The projection is read first so that writing it back changes nothing but the two pixel sizes.
  GDBProjectionIO(fp, 0, &p);
  p.pixel_x = pixelWidth;
  p.pixel_y = pixelHeight;
  GDBProjectionIO(fp, 1, &p);
  return fp;
}

// ---------------------------------------------------------------- RATImage

RATImage::RATImage(int width, int height, double pixelWidth, double pixelHeight, TYRNObject* parent, const char* name)
    : TYRNObject(parent, name), width_(width), height_(height) {
  Register();
  // Pixel sizes are kept as magnitudes, because the angle tables are built from their ratio and
  // assume it is positive.
  SetPixelSizes(std::fabs(pixelWidth), std::fabs(pixelHeight));
}

RATImage::RATImage(const RATImage& other, TYRNObject* parent, const char* name)
    : TYRNObject(parent, name), width_(other.width_), height_(other.height_) {
  Register();
  SetPixelSizes(other.pixelWidth_, other.pixelHeight_);
}

RATImage::RATImage(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  Register();
  // The tables must be filled here as well, since this constructor does not pass through
  // SetPixelSizes.
  CalculateNeighborAngles();
}

void RATImage::Register() { mcRegisterTYRNClass("RATImage", "TYRNObject", nullptr); }

RATImage::~RATImage() {
  if (phonyFile_) {
    // The name is asked for and copied while the file is still open, because it is needed for the
    // removal after the close.
    std::string name = DKName(phonyFile_) ? DKName(phonyFile_) : "";
    GDBClose(phonyFile_);
    // The phony raster is ours alone: it goes with the image.
    if (!name.empty()) std::remove(name.c_str());
  }
  delete phonyProjection_;
  std::free(rangeRecord_);
}

int RATImage::SetChanSizes(int width, int height) {
  width_ = width;
  height_ = height;
  return 1;
}

// The half sizes and the angle tables derive from the pixel sizes, so sizes have to change through
// here to keep them in step.
int RATImage::SetPixelSizes(double pixelWidth, double pixelHeight) {
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
  halfPixelWidth_ = pixelWidth / 2;
  halfPixelHeight_ = pixelHeight / 2;
  CalculateNeighborAngles();
  return 1;
}

int RATImage::ImagesSameSizes(const RATImage& other) const {
  return width_ == other.width_ && height_ == other.height_ && WithinTolerance(pixelWidth_, other.pixelWidth_, 1e-5) &&
         WithinTolerance(pixelHeight_, other.pixelHeight_, 1e-5);
}

// Fills nine entries, not eight: entry 8 is north again as a full turn, so RadsToNeigh can average
// entries k and k + 1 for northwest too. Square pixels take exact multiples of 45 degrees.
void RATImage::CalculateNeighborAngles() {
  if (pixelWidth_ != 0 && WithinTolerance(pixelWidth_, pixelHeight_, 1e-5)) {
    for (int k = 0; k <= 8; ++k) {
      degrees_[k] = 45.0 * k;
      radians_[k] = kPi / 4 * k;
    }
    return;
  }
  // The angle from north to the northeast diagonal; the other three diagonals mirror it. Pixels 20
  // wide and 10 high give atan(2), about 63.43 degrees, so southeast is 116.57, southwest 243.43
  // and northwest 296.57.
  const double a = std::atan(pixelWidth_ / pixelHeight_);
  const double r[9] = {0, a, kPi / 2, kPi - a, kPi, kPi + a, 3 * kPi / 2, 2 * kPi - a, 2 * kPi};
  const double d = AbsRads(a) * 180.0 / kPi;
  const double g[9] = {0, d, 90, 180 - d, 180, 180 + d, 270, 360 - d, 360};
  for (int k = 0; k <= 8; ++k) {
    radians_[k] = r[k];
    degrees_[k] = g[k];
  }
}

// Direction 8 is accepted and gives the full turn; anything else out of range gives 0, which
// cannot be told from north.
double RATImage::NeighToDeg(int direction) const {
  return direction >= 0 && direction <= 8 ? degrees_[direction] : 0.0;
}

double RATImage::NeighToRads(int direction) const {
  return direction >= 0 && direction <= 8 ? radians_[direction] : 0.0;
}

// Takes the first direction whose midpoint to the next one lies above the angle. With square
// pixels, 20 degrees is below 22.5 and is north, 30 is northeast, and 350 is past the last
// midpoint of 337.5 and falls through to north.
int RATImage::RadsToNeigh(double angle) const {
  const double a = AbsRads(angle);
  for (int k = 0; k < 8; ++k)
    if (a < (radians_[k] + radians_[k + 1]) / 2) return k;
  return 0;
}

uint8_t RATImage::RadsToBitmasked(double angle) const { return NeighToBitmasked(RadsToNeigh(angle)); }

// Angle is left untouched when the mask does not stand for exactly one direction.
int RATImage::BitmaskedToRads(uint8_t mask, double& angle) const {
  int d = 0;
  if (!BitmaskedToNeighbor(mask, d)) return 0;
  angle = radians_[d];
  return 1;
}

// The scratch raster is made on first request and then reused, so dataType matters only on the
// call that creates it. A failed creation leaves null and the next call tries again. The image
// keeps ownership; callers must not close the file.
FILE* RATImage::GetPhonyFilePointer(int dataType) {
  if (!phonyFile_) phonyFile_ = CreateRaster(width_, height_, pixelWidth_, pixelHeight_, dataType, nullptr);
  return phonyFile_;
}

// Answers from the cached projection if there is one; only the first call without it needs the
// scratch raster. On failure nothing is cached and projection is not changed.
int RATImage::GetPhonyProjection(ProjInfo_t& projection, int dataType) {
  if (!phonyProjection_) {
    FILE* fp = GetPhonyFilePointer(dataType);
    if (!fp) return 0;
    phonyProjection_ = new ProjInfo_t{};
    GDBProjectionIO(fp, 0, phonyProjection_);
  }
  projection = *phonyProjection_;
  return 1;
}

// Once set, GetPhonyProjection returns this copy without creating a scratch raster.
void RATImage::SetPhonyProjection(const ProjInfo_t& projection) {
  if (!phonyProjection_) phonyProjection_ = new ProjInfo_t{};
  *phonyProjection_ = projection;
}

void RATImage::Prog_SetProgressFunct(IMPProgressFunc callback, const char* message, void* data) {
  // A new callback ends the slice the old one was given.
  std::free(rangeRecord_);
  rangeRecord_ = nullptr;
  progress_ = callback ? callback : IMPDummyProgress;
  // Only the pointer is kept, so the text must outlive its use by RefreshProgress. Null is allowed
  // and prints as empty.
  message_ = message;
  progressData_ = data;
}

// Maps the fractions reported from now on into a slice of the whole. The earlier slice is dropped
// first, so slices replace each other and do not nest.
void RATImage::Prog_SetRange(double start, double span) {
  Prog_ClearRange();
  if (start > 1.0) start = 0.0;
  if (span > 1.0) span = 1.0;
  // The record captures the plain callback and its data, so it has to be made before the two
  // members are redirected below. Without a record, reports go on unscaled.
  void* record = IMPCreateCumulativeProgress(start, span, progress_, progressData_);
  if (!record) return;
  rangeRecord_ = record;
  progress_ = IMPCumulativeProgress;
  progressData_ = record;
}

void RATImage::Prog_ClearRange() {
  if (!rangeRecord_) return;
  auto* record = static_cast<IMPCumulativeProgressInfo*>(rangeRecord_);
  // The plain callback is known only to the record, so it is taken back before the record is
  // freed.
  progress_ = record->func;
  progressData_ = record->data;
  std::free(rangeRecord_);
  rangeRecord_ = nullptr;
}

int RATImage::Progress(double fraction) {
  lastFraction_ = fraction;
  return RefreshProgress();
}

// Repeats the last fraction with a tail that cycles through one, two and three stars, so the text
// changes even when the fraction does not. A zero result means the user cancelled: the message is
// raised here, and the caller has to stop its own loop.
int RATImage::RefreshProgress() {
  calls_ += 1;
  const int stars = static_cast<int>(std::fmod(calls_, 3.0));
  const char* format = stars == 0 ? "%s *" : stars == 1 ? "%s **" : "%s ***";
  std::snprintf(progressText_, sizeof progressText_, format, message_ ? message_ : "");
  const int go = progress_(lastFraction_, progressText_, progressData_);
  if (!go) IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User Cancelled"));
  return go;
}

// ---------------------------------------------------------------- RATBuffer

RATBuffer::RATBuffer(int16_t slots, TYRNObject* parent, const char* name)
    : TYRNObject(parent, name), slots_(slots < 0 ? 0 : slots), array_(static_cast<size_t>(slots_)) {
  mcRegisterTYRNClass("RATBuffer", "TYRNObject", nullptr);
  // The containers move together: free_ lists the slots without data, held_ the block numbers in
  // the filled slots, and slotOf_ leads from a number to its slot. The most recent block is kept
  // in recent_, outside the array, so up to slots_ + 1 blocks are in memory.
  for (int k = 0; k < slots_; ++k) free_.insert(free_.end(), k);
}

// Gives -1 for a number not held. The recent block gives kRecent, which is a marker and not an
// index, so callers must test for it before indexing the array.
int32_t RATBuffer::SlotOf(int number) const {
  if (number < 0 || static_cast<size_t>(number) >= slotOf_.size()) return -1;
  return slotOf_[static_cast<size_t>(number)];
}

void RATBuffer::Hold(int number, int32_t slot) {
  if (number < 0) return;
  // The index grows to the highest block number seen, with -1 in the gaps.
  if (static_cast<size_t>(number) >= slotOf_.size()) slotOf_.resize(static_cast<size_t>(number) + 1, -1);
  slotOf_[static_cast<size_t>(number)] = slot;
}

void RATBuffer::Release(int number) {
  if (number >= 0 && static_cast<size_t>(number) < slotOf_.size()) slotOf_[static_cast<size_t>(number)] = -1;
}

// The array changes only through here, which keeps free_, held_ and slotOf_ in agreement with it.
// The old block is unlisted before the new one is listed; the other way round, a record with the
// same number would be lost from the index.
void RATBuffer::SetSlot(int k, const ImageBlockStruct& record) {
  ImageBlockStruct& slot = array_[static_cast<size_t>(k)];
  if (slot.data) {
    Release(slot.number);
    held_.erase(slot.number);
  }
  slot = record;
  if (slot.data) {
    Hold(slot.number, k);
    held_.insert(slot.number);
    free_.erase(k);
  } else {
    free_.insert(k);
  }
}

// Covers the array alone, so the recent block is reported as -1. The record itself is compared as
// well, in case the index is out of step.
int RATBuffer::PositionOfBlockInArray(int number) const {
  const int32_t k = SlotOf(number);
  return k >= 0 && array_[static_cast<size_t>(k)].data && array_[static_cast<size_t>(k)].number == number ? k : -1;
}

// Takes the block out of the buffer: its data then belongs to the caller, who must put it back or
// destroy it. PeekBlock is the call that leaves it in place.
int RATBuffer::GetBlock(ImageBlockStruct& block) {
  if (RATCashe::ValidBlock(recent_) && recent_.number == block.number) {
    block = recent_;
    Release(recent_.number);
    recent_ = ImageBlockStruct{};
    return 1;
  }
  const int k = PositionOfBlockInArray(block.number);
  if (k < 0) return 0;
  block = array_[static_cast<size_t>(k)];
  SetSlot(k, ImageBlockStruct{});
  return 1;
}

// Returns the live record, or null if the block is not held. The pointer is good only until the
// buffer next changes. Reads count as touches as well, so state 1 means possibly changed, and a
// block that was only read may be written out again.
ImageBlockStruct* RATBuffer::Touch(int number) {
  const int32_t k = SlotOf(number);
  ImageBlockStruct* slot = nullptr;
  if (k == kRecent)
    slot = &recent_;
  else if (k >= 0)
    slot = &array_[static_cast<size_t>(k)];
  if (!slot || !slot->data || slot->number != number) return nullptr;
  // Stored only when it changes: a store into the record just before it is
  // read back would stall that read on every pixel.
  if (slot->state != 1) slot->state = 1;
  return slot;
}

// The copy shares its data pointer with the buffer, which still owns it, so the caller must not
// free or pool it.
int RATBuffer::PeekBlock(ImageBlockStruct& block) {
  const ImageBlockStruct* slot = Touch(block.number);
  if (!slot) return 0;
  block = *slot;
  return 1;
}

int RATBuffer::PutNewBlockHere(int number) const {
  // The lowest empty slot, else the one holding the block farthest from
  // the number (the lower slot of two as far).
  if (!free_.empty()) return *free_.begin();
  // Reached with no free and no held slot, which means the buffer has no slots; PutBlock handles
  // that case without calling here.
  if (held_.empty()) return -1;
  // The set is sorted, so the farthest block is at one of its ends and no scan is needed. With 3,
  // 4 and 9 held and 10 coming in, 3 is 7 away and 9 is 1 away, so the slot of 3 is chosen.
  const int low = *held_.begin(), high = *held_.rbegin();
  // The subtraction is done in long long because two ints far apart could overflow.
  const long long toLow = std::llabs(static_cast<long long>(low) - number);
  const long long toHigh = std::llabs(static_cast<long long>(high) - number);
  if (toLow != toHigh) return SlotOf(toLow > toHigh ? low : high);
  return std::min(SlotOf(low), SlotOf(high));
}

// The new block becomes the recent one, the previous recent block moves into the array, and
// whatever it displaces is handed to the caller in evicted, who then owns that data. Early on
// evicted comes back empty.
void RATBuffer::PutBlock(ImageBlockStruct& block, ImageBlockStruct& evicted) {
  evicted = ImageBlockStruct{};
  if (!RATCashe::ValidBlock(block)) return;
  // The old recent number must lose its marker before SetSlot lists it under a real slot; when
  // there are no slots it leaves the buffer altogether.
  if (RATCashe::ValidBlock(recent_)) Release(recent_.number);
  if (slots_ != 0) {
    const int k = PutNewBlockHere(block.number);
    // Copied out before SetSlot overwrites the slot, since this is the last reference to the
    // displaced data.
    evicted = array_[static_cast<size_t>(k)];
    SetSlot(k, recent_);
  } else {
    evicted = recent_;
  }
  recent_ = block;
  Hold(recent_.number, kRecent);
  // Ownership has passed to the buffer, so the caller's record is emptied to prevent a second
  // release.
  block = ImageBlockStruct{};
}

// Hands out one held block per call, the recent one first, and returns 0 once none is left.
// Calling it until then drains the buffer.
int RATBuffer::RemoveBlock(ImageBlockStruct& block) {
  if (RATCashe::ValidBlock(recent_)) {
    block = recent_;
    Release(recent_.number);
    recent_ = ImageBlockStruct{};
    return 1;
  }
  for (int k = 0; k < slots_; ++k)
    if (RATCashe::ValidBlock(array_[static_cast<size_t>(k)])) {
      block = array_[static_cast<size_t>(k)];
      SetSlot(k, ImageBlockStruct{});
      return 1;
    }
  return 0;
}

// ---------------------------------------------------------------- RATCashe

RATCashe::RATCashe(int blockSize, TYRNObject* parent, const char* name)
    : TYRNObject(parent, name),
      blockSize_(blockSize),
      sectors_((blockSize + kSector - 1) / kSector),
      blockLength_(sectors_ * kSector) {
  mcRegisterTYRNClass("RATCashe", "TYRNObject", nullptr);
  const char* temp = IMPRelTempName(IMPGetTempDir());
  // The name is copied with its terminator, since it is needed again to delete the file in the
  // destructor.
  fileName_.assign(temp, temp + std::strlen(temp) + 1);
  file_ = DKOpen(fileName_.data(), 0, "w+u");
  // One block is kept in memory in front of the file. It is written out only when another block
  // needs its place.
  current_.data = NewBuffer();
}

RATCashe::~RATCashe() {
  std::free(current_.data);
  if (file_) {
    DKClose(file_);
    DKDelete(fileName_.data());
  }
  // Only buffers that were given back are in the pool, so every user must return its blocks
  // through DestroyBlock before the cache is deleted.
  for (uint8_t* p : pool_) std::free(p);
}

// Sized in whole sectors, since DKGet and DKPut move whole sectors: a block of 1000 bytes gets 2
// sectors, 1024 bytes. At least one byte is asked for, and the contents start as zeros.
uint8_t* RATCashe::NewBuffer() const {
  return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(blockLength_ > 0 ? blockLength_ : 1), 1));
}

// The negative test comes first so that an unset number cannot match an unset current block.
bool RATCashe::HaveBlock(int number) const {
  if (number < 0) return false;
  if (number == current_.number) return true;
  return static_cast<size_t>(number) < written_.size() && written_[static_cast<size_t>(number)];
}

void RATCashe::WriteBlockToFile(ImageBlockStruct& block) {
  // State 2 marks a copy unchanged since it was read from the spill, so writing it would change
  // nothing.
  if (!ValidBlock(block) || block.state == 2 || sectors_ == 0) return;
  // Without a spill file the blocks stay in memory rather than being lost.
  if (file_ && DKPut(file_, block.number * sectors_ + 1, sectors_, block.data) == 0)
    memory_.erase(block.number);
  else
    memory_[block.number].assign(block.data, block.data + blockLength_);
  if (written_.size() <= static_cast<size_t>(block.number)) written_.resize(static_cast<size_t>(block.number) + 1);
  written_[static_cast<size_t>(block.number)] = true;
}

void RATCashe::ReadBlockFromFile(ImageBlockStruct& block) {
  // A memory copy exists only if the last write of this block did not reach the file, so it is the
  // newer of the two.
  const auto kept = memory_.find(block.number);
  if (kept != memory_.end())
    std::memcpy(block.data, kept->second.data(), kept->second.size());
  else if (file_ && sectors_ > 0)
    DKGet(file_, block.number * sectors_ + 1, sectors_, block.data);
  block.state = 2;
}

// Copies the block into a buffer the caller has already supplied, of the full block length. If the
// block was never stored the answer is false and the data is untouched.
bool RATCashe::GetBlock(ImageBlockStruct& block) {
  block.state = 2;
  if (!HaveBlock(block.number)) return false;
  if (current_.number != block.number) {
    // The current block may hold changes that are not in the file yet, so it goes out before its
    // buffer is reused.
    WriteBlockToFile(current_);
    current_.number = block.number;
    ReadBlockFromFile(current_);
  }
  std::memcpy(block.data, current_.data, static_cast<size_t>(blockLength_));
  block.state = 2;
  return true;
}

// Copies the pixels, so the caller keeps its buffer. Repeated puts of the same number only
// overwrite the copy in memory, without a write each time.
void RATCashe::PutBlock(ImageBlockStruct& block) {
  if (block.number != current_.number) WriteBlockToFile(current_);
  current_.number = block.number;
  std::memcpy(current_.data, block.data, static_cast<size_t>(blockLength_));
  current_.state = 1;
}

void RATCashe::CreateBlock(ImageBlockStruct& block) {
  block.state = 1;
  block.number = -1;
  if (!pool_.empty()) {
    // A pooled buffer still has the pixels of its last block, so the caller must fill or clear it
    // before reading.
    block.data = pool_.back();
    pool_.pop_back();
  } else {
    block.data = NewBuffer();
  }
}

// Writes the block to the spill unless its state is 2 or it is not valid, then pools the buffer.
// Setting the number to -1 beforehand gives a buffer back without a write.
void RATCashe::DestroyBlock(ImageBlockStruct& block) {
  WriteBlockToFile(block);
  if (block.data) pool_.push_back(block.data);
  block = ImageBlockStruct{};
}

// ------------------------------------------------------ RATProcessingImage

RATProcessingImage::RATProcessingImage(FILE* fp, int channel, int isBitmap, BufferingMethodType method, int blockCount,
                                       TYRNObject* parent, const char* name)
    : RATImage(parent, name), runningMin_(DBL_MAX), runningMax_(-DBL_MAX), method_(method) {
  mcRegisterTYRNClass("RATProcessingImage", "TYRNObject", nullptr);
  // This and the returns below come before SetUpBlocks, so an image that could not be opened has
  // neither buffer nor cache.
  if (!fp) return;
  int pixels = 0, lines = 0, channels = 0;
  if (isBitmap) {
    if (!GDBSegCheck(fp, &channel, 1, kBitmapLayer, "Bitmap")) return;
    dataType_ = 10;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
  } else {
    if (!GDBSizeInfo(fp, &pixels, &lines, &channels) && channels == 0) return;
    if (channel < 1 || channel > channels) return;
    dataType_ = GDBChanType(fp, channel);
  }
  file_ = fp;
  channel_ = channel;
  SetChanSizes(pixels, lines);
  double v = 0;
  // SetValue divides by the scale, so a stored zero is ignored and the member's own value stays.
  if (GetMetaDataDouble(v, "SCALE") && v != 0) scale_ = v;
  if (GetMetaDataDouble(v, "OFFSET")) offset_ = v;
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  SetPixelSizes(std::fabs(p.pixel_x), std::fabs(p.pixel_y));
  if (fpTestFlag(fp, 2)) {
    access_ = RAT_READ_WRITE;
  } else {
    access_ = RAT_READ_ONLY;
    // With both members set, SetValue still accepts changes. They live in the buffer and the spill
    // cache, and WriteBlockToGDBFile keeps them from the file.
    noWriteBack = 1;
  }
  SetUpBlocks(blockCount);
}

RATProcessingImage::RATProcessingImage(int dataType, int width, int height, double pixelWidth, double pixelHeight,
                                       BufferingMethodType method, int blockCount, TYRNObject* parent, const char* name)
    : RATImage(width, height, pixelWidth, pixelHeight, parent, name),
      runningMin_(DBL_MAX),
      runningMax_(-DBL_MAX),
      method_(method) {
  mcRegisterTYRNClass("RATProcessingImage", "TYRNObject", nullptr);
  dataType_ = dataType;
  // Blocks never stored read as zeros for a new image, and as it has no raster file there is
  // nothing to write back to.
  newImage = 1;
  noWriteBack = 1;
  access_ = RAT_READ_WRITE;
  SetUpBlocks(blockCount);
}

RATProcessingImage::RATProcessingImage(int width, int height, double pixelWidth, double pixelHeight, double value,
                                       TYRNObject* parent, const char* name)
    : RATImage(width, height, pixelWidth, pixelHeight, parent, name), runningMin_(DBL_MAX), runningMax_(-DBL_MAX) {
  mcRegisterTYRNClass("RATProcessingImage", "TYRNObject", nullptr);
  dataType_ = 5;
  bytesPerPixel_ = 8;
  // GetValue answers from constant_ and SetValue refuses, so no buffer or cache is made for this
  // kind of image.
  constantImage = 1;
  constant_ = value;
  access_ = RAT_READ_ONLY;
  noWriteBack = 1;
  area_ = ImageRectStruct{0, 0, width, height};
  initialized_ = 1;
}

// Sets the bytes per pixel from the data type and the shape of a block from the buffering method,
// then creates the buffer and the spill cache. An unknown type, an unknown method or an empty
// image returns early and leaves both unset.
void RATProcessingImage::SetUpBlocks(int count) {
  switch (dataType_) {
    case 1:
      bytesPerPixel_ = 1;
      break;
    case 2:
    case 3:
      bytesPerPixel_ = 2;
      break;
    case 4:
      bytesPerPixel_ = 4;
      break;
    case 5:
      bytesPerPixel_ = 8;
      break;
    case 10:
      // One bit per pixel. The block size is rounded up below, so a line of 100 pixels takes 13
      // bytes.
      bytesPerPixel_ = 0.125;
      break;
    default:
      // Pixels of other types are neither stored nor read.
      return;
  }
  if (width_ <= 0 || height_ <= 0) return;
  int slots = 0;
  if (method_ == RAT_BUFFER_LINES) {
    // A negative count asks for the default of three blocks; zero is kept as it is and leaves the
    // buffer with the recent block alone.
    if (count < 0) count = 3;
    pixelsPerBlock_ = width_;
    slots = std::min(height_, count);
  } else if (method_ == RAT_BUFFER_COLUMNS) {
    if (count < 0) count = 3;
    pixelsPerBlock_ = height_;
    slots = std::min(width_, count);
  } else if (method_ == RAT_BUFFER_TILES) {
    tileSide_ = kRATDefaultTileSide;
    if (count < 0) count = 3;
    // Tiles at the right and bottom edge get a full square as well, so a position within a block
    // is computed the same way for all of them.
    pixelsPerBlock_ = tileSide_ * tileSide_;
    slots = count;
  } else {
    return;
  }
  // RATBuffer takes its slot count as an int16_t.
  slots = std::min(slots, 32767);
  buffer_ = new RATBuffer(static_cast<int16_t>(slots), nullptr, "RATBuffer for RATProcessingImage");
  cache_ = new RATCashe(static_cast<int>(std::ceil(pixelsPerBlock_ * bytesPerPixel_)), nullptr,
                        "RATCashe for RATProcessingImage");
  initialized_ = 1;
}

int RATProcessingImage::BlockCount() const {
  if (method_ == RAT_BUFFER_LINES) return height_;
  if (method_ == RAT_BUFFER_COLUMNS) return width_;
  // Rounds up so that a partial tile counts: with a tile side of 64, a width of 130 needs 3 tiles
  // across.
  const int across = (width_ + tileSide_ - 1) / tileSide_;
  const int down = (height_ + tileSide_ - 1) / tileSide_;
  return across * down;
}

RATProcessingImage::~RATProcessingImage() {
  intScratch_.clear();
  floatScratch_.clear();
  if (file_) {
    // The setters behind this refuse when the image is read-only or not written back, so the file
    // is left alone then.
    SetMetaDouble("SCALE", scale_);
    SetMetaDouble("OFFSET", offset_);
  }
  if (buffer_ && cache_) {
    if (!noWriteBack) {
      ImageBlockStruct spare;
      cache_->CreateBlock(spare);
      const int count = BlockCount();
      // Each block is written once, in number order. The buffer is asked first because its copy is
      // newer than any in the spill cache; blocks found in neither were never changed and need no
      // write.
      for (int n = 0; n < count; ++n) {
        ImageBlockStruct held;
        held.number = n;
        if (buffer_->GetBlock(held)) {
          WriteBlockToGDBFile(held);
          cache_->DestroyBlock(held);
        } else if (cache_->HaveBlock(n)) {
          spare.number = n;
          // Sets the state to 2, which WriteBlockToGDBFile accepts; only state 0 is skipped as
          // already matching the file.
          cache_->GetBlock(spare);
          WriteBlockToGDBFile(spare);
        }
      }
      spare.number = -1;
      cache_->DestroyBlock(spare);
    }
    ImageBlockStruct left;
    while (buffer_->RemoveBlock(left)) {
      // Nothing more reaches the file: the buffers only go back.
      left.number = -1;
      cache_->DestroyBlock(left);
    }
  }
  // Deleted after the draining above, because the cache frees just the buffers in its pool and the
  // buffer's blocks had to be returned there first.
  delete buffer_;
  delete cache_;
  // The two start at opposite extremes and move only when TransferBlock writes a block, so this
  // skips images that wrote no channel data. The range covers the written blocks, not necessarily
  // the whole image.
  if (file_ && runningMin_ < DBL_MAX && runningMax_ > -DBL_MAX) {
    SetMetaDouble("SCALING_MIN", runningMin_);
    SetMetaDouble("SCALING_MAX", runningMax_);
  }
}

int RATProcessingImage::SizeOfBufferedArea() const {
  if (buffer_) return buffer_->GetMaxBlocks();
  return method_ == RAT_BUFFER_LINES ? height_ : 1;
}

void RATProcessingImage::LocatePixel(int pixel, int line, int& block, int& position) const {
  Locate(pixel, line, block, position);
}

void RATProcessingImage::Locate(int pixel, int line, int& block, int& position) const {
  if (method_ == RAT_BUFFER_LINES) {
    block = line;
    position = pixel;
  } else if (method_ == RAT_BUFFER_COLUMNS) {
    block = pixel;
    position = line;
  } else {
    const int across = (width_ + tileSide_ - 1) / tileSide_;
    block = (line / tileSide_) * across + pixel / tileSide_;
    position = tileSide_ * (line % tileSide_) + pixel % tileSide_;
  }
}

void RATProcessingImage::BlockNumberToRasterArea(int block, int& x, int& y, int& w, int& h) const {
  if (method_ == RAT_BUFFER_LINES) {
    x = 0, y = block, w = width_, h = 1;
  } else if (method_ == RAT_BUFFER_COLUMNS) {
    x = block, y = 0, w = 1, h = height_;
  } else {
    const int across = (width_ + tileSide_ - 1) / tileSide_;
    x = (block % across) * tileSide_;
    y = (block / across) * tileSide_;
    // Edge tiles are cut to the image: with a side of 64 and a width of 130, the third tile starts
    // at 128 and is 2 wide.
    w = std::min(tileSide_, width_ - x);
    h = std::min(tileSide_, height_ - y);
  }
}

// Gives the raw stored number; callers apply scale and offset.
inline double RATProcessingImage::Stored(const ImageBlockStruct& block, int k) const {
  const uint8_t* d = block.data;
  switch (dataType_) {
    case 1:
      return d[k];
    case 2:
      return Load<int16_t>(d, k);
    case 3:
      return Load<uint16_t>(d, k);
    case 4:
      return Load<float>(d, k);
    case 5:
      return Load<double>(d, k);
    case 10:
      // The first pixel is the highest bit of its byte: k = 10 is in byte 1, shifted down by 5.
      return (d[k >> 3] >> (7 - (k & 7))) & 1;
    default:
      return 0;
  }
}

void RATProcessingImage::Store(ImageBlockStruct& block, int k, double v) {
  uint8_t* d = block.data;
  switch (dataType_) {
    case 1:
      // Values out of range wrap instead of clamping: 300 is stored as 44 and -1 as 255.
      d[k] = static_cast<uint8_t>(LowBits(v) & 0xFF);
      break;
    case 2: {
      const int16_t s = static_cast<int16_t>(static_cast<uint16_t>(LowBits(v) & 0xFFFF));
      std::memcpy(d + 2 * k, &s, 2);
      break;
    }
    case 3: {
      const uint16_t s = static_cast<uint16_t>(LowBits(v) & 0xFFFF);
      std::memcpy(d + 2 * k, &s, 2);
      break;
    }
    case 4: {
      const float f = static_cast<float>(v);
      std::memcpy(d + 4 * k, &f, 4);
      break;
    }
    case 5:
      std::memcpy(d + 8 * k, &v, 8);
      break;
    case 10:
      // Any non-zero value sets the bit, and the neighbours in the same byte are preserved.
      if (v != 0)
        d[k >> 3] = static_cast<uint8_t>(d[k >> 3] | (0x80 >> (k & 7)));
      else
        d[k >> 3] = static_cast<uint8_t>(d[k >> 3] & ~(0x80 >> (k & 7)));
      break;
    default:
      break;
  }
}

// The line is tested before the pixel, so a place wrong in both reports PIE_BAD_LINE.
ProcImageError RATProcessingImage::CheckPlace(int pixel, int line) const {
  if (!IsInitialized()) return PIE_NOT_INITIALIZED;
  if (line < 0 || line >= height_) return PIE_BAD_LINE;
  if (pixel < 0 || pixel >= width_) return PIE_BAD_PIXEL;
  return PIE_NO_ERROR;
}

// Notes whether the spill cache holds the same pixels as the buffered block. A missing entry
// counts as not the same, so the list grows only to record a yes. Every store into a block must
// clear its flag, or Evict would drop the change.
void RATProcessingImage::MarkAsSpilled(int number, bool same) {
  if (number < 0) return;
  if (static_cast<size_t>(number) >= asSpilled_.size()) {
    if (!same) return;
    asSpilled_.resize(static_cast<size_t>(number) + 1, 0);
  }
  asSpilled_[static_cast<size_t>(number)] = same ? 1 : 0;
}

void RATProcessingImage::Evict(ImageBlockStruct& evicted) {
  if (!RATCashe::ValidBlock(evicted)) return;
  const size_t n = static_cast<size_t>(evicted.number);
  if (!writeThrough && n < asSpilled_.size() && asSpilled_[n]) {
    // The spill cache holds these very pixels already: only the buffer
    // goes back, unwritten.
    evicted.state = 2;
    cache_->DestroyBlock(evicted);
    return;
  }
  if (writeThrough)
    WriteBlockToGDBFile(evicted);
  else
    cache_->PutBlock(evicted);
  cache_->DestroyBlock(evicted);
}

// Returns the record to read or change, or null for a read of a new image's block that was never
// stored. Use the pointer before the next fetch, which may evict the block or overwrite working_.
ImageBlockStruct* RATProcessingImage::Fetch(int number, bool forWrite) {
  // A held record is already marked touched, so callers may use it as it
  // stands rather than a copy.
  if (ImageBlockStruct* held = buffer_->Touch(number)) return held;
  return FetchMissing(number, forWrite);
}

ImageBlockStruct* RATProcessingImage::FetchMissing(int number, bool forWrite) {
  working_ = ImageBlockStruct{};
  working_.number = number;
  ImageBlockStruct fresh;
  cache_->CreateBlock(fresh);
  fresh.number = number;
  // The spill cache is asked before the raster file because it can hold changes that the file does
  // not have yet.
  const bool spilled = cache_->GetBlock(fresh);
  MarkAsSpilled(number, spilled);
  if (spilled) {
  } else if (newImage) {
    if (!forWrite) {
      // A block never stored reads as zeros; its buffer only goes back.
      fresh.number = -1;
      cache_->DestroyBlock(fresh);
      return nullptr;
    }
    // The buffer may come from the pool with another block's pixels in it.
    std::memset(fresh.data, 0, static_cast<size_t>(cache_->BlockSize()));
    fresh.state = 1;
  } else {
    ReadBlockFromGDBFile(fresh);
  }
  // A block fetched to be written is touched from the start: the store
  // that follows changes the buffer's record through this copy's data only.
  if (forWrite) fresh.state = 1;
  // Copied before PutBlock, which empties fresh. The copy and the buffer's record share the same
  // data, so a store through either is seen by both.
  working_ = fresh;
  ImageBlockStruct evicted;
  buffer_->PutBlock(fresh, evicted);
  Evict(evicted);
  return &working_;
}

ProcImageError RATProcessingImage::GetValue(int pixel, int line, double& value) {
  if (const ProcImageError e = CheckPlace(pixel, line)) return e;
  if (access_ == RAT_WRITE_ONLY) return PIE_ACCESS_DENIED;
  if (constantImage) {
    value = constant_;
    return PIE_NO_ERROR;
  }
  int number = 0, position = 0;
  Locate(pixel, line, number, position);
  const ImageBlockStruct* block = Fetch(number, false);
  // The file holds raw numbers: with scale 0.1 and offset 10, a stored 50 reads as 15. A block
  // never stored gives plain 0, with no offset added.
  value = block ? Stored(*block, position) * scale_ + offset_ : 0.0;
  return PIE_NO_ERROR;
}

ProcImageError RATProcessingImage::SetValue(int pixel, int line, double value) {
  if (const ProcImageError e = CheckPlace(pixel, line)) return e;
  // A read-only image with noWriteBack set is still changeable in memory; read-only without it, or
  // constant, is refused.
  if ((access_ == RAT_READ_ONLY && !noWriteBack) || constantImage) return PIE_ACCESS_DENIED;
  const double stored = (value - offset_) / scale_;
  int number = 0, position = 0;
  Locate(pixel, line, number, position);
  ImageBlockStruct* block = Fetch(number, true);
  // Storing an equal value is skipped, so a block that matches its spilled copy keeps its flag and
  // Evict need not write it again.
  if (Stored(*block, position) != stored) {
    Store(*block, position, stored);
    block->state = 1;
    MarkAsSpilled(number, false);
  }
  return PIE_NO_ERROR;
}

void RATProcessingImage::ReadBlockFromGDBFile(ImageBlockStruct& block) { TransferBlock(block, 0); }

void RATProcessingImage::WriteBlockToGDBFile(ImageBlockStruct& block) {
  // State 0 means the block already agrees with the file, having just been read from it or written
  // to it.
  if (noWriteBack || access_ == RAT_READ_ONLY || block.state == 0 || !file_ || !RATCashe::ValidBlock(block)) return;
  TransferBlock(block, 1);
}

// Moves one block between memory and file: mode 0 reads the file into the block, mode 1 writes it.
// Either way the block ends with state 0.
void RATProcessingImage::TransferBlock(ImageBlockStruct& block, int mode) {
  int x, y, w, h;
  BlockNumberToRasterArea(block.number, x, y, w, h);
  // An edge tile is narrower on file than in memory, where its rows stay a full side apart.
  const int stride = method_ == RAT_BUFFER_TILES ? tileSide_ : w;
  const size_t n = static_cast<size_t>(w) * h;
  // Turns an index in the packed file area into a position in the block. With w = 2 and a stride
  // of 64, i = 5 is row 2, column 1, position 129.
  auto place = [&](size_t i) { return static_cast<int>((i / w) * stride + i % w); };
  if (dataType_ == 10) {
    // Row by row, so that each row's bits start on a byte of their own.
    std::vector<uint8_t> row(static_cast<size_t>((w + 7) / 8));
    for (int r = 0; r < h; ++r) {
      std::fill(row.begin(), row.end(), 0);
      if (mode == 1)
        for (int c = 0; c < w; ++c)
          if (Stored(block, r * stride + c) != 0) row[c >> 3] = static_cast<uint8_t>(row[c >> 3] | (0x80 >> (c & 7)));
      GDBBitmapIO(file_, mode, channel_, x, y + r, w, 1, row.data(), w, 1);
      if (mode == 0)
        for (int c = 0; c < w; ++c) Store(block, r * stride + c, (row[c >> 3] >> (7 - (c & 7))) & 1);
    }
    block.state = 0;
    return;
  }
  if (mode == 1)
    for (size_t i = 0; i < n; ++i) {
      // The range is kept in real values, after scale and offset, as GetValue would return them.
      const double real = Stored(block, place(i)) * scale_ + offset_;
      runningMin_ = std::min(runningMin_, real);
      runningMax_ = std::max(runningMax_, real);
    }
  // Shared by all channel types: the buffer's element type sets the conversion and io is the
  // matching channel call. On reading, Store converts each element back to the block's own type.
  auto move = [&](auto& buffer, auto io) {
    using Element = std::decay_t<decltype(buffer[0])>;
    buffer.resize(n);
    if (mode == 1)
      for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<Element>(Stored(block, place(i)));
    io(file_, mode, x, y, w, h, buffer.data(), w, h, 1, &channel_);
    if (mode == 0)
      for (size_t i = 0; i < n; ++i) Store(block, place(i), buffer[i]);
  };
  if (dataType_ == 1) {
    std::vector<uint8_t> bytes;
    move(bytes, GDBByteChanIO);
  } else if (dataType_ == 2 || dataType_ == 3) {
    move(intScratch_, GDBIntChanIO);
  } else {
    move(floatScratch_, GDBRealChanIO);
  }
  block.state = 0;
}

ProcImageError RATProcessingImage::GetBlock(int pixel, int line, std::vector<double>& values, ImageRectStruct& rect) {
  double v = 0;
  // Does the place and access checks for the whole call and also supplies the value of a constant
  // image.
  if (const ProcImageError e = GetValue(pixel, line, v)) return e;
  if (constantImage) {
    // A constant image has no blocks, so one value is returned and rect is left unchanged.
    values.assign(1, v);
    return PIE_NO_ERROR;
  }
  int number = 0, position = 0;
  Locate(pixel, line, number, position);
  int x, y, w, h;
  BlockNumberToRasterArea(number, x, y, w, h);
  // Stays all zeros when the block was never stored, matching what GetValue returns for its
  // pixels.
  values.assign(static_cast<size_t>(pixelsPerBlock_), 0.0);
  if (const ImageBlockStruct* block = Fetch(number, false))
    for (int k = 0; k < pixelsPerBlock_; ++k) values[static_cast<size_t>(k)] = Stored(*block, k) * scale_ + offset_;
  // The right and bottom bounds are one past the block's last pixel and line.
  rect = ImageRectStruct{x, y, x + w, y + h};
  return PIE_NO_ERROR;
}

ProcImageError RATProcessingImage::PutBlock(int pixel, int line, const std::vector<double>& values) {
  if (values.empty()) return PIE_NO_ERROR;
  // Used for its checks and to bring the block in. The loop below overwrites this pixel again
  // whenever values reaches its position.
  if (const ProcImageError e = SetValue(pixel, line, values[0])) return e;
  int number = 0, position = 0;
  Locate(pixel, line, number, position);
  ImageBlockStruct* block = Fetch(number, true);
  // Extra values are ignored, and a short list leaves the rest of the block as it was.
  const int n = std::min(pixelsPerBlock_, static_cast<int>(values.size()));
  for (int k = 0; k < n; ++k) Store(*block, k, (values[static_cast<size_t>(k)] - offset_) / scale_);
  block->state = 1;
  MarkAsSpilled(number, false);
  return PIE_NO_ERROR;
}

void RATProcessingImage::ResetBufferedArea(ImageRectStruct& rect) {
  const int slots = buffer_ ? buffer_->GetMaxBlocks() : 0;
  if (!constantImage && method_ == RAT_BUFFER_LINES)
    area_ = ImageRectStruct{0, 0, width_ - 1, std::min(height_, slots) - 1};
  else if (!constantImage && method_ == RAT_BUFFER_COLUMNS)
    area_ = ImageRectStruct{0, 0, std::min(width_, slots) - 1, height_ - 1};
  rect = area_;
}

int RATProcessingImage::MoveBufferedArea(ImageRectStruct& rect) {
  // A first pixel of -1 means that no area has been set yet, so the first move is a reset.
  if (area_.firstPixel == -1) {
    ResetBufferedArea(rect);
    return 1;
  }
  if (constantImage) return 0;
  const int slots = buffer_ ? buffer_->GetMaxBlocks() : 0;
  if (method_ == RAT_BUFFER_LINES) {
    // The last line was already covered: 0 tells the caller to stop, and rect is not changed.
    if (area_.lastLine >= height_ - 1) return 0;
    const int first = area_.lastLine + 1;
    area_ = ImageRectStruct{0, first, width_ - 1, std::min(height_ - 1, first + slots)};
  } else if (method_ == RAT_BUFFER_COLUMNS) {
    if (area_.lastPixel >= width_ - 1) return 0;
    const int first = area_.lastPixel + 1;
    area_ = ImageRectStruct{first, 0, std::min(width_ - 1, first + slots), height_ - 1};
  }
  rect = area_;
  return 1;
}

// Bounds are inclusive. Outside the area the value is left alone and no block is fetched.
ProcImageError RATProcessingImage::GetPixelIfInBufferedArea(int pixel, int line, double& value) {
  if (pixel < area_.firstPixel || pixel > area_.lastPixel || line < area_.firstLine || line > area_.lastLine)
    return PIE_OUTSIDE_BUFFERED_AREA;
  return GetValue(pixel, line, value);
}

ProcImageError RATProcessingImage::Bresenham(int p1, int l1, int p2, int l2, void* data, RATLineCallback callback) {
  double error = 0.0;
  return BresenhamWithError(p1, l1, p2, l2, error, 0, data, callback);
}

ProcImageError RATProcessingImage::BresenhamWithError(int p1, int l1, int p2, int l2, double& error, int clip,
                                                      void* data, RATLineCallback callback) {
  // Clipping uses the current buffered area; a null rectangle turns it off.
  return RATWalkLine(p1, l1, p2, l2, error, clip ? &area_ : nullptr, data, callback);
}

// Visits one pixel per step along the longer axis and carries the fraction of the shorter one in
// error. The caller passes error in and gets the rest back, so a following segment can continue
// with it; horizontal and vertical walks leave it alone.
ProcImageError RATWalkLine(int p1, int l1, int p2, int l2, double& error, const ImageRectStruct* clip, void* data,
                           RATLineCallback callback) {
  ProcImageError result = PIE_NO_ERROR;
  const int ps = p2 >= p1 ? 1 : -1;
  const int ls = l2 >= l1 ? 1 : -1;
  // The walk leaves the area toward the side its major axis moves to.
  auto left = [&](int p, int l, bool pixelMajor) {
    const int s = pixelMajor ? ps : ls;
    return s > 0 ? (p > clip->lastPixel || l > clip->lastLine) : (p < clip->firstPixel || l < clip->firstLine);
  };
  auto visit = [&](int p, int l, bool pixelMajor) {
    if (clip && left(p, l, pixelMajor)) {
      result = PIE_STOP;
      return false;
    }
    const ProcImageError r = callback(p, l, data);
    // Only PIE_STOP ends the walk. Another error is remembered, the walk goes on, and the latest
    // such error is returned.
    if (r == PIE_STOP) {
      result = PIE_STOP;
      return false;
    }
    if (r != PIE_NO_ERROR) result = r;
    return true;
  };
  // Also covers equal end points, which are visited once. Handling it here keeps the slope below
  // from dividing by zero.
  if (p1 == p2) {
    for (int l = l1;; l += ls) {
      if (!visit(p1, l, false)) return result;
      if (l == l2) break;
    }
    return result;
  }
  if (l1 == l2) {
    for (int p = p1;; p += ps) {
      if (!visit(p, l1, true)) return result;
      if (p == p2) break;
    }
    return result;
  }
  const double s = std::fabs(static_cast<double>(l2 - l1)) / std::fabs(static_cast<double>(p2 - p1));
  // Pixels are the longer axis. From (0,0) to (4,2) s is 0.5, and the walk visits (0,0), (1,0),
  // (2,1), (3,1) and (4,2), leaving 0.5 in error.
  if (s < 1) {
    int l = l1;
    for (int p = p1;; p += ps) {
      if (error >= 1) {
        const double f = std::floor(error);
        l += ls * static_cast<int>(f);
        error -= f;
      }
      if (!visit(p, l, true)) return result;
      // Added before the end test, so that error is ready for the pixel that would follow.
      error += s;
      if (p == p2) break;
    }
  } else {
    int p = p1;
    for (int l = l1;; l += ls) {
      if (error >= 1) {
        const double f = std::floor(error);
        p += ps * static_cast<int>(f);
        error -= f;
      }
      if (!visit(p, l, false)) return result;
      // The slope is at least 1 here, so the pixel moves by at most one per line; an exact
      // diagonal moves by one each time.
      error += 1 / s;
      if (l == l2) break;
    }
  }
  return result;
}

ProcImageError RATProcessingImage::BresenhamWithinBufferedArea(int, int, int, int, void*, RATLineCallback) {
  ImageRectStruct rect;
  ResetBufferedArea(rect);
  return PIE_NO_ERROR;
}

ProcImageError RATProcessingImage::DrawLine(int p1, int l1, int p2, int l2, double value) {
  struct Draw {
    RATProcessingImage* image;
    double value;
  } draw{this, value};
  // The lambda captures nothing and gets its context through the data pointer. A pixel outside the
  // image returns an error rather than a stop, so a line that crosses the edge is still drawn
  // where it lies inside.
  return Bresenham(p1, l1, p2, l2, &draw, [](int p, int l, void* d) {
    auto* w = static_cast<Draw*>(d);
    return w->image->SetValue(p, l, w->value);
  });
}

ProcImageError RATProcessingImage::FillTheImage(double value) {
  // Walks along the lines when blocks are lines, so that each block is fetched once rather than
  // once per pixel.
  if (method_ == RAT_BUFFER_LINES) {
    for (int l = 0; l < height_; ++l)
      for (int p = 0; p < width_; ++p)
        if (const ProcImageError e = SetValue(p, l, value)) return e;
  } else {
    for (int p = 0; p < width_; ++p)
      for (int l = 0; l < height_; ++l)
        if (const ProcImageError e = SetValue(p, l, value)) return e;
  }
  // An empty image never reaches SetValue, so its state is reported here.
  return IsInitialized() ? PIE_NO_ERROR : PIE_NOT_INITIALIZED;
}

ProcImageError RATProcessingImage::SearchAndReplace(double oldValue, double newValue, IMPProgressFunc callback,
                                                    void* data) {
  auto report = [&](double f, const char* text) {
    if (callback && !callback(f, text, data)) IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User Cancelled"));
  };
  report(0, "Formatting Output");
  for (int l = 0; l < height_; ++l) {
    for (int p = 0; p < width_; ++p) {
      double v = 0;
      if (const ProcImageError e = GetValue(p, l, v)) return e;
      // Compares real values exactly, after scale and offset. A NaN to be replaced never matches.
      if (v == oldValue)
        if (const ProcImageError e = SetValue(p, l, newValue)) return e;
    }
    report(static_cast<double>(l + 1) / height_, "Formatting Output");
  }
  report(1, "Finished");
  return PIE_NO_ERROR;
}

// Copies real values, so the two images may differ in type and scale. Unreadable pixels are
// skipped and keep their old value here. Returns 0 if the sizes differ or the user cancels, in
// which case the lines already copied stay.
int RATProcessingImage::CopyValues(RATProcessingImage& source) {
  if (source.width_ != width_ || source.height_ != height_) return 0;
  Progress(0);
  for (int l = 0; l < height_; ++l) {
    for (int p = 0; p < width_; ++p) {
      double v = 0;
      if (source.GetValue(p, l, v) == PIE_NO_ERROR) SetValue(p, l, v);
    }
    if (!Progress(static_cast<double>(l) / height_)) return 0;
  }
  return 1;
}

ProcImageError RATProcessingImage::MaskPerimeter(RATProcessingImage& mask, double border) {
  double inside = 1;
  // Outside takes the mask's no-data value when that is 0 or 1; with no no-data value, outside is
  // 0 and inside 1.
  if (mask.HasNoDataValue()) inside = mask.GetNoDataValue() == 0 ? 1 : 0;
  const double outside = inside == 0 ? 1 : 0;
  ProcImageError last = PIE_NO_ERROR;
  Progress(0);
  for (int l = 0; l < height_; ++l) {
    Progress(static_cast<double>(l + 1) / height_);
    bool in = false;
    for (int p = 0; p < width_; ++p) {
      double v = 0;
      const ProcImageError e = GetValue(p, l, v);
      if (e) {
        last = e;
        mask.SetValue(p, l, inside);
      } else if (in || v != border) {
        mask.SetValue(p, l, inside);
        in = true;
      } else {
        mask.SetValue(p, l, outside);
      }
    }
    // A line with nothing but border is already wholly outside, so the pass from the right has
    // nothing to do.
    if (!in) continue;
    for (int p = width_ - 1; p >= 0; --p) {
      double v = 0;
      const ProcImageError e = GetValue(p, l, v);
      if (e) {
        last = e;
        mask.SetValue(p, l, inside);
        continue;
      }
      if (v != border) break;
      mask.SetValue(p, l, outside);
    }
  }
  Progress(1);
  return last;
}

// Unreadable pixels are left out of the statistics and the last error is returned. After a cancel
// the object holds the lines read so far.
ProcImageError RATProcessingImage::GetStatsObj(OVRStatsObj& statistics) {
  statistics.Reset();
  ProcImageError last = PIE_NO_ERROR;
  for (int l = 0; l < height_; ++l) {
    for (int p = 0; p < width_; ++p) {
      double v = 0;
      const ProcImageError e = GetValue(p, l, v);
      if (e)
        last = e;
      else
        statistics.ReadValue(v);
    }
    if (!Progress(static_cast<double>(l) / height_)) break;
  }
  return last;
}

void RATProcessingImage::AsciiDumpValuesToFile(const char* path) {
  std::string name;
  if (path) {
    name = path;
  } else {
    const char* dir = IMPGetTempDir();
    name = std::string(dir ? dir : "") + (GetNameRef() ? GetNameRef() : "") + ".dump";
  }
  // The file is opened for appending, so an earlier dump must go first.
  std::remove(name.c_str());
  FILE* out = std::fopen(name.c_str(), "a");
  if (!out) return;
  std::fputs("\n", out);
  for (int l = 0; l < height_; ++l) {
    for (int p = 0; p < width_; ++p) {
      double v = 0;
      GetValue(p, l, v);
      if (dataType_ >= 1 && dataType_ <= 3)
        std::fprintf(out, "%d ", static_cast<int>(LowBits(v)));
      else if (dataType_ == 10)
        std::fputs(v != 0 ? "1" : "0", out);
      else
        std::fprintf(out, "%f ", v);
    }
    std::fputs("\n", out);
  }
  std::fclose(out);
}

// The result is a copy from strdup, or null; the caller releases it with free.
char* RATProcessingImage::GetMetaDataEntry(const char* key) const {
  if (!file_) return nullptr;
  const char* v = GDBFetchMetaDataEntry(file_, LayerType(), channel_, key);
  return v ? strdup(v) : nullptr;
}

int RATProcessingImage::SetMetaDataEntry(const char* key, const char* text) {
  if (!file_ || access_ == RAT_READ_ONLY || noWriteBack) return 0;
  // The library call reports success as 0, which is turned into 1 here.
  return GDBSetMetaDataEntry(file_, LayerType(), channel_, key, text) == 0 ? 1 : 0;
}

int RATProcessingImage::GetMetaDataDouble(double& value, const char* key) const {
  if (!file_) return 0;
  const char* v = GDBFetchMetaDataEntry(file_, LayerType(), channel_, key);
  // Missing and empty entries both return 0 and leave value alone, so callers can set a default
  // beforehand.
  if (!v || !*v) return 0;
  value = std::atof(v);
  return 1;
}

int RATProcessingImage::SetMetaDataDouble(double value, const char* key) {
  if (!file_) return 0;
  return SetMetaDataEntry(key, Text17(value).c_str());
}

void RATProcessingImage::SetMetaDouble(const char* key, double value) { SetMetaDataDouble(value, key); }

// Without a file the no-data value lives in the members; with one it is read from the metadata on
// each call.
int RATProcessingImage::HasNoDataValue() const {
  if (!file_) return hasNoData_;
  const char* v = GDBFetchMetaDataEntry(file_, LayerType(), channel_, "NO_DATA_VALUE");
  return v && *v ? 1 : 0;
}

double RATProcessingImage::GetNoDataValue() const {
  if (!file_) return noData_;
  // -1 is the answer when the file has no such entry, so use HasNoDataValue to tell it from a real
  // -1.
  double v = -1.0;
  return GetMetaDataDouble(v, "NO_DATA_VALUE") ? v : -1.0;
}

int RATProcessingImage::SetNoDataValue(double value) {
  if (!file_) {
    noData_ = value;
    hasNoData_ = 1;
    return 1;
  }
  return SetMetaDataDouble(value, "NO_DATA_VALUE");
}

int RATProcessingImage::GetSCALING_MIN(double& value) const {
  if (GetMetaDataDouble(value, "SCALING_MIN")) return 1;
  value = DBL_MIN;
  return 0;
}

int RATProcessingImage::GetSCALING_MAX(double& value) const {
  if (GetMetaDataDouble(value, "SCALING_MAX")) return 1;
  value = DBL_MAX;
  return 0;
}

int RATProcessingImage::SetSCALING_MIN(double value) { return SetMetaDataDouble(value, "SCALING_MIN"); }

int RATProcessingImage::SetSCALING_MAX(double value) { return SetMetaDataDouble(value, "SCALING_MAX"); }

// An image without a file answers from its phony projection, which may create a scratch raster on
// the first call and returns 0 if that fails.
int RATProcessingImage::GetProjection(ProjInfo_t& projection) {
  if (file_) {
    GDBProjectionIO(file_, 0, &projection);
    return 1;
  }
  return GetPhonyProjection(projection, dataType_);
}

int RATProcessingImage::GetDiscription(char* text) {
  if (!file_ || !text) return 0;
  return GDBChanDescIO(file_, 0, channel_, text);
}

int RATProcessingImage::SetDiscription(const char* text) {
  if (!file_ || !text) return 0;
  // The call gets a writable copy, so the caller's const text is not handed to it.
  std::vector<char> copy(text, text + std::strlen(text) + 1);
  return GDBChanDescIO(file_, 1, channel_, copy.data());
}

char* RATProcessingImage::GetHistory(char* buffer, int size) {
  if (!file_ || !buffer || size <= 0) return nullptr;
  // Records count from 1, the newest first.
  const char* record = GDBReadHistory(file_, LayerType(), channel_, 1);
  if (!record) return nullptr;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", record);
  return buffer;
}

void RATProcessingImage::SetHistory(const char* text) {
  if (file_ && text) GDBWriteHistory(file_, LayerType(), channel_, text);
}

// Makes sure the layer has tiles. An existing tile layer is kept whatever its tile size; the sizes
// given matter only when one is created.
int RATProcessingImage::CreateTileLayer(FILE* fp, int channel, int tileWidth, int tileHeight) {
  TYRNFile* file = fp ? fp2TYRNFile(fp) : nullptr;
  if (!file) return 0;
  auto* layer = dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(LayerType(), channel));
  if (!layer) return 0;
  if (!layer->HasTileLayer()) {
    layer->SetHoldTillCommit(0);
    if (!layer->GetTileLayerRef(tileWidth, tileHeight)) return 0;
  }
  return 1;
}

// Checks that the flags fit together: read-only needs noWriteBack, writing back needs a file,
// write-through without write-back is accepted only for a constant image, and the pixels must come
// from somewhere: a new image, a file or a constant.
int RATProcessingImage::CheckValidity() const {
  if (access_ == RAT_READ_ONLY && !noWriteBack) return 0;
  if (writeThrough) {
    if (noWriteBack ? !constantImage : !file_) return 0;
  } else if (!noWriteBack && !file_) {
    return 0;
  }
  if (!newImage && !file_ && !constantImage) return 0;
  return 1;
}

// The window transfers through the driver's byte, integer or real slots with the conversions between them, the
// strip copy that the channel and multi-channel copies share, and the channel's data type and its description.
#include "base/gdb/raster/chanio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// ---- conversions ---------------------------------------------------------------

uint8_t ByteFromInt(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v); }

// Not-a-number fails the second test and saturates like a large value.
uint8_t ByteFromReal(float v) {
  // The range is tested before the cast because converting a float outside 0..255 to a byte is
  // undefined in C++. Inside the range the fraction is dropped, so 254.9 gives 254.
  if (v < 0.0f) return 0;
  if (!(v <= 255.0f)) return 255;
  return static_cast<uint8_t>(v);
}

// Truncation toward zero. Values beyond the integer range saturate and
// not-a-number gives 0: the plain conversion is undefined for them.
int32_t IntFromReal(float v) {
  if (std::isnan(v)) return 0;
  // 2147483648.0f is 2^31, which a float holds exactly; the largest int32_t, 2147483647, has no
  // float of its own. Testing with >= against 2^31 therefore catches the first value that no
  // longer fits.
  if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// ---- one transfer -----------------------------------------------------------------

// The arguments of one window transfer, with the number of buffer elements
// and the list positions that name a channel.
struct Transfer {
  FILE* fp;
  int mode, x, y, w, h, bw, bh, count;
  // Borrowed from the caller, not copied, so the list must outlive the transfer. It is read up to
  // count entries.
  const int* channels;
  // Stays 0 when the buffer width, buffer height or count is not positive, so the conversion loops
  // then visit nothing.
  int64_t elements = 0;
  // List positions, not channel numbers: the list {3, 0, 1} gives {0, 2}, because position 1 names
  // no channel.
  std::vector<int> used;

  // Touches only the numbers and the channel list, never the handle, so a Transfer may be built
  // before the handle has been validated.
  Transfer(FILE* fp, int mode, int x, int y, int w, int h, int bw, int bh, int count, const int* channels)
      : fp(fp), mode(mode), x(x), y(y), w(w), h(h), bw(bw), bh(bh), count(count), channels(channels) {
    // The cast comes first so that the whole product is computed in 64 bits: a 50000 by 50000
    // buffer of one channel has 2,500,000,000 elements, more than an int can hold.
    if (bw > 0 && bh > 0 && count > 0) elements = static_cast<int64_t>(bw) * bh * count;
    for (int c = 0; c < count; ++c)
      if (channels[c] >= 1) used.push_back(c);
  }

  // The mode is passed separately from the member of that name, so the converting helpers can
  // state their direction while a direct call hands on whatever mode the caller gave.
  template <class Sample>
  void Call(int (*slot)(FILE*, int, int, int, int, int, Sample*, int, int, int, const int*), int slotMode,
            Sample* buffer) const {
    slot(fp, slotMode, x, y, w, h, buffer, bw, bh, count, channels);
  }

  // Visits the element index of every used position of every pixel.
  template <class F>
  void ForUsed(F visit) const {
    // With every position used the elements form one unbroken run, so a single flat loop does the
    // work of the nested one below.
    if (static_cast<int>(used.size()) == count) {
      for (int64_t i = 0; i < elements; ++i) visit(i);
      return;
    }
    // With the list {3, 0, 1} and count 3 this visits 0, 2, 3, 5, 6, 8 and so on. Elements 1, 4
    // and 7 are skipped, which is what leaves the caller's values there untouched.
    for (int64_t base = 0; base < elements; base += count)
      for (int c : used) visit(base + c);
  }
};

template <class Sample>
using Slot = int (*)(FILE*, int, int, int, int, int, Sample*, int, int, int, const int*);

// Moves the caller's samples through a driver slot of another kind, by way
// of a buffer of the driver's kind.
template <class Driver, class Caller, class ToDriver, class FromDriver>
void ViaBuffer(const Transfer& t, Slot<Driver> slot, Caller* buffer, ToDriver toDriver, FromDriver fromDriver) {
  // Every element the driver reads or writes is a used one, which the
  // conversion sets or takes; only a list with unused positions needs the
  // rest cleared.
  const size_t n = static_cast<size_t>(t.elements);
  std::unique_ptr<Driver[]> other(static_cast<int>(t.used.size()) == t.count ? new Driver[n] : new Driver[n]());
  // The order differs by direction: a write converts first and then calls the driver, a read calls
  // the driver first and then converts. The caller's buffer is only read during a write.
  if (t.mode == 1) {
    t.ForUsed([&](int64_t i) { other[i] = toDriver(buffer[i]); });
    t.Call(slot, 1, other.get());
  } else {
    t.Call(slot, 0, other.get());
    t.ForUsed([&](int64_t i) { buffer[i] = fromDriver(other[i]); });
  }
}

// Reads through a slot whose samples have the size of the caller's: the
// driver fills the caller's buffer, whose used elements are then
// converted where they lie.
template <class Driver, class Caller, class FromDriver>
void ReadInPlace(const Transfer& t, Slot<Driver> slot, Caller* buffer, FromDriver fromDriver) {
  static_assert(sizeof(Driver) == sizeof(Caller), "in-place conversion needs samples of one size");
  t.Call(slot, 0, reinterpret_cast<Driver*>(buffer));
  t.ForUsed([&](int64_t i) {
    Driver stored;
    // Copying the bytes out is the defined way to read a sample stored as another type at this
    // address; reading it through the caller's type would misinterpret the bits. The converted
    // value then replaces them.
    std::memcpy(&stored, &buffer[i], sizeof stored);
    buffer[i] = fromDriver(stored);
  });
}

// Conversion needs to know which way the samples flow, so only these two modes can go through a
// slot of another kind. Any other mode reaches the driver only through the slot of the caller's
// own kind.
bool IsReadOrWrite(int mode) { return mode == 0 || mode == 1; }

void RequireHandle(FILE* fp) {
  // Null is tested first, so fpValidate is only asked about a real pointer.
  if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
}

// The checks the integer and real transfers share: the handle, write
// access and empty requests, which are only traced. True when the
// transfer goes on.
bool Admit(const Transfer& t) {
  // The handle check must stay first, since the flag test and the file name lookup below both use
  // the handle. Write access comes before the empty test, so even an empty write to a read-only
  // handle raises error 46.
  RequireHandle(t.fp);
  if (t.mode == 1 && !fpTestFlag(t.fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(t.fp));
  if (t.w == 0 || t.h == 0 || t.bw == 0 || t.bh == 0) {
    Debug("<GDBXXXChanIO(%d,%d,%d,%d -> %d,%d)> Zero Request>\n", t.x, t.y, t.w, t.h, t.bw, t.bh);
    return false;
  }
  return true;
}

void NoSlot(FILE* fp, const char* operation) { IMPErrChar(338, IMP_ERROR, operation, fp2filename(fp)); }

// ---- channel copy -------------------------------------------------------------------

// Sample storage of any kind, aligned for 32-bit samples.
class SampleBuffer {
 public:
  void Reserve(int64_t bytes) {
    // Storage only grows, and sizes round up to whole words: 5 bytes take 2 words. Growing may
    // move the storage, so get() must be called again after each Reserve.
    if (bytes > static_cast<int64_t>(words_.size()) * 4) words_.resize(static_cast<size_t>((bytes + 3) / 4));
  }
  void* get() { return words_.data(); }

 private:
  std::vector<uint32_t> words_;
};

// A window transfer of the listed channels in the sample kind of the data
// type.
void ChannelWindow(int dataType, FILE* fp, int mode, int x, int y, int w, int h, void* buffer, int bw, int bh,
                   int count, const int* channels) {
  // The kinds chosen here must agree with the sample size in GDBStripCopy: bytes for 8-bit data,
  // four bytes for everything else. Both 16-bit types travel as 32-bit integers, and every
  // remaining type as reals.
  if (dataType == GDB_CHAN_8U)
    GDBByteChanIO(fp, mode, x, y, w, h, static_cast<uint8_t*>(buffer), bw, bh, count, channels);
  else if (dataType == GDB_CHAN_16S || dataType == GDB_CHAN_16U)
    GDBIntChanIO(fp, mode, x, y, w, h, static_cast<int32_t*>(buffer), bw, bh, count, channels);
  else
    GDBRealChanIO(fp, mode, x, y, w, h, static_cast<float*>(buffer), bw, bh, count, channels);
}

void Copy(FILE* source, const int* sourceWindow, int sourceChannel, FILE* destination, const int* destinationWindow,
          int destinationChannel, int dataType, GDBChanCopyFilter filter, GDBChanCopyProgress progress,
          void* filterData) {
  GDBStripCopyRequest request;
  GDBCopyWindows(source, sourceWindow, destination, destinationWindow, &request.sourceWindow,
                 &request.destinationWindow);
  // The smaller type number wins, not the smaller range: types 3 and 4 give 3, and types 2 and 3
  // give 2.
  if (dataType == 0) {
    dataType = GDBChanType(source, sourceChannel);
    if (destination) dataType = std::min(dataType, GDBChanType(destination, destinationChannel));
  }
  request.source = source;
  // The request points at this function's own parameters, which is valid because GDBStripCopy has
  // finished with them before Copy returns.
  request.sourceChannels = &sourceChannel;
  request.destination = destination;
  request.destinationChannels = &destinationChannel;
  request.channelCount = 1;
  request.dataType = dataType;
  request.stripBytes = 261632;
  if (filter)
    request.filter = [&](int width, int lines, void* strip) { filter(width, lines, dataType, strip, filterData); };
  // Always answers true, so a single-channel copy cannot be cancelled through its progress
  // function. The wrapper is set even without a caller's function, because GDBStripCopy calls
  // progress without testing it.
  request.progress = [&](double fraction) {
    if (progress) progress(fraction);
    return true;
  };
  GDBStripCopy(request);
  if (progress) progress(1.000001);
}

}  // namespace

// ---- strip copy -----------------------------------------------------------------------

bool GDBStripCopy(const GDBStripCopyRequest& r) {
  const GDBCopyWindow& src = r.sourceWindow;
  const GDBCopyWindow& dst = r.destinationWindow;
  const int dataType = r.dataType;
  // Size of a sample in memory, not in the file: 16-bit channels take four bytes here because they
  // are moved as 32-bit integers.
  const int64_t sampleBytes = dataType == GDB_CHAN_8U ? 1 : 4;

  // The request must carry a progress function, as calling an empty std::function throws; the
  // filter, by contrast, is optional.
  if (!r.progress(0.0)) return false;
  // An empty window on either side leaves nothing to copy (and would
  // divide by zero below).
  if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0 || r.channelCount <= 0) return true;

  // A row of a wide many-channel window can pass 2 GiB on its own.
  const int64_t lineBytes = static_cast<int64_t>(dst.w) * r.channelCount * sampleBytes;
  // At least one row and at most the whole destination, so the line count below is never 0. For
  // 1000 real samples a row and 261632 strip bytes, a row is 4000 bytes and a strip holds 65
  // lines.
  const int64_t bufferBytes =
      std::min<int64_t>(std::max<int64_t>(lineBytes, r.stripBytes), static_cast<int64_t>(dst.h) * lineBytes);
  const int linesPerBlock = static_cast<int>(bufferBytes / lineBytes);
  SampleBuffer block;
  block.Reserve(bufferBytes);
  SampleBuffer spread;  // source lines of an enlargement

  const int Sh = src.h, Dh = dst.h;
  // The 64-bit cast keeps the doubling from overflowing for a very tall source. Exactly twice the
  // height still takes the ordinary path.
  const bool enlarge = Dh > 2 * static_cast<int64_t>(Sh);
  // done counts the destination rows finished; s is the source row at which the next block starts.
  // The enlarging path works out its rows from done alone and does not use s to read.
  int done = 0, s = 0;
  while (done < Dh) {
    const int n = std::min(linesPerBlock, Dh - done);
    const int end = done + n;
    const double f = static_cast<double>(end) / Dh;
    const double t = f * Sh;
    // Takes the source rows up to the scaled end of this block, and at least one. For 1000 rows
    // into 500 with 200 per block, t is 400, 800 and 1000, so k is 400, 400 and 200. The 0.001
    // keeps a product that lands just under a whole number from losing a row.
    int k = std::max(1, static_cast<int>(t + 0.001 - s));
    // The source can run out before the destination does; the last row is then read again. With 3
    // rows into 6, one per block, the fifth block moves s to 3 and the sixth returns to row 2.
    if (s == Sh) {
      k = 1;
      s = Sh - 1;
    }

    if (enlarge) {
      // Each destination line takes the source line under its centre.
      const double ratio = static_cast<double>(Sh) / Dh;
      const int first = static_cast<int>(std::floor((done + 0.5) * ratio));
      const int last = std::min(Sh, static_cast<int>(std::ceil(end * ratio)));
      const int held = last - first;
      spread.Reserve(held * lineBytes);
      // The buffer has as many lines as the window, so the driver resamples only the width here;
      // the repetition of lines is done by the loop below.
      ChannelWindow(dataType, r.source, 0, src.x, src.y + first, src.w, held, spread.get(), dst.w, held, r.channelCount,
                    r.sourceChannels);
      auto* to = static_cast<uint8_t*>(block.get());
      const auto* from = static_cast<const uint8_t*>(spread.get());
      for (int i = 0; i < n; ++i) {
        int line = static_cast<int>(std::floor((done + i + 0.5) * ratio)) - first;
        // Keeps the index inside the held lines should rounding in the two separate calculations
        // disagree at an edge.
        line = std::min(std::max(line, 0), held - 1);
        std::memcpy(to + i * lineBytes, from + line * lineBytes, static_cast<size_t>(lineBytes));
      }
    } else {
      // Here the driver does the resampling in both directions, from k source rows to n buffer
      // lines.
      ChannelWindow(dataType, r.source, 0, src.x, src.y + s, src.w, k, block.get(), dst.w, n, r.channelCount,
                    r.sourceChannels);
    }

    // The filter gets the same memory that is written next, so changes it makes to the samples
    // reach the destination.
    if (r.filter) r.filter(dst.w, n, block.get());
    if (r.destination)
      ChannelWindow(dataType, r.destination, 1, dst.x, dst.y + done, dst.w, n, block.get(), dst.w, n, r.channelCount,
                    r.destinationChannels);

    // A source line that reaches past the middle of the next block
    // serves that block too.
    if (k == 1 && s + 1 > t + 0.5) k = 0;
    s += k;
    done += n;
    // The strip has already been written when this is asked, so cancelling keeps all strips up to
    // this one in the destination.
    if (!r.progress(f)) return false;
  }
  return true;
}

// ---- public transfers -----------------------------------------------------------------

void GDBByteChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferXSize,
                   int bufferYSize, int channelCount, const int* channels) {
  const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
  // The hook is optional, and a nonzero answer means it has done the transfer. Its second argument
  // tells the sample kind: 1 for bytes here, 2 for integers and 4 for reals in the two functions
  // below.
  if (hooks.TileLayerChanIO && hooks.TileLayerChanIO(fp, 1, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize,
                                                     bufferYSize, channelCount, channels))
    return;
  GDBByteChanIOLow(fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channelCount, channels);
}

void GDBIntChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferXSize,
                  int bufferYSize, int channelCount, const int* channels) {
  const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
  if (hooks.TileLayerChanIO && hooks.TileLayerChanIO(fp, 2, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize,
                                                     bufferYSize, channelCount, channels))
    return;
  GDBIntChanIOLow(fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channelCount, channels);
}

void GDBRealChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferXSize,
                   int bufferYSize, int channelCount, const int* channels) {
  const GDBFileServiceHooks& hooks = GDBGetFileServiceHooks();
  if (hooks.TileLayerChanIO && hooks.TileLayerChanIO(fp, 4, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize,
                                                     bufferYSize, channelCount, channels))
    return;
  GDBRealChanIOLow(fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channelCount, channels);
}

// ---- driver-level transfers -------------------------------------------------------------

void GDBByteChanIOLow(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                      int bufferXSize, int bufferYSize, int channelCount, const int* channels) {
  IMPTrap([&] {
    RequireHandle(fp);
    GDBInfo_s* info = GDBHandleInfo(fp, 11);
    if (!info) return NoSlot(fp, "GDBByteChanIOLow");
    // A byte slot gets the request unchanged, with any mode and even an empty window; the checks
    // in Admit belong to the integer and real transfers.
    if (info->ByteChanIO) {
      info->ByteChanIO(fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channelCount,
                       channels);
      return;
    }
    const Transfer t(fp, mode, xOffset, yOffset, xSize, ySize, bufferXSize, bufferYSize, channelCount, channels);
    // Integers are tried before reals. On reading, values outside 0..255 are clamped: 300 gives
    // 255 and -5 gives 0.
    if (info->IntChanIO && IsReadOrWrite(mode)) {
      ViaBuffer(
          t, info->IntChanIO, buffer, [](uint8_t v) { return static_cast<int32_t>(v); }, ByteFromInt);
    } else if (info->RealChanIO && IsReadOrWrite(mode)) {
      ViaBuffer(
          t, info->RealChanIO, buffer, [](uint8_t v) { return static_cast<float>(v); }, ByteFromReal);
    } else {
      NoSlot(fp, "GDBByteChanIO");
    }
  });
}

void GDBIntChanIOLow(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                     int bufferXSize, int bufferYSize, int channelCount, const int* channels) {
  IMPTrap([&] {
    const Transfer t(fp, mode, xOffset, yOffset, xSize, ySize, bufferXSize, bufferYSize, channelCount, channels);
    // The return leaves only the lambda, so a refused or empty request ends the trapped block
    // normally.
    if (!Admit(t)) return;
    GDBInfo_s* info = GDBHandleInfo(fp, 11);
    if (info && info->IntChanIO) {
      t.Call(info->IntChanIO, mode, buffer);
    } else if (info && info->RealChanIO && IsReadOrWrite(mode)) {
      // Reading can convert in place because int32_t and float have one size. Writing uses a
      // separate buffer so that the caller's samples are not altered.
      if (mode == 0)
        ReadInPlace<float>(t, info->RealChanIO, buffer, IntFromReal);
      else
        ViaBuffer(
            t, info->RealChanIO, buffer, [](int32_t v) { return static_cast<float>(v); }, IntFromReal);
    } else if (info && info->ByteChanIO && IsReadOrWrite(mode)) {
      // Bytes come last because they lose the most: 1000 would be stored as 255, while a real slot
      // keeps it. Reals are exact for whole numbers only up to 2^24, so 16777217 becomes 16777216.
      ViaBuffer(t, info->ByteChanIO, buffer, ByteFromInt, [](uint8_t v) { return static_cast<int32_t>(v); });
    } else {
      NoSlot(fp, "GDBIntChanIO");
    }
  });
}

void GDBRealChanIOLow(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                      int bufferXSize, int bufferYSize, int channelCount, const int* channels) {
  IMPTrap([&] {
    const Transfer t(fp, mode, xOffset, yOffset, xSize, ySize, bufferXSize, bufferYSize, channelCount, channels);
    if (!Admit(t)) return;
    GDBInfo_s* info = GDBHandleInfo(fp, 11);
    if (info && info->RealChanIO) {
      t.Call(info->RealChanIO, mode, buffer);
    } else if (info && info->IntChanIO && IsReadOrWrite(mode)) {
      // Through integers a written 2.7 is stored as 2. Bytes are again the last choice, since they
      // also clamp the range: 300.5 would be stored as 255.
      if (mode == 0)
        ReadInPlace<int32_t>(t, info->IntChanIO, buffer, [](int32_t v) { return static_cast<float>(v); });
      else
        ViaBuffer(t, info->IntChanIO, buffer, IntFromReal, [](int32_t v) { return static_cast<float>(v); });
    } else if (info && info->ByteChanIO && IsReadOrWrite(mode)) {
      ViaBuffer(t, info->ByteChanIO, buffer, ByteFromReal, [](uint8_t v) { return static_cast<float>(v); });
    } else {
      NoSlot(fp, "GDBRealChanIO");
    }
  });
}

// ---- types and copies -------------------------------------------------------------------

int GDBChanType(FILE* fp, int channel) {
  int type = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBHandleInfo(fp, 11);
        if (!info) {
          IMPErrChar(11, IMP_ERROR, "fp", fp2filename(fp));
          return;
        }
        // The number is checked before the driver is asked, so its ChanType slot only sees
        // channels from 1 to the file's channel count.
        if (channel < 1 || channel > GDBChanNum(fp))
          IMPError(21, IMP_ERROR,
                   NLSLookup("@GDBChanType_CHAN_DoesntExistIn_FLN_:GDBChanType(): Channel %d doesn't exist on "
                             "`%s'."),
                   channel, fp2filename(fp));
        type = info->ChanType ? info->ChanType(fp, channel) : GDB_CHAN_8U;
      }))
    return 0;
  return type;
}

const char* GDBChanTypeDescriptionRef(int dataType) {
  // Every number gets a text: 0, which GDBChanType gives after an error, falls to the default like
  // any other unlisted value.
  switch (dataType) {
    case GDB_CHAN_8U:
      return NLSLookup("@8BitUnsigned:8 bit Unsigned");
    case GDB_CHAN_16S:
      return NLSLookup("@16BitSigned:16 bit Signed");
    case GDB_CHAN_16U:
      return NLSLookup("@16BitUnsigned:16 bit Unsigned");
    case GDB_CHAN_32R:
      return NLSLookup("@32BitReal:32 bit Real");
    case GDB_CHAN_BITMAP:
      return NLSLookup("@@Bitmap");
    default:
      return NLSLookup("@UnknownType:Unknown type");
  }
}

void GDBCopyWindows(FILE* source, const int* sourceWindow, FILE* destination, const int* destinationWindow,
                    GDBCopyWindow* sourceOut, GDBCopyWindow* destinationOut) {
  auto whole = [](FILE* fp) { return GDBCopyWindow{0, 0, GDBChanXSize(fp), GDBChanYSize(fp)}; };
  // Kept in a local because it also serves as the destination window when neither a destination
  // window nor a destination is given. The arrays hold x, y, width and height in that order.
  const GDBCopyWindow src =
      sourceWindow ? GDBCopyWindow{sourceWindow[0], sourceWindow[1], sourceWindow[2], sourceWindow[3]} : whole(source);
  *sourceOut = src;
  *destinationOut = destinationWindow ? GDBCopyWindow{destinationWindow[0], destinationWindow[1], destinationWindow[2],
                                                      destinationWindow[3]}
                    : destination     ? whole(destination)
                                      : src;
}

void GDBChanCopy(FILE* source, const int* sourceWindow, int sourceChannel, FILE* destination,
                 const int* destinationWindow, int destinationChannel, int dataType, GDBChanCopyFilter filter,
                 GDBChanCopyProgress progress, void* filterData) {
  // The caller's filter and progress functions run inside this trap too, because Copy calls them.
  IMPTrap([&] {
    Copy(source, sourceWindow, sourceChannel, destination, destinationWindow, destinationChannel, dataType, filter,
         progress, filterData);
  });
}

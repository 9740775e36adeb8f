// Array segments (type 181) and multidimensional arrays in binary segments
// (type 180) of ZYQDSK files.
//
// An array segment describes its array in the format-dependent area
// ("64R     ", the dimension count, 0, eight sizes, blanks) and keeps the
// values as 64-bit reals, most significant byte first, 64 to a block. A
// multidimensional array is packed from the first data byte, last
// dimension fastest, and described by the caller on every call.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk_contents.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// An array segment takes at most eight dimensions and packs 512 / 8 = 64 values into a block. The
// multidimensional arrays further down are not bound by the limit of eight.
enum { kMaxDims = 8, kPerBlock = IDB_BLOCK / 8 };
const char kArrayMagic[] = "64R     ";

// a * b, or -1 when the product leaves 64 bits.
int64_t Times(int64_t a, int64_t b) {
  // The callers pass positive factors, so -1 cannot be mistaken for a product.
  int64_t r;
  return __builtin_mul_overflow(a, b, &r) ? -1 : r;
}

// Shifting the bit pattern instead of copying bytes gives the same file bytes on any host: 1.0 is
// stored as 3F F0 followed by six zero bytes.
void PutBigEndian(uint8_t* at, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int k = 7; k >= 0; --k, bits >>= 8) at[k] = static_cast<uint8_t>(bits);
}

double GetBigEndian(const uint8_t* at) {
  uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) bits = bits << 8 | at[k];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The element count of the dimensions, each at least 1.
int64_t Elements(const int* dims, int count, FILE* fp, int segment) {
  int64_t n = 1;
  for (int i = 0; i < count; ++i) {
    if (dims[i] < 1) IMPErrInt(100, IMP_ERROR, "dimsiz", dims[i], i);
    n = Times(n, dims[i]);
    if (n < 0) idbContentDamaged(fp, segment);
  }
  return n;
}

// Mode -1 answers only the description and leaves *values alone. Otherwise *values receives a
// malloc'ed block that the caller must release with free. The dimensions argument needs room for
// eight ints whatever the count, because all eight are copied.
void ReadArray(FILE* fp, int mode, int segment, int* dimensionCount, int* dimensions, double** values) {
  char area[IDB_DEPENDENT_SIZE];
  IDBSegDep(fp, segment, area, 0);
  // The area has no terminating NUL, so the eight characters are copied into a string before they
  // are reported.
  if (std::memcmp(area, kArrayMagic, 8) != 0) IMPErrChar(108, IMP_ERROR, "SH5.ARR1", std::string(area, 8).c_str());
  const int64_t count = idbGetInt(area + 8, 8);
  if (count < 1 || count > kMaxDims) IMPErrInt(100, IMP_ERROR, "SH5.ARR2", static_cast<int>(count), -1);
  int dims[kMaxDims] = {};
  for (int i = 0; i < kMaxDims; ++i) dims[i] = static_cast<int>(idbGetInt(area + 24 + 8 * i, 8));
  // Only the first count sizes are checked and multiplied; the entries after them are normally 0
  // and would fail the test for at least 1.
  const int64_t n = Elements(dims, static_cast<int>(count), fp, segment);
  *dimensionCount = static_cast<int>(count);
  std::memcpy(dimensions, dims, sizeof dims);
  if (mode == -1) return;
  // The values must lie inside the segment.
  if ((n + kPerBlock - 1) / kPerBlock > IDBGetBinaryLength(fp, segment) / IDB_BLOCK) idbContentDamaged(fp, segment);
  // Freed again when a read fails; the caller's once all is read.
  std::unique_ptr<double, void (*)(void*)> out(
      static_cast<double*>(std::malloc(static_cast<size_t>(n) * sizeof(double))), std::free);
  if (!out) IMPErrChar(18, IMP_ERROR, "values", "");
  uint8_t block[IDB_BLOCK];
  for (int64_t i = 0; i < n; ++i) {
    // A block is read when its first value is reached: i = 64 reads block 2 and takes the value at
    // byte 0 of it.
    if (i % kPerBlock == 0) IDBSegIO(fp, segment, static_cast<int>(i / kPerBlock + 1), 1, block, 0);
    out.get()[i] = GetBigEndian(block + 8 * (i % kPerBlock));
  }
  *values = out.release();
}

void WriteArray(FILE* fp, int segment, int dimensionCount, const int* dimensions, const double* values) {
  if (dimensionCount < 1 || dimensionCount > kMaxDims) IMPErrInt(100, IMP_ERROR, "SH5.ARR2", dimensionCount, -1);
  const int64_t n = Elements(dimensions, dimensionCount, fp, segment);
  // Rounded up to whole blocks: a 10 x 20 array has 200 values and needs (200 + 63) / 64 = 4
  // blocks.
  const int64_t blocks = (n + kPerBlock - 1) / kPerBlock;
  int size = 0;
  IDBSegInfo(fp, segment, nullptr, nullptr, nullptr, nullptr, &size);
  // The segment size counts two header blocks, so four data blocks need a size of 6. A segment
  // without data blocks passes, since IDBSegIO grows it on writing; one that already has data must
  // be large enough. The upper limit also keeps the block numbers within the int that IDBSegIO
  // takes.
  if ((size > 2 && size - 2 < blocks) || blocks > kIDBMaxBlocks) IMPErrInt(223, IMP_ERROR, "segnum", segment, -1);
  char area[IDB_DEPENDENT_SIZE];
  std::memset(area, ' ', sizeof area);
  std::memcpy(area, kArrayMagic, 8);
  idbPutInt(area + 8, 8, dimensionCount);
  idbPutInt(area + 16, 8, 0);
  // Sizes beyond the dimension count are stored as 0, and the rest of the area keeps the blanks
  // set above.
  for (int i = 0; i < kMaxDims; ++i) idbPutInt(area + 24 + 8 * i, 8, i < dimensionCount ? dimensions[i] : 0);
  IDBSegDep(fp, segment, area, 1);
  const int64_t chunk = 128;
  std::vector<uint8_t> buffer(static_cast<size_t>(chunk) * IDB_BLOCK);
  for (int64_t first = 0; first < blocks; first += chunk) {
    const int64_t count = std::min(chunk, blocks - first);
    // Clearing the buffer for every chunk leaves zeros after the last value in the final block,
    // not values of the chunk before.
    std::fill(buffer.begin(), buffer.end(), 0);
    const int64_t from = first * kPerBlock, to = std::min(n, (first + count) * kPerBlock);
    for (int64_t i = from; i < to; ++i) PutBigEndian(&buffer[static_cast<size_t>(8 * (i - from))], values[i]);
    IDBSegIO(fp, segment, static_cast<int>(first + 1), static_cast<int>(count), buffer.data(), 1);
  }
}

[[noreturn]] void Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Raises error 100 with the formatted text, cut to 511 characters. The text goes through "%s" so
// that percent signs in it are not read as formats. The abort keeps the noreturn promise should
// IMPError come back.
void Refuse(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  IMPError(100, IMP_ERROR, "%s", text);
  std::abort();
}

// The request's checks, in the order the callers know; answers the
// element count of the whole array.
int64_t CheckMulti(const IDBMultiArrayRequest& r, IDBFileInfo* info) {
  idbRequireUpdate(r.fp, info, r.mode);
  int segment = r.segment;
  IDBSegCheck(r.fp, &segment, 1, GDB_SEG_BINARY, "nSegNum");
  if (r.mode != 0 && r.mode != 1) IMPErrInt(43, IMP_ERROR, "eFunc", r.mode, -1);
  char state = 'E';
  int type = 0;
  IDBSegInfo(r.fp, segment, &state, &type, nullptr, nullptr, nullptr);
  if (state != 'A' && state != 'L') IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
  if (type != GDB_SEG_BINARY) IMPErrInt(20, IMP_ERROR, "segment", segment, -1);
  if (r.dimensionCount <= 0 || !r.dimensions) IMPErrInt(100, IMP_ERROR, "nNumDim", r.dimensionCount, -1);
  for (int i = 0; i < r.dimensionCount; ++i)
    if (r.dimensions[i] < 1)
      Refuse(NLSLookup("@MultiArrayDimSize_NUM_:The size of dimension %d must be greater than 0 but was found to be "
                       "less than 1\n"),
             i);
  if (r.elementSize <= 0) IMPErrInt(100, IMP_ERROR, "nElemSize", r.elementSize, -1);
  if (!r.start || !r.count)
    Refuse("%s", NLSLookup("@MultiArrayWindowMissing:pan64Start and pan64Count arrays are required but were not "
                           "supplied\n"));
  if (!r.buffer || r.bufferSize <= 0)
    Refuse("%s", NLSLookup("@MultiArrayBufferMissing:pBuffer is required but was not supplied\n"));
  for (int i = 0; i < r.dimensionCount; ++i)
    if (r.start[i] < 0)
      Refuse(NLSLookup("@MultiArrayStart_NUM_NUM_:pan64Start[%d] must be positive or zero but was found to be %s\n"), i,
             PrintInt64(r.start[i]));
  for (int i = 0; i < r.dimensionCount; ++i)
    if (r.count[i] < 1)
      Refuse(NLSLookup("@MultiArrayCount_NUM_NUM_:pan64Count[%d] must be greater than zero but was found to be %s\n"),
             i, PrintInt64(r.count[i]));
  // Comparing with the difference keeps the test itself from overflowing, as the size is at least
  // 1 and the start at least 0 by now. With size 100 and start 90, a count of 10 passes and 11 is
  // refused.
  for (int i = 0; i < r.dimensionCount; ++i)
    if (r.count[i] > r.dimensions[i] - r.start[i])
      Refuse(NLSLookup("@MultiArrayWindowEnd_NUM_NUM_NUM_NUM_:(pan64Start[%d] + pan64Count[%d]) must not exceed the "
                       "dimension size %s but was found to be %s\n"),
             i, i, std::string(PrintInt64(r.dimensions[i])).c_str(), PrintInt64(r.start[i] + r.count[i]));
  // Sizes are 64-bit: a product that overflows is an array no segment
  // holds.
  int64_t elements = 1;
  // The loop stops at the first overflow so that the -1 marker is not multiplied further.
  for (int i = 0; i < r.dimensionCount && elements >= 0; ++i) elements = Times(elements, r.dimensions[i]);
  const int64_t bytes = elements < 0 ? -1 : Times(elements, r.elementSize);
  if (bytes < 0 || IDBGetBinaryLength(r.fp, segment) < bytes)
    Refuse(NLSLookup("@MultiArraySegmentSize_SEG_:The size of segment %d must be greater or equal to the "
                     "multidimensional array size\n"),
           segment);
  return elements;
}

// Moves the window in stretches: it collects the offsets of as many elements as the shared window
// buffer covers, reads their blocks, copies the elements and, in mode 1, writes the blocks back.
// The caller's buffer holds the elements packed in visiting order, last dimension fastest.
void MultiArrayIO(IDBMultiArrayRequest& r) {
  IDBFileInfo* info = idbContentFile(r.fp);
  CheckMulti(r, info);
  const int dims = r.dimensionCount;
  const int64_t size = r.elementSize;
  // Strides count elements: dimensions 4 x 5 x 6 give 30, 6, 1. They cannot overflow, because
  // CheckMulti has shown that the product of all dimensions fits.
  std::vector<int64_t> stride(static_cast<size_t>(dims), 1);
  for (int i = dims - 2; i >= 0; --i)
    stride[static_cast<size_t>(i)] = stride[static_cast<size_t>(i + 1)] * r.dimensions[i + 1];

  // Where the visit starts, and how many elements are left from there.
  std::vector<int64_t> at(r.start, r.start + dims);
  int64_t left = 1, rank = 0;
  for (int i = 0; i < dims; ++i) left *= r.count[i];
  // With a resume position the call continues an earlier one. The rank is the number of window
  // elements before that position: in a 3 x 4 window, one row down and two columns in gives 1 * 4
  // + 2 = 6, leaving 6 of 12. The caller's remaining count can only lower this.
  if (r.resume) {
    for (int i = 0; i < dims; ++i) {
      if (r.resume[i] < r.start[i] || r.resume[i] >= r.start[i] + r.count[i])
        Refuse(NLSLookup("@MultiArrayResume_NUM_:The resume position of dimension %d lies outside the window\n"), i);
      rank = rank * r.count[i] + (r.resume[i] - r.start[i]);
    }
    at.assign(r.resume, r.resume + dims);
    left = std::min(left - rank, std::max<int64_t>(r.remaining, 0));
  }
  // Only whole elements are moved: a 1,000-byte buffer takes 41 elements of 24 bytes, 984 bytes in
  // all.
  const int64_t elements = std::min(left, r.bufferSize / size);
  if (r.moved) *r.moved = elements * size;

  IDBBuffAlloc();
  int64_t stageSize = 0;
  IDBWindowBuffer(&stageSize);
  // Every stretch must take at least one whole element after its block
  // boundary.
  if (stageSize < size + IDB_BLOCK) IDBBuffRealloc(size + IDB_BLOCK);
  // Fetched again because the reallocation may have changed both the address and the size.
  uint8_t* stage = IDBWindowBuffer(&stageSize);
  const int64_t area = IDBGetBinaryLength(r.fp, r.segment);

  auto offsetOf = [&](const std::vector<int64_t>& index) {
    int64_t o = 0;
    for (int i = 0; i < dims; ++i) o += index[static_cast<size_t>(i)] * stride[static_cast<size_t>(i)];
    return o * size;
  };
  // Steps like an odometer, last dimension first, carrying into the one before. After the last
  // element of the window it wraps round to the window's start.
  auto advance = [&](std::vector<int64_t>& index) {
    for (int i = dims - 1; i >= 0; --i) {
      const size_t d = static_cast<size_t>(i);
      if (++index[d] < r.start[i] + r.count[i]) return;
      index[d] = r.start[i];
    }
  };

  uint8_t* user = static_cast<uint8_t*>(r.buffer);
  std::vector<int64_t> offsets;
  for (int64_t done = 0; done < elements;) {
    // Rounded down to a block boundary, as segments are read and written in whole blocks: offset
    // 1,300 gives 1,024.
    const int64_t begin = offsetOf(at) / IDB_BLOCK * IDB_BLOCK;
    const int64_t end = std::min(begin + stageSize, area);
    offsets.clear();
    while (done + static_cast<int64_t>(offsets.size()) < elements) {
      const int64_t o = offsetOf(at);
      // An element that would cross the end of the stretch is left for the next one, which begins
      // at that element's own block.
      if (o + size > end) break;
      offsets.push_back(o);
      advance(at);
    }
    // Without an element the outer loop would make no progress and never end.
    if (offsets.empty()) idbContentDamaged(r.fp, r.segment);
    // Offsets rise along the visit, so the first and last entries bound the stretch.
    const int64_t first = offsets.front(), last = offsets.back() + size;
    // Begin 1,024 and last 1,700 give two blocks, starting at block 3 since data blocks count from
    // 1.
    const int64_t blocks = (last - begin + IDB_BLOCK - 1) / IDB_BLOCK;
    const int firstBlock = static_cast<int>(begin / IDB_BLOCK + 1);
    const bool contiguous = last - first == static_cast<int64_t>(offsets.size()) * size;
    const bool whole = first == begin && contiguous && (last - begin) % IDB_BLOCK == 0;
    // A write must first read its blocks unless the elements fill them completely; otherwise the
    // bytes between and around the window's elements would be overwritten with whatever the shared
    // buffer held.
    if (r.mode == 0 || !whole) IDBSegIO(r.fp, r.segment, firstBlock, static_cast<int>(blocks), stage, 0);
    for (int64_t o : offsets) {
      if (r.mode == 0)
        std::memcpy(user, stage + (o - begin), static_cast<size_t>(size));
      else
        std::memcpy(stage + (o - begin), user, static_cast<size_t>(size));
      user += size;
    }
    if (r.mode == 1) IDBSegIO(r.fp, r.segment, firstBlock, static_cast<int>(blocks), stage, 1);
    done += static_cast<int64_t>(offsets.size());
  }
  // The position and the remaining count are handed back so that the same request can be issued
  // again for the next part. Once the whole window is done, the position is its start again.
  if (r.resume) {
    std::copy(at.begin(), at.end(), r.resume);
    r.remaining = std::max<int64_t>(r.remaining, 0) - elements;
  }
}

}  // namespace

// Mode 0 reads, 1 writes and -1 reads the description only. The pointers are inputs in mode 1 and
// outputs otherwise. Failures are raised through the runtime, so the answer is 0 whenever the call
// returns.
int IDBArrayIO(FILE* fp, int mode, int segment, int* dimensionCount, int* dimensions, double** values) {
  IDBFileInfo* info = idbContentFile(fp);
  idbRequireUpdate(fp, info, mode);
  idbRequireSegment(fp, segment, GDB_SEG_ARRAY, "segnum");
  if (mode != 0 && mode != 1 && mode != -1) IMPErrInt(43, IMP_ERROR, "func", mode, -1);
  if (mode == 1) {
    // The dependent area and the values' blocks change together.
    IDBChange change(fp);
    WriteArray(fp, segment, *dimensionCount, dimensions, *values);
  } else {
    ReadArray(fp, mode, segment, dimensionCount, dimensions, values);
  }
  return 0;
}

// The request is updated in place: moved, resume and remaining carry the results back to the
// caller.
int IDBMultiArrayIO(IDBMultiArrayRequest* request) {
  MultiArrayIO(*request);
  return 0;
}

// Making and freeing ROIs and ROI lists, the bits of a bitmap ROI and its
// line range, the consolidation of several ROIs into one bitmap, and the
// conversion to and from the text form.
#include "spekra/hyroi.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/imperror.h"
#include "spekra/hyroitext.h"
#include "spekra/hywinex.h"
#include "spekra/hywinim.h"

namespace {

// Indexed by eROIType, so the order has to follow HYROIType. The names double as the keywords of
// the text form: ROIStructToStr writes them and ROIStrToStruct compares lower-cased input with
// them, so a renamed or capitalised entry makes existing texts unreadable.
const HYNameDesc kROITypes[] = {{"unknown", nullptr},
                                {"point", "point location and square neighbouthood"},
                                {"rectangle", "rectange corner location and side dimensions"},
                                {"bitmap", "1-valued pixels in a bitmap"}};

// Releases an ROI that a failing function made, also when the failure
// report unwinds through it.
struct ROIFree {
  void operator()(HYROI* roi) const { HYFreeROI(roi); }
};
using ROIOwner = std::unique_ptr<HYROI, ROIFree>;

// Works on raw malloc or realloc memory, so every field is set here. The null bitmap matters most:
// HYFreeROI, HYFreeROIList and HYAllocROIBitmap hand that pointer to free without asking about the
// type. Sizes of -1 give a bitmap of 0 bytes and an empty box.
void InitROI(HYROI* roi) {
  roi->eROIType = HY_ROI_UNKNOWN;
  roi->nXOff = roi->nYOff = roi->nXSize = roi->nYSize = -1;
  roi->pbyBitmap = nullptr;
  roi->nBitmapSeg = -1;
}

// The bit of pixel (x, y), or -1 when the ROI cannot hold it.
int64_t BitNumber(const HYROI* roi, int x, int y) {
  if (!roi || !roi->pbyBitmap || x < 0 || y < 0 || x >= roi->nXSize || y >= roi->nYSize) return -1;
  // Widened before the product, since width times line can exceed 32 bits. With 10 columns, pixel
  // (3, 2) is bit 23, held in byte 2 under mask 0x01.
  return static_cast<int64_t>(roi->nXSize) * y + x;
}

uint8_t Mask(int64_t bit) { return static_cast<uint8_t>(0x80u >> (bit % 8)); }

// The inclusive box of an ROI in data-set pixels.
struct Box {
  // 64 bits wide, so that offset plus size cannot overflow. An ROI of size 0 comes out with x1 =
  // x0 - 1, which the overlap tests read as empty.
  int64_t x0, y0, x1, y1;
};

// Gives all ROI types one geometry, so that the window tests and the consolidation need no case
// for points. The type is not checked here; callers reject unknown ones themselves.
Box BoxOf(const HYROI& roi) {
  if (roi.eROIType == HY_ROI_POINT) {
    // The offset of a point is its centre and nXSize serves for both directions; nYSize is not
    // read. Size 3 at offset 10 gives half = 1 and the box 9 to 11.
    int64_t half = roi.nXSize / 2;
    return {roi.nXOff - half, roi.nYOff - half, roi.nXOff - half + roi.nXSize - 1, roi.nYOff - half + roi.nXSize - 1};
  }
  return {roi.nXOff, roi.nYOff, static_cast<int64_t>(roi.nXOff) + roi.nXSize - 1,
          static_cast<int64_t>(roi.nYOff) + roi.nYSize - 1};
}

// Same bit order as Mask, but without any range check. The span functions rely on their caller
// having clipped the span to both bitmaps.
bool BitAt(const uint8_t* bits, int64_t bit) { return bits[bit >> 3] & (0x80u >> (bit & 7)); }
void SetBitAt(uint8_t* bits, int64_t bit) { bits[bit >> 3] |= static_cast<uint8_t>(0x80u >> (bit & 7)); }

// Sets bits [bit, bit + count) of a bitmap, whole bytes at a time where
// the span covers them.
void SetBitSpan(uint8_t* bits, int64_t bit, int64_t count) {
  // Three phases: single bits up to a byte border, whole bytes, then the remaining bits. For bit 5
  // and count 14, end is 19: bits 5 to 7 are set singly, byte 1 by memset, and bits 16 to 18
  // singly.
  const int64_t end = bit + count;
  for (; bit < end && (bit & 7); ++bit) SetBitAt(bits, bit);
  const int64_t bytes = (end - bit) >> 3;
  if (bytes > 0) {
    std::memset(bits + (bit >> 3), 0xff, static_cast<size_t>(bytes));
    bit += bytes << 3;
  }
  for (; bit < end; ++bit) SetBitAt(bits, bit);
}

// ORs `count` bits of `src` from bit `srcBit` into `dst` from bit `dstBit`,
// a byte of the target at a time once it is aligned. Reads no byte of the
// source past the span.
void OrBitSpan(uint8_t* dst, int64_t dstBit, const uint8_t* src, int64_t srcBit, int64_t count) {
  // Aligns the target only. The source may stay unaligned, and its remaining offset within a byte
  // becomes the shift below.
  for (; count > 0 && (dstBit & 7); ++srcBit, ++dstBit, --count)
    if (BitAt(src, srcBit)) SetBitAt(dst, dstBit);
  const int shift = static_cast<int>(srcBit & 7);
  const uint8_t* s = src + (srcBit >> 3);
  uint8_t* d = dst + (dstBit >> 3);
  // With a shift, each target byte joins the low bits of one source byte to the high bits of the
  // next; a shift of 3 takes 5 bits from s[0] and 3 from s[1]. As at least 8 bits are left, s[1]
  // still belongs to the span. With shift 0 it might not, hence the separate case that reads s[0]
  // alone.
  for (; count >= 8; count -= 8, ++s, ++d)
    *d |= shift ? static_cast<uint8_t>((s[0] << shift) | (s[1] >> (8 - shift))) : s[0];
  // Turns the byte pointers back into bit numbers for the last 0 to 7 bits. If the span ended
  // before the target was aligned, dstBit is rounded down here, which does no harm because count
  // is already 0.
  srcBit = (s - src) * 8 + shift;
  dstBit = (d - dst) * 8;
  for (; count > 0; ++srcBit, ++dstBit, --count)
    if (BitAt(src, srcBit)) SetBitAt(dst, dstBit);
}

// The checks that the window tests share; false after reporting.
bool WindowArgsValid(const char* label, const HYROI* roi, const char* oddMessage, int xInterval, int yInterval) {
  // The null test has to come first, as the later ones read the ROI. In each failing return the
  // comma operator reports first and then yields false, should the report come back.
  if (!roi) return IMPError(83, IMP_FATAL, "%s: pROI == NULL\n", label), false;
  // Only an odd side has a centre pixel. The message comes from the caller because the two window
  // tests word it differently; it must contain exactly one %s, for the label.
  if (roi->eROIType == HY_ROI_POINT && roi->nXSize % 2 == 0) return IMPError(83, IMP_FATAL, oddMessage, label), false;
  if (roi->eROIType < HY_ROI_POINT || roi->eROIType > HY_ROI_BITMAP)
    return IMPError(83, IMP_FATAL, "%s: Unsupported ROI type.\n", label), false;
  // The intervals are divisors in HYROIWin, so 0 must not get past this point.
  if (xInterval < 1) return IMPError(83, IMP_FATAL, "%s: nXSampleInt <= 0.\n", label), false;
  if (yInterval < 1) return IMPError(83, IMP_FATAL, "%s: nYSampleInt <= 0.\n", label), false;
  return true;
}

}  // namespace

const HYNameDesc* HYGetROITypeTable() { return kROITypes; }

int64_t HYROIBitmapBytes(int32_t xSize, int32_t ySize) {
  if (xSize <= 0 || ySize <= 0) return 0;
  // Adding 7 rounds up to whole bytes: 10 by 3 pixels are 30 bits and take 4 bytes. The product is
  // formed in 64 bits.
  return (static_cast<int64_t>(xSize) * ySize + 7) / 8;
}

HYROI* HYCreateROI() {
  // Taken from malloc because HYFreeROI returns the structure with free; new would not match it.
  auto* roi = static_cast<HYROI*>(std::malloc(sizeof(HYROI)));
  if (!roi) {
    IMPError(83, IMP_FATAL, "%s: pRetVal == NULL, HMalloc () failed.\n", "HYCreateROI ()");
    return nullptr;
  }
  InitROI(roi);
  return roi;
}

void HYFreeROI(HYROI* roi) {
  if (!roi) return;
  std::free(roi->pbyBitmap);
  std::free(roi);
}

// The entries lie in one block, which realloc may move. After success the old list pointer and
// pointers to its entries are no longer valid, while the bitmaps stay where they are and belong to
// the moved entries. With count 0 the list argument is not looked at.
HYROI* HYAddROI(HYROI* list, int count) {
  if (count < 0) count = 0;
  void* grown =
      count == 0 ? std::malloc(sizeof(HYROI)) : std::realloc(list, (static_cast<size_t>(count) + 1) * sizeof(HYROI));
  if (!grown) {
    IMPError(83, IMP_FATAL, "%s: paRetVal == NULL, HMalloc () or HYRealloc () failed.\n", "HYAddROI ()");
    return nullptr;
  }
  auto* out = static_cast<HYROI*>(grown);
  InitROI(&out[count]);
  return out;
}

void HYFreeROIList(HYROI* list, int count) {
  if (!list) return;
  // Entries are part of the list's single block, so only their bitmaps are freed one by one.
  // HYFreeROI must not be called on an entry, since it would also free the structure itself.
  for (int i = 0; i < count; ++i) std::free(list[i].pbyBitmap);
  std::free(list);
}

// Type, width and height must be set before the call, because the size is computed from them.
// Changing them later without a new allocation leaves BitNumber computing positions for a buffer
// of another size.
int HYAllocROIBitmap(HYROI* roi) {
  const char* label = "HYAllocROIBitmap()";
  if (!roi) return IMPError(83, IMP_FATAL, "%s: pROI == NULL\n", label), 1;
  if (roi->eROIType != HY_ROI_BITMAP) return IMPError(83, IMP_FATAL, "%s: ROI is not of type bitmap\n", label), 1;
  std::free(roi->pbyBitmap);
  roi->pbyBitmap = nullptr;
  // Even an empty rectangle gets a buffer of its own, so that "allocated"
  // always means a pointer the ROI owns.
  int64_t bytes = std::max<int64_t>(HYROIBitmapBytes(roi->nXSize, roi->nYSize), 1);
  roi->pbyBitmap = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
  if (!roi->pbyBitmap) return IMPError(83, IMP_FATAL, "%s: pROI->pbyBitmap == NULL, HCalloc() failed\n", label), 1;
  return 0;
}

void HYSetROIBit(HYROI* roi, int x, int y) {
  int64_t bit = BitNumber(roi, x, y);
  if (bit >= 0) roi->pbyBitmap[bit / 8] |= Mask(bit);
}

void HYClrROIBit(HYROI* roi, int x, int y) {
  int64_t bit = BitNumber(roi, x, y);
  if (bit >= 0) roi->pbyBitmap[bit / 8] &= static_cast<uint8_t>(~Mask(bit));
}

int HYGetROIBit(const HYROI* roi, int x, int y) {
  int64_t bit = BitNumber(roi, x, y);
  return bit >= 0 && (roi->pbyBitmap[bit / 8] & Mask(bit)) ? 1 : 0;
}

int HYBitmapROIBounds(const HYROI* roi, int* firstLine, int* lastLine) {
  const char* label = "HYBitmapROIBounds ()";
  if (!roi) return IMPError(83, IMP_FATAL, "%s: pROI == NULL\n", label), 1;
  if (roi->eROIType != HY_ROI_BITMAP) return IMPError(83, IMP_FATAL, "%s: ROI is not of type bitmap\n", label), 1;
  if (!roi->pbyBitmap) return IMPError(83, IMP_FATAL, "%s: pROI->pbyBitmap  == NULL\n", label), 1;
  int64_t bytes = HYROIBitmapBytes(roi->nXSize, roi->nYSize);
  int64_t first = -1, last = -1;
  // Searches by byte and not by pixel, which is why the resulting range can be wider than the
  // lines that really hold set bits.
  for (int64_t i = 0; i < bytes; ++i)
    if (roi->pbyBitmap[i]) {
      if (first < 0) first = i;
      last = i;
    }
  // Without a set bit the whole bitmap is the range: callers then look at
  // every line and find nothing.
  if (first < 0) {
    first = 0;
    last = bytes > 0 ? bytes - 1 : 0;
  }
  // Byte numbers become lines through their bit numbers, rounded outwards. In a 10 by 5 bitmap
  // with only pixel (3, 2) set, bit 23 lies in byte 2: the first line is 16 / 10 = 1, the last 24
  // / 10 + 1 = 3. The clamp below keeps the latter inside the bitmap.
  int64_t lastLineOf = (8 * last + 8) / roi->nXSize + 1;
  if (firstLine) *firstLine = static_cast<int>((8 * first) / roi->nXSize);
  if (lastLine) *lastLine = static_cast<int>(std::min<int64_t>(lastLineOf, roi->nYSize - 1));
  return 0;
}

// Intersects the ROI's box with the window in data-set pixels, then divides by the interval to get
// sample indexes. Only the box counts, so a bitmap ROI can overlap without having a set bit there.
// Without overlap the four index outputs are not written, so callers must look at overlaps first.
int HYROIWin(const HYROI* roi, int xOff, int yOff, int numXSamples, int numYSamples, int xInterval, int yInterval,
             int* overlaps, int* firstX, int* firstY, int* lastX, int* lastY) {
  const char* label = "HYROIWin ()";
  if (!WindowArgsValid(label, roi, "%s: Point neighbourhood X-dimension is not an odd number of pixels.\n", xInterval,
                       yInterval))
    return 1;
  Box box = BoxOf(*roi);
  int64_t wx1 = static_cast<int64_t>(xOff) + static_cast<int64_t>(numXSamples) * xInterval - 1;
  int64_t wy1 = static_cast<int64_t>(yOff) + static_cast<int64_t>(numYSamples) * yInterval - 1;
  int64_t cx0 = std::max<int64_t>(box.x0, xOff), cx1 = std::min(box.x1, wx1);
  int64_t cy0 = std::max<int64_t>(box.y0, yOff), cy1 = std::min(box.y1, wy1);
  if (cx0 > cx1 || cy0 > cy1) {
    if (overlaps) *overlaps = 0;
    return 0;
  }
  if (overlaps) *overlaps = 1;
  // Sample k stands for the pixels from k * interval up to the next sample. With offset 0 and
  // interval 4, a box from 6 to 13 gives samples 1 to 3. Sample 1 sits at pixel 4, outside the
  // box, so the range may contain samples that HYInROIWin rejects.
  if (firstX) *firstX = static_cast<int>((cx0 - xOff) / xInterval);
  if (firstY) *firstY = static_cast<int>((cy0 - yOff) / yInterval);
  if (lastX) *lastX = static_cast<int>((cx1 - xOff) / xInterval);
  if (lastY) *lastY = static_cast<int>((cy1 - yOff) / yInterval);
  return 0;
}

// Tests the one pixel at which the sample sits, not the block of pixels up to the next sample. The
// window's sample counts are not passed in, so an index beyond the window is not noticed.
int HYInROIWin(const HYROI* roi, int xOff, int yOff, int xInterval, int yInterval, int sampleX, int sampleY,
               int* inside) {
  const char* label = "HYInROIWin ()";
  if (!WindowArgsValid(label, roi, "%s: Point neighbourhood dimension is not\nan odd number of pixels.\n", xInterval,
                       yInterval))
    return 1;
  Box box = BoxOf(*roi);
  int64_t px = static_cast<int64_t>(xOff) + static_cast<int64_t>(sampleX) * xInterval;
  int64_t py = static_cast<int64_t>(yOff) + static_cast<int64_t>(sampleY) * yInterval;
  int in = px >= box.x0 && px <= box.x1 && py >= box.y0 && py <= box.y1;
  // The box test comes first: it ensures that the differences lie within the ROI's size and fit an
  // int. A bitmap ROI without a buffer reads as 0 and so contains no sample.
  if (in && roi->eROIType == HY_ROI_BITMAP)
    in = HYGetROIBit(roi, static_cast<int>(px - box.x0), static_cast<int>(py - box.y0));
  if (inside) *inside = in ? 1 : 0;
  return 0;
}

int HYROIWinEx(const HYROI* roi, const HYWinEx* pWinEx, int* overlaps, int* firstX, int* firstY, int* lastX,
               int* lastY) {
  // Only the window is checked here, because its fields are read for the call; HYROIWin checks the
  // ROI and the intervals.
  if (!pWinEx) return IMPError(83, IMP_FATAL, "%s: pWinEx == NULL\n", "HYROIWinEx ()"), 1;
  return HYROIWin(roi, pWinEx->nXOff, pWinEx->nYOff, pWinEx->nNumXSamples, pWinEx->nNumYSamples,
                  pWinEx->SampDesc.nXSampleInt, pWinEx->SampDesc.nYSampleInt, overlaps, firstX, firstY, lastX, lastY);
}

int HYROIWinIM(const HYROI* roi, const HYWinIM* pWinIM, int* overlaps, int* firstX, int* firstY, int* lastX,
               int* lastY) {
  if (!pWinIM) return IMPError(83, IMP_FATAL, "%s: pWinIM == NULL\n", "HYROIWinIM ()"), 1;
  return HYROIWin(roi, pWinIM->nXOff, pWinIM->nYOff, pWinIM->nNumXSamples, pWinIM->nNumYSamples, pWinIM->nXSampleInt,
                  pWinIM->nYSampleInt, overlaps, firstX, firstY, lastX, lastY);
}

int HYInROIWinEx(const HYROI* roi, const HYWinEx* pWinEx, int sampleX, int sampleY, int* inside) {
  if (!pWinEx) return IMPError(83, IMP_FATAL, "%s: pWinEx == NULL\n", "HYInROIWinEx ()"), 1;
  return HYInROIWin(roi, pWinEx->nXOff, pWinEx->nYOff, pWinEx->SampDesc.nXSampleInt, pWinEx->SampDesc.nYSampleInt,
                    sampleX, sampleY, inside);
}

int HYInROIWinIM(const HYROI* roi, const HYWinIM* pWinIM, int sampleX, int sampleY, int* inside) {
  if (!pWinIM) return IMPError(83, IMP_FATAL, "%s: pWinIM == NULL\n", "HYInROIWinIM ()"), 1;
  return HYInROIWin(roi, pWinIM->nXOff, pWinIM->nYOff, pWinIM->nXSampleInt, pWinIM->nYSampleInt, sampleX, sampleY,
                    inside);
}

HYROI* HYConsolidateROIs(const HYROI* list, int count, HYROI* consolidated) {
  const char* label = "HYConsolidateROIs ()";
  if (!list || count <= 0) {
    IMPError(83, IMP_FATAL, "%s: paROI == NULL || nNumROIs == 0 \n", label);
    return nullptr;
  }
  // Owns the ROI only when it is made here, so that each failing return, or an unwinding report,
  // frees it. A bitmap passed in by the caller is never put under this owner.
  ROIOwner made;
  HYROI* target = consolidated;
  if (target) {
    if (target->eROIType != HY_ROI_BITMAP) {
      IMPError(83, IMP_FATAL, "%s: pConsROI->eROIType != HY_ROI_BITMAP\n", label);
      return nullptr;
    }
    if (!target->pbyBitmap) {
      IMPError(83, IMP_FATAL, "%s: pConsROI->pbyBitmap == NULL\n", label);
      return nullptr;
    }
  } else {
    // The union has to be known before the bitmap can be allocated. A point of size 3 at (10, 10)
    // and a 4 by 2 rectangle at (20, 5) span x 9 to 23 and y 5 to 11, so the new ROI is 15 by 7
    // and takes 14 bytes.
    Box all = BoxOf(list[0]);
    for (int i = 1; i < count; ++i) {
      Box b = BoxOf(list[i]);
      all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    }
    made.reset(HYCreateROI());
    if (!made) return nullptr;
    made->eROIType = HY_ROI_BITMAP;
    made->nXOff = static_cast<int32_t>(all.x0);
    made->nYOff = static_cast<int32_t>(all.y0);
    made->nXSize = static_cast<int32_t>(all.x1 - all.x0 + 1);
    made->nYSize = static_cast<int32_t>(all.y1 - all.y0 + 1);
    if (HYAllocROIBitmap(made.get()) != 0) {
      IMPError(83, IMP_FATAL, "%s: HYAllocROIBitmap() failed.\n", label);
      return nullptr;
    }
    target = made.get();
  }
  Box into = BoxOf(*target);
  for (int i = 0; i < count; ++i) {
    const HYROI& entry = list[i];
    // Checked entry by entry, so when a bad type ends the call, the entries before it are already
    // merged into a bitmap that the caller gave.
    if (entry.eROIType < HY_ROI_POINT || entry.eROIType > HY_ROI_BITMAP) {
      IMPError(83, IMP_FATAL, "%s: Unrecognized ROI type.\n", label);
      return nullptr;
    }
    Box b = BoxOf(entry);
    int64_t x0 = std::max(b.x0, into.x0), x1 = std::min(b.x1, into.x1);
    int64_t y0 = std::max(b.y0, into.y0), y1 = std::min(b.y1, into.y1);
    if (x0 > x1 || y0 > y1) continue;
    // A bitmap entry without bits holds no pixel.
    if (entry.eROIType == HY_ROI_BITMAP && !entry.pbyBitmap) continue;
    // Hides the parameter of the same name inside the loop body; the condition of the outer loop
    // still reads the number of ROIs.
    const int64_t count = x1 - x0 + 1;
    for (int64_t y = y0; y <= y1; ++y) {
      // Rows are not padded, so a line can begin in the middle of a byte and every line needs its
      // own start bit. In a 15 wide target at (9, 5), the pixel (20, 6) is bit 15 + 11 = 26. Spans
      // are only ORed in, so overlapping entries and bits set earlier in a given bitmap are kept.
      const int64_t to = (y - into.y0) * target->nXSize + (x0 - into.x0);
      if (entry.eROIType == HY_ROI_BITMAP)
        OrBitSpan(target->pbyBitmap, to, entry.pbyBitmap, (y - b.y0) * entry.nXSize + (x0 - b.x0), count);
      else
        SetBitSpan(target->pbyBitmap, to, count);
    }
  }
  // Gives up ownership so that the returned ROI survives. When the caller supplied the bitmap, the
  // owner is empty and this does nothing.
  made.release();
  return target;
}

// ---- text form ----

bool ROIStructToStr(const HYROI* roi, std::string* text) {
  // Cleared first, so the text is empty for a null ROI and also after a failure.
  text->clear();
  if (!roi) return true;
  // Large enough for the longest form: a rectangle with four numbers of 11 characters stays below
  // 80.
  char buffer[256];
  switch (roi->eROIType) {
    case HY_ROI_POINT:
      std::snprintf(buffer, sizeof buffer, "%s xoff %d yoff %d size %d", kROITypes[HY_ROI_POINT].pszName, roi->nXOff,
                    roi->nYOff, roi->nXSize);
      break;
    case HY_ROI_RECTANGLE:
      std::snprintf(buffer, sizeof buffer, "%s xoff %d yoff %d xsize %d ysize %d", kROITypes[HY_ROI_RECTANGLE].pszName,
                    roi->nXOff, roi->nYOff, roi->nXSize, roi->nYSize);
      break;
    case HY_ROI_BITMAP:
      // Only the segment number is written. Position, size and bits are not in the text, so an ROI
      // read back from it has to be given them separately.
      std::snprintf(buffer, sizeof buffer, "%s %d", kROITypes[HY_ROI_BITMAP].pszName, roi->nBitmapSeg);
      break;
    default:
      IMPError(83, IMP_FATAL, "%s: Unrecognized ROI type.\n", "_ROIStructToStr ()");
      return false;
  }
  *text = buffer;
  return true;
}

namespace {

// Reads blank-separated keyword and value pairs until every keyword has a
// value; false after reporting.
bool ReadKeywordValues(const char* rest, const char* const* keywords, int32_t* const* fields, int n,
                       const char* invalid, const char* incomplete, const char* label) {
  // Bounds n: a caller with more than 4 keywords needs a larger array. The rectangle already uses
  // all 4.
  bool given[4] = {false, false, false, false};
  int remaining = n;
  const char* p = rest;
  while (remaining > 0) {
    while (*p == ' ') ++p;
    if (!*p) return IMPError(107, IMP_ERROR, incomplete, label), false;
    const char* end = std::strchr(p, ' ');
    // A keyword must be followed by a blank, as a value has to come after it; a text that ends in
    // a keyword is incomplete.
    if (!end) return IMPError(107, IMP_ERROR, incomplete, label), false;
    std::string word(p, end);
    int k = 0;
    while (k < n && word != keywords[k]) ++k;
    if (k == n) return IMPError(107, IMP_ERROR, invalid, label), false;
    p = end;
    while (*p == ' ') ++p;
    if (!*p) return IMPError(107, IMP_ERROR, incomplete, label), false;
    char* after = nullptr;
    long value = std::strtol(p, &after, 10);
    // Rejects a missing number, a number with other characters attached such as "12x", and
    // negative values, offsets included.
    if (after == p || (*after && *after != ' ') || value < 0 || value > INT32_MAX)
      return IMPError(107, IMP_ERROR, invalid, label), false;
    *fields[k] = static_cast<int32_t>(value);
    // Only the first value for a keyword counts towards the end. "xoff 1 xoff 2 yoff 3 size 5" is
    // accepted with xoff 2, in any keyword order. Reading stops once all keywords have a value, so
    // later text is ignored.
    if (!given[k]) --remaining;
    given[k] = true;
    p = after;
  }
  return true;
}

}  // namespace

HYROI* ROIStrToStruct(const char* text) {
  if (!text) return nullptr;
  std::string lower(text);
  // The cast to unsigned char is required, because tolower is undefined for negative values other
  // than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t start = lower.find_first_not_of(' ');
  if (start == std::string::npos) return nullptr;
  size_t blank = lower.find(' ', start);
  if (blank == std::string::npos) return nullptr;
  std::string word = lower.substr(start, blank - start);
  const char* label = "_ROIStrToStruct ()";
  // The search starts at the point, so the table's "unknown" is not accepted as a type.
  int type = HY_ROI_POINT;
  while (type <= HY_ROI_BITMAP && word != kROITypes[type].pszName) ++type;
  if (type > HY_ROI_BITMAP) {
    IMPError(107, IMP_ERROR, "%s: ROI type is unrecognized\n", label);
    return nullptr;
  }
  ROIOwner roi(HYCreateROI());
  if (!roi) {
    IMPError(83, IMP_FATAL, "%s: pRetVal == NULL, HYCreateROI () failed.\n", label);
    return nullptr;
  }
  roi->eROIType = type;
  // Points into lower, which must stay alive and unchanged until parsing is done.
  const char* rest = lower.c_str() + blank;
  while (*rest == ' ') ++rest;
  bool ok = false;
  const char* again = nullptr;
  if (type == HY_ROI_POINT) {
    static const char* const keys[] = {"xoff", "yoff", "size"};
    // Each field stands at the index of its keyword. The nYSize of a point keeps its -1, and an
    // even size is accepted here; WindowArgsValid turns it down when the ROI is used.
    int32_t* fields[] = {&roi->nXOff, &roi->nYOff, &roi->nXSize};
    ok = ReadKeywordValues(rest, keys, fields, 3, "%s: invalid point ROI specification.\n",
                           "%s: point ROI specification is incomplete.\n", "_InterpROIPoint ()");
    again = "%s: invalid point ROI specification.\n";
  } else if (type == HY_ROI_RECTANGLE) {
    static const char* const keys[] = {"xoff", "yoff", "xsize", "ysize"};
    int32_t* fields[] = {&roi->nXOff, &roi->nYOff, &roi->nXSize, &roi->nYSize};
    ok = ReadKeywordValues(rest, keys, fields, 4, "%s: invalid rectangle ROI specification.\n",
                           "%s: rectangle ROI specification is incomplete.\n", "_InterpROIRect ()");
    again = "%s: invalid rectangle ROI specification.\n";
  } else {
    again = "%s: invalid bitmap ROI specification.\n";
    const char* label2 = "_InterpROIBitmap ()";
    // Exactly one word may follow the type, so even a trailing blank, as in "bitmap 3 ", is an
    // error.
    if (!*rest || std::strchr(rest, ' ')) {
      IMPError(107, IMP_ERROR, "%s: premature end of ROI specification.\n", label2);
    } else {
      char* after = nullptr;
      long value = std::strtol(rest, &after, 10);
      if (after == rest || *after || value <= 0 || value > INT32_MAX) {
        IMPError(107, IMP_ERROR, "%s: invalid bitmap ROI specification.\n", label2);
      } else {
        roi->nBitmapSeg = static_cast<int32_t>(value);
        ok = true;
      }
    }
  }
  if (!ok) {
    // Comes in addition to the report of the step that failed, this time under this function's own
    // label.
    IMPError(107, IMP_ERROR, again, label);
    return nullptr;
  }
  // From here on the caller owns the ROI and frees it with HYFreeROI.
  return roi.release();
}

/*
 * Checks regions of interest given as points, rectangles and bitmaps: single bits and line bounds,
 * overlap with sampled windows, merging into one bitmap, and a text form that is parsed and
 * printed. Bitmap() makes a region through the library, CountBits() reads one back pixel by pixel,
 * and Failure() turns an error that unwound to the trap into its message. ROIOwner releases single
 * regions, while lists grown with HYAddROI go to HYFreeROIList together with their length.
 */
#include "spekra/hyroi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "spekra/hyroitext.h"

namespace hyroi_test {

struct ROIFree {
  void operator()(HYROI* roi) const { HYFreeROI(roi); }
};
using ROIOwner = std::unique_ptr<HYROI, ROIFree>;

// Type and size are set before HYAllocROIBitmap, which refuses other types and sizes the buffer
// from them. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
ROIOwner Bitmap(int x, int y, int w, int h) {
  ROIOwner roi(HYCreateROI());
  roi->eROIType = HY_ROI_BITMAP;
  roi->nXOff = x;
  roi->nYOff = y;
  roi->nXSize = w;
  roi->nYSize = h;
  EXPECT_EQ(HYAllocROIBitmap(roi.get()), 0);
  return roi;
}

// Relies on HYGetROIBit giving 0 or 1, and visits pixels instead of bytes, so spare bits after the
// last pixel do not count.
int CountBits(const HYROI& roi) {
  int n = 0;
  for (int y = 0; y < roi.nYSize; ++y)
    for (int x = 0; x < roi.nXSize; ++x) n += HYGetROIBit(&roi, x, y);
  return n;
}

// The message of a failure that unwound to the trap, or "" when the body
// ran through.
template <class F>
std::string Failure(F&& body) {
  if (IMPTrap(body)) return "";
  // The "?" keeps a failure without a message apart from a body that ran through.
  return IMPErrString() ? IMPErrString() : "?";
}

TEST(HYROITest, NewROIsAndListsStartUnset) {
  ROIOwner roi(HYCreateROI());
  ASSERT_NE(roi, nullptr);
  EXPECT_EQ(roi->eROIType, HY_ROI_UNKNOWN);
  for (int32_t v : {roi->nXOff, roi->nYOff, roi->nXSize, roi->nYSize, roi->nBitmapSeg}) EXPECT_EQ(v, -1);
  EXPECT_EQ(roi->pbyBitmap, nullptr);
  // The second argument is the number of entries already there, so 0 with a null list starts one.
  // The array may move as it grows, hence the pointer is taken anew from each call.
  HYROI* list = HYAddROI(nullptr, 0);
  list[0].eROIType = HY_ROI_BITMAP;
  list = HYAddROI(list, 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0].eROIType, HY_ROI_BITMAP);
  EXPECT_EQ(list[1].eROIType, HY_ROI_UNKNOWN);
  EXPECT_EQ(list[1].nBitmapSeg, -1);
  list[1].pbyBitmap = static_cast<uint8_t*>(std::calloc(3, 1));
  HYFreeROIList(list, 2);
  EXPECT_STREQ(aHYROIType[3].pszName, "bitmap");
  EXPECT_STREQ(aHYROIType[1].pszDesc, "point location and square neighbouthood");
}

// A 10 x 3 bitmap has 4 bytes and pixel (2, 1) is bit 12: byte 1, mask
// 0x08; pixels outside the ROI are neither written nor set.
TEST(HYROITest, BitLayoutAndBounds) {
  ROIOwner roi = Bitmap(0, 0, 10, 3);
  EXPECT_EQ(HYROIBitmapBytes(10, 3), 4);
  HYSetROIBit(roi.get(), 2, 1);
  EXPECT_EQ(roi->pbyBitmap[1], 0x08);
  EXPECT_EQ(HYGetROIBit(roi.get(), 2, 1), 1);
  // Pixel (x, y) is bit y * 10 + x, so without a column check (10, 0) would land on pixel (0, 1).
  // The last pair points about 2.5 million bytes past a buffer of 4.
  for (auto [x, y] : {std::pair{10, 0}, {-1, 0}, {0, 3}, {0, -1}, {9, 2000000}}) {
    HYSetROIBit(roi.get(), x, y);
    EXPECT_EQ(HYGetROIBit(roi.get(), x, y), 0);
  }
  EXPECT_EQ(roi->pbyBitmap[0] | roi->pbyBitmap[2] | roi->pbyBitmap[3], 0);
  HYClrROIBit(roi.get(), 2, 1);
  EXPECT_EQ(roi->pbyBitmap[1], 0);
  HYROI bare{};
  bare.eROIType = HY_ROI_BITMAP;
  bare.nXSize = bare.nYSize = 4;
  HYSetROIBit(&bare, 1, 1);
  EXPECT_EQ(HYGetROIBit(&bare, 1, 1), 0);
  EXPECT_NE(Failure([&] { HYAllocROIBitmap(nullptr); }).find("pROI == NULL"), std::string::npos);
  ROIOwner point(HYCreateROI());
  point->eROIType = HY_ROI_POINT;
  EXPECT_NE(Failure([&] { HYAllocROIBitmap(point.get()); }).find("not of type bitmap"), std::string::npos);
}

TEST(HYROITest, BitmapBoundsOfOneSetBit) {
  ROIOwner roi = Bitmap(0, 0, 10, 10);
  HYSetROIBit(roi.get(), 0, 5);
  EXPECT_EQ(roi->pbyBitmap[6], 0x20);
  int first = -1, last = -1;
  EXPECT_EQ(HYBitmapROIBounds(roi.get(), &first, &last), 0);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 6);
  HYSetROIBit(roi.get(), 9, 9);
  EXPECT_EQ(HYBitmapROIBounds(roi.get(), &first, &last), 0);
  EXPECT_EQ(last, 9);
  std::free(roi->pbyBitmap);
  // The owner still releases the region later, so the pointer must not keep the freed buffer's
  // address.
  roi->pbyBitmap = nullptr;
  EXPECT_NE(Failure([&] { HYBitmapROIBounds(roi.get(), &first, &last); }).find("pbyBitmap  == NULL"),
            std::string::npos);
}

// The window cases: a rectangle against sampled windows, a point's
// box, an even point side.
TEST(HYROITest, WindowOverlapAndSamples) {
  HYROI rect{HY_ROI_RECTANGLE, 5, 5, 10, 10, nullptr, -1};
  int flag = -1, fx = -1, fy = -1, lx = -1, ly = -1;
  // Window sizes count samples: 8 samples at a step of 2 reach column 14. The rectangle covers
  // columns 5 to 14, and dividing by the step gives indexes 2 and 7.
  EXPECT_EQ(HYROIWin(&rect, 0, 0, 8, 8, 2, 2, &flag, &fx, &fy, &lx, &ly), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(fx, 2);
  EXPECT_EQ(fy, 2);
  EXPECT_EQ(lx, 7);
  EXPECT_EQ(ly, 7);
  // Touching the window's last column only (columns 0 to 5).
  EXPECT_EQ(HYROIWin(&rect, 0, 0, 6, 20, 1, 1, &flag, &fx, &fy, &lx, &ly), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(fx, 5);
  EXPECT_EQ(lx, 5);
  // A marker: without overlap the flag is the one result to read, as the index is left unwritten.
  fx = -7;
  EXPECT_EQ(HYROIWin(&rect, 0, 0, 5, 5, 1, 1, &flag, &fx, &fy, &lx, &ly), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(fx, -7);

  HYROI point{HY_ROI_POINT, 10, 20, 3, -1, nullptr, -1};
  EXPECT_EQ(HYROIWin(&point, 0, 0, 100, 100, 1, 1, &flag, &fx, &fy, &lx, &ly), 0);
  EXPECT_EQ(fx, 9);
  EXPECT_EQ(lx, 11);
  EXPECT_EQ(fy, 19);
  EXPECT_EQ(ly, 21);
  int inside = -1;
  EXPECT_EQ(HYInROIWin(&point, 0, 0, 1, 1, 12, 20, &inside), 0);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(HYInROIWin(&point, 0, 0, 1, 1, 11, 21, &inside), 0);
  EXPECT_EQ(inside, 1);
  point.nXSize = 4;
  EXPECT_NE(Failure([&] {
              HYROIWin(&point, 0, 0, 100, 100, 1, 1, &flag, &fx, &fy, &lx, &ly);
            }).find("Point neighbourhood X-dimension is not an odd number of pixels."),
            std::string::npos);
  EXPECT_NE(Failure([&] { HYInROIWin(&point, 0, 0, 1, 1, 10, 20, &inside); }).find("is not\nan odd number"),
            std::string::npos);
  EXPECT_NE(Failure([&] { HYROIWin(&rect, 0, 0, 8, 8, 0, 2, &flag, &fx, &fy, &lx, &ly); }).find("nXSampleInt <= 0"),
            std::string::npos);

  ROIOwner bits = Bitmap(4, 4, 3, 3);
  HYSetROIBit(bits.get(), 1, 1);
  EXPECT_EQ(HYInROIWin(bits.get(), 0, 0, 1, 1, 4, 4, &inside), 0);
  EXPECT_EQ(inside, 0);
  // Sample 2 of a window at offset 1 with step 2 is image pixel 1 + 2 * 2 = 5, which is bit (1, 1)
  // of a bitmap placed at 4.
  EXPECT_EQ(HYInROIWin(bits.get(), 1, 1, 2, 2, 2, 2, &inside), 0);
  EXPECT_EQ(inside, 1);
}

TEST(HYROITest, ConsolidateMergesBoxesAndBits) {
  HYROI* list = HYAddROI(nullptr, 0);
  list = HYAddROI(list, 1);
  list[0] = HYROI{HY_ROI_POINT, 3, 3, 3, -1, nullptr, -1};
  list[1] = HYROI{HY_ROI_RECTANGLE, 10, 0, 2, 2, nullptr, -1};
  ROIOwner merged(HYConsolidateROIs(list, 2, nullptr));
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->eROIType, HY_ROI_BITMAP);
  EXPECT_EQ(merged->nXOff, 2);
  EXPECT_EQ(merged->nYOff, 0);
  EXPECT_EQ(merged->nXSize, 10);
  EXPECT_EQ(merged->nYSize, 5);
  EXPECT_EQ(CountBits(*merged), 13);
  EXPECT_EQ(HYGetROIBit(merged.get(), 0, 1), 0);
  EXPECT_EQ(HYGetROIBit(merged.get(), 0, 2), 1);

  // Into a given bitmap: what lies outside its box is clipped away.
  ROIOwner into = Bitmap(0, 0, 4, 4);
  // The given bitmap itself comes back, so into stays its one owner; wrapping the result in a
  // second ROIOwner would free it twice.
  EXPECT_EQ(HYConsolidateROIs(list, 2, into.get()), into.get());
  EXPECT_EQ(CountBits(*into), 4);

  list[1].eROIType = 9;
  EXPECT_NE(Failure([&] { HYConsolidateROIs(list, 2, nullptr); }).find("Unrecognized ROI type."), std::string::npos);
  EXPECT_NE(Failure([&] { HYConsolidateROIs(nullptr, 0, nullptr); }).find("paROI == NULL || nNumROIs == 0"),
            std::string::npos);
  HYFreeROIList(list, 2);
}

TEST(HYROITest, TextFormReadsAndWrites) {
  ROIOwner rect(ROIStrToStruct("Rectangle xoff 1 yoff 2 xsize 3 ysize 4"));
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->eROIType, HY_ROI_RECTANGLE);
  EXPECT_EQ(rect->nXOff, 1);
  EXPECT_EQ(rect->nYOff, 2);
  EXPECT_EQ(rect->nXSize, 3);
  EXPECT_EQ(rect->nYSize, 4);
  std::string text;
  EXPECT_TRUE(ROIStructToStr(rect.get(), &text));
  EXPECT_EQ(text, "rectangle xoff 1 yoff 2 xsize 3 ysize 4");
  // Leading blanks, keys in another order and words after a complete point are accepted; the
  // printed form puts the keys back in a fixed order.
  ROIOwner point(ROIStrToStruct("  point size 5 yoff 2 xoff 1 trailing words"));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->nXSize, 5);
  EXPECT_EQ(point->nXOff, 1);
  EXPECT_TRUE(ROIStructToStr(point.get(), &text));
  EXPECT_EQ(text, "point xoff 1 yoff 2 size 5");
  HYROI bitmap{HY_ROI_BITMAP, 0, 0, 1, 1, nullptr, 7};
  EXPECT_TRUE(ROIStructToStr(&bitmap, &text));
  EXPECT_EQ(text, "bitmap 7");
  EXPECT_TRUE(ROIStructToStr(nullptr, &text));
  EXPECT_EQ(text, "");
  ROIOwner readBack(ROIStrToStruct("bitmap 7"));
  ASSERT_NE(readBack, nullptr);
  EXPECT_EQ(readBack->nBitmapSeg, 7);

  struct Case {
    const char* text;
    const char* message;
  };
  const Case bad[] = {
      {"point xoff 1 yoff 2", "point ROI specification is incomplete."},
      {"point xoff 1 zoff 2 size 3", "invalid point ROI specification."},
      {"point xoff -1 yoff 2 size 3", "invalid point ROI specification."},
      {"rectangle xoff 1 yoff 2 xsize 3", "rectangle ROI specification is incomplete."},
      {"bitmap 0", "invalid bitmap ROI specification."},
      {"bitmap 2 3", "premature end of ROI specification."},
      {"polygon 1 2", "ROI type is unrecognized"},
      {"unknown 1", "ROI type is unrecognized"},
  };
  for (const Case& c : bad) {
    // Stays null when the parser unwinds before the assignment, so the release below does not see
    // an unset pointer.
    HYROI* roi = nullptr;
    std::string message = Failure([&] { roi = ROIStrToStruct(c.text); });
    HYFreeROI(roi);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.text << ": " << message;
    EXPECT_EQ(IMPErrno(), 107) << c.text;
  }
  // A type word alone gives null without raising an error, so a caller has to test the pointer as
  // well.
  EXPECT_EQ(Failure([&] { EXPECT_EQ(ROIStrToStruct("point"), nullptr); }), "");
  HYROI odd{5, 0, 0, 1, 1, nullptr, -1};
  EXPECT_NE(Failure([&] { ROIStructToStr(&odd, &text); }).find("Unrecognized ROI type."), std::string::npos);
}

// Bitmaps at any bit offset merge pixel for pixel: each pixel of the merge
// is set exactly when some entry covers it, checked on random layouts
// against a plain per-pixel walk.
TEST(HYROITest, ConsolidateKeepsEveryBitAtAnyOffset) {
  std::srand(191);
  for (int round = 0; round < 40; ++round) {
    const int count = 1 + std::rand() % 4;
    HYROI* list = nullptr;
    for (int i = 0; i < count; ++i) {
      list = HYAddROI(list, i);
      HYROI& e = list[i];
      // The third entry, when there is one, is a rectangle, so rounds mix whole boxes with sparse
      // bitmaps.
      e.eROIType = i % 3 == 2 ? HY_ROI_RECTANGLE : HY_ROI_BITMAP;
      e.nXOff = std::rand() % 37;
      e.nYOff = std::rand() % 9;
      e.nXSize = 1 + std::rand() % 45;
      e.nYSize = 1 + std::rand() % 5;
      if (e.eROIType == HY_ROI_BITMAP) {
        HYAllocROIBitmap(&e);
        for (int y = 0; y < e.nYSize; ++y)
          for (int x = 0; x < e.nXSize; ++x)
            if (std::rand() % 3 == 0) HYSetROIBit(&e, x, y);
      }
    }
    ROIOwner merged(HYConsolidateROIs(list, count, nullptr));
    ASSERT_NE(merged, nullptr);
    for (int y = 0; y < merged->nYSize; ++y)
      for (int x = 0; x < merged->nXSize; ++x) {
        // Goes from the merged bitmap to image coordinates, then to those of the entry, since the
        // boxes have different origins.
        int px = merged->nXOff + x, py = merged->nYOff + y, want = 0;
        for (int i = 0; i < count; ++i) {
          const HYROI& e = list[i];
          int ex = px - e.nXOff, ey = py - e.nYOff;
          if (ex < 0 || ey < 0 || ex >= e.nXSize || ey >= e.nYSize) continue;
          want |= e.eROIType == HY_ROI_BITMAP ? HYGetROIBit(&e, ex, ey) : 1;
        }
        ASSERT_EQ(HYGetROIBit(merged.get(), x, y), want) << "round " << round << " at " << x << ", " << y;
      }
    HYFreeROIList(list, count);
  }
}

}  // namespace hyroi_test

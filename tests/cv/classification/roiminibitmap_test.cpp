/*
 * Checks how a class's training areas grow, are filled from an image and are merged, and how a
 * mask segment clears region bits. The first two tests draw their image as rows of text and serve
 * it through a format registered here, whose callbacks find the pixels by file handle in one
 * shared map. That map also counts reads, which shows when Fill goes back to the image. Results
 * are compared as text of 0s and 1s. The last test needs bitmap segments, so it works on a native
 * file in a temporary directory.
 */
#include "cv/classification/roiminibitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "cv/classification/classinfo.h"
#include "testsupport.h"

namespace roiminibitmap_test {

// A one-channel image in memory behind a driver of its own that counts
// the windows read from it.
struct CountingImage {
  int width = 0, height = 0;
  std::vector<int32_t> pixels;
  int reads = 0;
};

// The driver callbacks receive nothing but the handle, so it is the key to their image. Looking up
// an unknown handle creates an empty 0 by 0 entry.
std::map<FILE*, CountingImage>& Images() {
  static std::map<FILE*, CountingImage> images;
  return images;
}

int SizeInfo(FILE* fp, int* w, int* h, int* n) {
  CountingImage& im = Images()[fp];
  *w = im.width;
  *h = im.height;
  *n = 1;
  return 1;
}
int ChanNum(FILE*) { return 1; }
int ChanType(FILE*, int) { return 1; }
// Serves unscaled reads only: another mode, or a buffer of a different size than the window,
// returns 0 and is not counted. A window counts as one read whatever its size. In an image 6 wide,
// window (2, 1) at r = 0, c = 1 takes pixel 1 * 6 + 2 + 1 = 9.
int IntChanIO(FILE* fp, int mode, int x, int y, int w, int h, int32_t* buffer, int bw, int bh, int, const int*) {
  CountingImage& im = Images()[fp];
  if (mode != 0 || bw != w || bh != h) return 0;
  ++im.reads;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) buffer[r * w + c] = im.pixels[static_cast<size_t>(y + r) * im.width + x + c];
  return 1;
}

// Registers the driver on the first call and returns the remembered number afterwards. The search
// runs down from the highest format number to 101, passing over numbers whose info lookup
// succeeds; if none can be registered the result stays -1.
int CountingFormat() {
  static int number = -1;
  if (number != -1) return number;
  for (int f = GDB_MAX_FORMATS - 1; f > 100; --f) {
    if (IMPWithoutFatal([&] { return GDBGetFormatInfo(f); })) continue;
    GDBInfo_s* d = GDBRegister(f);
    if (!d) continue;
    number = f;
    std::strcpy(d->ShortName, "CNTI");
    d->Description = "Counting test image";
    d->SizeInfo = SizeInfo;
    d->ChanNum = ChanNum;
    d->ChanType = ChanType;
    d->IntChanIO = IntChanIO;
    break;
  }
  return number;
}

struct CountingFile {
  // A dot becomes 0 and a digit its value. The width comes from the first row, so there must be at
  // least one row and all must be equally long.
  explicit CountingFile(std::vector<std::string> rows) {
    fp = static_cast<FILE*>(fpAlloc("counting.img", CountingFormat(), nullptr));
    CountingImage& im = Images()[fp];
    im.height = static_cast<int>(rows.size());
    im.width = static_cast<int>(rows[0].size());
    for (const std::string& row : rows)
      for (char c : row) im.pixels.push_back(c == '.' ? 0 : c - '0');
  }
  ~CountingFile() {
    // The entry must go with its handle: a later file given the same address would otherwise
    // append to these pixels and inherit the read count.
    Images().erase(fp);
    fpDealloc(fp);
  }
  int Reads() { return Images()[fp].reads; }
  FILE* fp;
};

struct ClassFixture {
  explicit ClassFixture(int value) : cls(new TYRNClassInfo(nullptr, value, nullptr, nullptr)) {}
  ~ClassFixture() { cls->DestroyNow(); }
  MiniBitmap* Areas() { return cls->GetTrainingAreas(); }
  TYRNClassInfo* cls;
};

// Coordinates are relative to the region, so its offset does not show: a full 2 by 2 region gives
// "11\n11\n" wherever it lies.
std::string Bits(HYROI* roi) {
  std::string out;
  for (int y = 0; y < roi->nYSize; ++y) {
    for (int x = 0; x < roi->nXSize; ++x) out += HYGetROIBit(roi, x, y) ? '1' : '0';
    out += '\n';
  }
  return out;
}

// Touching edges make a second area; sharing a pixel grows the first,
// which then reads its pixels again at the new size. Filled areas are not
// read again.
TEST(MiniBitmapTest, AreasGrowOnlyWhenTheyShareAPixelAndRefillOnce) {
  CountingFile file({"3300..", "3300..", "..33..", "..33.3"});
  ClassFixture fixture(3);
  MiniBitmap* areas = fixture.Areas();
  areas->Fill(file.fp, 1);
  EXPECT_EQ(file.Reads(), 0);
  EXPECT_EQ(areas->GetConsolidatedROI(), nullptr);

  ROIArea* first = areas->AddArea(XOMRect(0, 0, 2, 2));
  // The first area covers columns 0 to 1 and this one 2 to 3, so they share an edge but no pixel.
  ROIArea* touching = areas->AddArea(XOMRect(2, 0, 2, 2));
  EXPECT_NE(first, touching);
  EXPECT_EQ(areas->GetAreaCount(), 2);
  areas->Fill(file.fp, 1);
  EXPECT_EQ(file.Reads(), 2);
  areas->Fill(file.fp, 1);
  EXPECT_EQ(file.Reads(), 2);
  EXPECT_EQ(Bits(first->GetRegion()), "11\n11\n");

  // Columns 1 to 2 and rows 1 to 3 share pixel (1, 1) with the first area and (2, 1) with the
  // second. Only the first grows, to columns 0 to 2 and rows 0 to 3, and the two are not joined.
  EXPECT_EQ(areas->AddArea(XOMRect(1, 1, 2, 3)), first);
  EXPECT_EQ(areas->GetAreaCount(), 2);
  EXPECT_EQ(first->filled, 0);
  int x, y, w, h;
  first->GetBounds(&x, &y, &w, &h);
  EXPECT_EQ(XOMRect(x, y, w, h).width, 3);
  EXPECT_EQ(h, 4);
  areas->Fill(file.fp, 1);
  // Two reads came from the first fill; the grown area alone adds the third.
  EXPECT_EQ(file.Reads(), 3);
  EXPECT_EQ(Bits(first->GetRegion()), "110\n110\n001\n001\n");

  EXPECT_EQ(areas->FindAreaAt(2, 3), first);
  EXPECT_EQ(areas->FindAreaAt(3, 3), nullptr);  // one past its right edge
  EXPECT_EQ(areas->FindAreaAt(3, 1), touching);
}

// The merged region of two areas far apart covers both and keeps the
// pixels between them clear; checked against numpy on the same pixels.
TEST(MiniBitmapTest, ConsolidatedRegionMatchesNumpy) {
  std::vector<std::string> rows = {"44......", "4.......", "........", ".....444", "......4."};
  CountingFile file(rows);
  ClassFixture fixture(4);
  MiniBitmap* areas = fixture.Areas();
  areas->AddArea(XOMRect(0, 0, 2, 2));
  // Together the areas span columns 0 to 7 and rows 0 to 4, the whole image, so the merged bits
  // can be compared with a mask of the full image.
  areas->AddArea(XOMRect(5, 3, 3, 2));
  areas->Fill(file.fp, 1);
  HYROI* merged = areas->GetConsolidatedROI();
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->eROIType, HY_ROI_BITMAP);
  EXPECT_EQ(merged->nXOff, 0);
  EXPECT_EQ(merged->nYOff, 0);
  EXPECT_EQ(merged->nXSize, 8);
  EXPECT_EQ(merged->nYSize, 5);
  std::string bits = Bits(merged);
  // The caller frees the merged region. Doing so before the area is read again would expose bits
  // shared between the two.
  HYFreeROI(merged);
  // The areas still own their bitmaps.
  auto* area = static_cast<ROIArea*>(areas->GetAreas()[0]);
  EXPECT_EQ(Bits(area->GetRegion()), "11\n10\n");

  if (CommandOutput("/usr/bin/python3 -c 'import numpy' 2>&1") != "") GTEST_SKIP() << "numpy is missing";
  std::ostringstream script;
  script << "import numpy as np\nrows=[";
  for (const std::string& r : rows) script << "'" << r << "',";
  // A pixel is set when it holds 4 and lies in one of the two rectangles. Each row ends in a
  // newline and print adds none, to match Bits exactly.
  script << "]\nimg=np.array([[0 if c=='.' else int(c) for c in r] for r in rows])\n"
            "inside=np.zeros(img.shape,bool)\n"
            "for x,y,w,h in [(0,0,2,2),(5,3,3,2)]: inside[y:y+h,x:x+w]=True\n"
            "m=(img==4)&inside\n"
            "print(''.join(''.join('1' if b else '0' for b in row)+'\\n' for row in m),end='')\n";
  TempDir dir;
  WriteFile(dir.file("mask.py"), script.str());
  EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + dir.file("mask.py") + "'"), bits);
}

// Removing a bitmap segment's pixels: an all-set mask empties the region,
// an empty mask leaves it as it was.
TEST(MiniBitmapTest, MaskSegmentRemovesItsPixels) {
  TempDir dir;
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("mask.zyq").c_str(), 16, 16, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  int full = GDBSegCreate(fp, "Full", "every pixel", GDB_SEG_BITMAP);
  int empty = GDBSegCreate(fp, "Empty", "no pixel", GDB_SEG_BITMAP);
  // 16 * 16 pixels at one bit each take 32 bytes.
  std::vector<uint8_t> ones(32, 0xff);
  GDBBitmapIO(fp, 1, full, 0, 0, 16, 16, ones.data(), 16, 16);

  HYROI* region = HYCreateROI();
  region->eROIType = HY_ROI_BITMAP;
  // The region covers columns 3 to 7 and rows 2 to 4 of the image, so its bit (4, 2) is image
  // pixel (7, 4). The offset makes the mask lookup differ from region coordinates.
  region->nXOff = 3;
  region->nYOff = 2;
  region->nXSize = 5;
  region->nYSize = 3;
  HYAllocROIBitmap(region);
  for (auto [c, r] : {std::pair{0, 0}, {4, 2}, {2, 1}}) HYSetROIBit(region, c, r);
  const std::string before = Bits(region);
  // The empty mask goes first, since the full one leaves no bits to compare.
  ApplyMaskSegment(fp, region, empty);
  EXPECT_EQ(Bits(region), before);
  ApplyMaskSegment(fp, region, full);
  EXPECT_EQ(Bits(region), "00000\n00000\n00000\n");
  HYFreeROI(region);
  GDBClose(fp);
}

}  // namespace roiminibitmap_test

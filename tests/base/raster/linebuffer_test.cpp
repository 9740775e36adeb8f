// The disk-backed line buffer: all in memory without a file, a write pass
// read back, one line saved and one loaded per forward step, a window
// moved backward, and the backing file's life.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/tempnames.h"
#include "base/raster/linebuffer.h"

namespace linebuffer_test {

namespace {

constexpr int kWidth = 4;

int32_t* Line(FBImage_t& image, int k) { return reinterpret_cast<int32_t*>(image.lineTable[k]); }

void Fill(FBImage_t& image, int k, int32_t value) {
  for (int x = 0; x < kWidth; ++x) Line(image, k)[x] = value * 10 + x;
}

bool Holds(FBImage_t& image, int k, int32_t value) {
  if (!image.lineTable[k]) return false;
  for (int x = 0; x < kWidth; ++x)
    if (Line(image, k)[x] != value * 10 + x) return false;
  return true;
}

int64_t FileSize(const char* name) {
  struct stat st {};
  return stat(name, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

}  // namespace

TEST(LineBufferTest, AllInMemoryKeepsNoFile) {
  FBImage_t image;
  uint8_t** table = FBAllocImage(kWidth, 5, 4, 9, &image);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(image.linesInMemory, 5);
  EXPECT_EQ(image.allInMemory, 1);
  EXPECT_EQ(image.file, nullptr);
  EXPECT_EQ(image.fileName, nullptr);
  for (int k = 0; k < 5; ++k) Fill(image, k, k);
  FBAccessLine(4, 1, 1, FB_READ, &image);
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(Holds(image, k, k)) << k;
  FBFreeImage(&image);
}

TEST(LineBufferTest, AWritePassReadsBackAndStepsMoveOneLine) {
  const int n = 12, m = 3;
  const int64_t bytes = kWidth * 4;
  FBImage_t image;
  ASSERT_NE(FBAllocImage(kWidth, n, 4, m, &image), nullptr);
  ASSERT_NE(image.fileName, nullptr);
  const std::string name = image.fileName;
  // Made by this process in the temporary folder, not under a guessable name.
  EXPECT_EQ(name.rfind(IMPGetTempDir(), 0), 0u) << name;
  EXPECT_EQ(name.find("XXXXXX"), std::string::npos);
  for (int k = 0; k < n; ++k) {
    FBAccessLine(k, 2, 0, FB_WRITE, &image);
    EXPECT_EQ(image.firstResident, std::max(0, k - 2)) << k;
    Fill(image, k, k + 1);
    // Each step forward saves the one line that left.
    DKSync(image.file);
    EXPECT_EQ(FileSize(name.c_str()), std::max(0, k - 2) * bytes) << k;
  }
  // Switching to reading saves what is resident; the window goes back.
  FBAccessLine(0, 0, 1, FB_READ, &image);
  DKSync(image.file);
  EXPECT_EQ(FileSize(name.c_str()), n * bytes);
  EXPECT_EQ(image.firstResident, 0);
  EXPECT_EQ(image.endResident, m);
  for (int k = 0; k < n; ++k) {
    FBAccessLine(k, 1, 1, FB_READ, &image);
    EXPECT_TRUE(Holds(image, k, k + 1)) << k;
    if (k > 0) EXPECT_TRUE(Holds(image, k - 1, k)) << k;
    if (k + 1 < n) EXPECT_TRUE(Holds(image, k + 1, k + 2)) << k;
    if (k >= 2 && k + 2 < n) {
      // A line already resident is not read again: spoil it on disk first.
      FILE* fp = std::fopen(name.c_str(), "r+b");
      ASSERT_NE(fp, nullptr);
      const int32_t junk[kWidth] = {-7, -7, -7, -7};
      std::fseek(fp, static_cast<long>((k + 1) * bytes), SEEK_SET);
      std::fwrite(junk, 4, kWidth, fp);
      std::fclose(fp);
      FBAccessLine(k + 1, 1, 1, FB_READ, &image);
      EXPECT_TRUE(Holds(image, k + 1, k + 2)) << k;
      EXPECT_EQ(image.lineTable[k - 1], nullptr) << k;
      // Put it back for the later steps.
      fp = std::fopen(name.c_str(), "r+b");
      int32_t good[kWidth];
      for (int x = 0; x < kWidth; ++x) good[x] = (k + 2) * 10 + x;
      std::fseek(fp, static_cast<long>((k + 1) * bytes), SEEK_SET);
      std::fwrite(good, 4, kWidth, fp);
      std::fclose(fp);
    }
  }
  FBFreeImage(&image);
  EXPECT_EQ(FileSize(name.c_str()), -1);
}

TEST(LineBufferTest, AReachBackMovesTheWindowToEndAtTheWantedLine) {
  FBImage_t image;
  ASSERT_NE(FBAllocImage(kWidth, 10, 4, 3, &image), nullptr);
  for (int k = 0; k < 10; ++k) {
    FBAccessLine(k, 0, 0, FB_WRITE, &image);
    Fill(image, k, k);
  }
  EXPECT_EQ(image.firstResident, 7);
  FBAccessLine(4, 2, 0, FB_READ, &image);
  EXPECT_EQ(image.firstResident, 2);
  EXPECT_EQ(image.endResident, 5);
  for (int k = 2; k < 5; ++k) EXPECT_TRUE(Holds(image, k, k)) << k;
  for (int k = 5; k < 10; ++k) EXPECT_EQ(image.lineTable[k], nullptr) << k;
  FBAccessLine(6, 0, 0, FB_READ, &image);
  EXPECT_TRUE(Holds(image, 6, 6));
  FBFreeImage(&image);
}

}  // namespace linebuffer_test

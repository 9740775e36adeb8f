// Spaced transfers of the disk-file layer: reads and writes of many equal
// ranges a fixed step apart (through a view of the file where one is made)
// match one transfer per range, also over zero fill and under a file that
// changes size.
#include "base/low/diskfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "diskfile_testutil.h"
#include "platform/file/file.h"
#include "testsupport.h"

namespace diskspaced_test {

using disktest::DiskFileTest;
using disktest::ErrorOf;
using disktest::kMiB;

namespace {

// Spaced reads give what one DKRead per range gives, zeros past the end,
// and see what the handle wrote but has not yet flushed.
// Bytes `count` from `offset` of a file holding `content`, zeros past it.
std::string FileRange(const std::string& content, int64_t offset, int64_t count) {
  std::string bytes(static_cast<size_t>(std::max<int64_t>(count, 0)), '\0');
  for (int64_t i = 0; i < count; ++i)
    if (offset + i >= 0 && offset + i < static_cast<int64_t>(content.size()))
      bytes[static_cast<size_t>(i)] = content[static_cast<size_t>(offset + i)];
  return bytes;
}

// What a spaced read of the ranges answers: each range as a read of its own
// would read it, zeros past the end, in rows two bytes apart.
std::string SpacedRead(FILE* fp, int64_t offset, int64_t step, int64_t count, int64_t lines) {
  const size_t stride = static_cast<size_t>(count) + 2;
  std::string got(stride * static_cast<size_t>(lines), '#');
  DKReadSpaced(fp, got.data(), static_cast<int64_t>(stride), offset, step, count, lines);
  return got;
}

std::string SpacedRows(const std::string& content, int64_t offset, int64_t step, int64_t count, int64_t lines) {
  std::string want;
  for (int64_t k = 0; k < lines; ++k) want += FileRange(content, offset + k * step, count) + "##";
  return want;
}

// A megabyte of pattern and a tail of text, written as large and small
// writes (the small one left in the stream).
std::string SpacedContent() {
  std::string content(static_cast<size_t>(kMiB), '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(1 + i % 251);
  for (int i = 0; i < 100; ++i) content += static_cast<char>('!' + i % 90);
  return content;
}

FILE* WriteSpacedFile(const std::string& path, const std::string& content) {
  FILE* fp = DKOpen(path.c_str(), 1, "w+");
  EXPECT_EQ(DKWrite(fp, content.data(), 0, kMiB), kMiB);
  EXPECT_EQ(DKFWrite(content.data() + kMiB, 1, 100, fp), 100);
  return fp;
}

TEST_F(DiskFileTest, SpacedReadsMatchOneReadPerRange) {
  const std::string content = SpacedContent();
  struct Case {
    int64_t offset, step, count, lines;
  };
  const int64_t end = kMiB + 100;
  const Case cases[] = {
      {end - 100, 10, 4, 10},  // every range inside the file
      {end - 97, 30, 7, 4},    // the last range runs past the end
      {end - 5, 1, 10, 3},     // ranges overlapping, all running past the end
      {end + 20, 5, 3, 2},     // wholly past the end
      {7, 0, 5, 3},            // the same range again
      {5, 10, 0, 3},           // nothing to read
      {100, 5000, 300, 250},   // far apart across the file, the last past its end
  };
  // Read from the file range by range, and copied from a view of it.
  for (int views : {0, 1}) {
    SCOPED_TRACE(views);
    DKUseSpacedViews(views);
    FILE* fp = WriteSpacedFile(dir.file("spaced" + std::to_string(views) + ".dat"), content);
    ASSERT_NE(fp, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offset);
      DKFSeek(fp, 0, 0);
      EXPECT_EQ(SpacedRead(fp, c.offset, c.step, c.count, c.lines),
                SpacedRows(content, c.offset, c.step, c.count, c.lines));
      EXPECT_EQ(DKFTell(fp), c.offset + (c.lines - 1) * c.step + c.count);
    }
    EXPECT_EQ(DKHasSpacedView(fp), views);
    EXPECT_EQ(DKClose(fp), 0);
  }
  DKUseSpacedViews(1);

  // An unknown handle: each range reads as zeros after its trapped error,
  // and with a trap of the caller's armed the error goes on to it.
  FILE* fake = reinterpret_cast<FILE*>(&fake);
  std::vector<char> rows(12, '#');
  DKReadSpaced(fake, rows.data(), 4, 0, 8, 3, 3);
  EXPECT_EQ(imp_errno, 12);
  EXPECT_EQ(rows, std::vector<char>({0, 0, 0, '#', 0, 0, 0, '#', 0, 0, 0, '#'}));
  EXPECT_EQ(ErrorOf([&] { DKReadSpaced(fake, rows.data(), 4, 0, 8, 3, 3); }), 12);
}

bool MappedHere(const std::string& path) { return ReadFile("/proc/self/maps").find(path) != std::string::npos; }

// Another program changes the file's length under a view of it: the reads
// answer what reading the file answers.
TEST_F(DiskFileTest, SpacedReadsFollowAFileResizedUnderTheView) {
  const std::string path = dir.file("resized.dat");
  std::string content = SpacedContent() + std::string(static_cast<size_t>(kMiB), 'x');
  FILE* fp = WriteSpacedFile(path, content);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKWrite(fp, content.data() + kMiB + 100, kMiB + 100, kMiB), kMiB);
  EXPECT_EQ(SpacedRead(fp, 0, 4096, 16, 2), SpacedRows(content, 0, 4096, 16, 2));
  ASSERT_EQ(DKHasSpacedView(fp), 1);
  EXPECT_TRUE(MappedHere(path));
  const int other = open(path.c_str(), O_RDWR);
  ASSERT_GE(other, 0);

  // Cut short: the copy from the view faults past the new end's page, and
  // the rest comes from the file (zeros); the faulting view is dropped.
  ASSERT_EQ(ftruncate(other, kMiB + 10), 0);
  content.resize(static_cast<size_t>(kMiB + 10));
  EXPECT_EQ(SpacedRead(fp, kMiB - 50000, 9000, 40, 60), SpacedRows(content, kMiB - 50000, 9000, 40, 60));
  EXPECT_EQ(DKFTell(fp), kMiB - 50000 + 59 * 9000 + 40);
  EXPECT_EQ(DKHasSpacedView(fp), 0);

  // Grown again past the view made next: the new bytes are read.
  EXPECT_EQ(SpacedRead(fp, 0, 4096, 16, 2), SpacedRows(content, 0, 4096, 16, 2));
  ASSERT_EQ(DKHasSpacedView(fp), 1);
  const std::string more(static_cast<size_t>(kMiB), 'y');
  ASSERT_EQ(pwrite(other, more.data(), more.size(), kMiB + 10), static_cast<ssize_t>(more.size()));
  content += more;
  EXPECT_EQ(SpacedRead(fp, kMiB - 7, 70000, 30, 20), SpacedRows(content, kMiB - 7, 70000, 30, 20));
  EXPECT_EQ(DKHasSpacedView(fp), 1);
  close(other);
  // The view goes with the handle.
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_FALSE(MappedHere(path));
}

// A transform copying its share of one range: each part its eighth.
struct PartCopy {
  int64_t offset, length;
  char* out;
  std::atomic<int> runs[8];
};

void CopyPart(void* context, const uint8_t* view, int part, int parts) {
  PartCopy& c = *static_cast<PartCopy*>(context);
  c.runs[part].fetch_add(1);
  const int64_t from = c.length * part / parts, to = c.length * (part + 1) / parts;
  std::memcpy(c.out + from, view + c.offset + from, static_cast<size_t>(to - from));
}

// The parts of a transform from the view are taken in turn by the caller
// and the helper: each runs once, wherever it runs. Under a file cut short
// the part that meets the cut faults, and no part begins after it: on one
// thread the parts past the cut never run.
TEST_F(DiskFileTest, TransformPartsRunOnceAndStopAfterAFault) {
  const std::string path = dir.file("parts.dat");
  std::string content(static_cast<size_t>(4 * kMiB), '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 4093);
  const int64_t offset = 1000, length = 3 * kMiB;
  const int64_t cut = offset + length * 5 / 8 + 4096 * 3;  // inside the sixth part, a page in
  for (int threads : {1, 0, 2}) {
    SCOPED_TRACE(threads);
    WriteFile(path, content);
    DKUseViewThreads(threads);
    FILE* fp = DKOpen(path.c_str(), 1, "r");
    ASSERT_NE(fp, nullptr);
    std::string out(static_cast<size_t>(length), '#');
    PartCopy copy{offset, length, out.data(), {}};
    ASSERT_EQ(DKTransformFromView(fp, &offset, &length, 1, CopyPart, &copy, 8), 1);
    EXPECT_TRUE(out == content.substr(static_cast<size_t>(offset), static_cast<size_t>(length)));
    for (int part = 0; part < 8; ++part) EXPECT_EQ(copy.runs[part].load(), 1) << part;
    EXPECT_EQ(DKFTell(fp), offset + length);

    const int other = open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ftruncate(other, cut), 0);
    close(other);
    PartCopy again{offset, length, out.data(), {}};
    EXPECT_EQ(DKTransformFromView(fp, &offset, &length, 1, CopyPart, &again, 8), 0);
    EXPECT_EQ(DKHasSpacedView(fp), 0);
    for (int part = 0; part < 8; ++part) {
      EXPECT_LE(again.runs[part].load(), 1) << part;
      if (threads == 0) EXPECT_EQ(again.runs[part].load(), part <= 5 ? 1 : 0) << part;
    }
    EXPECT_EQ(DKClose(fp), 0);
  }
  DKUseViewThreads(1);
}

TEST_F(DiskFileTest, SpacedReadsMakeNoViewWithMappingTurnedOff) {
  const std::string content = SpacedContent();
  setenv("ENABLE_MMAP", "OFF", 1);
  FILE* fp = WriteSpacedFile(dir.file("unmapped.dat"), content);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(SpacedRead(fp, 3, 20000, 50, 60), SpacedRows(content, 3, 20000, 50, 60));
  EXPECT_EQ(DKHasSpacedView(fp), 0);
  unsetenv("ENABLE_MMAP");
  EXPECT_EQ(DKClose(fp), 0);
}

// The guard takes only faults of its own copies: any other keeps the
// action it had, here the sanitizer's report or the default crash.
TEST_F(DiskFileTest, FaultsOutsideGuardedCopiesStillCrash) {
  const std::string path = MakeFile("fault.dat", 2 * kMiB, "x");
  EXPECT_DEATH(
      {
        const int fd = open(path.c_str(), O_RDWR);
        char* view = static_cast<char*>(PLTMapFile(fd, 2 * kMiB, 0, nullptr));
        char row[4];
        PLTCopyFromView(row, 4, view, 0, 4, 1);
        if (ftruncate(fd, 0) != 0) std::abort();
        std::printf("%d\n", static_cast<volatile char*>(view)[kMiB]);
      },
      "");
}

// Spaced writes leave the file, its length and the position as one
// DKWriteThrough per range would, the bytes between ranges kept (the
// stream's unwritten bytes too), and the change guard told of every byte
// they replace.
TEST_F(DiskFileTest, SpacedWritesMatchOneWritePerRange) {
  struct Case {
    int64_t offset, step, count, lines;
  };
  const Case cases[] = {
      {10, 30, 20, 5},          // gaps inside the file
      {700, 300, 200, 4},       // ... the first only
      {1001, 20, 3, 4},         // ... the first in bytes still in the stream
      {1100, 300, 200, 4},      // ranges and gaps past its end
      {0, 64, 64, 10},          // ranges back to back
      {40, 140000, 140000, 9},  // ... in more than one transfer
      {5, 3, 10, 4},            // ranges overlapping: the later wins
      {40, 150000, 140000, 9},  // more than one transfer's worth
      {5, 10, 0, 3},            // nothing to write
  };
  const int64_t length = 1000;
  std::string before(static_cast<size_t>(length), '\0');
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<char>(i * 37 + 11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const int64_t stride = c.count + 3;
    std::vector<char> rows(static_cast<size_t>(stride * c.lines));
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i * 13 + 5);
    // Rows back to back can also be written in two steps, the bytes sent
    // apart from the rest (as from another thread): the same file, and the
    // guard told of the same ranges in the same order.
    const bool backToBack = c.step == c.count && c.count > 0;
    std::vector<char> packed(static_cast<size_t>(c.count * c.lines));
    for (int64_t j = 0; j < c.lines; ++j) std::copy_n(rows.data() + j * stride, c.count, packed.data() + j * c.count);
    std::string paths[3] = {dir.file("each.dat"), dir.file("spaced.dat"), dir.file("sent.dat")};
    SavingGuard guards[2] = {{paths[1], {}}, {paths[2], {}}};
    SavingGuard& guard = guards[0];
    for (int k = 0; k < (backToBack ? 3 : 2); ++k) {
      WriteFile(paths[k], before);
      FILE* fp = DKOpen(paths[k].c_str(), 1, "r+");
      ASSERT_NE(fp, nullptr);
      // Bytes still in the stream lengthen the file.
      ASSERT_EQ(DKFSeek(fp, length, 0), 0);
      EXPECT_EQ(DKFWrite("stream", 1, 6, fp), 6);
      if (k == 0) {
        for (int64_t j = 0; j < c.lines; ++j)
          DKWriteThrough(fp, rows.data() + j * stride, c.offset + j * c.step, c.count);
      } else if (k == 1) {
        DKSetChangeGuard(fp, SavingGuard::Save, &guard);
        EXPECT_EQ(DKWriteSpaced(fp, rows.data(), stride, c.offset, c.step, c.count, c.lines), 0);
      } else {
        DKSetChangeGuard(fp, SavingGuard::Save, &guards[1]);
        EXPECT_EQ(DKPrepareRows(fp, c.offset, c.count, c.lines), 0);
        const int fd = DKSendingDescriptor(fp);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(DKSendBytes(fd, packed.data(), c.offset, c.count * c.lines), 0);
      }
      EXPECT_EQ(DKFTell(fp), c.offset + (c.lines - 1) * c.step + c.count);
      EXPECT_EQ(DKClose(fp), 0);
    }
    const std::string each = ReadFile(paths[0]), spaced = ReadFile(paths[1]);
    EXPECT_EQ(each.size(), spaced.size());
    EXPECT_TRUE(each == spaced);
    const std::string streamed = before + "stream";
    EXPECT_TRUE(guard.RolledBack(static_cast<int64_t>(streamed.size())) == streamed);
    if (!backToBack) continue;
    EXPECT_TRUE(ReadFile(paths[2]) == each);
    ASSERT_EQ(guards[1].saved.size(), guard.saved.size());
    for (size_t i = 0; i < guard.saved.size(); ++i) {
      EXPECT_EQ(guards[1].saved[i].offset, guard.saved[i].offset);
      EXPECT_TRUE(guards[1].saved[i].bytes == guard.saved[i].bytes);
    }
  }

  // Errors: an unknown handle, and a write past the largest file allowed,
  // give what a write of the range alone gives.
  FILE* fake = reinterpret_cast<FILE*>(&fake);
  std::vector<char> rows(64, 'x');
  EXPECT_EQ(DKWriteSpaced(fake, rows.data(), 8, 0, 16, 8, 4), 1);
  EXPECT_EQ(imp_errno, 12);
  EXPECT_EQ(ErrorOf([&] { DKWriteSpaced(fake, rows.data(), 8, 0, 16, 8, 4); }), 12);
  int errors[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const std::string path = dir.file(k ? "limit1.dat" : "limit0.dat");
    FILE* fp = DKOpen(path.c_str(), 1, "w+");
    ASSERT_NE(fp, nullptr);
    WithFileSizeLimit(40, [&] {
      errors[k] = ErrorOf([&] {
        if (k)
          DKWriteSpaced(fp, rows.data(), 8, 0, 16, 8, 4);
        else
          for (int64_t j = 0; j < 4; ++j) DKWriteThrough(fp, rows.data() + 8 * j, 16 * j, 8);
      });
    });
    DKClose(fp);
  }
  EXPECT_NE(errors[0], 0);
  EXPECT_EQ(errors[1], errors[0]);
  // Rows back to back sent apart: the system's error comes back, and
  // raised on the handle it is the error of a write through it.
  for (int k = 0; k < 2; ++k) {
    const std::string path = dir.file(k ? "limit3.dat" : "limit2.dat");
    FILE* fp = DKOpen(path.c_str(), 1, "w+");
    ASSERT_NE(fp, nullptr);
    WithFileSizeLimit(40, [&] {
      errors[k] = ErrorOf([&] {
        if (k == 0) {
          DKWriteSpaced(fp, rows.data(), 8, 0, 8, 8, 8);
          return;
        }
        DKPrepareRows(fp, 0, 8, 8);
        const int error = DKSendBytes(DKSendingDescriptor(fp), rows.data(), 0, 64);
        EXPECT_EQ(error, EFBIG);
        DKWriteFailed(fp, error);
      });
    });
    DKClose(fp);
  }
  EXPECT_NE(errors[0], 0);
  EXPECT_EQ(errors[1], errors[0]);
}

// Over a file made with the zero fill, spaced writes whose bytes between
// ranges are padding leave the file, the errors and the change guard's
// calls as one DKWriteThrough per range would, whatever was written in
// between and by whom; what the handle knows of the untouched zeros
// follows every change.
TEST_F(DiskFileTest, PaddedWritesOverZeroFillMatchOneWritePerRange) {
  const int64_t kData = 512, kLength = 512 * 40, kStep = 256, kCount = 200, kLines = 30;
  const int64_t spanEnd = kData + (kLines - 1) * kStep + kCount;
  std::vector<char> rows(static_cast<size_t>(kCount * kLines));
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i * 13 + 5);
  struct Calls {
    std::vector<std::pair<int64_t, int64_t>> list;
    static void Note(FILE*, int64_t offset, int64_t count, void* data) {
      static_cast<Calls*>(data)->list.emplace_back(offset, count);
    }
  };
  // What happens between the zero fill and the spaced write, on the handle
  // or beside it; `known` is where the handle's zeros start after the
  // write (-1: forgotten).
  struct Case {
    const char* what;
    std::function<void(FILE*, const std::string&)> between;
    bool zeroFill;
    int64_t known;
  };
  const std::string pad = "pad!";
  const Case cases[] = {
      {"gaps from the mark on", [](FILE*, const std::string&) {}, true, spanEnd},
      {"a write below the mark", [&](FILE* fp, const std::string&) { DKWriteThrough(fp, pad.data(), 10, 4); }, true,
       spanEnd},
      {"a write in a later gap raises the mark",
       [&](FILE* fp, const std::string&) { DKWriteThrough(fp, pad.data(), kData + 5 * kStep + kCount, 4); }, true,
       spanEnd},
      {"bytes in a gap still in the stream",
       [&](FILE* fp, const std::string&) { DKWrite(fp, pad.data(), kData + kCount + 3, 4); }, true, spanEnd},
      {"a write past the end keeps the zeros below it",
       [&](FILE* fp, const std::string&) { DKWriteThrough(fp, pad.data(), kLength + 100, 4); }, true, spanEnd},
      {"another handle writes into a pad",
       [&](FILE*, const std::string& path) {
         FILE* other = DKOpen(path.c_str(), 1, "r+u");
         DKWriteThrough(other, pad.data(), kData + 2 * kStep + kCount, 4);
         DKClose(other);
       },
       true, -1},
      {"another program cuts the file short and writes into a pad past it",
       [&](FILE*, const std::string& path) {
         ASSERT_EQ(truncate(path.c_str(), kData + 3 * kStep), 0);
         int fd = open(path.c_str(), O_WRONLY);
         ASSERT_EQ(pwrite(fd, pad.data(), 4, kData + 5 * kStep + kCount), 4);
         close(fd);
       },
       true, -1},
      {"another program writes past the end",
       [&](FILE*, const std::string& path) {
         int fd = open(path.c_str(), O_WRONLY);
         ASSERT_EQ(pwrite(fd, pad.data(), 4, kLength + 7), 4);
         close(fd);
       },
       true, -1},
      {"text printed into a pad through the stream",
       [&](FILE* fp, const std::string&) {
         ASSERT_EQ(DKFSeek64(fp, kData + 4 * kStep + kCount, 0), 0);
         EXPECT_EQ(DKFPrintf(fp, "%s", pad.c_str()), 4);
       },
       true, -1},
      {"the file is truncated through the layer",
       [&](FILE*, const std::string& path) { ASSERT_EQ(DKTruncate(path.c_str(), kData + 1000), 0); }, true, -1},
      {"a file with no zero fill",
       [&](FILE* fp, const std::string&) {
         std::string data(static_cast<size_t>(kLength - kData), 'z');
         DKWriteThrough(fp, data.data(), kData, kLength - kData);
       },
       false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string paths[2] = {dir.file("each.dat"), dir.file("padded.dat")};
    Calls calls[2];
    for (int k = 0; k < 2; ++k) {
      std::remove(paths[k].c_str());
      FILE* fp = DKOpen(paths[k].c_str(), 1, "w+u");
      ASSERT_NE(fp, nullptr);
      EXPECT_EQ(DKWriteThrough(fp, "header", 0, 6), 6);
      if (c.zeroFill) {
        EXPECT_EQ(DKZeroFill(fp, kData, kLength - kData), 0);
        EXPECT_EQ(DKKnownZeros(fp).from, kData);
      }
      c.between(fp, paths[k]);
      DKSetChangeGuard(fp, Calls::Note, &calls[k]);
      if (k == 0) {
        for (int64_t j = 0; j < kLines; ++j) DKWriteThrough(fp, rows.data() + j * kCount, kData + j * kStep, kCount);
      } else {
        EXPECT_EQ(DKWriteSpaced(fp, rows.data(), kCount, kData, kStep, kCount, kLines, 1), 0);
        EXPECT_EQ(DKKnownZeros(fp).from, c.known);
      }
      EXPECT_EQ(DKFTell(fp), spanEnd);
      EXPECT_EQ(DKClose(fp), 0);
    }
    const std::string each = ReadFile(paths[0]), padded = ReadFile(paths[1]);
    EXPECT_EQ(each.size(), padded.size());
    EXPECT_TRUE(each == padded);
    EXPECT_EQ(calls[0].list, calls[1].list);
  }

  // A write failing under the largest file allowed: the same error and
  // the same bytes.
  int errors[2] = {0, 0};
  std::string files[2];
  for (int k = 0; k < 2; ++k) {
    const std::string path = dir.file(k ? "limit1.dat" : "limit0.dat");
    FILE* fp = DKOpen(path.c_str(), 1, "w+u");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(DKZeroFill(fp, kData, kLength - kData), 0);
    WithFileSizeLimit(3000, [&] {
      errors[k] = ErrorOf([&] {
        if (k) {
          DKWriteSpaced(fp, rows.data(), kCount, kData, kStep, kCount, kLines, 1);
        } else {
          for (int64_t j = 0; j < kLines; ++j) DKWriteThrough(fp, rows.data() + j * kCount, kData + j * kStep, kCount);
        }
      });
    });
    DKClose(fp);
    files[k] = ReadFile(path);
  }
  EXPECT_NE(errors[0], 0);
  EXPECT_EQ(errors[1], errors[0]);
  EXPECT_TRUE(files[0] == files[1]);
}

// What a handle knows of its zeros passes to a new handle of the same
// file only while the file is as the first handle left it.
TEST_F(DiskFileTest, KnownZerosPassOnlyToTheSameUnchangedFile) {
  const std::string path = dir.file("zeros.dat"), other = dir.file("other.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w+u");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKZeroFill(fp, 512, 4096), 0);
  const DKZeros zeros = DKKnownZeros(fp);
  EXPECT_EQ(zeros.from, 512);
  EXPECT_EQ(DKClose(fp), 0);
  WriteFile(other, std::string(4608, '\0'));
  struct Case {
    const char* what;
    std::string file;
    int64_t cut;  // the length the file is cut to first, -1 none
    int64_t known;
  };
  const Case cases[] = {
      {"the same file", path, -1, 512},
      {"another file", other, -1, -1},
      {"the file cut short", path, 2000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cut >= 0) {
      ASSERT_EQ(truncate(c.file.c_str(), c.cut), 0);
    }
    FILE* opened = DKOpen(c.file.c_str(), 1, "r+u");
    ASSERT_NE(opened, nullptr);
    DKAssumeZeros(opened, zeros);
    EXPECT_EQ(DKKnownZeros(opened).from, c.known);
    EXPECT_EQ(DKClose(opened), 0);
  }
}

}  // namespace

}  // namespace diskspaced_test

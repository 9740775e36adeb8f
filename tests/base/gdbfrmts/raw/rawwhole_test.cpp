// Requests that move several channels of a raw file at once (split,
// woven or whole pixel rows) leave the same file, and read the same
// samples, as the same requests made one channel at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawinternal.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "rawtestutil.h"
#include "testsupport.h"

namespace rawwhole_test {

using namespace rawtest;

// A byte window over a file of three byte channels, the file's bytes
// pseudo-random.
struct WindowCase {
  const char* layout;
  int width, height;
  int64_t existing;  // bytes of the file, -1 all
  int x, y, w, h;
  std::vector<int> list;

  int Interleaving() const { return std::string(layout) == "PIXEL" ? 0 : std::string(layout) == "LINE" ? 1 : 2; }
  // Whether a channel's window lines lie more than 4 KiB apart in the file,
  // so that they are read one by one rather than in one stretch.
  bool LinesFarApart() const {
    const int64_t stride = Interleaving() == 2 ? width : int64_t{width} * 3;
    const int64_t row = Interleaving() == 0 ? int64_t{w} * 3 : w;
    return stride - row > 4096;
  }
  // Whether the result is larger than the caches: woven channels, or whole
  // pixel rows of a PIXEL file.
  bool Streamed() const {
    const bool wholePixels = Interleaving() == 0 && list == std::vector<int>{1, 2, 3};
    return (Interleaving() != 0 || wholePixels) && int64_t{w} * h * int64_t(list.size()) >= (4 << 20);
  }
  // Whether whole pixel rows of a megabyte or more are copied from a view
  // of the file, however close together their lines lie.
  bool RowsFromView() const {
    return Interleaving() == 0 && list == std::vector<int>{1, 2, 3} && int64_t{w} * h * 3 >= (1 << 20);
  }
  std::string Label() const {
    return std::string(layout) + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
           std::to_string(existing) + " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) +
           "x" + std::to_string(h);
  }
};

// Fills `n` bytes with the generator's next bytes. Files of tens of
// megabytes are made this way: the loop walks a plain pointer with the
// state in a local, which unoptimised test code runs several times faster
// than a byte at a time through a string's iterators and a call.
void FillNoise(void* data, size_t n, uint32_t& seed) {
  uint32_t state = seed;
  auto* p = static_cast<unsigned char*>(data);
  for (unsigned char* end = p + n; p != end; ++p) {
    state = state * 1103515245u + 12345u;
    *p = static_cast<unsigned char>(state >> 16);
  }
  seed = state;
}

std::string FileBytes(const WindowCase& c, uint32_t& seed) {
  std::string bytes(static_cast<size_t>(c.existing < 0 ? int64_t{c.width} * c.height * 3 : c.existing), '\0');
  FillNoise(&bytes[0], bytes.size(), seed);
  return bytes;
}

// A request for several byte channels at the window's own size moves them
// all in one pass (split or woven rows, whole pixel rows); the same request
// made one channel at a time (the other list entries 0) goes through the
// general block loop. Both must leave the same file, to its last byte and
// its length, and read back the same samples.
TEST_F(RawChanIOTest, WholeRequestsMatchChannelByChannelTransfers) {
  using Case = WindowCase;
  const Case cases[] = {
      {"BAND", 700, 40, -1, 0, 0, 700, 40, {1, 2, 3}},          // lines close: several per load
      {"BAND", 700, 40, -1, 3, 5, 500, 30, {3, 1, 2}},          // edges inside blocks
      {"BAND", 20000, 6, -1, 100, 1, 300, 4, {1, 2, 3}},        // lines far apart: one at a time
      {"BAND", 20000, 6, 700, 100, 1, 300, 4, {2, 3}},          // the file ends before the window
      {"BAND", 700, 40, 20000, 0, 0, 700, 40, {3, 2}},          // ... and inside it
      {"BAND", 700, 40, -1, 0, 0, 700, 40, {1, 1, 2}},          // a channel listed twice
      {"BAND", 1401, 1000, -1, 0, 0, 1401, 1000, {2, 3, 1}},    // a result larger than the caches
      {"BAND", 20000, 60, -1, 0, 0, 20000, 60, {1, 2, 3}},      // split in pieces ending inside blocks
      {"BAND", 20000, 60, 700, 0, 1, 20000, 58, {3, 2}},        // ... the file growing
      {"BAND", 6000, 220, 9000, 500, 2, 5000, 215, {2, 1, 3}},  // long rows a little apart, in pieces
      {"BAND", 20000, 6, -1, 100, 1, 5000, 4, {1, 2, 3}},       // long rows far apart
      {"BAND", 20000, 200, -1, 0, 0, 20000, 200, {1, 2, 3}},    // large: split ahead, the last piece short
      {"BAND", 6000, 800, 9000, 500, 2, 5000, 790, {2, 1, 3}},  // ... rows a little apart, the file growing
      {"LINE", 700, 40, -1, 511, 3, 150, 20, {1, 3}},          {"LINE", 4200, 30, 5000, 50, 1, 4100, 25, {3, 2}},
      {"PIXEL", 700, 40, -1, 0, 0, 700, 40, {1, 2, 3}},        {"PIXEL", 20000, 6, 700, 0, 2, 20000, 3, {1, 2, 3}},
      {"PIXEL", 20000, 20, 700, 0, 0, 20000, 20, {1, 2, 3}},    // more than one transfer's worth
      {"PIXEL", 2000, 40, -1, 300, 3, 1500, 30, {1, 2, 3}},     // rows a little apart
      {"PIXEL", 2000, 40, 50000, 300, 3, 1500, 30, {1, 2, 3}},  // ... the file ending among them
      {"PIXEL", 2000, 40, 2000, 0, 39, 2000, 1, {1, 2, 3}},     // the last line alone
  };
  const int N = 3;
  // Large writes split and write every other piece on a second thread, or
  // all on this one when no thread can be had.
  // Each case's file and window are made once for both.
  uint32_t seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label());
    const int interleaving = c.Interleaving();
    const std::string before = FileBytes(c, seed);
    const int n = static_cast<int>(c.list.size());
    std::vector<uint8_t> window(static_cast<size_t>(c.w) * c.h * n);
    FillNoise(window.data(), window.size(), seed);
    for (int threads : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "threads " << threads);
      rawengine::RawUseWriteThreads(threads);
      std::string paths[2] = {dir_.file("whole.img"), dir_.file("single.img")};
      std::vector<uint8_t> read[2];
      // A change guard (the native file's journal) sees what each write
      // replaces: undoing what it saved must give the file back.
      SavingGuard guards[2] = {{paths[0], {}}, {paths[1], {}}};
      for (int k = 0; k < 2; ++k) {
        WriteFile(paths[k], before);
        FILE* fp = RawOpen(paths[k].c_str(), "r+", c.width, c.height, N, 1, interleaving, 0);
        ASSERT_NE(fp, nullptr) << ErrText();
        RawCloser closer(fp);
        DKSetChangeGuard(fp, SavingGuard::Save, &guards[k]);
        std::vector<std::vector<int>> requests;
        if (k == 0) {
          requests.push_back(c.list);
        } else {
          for (int i = 0; i < n; ++i) {
            requests.emplace_back(static_cast<size_t>(n), 0);
            requests.back()[static_cast<size_t>(i)] = c.list[static_cast<size_t>(i)];
          }
        }
        for (const std::vector<int>& list : requests)
          ASSERT_TRUE(IMPTrap([&] {
            RawByteChanIO(fp, 1, c.x, c.y, c.w, c.h, window.data(), c.w, c.h, n, list.data());
          })) << ErrText();
        read[k].assign(window.size(), 0xEE);
        for (const std::vector<int>& list : requests)
          ASSERT_TRUE(IMPTrap([&] {
            RawByteChanIO(fp, 0, c.x, c.y, c.w, c.h, read[k].data(), c.w, c.h, n, list.data());
          })) << ErrText();
      }
      const std::string whole = ReadFile(paths[0]), single = ReadFile(paths[1]);
      EXPECT_EQ(whole.size(), single.size());
      EXPECT_TRUE(whole == single);
      EXPECT_TRUE(read[0] == read[1]);
      for (const SavingGuard& g : guards) EXPECT_TRUE(g.RolledBack(static_cast<int64_t>(before.size())) == before);
    }
  }
  rawengine::RawUseWriteThreads(1);
}

// A write that meets a full disk (here the largest file the process may
// write) fails with the same error whether its channels go together or one
// at a time; how much of it reached the file may differ.
TEST_F(RawChanIOTest, WholeWritesFailAsChannelByChannelWritesDo) {
  using Case = WindowCase;
  const Case cases[] = {
      {"BAND", 20000, 60, 700, 0, 0, 20000, 60, {1, 2, 3}},  {"BAND", 6000, 220, 9000, 500, 2, 5000, 215, {2, 1, 3}},
      {"BAND", 20000, 200, 700, 0, 0, 20000, 200, {1, 2}},  // large, split ahead: fails in the middle piece
      {"BAND", 20000, 280, 700, 0, 0, 20000, 280, {1, 2}},  // ... in one the calling thread writes
      {"PIXEL", 20000, 20, 700, 0, 0, 20000, 20, {1, 2, 3}}, {"PIXEL", 2000, 40, 50000, 300, 3, 1500, 30, {1, 2, 3}},
  };
  for (int threads : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "threads " << threads);
    rawengine::RawUseWriteThreads(threads);
    uint32_t seed = 5;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Label());
      const std::string before = FileBytes(c, seed);
      const int n = static_cast<int>(c.list.size());
      std::vector<uint8_t> window(static_cast<size_t>(c.w) * c.h * n, 0x5A);
      int errors[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        const std::string path = dir_.file("full.img");
        WriteFile(path, before);
        FILE* fp = RawOpen(path.c_str(), "r+", c.width, c.height, 3, 1, c.Interleaving(), 0);
        ASSERT_NE(fp, nullptr) << ErrText();
        RawCloser closer(fp);
        WithFileSizeLimit(static_cast<rlim_t>(int64_t{c.width} * c.height * 3 / 2), [&] {
          if (k == 0) {
            if (!IMPTrap([&] { RawByteChanIO(fp, 1, c.x, c.y, c.w, c.h, window.data(), c.w, c.h, n, c.list.data()); }))
              errors[k] = imp_errno;
            return;
          }
          for (int i = 0; i < n && errors[k] == 0; ++i) {
            std::vector<int> list(static_cast<size_t>(n), 0);
            list[static_cast<size_t>(i)] = c.list[static_cast<size_t>(i)];
            if (!IMPTrap([&] { RawByteChanIO(fp, 1, c.x, c.y, c.w, c.h, window.data(), c.w, c.h, n, list.data()); }))
              errors[k] = imp_errno;
          }
        });
      }
      EXPECT_NE(errors[0], 0);
      EXPECT_EQ(errors[0], errors[1]);
    }
  }
  rawengine::RawUseWriteThreads(1);
}

// Reads of several byte channels in one request (woven rows, window lines
// far apart read each on its own) give what the same request gives one
// channel at a time through the general block loop, zeros past the end of
// a file cut short included.
TEST_F(RawChanIOTest, WholeReadsMatchChannelByChannelReads) {
  using Case = WindowCase;
  const Case cases[] = {
      {"BAND", 20000, 6, -1, 100, 1, 300, 4, {1, 2, 3}},        // lines far apart
      {"BAND", 20000, 6, -1, 0, 0, 1, 6, {3, 1, 2}},            // one column at the left edge
      {"BAND", 20000, 6, -1, 19999, 0, 1, 6, {1, 2, 3}},        // ... and at the right edge
      {"BAND", 20000, 6, -1, 7, 5, 5000, 1, {2, 3}},            // one line, the last
      {"BAND", 20000, 40, -1, 7, 0, 5000, 40, {1, 2, 3}},       // more lines than one load
      {"BAND", 20000, 6, 182500, 2000, 0, 1000, 6, {1, 2, 3}},  // the file ends inside a line
      {"BAND", 20000, 6, 60000, 500, 2, 1000, 4, {3, 2, 1}},    // ... and between its lines
      {"BAND", 20000, 6, -1, 50, 0, 1000, 6, {1, 1, 2}},        // a channel listed twice
      {"BAND", 20000, 6, -1, 3, 0, 64, 6, {2, 1, 3}},           // rows of whole 32-pixel steps
      {"BAND", 20000, 6, -1, 9, 0, 31, 6, {1, 2, 3}},           // ... and one pixel short of one
      {"BAND", 20000, 6, -1, 9, 0, 33, 6, {1, 2, 3}},           // ... and one pixel over, the last 32 again
      {"LINE", 20000, 6, -1, 333, 0, 2000, 6, {1, 3}},
      {"PIXEL", 20000, 6, -1, 100, 1, 300, 4, {1, 2, 3}},
      // Results larger than the caches, woven with streaming stores: rows
      // of an odd length start at every alignment of the caller's buffer.
      {"BAND", 20000, 70, -1, 0, 0, 20000, 70, {1, 2, 3}},       // whole lines, a strip
      {"BAND", 20001, 80, -1, 5, 10, 19989, 70, {3, 1, 2}},      // edges inside lines, the file's last lines
      {"BAND", 20000, 70, 3400777, 0, 0, 20000, 70, {1, 2, 3}},  // the file ends inside the third channel
      {"BAND", 20000, 70, -1, 0, 0, 20000, 70, {2, 2, 1}},       // a channel listed twice
      {"LINE", 20000, 70, -1, 1, 0, 19999, 70, {1, 2, 3}},
      {"PIXEL", 20000, 70, -1, 0, 0, 20000, 70, {1, 2, 3}},       // whole pixel rows, a strip
      {"PIXEL", 20001, 80, -1, 5, 10, 19989, 70, {1, 2, 3}},      // edges inside lines, the file's last lines
      {"PIXEL", 20000, 70, 4000777, 0, 0, 20000, 70, {1, 2, 3}},  // the file ends inside a row
      // Files of a megabyte or more, read from a view of the file when views
      // are on.
      {"BAND", 20000, 20, -1, 2000, 10, 1000, 6, {3, 1, 2}},       // lines far apart, the file whole
      {"BAND", 20000, 20, 1102500, 2000, 10, 1000, 6, {1, 2, 3}},  // the file ends inside a line
      {"BAND", 20000, 20, 1110000, 500, 12, 1000, 6, {2, 3, 1}},   // ... and between its lines
      {"PIXEL", 20000, 20, -1, 100, 1, 300, 19, {1, 2, 3}},        // pixel rows far apart
      {"PIXEL", 20000, 20, 1083450, 1000, 15, 300, 5, {1, 2, 3}},  // ... the file ending in one
      // Windows of a megabyte or more, woven or copied in parts of rows.
      {"BAND", 20000, 420, -1, 2000, 10, 1000, 400, {1, 2, 3}},
      {"BAND", 20001, 410, -1, 19001, 9, 1000, 401, {3, 1, 2}},  // an odd count of rows, the right edge
      {"PIXEL", 20000, 420, -1, 2000, 10, 1000, 400, {1, 2, 3}},
      {"PIXEL", 20001, 410, -1, 19001, 9, 1000, 401, {1, 2, 3}},
      {"PIXEL", 20000, 420, 18007500, 2000, 10, 1000, 400, {1, 2, 3}},  // the file ends in the second half
      // Whole pixel rows of one to four megabytes, copied from a view in
      // parts of rows.
      {"PIXEL", 20000, 30, -1, 0, 0, 20000, 30, {1, 2, 3}},       // lines back to back
      {"PIXEL", 20000, 30, -1, 7, 2, 19990, 25, {1, 2, 3}},       // ... a little apart
      {"PIXEL", 20000, 30, 1500777, 0, 0, 20000, 30, {1, 2, 3}},  // the file ends inside a row
      {"PIXEL", 20001, 30, -1, 0, 3, 20001, 27, {1, 2, 3}},       // rows of an odd length, the last lines
  };
  // Read from the file line by line, and copied from a view of it, large
  // results woven in parts side by side or, when no thread can be had, one
  // part after the other; each file is made once and read every way.
  const struct { int views, threads; } ways[] = {{0, 1}, {1, 1}, {1, 0}};
  uint32_t seed = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label());
    const std::string bytes = FileBytes(c, seed);
    const std::string path = dir_.file("cut.img");
    WriteFile(path, bytes);
    for (const auto& way : ways) {
      const int views = way.views;
      SCOPED_TRACE(testing::Message() << "views " << views << ", threads " << way.threads);
      DKUseSpacedViews(views);
      DKUseViewThreads(way.threads);
      FILE* fp = RawOpen(path.c_str(), "r", c.width, c.height, 3, 1, c.Interleaving(), 0);
      ASSERT_NE(fp, nullptr) << ErrText();
      RawCloser closer(fp);
      const int n = static_cast<int>(c.list.size());
      std::vector<uint8_t> whole(static_cast<size_t>(c.w) * c.h * n, 0xEE), single(whole);
      ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, c.x, c.y, c.w, c.h, whole.data(), c.w, c.h, n, c.list.data()); }))
          << ErrText();
      EXPECT_EQ(DKHasSpacedView(fp),
                views && bytes.size() >= (1u << 20) && (c.LinesFarApart() || c.Streamed() || c.RowsFromView()));
      for (int i = 0; i < n; ++i) {
        std::vector<int> list(static_cast<size_t>(n), 0);
        list[static_cast<size_t>(i)] = c.list[static_cast<size_t>(i)];
        ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, c.x, c.y, c.w, c.h, single.data(), c.w, c.h, n, list.data()); }))
            << ErrText();
      }
      EXPECT_TRUE(whole == single);
      EXPECT_EQ(ReadFile(path), bytes);
    }
  }
  DKUseSpacedViews(1);
  DKUseViewThreads(1);
}

// Large woven reads and windows follow the file when another program cuts
// it short or lengthens it between them, and see what the handle wrote but
// has not put in the file yet: they give what the general block loop gives
// one channel at a time, and leave the position where they leave it without
// a view.
TEST_F(RawChanIOTest, WovenReadsFollowTheFileUnderItsView) {
  // Rows are woven in parts: a cut under the last rows faults only in the
  // parts that reach them, the others having run to their end, beside the
  // helper or not; a cut under the first rows faults in all.
  const struct Cut {
    off_t at;
    int threads;
  } stripCuts[] = {{3800777, 2}, {3800777, 0}, {3400777, 2}},
    windowCuts[] = {{22802500, 2}, {22802500, 0}, {18802500, 2}},
    pixelWindowCuts[] = {{18007500, 2}, {18007500, 0}, {6007500, 2}},
    pixelRowCuts[] = {{2000777, 2}, {2000777, 0}, {1200777, 2}};
  // The view that faulted is dropped; a window's lines, read again from
  // the file, go through a view made at the new length.
  const struct {
    WindowCase c;
    const Cut* cuts;
    int viewAfterFault;
  } subjects[] = {{{"BAND", 20000, 70, -1, 0, 0, 20000, 70, {1, 2, 3}}, stripCuts, 0},
                  {{"BAND", 20000, 420, -1, 2000, 10, 1000, 400, {1, 2, 3}}, windowCuts, 1},
                  {{"PIXEL", 20000, 420, -1, 2000, 10, 1000, 400, {1, 2, 3}}, pixelWindowCuts, 1},
                  {{"PIXEL", 20000, 50, -1, 0, 10, 20000, 30, {1, 2, 3}}, pixelRowCuts, 0}};
  uint32_t seed = 23;
  for (const auto& subject : subjects) {
    const WindowCase& c = subject.c;
    SCOPED_TRACE(c.Label());
    std::string bytes = FileBytes(c, seed);
    const std::string path = dir_.file("woven.img");
    WriteFile(path, bytes);
    FILE* fp = RawOpen(path.c_str(), "r+", c.width, c.height, 3, 1, c.Interleaving(), 0);
    ASSERT_NE(fp, nullptr) << ErrText();
    RawCloser closer(fp);
    const size_t size = static_cast<size_t>(c.w) * c.h * 3;
    int viewAfterWhole = -1;
    auto matches = [&] {
      std::vector<uint8_t> whole(size, 0xEE), single(size, 0xEE);
      if (!IMPTrap([&] { RawByteChanIO(fp, 0, c.x, c.y, c.w, c.h, whole.data(), c.w, c.h, 3, c.list.data()); }))
        return false;
      viewAfterWhole = DKHasSpacedView(fp);
      const int64_t position = DKFTell(fp);
      for (int i = 0; i < 3; ++i) {
        std::vector<int> list(3, 0);
        list[static_cast<size_t>(i)] = c.list[static_cast<size_t>(i)];
        if (!IMPTrap([&] { RawByteChanIO(fp, 0, c.x, c.y, c.w, c.h, single.data(), c.w, c.h, 3, list.data()); }))
          return false;
      }
      DKFSeek(fp, position, SEEK_SET);
      return whole == single;
    };

    // Bytes left in the handle's stream by a small write, read with and then
    // without the view.
    const std::string written(40, '\x5C');
    const int64_t into = int64_t{c.width} * c.height * 2 + int64_t{c.y + 30} * c.width + c.x + 7;
    ASSERT_EQ(DKWrite(fp, written.data(), into, 40), 40);
    int64_t positions[2] = {};
    for (int views : {1, 0}) {
      DKUseSpacedViews(views);
      EXPECT_TRUE(matches());
      positions[views] = DKFTell(fp);
    }
    DKUseSpacedViews(1);
    EXPECT_EQ(positions[1], positions[0]);
    ASSERT_EQ(DKHasSpacedView(fp), 1);

    // Cut short inside the third channel: the weave faults past the new
    // end, the view is dropped, and the window reads zeros from there on.
    // The next read makes a view at the new length, which ends before the
    // window does.
    const int other = open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    for (const Cut* k = subject.cuts; k != subject.cuts + 3; ++k) {
      SCOPED_TRACE(testing::Message() << "cut at " << k->at << ", threads " << k->threads);
      DKUseViewThreads(k->threads);
      ASSERT_EQ(ftruncate(other, k->at), 0);
      EXPECT_TRUE(matches());
      EXPECT_EQ(viewAfterWhole, subject.viewAfterFault);
      EXPECT_TRUE(matches());
      EXPECT_EQ(viewAfterWhole, 1);

      // Lengthened again: a view of the longer file serves the whole window.
      ASSERT_EQ(pwrite(other, bytes.data() + k->at, bytes.size() - k->at, k->at),
                static_cast<ssize_t>(bytes.size() - k->at));
      EXPECT_TRUE(matches());
      EXPECT_EQ(viewAfterWhole, 1);
    }
    DKUseViewThreads(1);
    close(other);
  }
}

}  // namespace rawwhole_test

// Gathered writes of the disk-file layer: pieces kept back with the handle
// are what every later transfer of the file sees, through this handle or
// another, and what the file holds after a sync, a truncation or the close;
// where pieces meet, the later bytes are the ones left.
#include "base/low/diskfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "diskfile_testutil.h"
#include "testsupport.h"

namespace diskgather_test {

using disktest::DiskFileTest;
using disktest::kMiB;

namespace {

// A file's bytes kept beside it: writes applied in their order, zeros
// where a write lengthened it past its end.
struct Model {
  std::string bytes;
  void Write(int64_t offset, const std::string& piece) {
    if (bytes.size() < static_cast<size_t>(offset) + piece.size()) bytes.resize(offset + piece.size(), '\0');
    bytes.replace(static_cast<size_t>(offset), piece.size(), piece);
  }
  // What a read of `count` bytes from `offset` answers: short at the end.
  std::string Range(int64_t offset, int64_t count) const {
    if (offset >= static_cast<int64_t>(bytes.size())) return "";
    return bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(count));
  }
};

std::string Piece(int64_t count, int seed) {
  std::string piece(static_cast<size_t>(count), '\0');
  for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 7 + seed * 31 + 1);
  return piece;
}

std::string Read(FILE* fp, int64_t offset, int64_t count) {
  std::string got(static_cast<size_t>(count), '#');
  got.resize(static_cast<size_t>(std::max<int64_t>(DKRead(fp, got.data(), offset, count), 0)));
  return got;
}

}  // namespace

TEST_F(DiskFileTest, GatheredPiecesAreWhatLaterTransfersSee) {
  // g: a gathered write; t: a write through; s: a small write the stream
  // keeps; r: a read through the writing handle; o: a read through another
  // handle of the file; v: a spaced read of two ranges.
  struct Step {
    char kind;
    int64_t offset, count;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a read meeting a piece", {{'g', 100, 50}, {'r', 90, 70}}},
      {"pieces end to end, read by another handle", {{'g', 100, 50}, {'g', 150, 50}, {'o', 90, 120}}},
      {"a piece over a piece", {{'g', 100, 50}, {'g', 120, 50}, {'r', 100, 70}}},
      {"a write through over a piece", {{'g', 100, 50}, {'t', 120, 10}, {'o', 100, 50}}},
      {"a piece over what the stream holds", {{'s', 100, 20}, {'g', 110, 20}, {'r', 100, 30}}},
      {"the stream's bytes over a piece", {{'g', 100, 20}, {'s', 110, 20}, {'r', 100, 30}}},
      {"a piece past the end", {{'g', 2990, 30}, {'g', 3100, 10}, {'r', 2980, 200}, {'o', 3000, 200}}},
      {"pieces apart, read spaced", {{'g', 600, 10}, {'g', 1600, 10}, {'v', 590, 1000}}},
      {"nothing read before the close", {{'g', 5, 5}, {'g', 2000, 40}, {'g', 10, 5}}},
      {"a piece joining the pieces on either side", {{'g', 100, 50}, {'g', 200, 50}, {'g', 150, 50}, {'o', 90, 170}}},
      {"pieces right to left, then one over their middle",
       {{'g', 300, 50}, {'g', 250, 50}, {'g', 200, 50}, {'g', 260, 10}, {'r', 190, 170}}},
      {"lines down a column, then the column beside them",
       {{'g', 100, 10},
        {'g', 200, 10},
        {'g', 300, 10},
        {'g', 110, 90},
        {'g', 210, 90},
        {'g', 310, 10},
        {'o', 95, 230}}},
  };
  const std::string path = dir.file("gather.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model model{Piece(3000, 0)};
    WriteFile(path, model.bytes);
    FILE* fp = DKOpen(path.c_str(), 1, "r+");
    FILE* other = DKOpen(path.c_str(), 1, "ru");
    ASSERT_NE(fp, nullptr);
    ASSERT_NE(other, nullptr);
    int seed = 1;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(std::string(1, s.kind) + " " + std::to_string(s.offset));
      const std::string piece = Piece(s.count, ++seed);
      switch (s.kind) {
        case 'g':
          EXPECT_EQ(DKWriteGathered(fp, piece.data(), s.offset, s.count), s.count);
          model.Write(s.offset, piece);
          EXPECT_EQ(DKSize(path.c_str()), static_cast<int64_t>(model.bytes.size()));
          break;
        case 't':
          EXPECT_EQ(DKWriteThrough(fp, piece.data(), s.offset, s.count), s.count);
          model.Write(s.offset, piece);
          break;
        case 's':
          EXPECT_EQ(DKWrite(fp, piece.data(), s.offset, s.count), s.count);
          model.Write(s.offset, piece);
          break;
        case 'r':
        case 'o':
          EXPECT_EQ(Read(s.kind == 'r' ? fp : other, s.offset, s.count), model.Range(s.offset, s.count));
          break;
        case 'v': {
          std::string got(40, '#');
          DKReadSpaced(fp, got.data(), 20, s.offset, s.count, 20, 2);
          EXPECT_EQ(got, model.Range(s.offset, 20) + model.Range(s.offset + s.count, 20));
          break;
        }
      }
    }
    EXPECT_EQ(DKClose(other), 0);
    EXPECT_EQ(DKClose(fp), 0);
    EXPECT_TRUE(ReadFile(path) == model.bytes);
  }
}

// Copies a piece's bytes to the four lines of each of `ranges` sets,
// line k from the piece's byte 10 * k on.
struct RowsOf {
  std::string piece;
  int ranges = 1;
  static void Fill(void* context, uint8_t* const* rows) {
    const RowsOf& s = *static_cast<const RowsOf*>(context);
    for (int64_t k = 0; k < 4 * s.ranges; ++k) std::memcpy(rows[k], s.piece.data() + k % 4 * 10, s.piece.size() - 40);
  }
};

int64_t WritesSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

// Lines of windows gathered as a whole (four lines 1000 bytes apart from
// each offset), among single pieces, writes and reads, in a file of 3000
// bytes or over 4000 bytes of the zero fill.
TEST_F(DiskFileTest, GatheredRowsAreWhatLaterTransfersSee) {
  // w: rows from one offset; W: from the offset and 5000 bytes on; z: rows
  // of lines whose last 100 bytes are padding; g, t, r, o as above.
  struct Step {
    char kind;
    int64_t offset, count;
  };
  struct Case {
    const char* what;
    bool zeroFill;
    std::vector<Step> steps;
    int64_t lastWrites = -1;  // write calls the close makes, when it matters
  };
  const Case cases[] = {
      {"windows side by side, read by another handle", false, {{'w', 0, 300}, {'w', 300, 300}, {'o', 0, 4000}}},
      {"a window over pieces", false, {{'g', 1100, 50}, {'g', 2300, 500}, {'w', 1000, 400}, {'r', 0, 4000}}},
      {"a piece over a window", false, {{'w', 0, 300}, {'g', 1250, 100}, {'g', 1300, 10}, {'o', 0, 4000}}},
      {"a write through over a window", false, {{'w', 0, 300}, {'t', 2100, 20}, {'r', 0, 4000}}},
      {"a window written twice", false, {{'w', 0, 300}, {'w', 300, 300}, {'w', 0, 300}, {'o', 0, 4000}}},
      {"windows past the end", false, {{'w', 2900, 300}, {'w', 3200, 300}, {'r', 2800, 4000}}},
      {"two sets of lines at once", false, {{'W', 0, 300}, {'W', 300, 300}, {'o', 0, 9000}}},
      {"a piece at the start beside a window", false, {{'g', 0, 100}, {'w', 100, 300}, {'o', 0, 4000}}},
      {"padded lines written whole", true, {{'z', 0, 450}, {'z', 450, 450}}, 1},
      {"a write into the padding between padded lines",
       true,
       {{'z', 0, 450}, {'t', 1950, 10}, {'z', 450, 450}, {'o', 0, 4000}}},
      {"a window short of the padding", true, {{'z', 0, 450}, {'z', 450, 300}}, 4},
  };
  const std::string path = dir.file("rows.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model model{c.zeroFill ? std::string(4000, '\0') : Piece(3000, 0)};
    WriteFile(path, c.zeroFill ? "" : model.bytes);
    FILE* fp = DKOpen(path.c_str(), 1, "r+");
    FILE* other = DKOpen(path.c_str(), 1, "ru");
    ASSERT_NE(fp, nullptr);
    ASSERT_NE(other, nullptr);
    if (c.zeroFill) ASSERT_EQ(DKZeroFill(fp, 0, 4000), 0);
    int seed = 1;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(std::string(1, s.kind) + " " + std::to_string(s.offset));
      const std::string piece = Piece(s.count + 40, ++seed);
      switch (s.kind) {
        case 'w':
        case 'W':
        case 'z': {
          const int ranges = s.kind == 'W' ? 2 : 1;
          RowsOf rows{piece, ranges};
          const int64_t offsets[2] = {s.offset, s.offset + 5000};
          const int64_t samples = s.kind == 'z' ? 900 : 0;
          EXPECT_EQ(
              DKWriteGatheredRows(fp, ranges, offsets, 1000, s.count, 4, s.offset % 1000, samples, RowsOf::Fill, &rows),
              1);
          for (int i = 0; i < ranges; ++i)
            for (int64_t k = 0; k < 4; ++k)
              model.Write(offsets[i] + k * 1000, piece.substr(static_cast<size_t>(k * 10), s.count));
          EXPECT_EQ(DKSize(path.c_str()), static_cast<int64_t>(model.bytes.size()));
          break;
        }
        case 'g':
          EXPECT_EQ(DKWriteGathered(fp, piece.data(), s.offset, s.count), s.count);
          model.Write(s.offset, piece.substr(0, s.count));
          break;
        case 't':
          EXPECT_EQ(DKWriteThrough(fp, piece.data(), s.offset, s.count), s.count);
          model.Write(s.offset, piece.substr(0, s.count));
          break;
        default:
          EXPECT_TRUE(Read(s.kind == 'r' ? fp : other, s.offset, s.count) == model.Range(s.offset, s.count));
      }
    }
    EXPECT_EQ(DKClose(other), 0);
    const int64_t before = WritesSoFar();
    EXPECT_EQ(DKClose(fp), 0);
    // Padding known to hold zeros goes out with the lines, as one range.
    if (c.lastWrites >= 0) EXPECT_EQ(WritesSoFar() - before, c.lastWrites);
    EXPECT_TRUE(ReadFile(path) == model.bytes);
  }
}

// Sets of lines that cannot wait with the handle are left to the caller,
// nothing written: lines that share bytes, more than half the gather.
TEST_F(DiskFileTest, GatheredRowsThatCannotWaitAreLeftToTheCaller) {
  const std::string path = MakeFile("refused.dat", 4000, Piece(4000, 0));
  FILE* fp = DKOpen(path.c_str(), 1, "r+");
  ASSERT_NE(fp, nullptr);
  RowsOf rows{Piece(340, 1)};
  const int64_t apart[2] = {0, 2500}, negative[1] = {-1000};
  EXPECT_EQ(DKWriteGatheredRows(fp, 1, apart, 200, 300, 4, 0, 0, RowsOf::Fill, &rows), 0);
  EXPECT_EQ(DKWriteGatheredRows(fp, 2, apart, 1000, 300, 4, 0, 0, RowsOf::Fill, &rows), 0);
  EXPECT_EQ(DKWriteGatheredRows(fp, 1, negative, 1000, 300, 4, 0, 0, RowsOf::Fill, &rows), 0);
  DKUseGatherLimit(kMiB);
  EXPECT_EQ(DKWriteGatheredRows(
                fp, 1, apart, kMiB, kMiB / 2 + 1, 1, 0, 0, [](void*, uint8_t* const*) { ADD_FAILURE(); }, nullptr),
            0);
  DKUseGatherLimit(0);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_TRUE(ReadFile(path) == Piece(4000, 0));
}

int64_t PageFaultsSoFar() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The memory of a closed file's bands serves the next file's, whose pages
// it then need not fault in again, and none of its bytes reach that file:
// a band of two columns of 61 lines written to one file, then one column
// of the same lines to another, over bytes of its own.
TEST_F(DiskFileTest, BandMemoryOutlivesTheCloseButNotItsBytes) {
  // A band size of each run's own: memory kept from an earlier run would
  // spare the first band its faults too.
  static int64_t run = 0;
  const int64_t step = 64 * 1024 + 512 + 8192 * run++, column = step / 2, lines = 61;
  struct Columns {
    std::string bytes;
    int64_t count;
    static void Fill(void* context, uint8_t* const* rows) {
      const Columns& c = *static_cast<const Columns*>(context);
      for (int64_t k = 0; k < lines; ++k) std::memcpy(rows[k], c.bytes.data() + k, static_cast<size_t>(c.count));
    }
  };
  int64_t faults[2] = {};
  for (int file = 0; file < 2; ++file) {
    SCOPED_TRACE(file);
    const std::string path = dir.file("band" + std::to_string(file) + ".dat");
    Model model{Piece(step * lines, 9)};
    WriteFile(path, model.bytes);
    FILE* fp = DKOpen(path.c_str(), 1, "r+");
    ASSERT_NE(fp, nullptr);
    for (int64_t x = 0; x < (file == 0 ? step : column); x += column) {
      Columns c{Piece(column + lines, file * 2 + static_cast<int>(x / column)), column};
      const int64_t before = PageFaultsSoFar();
      EXPECT_EQ(DKWriteGatheredRows(fp, 1, &x, step, column, lines, x, 0, Columns::Fill, &c), 1);
      faults[file] += PageFaultsSoFar() - before;
      for (int64_t k = 0; k < lines; ++k) model.Write(x + k * step, c.bytes.substr(static_cast<size_t>(k), column));
    }
    EXPECT_EQ(DKClose(fp), 0);
    EXPECT_TRUE(ReadFile(path) == model.bytes);
  }
  // The first band's pages were fresh, a fault each.
  EXPECT_GT(faults[0], 4 * faults[1]);
}

// A band of 8 MiB or more counts all of its memory from its first column
// on, as huge pages are made whole at their first byte written: three
// such bands cannot all wait in a gather of 16 MiB, however little of
// each is written, and the first two go out to make room for the third.
TEST_F(DiskFileTest, LargeBandsCountAllTheirMemory) {
  const int64_t step = 128 * 1024, lines = 64, column = 4096;
  const std::string piece = Piece(column + lines, 3);
  auto fill = [](void* context, uint8_t* const* rows) {
    for (int64_t k = 0; k < lines; ++k)
      std::memcpy(rows[k], static_cast<const std::string*>(context)->data() + k, static_cast<size_t>(column));
  };
  DKUseGatherLimit(16 * kMiB);
  const std::string path = MakeFile("large.dat", 3 * step * lines);
  FILE* fp = DKOpen(path.c_str(), 1, "r+");
  ASSERT_NE(fp, nullptr);
  for (int64_t band = 0; band < 3; ++band) {
    const int64_t at = band * step * lines;
    EXPECT_EQ(DKWriteGatheredRows(fp, 1, &at, step, column, lines, 0, 0, fill, const_cast<std::string*>(&piece)), 1);
  }
  // Read past the disk layer: what it still holds is not in the file.
  auto lineInFile = [&](int64_t band, int64_t k) {
    std::string got(static_cast<size_t>(column), '#');
    const int fd = open(path.c_str(), O_RDONLY);
    EXPECT_EQ(pread(fd, got.data(), got.size(), static_cast<off_t>((band * lines + k) * step)), column);
    close(fd);
    return got == piece.substr(static_cast<size_t>(k), static_cast<size_t>(column));
  };
  EXPECT_TRUE(lineInFile(0, 0) && lineInFile(0, lines - 1) && lineInFile(1, lines - 1));
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_TRUE(lineInFile(2, 0) && lineInFile(2, lines - 1));
  DKUseGatherLimit(0);
}

TEST_F(DiskFileTest, GatheredPiecesGoOutBeforeASyncOrATruncation) {
  const std::string path = dir.file("cut.dat");
  const std::string before = Piece(3000, 0), piece = Piece(500, 1);
  WriteFile(path, before);
  FILE* fp = DKOpen(path.c_str(), 1, "r+");
  ASSERT_NE(fp, nullptr);
  DKWriteGathered(fp, piece.data(), 100, 500);
  EXPECT_EQ(DKSync(fp), 0);
  EXPECT_EQ(ReadFile(path).substr(100, 500), piece);
  // Kept back past the new end, the piece would lengthen the file again.
  DKWriteGathered(fp, piece.data(), 2400, 500);
  EXPECT_EQ(DKTruncate(path.c_str(), 2000), 0);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_TRUE(ReadFile(path) == before.substr(0, 100) + piece + before.substr(600, 1400));
}

// Windows written one after another fill the gather many times over: what
// long runs of lines the full gather sends (beside the writes) and what it
// keeps for the next windows, or everything when no run is long (windows
// down a column), all reach the file as written; windows written again
// over runs still on their way out leave their own bytes.
TEST_F(DiskFileTest, AFullGatherLeavesEveryPieceInTheFile) {
  const int64_t line = 8000, side = 1000, lines = 100;
  struct Order {
    const char* what;
    bool acrossFirst;
  };
  DKUseGatherLimit(2 * kMiB);
  for (const Order& order : {Order{"along the rows", true}, Order{"down the columns", false}}) {
    SCOPED_TRACE(order.what);
    const std::string path = dir.file("windows.dat");
    Model model{std::string(static_cast<size_t>(line * lines * 5), '\0')};
    WriteFile(path, model.bytes);
    FILE* fp = DKOpen(path.c_str(), 1, "r+");
    ASSERT_NE(fp, nullptr);
    int seed = 0;
    for (int a = 0; a < 2 * 5 * 8; ++a) {
      const int b = a % 40;
      const int64_t row = order.acrossFirst ? b / 8 : b % 5, column = order.acrossFirst ? b % 8 : b / 5;
      for (int64_t y = 0; y < lines; ++y) {
        const std::string piece = Piece(side, ++seed);
        const int64_t at = (row * lines + y) * line + column * side;
        DKWriteGathered(fp, piece.data(), at, side);
        model.Write(at, piece);
      }
      if (a == 21 || a == 61) EXPECT_EQ(Read(fp, 0, line * lines * 3), model.Range(0, line * lines * 3));
    }
    EXPECT_EQ(DKClose(fp), 0);
    EXPECT_TRUE(ReadFile(path) == model.bytes);
  }
  DKUseGatherLimit(0);
}

// Rows of windows 1000 bytes wide along lines of 8000 written to a file
// that may grow to 2 MiB only: each finished row is a long run that goes
// out beside the writes, and those past the limit fail. Exits 0 when the
// close fails with the write's error (and a write that took a failed send
// back, if any, did too).
void GatherUnderSizeLimit(const std::string& path, bool rows) {
  signal(SIGXFSZ, SIG_IGN);
  const rlim_t most = 2 * kMiB;
  struct rlimit limit = {most, most};
  setrlimit(RLIMIT_FSIZE, &limit);
  IMPFatal(0);
  DKUseGatherLimit(kMiB);
  FILE* fp = DKOpen(path.c_str(), 1, "r+");
  const std::string piece(1000, 'x');
  int failed = 0;
  auto fill = [](void* context, uint8_t* const* lines) {
    for (int y = 0; y < 100; ++y) std::memcpy(lines[y], static_cast<const std::string*>(context)->data(), 1000);
  };
  for (int64_t a = 0; a < 6 * 8 && failed == 0; ++a) {
    const int64_t at = a / 8 * 100 * 8000 + a % 8 * 1000;
    if (rows && DKWriteGatheredRows(fp, 1, &at, 8000, 1000, 100, 0, 0, fill, const_cast<std::string*>(&piece)) != 1)
      failed = imp_errno;
    for (int64_t y = 0; y < 100 && failed == 0 && !rows; ++y)
      if (DKWriteGathered(fp, piece.data(), at + y * 8000, 1000) != 1000) failed = imp_errno;
  }
  const int closed = DKClose(fp) != 0 ? imp_errno : 0;
  // _exit: the child's leak check would count what the parent holds.
  _exit(closed == 339 && (failed == 0 || failed == 339) ? 0 : 1);
}

// A send that fails beside the writes (the file grows past the process's
// size limit, as a full disk would stop it) fails the close with the
// write's error: its bytes are never lost silently.
TEST_F(DiskFileTest, ASendThatFailsBesideTheWritesFailsTheClose) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = dir.file("limited.dat");
  WriteFile(path, "");
  for (bool rows : {false, true}) {
    SCOPED_TRACE(rows ? "windows gathered whole" : "pieces");
    EXPECT_EXIT(GatherUnderSizeLimit(path, rows), ::testing::ExitedWithCode(0), "");
  }
  GTEST_FLAG_SET(death_test_style, style.c_str());
}

}  // namespace diskgather_test

// The raster analysis images: direction and angle helpers, stores of each
// data type, scale and offset, read-only and constant images, the spill
// cache, tiles, buffered areas, the perimeter mask, metadata written on
// destruction, line walks against skimage, and the block buffer's
// lookups through evictions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/ratimage.h"
#include "testsupport.h"

namespace ratimage_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A native file of width x height with one 8-bit and one 32-bit real
// channel, 10 x 10 map unit pixels, every pixel of both channels 7.
std::string MakeFile(const TempDir& dir, int width, int height, const char* name = "img.zyq") {
  IDBRegister();
  const std::string path = dir.file(name);
  FILE* fp = IDBCreate(path.c_str(), width, height, 1, 0, 0, 1, "BAND");
  // A fatal ASSERT can only be used in a function returning void, so this helper has to make do
  // with EXPECT.
  EXPECT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t p{};
  // The top edge is at y = 10 * height, which puts the lower left corner of the raster at (0, 0).
  Geosys2ProjInfo2(&p, "METRE", 0, 10.0 * height, 10, -10, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  std::vector<float> sevens(static_cast<size_t>(width) * height, 7.0f);
  for (int c = 1; c <= 2; ++c) GDBRealChanIO(fp, 1, 0, 0, width, height, sevens.data(), width, height, 1, &c);
  GDBClose(fp);
  return path;
}

// Opens the file afresh, so it shows what was really written rather than what an image still
// buffers. The image must be destroyed and its file closed first. Pixel p of line l is at index l
// * w + p.
std::vector<float> ReadChannel(const std::string& path, int channel) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  int w = 0, h = 0, n = 0;
  GDBSizeInfo(fp, &w, &h, &n);
  std::vector<float> v(static_cast<size_t>(w) * h);
  GDBRealChanIO(fp, 0, 0, 0, w, h, v.data(), w, h, 1, &channel);
  GDBClose(fp);
  return v;
}

std::string Meta(const std::string& path, int channel, const char* key) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  const char* v = GDBFetchMetaDataEntry(fp, 2, channel, key);
  std::string text = v ? v : "<none>";
  GDBClose(fp);
  return text;
}

}  // namespace

TEST(RATImageTest, DirectionAndAngleHelpers) {
  // A start value that none of the refused masks below stands for: it must still be 5 after them,
  // which shows that a failed conversion leaves its output alone.
  int d = 5;
  EXPECT_EQ(0, ConvertToNeighbor(4, 4, 4, 4));
  // Only the signs of the differences count: 5 to the right and 1 down is still southeast.
  EXPECT_EQ(RAT_SOUTHEAST, ConvertToNeighbor(4, 4, 9, 5));
  EXPECT_EQ(RAT_WEST, ConvertToNeighbor(4, 4, 1, 4));
  // A mask must have exactly one bit set; 3 has two and 0 has none.
  EXPECT_EQ(0, BitmaskedToNeighbor(3, d));
  EXPECT_EQ(0, BitmaskedToNeighbor(0, d));
  EXPECT_EQ(5, d);
  EXPECT_EQ(1, BitmaskedToNeighbor(128, d));
  EXPECT_EQ(RAT_NORTH, d);
  // Numbers outside 0 to 7 wrap round the circle: -1 is 7, northwest, and -5 is 3.
  EXPECT_EQ(64, NeighToBitmasked(-1));
  EXPECT_EQ(128, NeighToBitmasked(0));
  EXPECT_EQ(2, NeighToBitmasked(RAT_EAST));
  EXPECT_EQ(3, AbsNeigh(-5));
  EXPECT_STREQ("northeast", DirectionNumToAscii(1));
  EXPECT_EQ(nullptr, DirectionNumToAscii(8));
  EXPECT_DOUBLE_EQ(270.0, AbsDeg(-90));
  EXPECT_EQ(3.0, RoundPosNum(2.5));
  // Halves go away from zero, so a number and its negative round to the same magnitude.
  EXPECT_DOUBLE_EQ(-2.35, Round(-2.345, 2));
  EXPECT_DOUBLE_EQ(2.35, Round(2.345, 2));

  // Sides that differ by one part in a million count as square. The exact angle would be a little
  // under 45 degrees and fail the next check.
  RATImage square(4, 4, 10, 10.00001, nullptr, "square");
  EXPECT_DOUBLE_EQ(45.0, square.NeighToDeg(1));
  // An angle just short of the full circle is nearest to north and must give 0, not 8.
  EXPECT_EQ(0, square.RadsToNeigh(2 * kPi - 1e-9));
  EXPECT_EQ(RAT_WEST, square.RadsToNeigh(-kPi / 2));
  EXPECT_EQ(RAT_NORTHEAST, square.RadsToNeigh(kPi / 4 + 0.01));
  RATImage oblong(4, 4, 10, 20, nullptr, "oblong");
  // With pixels 10 wide and 20 high, northeast leans only atan(10 / 20), about 26.6 degrees, from
  // north. Southeast mirrors it at about 153.4.
  EXPECT_DOUBLE_EQ(std::atan(0.5), oblong.NeighToRads(1));
  EXPECT_DOUBLE_EQ(kPi - std::atan(0.5), oblong.NeighToRads(3));
  EXPECT_NEAR(std::atan(0.5) * 180 / kPi, oblong.NeighToDeg(1), 1e-12);

  char text[64];
  for (int code : {9, 10, -1}) {
    GetErrorMsg(code, text, sizeof text);
    EXPECT_STREQ("Invalid error code.", text) << code;
  }
  // The size includes the terminator, so 5 leaves room for four characters.
  GetErrorMsg(0, text, 5);
  EXPECT_STREQ("No e", text);
}

TEST(RATImageTest, StoresOfEachTypeAndPlaceChecks) {
  // Six pixels by four lines of 8-bit data with only two blocks in memory, so the loops further
  // down have to use the spill file.
  RATProcessingImage bytes(1, 6, 4, 10, 10, RAT_BUFFER_LINES, 2, nullptr, "bytes");
  ASSERT_TRUE(bytes.IsInitialized());
  double v = -1;
  EXPECT_EQ(PIE_NO_ERROR, bytes.GetValue(3, 2, v));
  EXPECT_EQ(0.0, v);
  // Both coordinates are bad here, and the line is the one reported.
  EXPECT_EQ(PIE_BAD_LINE, bytes.GetValue(-7, -1, v));
  EXPECT_EQ(PIE_BAD_PIXEL, bytes.GetValue(6, 0, v));
  struct Case {
    double written, read;
  } cases[] = {{2.9, 2}, {-1, 255}, {256, 0}, {200, 200}};
  for (const auto& c : cases) {
    EXPECT_EQ(PIE_NO_ERROR, bytes.SetValue(1, 1, c.written));
    bytes.GetValue(1, 1, v);
    EXPECT_EQ(c.read, v) << c.written;
    bytes.GetValue(2, 1, v);
    EXPECT_EQ(0.0, v) << "the rest of the block stays 0";
  }
  // Every line goes through the two slots and the spill file and back.
  for (int l = 0; l < 4; ++l)
    for (int p = 0; p < 6; ++p) bytes.SetValue(p, l, 10 * l + p);
  for (int l = 3; l >= 0; --l)
    for (int p = 0; p < 6; ++p) {
      bytes.GetValue(p, l, v);
      ASSERT_EQ(10.0 * l + p, v) << p << "," << l;
    }

  RATProcessingImage bits(10, 12, 3, 1, 1, RAT_BUFFER_LINES, -1, nullptr, "bits");
  // In a bitmap any value but 0 is stored as 1, so 0.3 is not cut down to 0 as it would be in a
  // byte image.
  bits.SetValue(9, 2, 0.3);
  bits.GetValue(9, 2, v);
  EXPECT_EQ(1.0, v);
  bits.SetValue(9, 2, 0);
  bits.GetValue(9, 2, v);
  EXPECT_EQ(0.0, v);

  RATProcessingImage shorts(2, 3, 3, 1, 1, RAT_BUFFER_COLUMNS, -1, nullptr, "shorts");
  // The fraction goes first, then the low 16 bits are kept: -40000 + 65536 = 25536.
  shorts.SetValue(2, 2, -40000.5);
  shorts.GetValue(2, 2, v);
  EXPECT_EQ(25536.0, v) << "low-order bits of -40000";

  RATProcessingImage constant(5, 5, 1, 1, 42.5, nullptr, "constant");
  EXPECT_TRUE(constant.ConstantImage());
  // A constant image refuses writes, and the read after it must still give the constant.
  EXPECT_EQ(PIE_ACCESS_DENIED, constant.SetValue(1, 1, 3));
  constant.GetValue(4, 4, v);
  EXPECT_EQ(42.5, v);

  // A null file leaves the image uninitialised, and each access then reports that through its
  // status.
  RATProcessingImage none(nullptr, 1, 0, RAT_BUFFER_LINES, -1, nullptr, "none");
  EXPECT_EQ(PIE_NOT_INITIALIZED, none.GetValue(0, 0, v));
}

TEST(RATImageTest, FileImagesWriteBackOnlyWhenWritable) {
  TempDir dir;
  const std::string path = MakeFile(dir, 8, 20);
  {
    // The file is open for reading only, yet the image takes writes: they stay in its buffer and
    // spill file and are dropped with it.
    FILE* fp = GDBOpen(path.c_str(), "r");
    {
      RATProcessingImage scratch(fp, 2, 0, RAT_BUFFER_LINES, 3, nullptr, "scratch");
      ASSERT_TRUE(scratch.IsInitialized());
      EXPECT_EQ(10.0, scratch.PixelXSize());
      EXPECT_EQ(10.0, scratch.PixelYSize());
      for (int l = 0; l < 20; ++l) EXPECT_EQ(PIE_NO_ERROR, scratch.SetValue(1, l, 100 + l));
      double v = 0;
      scratch.GetValue(1, 0, v);
      EXPECT_EQ(100.0, v);
    }
    GDBClose(fp);
  }
  for (float v : ReadChannel(path, 2)) ASSERT_EQ(7.0f, v);
  EXPECT_EQ("<none>", Meta(path, 2, "SCALING_MIN"));

  {
    FILE* fp = GDBOpen(path.c_str(), "r+");
    {
      // Never written: destruction leaves the range out.
      RATProcessingImage idle(fp, 2, 0, RAT_BUFFER_LINES, 3, nullptr, "idle");
      double v = 0;
      idle.GetValue(0, 0, v);
    }
    // Both entries have to be in place before the image on channel 1 is made. From then on a
    // stored number s stands for 2s + 10.
    GDBSetMetaDataEntry(fp, 2, 1, "SCALE", "2");
    GDBSetMetaDataEntry(fp, 2, 1, "OFFSET", "10");
    {
      RATProcessingImage real(fp, 2, 0, RAT_BUFFER_LINES, 3, nullptr, "real");
      // A line of zeros goes to the spill file and must come back as zeros,
      // not as the file's sevens.
      for (int p = 0; p < 8; ++p) real.SetValue(p, 0, 0);
      // The values written run from 0 to 19, which is the range expected in the metadata at the
      // end. The other pixels of these lines must keep the 7 read from the file.
      for (int l = 1; l < 20; ++l) real.SetValue(2, l, l);
      double v = -1;
      real.GetValue(5, 0, v);
      EXPECT_EQ(0.0, v);
      RATProcessingImage scaled(fp, 1, 0, RAT_BUFFER_LINES, 3, nullptr, "scaled");
      scaled.SetValue(3, 3, 30);
      scaled.GetValue(3, 3, v);
      EXPECT_EQ(30.0, v);
    }
    GDBClose(fp);
  }
  // Channel 2 was given no scale, and 1 is recorded for it. The entries are compared as numbers
  // because their text form is not fixed here.
  EXPECT_EQ(1.0, std::stod(Meta(path, 2, "SCALE")));
  const std::vector<float> real = ReadChannel(path, 2);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(0.0f, real[static_cast<size_t>(p)]);
  for (int l = 1; l < 20; ++l) EXPECT_EQ(static_cast<float>(l), real[static_cast<size_t>(8 * l + 2)]);
  EXPECT_EQ(7.0f, real[8 * 5 + 3]);
  EXPECT_EQ(0.0, std::stod(Meta(path, 2, "SCALING_MIN")));
  EXPECT_EQ(19.0, std::stod(Meta(path, 2, "SCALING_MAX")));
  EXPECT_EQ(10.0f, ReadChannel(path, 1)[8 * 3 + 3]) << "30 stored as (30 - 10) / 2";
  EXPECT_EQ(2.0, std::stod(Meta(path, 1, "SCALE")));
  EXPECT_EQ(10.0, std::stod(Meta(path, 1, "OFFSET")));
}

TEST(RATImageTest, TilesHaveADefaultSideAndReachTheFile) {
  TempDir dir;
  const std::string path = MakeFile(dir, 300, 270);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  {
    // No side is given, so the default of 256 applies. The 300 x 270 raster then has two tiles
    // across and two down, numbered along the rows, with only two of them in memory.
    RATProcessingImage tiles(fp, 2, 0, RAT_BUFFER_TILES, 2, nullptr, "tiles");
    ASSERT_TRUE(tiles.IsInitialized());
    EXPECT_EQ(kRATDefaultTileSide, tiles.TileSide());
    int block = 0, position = 0;
    tiles.LocatePixel(299, 269, block, position);
    EXPECT_EQ(3, block);
    EXPECT_EQ(256 * 13 + 43, position);
    int x, y, w, h;
    tiles.BlockNumberToRasterArea(3, x, y, w, h);
    // The area, unlike the position, is clipped to the raster: 300 - 256 = 44 wide and 270 - 256 =
    // 14 high.
    EXPECT_EQ((std::vector<int>{256, 256, 44, 14}), (std::vector<int>{x, y, w, h}));
    // The four corners and two pixels that meet diagonally where the four tiles join, one in tile
    // 2 and one in tile 1.
    const std::pair<int, int> places[] = {{0, 0}, {299, 0}, {0, 269}, {299, 269}, {255, 256}, {256, 255}};
    // The value encodes its place, so a pixel written to the wrong spot shows. The largest,
    // 269299, is still exact in a float.
    for (auto [p, l] : places) tiles.SetValue(p, l, p + 1000.0 * l);
    double v = 0;
    tiles.GetValue(256, 255, v);
    EXPECT_EQ(256 + 255000.0, v);
  }
  GDBClose(fp);
  const std::vector<float> got = ReadChannel(path, 2);
  const std::pair<int, int> places[] = {{0, 0}, {299, 0}, {0, 269}, {299, 269}, {255, 256}, {256, 255}};
  for (auto [p, l] : places) EXPECT_EQ(static_cast<float>(p + 1000.0 * l), got[static_cast<size_t>(300 * l + p)]);
  // This pixel lies in tile 0, which was written to, and must have kept the file's value.
  EXPECT_EQ(7.0f, got[300 * 100 + 100]);
}

TEST(RATImageTest, BufferedAreasAndThePerimeterMask) {
  RATProcessingImage image(4, 7, 10, 1, 1, RAT_BUFFER_LINES, 3, nullptr, "lines");
  // Each call moves the window on and fills rect, until a call returns 0 after the last window.
  ImageRectStruct rect;
  std::vector<std::pair<int, int>> windows;
  while (image.MoveBufferedArea(rect)) windows.emplace_back(rect.firstLine, rect.lastLine);
  // The ten lines fall into windows of 3, 4 and 3 lines, with none skipped and none covered twice.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {3, 6}, {7, 9}}), windows);
  double v = 0;
  EXPECT_EQ(PIE_OUTSIDE_BUFFERED_AREA, image.GetPixelIfInBufferedArea(0, 5, v));
  EXPECT_EQ(PIE_NO_ERROR, image.GetPixelIfInBufferedArea(0, 8, v));

  RATProcessingImage line(4, 7, 2, 1, 1, RAT_BUFFER_LINES, -1, nullptr, "values");
  // Pixel 3 is background but lies between the 5 and the 3, so the mask has to cover it: pixels 2
  // to 4 are inside. The second line is background throughout and gets no mask at all.
  const double values[7] = {0, 0, 5, 0, 3, 0, 0};
  for (int p = 0; p < 7; ++p) line.SetValue(p, 0, values[p]);
  RATProcessingImage mask(1, 7, 2, 1, 1, RAT_BUFFER_LINES, -1, nullptr, "mask");
  EXPECT_EQ(PIE_NO_ERROR, line.MaskPerimeter(mask, 0));
  std::string rows;
  for (int l = 0; l < 2; ++l)
    for (int p = 0; p < 7; ++p) {
      mask.GetValue(p, l, v);
      rows += v == 1 ? 'M' : 'B';
    }
  EXPECT_EQ("BBMMMBBBBBBBBB", rows);
}

TEST(RATImageTest, CreateRasterMakesABitmapFileAndReplacesAnOldOne) {
  TempDir dir;
  const std::string path = MakeFile(dir, 5, 5, "made.zyq");
  // A 5 x 5 file already stands at this path. The size read back shows that it was replaced, not
  // reused.
  FILE* fp = CreateRaster(12, 9, 2.5, 4, 10, path.c_str());
  ASSERT_NE(fp, nullptr) << IMPErrString();
  int w = 0, h = 0, n = -1;
  GDBSizeInfo(fp, &w, &h, &n);
  // The new file has no channels; its bitmap is a segment of type 101, which is why the image
  // below is opened on a segment number with 1 as the third argument, where channels pass 0.
  EXPECT_EQ((std::vector<int>{12, 9, 0}), (std::vector<int>{w, h, n}));
  EXPECT_EQ(1, GDBSegCount(fp, 101));
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(2.5, p.pixel_x);
  EXPECT_EQ(4.0, p.pixel_y);
  const int segment = GDBSegNext(fp, 101, 0);
  {
    RATProcessingImage bits(fp, segment, 1, RAT_BUFFER_LINES, 2, nullptr, "bitmap");
    ASSERT_TRUE(bits.IsInitialized());
    EXPECT_EQ(10, bits.GetDataType());
    // The lines get their bits at 0, 5, 10, 3, 8, 1, 6, 11 and 4. No two share a column, so a
    // swapped line or a shifted bit shows up.
    for (int l = 0; l < 9; ++l) bits.SetValue((l * 5) % 12, l, 1);
  }
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  {
    RATProcessingImage again(fp, segment, 1, RAT_BUFFER_LINES, 2, nullptr, "again");
    for (int l = 0; l < 9; ++l)
      for (int x = 0; x < 12; ++x) {
        double v = -1;
        again.GetValue(x, l, v);
        EXPECT_EQ(x == (l * 5) % 12 ? 1.0 : 0.0, v) << x << "," << l;
      }
  }
  GDBClose(fp);
}

namespace {

bool HaveSkimage() {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import skimage.draw' 2>/dev/null", &status);
  return status == 0;
}

}  // namespace

// A walk carrying an error of one half rounds to the nearest line, as
// skimage's line does wherever the exact line does not pass through the
// middle of two pixels.
TEST(RATImageTest, LineWalksEqualSkimageLines) {
  if (!HaveSkimage()) GTEST_SKIP() << "python3-skimage is not installed";
  TempDir dir;
  // The script draws pairs of end points until 300 are kept and skips ties: with steps of 2 across
  // and 1 down, k = 1 gives 2 % 4 == 2, the middle of two pixels. Testing M first keeps a walk of
  // a single point from a division by zero. Rows come first in skimage, so each pair is printed
  // swapped, as pixel and line.
  WriteFile(dir.file("lines.py"),
            "import random\nfrom skimage.draw import line\nrandom.seed(275)\nn = 0\n"
            "while n < 300:\n"
            "  p1, l1, p2, l2 = [random.randint(0, 60) for _ in range(4)]\n"
            "  a, b = abs(p2 - p1), abs(l2 - l1)\n  M, m = max(a, b), min(a, b)\n"
            "  if M and any((2 * k * m) % (2 * M) == M for k in range(M + 1)): continue\n"
            "  n += 1\n  rr, cc = line(l1, p1, l2, p2)\n"
            "  print(p1, l1, p2, l2, ' '.join('%d,%d' % (c, r) for r, c in zip(rr, cc)))\n");
  std::istringstream lines(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("lines.py"))));
  RATProcessingImage image(1, 61, 61, 1, 1, RAT_BUFFER_LINES, -1, nullptr, "walk");
  int count = 0;
  std::string text;
  while (std::getline(lines, text)) {
    std::istringstream in(text);
    int p1, l1, p2, l2;
    in >> p1 >> l1 >> p2 >> l2;
    // The pairs are joined again with a trailing blank each, the very form the callback builds, so
    // that one string comparison checks the pixels and their order.
    std::string expected, pair;
    while (in >> pair) expected += pair + " ";
    std::string walked;
    // Declared inside the loop so that every walk begins with one half, whatever the one before
    // did.
    double error = 0.5;
    image.BresenhamWithError(p1, l1, p2, l2, error, 0, &walked, [](int p, int l, void* d) -> ProcImageError {
      *static_cast<std::string*>(d) += std::to_string(p) + "," + std::to_string(l) + " ";
      return PIE_NO_ERROR;
    });
    ASSERT_EQ(expected, walked) << text;
    ++count;
  }
  // A script that failed would print nothing and the loop would compare nothing; this count
  // catches that.
  EXPECT_EQ(300, count);

  // A callback's 9 ends the walk at once; a clipped walk ends where it
  // leaves the buffered area.
  int visited = 0;
  // The walk has 11 pixels. The callback stops it at the fourth, and its status is handed back to
  // the caller.
  EXPECT_EQ(PIE_STOP, image.Bresenham(0, 0, 10, 3, &visited, [](int, int, void* d) -> ProcImageError {
    return ++*static_cast<int*>(d) == 4 ? PIE_STOP : PIE_NO_ERROR;
  }));
  EXPECT_EQ(4, visited);
  ImageRectStruct rect;
  image.ResetBufferedArea(rect);
  visited = 0;
  double error = 0;
  EXPECT_EQ(PIE_STOP,
            image.BresenhamWithError(0, 0, 0, 10, error, 1, &visited, [](int, int, void* d) -> ProcImageError {
              ++*static_cast<int*>(d);
              return PIE_NO_ERROR;
            }));
  EXPECT_EQ(3, visited) << "the default window holds lines 0 to 2";
}

// The buffer's eviction order, written out slot by slot: the lowest empty
// slot, else the block farthest from the new one (the lower slot of two as
// far), the most recent record moving into the chosen slot.
struct LinearBuffer {
  // A slot whose data is null is free; its number then means nothing.
  std::vector<ImageBlockStruct> slots;
  // The last block put in is kept outside the slots, so the buffer holds up to one block more than
  // it has slots, and one block when it has none.
  ImageBlockStruct recent;
  // Returns a pointer into the model itself, which lets the test free a record by overwriting it.
  // Null means that the block is not held.
  ImageBlockStruct* Find(int number) {
    if (recent.data && recent.number == number) return &recent;
    for (auto& s : slots)
      if (s.data && s.number == number) return &s;
    return nullptr;
  }
  // The block must not be held already, or two records would have the same number. What comes back
  // has null data when nothing was pushed out. Example: with full slots 3 and 20 and a new block
  // 10, the distances are 7 and 10, so 20 leaves, the recent block takes its slot and 10 becomes
  // the recent one.
  ImageBlockStruct Put(const ImageBlockStruct& block) {
    // Without slots the recent block itself is the one pushed out.
    ImageBlockStruct evicted = recent;
    if (!slots.empty()) {
      int chosen = -1;
      long long farthest = -1;
      // The three loops share the condition chosen < 0, so a free slot found here turns the two
      // searches by distance into no-ops.
      for (int k = 0; k < static_cast<int>(slots.size()) && chosen < 0; ++k)
        if (!slots[static_cast<size_t>(k)].data) chosen = k;
      for (int k = 0; k < static_cast<int>(slots.size()) && chosen < 0; ++k)
        farthest = std::max<long long>(farthest, std::llabs(slots[static_cast<size_t>(k)].number - block.number));
      for (int k = 0; k < static_cast<int>(slots.size()) && chosen < 0; ++k)
        if (std::llabs(slots[static_cast<size_t>(k)].number - block.number) == farthest) chosen = k;
      evicted = slots[static_cast<size_t>(chosen)];
      // The recent record is moved even if it is empty after a removal, which leaves the chosen
      // slot free.
      slots[static_cast<size_t>(chosen)] = recent;
    }
    recent = block;
    return evicted;
  }
};

TEST(RATImageTest, BufferFindsEachBlockThroughEvictionsAndRemovals) {
  // The addresses serve only as labels: block n carries memory + n, so comparing pointers tells
  // which block came back. Numbers go up to 40, within the 64 bytes.
  std::vector<uint8_t> memory(64);
  // The case of 0 slots tests the recent record on its own, and 16 is well below the 41 block
  // numbers, so evictions occur at every size.
  for (int slots : {0, 1, 2, 5, 16}) {
    SCOPED_TRACE("slots " + std::to_string(slots));
    RATBuffer buffer(static_cast<int16_t>(slots), nullptr, "buffer");
    LinearBuffer model;
    model.slots.resize(static_cast<size_t>(slots));
    std::mt19937 random(static_cast<unsigned>(slots) + 1);
    // One step in ten takes a block out; the others look one up and put it in if it is not there.
    std::uniform_int_distribution<int> number(0, 40), action(0, 9);
    for (int step = 0; step < 4000; ++step) {
      const int n = number(random);
      ImageBlockStruct got;
      got.number = n;
      ImageBlockStruct* want = model.Find(n);
      if (action(random) == 0) {
        // Taken out: the record leaves the buffer and its slot is free.
        ASSERT_EQ(want != nullptr, buffer.GetBlock(got) == 1) << "step " << step;
        if (!want) continue;
        EXPECT_EQ(want->data, got.data);
        *want = ImageBlockStruct{};
        continue;
      }
      // PeekBlock finds the block but leaves it in the buffer, so the model stays unchanged on a
      // hit, unlike the removal above.
      ASSERT_EQ(want != nullptr, buffer.PeekBlock(got) == 1) << "step " << step << " block " << n;
      if (want) {
        EXPECT_EQ(want->data, got.data);
        EXPECT_EQ(1, got.state);
        continue;
      }
      ImageBlockStruct fresh;
      fresh.number = n;
      fresh.data = memory.data() + n;
      ImageBlockStruct evicted;
      const ImageBlockStruct expected = model.Put(fresh);
      buffer.PutBlock(fresh, evicted);
      // Null on both sides means that both found room. The number is compared only for a real
      // eviction, since an empty record's number carries no meaning.
      ASSERT_EQ(expected.data, evicted.data) << "step " << step;
      if (expected.data) EXPECT_EQ(expected.number, evicted.number);
    }
    int left = 0;
    // RemoveBlock hands out one block a call until the buffer is empty. Each is struck from the
    // model, so the checks after the loop prove that no block was lost.
    for (ImageBlockStruct gone; buffer.RemoveBlock(gone); ++left) {
      // Fatal, because the next statement dereferences the same lookup.
      ASSERT_NE(nullptr, model.Find(gone.number));
      *model.Find(gone.number) = ImageBlockStruct{};
      ImageBlockStruct again;
      again.number = gone.number;
      EXPECT_EQ(0, buffer.PeekBlock(again));
    }
    EXPECT_EQ(nullptr, model.recent.data);
    for (const auto& s : model.slots) EXPECT_EQ(nullptr, s.data);
    EXPECT_LE(left, slots + 1);
  }
}

TEST(RATImageTest, RandomAccessThroughAFewSlotsKeepsEveryValue) {
  // 40 lines, or 10 tiles, through three slots: most accesses miss, evict
  // a block to the spill file and bring another back.
  for (BufferingMethodType method : {RAT_BUFFER_LINES, RAT_BUFFER_TILES}) {
    // The tile case is 1280 x 512 pixels, five tiles across and two down.
    const int side = method == RAT_BUFFER_LINES ? 40 : 256 * 2;
    const int width = method == RAT_BUFFER_LINES ? 40 : 256 * 5;
    RATProcessingImage image(4, width, side, 1, 1, method, 3, nullptr, "image");
    ASSERT_TRUE(image.IsInitialized());
    // Starts at zero like an image in memory, so pixels that are read before they are written can
    // be checked as well.
    std::vector<float> want(static_cast<size_t>(width) * side, 0.0f);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pixel(0, width - 1), line(0, side - 1);
    for (int step = 0; step < 20000; ++step) {
      const int p = pixel(random), l = line(random);
      // Every third step reads and the others write the step number, which stays below 20000 and
      // is exact in a float.
      if (step % 3 == 0) {
        double v = -1;
        ASSERT_EQ(PIE_NO_ERROR, image.GetValue(p, l, v));
        ASSERT_EQ(want[static_cast<size_t>(l) * width + p], v) << p << "," << l;
      } else {
        want[static_cast<size_t>(l) * width + p] = static_cast<float>(step);
        ASSERT_EQ(PIE_NO_ERROR, image.SetValue(p, l, step));
      }
    }
    // The random reads miss many pixels, so a coarse grid over the whole image is compared at the
    // end.
    for (int l = 0; l < side; l += 7)
      for (int p = 0; p < width; p += 5) {
        double v = -1;
        image.GetValue(p, l, v);
        ASSERT_EQ(want[static_cast<size_t>(l) * width + p], v) << p << "," << l;
      }
  }
}

namespace {

struct ProgressLog {
  std::vector<double> fractions;
};

// The log arrives through the data pointer that was registered together with the function.
int LogProgress(double fraction, const char*, void* data) {
  static_cast<ProgressLog*>(data)->fractions.push_back(fraction);
  return 1;
}

}  // namespace

TEST(RATImageTest, FileInformationHistoryTileLayersAndProgressSlices) {
  TempDir dir;
  const std::string path = MakeFile(dir, 40, 30);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  {
    RATProcessingImage image(fp, 2, 0, RAT_BUFFER_LINES, 3, nullptr, "info");
    ASSERT_TRUE(image.SetDiscription("Slope in degrees"));
    // One byte more than the description size, filled with zeros, so that a description of full
    // length is still terminated.
    std::vector<char> text(GDB_DESCRIPTION_SIZE + 1, '\0');
    image.GetDiscription(text.data());
    EXPECT_STREQ("Slope in degrees", text.data());
    image.SetHistory("FLOW: first pass");
    image.SetHistory("FLOW: second pass");
    char history[80];
    ASSERT_NE(nullptr, image.GetHistory(history, sizeof history));
    // The record may hold more than the text passed in, so the text is searched for rather than
    // compared with the whole.
    EXPECT_NE(nullptr, std::strstr(history, "FLOW: second pass")) << history << ": the newest record";
    char cut[6];
    ASSERT_NE(nullptr, image.GetHistory(cut, sizeof cut));
    EXPECT_EQ(5u, std::strlen(cut)) << "cut to the buffer";
    EXPECT_EQ(1, image.CreateTileLayer(fp, 2, 16, 16));
    EXPECT_EQ(1, image.CreateTileLayer(fp, 2, 16, 16)) << "a layer that has its tiles keeps them";
    EXPECT_EQ(0, image.CreateTileLayer(nullptr, 2, 16, 16));

    ProgressLog log;
    image.Prog_SetProgressFunct(LogProgress, "Working", &log);
    // The second number is the length of the slice, not its end: 0 maps to 0.5 and 1 to 0.5 + 0.25
    // = 0.75.
    image.Prog_SetRange(0.5, 0.25);
    image.Progress(0.0);
    image.Progress(1.0);
    image.Prog_SetRange(2.0, 3.0);  // out of range: the whole bar
    image.Progress(0.4);
    // The slice is cleared before any progress is reported, so the 0.3 below must arrive unscaled.
    image.Prog_SetRange(0.2, 0.5);
    image.Prog_ClearRange();
    image.Progress(0.3);
    const std::vector<double> expected{0.5, 0.75, 0.4, 0.3};
    ASSERT_EQ(expected.size(), log.fractions.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], log.fractions[i], 1e-12) << i;
    image.Prog_SetRange(0.1, 0.1);  // left set: the image frees its slice
  }
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  char text[GDB_DESCRIPTION_SIZE + 1] = {};
  GDBChanDescIO(fp, 0, 2, text);
  // Only the 16 characters of the text are compared, so what fills the rest of the field does not
  // matter.
  EXPECT_EQ(0, std::strncmp(text, "Slope in degrees", 16)) << "written to the file";
  GDBClose(fp);

  // Descriptions and history are kept in a file, so an image in memory reports failure for them,
  // with 0 or a null pointer.
  RATProcessingImage fileless(1, 4, 4, 1.0, 1.0, RAT_BUFFER_LINES, 3, nullptr, "fileless");
  char buffer[32];
  EXPECT_EQ(0, fileless.GetDiscription(buffer));
  EXPECT_EQ(0, fileless.SetDiscription("x"));
  EXPECT_EQ(nullptr, fileless.GetHistory(buffer, sizeof buffer));
}

}  // namespace ratimage_test

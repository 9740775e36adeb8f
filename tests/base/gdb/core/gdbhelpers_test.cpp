// The shared helpers: corner ordering and bounds, ellipse vertices, the
// tokenizer with quoted tokens, extensions in the name's letter case, and
// the channels of a wavelength range.
#include "base/gdb/core/gdbhelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../vector/vectorfakes.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace gdbhelpers_test {

namespace {

// The corners are ordered on each axis by itself: x is swapped (5 and 2), while y is already in
// order (1 and 4) and stays.
TEST(GDBHelpers, CornersAndBounds) {
  GDBVertex a = {5, 1, 9}, b = {2, 4, 8};
  GDBMakeMinMax(&a, &b);
  EXPECT_EQ(a.x, 2);
  EXPECT_EQ(a.y, 1);
  EXPECT_EQ(b.x, 5);
  EXPECT_EQ(b.y, 4);

  GDBVertex vertices[] = {{6, 7, 0}, {5, 8, 3}};
  GDBShape shape = {vertices, 2, nullptr};
  // Two corners at zero count as bounds not yet set. Were they taken as a real point, lo would
  // stay at 0,0 instead of moving to 5,7.
  GDBVertex lo = {0, 0, 0}, hi = {0, 0, 0};
  _GDBUpdate2DBounds(&lo, &hi, &shape);
  EXPECT_EQ(lo.x, 5);
  EXPECT_EQ(lo.y, 7);
  EXPECT_EQ(hi.x, 6);
  EXPECT_EQ(hi.y, 8);

  // Bounds already set only widen, and a shape without vertices leaves them.
  GDBVertex far[] = {{-1, 7.5, 0}};
  // The point -1, 7.5 lowers only lo.x; 7.5 already lies between 7 and 8, so both y bounds stay.
  GDBShape point = {far, 1, nullptr};
  _GDBUpdate2DBounds(&lo, &hi, &point);
  EXPECT_EQ(lo.x, -1);
  EXPECT_EQ(lo.y, 7);
  EXPECT_EQ(hi.x, 6);
  EXPECT_EQ(hi.y, 8);
  GDBShape none = {nullptr, 0, nullptr};
  _GDBUpdate2DBounds(&lo, &hi, &none);
  EXPECT_EQ(lo.x, -1);
}

// A full turn is cut into 36 steps of pi/18, and a sweep gives its steps plus one vertices: pi
// needs 18 steps and gives 19, 2 pi gives 37. Equal angles mean a whole turn, and 4 pi is held to
// one turn.
TEST(GDBHelpers, EllipseVertexCounts) {
  const double pi = 3.14159265358979323846;
  struct Case {
    double start, end;
    // Vertices expected; -1 stands for any count from 2 to 37, used where the angles are too large
    // for the sweep to be exact.
    int count;
  } cases[] = {{0, 2 * pi, 37},  {1, 1, 37},       {0.5, 0.51, 2},
               {0, pi, 19},      {0, 4 * pi, 37},  {1, 1 - pi, 19},  // a half turn short: the other half
               {1e37, 5e37, 37}, {1e30, -1e30, -1}};                 // at most one turn, and no endless walk round
  for (const Case& c : cases) {
    int count = 0;
    GDBVertex* v = _GDBEllipse(10, 20, 4, 2, c.start, c.end, 36, &count);
    ASSERT_NE(v, nullptr);
    if (c.count > 0)
      EXPECT_EQ(count, c.count) << c.start << " " << c.end;
    else
      EXPECT_TRUE(count >= 2 && count <= 37) << count;
    EXPECT_NEAR(v[0].x, 10 + 4 * std::cos(c.start), 1e-12);
    EXPECT_NEAR(v[0].y, 20 + 2 * std::sin(c.start), 1e-12);
    // The second vertex lies one full step from the start, even when the end comes earlier: from
    // 0.5 to 0.51 it is at 0.5 + pi/18, beyond the end angle.
    EXPECT_NEAR(v[1].x, 10 + 4 * std::cos(c.start + pi / 18), 1e-12);
    std::free(v);
  }
  int count = 0;
  GDBVertex* v = _GDBEllipse(0, 0, 1, 1, 0, 2 * pi, 36, &count);
  EXPECT_NEAR(v[36].x, v[0].x, 1e-9);
  EXPECT_NEAR(v[36].y, v[0].y, 1e-9);
  std::free(v);
  // Starts at 5 to prove that the refusal of 0 steps sets the count to 0 and does not merely leave
  // it.
  count = 5;
  EXPECT_EQ(_GDBEllipse(0, 0, 1, 1, 0, 1, 0, &count), nullptr);
  EXPECT_EQ(count, 0);
}

// Copies the tokens first, then frees the array. The strings are not freed one by one, and the
// array must end with a null entry.
std::vector<std::string> Tokens(char** tokens) {
  std::vector<std::string> out;
  for (char** t = tokens; *t; ++t) out.push_back(*t);
  std::free(tokens);
  return out;
}

// The comma inside the quotes does not split, and the quotes remain part of the token. Each call
// gets its own writable array, as the tokenizer takes a plain char pointer.
TEST(GDBHelpers, TokenizeKeepsQuotedTokensWhole) {
  char text[] = "a,\"b,c\",d";
  char* rest = nullptr;
  EXPECT_EQ(Tokens(_GDBTokenize(text, ",", 100, &rest)), (std::vector<std::string>{"a", "\"b,c\"", "d"}));
  EXPECT_STREQ(rest, "");

  char limited[] = "a,\"b,c\",d";
  // With a limit of 2 the rest begins after the delimiter that follows the second token, so it is
  // "d" and not ",d".
  EXPECT_EQ(Tokens(_GDBTokenize(limited, ",", 2, &rest)), (std::vector<std::string>{"a", "\"b,c\""}));
  EXPECT_STREQ(rest, "d");

  char trailing[] = " x  y ,, ";
  // Runs of delimiters, also at either end, yield no empty tokens, and the rest pointer may be
  // null.
  EXPECT_EQ(Tokens(_GDBTokenize(trailing, " ,", 100, nullptr)), (std::vector<std::string>{"x", "y"}));

  // A doubled quote inside a quoted token does not end it, and both characters are kept.
  char doubled[] = "\"say \"\"hi\"\"\" next";
  EXPECT_EQ(Tokens(_GDBTokenize(doubled, " ", 100, nullptr)), (std::vector<std::string>{"\"say \"\"hi\"\"\"", "next"}));

  // More tokens than the first allocation holds.
  char many[] = "1 2 3 4 5 6 7 8 9 10 11";
  EXPECT_EQ(Tokens(_GDBTokenize(many, " ", 100, nullptr)).size(), 11u);
}

// With matchCase set, the rows with ZYQ give TIF, mixed Zyq or zYQ gives tif, and 7z or no
// extension leaves Tif as passed. With matchCase 0 the new extension is used unchanged.
TEST(GDBHelpers, ChangeFileExtKeepsTheNamesCase) {
  struct Case {
    const char* name;
    const char* extension;
    int matchCase;
    const char* result;
  } cases[] = {
      {"IMAGE.ZYQ", "tif", 1, "IMAGE.TIF"}, {"image.Zyq", "TIF", 1, "image.tif"},
      {"image.Zyq", "TiF", 0, "image.TiF"}, {"dir/sub/a.7z", "Tif", 1, "dir/sub/a.Tif"},
      {"noext", "Tif", 1, "noext.Tif"},     {"image.zYQ", "TIF", 1, "image.tif"},
  };
  for (const Case& c : cases) {
    char* changed = _GDBChangeFileExt(c.name, c.extension, c.matchCase);
    EXPECT_STREQ(changed, c.result) << c.name;
    std::free(changed);
  }
}

// An image of five channels, "BANDS:<name>", whose metadata lives in
// memory as the vector test driver keeps it.
const int kBands = 152;
int BandsTest(const GDBTestInfo* p) { return p->kind == GDB_PROBE_MISSING && std::strncmp(p->path, "BANDS:", 6) == 0; }
FILE* BandsOpen(const char* path, const char*) {
  if (std::strncmp(path, "BANDS:", 6) != 0) return nullptr;
  FILE* fp = static_cast<FILE*>(fpAlloc(path, kBands, nullptr));
  // Write access is set whatever the mode, as the test stores metadata through this handle.
  fpSETflag(fp, FPF_WRITE);
  return fp;
}
int BandsClose(FILE* fp) {
  // The metadata is keyed by the handle's address, so it goes before the handle does; a later
  // handle at the same address would otherwise find it.
  vecfakes::gData().erase(fp);
  return fpDealloc(fp);
}
int BandsChanNum(FILE*) { return 5; }

TEST(GDBHelpers, ChannelsWhoseCentreLiesInTheWaveLengthRange) {
  if (GDBInfo_s* r = GDBRegister(kBands)) {
    std::snprintf(r->ShortName, sizeof r->ShortName, "%s", "BND");
    r->Test = BandsTest;
    r->Open = BandsOpen;
    r->Close = BandsClose;
    r->ChanNum = BandsChanNum;
    r->MetaDataIO = vecfakes::VecMetaData;
  }
  IMPFatalScope trappable;
  FILE* fp = GDBOpen("BANDS:five", "r+");
  ASSERT_NE(fp, nullptr);
  // Channel 3 has no centre, so it can be in no result.
  const char* centres[] = {"0.4", "0.55", nullptr, "0.7", "0.85"};
  for (int c = 1; c <= 5; ++c)
    if (centres[c - 1]) GDBSetMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, c, "ResponseProfile_Centre", centres[c - 1]);

  // Two negative ends are taken by their size, so -0.4 to -0.7 equals 0.4 to 0.7; mixed signs or a
  // falling range fail with 0. Both ends belong to the range although 0.4f lies just above 0.4 and
  // 0.7f just below 0.7, so an exact comparison in double would lose channels 1 and 4. A valid
  // range without channels still gives 1.
  struct Case {
    float low, high;
    int result;
    std::vector<int> bands;
  } cases[] = {
      {0.4f, 0.7f, 1, {1, 2, 4}}, {-0.4f, -0.7f, 1, {1, 2, 4}}, {-0.7f, -0.4f, 0, {}},
      {0.7f, 0.4f, 0, {}},        {-0.1f, 0.5f, 0, {}},         {0.9f, 1.0f, 1, {}},
  };
  for (const Case& c : cases) {
    const float range[] = {c.low, c.high};
    // Both outputs start with unusable values, so a failing call must set them too: the vector
    // built from them has to be empty, and the pointer is freed.
    int count = -1;
    int* bands = reinterpret_cast<int*>(1);
    EXPECT_EQ(GDBFindBandsForWaveLengthRange(fp, range, &count, &bands), c.result) << c.low << " " << c.high;
    EXPECT_EQ(std::vector<int>(bands, bands + count), c.bands) << c.low << " " << c.high;
    std::free(bands);
  }
  GDBClose(fp);
}

}  // namespace

}  // namespace gdbhelpers_test

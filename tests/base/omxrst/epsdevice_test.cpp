// The EPS device, checked line by line and by rendering every file it
// writes with Ghostscript.

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/textseams.h"
#include "ghostscript.h"
#include "glyphfont.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace epsdevice_test {

namespace {

// Only whole lines count, so "S" matches neither the closing "s" nor a longer line that merely
// contains an S.
int CountLines(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

bool HaveGhostscript() { return ghostscript::Available(); }

// A grey picture Ghostscript rendered at 72 pixels per inch on a page the
// size of the tests' bounding box (the header does not claim EPSF, so the
// reader would not crop to it): one byte per pixel, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::string pixels;
  // The pixel that covers the point, counted from the lower left.
  unsigned char At(double xPoints, double yPoints) const {
    // Rows run down from the top while points run up from the bottom, so the row is flipped: at
    // height 141, y = 35 falls in row 105. Nothing here checks bounds, so callers first assert the
    // picture's size.
    int row = height - 1 - static_cast<int>(yPoints);
    // Plain char may be signed. Without the cast, white (255) could turn negative and pass for
    // dark in a comparison with 100.
    return static_cast<unsigned char>(pixels[static_cast<size_t>(row) * width + static_cast<int>(xPoints)]);
  }
};
// Runs Ghostscript on the file, then parses the PGM it wrote: magic number, width, height, maximum
// value, raw pixels. An incomplete header gives back an empty 0 by 0 picture, which the callers'
// size checks then catch.
Picture Render(const std::string& file, const std::string& pgm) {
  Picture picture;
  ghostscript::Run run = ghostscript::Start(
      "-dDEVICEWIDTHPOINTS=283 -dDEVICEHEIGHTPOINTS=141 -dFIXEDMEDIA -sDEVICE=pgmraw -r72 -sOutputFile='" + pgm + "'",
      file);
  // EXPECT rather than ASSERT, because the fatal form can only be used in a function that returns
  // void.
  EXPECT_EQ(run.status, 0) << run.output;
  std::istringstream in(ReadFile(pgm));
  std::string token;
  std::vector<int> numbers;
  in >> token;
  // The magic number has already been read and dropped. The count is tested before the read, so no
  // token is taken after the third number; otherwise the first pixels would be swallowed as text.
  while (numbers.size() < 3 && in >> token) {
    if (token[0] == '#') {
      // A comment runs to the end of its line; token serves here only as scratch space for the
      // rest of it.
      std::getline(in, token);
      continue;
    }
    numbers.push_back(std::stoi(token));
  }
  if (numbers.size() < 3) return picture;
  // Exactly one whitespace byte parts the header from the pixels. Skipping more would lose pixels
  // whose values happen to be whitespace codes.
  in.get();
  picture.width = numbers[0];
  picture.height = numbers[1];
  // The streambuf iterator takes the bytes unformatted, where formatted reading would drop those
  // that look like whitespace.
  picture.pixels.assign(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(picture.pixels.size(), static_cast<size_t>(picture.width) * picture.height);
  return picture;
}

// An EPS file on a 100 by 50 mm page, opened on a fresh context; the
// vertices the tests give are millimetres.
class EPSTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on an open
  // device. The red set last is what appears as 0 1 1 0 in the CMYK state lines they expect.
  void SetUp() override {
    RegisterOMXDevice();
    OMXReleaseFontList();
    path = dir.file("out.eps");
    vds = OMXCreateVDS();
    ASSERT_EQ(OMXOpenDevice(vds, "AI88", path.c_str(), kBox), 1);
    OMXSetRgbColor(vds, 255, 0, 0);
  }
  // The font list and the text hooks are not part of the context, so destroying it does not reset
  // them. They are cleared here to keep one test's fonts and hooks from reaching the next.
  void TearDown() override {
    OMXDestroyVDS(vds);
    OMXReleaseFontList();
    OMXSetTextHooks(nullptr);
  }
  // Closes the device and answers the file's lines.
  std::vector<std::string> Finish() {
    // The file is read only after the close, when the trailer has been written. A test that wants
    // to draw again has to reopen the device first.
    OMXCloseDevice(vds);
    return TextLines(ReadFile(path));
  }
  // The lines after the setup, up to the trailer.
  std::vector<std::string> Body() {
    // Without a setup marker every line is handed back, so a failed comparison shows the whole
    // file. The markers themselves are left out.
    std::vector<std::string> all = Finish();
    auto from = std::find(all.begin(), all.end(), "%%EndSetup");
    auto to = std::find(all.begin(), all.end(), "%%Trailer");
    return from == all.end() ? all : std::vector<std::string>(from + 1, to);
  }
  // In millimetres. One millimetre is written as 2.835 points, so the page is 283.50 by 141.75
  // points, and the whole-number bounding box cuts that to 283 by 141.
  static constexpr double kBox[4] = {0, 0, 100, 50};
  TempDir dir;
  std::string path;
  VDS_t* vds = nullptr;
};

const GDBVertex kSquare[] = {{20, 10, 0}, {40, 10, 0}, {40, 30, 0}, {20, 30, 0}, {20, 10, 0}};

}  // namespace

TEST_F(EPSTest, HeaderPrologAndTrailer) {
  EXPECT_STREQ(vds->funcs->name, "Adobe Illustrator AI88");
  EXPECT_EQ(OMXGetResolution(vds), 1.0);
  std::vector<std::string> lines = Finish();
  // Fatal, since the fixed indexes below need the lines to be there.
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-2.0");
  EXPECT_EQ(lines[1], "%%Creator: Adobe Illustrator (TM) 88");
  EXPECT_EQ(lines[2], "%%BoundingBox: 0 0 283 141");
  EXPECT_EQ(lines[3], "%%Title: " + path);
  EXPECT_EQ(lines[4], "%%Creator: TKV's EPS generator");
  // The date changes from run to run, so only the start of the line is compared; rfind from
  // position 0 is a prefix test.
  EXPECT_EQ(lines[5].rfind("%%CreationDate: ", 0), 0u);
  EXPECT_EQ(lines[6], "%%TemplateBox: 0.00 0.00 283.50 141.75");
  EXPECT_EQ(lines[7], "%%EndComments");
  EXPECT_EQ(lines[8], "%%BeginProlog");
  EXPECT_EQ(lines[9], "/bd {bind def} bind def /ld {load def} bd /xd {exch def} bd");
  EXPECT_EQ(lines[10], "/m /moveto ld /l /lineto ld /c /curveto ld");
  for (const char* line : {"userdict /Adobe_packedarray 2 dict dup begin put", "%%EndProlog", "%%BeginSetup",
                           "Adobe_IllustratorA_AI3 /initialize get exec", "%%EndSetup", "%%Trailer",
                           "Adobe_packedarray /terminate get exec", "showpage", "%%EOF"})
    EXPECT_EQ(CountLines(lines, line), 1) << line;
  EXPECT_EQ(lines.back(), "%%EndDocument");
  ghostscript::ExpectRuns(path);
}

TEST_F(EPSTest, StateLinesOnlyWhenChangedOrForgotten) {
  const GDBVertex open[] = {{10, 10, 0}, {50, 40, 0}};
  // 0.5 mm times 2.835 is 1.4175 points, hence the "1.42 w" below.
  OMXSetWidth(vds, 0.5);
  OMXLine(vds, open, 2);
  OMXLine(vds, kSquare, 5);
  // The second line needed no state lines because nothing had changed. After the redraw the device
  // must write all five again, though their values are the same.
  OMXRedraw(vds);
  OMXLine(vds, open, 2);
  std::vector<std::string> body = Body();
  const std::vector<std::string> once = {"2 j", "0 J", "0.000 1.000 1.000 0.000 k", "0.000 1.000 1.000 0.000 K",
                                         "1.42 w"};
  const std::vector<std::string> path1 = {"28.35 28.35 m", "141.75 113.40 l", "S"};
  std::vector<std::string> expected = once;
  expected.insert(expected.end(), path1.begin(), path1.end());
  // The ring repeats its first vertex, so it ends with the closing "s", while the open path ends
  // with "S".
  for (const char* line : {"56.70 28.35 m", "113.40 28.35 l", "113.40 85.05 l", "56.70 85.05 l", "56.70 28.35 l", "s"})
    expected.push_back(line);
  expected.insert(expected.end(), once.begin(), once.end());
  expected.insert(expected.end(), path1.begin(), path1.end());
  EXPECT_EQ(body, expected);
  ghostscript::ExpectRuns(path);
}

TEST_F(EPSTest, PathsFarOutsideThePageWriteOnlyState) {
  // 20 mm left of the page is far more than 10 points; 3 mm is not.
  const GDBVertex far[] = {{-30, 10, 0}, {-20, 40, 0}};
  const GDBVertex near[] = {{-10, 10, 0}, {-3, 40, 0}};
  OMXLine(vds, far, 2);
  OMXFilledPolygon(vds, far, 2);
  std::vector<std::string> body = Body();
  EXPECT_EQ(body.size(), 5u);  // join, end, two colour lines, width
  EXPECT_EQ(CountLines(body, "S"), 0);
  EXPECT_EQ(CountLines(body, "F"), 0);

  // Body closed the device, so it is opened again on the same path, and the count below sees only
  // the second drawing. The near line comes within 3 mm, about 8.5 points, of the page.
  ASSERT_EQ(OMXOpenDevice(vds, "AI88", path.c_str(), kBox), 1);
  OMXLine(vds, near, 2);
  EXPECT_EQ(CountLines(Body(), "S"), 1);
}

TEST_F(EPSTest, PatternsAreRefusedAndFillsStaySolid) {
  const double extent[4] = {0, 0, 1, 1};
  // The answer 1 does not mean that a pattern was set: the context's pattern stays null and the
  // fill below keeps its solid red.
  EXPECT_EQ(OMXSetPattern(vds, 7, 1.0, extent, nullptr, nullptr, 0, 0), 1);
  EXPECT_EQ(vds->pattern, nullptr);
  OMXFilledPolygon(vds, kSquare, 5);
  std::vector<std::string> body = Body();
  EXPECT_EQ(CountLines(body, "F"), 1);
  EXPECT_EQ(CountLines(body, "0.000 1.000 1.000 0.000 k"), 1);
  ghostscript::ExpectRuns(path);
}

TEST_F(EPSTest, TwoRingsMakeOneCompoundPathWithAHole) {
  // This ring runs the same way round as the outer one, so the hole must not depend on opposite
  // directions.
  const GDBVertex hole[] = {{25, 15, 0}, {35, 15, 0}, {35, 25, 0}, {25, 25, 0}, {25, 15, 0}};
  OMXSetGreyColor(vds, 0);
  OMXStartArea(vds);
  OMXFilledPolygon(vds, kSquare, 5);
  OMXFilledPolygon(vds, hole, 5);
  OMXEndArea(vds);
  std::vector<std::string> body = Body();
  auto u = std::find(body.begin(), body.end(), "*u");
  ASSERT_NE(u, body.end());
  EXPECT_EQ(*(u + 1), "56.70 28.35 m");
  EXPECT_EQ(CountLines(body, "*U"), 1);
  EXPECT_EQ(body.back(), "*U");
  // The second ring starts after the first one's fill mark.
  auto second = std::find(body.begin(), body.end(), "70.88 42.52 m");
  ASSERT_NE(second, body.end());
  // 25 mm is 70.875 points and 15 mm is 42.525, which gives the second ring's move. The line
  // before it has to be the first ring's fill mark.
  EXPECT_EQ(*(second - 1), "F");
  EXPECT_EQ(CountLines(body, "F"), 2);

  // The skip comes after the text checks, so those still run where Ghostscript is absent.
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Picture picture = Render(path, dir.file("area.pgm"));
  ASSERT_EQ(picture.width, 283);
  ASSERT_EQ(picture.height, 141);
  // CMYK black renders as a dark grey, not 0.
  auto dark = [&](double x, double y) { return picture.At(x, y) < 100; };
  EXPECT_TRUE(dark(60, 35));     // inside the outer ring
  // The hole spans about 70.9 to 99.2 across and 42.5 to 70.9 up, so this point lies near its
  // middle.
  EXPECT_FALSE(dark(85, 56));    // inside the hole
  EXPECT_FALSE(dark(200, 100));  // outside the square
  EXPECT_FALSE(dark(40, 35));
}

TEST_F(EPSTest, TextIsEscapedAndAnchoredAndRenders) {
  // The second name becomes the PostScript font name: the space, slash and parentheses each turn
  // into a hyphen, giving "_Times-New-Roman--x-". Helvetica has no second name and is written
  // under its face name.
  OMXWindowsAddFontParamsInList("Times New Roman\tWestern", "Times New/Roman (x)", OMX_FONT_SYSTEM, nullptr, 1, 0);
  OMXAddFontParamsInList("Helvetica", nullptr, OMX_FONT_OUTLINE, nullptr, 0, 0);
  OMXTextHooks hooks{};
  // A fixed box in thousandths of the font size, 500 for each character, so the anchoring can be
  // worked out without real font metrics.
  hooks.GetTextBox = [](VDS_t*, const char* text, int32_t* w, int32_t* h) {
    *w = 500 * static_cast<int32_t>(std::string(text).size());
    *h = 700;
    return 1;
  };
  OMXSetTextHooks(&hooks);
  OMXSetFont(vds, "Times New Roman\tWestern");
  OMXSetFontSize(vds, 4.0);
  const GDBVertex at{10, 20, 0};
  OMXDrawText(vds, "a (b) c\\", &at);
  // Bytes outside printable ASCII go out as three octal digits: 0xE9 as 351 and the newline as
  // 012. A raw newline would split the string over two lines of the file.
  OMXDrawText(vds, "caf\xe9\n)", &at);
  OMXSetFont(vds, "Helvetica");
  OMXAnchor2_t centred{1, 0.0};
  OMXSetFontAnchor(vds, &centred);
  OMXDrawText(vds, "ab", &at);
  std::vector<std::string> body = Body();
  EXPECT_EQ(CountLines(body, "(a \\(b\\) c\\\\) Tx"), 1);
  EXPECT_EQ(CountLines(body, "(caf\\351\\012\\)) Tx"), 1);
  // Two strings in the same font give two font lines: the font is written with each string, not
  // only when it changes.
  EXPECT_EQ(CountLines(body, "/_Times-New-Roman--x- 11.34 Tf"), 2);
  EXPECT_EQ(CountLines(body, "/_Helvetica 11.34 Tf"), 1);
  EXPECT_EQ(CountLines(body, "1.000 0.000 -0.000 1.000 28.35 56.70 0 Tp"), 2);
  // Two characters of 500 thousandths at 11.34 points: back by 5.67.
  EXPECT_EQ(CountLines(body, "1.000 0.000 -0.000 1.000 22.68 56.70 0 Tp"), 1);
  EXPECT_EQ(CountLines(body, "0 To"), 3);
  EXPECT_EQ(CountLines(body, "TO"), 3);
  ghostscript::ExpectRuns(path);
}

// A stroke font's text is drawn as glyphs in the page's points: 'A' a block
// of the size at (10, 20) mm, drawn at 0.7 of the size as the vector fonts
// are.
TEST_F(EPSTest, VectorFontTextStandsWhereItIsDrawnAtItsSize) {
  OMXFont_t* font = glyphfont::MemoryFont({{'A', {glyphfont::Box(0, 0, 1, 1)}}});
  vds->font = font;
  vds->speed |= OMX_SPEED_TEXT;
  OMXSetFontSize(vds, 4.0);
  const GDBVertex at{10, 20, 0};
  OMXDrawText(vds, "A", &at);
  const std::vector<std::string> body = Body();
  // 4 mm is 11.34 points, and 0.7 of that is 7.94. The block therefore runs from 28.35 to 36.29
  // across and from 56.70 to 64.64 up.
  EXPECT_EQ(CountLines(body, "28.35 56.70 m"), 1);
  EXPECT_EQ(CountLines(body, "36.29 56.70 l"), 1);
  EXPECT_EQ(CountLines(body, "36.29 64.64 l"), 1);
}

TEST_F(EPSTest, FilledSquareLandsWhereItIsDrawn) {
  OMXSetGreyColor(vds, 0);
  OMXFilledPolygon(vds, kSquare, 5);
  OMXCloseDevice(vds);
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Picture picture = Render(path, dir.file("square.pgm"));
  ASSERT_EQ(picture.pixels.size(), 283u * 141u);
  // Count dark pixels by where they are: all inside the square's points.
  int inside = 0, outside = 0;
  for (int row = 0; row < picture.height; ++row)
    for (int col = 0; col < picture.width; ++col) {
      if (static_cast<unsigned char>(picture.pixels[static_cast<size_t>(row) * picture.width + col]) >= 100) continue;
      // The pixel's centre in points from the lower left: the bottom row, 140, gives y = 0.5.
      double x = col + 0.5, y = picture.height - row - 0.5;
      (x > 56 && x < 114 && y > 28 && y < 86 ? inside : outside)++;
    }
  EXPECT_EQ(outside, 0);
  // The square is 56.70 points a side, so about 57 by 57 pixels are dark. The lower bound leaves
  // room for edge pixels that are only partly covered.
  EXPECT_GT(inside, 55 * 55);
}

TEST(EPSDevice, UnopenableOutputAnswersZeroAndWritesNothing) {
  RegisterOMXDevice();
  TempDir dir;
  const double box[4] = {0, 0, 10, 10};
  std::string path = dir.file("missing/out.eps");
  VDS_t* vds = OMXCreateVDS();
  EXPECT_EQ(OMXOpenDevice(vds, "AI88", path.c_str(), box), 0);
  const GDBVertex line[] = {{0, 0, 0}, {5, 5, 0}};
  // Drawing and closing must be harmless after a failed open, and must not create the file later
  // on.
  OMXLine(vds, line, 2);
  OMXCloseDevice(vds);
  OMXDestroyVDS(vds);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(EPSDevice, EachFileWritesItsOwnStateLines) {
  RegisterOMXDevice();
  TempDir dir;
  const double box[4] = {0, 0, 100, 50};
  const GDBVertex line[] = {{10, 10, 0}, {20, 20, 0}};
  std::vector<std::string> files = {dir.file("a.eps"), dir.file("b.eps")};
  for (const std::string& file : files) {
    VDS_t* vds = OMXCreateVDS();
    ASSERT_EQ(OMXOpenDevice(vds, "AI88", file.c_str(), box), 1);
    OMXLine(vds, line, 2);
    // There is no explicit close: destroying the context has to finish the file, which is read
    // back below.
    OMXDestroyVDS(vds);
  }
  for (const std::string& file : files) {
    std::vector<std::string> lines = TextLines(ReadFile(file));
    // No colour or width was set, so these are the defaults. They must appear once in each file,
    // even though the second repeats what the first had just written.
    EXPECT_EQ(CountLines(lines, "0.000 0.000 0.000 1.000 K"), 1) << file;
    EXPECT_EQ(CountLines(lines, "2.83 w"), 1) << file;
    ghostscript::ExpectRuns(file);
  }
}

}  // namespace epsdevice_test

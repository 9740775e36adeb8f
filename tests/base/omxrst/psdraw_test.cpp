// The PostScript device's drawing: the texts each operation writes, the
// plates' overprint, images and their run-length rows, clips, patterns and
// large polygons cut into strips, each document checked by Ghostscript.

#include "base/omxrst/areanest.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/psdevice.h"
#include "base/vector/geometry/polyclip.h"
#include "ghostscript.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace psdraw_test {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Points per millimetre, about 2.835. The tests draw in millimetres and look up picture positions
// in points, so x = 100 is found at about 283.5.
constexpr double kK = 72 / 25.4;

// Compares whole lines, leading blank included, so " @S" and "@S" are counted apart.
int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Repeats the first corner at the end, so the outline has five vertices and callers pass 5 as the
// count.
std::vector<GDBVertex> Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// An ellipse of n vertices, its first repeated at the end when closed.
std::vector<GDBVertex> Ellipse(int n, bool closed, double cx = 50, double cy = 25, double rx = 40, double ry = 20) {
  std::vector<GDBVertex> v;
  // n includes the repeated vertex: a closed ellipse of 3000 has 2999 distinct vertices and an
  // angle step of 2 * pi / 2999. Vertex 0 is the rightmost point, (90, 25) with the default
  // arguments.
  const int distinct = closed ? n - 1 : n;
  for (int i = 0; i < distinct; ++i)
    v.push_back({cx + rx * std::cos(2 * kPi * i / distinct), cy + ry * std::sin(2 * kPi * i / distinct), 0});
  if (closed) v.push_back(v.front());
  return v;
}

// The paths of a page: each run of "@m"/"@l" lines up to its fill.
std::vector<std::vector<GDBVertex>> Fills(const std::vector<std::string>& body) {
  // Starts with one empty path, and each " @F" opens the next. The last entry therefore holds what
  // follows the final fill and is dropped before returning; a body without fills gives an empty
  // result.
  std::vector<std::vector<GDBVertex>> fills(1);
  for (const std::string& line : body) {
    double x, y;
    char op[4];
    if (line == " @F") {
      // A vertex line has two numbers and an operator. A grey line such as "0.000 @sg" stops at
      // the second number and is passed over.
      fills.emplace_back();
    } else if (std::sscanf(line.c_str(), "%lf %lf %3s", &x, &y, op) == 3) {
      fills.back().push_back({x, y, 0});
    }
  }
  fills.pop_back();
  return fills;
}

// A document on a 100 by 50 mm portrait page, a page begun.
class PSDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOMXDevice();
    path = dir.file("draw.ps");
    vds = OMXCreateVDS();
  }
  void TearDown() override { OMXDestroyVDS(vds); }
  // Begins the page as well as opening the document, because the drawing calls of the tests need a
  // page to write to.
  void OpenPage() {
    ASSERT_EQ(OMXOpenDevice(vds, "PostScript Level 2", path.c_str(), kBox, 72.0, 0, 0), 1);
    OMXRedraw(vds);
  }
  // Unlike OpenPage this begins no page: a separated document gets one page for each printed
  // plate, so the test calls OMXRedraw and repeats its drawing for each of them.
  void OpenSeparated(PSGPlate_t* plates, int negative) {
    ASSERT_EQ(
        OMXOpenDevice(vds, "PostScript Level 2", path.c_str(), kBox, 72.0, 0, 1, negative, 0, 0, 0, 0, 0, 3, 1, plates),
        1);
  }
  PSGDevice_t* Device() { return PSGGetPostScriptDevice(vds); }
  // Ends the document; the lines of every page after its set-up.
  std::vector<std::vector<std::string>> Pages() {
    // The file is read back after the flush and the close, so that the last page has its end line.
    // The device is closed afterwards, so a test calls Pages or Body once per document, when its
    // drawing is finished.
    OMXFlush(vds);
    OMXCloseDevice(vds);
    std::vector<std::vector<std::string>> pages;
    bool in = false;
    for (const std::string& line : TextLines(ReadFile(path))) {
      // Collecting runs from the end of a page's set-up to its " @EP". Both markers, the
      // document's prolog and the text between pages stay out of the result.
      if (line == "%%EndPageSetup") {
        pages.emplace_back();
        in = true;
      } else if (line == " @EP") {
        in = false;
      } else if (in) {
        pages.back().push_back(line);
      }
    }
    return pages;
  }
  // The last page alone, or no lines if the document has no page. It goes through Pages and so
  // closes the device too.
  std::vector<std::string> Body() {
    std::vector<std::vector<std::string>> pages = Pages();
    return pages.empty() ? std::vector<std::string>{} : pages.back();
  }
  // Renders the file on disk, so Body or Pages must have closed the document first.
  ghostscript::Picture Picture() { return ghostscript::Render(path, dir.file("page.ppm")); }
  static constexpr double kBox[4] = {0, 0, 100, 50};
  TempDir dir;
  std::string path;
  VDS_t* vds = nullptr;
};

// Joins lists of lines, so that an expected text can use the same fill several times.
std::vector<std::string> Cat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Dark and White leave a gap between 80 and 200: a mid grey of 128 is neither, so a half-covered
// pixel fails both tests.
bool Dark(const unsigned char* p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; }
bool White(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

}  // namespace

TEST_F(PSDrawTest, WrittenTexts) {
  const std::vector<GDBVertex> square = Square(20, 10, 40, 30);
  const std::vector<GDBVertex> hole = Square(25, 15, 35, 25);
  // A line of one vertex writes the line attributes but no path, which lets several cases look at
  // the attribute lines alone.
  const GDBVertex one[] = {{10, 10, 0}};
  const std::string red = "1.000 0.000 0.000 @sr";
  const std::vector<std::string> fill = {"20.00 10.00 @m", "40.00 10.00 @l", "40.00 30.00 @l",
                                         "20.00 30.00 @l", "20.00 10.00 @l", " @F"};
  struct Case {
    const char* what;
    std::function<void(VDS_t*)> draw;
    std::vector<std::string> expected;
  } cases[] = {
      {"one-vertex line", [&](VDS_t* v) { OMXLine(v, one, 1); }, {"2 @j", "0 @J", "0.000 @sg", "1.00 @w"}},
      {"joins",
       [&](VDS_t* v) {
         // Styles 0, 1 and 2 come out as "0 @j", "2 @j" and "1 @j". Cap, colour and width do not
         // change and so appear with the first line alone. The case before shows that an unset
         // style writes the same "2 @j" as style 1.
         for (int join : {0, 1, 2}) {
           OMXSetJoinStyle(v, join);
           OMXLine(v, one, 1);
         }
       },
       {"0 @j", "0 @J", "0.000 @sg", "1.00 @w", "2 @j", "1 @j"}},
      {"same colour twice, again after transparency",
       [&](VDS_t* v) {
         // The second red writes nothing because the colour has not changed. Transparency writes
         // the colour again together with its mask, and setting red once more writes the colour
         // without a mask: four fills but three colour lines.
         OMXSetRgbColor(v, 255, 0, 0);
         OMXFilledPolygon(v, square.data(), 5);
         OMXSetRgbColor(v, 255, 0, 0);
         OMXFilledPolygon(v, square.data(), 5);
         OMXSetTransparency(v, 50);
         OMXFilledPolygon(v, square.data(), 5);
         OMXSetRgbColor(v, 255, 0, 0);
         OMXFilledPolygon(v, square.data(), 5);
       },
       Cat({{red}, fill, fill, {red, "<fc8c04040cdc> @MT"}, fill, {red}, fill})},
      {"equal components as grey",
       [&](VDS_t* v) {
         // Three equal components shrink to one grey value: 128 / 255 = 0.502.
         OMXSetRgbColor(v, 128, 128, 128);
         OMXLine(v, one, 1);
       },
       {"2 @j", "0 @J", "0.502 @sg", "1.00 @w"}},
      {"palette colour",
       [&](VDS_t* v) {
         // The palette index goes into the colour's name, "(3 Palette)", and the 40 comes out as 1
         // - 40 / 100 = 0.600.
         OMXSetPaletteColor(v, 3, 40);
         OMXLine(v, one, 1);
       },
       {"2 @j", "0 @J", "0.000 0.000 0.000 1.000 (3 Palette) 0.600 @spot", "1.00 @w"}},
      {"area with a hole",
       [&](VDS_t* v) {
         // Between OMXStartArea and OMXEndArea the polygons share one path and one " @F" at the
         // end; filled one by one, the hole would be painted over. After each contour its start is
         // repeated as a line, then the path moves back to the first contour's start, (20, 10).
         OMXSetCmykColor(v, 0, 0, 0, 255);
         OMXStartArea(v);
         OMXFilledPolygon(v, square.data(), 5);
         OMXFilledPolygon(v, hole.data(), 5);
         OMXEndArea(v);
       },
       {"0.000 0.000 0.000 1.000 @sk", "20.00 10.00 @m", "40.00 10.00 @l", "40.00 30.00 @l", "20.00 30.00 @l",
        "20.00 10.00 @l", "20.00 10.00 @l", "20.00 10.00 @m", "25.00 15.00 @m", "35.00 15.00 @l", "35.00 25.00 @l",
        "25.00 25.00 @l", "25.00 15.00 @l", "25.00 15.00 @l", "20.00 10.00 @m", " @F"}},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh VDS and document, because attributes are written when they change: a
    // colour or width left from the case before would be missing from the expected lines.
    OMXDestroyVDS(vds);
    vds = OMXCreateVDS();
    OpenPage();
    c.draw(vds);
    EXPECT_EQ(Body(), c.expected) << c.what;
    // Comes after Body, which has closed the file that Ghostscript is to run.
    ghostscript::ExpectRuns(path);
  }
  EXPECT_STREQ(_PSGGenTransMask(0), "fcfcfcfcfcfc");
  EXPECT_STREQ(_PSGGenTransMask(36), "000000000000");
}

TEST_F(PSDrawTest, LongClosedLineIsStrokedInPiecesWithoutClosepath) {
  OpenPage();
  // 2999 distinct vertices and the first again, which makes 2999 segments.
  std::vector<GDBVertex> ring = Ellipse(3000, true);
  OMXLine(vds, ring.data(), 3000);
  std::vector<std::string> body = Body();
  // The second piece starts at vertex 1449. Pieces of 1449 segments give 1449 + 1449 + 101 = 2999,
  // hence three strokes: two cuts written " @S" and the end written "@S".
  EXPECT_EQ(Count(body, " @S"), 2);
  EXPECT_EQ(Count(body, "@S"), 1);
  // Closing the path would join the last piece to that piece's own start and draw a chord across
  // the ring. The ring is closed by its repeated first vertex instead, which must be the last line
  // before the final stroke.
  EXPECT_EQ(Count(body, " @s"), 0);
  char restart[64], first[64];
  // The same two decimals as in the document, because the vertices are compared as text.
  std::snprintf(restart, sizeof restart, "%.2lf %.2lf @m", ring[1449].x, ring[1449].y);
  std::snprintf(first, sizeof first, "%.2lf %.2lf @l", ring[0].x, ring[0].y);
  auto cut = std::find(body.begin(), body.end(), " @S");
  ASSERT_NE(cut, body.end());
  // The new piece starts on a vertex of the ring right after the cut, and the assertion above
  // keeps this from reading past the end.
  EXPECT_EQ(*(cut + 1), restart);
  EXPECT_EQ(*(body.end() - 2), first);
  // One move for each of the three pieces.
  EXPECT_EQ(std::count_if(body.begin(), body.end(), [](const std::string& l) { return l.find(" @m") != l.npos; }), 3);
  ghostscript::ExpectRuns(path);
}

TEST_F(PSDrawTest, OverprintLeavesTheBlackPlateToYellow) {
  OMXColor2_t none{};
  // The same drawing with yellow's overprint on and then off. The flag belongs to the yellow plate
  // but shows its effect on the black one.
  for (int overprint : {1, 0}) {
    PSGPlate_t plates[4] = {{const_cast<char*>("Cyan"), none, 0, 60, 15, 0},
                            {const_cast<char*>("Magenta"), none, 0, 60, 75, 0},
                            {const_cast<char*>("Yellow"), none, 1, 60, 0, overprint},
                            {const_cast<char*>("Black"), none, 1, 60, 45, 0}};
    OpenSeparated(plates, 0);
    // A yellow square over a black one.
    const std::vector<GDBVertex> black = Square(10, 5, 60, 45), yellow = Square(20, 10, 40, 30);
    // Two of the four plates are marked to print, yellow and black, so the drawing is made twice,
    // once for each page. The flush ends the first page; the second is flushed by Pages.
    for (int page = 0; page < 2; ++page) {
      OMXRedraw(vds);
      OMXSetCmykColor(vds, 0, 0, 0, 255);
      OMXFilledPolygon(vds, black.data(), 5);
      OMXSetCmykColor(vds, 0, 0, 255, 0);
      OMXFilledPolygon(vds, yellow.data(), 5);
      if (page == 0) OMXFlush(vds);
    }
    std::vector<std::vector<std::string>> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Count(pages[0], " @F"), 2) << overprint;
    // The first page, yellow, has both squares in either case. On the black page the yellow square
    // is left out when it overprints, which leaves one fill; otherwise it is filled there too and
    // removes the black below it.
    EXPECT_EQ(Count(pages[1], " @F"), overprint ? 1 : 2) << overprint;
    ghostscript::ExpectRuns(path);
    if (!ghostscript::Available()) continue;
    // The black plate: the yellow square prints over the black one, or
    // knocks a white hole into it.
    ghostscript::Picture plate = ghostscript::Render(path, dir.file("plates.ppm"), 72, "", 2);
    // The drawing on the plate's page starts 120 points in from the corner. (30, 20) is the middle
    // of the yellow square, (15, 40) lies in the black square beside it, and (80, 40) lies outside
    // both.
    EXPECT_TRUE(overprint ? Dark(plate.At(120 + 30 * kK, 120 + 20 * kK))
                          : White(plate.At(120 + 30 * kK, 120 + 20 * kK)));
    EXPECT_TRUE(Dark(plate.At(120 + 15 * kK, 120 + 40 * kK)));
    EXPECT_TRUE(White(plate.At(120 + 80 * kK, 120 + 40 * kK)));
    OMXDestroyVDS(vds);
    vds = OMXCreateVDS();
  }
}

TEST_F(PSDrawTest, ImageRowsAreRunLengthCodedPerPlate) {
  OMXColor2_t spot{};
  spot.space = OMX_PALETTE;
  PSGPlate_t plates[5] = {{const_cast<char*>("Cyan"), {}, 1, 60, 15, 0},
                          {const_cast<char*>("Magenta"), {}, 0, 60, 75, 0},
                          {const_cast<char*>("Yellow"), {}, 0, 60, 0, 0},
                          {const_cast<char*>("Black"), {}, 1, 60, 45, 0},
                          {const_cast<char*>("Spot"), spot, 1, 60, 45, 0}};
  // Black k = 255 - grey; a cyan of 200 without black, then a grey of
  // k = 250.
  const std::vector<uint8_t> grey = {248, 248, 248, 254, 253};
  // 200 equal values are more than one run can hold, as a run-length code repeats a byte at most
  // 128 times.
  const std::vector<uint8_t> flat(200, 246);
  // The first pixel has c, m, y = 200, 100, 0 and so no black. The second has 250 in all three,
  // which moves to black and leaves cyan 0. The cyan row is therefore 200, 0 and the black row 0,
  // 250.
  const std::vector<uint8_t> r = {55, 5}, g = {155, 5}, b = {255, 5};
  // Negative plates carry the plate's value itself, positive ones 255
  // minus it; the spot plate gets empty rows.
  struct Case {
    int negative;
    std::vector<std::string> rows;
  } cases[] = {{1, {"01c800", "0100fa", "fe07010102", "8109b909", ""}},
               {0, {"0137ff", "01ff05", "fef801fefd", "81f6b9f6", ""}}};
  for (const Case& c : cases) {
    ASSERT_EQ(OMXOpenDevice(vds, "PostScript Level 2", path.c_str(), kBox, 72.0, 0, 1, c.negative, 0, 0, 0, 0, 0, 4, 0,
                            plates),
              1);
    // One page for each of the printing plates cyan, black and spot. The two grey images are drawn
    // on the black page alone, so the document holds 1 + 3 + 1 = 5 images.
    for (int page = 0; page < 3; ++page) {
      OMXRedraw(vds);
      OMXPutImage(vds, r.data(), g.data(), b.data(), 2, 1, 10, 30, 10, 20);
      if (page == 1) {
        OMXPutImage(vds, grey.data(), grey.data(), grey.data(), 5, 1, 10, 30, 10, 20);
        OMXPutImage(vds, flat.data(), flat.data(), flat.data(), 200, 1, 10, 30, 10, 20);
      }
      OMXFlush(vds);
    }
    OMXCloseDevice(vds);
    std::vector<std::string> lines = TextLines(ReadFile(path));
    std::vector<std::string> data;
    // An image's row stands on the line after "colorimage". The bound keeps i + 1 inside the file.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == "colorimage") data.push_back(lines[i + 1]);
    EXPECT_EQ(data, c.rows);
    // Hex 80 ends run-length data and ">" ends hex data, so the count shows that each image is
    // ended, the empty ones of the spot plate too.
    EXPECT_EQ(Count(lines, "80>"), 5);
    EXPECT_EQ(Count(lines, " @gr"), 5);
    // The 1 is the number of components per pixel: a plate's image has a single one, while the
    // composite page of the next test has 3.
    EXPECT_EQ(Count(lines, "{MyFilter ImageLine readstring pop } false 1"), 5);
    ghostscript::ExpectRuns(path);
  }
}

TEST_F(PSDrawTest, SquareAndImageLandWhereDrawnInTheirColours) {
  OpenPage();
  const std::vector<GDBVertex> square = Square(10, 10, 30, 30);
  OMXSetRgbColor(vds, 0, 0, 0);
  OMXFilledPolygon(vds, square.data(), 5);
  // Two pixels, red and blue, spread over x from 50 to 90 and y from 10 to 40, so that red covers
  // 50 to 70 and blue 70 to 90.
  const uint8_t r[] = {255, 0}, g[] = {0, 0}, b[] = {0, 255};
  OMXPutImage(vds, r, g, b, 2, 1, 50, 90, 10, 40);
  // Half transparent: the screen paints half of the square.
  const std::vector<GDBVertex> screened = Square(32, 5, 48, 45);
  OMXSetTransparency(vds, 50);
  OMXFilledPolygon(vds, screened.data(), 5);
  // Body closes the document before it is rendered below, and this text is checked even where
  // Ghostscript is missing.
  EXPECT_EQ(Count(Body(), "{MyFilter ImageLine readstring pop } false 3"), 1);
  if (!ghostscript::Available()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  ghostscript::Picture picture = ghostscript::Render(path, dir.file("page.ppm"), 144);
  // 100 mm at 144 dots per inch are about 567 pixels. A failed or cropped rendering stops here,
  // before pixels are read.
  ASSERT_GT(picture.width, 560);
  auto at = [&](double x, double y) { return picture.At(x * kK, y * kK, 144); };
  int painted = 0, all = 0;
  // Stays 2 mm inside the screened square so that its edges do not count. A step of 0.1 mm is
  // finer than a pixel, about 0.18 mm at this resolution, and the share of dark samples follows
  // the screen's coverage.
  for (double x = 34; x < 46; x += 0.1)
    for (double y = 7; y < 43; y += 0.1, ++all) painted += Dark(at(x, y));
  EXPECT_NEAR(static_cast<double>(painted) / all, 0.5, 0.1);
  EXPECT_TRUE(Dark(at(20, 20)));
  EXPECT_TRUE(White(at(40, 20)));
  EXPECT_TRUE(White(at(20, 40)));
  const unsigned char* red = at(60, 25);
  const unsigned char* blue = at(80, 25);
  EXPECT_TRUE(red[0] > 200 && red[1] < 60 && red[2] < 60);
  EXPECT_TRUE(blue[0] < 60 && blue[1] < 60 && blue[2] > 200);
  // Just above the image's upper edge at y = 40, on the border between its two pixels.
  EXPECT_TRUE(White(at(70, 45)));
}

TEST_F(PSDrawTest, ClipsWrittenLazilyAndForgottenOnReset) {
  OpenPage();
  const GDBVertex two[] = {{0, 0, 0}, {10, 10, 0}};
  const GDBVertex triangle[] = {{10, 10, 0}, {60, 10, 0}, {30, 40, 0}};
  const GDBVertex other[] = {{20, 0, 0}, {80, 0, 0}, {80, 30, 0}, {20, 30, 0}};
  const GDBVertex line[] = {{0, 20, 0}, {90, 20, 0}};
  // Two vertices enclose nothing, so the call leaves neither a mask nor a clip polygon behind.
  OMXClip(vds, two, 2, 1);
  EXPECT_EQ(vds->maskOn, 0);
  EXPECT_EQ(Device()->clip, nullptr);
  OMXClip(vds, triangle, 3, 1);
  // The first drawing after OMXClip writes the clip: the expected lines have the triangle and
  // "eoclip" ahead of the line's attributes.
  OMXLine(vds, line, 2);
  // Cutting the triangle with this rectangle leaves five corners: (20, 10), (60, 10), (40, 30),
  // (23.3, 30) and (20, 25). A count above 3 thus tells the intersection from the triangle.
  OMXClip(vds, other, 4, 1);
  ASSERT_NE(Device()->clip, nullptr);
  EXPECT_GT(Device()->clip->contours[0].count, 3);  // the intersection, not the triangle
  OMXLine(vds, line, 2);
  OMXInitClip(vds);
  EXPECT_EQ(Device()->clip, nullptr);
  // The second, equal rectangle writes nothing. After the reset below, the same rectangle is
  // written again, because the device has forgotten it.
  OMXRectClip(vds, 10, 10, 50, 40);
  OMXRectClip(vds, 10, 10, 50, 40);
  OMXInitClip(vds);
  OMXRectClip(vds, 10, 10, 50, 40);
  const std::vector<std::string> line1 = {" @np", "0.00 20.00 @m", "90.00 20.00 @l", " @S"};
  std::vector<std::string> expected = {" @np",   "10 10 @m", "60 10 @l", "30 40 @l",  " @cp",
                                       "eoclip", "2 @j",     "0 @J",     "0.000 @sg", "1.00 @w"};
  expected.insert(expected.end(), line1.begin(), line1.end());
  // The second line follows the first directly: no clip text and no attributes are expected
  // between them.
  expected.insert(expected.end(), line1.begin(), line1.end());
  expected.push_back("initclip");
  // A rectangle is written as a reset, the page's box and then the rectangle as x, y, width and
  // height: 10 to 50 by 10 to 40 becomes 10 10 40 30.
  for (int i = 0; i < 2; ++i)
    for (const char* text : {"initclip", "0.00 0.00 100.00 50.00 rectclip", "10.00 10.00 40.00 30.00 rectclip"})
      expected.push_back(text);
  // Before the second rectangle the reset's own line.
  expected.insert(expected.end() - 3, "initclip");
  EXPECT_EQ(Body(), expected);
  ghostscript::ExpectRuns(path);
}

TEST_F(PSDrawTest, PatternsDefineOnceAndPaint) {
  OpenPage();
  const double extent[4] = {0, 0, 2, 2};
  const double spacing[2] = {0.5, 0.5};
  const double noOffset[2] = {0, 0};
  const std::vector<GDBVertex> cell = Square(0, 0, 1, 1);
  const std::vector<GDBVertex> square = Square(10, 10, 40, 40);
  // A result of 0 means that the pattern is new and its cell must be drawn before OMXEndPattern.
  // Setting it again returns 1, and nothing is drawn for it.
  ASSERT_EQ(OMXSetPattern(vds, 7, 1.0, extent, noOffset, spacing, 0, 0), 0);
  OMXFilledPolygon(vds, cell.data(), 5);
  OMXEndPattern(vds);
  EXPECT_EQ(OMXSetPattern(vds, 7, 1.0, extent, noOffset, spacing, 0, 0), 1);
  // A pattern of PaintType 2 has no colour of its own and takes the current one when it paints.
  // The colour is therefore expected after the definition, just before " @sp".
  OMXSetRgbColor(vds, 0, 0, 255);
  OMXEndPattern(vds);
  OMXFilledPolygon(vds, square.data(), 5);
  // A pattern in which nothing is drawn still gets a painting procedure.
  const double other[4] = {0, 0, 3, 3};
  // Another number and another extent, so this is a new pattern and the second definition in the
  // document.
  ASSERT_EQ(OMXSetPattern(vds, 8, 1.0, other, noOffset, spacing, 0, 0), 0);
  OMXEndPattern(vds);
  std::vector<std::string> body = Body();
  const std::vector<std::string> head = {"1.00 1.00 @tr",
                                         "<< /PaintType 2 /PatternType 1 /TilingType 1",
                                         "/BBox [ 0.0 0.0 0.50 0.50 ]",
                                         "/XStep 1.50 /YStep 1.50",
                                         "/PaintProc0 {",
                                         "0.00 0.00 @m",
                                         "0.50 0.00 @l",
                                         "0.50 0.50 @l",
                                         "0.00 0.50 @l",
                                         "0.00 0.00 @l",
                                         " @F",
                                         "}",
                                         "/PaintProc { begin",
                                         "PaintProc0",
                                         "end }",
                                         ">> @CP",
                                         "-1.00 -1.00 @tr",
                                         "0.000 0.000 1.000 @sr",
                                         " @sp"};
  // Guards the iterator arithmetic below: a shorter body would otherwise be read past its end.
  ASSERT_GT(body.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + static_cast<long>(head.size())), head);
  // Two definitions for three OMXSetPattern calls, as the repeated pattern 7 adds none.
  EXPECT_EQ(Count(body, ">> @CP"), 2);
  EXPECT_EQ(Count(body, "/PaintProc { begin"), 2);
  // Searching backwards finds the last definition, that of the empty pattern, and one step further
  // in this direction is the line before it.
  EXPECT_EQ(*(std::find(body.rbegin(), body.rend(), ">> @CP") + 1), "end }");
  ghostscript::ExpectRuns(path);
}

TEST_F(PSDrawTest, LargePolygonsAreFilledAsStrips) {
  struct Case {
    int count;
    bool closed;
    std::vector<double> cuts;
  } cases[] = {{2000, true, {50}}, {3000, true, {10 + 80 / 3.0, 10 + 160 / 3.0}}, {1500, false, {50}}};
  for (const Case& c : cases) {
    OMXDestroyVDS(vds);
    vds = OMXCreateVDS();
    OpenPage();
    // Grey is written with a single number, which Fills does not take for a vertex; a colour line
    // with three numbers would match its format.
    OMXSetGreyColor(vds, 0);
    std::vector<GDBVertex> shape = Ellipse(c.count, c.closed);
    OMXFilledPolygon(vds, shape.data(), c.count);
    std::vector<std::vector<GDBVertex>> fills = Fills(Body());
    ASSERT_EQ(fills.size(), c.cuts.size() + 1) << c.count;
    for (size_t band = 0; band < fills.size(); ++band) {
      // A strip must itself stay below 1500 vertices, the smallest count cut in these cases.
      EXPECT_LT(fills[band].size(), 1500u) << c.count;
      // The first and last strips are bounded by the page, 0 and 100, the others by the cuts. The
      // tolerance of 0.01 below allows for coordinates written with two decimals.
      const double from = band == 0 ? 0 : c.cuts[band - 1], to = band == c.cuts.size() ? 100 : c.cuts[band];
      for (const GDBVertex& v : fills[band]) {
        EXPECT_GE(v.x, from - 0.01) << c.count << " band " << band;
        EXPECT_LE(v.x, to + 0.01) << c.count << " band " << band;
      }
    }
    ghostscript::ExpectRuns(path);
    if (c.count == 3000 || !ghostscript::Available()) continue;
    // Together the strips fill the ellipse and nothing else.
    ghostscript::Picture picture = Picture();
    int wrong = 0;
    for (double x = 2; x < 100; x += 3)
      for (double y = 2; y < 50; y += 3) {
        // The distance from the centre in units of the ellipse's radii, 1 on the outline. Samples
        // within 0.08 of it are skipped, as edge pixels may be either colour: (50, 44) gives 0.95
        // and is skipped, (50, 41) gives 0.8 and must be dark. The grid includes x = 50, where the
        // strips meet.
        const double d = std::hypot((x - 50) / 40, (y - 25) / 20);
        if (std::fabs(d - 1) < 0.08) continue;
        const unsigned char* p = picture.At(x * kK, y * kK);
        if (d < 1 ? !Dark(p) : !White(p)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.count;
  }
}

}  // namespace psdraw_test

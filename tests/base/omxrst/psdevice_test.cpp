// The PostScript device's document: header, prolog, set-up, pages and
// plates, the writer every byte goes through, and what Ghostscript makes
// of the result.

#include "base/omxrst/psdevice.h"

#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "ghostscript.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace psdevice_test {

namespace {

// Matches whole lines, so leading blanks count, as in " @EP". Has looks for a part of the text
// instead.
int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of each page, from its pages comment to its end.
std::vector<std::vector<std::string>> Pages(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> pages;
  for (const std::string& line : lines) {
    // The header's "(atend)" form of the comment does not start a page. Lines before the first
    // page are dropped, and the last page also collects the trailer, since nothing ends it here.
    if (line.rfind("%%Pages: ", 0) == 0 && line != "%%Pages: (atend)") pages.emplace_back();
    if (!pages.empty()) pages.back().push_back(line);
  }
  return pages;
}

// A device on a file, opened with the given arguments after the name.
class PSDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOMXDevice();
    path = dir.file("map.ps");
    vds = OMXCreateVDS();
  }
  void TearDown() override { OMXDestroyVDS(vds); }
  // The arguments after the path are variadic: the box in millimetres, the resolution as a double,
  // the landscape flag, and 0 for no separations.
  int Open(const double* box, int landscape) {
    return OMXOpenDevice(vds, "PostScript Level 2", path.c_str(), box, 300.0, landscape, 0);
  }
  // Portrait with separations on. The remaining arguments are read by position, so the plates have
  // to come last and none of the fixed flags can be left out.
  int OpenSeparated(const double* box, int negative, PSGPlate_t* plates, int lastPlate, int mirror = 0) {
    return OMXOpenDevice(vds, "PostScript Level 2", path.c_str(), box, 300.0, 0, 1, negative, 1, 1, 1, 0, mirror,
                         lastPlate, 1, plates);
  }
  // The device is closed first, because closing writes the trailer and completes the file. The
  // context can then be opened again, which several tests do in a loop.
  std::vector<std::string> Finish() {
    OMXCloseDevice(vds);
    return TextLines(ReadFile(path));
  }
  TempDir dir;
  std::string path;
  VDS_t* vds = nullptr;
};

// Left, bottom, right and top in millimetres. At 72 / 25.4 points per millimetre this is 595.28 by
// 841.89 points.
const double kA4[4] = {0, 0, 210, 297};

}  // namespace

TEST_F(PSDeviceTest, DocumentWithoutPagesHoldsPrologSetupAndTrailer) {
  ASSERT_EQ(Open(kA4, 0), 1);
  EXPECT_STREQ(vds->funcs->name, "PostScript Level 2");
  EXPECT_NEAR(OMXGetResolution(vds), 300 / 25.4, 1e-9);
  std::vector<std::string> lines = Finish();
  // Stops the test here if the document is too short for the fixed indices below.
  ASSERT_GT(lines.size(), 80u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-3.0");
  // The bounding box drops the fractions of 595.28 and 841.89, while the page size in the set-up
  // keeps them.
  EXPECT_EQ(lines[1], "%%BoundingBox: 0 0 595 841");
  EXPECT_EQ(lines[2], "%%Title: " + path);
  EXPECT_EQ(lines[3], "%%Creator: TKV's PostScript Generator");
  EXPECT_EQ(lines[6], "%%Orientation: Portrait");
  EXPECT_EQ(lines[lines.size() - 2], "%%Trailer");
  EXPECT_EQ(lines.back(), "%%EOF");
  for (const char* line :
       {"%%BeginResource: file TKVDict 3.0 0", "userdict /TKVDict 100 dict dup begin put", "%%EndResources",
        "%%EndProlog", "%%BeginSetup", "%%EndSetup", "/@sg { setgray }  @bd", "/@sr { setrgbcolor }  @bd",
        "/@sk { setcmykcolor } @bd", "/ImageLine 1 string def", "/@spot {/@tint @xd @fc @tint 1 exch sub @scc} @bd",
        "[{ << /PageSize [ 595.28 841.89 ] >> setpagedevice } stopped cleartomark"})
    EXPECT_EQ(Count(lines, line), 1) << line;
  EXPECT_TRUE(Pages(lines).empty());
  EXPECT_EQ(Count(lines, "separations begin"), 0);
  // Every procedure the drawing writes is defined by the prolog.
  const std::string text = ReadFile(path);
  for (const char* name : {"@m",  "@l", "@S",    "@s",      "@F",  "@np", "@cp", "@gs",   "@gr", "@tr", "@sc",
                           "@ro", "@j", "@J",    "@w",      "@sg", "@sr", "@sk", "@spot", "@so", "@d",  "@dot",
                           "@sf", "@t", "@tone", "Justify", "@CP", "@sp", "@MT", "@BP",   "@EP"})
    EXPECT_TRUE(Has(text, std::string("/") + name + " ")) << name;
  ghostscript::ExpectRuns(path);
}

TEST_F(PSDeviceTest, PageSizeByOrientationAndSeparations) {
  // The box is 100 by 50 millimetres and starts at (10, 20), which tells its size apart from its
  // position in the results.
  const double box[4] = {10, 20, 110, 70};
  PSGPlate_t plates[1] = {{const_cast<char*>("Black"), {}, 1, 60, 45, 0}};
  // Plain portrait adds the left and bottom offsets again on the far side: 120 by 90 millimetres,
  // or 340.16 by 255.12 points. Plain landscape is the box alone, turned: 50 by 100 millimetres.
  // Separations add 120 points on every side, so 283.46 + 240 = 523.46 and 141.73 + 240 = 381.73.
  struct Case {
    int landscape;
    int separations;
    const char* size;
  } cases[] = {{0, 0, "[{ << /PageSize [ 340.16 255.12 ] >> setpagedevice } stopped cleartomark"},
               {1, 0, "[{ << /PageSize [ 141.73 283.46 ] "},
               {0, 1, "[{ << /PageSize [ 523.46 381.73 ] "},
               {1, 1, "[{ << /PageSize [ 381.73 523.46 ] "}};
  for (const Case& c : cases) {
    ASSERT_EQ(OMXOpenDevice(vds, "PostScript Level 2", path.c_str(), box, 300.0, c.landscape, c.separations, 0, 0, 0, 0,
                            0, 0, 0, 0, plates),
              1);
    std::vector<std::string> lines = Finish();
    auto at = std::find(lines.begin(), lines.end(), c.size);
    ASSERT_NE(at, lines.end()) << c.size;
    // In these forms the page size is followed by more on a second line, so the closing part is
    // checked there.
    if (c.landscape || c.separations) {
      EXPECT_EQ(*(at + 1), ">> setpagedevice } stopped cleartomark") << c.size;
    }
    EXPECT_EQ(Count(lines, c.landscape ? "%%Orientation: Landscape" : "%%Orientation: Portrait"), 1);
    ghostscript::ExpectRuns(path);
  }
}

TEST_F(PSDeviceTest, PagesCountAndLandscapeRotates) {
  const double box[4] = {10, 20, 110, 70};
  ASSERT_EQ(Open(box, 1), 1);
  for (int page = 0; page < 2; ++page) {
    OMXRedraw(vds);
    OMXFlush(vds);
  }
  std::vector<std::vector<std::string>> pages = Pages(Finish());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1][0], "%%Pages: 2 2");
  // Turning by 90 degrees and then moving by (-10, -70) takes the box's corner (10, 70) to the
  // origin, and the box fills a page 50 wide and 100 high. The clip gives a corner, a width and a
  // height, in millimetres scaled by 72 / 25.4 = 2.8346.
  const std::vector<std::string> expected = {"%%Pages: 1 1",
                                             "%%BeginPageSetup",
                                             " @BP",
                                             "[ 2.8346 0 0 2.8346 0 0 ] concat",
                                             "90 rotate -10.00 -70.00 @tr",
                                             "10.00 20.00 100.00 50.00 rectclip",
                                             "%%EndPageSetup",
                                             " @EP"};
  // The first page can be compared whole, while the last one also holds the trailer.
  EXPECT_EQ(pages[0], expected);
  ghostscript::ExpectRuns(path);
}

// A document closed with its last page still open keeps that page: it is
// ended once, and a reader prints it; a page already ended is not ended
// again.
TEST_F(PSDeviceTest, ClosingWithAPageOpenEndsThePage) {
  const double box[4] = {0, 0, 100, 50};
  const GDBVertex square[] = {{10, 10, 0}, {40, 10, 0}, {40, 40, 0}, {10, 40, 0}, {10, 10, 0}};
  // Both runs must write one page end: by OMXFlush in one, by closing the device in the other.
  for (bool flushed : {false, true}) {
    SCOPED_TRACE(flushed ? "ended by the caller" : "left open");
    ASSERT_EQ(Open(box, 0), 1);
    OMXRedraw(vds);
    OMXSetRgbColor(vds, 0, 0, 0);
    OMXFilledPolygon(vds, square, 5);
    if (flushed) OMXFlush(vds);
    std::vector<std::string> lines = Finish();
    EXPECT_EQ(Count(lines, " @EP"), 1);
    ASSERT_EQ(Pages(lines).size(), 1u);
    ghostscript::ExpectRuns(path);
    // The text checks above have run by now; the pixel checks need a rendered page.
    if (!ghostscript::Available()) continue;
    ghostscript::Picture page = ghostscript::Render(path, dir.file("page.ppm"));
    ASSERT_GT(page.width, 0);
    // Picture pixels per millimetre at 72 dots per inch. (25, 25) lies inside the square and (70,
    // 25) beside it. 25 is half the page height, so the samples do not depend on which end the
    // rows are counted from.
    const double k = 72 / 25.4;
    const unsigned char* ink = page.At(25 * k, 25 * k);
    const unsigned char* paper = page.At(70 * k, 25 * k);
    EXPECT_TRUE(ink[0] < 80 && ink[1] < 80 && ink[2] < 80);
    EXPECT_TRUE(paper[0] > 200 && paper[1] > 200 && paper[2] > 200);
  }
}

TEST_F(PSDeviceTest, SeparationsSetUpEachEnabledPlateInTurn) {
  const double box[4] = {0, 0, 100, 50};
  OMXColor2_t none{};
  // A plate holds its name, colour, enabled flag, screen frequency, screen angle and overprint
  // flag, as the expected lines show. Magenta is not enabled, so three plates are left for four
  // pages.
  PSGPlate_t plates[4] = {{const_cast<char*>("Cyan"), none, 1, 60, 15, 1},
                          {const_cast<char*>("Magenta"), none, 0, 65, 75, 0},
                          {const_cast<char*>("Yel(low)\\"), none, 1, 70, 0, 0},
                          {const_cast<char*>("bLaCk"), none, 1, 80, 45, 1}};
  // The last plate's index is 3, and that plate, black, gets "@ddr" for its marks where the others
  // get "@dr".
  ASSERT_EQ(OpenSeparated(box, 1, plates, 3), 1);
  for (int page = 0; page < 4; ++page) {
    OMXRedraw(vds);
    OMXFlush(vds);
  }
  std::vector<std::string> lines = Finish();
  EXPECT_EQ(Count(lines, "separations begin"), 1);
  EXPECT_EQ(Count(lines, "     [ { pop 0 setgray } "), 3);  // the negative procedure sets
  std::vector<std::vector<std::string>> pages = Pages(lines);
  ASSERT_EQ(pages.size(), 4u);
  // What must appear once on a plate's page. The label keeps the given spelling, with parentheses
  // and backslash escaped because they have a meaning inside a PostScript string, while the colour
  // set-up uses a fixed name in capitals.
  struct Plate {
    const char* setup;
    const char* screen;
    const char* overprint;
    const char* label;
    const char* marks;
  } expected[] = {
      {"CYAN setupcolor", "60.00 15.00 /@dot @d", "true @so", "5.00 -5.00 @m(Plate  Cyan) @t",
       "-8.00 -8.00 58.00 108.00 @dr"},
      {"YELLOW setupcolor", "70.00 0.00 /@dot @d", "false @so", "5.00 -5.00 @m(Plate  Yel\\(low\\)\\\\) @t",
       "-8.00 -8.00 58.00 108.00 @dr"},
      {"BLACK setupcolor", "80.00 45.00 /@dot @d", "true @so", "5.00 -5.00 @m(Plate  bLaCk) @t",
       "-8.00 -8.00 58.00 108.00 @ddr"},
  };
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::string>& page = pages[static_cast<size_t>(i)];
    for (const char* line : {expected[i].setup, expected[i].screen, expected[i].overprint, expected[i].label,
                             expected[i].marks, "0.00 0.00 50.00 100.00 @DC", "120 120 @tr"})
      EXPECT_EQ(Count(page, line), 1) << i << ": " << line;
    // The film is black first, and the plate is drawn white on it.
    auto fill = std::find(page.begin(), page.end(), "-120.00 -120.00 433.46 291.73 rectfill");
    // The fill starts 120 points before the box and ends 30 points past it: 433.46 - 120 = 283.46
    // + 30. It has to be found before its neighbouring lines can be read.
    ASSERT_NE(fill, page.end());
    EXPECT_EQ(*(fill - 1), "0 setgray");
    EXPECT_EQ(*(fill + 1), "1 setgray");
  }
  // A page past the last enabled plate gets no plate.
  for (const std::string& line : pages[3]) EXPECT_FALSE(Has(line, "setupcolor") || Has(line, "@so")) << line;
  ghostscript::ExpectRuns(path);
}

TEST_F(PSDeviceTest, UncreatableFileWarnsAndWritesNothing) {
  const std::string missing = dir.file("no/such/dir/map.ps");
  // Collects the warnings from here on, so that the failed open can be checked for exactly one.
  Warnings warnings;
  const GDBVertex line[] = {{0, 0, 0}, {5, 5, 0}};
  EXPECT_EQ(OMXOpenDevice(vds, "PostScript Level 2", missing.c_str(), kA4, 300.0, 0, 0), 0);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_EQ(warnings.seen[0].rfind("Warning: ", 0), 0u) << warnings.seen[0];
  EXPECT_TRUE(Has(warnings.seen[0], "Cannot create\n\t " + missing + "\nPlease make sure the directory exists"))
      << warnings.seen[0];
  // After the failed open the context must still take drawing calls and repeated closing, and none
  // of them may create the file.
  OMXRedraw(vds);
  OMXLine(vds, line, 2);
  OMXCloseDevice(vds);
  OMXCloseDevice(vds);
  EXPECT_NE(access(missing.c_str(), F_OK), 0);

  // A name with line breaks stays one title line.
  path = dir.file("two\nlines.ps");
  ASSERT_EQ(Open(kA4, 0), 1);
  std::vector<std::string> lines = Finish();
  // The file name keeps its line break; the title alone has it replaced by a blank. Otherwise the
  // rest of the name would become a line of its own and push the creator line down.
  EXPECT_EQ(lines[2], "%%Title: " + dir.file("two lines.ps"));
  EXPECT_EQ(lines[3], "%%Creator: TKV's PostScript Generator");
}

namespace {

// A record of the printer's device on a context, writing through the
// callback into one text.
struct Printer {
  // Shared by all instances because the write callback captures nothing and cannot reach its
  // object. The constructor clears them, so only one Printer should be in use at a time.
  static inline std::string text;
  static inline std::vector<const char*> buffers;
  static inline std::vector<int> capacities;
  static inline size_t longest = 0;
  VDS_t* vds = OMXCreateVDS();
  // Zeroed memory, so each setting a test does not make starts as 0 or null.
  PSGDevice_t* dev = static_cast<PSGDevice_t*>(std::calloc(1, sizeof(PSGDevice_t)));
  explicit Printer(double imageRes) {
    text.clear();
    buffers.clear();
    capacities.clear();
    longest = 0;
    vds->devInfo = static_cast<OMXDevInfo_t*>(std::calloc(1, sizeof(OMXDevInfo_t)));
    vds->devInfo->name = strdup("GDI PostScript Level 2");
    vds->devInfo->priv = dev;
    dev->imageRes = imageRes;
    dev->callbackMode = 1;
    // The text must be taken during the call, since the same buffer is refilled for the next
    // piece. The answer 7 is arbitrary and lets a test see that PSGOut passes it back.
    dev->write = [](VDS_t*, char* buffer, int capacity) {
      text += buffer;
      buffers.push_back(buffer);
      capacities.push_back(capacity);
      longest = std::max(longest, std::strlen(buffer));
      return 7;
    };
  }
  ~Printer() {
    // The record is taken out of the context before it is freed, so destroying the context cannot
    // reach it. The devInfo and its name stay with the context.
    vds->devInfo->priv = nullptr;
    std::free(dev);
    OMXDestroyVDS(vds);
  }
};

}  // namespace

TEST(PSOut, CallbackModeHandsOneBufferInPiecesThatFit) {
  Printer printer(4.0);
  SetDictForDevice(printer.vds);
  // The printer's marks are as many device dots as the plain device's
  // are millimetres; its colour procedures are its own.
  EXPECT_FALSE(Has(Printer::text, "/@sg"));
  EXPECT_FALSE(Has(Printer::text, "/@spot"));
  EXPECT_TRUE(Has(Printer::text, "/TkvMatrix matrix def\n"));
  Printer::text.clear();
  // The circle, corner lines and crosses checked next are marks for separations, so the prolog is
  // written a second time with them on.
  printer.dev->separations = 1;
  SetDictForDevice(printer.vds);
  EXPECT_TRUE(Has(Printer::text, "/@Circle {0 0 12 0 360 arc} @bd\n"));
  EXPECT_TRUE(Has(Printer::text, "0 -12 @m 0 -60 @l -12 0 @m -60 0 @l dup 0 @tr\n"));
  EXPECT_TRUE(Has(Printer::text, "/@CrossShort { 90 rotate 4 {0 12 @m 0 20 @l @S 90 rotate } repeat } @bd\n"));

  const std::string longText(5000, 'x');
  Printer::text.clear();
  // With the bar this is 5001 characters. The buffer of 2000 holds 1999 and the terminating null,
  // so at least three pieces are needed, and joined they must give the text without loss.
  EXPECT_EQ(PSGOut(printer.vds, "%s|", longText.c_str()), 7);
  EXPECT_EQ(Printer::text, longText + "|");
  EXPECT_LE(Printer::longest, 1999u);
  ASSERT_GE(Printer::buffers.size(), 3u);
  for (size_t i = 0; i < Printer::buffers.size(); ++i) {
    EXPECT_EQ(Printer::buffers[i], Printer::buffers[0]);
    EXPECT_EQ(Printer::capacities[i], 2000);
  }
}

TEST(PSOut, PatternPaintingIsSplitIntoPiecesCalledInOrder) {
  Printer printer(1.0);
  printer.dev->patternMode = 1;
  // A piece takes 125 writes, numbers 0 to 124, so the 126th write has to open a second one.
  for (int i = 0; i < 126; ++i) PSGOut(printer.vds, "%d @l\n", i);
  // Clearing the flag writes nothing by itself. The next PSGOut closes the open piece and adds the
  // procedure that calls the pieces, before its own text.
  printer.dev->patternMode = 0;
  PSGOut(printer.vds, ">> @CP\n");
  std::vector<std::string> lines = TextLines(Printer::text);
  // The nine extra lines are an opening and a closing line for each of two pieces, the four lines
  // of the calling procedure, and the final ">> @CP".
  ASSERT_EQ(lines.size(), 126u + 9u);
  EXPECT_EQ(lines[0], "/PaintProc0 {");
  EXPECT_EQ(lines[125], "124 @l");
  EXPECT_EQ(lines[126], "}");
  EXPECT_EQ(lines[127], "/PaintProc1 {");
  EXPECT_EQ(lines[128], "125 @l");
  const std::vector<std::string> end(lines.begin() + 129, lines.end());
  EXPECT_EQ(end, (std::vector<std::string>{"}", "/PaintProc { begin", "PaintProc0", "PaintProc1", "end }", ">> @CP"}));
}

TEST(PSOut, PrinterTurnsTheYAxisOverAndTakesItsOffsetsOutsidePatterns) {
  Printer printer(1.0);
  printer.vds->pixHeight = 100;
  printer.vds->vec2pixX = 2;
  printer.dev->offsetX = 2;
  printer.dev->offsetY = 3;
  const GDBVertex v{10, 20, 5};
  // x is scaled and then moved: 10 * 2 - 2 = 18. y is measured from the other edge and then moved:
  // 100 - 20 - 3 = 77. z is dropped.
  const GDBVertex* p = PSGScaleVector(printer.vds, &v, 1);
  EXPECT_EQ(p->x, 18);
  EXPECT_EQ(p->y, 77);
  EXPECT_EQ(p->z, 0);
  printer.dev->patternMode = 1;
  // Inside a pattern the offsets stay out, but the scale and the turned axis remain: 10 * 2 = 20
  // and 100 - 20 = 80.
  p = PSGScaleVector(printer.vds, &v, 1);
  EXPECT_EQ(p->x, 20);
  EXPECT_EQ(p->y, 80);
  printer.vds->scaling = 0;
  // With scaling off the caller's own pointer comes back, so the result may be the input itself
  // and must not be written to or freed.
  EXPECT_EQ(PSGScaleVector(printer.vds, &v, 1), &v);
}

}  // namespace psdevice_test

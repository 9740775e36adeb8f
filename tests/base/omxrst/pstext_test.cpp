// Type 1 text on a raster: widths from the fonts of the system's URW set
// (text and segmented files), drawing as box outlines and as glyphs,
// alignment, clipping, rotation, Thai tone marks and bad font files.

#include "base/omxrst/pstext.h"

#include "base/low/imperror.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/llrgeometry.h"
#include "base/omxrst/t1raster.h"
#include "base/omxrst/textseams.h"
#include "memraster.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pstext_test {

namespace {

using memraster::MemRaster;
using memraster::Pixel;

// Checks text drawing by comparing sets of pixel coordinates, so that one drawing can be shifted,
// clipped or merged and then tested for equality with another. Font finds or registers a font by
// name, TextRaster ties it to an in-memory raster with a size and speed, and Draw returns what is
// on that raster. Registered fonts stay in a process-wide list, so tests naming the same font
// share one record and its loaded state. The fixture must have made its directory before a test
// asks for the segmented font, a missing file or a broken one.
const std::string kFonts = "/usr/share/fonts/type1/urw-base35/";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Appends the marker byte 0x80, the type, the length as four bytes with the lowest first, and then
// the data. A segment of 300 bytes (0x12C) gets the length bytes 2C 01 00 00.
void Segment(std::string& out, int type, const std::string& bytes) {
  out += static_cast<char>(0x80);
  out += static_cast<char>(type);
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  out += bytes;
}

// The segmented form of a font program: the clear text up to "eexec" and
// its line end, the encrypted part up to the zeros, the rest.
std::string Segmented(const std::string& program) {
  size_t clear = program.find("eexec");
  // The line end after "eexec" stays in the clear segment, so the second segment starts exactly at
  // the first encrypted byte.
  clear = program.find_first_not_of("\r\n", clear + 5);
  // The search starts at the encrypted part, so a run of zeros in the clear text cannot be taken
  // for the trailer.
  size_t zeros = program.find(std::string(64, '0'), clear);
  // Line breaks just before the zeros are not encrypted data; the loop moves the end back over
  // them and they open the third segment.
  size_t binaryEnd = zeros;
  while (binaryEnd > clear && (program[binaryEnd - 1] == '\r' || program[binaryEnd - 1] == '\n')) --binaryEnd;
  std::string out;
  Segment(out, 1, program.substr(0, clear));
  Segment(out, 2, program.substr(clear, binaryEnd - clear));
  Segment(out, 1, program.substr(binaryEnd));
  // The end marker has a type but no length or data, so it is written by hand and not through
  // Segment.
  out += static_cast<char>(0x80);
  out += static_cast<char>(3);
  return out;
}

// The font registered under this name, made once per process.
OMXFont_t* Font(const std::string& name, const std::string& path, int script = 0) {
  // A name that is already registered wins, and path and script are then ignored. A test that
  // needs another file or script must therefore pick a new name.
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f))
    if (f->name && name == f->name) return f;
  return OMXAddFontParamsInList(name.c_str(), path.c_str(), 0, nullptr, 1, script);
}

class PSTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir* dir = new TempDir;  // kept for the process: fonts point into it
    sDir = dir;
    Write(dir->file("NimbusSans-Regular.pfb"), Segmented(Read(kFonts + "NimbusSans-Regular.t1")));
  }
  static std::string Pfb() { return sDir->file("NimbusSans-Regular.pfb"); }
  static inline TempDir* sDir = nullptr;
};

std::pair<int, int> Box(VDS_t* vds, const char* text) {
  // Starting from -1 shows up a call that leaves its outputs untouched, which a start from 0 would
  // pass off as an empty box.
  int32_t w = -1, h = -1;
  LLRGetTextBox(vds, text, &w, &h);
  return {w, h};
}

// A raster with a font at a size in pixels, speed as given.
struct TextRaster : MemRaster {
  TextRaster(OMXFont_t* font, double size, uint32_t speed = 15, int width = 120, int height = 60)
      : MemRaster(width, height) {
    // With rep2pix at 1 the font size counts in pixels: at size 20 a glyph 600 thousandths wide
    // advances 12 pixels.
    vds->font = font;
    vds->fontSize = size;
    vds->rep2pix = 1;
    vds->speed = speed;
  }
  // Returns everything on the raster so far, not just this text. Tests use this to build a picture
  // from several calls, and take a new TextRaster when they need one text alone.
  std::set<Pixel> Draw(const char* text, double x, double y) {
    LLRDrawPSText(vds, text, x, y);
    return Drawn();
  }
};

std::set<Pixel> Shifted(const std::set<Pixel>& in, int dx, int dy) {
  std::set<Pixel> out;
  for (const Pixel& p : in) out.insert({p.first + dx, p.second + dy});
  return out;
}

std::set<Pixel> Within(const std::set<Pixel>& in, int width, int height) {
  std::set<Pixel> out;
  for (const Pixel& p : in)
    if (p.first >= 0 && p.first < width && p.second >= 0 && p.second < height) out.insert(p);
  return out;
}

// The black pixels of a binary PBM file ("P4"), none when it cannot be
// read.
std::set<Pixel> PbmPixels(const std::string& path) {
  std::set<Pixel> out;
  const std::string data = Read(path);
  std::istringstream in(data);
  std::string magic;
  in >> magic;
  if (magic != "P4") return out;
  int width = 0, height = 0;
  for (int* field : {&width, &height}) {
    in >> std::ws;
    // Comment lines may stand before either number in the header, so they are skipped before each
    // read.
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    in >> *field;
  }
  // Exactly one whitespace byte separates the height from the bits. Skipping more could swallow
  // pixel data that happens to look like a blank.
  in.get();
  // Rows are padded to whole bytes: a width of 220 takes (220 + 7) / 8 = 28 bytes.
  const size_t start = static_cast<size_t>(in.tellg()), rowBytes = (width + 7) / 8;
  if (data.size() < start + rowBytes * height) return out;
  // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted down by 7 - 2
  // = 5.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((static_cast<uint8_t>(data[start + y * rowBytes + x / 8]) >> (7 - x % 8)) & 1) out.insert({x, y});
  return out;
}

// The pixels of a that have no pixel of b within one pixel.
std::vector<Pixel> Unmatched(const std::set<Pixel>& a, const std::set<Pixel>& b) {
  // This looks one way only: pixels of b that a lacks go unnoticed, so a full comparison needs a
  // second call with the sets swapped.
  std::vector<Pixel> out;
  for (const Pixel& p : a) {
    bool near = false;
    for (int dy = -1; dy <= 1 && !near; ++dy)
      for (int dx = -1; dx <= 1 && !near; ++dx) near = b.count({p.first + dx, p.second + dy}) > 0;
    if (!near) out.push_back(p);
  }
  return out;
}

}  // namespace

TEST_F(PSTextTest, WidthsComeFromTheFontFiles) {
  MemRaster r(10, 10);
  struct Case {
    std::string font, path;
    const char* text;
    int width, height;
  };
  // Widths are in thousandths of the font size: "ab" in the mono font is 2 * 600, and "A " is 667
  // + 278 = 945. A trailing space counts, yet a text of nothing but spaces has an empty box,
  // height included.
  const Case cases[] = {
      {"T1 Mono", kFonts + "NimbusMonoPS-Regular.t1", "ab", 1200, 1000},
      {"T1 Sans", kFonts + "NimbusSans-Regular.t1", "A ", 945, 1000},
      {"T1 Sans pfb", Pfb(), "A ", 945, 1000},
      {"T1 Sans", kFonts + "NimbusSans-Regular.t1", "", 0, 0},
      {"T1 Sans", kFonts + "NimbusSans-Regular.t1", "   ", 0, 0},
      {"T1 Missing", sDir->file("missing.pfb"), "ab", 0, 0},
  };
  for (const Case& c : cases) {
    r.vds->font = Font(c.font, c.path);
    EXPECT_EQ(Box(r.vds, c.text), std::make_pair(c.width, c.height)) << c.font << " '" << c.text << "'";
  }
  r.vds->font = nullptr;
  EXPECT_EQ(Box(r.vds, "ab"), std::make_pair(0, 0));
  // The empty path does no harm because the cases above have already registered this name; the
  // call just fetches that record.
  EXPECT_EQ(Font("T1 Mono", "")->widest, 600);
}

TEST_F(PSTextTest, OnlyFontsInTheStandardEncodingGiveUpTheirOwn) {
  MemRaster r(10, 10);
  struct Case {
    const char* file;
    int keep;
  };
  for (const Case& c : {Case{"NimbusSans-Regular.t1", 0}, Case{"StandardSymbolsPS.t1", 1}, Case{"D050000L.t1", 1}}) {
    OMXFont_t* font = Font(std::string("T1 enc ") + c.file, kFonts + c.file);
    r.vds->font = font;
    // Measuring comes first because it loads the font file; loaded and value are read from the
    // record afterwards.
    EXPECT_EQ(Box(r.vds, "a").second, 1000) << c.file;
    EXPECT_EQ(font->loaded, 1);
    EXPECT_EQ(font->value, c.keep) << c.file;
  }
}

TEST_F(PSTextTest, WithoutTheTextBitATextIsTheOutlineOfItsBox) {
  TextRaster r(Font("T1 Mono", kFonts + "NimbusMonoPS-Regular.t1"), 10, 15 & ~OMX_SPEED_TEXT);
  const std::set<Pixel> drawn = r.Draw("ab", 20, 30);
  std::set<Pixel> outline;
  // At size 10 the two letters are 2 * 6 = 12 pixels wide, so the box runs from 20 to 32, and from
  // the baseline at 30 up to 20, since y grows downwards.
  for (int x = 20; x <= 32; ++x) outline.insert({x, 30}), outline.insert({x, 20});
  for (int y = 20; y <= 30; ++y) outline.insert({20, y}), outline.insert({32, y});
  EXPECT_EQ(drawn, outline);
}

TEST_F(PSTextTest, GlyphsAdvanceByTheirWidthsAndFollowTheAnchor) {
  OMXFont_t* mono = Font("T1 Mono", kFonts + "NimbusMonoPS-Regular.t1");
  // 20 pixels a size: each letter advances 12 pixels.
  TextRaster ab(mono, 20), a(mono, 20);
  const std::set<Pixel> both = ab.Draw("ab", 10, 40);
  ASSERT_FALSE(both.empty());
  a.Draw("a", 10, 40);
  // The "a" drawn just before is still on this raster, so the result holds both letters, with "b"
  // at 10 + 12 = 22.
  const std::set<Pixel> separate = a.Draw("b", 22, 40);
  EXPECT_EQ(both, separate);
  // Ink sits above the baseline and right of the pen.
  for (const Pixel& p : both) {
    EXPECT_GE(p.first, 10);
    EXPECT_LE(p.first, 34);
    EXPECT_LE(p.second, 41);
    EXPECT_GE(p.second, 40 - 20);
  }

  // The text is 24 pixels long. Alignment 1 puts its middle at the given point (22) and alignment
  // 2 its end (34), so both give the picture that starts at 10.
  for (int alignment : {1, 2}) {
    TextRaster aligned(mono, 20);
    OMXAnchor2_t anchor{alignment, 0};
    OMXSetFontAnchor(aligned.vds, &anchor);
    EXPECT_EQ(aligned.Draw("ab", 10 + 12 * alignment, 40), both) << alignment;
  }

  TextRaster left(mono, 20);
  // The text would end at -30 + 24 = -6, wholly left of the raster.
  EXPECT_TRUE(left.Draw("ab", -30, 40).empty());
  TextRaster edge(mono, 20);
  const std::set<Pixel> clipped = edge.Draw("ab", -5, 40);
  EXPECT_FALSE(clipped.empty());
  // Moving the start from 10 to -5 is a shift of -15. The letters cut by the edge must keep
  // exactly the pixels that remain inside.
  EXPECT_EQ(clipped, Within(Shifted(both, -15, 0), 120, 60));
}

TEST_F(PSTextTest, GlyphsAgreeWithGhostscriptsRenderingOfTheSameFont) {
  const std::string font = kFonts + "NimbusSans-Regular.t1";
  const std::string program = sDir->file("hamburg.ps"), picture = sDir->file("hamburg.pbm");
  // 48 points at 72 dots per inch: 48 pixels to the em, baseline 30 up.
  Write(program, "(" + font + ") run\n/NimbusSans-Regular findfont 48 scalefont setfont\n" +
                     "10 30 moveto (Hamburg) show showpage\n");
  // The safer mode restricts file access, so the font directory has to be permitted by name for
  // the program to run the font file.
  const std::string command = "gs -q -dSAFER --permit-file-read=" + kFonts +
                              " -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r72 -dDEVICEWIDTHPOINTS=220"
                              " -dDEVICEHEIGHTPOINTS=80 -sOutputFile=" +
                              ShellWord(picture) + " " + ShellWord(program) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::set<Pixel> reference = PbmPixels(picture);
  // PbmPixels gives an empty set for an unreadable picture, so a reference with too little ink
  // stops the test here.
  ASSERT_GT(reference.size(), 500u);

  TextRaster r(Font("T1 Sans", font), 48, 15, 220, 80);
  // PostScript measures y up from the bottom of the page and the raster down from the top, so the
  // baseline is at 80 - 30 = 50.
  const std::set<Pixel> drawn = r.Draw("Hamburg", 10, 80 - 30);
  // The first check finds ink that the reference lacks, the second ink that is missing here. A
  // pixel of tolerance allows for two rasterizers rounding edges differently.
  EXPECT_EQ(Unmatched(drawn, reference), std::vector<Pixel>{});
  EXPECT_EQ(Unmatched(reference, drawn), std::vector<Pixel>{});
}

TEST_F(PSTextTest, RotatedTextFollowsItsAngle) {
  OMXFont_t* mono = Font("T1 Mono", kFonts + "NimbusMonoPS-Regular.t1");
  TextRaster flat(mono, 20, 15, 80, 80), up(mono, 20, 15, 80, 80);
  const std::set<Pixel> across = flat.Draw("abc", 10, 50);
  up.vds->angle = M_PI / 2;
  const std::set<Pixel> rising = up.Draw("abc", 50, 70);
  auto extent = [](const std::set<Pixel>& s) {
    // The bounds start far outside any raster used here and the wrong way round, so the first
    // pixel sets all four.
    int x0 = 1 << 20, x1 = -x0, y0 = x0, y1 = -x0;
    for (const Pixel& p : s) {
      x0 = std::min(x0, p.first), x1 = std::max(x1, p.first);
      y0 = std::min(y0, p.second), y1 = std::max(y1, p.second);
    }
    return std::vector<int>{x1 - x0, y1 - y0, x0, y1};
  };
  const std::vector<int> a = extent(across), b = extent(rising);
  // Turned a quarter anticlockwise: as wide as the flat text is high and
  // as high as it is long, running up from the pen and left of it.
  EXPECT_NEAR(b[0], a[1], 1);
  EXPECT_NEAR(b[1], a[0], 1);
  EXPECT_LE(b[3], 70 + 1);
  EXPECT_GE(b[2], 50 - 20);
  // Turning may change how edges round, so the pixel counts need only agree within a tenth: 200
  // flat pixels allow 181 to 219.
  EXPECT_EQ(rising.size() > across.size() * 9 / 10 && rising.size() < across.size() * 11 / 10, true);
}

TEST_F(PSTextTest, ToneMarksAfterConsonantsAreLowered) {
  struct Case {
    const char* text;
    int index;
    int raised;
  };
  // In these cases a mark from 0xE8 to 0xEC gives 1 when 0xD1, 0xD4, 0xD7 or 0xED stands before it
  // or 0xD3 follows it. Right after the consonant 0xA1, after 0xD8 or at the start of the text it
  // gives 0.
  const Case cases[] = {
      {"\xA1\xE8", 1, 0},     {"\xA1\xEC", 1, 0},     {"\xA1\xE8\xD3", 1, 1}, {"\xA1\xD1\xE8", 2, 1},
      {"\xA1\xD4\xE9", 2, 1}, {"\xA1\xD7\xEA", 2, 1}, {"\xA1\xED\xEB", 2, 1}, {"\xE8", 0, 0},
      {"\xA1\xD8\xE8", 2, 0}, {"\xA1\xE7", 1, 0},     {"\xA1\xD3", 1, 0},     {"\xA1\xED", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RaiseToneChar(c.text, c.index), c.raised) << c.text << " " << c.index;

  // Drawn with a Latin font whose 0xE8 stands in for the mark: after "A"
  // it comes a fifth of the size (2 pixels) lower, after 0xD1 it keeps its
  // place; the pen goes on from where the letter left it.
  const std::string sans = kFonts + "NimbusSans-Regular.t1";
  // The same file is registered under a second name because Font would ignore the script for a
  // name already in the list.
  OMXFont_t* thai = Font("T1 Sans Thai", sans, 1);
  OMXFont_t* latin = Font("T1 Sans", sans);
  TextRaster lowered(thai, 10), letter(latin, 10), mark(latin, 10);
  letter.Draw("A", 20, 40);
  // The pen stands at 20 + 6.67 = 26.67 after the letter, and the mark is expected at the whole
  // pixel below, 26.
  const std::set<Pixel> markAlone = mark.Draw("\xE8", 26, 40);  // 6.67 pixels on
  std::set<Pixel> expected = letter.Drawn();
  // Adding 2 to y moves the mark down, as rows count from the top.
  for (const Pixel& p : Shifted(markAlone, 0, 2)) expected.insert(p);
  EXPECT_EQ(lowered.Draw("A\xE8", 20, 40), expected);

  TextRaster kept(thai, 10), sign(latin, 10), mark2(latin, 10);
  sign.Draw("\xD1", 20, 40);
  expected = sign.Drawn();
  for (const Pixel& p : mark2.Draw("\xE8", 27, 40)) expected.insert(p);  // 7.22 pixels on
  EXPECT_EQ(kept.Draw("\xD1\xE8", 20, 40), expected);
}

TEST_F(PSTextTest, ABrokenFontIsReportedOnceAndThenLeftAlone) {
  const std::string program = Read(Pfb());
  const std::string broken = sDir->file("broken.pfb");
  // A third of the file keeps its opening marker but loses the end marker and much of the font
  // data.
  Write(broken, program.substr(0, program.size() / 3));
  OMXFont_t* font = Font("T1 Broken", broken);
  TextRaster r(font, 20);
  // Must exist before the first use of the font, since the single report comes from that use.
  Warnings w;
  EXPECT_EQ(Box(r.vds, "ab"), std::make_pair(0, 0));
  EXPECT_TRUE(r.Draw("ab", 10, 40).empty());
  EXPECT_EQ(Box(r.vds, "ab"), std::make_pair(0, 0));
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_NE(w.seen[0].find("Font file " + broken + " is corrupted\nFont:T1 Broken"), std::string::npos) << w.seen[0];
  EXPECT_EQ(font->bad, 1);

  // A missing file and a degenerate size are silent.
  TextRaster missing(Font("T1 Missing", sDir->file("missing.pfb")), 20);
  EXPECT_TRUE(missing.Draw("ab", 10, 40).empty());
  TextRaster flat(Font("T1 Mono", kFonts + "NimbusMonoPS-Regular.t1"), 0);
  EXPECT_TRUE(flat.Draw("ab", 10, 40).empty());
  // The count still stands at the one report from the broken font.
  EXPECT_TRUE(w.seen.size() == 1u);

  T1Font* handle = nullptr;
  int32_t state = 0;
  const double none[4] = {0, 0, 0, 0}, unit[4] = {10, 0, 0, 10};
  // The font file is good here, so the zero matrix is the sole reason for refusal.
  EXPECT_EQ(T1OpenScalable((kFonts + "NimbusSans-Regular.t1").c_str(), none, "a", 0, &handle, &state), T1_BAD_MATRIX);
  EXPECT_EQ(T1OpenScalable(sDir->file("missing.pfb").c_str(), unit, "a", 0, &handle, &state), T1_BAD_FONT_NAME);
  EXPECT_EQ(T1OpenScalable(broken.c_str(), unit, "a", 0, &handle, &state), T1_BAD_FONT);
  // None of the three failed opens hands out a font, so there is nothing to close.
  EXPECT_EQ(handle, nullptr);
}

}  // namespace pstext_test

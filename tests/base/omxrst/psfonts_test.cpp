// PostScript fonts and text: the font list file, the download of font
// programs into the document, font selection, strings with alignment,
// rotation and Thai tone marks, and what Ghostscript makes of them.

#include "base/omxrst/psfonts.h"

#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/psdevice.h"
#include "ghostscript.h"
#include "glyphfont.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace psfonts_test {

namespace {

// The same typeface as a plain Type 1 file and, below, in the segmented form, so one test can send
// both ways of copying a font through Ghostscript.
const std::string kType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const std::string kSegmented = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
const double kA4[4] = {0, 0, 210, 297};

// Counts matches that do not overlap. The part must not be empty, or the search would never move
// on.
int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Builds one segment of a PFB file: a marker byte, the type and the length in four bytes, lowest
// first, so 1000 gives e8 03 00 00. The length is passed apart from the bytes so that a test can
// announce more than it supplies.
std::string Segment(int type, const std::string& bytes, uint32_t length) {
  std::string out = {static_cast<char>(0x80), static_cast<char>(type)};
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
  return out + bytes;
}

// The font list of the test, found through $(PSFONTLIST).
struct FontList {
  TempDir dir;
  ScopedEnv env{"PSFONTLIST", nullptr};
  // The variable is set from the directory's path, so dir must stay declared before env: members
  // are built in that order.
  explicit FontList(const std::string& text) : env("PSFONTLIST", (dir.path() + "/list.txt").c_str()) {
    WriteFile(dir.path() + "/list.txt", text);
  }
};

std::vector<std::string> FontNames() {
  std::vector<std::string> names;
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f)) names.push_back(f->name);
  return names;
}

// A PostScript document on a page of its own, drawn in device units at
// one unit per representation unit.
class PSFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOMXDevice();
    // The font list is shared by the whole process, not held by the VDS, so fonts left by an
    // earlier test are dropped here and this test's own in TearDown.
    OMXReleaseFontList();
    path = dir.file("text.ps");
    vds = OMXCreateVDS();
    ASSERT_EQ(OMXOpenDevice(vds, "PostScript Level 2", path.c_str(), kA4, 300.0, 0, 0), 1);
    // With scaling off and a factor of 1, positions and sizes reach the document as the test
    // passes them: (50, 100) is written "50.00 100.00".
    vds->scaling = 0;
    OMXSetRep2PixScale(vds, 1.0);
    OMXSetFontSize(vds, 12);
    OMXSetSpeed(vds, 0xFF);
    OMXRedraw(vds);
  }
  // What was written after the first page began, once the document is
  // closed.
  std::string Written() {
    // Ends the document, so a test calls this once, after its last drawing. The result runs from
    // the first page's set-up to the end of the file and so includes later pages.
    OMXFlush(vds);
    OMXCloseDevice(vds);
    const std::string all = ReadFile(path);
    return all.substr(all.find("%%EndPageSetup"));
  }
  void TearDown() override {
    OMXDestroyVDS(vds);
    OMXReleaseFontList();
  }
  // With keepEncoding 0 the font is re-encoded to Latin-1 after its download; the default of 1
  // leaves its encoding alone.
  OMXFont_t* Font(const char* name, const std::string& file, int keepEncoding = 1, int script = 0) {
    return OMXAddFontParamsInList(name, file.c_str(), OMX_FONT_OUTLINE, nullptr, keepEncoding, script);
  }
  void Text(const char* text, double x = 50, double y = 100) {
    const GDBVertex at{x, y, 0};
    OMXDrawText(vds, text, &at);
  }
  TempDir dir;
  std::string path;
  VDS_t* vds = nullptr;
};

}  // namespace

TEST(PSFontListTest, RegistersEntriesOfAFontListItCanRead) {
  TempDir group;
  mkdir((group.path() + "/psfonts").c_str(), 0755);
  WriteFile(group.path() + "/psfonts/times.pfb", "%!PS-AdobeFont-1.0: Times-Roman\n");
  // The lists name bare files, which are found in the psfonts directory below $ZYQGROUP.
  ScopedEnv zyqGroup("ZYQGROUP", group.path().c_str());
  struct Case {
    // A header of version 2.1 is accepted, while 2.2 gives a warning and no fonts, though its
    // lower-case word is still recognised. The third list has no header and registers its last
    // line alone, whose name loses the tab inside it.
    const char* list;
    std::vector<std::string> fonts;
    int warnings;
  } cases[] = {
      {"#FONTLIST 2.1\nTimes-Roman : times.pfb, L=Th # comment\n", {"Times-Roman"}, 0},
      {"#fontlist 2.2\nTimes-Roman : times.pfb\n", {}, 1},
      // No colon, no file, a file found nowhere, a comment alone.
      {"Times-Roman times.pfb\nHelvetica :\nCourier : nowhere.pfb\n  # only\n\nTimes\t-Bold:times.pfb,L=En\n",
       {"Times-Bold"},
       0},
  };
  for (const Case& c : cases) {
    // Empties the list between cases, as FontNames would otherwise report the fonts of the case
    // before as well.
    OMXReleaseFontList();
    FontList list(c.list);
    Warnings warnings;
    _OMXRegisterPostScriptFonts();
    EXPECT_EQ(FontNames(), c.fonts) << c.list;
    ASSERT_EQ(static_cast<int>(warnings.seen.size()), c.warnings) << c.list;
    if (c.warnings) {
      EXPECT_NE(warnings.seen[0].find("FontList file version too young."), std::string::npos);
    }
  }
  // Reads the font left by the last case, "Times-Bold" with L=En, so that case must stay the last
  // one.
  OMXFont_t* font = OMXGetFirstFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->kind, OMX_FONT_OUTLINE);
  EXPECT_EQ(font->script, OMX_SCRIPT_WESTERN);
  OMXReleaseFontList();
  {
    FontList list("Times-Roman : times.pfb, L=Th # comment\n");
    _OMXRegisterPostScriptFonts();
  }
  font = OMXGetFirstFont();
  ASSERT_NE(font, nullptr);
  // L=Th selects the Thai script, and the path is the full one under $ZYQGROUP, not the bare name
  // in the list.
  EXPECT_EQ(font->script, OMX_SCRIPT_THAI);
  EXPECT_EQ(font->value, 1);
  EXPECT_STREQ(font->path, (group.path() + "/psfonts/times.pfb").c_str());
  OMXReleaseFontList();
}

TEST(PSFontListTest, SegmentedFontCopiesTextAndHexLinesUpToTheEnd) {
  TempDir dir;
  std::string binary;
  // The conversion to char wraps round, so values such as 37 * 7 = 259 become 3 and both low and
  // high bytes occur.
  for (int i = 0; i < 100; ++i) binary += static_cast<char>(i * 7);
  struct Case {
    std::string file;
    std::string expected;
  } cases[] = {
      {Segment(1, "%!FontType1\rclear", 17) + Segment(2, binary, 100) + Segment(3, "", 0) + "trailing",
       "%!FontType1\nclear\n"},
      // A binary segment longer than the file stops at its end.
      {Segment(1, "abc\n", 4) + Segment(2, binary.substr(0, 4), 1000), "abc\n"},
  };
  std::string hex;
  for (unsigned char b : binary) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", b);
    hex += two;
  }
  // 100 bytes make 200 hex digits, in lines of 72, 72 and 56.
  cases[0].expected += hex.substr(0, 72) + "\n" + hex.substr(72, 72) + "\n" + hex.substr(144) + "\n";
  cases[1].expected += hex.substr(0, 8) + "\n";
  for (const Case& c : cases) {
    const std::string font = dir.file("font.pfb"), out = dir.file("out.ps");
    WriteFile(font, c.file);
    VDS_t* vds = OMXCreateVDS();
    RegisterOMXDevice();
    ASSERT_EQ(OMXOpenDevice(vds, "PostScript Level 2", out.c_str(), kA4, 300.0, 0, 0), 1);
    FILE* fp = std::fopen(font.c_str(), "rb");
    PSGCopyPFBFont(vds, fp);
    std::fclose(fp);
    // Destroying the VDS finishes the file, so the trailer is there when it is read back. No page
    // was begun, and the font stands directly between the set-up and the trailer.
    OMXDestroyVDS(vds);
    const std::string written = ReadFile(out), tail = "%%EndSetup\n" + c.expected + "%%Trailer\n%%EOF\n";
    // Keeps the subtraction below from wrapping round when the output is too short.
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
  }
}

TEST_F(PSFontsTest, FontsAreDownloadedOncePerPageAndSelectedWhenTheyChange) {
  const std::string textFont = dir.file("plain.t1");
  WriteFile(textFont, "%!PS-AdobeFont-1.0: Plain\n/Plain findfont pop\n");
  Font("Plain", textFont, 0);
  Font("Missing", dir.file("none.pfb"));
  OMXSetFont(vds, "Plain");
  Warnings warnings;
  Text("one");
  Text("two");
  // A new size selects the font again but does not download it again.
  OMXSetFontSize(vds, 10);
  Text("three");
  OMXSetFont(vds, "Missing");
  Text("four");
  // A new page forgets downloads and selection, so "Plain" is written and selected again for
  // "five", still at size 10.
  OMXFlush(vds);
  OMXRedraw(vds);
  OMXSetFont(vds, "Plain");
  Text("five");
  const std::string out = Written();
  // "Plain" is downloaded once for each of the two pages. It is selected at 12 for "one" and "two"
  // together, and at 10 for "three" and again for "five".
  const std::pair<std::string, int> counts[] = {
      {"%!PS-AdobeFont-1.0: Plain\n/Plain findfont pop\n", 2},
      {"/Plain /Plain ISOLatin1Encoding ReEncode\n", 2},
      {"/Plain 12.00 @sf\n", 1},
      {"/Plain 10.00 @sf\n", 2},
      {"/Missing 10.00 @sf\n", 1},
      {"(four) @t @gr\n", 1},
  };
  for (const auto& [part, n] : counts) EXPECT_EQ(Occurrences(out, part), n) << part << "\n" << out;
  // The missing file gives one warning, yet the font is still selected by name and "four" is
  // written with it.
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Unable to download font Missing"), std::string::npos) << warnings.seen[0];
}

TEST_F(PSFontsTest, TextIsPlacedAlignedRotatedAndEscaped) {
  const std::string file = dir.file("f.t1");
  WriteFile(file, "%!\n");
  Font("F", file);
  Font("Thai", file, 1, OMX_SCRIPT_THAI);
  OMXWindowsAddFontParamsInList("Sans\tWestern", "Sans", OMX_FONT_SYSTEM, nullptr, 1, 0);
  OMXSetFont(vds, "F");
  // Brackets and the backslash would end or alter a PostScript string and so get a backslash in
  // front. Bytes outside printable ASCII become octal: e9 is \351 and the newline \012.
  Text("a (b) c\\", 10, 20);
  Text("caf\xe9\n", 10, 20);
  // The angle is set in radians and written in degrees: 0.5 * 180 / pi = 28.6.
  OMXSetAngle(vds, 0.5);
  Text("r", 10, 20);
  OMXSetAngle(vds, 0);
  // With an anchor code of 1 or 2 the string is written twice: once for Justify with the code,
  // then for the drawing itself. Code 0 writes it once.
  OMXAnchor2_t anchor{1, 0};
  OMXSetFontAnchor(vds, &anchor);
  Text("(c)", 10, 20);
  anchor.code = 2;
  OMXSetFontAnchor(vds, &anchor);
  Text("d", 10, 20);
  anchor.code = 0;
  OMXSetFontAnchor(vds, &anchor);
  // Beyond the page grown by 1000 nothing is written; its edge still is.
  Text("far", 10, 297 + 1000.5);
  Text("edge", -1000, 20);
  // The device keeps 127 characters of a longer font name.
  const std::string longName(200, 'N');
  Font(longName.c_str(), file);
  OMXSetFont(vds, longName.c_str());
  Text("long");
  EXPECT_EQ(std::string(PSGGetPostScriptDevice(vds)->fontName), longName.substr(0, 127));
  OMXSetFont(vds, "Thai");
  // Straight after a consonant the mark is written apart, lowered by 2.40, which is 0.2 of the
  // size 12. With a vowel sign between them, as in the next string, the whole run stays one
  // string.
  Text("\xa1\xe8");          // KO KAI, MAI EK: the mark is lowered
  Text("\xa1\xd4\xe8\xa1");  // KO KAI, SARA I, MAI EK, KO KAI: kept in the run
  OMXSetFont(vds, "Sans\tWestern");
  Text("system");
  // A vector font's glyph is filled with y upward: 0.7 of the size high.
  vds->font = glyphfont::MemoryFont({{'A', {glyphfont::Box(0, 0, 1, 1)}}});
  Text("A", 10, 20);
  const std::string out = Written();
  // "/F" is selected once for all the texts drawn in it, since neither font nor size changes
  // between them. The text in the system font leaves nothing in the document.
  const std::pair<std::string, int> counts[] = {
      {" @gs 10.00 20.00 @m (a \\(b\\) c\\\\) @t @gr\n", 1},
      {"(caf\\351\\012) @t @gr\n", 1},
      {" @gs 10.00 20.00 @m 28.6 @ro (r) @t @gr\n", 1},
      {" @gs 10.00 20.00 @m (\\(c\\)) 1 Justify\n(\\(c\\)) @t @gr\n", 1},
      {"(d) 2 Justify\n(d) @t @gr\n", 1},
      {"far", 0},
      {" @gs -1000.00 20.00 @m (edge) @t @gr\n", 1},
      {"/F 12.00 @sf\n", 1},
      {" @gs 50.00 100.00 @m (\\241) @t (\\350) -2.40 @tone\n @gr\n", 1},
      {"(\\241\\324\\350\\241) @t @gr\n", 1},
      {"10.00 20.00 @m\n18.40 20.00 @l\n18.40 28.40 @l\n10.00 28.40 @l\n", 1},
      {"system", 0},
  };
  for (const auto& [part, n] : counts) EXPECT_EQ(Occurrences(out, part), n) << part << "\n" << out;
}

TEST_F(PSFontsTest, GhostscriptDrawsDownloadedFontsAndTheirLatin1Characters) {
  if (!ghostscript::Available()) GTEST_SKIP() << "no Ghostscript";
  // The same font from each of its two files, re-encoded so that the
  // Latin-1 letter is drawn.
  Font("NimbusSans-Regular", kSegmented, 0);
  OMXSetFontSize(vds, 20);
  OMXSetFont(vds, "NimbusSans-Regular");
  Text("\xc9", 50, 150);
  OMXFlush(vds);
  OMXRedraw(vds);
  // Registers the name again with the other file, so the second page loads its program from there.
  // The font must be set again, because the entry selected before has been released.
  OMXReleaseFontList();
  Font("NimbusSans-Regular", kType1, 0);
  OMXSetFont(vds, "NimbusSans-Regular");
  Text("\xc9", 50, 150);
  // Called to close the document; its text is not needed.
  Written();
  ghostscript::ExpectRuns(path);
  for (int page : {1, 2}) {
    const ghostscript::Picture picture = ghostscript::Render(path, dir.file("page.ppm"), 72, "", page);
    ASSERT_GT(picture.width, 0);
    // The page's units are millimetres: the capital of 20 mm stands from
    // (50, 150), about 13 mm wide and 14 mm tall, its accent above.
    auto inked = [&](double x0, double y0, double x1, double y1) {
      int n = 0;
      for (double y = y0; y < y1; y += 0.5)
        for (double x = x0; x < x1; x += 0.5)
          if (picture.At(x * 2.8346, y * 2.8346)[0] < 128) ++n;
      return n;
    };
    // The letter's body must leave ink. The band from 165 to 170 lies above its capital height of
    // about 164 and catches a letter drawn without its accent; the area from x = 80 must stay
    // empty.
    EXPECT_GT(inked(51, 151, 63, 163), 20) << "page " << page;
    EXPECT_GT(inked(52, 165, 62, 170), 0) << "page " << page;
    EXPECT_EQ(inked(80, 150, 100, 170), 0) << "page " << page;
  }
}

}  // namespace psfonts_test

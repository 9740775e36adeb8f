// The text form of style lists.
#include "base/omxrst/arttext.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/tkvlut.h"
#include "testsupport.h"

namespace arttext_test {

namespace {

// The style system; the lists a test reads are freed after it.
class ArtText : public ::testing::Test {
 protected:
  void SetUp() override { ARTInitSystem(); }
  void TearDown() override {
    // The lists stay alive until here, so styles, colours, names and anchors that a test borrows
    // from them remain valid for all its expectations, even when it reads several lists.
    for (ARTStyleList_t* list : lists_) ARTDestroyStyleList(list);
  }
  // Reads the text (lines split at line feeds); the list is freed with the
  // test.
  ARTStyleList_t* Read(const std::string& text, const char* styleFile = nullptr) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Source only refers to lines and is itself a local, so both must outlive the LSCReadART call
    // that pulls from them. The 0 starts the cursor at the first line, the header.
    Source source{lines, 0};
    ARTStyleList_t* list = LSCReadART(
        [](void* data) -> char* {
          // Each call hands over a fresh malloc'd copy of one line, without its line feed, and
          // moves the cursor on. The fixture keeps no pointer to the copy. A null pointer tells
          // the reader that the text has ended.
          Source* s = static_cast<Source*>(data);
          return s->next < s->lines.size() ? strdup(s->lines[s->next++].c_str()) : nullptr;
        },
        &source, styleFile, "r");
    // A refused text gives nullptr, which is passed on to the test but not kept, so TearDown only
    // sees real lists.
    if (list) lists_.push_back(list);
    return list;
  }
  // Collects what the writer emits by appending each piece as it comes. No separator is added
  // here, so the line feeds the tests look for are the writer's own.
  static std::string Write(const ARTStyleList_t* list, const char* styleFile = nullptr) {
    std::string text;
    LSCWriteART(
        list, [](const char* line, void* data) { *static_cast<std::string*>(data) += line; }, &text, styleFile);
    return text;
  }
  // Here index is the part's position in the style, not a part number from the text. The start
  // value of -1 matches no width a test expects, so a getter that stores nothing shows up as a
  // failure instead of passing for 0.
  static double Width(const ARTStyle_t* style, int index) {
    double width = -1;
    ARTGetStyleParam(style, index, ART_PARAM_WIDTH, &width);
    return width;
  }
  // Gives a pointer the caller must not free, or nullptr when the getter stores none. Tests that
  // read through it first assert that it is set, or rely on the parameter having a default.
  static const OMXColor2_t* Color(const ARTStyle_t* style, int index, int param = ART_PARAM_COLOR) {
    const OMXColor2_t* color = nullptr;
    ARTGetStyleParam(style, index, param, &color);
    return color;
  }

 private:
  // The cursor state behind the read callback. Because lines is a reference, a Source must not
  // outlive the vector it was made from.
  struct Source {
    const std::vector<std::string>& lines;
    size_t next;
  };
  std::vector<ARTStyleList_t*> lists_;
};

// Splits as Read does: the line feeds are dropped, and one at the very end adds no empty line, so
// "a\nb\n" gives two lines.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(ArtText, HeaderVersions) {
  // The three headers cover an older version without a title, one with other words after the
  // number, and one in lower case; none of these may matter to the reader.
  for (const char* header : {"GDBRST 1.0", "GDBRST 2.1 old table", "gdbrst 3.0"}) {
    SCOPED_TRACE(header);
    Warnings warnings;
    // Group -1 needs no Groups section: the style is read without the missing-group warning that
    // an unknown positive group brings.
    ASSERT_NE(Read(std::string(header) + "\nRepcodes\n1, 0, -1, 1010, 3, \"a\"\nEndTable\n"), nullptr);
    EXPECT_TRUE(warnings.seen.empty());
  }
  // The collectors made in the loop are gone by now, so this one starts empty and sees only what
  // the 4.0 header causes.
  Warnings warnings;
  EXPECT_EQ(Read("GDBRST 4.0 Representation Style Table\nEndTable\n"), nullptr);
  // This has to stop the test on failure, because the next line indexes the first warning.
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_TRUE(Has(warnings.seen[0], "GDBRST 4.0")) << warnings.seen[0];
  EXPECT_EQ(Read(""), nullptr);
}

TEST_F(ArtText, StylesPartsGroupsAndRanges) {
  Warnings warnings;
  // A style line holds code, part, group, primitive, priority and name, then an optional range
  // pair. The first one therefore reads as style 10, part 0, group 1, primitive 1010, priority 5,
  // "Highway", range 2 to 5.
  ARTStyleList_t* list = Read(
      "GDBRST 3.0\n"
      "Table \"Roads\"\n"
      "Groups\n"
      "    1, \"Main\"\n"
      "    3, \"Minor\"\n"
      "    1, \"Major\"\n"
      "Repcodes\n"
      "10   ,  0, 1, 1010,     5, \"Highway\", 2, 5\n"
      "10   ,  1, 1,  25,     4, \"ignored\"\n"
      "11   ,  0, 7, 1010,     1, \"Track\"\n"
      "12   ,  0, 7, 1010,     1, \"Path\"\n"
      "# a comment naming group 7 at no cost\n"
      "EndTable\n");
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(ARTGetStyleListName(list), "Roads");
  ARTStyle_t* highway = ARTGetStyleById(list, 10);
  ASSERT_NE(highway, nullptr);
  // The name is taken from the line of part 0. The "ignored" on the line of part 1 is dropped, and
  // the writer puts an empty name there.
  EXPECT_STREQ(highway->name, "Highway");
  ASSERT_EQ(highway->partCount, 2);
  EXPECT_EQ(highway->parts[0]->priority, 5);
  EXPECT_EQ(highway->parts[1]->primitive, 25);
  EXPECT_EQ(highway->rangeLow, 2);
  EXPECT_EQ(highway->rangeHigh, 5);
  // Groups keep ascending order, renamed by a later line, with no nameless
  // placeholder.
  ASSERT_NE(list->groups, nullptr);
  EXPECT_EQ(list->groups->id, 1);
  EXPECT_STREQ(list->groups->name, "Major");
  ASSERT_NE(list->groups->next, nullptr);
  EXPECT_EQ(list->groups->next->id, 3);
  // The look-up table made from the styles files them under group 7, which
  // the list gains with it.
  ASSERT_NE(list->groups->next->next, nullptr);
  EXPECT_EQ(list->groups->next->next->id, 7);
  EXPECT_EQ(list->groups->next->next->next, nullptr);
  // Group 7 is reported once, with the line of its first use, and its
  // styles are made all the same.
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_TRUE(Has(warnings.seen[0], "At Line 10 in ART : Group does not Exist")) << warnings.seen[0];
  EXPECT_EQ(list->readProblems, 1);
  ASSERT_NE(ARTGetStyleById(list, 12), nullptr);
  EXPECT_EQ(ARTGetStyleById(list, 12)->group, 7);
  // Reading fills the list with styles and groups, yet it must not leave it marked as changed.
  EXPECT_EQ(ARTStyleListGetModifiedFlag(list), 0);
  // The range pair comes back on every part line of the style.
  const std::string text = Write(list);
  EXPECT_TRUE(Has(text, "10   ,  0, 1, 1010,     5, \"Highway\",  2,  5\n")) << text;
  EXPECT_TRUE(Has(text, "10   ,  1, 1,  25,     4, \"\",  2,  5\n")) << text;
}

TEST_F(ArtText, ParameterValues) {
  Warnings warnings;
  // The input mixes well-formed pairs with bad ones, several to a line, to show that one bad value
  // costs neither the rest of its line nor the styles after it.
  ARTStyleList_t* list = Read(
      "GDBRST 3.0\n"
      "Repcodes\n"
      "1, 0, -1, 1010, 1, \"pair\"\n"
      "\tWidth       = 0.500000\tColor       = FALSE; RGB ;255;0;0\n"
      "2, 0, -1, 1010, 1, \"numbers\"\n"
      "\tColor       = 12;34;56\tEndStyle    = 2     \n"
      "3, 0, -1, 1010, 1, \"bad space\"\n"
      "\tColor       = TRUE; LAB ;1;2;3\n"
      "4, 0, -1, 1010, 1, \"more bad space\"\n"
      "\tColor       = TRUE; XYZ ;1;2;3\tWidth = 0.25\n"
      "5, 0, -1, 310, 1, \"text\"\n"
      "\tFont        = \"Serif Bold\"\tSize = 7\n"
      "\tAlignment   = 3#12.5\tAlignment   = x#1\n"
      "6, 0, -1, 1010, 1, \"unknown words\"\n"
      "\tNoSuchName = 4 Width\n"
      "EndTable\n");
  ASSERT_NE(list, nullptr);
  const ARTStyle_t* pair = ARTGetStyleById(list, 1);
  EXPECT_DOUBLE_EQ(Width(pair, 0), 0.5);
  ASSERT_NE(Color(pair, 0), nullptr);
  EXPECT_EQ(Color(pair, 0)->space, OMX_RGB);
  EXPECT_EQ(Color(pair, 0)->c.byte[0], 255);
  // The leading FALSE of a colour ends up in word as 0 and TRUE as 1, so "FALSE; RGB ;255;0;0"
  // gives word 0, space RGB and a first byte of 255.
  EXPECT_EQ(Color(pair, 0)->word, 0);

  const ARTStyle_t* numbers = ARTGetStyleById(list, 2);
  // Three bare numbers with neither flag nor space name are taken as RGB with word 0, so
  // "12;34;56" fills bytes 0 to 2 in that order.
  const OMXColor2_t* rgb = Color(numbers, 0);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->space, OMX_RGB);
  EXPECT_EQ(rgb->c.byte[0], 12);
  EXPECT_EQ(rgb->c.byte[1], 34);
  EXPECT_EQ(rgb->c.byte[2], 56);
  EXPECT_EQ(rgb->word, 0);
  // The variable handed to the getter has the type of the parameter asked for: int32_t for an end
  // style, double for a size, a pointer for a text, colour or anchor. A new check has to keep to
  // this pairing.
  int32_t endStyle = -1;
  ARTGetStyleParam(numbers, 0, ART_PARAM_ENDSTYLE, &endStyle);
  EXPECT_EQ(endStyle, 2);

  // An unknown colour space keeps the default, is reported once and
  // counted once; reading the line goes on.
  EXPECT_EQ(Color(ARTGetStyleById(list, 3), 0)->c.byte[0], 0);
  EXPECT_DOUBLE_EQ(Width(ARTGetStyleById(list, 4), 0), 0.25);

  const ARTStyle_t* text = ARTGetStyleById(list, 5);
  const char* font = nullptr;
  ARTGetStyleParam(text, 0, ART_PARAM_FONT, &font);
  EXPECT_STREQ(font, "Serif Bold");
  // A quoted text ends the line's pairs: Size stays at its default.
  double size = 0;
  ARTGetStyleParam(text, 0, ART_PARAM_SIZE, &size);
  EXPECT_DOUBLE_EQ(size, 1);
  const ARTAnchor_t* anchor = nullptr;
  ARTGetStyleParam(text, 0, ART_PARAM_ALIGNMENT, &anchor);
  ASSERT_NE(anchor, nullptr);
  // The text "3#12.5" splits at the # into alignment 3 and value 12.5. The malformed "x#1" later
  // on the same line is reported but leaves this earlier value in place.
  EXPECT_EQ(anchor->alignment, 3);
  EXPECT_DOUBLE_EQ(anchor->value, 12.5);

  // Warnings are sorted by parameter name rather than by position, so that other messages from the
  // same text do not upset the counts.
  std::vector<std::string> badSpace, badAnchor;
  for (const std::string& w : warnings.seen) {
    if (Has(w, "Bad Value type for: Color")) badSpace.push_back(w);
    if (Has(w, "Bad Value type for: Alignment")) badAnchor.push_back(w);
  }
  EXPECT_EQ(badSpace.size(), 1u);
  ASSERT_EQ(badAnchor.size(), 1u);
  // The Alignment line is the 13th: header, Repcodes, two lines for each of styles 1 to 4, then
  // the style line and Font line of style 5.
  EXPECT_TRUE(Has(badAnchor[0], "At Line 13 ")) << badAnchor[0];
  // One for the colour space, one for the malformed anchor; the well-formed
  // anchor counts nothing.
  EXPECT_EQ(list->readProblems, 2);
  // Words that name no parameter of the primitive are passed over.
  EXPECT_DOUBLE_EQ(Width(ARTGetStyleById(list, 6), 0), 0);
}

TEST_F(ArtText, OldRasterPatternAndTranslucentFill) {
  // The primitive 640 is split into two parts on reading, which shifts the later parts of the
  // style by one. The 120 fills check the opacity a style gets when its text gives none.
  ARTStyleList_t* list = Read(
      "GDBRST 3.0\n"
      "Repcodes\n"
      "1, 0, -1, 640, 4, \"pattern\"\n"
      "\tBackColor   = FALSE; RGB ;1;2;3\n"
      "1, 1, -1, 1010, 9, \"\"\n"
      "\tWidth       = 2.000000\n"
      "2, 0, -1, 120, 1, \"translucent\"\n"
      "\tColor       = FALSE; GREY ;9\n"
      "3, 0, -1, 120, 1, \"levelled\"\n"
      "\tOpacity     = 30.000000\n"
      "4, 0, -1, 120, 1, \"no parameters\"\n"
      "EndTable\n");
  ASSERT_NE(list, nullptr);
  const ARTStyle_t* pattern = ARTGetStyleById(list, 1);
  ASSERT_EQ(pattern->partCount, 3);
  EXPECT_STREQ(ARTGetPrimNameById(pattern->parts[0]->primitive), "Raster - Pattern Fill");
  // The pair is made from one line of priority 4: the fill keeps 4 and the pattern takes 5, one
  // above it.
  EXPECT_EQ(pattern->parts[0]->priority, 5);
  EXPECT_STREQ(ARTGetPrimNameById(pattern->parts[1]->primitive), "Raster - Fill");
  EXPECT_EQ(pattern->parts[1]->priority, 4);
  // The background goes to the fill under the pattern.
  ASSERT_NE(Color(pattern, 1), nullptr);
  // BackColor was written on the 640 line, but is found here as the plain Color of part 1. The
  // byte at index 2 is the last number of "1;2;3".
  EXPECT_EQ(Color(pattern, 1)->c.byte[2], 3);
  // Part 1 of the code, after the pair, is the part at index 2.
  EXPECT_DOUBLE_EQ(Width(pattern, 2), 2);

  // A fill that has a parameter line without Opacity gets 50, a stated 30 is kept, and a fill with
  // no parameter line at all stays at 100.
  struct Case {
    int id;
    double opacity;
  } cases[] = {{2, 50}, {3, 30}, {4, 100}};
  for (const Case& c : cases) {
    double opacity = -1;
    ARTGetStyleParam(ARTGetStyleById(list, c.id), 0, ART_PARAM_OPACITY, &opacity);
    EXPECT_DOUBLE_EQ(opacity, c.opacity) << c.id;
  }
}

TEST_F(ArtText, UnitsConvertLengths) {
  // Ground lengths are held in metres and paper lengths in millimetres. A width of 5 stays 5 for
  // GROUND Meter and PAPER MM, becomes 5 / 1000 = 0.005 for GROUND alone, and 5 * 1000 = 5000 for
  // PAPER Meter. In value, 2 stands for metres and 1 for millimetres, which is also what a missing
  // or unrecognised unit word gives.
  struct Case {
    const char* unit;
    int type, value;
    double width;
  } cases[] = {
      {"Unit GROUND Meter\n", 2, 2, 5},   {"Unit GROUND\n", 2, 1, 0.005},        {"Unit PAPER MM\n", 1, 1, 5},
      {"Unit PAPER Meter\n", 1, 2, 5000}, {"Unit GROUND  Meter\n", 2, 1, 0.005},  // a second blank is no "Meter"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    ARTStyleList_t* list =
        Read(std::string("GDBRST 3.0\n") + c.unit + "Repcodes\n1, 0, -1, 1010, 1, \"w\"\n\tWidth = 5\nEndTable\n");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->units.type, c.type);
    EXPECT_EQ(list->units.value, c.value);
    // The scaled widths come from floating-point arithmetic, so they are compared with a tolerance
    // instead of exactly.
    EXPECT_NEAR(Width(ARTGetStyleById(list, 1), 0), c.width, 1e-12);
  }
  // Without its end the table section converts nothing.
  ARTStyleList_t* open = Read("GDBRST 3.0\nUnit GROUND\nRepcodes\n1, 0, -1, 1010, 1, \"w\"\n\tWidth = 5\n");
  EXPECT_DOUBLE_EQ(Width(ARTGetStyleById(open, 1), 0), 5);
}

TEST_F(ArtText, TableWithoutFurtherSectionsGetsDerivedLut) {
  ARTStyleList_t* list = Read("GDBRST 3.0\nRepcodes\n1, 0, -1, 1010, 1, \"a\"\nEndTable\n");
  ASSERT_NE(list, nullptr);
  // A missing colour section means no colours; unlike the look-up table, nothing is made up in its
  // place.
  EXPECT_EQ(ARTCountColor(list), 0);
  ASSERT_NE(list->lut, nullptr);
  // The key of a derived entry is the style's code written as text, so style 1 is found under "1".
  const TKVLutEntry_t* derived = LUTGetEntryByKey(list->lut, "1");
  ASSERT_NE(derived, nullptr) << "the table is made from the styles";
  EXPECT_EQ(derived->repCode, 1);
}

TEST_F(ArtText, ColourTableAndLut) {
  Warnings warnings;
  // The Lut_Table lines are order-dependent. The first LutId has no group yet, and "Group= 2 1" is
  // a subgroup with no main group above it, so both are refused. "Group= 8 0" then opens a main
  // group that takes entry 5, and "Group= 9 1" opens a subgroup that takes entry 6.
  ARTStyleList_t* list = Read(
      "GDBRST 3.0\n"
      "Groups\n"
      "    4, \"Water\"\n"
      "Repcodes\n"
      "1, 0, 4, 1010, 1, \"river\"\n"
      "EndTable\n"
      "Color_Table \"\"\n"
      "  0 TRUE; RGB ;1;2;3\n"
      "# a comment\n"
      "  1 FALSE; CMYK ;4;5;6;7\n"
      "  2 TRUE; HLS ;120.000000;50.000000;25.000000\n"
      "EndTable\n"
      "Lut_Table\n"
      "LutId= 5\n"
      "Entry= 5 1 \"R1\" River \n"
      "Entry= 6 9 \"L9\"  Lake\t \n"
      "Group= 2 1 Orphan\n"
      "Group= 8 0 Waters\n"
      "LutId= 5\n"
      "Group= 9 1 Still\n"
      "LutId= 6\n"
      "EndTable\n");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(ARTCountColor(list), 3);
  // The numbers of a colour land in different members of c: bytes for RGB and CMYK, where CMYK
  // fills a fourth, and reals for HLS. Check space before reading either.
  EXPECT_EQ(ARTGetColor(list, 0)->word, 1);
  EXPECT_EQ(ARTGetColor(list, 1)->space, OMX_CMYK);
  EXPECT_EQ(ARTGetColor(list, 1)->c.byte[3], 7);
  EXPECT_FLOAT_EQ(ARTGetColor(list, 2)->c.real[0], 120);

  ASSERT_NE(list->lut, nullptr);
  // Entries are counted in two places, the key index and the ranges, so only the sum tells how
  // many there are. An entry derived from a style would push it above 2.
  EXPECT_EQ(list->lut->keyIndex->count + list->lut->rangeCount, 2) << "only the entries read";
  ASSERT_NE(LUTGetEntryById(list->lut, 6), nullptr);
  EXPECT_STREQ(LUTGetEntryById(list->lut, 6)->key, "L9");
  // One blank after the quoted key is taken as the separator and the blanks and tabs at the end
  // are cut. The second leading blank belongs to the text, so "  Lake\t " becomes " Lake".
  EXPECT_STREQ(LUTGetEntryById(list->lut, 6)->description, " Lake");
  // An entry with a new code makes its style; filing entries regroups
  // their styles.
  ASSERT_NE(ARTGetStyleById(list, 9), nullptr);
  EXPECT_STREQ(ARTGetStyleById(list, 9)->name, " Lake");
  EXPECT_EQ(ARTGetStyleById(list, 9)->group, 9);
  // Style 1 was read with group 4, but its entry 5 was filed under look-up group 8, and the
  // look-up group wins. Style 9 follows entry 6 into group 9 in the same way.
  EXPECT_EQ(ARTGetStyleById(list, 1)->group, 8);
  const TKVLutGroup_t* waters = list->lut->groups;
  ASSERT_NE(waters, nullptr);
  EXPECT_EQ(waters->id, 8);
  ASSERT_NE(waters->next, nullptr);
  EXPECT_EQ(waters->next->id, 9);
  EXPECT_EQ(waters->next->subGroup, 1);
  EXPECT_EQ(waters->next->next, nullptr);
  // The lines before any group are refused, each with a warning.
  int refused = 0;
  for (const std::string& w : warnings.seen)
    if (Has(w, "No group read before")) ++refused;
  EXPECT_EQ(refused, 2);
  // Creating style 9 and regrouping style 1 were side effects of reading, so neither the look-up
  // table nor the list may count as modified.
  EXPECT_EQ(LUTGetModifiedFlag(list->lut), 0);
  EXPECT_EQ(ARTStyleListGetModifiedFlag(list), 0);
}

TEST_F(ArtText, BadColourLinesEndTheColourTable) {
  Warnings warnings;
  ARTStyleList_t* list = Read(
      "GDBRST 3.0\nEndTable\nColor_Table \"\"\n  0 TRUE; RGB ;1;2;3\n  1 TRUE; PALETTE ;1;2\n  2 TRUE; RGB ;1;2;3\n"
      "EndTable\n");
  ASSERT_NE(list, nullptr);
  // Colour 0 was read before the bad line and is kept. Colour 2 is well formed but comes after it,
  // and so is not taken.
  EXPECT_EQ(ARTCountColor(list), 1);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_TRUE(Has(warnings.seen[0], "At Line 5 in ART : Bad Value type for: Color Table")) << warnings.seen[0];
  EXPECT_EQ(list->readProblems, 1);

  // An RGB colour with two of its three numbers ends the table just as an unknown space does, so
  // the good GREY line below it is not read either.
  ARTStyleList_t* shortLine = Read("GDBRST 3.0\nEndTable\nColor_Table\n  0 TRUE; RGB ;1;2\n  1 TRUE; GREY ;1\n");
  EXPECT_EQ(ARTCountColor(shortLine), 0);
}

TEST_F(ArtText, LongLinesAndOddWords) {
  Warnings warnings;
  // At 102400 characters the name is far longer than an ordinary line. It is checked by length
  // below, so a reader that cuts lines at a fixed size would fail.
  const std::string longName(100 * 1024, 'n');
  ARTStyleList_t* list = Read("GDBRST 3.0\nTable \"" + longName +
                              "\"\nRepcodes\n1, 0, -1, 1010, 1, \"a\"\n\tWidth = 1.5 " + std::string(100 * 1024, 'x') +
                              "\n2, 0, -1, 310, 1, \"t\"\n\tFont = \n"
                              "3, 0, -1, 9999, 1, \"unknown primitive\"\n\tWidth = 4\n"
                              "4, 0, -1, 1010\n\tWidth = 4\n"
                              "5, 0, -1, 1010, 1, \"width without value\"\n\tWidth\n"
                              "EndTable\n");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::strlen(ARTGetStyleListName(list)), longName.size());
  // The value in front of the 100 KB stray word must still be read.
  EXPECT_DOUBLE_EQ(Width(ARTGetStyleById(list, 1), 0), 1.5);
  // An unknown primitive is read as the old raster pair, once reported.
  const ARTStyle_t* unknown = ARTGetStyleById(list, 3);
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->partCount, 2);
  // The line of style 4 stops after the primitive, without priority and name, and makes no style.
  // The Width line below it must do no harm either.
  EXPECT_EQ(ARTGetStyleById(list, 4), nullptr);
  bool noValue = false, primitive = false, missing = false;
  // The flags gather over all warnings, so the test depends neither on their order nor on how many
  // others there are.
  for (const std::string& w : warnings.seen) {
    noValue |= Has(w, "No Value for Font");
    primitive |= Has(w, "Primitive 9999 does not Exist");
    missing |= Has(w, "Missing Value for Width");
  }
  EXPECT_TRUE(noValue);
  EXPECT_TRUE(primitive);
  EXPECT_TRUE(missing);
  // No value and the unknown primitive count; a missing value does not.
  EXPECT_EQ(list->readProblems, 2);
}

// The files a list links, in their order.
std::vector<std::string> Linked(const ARTStyleList_t* list) {
  // The names come back as the list stores them, which for opened files is the full path and not
  // the short name in the text.
  std::vector<std::string> names;
  for (int i = 0; i < list->symbolCount; ++i) names.push_back(list->symbols[i].fileName);
  return names;
}

TEST_F(ArtText, SymbolFilesResolveBesideTheStyleFileThenInstallation) {
  TempDir dir;
  // No file is created under this name. The text comes from the callback, and the path only tells
  // the reader which folder to search first.
  const std::string styles = dir.file("maps/roads.rst");
  // The order matters: mkdir makes no missing parents, so home has to come before home/etc.
  for (const char* folder : {"maps", "home", "home/etc"}) ASSERT_EQ(mkdir(dir.file(folder).c_str(), 0755), 0);
  IDBRegister();
  for (const char* file : {"maps/near.sym", "home/etc/shared.sym"}) {
    // The list serves only to create the data set. It is destroyed at once, leaving just the file
    // on disk for the reader to find.
    ARTStyleList_t* maker = ARTAllocStyleList();
    ASSERT_EQ(ARTCreateSymbolDataSet(maker, dir.file(file).c_str(), GDB_FORMAT_NATIVE), 1) << file;
    ARTDestroyStyleList(maker);
  }
  // The home directory is a setting outside the list and would outlast this test, so the former
  // value is kept here and put back at the end.
  const std::string formerHome = IMPMunge("$(ZYQHOME)");
  IMPSetZYQHome(dir.file("home").c_str());
  Warnings warnings;
  ARTStyleList_t* list = Read(
      "GDBRST 3.0\nSymbols \"near.sym\"\nSymbols \"shared.sym\"\nSymbols \"gone.sym\"\nSymbols \"gone2.sym\"\n"
      "Repcodes\n1, 0, -1, 1200, 1, \"p\"\n\tSymbolId = 7;1\n2, 0, -1, 1200, 1, \"q\"\n\tSymbolId = 8\n"
      "EndTable\n",
      styles.c_str());
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> opened = Linked(list);
  // Of the four names two resolve: near.sym in maps beside the style file, shared.sym in etc under
  // the home directory. The two others are found in neither place and are left out of the list, so
  // they take up no position.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], dir.file("maps/near.sym"));
  EXPECT_EQ(opened[1], dir.file("home/etc/shared.sym"));
  // Two files are missing but only the first, gone.sym, is reported and counted.
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_TRUE(Has(warnings.seen[0], "Unable to access symbol file 'gone.sym'")) << warnings.seen[0];
  EXPECT_EQ(list->readProblems, 1);
  const ARTSymbolStruct_t* symbol = nullptr;
  ARTGetStyleParam(ARTGetStyleById(list, 1), 0, ART_PARAM_SYMBOLID, &symbol);
  ASSERT_NE(symbol, nullptr);
  // In "7;1" the 7 is the symbol and the 1 the position of its file in the linked files, counted
  // from 0, hence shared.sym. The bare 8 of style 2 falls back to position 0, near.sym, and is
  // written out as "8;0".
  EXPECT_EQ(symbol->id, 7);
  EXPECT_STREQ(symbol->fileName, dir.file("home/etc/shared.sym").c_str());
  ARTGetStyleParam(ARTGetStyleById(list, 2), 0, ART_PARAM_SYMBOLID, &symbol);
  EXPECT_STREQ(symbol->fileName, dir.file("maps/near.sym").c_str());

  // Written back, the names are relative to the style file or the
  // installation, and the symbols name their file's position.
  const std::string text = Write(list, styles.c_str());
  EXPECT_TRUE(Has(text, "Symbols \"near.sym\"\nSymbols \"shared.sym\"\n")) << text;
  EXPECT_TRUE(Has(text, "SymbolId    = 7;1")) << text;
  EXPECT_TRUE(Has(text, "SymbolId    = 8;0")) << text;

  // Without a style file name nothing is opened.
  ARTStyleList_t* unnamed = Read("GDBRST 3.0\nSymbols \"near.sym\"\nEndTable\n");
  ASSERT_NE(unnamed, nullptr);
  EXPECT_TRUE(Linked(unnamed).empty());
  IMPSetZYQHome(formerHome.c_str());
}

TEST_F(ArtText, WrittenTextReadsBackTheSame) {
  // The source is deliberately laid out differently from what the writer produces, with several
  // pairs to a line and style 20 ahead of 7. It can therefore not be compared with the output
  // directly.
  const std::string source =
      "GDBRST 3.0\n"
      "Table \"Survey\"\n"
      "Unit GROUND Meter\n"
      "Type CLS\n"
      "Classification 3 \"by height\" 1, 2, 3\n"
      "Groups\n"
      "    2, \"Lines\"\n"
      "    5, \"Text\"\n"
      "Repcodes\n"
      "20, 0, 2, 1010, 3, \"Fence\", 1, 4\n"
      "\tWidth = 0.25 Color = TRUE; CMYK ;1;2;3;4 EndStyle = 1 JoinStyle = 2 Distance-From-Axis = 1.5\n"
      "20, 1, 2, 25, 2, \"\"\n"
      "\tDash-Length = 4 Space-Length = 1.5 Offset = 0.5 Width = 2\n"
      "7, 0, 5, 310, 1, \"Label\"\n"
      "\tFont = \"Sans\"\n"
      "\tSize = 2.5 Alignment = 3#5000 Color = FALSE; HLS ;10;20;30\n"
      "8, 0, 5, 1200, 1, \"Mark\"\n"
      "\tSymbolId = 4;-1 Scale = 3\n"
      "EndTable\n"
      "Color_Table \"\"\n"
      "  0 TRUE; GREY ;7\n"
      "  1 FALSE; PANTONE ;3;4;0.500000;0.250000\n"
      "EndTable\n"
      "Lut_Table\n"
      "Entry= 1 20 \"F\" Fence \n"
      "Entry= 2 7 \"L\" Label \n"
      "Group= 2 0 Lines\n"
      "LutId= 1\n"
      "Group= 3 1 Labels\n"
      "LutId= 2\n"
      "EndTable\n";
  ARTStyleList_t* first = Read(source);
  ASSERT_NE(first, nullptr);
  const std::string written = Write(first);
  ARTStyleList_t* second = Read(written);
  ASSERT_NE(second, nullptr);
  // The comparison is between two writings with a read in between: whatever the first writing
  // loses or garbles on the way back in shows as a difference in the second.
  const std::string again = Write(second);
  std::vector<std::string> a = LinesOf(written), b = LinesOf(again);
  // Equal sizes are required before the loop, which uses one index for both vectors.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].rfind("#Created by ", 0) != 0) {
      // The "#Created by " line is exempt, since it describes the writing itself and not the list.
      EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
    }

  // The layout a reader of the file relies on.
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a[0], "GDBRST 3.0 Representation Style Table");
  EXPECT_EQ(a[1].rfind("#Created by ", 0), 0u);
  EXPECT_EQ(a[2], "#Available primitive functions:");
  int listed = 0;
  // A primitive line has its number padded so that " - " starts at index 6, as in "#1010  - Line -
  // Solid". The length test comes first because substr throws when its start lies past the end of
  // a short line.
  for (const std::string& line : a)
    if (line.size() > 9 && line[0] == '#' && line.substr(6, 3) == " - ") ++listed;
  int registered = 0;
  // The array ends at an entry with id 0, which is not counted; the test of p covers there being
  // no array.
  for (const ARTPrimitiveDeclr_t* p = ARTGetPrimitivesArray(); p && p->id != 0; ++p) ++registered;
  EXPECT_EQ(listed, registered);
  const std::string text = written;
  // Most fragments span several lines, so they pin the order and spacing as well as the values.
  // Style 7 must follow Repcodes directly, although the source gives 20 first.
  for (const char* part :
       {"\n#1010  - Line - Solid\n",
        "\nTable \"Survey\"\nUnit GROUND Meter\nType CLS\nClassification 3 \"by height\" 1, 2, 3\n",
        // Filed under the look-up group 3, the label's style is in group 3.
        "Groups \n    2, \"Lines\"\n    5, \"Text\"\nRepcodes\n7    ,  0, 3, 310,     1, \"Label\"\n",
        // Values two to a line; a colour or a text closes its line.
        "\tColor       = FALSE; HLS ;10.000000;20.000000;30.000000\n"
        "\tSize        = 2.500000\tFont        = \"Sans\"\n\tAlignment   = 3#0.000100\n",
        "\tScale       = 3.000000\tSymbolId    = 4;-1\n",
        "20   ,  0, 2, 1010,     3, \"Fence\",  1,  4\n"
        "\tWidth       = 0.250000\tEndStyle    = 1     \n"
        "\tJoinStyle   = 2     \tColor       = TRUE; CMYK ;1;2;3;4\n\tDistance-From-Axis= 1.500000\n"
        "20   ,  1, 2,  25,     2, \"\",  1,  4\n",
        "EndTable\nColor_Table \"\"\n  0 TRUE; GREY ;7\n  1 FALSE; PANTONE ;3;4;0.500000;0.250000\nEndTable\n"
        "Lut_Table\nEntry= 1 20 \"F\" Fence \nEntry= 2 7 \"L\" Label \nGroup= 2 0 Lines\nLutId= 1\n"
        "Group= 3 1 Labels\nLutId= 2\nEndTable\n"})
    EXPECT_TRUE(Has(text, part)) << part << "\n---\n" << text;
}

}  // namespace arttext_test

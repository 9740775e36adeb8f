// The PostScript page writer: the mapping after opening, procedures
// defined once, clamped grey, orientation, invalid requests, and texts
// with PostScript's special characters read back through Ghostscript.
#include "base/raster/psi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace psi_test {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PSITest, OpenMapsTheLetterPage) {
  PSIState s;
  const std::string out = WrittenText([&](FILE* f) { PSIOpen(f, "tester", &s); });
  const std::vector<std::string> lines = TextLines(out);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
  EXPECT_EQ(lines[1].rfind("%%Date: ", 0), 0u);
  EXPECT_EQ(lines[2], "%%Creator: tester");
  EXPECT_EQ(lines[3], "%%EndProlog");
  EXPECT_EQ(lines[5], "%%EndSetup");
  EXPECT_EQ(lines[6], "/psi_fontname (Times-Roman) def");
  EXPECT_EQ(lines[9], "0 792 moveto");
  EXPECT_EQ(PSIDeviceX(0, &s), 0);
  EXPECT_EQ(PSIDeviceY(0, &s), 792);
  EXPECT_EQ(PSIDeviceX(612, &s), 612);
  EXPECT_EQ(PSIDeviceY(792, &s), 0);
}

TEST(PSITest, SettingsAndProceduresOncePerOutput) {
  PSIState s;
  const std::string out = WrittenText([&](FILE* f) {
    PSIOpen(f, "t", &s);
    PSISetFontType(1, nullptr, &s);
    PSISetFontType(8, nullptr, &s);
    PSISetGrey(1.5, &s);
    PSISetGrey(-0.2, &s);
    PSIMoveTo(700, 10, &s);  // outside the user window
    PSISetPageOrient(1, &s);
    PSISetPageOrient(1, &s);
    PSISetFontType(11, nullptr, &s);
    PSISetFontType(12, "Evil) show /x", &s);
    PSISetPageOrient(0, &s);
    PSIEmitEllipse(100, 100, 20, 10, &s);
    PSIEmitEllipse(200, 100, 20, 10, &s);
  });
  EXPECT_EQ(Count(out, "% ----- Define cf procedure -----"), 1);
  EXPECT_EQ(Count(out, "/Times-Bold cf\n"), 1);
  EXPECT_EQ(Count(out, "/Courier cf\n"), 1);
  EXPECT_EQ(Count(out, "1.00 setgray\n"), 1);
  EXPECT_EQ(Count(out, "0.00 setgray\n"), 1);
  EXPECT_EQ(Count(out, "moveto\n"), 1);  // only the one of opening
  EXPECT_EQ(Count(out, "612 0 translate\n90 rotate\n"), 1);
  EXPECT_EQ(Count(out, "-90 rotate\n-612 0 translate\n"), 1);
  EXPECT_EQ(Count(out, "% ERROR: PSISetFontType() -- Invalid nFontType\n"), 1);
  EXPECT_EQ(Count(out, "/Evilshowx cf\n"), 1);
  EXPECT_EQ(Count(out, "% ----- Define elp procedure -----"), 1);
  EXPECT_EQ(s.nFontType, 12);
  EXPECT_EQ(s.nPageOrient, 0);
  EXPECT_EQ(s.currentX, 0);
}

// Parentheses and backslashes print as given: Ghostscript's text output of
// the page holds them.
TEST(PSITest, TextsPrintAsGiven) {
  int status = 0;
  CommandOutput("command -v gs >/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  TempDir dir;
  const std::string path = dir.file("text.eps");
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  PSIState s;
  PSIOpen(f, "t", &s);
  PSISetFontType(4, nullptr, &s);
  PSISetFontSize(14, &s);
  PSIMoveTo(100, 100, &s);
  PSIEmitText("a(b)c\\d", &s);
  PSIEmitTextCentered("(centred) \\ )(", 100, 500, 200, &s);
  PSIEmitTextBox("box)", 100, 300, 200, 30, &s);
  PSIShowPage(&s);
  std::fclose(f);
  const std::string text =
      CommandOutput("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- " + ShellWord(path));
  EXPECT_NE(text.find("a(b)c\\d"), std::string::npos) << text;
  EXPECT_NE(text.find("(centred) \\ )("), std::string::npos) << text;
  EXPECT_NE(text.find("box)"), std::string::npos) << text;
}

}  // namespace psi_test

// The PostScript page writer: the mapping after opening, procedures
// defined once, clamped grey, orientation, invalid requests, and texts
// with PostScript's special characters read back through Ghostscript.
#include "base/raster/psi.h"

#include <gtest/gtest.h>

#include <cstring>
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
    PSIEmitBitmap(&s);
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
  // A bitmap is not drawn: the page says so in a comment and ends there.
  EXPECT_EQ(out.substr(out.size() - 48), "% ERROR: PSIEmitBitmap() -- Not yet implemented\n");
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

// Shapes drawn through a mapped window land where the mapping puts them
// on a page that Ghostscript renders as PNG, a bitmap request (a comment)
// in between.
TEST(PSITest, MappedShapesRenderWhereTheyAreDrawn) {
  int status = 0;
  CommandOutput("command -v gs >/dev/null && command -v pngtopnm >/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "Ghostscript (gs) or netpbm's pngtopnm is not installed";
  TempDir dir;
  const std::string eps = dir.file("shapes.eps"), png = dir.file("shapes.png");
  FILE* f = std::fopen(eps.c_str(), "w");
  ASSERT_NE(f, nullptr);
  PSIState s;
  PSIOpen(f, "t", &s);
  // One inch in from the top-left corner, 6.5 x 9 inches for 100 x 100
  // units: 4.68 and 6.48 points a unit.
  PSIOutputWindow(1, 1, 7.5, 10, &s);
  PSIUserCoordinates(0, 0, 100, 100, &s);
  PSIEmitFilledRectangle(10, 10, 20, 10, 0.0, &s);
  PSIEmitBitmap(&s);
  PSIEmitFilledEllipse(70, 60, 20, 10, 0.5, &s);
  PSIShowPage(&s);
  std::fclose(f);
  CommandOutput("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r72 -g612x792 -sOutputFile=" + ShellWord(png) + " " +
                    ShellWord(eps),
                &status);
  ASSERT_EQ(status, 0);
  const std::string image = CommandOutput("pngtopnm " + ShellWord(png));
  const char* head = "P6\n612 792\n255\n";
  ASSERT_EQ(image.rfind(head, 0), 0u) << image.substr(0, 20);
  ASSERT_EQ(image.size(), std::strlen(head) + 612 * 792 * 3);
  const auto grey = [&](int x, int y) {
    return static_cast<int>(static_cast<unsigned char>(image[std::strlen(head) + (y * 612 + x) * 3]));
  };
  // The rectangle covers device x 118 to 212 and y 590 to 655 (rows 137
  // to 202 from the top); the ellipse is centred on (399, 461) with radii
  // 46.8 and 32.4.
  struct Probe {
    int x, y, low, high;
  } probes[] = {{165, 170, 0, 10},    {110, 170, 245, 255}, {220, 170, 245, 255}, {165, 130, 245, 255},
                {165, 210, 245, 255}, {399, 461, 117, 138}, {439, 461, 117, 138}, {399, 501, 245, 255}};
  for (const Probe& p : probes) {
    EXPECT_GE(grey(p.x, p.y), p.low) << p.x << "," << p.y;
    EXPECT_LE(grey(p.x, p.y), p.high) << p.x << "," << p.y;
  }
}

}  // namespace psi_test

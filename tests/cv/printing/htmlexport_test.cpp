// The web publishing format on the started program's sample map: the
// rules of its caption and size fields, the page and its picture read by
// outside readers, the Letter page scale and TIFF refused.
#include "cv/printing/htmlexport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace htmlexport_test {

namespace {

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";
// Preferences the started program reads. The caption test expects the text as the default title,
// and the text wrapped in a link to the address as the default subtitle.
const char* kCredit = "WebPageCreditText: Made here\nWebPageCreditAddress: https://example.invalid/maps\n";

// Looks the window up afresh on each call and gives null while the program or its project is
// absent, or when the view window is of another type. That makes it usable as a polling condition
// while the program is still starting.
TYRNViewWindow* Viewer() {
  TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

// Gives null when the start fails or the wait runs out, so each test asserts on the result before
// using it. The wait needs the map and the view as well as the window, because the tests use both
// without checking them again.
TYRNViewWindow* Started(const TempDir& dir) {
  unsetenv("DISPLAY");
  const std::string prefs = std::string("DefaultEnhancement: 1\n") + kCredit;
  if (!programstart::StartLikeTheProgram(dir, prefs.c_str(), kSample)) return nullptr;
  if (!programstart::PumpUntil([] { return Viewer() && Viewer()->GetMap() && Viewer()->GetView(); })) return nullptr;
  return Viewer();
}

// The page as python's HTML parser reads it: title, the two headings and
// the picture reference, one a line, and whether the picture exists.
std::string Parsed(const TempDir& dir, const std::string& page) {
  // The parser's tag changes only at a start tag, so the line break after a closing H1 still
  // counts as heading text; the strip() test drops it. The quoted page path is pasted in as a
  // Python string, so it has to be valid as one too.
  const std::string script =
      "import html.parser, os\n"
      "class P(html.parser.HTMLParser):\n"
      "  def __init__(s):\n"
      "    super().__init__(); s.tag = ''; s.out = []\n"
      "  def handle_starttag(s, tag, attrs):\n"
      "    s.tag = tag\n"
      "    if tag == 'img':\n"
      "      src = dict(attrs)['src']\n"
      "      s.out.append('img ' + os.path.basename(src) + ' ' + str(os.path.exists(src)))\n"
      "  def handle_data(s, data):\n"
      "    if s.tag in ('title', 'h1') and data.strip(): s.out.append(s.tag + ' ' + data)\n"
      "p = P()\n"
      "p.feed(open(" +
      ShellWord(page) +
      ").read())\n"
      "print('|'.join(p.out))\n";
  const std::string file = dir.file("parse.py");
  WriteFile(file, script);
  return CommandOutput("python3 " + ShellWord(file));
}

}  // namespace

TEST(HTMLExport, CaptionAndSizeFieldsTakeTheirDefaults) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNViewWindow* window = Started(dir);
    ASSERT_NE(window, nullptr);
    auto* html = new TKVExportHTML(window->GetWorkingArea(), window);
    // These strings must outlive the captions table below, which keeps pointers into them.
    const std::string title = "Made here", subTitle = "<A HREF='https://example.invalid/maps'>Made here</A>";
    EXPECT_EQ(html->GetTitleField()->GetText(), title);
    EXPECT_EQ(html->GetSubTitleField()->GetText(), subTitle);
    EXPECT_EQ(html->GetFixResolution()->GetPressed(), 1);
    EXPECT_EQ(html->GetDefaultPixels(), window->GetView()->GetViewportXSize());

    // A caption with a digit in it is replaced alone: "Rainfall 2026" goes while "Counties" stays.
    // An empty caption, on either side, puts both defaults back. A percent sign is ordinary text
    // and is kept.
    struct Case {
      const char *title, *subTitle, *wantTitle, *wantSubTitle;
    } captions[] = {
        {"Rainfall 2026", "Counties", title.c_str(), "Counties"}, {"Rainfall", "Sheet 3", "Rainfall", subTitle.c_str()},
        {"Rainfall", "", title.c_str(), subTitle.c_str()},        {"", "Counties", title.c_str(), subTitle.c_str()},
        {"Rain % cover", "Counties", "Rain % cover", "Counties"},
    };
    // Both fields are set again for each case, because the check before may have rewritten either
    // of them.
    for (const Case& c : captions) {
      html->GetTitleField()->SetText(c.title, 0);
      html->GetSubTitleField()->SetText(c.subTitle, 0);
      html->CheckCaptions();
      // Both sides are plain char pointers, so the texts have to be compared as C strings;
      // EXPECT_EQ would compare addresses.
      EXPECT_STREQ(html->GetTitleField()->GetText(), c.wantTitle) << c.title << " / " << c.subTitle;
      EXPECT_STREQ(html->GetSubTitleField()->GetText(), c.wantSubTitle) << c.title << " / " << c.subTitle;
    }

    // Read before any typing, as the values that refused entries must fall back to.
    const std::string pixels = std::to_string(html->GetDefaultPixels());
    const std::string lines = std::to_string(html->GetDefaultLines());
    // Each field is judged on its own: "12a" by "300" gives the default width but keeps 300 lines.
    // Trailing letters, an empty field and the number 1 are all refused.
    struct Size {
      const char *pixels, *lines;
      std::string wantPixels, wantLines;
    } sizes[] = {
        {"12a", "300", pixels, "300"}, {"400", "3x", "400", lines},  {"1", "300", pixels, lines},
        {"", "300", pixels, lines},    {"400", "300", "400", "300"},
    };
    for (const Size& s : sizes) {
      html->GetPixelsField()->SetText(s.pixels, 0);
      html->GetLinesField()->SetText(s.lines, 0);
      html->CheckSize();
      EXPECT_EQ(html->GetPixelsField()->GetText(), s.wantPixels) << s.pixels << " x " << s.lines;
      EXPECT_EQ(html->GetLinesField()->GetText(), s.wantLines) << s.pixels << " x " << s.lines;
    }
    // The last case left a valid 400 in the width field, so the reset has to replace an accepted
    // entry, not just a bad one.
    html->ResetDefault();
    EXPECT_EQ(html->GetPixelsField()->GetText(), pixels);

    // Only "User specified" lets the size be typed.
    EXPECT_EQ(html->GetUserArea()->GetSensitive(), 0);
    html->GetModes()->SetSelection(TKVExportHTML::kUserSpecified, 1, 0);
    EXPECT_EQ(html->GetUserArea()->GetSensitive(), 1);
    html->GetModes()->SetSelection(TKVExportHTML::kPageSize, 1, 0);
    EXPECT_EQ(html->GetUserArea()->GetSensitive(), 0);
    delete html;
  });
}

TEST(HTMLExport, APageWithItsJPEGPictureReadByOutsideReaders) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNViewWindow* window = Started(dir);
    ASSERT_NE(window, nullptr);
    auto* html = new TKVExportHTML(window->GetWorkingArea(), window);
    html->GetTitleField()->SetText("Rain % cover", 0);
    html->GetSubTitleField()->SetText("Counties & towns", 0);
    // Export is given only the page's name; the picture is expected beside it with the extension
    // changed to .jpg. The space in the name also tests the quoting on the way to the outside
    // readers.
    const std::string page = dir.file("rain page.htm"), picture = dir.file("rain page.jpg");
    // A file already under the picture's name must be replaced; gdalinfo would not find a JPEG in
    // this text.
    WriteFile(picture, "an older picture");
    ASSERT_EQ(html->Export(page.c_str()), 1);
    // Compared byte for byte: the title has a line break before its closing tag, the picture is
    // named by its full path, the ampersand is written as typed, and nothing follows the last tag.
    EXPECT_EQ(ReadFile(page),
              "<HTML>\n<HEAD><TITLE>Rain % cover\n</TITLE></HEAD>\n<BODY>\n<DIV align='center'>\n"
              "<H1>Rain % cover</H1>\n<IMG SRC='" +
                  picture + "'>\n<H1>Counties & towns</H1>\n</DIV>\n</BODY>\n</HTML>");
    EXPECT_EQ(Parsed(dir, page), "title Rain % cover\n|h1 Rain % cover|img rain page.jpg True|h1 Counties & towns\n");
    // Print screen: the picture is what the view shows.
    const XOMRect shown = window->GetView()->GetViewport();
    const std::string info = CommandOutput("gdalinfo " + ShellWord(picture));
    EXPECT_NE(info.find("Driver: JPEG"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is " + std::to_string(shown.width) + ", " + std::to_string(shown.height)),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Band 3 "), std::string::npos) << info;
    // The sample image is drawn: the picture is not one flat colour.
    const std::string spread = GdalPython(
        dir, "d = gdal.Open(" + ShellWord(picture) + ")\nprint(len(set(d.GetRasterBand(2).ReadRaster())) > 8)\n");
    // True means more than eight different byte values in the second band.
    EXPECT_EQ(spread, "True\n");

    // A picture that cannot be deleted: neither picture nor page.
    const std::string blocked = dir.file("blocked.jpg");
    // A directory with a file in it cannot be removed by a plain delete, whatever rights the test
    // runs with.
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    WriteFile(blocked + "/inside", "x");
    EXPECT_EQ(html->Export(dir.file("blocked.htm").c_str()), 0);
    EXPECT_NE(access(dir.file("blocked.htm").c_str(), F_OK), 0);

    // User specified without a fixed resolution: the view scaled to fit.
    html->GetModes()->SetSelection(TKVExportHTML::kUserSpecified, 1, 0);
    html->GetFixResolution()->SetPressed(0, 0);
    html->GetPixelsField()->SetText(std::to_string(shown.width / 2).c_str(), 0);
    // Half the width but the full height is typed, so the width decides the scale. A view of 600
    // by 400 with 300 by 400 typed gives 300 by 200, which is why the rows expected below are half
    // the height and not the number typed.
    html->GetLinesField()->SetText(std::to_string(shown.height).c_str(), 0);
    const TKVRasterParams_t* p = html->GetRasterParameters();
    EXPECT_NEAR(p->pixels, shown.width / 2, 1);
    EXPECT_NEAR(p->rows, shown.height / 2, 1);
    EXPECT_EQ(p->bandRows % 8, 0);

    // TIFF has no writer here: it says so and writes neither file.
    html->GetPictureMenu()->SetSelection(TKVExportHTML::kPictureTIFF, 0, 0);
    // The older file shows that the refusal comes before the old picture is touched, unlike the
    // JPEG export above, which replaces it.
    const std::string tiffPage = dir.file("tiff.htm"), olderTiff = dir.file("tiff.tif");
    WriteFile(olderTiff, "an older picture");
    {
      Warnings warned;
      EXPECT_EQ(html->Export(tiffPage.c_str()), 0);
      // Asserted, not just expected, because the next line reads the first warning.
      ASSERT_EQ(warned.seen.size(), 1u);
      EXPECT_NE(warned.seen[0].find("Unable to find TIFF support"), std::string::npos) << warned.seen[0];
    }
    EXPECT_NE(access(tiffPage.c_str(), F_OK), 0);
    EXPECT_EQ(ReadFile(olderTiff), "an older picture");
    delete html;
  });
}

// A tabloid sheet in view, fitted on a Letter page: the smaller of the two
// scales, 0.5.
TEST(HTMLExport, PageSizeFitsTheMapOnALetterPage) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNViewWindow* window = Started(dir);
    ASSERT_NE(window, nullptr);
    TYRNMap* map = window->GetMap();
    // In millimetres, 17 by 11 inches. Letter is 215.9 by 279.4, so the scales are 215.9 / 431.8 =
    // 0.5 across and 279.4 / 279.4 = 1 down.
    map->SetPaperSize(0, 0, 431.8, 279.4);
    programstart::Settle();
    TYRNWUXView* view = window->GetView();
    // The view shows 20 mm beyond the paper on every side; the sizes expected below are half the
    // paper alone, without that margin.
    view->SetPaperViewport(-20, -20, 431.8 + 40, 279.4 + 40);
    programstart::Settle();
    auto* html = new TKVExportHTML(window->GetWorkingArea(), window);
    html->GetModes()->SetSelection(TKVExportHTML::kPageSize, 1, 0);
    const TKVRasterParams_t* p = html->GetRasterParameters();
    EXPECT_NEAR(p->paperWidth, 215.9, 1e-9);
    EXPECT_NEAR(p->paperHeight, 139.7, 1e-9);
    EXPECT_EQ(p->resolution, 72);
    // 215.9 mm is 8.5 inches, 612 pixels at 72 to the inch, raised to the next multiple of 8.
    EXPECT_EQ(p->rasterWidth, 616);
    EXPECT_EQ(p->rasterHeight, 400);  // 396 raised to a multiple of 8
    ASSERT_NE(p->region, nullptr);
    // One band holds all the rows of the region, so the picture is drawn in a single pass.
    EXPECT_EQ(p->bandRows, p->region[3]);
    const std::string page = dir.file("tabloid.htm");
    ASSERT_EQ(html->Export(page.c_str()), 1);
    const std::string info = CommandOutput("gdalinfo " + ShellWord(dir.file("tabloid.jpg")));
    // The file has the region's width and height, which are checked here instead of the padded
    // raster's 616 by 400. The parameters are read again after the export, so they have to outlast
    // that call.
    EXPECT_NE(info.find("Size is " + std::to_string(p->region[2]) + ", " + std::to_string(p->region[3])),
              std::string::npos)
        << info;
    delete html;
  });
}

}  // namespace htmlexport_test

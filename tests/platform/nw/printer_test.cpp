// The file printers: what their DCs answer and what lands on the paper,
// read back by Ghostscript and Poppler rather than by our own code.
#include <cups/cups.h>
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nwfixture.h"
#include "platform/nw/nwprint.h"
#include "printserver.h"

namespace printer_test {

namespace {

// The machine's print server is never asked: the tests' server is a
// socket that does not exist.
class PrinterTest : public NwTest {
 public:
  static void SetUpTestSuite() {
    std::string none = std::string(::testing::TempDir()) + "no-print-server.sock";
    setenv("CUPS_SERVER", none.c_str(), 1);
  }
};

// The window layer's tests link without the base library, so they keep
// their own small file helpers.
struct Folder {
  std::string path;
  Folder() {
    std::string t = std::string(::testing::TempDir()) + "nwprint-XXXXXX";
    path = mkdtemp(&t[0]) ? t : "";
  }
  ~Folder() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a command printed; *status gets its exit status.
std::string Run(const std::string& command, int* status) { return TestPrintServer::Run(command, status); }

struct Page {
  int w = 0, h = 0;
  std::string rgb;
  // The colour at a pixel, 0xRRGGBB.
  uint32_t At(int x, int y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + ((size_t)y * w + x) * 3;
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
  }
};

// The pages of one or more binary PPM files.
std::vector<Page> ReadPpm(const std::vector<std::string>& files) {
  std::vector<Page> pages;
  for (const auto& f : files) {
    std::istringstream in(Slurp(f));
    std::string magic;
    Page p;
    while (in >> magic && magic == "P6") {
      int field[3], k = 0;
      for (std::string t; k < 3 && in >> t;)
        if (t[0] == '#')
          std::getline(in, t);
        else
          field[k++] = std::atoi(t.c_str());
      if (k < 3) break;
      p.w = field[0];
      p.h = field[1];
      in.get();
      p.rgb.resize((size_t)p.w * p.h * 3);
      in.read(&p.rgb[0], (std::streamsize)p.rgb.size());
      pages.push_back(p);
    }
  }
  return pages;
}

uint32_t ToPixelRgb(NWCOLORREF c) { return (c & 0xffu) << 16 | (c & 0xff00u) | ((c >> 16) & 0xffu); }

bool Have(const char* tool) { return access(tool, X_OK) == 0; }

// The pages as Ghostscript or pdftoppm draws them at 300 dpi.
std::vector<Page> Render(const Folder& dir, const std::string& file, bool poppler) {
  int status = 0;
  if (poppler) {
    Run("/usr/bin/pdftoppm -r 300 '" + file + "' '" + dir.file("pp") + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    return ReadPpm({dir.file("pp-1.ppm"), dir.file("pp-2.ppm"), dir.file("pp-3.ppm")});
  }
  std::string out = Run("/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r300 -sOutputFile='" +
                            dir.file("gs.ppm") + "' '" + file + "' 2>&1",
                        &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  return ReadPpm({dir.file("gs.ppm")});
}

// A paper of 1.5 by 1 inches: 450 by 300 pixels at 300 dpi.
NWDevMode SmallPaper(int16_t quality = 300) {
  NWDevMode m{};
  m.fields = NW_DM_PAPERWIDTH | NW_DM_PAPERLENGTH | NW_DM_PRINTQUALITY;
  m.paperWidth = 381;
  m.paperLength = 254;
  m.printQuality = quality;
  return m;
}

void FillBox(NWHDC dc, NWCOLORREF colour) {
  NWHBRUSH brush = NWCreateSolidBrush(colour);
  NWRect r{100, 100, 300, 200};
  NWFillRect(dc, &r, brush);
  NWDeleteObject(brush);
}

// A job of the given pages on a file printer, each drawn by draw(dc,
// page number from 0), written to dir's "job"; its pages as a reader
// draws them.
// Answers what the last call of the job answered.
int WriteJob(NWHDC dc, const NWDocInfo& doc, int pages, const std::function<void(NWHDC, int)>& draw) {
  EXPECT_GT(NWStartDoc(dc, &doc), 0);
  for (int i = 0; i < pages; ++i) {
    EXPECT_GT(NWStartPage(dc), 0);
    draw(dc, i);
    EXPECT_GT(NWEndPage(dc), 0);
  }
  int done = NWEndDoc(dc);
  NWDeleteDC(dc);
  return done;
}

std::vector<Page> PrintJob(const Folder& dir, const char* printer, int pages,
                           const std::function<void(NWHDC, int)>& draw, bool poppler = false) {
  NWDevMode m = SmallPaper();
  NWHDC dc = NWCreateDC("nw-cups", printer, "file:", &m);
  EXPECT_NE(dc, nullptr);
  std::string out = dir.file("job");
  EXPECT_GT(WriteJob(dc, NWDocInfo{"a job", out.c_str(), nullptr}, pages, draw), 0);
  return Render(dir, out, poppler);
}

// The names in a folder.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Points the temporary files of print jobs at a folder for a test.
struct TmpDirFor {
  std::string old;
  bool had;
  explicit TmpDirFor(const std::string& dir) : had(std::getenv("TMPDIR") != nullptr) {
    if (had) old = std::getenv("TMPDIR");
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDirFor() {
    if (had)
      setenv("TMPDIR", old.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
};

}  // namespace

TEST_F(PrinterTest, ThePrintersAndTheirPapers) {
  std::vector<char> names((size_t)NWEnumPrinters(nullptr, 0));
  NWEnumPrinters(names.data(), (int)names.size());
  EXPECT_EQ(std::string(names.data()), NW_PDF_PRINTER);
  EXPECT_EQ(std::string(names.data() + strlen(NW_PDF_PRINTER) + 1), NW_PS_PRINTER);
  char device[64];
  EXPECT_EQ(NWGetProfileString("windows", "device", "", device, sizeof device), 3);
  EXPECT_STREQ(device, ",,,");
  EXPECT_EQ(NWGetProfileString("windows", "other", "kept", device, sizeof device), 4);
  EXPECT_STREQ(device, "kept");

  struct {
    const char* media;
    int code;
  } media[] = {{"na_letter", 1},
               {"na_legal", 5},
               {"iso_a4", 9},
               {"iso_a3", 8},
               {"tabloid", 3},
               {"ledger", 4},
               {"iso_a4_210x297mm", 9},
               {"na_letter_8.5x11in", 1},
               {"na_ledger_11x17in", 3},
               {"na_ledger_17x11in", 4},
               {"om_small-photo_100x150mm", 0},
               {"", 0}};
  for (auto& c : media) EXPECT_EQ(NWPaperFromMedia(c.media), c.code) << c.media;
  EXPECT_STREQ(NWMediaFromPaper(9), "iso_a4");

  // What a job on each paper, orientation and quality measures.
  struct {
    int16_t paper, orientation, quality;
    int dpi, width, height;
  } caps[] = {
      {NW_DMPAPER_A4, 1, 300, 300, 2480, 3508},
      {NW_DMPAPER_A4, 2, 300, 300, 3508, 2480},
      {NW_DMPAPER_LETTER, 1, NW_DMRES_HIGH, 600, 5100, 6600},
      {NW_DMPAPER_LETTER, 1, NW_DMRES_MEDIUM, 450, 3825, 4950},
      {NW_DMPAPER_LEGAL, 1, NW_DMRES_DRAFT, 300, 2550, 4200},
  };
  for (auto& c : caps) {
    NWDevMode m{};
    m.fields = NW_DM_PAPERSIZE | NW_DM_ORIENTATION | NW_DM_PRINTQUALITY;
    m.paperSize = c.paper;
    m.orientation = c.orientation;
    m.printQuality = c.quality;
    NWHDC dc = NWCreateDC("nw-cups", NW_PS_PRINTER, "file:", &m);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(NWGetDeviceCaps(dc, NW_LOGPIXELSX), c.dpi);
    EXPECT_EQ(NWGetDeviceCaps(dc, NW_LOGPIXELSY), c.dpi);
    EXPECT_EQ(NWGetDeviceCaps(dc, NW_PHYSICALWIDTH), c.width) << c.paper << " " << c.orientation;
    EXPECT_EQ(NWGetDeviceCaps(dc, NW_PHYSICALHEIGHT), c.height);
    EXPECT_EQ(NWGetDeviceCaps(dc, NW_HORZRES), c.width);
    EXPECT_EQ(NWGetDeviceCaps(dc, NW_PHYSICALOFFSETX), 0);
    EXPECT_EQ(NWGetDeviceCaps(dc, NW_RASTERCAPS), (int)(NW_RC_STRETCHDIB | NW_RC_BITBLT | NW_RC_BITMAP64));
    NWDeleteDC(dc);
  }
  NWDevMode bad = SmallPaper();
  bad.fields |= NW_DM_PAPERSIZE;
  bad.paperSize = 42;
  EXPECT_EQ(NWCreateDC("nw-cups", NW_PDF_PRINTER, "file:", &bad), nullptr);
  EXPECT_EQ(NWCreateDC("nw-cups", "no such printer", "cups:", nullptr), nullptr);
}

// Three pages, one box each in red, green and blue at device pixels
// (100, 100)-(300, 200), seen where they were drawn by each reader.
TEST_F(PrinterTest, ThreePagesLandWhereTheyWereDrawn) {
  if (!Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Folder dir;
  struct {
    const char* printer;
    bool poppler;
  } cases[] = {{NW_PS_PRINTER, false}, {NW_PDF_PRINTER, false}, {NW_PDF_PRINTER, true}};
  const NWCOLORREF colours[3] = {NW_RGB(255, 0, 0), NW_RGB(0, 255, 0), NW_RGB(0, 0, 255)};
  for (auto& c : cases) {
    if (c.poppler && !Have("/usr/bin/pdftoppm")) continue;
    SCOPED_TRACE(std::string(c.printer) + (c.poppler ? " through pdftoppm" : " through gs"));
    std::vector<Page> pages = PrintJob(
        dir, c.printer, 3, [&](NWHDC dc, int page) { FillBox(dc, colours[page]); }, c.poppler);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const Page& p = pages[(size_t)i];
      ASSERT_EQ(p.w, 450);
      ASSERT_EQ(p.h, 300);
      uint32_t ink = ToPixelRgb(colours[i]);
      // Within a pixel of each edge: inside is ink, outside is paper.
      for (auto pt : {std::make_pair(101, 101), std::make_pair(298, 198), std::make_pair(200, 150)})
        EXPECT_EQ(p.At(pt.first, pt.second), ink) << "page " << i + 1 << " at " << pt.first << "," << pt.second;
      for (auto pt :
           {std::make_pair(98, 150), std::make_pair(301, 150), std::make_pair(200, 98), std::make_pair(200, 201)})
        EXPECT_EQ(p.At(pt.first, pt.second), 0xffffffu) << "page " << i + 1 << " at " << pt.first << "," << pt.second;
    }
  }
}

// Images keep their pixels where they are stretched: a bottom-up 2 x 2
// DIB over (100, 100)-(300, 200), and a copy from a memory DC.
TEST_F(PrinterTest, ImagesLandStretchedOverTheirRectangle) {
  if (!Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Folder dir;
  for (const char* printer : {NW_PS_PRINTER, NW_PDF_PRINTER}) {
    SCOPED_TRACE(printer);
    std::vector<Page> pages = PrintJob(dir, printer, 1, [](NWHDC dc, int) {
      NWBitmapInfo info{};
      info.bmiHeader.biSize = sizeof(NWBitmapInfoHeader);
      info.bmiHeader.biWidth = 2;
      info.bmiHeader.biHeight = 2;  // bottom-up: blue, white below red, green
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      const uint32_t bits[4] = {0x0000ff, 0xffffff, 0xff0000, 0x00ff00};
      EXPECT_EQ(NWStretchDIBits(dc, 100, 100, 200, 100, 0, 0, 2, 2, bits, &info, NW_DIB_RGB_COLORS, NW_SRCCOPY), 100);
      NWHDC mem = NWCreateCompatibleDC(nullptr);
      NWHBITMAP bm = NWCreateCompatibleBitmap(mem, 20, 20);
      NWHGDIOBJ old = NWSelectObject(mem, bm);
      NWRect all{0, 0, 20, 20}, part{5, 5, 15, 15};
      NWFillRect(mem, &all, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
      NWHBRUSH black = NWCreateSolidBrush(NW_RGB(0, 0, 0));
      NWFillRect(mem, &part, black);
      EXPECT_TRUE(NWBitBlt(dc, 350, 200, 20, 20, mem, 0, 0, NW_SRCCOPY));
      NWSelectObject(mem, old);
      NWDeleteObject(bm);
      NWDeleteObject(black);
      NWDeleteDC(mem);
    });
    ASSERT_EQ(pages.size(), 1u);
    const Page& p = pages[0];
    struct {
      int x, y;
      uint32_t rgb;
    } probes[] = {{101, 101, 0xff0000}, {298, 101, 0x00ff00}, {101, 198, 0x0000ff}, {298, 198, 0xffffff},
                  {199, 149, 0xff0000}, {201, 151, 0xffffff}, {98, 150, 0xffffff},  {356, 206, 0},
                  {363, 213, 0},        {353, 203, 0xffffff}, {366, 216, 0xffffff}};
    for (auto& c : probes) EXPECT_EQ(p.At(c.x, c.y), c.rgb) << c.x << "," << c.y;
  }
}

// Images side by side, each under a clip of its own rectangle, as a map
// prints its imagery tile by tile: they meet without a blank seam.
TEST_F(PrinterTest, ClippedImagesMeetWithoutASeam) {
  if (!Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Folder dir;
  for (const char* printer : {NW_PS_PRINTER, NW_PDF_PRINTER}) {
    SCOPED_TRACE(printer);
    std::vector<Page> pages = PrintJob(dir, printer, 1, [](NWHDC dc, int) {
      NWBitmapInfo info{};
      info.bmiHeader.biSize = sizeof(NWBitmapInfoHeader);
      info.bmiHeader.biWidth = 127;
      info.bmiHeader.biHeight = -127;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      const std::vector<uint32_t> bits(127 * 127, 0x0000ff);
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
          NWHRGN tile = NWCreateRectRgn(col * 127, row * 127, col * 127 + 127, row * 127 + 127);
          NWSelectClipRgn(dc, tile);
          NWStretchDIBits(dc, col * 127, row * 127, 127, 127, 0, 0, 127, 127, bits.data(), &info, NW_DIB_RGB_COLORS,
                          NW_SRCCOPY);
          NWDeleteObject(tile);
        }
      NWSelectClipRgn(dc, nullptr);
    });
    ASSERT_EQ(pages.size(), 1u);
    // Either side of every seam, and the paper past the last tiles.
    for (int y : {1, 125, 126, 127, 128, 252, 253})
      for (int x : {1, 125, 126, 127, 128, 252, 253, 254, 255, 379, 380})
        EXPECT_EQ(pages[0].At(x, y), 0x0000ffu) << x << "," << y;
    EXPECT_EQ(pages[0].At(382, 100), 0xffffffu);
    EXPECT_EQ(pages[0].At(100, 255), 0xffffffu);
  }
}

// The DC's clip region becomes the page's clip path, and leaving it
// lets drawing through again.
TEST_F(PrinterTest, ClipRegionsClipThePage) {
  if (!Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Folder dir;
  for (const char* printer : {NW_PS_PRINTER, NW_PDF_PRINTER}) {
    SCOPED_TRACE(printer);
    std::vector<Page> pages = PrintJob(dir, printer, 1, [](NWHDC dc, int) {
      // Two boxes side by side: the red box shows only inside them.
      NWHRGN left = NWCreateRectRgn(120, 110, 160, 190), right = NWCreateRectRgn(200, 110, 240, 190);
      NWCombineRgn(left, left, right, NW_RGN_OR);
      NWSelectClipRgn(dc, left);
      FillBox(dc, NW_RGB(255, 0, 0));
      NWSelectClipRgn(dc, nullptr);
      NWHBRUSH blue = NWCreateSolidBrush(NW_RGB(0, 0, 255));
      NWRect r{320, 100, 400, 200};
      NWFillRect(dc, &r, blue);
      NWDeleteObject(blue);
      NWDeleteObject(left);
      NWDeleteObject(right);
    });
    ASSERT_EQ(pages.size(), 1u);
    struct {
      int x, y;
      uint32_t rgb;
    } probes[] = {{121, 111, 0xff0000}, {158, 188, 0xff0000}, {201, 150, 0xff0000}, {118, 150, 0xffffff},
                  {180, 150, 0xffffff}, {150, 105, 0xffffff}, {250, 150, 0xffffff}, {360, 150, 0x0000ff}};
    for (auto& c : probes) EXPECT_EQ(pages[0].At(c.x, c.y), c.rgb) << c.x << "," << c.y;
  }
}

// A half-transparent red patch over white paper averages pink: blended by
// the PDF reader, dithered in PostScript.
TEST_F(PrinterTest, TranslucentFillsAverageTheirBlend) {
  if (!Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Folder dir;
  uintptr_t token = 0;
  NWGpStartupInput start{1, nullptr, 0, 0};
  ASSERT_EQ(NWGpStartup(&token, &start, nullptr), NW_GP_OK);
  for (const char* printer : {NW_PS_PRINTER, NW_PDF_PRINTER}) {
    SCOPED_TRACE(printer);
    std::vector<Page> pages = PrintJob(dir, printer, 1, [](NWHDC dc, int) {
      NWGpGraphics* g = nullptr;
      NWGpBrush* brush = nullptr;
      ASSERT_EQ(NWGpCreateFromHDC(dc, &g), NW_GP_OK);
      NWGpCreateSolidFill(0x80ff0000u, &brush);
      NWPoint patch[4] = {{60, 60}, {240, 60}, {240, 240}, {60, 240}};
      NWGpFillPolygonI(g, brush, patch, 4, 0);
      NWGpDeleteBrush(brush);
      NWGpDeleteGraphics(g);
    });
    ASSERT_EQ(pages.size(), 1u);
    double sum[3] = {0, 0, 0};
    for (int y = 90; y < 210; ++y)
      for (int x = 90; x < 210; ++x)
        for (int k = 0; k < 3; ++k) sum[k] += (pages[0].At(x, y) >> (16 - 8 * k)) & 0xffu;
    const double expected[3] = {255, 128, 128};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sum[k] / (120 * 120), expected[k], 25.5) << "channel " << k;
    EXPECT_EQ(pages[0].At(250, 150), 0xffffffu);
  }
  NWGpShutdown(token);
}

// Text is written as glyph outlines: ink inside the box the text
// measures, none outside it.
TEST_F(PrinterTest, TextShowsInkInsideItsBox) {
  if (!Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Folder dir;
  for (const char* printer : {NW_PS_PRINTER, NW_PDF_PRINTER}) {
    SCOPED_TRACE(printer);
    NWSize size{};
    std::vector<Page> pages = PrintJob(dir, printer, 1, [&](NWHDC dc, int) {
      NWLogFont lf{};
      lf.lfHeight = -60;
      std::strcpy(lf.lfFaceName, "DejaVu Sans");
      NWHFONT font = NWCreateFontIndirect(&lf);
      NWHGDIOBJ old = NWSelectObject(dc, font);
      NWSetBkMode(dc, NW_TRANSPARENT);
      NWGetTextExtentPoint32(dc, "Map", 3, &size);
      NWTextOut(dc, 100, 100, "Map", 3);
      NWSelectObject(dc, old);
      NWDeleteObject(font);
    });
    ASSERT_EQ(pages.size(), 1u);
    int inside = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 450; ++x) {
        bool ink = pages[0].At(x, y) != 0xffffffu;
        bool in = x >= 100 - 2 && x < 100 + size.cx + 2 && y >= 100 - 2 && y < 100 + size.cy + 2;
        (in ? inside : outside) += ink;
      }
    EXPECT_GT(inside, size.cx * size.cy / 20) << size.cx << "x" << size.cy;
    EXPECT_EQ(outside, 0);
  }
}

// Every drawing call a memory DC serves lands on the paper of both file
// printers where the memory DC puts its pixels: each page, as Ghostscript
// and Poppler draw it without smoothing, is compared with the same calls
// on a memory DC of the page's size. A pixel of either matches when the
// other has one of a like colour within a pixel of it (text: any ink,
// the glyphs being filled outlines on paper and coverage on the screen);
// calls that cannot be made on paper answer failure.
TEST_F(PrinterTest, EveryDrawingCallLandsWhereAMemoryDCPutsIt) {
  if (!Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  auto pen = [](NWHDC dc, uint32_t style, int width, NWCOLORREF colour) {
    NWDeleteObject(NWSelectObject(dc, NWCreatePen(style, width, colour)));
  };
  auto brush = [](NWHDC dc, NWCOLORREF colour) { NWDeleteObject(NWSelectObject(dc, NWCreateSolidBrush(colour))); };
  auto font = [](NWHDC dc, int height) {
    NWLogFont lf{};
    lf.lfHeight = -height;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    NWDeleteObject(NWSelectObject(dc, NWCreateFontIndirect(&lf)));
  };
  const NWCOLORREF red = NW_RGB(255, 0, 0), blue = NW_RGB(0, 0, 255), green = NW_RGB(0, 160, 0);
  struct Case {
    const char* what;
    std::function<void(NWHDC)> draw;
    bool text;
  } cases[] = {
      {"a filled ellipse with a wide outline",
       [&](NWHDC dc) {
         pen(dc, NW_PS_SOLID, 4, blue);
         brush(dc, red);
         EXPECT_EQ(NWEllipse(dc, 40, 30, 260, 250), 1);
       },
       false},
      {"a hollow ellipse with a thin outline",
       [&](NWHDC dc) {
         NWSelectObject(dc, NWGetStockObject(NW_NULL_BRUSH));
         EXPECT_EQ(NWEllipse(dc, 280, 40, 420, 130), 1);
       },
       false},
      {"single pixels",
       [&](NWHDC dc) {
         for (int y = 20; y < 280; y += 13)
           for (int x = 20; x < 430; x += 17) EXPECT_EQ(NWSetPixel(dc, x, y, green), green);
         EXPECT_EQ(NWSetPixelV(dc, 5, 5, red), 1);
       },
       false},
      {"framed and filled rectangles",
       [&](NWHDC dc) {
         NWHBRUSH b = NWCreateSolidBrush(blue), g = NWCreateSolidBrush(green);
         NWRect outer{30, 30, 420, 270}, inner{60, 60, 200, 150}, thin{250, 80, 251, 240};
         EXPECT_EQ(NWFrameRect(dc, &outer, b), 1);
         EXPECT_EQ(NWFillRect(dc, &inner, g), 1);
         EXPECT_EQ(NWFrameRect(dc, &thin, b), 1);
         NWDeleteObject(b);
         NWDeleteObject(g);
       },
       false},
      {"rectangles with wide, inside-frame and dashed pens",
       [&](NWHDC dc) {
         brush(dc, red);
         pen(dc, NW_PS_SOLID, 5, blue);
         EXPECT_EQ(NWRectangle(dc, 30, 30, 200, 140), 1);
         pen(dc, NW_PS_INSIDEFRAME, 6, green);
         EXPECT_EQ(NWRectangle(dc, 230, 30, 420, 140), 1);
         pen(dc, NW_PS_DASH, 1, 0);
         NWSelectObject(dc, NWGetStockObject(NW_NULL_BRUSH));
         EXPECT_EQ(NWRectangle(dc, 30, 170, 420, 280), 1);
       },
       false},
      {"dotted and dashed lines, their gaps in the background when it is opaque",
       [&](NWHDC dc) {
         const uint32_t styles[] = {NW_PS_DOT, NW_PS_DASH, NW_PS_DASHDOT, NW_PS_DASHDOTDOT};
         NWSetBkMode(dc, NW_TRANSPARENT);
         for (int i = 0; i < 4; ++i) {
           pen(dc, styles[i], 1, blue);
           NWMoveToEx(dc, 20, 20 + 20 * i, nullptr);
           EXPECT_EQ(NWLineTo(dc, 430, 20 + 20 * i), 1);
           NWMoveToEx(dc, 300 + 20 * i, 120, nullptr);
           EXPECT_EQ(NWLineTo(dc, 300 + 20 * i, 290), 1);
         }
         NWSetBkMode(dc, NW_OPAQUE);
         NWSetBkColor(dc, NW_RGB(255, 200, 0));
         pen(dc, NW_PS_DASH, 1, red);
         const NWPoint corner[3] = {{20, 150}, {250, 150}, {250, 280}};
         EXPECT_EQ(NWPolyline(dc, corner, 3), 1);
       },
       false},
      {"a region and a path",
       [&](NWHDC dc) {
         NWHRGN a = NWCreateRectRgn(20, 20, 200, 120), b = NWCreateRectRgn(100, 60, 260, 200);
         NWCombineRgn(a, a, b, NW_RGN_XOR);
         NWHBRUSH g = NWCreateSolidBrush(green);
         EXPECT_EQ(NWFillRgn(dc, a, g), 1);
         NWDeleteObject(g);
         NWDeleteObject(a);
         NWDeleteObject(b);
         brush(dc, red);
         pen(dc, NW_PS_SOLID, 1, blue);
         NWBeginPath(dc);
         const NWPoint triangle[3] = {{300, 40}, {430, 280}, {280, 250}};
         NWPolygon(dc, triangle, 3);
         NWEndPath(dc);
         EXPECT_EQ(NWStrokeAndFillPath(dc), 1);
       },
       false},
      {"text out and text in a rectangle",
       [&](NWHDC dc) {
         font(dc, 40);
         NWSetBkMode(dc, NW_TRANSPARENT);
         NWSetTextColor(dc, blue);
         EXPECT_EQ(NWTextOut(dc, 20, 20, "Map", 3), 1);
         NWRect box{20, 120, 430, 280};
         EXPECT_GT(NWDrawText(dc, "Legend\nScale", -1, &box, NW_DT_CENTER), 0);
       },
       true},
  };
  const size_t n = std::size(cases);
  // The objects a case made go with it.
  auto undo = [](NWHDC dc) {
    NWDeleteObject(NWSelectObject(dc, NWGetStockObject(NW_BLACK_PEN)));
    NWDeleteObject(NWSelectObject(dc, NWGetStockObject(NW_WHITE_BRUSH)));
    NWDeleteObject(NWSelectObject(dc, NWGetStockObject(NW_DEFAULT_GUI_FONT)));
    NWSetBkMode(dc, NW_OPAQUE);
    NWSetBkColor(dc, NW_RGB(255, 255, 255));
    NWSetTextColor(dc, 0);
  };
  // The memory DC's pages.
  std::vector<Page> expected;
  for (auto& c : cases) {
    Canvas cv(450, 300);
    c.draw(cv.dc);
    Page p;
    p.w = 450;
    p.h = 300;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 450; ++x) {
        uint32_t px = ToPixelRgb(NWGetPixel(cv.dc, x, y));
        p.rgb += (char)(px >> 16), p.rgb += (char)(px >> 8), p.rgb += (char)px;
      }
    undo(cv.dc);
    expected.push_back(p);
  }
  // The pixels of a that find none like them near them in b.
  auto strays = [](const Page& a, const Page& b, bool text) {
    int count = 0;
    auto ink = [](uint32_t px) { return px != 0xffffffu; };
    auto like = [](uint32_t p, uint32_t q) {
      for (int sh = 0; sh < 24; sh += 8)
        if (std::abs((int)((p >> sh) & 0xffu) - (int)((q >> sh) & 0xffu)) > 48) return false;
      return true;
    };
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) {
        const uint32_t px = a.At(x, y);
        if (!ink(px)) continue;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
          for (int dx = -1; dx <= 1 && !found; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= b.w || v >= b.h) continue;
            found = text ? ink(b.At(u, v)) : like(px, b.At(u, v));
          }
        count += !found;
      }
    return count;
  };
  Folder dir;
  struct {
    const char* printer;
    bool poppler;
  } readers[] = {{NW_PS_PRINTER, false}, {NW_PDF_PRINTER, false}, {NW_PDF_PRINTER, true}};
  for (auto& r : readers) {
    if (r.poppler && !Have("/usr/bin/pdftoppm")) continue;
    SCOPED_TRACE(std::string(r.printer) + (r.poppler ? " through pdftoppm" : " through gs"));
    NWDevMode m = SmallPaper();
    NWHDC dc = NWCreateDC("nw-cups", r.printer, "file:", &m);
    ASSERT_NE(dc, nullptr);
    std::string out = dir.file("job");
    EXPECT_GT(WriteJob(dc, NWDocInfo{"drawing calls", out.c_str(), nullptr}, (int)n,
                       [&](NWHDC page, int i) {
                         cases[i].draw(page);
                         undo(page);
                         if (i == 0) {
                           // Paper can be neither read nor inverted.
                           NWRect box{1, 1, 5, 5};
                           EXPECT_EQ(NWGetPixel(page, 10, 10), NW_CLR_INVALID);
                           EXPECT_EQ(NWDrawFocusRect(page, &box), 0);
                         }
                       }),
              0);
    std::vector<Page> pages;
    int status = 0;
    if (r.poppler) {
      printer_test::Run("/usr/bin/pdftoppm -r 300 -aa no -aaVector no '" + out + "' '" + dir.file("pp") + "' 2>&1",
                        &status);
      std::vector<std::string> names;
      for (const std::string& name : Listing(dir.path))
        if (name.rfind("pp-", 0) == 0) names.push_back(dir.file(name));
      std::sort(names.begin(), names.end());
      pages = ReadPpm(names);
      for (const std::string& name : names) unlink(name.c_str());
    } else {
      pages = Render(dir, out, false);
    }
    ASSERT_EQ(pages.size(), n);
    for (size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(cases[i].what);
      ASSERT_EQ(pages[i].w, 450);
      ASSERT_EQ(pages[i].h, 300);
      int inked = 0;
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 450; ++x) inked += expected[i].At(x, y) != 0xffffffu;
      ASSERT_GT(inked, 100);
      // A few pixels where a curve's edge falls on a pixel centre.
      const int allowed = inked / 200 + 2;
      EXPECT_LE(strays(pages[i], expected[i], cases[i].text), allowed) << "ink on paper the memory DC does not have";
      EXPECT_LE(strays(expected[i], pages[i], cases[i].text), allowed) << "memory DC ink missing from the paper";
    }
  }
}

// Text on the PDF printer stays text: a reader of the file finds and
// copies what was written, each byte as its character in the font's code
// page.
TEST_F(PrinterTest, TextOnThePdfPrinterIsTextAReaderFinds) {
  if (!Have("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  Folder dir;
  NWDevMode m = SmallPaper();
  NWHDC dc = NWCreateDC("nw-cups", NW_PDF_PRINTER, "file:", &m);
  ASSERT_NE(dc, nullptr);
  const std::string out = dir.file("text.pdf");
  EXPECT_GT(WriteJob(dc, NWDocInfo{"texts", out.c_str(), nullptr}, 2,
                     [](NWHDC page, int i) {
                       NWLogFont lf{};
                       lf.lfHeight = -40;
                       std::strcpy(lf.lfFaceName, "DejaVu Sans");
                       NWHGDIOBJ old = NWSelectObject(page, NWCreateFontIndirect(&lf));
                       NWSetBkMode(page, NW_TRANSPARENT);
                       if (i == 0) {
                         EXPECT_EQ(NWTextOut(page, 20, 20, "Town map", 8), 1);
                         NWRect box{20, 120, 430, 280};
                         EXPECT_GT(NWDrawText(page, "Legend\nScale", -1, &box, NW_DT_CENTER), 0);
                       } else {
                         // A character beyond ASCII in the Western code page.
                         EXPECT_EQ(NWTextOut(page, 20, 20, "Caf\xe9 1:50000", 12), 1);
                       }
                       NWDeleteObject(NWSelectObject(page, old));
                     }),
            0);
  NWDeleteDC(dc);
  int status = 0;
  const std::string first = printer_test::Run("/usr/bin/pdftotext -f 1 -l 1 '" + out + "' - 2>&1", &status);
  EXPECT_EQ(status, 0) << first;
  for (const char* word : {"Town map", "Legend", "Scale"}) EXPECT_NE(first.find(word), std::string::npos) << first;
  const std::string second = printer_test::Run("/usr/bin/pdftotext -f 2 -l 2 '" + out + "' - 2>&1", &status);
  EXPECT_NE(second.find("Caf\xc3\xa9 1:50000"), std::string::npos) << second;
}

// PostScript sent through on a page lands in the same device pixels as
// the drawing calls; only the PostScript printer takes it.
TEST_F(PrinterTest, PassedThroughPostScriptSharesTheDeviceSpace) {
  if (!Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  Folder dir;
  struct {
    const char* printer;
    int answer;
  } support[] = {{NW_PS_PRINTER, 1}, {NW_PDF_PRINTER, 0}};
  for (auto& c : support) {
    NWDevMode m = SmallPaper();
    NWHDC dc = NWCreateDC("nw-cups", c.printer, "file:", &m);
    int32_t which = NW_POSTSCRIPT_PASSTHROUGH;
    EXPECT_EQ(NWEscape(dc, NW_QUERYESCSUPPORT, 4, &which, nullptr), c.answer) << c.printer;
    NWDeleteDC(dc);
  }
  std::vector<Page> pages = PrintJob(dir, NW_PS_PRINTER, 2, [](NWHDC dc, int page) {
    if (page == 0) return FillBox(dc, NW_RGB(255, 0, 0));
    std::string ps = "1 0 0 setrgbcolor newpath 100 100 moveto 300 100 lineto 300 200 lineto 100 200 lineto fill";
    std::string in(2, '\0');
    in[0] = (char)(ps.size() & 0xff);
    in[1] = (char)(ps.size() >> 8);
    in += ps;
    in += "junk that the count leaves out";
    EXPECT_EQ(NWEscape(dc, NW_PASSTHROUGH, (int)in.size(), in.data(), nullptr), (int)ps.size());
  });
  EXPECT_EQ(Slurp(dir.file("job")).find("junk"), std::string::npos);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].At(200, 150), 0xff0000u);
  EXPECT_TRUE(pages[0].rgb == pages[1].rgb) << "the passed-through box and the drawn one differ";
}

// Jobs that do not finish leave no file, neither their temporary one nor
// a half-written output; a file that was there before stays as it was.
TEST_F(PrinterTest, AnUnfinishedJobLeavesNoFile) {
  Folder dir, spool;
  TmpDirFor tmp(spool.path);
  std::string out = dir.file("kept.pdf");
  std::ofstream(out) << "what was there";
  static int answers;
  enum { kAbortProcSaysStop, kAbortDoc, kDeleteDC } ways[] = {kAbortProcSaysStop, kAbortDoc, kDeleteDC};
  for (auto way : ways) {
    for (const char* printer : {NW_PDF_PRINTER, NW_PS_PRINTER}) {
      SCOPED_TRACE(std::string(printer) + " way " + std::to_string((int)way));
      NWDevMode m = SmallPaper();
      NWHDC dc = NWCreateDC("nw-cups", printer, "file:", &m);
      answers = 0;
      // Goes on until the second page has begun.
      NWSetAbortProc(dc, [](NWHDC, int) { return ++answers < 4 ? 1 : 0; });
      NWDocInfo doc{"stopped", out.c_str(), nullptr};
      ASSERT_GT(NWStartDoc(dc, &doc), 0);
      EXPECT_EQ(Listing(spool.path).size(), 1u);
      NWStartPage(dc);
      FillBox(dc, NW_RGB(255, 0, 0));
      EXPECT_GT(NWEndPage(dc), 0);
      NWStartPage(dc);
      FillBox(dc, NW_RGB(255, 0, 0));
      if (way == kAbortProcSaysStop) {
        EXPECT_EQ(NWEndPage(dc), NW_SP_ERROR);
        EXPECT_EQ(NWEndDoc(dc), NW_SP_ERROR);
      } else if (way == kAbortDoc) {
        EXPECT_GT(NWAbortDoc(dc), 0);
      }
      NWDeleteDC(dc);
      EXPECT_TRUE(Listing(spool.path).empty());
      EXPECT_EQ(Slurp(out), "what was there");
      EXPECT_EQ(Listing(dir.path).size(), 1u);
    }
  }
}

// While a page is drawn the abort procedure is asked every 256 drawing
// calls, or sooner when 50 ms have passed.
TEST_F(PrinterTest, TheAbortProcedureIsAskedWhileDrawing) {
  Folder dir, spool;
  TmpDirFor tmp(spool.path);
  static int asked;
  struct {
    int calls, msEach, asks;
  } cases[] = {{255, 0, 2}, {256, 0, 3}, {512, 0, 4}, {3, 50, 5}};
  for (auto& c : cases) {
    NWDevMode m = SmallPaper();
    NWHDC dc = NWCreateDC("nw-cups", NW_PS_PRINTER, "file:", &m);
    asked = 0;
    NWSetAbortProc(dc, [](NWHDC, int) { return ++asked, 1; });
    std::string out = dir.file("job.ps");
    NWDocInfo doc{"asked", out.c_str(), nullptr};
    ASSERT_GT(NWStartDoc(dc, &doc), 0);
    NWStartPage(dc);
    for (int i = 0; i < c.calls; ++i) {
      Advance(c.msEach);
      FillBox(dc, NW_RGB(0, 0, 0));
    }
    NWEndPage(dc);
    EXPECT_EQ(asked, c.asks) << c.calls << " calls " << c.msEach << " ms apart";
    NWAbortDoc(dc);
    NWDeleteDC(dc);
  }
}

// A modeless dialog made in code is served by the loop that pumps the
// queue: Tab moves between its buttons, Return and Escape answer; a click
// on its Cancel, served inside the abort procedure, stops the job at the
// next page and leaves no file.
TEST_F(PrinterTest, AnAbortDialogStopsTheJob) {
  static NWHWND dialog;
  static std::vector<int> commands;
  commands.clear();
  dialog = TopLevel(200, 150, 240, 90, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND go = Child(dialog, "button", "Go on", NW_WS_TABSTOP | NW_BS_DEFPUSHBUTTON, 20, 40, 90, 26, NW_IDOK);
  NWHWND cancel = Child(dialog, "button", "Cancel", NW_WS_TABSTOP, 130, 40, 90, 26, NW_IDCANCEL);
  NWHWND other = TopLevel(600, 150, 100, 50, NW_WS_POPUP | NW_WS_VISIBLE);
  handler = [](NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM, NWLRESULT*) {
    if (h == dialog && m == NW_WM_COMMAND) commands.push_back(NW_LOWORD(w));
    return false;
  };
  NWTestPumpUntilIdle(1000);
  NWSetFocus(go);
  // Each key is served by the dialog; what it leads to is seen after.
  auto key = [](int vk) {
    NWTestKey(vk, 1);
    NWTestKey(vk, 0);
    NWMsg m;
    while (NWPeekMessage(&m, nullptr, 0, 0, NW_PM_REMOVE))
      if (!NWIsDialogMessage(dialog, &m)) NWDispatchMessage(&m);
  };
  key(NW_VK_TAB);
  EXPECT_EQ(NWGetFocus(), cancel);
  NWTestKey(NW_VK_SHIFT, 1);
  key(NW_VK_TAB);
  NWTestKey(NW_VK_SHIFT, 0);
  EXPECT_EQ(NWGetFocus(), go);
  key(NW_VK_RETURN);
  key(NW_VK_ESCAPE);
  EXPECT_EQ(commands, (std::vector<int>{NW_IDOK, NW_IDCANCEL}));
  NWMsg elsewhere{};
  elsewhere.hwnd = other;
  elsewhere.message = NW_WM_KEYDOWN;
  elsewhere.wParam = NW_VK_ESCAPE;
  EXPECT_EQ(NWIsDialogMessage(dialog, &elsewhere), 0);

  // The abort procedure as a program writes it.
  static bool stopped;
  stopped = false;
  handler = [](NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM, NWLRESULT*) {
    if (h == dialog && m == NW_WM_COMMAND && NW_LOWORD(w) == NW_IDCANCEL) {
      stopped = true;
      NWDestroyWindow(dialog);
    }
    return false;
  };
  Folder dir, spool;
  TmpDirFor tmp(spool.path);
  NWDevMode mode = SmallPaper();
  NWHDC dc = NWCreateDC("nw-cups", NW_PDF_PRINTER, "file:", &mode);
  NWSetAbortProc(dc, [](NWHDC, int) {
    NWMsg m;
    while (!stopped && NWPeekMessage(&m, nullptr, 0, 0, NW_PM_REMOVE))
      if (!NWIsDialogMessage(dialog, &m)) {
        NWTranslateMessage(&m);
        NWDispatchMessage(&m);
      }
    return stopped ? 0 : 1;
  });
  std::string out = dir.file("job.pdf");
  NWDocInfo doc{"stopped by hand", out.c_str(), nullptr};
  ASSERT_GT(NWStartDoc(dc, &doc), 0);
  ASSERT_GT(NWStartPage(dc), 0);
  FillBox(dc, NW_RGB(255, 0, 0));
  ASSERT_GT(NWEndPage(dc), 0);
  NWRect r;
  NWGetWindowRect(cancel, &r);
  NWTestClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // On an X server the click arrives when it arrives: pages go on until
  // then, and the page after it fails.
  int ended = 1, pages = 1;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ended > 0 && std::chrono::steady_clock::now() < until) {
    NWStartPage(dc);
    FillBox(dc, NW_RGB(255, 0, 0));
    ended = NWEndPage(dc);
    ++pages;
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(ended, NW_SP_ERROR);
  EXPECT_EQ(NWEndDoc(dc), NW_SP_ERROR);
  NWDeleteDC(dc);
  EXPECT_FALSE(NWIsWindow(dialog));
  EXPECT_TRUE(Listing(spool.path).empty());
  EXPECT_TRUE(Listing(dir.path).empty()) << pages << " pages";
}

// The tests' own print server (printserver.h).
class SpoolerTest : public PrinterTest {
 public:
  inline static std::string& root = TestPrintServer::root;
  inline static std::string& why = TestPrintServer::why;

  static void SetUpTestSuite() {
    if (!std::getenv("NW_TEST_PRINT_SERVER")) PrinterTest::SetUpTestSuite();
    TestPrintServer::Start();
  }
  static void TearDownTestSuite() { TestPrintServer::Stop(); }
  void SetUp() override {
    PrinterTest::SetUp();
    if (!why.empty() || root.empty()) GTEST_SKIP() << why;
  }

  // The state the queue's last job ended in.
  static int LastJobEnd(const char* queue) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      cups_job_t* jobs = nullptr;
      int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
      int last = -1;
      for (int i = 0; i < n; ++i)
        if (last < 0 || jobs[i].id > jobs[last].id) last = i;
      int state = last < 0 ? 0 : jobs[last].state;
      cupsFreeJobs(n, jobs);
      if (state >= IPP_JSTATE_CANCELED || std::chrono::steady_clock::now() > until) return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

void ThreeBoxes(NWHDC dc, int page) {
  const NWCOLORREF colours[3] = {NW_RGB(255, 0, 0), NW_RGB(0, 255, 0), NW_RGB(0, 0, 255)};
  FillBox(dc, colours[page]);
}

// The queue's defaults and capabilities come from the server; a PDF and a
// PostScript job arrive in the queue's file and draw their three boxes
// where they were drawn.
TEST_F(SpoolerTest, AQueueTakesPdfAndPostScriptJobs) {
  IN_FRESH_PROCESS([] {
    std::vector<char> names((size_t)NWEnumPrinters(nullptr, 0));
    NWEnumPrinters(names.data(), (int)names.size());
    std::vector<std::string> listed;
    for (const char* n = names.data(); *n; n += strlen(n) + 1) listed.push_back(n);
    EXPECT_EQ(listed, (std::vector<std::string>{"nwcaps", "nwcard", "nwdenied", "nwq", NW_PDF_PRINTER, NW_PS_PRINTER}));
    char device[64];
    NWGetProfileString("windows", "device", "", device, sizeof device);
    EXPECT_STREQ(device, "nwq,nw-cups,cups:");
    NWDevMode mode{};
    ASSERT_EQ(NWGetDefaultDevMode("nwq", &mode), 1);
    EXPECT_GT(mode.paperWidth, 0);
    EXPECT_EQ(mode.printQuality, 300);
    EXPECT_EQ(NWGetDefaultDevMode("no such queue", &mode), 0);

    // What a queue offers: its paper, margins, resolution and colours.
    ASSERT_EQ(NWGetDefaultDevMode("nwcaps", &mode), 1);
    EXPECT_EQ(mode.paperSize, NW_DMPAPER_A4);
    EXPECT_STREQ(mode.paperName, "iso_a4_210x297mm");
    EXPECT_EQ(mode.printQuality, 600);
    EXPECT_EQ(mode.color, NW_DMCOLOR_MONOCHROME);
    NWHDC caps = NWCreateDC("nw-cups", "nwcaps", "cups:", nullptr);
    ASSERT_NE(caps, nullptr);
    struct {
      int index, value;
    } answers[] = {{NW_LOGPIXELSX, 600},      {NW_LOGPIXELSY, 600},      {NW_PHYSICALWIDTH, 4961},
                   {NW_PHYSICALHEIGHT, 7016}, {NW_PHYSICALOFFSETX, 150}, {NW_PHYSICALOFFSETY, 300},
                   {NW_HORZRES, 4961 - 300},  {NW_VERTRES, 7016 - 600},  {NW_BITSPIXEL, 1}};
    for (auto& a : answers) EXPECT_EQ(NWGetDeviceCaps(caps, a.index), a.value) << a.index;
    NWDeleteDC(caps);

    Folder dir;
    std::string queued = root + "/out/nwq";
    struct {
      const char* datatype;
      const char* magic;
    } cases[] = {{"PDF", "%PDF-"}, {"PostScript", "%!PS-Adobe-3.0"}};
    for (auto& c : cases) {
      SCOPED_TRACE(c.datatype);
      unlink(queued.c_str());
      NWDevMode m = SmallPaper();
      NWHDC dc = NWCreateDC("nw-cups", "nwq", "cups:", &m);
      ASSERT_NE(dc, nullptr);
      EXPECT_EQ(NWGetDeviceCaps(dc, NW_LOGPIXELSX), 300);
      EXPECT_GT(WriteJob(dc, NWDocInfo{"three boxes", nullptr, c.datatype}, 3, ThreeBoxes), 0);
      EXPECT_EQ(LastJobEnd("nwq"), IPP_JSTATE_COMPLETED);
      EXPECT_EQ(Slurp(queued).compare(0, strlen(c.magic), c.magic), 0);
      std::vector<Page> pages = Render(dir, queued, false);
      ASSERT_EQ(pages.size(), 3u);
      EXPECT_EQ(pages[0].At(101, 101), 0xff0000u);
      EXPECT_EQ(pages[0].At(298, 198), 0xff0000u);
      EXPECT_EQ(pages[0].At(98, 150), 0xffffffu);
      EXPECT_EQ(pages[0].At(302, 150), 0xffffffu);
      EXPECT_EQ(pages[2].At(200, 150), 0x0000ffu);
    }
  });
}

// A queue whose paper has no paper code prints on it: the queue's own
// defaults, handed back as the print dialog hands them, make a DC whose
// job completes on the server, on that paper.
TEST_F(SpoolerTest, AQueueOfAPaperWithoutACodePrintsOnIt) {
  IN_FRESH_PROCESS([] {
    NWDevMode mode{};
    ASSERT_EQ(NWGetDefaultDevMode("nwcard", &mode), 1);
    EXPECT_EQ(mode.paperSize, 0);
    EXPECT_EQ(mode.paperWidth, 1000);
    EXPECT_EQ(mode.paperLength, 1480);
    NWHDC dc = NWCreateDC("nw-cups", "nwcard", "cups:", &mode);
    ASSERT_NE(dc, nullptr) << NWGetLastError();
    EXPECT_EQ(NWGetDeviceCaps(dc, NW_PHYSICALWIDTH), (int)std::lround(100 / 25.4 * 300));
    std::string queued = root + "/out/card";
    unlink(queued.c_str());
    EXPECT_GT(WriteJob(dc, NWDocInfo{"a card", nullptr, "PostScript"}, 1, ThreeBoxes), 0);
    EXPECT_EQ(LastJobEnd("nwcard"), IPP_JSTATE_COMPLETED);
    Folder dir;
    std::vector<Page> pages = Render(dir, queued, false);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].w, 100 / 25.4 * 300, 2);
    EXPECT_NEAR(pages[0].h, 148 / 25.4 * 300, 2);
    EXPECT_EQ(pages[0].At(200, 150), 0xff0000u);
  });
}

// A job the abort procedure stops while it is handed over ends cancelled
// on the server and prints nothing; a queue that lets nobody print answers
// with access denied.
TEST_F(SpoolerTest, ACancelledOrRefusedJobPrintsNothing) {
  IN_FRESH_PROCESS([] {
    static bool handing;
    std::string queued = root + "/out/nwq";
    unlink(queued.c_str());
    NWDevMode m = SmallPaper();
    NWHDC dc = NWCreateDC("nw-cups", "nwq", "cups:", &m);
    ASSERT_NE(dc, nullptr);
    handing = false;
    NWSetAbortProc(dc, [](NWHDC, int) { return handing ? 0 : 1; });
    NWDocInfo doc{"stopped", nullptr, "PostScript"};
    ASSERT_GT(NWStartDoc(dc, &doc), 0);
    NWStartPage(dc);
    FillBox(dc, NW_RGB(255, 0, 0));
    ASSERT_GT(NWEndPage(dc), 0);
    handing = true;
    EXPECT_EQ(NWEndDoc(dc), NW_SP_ERROR);
    NWDeleteDC(dc);
    EXPECT_EQ(LastJobEnd("nwq"), IPP_JSTATE_CANCELED);
    EXPECT_NE(access(queued.c_str(), F_OK), 0);

    dc = NWCreateDC("nw-cups", "nwdenied", "cups:", &m);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WriteJob(dc, NWDocInfo{"refused", nullptr, nullptr}, 1, ThreeBoxes), NW_SP_ERROR);
    EXPECT_EQ(NWGetLastError(), NW_ERROR_ACCESS_DENIED);
    EXPECT_NE(access((root + "/out/denied").c_str(), F_OK), 0);
  });
}

// Raw documents reach the queue, or the output file, byte for byte; one
// not ended leaves nothing; a queue that lets nobody print refuses the
// document with access denied, and a printer that does not exist cannot
// be opened.
TEST_F(SpoolerTest, RawDocumentsArriveAsTheyWereWritten) {
  IN_FRESH_PROCESS([] {
    const std::string bytes("\x1b%-12345X@PJL\r\n\0\xff raw", 20);
    auto write = [&](NWHPRINTER p, const NWDocInfo& doc) {
      if (!NWStartDocPrinter(p, &doc) || !NWStartPagePrinter(p)) return false;
      uint32_t written = 0;
      const bool ok = NWWritePrinter(p, bytes.data(), 10, &written) && written == 10 &&
                      NWWritePrinter(p, bytes.data() + 10, (uint32_t)bytes.size() - 10, &written);
      return ok && NWEndPagePrinter(p);
    };
    auto start = [](NWHPRINTER p, NWDocInfo doc) { return NWStartDocPrinter(p, &doc); };
    std::string queued = root + "/out/nwq";
    unlink(queued.c_str());
    NWHPRINTER p = nullptr;
    ASSERT_EQ(NWOpenPrinter("nwq", &p), 1);
    ASSERT_TRUE(write(p, NWDocInfo{"raw", nullptr, "RAW"}));
    EXPECT_EQ(NWEndDocPrinter(p), 1);
    EXPECT_EQ(LastJobEnd("nwq"), IPP_JSTATE_COMPLETED);
    EXPECT_EQ(Slurp(queued), bytes);
    // Only raw documents go this way.
    EXPECT_EQ(start(p, NWDocInfo{"pdf", nullptr, "PDF"}), 0);
    EXPECT_EQ(NWGetLastError(), NW_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(NWClosePrinter(p), 1);

    // The built-in printers take raw documents into their output file only;
    // a document closed before its end leaves no file.
    Folder dir;
    ASSERT_EQ(NWOpenPrinter(NW_PS_PRINTER, &p), 1);
    EXPECT_EQ(start(p, NWDocInfo{"raw", nullptr, "RAW"}), 0);
    ASSERT_TRUE(write(p, NWDocInfo{"raw", dir.file("raw.prn").c_str(), "raw"}));
    EXPECT_EQ(NWEndDocPrinter(p), 1);
    EXPECT_EQ(Slurp(dir.file("raw.prn")), bytes);
    ASSERT_TRUE(write(p, NWDocInfo{"unended", dir.file("unended.prn").c_str(), "RAW"}));
    EXPECT_EQ(NWClosePrinter(p), 1);
    EXPECT_NE(access(dir.file("unended.prn").c_str(), F_OK), 0);
    EXPECT_EQ(NWWritePrinter(p, bytes.data(), 1, nullptr), 0);
    EXPECT_EQ(NWGetLastError(), NW_ERROR_INVALID_HANDLE);

    ASSERT_EQ(NWOpenPrinter("nwdenied", &p), 1);
    EXPECT_EQ(start(p, NWDocInfo{"refused", nullptr, "RAW"}), 0);
    EXPECT_EQ(NWGetLastError(), NW_ERROR_ACCESS_DENIED);
    NWClosePrinter(p);
    EXPECT_NE(access((root + "/out/denied").c_str(), F_OK), 0);
    EXPECT_EQ(NWOpenPrinter("no such queue", &p), 0);
    EXPECT_EQ(NWGetLastError(), NW_ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(p, nullptr);
  });
}

}  // namespace printer_test

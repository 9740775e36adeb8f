// The printer devices on nw's file printers: the set-up dialog answered by
// the test, the document and its abort dialog, pattern and transparent
// fills, colour separations; what lands in the file is read back by
// Ghostscript.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/low/debug.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/psdevice.h"
#include "dialogdriver.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwlistview.h"
#include "platform/nw/nwprint.h"
#include "platform/nw/nwtest.h"
#include "printserver.h"
#include "testsupport.h"

namespace gdiprinter_test {

namespace {

std::string gTrace;
void KeepTrace(const char* text) { gTrace += text; }

std::vector<std::string> gTopics;

std::string TextOf(NWHWND window) {
  char text[256] = "";
  NWGetWindowText(window, text, sizeof text);
  return text;
}
void KeepTopic(const char* topic) { gTopics.push_back(topic); }

// The file without the empty lines the printer puts around every text it
// passes through.
std::string Lines(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\n' || (!out.empty() && out.back() != '\n')) out += c;
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A paper of 1.5 by 1 inch at 300 dpi: 450 by 300 pixels.
NWDevMode SmallPaper() {
  NWDevMode m{};
  m.fields = NW_DM_PAPERWIDTH | NW_DM_PAPERLENGTH | NW_DM_PRINTQUALITY;
  m.paperWidth = 381;
  m.paperLength = 254;
  m.printQuality = 300;
  return m;
}

// A job as the print view makes it: zeroed, full WYSIWYG, the printer's
// own quality and the four process plates with one spot plate.
struct Job {
  GDIPrintJob_t job{};
  GDIPlate_t plates[6]{};
  Job() {
    job.fullWysiwyg = 1;
    job.printQuality = -1;
    const char* names[] = {"Cyan", "Magenta", "Yellow", "Black", "Spot (1)"};
    const float angles[] = {15, 75, 0, 45, 30};
    for (int i = 0; i < 5; ++i) {
      plates[i].name = strdup(names[i]);
      plates[i].enabled = 1;
      plates[i].frequency = 60;
      plates[i].angle = angles[i];
      plates[i].overprint = i == 3;
    }
    job.plates = plates;
  }
  ~Job() {
    for (GDIPlate_t& p : plates) std::free(p.name);
    std::free(job.outputFile);
  }
};

class GdiPrinter : public PixmapTest {
 protected:
  static void SetUpTestSuite() {
    // The machine's print server is never asked.
    setenv("CUPS_SERVER", (std::string(::testing::TempDir()) + "no-print-server.sock").c_str(), 1);
  }
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    static bool registered = (GDIRegisterDevices(), true);
    (void)registered;
    owner_ = Make(40, 30);
    NWTestPumpUntilIdle(1000);
    vds_ = OMXCreateVDS();
    gTrace.clear();
    gTopics.clear();
    DebugON();
    old_ = InstallDebugHandler(KeepTrace);
    GDISetHelpTopicFunc(KeepTopic);
    script_.Install();
  }
  void TearDown() override {
    if (vds_) {
      InstallDebugHandler(old_);
      DebugRESTORE();
      GDISetHelpTopicFunc(nullptr);
      NWTestRefuseGpStartup(0);
      NWTestOnMessageBox(nullptr, nullptr);
      OMXDestroyVDS(vds_);
    }
    PixmapTest::TearDown();
  }
  NWHWND OwnerWindow() { return static_cast<NWHWND>(window_->GetNTVElement()); }
  std::string File(const char* name) { return scratch_.file(name); }

  // The job's document started on a file printer with a paper of 1.5 by 1
  // inch at 300 dpi, and the device opened on it.
  bool Start(Job& j, const char* printer, const char* device, const std::string& file) {
    NWDevMode m = SmallPaper();
    GDIReadDevMode(&j.job, &m);
    j.job.printerDC = NWCreateDC("nw-cups", printer, "file:", &m);
    j.job.outputFile = strdup(file.c_str());
    NWOpenPrinter(printer, &j.job.printer);
    if (!j.job.printerDC || GDIStartDocument(vds_, &j.job, OwnerWindow()) != 1) return false;
    if (std::strcmp(device, "GDIPRNScreen") == 0) return OMXOpenDevice(vds_, device, &j.job, owner_) == 1;
    static const double page[4] = {0, 0, 38.1, 25.4};
    return OMXOpenDevice(vds_, device, &j.job, owner_, page) == 1;
  }

  // Ghostscript draws every page without an error; its ink coverage per
  // page, one line each.
  std::vector<std::string> Inks(const std::string& file) {
    int status = 0;
    const std::string out = CommandOutput(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=inkcov -r20 -sOutputFile=- '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    return TextLines(out);
  }

  // The pixels of the one page Ghostscript draws of a file at the
  // resolution, width x height RGB triples.
  std::string Render(const std::string& file, int dpi, int width, int height) {
    int status = 0;
    const std::string out = CommandOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r" + std::to_string(dpi) +
                                              " -sOutputFile='" + file + ".ppm' '" + file + "' 2>&1",
                                          &status);
    EXPECT_EQ(status, 0) << out;
    const std::string ppm = ReadFile(file + ".ppm");
    const size_t size = size_t(width) * height * 3;
    return ppm.size() >= size ? ppm.substr(ppm.size() - size) : std::string();
  }

  void Square(double x0, double y0, double x1, double y1) {
    GDBVertex r[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    OMXFilledPolygon(vds_, r, 4);
  }
  // One page with a red square on the started job's screen device, closed.
  void PrintRedSquare(Job& j) {
    ASSERT_EQ(OMXOpenDevice(vds_, "GDIPRNScreen", &j.job, owner_), 1);
    OMXRedraw(vds_);
    OMXSetRgbColor(vds_, 255, 0, 0);
    Square(10, 10, 40, 40);
    OMXFlush(vds_);
    OMXCloseDevice(vds_);
  }
  // A pattern cell of the given number of polylines, each three lines of
  // PostScript.
  void Pattern(int polylines) {
    OMXSetRep2PixScale(vds_, 20);
    const double extent[4] = {0, 0, 1, 1}, spacing[2] = {0, 0};
    ASSERT_EQ(OMXSetPattern(vds_, 7, 1, extent, nullptr, spacing, 0, 0), 0);
    OMXSetRgbColor(vds_, 0, 120, 0);
    const double width = vds_->lineWidth;
    vds_->lineWidth = 0.05;  // one pixel
    for (int i = 0; i < polylines; ++i) {
      GDBVertex line[2] = {{0.1, 0.05 + 0.9 * i / polylines, 0}, {0.9, 0.05 + 0.9 * i / polylines, 0}};
      OMXLine(vds_, line, 2);
    }
    vds_->lineWidth = width;
    OMXEndPattern(vds_);
    OMXSetRep2PixScale(vds_, 1);
  }

  WUXPixmap* owner_ = nullptr;
  VDS_t* vds_ = nullptr;
  DebugHandler old_ = nullptr;
  DialogScript script_;
};

TEST(GdiPrinterDevMode, PaperQualityAndOrientationFromTheDeviceMode) {
  struct Case {
    int paper, orientation, quality;
    double width, height, dpi;
  } cases[] = {
      {9, 1, 300, 210, 297, 300},       {9, 2, -4, 297, 210, 600},      {1, 1, -3, 215.9, 279.4, 450},
      {20, 1, -2, 104.775, 241.3, 300}, {41, 1, -1, 215.9, 330.2, 300}, {42, 1, 600, -1, -1, 600},
      {14, 2, 150, 330.2, 215.9, 150},  {0, 1, 300, -1, -1, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    GDIPrintJob_t job{};
    NWDevMode m{};
    m.fields = NW_DM_ORIENTATION | NW_DM_PAPERSIZE | NW_DM_PRINTQUALITY | NW_DM_COLOR;
    m.orientation = static_cast<int16_t>(c.orientation);
    m.paperSize = static_cast<int16_t>(c.paper);
    m.printQuality = static_cast<int16_t>(c.quality);
    m.color = NW_DMCOLOR_COLOR;
    GDIReadDevMode(&job, &m);
    EXPECT_DOUBLE_EQ(job.paperWidth, c.width);
    EXPECT_DOUBLE_EQ(job.paperHeight, c.height);
    EXPECT_DOUBLE_EQ(job.resolution, c.dpi);
    EXPECT_EQ(job.copies, 1);
    EXPECT_EQ(job.orientation, c.orientation);
    EXPECT_EQ(job.colorMode, NW_DMCOLOR_COLOR);
  }
}

// Without a paper code the page is the printer's physical one; the traces
// tell the size and resolution; a PDF printer turns separations off.
TEST_F(GdiPrinter, TheDocumentStartsOnThePrintersPageAndTracesIt) {
  Job j;
  j.job.separateColors = 1;
  ASSERT_TRUE(Start(j, NW_PDF_PRINTER, "GDIPRNScreen", File("page.pdf")));
  EXPECT_EQ(vds_->pixWidth, 450);
  EXPECT_EQ(vds_->pixHeight, 300);
  EXPECT_NE(gTrace.find("[GDIPaperSizeX] width  in MM 38.100000\n"), std::string::npos) << gTrace;
  EXPECT_NE(gTrace.find("[GDIPaperSizeY] Height in MM 25.400000\n"), std::string::npos) << gTrace;
  EXPECT_NE(gTrace.find("[GDIPaperDPI] DPI 300\n"), std::string::npos) << gTrace;
  EXPECT_EQ(j.job.postScript, 0);
  EXPECT_EQ(j.job.separateColors, 0);
  NWHWND abort = GDIAbortDialog();
  ASSERT_NE(abort, nullptr);
  char cls[32] = "";
  NWGetClassName(abort, cls, sizeof cls);
  EXPECT_STREQ(cls, "GDIAbortDlg");
  EXPECT_EQ(NWGetProp(abort, "CANCEL_PRINT"), &j.job);
  EXPECT_EQ(NWGetProp(abort, "CANCEL_VDS"), vds_);
  EXPECT_EQ(GDIPrintingActive(), 1);
  OMXRedraw(vds_);
  OMXSetRgbColor(vds_, 255, 0, 0);
  Square(100, 100, 300, 200);
  OMXFlush(vds_);
  OMXCloseDevice(vds_);
  EXPECT_EQ(GDIAbortDialog(), nullptr);
  EXPECT_EQ(GDIPrintingActive(), 0);
  EXPECT_EQ(Inks(File("page.pdf")).size(), 1u);
}

// Cancel asks first; No prints on, Yes abandons the document: copies -1,
// the view's abort callback run, the dialog gone and no file left.
TEST_F(GdiPrinter, CancelAsksAndAbandonsTheDocument) {
  Job j;
  ASSERT_TRUE(Start(j, NW_PS_PRINTER, "GDIPRNScreen", File("cancel.ps")));
  int aborted = 0;
  vds_->abortProc = [](void* n) { return ++*static_cast<int*>(n); };
  vds_->abortData = &aborted;
  struct Boxes {
    std::vector<std::string> texts;
    std::vector<int> answers;
  } boxes{{}, {NW_IDNO, NW_IDYES}};
  NWTestOnMessageBox(
      [](void* p) {
        auto* b = static_cast<Boxes*>(p);
        b->texts.push_back(NWTestMessageBoxText());
        NWTestAnswerMessageBox(b->answers[b->texts.size() - 1]);
      },
      &boxes);
  NWHWND abort = GDIAbortDialog();
  ASSERT_NE(abort, nullptr);
  OMXRedraw(vds_);
  ClickControl(abort, 2);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(GDIPrintingActive(), 1) << "No keeps printing";
  EXPECT_EQ(aborted, 0);
  ClickControl(abort, 2);
  NWTestPumpUntilIdle(1000);
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts[0], "Cancel Print Job?");
  EXPECT_EQ(GDIPrintingActive(), 0);
  EXPECT_EQ(j.job.copies, -1);
  EXPECT_EQ(aborted, 1);
  EXPECT_FALSE(NWIsWindow(abort));
  EXPECT_EQ(GDIAbortDialog(), nullptr);
  OMXCloseDevice(vds_);
  EXPECT_NE(access(File("cancel.ps").c_str(), F_OK), 0) << "an abandoned document leaves no file";
}

// On PostScript: the pattern dictionary with a cell cut into procedures,
// the transparency dictionary with the mask of count 18 when the alpha
// renderer is refused, and the clip path; Ghostscript draws it all.
TEST_F(GdiPrinter, PatternsAndTransparencyGoAsPostScriptDictionaries) {
  NWTestRefuseGpStartup(1);
  Job j;
  ASSERT_TRUE(Start(j, NW_PS_PRINTER, "GDIPRNScreen", File("fills.ps")));
  EXPECT_EQ(j.job.postScript, 1);
  OMXRedraw(vds_);
  Pattern(45);  // 135 lines
  Square(20, 20, 200, 150);
  OMXSetRgbColor(vds_, 255, 0, 0);
  OMXSetTransparency(vds_, 50);
  Square(220, 20, 400, 150);
  GDBVertex clip[4] = {{220, 160, 0}, {400, 160, 0}, {400, 280, 0}, {220, 280, 0}};
  OMXClip(vds_, clip, 4, 1);
  Square(200, 150, 420, 290);
  OMXFlush(vds_);
  OMXCloseDevice(vds_);
  const std::string ps = Lines(ReadFile(File("fills.ps")));
  EXPECT_NE(ps.find("/TkvPattern 10 dict def TkvPattern begin\n"), std::string::npos);
  EXPECT_NE(ps.find(">> @CP\n"), std::string::npos);
  EXPECT_NE(ps.find("/PaintProc0 {\n"), std::string::npos);
  EXPECT_NE(ps.find("/PaintProc1 {\n"), std::string::npos);
  EXPECT_NE(ps.find("/PaintProc { begin\nPaintProc0\nPaintProc1\nend }\n"), std::string::npos);
  EXPECT_EQ(ps.find("/PaintProc2 {"), std::string::npos);
  EXPECT_NE(ps.find("/ZYQTransparencyDict 10 dict def ZYQTransparencyDict begin\n"), std::string::npos);
  EXPECT_NE(ps.find("<" + std::string(_PSGGenTransMask(18)) + "> @MT\n"), std::string::npos);
  EXPECT_NE(ps.find("rectclip\n"), std::string::npos);
  EXPECT_NE(ps.find("closepath\neoclip\nnewpath\n"), std::string::npos);
  EXPECT_GE(Count(ps, "eofill\n"), 3);
  EXPECT_EQ(Inks(File("fills.ps")).size(), 1u);
}

// A text longer than one escape's 16-bit count arrives whole; an area with
// a hole under a clip polygon keeps both rings in one path; a document
// whose checks fail after it started is abandoned, so its DC takes the
// next one.
TEST_F(GdiPrinter, LongTextsRingsAndAFailedStartAreHandledWhole) {
  Job j;
  ASSERT_TRUE(Start(j, NW_PS_PRINTER, "GDIPRNScreen", File("edges.ps")));
  OMXRedraw(vds_);
  std::string comment;
  for (int i = 0; i < 2000; ++i) comment += "% " + std::to_string(i) + std::string(30, 'x') + "\n";
  EXPECT_EQ(GDIPassThrough(vds_, comment.data(), static_cast<int>(comment.size())), 1);
  GDBVertex clip[4] = {{0, 0, 0}, {400, 0, 0}, {400, 290, 0}, {0, 290, 0}};
  OMXClip(vds_, clip, 4, 1);
  Pattern(2);
  OMXStartArea(vds_);
  Square(20, 20, 300, 250);
  Square(100, 100, 200, 200);
  OMXEndArea(vds_);
  OMXFlush(vds_);
  OMXCloseDevice(vds_);
  const std::string raw = ReadFile(File("edges.ps"));
  const std::string ps = Lines(raw);
  EXPECT_NE(ps.find(comment), std::string::npos);
  const size_t from = ps.find("closepath\neoclip\nnewpath\n"), to = ps.find("eofill\nend\ngrestore\n", from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string path = ps.substr(from + 26, to - from - 26);
  EXPECT_EQ(path.find("newpath"), std::string::npos) << path;
  EXPECT_GE(Count(path, "moveto"), 2) << path;
  EXPECT_EQ(Inks(File("edges.ps")).size(), 1u);

  Job k;
  NWDevMode m{};
  m.fields = NW_DM_COPIES;
  m.copies = 0;
  k.job.printerDC = NWCreateDC("nw-cups", NW_PDF_PRINTER, "file:", &m);
  GDIReadDevMode(&k.job, &m);
  k.job.outputFile = strdup(File("none.pdf").c_str());
  EXPECT_EQ(GDIStartDocument(vds_, &k.job, OwnerWindow()), 0);
  EXPECT_NE(gTrace.find("[GDIPRN]Error: Width or height or DPI is not valid \n"), std::string::npos);
  EXPECT_EQ(GDIPrintingActive(), 0);
  NWDocInfo doc{"again", k.job.outputFile, nullptr};
  EXPECT_GT(NWStartDoc(k.job.printerDC, &doc), 0) << "the failed document was left open";
  NWAbortDoc(k.job.printerDC);
  NWDeleteDC(k.job.printerDC);
  EXPECT_NE(access(File("none.pdf").c_str(), F_OK), 0);
}

// On a printer without PostScript a pattern wider than 2500 pixels warns
// once per job; a smaller one does not; Cancel there ends the job without
// the cancel question.
TEST_F(GdiPrinter, ThePatternWarningComesOnceAndItsCancelEndsTheJob) {
  Job j;
  ASSERT_TRUE(Start(j, NW_PDF_PRINTER, "GDIPRNScreen", File("warn.pdf")));
  std::vector<std::string> boxes;
  NWTestOnMessageBox(
      [](void* p) {
        static_cast<std::vector<std::string>*>(p)->push_back(NWTestMessageBoxText());
        NWTestAnswerMessageBox(NW_IDOK);
      },
      &boxes);
  OMXRedraw(vds_);
  Pattern(2);
  Square(0, 0, 2500, 2500);
  EXPECT_TRUE(boxes.empty()) << "2500 pixels each way warns of nothing";
  Pattern(2);
  Square(0, 0, 2600, 100);
  Pattern(2);
  Square(0, 0, 2600, 100);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "Drawing patterned cell on a non Postscript Printer Driver\nThis may result in large output file.\n\n\n"
            "Continue print job ?");
  OMXFlush(vds_);
  OMXCloseDevice(vds_);
  EXPECT_EQ(Inks(File("warn.pdf")).size(), 1u);

  // Next job: Cancel at the warning.
  Job k;
  boxes.clear();
  NWTestOnMessageBox(
      [](void* p) {
        static_cast<std::vector<std::string>*>(p)->push_back(NWTestMessageBoxText());
        NWTestAnswerMessageBox(NW_IDCANCEL);
      },
      &boxes);
  ASSERT_TRUE(Start(k, NW_PDF_PRINTER, "GDIPRNScreen", File("declined.pdf")));
  OMXRedraw(vds_);
  Pattern(2);
  Square(0, 0, 2600, 100);
  EXPECT_EQ(boxes.size(), 1u) << "no Cancel Print Job? question";
  EXPECT_EQ(k.job.patternDeclined, 1);
  EXPECT_EQ(k.job.copies, -1);
  EXPECT_EQ(GDIPrintingActive(), 0);
  OMXCloseDevice(vds_);
  EXPECT_NE(access(File("declined.pdf").c_str(), F_OK), 0);
}

// The replayed tiles keep the pattern's origin: two patterned squares at
// different heights show their stripes on the same rows.
TEST_F(GdiPrinter, ReplayedTilesStayInPhaseAcrossPolygons) {
  Job j;
  ASSERT_TRUE(Start(j, NW_PDF_PRINTER, "GDIPRNScreen", File("phase.pdf")));
  OMXRedraw(vds_);
  Pattern(2);
  Square(20, 20, 200, 280);
  Pattern(2);
  Square(240, 33, 420, 271);
  OMXFlush(vds_);
  OMXCloseDevice(vds_);
  const std::string ppm = Render(File("phase.pdf"), 300, 450, 300);
  ASSERT_FALSE(ppm.empty());
  auto green = [&](int x, int y) {
    const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + (size_t(y) * 450 + x) * 3);
    return p[1] > p[0] + 40 && p[1] > p[2] + 40;
  };
  std::vector<int> left, right;
  for (int y = 40; y < 260; ++y) {
    if (green(110, y)) left.push_back(y);
    if (green(330, y)) right.push_back(y);
  }
  EXPECT_GE(left.size(), 10u);
  EXPECT_EQ(left, right);
}

// With the alpha renderer a half-transparent red patch on white averages
// pink in the PDF.
TEST_F(GdiPrinter, TransparencyOnPdfBlendsWithThePaper) {
  Job j;
  ASSERT_TRUE(Start(j, NW_PDF_PRINTER, "GDIPRNScreen", File("alpha.pdf")));
  OMXRedraw(vds_);
  OMXSetRgbColor(vds_, 255, 0, 0);
  OMXSetTransparency(vds_, 50);
  Square(0, 0, 450, 300);
  OMXFlush(vds_);
  OMXCloseDevice(vds_);
  const std::string ppm = Render(File("alpha.pdf"), 20, 30, 20);
  ASSERT_FALSE(ppm.empty());
  double sum[3] = {0, 0, 0};
  const size_t pixels = ppm.size() / 3;
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += static_cast<unsigned char>(ppm[3 * i + c]);
  const double expect[3] = {255, 128, 128};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(sum[c] / pixels, expect[c], 25.5) << c;
}

// The set-up dialog: its buttons, the separation button only for a
// PostScript printer, print to file asked and stored, Help's topic; a
// cancelled dialog starts nothing.
TEST_F(GdiPrinter, TheSetUpDialogStartsTheDocumentItsUserChose) {
  bool pdfOff = false, psOn = false, pdfOffAgain = false;
  uint32_t flags = 0;
  std::vector<int> extras;
  std::string separationText, saveTitle, saveName;
  void* jobProp = nullptr;
  auto choose = [](NWHWND d, int index) {
    NWHWND box = NWGetDlgItem(d, NW_PD_PRINTER);
    if (index < 0) index = static_cast<int>(NWSendMessage(box, NW_CB_GETCOUNT, 0, 0)) + index;
    NWSendMessage(box, NW_CB_SETCURSEL, static_cast<NWWPARAM>(index), 0);
    NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(NW_PD_PRINTER, NW_CBN_SELCHANGE), reinterpret_cast<NWLPARAM>(box));
  };
  script_.steps = {[&](NWHWND d) {
                     if (auto* rec = static_cast<NWPrintDialog*>(NWGetProp(d, "TKV_PRNDLG"))) {
                       flags = rec->flags;
                       for (int i = 0; i < rec->buttonCount; ++i) extras.push_back(rec->buttons[i].id);
                     }
                     jobProp = NWGetProp(d, "TKV_VDS");
                     separationText = ControlText(d, 100);
                     pdfOff = !NWIsWindowEnabled(NWGetDlgItem(d, 100));
                     ClickControl(d, 9);
                     choose(d, -1);  // the PostScript file printer, the last one
                   },
                   [&](NWHWND d) {
                     psOn = NWIsWindowEnabled(NWGetDlgItem(d, 100)) != 0;
                     choose(d, -2);
                   },
                   [&](NWHWND d) {
                     pdfOffAgain = !NWIsWindowEnabled(NWGetDlgItem(d, 100));
                     choose(d, -1);
                     ClickControl(d, NW_PD_TOFILE);
                     ClickControl(d, NW_IDOK);
                   },
                   [&](NWHWND d) {
                     saveTitle = TextOf(d);
                     saveName = ControlText(d, NW_FD_NAME);
                     TypeName(d, File("tofile.prn"));
                     ClickControl(d, NW_IDOK);
                   }};
  Job j;
  ASSERT_EQ(GDIPrinterSetup(vds_, &j.job, owner_), 1);
  EXPECT_EQ(flags, uint32_t{NW_PD_NOSELECTION | NW_PD_PRINTSETUP | NW_PD_SHOWHELP | NW_PD_ENABLESETUPHOOK |
                            NW_PD_ENABLESETUPTEMPLATE | NW_PD_NONETWORKBUTTON});
  EXPECT_EQ(extras, (std::vector<int>{100, 102, 9}));
  EXPECT_EQ(jobProp, &j.job);
  EXPECT_EQ(separationText, "Colour Separation...") << "the key's text, not the key";
  EXPECT_TRUE(pdfOff);
  EXPECT_TRUE(psOn);
  EXPECT_TRUE(pdfOffAgain);
  EXPECT_EQ(saveTitle, "Print to File");
  EXPECT_EQ(saveName, "FileName.prn");
  EXPECT_EQ(j.job.printToFile, 1);
  ASSERT_NE(j.job.outputFile, nullptr);
  EXPECT_EQ(std::string(j.job.outputFile), File("tofile.prn"));
  EXPECT_EQ(j.job.postScript, 1);
  ASSERT_EQ(gTopics.size(), 1u);
  EXPECT_EQ(gTopics[0], "Vezide_Rozezi|To_print_on_a_Windows_System");
  ASSERT_EQ(OMXOpenDevice(vds_, "GDIPRNScreen", &j.job, owner_), 1);
  OMXRedraw(vds_);
  OMXFlush(vds_);
  OMXCloseDevice(vds_);
  const std::string printed = ReadFile(File("tofile.prn"));
  EXPECT_EQ(Count(printed, "%%Page:"), 1);
  EXPECT_NE(printed.find("%%Title: PrintFile\n"), std::string::npos);

  // Cancel: no DC, no document.
  script_.steps.push_back([](NWHWND d) { ClickControl(d, NW_IDCANCEL); });
  Job k;
  EXPECT_EQ(GDIPrinterSetup(vds_, &k.job, owner_), 0);
  EXPECT_EQ(k.job.printerDC, nullptr);
  EXPECT_EQ(GDIPrintingActive(), 0);
  EXPECT_EQ(GDIAbortDialog(), nullptr);

  // The file's name not given: the printer is let go again.
  script_.steps.push_back([](NWHWND d) {
    ClickControl(d, NW_PD_TOFILE);
    ClickControl(d, NW_IDOK);
  });
  script_.steps.push_back([](NWHWND d) { ClickControl(d, NW_IDCANCEL); });
  Job f;
  EXPECT_EQ(GDIPrinterSetup(vds_, &f.job, owner_), 0);
  EXPECT_NE(gTrace.find("[GDIPRN] GetSaveFileName() failed!\n"), std::string::npos);
  EXPECT_EQ(f.job.printerDC, nullptr);
  EXPECT_EQ(f.job.printer, nullptr);
  EXPECT_EQ(GDIAbortDialog(), nullptr);
}

// The PDF file printer writes where the save dialog says without "Print
// to file" ticked; a page drawn is one page of the file.
TEST_F(GdiPrinter, ThePdfPrinterAsksForItsFileAndWritesOnePagePerPage) {
  std::string saveTitle;
  script_.steps = {[&](NWHWND d) {
                     EXPECT_STREQ(ControlText(d, NW_PD_PRINTER).c_str(), NW_PDF_PRINTER);
                     ClickControl(d, NW_IDOK);
                   },
                   [&](NWHWND d) {
                     saveTitle = TextOf(d);
                     TypeName(d, File("map.pdf"));
                     ClickControl(d, NW_IDOK);
                   }};
  Job j;
  ASSERT_EQ(GDIPrinterSetup(vds_, &j.job, owner_), 1) << gTrace;
  EXPECT_EQ(saveTitle, "Print to File");
  PrintRedSquare(j);
  const std::string printed = ReadFile(File("map.pdf"));
  ASSERT_EQ(printed.compare(0, 5, "%PDF-"), 0);
  EXPECT_EQ(Inks(File("map.pdf")).size(), 1u) << "one page";
}

// Print to file cancelled: the trace and no job.
TEST_F(GdiPrinter, ACancelledFileNameStartsNoJob) {
  script_.steps = {[](NWHWND d) { ClickControl(d, NW_IDCANCEL); }};
  Job j;
  j.job.printToFile = 1;
  NWDevMode m{};
  j.job.printerDC = NWCreateDC("nw-cups", NW_PDF_PRINTER, "file:", &m);
  ASSERT_NE(j.job.printerDC, nullptr);
  GDIReadDevMode(&j.job, &m);
  EXPECT_EQ(GDIStartDocument(vds_, &j.job, OwnerWindow()), 0);
  EXPECT_NE(gTrace.find("[GDIPRN] GetSaveFileName() failed!\n"), std::string::npos);
  EXPECT_EQ(GDIAbortDialog(), nullptr);
  EXPECT_EQ(GDIPrintingActive(), 0);
  NWDeleteDC(j.job.printerDC);
}

// The options dialog stores what its combos show; separations force
// actual size; overlap only under actual size.
TEST_F(GdiPrinter, TheOptionsDialogStoresItsChoices) {
  bool overlapOn = false, overlapOffAfter = true;
  auto choose = [](NWHWND d, int id, int index) {
    NWHWND box = NWGetDlgItem(d, id);
    NWSendMessage(box, NW_CB_SETCURSEL, static_cast<NWWPARAM>(index), 0);
    NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(id, NW_CBN_SELCHANGE), reinterpret_cast<NWLPARAM>(box));
  };
  script_.steps = {[&](NWHWND d) {
    overlapOn = NWIsWindowEnabled(NWGetDlgItem(d, 112)) != 0;
    choose(d, 112, 1);
    choose(d, 114, 1);
    overlapOffAfter = !NWIsWindowEnabled(NWGetDlgItem(d, 112));
    choose(d, 115, 1);
    choose(d, 116, 1);
    ClickControl(d, 9);
    ClickControl(d, NW_IDOK);
  }};
  Job j;
  EXPECT_EQ(GDIPrintOptionDialog(OwnerWindow(), &j.job), 1);
  EXPECT_TRUE(overlapOn);
  EXPECT_TRUE(overlapOffAfter);
  EXPECT_EQ(j.job.overlap, 1);
  EXPECT_EQ(j.job.scaling, 1);
  EXPECT_EQ(j.job.fullWysiwyg, 0);
  EXPECT_EQ(j.job.printQuality, 150);
  EXPECT_EQ(gTopics, std::vector<std::string>{"Vezide_Rozezi|To_set_paper_setup_options"});

  bool scalingOff = false;
  int shown = -1;
  script_.steps.push_back([&](NWHWND d) {
    scalingOff = !NWIsWindowEnabled(NWGetDlgItem(d, 114));
    shown = static_cast<int>(NWSendMessage(NWGetDlgItem(d, 114), NW_CB_GETCURSEL, 0, 0));
    ClickControl(d, NW_IDOK);
  });
  j.job.separateColors = 1;
  EXPECT_EQ(GDIPrintOptionDialog(OwnerWindow(), &j.job), 1);
  EXPECT_TRUE(scalingOff);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(j.job.scaling, 0);
}

// The separation dialog: its check boxes and plate rows from and to the
// job; one row selected enables the current-row fields; convert to CMYK
// drops the spot plate and brings it back.
TEST_F(GdiPrinter, TheSeparationDialogEditsThePlates) {
  struct Seen {
    int rows = 0, rowsCmyk = 0, rowsBack = 0;
    bool currentOffAll = false, currentOnOne = false;
    std::string frequency, kept;
    std::vector<std::string> first;
  } seen;
  auto cell = [](NWHWND list, int row, int column) {
    char text[64] = "";
    NWLVItem item{};
    item.subItem = column;
    item.text = text;
    item.textMax = sizeof text;
    NWSendMessage(list, NW_LVM_GETITEMTEXT, static_cast<NWWPARAM>(row), reinterpret_cast<NWLPARAM>(&item));
    return std::string(text);
  };
  script_.steps = {[&](NWHWND d) {
    NWHWND list = NWGetDlgItem(d, 116);
    seen.rows = static_cast<int>(NWSendMessage(list, NW_LVM_GETITEMCOUNT, 0, 0));
    for (int c = 0; c < 4; ++c) seen.first.push_back(cell(list, 3, c));
    seen.currentOffAll = !NWIsWindowEnabled(NWGetDlgItem(d, 150));
    // Only the Yellow row selected.
    for (int r = 0; r < seen.rows; ++r) {
      NWLVItem item{};
      item.state = r == 2 ? NW_LVIS_SELECTED : 0;
      item.stateMask = NW_LVIS_SELECTED;
      NWSendMessage(list, NW_LVM_SETITEMSTATE, static_cast<NWWPARAM>(r), reinterpret_cast<NWLPARAM>(&item));
    }
    seen.currentOnOne = NWIsWindowEnabled(NWGetDlgItem(d, 150)) != 0;
    seen.frequency = ControlText(d, 150);
    NWSetWindowText(NWGetDlgItem(d, 150), "85");
    NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(150, NW_EN_KILLFOCUS), 0);
    NWSetWindowText(NWGetDlgItem(d, 151), "1x");
    NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(151, NW_EN_KILLFOCUS), 0);
    seen.kept = cell(list, 2, 2);
    ClickControl(d, 142);
    ClickControl(d, 104);
    NWTestPumpUntilIdle(1000);
    seen.rowsCmyk = static_cast<int>(NWSendMessage(list, NW_LVM_GETITEMCOUNT, 0, 0));
    ClickControl(d, 104);
    NWTestPumpUntilIdle(1000);
    seen.rowsBack = static_cast<int>(NWSendMessage(list, NW_LVM_GETITEMCOUNT, 0, 0));
    ClickControl(d, 102);
    ClickControl(d, 106);
    ClickControl(d, NW_IDOK);
  }};
  Job j;
  j.job.separateColors = 1;
  EXPECT_EQ(GDIColorSeparationDialog(OwnerWindow(), &j.job), 1);
  EXPECT_EQ(seen.rows, 5);
  EXPECT_EQ(seen.first, (std::vector<std::string>{"Black", "60.00", "45.00", "X"}));
  EXPECT_TRUE(seen.currentOffAll) << "every row starts selected";
  EXPECT_TRUE(seen.currentOnOne);
  EXPECT_EQ(seen.frequency, "60.00");
  EXPECT_EQ(seen.kept, "0.00") << "a letter keeps the column";
  EXPECT_EQ(seen.rowsCmyk, 4);
  EXPECT_EQ(seen.rowsBack, 5);
  EXPECT_EQ(j.job.separateColors, 1);
  EXPECT_EQ(j.job.negativeImage, 1);
  EXPECT_EQ(j.job.registrationMarks, 1);
  EXPECT_EQ(j.job.convertToCMYK, 0);
  const int enabled[5] = {j.plates[0].enabled, j.plates[1].enabled, j.plates[2].enabled, j.plates[3].enabled,
                          j.plates[4].enabled};
  // The spot plate's row came back, selected as every new row.
  EXPECT_EQ(std::vector<int>(enabled, enabled + 5), (std::vector<int>{0, 0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(j.plates[2].frequency, 85);
  EXPECT_FLOAT_EQ(j.plates[2].angle, 0);
  EXPECT_EQ(j.plates[2].overprint, 1);
  EXPECT_EQ(gTopics.size(), 0u);
}

// The pages of a separation file, each from its prolog on.
std::vector<std::string> PlatePages(const std::string& ps) {
  std::vector<std::string> pages;
  const std::string start = "true setglobal globaldict /TkvDict 100 dict dup begin\n";
  for (size_t at = ps.find(start); at != std::string::npos;) {
    const size_t next = ps.find(start, at + 1);
    pages.push_back(ps.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return pages;
}

// Four process plates of a job with every mark, negative and mirrored:
// four pages, each with the prolog, its own colour, screen and marks; the
// Black plate overprints with its own registration marks; a system-font
// text leaves and re-enters the dictionary, its font downloaded once per
// page; a text far off the page is not sent. With convert to CMYK the
// selected spot plate is not printed.
TEST_F(GdiPrinter, SeparationsPrintOnePagePerPlate) {
  NWLogFont* lf = static_cast<NWLogFont*>(std::calloc(1, sizeof(NWLogFont)));
  lf->lfHeight = -20;
  std::strcpy(lf->lfFaceName, "DejaVu Sans");
  OMXInitFont();
  OMXFont_t* font = nullptr;
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f))
    if (std::strcmp(f->name, "Plate Test Sans\tWestern") == 0) font = f;
  if (!font)
    font = OMXWindowsAddFontParamsInList("Plate Test Sans\tWestern", "DejaVu Sans", OMX_FONT_SYSTEM, lf, 0,
                                         OMX_SCRIPT_WESTERN);
  else
    std::free(lf);
  struct Case {
    int convert, pages;
    const char* file;
  } cases[] = {{0, 4, "plates.ps"}, {1, 4, "cmyk.ps"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Job j;
    j.job.separateColors = 1;
    j.job.registrationMarks = j.job.cropMarks = j.job.labelMarks = j.job.negativeImage = j.job.mirror = 1;
    j.job.convertToCMYK = c.convert;
    j.plates[4].enabled = c.convert;
    std::free(j.plates[0].name);
    j.plates[0].name = strdup("Cyan (a)");
    ASSERT_TRUE(Start(j, NW_PS_PRINTER, "GDI PostScript Level 2", File(c.file)));
    ASSERT_EQ(j.job.postScript, 1);
    for (int page = 0; page < c.pages; ++page) {
      OMXRedraw(vds_);
      OMXSetCmykColor(vds_, 100, 100, 100, 100);
      Square(10, 10, 400, 250);
      vds_->font = font;
      OMXSetFontSize(vds_, 5);
      GDBVertex at{50, 50, 0}, far{50, 50000, 0};
      OMXDrawText(vds_, "Map", &at);
      OMXDrawText(vds_, "Map", &at);
      OMXDrawText(vds_, "Lost", &far);
      OMXFlush(vds_);
    }
    OMXCloseDevice(vds_);
    const std::string ps = Lines(ReadFile(File(c.file)));
    EXPECT_EQ(Count(ps, "%%Page:"), c.pages);
    EXPECT_EQ(Count(ps, "SPOT setupcolor"), 0);
    const std::vector<std::string> pages = PlatePages(ps);
    ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
    const struct {
      const char *colour, *screen, *marks, *overprint;
    } plates[] = {{"CYAN", "60.00 15.00 /@dot @d\n", " @dr\n", "false @so\n"},
                  {"MAGENTA", "60.00 75.00 /@dot @d\n", " @dr\n", "false @so\n"},
                  {"YELLOW", "60.00 0.00 /@dot @d\n", " @dr\n", "false @so\n"},
                  {"BLACK", "60.00 45.00 /@dot @d\n", " @ddr\n", "true @so\n"}};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(plates[i].colour);
      const std::string& page = pages[i];
      EXPECT_NE(page.find("end put false setglobal %TkvDict\nTkvDict begin\n%%BeginPageSetup\n0 setgray\n"),
                std::string::npos);
      EXPECT_NE(page.find("rectfill\n1 setgray\n"), std::string::npos);
      EXPECT_NE(page.find("-1 1 scale\n"), std::string::npos);
      EXPECT_EQ(Count(page, plates[i].marks), 1);
      EXPECT_EQ(Count(page, "true @so\n") > 0, i == 3);
      const std::string reenter = std::string("TkvDict begin\nTkvMatrix setmatrix\n") + plates[i].colour +
                                  " setupcolor\n" + plates[i].overprint + plates[i].screen;
      EXPECT_NE(page.find(std::string(plates[i].overprint) + plates[i].colour + " setupcolor\n" + plates[i].screen +
                          "%%EndPageSetup\n"),
                std::string::npos);
      // The font's download and the two texts; the far one is not sent.
      EXPECT_EQ(Count(page, reenter), 3);
    }
    EXPECT_NE(pages[0].find("(Plate Cyan \\(a\\)) @t\n"), std::string::npos);
    const std::vector<std::string> inks = Inks(File(c.file));
    ASSERT_EQ(static_cast<int>(inks.size()), c.pages);
    for (int i = 0; i < 4; ++i) {
      double cyan, magenta, yellow, black;
      ASSERT_EQ(std::sscanf(inks[i].c_str(), "%lf %lf %lf %lf", &cyan, &magenta, &yellow, &black), 4) << inks[i];
      EXPECT_GT(cyan + magenta + yellow + black, 0.01) << inks[i];
    }
  }
}

// The same separation job on a queue of the tests' own print server: the
// queue is asked for PostScript and its file holds the four plates.
class GdiPrinterQueue : public GdiPrinter {
 protected:
  static void SetUpTestSuite() { TestPrintServer::Start(); }
  static void TearDownTestSuite() { TestPrintServer::Stop(); }
};

TEST_F(GdiPrinterQueue, SeparationsReachTheQueueAsOnePagePerPlate) {
  if (!TestPrintServer::why.empty() || TestPrintServer::root.empty()) GTEST_SKIP() << TestPrintServer::why;
  IN_FRESH_PROCESS([&] {
    const std::string queued = TestPrintServer::root + "/out/nwq";
    unlink(queued.c_str());
    Job j;
    j.job.separateColors = 1;
    j.plates[4].enabled = 0;
    NWDevMode m = SmallPaper();
    GDIReadDevMode(&j.job, &m);
    j.job.printerDC = NWCreateDC("nw-cups", "nwq", "cups:", &m);
    ASSERT_NE(j.job.printerDC, nullptr);
    NWOpenPrinter("nwq", &j.job.printer);
    ASSERT_EQ(GDIStartDocument(vds_, &j.job, OwnerWindow()), 1);
    ASSERT_EQ(j.job.postScript, 1);
    static const double page[4] = {0, 0, 38.1, 25.4};
    ASSERT_EQ(OMXOpenDevice(vds_, "GDI PostScript Level 2", &j.job, owner_, page), 1);
    for (int plate = 0; plate < 4; ++plate) {
      OMXRedraw(vds_);
      OMXSetCmykColor(vds_, 100, 100, 100, 100);
      Square(10, 10, 400, 250);
      OMXFlush(vds_);
    }
    OMXCloseDevice(vds_);
    // The server hands the job to its back end when it likes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (access(queued.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string ps = ReadFile(queued);
    EXPECT_EQ(ps.compare(0, 14, "%!PS-Adobe-3.0"), 0);
    EXPECT_EQ(Count(ps, "%%Page:"), 4);
    EXPECT_EQ(Count(Lines(ps), "TkvDict begin\n%%BeginPageSetup\n"), 4);
  });
}

// A queue that refuses the job, chosen in the set-up dialog: the print
// ends with one warning that names the printer, and the queue's file is
// never written.
TEST_F(GdiPrinterQueue, ARefusedJobWarnsOnceNamingThePrinter) {
  if (!TestPrintServer::why.empty() || TestPrintServer::root.empty()) GTEST_SKIP() << TestPrintServer::why;
  IN_FRESH_PROCESS([&] {
    script_.steps = {[](NWHWND d) {
      NWHWND box = NWGetDlgItem(d, NW_PD_PRINTER);
      int at = static_cast<int>(NWSendMessage(box, NW_CB_GETCOUNT, 0, 0));
      char text[256] = "";
      while (--at >= 0 &&
             (NWSendMessage(box, NW_CB_GETLBTEXT, static_cast<NWWPARAM>(at), reinterpret_cast<NWLPARAM>(text)),
              std::string(text) != "nwdenied")) {
      }
      ASSERT_GE(at, 0);
      NWSendMessage(box, NW_CB_SETCURSEL, static_cast<NWWPARAM>(at), 0);
      NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(NW_PD_PRINTER, NW_CBN_SELCHANGE), reinterpret_cast<NWLPARAM>(box));
      ClickControl(d, NW_IDOK);
    }};
    Warnings warnings;
    Job j;
    ASSERT_EQ(GDIPrinterSetup(vds_, &j.job, owner_), 1) << gTrace;
    PrintRedSquare(j);
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("nothing was printed"), std::string::npos) << warnings.seen[0];
    EXPECT_NE(warnings.seen[0].find("nwdenied: "), std::string::npos) << warnings.seen[0];
    EXPECT_NE(access((TestPrintServer::root + "/out/denied").c_str(), F_OK), 0);
  });
}

// The print server gone between the set-up and the end of the document:
// one warning names the queue, and the queue's file is never written.
TEST_F(GdiPrinterQueue, APrintServerGoneWarnsOnceNamingThePrinter) {
  if (!TestPrintServer::why.empty() || TestPrintServer::root.empty()) GTEST_SKIP() << TestPrintServer::why;
  IN_FRESH_PROCESS([&] {
    const std::string queued = TestPrintServer::root + "/out/nwq";
    unlink(queued.c_str());
    Warnings warnings;
    Job j;
    NWDevMode m = SmallPaper();
    GDIReadDevMode(&j.job, &m);
    std::snprintf(j.job.printerName, sizeof j.job.printerName, "nwq");
    j.job.printerDC = NWCreateDC("nw-cups", "nwq", "cups:", &m);
    ASSERT_NE(j.job.printerDC, nullptr);
    ASSERT_EQ(GDIStartDocument(vds_, &j.job, OwnerWindow()), 1);
    const std::string gone = TestPrintServer::root + "/no-server.sock";
    setenv("CUPS_SERVER", gone.c_str(), 1);
    cupsSetServer(nullptr);  // libcups reads the server's name again
    PrintRedSquare(j);
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("nothing was printed"), std::string::npos) << warnings.seen[0];
    EXPECT_NE(warnings.seen[0].find("nwq: "), std::string::npos) << warnings.seen[0];
    EXPECT_NE(access(queued.c_str(), F_OK), 0);
  });
}

}  // namespace

}  // namespace gdiprinter_test

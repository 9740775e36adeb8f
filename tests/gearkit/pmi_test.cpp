// The print manager and its back end on nw's file printers: the start,
// the preferences and checks, where a picture lands on the page (read
// back by Ghostscript), the dialogs answered by the test, the abort
// dialog, and a system without any printer.
#include "gearkit/pmi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/low/debug.h"
#include "dialogdriver.h"
#include "gearkit/pmintv.h"
#include "gearkit/wpref.h"
#include "legacyfixture.h"
#include "platform/nw/nwprint.h"
#include "platform/nw/nwtest.h"
#include "printserver.h"
#include "testsupport.h"
#include "wux/image.h"
#include "wux/label.h"

namespace pmi_test {

namespace {

std::string gTrace;
void KeepTrace(const char* text) { gTrace += text; }

// Traces kept while the object lives.
struct Traces {
  DebugHandler old;
  Traces() {
    gTrace.clear();
    DebugON();
    old = InstallDebugHandler(KeepTrace);
  }
  ~Traces() {
    InstallDebugHandler(old);
    DebugRESTORE();
  }
};

TEST(PmiBackEnd, PaperCodesGiveTheirDocumentedSizes) {
  struct Case {
    int code;
    double width, height;
    int units;
  } cases[] = {
      {9, 210, 297, PMIU_MM}, {3, 11, 17, PMIU_Inches}, {4, 17, 11, PMIU_Inches},  {20, 4.125, 9.5, PMIU_Inches},
      {23, 1, 2, PMIU_MM},    {42, 1, 2, PMIU_MM},      {1, 8.5, 11, PMIU_Inches},
  };
  Traces t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    gTrace.clear();
    PMIParms p{};
    p.dPageWidth = 1;
    p.dPageHeight = 2;
    p.ePageUnits = PMIU_MM;
    WINSetPaperSize(&p, c.code);
    EXPECT_NEAR(p.dPageWidth, c.width, 1e-9);
    EXPECT_NEAR(p.dPageHeight, c.height, 1e-9);
    EXPECT_EQ(p.ePageUnits, c.units);
    const bool warned = gTrace.find("Warning: unrecognized papersize " + std::to_string(c.code)) != std::string::npos;
    EXPECT_EQ(warned, c.code == 23 || c.code == 42);
  }
}

// Letter at 300 dpi, less the unprintable margin of 75 by 46.875 pixels.
TEST(PmiBackEnd, PlacementFitsOrKeepsTheBitmapsSize) {
  struct Case {
    const char* what;
    int width, height, size, orient, dpi;
    double x0, y0, xs, ys;
  } cases[] = {
      {"fit, portrait", 100, 100, PMIS_FitToPage, PMIO_Portrait, 300, 142.5, 545.625, 21.15, 21.15},
      {"taller than the page: by height, centred across", 100, 1000, PMIS_FitToPage, PMIO_Portrait, 300, 1056.75,
       170.625, 2.865, 2.865},
      {"actual size at 600 dpi is never below one pixel", 100, 100, PMIS_ActualSize, PMIO_Portrait, 600, 1150, 1553.125,
       1, 1},
      {"actual size at 150 dpi", 100, 100, PMIS_ActualSize, PMIO_Portrait, 150, 1100, 1503.125, 2, 2},
      {"fit, landscape, too long across: by width", 100, 50, PMIS_FitToPage, PMIO_Landscape, 300, 142.5, 511.875, 28.65,
       28.65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PMIBitmap b{nullptr, nullptr, nullptr, c.height, c.width, c.height};
    PMIParms p{};
    p.psPMIBitmap = &b;
    p.ePrintSize = c.size;
    p.ePageOrient = c.orient;
    p.nPrinterDPI = c.dpi;
    p.dPageWidth = 8.5;
    p.dPageHeight = 11;
    p.ePageUnits = PMIU_Inches;
    double x0 = 0, y0 = 0, xs = 0, ys = 0;
    WINPlacement(&p, 300, 300, &x0, &y0, &xs, &ys);
    EXPECT_NEAR(x0, c.x0, 1e-9);
    EXPECT_NEAR(y0, c.y0, 1e-9);
    EXPECT_NEAR(xs, c.xs, 1e-9);
    EXPECT_NEAR(ys, c.ys, 1e-9);
  }
}

// A printing test: nw's file printers only, the print manager started on
// the test's window with the application name "brisel".
class PmiPrint : public PixmapTest {
 protected:
  static void SetUpTestSuite() {
    setenv("CUPS_SERVER", (std::string(::testing::TempDir()) + "no-print-server.sock").c_str(), 1);
  }
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    owner_ = Make(40, 30);
    NWTestPumpUntilIdle(1000);
    script_.Install();
    PMIRegisterApplication(owner_, "brisel");
    p_ = PMIGetParms();
    ASSERT_EQ(PMIStart(p_, owner_), PMI_OK);
    p_->pszAppName = strdup("brisel");
  }
  void TearDown() override {
    if (p_) {
      NWTestOnMessageBox(nullptr, nullptr);
      WPrefDeleteKeys("PMI*", 0);
      std::free(p_->pszOutputFile);
      p_->pszOutputFile = nullptr;
      p_->PrintManager = nullptr;
      p_->psPMIBitmap = nullptr;
      PMIRegisterApplication(nullptr, nullptr);
    }
    PixmapTest::TearDown();
  }
  std::string File(const char* name) { return scratch_.file(name); }

  // The print dialog's answer: Letter paper, printed to the file.
  void PrintToFile(const std::string& file) {
    script_.steps.push_back([](NWHWND d) {
      NWSendMessage(NWGetDlgItem(d, NW_PD_PAPER), NW_CB_SETCURSEL, 0, 0);  // Letter
      ClickControl(d, NW_PD_TOFILE);
      ClickControl(d, NW_IDOK);
    });
    script_.steps.push_back([file](NWHWND d) {
      TypeName(d, file);
      ClickControl(d, NW_IDOK);
    });
  }

  // The page Ghostscript draws at 300 dpi, as RGB triples of Letter's
  // 2550 x 3300 pixels.
  std::string Render(const std::string& file) {
    int status = 0;
    const std::string out = CommandOutput(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r300 -sOutputFile='" + file + ".ppm' '" + file + "' 2>&1",
        &status);
    EXPECT_EQ(status, 0) << out;
    const std::string ppm = ReadFile(file + ".ppm");
    const size_t size = size_t(kPageW) * kPageH * 3;
    return ppm.size() >= size ? ppm.substr(ppm.size() - size) : std::string();
  }
  static uint32_t Pixel(const std::string& page, int x, int y) {
    const size_t at = (size_t(y) * kPageW + x) * 3;
    return uint32_t(uint8_t(page[at])) << 16 | uint32_t(uint8_t(page[at + 1])) << 8 | uint8_t(page[at + 2]);
  }
  // The first row from the top whose pixel in the column is the colour.
  static int FirstRow(const std::string& page, int x, uint32_t rgb) {
    for (int y = 0; y < kPageH; ++y)
      if (Pixel(page, x, y) == rgb) return y;
    return -1;
  }
  static int FirstColumn(const std::string& page, int y, uint32_t rgb) {
    for (int x = 0; x < kPageW; ++x)
      if (Pixel(page, x, y) == rgb) return x;
    return -1;
  }

  static constexpr int kPageW = 2550, kPageH = 3300;
  WUXPixmap* owner_ = nullptr;
  PMIParms* p_ = nullptr;
  DialogScript script_;
};

TEST_F(PmiPrint, StartValuesPreferencesAndChecks) {
  // The file printer is a raster printer of 300 dpi.
  EXPECT_EQ(p_->ePrinterType, PMIP_Raster);
  EXPECT_EQ(p_->nPrinterDPI, 300);
  EXPECT_EQ(p_->ePrintSize, PMIS_FitToPage);
  EXPECT_DOUBLE_EQ(PMIGetPageWidth(p_, PMIU_MM), 215.9);
  EXPECT_DOUBLE_EQ(PMIGetPageHeight(p_, PMIU_Inches), 11);

  struct Pref {
    const char* key;
    const char* value;
    int32_t PMIParms::*field;
    int32_t expected;
  } prefs[] = {
      {"PMIPrintSize", "actual size", &PMIParms::ePrintSize, PMIS_ActualSize},
      {"PMIPrintSize", "fit to page", &PMIParms::ePrintSize, PMIS_FitToPage},
      {"PMIPrintSize", "Poster", &PMIParms::ePrintSize, PMIS_FitToPage},
      {"PMIPrinterType", "auto-detect", &PMIParms::ePrinterType, PMIP_Raster},
      {"PMIPrinterType", "AUTO-DETECT", &PMIParms::ePrinterType, PMIP_Raster},
      {"PMIPrinterType", "hpgl", &PMIParms::ePrinterType, PMIP_HPGL},
      {"PMIColor", "colour", &PMIParms::ePrintColour, PMIC_Colour},
      {"PMIColor", "sepia", &PMIParms::ePrintColour, PMIC_Greyscale},
      {"PMIPrinterDPI", "600", &PMIParms::nPrinterDPI, 600},
      {"PMIPrinterDPI", "dots", &PMIParms::nPrinterDPI, 300},
      {"PMIOrientation", "landscape", &PMIParms::ePageOrient, PMIO_Landscape},
      {"PMINumCopies", "3", &PMIParms::nNumCopies, 3},
  };
  for (const Pref& c : prefs) {
    SCOPED_TRACE(std::string(c.key) + ": " + c.value);
    WPrefDeleteKeys("PMI*", 0);
    WPrefSet(c.key, c.value);
    ASSERT_EQ(PMIStart(p_, owner_), PMI_OK);
    EXPECT_EQ(p_->*c.field, c.expected);
  }
  WPrefDeleteKeys("PMI*", 0);
  WPrefSet("PMIPaperUnits", "MM");
  WPrefSet("PMIPaperWidth", "210");
  ASSERT_EQ(PMIStart(p_, owner_), PMI_OK);
  EXPECT_DOUBLE_EQ(PMIGetPageWidth(p_, PMIU_MM), 210);
  EXPECT_NEAR(PMIGetPageWidth(p_, PMIU_Inches), 210 / 25.4, 1e-12);

  // Jobs that cannot run fail the check.
  uint8_t plane[4] = {};
  PMIBitmap bitmap{plane, plane, plane, 2, 2, 2};
  std::string named = File("direct.prn");
  struct Check {
    const char* what;
    int32_t input, method, toFile;
    const char* output;
    PMIBitmap* bitmap;
    int status;
  } checks[] = {
      {"to a file with print method 0", PMIT_Text, 0, 1, named.c_str(), nullptr, PMI_BadParms},
      {"to a file without its name", PMIT_Text, 1, 1, nullptr, nullptr, PMI_BadParms},
      {"a bitmap straight to a file", PMIT_Bitmap, 1, 1, named.c_str(), &bitmap, PMI_BadParms},
      {"a bitmap without planes", PMIT_Bitmap, 1, 0, nullptr, nullptr, PMI_BadParms},
      {"text straight to a file", PMIT_Text, 1, 1, named.c_str(), nullptr, PMI_OK},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.what);
    p_->eInputType = c.input;
    p_->ePrintMethod = c.method;
    p_->bPrintToFile = c.toFile;
    std::free(p_->pszOutputFile);
    p_->pszOutputFile = c.output ? strdup(c.output) : nullptr;
    p_->psPMIBitmap = c.bitmap;
    EXPECT_EQ(PMIPrintStart(p_), c.status);
    if (c.status == PMI_OK) {
      EXPECT_NE(p_->fpOutputFile, nullptr);
      EXPECT_EQ(PMIPrintEnd(p_), PMI_OK);
      EXPECT_EQ(access(named.c_str(), F_OK), 0);
    }
  }
  p_->bPrintToFile = 0;

  Traces t;
  PMIDumpParms(p_);
  for (const char* field :
       {"eInputType",       "ePrintMethod", "PrintManager", "bPrintToFile", "pszOutputFile", "fpOutputFile",
        "pszInputFile",     "fpInputFile",  "pabyBuffer",   "nBufferSize",  "psPMIBitmap",   "eImageColour",
        "nFlags",           "pszAppName",   "ePrinterType", "nPrinterDPI",  "ePrintColour",  "ePrintSize",
        "ePageOrient",      "dPageWidth",   "dPageHeight",  "ePageUnits",   "nNumCopies",    "nOutputFileOffset",
        "nInputFileOffset", "seParent",     "pszJobName",   "hdcPrinter",   "pasRGB"})
    EXPECT_NE(gTrace.find(std::string("  ") + field + " = "), std::string::npos) << field;
  EXPECT_NE(gTrace.find("  dPageWidth = 210.000000\n"), std::string::npos) << gTrace;
}

// A red 100 x 100 picture fitted on Letter at 300 dpi: 2115 pixels wide
// from (142, 545).
TEST_F(PmiPrint, AnImageFitsTheLetterPage) {
  WUXImage image(100, 100, XOMColor(255, 0, 0));
  p_->ePrintColour = PMIC_Colour;
  const std::string file = File("image.pdf");
  PrintToFile(file);
  Traces t;
  PMIPrintWUXImage(&image, 100, 100);
  EXPECT_NE(gTrace.find("PMIPrintWUXImage() returned 0\n"), std::string::npos) << gTrace;
  EXPECT_NE(gTrace.find("Print to file via driver...\n"), std::string::npos);
  EXPECT_EQ(p_->psPMIBitmap, nullptr);
  EXPECT_DOUBLE_EQ(p_->dPageWidth, 8.5);
  const std::string page = Render(file);
  ASSERT_FALSE(page.empty());
  const int left = FirstColumn(page, 1000, 0xFF0000), top = FirstRow(page, 1000, 0xFF0000);
  EXPECT_NEAR(left, 142.5, 1);
  EXPECT_NEAR(top, 545.625, 1);
  EXPECT_EQ(Pixel(page, left - 2, top + 1000), 0xFFFFFFu);
  EXPECT_EQ(Pixel(page, left + 2110, top + 2110), 0xFF0000u);
  EXPECT_EQ(Pixel(page, left + 2125, top + 1000), 0xFFFFFFu);
}

// Two bitmap steps of 10 rows at a scale of 2.5: the second begins 25
// device rows below the first. While rows go out the print panel refuses
// a second entry; the abort dialog shows the application's name.
TEST_F(PmiPrint, BitmapStepsFollowEachOtherDownThePage) {
  constexpr int kW = 846;  // (8.5 - 1.45) x 300 / 2.5
  static std::vector<uint8_t> red, blue, zero;
  red.assign(kW * 10, 255);
  blue.assign(kW * 10, 255);
  zero.assign(kW * 10, 0);
  static PMIBitmap bitmap;
  bitmap = PMIBitmap{red.data(), zero.data(), zero.data(), 10, kW, 20};
  static int reentry;
  static std::string abortText;
  reentry = -1;
  abortText.clear();
  p_->eInputType = PMIT_Bitmap;
  p_->ePrintColour = PMIC_Colour;
  p_->eImageColour = 1;
  p_->psPMIBitmap = &bitmap;
  p_->PrintManager = [](PMIParms* p) {
    int status = PMIPrintStart(p);
    if (status) return status;
    reentry = PMIPrintPanel(p);
    char text[64] = "";
    NWGetWindowText(NWGetDlgItem(PMIAbortDialog(), 0), text, sizeof text);
    abortText = text;
    if ((status = PMIPrintBitmap(p))) return status;
    bitmap = PMIBitmap{zero.data(), zero.data(), blue.data(), 10, kW, 20};
    if ((status = PMIPrintBitmap(p))) return status;
    return PMIPrintEnd(p);
  };
  const std::string file = File("steps.pdf");
  PrintToFile(file);
  EXPECT_EQ(PMIPrintPanel(p_), PMI_OK);
  EXPECT_EQ(reentry, 0);
  EXPECT_EQ(abortText, "brisel");
  EXPECT_EQ(PMIAbortDialog(), nullptr);
  const std::string page = Render(file);
  ASSERT_FALSE(page.empty());
  const int redTop = FirstRow(page, 1275, 0xFF0000), blueTop = FirstRow(page, 1275, 0x0000FF);
  ASSERT_GE(redTop, 0);
  EXPECT_EQ(blueTop - redTop, 25);
}

// Yes at the abort dialog's question abandons the job: the bitmap and the
// end steps answer 8 and no file is left.
TEST_F(PmiPrint, AnAbortedJobEndsWithEight) {
  static uint8_t plane[16] = {};
  static PMIBitmap bitmap{plane, plane, plane, 4, 4, 4};
  static int bitmapStatus, endStatus;
  static std::vector<std::string> questions;
  bitmapStatus = endStatus = -1;
  questions.clear();
  p_->psPMIBitmap = &bitmap;
  p_->PrintManager = [](PMIParms* p) {
    const int status = PMIPrintStart(p);
    if (status) return status;
    NWTestOnMessageBox(
        [](void*) {
          questions.push_back(NWTestMessageBoxText());
          NWTestAnswerMessageBox(NW_IDYES);
        },
        nullptr);
    ClickControl(PMIAbortDialog(), 2);
    NWTestPumpUntilIdle(1000);
    bitmapStatus = PMIPrintBitmap(p);
    endStatus = PMIPrintEnd(p);
    return endStatus;
  };
  const std::string file = File("aborted.pdf");
  PrintToFile(file);
  EXPECT_EQ(PMIPrintPanel(p_), PMI_NotActive);
  EXPECT_EQ(questions, std::vector<std::string>{"Abort current print job"});
  EXPECT_EQ(bitmapStatus, PMI_NotActive);
  EXPECT_EQ(endStatus, PMI_NotActive);
  EXPECT_EQ(PMIAbortDialog(), nullptr);
  EXPECT_EQ(PMINTVJobActive(), 0);
  EXPECT_NE(access(file.c_str(), F_OK), 0);
}

// A cancelled print dialog, or a cancelled "Print to File", runs no job.
TEST_F(PmiPrint, CancelledDialogsPrintNothing) {
  static int ran;
  ran = 0;
  std::string title;
  script_.steps = {[](NWHWND d) { ClickControl(d, NW_IDCANCEL); },
                   [](NWHWND d) {
                     ClickControl(d, NW_PD_TOFILE);
                     ClickControl(d, NW_IDOK);
                   },
                   [&](NWHWND d) {
                     char text[64] = "";
                     NWGetWindowText(d, text, sizeof text);
                     title = text;
                     ClickControl(d, NW_IDCANCEL);
                   }};
  p_->PrintManager = [](PMIParms*) { return ++ran, 3; };
  EXPECT_EQ(PMIPrintPanel(p_), 0);
  EXPECT_EQ(PMIPrintPanel(p_), 0);
  EXPECT_EQ(title, "Print to File");
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(p_->pszOutputFile, nullptr);

  script_.steps.push_back([](NWHWND d) { ClickControl(d, NW_IDCANCEL); });
  WUXImage image(10, 10, XOMColor(0, 0, 0));
  Traces t;
  PMIPrintWUXImage(&image, 10, 10);
  EXPECT_NE(gTrace.find("PMIPrintWUXImage() returned 0\n"), std::string::npos) << gTrace;
  EXPECT_EQ(PMIAbortDialog(), nullptr);
}

// No printer at all: every entry point warns, the job steps answer 13,
// and the next call starts the print manager once a printer is there.
TEST_F(LegacyTest, WithoutAPrinterPrintingIsNotEnabled) {
  IN_FRESH_PROCESS([&] {
    setenv("CUPS_SERVER", (std::string(::testing::TempDir()) + "no-print-server.sock").c_str(), 1);
    NWTestHideBuiltInPrinters(1);
    StartLayer();
    PMIParms* p = PMIGetParms();
    const std::string warning = "The Print Manager has not been installed sucessfully.  Printing is not enabled.";
    Dialogs().clear();
    EXPECT_EQ(PMIPrintPanel(p), PMI_NotStarted);
    PMIPrintOptionsPanel(p);
    PMIAppPrintSetupPanel(p);
    WUXImage image(4, 4, XOMColor(0, 0, 0));
    PMIPrintWUXImage(&image, 4, 4);
    ASSERT_EQ(Dialogs().size(), 4u);
    for (const Dialog& d : Dialogs()) EXPECT_EQ(d.text, warning);
    EXPECT_EQ(PMICheckParms(p), 0);
    EXPECT_EQ(PMIPrintStart(p), PMI_NotStarted);
    EXPECT_EQ(PMIPrintBitmap(p), PMI_NotStarted);
    EXPECT_EQ(PMIPrintEnd(p), PMI_NotStarted);

    NWTestHideBuiltInPrinters(0);
    EXPECT_DOUBLE_EQ(PMIGetPageWidth(p, PMIU_Inches), 8.5);
    EXPECT_STREQ(p->pszAppName, "brisel");
    EXPECT_EQ(PMIPrintStart(p), PMI_BadParms) << "started: the check fails, no bitmap";

    // The set-up panel: what the DPI field shows after its callback, and
    // what Accept keeps.
    PMIAppPrintSetupPanel(p);
    auto* dpi = static_cast<WUXTextField*>(Find("AppPrintSetupW|PrinterA|DPITF"));
    ASSERT_NE(dpi, nullptr);
    EXPECT_STREQ(dpi->GetText(), "300");
    EXPECT_STREQ(Find("AppPrintSetupW")->GetText(), "brisel Print Setup");
    for (const char* typed : {"", "dpi", "0", "-20", "600"}) {
      dpi->SetText(typed, 0);
      dpi->SendEvent(new WUXValueChangedEvent);
      EXPECT_STREQ(dpi->GetText(), std::string(typed) == "600" ? "600" : "300") << typed;
    }
    Press("AppPrintSetupW|AcceptB");
    EXPECT_EQ(p->nPrinterDPI, 600);
    EXPECT_STREQ(WPrefFetch("PMIPrinterDPI"), "600");
    EXPECT_STREQ(WPrefFetch("PMIPrintSize"), "Fit To Page");
  });
}

// Without a print server the only printers are the built-in file
// printers, which take no raw job: its start answers 4, and there is no
// access to refuse, so no message.
TEST_F(PmiPrint, WithoutAPrintServerARawJobFindsNoQueue) {
  IN_FRESH_PROCESS([&] {
    static int boxes = 0;
    NWTestOnMessageBox(
        [](void*) {
          ++boxes;
          NWTestAnswerMessageBox(NW_IDOK);
        },
        nullptr);
    script_.steps.push_back([](NWHWND d) { ClickControl(d, NW_IDOK); });
    p_->eInputType = PMIT_Raw;
    p_->PrintManager = [](PMIParms* p) { return PMIPrintStart(p); };
    EXPECT_EQ(PMIPrintPanel(p_), PMI_NoDocument);
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(PMINTVJobActive(), 0);
  });
}

// A queue that lets nobody print: the raw job's start says so and
// answers 4.
class PmiQueue : public PmiPrint {
 protected:
  static void SetUpTestSuite() { TestPrintServer::Start(); }
  static void TearDownTestSuite() { TestPrintServer::Stop(); }
  // The print dialog's answer: the queue, then OK.
  void ChooseQueue(const std::string& queue) {
    script_.steps.push_back([queue](NWHWND d) {
      NWHWND box = NWGetDlgItem(d, NW_PD_PRINTER);
      const int n = static_cast<int>(NWSendMessage(box, NW_CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char text[256] = "";
        NWSendMessage(box, NW_CB_GETLBTEXT, static_cast<NWWPARAM>(i), reinterpret_cast<NWLPARAM>(text));
        if (text != queue) continue;
        NWSendMessage(box, NW_CB_SETCURSEL, static_cast<NWWPARAM>(i), 0);
        NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(NW_PD_PRINTER, NW_CBN_SELCHANGE), reinterpret_cast<NWLPARAM>(box));
      }
      ClickControl(d, NW_IDOK);
    });
  }
};

TEST_F(PmiQueue, ASpoolerRefusalIsShownAndGivesFour) {
  if (!TestPrintServer::why.empty() || TestPrintServer::root.empty()) GTEST_SKIP() << TestPrintServer::why;
  IN_FRESH_PROCESS([&] {
    static std::vector<std::string> boxes;
    NWTestOnMessageBox(
        [](void*) {
          boxes.push_back(NWTestMessageBoxText());
          NWTestAnswerMessageBox(NW_IDOK);
        },
        nullptr);
    ChooseQueue("nwdenied");
    p_->eInputType = PMIT_Raw;
    p_->PrintManager = [](PMIParms* p) { return PMIPrintStart(p); };
    EXPECT_EQ(PMIPrintPanel(p_), PMI_NoDocument);
    EXPECT_EQ(boxes, std::vector<std::string>{"Access to printer denied."});
    EXPECT_EQ(PMINTVJobActive(), 0);
  });
}

// A raw job starts on a queue of the server, but no step of a job hands
// the spooler raw bytes, and the server refuses a document without any:
// the end step says the job failed, and nothing is printed.
TEST_F(PmiQueue, ARawJobWithoutBytesStartsAndIsRefusedAtItsEnd) {
  if (!TestPrintServer::why.empty() || TestPrintServer::root.empty()) GTEST_SKIP() << TestPrintServer::why;
  IN_FRESH_PROCESS([&] {
    const std::string queued = TestPrintServer::root + "/out/nwq";
    unlink(queued.c_str());
    ChooseQueue("nwq");
    p_->eInputType = PMIT_Raw;
    static int started = -1;
    p_->PrintManager = [](PMIParms* p) {
      started = PMIPrintStart(p);
      return started != PMI_OK ? started : PMIPrintEnd(p);
    };
    EXPECT_EQ(PMIPrintPanel(p_), PMI_NotStarted);  // an end that failed
    EXPECT_EQ(started, PMI_OK);
    EXPECT_EQ(PMINTVJobActive(), 0);
    usleep(500000);
    struct stat st {};
    EXPECT_NE(stat(queued.c_str(), &st), 0) << queued;
  });
}

// Cancel at the abort dialog while the page goes to the queue: the
// question is asked, the server's job is cancelled and nothing prints.
TEST_F(PmiQueue, ACancelWhileThePageGoesToTheQueueCancelsTheServersJob) {
  if (!TestPrintServer::why.empty() || TestPrintServer::root.empty()) GTEST_SKIP() << TestPrintServer::why;
  IN_FRESH_PROCESS([&] {
    const std::string queued = TestPrintServer::root + "/out/nwq";
    unlink(queued.c_str());
    ChooseQueue("nwq");
    // Noise does not compress: the page takes several pieces to send.
    constexpr int kW = 846, kRows = 200;
    static std::vector<uint8_t> noise(size_t(kW) * kRows * 3);
    unsigned seed = 270;
    for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    static PMIBitmap bitmap{noise.data(), noise.data() + kW * kRows, noise.data() + 2 * kW * kRows, kRows, kW, kRows};
    static std::vector<std::string> questions;
    static int endStatus;
    endStatus = -1;
    NWTestOnMessageBox(
        [](void*) {
          questions.push_back(NWTestMessageBoxText());
          NWTestAnswerMessageBox(NW_IDYES);
        },
        nullptr);
    p_->eInputType = PMIT_Bitmap;
    p_->ePrintColour = PMIC_Colour;
    p_->eImageColour = 1;
    p_->psPMIBitmap = &bitmap;
    p_->PrintManager = [](PMIParms* p) {
      int status = PMIPrintStart(p);
      if (status || (status = PMIPrintBitmap(p))) return status;
      // The press waits among the window messages until the end step
      // lets them through between two pieces of the page.
      NWPostMessage(PMIAbortDialog(), NW_WM_COMMAND, 2, 0);
      return endStatus = PMIPrintEnd(p);
    };
    EXPECT_NE(PMIPrintPanel(p_), PMI_OK);
    EXPECT_NE(endStatus, PMI_OK);
    EXPECT_EQ(questions, std::vector<std::string>{"Abort current print job"});
    EXPECT_EQ(PMINTVJobActive(), 0);
    EXPECT_EQ(PMIAbortDialog(), nullptr);
    int status = 0;
    const std::string ended = TestPrintServer::Run("lpstat -W completed -o nwq 2>&1", &status);
    EXPECT_NE(ended.find("nwq-"), std::string::npos) << ended;
    usleep(500000);
    struct stat st {};
    EXPECT_NE(stat(queued.c_str(), &st), 0) << queued;
  });
}

}  // namespace

}  // namespace pmi_test

// The printer device "GDIPRNScreen": the set-up step (printer DC, start of
// the document, abort dialog), its pages, and how pattern and transparent
// fills reach the paper: through PostScript dictionaries sent by printer
// escapes, or through tiles of the recorded pattern cell replayed one by
// one on printers without PostScript.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/llrprims.h"
#include "base/vector/geometry/polyclip.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwprint.h"
#include "wux/element.h"

namespace {

// One document prints at a time, on the GUI thread: the abort procedure,
// the abort dialog and the warnings meet here.
struct PrintingState {
  // Set by GDIStartDocument and cleared by a cancel, by a failed start and by GDIEndPrinting. The
  // abort procedure returns it to GDI and the tile loops test it, so clearing it is what stops a
  // job in mid-page.
  bool active = false;
  // Null while no dialog is up. The dialog's own NW_WM_DESTROY handler clears it too, so it does
  // not outlive the window.
  NWHWND abortDialog = nullptr;
  // With transparencyWarned, limits each question to one per document; GDIPrinterOpen resets both.
  bool patternWarned = false;
  bool transparencyWarned = false;
} gPrinting;

constexpr char kAbortClass[] = "GDIAbortDlg";
constexpr int kCancelButton = 2;

// Up to three paper codes can share one size; unused places in codes hold 0.
struct PaperSize {
  int codes[3];
  double width, height;
};

// Paper codes and their sizes in millimetres.
const PaperSize kPapers[] = {
    {{1, 2, 18}, 215.9, 279.4},   {{3, 17, 0}, 279.4, 431.8},   {{4, 0, 0}, 431.8, 279.4},
    {{5, 0, 0}, 215.9, 355.6},    {{6, 0, 0}, 139.7, 215.9},    {{7, 0, 0}, 184.15, 266.7},
    {{8, 0, 0}, 297, 420},        {{9, 10, 0}, 210, 297},       {{11, 0, 0}, 148, 210},
    {{12, 0, 0}, 250, 354},       {{13, 0, 0}, 182, 257},       {{14, 41, 0}, 215.9, 330.2},
    {{15, 0, 0}, 215, 275},       {{16, 0, 0}, 254, 355.6},     {{19, 0, 0}, 98.425, 225.425},
    {{20, 0, 0}, 104.775, 241.3}, {{21, 0, 0}, 114.3, 263.525}, {{22, 0, 0}, 120.65, 279.4},
    {{23, 0, 0}, 127, 292.1},     {{24, 0, 0}, 431.8, 558.8},   {{25, 0, 0}, 558.8, 863.6},
    {{26, 0, 0}, 863.6, 1117.6},  {{27, 0, 0}, 110, 220},       {{28, 0, 0}, 162, 229},
    {{29, 0, 0}, 324, 458},       {{30, 0, 0}, 229, 324},       {{31, 0, 0}, 114, 162},
    {{32, 0, 0}, 114, 229},       {{33, 0, 0}, 250, 353},       {{34, 0, 0}, 176, 250},
    {{35, 0, 0}, 176, 125},       {{36, 0, 0}, 110, 230},       {{37, 0, 0}, 98.425, 190.5},
    {{38, 0, 0}, 92.075, 165.1},  {{39, 0, 0}, 377.825, 279.4}, {{40, 0, 0}, 215.9, 304.8},
};

// Zero has to be refused before the search, because it pads the table: code 0 would otherwise
// match the second entry and return 279.4 by 431.8.
const PaperSize* PaperOf(int code) {
  if (code <= 0) return nullptr;
  for (const PaperSize& p : kPapers)
    for (int c : p.codes)
      if (c == code) return &p;
  return nullptr;
}

}  // namespace

// Returns 0 for an unknown code and then leaves width and height untouched.
int GDIPaperSizeMM(int code, double* width, double* height) {
  const PaperSize* p = PaperOf(code);
  if (!p) return 0;
  *width = p->width;
  *height = p->height;
  return 1;
}

namespace {

// A formatted text of any length.
std::string Format(const char* format, va_list args) {
  va_list again;
  // The first vsnprintf uses up args, so the second pass for a long text needs its own copy, taken
  // before that call.
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  std::string out;
  // vsnprintf returns the full length without the terminator, so 255 characters still fit the
  // small buffer, while 256 need the second pass.
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else if (n > 0) {
    // One byte more than the text gives vsnprintf room for its terminator; the resize after it
    // drops that byte again. A negative n, a formatting error, skips both branches and gives an
    // empty string.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(&out[0], out.size(), format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

void Warn(const char* key) { IMPError(2, IMP_WARNING, "%s", NLSLookup(key)); }

}  // namespace

// Reads the last error at the time of the call, so it belongs close to the call that failed. The
// message is the looked-up text, then an indented line "name: reason", or the reason alone when
// the job has no printer name.
void GDIWarnPrinterFailure(const char* key, const GDIPrintJob_t* job) {
  char reason[512];
  NWGetErrorText(NWGetLastError(), reason, sizeof reason);
  const char* name = job && job->printerName[0] ? job->printerName : "";
  IMPError(2, IMP_WARNING, "%s\n\t%s%s%s", NLSLookup(key), name, *name ? ": " : "", reason);
}

void GDIWarnDocumentLost(const GDIPrintJob_t* job) {
  GDIWarnPrinterFailure(
      "@WarningPrintNotHandedOver:The document could not be handed to the printer; nothing was printed.", job);
}

namespace {

// Asks the driver whether it accepts raw PostScript. A null DC counts as no.
bool PostScriptEscape(NWHDC dc) {
  const int32_t which = NW_POSTSCRIPT_PASSTHROUGH;
  return dc && NWEscape(dc, NW_QUERYESCSUPPORT, sizeof which, &which, nullptr) > 0;
}

NWHWND OwnerWindow(WUXElement* element) {
  if (!element || !element->GetWindow()) return nullptr;
  return static_cast<NWHWND>(reinterpret_cast<WUXElement*>(element->GetWindow())->GetNTVElement());
}

// Gives null for a window device as well as for a closed one, so the callers use it as their test
// that they draw on a printer.
GDIPrintJob_t* JobOf(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  return d && !d->windowFlag ? d->printJob : nullptr;
}

// Handles every NW_WM_COMMAND as a cancel, without looking at the control's id. The command comes
// either from the user, who is asked to confirm, or from GDIPrinterWarn, which has already set a
// declined flag so that no second question appears.
NWLRESULT AbortDialogProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  if (message == NW_WM_COMMAND) {
    auto* job = static_cast<GDIPrintJob_t*>(NWGetProp(hwnd, "CANCEL_PRINT"));
    auto* vds = static_cast<VDS_t*>(NWGetProp(hwnd, "CANCEL_VDS"));
    if (job && !job->patternDeclined && !job->transparencyDeclined &&
        NWMessageBox(hwnd, NLSLookup("@PrintJobCancel:Cancel Print Job?"),
                     NLSLookup("@TerravaneMessage:Terravane Message"),
                     NW_MB_YESNO | NW_MB_TASKMODAL | NW_MB_ICONQUESTION) != NW_IDYES)
      return 0;
    // Cleared before the abort, so the abort procedure answers 0 and the tile loops end as soon as
    // control returns to them.
    gPrinting.active = false;
    if (job && vds) {
      if (NWAbortDoc(job->printerDC) <= 0) {
        GDIReportLastError();
        Debug("[GDI Print]: Abort Print Job Error !!");
      }
      // Marks the job as cancelled: GDIPrinterClose sees -1 and does not call NWEndDoc on a
      // document already abandoned.
      job->copies = -1;
      OMXAbortProc(vds);
    } else {
      Debug("VDS Failed in Windows Callback");
    }
    NWRemoveProp(hwnd, "CANCEL_PRINT");
    NWRemoveProp(hwnd, "CANCEL_VDS");
    // Destroying the window sends NW_WM_DESTROY to this procedure at once, and that branch clears
    // gPrinting.abortDialog.
    NWDestroyWindow(hwnd);
    return 0;
  }
  if (message == NW_WM_DESTROY) {
    NWRemoveProp(hwnd, "CANCEL_VDS");
    NWRemoveProp(hwnd, "CANCEL_PRINT");
    // The comparison keeps an older window's end from wiping the handle of a newer dialog.
    if (gPrinting.abortDialog == hwnd) gPrinting.abortDialog = nullptr;
  }
  return NWDefWindowProc(hwnd, message, wParam, lParam);
}

// The window class is registered for the first document and found again by later ones. A null
// result is tolerated: the job then prints without a dialog, and the users of
// gPrinting.abortDialog test it first.
NWHWND CreateAbortDialog(NWHWND owner, GDIPrintJob_t* job, VDS_t* vds) {
  NWWndClass wc{};
  if (!NWGetClassInfo(0, kAbortClass, &wc)) {
    wc.lpfnWndProc = AbortDialogProc;
    wc.hbrBackground = static_cast<NWHBRUSH>(NWGetStockObject(NW_WHITE_BRUSH));
    wc.lpszClassName = kAbortClass;
    NWRegisterClass(&wc);
  }
  NWHWND dialog =
      NWCreateWindowEx(0, kAbortClass, NLSLookup("@GDIPrinting:Printing"), NW_WS_POPUP | NW_WS_CAPTION | NW_WS_SYSMENU,
                       100, 100, 240, 100, owner, nullptr, 0, nullptr);
  if (!dialog) return nullptr;
  NWCreateWindowEx(0, "button", NLSLookup("@@Cancel"), NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_TABSTOP, 70, 30, 100, 26,
                   dialog, reinterpret_cast<NWHMENU>(static_cast<intptr_t>(kCancelButton)), 0, nullptr);
  // The dialog procedure finds its job and device only through these two properties, so they are
  // set before the window is shown and can be clicked.
  NWSetProp(dialog, "CANCEL_PRINT", job);
  NWSetProp(dialog, "CANCEL_VDS", vds);
  NWShowWindow(dialog, NW_SW_SHOW);
  return dialog;
}

// GDI calls this while it spools. Pumping the messages here lets a click on Cancel get through
// during a long job; the loop tests active on each turn, so it stops right after a cancel. Returns
// 1 to go on and 0 to abort.
int GDIPrinterAbortProc(NWHDC, int) {
  NWMsg msg;
  while (gPrinting.active && NWPeekMessage(&msg, nullptr, 0, 0, NW_PM_REMOVE)) {
    // A message the dialog has used as keyboard input is already handled and must not be
    // dispatched a second time.
    if (gPrinting.abortDialog && NWIsDialogMessage(gPrinting.abortDialog, &msg)) continue;
    NWTranslateMessage(&msg);
    NWDispatchMessage(&msg);
  }
  return gPrinting.active ? 1 : 0;
}

// The document fails after StartDoc: it is abandoned so that no file or
// queued job is left of it.
int FailStartedDocument(GDIPrintJob_t* job) {
  NWAbortDoc(job->printerDC);
  gPrinting.active = false;
  return 0;
}

}  // namespace

int GDIPrintingActive() { return gPrinting.active ? 1 : 0; }

NWHWND GDIAbortDialog() { return gPrinting.abortDialog; }

// Can be called when nothing is printing. The handle leaves the shared state before the window is
// destroyed, so code reached during the destruction does not find a dying window.
void GDIEndPrinting() {
  gPrinting.active = false;
  if (gPrinting.abortDialog) {
    NWHWND dialog = gPrinting.abortDialog;
    gPrinting.abortDialog = nullptr;
    NWDestroyWindow(dialog);
  }
}

// Takes over the members whose bit is set in fields; the others keep what the job held, except
// that copies falls back to 1 and the paper size to -1.
void GDIReadDevMode(GDIPrintJob_t* job, const NWDevMode* mode) {
  const uint32_t f = mode->fields;
  if (f & NW_DM_ORIENTATION) job->orientation = mode->orientation;
  job->copies = (f & NW_DM_COPIES) ? mode->copies : 1;
  if (f & NW_DM_SCALE) job->scale = mode->scale;
  // Minus one means unknown and makes GDIStartDocument measure the sheet from the device.
  job->paperWidth = job->paperHeight = -1;
  if ((f & NW_DM_PAPERSIZE) && mode->paperSize <= 41) {
    if (const PaperSize* p = PaperOf(mode->paperSize)) {
      job->paperWidth = p->width;
      job->paperHeight = p->height;
      // The table gives the upright sheet, so landscape A4 turns from 210 by 297 into 297 by 210.
      // This relies on the orientation having been read above.
      if (job->orientation == NW_DMORIENT_LANDSCAPE) std::swap(job->paperWidth, job->paperHeight);
    }
  }
  if (f & NW_DM_PRINTQUALITY) {
    const int q = mode->printQuality;
    // A positive quality is a resolution in dots per inch, while the named qualities are negative
    // and mapped to 600, 450 or 300. GDIStartDocument later replaces the value with the one the DC
    // reports.
    job->resolution = q > 0 ? q : q == NW_DMRES_HIGH ? 600 : q == NW_DMRES_MEDIUM ? 450 : 300;
  }
  if (f & NW_DM_COLOR) job->colorMode = mode->color;
}

// Checks the device, works out the page in pixels and millimetres, asks for a file name if needed,
// and starts the document. Returns 1 with the document open, or 0 with active cleared again; on 0
// the caller still has to delete the DC and close the printer handle.
int GDIStartDocument(VDS_t* vds, GDIPrintJob_t* job, NWHWND owner) {
  NWHDC dc = job->printerDC;
  gPrinting.active = true;
  const int caps = NWGetDeviceCaps(dc, NW_RASTERCAPS);
  // Both raster abilities are required; lacking either one refuses the printer before anything is
  // started.
  if (!(caps & NW_RC_STRETCHDIB) || !(caps & NW_RC_BITBLT)) {
    GDIReportLastError();
    Warn("@Warning_RasterNotSupported:Raster on the device is not supported!");
    Debug("[GDIPRN] :Raster on the device is not supported!>\n");
    gPrinting.active = false;
    return 0;
  }
  if (!(caps & NW_RC_BITMAP64)) {
    GDIReportLastError();
    Debug("[GDIPRN] : Printer Not Capable of supporting bitmaps larger than 64K.!>\n");
    Warn("@Warning_64kBitmapsNotSupported:Printer not capable of supporting bitmaps larger than 64K!");
    gPrinting.active = false;
    return 0;
  }
  // The horizontal resolution serves both axes in the conversions below.
  job->resolution = NWGetDeviceCaps(dc, NW_LOGPIXELSX);
  job->offsetX = NWGetDeviceCaps(dc, NW_PHYSICALOFFSETX);
  job->offsetY = NWGetDeviceCaps(dc, NW_PHYSICALOFFSETY);
  if (job->paperWidth == -1 || job->paperHeight == -1) {
    vds->pixWidth = NWGetDeviceCaps(dc, NW_PHYSICALWIDTH);
    vds->pixHeight = NWGetDeviceCaps(dc, NW_PHYSICALHEIGHT);
    if (job->resolution > 0) {
      // Pixels to millimetres: 4960 pixels at 600 dots per inch give 4960 / 600 * 25.4, about
      // 209.97 mm. With a resolution of zero the sizes keep their -1, and the check after StartDoc
      // refuses them.
      job->paperWidth = vds->pixWidth / job->resolution * 25.4;
      job->paperHeight = vds->pixHeight / job->resolution * 25.4;
    }
  } else {
    // The reverse conversion, for a sheet known from the paper code: 210 mm at 600 dots per inch
    // is 4960.6, cut to 4960, so rounding does not make the page wider than the sheet.
    vds->pixWidth = static_cast<int32_t>(std::trunc(job->resolution / 25.4 * job->paperWidth));
    vds->pixHeight = static_cast<int32_t>(std::trunc(job->resolution / 25.4 * job->paperHeight));
  }
  Debug("[GDIPaperSizeX] width  in MM %f\n", job->paperWidth);
  Debug("[GDIPaperSizeY] Height in MM %f\n", job->paperHeight);
  Debug("[GDIPaperDPI] DPI %d\n", static_cast<int>(job->resolution));
  if (job->printToFile) {
    char file[260] = "FileName.prn";
    NWOpenFileName ofn{};
    ofn.owner = owner;
    // The filter is a list of label and pattern pairs, each ended by a zero byte; the literal's
    // own terminator supplies the empty string that closes the list.
    ofn.filter = "*.prn\0*.prn\0";
    ofn.file = file;
    ofn.maxFile = sizeof file;
    ofn.title = "Print to File";
    ofn.flags = NW_OFN_OVERWRITEPROMPT | NW_OFN_HIDEREADONLY | NW_OFN_NOCHANGEDIR | NW_OFN_PATHMUSTEXIST |
                NW_OFN_NOREADONLYRETURN;
    // Cancelling the file dialog ends here as well, so no document is started without a chosen
    // name.
    if (!NWGetSaveFileName(&ofn)) {
      GDIReportLastError();
      Debug("[GDIPRN] GetSaveFileName() failed!\n");
      gPrinting.active = false;
      return 0;
    }
    // The job owns this string on the C heap: an earlier name is freed before the new copy is
    // stored.
    std::free(job->outputFile);
    job->outputFile = strdup(file);
  }
  // This first answer decides the data type named in the document info. It has to be asked again
  // after NWStartDoc, because the started document may accept something else.
  job->postScript = PostScriptEscape(dc) ? 1 : 0;
  if (!job->postScript) job->separateColors = 0;
  // A print server's queue takes PDF or PostScript, chosen when the
  // document starts: separations ask for PostScript, and what the started
  // document accepts is what the job may send.
  NWDocInfo doc{"PrintFile", job->outputFile, job->separateColors ? "PostScript" : nullptr};
  if (NWStartDoc(dc, &doc) <= 0) {
    Debug("[GDIPRN] StartDoc() failed! \n");
    GDIReportLastError();
    Warn("@GDIProblemOpeningDevice:Problem opening Device. Print Job is cancelled");
    gPrinting.active = false;
    return 0;
  }
  // This later answer is the one the pattern and transparency fills go by.
  job->postScript = PostScriptEscape(dc) ? 1 : 0;
  if (!job->postScript) job->separateColors = 0;
  // The negated comparisons also refuse a NaN. The document is open by now, so a bad value has to
  // go through FailStartedDocument and not a plain return.
  if (!(job->paperWidth > 0) || !(job->paperHeight > 0) || !(job->resolution > 0) || job->copies <= 0) {
    Debug("[GDIPRN]Error: Width or height or DPI is not valid \n");
    return FailStartedDocument(job);
  }
  // A failure here is only traced: the document still prints, but GDI will not call back to pump
  // messages while spooling.
  if (NWSetAbortProc(dc, GDIPrinterAbortProc) <= 0) {
    GDIReportLastError();
    Debug("[GDI Print]: SetAbortProc Error !!");
  }
  // Created as the last step, so no failure path above has a dialog to remove.
  gPrinting.abortDialog = CreateAbortDialog(owner, job, vds);
  return 1;
}

// Runs the print dialog, fills the job from it, opens the printer and starts the document. On
// success the job holds printerDC and printer for GDIPrinterOpen and GDIPrinterClose; on failure
// past the dialog both are released and set to null. A cancelled dialog also returns 0.
int GDIPrinterSetup(VDS_t* vds, GDIPrintJob_t* job, WUXElement* owner) {
  NWHWND ownerWindow = OwnerWindow(owner);
  if (!job || !ownerWindow) return 0;
  static const NWFileDialogButton kExtra[] = {
      {100, "@GDIColorSeparation:Colour Separation..."}, {102, "@GDIPrintOptions:Options..."}, {9, "@@Help"}};
  NWPrintDialog pd{};
  pd.owner = ownerWindow;
  pd.flags = NW_PD_NOSELECTION | NW_PD_PRINTSETUP | NW_PD_SHOWHELP | NW_PD_ENABLESETUPHOOK | NW_PD_ENABLESETUPTEMPLATE |
             NW_PD_NONETWORKBUTTON;
  pd.fromPage = pd.toPage = 1;
  pd.minPage = pd.maxPage = 0;
  pd.copies = 1;
  // Hands the job to the setup hook, which serves the extra buttons.
  pd.custData = job;
  pd.hook = GDIPrintSetupHook;
  pd.buttons = kExtra;
  pd.buttonCount = 3;
  if (!NWPrintDlg(&pd)) {
    GDIReportLastError();
    return 0;
  }
  // Without device settings there is nothing for GDIReadDevMode and NWCreateDC to work from.
  if (!pd.hasSettings) {
    Debug("[GDI Print]:The printer does not support extended device modes.\n");
    return 0;
  }
  std::string driver = pd.devNames.driver, device = pd.devNames.device, port = pd.devNames.port;
  // With no device named by the dialog, the default printer is read from the profile as
  // "device,driver,port". "Laser,winspool,LPT1:" gives device "Laser", driver "winspool" and port
  // "LPT1:". The fallback text ",,," yields an empty device and is refused below.
  if (device.empty()) {
    char profile[512];
    NWGetProfileString("windows", "device", ",,,", profile, sizeof profile);
    std::string text = profile;
    const size_t comma = text.find(',');
    // Without a comma the whole text becomes the device and the driver stays empty, which the test
    // below also refuses.
    device = text.substr(0, comma);
    const std::string rest = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    const size_t sep = rest.find(',');
    driver = rest.substr(0, sep);
    port = sep == std::string::npos ? std::string() : rest.substr(sep + 1);
    if (!port.empty() && port[0] == ' ') port.erase(0, 1);
    if (device.empty() || driver.empty() || port.empty()) {
      Debug("Unable to determine the default printer!\n");
      return 0;
    }
  }
  // The settings are read before GDIStartDocument, which takes the paper size and the number of
  // copies from the job.
  GDIReadDevMode(job, &pd.devMode);
  // A file printer has nowhere to write but the file the user names, box
  // ticked or not.
  job->printToFile = (pd.flags & NW_PD_PRINTTOFILE) || port == "file:" ? 1 : 0;
  std::snprintf(job->printerName, sizeof job->printerName, "%s", device.c_str());
  job->printerDC = NWCreateDC(driver.c_str(), device.c_str(), port.c_str(), &pd.devMode);
  // The handle is opened even if no DC was made, so the clean-up below tests the two separately.
  NWOpenPrinter(device.c_str(), &job->printer);
  if (!job->printerDC) {
    GDIReportLastError();
    GDIWarnPrinterFailure("@WarningPrinterProblem:Problem with printer, canceling job", job);
    Debug("[GDIPRN] :CreateDC() == NULL !>\n");
  } else if (GDIStartDocument(vds, job, ownerWindow)) {
    return 1;
  }
  // No document: the printer's DC and handle are not kept for a device
  // that will not open.
  if (job->printerDC) NWDeleteDC(job->printerDC);
  // Nulled so that a later use of the same job does not touch a deleted DC or a closed handle.
  job->printerDC = nullptr;
  if (job->printer) NWClosePrinter(job->printer);
  job->printer = nullptr;
  return 0;
}

namespace {

// Expects the job and then the element in the argument list, in that order, and a job already
// started by GDIPrinterSetup, whose DC becomes the device's drawing DC.
int GDIPrinterOpen(VDS_t* vds, va_list* args) {
  auto* job = va_arg(*args, GDIPrintJob_t*);
  auto* element = va_arg(*args, WUXElement*);
  NWHWND top = OwnerWindow(element);
  if (!job || !element || !top) return 0;
  GDIDevice_t* d = GDICreateDevice(vds);
  d->display = element->GetDisplay();
  d->topLevel = reinterpret_cast<WUXElement*>(element->GetWindow());
  d->element = element;
  d->nativeElement = top;
  // Zero marks the record as a printer; JobOf returns the job on that condition.
  d->windowFlag = 0;
  d->workDC = job->printerDC;
  d->printJob = job;
  // Attached before the clip and the renderer are set up, since those calls receive nothing but
  // vds.
  vds->devInfo->priv = d;
  job->patternDeclined = job->transparencyDeclined = 0;
  gPrinting.patternWarned = gPrinting.transparencyWarned = false;
  // In this mode one logical unit is one device pixel with y growing downwards, as the pixel
  // coordinates sent by the fills need.
  if (NWGetMapMode(d->workDC) != NW_MM_TEXT) NWSetMapMode(d->workDC, NW_MM_TEXT);
  GDIInitClip(vds);
  GDIAttachRenderer(vds);
  return 1;
}

// A failed page call is traced and the job goes on.
int PageCall(VDS_t* vds, int (*call)(NWHDC), const char* trace) {
  NWHDC dc = GDIDrawingDC(vds);
  // A missing DC is treated like a failed call; the test order keeps the call from being made with
  // null.
  if (!dc || call(dc) <= 0) {
    GDIReportLastError();
    Debug("%s", trace);
  }
  return 1;
}

int GDIPrinterStartPage(VDS_t* vds) { return PageCall(vds, NWStartPage, "[GDIPRN] StartPage() failed! \n"); }

int GDIPrint(VDS_t* vds) { return PageCall(vds, NWEndPage, "[GDIPrint] EndPage Failed \n"); }

// The document ends first, while the DC and the abort procedure are still usable, then the printer
// handle, the renderer and the device record go. The job outlives the record, and its DC pointer
// is cleared so that it does not dangle.
int GDIPrinterClose(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return 0;
  GDIPrintJob_t* job = d->printJob;
  // A cancelled document was abandoned already; only one still printing
  // is ended.
  if (d->workDC && job && job->copies != -1 && NWEndDoc(d->workDC) <= 0) {
    GDIReportLastError();
    Debug("[GDIPRN] EndDoc() failed! \n");
    GDIWarnDocumentLost(job);
  }
  if (job && job->printer) {
    NWClosePrinter(job->printer);
    job->printer = nullptr;
  }
  GDIDetachRenderer(vds);
  GDIDestroyDevice(vds);
  if (job) job->printerDC = nullptr;
  // Comes after NWEndDoc on purpose: once active is cleared the abort procedure answers 0, which
  // would drop a document still being spooled.
  GDIEndPrinting();
  vds->pixWidth = vds->pixHeight = vds->stride = 0;
  return 1;
}

}  // namespace

// Returns 0 when the user wants to go on and 1 when the drawing should be skipped, which includes
// a device that is not a printer. A refusal cancels the whole job and not just this polygon.
int GDIPrinterWarn(VDS_t* vds, int pattern) {
  GDIPrintJob_t* job = JobOf(vds);
  if (!job) return 1;
  const char* text = pattern ? "Drawing patterned cell on a non Postscript Printer Driver\nThis may result in large "
                               "output file.\n\n\nContinue print job ?"
                             : "Transparency requires PostScript(C) capabilities and\nyour printer does not meet these "
                               "conditions. Continuing\ndrawing will result in drawing opaque polygon\n\n\nContinue "
                               "print job ?";
  const int answer = NWMessageBox(gPrinting.abortDialog, text, "Centrix Message",
                                  NW_MB_TOPMOST | NW_MB_TASKMODAL | NW_MB_ICONWARNING | NW_MB_OKCANCEL);
  if (answer == NW_IDOK) return 0;
  // The flag has to be set before the message below is sent, because the dialog procedure leaves
  // out its own question when it finds it.
  if (pattern)
    job->patternDeclined = 1;
  else
    job->transparencyDeclined = 1;
  // NWSendMessage returns after the dialog procedure has run, so the job is already aborted when
  // the caller gets its answer. Without a dialog the declined flag alone is left.
  if (gPrinting.abortDialog)
    NWSendMessage(gPrinting.abortDialog, NW_WM_COMMAND, static_cast<NWWPARAM>(-1), static_cast<NWLPARAM>(-1));
  return 1;
}

// Sends raw bytes to the printer. Returns 0 if a piece failed, though the remaining pieces are
// still sent, and also for a missing DC, a null text or a negative length.
int GDIPassThrough(VDS_t* vds, const char* text, int length) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc || !text || length < 0) return 0;
  // The escape's count is 16 bits: a longer text goes in several pieces,
  // cut after a line end or a blank where there is one, since a piece
  // may reach the printer on lines of its own.
  std::vector<uint8_t> buffer;
  int result = 1;
  // The second condition lets an empty text through once, as an escape with a count of zero; the
  // break at the end stops it from repeating.
  for (int at = 0; at < length || (at == 0 && length == 0);) {
    int n = std::min(length - at, 65535);
    // Only a piece with more text behind it looks for a good place to cut. With 70000 bytes and
    // the last line end in reach at index 65000, the first piece takes 65001 bytes and the second
    // the other 4999.
    if (at + n < length) {
      int cut = n;
      while (cut > 0 && text[at + cut - 1] != '\n') --cut;
      if (cut == 0) {
        cut = n;
        while (cut > 0 && text[at + cut - 1] != ' ') --cut;
      }
      // With neither a line end nor a blank in reach, the piece keeps its full 65535 bytes and is
      // cut in mid-word.
      if (cut > 0) n = cut;
    }
    buffer.assign(static_cast<size_t>(n) + 2, 0);
    // The data starts with its length, low byte first: 300 bytes give 0x2C and 0x01. The size
    // passed to the escape includes these two bytes.
    buffer[0] = static_cast<uint8_t>(n & 0xFF);
    buffer[1] = static_cast<uint8_t>((n >> 8) & 0xFF);
    std::memcpy(buffer.data() + 2, text + at, static_cast<size_t>(n));
    if (NWEscape(dc, NW_PASSTHROUGH, n + 2, buffer.data(), nullptr) < 1) {
      GDIReportLastError();
      Debug("[GDI Print]: Escape Function Error !!");
      result = 0;
    }
    at += n;
    if (n == 0) break;
  }
  return result;
}

int GDIPSPrintf(VDS_t* vds, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  return GDIPassThrough(vds, text.data(), static_cast<int>(text.size()));
}

// Adds the device's clip to the PostScript state. A clip path can only shrink until the state is
// restored, so this belongs between gsave and grestore, as both fills use it.
void GDIPSClipPath(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d || !d->clipPolygon) {
    // rectclip takes a corner with width and height, hence the differences; it leaves an empty
    // path behind, like the newpath at the end of the polygon branch.
    GDIPSPrintf(vds, "%d %d %d %d rectclip\n", vds->clipX0, vds->clipY0, vds->clipX1 - vds->clipX0,
                vds->clipY1 - vds->clipY0);
    return;
  }
  GDIPSPrintf(vds, "newpath\n");
  for (int c = 0; c < d->clipPolygon->count; ++c) {
    const gpc_contour& contour = d->clipPolygon->contours[c];
    for (int i = 0; i < contour.count; ++i)
      GDIPSPrintf(vds, i ? "%d %d lineto\n" : "%d %d moveto\n", static_cast<int>(contour.vertices[i].x),
                  static_cast<int>(contour.vertices[i].y));
    GDIPSPrintf(vds, "closepath\n");
  }
  // The even-odd rule keeps holes in the clip polygon open. eoclip does not clear the path, so
  // without the newpath after it the clip outline would be filled along with the next polygon.
  GDIPSPrintf(vds, "eoclip\n");
  GDIPSPrintf(vds, "newpath\n");
}

namespace {

// Builds the path without painting it. It reads points[0] unconditionally, so the caller must have
// at least one point. A non-zero flag starts a new ring at that point; without flags all points
// form one ring, which eofill closes by itself.
void SendPolygon(VDS_t* vds, const NWPoint* points, int count, const int32_t* flags) {
  GDIPSPrintf(vds, "%d %d moveto\n", points[0].x, points[0].y);
  // The clip path ends on a fresh path, which holds every ring that
  // follows, so that eofill keeps the holes.
  for (int i = 1; i < count; ++i)
    GDIPSPrintf(vds, flags && flags[i] ? "%d %d moveto\n" : "%d %d lineto\n", points[i].x, points[i].y);
}

// The PaintProc of a pattern cell in procedures of at most 125 lines:
// PostScript interpreters limit how long one procedure may be.
struct PaintProcWriter {
  // Starts above the limit of 124, so the first line written opens a procedure.
  int lines = 130;
  bool open = false;
  // The procedures written so far, in the order in which the closing PaintProc calls them.
  std::vector<std::string> names;
} gPaint;

void GDIPSPaintLine(VDS_t* vds, int end, const char* format, ...) __attribute__((format(printf, 3, 4)));
// With end set it closes the last procedure and writes the PaintProc that calls them all; with a
// null format it just makes sure a procedure is open; otherwise it writes one line. 300 lines
// become PaintProc0 and PaintProc1 with 125 each and PaintProc2 with 50.
void GDIPSPaintLine(VDS_t* vds, int end, const char* format, ...) {
  GDIPrintJob_t* job = JobOf(vds);
  if (!job || !job->postScript) return;
  if (end) {
    if (gPaint.open) {
      GDIPSPrintf(vds, "}\n");
      // The partial procedures are entries of the pattern dictionary, which the interpreter leaves
      // on the stack for PaintProc. The begin makes their names known, and without it the calls
      // would not resolve.
      GDIPSPrintf(vds, "/PaintProc { begin\n");
      for (const std::string& name : gPaint.names) GDIPSPrintf(vds, "%s\n", name.c_str());
      GDIPSPrintf(vds, "end }\n");
    }
    // The writer is shared by all cells, so it is reset for the next one to begin again at
    // PaintProc0.
    gPaint = PaintProcWriter();
    return;
  }
  // A path may be split between two procedures, since they run one after the other in the same
  // graphics state.
  if (gPaint.lines > 124) {
    if (gPaint.open) GDIPSPrintf(vds, "}\n");
    gPaint.names.push_back("PaintProc" + std::to_string(gPaint.names.size()));
    GDIPSPrintf(vds, "/%s {\n", gPaint.names.back().c_str());
    gPaint.lines = 0;
    gPaint.open = true;
  }
  if (!format) return;
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  ++gPaint.lines;
  GDIPassThrough(vds, text.data(), static_cast<int>(text.size()));
}

// What the metafile callbacks need, handed through their one data argument. postScript picks the
// mode of GDIReplayCell, and dx and dy shift the coordinates it writes; both fills leave them at
// 0.
struct ReplayData {
  VDS_t* vds;
  NWHRGN clip;
  int dx, dy;
  bool postScript;
  NWHFONT font;  // the font the PostScript pass selected
  // The font that was in the DC before; it has to be selected back before font may be deleted.
  NWHGDIOBJ previousFont;
  // The font pass draws its texts at the top left corner of this rectangle.
  NWRect rect;
};

void SelectFont(ReplayData* r, NWHDC dc, const NWEmrCreateFont* record) {
  NWLogFont lf{};
  lf.lfHeight = record->elfw.lfHeight;
  lf.lfWidth = record->elfw.lfWidth;
  lf.lfEscapement = record->elfw.lfEscapement;
  lf.lfOrientation = record->elfw.lfOrientation;
  lf.lfWeight = record->elfw.lfWeight;
  lf.lfItalic = record->elfw.lfItalic;
  lf.lfCharSet = record->elfw.lfCharSet;
  // The recorded name is in 16-bit units and is narrowed to the low byte of each; stopping at 31
  // keeps room for the zero terminator.
  for (int i = 0; i < 31 && record->elfw.lfFaceName[i]; ++i)
    lf.lfFaceName[i] = static_cast<char>(record->elfw.lfFaceName[i] & 0xFF);
  // Selecting the old font back first means previousFont keeps naming the DC's original font,
  // however many fonts the cell creates.
  if (r->font) {
    NWSelectObject(dc, r->previousFont);
    NWDeleteObject(r->font);
  }
  r->font = NWCreateFontIndirect(&lf);
  r->previousFont = NWSelectObject(dc, r->font);
}

// May be called again after the font is gone, which the pattern fill relies on when it drops the
// font once more after the replay.
void DropFont(ReplayData* r, NWHDC dc) {
  if (!r->font) return;
  NWSelectObject(dc, r->previousFont);
  NWDeleteObject(r->font);
  r->font = nullptr;
}

// The points of a polygon or polyline record, offset.
std::vector<NWPoint> RecordPoints(const NWEnhMetaRecord* record, bool small, int dx, int dy) {
  const auto* poly = reinterpret_cast<const NWEmrPoly*>(record);
  const size_t size = small ? 4 : sizeof(NWPoint);
  // The first test keeps the unsigned subtraction from wrapping. Dividing the space instead of
  // multiplying cpts avoids an overflow: 40 bytes after the header hold 40 / 4 = 10 small points,
  // and a record claiming 11 gives an empty result.
  if (record->nSize < sizeof(NWEmrPoly) || (record->nSize - sizeof(NWEmrPoly)) / size < poly->cpts) return {};
  std::vector<NWPoint> out(poly->cpts);
  const auto* base = reinterpret_cast<const uint8_t*>(poly + 1);
  for (uint32_t i = 0; i < poly->cpts; ++i) {
    if (small) {
      int16_t xy[2];
      // Copied byte by byte, so the point data needs no particular alignment.
      std::memcpy(xy, base + i * 4, 4);
      out[i] = {xy[0] + dx, xy[1] + dy};
    } else {
      std::memcpy(&out[i], base + i * sizeof(NWPoint), sizeof(NWPoint));
      out[i].x += dx;
      out[i].y += dy;
    }
  }
  return out;
}

// Called once for each record of the cell. In plain mode it plays the record into the rectangle
// given to the enumeration; in PostScript mode it translates lines and shapes into PaintProc
// lines. Returning 1 keeps the enumeration going.
int GDIReplayCell(NWHDC dc, NWHandleTable* table, const NWEnhMetaRecord* record, int handles, NWLPARAM data) {
  auto* r = reinterpret_cast<ReplayData*>(data);
  const uint32_t type = record->iType;
  if (!r->postScript) {
    if (type == NW_EMR_HEADER || type == NW_EMR_EOF) {
      // Objects the cell created are deleted at the end of each replay, since one fill may replay
      // the cell for a great many tiles. Entry 0 is skipped because it stands for the metafile
      // itself.
      if (type == NW_EMR_EOF)
        for (int i = 1; i < handles; ++i)
          if (table->objectHandle[i]) {
            NWDeleteObject(table->objectHandle[i]);
            table->objectHandle[i] = nullptr;
          }
      return 1;
    }
    NWPlayEnhMetaFileRecord(dc, table, record, handles);
    return 1;
  }
  VDS_t* vds = r->vds;
  switch (type) {
    case NW_EMR_HEADER:
      // Opens a procedure even if no shape follows, so a cell without any lines still gets the
      // PaintProc its dictionary must have.
      GDIPSPaintLine(vds, 0, nullptr);
      break;
    case NW_EMR_POLYGON:
    case NW_EMR_POLYGON16:
    case NW_EMR_POLYLINE:
    case NW_EMR_POLYLINE16:
    case NW_EMR_POLYLINETO:
    case NW_EMR_POLYLINETO16: {
      const bool small = type == NW_EMR_POLYGON16 || type == NW_EMR_POLYLINE16 || type == NW_EMR_POLYLINETO16;
      const std::vector<NWPoint> p = RecordPoints(record, small, r->dx, r->dy);
      if (p.empty()) break;
      for (size_t i = 0; i < p.size(); ++i)
        GDIPSPaintLine(vds, 0, i ? "%d %d lineto\n" : "%d %d moveto\n", p[i].x, p[i].y);
      // Polygons are filled by the even-odd rule; the other kinds are stroked.
      const bool filled = type == NW_EMR_POLYGON || type == NW_EMR_POLYGON16;
      GDIPSPaintLine(vds, 0, filled ? "eofill\n" : "stroke\n");
      break;
    }
    case NW_EMR_EOF:
      GDIPSPaintLine(vds, 1, nullptr);
      DropFont(r, dc);
      break;
    // Text and its attributes are played through the driver and not written out as PostScript
    // here.
    case NW_EMR_SETBKMODE:
    case NW_EMR_SETTEXTALIGN:
    case NW_EMR_SETTEXTCOLOR:
      NWPlayEnhMetaFileRecord(dc, table, record, handles);
      break;
    case NW_EMR_MOVETOEX:
    case NW_EMR_LINETO: {
      const auto* pt = reinterpret_cast<const NWEmrPoint*>(record);
      GDIPSPaintLine(vds, 0, type == NW_EMR_LINETO ? "%d %d lineto\n" : "%d %d moveto\n", pt->ptl.x + r->dx,
                     pt->ptl.y + r->dy);
      break;
    }
    case NW_EMR_CREATEPEN:
      // Just the pen's width is carried over. The pattern is of PaintType 2, which takes its
      // colour from the fill and not from the cell.
      GDIPSPaintLine(vds, 0, "%d setlinewidth\n", reinterpret_cast<const NWEmrCreatePen*>(record)->lopn.lopnWidth.x);
      break;
    case NW_EMR_EXTCREATEPEN:
      GDIPSPaintLine(vds, 0, "%d setlinewidth\n",
                     static_cast<int>(reinterpret_cast<const NWEmrExtCreatePen*>(record)->elpWidth));
      break;
    case NW_EMR_EXTCREATEFONTINDIRECTW:
      SelectFont(r, dc, reinterpret_cast<const NWEmrCreateFont*>(record));
      break;
    case NW_EMR_EXTTEXTOUTW:
      NWPlayEnhMetaFileRecord(dc, table, record, handles);
      break;
    default:
      break;
  }
  return 1;
}

// The cell's texts drawn invisibly on the printer, so that the driver has
// their fonts before the pattern uses them.
int GDIPSFontPass(NWHDC dc, NWHandleTable*, const NWEnhMetaRecord* record, int, NWLPARAM data) {
  auto* r = reinterpret_cast<ReplayData*>(data);
  if (record->iType == NW_EMR_EXTCREATEFONTINDIRECTW) {
    SelectFont(r, dc, reinterpret_cast<const NWEmrCreateFont*>(record));
    NWSetTextAlign(dc, NW_TA_BASELINE);
    // White text on a transparent background leaves no mark on the page while the driver still
    // sees the font in use.
    NWSetTextColor(dc, NW_RGB(255, 255, 255));
    NWSetBkMode(dc, NW_TRANSPARENT);
  } else if (record->iType == NW_EMR_EXTTEXTOUTW) {
    const auto* t = reinterpret_cast<const NWEmrExtTextOutW*>(record);
    std::string text;
    // offString counts from the start of the record, not from the end of its fixed part.
    const auto* units = reinterpret_cast<const uint8_t*>(record) + t->offString;
    for (uint32_t i = 0; i < t->nChars; ++i) {
      uint16_t u;
      std::memcpy(&u, units + 2 * i, 2);
      // Units outside ASCII become a question mark, so their glyphs are not what this pass shows
      // to the driver.
      text += u < 0x80 ? static_cast<char>(u) : '?';
    }
    NWTextOut(dc, r->rect.left, r->rect.top, text.c_str(), static_cast<int>(text.size()));
  } else if (record->iType == NW_EMR_EOF) {
    DropFont(r, dc);
  }
  return 1;
}

// Ends the recording of the pattern cell; the metafile, or null.
NWHENHMETAFILE TakeCell(GDIDevice_t* d, NWEnhMetaHeader* header) {
  if (!d->tileDC) return nullptr;
  NWHENHMETAFILE mf = NWCloseEnhMetaFile(d->tileDC);
  d->tileDC = nullptr;
  d->tileBitmap = nullptr;
  d->tilePrevious = nullptr;
  if (mf) NWGetEnhMetaFileHeader(mf, sizeof *header, header);
  return mf;
}

// A pattern that cannot be tiled is drawn plainly: an outline for a large
// tile, else a filled shape.
void PlainPattern(VDS_t* vds, NWHDC dc, const NWPoint* points, int count, double w, double h) {
  if (count < 2) return;
  // A 40 by 40 tile with the pattern bit clear gives an outline; a 0.8 by 12 tile with the bit set
  // gives a solid shape, since so small a cell could not be told from one.
  if ((w > 1 && h > 1) || !(vds->speed & OMX_SPEED_PATTERN)) {
    NWHGDIOBJ oldPen = GDISelectPen(vds, dc, 0);
    // The null brush keeps the inside empty, just as the null pen in the other branch keeps the
    // filled shape without an edge.
    NWHGDIOBJ oldBrush = NWSelectObject(dc, NWGetStockObject(NW_NULL_BRUSH));
    NWPolygon(dc, points, count);
    NWSelectObject(dc, oldBrush);
    if (oldPen) NWSelectObject(dc, oldPen);
  } else {
    NWHGDIOBJ oldPen = NWSelectObject(dc, NWGetStockObject(NW_NULL_PEN));
    NWHGDIOBJ oldBrush = GDISelectBrush(vds, dc);
    NWPolygon(dc, points, count);
    if (oldBrush) NWSelectObject(dc, oldBrush);
    NWSelectObject(dc, oldPen);
  }
}

}  // namespace

// Fills a polygon with the recorded cell as a PostScript pattern: the recording is closed, its
// fonts are drawn once, the cell is written as a pattern dictionary, and the polygon is filled
// with it inside the clip. flags marks ring starts as in SendPolygon. If the fill cannot be done,
// the recording is released so that it does not linger.
void GDIPSPatternFill(VDS_t* vds, const NWPoint* points, int count, const int32_t* flags) {
  GDIDevice_t* d = GDIRecord(vds);
  GDIPrintJob_t* job = JobOf(vds);
  NWHDC dc = GDIDrawingDC(vds);
  if (!d || !job || !job->postScript || !vds->pattern || !d->tileDC || !dc) {
    if (d) GDIReleaseTile(vds);
    return;
  }
  NWEnhMetaHeader header{};
  NWHENHMETAFILE mf = TakeCell(d, &header);
  if (!mf) return;
  // The cell size is kept in thousandths of a pixel: 12500 means 12.5.
  const double w = vds->pattern->cellState[LLR_CELL_WIDTH1000] * 0.001;
  const double h = vds->pattern->cellState[LLR_CELL_HEIGHT1000] * 0.001;
  if ((vds->speed & OMX_SPEED_PATTERN) && w > 1 && h > 1 && count > 2) {
    // Taken before the replay, so that the closing setrgbcolor uses the colour that held on entry.
    const uint8_t kept[3] = {d->currentRGB[0], d->currentRGB[1], d->currentRGB[2]};
    ReplayData r{vds, nullptr, 0, 0, false, nullptr, nullptr, {0, 0, 0, 0}};
    const NWRect cell{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    r.rect = cell;
    // Has to run before the dictionary text is sent, or its drawing would fall inside the
    // pattern's definition.
    NWEnumEnhMetaFile(dc, mf, GDIPSFontPass, reinterpret_cast<NWLPARAM>(&r), &cell);
    // @CP makes a pattern from the dictionary on the stack and keeps it as CurrentPattern. @sp
    // selects it with the current colour, first popping the old pattern if one is already in use.
    // The last line leaves the dictionary open: box, steps and PaintProc follow, and ">> @CP"
    // closes it.
    static const char* const kHead[] = {
        "/TkvPattern 10 dict def TkvPattern begin\n",
        "/TkvMatrix matrix def\n",
        "/@CP { userdict begin matrix makepattern\n",
        "/CurrentPattern exch def end } bind def/@sp {currentcolorspace 0 get /Pattern ne\n",
        "{ currentcolor CurrentPattern setpattern }\n",
        "{ currentcolor pop CurrentPattern setpattern }\n",
        "ifelse } bind def end\n",
        "gsave\n",
        "TkvPattern begin\n",
        "<< /PaintType 2 /PatternType 1 /TilingType 1\n"};
    for (const char* line : kHead) GDIPassThrough(vds, line, static_cast<int>(std::strlen(line)));
    GDIPSPrintf(vds, "/BBox [ %.2f %.2f %.2f %.2f ]\n", double(header.rclBounds.left), double(header.rclBounds.top),
                double(header.rclBounds.right), double(header.rclBounds.bottom));
    // The steps keep their fraction, unlike the whole-pixel cell rectangle, so a width of 12.5
    // does not drift over many tiles.
    GDIPSPrintf(vds, "/XStep %.2f /YStep %.2f\n", w, h);
    // The second enumeration now writes the PaintProc procedures, and it has to happen between the
    // steps and the closing brackets.
    r.postScript = true;
    NWEnumEnhMetaFile(dc, mf, GDIReplayCell, reinterpret_cast<NWLPARAM>(&r), &cell);
    DropFont(&r, dc);
    GDIPSPrintf(vds, ">> @CP\n");
    // The colour must be set before @sp, which reads the current colour to paint the pattern with.
    GDIPSPrintf(vds, "%.3f %.3f %.3f setrgbcolor\n", d->currentRGB[0] / 255.0, d->currentRGB[1] / 255.0,
                d->currentRGB[2] / 255.0);
    GDIPSPrintf(vds, " @sp\n");
    GDIPSClipPath(vds);
    SendPolygon(vds, points, count, flags);
    GDIPSPrintf(vds, "eofill\n");
    // Takes TkvPattern off the dictionary stack, which grestore does not do; grestore then undoes
    // the clip and the colour.
    GDIPSPrintf(vds, "end\n");
    GDIPSPrintf(vds, "grestore\n");
    GDIPSPrintf(vds, "%.3f %.3f %.3f setrgbcolor\n", kept[0] / 255.0, kept[1] / 255.0, kept[2] / 255.0);
  } else {
    PlainPattern(vds, dc, points, count, w, h);
  }
  NWDeleteEnhMetaFile(mf);
}

// The counterpart for printers without PostScript: the polygon becomes a clip region and the cell
// is replayed for each tile near it. Like the PostScript fill, it takes over the recording, or
// releases it if the fill cannot be done.
void _GDIDrawTransparentPatternPrintPolygon(VDS_t* vds, const NWPoint* points, int count) {
  GDIDevice_t* d = GDIRecord(vds);
  GDIPrintJob_t* job = JobOf(vds);
  NWHDC dc = GDIDrawingDC(vds);
  if (!d || !job || job->postScript || !vds->pattern || !d->tileDC || !dc) {
    if (d) GDIReleaseTile(vds);
    return;
  }
  NWEnhMetaHeader header{};
  NWHENHMETAFILE mf = TakeCell(d, &header);
  if (!mf) return;
  const double w = vds->pattern->cellState[LLR_CELL_WIDTH1000] * 0.001;
  const double h = vds->pattern->cellState[LLR_CELL_HEIGHT1000] * 0.001;
  if ((vds->speed & OMX_SPEED_PATTERN) && w > 1 && h > 1 && count > 2) {
    int left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
      left = std::min(left, points[i].x);
      right = std::max(right, points[i].x);
      top = std::min(top, points[i].y);
      bottom = std::max(bottom, points[i].y);
    }
    bool skip = false;
    // Asks when the bounding box is over 2500 pixels on either side, as the number of replayed
    // tiles grows with it: 3000 by 100 asks, 2500 by 2500 does not.
    if ((right - left > 2500 || bottom - top > 2500) && vds->fillKind == OMX_FILL_PATTERN && !gPrinting.patternWarned &&
        !job->patternDeclined) {
      gPrinting.patternWarned = true;
      skip = GDIPrinterWarn(vds, 1) != 0;
    }
    NWHRGN polygon = skip ? nullptr : NWCreatePolygonRgn(points, count, NW_ALTERNATE);
    if (!skip && !polygon) {
      GDIReportLastError();
      Debug("[_GDIDrawTransparentPatternPrintPolygon] error\n");
    }
    if (polygon) {
      NWHRGN previous = NWCreateRectRgn(0, 0, 0, 0);
      // The call needs an existing region to copy into, hence the empty one above. A result of 1
      // means the DC had a clip, which has to be put back afterwards.
      const bool had = NWGetClipRgn(dc, previous) == 1;
      // Combined with the present clip and not put in its place, so the tiles stay within both.
      NWExtSelectClipRgn(dc, polygon, NW_RGN_AND);
      const int tw = static_cast<int>(w), th = static_cast<int>(h);
      // The tile grid goes through the pattern's origin. With an origin of 137 and a width of 40,
      // fmod gives 17 and the first column starts at -23, so later ones fall on 17, 57, 97 and
      // 137. Neighbouring polygons therefore share one grid.
      const double ox = std::fmod(vds->pattern->origin[0], w), oy = std::fmod(vds->pattern->origin[1], h);
      ReplayData r{vds, polygon, 0, 0, false, nullptr, nullptr, {0, 0, 0, 0}};
      // Walks the whole recording device and tests active for every tile, so a cancel ends it
      // early. The steps are at least 1, because w and h are above 1 here.
      for (int row = static_cast<int>(oy - h); row <= header.szlDevice.cy && gPrinting.active; row += th) {
        for (int col = static_cast<int>(ox - w); col <= header.szlDevice.cx && gPrinting.active; col += tw) {
          const NWRect tile{col, row, col + tw, row + th};
          // Leaves out tiles away from the polygon's bounding box, with a margin of one tile to
          // the left and above and ten to the right and below.
          if (tile.right < left - tw || tile.bottom < top - th || tile.left > right + 10 * tw ||
              tile.top > bottom + 10 * th)
            continue;
          // The tile rectangle both places and sizes the cell, so the offsets in r stay 0.
          NWEnumEnhMetaFile(dc, mf, GDIReplayCell, reinterpret_cast<NWLPARAM>(&r), &tile);
        }
        if (!gPrinting.active) break;
      }
      // A null region removes the clip, which restores a DC that had none.
      NWSelectClipRgn(dc, had ? previous : nullptr);
      NWDeleteObject(previous);
      NWDeleteObject(polygon);
    }
  } else {
    PlainPattern(vds, dc, points, count, w, h);
  }
  NWDeleteEnhMetaFile(mf);
}

// Imitates transparency with a stencil: the polygon is filled with a 6 by 6 mask pattern that
// paints some of its dots in the current colour and leaves the rest of the page showing.
void GDIPSTransparentFill(VDS_t* vds, const NWPoint* points, int count) {
  GDIDevice_t* d = GDIRecord(vds);
  GDIPrintJob_t* job = JobOf(vds);
  if (!d || !job || count < 1) return;
  // @TP paints the mask TM, @TD is the pattern dictionary around it, and @MT takes a mask string
  // and makes the pattern current. @MT first notes the present colour and its colour space, using
  // the underlying space if a pattern is already selected, so that the dots come out in that
  // colour.
  static const char* const kHead[] = {"/ZYQTransparencyDict 10 dict def ZYQTransparencyDict begin\n",
                                      "/@TP { 6 6 true [ 6 0 0 -6 0 6 ] { TM } imagemask } bind def\n",
                                      "/@TD 7 dict def @TD begin\n",
                                      "/PaintType 2 def /PatternType 1 def /TilingType  1 def\n",
                                      "/BBox [ 0 0 6 6 ] def /XStep 1 def /YStep 1 def\n",
                                      "/PaintProc { pop @TP } def end <0000> /TM def\n",
                                      "/@MT {\n",
                                      "/TM exch def currentcolor currentcolorspace 0 get\n",
                                      "/Pattern ne { currentcolorspace }\n",
                                      "{ pop currentcolorspace 1 get } ifelse\n"};
  for (const char* line : kHead) GDIPassThrough(vds, line, static_cast<int>(std::strlen(line)));
  // Scales the mask with the resolution, so the dots keep about the same size on paper: 600 dots
  // per inch give a factor of 4.62.
  GDIPSPrintf(vds, "0 setgray @TD %.2f dup matrix scale makepattern\n", job->resolution / 130);
  GDIPSPrintf(vds, "exch setcolorspace setpattern } bind def end \n");
  GDIPSPrintf(vds, "gsave\n");
  GDIPSPrintf(vds, "ZYQTransparencyDict begin\n");
  // Set before @MT, which reads the current colour for the dots.
  GDIPSPrintf(vds, "%.3f %.3f %.3f setrgbcolor\n", d->currentRGB[0] / 255.0, d->currentRGB[1] / 255.0,
              d->currentRGB[2] / 255.0);
  // The share of transparency is turned into a count out of the 36 dots of the mask: 0.5 asks for
  // 18.
  GDIPSPrintf(vds, "<%s> @MT\n", _PSGGenTransMask(static_cast<int>(std::trunc(vds->transparency * 36))));
  GDIPSClipPath(vds);
  SendPolygon(vds, points, count, nullptr);
  GDIPSPrintf(vds, "eofill\n");
  GDIPSPrintf(vds, "end\n");
  GDIPSPrintf(vds, "grestore\n");
}

// Chooses the way to paint by fill kind and printer. A return of 1 also covers a polygon left out
// because the user declined; ordinary fills go to the shared drawing code.
int GDIPrinterFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
  GDIPrintJob_t* job = JobOf(vds);
  if (!job) return 0;
  if (vds->fillKind == OMX_FILL_TRANSPARENT) {
    if (job->postScript) {
      GDIGetRGB(vds);
      // The conversion may change count, so the fill below must use the value it leaves.
      NWPoint* p = GDIVertsToPoints(vds, vertices, &count);
      GDIPSTransparentFill(vds, p, count);
      return 1;
    }
    // Asked once per document, and not at all when the transparency is zero. If the user agrees to
    // go on, the polygon is drawn opaque.
    if (!gPrinting.transparencyWarned && !job->transparencyDeclined && vds->transparency != 0) {
      gPrinting.transparencyWarned = true;
      if (GDIPrinterWarn(vds, 0)) return 1;
    }
    return GDIManyFilledPolygons(vds, vertices, nullptr, count);
  }
  if (vds->fillKind == OMX_FILL_PATTERN) {
    GDIGetRGB(vds);
    NWPoint* p = GDIVertsToPoints(vds, vertices, &count);
    if (job->postScript)
      GDIPSPatternFill(vds, p, count, nullptr);
    else
      _GDIDrawTransparentPatternPrintPolygon(vds, p, count);
    return 1;
  }
  return GDIFilledPolygon(vds, vertices, count);
}

int GDIPrinterManyFilledPolygons(VDS_t* vds, const GDBVertex* vertices, const int32_t* flags, int count) {
  GDIPrintJob_t* job = JobOf(vds);
  if (!job) return 0;
  if (!job->postScript) return GDIPrinterFilledPolygon(vds, vertices, count);
  if (vds->fillKind == OMX_FILL_TRANSPARENT) {
    GDIGetRGB(vds);
    NWPoint* p = GDIVertsToPoints(vds, vertices, &count);
    GDIPSTransparentFill(vds, p, count);
    return 1;
  }
  if (vds->fillKind == OMX_FILL_PATTERN) {
    GDIGetRGB(vds);
    // The flags are copied because the conversion is given them to write to as it changes the
    // points, while the caller's array is const. The copy uses count before the conversion alters
    // it.
    std::vector<int32_t> kept(flags ? flags : nullptr, flags ? flags + count : nullptr);
    // Without flags, zeros stand in for them, so all points form one ring.
    if (!flags) kept.assign(static_cast<size_t>(std::max(count, 0)), 0);
    NWPoint* p = GDIVertsToPoints(vds, vertices, &count, kept.data());
    GDIPSPatternFill(vds, p, count, kept.data());
    return 1;
  }
  return GDIManyFilledPolygons(vds, vertices, flags, count);
}

// The shared slots are filled first and then overridden, so this order matters. For a printer,
// Redraw starts a page and Flush ends it, so drawing belongs between the two.
void GDIPrinterFunctions(OMXDeviceFuncs_t* t) {
  GDIFillSharedSlots(t);
  t->Open = GDIPrinterOpen;
  t->Close = GDIPrinterClose;
  t->Redraw = GDIPrinterStartPage;
  t->Flush = GDIPrint;
  t->PutImage = GDIPutImagePixmap;
  t->SetPixel = nullptr;
  t->FilledPolygon = GDIPrinterFilledPolygon;
  t->FilledArea = GDIPrinterManyFilledPolygons;
}

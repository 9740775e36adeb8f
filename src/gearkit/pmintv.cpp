// The print manager's back end on the window layer's printers, dialogs and
// spooler. One printer DC lives from the start on and is replaced whenever
// a dialog chooses another printer; the print dialog's settings survive
// between jobs so that the next dialog opens on the last choices.
#include "gearkit/pmintv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwdialogs.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwprint.h"
#include "wux/element.h"

namespace {

// Carries a print job from the choice of a printer to the finished document, keeping everything
// between calls in the one global gBE. PMINTVStart resets that state and opens a DC, the panels
// may replace the DC, PMINTVPrintStart opens a GDI or a raw spooler document, PMINTVPrintBitmap
// draws bands of rows and PMINTVPrintEnd closes and frees. The jobActive flag links them: the
// abort dialog clears it, and the row loop, the abort procedure and PMINTVPrintEnd read it to tell
// a cancelled job from a running one.
constexpr char kAbortClass[] = "PMIAbortDlg";
constexpr int kAppNameText = 0, kCancelButton = 2;
constexpr double kInchesPerMM = 0.03937007874015748;

struct BackEnd {
  NWHDC dc = nullptr;
  // Open during a raw job only. It can outlive a cancelled job, and PMINTVPrintEnd then closes it.
  NWHPRINTER spool = nullptr;
  // Kept whole: a queue's name may be longer than the job name's room.
  std::string printerName;
  // Holds 31 characters and the terminator; PMINTVPrintStart cuts longer names to fit.
  char jobName[32] = "";
  NWPrintDialog block{};
  bool jobActive = false;
  // Set while the print dialog is up and while the PrintManager callback runs, so that neither can
  // open a second dialog.
  bool panelOpen = false;
  NWHWND abortDialog = nullptr;
  NWHWND owner = nullptr;
  // Points at the record's own name field and not at a copy, so it is valid only while that record
  // lives; PMINTVPrintEnd clears it.
  char** appName = nullptr;
  // One scan line, refilled for each bitmap row and described by header, which is always one row
  // high.
  std::vector<uint8_t> row;
  NWBitmapInfo header{};
  // Device rows, not bitmap rows, that earlier bands of this job have covered.
  int64_t rowCount = 0;
};

BackEnd gBE;

NWHWND OwnerOf(WUXElement* element) {
  if (!element) return nullptr;
  WUXElement* top = element->GetWindow() ? reinterpret_cast<WUXElement*>(element->GetWindow()) : element;
  return static_cast<NWHWND>(top->GetNTVElement());
}

// Null both when no job has set the pointer and when the record has no name, so each caller brings
// its own fallback.
const char* AppName() { return gBE.appName && *gBE.appName ? *gBE.appName : nullptr; }

// Clears the record's copy of the handle together with the module's, so that neither is left
// naming a deleted DC.
void DeleteDC(PMIParms* parms) {
  if (gBE.dc) NWDeleteDC(gBE.dc);
  gBE.dc = nullptr;
  if (parms) parms->hdcPrinter = nullptr;
}

void DestroyAbortDialog() {
  if (!gBE.abortDialog) return;
  NWHWND dialog = gBE.abortDialog;
  // Cleared before the window is destroyed, so that a destroy message handled during the call
  // finds nothing left to clear.
  gBE.abortDialog = nullptr;
  NWDestroyWindow(dialog);
}

NWLRESULT AbortDlgProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  switch (message) {
    // The control's number is not looked at: any command brings up the question.
    case NW_WM_COMMAND: {
      const char* app = AppName();
      if (NWMessageBox(hwnd, NLSLookup("@PMIAbortJob:Abort current print job"), app ? app : "",
                       NW_MB_YESNO | NW_MB_TASKMODAL | NW_MB_ICONQUESTION) == NW_IDYES) {
        // The flag goes first, which stops the row loop and the message pump. The raw handle is
        // aborted here but stays open until PMINTVPrintEnd.
        gBE.jobActive = false;
        if (gBE.dc) NWAbortDoc(gBE.dc);
        if (gBE.spool) NWAbortPrinter(gBE.spool);
        DestroyAbortDialog();
      }
      return 1;
    }
    case NW_WM_DESTROY:
      // The window can also go without the question having been answered. The handle is then
      // forgotten so that it is not destroyed twice, and the job runs on.
      if (gBE.abortDialog == hwnd) gBE.abortDialog = nullptr;
      return 1;
  }
  return NWDefWindowProc(hwnd, message, wParam, lParam);
}

// The abort dialog, built here: the application's name above a Cancel
// button that asks before it abandons the job.
NWHWND CreateAbortDialog() {
  NWWndClass wc{};
  // The class outlives the dialog, so later jobs find it registered and skip this.
  if (!NWGetClassInfo(0, kAbortClass, &wc)) {
    wc.lpfnWndProc = AbortDlgProc;
    wc.hbrBackground = static_cast<NWHBRUSH>(NWGetStockObject(NW_WHITE_BRUSH));
    wc.lpszClassName = kAbortClass;
    NWRegisterClass(&wc);
  }
  NWHWND dialog =
      NWCreateWindowEx(0, kAbortClass, NLSLookup("@PMIPrinting:Printing"), NW_WS_POPUP | NW_WS_CAPTION | NW_WS_SYSMENU,
                       100, 100, 260, 110, gBE.owner, nullptr, 0, nullptr);
  // The caller stores the null and the job runs without a dialog; the other users of the handle
  // test it first.
  if (!dialog) return nullptr;
  const char* app = AppName();
  NWCreateWindowEx(0, "static", app ? app : NLSLookup("@PMICurrentDocument:Current Document"),
                   NW_WS_CHILD | NW_WS_VISIBLE, 10, 10, 240, 20, dialog,
                   reinterpret_cast<NWHMENU>(static_cast<intptr_t>(kAppNameText)), 0, nullptr);
  NWCreateWindowEx(0, "button", NLSLookup("@@Cancel"), NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_TABSTOP, 80, 40, 100, 26,
                   dialog, reinterpret_cast<NWHMENU>(static_cast<intptr_t>(kCancelButton)), 0, nullptr);
  NWShowWindow(dialog, NW_SW_SHOW);
  return dialog;
}

// The default printer: the profile's, else the PDF file printer when it
// is there, as the print dialog itself starts.
bool DefaultPrinter(std::string* driver, std::string* device, std::string* port) {
  char profile[81];
  NWGetProfileString("windows", "device", ",,,", profile, sizeof profile);
  const std::string text = profile;
  // The entry reads device, driver, port. With "Laser, nw-cups, file:" the first comma is at 5, so
  // the device is "Laser"; field() then starts at 6, skips the blank and yields "nw-cups", and its
  // second call yields "file:". A blank ends a field just as a comma does.
  size_t at = text.find(',');
  *device = text.substr(0, at);
  auto field = [&](std::string* out) {
    if (at == std::string::npos) return;
    size_t from = at + 1;
    while (from < text.size() && text[from] == ' ') ++from;
    at = text.find_first_of(", ", from);
    *out = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
  };
  field(driver);
  field(port);
  if (device->empty()) {
    // The first call only asks for the size. At least one zeroed byte is kept, so that with no
    // printers the walk over the names stops at once.
    std::vector<char> names(static_cast<size_t>(std::max(NWEnumPrinters(nullptr, 0), 1)));
    NWEnumPrinters(names.data(), static_cast<int>(names.size()));
    for (const char* n = names.data(); *n; n += std::strlen(n) + 1) {
      if (std::strcmp(n, NW_PDF_PRINTER) != 0) continue;
      *device = n;
      *driver = "nw-cups";
      *port = "file:";
    }
  }
  // A device without a driver or a port does not count as a default printer.
  return !device->empty() && !driver->empty() && !port->empty();
}

}  // namespace

NWHWND PMIAbortDialog() { return gBE.abortDialog; }

int PMINTVJobActive() { return gBE.jobActive ? 1 : 0; }

int WINIsPostScriptPrinter() {
  const int32_t which = NW_POSTSCRIPT_PASSTHROUGH;
  // Asks the driver whether it takes PostScript passthrough; without a DC the answer is no.
  return gBE.dc && NWEscape(gBE.dc, NW_QUERYESCSUPPORT, sizeof which, &which, nullptr) > 0 ? 1 : 0;
}

void WINQueryPrintProperties(PMIParms* parms) {
  parms->ePrinterType = WINIsPostScriptPrinter() ? PMIP_PostScript : PMIP_Raster;
  // The coarser axis wins: 600 by 300 dots per inch is recorded as 300. A DC must be present.
  parms->nPrinterDPI = std::min(NWGetDeviceCaps(gBE.dc, NW_LOGPIXELSX), NWGetDeviceCaps(gBE.dc, NW_LOGPIXELSY));
}

// Fails in two ways. If no default printer is found, the present DC is left alone; once DeleteDC
// has run, a failed NWCreateDC leaves both gBE.dc and the record's handle null, and later calls
// try the default printer again.
int WINGetPrinterDC(PMIParms* parms, const NWDevNames* names, const NWDevMode* mode) {
  std::string driver, device, port;
  if (names) {
    driver = names->driver;
    device = names->device;
    port = names->port;
  } else if (!DefaultPrinter(&driver, &device, &port)) {
    Debug("Unable to determine the default printer!\n");
    return 0;
  }
  DeleteDC(parms);
  // Kept for StartRawJob, which opens the spooler by name and not through the DC.
  gBE.printerName = device;
  NWHDC dc = NWCreateDC(driver.c_str(), device.c_str(), port.c_str(), mode);
  if (!dc) {
    Debug("CreateDC() failed!\n");
    return 0;
  }
  gBE.dc = dc;
  parms->hdcPrinter = dc;
  WINQueryPrintProperties(parms);
  return 1;
}

void WINSetPaperSize(PMIParms* parms, int code) {
  double width = 0, height = 0;
  // A code outside the accepted set leaves the record's units and page size as they were.
  if (code < 1 || code > 41 || code == 23 || !GDIPaperSizeMM(code, &width, &height)) {
    Debug("Warning: unrecognized papersize %d\n", code);
    return;
  }
  // Sizes arrive in millimetres. The codes listed here keep them; the others are turned into
  // inches, so a width of 215.9 becomes 215.9 / 25.4 = 8.5.
  const bool metric = (code >= 8 && code <= 13) || code == 15 || (code >= 27 && code <= 36);
  parms->ePageUnits = metric ? PMIU_MM : PMIU_Inches;
  parms->dPageWidth = metric ? width : width / 25.4;
  parms->dPageHeight = metric ? height : height / 25.4;
}

void WINGetDevModeSettings(PMIParms* parms, const NWDevMode* mode) {
  // A bit in fields says that the matching member is filled in; without it the record keeps its
  // own value.
  if (mode->fields & NW_DM_ORIENTATION)
    parms->ePageOrient = mode->orientation == NW_DMORIENT_PORTRAIT ? PMIO_Portrait : PMIO_Landscape;
  if (mode->fields & NW_DM_PAPERSIZE) WINSetPaperSize(parms, mode->paperSize);
  if (mode->fields & NW_DM_COPIES) parms->nNumCopies = mode->copies;
  Debug("Paper length %d, width %d\n", static_cast<int>(mode->paperLength), static_cast<int>(mode->paperWidth));
  PMIDumpParms(parms);
}

// Must run before the other calls, since it drops whatever an earlier record left behind. The job
// name is freed, so the record has to arrive with a null or a heap pointer there.
int PMINTVStart(PMIParms* parms) {
  parms->hdcPrinter = nullptr;
  std::free(parms->pszJobName);
  parms->pszJobName = nullptr;
  gBE.owner = OwnerOf(parms->seParent);
  DeleteDC(nullptr);
  if (gBE.spool) NWClosePrinter(gBE.spool);
  gBE.spool = nullptr;
  gBE.printerName.clear();
  gBE.jobName[0] = '\0';
  gBE.abortDialog = nullptr;
  gBE.jobActive = false;
  gBE.header = NWBitmapInfo{};
  gBE.rowCount = 0;
  if (!WINGetPrinterDC(parms, nullptr, nullptr)) return PMI_NoStart;
  // Reached only with a printer at hand: after PMI_NoStart the old dialog settings are still in
  // place.
  gBE.block = NWPrintDialog{};
  gBE.block.flags = NW_PD_NOSELECTION | NW_PD_NOPAGENUMS | NW_PD_USEDEVMODECOPIESANDCOLLATE;
  gBE.block.copies = static_cast<uint16_t>(std::max(parms->nNumCopies, 1));
  return PMI_OK;
}

int WINGetFilename(PMIParms* parms) {
  char file[256] = "outfile.prn";
  NWOpenFileName ofn{};
  ofn.owner = gBE.owner;
  ofn.file = file;
  ofn.maxFile = sizeof file;
  ofn.title = "Print to File";
  ofn.flags = NW_OFN_NOREADONLYRETURN | NW_OFN_PATHMUSTEXIST | NW_OFN_NOCHANGEDIR | NW_OFN_HIDEREADONLY |
              NW_OFN_OVERWRITEPROMPT;
  if (!NWGetSaveFileName(&ofn)) return 0;
  // Replaced only after the user has confirmed a name, so cancelling keeps the earlier one. The
  // record owns the copy.
  std::free(parms->pszOutputFile);
  parms->pszOutputFile = strdup(file);
  return 1;
}

// Answers 1 when accepted, 0 when the user cancels either dialog and PMI_NoPrinterDC when no DC
// can be made. Callers therefore compare with 1 and do not test for non-zero.
int WINPrintPanel(PMIParms* parms) {
  if (!gBE.dc && !WINGetPrinterDC(parms, nullptr, nullptr)) return PMI_NoPrinterDC;
  if (parms->nFlags & PMIF_HidePrintToFile) gBE.block.flags |= NW_PD_HIDEPRINTTOFILE;
  if (parms->nFlags & PMIF_DevModeCopies) gBE.block.flags |= NW_PD_USEDEVMODECOPIESANDCOLLATE;
  gBE.block.owner = gBE.owner;
  if (!NWPrintDlg(&gBE.block)) return 0;
  if (gBE.block.hasSettings)
    WINGetDevModeSettings(parms, &gBE.block.devMode);
  else
    Debug("Warning: the printer does not support extended device modes.\n");
  if (gBE.block.flags & NW_PD_PRINTTOFILE) {
    const bool unnamed = !parms->pszOutputFile || !*parms->pszOutputFile;
    // The file is asked for when the record wants it each time or has no name yet, but
    // PMIF_NeverAskFile overrides both. Cancelling the file dialog cancels the whole panel.
    if (((parms->nFlags & PMIF_AlwaysAskFile) || unnamed) && !(parms->nFlags & PMIF_NeverAskFile) &&
        !WINGetFilename(parms))
      return 0;
  } else {
    // PMINTVPrintStart prints to a file whenever a name is set, so a name left from an earlier job
    // would send this one to disk.
    std::free(parms->pszOutputFile);
    parms->pszOutputFile = nullptr;
  }
  const bool chosen = gBE.block.hasSettings != 0;
  // The DC is made anew even for an unchanged printer, because the chosen mode is handed over only
  // when a DC is created.
  return WINGetPrinterDC(parms, chosen ? &gBE.block.devNames : nullptr, chosen ? &gBE.block.devMode : nullptr)
             ? 1
             : PMI_NoPrinterDC;
}

int PMINTVPrintPanel(PMIParms* parms) {
  if (gBE.panelOpen) return 0;
  gBE.panelOpen = true;
  const NWPrintDialog saved = gBE.block;
  // Starts from no flags, so that a print-to-file tick or the set-up flag of an earlier dialog
  // does not carry over.
  gBE.block.flags = 0;
  const int accepted = WINPrintPanel(parms);
  if (accepted != 1) {
    gBE.block = saved;
    gBE.panelOpen = false;
    return 0;
  }
  // WINPrintPanel has just replaced the DC, so the abort procedure has to be attached to the new
  // one.
  if (gBE.dc) NWSetAbortProc(gBE.dc, PMIAbortProc);
  if (gBE.block.flags & NW_PD_PRINTTOFILE) Debug("Print to file via driver...\n");
  const int status = parms->PrintManager ? parms->PrintManager(parms) : 0;
  gBE.panelOpen = false;
  return status;
}

void PMINTVPrintOptionsPanel(PMIParms* parms) {
  const NWPrintDialog saved = gBE.block;
  // Stays in the block after an accepted set-up; PMINTVPrintPanel clears the flags before its own
  // dialog.
  gBE.block.flags |= NW_PD_PRINTSETUP;
  if (WINPrintPanel(parms) != 1) gBE.block = saved;
}

int PMINTVCheckParms(PMIParms* parms) {
  if (!gBE.dc && !WINGetPrinterDC(parms, nullptr, nullptr)) return 0;
  switch (parms->eInputType) {
    case PMIT_Bitmap:
      // Rows are drawn with NWStretchDIBits, so a bitmap job needs a device that can do it. Text
      // and raw jobs have no such need.
      if (NWGetDeviceCaps(gBE.dc, NW_RASTERCAPS) & NW_RC_STRETCHDIB) return 1;
      Debug("<PMINTVCheckParms: PMIT_Bitmap not supported!>\n");
      return 0;
    case PMIT_Text:
    case PMIT_Raw:
      return 1;
  }
  return 0;
}

namespace {

// A job that could not start leaves no DC behind; the next job makes one
// for the default printer unless a dialog chooses another.
int FailStart(PMIParms* parms, int status) {
  gBE.jobActive = false;
  gBE.row.clear();
  gBE.row.shrink_to_fit();
  DeleteDC(parms);
  return status;
}

int StartRawJob(PMIParms* parms) {
  auto denied = [] {
    // Other errors are reported through the status alone. This has to run before any closing call,
    // which could replace the last error.
    if (NWGetLastError() == NW_ERROR_ACCESS_DENIED)
      NWMessageBox(nullptr, NLSLookup("@PMIAccessDenied:Access to printer denied."), nullptr, NW_MB_OK);
  };
  if (!NWOpenPrinter(gBE.printerName.c_str(), &gBE.spool)) {
    denied();
    gBE.spool = nullptr;
    return FailStart(parms, PMI_NoDocument);
  }
  const char* output = parms->pszOutputFile && *parms->pszOutputFile ? parms->pszOutputFile : nullptr;
  NWDocInfo doc{gBE.jobName, output, "RAW"};
  // Each step undoes only what was opened before it: a page that fails ends the document, and both
  // failures go on to close the printer.
  if (!NWStartDocPrinter(gBE.spool, &doc)) {
    denied();
  } else if (!NWStartPagePrinter(gBE.spool)) {
    NWEndDocPrinter(gBE.spool);
  } else {
    return PMI_OK;
  }
  NWClosePrinter(gBE.spool);
  gBE.spool = nullptr;
  return FailStart(parms, PMI_NoDocument);
}

}  // namespace

int PMINTVPrintStart(PMIParms* parms) {
  if (!gBE.dc && !WINGetPrinterDC(parms, nullptr, nullptr)) return PMI_NoPrinterDC;
  gBE.appName = &parms->pszAppName;
  gBE.rowCount = 0;
  gBE.jobActive = true;
  if (!parms->pszJobName || !*parms->pszJobName) {
    // The fallback name is copied because PMINTVPrintEnd frees this field.
    std::free(parms->pszJobName);
    parms->pszJobName = strdup(parms->pszAppName ? parms->pszAppName : "");
  }
  std::snprintf(gBE.jobName, sizeof gBE.jobName, "%s", parms->pszJobName);
  if (parms->eInputType == PMIT_Raw) {
    const int status = StartRawJob(parms);
    if (status != PMI_OK) return status;
  } else {
    const char* output = parms->pszOutputFile && *parms->pszOutputFile ? parms->pszOutputFile : nullptr;
    NWDocInfo doc{gBE.jobName, output, nullptr};
    if (NWStartDoc(gBE.dc, &doc) <= 0) return FailStart(parms, PMI_NoDocument);
    if (parms->eInputType == PMIT_Text) {
      NWHGDIOBJ font = NWGetStockObject(NW_ANSI_FIXED_FONT);
      if (!font) {
        NWAbortDoc(gBE.dc);
        return FailStart(parms, PMI_NoDocument);
      }
      NWSelectObject(gBE.dc, font);
    } else {
      const int mode = parms->ePrintColour == PMIC_Colour ? (parms->eImageColour == 1 ? NW_HALFTONE : NW_COLORONCOLOR)
                                                          : NW_BLACKONWHITE;
      NWSetStretchBltMode(gBE.dc, mode);
      const PMIBitmap* b = parms->psPMIBitmap;
      const int64_t width = b ? b->nWidth : 0;
      // Scan lines are padded to four bytes. A width of 5 gives (120 + 31) / 32 = 4 words, or 16
      // bytes, of which 15 carry pixels and the last stays zero.
      gBE.row.assign(static_cast<size_t>((width * 24 + 31) / 32 * 4), 0);
      gBE.header = NWBitmapInfo{};
      gBE.header.bmiHeader.biSize = 40;
      gBE.header.bmiHeader.biWidth = static_cast<int32_t>(width);
      gBE.header.bmiHeader.biHeight = 1;
      gBE.header.bmiHeader.biPlanes = 1;
      gBE.header.bmiHeader.biBitCount = 24;
      gBE.header.bmiHeader.biCompression = NW_BI_RGB;
    }
    if (NWStartPage(gBE.dc) <= 0) {
      NWAbortDoc(gBE.dc);
      return FailStart(parms, PMI_NoDocument);
    }
  }
  if (parms->ePrintMethod == 0) {
    parms->pabyBuffer = static_cast<uint8_t*>(std::calloc(4096, 1));
    if (!parms->pabyBuffer) {
      if (gBE.spool) NWClosePrinter(gBE.spool);
      gBE.spool = nullptr;
      if (gBE.dc) NWAbortDoc(gBE.dc);
      return FailStart(parms, PMI_NoMemory);
    }
    parms->nBufferSize = 4096;
  }
  // Made last, so that none of the failures above has a dialog to take down.
  gBE.abortDialog = CreateAbortDialog();
  return PMI_OK;
}

void WINPlacement(PMIParms* parms, int dxi, int dyi, double* x0, double* y0, double* xs, double* ys) {
  const PMIBitmap* b = parms->psPMIBitmap;
  const double W = b ? b->nWidth : 1, H = b ? b->nHeight : 1;
  const double PW = PMIGetPageWidth(parms, PMIU_Inches), PH = PMIGetPageHeight(parms, PMIU_Inches);
  const double DX = dxi, DY = dyi;
  double X0 = 0, Y0 = 0, XS = 1, YS = 1;
  if (parms->ePrintSize == PMIS_FitToPage) {
    double S = 0;
    if (parms->ePageOrient == PMIO_Portrait) {
      S = (PW - 1.45) * DX / W;
      X0 = 0.725 * DX;
      if (H * S / DY <= PH) {
        Y0 = (DY * PH - H * S) / 2;
      } else {
        // Too tall at full width, so the height sets the scale and the width is centred instead.
        S = (PH - 1.45) * DY / H;
        Y0 = 0.725 * DY;
        X0 = (DX * PW - W * S) / 2;
      }
    } else {
      // In landscape the axes trade places: the bitmap's height is fitted to the page width, and
      // its width runs along the page height.
      S = (PW - 1.45) * DX / H;
      Y0 = 0.725 * DX;
      if (W * S / DY <= PH) {
        X0 = (DY * PH - W * S) / 2;
      } else {
        S = (PH - 1.45) * DY / W;
        X0 = 0.725 * DY;
        Y0 = (DX * PW - H * S) / 2;
      }
    }
    // Never shrinks: a bitmap 4000 wide on the same page would need 0.52875 and gets 1.
    XS = YS = std::max(S, 1.0);
  } else {
    const double dpi = parms->nPrinterDPI > 0 ? parms->nPrinterDPI : 300;
    // Actual size repeats pixels to make up for a finer device: 600 dpi against a recorded 300
    // gives 2 device pixels for each bitmap pixel.
    XS = std::max(DX / dpi, 1.0);
    YS = std::max(DY / dpi, 1.0);
    if (parms->ePageOrient == PMIO_Portrait) {
      X0 = (DX * PW - W * XS) / 2;
      Y0 = (DY * PH - H * YS) / 2;
    } else {
      Y0 = (DX * PW - H * XS) / 2;
      X0 = (DY * PH - W * YS) / 2;
    }
  }
  Debug("Placement X0 %f Y0 %f XS %f YS %f\n", X0, Y0, XS, YS);
  // Both offsets move by a fixed part of an inch, 75 and 46.875 pixels at 300 dpi, and are then
  // held at 0 or above.
  X0 -= 0.25 * DX;
  Y0 -= 0.15625 * DY;
  if (X0 < 0) {
    Debug("Warning: the bitmap's left edge is off the page\n");
    X0 = 0;
  }
  if (Y0 < 0) {
    Debug("Warning: the bitmap's top edge is off the page\n");
    Y0 = 0;
  }
  *x0 = X0;
  *y0 = Y0;
  *xs = XS;
  *ys = YS;
}

void PMINTVGetPlacement(PMIParms* parms, double* x0, double* y0, double* xs, double* ys) {
  WINPlacement(parms, NWGetDeviceCaps(gBE.dc, NW_LOGPIXELSX), NWGetDeviceCaps(gBE.dc, NW_LOGPIXELSY), x0, y0, xs, ys);
}

// Called once for each band of nRows rows. The placement depends on the full nHeight, so it comes
// out the same for every band, and rowCount moves the band down. The width must be the one
// PMINTVPrintStart sized the row buffer for.
int PMINTVPrintBitmap(PMIParms* parms) {
  const PMIBitmap* b = parms->psPMIBitmap;
  if (!b || b->nRows <= 0) return PMI_OK;
  double X0 = 0, Y0 = 0, XS = 1, YS = 1;
  PMINTVGetPlacement(parms, &X0, &Y0, &XS, &YS);
  const int64_t W = b->nWidth;
  const uint8_t *r = b->pabyRed, *g = b->pabyGreen, *bl = b->pabyBlue;
  int c = 0;
  for (int i = 0; i < b->nRows && gBE.jobActive; ++i) {
    uint8_t* out = gBE.row.data();
    for (int64_t x = 0; x < W; ++x) {
      *out++ = bl[x];
      *out++ = g[x];
      *out++ = r[x];
    }
    // Each edge is computed from the row index, so rounding does not add up. At a scale of 2.5 the
    // edges are 2, 5, 7 and 10, which makes strips of 2, 3, 2 and 3 rows without gaps.
    const int next = static_cast<int>((i + 1) * YS);
    const int sent =
        NWStretchDIBits(gBE.dc, static_cast<int>(X0), static_cast<int>(Y0) + static_cast<int>(gBE.rowCount) + c,
                        static_cast<int>(W * XS), next - c, 0, 0, static_cast<int>(W), 1, gBE.row.data(), &gBE.header,
                        NW_DIB_RGB_COLORS, NW_SRCCOPY);
    // The window layer answers the rows drawn, 0 on failure.
    if (sent <= 0) {
      Debug("StretchDIBits() failed, last error %u\n", NWGetLastError());
      // The job is not left started: its document goes and its buffers
      // with it.
      gBE.jobActive = false;
      NWAbortDoc(gBE.dc);
      DestroyAbortDialog();
      // With jobActive already cleared this only frees, and does not end a document that was just
      // aborted.
      PMINTVPrintEnd(parms);
      return PMI_NoStart;
    }
    c = next;
    r += W;
    g += W;
    bl += W;
  }
  gBE.rowCount += c;
  // Cancelled during the band. The buffers stay until the caller runs PMINTVPrintEnd.
  if (!gBE.jobActive) {
    DestroyAbortDialog();
    return PMI_NotActive;
  }
  return PMI_OK;
}

int PMINTVPrintEnd(PMIParms* parms) {
  // Remembered because the flag is cleared below, while the result still depends on it.
  const bool active = gBE.jobActive;
  int status = PMI_OK;
  if (active) {
    if (parms->eInputType == PMIT_Raw) {
      // The document is ended even if ending the page failed; either failure makes the status
      // PMI_NotStarted.
      const bool page = NWEndPagePrinter(gBE.spool) != 0;
      const bool doc = NWEndDocPrinter(gBE.spool) != 0;
      NWClosePrinter(gBE.spool);
      gBE.spool = nullptr;
      if (!page || !doc) status = PMI_NotStarted;
    } else {
      const bool page = NWEndPage(gBE.dc) > 0;
      const bool doc = NWEndDoc(gBE.dc) > 0;
      if (!page || !doc) status = PMI_NotStarted;
    }
    DestroyAbortDialog();
  } else if (gBE.spool) {
    NWClosePrinter(gBE.spool);  // an aborted raw job is cancelled
    gBE.spool = nullptr;
  }
  gBE.row.clear();
  gBE.row.shrink_to_fit();
  std::free(parms->pabyBuffer);
  parms->pabyBuffer = nullptr;
  parms->nBufferSize = 0;
  std::free(parms->pszJobName);
  parms->pszJobName = nullptr;
  gBE.appName = nullptr;
  gBE.rowCount = 0;
  gBE.abortDialog = nullptr;
  gBE.jobActive = false;
  // A cancelled job, or a second call, has its leftovers freed and answers PMI_NotActive.
  return active ? status : PMI_NotActive;
}

// Pumps waiting messages so that the Cancel button works while the printer is busy. The flag is
// tested before each message, so the loop stops right after the one that cancels, and the 0
// returned tells the printing side to give up.
int PMIAbortProc(NWHDC, int) {
  NWMsg msg;
  while (gBE.jobActive && NWPeekMessage(&msg, nullptr, 0, 0, NW_PM_REMOVE)) {
    // Already handled by the dialog; dispatching it again would act on it twice.
    if (gBE.abortDialog && NWIsDialogMessage(gBE.abortDialog, &msg)) continue;
    NWTranslateMessage(&msg);
    NWDispatchMessage(&msg);
  }
  return gBE.jobActive ? 1 : 0;
}

// The print manager: one print parameter record for the process, started
// on first use, its preferences, its checks and the image job of the tool
// panels.
#include "gearkit/pmi.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "gearkit/compat.h"
#include "gearkit/pmintv.h"
#include "gearkit/wpref.h"
#include "wux/image.h"

namespace {

// Keeps one print parameter record for the process and passes print requests on to the PMINTV back
// end. An application is registered first; the entry points that need a started manager then call
// initializePMI, which fills the record with defaults, starts the back end and lays the user's
// preferences over them. An image job puts its bitmap and a callback into the record and opens the
// print panel; the callback runs the start, bitmap and end steps. The steps share their state
// through the record, and gStarted guards them, so a step called before a successful start answers
// PMI_NotStarted.
bool gStarted = false;
// Not owned. While it is null, initializePMI does nothing, so no printing starts before
// registration.
WUXElement* gParent = nullptr;
char* gAppName = nullptr;
// Zeroed statically, so the first PMIStart frees only null pointers.
PMIParms gParms{};

// In this and the next four lists an entry's position is the value stored in the record, so the
// order must match the enums in pmi.h; the closing null ends the search.
constexpr const char* kPrinterTypes[] = {"PostScript", "Raster", "HPRTL", "HPGL", "PCL", "Unknown", nullptr};
constexpr const char* kColours[] = {"Greyscale", "Colour", nullptr};
constexpr const char* kSizes[] = {"Actual Size", "Fit To Page", nullptr};
constexpr const char* kUnits[] = {"mm", "Inches", nullptr};
constexpr const char* kOrientations[] = {"Portrait", "Landscape", nullptr};

void FreeAppName() {
  std::free(gAppName);
  gAppName = nullptr;
}

void SetupFailed() {
  PopupWarning(NLSLookup("@PMI-PMIVodidSetupFailed:The Print Manager has not been installed sucessfully.  Printing is "
                         "not enabled."),
               nullptr);
}

// The preference's value, unless it is absent or "auto-detect".
const char* Pref(const char* key) {
  const char* value = WPrefFetch(key);
  return value && strcasecmp(value, "auto-detect") != 0 ? value : nullptr;
}

// Compares without regard to case and stores the index: "landscape" for PMIOrientation gives 1,
// PMIO_Landscape. An absent, "auto-detect" or unlisted value leaves the field as it was.
void ReadChoice(const char* key, const char* const* list, int32_t* field) {
  const char* value = Pref(key);
  for (int i = 0; value && list[i]; ++i)
    if (strcasecmp(value, list[i]) == 0) *field = i;
}

// Text that does not begin with a number leaves the default in place; trailing text is ignored, so
// "600 dpi" gives 600.
void ReadInt(const char* key, int32_t* field) {
  int n = 0;
  if (const char* value = Pref(key))
    if (std::sscanf(value, "%d", &n) == 1) *field = n;
}

void ReadReal(const char* key, double* field) {
  double d = 0;
  if (const char* value = Pref(key))
    if (std::sscanf(value, "%lf", &d) == 1) *field = d;
}

void ReadPreferences(PMIParms* p) {
  ReadChoice("PMIPrinterType", kPrinterTypes, &p->ePrinterType);
  ReadInt("PMIPrinterDPI", &p->nPrinterDPI);
  ReadChoice("PMIColor", kColours, &p->ePrintColour);
  ReadChoice("PMIPrintSize", kSizes, &p->ePrintSize);
  ReadReal("PMIPaperWidth", &p->dPageWidth);
  ReadReal("PMIPaperHeight", &p->dPageHeight);
  ReadChoice("PMIPaperUnits", kUnits, &p->ePageUnits);
  ReadChoice("PMIOrientation", kOrientations, &p->ePageOrient);
  ReadInt("PMINumCopies", &p->nNumCopies);
}

// With only two units, differing ones mean a single conversion: 8.5 inches become 8.5 * 25.4 =
// 215.9 mm.
double Convert(double value, int from, int to) {
  if (from == to) return value;
  return to == PMIU_Inches ? value * 0.03937007874015748 : value * 25.4;
}

}  // namespace

void PMIRegisterApplication(WUXElement* parent, const char* appName) {
  static bool atExit = false;
  gParent = parent;
  FreeAppName();
  gAppName = appName ? strdup(appName) : nullptr;
  // Registered once however often the application is; the handler frees whichever name is current
  // at exit.
  if (!atExit) IMPAtExit(FreeAppName);
  atExit = true;
}

PMIParms* PMIGetParms() { return &gParms; }

void initializePMI() {
  if (gStarted || !gParent) return;
  if (PMIStart(&gParms, gParent) != PMI_OK) return;
  gStarted = true;
  // PMIStart clears the name along with the rest of the record, so it can only be filled in
  // afterwards. The record gets its own copy because PMIStart frees that string separately from
  // gAppName.
  std::free(gParms.pszAppName);
  gParms.pszAppName = gAppName ? strdup(gAppName) : nullptr;
}

int PMIStart(PMIParms* p, WUXElement* parent) {
  // The owned strings must be freed before the record is reset, or their pointers would be lost.
  std::free(p->pszOutputFile);
  std::free(p->pszAppName);
  std::free(p->pszJobName);
  *p = PMIParms{};
  p->eInputType = PMIT_Bitmap;
  p->ePrintMethod = 1;
  p->nPrinterDPI = 300;
  p->ePrintColour = PMIC_Greyscale;
  p->ePrintSize = PMIS_FitToPage;
  p->ePageOrient = PMIO_Portrait;
  p->dPageWidth = 8.5;
  p->dPageHeight = 11.0;
  p->ePageUnits = PMIU_Inches;
  p->nNumCopies = 1;
  p->seParent = parent;
  // The defaults are set before this call, so they stay in the record even if the back end fails.
  // Preferences are read only after it succeeds and override whatever those fields then hold.
  const int status = PMINTVStart(p);
  if (status == PMI_OK) {
    gStarted = true;
    ReadPreferences(p);
  }
  return status;
}

// Answers 0 for a record that cannot be printed; otherwise the back end has the last word.
int PMICheckParms(PMIParms* p) {
  initializePMI();
  if (!gStarted) return 0;
  if (p->bPrintToFile == 1 && (p->ePrintMethod == 0 || !p->pszOutputFile || !*p->pszOutputFile)) {
    Debug("PMICheckParms: printing to a file needs a print method and an output file\n");
    return 0;
  }
  if (p->eInputType == PMIT_Bitmap) {
    const PMIBitmap* b = p->psPMIBitmap;
    if (!b || !b->pabyRed || !b->pabyGreen || !b->pabyBlue || b->nWidth <= 0 || b->nHeight <= 0) {
      Debug("Please specify a bitmap to print!\n");
      return 0;
    }
    // A bitmap is always refused here for a file job, so printing to a file needs another input
    // type.
    if (p->bPrintToFile == 1) {
      Debug("It does not make sense to print a PMIBitmap directly to file w/o going through the printer driver.\n");
      return 0;
    }
  }
  return PMINTVCheckParms(p);
}

int PMIPrintStart(PMIParms* p) {
  if (!gStarted) return PMI_NotStarted;
  if (!PMICheckParms(p)) return PMI_BadParms;
  if (!p->bPrintToFile) return PMINTVPrintStart(p);
  // The file stays open in the record until PMIPrintEnd closes it.
  p->fpOutputFile = DKOpen(p->pszOutputFile, 0, "w");
  return p->fpOutputFile ? PMI_OK : PMI_NoOutputFile;
}

int PMIPrintBitmap(PMIParms* p) {
  if (!gStarted) return PMI_NotStarted;
  if (p->bPrintToFile == 1) return PMI_OK;
  return PMINTVPrintBitmap(p);
}

int PMIPrintEnd(PMIParms* p) {
  if (!gStarted) return PMI_NotStarted;
  if (!p->bPrintToFile) return PMINTVPrintEnd(p);
  if (p->fpOutputFile) DKClose(p->fpOutputFile);
  // Cleared so that a second call does not close the same file again.
  p->fpOutputFile = nullptr;
  return PMI_OK;
}

int PMIPrintPanel(PMIParms* p) {
  initializePMI();
  if (!gStarted) {
    SetupFailed();
    return PMI_NotStarted;
  }
  return PMINTVPrintPanel(p);
}

void PMIPrintOptionsPanel(PMIParms* p) {
  initializePMI();
  if (!gStarted) {
    SetupFailed();
    return;
  }
  PMINTVPrintOptionsPanel(p);
}

// Starting first gives the process's record its paper size. If the back end fails, the 8.5 by 11
// inch default still answers; with no application registered, that record is all zero and so is
// the result.
double PMIGetPageWidth(PMIParms* p, int units) {
  initializePMI();
  return Convert(p->dPageWidth, p->ePageUnits, units);
}

double PMIGetPageHeight(PMIParms* p, int units) {
  initializePMI();
  return Convert(p->dPageHeight, p->ePageUnits, units);
}

int PMIPrintImageCB(PMIParms* p) {
  if (!gStarted) return PMI_NotStarted;
  struct Step {
    int (*run)(PMIParms*);
    const char* failed;
  } steps[] = {{PMIPrintStart, "PMIPrintStart() returned error %d\n"},
               {PMIPrintBitmap, "PMIPrintBitmap() returned error %d\n"},
               {PMIPrintEnd, "PMIPrintEnd() returned error %d\n"}};
  // The first status other than PMI_OK ends the job and becomes its result; later steps are then
  // not run.
  for (const Step& s : steps) {
    const int status = s.run(p);
    if (status == PMI_OK) continue;
    Debug(s.failed, status);
    return status;
  }
  return PMI_OK;
}

void PMIPrintWUXImage(WUXImage* image, int width, int height) {
  initializePMI();
  if (!gStarted) {
    SetupFailed();
    return;
  }
  if (!image) return;
  // The height is given twice, as nRows and as nHeight, because the whole picture is printed in
  // one pass. The planes still belong to the image.
  PMIBitmap bitmap{image->GetRedData(), image->GetGreenData(), image->GetBlueData(), height, width, height};
  PMIParms* p = &gParms;
  p->psPMIBitmap = &bitmap;
  p->ePrintMethod = 1;
  p->eInputType = PMIT_Bitmap;
  // Follows the colour setting as it stands before the panel opens.
  p->eImageColour = p->ePrintColour == PMIC_Colour ? 1 : 0;
  p->nFlags = 128;
  p->PrintManager = PMIPrintImageCB;
  const int status = PMIPrintPanel(p);
  Debug("PMIPrintWUXImage() returned %d\n", status);
  // The bitmap lives on this function's stack, so the record must not keep pointing at it after
  // the return.
  p->psPMIBitmap = nullptr;
}

void PMIDumpParms(const PMIParms* p) {
  // Passing null for %s is undefined in printf-style formatting, so unset strings are replaced by
  // a visible text.
  auto text = [](const char* s) { return s ? s : "(null)"; };
  Debug("PMIParms:\n");
  Debug("  eInputType = %d\n", p->eInputType);
  Debug("  ePrintMethod = %d\n", p->ePrintMethod);
  Debug("  PrintManager = %p\n", reinterpret_cast<void*>(p->PrintManager));
  Debug("  bPrintToFile = 0x%x\n", p->bPrintToFile);
  Debug("  pszOutputFile = %s\n", text(p->pszOutputFile));
  Debug("  fpOutputFile = %p\n", static_cast<void*>(p->fpOutputFile));
  Debug("  pszInputFile = %s\n", text(p->pszInputFile));
  Debug("  fpInputFile = %p\n", static_cast<void*>(p->fpInputFile));
  Debug("  pabyBuffer = %p\n", static_cast<void*>(p->pabyBuffer));
  Debug("  nBufferSize = %lld\n", static_cast<long long>(p->nBufferSize));
  Debug("  psPMIBitmap = %p\n", static_cast<void*>(p->psPMIBitmap));
  Debug("  eImageColour = %d\n", p->eImageColour);
  Debug("  nFlags = 0x%x\n", p->nFlags);
  Debug("  pszAppName = %s\n", text(p->pszAppName));
  Debug("  ePrinterType = %d\n", p->ePrinterType);
  Debug("  nPrinterDPI = %d\n", p->nPrinterDPI);
  Debug("  ePrintColour = %d\n", p->ePrintColour);
  Debug("  ePrintSize = %d\n", p->ePrintSize);
  Debug("  ePageOrient = %d\n", p->ePageOrient);
  Debug("  dPageWidth = %lf\n", p->dPageWidth);
  Debug("  dPageHeight = %lf\n", p->dPageHeight);
  Debug("  ePageUnits = %d\n", p->ePageUnits);
  Debug("  nNumCopies = %d\n", p->nNumCopies);
  Debug("  nOutputFileOffset = %d\n", p->nOutputFileOffset);
  Debug("  nInputFileOffset = %d\n", p->nInputFileOffset);
  Debug("  seParent = %p\n", static_cast<void*>(p->seParent));
  Debug("  pszJobName = %s\n", text(p->pszJobName));
  Debug("  hdcPrinter = %p\n", static_cast<void*>(p->hdcPrinter));
  Debug("  pasRGB = %p\n", p->pasRGB);
}

void PMIAppPrintSetupPanel(PMIParms* p) {
  initializePMI();
  if (!gStarted) {
    SetupFailed();
    return;
  }
  PMIOpenAppPrintPanel(p);
}

// The print manager: prints the three-plane pictures of the tool panels
// (graphs, profiles, histograms, plots) on a printer, through one print
// parameter record for the whole process, the print dialog and a job of
// three steps (start, bitmap, end). The platform work is the back end's
// (pmintv.h).
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

class WUXElement;
class WUXImage;
struct NWDevCtx;

// Kinds of input.
enum : int32_t { PMIT_Bitmap = 0, PMIT_Text = 1, PMIT_Raw = 2 };
// Printer languages, as the preferences name them.
enum : int32_t { PMIP_PostScript = 0, PMIP_Raster = 1, PMIP_HPRTL = 2, PMIP_HPGL = 3, PMIP_PCL = 4, PMIP_Unknown = 5 };
enum : int32_t { PMIC_Greyscale = 0, PMIC_Colour = 1 };
enum : int32_t { PMIS_ActualSize = 0, PMIS_FitToPage = 1 };
enum : int32_t { PMIO_Portrait = 0, PMIO_Landscape = 1 };
enum : int32_t { PMIU_MM = 0, PMIU_Inches = 1 };
// Options of the print dialog (nFlags).
enum : int32_t {
  PMIF_HidePrintToFile = 1,
  PMIF_DevModeCopies = 4,
  PMIF_AlwaysAskFile = 8,
  PMIF_NeverAskFile = 16,
};

// Status codes of the print operations.
enum : int {
  PMI_OK = 0,
  PMI_NoOutputFile = 1,
  PMI_NoDocument = 4,
  PMI_NoPrinterDC = 5,
  PMI_NoStart = 7,
  PMI_NotActive = 8,
  PMI_NoMemory = 9,
  PMI_BadParms = 10,
  PMI_NotStarted = 13,
};

// Three separate byte planes, rows one after the other, `nWidth` bytes a
// row. The bitmap step prints `nRows` rows from the start of the planes;
// placement uses the width and the whole height `nHeight`.
struct PMIBitmap {
  uint8_t* pabyRed;
  uint8_t* pabyGreen;
  uint8_t* pabyBlue;
  int32_t nRows;
  int32_t nWidth;
  int32_t nHeight;
};

struct PMIParms;
typedef int (*PMIPrintManagerFunc)(PMIParms* parms);

// The print parameter record; each field's name is also its label in
// PMIDumpParms. Owned strings are malloc'ed.
struct PMIParms {
  int32_t eInputType;
  int32_t ePrintMethod;  // 0: the job keeps a work buffer
  PMIPrintManagerFunc PrintManager;
  int32_t bPrintToFile;  // 1: written straight to pszOutputFile
  char* pszOutputFile;
  FILE* fpOutputFile;
  char* pszInputFile;
  FILE* fpInputFile;
  uint8_t* pabyBuffer;
  int64_t nBufferSize;
  PMIBitmap* psPMIBitmap;
  int32_t eImageColour;
  int32_t nFlags;
  char* pszAppName;
  int32_t ePrinterType;
  int32_t nPrinterDPI;
  int32_t ePrintColour;
  int32_t ePrintSize;
  int32_t ePageOrient;
  double dPageWidth;
  double dPageHeight;
  int32_t ePageUnits;
  int32_t nNumCopies;
  int32_t nOutputFileOffset;
  int32_t nInputFileOffset;
  WUXElement* seParent;
  char* pszJobName;
  NWDevCtx* hdcPrinter;
  void* pasRGB;
};

// Called once by the legacy layer's start before any printing.
ZYQ_API void PMIRegisterApplication(WUXElement* parent, const char* appName);
// Starts the print manager on the process's record unless it has started
// (or no application is registered); a failure is tried again next time.
ZYQ_API void initializePMI();
// The process's record.
ZYQ_API PMIParms* PMIGetParms();
// Sets the start values, starts the back end and reads the preferences:
// 0, or 7 without a printer. The record must be zeroed or filled by an
// earlier PMIStart (its owned strings are freed).
ZYQ_API int PMIStart(PMIParms* parms, WUXElement* parent);
ZYQ_API int PMICheckParms(PMIParms* parms);
// The print dialog, then the record's PrintManager: its status, 0 when
// the user cancels, 13 when the print manager could not start.
ZYQ_API int PMIPrintPanel(PMIParms* parms);
ZYQ_API void PMIPrintOptionsPanel(PMIParms* parms);
ZYQ_API void PMIAppPrintSetupPanel(PMIParms* parms);
ZYQ_API int PMIPrintStart(PMIParms* parms);
ZYQ_API int PMIPrintBitmap(PMIParms* parms);
ZYQ_API int PMIPrintEnd(PMIParms* parms);
// The paper's size in the units asked (PMIU_MM or PMIU_Inches).
ZYQ_API double PMIGetPageWidth(PMIParms* parms, int units);
ZYQ_API double PMIGetPageHeight(PMIParms* parms, int units);
// Prints the image's planes of the given size with the process's record.
ZYQ_API void PMIPrintWUXImage(WUXImage* image, int width, int height);
// The job of PMIPrintWUXImage: start, bitmap and end.
ZYQ_API int PMIPrintImageCB(PMIParms* parms);
ZYQ_API void PMIDumpParms(const PMIParms* parms);

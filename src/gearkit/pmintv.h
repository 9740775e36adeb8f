// The print manager's back end on the window layer: the printer's DC, the
// print and set-up dialogs, the file to print to, GDI and raw spooler
// jobs, where a bitmap goes on the page and its rows, and the abort
// dialog. Status codes as in pmi.h.
#pragma once

#include "gearkit/pmi.h"
#include "platform/nw/nw.h"

struct NWDevMode;
struct NWDevNames;

int PMINTVStart(PMIParms* parms);
int PMINTVPrintPanel(PMIParms* parms);
void PMINTVPrintOptionsPanel(PMIParms* parms);
int PMINTVCheckParms(PMIParms* parms);
int PMINTVPrintStart(PMIParms* parms);
int PMINTVPrintBitmap(PMIParms* parms);
int PMINTVPrintEnd(PMIParms* parms);
// x and y offsets of the bitmap's top-left corner in device pixels, and
// its scales in device pixels per bitmap pixel, on the current printer.
void PMINTVGetPlacement(PMIParms* parms, double* x0, double* y0, double* xs, double* ys);
// The same on a device of dx by dy pixels per inch.
void WINPlacement(PMIParms* parms, int dx, int dy, double* x0, double* y0, double* xs, double* ys);

int WINPrintPanel(PMIParms* parms);
int WINGetFilename(PMIParms* parms);
// The default printer without names.
int WINGetPrinterDC(PMIParms* parms, const NWDevNames* names, const NWDevMode* mode);
void WINGetDevModeSettings(PMIParms* parms, const NWDevMode* mode);
void WINSetPaperSize(PMIParms* parms, int code);
void WINQueryPrintProperties(PMIParms* parms);
int WINIsPostScriptPrinter();

int PMIAbortProc(NWHDC hdc, int code);
// The abort dialog of the running job, or null.
NWHWND PMIAbortDialog();
// Whether a job is active.
int PMINTVJobActive();

// Makes the application print-setup panel on the first call and opens it.
void PMIOpenAppPrintPanel(PMIParms* parms);

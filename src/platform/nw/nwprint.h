// Printers of the window layer: two built-in printers that write a PDF or
// a PostScript file, their device mode and names records, and printer DCs
// that draw in device pixels at the job's resolution (origin at the
// printable top-left, y down) and put each page into the document.
#pragma once

#include <cstdint>

#include "platform/nw/nwdialogs.h"
#include "platform/nw/nwgdi.h"

enum : uint32_t {
  // Device mode fields.
  NW_DM_ORIENTATION = 0x00000001,
  NW_DM_PAPERSIZE = 0x00000002,
  NW_DM_PAPERLENGTH = 0x00000004,
  NW_DM_PAPERWIDTH = 0x00000008,
  NW_DM_SCALE = 0x00000010,
  NW_DM_COPIES = 0x00000100,
  NW_DM_PRINTQUALITY = 0x00000400,
  NW_DM_COLOR = 0x00000800,
  NW_DM_YRESOLUTION = 0x00002000,
  NW_DMORIENT_PORTRAIT = 1,
  NW_DMORIENT_LANDSCAPE = 2,
  NW_DMCOLOR_MONOCHROME = 1,
  NW_DMCOLOR_COLOR = 2,
  NW_DMPAPER_LETTER = 1,
  NW_DMPAPER_TABLOID = 3,
  NW_DMPAPER_LEDGER = 4,
  NW_DMPAPER_LEGAL = 5,
  NW_DMPAPER_A3 = 8,
  NW_DMPAPER_A4 = 9,

  // Escapes.
  NW_QUERYESCSUPPORT = 8,
  NW_PASSTHROUGH = 19,
  NW_POSTSCRIPT_PASSTHROUGH = 4115,

  // Device capabilities of printers.
  NW_TECHNOLOGY = 2,
  NW_HORZSIZE = 4,
  NW_VERTSIZE = 6,
  NW_DT_RASPRINTER = 2,
};

// The print qualities a device mode may give instead of a resolution.
enum : int16_t {
  NW_DMRES_DRAFT = -1,
  NW_DMRES_LOW = -2,
  NW_DMRES_MEDIUM = -3,
  NW_DMRES_HIGH = -4,
};

// A job's settings. Paper lengths and widths are in tenths of a
// millimetre; a paper without a code keeps its media name and size.
struct NWDevMode {
  uint32_t fields;
  int16_t orientation;
  int16_t paperSize;
  int32_t paperLength, paperWidth;
  char paperName[64];
  int16_t scale;
  int16_t copies;
  int16_t printQuality;  // dots per inch, or one of NW_DMRES_...
  int16_t yResolution;
  int16_t color;
};

// Which printer: driver "nw-cups", the destination ("name" or
// "name/instance", never cut) and the port ("cups:" or "file:").
struct NWDevNames {
  char driver[32];
  char device[256];
  char port[32];
};

// The built-in printers.
#define NW_PDF_PRINTER "PDF File"
#define NW_PS_PRINTER "PostScript File"

struct NWDocInfo {
  const char* docName;
  const char* output;  // the file to write, or null
  // On a print server's queue: "PDF" or "PostScript", or null for PDF
  // where the queue takes it and PostScript where it does not.
  const char* datatype;
};

typedef int (*NWABORTPROC)(NWHDC hdc, int error);

enum : int { NW_SP_ERROR = -1 };

// The printers known (the print server's queues, then the two built-in
// ones), NUL-separated and ended by an empty name; answers
// the size needed (with room for the last NUL), writing only what fits.
NW_API int NWEnumPrinters(char* names, int size);
// The profile: "windows"/"device" answers "<default printer>,nw-cups,cups:"
// (",,," without a default); other keys answer the fallback. Answers the
// length written.
NW_API int NWGetProfileString(const char* section, const char* key, const char* fallback, char* out, int size);
// The defaults of a printer's device mode; 0 for an unknown printer.
NW_API int NWGetDefaultDevMode(const char* device, NWDevMode* mode);
// The paper code of a PWG media name (0 when it has none) and back.
NW_API int NWPaperFromMedia(const char* media);
NW_API const char* NWMediaFromPaper(int paper);
// A printer DC; mode may be null for the printer's defaults.
NW_API NWHDC NWCreateDC(const char* driver, const char* device, const char* port, const NWDevMode* mode);

NW_API int NWStartDoc(NWHDC hdc, const NWDocInfo* doc);
NW_API int NWStartPage(NWHDC hdc);
NW_API int NWEndPage(NWHDC hdc);
NW_API int NWEndDoc(NWHDC hdc);
NW_API int NWAbortDoc(NWHDC hdc);
NW_API int NWSetAbortProc(NWHDC hdc, NWABORTPROC proc);
NW_API int NWEscape(NWHDC hdc, int escape, int inCount, const void* in, void* out);

// Raw documents of the spooler: bytes in the printer's own language that
// reach a print server's queue as they are written, or, with an output
// file (the only way on the built-in printers), that file. The data type
// is "RAW". Each call answers 0 with the error set on failure; a queue
// that lets the user not print answers access denied when the document
// starts.
typedef struct NWPrinterHandle* NWHPRINTER;
// 0 for a printer that is not known.
NW_API int NWOpenPrinter(const char* name, NWHPRINTER* printer);
// Answers the document's job number (1 for a file).
NW_API int NWStartDocPrinter(NWHPRINTER printer, const NWDocInfo* doc);
NW_API int NWStartPagePrinter(NWHPRINTER printer);
NW_API int NWWritePrinter(NWHPRINTER printer, const void* data, uint32_t size, uint32_t* written);
NW_API int NWEndPagePrinter(NWHPRINTER printer);
// The document handed over whole; an unfinished one is cancelled.
NW_API int NWEndDocPrinter(NWHPRINTER printer);
NW_API int NWAbortPrinter(NWHPRINTER printer);
// A document still open is cancelled.
NW_API int NWClosePrinter(NWHPRINTER printer);

// The print dialog and the print set-up dialog (NW_PD_PRINTSETUP): the
// printer, its paper, source, orientation, colour and quality, the copies,
// "Print to file" and, in the print dialog, the range of pages.
enum : uint32_t {
  NW_PD_SELECTION = 0x00000001,
  NW_PD_PAGENUMS = 0x00000002,
  NW_PD_NOSELECTION = 0x00000004,
  NW_PD_NOPAGENUMS = 0x00000008,
  NW_PD_PRINTTOFILE = 0x00000020,
  NW_PD_PRINTSETUP = 0x00000040,
  NW_PD_SHOWHELP = 0x00000800,
  NW_PD_ENABLEPRINTHOOK = 0x00001000,
  NW_PD_ENABLESETUPHOOK = 0x00002000,
  NW_PD_ENABLEPRINTTEMPLATE = 0x00004000,
  NW_PD_ENABLESETUPTEMPLATE = 0x00008000,
  NW_PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000,
  NW_PD_HIDEPRINTTOFILE = 0x00100000,
  NW_PD_NONETWORKBUTTON = 0x00200000,
};
// The dialogs' controls, which a hook may look up (NWGetDlgItem): the
// printer's box, its name and details, the paper's and the orientation's
// boxes, "Print to file" and Help; the print dialog's range.
enum : int {
  NW_PD_HELP = 9,
  NW_PD_TOFILE = 103,
  NW_PD_PROPERTIES = 1025,
  NW_PD_RANGE_ALL = 1056,
  NW_PD_RANGE_SELECTION = 1057,
  NW_PD_RANGE_PAGES = 1058,
  NW_PD_PORTRAIT = 1056,  // in the set-up dialog, where there is no range
  NW_PD_LANDSCAPE = 1057,
  NW_PD_PRINT_PORTRAIT = 1120,  // in the print dialog
  NW_PD_PRINT_LANDSCAPE = 1121,
  NW_PD_ORIENTATION_BOX = 1072,
  NW_PD_PAPER_BOX = 1073,
  NW_PD_RANGE_BOX = 1074,
  NW_PD_PRINTER_BOX = 1075,
  NW_PD_SIZE_LABEL = 1089,
  NW_PD_SOURCE_LABEL = 1090,
  NW_PD_NAME_LABEL = 1093,
  NW_PD_TYPE_LABEL = 1094,
  NW_PD_STATUS_LABEL = 1095,
  NW_PD_COMMENT_LABEL = 1096,
  NW_PD_WHERE_LABEL = 1097,
  NW_PD_PRINTER = 1136,
  NW_PD_PAPER = 1137,
  NW_PD_SOURCE = 1138,
  NW_PD_COLOR = 1139,
  NW_PD_QUALITY = 1140,
  NW_PD_FROM = 1152,
  NW_PD_TO = 1153,
  NW_PD_COPIES = 1154,
};
struct NWPrintDialog {
  NWHWND owner;
  uint32_t flags;
  // In: whether devMode and devNames hold the settings to start from (the
  // last ones chosen); 0 starts from the default printer. Set on return.
  int hasSettings;
  NWDevMode devMode;
  NWDevNames devNames;
  uint16_t fromPage, toPage, minPage, maxPage;
  // The copies, unless NW_PD_USEDEVMODECOPIESANDCOLLATE keeps them in the
  // device mode (this one is then 1).
  uint16_t copies;
  void* custData;
  // With NW_PD_ENABLESETUPHOOK (set-up dialog) or NW_PD_ENABLEPRINTHOOK:
  // WM_INITDIALOG with the record, WM_PAINT when the dialog opens and
  // whenever another printer is chosen, every WM_COMMAND before the dialog
  // handles it (an answer other than 0 keeps the dialog from handling it),
  // and WM_DESTROY.
  NWFileDialogHook hook;
  // With NW_PD_ENABLESETUPTEMPLATE or NW_PD_ENABLEPRINTTEMPLATE: buttons
  // added below the dialog's own, reported to the hook only.
  const NWFileDialogButton* buttons;
  int buttonCount;
};
// 1 when the user chose OK: the record holds the printer's names, its
// device mode with the choices, the range, the copies and
// NW_PD_PRINTTOFILE as ticked. 0 when cancelled: the record is unchanged.
NW_API int NWPrintDlg(NWPrintDialog* dialog);
// What the open dialog (or one of its controls) has chosen so far; 0 for
// another window.
NW_API int NWPrintDialogChoice(NWHWND dialog, NWDevMode* mode, NWDevNames* names);
// The file a document printed to a file goes to, asked with nw's save
// dialog (an existing file only after the user agrees to replace it, never
// a read-only one, in a folder that exists). The path is allocated with
// malloc and the caller frees it; null when cancelled.
NW_API char* NWAskPrintFileName(NWHWND owner, const char* initial);

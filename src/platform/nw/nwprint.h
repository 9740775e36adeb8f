// Printers of the window layer: two built-in printers that write a PDF or
// a PostScript file, their device mode and names records, and printer DCs
// that draw in device pixels at the job's resolution (origin at the
// printable top-left, y down) and put each page into the document.
#pragma once

#include <cstdint>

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

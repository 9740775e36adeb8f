// "GDI PostScript Level 2": colour separations on a printer that takes
// PostScript. The base library's PostScript generator draws; every line
// it formats goes to the printer through the passthrough escape, inside
// the driver's own pages. Texts in system fonts are drawn by the printer
// DC, outside the program's dictionary.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/imptime.h"
#include "base/low/stringlist.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/seams.h"
#include "base/omxrst/textseams.h"
#include "base/vector/geometry/polyclip.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwprint.h"
#include "wux/element.h"

namespace {

// What the drawing DC rule reads for a device without a GDI record: the
// printer DC comes first.
struct GDIPSGState {
  NWHDC printerDC;
  void* window;
  GDIPrintJob_t* job;
};

NWHDC PrinterDC(VDS_t* vds) {
  return vds && vds->printerState ? static_cast<GDIPSGState*>(vds->printerState)->printerDC : nullptr;
}

int WriteThrough(VDS_t* vds, char* buffer, int) {
  return GDIPassThrough(vds, buffer, static_cast<int>(std::strlen(buffer)));
}

// A text inside a PostScript string: parentheses and backslashes would
// end or break it.
std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '(' || *p == ')' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

const char* SetupColor(int position) {
  static const char* const kNames[] = {"CYAN setupcolor\n", "MAGENTA setupcolor\n", "YELLOW setupcolor\n",
                                       "BLACK setupcolor\n"};
  return position >= 0 && position < 4 ? kNames[position] : "SPOT setupcolor\n";
}

// The generator writes a colour, a line style or a font only when it
// changes; after the printer DC drew, each must be written again.
void ForgetCachedState(PSGDevice_t* dev) {
  dev->colorWritten = dev->joinWritten = dev->endWritten = dev->widthWritten = dev->fontWritten = 0;
}

// The context's pattern record and its cell, both its own.
void DropPattern(VDS_t* vds) {
  if (vds->pattern) std::free(vds->pattern->cell);
  std::free(vds->pattern);
  vds->pattern = nullptr;
}

int GDIPSGOpen(VDS_t* vds, va_list* args) {
  auto* job = va_arg(*args, GDIPrintJob_t*);
  auto* element = va_arg(*args, WUXElement*);
  const double* box = va_arg(*args, const double*);
  if (!job || !element || !element->GetNTVElement() || !box) return 0;
  auto* dev = static_cast<PSGDevice_t*>(std::calloc(1, sizeof(PSGDevice_t)));
  auto* state = static_cast<GDIPSGState*>(std::calloc(1, sizeof(GDIPSGState)));
  state->printerDC = job->printerDC;
  state->window = element->GetNTVElement();
  state->job = job;
  vds->printerState = state;
  dev->imageRes = job->resolution / 25.4;
  for (int i = 0; i < 4; ++i) dev->bbox[i] = box[i] * dev->imageRes;
  dev->offsetX = job->offsetX;
  dev->offsetY = job->offsetY;
  dev->write = WriteThrough;
  dev->landscape = job->orientation == NW_DMORIENT_LANDSCAPE;
  dev->separations = job->separateColors;
  if (dev->separations) {
    dev->negative = job->negativeImage;
    dev->registrationMarks = job->registrationMarks;
    dev->cropMarks = job->cropMarks;
    dev->plateLabels = job->labelMarks;
    dev->spotAsProcess = job->convertToCMYK;
    dev->mirror = job->mirror;
    dev->plates = job->plates;
    int n = 0;
    for (; dev->plates && dev->plates[n].name; ++n)
      if (dev->plates[n].enabled == 1 && dev->plates[n].overprint) dev->honourOverprint = 1;
    dev->lastPlate = n - 1;
  }
  dev->callbackMode = 1;
  vds->devInfo->priv = dev;
  DropPattern(vds);
  dev->pageStarted = 0;
  return 1;
}

// The plate of this page with its marks, screen and colour procedures.
void SetUpPlate(VDS_t* vds, PSGDevice_t* dev) {
  // Converted to CMYK, only the four process plates print.
  const int last = dev->spotAsProcess ? std::min(dev->lastPlate, 3) : dev->lastPlate;
  int index = dev->currentPlate;
  while (dev->plates && index <= last && dev->plates[index].enabled != 1) ++index;
  if (!dev->plates || index > last) return;
  const GDIPlate_t& plate = dev->plates[index];
  const double r = PSGGetImageRes(vds), offx = dev->offsetX, offy = dev->offsetY;
  const double* b = dev->bbox;
  NWHDC dc = PrinterDC(vds);
  PSGOut(vds, "0 setgray\n");
  if (dev->negative) {
    const double m = 20 * r;
    PSGOut(vds, "%.2f %.2f %.2f %.2f rectfill\n", -(m + offx), -(m + offy), NWGetDeviceCaps(dc, NW_PHYSICALWIDTH) + m,
           NWGetDeviceCaps(dc, NW_PHYSICALHEIGHT) + 3 * m);
    PSGOut(vds, "1 setgray\n");
  }
  if (dev->registrationMarks || dev->cropMarks || dev->plateLabels || dev->mirror) b = PSGGetBBox(vds);
  if (dev->registrationMarks || dev->cropMarks || dev->plateLabels) {
    const int t = static_cast<int>(std::trunc(std::max(offx, offy) + 15 * r));
    PSGOut(vds, "%d %d @tr\n", t, t);
  }
  const char* name = plate.name ? plate.name : "";
  if (dev->registrationMarks) {
    const int e = static_cast<int>(std::trunc(8 * r));
    PSGOut(vds, strncasecmp(name, "Black", 5) == 0 ? "%.2f %.2f %.2f %.2f @ddr\n" : "%.2f %.2f %.2f %.2f @dr\n",
           b[0] - offx - e, b[1] - offy - e, b[3] - offy + e, b[2] - offx + e);
  }
  if (dev->cropMarks) PSGOut(vds, "%.2f %.2f %.2f %.2f @DC\n", b[0] - offx, b[1] - offy, b[3] - b[1], b[2]);
  if (dev->mirror) {
    PSGOut(vds, "%.2f %.2f translate\n", b[2] - 2 * offx, b[0]);
    PSGOut(vds, "-1 1 scale\n");
  }
  if (dev->plateLabels) {
    const int d = static_cast<int>(std::trunc(4 * r));
    const double x = b[0] - offx + std::trunc(5 * r), y = std::trunc(r) + b[3];
    char date[32];
    PSGOut(vds, "/Courier findfont [%d 0 0 -%d 0 %d] makefont setfont\n", d, d, d);
    PSGOut(vds, "%.2f %.2f @m", x, y);
    // A plate's name is the user's: parentheses and backslashes would end
    // or break the string.
    PSGOut(vds, "(Plate %s) @t\n", Escaped(name).c_str());
    PSGOut(vds, "%.2f %.2f @m", x, y + d);
    PSGOut(vds, "(%s) @t\n", Escaped(IMPTime(date, 4)).c_str());
  }
  PSGOut(vds, "TkvMatrix currentmatrix pop\n");
  PSGOut(vds, "TkvMatrix setmatrix\n");
  PSGOut(vds, plate.overprint ? "true @so\n" : "false @so\n");
  PSGOut(vds, "%s", SetupColor(index));
  PSGOut(vds, "%.2f %.2f /@dot @d\n", plate.frequency, plate.angle);
  dev->currentPlate = index + 1;
}

int GDIPSGStartPage(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  NWHDC dc = PrinterDC(vds);
  if (!dev || !dc) return 0;
  if (NWStartPage(dc) <= 0) {
    GDIReportLastError();
    Debug("[GDIPRNPSG] StartPage() failed! \n");
  }
  PSGGetBBox(vds);
  // A new page knows no clip of the last one; before the page is marked
  // started this writes nothing.
  dev->pageStarted = 0;
  vds->funcs->InitClip(vds);
  dev->pageStarted = 1;
  // Fonts are downloaded again on every page: the driver may reset the
  // printer's state between pages.
  DestroyStringList(dev->usedFonts);
  dev->usedFonts = nullptr;
  PSGOut(vds, "true setglobal globaldict /TkvDict 100 dict dup begin\n");
  SetDictForDevice(vds);
  PSGOut(vds, "end put false setglobal %%TkvDict\n");
  PSGOut(vds, "TkvDict begin\n");
  PSGOut(vds, "%%%%BeginPageSetup\n");
  if (dev->separations) SetUpPlate(vds, dev);
  PSGOut(vds, "%%%%EndPageSetup\n");
  ForgetCachedState(dev);
  DropPattern(vds);
  return 1;
}

int GDIPSGPrint(VDS_t* vds) {
  NWHDC dc = PrinterDC(vds);
  if (!PSGGetPostScriptDevice(vds) || !dc) return 0;
  PSGOut(vds, "end\n");
  if (NWEndPage(dc) <= 0) {
    const uint32_t code = NWGetLastError();
    GDIReportLastError();
    Debug("[GDIPSGPrint] EndPage problems = %d\n", static_cast<int>(code));
  }
  return 1;
}

int GDIPSGClose(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  NWHDC dc = PrinterDC(vds);
  if (!dev) return 0;
  auto* state = static_cast<GDIPSGState*>(vds->printerState);
  // A cancelled document was abandoned already.
  if (dc && !(state->job && state->job->copies == -1) && NWEndDoc(dc) <= 0) {
    Debug("[GDIPRN] EndDoc() failed! \n");
    GDIWarnDocumentLost(state->job);
  }
  DestroyStringList(dev->usedFonts);
  if (dev->clip) {
    gpc_free_polygon(dev->clip);
    std::free(dev->clip);
  }
  std::free(dev);
  vds->devInfo->priv = nullptr;
  // The document's printer goes with it, as on the other printer device.
  if (GDIPrintJob_t* job = state->job) {
    if (job->printer) NWClosePrinter(job->printer);
    job->printer = nullptr;
    job->printerDC = nullptr;
  }
  if (dc) NWDeleteDC(dc);
  std::free(vds->printerState);
  vds->printerState = nullptr;
  GDIEndPrinting();
  return 1;
}

void ReenterDictionary(VDS_t* vds, PSGDevice_t* dev) {
  PSGOut(vds, "TkvDict begin\n");
  PSGOut(vds, "TkvMatrix setmatrix\n");
  if (!dev->separations || !dev->plates || dev->currentPlate < 1) return;
  const GDIPlate_t& plate = dev->plates[dev->currentPlate - 1];
  PSGOut(vds, "%s", SetupColor(dev->currentPlate - 1));
  PSGOut(vds, plate.overprint ? "true @so\n" : "false @so\n");
  PSGOut(vds, "%.2f %.2f /@dot @d\n", plate.frequency, plate.angle);
}

// The driver downloads a font the first time the page uses it; a space
// drawn in white at height 1000 makes it do so before the text.
void DownloadFont(VDS_t* vds, PSGDevice_t* dev, NWHDC dc) {
  const char* name = vds->font->name;
  for (int i = 0, n = CountStringList(dev->usedFonts); i < n; ++i)
    if (std::strcmp(dev->usedFonts[i], name) == 0) return;
  dev->usedFonts = AddStringToList(dev->usedFonts, name);
  PSGOut(vds, "end\n");
  const auto* logical = static_cast<const NWLogFont*>(vds->font->data);
  if (logical) {
    NWLogFont lf = *logical;
    lf.lfHeight = 1000;
    NWHFONT font = NWCreateFontIndirect(&lf);
    NWHGDIOBJ old = NWSelectObject(dc, font);
    NWSetTextAlign(dc, NW_TA_BASELINE);
    NWSetTextColor(dc, NW_RGB(255, 255, 255));
    NWSetBkMode(dc, NW_TRANSPARENT);
    NWTextOut(dc, 10, 10, " ", 1);
    NWSelectObject(dc, old);
    NWDeleteObject(font);
  }
  ReenterDictionary(vds, dev);
}

int GDIPSGDrawText(VDS_t* vds, const char* text, const GDBVertex* position) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  NWHDC dc = PrinterDC(vds);
  if (!dev || !dc || !text || !*text || !vds->font || !position) return 0;
  if (dev->separations && dev->honourOverprint && !dev->patternMode && PSGSetOverprint(vds) == 0) return 1;
  const GDBVertex* scaled = PSGScaleVector(vds, position, 1);
  const double* b = dev->bbox;
  if (scaled[0].x < b[0] - 1000 || scaled[0].x > b[2] + 1000 || scaled[0].y < b[1] - 1000 || scaled[0].y > b[3] + 1000)
    return 1;
  if (vds->font->kind == OMX_FONT_FILLED || vds->font->kind == OMX_FONT_STROKED)
    return OMXDrawVecText(vds, text, position, 0);
  if (vds->font->kind != OMX_FONT_SYSTEM) return 0;
  DownloadFont(vds, dev, dc);
  PSGSetColor(vds);
  int n = 1;
  NWPoint* p = GDIVertsToPoints(vds, position, &n);
  if (n < 1) return 0;
  const NWPoint at = p[0];
  PSGOut(vds, "end\n");
  GDIDrawWindowsText(dc, vds, text, NW_RGB(0, 0, 0), at.x, at.y);
  ForgetCachedState(dev);
  ReenterDictionary(vds, dev);
  return 1;
}

}  // namespace

void GDIPSGFunctions(OMXDeviceFuncs_t* t) {
  // The base library's PostScript device gives the drawing slots.
  std::free(t->name);
  t->name = nullptr;
  PSGNativeFunction(t);
  t->Open = GDIPSGOpen;
  t->Close = GDIPSGClose;
  t->GetResolution = PSGGetImageRes;
  t->Redraw = GDIPSGStartPage;
  t->Flush = GDIPSGPrint;
  t->DrawText = GDIPSGDrawText;
  t->GetTextBox = GDIGetTextBox;
}

// The PostScript device's document: header, prolog dictionary, set-up,
// pages and plates, and the one writer every byte of it goes through.

#include "base/omxrst/psdevice.h"

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/psescape.h"
#include "base/omxrst/psfonts.h"
#include "base/omxrst/seams.h"
#include "base/omxrst/textseams.h"
#include "base/vector/geometry/polyclip.h"
#include "base/xom/xomformat.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// 72 points to the inch divided by 25.4 millimetres to the inch.
constexpr double kPointsPerMm = 2.8346456692913384;
// Includes the terminating zero, so one callback call carries at most 1999 bytes of text.
constexpr int kCallbackCapacity = 2000;
// Outside a pattern the write count never falls below this, so the first
// write of a pattern always opens a piece.
constexpr int kNoPiece = 130;
// The count restarts at 0 and the test is "greater than", so a piece holds 125 writes before the
// next one opens.
constexpr int kWritesPerPiece = 124;

// The pieces of the painting procedure of the pattern being defined; one
// document defines a pattern at a time.
struct PieceState {
  StringList pieces = nullptr;
  int writes = kNoPiece;
  // Stays set from the first piece until ClosePieces, even after patternMode has gone back to 0;
  // that is how PSGOut knows a painting procedure is still to be finished.
  bool open = false;
  char* buffer = nullptr;  // callback mode, kept for the process
};
PieceState gOut;

bool IsDevice(VDS_t* vds, const char* name) {
  const char* own = OMXGetDevName(vds);
  return own && strcasecmp(own, name) == 0;
}

// Hands one finished text to the file or, in pieces that fit, to the
// callback.
int Emit(VDS_t* vds, PSGDevice_t* dev, const char* text, size_t length) {
  if (!dev->callbackMode) {
    std::fwrite(text, 1, length, dev->fp);
    return 1;
  }
  if (!gOut.buffer) gOut.buffer = static_cast<char*>(std::calloc(kCallbackCapacity, 1));
  int result = 0;
  size_t at = 0;
  // The loop runs at least once, so an empty text still reaches the callback as an empty string. A
  // text of 4500 bytes goes out as 1999, 1999 and 502.
  do {
    size_t n = std::min(length - at, static_cast<size_t>(kCallbackCapacity - 1));
    std::memcpy(gOut.buffer, text + at, n);
    gOut.buffer[n] = '\0';
    // The callback is told the buffer's capacity, not the text's length, so it has to go by the
    // terminating zero. Only the answer to the last call is returned.
    result = dev->write(vds, gOut.buffer, kCallbackCapacity);
    at += n;
  } while (at < length);
  return result;
}

int EmitText(VDS_t* vds, PSGDevice_t* dev, const std::string& text) { return Emit(vds, dev, text.data(), text.size()); }

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = XOMVFormat(format, args);
  va_end(args);
  return out;
}

// Ends the last piece, then writes the real PaintProc, which opens the pattern dictionary it is
// given, calls the pieces by name in the order they were written, and closes the dictionary. It
// goes through EmitText because PSGOut would see the pieces still open and call back into here.
void ClosePieces(VDS_t* vds, PSGDevice_t* dev) {
  std::string text = "}\n/PaintProc { begin\n";
  for (int i = 0, n = CountStringList(gOut.pieces); i < n; ++i) text += std::string(gOut.pieces[i]) + "\n";
  text += "end }\n";
  EmitText(vds, dev, text);
  DestroyStringList(gOut.pieces);
  gOut.pieces = nullptr;
  // Back above the limit, so that the first write of the next pattern opens a piece at once.
  gOut.writes = kNoPiece;
  gOut.open = false;
}

void DropPattern(VDS_t* vds) {
  OMXFreePattern(vds->pattern);
  vds->pattern = nullptr;
}

void Header(VDS_t* vds, PSGDevice_t* dev) {
  const double* b = dev->bbox;
  char date[32];
  // A title is one comment line, whatever the file name holds.
  std::string title = dev->fileName;
  for (char& c : title)
    if (c == '\n' || c == '\r') c = ' ';
  // PSGOut treats its text as a format, so every percent sign meant for the document is doubled
  // here: two give one, four give the two of a structuring comment.
  PSGOut(vds, "%%!PS-Adobe-3.0\n");
  // The box is in millimetres, lower-left corner first, and the comment takes whole points. The
  // cast cuts off the fraction: 210 mm gives 595.35, written as 595.
  PSGOut(vds, "%%%%BoundingBox: %d %d %d %d\n", static_cast<int>(b[0] * 2.835), static_cast<int>(b[1] * 2.835),
         static_cast<int>(b[2] * 2.835), static_cast<int>(b[3] * 2.835));
  // The name goes in as an argument, not as part of the format, so a percent sign in it is printed
  // as it stands.
  PSGOut(vds, "%%%%Title: %s\n", title.c_str());
  PSGOut(vds, "%%%%Creator: TKV's PostScript Generator\n");
  PSGOut(vds, "%%%%CreationDate: %s\n", IMPTime(date, 4));
  PSGOut(vds, "%%%%Pages: (atend)\n");
  PSGOut(vds, dev->landscape ? "%%%%Orientation: Landscape\n" : "%%%%Orientation: Portrait\n");
  PSGOut(vds, "%%%%PageOrder: Special\n");
  PSGOut(vds, "%%%%DocumentNeededResources: (atend)\n");
  PSGOut(vds, "%%%%DocumentSuppliedResources: (atend)\n");
  PSGOut(vds, "%%%%LanguageLevel: 2\n");
  PSGOut(vds, "%%%%EndComments\n");
  PSGOut(vds, "%%%%BeginProlog\n");
  PSGOut(vds, "%%%%BeginResource: file TKVDict 3.0 0\n");
  // The dictionary is stored in userdict and left open, so that the definitions that follow land
  // in it. The "end" written by PSGOpenDevice after SetDictForDevice closes it.
  PSGOut(vds, "userdict /TKVDict 100 dict dup begin put\n");
  PSGOut(vds, "/initialize {");
  PSGOut(vds, "  countdictstack array dictstack cleardictstack\n");
  PSGOut(vds, "  dup 0 TKVDict put {begin} forall");
  PSGOut(vds, "} bind def\n");
}

void Setup(VDS_t* vds, PSGDevice_t* dev) {
  const double* b = dev->bbox;
  const double w = (b[2] - b[0]) * kPointsPerMm, h = (b[3] - b[1]) * kPointsPerMm;
  PSGOut(vds, "%%%%BeginSetup\n");
  // An interpreter that does not know languagelevel at all counts as level 1. Such a printer gets
  // a page with the message.
  PSGOut(vds, "/languagelevel where {pop languagelevel 2 lt}{true}ifelse\n");
  PSGOut(vds, "{ /Courier findfont 16 scalefont setfont 72 72 moveto\n");
  PSGOut(vds, "(This printer does not support PostScript level 2) show showpage } if\n");
  // A separation sheet is 240 points larger each way, which leaves 120 on every side for the
  // marks; PSGRedraw shifts the origin by the same 120. Landscape swaps width and height. The
  // plain portrait sheet adds the left margin again on the right: a box from 10 to 200 mm gives a
  // sheet 210 mm wide.
  if (dev->separations && dev->landscape)
    PSGOut(vds, "[{ << /PageSize [ %.2f %.2f ] \n", h + 240, w + 240);
  else if (dev->separations)
    PSGOut(vds, "[{ << /PageSize [ %.2f %.2f ] \n", w + 240, h + 240);
  else if (dev->landscape)
    PSGOut(vds, "[{ << /PageSize [ %.2f %.2f ] \n", h, w);
  else
    PSGOut(vds, "[{ << /PageSize [ %.2f %.2f ] ", (b[2] + b[0]) * kPointsPerMm, (b[3] + b[1]) * kPointsPerMm);
  // The request runs under "stopped" above a mark, so a printer that refuses the page size carries
  // on, and whatever the failure left on the stack is cleared.
  PSGOut(vds, ">> setpagedevice } stopped cleartomark\n");
  // Rebuilds the dictionary stack with TKVDict in the place of its bottom entry, which the
  // interpreter keeps anyway. userdict is opened again above TKVDict, so a name defined in
  // userdict hides the same name in the prolog. The plate colours set by setupcolor rely on this.
  PSGOut(vds, "countdictstack array dictstack cleardictstack ");
  PSGOut(vds, "dup 0 TKVDict put {begin} forall\n");
  PSGOut(vds, "%%%%EndSetup\n");
}

// Writes five groups, one for each plate, of four procedures: for a grey, an RGB, a CMYK and a
// spot colour. The order counts, because setupcolor picks both the group and the procedure by
// index. Each procedure must take exactly the operands of the colour operator it replaces,
// whatever it paints.
void PlateProcedures(VDS_t* vds, bool negative) {
  // On a negative, ink is light: the cyan plate drops magenta, yellow and black and uses what is
  // left as the grey, so 0.25 cyan is painted as grey 0.25. A spot colour on a process plate drops
  // its six operands and paints 0, no ink.
  static const char* const kNegative[] = {"   %% cyan\n",
                                          "     [ { pop 0 setgray } \n",
                                          "       { setrgbcolor currentcmykcolor pop pop pop setgray } \n",
                                          "       { pop pop pop setgray } \n",
                                          "       { pop pop pop pop pop pop 0 setgray} ]\n",
                                          "   %% magenta\n",
                                          "     [ { pop 0 setgray } \n",
                                          "       { setrgbcolor currentcmykcolor pop pop exch pop setgray }\n",
                                          "       { pop pop exch pop setgray }\n",
                                          "       { pop pop pop pop pop pop 0 setgray} ]\n",
                                          "   %% yellow\n",
                                          "     [ { pop 0 setgray } \n",
                                          "       { setrgbcolor currentcmykcolor pop 3 1 roll pop pop setgray }\n",
                                          "       { pop 3 1 roll pop pop setgray }\n",
                                          "       { pop pop pop pop pop pop 0 setgray} ]\n",
                                          "   %% black\n",
                                          "     [ { setgray }\n",
                                          "       { setrgbcolor currentcmykcolor 4 1 roll pop pop pop setgray }\n",
                                          "       { 4 1 roll pop pop pop setgray }\n",
                                          "       { pop pop pop pop pop pop 0 setgray} ]\n",
                                          "   %% spot\n",
                                          "     [ { pop 0 setgray}\n",
                                          "       { pop pop pop 0 setgray}\n",
                                          "       { pop pop pop pop 0 setgray}\n",
                                          "       { 1 exch sub setgray pop pop pop pop pop } ]\n",
                                          "    ] def\n"};
  // On a positive, ink is dark, so the component is subtracted from 1: 0.25 cyan is painted as
  // grey 0.75, and 1 means no ink. The spot plate uses its value directly, because there 0 already
  // stands for full ink.
  static const char* const kPositive[] = {
      "   %% cyan\n",
      "     [ { pop 1 setgray } \n",
      "       { setrgbcolor currentcmykcolor pop pop pop 1 exch sub setgray } \n",
      "       { pop pop pop 1 exch sub setgray } \n",
      "       { pop pop pop pop pop pop 1 setgray} ]\n",
      "   %% magenta\n",
      "     [ { pop 1 setgray } \n",
      "       { setrgbcolor currentcmykcolor pop pop exch pop 1 exch sub setgray }\n",
      "       { pop pop exch pop 1 exch sub setgray }\n",
      "       { pop pop pop pop pop pop 1 setgray} ]\n",
      "   %% yellow\n",
      "     [ { pop 1 setgray } \n",
      "       { setrgbcolor currentcmykcolor pop 3 1 roll pop pop 1 exch sub setgray }\n",
      "       { pop 3 1 roll pop pop 1 exch sub setgray }\n",
      "       { pop pop pop pop pop pop 1 setgray} ]\n",
      "   %% black\n",
      "     [ { setgray }\n",
      "       { setrgbcolor currentcmykcolor 4 1 roll pop pop pop 1 exch sub setgray }\n",
      "       { 4 1 roll pop pop pop 1 exch sub setgray }\n",
      "       { pop pop pop pop pop pop 1 setgray} ]\n",
      "   %% spot\n",
      "     [ { pop 1 setgray}\n",
      "       { pop pop pop  1 setgray}\n",
      "       { pop pop pop pop 1 setgray}\n",
      "       { setgray pop pop pop pop pop } ]\n",
      "   ] def\n"};
  // The lines are used as formats, which turns their doubled percent signs into single ones. The 0
  // is an argument that no line uses.
  for (const char* line : negative ? kNegative : kPositive) PSGOut(vds, line, 0);
}

void SeparationProcedures(VDS_t* vds, PSGDevice_t* dev, int n) {
  PSGOut(vds, "/separations 1 dict def\n");
  PSGOut(vds, "separations begin\n");
  PSGOut(vds, "/cmykprocs [ %%def\n");
  PlateProcedures(vds, dev->negative != 0);
  PSGOut(vds, " end\n");
  // The names are indexes into cmykprocs and must keep the order of the groups written by
  // PlateProcedures.
  PSGOut(vds, " /CYAN 0 def /MAGENTA 1 def  /YELLOW 2 def  /BLACK 3 def  /SPOT 4 def\n");
  // Takes a plate index and installs that group's four procedures as @sg, @sr, @sk and @spot in
  // userdict, where they hide the prolog's. StartPlate calls it after @BP, so the restore in @EP
  // undoes the choice and each page has to choose again.
  PSGOut(vds, " /setupcolor {%%def\n");
  PSGOut(vds, "\tuserdict begin\n");
  PSGOut(vds, "             dup separations /cmykprocs get exch get\n");
  PSGOut(vds, "             dup 0 get /@sg @xd\n");
  PSGOut(vds, "             dup 1 get /@sr @xd\n");
  PSGOut(vds, "\t        dup 2 get /@sk @xd\n");
  PSGOut(vds, "             3 get /@spot @xd pop end } @bd\n");
  // Crop marks start 3n away from the corner and end at 15n, so each line is 12n long and leaves
  // the corner itself free.
  const int a = 3 * n, b = 15 * n;
  PSGOut(vds, "/@DC {\n");
  PSGOut(vds, " @gs 0 @w 4 2 roll @tr \n");
  PSGOut(vds, "0 -%d @m 0 -%d @l -%d 0 @m -%d 0 @l dup 0 @tr\n", a, b, a, b);
  PSGOut(vds, "0 -%d @m 0 -%d @l %d 0 @m %d 0 @l exch 0 exch @tr\n", a, b, a, b);
  PSGOut(vds, "0 %d @m 0 %d @l %d 0 @m %d 0 @l neg 0 @tr\n", a, b, a, b);
  PSGOut(vds, "0 %d @m 0 %d @l -%d 0 @m -%d 0 @l  @S @gr } @bd\n", a, b, a, b);
  PSGOut(vds, "/@Circle {0 0 %d 0 360 arc} @bd\n", 3 * n);
  PSGOut(vds, "/@CrossLong { 90 rotate 4 {0 0 @m 0 %d @l @S 90 rotate }", 5 * n);
  PSGOut(vds, " repeat } @bd\n");
  PSGOut(vds, "/@CrossShort { 90 rotate 4 {0 %d @m 0 %d @l @S 90 rotate }", 3 * n, 5 * n);
  PSGOut(vds, " repeat } @bd\n");
  // The third character tells the two marks apart. @DDR gets the short cross, from 3n to 5n, which
  // leaves its circle of radius 3n empty; @DR gets the long one, drawn from the centre out.
  for (const char* name : {"@DR", "@DDR"}) {
    PSGOut(vds, "/%s {\n", name);
    PSGOut(vds, " @gs  @tr 0 @w newpath \n");
    PSGOut(vds, " @Circle @S \n");
    PSGOut(vds, " @Cross%s @gr } @bd\n", name[2] == 'D' ? "Short" : "Long");
  }
  // The lower-case procedures put one mark on each corner of the box. They expect xmin, ymin,
  // ymax, xmax, with the y values in the middle, which is why StartPlate passes b[3] before b[2].
  for (const char* name : {"@DR", "@DDR"})
    PSGOut(vds,
           "/%s { 4 array astore dup 0 get /@xmin @xd dup 1 get /@ymin @xd dup 2 get /@ymax @xd 3 get /@xmax @xd "
           " @xmin @ymin %s @xmin @ymax %s @xmax @ymin %s @xmax @ymax %s} @bd\n",
           name[2] == 'D' ? "@ddr" : "@dr", name, name, name, name);
}

// The plate of this page: the next enabled one at or after the current
// index. false when no enabled plate is left.
bool StartPlate(VDS_t* vds, PSGDevice_t* dev) {
  const double* b = dev->bbox;
  int index = dev->currentPlate;
  while (dev->plates && index <= dev->lastPlate && dev->plates[index].enabled != 1) ++index;
  if (!dev->plates || index > dev->lastPlate) {
    // Parks the index behind the last plate, so later pages find no plate either.
    dev->currentPlate = dev->lastPlate + 1;
    return false;
  }
  PSGOut(vds, "0 setgray\n");
  // A negative starts as a black sheet: the rectangle is filled with the grey 0 set just above and
  // reaches beyond the box, and the marks and labels then follow in white.
  if (dev->negative) {
    PSGOut(vds, "%.2f %.2f %.2f %.2f rectfill\n", b[0] - 120, b[1] - 120, (b[2] - b[0]) * kPointsPerMm + 150,
           (b[3] - b[1]) * kPointsPerMm + 150);
    PSGOut(vds, "1 setgray\n");
  }
  const PSGPlate_t& plate = dev->plates[index];
  const char* name = plate.name ? plate.name : "";
  // Only the first five letters count, in either case, so "Black 2" also gets the marks with the
  // open centre.
  if (dev->registrationMarks)
    PSGOut(vds, strncasecmp(name, "Black", 5) == 0 ? "%.2f %.2f %.2f %.2f @ddr\n" : "%.2f %.2f %.2f %.2f @dr\n",
           b[0] - 8, b[1] - 8, b[3] + 8, b[2] + 8);
  if (dev->cropMarks) PSGOut(vds, "%.2f %.2f %.2f %.2f @DC\n", b[0], b[1], b[3], b[2]);
  if (dev->plateLabels) {
    const double x = static_cast<float>(b[0] + 5), y = static_cast<float>(b[1] - 5);
    char date[32];
    PSGOut(vds, "/Courier 3 @sf\n");
    PSGOut(vds, "%.2f %.2f @m", x, y);
    // Escaped because a parenthesis or backslash in the plate's name would otherwise upset the
    // PostScript string.
    PSGOut(vds, "(Plate  %s) @t\n", PSEscapedText(name).c_str());
    PSGOut(vds, "%.2f %.2f @m", x, y - 3);
    PSGOut(vds, "(%s) @t\n", PSEscapedText(IMPTime(date, 4)).c_str());
  }
  PSGOut(vds, plate.overprint ? "true @so\n" : "false @so\n");
  static const char* const kSetups[] = {"CYAN", "MAGENTA", "YELLOW", "BLACK"};
  // The table's position decides the ink, not the plate's name: entries 0 to 3 are cyan, magenta,
  // yellow and black, and from 4 on all are spot plates. A process plate that is not wanted must
  // therefore stay in the table, disabled.
  PSGOut(vds, "%s setupcolor\n", index < 4 ? kSetups[index] : "SPOT");
  PSGOut(vds, "%.2f %.2f /@dot @d\n", plate.frequency, plate.angle);
  // The next page resumes the search after this plate, so each page carries one plate.
  dev->currentPlate = index + 1;
  return true;
}

int PSGOpenDevice(VDS_t* vds, va_list* args) {
  const char* fileName = va_arg(*args, const char*);
  const double* box = va_arg(*args, const double*);
  double resolution = va_arg(*args, double);
  int landscape = va_arg(*args, int);
  int separations = va_arg(*args, int);
  if (!vds->devInfo || !fileName || !box) return 0;
  auto* dev = static_cast<PSGDevice_t*>(std::calloc(1, sizeof(PSGDevice_t)));
  dev->fileName = strdup(fileName);
  std::memcpy(dev->bbox, box, sizeof dev->bbox);
  dev->imageRes = resolution * 0.03937007874015748;
  dev->landscape = landscape;
  dev->separations = separations;
  // These nine arguments are read only when separations is nonzero, so a caller passes them only
  // then.
  if (separations) {
    dev->negative = va_arg(*args, int);
    dev->registrationMarks = va_arg(*args, int);
    dev->cropMarks = va_arg(*args, int);
    dev->plateLabels = va_arg(*args, int);
    dev->spotAsProcess = va_arg(*args, int);
    dev->mirror = va_arg(*args, int);
    dev->lastPlate = va_arg(*args, int);
    dev->honourOverprint = va_arg(*args, int);
    // The table is not copied: StartPlate reads it on every page and nothing here frees it, so the
    // caller has to keep it until the device is closed.
    dev->plates = va_arg(*args, PSGPlate_t*);
    // Without a table there is nothing to separate into.
    if (!dev->plates) dev->lastPlate = -1;
  }
  // Attached before anything is written, because PSGOut finds the device through this pointer. If
  // the file cannot be opened the record stays attached, and PSGCloseDevice releases it.
  vds->devInfo->priv = dev;
  PSGForgetSharedState();
  dev->fp = IMPWithoutFatal([&] { return DKOpen(fileName, 4, "w"); });
  if (!dev->fp) {
    IMPError(1, IMP_WARNING,
             NLSLookup("@BadPrintDirectory:Cannot create\n\t %s\nPlease make sure the directory exists and is "
                       "writable."),
             fileName);
    return 0;
  }
  // The order is fixed: Header leaves TKVDict open, SetDictForDevice fills it, the "end" closes
  // it, and only then can Setup put it on the dictionary stack.
  Header(vds, dev);
  SetDictForDevice(vds);
  PSGOut(vds, "%%%%EndResources\n");
  PSGOut(vds, "end\n");
  PSGOut(vds, "%%%%EndProlog\n");
  Setup(vds, dev);
  DropPattern(vds);
  dev->pageStarted = 0;
  return 1;
}

int PSGFlush(VDS_t* vds);

int PSGCloseDevice(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev) return 0;
  // A page the caller never ended is still the caller's drawing: it is
  // ended here rather than left without its showpage, which no reader
  // would print.
  if (dev->pageStarted) PSGFlush(vds);
  if (dev->fp || dev->callbackMode) {
    PSGOut(vds, "%%%%Trailer\n");
    PSGOut(vds, "%%%%EOF\n");
  }
  // The callback mode can run without a handle, so the trailer above depends on either output and
  // the close only on the handle.
  if (dev->fp) DKClose(dev->fp);
  std::free(dev->fileName);
  DestroyStringList(dev->usedFonts);
  if (dev->clip) {
    // The library call releases the contours inside the polygon; the polygon record itself is
    // freed separately.
    gpc_free_polygon(dev->clip);
    std::free(dev->clip);
  }
  std::free(dev);
  // From here on PSGGetPostScriptDevice answers null, so a second close answers 0 and later writes
  // do nothing.
  vds->devInfo->priv = nullptr;
  return 1;
}

int PSGFlush(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev) return 0;
  // @EP restores the state saved by @BP and shows the page. If a pattern's pieces are still open
  // and patternMode is 0, this write closes them first.
  PSGOut(vds, " @EP\n");
  dev->pageStarted = 0;
  // The restore in @EP also undoes fonts defined since @BP, so the next page starts with an empty
  // list.
  DestroyStringList(dev->usedFonts);
  dev->usedFonts = nullptr;
  return 1;
}

}  // namespace

int PSGOut(VDS_t* vds, const char* format, ...) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !format) return 0;
  if (dev->callbackMode ? !dev->write : !dev->fp) return 0;
  // In a pattern, the first write and then each write after a full piece opens a new procedure.
  // The number is the count of names so far, which gives PaintProc0, PaintProc1 and so on. The
  // heading goes through EmitText, so it is not counted and cannot call back into this branch.
  if (dev->patternMode && gOut.writes > kWritesPerPiece) {
    std::string text;
    if (gOut.open) text = "}\n";
    std::string name = Printf("PaintProc%d", CountStringList(gOut.pieces));
    gOut.pieces = AddStringToList(gOut.pieces, name.c_str());
    text += "/" + name + " {\n";
    EmitText(vds, dev, text);
    gOut.writes = 0;
    gOut.open = true;
  } else if (!dev->patternMode && gOut.open) {
    // Nothing is written at the moment patternMode is cleared: the first PSGOut after that
    // finishes the painting procedure and then adds its own text.
    ClosePieces(vds, dev);
  }
  va_list args;
  va_start(args, format);
  std::string text = XOMVFormat(format, args);
  va_end(args);
  int result = EmitText(vds, dev, text);
  // Counts calls, not bytes or lines, so one long text weighs as much as a short one.
  ++gOut.writes;
  return result;
}

// Passes the bytes on without formatting, so percent signs and, in a file, zero bytes survive. It
// neither opens nor closes pieces and is not counted, so inside a pattern the bytes join whichever
// piece is open.
int PSGOutBytes(VDS_t* vds, const char* bytes, size_t size) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || (dev->callbackMode ? !dev->write : !dev->fp)) return 0;
  return Emit(vds, dev, bytes, size);
}

void PSGWriteEmptyPaintProc(VDS_t* vds) {
  // A pattern that drew nothing has no open piece but still needs a PaintProc. With pieces open,
  // ClosePieces writes the real one. Call this once patternMode is 0, otherwise PSGOut would wrap
  // the text in a piece of its own.
  if (!gOut.open) PSGOut(vds, "/PaintProc { begin\nend }\n");
}

void SetDictForDevice(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev) return;
  const bool own = IsDevice(vds, "PostScript Level 2");
  // Scales the registration and crop marks. The GDI device gets its dots per millimetre with the
  // fraction cut off, so 300 dots per inch gives 11; others use 1.
  const int n = IsDevice(vds, "GDI PostScript Level 2") ? static_cast<int>(dev->imageRes) : 1;
  // These come first because the later definitions use @bd, @ld and @xd while the prolog is being
  // read. @BP keeps a save in @S0 that @EP restores, so all a page changes in between is undone.
  static const char* const kHead[] = {"/@bd {bind def} bind def /@ld {load def} @bd /@xd {exch def} @bd\n",
                                      "/@S0 0 def /@BP {/@S0 save def}@bd /@EP {@S0 restore showpage}@bd\n",
                                      "/@L1? { /languagelevel where { pop languagelevel 2 lt }{ true } ifelse } @bd\n",
                                      "/@m /moveto @ld /@l /lineto @ld /@j /setlinejoin @ld\n",
                                      "/@rm /rmoveto @ld /@rl /rlineto @ld\n",
                                      "/@J /setlinecap @ld /@w /setlinewidth @ld /@S /stroke @ld\n",
                                      "/@gs /gsave @ld /@gr /grestore @ld\n",
                                      "/@ro /rotate @ld /@tr /translate @ld /@sc /scale @ld\n",
                                      "/@np /newpath @ld\n",
                                      "/@cp /closepath @ld\n",
                                      "/@s { @cp stroke } @bd /@F /eofill @ld\n"};
  for (const char* line : kHead) PSGOut(vds, line, 0);
  if (own) {
    PSGOut(vds, "/@sg { setgray }  @bd\n");
    PSGOut(vds, "/@sr { setrgbcolor }  @bd\n");
    PSGOut(vds, "/@sk { setcmykcolor } @bd\n");
  }
  PSGOut(vds, "/MakeReadOnlyArray { /packedarray where { pop packedarray }{ array astore readonly } ifelse } @bd\n");
  // This and the next two blocks keep a definition the interpreter already has. Otherwise level 1
  // mixes the spot colour from CMYK, each part multiplied by the tint (0.8 magenta at tint 0.5
  // gives 0.4), while level 2 sets up a Separation colour space with the CMYK values as its
  // substitute.
  PSGOut(vds, "/findcmykcustomcolor where { pop }{ /findcmykcustomcolor { 5 MakeReadOnlyArray } @bd } ifelse\n");
  PSGOut(vds,
         "/setcustomcolor where { pop }{  @L1? { /setcustomcolor { exch aload pop pop 4 { 4 index mul 4 1 roll } "
         "repeat 5 -1 roll pop setcmykcolor } @bd }{\n");
  PSGOut(vds,
         "/setcustomcolor { exch [ exch /Separation exch dup 4 get exch /DeviceCMYK exch 0 4 getinterval [ exch "
         "/dup load exch cvx {mul exch dup} /forall load /pop load dup] cvx ] setcolorspace setcolor } @bd } "
         "ifelse } ifelse /@so { setoverprint } @bd\n");
  PSGOut(vds, "/@fc /findcmykcustomcolor @ld\n");
  PSGOut(vds, "/@scc /setcustomcolor @ld\n");
  // The value on the stack runs like a grey, so it is turned round into a tint: 0.25 becomes 0.75
  // and 0 becomes full ink.
  if (own) PSGOut(vds, "/@spot {/@tint @xd @fc @tint 1 exch sub @scc} @bd\n");
  // Replaces frequency and angle but keeps the current spot function.
  PSGOut(vds, "/@ss {currentscreen 3 -2 roll pop pop setscreen} @bd\n");
  // The spot function 1 - (x*x + y*y) gives a round dot growing from the cell's centre: 1 at the
  // centre, 0.5 at (0.5, 0.5).
  PSGOut(vds, "/@dot {dup mul exch dup mul add 1 exch sub} @bd\n");
  PSGOut(vds,
         "/@d {2 index 0 eq{@xd 3 1 roll 4 -1 roll pop} if 3 copy exch 0 add exch load setscreen /@spp @xd /saa "
         "@xd /@sff @xd }@bd\n");
  PSGOut(vds, "/TkvMatrix matrix def\n");
  // Has to follow kHead, whose @bd and @xd its definitions use.
  if (dev->separations) SeparationProcedures(vds, dev, n);
  // Justify moves back by half the text's width times its factor: 0 keeps the start, 1 centres and
  // 2 ends at the point, so a text 30 wide with factor 1 moves by -15. ReEncode copies a font
  // without its FID and Encoding and registers the copy with the new encoding.
  static const char* const kTail[] = {
      "/@CP { userdict begin matrix makepattern\n",
      "/CurrentPattern @xd end } @bd/@sp {currentcolorspace 0 get /Pattern ne\n",
      "   { currentcolor CurrentPattern setpattern }\n", "   { currentcolor pop CurrentPattern setpattern }\n",
      "   ifelse } @bd\n", "/@sf { exch findfont exch scalefont setfont } @bd\n",
      "/@t /show @ld /@tone { @gs 0 exch @rm @t @gr } @bd\n", "/Justify { exch stringwidth exch\n",
      "           3 -1 roll 2 div mul neg exch\n", "           rmoveto } @bd\n", "/@MT {\n",
      // The mask's image matrix maps its 6 by 6 bits onto the pattern's whole
      // 6 by 6 cell, half a unit per bit; one of 6 0 0 -6 would squeeze
      // them into a corner of one unit and leave the rest unpainted.
      "userdict begin /TM @xd /@TP { 6 6 true [ 1 0 0 -1 0 6 ] { TM } imagemask } @bd\n", "/@TD 7 dict def @TD begin\n",
      "/PaintType 2 def /PatternType 1 def /TilingType  1 def\n", "/BBox [ 0 0 6 6 ] def /XStep 6 def /YStep 6 def\n",
      "/PaintProc { pop @TP } def end end currentcolor currentcolorspace 0 get\n",
      "/Pattern ne { currentcolorspace }\n", "{ pop currentcolorspace 1 get } ifelse\n",
      "0 setgray @TD 0.5 dup matrix scale makepattern\n", "exch setcolorspace setpattern } @bd\n",
      "/ImageLine 1 string def\n", "/reencodedict 5 dict def\n", "/ReEncode\n", "  { reencodedict begin\n",
      "        /newencoding @xd\n", "        /newfontname @xd\n", "        /basefontname @xd\n",
      "        /basefontdict basefontname findfont def\n", "        /newfont basefontdict maxlength dict def\n",
      "        basefontdict\n", "          { exch dup /FID ne dup /Encoding ne and\n",
      "                  { exch newfont 3 1 roll put }\n", "                  { pop pop }\n",
      "                  ifelse\n", "          } forall\n", "        newfont /FontName newfontname put\n",
      "        newfont /Encoding newencoding put\n", "        newfontname newfont definefont pop\n", "        end\n",
      "  } def\n"};
  for (const char* line : kTail) PSGOut(vds, line, 0);
}

int PSGRedraw(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev) return 0;
  const double* b = dev->bbox;
  dev->pageStarted = 1;
  ++dev->pageCount;
  PSGOut(vds, "%%%%Pages: %d %d\n", dev->pageCount, dev->pageCount);
  PSGOut(vds, "%%%%BeginPageSetup\n");
  // The save comes before the transformations, the plate and the clip, so @EP takes them all back
  // and each page begins from the same state.
  PSGOut(vds, " @BP\n");
  // Written before the scaling below, so the 120 are points; after the concat, coordinates are
  // millimetres.
  if (dev->separations && !dev->mirror) PSGOut(vds, "%d %d @tr\n", 120, 120);
  PSGOut(vds, "[ 2.8346 0 0 2.8346 0 0 ] concat\n");
  if (dev->landscape && !dev->mirror) {
    // After the quarter turn, the box's upper-left corner lands on the sheet's origin. With a box
    // of 297 by 210 from 0, the point (0, 210) goes to (0, 0) and (297, 0) to (210, 297).
    PSGOut(vds, "90 rotate %.2f %.2f @tr\n", -b[0], -b[3]);
  } else if (dev->landscape && dev->separations) {
    PSGOut(vds, "-1 1 @sc\n");
    PSGOut(vds, "90 rotate %.2f %.2f @tr\n", b[0] + 20, b[1] + 20);
  } else if (!dev->landscape && dev->mirror && dev->separations) {
    // The flip sends x to negative values, and the shift brings the box back 20 mm inside the
    // sheet: with a right edge of 200, x = 200 lands at 20 and x = 0 at 220.
    PSGOut(vds, "-1 1 @sc\n");
    PSGOut(vds, "%.2f %.2f @tr\n", -(b[2] + 20), b[1] + 20);
  }
  if (dev->separations) StartPlate(vds, dev);
  // Comes after StartPlate, because the marks and labels lie outside the box and this clip would
  // cut them off.
  PSGOut(vds, "%.2f %.2f %.2f %.2f rectclip\n", b[0], b[1], b[2] - b[0], b[3] - b[1]);
  PSGOut(vds, "%%%%EndPageSetup\n");
  // The last page's settings went with its restore, so none of them counts as written and the
  // first use on this page writes it again.
  dev->colorWritten = dev->joinWritten = dev->endWritten = dev->widthWritten = dev->fontWritten = 0;
  dev->patternMode = 0;
  // The page's save level knows no clip of the last page.
  dev->clipWritten = 0;
  PSGForgetSharedState();
  DropPattern(vds);
  return 1;
}

PSGDevice_t* PSGGetPostScriptDevice(VDS_t* vds) {
  return vds && vds->devInfo ? static_cast<PSGDevice_t*>(vds->devInfo->priv) : nullptr;
}

double* PSGGetBBox(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  // Points into the device record, not to a copy: a change made through it affects later pages,
  // and it is invalid after the close.
  return dev ? dev->bbox : nullptr;
}

int PSGGetLandScape(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  return dev ? dev->landscape : 0;
}

StringList PSGGetUsedFont(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  // The device keeps ownership: PSGFlush and PSGCloseDevice destroy the list, so a pointer kept
  // beyond the page is stale.
  return dev ? dev->usedFonts : nullptr;
}

StringList PSGSetUsedFont(VDS_t* vds, StringList list) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  // The device takes over the list and does not destroy the one it replaces. Without a device, the
  // list stays with the caller.
  if (dev) dev->usedFonts = list;
  return list;
}

double PSGGetImageRes(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  return dev ? dev->imageRes : 0.0;
}

void PSGNativeFunction(OMXDeviceFuncs_t* t) {
  // SetDictForDevice compares the device's name with this same text to decide on the plain colour
  // operators, so the two have to change together.
  t->name = strdup("PostScript Level 2");
  t->Open = PSGOpenDevice;
  t->Close = PSGCloseDevice;
  t->GetResolution = PSGGetImageRes;
  t->Redraw = PSGRedraw;
  t->Flush = PSGFlush;
  t->DrawText = PSGDrawText;
  t->GetTextBox = LLRGetTextBox;
  PSGFillDrawingSlots(t);
}

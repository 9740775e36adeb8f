// The PostScript page writer: coordinate mapping, settings, procedures
// defined once per output, drawing and text.
#include "base/raster/psi.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/low/imptime.h"

namespace {

// Writes PostScript text to a stream from drawing calls made in user coordinates, where y runs
// downwards. PSIOpen has to come first: it resets the state, sets the default windows and writes
// the header and the font definitions that later procedures read. Points are mapped by PSIDeviceX
// and PSIDeviceY, whose scales and offsets follow from the output window in inches and the user
// window, and are then cut to whole numbers. Helper procedures go out on first use, remembered by
// flags in the state, so one state belongs to one output.
int D(double v) { return static_cast<int>(v); }

// A text as the body of a PostScript string.
std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // A bare parenthesis or backslash would change where the string ends: a(b becomes a\(b.
    if (*p == '(' || *p == ')' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

// A font name as a PostScript name: delimiters, blanks and controls, which
// would end the name and run the rest as code, are dropped.
std::string NameChars(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // Plain char may be signed, which would turn bytes above 127 negative.
    const unsigned char c = static_cast<unsigned char>(*p);
    // "My Font/1" becomes "MyFont1". Nothing may be left at all, which PSISetFontType treats as an
    // invalid font.
    if (c > 32 && c < 127 && !std::strchr("()<>[]{}/%", c)) out += *p;
  }
  return out;
}

// Has to be called before the procedure is used in the output. The flag must be the one that
// belongs to the name, as it alone decides whether the text is written.
void Define(const char* name, int* flag, PSIState* s) {
  if (*flag) return;
  *flag = 1;
  std::fprintf(s->stream, "%% ----- Define %s procedure -----\n", name);
  if (!std::strcmp(name, "cf")) {
    // Reads psi_font_size when it runs, so a change of typeface keeps the size set last.
    std::fprintf(s->stream, "/%s\t%% Stack: typeface-name\n{findfont psi_font_size scalefont setfont} def\n", name);
  } else if (!std::strcmp(name, "cfs")) {
    // The counterpart of cf: the size comes from the stack and the typeface from psi_fontname,
    // with exch putting the font below the size for scalefont.
    std::fprintf(s->stream, "/%s\t%% Stack: fontsize\n {psi_fontname findfont exch scalefont setfont} def\n", name);
  } else if (!std::strcmp(name, "elp")) {
    // Draws a unit circle under a matrix stretched by the two radii. The old matrix is put back
    // before the caller strokes, otherwise the line width would be stretched as well.
    std::fprintf(s->stream,
                 "/ellipsedict 8 dict def\nellipsedict /mtrx matrix put\n"
                 "/%s\t%% Stack: x y xrad yrad startangle endangle\n"
                 "{ellipsedict begin /endangle exch def /startangle exch def /yrad exch def /xrad exch def\n"
                 " /y exch def /x exch def /savematrix mtrx currentmatrix def\n"
                 " x y translate xrad yrad scale 0 0 1 startangle endangle arc\n"
                 " savematrix setmatrix end} def\n",
                 name);
  } else if (!std::strcmp(name, "vshow")) {
    // Each character first moves down by the skip, so the first one stands one line below the
    // starting point. Centring it happens inside gsave and grestore, which returns to the column's
    // axis for the next character.
    std::fprintf(s->stream,
                 "/vshowdict 4 dict def\n"
                 "/%s\t%% Stack: skipline string\n"
                 "{vshowdict begin /thestring exch def /lineskip exch def\n"
                 " thestring {/charcode exch def /thechar ( ) dup 0 charcode put def\n"
                 "  0 lineskip neg rmoveto gsave thechar stringwidth pop 2 div neg 0 rmoveto thechar show grestore\n"
                 " } forall end} def\n",
                 name);
  } else if (!std::strcmp(name, "cshow")) {
    // The width is measured before scaling, hence the multiplication by xscale. Margins 100 and
    // 300, a width of 50 and a scale of 2 start the text at 100 + (200 - 100) / 2 = 150.
    std::fprintf(s->stream,
                 "/cshowdict 6 dict def\n"
                 "/%s\t%% Stack: leftmargin rightmargin yoffset string xscale yscale\n"
                 "{cshowdict begin /yscale exch def /xscale exch def /thestring exch def /yoffset exch def\n"
                 " /rightmargin exch def /leftmargin exch def\n"
                 " leftmargin rightmargin leftmargin sub thestring stringwidth pop xscale mul sub 2 div add\n"
                 " yoffset moveto gsave xscale yscale scale thestring show grestore end} def\n",
                 name);
  } else if (!std::strcmp(name, "bshow")) {
    // Stretches the text to the box: a width of 50 in a box of 200 gives an xscale of 4. The
    // height is taken from the outline of "Gg", so it does not vary with the text, and the
    // definitions outlast grestore, which resets graphics state only. Sizes of zero or less become
    // 1 before they are used as divisors. The baseline lands one box height below yoffset.
    std::fprintf(s->stream,
                 "/bshowdict 9 dict def\n"
                 "/%s\t%% Stack: xoffset yoffset width height string\n"
                 "{bshowdict begin /thestring exch def /height exch def /width exch def /yoffset exch def\n"
                 " /xoffset exch def /strwidth thestring stringwidth pop def\n"
                 " strwidth 0 le {/strwidth 1 def} if\n"
                 " gsave newpath 0 0 moveto (Gg) true charpath flattenpath pathbbox\n"
                 " /ury exch def pop /lly exch def pop grestore /strheight ury lly sub def\n"
                 " strheight 0 le {/strheight 1 def} if\n"
                 " /xscale width strwidth div def /yscale height strheight div def\n"
                 " xoffset yoffset strheight yscale mul sub moveto\n"
                 " gsave xscale yscale scale thestring show grestore end} def\n",
                 name);
  }
}

// Points per user unit, at 72 points to the inch: 8.5 * 72 / 612 = 1 for the default page. The
// spans of the user window are divisors, so its opposite edges must differ.
void Scales(PSIState* s) {
  s->scaleX = (s->outLowerRightX - s->outUpperLeftX) * 72 / (s->userLowerRightX - s->userUpperLeftX);
  s->scaleY = (s->outLowerRightY - s->outUpperLeftY) * 72 / (s->userLowerRightY - s->userUpperLeftY);
}

// Vertices are triples of which the third number is ignored. The path is left open and unpainted,
// so the caller has to finish it with stroke, closepath or fill.
void Path(const double* v, int count, PSIState* s) {
  std::fprintf(s->stream, "newpath\n");
  for (int i = 0; i < count; ++i)
    std::fprintf(s->stream, "%d %d %s\n", D(PSIDeviceX(v[3 * i], s)), D(PSIDeviceY(v[3 * i + 1], s)),
                 i == 0 ? "moveto" : "lineto");
}

// Fills four triples, 12 doubles, going round the rectangle so that consecutive corners share a
// side.
void Corners(double x, double y, double w, double h, double* v) {
  const double corners[12] = {x, y, 0, x + w, y, 0, x + w, y + h, 0, x, y + h, 0};
  std::memcpy(v, corners, sizeof corners);
}

// Both windows turned by a quarter: x and y exchanged.
void Transpose(PSIState* s) {
  // Has to come before PSIOutputWindow, which derives the vertical offset from the page height.
  std::swap(s->pageWidth, s->pageHeight);
  const double o[4] = {s->outUpperLeftY, s->outUpperLeftX, s->outLowerRightY, s->outLowerRightX};
  const double u[4] = {s->userUpperLeftY, s->userUpperLeftX, s->userLowerRightY, s->userLowerRightX};
  PSIOutputWindow(o[0], o[1], o[2], o[3], s);
  PSIUserCoordinates(u[0], u[1], u[2], u[3], s);
}

}  // namespace

double PSIDeviceX(double x, const PSIState* s) { return (x - s->userUpperLeftX) * s->scaleX + s->deviceOffsetX; }
// Flips the axis, as PostScript's y runs upwards: with the default window 0 maps to 792 and 792 to
// 0.
double PSIDeviceY(double y, const PSIState* s) { return s->deviceOffsetY - (y - s->userUpperLeftY) * s->scaleY; }
// A length is scaled only; adding the offset would turn it into a position.
double PSIDeviceWidth(double w, const PSIState* s) { return w * s->scaleX; }
double PSIDeviceHeight(double h, const PSIState* s) { return h * s->scaleY; }
// The edges count as inside. The test assumes that the upper left corner has the smaller x and the
// smaller y.
int PSIInsideUserWindow(double x, double y, const PSIState* s) {
  return s->userUpperLeftX <= x && x <= s->userLowerRightX && s->userUpperLeftY <= y && y <= s->userLowerRightY;
}

void PSIOpen(FILE* stream, const char* creator, PSIState* s) {
  *s = PSIState{};
  s->stream = stream;
  s->pageWidth = 8.5;
  s->pageHeight = 11.0;
  s->outLowerRightX = 8.5;
  s->outLowerRightY = 11.0;
  // 8.5 by 11 inches are 612 by 792 points, so the scales are 1 and a user unit is a point until a
  // window is set.
  s->userLowerRightX = 612;
  s->userLowerRightY = 792;
  s->scaleX = s->scaleY = 1.0;
  s->deviceOffsetY = 792;
  s->lineWidth = 1.0;
  s->fontSize = 12;
  // Goes out before anything else, since the %! line has to open the document.
  PSIEmitHeader(creator, s);
  // Both names must exist before cf or cfs first runs, as each procedure reads the one it is not
  // given.
  std::fprintf(stream, "/psi_fontname (%s) def\n", "Times-Roman");
  std::fprintf(stream, "/psi_font_size %d def\n", 12);
  std::fprintf(stream, "/%s findfont %d scalefont setfont\n", "Times-Roman", 12);
  // Gives the page a current point at its top left corner, which show needs.
  PSIMoveTo(0, 0, s);
}

void PSIEmitHeader(const char* creator, PSIState* s) {
  char date[32];
  IMPTime(date, 8);
  date[16] = 0;
  // The creator goes into a comment line: a line break would end it.
  std::string text = creator ? creator : "";
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(s->stream, "%%!PS-Adobe-3.0 EPSF-3.0\n%%%%Date: %s\n%%%%Creator: %s\n", date, text.c_str());
  std::fprintf(s->stream, "%%%%EndProlog\n%%%%BeginSetup\n%%%%EndSetup\n");
}

void PSIShowPage(PSIState* s) { std::fprintf(s->stream, "\nshowpage\n"); }
void PSISetNumCopies(int copies, PSIState* s) { std::fprintf(s->stream, "/#copies %d def\n", copies); }
// Only stored: the mapping does not follow until a window is set again, so the page size belongs
// before PSIOutputWindow.
void PSISetPageWidth(double inches, PSIState* s) { s->pageWidth = inches; }
void PSISetPageHeight(double inches, PSIState* s) { s->pageHeight = inches; }

void PSIOutputWindow(double ulx, double uly, double lrx, double lry, PSIState* s) {
  s->outUpperLeftX = ulx;
  s->outUpperLeftY = uly;
  s->outLowerRightX = lrx;
  s->outLowerRightY = lry;
  Scales(s);
  s->deviceOffsetX = ulx * 72;
  // The offset is the height of the window's top edge above the page bottom: a window starting 1
  // inch down an 11 inch page gives 10 * 72 = 720.
  s->deviceOffsetY = (s->pageHeight - uly) * 72;
}

void PSIUserCoordinates(double ulx, double uly, double lrx, double lry, PSIState* s) {
  s->userUpperLeftX = ulx;
  s->userUpperLeftY = uly;
  s->userLowerRightX = lrx;
  s->userLowerRightY = lry;
  // The offsets depend on the output window alone, so only the scales change here.
  Scales(s);
}

void PSISetPageOrient(int nPageOrient, PSIState* s) {
  if (nPageOrient != 0 && nPageOrient != 1) {
    PSIEmitComment("ERROR: PSISetPageOrient() -- Invalid nPageOrient", s);
  } else if (nPageOrient == 1 && s->nPageOrient == 0) {
    // Moves the origin to the right edge before turning, so that the turned page covers the sheet;
    // a width of 8.5 shifts by 612. It uses the width from before Transpose, so the order matters.
    std::fprintf(s->stream, "%d 0 translate\n90 rotate\n", D(s->pageWidth * 72));
    Transpose(s);
  } else if (nPageOrient == 0 && s->nPageOrient == 1) {
    // Undoes the two steps above in reverse. The page height now holds the former width, which
    // gives the same 612.
    std::fprintf(s->stream, "-90 rotate\n-%d 0 translate\n", D(s->pageHeight * 72));
    Transpose(s);
  }
  s->nPageOrient = nPageOrient;
}

void PSISetLineType(int nLineType, const char* dash, PSIState* s) {
  s->nLineType = nLineType;
  if (nLineType == 0)
    std::fprintf(s->stream, "[] 0 setdash\n");
  else if (nLineType == 1)
    std::fprintf(s->stream, "[4 2] 0 setdash\n");
  else if (nLineType == 2) {
    // Only numbers and blanks belong in a dash array.
    std::string pattern;
    // Other characters are dropped and not replaced by a blank: "4,2" ends up as the single length
    // 42, so lengths must be separated by blanks.
    for (const char* p = dash ? dash : ""; *p; ++p)
      if (std::strchr("0123456789. ", *p)) pattern += *p;
    std::fprintf(s->stream, "[%s] 0 setdash\n", pattern.c_str());
  } else
    PSIEmitComment("ERROR: PSISetLineType() -- Invalid nLineType", s);
}

// The width goes out unscaled, so unlike the size of a shape it does not follow the user window.
void PSISetLineWidth(double width, PSIState* s) {
  s->lineWidth = width;
  std::fprintf(s->stream, "%.2f setlinewidth\n", width);
}

void PSISetFontType(int nFontType, const char* fontName, PSIState* s) {
  static const char* const kFonts[11] = {"Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                                         "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                         "Courier",     "Courier-Roman",  "Courier-Oblique"};
  std::string font;
  if (nFontType >= 0 && nFontType <= 10)
    font = kFonts[nFontType];
  else if (nFontType == 12)
    font = NameChars(fontName);
  // Reached by a type without a font, such as 11, and by a caller's name of which NameChars left
  // nothing. No font command is written, so the font in use stays.
  if (font.empty()) {
    s->nFontType = nFontType;
    PSIEmitComment("ERROR: PSISetFontType() -- Invalid nFontType", s);
    return;
  }
  Define("cf", &s->hasCf, s);
  s->nFontType = nFontType;
  // Stored as well as selected, so that a later cfs changes the size of this typeface.
  std::fprintf(s->stream, "/psi_fontname (%s) def\n", font.c_str());
  std::fprintf(s->stream, "/%s %s\n", font.c_str(), "cf");
}

void PSISetFontSize(int size, PSIState* s) {
  Define("cfs", &s->hasCfs, s);
  // Recorded for the next cf, which has no size of its own on the stack.
  std::fprintf(s->stream, "/psi_font_size %d def\n", size);
  std::fprintf(s->stream, "%d %s\n", size, "cfs");
  s->fontSize = size;
}

// Index 0 is white and 4 is black; an index outside that range gives black.
double PSIGreyLevel(int index, PSIState*) {
  static const double kLevels[5] = {1.0, 0.75, 0.5, 0.25, 0.0};
  return index >= 0 && index <= 4 ? kLevels[index] : 0.0;
}

void PSISetGrey(double grey, PSIState* s) {
  // The negated test also turns NaN into 0.
  if (!(grey >= 0)) grey = 0;
  if (grey > 1) grey = 1;
  std::fprintf(s->stream, "%.2f setgray\n", grey);
  s->grey = grey;
}

void PSIMoveTo(double x, double y, PSIState* s) {
  // A point outside the window is ignored altogether, so the next text starts at the previous
  // current point. The shape functions make no such check.
  if (!PSIInsideUserWindow(x, y, s)) return;
  s->currentX = x;
  s->currentY = y;
  std::fprintf(s->stream, "%d %d moveto\n", D(PSIDeviceX(x, s)), D(PSIDeviceY(y, s)));
}

void PSIEmitComment(const char* text, PSIState* s) {
  std::string line = text ? text : "";
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(s->stream, "%% %s\n", line.c_str());
}

void PSIEmitLine(double x1, double y1, double x2, double y2, PSIState* s) {
  std::fprintf(s->stream, "newpath %d %d moveto %d %d lineto stroke\n", D(PSIDeviceX(x1, s)), D(PSIDeviceY(y1, s)),
               D(PSIDeviceX(x2, s)), D(PSIDeviceY(y2, s)));
}

// A point is a horizontal stroke one user unit long, so its size on paper follows scaleX.
void PSIEmitPoint(double x, double y, PSIState* s) { PSIEmitLine(x, y, x + 1, y, s); }

void PSIEmitPolyline(const double* v, int count, PSIState* s) {
  Path(v, count, s);
  std::fprintf(s->stream, "stroke\n");
}

void PSIEmitPolygon(const double* v, int count, PSIState* s) {
  Path(v, count, s);
  std::fprintf(s->stream, "closepath stroke\n");
}

void PSIEmitRectangle(double x, double y, double width, double height, PSIState* s) {
  double v[12];
  Corners(x, y, width, height, v);
  PSIEmitPolygon(v, 4, s);
}

void PSIEmitFilledPolygon(const double* v, int count, double grey, PSIState* s) {
  Path(v, count, s);
  // fill uses up the path, so it runs inside gsave and grestore; that leaves the path, and the
  // grey set earlier, for the outline. The grey is written as given, without the clamping of
  // PSISetGrey, and should lie between 0 and 1.
  std::fprintf(s->stream, "closepath\ngsave\n%.2f setgray\nfill\ngrestore\nstroke\n", grey);
}

void PSIEmitFilledRectangle(double x, double y, double width, double height, double grey, PSIState* s) {
  double v[12];
  Corners(x, y, width, height, v);
  PSIEmitFilledPolygon(v, 4, grey, s);
}

void PSIEmitClearBox(double x, double y, double width, double height, PSIState* s) {
  std::fprintf(s->stream, "%d %d moveto\n", D(PSIDeviceX(x, s)), D(PSIDeviceY(y, s)));
  std::fprintf(s->stream, "%d %d lineto\n", D(PSIDeviceX(x + width, s)), D(PSIDeviceY(y, s)));
  std::fprintf(s->stream, "%d %d lineto\n", D(PSIDeviceX(x + width, s)), D(PSIDeviceY(y + height, s)));
  std::fprintf(s->stream, "%d %d lineto\n", D(PSIDeviceX(x, s)), D(PSIDeviceY(y + height, s)));
  // Fill and outline are both white, each in its own gsave pair so that the grey in use survives.
  std::fprintf(s->stream, "closepath\ngsave\n%d setgray fill\ngrestore\ngsave\n%d setgray stroke\ngrestore\n", 1, 1);
}

// The angles are PostScript's, in degrees and counter-clockwise on the page, and are cut to whole
// degrees. The radii are scaled separately, so a circle stays round only while both scales are
// equal.
void PSIEmitArc(double x, double y, double radiusX, double radiusY, double start, double end, PSIState* s) {
  Define("elp", &s->hasElp, s);
  std::fprintf(s->stream, "newpath\n%d %d %d %d %d %d %s\nstroke\n", D(PSIDeviceX(x, s)), D(PSIDeviceY(y, s)),
               D(PSIDeviceWidth(radiusX, s)), D(PSIDeviceHeight(radiusY, s)), D(start), D(end), "elp");
}

void PSIEmitEllipse(double x, double y, double width, double height, PSIState* s) {
  // x and y are the centre, and width and height are full diameters, so each is halved into a
  // radius.
  PSIEmitArc(x, y, width / 2, height / 2, 0, 360, s);
}

void PSIEmitFilledEllipse(double x, double y, double width, double height, double grey, PSIState* s) {
  Define("elp", &s->hasElp, s);
  std::fprintf(s->stream, "newpath\n%d %d %d %d 0 360 %s\ngsave\n%.2f setgray fill\ngrestore\nstroke\n",
               D(PSIDeviceX(x, s)), D(PSIDeviceY(y, s)), D(PSIDeviceWidth(width / 2, s)),
               D(PSIDeviceHeight(height / 2, s)), "elp", grey);
}

void PSIEmitBitmap(PSIState* s) { PSIEmitComment("ERROR: PSIEmitBitmap() -- Not yet implemented", s); }

// Starts at the current point, and grestore returns to it: two calls in a row print over each
// other unless PSIMoveTo comes between. Scaling makes the font size follow the user window.
void PSIEmitText(const char* text, PSIState* s) {
  std::fprintf(s->stream, "gsave\n%.2f %.2f scale\n(%s) show\ngrestore\n", s->scaleX, s->scaleY, Escaped(text).c_str());
}

void PSIEmitTextXY(const char* text, double x, double y, int nDirection, PSIState* s) {
  Define("vshow", &s->hasVshow, s);
  // The moveto stands before gsave, so the text's starting point remains the current point
  // afterwards.
  std::fprintf(s->stream, "%d %d moveto\ngsave\n%.2f %.2f scale\n", D(PSIDeviceX(x, s)), D(PSIDeviceY(y, s)), s->scaleX,
               s->scaleY);
  // 1 writes the text along the line and 0 one character below another, with a skip of 12 in the
  // scaled units. An invalid direction writes a comment instead, and the closing grestore still
  // matches.
  if (nDirection == 1)
    std::fprintf(s->stream, "(%s) show\n", Escaped(text).c_str());
  else if (nDirection == 0)
    std::fprintf(s->stream, "%d (%s) %s\n", 12, Escaped(text).c_str(), "vshow");
  else
    PSIEmitComment("ERROR: PSIEmitTextXY() -- Invalid nDirection", s);
  std::fprintf(s->stream, "grestore\n");
}

// The margins go out in device units and cshow does the centring, because the width of the text is
// known only to the PostScript interpreter.
void PSIEmitTextCentered(const char* text, double left, double right, double y, PSIState* s) {
  Define("cshow", &s->hasCshow, s);
  std::fprintf(s->stream, "%d %d %d (%s) %.2f %.2f %s\n", D(PSIDeviceX(left, s)), D(PSIDeviceX(right, s)),
               D(PSIDeviceY(y, s)), Escaped(text).c_str(), s->scaleX, s->scaleY, "cshow");
}

// x and y name the top left corner of the box. No scales are sent, as bshow works out its own from
// the box and the text.
void PSIEmitTextBox(const char* text, double x, double y, double width, double height, PSIState* s) {
  Define("bshow", &s->hasBshow, s);
  std::fprintf(s->stream, "%d %d %d %d (%s) %s\n", D(PSIDeviceX(x, s)), D(PSIDeviceY(y, s)),
               D(PSIDeviceWidth(width, s)), D(PSIDeviceHeight(height, s)), Escaped(text).c_str(), "bshow");
}

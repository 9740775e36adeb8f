// The EPS device: vector drawing written as an Illustrator 88 EPS file.

#include "base/low/diskfile.h"
#include "base/low/imptime.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/psescape.h"
#include "base/omxrst/seams.h"
#include "base/omxrst/textseams.h"
#include "base/xom/omxcolor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Points per millimetre, used for every length this device writes.
constexpr double kPoints = 2.835;
// How far outside the page a path may lie and still be written.
constexpr double kMargin = 10.0;

const char* const kDictionaries[] = {"Adobe_packedarray", "Adobe_cmykcolor",      "Adobe_cshow",
                                     "Adobe_customcolor", "Adobe_typography_AI3", "Adobe_IllustratorA_AI3"};

// The operators of the Illustrator stream that the file's own prolog must
// define, so that any PostScript reader renders it: compound paths fill
// their rings together at "*U" (even-odd, so inner rings are holes), and
// point text shows its string in a saved state under its own matrix. The
// font's name is written behind "_"; Tf looks the font up without it.
const char* const kOperators[] = {
    "/_cp false def /F {_cp not {eofill} if} bd",
    "/*u {/_cp true def} bd /*U {/_cp false def eofill} bd",
    "/To {pop q} bd /Tp {pop matrix astore concat 0 0 m} bd /TP {} bd /Tr {pop} bd",
    "/Tf {exch dup length string cvs dup length 1 sub 1 exch getinterval cvn findfont exch scalefont setfont} bd",
    "/Tx {show} bd /TO {Q} bd",
};

struct EPSOutput {
  char* title;
  FILE* fp;
  double box[4];  // xmin, ymin, xmax, ymax in points
};

// What was last written of the drawing state; a value is written again only
// when it changes. Cleared at every open, since each file starts with no
// state of its own.
struct EPSState {
  bool colorSet = false;
  double cmyk[4] = {0, 0, 0, 0};
  bool joinSet = false;
  int32_t join = 0;
  bool endSet = false;
  int32_t end = 0;
  bool widthSet = false;
  double width = 0;
};
EPSState gState;
// Transformed vertices, kept at the largest size seen.
std::vector<GDBVertex> gPoints;

EPSOutput* Output(VDS_t* vds) { return vds->devInfo ? static_cast<EPSOutput*>(vds->devInfo->priv) : nullptr; }

GDBVertex Transform(const VDS_t* vds, const GDBVertex& v) {
  if (!vds->scaling) return v;
  return GDBVertex{kPoints * vds->vec2pixX * (v.x - vds->originX), kPoints * vds->vec2pixY * (v.y - vds->originY), v.z};
}

const GDBVertex* TransformAll(const VDS_t* vds, const GDBVertex* vertices, int count) {
  if (gPoints.size() < static_cast<size_t>(count)) gPoints.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) gPoints[i] = Transform(vds, vertices[i]);
  return gPoints.data();
}

void WriteColor(VDS_t* vds, FILE* fp) {
  OMXColor2_t cmyk{};
  OMXConvertColor(&vds->color, &cmyk, OMX_CMYK);
  double c[4];
  for (int i = 0; i < 4; ++i) c[i] = cmyk.c.byte[i] / 255.0;
  if (gState.colorSet && std::memcmp(c, gState.cmyk, sizeof c) == 0) return;
  std::fprintf(fp, "%.3f %.3f %.3f %.3f k\n", c[0], c[1], c[2], c[3]);
  std::fprintf(fp, "%.3f %.3f %.3f %.3f K\n", c[0], c[1], c[2], c[3]);
  std::memcpy(gState.cmyk, c, sizeof c);
  gState.colorSet = true;
}

void WriteStrokeState(VDS_t* vds, FILE* fp) {
  if (!gState.joinSet || gState.join != vds->joinStyle) {
    // The program's mitre and round joins are PostScript's 0 and 1 the other
    // way round.
    int join = vds->joinStyle == 1 ? 2 : vds->joinStyle == 2 ? 1 : vds->joinStyle;
    std::fprintf(fp, "%d j\n", join);
    gState.join = vds->joinStyle;
    gState.joinSet = true;
  }
  if (!gState.endSet || gState.end != vds->endStyle) {
    std::fprintf(fp, "%d J\n", vds->endStyle);
    gState.end = vds->endStyle;
    gState.endSet = true;
  }
  WriteColor(vds, fp);
  double width = vds->rep2pix * vds->lineWidth * kPoints;
  if (!gState.widthSet || gState.width != width) {
    std::fprintf(fp, "%.2lf w\n", width);
    gState.width = width;
    gState.widthSet = true;
  }
}

bool Visible(const EPSOutput* out, const GDBVertex* p, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    double x0 = std::fmin(p[i].x, p[i + 1].x), x1 = std::fmax(p[i].x, p[i + 1].x);
    double y0 = std::fmin(p[i].y, p[i + 1].y), y1 = std::fmax(p[i].y, p[i + 1].y);
    if (x1 > out->box[0] - kMargin && y1 > out->box[1] - kMargin && x0 < out->box[2] + kMargin &&
        y0 < out->box[3] + kMargin)
      return true;
  }
  return false;
}

void WritePath(FILE* fp, const GDBVertex* p, int count) {
  std::fprintf(fp, "%.2lf %.2lf m\n", p[0].x, p[0].y);
  for (int i = 1; i < count; ++i) std::fprintf(fp, "%.2lf %.2lf l\n", p[i].x, p[i].y);
}

// A font name made into one PostScript name token: blanks, delimiters and
// bytes outside printable ASCII become "-".
std::string FontToken(const char* name) {
  std::string out;
  for (const unsigned char* b = reinterpret_cast<const unsigned char*>(name ? name : ""); *b; ++b) {
    bool plain = *b > 32 && *b < 127 && !std::strchr("()<>[]{}/%", *b);
    out += plain ? static_cast<char>(*b) : '-';
  }
  return out;
}

int EPSOpen(VDS_t* vds, va_list* args) {
  const char* fileName = va_arg(*args, const char*);
  const double* box = va_arg(*args, const double*);
  if (!fileName || !box || !vds->devInfo) return 0;
  FILE* fp = DKOpen(fileName, 4, "w");
  if (!fp) return 0;
  gState = EPSState{};
  auto* out = static_cast<EPSOutput*>(std::calloc(1, sizeof(EPSOutput)));
  out->title = strdup(fileName);
  out->fp = fp;
  for (int i = 0; i < 4; ++i) out->box[i] = box[i] * kPoints;
  vds->devInfo->priv = out;

  char date[32];
  std::fprintf(fp, "%%!PS-Adobe-2.0\n");
  std::fprintf(fp, "%%%%Creator: Adobe Illustrator (TM) 88\n");
  std::fprintf(fp, "%%%%BoundingBox: %d %d %d %d\n", static_cast<int>(out->box[0]), static_cast<int>(out->box[1]),
               static_cast<int>(out->box[2]), static_cast<int>(out->box[3]));
  std::fprintf(fp, "%%%%Title: %s\n", fileName);
  std::fprintf(fp, "%%%%Creator: TKV's EPS generator\n");
  std::fprintf(fp, "%%%%CreationDate: %s\n", IMPTime(date, 4));
  std::fprintf(fp, "%%%%TemplateBox: %.2f %.2f %.2f %.2f\n", out->box[0], out->box[1], out->box[2], out->box[3]);
  std::fprintf(fp, "%%%%EndComments\n%%%%BeginProlog\n");
  std::fprintf(fp, "/bd {bind def} bind def /ld {load def} bd /xd {exch def} bd\n");
  std::fprintf(fp, "/m /moveto ld /l /lineto ld /c /curveto ld\n");
  std::fprintf(fp, "/S /stroke ld /F /eofill ld\n");
  std::fprintf(fp, "/s {closepath S}bd /f {closepath F}bd\n");
  std::fprintf(fp, "/q /gsave ld /Q /grestore ld /W /clip ld /k/setcmykcolor ld\n");
  std::fprintf(fp, "/i /setflat ld /J /setlinecap ld /j /setlinejoin ld\n");
  std::fprintf(fp, "/w /setlinewidth ld /M /setmiterlimit ld /d /setdash ld\n");
  std::fprintf(fp, "/u /gsave ld /U /grestore ld /K /k ld\n");
  for (const char* line : kOperators) std::fprintf(fp, "%s\n", line);
  for (const char* name : kDictionaries) {
    std::fprintf(fp, "userdict /%s 2 dict dup begin put\n", name);
    std::fprintf(fp, "/initialize {} def /terminate {} def\n");
  }
  std::fprintf(fp, "%%%%EndProlog\n%%%%BeginSetup\n");
  for (const char* name : kDictionaries) std::fprintf(fp, "%s /initialize get exec\n", name);
  std::fprintf(fp, "%%%%EndSetup\n");

  OMXFreePattern(vds->pattern);
  vds->pattern = nullptr;
  return 1;
}

int EPSClose(VDS_t* vds) {
  EPSOutput* out = Output(vds);
  if (!out) return 0;
  FILE* fp = out->fp;
  std::fprintf(fp, "%%%%Trailer\n");
  for (int i = 5; i >= 0; --i) std::fprintf(fp, "%s /terminate get exec\n", kDictionaries[i]);
  std::fprintf(fp, "showpage\n%%%%EOF\n%%%%EndDocument\n");
  int result = DKClose(fp) == 0 ? 1 : 0;
  std::free(out->title);
  std::free(out);
  vds->devInfo->priv = nullptr;
  return result;
}

int EPSRedraw(VDS_t*) {
  gState = EPSState{};
  return 1;
}

int EPSLine(VDS_t* vds, const GDBVertex* vertices, int count) {
  EPSOutput* out = Output(vds);
  if (!out) return 0;
  WriteStrokeState(vds, out->fp);
  if (count < 2 || !vertices) return 1;
  const GDBVertex* p = TransformAll(vds, vertices, count);
  if (!Visible(out, p, count)) return 1;
  WritePath(out->fp, p, count);
  bool closed = std::fabs(p[count - 1].x - p[0].x) < 1e-9 && std::fabs(p[count - 1].y - p[0].y) < 1e-9;
  std::fprintf(out->fp, closed ? "s\n" : "S\n");
  return 1;
}

int EPSFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
  EPSOutput* out = Output(vds);
  if (!out || count < 2 || !vertices) return 0;
  const GDBVertex* p = TransformAll(vds, vertices, count);
  if (!Visible(out, p, count)) return 1;
  WriteColor(vds, out->fp);
  WritePath(out->fp, p, count);
  std::fprintf(out->fp, "F\n");
  return 1;
}

int EPSFilledArea(VDS_t* vds, const GDBVertex* vertices, const int32_t* ringEnds, int count) {
  EPSOutput* out = Output(vds);
  if (!out || count < 1 || !vertices || !ringEnds) return 0;
  FILE* fp = out->fp;
  const GDBVertex* p = TransformAll(vds, vertices, count);
  WriteColor(vds, fp);
  std::fprintf(fp, "*u\n%.2lf %.2lf m\n", p[0].x, p[0].y);
  for (int i = 1; i < count; ++i) {
    if (!ringEnds[i - 1])
      std::fprintf(fp, "%.2lf %.2lf l\n", p[i].x, p[i].y);
    else if (!ringEnds[i])
      std::fprintf(fp, "F\n%.2lf %.2lf m\n", p[i].x, p[i].y);
  }
  std::fprintf(fp, "F\n*U\n");
  return 1;
}

int EPSDrawText(VDS_t* vds, const char* text, const GDBVertex* position) {
  EPSOutput* out = Output(vds);
  if (!out || !text || !*text || !position) return 0;
  const OMXFont_t* font = vds->font;
  GDBVertex at = Transform(vds, *position);
  WriteColor(vds, out->fp);
  if (font && (font->kind == OMX_FONT_FILLED || font->kind == OMX_FONT_STROKED)) {
    // The glyphs are drawn in the page's points, where the text stands and
    // at its size in points, like the outline fonts below.
    const double rep2pix = vds->rep2pix;
    vds->rep2pix = rep2pix * kPoints;
    const int drawn = OMXDrawVecText(vds, text, &at, 0);
    vds->rep2pix = rep2pix;
    return drawn;
  }
  FILE* fp = out->fp;
  double size = vds->rep2pix * vds->fontSize * kPoints;
  double ca = std::cos(vds->angle), sa = std::sin(vds->angle);
  std::fprintf(fp, "0 To\n");
  if (vds->anchor && vds->anchor->code != 0) {
    int32_t width = 0, height = 0;
    OMXGetTextBox(vds, text, &width, &height);
    double w = width * size * 0.001;
    double back = vds->anchor->code == 1 ? w / 2 : vds->anchor->code == 2 ? w : 0.0;
    at.x -= back * ca;
    at.y -= back * sa;
  }
  std::fprintf(fp, "%.3f %.3f %.3f %.3f %.2f %.2f 0 Tp\nTP\n", ca, sa, -sa, ca, at.x, at.y);
  std::fprintf(fp, "0 Tr\n");
  const char* name = font ? (font->kind == OMX_FONT_SYSTEM ? font->faceName : font->name) : nullptr;
  std::fprintf(fp, "/_%s %.2f Tf\n", FontToken(name).c_str(), size);
  std::fprintf(fp, "(%s) Tx\nTO\n", PSEscapedText(text).c_str());
  return 1;
}

int Nothing(VDS_t*) { return 0; }

}  // namespace

// A PostScript string body: the delimiters and the escape character are
// escaped, and bytes a reader might take for line ends or not print at all
// go as octal escapes, so map text can never end the string early.
std::string PSEscapedText(const char* text) {
  std::string out;
  for (const unsigned char* b = reinterpret_cast<const unsigned char*>(text); *b; ++b) {
    if (*b == '(' || *b == ')' || *b == '\\') {
      out += '\\';
      out += static_cast<char>(*b);
    } else if (*b < 32 || *b > 126) {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", *b);
      out += octal;
    } else {
      out += static_cast<char>(*b);
    }
  }
  return out;
}

void EPSNativeFunction(OMXDeviceFuncs_t* t) {
  t->name = strdup("Adobe Illustrator AI88");
  t->Open = EPSOpen;
  t->Close = EPSClose;
  t->GetResolution = [](VDS_t*) { return 1.0; };
  t->Redraw = EPSRedraw;
  t->Flush = Nothing;
  t->PutImage = [](VDS_t*, const uint8_t*, const uint8_t*, const uint8_t*, int, int, double, double, double, double) {
    return 0;
  };
  t->InitClip = Nothing;
  t->RectClip = [](VDS_t*, double, double, double, double) { return 0; };
  t->Clip = [](VDS_t*, const GDBVertex*, int, int) { return 0; };
  t->Line = EPSLine;
  t->FilledPolygon = EPSFilledPolygon;
  t->FilledEllipse = [](VDS_t*, const GDBVertex*, double, double) { return 0; };
  t->FilledArea = EPSFilledArea;
  t->PointWUX = [](VDS_t*, int, int) { return 0; };
  t->LineWUX = [](VDS_t*, int, int, int, int) { return 0; };
  t->EllipseWUX = [](VDS_t*, int, int, int, int) { return 0; };
  t->FillRectangleWUX = [](VDS_t*, int, int, int, int) { return 0; };
  t->RectangleWUX = [](VDS_t*, int, int, int, int) { return 0; };
  // Patterns are refused, so fills stay solid.
  t->SetPattern = [](VDS_t*, OMXPattern_t*) { return 1; };
  t->EndPattern = Nothing;
  t->DrawText = EPSDrawText;
  t->DrawTextWUX = [](VDS_t*, intptr_t, intptr_t, intptr_t) { return 0; };
  t->GetTextBox = LLRGetTextBox;
}

// The georeferencing segment of ZYQDSK files: its two text forms, the
// choice between them and the driver's georeferencing slots.
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/datum.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"

namespace {

// The segment is created with 8 blocks, of which the first 6 data blocks, 6 * 512 = 3,072 bytes,
// make up a form. The other sizes here are field widths in that form.
enum {
  kGeorefSegment = 1,
  kGeorefBlocks = 8,
  kFormBlocks = 6,
  kFormSize = kFormBlocks * IDB_BLOCK,  // 3,072 bytes of data blocks 1 to 6
  kProjectionBlanked = 2560,            // the PROJECTION writer keeps what follows
  kRealWidth = 26,
  kGeosysWidth = 16
};

// Offsets in the data of the segment. Both forms begin with the form
// name, the unit of the input side, the geosys string and the numbers of
// x and y coefficients.
enum : int { kFormName = 0, kInputUnit = 16, kGeosys = 32, kXTermCount = 48, kYTermCount = 56 };
// Each coefficient takes 26 characters, so the three of a row lie 26 apart: x at 212, 238 and 264,
// y at 1642, 1668 and 1694.
enum : int {
  kPolyBlankFrom = 64,
  kPolyX0 = 212,
  kPolyX1 = 238,
  kPolyX2 = 264,
  kPolyY0 = 1642,
  kPolyY1 = 1668,
  kPolyY2 = 1694
};
// Each run of 15 parameters ends exactly where the next field begins: 80 + 15 * 26 = 470 for the
// first, 1510 + 15 * 26 = 1900 for the GCTP one. Widening a real field would therefore overwrite
// its neighbour.
enum : int {
  kProjUnit = 64,
  kProjParms = 80,
  kProjCode1 = 470,
  kProjCode2 = 496,
  kGctpCode = 1458,
  kGctpZone = 1484,
  kGctpParms = 1510,
  kGctpUnits = 1900,
  kGctpSpheroid = 1926,
  kProjX0 = 1980,
  kProjX1 = 2006,
  kProjX2 = 2032,
  kProjY0 = 2526,
  kProjY1 = 2552,
  kProjY2 = 2578
};

// Answers of DecodeGeosys that get special treatment: a pixel system has the identity as its
// coefficients, and for neither of the two does the polynomial writer set the pixel size in the
// file header.
enum { kPixelCode = 5, kLongLatCode = 3 };

// Right-justified in 8 characters. The checks compare all 8 bytes, so a 3 placed elsewhere in the
// field is refused.
const char kTermCount[] = "       3";

using Form = std::vector<char>;

// The six coefficients, the identity by default.
struct Affine {
  // The order of the members matters, because ReadPolynomial fills the struct by position: x0, x1,
  // y0, y2, x2, y1. In the terms of ProjInfo_t these are ul_x, pixel_x, ul_y, pixel_y, rot_x and
  // rot_y.
  double x0 = 0, x1 = 1, y0 = 0, y2 = 1, x2 = 0, y1 = 0;
};

// Compares no more than the length of text, so the blanks that pad a field, or anything else after
// the word, do not matter. The field itself needs no terminator.
bool StartsNoCase(const char* field, const char* text) { return strncasecmp(field, text, std::strlen(text)) == 0; }

bool IsPolynomial(const Form& f) { return StartsNoCase(&f[kFormName], "POLYNOMIAL"); }
// The projection form names itself and its pixel input side; anything
// else that is not a polynomial form is unreadable.
bool IsProjection(const Form& f) {
  // The name matches in either case, but PIXEL has to be in capitals.
  return StartsNoCase(&f[kFormName], "PROJECTION") && std::strncmp(&f[kInputUnit], "PIXEL", 5) == 0;
}

// The format fills the 26 characters even at its longest: a sign, one digit, the point, 18
// decimals and an exponent such as E+100 make 1 + 1 + 1 + 18 + 5 = 26.
void PutReal(Form& f, int at, double value) { PrintDouble(&f[at], "%26.18lE", value); }
double GetReal(const Form& f, int at) { return ScanDouble(&f[at], kRealWidth); }

// An integer code stored as a real. A value no integer can hold means the
// segment is damaged.
int GetCode(const Form& f, int at, FILE* fp) {
  const double value = GetReal(f, at);
  // Written as a negated range test so that a NaN, for which both comparisons are false, is
  // refused too. The check has to come before the cast, which is undefined for a value out of
  // range; a fraction that passes is cut towards zero.
  if (!(value > -2147483648.0 && value < 2147483648.0)) IMPErrChar(32, IMP_ERROR, "Filename", fp2name(fp));
  return static_cast<int>(value);
}

// Shared entry check of the georeferencing and projection calls. The null and validity tests come
// first so that the type is asked of a valid handle; func must be 0 to read or 1 to write.
void CheckFunc(FILE* fp, int func) {
  if (!fp || !fpValidate(fp) || fp2type(fp) != IDB_FORMAT) IMPErrChar(12, IMP_ERROR, "idb_fp", fp2name(fp));
  idbRecord(fp, 12, "idb_fp");
  if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "func", func, -1);
}

// The defaults describe a segment that is not in use. Only the states 'A' and 'L' count as in use,
// and a segment of the right type in another state is treated as no georeferencing at all.
struct SegState {
  char state = 'E';
  int type = 0;
  bool InUse() const { return state == 'A' || state == 'L'; }
  bool IsGeoref() const { return InUse() && type == GDB_SEG_GEOREF; }
};

// Null is passed for the details that are not wanted here.
SegState StateOf(FILE* fp, int segment) {
  SegState s;
  IDBSegInfo(fp, segment, &s.state, &s.type, nullptr, nullptr, nullptr);
  return s;
}

// The buffer is raw fixed-width text without a terminator, so a field must be copied out or
// compared by its width. The last argument of IDBSegIO chooses the direction, 0 here and 1 in
// WriteForm.
Form ReadForm(FILE* fp, int segment) {
  Form f(kFormSize, ' ');
  IDBSegIO(fp, segment, 1, kFormBlocks, f.data(), 0);
  return f;
}

void WriteForm(FILE* fp, int segment, Form& f) { IDBSegIO(fp, segment, 1, kFormBlocks, f.data(), 1); }

// The geosys string normalised into out (17 bytes); answers its code.
int Normalise(const char* geosys, char* out) {
  // Text beyond 16 characters is cut off before decoding, and a null geosys is decoded as empty
  // text.
  char text[kGeosysWidth + 1];
  std::snprintf(text, sizeof text, "%s", geosys ? geosys : "");
  return DecodeGeosys(text, out);
}

// Lets a caller pass null for a coefficient it does not want.
void CopyOut(double* to, double value) {
  if (to) *to = value;
}

// Declared ahead because the two readers call each other. ReadPolynomial hands over a projection
// form and ReadProjection hands over everything else, so with both using the same IsProjection
// test the calls cannot go round in circles.
int ReadProjection(FILE* fp, int segment, ProjInfo_t* info);

// ---- the POLYNOMIAL form ----

void CreateGeorefSegment(FILE* fp) {
  const int segment =
      IDBSegCreate(fp, "GEOref", "Master Georeferencing Segment for File", GDB_SEG_GEOREF, kGeorefBlocks);
  // Segment 1 is where the georeferencing calls look, so a new segment that landed on another
  // number would not be found again.
  if (segment != kGeorefSegment)
    IMPError(111, IMP_ERROR, "%s",
             NLSLookup("@UnableCreateGeorefSeg:Unable to create segment 1 georeferencing segment."));
  // Starts as a pixel form with its coefficient fields blank. WritePolynomial reads it back at
  // once, and its checks of the name, input unit and term counts depend on the fields set here.
  Form f(kFormSize, ' ');
  std::memcpy(&f[kFormName], "POLYNOMIAL", 10);
  std::memcpy(&f[kInputUnit], "PIXEL", 5);
  std::memcpy(&f[kGeosys], "PIXEL", 5);
  std::memcpy(&f[kXTermCount], kTermCount, 8);
  std::memcpy(&f[kYTermCount], kTermCount, 8);
  WriteForm(fp, segment, f);
}

// Turns whatever georeferencing form the segment holds into a polynomial one, creating the segment
// first if it is not in use. A segment in use with another type is refused rather than
// overwritten.
int WritePolynomial(FILE* fp, int segment, const char* geosys, const Affine& a) {
  const SegState s = StateOf(fp, segment);
  if (s.InUse() && s.type != GDB_SEG_GEOREF) {
    DKPrintf("Database already as a segment 1, which is not\n");
    DKPrintf("a georeferencing segment.\n");
    IMPErrChar(111, IMP_ERROR, "fp", fp2name(fp));
  }
  if (!s.InUse()) CreateGeorefSegment(fp);

  Form f = ReadForm(fp, segment);
  // The old form is checked before any of it is replaced, so an unreadable segment is reported and
  // left as it was. A projection form is accepted too, since both forms share the layout of the
  // first 64 bytes.
  if (!IsPolynomial(f) && !StartsNoCase(&f[kFormName], "PROJECTION")) IMPErrChar(54, IMP_ERROR, "idb_fp", "SD.GEO.P1");
  if (std::strncmp(&f[kInputUnit], "PIXEL", 5) != 0) IMPErrChar(54, IMP_ERROR, "idb_fp", "SD.GEO.P2");
  if (std::memcmp(&f[kXTermCount], kTermCount, 8) != 0) IMPErrChar(54, IMP_ERROR, "idb_fp", "SD.GEO.P4");
  if (std::memcmp(&f[kYTermCount], kTermCount, 8) != 0) IMPErrChar(54, IMP_ERROR, "idb_fp", "SD.GEO.P5");

  char normalised[kGeosysWidth + 4] = {};
  const int code = Normalise(geosys, normalised);
  std::memcpy(&f[kFormName], "POLYNOMIAL", 10);
  idbPutText(&f[kGeosys], kGeosysWidth, normalised);
  // Clears all bytes from 64 to the end, so that no parameters of an earlier projection form
  // remain between the coefficients.
  std::memset(&f[kPolyBlankFrom], ' ', kFormSize - kPolyBlankFrom);
  PutReal(f, kPolyX0, a.x0);
  PutReal(f, kPolyX1, a.x1);
  PutReal(f, kPolyX2, a.x2);
  PutReal(f, kPolyY0, a.y0);
  PutReal(f, kPolyY1, a.y1);
  PutReal(f, kPolyY2, a.y2);
  WriteForm(fp, segment, f);

  if (code != kPixelCode && code != kLongLatCode) {
    // The header takes sizes without a sign: a y2 of -30, for rows running south, is stored as 30.
    double x = std::fabs(a.x1), y = std::fabs(a.y2);
    char unit[] = "METRE   ";
    IDBPixelSize(fp, 1, &x, &y, unit);
  }
  return code;
}

// Reads either form of a georeferencing segment into a geosys string
// (normalised, 17 bytes) and the coefficients; a file without one reads as
// PIXEL with the identity.
int ReadPolynomial(FILE* fp, int segment, char* geosys, Affine* a) {
  char text[kGeosysWidth + 1] = "PIXEL";
  *a = Affine{};
  if (StateOf(fp, segment).IsGeoref()) {
    const Form f = ReadForm(fp, segment);
    if (IsPolynomial(f)) {
      std::memcpy(text, &f[kGeosys], kGeosysWidth);
      // The field has no terminator of its own, and DecodeGeosys needs one.
      text[kGeosysWidth] = '\0';
      *a = Affine{GetReal(f, kPolyX0), GetReal(f, kPolyX1), GetReal(f, kPolyY0),
                  GetReal(f, kPolyY2), GetReal(f, kPolyX2), GetReal(f, kPolyY1)};
    } else if (IsProjection(f)) {
      ProjInfo_t info;
      // The reader of the projection form also reconciles the spheroid and the grid units, work
      // this function would otherwise have to repeat. Only the system and the six coefficients are
      // kept, the projection parameters are dropped.
      ReadProjection(fp, segment, &info);
      std::memcpy(text, info.geosys, kGeosysWidth);
      text[kGeosysWidth] = '\0';
      *a = Affine{info.ul_x, info.pixel_x, info.ul_y, info.pixel_y, info.rot_x, info.rot_y};
    } else {
      IMPErrChar(32, IMP_ERROR, "Filename", fp2name(fp));
    }
  }
  const int code = DecodeGeosys(text, geosys);
  // Whatever coefficients are stored with a pixel system are ignored in favour of the identity.
  if (code == kPixelCode) *a = Affine{};
  return code;
}

// Does the work of the polynomial calls inside an error trap. It answers the geosys code, or -1
// when the trap reports an error. When reading, the caller's variables are set only after the
// whole form has been read, so an error while reading leaves them as they were.
int GeorefIO2At(FILE* fp, int segment, int func, char* geosys, double* x0, double* x1, double* y0, double* y2,
                double* x2, double* y1) {
  int code = -1;
  if (!IMPTrap([&] {
        CheckFunc(fp, func);
        if (func == 1) {
          Affine a;
          // A null coefficient is written as 0, also for x1 and y2, whose default in Affine is 1.
          a.x0 = x0 ? *x0 : 0;
          a.x1 = x1 ? *x1 : 0;
          a.y0 = y0 ? *y0 : 0;
          a.y2 = y2 ? *y2 : 0;
          a.x2 = x2 ? *x2 : 0;
          a.y1 = y1 ? *y1 : 0;
          // The segment (made when missing), its form and the pixel size
          // in the file header change together.
          IDBChange change(fp);
          code = WritePolynomial(fp, segment, geosys, a);
          return;
        }
        char normalised[kGeosysWidth + 4] = {};
        Affine a;
        code = ReadPolynomial(fp, segment, normalised, &a);
        // Copies 17 bytes, so the caller's buffer must have room for 16 characters and the
        // terminator.
        if (geosys) std::memcpy(geosys, normalised, kGeosysWidth + 1);
        CopyOut(x0, a.x0);
        CopyOut(x1, a.x1);
        CopyOut(y0, a.y0);
        CopyOut(y2, a.y2);
        CopyOut(x2, a.x2);
        CopyOut(y1, a.y1);
      }))
    return -1;
  return code;
}

// ---- the PROJECTION form ----

// The spheroid of the GCTP block follows the earth model of the geosys
// string: an ellipsoid code 0..19 is the spheroid itself; any other earth
// model is looked up and, when it is known, its axes go into the first
// two parameters.
void ReconcileSpheroid(ProjInfo_t* info) {
  const char* model = nullptr;
  char normalised[kGeosysWidth + 4] = {};
  // The earth model sits at offset 12 of a full 16-character string, as in "UTM    11 S E012". If
  // the string is shorter or has no E or D there, it is normalised first so that the model lands
  // at that offset.
  if (std::strlen(info->geosys) >= kGeosysWidth && (info->geosys[12] == 'E' || info->geosys[12] == 'D')) {
    model = info->geosys + 12;
  } else {
    DecodeGeosys(info->geosys, normalised);
    model = normalised + 12;
  }
  // The value lies outside 0 to 19 on purpose, so a model that is not E and a digit goes to the
  // lookup below. For "E008" the decimal conversion gives 8, which needs no lookup.
  long d = 999999;
  if (model[0] == 'E' && model[1] >= '0' && model[1] <= '9') d = std::strtol(model + 1, nullptr, 10);

  double a = 0, b = 0;
  if (d < 0 || d > 19) {
    int number = 0;
    // An unknown earth model leaves the GCTP block as it was read.
    if (!GetEllipsoidInfo(info->geosys, &number, &a, &b, nullptr)) return;
    d = number;
  }
  // Also catches a lookup that led to one of the spheroids 0 to 19. The GCTP side is derived again
  // only if the stored spheroid differs, so a matching block keeps its stored values.
  if (d >= 0 && d <= 19) {
    if (d != info->gctp_datum) {
      info->gctp_datum = static_cast<int>(d);
      ZYQ2GCTP(info);
    }
    return;
  }
  if (info->gctp_datum != d || (a > 0 && b > 0 && a != info->parms[0] && b != info->parms[1])) {
    // A spheroid number above 19 is stored negated, for example 45 as -45. The number and the axes
    // are set before ZYQ2GCTP runs, so that it works from the new values.
    info->gctp_datum = static_cast<int>(d > 19 ? -d : d);
    info->parms[0] = a;
    info->parms[1] = b;
    ZYQ2GCTP(info);
  }
}

// Fills info from either form and answers the geosys code. The answer is 0, with info untouched,
// if the segment holds no georeferencing, and also 0 if a polynomial's system cannot be turned
// into a ProjInfo_t.
int ReadProjection(FILE* fp, int segment, ProjInfo_t* info) {
  if (!StateOf(fp, segment).IsGeoref()) return 0;
  const Form f = ReadForm(fp, segment);
  InitProjInfo(info, 3);

  if (!IsProjection(f)) {
    char geosys[kGeosysWidth + 4] = {};
    Affine a;
    const int code = ReadPolynomial(fp, segment, geosys, &a);
    return Geosys2ProjInfo2(info, geosys, a.x0, a.y0, a.x1, a.y2, a.x2, a.y1) ? code : 0;
  }

  std::memcpy(info->geosys, &f[kGeosys], kGeosysWidth);
  info->geosys[kGeosysWidth] = '\0';
  const std::string unit = idbGetText(&f[kProjUnit], 16);
  std::snprintf(info->grid_units, sizeof info->grid_units, "%s", unit.c_str());
  // Field i starts at 80 + 26 * i, so the last one, i = 14, takes 444 to 469.
  for (int i = 0; i < 15; ++i) info->parms[i] = GetReal(f, kProjParms + kRealWidth * i);
  info->lsat_number = GetCode(f, kProjCode1, fp);
  info->path_number = GetCode(f, kProjCode2, fp);
  info->ul_x = GetReal(f, kProjX0);
  info->pixel_x = GetReal(f, kProjX1);
  info->rot_x = GetReal(f, kProjX2);
  info->ul_y = GetReal(f, kProjY0);
  info->rot_y = GetReal(f, kProjY1);
  info->pixel_y = GetReal(f, kProjY2);
  info->gctp_sys = GetCode(f, kGctpCode, fp);
  info->gctp_zone = GetCode(f, kGctpZone, fp);
  for (int i = 0; i < 15; ++i) info->gctp_parms[i] = GetReal(f, kGctpParms + kRealWidth * i);
  info->gctp_units = GetCode(f, kGctpUnits, fp);
  info->gctp_datum = GetCode(f, kGctpSpheroid, fp);
  // Bit 1 marks the system's own parameters as present and bit 2 the GCTP ones; the form stores
  // both sets.
  info->flags = 3;
  const int code = DecodeGeosys(info->geosys, nullptr);
  ProjInfoGridUnits(info);

  // Has to follow the reading of the GCTP fields, because it compares the stored gctp_datum with
  // the earth model and may replace it.
  ReconcileSpheroid(info);
  if (code == kPixelCode) {
    info->ul_x = info->ul_y = info->rot_x = info->rot_y = 0;
    info->pixel_x = info->pixel_y = 1;
  }
  return code;
}

// Writes the projection form over an existing georeferencing segment; unlike WritePolynomial it
// does not create one. The caller's info can change, as a missing set of parameters is filled in.
int WriteProjection(FILE* fp, int segment, ProjInfo_t* info) {
  if (!StateOf(fp, segment).IsGeoref()) IMPErrChar(32, IMP_ERROR, "idb_fp", fp2name(fp));
  // The old contents are read first because the bytes from 2604 to the end are written back
  // unchanged. The blanking stops at 2560, and the last coefficient, at 2578 to 2603, is
  // overwritten in full.
  Form f = ReadForm(fp, segment);

  // The form holds both sets of parameters, so the absent one is derived. With flags 2 the own set
  // comes from the GCTP one, with 0 or 1 the GCTP set comes from the own one, and with 3 both are
  // written as given.
  if ((info->flags & 2) && !(info->flags & 1))
    GCTP2ZYQ(info);
  else if (!(info->flags & 2))
    ZYQ2GCTP(info);

  std::memset(f.data(), ' ', kProjectionBlanked);
  idbPutText(&f[kFormName], 16, "PROJECTION");
  idbPutText(&f[kInputUnit], 16, "PIXEL");
  idbPutText(&f[kGeosys], kGeosysWidth, info->geosys);
  std::memcpy(&f[kXTermCount], kTermCount, 8);
  std::memcpy(&f[kYTermCount], kTermCount, 8);
  idbPutText(&f[kProjUnit], 16, info->grid_units);
  for (int i = 0; i < 15; ++i) PutReal(f, kProjParms + kRealWidth * i, info->parms[i]);
  PutReal(f, kProjCode1, info->lsat_number);
  PutReal(f, kProjCode2, info->path_number);
  PutReal(f, kGctpCode, info->gctp_sys);
  PutReal(f, kGctpZone, info->gctp_zone);
  for (int i = 0; i < 15; ++i) PutReal(f, kGctpParms + kRealWidth * i, info->gctp_parms[i]);
  PutReal(f, kGctpUnits, info->gctp_units);
  PutReal(f, kGctpSpheroid, info->gctp_datum);
  PutReal(f, kProjX0, info->ul_x);
  PutReal(f, kProjX1, info->pixel_x);
  PutReal(f, kProjX2, info->rot_x);
  PutReal(f, kProjY0, info->ul_y);
  PutReal(f, kProjY1, info->rot_y);
  PutReal(f, kProjY2, info->pixel_y);
  WriteForm(fp, segment, f);

  // IDBProjectionIO can write to any georeferencing segment, but the pixel size in the header
  // belongs to the whole file and follows segment 1 alone.
  if (segment == kGeorefSegment) {
    double x = std::fabs(info->pixel_x), y = std::fabs(info->pixel_y);
    char unit[] = "METER   ";
    IDBPixelSize(fp, 1, &x, &y, unit);
  }
  return DecodeGeosys(info->geosys, nullptr);
}

// True if the field is printable ASCII and not entirely blank. It does not ask whether the text
// names a known system.
bool TextOfSystem(const Form& f, int at, int width) {
  for (int i = 0; i < width; ++i) {
    const unsigned char c = static_cast<unsigned char>(f[static_cast<size_t>(at + i)]);
    if (c < ' ' || c > '~') return false;
  }
  return !idbBlank(&f[static_cast<size_t>(at)], width);
}

struct FormReal {
  std::string name;
  int at;
  bool code;  // an integer code written as a real
};

// The real fields of a form, named as a message names them.
std::vector<FormReal> RealsOf(bool polynomial) {
  if (polynomial)
    return {{"coefficient X0", kPolyX0, false}, {"coefficient X1", kPolyX1, false}, {"coefficient X2", kPolyX2, false},
            {"coefficient Y0", kPolyY0, false}, {"coefficient Y1", kPolyY1, false}, {"coefficient Y2", kPolyY2, false}};
  std::vector<FormReal> reals;
  for (int i = 0; i < 15; ++i)
    reals.push_back({MkName("projection parameter %d", i + 1), kProjParms + kRealWidth * i, false});
  reals.push_back({"first projection code", kProjCode1, true});
  reals.push_back({"second projection code", kProjCode2, true});
  reals.push_back({"GCTP projection code", kGctpCode, true});
  reals.push_back({"GCTP zone", kGctpZone, true});
  for (int i = 0; i < 15; ++i)
    reals.push_back({MkName("GCTP parameter %d", i + 1), kGctpParms + kRealWidth * i, false});
  reals.push_back({"GCTP units code", kGctpUnits, true});
  reals.push_back({"GCTP spheroid code", kGctpSpheroid, true});
  for (const auto& c : {std::make_pair("coefficient X0", kProjX0), std::make_pair("coefficient X1", kProjX1),
                        std::make_pair("coefficient X2", kProjX2), std::make_pair("coefficient Y0", kProjY0),
                        std::make_pair("coefficient Y1", kProjY1), std::make_pair("coefficient Y2", kProjY2)})
    reals.push_back({c.first, c.second, false});
  return reals;
}

}  // namespace

// Answers a description of the first fault found, or an empty string if there is none. It tests
// field by field and words the fault for a message, where the readers raise an error.
std::string idbGeorefDamage(FILE* fp, int segment) {
  int size = 0;
  IDBSegInfo(fp, segment, nullptr, nullptr, nullptr, nullptr, &size);
  // Tested before ReadForm, which would otherwise ask for blocks a short segment does not have.
  if (size < kGeorefBlocks) return MkName("has %d blocks, too few for the georeferencing it holds", size);
  const Form f = ReadForm(fp, segment);
  const auto shown = [&](int at, int width) { return idbShownText(&f[static_cast<size_t>(at)], width); };
  const bool polynomial = IsPolynomial(f);
  if (!polynomial && !StartsNoCase(&f[kFormName], "PROJECTION"))
    return MkName("form name (\"%s\") is neither POLYNOMIAL nor PROJECTION", shown(kFormName, 16).c_str());
  if (std::strncmp(&f[kInputUnit], "PIXEL", 5) != 0)
    return MkName("input unit (\"%s\") is not PIXEL", shown(kInputUnit, 16).c_str());
  if (!TextOfSystem(f, kGeosys, kGeosysWidth))
    return MkName("coordinate system (\"%s\") is no system's text", shown(kGeosys, kGeosysWidth).c_str());
  if (std::memcmp(&f[kXTermCount], kTermCount, 8) != 0)
    return MkName("number of x coefficients (\"%s\") is not 3", shown(kXTermCount, 8).c_str());
  if (std::memcmp(&f[kYTermCount], kTermCount, 8) != 0)
    return MkName("number of y coefficients (\"%s\") is not 3", shown(kYTermCount, 8).c_str());
  // A blank map unit is accepted, unlike a blank coordinate system.
  if (!polynomial && !idbBlank(&f[kProjUnit], 16) && !TextOfSystem(f, kProjUnit, 16))
    return MkName("map unit (\"%s\") is no unit's name", shown(kProjUnit, 16).c_str());
  for (const FormReal& r : RealsOf(polynomial)) {
    double value = 0;
    if (!idbGetRealField(&f[static_cast<size_t>(r.at)], kRealWidth, &value))
      return MkName("%s (\"%s\") is not a number", r.name.c_str(), shown(r.at, kRealWidth).c_str());
    // The same limits as in GetCode, so a code that passes here is not refused there for its
    // range.
    if (r.code && !(value > -2147483648.0 && value < 2147483648.0))
      return MkName("%s (\"%s\") is no code", r.name.c_str(), shown(r.at, kRealWidth).c_str());
  }
  return "";
}

int IDBGeorefIO2(FILE* fp, int func, char* geosys, double* x0, double* x1, double* y0, double* y2, double* x2,
                 double* y1) {
  return GeorefIO2At(fp, kGeorefSegment, func, geosys, x0, x1, y0, y2, x2, y1);
}

int IDBGeorefIO(FILE* fp, int func, char* geosys, double* x0, double* x1, double* y0, double* y2) {
  // On reading, the rotation terms are fetched and dropped. On writing they go out as 0, which
  // replaces any rotation the segment held before.
  double x2 = 0, y1 = 0;
  return IDBGeorefIO2(fp, func, geosys, x0, x1, y0, y2, &x2, &y1);
}

// Answers 0 both for an error and for a segment without georeferencing, while IDBGeorefIO2 answers
// -1 for an error. Callers that combine the two have to translate.
int IDBProjectionIO(FILE* fp, int func, int segment, ProjInfo_t* info) {
  int code = 0;
  if (!IMPTrap([&] {
        CheckFunc(fp, func);
        if (!info) IMPErrChar(11, IMP_ERROR, "info", fp2name(fp));
        if (func == 1) {
          IDBChange change(fp);
          code = WriteProjection(fp, segment, info);
        } else {
          code = ReadProjection(fp, segment, info);
        }
      }))
    return 0;
  return code;
}

int IDBGDBProjectionIO(FILE* fp, int func, ProjInfo_t* info) {
  // Goes on with the null so that the error is raised inside the trap of IDBProjectionIO.
  if (!info) return IDBProjectionIO(fp, func, kGeorefSegment, info);
  const int code = DecodeGeosys(info->geosys, nullptr);
  // The conditions together come down to flags being exactly 1: the own parameters are there and
  // the GCTP ones still have to be derived.
  if (info->flags >= 1 && info->flags <= 3 && (info->flags & 1) && !(info->flags & 2)) ZYQ2GCTP(info);

  if (func == 1) {
    const bool parameters = (info->flags & 3) != 0;
    // The polynomial form keeps no parameters or units, so it will do if there are none to keep,
    // or if the units are the ones the system implies. With flags 3 and a units_factor of 0.3048
    // the projection form is needed.
    const bool polynomialSuffices =
        !parameters || (info->units_factor == 1.0 && (!(info->flags & 2) || ExpectedGridUnits(code, info->gctp_units)));
    // Systems with codes 20 to 51 take the projection form whatever their flags say.
    if ((code >= 20 && code <= 51) || !polynomialSuffices) return IDBProjectionIO(fp, 1, kGeorefSegment, info);
    char geosys[kGeosysWidth + 4];
    std::snprintf(geosys, sizeof geosys, "%s", info->geosys);
    return IDBGeorefIO2(fp, 1, geosys, &info->ul_x, &info->pixel_x, &info->ul_y, &info->pixel_y, &info->rot_x,
                        &info->rot_y);
  }

  if (func == 0) {
    const int read = IDBProjectionIO(fp, 0, kGeorefSegment, info);
    // A 0 may just mean that the file has no georeferencing segment. The polynomial reader then
    // supplies PIXEL with the identity, so info still gets a usable result, and its -1 for an
    // error becomes this function's 0.
    if (read != 0) return read;
    char geosys[kGeosysWidth + 4] = {};
    Affine a;
    if (IDBGeorefIO2(fp, 0, geosys, &a.x0, &a.x1, &a.y0, &a.y2, &a.x2, &a.y1) < 0) return 0;
    Geosys2ProjInfo2(info, geosys, a.x0, a.y0, a.x1, a.y2, a.x2, a.y1);
    return DecodeGeosys(geosys, nullptr);
  }
  // Any other func ends up in CheckFunc, which reports it.
  return IDBProjectionIO(fp, func, kGeorefSegment, info);
}

void IDBGeorefRegister(GDBInfo_s* info) {
  if (info) {
    // This slot gets the variant without rotation terms; rotation reaches the driver's callers
    // through the projection slot.
    info->GeorefIO = IDBGeorefIO;
    info->ProjectionIO = IDBGDBProjectionIO;
  }
}

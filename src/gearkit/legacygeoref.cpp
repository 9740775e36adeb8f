// The legacy georeferencing object: setting, copying, merging and comparing
// it, its one-line text form, and the coordinate and position texts.
#include "gearkit/legacygeoref.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/proj/affine.h"
#include "base/proj/angles.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrngeoref.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"

namespace {

constexpr int kLongLat = 3, kMetre = 4, kPixel = 5, kFoot = 6, kUTM = 1, kUTMZone = 2;

// Registered by CreateGeoref alone, because it deletes the target: a Georef_t on the stack, such
// as the temporary in CreateGeorefFromFile, must not get it.
void GeorefDestroyHandler(XOMEvent* event) { delete static_cast<Georef_t*>(event->GetTarget()); }

void Announce(Georef_t* georef) { georef->SendEvent(new WGeorefChangeEvent(georef)); }

// The six values into a record's affine block (B and D into the rotation
// terms in that order; CreateGeorefFromFile reads them back the same way).
void WriteAffine(const Georef_t* g, ProjInfo_t* info) {
  info->ul_x = g->transform[Georef_t::X0];
  info->ul_y = g->transform[Georef_t::Y0];
  info->pixel_x = g->transform[Georef_t::A];
  info->pixel_y = g->transform[Georef_t::E];
  info->rot_x = g->transform[Georef_t::B];
  info->rot_y = g->transform[Georef_t::D];
}

// The 17 is the size of Georef_t::units, 16 characters and the terminator; a longer text is cut
// and a null one becomes empty.
void CopyUnits(char* to, const char* from) { std::snprintf(to, 17, "%s", from ? from : ""); }

// At most 16 characters; a longer text has its runs of blanks folded.
void NormaliseUnits(const char* text, char* out) {
  // A text that fits is copied as it stands, runs of blanks included. The output needs room for 17
  // characters.
  const size_t length = std::strlen(text);
  if (length <= 16) {
    std::memcpy(out, text, length + 1);
    return;
  }
  // Folding comes before the cut, so the later parts of a widely spaced text survive: "UTM    11 S
  // E000" has 21 characters and becomes "UTM 11 S E000" with 13.
  size_t n = 0;
  for (size_t i = 0; text[i] && n < 16; i++) {
    if (text[i] == ' ' && n > 0 && out[n - 1] == ' ') continue;
    out[n++] = text[i];
  }
  out[n] = '\0';
}

// The allowed difference in map units, finer for degrees than for lengths. GeorefsMatch uses it
// for pixel sizes and ten times as much for origins.
double Tolerance(const Georef_t* first) { return first->kind == kLongLat ? 1e-8 : 1e-4; }

// Counts the calls of ResetCoordinatePrecision; EncodeCoordinate compares it with the count at
// which it last read the preference.
int gPrecisionReset = 0;

// Cuts the translated label to four characters, so that it fits the eight-character label buffers
// whatever the translation holds.
void Label(const char* key, char* out) { std::snprintf(out, 5, "%s", NLSLookup(key)); }

}  // namespace

void ResetCoordinatePrecision() { gPrecisionReset++; }

// Ends the life of an object made by CreateGeoref, whose handler deletes it on this event; the
// pointer must not be used afterwards.
void SendDestroy(XOMEvObject* object) {
  if (object) object->SendEvent(new WObjectDestroyEvent(object));
}

// The base is built afresh, so no callbacks come along. The member initialisers have set
// projection to null by then, which the delete in the assignment relies on.
Georef_t::Georef_t(const Georef_t& other) : XOMEvObject() { *this = other; }

// Takes the lock and the record exactly as they are and announces nothing. GeorefCopy differs in
// all of this: it respects the target's lock, leaves that lock unchanged, places the record by the
// transform and sends the event.
Georef_t& Georef_t::operator=(const Georef_t& other) {
  if (this == &other) return *this;
  kind = other.kind;
  lock = other.lock;
  std::memcpy(units, other.units, sizeof(units));
  std::memcpy(transform, other.transform, sizeof(transform));
  // The self-assignment test above is what keeps other.projection alive past this delete. Each
  // object owns a record of its own.
  delete projection;
  projection = other.projection ? new ProjInfo_t(*other.projection) : nullptr;
  return *this;
}

Georef_t::~Georef_t() { delete projection; }

int Georef_t::GetProjInfo(ProjInfo_t* out) const {
  if (projection) {
    *out = *projection;
    return 1;
  }
  // Without a stored record one is derived from the units text and the transform. The output is
  // initialised first, so its fields hold defaults where the conversion sets nothing.
  InitProjInfo(out, 0);
  return Geosys2ProjInfo2(out, units, transform[X0], transform[Y0], transform[A], transform[E], transform[B],
                          transform[D]);
}

// The text and placement are written over whatever GetProjInfo gave, because SetRotation changes
// the transform without touching the stored record.
void Georef_t::GetPlacedProjInfo(ProjInfo_t* out) const {
  GetProjInfo(out);
  std::snprintf(out->geosys, sizeof out->geosys, "%s", units);
  out->ul_x = transform[X0];
  out->pixel_x = transform[A];
  out->rot_x = transform[B];
  out->ul_y = transform[Y0];
  out->rot_y = transform[D];
  out->pixel_y = transform[E];
}

double Georef_t::GetRotation() const {
  // The angle is handled in degrees up to the return. The 1e-9 here and in the tests below absorbs
  // rounding: an A of -1e-10 does not count as negative.
  const double r =
      AffineRotation(transform[X0], transform[A], transform[B], transform[Y0], transform[D], transform[E]) + 1e-9;
  double angle = r;
  // The signs of A and B pick the quadrant. A negative A mirrors the angle, so 30 becomes 150;
  // otherwise a negative B adds a full turn, so -30 becomes 330.
  if (transform[A] + 1e-9 < 0)
    angle = 180 - r;
  else if (transform[B] + 1e-9 < 0)
    angle = r + 360;
  // The factor is pi / 180, turning degrees into radians.
  return angle * 0.017453292519943295;
}

void Georef_t::CopyToTYRNGeoref(TYRNGeoref* object) const {
  ProjInfo_t record;
  GetProjInfo(&record);
  object->SetProjection(&record);
  // The rendering library takes the values row by row as A, B, X0, D, E, Y0, whereas transform
  // stores X0, A, B, Y0, E, D; hence the explicit indices.
  TYRNAffineTransform affine(nullptr, "TYRNAffineTransform", transform[A], transform[B], transform[X0], transform[D],
                             transform[E], transform[Y0]);
  object->SetAffineTransform(&affine);
}

void Georef_t::SetFromTYRNGeoref(const TYRNGeoref* object, int notify) {
  ProjInfo_t record;
  const ProjInfo_t* projection = object->GetProjectionRef(&record);
  // With null units the system text comes from the record. This goes before the transform, so that
  // GeorefSetTransform can also place a record stored here.
  SetGeorefUnits(this, nullptr, projection);
  // An affine transform takes precedence over the placement inside the record. With neither of
  // them the present transform stays.
  if (const TYRNAffineTransform* affine = object->GetAffineTransformRef()) {
    double a, b, x0, d, e, y0;
    affine->GetTransform(&a, &b, &x0, &d, &e, &y0);
    GeorefSetTransform(this, x0, a, y0, e, b, d, notify);
  } else if (projection) {
    // The record's first rotation term is D, its second B.
    GeorefSetTransform(this, projection->ul_x, projection->pixel_x, projection->ul_y, projection->pixel_y,
                       projection->rot_y, projection->rot_x, 1);
  }
}

// The object lives on the heap and is destroyed through SendDestroy, which reaches the handler
// registered here.
Georef_t* CreateGeoref() {
  Georef_t* georef = new Georef_t;
  georef->AddCallback(WObjectDestroyEvent::Code, GeorefDestroyHandler, EvLow, georef, nullptr);
  return georef;
}

// Decides whether the system can be held as text alone or needs a stored record, then updates
// kind, units and record together and announces once. The transform is left alone.
int SetGeorefUnits(Georef_t* georef, const char* units, const ProjInfo_t* record) {
  if (!units) units = record ? record->geosys : "";
  char text[64];
  NormaliseUnits(units, text);
  // Decoding works in place and may rewrite the text. The buffer is larger than units for that
  // reason, and the result is cut to 16 characters before it is compared and stored.
  const int kind = DecodeGeosys(text, text);
  text[16] = '\0';
  // Nothing changes when kind and text agree, ignoring case, and the records are either compatible
  // or both absent. A record present on one side only counts as a change.
  if (kind == georef->kind && strcasecmp(text, georef->units) == 0 &&
      ((record && georef->projection && ProjCompatible(georef->projection, record)) ||
       (!record && !georef->projection)))
    return 0;
  georef->kind = kind;
  CopyUnits(georef->units, text);
  ProjInfo_t working;
  if (record) {
    // The conversion is done on a copy, which serves the test below; what gets stored is the
    // caller's record as given.
    working = *record;
    if ((working.flags & 1) && !(working.flags & 2)) ZYQ2GCTP(&working);
  } else {
    InitProjInfo(&working, 0);
  }
  // A record is dispensable when the kind needs no parameters, the unit factor is 1 and the grid
  // units are unset (-1) or those expected for the kind.
  const bool plain = !RequiresProjInfo(kind) && working.units_factor == 1.0 &&
                     (working.gctp_units == -1 || ExpectedGridUnits(kind, working.gctp_units));
  if (plain) {
    delete georef->projection;
    georef->projection = nullptr;
  } else if (!georef->projection) {
    // The pointer must hold a record from here on, since the next block fills it either from the
    // caller's record or from the text.
    georef->projection = new ProjInfo_t;
    InitProjInfo(georef->projection, 0);
    WriteAffine(georef, georef->projection);
  }
  if (ProjInfo_t* stored = georef->projection) {
    if (record) {
      *stored = *record;
    } else {
      // No record was given although the kind needs one. An old record of the same kind keeps its
      // parameters; otherwise defaults are built from the text.
      stored->flags |= 1;
      if (stored->geosys[0] && DecodeGeosys(stored->geosys, nullptr) == kind) {
        Debug("<SetGeorefUnits(): missing proj_info - preserving old info>\n");
      } else {
        Debug("<SetGeorefUnits(): missing proj_info - defaulting new projection>\n");
        Geosys2ProjInfo(stored, georef->units, 0, 0, 1, 1);
      }
    }
    // Both ways of filling the record may have brought another placement, the defaults for
    // instance origin 0 and pixel size 1, so the georeferencing's own transform is put back. The
    // units then follow the record's text.
    WriteAffine(georef, stored);
    CopyUnits(georef->units, stored->geosys);
  }
  Announce(georef);
  return 1;
}

int GeorefSetTransform(Georef_t* georef, double x0, double a, double y0, double e, double b, double d, int notify) {
  // The arguments arrive as X0, A, Y0, E, B, D and are arranged here in the order of the transform
  // array, which the comparison and the copy depend on.
  const double values[6] = {x0, a, b, y0, e, d};
  // The comparison is bytewise and has no tolerance: any difference in a bit counts as a change,
  // even 0.0 against -0.0.
  if (std::memcmp(values, georef->transform, sizeof(values)) == 0) return 0;
  std::memcpy(georef->transform, values, sizeof(values));
  // Keeps a stored record's placement in step with the transform, before any listener hears of the
  // change.
  if (georef->projection) WriteAffine(georef, georef->projection);
  if (notify) Announce(georef);
  return 1;
}

int GeorefSetIfChanged(Georef_t* georef, double x0, double a, double y0, double e, int notify) {
  const double* t = georef->transform;
  if (x0 == t[Georef_t::X0] && a == t[Georef_t::A] && y0 == t[Georef_t::Y0] && e == t[Georef_t::E]) return 0;
  return GeorefSetTransform(georef, x0, a, y0, e, 0, 0, notify);
}

// Kind 0 is distinct from the initial -1: GeorefMerge lets an accumulator at -1 adopt a source,
// but one at 0 stays reset.
void GeorefReset(Georef_t* georef) {
  if (georef->kind == 0) return;
  georef->kind = 0;
  georef->units[0] = '\0';
  const double identity[6] = {0, 1, 0, 0, 1, 0};
  std::memcpy(georef->transform, identity, sizeof(identity));
  delete georef->projection;
  georef->projection = nullptr;
  Announce(georef);
}

int GeorefCopy(const Georef_t* source, Georef_t* target) {
  // Equality has a tolerance, so a target that differs by less keeps its own values and sends no
  // event. This also stops two objects that copy each other on change from answering back and
  // forth.
  if (source == target || target->lock || GeorefsEqual(source, target)) return 0;
  target->kind = source->kind;
  std::memcpy(target->units, source->units, sizeof(target->units));
  std::memcpy(target->transform, source->transform, sizeof(target->transform));
  delete target->projection;
  target->projection = nullptr;
  if (source->projection) {
    // The target gets its own record, placed by the transform just copied, since the source's
    // record may carry an older placement.
    target->projection = new ProjInfo_t(*source->projection);
    WriteAffine(target, target->projection);
  }
  Announce(target);
  return 1;
}

// Called once per source on an accumulator starting at kind -1. The first source is adopted,
// matching ones may refine it, and the first mismatch resets it to kind 0. From then on no source
// is copied into it, because none of the cases below applies to kind 0.
int GeorefMerge(const Georef_t* source, Georef_t* accumulator) {
  if (source->kind == -1 || accumulator->lock) return 0;
  // An empty accumulator takes the first georeferencing it is given.
  if (accumulator->kind != -1 && GeorefsMatch(source, accumulator)) {
    const int a = accumulator->kind, s = source->kind;
    // A general system gives way to a more specific one: metre to anything else, UTM without a
    // zone to UTM with a zone, foot to anything else. The answer is still 0, as the two matched.
    if ((a == kMetre && s != kMetre) || (a == kUTM && s == kUTMZone) || (a == kFoot && s != kFoot))
      GeorefCopy(source, accumulator);
    return 0;
  }
  if (accumulator->kind == -1)
    GeorefCopy(source, accumulator);
  else
    GeorefReset(accumulator);
  return 1;
}

// Compares systems, not raster positions. The records are local copies, so converting them where
// flag 2 is not set leaves both georeferencings unchanged; the conversion has to come before the
// comparison.
int GeorefSameSystem(const Georef_t* a, const Georef_t* b) {
  ProjInfo_t pa, pb;
  a->GetProjInfo(&pa);
  b->GetProjInfo(&pb);
  if (!(pa.flags & 2)) ZYQ2GCTP(&pa);
  if (!(pb.flags & 2)) ZYQ2GCTP(&pb);
  return ProjCompatible(&pa, &pb);
}

int GeorefsMatch(const Georef_t* a, const Georef_t* b) {
  if (!GeorefSameSystem(a, b)) return 0;
  // The tolerance follows the kind of the first argument. In metres it is 1e-4, so origins 0.0005
  // apart still match (limit 0.001), while pixel sizes 0.0002 apart do not.
  const double eps = Tolerance(a);
  const double* s = a->transform;
  const double* t = b->transform;
  return std::fabs(s[Georef_t::X0] - t[Georef_t::X0]) <= 10 * eps &&
         std::fabs(s[Georef_t::Y0] - t[Georef_t::Y0]) <= 10 * eps &&
         std::fabs(s[Georef_t::A] - t[Georef_t::A]) <= eps && std::fabs(s[Georef_t::E] - t[Georef_t::E]) <= eps;
}

// Adds the units text to the match: two compatible systems written differently match but are not
// equal, which lets GeorefMerge copy the more specific text.
int GeorefsEqual(const Georef_t* a, const Georef_t* b) {
  return GeorefsMatch(a, b) && strcasecmp(a->units, b->units) == 0;
}

void GeorefToData(const Georef_t* georef, double x, double y, double* pixel, double* line) {
  const double* t = georef->transform;
  const double dx = x - t[Georef_t::X0], dy = y - t[Georef_t::Y0];
  const double det = t[Georef_t::A] * t[Georef_t::E] - t[Georef_t::D] * t[Georef_t::B];
  // A transform without an inverse yields the plain offsets from the origin instead of a division
  // by zero; there is no return value to tell the caller.
  if (det == 0) {
    if (pixel) {
      *pixel = dx;
      Debug(" <Divide by zero in GeorefToData()> ");
    }
    if (line) {
      *line = dy;
      Debug(" <Divide by zero in GeorefToData()> ");
    }
    return;
  }
  if (pixel) *pixel = (t[Georef_t::E] * dx - t[Georef_t::B] * dy) / det;
  if (line) *line = (t[Georef_t::A] * dy - t[Georef_t::D] * dx) / det;
}

// Within one system the position passes through unchanged, without any projection arithmetic and
// its rounding. Otherwise both systems must be projectable; if one is not, the outputs are left
// untouched.
int GeorefToGeoref(const Georef_t* from, double x, double y, const Georef_t* to, double* outX, double* outY) {
  if (GeorefSameSystem(from, to)) {
    *outX = x;
    *outY = y;
    return 1;
  }
  ProjInfo_t source, target;
  from->GetProjInfo(&source);
  to->GetProjInfo(&target);
  if (!IsProjectable(from->units, &source) || !IsProjectable(to->units, &target)) return 0;
  // Starts at 0 so that a transformation abandoned inside the trap counts as failed.
  int ok = 0;
  IMPTrapCallBody([&] { ok = GCTPTransform(&source, x, y, &target, outX, outY); });
  if (!ok) {
    Debug(" <GCTPTransform failed in GeorefToGeoref()> ");
    return 0;
  }
  return 1;
}

void DataRectToGeorefBounds(const Georef_t* georef, int width, int height, double* minX, double* minY, double* maxX,
                            double* maxY) {
  const double xs[3] = {0, width / 2.0, static_cast<double>(width)};
  const double ys[3] = {0, height / 2.0, static_cast<double>(height)};
  bool first = true;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      if (i == 1 && j == 1) continue;
      double x, y;
      DataToGeoref(georef, xs[i], ys[j], &x, &y);
      // The first point sets all four outputs, so their values on entry do not matter; none of the
      // pointers may be null.
      if (first || x < *minX) *minX = x;
      if (first || x > *maxX) *maxX = x;
      if (first || y < *minY) *minY = y;
      if (first || y > *maxY) *maxY = y;
      first = false;
    }
}

void CreateGeorefFromFile(FILE* file, int, Georef_t* target) {
  ProjInfo_t record;
  InitProjInfo(&record, 0);
  // The code stays 0 when the read is abandoned inside the trap, which then leads to the pixel
  // fallback if no system text was read.
  int code = 0;
  IMPTrapCallBody([&] { code = GDBProjectionIO(file, 0, &record); });
  if (code == 0 && !record.geosys[0]) {
    // Initialised again because a failed read may have filled part of the record.
    InitProjInfo(&record, 0);
    std::strcpy(record.geosys, "PIXEL");
  }
  // Everything is assembled in a temporary that nobody listens to. The final GeorefCopy then
  // respects the target's lock and sends at most one event, and none if the target already equals
  // it.
  Georef_t temporary;
  SetGeorefUnits(&temporary, nullptr, &record);
  // The record's first rotation term is D, its second B.
  GeorefSetTransform(&temporary, record.ul_x, record.pixel_x, record.ul_y, record.pixel_y, record.rot_y, record.rot_x,
                     1);
  GeorefCopy(&temporary, target);
}

char* GeorefFormat(const Georef_t* georef) {
  const double* t = georef->transform;
  if (georef->projection) {
    // The parameter text is a heap string that has to be freed here once it is formatted. The
    // exponent form carries 19 significant digits, more than the 17 a double needs to be read back
    // exactly.
    char* parms = ProjInfo2Parms(georef->projection);
    char* text = HSPrintf("Georef: \"%s\" %26.18E %26.18E %26.18E %26.18E \"%s\"", georef->units, t[Georef_t::X0],
                          t[Georef_t::Y0], t[Georef_t::A], t[Georef_t::E], parms ? parms : "");
    std::free(parms);
    return text;
  }
  return HSPrintf("Georef: \"%s\" %lg %lg %lg %lg", georef->units, t[Georef_t::X0], t[Georef_t::Y0], t[Georef_t::A],
                  t[Georef_t::E]);
}

int GeorefParse(Georef_t* georef, const char* text) {
  StringList tokens = Tokenize(text);
  int count = 0;
  while (tokens && tokens[count]) count++;
  int result = 0;
  // The label, the units and four numbers make six tokens; the quoted parameter text of a stored
  // record makes the seventh. Any other count changes nothing.
  if (count == 6 || count == 7) {
    if (count == 7) {
      ProjInfo_t record;
      InitProjInfo(&record, 0);
      // The record needs its system text before the parameters are read into it and normalised,
      // because SetGeorefUnits copies the units back from a stored record.
      DecodeGeosys(tokens[1], record.geosys);
      ProjParms2Info(tokens[6], &record);
      ProjNormalize(&record);
      SetGeorefUnits(georef, tokens[1], &record);
    } else {
      SetGeorefUnits(georef, tokens[1], nullptr);
    }
    // The text has the order X0, Y0, A, E but the call takes X0, A, Y0, E, hence tokens 2, 4, 3,
    // 5. The system and the transform are announced separately, so one line can cause two events.
    GeorefSetIfChanged(georef, ScanDouble(tokens[2], 0), ScanDouble(tokens[4], 0), ScanDouble(tokens[3], 0),
                       ScanDouble(tokens[5], 0), 1);
    result = 1;
  }
  DestroyStringList(tokens);
  return result;
}

void EncodeCoordinate(int kind, double x, double y, int flags, char* xText, char* xLabel, char* yText, char* yLabel) {
  // The preference is read on the first call only.
  static int precision = -1;
  // Starts at -1, which differs from the counter's initial 0. Each later ResetCoordinatePrecision
  // makes the values differ again, and the next call reads the preference anew.
  static int readAt = -1;
  if (readAt != gPrecisionReset) {
    readAt = gPrecisionReset;
    precision = -1;
  }
  if (precision < 0) {
    // Three decimals apply when the preference is missing or empty.
    precision = 3;
    if (const char* value = WPrefFetch("MPrecision"); value && *value) {
      precision = std::atoi(value);
      Debug("<EncodeCoordinate Precision=%d>\n", precision);
    }
  }
  char xl[8] = "", yl[8] = "";
  // Without a system, or after a reset, texts and labels are all empty.
  if (kind == -1 || kind == 0) {
    xText[0] = yText[0] = '\0';
  } else if (kind == kPixel) {
    Label("@@P", xl);
    Label("@@L", yl);
    // Rounding up turns a position inside a pixel into the pixel's number counted from 1: 10.2
    // lies in pixel 11.
    if (flags & 1) {
      std::sprintf(xText, "%d", static_cast<int>(std::ceil(x)));
      std::sprintf(yText, "%d", static_cast<int>(std::ceil(y)));
    } else {
      std::sprintf(xText, "%.3f", x);
      std::sprintf(yText, "%.3f", y);
    }
  } else if (kind == kLongLat) {
    Label("@@Long", xl);
    Label("@@Lat", yl);
    // The flags are tested in the order 1, 4, 8, so the lower one wins when several are set.
    if (flags & 1) {
      std::sprintf(xText, "%.3fD", x);
      std::sprintf(yText, "%.3fD", y);
    } else if (flags & 4) {
      char dms[32];
      DecToDMS(x, 5, dms);
      // The hemisphere letter is taken from position 14 before the text is cut after 12
      // characters; it becomes the label, replacing the translated one.
      xl[0] = dms[14];
      xl[1] = '\0';
      dms[12] = '\0';
      std::strcpy(xText, dms);
      DecToDMS(y, 2, dms);
      yl[0] = dms[14];
      yl[1] = '\0';
      dms[12] = '\0';
      std::strcpy(yText, dms);
    } else if (flags & 8) {
      DecToDMS(x, 6, xText);
      DecToDMS(y, 3, yText);
    } else {
      DecToDMS(x, 5, xText);
      DecToDMS(y, 2, yText);
    }
  } else {
    Label("@@E", xl);
    Label("@@N", yl);
    char format[16];
    // The preference applies to the full form only; flags 1 and 4 fix three decimals.
    if (flags & (1 | 4))
      std::strcpy(format, "%.3f");
    else
      std::snprintf(format, sizeof(format), "%%.%df", precision);
    std::snprintf(xText, 32, format, x);
    std::snprintf(yText, 32, format, y);
  }
  // With flag 2 the labels go into the texts and the label outputs are not written; without it
  // each label pointer may be null.
  if (flags & 2) {
    std::strcat(xText, xl);
    std::strcat(yText, yl);
  } else {
    if (xLabel) std::strcpy(xLabel, xl);
    if (yLabel) std::strcpy(yLabel, yl);
  }
}

int DecodeCoordinate(int kind, const char* xText, const char* yText, double* x, double* y) {
  // Outputs with a text are zeroed first, so an unreadable text leaves 0. A null text leaves its
  // output alone, which allows reading one coordinate by itself.
  if (xText) *x = 0;
  if (yText) *y = 0;
  if ((!xText || !*xText) && (!yText || !*yText)) return 0;
  int result = 1;
  auto scan = [&](const char* text, double* out, int wanted) {
    if (!text) return;
    double value = 0;
    if (kind == kLongLat) {
      // The answer's bits tell which axis the text can stand for: 2 is required for x and 1 for y,
      // so a text fit for the other axis alone is refused.
      if (!(DMSToDec(text, &value) & wanted)) {
        result = 0;
        return;
      }
    } else {
      char rest;
      // The extra character detects trailing text: "12.5 " converts one item and is accepted,
      // "12.5 m" converts two and is refused. An empty text converts none and is refused as well.
      if (std::sscanf(text, "%lf %c", &value, &rest) != 1) {
        result = 0;
        return;
      }
    }
    *out = value;
  };
  // Both texts are read even if the first fails, so a good y is delivered although the answer is
  // 0.
  scan(xText, x, 2);
  scan(yText, y, 1);
  return result;
}

// The result carries the system alone, with the default transform, and comes from CreateGeoref, so
// SendDestroy disposes of it.
Georef_t* LongLatGeorefOf(const Georef_t* georef) {
  ProjInfo_t out;
  InitProjInfo(&out, 0);
  if (!LongLatProjInfo(georef->units, georef->projection, &out)) return nullptr;
  Georef_t* longLat = CreateGeoref();
  SetGeorefUnits(longLat, nullptr, &out);
  return longLat;
}

void DataToGeoref(const Georef_t* georef, double pixel, double line, double* x, double* y) {
  const double* t = georef->transform;
  if (x) *x = t[Georef_t::A] * pixel + t[Georef_t::B] * line + t[Georef_t::X0];
  if (y) *y = t[Georef_t::D] * pixel + t[Georef_t::E] * line + t[Georef_t::Y0];
}

void Georef_t::SetRotation(double angle, double cx, double cy) {
  // Compared in radians as GetRotation gives them; a difference below 1e-9 neither changes the
  // transform nor sends an event.
  const double current = GetRotation();
  if (std::fabs(angle - current) < 1e-9) return;
  TYRNAffineTransform temp(nullptr, "Temp", transform[A], transform[B], transform[X0], transform[D], transform[E],
                           transform[Y0]);
  // The rendering library turns the other way round: undo the present
  // turn, then turn by the requested angle, both about the centre.
  temp.Rotate(current, cx, cy);
  temp.Rotate(-angle, cx, cy);
  temp.GetTransform(&transform[A], &transform[B], &transform[X0], &transform[D], &transform[E], &transform[Y0]);
  Announce(this);
}

int WriteGeorefToFile(FILE* file, const Georef_t* georef) {
  if (!georef || !file) return 0;
  // What the file holds is read first, and an equal georeferencing counts as success without a
  // write.
  Georef_t current;
  CreateGeorefFromFile(file, 0, &current);
  if (GeorefsEqual(&current, georef)) return 1;
  int ok = 0;
  IMPTrapCallBody([&] {
    if (georef->projection) {
      // The placement goes into a copy, as the georeferencing is const here and its stored record
      // may lag behind the transform.
      ProjInfo_t record = *georef->projection;
      WriteAffine(georef, &record);
      GDBProjectionIO(file, 1, &record);
    } else {
      char units[32];
      // An empty units text is written as "PIXEL", the same name CreateGeorefFromFile falls back
      // to.
      std::snprintf(units, sizeof units, "%s", georef->units[0] ? georef->units : "PIXEL");
      double x0 = georef->transform[Georef_t::X0], a = georef->transform[Georef_t::A];
      double y0 = georef->transform[Georef_t::Y0], e = georef->transform[Georef_t::E];
      GDBGeorefIO(file, 1, units, &x0, &a, &y0, &e);
    }
    GDBSync(file);
    // Reached only when both the write and the sync came back, so a failure trapped in either
    // returns 0.
    ok = 1;
  });
  return ok;
}

void ReadVectorGeoref(FILE* file, int segment, Georef_t* georef) {
  if (!georef) return;
  // Dropped before the new units are set: SetGeorefUnits without a record would otherwise keep the
  // parameters of an old record of the same kind.
  delete georef->projection;
  georef->projection = nullptr;
  GDBVecInfo info{};
  if (!GDBVectorInfo(file, 0, segment, &info)) return;
  // Forces a terminator, so that the text ends within its field before it is read as a string.
  info.geosys[sizeof(info.geosys) - 1] = '\0';
  SetGeorefUnits(georef, info.geosys, nullptr);
  // The segment supplies a text only, so parameters have to come from the file's record. That is
  // used if its system agrees with the segment's; otherwise the defaults made by SetGeorefUnits
  // remain.
  if (RequiresProjInfo(georef->kind)) {
    ProjInfo_t record;
    InitProjInfo(&record, 0);
    if (GDBProjectionIO(file, 0, &record) && GeosysCompatible(record.geosys, georef->units))
      SetGeorefUnits(georef, info.geosys, &record);
    else
      Debug("Georeferencing system mismatch between vectors and file\n");
  }
  // Sent in addition to the events of SetGeorefUnits, which stays silent when it finds nothing to
  // change.
  Announce(georef);
}

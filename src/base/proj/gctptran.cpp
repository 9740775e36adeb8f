// Coordinate transformation between any two systems. The decisions taken
// for a pair of systems (projectable, one engine call or the road through
// geographic coordinates, earth models) are kept in a small cache, since
// callers move thousands of points between the same pair in a row.
#include "base/proj/gctptran.h"

#include <strings.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/proj/addproj.h"
#include "base/proj/datumshift.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctpengine.h"
#include "base/proj/gctpquick.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/spcszones.h"
#include "base/proj/userproj.h"

namespace {

const int kCacheSize = 7;

// The fields of a record that define a system for the cache: the name,
// the parameters, the Landsat numbers and the affine placement.
struct SystemKey {
  char name[16];
  double parms[15];
  int32_t lsat, path;
  double place[4];
};
static_assert(sizeof(SystemKey) == 176, "no padding: keys are compared bytewise");

SystemKey KeyOf(const ProjInfo_t* r) {
  SystemKey k;
  memset(&k, 0, sizeof(k));
  memcpy(k.name, r->geosys, 16);
  memcpy(k.parms, r->parms, sizeof(k.parms));
  k.lsat = r->lsat_number;
  k.path = r->path_number;
  k.place[0] = r->ul_x;
  k.place[1] = r->ul_y;
  k.place[2] = r->pixel_x;
  k.place[3] = r->pixel_y;
  return k;
}

uint32_t LittleEndianWord(const char* p) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

uint32_t Halves(double v) {
  uint64_t bits;
  memcpy(&bits, &v, 8);
  return (uint32_t)bits ^ (uint32_t)(bits >> 32);
}

// Exclusive-or of the 44 words of the key.
uint32_t HashOf(const SystemKey& k) {
  uint32_t h = 0;
  for (int i = 0; i < 4; i++) h ^= LittleEndianWord(k.name + 4 * i);
  for (double p : k.parms) h ^= Halves(p);
  h ^= (uint32_t)k.lsat ^ (uint32_t)k.path;
  for (double p : k.place) h ^= Halves(p);
  return h;
}

// The engine refuses zone numbers of 60 and below as set-up keys, so a
// hash that falls there is moved above them.
int EngineZoneOf(uint32_t hash) {
  int zone = (int)(hash & 0x7fffffffu);
  return zone <= 60 ? zone + 61 : zone;
}

struct GCTPTransformCacheEntry {
  GCTPTransformCacheEntry* next;
  uint32_t sourceHash, targetHash;
  SystemKey sourceKey, targetKey;
  int sourceCode, targetCode;
  int projectable;
  int direct;
  int datumDiffers;
  char sourceEarth[5], targetEarth[5];
  ProjInfo_t sourceGeo, targetGeo;
  DatumShiftPair datums;
};

GCTPTransformCacheEntry* gCache = nullptr;
// The entry used last: callers move their points between one pair in a
// row, so it is tried first, against the records themselves, and the usual
// call neither builds keys nor hashes them.
GCTPTransformCacheEntry* gLast = nullptr;
bool gExitRegistered = false;

void BuildGeographic(ProjInfo_t* geo, const char* earth) {
  char text[32];
  snprintf(text, sizeof(text), "LONG/LAT    %4s", earth);
  InitProjInfo(geo, 0);
  Geosys2ProjInfo(geo, text, 0, 0, 1, 1);
}

// Entries are matched on the whole of both keys; the hashes only make the
// walk cheap.
GCTPTransformCacheEntry* FindEntry(uint32_t sh, uint32_t th, const SystemKey& sk, const SystemKey& tk) {
  for (GCTPTransformCacheEntry* e = gCache; e; e = e->next)
    if (e->sourceHash == sh && e->targetHash == th && memcmp(&e->sourceKey, &sk, sizeof(sk)) == 0 &&
        memcmp(&e->targetKey, &tk, sizeof(tk)) == 0)
      return e;
  return nullptr;
}

GCTPTransformCacheEntry* CreateEntry(ProjInfo_t* source, ProjInfo_t* target, uint32_t sh, uint32_t th,
                                     const SystemKey& sk, const SystemKey& tk) {
  DebugOver(2, "<Init new GCTPTransform():%s to %s>\n", source->geosys, target->geosys);
  if (!gExitRegistered) {
    gExitRegistered = true;
    IMPAtExit(FreeGCTPTransformCache);
  }
  auto* e = new GCTPTransformCacheEntry();
  e->next = gCache;
  gCache = e;
  e->sourceHash = sh;
  e->targetHash = th;
  e->sourceKey = sk;
  e->targetKey = tk;

  ProjNormalize(source);
  ProjNormalize(target);
  e->projectable = IsProjectable(nullptr, source) && IsProjectable(nullptr, target);
  e->sourceCode = DecodeGeosys(source->geosys, source->geosys);
  e->targetCode = DecodeGeosys(target->geosys, target->geosys);
  GetEarthModel(source->geosys, e->sourceEarth);
  GetEarthModel(target->geosys, e->targetEarth);
  e->datumDiffers = strcasecmp(e->sourceEarth, e->targetEarth) != 0;
  BuildGeographic(&e->sourceGeo, e->sourceEarth);
  BuildGeographic(&e->targetGeo, e->targetEarth);
  e->direct = !e->datumDiffers && !AddProjTransformFor(e->sourceCode) && !AddProjTransformFor(e->targetCode);

  // Entries never move, so the eighth is always the oldest created.
  GCTPTransformCacheEntry* last = e;
  for (int i = 1; i < kCacheSize && last; i++) last = last->next;
  if (last && last->next) {
    delete last->next;
    last->next = nullptr;
  }
  return e;
}

// Bytewise equality of whole words, without a library call per field.
template <size_t N>
bool SameWords(const void* a, const void* b) {
  static_assert(N % 8 == 0, "whole words");
  uint64_t differ = 0;
  for (size_t i = 0; i < N; i += 8) {
    uint64_t x, y;
    memcpy(&x, static_cast<const char*>(a) + i, 8);
    memcpy(&y, static_cast<const char*>(b) + i, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

// Whether a record holds the system of a key, compared as the keys are.
bool Matches(const ProjInfo_t* r, const SystemKey& k) {
  const double place[4] = {r->ul_x, r->ul_y, r->pixel_x, r->pixel_y};
  return SameWords<sizeof(k.name)>(r->geosys, k.name) && SameWords<sizeof(k.parms)>(r->parms, k.parms) &&
         r->lsat_number == k.lsat && r->path_number == k.path && SameWords<sizeof(place)>(place, k.place);
}

// `created` tells whether the entry was made now, which normalises the
// records: they may no longer match its keys.
GCTPTransformCacheEntry* EntryFor(ProjInfo_t* source, ProjInfo_t* target, bool* created = nullptr) {
  GCTPTransformCacheEntry* e = gLast;
  if (e && Matches(source, e->sourceKey) && Matches(target, e->targetKey)) return e;
  SystemKey sk = KeyOf(source), tk = KeyOf(target);
  uint32_t sh = HashOf(sk), th = HashOf(tk);
  e = FindEntry(sh, th, sk, tk);
  if (!e) {
    e = CreateEntry(source, target, sh, th, sk, tk);
    if (created) *created = true;
  }
  gLast = e;
  return e;
}

// Moves a point in place between a system of the given code and its
// geographic twin (either way round): our own code for our own projections,
// the engine for the rest.
int GeographicStep(int code, int setupKey, ProjInfo_t* from, ProjInfo_t* to, double* x, double* y) {
  if (AddProjTransform own = AddProjTransformFor(code)) return own(from, setupKey, *x, *y, to, x, y);
  return GCTPEngineTransform(from, setupKey, *x, *y, to, setupKey, x, y);
}

// Geographic points between the steps are in degrees; our own inverses
// may pass the pole by rounding.
void CheckGeographic(double lon, double lat) {
  if (!std::isfinite(lon)) GCTPOutOfRange(GCTPQuantity::kLongitude, lon);
  if (!(std::fabs(lat) <= 90 + 1e-7)) GCTPOutOfRange(GCTPQuantity::kLatitude, lat);
}

void CheckFinite(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) GCTPOutOfRange(GCTPQuantity::kCoordinate, std::isfinite(x) ? y : x);
}

bool Scales(double f) { return std::fabs(f) > 0.000001 && f != 1.0; }

// One engine call between two records, outside any trap of its own: an
// error unwinds to the caller's trap. Points of one run between the same
// records go through `run` when there is one.
int EngineStep(ProjInfo_t* from, int fromZone, double x, double y, ProjInfo_t* to, int toZone, double* outX,
               double* outY, GCTPEngineRun* run = nullptr) {
  // Completing a GCTP block changes the parameters a run keeps to.
  if (!(from->flags & 2) || !(to->flags & 2)) {
    if (run) *run = GCTPEngineRun();
    if (!(from->flags & 2)) ZYQ2GCTP(from);
    if (!(to->flags & 2)) ZYQ2GCTP(to);
  }
  int zin = from->gctp_sys == 1 || from->gctp_sys == 2 ? from->gctp_zone : fromZone;
  int zout = to->gctp_sys == 1 || to->gctp_sys == 2 ? to->gctp_zone : toZone;
  double in[2] = {x, y}, out[2] = {0, 0};
  int report = 1, listing = 1, flag = 0;
  if (run)
    run->Point(in, &from->gctp_sys, &zin, from->gctp_parms, &from->gctp_units, &from->gctp_datum, out, &to->gctp_sys,
               &zout, to->gctp_parms, &to->gctp_units, &flag);
  else
    GCTPEngine(in, &from->gctp_sys, &zin, from->gctp_parms, &from->gctp_units, &from->gctp_datum, &report, &listing,
               out, &to->gctp_sys, &zout, to->gctp_parms, &to->gctp_units, &flag);
  if (flag != 0) return 0;
  *outX = out[0];
  *outY = out[1];
  return 1;
}

// With a run (a caller's trap around a run of points, where a trapped
// error fails the point it comes from), the direct engine call needs no
// trap of its own and goes through the run; without one the engine call
// keeps its trap, and its failure is the point's.
struct PointRun {
  GCTPEngineRun engine;
  GCTPTransformCacheEntry* entry = nullptr;
  // The records matched the entry's keys at the last point and nothing has
  // changed them since, so the next point's look-up would find it again.
  bool settled = false;
};

int Transform(ProjInfo_t* source, double x, double y, ProjInfo_t* target, double* outX, double* outY,
              PointRun* run = nullptr) {
  if (Scales(source->units_factor)) {
    x *= source->units_factor;
    y *= source->units_factor;
  }
  GCTPTransformCacheEntry* e = nullptr;
  if (run && run->settled && run->entry == gLast) {
    e = run->entry;
  } else {
    bool created = false;
    e = EntryFor(source, target, &created);
    // Another entry may come from records normalised on the way.
    if (run && run->entry != e) {
      run->engine = GCTPEngineRun();
      run->entry = e;
    }
    // Only the engine call of the direct road is known to leave the records
    // as they are.
    if (run) run->settled = !created && e->direct;
  }
  if (!e->projectable) return 0;
  if (e->sourceCode == 3)
    CheckGeographic(x, y);
  else
    CheckFinite(x, y);
  const int sz = EngineZoneOf(e->sourceHash), tz = EngineZoneOf(e->targetHash);

  int r = 1;
  double px = x, py = y;
  if (e->direct) {
    if (run && (!(source->flags & 2) || !(target->flags & 2))) run->settled = false;  // blocks completed below
    r = run ? EngineStep(source, sz, x, y, target, tz, &px, &py, &run->engine)
            : GCTPEngineTransform(source, sz, x, y, target, tz, &px, &py);
  } else {
    if (e->sourceCode != 3) r = GeographicStep(e->sourceCode, sz, source, &e->sourceGeo, &px, &py);
    if (e->datumDiffers && r == 1) {
      double h = 0;
      r = DatumShiftBetween(&e->datums, e->sourceGeo.geosys, px, py, 0, e->targetGeo.geosys, &px, &py, &h);
    }
    if (r == 1) CheckGeographic(px, py);
    if (e->targetCode != 3 && r == 1) r = GeographicStep(e->targetCode, tz, &e->targetGeo, target, &px, &py);
  }
  if (r == 1) CheckFinite(px, py);
  if (Scales(target->units_factor)) {
    px /= target->units_factor;
    py /= target->units_factor;
  }
  *outX = px;
  *outY = py;
  return r;
}

const double kLargest = std::numeric_limits<double>::max();

// The points from the first on that the run can hand to the engine in one
// go, converted as Transform would convert each after the run's last point:
// the number done. None unless the last point settled the run on the
// direct road from geographic coordinates with complete GCTP blocks, into
// a projection the engine computes in batches.
int QuickRun(ProjInfo_t* source, ProjInfo_t* target, double* xs, double* ys, int count, PointRun* run,
             unsigned char* failed) {
  GCTPTransformCacheEntry* e = run->entry;
  if (!run->settled || e != gLast || !e->projectable || !e->direct || e->sourceCode != 3 || !(source->flags & 2) ||
      !(target->flags & 2))
    return 0;
  const bool scaleIn = Scales(source->units_factor), scaleOut = Scales(target->units_factor);
  const double inFactor = source->units_factor, outFactor = target->units_factor;
  const int zin = source->gctp_sys == 1 || source->gctp_sys == 2 ? source->gctp_zone : EngineZoneOf(e->sourceHash);
  const int zout = target->gctp_sys == 1 || target->gctp_sys == 2 ? target->gctp_zone : EngineZoneOf(e->targetHash);
  if (!run->engine.GoesQuick(&source->gctp_sys, &zin, source->gctp_parms, &source->gctp_units, &source->gctp_datum,
                             &target->gctp_sys, &zout, target->gctp_parms, &target->gctp_units))
    return 0;
  // Batches grow from a few points, so that points the engine leaves to
  // the one-by-one road (beyond the quick formulas' reach) cost little.
  const int kBatch = 256;
  double lon[kBatch], lat[kBatch], px[kBatch], py[kBatch];
  int done = 0, batch = 8;
  while (done < count) {
    const int most = count - done < batch ? count - done : batch;
    batch = batch < kBatch ? 2 * batch : kBatch;
    // The points that CheckGeographic passes, up to the first it reports
    // (the checks of a batch first, without a branch per point).
    for (int k = 0; k < most; ++k) {
      lon[k] = scaleIn ? xs[done + k] * inFactor : xs[done + k];
      lat[k] = scaleIn ? ys[done + k] * inFactor : ys[done + k];
    }
    int n = most;
    if (GCTPAnyBeyond(lon, most, kLargest) || GCTPAnyBeyond(lat, most, 90 + 1e-7))
      for (n = 0; n < most; ++n)
        if (!std::isfinite(lon[n]) || !(std::fabs(lat[n]) <= 90 + 1e-7)) break;
    const int converted = run->engine.GeographicToQuick(
        lon, lat, n, px, py, &source->gctp_sys, &zin, source->gctp_parms, &source->gctp_units, &source->gctp_datum,
        &target->gctp_sys, &zout, target->gctp_parms, &target->gctp_units);
    // CheckFinite would report a point without a number.
    int k = 0;
    if (GCTPAnyBeyond(px, converted, kLargest) || GCTPAnyBeyond(py, converted, kLargest))
      while (k < converted && std::isfinite(px[k]) && std::isfinite(py[k])) ++k;
    else
      k = converted;
    for (int j = 0; j < k; ++j) {
      double x = px[j], y = py[j];
      if (scaleOut) {
        x /= outFactor;
        y /= outFactor;
      }
      xs[done + j] = x;
      ys[done + j] = y;
      failed[done + j] = 0;
    }
    done += k;
    if (k < most) break;
  }
  return done;
}

}  // namespace

int GCTPTransform(ProjInfo_t* source, double x, double y, ProjInfo_t* target, double* outX, double* outY) {
  int result = 0;
  if (!IMPTrap([&] { result = Transform(source, x, y, target, outX, outY); })) return 0;
  return result;
}

int GCTPTransformPoints(ProjInfo_t* source, ProjInfo_t* target, double* xs, double* ys, int count,
                        unsigned char* failed) {
  int failures = 0;
  // One trap for a run of points rather than two per point: a trapped
  // error ends the run at its point, which fails, and the next run starts
  // after it.
  int i = 0;
  while (i < count) {
    if (IMPTrap([&] {
          PointRun run;
          for (; i < count; ++i) {
            i += QuickRun(source, target, xs + i, ys + i, count - i, &run, failed + i);
            if (i == count) break;
            double x = 0, y = 0;
            const bool ok = Transform(source, xs[i], ys[i], target, &x, &y, &run) == 1;
            failed[i] = !ok;
            if (!ok) {
              ++failures;
              continue;
            }
            xs[i] = x;
            ys[i] = y;
          }
        }))
      break;
    failed[i++] = 1;
    ++failures;
  }
  return failures;
}

int GCTPSimpleTransform(const char* sourceGeosys, double x, double y, const char* targetGeosys, double* outX,
                        double* outY) {
  ProjInfo_t source, target;
  if (!Geosys2ProjInfo(&source, sourceGeosys, 0, 0, 1, 1)) return 0;
  if (!Geosys2ProjInfo(&target, targetGeosys, 0, 0, 1, 1)) return 0;
  return GCTPTransform(&source, x, y, &target, outX, outY);
}

int GCTPEngineTransform(ProjInfo_t* from, int fromZone, double x, double y, ProjInfo_t* to, int toZone, double* outX,
                        double* outY) {
  int ok = 0;
  if (!IMPTrap([&] { ok = EngineStep(from, fromZone, x, y, to, toZone, outX, outY); })) return 0;
  return ok;
}

void FreeGCTPTransformCache() {
  while (gCache) {
    GCTPTransformCacheEntry* next = gCache->next;
    delete gCache;
    gCache = next;
  }
  gLast = nullptr;
  FreeSPCSZoneLines();
}

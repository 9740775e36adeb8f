// Making georeferencing records from a projection, a GCP segment or an orbit segment (polynomial models fitted both
// ways), and the conversions between pixel and line and ground coordinates.
#include "base/gdbfrmts/imggeo/imggeo.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_orbits.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"

namespace {

// Builds records that tie pixel and line to ground coordinates, and converts points through them.
// A record's kind decides the method: 1 uses the origin and pixel size of a projection, while 2
// and 3 use a pair of polynomial models fitted from GCPs or from the corners and centre of an
// orbit segment. Both directions are fitted when the record is made, so a conversion just
// evaluates one model. The caller owns the finished record and gives it back through
// ImgGeoDeallocate.
constexpr int kFirstRead = 256;
// Larger than any GCP set a driver would hand over; bounds the retry.
constexpr int kMostPoints = 1 << 20;

// Frees a half-built record when an error unwinds through its making.
struct RecordOwner {
  ImgGeo* record = ImgGeoAllocate();
  ~RecordOwner() { ImgGeoDeallocate(record); }
  ImgGeo* Release() {
    ImgGeo* r = record;
    record = nullptr;
    return r;
  }
};

GCPPolyModel* NewModel() {
  auto* m = static_cast<GCPPolyModel*>(std::calloc(1, sizeof(GCPPolyModel)));
  return m;
}

// Buffers for one GCPBulk read: v[0] and v[1] hold the raw position, v[3] and v[4] the ground
// position. The fit does not use v[2] and v[5].
struct GCPArrays {
  char rawUnits[20], groundUnits[20], rawElev[20], groundElev[20];
  std::vector<int> ids;
  std::vector<double> v[6];
  void Resize(int n) {
    ids.assign(static_cast<size_t>(n), 0);
    for (auto& a : v) a.assign(static_cast<size_t>(n), 0.0);
  }
  // The points of the segment; 0 when none could be read.
  int Read(FILE* fp, int segment, int room) {
    Resize(room);
    int count = room;
    // Marks a read that never reached the segment's layer.
    rawUnits[0] = '\x01';
    groundUnits[0] = rawElev[0] = groundElev[0] = '\0';
    GDBGcpIO(fp, 0, 0, segment, &count, rawUnits, groundUnits, rawElev, groundElev, ids.data(), v[0].data(),
             v[1].data(), v[2].data(), v[3].data(), v[4].data(), v[5].data());
    // An untouched marker with a count that still fits means nothing was read. A count above the
    // room is passed on even so, since it tells the caller how much space to provide.
    if (rawUnits[0] == '\x01' && count <= room) return 0;
    return count;
  }
};

// Fits the same points twice with the roles swapped, so the two models are separate fits and not
// exact inverses of each other. The residuals are not kept.
void FitBothWays(ImgGeo* r, const char* groundUnits, double* gx, double* gy, const char* pixelUnits, double* px,
                 double* py, int n, int order) {
  double rmsX, rmsY;
  GCPRegression2(r->to_pixel, groundUnits, gx, gy, pixelUnits, px, py, n, &order, 0, &rmsX, &rmsY);
  GCPRegression2(r->to_ground, pixelUnits, px, py, groundUnits, gx, gy, n, &order, 0, &rmsX, &rmsY);
}

}  // namespace

ImgGeo* ImgGeoAllocate() {
  // Zeroed memory leaves the model and ephemeris pointers null, so a record can be deallocated at
  // whatever stage its making stops.
  auto* r = static_cast<ImgGeo*>(std::calloc(1, sizeof(ImgGeo)));
  if (r) InitProjInfo(&r->proj, 0);
  return r;
}

void ImgGeoDeallocate(ImgGeo* r) {
  if (!r) return;
  std::free(r->to_pixel);
  std::free(r->to_ground);
  // The ephemeris contents are freed before the structure that points to them.
  if (r->ephemeris) {
    IDBSatEphemerisFree(r->ephemeris);
    std::free(r->ephemeris);
  }
  std::free(r);
}

ImgGeo* ImgGeoFromProjection(const ProjInfo_t* projection) {
  ImgGeo* r = ImgGeoAllocate();
  r->kind = 1;
  // Without a projection the record keeps the defaults set by ImgGeoAllocate.
  if (projection) r->proj = *projection;
  return r;
}

ImgGeo* ImgGeoFromGCPs(FILE* fp, int segment, int tag) {
  RecordOwner owner;
  ImgGeo* r = owner.record;
  r->kind = 2;
  r->tag = tag;
  r->to_pixel = NewModel();
  r->to_ground = NewModel();

  // A segment of more points than the first arrays hold answers its size
  // and fills nothing: read again with room for all.
  GCPArrays a;
  int n = a.Read(fp, segment, kFirstRead);
  // A segment of 300 points answers 300 to the first read with room for 256, and is read again
  // with room for 300. If the second answer is larger still, the arrays were not filled, and n
  // becomes 0 so that the check below rejects it.
  if (n > kFirstRead) {
    if (n > kMostPoints) IMPErrInt(11, IMP_ERROR, "count", n, -1);
    const int room = n;
    n = a.Read(fp, segment, room);
    if (n > room) n = 0;
  }
  const char* fileName = fp2filename(fp);
  if (n < 2)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@_SEG_On_FLN_Has_NUM_gcp:GCP segment %d on file %s\nhas %d GCPs, but we need at least 2 to "
                       "define\na polynomial transformation model."),
             segment, fileName ? fileName : "", n);
  // Both unit strings are ended by force before being compared, printed or parsed as text.
  a.rawUnits[19] = a.groundUnits[19] = '\0';
  if (std::strncmp(a.rawUnits, "PIX", 3) != 0)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@_SEG_On_FLN_HaveNotRawUnitBut_UNIT_:GCP segment %d on file %s\ndoesn't have a raw unit "
                       "type of PIXEL.  Instead it\nhas a raw unit type of %s."),
             segment, fileName ? fileName : "", a.rawUnits);
  Geosys2ProjInfo(&r->proj, a.groundUnits, 0, 0, 1.0, 1.0);
  // Ground positions go in first and raw ones second, and the polynomial order is 2.
  FitBothWays(r, a.groundUnits, a.v[3].data(), a.v[4].data(), a.rawUnits, a.v[0].data(), a.v[1].data(), n, 2);
  return owner.Release();
}

ImgGeo* ImgGeoFromOrbit(FILE* fp, int segment) {
  RecordOwner owner;
  ImgGeo* r = owner.record;
  r->kind = 3;
  r->tag = -2;
  r->to_pixel = NewModel();
  r->to_ground = NewModel();
  r->ephemeris = static_cast<GDBSatEphemeris*>(std::calloc(1, sizeof(GDBSatEphemeris)));
  IDBSatEphemerisIO(fp, 0, segment, r->ephemeris);
  const GDBSatEphemeris* e = r->ephemeris;

  // The unit text is copied and ended here, so the lookup of the earth model cannot run past the
  // field.
  char mapUnits[sizeof e->MapUnit];
  std::memcpy(mapUnits, e->MapUnit, sizeof mapUnits);
  mapUnits[sizeof mapUnits - 1] = '\0';
  char earth[8] = {};
  GetEarthModel(mapUnits, earth);
  char geosys[32];
  std::snprintf(geosys, sizeof geosys, "LONG %s", earth);
  Geosys2ProjInfo(&r->proj, geosys, 0, 0, 1.0, 1.0);

  // The four arrays must list the points in the same order: upper left, upper right, lower right,
  // lower left, centre. Longitude serves as x and latitude as y in the first-order fit.
  double pixel[5] = {e->XUL, e->XUR, e->XLR, e->XLL, e->XCentre};
  double line[5] = {e->YUL, e->YUR, e->YLR, e->YLL, e->YCentre};
  double lon[5] = {e->LongUL, e->LongUR, e->LongLR, e->LongLL, e->LongCentreDeg};
  double lat[5] = {e->LatUL, e->LatUR, e->LatLR, e->LatLL, e->LatCentreDeg};
  FitBothWays(r, geosys, lon, lat, "PIXEL", pixel, line, 5, 1);
  return owner.Release();
}

void ImgGeoGetProjection(const ImgGeo* r, ProjInfo_t* projection) {
  if (r && projection) *projection = r->proj;
}

namespace {

// One conversion of either direction: the placement of kind 1 (ground =
// pixel * size + corner) forward or back, or the model of kinds 2 and 3.
int Convert(const ImgGeo* r, bool toPixel, double a, double b, double* outA, double* outB, int* status) {
  *outA = *outB = 0.0;
  // The outputs are already zero at this point, so a null record or an unknown kind returns 0 with
  // defined results.
  if (status) *status = 0;
  if (!r) return 0;
  switch (r->kind) {
    case 1:
      // With a corner of 500000 and a pixel size of 30, pixel 10 gives 10 * 30 + 500000 = 500300,
      // and going back gives (500300 - 500000) / 30 = 10. The way to pixels divides, so neither
      // pixel size may be 0.
      if (toPixel) {
        *outA = (a - r->proj.ul_x) / r->proj.pixel_x;
        *outB = (b - r->proj.ul_y) / r->proj.pixel_y;
      } else {
        *outA = a * r->proj.pixel_x + r->proj.ul_x;
        *outB = b * r->proj.pixel_y + r->proj.ul_y;
      }
      return 1;
    case 2:
    case 3:
      GCPTransform(toPixel ? r->to_pixel : r->to_ground, a, b, outA, outB);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// The unnamed argument, like the one in ImgGeoFromPixel, has no effect on the result.
int ImgGeoToPixel(const ImgGeo* r, double x, double y, double, double* pixel, double* line, int* status) {
  return Convert(r, true, x, y, pixel, line, status);
}

int ImgGeoFromPixel(const ImgGeo* r, double pixel, double line, double, double* x, double* y, int* status) {
  return Convert(r, false, pixel, line, x, y, status);
}

// The dispatch of the projections computed by our own code, and the steps
// every one of them takes first.
#include "base/proj/addproj.h"

#include <strings.h>
#include <cstring>

#include "base/proj/addprojcommon.h"
#include "base/proj/datum.h"
#include "base/proj/gctpengine.h"
#include "base/proj/projinfo.h"

// Works out the direction, parameter record and ellipsoid axes of a call, tells whether constants
// kept from an earlier call still apply, and picks a transform by its code. AddProjBegin has to
// run before AddProjNeedsSetUp, which compares the axes it filled in. The state that outlives a
// call is the caller's AddProjSetUp.
bool AddProjBegin(const char* keyword, const ProjInfo_t* from, const ProjInfo_t* to, const ProjInfo_t* earth,
                  AddProjCall* call) {
  // Just the keyword's length is compared, so text after it in geosys is ignored; if both records
  // name the projection, the call counts as an inverse.
  call->inverse = strncasecmp(from->geosys, keyword, strlen(keyword)) == 0;
  call->projected = call->inverse ? from : to;
  int spheroid = -1;
  if (!GetEllipsoidData((earth ? earth : from)->geosys, &spheroid, &call->a, &call->b)) return false;
  // GCTP's own axes for its spheroids, so that both engines agree.
  if (spheroid >= 0 && spheroid <= 19) GCTPSpheroidAxes(spheroid, &call->a, &call->b);
  return true;
}

bool AddProjNeedsSetUp(AddProjSetUp* last, const ProjInfo_t* record, const AddProjCall& call) {
  // ready is tested first because the other fields hold nothing before the first set-up.
  bool same = last->ready && last->lsat == record->lsat_number && last->path == record->path_number &&
              memcmp(last->earth, record->geosys + 12, 4) == 0 && last->a == call.a && last->b == call.b;
  for (int i = 0; same && i < 15; i++) same = last->parms[i] == record->parms[i];
  if (same) return false;
  // Recorded before the caller computes anything: the next call with equal values gets false, so
  // the caller must act on true at once.
  last->ready = true;
  memcpy(last->parms, record->parms, sizeof(last->parms));
  last->lsat = record->lsat_number;
  last->path = record->path_number;
  memcpy(last->earth, record->geosys + 12, 4);
  last->a = call.a;
  last->b = call.b;
  return true;
}

double AddProjRadians(double degrees) { return degrees * 0.005555555555555556 * 3.141592653589793; }

double AddProjDegrees(double radians) { return radians * 0.3183098861837907 * 180; }

AddProjTransform AddProjTransformFor(int code) {
  switch (code) {
    case 42:
      return GoodeTransform;
    case 45:
      return CassiniTransform;
    case 46:
      return RSOTransform;
    case 47:
      return KrovakTransform;
    case 48:
      return SGDOTransform;
    case 49:
      return LBSGTransform;
    case 50:
      return ISINTransform;
    case 51:
      return KrovakNegTransform;
    default:
      return nullptr;
  }
}

// The model-independent sensor conversions: each call handed to the
// satellite, orbital, rational function or airphoto model by its kind, and
// the pixel size of a model read from a file or given.
#include "base/geomodel/sensorconv.h"

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/satmodel.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/geomodel/rfmodel.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/geomodel/rtcspos.h"
#include "base/geomodel/srit.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/airphoto.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/projprm.h"

namespace {

// Gives callers one set of calls for four kinds of sensor model, choosing the routine by the kind
// and casting the untyped model pointer to match. GenImg2Geo and GenGeo2Img convert single points,
// and CalElev intersects the rays of two models of one kind. CheckImgRes works out a pixel size
// from a model it loads itself or is handed; where the model stores none, it sends two
// neighbouring pixels through GenImg2Geo and measures the step. Whatever it loads belongs to a
// local FileModels, which frees it on leaving.
void UnknownModel() { IMPError(11, IMP_ERROR, "%s", NLSLookup("@ErrorUnknownModel:Error! Unknown Model.")); }

// A projection record from a georeferencing text; error 11 naming what when
// it cannot be built.
void ProjectionOf(const char* text, const char* what, ProjInfo_t* info) {
  char canonical[32] = {};
  DecodeGeosys(text, canonical);
  InitProjInfo(info, 0);
  // The error shows the caller's own text, not the canonical form that failed to parse.
  if (!ProjPRMFile2Info(canonical, info)) IMPErrChar(11, IMP_ERROR, what, text);
}

// The models a file holds, freed with the owner.
struct FileModels {
  // CheckImgRes fills just the members its kind needs; the rest keep these empty defaults, which
  // the destructor relies on to tell what there is to free.
  FILE* fp = nullptr;
  SRITInfo srit{};
  // srit is held by value, so no null pointer can show whether it was read; this flag does.
  bool haveSrit = false;
  RTCSModel* rtcs = nullptr;
  GCPInfo* gcps = nullptr;
  RFInfo* rf = nullptr;
  APInfo* ap = nullptr;
  ~FileModels() {
    if (haveSrit) {
      // GDBSatEphemerisFree is followed by a free of the Orbit record itself, so the order
      // matters: the record must still exist when its contents are released.
      if (srit.Orbit) GDBSatEphemerisFree(srit.Orbit);
      std::free(srit.Orbit);
      std::free(srit.Projection);
      std::free(srit.DistanceChanges);
      std::free(srit.AttitudeChanges);
    }
    RTCSFreeModel(rtcs);
    if (gcps) IDBGcp2Free(gcps);
    RFDeallocate(rf);
    if (ap) GDBFreeAPInfo(ap);
    // The file is closed last, after the models read from it are gone.
    if (fp) GDBClose(fp);
  }
};

}  // namespace

// The kind must be the model's real type, since nothing checks the cast. Callers that care about
// failure should compare the answer with 1, because a non-zero answer is not always success. An
// unknown kind returns 0 and leaves x and y untouched.
int GenImg2Geo(int kind, void* model, double pixel, double line, double elevation, double* x, double* y) {
  switch (kind) {
    case SENSOR_AIRPHOTO:
      APImg2Geo(static_cast<const AirPhotoModel*>(model), pixel, line, elevation, x, y);
      return 1;
    case SENSOR_SRIT: {
      auto* m = static_cast<SRITInfo*>(model);
      // The direction is stored in the model itself and set again before each transform, so one
      // SRITInfo must not be used by two threads at once.
      m->direction = 1;
      SRITTransform(m, pixel, line, elevation, x, y);
      return 1;
    }
    case SENSOR_RTCS:
      return RTCSCalGeodeticPosition(static_cast<const RTCSModel*>(model), pixel, line, elevation, x, y);
    case SENSOR_RF: {
      // The rational function model starts from no estimate, whatever the
      // outputs held.
      *x = *y = -9999.0;
      // A local copy, because RFImg2Geo takes the height by pointer.
      double height = elevation;
      return RFImg2Geo(static_cast<const RFInfo*>(model), pixel, line, x, y, &height, nullptr, 0, 0);
    }
    default:
      return 0;
  }
}

int GenGeo2Img(int kind, void* model, double x, double y, double elevation, double* pixel, double* line) {
  switch (kind) {
    case SENSOR_AIRPHOTO:
      APGeo2Img(static_cast<const AirPhotoModel*>(model), x, y, elevation, pixel, line);
      return 1;
    case SENSOR_SRIT: {
      auto* m = static_cast<SRITInfo*>(model);
      // Set to 0 for ground to image, where GenImg2Geo sets 1; without it the transform would run
      // in whichever direction the last call left behind.
      m->direction = 0;
      SRITTransform(m, x, y, elevation, pixel, line);
      return 1;
    }
    case SENSOR_RTCS:
      // Can answer 0 for a ground point outside the image, while the other three kinds here always
      // answer 1.
      return RTCSGeo2Img(static_cast<const RTCSModel*>(model), x, y, elevation, pixel, line);
    case SENSOR_RF:
      RFGeo2Img(static_cast<const RFInfo*>(model), x, y, elevation, pixel, line);
      return 1;
    default:
      return 0;
  }
}

// Both models must be of the one kind given, and the left one goes first in each pair. The unnamed
// number is accepted and ignored. An unknown kind returns 0 with the outputs untouched.
int CalElev(int kind, void* leftModel, double leftPixel, double leftLine, void* rightModel, double rightPixel,
            double rightLine, double, double* x, double* y, double* elevation) {
  switch (kind) {
    case SENSOR_AIRPHOTO: {
      const AirPhotoModel* pair[2] = {static_cast<const AirPhotoModel*>(leftModel),
                                      static_cast<const AirPhotoModel*>(rightModel)};
      return APDetGeo(pair, leftPixel, leftLine, rightPixel, rightLine, x, y, elevation);
    }
    case SENSOR_SRIT: {
      const SRITInfo* pair[2] = {static_cast<const SRITInfo*>(leftModel), static_cast<const SRITInfo*>(rightModel)};
      return SRITDetGeo(pair, leftPixel, leftLine, rightPixel, rightLine, x, y, elevation);
    }
    case SENSOR_RTCS:
      return RTCSDetGeo(static_cast<const RTCSModel*>(leftModel), static_cast<const RTCSModel*>(rightModel), leftPixel,
                        leftLine, rightPixel, rightLine, x, y, elevation);
    case SENSOR_RF: {
      RFInfo* pair[2] = {static_cast<RFInfo*>(leftModel), static_cast<RFInfo*>(rightModel)};
      return RFDetGeo(pair, leftPixel, leftLine, rightPixel, rightLine, x, y, elevation);
    }
    default:
      return 0;
  }
}

double CheckImgRes(const char* fileName, int kind, int segment, void* model) {
  // Declared at the top because model may come to point into it; it has to outlive the
  // calculations in the second switch.
  FileModels file;
  int pixels = 0, lines = 0;
  struct stat st;
  // With a null or missing file name the caller's model is used; if the file exists, the model
  // read from it replaces that pointer.
  if (fileName && ::stat(fileName, &st) == 0) {
    if (kind < SENSOR_SRIT || kind > SENSOR_AIRPHOTO) UnknownModel();
    file.fp = GDBOpen(fileName, "r");
    if (!file.fp) IMPErrChar(3, IMP_ERROR, "File", fileName);
    int channels = 0;
    GDBSizeInfo(file.fp, &pixels, &lines, &channels);
    if (kind == SENSOR_SRIT) {
      // The flag is set only when the read succeeds, so the destructor does not free the parts of
      // a record that was never read.
      file.haveSrit = GDBSatModelIO(file.fp, 0, segment, &file.srit) != nullptr;
      if (!file.haveSrit) IMPError(imp_errno, IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
      model = &file.srit;
    } else if (kind == SENSOR_RTCS) {
      int gcpSegment = segment;
      // For this kind the segment argument names the ground control points, not a stored model;
      // the model is then fitted to them.
      file.gcps = IDBGcpIO2(file.fp, 0, 0, &gcpSegment, nullptr);
      // The orbit the model stands on is the file's own ORBIT segment.
      file.rtcs = RTCSGenModel(file.fp, IDBSegNext(file.fp, 160, 0), file.gcps);
      model = file.rtcs;
    } else if (kind == SENSOR_RF) {
      file.rf = GDBRFModelIO(file.fp, 0, segment, nullptr);
      if (!file.rf) IMPError(imp_errno, IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
      model = file.rf;
    } else {
      file.ap = GDBAPModelIO(file.fp, 0, segment, nullptr);
      if (!file.ap) IMPError(imp_errno, IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
      model = file.ap;
    }
  }
  switch (kind) {
    case SENSOR_SRIT: {
      const auto* m = static_cast<const SRITInfo*>(model);
      // A model without an orbit has no stored pixel size, and 0.0 tells the caller so.
      return m->Orbit ? m->Orbit->PixelRes : 0.0;
    }
    case SENSOR_RTCS:
      return static_cast<const RTCSModel*>(model)->pixelRes;
    case SENSOR_RF: {
      auto* m = static_cast<RFInfo*>(model);
      // An open file has already given the image size; otherwise the model's own size is used to
      // find the centre.
      if (!file.fp) {
        pixels = m->imagePixels;
        lines = m->imageLines;
      }
      const double elevation = m->parameters[4] - m->parameters[5];
      int zone = 0;
      char row = 'N';
      // The model's ground positions are in degrees, so they are converted to UTM, in the zone
      // found here, to give the pixel size in metres.
      UTMZone(m->parameters[0], m->parameters[2], &zone, &row);
      ProjInfo_t utm, lonLat;
      ProjectionOf(MkName("UTM %d %c E12", zone, row), "UTMunits", &utm);
      ProjectionOf("LON E12", "LONunits", &lonLat);
      double x[2] = {0, 0}, y[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        // Takes two neighbouring pixels at the image centre: for 1001 pixels, columns 500 and 501
        // on the same line.
        GenImg2Geo(SENSOR_RF, m, pixels / 2 + k, lines / 2, elevation, &x[k], &y[k]);
        GCTPTransform(&lonLat, x[k], y[k], &utm, &x[k], &y[k]);
      }
      // The larger of the two axis differences, not the straight distance: steps of 8 and 6 give
      // 8, not 10.
      return std::max(std::fabs(x[0] - x[1]), std::fabs(y[0] - y[1]));
    }
    case SENSOR_AIRPHOTO: {
      auto* m = static_cast<AirPhotoModel*>(model);
      if (!file.fp) {
        pixels = m->ints[0];
        lines = m->ints[1];
      }
      const double elevation = m->params[AP_REFERENCE_ELEVATION];
      double x[2] = {0, 0}, y[2] = {0, 0};
      // No projection step here, so the result is in the ground units of the airphoto model
      // itself.
      for (int k = 0; k < 2; ++k) GenImg2Geo(SENSOR_AIRPHOTO, m, pixels / 2 + k, lines / 2, elevation, &x[k], &y[k]);
      return std::max(std::fabs(x[0] - x[1]), std::fabs(y[0] - y[1]));
    }
    default:
      UnknownModel();
      return 0.0;
  }
}

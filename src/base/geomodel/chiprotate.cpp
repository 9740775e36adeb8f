// Chip rotation and scale: chip pixels to the ground through a UTM working
// system, the slopes of raw image and chip, and the resampling of a chip
// through the warper into a buffer.
#include "base/geomodel/chiprotate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/geomodel/warp.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/raster/scratchimage.h"

namespace {

// Brings a database chip to the orientation and pixel size of a raw image. HVCalcRotScalReq
// compares the slopes of the two outlines on the ground, taking the chip's corners from
// HVGetChipCoordinates, and answers a rotation and two scales. HVRotateScale takes such values,
// sizes the output from the turned corners and has the warper fill it through ToChip, which leads
// from an output pixel back to a chip pixel. Both run inside IMPTrap, so an error raised below
// them ends as their 0 or null answer.
const double kDegrees = 57.29577951308232;

// The slope of a quadrilateral (upper left, upper right, lower left, lower
// right, x and y each): the mean angle of its top and bottom edges; false
// when an edge is vertical.
bool Slope(const double* c, double* slope) {
  // The divisions below need edges with some extent in x. Angles are averaged, not slopes: edges
  // of slope 0 and 1 give (0 + 45) / 2 = 22.5 degrees, held in radians.
  if (c[2] == c[0] || c[6] == c[4]) return false;
  const double top = std::atan((c[3] - c[1]) / (c[2] - c[0]));
  const double bottom = std::atan((c[7] - c[5]) / (c[6] - c[4]));
  *slope = (top + bottom) / 2;
  return true;
}

// A chip in use, else error 177 naming "ChipId"; its pointer.
CDBChipPointer* ChipInUse(FILE* database, int chip) {
  CDBChipPointer** list = nullptr;
  CDBChipPointerIO(database, 0, nullptr, &list);
  // The list ends with a null pointer, so its length has to be counted before the index can be
  // tested.
  int count = 0;
  while (list && list[count]) ++count;
  if (chip < 0 || chip >= count || list[chip]->state == 'D') IMPErrInt(177, IMP_ERROR, "ChipId", chip, -1);
  return list[chip];
}

struct RotateTransform {
  double cosine, sine, xScale, yScale;
  double outWidth, outHeight, chipWidth, chipHeight;
};

// Centres map to centres; the offset from the output's centre is turned first, then divided by the
// scales. With no rotation, scales of 2, an output 200 wide and a chip 100 wide, u = 120 gives 20
// / 2 + 50 = 60.
void ToChip(void* data, double u, double v, double* x, double* y) {
  const RotateTransform& t = *static_cast<const RotateTransform*>(data);
  const double du = u - t.outWidth / 2, dv = v - t.outHeight / 2;
  *x = (du * t.cosine - dv * t.sine) / t.xScale + t.chipWidth / 2;
  *y = (dv * t.cosine + du * t.sine) / t.yScale + t.chipHeight / 2;
}

// Closes a data set when it goes.
struct OpenDataSet {
  FILE* fp;
  ~OpenDataSet() {
    if (fp) GDBClose(fp);
  }
};

}  // namespace

// The pixel sizes are applied in the working system, not to the degrees of pointer->x and y. The
// header's centreLongitude and centreLatitude serve here as the pixel position of that point: with
// 64 in both and pixels of 30, x = 74 adds 300 to the easting and y = 74 takes 300 off the
// northing, since lines grow downwards.
int HVGetChipCoordinates(const CDBChipPointer* pointer, const CDBChipHeader* header, double x, double y,
                         double* longitude, double* latitude) {
  // One byte longer than the 16 copied and zeroed first, so the text is terminated even when the
  // header's field is full.
  char geosys[17] = {};
  std::memcpy(geosys, header->projection, 16);
  char earth[8] = {};
  if (!GetEarthModel(geosys, earth)) earth[0] = '\0';
  std::string working = geosys;
  if (DecodeGeosys(geosys, nullptr) != 2) {
    int zone = 0;
    char row = 0;
    UTMZone(pointer->x, pointer->y, &zone, &row);
    char text[32];
    snprintf(text, sizeof text, "UTM %d %s", zone, earth);
    working = text;
  }
  char geographic[32];
  snprintf(geographic, sizeof geographic, "LONG/LAT %s", earth);
  double easting = 0, northing = 0;
  if (!GCTPSimpleTransform(geographic, pointer->x, pointer->y, working.c_str(), &easting, &northing)) return 0;
  easting += (x - header->centreLongitude) * pointer->pixelSizeX;
  northing -= (y - header->centreLatitude) * pointer->pixelSizeY;
  return GCTPSimpleTransform(working.c_str(), easting, northing, geographic, longitude, latitude);
}

int HVCalcRotScalReq(FILE* database, int chip, const double* rawCorners, double rawPixelWidth, double rawPixelHeight,
                     double angleTolerance, double scaleTolerance, double* rotation, double* xScale, double* yScale) {
  return IMPTrap([&] {
    const CDBChipPointer pointer = *ChipInUse(database, chip);
    CDBChipHeader header{};
    CDBChipHeaderIO(database, 0, chip, &header);
    double rawSlope = 0, chipSlope = 0;
    if (!Slope(rawCorners, &rawSlope))
      IMPError(11, IMP_ERROR, "%s", NLSLookup("@FailureToFindSlopeRawImage:Failure to find slope of raw image."));
    double corners[8];
    // The outer edges of the chip, 0 to width and 0 to height, in the corner order that Slope
    // expects.
    const double px[4] = {0, static_cast<double>(header.width), 0, static_cast<double>(header.width)};
    const double py[4] = {0, 0, static_cast<double>(header.height), static_cast<double>(header.height)};
    for (int k = 0; k < 4; ++k)
      if (!HVGetChipCoordinates(&pointer, &header, px[k], py[k], corners + 2 * k, corners + 2 * k + 1))
        IMPError(11, IMP_ERROR, "%s",
                 NLSLookup("@FailureToFindBoundOfImageChip:Failure to find bounds of image chip."));
    if (!Slope(corners, &chipSlope))
      IMPError(11, IMP_ERROR, "%s", NLSLookup("@FailureToFindSlopeImageChip:Failure to find slope of image chip."));
    // A turn of 0.1 radian is 5.73 degrees: a tolerance of 5 keeps it, a tolerance of 6 makes the
    // rotation 0.
    const double turn = rawSlope - chipSlope;
    *rotation = std::fabs(turn * kDegrees) > angleTolerance ? turn : 0.0;
    const float low = static_cast<float>(1 - scaleTolerance * 0.01),
                high = static_cast<float>(1 + scaleTolerance * 0.01);
    // With a tolerance of 10 the limits are 0.9 and 1.1: chip pixels of 20 over raw pixels of 10
    // keep the ratio 2, while 20 over 19 (1.05) becomes 1.
    auto scale = [&](double ratio) { return ratio < low || ratio > high ? ratio : 1.0; };
    *xScale = scale(pointer.pixelSizeX / rawPixelWidth);
    *yScale = scale(pointer.pixelSizeY / rawPixelHeight);
  });
}

void* HVRotateScale(FILE* database, int chip, const int* channels, int channelCount, double rotation, double xScale,
                    double yScale, WarpProgressFunc progress, int* type, CDBChipPointer* pointerOut,
                    CDBChipHeader* headerOut) {
  // Declared outside the trapped block so that the failure branch can free a buffer whose filling
  // raised an error.
  void* result = nullptr;
  const int asked = *type;
  const int ok = IMPTrap([&] {
    const CDBChipPointer pointer = *ChipInUse(database, chip);
    CDBChipHeader header{};
    CDBChipHeaderIO(database, 0, chip, &header);
    const double w = header.width, h = header.height;
    const double c = std::cos(rotation), s = std::sin(rotation);
    // The corners, taken about the chip's centre, give the output size: a 100 by 50 chip turned a
    // quarter with scales of 2 becomes 100 by 200. The box is the same for either sign of the
    // rotation.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const double x : {0.0, w})
      for (const double y : {0.0, h}) {
        const double X = ((x - w / 2) * c + (y - h / 2) * s) * xScale;
        const double Y = ((y - h / 2) * c - (x - w / 2) * s) * yScale;
        minX = std::min(minX, X), maxX = std::max(maxX, X);
        minY = std::min(minY, Y), maxY = std::max(maxY, Y);
      }
    const int W = static_cast<int>(std::lround(maxX - minX)), H = static_cast<int>(std::lround(maxY - minY));
    if (W < 1 || H < 1) IMPErrInt(11, IMP_ERROR, "xScale", W, -1);

    CDBGDBRegister();
    const std::string name = "CDB:" + std::string(fp2filename(database)) + " " + std::to_string(chip) + " 0";
    OpenDataSet source{GDBOpen(name.c_str(), "r")};
    if (!source.fp) IMPErrChar(177, IMP_ERROR, "ChipId", name.c_str());
    const int outType = asked == GDB_CHAN_32R || header.type != GDB_CHAN_8U ? GDB_CHAN_32R : GDB_CHAN_8U;
    ScratchImage out(W, H, channelCount, outType);

    // ToChip and the header's tie point below share this sine and cosine of the reversed angle; a
    // change of sign has to reach both.
    RotateTransform t{std::cos(-rotation), std::sin(-rotation), xScale, yScale, double(W), double(H), w, h};
    std::vector<int32_t> inChannels(channels, channels + channelCount), outChannels(channelCount);
    // The output channels are numbered from 1 in the order asked, so channels {3, 1} put chip
    // channel 3 first in each pixel of the buffer.
    for (int k = 0; k < channelCount; ++k) outChannels[k] = k + 1;
    WarpOptions o;
    InitWarpOptions(&o);
    o.inputFile = source.fp;
    o.outputFile = out.fp();
    o.channelCount = channelCount;
    o.inputChannels = inChannels.data();
    o.outputChannels = outChannels.data();
    o.resampling = 3;
    o.noDataValue = 0;
    // This points into o itself, so o must stay where it is until WarpImage returns; the same
    // holds for t below.
    o.noDataEnabled = &o.noDataValue;
    o.stripProgress = progress;
    o.transform = ToChip;
    o.transformData = &t;
    WarpImage(&o);

    const size_t samples = static_cast<size_t>(W) * H * channelCount;
    std::vector<int> all(outChannels.begin(), outChannels.end());
    if (outType == GDB_CHAN_8U) {
      result = std::calloc(samples, 1);
      GDBByteChanIO(out.fp(), 0, 0, 0, W, H, static_cast<uint8_t*>(result), W, H, channelCount, all.data());
    } else {
      result = std::calloc(samples, sizeof(float));
      GDBRealChanIO(out.fp(), 0, 0, 0, W, H, static_cast<float*>(result), W, H, channelCount, all.data());
    }
    *type = outType;
    if (pointerOut) {
      *pointerOut = pointer;
      // A scale of 2 turns pixels of 20 into pixels of 10, the raw image's size.
      pointerOut->pixelSizeX /= xScale;
      pointerOut->pixelSizeY /= yScale;
    }
    if (headerOut) {
      *headerOut = header;
      headerOut->channels = channelCount;
      headerOut->type = outType;
      headerOut->width = W;
      headerOut->height = H;
      // The tie pixel moves with the image. In a 100 wide chip with no rotation and a scale of 2,
      // pixel 60 lies 10 from the centre and lands at 20 + 100 = 120.
      const double dx = header.centreLongitude - w / 2, dy = header.centreLatitude - h / 2;
      headerOut->centreLongitude = (dx * t.cosine + dy * t.sine) * xScale + W / 2.0;
      headerOut->centreLatitude = (dy * t.cosine - dx * t.sine) * yScale + H / 2.0;
      headerOut->value = -rotation * kDegrees;
    }
  });
  if (!ok) {
    std::free(result);
    *type = 0;
    return nullptr;
  }
  return result;
}

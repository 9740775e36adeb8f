// Distance measures: half distances and traversal classes, the
// planimetric and DEM surface steps, and the multiplier and slope-aspect
// steps that remember their last answer.
#include "base/raster/ratdistance.h"

#include <cmath>

#include "base/render/objects/tyrnregistry.h"

// ------------------------------------------------------------- RATDistance

RATDistance::RATDistance(int width, int height, double pixelWidth, double pixelHeight, TYRNObject* parent,
                         const char* name)
    : RATImage(width, height, pixelWidth, pixelHeight, parent, name) {
  mcRegisterTYRNClass("RATDistance", "RATImage", nullptr);
  area_ = ImageRectStruct{0, 0, width_, height_};
  const double diagonal = std::sqrt(pixelWidth_ * pixelWidth_ + pixelHeight_ * pixelHeight_) / 2;
  for (int k = 0; k < 8; ++k) {
    // Odd directions are diagonal; 0 and 4 run along the pixel height, 2 and 6 along the width.
    // Pixels 10 by 10 give 5 for the even directions and about 7.07 for the odd ones.
    half_[k] = k % 2 ? diagonal : k % 4 == 0 ? pixelHeight_ / 2 : pixelWidth_ / 2;
    // Half the gap to the next direction. Reading k + 1 at k = 7 means degrees_ must hold a ninth
    // entry that closes the circle.
    halfAngle_[k] = (degrees_[k + 1] - degrees_[k]) / 2;
  }
}

// Fills table_[r][i] with the sector of aspect i counted from travel direction r, modulo 8: 0 is
// travel along the aspect, 4 against it, 2 and 6 across it. For r = 2 the count starts at 6, and
// two sectors further on it reaches 0.
void RATDistance::CalculateSlopeTraversals() {
  for (int r = 0; r < 8; ++r) {
    int a = (8 - r) % 8;
    int steps = 0;
    double boundary = degrees_[0] + halfAngle_[0];
    for (int i = 0; i < 360; ++i) {
      // At most one sector is passed per degree, so each sector must be wider than one degree.
      // With directions 45 degrees apart the first boundary is 22.5: degree 22 keeps the starting
      // class and 23 takes the next.
      if (boundary < i) {
        a = (a + 1) % 8;
        ++steps;
        // After eight steps the class is back at its starting value, for the degrees just below
        // north. The boundary of 360 then stops further steps, since i ends at 359.
        boundary = steps < 8 ? degrees_[steps] + halfAngle_[steps] : 360;
      }
      table_[r][i] = static_cast<uint8_t>(a);
    }
  }
}

ProcImageError RATDistance::CheckStep(int pixel, int line, int direction) const {
  if (line < 0 || line >= height_) return PIE_BAD_LINE;
  if (pixel < 0 || pixel >= width_) return PIE_BAD_PIXEL;
  // Moves the local copies of pixel and line, so the second pair of checks tests the neighbour and
  // the caller's position stays as it was.
  ShiftPixel(pixel, line, direction);
  if (line < 0 || line >= height_) return PIE_BAD_LINE;
  if (pixel < 0 || pixel >= width_) return PIE_BAD_PIXEL;
  return PIE_NO_ERROR;
}

// Without a buffered raster the caller gets the area set in the constructor, which spans the whole
// raster.
void RATDistance::ResetBufferedArea(ImageRectStruct& rect) {
  if (bufferImage_) bufferImage_->ResetBufferedArea(area_);
  rect = area_;
}

int RATDistance::MoveBufferedArea(ImageRectStruct& rect) {
  // With no buffered raster there is no window to move, and rect is left untouched.
  if (!bufferImage_) return 0;
  const int moved = bufferImage_->MoveBufferedArea(area_);
  rect = area_;
  return moved;
}

ProcImageError RATDistance::GetDistanceIfInBufferedArea(int pixel, int line, int direction, double& first,
                                                        double& second) {
  if (bufferImage_ && line < area_.firstLine && line <= area_.lastLine && pixel >= area_.firstPixel &&
      pixel <= area_.lastPixel)
    return PIE_OUTSIDE_BUFFERED_AREA;
  return GetDistance(pixel, line, direction, first, second);
}

// Length of half a step in direction d, with the multiplier m applied to the part that runs along
// the aspect. Classes 2 and 6 cross the aspect and 8 has none, so m drops out there.
double RATDistance::CalculateDistance(int t, double m, int d) const {
  d &= 7;
  double half = 0;
  switch (t) {
    case 0:
    case 4:
      return m * half_[d];
    case 2:
    case 6:
    case 8:
      return half_[d];
    case 1:
    case 7:
      half = std::hypot(half_[(d + 1) % 8], m * half_[(d + 7) % 8]);
      break;
    case 3:
    case 5:
      half = std::hypot(half_[(d + 7) % 8], m * half_[(d + 5) % 8]);
      break;
    default:
      return 0;
  }
  // For an even d the two parts were taken from diagonal half distances, twice what is needed.
  // With 10 by 10 pixels, d = 0, t = 1 and m = 1, hypot(7.07, 7.07) is 10, halved to the plain 5;
  // m = 2 gives about 7.91.
  return d % 2 == 0 ? half / 2 : half;
}

// -------------------------------------------------- RATPlanimetricDistance

RATPlanimetricDistance::RATPlanimetricDistance(int width, int height, double pixelWidth, double pixelHeight,
                                               TYRNObject* parent, const char* name)
    : RATDistance(width, height, pixelWidth, pixelHeight, parent, name) {
  mcRegisterTYRNClass("RATPlanimetricDistance", "RATDistance", nullptr);
}

RATPlanimetricDistance::RATPlanimetricDistance(const RATImage& image, TYRNObject* parent, const char* name)
    : RATPlanimetricDistance(image.ChanXSize(), image.ChanYSize(), image.PixelXSize(), image.PixelYSize(), parent,
                             name) {}

ProcImageError RATPlanimetricDistance::GetDistance(int pixel, int line, int direction, double& first, double& second) {
  if (const ProcImageError e = CheckStep(pixel, line, direction)) return e;
  first = second = half_[direction & 7];
  return PIE_NO_ERROR;
}

// ---------------------------------------------------------- RATDEMDistance

RATDEMDistance::RATDEMDistance(RATNeighbor& dem, TYRNObject* parent, const char* name)
    : RATPlanimetricDistance(dem, parent, name), dem_(dem) {
  // Registered like its sisters, so that the registry knows every measure.
  mcRegisterTYRNClass("RATDEMDistance", "RATPlanimetricDistance", nullptr);
  // Window calls of the base class now go to this DEM, which must outlive the measure.
  bufferImage_ = &dem;
}

ProcImageError RATDEMDistance::GetDistance(int pixel, int line, int direction, double& first, double& second) {
  double there = 0, here = 0;
  if (const ProcImageError e = dem_.GetNeighValue(pixel, line, direction, there)) return e;
  if (const ProcImageError e = dem_.GetValue(pixel, line, here)) return e;
  double p1 = 0, p2 = 0;
  RATPlanimetricDistance::GetDistance(pixel, line, direction, p1, p2);
  // Each half of the step climbs half the height difference. From 100 to 104 over a planimetric
  // half of 5, the rise is 2 and each half measures about 5.39.
  const double rise = (there - here) / 2;
  first = std::hypot(p1, rise);
  second = std::hypot(p2, rise);
  return PIE_NO_ERROR;
}

// ----------------------------------------------------- RATDirectedDistance

RATDirectedDistance::RATDirectedDistance(RATDirection& aspect, RATProcessingImage& values, TYRNObject* parent,
                                         const char* name)
    : RATDistance(aspect.ChanXSize(), aspect.ChanYSize(), aspect.PixelXSize(), aspect.PixelYSize(), parent, name),
      aspect_(aspect),
      values_(values) {
  bufferImage_ = &aspect;
  // GetDistance looks its classes up in this table, so it has to be filled before the first call.
  CalculateSlopeTraversals();
}

ProcImageError RATDirectedDistance::GetDistance(int pixel, int line, int direction, double& first, double& second) {
  // The remembered answer is keyed by position and direction alone, so a change to either raster
  // between two identical calls does not show. The classes are restored too, keeping traversal_ in
  // step with the distances returned.
  if (direction == lastDirection_ && pixel == lastPixel_ && line == lastLine_) {
    first = last_[0];
    second = last_[1];
    traversal_[0] = lastClass_[0];
    traversal_[1] = lastClass_[1];
    return PIE_NO_ERROR;
  }
  int p = pixel, l = line;
  ShiftPixel(p, l, direction);
  double a1 = 0, v1 = 0, a2 = 0, v2 = 0;
  if (const ProcImageError e = aspect_.GetDeg(pixel, line, a1)) return e;
  if (const ProcImageError e = values_.GetValue(pixel, line, v1)) return e;
  if (const ProcImageError e = aspect_.GetDeg(p, l, a2)) return e;
  if (const ProcImageError e = values_.GetValue(p, l, v2)) return e;
  const int d = direction & 7;
  auto traversal = [&](double aspect, double value) {
    // A value of 0 gets class 8, no slope direction. The modulo folds an aspect that rounds to 360
    // back to entry 0.
    return value != 0 ? table_[d][static_cast<int>(RoundPosNum(aspect)) % 360] : 8;
  };
  traversal_[0] = traversal(a1, v1);
  traversal_[1] = traversal(a2, v2);
  // The first half lies in the starting pixel and the second in the neighbour, each with its own
  // aspect and value but the same travel direction.
  first = Half(traversal_[0], a1, v1, d);
  second = Half(traversal_[1], a2, v2, d);
  // Stored after all four reads have succeeded, so a failed call leaves the previous answer and
  // its key intact.
  lastDirection_ = direction;
  lastPixel_ = pixel;
  lastLine_ = line;
  last_[0] = first;
  last_[1] = second;
  lastClass_[0] = traversal_[0];
  lastClass_[1] = traversal_[1];
  return PIE_NO_ERROR;
}

RATMultiplierDistance::RATMultiplierDistance(RATDirection& aspect, RATProcessingImage& multiplier, TYRNObject* parent,
                                             const char* name)
    : RATDirectedDistance(aspect, multiplier, parent, name) {
  mcRegisterTYRNClass("RATMultiplierDistance", "RATDistance", nullptr);
}

// The aspect is unused here because the class t already carries its angle to the travel direction.
double RATMultiplierDistance::Half(int t, double, double value, int direction) const {
  return CalculateDistance(t, value, direction);
}

RATSlopeAspectDistance::RATSlopeAspectDistance(RATDirection& aspect, RATProcessingImage& slope, TYRNObject* parent,
                                               const char* name)
    : RATDirectedDistance(aspect, slope, parent, name) {
  mcRegisterTYRNClass("RATSlopeAspectDistance", "RATDistance", nullptr);
}

double RATSlopeAspectDistance::CalculateSlopeAspect(int t, double aspect, double slope, int direction) const {
  const int d = direction & 7;
  const double s = RoundPosNum(slope), a = RoundPosNum(AbsDeg(aspect));
  // A slope beyond the degree tables has no tangent: the step stays flat
  // rather than reading past them.
  if (t == 8 || !(s >= 0 && s <= 360)) return half_[d];
  // The tables are shared statics and must be filled before the reads below.
  RATDirection::InitializeTrigValues();
  const double tangent = RATDirection::adfTangent[static_cast<int>(s)];
  const int turn = 360 - static_cast<int>(a);
  const double cosine = RATDirection::adfCosine[turn], sine = RATDirection::adfSine[turn];
  // Unit steps by direction, clockwise from north: 1 moves east and north, 4 moves south.
  static const int kEast[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static const int kNorth[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  const double u = kEast[d] * halfPixelWidth_, v = kNorth[d] * halfPixelHeight_;
  // The turn keeps the planimetric length, so only z can lengthen the step. With aspect 0, slope
  // 45 and a pixel height of 10, direction 0 has y = 5 and z = -5, about 7.07 in all; direction 2
  // has y = 0 and stays flat.
  const double x = u * cosine - v * sine, y = u * sine + v * cosine, z = -tangent * y;
  return std::sqrt(x * x + y * y + z * z);
}

// Cost surfaces: the buffered-area rule every cost shares and the step
// costs of the constant, DEM, slope, weighting, directioning and net
// costs.
#include "base/raster/ratcost.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/render/objects/tyrnregistry.h"

// ----------------------------------------------------------------- RATCost

RATCost::RATCost(int width, int height, double pixelWidth, double pixelHeight, RATProcessingImage* bufferImage,
                 TYRNObject* parent, const char* name)
    : RATImage(width, height, pixelWidth, pixelHeight, parent, name), bufferImage_(bufferImage) {
  mcRegisterTYRNClass("RATCost", "RATImage", nullptr);
}

// area_ is brought up to date before it is copied out, because GetCostIfInBufferedArea tests area_
// and not the image. Without a buffer image area_ is handed back as it stands.
void RATCost::ResetBufferedArea(ImageRectStruct& rect) {
  if (bufferImage_) bufferImage_->ResetBufferedArea(area_);
  rect = area_;
}

// Passes on what the buffer image reports for the move. Without an image the result is 0, and rect
// still receives the current area.
int RATCost::MoveBufferedArea(ImageRectStruct& rect) {
  const int moved = bufferImage_ ? bufferImage_->MoveBufferedArea(area_) : 0;
  rect = area_;
  return moved;
}

bool RATCost::AboveArea(int pixel, int line) const {
  return line < area_.firstLine && line <= area_.lastLine && pixel >= area_.firstPixel && pixel <= area_.lastPixel;
}

ProcImageError RATCost::GetCostIfInBufferedArea(int pixel, int line, int direction, double& cost) {
  if (AboveArea(pixel, line)) return PIE_OUTSIDE_BUFFERED_AREA;
  return GetCost(pixel, line, direction, cost);
}

int RATCost::GetProjection(ProjInfo_t& projection) {
  return bufferImage_ ? bufferImage_->GetProjection(projection) : 0;
}

// value starts at 0, so when GetCost fails before setting it the caller gets 0 in cost. Only the
// returned code tells that apart from a real cost of 0.
ProcImageError RATCost::GetCostAsFloat(int pixel, int line, int direction, float& cost) {
  double value = 0;
  const ProcImageError e = GetCost(pixel, line, direction, value);
  cost = static_cast<float>(value);
  return e;
}

// A buffer image walks the line itself. Without one the walk goes straight to RATWalkLine with no
// image and an error term that starts at 0.
ProcImageError RATCost::Bresenham(int p1, int l1, int p2, int l2, void* data, RATLineCallback callback) {
  if (bufferImage_) return bufferImage_->Bresenham(p1, l1, p2, l2, data, callback);
  double error = 0;
  return RATWalkLine(p1, l1, p2, l2, error, nullptr, data, callback);
}

// ------------------------------------------------------------ RATConstCost

RATConstCost::RATConstCost(RATDistance& distance, TYRNObject* parent, const char* name)
    : RATCost(distance.ChanXSize(), distance.ChanYSize(), distance.PixelXSize(), distance.PixelYSize(), nullptr, parent,
              name),
      distance_(distance) {
  mcRegisterTYRNClass("RATConstCost", "RATCost", nullptr);
  // There is no buffer image to ask, so the area is set once here from the full width and height
  // and stays that way.
  area_ = ImageRectStruct{0, 0, width_, height_};
}

// Nothing moves because the area already spans the raster. The 0 matches what the base class
// returns without a buffer image.
int RATConstCost::MoveBufferedArea(ImageRectStruct& rect) {
  rect = area_;
  return 0;
}

// The distance gives the step in two parts, one for each pixel it touches, and the constant
// multiplies their sum. Parts of 15 and 15 with a constant of 3 cost 90.
ProcImageError RATConstCost::GetCost(int pixel, int line, int direction, double& cost) {
  double d1 = 0, d2 = 0;
  if (const ProcImageError e = distance_.GetDistance(pixel, line, direction, d1, d2)) return e;
  cost = (d1 + d2) * constant_;
  return PIE_NO_ERROR;
}

// -------------------------------------------------------------- RATDEMCost

RATDEMCost::RATDEMCost(RATNeighbor& dem, TYRNObject* parent, const char* name)
    : RATCost(dem.ChanXSize(), dem.ChanYSize(), dem.PixelXSize(), dem.PixelYSize(), &dem, parent, name),
      dem_(dem),
      largest_(-DBL_MAX) {
  mcRegisterTYRNClass("RATDEMCost", "RATCost", nullptr);
  // Looking only west and south meets each horizontal and vertical pair of pixels once, since the
  // east and north neighbours make the same comparison from their side. largest_ must be known
  // before the first GetCost, which uses it as the cost of level ground.
  for (int l = 0; l < height_; ++l)
    for (int p = 0; p < width_; ++p) {
      double z = 0, n = 0;
      // A nonzero code means the pixel could not be read, and it then takes no part in the largest
      // difference.
      if (dem.GetValue(p, l, z)) continue;
      for (int d : {RAT_WEST, RAT_SOUTH})
        if (dem.GetNeighValue(p, l, d, n) == PIE_NO_ERROR) largest_ = std::max(largest_, std::fabs(z - n));
    }
}

ProcImageError RATDEMCost::GetCost(int pixel, int line, int direction, double& cost) {
  double z = 0, n = 0;
  if (const ProcImageError e = dem_.GetValue(pixel, line, z)) return e;
  if (const ProcImageError e = dem_.GetNeighValue(pixel, line, direction, n)) return e;
  const double rise = n - z;
  // Level ground costs largest_, a fall costs less by its height, and a climb adds its height to
  // the 19th power. With largest_ 5, a fall of 2 costs 3, while a climb of 2 costs 5 + 524288 =
  // 524293.
  cost = rise >= 0 ? largest_ + std::pow(rise, 19) : largest_ - std::fabs(rise);
  return PIE_NO_ERROR;
}

// ------------------------------------------------------------ RATSlopeCost

RATSlopeCost::RATSlopeCost(RATNeighbor& dem, TYRNObject* parent, const char* name)
    : RATCost(dem.ChanXSize(), dem.ChanYSize(), dem.PixelXSize(), dem.PixelYSize(), &dem, parent, name),
      dem_(dem),
      distance_(std::make_unique<RATPlanimetricDistance>(dem, nullptr, "RATSlopeCostsRATPlanimetricDistance")) {
  mcRegisterTYRNClass("RATSlopeCost", "RATCost", nullptr);
}

// The cost is the signed gradient, rise over the whole step length, so downhill steps come out
// negative. From 100 up to 103 over parts of 15 and 15 it is 3 / 30 = 0.1, and the same step back
// gives -0.1.
ProcImageError RATSlopeCost::GetCost(int pixel, int line, int direction, double& cost) {
  double z = 0, n = 0, d1 = 0, d2 = 0;
  if (const ProcImageError e = dem_.GetValue(pixel, line, z)) return e;
  if (const ProcImageError e = dem_.GetNeighValue(pixel, line, direction, n)) return e;
  distance_->GetDistance(pixel, line, direction, d1, d2);
  cost = (n - z) / (d1 + d2);
  return PIE_NO_ERROR;
}

// ------------------------------------------------------------ RATWeighting

namespace {

// Chooses whose buffered area the cost follows. Constant weights leave the choice to the
// distance's image if it has one; in the other cases the weights raster decides.
RATProcessingImage* WeightingBuffer(RATNeighbor& weights, RATDistance& distance) {
  if (weights.ConstantImage() && distance.BufferImage()) return distance.BufferImage();
  return &weights;
}

}  // namespace

RATWeighting::RATWeighting(RATNeighbor& weights, RATDistance& distance, TYRNObject* parent, const char* name)
    : RATCost(distance.ChanXSize(), distance.ChanYSize(), distance.PixelXSize(), distance.PixelYSize(),
              WeightingBuffer(weights, distance), parent, name),
      weights_(weights),
      distance_(distance) {
  mcRegisterTYRNClass("RATWeighting", "RATCost", nullptr);
}

// Each half of the step is charged at the weight of the pixel it lies in. Halves of 15 with
// weights 2 and 4 cost 30 + 60 = 90. An error from any of the three reads leaves cost untouched.
ProcImageError RATWeighting::GetCost(int pixel, int line, int direction, double& cost) {
  double d1 = 0, d2 = 0, w1 = 0, w2 = 0;
  if (const ProcImageError e = distance_.GetDistance(pixel, line, direction, d1, d2)) return e;
  if (const ProcImageError e = weights_.GetValue(pixel, line, w1)) return e;
  if (const ProcImageError e = weights_.GetNeighValue(pixel, line, direction, w2)) return e;
  cost = w1 * d1 + w2 * d2;
  return PIE_NO_ERROR;
}

// --------------------------------------------------- RATLinearDirectioning

RATLinearDirectioning::RATLinearDirectioning(RATDirection& direction, RATProcessingImage& weights,
                                             RATDistance& distance, TYRNObject* parent, const char* name)
    : RATCost(distance.ChanXSize(), distance.ChanYSize(), distance.PixelXSize(), distance.PixelYSize(), &weights,
              parent, name),
      direction_(direction),
      weights_(weights),
      distance_(distance) {
  mcRegisterTYRNClass("RATLinearDirectioning", "RATCost", nullptr);
  // GetCost indexes adfCosine directly, so the table has to be filled by the time this object
  // exists. Repeated calls return at once.
  RATDirection::InitializeTrigValues();
}

ProcImageError RATLinearDirectioning::GetCost(int pixel, int line, int direction, double& cost) {
  double d1 = 0, d2 = 0;
  if (const ProcImageError e = distance_.GetDistance(pixel, line, direction, d1, d2)) return e;
  // The mask keeps the direction number within 0..7 before it is turned into degrees.
  const double heading = NeighToDeg(direction & 7);
  // Travelling along the direction lowers the cost, against it raises it.
  auto term = [&](int p, int l, double half, double& value) -> ProcImageError {
    double a = 0, w = 0;
    if (const ProcImageError e = direction_.GetDeg(p, l, a)) return e;
    if (const ProcImageError e = weights_.GetValue(p, l, w)) return e;
    // The added 540 is a full turn, which keeps the index from going negative, plus a half turn,
    // which flips the sign of the cosine. A direction equal to the heading gives 540 mod 360 = 180
    // and cosine -1; an opposite one gives 720 mod 360 = 0 and cosine 1.
    const int index = static_cast<int>(std::fmod(RoundPosNum(a - heading + 540), 360.0));
    value = w * RATDirection::adfCosine[index] * half;
    return PIE_NO_ERROR;
  };
  double first = 0, second = 0;
  if (const ProcImageError e = term(pixel, line, d1, first)) return e;
  // The second half uses the direction and weight stored at the neighbour, so the coordinates are
  // shifted on copies first.
  int p = pixel, l = line;
  ShiftPixel(p, l, direction);
  if (const ProcImageError e = term(p, l, d2, second)) return e;
  cost = first + second;
  return PIE_NO_ERROR;
}

// ------------------------------------------------ RATNonLinearDirectioning

RATNonLinearDirectioning::RATNonLinearDirectioning(const double coefficients[9], RATDistance& distance,
                                                   TYRNObject* parent, const char* name)
    : RATCost(distance.ChanXSize(), distance.ChanYSize(), distance.PixelXSize(), distance.PixelYSize(), nullptr, parent,
              name),
      distance_(distance) {
  mcRegisterTYRNClass("RATNonLinearDirectioning", "RATCost", nullptr);
  std::copy(coefficients, coefficients + 9, coefficients_);
}

// This cost passes no buffer image to the base class, so the area has to come from the distance
// measure instead.
void RATNonLinearDirectioning::ResetBufferedArea(ImageRectStruct& rect) {
  distance_.ResetBufferedArea(area_);
  rect = area_;
}

int RATNonLinearDirectioning::MoveBufferedArea(ImageRectStruct& rect) {
  const int moved = distance_.MoveBufferedArea(area_);
  rect = area_;
  return moved;
}

// Each half of the step is multiplied by the coefficient for its own slope traversal class.
ProcImageError RATNonLinearDirectioning::GetCost(int pixel, int line, int direction, double& cost) {
  double d1 = 0, d2 = 0;
  if (const ProcImageError e = distance_.GetDistance(pixel, line, direction, d1, d2)) return e;
  // Both classes start at 8, the last coefficient, which applies unless the distance reports
  // another one.
  int t1 = 8, t2 = 8;
  // The call takes no pixel, so it has to follow GetDistance for the same step. The clamp below
  // keeps its answer inside the nine coefficients.
  distance_.GetSlopeTraversal(t1, t2);
  cost = d1 * coefficients_[std::clamp(t1, 0, 8)] + d2 * coefficients_[std::clamp(t2, 0, 8)];
  return PIE_NO_ERROR;
}

// -------------------------------------------------------------- RATNetCost

RATNetCost::RATNetCost(TYRNObject* parent, const char* name) : RATCost(-1, -1, -1, -1, nullptr, parent, name) {
  mcRegisterTYRNClass("RATNetCost", "RATCost", nullptr);
}

// The first member fixes the size and pixel size that later ones must match. The same cost may be
// added twice and then counts twice in the sum.
int RATNetCost::AddCostImage(RATCost* cost) {
  if (!cost) return 0;
  if (members_.empty()) {
    SetChanSizes(cost->ChanXSize(), cost->ChanYSize());
    SetPixelSizes(cost->PixelXSize(), cost->PixelYSize());
  } else if (!ImagesSameSizes(*cost)) {
    return 0;
  }
  members_.push_back(cost);
  return 1;
}

// Takes out one entry, the first that matches, and returns 0 if there is none. The sizes stay
// until a cost is added to an empty net, which sets them anew.
int RATNetCost::RemoveCostImage(RATCost* cost) {
  const auto it = std::find(members_.begin(), members_.end(), cost);
  if (it == members_.end()) return 0;
  members_.erase(it);
  return 1;
}

// Adds up the members' costs for the same step and stops at the first error. An empty net gives 0
// without an error.
ProcImageError RATNetCost::GetCost(int pixel, int line, int direction, double& cost) {
  cost = 0;
  for (RATCost* member : members_) {
    double part = 0;
    if (const ProcImageError e = member->GetCost(pixel, line, direction, part)) return e;
    cost += part;
  }
  // Only the total is tested, so a negative member is accepted while the others outweigh it: -2
  // and 5 give 3. A total of -1 is still stored in cost along with the error code.
  return cost < 0 ? PIE_NEGATIVE_COST : PIE_NO_ERROR;
}

// The first member's area stands for the whole net, and so does its projection in GetProjection.
// An empty net keeps the area it had.
void RATNetCost::ResetBufferedArea(ImageRectStruct& rect) {
  if (!members_.empty()) members_.front()->ResetBufferedArea(area_);
  rect = area_;
}

int RATNetCost::MoveBufferedArea(ImageRectStruct& rect) {
  const int moved = members_.empty() ? 0 : members_.front()->MoveBufferedArea(area_);
  rect = area_;
  return moved;
}

ProcImageError RATNetCost::GetCostIfInBufferedArea(int pixel, int line, int direction, double& cost) {
  if (AboveArea(pixel, line)) return PIE_OUTSIDE_BUFFERED_AREA;
  return GetCost(pixel, line, direction, cost);
}

int RATNetCost::GetProjection(ProjInfo_t& projection) {
  return members_.empty() ? 0 : members_.front()->GetProjection(projection);
}

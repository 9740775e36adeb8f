// The cost-distance spreading engine: start rows read one ahead of the
// sweeps, the spreading step over the eight neighbours, the two passes of
// the real Euclidean propagation, the directions to the cheapest
// neighbour, and the temporary rasters a run makes and removes.
#include "model/sprdistance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/render/objects/tyrnregistry.h"

// Spreads distances outward from start pixels over a raster, either by adding up costs from pixel
// to pixel or by measuring straight lines back to the start. Run checks the inputs through
// Prepare, sweeps down and up, derives directions from the finished distances and lets Finish
// remove the temporaries. The distance raster is also the working memory: start values are stored
// negated and other pixels begin at unreachedValue. Loading a start row resets that row, so it has
// to happen before any distance is spread into it.
SPRDistance::SPRDistance(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("SPRDistance", "TYRNObject", nullptr);
}

SPRDistance::~SPRDistance() {
  starts_.clear();
  identities_.clear();
}

int SPRDistance::Run() {
  // ReadStartRow writes this no-data value into the direction raster during the sweeps, so it must
  // be known before they begin.
  if (directionOut) {
    directionOut->FigureOutAppropriateNoDataValue();
    directionNoData_ = directionOut->GetNoDataValue();
  }
  return IMPTrapCallHere([&] {
    // Cleared for each run, so that a second run on the same object reads its start rows again.
    startFound_ = 0;
    allStartRowsRead_ = 0;
    firstStartRow_ = 0;
    if (method == 1) {
      Prepare(false);
      // A constant cost gets a single sweep. Variable costs repeat it while something was lowered:
      // with maxExtraSweeps at 2 there are at most three sweeps.
      if (costModel && costModel->Verify("RATConstCost")) {
        CostSweep();
      } else if (costModel) {
        int extra = 0;
        for (int lowered = CostSweep(); lowered && extra < maxExtraSweeps; ++extra) lowered = CostSweep();
      } else {
        IMPError(3, IMP_ERROR, "The cost image suplied was invalid.\n");
      }
    } else {
      Prepare(true);
      if (!costModel || !costModel->Verify("RATConstCost"))
        IMPError(3, IMP_ERROR, "Cannot run RealEuclidean with variable costs.\n");
      constantCost_ = static_cast<RATConstCost*>(costModel)->GetConstantCost();
      EuclideanSweeps();
    }
    // The directions need the final distances and the mask, and Finish may destroy both, so the
    // order of these two calls is fixed.
    ComputeDirections();
    Finish();
  });
}

void SPRDistance::Prepare(bool euclidean) {
  if (!startPositions || !startPositions->IsInitialized())
    IMPError(3, IMP_ERROR, "\nError in input. No start positions were found.\n");
  width_ = startPositions->ChanXSize();
  height_ = startPositions->ChanYSize();
  pixelWidth_ = startPositions->PixelXSize();
  pixelHeight_ = startPositions->PixelYSize();
  if (!distanceOut) {
    ownDistance_ = new RATNeighbor(4, width_, height_, pixelWidth_, pixelHeight_, RAT_BUFFER_LINES, height_, this,
                                   "Temporary Output Distance Object");
    distanceOut = ownDistance_;
  } else if (distanceOut->GetDataType() != 4) {
    IMPError(3, IMP_ERROR, "Distance image out was not a correct data type.\n");
  }
  // A caller without a mask gets one whose no-data value is 0, so the sweeps can read the mask
  // without testing for null.
  if (!mask) {
    ownMask_ = new RATNeighbor(width_, height_, pixelWidth_, pixelHeight_, 1.0, this, "Temporary Mask Object");
    ownMask_->SetNoDataValue(0);
    mask = ownMask_;
  }
  maskNoData_ = mask->HasNoDataValue() ? mask->GetNoDataValue() : 0;
  if (theissenOut) theissenNoData_ = theissenOut->HasNoDataValue() ? theissenOut->GetNoDataValue() : -1.0;
  if (euclidean) {
    // Widened before multiplying, because 50000 by 50000 pixels exceeds a 32-bit int. The identity
    // -1 means that no start has reached the pixel.
    const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    identities_.assign(pixels, -1);
    starts_.clear();
  }
}

// Calls the progress function on multiples of step only; a zero answer raises an error that ends
// the run. Step must be at least 1, or the remainder would divide by zero.
void SPRDistance::Report(int done, int total, int step, const char* text) {
  if (done % step != 0) return;
  if (!progress(static_cast<double>(done) / total, text, progressData)) IMPError(3, IMP_ERROR, "User cancelled");
}

void SPRDistance::ReadStartRow(int row, bool euclidean) {
  // CostSweep and EuclideanSweeps read rows until a start turns up, so this error is what ends
  // their search in a raster without starts.
  if (row >= height_) IMPError(3, IMP_ERROR, "\nError in input. No start positions were found.\n");
  for (int c = 0; c < width_; ++c) {
    double v = 0;
    bool start = false;
    if (const ProcImageError e = startPositions->GetValue(c, row, v)) {
      // An unreadable start is no start: the pixel is written as unreached
      // so that no value left in the output acts as a start.
      std::printf("\n Error # %i reading Start Positions raster", e);
    } else {
      start = v != startBackground && (!euclidean || v > 0);
    }
    if (start) {
      // A start of 7 is stored as -7. The steps count it as distance 0, and since they lower only
      // values above the spreading pixel's distance, it is not overwritten.
      distanceOut->SetValue(c, row, -v);
      if (theissenOut) theissenOut->SetValue(c, row, v);
      if (euclidean) {
        if (starts_.size() >= static_cast<size_t>(INT32_MAX)) IMPError(3, IMP_ERROR, "Out of memory.\n");
        // The index is the place the start is about to take in starts_, so it is stored before the
        // start is appended.
        identities_[static_cast<size_t>(row) * width_ + c] = static_cast<int32_t>(starts_.size());
        starts_.emplace_back(c, row);
      }
      if (!startFound_) {
        startFound_ = 1;
        firstStartRow_ = row;
      }
    } else {
      distanceOut->SetValue(c, row, unreachedValue);
      if (theissenOut) theissenOut->SetValue(c, row, theissenNoData_);
      if (directionOut) directionOut->SetValue(c, row, directionNoData_);
    }
  }
}

// Offers neighbours a to b a path through this pixel and returns 1 if at least one got a lower
// distance. A masked or unreadable pixel, or one not below maxDistance, passes nothing on.
int SPRDistance::CalcNeighDist(int row, int col, int a, int b) {
  double m = 0;
  if (mask->GetValue(col, row, m)) {
    IMPError(3, IMP_WARNING, "Error reading mask value when calculating neighbor distances.\n");
    return 0;
  }
  if (m == maskNoData_) return 0;
  double d = 0;
  if (distanceOut->GetValue(col, row, d)) {
    IMPError(3, IMP_WARNING, "Error reading distance value when calculating neighbor distances.\n");
    return 0;
  }
  if (!(d < maxDistance)) return 0;
  double t = 0;
  if (theissenOut && theissenOut->GetValue(col, row, t))
    IMPError(3, IMP_WARNING, "Error reading theissen value when calculating neighbor distances.\n");
  if (d < 0) d = 0;
  int lowered = 0;
  for (int k = a; k <= b; ++k) {
    double nd = 0;
    if (distanceOut->GetNeighValue(col, row, k, nd)) continue;
    if (!(nd > d) || WithinTolerance(nd, d, tolerance)) continue;
    double cost = 0;
    if (const ProcImageError e = costModel->GetCost(col, row, k, cost)) {
      if (e == PIE_NEGATIVE_COST)
        IMPError(3, IMP_ERROR, "\nThe summation of the costs for pixel (row # %d, col # %d) was negative.\n", row, col);
      IMPError(3, IMP_WARNING, "Error reading Cost value in CalcNeighDist.\n");
      continue;
    }
    double next = static_cast<float>(cost + d);
    // Gains within the tolerance are ignored, so rounding differences do not keep the repeated
    // sweeps going. The cap comes after this test: with a maximum of 100, a path of 104 is stored
    // as 100 and spreads no further.
    if (!(next < nd) || WithinTolerance(next, nd, tolerance)) continue;
    if (capAtMaxDistance && next > maxDistance) next = maxDistance;
    distanceOut->SetNeighValue(col, row, k, next);
    if (directionOut) {
      int c = col, r = row;
      ShiftPixel(c, r, k);
      // The neighbour's direction points back to this pixel: if it was reached by step 6, it
      // stores 2.
      if (directionOut->SetNeigh(c, r, (k + 4) % 8))
        IMPError(3, IMP_WARNING, "Error writing direction raster value in CalcNeighDist.\n");
    }
    if (theissenOut && theissenOut->SetNeighValue(col, row, k, t))
      IMPError(3, IMP_WARNING, "Error writing theissen raster value in CalcNeighDist.\n");
    lowered = 1;
  }
  return lowered;
}

// Runs one pass down and one up and returns whether a distance was lowered. With 1000 rows and the
// first start in row 200, it reports 800 rows down and 999 up, the total of 1799.
int SPRDistance::CostSweep() {
  for (int r = 0; !startFound_; ++r) ReadStartRow(r, false);
  const int f = firstStartRow_;
  const int total = 2 * height_ - f - 1;
  const int step = std::max(1, static_cast<int>(std::floor(total * 0.01)));
  int n = 0, lowered = 0;
  for (int r = f; r < height_; ++r) {
    // The next row is loaded before this one spreads into it; loading it later would wipe the
    // distances just written.
    if (!allStartRowsRead_ && r < height_ - 1) ReadStartRow(r + 1, false);
    for (int c = 0; c < width_; ++c) lowered |= CalcNeighDist(r, c, 0, 3);
    for (int c = width_ - 1; c >= 0; --c) lowered |= CalcNeighDist(r, c, 4, 7);
    Report(++n, total, step, "Spreading Down");
  }
  // Begins one row above the last, which the downward pass has just spread.
  for (int r = height_ - 2; r >= 0; --r) {
    for (int c = 0; c < width_; ++c) lowered |= CalcNeighDist(r, c, 0, 3);
    for (int c = width_ - 1; c >= 0; --c) lowered |= CalcNeighDist(r, c, 4, 7);
    Report(++n, total, step, "Spreading Up");
  }
  progress(1.0, "Finished", progressData);
  // Later sweeps must not reload start rows, which would erase the distances, and they begin at
  // row 0 because the upward pass may have filled rows above the first start.
  allStartRowsRead_ = 1;
  firstStartRow_ = 0;
  return lowered;
}

// Hands the pixel's start on to its neighbours and measures each from that start instead of adding
// up steps. With square pixels of 10, a neighbour 3 columns and 4 rows from the start gets 50
// times the constant cost.
void SPRDistance::EuclideanStep(int row, int col, int a, int b) {
  double m = 0, d = 0;
  if (mask->GetValue(col, row, m) || m == maskNoData_) return;
  if (distanceOut->GetValue(col, row, d) || !(d < maxDistance)) return;
  const int32_t s = identities_[static_cast<size_t>(row) * width_ + col];
  if (s < 0) return;
  double t = 0;
  if (theissenOut) theissenOut->GetValue(col, row, t);
  if (d < 0) d = 0;
  const auto [sc, sr] = starts_[static_cast<size_t>(s)];
  for (int k = a; k <= b; ++k) {
    double nd = 0;
    if (distanceOut->GetNeighValue(col, row, k, nd) || !(nd > d)) continue;
    int nc = col, nr = row;
    ShiftPixel(nc, nr, k);
    const double dx = std::trunc(std::abs(sc - nc) * pixelWidth_);
    const double dy = std::trunc(std::abs(sr - nr) * pixelHeight_);
    double next = std::sqrt(dx * dx + dy * dy) * constantCost_;
    if (!(next < nd)) continue;
    if (capAtMaxDistance && next > maxDistance) next = maxDistance;
    distanceOut->SetValue(nc, nr, next);
    if (theissenOut) theissenOut->SetValue(nc, nr, t);
    // Stored along with the distance, so that the neighbour later spreads from the same start.
    identities_[static_cast<size_t>(nr) * width_ + nc] = s;
  }
}

void SPRDistance::EuclideanSweeps() {
  for (int r = 0; !startFound_; ++r) ReadStartRow(r, true);
  const int f = firstStartRow_;
  const int total = 2 * height_ - f;
  const int step = std::max(1, static_cast<int>(std::floor(total * 0.01)));
  int n = 0;
  for (int r = f; r < height_; ++r) {
    if (r < height_ - 1) ReadStartRow(r + 1, true);
    // Neighbour 0 is left out of the downward pass and comes in the upward one, where it needs a
    // call of its own because a range from a to b cannot wrap past 7.
    for (int c = 0; c < width_; ++c) EuclideanStep(r, c, 1, 4);
    for (int c = width_ - 1; c >= 0; --c) EuclideanStep(r, c, 4, 7);
    Report(++n, total, step, "Spreading Down");
  }
  for (int r = height_ - 1; r >= 0; --r) {
    for (int c = 0; c < width_; ++c) EuclideanStep(r, c, 0, 3);
    for (int c = width_ - 1; c >= 0; --c) {
      EuclideanStep(r, c, 3, 7);
      EuclideanStep(r, c, 0, 0);
    }
    Report(++n, total, step, "Spreading Up");
  }
  progress(1.0, "Finished", progressData);
}

// Overwrites directions set during the sweeps with the unmasked neighbour of lowest value.
// Unreached neighbours do not count, negated starts rank below positive distances, and on a tie
// the lower neighbour number stays.
void SPRDistance::ComputeDirections() {
  if (!directionOut) return;
  directionOut->FigureOutAppropriateNoDataValue();
  directionNoData_ = directionOut->GetNoDataValue();
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      double m = 0;
      if (mask->GetValue(c, r, m) || m == maskNoData_) {
        directionOut->SetValue(c, r, directionNoData_);
        continue;
      }
      int best = -1;
      double lowest = unreachedValue;
      for (int k = 0; k < 8; ++k) {
        int nc = c, nr = r;
        ShiftPixel(nc, nr, k);
        double nm = 0, nd = 0;
        if (mask->GetValue(nc, nr, nm) || nm == maskNoData_) continue;
        if (distanceOut->GetValue(nc, nr, nd) || !(nd < lowest)) continue;
        lowest = nd;
        best = k;
      }
      // A pixel without a neighbour to come from has no direction.
      if (best < 0)
        directionOut->SetValue(c, r, directionNoData_);
      else
        directionOut->SetNeigh(c, r, best);
    }
  }
}

// Only temporaries made by Prepare are destroyed, and their public pointers are cleared so that
// the next run makes new ones.
void SPRDistance::Finish() {
  distanceOut->SetNoDataValue(unreachedValue);
  if (ownDistance_) {
    ownDistance_->DestroyNow();
    ownDistance_ = nullptr;
    distanceOut = nullptr;
  }
  if (ownMask_) {
    ownMask_->DestroyNow();
    ownMask_ = nullptr;
    mask = nullptr;
  }
  identities_.clear();
  // Clearing alone would keep the memory, four bytes for each pixel of the raster.
  identities_.shrink_to_fit();
  starts_.clear();
}

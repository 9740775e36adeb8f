// Neighbour rasters, DEM flow routing (pits, flats, flow accumulation,
// random bumping, flow directions) and direction rasters with their unit
// conversions and flow summation along stored directions.
#include "base/raster/ratdem.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/random.h"
#include "base/raster/vtran.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/vector/geometry/vclchains.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The looked-up text goes through "%s", so a percent sign in it is not taken for a format.
void RaiseText(int kind, const char* key) { IMPError(0, kind, "%s", NLSLookup(key)); }

}  // namespace

// ------------------------------------------------------------- RATNeighbor

RATNeighbor::RATNeighbor(FILE* fp, int channel, int isBitmap, BufferingMethodType method, int slots, TYRNObject* parent,
                         const char* name)
    : RATProcessingImage(fp, channel, isBitmap, method, slots, parent, name) {
  Register();
}

RATNeighbor::RATNeighbor(int width, int height, double pixelWidth, double pixelHeight, double value, TYRNObject* parent,
                         const char* name)
    : RATProcessingImage(width, height, pixelWidth, pixelHeight, value, parent, name) {
  Register();
}

RATNeighbor::RATNeighbor(int dataType, int width, int height, double pixelWidth, double pixelHeight,
                         BufferingMethodType method, int slots, TYRNObject* parent, const char* name)
    : RATProcessingImage(dataType, width, height, pixelWidth, pixelHeight, method, slots, parent, name) {
  Register();
}

void RATNeighbor::Register() { mcRegisterTYRNClass("RATNeighbor", "RATProcessingImage", nullptr); }

// pixel and line are copies, so the shift does not reach the caller. Callers here take an error
// code to mean that there is no usable neighbour in that direction.
ProcImageError RATNeighbor::GetNeighValue(int pixel, int line, int direction, double& value) {
  ShiftPixel(pixel, line, direction);
  return GetValue(pixel, line, value);
}

ProcImageError RATNeighbor::SetNeighValue(int pixel, int line, int direction, double value) {
  ShiftPixel(pixel, line, direction);
  return SetValue(pixel, line, value);
}

// Links neighbouring pixels that reach the threshold with two-point chains, joins these into
// longer ones, and writes each chain as a shape in the layer's own coordinates. A value equal to
// the threshold counts as reached. Returns 0 on a stop or a failure; shapes already created by
// then stay in the layer.
int RATNeighbor::CreateVectors(GDBLayer_t* layer, double threshold) {
  // Four of the eight directions are enough, because a link to the west or north was already made
  // from the other pixel. Using all eight would enter each link twice.
  static const int kForward[4] = {RAT_EAST, RAT_SOUTHEAST, RAT_SOUTH, RAT_SOUTHWEST};
  VCLChainList chains;
  if (!Progress(0)) return 0;
  for (int y = 0; y + 1 < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      double v = 0;
      if (GetValue(x, y, v)) return 0;
      if (v < threshold) continue;
      for (int d : kForward) {
        int p = x, l = y;
        ShiftPixel(p, l, d);
        double n = 0;
        if (GetValue(p, l, n) || n < threshold) continue;
        VCLPointList chain{CVCLPoint(x, y, 0), CVCLPoint(p, l, 0)};
        VCLInsertChainIntoChainList(chain, chains);
      }
    }
    if (!Progress(static_cast<double>(y) / height_)) return 0;
  }
  // Until here each chain is a single link. They are joined while still in whole pixel
  // coordinates, before the transform turns them into map positions.
  VCLCompactChains(chains);
  ProjInfo_t image{}, vector{};
  GetProjection(image);
  GDBGetProjectionInfo(layer, &vector);
  VTranInfo transform{};
  if (!VTranSetup(&image, &vector, &transform)) {
    RaiseText(IMP_ERROR,
              "@ErrCouldNotConvertCoordIntoRasterCoord:Error: Could not convert vector coordinates into raster "
              "coordinates.\n");
    return 0;
  }
  // One vertex buffer sized for the longest chain serves all shapes. Starting at 1 keeps it from
  // being empty when there are no chains.
  size_t longest = 1;
  for (const auto& c : chains) longest = std::max(longest, c.size());
  std::vector<GDBVertex> vertices(longest);
  for (const auto& chain : chains) {
    for (size_t i = 0; i < chain.size(); ++i) {
      double x = 0, y = 0;
      // The centre of the cell, half a pixel and half a line in from its
      // corner whichever way the map's axes run.
      VTranFromPixel(&transform, chain[i].m_x + 0.5, chain[i].m_y + 0.5, &x, &y);
      vertices[i] = GDBVertex{x, y, 0};
    }
    const int id = GDBCreateShape(layer, -1);
    if (id < 0) {
      RaiseText(IMP_FATAL, "@FailedCreateNewShpeOnOutputLayer:Failed to create new shape on output layer.\n");
      return 0;
    }
    GDBSetVertices(layer, id, static_cast<int>(chain.size()), vertices.data());
  }
  return 1;
}

// Gives the mask value that marks pixels to work on. A no-data value of 0 makes 1 the working
// value, and any other no-data value, say 255, makes it 0. Without a no-data value it is 1.
double RATNeighbor::MaskValueOf(RATProcessingImage& mask) {
  if (mask.HasNoDataValue()) return mask.GetNoDataValue() == 0 ? 1 : 0;
  return 1;
}

// Reports the first mismatch, image sizes before pixel sizes. Pixel sizes are compared exactly, so
// a difference in the last digit is enough to refuse the rasters.
RATSumRasterErrorCode RATNeighbor::CheckSumSizes(const RATProcessingImage& amounts,
                                                 const RATProcessingImage& cumulative) const {
  if (amounts.ChanXSize() != width_ || amounts.ChanYSize() != height_) return RAT_SUM_BAD_AMOUNT_SIZE;
  if (cumulative.ChanXSize() != width_ || cumulative.ChanYSize() != height_) return RAT_SUM_BAD_CUMULATIVE_SIZE;
  if (amounts.PixelXSize() != pixelWidth_ || amounts.PixelYSize() != pixelHeight_) return RAT_SUM_BAD_AMOUNT_PIXEL;
  if (cumulative.PixelXSize() != pixelWidth_ || cumulative.PixelYSize() != pixelHeight_)
    return RAT_SUM_BAD_CUMULATIVE_PIXEL;
  return RAT_SUM_OK;
}

// Sweeps the lines forward and then backward until a sweep moves nothing. The two orders let an
// amount run far in one sweep whichever way it flows: forward carries it east and down the lines,
// backward the other way. Returns whether anything moved at all.
bool RATNeighbor::SumWindow(int first, int last, const std::function<bool(int, int)>& step) {
  bool any = false;
  bool backward = false;
  do {
    bool moved = false;
    for (int l = first; l <= last; ++l) {
      // step must stand left of the ||. The other way round, the first move would stop the
      // remaining pixels from being visited.
      for (int p = 0; p < width_; ++p) moved = step(p, l) || moved;
      RefreshProgress();
    }
    any = any || moved;
    if (!moved) break;
    backward = false;
    for (int l = last; l >= first; --l) {
      for (int p = width_ - 1; p >= 0; --p) backward = step(p, l) || backward;
      RefreshProgress();
    }
    any = any || backward;
  } while (backward);
  return any;
}

// Works through the raster in windows of lines, bottom to top and then top to bottom, and repeats
// until a whole pass moves nothing. visits and transfers are references because step changes them
// while the passes run and the progress is worked out from them.
RATSumRasterErrorCode RATNeighbor::SweepPasses(const std::function<bool(int, int)>& step, const double& visits,
                                               const double& transfers) {
  const int slots = SizeOfBufferedArea();
  // Two of the buffered lines are left out of the window height, since steps also read the lines
  // next to a window. 20 slots give 18 lines. A height that is a multiple of the raster's is cut
  // by one, so 18 lines on an 18-line raster become 17.
  int w = slots > 3 ? slots - 2 : 3;
  if (height_ > 0 && w % height_ == 0) w -= 1;
  if (w < 1) w = 1;
  for (;;) {
    bool upMoved = false;
    for (int h = height_; h > 0;) {
      const int low = std::max(0, h - w);
      const double v0 = visits, t0 = transfers;
      // Neighbouring windows share a line, so amounts can cross from one to the next. With 10
      // lines and w 4 the windows are 6..9, 2..6 and 0..2, and on the way down 0..4, 4..8 and
      // 8..9.
      upMoved = SumWindow(low, std::min(h, height_ - 1), step) || upMoved;
      // Progress is the share of visits in this window that moved nothing, scaled by the position.
      // 1000 visits with 250 transfers halfway up give 0.75 * 0.5 = 0.375.
      const double dv = visits - v0, dt = transfers - t0;
      if (dv > 0 && !Progress((dv - dt) / dv * (static_cast<double>(h) / height_))) return RAT_SUM_CANCELLED;
      h = low;
    }
    if (!upMoved) break;
    bool downMoved = false;
    for (int s = 0; s < height_ - 1;) {
      const int top = std::min(s + w, height_ - 1);
      downMoved = SumWindow(s, top, step) || downMoved;
      if (visits > 0 && !Progress((visits - transfers) / visits)) return RAT_SUM_CANCELLED;
      s = top;
    }
    if (!downMoved) break;
  }
  return Progress(100) ? RAT_SUM_OK : RAT_SUM_CANCELLED;
}

// ------------------------------------------------------------------ RATDEM

RATDEM::RATDEM(int width, int height, double pixelWidth, double pixelHeight, double value, TYRNObject* parent,
               const char* name)
    : RATNeighbor(width, height, pixelWidth, pixelHeight, value, parent, name) {
  Register();
}

RATDEM::RATDEM(FILE* fp, int channel, BufferingMethodType method, TYRNObject* parent, const char* name)
    : RATNeighbor(fp, channel, 0, method, -1, parent, name) {
  Register();
}

RATDEM::RATDEM(FILE* fp, int channel, BufferingMethodType method, int slots, TYRNObject* parent, const char* name)
    : RATNeighbor(fp, channel, 0, method, slots, parent, name) {
  Register();
}

RATDEM::RATDEM(int width, int height, double pixelWidth, double pixelHeight, BufferingMethodType method, int slots,
               TYRNObject* parent, const char* name)
    : RATNeighbor(4, width, height, pixelWidth, pixelHeight, method, slots, parent, name) {
  Register();
}

RATDEM::RATDEM(int width, int height, double pixelWidth, double pixelHeight, BufferingMethodType method,
               TYRNObject* parent, const char* name)
    : RATNeighbor(4, width, height, pixelWidth, pixelHeight, method, -1, parent, name) {
  Register();
}

void RATDEM::Register() { mcRegisterTYRNClass("RATDEM", "RATNeighbor", nullptr); }

// Finds two candidates among the neighbours inside the mask: the lowest one, and the highest one
// whose opposite neighbour lies below e. Either direction is -1 if there is none, and its value is
// then only the starting limit. On equal values the lower direction number wins.
void RATDEM::FindTargets(int pixel, int line, double e, RATProcessingImage& mask, int& lowest, double& lowValue,
                         int& uphill, double& upValue) {
  lowest = -1;
  uphill = -1;
  lowValue = std::numeric_limits<double>::max();
  upValue = -std::numeric_limits<double>::max();
  for (int k = 0; k < 8; ++k) {
    int p = pixel, l = line;
    ShiftPixel(p, l, k);
    double m = 0, x = 0;
    if (mask.GetValue(p, l, m) || m != maskValue_ || GetValue(p, l, x)) continue;
    if (lowest < 0 || x < lowValue) {
      lowest = k;
      lowValue = x;
    }
    double opposite = 0;
    if (x > upValue && GetNeighValue(pixel, line, (k + 4) % 8, opposite) == PIE_NO_ERROR && opposite < e) {
      uphill = k;
      upValue = x;
    }
  }
}

// Moves the whole amount of one pixel to a single neighbour and adds it to that neighbour's
// cumulative value. Both possible targets are strictly lower than the pixel, so an amount can
// never come back and the sweeps come to an end. Pits and flats keep their amount.
bool RATDEM::Step(int pixel, int line, RATProcessingImage& amounts, RATProcessingImage& cumulative,
                  RATProcessingImage& mask) {
  visits += 1;
  double a = 0, m = 0, e = 0;
  if (amounts.GetValue(pixel, line, a) || a == 0) return false;
  if (mask.GetValue(pixel, line, m) || m != maskValue_ || GetValue(pixel, line, e)) return false;
  int lowest, uphill;
  double low, up;
  FindTargets(pixel, line, e, mask, lowest, low, uphill, up);
  // The lowest neighbour wins if it is below e. The second case is reached only when no neighbour
  // inside the mask is lower, so the lower pixel opposite the uphill one lies outside the mask.
  // Example: with e 10, uphill direction 1 at 14 and direction 5 at 7, the target is (1 + 4) % 8 =
  // 5.
  int target = -1;
  if (lowest >= 0 && low < e)
    target = lowest;
  else if (uphill >= 0 && e < up)
    target = (uphill + 4) % 8;
  if (target < 0) return false;
  int p = pixel, l = line;
  ShiftPixel(p, l, target);
  double there = 0;
  // An amount of 3 moved onto a neighbour holding 2 leaves 0 here and 5 there, and the neighbour's
  // cumulative value grows by 3.
  amounts.GetValue(p, l, there);
  amounts.SetValue(p, l, there + a);
  amounts.SetValue(pixel, line, 0);
  double sum = 0;
  cumulative.GetValue(p, l, sum);
  cumulative.SetValue(p, l, sum + a);
  transfers += 1;
  return true;
}

// The counters are cleared first because the passes compute progress from them. cumulative is not
// initialised here: transfers are added to whatever it holds, unlike in RATDirection::SumRaster.
RATSumRasterErrorCode RATDEM::SumRaster(RATProcessingImage& amounts, RATProcessingImage& cumulative,
                                        RATProcessingImage& mask) {
  transfers = windows = visits = 0;
  if (const RATSumRasterErrorCode code = CheckSumSizes(amounts, cumulative)) return code;
  maskValue_ = MaskValueOf(mask);
  if (!Progress(0)) return RAT_SUM_CANCELLED;
  return SweepPasses([&](int p, int l) { return Step(p, l, amounts, cumulative, mask); }, visits, transfers);
}

// Raises each pixel that is lower than all its readable neighbours to the lowest of them: 5 among
// neighbours from 7 to 9 becomes 7. Changes are made in place, so later pixels see them, and they
// remain when a stop makes the method return 0.
int RATDEM::FillSinglePixelPotholes(int& count, RATProcessingImage& mask) {
  count = 0;
  maskValue_ = MaskValueOf(mask);
  for (int l = 0; l < height_; ++l) {
    for (int p = 0; p < width_; ++p) {
      double m = 0, e = 0;
      if (mask.GetValue(p, l, m) || m != maskValue_ || GetValue(p, l, e)) continue;
      bool any = false;
      double lowest = 0;
      for (int k = 0; k < 8; ++k) {
        double x = 0;
        if (GetNeighValue(p, l, k, x)) continue;
        if (!any || x < lowest) lowest = x;
        any = true;
      }
      // Strictly lower only: a pixel level with its lowest neighbour is part of a flat, which is
      // left to EliminateFlatAreas.
      if (any && e < lowest) {
        SetValue(p, l, lowest);
        ++count;
      }
    }
    if (!Progress(static_cast<double>(l) / height_)) return 0;
  }
  return 1;
}

// Treats one pixel that has no lower neighbour, whether pit or flat, by tilting the pixels around
// it towards the terrain two steps out. Returns true if the pixel was treated.
bool RATDEM::FlatFix(int pixel, int line, RATProcessingImage& mask) {
  double m = 0, e = 0;
  if (mask.GetValue(pixel, line, m) || m != maskValue_ || GetValue(pixel, line, e)) return false;
  for (int k = 0; k < 8; ++k) {
    double x = 0;
    if (GetNeighValue(pixel, line, k, x) == PIE_NO_ERROR && x < e) return false;
  }
  // The three ring pixels two steps away in each direction: the one
  // straight out and its two neighbours on the ring, clockwise.
  static const int kRing[8][3][2] = {{{-1, -2}, {0, -2}, {1, -2}}, {{1, -2}, {2, -2}, {2, -1}},
                                     {{2, -1}, {2, 0}, {2, 1}},    {{2, 1}, {2, 2}, {1, 2}},
                                     {{1, 2}, {0, 2}, {-1, 2}},    {{-1, 2}, {-2, 2}, {-2, 1}},
                                     {{-2, 1}, {-2, 0}, {-2, -1}}, {{-2, -1}, {-2, -2}, {-1, -2}}};
  // mean[k] belongs to direction k, so the rows of kRing must follow the direction numbers
  // SetNeighValue uses: first two lines up, then clockwise.
  double mean[8];
  bool allEqual = true;
  for (int k = 0; k < 8; ++k) {
    double s = 0;
    for (const auto& o : kRing[k]) {
      double x = e;
      // A ring pixel that cannot be read counts as e and so pulls the mean neither up nor down. x
      // is set again because the failed read may have changed it.
      if (GetValue(pixel + o[0], line + o[1], x)) x = e;
      s += x;
    }
    mean[k] = s / 3;
    if (mean[k] != e) allEqual = false;
  }
  if (allEqual) {
    SetValue(pixel, line, e * 1.0001);
    return true;
  }
  // Each neighbour gets the value halfway between the pixel and the ring beyond it. With e 100 and
  // a ring mean of 104 it becomes 102.
  for (int k = 0; k < 8; ++k) SetNeighValue(pixel, line, k, e + (mean[k] - e) / 2);
  return true;
}

// One pass in place, so a pixel is judged on values that earlier pixels may have altered. count is
// the number of pixels treated, not of values changed.
int RATDEM::EliminateFlatAreas(int& count, RATProcessingImage& mask) {
  count = 0;
  maskValue_ = MaskValueOf(mask);
  for (int l = 0; l < height_; ++l) {
    for (int p = 0; p < width_; ++p)
      if (FlatFix(p, l, mask)) ++count;
    if (!Progress(static_cast<double>(l) / height_)) return 0;
  }
  return 1;
}

// Shared loop of the two random bumps: target receives the pixel's own position in tp and tl and
// moves it. The scan reads amounts as it changes them, so an amount moved to a pixel further on
// can be bumped and counted again in the same pass. No cumulative raster is touched.
int RATDEM::BumpAmounts(RATProcessingImage& amounts, RATProcessingImage& mask, int& count,
                        const std::function<void(int, int, int&, int&)>& target) {
  count = 0;
  maskValue_ = MaskValueOf(mask);
  for (int l = 0; l < height_; ++l) {
    for (int p = 0; p < width_; ++p) {
      double a = 0, m = 0;
      if (amounts.GetValue(p, l, a) || a == 0 || mask.GetValue(p, l, m) || m != maskValue_) continue;
      int tp = p, tl = l;
      target(p, l, tp, tl);
      // A target outside the image loses the amount.
      double there = 0;
      if (amounts.GetValue(tp, tl, there) == PIE_NO_ERROR) amounts.SetValue(tp, tl, there + a);
      amounts.SetValue(p, l, 0);
      ++count;
    }
    if (!Progress(static_cast<double>(l) / height_)) return 0;
  }
  return 1;
}

int RATDEM::RandomlyBumpDeadlockedPixels(RATProcessingImage& amounts, RATProcessingImage& mask, int steps, int& count) {
  return BumpAmounts(amounts, mask, count, [&](int, int, int& tp, int& tl) {
    // Northwest is never drawn.
    const int d = static_cast<int>(std::floor(std::fmod(10 * IMPRandom(), 7)));
    // One direction is kept for all the steps, so the amount lands in a straight line from its
    // pixel.
    for (int s = 0; s < steps; ++s) ShiftPixel(tp, tl, d);
  });
}

// Looks for a drop near the pixel, shortest distance first and starting from a random direction.
// If none is found within the given number of steps, the amount goes straight out in that random
// direction.
int RATDEM::RandomlyBumpDeadlockedPixelsDownHill(RATProcessingImage& amounts, RATProcessingImage& mask, int steps,
                                                 int& count) {
  return BumpAmounts(amounts, mask, count, [&](int p, int l, int& tp, int& tl) {
    double e = 0;
    GetValue(p, l, e);
    const int b = static_cast<int>(std::floor(std::fmod(10 * IMPRandom(), 7)));
    // Growing the reach one pixel at a time tries all the drawn directions at distance 1 before
    // any at distance 2, so a close drop is preferred.
    for (int k = 1; k <= steps; ++k) {
      for (int j = 0; j <= 7; ++j) {
        const int d = (b + j) % 7;
        int wp = p, wl = l;
        double previous = e;
        for (int s = 0; s < k; ++s) {
          ShiftPixel(wp, wl, d);
          double x = previous;
          // An unreadable pixel takes the value before it, so the edge of the raster never looks
          // like a drop.
          if (GetValue(wp, wl, x)) x = previous;
          // The comparison is with the pixel before it on the walk, not with the start. Along 10,
          // 12, 11 the walk ends at 11.
          if (x < previous) {
            tp = wp, tl = wl;
            return;
          }
          previous = x;
        }
      }
    }
    for (int s = 0; s < steps; ++s) ShiftPixel(tp, tl, b);
  });
}

// Applies the same choice as Step, so the stored directions agree with the way RATDEM::SumRaster
// moves amounts. Returns the number of pixels left without a direction, and after a stop the
// number found up to then. Pixels outside the mask are not written.
int RATDEM::CreateFlowDirectionRaster(RATDirection& directions, RATProcessingImage& mask) {
  // Has to come before the value is read, so that pixels without an outlet can be marked with one
  // that is no direction.
  directions.FigureOutAppropriateNoDataValue();
  const double none = directions.GetNoDataValue();
  maskValue_ = MaskValueOf(mask);
  int count = 0;
  for (int l = 0; l < height_; ++l) {
    for (int p = 0; p < width_; ++p) {
      double m = 0, e = 0;
      if (mask.GetValue(p, l, m) || m != maskValue_ || GetValue(p, l, e)) continue;
      int lowest, uphill;
      double low, up;
      FindTargets(p, l, e, mask, lowest, low, uphill, up);
      if (lowest >= 0 && low < e) {
        directions.SetNeigh(p, l, lowest);
      } else if (uphill >= 0 && e < up) {
        directions.SetNeigh(p, l, (uphill + 4) % 8);
      } else {
        directions.SetValue(p, l, none);
        ++count;
      }
    }
    if (!Progress(static_cast<double>(l) / height_)) break;
  }
  return count;
}

// ------------------------------------------------------------ RATDirection

double RATDirection::adfTangent[361];
// The tables are indexed by whole degrees. 361 entries make both 0 and 360 valid indexes.
double RATDirection::adfCosine[361];
double RATDirection::adfSine[361];
int RATDirection::bTrigValuesInitialized = 0;

// Fills the tables shared by all objects on the first call and sets the flag last. Later calls do
// nothing.
void RATDirection::InitializeTrigValues() {
  if (bTrigValuesInitialized) return;
  for (int i = 0; i <= 360; ++i) {
    const double a = AbsDeg(i) * kPi / 180;
    adfTangent[i] = std::tan(a);
    adfCosine[i] = std::cos(a);
    adfSine[i] = std::sin(a);
  }
  bTrigValuesInitialized = 1;
}

RATDirection::RATDirection(int width, int height, double pixelWidth, double pixelHeight, DirectionType unit,
                           double value, TYRNObject* parent, const char* name)
    : RATNeighbor(width, height, pixelWidth, pixelHeight, value, parent, name) {
  Setup(unit);
}

RATDirection::RATDirection(FILE* fp, int channel, DirectionType unit, BufferingMethodType method, TYRNObject* parent,
                           const char* name)
    : RATNeighbor(fp, channel, 0, method, -1, parent, name) {
  Setup(unit);
}

RATDirection::RATDirection(FILE* fp, int channel, DirectionType unit, BufferingMethodType method, int slots,
                           TYRNObject* parent, const char* name)
    : RATNeighbor(fp, channel, 0, method, slots, parent, name) {
  Setup(unit);
}

RATDirection::RATDirection(int width, int height, double pixelWidth, double pixelHeight, DirectionType unit,
                           BufferingMethodType method, int slots, TYRNObject* parent, const char* name)
    : RATNeighbor(4, width, height, pixelWidth, pixelHeight, method, slots, parent, name) {
  Setup(unit);
}

RATDirection::RATDirection(int width, int height, double pixelWidth, double pixelHeight, DirectionType unit,
                           BufferingMethodType method, TYRNObject* parent, const char* name)
    : RATNeighbor(4, width, height, pixelWidth, pixelHeight, method, -1, parent, name) {
  Setup(unit);
}

// A UNITS entry stored with the raster overrides the unit passed to the constructor. Only the
// first three letters are compared, without regard to case, and an unknown text leaves the
// constructor's unit in force.
void RATDirection::Setup(DirectionType unit) {
  mcRegisterTYRNClass("RATDirection", "RATNeighbor", nullptr);
  InitializeTrigValues();
  unit_ = unit;
  if (char* units = GetMetaDataEntry("UNITS")) {
    // The position of a prefix becomes unit_, so the order must match the DirectionType values and
    // the names the destructor writes.
    static const char* const kPrefixes[4] = {"deg", "rad", "nei", "bit"};
    for (int u = 0; u < 4; ++u)
      if (strncasecmp(units, kPrefixes[u], 3) == 0) unit_ = u;
    std::free(units);
  }
}

// Stores the unit under a name whose first three letters Setup recognises, so the raster is read
// in the same unit when it is opened again.
RATDirection::~RATDirection() {
  static const char* const kNames[4] = {"Degrees", "Radians", "Neighbor", "Bitmasked Neighbor"};
  if (unit_ >= 0 && unit_ < 4) SetMetaDataEntry("UNITS", kNames[unit_]);
  SetMetaDataEntry("RASTER_TYPE", "Direction");
}

// Converts the stored value from the raster's unit to radians. After a failed read the conversion
// goes on with 0, so angle is set in any case and the returned code has to be checked.
ProcImageError RATDirection::GetRads(int pixel, int line, double& angle) {
  double v = 0;
  const ProcImageError e = GetValue(pixel, line, v);
  if (e) v = 0;
  double a = 0;
  switch (unit_) {
    case RAT_DEGREES:
      a = AbsDeg(v) * kPi / 180;
      break;
    case RAT_RADIANS:
      a = v;
      break;
    case RAT_NEIGHBOR: {
      // Only 0..7 and the no-direction 8 have angles; anything else is no
      // direction at all rather than a read past the table.
      const double n = std::trunc(v);
      if (!(n >= 0 && n <= 8)) {
        angle = 0;
        return e ? e : PIE_NOT_IMPLEMENTED;
      }
      a = NeighToRads(static_cast<int>(n));
      break;
    }
    case RAT_BITMASKED: {
      const double n = std::trunc(v);
      // A value outside 0..255, or one that BitmaskedToRads cannot turn into an angle, reads as
      // angle 0 without an error. The range test comes first because the cast to uint8_t would
      // wrap 256 to 0.
      if (!(n >= 0 && n <= 255) || !BitmaskedToRads(static_cast<uint8_t>(n), a)) a = 0;
      break;
    }
    default:
      break;
  }
  angle = AbsRads(a);
  return e;
}

ProcImageError RATDirection::GetDeg(int pixel, int line, double& angle) {
  // Degrees are returned without a detour through radians, which would add rounding.
  if (unit_ == RAT_DEGREES) {
    double v = 0;
    const ProcImageError e = GetValue(pixel, line, v);
    angle = AbsDeg(e ? 0 : v);
    return e;
  }
  double r = 0;
  const ProcImageError e = GetRads(pixel, line, r);
  angle = AbsDeg(r * 180 / kPi);
  return e;
}

// In neighbour units an error leaves direction unchanged, while in the other units it is set even
// then. Fractions are cut off, so 2.9 reads as 2, and 8 is accepted as no direction.
ProcImageError RATDirection::GetNeigh(int pixel, int line, int& direction) {
  if (unit_ == RAT_NEIGHBOR) {
    double v = 0;
    const ProcImageError e = GetValue(pixel, line, v);
    if (e) return e;
    const double n = std::trunc(v);
    if (!(n >= 0 && n <= 8)) return PIE_NOT_IMPLEMENTED;
    direction = AbsNeigh(static_cast<int>(n));
    return PIE_NO_ERROR;
  }
  double r = 0;
  const ProcImageError e = GetRads(pixel, line, r);
  direction = AbsNeigh(RadsToNeigh(r));
  return e;
}

// A bitmasked raster hands back its stored bits, so several directions set in one pixel survive.
// From the other units the mask is built from the pixel's one angle.
ProcImageError RATDirection::GetBitMaskedNeigh(int pixel, int line, uint8_t& mask) {
  if (unit_ == RAT_BITMASKED) {
    double v = 0;
    const ProcImageError e = GetValue(pixel, line, v);
    const double n = std::trunc(v);
    mask = n >= 0 && n <= 255 ? static_cast<uint8_t>(n) : 0;
    return e;
  }
  double r = 0;
  const ProcImageError e = GetRads(pixel, line, r);
  mask = RadsToBitmasked(r);
  return e;
}

// The setters for the other forms end here unless the raster already uses their unit. Neighbour
// and bitmask rasters hold only whole direction codes, so the angle read back may differ from the
// one set.
ProcImageError RATDirection::SetRads(int pixel, int line, double angle) {
  const double a = AbsRads(angle);
  switch (unit_) {
    case RAT_DEGREES:
      return SetValue(pixel, line, a * 180 / kPi);
    case RAT_RADIANS:
      return SetValue(pixel, line, a);
    case RAT_NEIGHBOR:
      return SetValue(pixel, line, RadsToNeigh(a));
    case RAT_BITMASKED:
      return SetValue(pixel, line, RadsToBitmasked(a));
    default:
      return PIE_NOT_IMPLEMENTED;
  }
}

ProcImageError RATDirection::SetDeg(int pixel, int line, double angle) {
  const double a = AbsDeg(angle);
  if (unit_ == RAT_DEGREES) return SetValue(pixel, line, a);
  return SetRads(pixel, line, a * kPi / 180);
}

ProcImageError RATDirection::SetNeigh(int pixel, int line, int direction) {
  const int d = AbsNeigh(direction);
  if (unit_ == RAT_NEIGHBOR) return SetValue(pixel, line, d);
  return SetRads(pixel, line, NeighToRads(d));
}

// A mask that BitmaskedToRads cannot turn into an angle is stored as angle 0 in the other units.
ProcImageError RATDirection::SetBitMaskedNeigh(int pixel, int line, uint8_t mask) {
  if (unit_ == RAT_BITMASKED) return SetValue(pixel, line, mask);
  double a = 0;
  if (!BitmaskedToRads(mask, a)) a = 0;
  return SetRads(pixel, line, a);
}

// Keeps an existing no-data value. Otherwise it takes one that cannot be a direction in the unit:
// a mask with no bit set, 8 after the neighbours 0..7, or 361 degrees, which is about 6.3006 in
// radians.
void RATDirection::FigureOutAppropriateNoDataValue() {
  if (HasNoDataValue()) return;
  switch (unit_) {
    case RAT_BITMASKED:
      SetNoDataValue(0);
      break;
    case RAT_NEIGHBOR:
      SetNoDataValue(8);
      break;
    case RAT_DEGREES:
      SetNoDataValue(361);
      break;
    case RAT_RADIANS:
      SetNoDataValue(361 * kPi / 180);
      break;
    default:
      RaiseText(IMP_FATAL, "@IllegalDirectionUnit:Illegal direction unit.\n");
  }
}

// Measures how well an angle agrees with the eight directions around a pixel: 8 when all point the
// same way, -8 when all point the opposite way, 0 when four agree and four oppose. A neighbour
// that cannot be read counts as angle 0.
double RATDirection::NeighborCosines(int pixel, int line, double against) {
  double sum = 0;
  for (int k = 0; k < 8; ++k) {
    int p = pixel, l = line;
    ShiftPixel(p, l, k);
    double t = 0;
    if (GetRads(p, l, t)) t = 0;
    sum += std::cos(against - t);
  }
  return sum;
}

// Moves a pixel's amount one step along its stored direction and returns true if it moved. depth
// counts the retries after a deadlock has been turned. The raster pointers set by SumRaster must
// be valid.
bool RATDirection::Step(int pixel, int line, int depth) {
  visits += 1;
  double a = 0, stored = 0, m = 0;
  if (amounts_->GetValue(pixel, line, a) || a == 0) return false;
  if (GetValue(pixel, line, stored) || stored == noDirection_) return false;
  if (mask_->GetValue(pixel, line, m)) return false;
  int d = 0;
  if (GetNeigh(pixel, line, d)) return false;
  int qp = pixel, ql = line;
  ShiftPixel(qp, ql, d);
  double qm = 0, qid = 0, pid = 0;
  // Both pixels must have the same mask value, so amounts stay within their own mask region.
  if (mask_->GetValue(qp, ql, qm) || qm != m || ids_->GetValue(qp, ql, qid)) return false;
  ids_->GetValue(pixel, line, pid);
  // Each pixel starts with its own id, and the id travels with the amount. In a loop 0, 1, 2 the
  // id 0 passes to pixels 1 and 2; when 2 points back at 0 it meets its own id and the amount is
  // blocked instead of circling forever.
  if (qid == pid) {
    blocked += 1;
    return false;
  }
  // A neighbour without a direction is a sink: nothing can come back from
  // it, whatever its no-direction value would read as.
  double qStored = 0;
  const bool sink = GetValue(qp, ql, qStored) == PIE_NO_ERROR && qStored == noDirection_;
  int d2 = 0;
  if (!sink && GetNeigh(qp, ql, d2)) return false;
  // The two pixels point at each other, as with d 2 and d2 6, where (6 + 4) % 8 = 2. Without a
  // repair the amount could not get out of the pair.
  if (!sink && (d2 + 4) % 8 == d) {
    double theta = 0, thetaQ = 0;
    GetRads(pixel, line, theta);
    GetRads(qp, ql, thetaQ);
    const double alpha = NeighToRads(d), beta = NeighToRads(d2);
    // cp is how well this pixel's angle fits its surroundings. cMinus and cPlus rate the angle
    // turned 45 degrees either way, with an extra term for staying close to the present one. The d
    // values do the same for the neighbour.
    const double cp = NeighborCosines(pixel, line, theta);
    const double cMinus = 2 * std::cos((alpha - kPi / 4) - theta) + NeighborCosines(pixel, line, alpha - kPi / 4);
    const double cPlus = 2 * std::cos((alpha + kPi / 4) - theta) + NeighborCosines(pixel, line, alpha + kPi / 4);
    const double dp = NeighborCosines(qp, ql, thetaQ);
    const double dMinus = 2 * std::cos((beta - kPi / 4) - thetaQ) + NeighborCosines(qp, ql, beta - kPi / 4);
    const double dPlus = 2 * std::cos((beta + kPi / 4) - thetaQ) + NeighborCosines(qp, ql, beta + kPi / 4);
    if (eSumImageDeadLockMethod == 1) {
      // The pixel that fits its surroundings worse is turned, towards whichever side rates higher.
      const ProcImageError e = dp > cp ? SetRads(pixel, line, cMinus > cPlus ? alpha - kPi / 4 : alpha + kPi / 4)
                                       : SetRads(qp, ql, dMinus > dPlus ? beta - kPi / 4 : beta + kPi / 4);
      if (e) RaiseText(IMP_FATAL, "@RATDirectionIsReadOnly:RATDirection is read only.  This is not allowed. \n");
      // The step starts over with the changed direction, since the target may now be another
      // pixel. Starting from depth 0 this allows nine retries before it gives up with a warning
      // issued once per run.
      if (depth < 9) return Step(pixel, line, depth + 1);
      if (!warnedDeadlock_) {
        warnedDeadlock_ = 1;
        RaiseText(IMP_WARNING, "@DiscoveredUnfixDeadLock:Discovered unfixable deadlock.\n");
      }
      return false;
    }
    if (eSumImageDeadLockMethod == 0) {
      // Here the worse fitting pixel loses its direction and becomes a sink. If it is this pixel,
      // the amount stays where it is; otherwise the neighbour becomes the sink and the amount
      // moves into it below.
      if (dp > cp) {
        SetValue(pixel, line, noDirection_);
        return false;
      }
      SetValue(qp, ql, noDirection_);
      deadlocksRepaired += 1;
    } else {
      RaiseText(IMP_FATAL,
                "@RATDirectionESumImageDeadLockMethodIllegalVal:RATDirection::eSumImageDeadLockMethod contains an "
                "illegal value.\n");
      return false;
    }
  }
  double there = 0;
  amounts_->GetValue(qp, ql, there);
  amounts_->SetValue(qp, ql, there + a);
  amounts_->SetValue(pixel, line, 0);
  double sum = 0;
  cumulative_->GetValue(qp, ql, sum);
  cumulative_->SetValue(qp, ql, sum + a);
  // total_ is the sum of all starting amounts, so a larger cumulative value means that some amount
  // was counted more than once. The warning comes once per run.
  if (sum + a > total_ && !warnedTotal_) {
    warnedTotal_ = 1;
    RaiseText(IMP_WARNING,
              "@LeastOneCumPixValueExcedesTotal:At least one cumulative pixel value excedes total pixel value in sum "
              "raster.\n");
  }
  // The target takes over the id of the amount that arrived, replacing its own, so that the loop
  // test works on the next step.
  ids_->SetValue(qp, ql, pid);
  transfers += 1;
  return true;
}

// Prepares the work rasters and counters, then sweeps with Step. amounts is used up: what is left
// at the end lies where it could move no further. The direction raster itself may be changed by
// the deadlock repair.
RATSumRasterErrorCode RATDirection::SumRaster(RATProcessingImage& amounts, RATProcessingImage& cumulative,
                                              RATProcessingImage& mask) {
  transfers = windows = visits = deadlocksRepaired = blocked = 0;
  warnedDeadlock_ = warnedTotal_ = 0;
  total_ = 0;
  if (const RATSumRasterErrorCode code = CheckSumSizes(amounts, cumulative)) return code;
  if (!Progress(0)) return RAT_SUM_CANCELLED;
  // Deadlock method 0 writes the no-data value over a direction, so one has to exist before the
  // sweeps begin.
  if (!HasNoDataValue() && eSumImageDeadLockMethod == 0) {
    const int type = GetDataType();
    if (type == 1 || type == 3)
      SetNoDataValue(unit_ == RAT_NEIGHBOR || unit_ == RAT_BITMASKED ? 255 : 720);
    else
      SetNoDataValue(-1);
  }
  // NaN compares unequal to everything, itself included, so without a no-data value no pixel
  // passes for one without a direction.
  noDirection_ = HasNoDataValue() ? GetNoDataValue() : std::numeric_limits<double>::quiet_NaN();
  auto ids = std::make_unique<RATProcessingImage>(4, width_, height_, pixelWidth_, pixelHeight_, RAT_BUFFER_LINES,
                                                  SizeOfBufferedArea(), nullptr, "UniqueIdRaster");
  if (!ids->IsInitialized()) return RAT_SUM_NO_WORK_RASTER;
  double index = 0;
  for (int l = 0; l < height_; ++l) {
    for (int p = 0; p < width_; ++p) {
      double a = 0;
      amounts.GetValue(p, l, a);
      // cumulative starts as a copy of the amounts, so each pixel's result includes its own share.
      cumulative.SetValue(p, l, a);
      total_ += a;
      ids->SetValue(p, l, index);
      index += 1;
    }
    if (!Progress(static_cast<double>(l) / height_ * 0.1)) return RAT_SUM_CANCELLED;
  }
  // Step reaches the rasters through these members. They are cleared after the sweeps because ids
  // is destroyed on return and the others belong to the caller.
  amounts_ = &amounts;
  cumulative_ = &cumulative;
  mask_ = &mask;
  ids_ = ids.get();
  const RATSumRasterErrorCode code = SweepPasses([&](int p, int l) { return Step(p, l, 0); }, visits, transfers);
  amounts_ = cumulative_ = mask_ = ids_ = nullptr;
  return code;
}

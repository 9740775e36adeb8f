// The DEM editor's fills, mask operations and region walk over the tile
// cursors of the DEM and its mask, and the fill value's normalisation.
#include "cv/rastertools/dempanel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/maplayer.h"
#include "gearkit/compat.h"

namespace {

const char kUnknownSetText[] = "The type of layer for Set is not known.\n";

// The stack starts with room for this many points and doubles when fewer
// than five places are left.
constexpr size_t kInitialStack = 1000;

}  // namespace

TYRNDEMPanel::TYRNDEMPanel(TYRNObject* parent) : TYRNObject(parent, "TYRNDEMPanel") {
  // The class is registered once for the whole program; later panels find the name taken and skip
  // the call.
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNDEMPanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNDEMPanel", "TYRNObject", nullptr);
  SetSerializable(0);
}

TYRNDEMPanel::~TYRNDEMPanel() = default;

// A cursor already on the given tile layer keeps its binding. The map layer is replaced on each
// call, so leaving it out switches undo recording off: RecordDEMUndo returns at once when it is
// null.
void TYRNDEMPanel::SetTileLayers(TYRNTileLayer* dem, TYRNTileLayer* mask, TYRNMapLayer* mapLayer) {
  if (dem != demCursor.GetTileLayer()) demCursor.Bind(dem);
  if (mask != maskCursor.GetTileLayer()) maskCursor.Bind(mask);
  demMapLayer = mapLayer;
}

// Rows follow one another without padding, so walkPixels must be the width the bits were packed
// with, and (x, y) must lie inside. With a width of 10, pixel (3, 2) is k = 23: byte 2, flag 0x80
// >> 7 = 0x01. The index is 64-bit because y * walkPixels can exceed an int.
bool TYRNDEMPanel::Bit(const std::vector<uint8_t>& bits, int x, int y) const {
  const int64_t k = int64_t{y} * walkPixels + x;
  return (bits[static_cast<size_t>(k / 8)] & (0x80 >> (k % 8))) != 0;
}

void TYRNDEMPanel::SetBit(std::vector<uint8_t>& bits, int x, int y, bool on) const {
  const int64_t k = int64_t{y} * walkPixels + x;
  const auto flag = static_cast<uint8_t>(0x80 >> (k % 8));
  if (on)
    bits[static_cast<size_t>(k / 8)] |= flag;
  else
    bits[static_cast<size_t>(k / 8)] &= static_cast<uint8_t>(~flag);
}

// ------------------------------------------------------------ average

void TYRNDEMPanel::ShowMaskAverage(double value) {
  if (fillSource != kMaskAverage) return;
  char text[64];
  switch (demCursor.GetDataType()) {
    case 1:
    case 2:
    case 3:
    case 10:
      // The cast drops the fraction: an average of 12.9 is shown as "12". FillWithValue reads this
      // text and not maskAverage, so 12 is what it writes.
      std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
      break;
    case 4:
      std::snprintf(text, sizeof text, "%g", value);
      break;
    default:
      PopupMessage("The type of layer not known.\n", nullptr);
      std::snprintf(text, sizeof text, "%s", "Bad Value in ComputeAverage()");
      break;
  }
  fillValueText = text;
}

// The scan runs over the mask's size and reads the DEM at the same coordinates, so both must
// match. With a cursor unbound the average becomes 0 and the shown text stays as it was.
void TYRNDEMPanel::ComputeMaskAverage() {
  maskAverage = 0;
  if (!GetMaskCursor() || !GetDEMCursor()) return;
  if (demCursor.IsKnownType()) {
    const int pixels = maskCursor.GetPixelWidth(), lines = maskCursor.GetPixelHeight();
    double total = 0;
    int64_t n = 0;
    for (int y = 0; y < lines; ++y)
      for (int x = 0; x < pixels; ++x)
        if (maskCursor.Get(x, y) != 0.0) {
          total += demCursor.Get(x, y);
          ++n;
        }
    // An empty mask keeps the 0 set above and avoids a division by zero.
    if (n > 0) maskAverage = total / static_cast<double>(n);
  }
  ShowMaskAverage(maskAverage);
}

void TYRNDEMPanel::SetFillSource(int source) {
  if (source == fillSource) return;
  // Set before the calls below, because ShowMaskAverage looks at fillSource to decide whether it
  // may write the text.
  fillSource = source;
  if (source == kMaskAverage) {
    // The typed text must be read first: the next call overwrites it with the average.
    userValue = std::atof(fillValueText.c_str());
    ShowMaskAverage(maskAverage);
  } else {
    // fillSource is no longer kMaskAverage here, so this call returns without writing and the text
    // keeps the last average.
    ShowMaskAverage(userValue);
  }
}

// ------------------------------------------------------------ fills

void TYRNDEMPanel::RecordDEMUndo(const char* key) {
  // Must run before the first Set of a fill, so that the recorded pixels are the old ones. Without
  // a map layer the fill still goes ahead, but with no undo step.
  if (!demMapLayer) return;
  const XOMRect rect(0, 0, maskCursor.GetPixelWidth(), maskCursor.GetPixelHeight());
  if (TYRNUndoManager* manager = TYRNUndoManager::Get()) manager->StartNewUndoStep(NLSLookup(key), demMapLayer);
  TYRNLayerMaskSet* sets[] = {&demCursor};
  demMapLayer->RecordBurn(&rect, sets, 1);
}

void TYRNDEMPanel::FillWithValue() {
  if (!GetMaskCursor() || !GetDEMCursor() || !demCursor.IsKnownType()) return;
  // Text that does not start with a number reads as 0.
  const double value = std::atof(fillValueText.c_str());
  const int pixels = maskCursor.GetPixelWidth(), lines = maskCursor.GetPixelHeight();
  bool recorded = false;
  int64_t written = 0;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x)
      if (maskCursor.Get(x, y) != 0.0) {
        // The old pixels are saved only for a fill that changes something.
        if (!recorded) RecordDEMUndo("@DEM_FillPixel:Fill pixels with value"), recorded = true;
        demCursor.Set(x, y, value);
        ++written;
      }
  if (written > 0) demCursor.GetTileLayer()->SetModified(1, nullptr);
}

// The test decides what is pushed, the mark is applied when a point is popped. The mark must make
// the test fail for its pixel, or the walk would not end. The start is marked without being
// tested. In a 2 x 2 region entered at (0, 0), pixel (1, 0) is pushed by (0, 0) and again by (1,
// 1), so a mark must bear being called twice on one pixel.
void TYRNDEMPanel::FloodFill(int x, int y, int pixels, int lines) {
  // Inside, Bit and SetBit all depend on these two, so they are set before anything else.
  walkPixels = pixels;
  walkLines = lines;
  if (!Inside(x, y) || !floodTest || !floodMark) return;
  struct Point {
    int x, y;
  };
  std::vector<Point> stack;
  stack.reserve(kInitialStack);
  stack.push_back({x, y});
  while (!stack.empty()) {
    // One pass pushes at most four points, so the growth is settled before them.
    if (stack.capacity() - stack.size() < 5) stack.reserve(stack.capacity() * 2);
    const Point p = stack.back();
    stack.pop_back();
    (this->*floodMark)(p.x, p.y);
    const Point next[] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
    for (const Point& q : next)
      if (Inside(q.x, q.y) && (this->*floodTest)(q.x, q.y)) stack.push_back(q);
  }
}

bool TYRNDEMPanel::RegionTest(int x, int y) { return Inside(x, y) && Bit(regionBits, x, y) && !Bit(workBits, x, y); }

void TYRNDEMPanel::RegionMark(int x, int y) {
  // A pixel pushed twice would otherwise enter the sum and the count twice.
  if (Bit(workBits, x, y)) return;
  SetBit(workBits, x, y, true);
  sum += demCursor.Get(x, y);
  ++count;
}

// Also sets walkPixels and walkLines, which callers rely on when they use Bit before their first
// walk. The size is rounded up to whole bytes: 10 x 3 pixels are 30 bits, (30 + 7) / 8 = 4 bytes.
// Without a mask the bits come back clear.
std::vector<uint8_t> TYRNDEMPanel::CopyMask() {
  const int pixels = maskCursor.GetPixelWidth(), lines = maskCursor.GetPixelHeight();
  std::vector<uint8_t> bits(static_cast<size_t>((int64_t{pixels} * lines + 7) / 8), 0);
  walkPixels = pixels;
  walkLines = lines;
  if (!GetMaskCursor()) return bits;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x)
      if (maskCursor.Get(x, y) != 0.0) SetBit(bits, x, y, true);
  return bits;
}

// regionBits holds the mask pixels not yet filled, workBits the region being walked. The first set
// bit met starts a region; the walk collects its sum, the average is written back, and the region
// leaves regionBits. Regions that touch only at a corner are filled separately.
int TYRNDEMPanel::FillRegionsWithAverage() {
  if (!GetMaskCursor() || !GetDEMCursor() || !demCursor.IsKnownType()) return 0;
  const int pixels = maskCursor.GetPixelWidth(), lines = maskCursor.GetPixelHeight();
  regionBits = CopyMask();
  workBits.assign(regionBits.size(), 0);
  floodTest = &TYRNDEMPanel::RegionTest;
  floodMark = &TYRNDEMPanel::RegionMark;
  IMPProgressFunc report = progress ? progress : IMPDummyProgress;
  report(-1.0, nullptr, progressData);
  RecordDEMUndo("@DEM_FillEachPolygon:Fill each polygon with its average");
  int regions = 0;
  bool quit = false;
  for (int y = 0; y < lines && !quit; ++y) {
    for (int x = 0; x < pixels; ++x) {
      if (!Bit(regionBits, x, y)) continue;
      std::fill(workBits.begin(), workBits.end(), 0);
      sum = 0;
      count = 0;
      FloodFill(x, y, pixels, lines);
      if (count > 0) {
        // The walk has ended before the first Set, so the sum holds old elevations only: 10, 20
        // and 30 give 20 for all three pixels.
        const double average = sum / count;
        for (int j = 0; j < lines; ++j)
          for (int i = 0; i < pixels; ++i)
            if (Bit(workBits, i, j)) demCursor.Set(i, j, average);
      }
      // RegionTest admits only pixels set in regionBits, so the exclusive or can only clear bits.
      // The scan then does not meet this region again.
      for (size_t k = 0; k < regionBits.size(); ++k) regionBits[k] ^= workBits[k];
      ++regions;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Processed polygons : %d", regions);
    progressText = text;
    // A report that answers 0 stops the scan after this line; the regions filled so far stay
    // filled and are counted.
    quit = report(static_cast<double>(y + 1) / lines, text, progressData) == 0;
  }
  regionBits.clear();
  workBits.clear();
  report(1.0, nullptr, progressData);
  demCursor.GetTileLayer()->SetModified(1, nullptr);
  return regions;
}

// ------------------------------------------------------------ mask

void TYRNDEMPanel::FillMaskOnFailed() {
  if (!GetMaskCursor() || !GetDEMCursor() || !demCursor.IsKnownType()) return;
  const int pixels = maskCursor.GetPixelWidth(), lines = maskCursor.GetPixelHeight();
  int64_t set = 0;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x)
      if (demCursor.Get(x, y) == failedValue) {
        maskCursor.Set(x, y, 1);
        ++set;
      }
  if (set > 0) maskCursor.GetTileLayer()->SetModified(1, nullptr);
}

void TYRNDEMPanel::ClearMask() {
  if (!GetMaskCursor()) return;
  const int pixels = maskCursor.GetPixelWidth(), lines = maskCursor.GetPixelHeight();
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x) maskCursor.Set(x, y, 0);
  maskCursor.GetTileLayer()->SetModified(1, nullptr);
}

bool TYRNDEMPanel::FailedUnderMaskTest(int x, int y) {
  return demCursor.Get(x, y) == failedValue && Bit(regionBits, x, y);
}

// Clearing the bit doubles as the visited flag of the first walk and opens the pixel to the
// second.
void TYRNDEMPanel::FailedUnderMaskMark(int x, int y) { SetBit(regionBits, x, y, false); }

bool TYRNDEMPanel::FailedOutsideTest(int x, int y) {
  return demCursor.Get(x, y) == failedValue && !Bit(regionBits, x, y);
}

void TYRNDEMPanel::FailedOutsideMark(int x, int y) {
  // Setting the bit ends the second walk's interest in this pixel. The 3 x 3 block around it goes
  // into workBits, so a lone failed pixel at (5, 5) claims columns and rows 4 to 6.
  SetBit(regionBits, x, y, true);
  for (int j = y - 1; j <= y + 1; ++j)
    for (int i = x - 1; i <= x + 1; ++i)
      if (Inside(i, j)) SetBit(workBits, i, j, true);
}

void TYRNDEMPanel::WidenMaskOverFailedRegions() {
  if (!GetMaskCursor() || !GetDEMCursor() || !demCursor.IsKnownType()) return;
  const int pixels = maskCursor.GetPixelWidth(), lines = maskCursor.GetPixelHeight();
  regionBits = CopyMask();
  workBits.assign(regionBits.size(), 0);
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x) {
      // The second walk also sets regionBits on failed pixels outside the mask, so the mask itself
      // is asked too; it is not written before the scan ends. A bit in workBits means an earlier
      // walk has covered the pixel.
      if (!Bit(regionBits, x, y) || Bit(workBits, x, y) || maskCursor.Get(x, y) == 0.0) continue;
      if (demCursor.Get(x, y) != failedValue) continue;
      floodTest = &TYRNDEMPanel::FailedUnderMaskTest;
      floodMark = &TYRNDEMPanel::FailedUnderMaskMark;
      // Clears the masked part of the failed region first. The second walk passes only through
      // clear bits and would otherwise stop at the mask's edge.
      FloodFill(x, y, pixels, lines);
      floodTest = &TYRNDEMPanel::FailedOutsideTest;
      floodMark = &TYRNDEMPanel::FailedOutsideMark;
      FloodFill(x, y, pixels, lines);
    }
  int64_t set = 0;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x)
      if (Bit(workBits, x, y) && maskCursor.Get(x, y) == 0.0) {
        maskCursor.Set(x, y, 1);
        ++set;
      }
  regionBits.clear();
  workBits.clear();
  if (set > 0) maskCursor.GetTileLayer()->SetModified(1, nullptr);
}

void TYRNDEMPanel::RestoreMask(const std::vector<uint8_t>& copy) {
  if (!GetMaskCursor()) return;
  const int pixels = maskCursor.GetPixelWidth(), lines = maskCursor.GetPixelHeight();
  walkPixels = pixels;
  walkLines = lines;
  // A copy too short for this mask, such as an empty one, is ignored. Only the size is checked, so
  // the copy must come from a mask of the same width.
  if (copy.size() * 8 < static_cast<size_t>(int64_t{pixels} * lines)) return;
  int64_t cleared = 0;
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < pixels; ++x)
      if (maskCursor.Get(x, y) != 0.0 && !Bit(copy, x, y)) {
        maskCursor.Set(x, y, 0);
        ++cleared;
      }
  if (cleared > 0) maskCursor.GetTileLayer()->SetModified(1, nullptr);
}

// ------------------------------------------------------------ fill value

std::string TYRNDEMPanel::NormaliseFillValue(const char* text) {
  // Null reads as an empty text and so as 0.
  const double v = std::atof(text ? text : "");
  char out[64];
  switch (demCursor.GetDataType()) {
    case 1:
      // Clamped before the cast, which then drops the fraction: "300" becomes "255", "-4" becomes
      // "0" and "12.7" becomes "12".
      std::snprintf(out, sizeof out, "%d", static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v));
      break;
    case 2:
      // -32768 stays free: it is the no-data value of many signed DEMs.
      std::snprintf(out, sizeof out, "%d", static_cast<int>(v < -32767 ? -32767 : v > 32767 ? 32767 : v));
      break;
    case 3:
      std::snprintf(out, sizeof out, "%u", static_cast<unsigned>(v < 0 ? 0 : v > 65535 ? 65535 : v));
      break;
    case 4:
      std::snprintf(out, sizeof out, "%g", v);
      break;
    case 10:
      // The cursor stores 1 for any value other than 0: the field says so.
      std::snprintf(out, sizeof out, "%d", v != 0.0 ? 1 : 0);
      break;
    default:
      PopupQuestion(kUnknownSetText, "OK", nullptr, nullptr);
      std::snprintf(out, sizeof out, "%s", "Bad Value for numeric field");
      break;
  }
  return out;
}

// The active-fire mask, the CECANT ratio test and the clean-up of single
// pixels in an 8-bit mask.
#include <strings.h>

#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/low/sidefile.h"
#include "base/raster/productkeys.h"
#include "base/raster/products.h"

namespace {

// 1 when the key's value reads "YES" in any case; -1 when it is missing.
int YesFlag(const StringList list, const char* key) {
  const char* value = FetchAuxEntry(list, key);
  if (!value) return -1;
  return strcasecmp(value, "YES") == 0 ? 1 : 0;
}

}  // namespace

// Fills c in key order and gives up with 0 at the first key that fails, so after a 0 some fields
// may be new and others old. Use c only after a 1.
int SetFiremaskCoefficients(const StringList list, FiremaskCoefficients* c) {
  const struct {
    const char* key;
    double* field;
  } keys[] = {
      {"GCN_PC_FIREMASK_T3Threshold", &c->t3Threshold},     {"GCN_PC_FIREMASK_T3T4Threshold", &c->t3t4Threshold},
      {"GCN_PC_FIREMASK_T4Threshold", &c->t4Threshold},     {"GCN_PC_FIREMASK_R2Threshold", &c->r2Threshold},
      {"GCN_PC_FIREMASK_T4T5Threshold", &c->t4t5Threshold}, {"GCN_PC_FIREMASK_T3T4Threshold2", &c->t3t4Threshold2}};
  for (const auto& k : keys)
    if (!ProductKeyValue(list, k.key, k.field)) return 0;
  const int landCover = YesFlag(list, "GCN_PC_FIREMASK_LandCoverTestApplied");
  if (landCover < 0) return 0;
  c->landCoverTestApplied = landCover;
  const int neighbour = YesFlag(list, "GCN_PC_FIREMASK_NeighbourTestApplied");
  if (neighbour < 0) return 0;
  c->neighbourTestApplied = neighbour;
  ReadLandCoverLUT("GCN_LC_FIREMASK_LUT_", list, c->fireTable);
  return 1;
}

// The first three tests are written negated so that a NaN in t3 or t4 fails them and gives 0,
// where a plain "below threshold" test would let it through.
double ComputeFIREMASK(double r2, double t3, double t4, double t5, uint8_t fireClass, const FiremaskCoefficients* c) {
  if (!(t3 > c->t3Threshold)) return 0;
  if (!(t3 - t4 >= c->t3t4Threshold)) return 0;
  if (!(t4 >= c->t4Threshold)) return 0;
  if (r2 > c->r2Threshold) return 0;
  // fireClass is compared as it is passed in; c->fireTable is not looked up here.
  if (c->landCoverTestApplied && (fireClass == 0 || fireClass == 7 || fireClass == 8 || fireClass == 9)) return 0;
  // Either condition is enough. With t4t5Threshold 10 and t3t4Threshold2 20, the values t3 = 330,
  // t4 = 305, t5 = 290 miss the first (15 is not below 10) but meet the second (25 >= 20) and give
  // 1.
  if (t4 - t5 < c->t4t5Threshold || t3 - t4 >= c->t3t4Threshold2) return 1;
  return 0;
}

int SetCECANTCoefficients(const StringList list, double* c) {
  if (!ProductKeyValue(list, "GCN_PC_CECANT_Chan1Max", &c[0])) return 0;
  const char* keys[] = {"GCN_PC_CECANT_RMin", "GCN_PC_CECANT_RMax", "GCN_PC_CECANT_ZMax"};
  for (int k = 0; k < 3; ++k) {
    // c must hold 121 doubles: the maximum, then three blocks of 40 laid out so that a land class
    // from 1 to 40 indexes them directly. Class 7 has its RMin in c[7], RMax in c[47] and ZMax in
    // c[87].
    const int n = ProductKeyNumbers(list, keys[k], c + 1 + 40 * k, 40);
    if (n < 0 || n > 40) return 0;
  }
  return 1;
}

uint8_t ComputeCECANT(double a, double b, double c, double d, double e, int landClass, const double* k) {
  // Tested before the land class, so a high value is flagged even where the class is out of range.
  if (a > k[0]) return 1;
  if (landClass < 1 || landClass > 40) return 0;
  const double r = (b - c) / d;
  // A ratio passes when it lies above RMin and at or below RMax; one equal to RMin is flagged.
  if (r <= k[landClass] || r > k[40 + landClass]) return 1;
  const double z = (e - b) / e;
  return z > k[80 + landClass] ? 1 : 0;
}

// Working in place is independent of scan order: a pixel is changed only when its neighbours are
// all v already, so no other candidate ever touches a changed one.
void ClearSinglePixels(uint8_t* buffer, int width, int height, int value) {
  const uint8_t v = static_cast<uint8_t>(value);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = buffer + static_cast<size_t>(y) * width + x;
      if (*pixel == v) continue;
      bool alone = true;
      for (int dy = -1; dy <= 1 && alone; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Neighbours beyond the raster are skipped, so a corner pixel is judged by three and the
          // pixel of a 1 x 1 raster always counts as alone.
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          if (buffer[static_cast<size_t>(ny) * width + nx] != v) {
            alone = false;
            break;
          }
        }
      if (alone) *pixel = v;
    }
}

void ClearSinglePixelsInChannel(FILE* fp, int channel, int width, int height, int value) {
  if (width <= 0 || height <= 0) return;
  // The whole channel is held at one byte a pixel, since the neighbour test needs the lines above
  // and below.
  std::vector<uint8_t> buffer(static_cast<size_t>(width) * height);
  GDBByteChanIO(fp, 0, 0, 0, width, height, buffer.data(), width, height, 1, &channel);
  ClearSinglePixels(buffer.data(), width, height, value);
  GDBByteChanIO(fp, 1, 0, 0, width, height, buffer.data(), width, height, 1, &channel);
}

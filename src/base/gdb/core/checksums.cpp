// The float hash update, the string hash, the hashes of a shape and of a whole layer, and the image checksum read
// in strips with a cycle of primes.
#include "base/gdb/core/checksums.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"

// Computes checksums that are held against stored values, so the weights, the wrapping and the
// order of folding must stay as they are. A value is added to the running hash, which is then
// brought back by whole multiples of 100000: 250000 becomes 50000 and -5 becomes 99995. Shape
// hashes fold coordinates and record values this way, and a layer hash folds in the hashes of its
// shapes. The image checksum works apart from these, on a wrapping integer sum.
void IMPUpdateFloatHash(double* hash, double value) {
  double h = *hash + value;
  *hash = h;
  if (h < 0) {
    const int k = static_cast<int>(h * 0.00001);
    h += (1 - k) * 100000.0;
  } else if (h > 1) {
    const int k = static_cast<int>(h * 0.00001);
    h -= k * 100000.0;
  }
  *hash = h;
}

int IMPStringHash(const char* text) {
  if (!text) return 0;
  // A 32-bit sum that wraps, as stored values were made with.
  uint32_t sum = 0;
  // "ABC" gives 1*66 + 2*67 = 200; the A stands at position 0 and adds nothing.
  for (int64_t i = static_cast<int64_t>(std::strlen(text)) - 1; i >= 0; --i)
    sum += static_cast<uint32_t>(i * static_cast<signed char>(text[i]));
  // Characters above 127 count as negative, so the sum can be negative, and the remainder then
  // keeps that sign.
  return static_cast<int32_t>(sum) % 32767;
}

double GDBShapeHash(GDBLayer_t* layer, const GDBShape* shape, int flags) {
  double hash = 0;
  if (!shape) return hash;
  if (flags & GDB_HASH_VERTICES)
    for (int v = 0; v < shape->nVertices; ++v) {
      // The weights 1, 2 and 3 tell swapped coordinates apart: (1, 2, 0) adds 5 and (2, 1, 0) adds
      // 4.
      const GDBVertex& p = shape->pasVertices[v];
      IMPUpdateFloatHash(&hash, p.x);
      IMPUpdateFloatHash(&hash, p.y * 2);
      IMPUpdateFloatHash(&hash, p.z * 3);
    }
  if ((flags & GDB_HASH_ATTRIBUTES) && layer && shape->pasRecord)
    for (int f = GDBGetNumFields(layer) - 1; f >= 0; --f) {
      const GDBField& value = shape->pasRecord[f];
      switch (GDBGetFieldType(layer, f)) {
        case GDB_FIELD_FLOAT:
          IMPUpdateFloatHash(&hash, value.f * 10.0);
          break;
        case GDB_FIELD_DOUBLE:
          IMPUpdateFloatHash(&hash, value.d * 10.0);
          break;
        case GDB_FIELD_STRING:
          IMPUpdateFloatHash(&hash, IMPStringHash(value.s));
          break;
        case GDB_FIELD_INTEGER:
          IMPUpdateFloatHash(&hash, value.i);
          break;
        case GDB_FIELD_COUNTED_INT:
          // Element 0 holds the count and the values follow from 1; a null list adds nothing.
          for (int32_t k = 1; value.l && k <= value.l[0]; ++k) IMPUpdateFloatHash(&hash, value.l[k]);
          break;
        default:
          break;
      }
    }
  return hash;
}

double GDBLayerHash(GDBLayer_t* layer, int flags) {
  double hash = 0;
  if (!layer) return hash;
  if (flags & GDB_HASH_FIELDS) {
    const int count = GDBGetNumFields(layer);
    IMPUpdateFloatHash(&hash, count);
    for (int f = 0; f < count; ++f) {
      const GDBDefn* defn = GDBGetFieldDefn(layer, f);
      if (!defn) continue;
      IMPUpdateFloatHash(&hash, IMPStringHash(defn->pszName));
      IMPUpdateFloatHash(&hash, defn->nType);
      IMPUpdateFloatHash(&hash, IMPStringHash(defn->pszFormat));
    }
  }
  if (flags & GDB_HASH_PROJECTION) {
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    GDBGetProjectionInfo(layer, &projection);
    IMPUpdateFloatHash(&hash, IMPStringHash(projection.geosys));
    for (double d : {projection.ul_x, projection.ul_y, projection.pixel_x, projection.pixel_y})
      IMPUpdateFloatHash(&hash, d);
  }
  // The same flags go down to GDBShapeHash, so a layer hash takes in vertices, attributes or both
  // by the same bits. Shapes that cannot be read are passed over.
  if (flags & (GDB_HASH_VERTICES | GDB_HASH_ATTRIBUTES))
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id))
      if (const GDBShape* shape = GDBGetShapeRef(layer, id))
        IMPUpdateFloatHash(&hash, GDBShapeHash(layer, shape, flags));
  return hash;
}

int GDBReportWrongHash(const char* testName, GDBLayer_t* layer, const GDBShape* shape, int flags, double expected) {
  const double got = GDBShapeHash(layer, shape, flags);
  if (!(std::fabs(got - expected) > 0.01)) return 0;
  CCLLogError(testName, "Got Hash of %g, expecting %g", got, expected);
  return 1;
}

int HashGDBImage(FILE* fp, int channel, int xOffset, int yOffset, int width, int height) {
  // The index p runs from 0 to 10 and p + 1 reaches 11, where the first prime stands again, so the
  // pair needs no wrap of its own.
  static const int kPrimes[12] = {2, 3, 7, 11, 13, 17, 19, 23, 29, 31, 37, 2};
  if (width < 1 || height < 1) return 0;
  // A width of 1000 gives strips of 250 lines. Beyond 250000 the division gives 0, and one line is
  // read at a time.
  int strip = 250000 / width;
  if (strip < 1) strip = 1;
  if (strip > height) strip = height;
  std::vector<int32_t> buffer(static_cast<size_t>(width) * strip);
  uint32_t sum = 0;
  int p = 0;
  for (int line = yOffset; line < yOffset + height; line += strip) {
    // The last strip takes what is left: 600 lines in strips of 250 are read as 250, 250 and 100.
    const int lines = line + strip <= yOffset + height ? strip : yOffset + height - line;
    GDBIntChanIO(fp, 0, xOffset, line, width, lines, buffer.data(), width, lines, 1, &channel);
    const size_t n = static_cast<size_t>(width) * lines;
    for (size_t k = 0; k < n; ++k) {
      // With the first two samples both 5, this adds (5 % 2) * 3 = 3 and then (5 % 3) * 7 = 14.
      // The cycle runs on from strip to strip, so the strip height does not change the result.
      sum += static_cast<uint32_t>((buffer[k] % kPrimes[p]) * kPrimes[p + 1]);
      p = (p + 1) % 11;
    }
  }
  return static_cast<int>(sum % 32767);
}

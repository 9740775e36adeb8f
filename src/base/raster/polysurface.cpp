// A thematic raster to the surface of one attribute: the class records
// read once into a value table, then every line mapped through it.
#include "base/raster/polysurface.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Replaces the class in each pixel by a number from the attribute table joined to the channel. The
// table is read first, into a map from class to value or, for a string field, into a set of known
// classes. Each line is then read, mapped in place in a single buffer and written to the same
// position of the output, and the no-data entry is stored last.
constexpr int kSurfaceStringField = 3;
constexpr const char* kSurfaceMessage = "Converting Thematic Raster to Raster";

}  // namespace

void PolygonToSurface(FILE* input, int inputChannel, FILE* output, int outputChannel, int field, double noData,
                      int selectedOnly, IMPProgressFunc progress, void* data) {
  if (!input || !output)
    IMPError(3, IMP_FATAL, "%s",
             NLSLookup("@ErrBothCoversMustBeDefinedToRunRasterPolyToSurface:Error, both covers must be defined to "
                       "run Raster Polygon To Surface"));
  const int width = GDBChanXSize(input), height = GDBChanYSize(input);
  int key = -1;
  // Without a joined table both containers stay empty, and every pixel becomes no-data.
  GDBLayer_t* table = GDBRasterGetJoinLayer(input, inputChannel, &key);
  // Pixels are compared as the channel holds them, so classes are keyed
  // by their value as a float.
  std::map<float, double> values;
  std::set<float> classes;
  const bool text = table && GDBGetFieldType(table, field) == kSurfaceStringField;
  if (table) {
    const char* noDataText = GDBGetFieldNoDataValue(table, field);
    const bool hasNoData = noDataText && *noDataText;
    const double fieldNoData = hasNoData ? std::strtod(noDataText, nullptr) : 0.0;
    for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id)) {
      if (selectedOnly && !GDBIsShapeSelected(table, id)) continue;
      // Without a key field the shape's own id serves as the class.
      const float cls = static_cast<float>(key == -1 ? id : GDBGetValue(table, id, key));
      if (text) {
        classes.insert(cls);
        continue;
      }
      const double value = GDBGetValue(table, id, field);
      // Leaving the record out sends its pixels to the output's no-data value. A table without a
      // no-data text skips nothing, so a plain 0 remains a value.
      if (hasNoData && value == fieldNoData) continue;
      // The first record of a class wins: after 5 -> 1.2, a later 5 -> 3.4 is ignored.
      values.emplace(cls, value);
    }
  }
  // About every twentieth line, but at least ten apart: 1000 lines report every 50, 100 lines
  // every 10. The minimum also keeps the modulo below from dividing by zero.
  const int step = std::max(10, static_cast<int>(height * 0.05));
  std::vector<float> line(static_cast<size_t>(std::max(width, 0)));
  for (int y = 0; y < height && width > 0; ++y) {
    GDBRealChanIOLow(input, 0, 0, y, width, 1, line.data(), width, 1, 1, &inputChannel);
    for (float& pixel : line) {
      if (text) {
        pixel = classes.count(pixel) ? 1.0f : static_cast<float>(noData);
        continue;
      }
      const auto found = values.find(pixel);
      pixel = static_cast<float>(found != values.end() ? found->second : noData);
    }
    GDBRealChanIOLow(output, 1, 0, y, width, 1, line.data(), width, 1, 1, &outputChannel);
    if (progress && y % step == 0) progress(static_cast<double>(y) / height, kSurfaceMessage, data);
  }
  if (progress) progress(1.0001, kSurfaceMessage, data);
  char noDataEntry[64];
  snprintf(noDataEntry, sizeof noDataEntry, "%lf", noData);
  GDBSetMetaDataEntry(output, 2, outputChannel, "NO_DATA_VALUE", noDataEntry);
}

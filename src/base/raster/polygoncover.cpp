// Raster polygon covers read from a channel (pixel counts and first
// pixels per value, perimeters and shared boundaries measured by the
// raster perimeter accumulator) and the point tags written from them.
#include "base/raster/polygoncover.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "base/raster/rasterperimeter.h"

// Turns each distinct value of a raster channel into one polygon record and writes the records out
// as a layer of points. ReadPolygonCover passes once over the lines, counting pixels and handing
// line pairs to the perimeter accumulator, and then copies the accumulated lengths into the same
// records. CreatePolygonTags needs that filled cover, as it takes position, area and perimeter
// from it. CreateRasterPolygonTags runs both in this order inside an error trap, with one local
// owner for the cover. CreateStandardAttr stands apart and only finds or adds fields. A first
// column of -1 marks a record that no pixel has reached.
void RasterPolygon::InitializeMembers() {
  firstColumn = -1;
  firstRow = -1;
  pixelCount = 0;
  perimeter = 0.0;
  neighbourPerimeters.clear();
}

// The entry stays in the map with a null pointer, which a second call deletes harmlessly and
// CreatePolygonTags skips.
void FreeRP_PolygonCoverEntry(std::pair<const float, RasterPolygon*>& entry) {
  delete entry.second;
  entry.second = nullptr;
}

// The map holds bare pointers, so the records have to go before the map does. A null cover counts
// as already destroyed.
int RP_FormPolygon::DestroyPolygonCoverFormationObject(PolygonCover* cover) {
  if (!cover) return 1;
  for (auto& entry : *cover) FreeRP_PolygonCoverEntry(entry);
  delete cover;
  return 1;
}

int RP_FormPolygon::ReadPolygonCover(FILE* fp, int channel, double noDataValue, RP_CreationOptions creation,
                                     PolygonCover* filled) {
  if (!fp || !filled) return 0;
  // Pixels arrive as floats, so the no-data value is narrowed once here and compared exactly from
  // then on.
  noData = static_cast<float>(noDataValue);
  option = creation;
  cover = filled;
  width = GDBChanXSize(fp);
  height = GDBChanYSize(fp);
  ProjInfo_t georef{};
  GDBProjectionIO(fp, 0, &georef);
  hw = std::fabs(georef.pixel_x * 0.5);
  hh = std::fabs(georef.pixel_y * 0.5);
  // A channel whose pixel size is zero both ways is measured in pixels: half sizes of 0.5 make
  // each pixel 1 by 1.
  if (hw == 0.0 && hh == 0.0) hw = hh = 0.5;
  hd = std::sqrt(hw * hw + hh * hh);
  const float nd = noData;
  ComputeRasterPerimeter perimeter;
  perimeter.SetParameters(width, height, 2 * hw, 2 * hh, nd);
  perimeter.SetCreateOption(option >= 2 ? PERI_WITH_NEIGHBOURS : PERI_TOTALS_ONLY);
  // The cover is a multimap and would accept a value twice; this lookup keeps it to one record per
  // value. Records already in the cover are found too, and their counts go on from where they
  // stand.
  std::map<float, RasterPolygon*> found;
  for (auto& entry : *cover) found.emplace(entry.first, entry.second);
  // The reference reaches into the lookup map, so a new record is stored there and in the cover
  // together, and the next pixel of the value finds it.
  auto polygon = [&](float value) {
    RasterPolygon*& p = found[value];
    if (!p) {
      p = new RasterPolygon;
      cover->emplace(value, p);
    }
    return p;
  };
  const int step = height > 100 && progress ? height / 100 : 1;
  const int total = height > 100 && progress ? 100 : height;
  int reported = -1;
  std::vector<float> previous(static_cast<size_t>(width), nd), current(static_cast<size_t>(width));
  // One pass more than there are lines, with no-data lines before the first and after the last,
  // gives the outer border a neighbour on both sides. Three lines yield the pairs none/0, 0/1, 1/2
  // and 2/none.
  for (int line = 0; line <= height && width > 0; ++line) {
    if (progress && line < height && line / step != reported) {
      reported = line / step;
      if (!progress(static_cast<double>(reported) / total, nullptr, progressData)) {
        // Stopping leaves a partly filled cover and still returns 1, so callers have to look at
        // this flag before they use the result.
        proceed = 0;
        break;
      }
    }
    if (line < height) {
      int c = channel;
      GDBRealChanIO(fp, 0, 0, line, width, 1, current.data(), width, 1, 1, &c);
    } else {
      current.assign(static_cast<size_t>(width), nd);
    }
    for (int x = 0; x < width && line < height; ++x) {
      if (current[x] == nd) continue;
      RasterPolygon* p = polygon(current[x]);
      // Lines run downwards and pixels left to right, so the first pixel met is the leftmost one
      // in the topmost row of the value.
      if (p->firstColumn < 0) {
        p->firstColumn = x;
        p->firstRow = line;
      }
      ++p->pixelCount;
    }
    if (option > 0) perimeter.Process(line, previous.data(), current.data());
    // Has to follow Process: the line just read becomes the previous one, and the older buffer is
    // free for the next read.
    std::swap(previous, current);
  }
  if (option > 0) {
    // The accumulator reports per value only after all lines have gone through it. No-data is
    // passed over both as a value and as a neighbour, so it gets neither a record nor a shared
    // length.
    for (int more = perimeter.GoToFirstPixel(); more > 0; more = perimeter.GoToNextPixel()) {
      const float value = perimeter.GetPixel();
      if (value == nd) continue;
      RasterPolygon* p = polygon(value);
      p->perimeter = perimeter.GetPixelPerimeter();
      if (option < 2) continue;
      for (int n = perimeter.GotoFirstNeighbor(); n > 0; n = perimeter.GotoNextNeighbor())
        if (perimeter.GetNgbrPixel() != nd)
          p->neighbourPerimeters[perimeter.GetNgbrPixel()] = perimeter.GetNgbrPixelPerimeter();
    }
  }
  return 1;
}

namespace {

// Any letter case, as the class entries are looked up.
bool AnyEntryHolds(StringList list, const char* part) {
  for (int k = 0; list && list[k]; ++k)
    if (strcasestr(list[k], part)) return true;
  return false;
}

// The text of the class's "Class_<n>_<suffix>" entry, n the value cut to
// an integer; null when there is none or the value has no integer.
const char* ClassText(StringList metadata, float value, const char* suffix) {
  // Written as a negated range test so that NaN, which fails every comparison, is refused too; the
  // cast below would be undefined outside the range of int. A value of 3.7 looks up
  // "Class_3_Name".
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return nullptr;
  char key[64];
  std::snprintf(key, sizeof key, "Class_%d_%s", static_cast<int>(value), suffix);
  return FetchAuxEntry(metadata, key);
}

// Frees the list on each of the early returns in CreatePolygonTags.
struct MetadataList {
  StringList list;
  ~MetadataList() { DestroyStringList(list); }
};

// Ties the records and their map to a scope, so that the stopped and the finished run both release
// them.
struct CoverOwner {
  PolygonCover* cover = RP_FormPolygon::AllocatePolygonCoverFormationObject();
  ~CoverOwner() { RP_FormPolygon::DestroyPolygonCoverFormationObject(cover); }
};

// A "NO_DATA_VALUE" text as a number; positive infinity, which no class
// takes, without one.
double NoDataOrInfinity(const char* text) { return text && *text ? std::strtod(text, nullptr) : HUGE_VAL; }

}  // namespace

int RP_FormPolygon::CreatePolygonTags(FILE* fp, int channel, GDBLayer_t* tags, RP_CreationOptions creation,
                                      PolygonCover* filled) {
  if (!fp || !tags || !filled) return 0;
  GDBClearLayer(tags);
  GDBSetLayerType(tags, GDB_LTYPE_POINTS);
  const bool real = GDBChanType(fp, channel) == 4;
  const int valueField = GDBAddField(tags, "PixelValue", real ? GDB_FIELD_FLOAT : GDB_FIELD_INTEGER, nullptr);
  if (valueField < 0) return 0;
  const int areaField = GDBAddField(tags, "Area", GDB_FIELD_DOUBLE, nullptr, "%.0lf");
  if (areaField < 0) return 0;
  int perimeterField = -1;
  // The index stays -1 when no perimeters were measured, and the loop below takes that as "no such
  // field". Name and Description work the same way.
  if (creation != 0 && (perimeterField = GDBAddField(tags, "Perimeter", GDB_FIELD_DOUBLE, nullptr, "%.0lf")) < 0)
    return 0;
  MetadataList metadata{GDBMetaDataIO(fp, 0, 2, channel, nullptr)};
  int nameField = -1, descField = -1;
  // One matching entry is enough to add the column; classes without a name of their own are then
  // left unset in it.
  if (AnyEntryHolds(metadata.list, "_Name") && (nameField = GDBAddField(tags, "Name", GDB_FIELD_STRING, nullptr)) < 0)
    return 0;
  if (AnyEntryHolds(metadata.list, "_Desc") &&
      (descField = GDBAddField(tags, "Description", GDB_FIELD_STRING, nullptr)) < 0)
    return 0;
  // Narrowed to float like the keys of the cover: 0.1 read as a double would not equal the key
  // 0.1f.
  const float skipped = static_cast<float>(NoDataOrInfinity(FetchAuxEntry(metadata.list, "NO_DATA_VALUE")));
  GDBRasterAddJoin(fp, channel, tags, valueField);
  ProjInfo_t georef{};
  GDBProjectionIO(fp, 0, &georef);
  // Pixel sizes can carry a sign, while an area must not.
  const double pixelArea = std::fabs(georef.pixel_x * georef.pixel_y);
  for (const auto& [value, polygon] : *filled) {
    if (!polygon || value == skipped) continue;
    const int id = GDBCreateShape(tags, -1);
    // The point sits at the centre of the first pixel. With ul_x 1000, pixel_x 30 and first column
    // 2 it lies at 1000 + 2.5 * 30 = 1075.
    const GDBVertex point{georef.ul_x + (polygon->firstColumn + 0.5) * georef.pixel_x,
                          georef.ul_y + (polygon->firstRow + 0.5) * georef.pixel_y, 0.0};
    GDBSetVertices(tags, id, 1, &point);
    GDBSetValue(tags, id, valueField, value);
    // Twelve pixels of 30 by -30 give 12 * 900 = 10800.
    GDBSetValue(tags, id, areaField, polygon->pixelCount * pixelArea);
    if (perimeterField >= 0) GDBSetValue(tags, id, perimeterField, polygon->perimeter);
    if (nameField >= 0)
      if (const char* text = ClassText(metadata.list, value, "Name")) GDBSetValueString(tags, id, nameField, text);
    if (descField >= 0)
      if (const char* text = ClassText(metadata.list, value, "Desc")) GDBSetValueString(tags, id, descField, text);
  }
  GDBSyncLayer(tags);
  return 1;
}

int RP_FormPolygon::CreateStandardAttr(FILE* fp, int segment, int* idField, int* areaField, int* perimeterField) {
  // Set outside the trap, so after an error the caller still receives the indexes found so far,
  // and -1 for the rest.
  int found[3] = {-1, -1, -1};
  const int ok = IMPTrapHere([&] {
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    if (!layer) return;
    static const struct {
      const char* prefix;
      const char* added;
      int type;
    } kFields[3] = {{"JoinKey", "PolyId", GDB_FIELD_FLOAT},
                    {"RPArea", "RPArea", GDB_FIELD_DOUBLE},
                    {"RPPerimeter", "RPPerimeter", GDB_FIELD_DOUBLE}};
    for (int f = 0; f < GDBGetNumFields(layer); ++f) {
      const int type = GDBGetFieldType(layer, f);
      // These types cannot hold a single number, so a field of such a type is passed over even if
      // its name fits.
      if (type == GDB_FIELD_STRING || type == GDB_FIELD_COUNTED_INT) continue;
      // Only the start of the name is compared, in any letter case, and a later match replaces an
      // earlier one: with "RPArea" and "rparea2" the second is taken.
      for (int k = 0; k < 3; ++k)
        if (strncasecmp(GDBGetFieldName(layer, f), kFields[k].prefix, std::strlen(kFields[k].prefix)) == 0)
          found[k] = f;
    }
    for (int k = 0; k < 3; ++k) {
      if (found[k] >= 0) continue;
      GDBField zero{};
      // The member set has to match the type of the field being added.
      if (kFields[k].type == GDB_FIELD_FLOAT)
        zero.f = 0.0f;
      else
        zero.d = 0.0;
      found[k] = GDBAddField(layer, kFields[k].added, kFields[k].type, &zero,
                             kFields[k].type == GDB_FIELD_DOUBLE ? "%.0lf" : nullptr);
    }
  });
  if (idField) *idField = found[0];
  if (areaField) *areaField = found[1];
  if (perimeterField) *perimeterField = found[2];
  return ok && found[0] >= 0 && found[1] >= 0 && found[2] >= 0 ? 1 : 0;
}

int CreateRasterPolygonTags(FILE* fp, int channel, GDBLayer_t* tags, RP_CreationOptions option,
                            IMPProgressFunc progress, void* progressData) {
  // A trapped error makes the whole call return 0.
  return IMPTrapValue(0, [&] {
    RP_FormPolygon former;
    CoverOwner owned;
    former.progress = progress;
    former.progressData = progressData;
    former.proceed = 1;
    // Without a "NO_DATA_VALUE" entry the value passed is infinity, so every finite pixel value
    // gets a polygon.
    former.ReadPolygonCover(fp, channel, NoDataOrInfinity(GDBFetchMetaDataEntry(fp, 2, channel, "NO_DATA_VALUE")),
                            option, owned.cover);
    // Leaves before CreatePolygonTags clears the layer, so a stopped run keeps the tags that were
    // there.
    if (!former.proceed) return 1;
    return former.CreatePolygonTags(fp, channel, tags, option, owned.cover);
  });
}

// Without a callback the reading cannot be stopped.
int CreateRasterPolygonTags(FILE* fp, int channel, GDBLayer_t* tags, RP_CreationOptions option) {
  return CreateRasterPolygonTags(fp, channel, tags, option, nullptr, nullptr);
}

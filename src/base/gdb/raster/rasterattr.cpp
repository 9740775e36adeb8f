// The raster attribute calls through the join hooks, the representation-style table, and the searches that read the
// window a region covers and classify each cell's centre against it.
#include "base/gdb/raster/rasterattr.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <set>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/pointtests.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"

namespace {

// Links raster values to table records and shapes, and finds which values occur in a region. The
// join calls forward to two hook tables shared by the whole process; until they are installed,
// lookups answer null and the record and shape setters report an error. The representation table
// goes through the layer driver's slots instead. The three searches differ only in the box and the
// point test they pass to SearchRaster, which reads the cells and collects the values.
GDBRasterJoinHooks gJoin = {};
GDBRasterAttrHooks gAttr = {};

// Also reached with a null or stale handle, so the file name is looked up only for a handle that
// validates.
void NoSuchChannel(const char* function, FILE* fp, int channel) {
  IMPError(-1, IMP_ERROR,
           NLSLookup("@_FNCT_NoSuchImageChannel_CHAN_On_FLN_:%s: No such image channel, %d, on file, %s."), function,
           channel, fp && fpValidate(fp) ? fp2filename(fp) : "");
}

}  // namespace

// The hooks are copied, so the caller's structure need not stay alive; null clears them all, which
// turns the calls off again.
void GDBSetRasterJoinHooks(const GDBRasterJoinHooks* hooks) { gJoin = hooks ? *hooks : GDBRasterJoinHooks{}; }

void GDBSetRasterAttrHooks(const GDBRasterAttrHooks* hooks) { gAttr = hooks ? *hooks : GDBRasterAttrHooks{}; }

// ---- joined records and shapes ----

GDBLayer_t* GDBRasterGetJoinLayer(FILE* fp, int channel, int* keyField) {
  if (!fp || !fpValidate(fp) || !gJoin.GetJoinLayer) return nullptr;
  int found = 1;
  return gJoin.GetJoinLayer(fp, channel, keyField, &found);
}

// Creates the table, gives it an integer key field and joins it to the channel by that field. The
// index is looked up after the field is added, because it does not exist before. If the table
// cannot be created, nothing is joined.
GDBLayer_t* GDBRasterCreateJoin(FILE* fp, int channel, const char* key, const char* name, const char* description) {
  GDBLayer_t* table = GDBCreateLayer(fp, name, description, "");
  if (!table) return nullptr;
  GDBAddField(table, key, GDB_FIELD_INTEGER, nullptr);
  GDBRasterAddJoin(fp, channel, table, GDBGetFieldIndex(table, key));
  return table;
}

GDBField* GDBRasterGetRecordRef(FILE* fp, int channel, double value) {
  if (!fp || !fpValidate(fp) || !gJoin.GetRecordRef) return nullptr;
  return gJoin.GetRecordRef(fp, channel, value);
}

// Hands out a copy where GDBRasterGetRecordRef passes on the hook's own pointer. The join table
// goes to GDBRecordCopy along with the record.
GDBField* GDBRasterGetRecord(FILE* fp, int channel, double value) {
  GDBField* record = GDBRasterGetRecordRef(fp, channel, value);
  if (!record) return nullptr;
  return GDBRecordCopy(GDBRasterGetJoinLayer(fp, channel, nullptr), record);
}

GDBShape* GDBRasterGetShapeRef(FILE* fp, int channel, double value) {
  if (!fp || !fpValidate(fp) || !gJoin.GetShapeRef) return nullptr;
  return gJoin.GetShapeRef(fp, channel, value);
}

GDBShape* GDBRasterGetShape(FILE* fp, int channel, double value) {
  GDBShape* shape = GDBRasterGetShapeRef(fp, channel, value);
  if (!shape) return nullptr;
  return GDBShapeCopy(GDBRasterGetJoinLayer(fp, channel, nullptr), shape);
}

void GDBRasterSetRecord(FILE* fp, int channel, const GDBField* record) {
  // A bad handle, a missing hook and a refusal by the hook all end in the same message.
  if (!fp || !fpValidate(fp) || !gJoin.SetRecord || !gJoin.SetRecord(fp, channel, record))
    NoSuchChannel("GDBRasterSetRecord", fp, channel);
}

void GDBRasterSetShape(FILE* fp, int channel, const GDBShape* shape) {
  if (!fp || !fpValidate(fp) || !gJoin.SetShape || !gJoin.SetShape(fp, channel, shape))
    NoSuchChannel("GDBRasterSetShape", fp, channel);
}

void GDBUpdateRasterSystemFields(FILE* fp, int segmentType, int channel) {
  if (segmentType != 2) return;
  GDBLayer_t* table = GDBRasterGetJoinLayer(fp, channel, nullptr);
  if (!table || !gAttr.UpdateRasterAttributes) return;
  // The perimeter is requested only when the table already has a field for it.
  const int perimeter = GDBGetFieldIndex(table, "Perimeter") >= 0 ? 1 : 0;
  // Stays open until the function returns, so the whole update falls within one batch.
  GDBBatchScope batch(table);
  gAttr.UpdateRasterAttributes(fp, channel, table->fp, table->nSegment, perimeter);
}

// ---- representation-style table ----

ARTStyleList_t* GDBGetRepTable(GDBLayer_t* layer) {
  if (!layer || !layer->psInfo || !layer->psInfo->GetRst) return nullptr;
  return layer->psInfo->GetRst(layer);
}

void GDBSetRepTable(GDBLayer_t* layer, ARTStyleList_t* table) {
  if (!layer) return;
  // The trap keeps the read-only error from leaving this call; the table is then neither
  // journalled nor set.
  IMPTrap([&] {
    FILE* fp = layer->fp;
    if (!fp || !fpValidate(fp) || !fpTestFlag(fp, FPF_WRITE))
      IMPError(46, IMP_ERROR,
               NLSLookup("@GDBSetRstcalledOnReadOnly_FLN_:GDBSetRst() called on read-only file.\nFile = `%s'\n"),
               fp && fpValidate(fp) ? fp2filename(fp) : "");
    if (!layer->psInfo || !layer->psInfo->SetRst) return;
    // Must come before SetRst, since the journal is given the table that is about to be replaced.
    if (layer->psUndoJournal && gAttr.JournalRepTable) gAttr.JournalRepTable(layer, GDBGetRepTable(layer));
    layer->psInfo->SetRst(layer, table);
    layer->nFlags |= GDB_LAYER_MODIFIED;
  });
}

// ---- raster value searches ----

namespace {

struct Box {
  double minX, minY, maxX, maxY;
};

// Needs at least one vertex, because the first one seeds both corners.
Box BoxOf(const GDBVertex* vertices, int count) {
  GDBVertex low = vertices[0], high = vertices[0];
  GDBFindExtents2(vertices, count, &low, &high);
  return {low.x, low.y, high.x, high.y};
}

// The cell index of a map offset. Offsets are divided before any
// rounding, so cells smaller than one map unit are not lost.
int Cell(double offset, double size) { return static_cast<int>(std::floor(offset / size)); }

int Clamp(int value, int high) { return value < 0 ? 0 : value > high ? high : value; }

// Reads the window of the designated channel that the box covers (or all
// of it), classifies every cell's centre and answers the values found.
int SearchRaster(const LayerDef& def, const Box& box, int completely, int** values,
                 const std::function<bool(double, double)>& inside) {
  return IMPTrapValue(0, [&]() -> int {
    if (!def.GetGDBLayer()) return 0;
    FILE* fp = def.GetFILEPtr();
    int width = 0, height = 0;
    if (!GDBSizeInfo(fp, &width, &height, nullptr) || width <= 0 || height <= 0) return 0;
    ProjInfo_t georef;
    InitProjInfo(&georef, 0);
    GDBProjectionIO(fp, 0, &georef);
    const double ulx = georef.ul_x, uly = georef.ul_y;
    // Only the sizes are kept. Rows are taken to run downwards from the upper left corner, and
    // columns to the right.
    const double dx = std::fabs(georef.pixel_x), dy = std::fabs(georef.pixel_y);
    // A zero cell size would be a divisor in Cell.
    if (dx == 0 || dy == 0) return 0;
    const double right = ulx + width * dx, bottom = uly - height * dy;
    // A box entirely off the raster ends here, so the window computed below is never empty; a box
    // that just touches an edge goes on.
    if (box.maxX < ulx || box.minX > right || box.minY > uly || box.maxY < bottom) return 0;

    int x0 = 0, y0 = 0, x1 = width - 1, y1 = height - 1;
    // A value lies completely inside only if no cell anywhere lies outside, so that mode must read
    // the whole raster. Otherwise the box limits the window: with ulx = 0, cells of 30 and a width
    // of 10, a box from 45 to 100 reads columns 1 to 3.
    if (!completely) {
      if (box.minX > ulx) x0 = Clamp(Cell(box.minX - ulx, dx), width - 1);
      if (box.maxY < uly) y0 = Clamp(Cell(uly - box.maxY, dy), height - 1);
      if (box.maxX < right) x1 = Clamp(Cell(box.maxX - ulx, dx), width - 1);
      if (box.minY > bottom) y1 = Clamp(Cell(uly - box.minY, dy), height - 1);
    }
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    // The nothrow form returns null, so a lack of memory is reported through IMPError with the
    // window size.
    std::unique_ptr<int32_t[]> buffer(new (std::nothrow) int32_t[cells]);
    if (!buffer)
      IMPError(-1, IMP_ERROR,
               NLSLookup("@NoMemoryForRasterWindow_W_H_:Not enough memory to read a window of %d by %d pixels.\n"), w,
               h);
    const int channel = def.GetIndex();
    GDBIntChanIOLow(fp, 0, x0, y0, w, h, buffer.get(), w, h, 1, &channel);

    std::set<int> in, out;
    const int32_t* cell = buffer.get();
    for (int row = 0; row < h; ++row) {
      // The half cell moves the test point from the cell's edge to its centre. Adding y0 turns the
      // window row into a raster row.
      const double y = uly - (y0 + row + 0.5) * dy;
      // Runs of one value are common in class maps: each set is touched
      // once per run.
      bool haveIn = false, haveOut = false;
      int32_t lastIn = 0, lastOut = 0;
      for (int col = 0; col < w; ++col, ++cell) {
        const int32_t v = *cell;
        // A value already known inside needs no second look, nor, for
        // whole classes, one already known to reach outside.
        if (!completely && haveIn && v == lastIn) continue;
        // In this mode a value known to be inside must still be tested, because one later cell
        // outside rules it out.
        if (completely && haveOut && v == lastOut) continue;
        if (inside(ulx + (x0 + col + 0.5) * dx, y)) {
          if (!haveIn || v != lastIn) in.insert(v);
          haveIn = true;
          lastIn = v;
        } else if (completely) {
          if (!haveOut || v != lastOut) out.insert(v);
          haveOut = true;
          lastOut = v;
        }
      }
    }
    // Removes values that also have a cell outside: if 5 and 7 lie inside and another 7 lies
    // outside, only 5 remains.
    if (completely)
      for (int v : out) in.erase(v);
    if (in.empty()) return 0;
    // Allocated with malloc and handed to the caller, who frees it. The set makes the values
    // distinct and ascending. When nothing is found, 0 is returned and *values is left untouched.
    int* result = static_cast<int*>(std::malloc(sizeof(int) * in.size()));
    if (!result)
      IMPError(-1, IMP_ERROR, NLSLookup("@NoMemoryForRasterValues_N_:Not enough memory for %d raster values.\n"),
               static_cast<int>(in.size()));
    int n = 0;
    for (int v : in) result[n++] = v;
    *values = result;
    return n;
  });
}

}  // namespace

int GDBGetRasterWithin(const LayerDef& layer, const GDBVertex* vertices, int count, const int32_t* ringStarts,
                       int completely, int** values) {
  // A closed triangle repeats its first vertex, so four vertices are the least that is accepted.
  if (!vertices || count <= 3 || !values) return 0;
  return SearchRaster(layer, BoxOf(vertices, count), completely, values,
                      [&](double x, double y) { return PointInPolygonRings(x, y, vertices, count, ringStarts) != 0; });
}

int GDBGetRasterRadius(const LayerDef& layer, const GDBVertex* centre, double radius, int completely, int** values) {
  if (!centre || !values) return 0;
  const Box box = {centre->x - radius, centre->y - radius, centre->x + radius, centre->y + radius};
  const double r2 = radius * radius;
  return SearchRaster(layer, box, completely, values, [&](double x, double y) {
    const double ex = x - centre->x, ey = y - centre->y;
    // Comparing squares avoids a root. The test is strict, so with a radius of 50 a centre 30 by
    // 40 away gives 2500 < 2500 and is left out.
    return ex * ex + ey * ey < r2;
  });
}

int GDBGetRasterDistance(const LayerDef& layer, const GDBVertex* vertices, int count, const int32_t* ringStarts,
                         double distance, int completely, int** values, int polygon) {
  if (!vertices || count <= 1 || !values) return 0;
  Box box = BoxOf(vertices, count);
  // Without this margin, cells within the distance but beyond the outermost vertices would not be
  // read.
  box.minX -= distance;
  box.minY -= distance;
  box.maxX += distance;
  box.maxY += distance;
  const double tolerance = GDBGetLayerTolerance(layer.GetGDBLayer());
  return SearchRaster(layer, box, completely, values, [&](double x, double y) {
    // Nearness to the line is enough by itself. Interior cells further from the outline count only
    // when polygon is set, so 0 selects just the band along the line.
    if (IsPointNearPolyline(x, y, vertices, count, distance, tolerance)) return true;
    return polygon && PointInPolygonRings(x, y, vertices, count, ringStarts) != 0;
  });
}

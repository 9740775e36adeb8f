// The common frame of the NTF product drivers: lines with their stream
// positions, fixed columns, coordinate pairs over continuation lines, the
// probe, open, close, segments, layers, shapes and projection that every
// product shares.
#include "base/gdbfrmts/ntf/ntfproduct.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

// ---- lines ----

bool NTFLines::FindSection(std::string* line) {
  // The search may start anywhere. The first "99" record sends it back to the top once, and a
  // second one means the volume has no section header. On success the line holds the header and
  // the stream stands just after it.
  bool rewound = false;
  while (Next(line)) {
    if (NTFBegins(*line, "07")) return true;
    if (NTFBegins(*line, "99")) {
      if (rewound) return false;
      rewound = true;
      Rewind();
    }
  }
  return false;
}

// ---- columns ----

std::string NTFColumns(const std::string& line, int first, int width) {
  // Columns count from 1, and a lower value is treated as 1. A field starting past the line end is
  // empty, and one running over it is cut short.
  const size_t from = static_cast<size_t>(std::max(first, 1) - 1);
  if (from >= line.size() || width <= 0) return std::string();
  return line.substr(from, static_cast<size_t>(width));
}

int NTFColumnInt(const std::string& line, int first, int width) {
  const std::string text = NTFColumns(line, first, width);
  return ScanInt(text.c_str(), static_cast<int>(text.size()));
}

double NTFColumnReal(const std::string& line, int first, int width) {
  // Blank or unreadable text converts to 0.
  return std::strtod(NTFColumns(line, first, width).c_str(), nullptr);
}

// The mark is the character before the last percent sign: in "14AB1%" it is index 4. Without a
// percent sign the line's size comes back, so callers test for mark >= size before they look at
// the character.
size_t NTFMarkIndex(const std::string& line) {
  const size_t percent = line.rfind('%');
  if (percent == std::string::npos) return line.size();
  return percent > 0 ? percent - 1 : 0;
}

// Each round drops the mark and appends the next line without its two-character descriptor:
// "14AB1%" and "00CD0%" become "14ABCD0%". The joined line brings the new mark, which decides
// whether to go on. If the lines run out, the text is returned with its mark still on.
std::string NTFJoinRecord(std::string line, NTFLines* lines) {
  std::string next;
  for (;;) {
    const size_t mark = NTFMarkIndex(line);
    if (mark >= line.size() || line[mark] != '1') return line;
    if (!lines->Next(&next)) return line;
    line.resize(mark);
    line += next.size() > 2 ? next.substr(2) : std::string();
  }
}

// Cuts the mark and percent sign, so "14ABCD0%" leaves "14ABCD".
std::string NTFRecordContent(const std::string& record) { return record.substr(0, NTFMarkIndex(record)); }

// Pairs are returned as raw offsets; NTFSetShapeVertices adds the origin. Fewer pairs than the
// count are returned when the lines end early.
std::vector<std::pair<int, int>> NTFReadPairs(const std::string& geometry, int width, NTFLines* lines,
                                              std::string* lastLine, bool blankShift) {
  std::vector<std::pair<int, int>> pairs;
  const int count = std::max(NTFColumnInt(geometry, 10, 4), 0);
  // Each pair is followed by one more character. At width 5 the step is 11, so pairs on the first
  // line start at columns 14, 25, 36 and so on.
  const size_t step = static_cast<size_t>(2 * width + 1);
  const size_t field = static_cast<size_t>(width);
  std::string line = geometry;
  // A field never runs over a line end: a pair that does not fit before
  // the mark goes on the next continuation line, whole or from its
  // northing.
  size_t at = 13;  // 0-based index of the next pair on the current line
  for (int k = 0; k < count; ++k) {
    const size_t mark = NTFMarkIndex(line);
    // Comparing first avoids an unsigned wrap when the position has passed the mark.
    const size_t left = mark > at ? mark - at : 0;
    const int column = static_cast<int>(at) + 1;
    if (left >= step) {
      pairs.emplace_back(NTFColumnInt(line, column, width), NTFColumnInt(line, column + width, width));
      at += step;
    } else if (left >= field) {
      const int x = NTFColumnInt(line, column, width);
      // The easting is already in x, because this call overwrites the line. If no line follows,
      // the half pair is dropped.
      if (!lines->Next(&line)) break;
      pairs.emplace_back(x, NTFColumnInt(line, 3, width));
      // Past the descriptor, the northing and its trailing character: at width 5 that is index 8,
      // or column 9.
      at = 2 + field + 1;
    } else {
      if (!lines->Next(&line)) break;
      // Column 3 can hold a blank before the first pair, in which case the pair starts at column
      // 4. Only callers passing blankShift get this.
      const int from = blankShift && line.size() > 2 && line[2] == ' ' ? 4 : 3;
      pairs.emplace_back(NTFColumnInt(line, from, width), NTFColumnInt(line, from + width, width));
      // At width 5 the next pair is at index 13 after a start in column 3, and at index 14 after a
      // start in column 4.
      at = static_cast<size_t>(from - 1) + step;
    }
  }
  // Whatever of the record is left (a quality character, a bare mark)
  // is read over.
  while (NTFMarkIndex(line) < line.size() && line[NTFMarkIndex(line)] == '1' && lines->Next(&line)) {
  }
  if (lastLine) *lastLine = line;
  return pairs;
}

// Walks a joined record as two-character codes, each followed by its value. The lookup decides how
// long the value is and where it goes; take stores it. False means an unknown code stopped the
// walk, and entries before it have already been stored.
bool NTFReadEntries(const std::string& record, NTFEntry (*lookup)(const char* code, const void* context),
                    const void* context, void (*take)(int field, const std::string& value, void* target), void* target,
                    int firstColumn) {
  const std::string content = NTFRecordContent(record);
  size_t at = static_cast<size_t>(std::max(firstColumn, 1) - 1);
  while (at + 2 <= content.size()) {
    // The lookup receives the whole rest of the record, so it must compare two characters only.
    const NTFEntry entry = lookup(content.c_str() + at, context);
    if (entry.width == NTFEntry::kUnknown) {
      NTFReportUnknownCode(content.substr(at));
      return false;
    }
    if (entry.width == NTFEntry::kEnd) break;
    at += 2;
    std::string value;
    if (entry.width > 0) {
      // A value cut off by the record's end is passed on short. The position may then lie beyond
      // the content, which ends the loop.
      value = content.substr(std::min(at, content.size()), static_cast<size_t>(entry.width));
      at += static_cast<size_t>(entry.width);
    } else if (entry.width == NTFEntry::kToMark) {
      value = content.substr(std::min(at, content.size()));
      at = content.size();
    } else {
      // The text ends at a backslash, which is skipped: in "JNA1\RT1" the value is "A1" and the
      // next code is "RT". Without a backslash it takes the rest of the record.
      const size_t slash = content.find('\\', at);
      value = content.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
      at = slash == std::string::npos ? content.size() : slash + 1;
    }
    // A negative field means the value is stepped over but not stored.
    if (entry.field >= 0 && take) take(entry.field, value, target);
    if (entry.last) break;
  }
  return true;
}

// Converts by the layer's field type, so the field index must be valid for both the shape's record
// and the layer's definitions. Numbers without digits become 0, and field types not listed here
// are left untouched.
void NTFTakeTyped(int field, const std::string& value, void* target) {
  NTFEntryTarget* t = static_cast<NTFEntryTarget*>(target);
  GDBField& f = t->shape->pasRecord[field];
  switch (t->layer->pasFieldDefn[field].nType) {
    case GDB_FIELD_INTEGER:
      f.i = std::atoi(value.c_str());
      break;
    case GDB_FIELD_FLOAT:
      f.f = static_cast<float>(std::atof(value.c_str()));
      break;
    case GDB_FIELD_DOUBLE:
      f.d = std::atof(value.c_str());
      break;
    case GDB_FIELD_STRING:
      NTFSetShapeString(t->shape, field, value);
      break;
    default:
      break;
  }
}

void NTFReportUnknownCode(const std::string& rest) { DKPrintf("\n--bug--%s", rest.c_str()); }

// Leaves the stream just after the section header, which products rely on to read the line that
// follows. On failure the file record is unchanged.
bool NTFReadSection(NTFProductInfo_t* file, NTFLines* lines, std::string* line) {
  if (!lines->FindSection(line)) return false;
  file->rawMultiplier = NTFColumnInt(*line, 21, 10);
  file->xOrigin = NTFColumnReal(*line, 47, 10);
  file->yOrigin = NTFColumnReal(*line, 57, 10);
  return true;
}

// ---- layers and shapes ----

GDBLayer_t* NTFAddLayer(NTFProductInfo_t* file, const char* baseName, const char* suffix) {
  GDBLayer_t* layer =
      DriverAddNamedLayer(file->handle, &file->layers, &file->layerCount, std::string(baseName) + suffix);
  // The position lists grow in step with the layers, so one index serves both. Layers must
  // therefore be added only through here, and before NTFIndexFeatures.
  file->positions.emplace_back();
  DestroyStringList(RawMetaDataIO(file->handle, 0, GDB_SEG_VECTOR, layer->nSegment, nullptr));
  return layer;
}

// Fields are added in table order, because the products address them by their position in the
// table.
void NTFAddFields(GDBLayer_t* layer, const NTFFieldDef* fields, int count) {
  for (int i = 0; i < count; ++i) {
    GDBAddAttInfo(layer, fields[i].name, fields[i].type, nullptr);
    // The description goes to the field just added, which is the layer's last.
    if (fields[i].description) GDBSetFieldDesc(layer, layer->nFields - 1, fields[i].description);
  }
}

// Reaches only layers that already exist, so the products call it after adding theirs and after
// setting the four bounds.
void NTFSetExtent(NTFProductInfo_t* file) {
  const GDBVertex low = {file->minX, file->minY, 0}, high = {file->maxX, file->maxY, 0};
  for (int i = 0; i < file->layerCount; ++i) _GDBSetExtents(file->layers[i], &low, &high);
}

void NTFIndexFeatures(NTFProductInfo_t* file, NTFLines* lines, int (*layerOf)(const std::string& line)) {
  std::string line;
  for (;;) {
    // The position is taken before the line is read, so that a later Seek returns to the feature's
    // own record. Its place in the list becomes the shape id.
    const int64_t position = lines->Tell();
    if (!lines->Next(&line) || NTFBegins(line, "99")) break;
    const int layer = layerOf(line);
    if (layer >= 0 && layer < static_cast<int>(file->positions.size()))
      file->positions[static_cast<size_t>(layer)].push_back(position);
  }
}

// Frees the earlier value first, which allows a default to be overwritten by an attribute. The
// copy belongs to the shape's record.
void NTFSetShapeString(GDBShape* shape, int field, const std::string& text) {
  std::free(shape->pasRecord[field].s);
  shape->pasRecord[field].s = strdup(text.c_str());
}

void NTFSetShapePoint(GDBShape* shape, double x, double y) {
  std::free(shape->pasVertices);
  shape->pasVertices = static_cast<GDBVertex*>(std::calloc(1, sizeof(GDBVertex)));
  shape->pasVertices[0] = {x, y, 0};
  shape->nVertices = 1;
}

// Replaces any earlier vertices. An offset of 1234 with an origin of 400000 and a multiplier of
// 1.0 gives 401234.
void NTFSetShapeVertices(GDBShape* shape, const NTFProductInfo_t* file, const std::vector<std::pair<int, int>>& pairs,
                         double multiplier) {
  std::free(shape->pasVertices);
  // At least one vertex is allocated so that an empty list still has an array, while nVertices is
  // 0.
  shape->pasVertices = static_cast<GDBVertex*>(std::calloc(std::max<size_t>(pairs.size(), 1), sizeof(GDBVertex)));
  for (size_t k = 0; k < pairs.size(); ++k)
    shape->pasVertices[k] = {file->xOrigin + pairs[k].first * multiplier, file->yOrigin + pairs[k].second * multiplier,
                             0};
  shape->nVertices = static_cast<int32_t>(pairs.size());
}

// ---- the slots ----

namespace {

// A successful Promote leaves the matching record at the head of the list, which is why the head
// is returned. Lookups therefore change the list's order.
NTFProductInfo_t* Find(NTFProductInfo_t** list, const void* fp) { return fp && Promote(fp, list) ? *list : nullptr; }

// The file and index of a layer of this driver's list.
NTFProductInfo_t* OwnerOf(NTFProductInfo_t** list, const GDBLayer_t* layer, int* index) {
  // Layers are matched by pointer, not by name. The index is written only when a layer is found.
  if (!layer) return nullptr;
  NTFProductInfo_t* file = Find(list, layer->fp);
  if (!file) return nullptr;
  for (int i = 0; i < file->layerCount; ++i)
    if (file->layers[i] == layer) {
      *index = i;
      return file;
    }
  return nullptr;
}

NTFLayerKind KindOf(const GDBLayer_t* layer) {
  const char* name = layer->pszName ? layer->pszName : "";
  if (std::strstr(name, "-Point")) return NTF_POINT;
  if (std::strstr(name, "-Line")) return NTF_LINE;
  if (std::strstr(name, "-Text")) return NTF_TEXT;
  // This test must precede the next one, since "-PolygonSeed" also contains "-Polygon".
  if (std::strstr(name, "-PolygonSeed")) return NTF_POLYGON_SEED;
  if (std::strstr(name, "-Polygon")) return NTF_POLYGON;
  if (std::strstr(name, "-Collect")) return NTF_COLLECT;
  return NTF_NO_KIND;
}

void Release(NTFProductInfo_t* file) {
  for (int i = 0; i < file->layerCount; ++i) GDBLayerFree(file->layers[i]);
  std::free(file->layers);
  // Clearing the pointer and count makes a second call do nothing.
  file->layers = nullptr;
  file->layerCount = 0;
}

// Frees what the record owns when an open fails part way.
struct ProductOpen {
  NTFProductInfo_t** list;
  NTFProductInfo_t* record;
  // A null record means the open succeeded and the layers stay.
  ~ProductOpen() {
    if (record) Release(record);
  }
};

}  // namespace

// Every condition must hold: a file name containing NTF or ntf, a header starting with "01", the
// product's level, the version text and at least one of the product's own texts. The last tells
// apart products that share a level.
int NTFProductTestOpen(const NTFProduct& product, const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path) return 0;
  // The file's own name, not its folders, tells what it is.
  const char* name = probe->path;
  for (const char* p = probe->path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  if (!std::strstr(name, "NTF") && !std::strstr(name, "ntf")) return 0;
  const std::string bytes(probe->header, static_cast<size_t>(std::max(probe->headerLength, 0)));
  // 61 bytes are needed because the level is at index 56 and the version text takes 57 to 60.
  if (bytes.size() < 61 || bytes.compare(0, 2, "01") != 0) return 0;
  if (bytes[56] != product.level || bytes.compare(57, 4, "0200") != 0) return 0;
  for (const char* text : product.texts)
    if (text && bytes.find(text) != std::string::npos) return 1;
  return 0;
}

// Read-only. Any error raised inside ends the outer trap and leaves the result null.
FILE* NTFProductOpen(const NTFProduct& product, NTFProductInfo_t** list, const char* path, const char* mode) {
  FILE* result = nullptr;
  IMPTrapHere([&] {
    if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
    FILE* fp = nullptr;
    // The inner trap lets a failed open continue to the error below, which names the file.
    if (path) IMPTrapHere([&] { fp = DKOpen(path, product.format, "r"); });
    if (!fp)
      IMPError(176, IMP_ERROR, NLSLookup("@FailedOpenRequested_FLN_:Failed to open requested file(%s).\n"),
               path ? path : "");
    OpenUnwind<NTFProductInfo_t> unwind(list, fp);
    NTFProductInfo_t* file = unwind.NewRecord();
    // Declared after unwind and so destroyed before it, while the record whose layers it frees
    // still exists.
    ProductOpen owned{list, file};
    file->product = &product;
    // The 512 by 512 raster is the same size that NTFProductGetProjectionInfo divides the frame
    // by, so the two must change together.
    if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
      IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
    NTFLines lines(fp);
    std::string first;
    if (!lines.Next(&first)) return;
    if (!product.open(file, &lines, DriverBaseName(path).c_str())) return;
    // Only now is the index complete, so the shape counts can be taken from the position lists.
    for (int i = 0; i < file->layerCount; ++i)
      _GDBSetNumShapes(file->layers[i], static_cast<int>(file->positions[static_cast<size_t>(i)].size()));
    // Disarms the layer cleanup before the record is kept; otherwise the open file would lose its
    // layers on return.
    owned.record = nullptr;
    result = unwind.Keep();
  });
  return result;
}

int NTFProductClose(NTFProductInfo_t** list, FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    // An invalid or unknown handle raises an error here, and the trap leaves the result at -1.
    if (!IMPHandleValid(fp) || !Find(list, fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    NTFProductInfo_t* file = *list;
    // The layers go first, as they are reached through the record that CloseRecord takes off the
    // list.
    Release(file);
    CloseRecord(list, file);
    result = 0;
  });
  return result;
}

int NTFProductSegNext(NTFProductInfo_t** list, FILE* fp, int layerType, int previous) {
  NTFProductInfo_t* file = layerType == GDB_SEG_VECTOR ? Find(list, fp) : nullptr;
  if (!file || file->layerCount == 0) return -1;
  // The first layer is taken to have segment number 1; later numbers are read from the layers. The
  // last layer, an unknown previous number and any type but vector give -1.
  if (previous <= 0) return 1;
  for (int i = 0; i + 1 < file->layerCount; ++i)
    if (file->layers[i]->nSegment == previous) return file->layers[i + 1]->nSegment;
  return -1;
}

GDBLayer_t* NTFProductGetLayer(NTFProductInfo_t** list, FILE* fp, int segment) {
  NTFProductInfo_t* file = Find(list, fp);
  if (!file) return nullptr;
  for (int i = 0; i < file->layerCount; ++i)
    if (file->layers[i]->nSegment == segment) return file->layers[i];
  return nullptr;
}

int NTFProductGetNextShapeId(NTFProductInfo_t** list, GDBLayer_t* layer, int previous) {
  int index = 0;
  NTFProductInfo_t* file = OwnerOf(list, layer, &index);
  if (!file) return -1;
  const int count = static_cast<int>(file->positions[static_cast<size_t>(index)].size());
  // Any negative value starts the walk. With three shapes, -1 leads to 0 and 2 leads to -1, the
  // end.
  const int next = previous < 0 ? 0 : previous + 1;
  return count == 0 || next >= count ? -1 : next;
}

// Seeks to the indexed record and lets the product fill a newly allocated shape, which then
// belongs to the caller. Running out of lines is no error: such a shape comes back partly filled.
GDBShape* NTFProductGetShape(NTFProductInfo_t** list, GDBLayer_t* layer, int id) {
  int index = 0;
  NTFProductInfo_t* file = OwnerOf(list, layer, &index);
  if (!file || id < 0) return nullptr;
  const std::vector<int64_t>& positions = file->positions[static_cast<size_t>(index)];
  if (id >= static_cast<int>(positions.size())) return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  if (!shape) return nullptr;
  const int64_t position = positions[static_cast<size_t>(id)];
  // A negative position stands for a shape without a record, returned as allocated.
  if (position < 0) return shape;
  const bool read = IMPTrapHere([&] {
    NTFLines lines(file->handle);
    lines.Seek(position);
    file->product->read(file, index, KindOf(layer), id, &lines, shape);
  });
  // An error raised while reading discards the half-filled shape.
  if (!read) {
    GDBShapeFree(layer, shape);
    return nullptr;
  }
  return shape;
}

// Every product shares one transverse Mercator grid, with the origin and offsets of the British
// National Grid; only the scale comes from the product. Returns 0 for an unknown layer or a null
// target.
int NTFProductGetProjectionInfo(NTFProductInfo_t** list, GDBLayer_t* layer, ProjInfo_t* projection) {
  int index = 0;
  NTFProductInfo_t* file = OwnerOf(list, layer, &index);
  if (!file || !projection) return 0;
  InitProjInfo(projection, 0);
  std::snprintf(projection->geosys, sizeof projection->geosys, "%s", "TM E009");
  for (double& p : projection->parms) p = 0;
  projection->parms[2] = -2;
  projection->parms[3] = 49;
  projection->parms[6] = 400000;
  projection->parms[7] = -100000;
  projection->parms[8] = file->product->scale;
  projection->flags |= 1;
  if (file->product->placedByFrame) {
    // The tile over the 512 by 512 raster definition: from its origin to
    // its far corner, north up.
    const double width = file->maxX > file->xOrigin ? file->maxX - file->xOrigin : 512;
    const double height = file->maxY > file->yOrigin ? file->maxY - file->yOrigin : 512;
    projection->ul_x = file->xOrigin;
    projection->ul_y = file->yOrigin + height;
    projection->pixel_x = width / 512;
    // Negative because rows run south from the upper left corner.
    projection->pixel_y = -height / 512;
  } else {
    projection->ul_x = projection->ul_y = 0;
    projection->pixel_x = projection->pixel_y = 1;
  }
  return DecodeGeosys(projection->geosys, projection->geosys);
}

// The functions passed in take no product or list, so each product supplies wrappers bound to its
// own. Returns null if registration raises an error.
GDBInfo_s* NTFProductRegister(const NTFProduct& product, int (*test)(const GDBTestInfo*),
                              FILE* (*open)(const char*, const char*), int (*close)(FILE*),
                              int (*segNext)(FILE*, int, int), GDBLayer_t* (*getLayer)(FILE*, int),
                              int (*next)(GDBLayer_t*, int), GDBShape* (*shape)(GDBLayer_t*, int),
                              int (*projection)(GDBLayer_t*, ProjInfo_t*)) {
  GDBInfo_s* info = nullptr;
  IMPTrapHere([&] { info = GDBRegister(product.format); });
  if (!info) return nullptr;
  info->SizeInfo = RawSizeInfo;
  info->MetaDataIO = RawMetaDataIO;
  info->Test = test;
  info->Open = open;
  info->Close = close;
  info->SegNext = segNext;
  info->GetLayer = getLayer;
  info->GetNextShapeId = next;
  info->GetShape = shape;
  info->GetProjectionInfo = projection;
  // The short name is the same for all products; the description tells them apart.
  std::strcpy(info->ShortName, "NTF");
  info->Description = product.description;
  // Words counted from 1: 1, 3 and 16 to 19 and 23 (the shapes are the
  // caller's) set; 5 to 10, 14, 15, 20, 22, 27 and 28 cleared; 12 the
  // layers a volume may have.
  GDBCaps_t& c = info->Caps;
  c.HasGeometry = c.HasAttributes = 1;
  c.CapWord4 = c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = 0;
  c.MaxLayers = product.layerCapacity;
  c.CanModifyOverlayOutput = c.CapWord14 = 0;
  c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = 1;
  c.CapWord19 = c.CapWord21 = c.CapWord26 = c.CapWord27 = 0;
  // Matches NTFProductGetShape, which allocates each shape anew and keeps no pointer to it.
  c.ShapesHandedOver = 1;
  return info;
}

// The frame that the NTF product drivers share: the per-file record, the
// line reader with stream positions, the probe, open, close, segment and
// layer slots, and the product description each driver fills in.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdbfrmts/common/textlines.h"

struct GDBInfo_s;
struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;
struct ProjInfo_t;

// What a layer holds, told by its name's suffix.
enum NTFLayerKind { NTF_POINT, NTF_LINE, NTF_TEXT, NTF_POLYGON, NTF_POLYGON_SEED, NTF_COLLECT, NTF_NO_KIND };

struct NTFProduct;

// One open volume of a product driver (next and handle first, as Promote
// expects).
struct ZYQ_API NTFProductInfo_t {
  NTFProductInfo_t* next = nullptr;
  FILE* handle = nullptr;
  const NTFProduct* product = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  // Per layer, the stream positions of the lines its features begin at.
  std::vector<std::vector<int64_t>> positions;
  double xOrigin = 0, yOrigin = 0, multiplier = 1;
  double rawMultiplier = 0;  // XY_MULT as written, for the placement
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  int release = 0;
  int xyLen = 10;  // coordinate width, where the product takes it from the section header
  std::string database;
};

// Lines of a volume as the product readers see them: the text without its
// line end, and the stream position taken before each line.
class ZYQ_API NTFLines : public DriverTextLines {
 public:
  explicit NTFLines(FILE* fp) : DriverTextLines(fp) {}
  // Reads up to the line beginning "07" (back to the start once when a
  // "99" line comes first): false when the file has none.
  bool FindSection(std::string* line);
};

// The product's own steps.
struct NTFProduct {
  int format;
  const char* description;
  char level;            // column 57 of the volume header
  const char* texts[3];  // any one of them in the probe bytes
  int layerCapacity;     // capability word 12
  double scale;          // the projection's scale factor
  bool placedByFrame;    // the placement comes from the section frame
  // Steps 5-8 of the open: frame, layers, fields, feature index. False
  // fails the open without a message.
  bool (*open)(NTFProductInfo_t* file, NTFLines* lines, const char* baseName);
  // Fills a new shape (identifier id) of the layer from the feature at the
  // position.
  void (*read)(NTFProductInfo_t* file, int layer, NTFLayerKind kind, int id, NTFLines* lines, GDBShape* shape);
};

// ---- helpers for the product readers ----

// The record descriptor in columns 1-2 is the one given.
inline bool NTFBegins(const std::string& line, const char* descriptor) { return line.compare(0, 2, descriptor) == 0; }
// The integer in `width` columns from column `first` (from 1); 0 past the
// end of the line or without digits.
ZYQ_API int NTFColumnInt(const std::string& line, int first, int width);
ZYQ_API double NTFColumnReal(const std::string& line, int first, int width);
ZYQ_API std::string NTFColumns(const std::string& line, int first, int width);
// The 0-based index of the continuation mark (the character before the
// line's last "%"), or the line's length when it has none.
ZYQ_API size_t NTFMarkIndex(const std::string& line);
// A record that goes on over its continuation lines: each "1%" is cut
// and the next line's text from column 3 appended.
ZYQ_API std::string NTFJoinRecord(std::string line, NTFLines* lines);
// The record's last "%" and everything after it removed, with the mark.
ZYQ_API std::string NTFRecordContent(const std::string& record);
// Coordinate pairs of `width` characters each (a quality character after
// each) from column 14 of the geometry record, going on over its
// continuation lines with no field ever split, the rest of the record
// read over; `lastLine` (when given) gets the last line read. With
// `blankShift`, a pair that starts a continuation line whose column 3 is
// blank is read from column 4.
ZYQ_API std::vector<std::pair<int, int>> NTFReadPairs(const std::string& geometry, int width, NTFLines* lines,
                                                      std::string* lastLine, bool blankShift = false);
// How an attribute entry's code reads: a value of `width` characters, a
// text up to the next backslash (kText) or up to the record's mark
// (kToMark), or the end of the entries (kEnd); the field it fills, or -1
// when it is read over; and whether the entries end after it.
struct NTFEntry {
  enum { kText = 0, kToMark = -1, kEnd = -2, kUnknown = -3 };
  int width;
  int field;
  bool last;
};
// Reads the entries of a joined attribute record from `firstColumn` up to
// its mark, handing each kept value to `take`; answers false when a code
// was unknown (kUnknown), true otherwise.
ZYQ_API bool NTFReadEntries(const std::string& record, NTFEntry (*lookup)(const char* code, const void* context),
                            const void* context, void (*take)(int field, const std::string& value, void* target),
                            void* target, int firstColumn = 9);
// A `take` for NTFReadEntries whose target is an NTFEntryTarget: the value
// goes into the shape's field as the field's type reads it.
struct NTFEntryTarget {
  GDBShape* shape;
  const GDBLayer_t* layer;
};
ZYQ_API void NTFTakeTyped(int field, const std::string& value, void* target);
// The "--bug--" line of an unknown attribute code, with the rest of the
// record, on the standard output.
ZYQ_API void NTFReportUnknownCode(const std::string& rest);
// Finds the section header (see NTFLines::FindSection) and takes its raw
// XY_MULT and its origin; false when there is none.
ZYQ_API bool NTFReadSection(NTFProductInfo_t* file, NTFLines* lines, std::string* line);
// A layer named base + suffix, its description the same text.
ZYQ_API GDBLayer_t* NTFAddLayer(NTFProductInfo_t* file, const char* baseName, const char* suffix);
struct NTFFieldDef {
  const char* name;
  int type;
  const char* description;  // null: none
};
ZYQ_API void NTFAddFields(GDBLayer_t* layer, const NTFFieldDef* fields, int count);
ZYQ_API void NTFSetExtent(NTFProductInfo_t* file);
// Positions of the lines that begin a feature record, from the reader's
// place to the "99" line or the end of the file; `layerOf` gives the layer
// index of a descriptor, or -1.
ZYQ_API void NTFIndexFeatures(NTFProductInfo_t* file, NTFLines* lines, int (*layerOf)(const std::string& line));
ZYQ_API void NTFSetShapeString(GDBShape* shape, int field, const std::string& text);
ZYQ_API void NTFSetShapePoint(GDBShape* shape, double x, double y);
// The shape's vertices: origin + value x multiplier for each pair.
ZYQ_API void NTFSetShapeVertices(GDBShape* shape, const NTFProductInfo_t* file,
                                 const std::vector<std::pair<int, int>>& pairs, double multiplier);

// ---- the frame's slots, for a product ----

ZYQ_API int NTFProductTestOpen(const NTFProduct& product, const GDBTestInfo* probe);
ZYQ_API FILE* NTFProductOpen(const NTFProduct& product, NTFProductInfo_t** list, const char* path, const char* mode);
ZYQ_API int NTFProductClose(NTFProductInfo_t** list, FILE* fp);
ZYQ_API int NTFProductSegNext(NTFProductInfo_t** list, FILE* fp, int layerType, int previous);
ZYQ_API GDBLayer_t* NTFProductGetLayer(NTFProductInfo_t** list, FILE* fp, int segment);
ZYQ_API int NTFProductGetNextShapeId(NTFProductInfo_t** list, GDBLayer_t* layer, int previous);
ZYQ_API GDBShape* NTFProductGetShape(NTFProductInfo_t** list, GDBLayer_t* layer, int id);
ZYQ_API int NTFProductGetProjectionInfo(NTFProductInfo_t** list, GDBLayer_t* layer, ProjInfo_t* projection);
// Registers the product with the slots of the driver named by its code.
ZYQ_API GDBInfo_s* NTFProductRegister(const NTFProduct& product, int (*test)(const GDBTestInfo*),
                                      FILE* (*open)(const char*, const char*), int (*close)(FILE*),
                                      int (*segNext)(FILE*, int, int), GDBLayer_t* (*getLayer)(FILE*, int),
                                      int (*next)(GDBLayer_t*, int), GDBShape* (*shape)(GDBLayer_t*, int),
                                      int (*projection)(GDBLayer_t*, ProjInfo_t*));

// The eight slot functions of a product driver, named NTF<code><slot>,
// over its own list of open volumes.
#define NTF_PRODUCT_SLOTS(CODE, PRODUCT)                                                                              \
  namespace {                                                                                                         \
  NTFProductInfo_t* g##CODE##Files = nullptr;                                                                         \
  }                                                                                                                   \
  int NTF##CODE##TestOpen(const GDBTestInfo* probe) { return NTFProductTestOpen(PRODUCT, probe); }                    \
  FILE* NTF##CODE##Open(const char* path, const char* mode) {                                                         \
    return NTFProductOpen(PRODUCT, &g##CODE##Files, path, mode);                                                      \
  }                                                                                                                   \
  int NTF##CODE##Close(FILE* fp) { return NTFProductClose(&g##CODE##Files, fp); }                                     \
  int NTF##CODE##SegNext(FILE* fp, int type, int previous) {                                                          \
    return NTFProductSegNext(&g##CODE##Files, fp, type, previous);                                                    \
  }                                                                                                                   \
  GDBLayer_t* NTF##CODE##GetLayer(FILE* fp, int segment) { return NTFProductGetLayer(&g##CODE##Files, fp, segment); } \
  int NTF##CODE##GetNextShapeId(GDBLayer_t* layer, int previous) {                                                    \
    return NTFProductGetNextShapeId(&g##CODE##Files, layer, previous);                                                \
  }                                                                                                                   \
  GDBShape* NTF##CODE##GetShape(GDBLayer_t* layer, int id) { return NTFProductGetShape(&g##CODE##Files, layer, id); } \
  int NTF##CODE##GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {                                       \
    return NTFProductGetProjectionInfo(&g##CODE##Files, layer, projection);                                           \
  }                                                                                                                   \
  void NTF##CODE##Register() {                                                                                        \
    NTFProductRegister(PRODUCT, NTF##CODE##TestOpen, NTF##CODE##Open, NTF##CODE##Close, NTF##CODE##SegNext,           \
                       NTF##CODE##GetLayer, NTF##CODE##GetNextShapeId, NTF##CODE##GetShape,                           \
                       NTF##CODE##GetProjectionInfo);                                                                 \
  }

// Declarations of a product driver's slots.
#define NTF_DECLARE_PRODUCT(CODE)                                         \
  ZYQ_API void NTF##CODE##Register();                                     \
  ZYQ_API int NTF##CODE##TestOpen(const GDBTestInfo* probe);              \
  ZYQ_API FILE* NTF##CODE##Open(const char* path, const char* mode);      \
  ZYQ_API int NTF##CODE##Close(FILE* fp);                                 \
  ZYQ_API int NTF##CODE##SegNext(FILE* fp, int type, int previous);       \
  ZYQ_API GDBLayer_t* NTF##CODE##GetLayer(FILE* fp, int segment);         \
  ZYQ_API int NTF##CODE##GetNextShapeId(GDBLayer_t* layer, int previous); \
  ZYQ_API GDBShape* NTF##CODE##GetShape(GDBLayer_t* layer, int id);       \
  ZYQ_API int NTF##CODE##GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);

NTF_DECLARE_PRODUCT(LL)
NTF_DECLARE_PRODUCT(CT)
NTF_DECLARE_PRODUCT(AP)
NTF_DECLARE_PRODUCT(BL)
NTF_DECLARE_PRODUCT(MD)
NTF_DECLARE_PRODUCT(OS)
NTF_DECLARE_PRODUCT(BD)
NTF_DECLARE_PRODUCT(ST)

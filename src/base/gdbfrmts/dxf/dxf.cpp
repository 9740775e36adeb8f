// The DXF driver whole: the group reader's sections, tables and blocks, entities turned into shapes with inserts
// expanded, the opening scan, the writer of polylines, ellipses and typed entities for new drawings, and the slots.
#include "base/gdbfrmts/dxf/dxf.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdarg>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/common/besidefile.h"
#include "base/gdbfrmts/common/lsccache.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames.h"

namespace {

// Reads and writes drawings made of coded groups, offering each drawing layer as a vector layer.
// DXFOpen takes header, classes, tables and blocks in file order, then Scan converts the entities
// to learn layers, counts, extents, styles and seek marks. Later reads go through
// DXFGetNextShapeId, which seeks by mark or index and lets ReadEntity refill the layer's one
// reused shape. An INSERT pushes transforms on a stack and sends the reader into its block until
// ENDBLK brings it back. For a new drawing, DXFSetShape queues entity text and DXFClose puts the
// file together.
constexpr double kTwoPi = 6.283185307179586;
// Block references nest at most this deep; a deeper chain is a loop in
// all but name.
constexpr int kMaxInsertDepth = 32;
const char* const kCorrupted = "@UnableToOpenCorruptedDFXfile:Unable to open corrupted DXF file.\n";

// A file that ends inside its tables or blocks lost the rest of the
// drawing: the user is told which file it is, not just that nothing opened.
[[noreturn]] void CutShort(const char* path, const char* section) {
  IMPError(11, IMP_ERROR,
           NLSLookup("@UnableToOpenCorruptedDFXfile_FLN_TXT_:Unable to open corrupted DXF file %s:\nit ends inside "
                     "its %s.\n"),
           path, section);
  // Keeps the [[noreturn]] promise should control ever come back from IMPError.
  std::abort();
}

// The standard fields, in order; attribute definition j follows as field
// kStandardFields + j.
enum Field {
  F_REPCODE,
  F_ANGLE,
  F_TEXT,
  F_LAYER,
  F_LINETYPE,
  F_WIDTH,
  F_COLOR,
  F_TYPE,
  F_ALIGNMENT,
  F_ATTRIBUTE,
  F_HANDLE,
  F_HEIGHT,
  F_SPECIAL,
  F_ZVALUE,
  kStandardFields
};

struct FieldSpec {
  const char* name;
  int type;
};
// The rows must stay in the order of the Field enum: NewLayer defines the columns from this table,
// and the conversion then writes them by enum value.
const FieldSpec kFields[kStandardFields] = {
    {"REPCode", GDB_FIELD_INTEGER},        {"Angle", GDB_FIELD_FLOAT},       {"TextString", GDB_FIELD_STRING},
    {"LayerName", GDB_FIELD_STRING},       {"LineType", GDB_FIELD_STRING},   {"Width", GDB_FIELD_DOUBLE},
    {"Color", GDB_FIELD_INTEGER},          {"EntityType", GDB_FIELD_STRING}, {"Alignment", GDB_FIELD_INTEGER},
    {"ShapeAttribute", GDB_FIELD_INTEGER}, {"Handle", GDB_FIELD_STRING},     {"Height", GDB_FIELD_DOUBLE},
    {"SpecialInfo", GDB_FIELD_STRING},     {"ZValue", GDB_FIELD_DOUBLE}};

// The colour index table, red, green and blue per index.
const uint8_t kColors[256][3] = {
    {0, 0, 0},       {255, 0, 0},     {255, 255, 0},   {0, 255, 0},     {0, 255, 255}, {0, 0, 255},
    {255, 0, 255},   {255, 255, 255}, {65, 65, 65},    {128, 128, 128}, {255, 0, 0},   {255, 170, 170},
    {189, 0, 0},     {189, 126, 126}, {129, 0, 0},     {129, 86, 86},   {104, 0, 0},   {104, 69, 69},
    {79, 0, 0},      {79, 53, 53},    {255, 63, 0},    {255, 191, 170}, {189, 46, 0},  {189, 141, 126},
    {129, 31, 0},    {129, 96, 86},   {104, 25, 0},    {104, 78, 69},   {79, 19, 0},   {79, 59, 53},
    {255, 127, 0},   {255, 212, 170}, {189, 94, 0},    {189, 157, 126}, {129, 64, 0},  {129, 107, 86},
    {104, 52, 0},    {104, 86, 69},   {79, 39, 0},     {79, 66, 53},    {255, 191, 0}, {255, 234, 170},
    {189, 141, 0},   {189, 173, 126}, {129, 96, 0},    {129, 118, 86},  {104, 78, 0},  {104, 95, 69},
    {79, 59, 0},     {79, 73, 53},    {255, 255, 0},   {255, 255, 170}, {189, 189, 0}, {189, 189, 126},
    {129, 129, 0},   {129, 129, 86},  {104, 104, 0},   {104, 104, 69},  {79, 79, 0},   {79, 79, 53},
    {191, 255, 0},   {234, 255, 170}, {141, 189, 0},   {173, 189, 126}, {96, 129, 0},  {118, 129, 86},
    {78, 104, 0},    {95, 104, 69},   {59, 79, 0},     {73, 79, 53},    {127, 255, 0}, {212, 255, 170},
    {94, 189, 0},    {157, 189, 126}, {64, 129, 0},    {107, 129, 86},  {52, 104, 0},  {86, 104, 69},
    {39, 79, 0},     {66, 79, 53},    {63, 255, 0},    {191, 255, 170}, {46, 189, 0},  {141, 189, 126},
    {31, 129, 0},    {96, 129, 86},   {25, 104, 0},    {78, 104, 69},   {19, 79, 0},   {59, 79, 53},
    {0, 255, 0},     {170, 255, 170}, {0, 189, 0},     {126, 189, 126}, {0, 129, 0},   {86, 129, 86},
    {0, 104, 0},     {69, 104, 69},   {0, 79, 0},      {53, 79, 53},    {0, 255, 63},  {170, 255, 191},
    {0, 189, 46},    {126, 189, 141}, {0, 129, 31},    {86, 129, 96},   {0, 104, 25},  {69, 104, 78},
    {0, 79, 19},     {53, 79, 59},    {0, 255, 127},   {170, 255, 212}, {0, 189, 94},  {126, 189, 157},
    {0, 129, 64},    {86, 129, 107},  {0, 104, 52},    {69, 104, 86},   {0, 79, 39},   {53, 79, 66},
    {0, 255, 191},   {170, 255, 234}, {0, 189, 141},   {126, 189, 173}, {0, 129, 96},  {86, 129, 118},
    {0, 104, 78},    {69, 104, 95},   {0, 79, 59},     {53, 79, 73},    {0, 255, 255}, {170, 255, 255},
    {0, 189, 189},   {126, 189, 189}, {0, 129, 129},   {86, 129, 129},  {0, 104, 104}, {69, 104, 104},
    {0, 79, 79},     {53, 79, 79},    {0, 191, 255},   {170, 234, 255}, {0, 141, 189}, {126, 173, 189},
    {0, 96, 129},    {86, 118, 129},  {0, 78, 104},    {69, 95, 104},   {0, 59, 79},   {53, 73, 79},
    {0, 127, 255},   {170, 212, 255}, {0, 94, 189},    {126, 157, 189}, {0, 64, 129},  {86, 107, 129},
    {0, 52, 104},    {69, 86, 104},   {0, 39, 79},     {53, 66, 79},    {0, 63, 255},  {170, 191, 255},
    {0, 46, 189},    {126, 141, 189}, {0, 31, 129},    {86, 96, 129},   {0, 25, 104},  {69, 78, 104},
    {0, 19, 79},     {53, 59, 79},    {0, 0, 255},     {170, 170, 255}, {0, 0, 189},   {126, 126, 189},
    {0, 0, 129},     {86, 86, 129},   {0, 0, 104},     {69, 69, 104},   {0, 0, 79},    {53, 53, 79},
    {63, 0, 255},    {191, 170, 255}, {46, 0, 189},    {141, 126, 189}, {31, 0, 129},  {96, 86, 129},
    {25, 0, 104},    {78, 69, 104},   {19, 0, 79},     {59, 53, 79},    {127, 0, 255}, {212, 170, 255},
    {94, 0, 189},    {157, 126, 189}, {64, 0, 129},    {107, 86, 129},  {52, 0, 104},  {86, 69, 104},
    {39, 0, 79},     {66, 53, 79},    {191, 0, 255},   {234, 170, 255}, {141, 0, 189}, {173, 126, 189},
    {96, 0, 129},    {118, 86, 129},  {78, 0, 104},    {95, 69, 104},   {59, 0, 79},   {73, 53, 79},
    {255, 0, 255},   {255, 170, 255}, {189, 0, 189},   {189, 126, 189}, {129, 0, 129}, {129, 86, 129},
    {104, 0, 104},   {104, 69, 104},  {79, 0, 79},     {79, 53, 79},    {255, 0, 191}, {255, 170, 234},
    {189, 0, 141},   {189, 126, 173}, {129, 0, 96},    {129, 86, 118},  {104, 0, 78},  {104, 69, 95},
    {79, 0, 59},     {79, 53, 73},    {255, 0, 127},   {255, 170, 212}, {189, 0, 94},  {189, 126, 157},
    {129, 0, 64},    {129, 86, 107},  {104, 0, 52},    {104, 86, 69},   {79, 0, 39},   {79, 66, 53},
    {255, 0, 63},    {255, 170, 191}, {189, 0, 46},    {189, 126, 141}, {129, 0, 31},  {129, 96, 86},
    {104, 0, 25},    {104, 78, 69},   {79, 0, 19},     {79, 59, 53},    {51, 51, 51},  {80, 80, 80},
    {105, 105, 105}, {130, 130, 130}, {190, 190, 190}, {255, 255, 255}};

// Red ends up in the highest of three bytes: index 30 is {255, 127, 0}, which gives 255 * 65536 +
// 127 * 256 = 16744192. An index outside the table is clamped, so 300 takes entry 255 and -4 takes
// entry 0.
int PackedColor(int index) {
  const uint8_t* c = kColors[std::clamp(index, 0, 255)];
  return c[0] * 65536 + c[1] * 256 + c[2];
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// One entity, or one of its VERTEX, ATTRIB and SEQEND followers. Texts
// are held whole, however long.
struct DXFEntity {
  // Slot n takes the groups 10+n, 20+n and 30+n, so group 12 is the x of points[2]. A repeated
  // group 10 goes to the vertices instead, and points[8].z, from group 38, is the height that
  // later x values start with.
  GDBVertex points[10];
  std::vector<GDBVertex> vertices;
  int32_t g70, g71, g72, g73, g74;
  double width, g41, g42, g43, g50, g51;
  double extrusion[3];
  int32_t color;
  double height;
  // The group 3 pieces of a long text gather in chunks until group 1 brings the last piece, while
  // text3 keeps just the first of them, which serves as an attribute definition's prompt.
  std::string handle, type, name, text3, text, lineType, layer, textStyle, subclass, chunks;
  // inUse marks the records filled for the current entity. held marks ATTRIB followers that an
  // INSERT needs until its block ends: ResetRecord passes them over, and NextFollower does not
  // hand them out again.
  bool held = false, inUse = false, isInsert = false, isAttrib = false, isVertex = false;
  bool seen10 = false, seen20 = false, seen30 = false, haveChunks = false;
};

struct DXFBlockDef {
  // Stays -1 until the block's header has been read to its end. BlockByName passes over such a
  // block, as no mark exists yet to seek to.
  int index = -1;
  std::string name;
  // Holds the block's base point with its signs turned, so that translating by it moves the base
  // point to the origin.
  double base[3] = {0, 0, 0};
};

// Links an entity's record name, from group 1, to a class name, from group 2. ConvertEntity uses
// the pair to treat an entity type it does not know as one it does.
struct DXFClassDef {
  std::string recordName, className;
};

// The prompt comes from group 3 and the tag from group 2 of an ATTDEF. After the scan each
// definition becomes one more text field on every layer, named by its prompt, or by its tag when
// the prompt is empty.
struct DXFAttDef {
  std::string prompt, tag;
  int flags = 0;
};

// The fields a ring's entity is made from, looked for again whenever the
// layer's fields change.
struct WriteFields {
  // The number of fields the layer had when the indexes below were looked up; -1 forces the first
  // lookup.
  int count = -1;
  int type = -1, colour, angle, width, height, alignment, text, attribute, special;
};

struct DXFLayerInfo {
  // Vertices the shape's array has room for. It outlives the shape: NewShape allocates the next
  // array at the size the last one had grown to.
  int capacity = 8;
  // The id of the shape now held in `shape`, or -1 when the layer stands before its first one. In
  // a created drawing it is the last id handed out.
  int currentId = -1;
  GDBShape* shape = nullptr;
  int shapeCount = 0, points = 0, lines = 0, polygons = 0;
  bool allRead = false;
  std::string name;
  bool hasStartMark = false;
  std::string lineType = "CONTINUOUS";
  StringList kept = nullptr;
  int color = 0;
  // File positions of the entities behind the shapes, in id order, so index[4] leads to shape 4.
  // It is usable only while hasIndex is true; the scan drops it for a layer that has shapes from
  // blocks or attribute texts.
  std::vector<int64_t> index;
  bool hasIndex = true;
  std::vector<int> codesMet;
  WriteFields fields;  // of a created layer
};

// One block being read. AddVertex applies `base` first, which moves the block's base point to the
// origin, and then `insertion`, which scales, turns and places the result.
struct InsertLevel {
  double insertion[12];
  double base[12];
  bool mirrored = false;
  int block = -1;
};

struct DXFFileInfo {
  DXFFileInfo* next = nullptr;
  FILE* handle = nullptr;
  LSCCache_t* reader = nullptr;
  LSCCacheGroup* group = nullptr;                    // the current group; null at the end
  std::vector<std::unique_ptr<DXFEntity>> entities;  // the first record, then its followers
  std::string mode = "r";
  std::vector<GDBLayer_t*> layers;
  // Position in `layers` of the layer the reader is walking through, or -1. The layers share one
  // reader, so a call for another layer has to start that layer over.
  int positioned = -1;
  int angleUnits = 0;
  double angleBase = 0;
  bool clockwise = false;
  std::string textStyle = "STANDARD";
  double defaultWidth = 0, defaultHeight = 1.0;
  // The minimum starts above the maximum, so that the first real coordinate compared with them
  // replaces both.
  double extMin[3] = {1e35, 1e35, 1e35}, extMax[3] = {-1e35, -1e35, -1e35};
  // extentsKnown says that the box holds real values, from whatever source. headerExtentsValid
  // says that they came from the header, and then the scan leaves them alone.
  bool extentsKnown = false, headerExtentsValid = false;
  std::string directory;
  bool entitiesScanned = false;
  std::vector<DXFBlockDef> blocks;
  std::vector<DXFClassDef> classes;
  // marksComplete is set once the end of the entities has been reached, after which a layer's
  // Start_ and End_ marks can bound its reading. layerEnd tells DXFGetNextShapeId that the current
  // layer has nothing more to give.
  bool layerEnd = false, marksComplete = false, scanning = false;
  std::vector<InsertLevel> levels;
  int insertLayer = -1;  // while scanning inside a block: the INSERT's layer
  // While an INSERT's attribute texts are being handed out as shapes of
  // their own, before its block is entered: the follower to look at next
  // (0: none pending).
  size_t attribCursor = 0;
  // True when the entity just read left no shape, as an INSERT, an ATTDEF or an entity of another
  // layer does. The read still counts as a success, and the calling loops simply go on to the next
  // entity.
  bool noShape = false;
  // True while an odd number of the open levels mirror. Two mirrored inserts inside each other
  // cancel out, which is why levels toggle this flag and do not set it.
  bool mirrored = false;
  StringList kept = nullptr;
  RSTSchema_t* schema = nullptr;
  // The schema's style list until one is set through the SetRst slot,
  // which the file then owns.
  ARTStyleList_t* styles = nullptr;
  bool ownStyles = false;
  // The symbol file of point styles, found in the "etc" folders at open.
  std::string symbolFile;
  // What the scan's entities say of their styles, by code: set into the
  // style list once the scan has measured the drawing, so that the list
  // the open hands out draws the entities as they are.
  struct ScannedStyle {
    int kind, color;
    double value;  // a line's width, a point's scale, a text's height
  };
  std::map<int, ScannedStyle> scannedStyles;
  bool collectAttDefs = false;
  std::vector<DXFAttDef> attDefs;
  int64_t entityReads = 0;
  // A created file: the drawing being written under a name of its own
  // beside the target until it is complete, the temporary entity file and
  // the entities not yet written to it.
  FILE* output = nullptr;
  std::string outputPath;
  FILE* entityFile = nullptr;
  std::string entityPath;
  std::string entityText;
  int64_t handleCounter = 0;
  // Set when a created layer is itself named "0"; otherwise DXFWriteFile adds a record for layer
  // "0" to the table.
  bool layerZero = false;
};

DXFFileInfo* gFiles = nullptr;

// A found file is left at the head of gFiles. DXFClose depends on this: it unlinks the file by
// moving gFiles to the next one.
DXFFileInfo* Find(const void* handle) { return handle && Promote(handle, &gFiles) ? gFiles : nullptr; }

DXFLayerInfo* Info(GDBLayer_t* layer) { return static_cast<DXFLayerInfo*>(layer->pDriverData); }

// Checks that the layer is in the file's own list, not just that its handle is known, because
// callers go on to read its driver data as a DXFLayerInfo.
DXFFileInfo* OwnerOf(GDBLayer_t* layer) {
  if (!layer) return nullptr;
  DXFFileInfo* file = Find(layer->fp);
  if (!file || std::find(file->layers.begin(), file->layers.end(), layer) == file->layers.end()) return nullptr;
  return file;
}

// ---- groups ----

LSCCacheGroup* Next(DXFFileInfo* file) { return file->group = LSCCacheReadGroup(file->reader); }

// A seek alone leaves file->group on the old group, so the group at the mark is read at once. A
// mark names the group that was current when it was set, and that group is current again after
// this call.
void GoTo(DXFFileInfo* file, const char* mark) {
  LSCCacheSeekMark(file->reader, mark);
  Next(file);
}

// Values compare without regard to case or to blanks that a writer left
// at the end of the line.
bool ValueIs(const LSCCacheGroup* g, const char* text) {
  // The end of the file matches no text, so a loop that waits for ENDSEC must test the group
  // itself as well or it would not stop.
  if (!g) return false;
  size_t n = std::strlen(g->value);
  while (n > 0 && (g->value[n - 1] == ' ' || g->value[n - 1] == '\t')) n--;
  return n == std::strlen(text) && strncasecmp(g->value, text, n) == 0;
}

bool IsGroup(const LSCCacheGroup* g, int code, const char* text) { return g && g->code == code && ValueIs(g, text); }

double Real(const LSCCacheGroup* g) { return std::atof(g->value); }
int Integer(const LSCCacheGroup* g) { return std::atoi(g->value); }

// ---- kept texts ----

// One group as two lines, its code right-aligned the way it was read.
void KeepGroup(const LSCCacheGroup* g, std::string* text) {
  if (!g) return;
  // The code is padded until it starts with two blanks: "0" becomes "  0", " 62" becomes "  62",
  // and "  0" stays as it is.
  const char* code = g->codeText;
  if (code[0] != ' ')
    *text += "  ";
  else if (code[1] != ' ')
    *text += " ";
  *text += code;
  *text += "\n";
  *text += g->value;
  *text += "\n";
}

// Adds to what the key already holds, so several tables can gather under one key in file order.
// The joined text is a copy of its own, made before SetAuxEntry replaces the entry that `old`
// points into.
void KeepText(StringList* list, const char* key, const std::string& text) {
  const char* old = FetchAuxEntry(*list, key);
  const std::string joined = old ? std::string(old) + text : text;
  *list = SetAuxEntry(*list, key, joined.c_str());
}

// ---- layers ----

void NewShape(GDBLayer_t* layer) {
  // GDBShapeFree needs the layer whose fields the record was made for, so a caller about to add
  // fields has to free the shape first, as DXFOpen does. The new vertex array keeps the capacity
  // reached so far.
  DXFLayerInfo* info = Info(layer);
  GDBShapeFree(layer, info->shape);
  info->shape = GDBShapeAlloc(layer);
  info->shape->pasVertices = static_cast<GDBVertex*>(std::calloc(info->capacity, sizeof(GDBVertex)));
}

// Takes over `info`, which FreeLayer deletes later. The segment number is the layer's position
// counted from 1, so the order of these calls fixes the numbers that callers see.
GDBLayer_t* NewLayer(DXFFileInfo* file, DXFLayerInfo* info) {
  GDBLayer_t* layer = GDBLayerAlloc(file->handle);
  layer->nSegment = static_cast<int32_t>(file->layers.size()) + 1;
  file->layers.push_back(layer);
  layer->pDriverData = info;
  for (const FieldSpec& f : kFields) {
    GDBField value{};
    // The colour column defaults to -1, where the other numeric columns default to zero.
    if (f.type == GDB_FIELD_INTEGER && std::strcmp(f.name, "Color") == 0) value.i = -1;
    GDBDefineNewField(layer, f.name, nullptr, f.type, f.type == GDB_FIELD_STRING ? nullptr : &value, nullptr);
  }
  NewShape(layer);
  // Only the header can have given the extents this early for layers of the table; layers made
  // during the scan may get the box measured up to then.
  if (file->extentsKnown) {
    GDBVertex lo = {file->extMin[0], file->extMin[1], file->extMin[2]};
    GDBVertex hi = {file->extMax[0], file->extMax[1], file->extMax[2]};
    _GDBSetExtents(layer, &lo, &hi);
  }
  char text[96];
  // The layer's short name is cut to 8 characters and its description to 81. The full name stays
  // in info->name, which is what lookups and marks use, so two layers that share a short name are
  // still told apart.
  std::snprintf(text, sizeof text, "%-.8s", info->name.c_str());
  std::free(layer->pszName);
  layer->pszName = _HString(text);
  std::snprintf(text, sizeof text, "%-.81s", info->name.c_str());
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(text);
  return layer;
}

GDBLayer_t* NewNamedLayer(DXFFileInfo* file, const std::string& name) {
  auto* info = new DXFLayerInfo;
  info->name = name;
  return NewLayer(file, info);
}

// Ignores case and answers the first match, or -1 when the drawing has no such layer yet.
int LayerByName(const DXFFileInfo* file, const std::string& name) {
  for (size_t i = 0; i < file->layers.size(); i++)
    if (strcasecmp(Info(file->layers[i])->name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

// The shape goes first because freeing its record takes the layer's field definitions. The driver
// pointer is cleared before GDBLayerFree, so the layer no longer points at the deleted info.
void FreeLayer(GDBLayer_t* layer) {
  DXFLayerInfo* info = Info(layer);
  GDBShapeFree(layer, info->shape);
  DestroyStringList(info->kept);
  delete info;
  layer->pDriverData = nullptr;
  GDBLayerFree(layer);
}

// ---- sections ----

bool IsSection(DXFFileInfo* file, const char* name) {
  // Moves one group on, from the "0 SECTION" pair to the name in group 2. When the name differs
  // the caller must go back to the mark it set before, so that the next section's reader sees the
  // same "0 SECTION" again.
  Next(file);
  return file->group && file->group->code == 2 && ValueIs(file->group, name);
}

enum VarKind { V_OTHER, V_EXTENTS };

VarKind KindOf(const char* name) {
  return strcasecmp(name, "$EXTMIN") == 0 || strcasecmp(name, "$EXTMAX") == 0 ? V_EXTENTS : V_OTHER;
}

// Reads "10, 20[, 30]" into the point; the group after is current.
bool ReadPoint(DXFFileInfo* file, double p[3], bool optionalZ) {
  if (!Next(file) || file->group->code != 10) return false;
  p[0] = Real(file->group);
  if (!Next(file) || file->group->code != 20) return false;
  p[1] = Real(file->group);
  p[2] = 0;
  Next(file);
  if (optionalZ && file->group && file->group->code == 30) {
    p[2] = Real(file->group);
    Next(file);
  }
  return true;
}

bool ReadHeader(DXFFileInfo* file) {
  Next(file);
  LSCCacheSetMark(file->reader, "HEADER");
  // A section that is absent is no error: the reader is put back where it stood, and the same
  // group is offered to ReadClasses.
  if (!IsSection(file, "HEADER")) {
    GoTo(file, "HEADER");
    Debug("[DXF] no HEADER Section");
    return true;
  }
  std::string kept;
  bool haveMin = false, haveMax = false;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  Next(file);
  for (;;) {
    LSCCacheGroup* g = file->group;
    if (!g) return false;
    // Group 0 ends the variables. The group after it becomes current, which is where the next
    // section's reader expects to start.
    if (g->code == 0) {
      Next(file);
      KeepText(&file->kept, "DXF_HEADER", kept);
      break;
    }
    if (g->code != 9) return false;
    const std::string name = g->value;
    const VarKind kind = KindOf(name.c_str());
    // The extents stay out of the kept text, because DXFWriteFile writes its own $EXTMAX and
    // $EXTMIN just before that text. ReadPoint has already moved to the next variable, hence the
    // `continue` without another Next.
    if (kind == V_EXTENTS) {
      double p[3];
      if (!ReadPoint(file, p, true)) return false;
      const bool isMin = Same(name, "$EXTMIN");
      Debug(isMin ? "[DXF] $EXTMIN = (%f, %f, %f)\n" : "[DXF] $EXTMAX = (%f, %f, %f)\n", p[0], p[1], p[2]);
      std::memcpy(isMin ? lo : hi, p, sizeof p);
      (isMin ? haveMin : haveMax) = true;
      continue;
    }
    // Every other variable is kept whole, point values included, so that
    // a drawing written again keeps it.
    KeepGroup(g, &kept);
    struct Known {
      const char* name;
      int code;
    };
    // Gives the group code that each of these variables must have for its value. A different code,
    // or the end of the file, fails the header and with it the open.
    static const Known kKnown[] = {{"$ACADVER", 1}, {"$ANGBASE", 50},  {"$ANGDIR", 70},
                                   {"$AUNITS", 70}, {"$PLINEWID", 40}, {"$TEXTSIZE", 40},
                                   {"$DIMTXT", 40}, {"$DIMTFAC", 40},  {"$TEXTSTYLE", 7}};
    const Known* known = nullptr;
    for (const Known& k : kKnown)
      if (Same(name, k.name)) known = &k;
    Next(file);
    if (known) {
      g = file->group;
      if (!g || g->code != known->code) return false;
      if (Same(name, "$ACADVER")) {
        const int release = ValueIs(g, "AC1012") || ValueIs(g, "AC1013") ? 13
                            : ValueIs(g, "AC1014")                       ? 14
                            : ValueIs(g, "AC1015")                       ? 2000
                                                                         : 12;
        Debug("[DXF] $ACADVER = %d \n", release);
      } else if (Same(name, "$ANGBASE")) {
        file->angleBase = Real(g);
        Debug("[DXF13] $ANGBASE = %f\n", file->angleBase);
      } else if (Same(name, "$ANGDIR")) {
        file->clockwise = Integer(g) == 1;
      } else if (Same(name, "$AUNITS")) {
        const int u = Integer(g);
        // Units 0 to 3 are kept and any other number becomes 4. ToRadians takes 0 and 1 as
        // degrees, 2 as gradians and the rest as radians.
        file->angleUnits = u >= 0 && u <= 3 ? u : 4;
        Debug("[DXF] $AUNITS = %d\n", file->angleUnits);
      } else if (Same(name, "$PLINEWID")) {
        file->defaultWidth = Real(g);
        Debug("[DXF] $PLINEWID = %f\n", file->defaultWidth);
      } else if (Same(name, "$TEXTSIZE")) {
        file->defaultHeight = Real(g);
        Debug("[DXF] $TEXTSIZE = %f\n", file->defaultHeight);
      } else if (Same(name, "$TEXTSTYLE")) {
        file->textStyle = g->value;
        Debug("[DXF] $TEXTSTYLE = %s\n", g->value);
      } else {
        Debug("[DXF] %s = %f\n", name.c_str(), Real(g));
      }
    }
    // Also keeps the value group of a variable handled above, which is still current here. The
    // loop ends on the next variable's group 9 or on the group 0 that closes the section.
    while (file->group && file->group->code != 9 && file->group->code != 0) {
      KeepGroup(file->group, &kept);
      Next(file);
    }
  }
  // Programs that have not measured their drawing write a minimum above
  // the maximum (ezdxf writes 1e20 and -1e20): such extents say nothing,
  // and the scan measures the drawing instead.
  const bool ordered = hi[0] >= lo[0] && hi[1] >= lo[1];
  // One side of real length is enough: a box from (0, 0) to (10, 0) is taken, while one from (0,
  // 0) to (0, 0) says nothing and leaves the measuring to the scan.
  if (haveMin && haveMax && ordered && (hi[0] - lo[0] >= 1e-9 || hi[1] - lo[1] >= 1e-9)) {
    std::memcpy(file->extMin, lo, sizeof lo);
    std::memcpy(file->extMax, hi, sizeof hi);
    file->extentsKnown = file->headerExtentsValid = true;
  }
  return true;
}

bool ReadClasses(DXFFileInfo* file) {
  LSCCacheSetMark(file->reader, "CLASSES");
  if (!IsSection(file, "CLASSES")) {
    GoTo(file, "CLASSES");
    return true;
  }
  if (!Next(file) || file->group->code != 0) return false;
  // The inner loop stops on the next group 0, which is either another class or ENDSEC, so this
  // test sees each one in turn. A null group afterwards means that the file ended inside the
  // section.
  while (file->group && !ValueIs(file->group, "ENDSEC")) {
    DXFClassDef c;
    while (Next(file) && file->group->code != 0) {
      if (file->group->code == 1) c.recordName = file->group->value;
      if (file->group->code == 2) c.className = file->group->value;
    }
    Debug("Class Info = %s, %s \n", c.recordName.c_str(), c.className.c_str());
    file->classes.push_back(c);
  }
  if (!file->group) return false;
  Next(file);
  Debug("[DXF] CLASSES section is Parsed\n");
  return true;
}

bool ReadLayerTable(DXFFileInfo* file, std::vector<DXFLayerInfo*>* made) {
  // Passes over the table's own groups up to its first entry or its ENDTAB.
  Next(file);
  while (file->group && file->group->code != 0) Next(file);
  while (IsGroup(file->group, 0, "LAYER")) {
    auto* info = new DXFLayerInfo;
    // Listed before anything is read into it, so that the caller's guard frees it if the table
    // turns out to be broken.
    made->push_back(info);
    std::string text;
    while (Next(file) && file->group->code != 0) {
      LSCCacheGroup* g = file->group;
      // The handle is left out of the kept template because DXFWriteFile writes a new one in front
      // of each layer it puts out.
      if (g->code == 5) continue;
      if (g->code == 2) {
        info->name = g->value;
        // The template keeps "%s" in place of the name. Only a copy of the group is changed, and
        // DXFWriteFile later replaces the place holder with the name of the layer it writes.
        LSCCacheGroup templ = *g;
        char percent[] = "%s";
        templ.value = percent;
        KeepGroup(&templ, &text);
        continue;
      }
      if (g->code == 6) info->lineType = g->value;
      if (g->code == 62) {
        info->color = Integer(g);
        // Colour 7 is folded into 0, as SetStandardFields does for entities: entry 7 of the colour
        // table is white and entry 0 is black.
        if (info->color == 7) info->color = 0;
      }
      KeepGroup(g, &text);
    }
    KeepText(&info->kept, "DXF_LAYER", text);
  }
  return IsGroup(file->group, 0, "ENDTAB");
}

bool ReadTables(DXFFileInfo* file) {
  LSCCacheSetMark(file->reader, "TABLES");
  if (!IsSection(file, "TABLES")) {
    Debug("no tables section ,use one Layer");
    GoTo(file, "TABLES");
    return true;
  }
  std::vector<DXFLayerInfo*> made;
  struct Owner {
    // Frees the layer infos that no layer has taken over when one of the returns below leaves the
    // tables half read.
    std::vector<DXFLayerInfo*>* list;
    ~Owner() {
      for (DXFLayerInfo* info : *list) {
        DestroyStringList(info->kept);
        delete info;
      }
    }
  } owner{&made};
  Next(file);
  while (ValueIs(file->group, "TABLE")) {
    std::string text;
    KeepGroup(file->group, &text);
    if (!Next(file) || file->group->code != 2) return false;
    if (ValueIs(file->group, "LAYER")) {
      if (!ReadLayerTable(file, &made)) return false;
    } else {
      const bool lineTypes = ValueIs(file->group, "LTYPE");
      KeepGroup(file->group, &text);
      // A table that is not the layer table is kept whole, from TABLE through ENDTAB, so the
      // writer can put it back without adding an end of its own. Inside a line type table an entry
      // of another kind fails the read.
      while (Next(file) && !IsGroup(file->group, 0, "ENDTAB")) {
        if (lineTypes && file->group->code == 0 && !ValueIs(file->group, "LTYPE")) return false;
        KeepGroup(file->group, &text);
      }
      if (!file->group) return false;
      KeepGroup(file->group, &text);
      KeepText(&file->kept, lineTypes ? "DXF_L_TYPE" : "DXF_OTHER_TABLE", text);
    }
    Next(file);
  }
  if (!ValueIs(file->group, "ENDSEC")) return false;
  Next(file);
  // Layer "0" comes first and the others follow by name without regard to case; names that differ
  // only in case keep their file order. This order becomes the segment numbers.
  std::stable_sort(made.begin(), made.end(), [](const DXFLayerInfo* a, const DXFLayerInfo* b) {
    if (a->name == "0" || b->name == "0") return a->name == "0" && b->name != "0";
    return strcasecmp(a->name.c_str(), b->name.c_str()) < 0;
  });
  std::vector<DXFLayerInfo*> taken;
  // Emptying `made` before NewLayer takes the infos keeps the guard from deleting what the layers
  // now own.
  taken.swap(made);
  for (DXFLayerInfo* info : taken) NewLayer(file, info);
  Debug("[DXF] Number of layers: %d\n", static_cast<int>(file->layers.size()));
  return true;
}

bool ReadBlocks(DXFFileInfo* file) {
  LSCCacheSetMark(file->reader, "BLOCKS");
  if (!IsSection(file, "BLOCKS")) {
    GoTo(file, "BLOCKS");
    return true;
  }
  std::string kept;
  bool inHeader = false;
  int completed = 0;
  while (Next(file) && !ValueIs(file->group, "ENDSEC")) {
    LSCCacheGroup* g = file->group;
    // The first group 0 after a block's header belongs to its first entity, or to ENDBLK when the
    // block is empty. The mark is set there, so StartInsertion lands on something that can be read
    // as an entity.
    if (inHeader && g->code == 0) {
      inHeader = false;
      DXFBlockDef& b = file->blocks.back();
      b.index = completed++;
      // The number in front keeps blocks of the same name apart: a block "DOOR" completed third is
      // marked "2DOOR". StartInsertion builds the same text to find it.
      const std::string mark = std::to_string(b.index) + b.name;
      LSCCacheSetMark(file->reader, mark.c_str());
    }
    if (IsGroup(g, 0, "BLOCK")) {
      file->blocks.emplace_back();
      inHeader = true;
    } else if (inHeader) {
      DXFBlockDef& b = file->blocks.back();
      if (g->code == 2) {
        b.name = g->value;
        Debug("Found a Block %s\n", g->value);
      } else if (g->code == 10 || g->code == 20 || g->code == 30) {
        // Codes 10, 20 and 30 give the slots 0, 1 and 2, since 20 / 10 - 1 is 1.
        b.base[g->code / 10 - 1] = -Real(g);
      }
    }
    KeepGroup(g, &kept);
  }
  // A file cut inside its blocks cannot be read on.
  if (!file->group) return false;
  Next(file);
  KeepText(&file->kept, "DXF_BLOCKS", kept);
  return true;
}

// ---- entities ----

void ResetRecord(DXFEntity* e, const DXFFileInfo* file) {
  // Followers held for an open INSERT keep their texts, because entities inside its block are
  // still to be matched with them.
  if (e->held) return;
  *e = DXFEntity{};
  for (GDBVertex& p : e->points) p = {0, 0, 0};
  e->g70 = e->g71 = e->g72 = e->g73 = e->g74 = 0;
  // Width, height and text style start from $PLINEWID, $TEXTSIZE and $TEXTSTYLE, so an entity that
  // does not give its own gets the drawing's.
  e->width = file->defaultWidth;
  e->g41 = e->g42 = e->g43 = e->g50 = e->g51 = 0;
  e->extrusion[0] = e->extrusion[1] = 0;
  e->extrusion[2] = 1;
  // 256 stands for the layer's colour; SetStandardFields puts the real index in its place.
  e->color = 256;
  e->height = file->defaultHeight;
  e->textStyle = file->textStyle;
}

void Store(DXFEntity* e, const LSCCacheGroup* g) {
  const int code = g->code;
  const bool mline = Same(e->type, "MLINE");
  // A y or z group with no vertex begun before it cannot be placed, and the file is reported as
  // corrupted.
  auto lastVertex = [&]() -> GDBVertex& {
    if (e->vertices.empty()) IMPError(11, IMP_ERROR, "%s", NLSLookup(kCorrupted));
    return e->vertices.back();
  };
  // Also gives the point the height from group 38, when that came earlier. With group 38 of 5
  // followed by x and y alone the point gets z 5; a z group of its own that follows replaces it.
  auto setX = [&](int n, double v) {
    e->points[n].x = v;
    e->points[n].z = e->points[8].z;
  };
  switch (code) {
    case 0:
      e->type = g->value;
      e->isAttrib = Same(e->type, "ATTRIB");
      e->isInsert = Same(e->type, "INSERT");
      e->isVertex = Same(e->type, "VERTEX");
      return;
    case 1:
      // Pieces "AB" and "CD" in group 3 followed by "E" in group 1 give "ABCDE". Without pieces,
      // group 1 is the whole text.
      e->text = e->haveChunks ? e->chunks + g->value : std::string(g->value);
      return;
    case 2:
      e->name = g->value;
      return;
    case 3:
      if (!e->haveChunks) e->text3 = g->value;
      e->haveChunks = true;
      e->chunks += g->value;
      return;
    case 5:
      e->handle = g->value;
      return;
    case 6:
      e->lineType = g->value;
      return;
    case 7:
      e->textStyle = g->value;
      return;
    case 8:
      e->layer = g->value;
      return;
    case 10:
      // The first x belongs to point 0 and each later one begins a new vertex, which is how a
      // polyline that carries its vertices in one record is read.
      if (!e->seen10)
        setX(0, std::atof(g->value));
      else
        e->vertices.push_back({std::atof(g->value), 0, e->points[8].z});
      e->seen10 = true;
      return;
    case 11:
      // An MLINE repeats group 11 for its vertices, so there each one begins a vertex; in other
      // entities group 11 is the second point.
      if (mline)
        e->vertices.push_back({std::atof(g->value), 0, e->points[8].z});
      else
        setX(1, std::atof(g->value));
      return;
    case 20:
    case 30: {
      // The first one is point 0's; a further one belongs to the vertex
      // that the last group 10 began.
      double GDBVertex::*axis = code == 20 ? &GDBVertex::y : &GDBVertex::z;
      bool& seen = code == 20 ? e->seen20 : e->seen30;
      GDBVertex& target = seen ? lastVertex() : e->points[0];
      target.*axis = std::atof(g->value);
      seen = true;
      return;
    }
    case 21:
    case 31: {
      double GDBVertex::*axis = code == 21 ? &GDBVertex::y : &GDBVertex::z;
      GDBVertex& target = mline ? lastVertex() : e->points[1];
      target.*axis = std::atof(g->value);
      return;
    }
    case 62:
      e->color = std::atoi(g->value);
      return;
    case 100:
      e->subclass = g->value;
      return;
    case 210:
    case 220:
    case 230:
      // 210, 220 and 230 give the slots 0, 1 and 2, since 220 / 10 - 21 is 1.
      e->extrusion[code / 10 - 21] = std::atof(g->value);
      return;
    default:
      break;
  }
  struct RealSlot {
    int code;
    double DXFEntity::*value;
  };
  // Group 40 always lands in `height`, whatever the entity means by it: the arc and circle code
  // reads it as the radius and the ellipse code as the ratio of the axes.
  static const RealSlot kReals[] = {{40, &DXFEntity::height}, {41, &DXFEntity::g41}, {42, &DXFEntity::g42},
                                    {43, &DXFEntity::g43},    {50, &DXFEntity::g50}, {51, &DXFEntity::g51}};
  for (const RealSlot& r : kReals)
    if (r.code == code) e->*r.value = std::atof(g->value);
  struct IntSlot {
    int code;
    int32_t DXFEntity::*value;
  };
  static const IntSlot kInts[] = {{70, &DXFEntity::g70},
                                  {71, &DXFEntity::g71},
                                  {72, &DXFEntity::g72},
                                  {73, &DXFEntity::g73},
                                  {74, &DXFEntity::g74}};
  for (const IntSlot& r : kInts)
    if (r.code == code) e->*r.value = std::atoi(g->value);
  if (code >= 12 && code <= 19) setX(code - 10, std::atof(g->value));
  if (code >= 22 && code <= 29) e->points[code - 20].y = std::atof(g->value);
  if (code >= 32 && code <= 39) {
    e->points[code - 30].z = std::atof(g->value);
    // Group 39 also fills the width, which becomes the shape's Width field; Thickness writes it
    // back under the same code.
    if (code == 39) e->width = e->points[9].z;
  }
}

// With units 2, an angle of 100 gives 100 * pi / 200, a quarter turn. When `flip` is asked for and
// the drawing counts clockwise, the angle is taken from a full turn, so 30 degrees becomes 330.
double ToRadians(const DXFFileInfo* file, double angle, bool flip) {
  double r = file->angleUnits <= 1 ? angle * M_PI / 180.0 : file->angleUnits == 2 ? angle * M_PI / 200.0 : angle;
  if (flip && file->clockwise) r = kTwoPi - r;
  return r;
}

void SetText(GDBShape* shape, int field, const std::string& text) {
  std::free(shape->pasRecord[field].s);
  shape->pasRecord[field].s = _HString(text.c_str());
}

// Starts the layer's shape afresh for one entity. The vertex array is kept with its capacity and
// only the count goes to zero, while the record is replaced so that no text of the previous entity
// stays behind.
void ResetShape(GDBLayer_t* layer) {
  GDBShape* shape = Info(layer)->shape;
  shape->nVertices = 0;
  GDBRecordFree(layer, shape->pasRecord);
  shape->pasRecord = GDBRecordAlloc(layer);
  shape->pasRecord[F_REPCODE].i = 0;
  shape->pasRecord[F_ANGLE].f = 0;
  shape->pasRecord[F_WIDTH].d = 0;
  shape->pasRecord[F_HEIGHT].d = 0;
  shape->pasRecord[F_COLOR].i = 256;
  shape->pasRecord[F_ATTRIBUTE].i = 0;
}

void AddVertex(DXFFileInfo* file, GDBLayer_t* layer, GDBVertex point, bool skipInnermost = false) {
  DXFLayerInfo* info = Info(layer);
  GDBShape* shape = info->shape;
  // Grows while one slot is still free: an array of 8 doubles to 16 when the eighth vertex
  // arrives. The new capacity is stored only after the allocation has succeeded.
  if (shape->nVertices >= info->capacity - 1) {
    const int grown = info->capacity * 2;
    auto* v = static_cast<GDBVertex*>(std::realloc(shape->pasVertices, sizeof(GDBVertex) * grown));
    if (!v) IMPError(10, IMP_ERROR, "Out of memory\n");
    shape->pasVertices = v;
    info->capacity = grown;
  }
  const int innermost = static_cast<int>(file->levels.size()) - 1;
  // Runs from the innermost level outwards, as each insertion places its block in the coordinates
  // of the level around it. With base point (2, 0), scale 2 and insertion at (10, 5), the point
  // (3, 1) becomes (1, 1), then (2, 2), then (12, 7).
  for (int d = innermost - (skipInnermost ? 1 : 0); d >= 0; d--) {
    TransformPoint3D(file->levels[d].base, &point, &point);
    TransformPoint3D(file->levels[d].insertion, &point, &point);
  }
  shape->pasVertices[shape->nVertices++] = point;
  if (shape->nVertices == 1) shape->pasRecord[F_ZVALUE].d = point.z;
  // The box is measured during the scan only, after the transforms, and not at all when the header
  // gave a usable one. Until a point has been seen the tests take its coordinates outright as both
  // minimum and maximum.
  if (file->scanning && !file->headerExtentsValid) {
    const double p[3] = {point.x, point.y, point.z};
    for (int k = 0; k < 3; k++) {
      if (!file->extentsKnown || p[k] < file->extMin[k]) file->extMin[k] = p[k];
      if (!file->extentsKnown || p[k] > file->extMax[k]) file->extMax[k] = p[k];
    }
    file->extentsKnown = true;
  }
}

void ArcVertices(DXFFileInfo* file, GDBLayer_t* layer, const DXFEntity* e) {
  const GDBVertex c = e->points[0];
  const double r = e->height;
  const double start = ToRadians(file, e->g50, false);
  double end = ToRadians(file, e->g51, false);
  // A bound on the loop for absurd angles: one turn added at most once per
  // turn of difference is enough.
  if (end < start) end += std::ceil((start - end) / kTwoPi) * kTwoPi;
  while (end < start) end += kTwoPi;
  const double sweep = end - start;
  const double length = std::fabs(sweep * r);
  // The number of vertices grows with the arc's length and stays between 10 and 360. A quarter
  // circle of radius 20 is about 31.4 long, which gives 31 + 10 = 41 vertices.
  const int n = length >= 350 ? 360 : std::min(360, static_cast<int>(length) + 10);
  auto at = [&](double a) { return GDBVertex{c.x + r * std::cos(a), c.y + r * std::sin(a), c.z}; };
  std::vector<GDBVertex> v;
  for (int j = 0; j < n - 1; j++) v.push_back(at(start + j * sweep / (n - 1)));
  // The last vertex is worked out from the end angle itself, so rounding in the steps does not
  // shift the arc's end.
  v.push_back(at(end));
  // An odd number of mirrored inserts turns the arc's direction round when AddVertex applies the
  // levels. Sending the vertices in reverse keeps it running as the angles say.
  if (file->mirrored) std::reverse(v.begin(), v.end());
  for (const GDBVertex& p : v) AddVertex(file, layer, p);
}

void CircleVertices(DXFFileInfo* file, GDBLayer_t* layer, const DXFEntity* e) {
  const GDBVertex c = e->points[0];
  const double r = e->height;
  // k is the number of segments in a quarter. Radius 10 gives 62.8 + 10 = 72.8, so k is 72 / 4 =
  // 18 and the circle has 72 segments; a tiny circle still gets 8, a large one at most 360.
  const double turn = std::fabs(r * kTwoPi) + 10;
  // As many segments as an arc may have at most.
  const int k = turn >= 360 ? 90 : std::min(90, static_cast<int>(turn) / 4);
  for (int i = 0; i < 4 * k; i++) {
    const double a = i * kTwoPi / (4 * k);
    AddVertex(file, layer, {c.x + r * std::cos(a), c.y + r * std::sin(a), c.z});
  }
  // The first point is repeated exactly and not computed from a full turn, because Scan counts a
  // shape as a polygon when its first and last vertices are equal.
  AddVertex(file, layer, {c.x + r, c.y, c.z});
}

void PushLevel(DXFFileInfo* file, const double insertion[12], const double base[12], bool mirrored) {
  InsertLevel level;
  std::memcpy(level.insertion, insertion, sizeof level.insertion);
  std::memcpy(level.base, base, sizeof level.base);
  level.mirrored = mirrored;
  // Toggles the flag, and PopLevel toggles it back for the same level, so the two calls must be
  // paired.
  if (mirrored) file->mirrored = !file->mirrored;
  file->levels.push_back(level);
}

void PopLevel(DXFFileInfo* file) {
  if (file->levels.empty()) return;
  if (file->levels.back().mirrored) file->mirrored = !file->mirrored;
  file->levels.pop_back();
}

void EllipseVertices(DXFFileInfo* file, GDBLayer_t* layer, const DXFEntity* e, double* angle) {
  const GDBVertex c = e->points[0];
  const GDBVertex m = e->points[1];
  // The second point is the end of the major axis as seen from the centre, so its length is the
  // half axis and its direction the turn; group 40 gives the other half axis as a ratio.
  const double a = std::sqrt(m.x * m.x + m.y * m.y);
  const double b = a * e->height;
  const double theta = std::atan2(m.y, m.x);
  double rot[12], base[12];
  Evaluate_Rotate3DZ(theta, rot);
  Accumulate_Translate3D(c.x, c.y, 0, rot);
  Evaluate_Scale3D(1, 1, 1, base);
  // The curve is worked out around the origin with its axes upright, and this extra level lets
  // AddVertex turn and move it like block contents. The guard below takes the level off when the
  // function is left.
  PushLevel(file, rot, base, false);
  struct Pop {
    DXFFileInfo* f;
    ~Pop() { PopLevel(f); }
  } pop{file};
  // An ellipse with no extent gives one vertex, and one with a single vanishing axis gives the two
  // ends of the other. This also keeps the divisions by a and b below from meeting zero.
  if (std::fabs(a) < 1e-9 && std::fabs(b) < 1e-9) {
    AddVertex(file, layer, {0, 0, c.z});
  } else if (std::fabs(a) < 1e-9) {
    AddVertex(file, layer, {0, b, c.z});
    AddVertex(file, layer, {0, -b, c.z});
  } else if (std::fabs(b) < 1e-9) {
    AddVertex(file, layer, {a, 0, c.z});
    AddVertex(file, layer, {-a, 0, c.z});
  } else {
    std::vector<GDBVertex> q;
    q.push_back({0, b, c.z});
    GDBVertex p = {0, b, 0};
    // Only the quarter from (0, b) to (a, 0) is computed, in steps of a thirtieth of the major
    // half axis along x.
    const double h = a / 30;
    double x = 0;
    while (x < a && q.size() < 250000) {
      double y = 0;
      GDBVertex cand{};
      auto compute = [&] {
        x += h;
        y = std::sqrt(std::fabs(a * a * b * b - x * x * b * b) / (a * a));
        if (x >= a) {
          cand = {a, 0, 0};
          return;
        }
        // The candidate is the point where the tangent at the previous curve point p meets the
        // line of slope k through the new curve point (x, y). It is moved back to a midpoint when
        // it falls beyond the axis end, and averaged with the curve point on the first step.
        const double mp = b * b * p.x / (a * a * p.y);
        const double k = a * y / (x * b);
        const double Y = (b * b / p.y * k + mp * (y - x * k)) / (mp + k);
        const double X = (Y - (y - x * k)) / k;
        cand = {X, Y, 0};
        if (X > a) cand = {(X + p.x) / 2, (Y + p.y) / 2, 0};
        if (q.size() == 1) cand = {(cand.x + x) / 2, (cand.y + y) / 2, 0};
      };
      // The loop after this call keeps advancing while the candidate is nearer than h to the curve
      // point, so flat stretches get fewer vertices. Reaching x = a ends it with the axis end
      // itself.
      compute();
      while (std::hypot(cand.x - x, cand.y - y) < h && x < a) compute();
      q.push_back(cand);
      p = {x, y, 0};
    }
    const int D = static_cast<int>(q.size());
    // The quarter is reflected in turn, backwards and forwards alternately, so the outline runs on
    // clockwise from (0, b). The loops that stop at 1 leave out an end on the minor axis that the
    // next loop, or the closing vertex, adds.
    for (int i = 0; i < D; i++) AddVertex(file, layer, q[i]);
    for (int i = D - 1; i >= 1; i--) AddVertex(file, layer, {q[i].x, -q[i].y, q[i].z});
    for (int i = 0; i < D; i++) AddVertex(file, layer, {-q[i].x, -q[i].y, q[i].z});
    for (int i = D - 1; i >= 1; i--) AddVertex(file, layer, {-q[i].x, q[i].y, q[i].z});
    AddVertex(file, layer, {0, b, c.z});
  }
  // The turn is reported only when there is one; ConvertEntity then stores it as the shape's
  // angle.
  if (std::fabs(theta) >= 1e-9) *angle = theta;
}

void PolylineVertices(DXFFileInfo* file, GDBLayer_t* layer) {
  const DXFEntity* e = file->entities[0].get();
  // The vertices came inside the entity's own record, as LWPOLYLINE gives them. Bit 1 of group 70
  // closes the line by repeating the first point.
  if (!e->vertices.empty()) {
    AddVertex(file, layer, e->points[0]);
    for (const GDBVertex& v : e->vertices) AddVertex(file, layer, v);
    if (e->g70 & 1) AddVertex(file, layer, e->points[0]);
    return;
  }
  std::vector<const DXFEntity*> vertices;
  for (size_t i = 1; i < file->entities.size() && file->entities[i]->inUse; i++)
    if (file->entities[i]->isVertex) vertices.push_back(file->entities[i].get());
  const int M = e->g71, N = e->g72;
  // A mesh of M rows with N vertices each. Rows are drawn first, each closed by its first vertex,
  // and then the columns, all as one line.
  if ((e->g70 & 48) && M != 0 && N != 0) {
    std::vector<GDBVertex> mesh;
    for (size_t i = 0; i < vertices.size(); i++) {
      AddVertex(file, layer, vertices[i]->points[0]);
      mesh.push_back(vertices[i]->points[0]);
      if ((i + 1) % N == 0) {
        AddVertex(file, layer, vertices[i + 1 - N]->points[0]);
        mesh.push_back(vertices[i + 1 - N]->points[0]);
      }
    }
    for (int i = 0; i < N; i++) {
      for (int r = 0; r < M; r++) {
        // Rows in `mesh` are N + 1 long because of the repeated vertex. With N = 3 and M = 2,
        // column 1 takes mesh[1] and mesh[5], which are the vertices 1 and 4. The bounds test
        // covers a mesh with fewer vertices than its counts promise.
        const size_t at = static_cast<size_t>(i) + static_cast<size_t>(r) * (N + 1);
        if (at < mesh.size()) AddVertex(file, layer, mesh[at]);
      }
      if (static_cast<size_t>(i) < mesh.size()) AddVertex(file, layer, mesh[i]);
    }
    return;
  }
  if (e->g70 & 64) {
    std::vector<GDBVertex> points;
    // Followers with group 70 of 192 carry positions and those with 128 carry faces, which refer
    // to the positions by number.
    for (const DXFEntity* v : vertices)
      if (v->g70 == 192) points.push_back(v->points[0]);
    const int n = static_cast<int>(points.size());
    std::vector<int> link(n, -1);
    // Face numbers name vertices from 1; one beyond the vertices read is
    // a corrupted face and links nothing.
    for (const DXFEntity* v : vertices) {
      if (v->g70 != 128) continue;
      const int face[4] = {v->g71, v->g72, v->g73, v->g74};
      for (int k = 0; k < 4; k++) {
        // A face contributes one link per edge that starts at a positive number; a negative start
        // gives none, though its size still serves as the end of the edge before. Later faces
        // replace links that earlier ones set from the same vertex.
        const int from = face[k], to = std::abs(face[(k + 1) % 4]);
        if (from > 0 && from <= n && to > 0 && to <= n) link[from - 1] = to - 1;
      }
    }
    if (n == 0) return;
    // The walk starts at the highest vertex that links nowhere, or at the first when all of them
    // link on.
    int start = 0;
    for (int i = n - 1; i >= 0; i--)
      if (link[i] < 0) {
        start = i;
        break;
      }
    int at = start;
    // Follows the links backwards, and the count bounds it when they run in a loop. One face 1, 2,
    // 3 links 1 to 2 and 2 to 3, so it starts at 3 and gives 3, 2, 1, and the vertex added after
    // the loop closes it with 3.
    for (int count = 0; count < n && at >= 0; count++) {
      AddVertex(file, layer, points[at]);
      int back = -1;
      for (int i = 0; i < n; i++)
        if (link[i] == at) {
          back = i;
          break;
        }
      if (back == start) break;
      at = back;
    }
    AddVertex(file, layer, points[start]);
    return;
  }
  for (const DXFEntity* v : vertices) AddVertex(file, layer, v->points[0]);
  if ((e->g70 & 1) && !vertices.empty()) AddVertex(file, layer, vertices[0]->points[0]);
}

void RayVertices(DXFFileInfo* file, GDBLayer_t* layer, const DXFEntity* e, bool ray) {
  const GDBVertex b = e->points[0], d = e->points[1];
  // The direction is stretched ten thousand times to get a second point far along the line, which
  // is then intersected with the four sides of the drawing's box.
  const GDBVertex f = {d.x * 10000 + b.x, d.y * 10000 + b.y, 0};
  AddVertex(file, layer, b);
  const double* lo = file->extMin;
  const double* hi = file->extMax;
  const GDBVertex corners[4][2] = {{{lo[0], lo[1], 0}, {lo[0], hi[1], 0}},
                                   {{lo[0], lo[1], 0}, {hi[0], lo[1], 0}},
                                   {{hi[0], lo[1], 0}, {hi[0], hi[1], 0}},
                                   {{lo[0], hi[1], 0}, {hi[0], hi[1], 0}}};
  // The order is that of `corners`: left, bottom, right, top. A RAY takes only the sides it heads
  // for, so from (5, 5) with direction (1, 0) in a box from 0 to 10 it keeps the right side and
  // ends at (10, 5).
  const bool towards[4] = {d.x<0, d.y<0, d.x> 0, d.y> 0};
  for (int k = 0; k < 4; k++) {
    GDBVertex x;
    bool ok = GetPreciseLineIntersection(100.0, &x, f, b, corners[k][0], corners[k][1]) == 1;
    // Even sides are upright and are checked by y, odd ones lie flat and are checked by x. Without
    // this a hit on a side's extension outside the box would count.
    if (ok) ok = k % 2 == 0 ? x.y >= lo[1] && x.y <= hi[1] : x.x >= lo[0] && x.x <= hi[0];
    if (ok && ray) ok = towards[k];
    if (ok)
      AddVertex(file, layer, {x.x, x.y, 0});
    else
      Debug("I don't find the intersection for the RAY with the border %d\n", k + 1);
  }
}

int BlockByName(const DXFFileInfo* file, const std::string& name) {
  // Passes over a block whose header was not completed. Where several blocks have the name, the
  // first in the file is used.
  for (size_t i = 0; i < file->blocks.size(); i++)
    if (file->blocks[i].index >= 0 && strcasecmp(file->blocks[i].name.c_str(), name.c_str()) == 0)
      return static_cast<int>(i);
  return -1;
}

bool StartInsertion(DXFFileInfo* file, const DXFEntity* e) {
  const int block = BlockByName(file, e->name);
  if (block < 0) {
    Debug("Block Not Found %s\n", e->name.c_str());
    return false;
  }
  // A block that inserts itself, directly or through others, or a chain
  // deeper than any drawing needs, is left out rather than followed.
  if (static_cast<int>(file->levels.size()) >= kMaxInsertDepth) {
    Debug("Block %s nested too deep\n", e->name.c_str());
    return false;
  }
  for (const InsertLevel& l : file->levels)
    if (l.block == block) {
      Debug("Block %s inserts itself\n", e->name.c_str());
      return false;
    }
  // Remembers the entity after the INSERT under a name that carries the depth, so nested inserts
  // each keep a return place of their own. EndInsertion pops first and then builds the same name:
  // an INSERT in the drawing itself uses "BEFORE_INSERTION0" both times.
  const std::string before = "BEFORE_INSERTION" + std::to_string(file->levels.size());
  LSCCacheCopyMark(file->reader, "NEXT_ENTITY_POSITION___", before.c_str());
  // A scale left out of the file is 0 after ResetRecord and means 1 here; a zero taken literally
  // would flatten the block.
  const double sx = e->g41 == 0 ? 1.0 : e->g41, sy = e->g42 == 0 ? 1.0 : e->g42, sz = e->g43 == 0 ? 1.0 : e->g43;
  double insertion[12], base[12];
  // The order matters: scale, then turn, then move. Moving first would scale and turn the
  // insertion point as well.
  Evaluate_Scale3D(sx, sy, sz, insertion);
  Accumulate_Rotate3DZ(ToRadians(file, e->g50, true), insertion);
  Accumulate_Translate3D(e->points[0].x, e->points[0].y, e->points[0].z, insertion);
  const DXFBlockDef& def = file->blocks[block];
  Evaluate_Translate3D(def.base[0], def.base[1], def.base[2], base);
  // A negative product means that an odd number of axes is flipped, which is what reverses the
  // direction of arcs.
  PushLevel(file, insertion, base, sx * sy * sz < 0);
  file->levels.back().block = block;
  const std::string mark = std::to_string(def.index) + def.name;
  GoTo(file, mark.c_str());
  return true;
}

// Lets go of the ATTRIB followers an INSERT kept for its block.
void ReleaseHeld(DXFFileInfo* file) {
  // Record 0 is the entity itself and is not held by ApplyAttributes, so the search starts with
  // the followers.
  file->attribCursor = 0;
  for (size_t i = 1; i < file->entities.size(); i++)
    if (file->entities[i]->held) {
      file->entities[i]->held = false;
      file->entities[i]->inUse = false;
    }
}

// The level goes before the mark's name is built, because StartInsertion built it from the depth
// before it pushed. Afterwards the entity that follows the INSERT is current.
void EndInsertion(DXFFileInfo* file) {
  if (file->levels.empty()) return;
  PopLevel(file);
  const std::string before = "BEFORE_INSERTION" + std::to_string(file->levels.size());
  GoTo(file, before.c_str());
}

const char* ClassType(const std::string& className) {
  static const char* const kMap[][2] = {{"AcDbPolyline", "POLYLINE"},
                                        {"AcDb2dPolyline", "POLYLINE"},
                                        {"AcDb3dPolyline", "POLYLINE"},
                                        {"AcDbFace", "3DFACE"},
                                        {"AcDbArc", "ARC"},
                                        {"AcDbAttributeDefinition", "ATTDEF"},
                                        {"AcDbAttribute", "ATTRIB"},
                                        {"AcDbCircle", "CIRCLE"},
                                        {"AcDbText", "TEXT"},
                                        {"AcDbEllipse", "ELLIPSE"},
                                        {"AcDbBlockReference", "INSERT"},
                                        {"AcDbLine", "LINE"},
                                        {"AcDbMline", "MLINE"},
                                        {"AcDbMText", "MTEXT"},
                                        {"AcDbPoint", "POINT"},
                                        {"AcDbSpline", "SPLINE"},
                                        {"AcDbXline", "XLINE"}};
  // The name must match exactly, case included. A class that is not in the table answers null, and
  // its entities give no shape.
  for (const auto& m : kMap)
    if (className == m[0]) return m[1];
  return nullptr;
}

// Turns the inline codes of a multi-line text into plain text: "{\fArial;Big}\Pnext" becomes
// "Big", a line feed and "next". Codes f and H are dropped up to their semicolon, plain braces
// vanish, and an escaped brace or backslash is kept as the character itself.
std::string StripMText(const std::string& text) {
  std::string out;
  bool skipping = false;
  for (size_t i = 0; i < text.size(); i++) {
    char ch = text[i];
    if (skipping) {
      if (ch == ';') skipping = false;
      continue;
    }
    if (ch == '\\' && i + 1 < text.size()) {
      ch = text[++i];
      if (ch == 'P')
        out += '\n';
      else if (ch == 'f' || ch == 'H')
        skipping = true;
      else
        out += ch;
      continue;
    }
    if (ch == '{' || ch == '}') continue;
    out += ch;
  }
  return out;
}

enum StyleKind { S_LINE, S_POINT, S_FILL, S_TEXT };

// Sets the style's first part from what an entity says: value is a line's
// width, a point's scale or a text's height.
void SetStyle(DXFFileInfo* file, int code, StyleKind kind, int packedColor, double value) {
  const GDBSchemaHooks& hooks = GDBGetSchemaHooks();
  if (!file->styles || !hooks.SetDrawingStyle) return;
  // A text 2 units high in a drawing 140 units high gets 2 * 280 / 140 = 4. This is why DXFOpen
  // sets the scanned styles only after the scan has measured the drawing.
  if (kind == S_TEXT) {
    // Texts are sized against the drawing's height when it is known.
    const double height = file->extMax[1] - file->extMin[1];
    if (file->extentsKnown && height > 0) value *= 280.0 / height;
  }
  hooks.SetDrawingStyle(file->styles, code, static_cast<int>(kind), packedColor, value,
                        file->symbolFile.empty() ? nullptr : file->symbolFile.c_str());
}

void FindStyle(DXFFileInfo* file, GDBLayer_t* layer, const DXFEntity* e, const char* primitive, StyleKind kind, int n,
               bool once, int color) {
  const GDBSchemaHooks& hooks = GDBGetSchemaHooks();
  if (!file->schema || !hooks.DrawingREPCode) return;
  GDBShape* shape = Info(layer)->shape;
  const bool text = kind == S_TEXT;
  // Reads the layer, type, line type and width from the shape's record, so SetStandardFields and
  // any change to those fields must come before this call.
  const int code = hooks.DrawingREPCode(
      file->schema, primitive, n, shape->pasRecord[F_LAYER].s, shape->pasRecord[F_TYPE].s, PackedColor(color),
      text ? "DXFTextStyle" : "DXFLineType", text ? e->textStyle.c_str() : shape->pasRecord[F_LINETYPE].s,
      text ? "Height" : "Width", text ? e->height : shape->pasRecord[F_WIDTH].d);
  shape->pasRecord[F_REPCODE].i = code;
  // The style list is fetched only after the scan. Until then the look of each code is remembered,
  // and emplace keeps what the first entity with that code said.
  if (file->scanning) {
    file->scannedStyles.emplace(code, DXFFileInfo::ScannedStyle{static_cast<int>(kind), PackedColor(color),
                                                                text ? e->height : shape->pasRecord[F_WIDTH].d});
    return;
  }
  // Codes count as met once their parameters were set.
  if (!file->styles || !hooks.SetDrawingStyle) return;
  std::vector<int>& met = Info(layer)->codesMet;
  // With `once` a code's style is set the first time the layer meets it and left alone later;
  // without it the style follows the latest entity.
  if (once) {
    if (std::find(met.begin(), met.end(), code) != met.end()) return;
    met.push_back(code);
  }
  SetStyle(file, code, kind, PackedColor(color), text ? e->height : shape->pasRecord[F_WIDTH].d);
}

// Does one of three things by entity type. For an INSERT it holds the ATTRIB followers so that
// they survive the reading of the block, at ENDBLK it lets them go, and for other entities that
// gave a shape it copies the attribute texts into the fields of the same tag.
void ApplyAttributes(DXFFileInfo* file, GDBLayer_t* layer, const DXFEntity* e) {
  if (e->isInsert) {
    for (size_t i = 1; i < file->entities.size(); i++)
      if (file->entities[i]->inUse && file->entities[i]->isAttrib) file->entities[i]->held = true;
    return;
  }
  if (Same(e->type, "ENDBLK")) {
    ReleaseHeld(file);
    return;
  }
  // Record 1 is an attribute either because the entity has one itself or because a surrounding
  // INSERT still holds it. That is how shapes inside a block get the INSERT's texts.
  if (file->noShape || file->entities.size() < 2 || !file->entities[1]->isAttrib) return;
  GDBShape* shape = Info(layer)->shape;
  for (size_t i = 1; i < file->entities.size() && file->entities[i]->inUse; i++) {
    const DXFEntity* a = file->entities[i].get();
    if (!a->isAttrib) continue;
    for (size_t j = 0; j < file->attDefs.size(); j++) {
      // Definition j has field kStandardFields + j. During the scan the layers do not have these
      // fields yet, and the test against nFields then skips the text.
      const int field = kStandardFields + static_cast<int>(j);
      if (field < layer->nFields && strcasecmp(a->name.c_str(), file->attDefs[j].tag.c_str()) == 0)
        SetText(shape, field, a->text);
    }
  }
}

// The fields every entity's shape has, from the entity; answers the
// shape's colour index.
int SetStandardFields(GDBLayer_t* layer, const DXFEntity* e) {
  DXFLayerInfo* info = Info(layer);
  GDBShape* shape = info->shape;
  SetText(shape, F_TYPE, e->type);
  // An entity that names no line type, or names BYLAYER, gets the one its layer has in the layer
  // table.
  SetText(shape, F_LINETYPE, e->lineType.empty() || Same(e->lineType, "BYLAYER") ? info->lineType : e->lineType);
  SetText(shape, F_LAYER, e->layer);
  shape->pasRecord[F_WIDTH].d = e->width;
  SetText(shape, F_HANDLE, e->handle);
  // An extrusion other than (0, 0, 1) is kept as finished group lines, which the writer can put
  // into an entity as they stand.
  if (std::fabs(e->extrusion[0]) >= 1e-9 || std::fabs(e->extrusion[1]) >= 1e-9 ||
      std::fabs(e->extrusion[2] - 1) >= 1e-9) {
    char text[160];
    std::snprintf(text, sizeof text, "210\n%f\n220\n%f\n230\n%f\n", e->extrusion[0], e->extrusion[1], e->extrusion[2]);
    SetText(shape, F_SPECIAL, text);
  }
  int color = e->color;
  // 256 takes the layer's colour without its sign, so a layer with -3 gives 3. A negative colour
  // of the entity's own, or one above 255, becomes 255, and 7 becomes 0.
  if (color == 256) color = std::min(std::abs(info->color), 255);
  if (color < 0) color = 255;
  if (color > 255) color = 255;
  if (color == 7) color = 0;
  shape->pasRecord[F_COLOR].i = color;
  return color;
}

// Hands out the next attribute text of the INSERT in the first record as
// a text shape at the attribute's own position; after the last one the
// INSERT's block is entered and no shape is given.
int NextAttributeText(DXFFileInfo* file, GDBLayer_t* layer) {
  // Goes on from the follower after the last one handed out. While attribCursor is not zero,
  // ReadEntity comes back here and reads no groups, so record 0 still holds the INSERT.
  for (size_t i = file->attribCursor; i < file->entities.size(); i++) {
    const DXFEntity* a = file->entities[i].get();
    if (!a->held || !a->isAttrib) continue;
    file->attribCursor = i + 1;
    ResetShape(layer);
    file->noShape = false;
    const int color = SetStandardFields(layer, a);
    GDBShape* shape = Info(layer)->shape;
    // Replaces the ATTRIB that SetStandardFields stored, and does so before FindStyle looks at the
    // type.
    SetText(shape, F_TYPE, "MTEXT");
    // The attribute's position is already in the INSERT's frame: the
    // block's own transform is not applied to it.
    AddVertex(file, layer, a->points[0]);
    shape->pasRecord[F_ALIGNMENT].i = a->g72;
    shape->pasRecord[F_ATTRIBUTE].i = a->g70;
    SetText(shape, F_TEXT, a->text);
    shape->pasRecord[F_ANGLE].f = static_cast<float>(ToRadians(file, file->angleBase + a->g50, true));
    shape->pasRecord[F_HEIGHT].d = a->height;
    layer->nTextField = F_TEXT;
    layer->nAngleField = F_ANGLE;
    FindStyle(file, layer, a, "Vector - Text", S_TEXT, 5, true, color);
    return 1;
  }
  file->attribCursor = 0;
  file->noShape = true;
  // ENDBLK normally lets the attributes go. When the block cannot be entered no ENDBLK will
  // follow, so they are released here at once.
  if (!StartInsertion(file, file->entities[0].get())) ReleaseHeld(file);
  return 1;
}

// Fills the layer's current shape from the entity just read; 0 for the
// end of the ENTITIES section.
int ConvertEntity(DXFFileInfo* file, GDBLayer_t* layer) {
  DXFEntity* e = file->entities[0].get();
  file->noShape = true;
  if (Same(e->type, "ENDSEC") || Same(e->type, "EOF")) {
    if (!file->levels.empty()) {  // a block cut short: back to the INSERT
      EndInsertion(file);
      return 1;
    }
    file->marksComplete = file->layerEnd = true;
    return 0;
  }
  const bool inserting = !file->levels.empty();
  // Outside a block an entity counts only for its own layer. Inside one everything goes to the
  // layer being read, the INSERT's, whatever layer the block's entities name.
  if (!layer || (!inserting && strcasecmp(e->layer.c_str(), Info(layer)->name.c_str()) != 0)) return 1;
  DXFLayerInfo* info = Info(layer);
  ResetShape(layer);
  GDBShape* shape = info->shape;
  file->noShape = false;
  // The second round is for a type found through the CLASSES section: it is renamed to the type
  // ClassType gives and tried again. A name still unknown after that gives no shape, so the loop
  // cannot go on.
  for (int restarts = 0; restarts < 2; restarts++) {
    const int color = SetStandardFields(layer, e);
    const std::string& t = e->type;
    if (Same(t, "3DFACE")) {
      AddVertex(file, layer, e->points[0]);
      AddVertex(file, layer, e->points[1]);
      AddVertex(file, layer, e->points[2]);
      const GDBVertex& p3 = e->points[3];
      // A fourth corner at exactly (0, 0, 0) is taken as not given, and the face is then closed as
      // a triangle on its first corner.
      AddVertex(file, layer, p3.x == 0 && p3.y == 0 && p3.z == 0 ? e->points[0] : p3);
      shape->pasRecord[F_ATTRIBUTE].i = e->g70;
      FindStyle(file, layer, e, "Line - Solid", S_LINE, 4, false, color);
    } else if (Same(t, "ARC")) {
      ArcVertices(file, layer, e);
      FindStyle(file, layer, e, "Line - Solid", S_LINE, 5, false, color);
    } else if (Same(t, "ATTDEF")) {
      // A definition gives no shape. The scan at open collects it once for each pair of prompt and
      // tag, compared without regard to case, and DXFOpen turns the list into fields.
      file->noShape = true;
      if (file->collectAttDefs) {
        bool known = false;
        for (const DXFAttDef& d : file->attDefs)
          known = known || (Same(d.prompt, e->text3.c_str()) && Same(d.tag, e->name.c_str()));
        if (!known) file->attDefs.push_back({e->text3, e->name, e->g70});
      }
    } else if (Same(t, "CIRCLE")) {
      CircleVertices(file, layer, e);
      FindStyle(file, layer, e, "Line - Solid", S_LINE, 5, true, color);
    } else if (Same(t, "ELLIPSE")) {
      double angle = 0;
      EllipseVertices(file, layer, e, &angle);
      if (angle != 0) shape->pasRecord[F_ANGLE].f = static_cast<float>(angle);
      FindStyle(file, layer, e, "Line - Solid", S_LINE, 5, false, color);
    } else if (Same(t, "INSERT")) {
      file->noShape = true;
      ApplyAttributes(file, layer, e);
      // Its attribute texts come first, each a shape, then the block.
      file->attribCursor = 1;
      // Returns at once: attribute texts, if there are any, come out one per call, and after the
      // last the block is entered.
      return NextAttributeText(file, layer);
    } else if (Same(t, "ENDBLK")) {
      file->noShape = true;
      // The held attributes go before the reader jumps back, so the entity after the INSERT does
      // not take them for its own.
      ApplyAttributes(file, layer, e);
      EndInsertion(file);
      return 1;
    } else if (Same(t, "LINE")) {
      AddVertex(file, layer, e->points[0]);
      AddVertex(file, layer, e->points[1]);
      FindStyle(file, layer, e, "Line - Solid", S_LINE, 5, true, color);
    } else if (Same(t, "MLINE")) {
      if (!e->vertices.empty()) {
        AddVertex(file, layer, e->points[0]);
        for (const GDBVertex& v : e->vertices) AddVertex(file, layer, v);
        if (e->g71 == 3) AddVertex(file, layer, e->points[0]);
      }
      FindStyle(file, layer, e, "Line - Solid", S_LINE, 5, false, color);
    } else if (Same(t, "MTEXT") || Same(t, "TEXT")) {
      const bool mtext = Same(t, "MTEXT");
      AddVertex(file, layer, e->points[0]);
      const GDBVertex& d = e->points[1];
      // A direction given as a second point wins over group 50 in a multi-line text: (0, 1, 0)
      // gives a quarter turn.
      const double angle =
          mtext && !(d.x == 0 && d.y == 0 && d.z == 0) ? std::atan2(d.y, d.x) : ToRadians(file, e->g50, false);
      shape->pasRecord[F_ANGLE].f = static_cast<float>(angle);
      shape->pasRecord[F_ATTRIBUTE].i = e->g71;
      shape->pasRecord[F_ALIGNMENT].i = e->g72;
      SetText(shape, F_TEXT, mtext ? StripMText(e->text) : e->text);
      shape->pasRecord[F_HEIGHT].d = e->height;
      layer->nTextField = F_TEXT;
      layer->nAngleField = F_ANGLE;
      FindStyle(file, layer, e, "Vector - Text", S_TEXT, 5, true, color);
    } else if (Same(t, "POINT")) {
      AddVertex(file, layer, e->points[0]);
      // A point without a width gets 0.2 before FindStyle passes the width on as the symbol's
      // scale.
      if (e->width == 0) shape->pasRecord[F_WIDTH].d = 0.2;
      FindStyle(file, layer, e, "Point - Symbol", S_POINT, 4, true, color);
    } else if (Same(t, "POLYLINE") || Same(t, "LWPOLYLINE")) {
      PolylineVertices(file, layer);
      shape->pasRecord[F_ATTRIBUTE].i = e->g70;
      FindStyle(file, layer, e, "Line - Solid", S_LINE, 5, true, color);
    } else if (Same(t, "SHAPE") || Same(t, "SPLINE")) {
      file->noShape = true;
    } else if (Same(t, "SOLID")) {
      // The third and fourth corners of a SOLID are stored crosswise. Corners (0, 0), (1, 0), (0,
      // 1), (1, 1) taken as 0, 1, 3, 2, 0 run round the square and close it; WriteTypedEntity
      // swaps them back.
      for (int k : {0, 1, 3, 2, 0}) AddVertex(file, layer, e->points[k]);
      FindStyle(file, layer, e, "Polygon - Fill", S_FILL, 4, true, color);
    } else if (Same(t, "TRACE")) {
      for (int k = 0; k < 4; k++) AddVertex(file, layer, e->points[k]);
      FindStyle(file, layer, e, "Line - Solid", S_LINE, 5, false, color);
    } else if ((Same(t, "RAY") || Same(t, "XLINE")) && !file->scanning && file->extentsKnown) {
      // Clipping needs the drawing's box, so these lines are left out while the scan is still
      // running: there they fall to the last branch and give no shape.
      RayVertices(file, layer, e, Same(t, "RAY"));
      FindStyle(file, layer, e, "Line - Solid", S_LINE, 5, false, color);
    } else {
      const char* as = nullptr;
      for (const DXFClassDef& c : file->classes)
        if (Same(c.recordName, t.c_str())) {
          as = ClassType(c.className);
          break;
        }
      if (!as || restarts > 0) {
        file->noShape = true;
        return 1;
      }
      e->type = as;
      e->isInsert = Same(e->type, "INSERT");
      continue;
    }
    break;
  }
  ApplyAttributes(file, layer, e);
  return 1;
}

// Hands out the next record after *at that is neither held nor taken, and adds one when there is
// none. Held attributes keep their places, so the followers of an entity inside a block may lie
// beyond them.
DXFEntity* NextFollower(DXFFileInfo* file, size_t* at) {
  for (size_t i = *at + 1; i < file->entities.size(); i++)
    if (!file->entities[i]->held && !file->entities[i]->inUse) {
      *at = i;
      file->entities[i]->inUse = true;
      return file->entities[i].get();
    }
  file->entities.push_back(std::make_unique<DXFEntity>());
  *at = file->entities.size() - 1;
  DXFEntity* e = file->entities.back().get();
  ResetRecord(e, file);
  e->inUse = true;
  return e;
}

void UpdateLayerMarks(DXFFileInfo* file) {
  // Entities inside a block do not move the marks: their positions lie in the BLOCKS section, away
  // from the stretch of entities that the marks enclose.
  if (file->marksComplete || !file->levels.empty()) return;
  const DXFEntity* e = file->entities[0].get();
  if (Same(e->type, "ENDSEC")) return;
  const int n = LayerByName(file, e->layer);
  if (n < 0) return;
  DXFLayerInfo* info = Info(file->layers[n]);
  const std::string start = "Start_" + info->name, end = "End_" + info->name;
  if (!info->hasStartMark) {
    LSCCacheCopyMark(file->reader, "CURRENT_ENTITY_POSITION___", start.c_str());
    info->hasStartMark = true;
  }
  int64_t old = 0, next = 0;
  // The end mark only ever moves forward. Reading an early entity again, after the layer has been
  // seen further on, must not shorten the layer's stretch.
  if (!LSCCacheMarkPosition(file->reader, end.c_str(), &old) ||
      (LSCCacheMarkPosition(file->reader, "NEXT_ENTITY_POSITION___", &next) && old < next))
    LSCCacheCopyMark(file->reader, "NEXT_ENTITY_POSITION___", end.c_str());
}

// Reads the entity at the current group with its followers; 0 at the end
// of the entities, of the file or of the layer's entities.
int ReadEntityGroups(DXFFileInfo* file, GDBLayer_t* layer) {
  // Clears the records of the previous entity but not the held ones, and those also stay in use.
  for (auto& e : file->entities) {
    ResetRecord(e.get(), file);
    if (!e->held) e->inUse = false;
  }
  file->entities[0]->inUse = true;
  if (!file->group) return 0;
  LSCCacheSetMark(file->reader, "CURRENT_ENTITY_POSITION___");
  // After the scan a layer is read only up to its End_ mark, not to the end of the section. Block
  // contents lie earlier in the file than the entities, so they pass this test.
  if (file->marksComplete && layer) {
    const std::string end = "End_" + Info(layer)->name;
    if (!LSCCacheMarkBefore(file->reader, end.c_str(), "CURRENT_ENTITY_POSITION___")) {
      file->layerEnd = true;
      return 0;
    }
  }
  file->entityReads++;
  size_t at = 0;
  DXFEntity* record = file->entities[0].get();
  for (;;) {
    Store(record, file->group);
    if (!Next(file)) break;
    // Group 0 starts a new record. VERTEX, SEQEND and ATTRIB belong to the entity being read and
    // get a follower each; anything else is the next entity and ends this one.
    if (file->group->code == 0) {
      if (ValueIs(file->group, "VERTEX") || ValueIs(file->group, "SEQEND") || ValueIs(file->group, "ATTRIB")) {
        record = NextFollower(file, &at);
        continue;
      }
      break;
    }
  }
  // The next entity's first group is current now, so this mark is where reading resumes.
  // StartInsertion copies it as the return place and UpdateLayerMarks as the layer's end.
  LSCCacheSetMark(file->reader, "NEXT_ENTITY_POSITION___");
  UpdateLayerMarks(file);
  return 1;
}

int ReadEntity(DXFFileInfo* file, GDBLayer_t* layer) {
  // Attribute texts that are still pending come before the file is read any further.
  if (file->attribCursor) return NextAttributeText(file, layer);
  if (!ReadEntityGroups(file, layer)) return 0;
  return ConvertEntity(file, layer);
}

// ---- the scan ----

void Scan(DXFFileInfo* file) {
  if (!file->entitiesScanned) return;
  file->scanning = true;
  LSCCacheSeekMark(file->reader, "ENTITIES");
  Next(file);
  file->positioned = -1;
  int entities = 0;
  for (;;) {
    const bool attributeText = file->attribCursor != 0;
    // No layer is passed, so the reading does not stop at an End_ mark. Pending attribute texts
    // take no new groups, and record 0 is still their INSERT.
    if (!attributeText && !ReadEntityGroups(file, nullptr)) break;
    entities++;
    const DXFEntity* e = file->entities[0].get();
    if (Same(e->type, "ENDSEC") && file->levels.empty()) {
      file->marksComplete = file->layerEnd = true;
      break;
    }
    const bool inserting = !file->levels.empty();
    // Shapes from a block count for the layer of the outermost INSERT, the same layer that
    // DXFGetNextShapeId will find them under.
    int n = inserting && file->insertLayer >= 0 ? file->insertLayer : LayerByName(file, e->layer);
    if (n < 0) {
      NewNamedLayer(file, e->layer);
      n = static_cast<int>(file->layers.size()) - 1;
      // A layer the table does not declare is found again by its marks
      // like any other: they were passed over while it did not exist.
      UpdateLayerMarks(file);
    }
    GDBLayer_t* layer = file->layers[n];
    DXFLayerInfo* info = Info(layer);
    int64_t entityStart = 0;
    LSCCacheMarkPosition(file->reader, "CURRENT_ENTITY_POSITION___", &entityStart);
    // Runs only outside blocks, so a nested INSERT does not change the layer. While attribute
    // texts are pending the INSERT is still record 0, and the value cleared below is set again
    // each time.
    if (!inserting && e->isInsert) file->insertLayer = n;
    if (attributeText)
      NextAttributeText(file, layer);
    else
      ConvertEntity(file, layer);
    if (file->levels.empty()) file->insertLayer = -1;
    // The texts of one INSERT all start where it starts: they are found
    // again by reading in order.
    if (inserting || attributeText || file->attribCursor) {
      // A single start position cannot lead to one of several shapes from the same INSERT, so the
      // whole layer loses its index and is read in sequence.
      info->hasIndex = false;
      info->index.clear();
    }
    if (!file->noShape) {
      info->shapeCount++;
      const GDBShape* s = info->shape;
      // One vertex counts as a point, and a line whose ends meet counts as a polygon.
      if (s->nVertices == 1)
        info->points++;
      else if (s->nVertices >= 2 && LSCVertexEqual(&s->pasVertices[0], &s->pasVertices[s->nVertices - 1]))
        info->polygons++;
      else if (s->nVertices >= 2)
        info->lines++;
      // Added only together with a counted shape, which keeps the entry number equal to the shape
      // id.
      if (info->hasIndex) info->index.push_back(entityStart);
    }
  }
  for (GDBLayer_t* layer : file->layers) {
    DXFLayerInfo* info = Info(layer);
    _GDBSetNumShapes(layer, info->shapeCount);
    GDBSetNumOfShapesByType(layer, info->points, info->lines, info->polygons);
  }
  Debug("  %d entities", entities);
  file->noShape = false;
  file->scanning = false;
  // Leaves the reader on the first entity with no layer positioned, so the first real request
  // starts its layer properly.
  GoTo(file, "ENTITIES");
  file->positioned = -1;
}

// ---- opening and closing ----

void ReleaseCreated(DXFFileInfo* file);

void Release(DXFFileInfo* file) {
  // Temporary files are closed and deleted first. For a file opened for reading there are none,
  // and the call does nothing.
  ReleaseCreated(file);
  for (GDBLayer_t* layer : file->layers) FreeLayer(layer);
  file->layers.clear();
  if (file->reader) {
    LSCCacheClose(file->reader);
    LSCCacheFree(file->reader);
  }
  DestroyStringList(file->kept);
  // Only a list set through DXFSetRst is the file's own; the one taken from the schema is left to
  // the schema.
  if (file->ownStyles) GDBDestroyStyleList(file->styles);
  if (file->schema && GDBGetSchemaHooks().FreeSchema) GDBGetSchemaHooks().FreeSchema(file->schema);
  if (file->handle) {
    // The raw engine's close is trapped, so an error there does not keep the handle and the file
    // record from being freed.
    IMPTrapHere([&] {
      if (RawPromote(file->handle)) RawClose(file->handle);
    });
    fpDealloc(file->handle);
  }
  delete file;
}

// The directory ends in a slash, or is empty when the path had none, and then the name is relative
// to the current directory.
std::string SchemaPath(const DXFFileInfo* file) { return file->directory + "default.sma"; }

// ---- writing ----

constexpr size_t kEntityFlushSize = 1 << 20;
// The handle counter of a new file; the first handle written is one more.
constexpr int64_t kFirstHandle = 43681;
// Entity forms that name vertices by group codes 10 to 19 hold this many.
constexpr int kMaxCodedVertices = 10;
constexpr size_t kTextPiece = 250;
// Longer layer names are more than drawing programs take.
constexpr size_t kMaxLayerName = 255;

void Put(DXFFileInfo* file, const char* text) { file->entityText += text; }
void Put(DXFFileInfo* file, const std::string& text) { file->entityText += text; }

void Emit(DXFFileInfo* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Emit(DXFFileInfo* file, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buffer) {
    file->entityText.append(buffer, static_cast<size_t>(n));
    return;
  }
  // The first attempt told how long the text is, so this buffer fits exactly. The argument list
  // has to be started again because vsnprintf has used it up.
  std::vector<char> big(static_cast<size_t>(n) + 1);
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  file->entityText.append(big.data(), static_cast<size_t>(n));
}

void WriteOut(FILE* fp, const std::string& text) {
  // A short write raises an error, so a full disk does not pass for a finished drawing.
  if (!text.empty() &&
      DKFWrite(text.data(), 1, static_cast<int64_t>(text.size()), fp) != static_cast<int64_t>(text.size()))
    IMPError(11, IMP_ERROR, NLSLookup("@DXFUnableToWrite_EXP_:Unable to write `%s'.\n"), fp2name(fp));
}

// The pending entities go to the temporary entity file.
void FlushEntities(DXFFileInfo* file) {
  WriteOut(file->entityFile, file->entityText);
  file->entityText.clear();
}

bool IsCreated(const DXFFileInfo* file) { return file->mode == "wt"; }

long long NextHandle(DXFFileInfo* file) { return ++file->handleCounter; }

// The reverse of ToRadians. The flip is done in radians before the units are applied: with
// clockwise angles and degrees, pi / 6 becomes 11 pi / 6 and is written as 330.
double DXFRadiansToAngle(const DXFFileInfo* file, double angle, bool flip) {
  if (flip && file->clockwise) angle = kTwoPi - angle;
  if (file->angleUnits <= 1) return angle * 180.0 / M_PI;
  if (file->angleUnits == 2) return angle * 200.0 / M_PI;
  return angle;
}

// Line feeds become the paragraph code of multi-line texts; a carriage
// return before one goes with it.
std::string DXFTextToMText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // A carriage return and line feed together give a single \P, because the return adds nothing
  // when a line feed follows it. A carriage return alone gives one of its own.
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\n')
      out += "\\P";
    else if (text[i] == '\r')
      out += i + 1 < text.size() && text[i + 1] == '\n' ? "" : "\\P";
    else
      out += text[i];
  }
  return out;
}

// A one-line text takes blanks for its line ends: a line end inside a
// value would end the group.
std::string OneLine(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

// A text of any length: pieces of 250 characters in group 3, the last
// piece in group 1, which is how readers put them together again.
void WriteLongText(DXFFileInfo* file, const char* text) {
  const std::string t = DXFTextToMText(text ? text : "");
  if (t.empty()) return;
  size_t at = 0;
  // A text of 600 characters goes out as 250 and 250 in group 3 and 100 in group 1. One of exactly
  // 250 goes wholly into group 1, since the loop wants more than a piece left over.
  for (; t.size() - at > kTextPiece; at += kTextPiece) {
    Put(file, "  3\n");
    file->entityText.append(t, at, kTextPiece);
    Put(file, "\n");
  }
  Put(file, "  1\n");
  file->entityText.append(t, at, std::string::npos);
  Put(file, "\n");
}

void Head(DXFFileInfo* file, const char* type, const std::string& layer) {
  Emit(file, "  0\n%s\n  8\n", type);
  Put(file, layer);
  Put(file, "\n");
}

void Marker(DXFFileInfo* file, const char* name) {
  Put(file, "100\n");
  Put(file, name);
  Put(file, "\n");
}

void Colour(DXFFileInfo* file, int colour) {
  // 256 is what ResetRecord assumes when an entity has no colour group, so leaving it out reads
  // back the same.
  if (colour != 256) Emit(file, "  62\n%d\n", colour);
}

void Handle(DXFFileInfo* file) { Emit(file, "  5\n%lld\n", NextHandle(file)); }

void Thickness(DXFFileInfo* file, double width) {
  if (std::fabs(width) >= 1e-9) Emit(file, " 39\n%f\n", width);
}

// Vertices as the numbered point groups 1i, in the given order.
void CodedVertices(DXFFileInfo* file, const GDBVertex* v, const std::vector<int>& order) {
  // `order` names the vertices to write and their place gives the second digit of the code: the
  // third one gets 12, 22 and 32. An eleventh would turn into 110, which is why callers stay
  // within kMaxCodedVertices.
  for (size_t i = 0; i < order.size(); i++) {
    const GDBVertex& p = v[order[i]];
    const int k = static_cast<int>(i);
    Emit(file, "  1%d\n%f\n  2%d\n%f\n  3%d\n%f\n", k, p.x, k, p.y, k, p.z);
  }
}

std::vector<int> FirstVertices(int count) {
  std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; i++) order[static_cast<size_t>(i)] = i;
  return order;
}

// The values of one ring's shape that the entity forms use.
struct EntityValues {
  int colour = 256;
  double angle = 0, width = 0, height = 0;
  int alignment = 0, attribute = 0;
  const char* text = nullptr;
  const char* special = nullptr;
};

// The 3-D polyline form; `full` adds colour, special text, widths and the
// handle of the end record, which shapes of other layers go without.
void WritePolyline(DXFFileInfo* file, const std::string& layer, const GDBShape* ring, const EntityValues& e,
                   bool full) {
  const int n = ring->nVertices;
  // Leaves before a handle is taken, so a ring too short for a line writes nothing and uses up no
  // number.
  if (n < 2) return;
  Emit(file, "  0\nPOLYLINE\n  5\n%lld\n", NextHandle(file));
  Marker(file, "AcDbEntity");
  Put(file, "  8\n");
  Put(file, layer);
  Put(file, "\n");
  Marker(file, "AcDb3dPolyline");
  if (full) Colour(file, e.colour);
  Put(file, " 66\n  1\n 10\n0.0\n20\n0.0\n30\n0.0\n");
  if (full && e.special) Put(file, e.special);
  Put(file, " 70\n8\n");
  // Each vertex is a record of its own and SEQEND closes the row. The reader takes both as
  // followers of the POLYLINE, as ReadEntityGroups does.
  for (int i = 0; i < n; i++) {
    const GDBVertex& p = ring->pasVertices[i];
    Put(file, "  0\nVERTEX\n");
    Handle(file);
    Marker(file, "AcDbEntity");
    Put(file, "  8\n");
    Put(file, layer);
    Put(file, "\n");
    Marker(file, "AcDbVertex");
    Marker(file, "AcDb3dPolylineVertex");
    Emit(file, " 10\n%f\n 20\n%f\n 30\n%f\n 70\n     32\n", p.x, p.y, p.z);
    if (full && std::fabs(e.width) >= 1e-9) Emit(file, " 40\n%f\n 41\n%f\n", e.width, e.width);
  }
  Put(file, "  0\nSEQEND\n");
  if (full) Handle(file);
  Marker(file, "AcDbEntity");
  Put(file, "  8\n");
  Put(file, layer);
  Put(file, "\n");
}

struct Box {
  // Starts inside out, so the first vertex sets all four sides.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};
Box RingBox(const GDBShape* ring) {
  Box b;
  for (int i = 0; i < ring->nVertices; i++) {
    const GDBVertex& p = ring->pasVertices[i];
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// The centre of the circle through the first, middle and last vertices;
// false when a chord is horizontal or the bisectors are parallel.
bool ArcCentre(const GDBShape* ring, double* cx, double* cy) {
  const GDBVertex& a = ring->pasVertices[0];
  const GDBVertex& b = ring->pasVertices[ring->nVertices / 2];
  const GDBVertex& c = ring->pasVertices[ring->nVertices - 1];
  if (b.y == a.y || c.y == b.y) return false;
  // s1 and s2 are the slopes of the perpendicular bisectors of the two chords, and t1 and t2 below
  // are their intercepts. For (1, 0), (0, 1), (-1, 0) the slopes are 1 and -1 and both intercepts
  // are 0, so the bisectors meet at the centre (0, 0).
  const double s1 = b.x != a.x ? -(b.x - a.x) / (b.y - a.y) : 0;
  const double s2 = c.x != b.x ? -(c.x - b.x) / (c.y - b.y) : 0;
  if (s1 == s2) return false;
  const double t1 = (a.y + b.y) / 2 - s1 * (a.x + b.x) / 2;
  const double t2 = (b.y + c.y) / 2 - s2 * (b.x + c.x) / 2;
  *cx = (t2 - t1) / (s1 - s2);
  *cy = (s1 * t2 - s2 * t1) / (s1 - s2);
  return std::isfinite(*cx) && std::isfinite(*cy);
}

double ArcAngle(const DXFFileInfo* file, double dy, double dx) {
  double a = DXFRadiansToAngle(file, std::atan2(dy, dx) + file->angleBase, true);
  // In degrees with a zero base, atan2 gives values down to -180; -90 is written as 270.
  if (file->angleBase == 0 && a < 0) a += 360;
  return a;
}

void WriteEllipse(DXFFileInfo* file, const GDBShape* ring) {
  const Box b = RingBox(ring);
  const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
  const int n = ring->nVertices;
  auto distance = [&](int i) { return std::hypot(ring->pasVertices[i].x - cx, ring->pasVertices[i].y - cy); };
  int major = -1, minor = -1;
  const bool rising = n > 1 && distance(1) > distance(0);
  // Looks for the first turning point of the distance from the centre. If the distance grows from
  // the start, that is the major axis end and vertex 0 serves as the minor one; if it shrinks, the
  // other way round. EllipseVertices starts its outline on the minor axis, which fits the first
  // case.
  for (int i = 0; i + 1 < n && major < 0 && minor < 0; i++) {
    if (rising && distance(i + 1) < distance(i)) major = i;
    if (!rising && distance(i + 1) > distance(i)) minor = i;
  }
  major = std::max(major, 0);
  minor = std::max(minor, 0);
  // A ring without extent gives a ratio of 0 and no division by zero.
  const double ratio = distance(major) > 0 ? distance(minor) / distance(major) : 0;
  const GDBVertex& m = ring->pasVertices[major];
  Emit(file, " 10\n%f\n 20\n%f\n 30\n%f\n", cx, cy, 0.0);
  // The axis end goes out relative to the centre, which is how EllipseVertices reads it back.
  Emit(file, " 11\n%f\n 21\n%f\n 31\n%f\n", m.x - cx, m.y - cy, m.z);
  Emit(file, " 40\n%f\n 41\n%f\n 42\n%f\n", ratio, 0.0, kTwoPi);
}

// One ring of a layer that has an "EntityType" field, as the entity its
// value names.
void WriteTypedEntity(DXFFileInfo* file, const std::string& layer, const std::string& type, const GDBShape* ring,
                      const EntityValues& e) {
  const int n = ring->nVertices;
  const GDBVertex* v = ring->pasVertices;
  const double angle = DXFRadiansToAngle(file, e.angle + file->angleBase, true);
  const bool closed = n > 1 && LSCVertexEqual(&v[0], &v[n - 1]);
  auto is = [&](const char* name) { return Same(type, name); };
  auto tail = [&] {
    Colour(file, e.colour);
    Handle(file);
  };
  if (is("CIRCLE")) {
    const Box b = RingBox(ring);
    const double w = b.x1 - b.x0, h = b.y1 - b.y0;
    Head(file, "CIRCLE", layer);
    Marker(file, "AcDbEntity");
    Marker(file, "AcDbCircle");
    Thickness(file, e.width);
    // The centre is the middle of the ring's box and the radius half its longer side, so no single
    // vertex decides the circle.
    Emit(file, "  10\n%f\n  20\n%f\n  30\n%f\n  40\n%f\n", (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, v[0].z,
         (h >= w + 1e-9 ? h : w) / 2);
    if (e.special) Put(file, e.special);
    tail();
  } else if (is("ELLIPSE")) {
    Head(file, "ELLIPSE", layer);
    Marker(file, "AcDbEntity");
    Marker(file, "AcDbEllipse");
    WriteEllipse(file, ring);
    tail();
  } else if ((is("3DFACE") || is("TRACE")) && (closed ? n - 1 : n) <= kMaxCodedVertices) {
    // Only a closing vertex that repeats the first is left out.
    const bool face = is("3DFACE");
    Head(file, face ? "3DFACE" : "TRACE", layer);
    Marker(file, "AcDbEntity");
    Marker(file, face ? "AcDbFace" : "AcDbTrace");
    // A closed ring of 5 vertices goes out as 4 corners. The limit in the condition above counts
    // corners in the same way.
    CodedVertices(file, v, FirstVertices(closed ? n - 1 : n));
    if (e.attribute != 0) Emit(file, " 70\n%d\n", e.attribute);
    tail();
  } else if (is("ARCTTT")) {
    if (n < 4) return;
    double cx, cy;
    // When no centre can be found, the ring still goes out, as a polyline through its vertices.
    if (!ArcCentre(ring, &cx, &cy)) {
      WritePolyline(file, layer, ring, e, true);
      return;
    }
    Head(file, "ARC", layer);
    Marker(file, "AcDbEntity");
    Marker(file, "AcDbCircle");
    Thickness(file, e.width);
    Emit(file, " 10\n%f\n 20\n%f\n 30\n%f\n", cx, cy, 0.0);
    Emit(file, " 40\n%f\n", std::hypot(v[0].x - cx, v[0].y - cy));
    Marker(file, "AcDbArc");
    Emit(file, " 50\n%f\n", ArcAngle(file, v[0].y - cy, v[0].x - cx));
    Emit(file, " 51\n%f\n", ArcAngle(file, v[n - 1].y - cy, v[n - 1].x - cx));
    tail();
  } else if (is("ATTDEF")) {
    Head(file, "ATTDEF", layer);
    Marker(file, "AcDbEntity");
    Marker(file, "AcDbText");
    Emit(file, " 50\n%f\n 39\n%f\n 40\n%f\n", angle, e.width, e.height);
    if (e.alignment != 0) Emit(file, "  72\n%d\n", e.alignment);
    const std::string text = OneLine(e.text);
    Put(file, "  1\n");
    // An empty text is written as two blanks, so that group 1 is there with a value.
    Put(file, text.empty() ? std::string("  ") : text);
    Put(file, "\n");
    Emit(file, " 10\n%f\n 20\n%f\n 30\n%f\n", v[0].x, v[0].y, v[0].z);
    Put(file, "  3\n\n  2\n\n");
    Emit(file, "  70\n%d\n", e.attribute);
    tail();
  } else if (is("MTEXT") && n <= kMaxCodedVertices) {
    Head(file, "MTEXT", layer);
    Marker(file, "AcDbEntity");
    Marker(file, "AcDbMText");
    Emit(file, " 71\n%d\n  72\n%d\n 40\n%f\n 50\n%f\n", e.attribute, e.alignment, e.height, angle);
    CodedVertices(file, v, FirstVertices(n));
    WriteLongText(file, e.text);
    tail();
  } else if (is("SOLID") && n - 1 <= kMaxCodedVertices) {
    // Needs four corners and the closing vertex; a shorter ring writes nothing.
    if (n <= 4) return;
    Head(file, "SOLID", layer);
    Marker(file, "AcDbEntity");
    Marker(file, "AcDbTrace");
    Thickness(file, e.width);
    std::vector<int> order = FirstVertices(n - 1);
    // Undoes the order that ConvertEntity drew the corners in. A ring holding the corners 0, 1, 3,
    // 2, 0 is written as 0, 1, 2, 3.
    std::swap(order[2], order[3]);
    CodedVertices(file, v, order);
    tail();
  } else if (is("TEXT")) {
    Head(file, "TEXT", layer);
    Marker(file, "AcDbEntity");
    Marker(file, "AcDbText");
    Emit(file, " 50\n%f\n 39\n%f\n 40\n%f\n  72\n%d\n  71\n%d\n", angle, e.width, e.height, e.alignment, e.attribute);
    const std::string text = OneLine(e.text);
    if (!text.empty()) {
      Put(file, "  1\n");
      Put(file, text);
      Put(file, "\n");
    }
    Emit(file, " 10\n%f\n 20\n%f\n 30\n%f\n", v[0].x, v[0].y, v[0].z);
    tail();
  } else if ((is("POINT") || is("LINE")) && n <= kMaxCodedVertices) {
    Head(file, is("POINT") ? "POINT" : "LINE", layer);
    Marker(file, "AcDbPoint");
    Marker(file, "AcDbLine");
    Thickness(file, e.width);
    CodedVertices(file, v, FirstVertices(n));
    tail();
  } else if (is("LWPOLYLINE")) {
    Emit(file, "  0\nLWPOLYLINE\n  5\n%lld\n", NextHandle(file));
    Marker(file, "AcDbEntity");
    Put(file, "  8\n");
    Put(file, layer);
    Put(file, "\n");
    Marker(file, "AcDbPolyline");
    // A closed polyline repeats no vertex: readers close it themselves.
    const int count = closed && (e.attribute & 1) ? n - 1 : n;
    Emit(file, "90\n   %d\n", count);
    Colour(file, e.colour);
    if (e.attribute != 0) Emit(file, "  70\n%d\n", e.attribute);
    // The vertices of this form have only x and y, so the first vertex's z stands for the whole
    // line. It comes before them because Store gives a vertex the height it has read so far.
    Emit(file, " 38\n%f\n", v[0].z);
    for (int i = 0; i < count; i++) Emit(file, " 10\n%f\n20\n%f\n", v[i].x, v[i].y);
    if (e.special) Put(file, e.special);
  } else {
    // Every other type, and rings with more vertices than their form can
    // number, go out as 3-D polylines.
    WritePolyline(file, layer, ring, e, true);
  }
}

double NumberIn(const GDBLayer_t* layer, const GDBShape* s, int field, double missing) {
  // A missing field, a shape without a record, a null text, a type that holds no number and a
  // value that is not finite all answer `missing`, so no caller has to check for them.
  if (field < 0 || field >= layer->nFields || !s->pasRecord) return missing;
  const GDBField& v = s->pasRecord[field];
  double d = missing;
  switch (layer->pasFieldDefn[field].nType) {
    case GDB_FIELD_FLOAT:
      d = v.f;
      break;
    case GDB_FIELD_DOUBLE:
      d = v.d;
      break;
    case GDB_FIELD_INTEGER:
      d = v.i;
      break;
    case GDB_FIELD_STRING:
      d = v.s ? std::atof(v.s) : missing;
      break;
    default:
      break;
  }
  return std::isfinite(d) ? d : missing;
}

int IntegerIn(const GDBLayer_t* layer, const GDBShape* s, int field, int missing) {
  const double d = NumberIn(layer, s, field, missing);
  // Clamped before the cast, because converting a double outside the range of int is undefined in
  // C++.
  return static_cast<int>(std::clamp(d, -2147483647.0, 2147483647.0));
}

// The text still belongs to the shape's record and is good only as long as that record is.
const char* TextIn(const GDBLayer_t* layer, const GDBShape* s, int field) {
  if (field < 0 || field >= layer->nFields || !s->pasRecord || layer->pasFieldDefn[field].nType != GDB_FIELD_STRING)
    return nullptr;
  return s->pasRecord[field].s;
}

const WriteFields& FieldsOf(GDBLayer_t* layer) {
  WriteFields& f = Info(layer)->fields;
  // A new number of fields is the sign to look the names up again, so writing many rings costs one
  // lookup. A field the layer lacks gets a negative index, which NumberIn and TextIn answer as
  // missing.
  if (f.count == layer->nFields) return f;
  f.count = layer->nFields;
  f.type = GDBGetFieldIndex(layer, "EntityType");
  f.colour = GDBGetFieldIndex(layer, "Color");
  f.angle = GDBGetFieldIndex(layer, "Angle");
  f.width = GDBGetFieldIndex(layer, "Width");
  f.height = GDBGetFieldIndex(layer, "Height");
  f.alignment = GDBGetFieldIndex(layer, "Alignment");
  f.text = GDBGetFieldIndex(layer, "TextString");
  f.attribute = GDBGetFieldIndex(layer, "ShapeAttribute");
  f.special = GDBGetFieldIndex(layer, "SpecialInfo");
  return f;
}

// One ring of a shape as one entity.
void DXFWriteShape(DXFFileInfo* file, GDBLayer_t* layer, int, const GDBShape* ring) {
  const int n = ring->nVertices;
  if (n <= 0 || !ring->pasVertices) return;
  DXFLayerInfo* info = Info(layer);
  // A layer without a representation code field (or a text field) has
  // none: the shape id does not stand in for either.
  const int repField = layer->nREPCodeField;
  const int rep = repField >= 0 ? IntegerIn(layer, ring, repField, -1) : -1;
  for (int i = 0; i < n; i++) {
    const GDBVertex& p = ring->pasVertices[i];
    // The layer's box grows with each ring as it is written. DXFWriteFile later merges the boxes
    // of all layers into the header's extents.
    layer->sExtentMin = {std::min(layer->sExtentMin.x, p.x), std::min(layer->sExtentMin.y, p.y),
                         std::min(layer->sExtentMin.z, p.z)};
    layer->sExtentMax = {std::max(layer->sExtentMax.x, p.x), std::max(layer->sExtentMax.y, p.y),
                         std::max(layer->sExtentMax.z, p.z)};
  }
  const WriteFields& f = FieldsOf(layer);
  EntityValues e;
  // An "EntityType" field decides the path: with it each ring names its own entity form. Without
  // it the form follows from the schema's primitive, the text and the number of vertices.
  if (f.type >= 0) {
    e.colour = std::abs(IntegerIn(layer, ring, f.colour, 256));
    e.angle = NumberIn(layer, ring, f.angle, 0);
    e.width = NumberIn(layer, ring, f.width, 0);
    e.height = NumberIn(layer, ring, f.height, 0);
    e.alignment = IntegerIn(layer, ring, f.alignment, 0);
    e.attribute = IntegerIn(layer, ring, f.attribute, 0);
    e.text = TextIn(layer, ring, f.text);
    e.special = TextIn(layer, ring, f.special);
    const char* type = TextIn(layer, ring, f.type);
    WriteTypedEntity(file, info->name, type ? type : "", ring, e);
    return;
  }
  const GDBSchemaHooks& hooks = GDBGetSchemaHooks();
  const char* primitive =
      rep >= 0 && file->schema && hooks.SchemaPrimitive ? hooks.SchemaPrimitive(file->schema, rep) : nullptr;
  const char* text = layer->nTextField >= 0 ? TextIn(layer, ring, layer->nTextField) : nullptr;
  // Either sign is enough: the schema calls the code a text, or the layer's text field holds
  // something. Such a ring becomes an MTEXT unless it has more vertices than coded groups can
  // number.
  const bool isText = (primitive && std::strcmp(primitive, "Vector - Text") == 0) || (text && *text);
  if (isText && n <= kMaxCodedVertices) {
    Head(file, "MTEXT", info->name);
    Marker(file, "AcDbEntity");
    Marker(file, "AcDbMText");
    Emit(file, " 71\n%d\n  72\n%d\n 40\n%f\n 50\n%f\n", 0, 0, 0.0, 0.0);
    CodedVertices(file, ring->pasVertices, FirstVertices(n));
    WriteLongText(file, text);
    Handle(file);
  } else if (n == 1) {
    Head(file, "POINT", info->name);
    Marker(file, "AcDbPoint");
    const GDBVertex& p = ring->pasVertices[0];
    Emit(file, "  10\n%f\n  20\n%f\n  30\n%f\n", p.x, p.y, p.z);
    Handle(file);
  } else {
    // `e` still holds its defaults here, and the short form leaves out colour, special text and
    // widths.
    WritePolyline(file, info->name, ring, e, false);
  }
}

// The name a created layer is written under: cut at its first ".",
// upper-cased, blanks and control characters as "_", and numbered by its
// position when another layer of the file has that name already.
std::string CreatedLayerName(const DXFFileInfo* file, const char* given) {
  // The position the layer is about to get, so this must run before the layer is added. "my
  // roads.shp" becomes "MY_ROADS"; as the second layer, with that name taken, it becomes
  // "MY_ROADS_2".
  const int position = static_cast<int>(file->layers.size()) + 1;
  std::string name = given ? given : "";
  name = name.substr(0, name.find('.'));
  if (name.size() > kMaxLayerName) name.resize(kMaxLayerName);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == ' ' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  }
  if (name.empty()) return "LAYER_" + std::to_string(position);
  if (LayerByName(file, name) < 0) return name;
  // Counts on from the position until a number is free, since a name such as "MY_ROADS_2" may
  // itself have been given.
  for (int k = position;; k++) {
    const std::string numbered = name + "_" + std::to_string(k);
    if (LayerByName(file, numbered) < 0) return numbered;
  }
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  // The search goes on behind the text just put in, so a layer name that contains the place holder
  // is not replaced again without end.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The whole file, written at close from the kept texts, the layers and the
// entities gathered in the temporary file.
void DXFWriteFile(DXFFileInfo* file) {
  if (file->layers.empty() || !file->output) return;
  for (GDBLayer_t* layer : file->layers) {
    const GDBVertex& lo = layer->sExtentMin;
    const GDBVertex& hi = layer->sExtentMax;
    const double l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int k = 0; k < 3; k++) {
      file->extMin[k] = std::min(file->extMin[k], l[k]);
      file->extMax[k] = std::max(file->extMax[k], h[k]);
    }
  }
  file->extentsKnown = true;
  // The waiting entities must reach their file first, because from here on the same buffer gathers
  // the header and the tables.
  FlushEntities(file);
  const char* kept;
  // Sets `kept` as well as returning it, so the condition of an `if` also fetches the text that
  // its body writes.
  auto keep = [&](const char* key) { return kept = FetchAuxEntry(file->kept, key); };
  std::string& out = file->entityText;
  auto put = [&](const std::string& text) { out += text; };
  Emit(file, "999\nCreated with ZYQ GDB :%s\n", "DXF writer 1.0");
  put("  0\nSECTION\n  2\nHEADER\n");
  Emit(file, "  9\n$EXTMAX\n 10\n%f\n 20\n%f\n 30\n%f\n", file->extMax[0], file->extMax[1], file->extMax[2]);
  Emit(file, "  9\n$EXTMIN\n 10\n%f\n 20\n%f\n 30\n%f\n", file->extMin[0], file->extMin[1], file->extMin[2]);
  if (keep("DXF_HEADER")) put(kept);
  put("  0\nENDSEC\n");
  put("  0\nSECTION\n  2\nTABLES\n");
  // This text gets its ENDTAB here, while the line type table was kept together with its own.
  if (keep("DXF_VPORT")) put(std::string(kept) + "  0\nENDTAB\n");
  if (keep("DXF_L_TYPE")) put(kept);
  put("  0\nTABLE\n  2\nLAYER\n");
  // A kept layer table text stands in for the table's opening groups; without one a count and a
  // handle are written.
  if (keep("DXF_LAYER")) {
    put(kept);
  } else {
    Emit(file, "  70\n%d\n", static_cast<int>(file->layers.size()));
    Emit(file, "  5\n%lld\n100\nAcDbSymbolTable\n", NextHandle(file));
  }
  const std::string record = "100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n";
  const std::string plain = " 70\n    0\n 62\n     7\n  6\nCONTINUOUS\n";
  if (!file->layerZero) {
    put("  0\nLAYER\n");
    Handle(file);
    put(record + "2\n0\n" + plain);
  }
  for (GDBLayer_t* layer : file->layers) {
    const DXFLayerInfo* info = Info(layer);
    // The handle goes in front of the template, which ReadLayerTable stored without one.
    Emit(file, "  0\nLAYER\n  5\n%lld\n", NextHandle(file));
    // The template is put together by replacing its place holder, never
    // used as a format.
    if (const char* templ = FetchAuxEntry(info->kept, "DXF_LAYER"))
      put(Replaced(templ, "%s", info->name));
    else
      put(record + "2\n" + info->name + "\n" + plain);
  }
  put("  0\nENDTAB\n");
  if (keep("DXF_STYLE")) put(std::string(kept) + "  0\nENDTAB\n");
  if (keep("DXF_OTHER_TABLE")) put(kept);
  put("  0\nENDSEC\n");
  if (keep("DXF_BLOCKS")) put("  0\nSECTION\n2\nBLOCKS\n" + std::string(kept) + "  0\nENDSEC\n");
  WriteOut(file->output, out);
  out.clear();
  FILE* entities = file->entityFile;
  // Cleared before the close, so that an error raised by it does not lead ReleaseCreated to close
  // the same file twice.
  file->entityFile = nullptr;
  if (DKClose(entities) != 0)
    IMPError(11, IMP_ERROR, NLSLookup("@DXFUnableToWrite_EXP_:Unable to write `%s'.\n"), file->entityPath.c_str());
  FILE* in = DKOpen(file->entityPath.c_str(), DXF_FORMAT, "rt");
  if (!in) IMPError(11, IMP_ERROR, NLSLookup("@DXFUnableToRead_EXP_:Unable to read `%s'.\n"), file->entityPath.c_str());
  DKCloser closeIn(in);
  std::vector<char> block(kEntityFlushSize);
  // Copies the entity file behind the tables in blocks of a megabyte. It opens with the start of
  // the ENTITIES section, which DXFCreate queued, so only the end of that section is added below.
  for (int64_t got; (got = DKFRead(block.data(), 1, static_cast<int64_t>(block.size()), in)) > 0;)
    if (DKFWrite(block.data(), 1, got, file->output) != got)
      IMPError(11, IMP_ERROR, NLSLookup("@DXFUnableToWrite_EXP_:Unable to write `%s'.\n"), fp2name(file->output));
  // Goes in before ENDSEC, so the kept entities become part of the section.
  if (keep("DXF_UNKNOWN_ENTITIES")) put(kept);
  put("  0\nENDSEC\n");
  if (keep("DXF_UNKNOWN_SECTIONS")) put(kept);
  put("  0\nEOF\n");
  WriteOut(file->output, out);
  out.clear();
}

// Everything a created file holds goes: the entity file, and the drawing
// when it was not put in place, are deleted whatever became of the close.
void ReleaseCreated(DXFFileInfo* file) {
  if (file->entityFile) IMPTrapHere([&] { DKClose(file->entityFile); });
  // Cleared whether or not the close succeeded, as a second attempt must not be made on the same
  // handle.
  file->entityFile = nullptr;
  if (file->output) IMPTrapHere([&] { DKClose(file->output); });
  file->output = nullptr;
  for (std::string* path : {&file->entityPath, &file->outputPath}) {
    // After a successful close outputPath is already empty and only the entity file is deleted.
    // Otherwise the unfinished drawing goes too.
    if (!path->empty() && DKCheck(path->c_str())) IMPTrapHere([&] { DKDelete(path->c_str()); });
    path->clear();
  }
}

}  // namespace

FILE* DXFOpen(const char* path, const char* mode) {
  Debug("[DXF] reader 1.0\n");
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    if (!mode || strcasecmp(mode, "r") != 0)
      IMPError(11, IMP_ERROR,
               NLSLookup(
                   "@UnableToOpenDFXfilesForUpdate_EXP_:Unable to open DXF files for update access\nAccess string `%s' "
                   "illegal.\n"),
               mode ? mode : "");
    LSCCache_t* reader = LSCCacheOpen(path, DXF_FORMAT, 0, 0, 1000);
    if (!reader) return nullptr;
    auto* file = new DXFFileInfo;
    file->reader = reader;
    // Record 0 must exist before anything is read: ReadEntityGroups and ConvertEntity use it
    // without a check.
    file->entities.push_back(std::make_unique<DXFEntity>());
    file->handle = static_cast<FILE*>(fpAlloc(path, DXF_FORMAT, nullptr));
    fpSETflag(file->handle, 1);
    IMPTrapHere([&] { RawDefine(file->handle, 512, 512, 0, 1, 0, 0); });
    // Linked in before the guard below is set up, because DXFClose finds the file through this
    // list.
    file->next = gFiles;
    gFiles = file;
    // Whatever fails from here on closes the file again.
    struct Unwind {
      DXFFileInfo* file;
      ~Unwind() {
        if (file) DXFClose(file->handle);
      }
    } unwind{file};

    const char* slash = std::strrchr(path, '/');
    file->directory = slash ? std::string(path, slash - path + 1) : std::string();
    const GDBSchemaHooks& hooks = GDBGetSchemaHooks();
    // The schema is needed before the scan, since FindStyle asks it for the code of each entity
    // converted there.
    if (hooks.ReadSchema) {
      file->schema = hooks.ReadSchema(SchemaPath(file).c_str());
      const struct {
        int type;
        const char* name;
      } keys[] = {{0, "Layer"},        {0, "EntityType"}, {1, "DXFColor"}, {0, "DXFLineType"},
                  {0, "DXFTextStyle"}, {2, "Width"},      {2, "Height"}};
      if (file->schema && hooks.AddSchemaKey)
        for (const auto& k : keys) hooks.AddSchemaKey(file->schema, k.type, k.name);
    }

    // The section readers run in this fixed order, and each leaves the reader on the group that
    // the next one starts from. A section that is absent is passed over, except ENTITIES, without
    // which the open fails.
    if (!ReadHeader(file)) {
      Debug("Error ParsingHeaderf\n");
      return nullptr;
    }
    if (!ReadClasses(file)) {
      Debug("Error ParsingClasses\n");
      return nullptr;
    }
    // The group reader hands out no group only at the end of the file.
    if (!ReadTables(file)) {
      Debug("Error ParsingTables\n");
      if (!file->group) CutShort(path, "tables");
      return nullptr;
    }
    if (!ReadBlocks(file)) {
      Debug("Error ParsingBlocks\n");
      if (!file->group) CutShort(path, "blocks");
      return nullptr;
    }
    if (!IsSection(file, "ENTITIES")) {
      Debug("Error IsSection\n");
      return nullptr;
    }
    Next(file);
    // Marks the first group after the section's name, the start of the first entity. Scan, layer
    // changes and rewinds all come back here.
    LSCCacheSetMark(file->reader, "ENTITIES");
    while (file->group && !ValueIs(file->group, "ENDSEC")) Next(file);
    if (file->group) {
      // What follows the entities is not interpreted but kept as text up to EOF, and DXFWriteFile
      // puts such a text back after its own ENTITIES section.
      std::string unknown;
      while (Next(file) && !ValueIs(file->group, "EOF")) KeepGroup(file->group, &unknown);
      if (!unknown.empty()) KeepText(&file->kept, "DXF_UNKNOWN_SECTIONS", unknown);
    }
    // Without a layer table the layers are taken from the group 8 values of the entities, in order
    // of first appearance.
    if (file->layers.empty()) {
      GoTo(file, "ENTITIES");
      for (; file->group && !ValueIs(file->group, "ENDSEC"); Next(file))
        if (file->group->code == 8 && LayerByName(file, file->group->value) < 0)
          NewNamedLayer(file, file->group->value);
    }
    // Set before the call because Scan returns at once while it is false.
    file->entitiesScanned = true;
    file->collectAttDefs = true;
    Scan(file);
    file->collectAttDefs = false;
    for (GDBLayer_t* layer : file->layers) {
      // The shape's record goes before the fields it was made for change.
      GDBShapeFree(layer, Info(layer)->shape);
      Info(layer)->shape = nullptr;
      for (const DXFAttDef& d : file->attDefs) {
        // The prompt names the field when there is one, else the tag. The name is made unique on
        // the layer first, as it could match a standard field or another definition.
        char* name = GDBGetUniqueFieldName(layer, d.prompt.empty() ? d.tag.c_str() : d.prompt.c_str());
        GDBDefineNewField(layer, name, nullptr, GDB_FIELD_STRING, nullptr, nullptr);
        std::free(name);
      }
      NewShape(layer);
      Info(layer)->currentId = -1;
    }
    if (file->schema && hooks.SchemaStyleList) file->styles = hooks.SchemaStyleList(file->schema);
    if (file->styles && hooks.PrepareDrawingList) {
      // A missing symbol file leaves point styles without their symbol
      // file; it does not fail the open.
      if (char* found = IMPFindFile("etc", "symdata.sym")) {
        file->symbolFile = found;
        std::free(found);
      }
      hooks.PrepareDrawingList(file->styles, file->symbolFile.empty() ? nullptr : file->symbolFile.c_str());
    }
    // Set only now that the extents are final, as SetStyle sizes texts against the drawing's
    // height.
    for (const auto& [code, style] : file->scannedStyles)
      SetStyle(file, code, static_cast<StyleKind>(style.kind), style.color, style.value);
    file->scannedStyles.clear();
    GoTo(file, "ENTITIES");
    // Disarms the guard; from here on the file stays open for the caller.
    unwind.file = nullptr;
    return file->handle;
  });
}

int DXFClose(FILE* fp) {
  DXFFileInfo* file = Find(fp);
  if (!file) {
    IMPErrChar(177, IMP_ERROR, "fp", fp2name(fp));
    return -1;
  }
  // Find has just moved this file to the head, so this unlinks it. From here on lookups by its
  // handle or its layers no longer find it.
  gFiles = file->next;
  // The schema goes back beside the file; a folder that cannot take it
  // costs the user nothing but a trace.
  const GDBSchemaHooks& hooks = GDBGetSchemaHooks();
  if (file->mode == "r" && file->schema && hooks.WriteSchema &&
      !IMPTrapHere([&] { hooks.WriteSchema(file->schema, SchemaPath(file).c_str()); }))
    Debug("Unable to write the Schema file\n");
  int result = 0;
  if (IsCreated(file)) {
    const std::string target = fp2filename(file->handle);
    const bool written = IMPTrapHere([&] {
      DXFWriteFile(file);
      FILE* output = file->output;
      // Forgotten before the close for the same reason as the entity file: an error must not lead
      // to a second close in ReleaseCreated.
      file->output = nullptr;
      if (DKClose(output) != 0)
        IMPError(11, IMP_ERROR, NLSLookup("@DXFUnableToWrite_EXP_:Unable to write `%s'.\n"), target.c_str());
      // Drawings are only written new: one that appeared meanwhile is
      // someone else's.
      if (DKCheck(target.c_str()))
        IMPError(11, IMP_ERROR, NLSLookup("@DXFFileExists_EXP_:`%s' exists already: DXF files are only written new.\n"),
                 target.c_str());
      PutInPlace(file->outputPath, target);
      // Reached only once the drawing has its final name; an empty path tells ReleaseCreated that
      // there is nothing left to delete.
      file->outputPath.clear();
    });
    // A drawing cut short would mislead whoever opens it: it never
    // reaches the target's name, and goes with the entity file.
    if (!written) result = -1;
  }
  Release(file);
  return result;
}

FILE* DXFCreate(const char* path, int, int, int, int, const char*) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    struct stat status;
    if (!path || !*path) IMPError(11, IMP_ERROR, "%s", NLSLookup("@DXFNoFileName:A DXF file needs a name.\n"));
    if (DKStat(path, &status))
      IMPError(11, IMP_ERROR, NLSLookup("@DXFFileExists_EXP_:`%s' exists already: DXF files are only written new.\n"),
               path);
    // The entities wait in the temporary directory, so that nothing but
    // the drawing itself appears beside it.
    const std::string temp = IMPRelTempNameExt(IMPGetTempDir(), "dxe");
    // The guards delete and close what has been made so far if a later step returns or fails. Each
    // gives up its hold, by `kept` or by a null pointer, just as the file record takes the item
    // over.
    DKTempFile tempGuard(temp.c_str());
    FILE* entities = DKOpen(temp.c_str(), DXF_FORMAT, "wt");
    if (!entities) return nullptr;
    DKCloser entitiesGuard(entities);
    // Nothing appears under the drawing's own name before it is whole.
    DKTempFile outputGuard(ReserveNameBeside(path).c_str());
    FILE* output = DKOpen(outputGuard.name.c_str(), DXF_FORMAT, "wt");
    if (!output) return nullptr;
    auto* file = new DXFFileInfo;
    file->mode = "wt";
    file->output = output;
    file->outputPath = outputGuard.name;
    outputGuard.kept = true;
    file->entityFile = entitiesGuard.fp;
    entitiesGuard.fp = nullptr;
    file->entityPath = temp;
    tempGuard.kept = true;
    file->handleCounter = kFirstHandle;
    const char* slash = std::strrchr(path, '/');
    file->directory = slash ? std::string(path, slash - path + 1) : std::string();
    file->handle = static_cast<FILE*>(fpAlloc(path, DXF_FORMAT, nullptr));
    fpSETflag(file->handle, 3);
    IMPTrapHere([&] { RawDefine(file->handle, 512, 512, 0, 1, 0, 0); });
    file->next = gFiles;
    gFiles = file;
    const GDBSchemaHooks& hooks = GDBGetSchemaHooks();
    if (hooks.ReadSchema) file->schema = hooks.ReadSchema(SchemaPath(file).c_str());
    // Waits as the first pending text, so the entity file begins with the opening of its section.
    Put(file, "  0\nSECTION\n  2\nENTITIES\n");
    return file->handle;
  });
}

GDBLayer_t* DXFCreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  DXFFileInfo* file = Find(fp);
  if (!file || !IsCreated(file)) return nullptr;
  auto* info = new DXFLayerInfo;
  info->name = CreatedLayerName(file, name);
  // The table must not list layer "0" twice, so DXFWriteFile then leaves out the one it would add.
  if (info->name == "0") file->layerZero = true;
  GDBLayer_t* layer = GDBLayerAlloc(file->handle);
  // Layers are numbered by position, as those of a file read.
  layer->nSegment = static_cast<int32_t>(file->layers.size()) + 1;
  file->layers.push_back(layer);
  layer->pDriverData = info;
  // Each shape goes out as it is set, so that one the drawing cannot hold
  // is refused to the caller that sets it, not at some later write of the
  // layer's caches (or at close, past the caller's reach).
  layer->bDirectWrite = 1;
  char text[16];
  // The short name comes from the name as given, cut to 8 characters, while the drawing itself
  // uses the converted info->name.
  std::snprintf(text, sizeof text, "%-.8s", name ? name : "");
  std::free(layer->pszName);
  layer->pszName = _HString(text);
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(description ? description : info->name.c_str());
  return layer;
}

int DXFNewShapeId(GDBLayer_t* layer, int) {
  DXFFileInfo* file = OwnerOf(layer);
  if (!file || !IsCreated(file)) return -1;
  // currentId starts at -1, so the first id is 0. The id the caller suggests is ignored.
  return ++Info(layer)->currentId;
}

int DXFSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  DXFFileInfo* file = OwnerOf(layer);
  if (!file || !IsCreated(file) || !shape) return 0;
  return IMPTrapValue(0, [&]() -> int {
    // A number a drawing cannot hold refuses the whole shape before any
    // of its rings is written.
    for (int i = 0; i < shape->nVertices && shape->pasVertices; i++) {
      const GDBVertex& p = shape->pasVertices[i];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        IMPError(11, IMP_ERROR,
                 NLSLookup(
                     "@DXFVertexNotANumber_NUM_EXP_FLN_:Shape %d of layer %s has a vertex that is not a finite number; "
                     "it is not written to `%s'.\n"),
                 id, Info(layer)->name.c_str(), fp2name(file->handle));
    }
    // Each ring of the shape becomes an entity of its own; a null ring ends the list.
    for (int r = 0;; r++) {
      const GDBShape* ring = GDBGetRingRef(layer, shape, r, nullptr);
      if (!ring) break;
      DXFWriteShape(file, layer, id, ring);
    }
    // Keeps the pending text to about a megabyte. What is left at the end is flushed by
    // DXFWriteFile.
    if (file->entityText.size() >= kEntityFlushSize) FlushEntities(file);
    return 1;
  });
}

int DXFGetNextShapeId(GDBLayer_t* layer, int previous) {
  DXFFileInfo* file = OwnerOf(layer);
  if (!file || !file->entitiesScanned || file->scanning) return -1;
  return IMPTrapValue(-1, [&]() -> int {
    DXFLayerInfo* info = Info(layer);
    const int n = layer->nSegment - 1;
    // Puts the reader before the layer's first shape and answers whether there is anything to
    // read. The Start_ mark is used when there is one, otherwise the whole ENTITIES section.
    auto toStart = [&]() -> bool {
      const std::string start = "Start_" + info->name;
      file->layerEnd = false;
      if (info->hasStartMark) {
        GoTo(file, start.c_str());
      } else if (!file->marksComplete) {
        GoTo(file, "ENTITIES");
      } else {
        // The marks are complete and this layer has none, so no entity names it. The state is
        // reset and the caller gets -1.
        GoTo(file, "ENTITIES");
        info->currentId = -1;
        file->positioned = -1;
        return false;
      }
      // The last reading may have stopped inside a block. Its levels are popped and its held
      // attributes released, or the transforms would be applied to the layer's first entities.
      info->currentId = -1;
      while (!file->levels.empty()) PopLevel(file);
      ReleaseHeld(file);
      return true;
    };
    // Another layer has used the shared reader since, so its position means nothing here and this
    // layer starts over.
    if (file->positioned != n) {
      file->positioned = n;
      if (!toStart()) return -1;
    }
    // The file is read forwards only. With shape 5 in hand, a request for the one after 2 goes
    // back to the layer's start and comes forward again to 3.
    if (previous < info->currentId && !toStart()) return -1;
    if (info->currentId == previous + 1) return info->currentId;
    // Nothing is left in the layer. The position is given up as well, so the next request starts
    // from the beginning.
    if (file->layerEnd) {
      GoTo(file, "ENTITIES");
      info->currentId = -1;
      file->positioned = -1;
      return -1;
    }
    const int want = previous + 1;
    // Leads straight to the wanted entity when the layer has an index, without reading the ones in
    // between.
    if (want < info->shapeCount && info->hasIndex && want < static_cast<int>(info->index.size())) {
      const int64_t here = LSCCacheLastPosition(file->reader);
      LSCCacheSeek(file->reader, info->index[want]);
      Next(file);
      if (ReadEntity(file, layer) && !file->noShape) {
        info->currentId = want;
        return want;
      }
      // The entity at the index gave no shape, so the reader returns to where it was and the
      // search goes on in sequence.
      LSCCacheSeek(file->reader, here);
      Next(file);
      file->noShape = false;
    }
    // Reads on until the shape after `previous` is in hand. Entities of other layers and those
    // without a shape do not count, but an INSERT leads into its block, whose shapes do.
    while (info->currentId <= previous) {
      if (!ReadEntity(file, layer)) {
        info->allRead = true;
        return -1;
      }
      if (file->noShape) {
        file->noShape = false;
        continue;
      }
      info->currentId++;
      // Reading can find more shapes than the scan counted, as RAY and XLINE give none there; the
      // layer's count is raised to match.
      if (info->currentId >= info->shapeCount) {
        info->shapeCount = info->currentId + 1;
        _GDBSetNumShapes(layer, info->shapeCount);
      }
    }
    return info->currentId;
  });
}

GDBShape* DXFGetShape(GDBLayer_t* layer, int id) {
  DXFFileInfo* file = OwnerOf(layer);
  if (!file || id < 0) return nullptr;
  DXFLayerInfo* info = Info(layer);
  // The layer has one shape, and this id is what it holds now. The caller's pointer shows the next
  // entity once another shape of the layer is read.
  if (id == info->currentId) return info->shape;
  if (id >= info->shapeCount) return nullptr;
  // Asking for the successor of id - 1 makes use of the index or the current position. If that
  // does not lead to the id, the layer is walked from its start.
  if (DXFGetNextShapeId(layer, id - 1) == id) return info->shape;
  for (int at = DXFGetNextShapeId(layer, -1); at != -1; at = DXFGetNextShapeId(layer, at))
    if (at == id) return info->shape;
  return nullptr;
}

GDBLayer_t* DXFGetLayer(FILE* fp, int segment) {
  DXFFileInfo* file = Find(fp);
  if (!file || segment < 1) return nullptr;
  GDBLayer_t* layer = nullptr;
  if (segment <= static_cast<int>(file->layers.size()))
    layer = file->layers[segment - 1];
  else if (file->layers.size() == 1 && file->layers[0]->nSegment == segment)
    layer = file->layers[0];
  // Each layer reports the box of the whole drawing, as the extents are kept per file.
  if (layer && file->extentsKnown) {
    layer->sExtentMin = {file->extMin[0], file->extMin[1], file->extMin[2]};
    layer->sExtentMax = {file->extMax[0], file->extMax[1], file->extMax[2]};
  }
  return layer;
}

int DXFLayerCount(FILE* fp) {
  DXFFileInfo* file = Find(fp);
  return file ? static_cast<int>(file->layers.size()) : 0;
}

const char* DXFFetchKeptText(FILE* fp, int segment, const char* key) {
  DXFFileInfo* file = Find(fp);
  if (!file) return nullptr;
  // Segment 0 means the texts of the file itself. The returned text stays in the kept list and is
  // not the caller's to free.
  if (segment == 0) return FetchAuxEntry(file->kept, key);
  GDBLayer_t* layer = DXFGetLayer(fp, segment);
  return layer ? FetchAuxEntry(Info(layer)->kept, key) : nullptr;
}

int64_t DXFEntityReads(FILE* fp) {
  DXFFileInfo* file = Find(fp);
  return file ? file->entityReads : 0;
}

int DXFBlockInfo(FILE* fp, int index, const char** name, double base[3]) {
  DXFFileInfo* file = Find(fp);
  if (!file || index < 0 || index >= static_cast<int>(file->blocks.size())) return 0;
  *name = file->blocks[index].name.c_str();
  std::memcpy(base, file->blocks[index].base, 3 * sizeof(double));
  return 1;
}

int DXFExtents(FILE* fp, double minimum[3], double maximum[3]) {
  DXFFileInfo* file = Find(fp);
  if (!file) return 0;
  std::memcpy(minimum, file->extMin, 3 * sizeof(double));
  std::memcpy(maximum, file->extMax, 3 * sizeof(double));
  return file->extentsKnown ? 1 : 0;
}

int DXFAllShapesRead(GDBLayer_t* layer) { return OwnerOf(layer) && Info(layer)->allRead ? 1 : 0; }

int DXFLayerHasIndex(GDBLayer_t* layer) { return OwnerOf(layer) && Info(layer)->hasIndex ? 1 : 0; }

// ---- the driver record's other slots ----

namespace {

// The layer of a vector segment number, null for none.
GDBLayer_t* LayerOfSegment(DXFFileInfo* file, int layerType, int segment) {
  if (!file || layerType != GDB_SEG_VECTOR) return nullptr;
  for (GDBLayer_t* layer : file->layers)
    if (layer->nSegment == segment) return layer;
  return nullptr;
}

int PositionOf(const DXFFileInfo* file, const GDBLayer_t* layer) {
  return static_cast<int>(std::find(file->layers.begin(), file->layers.end(), layer) - file->layers.begin()) + 1;
}

// One line of a kept text without the blanks that right-align group codes.
std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The angle settings of a header text that the caller put in place.
void TakeAngleSettings(DXFFileInfo* file) {
  const char* header = FetchAuxEntry(file->kept, "DXF_HEADER");
  if (!header) return;
  std::vector<std::string> lines;
  for (const char* at = header; *at;) {
    const char* end = std::strchr(at, '\n');
    lines.push_back(Trimmed(end ? std::string(at, end - at) : std::string(at)));
    if (!end) break;
    at = end + 1;
  }
  // Looks at three lines at a time, name, code and value, as in "$ANGBASE", "50", "90.0". It moves
  // on by one line, because variables differ in how many groups they have.
  for (size_t i = 0; i + 2 < lines.size(); i++) {
    const int code = std::atoi(lines[i + 1].c_str());
    const std::string& value = lines[i + 2];
    if (Same(lines[i], "$ANGBASE") && code == 50) {
      file->angleBase = std::atof(value.c_str());
    } else if (Same(lines[i], "$ANGDIR") && code == 70) {
      file->clockwise = std::atoi(value.c_str()) == 1;
    } else if (Same(lines[i], "$AUNITS") && code == 70) {
      const int u = std::atoi(value.c_str());
      file->angleUnits = u >= 0 && u <= 3 ? u : 4;
    }
  }
}

// The lines of a probe's bytes: up to a line feed or the end of the bytes,
// at most 255 characters, without a carriage return at the end.
struct ProbeLines {
  const char* at;
  const char* end;
  std::string Next() {
    std::string line;
    while (at < end && *at != '\n') {
      if (line.size() < 255) line += *at;
      at++;
    }
    if (at < end) at++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
};

}  // namespace

int DXFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= 0) return 0;
  ProbeLines lines{probe->header, probe->header + probe->headerLength};
  int code = std::atoi(lines.Next().c_str());
  std::string value = lines.Next();
  // Comment groups may stand before the first section. The loop ends when the bytes run out too,
  // as an empty line gives code 0.
  while (code == 999) {
    code = std::atoi(lines.Next().c_str());
    value = lines.Next();
  }
  // Wants the lines "0", "SECTION" and "2" in that order. The section's name is not looked at,
  // since a drawing may begin with another section than HEADER.
  return code == 0 && strncasecmp(value.c_str(), "SECTION", 7) == 0 && std::atoi(lines.Next().c_str()) == 2 ? 1 : 0;
}

int DXFSegNext(FILE* fp, int layerType, int previous) {
  DXFFileInfo* file = Find(fp);
  if (!file || layerType != GDB_SEG_VECTOR || previous < 0) return -1;
  const int count = static_cast<int>(file->layers.size());
  if (previous >= count) return -1;
  // With three layers 0 leads to 1, 1 to 2, 2 to 3, and 3 to -1. A drawing with a single layer
  // answers the number stored in that layer.
  return count < 2 ? file->layers[0]->nSegment : previous + 1;
}

int DXFSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  DXFFileInfo* file = Find(fp);
  GDBLayer_t* layer = LayerOfSegment(file, layerType, segment);
  if (!layer) return 0;
  char fallback[32];
  std::snprintf(fallback, sizeof fallback, "DXF Vector %d", PositionOf(file, layer));
  // Mode 1 stores the description, and an empty one becomes "DXF Vector" with the layer's
  // position. Any other mode copies it out, so the caller's buffer must hold GDB_DESCRIPTION_SIZE
  // bytes. Both answer 0.
  if (mode == 1) {
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(text && *text ? text : fallback);
  } else if (text) {
    std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s", layer->pszDescription ? layer->pszDescription : fallback);
  }
  return 0;
}

int DXFAddField(GDBLayer_t* layer, const char* name, int, const GDBField*) {
  if (!OwnerOf(layer)) return 0;
  return IMPTrapValue(0, [&]() -> int {
    // Only checks that the name is free and answers 1 if so; the field itself is not added here.
    if (GDBGetFieldIndex(layer, name) != -1)
      IMPError(-1, IMP_ERROR, NLSLookup("@_EXP_AlreadyExistsOnLayer_EXP_:%s already exists in layer %s\n"),
               name ? name : "", layer->pszName ? layer->pszName : "");
    return 1;
  });
}

StringList DXFMetaDataIO(FILE* fp, int mode, int layerType, int segment, StringList list) {
  DXFFileInfo* file = Find(fp);
  if (!file) return nullptr;
  StringList* kept = nullptr;
  if (layerType == 1) {  // the file itself
    kept = &file->kept;
  } else if (GDBLayer_t* layer = LayerOfSegment(file, layerType, segment)) {
    kept = &Info(layer)->kept;
  }
  if (!kept) return nullptr;
  if (mode != 1) return DuplicateStringList(*kept);
  // Copied before the old list is destroyed, so a caller may pass a list that shares texts with
  // the kept one.
  StringList copy = DuplicateStringList(list);
  DestroyStringList(*kept);
  *kept = copy;
  // A header text put in from outside can change the angle base, direction and units, which the
  // writer uses for the angles of later entities.
  if (kept == &file->kept) TakeAngleSettings(file);
  return nullptr;
}

ARTStyleList_t* DXFGetRst(GDBLayer_t* layer) {
  DXFFileInfo* file = OwnerOf(layer);
  return file && file->entitiesScanned && !file->layers.empty() ? file->styles : nullptr;
}

int DXFSetRst(GDBLayer_t* layer, ARTStyleList_t* styles) {
  DXFFileInfo* file = OwnerOf(layer);
  if (!file) return 0;
  // Copied before the old list goes, because DXFGetRst hands out the file's current list and a
  // caller may pass that same one back.
  ARTStyleList_t* copy = GDBCopyStyleList(styles);
  // The schema's own list is left alone; only a list set here earlier is destroyed.
  if (file->ownStyles) GDBDestroyStyleList(file->styles);
  file->styles = copy;
  file->ownStyles = true;
  return copy ? 1 : 0;
}

void GDBDXFRegister() {
  GDBInfo_s* info = GDBRegister(DXF_FORMAT);
  if (!info) return;
  info->Test = DXFTestOpen;
  info->Open = DXFOpen;
  info->Close = DXFClose;
  info->Create = DXFCreate;
  info->CreateLayer = DXFCreateLayer;
  info->CreateShape = DXFNewShapeId;
  info->SetShape = DXFSetShape;
  info->SegNext = DXFSegNext;
  info->SegDescIO = DXFSegDescIO;
  info->GetLayer = DXFGetLayer;
  info->MetaDataIO = DXFMetaDataIO;
  info->GetNextShapeId = DXFGetNextShapeId;
  info->GetShape = DXFGetShape;
  info->AddField = DXFAddField;
  info->GetRst = DXFGetRst;
  info->SetRst = DXFSetRst;
  std::strcpy(info->ShortName, "DXF");
  info->Description = "Autocad DXF 14";
  // Treats the capabilities as a row of 32-bit words beginning at HasGeometry, so number w is
  // words[w - 1] and 1 is HasGeometry itself. This depends on the members lying next to each
  // other. Numbers in neither list keep the value GDBRegister left.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 5, 7, 10, 16, 17, 18, 19, 20, 27, 28}) words[w - 1] = 1;
  for (int w : {6, 8, 9, 12, 14, 15, 22, 23, 26, 29}) words[w - 1] = 0;
}

void DWGRegister() {}

// The Arc/Info import/export driver (format 52, "E00"): the records it
// keeps of its open files and of the layers it makes, the line reader the
// driver reads its files through, and the ClearLayer slot it installs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/proj/projinfo.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;
struct GDBField;
typedef char** StringList;
typedef int (*GDBProgressFunc)(double fraction, const char* text, void* data);

enum { AII_FORMAT = 52 };

// The driver's state of one layer, attached as the layer's driver data to
// every layer the driver makes (read from an E00 file or created in one)
// and freed with the layer.
struct ZYQ_API AIILayerInfo {
  int32_t kind;    // the coverage part the layer stands for (AII_KIND_...)
  char* coverage;  // heap, owned: the coverage's name
  // Where the section's records begin: the offset of the line after which
  // they follow, and its line number (-1 when none).
  int32_t sectionLine = -1;
  int64_t sectionOffset = 0;
  // The INFO table: the offset and line after which its records follow.
  int32_t tableLine = -1;
  int64_t tableOffset = 0;
  int32_t shapeCount = -1;
  int32_t countKnown = 0;
  int32_t firstId = 1;
  // Offsets of every tenth record (the line before it), -1 while unknown.
  std::vector<int64_t> seekOffsets = {};
  std::vector<int32_t> seekLines = {};
  // The INFO item layout: per item its field type and characters.
  std::vector<int32_t> itemTypes = {};
  std::vector<int32_t> itemWidths = {};
  int32_t recordCount = 0;
  int32_t linesPerRecord = 0;
  // The attribute window: records [windowFirst, windowLast] of the table.
  std::vector<std::vector<std::string>> window = {};
  int32_t windowFirst = -1;
  int32_t windowLast = -1;
  int32_t attribsInitialised = 0;
  int32_t extentsApplied = 0;
  int32_t arcIdList = -1, repCode = -1, textString = -1, textHeight = -1;
  int32_t topoFields[4] = {-1, -1, -1, -1};  // FNODE#, TNODE#, LPOLY#, RPOLY#
  int32_t topoFromArc[4] = {0, 0, 0, 0};     // filled from the ARC record
  // Writing: ids handed out and written, the field giving the user id,
  // the INFO items and records, the shapes refused.
  int32_t lastHanded = 0;
  int32_t lastWritten = -1;
  int32_t userIdField = -1;
  int32_t finished = 0;
  int32_t notWritten = 0;
  int32_t tableDefined = 0;
  std::vector<struct AIIWriteItem> writeItems = {};
  std::vector<std::string> writeRecords = {};  // each record's items, one text per item joined by '\n'
  std::string layerType = {};                  // the LAYER_TYPE entry the caller set
  // Writing a topology: the layer it comes from and the id of its shape
  // being written, the CNT and LAB sections of a polygon layer (written
  // after its PAL section), the fields giving label points.
  int32_t topology = 0;
  GDBLayer_t* source = nullptr;
  int32_t sourceId = -1;
  std::string centroids = {};
  std::string labels = {};
  int32_t labelX = -1, labelY = -1;
};

// A renumbering map: a shape id from `id` on gets the number id + offset,
// up to the next pair; an id before the first pair keeps its value.
struct AIIRenumber {
  int32_t id;
  int32_t offset;
};

// One record of an arc written in pieces: the number of its first piece,
// the piece's own number, its end nodes and its polygons.
struct AIISplitArc {
  int32_t arc;
  int32_t number;
  int32_t direction;
  int32_t from, to, left, right;
};

// One item of an INFO table being written: its INFO width and type, output
// width and decimals, name, and where its value comes from (a field index,
// or one of the computed sources below).
struct AIIWriteItem {
  int32_t width = 0;  // negative while a text's width is the longest seen
  int32_t type = 0;   // 20 character, 30 integer as text, 50 binary integer, 60 binary float
  int32_t output = -1;
  int32_t decimals = -1;
  std::string name = {};
  int32_t source = 0;
};
enum {
  AII_SOURCE_COVER_NUMBER = -2,
  AII_SOURCE_USER_ID = -3,
  AII_SOURCE_FROM_NODE = -4,
  AII_SOURCE_TO_NODE = -5,
  AII_SOURCE_LEFT = -6,
  AII_SOURCE_RIGHT = -7,
  AII_SOURCE_LENGTH = -8,
  AII_SOURCE_AREA = -9,
  AII_SOURCE_PERIMETER = -10,
  AII_SOURCE_NODE_ARC = -11
};

// The kinds of layers.
enum {
  AII_KIND_UNKNOWN = 0,
  AII_KIND_ARCS = 1,
  AII_KIND_CENTROIDS = 2,
  AII_KIND_LABELS = 3,
  AII_KIND_POLYGONS = 4,
  AII_KIND_NODES = 5,
  AII_KIND_TEXT = 6,
  AII_KIND_TABLE = 7
};

// The line reader's state of one file. Uncompressed files are read in
// chunks through one buffer (a memory-mapped file is its own single
// chunk); the compressed export form is decoded into logical lines of at
// most 200 characters.
struct ZYQ_API AIILineState {
  int32_t compressed = 0;  // the number after "EXP "
  int32_t mapped = 0;      // the chunk is the file's mapped view
  int32_t line = 0;        // number of the current line; 0 before the first
  // The chunk: `data` holds `length` bytes of the file from `chunkStart`.
  std::vector<char> buffer = {};
  const char* data = nullptr;
  int64_t length = 0;
  int64_t chunkSize = 0;  // fixed at the first fill unless set before it
  int64_t chunkStart = 0;
  int64_t chunksRead = 0;
  int64_t nextFill = 0;   // file position after the last chunk
  int64_t position = 0;   // read position inside the chunk
  int64_t lineStart = 0;  // file offset of the current line
  int32_t seeked = 0;     // the read position was set by a seek
  int32_t atEnd = 0;      // no more data
  std::string text = {};  // the current line
};

// One open E00 file. The records form a process-wide list searched with
// Promote: `next` and `handle` lead every record.
struct ZYQ_API AIIFileInfo {
  AIIFileInfo* next;
  FILE* handle;
  AIILineState reader = {};
  GDBLayer_t** layers = nullptr;
  int32_t layerCount = 0;
  int32_t scanned = 0;
  int32_t writing = 0;
  int32_t doublePrecision = 1;
  int32_t hasPolygons = 0;
  int32_t arcTopology = 0;
  // The reader's place: the layer whose section is being read and the
  // number of its record last parsed (-1 before the first).
  GDBLayer_t* current = nullptr;
  int32_t currentRecord = -1;
  int32_t lastParsed = -1;                // the last record of the section last read to its end
  int32_t labelId = 0, labelPolygon = 0;  // of the label record last read
  ProjInfo_t projection = {};
  int32_t projectionKnown = 0;
  int32_t boundsValid = 0;
  GDBVertex boundsMin = {0, 0, 0}, boundsMax = {0, 0, 0};
  // The grid, when the file holds one.
  int32_t isGrid = 0;
  int32_t columns = 0, rows = 0;
  int32_t channelType = 2;
  std::vector<int64_t> scanlines = {};  // rows + 1 offsets, -1 while unknown
  int64_t fileSize = 0;
  double noData = 0;
  double cellWidth = 1, cellHeight = 1;
  double left = 0, top = 0;
  int32_t vatLayer = 0;
  StringList metadata = nullptr;
  // Writing: the creation options, the cover name (the file's base name in
  // upper case), the text not yet written and where it goes, the pieces
  // split arcs added so far and the highest node number.
  std::string options = {};
  std::string cover = {};
  std::string pending = {};
  int64_t writeOffset = 0;
  int32_t extraPieces = 0;
  int32_t highestNode = 0;
  // Writing a topology: the numbers of its arcs, nodes and areas in the
  // file (the area map is in use once it has areas), the area layer, and
  // the pieces of arcs written in several records in arc order.
  std::vector<AIIRenumber> arcMap = {}, nodeMap = {}, areaMap = {};
  int32_t areaMapped = 0;
  GDBLayer_t* topoAreas = nullptr;
  std::vector<AIISplitArc> splitArcs = {};
};

// The record of an open E00 file (made current), or null.
AIIFileInfo* AIIFind(const void* fp);
// A new layer of the file of that kind and description, its section
// starting at the reader's current line.
GDBLayer_t* AIINewLayer(AIIFileInfo* file, int kind, const char* description);
// Unlinks the record and frees it with its layers, engine state and handle.
void AIIFreeFileInfo(AIIFileInfo* file);
// A new record of the handle at the head of the list, freed with the
// handle when an error unwinds past it before the open hands it out.
struct AIIFileUnwind {
  explicit AIIFileUnwind(FILE* fp);
  ~AIIFileUnwind();
  AIIFileUnwind(const AIIFileUnwind&) = delete;
  AIIFileUnwind& operator=(const AIIFileUnwind&) = delete;
  AIIFileInfo* f;
};
// Finishes every layer of a file open for writing and writes the closing
// sections.
void AIIFinishFile(AIIFileInfo* file);

// The head of the list of open E00 files.
AIIFileInfo*& AIIOpenFiles();

// The ClearLayer slot: 1 when the layer of an open E00 file carries no
// driver state (it is empty), 0 for a layer carrying the driver's record
// and for a layer of a file the driver does not hold open. Nothing is
// changed but the order of the list of open files.
ZYQ_API int AIIClearLayer(GDBLayer_t* layer);

// ---- the driver ----

// Reserves format 52 ("E00", "Arc/Info Import/Export") and fills its
// record; nothing when the number is taken.
ZYQ_API void AIIRegister();
ZYQ_API int AIITestOpen(const GDBTestInfo* probe);
// Opens an E00 file for reading (mode "r" only): null on failure.
ZYQ_API FILE* AIIOpen(const char* path, const char* mode);
ZYQ_API int AIIClose(FILE* fp);
// Creates an E00 file for writing one layer (options "SINGLEONLY" for
// single precision); null on failure.
ZYQ_API FILE* AIICreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API GDBLayer_t* AIICreateLayer(FILE* fp, const char* name, const char* description, const char* options);
ZYQ_API int AIIAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue);
ZYQ_API int AIICreateShape(GDBLayer_t* layer, int previous);
ZYQ_API int AIISetShape(GDBLayer_t* layer, int id, const GDBShape* shape);
ZYQ_API void AIIFinishLayer(AIIFileInfo* file, GDBLayer_t* layer);
// Writes a topology (any layer may be missing) as the file's ARC, PAL
// with CNT and LAB, and node table sections; the layers made are returned
// where asked. 0 when the file is not open for writing or has layers.
ZYQ_API int AIIWriteTopology(FILE* fp, GDBLayer_t* arcs, GDBLayer_t** newArcs, const char* arcName, GDBLayer_t* areas,
                             GDBLayer_t** newAreas, const char* areaName, GDBLayer_t* nodes, GDBLayer_t** newNodes,
                             const char* nodeName, GDBProgressFunc progress);
// A number in the format after a sign column ("-" or a blank), with
// exponents of two digits.
ZYQ_API std::string _AIIFormatDouble(const char* format, double value);
ZYQ_API StringList AIIOptionKeywords();
ZYQ_API StringList AIIOptionValues(const char* keyword);
ZYQ_API const char* AIIOptionDefault(const char* keyword);

// ---- the line reader ----

// The next logical line (never null: "" at the end), counting lines. A
// compressed line that runs past 200 characters is error 11.
ZYQ_API const char* AIIReadLine(AIIFileInfo* file);
// The chunk at the file position after the previous one (the first chunk
// when no line was read yet), with read errors made non-fatal; its first
// line. A fill that reads nothing sets the end of data.
ZYQ_API const char* AIIFillBuffer(AIIFileInfo* file);
// The next character of a compressed file across physical lines; 0 at the
// end of the file.
ZYQ_API int AIINextCompressedChar(AIIFileInfo* file);
// Decodes the next logical line of a compressed file into the state's
// text.
ZYQ_API const char* AIIDecodeCompressedLine(AIIFileInfo* file);
// 1 when the text is empty or only white space.
ZYQ_API int AIIIsBlank(const char* text);
// Back to the start of the file, its first line read.
ZYQ_API void AIIRewind(AIIFileInfo* file);
// Back to an offset AIITell gave: the next AIIReadLine returns the line
// after the one that was current there.
ZYQ_API void AIISeek(AIIFileInfo* file, int64_t offset);
ZYQ_API int64_t AIITell(const AIIFileInfo* file);
ZYQ_API int AIIAtEnd(const AIIFileInfo* file);

// Reading E00 files: the probe and open, the scan that finds the sections and INFO tables as layers, records and
// their attribute windows, the grid as one channel, georeferencing, metadata, and the driver's registration.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/coverage.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/e00/aii.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/arcinfoprj.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"

namespace {

// Serves an E00 export file through one shared line reader. Opening it checks the "EXP" line,
// reads a grid header if one follows and defines the raw image. The first question about layers
// then scans the file once, noting for each section and table the reader position where its
// records begin. Shapes are parsed later, on demand, by seeking to those positions, and their
// attributes come from a cached window of table rows. The reader's position, `current` and
// `currentRecord` belong together: code that moves the reader must restore all of them or clear
// `current`.
constexpr int kWindowLimit = 50000;
// Spacing of the remembered record positions. ReadStruct also uses it as the longest forward step
// it takes without looking for a nearer start, and EnsureWindow as the distance that still counts
// as reading on.
constexpr int kSeekStep = 10;
// A record number meant to lie past the end of a section: asking ReadStruct for it parses until
// the terminator, which is how CountShapes counts.
constexpr int kEndOfSection = 999999999;

AIIFileInfo* Find(const void* fp) { return AIIFind(fp); }

AIILayerInfo* Info(const GDBLayer_t* layer) { return static_cast<AIILayerInfo*>(layer->pDriverData); }

AIIFileInfo* OwnerOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }

bool Starts(const char* line, const char* word) { return strncasecmp(line, word, std::strlen(word)) == 0; }

// The integer of the columns [column, column + width) counted from 1.
int Column(const std::string& line, int column, int width) {
  // A line that ends before the column gives 0, the same as a blank column, so callers cannot tell
  // the two apart. The test also keeps substr from starting past the end, which would throw.
  if (static_cast<int>(line.size()) < column) return 0;
  return std::atoi(line.substr(static_cast<size_t>(column - 1), static_cast<size_t>(width)).c_str());
}

// Callers go on to use values that were not read, so control must not come back to them; the abort
// keeps the noreturn promise should IMPError return.
[[noreturn]] void ReadingError() {
  IMPError(11, IMP_ERROR, "%s", NLSLookup("@ReadingErr:Reading Error"));
  std::abort();
}

// ---- layers ----

GDBLayer_t* NewLayer(AIIFileInfo* f, int kind, const char* description) { return AIINewLayer(f, kind, description); }

}  // namespace

// A successful Promote leaves the wanted record at the head of the open list, so the head is the
// answer. Null means that fp is not one of this driver's open files.
AIIFileInfo* AIIFind(const void* fp) { return fp && Promote(fp, &AIIOpenFiles()) ? AIIOpenFiles() : nullptr; }

// Must be called when the last line read is the one just before the layer's first record, because
// the reader's line and offset are taken as the start of the section. ReadStruct needs both:
// AIISeek restores the position but not the line count.
GDBLayer_t* AIINewLayer(AIIFileInfo* f, int kind, const char* description) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
  AIILayerInfo* info = new AIILayerInfo();
  info->kind = kind;
  info->sectionLine = f->reader.line;
  info->sectionOffset = AIITell(f);
  layer->pDriverData = info;
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(description);
  return layer;
}

// Answers the first layer of the kind, or null. Layers without driver data are passed over, and of
// several secondary tables only the first can be found this way.
GDBLayer_t* LayerOfKind(AIIFileInfo* f, int kind) {
  for (int i = 0; i < f->layerCount; ++i)
    if (f->layers[i]->pDriverData && Info(f->layers[i])->kind == kind) return f->layers[i];
  return nullptr;
}

namespace {

// The info record comes from new and its coverage text from the C heap, hence the two ways of
// freeing. The pointer is cleared before GDBLayerFree so that the layer never carries a dangling
// one.
void FreeLayer(GDBLayer_t* layer) {
  if (AIILayerInfo* info = Info(layer)) {
    DebugOver(2, "Free Layer Info %s\n", layer->pszDescription ? layer->pszDescription : "");
    std::free(info->coverage);
    delete info;
    layer->pDriverData = nullptr;
  }
  GDBLayerFree(layer);
}

}  // namespace

// Links the new record into the open list at once, so AIIFind works while the file is still being
// opened. The guard owns the record until its `f` is set to null; OpenFile does that as its last
// step.
AIIFileUnwind::AIIFileUnwind(FILE* fp) : f(new AIIFileInfo()) {
  f->next = AIIOpenFiles();
  f->handle = fp;
  AIIOpenFiles() = f;
}

AIIFileUnwind::~AIIFileUnwind() {
  if (f) AIIFreeFileInfo(f);
}

// Takes the record off the open list first, so a lookup during the teardown cannot find it. The
// record itself goes last because the closing steps still read its handle.
void AIIFreeFileInfo(AIIFileInfo* f) {
  UnlinkRecord(&AIIOpenFiles(), f);
  for (int i = 0; i < f->layerCount; ++i)
    if (f->layers[i]->psTopo) GDBUnlinkTopoLayers(f->layers[i]);
  // A separate loop, run after all topology is unlinked: arcs and polygons share one link record
  // that points at both layers, so no layer may be freed while another is still tied to it.
  for (int i = 0; i < f->layerCount; ++i) FreeLayer(f->layers[i]);
  std::free(f->layers);
  DestroyStringList(f->metadata);
  if (f->handle) {
    // Each close has its own trap, so an error from the raw engine does not keep the file handle
    // from being closed or the record from being deleted.
    IMPTrapHere([&] {
      if (RawPromote(f->handle)) RawClose(f->handle);
    });
    IMPTrapHere([&] { DKClose(f->handle); });
  }
  delete f;
}

namespace {

// ---- INFO tables ----

// A line of 56 or 57 characters laid out as a table header.
bool IsTableHeader(const std::string& line) {
  // The length is tested before any column is indexed. The columns, counted from 1, hold
  // right-aligned numbers at 35-38, 39-42, 43-46 and 47-56: the first character of each must be
  // blank and the last a digit. The blank at 47 also limits the record count to nine digits, which
  // fits an int.
  if (line.size() != 56 && line.size() != 57) return false;
  for (int c : {35, 39, 43, 47})
    if (line[static_cast<size_t>(c - 1)] != ' ') return false;
  for (int c : {38, 42, 46, 56})
    if (!std::isdigit(static_cast<unsigned char>(line[static_cast<size_t>(c - 1)]))) return false;
  return true;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Defines the layer's fields from a table header and its item lines; with
// `takeCount` the table's record count becomes the layer's shape count.
void InitAttrib(AIIFileInfo* f, GDBLayer_t* layer, const std::vector<std::string>* lines, bool takeCount) {
  AIILayerInfo* info = Info(layer);
  // Without table lines only the fields that the driver itself supplies, further down, are
  // defined. BuildTopology and GetLayer use this for layers that have no table.
  if (lines && !lines->empty()) {
    const std::string& header = (*lines)[0];
    info->recordCount = Column(header, 47, 10);
    int characters = 0;
    for (size_t i = 1; i < lines->size(); ++i) {
      const std::string& item = (*lines)[i];
      // An item line of 68 characters or fewer, or one without a positive number in columns 66 to
      // 69, adds neither a field nor a width, so it takes no characters in the record text.
      if (item.size() <= 68 || Column(item, 66, 4) <= 0) continue;
      const std::string name = TrimRight(item.substr(0, 16));
      const int width = Column(item, 17, 3);
      const int output = Column(item, 29, 4);
      const int decimals = Column(item, 33, 2);
      const int infoType = Column(item, 35, 3);
      // `width` is the item's stored size, while `chars` is the number of characters its value
      // takes in the text of a record. A type 50 item of width 4 takes 11 characters, and a type
      // 60 item of width 8 takes 24.
      int type = GDB_FIELD_STRING, chars = width;
      switch (infoType) {
        case 10:
        case 30:
          type = GDB_FIELD_INTEGER;
          break;
        case 40:
          type = GDB_FIELD_DOUBLE;
          chars = 14;
          break;
        case 50:
          type = GDB_FIELD_INTEGER;
          chars = width == 2 ? 6 : 11;
          break;
        case 60:
          type = GDB_FIELD_DOUBLE;
          chars = width == 4 ? 14 : 24;
          break;
        default:
          break;
      }
      // The width is kept even when a field of that name already exists, because LoadWindow cuts
      // records by adding up the widths; leaving one out would shift every later value.
      info->itemTypes.push_back(type);
      info->itemWidths.push_back(chars);
      characters += chars;
      if (GDBGetFieldIndex(layer, name.c_str()) < 0)
        GDBDefineNewField(layer, name.c_str(), nullptr, type, nullptr,
                          GDBGenFieldFormat(type, output, decimals < 0 ? 0 : decimals, 0));
    }
    // Records are wrapped at 80 characters. Two type 60 items of width 4 and two type 50 items of
    // width 4 make 14 + 14 + 11 + 11 = 50 characters, so (50 - 1) / 80 + 1 = 1 line; 80 characters
    // still fit on one line and 81 need two. With no items the result is 0.
    info->linesPerRecord = characters > 0 ? (characters - 1) / 80 + 1 : 0;
    if (takeCount) {
      // Taking the count from the table marks it as known, which spares CountShapes a pass over
      // the whole section.
      info->shapeCount = info->recordCount;
      info->countKnown = 1;
      _GDBSetNumShapes(layer, info->recordCount);
    }
  }
  if (info->kind == AII_KIND_TEXT) {
    // The index is looked up again after the field is defined, since the first lookup gives a
    // negative number when the table has no such item. ParseRecord stores into these fields by
    // index.
    info->repCode = GDBGetFieldIndex(layer, "REPCode");
    if (info->repCode < 0) GDBDefineNewField(layer, "REPCode", nullptr, GDB_FIELD_INTEGER, nullptr, nullptr);
    info->repCode = GDBGetFieldIndex(layer, "REPCode");
    if (GDBGetFieldIndex(layer, "TextHeight") < 0)
      GDBDefineNewField(layer, "TextHeight", nullptr, GDB_FIELD_DOUBLE, nullptr, nullptr);
    info->textHeight = GDBGetFieldIndex(layer, "TextHeight");
    GDBSetHeightField(layer, "TextHeight");
    if (GDBGetFieldIndex(layer, "TextString") < 0)
      GDBDefineNewField(layer, "TextString", nullptr, GDB_FIELD_STRING, nullptr, nullptr);
    info->textString = GDBGetFieldIndex(layer, "TextString");
    GDBSetTextField(layer, "TextString");
  }
  // The arc list comes from the polygon section and not from the table, so its field is added here
  // and its index kept; ReadAttrib uses the index to leave the list alone.
  if (info->kind == AII_KIND_POLYGONS || (info->kind == AII_KIND_NODES && f->arcTopology)) {
    if (GDBGetFieldIndex(layer, "AREA") >= 0) GDBSetAreaField(layer, "AREA");
    if (GDBGetFieldIndex(layer, "PERIMETER") >= 0) GDBSetPerimeterField(layer, "PERIMETER");
    if (GDBGetFieldIndex(layer, "ArcIdList") < 0)
      GDBDefineNewField(layer, "ArcIdList", nullptr, GDB_FIELD_COUNTED_INT, nullptr, nullptr);
    info->arcIdList = GDBGetFieldIndex(layer, "ArcIdList");
  }
  // Tells BuildTopology and GetLayer that the fields exist, so they do not run this again without
  // the table lines.
  info->attribsInitialised = 1;
}

// Reads a table's item lines after its header line and hands the table to
// the layers it describes.
void ScanTable(AIIFileInfo* f, const std::string& header) {
  // Only the header, the item lines and the bounds values are consumed here. The records of other
  // tables are left for ScanFile's loop to read past.
  const int items = Column(header, 40, 4);
  const int length = Column(header, 44, 4);
  std::vector<std::string> lines{header};
  for (int i = 0; i < items && !AIIAtEnd(f); ++i) lines.push_back(AIIReadLine(f));
  const int line = f->reader.line;
  // Taken right after the last item line, so that a seek to this offset makes the first record the
  // next line read. LoadWindow counts its rows from there.
  const int64_t offset = AIITell(f);
  const std::string name = header.substr(0, 32);
  auto attach = [&](GDBLayer_t* layer, bool takeCount) {
    if (!layer) return;
    InitAttrib(f, layer, &lines, takeCount);
    Info(layer)->tableLine = line;
    Info(layer)->tableOffset = offset;
  };
  if (name.find(".BND ") != std::string::npos) {
    // Four values of 24 characters take 96, so in the 32-byte form the record runs past column 80
    // and its second line is joined on before the numbers are parsed. The 16-byte form needs 4 *
    // 14 = 56 characters and stays on one line.
    if (items != 4 || (length != 16 && length != 32)) return;
    std::string data = AIIReadLine(f);
    if (length == 32) data += std::string(AIIReadLine(f)).substr(0, 19);
    double b[4];
    const int got = std::sscanf(data.c_str(), "%lf %lf %lf %lf", &b[0], &b[1], &b[2], &b[3]);
    // Bounds count only when all four numbers were read and each minimum is no greater than its
    // maximum. Otherwise they are marked invalid, and GetLayer and GeorefIO do without them.
    if (got == 4 && b[0] <= b[2] && b[1] <= b[3]) {
      f->boundsMin = {b[0], b[1], 0};
      f->boundsMax = {b[2], b[3], 0};
      f->boundsValid = 1;
    } else {
      f->boundsMin = f->boundsMax = {0, 0, 0};
      f->boundsValid = 0;
    }
    return;
  }
  // One table can serve three layers. The labels do not take its record count, because ScanFile
  // has already counted them from their own section. A layer whose section has not been met yet is
  // null here and is skipped by `attach`.
  if (name.find(".PAT ") != std::string::npos) {
    attach(LayerOfKind(f, AII_KIND_POLYGONS), true);
    attach(LayerOfKind(f, AII_KIND_LABELS), false);
    attach(LayerOfKind(f, AII_KIND_CENTROIDS), true);
    return;
  }
  if (name.find(".AAT ") != std::string::npos) return attach(LayerOfKind(f, AII_KIND_ARCS), true);
  if (name.find(".TAT ") != std::string::npos) return attach(LayerOfKind(f, AII_KIND_TEXT), true);
  GDBLayer_t* layer = nullptr;
  if (name.find(".NAT ") != std::string::npos) {
    layer = NewLayer(f, AII_KIND_NODES, "AII-Nodes Layer");
  } else {
    HeapText description(HSPrintf("AII-Secondary Table: %-32.32s", header.c_str()));
    layer = NewLayer(f, AII_KIND_TABLE, description.get());
    // Keeps the segment number so that MetaDataIO can offer this table as a join for the grid
    // channel.
    if (name.find(".VAT") != std::string::npos) f->vatLayer = layer->nSegment;
  }
  attach(layer, true);
}

// ---- the scan ----

void BuildTopology(AIIFileInfo* f) {
  GDBLayer_t* arcs = LayerOfKind(f, AII_KIND_ARCS);
  if (!arcs) return;
  AIILayerInfo* info = Info(arcs);
  static const char* const kNames[4] = {"FNODE#", "TNODE#", "LPOLY#", "RPOLY#"};
  for (int k = 0; k < 4; ++k) {
    // A number missing from the table gets a field of its own and is flagged as coming from the
    // arc record, so ReadAttrib does not overwrite it. Where the table has the item, the table's
    // value replaces the one parsed from the arc.
    if (GDBGetFieldIndex(arcs, kNames[k]) < 0) {
      GDBDefineNewField(arcs, kNames[k], nullptr, GDB_FIELD_INTEGER, nullptr, nullptr);
      info->topoFromArc[k] = 1;
    }
    info->topoFields[k] = GDBGetFieldIndex(arcs, kNames[k]);
  }
  if (GDBGetFieldIndex(arcs, "LENGTH") >= 0) arcs->nLengthField = GDBGetFieldIndex(arcs, "LENGTH");
  GDBLayer_t* polygons = LayerOfKind(f, AII_KIND_POLYGONS);
  GDBTopoLink* link = static_cast<GDBTopoLink*>(std::calloc(1, sizeof(GDBTopoLink)));
  link->psArcLayer = arcs;
  link->nStartNodeField = info->topoFields[0];
  link->nEndNodeField = info->topoFields[1];
  link->nLeftAreaField = info->topoFields[2];
  link->nRightAreaField = info->topoFields[3];
  // calloc leaves 0, which would name the first field; -1 says that there is no arc list field.
  link->nAreaArcListField = -1;
  link->nNodeArcListField = -1;
  arcs->psTopo = link;
  if (polygons) {
    // Polygons without an attribute table have no ArcIdList field yet. It must exist before its
    // index is copied into the link below.
    if (!Info(polygons)->attribsInitialised) InitAttrib(f, polygons, nullptr, false);
    link->psAreaLayer = polygons;
    link->nAreaArcListField = Info(polygons)->arcIdList;
    polygons->psTopo = link;
  }
  GDBCoverageAddNodeLayer(arcs, f->handle, &f->layers, &f->layerCount, link, "", "AII-Nodes Layer");
}

void ScanFile(AIIFileInfo* f) {
  if (f->scanned || f->writing) return;
  // Set before the work starts, so a scan broken off by an error is not run again.
  f->scanned = 1;
  AIIRewind(f);
  f->current = nullptr;
  while (!AIIAtEnd(f)) {
    // Copied because AIIReadLine answers the reader's own text, which the next read overwrites.
    const std::string line = AIIReadLine(f);
    const int number = f->reader.line;
    if (number % (f->reader.compressed ? 1000 : 100000) == 0) DebugOver(0, "AII Line %d\n", number);
    const char* l = line.c_str();
    // A section line carries its precision as the sixth character: '2' for single and '3' for
    // double, as in "ARC  2". A line without it is not taken as a section, whatever word it starts
    // with.
    const bool two = line.size() >= 6 && (line[5] == '2' || line[5] == '3');
    const int precision = two && line[5] == '3' ? 1 : 0;
    if (two && Starts(l, "ARC  ")) {
      f->doublePrecision = precision;
      f->arcTopology = 1;
      // A further section of a kind already seen adds no layer. The records of the section are not
      // skipped here; the loop simply reads through them.
      if (!LayerOfKind(f, AII_KIND_ARCS)) NewLayer(f, AII_KIND_ARCS, "AII-Arcs Layer");
    } else if (two && Starts(l, "CNT  ")) {
      f->doublePrecision = precision;
      if (!LayerOfKind(f, AII_KIND_CENTROIDS)) NewLayer(f, AII_KIND_CENTROIDS, "AII-Centroids Layer");
    } else if (two && Starts(l, "PAL  ")) {
      f->doublePrecision = precision;
      f->arcTopology = 1;
      f->hasPolygons = 1;
      if (!LayerOfKind(f, AII_KIND_POLYGONS)) NewLayer(f, AII_KIND_POLYGONS, "AII-Polygons Layer");
    } else if (two && Starts(l, "LAB  ")) {
      f->doublePrecision = precision;
      if (LayerOfKind(f, AII_KIND_LABELS)) continue;
      GDBLayer_t* labels = NewLayer(f, AII_KIND_LABELS, "AII-Labels Layer");
      int count = 0;
      while (!AIIAtEnd(f)) {
        const char* record = AIIReadLine(f);
        // The section ends at an id of -1, or at a blank line that is also the end of the file.
        // Each label is followed by one more line in single precision and two in double;
        // ParseRecord has to skip the same number.
        if (std::atoi(record) == -1 || (AIIAtEnd(f) && AIIIsBlank(record))) break;
        ++count;
        for (int k = 0; k < (precision ? 2 : 1); ++k) AIIReadLine(f);
      }
      Info(labels)->shapeCount = count;
      Info(labels)->countKnown = 1;
      _GDBSetNumShapes(labels, count);
    } else if (two && (Starts(l, "TX6  ") || Starts(l, "TX7  "))) {
      f->doublePrecision = precision;
      // Skips the extra line after the text header. This has to come before NewLayer, which takes
      // the reader's position as the start of the first text record.
      AIIReadLine(f);
      if (!LayerOfKind(f, AII_KIND_TEXT)) NewLayer(f, AII_KIND_TEXT, "AII-Text Layer");
    } else if (two && Starts(l, "PRJ  ")) {
      // The first projection stands: later PRJ sections are ignored, and so is the first one when
      // SetProjectionInfo was called before the scan.
      if (f->projectionKnown) continue;
      StringList lines = nullptr;
      while (!AIIAtEnd(f)) {
        const char* p = AIIReadLine(f);
        if (Starts(p, "EOP")) break;
        lines = AddStringToList(lines, p);
      }
      ReadArcInfoProjectionFile(lines, &f->projection);
      DestroyStringList(lines);
      f->projectionKnown = 1;
    } else if (two && Starts(l, "GRD  ")) {
      // Consumes the grid up to "EOG" so that its value lines are not tested as section or table
      // headers.
      while (!AIIAtEnd(f)) {
        const char* g = AIIReadLine(f);
        if (Starts(g, "EOG")) break;
        DebugOver(3, "Source line %d: %s\n", f->reader.line, g);
      }
    } else if (IsTableHeader(line)) {
      ScanTable(f, line);
    }
  }
  BuildTopology(f);
  // The reader now stands at the end of the file, so the next ReadStruct must seek and not read
  // on.
  f->current = nullptr;
  f->currentRecord = -1;
}

// ---- records ----

void SetInt(GDBShape* shape, int field, int value) {
  // Does nothing for a null shape or a negative field, so ParseRecord can run the same steps for
  // records it only passes over.
  if (shape && field >= 0) shape->pasRecord[field].i = value;
}

void SetDouble(GDBShape* shape, int field, double value) {
  if (shape && field >= 0) shape->pasRecord[field].d = value;
}

void SetString(GDBShape* shape, int field, const char* value) {
  if (!shape || field < 0) return;
  GDBFieldFree(GDB_FIELD_STRING, &shape->pasRecord[field]);
  shape->pasRecord[field].s = _HString(value);
}

// Reads the numbers of a line into the vertex list: pairs of x and y.
void AddVertices(const char* line, std::vector<GDBVertex>* out) {
  // Only complete pairs are taken: three numbers give one vertex, and a line without numbers gives
  // none. Entries of `v` beyond the count read are never used, as they are not set.
  double v[4];
  const int got = std::sscanf(line, "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]);
  for (int k = 0; k + 1 < got; k += 2) out->push_back({v[k], v[k + 1], 0});
}

void PrematureEnd() {
  IMPError(-1, IMP_WARNING, "%s",
           NLSLookup("@PrematureEOF-GDBNoSupportSplitIntoEXX:Premature end of file.\nGDB does not support files "
                     "split into E00, E01, etc.\n"));
}

// Must run before the record's first line is read. Only every tenth record is noted, so record 30
// goes to slot 3 and record 31 nowhere. Slots with no known position hold -1, which ReadStruct
// steps back over.
void Remember(AIILayerInfo* info, AIIFileInfo* f, int record) {
  if (record % kSeekStep != 0) return;
  const size_t slot = static_cast<size_t>(record / kSeekStep);
  if (info->seekOffsets.size() <= slot) {
    info->seekOffsets.resize(slot + 1, -1);
    info->seekLines.resize(slot + 1, -1);
  }
  info->seekOffsets[slot] = AIITell(f);
  info->seekLines[slot] = f->reader.line;
}

// Parses the record after the current one; false at the section's end.
bool ParseRecord(AIIFileInfo* f, GDBLayer_t* layer, GDBShape* shape) {
  AIILayerInfo* info = Info(layer);
  // The number is stored in `currentRecord` only once the record has been parsed, so at the end of
  // the section it still names the last good record.
  const int record = f->currentRecord + 1;
  Remember(info, f, record);
  const std::string first = AIIReadLine(f);
  if (AIIAtEnd(f) && AIIIsBlank(first.c_str())) return false;
  std::vector<GDBVertex> vertices;
  switch (info->kind) {
    case AII_KIND_ARCS: {
      const int coverage = Column(first, 1, 10);
      if (coverage == -1) return false;
      const int topo[4] = {Column(first, 21, 10), Column(first, 31, 10), Column(first, 41, 10), Column(first, 51, 10)};
      for (int k = 0; k < 4; ++k) SetInt(shape, info->topoFields[k], topo[k]);
      const int count = Column(first, 61, 10);
      int got = 0;
      // With a shape, the vertices actually parsed are counted, and a line that gives none still
      // counts as one so that the loop ends. Without a shape the line length decides: four numbers
      // of 14 characters make 56, which is two vertices, while 49 characters or fewer make one.
      while (got < count) {
        const std::string line = AIIReadLine(f);
        if (AIIAtEnd(f) && AIIIsBlank(line.c_str())) {
          PrematureEnd();
          break;
        }
        if (shape) {
          const size_t before = vertices.size();
          AddVertices(line.c_str(), &vertices);
          got += static_cast<int>(vertices.size() - before);
          if (vertices.size() == before) ++got;
        } else {
          got += line.size() <= 49 ? 1 : 2;
        }
      }
      break;
    }
    case AII_KIND_CENTROIDS: {
      int labels = 0;
      double x = 0, y = 0;
      const int got = std::sscanf(first.c_str(), "%d %lf %lf", &labels, &x, &y);
      if (got < 1) ReadingError();
      if (labels == -1) return false;
      if (got == 3) vertices.push_back({x, y, 0});
      // The label numbers stand eight to a line and are not kept: 8 labels mean one line to skip,
      // 9 mean two, and 0 mean none.
      for (int k = 0; k < (labels + 7) / 8; ++k) AIIReadLine(f);
      break;
    }
    case AII_KIND_LABELS: {
      int id = 0, polygon = 0;
      double x = 0, y = 0;
      const int got = std::sscanf(first.c_str(), "%d %d %lf %lf", &id, &polygon, &x, &y);
      if (got < 1) ReadingError();
      if (id == -1) return false;
      // Kept on the file record because ReadAttrib finds the label's table row by these two
      // numbers. It therefore has to run before another label is parsed.
      f->labelId = id;
      f->labelPolygon = polygon;
      if (got == 4) vertices.push_back({x, y, 0});
      for (int k = 0; k < (f->doublePrecision ? 2 : 1); ++k) AIIReadLine(f);
      break;
    }
    case AII_KIND_POLYGONS: {
      const int arcs = Column(first, 1, 10);
      if (arcs <= 0) return false;
      // In double precision the head of the record takes a second line, which must be skipped
      // before the arc list.
      if (f->doublePrecision) AIIReadLine(f);
      std::vector<int32_t> list;
      // Two arcs share a line, each in a group of 30 characters that begins with the arc number,
      // so 5 arcs take (5 + 1) / 2 = 3 lines. The number's sign is dropped, and an arc number of 0
      // is stored as -1.
      for (int k = 0; k < (arcs + 1) / 2; ++k) {
        const std::string line = AIIReadLine(f);
        for (int t = 0; t < 2 && static_cast<int>(list.size()) < arcs; ++t) {
          if (t == 1 && line.size() <= 40) break;
          const int arc = std::abs(Column(line, 1 + 30 * t, 10));
          list.push_back(arc == 0 ? -1 : arc);
        }
      }
      if (shape && info->arcIdList >= 0) {
        GDBFieldFree(GDB_FIELD_COUNTED_INT, &shape->pasRecord[info->arcIdList]);
        // The field holds its own length in front: element 0 is the count and the arcs follow, so
        // three arcs need four integers.
        int32_t* l = static_cast<int32_t*>(std::malloc((list.size() + 1) * sizeof(int32_t)));
        l[0] = static_cast<int32_t>(list.size());
        std::copy(list.begin(), list.end(), l + 1);
        shape->pasRecord[info->arcIdList].l = l;
      }
      break;
    }
    case AII_KIND_TEXT: {
      int v[7];
      const int got =
          std::sscanf(first.c_str(), "%d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
      if (got != 7) ReadingError();
      if (v[0] == -1) return false;
      SetInt(shape, info->repCode, v[6]);
      // After the seven numbers come seven lines that are not used, then the height, then as many
      // coordinate lines as the third number says, and last the text. Every one of them must be
      // read even without a shape, or the next record would start in the wrong place.
      for (int k = 0; k < 7; ++k) AIIReadLine(f);
      SetDouble(shape, info->textHeight, std::atof(AIIReadLine(f)));
      for (int k = 0; k < v[2]; ++k) {
        double x = 0, y = 0;
        if (std::sscanf(AIIReadLine(f), "%lf %lf", &x, &y) != 2) continue;
        // A repeated vertex adds nothing to where the text stands.
        if (!vertices.empty() && std::fabs(x - vertices.back().x) < 1e-9 && std::fabs(y - vertices.back().y) < 1e-9)
          continue;
        vertices.push_back({x, y, 0});
      }
      SetString(shape, info->textString, AIIReadLine(f));
      break;
    }
    default:
      return false;
  }
  f->currentRecord = record;
  if (shape) {
    std::free(shape->pasVertices);
    shape->pasVertices = vertices.empty() ? nullptr : GDBVertexCopy(vertices.data(), static_cast<int>(vertices.size()));
    shape->nVertices = static_cast<int32_t>(vertices.size());
  }
  return true;
}

// Positions the reader at record n (0-based) of the layer's section and
// parses it into the shape (when given): false when the section ends first.
bool ReadStruct(AIIFileInfo* f, GDBLayer_t* layer, int n, GDBShape* shape) {
  AIILayerInfo* info = Info(layer);
  if (info->kind == AII_KIND_NODES || info->kind == AII_KIND_TABLE || info->sectionLine < 0) return false;
  DebugOver(2, "Read Struct %d on Layer %s\n", n, layer->pszDescription ? layer->pszDescription : "");
  // True when simply reading on may not do: another layer was read last, the record lies at or
  // before the current one, or it is more than ten records ahead.
  const bool behind = f->current != layer || n <= f->currentRecord || n - f->currentRecord > kSeekStep;
  if (behind) {
    int slot = std::min(n / kSeekStep, static_cast<int>(info->seekOffsets.size()) - 1);
    while (slot >= 0 && info->seekOffsets[static_cast<size_t>(slot)] < 0) --slot;
    // Even then the reader stays where it is when it already stands at or past the best remembered
    // position. At record 35, going to 47 with slot 3 as the last one known, it reads on from 35
    // and does not return to 30.
    const bool ahead = f->current == layer && f->currentRecord < n && f->currentRecord >= slot * kSeekStep;
    if (!ahead) {
      if (slot >= 0) {
        AIISeek(f, info->seekOffsets[static_cast<size_t>(slot)]);
        f->reader.line = info->seekLines[static_cast<size_t>(slot)];
        // One less than the slot's record, because ParseRecord handles the record after the
        // current one. For n = 37 and slot 3 this is 29, and records 30 to 37 are then parsed.
        f->currentRecord = slot * kSeekStep - 1;
      } else {
        AIISeek(f, info->sectionOffset);
        f->reader.line = info->sectionLine;
        f->currentRecord = -1;
      }
      f->current = layer;
    }
  }
  while (f->currentRecord < n) {
    // Only the wanted record is given the shape; those before it are parsed to move the reader and
    // note positions.
    const bool target = f->currentRecord + 1 == n;
    if (!ParseRecord(f, layer, target ? shape : nullptr)) {
      // The reader has passed the terminator, so `current` is cleared to force a seek next time.
      // The number reached is saved first, for CountShapes.
      f->lastParsed = f->currentRecord;
      f->current = nullptr;
      return false;
    }
  }
  return true;
}

int CountShapes(AIIFileInfo* f, GDBLayer_t* layer) {
  AIILayerInfo* info = Info(layer);
  // The answer is cached, so a section is counted by parsing once at most. That pass also fills
  // the remembered positions that later shape reads start from.
  if (info->countKnown) return info->shapeCount;
  int count = 0;
  if (info->sectionLine >= 0 && info->kind != AII_KIND_NODES && info->kind != AII_KIND_TABLE) {
    ReadStruct(f, layer, kEndOfSection, nullptr);
    // The section's end leaves the number of the last record parsed.
    count = std::max(0, f->lastParsed + 1);
  }
  info->shapeCount = count;
  info->countKnown = 1;
  _GDBSetNumShapes(layer, count);
  if (count == 0) {
    // The new text is built from the old description, so it must exist before the old one is
    // freed.
    HeapText description(HSPrintf("%s: (Empty)\n", layer->pszDescription ? layer->pszDescription : ""));
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(description.get());
  }
  return count;
}

// ---- attributes ----

// Loads the table's records from `first` on into the window.
void LoadWindow(AIIFileInfo* f, AIILayerInfo* info, int first, int size) {
  // Attribute rows are fetched between shape reads, so the reader's position, line, layer and
  // record are saved here and put back at the end. Otherwise the next ParseRecord would read table
  // rows as geometry.
  const int64_t offset = AIITell(f);
  const int line = f->reader.line;
  GDBLayer_t* current = f->current;
  const int currentRecord = f->currentRecord;
  AIISeek(f, info->tableOffset);
  // Rows are reached by reading lines, not by calculating an offset: row 100 with two lines to a
  // record skips 200 lines. The product is taken in 64 bits so that it cannot overflow an int.
  for (int64_t skip = int64_t{first} * info->linesPerRecord; skip > 0; --skip) AIIReadLine(f);
  info->window.assign(static_cast<size_t>(size), {});
  for (int r = 0; r < size; ++r) {
    std::string text;
    for (int k = 0; k < info->linesPerRecord; ++k) {
      std::string l = AIIReadLine(f);
      // Padded to the full 80 characters because values are cut by position alone; a line without
      // its trailing blanks would otherwise shift everything on the lines after it.
      l.resize(80, ' ');
      text += l;
    }
    std::vector<std::string>& items = info->window[static_cast<size_t>(r)];
    size_t at = 0;
    for (int32_t width : info->itemWidths) {
      items.push_back(at < text.size() ? text.substr(at, static_cast<size_t>(width)) : std::string());
      at += static_cast<size_t>(width);
    }
  }
  info->windowFirst = first;
  info->windowLast = first + size - 1;
  AIISeek(f, offset);
  f->reader.line = line;
  f->current = current;
  f->currentRecord = currentRecord;
}

bool EnsureWindow(AIIFileInfo* f, AIILayerInfo* info, int n, bool whole) {
  if (n < 0 || n >= info->recordCount) return false;
  if (n >= info->windowFirst && n <= info->windowLast && info->windowFirst >= 0) return true;
  // Labels need the whole table because their row may be anywhere in it. Other layers hold at most
  // kWindowLimit rows at a time.
  const int size = whole ? info->recordCount : std::min(info->recordCount, kWindowLimit);
  int first = 0;
  if (size < info->recordCount) {
    const bool near = info->windowLast >= 0 && n > info->windowLast && n <= info->windowLast + kSeekStep;
    // The first load, or reading on just past the window, starts at n; a jump puts n in the
    // middle. With 200000 rows and a window of 50000, a jump to row 120000 loads from 95000. A
    // jump to 190000 would run past the end from 165000, so it starts at 150000 instead.
    first = info->windowFirst < 0 || near ? n : std::max(0, n - size / 2);
    if (first + size > info->recordCount) first = near ? n : info->recordCount - size;
    first = std::min(first, info->recordCount - 1);
  }
  LoadWindow(f, info, first, std::min(size, info->recordCount - first));
  return true;
}

void SetItem(GDBLayer_t* layer, GDBShape* shape, int field, const std::string& text) {
  GDBField& v = shape->pasRecord[field];
  // The type of the defined field decides the conversion, not that of the table item. Fields of
  // other types are left as they are.
  switch (layer->pasFieldDefn[field].nType) {
    case GDB_FIELD_DOUBLE:
      v.d = std::atof(text.c_str());
      break;
    case GDB_FIELD_INTEGER:
      v.i = std::atoi(text.c_str());
      break;
    case GDB_FIELD_STRING:
      GDBFieldFree(GDB_FIELD_STRING, &v);
      v.s = _HString(TrimRight(text).c_str());
      break;
    default:
      break;
  }
}

void ReadAttrib(AIIFileInfo* f, GDBLayer_t* layer, int id, GDBShape* shape) {
  AIILayerInfo* info = Info(layer);
  if (!info->itemWidths.empty() && info->tableLine >= 0) {
    const std::vector<std::string>* items = nullptr;
    if (info->kind == AII_KIND_LABELS) {
      const int n = id - info->firstId;
      if (EnsureWindow(f, info, 0, true)) {
        // A label's row is matched by its fourth item, the label id, and, when the file has
        // polygons, also by its third, the polygon number. The row at the label's own position is
        // tried first, and all rows are searched only if that one does not match.
        auto matches = [&](const std::vector<std::string>& r) {
          return r.size() >= 4 && std::atoi(r[3].c_str()) == f->labelId &&
                 (!f->hasPolygons || std::atoi(r[2].c_str()) == f->labelPolygon);
        };
        if (n >= 0 && n < static_cast<int>(info->window.size()) && matches(info->window[static_cast<size_t>(n)]))
          items = &info->window[static_cast<size_t>(n)];
        for (size_t r = 0; !items && r < info->window.size(); ++r)
          if (matches(info->window[r])) items = &info->window[r];
      }
      if (!items) {
        // Without a record of its own the label keeps its ids.
        if (layer->nFields > 3) {
          if (GDBGetFieldType(layer, 2) == GDB_FIELD_INTEGER) shape->pasRecord[2].i = f->labelPolygon;
          if (GDBGetFieldType(layer, 3) == GDB_FIELD_INTEGER) shape->pasRecord[3].i = f->labelId;
        }
      }
    } else {
      const int n = id - 1;
      if (EnsureWindow(f, info, n, false)) items = &info->window[static_cast<size_t>(n - info->windowFirst)];
    }
    if (!items) DebugOver(0, "No attrib for shape %d in %s, using default values.\n", id, layer->pszDescription);
    // Item i goes to field i, so this relies on the fields standing in the order of the table's
    // items.
    for (size_t i = 0; items && i < items->size() && static_cast<int>(i) < layer->nFields; ++i) {
      const int field = static_cast<int>(i);
      // The geometry's own values stand.
      if (field == info->arcIdList || field == info->textString || field == info->repCode) continue;
      bool fromArc = false;
      for (int k = 0; k < 4; ++k) fromArc = fromArc || (info->topoFromArc[k] && info->topoFields[k] == field);
      if (!fromArc) SetItem(layer, shape, field, (*items)[i]);
    }
  }
  if (info->kind == AII_KIND_ARCS) {
    for (int k = 0; k < 4; ++k) {
      const int field = info->topoFields[k];
      if (field < 0) continue;
      int32_t& v = shape->pasRecord[field].i;
      // Node numbers below 1 and polygon numbers below 2 become -1. Polygon 1 is the outside,
      // which is never handed out as a shape, so an arc along the outer edge gets -1 on that side.
      if (v < (k < 2 ? 1 : 2)) v = -1;
    }
  }
}

// ---- the grid ----

int ReadGridScanline(FILE* fp, intptr_t, int row, int count, void* destination) {
  AIIFileInfo* f = Find(fp);
  if (!f) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
  if (row < 0 || row >= f->rows) return 0;
  const int width = 14;
  // Reads row r and notes where the next one starts. With a null `out` it serves only to find that
  // offset.
  auto readRow = [&](int r, void* out) {
    // An offset past the file size is the mark set below when the file ended during the previous
    // row, so this row has no data.
    if (f->scanlines[static_cast<size_t>(r)] > f->fileSize)
      IMPError(54, IMP_ERROR,
               NLSLookup("@E00Grid_FLN_AppearsTruncatedScanline_NUM_:E00 Grid file `%s'\nappears to be truncated "
                         "around scanline %d.\n"),
               fp2name(fp), r + 1);
    if (r % 10 == 0) DebugOver(2, "Reading scanline %d\n", r);
    AIISeek(f, f->scanlines[static_cast<size_t>(r)]);
    // The grid moves the shared reader, so a layer read afterwards must seek again.
    f->current = nullptr;
    std::string line;
    size_t at = 0;
    for (int i = 0; i < f->columns; ++i) {
      // Values are 14 characters wide and wrap over lines, so the next line is fetched when the
      // rest of the current one is used up or blank.
      if (at >= line.size() || AIIIsBlank(line.c_str() + at)) {
        if (AIIAtEnd(f)) break;
        line = AIIReadLine(f);
        at = 0;
      }
      const std::string value = line.substr(at, width);
      at += width;
      // Columns beyond `count` are still walked through, since the next row's offset is only right
      // once the whole row has been read.
      if (!out || i >= count) continue;
      if (f->channelType == 4)
        static_cast<float*>(out)[i] = static_cast<float>(std::atof(value.c_str()));
      else
        static_cast<int16_t*>(out)[i] = static_cast<int16_t>(std::atoi(value.c_str()));
    }
    f->scanlines[static_cast<size_t>(r) + 1] = AIIAtEnd(f) ? f->fileSize + 1 : AIITell(f);
  };
  // Row offsets are learned only by reading. Asking for row 5 first walks through rows 0 to 4;
  // after that each of them can be reached directly.
  for (int r = 0; r < row; ++r)
    if (f->scanlines[static_cast<size_t>(r) + 1] < 0) readRow(r, nullptr);
  readRow(row, destination);
  return 1;
}

// Reads the GRD header when the line after "EXP" begins one.
void DefineGrid(AIIFileInfo* f) {
  // Expects the reader just after the "EXP" line, where AIIRewind leaves it. OpenFile rewinds
  // again afterwards because this moves on.
  const std::string first = AIIReadLine(f);
  if (!Starts(first.c_str(), "GRD")) return;
  f->isGrid = 1;
  int type = 1;
  if (std::sscanf(AIIReadLine(f), "%d %d %d %lf", &f->columns, &f->rows, &type, &f->noData) < 3) ReadingError();
  double w = 1, h = 1;
  std::sscanf(AIIReadLine(f), "%lf %lf", &w, &h);
  f->cellWidth = w;
  f->cellHeight = -h;
  std::sscanf(AIIReadLine(f), "%lf", &f->left);
  // The left edge is the first number of one line and the top is the second number of the next, so
  // the number before it is read and dropped.
  std::sscanf(AIIReadLine(f), "%*f %lf", &f->top);
  f->channelType = type == 2 ? 4 : 2;
  // Checked before the offsets are sized, as a negative row count would turn into a huge
  // allocation.
  if (f->columns < 1 || f->rows < 1) ReadingError();
  // One entry more than there are rows, because each row records the start of the next; -1 means
  // not yet known. Row 0 begins right after the header.
  f->scanlines.assign(static_cast<size_t>(f->rows) + 1, -1);
  f->scanlines[0] = AIITell(f);
}

// ---- slots ----

FILE* OpenFile(const char* path, const char* mode) {
  if (!mode || std::strcmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, AII_FORMAT, "rm");
  if (!fp) IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", path);
  // From here on an early exit frees the record and closes the file, until `undo.f` is cleared at
  // the end.
  AIIFileUnwind undo(fp);
  AIIFileInfo* f = undo.f;
  f->fileSize = DKSize(path);
  char head[16] = {};
  DKRead(fp, head, 0, sizeof head - 1);
  if (strncasecmp(head, "EXP ", 4) != 0) {
    IMPError(11, IMP_WARNING, NLSLookup("@_FLN_CorruptedFile:%.6s, Corrupted File"), path);
    return nullptr;
  }
  Geosys2ProjInfo(&f->projection, "METER", 0, 0, 1, 1);
  // The number after "EXP " selects the form: 0 for plain text, anything else for compressed. Only
  // plain files are read through a mapped view.
  f->reader.compressed = std::atoi(head + 4);
  f->reader.mapped = !f->reader.compressed && DKMMapInfo(fp, nullptr) ? 1 : 0;
  AIIRewind(f);
  DefineGrid(f);
  if (f->isGrid) {
    // A grid becomes a single channel that ReadGridScanline fills. Any other file gets a nominal
    // image of 512 by 512 without channels, a size GeorefIO uses to derive a pixel size from the
    // bounds.
    if (RawDefine(fp, f->columns, f->rows, 1, f->channelType, RAW_INTERLEAVE_PIXEL, 0) != 0)
      IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    FCNSetChanInfo(fp, 1, f->channelType, 1, ReadGridScanline, nullptr, 0);
  } else if (RawDefine(fp, 512, 512, 0, 2, RAW_INTERLEAVE_PIXEL, 0) != 0) {
    IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  }
  AIIRewind(f);
  undo.f = nullptr;
  return fp;
}

GDBLayer_t* GetLayer(FILE* fp, int n) {
  AIIFileInfo* f = Find(fp);
  if (!f) return nullptr;
  ScanFile(f);
  if (n < 1 || n > f->layerCount || f->layers[n - 1]->nSegment != n) return nullptr;
  GDBLayer_t* layer = f->layers[n - 1];
  if (f->writing || !layer->pDriverData) return layer;
  AIILayerInfo* info = Info(layer);
  // Fields come first for layers without a table, then the count, which may parse the whole
  // section. The file's bounds are applied once per layer.
  if (!info->attribsInitialised) InitAttrib(f, layer, nullptr, false);
  CountShapes(f, layer);
  if (!info->extentsApplied && f->boundsValid) {
    _GDBSetExtents(layer, &f->boundsMin, &f->boundsMax);
    info->extentsApplied = 1;
  }
  return layer;
}

int SegNext(FILE* fp, int type, int previous) {
  AIIFileInfo* f = Find(fp);
  if (!f || type != GDB_SEG_VECTOR) return -1;
  ScanFile(f);
  const int next = previous <= 0 ? 1 : previous + 1;
  return next > f->layerCount ? -1 : next;
}

int SegDescIO(FILE* fp, int mode, int type, int n, char* buffer) {
  AIIFileInfo* f = Find(fp);
  if (!f) return -1;
  if (type != GDB_SEG_VECTOR) return type;
  ScanFile(f);
  if (n < 1 || n > f->layerCount || !buffer) return -1;
  GDBLayer_t* layer = f->layers[n - 1];
  if (mode == 0) {
    if (layer->pszDescription && *layer->pszDescription)
      std::snprintf(buffer, GDB_DESCRIPTION_SIZE, "%.*s", GDB_DESCRIPTION_SIZE - 1, layer->pszDescription);
    else
      std::snprintf(buffer, GDB_DESCRIPTION_SIZE, "AII Vector Layer %d", n);
    return 0;
  }
  // The new text is made before the old description is freed, and release passes its ownership to
  // the layer.
  HeapText text(*buffer ? _HString(buffer) : HSPrintf("AII Vector Layer %d", n));
  std::free(layer->pszDescription);
  layer->pszDescription = text.release();
  return 0;
}

// Polygons and centroids start at 2 (1 is the outside polygon), and so do
// the labels of a coverage with arc topology.
int FirstId(const AIIFileInfo* f, AIILayerInfo* info) {
  int first = 1;
  if (info->kind == AII_KIND_POLYGONS || info->kind == AII_KIND_CENTROIDS) first = 2;
  if (info->kind == AII_KIND_LABELS && f->arcTopology) first = 2;
  info->firstId = first;
  return first;
}

int LastId(const GDBLayer_t* layer) {
  const AIILayerInfo* info = Info(layer);
  // Labels number their records from the first id, so 10 labels starting at 2 end at 11. Elsewhere
  // record and id differ by one, so 10 polygons have the ids 2 to 10. FirstId must have stored the
  // first id before this is called.
  if (info->kind == AII_KIND_LABELS) return info->firstId + info->shapeCount - 1;
  return info->shapeCount;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  AIIFileInfo* f = OwnerOf(layer);
  if (!f) return -1;
  // The node layer built from the arcs holds its shapes in its caches.
  if (!layer->pDriverData) return GDBCoverageNextNodeId(layer, previous);
  AIILayerInfo* info = Info(layer);
  if (!f->writing) CountShapes(f, layer);
  if (previous == -1) {
    // A polygon layer whose only record is the outside polygon has no shapes to hand out.
    if (info->shapeCount <= 0 || (info->kind == AII_KIND_POLYGONS && info->shapeCount <= 1)) return -1;
    return FirstId(f, info);
  }
  return previous < LastId(layer) ? previous + 1 : -1;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  AIIFileInfo* f = OwnerOf(layer);
  if (!f) return nullptr;
  // A file being written is not read back.
  if (!layer->pDriverData || f->writing) return nullptr;
  AIILayerInfo* info = Info(layer);
  // The range test below needs both the count and the first id, so both are settled before it.
  CountShapes(f, layer);
  FirstId(f, info);
  if (id < info->firstId || id > LastId(layer)) return nullptr;
  return IMPTrapValue<GDBShape*>(nullptr, [&]() -> GDBShape* {
    GDBShape* shape = GDBShapeAlloc(layer);
    const int record = info->kind == AII_KIND_LABELS ? id - info->firstId : id - 1;
    if (!ReadStruct(f, layer, record, shape)) {
      GDBShapeFree(layer, shape);
      return nullptr;
    }
    // Has to follow ReadStruct directly: the label ids it matches are those of the record just
    // parsed, and its table values are written over a shape that already holds the geometry.
    ReadAttrib(f, layer, id, shape);
    return shape;
  });
}

StringList MetaDataIO(FILE* fp, int mode, int type, int n, StringList list) {
  AIIFileInfo* f = Find(fp);
  if (!f) return nullptr;
  if (type == GDB_LAYERTYPE_IMAGE) {
    if (mode != 0 || n != 1 || !f->isGrid) return nullptr;
    char value[64];
    std::snprintf(value, sizeof value, "%.7G", f->noData);
    StringList out = SetAuxEntry(nullptr, "NO_DATA_VALUE", value);
    if (f->vatLayer > 0) {
      HeapText ref(GDBBuildREF(1, fp2filename(fp), fp2filename(fp), GDB_SEG_VECTOR, f->vatLayer));
      out = SetAuxEntry(out, "JOIN1_Layer", ref.get());
      out = SetAuxEntry(out, "Join1_ForeignKey", "VALUE");
      out = SetAuxEntry(out, "Join1_Status", "activated");
    }
    return out;
  }
  GDBLayer_t* layer = nullptr;
  if (type == GDB_SEG_VECTOR) {
    ScanFile(f);
    if (n < 1 || n > f->layerCount) return nullptr;
    layer = f->layers[n - 1];
  }
  if (type == GDB_SEG_VECTOR && layer->pDriverData) {
    if (mode == 0) {
      // Stored entries come first, then the measures and the coverage description are added to the
      // same list.
      StringList out = RawMetaDataIO(fp, 0, type, n, nullptr);
      out = GDBCoverageMeasureEntries(out, layer);
      return GDBCoverageDescribeLayer(out, layer, f->layers, f->layerCount, f->arcTopology);
    }
    if (f->writing)
      if (const char* type = FetchAuxEntry(list, "LAYER_TYPE")) Info(layer)->layerType = type;
    StringList rest = GDBCoverageStoredEntries(list);
    if (rest) {
      RawMetaDataIO(fp, 1, type, n, rest);
      DestroyStringList(rest);
    }
    return nullptr;
  }
  if (type == GDB_LAYERTYPE_FILE || type == GDB_SEG_VECTOR) {
    if (mode == 0) return DuplicateStringList(f->metadata);
    DestroyStringList(f->metadata);
    f->metadata = DuplicateStringList(list);
    return nullptr;
  }
  return nullptr;
}

int GeorefIO(FILE* fp, int mode, ProjInfo_t* record) {
  return IMPTrapValue(-1, [&] {
    AIIFileInfo* f = Find(fp);
    if (!f || !record) IMPErrChar(11, IMP_ERROR, "fp", "");
    // Writing the georeferencing is accepted but stores nothing.
    if (mode == 1) return 0;
    if (mode != 0) return 0;
    *record = f->projection;
    // A grid uses its own corner and cell size, and so does a file without valid bounds. Otherwise
    // the bounds are spread over the raw image: 1024 units across 512 pixels give a pixel of 2,
    // and the y size comes out negative because lines run downwards.
    if (f->isGrid || !f->boundsValid) {
      record->ul_x = f->left;
      record->ul_y = f->top;
      record->pixel_x = f->cellWidth;
      record->pixel_y = -std::fabs(f->cellHeight);
    } else {
      int pixels = 512, lines = 512, channels = 0;
      RawSizeInfo(fp, &pixels, &lines, &channels);
      record->ul_x = f->boundsMin.x;
      record->ul_y = f->boundsMax.y;
      record->pixel_x = (f->boundsMax.x - f->boundsMin.x) / pixels;
      record->pixel_y = (f->boundsMin.y - f->boundsMax.y) / lines;
    }
    return DecodeGeosys(record->geosys, record->geosys);
  });
}

int GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* record) {
  AIIFileInfo* f = OwnerOf(layer);
  if (!f || !record) return 0;
  *record = f->projection;
  return DecodeGeosys(record->geosys, record->geosys);
}

int SetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* record) {
  AIIFileInfo* f = OwnerOf(layer);
  if (!f || !record) return 0;
  f->projection = *record;
  f->projectionKnown = 1;
  return 1;
}

}  // namespace

int AIITestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header) return 0;
  const char* h = probe->header;
  if (probe->headerLength < 4 || strncasecmp(h, "EXP ", 4) != 0) return 0;
  // A compressed file is accepted on its first line alone, since what follows is encoded. A plain
  // one must also show a known section word, unless the header bytes end before the first line
  // does.
  if (std::atoi(h + 4) != 0) return 1;
  const char* end = static_cast<const char*>(std::memchr(h, '\n', static_cast<size_t>(probe->headerLength)));
  if (!end) return 1;
  const char* p = end + 1;
  const char* stop = h + probe->headerLength;
  // The first line after the "EXP" line that holds anything.
  while (p < stop && (*p == '\r' || *p == '\n' || *p == ' ' || *p == '\t')) ++p;
  for (const char* word : {"ARC", "LAB", "CNT", "TX6", "TX7", "TOL", "PAL", "IFO", "GRD"})
    if (stop - p >= 3 && strncasecmp(p, word, 3) == 0) return 1;
  return 0;
}

FILE* AIIOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode); })) return nullptr;
  return fp;
}

int AIIClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    AIIFileInfo* f = IMPHandleValid(fp) ? Find(fp) : nullptr;
    if (!f) IMPErrChar(23, IMP_ERROR, "fp", "Invalid file pointer.\n");
    // A failure while finishing a written file is held back until the record has been freed and
    // the file closed, and only then raised; the trap turns it into -1.
    IMPFirstFailure first;
    if (f->writing) first.Run([&] { AIIFinishFile(f); });
    AIIFreeFileInfo(f);
    first.Raise();
    result = 0;
  });
  return result;
}

StringList AIIOptionKeywords() { return AddStringToList(nullptr, "LayerType"); }

StringList AIIOptionValues(const char* keyword) {
  if (!keyword || strcasecmp(keyword, "LayerType") != 0) return nullptr;
  StringList values = nullptr;
  for (const char* v : {"UNKNOWN", "POINT", "ARC"}) values = AddStringToList(values, v);
  return values;
}

const char* AIIOptionDefault(const char* keyword) {
  return keyword && strcasecmp(keyword, "LayerType") == 0 ? "UNKNOWN" : nullptr;
}

void AIIRegister() {
  GDBInfo_s* info = GDBRegister(AII_FORMAT);
  if (!info) return;
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->Hint = RawHint;
  info->ChanDescIO = RawChanDescIO;
  info->IntChanIO = RawIntChanIO;
  info->RealChanIO = RawRealChanIO;
  info->ByteChanIO = RawByteChanIO;
  info->GetChanInfo = RawGetChanInfo;
  info->Test = AIITestOpen;
  info->Open = AIIOpen;
  info->Close = AIIClose;
  info->GetLayer = GetLayer;
  info->ClearLayer = AIIClearLayer;
  info->ProjectionIO = GeorefIO;
  info->GetProjectionInfo = GetProjectionInfo;
  info->SetProjectionInfo = SetProjectionInfo;
  info->GetNextShapeId = GetNextShapeId;
  info->GetShape = GetShape;
  info->CreateShape = AIICreateShape;
  info->SetShape = AIISetShape;
  info->Create = AIICreate;
  info->CreateLayer = AIICreateLayer;
  info->AddField = AIIAddField;
  info->SegNext = SegNext;
  info->SegDescIO = SegDescIO;
  info->MetaDataIO = MetaDataIO;
  info->CopyTopoLayers = AIIWriteTopology;
  info->GetOptionKeywords = AIIOptionKeywords;
  info->GetOptionKeywordValues = AIIOptionValues;
  info->GetOptionKeywordDefault = AIIOptionDefault;
  std::strcpy(info->ShortName, "E00");
  info->Description = "Arc/Info Import/Export";
  // The capabilities are set by position, counted from 1 at HasGeometry, so these numbers depend
  // on the order of the members of Caps.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 10, 11, 12, 16, 17, 18, 19, 20, 23, 35}) words[w - 1] = 1;
  for (int w : {5, 6, 7, 8, 9, 14, 15, 22, 27, 28}) words[w - 1] = 0;
}

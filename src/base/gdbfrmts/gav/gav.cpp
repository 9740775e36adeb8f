// The generic ASCII vector driver: the probe, opening a data set by its
// description, reading shapes line by line, the layer metadata and
// projection, and writing a new data set one line per shape.
#include "base/gdbfrmts/gav/gav.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/gav/gavdesc.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Reads delimited or fixed-column text as vector layers, guided by a description file, and writes
// new data sets with one line per shape. Open and Create parse the description into descs and add
// a record to gFiles, which later calls find through the handle. The layers of a file share one
// line source, so sourceOwner and each layer's position say where it stands, and code that moves
// it must keep them true. GetNextShapeId may read a line ahead, which GetShape then uses. When
// writing, the layer and its fields must exist before the first SetShape, which writes the field
// list; Close adds name, units and row count.
constexpr int kReadCacheLimit = 40000;
// Given as text to the fields of variable layers. FloatInRange makes an exception for the same
// number, so the two must change together.
constexpr const char* kNoData = "-1.23e34";

// Lets a unique_ptr free a token list through the library's own call, on early returns as well.
struct ListFree {
  void operator()(char** list) const { DestroyStringList(list); }
};
using Tokens = std::unique_ptr<char*, ListFree>;

// What one layer knows of its place in the data.
struct LayerState {
  int count = -1;  // -1 while unknown
  int corrupted = 0;
  int position = -1;  // id of the next data line the source gives this layer; -1 unknown
  int idsGiven = 0;   // read ahead by GetNextShapeId without a known count
  // Taken from the description when reading; for a created data set WriteHeader sets it once the
  // layer's type is known.
  bool hasCoordinates = false;
  std::optional<std::string> pending;  // the line of id `position`, read ahead
};

struct GAVFileInfo {
  GAVFileInfo* next = nullptr;
  FILE* handle = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  // Null when the lines are held in memory; code that seeks or reads it has to check.
  FILE* data = nullptr;
  std::string dataName;
  // The index of the next line in memory, or the number of lines read from the file since the last
  // rewind. A byte seek does not change it.
  int64_t lineCounter = 0;
  StringList lines = nullptr;  // in-memory lines, or null
  // descs, states and layers share one index, the segment number less one.
  std::vector<GAVLayerDesc> descs;
  std::vector<LayerState> states;
  int sourceOwner = -1;         // the layer the line source is positioned for
  std::string descriptionPath;  // set for a created data set
  bool headerWritten = false;
  bool created = false;
  bool firstLayerFieldsSkipped = false;  // the first three fields are the coordinates
};

// The list of open data sets. Find brings the record it looks for to the front, so the order
// changes with use.
GAVFileInfo* gFiles = nullptr;
// This flag and the next hold for the whole process and are not reset, so one detailed and one
// summary warning are given however many files are read.
bool gDetailedWarningGiven = false;
bool gSummaryWarningArmed = true;

GAVFileInfo* Find(const void* handle) { return handle && Promote(handle, &gFiles) ? gFiles : nullptr; }

// The file and layer index of a layer of ours.
GAVFileInfo* OwnerOf(const GDBLayer_t* layer, int* index) {
  // A layer is known by its address in the record's own array. The index is written only when the
  // layer is found.
  GAVFileInfo* file = layer ? Find(layer->fp) : nullptr;
  if (!file) return nullptr;
  for (int i = 0; i < file->layerCount; i++)
    if (file->layers[i] == layer) {
      *index = i;
      return file;
    }
  return nullptr;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// ---- the line source ----

bool NextLine(GAVFileInfo* f, std::string* line) {
  if (f->lines) {
    // The list is counted again on each call, so the cost of a line grows with the number of lines
    // in memory.
    if (f->lineCounter >= CountStringList(f->lines)) return false;
    *line = f->lines[f->lineCounter++];
    return true;
  }
  if (!f->data) return false;
  line->clear();
  // A line longer than the buffer is joined from several reads; only a piece ending in a line feed
  // closes it. A last line without one is still returned.
  char buffer[4096];
  bool any = false;
  while (std::fgets(buffer, sizeof buffer, f->data)) {
    any = true;
    line->append(buffer);
    if (!line->empty() && line->back() == '\n') break;
  }
  if (!any) return false;
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  f->lineCounter++;
  return true;
}

// Leaves sourceOwner and the positions alone, so the caller has to set them to match.
void Rewind(GAVFileInfo* f) {
  f->lineCounter = 0;
  if (!f->lines && f->data) std::fseek(f->data, 0, SEEK_SET);
}

bool IsDataLine(const GAVLayerDesc& d, const std::string& line) {
  if (line.empty()) return false;
  // A comment character counts only in the first column. The NUL test is needed because strchr
  // also finds the terminator of the comment set.
  if (d.commentChars && std::strchr(d.commentChars->c_str(), line[0]) && line[0] != '\0') return false;
  // A line of blanks is skipped only when blanks separate the fields. With another separator, or
  // in fixed columns, it is a data line whose values are blank.
  if (d.category == GAV_VARIABLE && d.blankSeparators) {
    for (char c : line)
      if (!std::isspace(static_cast<unsigned char>(c))) return true;
    return false;
  }
  return true;
}

// Without separators in the description, blanks and tabs divide the line. The last argument says
// whether a run of separators counts as one.
Tokens Split(const GAVLayerDesc& d, const std::string& line) {
  return Tokens(TokenizeDelim3(line.c_str(), d.separators ? d.separators->c_str() : " \t", d.separatorsAsOne));
}

// The next data line of the layer that has enough tokens; lines with too
// few are counted as corrupted and passed over. A variable line's tokens
// go to `tokens` when it is given, so that the line is split once.
bool NextDataLine(GAVFileInfo* f, int layer, std::string* line, Tokens* tokens = nullptr) {
  GAVLayerDesc& d = f->descs[layer];
  while (NextLine(f, line)) {
    if (!IsDataLine(d, *line)) continue;
    // Only variable lines are checked for tokens; a fixed line passes here whatever its length.
    if (d.category == GAV_VARIABLE) {
      Tokens split = Split(d, *line);
      if (!split || CountStringList(split.get()) < d.MinimumTokenCount()) {
        f->states[layer].corrupted++;
        continue;
      }
      if (tokens) *tokens = std::move(split);
    }
    return true;
  }
  return false;
}

// Puts the source at the layer's first data line.
void MoveToDataStart(GAVFileInfo* f, int layer) {
  const GAVLayerDesc& d = f->descs[layer];
  // The metadata block follows the data offset in the same unit. With an offset of 2 lines and 3
  // lines of metadata, the first data line is sought from the sixth line on.
  const int64_t skip = d.dataOffset + d.metadataSize;
  Rewind(f);
  if (d.offsetUnit == GAV_OFFSET_BYTES && !f->lines) {
    if (f->data) std::fseek(f->data, static_cast<long>(skip), SEEK_SET);
  } else {
    std::string line;
    // These are raw lines: comments and blank lines count towards the offset, unlike in MoveTo.
    for (int64_t i = 0; i < skip && NextLine(f, &line); i++) {
    }
  }
  // Taking ownership makes the other layers' positions invalid without touching them, since
  // PositionedAt checks the owner too.
  f->sourceOwner = layer;
  f->states[layer].position = 0;
  // A line read ahead belongs to the old place of the source and would otherwise be returned for
  // the wrong shape.
  f->states[layer].pending.reset();
}

// Puts the source at data line `id` of the layer; false when the data end
// before it.
bool MoveTo(GAVFileInfo* f, int layer, int id) {
  // There is no index of lines, so a seek reads from the start and costs time in proportion to id.
  // Reading shapes in order avoids it.
  MoveToDataStart(f, layer);
  std::string line;
  for (int k = 0; k < id; k++)
    if (!NextDataLine(f, layer, &line)) {
      // The source now stands at the end of the data, so the place is marked unknown and the next
      // request seeks again.
      f->states[layer].position = -1;
      return false;
    }
  f->states[layer].position = id;
  return true;
}

bool PositionedAt(const GAVFileInfo* f, int layer, int id) {
  return f->sourceOwner == layer && f->states[layer].position == id;
}

void SummaryWarning(GAVFileInfo* f, int layer) {
  const LayerState& s = f->states[layer];
  // Waits until the count is known, which for a layer without a stated row count means that the
  // end of the data was met.
  if (s.count < 0 || s.corrupted == 0 || !gSummaryWarningArmed) return;
  gSummaryWarningArmed = false;
  IMPError(104, IMP_WARNING,
           "@ThereR_NUM_CorruptedLinesInLayer_NUM_In_FLN_:There are %d corrupted line(s) in layer %d in the data "
           "file %s\n",
           s.corrupted, layer + 1, f->dataName.c_str());
}

// ---- values ----

bool AllBlank(const char* text) {
  for (; *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  return true;
}

// A blank token is 0. Blanks after the number are allowed, but other text is not: "1.5 " converts
// and "1.5m" fails.
bool ToDouble(const char* text, double* value) {
  if (AllBlank(text)) {
    *value = 0;
    return true;
  }
  char* end = nullptr;
  *value = std::strtod(text, &end);
  if (end == text) return false;
  return AllBlank(end);
}

// Accepts blanks, a sign and digits up to the end of the text, so "12.0" and "12 " fail. A blank
// text or a lone sign gives 0.
bool ToInteger(const char* text, int32_t* value) {
  const char* p = text;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (*p) return false;
  if (p == digits) {
    *value = 0;
    return true;
  }
  // strtol reports overflow only through errno, which it does not clear on success. The explicit
  // limits are needed where long is wider than 32 bits.
  errno = 0;
  const long v = std::strtol(text, nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

// The no-data value lies beyond the 1e32 limit and is let through within 1e28, so 1e33 fails but
// -1.2300001e34, which is 1e27 away, passes. NaN fails both comparisons.
bool FloatInRange(double v) { return std::abs(v) < 1e32 || std::abs(v - -1.23e34) <= 1e28; }

void CorruptedLineWarning(GAVFileInfo* f, int layer, int ordinal, const std::string& line, const char* token) {
  if (gDetailedWarningGiven) return;
  gDetailedWarningGiven = true;
  IMPError(104, IMP_WARNING,
           "@CorruptedLineIn_FLN_Layer_NUM_Line_NUM_Err_EXP_:Corrupted line in the data file \"%s\"\nLayer: %d  "
           "Line %d:\"%s\"\nProbable error: \"%s\"\n",
           f->dataName.c_str(), layer, ordinal, line.c_str(), token);
}

// Fills the shape from a variable line; the token that did not convert, or
// null.
const char* FillVariable(GAVFileInfo* f, int layer, const std::string& line, GDBShape* shape, Tokens* keep) {
  // The returned pointer points into the tokens held by keep, so keep must outlive its use. On a
  // failure the shape is partly filled, and GetShape fills it again from the next line.
  GAVLayerDesc& d = f->descs[layer];
  // A line that was read ahead comes without tokens and is split here; otherwise the split made by
  // NextDataLine is reused.
  if (!*keep) *keep = Split(d, line);
  char** tokens = keep->get();
  const int count = tokens ? CountStringList(tokens) : 0;
  // Positions count from 1. A position of 0 or beyond the line gives null, which numbers read as
  // zero and strings as empty.
  auto token = [&](int position) -> const char* {
    return position >= 1 && position <= count ? tokens[position - 1] : nullptr;
  };
  if (f->states[layer].hasCoordinates && shape->pasVertices) {
    const GAVCoordinate* axes[] = {&d.x, &d.y, &d.z};
    double* values[] = {&shape->pasVertices[0].x, &shape->pasVertices[0].y, &shape->pasVertices[0].z};
    for (int k = 0; k < 3; k++) {
      const char* t = token(axes[k]->position);
      if (t && !ToDouble(t, values[k])) return t;
    }
  }
  for (size_t i = 0; i < d.items.size(); i++) {
    const GAVDataItem& item = d.items[i];
    // The fields were added by AddLayers in the order of the items, so one index serves both.
    GDBField& field = shape->pasRecord[i];
    const char* t = token(item.position);
    switch (item.type) {
      case GDB_FIELD_FLOAT: {
        double v = 0;
        // Only single precision fields are checked for range; doubles take whatever converts.
        if (t && (!ToDouble(t, &v) || !FloatInRange(v))) return t;
        field.f = static_cast<float>(v);
        break;
      }
      case GDB_FIELD_DOUBLE: {
        double v = 0;
        if (t && !ToDouble(t, &v)) return t;
        field.d = v;
        break;
      }
      case GDB_FIELD_INTEGER: {
        int32_t v = 0;
        if (t && !ToInteger(t, &v)) return t;
        field.i = v;
        break;
      }
      default:
        // The old text is released first, because a line that failed further on may already have
        // filled this field.
        std::free(field.s);
        field.s = _HString(t ? t : "");
        break;
    }
  }
  return nullptr;
}

void FillFixed(const GAVLayerDesc& d, bool hasCoordinates, const std::string& line, GDBShape* shape) {
  // Columns count from 1, and a field that runs past the end of the line is cut. In a line of 12
  // characters, a field at 9 with width 10 reads 4 characters.
  const int length = static_cast<int>(line.size());
  auto scan = [&](int start, int width) {
    if (start <= 0 || width <= 0 || start > length) return 0.0;
    return ScanDouble(line.c_str() + start - 1, std::min(width, length - start + 1));
  };
  if (hasCoordinates && shape->pasVertices) {
    shape->pasVertices[0].x = scan(d.x.start, d.x.width);
    shape->pasVertices[0].y = scan(d.y.start, d.y.width);
    shape->pasVertices[0].z = scan(d.z.start, d.z.width);
  }
  for (size_t i = 0; i < d.items.size(); i++) {
    const GAVDataItem& item = d.items[i];
    // The first item that starts past the end of the line ends the fill; it and the items after it
    // keep what GDBShapeAlloc gave them.
    if (item.start > length) break;
    const char* at = line.c_str() + item.start - 1;
    const int width = std::min(item.width, length - item.start + 1);
    GDBField& field = shape->pasRecord[i];
    switch (item.type) {
      case GDB_FIELD_FLOAT:
        field.f = static_cast<float>(ScanDouble(at, width));
        break;
      case GDB_FIELD_DOUBLE:
        field.d = ScanDouble(at, width);
        break;
      case GDB_FIELD_INTEGER:
        field.i = ScanInt(at, width);
        break;
      default:
        std::free(field.s);
        field.s = _HString(std::string(at, static_cast<size_t>(width)).c_str());
        break;
    }
  }
}

// ---- the probe ----

bool FirstLineIsGAV(const std::string& path) {
  // The first line must be the word GAV in any case, with blanks allowed before it but not after.
  // Only the first 255 characters are looked at.
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  char buffer[256] = {};
  const bool read = std::fgets(buffer, sizeof buffer, in) != nullptr;
  std::fclose(in);
  if (!read) return false;
  std::string line(buffer);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  size_t at = 0;
  while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) at++;
  return strcasecmp(line.c_str() + at, "GAV") == 0;
}

// The order matters: the file must exist and look like text before its first line is read.
bool UsableDescription(const std::string& path) {
  return DKCheck(path.c_str()) && GAVIsTextFile(path.c_str()) && FirstLineIsGAV(path);
}

int Probe(const GDBTestInfo* probe) {
  // A single name needs an existing data file, while with two names the data file may be absent. A
  // data file that exists has to look like text in both cases.
  if (!probe || !probe->path) return 0;
  std::string dataFile, description;
  int parts = 1;
  if (!GAVFindDescription(probe->path, &dataFile, &description, &parts)) return 0;
  const bool dataExists = DKCheck(dataFile.c_str());
  if (parts == 1 && !dataExists) return 0;
  if (dataExists && !GAVIsTextFile(dataFile.c_str())) return 0;
  if (parts == 1) {
    // A description is never its own data file.
    if (SameNameIgnoringCase(description, dataFile) || !UsableDescription(description)) description = ".gav";
    // The description named after the data file was not usable, so ".gav" in the current directory
    // gets its chance before the probe gives up.
    if (!UsableDescription(description)) return 0;
  } else if (!UsableDescription(description)) {
    return 0;
  }
  std::vector<GAVLayerDesc> layers;
  std::string reason;
  if (GAVParseDescription(description.c_str(), true, &layers, &reason)) return 1;
  // A probe must not unwind through the other drivers' probes: the reason
  // is reported and the data set is not taken.
  IMPError(100, IMP_WARNING, "%s: %s", description.c_str(), reason.c_str());
  return 0;
}

// ---- open and close ----

void AddLayers(GAVFileInfo* f) {
  // Needs descs, handle and data set in the record. A state and a layer are added for each
  // description, which keeps the three arrays in step.
  for (size_t n = 0; n < f->descs.size(); n++) {
    GAVLayerDesc& d = f->descs[n];
    LayerState state;
    state.count = d.rows;
    state.hasCoordinates = d.HasCoordinates();
    f->states.push_back(state);
    GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
    // The layer comes with allocated default texts, which are released before they are replaced.
    std::free(layer->pszName);
    layer->pszName = _HString(d.name ? d.name->c_str() : "");
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(d.name ? d.name->c_str() : "");
    for (size_t i = 0; i < d.items.size(); i++) {
      const GAVDataItem& item = d.items[i];
      const int index = static_cast<int>(i);
      GDBAddAttInfo(layer, item.name.c_str(), item.type, nullptr);
      if (d.category == GAV_VARIABLE) {
        GDBSetFieldDesc(layer, index, item.description.c_str());
        GDBSetFieldNoDataValue(layer, index, kNoData);
      }
      if (item.precision >= 0) {
        // Variable lines have no column width, so their numbers are shown with a width of 10.
        const int width = d.category == GAV_VARIABLE ? 10 : item.width;
        GDBDefn* defn = GDBGetFieldDefn(layer, index);
        std::free(defn->pszFormat);
        defn->pszFormat =
            _HString(GDBGenFieldFormat(item.type, width, item.precision, item.type != GDB_FIELD_STRING ? 1 : 0));
      }
    }
    if (!state.hasCoordinates) {
      const GDBVertex zero = {0, 0, 0};
      _GDBSetExtents(layer, &zero, &zero);
    }
    // With a stated row count the shape count is published at once, and the layer need not be read
    // to its end to learn it.
    if (d.rows >= 0) {
      _GDBSetNumShapes(layer, d.rows);
    } else if (f->data) {
      // Estimates the number of lines from the first 4096 bytes: 64 line feeds there mean 64 bytes
      // a line, so a file of 6400000 bytes has about 100000 lines. Above the limit the read cache
      // is set to 40000 shapes.
      char buffer[4096];
      std::fseek(f->data, 0, SEEK_SET);
      const size_t got = std::fread(buffer, 1, sizeof buffer, f->data);
      // The sample moved the file, so it is put back at the start.
      std::fseek(f->data, 0, SEEK_SET);
      int64_t feeds = 0;
      for (size_t i = 0; i < got; i++) feeds += buffer[i] == '\n';
      const int64_t size = DKSize(f->dataName.c_str());
      // The tests for zero keep both divisions valid when the sample is empty or holds no line
      // feed.
      const int64_t estimate = feeds > 0 && got > 0 ? size / (static_cast<int64_t>(got) / feeds) : 0;
      if (estimate > kReadCacheLimit) layer->nReadCacheSize = kReadCacheLimit;
    }
  }
}

// Expects a record already taken off the list. Layers are unregistered while the handle still
// exists, and the handle is freed only after the raw engine closed it. The traps let the rest be
// released when one step fails.
void Release(GAVFileInfo* f) {
  for (int i = 0; i < f->layerCount; i++) {
    IMPTrapHere([&] { GDBUnregisterOpenLayer(f->handle, f->layers[i]); });
    GDBLayerFree(f->layers[i]);
  }
  std::free(f->layers);
  if (f->handle) {
    IMPTrapHere([&] { RawClose(f->handle); });
    fpDealloc(f->handle);
  }
  if (f->data) std::fclose(f->data);
  DestroyStringList(f->lines);
  delete f;
}

// A new record at the front of the list, its handle known to the raw
// engine so that the size query and the side file serve the data set.
GAVFileInfo* NewFile(const char* registeredName, const std::string& dataFile, FILE* data) {
  auto* f = new GAVFileInfo;
  f->data = data;
  f->dataName = dataFile;
  f->handle = static_cast<FILE*>(fpAlloc(registeredName, GAV_FORMAT, nullptr));
  f->next = gFiles;
  gFiles = f;
  // Defined with no channels: the raw engine only has to know the handle, not read pixels through
  // it.
  if (RawDefine(f->handle, 512, 512, 0, 1, 2, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return f;
}

// Walks the links rather than the records, so the first record needs no case of its own.
void Unlink(GAVFileInfo* f) {
  for (GAVFileInfo** p = &gFiles; *p; p = &(*p)->next)
    if (*p == f) {
      *p = f->next;
      return;
    }
}

FILE* Open(const char* name, const char* mode) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(11, IMP_ERROR, "pszAccess", mode ? mode : "");
    std::string dataFile, description;
    int parts = 1;
    if (!GAVFindDescription(name, &dataFile, &description, &parts)) IMPErrChar(177, IMP_ERROR, "filename", name);
    if (!DKCheck(description.c_str()))
      IMPError(100, IMP_ERROR, "@FailureParseSchema_EXP_EXP_:Failure to parse schema %s: %s\n", description.c_str(),
               "");
    std::vector<GAVLayerDesc> descs;
    std::string reason;
    if (!GAVParseDescription(description.c_str(), false, &descs, &reason))
      IMPError(100, IMP_ERROR, "%s: %s", description.c_str(), reason.c_str());
    StringList lines = nullptr;
    FILE* data = nullptr;
    // The lines are held in memory when the rest of the name after the prefix is itself an
    // existing file. Otherwise the data file stays open and is read as needed.
    if (strncasecmp(name, "GAV:", 4) == 0 && DKCheck(name + 4)) lines = TextFileToStringList(name + 4);
    if (!lines) {
      // Binary mode keeps byte offsets exact on platforms that translate line ends.
      data = std::fopen(dataFile.c_str(), "rb");
      if (!data) IMPErrChar(3, IMP_ERROR, "filename", dataFile.c_str());
    }
    GAVFileInfo* f = NewFile(dataFile.c_str(), dataFile, data);
    // Lines and descriptions go in before AddLayers, which builds the layers from them.
    f->lines = lines;
    f->descs = std::move(descs);
    AddLayers(f);
    return f->handle;
  });
}

// Opens and closes the file on each call, so what was appended is in the file before the data set
// goes on.
void AppendText(const std::string& path, const std::string& text) {
  FILE* out = std::fopen(path.c_str(), "ab");
  if (!out) IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
  std::fputs(text.c_str(), out);
  std::fclose(out);
}

int Close(FILE* fp) {
  GAVFileInfo* f = Find(fp);
  if (!f) return IMPErrChar(177, IMP_ERROR, "fp", fp2name(fp));
  // Off the list first, so that nothing called during the release can find the dying record.
  Unlink(f);
  int result = 0;
  // The name, units and row count may change until the end, so they are appended only now. After
  // 12 calls of CreateShape on a new data set the line reads ROWS:12.
  if (f->created && !f->descs.empty()) {
    const GAVLayerDesc& d = f->descs[0];
    std::string tail = "NAME:" + (d.name ? *d.name : std::string()) + "\n";
    if (!d.mapUnit.empty()) tail += "MAPUNITS:\"" + d.mapUnit + "\"\n";
    tail += "ROWS:" + std::to_string(d.rows) + "\n";
    // A failed append is reported as -1, but the record is still released.
    if (!IMPTrapHere([&] { AppendText(f->descriptionPath, tail); })) result = -1;
  }
  Release(f);
  return result;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  GAVFileInfo* f = Find(fp);
  return f && segment >= 1 && segment <= f->layerCount ? f->layers[segment - 1] : nullptr;
}

// Segments count from 1. With three layers the walk from 0 gives 1, 2, 3 and then -1.
int SegNext(FILE* fp, int layerType, int previous) {
  GAVFileInfo* f = Find(fp);
  if (!f || layerType != GDB_SEG_VECTOR || f->layerCount == 0) return -1;
  if (previous <= 0) return 1;
  return previous < f->layerCount ? previous + 1 : -1;
}

// Resets the published count only; the lines in the data file stay.
int ClearLayer(GDBLayer_t* layer) {
  _GDBSetNumShapes(layer, 0);
  return 1;
}

int Sync(FILE* fp) {
  GAVFileInfo* f = Find(fp);
  // The layer's cache goes first, so that lines it still writes are taken along by the fflush
  // after it.
  if (f && f->layerCount > 0) GDBFlushCache(f->layers[0]);
  if (f && f->data) std::fflush(f->data);
  return 0;
}

// ---- shapes ----

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  int n;
  GAVFileInfo* f = OwnerOf(layer, &n);
  if (!f) return -1;
  LayerState& s = f->states[n];
  int next = -1;
  // With a known count the answer is plain arithmetic and the data are not touched.
  if (s.count >= 0) {
    if (previous == -1)
      next = s.count > 0 ? 0 : -1;
    else
      next = previous >= 0 && previous < s.count - 1 ? previous + 1 : -1;
  } else {
    const int target = previous < 0 ? 0 : previous + 1;
    bool there = PositionedAt(f, n, target);
    // The line for this id was already read ahead, so asking again for the same id does not use up
    // another one.
    if (there && s.pending) {
      next = target;
    } else {
      if (!there) there = MoveTo(f, n, target);
      std::string line;
      if (there && NextDataLine(f, n, &line)) {
        // The line is kept for GetShape. The position stays at target although the source has
        // moved one line on, which is true only as long as the pending line is kept.
        s.pending = line;
        next = target;
      } else {
        // No line is left for this id, so the id is the count: failing to find 5 after shape 4
        // means five shapes, 0 to 4. The count is published and later calls need no reading.
        s.count = target;
        _GDBSetNumShapes(layer, target);
      }
    }
  }
  SummaryWarning(f, n);
  return next;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  int n;
  GAVFileInfo* f = OwnerOf(layer, &n);
  if (!f || id < 0) return nullptr;
  LayerState& s = f->states[n];
  if (s.count >= 0 && id >= s.count) return nullptr;
  GAVLayerDesc& d = f->descs[n];
  // The seek comes before the allocation, so an error here leaves no shape behind.
  if (!PositionedAt(f, n, id) && !MoveTo(f, n, id))
    IMPError(11, IMP_ERROR, "@FailedSeekShape_NUM_:Failed to seek to shape %d\n", id);
  GDBShape* shape = GDBShapeAlloc(layer);
  if (s.hasCoordinates) {
    // Zeroed memory gives 0 to a coordinate that the line does not supply.
    shape->pasVertices = static_cast<GDBVertex*>(std::calloc(1, sizeof(GDBVertex)));
    shape->nVertices = 1;
  }
  std::string line;
  // Repeats until a line converts. Lines with bad values are passed over, and the next good one
  // becomes the shape.
  for (;;) {
    Tokens tokens;
    if (s.pending) {
      line = *s.pending;
      s.pending.reset();
    } else if (!NextDataLine(f, n, &line, &tokens)) {
      // A fixed layer that ends early is an error, and the shape is freed first because the error
      // does not return. A variable layer hands back the shape as it is.
      if (d.category == GAV_FIXED) {
        GDBShapeFree(layer, shape);
        IMPError(355, IMP_ERROR, "%s", f->dataName.c_str());
      }
      s.position = -1;  // the data ended: the next shape must be sought again
      return shape;
    }
    if (d.category == GAV_FIXED) {
      FillFixed(d, s.hasCoordinates, line, shape);
      break;
    }
    const char* bad = FillVariable(f, n, line, shape, &tokens);
    if (!bad) break;
    s.corrupted++;
    CorruptedLineWarning(f, n, id + s.corrupted, line, bad);
  }
  s.position = id + 1;
  return shape;
}

// ---- descriptions, metadata, projection ----

int SegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  return IMPTrapValue(-1, [&]() -> int {
    GAVFileInfo* f = Find(fp);
    if (!f) return IMPErrChar(177, IMP_ERROR, "fp", fp2name(fp)), -1;
    if (layerType != GDB_SEG_VECTOR && layerType != 1) return -1;
    // Segment 0 of type 1 has an empty description, and writing to it succeeds without effect.
    if (layerType == 1 && segment == 0) {
      if (mode == 0 && text) text[0] = '\0';
      return 0;
    }
    if (segment < 1 || segment > f->layerCount) IMPError(-1, IMP_ERROR, "@InvalidSEGNUM:Invalid segment %d", segment);
    if (layerType != GDB_SEG_VECTOR || !text) return 0;
    GAVLayerDesc& d = f->descs[segment - 1];
    if (mode == 0) {
      // At most 80 characters and the NUL, so the caller's buffer needs 81 bytes.
      std::snprintf(text, 81, "%.80s", d.name ? d.name->c_str() : "");
      return 0;
    }
    const char* value = *text ? text : "ZYQ Created GAV File";
    // Changes the record only; for a created data set Close writes it to the description as NAME.
    d.name = std::string(value);
    std::free(f->layers[0]->pszDescription);
    f->layers[0]->pszDescription = _HString(value);
    return 0;
  });
}

StringList MetaDataIO(FILE* fp, int mode, int layerType, int index, StringList list) {
  GAVFileInfo* f = Find(fp);
  if (!f || layerType != GDB_SEG_VECTOR) return nullptr;
  if (mode != 0) return RawMetaDataIO(fp, 1, layerType, index, list);
  StringList entries = RawMetaDataIO(fp, 0, layerType, index, nullptr);
  // A stored layer type is dropped, since the description decides between points and a table
  // below.
  entries = DeleteAuxEntries(entries, "LAYER_TYPE", nullptr, 0);
  if (index < 1 || index > f->layerCount) return entries;
  const int n = index - 1;
  GDBLayer_t* layer = f->layers[n];
  if (f->states[n].hasCoordinates)
    GDBAddPointLayerMetadata(layer, &entries);
  else
    entries = SetAuxEntry(entries, "LAYER_TYPE", "TABLE");
  const GAVLayerDesc& d = f->descs[n];
  if (d.metadataSize != 0 && d.metadataSeparator && !d.metadataSeparator->empty()) {
    // The block lies between the data offset and the data.
    Rewind(f);
    // Reading the block moves the shared source, so no layer owns it afterwards and the next shape
    // request has to seek.
    f->sourceOwner = -1;
    f->states[n].pending.reset();
    if (d.offsetUnit == GAV_OFFSET_BYTES && !f->lines) {
      if (f->data) std::fseek(f->data, static_cast<long>(d.dataOffset), SEEK_SET);
    } else {
      std::string skipped;
      for (int64_t i = 0; i < d.dataOffset && NextLine(f, &skipped); i++) {
      }
    }
    std::string line;
    for (int64_t i = 0; i < d.metadataSize && NextLine(f, &line); i++) {
      // Splits at the first separator and trims the blanks around it. With "=" the line "Owner =
      // Lake" gives the key "Owner" and the value "Lake". Lines without the separator are passed
      // over.
      const size_t at = line.find(*d.metadataSeparator);
      if (at == std::string::npos) continue;
      std::string key = line.substr(0, at);
      while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
      size_t v = at + d.metadataSeparator->size();
      while (v < line.size() && std::isspace(static_cast<unsigned char>(line[v]))) v++;
      entries = SetAuxEntry(entries, key.c_str(), line.c_str() + v);
    }
  }
  return entries;
}

int GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  int n;
  GAVFileInfo* f = OwnerOf(layer, &n);
  if (!f || !projection) return 0;
  const std::string& unit = f->descs[n].mapUnit;
  // The unit square stands in when the layer has no usable extents, that is when the minimum
  // exceeds the maximum or lies at -1e34 or below.
  double x = 0, y = 0, w = 1, h = 1;
  if (layer->sExtentMin.x <= layer->sExtentMax.x && layer->sExtentMin.x > -1e34) {
    x = layer->sExtentMin.x;
    y = layer->sExtentMin.y;
    w = layer->sExtentMax.x - x;
    h = layer->sExtentMax.y - y;
  }
  Geosys2ProjInfo(projection, unit.c_str(), x, y, w, h);
  return DecodeGeosys(unit.c_str(), nullptr);
}

int SetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  return IMPTrapValue(0, [&]() -> int {
    int n;
    GAVFileInfo* f = OwnerOf(layer, &n);
    if (!f || !projection || f->descs.empty()) return 0;
    char decoded[64] = {};
    const int code = DecodeGeosys(projection->geosys, decoded);
    // The description keeps only the unit text, so a projection that needs further parameters
    // would lose them and is refused.
    if (code != 0 && RequiresProjInfo(code))
      IMPError(-1, IMP_ERROR,
               "@GAV_Unsupported_Projection:Can not set projection information.\nMapunit \"%s\" is a complex "
               "projection. Unsupported in GAV file.",
               projection->geosys);
    // Units that do not decode are recorded as METER rather than refused.
    std::string unit = "METER";
    if (code != 0) {
      unit = decoded;
      while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    }
    // Kept in memory and written as MAPUNITS when a created data set is closed.
    f->descs[0].mapUnit = unit.substr(0, GAV_MAPUNIT_LIMIT);
    return 1;
  });
}

// ---- writing a new data set ----

// The data file and description of a name given to Create or Delete.
void SplitForWriting(const char* name, std::string* dataFile, std::string* description, int* parts) {
  if (!GAVFindDescription(name, dataFile, description, parts)) IMPErrChar(177, IMP_ERROR, "filename", name);
  // With a single name, whatever description the search found is replaced by the one beside the
  // data file, so a description shared from elsewhere is neither written nor deleted.
  if (*parts == 1) *description = GAVDescriptionBeside(*dataFile);
}

FILE* Create(const char* name, int /*pixels*/, int /*lines*/, int /*channels*/, int /*dataType*/,
             const char* /*options*/) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    std::string dataFile, description;
    int parts = 1;
    SplitForWriting(name, &dataFile, &description, &parts);
    // An existing data file is refused. The description is checked only when the name gave it.
    if (DKCheck(dataFile.c_str()) || (parts == 2 && DKCheck(description.c_str())))
      IMPErrChar(2, IMP_ERROR, "filename", name);
    if (!GAVWriteDefaultDescription(description.c_str()))
      IMPError(177, IMP_ERROR, "@FailureCreateGAV_FLN_:Failure to create GAV file %s\n", description.c_str());
    std::vector<GAVLayerDesc> descs;
    std::string reason;
    // The default description is read back through the normal parser, so a new data set starts
    // with the same structures as an opened one.
    if (!GAVParseDescription(description.c_str(), false, &descs, &reason))
      IMPError(177, IMP_ERROR, "@FailureParseSchema_EXP_EXP_:Failure to parse schema %s: %s\n", description.c_str(),
               reason.c_str());
    FILE* data = std::fopen(dataFile.c_str(), "w+b");
    if (!data) IMPErrChar(3, IMP_ERROR, "filename", dataFile.c_str());
    GAVFileInfo* f = NewFile(name, dataFile, data);
    f->descs = std::move(descs);
    // Each separator has to count by itself, because an empty text is written as nothing between
    // two of them: "a;;b" must keep three tokens.
    f->descs[0].separatorsAsOne = 0;
    f->descriptionPath = description;
    f->created = true;
    fpSETflag(f->handle, FPF_WRITE);
    return f->handle;
  });
}

// A data set has one layer. Further calls return the first one and ignore the name and description
// given.
GDBLayer_t* CreateLayer(FILE* fp, const char* name, const char* description, const char* /*options*/) {
  GAVFileInfo* f = Find(fp);
  if (!f) return nullptr;
  if (f->layerCount == 0) {
    const std::string base = IMPExtractFilenameRef(f->dataName.c_str(), IMP_PATH_HOST);
    GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
    std::free(layer->pszName);
    layer->pszName = _HString(name && *name ? name : base.c_str());
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(description && *description ? description : base.c_str());
    LayerState state;
    state.count = 0;
    f->states.push_back(state);
  }
  return f->layers[0];
}

// Only says whether a type can be written, and relies on the type constants from FLOAT to INTEGER
// being consecutive. The fields themselves are taken from the layer by WriteHeader.
int AddField(GDBLayer_t* /*layer*/, const char* /*name*/, int type, const GDBField* /*defaultValue*/) {
  return type >= GDB_FIELD_FLOAT && type <= GDB_FIELD_INTEGER ? 1 : 0;
}

int CreateShape(GDBLayer_t* layer, int /*requested*/) {
  int n;
  GAVFileInfo* f = OwnerOf(layer, &n);
  if (!f) return -1;
  GAVLayerDesc& d = f->descs[0];
  // A negative row count means unknown, so counting starts from 0. The first call returns 0 and
  // leaves 1, the next returns 1.
  if (d.rows < 0) d.rows = 0;
  return d.rows++;
}

const char* TypeWord(int type) {
  switch (type) {
    case GDB_FIELD_FLOAT:
      return "FLOAT";
    case GDB_FIELD_DOUBLE:
      return "DOUBLE";
    case GDB_FIELD_INTEGER:
      return "INTEGER";
    default:
      return "STRING";
  }
}

// A text as one token of a ';'-separated line that reads back as
// written: quoted when it holds the separator, begins with a blank, a
// quote or the comment character. A text that would need quoting but holds
// a quote, or that holds a line end, cannot be written.
std::string TextToken(const char* text, const char* fieldName) {
  const std::string value = text ? text : "";
  // A line end inside a text would break the row in two when it is read back.
  if (value.find_first_of("\r\n") != std::string::npos)
    IMPError(11, IMP_ERROR, "The text of field %s holds a line end and cannot be written: %s", fieldName,
             value.c_str());
  // So a;b and #12 are written in quotes, while a quote in the middle of a text without a
  // separator stays as it is.
  const bool needsQuotes =
      value.find(';') != std::string::npos ||
      (!value.empty() && (std::isspace(static_cast<unsigned char>(value[0])) || value[0] == '"' || value[0] == '#'));
  if (!needsQuotes) return value;
  if (value.find('"') != std::string::npos)
    IMPError(11, IMP_ERROR, "The text of field %s holds both the separator and a double quote: %s", fieldName,
             value.c_str());
  return "\"" + value + "\"";
}

void WriteHeader(GAVFileInfo* f, GDBLayer_t* layer) {
  std::string text;
  // The token position of the next field. The coordinates take 1 to 3 when the layer has geometry.
  int position = 1;
  const bool table = layer->nLayerType == GDB_LTYPE_TABLE;
  if (!table) {
    text += "HAS_COORDFIELD:1\nDATA: TYPE(X) POSITION(1)\nDATA: TYPE(Y) POSITION(2)\nDATA: TYPE(Z) POSITION(3)\n";
    // SetShape reads this to decide whether a line begins with coordinates, so it has to match the
    // text written here.
    f->states[0].hasCoordinates = true;
    position = 4;
  }
  // Fields named X and Y in front, with at least one more, are taken as a copy of the coordinates,
  // and the first three are left out. For X, Y, Z and Depth in a point layer, only Depth is
  // described, at position 4.
  f->firstLayerFieldsSkipped = layer->nFields >= 3 && strcasecmp(layer->pasFieldDefn[0].pszName, "X") == 0 &&
                               strcasecmp(layer->pasFieldDefn[1].pszName, "Y") == 0;
  for (int i = f->firstLayerFieldsSkipped ? 3 : 0; i < layer->nFields; i++) {
    const GDBDefn& defn = layer->pasFieldDefn[i];
    char line[4200];
    std::snprintf(line, sizeof line, "DATA:TYPE(%s) ATTRIBUTE(%s|%s) POSITION(%d)\n", TypeWord(defn.nType),
                  defn.pszName, defn.pszDescription ? defn.pszDescription : "", position++);
    text += line;
  }
  AppendText(f->descriptionPath, text);
  // The field list is written once, so a field added after the first shape would appear in the
  // lines but not in the description.
  f->headerWritten = true;
}

// The id is not used: lines are appended in the order of the calls, which therefore has to follow
// the ids from CreateShape.
int SetShape(GDBLayer_t* layer, int /*id*/, const GDBShape* shape) {
  int n;
  GAVFileInfo* f = OwnerOf(layer, &n);
  if (!f || !f->created || !shape) return 0;
  if (!f->headerWritten) WriteHeader(f, layer);
  std::string line;
  const int first = f->firstLayerFieldsSkipped ? 3 : 0;
  char number[64];
  if (f->states[0].hasCoordinates) {
    // Only the first vertex is written, and a shape without vertices goes out at 0, 0, 0 so that
    // the line keeps its token count.
    const GDBVertex v = shape->nVertices > 0 && shape->pasVertices ? shape->pasVertices[0] : GDBVertex{0, 0, 0};
    std::snprintf(number, sizeof number, "%f;%f;%f", v.x, v.y, v.z);
    line += number;
    if (first < layer->nFields) line += ";";
  }
  for (int i = first; i < layer->nFields; i++) {
    if (i > first) line += ";";
    const GDBDefn& defn = layer->pasFieldDefn[i];
    // A shape without a record still gets a value for each described field, zeros and empty texts,
    // which keeps the positions right.
    const GDBField* value = shape->pasRecord ? &shape->pasRecord[i] : nullptr;
    switch (defn.nType) {
      case GDB_FIELD_FLOAT:
        std::snprintf(number, sizeof number, "%f", value ? value->f : 0.0f);
        line += number;
        break;
      case GDB_FIELD_DOUBLE:
        std::snprintf(number, sizeof number, "%f", value ? value->d : 0.0);
        line += number;
        break;
      case GDB_FIELD_INTEGER:
        std::snprintf(number, sizeof number, "%d", value ? value->i : 0);
        line += number;
        break;
      case GDB_FIELD_STRING:
        // A string field named Text in the last place is left empty. Its separator is already
        // written, so the line keeps its number of tokens.
        if (i == layer->nFields - 1 && strcasecmp(defn.pszName, "Text") == 0) break;
        line += TextToken(value ? value->s : nullptr, defn.pszName);
        break;
      default:
        break;
    }
  }
  line += "\n";
  // Reads share this FILE and may have moved it. The seek also separates a read from the write
  // after it, as C requires.
  std::fseek(f->data, 0, SEEK_END);
  if (std::fputs(line.c_str(), f->data) < 0) IMPErrChar(3, IMP_ERROR, "filename", f->dataName.c_str());
  return 1;
}

int Delete(const char* name) {
  return IMPTrapValue(0, [&]() -> int {
    std::string dataFile, description;
    int parts = 1;
    SplitForWriting(name, &dataFile, &description, &parts);
    // The data file must exist, and so must a description that was named. One that was only
    // derived may be missing and is then skipped.
    if (!DKCheck(dataFile.c_str()) || (parts == 2 && !DKCheck(description.c_str())))
      IMPErrChar(2, IMP_ERROR, "filename", name);
    if (DKCheck(description.c_str())) DKDelete(description.c_str());
    DKDelete(dataFile.c_str());
    return 1;
  });
}

}  // namespace

bool GAVIsTextFile(const char* path) {
  FILE* in = path ? std::fopen(path, "rb") : nullptr;
  if (!in) return false;
  unsigned char buffer[2048];
  const size_t got = std::fread(buffer, 1, sizeof buffer, in);
  std::fclose(in);
  // An empty file and one that begins with a NUL are not text.
  if (got == 0 || buffer[0] == 0) return false;
  size_t odd = 0;
  for (size_t i = 0; i < got; i++) {
    const int c = buffer[i];
    // Bytes of 128 and above count as text: they are the letters of the
    // eight-bit and UTF-8 encodings.
    if (c >= 128) continue;
    if (!std::isalnum(c) && !std::isspace(c) && !std::ispunct(c)) odd++;
  }
  // Fewer than 10 percent odd bytes in the first 2048, in whole percent: 204 of 2048 give 9 and
  // pass, 205 give 10 and fail.
  return odd * 100 / got < 10;
}

GDBInfo_s* GAVRegister() {
  GDBInfo_s* info = GDBRegister(GAV_FORMAT);
  if (!info) return nullptr;
  // The raw engine answers the size query, which works because NewFile defined the handle there.
  info->SizeInfo = RawSizeInfo;
  info->Test = Probe;
  info->Open = Open;
  info->Close = Close;
  info->SegNext = SegNext;
  info->GetLayer = GetLayer;
  info->ClearLayer = ClearLayer;
  info->Sync = Sync;
  info->GetProjectionInfo = GetProjectionInfo;
  info->SetProjectionInfo = SetProjectionInfo;
  info->GetNextShapeId = GetNextShapeId;
  info->GetShape = GetShape;
  info->SegDescIO = SegDescIO;
  info->MetaDataIO = MetaDataIO;
  info->Create = Create;
  info->CreateLayer = CreateLayer;
  info->AddField = AddField;
  info->CreateShape = CreateShape;
  info->SetShape = SetShape;
  info->Delete = Delete;
  std::strcpy(info->ShortName, "GAV");
  std::strcpy(info->Extension, "txt");
  info->Description = "Generic ASCII Vector";
  // Words as counted from 1: 1, 3, 5, 7, 10, 12 (one layer), 16 to 19, 23
  // (shapes are the caller's) and 30 set; 6, 8, 9, 14, 15, 20, 22, 27,
  // 28, 31, 36 to 39 and 41 cleared.
  GDBCaps_t& c = info->Caps;
  // A single layer is declared because CreateLayer makes no second one; an opened data set may
  // still hold several.
  c.HasGeometry = c.HasAttributes = c.CapWord4 = c.CapWord6 = c.CanModifyAttributes = c.MaxLayers = 1;
  c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.ShapesHandedOver = c.NoCreateList = 1;
  c.CapWord5 = c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyOverlayOutput = c.CapWord14 = 0;
  c.CapWord19 = c.CapWord21 = c.CapWord26 = c.CapWord27 = c.NoFileMask = 0;
  c.CreatesTopoLines = c.CreatesKind3 = c.CreatesTopoPolygons = c.CreatesLines = c.CreatesWholePolygons = 0;
  return info;
}

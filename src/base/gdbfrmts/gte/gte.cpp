// The text export driver: the layout of layer headers and records as written, the reading of every header at open
// and of records one by one per layer, and the slots and registration.
#include "base/gdbfrmts/gte/gte.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// The object type by which GTEMetaDataIO picks the file's own metadata list; with GDB_SEG_VECTOR
// it picks a layer's list instead.
constexpr int kFileObject = 1;

// What the driver keeps per layer, hung on the layer's pDriverData by NewInfo and freed by
// FreeLayer. The metadata, the styles and the shape buffer belong to it.
struct GTELayer {
  // While reading, the id of the record now held in shape; while writing, the last id
  // GTECreateShape gave out. Ids start at 0, so -1 means none yet.
  int currentId = -1;
  int toWrite = 0;
  // The one buffer ReadRecord fills again for each record. ReadHeader allocates it; a layer made
  // by GTECreateLayer leaves it null.
  GDBShape* shape = nullptr;
  bool endReached = false;
  ProjInfo_t projection{};
  StringList metadata = nullptr;
  // Set by WriteHeader so that a layer's header goes out once. From then on a change to the
  // fields, projection, metadata or styles stays in memory and no longer reaches the text.
  bool headerWritten = false;
  ARTStyleList_t* rst = nullptr;
};

// One open file. GTEOpen sets read and GTECreate sets write, never both, and the slots test these
// two to refuse a call that does not suit the mode. All layers share the single stream, so
// currentSegment has to tell whose records it stands at.
struct GTEFile {
  GTEFile* next = nullptr;
  FILE* handle = nullptr;
  FILE* read = nullptr;
  FILE* write = nullptr;
  std::string access;
  std::string path;
  // Reading: the segment whose records the stream is going through, or -1 when the next read must
  // start over from the top. Writing: the layer created last, whose records are being added.
  int currentSegment = -1;
  StringList metadata = nullptr;
  int layerCount = 0;
  GDBLayer_t** layers = nullptr;
};

GTEFile* gFiles = nullptr;

// The answer is taken from the head of the list, so this relies on Promote having moved the match
// there. A lookup may therefore reorder gFiles; null comes back for a null or unknown handle.
GTEFile* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }
GTEFile* OwnerOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }
GTELayer* Info(const GDBLayer_t* layer) { return static_cast<GTELayer*>(layer->pDriverData); }

// Compares only the length of the key and ignores case: "ENDHeader" matches a line "EndHeader",
// and "Field" also matches "Fields". Where one key starts another, the order of the tests matters.
bool Begins(const char* line, const char* key) { return strncasecmp(line, key, std::strlen(key)) == 0; }

// The position of a key is its index in ProjInfo_t::parms. WriteHeader and ReadHeader both go by
// it, so reordering the names would move values to other parameters.
const char* const kProjKeys[15] = {"Dearth1",      "Dearth2",      "RefLong",       "RefLat", "StdParallel1",
                                   "StdParallel2", "FalseEasting", "FalseNorthing", "Scale",  "Height",
                                   "Long1",        "Lat1",         "Long2",         "Lat2",   "Azimuth"};
// Indexed by the field type number, 1 to 5; the empty word at 0 stands for no known type.
// ReadField turns a word back into its index.
const char* const kTypeWords[6] = {"", "Float", "Double", "String", "Integer", "CountedInt"};

// A number as "%f" gives it when that reads back as the same value, else
// with every digit it needs: the dump loses nothing.
std::string Number(double v) {
  char text[64];
  // 0.5 gives "0.500000", which reads back equal and stays. 1e-9 gives "0.000000", which does not,
  // so "%.17g" is used. A huge value cut off by the buffer also reads back different and takes the
  // second form.
  std::snprintf(text, sizeof text, "%f", v);
  if (std::strtod(text, nullptr) != v) std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

GTELayer* NewInfo() {
  GTELayer* info = new GTELayer();
  InitProjInfo(&info->projection, 0);
  DecodeGeosys("METER", info->projection.geosys);
  return info;
}

// The shape is freed with the help of the layer, so it has to go before the layer itself. A layer
// without driver data is freed all the same.
void FreeLayer(GDBLayer_t* layer) {
  if (GTELayer* info = Info(layer)) {
    GDBShapeFree(layer, info->shape);
    DestroyStringList(info->metadata);
    GDBDestroyStyleList(info->rst);
    delete info;
  }
  layer->pDriverData = nullptr;
  GDBLayerFree(layer);
}

// ---- writing ----

void WriteHeader(GTEFile* f, GDBLayer_t* layer) {
  GTELayer* info = Info(layer);
  FILE* w = f->write;
  // Each header also closes the segment before it: segment 1 opens the file with the version line,
  // later ones first write "EndSegment". Headers must therefore go out in segment order, and the
  // last segment is closed by GTEClose.
  std::fprintf(w, "%s\n", layer->nSegment < 2 ? "GTE_VERSION 1.0" : "EndSegment");
  std::fprintf(w, "Segment\nName=%s\nDescription=%s\n", layer->pszName ? layer->pszName : "",
               layer->pszDescription ? layer->pszDescription : "");
  const ProjInfo_t& p = info->projection;
  std::fprintf(w, "\nProjInfo\nUnits %s\n", p.geosys);
  for (int i = 0; i < 15; ++i) std::fprintf(w, "%s %s\n", kProjKeys[i], Number(p.parms[i]).c_str());
  std::fprintf(w, "LandsatNum %d\nLandsatPath %d\n", p.lsat_number, p.path_number);
  std::fprintf(w, "\nFields\n");
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBDefn& d = layer->pasFieldDefn[i];
    const int type = d.nType >= 1 && d.nType <= 5 ? d.nType : 0;
    std::fprintf(w, "Field %d \"%s\" %s \"%s\"\n", i, d.pszName ? d.pszName : "", kTypeWords[type],
                 d.pszFormat ? d.pszFormat : "");
  }
  // Any negative index is written as -1, which ReadHeader takes as no field in that role.
  auto index = [](int field) { return field >= 0 ? field : -1; };
  std::fprintf(w, "\nRepCodeField %d\nGroupField %d\nAngleField %d\nHeightField %d\nTextField %d\n",
               index(layer->nREPCodeField), index(layer->nGroupIdField), index(layer->nAngleField),
               index(layer->nHeightField), index(layer->nTextField));
  std::fprintf(w, "\nGTELayerMetaData\n");
  for (int i = 0; info->metadata && info->metadata[i]; ++i) std::fprintf(w, "%s\n", info->metadata[i]);
  std::fprintf(w, "GTEEndLayerMetaData\n\n");
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  // The style block is written only when there is a list and a style writer is installed. The
  // writer hands its text piece by piece to the callback, with the stream passed along as data.
  if (info->rst && hooks.WriteStyleText) {
    std::fprintf(w, "GTELayerRST\n");
    hooks.WriteStyleText(
        info->rst, [](const char* text, void* data) { std::fputs(text, static_cast<FILE*>(data)); }, w);
    std::fprintf(w, "GTEEndLayerRST\n\n");
  }
  std::fprintf(w, "EndHeader\n\n");
  info->headerWritten = true;
}

// Segment numbers start at 1 and the array at 0. Null when no segment is current, as before the
// first GTECreateLayer.
GDBLayer_t* CurrentLayer(const GTEFile* f) {
  return f->currentSegment >= 1 && f->currentSegment <= f->layerCount ? f->layers[f->currentSegment - 1] : nullptr;
}

// Writes one line per field in field order, without names: ReadRecord matches values to fields by
// position alone. The "Vertices" line ends the values and starts the coordinates.
void WriteRecord(GTEFile* f, const GDBLayer_t* layer, const GDBShape* shape) {
  FILE* w = f->write;
  std::fprintf(w, "Record\n");
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBField& v = shape->pasRecord[i];
    switch (layer->pasFieldDefn[i].nType) {
      case GDB_FIELD_FLOAT:
        std::fprintf(w, "%s\n", Number(v.f).c_str());
        break;
      case GDB_FIELD_DOUBLE:
        std::fprintf(w, "%s\n", Number(v.d).c_str());
        break;
      case GDB_FIELD_STRING:
        // The leading quote also keeps a text such as EndRecord from being taken for the mark when
        // the record is read, since marks are looked for at the start of the line.
        std::fprintf(w, "\"%s\"\n", v.s ? v.s : "");
        break;
      case GDB_FIELD_INTEGER:
        std::fprintf(w, "%d\n", v.i);
        break;
      case GDB_FIELD_COUNTED_INT: {
        // The first element holds the number of values after it: {3, 7, 8, 9} is written as
        // "3,7,8,9". A null list or a negative count is written as "0".
        const int n = v.l ? std::max(0, v.l[0]) : 0;
        std::fprintf(w, "%d", n);
        for (int k = 1; k <= n; ++k) std::fprintf(w, ",%d", v.l[k]);
        std::fprintf(w, "\n");
        break;
      }
      default:
        std::fprintf(w, "\n");
        break;
    }
  }
  std::fprintf(w, "Vertices %d\n", shape->nVertices);
  for (int i = 0; i < shape->nVertices; ++i) {
    const GDBVertex& p = shape->pasVertices[i];
    std::fprintf(w, "%s %s %s\n", Number(p.x).c_str(), Number(p.y).c_str(), Number(p.z).c_str());
  }
  std::fprintf(w, "EndRecord\n");
}

// ---- reading ----

bool NextLine(GTEFile* f, std::string* line) {
  const char* text = DKReadLine(f->read);
  if (!text) return false;
  *line = text;
  return true;
}

// The text between the first double quote and the last one (a text that
// holds quotes itself keeps them); from the first on when there is one
// only.
std::string Quoted(const std::string& line, size_t from = 0, size_t* end = nullptr) {
  const size_t open = line.find('"', from);
  if (open == std::string::npos) {
    if (end) *end = line.size();
    return "";
  }
  const size_t close = line.find('"', open + 1);
  if (end) *end = close == std::string::npos ? line.size() : close + 1;
  return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Takes the last quote as the closing one, so quotes inside a record's string survive: "a "b" c"
// in outer quotes gives a "b" c. Without any quote the result is empty.
std::string QuotedValue(const std::string& line) {
  const size_t open = line.find('"');
  const size_t close = line.rfind('"');
  if (open == std::string::npos) return "";
  if (close == open) return line.substr(open + 1);
  return line.substr(open + 1, close - open - 1);
}

// Goes through the line from left to right. For Field 0 "AREA" Float "F10.2" the name ends at
// offset 14, the word Float at 20, and the format is looked for from there. The number after Field
// is not used: the order of the lines gives the index.
void ReadField(GDBLayer_t* layer, const std::string& line) {
  size_t at = 0;
  const std::string name = Quoted(line, 0, &at);
  char word[32] = "";
  std::sscanf(line.c_str() + at, "%31s", word);
  const size_t wordEnd = line.find(word, at) + std::strlen(word);
  const std::string format = Quoted(line, std::min(wordEnd, line.size()));
  int type = 0;
  for (int t = 1; t <= 5; ++t)
    if (strcasecmp(word, kTypeWords[t]) == 0) type = t;
  // An unknown type word adds no field.
  if (!type) return;
  const int index = GDBAddField(layer, name.c_str(), type, nullptr);
  if (index >= 0 && !format.empty()) GDBSetFieldFormat(layer, index, format.c_str());
}

// The lines of a style list up to its end mark, for the style reader.
struct StyleLines {
  GTEFile* file;
  // Stays set once the end mark or the end of the file is met, so further calls read nothing.
  // Without it the loop in ReadHeader that empties the block would run on into the lines after the
  // mark.
  bool ended = false;
};

char* NextStyleLine(void* data) {
  StyleLines* s = static_cast<StyleLines*>(data);
  std::string line;
  if (s->ended || !NextLine(s->file, &line) || Begins(line.c_str(), "GTEEndLayerRST")) {
    s->ended = true;
    return nullptr;
  }
  return _HString(line.c_str());
}

// Called when the "Segment" line has just been read; adds a layer and fills it up to the end of
// the header. The stream is left behind that line, so GTEOpen goes on with the records. Projection
// and field lines are understood only after their section's heading.
void ReadHeader(GTEFile* f) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
  GTELayer* info = NewInfo();
  layer->pDriverData = info;
  layer->bDirectWrite = 1;
  enum { NONE, PROJECTION, FIELDS } section = NONE;
  std::string line;
  // The role lines give a field index but the setters want a name, so the pairs are kept until the
  // whole header is read and the fields exist.
  std::vector<std::pair<int (*)(GDBLayer_t*, const char*), int>> roles;
  while (NextLine(f, &line)) {
    const char* l = line.c_str();
    if (!*l) continue;
    if (Begins(l, "EndSegment") || Begins(l, "EndRecord") || Begins(l, "EndHeader")) break;
    // The value is everything after the first equals sign, so a name or description may hold
    // further ones.
    const char* equals = std::strchr(l, '=');
    if (Begins(l, "Name")) {
      std::free(layer->pszName);
      layer->pszName = _HString(equals ? equals + 1 : "");
    } else if (Begins(l, "Description")) {
      std::free(layer->pszDescription);
      layer->pszDescription = _HString(equals ? equals + 1 : "");
    } else if (Begins(l, "ProjInfo")) {
      section = PROJECTION;
    } else if (Begins(l, "Fields")) {
      section = FIELDS;
    } else if (Begins(l, "GTELayerMetaData")) {
      // These lines are taken whole until the end mark, so one that looks like "Name=..." is kept
      // as metadata and does not change the layer.
      while (NextLine(f, &line) && !Begins(line.c_str(), "GTEEndLayerMetaData"))
        info->metadata = AddStringToList(info->metadata, line.c_str());
    } else if (Begins(l, "GTELayerRST")) {
      StyleLines lines{f};
      const GDBStyleHooks& hooks = GDBGetStyleHooks();
      if (hooks.ReadStyleText) info->rst = hooks.ReadStyleText(NextStyleLine, &lines, f->access == "wt" ? "r+" : "r");
      // Uses up what the style reader left, or the whole block when none is installed; otherwise
      // the rest would be parsed as header lines.
      while (NextStyleLine(&lines)) {
      }
    } else if (section == PROJECTION) {
      // Everything after the first blank is the value, so units with blanks inside stay whole.
      // They are cut to 19 characters when stored.
      const char* blank = std::strchr(l, ' ');
      const char* value = blank ? blank + 1 : "";
      char key[32] = "";
      std::sscanf(l, "%31s", key);
      if (strcasecmp(key, "Units") == 0) {
        if (*value) std::snprintf(info->projection.geosys, sizeof info->projection.geosys, "%.19s", value);
      } else if (strcasecmp(key, "LandsatNum") == 0) {
        info->projection.lsat_number = std::atoi(value);
      } else if (strcasecmp(key, "LandsatPath") == 0) {
        info->projection.path_number = std::atoi(value);
      } else {
        for (int i = 0; i < 15; ++i)
          if (strcasecmp(key, kProjKeys[i]) == 0) info->projection.parms[i] = std::atof(value);
      }
    } else if (section == FIELDS) {
      int index = -1;
      const struct {
        const char* key;
        int (*set)(GDBLayer_t*, const char*);
      } kRoles[] = {{"RepCodeField", GDBSetRepCodeField}, {"GroupField", GDBSetGroupIdField},
                    {"AngleField", GDBSetAngleField},     {"HeightField", GDBSetHeightField},
                    {"TextField", GDBSetTextField},       {"ChildListField", GDBSetChildListField}};
      bool role = false;
      for (const auto& r : kRoles)
        if (Begins(l, r.key)) {
          role = true;
          if (std::sscanf(l + std::strlen(r.key), "%d", &index) == 1 && index >= 0) roles.push_back({r.set, index});
        }
      if (!role && Begins(l, "Field")) ReadField(layer, line);
    }
  }
  for (const auto& r : roles)
    if (r.second < layer->nFields) r.first(layer, layer->pasFieldDefn[r.second].pszName);
  layer->bDirectWrite = 0;
  // The buffer is made from the layer, so this has to wait until its fields are complete.
  info->shape = GDBShapeAlloc(layer);
}

// Goes back to the start of the file and past the n-th header.
bool SkipToSegment(GTEFile* f, int segment) {
  std::fseek(f->read, 0, SEEK_SET);
  std::string line;
  int headers = 0;
  while (NextLine(f, &line))
    if (Begins(line.c_str(), "ENDHeader") && ++headers == segment) return true;
  return false;
}

void ParseValue(const GDBLayer_t* layer, GDBShape* shape, int field, const std::string& line) {
  GDBField& out = shape->pasRecord[field];
  switch (layer->pasFieldDefn[field].nType) {
    case GDB_FIELD_FLOAT:
      out.f = static_cast<float>(std::atof(line.c_str()));
      break;
    case GDB_FIELD_DOUBLE:
      out.d = std::atof(line.c_str());
      break;
    case GDB_FIELD_INTEGER:
      out.i = std::atoi(line.c_str());
      break;
    case GDB_FIELD_STRING:
      // Frees the value the record already holds before its pointer is replaced.
      GDBFieldFree(GDB_FIELD_STRING, &out);
      out.s = _HString(QuotedValue(line).c_str());
      break;
    case GDB_FIELD_COUNTED_INT: {
      std::vector<int32_t> values;
      const char* p = line.c_str();
      char* end = nullptr;
      // For "3,7,8,9" the first number is the count and the loop then takes 7, 8 and 9. A line
      // without a leading number, or with a negative count, gives an empty list.
      long count = std::strtol(p, &end, 10);
      if (count < 0 || end == p) count = 0;
      p = end;
      // A negative value uses up a turn but is not stored, and a short line ends the loop early. A
      // count above 1000000 skips the loop, so the list is empty.
      for (long k = 0; k < count && count <= 1000000; ++k) {
        while (*p == ',' || *p == ' ' || *p == '\t') ++p;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < 0) {
          if (end == p) break;
          p = end;
          continue;
        }
        values.push_back(static_cast<int32_t>(v));
        p = end;
      }
      GDBFieldFree(GDB_FIELD_COUNTED_INT, &out);
      out.l = static_cast<int32_t*>(std::malloc((values.size() + 1) * sizeof(int32_t)));
      // Stores the number of values kept, not the count in the line: "3,7,-1,9" becomes {2, 7, 9}.
      // This is the layout WriteRecord expects.
      out.l[0] = static_cast<int32_t>(values.size());
      std::copy(values.begin(), values.end(), out.l + 1);
      break;
    }
    default:
      break;
  }
}

// The next record into the layer's shape buffer; false at the end of the
// segment or at a record that is not whole.
bool ReadRecord(GTEFile* f, GDBLayer_t* layer) {
  GTELayer* info = Info(layer);
  GDBShape* shape = info->shape;
  // A new record takes the place of the old one, so no value carries over from the record before.
  // The buffer is the one GTEGetShape hands out, so its earlier contents end here.
  GDBRecordFree(layer, shape->pasRecord);
  shape->pasRecord = GDBRecordAlloc(layer);
  std::string line;
  do {
    if (!NextLine(f, &line)) return false;
  } while (line.empty());
  if (!Begins(line.c_str(), "Record")) return false;
  std::vector<GDBVertex> vertices;
  int field = 0;
  // Stays -1 until the "Vertices" line is met, which tells value lines from coordinate lines and,
  // at "EndRecord", a whole record from one without vertices.
  int count = -1;
  while (NextLine(f, &line)) {
    const char* l = line.c_str();
    if (Begins(l, "EndFile") || Begins(l, "EndSegment")) return false;
    if (Begins(l, "EndRecord")) {
      if (count < 0) return false;
      std::free(shape->pasVertices);
      shape->pasVertices = nullptr;
      // The number of vertices really read, which may be below the announced one. The old vertices
      // are replaced only here, once the record has proved whole.
      shape->nVertices = static_cast<int32_t>(vertices.size());
      if (!vertices.empty()) {
        shape->pasVertices = static_cast<GDBVertex*>(std::malloc(vertices.size() * sizeof(GDBVertex)));
        std::copy(vertices.begin(), vertices.end(), shape->pasVertices);
      }
      return true;
    }
    if (Begins(l, "Vertices")) {
      count = std::max(0, std::atoi(l + 8));
      // The announced count is trusted for at most 1048576 vertices ahead of time, so a wrong
      // number cannot ask for a huge block; the vector still grows beyond that if the lines are
      // there.
      vertices.reserve(std::min(count, 1 << 20));
      continue;
    }
    if (count >= 0) {
      GDBVertex v;
      // A line past the announced count, or without three numbers, is skipped.
      if (static_cast<int>(vertices.size()) < count && std::sscanf(l, "%lf %lf %lf", &v.x, &v.y, &v.z) == 3)
        vertices.push_back(v);
      continue;
    }
    // An empty line inside a record counts as a value and takes a field's place. Lines beyond the
    // last field are ignored.
    if (field < layer->nFields) ParseValue(layer, shape, field++, line);
  }
  return false;
}

// Answers the id after previous, leaving that record in the layer's buffer, or -1 at the end.
// Reading only goes forward: with record 4 in the buffer, previous 4 reads one record, while
// previous 2 starts over and reads 0 to 3.
int NextShapeId(GTEFile* f, GDBLayer_t* layer, int previous) {
  GTELayer* info = Info(layer);
  if (!f->read) return -1;
  // The stream can be used as it stands only if it is still in this layer's segment and not past
  // the wanted record. Another layer's read, a previous below 0 or a step back makes it start
  // again.
  if (f->currentSegment != layer->nSegment || previous < 0 || previous < info->currentId) {
    f->currentSegment = layer->nSegment;
    info->currentId = -1;
    info->endReached = false;
    if (!SkipToSegment(f, layer->nSegment)) {
      f->currentSegment = -1;
      return -1;
    }
  }
  if (info->currentId >= 0 && info->currentId > previous) return info->currentId;
  for (;;) {
    if (!ReadRecord(f, layer)) {
      // Forgets the position, so that the next call finds the segment again instead of reading on
      // behind its end.
      f->currentSegment = -1;
      info->currentId = -1;
      info->endReached = true;
      return -1;
    }
    ++info->currentId;
    // The header holds no number of shapes, so the layer's count is raised as records turn up. A
    // second pass over the same records does not raise it again.
    if (layer->nShapes < info->currentId + 1) _GDBSetNumShapes(layer, info->currentId + 1);
    if (info->currentId > previous) return info->currentId;
  }
}

// Takes the record off the list and frees everything it owns; it also serves an open that failed
// half way, hence the null tests. The layers go before the handle they were made for.
void Release(GTEFile* f) {
  UnlinkRecord(&gFiles, f);
  if (f->read) DKClose(f->read);
  if (f->write) DKClose(f->write);
  for (int i = 0; i < f->layerCount; ++i) FreeLayer(f->layers[i]);
  std::free(f->layers);
  if (f->handle) {
    // Trapped so that an error from the raw engine does not keep the handle and the rest from
    // being freed.
    IMPTrapHere([&] {
      if (RawPromote(f->handle)) RawClose(f->handle);
    });
    fpDealloc(f->handle);
  }
  DestroyStringList(f->metadata);
  delete f;
}

void Enter(GTEFile* f, int flags) {
  f->handle = static_cast<FILE*>(fpAlloc(f->path.c_str(), GTE_FORMAT, f));
  fpSETflag(f->handle, flags);
  if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  // Linked last: Find does not know the file until its handle and raw definition are in place.
  f->next = gFiles;
  gFiles = f;
}

// ---- slots ----

int GTETestOpen(const GDBTestInfo* probe) {
  // The length is tested first because the comparison wants all 11 characters of GTE_VERSION.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 11) return 0;
  return strncasecmp(probe->header, "GTE_VERSION", 11) == 0 ? 1 : 0;
}

// Accepts access "r" only, in either case. All headers are read here and the records passed over,
// so the layers are complete before the first GetLayer; records are read later through
// GTEGetNextShapeId and GTEGetShape.
FILE* GTEOpen(const char* path, const char* access) {
  // Declared outside the trap so that the failure path can release what was built before the
  // error.
  GTEFile* f = nullptr;
  const int ok = IMPTrapHere([&] {
    if (!access || strcasecmp(access, "r") != 0)
      IMPError(11, IMP_ERROR,
               NLSLookup("@UnableToOpenGTEfilesForUpdateAccessString_EXP_:Unable to open GTE files for update "
                         "access\nAccess string `%s' illegal.\n"),
               access ? access : "");
    FILE* read = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "r");
    if (!read) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    f = new GTEFile();
    f->read = read;
    f->access = access;
    f->path = path;
    Enter(f, FPF_GDB);
    std::string line;
    // ReadHeader and the metadata loop read from the same stream and use up their own blocks. What
    // this loop still sees, such as record lines, matches neither key and is dropped.
    while (NextLine(f, &line)) {
      if (Begins(line.c_str(), "SEGMENT")) {
        ReadHeader(f);
      } else if (Begins(line.c_str(), "GTEFileMetaData")) {
        while (NextLine(f, &line) && !Begins(line.c_str(), "GTEEndFileMetaData"))
          f->metadata = AddStringToList(f->metadata, line.c_str());
      }
    }
    std::fseek(f->read, 0, SEEK_SET);
  });
  if (!ok) {
    if (f) Release(f);
    return nullptr;
  }
  return f->handle;
}

// Gives null when DKCheck answers nonzero for the path. The sizes and options are not used, and
// nothing is written yet: the first text goes out with the first header or at close.
FILE* GTECreate(const char* path, int, int, int, int, const char*) {
  if (!path || DKCheck(path)) return nullptr;
  GTEFile* f = nullptr;
  const int ok = IMPTrapHere([&] {
    FILE* write = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w");
    if (!write) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    f = new GTEFile();
    f->write = write;
    f->access = "wt";
    f->path = path;
    Enter(f, FPF_TXT | FPF_WRITE);
  });
  if (!ok) {
    if (f) Release(f);
    return nullptr;
  }
  return f->handle;
}

int GTEClose(FILE* fp) {
  GTEFile* f = Find(fp);
  if (!f) return -1;
  const int ok = IMPTrapHere([&] {
    if (!f->write) return;
    GDBLayer_t* current = CurrentLayer(f);
    // A layer that got no shapes has no header yet; it is written now so that the empty layer
    // still appears in the file.
    if (current && !Info(current)->headerWritten) WriteHeader(f, current);
    if (f->layerCount > 0) std::fprintf(f->write, "EndSegment\n");
    std::fprintf(f->write, "\nGTEFileMetaData\n");
    for (int i = 0; f->metadata && f->metadata[i]; ++i) std::fprintf(f->write, "%s\n", f->metadata[i]);
    std::fprintf(f->write, "GTEEndFileMetaData\n\nEndFile\n");
  });
  // Runs even when the writing failed, so the handle is gone after this call whatever the answer.
  Release(f);
  return ok ? 0 : -1;
}

// Starts a layer but leaves its header for later: GTECreateShape, GTESetShape, the next
// GTECreateLayer or GTEClose writes it. Fields, projection, metadata and styles set in between are
// thus part of it.
GDBLayer_t* GTECreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  GTEFile* f = Find(fp);
  if (!f || !f->write) return nullptr;
  if (GDBLayer_t* current = CurrentLayer(f)) {
    // Shapes the data access layer still holds for the layer before go
    // out now, or they would land among the next layer's records.
    GDBFlushCache(current);
    // Must come before currentSegment moves on, or a layer without shapes would lose its place in
    // the sequence of segments.
    if (!Info(current)->headerWritten) WriteHeader(f, current);
  }
  GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
  char text[16];
  // Keeps at most eight characters of the name: RESIDENTIAL becomes RESIDENT.
  std::snprintf(text, sizeof text, "%-.8s", name ? name : "");
  std::free(layer->pszName);
  layer->pszName = _HString(text);
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(description ? description : "");
  layer->pDriverData = NewInfo();
  f->currentSegment = layer->nSegment;
  return layer;
}

GDBLayer_t* GTEGetLayer(FILE* fp, int segment) {
  GTEFile* f = Find(fp);
  return f && segment >= 1 && segment <= f->layerCount ? f->layers[segment - 1] : nullptr;
}

// Walks the layers from previous 0: with two layers the answers are 1, 2 and then -1. Other
// segment types give -1 at once.
int GTESegNext(FILE* fp, int type, int previous) {
  GTEFile* f = Find(fp);
  return f && type == GDB_SEG_VECTOR && previous >= 0 && previous < f->layerCount ? previous + 1 : -1;
}

// Mode 0 reads into text, which must have room for GDB_DESCRIPTION_SIZE bytes; any other mode
// stores it. An empty description becomes a made-up one such as "GTE Vector 2" both ways.
int GTESegDescIO(FILE* fp, int mode, int type, int segment, char* text) {
  GDBLayer_t* layer = type == GDB_SEG_VECTOR ? GTEGetLayer(fp, segment) : nullptr;
  if (!layer || !text) return 0;
  char fallback[32];
  std::snprintf(fallback, sizeof fallback, "GTE Vector %d", segment);
  if (mode == 0) {
    const char* d = layer->pszDescription && *layer->pszDescription ? layer->pszDescription : fallback;
    std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s", d);
    return 1;
  }
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(*text ? text : fallback);
  return 1;
}

// The list still belongs to the layer, which destroys it when it is freed or given new styles.
ARTStyleList_t* GTEGetRst(GDBLayer_t* layer) { return OwnerOf(layer) && Info(layer) ? Info(layer)->rst : nullptr; }

int GTESetRst(GDBLayer_t* layer, ARTStyleList_t* styles) {
  if (!OwnerOf(layer) || !Info(layer)) return 0;
  GDBDestroyStyleList(Info(layer)->rst);
  Info(layer)->rst = GDBCopyStyleList(styles);
  return 1;
}

// Mode 0 hands out a duplicate and mode 1 replaces the stored list with one. Storing answers null
// just as an unknown file or layer does, so the answer does not tell success from failure.
StringList GTEMetaDataIO(FILE* fp, int mode, int type, int number, StringList list) {
  GTEFile* f = Find(fp);
  if (!f) return nullptr;
  if (type == kFileObject) {
    if (mode == 0) return DuplicateStringList(f->metadata);
    if (mode == 1) {
      DestroyStringList(f->metadata);
      f->metadata = DuplicateStringList(list);
    }
    return nullptr;
  }
  GDBLayer_t* layer = type == GDB_SEG_VECTOR ? GTEGetLayer(fp, number) : nullptr;
  if (!layer) return nullptr;
  GTELayer* info = Info(layer);
  // The lines read from the file are handed back too, so that a copy of
  // the layer keeps them.
  if (mode == 0) return DuplicateStringList(info->metadata);
  if (mode == 1) {
    DestroyStringList(info->metadata);
    info->metadata = DuplicateStringList(list);
  }
  return nullptr;
}

int GTEGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  if (!OwnerOf(layer) || !projection) return 0;
  *projection = Info(layer)->projection;
  // Works on the caller's copy, so the units kept in the layer stay as they were read or set.
  return DecodeGeosys(projection->geosys, projection->geosys);
}

int GTESetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  if (!OwnerOf(layer) || !projection) return 0;
  Info(layer)->projection = *projection;
  return 1;
}

int GTEGetNextShapeId(GDBLayer_t* layer, int previous) {
  GTEFile* f = OwnerOf(layer);
  if (!f) return -1;
  return IMPTrapValue(-1, [&] { return NextShapeId(f, layer, previous); });
}

// Hands out the ids 0, 1, 2 and so on without writing a record; that is left to GTESetShape. The
// header goes out here at the latest, so the fields must be complete before the first shape.
int GTECreateShape(GDBLayer_t* layer, int) {
  GTEFile* f = OwnerOf(layer);
  if (!f || !f->write) return -1;
  GTELayer* info = Info(layer);
  if (!info->headerWritten) WriteHeader(f, layer);
  ++info->toWrite;
  return ++info->currentId;
}

// Answers the layer's own buffer, valid until the next read of this layer. With record 2 in it, id
// 5 reads on through 3 and 4, while id 1 starts over and reads 0 and 1. An id past the last record
// gives null.
GDBShape* GTEGetShape(GDBLayer_t* layer, int id) {
  GTEFile* f = OwnerOf(layer);
  if (!f || !f->read || id < 0) return nullptr;
  GTELayer* info = Info(layer);
  const bool current = f->currentSegment == layer->nSegment;
  if (current && id == info->currentId) return info->shape;
  // Another layer was read since, or an earlier record is asked for: the
  // segment is read again from its start; a later one is read up to.
  int at = current && id > info->currentId ? info->currentId : GTEGetNextShapeId(layer, -1);
  while (at >= 0 && at < id) at = GTEGetNextShapeId(layer, at);
  return at == id ? info->shape : nullptr;
}

// Adds the record at the end of the text and does not look at the id: when the file is read again,
// ids follow the order of these calls.
int GTESetShape(GDBLayer_t* layer, int, const GDBShape* shape) {
  GTEFile* f = OwnerOf(layer);
  if (!f || !f->write || !shape) return 0;
  GTELayer* info = Info(layer);
  if (!info->headerWritten) WriteHeader(f, layer);
  if (info->toWrite > 0) --info->toWrite;
  WriteRecord(f, layer, shape);
  return 1;
}

// Nothing to do here, as WriteHeader takes the fields from the layer itself.
int GTEAddField(GDBLayer_t*, const char*, int, const GDBField*) { return 1; }

}  // namespace

void GTERegister() {
  GDBInfo_s* info = GDBRegister(GTE_FORMAT);
  if (!info) return;
  info->SizeInfo = RawSizeInfo;
  info->Test = GTETestOpen;
  info->Open = GTEOpen;
  info->Close = GTEClose;
  info->Create = GTECreate;
  info->CreateLayer = GTECreateLayer;
  info->GetLayer = GTEGetLayer;
  info->GetRst = GTEGetRst;
  info->SetRst = GTESetRst;
  info->MetaDataIO = GTEMetaDataIO;
  info->GetProjectionInfo = GTEGetProjectionInfo;
  info->SetProjectionInfo = GTESetProjectionInfo;
  info->GetNextShapeId = GTEGetNextShapeId;
  info->CreateShape = GTECreateShape;
  info->SegNext = GTESegNext;
  info->SegDescIO = GTESegDescIO;
  info->GetShape = GTEGetShape;
  info->SetShape = GTESetShape;
  info->AddField = GTEAddField;
  std::strcpy(info->ShortName, "GTE");
  info->Description = "GDB Text Export";
  // Treats the capabilities as a row of 32-bit words starting at HasGeometry. The numbers in the
  // two lists count from 1, so 1 is HasGeometry itself; a change to the order of those members
  // changes what the lists set.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 5, 7, 8, 10, 16, 17, 18, 19, 20, 27, 28, 29}) words[w - 1] = 1;
  for (int w : {6, 9, 12, 14, 15, 22, 23}) words[w - 1] = 0;
}

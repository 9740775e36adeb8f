// The VEMBL ASCII table driver: the probe on the header keywords, the header and column definitions, the values
// of the data read sequentially (quoted texts over line ends, hexadecimal columns), the record count, and new
// tables written record by record with their header, coordinate columns for points and the projection text.
#include "base/gdbfrmts/vembl/tba.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Reads a text table by taking its whole data section into memory and parsing records forward into
// one shared shape buffer, and writes a new one by appending text at a running end offset.
// OpenTable hands the header to ReadTable, and GetShape later moves through the data with
// ReadRecord and NextValue. On the writing side CreateLayer, AddField and SetProjectionInfo have
// to come before the first SetShape, because that call fixes the columns and writes the header.
// Open tables hang in gFiles, where Find and OwnerOf look them up, and errors raised below a slot
// end in its IMPTrapHere.
constexpr int kValueLimit = 255;
// Readers of the format take at most this many values from one line, so a
// record of more columns is written over several.
constexpr int kValuesPerLine = 127;
// Columns written after the fields, from the shape's first vertex.
enum { kX = -1, kY = -2, kLon = -3, kLat = -4 };

// One open table, used either for reading or for writing. The data, its position and the hex flags
// serve reading; the column list and end offset serve writing; count holds the number of records
// in both cases.
struct TBAFile {
  TBAFile* next = nullptr;
  FILE* handle = nullptr;
  std::string path, title;
  char delimiter = ' ';
  int keyField = 0, tableType = 0;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  // The one buffer that reading fills. GetShape returns it directly, so a shape it gave out
  // changes with the next GetShape on the same table.
  GDBShape* shape = nullptr;
  // cursor is the number of records parsed so far, which is also the id of the record now in the
  // buffer.
  int cursor = 0, count = 0;
  int created = 0;        // ids handed out for new shapes
  // Runs parallel to the layer's fields: 1 where the column's type code is 5, so that ReadRecord
  // parses the value in base 16.
  std::vector<char> hex;  // per column
  std::string data;       // everything after the DATA line
  size_t at = 0;          // next character of the data
  ProjInfo_t projection{};
  bool projectionSet = false;
  // Writing.
  bool writing = false, headerWritten = false;
  int kind = 1;  // 1 table, 2 points
  // Field indexes in the order they are written, with the negative codes above for coordinates
  // taken from the vertex. Filled once by WriteHeader.
  std::vector<int> columns;
  // File offset at which the next Append writes.
  int64_t end = 0;
  GDBLayer_t* Layer() const { return layerCount ? layers[0] : nullptr; }
};

// Head of the list of open tables. After a successful Promote the table looked for is the head,
// which is why Find can return gFiles itself.
TBAFile* gFiles = nullptr;

TBAFile* Find(FILE* fp) { return fp && IMPHandleValid(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }
// The table behind a layer, or null when the handle is not one of this driver's or the layer is
// not the table's own. The layer slots start with this test.
TBAFile* OwnerOf(const GDBLayer_t* layer) {
  TBAFile* f = layer ? Find(layer->fp) : nullptr;
  return f && f->Layer() == layer ? f : nullptr;
}

// Compares only the start of the line and ignores case, so "nrecords 20" also counts as NRECORD.
bool Keyword(const std::string& line, const char* word) {
  return strncasecmp(line.c_str(), word, std::strlen(word)) == 0;
}

// The text from a position on without blanks at either end. A position past the end gives an empty
// text, and "TITLE  Wells " from 5 gives "Wells".
std::string Rest(const std::string& line, size_t from) {
  size_t a = std::min(from, line.size());
  while (a < line.size() && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
  size_t b = line.size();
  while (b > a && std::isspace(static_cast<unsigned char>(line[b - 1]))) --b;
  return line.substr(a, b - a);
}

// The print format of a column from its type and width text.
std::string Format(int type, const std::string& width) {
  char text[64];
  // A width no column could have is held to what a format can print.
  const double w = std::clamp(std::atof(width.c_str()), 0.0, 1000.0);
  // For floating-point columns a width with a dot keeps its decimals, so "10.5" gives "%10.5f",
  // while "8" gives "%8.0f".
  if (type == 0 || type == 1) {
    if (width.find('.') != std::string::npos)
      std::snprintf(text, sizeof text, "%%%gf", w);
    else
      std::snprintf(text, sizeof text, "%%%d.0f", static_cast<int>(w));
  } else if (type == 5) {
    // Hexadecimal columns: a width of 8 gives "%8x".
    std::snprintf(text, sizeof text, "%%%gx", w);
  } else if (type < 20) {
    // The other codes below 20 are decimal integers, so "6" gives "%6d"; from 20 up the column is
    // text.
    std::snprintf(text, sizeof text, "%%%gd", w);
  } else {
    std::snprintf(text, sizeof text, "%%%gs", w);
  }
  return text;
}

// The next value of the data; false at its end.
bool NextValue(TBAFile& f, std::string* value) {
  const std::string& d = f.data;
  // A reference to the table's own position, so whatever is skipped or consumed here stays
  // consumed for the next call.
  size_t& i = f.at;
  while (i < d.size() && std::isspace(static_cast<unsigned char>(d[i]))) ++i;
  // Blanks and line ends alone do not make a value, so trailing empty lines end the data without
  // adding a record.
  if (i >= d.size()) return false;
  value->clear();
  if (d[i] == '"') {
    // Line ends inside quotes are dropped, which joins a text broken over lines. Characters past
    // the limit are skipped but still consumed, so that the next value starts in the right place.
    for (++i; i < d.size() && d[i] != '"'; ++i)
      if (d[i] != '\n' && d[i] != '\r' && value->size() < kValueLimit) *value += d[i];
    // Steps over the closing quote. A text that is never closed runs to the end of the data.
    if (i < d.size()) ++i;
  } else if (d[i] == f.delimiter) {
    // Two delimiters in a row: an empty value.
  } else {
    // A bare value ends at the delimiter or at any white space, so a line end separates values
    // whatever the delimiter is.
    for (; i < d.size() && d[i] != f.delimiter && !std::isspace(static_cast<unsigned char>(d[i])); ++i)
      if (value->size() < kValueLimit) *value += d[i];
  }
  while (i < d.size() && (d[i] == ' ' || d[i] == '\t')) ++i;
  // Takes the one delimiter that closes this value. With a comma, "12,,7" gives "12", then an
  // empty value because the next character is again a comma, then "7". A space delimiter has
  // already gone with the blanks above.
  if (i < d.size() && d[i] == f.delimiter && f.delimiter != ' ') ++i;
  return true;
}

// Reads the next record into the shape buffer; false at the end of the
// data.
bool ReadRecord(TBAFile& f) {
  // A record is the next nFields values wherever the lines break, which is what lets a wide record
  // span several lines.
  GDBLayer_t* layer = f.Layer();
  std::string value;
  for (int k = 0; k < layer->nFields; ++k) {
    // Data that ends inside a record leaves cursor as it was, so the incomplete record is not
    // counted, though the buffer may already hold some of its values.
    if (!NextValue(f, &value)) return false;
    GDBField& field = f.shape->pasRecord[k];
    switch (layer->pasFieldDefn[k].nType) {
      case GDB_FIELD_FLOAT:
        field.f = static_cast<float>(ScanDouble(value.c_str(), 30));
        break;
      case GDB_FIELD_DOUBLE:
        field.d = ScanDouble(value.c_str(), 30);
        break;
      case GDB_FIELD_INTEGER:
        // Hexadecimal values go through the unsigned conversion because they may use the top bit:
        // "FFFFFFFF" is read as 4294967295 and kept as -1.
        field.i = f.hex[static_cast<size_t>(k)] ? static_cast<int32_t>(std::strtoul(value.c_str(), nullptr, 16))
                                                : std::atoi(value.c_str());
        break;
      default:
        // The buffer is reused from record to record, so the text of the previous one is freed
        // before it is replaced.
        std::free(field.s);
        field.s = _HString(value.c_str());
        break;
    }
  }
  ++f.cursor;
  return true;
}

void Rewind(TBAFile& f) {
  // Goes back to before record 1. The shape buffer keeps its last contents until the next
  // ReadRecord.
  f.at = 0;
  f.cursor = 0;
}

// Parses the file in three stages: keywords up to the first line numbered 1, column definitions up
// to the DATA line, and the rest as raw data. The layer is built afterwards from what was
// gathered, because its name, title and fields depend on the whole header.
void ReadTable(TBAFile& f) {
  DriverTextLines lines(f.handle);
  std::string line;
  bool defining = false;
  int declared = 0;
  struct Column {
    int type;
    std::string width, name, description;
  };
  std::vector<Column> columns;
  std::string projection;
  bool sawData = false;
  while (lines.Next(&line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Tested ahead of the stages below, so a DATA line ends the header whether or not a column has
    // been defined.
    if (Keyword(line, "DATA")) {
      sawData = true;
      break;
    }
    // Keywords count only before the first column definition; after it each line is tried as a
    // column.
    if (!defining) {
      if (Keyword(line, "TITLE")) {
        f.title = Rest(line, 5);
        continue;
      }
      if (Keyword(line, "TABTYPE")) {
        f.tableType = std::atoi(Rest(line, 7).c_str());
        continue;
      }
      if (Keyword(line, "DELIMITER")) {
        const std::string v = Rest(line, 9);
        // Only the first character counts, and a DELIMITER line without a value means a space.
        f.delimiter = v.empty() ? ' ' : v[0];
        continue;
      }
      if (Keyword(line, "KEYFIELD")) {
        f.keyField = std::atoi(Rest(line, 8).c_str());
        continue;
      }
      if (Keyword(line, "PROJECTION")) {
        projection = Rest(line, 10);
        continue;
      }
      if (Keyword(line, "NRECORD")) {
        declared = std::atoi(Rest(line, 7).c_str());
        continue;
      }
      // Lines that are no known keyword and do not start with the number 1 are passed over. The
      // line numbered 1 switches the stage and goes on to be parsed as the first column itself.
      if (std::atoi(line.c_str()) != 1) continue;
      defining = true;
    }
    char number[32] = "", width[64] = "", unused[64] = "", name[256] = "";
    int type = 0, used = 0;
    // All five items have to be there or the line is skipped; %n is not counted among them and
    // marks where the description begins. From "3 1 10.5 0 depth Depth in metres" come type 1,
    // width "10.5", name "depth" and description "Depth in metres". The leading number is not
    // used: columns keep the order of their lines.
    if (std::sscanf(line.c_str(), "%31s %d %63s %63s %255s%n", number, &type, width, unused, name, &used) < 5) continue;
    columns.push_back({type, width, name, Rest(line, static_cast<size_t>(used))});
  }
  // Without a DATA line the open fails here, before a layer exists.
  if (!sawData)
    IMPError(19, IMP_ERROR, NLSLookup("@NoDATALineInTBAFile_FLN_:No DATA line in the table file %s.\n"),
             f.path.c_str());
  // The values: the rest of the file.
  while (lines.Next(&line)) {
    f.data += line;
    // Keeps a line end between two lines; without it the last value of one line would run into the
    // first of the next.
    if (f.data.empty() || f.data.back() != '\n') f.data += '\n';
  }
  GDBLayer_t* layer = DriverAddNamedLayer(f.handle, &f.layers, &f.layerCount, DriverBaseName(f.path.c_str()));
  if (!f.title.empty()) {
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(f.title.c_str());
  }
  for (const Column& c : columns) {
    // Codes 0 and 1 become float and double, the others below 20 integers, and those from 20 up
    // texts.
    const int type = c.type == 0   ? GDB_FIELD_FLOAT
                     : c.type == 1 ? GDB_FIELD_DOUBLE
                     : c.type < 20 ? GDB_FIELD_INTEGER
                                   : GDB_FIELD_STRING;
    GDBField empty{};
    if (type == GDB_FIELD_STRING) empty.s = const_cast<char*>("");
    GDBDefineNewField(layer, c.name.c_str(), c.description.c_str(), type, type == GDB_FIELD_STRING ? &empty : nullptr,
                      Format(c.type, c.width).c_str());
    // One entry per column, in step with the fields, since ReadRecord indexes it by field number.
    f.hex.push_back(c.type == 5 ? 1 : 0);
  }
  // Allocated once the fields are defined, as its record needs an entry for each of them, and
  // before the counting below, which reads into it.
  f.shape = GDBShapeAlloc(layer);
  if (!projection.empty()) {
    VEMBLToZYQProjection(projection.c_str(), &f.projection);
    f.projectionSet = true;
  }
  // A declared count is taken as given and saves a pass over the data; if the data ends sooner,
  // GetShape returns null for the ids beyond it. Otherwise the complete records are counted and
  // the position is set back to the start.
  if (declared > 0) {
    f.count = declared;
  } else if (layer->nFields > 0) {
    while (ReadRecord(f)) ++f.count;
    Rewind(f);
  }
  _GDBSetNumShapes(layer, f.count);
}

// The shape goes before the layers because freeing it needs the layer's field definitions.
void Release(TBAFile* f) {
  if (f->shape && f->Layer()) GDBShapeFree(f->Layer(), f->shape);
  FreeLayerArray(f->layers, f->layerCount);
  f->shape = nullptr;
}

// Opens for reading only: an access text other than "r" in either case, or none at all, is refused
// before the file is touched.
FILE* OpenTable(const char* path, const char* access) {
  if (!access || strcasecmp(access, "r") != 0)
    IMPError(11, IMP_FATAL,
             NLSLookup("@UnableOpenTBAfilesUpdateAccessString_EXP_:Unable to open TBA files for update access.\n"
                       "Access string `%s' illegal.\n"),
             access ? access : "");
  FILE* fp = DKOpen(path, TBA_FORMAT, "rt");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<TBAFile> unwind(&gFiles, fp);
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  TBAFile* f = unwind.NewRecord();
  // Frees the layer and shape when ReadTable raises an error. Being declared after unwind it is
  // destroyed first, while the record it points to still exists; clearing its pointer on success
  // leaves both with the table.
  struct Owned {
    TBAFile* f;
    ~Owned() {
      if (f) Release(f);
    }
  } owned{f};
  f->path = path;
  InitProjInfo(&f->projection, 0);
  // A default for tables without a PROJECTION line. projectionSet stays false, so
  // GetProjectionInfo does not report it.
  Geosys2ProjInfo(&f->projection, "METRE", 0, 0, 1, 1);
  ReadTable(*f);
  owned.f = nullptr;
  return unwind.Keep();
}

// ---- writing ----

void Append(TBAFile& f, const std::string& text) {
  // A short write counts as a failure, and error 5 stands in when no error number has been set.
  // The end offset moves only after a complete write.
  if (DKWrite(f.handle, text.data(), f.end, static_cast<int64_t>(text.size())) != static_cast<int64_t>(text.size()))
    IMPError(IMPErrno() ? IMPErrno() : 5, IMP_ERROR, "%s", IMPErrString());
  f.end += static_cast<int64_t>(text.size());
}

// Width, justification and decimals of a print format.
void FormatWidth(const char* format, int* width, int* decimals) {
  *width = 0, *decimals = 0;
  // "%-10.3f" gives width -10 and 3 decimals, the minus sign standing for left justification. A
  // null format or one without a percent sign leaves both at 0.
  const char* p = format ? std::strchr(format, '%') : nullptr;
  if (!p) return;
  ++p;
  const bool left = *p == '-';
  if (left) ++p;
  *width = std::atoi(p);
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (*p == '.') *decimals = std::atoi(p + 1);
  if (left) *width = -*width;
}

// Runs once, from the first SetShape, because the first shape shows whether the table holds
// points. It also fills f.columns, which WriteRecord follows for all later records.
void WriteHeader(TBAFile& f, const GDBShape* first) {
  GDBLayer_t* layer = f.Layer();
  Append(f, std::string(MkName("TITLE %s", f.title.empty() ? "ZYQ Created File" : f.title.c_str())) + "\n");
  Append(f, "FTYPE free\n");
  Append(f, std::string(MkName("KEYFIELD %d", f.keyField)) + "\n");
  int kind = 0;
  // kind stays 0 when no projection was set, which selects the x and y names below.
  if (f.projectionSet && (kind = DecodeGeosys(f.projection.geosys, nullptr)) != 0) {
    char text[512] = "";
    ZYQToVEMBLProjection(&f.projection, text);
    if (std::strcmp(text, "1") != 0) Append(f, std::string(MkName("PROJECTION %s", text)) + "\n");
  }
  // A first shape with one vertex makes this a point table whatever the metadata said; otherwise
  // the kind set by MetaDataIO stands.
  if (first && first->nVertices == 1) f.kind = 2;
  const bool geographic = kind == 3;
  const char* xName = geographic ? "lon" : "x";
  const char* yName = geographic ? "lat" : "y";
  // Coordinates are written from the vertex when the fields lack either name of the pair. With the
  // fields id and x, the x field is left out below and the file gets id, x and y, so no name
  // appears twice.
  const bool virtualPair = f.kind == 2 && (GDBGetFieldIndex(layer, xName) < 0 || GDBGetFieldIndex(layer, yName) < 0);
  for (int k = 0; k < layer->nFields; ++k) {
    const char* name = layer->pasFieldDefn[k].pszName;
    if (virtualPair && name && (!strcasecmp(name, xName) || !strcasecmp(name, yName))) continue;
    f.columns.push_back(k);
  }
  if (virtualPair) {
    f.columns.push_back(geographic ? kLon : kX);
    f.columns.push_back(geographic ? kLat : kY);
  }
  // Counts the lines written rather than the fields, so that the first definition is numbered 1,
  // which ReadTable needs to recognise the columns.
  int number = 1;
  for (int c : f.columns) {
    if (c < 0) {
      static const char* kNames[] = {"x", "y", "lon", "lat"};
      static const char* kDescriptions[] = {"X Coordinate", "Y Coordinate", "Longitude", "Latitude"};
      // Turns the codes -1 to -4 into 0 to 3: kLat, -4, gives 3 and so "lat".
      const int i = -c - 1;
      // The width 10.5 matches the "%10.5f" with which WriteRecord prints these columns.
      Append(f, std::string(MkName("%d 1 10.5 0 %s %s", number++, kNames[i], kDescriptions[i])) + "\n");
      continue;
    }
    const GDBDefn& d = layer->pasFieldDefn[c];
    int width = 0, decimals = 0;
    FormatWidth(d.pszFormat, &width, &decimals);
    char name[64];
    if (d.pszName && *d.pszName)
      std::snprintf(name, sizeof name, "%s", d.pszName);
    else
      std::snprintf(name, sizeof name, "Field %2d", c + 1);
    // A field without a description repeats its name, so the definition line keeps all its parts.
    const char* description = d.pszDescription && *d.pszDescription ? d.pszDescription : name;
    char size[32];
    std::snprintf(size, sizeof size, "%d.%d", width, decimals);
    switch (d.nType) {
      case GDB_FIELD_FLOAT:
        Append(f, std::string(MkName("%d 0 %s 0 %s %s", number++, size, name, description)) + "\n");
        break;
      case GDB_FIELD_DOUBLE:
        Append(f, std::string(MkName("%d 1 %s 0 %s %s", number++, size, name, description)) + "\n");
        break;
      case GDB_FIELD_INTEGER:
        // Integer fields are declared with code 3, in keeping with the plain decimal that
        // WriteRecord prints for them.
        Append(f, std::string(MkName("%d 3 %s 0 %s %s", number++, size, name, description)) + "\n");
        break;
      default:
        // The text code carries the width: "%-12s" gives 20 + 12 = 32 and the size "-12.0". The
        // sign is dropped from the code, which has to stay at 20 or more to be read back as text.
        Append(f,
               std::string(MkName("%d %d %s 0 %s %s", number++, 20 + std::abs(width), size, name, description)) + "\n");
        break;
    }
  }
  Append(f, "DATA\n");
  f.headerWritten = true;
}

// Writes the values in the order of f.columns, so WriteHeader must have run. The record is built
// in memory and appended in one piece.
void WriteRecord(TBAFile& f, const GDBShape* shape) {
  GDBLayer_t* layer = f.Layer();
  std::string line;
  char text[512];
  int onLine = 0;
  for (int c : f.columns) {
    // Breaks the line before the 128th value: a record of 300 columns takes lines of 127, 127 and
    // 46 values, which ReadRecord joins again.
    if (onLine == kValuesPerLine) {
      line += '\n';
      onLine = 0;
    }
    ++onLine;
    if (c < 0) {
      double v = 0;
      // A shape without vertices still needs its coordinate columns filled, or the values after
      // them would shift; it gets 0.
      if (shape->nVertices > 0) v = c == kX || c == kLon ? shape->pasVertices[0].x : shape->pasVertices[0].y;
      std::snprintf(text, sizeof text, "%10.5f", v);
      line += text;
    } else {
      const GDBDefn& d = layer->pasFieldDefn[c];
      const GDBField& v = shape->pasRecord[c];
      const char* format = d.pszFormat;
      switch (d.nType) {
        case GDB_FIELD_FLOAT:
          // The field's own format goes straight to snprintf, so for float and double fields it
          // has to be a single floating-point conversion. An empty one is replaced by "%g".
          std::snprintf(text, sizeof text, format && *format ? format : "%g", static_cast<double>(v.f));
          line += text;
          break;
        case GDB_FIELD_DOUBLE:
          std::snprintf(text, sizeof text, format && *format ? format : "%g", v.d);
          line += text;
          break;
        case GDB_FIELD_INTEGER:
          std::snprintf(text, sizeof text, "%d", v.i);
          line += text;
          break;
        default: {
          const char* s = v.s ? v.s : "";
          const char quote = std::strchr(s, '"') ? '\'' : '"';
          line += quote;
          line += s;
          line += quote;
          break;
        }
      }
    }
    line += ' ';
  }
  Append(f, line + "\n");
}

// Refuses a path that already exists. No text is written here: the header waits for the first
// SetShape.
FILE* CreateTable(const char* path) {
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  FILE* fp = DKOpen(path, TBA_FORMAT, "wt+");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<TBAFile> unwind(&gFiles, fp);
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  TBAFile* f = unwind.NewRecord();
  f->path = path;
  f->writing = true;
  InitProjInfo(&f->projection, 0);
  Geosys2ProjInfo(&f->projection, "METRE", 0, 0, 1, 1);
  return unwind.Keep();
}

// ---- the slots ----

int Probe(const GDBTestInfo* probe) {
  // Both the name and the contents have to fit: ".tba" in one case throughout somewhere in the
  // path, and a header that begins with one of the words below in any case.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path) return 0;
  if (!std::strstr(probe->path, ".tba") && !std::strstr(probe->path, ".TBA")) return 0;
  static const char* kWords[] = {"TABTYPE", "ID",       "TITLE",    "MAPID",   "WINDOW",  "DELIMI",
                                 "RECSKIP", "CHARSKIP", "KEYFIELD", "KEYBASE", "NRECORD", "FTYPE"};
  for (const char* w : kWords)
    if (strncasecmp(probe->header, w, std::strlen(w)) == 0) return 1;
  return 0;
}

FILE* Open(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  // An error inside leaves fp null, which is how the caller learns that the open failed.
  IMPTrapHere([&] { fp = OpenTable(path, access); });
  return fp;
}

FILE* Create(const char* path, int, int, int, int, const char*) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = CreateTable(path); });
  return fp;
}

int Close(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    TBAFile* f = Find(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Cached shapes are handed to SetShape by this flush, so it must come while the table and its
    // layer still exist.
    if (f->Layer()) GDBFlushCache(f->Layer());
    Release(f);
    CloseRecord(&gFiles, f);
    result = 0;
  });
  return result;
}

int SegNext(FILE* fp, int layerType, int previous) {
  TBAFile* f = Find(fp);
  // The table has one vector segment, number 1: a previous of 0 or less gives 1, and anything
  // later ends the walk with -1.
  return f && layerType == GDB_SEG_VECTOR && previous <= 0 && f->Layer() ? 1 : -1;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  TBAFile* f = Find(fp);
  return f && segment == 1 ? f->Layer() : nullptr;
}

GDBLayer_t* CreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  TBAFile* f = Find(fp);
  // Only a table being written takes a layer, and only one.
  if (!f || !f->writing || f->Layer()) return nullptr;
  GDBLayer_t* layer = DriverAddNamedLayer(fp, &f->layers, &f->layerCount, name ? name : "");
  if (description && *description) {
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(description);
    // The layer's description also becomes the TITLE line when the header is written.
    f->title = description;
  }
  layer->nFlags |= GDB_LAYER_WRITABLE;
  return layer;
}

int SegDescIO(FILE* fp, int mode, int, int segment, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    TBAFile* f = Find(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "file", IMPHandleValid(fp) ? fp2filename(fp) : "");
    if (segment != 1 || !f->Layer()) IMPError(23, IMP_ERROR, NLSLookup("@Invalid_SEG_:Invalid segment %d."), segment);
    if (!text) return;
    // In mode 0 text must have room for 81 bytes, the ending zero included. In other modes the
    // title is replaced in memory, and it reaches the file only if the header is still to be
    // written.
    if (mode == 0) {
      std::snprintf(text, 81, "%s", f->title.c_str());
    } else {
      f->title = text;
    }
    result = 1;
  });
  return result;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  TBAFile* f = OwnerOf(layer);
  if (!f || f->count <= 0) return -1;
  // Both -1 and 0 lead to id 1. With 3 records, 2 gives 3 and 3 gives -1.
  if (previous == -1) return 1;
  return previous >= 0 && previous < f->count ? previous + 1 : -1;
}

int CreateShape(GDBLayer_t* layer, int) {
  TBAFile* f = OwnerOf(layer);
  // Shapes reach SetShape later, through the layer's cache: the ids are
  // counted here.
  return f && f->writing ? ++f->created : -1;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  TBAFile* f = OwnerOf(layer);
  // A table being written has no read buffer, so its shapes cannot be read back through this call.
  if (!f || f->writing || id < 1 || id > f->count || !f->shape) return nullptr;
  GDBShape* result = nullptr;
  IMPTrapHere([&] {
    // Parsing only goes forward. With cursor at 5, id 6 costs one record, while id 5 or lower
    // starts again from the first; reading in id order is therefore much the cheapest.
    if (id <= f->cursor) Rewind(*f);
    while (f->cursor < id)
      if (!ReadRecord(*f)) return;
    result = f->shape;
  });
  return result;
}

int SetShape(GDBLayer_t* layer, int, const GDBShape* shape) {
  TBAFile* f = OwnerOf(layer);
  // The id is not used: records land in the file in the order of the calls. The count rises after
  // the record is written, so a failed write is not counted.
  if (!f || !f->writing || !shape) return 0;
  return IMPTrapHere([&] {
    if (!f->headerWritten) WriteHeader(*f, shape);
    WriteRecord(*f, shape);
    ++f->count;
    _GDBSetNumShapes(layer, f->count);
  })
             ? 1
             : 0;
}

int AddField(GDBLayer_t* layer, const char*, int type, const GDBField*) {
  TBAFile* f = OwnerOf(layer);
  // Fields can be added until the first record, since the definition lines cannot be changed once
  // they are written.
  return f && f->writing && f->count == 0 && !f->headerWritten && type != GDB_FIELD_COUNTED_INT ? 1 : 0;
}

int GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  TBAFile* f = OwnerOf(layer);
  if (!f || !projection) return 0;
  // A PROJECTION line comes first; without one, lon and lat columns are taken as geographic
  // coordinates; otherwise the table has no projection and the result is 0.
  if (f->projectionSet) {
    *projection = f->projection;
  } else if (GDBGetFieldIndex(layer, "lon") >= 0 && GDBGetFieldIndex(layer, "lat") >= 0) {
    InitProjInfo(projection, 0);
    Geosys2ProjInfo(projection, "LONG E0", 0, 0, 1, 1);
  } else {
    return 0;
  }
  return DecodeGeosys(projection->geosys, nullptr);
}

int SetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  TBAFile* f = OwnerOf(layer);
  if (!f || !projection) return 0;
  // Kept in memory, and written only if it arrives before the first SetShape puts out the header.
  f->projection = *projection;
  f->projectionSet = true;
  return 1;
}

StringList MetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries) {
  TBAFile* f = Find(fp);
  if (!f) return nullptr;
  if (mode == 1) {
    const char* type = entries ? FetchAuxEntry(entries, "LAYER_TYPE") : nullptr;
    // A LAYER_TYPE that begins with POINTS asks for coordinate columns even if the first shape has
    // no single vertex.
    if (type) f->kind = strncasecmp(type, "POINTS", 6) == 0 ? 2 : 1;
    return RawMetaDataIO(fp, 1, layerType, index, entries);
  }
  StringList list = RawMetaDataIO(fp, 0, layerType, index, nullptr);
  // A layer that yields no point metadata is reported as a plain table.
  if (!f->Layer() || !GDBAddPointLayerMetadata(f->Layer(), &list)) list = SetAuxEntry(list, "LAYER_TYPE", "TABLE");
  return list;
}

}  // namespace

int TBAGetTableType(GDBLayer_t* layer) {
  const TBAFile* f = OwnerOf(layer);
  return f ? f->tableType : 0;
}

void TBARegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(TBA_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->Create = Create;
    info->SegNext = SegNext;
    info->SegDescIO = SegDescIO;
    info->GetLayer = GetLayer;
    info->CreateLayer = CreateLayer;
    info->GetNextShapeId = GetNextShapeId;
    info->CreateShape = CreateShape;
    info->GetShape = GetShape;
    info->SetShape = SetShape;
    info->AddField = AddField;
    info->GetProjectionInfo = GetProjectionInfo;
    info->SetProjectionInfo = SetProjectionInfo;
    info->MetaDataIO = MetaDataIO;
    std::strcpy(info->ShortName, "TBA");
    info->Description = "VEMBL ASCII Table";
    // Words counted from 1: 3, 5, 7, 8, 12, 16 to 19 and 25 set; 1, 6, 9,
    // 10, 14, 15, 20, 22, 23, 27 and 28 cleared.
    GDBCaps_t& c = info->Caps;
    c.HasAttributes = c.CapWord4 = c.CapWord6 = c.CanModifyShapes = c.MaxLayers = 1;
    c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord24 = 1;
    c.HasGeometry = c.CapWord5 = c.UpdateModeDefault = c.CanModifyAttributes = c.CanModifyOverlayOutput = 0;
    c.CapWord14 = c.CapWord19 = c.CapWord21 = c.ShapesHandedOver = c.CapWord26 = c.CapWord27 = 0;
  });
}

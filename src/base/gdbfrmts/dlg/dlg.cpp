// The Digital Line Graph driver record and its reading half: the probe,
// open, create and close of files, and their line records handed out as
// the structures of one vector segment.
#include "base/gdbfrmts/dlg/dlg.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/dlg/dlgfile.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"

namespace {

// Turns the text records of a DLG file into structures of x, y pairs, reading the file again for
// each information or read call instead of keeping its text. DLGRegister fills the driver's slots.
// DLGOpen or DLGCreate links a record into this list, and the record's own address serves as the
// FILE handle. Known moves a handle's record to the front, so code that has just called it may use
// gFiles as the current file. DLGVectorIO relies on the structure count DLGVectorInfo stored in
// the same GDBVecInfo. Both walk the records in file order: header, control points, categories,
// lines.
DLGFileInfo* gFiles = nullptr;

const char kDescription[] = "USGS Digital Line Graph";

// The text of a file, whole or its first `limit` bytes; false when it
// cannot be opened.
bool ReadWhole(const char* path, std::string* text, int64_t limit = -1) {
  FILE* fp = nullptr;
  // The trap turns an error raised by the open into a null fp, which answers false below.
  IMPTrapHere([&] { fp = DKOpen(path, GDB_FORMAT_LINE_GRAPH, "ru"); });
  if (!fp) return false;
  DKCloser closer{fp};
  int64_t size = DKSize(path);
  if (limit >= 0 && size > limit) size = limit;
  text->assign(static_cast<size_t>(size > 0 ? size : 0), '\0');
  int64_t got = size > 0 ? DKRead(fp, &(*text)[0], 0, size) : 0;
  // After a short or failed read the text shrinks to the bytes received, so the zero filler is
  // never parsed as records.
  text->resize(static_cast<size_t>(got > 0 ? got : 0));
  return true;
}

// Columns first to last (1-based) of a record, as far as it reaches.
std::string Columns(const std::string& record, int first, int last) {
  size_t from = static_cast<size_t>(first - 1);
  // substr throws when the start lies beyond the end, so a short record answers an empty string
  // here. Columns 53 to 60 start at index 52 and take eight characters.
  if (from >= record.size()) return std::string();
  return record.substr(from, static_cast<size_t>(last - first + 1));
}

// A blank or absent field counts as 0, since atoi finds no digits in it.
int IntColumns(const std::string& record, int first, int last) {
  return std::atoi(Columns(record, first, last).c_str());
}

// A real number written with D or E as its exponent letter.
double RealText(std::string text) {
  // strtod does not know D as an exponent letter: "0.1D+03" would stop at the D and give 0.1
  // instead of 100.
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'E';
  return std::strtod(text.c_str(), nullptr);
}

double RealColumns(const std::string& record, int first, int last) { return RealText(Columns(record, first, last)); }

// Up to `max` blank-separated reals of a record.
int Reals(const std::string& record, double* values, int max) {
  std::string text = record;
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'E';
  const char* p = text.c_str();
  int n = 0;
  while (n < max) {
    char* end = nullptr;
    double v = std::strtod(p, &end);
    // An unmoved end pointer means no further number, so the count returned may be below max and
    // callers must check it.
    if (end == p) break;
    values[n++] = v;
    p = end;
  }
  return n;
}

// Answers false when the text ends before the count is reached; a count of zero or less consumes
// nothing.
bool Skip(DLGRecords* records, int count) {
  std::string record;
  for (int i = 0; i < count; ++i)
    if (!records->Next(&record)) return false;
  return true;
}

// The header counts of record 4: control points and categories.
struct HeaderCounts {
  int controlPoints = 0;
  int categories = 0;
};

// After a non-null answer gFiles is the record of this handle, which DLGClose and DLGVectorIO
// depend on.
DLGFileInfo* Known(const void* handle) { return handle && Promote(handle, &gFiles) ? gFiles : nullptr; }

// A count read from the file before anything is sized by it: a line of
// more coordinate pairs than the file could hold is damage, not data.
void CheckPairCount(int pairs, size_t fileSize) {
  // Three pairs take at least twelve bytes of text ("1 2 3 4 5 6\n").
  if (pairs < 0 || static_cast<uint64_t>(pairs) * 4 > fileSize + 4)
    IMPErrInt(187, IMP_ERROR, "number of coordinate pairs", pairs, 0);
}

// Parameter error 187 naming an argument, its value in the text.
template <class... A>
void BadArgument(const char* name, const char* format, A... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  IMPErrChar(187, IMP_ERROR, name, text);
}

}  // namespace

// ---- shared with the writer ----

bool DLGRecords::Next(std::string* record) {
  if (pos_ >= text_->size()) return false;
  // A size of 129 allows 128 characters per record, 81 allows 80. A longer line is not cut off:
  // its rest comes out as the next record.
  size_t limit = static_cast<size_t>(size_ - 1);
  size_t end = pos_;
  while (end < text_->size() && end - pos_ < limit) {
    if ((*text_)[end++] == '\n') break;
  }
  record->assign(*text_, pos_, end - pos_);
  pos_ = end;
  return true;
}

DLGFileInfo* DLGFindFile(const void* handle) { return Known(handle); }

const char* DLGBaseName(const char* path) {
  const char* base = path;
  // Both separators count on any platform. The result points into path and lives no longer than
  // it; a path ending in a separator gives an empty string.
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

void DLGUseGeographic(DLGFileInfo* file) { file->format = "%12.6f"; }

// ---- probe and structural test ----

int DLGTestFile(const char* path, int* recordSize) {
  // Every file a user opens passes here: the four records are all it reads.
  std::string text;
  if (!path || !ReadWhole(path, &text, 4 * 128 + 256)) return 0;
  // The first line, as a 256-byte line buffer sees it, tells the layout.
  size_t firstEnd = text.find('\n');
  // A line end at index 72 gives 129; none before index 255 means fixed 80-column records, hence
  // 81.
  int size = firstEnd != std::string::npos && firstEnd < 255 ? 129 : 81;
  DLGRecords records(&text, size);
  std::string record;
  for (int i = 0; i < 4; ++i)
    if (!records.Next(&record)) return 0;
  int level, system, zone, units, parameters, accuracy, controls, categories;
  char resolution[256];
  if (record.size() > 200) return 0;
  // All nine fields must convert. The resolution is taken as text and not examined, its width of
  // 255 leaving room for the terminator.
  if (std::sscanf(record.c_str(), "%d %d %d %d %255s %d %d %d %d", &level, &system, &zone, &units, resolution,
                  &parameters, &accuracy, &controls, &categories) != 9)
    return 0;
  // The limit of 32 categories matches the line table in DLGVectorIO. recordSize is written only
  // once these ranges hold.
  if (level < 1 || level > 3 || categories < 1 || categories > 32) return 0;
  if (recordSize) *recordSize = size;
  return 1;
}

int DLGProbe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE) return 0;
  if (probe->header) {
    int n = probe->headerLength < 512 ? probe->headerLength : 512;
    const void* zero = std::memchr(probe->header, 0, static_cast<size_t>(n > 0 ? n : 0));
    // A zero byte marks the header as binary and rejects it, unless one of the words stands before
    // the first zero, where strstr stops.
    if (zero && !std::strstr(probe->header, "DLG") && !std::strstr(probe->header, "USGS")) return 0;
  }
  // An error raised during the test counts as "not this format", so probing goes on with a plain
  // 0.
  return IMPTrapValue(0, [&] { return DLGTestFile(probe->path, nullptr); });
}

// ---- open, create, close ----

namespace {

DLGFileInfo* NewRecord(const char* path, int created, int recordSize) {
  auto* file = new DLGFileInfo;
  // The handle is no real stream and must not reach stdio; it only serves as a key for the
  // lookups.
  file->handle = reinterpret_cast<FILE*>(file);
  file->created = created;
  file->recordSize = recordSize;
  file->next = gFiles;
  gFiles = file;
  fpAlloc(path, GDB_FORMAT_LINE_GRAPH, file->handle);
  return file;
}

}  // namespace

FILE* DLGOpen(const char* path, const char* mode) {
  if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  int size = 0;
  // The test runs before any record exists, so a file of another format returns null with nothing
  // to undo. It also supplies the record size.
  if (!DLGTestFile(path, &size)) return nullptr;
  DLGFileInfo* file = NewRecord(path, 0, size);
  RawDefine(file->handle, 512, 512, 0, 1, 0, 0);
  DLGRegister();
  return file->handle;
}

FILE* DLGCreate(const char* path, int /*pixels*/, int /*lines*/, int channels, int /*dataType*/,
                const char* /*options*/) {
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  if (channels != 0) IMPErrInt(11, IMP_ERROR, "BANDS", channels, 0);
  // Opening and closing at once leaves an empty file on disk, the state DLGVectorInfo recognises
  // as created but not yet written.
  FILE* out = DKOpen(path, GDB_FORMAT_LINE_GRAPH, "wu");
  if (!out) return nullptr;
  DKClose(out);
  // The created mark of 1 is what later lets DLGVectorIO accept mode 1.
  DLGFileInfo* file = NewRecord(path, 1, 129);
  fpSETflag(file->handle, FPF_WRITE);
  RawDefine(file->handle, 512, 512, 0, 1, 0, 0);
  DLGRegister();
  return file->handle;
}

int DLGClose(FILE* fp) {
  if (!IMPHandleValid(fp) || !Known(fp)) IMPErrChar(29, IMP_ERROR, "fp", "Invalid");
  if (fp2type(fp) != GDB_FORMAT_LINE_GRAPH) IMPErrChar(29, IMP_ERROR, "fp", "Not a DLG file");
  // Known has just moved this record to the front, so unlinking it is a matter of dropping the
  // head of the list.
  DLGFileInfo* file = gFiles;
  gFiles = file->next;
  // The destructor frees the record even if RawClose raises an error, and it runs after RawClose,
  // which still needs the handle.
  struct Release {
    DLGFileInfo* f;
    ~Release() {
      fpDealloc(f->handle);
      delete f;
    }
  } release{file};
  if (RawPromote(fp)) RawClose(fp);
  return 0;
}

// ---- segments ----

int DLGSegNext(FILE* /*fp*/, int layerType, int previous) {
  // The only segment is number 1: a previous of 0 gives 1, a previous of 1 ends the walk with -1.
  return layerType == GDB_SEG_VECTOR && previous < 1 ? 1 : -1;
}

int DLGSegDescIO(FILE* fp, int mode, int /*layerType*/, int /*segment*/, char* text) {
  if (mode != 0 || !text) return 0;
  const char* name = fp2filename(fp);
  // The prefix takes 15 characters and the name at most 55, so 70 fit the 81 bytes the caller must
  // provide.
  std::snprintf(text, 81, "USGS DLG file: %-.55s", DLGBaseName(name ? name : ""));
  return 0;
}

int DLGSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  DLGFileInfo* file = layer ? Known(layer->fp) : nullptr;
  if (!file || !projection) return 0;
  // Must come before the write to have effect: two decimals of a degree would place a point only
  // to about a kilometre.
  if (strncasecmp(projection->geosys, "LONG", 4) == 0) DLGUseGeographic(file);
  return 1;
}

// ---- reading ----

namespace {

// Reads through record 4 and the fixed records after it; answers the
// counts of record 4 and leaves the reader at the first control point.
HeaderCounts ReadHeader(DLGRecords* records, GDBVecInfo* info) {
  // The counts stay zero when the text ends before record 4. info may be null for a caller that
  // needs just the counts and the position.
  HeaderCounts counts;
  std::string record;
  records->Next(&record);
  if (records->Next(&record) && info) info->scale = RealColumns(record, 53, 60);
  records->Next(&record);
  if (records->Next(&record)) {
    if (info) {
      std::string zone = Columns(record, 13, 18);
      int z = std::atoi(zone.c_str());
      // Zones 1 to 60 are named UTM with the six columns copied as they stand, blanks included;
      // other values become METRE.
      if (z >= 1 && z <= 60)
        std::snprintf(info->geosys, sizeof info->geosys, "UTM %s", zone.c_str());
      else
        std::snprintf(info->geosys, sizeof info->geosys, "%s", "METRE");
    }
    counts.controlPoints = IntColumns(record, 55, 60);
    counts.categories = IntColumns(record, 61, 66);
  }
  // Passes records 5 to 10, so the control points start at record 11.
  Skip(records, 6);
  return counts;
}

bool IsLine(const std::string& record) { return !record.empty() && record[0] == 'L'; }

}  // namespace

int DLGVectorInfo(FILE* fp, int mode, int /*segment*/, GDBVecInfo* info) {
  DLGFileInfo* file = Known(fp);
  if (!file) IMPErrChar(11, IMP_ERROR, "fp", "Invalid");
  if (mode != 0 && mode != 1) IMPErrInt(43, IMP_ERROR, "func", mode, 0);
  if (mode == 1 || !info) return 1;
  info->fp = fp;
  const char* path = fp2filename(fp);
  // An empty created file has no header to parse, so fixed values are answered and the structure
  // count is left alone.
  if (file->created && DKSize(path) <= 0) {
    std::snprintf(info->geosys, sizeof info->geosys, "%s", "UTM");
    info->xMin = info->yMin = 0;
    info->yMax = 1;
    return 1;
  }
  std::string text;
  if (!ReadWhole(path, &text)) IMPErrChar(159, IMP_ERROR, "file", path);
  DLGRecords records(&text, file->recordSize);
  HeaderCounts counts = ReadHeader(&records, info);
  std::string record;
  for (int i = 0; i < counts.controlPoints && records.Next(&record); ++i) {
    double x = RealColumns(record, 37, 48), y = RealColumns(record, 49, 60);
    // The first point sets all four bounds. Later ones move only the sides their first two letters
    // name: "NE" can raise yMax and xMax, but never lowers a minimum.
    if (i == 0) {
      info->xMin = info->xMax = x;
      info->yMin = info->yMax = y;
      continue;
    }
    char ns = record.size() > 0 ? record[0] : ' ', ew = record.size() > 1 ? record[1] : ' ';
    if (ns == 'S' && y <= info->yMin) info->yMin = y;
    if (ns == 'N' && y >= info->yMax) info->yMax = y;
    if (ew == 'E' && x >= info->xMax) info->xMax = x;
    if (ew == 'W' && x <= info->xMin) info->xMin = x;
  }
  // Without this a category record starting with L would be counted as a line.
  Skip(&records, counts.categories);
  int structures = 0;
  int64_t vertices = 0;
  while (records.Next(&record)) {
    if (!IsLine(record)) continue;
    int pairs = IntColumns(record, 43, 48);
    CheckPairCount(pairs, text.size());
    ++structures;
    vertices += pairs;
  }
  info->structureCount = structures;
  info->vertexCount = static_cast<int32_t>(vertices);
  info->currentStructure = structures;
  return 1;
}

int DLGVectorIO(GDBVecInfo* info, int mode, int firstStruct, int nStruct, int* vertexCounts, int* kinds, int* groups,
                int* attributes, double** vertexPointers, double* buffer, int capacity) {
  if (!info || !IMPHandleValid(info->fp) || !Known(info->fp)) IMPErrChar(12, IMP_ERROR, "pvinfo->fp", "non valid");
  if (fp2type(info->fp) != GDB_FORMAT_LINE_GRAPH) IMPErrChar(12, IMP_ERROR, "vecinfo->fp", "not a DLG file");
  DLGFileInfo* file = gFiles;
  if (mode != 0 && mode != 1) IMPErrInt(43, IMP_ERROR, "func", mode, 0);
  if (mode == 1 && !file->created) IMPErrInt(43, IMP_ERROR, "func", 1, 0);
  if (firstStruct < 0) BadArgument("first_struct", "%d , must be zero or greater", firstStruct);
  if (nStruct < 1) BadArgument("n_struct", "%d , must be greater than zero.", nStruct);
  if (mode == 1)
    return DLGWriteFile(info, firstStruct, nStruct, vertexCounts, kinds, attributes, vertexPointers, buffer);
  // structureCount must already be filled in by DLGVectorInfo.
  if (firstStruct >= info->structureCount)
    BadArgument("first_struct", "%d , must be less than number of structures (%d)", firstStruct, info->structureCount);

  const char* path = fp2filename(info->fp);
  std::string text;
  if (!ReadWhole(path, &text)) IMPErrChar(159, IMP_ERROR, "file", path);
  DLGRecords records(&text, file->recordSize);
  HeaderCounts counts = ReadHeader(&records, nullptr);
  Skip(&records, counts.controlPoints);
  // Entry i: the lines of categories 1 to i.
  int table[33] = {};
  std::string record;
  for (int i = 1; i <= counts.categories && i <= 32; ++i) {
    table[i] = table[i - 1];
    if (records.Next(&record)) table[i] += IntColumns(record, 63, 68);
  }
  if (counts.categories > 32) Skip(&records, counts.categories - 32);
  int passed = 0;
  // Each call scans from the first line again; firstStruct lines are passed to reach the start.
  while (passed < firstStruct && records.Next(&record))
    if (IsLine(record)) ++passed;
  info->currentStructure = passed;

  int toRead = nStruct < info->structureCount - firstStruct ? nStruct : info->structureCount - firstStruct;
  int read = 0;
  int64_t used = 0;  // vertices stored in this call
  while (read < toRead) {
    // The text ended before the promised count: a warning is raised and the structures read so far
    // are kept.
    if (!records.Next(&record)) {
      IMPErrChar(355, IMP_WARNING, "FILE:", path);
      return read;
    }
    if (!IsLine(record)) continue;
    int id = IntColumns(record, 2, 6);
    int attributePairs = IntColumns(record, 49, 54);
    int pairs = IntColumns(record, 43, 48);
    CheckPairCount(pairs, text.size());
    // Capacity counts doubles, two per vertex: with 40 vertices stored and room for 100 doubles, a
    // line of 11 pairs needs 102 and is left for a later call. A first line that is too long
    // answers 0.
    if (2 * (used + pairs) > capacity) return read;
    info->currentStructure++;
    double* vertices = buffer + 2 * used;
    // Pairs missing from short records stay 0 instead of showing old buffer contents.
    std::memset(vertices, 0, sizeof(double) * 2 * static_cast<size_t>(pairs));
    if (vertexPointers) vertexPointers[read] = vertices;
    int kind = 1, count = pairs;
    for (int done = 0; done < pairs;) {
      if (!records.Next(&record)) break;
      double values[6];
      // A record holds up to three pairs, so 7 pairs take records of 3, 3 and 1.
      int want = pairs - done >= 3 ? 6 : 2 * (pairs - done);
      int got = Reals(record, values, want) / 2;
      for (int k = 0; k < got; ++k) {
        vertices[2 * (done + k)] = values[2 * k];
        vertices[2 * (done + k) + 1] = values[2 * k + 1];
      }
      // Advances by the pairs expected, not those found, so a short record does not shift the ones
      // after it.
      done += want / 2;
    }
    // A line of two identical pairs is a point: kind 2 with one vertex. The next structure then
    // overwrites the duplicate.
    if (pairs == 2 && vertices[0] == vertices[2] && vertices[1] == vertices[3]) {
      kind = 2;
      count = 1;
    }
    used += count;
    int attribute = id;
    if (attributePairs > 0 && records.Next(&record)) {
      int major = 0, minor = 0;
      std::sscanf(record.c_str(), "%d %d", &major, &minor);
      // Only the first attribute pair is used: 50 and 412 give 500412. Without one the line's id
      // stands in.
      attribute = major * 10000 + minor;
    }
    int group = 0;
    // currentStructure is 1-based here. An empty category has equal neighbouring entries and never
    // matches; group 0 means none did.
    for (int i = 1; i <= 32 && i <= counts.categories; ++i)
      if (table[i - 1] < info->currentStructure && table[i] >= info->currentStructure) {
        group = i;
        break;
      }
    if (vertexCounts) vertexCounts[read] = count;
    if (kinds) kinds[read] = kind;
    if (groups) groups[read] = group;
    if (attributes) attributes[read] = attribute;
    ++read;
  }
  return read;
}

// ---- registration ----

GDBInfo_s* DLGRegister() {
  GDBInfo_s* info = nullptr;
  // A trapped error leaves info null. Every open and create comes through here again and sets the
  // same slots.
  IMPTrap([&] { info = GDBRegister(GDB_FORMAT_LINE_GRAPH); });
  if (!info) return nullptr;
  info->SizeInfo = RawSizeInfo;
  info->ChanType = nullptr;
  info->ByteChanIO = nullptr;
  info->GeorefIO = nullptr;
  info->Hint = nullptr;
  info->Close = DLGClose;
  info->Open = DLGOpen;
  info->Create = DLGCreate;
  info->VectorInfo = DLGVectorInfo;
  info->VectorIO = DLGVectorIO;
  info->SegNext = DLGSegNext;
  info->SegDescIO = DLGSegDescIO;
  info->Test = DLGProbe;
  info->SetProjectionInfo = DLGSetProjectionInfo;
  std::strcpy(info->ShortName, "DLG");
  info->Description = kDescription;
  return info;
}

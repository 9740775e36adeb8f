// The Generate driver: the probe, lines classified as points, line ids, vertices and ends, the count made at open,
// records read in order and appended, and creation and registration.
#include "base/gdbfrmts/age/age.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"

namespace {

// Reads and appends points and lines kept as plain text, a line being an id, its vertices and an
// END. Rewind loads the whole file into the record, Classify turns one text line at a time into a
// token, and Next puts a handed-back token before it. Opening settles point or line mode and
// counts records and extents; reading then runs forward and rewinds to go back. Writing goes to
// the file at writeOffset, not into the loaded text, and closing restores the final END.
struct AGEFileInfo {
  AGEFileInfo* next = nullptr;
  FILE* handle = nullptr;
  // In point mode a line of three numbers is a whole record; otherwise it gives a point and then
  // also opens a line with the same id.
  int pointMode = 0;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  int vertices = 0;
  int records = 0;
  // Set once the file's content is to change; the close leaves the file alone without it.
  int written = 0;
  // The id of a three-number line in line mode, kept until the next Classify call returns it as a
  // line id.
  int pendingId = 0;
  int pending = 0;
  // The file's text as read at the last rewind, the reading place in it,
  // and the next record to be read (-1 after a rewind).
  std::string text;
  size_t at = 0;
  int lastRead = -1;
  int64_t writeOffset = 0;
  // A classified line handed back to the reader.
  int held = 0, heldId = 0;
  double heldX = 0, heldY = 0;
};

AGEFileInfo* gFiles = nullptr;

// Promote moves the match to the head of the list, and AGEReadToken, which takes no handle, relies
// on that.
AGEFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// The text is loaded from the file afresh each time, so it does not depend on what was read
// before. A failed or short read leaves only the bytes that came. The held and pending tokens must
// be dropped too, or the first token afterwards would come from the old place.
void Rewind(AGEFileInfo* f) {
  const int64_t size = std::max<int64_t>(0, DKSize(DKName(f->handle)));
  f->text.assign(static_cast<size_t>(size), '\0');
  const int64_t got = size > 0 ? DKRead(f->handle, &f->text[0], 0, size) : 0;
  f->text.resize(static_cast<size_t>(std::max<int64_t>(0, got)));
  f->at = 0;
  f->lastRead = -1;
  f->held = 0;
  f->pending = 0;
}

// Only a digit or a minus counts, so ".5" and "+3" do not start a number here.
bool StartsNumber(const char* token) { return std::isdigit(static_cast<unsigned char>(*token)) || *token == '-'; }

int Classify(AGEFileInfo* f, int* id, double* x, double* y) {
  if (f->pending) {
    f->pending = 0;
    *id = f->pendingId;
    return AGE_TOKEN_LINE_ID;
  }
  for (;;) {
    if (f->at >= f->text.size()) return AGE_TOKEN_EOF;
    // Without a final newline the search gives npos, and the minimum turns that into the end of
    // the text. The place then moves one past the end, which the test above allows for.
    const size_t end = std::min(f->text.find('\n', f->at), f->text.size());
    std::string line = f->text.substr(f->at, end - f->at);
    f->at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // This comes before the number tests, so a line holding the word is an end whatever else
    // stands on it.
    if (line.find("END") != std::string::npos || line.find("end") != std::string::npos) return AGE_TOKEN_END;
    StringList tokens = TokenizeDelim(line.c_str(), " \t,");
    const int n = CountStringList(tokens);
    // Blank lines carry nothing.
    if (n == 0) {
      DestroyStringList(tokens);
      continue;
    }
    int kind = AGE_TOKEN_BAD;
    bool numbers = true;
    // Only the first three tokens are tested. A line of four or more may pass, but fits none of
    // the shapes below and stays AGE_TOKEN_BAD.
    for (int k = 0; k < n && k < 3; ++k) numbers = numbers && StartsNumber(tokens[k]);
    if (numbers) {
      auto real = [&](int k) { return ScanDouble(tokens[k], static_cast<int>(std::strlen(tokens[k]))); };
      if (n == 3) {
        *id = std::atoi(tokens[0]);
        *x = real(1);
        *y = real(2);
        kind = AGE_TOKEN_POINT;
        // In line mode "5 10 20" yields a point with id 5 at 10, 20, and the next call yields line
        // id 5, to which the vertices that follow belong.
        if (!f->pointMode) {
          f->pending = 1;
          f->pendingId = *id;
        }
      } else if (!f->pointMode && n == 2) {
        *x = real(0);
        *y = real(1);
        kind = AGE_TOKEN_VERTEX;
      } else if (!f->pointMode && n == 1) {
        *id = std::atoi(tokens[0]);
        kind = AGE_TOKEN_LINE_ID;
      }
    }
    DestroyStringList(tokens);
    return kind;
  }
}

// The held token goes first because a held point may still have its line id pending in Classify;
// the other way round the two would change places.
int Next(AGEFileInfo* f, int* id, double* x, double* y) {
  if (f->held) {
    const int kind = f->held;
    f->held = 0;
    *id = f->heldId;
    *x = f->heldX;
    *y = f->heldY;
    return kind;
  }
  return Classify(f, id, x, y);
}

// There is a single slot, so a token must be taken by Next before another is handed back.
void HandBack(AGEFileInfo* f, int kind, int id, double x, double y) {
  f->held = kind;
  f->heldId = id;
  f->heldX = x;
  f->heldY = y;
}

// The first vertex replaces the extents instead of widening them; otherwise the starting zeros
// would always lie inside.
void Grow(AGEFileInfo* f, double x, double y, bool first) {
  if (first) {
    f->xMin = f->xMax = x;
    f->yMin = f->yMax = y;
    return;
  }
  f->xMin = std::min(f->xMin, x);
  f->xMax = std::max(f->xMax, x);
  f->yMin = std::min(f->yMin, y);
  f->yMax = std::max(f->yMax, y);
}

// Counts records and vertices and finds the extents: false at a line that
// is none of a Generate file's.
bool Count(AGEFileInfo* f) {
  // The counts are added to, not cleared, so this expects a new record. It needs pointMode to be
  // settled already, since Classify depends on it.
  Rewind(f);
  bool first = true;
  for (;;) {
    int id = 0;
    double x = 0, y = 0;
    switch (Classify(f, &id, &x, &y)) {
      case AGE_TOKEN_EOF:
        Rewind(f);
        return true;
      // Ends are not counted, as records are counted by their ids: "1", "0 0", "5 5", "END", "END"
      // is one record with two vertices.
      case AGE_TOKEN_END:
        break;
      case AGE_TOKEN_POINT:
        ++f->records;
        ++f->vertices;
        Grow(f, x, y, first);
        first = false;
        break;
      case AGE_TOKEN_LINE_ID:
        ++f->records;
        break;
      case AGE_TOKEN_VERTEX:
        ++f->vertices;
        Grow(f, x, y, first);
        first = false;
        break;
      default:
        return false;
    }
  }
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  StringList tokens = TokenizeDelim(line.c_str(), " \t,");
  for (StringList t = tokens; t && *t; ++t) out.push_back(*t);
  DestroyStringList(tokens);
  return out;
}

FILE* OpenFile(const char* path, const char* mode) {
  // Only the first letter is tested, so "r+", which AGECreate uses, passes as well.
  if (!mode || (mode[0] != 'r' && mode[0] != 'R')) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  std::string dkMode = mode;
  if (dkMode.find('t') == std::string::npos) dkMode += "t";
  FILE* fp = DKOpen(path, AGE_FORMAT, dkMode.c_str());
  if (!fp) IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "FILE", path);
  OpenUnwind<AGEFileInfo> unwind(&gFiles, fp);
  AGEFileInfo* f = unwind.NewRecord();
  Rewind(f);
  // The first line tells points (an id, x and y) from lines (an id).
  std::vector<std::string> lines;
  for (size_t at = 0; lines.size() < 2 && at < f->text.size();) {
    const size_t end = std::min(f->text.find('\n', at), f->text.size());
    lines.push_back(f->text.substr(at, end - at));
    at = end + 1;
  }
  const std::vector<std::string> first = lines.empty() ? std::vector<std::string>{} : Tokens(lines[0]);
  // The size is tested first, so an empty file fails before first[0] is touched. A leading END is
  // accepted because a newly created file holds nothing else.
  const bool shaped = (first.size() == 1 || first.size() == 3) &&
                      (StartsNumber(first[0].c_str()) || strncasecmp(first[0].c_str(), "END", 3) == 0) &&
                      (first.size() < 2 || StartsNumber(first[1].c_str()));
  if (!shaped) IMPErrChar(34, IMP_ERROR, "FILE", path);
  // A second line with fewer than three tokens decides for line mode: "7 10 20" followed by "8 30
  // 40" is points, but followed by "10.5 20.5" it is a line's id and point ahead of its vertices.
  f->pointMode = first.size() == 3 && !(lines.size() > 1 && Tokens(lines[1]).size() < 3) ? 1 : 0;
  if (!Count(f)) IMPErrChar(34, IMP_ERROR, "FILE", path);
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_PIXEL, 0) != 0) IMPErrChar(34, IMP_ERROR, "FILE", path);
  // Records go in before the file's final "END", which the close puts back.
  size_t end = f->text.find_last_not_of(" \t\r\n");
  // Finds the start of the last line that is not blank. In "1", "0 0", "END", "END", each with a
  // newline, the last END starts at byte 10, so new records overwrite it from there. If the last
  // line is no END, they go after the whole text.
  size_t start = end == std::string::npos ? 0 : f->text.find_last_of('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  const bool closing = end != std::string::npos && strncasecmp(f->text.c_str() + start, "END", 3) == 0;
  f->writeOffset = static_cast<int64_t>(closing ? start : f->text.size());
  AGERegister();
  return unwind.Keep();
}

void Write(AGEFileInfo* f, const std::string& text) {
  const int64_t n = static_cast<int64_t>(text.size());
  if (DKWrite(f->handle, text.data(), f->writeOffset, n) != n) DKError(f->handle);
  f->writeOffset += n;
}

int SegNext(FILE*, int type, int previous) { return type == GDB_SEG_VECTOR && previous <= 0 ? 1 : -1; }

int WriteRecords(AGEFileInfo* f, GDBVecInfo* info, int first, int count, const int* vertexCounts, const int* types,
                 const int* ids, double** pointers, const double* buffer) {
  // The first records written to an empty set start at byte 0 and fix the kind for the file; type
  // 2 means points.
  if (f->records == 0 && count > 0) {
    f->writeOffset = 0;
    f->pointMode = types && types[0] == 2 ? 1 : 0;
  }
  const double* next = buffer;
  for (int i = 0; i < count; ++i) {
    const int n = vertexCounts ? vertexCounts[i] : 0;
    // A record's own pointer wins over the packed buffer. The buffer place still moves by every
    // record's count, so with counts 3 and 2 the second record starts at element 6, even if the
    // first was not taken from it.
    const double* xy = pointers && pointers[i] ? pointers[i] : next;
    if (next) next += 2 * n;
    const bool point = types && types[i] == 2;
    const int id = ids ? ids[i] : first + i + 1;
    // Counted before the kind is tested, so a record passed over still takes up a number, and the
    // next append must start after it.
    ++f->records;
    ++info->structureCount;
    // A record of the other kind is passed over.
    if (point != (f->pointMode != 0) || !xy) continue;
    char line[128];
    if (point) {
      if (n < 1) continue;
      std::snprintf(line, sizeof line, "%d %f %f\n", id, xy[0], xy[1]);
      Write(f, line);
      f->written = 1;
      // The zero vertex count marks the first vertex, so Grow has to come before the increment.
      Grow(f, xy[0], xy[1], f->vertices == 0);
      ++f->vertices;
      ++info->vertexCount;
      continue;
    }
    std::snprintf(line, sizeof line, "%d\n", id);
    // The id, vertices and END are gathered and written in one piece, so that the offset moves
    // once per line record.
    std::string text = line;
    for (int v = 0; v < n; ++v) {
      std::snprintf(line, sizeof line, "%f %f\n", xy[2 * v], xy[2 * v + 1]);
      text += line;
      Grow(f, xy[2 * v], xy[2 * v + 1], f->vertices == 0);
      ++f->vertices;
      ++info->vertexCount;
    }
    Write(f, text + "END\n");
    f->written = 1;
  }
  return count;
}

int ReadRecords(AGEFileInfo* f, GDBVecInfo* info, int first, int count, int* vertexCounts, int* types, int* values,
                int* ids, double** pointers, double* buffer, int capacity) {
  // Reading only goes forward: with lastRead 4, a request for record 5 carries on, while one for
  // record 3 starts again from the top.
  if (f->lastRead < 0 || first <= f->lastRead) {
    Rewind(f);
    f->lastRead = -1;
  }
  auto readOne = [&](int* type, int* id, std::vector<double>* xy) -> bool {
    int kind = 0;
    double x = 0, y = 0;
    // Ends left before a record, such as one following points, are skipped; the END closing a line
    // is taken in the vertex loop below.
    do kind = Next(f, id, &x, &y);
    while (kind == AGE_TOKEN_END);
    if (kind == AGE_TOKEN_EOF) return false;
    if (kind == AGE_TOKEN_POINT) {
      *type = 2;
      xy->assign({x, y});
      return true;
    }
    if (kind != AGE_TOKEN_LINE_ID)
      IMPError(34, IMP_ERROR, NLSLookup("@CorruptGenerate_FLN_:Corrupt generate file:%s\n"), DKName(f->handle));
    *type = 1;
    xy->clear();
    for (;;) {
      int other = 0;
      kind = Next(f, &other, &x, &y);
      if (kind != AGE_TOKEN_VERTEX) {
        // A line may also stop at the next id, a point or the end of the file. That token belongs
        // to the next call, so it is handed back rather than lost.
        if (kind != AGE_TOKEN_END) HandBack(f, kind, other, x, y);
        return true;
      }
      xy->push_back(x);
      xy->push_back(y);
    }
  };
  std::vector<double> xy;
  int type = 0, id = 0;
  // Records have no fixed size, so those before the first one wanted have to be parsed to be
  // passed over.
  while (f->lastRead + 1 < first) {
    if (!readOne(&type, &id, &xy)) return 0;
    ++f->lastRead;
  }
  const int wanted = std::min(count, f->records - first);
  int done = 0;
  size_t used = 0;
  while (done < wanted) {
    if (!readOne(&type, &id, &xy)) break;
    // Capacity counts doubles, not vertices: three vertices need 6. The record that does not fit
    // has already been taken from the text, so the rewind makes the next call find its place from
    // the start. The records already copied are still answered.
    if (used + xy.size() > static_cast<size_t>(std::max(capacity, 0))) {
      DebugOver(0, "Aborting read ... buffers full.\n");
      Rewind(f);
      break;
    }
    if (buffer) std::copy(xy.begin(), xy.end(), buffer + used);
    if (pointers) pointers[done] = buffer ? buffer + used : nullptr;
    used += xy.size();
    if (vertexCounts) vertexCounts[done] = static_cast<int>(xy.size() / 2);
    if (types) types[done] = type;
    if (ids) ids[done] = id;
    if (values) values[done] = 0;
    ++f->lastRead;
    ++done;
  }
  // After a read cut short for want of room this is -1, because the rewind resets lastRead.
  info->currentStructure = f->lastRead;
  return done;
}

}  // namespace

int AGETestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path) return 0;
  int column = 0;
  for (int i = 0; i < probe->headerLength; ++i) {
    const char c = probe->header[i];
    if (c == '\n') {
      column = 0;
      continue;
    }
    // Any line of more than 80 characters rules the file out, a carriage return included.
    if (++column > 80) return 0;
    // The letters allowed are those of END and of exponents, so other text is refused early.
    if (!(std::isdigit(static_cast<unsigned char>(c)) || std::strchr(" \t\r+-.dDeEnN", c))) return 0;
  }
  // The smallest file is "END" and its newline, 4 bytes, which is what AGECreate writes.
  if (DKSize(probe->path) < 4) return 0;
  // "END" anywhere in the file makes it one.
  FILE* fp = DKOpen(probe->path, GDB_FORMAT_PLAIN_FILE, "r");
  if (!fp) return 0;
  DKCloser closer(fp);
  char piece[1004];
  // Each piece overlaps the next by 3 bytes, so a word across the border is not missed: one
  // starting at byte 1001 does not fit in the first piece but lies whole in the second.
  for (int64_t at = 0;; at += 1000) {
    const int64_t got = DKRead(fp, piece, at, 1003);
    if (got <= 0) return 0;
    piece[got] = '\0';
    for (int64_t k = 0; k + 3 <= got; ++k)
      if (strncasecmp(piece + k, "end", 3) == 0) return 1;
    if (got < 1003) return 0;
  }
}

FILE* AGEOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode); })) return nullptr;
  return fp;
}

FILE* AGECreate(const char* path) {
  FILE* fp = nullptr;
  IMPTrapHere([&] {
    struct stat status;
    // A path that already exists is refused, so creation never overwrites a file.
    if (!path || stat(path, &status) == 0) IMPErrChar(2, IMP_ERROR, "filename", path ? path : "");
    FILE* out = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "wt");
    if (!out) IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", path);
    DKCloser closer(out);
    // The END has to be there, and the file closed, before OpenFile runs, because that reads the
    // file back and refuses an empty one.
    if (DKWrite(out, "END\n", 0, 4) != 4) DKError(out);
    closer.Close();
    fp = OpenFile(path, "r+");
  });
  return fp;
}

int AGEClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    AGEFileInfo* f = IMPHandleValid(fp) ? Find(fp) : nullptr;
    if (!f) IMPErrChar(29, IMP_ERROR, "fp", "");
    CloseRecord(&gFiles, f, [](AGEFileInfo& r) {
      if (!r.written) return;
      // The END goes where the next record would have gone. In a new file the point "1 5.000000
      // 6.000000" takes 20 bytes with its newline, END follows at 20, and the file is cut at 24.
      Write(&r, "END\n");
      // What was there before the records written from the start goes.
      DKSync(r.handle);
      DKTruncate(DKName(r.handle), r.writeOffset);
    });
    result = 0;
  });
  return result;
}

// Reads from whichever file is at the head of the list, so opening or looking up another handle
// changes the source. It shares its place with ReadRecords, and each output may be null.
int AGEReadToken(int* id, double* x, double* y) {
  if (!gFiles) return AGE_TOKEN_EOF;
  int i = 0;
  double a = 0, b = 0;
  const int kind = Next(gFiles, &i, &a, &b);
  if (id) *id = i;
  if (x) *x = a;
  if (y) *y = b;
  return kind;
}

int AGEVectorInfo(FILE* fp, int mode, int, GDBVecInfo* info) {
  AGEFileInfo* f = Find(fp);
  if (!f) IMPErrChar(11, IMP_ERROR, "fp", "");
  if (mode != 0 && mode != 1) IMPErrInt(43, IMP_ERROR, "func", mode, -1);
  if (!info) return 0;
  if (mode == 0) {
    Rewind(f);
    info->structureCount = f->records;
    info->vertexCount = f->vertices;
    info->xMin = f->xMin;
    info->yMin = f->yMin;
    info->xMax = f->xMax;
    info->yMax = f->yMax;
    DecodeGeosys("METRE", info->geosys);
  } else {
    // Mode 1 starts the content over. The old text stays until the close cuts it off, and as
    // written is set, closing without any new record leaves just an END.
    info->structureCount = 0;
    f->records = 0;
    f->vertices = 0;
    f->written = 1;
    f->writeOffset = 0;
  }
  info->fp = fp;
  // In mode 0 this is the count of records, in mode 1 it is 0, which is also the first number an
  // append must use.
  info->currentStructure = info->structureCount;
  return 1;
}

int AGEVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* types, int* values, int* ids,
                double** vertexPointers, double* vertexBuffer, int capacity) {
  AGEFileInfo* f = info && IMPHandleValid(info->fp) ? Find(info->fp) : nullptr;
  if (!f) IMPErrChar(12, IMP_ERROR, "vinfo->fp", "");
  if (mode != 0 && mode != 1) IMPErrInt(43, IMP_ERROR, "func", mode, -1);
  // Appending must start exactly at the current count, as records cannot be replaced or left out.
  // Reading needs a first below the count, so an empty file refuses even 0.
  if (first < 0 || (mode == 0 && first >= f->records) || (mode == 1 && first != f->records))
    IMPErrInt(25, IMP_ERROR, "first_struct", first, -1);
  if (mode == 1) return WriteRecords(f, info, first, count, vertexCounts, types, ids, vertexPointers, vertexBuffer);
  return ReadRecords(f, info, first, count, vertexCounts, types, values, ids, vertexPointers, vertexBuffer, capacity);
}

void AGERegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(AGE_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->SegDescIO = RawSegDescIO;
    info->MetaDataIO = RawMetaDataIO;
    info->Open = AGEOpen;
    info->Close = AGEClose;
    // The raster sizes and types passed to Create are dropped, since the path is all that
    // AGECreate needs.
    info->Create = [](const char* path, int, int, int, int, const char*) { return AGECreate(path); };
    info->SegNext = SegNext;
    // These two are registered without a trapping wrapper, so the errors they raise go on to the
    // caller.
    info->VectorInfo = AGEVectorInfo;
    info->VectorIO = AGEVectorIO;
    info->Test = AGETestOpen;
    std::strcpy(info->ShortName, "AGE");
    info->Description = "Arc/Info Generate";
  });
}

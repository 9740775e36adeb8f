// The CCOGIF driver: records found by their tags through one sliding buffer with their lengths from the
// attribute layout, the projection from the data set header, the features counted and measured once, and
// points and lines delivered through the old vector slots.
#include "base/gdbfrmts/ccogif/ccogif.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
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
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Reads a file of tagged text records from front to back: Next finds a tag, works out the record's
// length and moves the offset past it. The lengths of later records depend on counts in earlier
// ones, so records cannot be entered at random, and going back means starting again through
// Rewind. Opening stops at the data set header. The first request for features runs through the
// whole file once to count and measure them, and vector reads then continue from the feature
// delivered last. All of this state hangs on the handle in gFiles.
constexpr int64_t kFirstBuffer = 80000;
// Equal to the longest fixed record length in LengthOf, so a record of fixed length is normally in
// the buffer before its tag is looked at.
constexpr int64_t kLookAhead = 2048;

// The tag is a copy and survives further reading. The bytes belong to the buffer, so whatever is
// needed from them must be taken before Next is called again.
struct Record {
  std::string tag;
  const char* bytes = nullptr;  // into the buffer, valid until the next read
  int64_t length = 0;
};

struct CCGFileInfo {
  CCGFileInfo* next = nullptr;
  FILE* handle = nullptr;
  std::vector<char> buffer = std::vector<char>(kFirstBuffer);
  // A bufferStart of -1 marks a buffer without usable contents.
  int64_t bufferStart = 0, bufferBytes = 0;
  // offset is the file position of the next record to look at, not that of the record last
  // returned.
  int64_t offset = 0, fileSize = 0;
  int attributes = 0;           // N
  int64_t attributeLength = 0;  // A
  // Item counts of the feature record read last; they give the length of the coordinate record
  // that follows it.
  int64_t pointItems = 0, linePoints = 0, areaItems = 0;
  // -1 features means not yet measured; 0 is a valid result and is not measured again.
  int features = -1, vertices = 0;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  int current = -1;  // the feature read last
  ProjInfo_t projection{};
  std::string path;
};

CCGFileInfo* gFiles = nullptr;

// Promote brings the handle's record to the head of the list, which is why the head is the answer.
// The error for a bad handle is not trapped here: callers either trap it themselves or pass it on
// to their own caller.
CCGFileInfo* Known(FILE* fp) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
  return gFiles;
}

void Load(CCGFileInfo& r, int64_t at) {
  r.bufferStart = at;
  // Near the file's end fewer bytes arrive than the buffer holds, so bufferBytes and not the
  // buffer's size tells what may be used. A failed read counts as no bytes.
  r.bufferBytes = std::max<int64_t>(DKRead(r.handle, r.buffer.data(), at, static_cast<int64_t>(r.buffer.size())), 0);
}

// Lengths and counts learned from records are kept; they are set again as those records come
// round. The measured totals stay valid too.
void Rewind(CCGFileInfo& r) {
  DebugOver(1, "<CCGRewind()>\n");
  r.offset = 0;
  r.bufferBytes = 0;
  r.bufferStart = -1;
  r.current = -1;
}

bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
// Takes both "PFLR" and "VDR ", whose fourth character is a blank. The caller must have four bytes
// ready.
bool StartsTag(const char* p) { return Upper(p[0]) && Upper(p[1]) && Upper(p[2]) && (Upper(p[3]) || p[3] == ' '); }

// The record's length from its tag and what earlier records said; -1 for a
// tag that ends the data.
int64_t LengthOf(const CCGFileInfo& r, const std::string& tag) {
  const int64_t a = r.attributeLength;
  if (tag == "VDR " || tag == "UFLR" || tag == "DSHR" || tag == "EMDR") return 2048;
  if (tag == "DGHR" || tag == "DTHR") return 256;
  // One 60-byte description for each attribute after the 4-byte tag: 3 attributes make 184 bytes.
  if (tag == "ADR ") return 60 * int64_t{r.attributes} + 4;
  if (tag == "PFLR") return a + 144;
  if (tag == "PVLR") return 16 * r.pointItems + 4;
  if (tag == "LFLR") return a + 160;
  // 48 bytes for each point after the tag: 10 points make 484 bytes.
  if (tag == "LVLR") return 48 * r.linePoints + 4;
  if (tag == "AFLR") return a + 128;
  if (tag == "AVLR") return 16 * r.areaItems + 4;
  return -1;
}

// The next record, or false at the end of the data (its end record, an
// unknown tag, or the file's end).
bool Next(CCGFileInfo& r, Record* out) {
  // The start test comes first, because after Rewind the window has no position at all.
  const auto inBuffer = [&](int64_t at, int64_t n) {
    return r.bufferStart >= 0 && at >= r.bufferStart && at + n <= r.bufferStart + r.bufferBytes;
  };
  // Near the end only the bytes that are left are asked for; otherwise the last 2048 bytes would
  // be loaded anew for each record.
  if (!inBuffer(r.offset, std::min(kLookAhead, r.fileSize - r.offset))) Load(r, r.offset);
  int skipped = 0;
  // Bytes between records that cannot begin a tag, such as line ends, are stepped over one at a
  // time.
  while (r.offset + 4 <= r.fileSize) {
    if (!inBuffer(r.offset, 4)) Load(r, r.offset);
    if (StartsTag(r.buffer.data() + (r.offset - r.bufferStart))) break;
    ++r.offset;
    ++skipped;
  }
  if (skipped) DebugOver(1, "Skipping %d unrecognised bytes\n", skipped);
  if (r.offset + 4 > r.fileSize) return false;
  const std::string tag(r.buffer.data() + (r.offset - r.bufferStart), 4);
  const int64_t length = LengthOf(r, tag);
  // The end record has no length of its own, so it is recognised before the length test below. The
  // offset stays on it, and a further call gives false again.
  if (tag == "EOVR") {
    DebugOver(1, "EOVR!\n");
    return false;
  }
  // A record longer than what is left of the file ends the data: no
  // buffer is sized from a count the file gives.
  if (length < 4 || r.offset + length > r.fileSize) {
    DebugOver(1, " <Unexpected record header:%4.4s\n", tag.c_str());
    return false;
  }
  if (!inBuffer(r.offset, length)) {
    // A record must lie in one piece. A line record of 2000 points takes 96004 bytes and enlarges
    // the 80000-byte buffer, which does not shrink afterwards.
    if (static_cast<int64_t>(r.buffer.size()) < length) r.buffer.resize(static_cast<size_t>(length));
    Load(r, r.offset);
  }
  // Taken only now, since the resize and the load above may both move the data.
  const char* bytes = r.buffer.data() + (r.offset - r.bufferStart);
  r.offset += length;
  // Negative counts become 0 here and below, so no length computed from them falls under its fixed
  // part.
  if (tag == "DTHR") r.attributes = std::max(ScanInt(bytes + 28, 16), 0);
  if (tag == "ADR ") {
    r.attributeLength = 0;
    for (int i = 0; i < r.attributes; ++i) {
      const char* d = bytes + 4 + 60 * i;
      // A CHAR attribute takes the width given in its description, any other kind 16 bytes. CHAR
      // 20 with one number gives 36, which makes each PFLR record 180 bytes long.
      r.attributeLength += std::strncmp(d + 40, "CHAR", 4) == 0 ? std::max(ScanInt(d + 44, 16), 0) : 16;
    }
  }
  if (tag == "PFLR") r.pointItems = std::max(ScanInt(bytes + 100, 16), 0);
  // Also the number of points that Measure and CCGVectorIO take from the LVLR record.
  if (tag == "LFLR") r.linePoints = std::max(ScanInt(bytes + 132, 16), 0);
  if (tag == "AFLR") r.areaItems = std::max(ScanInt(bytes + 100, 16), 0);
  *out = {tag, bytes, length};
  return true;
}

// A 16-character coordinate: degrees, minutes and seconds when its fifth
// character is a blank, else a decimal number.
double Coordinate(const char* f) {
  if (f[4] != ' ') return ScanDouble(f, 16);
  // "-075 30 15.00000" gives 75 + 30/60 + 15/3600 = 75.504167, returned as -75.504167. The sign is
  // read as a character and applied last, so it also holds for an angle of 0 degrees.
  const double value = ScanInt(f + 1, 3) + ScanInt(f + 5, 2) / 60.0 + ScanDouble(f + 8, 8) / 3600;
  return f[0] == '-' ? -value : value;
}

// Expects the whole 2048-byte data set header, as the fixed positions reach up to byte 1095. A
// code not listed leaves the projection as METER with no parameters read.
void ReadProjection(CCGFileInfo& r, const char* h) {
  const std::string code(h + 860, 4);
  const char* geosys = "METER";
  InitProjInfo(&r.projection, 0);
  double* p = r.projection.parms;
  const auto angle = [&](int at) { return Coordinate(h + at); };
  const auto number = [&](int at) { return ScanDouble(h + at, 16); };
  // Tells whether the first two parameters come from the header; geographic coordinates and
  // unknown codes leave them as initialised.
  bool firstTwo = true;
  if (code == "0100") {
    geosys = "LONG E0";
    firstTwo = false;
  } else if (code == "0200") {
    geosys = "TM E0";
    p[2] = angle(896);
    p[3] = 0;
    p[8] = number(996);
    p[6] = number(1016);
    p[7] = number(1032);
  } else if (code == "0203") {
    geosys = "MER E0";
    p[2] = 0;
    p[3] = angle(896);
  } else if (code == "0300") {
    geosys = "LCC E0";
    p[4] = angle(896);
    p[5] = angle(912);
    p[2] = p[3] = 0;
    p[6] = number(1064);
    p[7] = number(1080);
  } else if (code == "0400") {
    geosys = "SG E0";
  } else if (code == "0500") {
    geosys = "PC E0";
    p[2] = angle(896);
  } else {
    firstTwo = false;
  }
  if (firstTwo) {
    p[0] = number(948);
    p[1] = number(964);
  }
  DecodeGeosys(geosys, r.projection.geosys);
  r.projection.flags |= 1;
  // Comes last, when the geosys text and the parameters are both in place.
  ZYQ2GCTP(&r.projection);
}

FILE* OpenFile(const char* path, const char* mode) {
  if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(11, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, CCOGIF_FORMAT, "r");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  // From here on the handle reaches the caller only through Keep at the end; the early return and
  // the errors leave without it.
  OpenUnwind<CCGFileInfo> unwind(&gFiles, fp);
  CCGFileInfo* r = unwind.NewRecord();
  r->path = path;
  r->fileSize = std::max<int64_t>(DKSize(path), 0);
  Rewind(*r);
  Record record;
  bool found = false;
  // The records before the header must be read in turn, because each one's length is needed to
  // reach the next.
  while (!found && Next(*r, &record))
    if (record.tag == "DSHR") {
      ReadProjection(*r, record.bytes);
      found = true;
    }
  if (!found) return nullptr;
  Rewind(*r);
  // The file holds no raster, but the size and channel slots are those of the raw engine, so an
  // image of nominal size without channels is defined for them.
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return unwind.Keep();
}

// The first point sets the box. Starting from zeros would draw the origin into the extent of data
// far away from it.
void Widen(CCGFileInfo& r, double x, double y, bool first) {
  if (first) {
    r.xMin = r.xMax = x;
    r.yMin = r.yMax = y;
    return;
  }
  r.xMin = std::min(r.xMin, x);
  r.xMax = std::max(r.xMax, x);
  r.yMin = std::min(r.yMin, y);
  r.yMax = std::max(r.yMax, y);
}

void Measure(CCGFileInfo& r) {
  Rewind(r);
  // Replaces the -1, so that a file without features is not searched again at each request.
  r.features = 0;
  r.vertices = 0;
  Record record;
  bool first = true;
  while (Next(r, &record)) {
    if (record.tag == "PFLR") {
      ++r.features;
      ++r.vertices;
      Widen(r, Coordinate(record.bytes + 52), Coordinate(record.bytes + 68), first);
      first = false;
    } else if (record.tag == "LFLR") {
      ++r.features;
      // Vertices are counted from the line's header record, while the extent comes from the LVLR
      // record that follows.
      r.vertices += static_cast<int>(r.linePoints);
    } else if (record.tag == "LVLR") {
      for (int64_t i = 0; i < r.linePoints; ++i) {
        // Of each 48-byte point only the first two 16-character fields are used, as x and y.
        const char* point = record.bytes + 4 + 48 * i;
        Widen(r, Coordinate(point), Coordinate(point + 16), first);
        first = false;
      }
    }
  }
  // Leaves the file before its first feature, where CCGVectorIO expects to begin.
  Rewind(r);
}

}  // namespace

FILE* CCGOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // A null mode counts as reading.
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int CCGClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

int CCGVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info) {
  CCGFileInfo* r = Known(fp);
  if (mode != 0) IMPErrChar(46, IMP_ERROR, "file", r->path.c_str());
  // Both numbers are accepted and describe the same features.
  if (segment != 1 && segment != 2) IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
  if (r->features < 0) Measure(*r);
  DecodeGeosys(r->projection.geosys, info->geosys);
  info->structureCount = r->features;
  info->vertexCount = r->vertices;
  info->xMin = r->xMin;
  info->yMax = r->yMax;
  info->xMax = r->xMax;
  info->yMin = r->yMin;
  info->scale = 1.0;
  info->fp = fp;
  info->segment = segment;
  return 1;
}

int CCGVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* kinds, int* groups,
                int* attributes, double** vertexPointers, double* coordinates, int capacity) {
  CCGFileInfo* r = Known(info ? info->fp : nullptr);
  if (mode != 0) IMPErrChar(46, IMP_ERROR, "file", r->path.c_str());
  if (r->features < 0) Measure(*r);
  if (first < 0 || first > r->features) IMPErrInt(11, IMP_ERROR, "first_struct", first, -1);
  // Requests in ascending order go on from where the last one stopped: after feature 4, a request
  // for 5 reads ahead, while one for 3 starts the file again.
  if (first <= r->current) Rewind(*r);
  const int wanted = std::min(count, r->features - first);
  int64_t used = 0;
  Record record;
  for (int i = 0; i < wanted; ++i) {
    const int target = first + i;
    bool found = false;
    while (!found && Next(*r, &record))
      if (record.tag == "PFLR" || record.tag == "LFLR") found = ++r->current == target;
    if (!found) return i;
    groups[i] = attributes[i] = 0;
    // Points into the caller's coordinate array, so it is good only as long as that array is.
    vertexPointers[i] = coordinates + used;
    if (record.tag == "PFLR") {
      if (used + 2 > capacity) {
        DebugOver(1, "<CCGVectorIO(): buffer filled before request completegot %d>\n", i);
        // The feature's record has already been passed. Starting over lets the next request find
        // it again.
        Rewind(*r);
        return i;
      }
      kinds[i] = 2;
      vertexCounts[i] = 1;
      coordinates[used++] = Coordinate(record.bytes + 52);
      coordinates[used++] = Coordinate(record.bytes + 68);
      continue;
    }
    // Kept from the line's own record; its coordinates must be in the very next one. With 60
    // doubles used of 250, a line of 100 points needs 200 more and ends the request.
    const int64_t points = r->linePoints;
    // A line that does not fit is left for the next request.
    if (used + 2 * points > capacity || !Next(*r, &record) || record.tag != "LVLR") {
      DebugOver(1, "<CCGVectorIO()/2:buffer filled before request complete, got %d>\n", i);
      Rewind(*r);
      return i;
    }
    kinds[i] = 1;
    vertexCounts[i] = static_cast<int>(points);
    for (int64_t k = 0; k < points; ++k) {
      const char* point = record.bytes + 4 + 48 * k;
      coordinates[used++] = Coordinate(point);
      coordinates[used++] = Coordinate(point + 16);
    }
  }
  return wanted;
}

int CCGProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    CCGFileInfo* r = Known(fp);
    // In mode 1 nothing is stored, and the caller's own projection is only classified. A trapped
    // error gives kind 0.
    if (mode != 1) *projection = r->projection;
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

namespace {

int Probe(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && probe->headerLength >= 4 &&
                 strncasecmp(probe->header, "VDR ", 4) == 0
             ? 1
             : 0;
}

int SegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  IMPTrapHere([&] {
    Known(fp);
    // There is a single vector segment, number 1, so asking for the one after it gives -1.
    if (layerType == GDB_SEG_VECTOR && previous <= 0) next = 1;
  });
  return next;
}

}  // namespace

void CCGRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(CCOGIF_FORMAT);
    // Null when the format is already registered, so a repeated call changes nothing.
    if (!info) return;
    info->Open = CCGOpen;
    info->Test = Probe;
    info->Close = CCGClose;
    info->SegNext = SegNext;
    info->VectorInfo = CCGVectorInfo;
    info->VectorIO = CCGVectorIO;
    info->ProjectionIO = CCGProjectionIO;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    std::strcpy(info->ShortName, "CCG");
    info->Description = "CCOGIF 2.3";
  });
}

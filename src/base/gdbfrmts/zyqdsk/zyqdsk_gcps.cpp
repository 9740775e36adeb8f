// Ground control point segments of ZYQDSK files.
//
// The old form (type 213) keeps at most 128 points as four columns of
// 16-character reals after a block of georeferencing systems and the
// count; it has no ids and no elevations. The current form (type 214)
// keeps at most 256 points as 128-byte text records, four to a block,
// after a block of count, georeferencing systems and elevation units.
// GCP2 segments (binary, named "GCP2") keep any number of points with a
// kind, a long id and the ground side's projection parameters.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk_contents.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Reads and writes ground control points in the three segment forms. IDBGcpIO and IDBGDBGcpIO
// bundle the caller's parallel arrays for GcpIO, which checks the arguments and lets the segment's
// type choose the old or the current form; IDBGcpToGCPInfo reads through the same path and repacks
// the points as a GCPInfo. IDBGcpIO2 handles GCP2 segments: its writes make a new segment, whereas
// the other two forms overwrite an existing one. Writes run inside an IDBChange, so an error part
// way puts the file back. The public calls trap errors, and a GCPInfo made here is released with
// IDBGcp2Free.
enum { kOldType = 213 };
// The sizes depend on each other: 4 records of 128 bytes fill one 512-byte block, and 128 reals of
// 16 characters fill the 2048 bytes, or 4 blocks, of one old-form column.
enum { kOldMax = 128, kRecord = 128, kPerBlock = 4, kGroupBytes = 2048 };
// The block count of a GCP2 segment is written with at most 7 digits and
// its terminator in 8 bytes.
const int64_t kGcp2MaxPoints = int64_t{9999999} * kPerBlock;

// The caller's parallel arrays.
struct Points {
  // Entry i of every array belongs to the same point. For a read each array must hold IDB_GCP_MAX
  // entries whatever the segment's count, because ReadOld fills them to that length.
  int* ids;
  double* pixel;
  double* line;
  double* rasterZ;
  double* groundX;
  double* groundY;
  double* groundZ;
};

// The sign of the id decides: 0 takes every point, 2 the negative ids, and the remaining
// selections, -1 and 1, those from 0 up. Id -7 is thus taken by 0 and 2 only.
bool Takes(int selection, int id) {
  switch (selection) {
    case 0:
      return true;
    case 2:
      return id < 0;
    default:
      return id >= 0;
  }
}

// Copies `text` into a field, refusing a text that would run into the next
// field.
void PutField(char* field, int width, const char* text) {
  // A value can outgrow its format: -1.5E+100 printed with "%16.9E" has 17 characters and is
  // refused for a field of 16.
  const size_t n = std::strlen(text);
  if (n > static_cast<size_t>(width))
    IMPError(68, IMP_ERROR, "%s", MkName("ZYQDSK field of %d characters: %s\n", width, text));
  // No terminating zero is copied, since it would overwrite the first byte of the next field.
  std::memcpy(field, text, n);
}

// The georeferencing system normalised and blank-padded to 16.
void PutGeosys(char* field, const char* geosys) {
  char normal[32] = {};
  DecodeGeosys(geosys ? geosys : "", normal);
  idbPutText(field, 16, normal);
}

// A 16-character field decoded into the caller's 17 bytes.
void GetGeosys(const char* field, char* out) {
  // The field has no terminator of its own; the seventeenth byte, left zero, ends the text for
  // DecodeGeosys.
  char text[17] = {};
  std::memcpy(text, field, 16);
  if (out) DecodeGeosys(text, out);
}

// Fills the whole data area with blanks, a few blocks at a time.
void BlankDataArea(FILE* fp, int segment, int size) {
  const int chunk = 64;
  std::vector<char> blanks(static_cast<size_t>(chunk) * IDB_BLOCK, ' ');
  // The size includes the two header blocks, so the data blocks run from 1 to size - 2. A segment
  // of 131 blocks has 129 of them, written as 64 from block 1, 64 from block 65 and 1 from block
  // 129.
  for (int first = 1; first <= size - 2; first += chunk)
    IDBSegIO(fp, segment, first, std::min(chunk, size - 2 - first + 1), blanks.data(), 1);
}

// The id as the six-character field holds it; `reduced` tells the first
// id of the call that had to change.
int FitId(int id, bool* reduced) {
  // Six characters hold 999999 at most, but only -99999 at the other end because the sign takes
  // one.
  if (id >= -99999 && id <= 999999) return id;
  // INT_MIN has no positive counterpart in an int, so abs must not see it; the 64-bit copy below
  // is there for the same reason.
  const int shown = id == INT_MIN ? INT_MAX : std::abs(id);
  if (!*reduced)
    IMPError(997, IMP_WARNING,
             NLSLookup("@IllegalGCPid_NUM_:One or more illegal GCP Id's (such as %d) are more than\n5 characters.  "
                       "The GCP Id has been modified, but may no\nlonger be unique!"),
             shown);
  *reduced = true;
  const int64_t v = id;
  // The lowest digits that fit are kept: 1234567 becomes 234567 and -123456 becomes -23456.
  return static_cast<int>(v < 0 ? -((-v) % 100000) : v % 1000000);
}

void WriteOld(FILE* fp, int segment, int selection, int count, const char* rasterGeosys, const char* groundGeosys,
              const Points& p) {
  // Indices of the chosen points, gathered once so that all four columns list the same points in
  // the same order. Gathering stops at 128, although GcpIO lets up to 256 through.
  std::vector<int> taken;
  for (int i = 0; i < count && static_cast<int>(taken.size()) < kOldMax; ++i)
    if (Takes(selection, p.ids[i])) taken.push_back(i);
  const int n = static_cast<int>(taken.size());
  char block[IDB_BLOCK];
  std::memset(block, ' ', sizeof block);
  PutGeosys(block, rasterGeosys);
  PutGeosys(block + 16, groundGeosys);
  idbPutInt(block + 32, 16, n);
  IDBSegIO(fp, segment, 1, 1, block, 1);
  // GcpIO has blanked the data area already, so an empty set needs no column blocks.
  if (n == 0) return;
  const double* columns[4] = {p.pixel, p.line, p.groundX, p.groundY};
  std::vector<char> group(kGroupBytes);
  for (int c = 0; c < 4; ++c) {
    std::fill(group.begin(), group.end(), ' ');
    for (int k = 0; k < n; ++k)
      PutField(&group[static_cast<size_t>(16 * k)], 16, MkName("%16.9E", columns[c][taken[static_cast<size_t>(k)]]));
    // Each column has room for all 128 points whatever the count, so the columns always start at
    // data blocks 2, 6, 10 and 14.
    IDBSegIO(fp, segment, 2 + 4 * c, 4, group.data(), 1);
  }
}

void WriteNew(FILE* fp, int segment, int selection, int count, int n, const char* rasterGeosys,
              const char* groundGeosys, const char* rasterUnit, const char* groundUnit, const Points& p) {
  char block[IDB_BLOCK];
  std::memset(block, ' ', sizeof block);
  // The count comes from GcpIO, which applied the same Takes test as the loop below; the two must
  // agree, or a reader would expect more or fewer records than were written.
  idbPutInt(block, 16, n);
  PutGeosys(block + 16, rasterGeosys);
  PutGeosys(block + 32, groundGeosys);
  idbPutText(block + 48, 16, rasterUnit ? rasterUnit : "");
  idbPutText(block + 64, 16, groundUnit ? groundUnit : "");
  IDBSegIO(fp, segment, 1, 1, block, 1);
  bool reduced = false;
  int inBlock = 0, next = 2;
  std::memset(block, ' ', sizeof block);
  for (int i = 0; i < count; ++i) {
    if (!Takes(selection, p.ids[i])) continue;
    const int id = FitId(p.ids[i], &reduced);
    // The id and six reals take 6 + 6 x 18 = 114 characters; the other 14 of the record stay
    // blank. ReadNew relies on these widths.
    PutField(block + kRecord * inBlock, kRecord,
             MkName("%6d%18.10E%18.10E%18.10E%18.10E%18.10E%18.10E", id, p.pixel[i], p.line[i], p.rasterZ[i],
                    p.groundX[i], p.groundY[i], p.groundZ[i]));
    if (++inBlock == kPerBlock) {
      IDBSegIO(fp, segment, next++, 1, block, 1);
      // Blanked again so that a last block only partly filled does not repeat records of the block
      // before.
      std::memset(block, ' ', sizeof block);
      inBlock = 0;
    }
  }
  // Writes the remainder: 6 points fill block 2 and leave two records for block 3.
  if (inBlock > 0) IDBSegIO(fp, segment, next, 1, block, 1);
}

int ReadOld(FILE* fp, int segment, int selection, char* rasterGeosys, char* groundGeosys, char* rasterUnit,
            char* groundUnit, const Points& p) {
  // The form stores neither ids nor elevations, so points are numbered from 1 and elevations are
  // 0. This covers the whole of the caller's arrays, before the count is known.
  for (int i = 0; i < IDB_GCP_MAX; ++i) {
    p.ids[i] = selection == 2 ? 0 : i + 1;
    p.rasterZ[i] = p.groundZ[i] = 0.0;
  }
  if (rasterUnit) std::strcpy(rasterUnit, "METRE");
  if (groundUnit) std::strcpy(groundUnit, "METRE");
  char block[IDB_BLOCK];
  IDBSegIO(fp, segment, 1, 1, block, 0);
  GetGeosys(block, rasterGeosys);
  GetGeosys(block + 16, groundGeosys);
  double* columns[4] = {p.pixel, p.line, p.groundX, p.groundY};
  // Points numbered from 1 are never negative, so this selection finds none; the georeferencing
  // systems above are still answered.
  if (selection == 2) {
    for (double* column : columns) std::fill(column, column + IDB_GCP_MAX, 0.0);
    return 0;
  }
  const int64_t n = idbGetInt(block + 32, 16);
  // Checked before any column is read, because a larger count would index past the 128 reals in
  // the group buffer.
  if (n < 0 || n > kOldMax) idbContentDamaged(fp, segment);
  if (n == 0) return 0;
  std::vector<char> group(kGroupBytes);
  for (int c = 0; c < 4; ++c) {
    IDBSegIO(fp, segment, 2 + 4 * c, 4, group.data(), 0);
    for (int k = 0; k < n; ++k) columns[c][k] = ScanDouble(&group[static_cast<size_t>(16 * k)], 16);
  }
  return static_cast<int>(n);
}

int ReadNew(FILE* fp, int segment, int size, int selection, bool* negative, char* rasterGeosys, char* groundGeosys,
            char* rasterUnit, char* groundUnit, const Points& p) {
  char block[IDB_BLOCK];
  IDBSegIO(fp, segment, 1, 1, block, 0);
  const int64_t n = idbGetInt(block, 16);
  // The callers' arrays hold 256 points; the segment what its blocks hold.
  if (n < 0 || n > IDB_GCP_MAX || n > int64_t{size - 3} * kPerBlock) idbContentDamaged(fp, segment);
  GetGeosys(block + 16, rasterGeosys);
  GetGeosys(block + 32, groundGeosys);
  // The units are copied as they stand, trailing blanks included, so the caller's buffer needs 17
  // bytes.
  if (rasterUnit) {
    std::memcpy(rasterUnit, block + 48, 16);
    rasterUnit[16] = '\0';
  }
  if (groundUnit) {
    std::memcpy(groundUnit, block + 64, 16);
    groundUnit[16] = '\0';
  }
  int got = 0;
  for (int i = 0; i < n; ++i) {
    // A new block is loaded at every fourth point: point index 5 is record 1 of data block 3.
    if (i % kPerBlock == 0) IDBSegIO(fp, segment, 2 + i / kPerBlock, 1, block, 0);
    const char* r = block + kRecord * (i % kPerBlock);
    const int id = static_cast<int>(idbGetInt(r, 6));
    // Noted before the selection is applied, so that GcpIO can warn about the very points that
    // selection -1 leaves out.
    if (id < 0) *negative = true;
    if (!Takes(selection, id)) continue;
    // Chosen points are packed at the front of the arrays; got never exceeds i, and the caller's
    // count becomes the number kept.
    p.ids[got] = id;
    p.pixel[got] = ScanDouble(r + 6, 18);
    p.line[got] = ScanDouble(r + 24, 18);
    p.rasterZ[got] = ScanDouble(r + 42, 18);
    p.groundX[got] = ScanDouble(r + 60, 18);
    p.groundY[got] = ScanDouble(r + 78, 18);
    p.groundZ[got] = ScanDouble(r + 96, 18);
    ++got;
  }
  return got;
}

void GcpIO(FILE* fp, int func, int selection, int segment, int* count, char* rasterGeosys, char* groundGeosys,
           char* rasterUnit, char* groundUnit, const Points& p) {
  if (func != 0 && func != 1) IMPErrInt(43, IMP_FATAL, "func", func, -1);
  if (selection < -1 || selection > 2) IMPErrInt(43, IMP_FATAL, "gcptyp", selection, -1);
  char state = 'E';
  int type = 0, size = 0;
  IDBSegInfo(fp, segment, &state, &type, nullptr, nullptr, &size);
  if (type != kOldType && type != GDB_SEG_GCP) IMPErrInt(20, IMP_FATAL, "segment", segment, -1);
  if (state != 'A') IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
  bool negative = false;
  // For a write *count is the length of the caller's arrays; for a read it is only an output.
  if (func == 1) {
    idbRequireUpdate(fp, idbContentFile(fp), func);
    int n = 0;
    for (int i = 0; i < *count; ++i) {
      if (p.ids[i] < 0) negative = true;
      if (Takes(selection, p.ids[i])) ++n;
    }
    // The limit is tested before anything is blanked, so a refused call leaves the segment's
    // points as they were.
    if (n > IDB_GCP_MAX) IMPErrInt(187, IMP_FATAL, "numgcp", n, -1);
    // Blanking and the points' blocks are one change: a program that dies
    // between them must not leave the points half written.
    IDBChange change(fp);
    // Blanking first removes the records of a longer earlier set that the new points would not
    // cover.
    BlankDataArea(fp, segment, size);
    if (type == kOldType)
      WriteOld(fp, segment, selection, *count, rasterGeosys, groundGeosys, p);
    else
      WriteNew(fp, segment, selection, *count, n, rasterGeosys, groundGeosys, rasterUnit, groundUnit, p);
  } else if (type == kOldType) {
    *count = ReadOld(fp, segment, selection, rasterGeosys, groundGeosys, rasterUnit, groundUnit, p);
  } else {
    *count = ReadNew(fp, segment, size, selection, &negative, rasterGeosys, groundGeosys, rasterUnit, groundUnit, p);
  }
  // Selection -1 takes the same points as 1, but also warns when there were negative ids.
  if (selection == -1 && negative) IMPErrMsg(147, IMP_WARNING);
}

// ---- GCP2 ----

const char kMagic[] = "GCP2    ";
// The spacing of ids in memory: the id of point i starts at kIdSlot * i. A record in the file
// holds IDB_GCP_ID_SIZE bytes instead.
const int kIdSlot = IDB_GCP_ID_SLOT;

// Zeroed memory makes every pointer null, so IDBGcp2Free can take the record even before NewInfo
// has given it arrays.
GCPInfo* EmptyInfo() { return static_cast<GCPInfo*>(std::calloc(1, sizeof(GCPInfo))); }

// Gives the record arrays for n points, every one zeroed.
GCPInfo* NewInfo(GCPInfo* info, int n) {
  // The extra entry keeps the request above zero bytes when there are no points. The pointers
  // below are replaced without being freed, so the record passed in must not own arrays yet.
  const size_t m = static_cast<size_t>(n) + 1;
  info->count = n;
  info->ids = static_cast<char*>(std::calloc(m, kIdSlot));
  info->geosys = static_cast<char*>(std::calloc(17, 1));
  info->kinds = static_cast<char*>(std::calloc(m, 1));
  info->pixel = static_cast<double*>(std::calloc(m, sizeof(double)));
  info->line = static_cast<double*>(std::calloc(m, sizeof(double)));
  info->groundX = static_cast<double*>(std::calloc(m, sizeof(double)));
  info->groundY = static_cast<double*>(std::calloc(m, sizeof(double)));
  info->elevation = static_cast<double*>(std::calloc(m, sizeof(double)));
  info->projection = static_cast<ProjInfo_t*>(std::calloc(1, sizeof(ProjInfo_t)));
  return info;
}

// The projection of a geosys string with offsets 0 and scales 1.
void GeosysProjection(ProjInfo_t* projection, const char* geosys) {
  InitProjInfo(projection, 0);
  Geosys2ProjInfo(projection, geosys, 0.0, 0.0, 1.0, 1.0);
}

// Each selection excludes one kind rather than requiring one: 1 drops 'C' and 2 drops 'G', so a
// point of some other kind passes both.
bool Takes2(int selection, char kind) {
  switch (selection) {
    case 1:
      return kind != 'C';
    case 2:
      return kind != 'G';
    default:
      return true;
  }
}

void WriteGcp2(FILE* fp, int selection, const GCPInfo* info) {
  // Every record is formatted before the segment exists, so that a value
  // too wide for its field leaves the file as it was.
  std::vector<char> records;
  for (int i = 0; i < info->count; ++i) {
    // Without an array of kinds every point counts as 'G', which means selection 2 then writes
    // none.
    const char kind = info->kinds ? info->kinds[i] : 'G';
    if (!Takes2(selection, kind)) continue;
    records.resize(records.size() + kRecord, ' ');
    // Taken anew for each point, because the resize may have moved the buffer.
    char* r = &records[records.size() - kRecord];
    r[0] = kind;
    // "%10.3f" fits up to 999999.999; 1000000 needs 11 characters and is refused.
    PutField(r + 1, 10, MkName("%10.3f", info->pixel[i]));
    PutField(r + 11, 10, MkName("%10.3f", info->line[i]));
    PutField(r + 21, 11, MkName("%11.4f", info->elevation[i]));
    PutField(r + 32, 22, MkName("%22.14e", info->groundX[i]));
    PutField(r + 54, 22, MkName("%22.14e", info->groundY[i]));
    // Zeros instead of blanks end a short id; one that fills the field has no terminator.
    std::memset(r + 76, 0, IDB_GCP_ID_SIZE);
    const char* id = info->ids ? info->ids + static_cast<size_t>(kIdSlot) * i : "";
    std::memcpy(r + 76, id, strnlen(id, IDB_GCP_ID_SIZE));
  }
  const int64_t n = static_cast<int64_t>(records.size() / kRecord);
  if (n > kGcp2MaxPoints) IMPErrLong(187, IMP_ERROR, "numgcp", static_cast<long>(n), -1);
  // Rounded up: 5 points need (5 + 3) / 4 = 2 blocks, and the segment is made with 5.
  const int blocks = static_cast<int>((n + kPerBlock - 1) / kPerBlock);
  // The segment takes its final size at once (two header blocks, the
  // description block and the records).
  const int segment = IDBSegCreate(fp, "GCP2", "GCP Segment", GDB_SEG_BINARY, blocks + 3);
  if (segment <= 0) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  char block[IDB_BLOCK] = {};
  std::memcpy(block, kMagic, 8);
  // At most 7 digits (the count is bounded above), the zeros after them
  // ending the text.
  const std::string blockText = MkName("%ld", static_cast<long>(blocks));
  std::memcpy(block + 8, blockText.data(), blockText.size());
  // The terminator lands on byte 24, where the next field begins, so the system has to be written
  // after the count.
  std::snprintf(block + 16, 9, "%8d", static_cast<int>(n));
  char geosys[17] = {};
  if (info->geosys) std::memcpy(geosys, info->geosys, strnlen(info->geosys, 16));
  std::snprintf(block + 24, 17, "%16s", geosys);
  block[40] = '\0';
  if (info->projection) {
    char* parms = ProjInfo2Parms(info->projection);
    // The parameters take the block's second half and may fill all 256 bytes without a terminator,
    // which ReadGcp2 therefore supplies.
    if (parms) std::memcpy(block + 256, parms, strnlen(parms, 256));
    std::free(parms);
  }
  IDBSegIO(fp, segment, 1, 1, block, 1);
  for (int b = 0; b < blocks; ++b) {
    std::memset(block, ' ', sizeof block);
    const size_t at = static_cast<size_t>(b) * IDB_BLOCK;
    // The last block takes only what is left: 5 points are 640 bytes, so the second block gets 128
    // and stays blank after them.
    std::memcpy(block, &records[at], std::min<size_t>(IDB_BLOCK, records.size() - at));
    IDBSegIO(fp, segment, 2 + b, 1, block, 1);
  }
}

void ReadGcp2(FILE* fp, int selection, int segment, GCPInfo* target) {
  IDBSegCheck(fp, &segment, 1, GDB_SEG_BINARY, "GCP2");
  char block[IDB_BLOCK];
  IDBSegIO(fp, segment, 1, 1, block, 0);
  // The name and type alone do not prove the contents, so the first 8 bytes must match too.
  if (std::memcmp(block, kMagic, 8) != 0) IMPErrInt(20, IMP_ERROR, "GCP2", segment, 0);
  char field[9] = {};
  std::memcpy(field, block + 8, 8);
  const int64_t blocks = ScanInt64(field, 8);
  const int64_t n = idbGetInt(block + 16, 8);
  const int64_t dataBlocks = IDBGetBinaryLength(fp, segment) / IDB_BLOCK;
  // One data block is the description, hence dataBlocks - 1. Bounding the counts by the segment's
  // real length before NewInfo keeps a damaged count from sizing the arrays.
  if (blocks < 0 || n < 0 || n > blocks * kPerBlock || blocks > dataBlocks - 1) idbContentDamaged(fp, segment);
  GCPInfo* info = NewInfo(target, static_cast<int>(n));
  std::memcpy(info->geosys, block + 24, 16);
  char parms[257] = {};
  std::memcpy(parms, block + 256, 256);
  GeosysProjection(info->projection, info->geosys);
  // Comes after GeosysProjection, which initialises the structure and would wipe the stored
  // parameters if it ran later.
  if (RequiresProjInfo(DecodeGeosys(info->geosys, nullptr))) ProjParms2Info(parms, info->projection);
  int got = 0;
  for (int i = 0; i < n; ++i) {
    if (i % kPerBlock == 0) IDBSegIO(fp, segment, 2 + i / kPerBlock, 1, block, 0);
    const char* r = block + kRecord * (i % kPerBlock);
    if (!Takes2(selection, r[0])) continue;
    info->kinds[got] = r[0];
    info->pixel[got] = ScanDouble(r + 1, 10);
    info->line[got] = ScanDouble(r + 11, 10);
    info->elevation[got] = ScanDouble(r + 21, 11);
    info->groundX[got] = ScanDouble(r + 32, 22);
    info->groundY[got] = ScanDouble(r + 54, 22);
    std::memcpy(info->ids + static_cast<size_t>(kIdSlot) * got, r + 76, IDB_GCP_ID_SIZE);
    ++got;
  }
  // NewInfo set the count to all records in the segment; it now drops to those the selection kept,
  // though the arrays keep their full size.
  info->count = got;
}

}  // namespace

int IDBGcpIO(FILE* fp, int func, int selection, int segment, int* count, char* rasterGeosys, char* groundGeosys,
             char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
             double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  const Points p{ids, pixel, line, rasterElevation, groundX, groundY, groundElevation};
  // A failed read may already have changed the caller's arrays, so they mean something only when 0
  // is returned.
  if (!IMPTrap([&] {
        GcpIO(fp, func, selection, segment, count, rasterGeosys, groundGeosys, rasterElevationUnit, groundElevationUnit,
              p);
      }))
    return imp_errno;
  return 0;
}

int IDBGDBGcpIO(FILE* fp, int func, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  // Selection 0 passes points on whatever the sign of their ids.
  return IDBGcpIO(fp, func, 0, segment, count, rasterGeosys, groundGeosys, rasterElevationUnit, groundElevationUnit,
                  ids, pixel, line, rasterElevation, groundX, groundY, groundElevation);
}

GCPInfo* IDBGcpToGCPInfo(FILE* fp, int segment) {
  std::vector<int> ids(IDB_GCP_MAX);
  std::vector<double> v(static_cast<size_t>(IDB_GCP_MAX) * 6);
  double* column[6];
  // One allocation holds six columns of IDB_GCP_MAX reals, in the order pixel, line, raster
  // elevation, ground x, ground y and ground elevation.
  for (int c = 0; c < 6; ++c) column[c] = &v[static_cast<size_t>(c) * IDB_GCP_MAX];
  char rasterGeosys[17] = {}, groundGeosys[17] = {}, rasterUnit[17] = {}, groundUnit[17] = {};
  int count = 0;
  // Selection 1 leaves points with negative ids out without a warning, and those kept all become
  // kind 'G'.
  if (IDBGcpIO(fp, 0, 1, segment, &count, rasterGeosys, groundGeosys, rasterUnit, groundUnit, ids.data(), column[0],
               column[1], column[2], column[3], column[4], column[5]) != 0)
    return nullptr;
  GCPInfo* info = NewInfo(EmptyInfo(), count);
  for (int i = 0; i < count; ++i) {
    std::snprintf(info->ids + static_cast<size_t>(kIdSlot) * i, kIdSlot, "%d", ids[static_cast<size_t>(i)]);
    info->kinds[i] = 'G';
    info->pixel[i] = column[0][i];
    info->line[i] = column[1][i];
    info->groundX[i] = column[3][i];
    info->groundY[i] = column[4][i];
    // The record has a single elevation, taken from the ground side; the raster elevation in
    // column 2 is dropped.
    info->elevation[i] = column[5][i];
  }
  std::memcpy(info->geosys, groundGeosys, 16);
  GeosysProjection(info->projection, info->geosys);
  return info;
}

GCPInfo* IDBGcpIO2(FILE* fp, int func, int selection, int* segment, GCPInfo* info) {
  GCPInfo* result = nullptr;
  // A record made here goes with a failed read.
  std::unique_ptr<GCPInfo, void (*)(GCPInfo*)> made(nullptr, IDBGcp2Free);
  if (!IMPTrap([&] {
        IDBFileInfo* file = idbContentFile(fp);
        if (func != 0 && func != 1) IMPErrInt(43, IMP_FATAL, "func", func, -1);
        if (selection < 0 || selection > 2) IMPErrInt(43, IMP_FATAL, "gcptyp", selection, -1);
        idbRequireUpdate(fp, file, func);
        if (func == 1) {
          // Covers the creation of the segment as well as its contents, so an error in between
          // leaves no half-written segment behind.
          IDBChange change(fp);
          WriteGcp2(fp, selection, info);
          result = info;
        } else {
          if (!info) made.reset(info = EmptyInfo());
          // The segment number matters to a read only; a null pointer is passed on as segment 0.
          ReadGcp2(fp, selection, segment ? *segment : 0, info);
          result = info;
        }
      }))
    return nullptr;
  // From here the caller owns a record made for it; after a write this does nothing and the answer
  // is the caller's own record.
  made.release();
  return result;
}

void IDBGcp2Free(GCPInfo* info) {
  // Null arrays are fine, as free ignores them, but the record itself is freed too and so must
  // have come from the heap.
  if (!info) return;
  std::free(info->ids);
  std::free(info->geosys);
  std::free(info->kinds);
  std::free(info->pixel);
  std::free(info->line);
  std::free(info->groundX);
  std::free(info->groundY);
  std::free(info->elevation);
  std::free(info->projection);
  std::free(info);
}

// The generic NTF 2.0 driver: the probe, the logical record reader, the
// section frame read at open, grid columns loaded on the first channel
// read, the counting pass and shape reads of the two vector segments, the
// Transverse Mercator georeferencing of either survey, and the
// registration.
#include "base/gdbfrmts/ntf/ntf.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/ntf/ntfproduct.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Open volumes, most recently used first. NTFReadRecord takes no handle and reads from the front
// entry, so a function has to go through Find or Require before it reads records.
NTFInfo_t* gFiles = nullptr;

// The state of a handle, moved to the front of the list; null when the
// handle is not this driver's.
NTFInfo_t* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Callers use the result without a null check, so they rely on error 11 leaving the function. The
// file name is looked up only for a handle that passes IMPHandleValid; otherwise the message
// carries an empty name.
NTFInfo_t* Require(FILE* fp) {
  NTFInfo_t* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "file", fp && IMPHandleValid(fp) ? fp2filename(fp) : "");
  return r;
}

// The integer in `width` columns from column `first` (counted from 1),
// leading blanks allowed; 0 past the end of the record.
int Field(const std::string& record, int first, int width) {
  // Columns are counted from 1 as in the record layout, so column 15 is offset 14. A field that
  // runs over the end of the record is cut to the characters present, and one that starts beyond
  // it gives 0.
  size_t from = static_cast<size_t>(first - 1);
  if (from >= record.size()) return 0;
  const std::string text = record.substr(from, static_cast<size_t>(width));
  return ScanInt(text.c_str(), static_cast<int>(text.size()));
}

// The record types that each start one shape. CountVectors and ReadShapes share this test, which
// keeps the shape count and the shape indexes in step.
bool IsFeature(const std::string& record) {
  return NTFBegins(record, "11") || NTFBegins(record, "15") || NTFBegins(record, "23");
}

// The name is compared from offset 2, after the "02" record type, so at least 7 characters are
// needed for the five of "OSNI ". A volume without a database header counts as not Northern
// Ireland.
bool NorthernIreland(const NTFInfo_t& r) {
  return r.hasDatabaseHeader && r.databaseHeader.size() >= 7 &&
         strncasecmp(r.databaseHeader.c_str() + 2, "OSNI ", 5) == 0;
}

// Tells which of the two "50" record layouts applies: the profile form has 8-column sizes at 23
// and 31, the ordinary form 4-column sizes at 13 and 17.
bool ProfileForm(const NTFInfo_t& r) {
  return r.hasDatabaseHeader && strncasecmp(r.databaseHeader.c_str(), "02L-F_PROFILE_DTM", 17) == 0;
}

// Back to the start of the volume, the reader's state forgotten.
void Rewind(NTFInfo_t* r) {
  // All the reader state has to go together with the file position: a leftover pending line or
  // pushed-back record would be answered before the first line of the file, and an old lastFeature
  // would shift every shape index. Counts, extent and the loaded grid are kept.
  DKFSeek64(r->handle, 0, 0);
  r->record.clear();
  r->pushBack = false;
  r->hasPending = false;
  r->pending.clear();
  r->lastFeature = -1;
  r->nodeFlag = false;
  r->hasHeldGeometry = false;
}

// The next record or, at the end of the file, error 34 about the file.
const std::string& NextOrFail(NTFInfo_t* r) {
  // NTFReadRecord reads the front of the list, so r has to be that entry.
  if (!NTFReadRecord()) IMPErrChar(34, IMP_ERROR, "file", fp2filename(r->handle));
  return r->record;
}

// Multipliers are stored in thousandths: a field of 1000 gives 1.0 and 100 gives 0.1. A coordinate
// width of zero or less falls back to 10 columns. The corners are kept here as unscaled file units
// relative to the origin; CountVectors later replaces them with ground units.
void ReadSectionHeader(NTFInfo_t* r, const std::string& s) {
  r->xyLen = Field(s, 15, 5);
  if (r->xyLen <= 0) r->xyLen = 10;
  r->xyMult = Field(s, 21, 10) * 0.001;
  r->zMult = Field(s, 37, 10) * 0.001;
  r->xOrig = Field(s, 47, 10);
  r->yOrig = Field(s, 57, 10);
  r->xMin = Field(s, 77, 10);
  r->yMin = Field(s, 87, 10);
  r->xMax = Field(s, 97, 10);
  r->yMax = Field(s, 107, 10);
}

// With a height multiplier of exactly 1 the stored integers are the values and 16 bits do. With
// another one, such as 0.1 turning 1234 into 123.4, the channel is real. Open and NTFReadGridChan
// both ask here, so the declared type and the buffer written agree.
int ChannelType(const NTFInfo_t& r) { return r.zMult == 1.0 ? GDB_CHAN_16S : GDB_CHAN_32R; }

// Reads up to the "07" section header, then one record more, whose type decides the volume: "50"
// makes it a grid, anything else a vector volume of 512 by 512 with no channels.
FILE* OpenVolume(const char* path) {
  FILE* fp = DKOpen(path, NTF_FORMAT, "rt");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<NTFInfo_t> unwind(&gFiles, fp);
  // NTFReadRecord works on the front of the list, so the new record has to be in place there
  // before the loop below reads anything.
  NTFInfo_t* r = unwind.NewRecord();
  r->record.reserve(1000);
  bool first = true;
  for (;;) {
    if (!NTFReadRecord()) IMPErrChar(34, IMP_ERROR, "file", path);
    if (NTFBegins(r->record, "07")) break;
    // The volume's first record is never taken as the database header. A later "02" replaces an
    // earlier one, so the last before the section header stays.
    if (!first && NTFBegins(r->record, "02")) {
      r->databaseHeader = r->record;
      r->hasDatabaseHeader = true;
    }
    first = false;
  }
  // Has to come before the channels are defined, because ChannelType depends on the height
  // multiplier read here.
  ReadSectionHeader(r, r->record);
  if (!NTFReadRecord()) IMPErrChar(34, IMP_ERROR, "file", path);
  int channels = 0, width = 512, height = 512;
  if (NTFBegins(r->record, "50")) {
    if (ProfileForm(*r)) {
      width = Field(r->record, 23, 8);
      height = Field(r->record, 31, 8);
      channels = 1;
      r->gridKind = 0;
    } else {
      width = Field(r->record, 13, 4);
      height = Field(r->record, 17, 4);
      channels = Field(r->record, 21, 4);
      r->gridKind = 1;
    }
    // Every grid value takes at least four characters of the volume: a
    // header asking for more is damage, not a grid.
    if (width < 1 || height < 1 || channels < 0 || channels > 1024 || int64_t{width} * height * 4 > DKSize(path) + 4)
      IMPErrChar(19, IMP_ERROR, "grid header", r->record.c_str());
    r->raster = true;
  } else {
    // This record already belongs to the vector data, so the next NTFReadRecord answers it again
    // instead of skipping it.
    r->pushBack = true;
  }
  r->width = width;
  r->height = height;
  r->channels = channels;
  if (RawDefine(fp, width, height, channels, ChannelType(*r), RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  for (int i = 1; i <= channels; ++i) FCNSetChanInfo(fp, i, ChannelType(*r), 1, NTFReadGridChan, nullptr, i);
  return unwind.Keep();
}

// Reads every grid data record into the columns, west to east, each from
// the south up; columns the volume leaves out stay 0.
void LoadGrid(NTFInfo_t* r) {
  const int64_t cells = int64_t{r->width} * r->height;
  // Sizing the grid first also marks it as loaded: NTFReadGridChan loads only while it is empty,
  // so a volume short of columns is not read again for each row.
  r->grid.assign(static_cast<size_t>(cells), 0);
  Rewind(r);
  int column = 0;
  while (column < r->width && NTFReadRecord()) {
    if (!NTFBegins(r->record, "51")) continue;
    for (int j = 0; j < r->height; ++j) {
      // Value j sits at a fixed column: in the profile form 5 columns wide from 19, so j = 2 is at
      // 29; in the ordinary form 4 columns wide from 84, so j = 2 is at 92.
      int value = r->gridKind == 0 ? Field(r->record, 19 + 5 * j, 5) : Field(r->record, 84 + 4 * j, 4);
      // Values run from the south while row 0 is the north: with a height of 401, j = 0 lands in
      // row 400 and j = 400 in row 0.
      int row = r->height - 1 - j;
      r->grid[static_cast<size_t>(int64_t{row} * r->width + column)] = static_cast<int16_t>(value);
    }
    ++column;
  }
  Rewind(r);
}

// One pass over the volume: shapes, vertices and the extent in ground
// units (the origin and the first pair of each geometry).
void CountVectors(NTFInfo_t* r) {
  Rewind(r);
  double west = r->xOrig, east = r->xOrig, south = r->yOrig, north = r->yOrig;
  int shapes = 0;
  int64_t vertices = 0;
  // The vertex count of a geometry read but not yet counted, or -1 for none. A geometry with no
  // pairs is 0 and still counts as a shape, which is why a negative field is raised to 0 below.
  int pending = -1;
  bool node = false;
  auto commit = [&] {
    if (pending < 0) return;
    ++shapes;
    vertices += pending;
    pending = -1;
  };
  while (NTFReadRecord() && !NTFBegins(r->record, "99")) {
    const std::string& s = r->record;
    // A feature record closes the geometry read before it, so when several geometries follow one
    // feature only the last is counted.
    if (IsFeature(s)) {
      commit();
    } else if (NTFBegins(s, "16")) {
      // Stays set for the rest of the pass: after the first "16" record each geometry is counted
      // as soon as it is read, without waiting for a feature record.
      node = true;
    } else if (NTFBegins(s, "21")) {
      pending = std::max(Field(s, 10, 4), 0);
      double x = r->xOrig + r->xyMult * Field(s, 14, r->xyLen);
      double y = r->yOrig + r->xyMult * Field(s, 14 + r->xyLen, r->xyLen);
      west = std::min(west, x);
      east = std::max(east, x);
      south = std::min(south, y);
      north = std::max(north, y);
      if (node) commit();
    }
  }
  // The last feature's geometry has no feature record after it to commit
  // it: it is a shape all the same.
  commit();
  Rewind(r);
  r->shapeCount = shapes;
  r->vertexCount = vertices;
  r->xMin = west;
  r->xMax = east;
  r->yMin = south;
  r->yMax = north;
}

}  // namespace

// ---- the record reader ----

const char* NTFReadRecord() {
  // Joins physical lines into one logical record. A line whose last "%" follows a "1" is continued
  // by a line starting "00": "...ABC1%" and "00DEF0%" become "...ABCDEF0%". The text stays in the
  // record and is valid until the next read or rewind.
  NTFInfo_t* r = gFiles;
  if (!r) return nullptr;
  if (r->pushBack) {
    r->pushBack = false;
    return r->record.empty() ? nullptr : r->record.c_str();
  }
  r->record.clear();
  for (;;) {
    std::string line;
    if (r->hasPending) {
      line.swap(r->pending);
      r->hasPending = false;
    } else {
      const char* text = DKReadLine(r->handle);
      if (!text) break;
      line = text;
    }
    const bool continuation = line.compare(0, 2, "00") == 0;
    // A line that does not start with "00" cannot continue the record, even when the line before
    // promised more. The record ends here and the line is kept to start the next one.
    if (!r->record.empty() && !continuation) {
      r->pending.swap(line);
      r->hasPending = true;
      break;
    }
    // Only what lies before the line's last "%" is content; a line
    // without one adds nothing.
    size_t mark = line.rfind('%');
    if (mark == std::string::npos) continue;
    // A continuation loses its leading "00"; the "%" is copied too, so that the two characters at
    // the end of the record can be tested for the "1%" mark.
    r->record.append(line, continuation ? 2 : 0, mark + 1 - (continuation ? std::min<size_t>(mark + 1, 2) : 0));
    size_t n = r->record.size();
    if (n >= 2 && r->record[n - 2] == '1') {
      r->record.resize(n - 2);
      continue;
    }
    break;
  }
  // A record cut short by the end of the file is still answered; null comes only when nothing was
  // collected.
  return r->record.empty() ? nullptr : r->record.c_str();
}

// ---- probe, open, close ----

int NTFTestOpen(const GDBTestInfo* probe) {
  // Six bytes are enough for the shorter signature; the longer one is tried only when 16 are
  // there, so neither comparison reads past the header.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 6) return 0;
  if (probe->headerLength >= 16 && strncasecmp(probe->header, "01ORDNANCE SURVE", 16) == 0) return 1;
  return strncasecmp(probe->header, "01OSNI", 6) == 0 ? 1 : 0;
}

// Accepts only the mode "r", in either case. Errors raised inside, also those from OpenVolume, end
// in the trap and leave the result null.
FILE* NTFOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  IMPTrapHere([&] {
    if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(11, IMP_ERROR, "access", mode ? mode : "");
    if (!path) IMPErrChar(3, IMP_ERROR, "filename", "");
    fp = OpenVolume(path);
  });
  return fp;
}

int NTFClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    // Find also moves the volume to the front, which is why gFiles is the record to close below.
    if (!IMPHandleValid(fp) || !Find(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    CloseRecord(&gFiles, gFiles);
    result = 0;
  });
  return result;
}

// ---- grids ----

int NTFReadGridChan(FILE* fp, intptr_t, int row, int count, void* buffer) {
  // Grids are loaded whole on the first read and served from memory afterwards. Rows outside the
  // grid come back as zeros, and no more than the grid's width is written, so a larger count
  // leaves the rest of the buffer untouched.
  NTFInfo_t* r = Require(fp);
  if (r->grid.empty()) LoadGrid(r);
  const int n = std::max(0, std::min(count, r->width));
  const bool real = ChannelType(*r) == GDB_CHAN_32R;
  for (int i = 0; i < n; ++i) {
    int16_t v = row >= 0 && row < r->height ? r->grid[static_cast<size_t>(int64_t{row} * r->width + i)] : 0;
    if (real)
      static_cast<float*>(buffer)[i] = static_cast<float>(v * r->zMult);
    else
      static_cast<int16_t*>(buffer)[i] = v;
  }
  return 1;
}

// Gives the decoded kind of the coordinate system, or -1 after an error or without a projection.
// Mode 1 stores nothing: it only decodes the caller's geosys. The other modes fill in the volume's
// own georeferencing.
int NTFProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  int kind = -1;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Find(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    NTFInfo_t* r = gFiles;
    if (!projection) return;
    if (mode == 1) {
      kind = DecodeGeosys(projection->geosys, nullptr);
      return;
    }
    InitProjInfo(projection, 0);
    if (r->raster) {
      // The corners are the outermost grid points, so the extent is divided by the intervals
      // between them: 20000 units over 401 columns give 50. The lower bound of 1 avoids dividing
      // by zero in a grid of one column or row. The y size comes out negative because rows run
      // south.
      projection->pixel_x = (r->xMax - r->xMin) * r->xyMult / std::max(r->width - 1, 1);
      projection->pixel_y = (r->yMin - r->yMax) * r->xyMult / std::max(r->height - 1, 1);
      projection->ul_x = r->xMin * r->xyMult + r->xOrig;
      projection->ul_y = r->yMax * r->xyMult + r->yOrig - projection->pixel_y;
    } else {
      projection->ul_x = projection->ul_y = 0;
      projection->pixel_x = projection->pixel_y = 1;
    }
    const bool ni = NorthernIreland(*r);
    std::snprintf(projection->geosys, sizeof projection->geosys, "%s", ni ? "TM E011" : "TM E009");
    for (double& p : projection->parms) p = 0;
    // Longitude and latitude of origin, false easting and northing, and scale factor: the Irish
    // Grid for Northern Ireland, otherwise the British National Grid.
    projection->parms[2] = ni ? -8 : -2;
    projection->parms[3] = ni ? 53.5 : 49;
    projection->parms[6] = ni ? 200000 : 400000;
    projection->parms[7] = ni ? 250000 : -100000;
    projection->parms[8] = ni ? 1.000035 : 0.9996012717;
    projection->flags |= 1;
    kind = DecodeGeosys(projection->geosys, projection->geosys);
  });
  return kind;
}

// ---- vector segments ----

int NTFSegNext(FILE* fp, int layerType, int previous) {
  // Segments are walked by passing back the last answer: 0 gives 1, 1 gives 2, and 2 gives -1.
  // Grids have none, and an unknown handle gives -1 without raising an error.
  NTFInfo_t* r = Find(fp);
  if (!r || r->raster || layerType != GDB_SEG_VECTOR) return -1;
  if (previous <= 0) return 1;
  return previous == 1 ? 2 : -1;
}

// The text is copied without a length, so the caller's buffer needs room for at least 30 bytes.
// Writing is ignored and still answers 0.
int NTFSegDescIO(FILE* fp, int mode, int, int segment, char* text) {
  return IMPTrapHere([&] {
    Require(fp);
    if (mode != 0 || !text) return;
    std::strcpy(text, segment == 2 ? "Value encoded as attribute." : "Feature encoded as attribute.");
  })
             ? 0
             : -1;
}

int NTFVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info) {
  return IMPTrapHere([&] {
    NTFInfo_t* r = Require(fp);
    if (mode != 0) IMPErrChar(46, IMP_ERROR, "file", fp2filename(fp));
    if (segment != 1 && segment != 2) IMPErrInt(23, IMP_ERROR, "segment", segment, 0);
    // The count starts at -1, so the pass over the whole volume runs once, on first need. It runs
    // even when info is null.
    if (r->shapeCount < 0) CountVectors(r);
    if (!info) return;
    std::snprintf(info->geosys, sizeof info->geosys, "%s", NorthernIreland(*r) ? "TM E011" : "TM E009");
    DecodeGeosys(info->geosys, info->geosys);
    info->structureCount = r->shapeCount;
    // The pass counts in 64 bits but the caller's field is narrower, so larger totals are capped.
    info->vertexCount = static_cast<int32_t>(std::min<int64_t>(r->vertexCount, INT32_MAX));
    info->xMin = r->xMin;
    // The y bounds are handed over north first: yMin receives the northern edge and yMax the
    // southern one.
    info->yMin = r->yMax;
    info->xMax = r->xMax;
    info->yMax = r->yMin;
    info->scale = 1.0;
    info->fp = fp;
    info->segment = segment;
  });
}

namespace {

// Reads `count` shapes from `first` into the caller's arrays: the number given.
int ReadShapes(NTFInfo_t* r, int segment, int first, int count, int* vertexCounts, int* kinds, int* ids,
               int* attributes, double** vertexPointers, double* buffer, int capacity) {
  if (r->shapeCount < 0) CountVectors(r);
  // lastFeature is the index of the feature record read last. Going back means starting the volume
  // again, while an equal index goes on from where the reader stands, which lets a call resume the
  // shape that did not fit.
  if (first < r->lastFeature) Rewind(r);
  const int wanted = std::min(count, r->shapeCount - first);
  if (wanted <= 0) return 0;
  int64_t used = 0;  // doubles stored in this call
  for (int i = 0; i < wanted; ++i) {
    const int j = first + i;
    while (j > r->lastFeature) {
      const std::string& s = NextOrFail(r);
      if (IsFeature(s)) {
        ++r->lastFeature;
        r->nodeFlag = false;
      } else if (NTFBegins(s, "16")) {
        r->nodeFlag = true;
      } else if (NTFBegins(s, "21") && r->nodeFlag) {
        r->heldGeometry = s;
        r->hasHeldGeometry = true;
      } else if (NTFBegins(s, "99")) {
        Debug("<Premature return from NTFVectorIO>\n");
        return i;
      }
    }
    int kind = 0, id = 0, value = 0;
    const std::string& s = r->record;
    // The reader already stands on the geometry, so the feature's own fields are gone from the
    // record and the values saved when the last call stopped are used.
    if (NTFBegins(s, "21")) {
      kind = r->savedKind;
      id = r->savedId;
      value = r->savedValue;
    } else {
      kind = NTFBegins(s, "23") ? 1 : 2;
      id = Field(s, 3, 6);
      // The attribute is the only thing that differs between the segments: columns 11 to 16 for
      // segment 2, columns 17 to 20 for segment 1. An "11" record has 0 in both.
      if (!NTFBegins(s, "11")) value = segment == 2 ? Field(s, 11, 6) : Field(s, 17, 4);
    }
    std::string geometry;
    if (r->hasHeldGeometry) {
      geometry.swap(r->heldGeometry);
      r->hasHeldGeometry = false;
    } else {
      while (!NTFBegins(r->record, "21")) NextOrFail(r);
      geometry = r->record;
    }
    const int pairs = std::max(Field(geometry, 10, 4), 0);
    if (2 * (used + pairs) > capacity) {
      // Given whole by the next call that starts at this shape.
      r->savedKind = kind;
      r->savedId = id;
      r->savedValue = value;
      // With the reader still on the feature record, the geometry came from the held copy and has
      // to be put back. Otherwise it is the current record, and the next call finds it there.
      if (!NTFBegins(r->record, "21")) {
        r->heldGeometry.swap(geometry);
        r->hasHeldGeometry = true;
      }
      return i;
    }
    double* vertices = buffer + used;
    if (vertexPointers) vertexPointers[i] = vertices;
    // Each pair takes two coordinates and one more column: with a width of 10, the first x is at
    // column 14, its y at 24 and the next x at 35.
    const int step = 2 * r->xyLen + 1;
    for (int k = 0; k < pairs; ++k) {
      const int column = 14 + k * step;
      vertices[2 * k] = r->xOrig + r->xyMult * Field(geometry, column, r->xyLen);
      vertices[2 * k + 1] = r->yOrig + r->xyMult * Field(geometry, column + r->xyLen, r->xyLen);
    }
    used += 2 * int64_t{pairs};
    if (vertexCounts) vertexCounts[i] = pairs;
    if (kinds) kinds[i] = kind;
    if (ids) ids[i] = id;
    if (attributes) attributes[i] = value;
  }
  return wanted;
}

}  // namespace

int NTFVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* kinds, int* ids,
                int* attributes, double** vertexPointers, double* buffer, int capacity) {
  // Gives the number of shapes read, or 0 after an error. It can be below the count asked for, at
  // the last shape, at an early "99" record or when the vertex array is full; the caller goes on
  // from first plus that number.
  return IMPTrapValue(0, [&] {
    if (!info) IMPErrChar(11, IMP_ERROR, "file", "");
    NTFInfo_t* r = Require(info->fp);
    if (mode != 0) IMPErrChar(46, IMP_ERROR, "file", fp2filename(info->fp));
    if (first < 0) IMPErrInt(11, IMP_ERROR, "first", first, 0);
    return ReadShapes(r, info->segment, first, count, vertexCounts, kinds, ids, attributes, vertexPointers, buffer,
                      capacity);
  });
}

// ---- registration ----

void NTFRegister() {
  IMPTrapHere([] {
    // Pixel access goes to the shared raw functions, while the grid values themselves come from
    // NTFReadGridChan, attached to each channel at open. Nothing is registered when GDBRegister
    // gives no entry.
    GDBInfo_s* info = GDBRegister(NTF_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->Test = NTFTestOpen;
    info->Open = NTFOpen;
    info->Close = NTFClose;
    info->ProjectionIO = NTFProjectionIO;
    info->SegNext = NTFSegNext;
    info->SegDescIO = NTFSegDescIO;
    info->VectorInfo = NTFVectorInfo;
    info->VectorIO = NTFVectorIO;
    std::strcpy(info->ShortName, "NTF");
    info->Description = "NTF 2.0";
    info->Caps.CapWord6 = 0;
  });
}

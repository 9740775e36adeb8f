// The HDF-EOS grid driver: names of a grid and its fields, usable fields
// as function channels read and written a line at a time through the
// bound GD functions, the grid's projection and corners, the ECS metadata
// as text lines, and created files whose grid is defined at the first line
// or at close.
#include "base/gdbfrmts/hdf/heg.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/proj/datum.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Presents the fields of one HDF-EOS grid as channels of a raster. An opened name is split into
// path, grid and optional filters; OpenGrid then builds a HEGFileInfo_t whose tables say, for each
// channel, which field, dimensions and band to use, and LineIO turns a line request into a
// GDreadfield or GDwritefield call. A created file starts with the tables but no grid:
// HEGDefineGrid makes it on the first line access or in HEGClose, so the projection has to be
// stored before then. Records sit in the gHegFiles list and are found by handle.
typedef int32_t (*GDopenFn)(const char*, int32_t);
typedef int32_t (*GDidFn)(int32_t);
typedef int32_t (*GDattachFn)(int32_t, const char*);
typedef int32_t (*GDinqgridFn)(const char*, char*, int32_t*);
typedef int32_t (*GDgridinfoFn)(int32_t, int32_t*, int32_t*, double*, double*);
typedef int32_t (*GDnentriesFn)(int32_t, int32_t, int32_t*);
typedef int32_t (*GDinqfieldsFn)(int32_t, char*, int32_t*, int32_t*);
typedef int32_t (*GDfieldinfoFn)(int32_t, const char*, int32_t*, int32_t*, int32_t*, char*);
typedef int32_t (*GDfieldioFn)(int32_t, const char*, int32_t*, int32_t*, int32_t*, void*);
typedef int32_t (*GDprojinfoFn)(int32_t, int32_t*, int32_t*, int32_t*, double*);
typedef int32_t (*GDcreateFn)(int32_t, const char*, int32_t, int32_t, double*, double*);
typedef int32_t (*GDdefprojFn)(int32_t, int32_t, int32_t, int32_t, double*);
typedef int32_t (*GDdeffieldFn)(int32_t, const char*, const char*, int32_t, int32_t);
typedef int32_t (*GDchkgdidFn)(int32_t, const char*, int32_t*, int32_t*, int32_t*);
typedef int32_t (*SDfindattrFn)(int32_t, const char*);
typedef int32_t (*SDattrinfoFn)(int32_t, int32_t, char*, int32_t*, int32_t*);
typedef int32_t (*SDreadattrFn)(int32_t, int32_t, void*);

template <class F>
F Entry(const char* name) {
  // The typedefs above must match the library's own signatures, as this cast checks nothing.
  // Callers invoke the result directly, so an unbound name has to end in an error here; the code
  // relies on IMP_ERROR not returning.
  F f = reinterpret_cast<F>(HEGEntry(name));
  if (!f) IMPErrChar(-1, IMP_ERROR, "HDF-EOS", name);
  return f;
}

enum { kTextSegment = 140, kMaxRank = 8, kNameBuffer = 65536 };

// One open grid file. The vectors fields, descriptions, rank, x, y, z and band run in parallel,
// one element per channel at index channel - 1, so they must grow together. A gridId of -1 means
// the grid of a created file is not defined yet, and ReleaseGrid treats -1 as nothing to release.
struct HEGFileInfo_t {
  HEGFileInfo_t* next = nullptr;
  FILE* handle = nullptr;
  int32_t fileId = -1, gridId = -1;
  std::vector<std::string> fields, descriptions;
  ProjInfo_t projection{};
  std::string metadata;
  bool hasMetadata = false;
  std::vector<int32_t> rank, x, y, z, band;
  int32_t channels = 0, pixels = 0, lines = 0;
  std::string grid;
};

HEGFileInfo_t* gHegFiles = nullptr;

HEGFileInfo_t* Find(const void* fp) {
  // The record is taken from the list head, so a successful Promote has to leave the record of fp
  // there.
  return fp && IMPHandleValid(fp) && Promote(fp, &gHegFiles) ? gHegFiles : nullptr;
}

// npos is the largest size_t, so min gives the earlier of the two spellings, or the one that is
// present, and npos only if neither is. A mixed spelling such as ":Heg:" is not recognised.
size_t FindMarker(const std::string& name) { return std::min(name.find(":heg:"), name.find(":HEG:")); }

std::vector<std::string> SplitCommas(const std::string& list) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from <= list.size() && !list.empty()) {
    const size_t comma = list.find(',', from);
    parts.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return parts;
}

// Answers 0 for a number type that has no channel type here, which makes OpenGrid skip the field.
// HEGDefineGrid holds the reverse mapping, so a type added here needs adding there.
int ChannelType(int32_t numberType) {
  switch (numberType) {
    case 21:
      return GDB_CHAN_8U;
    case 22:
      return GDB_CHAN_16S;
    case 23:
      return GDB_CHAN_16U;
    case 5:
      return GDB_CHAN_32R;
    default:
      return 0;
  }
}

// "E%03d", "E999" or nothing, from the sphere code and the first parameter.
std::string EarthModel(int32_t sphere, const double* parameters) {
  if (sphere >= 0) return MkName("E%03d", sphere);
  if (parameters[0] > 0) return "E999";
  return "";
}

// Fills the record's projection from the grid's corners and projection parameters. A failed query,
// an empty grid or corners that are all practically zero leave a plain "METER" system with origin
// 0,0 and cells of 1 by 1.
void ReadProjection(HEGFileInfo_t* r) {
  int32_t xs = 0, ys = 0;
  double ul[2] = {}, lr[2] = {};
  const int32_t got = Entry<GDgridinfoFn>("GDgridinfo")(r->gridId, &xs, &ys, ul, lr);
  InitProjInfo(&r->projection, 0);
  const bool zero =
      std::fabs(ul[0]) < 1e-6 && std::fabs(ul[1]) < 1e-6 && std::fabs(lr[0]) < 1e-6 && std::fabs(lr[1]) < 1e-6;
  if (got != 0 || zero || xs <= 0 || ys <= 0) {
    Geosys2ProjInfo(&r->projection, "METER", 0, 0, 1, 1);
    return;
  }
  int32_t code = 0, zone = 0, sphere = 0;
  double p[16] = {};
  Entry<GDprojinfoFn>("GDprojinfo")(r->gridId, &code, &zone, &sphere, p);
  // Code 0 stores its corners as packed angles, so they are converted before the cell size is
  // taken; dividing the packed values would give wrong steps. HEGDefineGrid applies the same
  // function with 1 for the way back.
  if (code == 0)
    for (double* v : {&ul[0], &ul[1], &lr[0], &lr[1]}) *v = PAK2ZYQ(*v, 0);
  // The sign is kept: with upper left y 4000000, lower right y 3990000 and 100 lines, height is
  // -100, so lines run towards smaller y.
  const double width = (lr[0] - ul[0]) / xs, height = (lr[1] - ul[1]) / ys;
  std::string model = EarthModel(sphere, p), geosys;
  switch (code) {
    case 0:
      geosys = "LONG " + model;
      break;
    case 1:
      geosys = MkName("UTM %d %s", zone, model.c_str());
      break;
    case 4:
      geosys = "LCC " + model;
      break;
    case 6:
      geosys = "PS " + model;
      break;
    case 24:
      geosys = "GOOD " + model;
      break;
    case 99: {
      double major = 0, minor = 0;
      int spheroid = 0;
      if (GetEllipsoidData("            D700", &spheroid, &major, &minor) && std::fabs(major - p[0]) < 0.01)
        model = "D700";
      geosys = "ISIN " + model;
      break;
    }
    default:
      geosys = "METER";
  }
  Geosys2ProjInfo(&r->projection, geosys.c_str(), ul[0], ul[1], width, height);
  ProjInfo_t& j = r->projection;
  // The mappings for codes 4 and 6 must stay the mirror image of ProjectionCodes: for code 6, p[4]
  // goes to parms[2] here and parms[2] back to p[4] there. Values passed through PAK2ZYQ are
  // angles; the others are copied unchanged.
  if (code == 4) {
    j.parms[2] = PAK2ZYQ(p[2], 0), j.parms[3] = PAK2ZYQ(p[3], 0);
    j.parms[4] = PAK2ZYQ(p[4], 0), j.parms[5] = PAK2ZYQ(p[5], 0);
    j.parms[6] = p[6], j.parms[7] = p[7];
  } else if (code == 6) {
    j.parms[2] = PAK2ZYQ(p[4], 0), j.parms[3] = PAK2ZYQ(p[5], 0);
    j.parms[4] = p[6], j.parms[5] = p[7];
  } else if (code == 99) {
    j.parms[4] = p[4], j.parms[6] = p[6], j.parms[7] = p[7];
    j.lsat_number = static_cast<int>(p[8]);
    j.path_number = static_cast<int>(p[10]);
  }
  // Outside 0 to 19 the sphere code does not name the ellipsoid for these projections, so p[0] and
  // p[1] are kept as well. HEGDefineGrid tests the same range when it chooses between a code and
  // the axes.
  if ((sphere < 0 || sphere > 19) && (code == 4 || code == 6 || code == 24 || code == 99))
    j.parms[0] = p[0], j.parms[1] = p[1];
}

std::string HEGReadMetaText(const HEGFileInfo_t* r, const char* format, bool* found) {
  int32_t file = 0, sd = 0, group = 0;
  if (Entry<GDchkgdidFn>("GDchkgdid")(r->gridId, "HEGDumpMetadata", &file, &sd, &group) != 0) return "";
  return HDFReadAttributes(HEGEntry, sd, format, found);
}

// The grid and the file a record holds open.
void ReleaseGrid(HEGFileInfo_t* r) {
  if (r->gridId != -1) Entry<GDidFn>("GDdetach")(r->gridId);
  if (r->fileId != -1) Entry<GDidFn>("GDclose")(r->fileId);
  r->gridId = r->fileId = -1;
}

// Holds a handle made with fpAlloc and its record until it is handed out.
struct Pending : FpRecordUnwind<HEGFileInfo_t> {
  explicit Pending(const char* name) : FpRecordUnwind(&gHegFiles, name, HEG_FORMAT, false, ReleaseGrid), r(record()) {}
  HEGFileInfo_t* r;
};

FILE* OpenGrid(const char* name, const char* access) {
  const std::string full = name;
  const size_t marker = FindMarker(full);
  if (marker == std::string::npos)
    IMPError(177, IMP_ERROR, NLSLookup("@_FLN_NotAnHDF-EOSgridSpec:`%s' is not an HDF EOS Grid specification.\n"),
             name);
  const std::string path = full.substr(0, marker);
  std::vector<std::string> parts;
  // Skips the five characters of the marker and splits only what follows, so colons in the path do
  // no harm. In "a.hdf:heg:G1:NDVI:(1200 x 1200 x 1)" the grid is G1; the next two parts may come
  // in either order, as an opening bracket tells the size from the field name, and further parts
  // are ignored.
  for (size_t from = marker + 5;;) {
    const size_t colon = full.find(':', from);
    parts.push_back(full.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  const std::string grid = parts[0];
  std::string field;
  int wantX = 0, wantY = 0;
  for (size_t k = 1; k < parts.size() && k < 3; ++k) {
    if (!parts[k].empty() && parts[k][0] == '(')
      HDFSizePart(parts[k], &wantX, &wantY);
    else
      field = parts[k];
  }
  const bool update = strcasecmp(access, "r+") == 0;
  const int32_t file = Entry<GDopenFn>("GDopen")(path.c_str(), update ? 3 : 1);
  if (file == -1)
    IMPError(19, IMP_ERROR,
             NLSLookup("@CouldNotOpen_FLN_AsHDF-EOSgridFile:Couldn't open `%s'\nas an HDF EOS Grid file.  GDopen() "
                       "failed.\n"),
             path.c_str());
  const int32_t gridId = Entry<GDattachFn>("GDattach")(file, grid.c_str());
  if (gridId == -1) {
    // No Pending exists yet, so the file must be closed by hand before the error is raised. The
    // list of grids is asked for by path and does not need the open id.
    Entry<GDidFn>("GDclose")(file);
    std::vector<char> list(kNameBuffer, '\0');
    int32_t length = 0;
    Entry<GDinqgridFn>("GDinqgrid")(path.c_str(), list.data(), &length);
    IMPError(19, IMP_ERROR,
             NLSLookup("@CouldNotFindGrid_EXP_ButFileHaveGrids_EXP_:Could'nt find grid `%s', but the file does have "
                       "the following grids:\n%s\n"),
             grid.c_str(), list.data());
  }
  Pending pending(name);
  HEGFileInfo_t* r = pending.r;
  r->fileId = file;
  r->gridId = gridId;
  r->grid = grid;
  if (update) fpSETflag(r->handle, FPF_WRITE);
  int32_t length = 0;
  Entry<GDnentriesFn>("GDnentries")(gridId, 4, &length);
  std::vector<char> list(static_cast<size_t>(std::max(length, 0)) + 2, '\0');
  Entry<GDinqfieldsFn>("GDinqfields")(gridId, list.data(), nullptr, nullptr);
  std::vector<int> types;
  // The first usable field fixes the raster size, and fields of another size are left out. With
  // fields of 1200 x 1200, 2400 x 2400 and 1200 x 1200, the first and third become channels; the
  // second needs its field name or size in the opened name.
  int refX = 0, refY = 0;
  for (const std::string& f : SplitCommas(list.data())) {
    if (!field.empty() && strcasecmp(f.c_str(), field.c_str()) != 0) continue;
    int32_t rank = 0, sizes[kMaxRank] = {}, type = 0;
    std::vector<char> dims(kNameBuffer, '\0');
    if (Entry<GDfieldinfoFn>("GDfieldinfo")(gridId, f.c_str(), &rank, sizes, &type, dims.data()) != 0) continue;
    DebugOver(1, "<Found:%s (%d:%d,%d,%d>\n", f.c_str(), rank, sizes[0], sizes[1], sizes[2]);
    if (rank < 2 || rank > 3 || !ChannelType(type)) continue;
    const std::vector<std::string> names = SplitCommas(dims.data());
    const char* namePointers[kMaxRank] = {};
    for (size_t k = 0; k < names.size() && k < kMaxRank; ++k) namePointers[k] = names[k].c_str();
    int x = 1, y = 0, z = 2;
    HEGDimRoles(rank, sizes, namePointers, &x, &y, &z);
    const int xs = sizes[x], ys = sizes[y];
    // Small tables are not treated as images: 100 x 100 passes with exactly 10000 cells, 99 x 101
    // fails with 9999, and 9 x 5000 fails on its first size. The 64-bit product cannot overflow.
    if (xs < 10 || ys < 10 || int64_t{xs} * ys < 10000) continue;
    if (wantX > 0 && wantY > 0 && (xs != wantX || ys != wantY)) continue;
    if (refX == 0) refX = xs, refY = ys;
    if (xs != refX || ys != refY) continue;
    const int bands = rank == 3 ? sizes[z] : 1;
    for (int b = 0; b < bands; ++b) {
      r->fields.push_back(f);
      r->descriptions.push_back(rank == 3 ? MkName("%s; %s; %d;", grid.c_str(), f.c_str(), b + 1)
                                          : MkName("%s; %s;", grid.c_str(), f.c_str()));
      r->rank.push_back(rank);
      r->x.push_back(x);
      r->y.push_back(y);
      r->z.push_back(z);
      r->band.push_back(rank == 3 ? b : 0);
      types.push_back(ChannelType(type));
    }
  }
  r->channels = static_cast<int32_t>(types.size());
  r->pixels = refX;
  r->lines = refY;
  if (RawDefine(r->handle, refX, refY, r->channels, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  for (int c = 1; c <= r->channels; ++c)
    FCNSetChanInfo(r->handle, c, types[static_cast<size_t>(c - 1)], 1, HEGReadLine, HEGWriteLine, c);
  ReadProjection(r);
  for (const char* format :
       {"coremetadata.%d", "productmetadata.%d", "productmetadata.v", "productmetadata.s", "productmetadata.t"})
    r->metadata += HEGReadMetaText(r, format, &r->hasMetadata);
  return pending.Keep();
}

// Packs the projection of the record for the library: code, zone and
// parameters from the georeferencing string.
void ProjectionCodes(const ProjInfo_t& j, int32_t* code, int32_t* zone, double* p) {
  const char* g = j.geosys;
  *zone = 0;
  // Prefixes decide: "UTM 17 E008" gives code 1 and zone 17, read from the fifth character. A
  // string that matches no prefix, such as the "PIXEL" set by CreateGrid, is written as code 1
  // with zone 1.
  auto starts = [&](const char* s) { return std::strncmp(g, s, std::strlen(s)) == 0; };
  if (starts("UTM")) {
    *code = 1;
    *zone = std::atoi(g + 4);
  } else if (starts("LONG")) {
    *code = 0;
  } else if (starts("GOOD")) {
    *code = 24;
  } else if (starts("LCC")) {
    *code = 4;
    p[2] = PAK2ZYQ(j.parms[2], 1), p[3] = PAK2ZYQ(j.parms[3], 1);
    p[4] = PAK2ZYQ(j.parms[4], 1), p[5] = PAK2ZYQ(j.parms[5], 1);
    p[6] = j.parms[6], p[7] = j.parms[7];
  } else if (starts("PS ")) {
    *code = 6;
    p[4] = PAK2ZYQ(j.parms[2], 1), p[5] = PAK2ZYQ(j.parms[3], 1);
    p[6] = j.parms[4], p[7] = j.parms[5];
  } else if (starts("SIN")) {
    *code = j.parms[2] == 0 && j.parms[4] == 0 && j.parms[5] == 0 ? 99 : 16;
    p[2] = PAK2ZYQ(j.parms[2], 1);
    p[4] = j.parms[4], p[5] = j.parms[5];
  } else {
    *code = 1;
    *zone = 1;
  }
}

void HEGDefineGrid(HEGFileInfo_t* r) {
  // Opened files have their grid already and leave here, as do later calls for a created one.
  // After the definition, a projection stored through HEGProjectionIO changes the record but not
  // the file.
  if (r->gridId != -1) return;
  const int type = RawChanType(r->handle, 1);
  const int32_t numberType = type == GDB_CHAN_8U ? 21 : type == GDB_CHAN_16U ? 23 : type == GDB_CHAN_16S ? 22 : 5;
  int32_t code = 1, zone = 1, sphere = -1;
  double p[16] = {};
  ProjectionCodes(r->projection, &code, &zone, p);
  int spheroid = -1;
  double major = 0, minor = 0;
  // A known ellipsoid is written as its code when that lies in 0 to 19; otherwise sphere stays -1
  // and the axes go into p[0] and p[1].
  if (GetEllipsoidData(r->projection.geosys, &spheroid, &major, &minor)) {
    if (spheroid >= 0 && spheroid <= 19) {
      sphere = spheroid;
    } else {
      p[0] = major, p[1] = minor;
    }
  }
  const ProjInfo_t& j = r->projection;
  // The lower right corner is the outer edge of the last cell: 100 pixels of 30 from 500000 give
  // 503000, and 200 lines of -30 from 4000000 give 3994000.
  double ul[2] = {j.ul_x, j.ul_y}, lr[2] = {r->pixels * j.pixel_x + j.ul_x, r->lines * j.pixel_y + j.ul_y};
  if (code == 0)
    for (double* v : {&ul[0], &ul[1], &lr[0], &lr[1]}) *v = PAK2ZYQ(*v, 1);
  const int32_t grid = Entry<GDcreateFn>("GDcreate")(r->fileId, "DefaultGrid", r->pixels, r->lines, ul, lr);
  Entry<GDdefprojFn>("GDdefproj")(grid, code, zone, sphere, p);
  // Four bytes per pixel cover the widest type, so one buffer serves all. Writing it to every line
  // of each band gives lines that are not written later a value of zero.
  std::vector<uint8_t> zeros(static_cast<size_t>(r->pixels) * 4, 0);
  for (int c = 1; c <= r->channels; ++c) {
    const std::string band = MkName("Band%d", c);
    Entry<GDdeffieldFn>("GDdeffield")(grid, band.c_str(), "YDim,XDim", numberType, 0);
    for (int line = 0; line < r->lines; ++line) {
      int32_t start[2] = {line, 0}, edge[2] = {1, r->pixels};
      Entry<GDfieldioFn>("GDwritefield")(grid, band.c_str(), start, nullptr, edge, zeros.data());
    }
  }
  Entry<GDidFn>("GDdetach")(grid);
  r->gridId = Entry<GDattachFn>("GDattach")(r->fileId, "DefaultGrid");
}

FILE* CreateGrid(const char* path, int pixels, int lines, int channels, int dataType) {
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  const int32_t file = Entry<GDopenFn>("GDopen")(path, 4);
  if (file == -1)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@CreationHDF-EOSgridFileFailedInGDopen:Creation of HDF EOS Grid file failed in GDopen(),\n"
                       "reason unknown."));
  Pending pending(MkName("%s:heg:DefaultGrid", path));
  HEGFileInfo_t* r = pending.r;
  r->fileId = file;
  r->grid = "DefaultGrid";
  fpSETflag(r->handle, FPF_WRITE);
  r->channels = channels;
  r->pixels = pixels;
  r->lines = lines;
  for (int c = 1; c <= channels; ++c) {
    // The names, the order y = 0, x = 1 and the rank of 2 must agree with what HEGDefineGrid later
    // defines as "Band1", "Band2" and so on over "YDim,XDim", because LineIO works from these
    // tables.
    r->fields.push_back(MkName("Band%d", c));
    r->descriptions.push_back(MkName("DefaultGrid; Band%d;", c));
    r->rank.push_back(2);
    r->x.push_back(1);
    r->y.push_back(0);
    r->z.push_back(2);
    r->band.push_back(0);
  }
  if (RawDefine(r->handle, pixels, lines, channels, dataType, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  for (int c = 1; c <= channels; ++c) FCNSetChanInfo(r->handle, c, dataType, 1, HEGReadLine, HEGWriteLine, c);
  InitProjInfo(&r->projection, 0);
  Geosys2ProjInfo(&r->projection, "PIXEL", 0, 0, 1, 1);
  return pending.Keep();
}

int LineIO(FILE* fp, intptr_t channel, int line, int pixels, void* buffer, bool write) {
  HEGFileInfo_t* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
  HEGDefineGrid(r);
  const size_t c = static_cast<size_t>(channel - 1);
  int32_t start[3] = {}, edge[3] = {1, 1, 1};
  start[r->y[c]] = line;
  edge[r->x[c]] = pixels;
  if (r->rank[c] == 3) start[r->z[c]] = r->band[c];
  if (write) {
    int32_t s2[2] = {line, 0}, e2[2] = {1, pixels};
    Entry<GDfieldioFn>("GDwritefield")(r->gridId, r->fields[c].c_str(), s2, nullptr, e2, buffer);
  } else {
    Entry<GDfieldioFn>("GDreadfield")(r->gridId, r->fields[c].c_str(), start, nullptr, edge, buffer);
  }
  return 1;
}

}  // namespace

std::string HDFReadAttributes(void* (*entry)(const char*), int32_t sd, const char* format, bool* found) {
  auto bound = [&](const char* name) {
    void* f = entry(name);
    if (!f) IMPErrChar(-1, IMP_ERROR, "HDF-EOS", name);
    return f;
  };
  const auto find = reinterpret_cast<SDfindattrFn>(bound("SDfindattr"));
  const auto info = reinterpret_cast<SDattrinfoFn>(bound("SDattrinfo"));
  const auto read = reinterpret_cast<SDreadattrFn>(bound("SDreadattr"));
  std::vector<int32_t> indexes, counts;
  const bool numbered = std::strchr(format, '%') != nullptr;
  // A numbered format is tried with 0, 1, 2 and so on until a name is not found, so a gap ends the
  // search. An attribute that is not text or is empty is passed over without ending it.
  for (int n = 0;; ++n) {
    const std::string name = numbered ? MkName(format, n) : format;
    const int32_t index = find(sd, name.c_str());
    if (index < 0) break;
    char attribute[1024] = {};
    int32_t type = 0, count = 0;
    if (info(sd, index, attribute, &type, &count) == 0 && (type == 3 || type == 4) && count > 0) {
      indexes.push_back(index);
      counts.push_back(count);
    }
    if (!numbered) break;
  }
  std::string text;
  for (size_t k = 0; k < indexes.size(); ++k) {
    std::vector<char> b(static_cast<size_t>(counts[k]) + 1, '\0');
    read(sd, indexes[k], b.data());
    text.append(b.data(), strnlen(b.data(), b.size()));
  }
  // The flag is set but not cleared here, so one flag can collect the outcome of several calls, as
  // OpenGrid does for its list of formats.
  if (!text.empty()) *found = true;
  return text;
}

void HDFReadTextHandle(FILE* fp, GDBTextHandle* handle, const char* access, int segment) {
  if (!access || std::strcmp(access, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
  handle->access = 0;
  handle->fp = fp;
  handle->segment = segment;
  handle->position = 0;
}

int HDFTextLine(const std::string& t, int* position, char* buffer, int size) {
  size_t at = static_cast<size_t>(std::max(*position, 0));
  if (at >= t.size()) return 0;
  if (size < 2) return 1;
  // Stops at a line feed, a zero byte or a full buffer. From "AB\n\rCD" the first call copies "AB"
  // and moves the position to 4, the second copies "CD", and the third answers 0. With a size of
  // 4, "ABCDEF" comes as "ABC" and "DEF".
  size_t n = 0;
  while (at + n < t.size() && t[at + n] != '\n' && t[at + n] != '\0' && n < static_cast<size_t>(size - 1)) ++n;
  std::memcpy(buffer, t.data() + at, n);
  buffer[n] = '\0';
  at += n;
  if (at < t.size() && (t[at] == '\n' || t[at] == '\0')) {
    ++at;
    if (at < t.size() && t[at] == '\r') ++at;
  }
  *position = static_cast<int>(at);
  return 1;
}

void HEGDimRoles(int rank, const int32_t* sizes, const char* const* names, int* x, int* y, int* z) {
  HDFDimRoles(rank, sizes, names, true, x, y, z);
}

int HEGTestOpen(const GDBTestInfo* probe) {
  // A name with the marker in it is not expected to exist as a file, so only a probe of the
  // missing kind is considered, and only the name is examined.
  if (!probe || probe->kind != GDB_PROBE_MISSING || !probe->path) return 0;
  return FindMarker(probe->path) != std::string::npos ? 1 : 0;
}

FILE* HEGOpen(const char* name, const char* access) {
  FILE* fp = nullptr;
  if (!name || !IMPTrapHere([&] { fp = OpenGrid(name, access ? access : "r"); })) return nullptr;
  return fp;
}

FILE* HEGCreate(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = CreateGrid(path, pixels, lines, channels, dataType); })) return nullptr;
  return fp;
}

int HEGClose(FILE* fp) {
  return IMPTrapHere([&] {
    HEGFileInfo_t* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    // The order matters: the record leaves the list first, then a created file without any line
    // access still gets its grid. That step needs the raw layer for the channel type and the open
    // file, so both are closed afterwards. Raise comes last, so that the record and handle are
    // freed before a failure is reported.
    UnlinkRecord(&gHegFiles, r);
    IMPFirstFailure steps;
    steps.Run([&] { HEGDefineGrid(r); });
    steps.Run([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    steps.Run([&] { ReleaseGrid(r); });
    delete r;
    fpDealloc(fp);
    steps.Raise();
  })
             ? 0
             : -1;
}

int HEGProjectionIO(FILE* fp, int direction, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    HEGFileInfo_t* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    if (direction == 0)
      *projection = r->projection;
    else
      r->projection = *projection;
    // In both directions projection now equals the record, so its string serves for the answer;
    // after a trapped error kind is still 0.
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

int HEGChanDescIO(FILE* fp, int mode, int channel, char* text) {
  HEGFileInfo_t* r = Find(fp);
  if (r && mode == 0 && text && channel >= 1 && channel <= r->channels) {
    const std::string d = r->descriptions[static_cast<size_t>(channel - 1)].substr(0, 80);
    std::strcpy(text, d.c_str());
    return 1;
  }
  RawChanDescIO(fp, mode, channel, text);
  return 0;
}

int HEGSegNext(FILE* fp, int layerType, int previous) {
  HEGFileInfo_t* r = Find(fp);
  // There is at most one text segment, number 1, and only when metadata was read at open; asking
  // for the one after it gives -1.
  return r && layerType == kTextSegment && previous <= 0 && r->hasMetadata ? 1 : -1;
}

int HEGTextAccess(FILE* fp, GDBTextHandle* handle, const char* access, int segment) {
  return IMPTrapHere([&] {
    if (!Find(fp)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    HDFReadTextHandle(fp, handle, access, segment);
  })
             ? 1
             : 0;
}

int HEGTextRead(GDBTextHandle* handle, char* buffer, int size) {
  int result = 0;
  IMPTrapHere([&] {
    HEGFileInfo_t* r = handle ? Find(handle->fp) : nullptr;
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    // The position lives in the text handle, so several handles can read the same metadata
    // independently. Without metadata, or after an error, the answer is 0.
    if (r->hasMetadata) result = HDFTextLine(r->metadata, &handle->position, buffer, size);
  });
  return result;
}

int HEGReadLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  return LineIO(fp, channel, line, pixels, buffer, false);
}

int HEGWriteLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  return LineIO(fp, channel, line, pixels, buffer, true);
}

GDBInfo_s* HEGRegisterDriver() {
  GDBInfo_s* record = nullptr;
  IMPTrapHere([&] {
    GDBInfo_s* info = GDBRegister(HEG_FORMAT);
    if (!info) return;
    info->Test = HEGTestOpen;
    info->Open = HEGOpen;
    info->Create = HEGCreate;
    info->Close = HEGClose;
    info->ProjectionIO = HEGProjectionIO;
    info->SegNext = HEGSegNext;
    info->TextAccess = HEGTextAccess;
    info->TextRead = HEGTextRead;
    info->ChanDescIO = HEGChanDescIO;
    // The raw functions can serve directly, because OpenGrid and CreateGrid describe the raster
    // with RawDefine.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    std::strcpy(info->ShortName, "HEG");
    info->Description = "HDF EOS Grid (.hdf)";
    record = info;
  });
  return record;
}

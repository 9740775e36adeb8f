// The HDF4 scientific data set driver: the probe, the container of a file's
// usable data sets, data-set names with their size part, dimension roles,
// the channels of same-named data sets, lines read and written through the
// bound library, create and registration.
#include "base/gdbfrmts/hdf/hdf4.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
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
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// The library's entries as this driver calls them.
typedef int32_t (*HopenFn)(const char*, int, int16_t);
typedef int (*HcloseFn)(int32_t);
typedef int32_t (*SDstartFn)(const char*, int32_t);
typedef int (*SDendFn)(int32_t);
typedef int (*SDfileinfoFn)(int32_t, int32_t*, int32_t*);
typedef int32_t (*SDselectFn)(int32_t, int32_t);
typedef int (*SDgetinfoFn)(int32_t, char*, int32_t*, int32_t*, int32_t*, int32_t*);
typedef int32_t (*SDgetdimidFn)(int32_t, int);
typedef int (*SDdiminfoFn)(int32_t, char*, int32_t*, int32_t*, int32_t*);
typedef int (*SDdataFn)(int32_t, int32_t*, int32_t*, int32_t*, void*);
typedef int32_t (*SDcreateFn)(int32_t, const char*, int32_t, int32_t, int32_t*);

template <class F>
F Entry(const char* name) {
  F f = reinterpret_cast<F>(HDF4Entry(name));
  if (!f)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnableFindHDF4Support_LIB_:Unable to find HDF4 support shared libraries (%s).\n"), name);
  return f;
}

enum { kNameSize = 260, kMaxRank = 32 };
const char kMarker[] = ":hdf4:";

struct HDF4FileInfo_t {
  HDF4FileInfo_t* next = nullptr;
  FILE* handle = nullptr;
  StringList children = nullptr;
  int32_t kind = 0;  // 0 container, 1 scientific data sets
  int32_t fileId = -1;
  bool writable = false;
  std::vector<int32_t> ids;
  std::vector<std::string> names;
  std::vector<int32_t> rank, x, y, z, band;
  HDF4FileInfo_t() = default;
  HDF4FileInfo_t(const HDF4FileInfo_t&) = delete;
  HDF4FileInfo_t& operator=(const HDF4FileInfo_t&) = delete;
  ~HDF4FileInfo_t() { DestroyStringList(children); }
};

HDF4FileInfo_t* gFiles = nullptr;

HDF4FileInfo_t* Find(const void* handle) {
  return handle && IMPHandleValid(handle) && Promote(handle, &gFiles) ? gFiles : nullptr;
}

int ChannelType(int32_t numberType) {
  switch (numberType) {
    case 3:
    case 21:
      return GDB_CHAN_8U;
    case 5:
      return GDB_CHAN_32R;
    case 22:
      return GDB_CHAN_16S;
    case 23:
      return GDB_CHAN_16U;
    default:
      return 0;
  }
}

// One data set of the file as SDgetinfo and the dimension names give it.
struct DataSet {
  std::string name;
  int32_t rank = 0, type = 0;
  int32_t sizes[kMaxRank] = {};
  int x = 1, y = 0, z = 2;
  int32_t XSize() const { return sizes[x]; }
  int32_t YSize() const { return sizes[y]; }
  int32_t ZSize() const { return rank > 2 ? sizes[z] : 1; }
  bool SizeUsable() const { return rank >= 2 && XSize() >= 10 && YSize() >= 10 && int64_t{XSize()} * YSize() >= 10000; }
  bool Usable() const { return SizeUsable() && ChannelType(type) != 0; }
};

// Describes data set `index`; false when the library cannot. The data set
// stays selected (its id in *id) only when `keep` is set.
bool Describe(int32_t sd, int32_t index, DataSet* d, bool keep, int32_t* id) {
  const int32_t sds = Entry<SDselectFn>("SDselect")(sd, index);
  if (sds == -1) return false;
  char name[kNameSize] = {};
  int32_t attributes = 0;
  const int ok = Entry<SDgetinfoFn>("SDgetinfo")(sds, name, &d->rank, d->sizes, &d->type, &attributes);
  if (ok == -1 || d->rank < 0 || d->rank > kMaxRank) {
    Entry<SDendFn>("SDendaccess")(sds);
    return false;
  }
  d->name = name;
  DebugOver(1, "<Found:%s (%d:%d,%d,%d>\n", name, static_cast<int>(d->rank), static_cast<int>(d->sizes[0]),
            static_cast<int>(d->sizes[1]), static_cast<int>(d->rank > 2 ? d->sizes[2] : 0));
  std::vector<std::string> dimNames;
  for (int k = 0; k < d->rank; ++k) {
    const int32_t dim = Entry<SDgetdimidFn>("SDgetdimid")(sds, k);
    if (dim == -1) break;
    char dn[kNameSize] = {};
    int32_t size = 0, nt = 0, na = 0;
    if (Entry<SDdiminfoFn>("SDdiminfo")(dim, dn, &size, &nt, &na) == -1) break;
    dimNames.push_back(dn);
  }
  std::vector<const char*> names(static_cast<size_t>(std::max<int32_t>(d->rank, 1)), nullptr);
  for (size_t k = 0; k < dimNames.size() && k < names.size(); ++k) names[k] = dimNames[k].c_str();
  if (d->rank >= 2) HDF4DimRoles(d->rank, d->sizes, names.data(), &d->x, &d->y, &d->z);
  if (keep)
    *id = sds;
  else
    Entry<SDendFn>("SDendaccess")(sds);
  return true;
}

// Every data set of a file that the library describes.
std::vector<DataSet> ListDataSets(const char* path) {
  std::vector<DataSet> all;
  const int32_t sd = Entry<SDstartFn>("SDstart")(path, 1);
  if (sd == -1) return all;
  int32_t count = 0, attributes = 0;
  Entry<SDfileinfoFn>("SDfileinfo")(sd, &count, &attributes);
  for (int32_t i = 0; i < count; ++i) {
    DataSet d;
    if (Describe(sd, i, &d, false, nullptr)) all.push_back(d);
  }
  Entry<SDendFn>("SDend")(sd);
  return all;
}

void CheckOpenable(const char* path) {
  const int32_t f = Entry<HopenFn>("Hopen")(path, 1, 0);
  if (f == -1) IMPErrChar(177, IMP_ERROR, "filename", path);
  Entry<HcloseFn>("Hclose")(f);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The data sets and the file a record holds open.
void ReleaseDataSets(HDF4FileInfo_t* r) {
  if (r->kind != 1) return;
  for (int32_t id : r->ids) Entry<SDendFn>("SDendaccess")(id);
  r->ids.clear();
  if (r->fileId != -1) Entry<SDendFn>("SDend")(r->fileId);
  r->fileId = -1;
}

// Holds a handle made with fpAlloc and its record until it is handed out.
struct Pending : FpRecordUnwind<HDF4FileInfo_t> {
  explicit Pending(const char* name)
      : FpRecordUnwind(&gFiles, name, HDF4_FORMAT, false, ReleaseDataSets), r(record()) {}
  HDF4FileInfo_t* r;
};

void CheckAccess(const char* access) {
  if (!IMPSameName(access, "r")) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
}

FILE* OpenContainer(const char* path, const char* access) {
  CheckAccess(access);
  CheckOpenable(path);
  Pending p(path);
  int n = 0;
  for (const DataSet& d : ListDataSets(path)) {
    if (!d.SizeUsable()) continue;
    StringList& c = p.r->children;
    c = SetAuxEntry(c, MkName("ChildDataset_%d_REF", n),
                    MkName("gdb:%s%s%s", BaseName(path).c_str(), kMarker, d.name.c_str()));
    c = SetAuxEntry(
        c, MkName("ChildDataset_%d_Size", n),
        MkName("%d x %d x %d", static_cast<int>(d.XSize()), static_cast<int>(d.YSize()), static_cast<int>(d.ZSize())));
    c = SetAuxEntry(c, MkName("ChildDataset_%d_Name", n), d.name.c_str());
    ++n;
  }
  if (n == 0) return nullptr;
  if (RawDefine(p.r->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  return p.Keep();
}

// "name[:(x x y x z)]" or "name:field:(...)": the data set's name and
// the wanted pixel and line sizes (0 when not given).
void SplitDataSetName(const std::string& rest, std::string* name, int* wantX, int* wantY) {
  *wantX = *wantY = 0;
  const size_t colon = rest.find(':');
  *name = rest.substr(0, colon);
  if (colon == std::string::npos) return;
  std::string size = rest.substr(colon + 1);
  if (size.empty() || size[0] != '(') {
    const size_t further = size.find(':');
    size = further == std::string::npos ? "" : size.substr(further + 1);
  }
  HDFSizePart(size, wantX, wantY);
}

size_t FindMarker(const std::string& name) {
  const size_t lower = name.find(":hdf4:"), upper = name.find(":HDF4:");
  return std::min(lower, upper);
}

void DescribeChannels(HDF4FileInfo_t* r, int pixels, int lines, const std::vector<int>& types) {
  FILE* fp = r->handle;
  const int channels = static_cast<int>(types.size());
  if (RawDefine(fp, pixels, lines, channels, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  for (int c = 1; c <= channels; ++c) FCNSetChanInfo(fp, c, types[c - 1], 1, HDF4ReadLine, HDF4WriteLine, c);
}

FILE* OpenDataSet(const std::string& full, const char* access) {
  CheckAccess(access);
  const size_t at = FindMarker(full);
  const std::string file = full.substr(0, at);
  std::string wanted;
  int wantX = 0, wantY = 0;
  SplitDataSetName(full.substr(at + std::strlen(kMarker)), &wanted, &wantX, &wantY);
  const int32_t f = Entry<HopenFn>("Hopen")(file.c_str(), 1, 0);
  if (f == -1) {
    IMPError(19, IMP_WARNING, NLSLookup("@CouldNotOpen_FLN_asHDFfile:Couldn't open '%s'\nas an HDF file.\n"),
             file.c_str());
    IMPErrMsg(19, IMP_ERROR);
  }
  Entry<HcloseFn>("Hclose")(f);

  const std::vector<DataSet> all = ListDataSets(file.c_str());
  const DataSet* chosen = nullptr;
  for (const DataSet& d : all)
    if (d.Usable() && strcasecmp(d.name.c_str(), wanted.c_str()) == 0 &&
        !(wantX > 0 && wantY > 0 && (d.XSize() != wantX || d.YSize() != wantY))) {
      chosen = &d;
      break;
    }
  if (!chosen) {
    std::string fields;
    for (const DataSet& d : all)
      if (d.SizeUsable()) fields += (fields.empty() ? "" : ", ") + d.name;
    IMPError(19, IMP_ERROR,
             NLSLookup("@CouldNotFind_FLD_InTheFolowing_FLD_:Couldn't find field `%s', but the file does have the "
                       "following fields:\n%s\n"),
             wanted.c_str(), fields.c_str());
  }
  const int32_t refX = chosen->XSize(), refY = chosen->YSize();

  Pending p(full.c_str());
  HDF4FileInfo_t* r = p.r;
  r->kind = 1;
  r->fileId = Entry<SDstartFn>("SDstart")(file.c_str(), 1);
  if (r->fileId == -1) IMPErrChar(177, IMP_ERROR, "filename", file.c_str());
  int32_t count = 0, attributes = 0;
  Entry<SDfileinfoFn>("SDfileinfo")(r->fileId, &count, &attributes);
  std::vector<int> types;
  for (int32_t i = 0; i < count; ++i) {
    DataSet d;
    int32_t id = -1;
    if (!Describe(r->fileId, i, &d, true, &id)) continue;
    if (!d.Usable() || strcasecmp(d.name.c_str(), wanted.c_str()) != 0 || d.XSize() != refX || d.YSize() != refY ||
        d.rank > 3) {
      Entry<SDendFn>("SDendaccess")(id);
      continue;
    }
    r->ids.push_back(id);
    const int bands = d.rank > 2 ? d.ZSize() : 1;
    for (int b = 0; b < bands; ++b) {
      r->names.push_back(d.name);
      r->rank.push_back(d.rank);
      r->x.push_back(d.x);
      r->y.push_back(d.y);
      r->z.push_back(d.z);
      r->band.push_back(b);
      types.push_back(ChannelType(d.type));
    }
  }
  // The channel's data set id, found from its index in ids.
  r->ids.shrink_to_fit();
  DescribeChannels(r, refX, refY, types);
  return p.Keep();
}

FILE* Open(const char* name, const char* access) {
  std::string full = name;
  if (FindMarker(full) == std::string::npos) {
    CheckAccess(access);
    CheckOpenable(name);
    std::vector<std::string> usable;
    for (const DataSet& d : ListDataSets(name))
      if (d.SizeUsable()) usable.push_back(d.name);
    if (usable.size() != 1) return OpenContainer(name, access);
    full = std::string(name) + kMarker + usable[0];
  }
  return OpenDataSet(full, access);
}

// The data set id of a channel: channels of one data set follow each other.
int32_t ChannelId(const HDF4FileInfo_t* r, int channel) {
  int32_t index = -1;
  for (int c = 0; c < channel; ++c)
    if (c == 0 || r->band[c] == 0) ++index;
  return index >= 0 && index < static_cast<int32_t>(r->ids.size()) ? r->ids[index] : -1;
}

int LineIO(FILE* handle, intptr_t channel, int line, int pixels, void* buffer, bool write) {
  HDF4FileInfo_t* r = Find(handle);
  if (!r || r->kind != 1) IMPErrChar(11, IMP_ERROR, "file", IMPHandleValid(handle) ? fp2filename(handle) : "");
  const int c = static_cast<int>(channel) - 1;
  if (c < 0 || c >= static_cast<int>(r->names.size())) IMPErrInt(21, IMP_ERROR, "channel", c + 1, -1);
  int32_t start[kMaxRank] = {}, edge[kMaxRank] = {};
  for (int k = 0; k < r->rank[c]; ++k) edge[k] = 1;
  start[r->y[c]] = line;
  edge[r->y[c]] = 1;
  start[r->x[c]] = 0;
  edge[r->x[c]] = pixels;
  if (r->rank[c] > 2) {
    start[r->z[c]] = r->band[c];
    edge[r->z[c]] = 1;
  }
  const int32_t id = ChannelId(r, c + 1);
  const int ok = Entry<SDdataFn>(write ? "SDwritedata" : "SDreaddata")(id, start, nullptr, edge, buffer);
  if (ok == -1)
    IMPError(-1, IMP_ERROR, NLSLookup("@HDF4Line_NUM_Of_FLN_Failed:Line %d of %s could not be transferred.\n"), line,
             fp2filename(handle));
  return 1;
}

FILE* Create(const char* path, int pixels, int lines, int channels, int dataType) {
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  const int32_t sd = Entry<SDstartFn>("SDstart")(path, 4);
  if (sd == -1)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@CreationHDFfileFailedReasonUnknown:Creation of HDF file failed.\nreason unknown."));
  Pending p(MkName("%s%sDefault", path, kMarker));
  HDF4FileInfo_t* r = p.r;
  r->kind = 1;
  r->fileId = sd;
  r->writable = true;
  fpSETflag(r->handle, FPF_WRITE | FPF_GDB | FPF_SHARE);
  const int32_t nt = dataType == GDB_CHAN_8U ? 21 : dataType == GDB_CHAN_16U ? 23 : dataType == GDB_CHAN_16S ? 22 : 5;
  const int type = ChannelType(nt);
  std::vector<int> types;
  for (int c = 1; c <= channels; ++c) {
    int32_t sizes[2] = {lines, pixels};
    const int32_t id = Entry<SDcreateFn>("SDcreate")(sd, "Default", nt, 2, sizes);
    if (id == -1)
      IMPError(-1, IMP_ERROR, "%s",
               NLSLookup("@CreationHDFfileFailedReasonUnknown:Creation of HDF file failed.\nreason unknown."));
    r->ids.push_back(id);
    r->names.push_back(MkName("Band%d", c));
    r->rank.push_back(2);
    r->x.push_back(1);
    r->y.push_back(0);
    r->z.push_back(2);
    r->band.push_back(0);
    types.push_back(type);
  }
  DescribeChannels(r, pixels, lines, types);
  return p.Keep();
}

bool Contains(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (text.find(w) != std::string::npos) return true;
  return false;
}

}  // namespace

void HDFDimRoles(int rank, const int32_t* sizes, const char* const* names, bool eos, int* xOut, int* yOut, int* zOut) {
  int x = 1, y = 0, z = 2;
  bool xFound = false, yFound = false, zFound = false, bySize = false;
  if (rank > 2) {
    int smallest = 0;
    for (int k = 1; k < 3; ++k)
      if (sizes[k] < sizes[smallest]) smallest = k;
    if (smallest == 0) {
      x = 2, y = 1, z = 0;
      zFound = bySize = true;
    } else if (smallest == 2) {
      x = 0, y = 1, z = 2;
      zFound = bySize = true;
    }
  }
  for (int k = 0; names && k < rank; ++k) {
    if (!names[k]) continue;
    std::string n = names[k];
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // HDF-EOS names its dimensions itself: none is skipped there.
    if (!eos && n.rfind("FAKEDIM", 0) == 0) continue;
    if (Contains(n, {"X", "HORIZ", "PIXEL", "SAMPLE", "COLUMN"})) {
      x = k;
      xFound = true;
    } else if (Contains(n, {"Y", "VERT", "SCAN", "LINE"})) {
      y = k;
      yFound = true;
    } else if (Contains(n, {"Z", "DEPTH", "BAND"})) {
      z = k;
      zFound = true;
    }
  }
  if (rank < 3) {
    if (xFound && !yFound) y = x == 0 ? 1 : 0;
    if (yFound && !xFound) x = y == 0 ? 1 : 0;
  } else {
    if (xFound && yFound && !zFound) z = 3 - x - y;
    if (xFound && zFound && !yFound) y = 3 - x - z;
    if (yFound && zFound && !xFound) x = 3 - y - z;
    if (!eos && !xFound && !yFound && !zFound && !bySize) {
      int at = -1, count = 0;
      for (int k = 0; k < 3; ++k)
        if (sizes[k] == 256) at = k, ++count;
      if (count == 1 && at != x) {
        if (y == at)
          y = x;
        else if (z == at)
          z = x;
        x = at;
      }
    }
  }
  // Roles outside the first three dimensions, or two roles on one, would
  // address past the caller's arrays.
  if (x < 0 || y < 0 || x >= rank || y >= rank || x == y) x = 1, y = 0;
  if (rank > 2 && (z < 0 || z >= rank || z == x || z == y)) z = 3 - x - y;
  *xOut = x;
  *yOut = y;
  *zOut = z;
}

void HDF4DimRoles(int rank, const int32_t* sizes, const char* const* names, int* xOut, int* yOut, int* zOut) {
  HDFDimRoles(rank, sizes, names, false, xOut, yOut, zOut);
}

bool HDFSizePart(std::string size, int* wantX, int* wantY) {
  *wantX = *wantY = 0;
  for (char& c : size) {
    if (c == '(' || c == ')') c = ' ';
    if (c == 'x' || c == 'X') c = ',';
  }
  std::vector<std::string> pieces;
  size_t from = 0;
  for (;;) {
    const size_t comma = size.find(',', from);
    pieces.push_back(size.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (pieces.size() != 3) return false;
  *wantX = std::atoi(pieces[0].c_str());
  *wantY = std::atoi(pieces[1].c_str());
  return true;
}

int HDF4TestOpen(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  if (probe->kind == GDB_PROBE_FILE) {
    const uint8_t* h = reinterpret_cast<const uint8_t*>(probe->header);
    return h && probe->headerLength >= 4 && h[0] == 0x0E && h[1] == 0x03 && h[2] == 0x13 && h[3] == 0x01 ? 1 : 0;
  }
  return FindMarker(probe->path) != std::string::npos ? 1 : 0;
}

FILE* HDF4Open(const char* name, const char* access) {
  FILE* fp = nullptr;
  if (!name || !IMPTrapHere([&] { fp = Open(name, access); })) return nullptr;
  return fp;
}

FILE* HDF4OpenContainer(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenContainer(path, access); })) return nullptr;
  return fp;
}

FILE* HDF4Create(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = Create(path, pixels, lines, channels, dataType); })) return nullptr;
  return fp;
}

int HDF4Close(FILE* handle) {
  return IMPTrapHere([&] {
    HDF4FileInfo_t* r = Find(handle);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    UnlinkRecord(&gFiles, r);
    IMPFirstFailure steps;
    steps.Run([&] {
      if (RawPromote(handle)) RawClose(handle);
    });
    steps.Run([&] { ReleaseDataSets(r); });
    delete r;
    fpDealloc(handle);
    steps.Raise();
  })
             ? 0
             : -1;
}

StringList HDF4ListNames(const char* path, int kind) {
  StringList names = nullptr;
  if (kind != 2 || !path) return nullptr;
  IMPTrapHere([&] {
    CheckOpenable(path);
    for (const DataSet& d : ListDataSets(path)) {
      if (!d.SizeUsable()) continue;
      names = AddStringToList(
          names, d.rank == 2 ? MkName(":hdf4:%s:(%d x %d) ", d.name.c_str(), static_cast<int>(d.XSize()),
                                      static_cast<int>(d.YSize()))
                             : MkName(":hdf4:%s:(%d x %d x %d) ", d.name.c_str(), static_cast<int>(d.XSize()),
                                      static_cast<int>(d.YSize()), static_cast<int>(d.ZSize())));
    }
  });
  return names;
}

StringList HDF4MetaDataIO(FILE* handle, int write, int, int, StringList list) {
  if (write) return list;
  HDF4FileInfo_t* r = Find(handle);
  return r ? DuplicateStringList(r->children) : nullptr;
}

int HDF4ChanDescIO(FILE* handle, int mode, int channel, char* text) {
  HDF4FileInfo_t* r = Find(handle);
  if (r && mode == 0 && text && channel >= 1 && channel <= static_cast<int>(r->names.size())) {
    const std::string d = ("Field:" + r->names[channel - 1]).substr(0, 80);
    std::memcpy(text, d.c_str(), d.size() + 1);
    return 1;
  }
  RawChanDescIO(handle, mode, channel, text);
  return 0;
}

int HDF4ReadLine(FILE* handle, intptr_t channel, int line, int pixels, void* buffer) {
  return LineIO(handle, channel, line, pixels, buffer, false);
}

int HDF4WriteLine(FILE* handle, intptr_t channel, int line, int pixels, void* buffer) {
  return LineIO(handle, channel, line, pixels, buffer, true);
}

void HDF4RegisterDriver() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(HDF4_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->ProjectionIO = RawProjectionIO;
    info->Test = HDF4TestOpen;
    info->Open = HDF4Open;
    info->Create = HDF4Create;
    info->Close = HDF4Close;
    info->MetaDataIO = HDF4MetaDataIO;
    info->ChanDescIO = HDF4ChanDescIO;
    info->ListNames = HDF4ListNames;
    std::strcpy(info->ShortName, "HD4");
    info->Description = "NCSA HDF Version 4";
  });
}

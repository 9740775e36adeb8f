// The HDF-EOS directory driver: every question goes to the HDF-EOS library (swath and grid lists, field ranks,
// sizes and dimension names); the image fields and grids found become the directory's child entries.
#include "base/gdbfrmts/hdfeos/hdfeos.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

typedef int32_t (*OpenFn)(const char*, int32_t);
typedef int32_t (*IdFn)(int32_t);
typedef int32_t (*AttachFn)(int32_t, const char*);
typedef int32_t (*InquireFn)(const char*, char*, int32_t*);
typedef int32_t (*EntriesFn)(int32_t, int32_t, int32_t*);
typedef int32_t (*FieldsFn)(int32_t, char*, int32_t*, int32_t*);
typedef int32_t (*FieldInfoFn)(int32_t, const char*, int32_t*, int32_t*, int32_t*, char*);
typedef int32_t (*GridInfoFn)(int32_t, int32_t*, int32_t*, double*, double*);

enum { kRead = 1, kDataFields = 4, kMaxRank = 8 };

template <class F>
F Bound(const char* name) {
  F f = reinterpret_cast<F>(EOSEntry(name));
  if (!f) IMPErrChar(-1, IMP_ERROR, "HDF-EOS", name);
  return f;
}

struct EOSFileInfo {
  EOSFileInfo* next = nullptr;
  FILE* handle = nullptr;
  StringList entries = nullptr;
  ~EOSFileInfo() { DestroyStringList(entries); }
};

EOSFileInfo* gDirectories = nullptr;

std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  StringList parts = TokenizeDelim3(list.c_str(), ",", 1);
  for (int i = 0; parts && parts[i]; ++i) names.push_back(parts[i]);
  DestroyStringList(parts);
  return names;
}

// A name list the library answers for a file (swaths or grids).
std::vector<std::string> FileList(const char* entry, const char* path) {
  int32_t length = 0;
  if (Bound<InquireFn>(entry)(path, nullptr, &length) <= 0 || length <= 0) return {};
  // The list's length is the library's answer about the file: it cannot
  // be longer than the file itself.
  if (length > DKSize(path)) return {};
  std::string list(static_cast<size_t>(length) + 1, '\0');
  Bound<InquireFn>(entry)(path, list.data(), &length);
  return Names(list.c_str());
}

// The data fields of an attached swath or grid.
std::vector<std::string> FieldList(const char* entries, const char* fields, int32_t id) {
  int32_t length = 0;
  const int32_t count = Bound<EntriesFn>(entries)(id, kDataFields, &length);
  if (count <= 0 || length <= 0 || length > (1 << 24)) return {};
  std::string list(static_cast<size_t>(length) + 1, '\0');
  std::vector<int32_t> ranks(static_cast<size_t>(count)), types(static_cast<size_t>(count));
  Bound<FieldsFn>(fields)(id, list.data(), ranks.data(), types.data());
  return Names(list.c_str());
}

struct Field {
  std::string name;
  int32_t rank = 0, sizes[kMaxRank] = {}, type = 0;
  int x = 1, y = 0, z = 2;
  bool image = false;
};

// A field's rank, sizes and roles; an image is a one-dimensional
// "CodeBook", or two or more dimensions of at least 10 x 10 and 10000
// pixels along x and y.
bool Describe(const char* entry, int32_t id, const std::string& name, Field* f) {
  std::string dims(65536, '\0');
  f->name = name;
  if (Bound<FieldInfoFn>(entry)(id, name.c_str(), &f->rank, f->sizes, &f->type, dims.data()) != 0 || f->rank < 1 ||
      f->rank > kMaxRank)
    return false;
  if (f->rank == 1) {
    f->image = strcasecmp(name.c_str(), "CodeBook") == 0;
    return true;
  }
  const std::vector<std::string> parts = Names(dims.c_str());
  const char* names[kMaxRank] = {};
  for (size_t k = 0; k < parts.size() && k < kMaxRank; ++k) names[k] = parts[k].c_str();
  HDFDimRoles(f->rank, f->sizes, names, true, &f->x, &f->y, &f->z);
  const int64_t xs = f->sizes[f->x], ys = f->sizes[f->y];
  f->image = xs >= 10 && ys >= 10 && xs * ys >= 10000;
  return true;
}

std::string FilePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Child {
  std::string ref, size, name;
};

// The swaths' image fields, then the grids.
std::vector<Child> Children(const char* path, int32_t swathFile, int32_t gridFile) {
  std::vector<Child> children;
  const std::string file = FilePart(path);
  std::vector<std::pair<int32_t, int32_t>> sizesSeen;
  if (swathFile != -1) {
    for (const std::string& swath : FileList("SWinqswath", path)) {
      const int32_t id = Bound<AttachFn>("SWattach")(swathFile, swath.c_str());
      if (id == -1) continue;
      bool swathListed = false;
      for (const std::string& name : FieldList("SWnentries", "SWinqdatafields", id)) {
        Field f;
        if (!Describe("SWfieldinfo", id, name, &f)) continue;
        if (GetDebugMode() > 1)
          Debug("<%s:%s - %d: %dx%dx...>\n", swath.c_str(), name.c_str(), f.rank, f.sizes[0], f.sizes[1]);
        if (!f.image) continue;
        const std::pair<int32_t, int32_t> xy{f.rank == 1 ? f.sizes[0] : f.sizes[f.x], f.rank == 1 ? 1 : f.sizes[f.y]};
        bool seen = false;
        for (const auto& s : sizesSeen) seen = seen || s == xy;
        if (swathListed && seen) continue;
        sizesSeen.push_back(xy);
        Child c;
        c.ref = swathListed ? MkName("gdb:%s:hes:%s:%s", file.c_str(), swath.c_str(), name.c_str())
                            : MkName("gdb:%s:hes:%s", file.c_str(), swath.c_str());
        c.size = MkName("%d x %d x %d", f.sizes[1], f.sizes[0], 1);
        c.name = swathListed ? swath + "_" + name : swath;
        children.push_back(c);
        swathListed = true;
      }
      Bound<IdFn>("SWdetach")(id);
    }
  }
  if (gridFile != -1) {
    for (const std::string& grid : FileList("GDinqgrid", path)) {
      const int32_t id = Bound<AttachFn>("GDattach")(gridFile, grid.c_str());
      if (id == -1) continue;
      int32_t xs = 0, ys = 0;
      double upperLeft[2] = {}, lowerRight[2] = {};
      Bound<GridInfoFn>("GDgridinfo")(id, &xs, &ys, upperLeft, lowerRight);
      children.push_back(
          {MkName("gdb:%s:heg:%s", file.c_str(), grid.c_str()), MkName("%d x %d x %d", xs, ys, 1), grid});
      Bound<IdFn>("GDdetach")(id);
    }
  }
  return children;
}

// Closes the library's swath and grid files whatever leaves the scope.
struct EosFiles {
  int32_t swaths = -1, grids = -1;
  ~EosFiles() {
    IMPTrapHere([&] {
      if (swaths != -1) Bound<IdFn>("SWclose")(swaths);
      if (grids != -1) Bound<IdFn>("GDclose")(grids);
    });
  }
};

FILE* OpenDirectory(const char* path, const char* mode) {
  if (!mode || std::strcmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  if (EOSBind()) IMPErrChar(177, IMP_ERROR, "filename", path);
  std::vector<Child> children;
  {
    EosFiles files;
    files.swaths = Bound<OpenFn>("SWopen")(path, kRead);
    files.grids = Bound<OpenFn>("GDopen")(path, kRead);
    if (files.swaths == -1 && files.grids == -1) IMPErrChar(177, IMP_ERROR, "filename", path);
    children = Children(path, files.swaths, files.grids);
  }
  if (children.size() == 1) {
    const std::string& ref = children[0].ref;
    const size_t marker = ref.find(":he");
    const std::string child = std::string(path) + ref.substr(marker);
    FILE* fp = GDBOpen(child.c_str(), mode);
    if (!fp) IMPError(IMPErrno() ? IMPErrno() : 19, IMP_ERROR, "%s", IMPErrString());
    return fp;
  }
  FpRecordUnwind<EOSFileInfo> unwind(&gDirectories, path, EOS_FORMAT, false, nullptr);
  EOSFileInfo* r = unwind.record();
  for (size_t n = 0; n < children.size(); ++n) {
    r->entries = AddAuxEntry(r->entries, MkName("ChildDataset_%d_REF", static_cast<int>(n)), children[n].ref.c_str());
    r->entries = AddAuxEntry(r->entries, MkName("ChildDataset_%d_Size", static_cast<int>(n)), children[n].size.c_str());
    r->entries = AddAuxEntry(r->entries, MkName("ChildDataset_%d_Name", static_cast<int>(n)), children[n].name.c_str());
  }
  // The directory has no channels; the engine answers its size queries.
  if (RawDefine(r->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return unwind.Keep();
}

bool NumberTypeOfImage(int32_t type) { return type == 5 || type == 21 || type == 22 || type == 23; }

StringList ListObjects(const char* path) {
  struct Named {
    std::string name;
    int sizes[3];
  };
  std::vector<Named> found;
  bool codeBook = false;
  auto note = [&](const std::string& name, const Field& f) {
    codeBook = codeBook || strcasecmp(f.name.c_str(), "CodeBook") == 0;
    const int sizes[3] = {f.rank == 1 ? f.sizes[0] : f.sizes[f.x], f.rank == 1 ? 1 : f.sizes[f.y],
                          f.rank >= 3 ? f.sizes[f.z] : 1};
    for (Named& n : found)
      if (n.name == name) {
        std::memcpy(n.sizes, sizes, sizeof sizes);
        return;
      }
    found.push_back({name, {sizes[0], sizes[1], sizes[2]}});
  };
  EosFiles files;
  files.grids = Bound<OpenFn>("GDopen")(path, kRead);
  if (files.grids != -1)
    for (const std::string& grid : FileList("GDinqgrid", path)) {
      const int32_t id = Bound<AttachFn>("GDattach")(files.grids, grid.c_str());
      if (id == -1) continue;
      for (const std::string& name : FieldList("GDnentries", "GDinqfields", id)) {
        Field f;
        if (Describe("GDfieldinfo", id, name, &f) && f.image && NumberTypeOfImage(f.type)) note(":heg:" + grid, f);
      }
      Bound<IdFn>("GDdetach")(id);
    }
  files.swaths = Bound<OpenFn>("SWopen")(path, kRead);
  if (files.swaths != -1)
    for (const std::string& swath : FileList("SWinqswath", path)) {
      const int32_t id = Bound<AttachFn>("SWattach")(files.swaths, swath.c_str());
      if (id == -1) continue;
      for (const std::string& name : FieldList("SWnentries", "SWinqdatafields", id)) {
        Field f;
        if (Describe("SWfieldinfo", id, name, &f) && f.image && NumberTypeOfImage(f.type)) note(":hes:" + swath, f);
      }
      Bound<IdFn>("SWdetach")(id);
    }
  StringList names = nullptr;
  for (const Named& n : found)
    names = AddStringToList(
        names,
        codeBook ? n.name.c_str() : MkName("%s:(%d x %d x %d)", n.name.c_str(), n.sizes[0], n.sizes[1], n.sizes[2]));
  return names;
}

}  // namespace

int EOSTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= 3 || !probe->path) return 0;
  const uint8_t* h = reinterpret_cast<const uint8_t*>(probe->header);
  if (h[0] != 0x0E || h[1] != 0x03 || h[2] != 0x13 || h[3] != 0x01) return 0;
  int found = 0;
  IMPTrapHere([&] {
    if (EOSBind()) return;
    found = !FileList("SWinqswath", probe->path).empty() || !FileList("GDinqgrid", probe->path).empty();
  });
  return found ? 1 : 0;
}

FILE* EOSOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenDirectory(path, mode); })) return nullptr;
  return fp;
}

int EOSClose(FILE* fp) {
  return IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Promote(fp, &gDirectories)) IMPErrChar(177, IMP_ERROR, "fp", "");
    EOSFileInfo* r = gDirectories;
    UnlinkRecord(&gDirectories, r);
    FILE* handle = r->handle;
    delete r;
    IMPTrapHere([&] {
      if (RawPromote(handle)) RawClose(handle);
    });
    fpDealloc(handle);
  })
             ? 0
             : -1;
}

StringList EOSMetaDataIO(FILE* fp, int func, int, int, StringList list) {
  if (func != 0) return list;
  if (!IMPHandleValid(fp) || !Promote(fp, &gDirectories)) return nullptr;
  return DuplicateStringList(gDirectories->entries);
}

StringList EOSListNames(const char* path, int kind) {
  if (kind != 2 || !path) return nullptr;
  StringList names = nullptr;
  IMPTrapHere([&] {
    if (!EOSBind()) names = ListObjects(path);
  });
  return names;
}

GDBInfo_s* EOSRegister() {
  static bool warned = false;
  if (const char* missing = EOSBind()) {
    if (!warned)
      IMPError(-1, IMP_WARNING,
               NLSLookup("@UnableToFindHDF-EOSSupportShared_LIB_:Unable to find HDF EOS support shared libraries "
                         "(%s).\n  "),
               missing);
    warned = true;
    return nullptr;
  }
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(EOS_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Close = EOSClose;
    info->Open = EOSOpen;
    info->Test = EOSTestOpen;
    info->MetaDataIO = EOSMetaDataIO;
    info->ListNames = EOSListNames;
    info->Caps.NoFileMask = 1;
    info->Caps.NoCreateList = 1;
    std::strcpy(info->ShortName, "EDR");
    info->Description = "HDF EOS DIS Directory";
  });
  HEGRegister();
  return HESRegister();
}

// Building and parsing reference texts without ever opening a data source to tell it from a file, accessing the
// referenced layer, reference maps applied to layers and files, and moving references to a new base.
#include "base/gdb/core/layerref.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Layer parts longer than this are not layer parts but part of a path.
constexpr size_t kMaxLayerToken = 62;

// Takes over a text from the heap: the buffer is freed here, so the caller must not use its
// pointer again. Null becomes an empty string.
std::string Take(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

// 1 when a driver's probe accepts the name. References come from files
// that may have been received from anyone, so telling a data-source name
// from a file name must never open the data set: that could log on to a
// database or connect to a server nobody asked for.
int ProbesAccept(const char* name) {
  int accepted = 0;
  IMPTrapHere([&] {
    GDBTestInfo* probe = GDBTestInfoMarshal(name, nullptr);
    // The guard destroys the probe however the lambda is left, by its end or by an exception from
    // a driver's test.
    struct Release {
      GDBTestInfo* p;
      ~Release() { GDBTestInfoDestroy(p); }
    } release{probe};
    for (int n = 0; n < GDB_MAX_FORMATS && !accepted; ++n) {
      GDBInfo_s* record = GDBGetFormatInfo(n);
      if (record && record->Test && record->Test(probe)) accepted = 1;
    }
  });
  return accepted;
}

// While it lives, the path functions tell data-source names by the probes
// alone (see ProbesAccept).
class ProbeOnlyDataSources {
 public:
  // The former test is kept and put back by the destructor, so nested guards unwind in the right
  // order. Copying is deleted because a copy would put it back a second time.
  ProbeOnlyDataSources() : former_(IMPSetDataSourceTest(ProbesAccept)) {}
  ~ProbeOnlyDataSources() { IMPSetDataSourceTest(former_); }
  ProbeOnlyDataSources(const ProbeOnlyDataSources&) = delete;
  ProbeOnlyDataSources& operator=(const ProbeOnlyDataSources&) = delete;

 private:
  IMPDataSourceTest former_;
};

// A data set that is not a plain file: a name with ":" that is nothing on
// disk and that a driver recognises.
bool IsDataSourceName(const char* path) {
  // The cheap tests come first: a name without a colon, or one that exists on disk, does not reach
  // the drivers. A "gdb:" prefix has to be gone before the call, or its colon would send an
  // ordinary path to the probes.
  if (!path || !std::strchr(path, ':')) return false;
  struct stat status;
  if (DKStat(path, &status)) return false;
  return ProbesAccept(path) != 0;
}

std::string FullPath(const char* path) { return Take(IMPMergeRelativePath(nullptr, path ? path : "")); }

const char* BaseName(FILE* base) { return base && fpValidate(base) ? fp2filename(base) : nullptr; }

// The short name of a layer type; of several rows the last.
const char* ShortNameOf(int type) {
  const char* name = nullptr;
  for (const GDBLayerTypeEntry* e = gasTypeTable; e->type != -1; ++e)
    if (e->type == type) name = e->shortName;
  return name;
}

// The type a layer-part token names (the text before ":").
int TypeOfToken(const std::string& token) {
  // A token other than "IMG" is read as a number first, so "116" gives 116, and a short name
  // matching its first three letters then overrides that. An unknown word ends as 0, which
  // GDBParseREF traces as damaged.
  int type = token.size() == 3 && strncasecmp(token.c_str(), "IMG", 3) == 0 ? 2 : std::atoi(token.c_str());
  if (token.size() == 3 || token.size() == 4)
    for (const GDBLayerTypeEntry* e = gasTypeTable; e->type != -1; ++e)
      if (strncasecmp(e->shortName, token.c_str(), 3) == 0) type = e->type;
  return type;
}

GDBLRef* NewRef(FILE* file, const std::string& path, int kind, int type, int number) {
  // calloc leaves accessed at 0: the handle is noted here without a reference being taken, which
  // is the work of GDBAccessLRef. The path is a heap text that GDBDestroyLRef frees.
  GDBLRef* ref = static_cast<GDBLRef*>(std::calloc(1, sizeof(GDBLRef)));
  ref->file = file;
  ref->path = _HString(path.c_str());
  ref->kind = kind;
  ref->type = type;
  ref->number = number;
  return ref;
}

struct RefFree {
  void operator()(GDBLRef* ref) const { GDBDestroyLRef(ref); }
};
using RefPtr = std::unique_ptr<GDBLRef, RefFree>;

}  // namespace

bool GDBIsReferenceEntry(const char* key, const char* value) {
  const size_t n = key ? std::strlen(key) : 0;
  // The length must exceed 4, so a key that is just "_REF" does not qualify by its name.
  if (n > 4 && strcasecmp(key + n - 4, "_REF") == 0) return true;
  return value && strncasecmp(value, "gdb:", 4) == 0;
}

char* GDBBuildREF(int kind, const char* base, const char* target, int type, int number) {
  ProbeOnlyDataSources probes;
  std::string text = kind == 1 ? "gdb:" : "";
  const std::string full = FullPath(target);
  if (!base) {
    text += full;
  } else {
    const std::string fullBase = FullPath(base);
    // Nothing is added when both paths are equal: channel 3 of the base itself becomes
    // "gdb:/{IMG:3}", which GDBParseREF reduces to an empty path and so to the base.
    if (fullBase != full) text += Take(IMPMakeRelativePath(fullBase.c_str(), full.c_str()));
  }
  if (type == GDB_LAYERTYPE_IMAGE) {
    text += MkName("/{IMG:%d}", number);
  } else if (type != GDB_LAYERTYPE_FILE) {
    const char* name = ShortNameOf(type);
    if (!name) {
      Debug("<Invalid Layer Type %d in GDBBuildREF()>\n", type);
      name = "???";
    }
    text += MkName("/{%s:%d}", name, number);
  }
  return _HString(text.c_str());
}

GDBLRef* GDBParseREF(FILE* base, const char* text) {
  if (!text) return nullptr;
  ProbeOnlyDataSources probes;
  std::string path = text;
  std::string layerToken;
  bool hasLayerToken = false;
  if (!path.empty() && path.back() == '}') {
    const size_t open = path.rfind('{');
    // For "{IMG:3}" on its own the size is 7 and open is 0, so 7 - 0 - 2 = 5 characters lie
    // between the braces. Searching from the end keeps earlier braces as part of the path.
    if (open != std::string::npos && path.size() - open - 2 < kMaxLayerToken) {
      layerToken = path.substr(open + 1, path.size() - open - 2);
      hasLayerToken = true;
      path.erase(open);
      if (!path.empty() && path.back() == '/') path.pop_back();
    }
  }
  if (strncasecmp(path.c_str(), "gdb:", 4) == 0) path.erase(0, 4);

  const char* baseName = BaseName(base);
  // Tested before any merging, because a data-source name has no folder to relate and must reach
  // NewRef unchanged.
  const bool dataSource = IsDataSourceName(path.c_str());
  if (!baseName) {
    // Without a base an empty path has nothing to stand for. A data-source name is exempt from the
    // check below, since it is complete by itself.
    bool relative = path.empty();
    if (!relative && !dataSource) {
      GlobPtr glob(IMPFile2Glob(path.c_str(), IMP_PATH_HOST));
      relative = glob && glob->relative;
    }
    if (relative) {
      IMPError(11, IMP_WARNING, "%s",
               NLSLookup("@GDBParseREFAborted:GDBParseREF() aborted: Received a relative layer \nreference with no "
                         "file to relate it to.\n"));
      return nullptr;
    }
  }
  // An empty path with a null baseName has already returned above, so null is not assigned to the
  // string here.
  if (path.empty())
    path = baseName;
  else if (!dataSource)
    path = Take(IMPMergeRelativePath(baseName, path.c_str()));

  int type = GDB_LAYERTYPE_FILE, number = 0;
  if (hasLayerToken) {
    const size_t colon = layerToken.find(':');
    type = TypeOfToken(layerToken.substr(0, colon));
    number = colon == std::string::npos ? 0 : std::atoi(layerToken.c_str() + colon + 1);
    if (type == 0 || number == 0) Debug("<Corrupt Layer Spec in REF %s>\n", GDBMaskPassword(text).c_str());
  }
  // The handle is filled in only when the path is the base's own; a reference to another file has
  // null here until GDBAccessLRef opens it. GDBGetLayerFromREF relies on this.
  FILE* file = baseName && IMPFilenameCompare(path.c_str(), baseName) ? base : nullptr;
  return NewRef(file, path, 1, type, number);
}

GDBLRef* GDBBuildLRef(int kind, FILE* file, const char* path, int type, int number) {
  // An open file wins over the path, and a stale handle gives null without falling back to the
  // path.
  const char* name = file ? BaseName(file) : path;
  if (!name) return nullptr;
  return NewRef(file, name, kind, type, number);
}

void GDBDestroyLRef(GDBLRef* ref) {
  if (!ref) return;
  // Has to come first, as it reads the reference's fields and may close the file, while the record
  // is freed below.
  GDBDeaccessLRef(ref);
  std::free(ref->path);
  std::free(ref);
}

GDBLRef* GDBDuplicateLRef(const GDBLRef* ref) {
  if (!ref) return nullptr;
  return NewRef(ref->file, ref->path ? ref->path : "", ref->kind, ref->type, ref->number);
}

void GDBAccessLRef(GDBLRef* ref) {
  // Repeated access takes no further reference, so a single GDBDeaccessLRef undoes any number of
  // calls.
  if (!ref || ref->accessed) return;
  IMPTrap([&] {
    if (ref->file && !fpValidate(ref->file)) ref->file = nullptr;
    if (ref->file) {
      fpReference(ref->file);
      ref->accessed = 1;
      return;
    }
    if (!ref->path || IsDataSourceName(ref->path)) {
      Debug("<GDBAccessLRef(%s): a data source is only followed through an open handle.>\n",
            GDBMaskPassword(ref->path).c_str());
      return;
    }
    // A freshly opened handle gets no extra fpReference, unlike the known one above. accessed is
    // set last, so a failed open leaves it at 0 and GDBDeaccessLRef has nothing to undo.
    FILE* fp = GDBOpen(ref->path, "r");
    if (!fp) return;
    fpSETflag(fp, FPF_SHARE);
    ref->file = fp;
    ref->accessed = 1;
  });
}

void GDBDeaccessLRef(GDBLRef* ref) {
  if (!ref || !ref->accessed) return;
  ref->accessed = 0;
  if (!ref->file || !fpValidate(ref->file)) {
    ref->file = nullptr;
    return;
  }
  if (fpDereference(ref->file) <= 0) {
    GDBClose(ref->file);
    ref->file = nullptr;
  }
}

int GDBLRefCompare(const GDBLRef* a, const GDBLRef* b) {
  // The plain numbers are compared before the paths are resolved, which takes more work. Null
  // matches nothing, not even another null.
  if (!a || !b || a->kind != b->kind || a->type != b->type || a->number != b->number) return 0;
  ProbeOnlyDataSources probes;
  const std::string pa = FullPath(a->path), pb = FullPath(b->path);
  return pa == pb || IMPFilenameCompare(pa.c_str(), pb.c_str()) ? 1 : 0;
}

GDBLRefMap* GDBAddToLRefMap(GDBLRefMap* map, const GDBLRef* from, const GDBLRef* to) {
  if (!from || !to) return map;
  if (!map) map = static_cast<GDBLRefMap*>(std::calloc(1, sizeof(GDBLRefMap)));
  for (int i = 0; i < map->count; ++i) {
    if (!GDBLRefCompare(map->from[i], from)) continue;
    // The old pair is freed before the new one is copied, so from and to must not be the map's own
    // entries. Replacing in place keeps one entry per source.
    GDBDestroyLRef(map->from[i]);
    GDBDestroyLRef(map->to[i]);
    map->from[i] = GDBDuplicateLRef(from);
    map->to[i] = GDBDuplicateLRef(to);
    return map;
  }
  const size_t n = static_cast<size_t>(map->count) + 1;
  map->from = static_cast<GDBLRef**>(std::realloc(map->from, n * sizeof(GDBLRef*)));
  map->to = static_cast<GDBLRef**>(std::realloc(map->to, n * sizeof(GDBLRef*)));
  map->from[n - 1] = GDBDuplicateLRef(from);
  map->to[n - 1] = GDBDuplicateLRef(to);
  // Raised after both slots are filled, so the count does not cover an unset pointer.
  map->count = static_cast<int32_t>(n);
  return map;
}

GDBLRefMap* GDBAddLayerToLRefMap(GDBLRefMap* map, int kind, int type, const char* fromPath, int fromNumber,
                                 const char* toPath, int toNumber) {
  // Building a text and parsing it again gives these entries the same form as references read from
  // metadata. A null base makes the texts absolute, and a side that does not parse leaves the map
  // unchanged.
  HeapText fromText(GDBBuildREF(kind, nullptr, fromPath, type, fromNumber));
  HeapText toText(GDBBuildREF(kind, nullptr, toPath, type, toNumber));
  RefPtr from(GDBParseREF(nullptr, fromText.get()));
  RefPtr to(GDBParseREF(nullptr, toText.get()));
  return GDBAddToLRefMap(map, from.get(), to.get());
}

void GDBDestroyLRefMap(GDBLRefMap* map) {
  if (!map) return;
  for (int i = 0; i < map->count; ++i) {
    GDBDestroyLRef(map->from[i]);
    GDBDestroyLRef(map->to[i]);
  }
  std::free(map->from);
  std::free(map->to);
  std::free(map);
}

char* GDBApplyLRefMapToREF(FILE* base, const char* text, const GDBLRefMap* map) {
  RefPtr ref(map ? GDBParseREF(base, text) : nullptr);
  for (int i = 0; ref && i < map->count; ++i) {
    if (!GDBLRefCompare(map->from[i], ref.get())) continue;
    const GDBLRef* to = map->to[i];
    return GDBBuildREF(to->kind, BaseName(base), to->path, to->type, to->number);
  }
  return _HString(text);
}

namespace {

// Passes every reference entry of a list through the rewrite; true when an
// entry changed.
template <class Rewrite>
bool RewriteEntries(StringList list, Rewrite rewrite) {
  bool changed = false;
  for (int i = 0; list && list[i]; ++i) {
    char* key = nullptr;
    const char* value = nullptr;
    if (!ParseAuxEntry(list[i], &key, &value)) continue;
    // The key lives in a rotating buffer that the rewrite may reuse.
    const std::string name = key ? key : "";
    if (!GDBIsReferenceEntry(name.c_str(), value)) continue;
    const std::string old = value ? value : "";
    const std::string now = Take(rewrite(old.c_str()));
    // Unchanged entries leave the flag alone, which spares GDBApplyLRefMapToLayer a needless write
    // of the metadata.
    if (now == old) continue;
    HeapText entry(BuildAuxEntry(name.c_str(), now.c_str()));
    ReplaceStringInList(list, entry.get(), i);
    changed = true;
  }
  return changed;
}

}  // namespace

void GDBApplyLRefMapToLayer(FILE* fp, int type, int number, const GDBLRefMap* map) {
  if (!map) return;
  StringList list = GDBMetaDataIO(fp, 0, type, number, nullptr);
  struct Free {
    StringList& l;
    ~Free() { DestroyStringList(l); }
  } release{list};
  if (RewriteEntries(list, [&](const char* text) { return GDBApplyLRefMapToREF(fp, text, map); }))
    GDBMetaDataIO(fp, 1, type, number, list);
}

void GDBApplyLRefMapToFile(FILE* fp, const GDBLRefMap* map) {
  if (!map) return;
  // Vector sub-types list the same segments as plain vector segments, and
  // a layer rewritten twice would take a renumbering one step too far.
  std::set<std::pair<int, int>> done;
  for (const GDBLayerTypeEntry* e = gasTypeTable; e->type != -1; ++e) {
    if (e->type == GDB_LAYERTYPE_FILE || e->type == GDB_LAYERTYPE_IMAGE) continue;
    // The key drops everything above the low 16 bits: a type of 65652, which is 65536 + 116,
    // counts as 116, so segments already done under 116 are passed over.
    for (int s = GDBSegNext(fp, e->type, 0); s > 0; s = GDBSegNext(fp, e->type, s))
      if (done.insert({e->type & 0xFFFF, s}).second) GDBApplyLRefMapToLayer(fp, e->type, s, map);
  }
  for (int c = 1, n = GDBChanNum(fp); c <= n; ++c) GDBApplyLRefMapToLayer(fp, GDB_LAYERTYPE_IMAGE, c, map);
  GDBApplyLRefMapToLayer(fp, GDB_LAYERTYPE_FILE, 0, map);
}

char* GDBMoveREF(FILE* oldBase, const char* text, FILE* newBase) {
  RefPtr ref(GDBParseREF(oldBase, text));
  if (!ref) return _HString(text);
  // The path held by ref is full, so it can be related to any base. "gdb:/{IMG:2}" moved from
  // /a/x.pix to /b/y.pix becomes "gdb:/a/x.pix/{IMG:2}".
  return GDBBuildREF(ref->kind, BaseName(newBase), ref->path, ref->type, ref->number);
}

int GDBMetaDataMoveREF(StringList list, FILE* oldBase, FILE* newBase) {
  return RewriteEntries(list, [&](const char* text) { return GDBMoveREF(oldBase, text, newBase); }) ? 1 : 0;
}

void GDBSetVectorLayerREF(GDBLayer_t* layer, const char* key, GDBLayer_t* target) {
  if (!layer || !target || !key) return;
  FILE* fp = GDBLayer2fp(layer);
  // Kind 1 gives the "gdb:" prefix, so GDBIsReferenceEntry recognises the entry whatever its key.
  HeapText text(
      GDBBuildREF(1, fp2filename(fp), fp2filename(GDBLayer2fp(target)), GDB_SEG_VECTOR, GDBLayer2Segment(target)));
  GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, GDBLayer2Segment(layer), key, text.get());
}

GDBLayer_t* GDBGetLayerFromREF(FILE* base, const char* text) {
  if (!base || !text) return nullptr;
  RefPtr ref(GDBParseREF(base, text));
  // A null file means that the text names another file, so its segment number must not be looked
  // up in the base.
  if (!ref || !ref->file || ref->kind != 1 || ref->type != GDB_SEG_VECTOR) return nullptr;
  return GDBGetLayer(base, ref->number);
}

int GDBLayerAndREFCompare(GDBLayer_t* layer, FILE* base, const char* text) {
  if (!layer || !text) return 0;
  RefPtr own(GDBBuildLRef(1, GDBLayer2fp(layer), nullptr, GDB_SEG_VECTOR, GDBLayer2Segment(layer)));
  RefPtr named(GDBParseREF(base, text));
  return GDBLRefCompare(own.get(), named.get());
}

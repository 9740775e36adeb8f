// The one-time loading of listed plug-ins and skipped formats, the probing open with probe records held for one
// request, shared handles, the path questions, and the file-selector masks.
#include "base/gdb/core/gdbopen.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/symbols.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// What a probe said of a file of its own kind that its driver does not
// read, while GDBTestRefusal asks.
struct Refusal {
  int format = 0;
  std::string reason;
};
Refusal gRefusal;

struct ProbeDeleter {
  void operator()(GDBTestInfo* probe) const { GDBTestInfoDestroy(probe); }
};
using ProbePtr = std::unique_ptr<GDBTestInfo, ProbeDeleter>;

// ---- one-time loading -------------------------------------------------------

bool gLoaded = false;

// The plug-in list is configuration of the installation: the user's tree
// and the working directory are not searched.
std::string FindShareList() {
  for (const char* form : {"$ZYQGROUP/etc/%s", "$ZYQMASTER/etc/%s", "$ZYQHOME/etc/%s"}) {
    std::string candidate = IMPMunge(form, "gdbshare.txt");
    if (!candidate.empty() && candidate[0] == '/' && DKCheck(candidate.c_str())) return candidate;
  }
  return "";
}

// The file name of a listed plug-in: its base name, with the ".DLL" of
// lists written for other systems as ".so".
std::string PluginFileName(const char* token) {
  std::string name = token;
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0)
    name.replace(name.size() - 4, 4, ".so");
  return name;
}

void LoadSharedFormats() {
  std::string list = FindShareList();
  if (list.empty()) return;
  DKCloser in(DKOpen(list.c_str(), 4, "r"));
  if (!in.fp) return;
  while (const char* read = DKReadLine(in.fp)) {
    std::string line = read;  // the reader's buffer is shared
    HeapList tokens(Tokenize(line.c_str()));
    if (CountStringList(tokens.get()) < 2) {
      IMPError(11, IMP_WARNING, NLSLookup("@CorruptLineIn_FlN_Line_NUM_:Corrupt line in %s\nLine = %s\n"), list.c_str(),
               line.c_str());
      continue;
    }
    std::string library = PluginFileName(tokens.get()[0]);
    const char* entry = tokens.get()[1];
    void* address = library.empty() ? nullptr : IMPGetSymbol(library.c_str(), entry);
    if (!address) {
      IMPError(11, IMP_WARNING,
               NLSLookup("@CantLoadShared_LIB_Point_EXP_Config_FLN_:Can't load shared library GDB format.\n"
                         "Library = %s, Entry Point = %s\nConfiguration File = %s\n"),
               library.c_str(), entry, list.c_str());
      continue;
    }
    Debug("Register GDB Shared Library Format (%s/%s)\n", library.c_str(), entry);
    reinterpret_cast<void (*)()>(address)();
  }
}

void ApplySkip() {
  const char* skip = IMPGetEnv("GDBSKIP");
  if (!skip) return;
  HeapList tokens(Tokenize(skip));
  for (char** t = tokens.get(); t && *t; ++t) {
    bool found = false;
    for (int n = 0; n < GDB_MAX_FORMATS && !found; ++n) {
      GDBInfo_s* record = GDBGetFormatInfo(n);
      if (!record || strcasecmp(record->ShortName, *t) != 0) continue;
      record->Test = nullptr;
      record->Open = nullptr;
      Debug("<GDBSKIP -> Disabling %s>\n", record->ShortName);
      found = true;
    }
    if (!found) Debug("\nGDBSKIP -> Couldn't find [%s].\n\n", *t);
  }
}

void LoadOnce() {
  if (gLoaded) return;
  // Set first: a plug-in's registration may open data sets itself.
  gLoaded = true;
  LoadSharedFormats();
  ApplySkip();
}

// ---- helpers ------------------------------------------------------------------

// Shows an information. It goes straight to the report layer, which shows
// it and returns: no error trap is involved.
void Inform(const std::string& text) {
  std::string line = text;
  if (line.empty() || line.back() != '\n') line += '\n';
  IMPReportError(-1, IMP_INFO, line.c_str(), 0);
}

bool Exists(const char* path) {
  struct stat st;
  return DKStat(path, &st) != 0;
}

std::vector<int> Segments(FILE* fp, int layerType, int start) {
  std::vector<int> found;
  for (int s = GDBSegNext(fp, layerType, start); s > 0; s = GDBSegNext(fp, layerType, s)) found.push_back(s);
  return found;
}

// The handle shared with a second opener of the data set, or null.
FILE* FindShared(const char* name, const char* mode) {
  bool update = std::strchr(mode, '+') != nullptr;
  std::unique_ptr<void*, HeapFree> handles(fpFileList());
  for (void** h = handles.get(); h && *h; ++h) {
    if (!fpTestFlag(*h, FPF_SHARE) || !fpTestFlag(*h, FPF_GDB)) continue;
    // A memory file's name is only a label: a file of that name is another
    // data set.
    if (fp2type(*h) == GDB_FORMAT_MEMORY || fp2type(*h) == GDB_FORMAT_COMPRESSED_MEMORY) continue;
    if (update && !fpTestFlag(*h, FPF_WRITE)) continue;
    if (IMPFilenameCompare(fp2filename(*h), name)) return static_cast<FILE*>(*h);
  }
  return nullptr;
}

void CreateTileLayers(FILE* fp) {
  const char* force = IMPGetEnv("FORCE_TILELAYER");
  const GDBFileObjectHooks& hooks = GDBGetFileObjectHooks();
  if (!force || strcasecmp(force, "OFF") == 0 || !hooks.CreateTileLayer) return;
  int channels = GDBChanNum(fp);
  for (int c = 1; c <= channels; ++c) hooks.CreateTileLayer(fp, 2, c);
  for (int s : Segments(fp, 101, -1)) hooks.CreateTileLayer(fp, 101, s);
}

void ConvertChildLists(FILE* fp, const std::string& shown) {
  const GDBVectorUpgradeHooks& hooks = GDBGetVectorUpgradeHooks();
  if (!hooks.HasChildList || !hooks.ConvertChildList) return;
  std::vector<int> vectors = Segments(fp, 116, 0);
  int count = 0;
  for (int s : vectors)
    if (hooks.HasChildList(fp, s)) ++count;
  if (count < 1) return;
  if (DebugMode)
    Inform(
        HeapText(HSPrintf(NLSLookup("@ConvertChildList:Converted %d layers from %s from field ChildList to RingStart"),
                          count, shown.c_str()))
            .get());
  for (int s : vectors) hooks.ConvertChildList(fp, s);
}

void BuildMissingNodeLayers(FILE* fp, const std::string& shown) {
  const GDBVectorUpgradeHooks& hooks = GDBGetVectorUpgradeHooks();
  if (!hooks.LacksNodeLayer || !hooks.BuildNodeLayer) return;
  int built = 0, failed = 0;
  for (int s : Segments(fp, 116, 0)) {
    if (!hooks.LacksNodeLayer(fp, s)) continue;
    int ok = 0;
    if (IMPTrapHere([&] { ok = hooks.BuildNodeLayer(fp, s); }) && ok)
      ++built;
    else
      ++failed;
  }
  if (built + failed == 0) return;
  GDBSync(fp);
  std::string first = built == 0   ? NLSLookup("@CreatedNoNodeLayers:Created no topological node layers")
                      : built == 1 ? NLSLookup("@CreatedOneNodeLayer:Created one topological node layer")
                                   : MkName(NLSLookup("@CreatedNodeLayers:Created %d topological node layers"), built);
  std::string second = failed == 0 ? ""
                       : failed == 1
                           ? NLSLookup("@OneNodeLayerError: and one topological node layer with errors")
                           : MkName(NLSLookup("@NodeLayerErrors: and %d topological node layers with errors"), failed);
  std::string third = HeapText(HSPrintf(NLSLookup("@NodeSourceLayer: in %s."), shown.c_str())).get();
  Inform(first + second + third);
}

bool IsMode(const char* mode) { return mode && (strcasecmp(mode, "r") == 0 || strcasecmp(mode, "r+") == 0); }

// The opening itself, inside the caller's trap; *retry receives an
// expanded name to open instead.
FILE* OpenDataSet(const char* path, const char* mode, std::string* retry) {
  LoadOnce();
  if (!IsMode(mode)) IMPErrChar(187, IMP_ERROR, "access", mode ? mode : "");
  std::string shown = GDBMaskPassword(path);

  ProbePtr probe(GDBTestInfoMarshal(path, nullptr));
  HeapText name(GDBDataSetName(path, probe.get()));

  if (FILE* shared = FindShared(name.get(), mode)) {
    DebugOver(2, "<GDBOpen(%s,%s) ... use existing open file.>\n", shown.c_str(), mode);
    fpReference(shared);
    return shared;
  }

  FILE* fp = nullptr;
  // A driver that knew the file by its probe and still refused it with
  // error 177 said why; that says more than "unrecognised format".
  std::string refusal;
  for (int n = 0; n < GDB_MAX_FORMATS && !fp; ++n) {
    GDBInfo_s* record = GDBGetFormatInfo(n);
    if (!record || !record->Open) continue;
    if (record->Test && !record->Test(probe.get())) continue;
    DebugOver(1, "  %sOpen(%s,%s)\n", record->ShortName, shown.c_str(), mode);
    // The driver's errors are its own: they end only this attempt.
    IMPTrapHere([&] { fp = record->Open(path, mode); });
    if (fp) break;
    int number = imp_errno;
    int kind = imp_errtype;
    if (number == 177 && record->Test && refusal.empty() && imp_errstring) refusal = imp_errstring;
    if (number == 0 || number == 177 || !record->Test) continue;
    std::string text = imp_errstring ? imp_errstring : "";
    if (kind != IMP_WARNING && kind != IMP_INFO) probe.reset();
    IMPReportError(number, kind, text.c_str(), 1);
  }
  probe.reset();

  if (!fp) {
    if (!DKCheck(path)) {
      std::string expanded = IMPMunge("%s", path);
      if (expanded != path && GDBTestOpen(expanded.c_str()) > 0) {
        *retry = expanded;
        return nullptr;
      }
    }
    Debug("  GDBOpen(%s,%s) failed.\n ", shown.c_str(), mode);
    if (!refusal.empty()) IMPReportError(177, IMP_ERROR, refusal.c_str(), 1);
    if (Exists(path))
      IMPError(177, IMP_ERROR,
               NLSLookup("@FailedToOpen_FLN_UnrecognisedFormat:Failed to open requested file (%s),\n"
                         "unrecognised format.\n"),
               shown.c_str());
    IMPError(3, IMP_ERROR,
             NLSLookup("@FailedToOpen_FLN_DoesntExist:Failed to open requested file (%s),\nfile does not exist.\n"),
             shown.c_str());
  }

  GDBCloseOnFailure guard;
  guard.fp = fp;
  GDBAdoptHandle(fp);
  CreateTileLayers(fp);
  if (fpTestFlag(fp, FPF_WRITE)) {
    ConvertChildLists(fp, shown);
    if (fp2type(fp) == GDB_FORMAT_NATIVE) BuildMissingNodeLayers(fp, shown);
  }
  // A native file's topologies are stored as layers that name each other;
  // unlinked, their areas assemble no polygons and edits would go to the
  // arcs alone.
  if (fp2type(fp) == GDB_FORMAT_NATIVE) GDBLinkFileTopologies(fp);
  guard.fp = nullptr;
  return fp;
}

void ReadHeader(GDBTestInfo* probe, FILE* fp) {
  probe->kind = GDB_PROBE_FILE;
  probe->fp = fp;
  probe->header = static_cast<char*>(std::calloc(GDB_PROBE_HEADER_SIZE + 1, 1));
  probe->headerLength = static_cast<int32_t>(DKRead(fp, probe->header, 0, GDB_PROBE_HEADER_SIZE));
}

// ---- open requests ------------------------------------------------------------

// A probe record kept for the rest of an open request, with the path
// stat that tells which file, and which state of it, it describes.
struct HeldProbe {
  struct stat status;
  std::vector<char> header;  // GDB_PROBE_HEADER_SIZE + 1 bytes
  int32_t headerLength;
  FILE* fp;
  bool current;  // false once the file has changed
};

int gRequestDepth = 0;
std::vector<HeldProbe> gHeldProbes;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Written to, truncated or replaced since the record was made: any of
// these changes what a driver's probe would see.
bool SameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && SameTime(a.st_mtim, b.st_mtim) &&
         SameTime(a.st_ctim, b.st_ctim);
}

void CloseHeld(const HeldProbe& held) {
  IMPFatalScope cleared;
  DKClose(held.fp);
}

// The kept record of the file in its present state, or null.
const HeldProbe* HeldFor(const struct stat& status) {
  for (HeldProbe& h : gHeldProbes) {
    if (!h.current || h.status.st_dev != status.st_dev || h.status.st_ino != status.st_ino) continue;
    if (SameState(h.status, status)) return &h;
    // Copies handed out before may still name its handle, so it stays
    // open until the request ends.
    h.current = false;
  }
  return nullptr;
}

void FillFromHeld(GDBTestInfo* probe, const HeldProbe& held) {
  probe->kind = GDB_PROBE_FILE;
  probe->fp = held.fp;
  probe->header = static_cast<char*>(std::malloc(held.header.size()));
  std::memcpy(probe->header, held.header.data(), held.header.size());
  probe->headerLength = held.headerLength;
}

// The record's handle passes to the request, which closes it at its end.
void Hold(GDBTestInfo* probe, const struct stat& status) {
  HeldProbe held;
  held.status = status;
  held.header.assign(probe->header, probe->header + GDB_PROBE_HEADER_SIZE + 1);
  held.headerLength = probe->headerLength;
  held.fp = probe->fp;
  held.current = true;
  gHeldProbes.push_back(std::move(held));
  probe->openedHere = 0;
}

// ---- GDBTestOpen's memory -------------------------------------------------------

char* gLastPath = nullptr;
int gLastAnswer = -1;

void ForgetLastPath() {
  std::free(gLastPath);
  gLastPath = nullptr;
}

void Remember(const char* path, int answer) {
  if (!gLastPath) IMPAtExit(ForgetLastPath);
  char* copy = _HString(path);
  std::free(gLastPath);
  gLastPath = copy;
  gLastAnswer = answer == 180 ? -1 : answer;
}

// ---- file masks -------------------------------------------------------------------

std::string Format(const char* format, const char* a, const char* b, const char* c) {
  HeapText text(HSPrintf(format, a, b, c));
  return text ? text.get() : "";
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < text.size()) {
    size_t bar = text.find('|', start);
    if (bar == std::string::npos) bar = text.size();
    if (bar > start) parts.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return parts;
}

std::string MaskHead(int allFiles, const char* extra) {
  std::string head;
  if (allFiles) {
    HeapText all(HSPrintf("%s (*.*) *.*|", NLSLookup("@AllFiles:All Files")));
    head = all.get();
  }
  if (extra) head += extra;
  return head;
}

bool CreatesKind(const GDBCaps_t& caps, int kind) {
  switch (kind) {
    case 1:
      return caps.CreatesTopoLines != 0;
    case 2:
      return caps.CreatesTopoPolygons != 0;
    case 3:
      return caps.CreatesKind3 != 0;
    case 4:
      return caps.CreatesWholePolygons != 0;
    case 5:
      return caps.CreatesPoints != 0;
    case 6:
      return caps.CreatesLines != 0;
    default:
      return true;
  }
}

bool NativeFirst(const std::string& a, const std::string& b) {
  bool na = strncasecmp(a.c_str(), "ZYQDSK", 6) == 0;
  bool nb = strncasecmp(b.c_str(), "ZYQDSK", 6) == 0;
  if (na != nb) return na;
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

enum : int {
  kVector = GDB_SEG_VECTOR,
  kTable = GDB_SEG_VECTOR | (1 << 16),
  kTopoKind = GDB_SEG_VECTOR | (32 << 16),
  kAnyGeometry = GDB_SEG_VECTOR | (62 << 16),
  kKind64 = GDB_SEG_VECTOR | (64 << 16)
};

}  // namespace

GDBTestInfo* GDBTestInfoMarshal(const char* path, FILE* fp) {
  auto* probe = static_cast<GDBTestInfo*>(std::calloc(1, sizeof(GDBTestInfo)));
  probe->path = path;
  if (!fp) {
    struct stat st;
    if (!path || !DKStat(path, &st)) {
      probe->kind = GDB_PROBE_MISSING;
      return probe;
    }
    if (S_ISDIR(st.st_mode)) {
      probe->kind = GDB_PROBE_DIRECTORY;
      return probe;
    }
    if (gRequestDepth > 0) {
      if (const HeldProbe* held = HeldFor(st)) {
        FillFromHeld(probe, *held);
        return probe;
      }
    }
    fp = IMPWithoutFatal([&] { return DKOpen(path, 0, "r"); });
    if (!fp) {
      probe->kind = GDB_PROBE_UNREADABLE;
      return probe;
    }
    probe->openedHere = 1;
    ReadHeader(probe, fp);
    if (gRequestDepth > 0) Hold(probe, st);
    return probe;
  }
  ReadHeader(probe, fp);
  return probe;
}

GDBOpenRequest::GDBOpenRequest() { ++gRequestDepth; }

GDBOpenRequest::~GDBOpenRequest() {
  if (--gRequestDepth > 0) return;
  std::vector<HeldProbe> held;
  held.swap(gHeldProbes);
  for (const HeldProbe& h : held) CloseHeld(h);
}

void GDBTestInfoDestroy(GDBTestInfo* probe) {
  if (!probe) return;
  std::free(probe->header);
  if (probe->openedHere && probe->fp) {
    IMPFatalScope cleared;
    DKClose(probe->fp);
  }
  std::free(probe);
}

FILE* GDBOpen(const char* path, const char* mode) {
  if (!path) path = "";
  FILE* fp = nullptr;
  std::string retry;
  if (!IMPTrap([&] { fp = OpenDataSet(path, mode, &retry); })) return nullptr;
  if (!retry.empty()) {
    Debug("<GDBOpen(%s) -> Use munged name:%s>\n", GDBMaskPassword(path).c_str(),
          GDBMaskPassword(retry.c_str()).c_str());
    return GDBOpen(retry.c_str(), mode);
  }
  return fp;
}

int GDBTestOpen(const char* path) {
  if (!path) return 0;
  if (gLastPath && std::strcmp(gLastPath, path) == 0 && gLastAnswer >= 1) return gLastAnswer;
  int answer = 0;
  // The fallback open below probes the path again.
  GDBOpenRequest request;
  // Armed here even inside the caller's trap: a probe that knows the file
  // and refuses it with an error gives the answer 0, it never unwinds
  // through the question.
  int ok = IMPTrapHere([&] {
    LoadOnce();
    ProbePtr probe(GDBTestInfoMarshal(path, nullptr));
    for (int n = 0; n < GDB_MAX_FORMATS; ++n) {
      GDBInfo_s* record = GDBGetFormatInfo(n);
      if (!record || !record->Test || !record->Test(probe.get())) continue;
      answer = n;
      if (n != 0) break;
    }
    probe.reset();
    if (answer == 0) {
      FILE* fp = IMPWithoutFatal([&] { return GDBOpen(path, "r"); });
      if (fp) {
        answer = fp2type(fp);
        GDBCloseHandle(fp);
      }
    }
  });
  if (!ok) answer = 0;
  Remember(path, answer);
  return answer;
}

void GDBNoteRefusal(int format, const char* reason) {
  if (gRefusal.format || format <= 0) return;
  gRefusal.format = format;
  gRefusal.reason = reason ? reason : "";
}

int GDBTestRefusal(const char* path, char** reason) {
  if (reason) *reason = nullptr;
  if (!path) return 0;
  int format = 0;
  gRefusal = Refusal{};
  GDBOpenRequest request;
  const int ran = IMPTrapHere([&] {
    LoadOnce();
    ProbePtr probe(GDBTestInfoMarshal(path, nullptr));
    for (format = 0; format < GDB_MAX_FORMATS; ++format) {
      GDBInfo_s* record = GDBGetFormatInfo(format);
      if (record && record->Test && record->Test(probe.get())) break;
    }
  });
  Refusal noted = gRefusal;
  gRefusal = Refusal{};
  // A probe that accepts the file refuses nothing; one that raised error
  // 177 stopped the walk at its own number.
  if (ran && format < GDB_MAX_FORMATS) return 0;
  if (!ran && (imp_errno != 177 || format <= 0 || format >= GDB_MAX_FORMATS)) return 0;
  if (!ran) noted = Refusal{format, imp_errstring ? imp_errstring : ""};
  if (!noted.format) return 0;
  if (reason) *reason = _HString(noted.reason.c_str());
  return noted.format;
}

char* GDBDataSetName(const char* path, const GDBTestInfo* probe) {
  char* name = nullptr;
  // A probe that refuses the file by an error accepts nothing: the name is
  // the path's own.
  IMPTrapHere([&] {
    for (int n = 0; n < GDB_MAX_FORMATS; ++n) {
      GDBInfo_s* record = GDBGetFormatInfo(n);
      if (!record || !record->Open || !record->Test || !record->Test(probe)) continue;
      if (record->DataSetName) name = record->DataSetName(path);
      break;
    }
  });
  return name ? name : _HString(path ? path : "");
}

FILE* GDBReopen(FILE* fp) {
  FILE* result = nullptr;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBHandleInfo(fp, 29);
        if (!info) IMPErrChar(29, IMP_ERROR, "fp", GDBMaskPassword(fp2filename(fp)).c_str());
        if (info->Reopen) {
          result = info->Reopen(fp);
          return;
        }
        if (!info->Open) IMPErrChar(338, IMP_ERROR, "GDBReopen", GDBMaskPassword(fp2filename(fp)).c_str());
        std::string name = fp2filename(fp);
        result = info->Open(name.c_str(), "r+");
      }))
    return nullptr;
  return result;
}

namespace {

// The record of the format that would open the path, asked quietly.
GDBInfo_s* FormatOfPath(const char* path) {
  int format = IMPWithoutFatal([&] { return GDBTestOpen(path); });
  imp_errno = 0;
  return format == 0 ? nullptr : GDBGetFormatInfo(format);
}

}  // namespace

StringList GDBListNames(const char* path, int kind) {
  GDBInfo_s* info = FormatOfPath(path);
  return info && info->ListNames ? info->ListNames(path, kind) : nullptr;
}

StringList GDBListFieldNames(const char* path) {
  GDBInfo_s* info = FormatOfPath(path);
  return info && info->ListFieldNames ? info->ListFieldNames(path) : nullptr;
}

int GDBFilename2Format(const char* name) {
  if (!name) return -1;
  const char* dot = std::strrchr(name, '.');
  if (!dot) return -1;
  const char* extension = dot + 1;
  for (int n = 0; n < GDB_MAX_FORMATS; ++n) {
    GDBInfo_s* record = GDBGetFormatInfo(n);
    if (!record) continue;
    const char* own = record->Extension[0] ? record->Extension : record->ShortName;
    if (strcasecmp(own, extension) == 0) return n;
  }
  return -1;
}

int GDBIsSegmentTypeValid(int format, int layerType, int forCreation) {
  if (format < 0 || format >= GDB_MAX_FORMATS) return 0;
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  if (!info) return 0;
  const GDBCaps_t& caps = info->Caps;
  bool vector = layerType == kVector || layerType == kTable || layerType == kTopoKind || layerType == kAnyGeometry ||
                layerType == kKind64;
  if (forCreation) {
    if (!info->Create) return 0;
    if (layerType == 2 && caps.NoImageCreate) return 0;
    if (layerType == 3 &&
        (caps.NoImageCreate || caps.MaxChannels == -1 || caps.MaxChannels == 1 || caps.MaxChannels == 2))
      return 0;
    if (vector && !info->SetShape) return 0;
  }
  bool tableFormat = caps.HasGeometry == 0 && caps.HasAttributes == 1;
  switch (layerType) {
    case 2:
    case 3:
      return info->ByteChanIO || info->IntChanIO || info->RealChanIO;
    case 101:
      return info->BitmapIO != nullptr;
    case kVector:
      return info->GetShape != nullptr;
    case kTable:
      if (format == 29) return 0;
      return format == 3 || format == 73 || tableFormat;
    case kKind64:
      return format == 3 || format == 73 || tableFormat;
    case kTopoKind:
      return format == 3;
    case kAnyGeometry:
      return caps.HasGeometry != 0;
    default:
      return 1;
  }
}

namespace {
// The extension a format's entries show: its own, else its short code.
std::string MaskExtension(const GDBInfo_s* info) {
  char extension[8];
  std::snprintf(extension, sizeof extension, "%s", info->Extension[0] ? info->Extension : info->ShortName);
  LCaseString(extension);
  return extension;
}
}  // namespace

char* GDBFormatMaskEntry(int format) {
  const GDBInfo_s* info = format >= 0 && format < GDB_MAX_FORMATS ? GDBGetFormatInfo(format) : nullptr;
  if (!info) return nullptr;
  return _HString(
      Format("%s (.%-3s)", info->Description ? info->Description : "", MaskExtension(info).c_str(), "").c_str());
}

char* GDBListFileMask(int layerType, int forCreation, int allFiles, const char* extra, int structureKind) {
  std::string head = MaskHead(allFiles, extra);
  std::string text = head;
  for (int n = 0; n < GDB_MAX_FORMATS; ++n) {
    const GDBInfo_s* info = GDBGetFormatInfo(n);
    if (!info || info->Caps.NoFileMask) continue;
    if (!CreatesKind(info->Caps, structureKind)) continue;
    if (!GDBIsSegmentTypeValid(n, layerType, forCreation)) continue;
    const HeapText entry(GDBFormatMaskEntry(n));
    text += Format("%s *.%-3s|", entry.get(), MaskExtension(info).c_str(), "");
  }
  if (!text.empty()) text.pop_back();
  if (text.size() <= head.size()) return _HString(text.c_str());
  std::vector<std::string> entries = Split(text.substr(head.size()));
  std::stable_sort(entries.begin(), entries.end(), NativeFirst);
  std::string result = head;
  for (const std::string& e : entries) result += e + "|";
  return _HString(result.c_str());
}

char* GDBMultiListFileMask(const int* layerTypes, int count, int forCreation, int allFiles, const char* extra,
                           int structureKind) {
  std::string head = MaskHead(allFiles, extra);
  std::vector<std::string> inHead = Split(head);
  std::vector<std::string> common;
  for (int i = 0; i < count; ++i) {
    HeapText mask(GDBListFileMask(layerTypes[i], forCreation, 0, nullptr, structureKind));
    std::vector<std::string> entries = Split(mask ? mask.get() : "");
    entries.erase(std::remove_if(
                      entries.begin(), entries.end(),
                      [&](const std::string& e) { return std::find(inHead.begin(), inHead.end(), e) != inHead.end(); }),
                  entries.end());
    if (i == 0) {
      common = entries;
    } else {
      common.erase(std::remove_if(common.begin(), common.end(),
                                  [&](const std::string& e) {
                                    return std::find(entries.begin(), entries.end(), e) == entries.end();
                                  }),
                   common.end());
    }
  }
  std::sort(common.begin(), common.end());
  common.erase(std::unique(common.begin(), common.end()), common.end());
  std::string result = head;
  for (const std::string& e : common) {
    if (!result.empty() && result.back() != '|') result += '|';
    result += e;
  }
  return _HString(result.c_str());
}

std::string GDBMaskPassword(const char* name) {
  if (!name) return "";
  std::string text = name;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if ((text[i] != 'p' && text[i] != 'P') || text[i + 1] != '=') continue;
    if (i > 0 && text[i - 1] != ' ' && text[i - 1] != '\t' && text[i - 1] != ':') continue;
    size_t end = text.find_first_of(" \t", i + 2);
    if (end == std::string::npos) end = text.size();
    text.replace(i + 2, end - (i + 2), "****");
    i += 5;
  }
  return text;
}

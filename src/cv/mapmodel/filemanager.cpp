// The file manager's ids and look-ups, the opening of files by name, search path or file selector, the
// creating of new and temporary files, the releasing and closing of entries, and its private temp directory.
#include "cv/mapmodel/filemanager.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/cipher.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rstdriver.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"

namespace {

// A data access error: something exists at the path but no driver opens it.
constexpr int kNotRecognised = 177;

// Deleter for unique_ptr, so that a probe is given back on each early return of the look-ups and
// diagnoses.
struct GDBTestInfoOwner {
  void operator()(GDBTestInfo* probe) const { GDBTestInfoDestroy(probe); }
};

int IsProjectPath(const char* path) { return strstr(path, ".gpr") || strstr(path, ".GPR"); }

// Null until FMSetRawFileDefiner sets it; while it is null OpenForDisplay only warns about an
// unknown format and does not offer the raw definition.
FMRawFileDefiner gRawFileDefiner = nullptr;

// The data layer's reason as a person reads it: without the runtime's
// report marks ("ERROR:", "ERROR  [task    ]:", "Warning:") and without the
// numbered text of the error from the parameter file.
std::string ReasonOf(const char* text) {
  std::string reason;
  const char* line = text ? text : "";
  while (*line) {
    const char* end = strchr(line, '\n');
    std::string piece(line, end ? static_cast<size_t>(end - line) : strlen(line));
    line = end ? end + 1 : line + piece.size();
    // The marks with a colon stand before those without, because the loop stops at the first
    // match: "ERROR" tried first would leave the colon of "ERROR:" in the text.
    for (const char* mark : {"ERROR:", "ERROR", "Warning:", "Warning"}) {
      if (piece.compare(0, strlen(mark), mark) != 0) continue;
      piece.erase(0, strlen(mark));
      // The task's column of a parameter error.
      const size_t close = piece.find("]:");
      // Only a bracket that opens the rest of the line counts as the task column. "ERROR  [task
      // ]: No such field" has lost its mark here, and cutting through "]:" leaves " No such
      // field", which is trimmed below.
      if (piece.find_first_not_of(' ') != std::string::npos && piece[piece.find_first_not_of(' ')] == '[' &&
          close != std::string::npos)
        piece.erase(0, close + 2);
      break;
    }
    const size_t first = piece.find_first_not_of(' ');
    piece = first == std::string::npos ? "" : piece.substr(first, piece.find_last_not_of(' ') - first + 1);
    // Matches an E, three digits and " ... ", as in "E177 ... some text". The size test comes
    // first, so the nine characters looked at are there.
    const bool numbered = piece.size() > 8 && piece[0] == 'E' && isdigit(static_cast<unsigned char>(piece[1])) &&
                          isdigit(static_cast<unsigned char>(piece[2])) &&
                          isdigit(static_cast<unsigned char>(piece[3])) && piece.compare(4, 5, " ... ") == 0;
    if (piece.empty() || numbered) continue;
    if (!reason.empty()) reason += "\n";
    reason += piece;
  }
  return reason;
}

int HasDirectoryPart(const char* path) { return strchr(path, '/') || strchr(path, '\\'); }

// The directory of a path as given, "." when it has none.
std::string DirectoryOf(const char* path) {
  // Examples: "maps/a.img" gives "maps", "a.img" gives "." and "/a.img" gives "/", since cutting
  // at a leading slash would leave an empty name.
  const char* slash = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') slash = p;
  if (!slash) return ".";
  if (slash == path) return "/";
  return std::string(path, static_cast<size_t>(slash - path));
}

std::string gPrivateTempDir;

// May run twice, as it is registered with the runtime and with atexit; clearing the name makes the
// second run do nothing. The error_code form of remove_all reports a failed removal there instead
// of throwing during exit.
void RemovePrivateTempDir() {
  if (gPrivateTempDir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(gPrivateTempDir, ignored);
  gPrivateTempDir.clear();
}

// Create function for the class registry: it hands out the manager the owner holds, under the
// given name, rather than making a second one. Without an owner of class TYRNFMOwner there is
// none.
TYRNObject* CreateFileManager(TYRNObject* parent, const char* name, PTNSubTree*) {
  if (!parent || !parent->Verify("TYRNFMOwner")) return nullptr;
  FMFileManager* manager = static_cast<TYRNFMOwner*>(parent)->GetFileManager();
  if (manager) manager->SetName(name, nullptr);
  return manager;
}

}  // namespace

// The directory is made at the first call and shared by the later ones. The pointer returned lies
// in gPrivateTempDir and holds only until the clean-up clears it. After a failure nothing is kept,
// so the next call tries again.
const char* FMPrivateTempDir() {
  if (!gPrivateTempDir.empty()) return gPrivateTempDir.c_str();
  const char* base = IMPGetTempDir();
  if (!base) return nullptr;
  std::string pattern = base;
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += "zyqfm-XXXXXX";
  // mkdtemp makes the directory readable and writable by this user only,
  // so a name reserved in it cannot be taken or linked by anyone else.
  if (!mkdtemp(&pattern[0])) return nullptr;
  gPrivateTempDir = pattern;
  // Removed with the runtime's clean-up, and also when the process ends
  // without going through it.
  if (!IMPRegisteredForExit(RemovePrivateTempDir)) IMPAtExit(RemovePrivateTempDir);
  std::atexit(RemovePrivateTempDir);
  return gPrivateTempDir.c_str();
}

// The owner is not passed on as the parent object; the two are tied through SetFileManager
// instead. The formats are registered here, ahead of the first open or create made through this
// manager.
FMFileManager::FMFileManager(TYRNObject* ownerOf, const char* name) : TYRNObject(nullptr, name) {
  mcRegisterTYRNClass("FMFileManager", "TYRNObject", CreateFileManager);
  FMRegisterEntryClasses();
  if (ownerOf && ownerOf->Verify("TYRNFMOwner")) {
    owner = static_cast<TYRNFMOwner*>(ownerOf);
    owner->SetFileManager(this);
  }
  ALLRegister();
  VectorRegister();
  GDBRSTRegister();
  MRYRegister();
  nextFileId = 0;
  ::Debug("FMFileManager constructor called.\n");
}

FMFileManager::~FMFileManager() { ::Debug("~FMFileManager() destructor called\n"); }

void FMFileManager::DestroyRespond() {
  owner = nullptr;
  TYRNObject::DestroyRespond();
  GDBCloseJoinFiles(nullptr);
}

// Takes the first child until none is left, since the list shrinks with each DestroyNow. The use
// count is set to zero first because the entries go whatever uses they still have. This way round
// RemoveEntry sends no removal events.
void FMFileManager::DestroyChildren() {
  while (GetChildCount() > 0) {
    TYRNObject* child = GetChild(0);
    if (FMGDBFile* entry = GetEntryAt(0)) entry->SetUseCount(0);
    child->DestroyNow();
  }
}

int FMFileManager::Serialize(PTNSubTree* instanceInfo) const {
  if (!instanceInfo) return 0;
  instanceInfo->AddChild(new PTNInteger("FileCount", GetChildCount()));
  return 1;
}

// ------------------------------------------------------------------- ids

int FMFileManager::AllocateFileId(int requested) {
  // With nextFileId at 0, a request for 5 gets 5 and moves nextFileId to 6; the next call with -1
  // gets 6, and a second request for 5 while that entry lives gets 7. A free lower id is granted
  // without moving nextFileId back, so numbers handed out automatically do not collide with
  // requested ones.
  if (requested == -1 || FindById(requested)) return nextFileId++;
  if (requested + 1 > nextFileId) nextFileId = requested + 1;
  return requested;
}

// -------------------------------------------------------------- look-ups

// Every child is an entry; the cast (rather than a registry look-up) keeps
// a walk over thousands of entries cheap.
FMGDBFile* FMFileManager::GetEntryAt(int n) const {
  if (n < 0 || n >= GetChildCount()) return nullptr;
  return dynamic_cast<FMGDBFile*>(GetChild(n));
}

// The id -1 stands for no file, which lets callers pass on a failed open unchecked. The accessors
// below rely on it and answer null, 0 or -1 for an id that has no entry.
FMGDBFile* FMFileManager::FindById(int id) const {
  if (id == -1) return nullptr;
  for (int i = 0; i < GetChildCount(); ++i) {
    FMGDBFile* entry = GetEntryAt(i);
    if (entry && entry->GetFileId() == id) return entry;
  }
  return nullptr;
}

// The path is first reduced to the name of its data set, so that entry and request are compared on
// equal terms. Finding an entry does not add a use; a caller that keeps it has to do so.
FMGDBFile* FMFileManager::FindByName(const char* path) const {
  if (!path || !*path) return nullptr;
  std::unique_ptr<GDBTestInfo, GDBTestInfoOwner> probe(GDBTestInfoMarshal(path, nullptr));
  HeapText dataSet(GDBDataSetName(path, probe.get()));
  if (!dataSet) return nullptr;
  // Files are the same data set when they are the same file on disk: two
  // names that differ only in case are two files here, and one file
  // reached through "./", ".." or a link is one.
  const FMFileIdentity wanted = FMFileIdentity::Of(dataSet.get());
  for (int i = 0; i < GetChildCount(); ++i) {
    FMGDBFile* entry = GetEntryAt(i);
    if (!entry) continue;
    const FMFileIdentity& held = entry->GetIdentity();
    // Names are compared only when neither side has a valid identity. As soon as one has, an equal
    // name alone does not make a match. The entry's path is looked up on disk again only after the
    // stored identities agree, which spares the other entries that access.
    if (wanted.valid || held.valid) {
      // An entry whose file was deleted or replaced since keeps the old
      // inode, which the system may already have given to another file.
      if (wanted.SameAs(held) && (!entry->GetPath() || FMFileIdentity::Of(entry->GetPath()).SameAs(held))) return entry;
    } else if (entry->GetPath() && !strcasecmp(entry->GetPath(), dataSet.get())) {
      return entry;
    }
  }
  return nullptr;
}

int FMFileManager::FindFileIdByName(const char* path) const {
  FMGDBFile* entry = FindByName(path);
  return entry ? entry->GetFileId() : -1;
}

FMGDBFile* FMFileManager::FindByHandle(FILE* handle) const {
  if (!handle) return nullptr;
  for (int i = 0; i < GetChildCount(); ++i) {
    FMGDBFile* entry = GetEntryAt(i);
    if (entry && entry->GetGDBFile() == handle) return entry;
  }
  return nullptr;
}

// A handle without an entry is opened again by its name, for writing when the handle itself is
// writable. The entry may then hold a handle other than the one passed in. Only this second way
// adds a use.
int FMFileManager::GetFileIdOfHandle(FILE* handle) {
  FMGDBFile* entry = FindByHandle(handle);
  if (entry) return entry->GetFileId();
  if (!handle) return -1;
  return OpenFile(fp2filename(handle), fpTestFlag(handle, FPF_WRITE) ? "r+" : "r");
}

int FMFileManager::GetFileIdAt(int n) const {
  FMGDBFile* entry = GetEntryAt(n);
  return entry ? entry->GetFileId() : -1;
}

FILE* FMFileManager::GetFileHandle(int id) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetGDBFile() : nullptr;
}

TYRNFile* FMFileManager::GetTYRNFile(int id) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetTYRNFile() : nullptr;
}

const char* FMFileManager::GetFileName(int id) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetPath() : nullptr;
}

char* FMFileManager::GetDisplayName(int id) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetDisplayName() : nullptr;
}

const char* FMFileManager::GetFileDescription(int id) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetDescription() : nullptr;
}

int FMFileManager::GetOpenMode(int id) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetAccessMode() : 0;
}

XOMArray* FMFileManager::GetLayers(int id, int kind) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetLayerInfos(kind) : nullptr;
}

FMLayerInfo* FMFileManager::FindLayer(int id, int kind, int number) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->FindLayerInfo(kind, number) : nullptr;
}

GDBLayer_t* FMFileManager::GetGDBLayer(int id, int layer) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetGDBLayer(layer) : nullptr;
}

ARTStyleList_t* FMFileManager::GetRepTable(int id, int layer) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetRepTable(layer) : nullptr;
}

int FMFileManager::SetRepTable(int id, int layer, ARTStyleList_t* table) {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->SetRepTable(layer, table) : 0;
}

int FMFileManager::IsHidden(int id) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->IsHidden() : 0;
}

// The number is the entry's use count, raised by each open through OpenOrCreateEntry and lowered
// by ReleaseEntry. It does not tell how many layers the file contains; GetLayers lists those.
int FMFileManager::GetLayerCount(int id) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->GetUseCount() : 0;
}

int FMFileManager::IsUserVisible(int id) const {
  FMGDBFile* entry = FindById(id);
  return entry ? entry->IsUserVisible() : 0;
}

FMGDBFile* FMFileManager::SetUserVisible(int id, int flag) {
  FMGDBFile* entry = FindById(id);
  if (entry) entry->SetUserVisible(flag);
  return entry;
}

int FMFileManager::SetFileName(int id, const char* newName) {
  FMGDBFile* entry = FindById(id);
  if (!entry || !newName) return 0;
  entry->SetPath(newName);
  return 1;
}

// --------------------------------------------------------------- opening

int FMFileManager::OpenOrCreateEntry(const char* path, const char* mode, int requestedId, int hidden) {
  // Only "r" and "r+" are accepted, in either case of the letter; anything else fails before the
  // disk is touched.
  if (!mode || !path || !*path || (strcasecmp(mode, "r+") && strcasecmp(mode, "r"))) return -1;
  // The look-up, the test and the open read the file's header once.
  GDBOpenRequest request;
  // An entry already open is shared as it stands: the mode, the requested id and the hidden flag
  // count only for a new entry.
  if (FMGDBFile* existing = FindByName(path)) {
    existing->AddUse();
    return existing->GetFileId();
  }
  // Holds the reason of the latest failed open for OpenForDisplay to show. It stays empty when no
  // driver knows the file, as that return comes before an entry exists.
  lastOpenFailure.clear();
  if (!GDBTestOpen(path)) return -1;
  const int id = AllocateFileId(requestedId);
  auto* entry = new FMGDBFile(this, id, path, mode, hidden);
  // The entry opens its file while it is constructed, so a missing TYRNFile is the sign of
  // failure. The reason has to be copied out before DestroyNow takes the entry away. The id drawn
  // for it is not given back.
  if (!entry->GetTYRNFile()) {
    lastOpenFailure = entry->GetOpenFailure();
    entry->DestroyNow();
    return -1;
  }
  // The use is added before the event goes out, so listeners meet an entry that is already in use.
  entry->AddUse();
  SendEvent(new FMFileAddedEvent(entry));
  return id;
}

int FMFileManager::OpenFile(const char* path, const char* mode) { return OpenOrCreateEntry(path, mode, -1, 0); }

int FMFileManager::OpenHiddenFile(const char* path, const char* mode) {
  // The last argument reaches only a new entry. The SetHidden call below also covers a file that
  // was open before, and does nothing when the open failed and the id is -1.
  const int id = OpenOrCreateEntry(path, mode, -1, 1);
  // Hidden only keeps the entry out of lists and the project file; it
  // never makes a user's file temporary.
  if (FMGDBFile* entry = FindById(id)) entry->SetHidden(1);
  return id;
}

int FMFileManager::OpenFileRelative(const char* path, const char* mode) {
  // A bare name is joined to the working directory and compared as text with the open entries: in
  // /data, "a.img" is looked for as "/data/a.img". A path with a slash or backslash goes straight
  // to the general open.
  if (path && *path && !HasDirectoryPart(path)) {
    const std::string full = std::string(IMPGetCWD()) + "/" + path;
    for (int i = 0; i < GetChildCount(); ++i) {
      FMGDBFile* entry = GetEntryAt(i);
      if (entry && entry->GetPath() && !strcasecmp(entry->GetPath(), full.c_str())) return entry->GetFileId();
    }
  }
  return OpenOrCreateEntry(path, mode, -1, 0);
}

int FMFileManager::OpenFromSearchPath(const char* path, const char* mode, const char* searchList) {
  if (!path || !searchList) return -1;
  // Only the file name of the path is used; its directory is dropped, because the keys of the
  // search list decide where to look.
  const std::string wanted = IMPExtractFilenameRef(path, IMP_PATH_PARSE);
  std::string keys = searchList;
  size_t start = 0;
  // For "etc|qkstyles" the keys are cut at 0 to 3 and 4 to 12; start then becomes 13, past the
  // length of 12, and the loop ends. Setting end to the length for the last key is what makes this
  // work without a closing bar.
  while (start <= keys.size()) {
    size_t end = keys.find('|', start);
    if (end == std::string::npos) end = keys.size();
    const std::string key = keys.substr(start, end - start);
    start = end + 1;
    // The quick-style directory is not part of the application yet: that
    // key finds nothing until it is.
    if (key.empty() || !strcasecmp(key.c_str(), "qkstyles")) continue;
    HeapText candidate(IMPFindFile(key.c_str(), wanted.c_str()));
    if (!candidate) continue;
    // A found file whose name differs by more than case is passed over. The first one that fits
    // decides: if it does not open, the remaining keys are not tried.
    if (strcasecmp(IMPExtractFilenameRef(candidate.get(), IMP_PATH_PARSE), wanted.c_str())) continue;
    return OpenFile(candidate.get(), mode);
  }
  return -1;
}

int FMFileManager::OpenStyleFile(const char* path, const char* mode) {
  return OpenFromSearchPath(path, mode, "etc|qkstyles");
}

// Shares an open entry or opens the file for update, and on failure works out the one message that
// fits. The tests run from the most certain cause to the least: missing, known to a driver,
// directory, unreadable, empty, directory not writable, and last an unknown format that may be
// defined as raw. Each refusal returns -1.
int FMFileManager::OpenForDisplay(const char* path) {
  if (!path || !*path) return -1;
  GDBOpenRequest request;
  if (FMGDBFile* existing = FindByName(path)) {
    existing->AddUse();
    return existing->GetFileId();
  }
  const int id = OpenFile(path, "r+");
  // The handle is tested rather than the id, which covers both a failed open and an entry without
  // an open file.
  if (GetFileHandle(id)) return id;
  // What lies at the path: one look tells a folder, a file that cannot be
  // read and an empty one apart.
  std::unique_ptr<GDBTestInfo, GDBTestInfoOwner> probe(GDBTestInfoMarshal(path, nullptr));
  // Kind and emptiness are copied out because the probe is released before the messages, which may
  // wait for the user.
  const int kind = probe->kind;
  const int empty = kind == GDB_PROBE_FILE && probe->headerLength == 0;
  probe.reset();
  if (kind == GDB_PROBE_MISSING) {
    PopupWarningF("@SRA-NoSuchFile:File `%s' does not exist.\n", path);
    return -1;
  }
  // No message for a project file: OpenForDisplayOrProject takes the -1 and opens it as a project.
  // A project path that does not exist has already been reported above.
  if (IsProjectPath(path)) return -1;
  // A driver that knows the file, by a probe that accepts it or one that
  // refuses a variant it does not read, says why it is not shown: the one
  // box names the file, its kind and that reason.
  const int format = GDBTestOpen(path);
  char* refused = nullptr;
  // The refusal is asked for only when no driver accepts the file. Its text is handed to a
  // HeapText at once, so that each return below frees it.
  const int known = format ? format : GDBTestRefusal(path, &refused);
  HeapText refusal(refused);
  if (known) {
    const GDBInfo_s* info = IMPWithoutFatal([&] { return GDBGetFormatInfo(known); });
    // When a driver accepts the file, the OpenFile call above has failed later on and left its
    // reason in lastOpenFailure; otherwise the refusing driver's text is used.
    const std::string reason = ReasonOf(format ? lastOpenFailure.c_str() : refusal.get());
    PopupWarningF("@SRA-CorruptFile:'%s' of type %s (%s) is unreadable and cannot open.\n%s\n", path,
                  info ? info->ShortName : "", info && info->Description ? info->Description : "", reason.c_str());
    return -1;
  }
  if (kind == GDB_PROBE_DIRECTORY) {
    PopupWarningF("@SRA-IsDirectory:`%s' is a directory, not a file: name a file in it.\n", path);
    return -1;
  }
  if (kind == GDB_PROBE_UNREADABLE) {
    PopupWarningF("@SRA-CannotRead:File `%s' cannot be read: you have no permission to read it.\n", path);
    return -1;
  }
  if (empty) {
    PopupWarningF("@SRA-EmptyFile:File `%s' is empty: it holds nothing to show.\n", path);
    return -1;
  }
  // The raw definition is written beside the file, so there is no point in offering it where
  // nothing can be written.
  if (!IMPIsDirectoryWritable(DirectoryOf(path).c_str())) {
    PopupWarningF(
        "@SRA-cannotcreateaux:Can not open file '%s' \nCan not define as RAW since directory is not writable.", path);
    return -1;
  }
  // The user learns that no reader knows the file, and may define it as
  // raw imagery instead: an image opened by mistake does not bring up the
  // definition unasked.
  const HeapText unknown(HSPrintf(
      NLSLookup("@FailedToOpen_FLN_UnrecognisedFormat:Failed to open requested file (%s),\nunrecognised format.\n"),
      path));
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!gRawFileDefiner || !display) {
    PopupWarningF("%s", unknown.get());
    return -1;
  }
  const HeapText question(HSPrintf("%s%s", unknown.get(), NLSLookup("@DefineAsRaw:Define it as raw imagery?")));
  // Only the first answer, Yes, goes on to the definition; any other result leaves the file
  // unopened.
  if (display->PopupDialog(2, "@@Question", question.get(), "@@Yes|@@No", 2) != 1) return -1;
  FILE* raw = gRawFileDefiner(path);
  if (!raw) return -1;
  // The definition written beside the file opens it as the project's
  // entry; the handle of the definition is then no longer needed.
  const int defined = GetFileIdOfHandle(raw);
  // If the entry has taken over this very handle, closing it would leave the entry with a closed
  // file. If no entry came about, GetFileHandle gives null, which differs from raw, and the handle
  // is closed here too.
  if (GetFileHandle(defined) != raw) IMPWithoutFatal([&] { return RawClose(raw); });
  return defined;
}

// An entry that is already open comes back with its use count unchanged, while a file opened here
// has had a use added.
FMGDBFile* FMFileManager::FindOrOpenForDisplay(const char* path) {
  if (!path) return nullptr;
  if (FMGDBFile* entry = FindByName(path)) return entry;
  const int id = OpenForDisplay(path);
  return id >= 0 ? FindById(id) : nullptr;
}

// Only a file entry yields an id. A project opened through the action still returns -1, since it
// has no entry of its own, so -1 does not by itself mean that nothing was opened.
int FMFileManager::OpenForDisplayOrProject(const char* path) {
  const int id = OpenForDisplay(path);
  if (id != -1) return id;
  if (!path || !DKCheck(path) || !IsProjectPath(path)) return -1;
  // A file with a project-like name that a driver accepts is left alone, unless the last error
  // says that the format was not recognised.
  if (IMPErrno() != kNotRecognised && GDBTestOpen(path)) return -1;
  TYRNAction* action = FindAction("OpenProject");
  if (!action) return -1;
  VORNNode* argument = NewStringValue(path);
  // Both nodes are freed here: the action's result, which is not needed, and the argument, once
  // the call is over.
  FreeValueNode(action->Invoke(nullptr, 1, &argument));
  FreeValueNode(argument);
  return -1;
}

// ------------------------------------------------------- file selector

namespace {

// The one selector of the process and who asked for it.
struct SelectorState {
  SelectFilePanel* panel = nullptr;
  TYRNObject* target = nullptr;
  // A flag next to the pointer, because a null target is a valid request without a target and must
  // stay distinct from a target that has been destroyed.
  int targetGone = 0;
  FMFileManager::SelectCallback callback = nullptr;
};
SelectorState gSelector;
FMSourceChosenHook gSourceChosenHook = nullptr;

// The file selection dialog keeps no report of skipped files yet.
const char* PendingSelectionReport() { return nullptr; }

// Registered on the requesting object with the panel as its target. The comparison ignores a
// notice that belongs to an earlier selector, whose requester may go while a newer panel is open.
void SelectorTargetGoneCB(XOMEvent* event) {
  if (event->GetTarget() == gSelector.panel) gSelector.targetGone = 1;
}

// A request made without a target counts as alive, so its callback is still called, with null.
int SelectorTargetAlive() { return !gSelector.target || !gSelector.targetGone; }

void SelectorAcceptedCB(XOMEvent* event) {
  auto* manager = static_cast<FMFileManager*>(event->GetTarget());
  auto* panel = static_cast<SelectFilePanel*>(event->GetSource());
  const char* path = panel->GetChosenFile();
  // Worked out before the file is opened; afterwards FindByName would find the new entry and the
  // hook could not be told that the file was new.
  const int unknown = path && !manager->FindByName(path);
  const int id = path ? manager->OpenForDisplay(path) : -1;
  if (gSelector.callback && SelectorTargetAlive()) gSelector.callback(gSelector.target, id);
  // Cleared so that SelectorPoppedDownCB does not answer the same request again with -1.
  gSelector.callback = nullptr;
  // The target is tested again because the callback just called may have destroyed it.
  if (id != -1 && gSourceChosenHook && SelectorTargetAlive() && gSelector.target &&
      gSelector.target->IsA("AddLayerSelectSourcePanel"))
    gSourceChosenHook(gSelector.target, id, unknown);
}

void SelectorPoppedDownCB(XOMEvent* event) {
  auto* panel = static_cast<SelectFilePanel*>(event->GetSource());
  if (panel == gSelector.panel) gSelector.panel = nullptr;
  // Reached with a callback still set only when no file was accepted, and then answers -1. The
  // callback is taken out of the shared state before the call, so one that opens a new selector
  // does not lose the callback it has just stored.
  FMFileManager::SelectCallback callback = gSelector.callback;
  gSelector.callback = nullptr;
  if (callback && SelectorTargetAlive()) callback(gSelector.target, -1);
  panel->DestroyNow();
}

}  // namespace

int FMFileManager::SelectAndOpenFile(TYRNObject* target, SelectCallback callback) {
  HeapText masks(GDBListFileMask(2, 0, 1, nullptr, 0));
  // There is one selector at a time. The pointer is cleared before the former panel is destroyed,
  // so SelectorTargetGoneCB no longer takes that panel for the current one.
  if (gSelector.panel) {
    SelectFilePanel* former = gSelector.panel;
    gSelector.panel = nullptr;
    former->DestroyNow();
  }
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  auto* panel = new SelectFilePanel(display, "@FMFileManager_SelectFileT:Select Lanthry File",
                                    "Vezide_Rozezi|File_Open_Add", masks.get(), nullptr, nullptr, 128, 1, 1);
  masks.reset();
  if (const char* report = PendingSelectionReport()) PostMessageText(report);
  panel->AddCallback(PANTerminateEvent::Code, SelectorAcceptedCB, EvNormal, this, nullptr);
  panel->AddCallback(WUXPopdownEvent::Code, SelectorPoppedDownCB, EvLow, this, nullptr);
  // The shared state has to be complete before Popup, since the callbacks read the panel, target
  // and callback from it.
  gSelector.panel = panel;
  gSelector.target = target;
  gSelector.targetGone = 0;
  gSelector.callback = callback;
  if (target) target->AddCallback(WObjectDestroyEvent::Code, SelectorTargetGoneCB, EvImmediate, panel, nullptr);
  panel->Popup();
  return panel->GetSelector() ? 1 : 0;
}

// The former definer is returned so that a caller can put it back; null turns the raw offer off.
FMRawFileDefiner FMSetRawFileDefiner(FMRawFileDefiner definer) {
  FMRawFileDefiner former = gRawFileDefiner;
  gRawFileDefiner = definer;
  return former;
}

FMSourceChosenHook FMSetSourceChosenHook(FMSourceChosenHook hook) {
  FMSourceChosenHook former = gSourceChosenHook;
  gSourceChosenHook = hook;
  return former;
}

// -------------------------------------------------------------- creating

int FMFileManager::CreateFileEntry(int format, const char* path, int pixels, int lines, int channels, int dataType,
                                   const char* options, int hidden) {
  // The id is drawn before the file is made, so a failed creation leaves a gap in the numbers,
  // which does no harm to the look-ups.
  const int id = AllocateFileId(-1);
  FILE* handle = IMPWithoutFatal([&] {
    // Starts as null, so a creation broken off by a trapped error comes back as a null handle
    // instead of an undefined one.
    FILE* made = nullptr;
    IMPTrapCallBody([&] { made = GDBCreate(format, path, pixels, lines, channels, dataType, options); });
    return made;
  });
  if (!handle) return -1;
  auto* entry = new FMGDBFile(this, fp2TYRNFile(handle), id, hidden);
  if (!entry->GetTYRNFile()) {
    entry->DestroyNow();
    return -1;
  }
  entry->AddUse();
  SendEvent(new FMFileAddedEvent(entry));
  return id;
}

int FMFileManager::CreateFile(int format, const char* path, int pixels, int lines, int channels, int dataType,
                              const char* options) {
  return CreateFileEntry(format, path, pixels, lines, channels, dataType, options, 0);
}

// The file is created hidden in the private directory and marked for deletion when it closes.
// Without that directory nothing is made and the result is -1.
int FMFileManager::CreateTempFile(int format, int pixels, int lines, int channels, int dataType, const char* options) {
  const char* directory = FMPrivateTempDir();
  if (!directory) return -1;
  const GDBInfo_s* info = IMPWithoutFatal([&] { return GDBGetFormatInfo(format); });
  std::string extension = "zyq";
  // A format's own extension is taken when it has one. An empty extension gives way to the short
  // name, while a single space, or a format without info, keeps "zyq".
  if (info && info->Extension[0] && strcmp(info->Extension, " ") != 0)
    extension = info->Extension;
  else if (info && !info->Extension[0] && info->ShortName[0])
    extension = info->ShortName;
  // The runtime reserves the name by making an empty file; creators refuse
  // an existing path, and nobody else can enter this directory, so the
  // reservation is dropped before creating.
  const std::string path = IMPRelTempNameExt(directory, extension.c_str());
  DKDelete(path.c_str());
  const int id = CreateFileEntry(format, path.c_str(), pixels, lines, channels, dataType, options, 1);
  if (FMGDBFile* entry = FindById(id)) entry->SetDeletedAtClose(1);
  return id;
}

GDBLayer_t* FMFileManager::CreateTempVectorLayer(const char* name, const char* description, const char* options,
                                                 int* outId, int pixels, int lines) {
  const int id = CreateTempFile(GDB_FORMAT_NATIVE, pixels, lines, 0, 1, "");
  // Set before the checks, so the caller learns the id even when the layer cannot be made. The
  // file then stays open and has to be closed through that id.
  if (outId) *outId = id;
  FILE* handle = GetFileHandle(id);
  if (!handle) return nullptr;
  return IMPWithoutFatal([&] {
    GDBLayer_t* layer = nullptr;
    IMPTrapCallBody([&] { layer = GDBCreateLayer(handle, name, description, options); });
    return layer;
  });
}

int FMFileManager::EnsureTempRSTFile(FMTempRSTHolder* holder) {
  if (!holder) return -1;
  // The holder keeps the id, so the file and its layer are made once and later calls reuse them.
  // If only the layer fails, the file is kept and tempRSTLayer stays as it was.
  if (holder->tempRSTFileId == -1) {
    const int id = CreateTempFile(GDB_FORMAT_RST, 512, 512, 0, 1, "");
    if (id == -1) return -1;
    holder->tempRSTFileId = id;
    FILE* handle = GetFileHandle(id);
    GDBLayer_t* layer = IMPWithoutFatal([&] {
      GDBLayer_t* made = nullptr;
      IMPTrapCallBody([&] { made = GDBCreateLayer(handle, "TempRST", "TempRST", ""); });
      return made;
    });
    if (layer) holder->tempRSTLayer = layer->nSegment;
  }
  // Done at each call, not just after creation. An id whose entry is gone or no longer hidden
  // counts as not hidden, and the refresh is skipped.
  if (IsHidden(holder->tempRSTFileId)) holder->RefreshTempRST(0, 0);
  return holder->tempRSTFileId;
}

void AddSpecialFields(GDBLayer_t* layer) {
  if (!layer) return;
  GDBAddField(layer, "Angle", GDB_FIELD_DOUBLE, nullptr);
  GDBAddField(layer, "REPCode", GDB_FIELD_STRING, nullptr);
  GDBAddField(layer, "TextString", GDB_FIELD_STRING, nullptr);
  GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  GDBAddField(layer, "GroupId", GDB_FIELD_INTEGER, nullptr);
  // Comes after the last field has been added, so that it takes in all five.
  GDBReInitSpecialFields(layer);
}

// --------------------------------------------------------------- closing

int FMFileManager::ReleaseEntry(FMGDBFile* entry, int force) {
  if (!entry) return 0;
  // With three uses, a plain release leaves two and returns 0; with force the loop below drops the
  // rest, the entry is removed and the result is 1. So 1 means that the entry has gone, not merely
  // that a use was released.
  entry->ReleaseUse();
  while (force && entry->GetUseCount() > 0) entry->ReleaseUse();
  if (entry->GetUseCount() > 0) return 0;
  RemoveEntry(entry);
  return 1;
}

int FMFileManager::CloseFile(int id, int force) {
  if (id == -1) return 0;
  return ReleaseEntry(FindById(id), force);
}

int FMFileManager::CloseHandle(FILE* handle, int force) { return ReleaseEntry(FindByHandle(handle), force); }

void FMFileManager::RemoveEntry(FMGDBFile* entry) {
  // An entry of another manager or one still in use is left alone, so the uses must be released
  // first, as ReleaseEntry does.
  if (!entry || entry->GetParent() != this || entry->GetUseCount() != 0) return;
  SetModifiedAndNotify(owner, 1);
  // Both notices go out before Destroy, while listeners can still read the entry. Listeners on the
  // manager and on the file itself each get an event object of their own.
  SendEvent(new FMFileRemovedEvent(entry));
  if (TYRNFile* file = entry->GetTYRNFile()) file->SendEvent(new FMFileRemovedEvent(entry));
  entry->Destroy();
}

// The coverage driver through the arc program: finding and running arc, the shapefile the coverage is exported to and
// its layers mirrored, the copy without the topology fields that goes back on close, and registration.
#include "base/gdbfrmts/aic/aic.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/pattern.h"
#include "base/low/process.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/arcinfoprj.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "platform/process/process.h"

namespace {

// Works on a coverage through the external arc program, which turns it into a temporary shapefile
// and back. Opening runs the export, opens the shapefile and makes one mirror layer for each of
// its layers; a mirror's pDriverData points to the layer it stands for, and the shape slots pass
// their calls on to it. Slots that change shapes, fields or layers set modified. On close a
// modified shapefile is copied without its topology fields and imported, after the old coverage
// has been killed. Open files share the gFiles list, and temporary files sit in a folder that
// Release removes.
struct AICFileInfo {
  AICFileInfo* next = nullptr;
  FILE* handle = nullptr;
  // Owned. CloseCoverage clears it before closing, so that Release does not close it a second
  // time.
  FILE* shapefile = nullptr;
  // The mirrors belong to this record; the layers they point to belong to the shapefile.
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  // Decides whether closing runs arc at all.
  int modified = 0;
  // The coverage does not exist on disk yet, so there is nothing to kill before the import.
  int created = 0;
  // Makes CloseCoverage write prj.adf after the import.
  int writeProjection = 0;
  ProjInfo_t projection = {};
  std::string coverage;
  std::string folder;  // the private folder of the temporary shapefiles
  // The .shp name; Release deletes it together with the files that share its stem.
  std::string shapefileName;
};

AICFileInfo* gFiles = nullptr;
// Shared by all open files of the process. Names use its last two digits.
int gCounter = 0;

// Promote brings the record to the head of the list, so the head is the one wanted. Null for a
// null or unknown handle.
AICFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }
// The shapefile layer behind a mirror.
GDBLayer_t* Source(const GDBLayer_t* layer) { return static_cast<GDBLayer_t*>(layer->pDriverData); }
AICFileInfo* OwnerOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }

bool IsRegular(const std::string& path) {
  struct stat s;
  return !path.empty() && stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// AICRunArc cuts the path at its last separator, so a trailing one would leave an empty coverage
// name.
std::string Trimmed(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

// A temporary shapefile name in the file's private folder, unique in the
// process.
std::string TempShapefile(AICFileInfo* f, char kind) {
  char name[64];
  // Process 1234 asking for its seventh name with kind 'p' gets p0123407.shp. The remainders keep
  // the stem at eight characters.
  std::snprintf(name, sizeof name, "%c%05d%02d.shp", kind, IMPGetPID() % 100000, ++gCounter % 100);
  return f->folder + "/" + name;
}

// Makes a new folder that only this user can enter, so the temporary names in it cannot meet those
// of other files.
void MakeFolder(AICFileInfo* f) {
  const char* temp = IMPGetTempDir();
  std::string pattern = std::string(temp ? temp : "/tmp/");
  if (pattern.back() != '/') pattern += '/';
  pattern += "aicXXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
  // terminator.
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  if (!mkdtemp(text.data())) IMPErrChar(3, IMP_ERROR, "folder", pattern.c_str());
  // Stored only after the folder exists; Release takes an empty name to mean there is none to
  // remove.
  f->folder = text.data();
}

// Gives the mirror the name, flags, fields and shape count of its source. The shapes themselves
// stay in the source.
void Mirror(GDBLayer_t* source, GDBLayer_t* mirror) {
  mirror->pDriverData = source;
  std::free(mirror->pszName);
  std::free(mirror->pszDescription);
  mirror->pszName = _HString(source->pszName ? source->pszName : "");
  mirror->pszDescription = _HString(source->pszDescription ? source->pszDescription : "");
  mirror->nFlags = source->nFlags;
  for (int i = 0; i < source->nFields; ++i) {
    const GDBDefn& d = source->pasFieldDefn[i];
    GDBDefineNewField(mirror, d.pszName, d.pszDescription, d.nType, &d.uDefault, d.pszFormat);
  }
  _GDBSetNumShapes(mirror, GDBGetNumShapes(source));
}

// Frees what the record owns, after a normal close as well as after an open that failed halfway;
// each step therefore allows for parts never made.
void Release(AICFileInfo* f) {
  for (int i = 0; i < f->layerCount; ++i) {
    // Cleared first, because the source layer is the shapefile's to free.
    f->layers[i]->pDriverData = nullptr;
    GDBLayerFree(f->layers[i]);
  }
  std::free(f->layers);
  f->layers = nullptr;
  f->layerCount = 0;
  // Still open only when CloseCoverage did not get to it. It must be closed before its files are
  // deleted.
  if (f->shapefile) IMPTrapHere([&] { GDBClose(f->shapefile); });
  f->shapefile = nullptr;
  if (!f->shapefileName.empty()) AICDeleteFiles(f->shapefileName.c_str());
  // rmdir removes only an empty folder, so the files have to go first.
  if (!f->folder.empty()) rmdir(f->folder.c_str());
}

[[noreturn]] void NoArc(const char* key) {
  IMPError(11, IMP_ERROR, "%s", NLSLookup(key));
  // Keeps the promise of [[noreturn]] in case IMPError comes back, as it may when errors are not
  // fatal.
  std::abort();
}

const char* const kNoArcOpen =
    "@Name_EXP_ReferNotFoundPathOperationalArcInfoRequired:The name `%s' appears to\nrefer to an Arc/Info coverage, "
    "but the `arc' executable\nwasn't found anywhere in $ARCHOME/programs, or any\ndirectories in the path.  An "
    "operational Arc/Info system\nis required for accessing Arc/Info coverages.\n";

// Exports the coverage and opens the result. The order matters: the folder before the name, the
// name before the export, and the export finished before the shapefile is opened.
FILE* OpenCoverage(const char* path, const char* mode) {
  const std::string coverage = Trimmed(path ? path : "");
  GDBTestInfo* probe = GDBTestInfoMarshal(coverage.c_str(), nullptr);
  const int mine = AICTestOpen(probe);
  // Both answers are taken from the probe before it is destroyed, since the errors below leave the
  // function.
  const bool directory = probe && probe->kind == GDB_PROBE_DIRECTORY;
  GDBTestInfoDestroy(probe);
  if (!mine) {
    // AICTestOpen says no both for a missing arc and for a folder that is no coverage; this tells
    // the two apart for the message.
    if (directory && AICFindArc().empty()) IMPError(11, IMP_ERROR, NLSLookup(kNoArcOpen), coverage.c_str());
    IMPError(19, IMP_ERROR,
             NLSLookup("@EXP_NotRecongnisedAsArcInfoConerage:`%s' not recognised as an Arc/Info Coverage.\n"),
             coverage.c_str());
  }
  // Until Keep is called, an error runs Release, which also removes the folder and the exported
  // files.
  FpRecordUnwind<AICFileInfo> unwind(&gFiles, coverage.c_str(), AIC_FORMAT, true, Release);
  AICFileInfo* f = unwind.record();
  fpSETflag(f->handle, FPF_WRITE);
  f->coverage = coverage;
  Geosys2ProjInfo(&f->projection, "METER", 0, 0, 1, 1);
  MakeFolder(f);
  f->shapefileName = TempShapefile(f, 'p');
  AICRunArc(coverage.c_str(), f->shapefileName.c_str(), "export");
  // Changes go to the shapefile whatever the coverage was opened for: the
  // coverage itself changes only on close.
  (void)mode;
  f->shapefile = GDBOpen(f->shapefileName.c_str(), "r+");
  if (!f->shapefile) IMPError(IMPErrno() ? IMPErrno() : 19, IMP_ERROR, "%s", IMPErrString());
  // The handle gets a raw definition of its own, because Close ends it through the raw engine.
  if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  // Walks the shapefile's vector segments; each new mirror lands at the end, so the order of the
  // layers is kept.
  for (int s = GDBSegNext(f->shapefile, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(f->shapefile, GDB_SEG_VECTOR, s))
    if (GDBLayer_t* source = GDBGetLayer(f->shapefile, s))
      Mirror(source, GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount));
  // The projection is read from the coverage itself; without prj.adf the default set above stays.
  const std::string prj = coverage + "/prj.adf";
  if (DKCheck(prj.c_str())) {
    StringList lines = TextFileToStringList(prj.c_str());
    ReadArcInfoProjectionFile(lines, &f->projection);
    DestroyStringList(lines);
  }
  return unwind.Keep();
}

FILE* CreateCoverage(const char* path) {
  // Asked at the start, so a missing program shows now and not on close, when the user's data
  // would be waiting for the import.
  if (AICFindArc().empty())
    NoArc(
        "@ArcExeNotFound:The `arc' executable wasn't found anywhere in $ARCHOME/programs, or any\ndirectories in "
        "the path.  An operational Arc/Info system\nis required for accessing Arc/Info coverages.\n");
  const std::string coverage = Trimmed(path ? path : "");
  struct stat status;
  // Anything by that name counts, whether file, folder or coverage. The coverage itself first
  // appears on disk when Close runs the import.
  if (stat(coverage.c_str(), &status) == 0)
    IMPError(2, IMP_ERROR,
             NLSLookup("@FileDirectoryOrCoverageExistsWithName_EXP_:A file, directory, or coverage already exists "
                       "with the\nname `%s'.\n"),
             coverage.c_str());
  FpRecordUnwind<AICFileInfo> unwind(&gFiles, coverage.c_str(), AIC_FORMAT, true, Release);
  AICFileInfo* f = unwind.record();
  fpSETflag(f->handle, FPF_WRITE);
  f->coverage = coverage;
  // All three are set at once, so a new coverage is imported with its projection on close, without
  // a kill.
  f->modified = f->created = f->writeProjection = 1;
  Geosys2ProjInfo(&f->projection, "METER", 0, 0, 1, 1);
  MakeFolder(f);
  f->shapefileName = TempShapefile(f, 'c');
  f->shapefile = GDBCreate(SHP_FORMAT, f->shapefileName.c_str(), 512, 512, 0, 1, "ARC");
  if (!f->shapefile) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  return unwind.Keep();
}

// Copies the shapefile for the import: its shapes as they are, its table
// without the fields the export added.
void CopyShapefile(const std::string& from, const std::string& to) {
  // Both names come from TempShapefile and end in ".shp", so cutting four characters leaves the
  // stem.
  const std::string a = from.substr(0, from.size() - 4), b = to.substr(0, to.size() - 4);
  // The geometry is copied byte for byte; just the table has to be rebuilt.
  for (const char* ext : {".shp", ".shx"})
    if (!DKCopy((a + ext).c_str(), (b + ext).c_str())) IMPErrChar(3, IMP_ERROR, "file", (b + ext).c_str());
  FILE* source = GDBOpen((a + ".dbf").c_str(), "r");
  if (!source) IMPError(IMPErrno() ? IMPErrno() : 19, IMP_ERROR, "%s", IMPErrString());
  // Closes a table on each way out, errors included. Locals go in reverse order, so the target is
  // closed before the source.
  struct Closer {
    FILE* fp;
    ~Closer() {
      if (fp) IMPTrapHere([&] { GDBClose(fp); });
    }
  } sourceCloser{source}, targetCloser{nullptr};
  GDBLayer_t* in = GDBGetLayer(source, 1);
  FILE* target = GDBCreate(DBF_FORMAT, (b + ".dbf").c_str(), 512, 512, 0, 1, "");
  if (!target) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  targetCloser.fp = target;
  GDBLayer_t* out = GDBCreateLayer(target, in ? in->pszName : "", in ? in->pszDescription : "", "");
  if (!in || !out) return;
  for (int i = 0; i < in->nFields; ++i) {
    const GDBDefn& d = in->pasFieldDefn[i];
    bool dropped = false;
    // Compared in any case. A table with FNODE_, LENGTH and NAME keeps NAME alone.
    for (const char* name : {"FNODE_", "TNODE_", "LPOLY_", "RPOLY_", "LENGTH"})
      dropped = dropped || strcasecmp(d.pszName, name) == 0;
    if (!dropped) GDBAddField(out, d.pszName, d.nType, nullptr, d.pszFormat);
  }
  // Made after the last field is added, since it relates the two finished field lists.
  int* mapping = GDBGetLayerStructureMapping(in, out);
  for (int id = GDBGetFirst(in); id != -1; id = GDBGetNext(in, id)) {
    GDBShape* shape = GDBGetShape(in, id);
    if (!shape) continue;
    // Brings the shape into the target's field layout, which is why it is later freed with the
    // target layer.
    GDBRemapRecord(in, out, mapping, shape);
    // Created under the id it had, so the rows still match the shapes in the copied .shp.
    GDBCreateShape(out, id);
    GDBSetShape(out, id, shape);
    GDBShapeFree(out, shape);
  }
  std::free(mapping);
}

// Puts the changes back into the coverage. An error here is held by Close until everything has
// been released.
void CloseCoverage(AICFileInfo* f) {
  if (f->layerCount > 0) GDBFlushCache(f->layers[0]);
  FILE* shapefile = f->shapefile;
  // Cleared before the close: if GDBClose raises an error, Release will not try the same handle
  // again.
  f->shapefile = nullptr;
  if (shapefile) GDBClose(shapefile);
  // Nothing changed, so the coverage is left alone and arc is not run.
  if (!f->modified) return;
  const std::string copy = TempShapefile(f, 'r');
  // The destructor deletes the copy however this function ends, including a copy that was only
  // half made.
  struct Copy {
    std::string name;
    ~Copy() { AICDeleteFiles(name.c_str()); }
  } made{copy};
  // Needs the shapefile closed, as it copies the files from disk. It also comes before the kill,
  // so a failed copy leaves the old coverage in place.
  CopyShapefile(f->shapefileName, copy);
  // The import writes a coverage of the same name, so the old one has to go first.
  if (!f->created) AICRunArc(f->coverage.c_str(), copy.c_str(), "kill");
  AICRunArc(f->coverage.c_str(), copy.c_str(), "import");
  // Comes after the import, which is what creates the folder of a new coverage.
  if (f->writeProjection) {
    StringList lines = WriteArcInfoProjectionFile(&f->projection);
    StringListToFile(lines, (f->coverage + "/prj.adf").c_str());
    DestroyStringList(lines);
  }
}

// ---- slots ----

FILE* Open(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenCoverage(path, mode); })) return nullptr;
  return fp;
}

// The size and type arguments have no meaning for a coverage and are ignored.
FILE* Create(const char* path, int, int, int, int, const char*) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateCoverage(path); })) return nullptr;
  return fp;
}

int Close(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    AICFileInfo* f = Find(fp);
    if (!f) IMPErrChar(23, IMP_ERROR, "fp", "Invalid file pointer.\n");
    UnlinkRecord(&gFiles, f);
    // Holds an error from the write-back so that the release below still runs in full.
    IMPFirstFailure first;
    first.Run([&] { CloseCoverage(f); });
    Release(f);
    IMPTrapHere([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    delete f;
    fpDealloc(fp);
    // Raised last, when nothing is left to free. The outer trap catches it and the result stays
    // -1.
    first.Raise();
    result = 0;
  });
  return result;
}

// Brings the temporary shapefile up to date; the coverage itself changes on close. Gives -1 for an
// unknown handle.
int Sync(FILE* fp) {
  AICFileInfo* f = Find(fp);
  if (!f || !f->shapefile) return -1;
  GDBSync(f->shapefile);
  return 0;
}

GDBLayer_t* CreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  AICFileInfo* f = Find(fp);
  // One layer at most: a file that already has one gets null.
  if (!f || f->layerCount > 0 || !f->shapefile) return nullptr;
  GDBLayer_t* source = GDBCreateLayer(f->shapefile, name, description, "");
  if (!source) return nullptr;
  f->modified = 1;
  // The mirror is added only after the shapefile has accepted the layer, so the two stay paired.
  GDBLayer_t* mirror = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
  Mirror(source, mirror);
  return mirror;
}

// Layers count from 1; other numbers give null.
GDBLayer_t* GetLayer(FILE* fp, int n) {
  AICFileInfo* f = Find(fp);
  return f && n >= 1 && n <= f->layerCount ? f->layers[n - 1] : nullptr;
}

// Vector segments are the layer numbers: 0 or less starts the walk, -1 ends it.
int SegNext(FILE* fp, int type, int previous) {
  AICFileInfo* f = Find(fp);
  if (!f || type != GDB_SEG_VECTOR) return -1;
  if (previous <= 0) return f->layerCount > 0 ? 1 : -1;
  return previous < f->layerCount ? previous + 1 : -1;
}

// Shape ids are those of the shapefile layer, with no translation in between.
int GetNextShapeId(GDBLayer_t* layer, int previous) {
  return OwnerOf(layer) && Source(layer) ? GDBGetNext(Source(layer), previous) : -1;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  return OwnerOf(layer) && Source(layer) ? GDBGetShape(Source(layer), id) : nullptr;
}

int CreateShape(GDBLayer_t* layer, int requested) {
  AICFileInfo* f = OwnerOf(layer);
  if (!f || !Source(layer)) return -1;
  // Set before the change is tried, so even a failed attempt leads to an import on close.
  f->modified = 1;
  GDBFlushCache(Source(layer));
  return GDBCreateShape(Source(layer), requested);
}

int SetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  AICFileInfo* f = OwnerOf(layer);
  if (!f || !Source(layer)) return -1;
  f->modified = 1;
  GDBSetShape(Source(layer), id, shape);
  return id;
}

int AddField(GDBLayer_t* layer, const char* name, int type, const GDBField* value) {
  AICFileInfo* f = OwnerOf(layer);
  if (!f || !Source(layer)) return 0;
  f->modified = 1;
  // GDBAddField answers with an index, where 0 is a good one; the slot has to answer 1 or 0.
  return GDBAddField(Source(layer), name, type, value) >= 0 ? 1 : 0;
}

int ClearLayer(GDBLayer_t* layer) {
  AICFileInfo* f = OwnerOf(layer);
  if (!f || !Source(layer)) return 0;
  f->modified = 1;
  GDBClearLayer(Source(layer));
  // The source has been emptied, so the mirror's own attribute information is dropped as well.
  GDBFreeAttInfo(layer);
  return 1;
}

int GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* record) {
  AICFileInfo* f = OwnerOf(layer);
  if (!f || !record) return 0;
  *record = f->projection;
  // Decodes in the caller's copy; the stored projection keeps its form for writing prj.adf.
  return DecodeGeosys(record->geosys, record->geosys);
}

int SetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* record) {
  AICFileInfo* f = OwnerOf(layer);
  if (!f || !record) return 0;
  f->projection = *record;
  f->writeProjection = 1;
  return 1;
}

}  // namespace

// Looks for the program under ARCHOME first, then along PATH, and returns "" when neither has it.
// Nothing is remembered, so each call follows the environment as it is then.
std::string AICFindArc() {
  if (IMPGetEnv("ARCHOME")) {
    const std::string home = IMPMunge("$(ARCHOME)/programs/arc");
    if (IsRegular(home)) return home;
  }
  const char* path = IMPGetEnv("PATH");
  StringList dirs = path ? TokenizeDelim(path, ":") : nullptr;
  std::string found;
  // The test on found ends the walk at the first match, so earlier folders win. A missing PATH
  // gives a null list and no turns.
  for (StringList d = dirs; d && *d && found.empty(); ++d) {
    // Only absolute folders: a relative one would follow the working
    // directory.
    if (**d != '/') continue;
    const std::string candidate = std::string(*d) + "/arc";
    // A folder named "arc" also passes the X_OK test, hence the check for a regular file.
    if (IsRegular(candidate) && access(candidate.c_str(), X_OK) == 0) found = candidate;
  }
  // Needs the head of the list; d has moved on.
  DestroyStringList(dirs);
  return found;
}

int AICTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_DIRECTORY || !probe->path) return 0;
  // Without the program nothing could be exported, so no folder is claimed.
  if (AICFindArc().empty()) return 0;
  DIR* dir = opendir(probe->path);
  if (!dir) return 0;
  int found = 0;
  // One matching name is enough; the contents are not looked at.
  while (dirent* e = readdir(dir))
    if (IMPRegex("*.adf*", e->d_name, 0)) {
      found = 1;
      break;
    }
  closedir(dir);
  return found;
}

// Runs one arc command on the coverage and waits for it; returning normally means it succeeded.
void AICRunArc(const char* coverage, const char* shapefile, const char* operation) {
  const std::string arc = AICFindArc();
  if (arc.empty())
    NoArc(
        "@ArcExeNotFound:The `arc' executable wasn't found anywhere in $ARCHOME/programs, or any\n"
        "directories in the path.  An operational Arc/Info system\nis required for accessing "
        "Arc/Info coverages.\n");
  const std::string cover = Trimmed(coverage);
  const size_t slash = cover.find_last_of("/\\");
  // "/data/roads" splits into "/data" and "roads", "/roads" into "/" and "roads", and a bare
  // "roads" runs in ".". The program gets just the name and finds it from the parent folder.
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : cover.substr(0, slash);
  const std::string name = slash == std::string::npos ? cover : cover.substr(slash + 1);
  std::vector<std::string> args{arc};
  // Export names the coverage before the shapefile, import after it. Any other word falls through
  // to the kill, which deletes the coverage, so callers must spell the operation exactly.
  if (std::strcmp(operation, "export") == 0)
    args.insert(args.end(), {"arcshape", name, "arcs", shapefile});
  else if (std::strcmp(operation, "import") == 0)
    args.insert(args.end(), {"shapearc", shapefile, name});
  else
    args.insert(args.end(), {"kill", name, "all"});
  // For the log and the error message only; the program gets the separate arguments, so spaces in
  // a path do no harm.
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
  DebugOver(0, "IMPRunTask(%s)\n", line.c_str());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change until the program has been
  // started.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // The program runs in the coverage's folder; this process's own working
  // directory stays as it is.
  const int pid = PLTSpawn(arc.c_str(), argv.data(), parent.c_str(), 0);
  int code = -1;
  // Failing to start, failing to be waited for and a nonzero exit code all count as failure. The
  // order matters, as there is no process to wait for after a failed start.
  if (pid < 0 || !PLTWaitProcess(pid, &code) || code != 0)
    IMPError(11, IMP_ERROR, NLSLookup("@ArcCommand_EXP_Failed:Arc Command `%s' failed.\n"), line.c_str());
}

// Removes a shapefile with its companions and returns how many files went. Files that do not exist
// are passed over.
int AICDeleteFiles(const char* shapefile) {
  std::string base = shapefile ? shapefile : "";
  // The ending is matched in any case: "x/p1.SHP" gives the stem "x/p1". A name without it is used
  // as the stem itself.
  if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".shp") == 0) base.resize(base.size() - 4);
  int count = 0;
  IMPFatalScope notFatal(0);
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
    const std::string file = base + ext;
    // Trapped one by one, so a file that cannot be deleted does not keep the others from being
    // removed.
    if (DKCheck(file.c_str()) && IMPTrapHere([&] { DKDelete(file.c_str()); })) ++count;
  }
  return count;
}

// Returns 1 once the format is registered, and 0 when NO_AIC is set or GDBRegister gives no
// record.
int AICRegister() {
  if (IMPGetEnv("NO_AIC")) return 0;
  DebugOver(0, "<AICRegister>\n");
  GDBInfo_s* info = GDBRegister(AIC_FORMAT);
  if (!info) return 0;
  info->SizeInfo = RawSizeInfo;
  info->Test = AICTestOpen;
  info->Open = Open;
  info->Close = Close;
  info->Create = Create;
  info->Sync = Sync;
  info->CreateLayer = CreateLayer;
  info->GetLayer = GetLayer;
  info->SegNext = SegNext;
  info->ClearLayer = ClearLayer;
  info->GetProjectionInfo = GetProjectionInfo;
  info->SetProjectionInfo = SetProjectionInfo;
  info->GetNextShapeId = GetNextShapeId;
  info->CreateShape = CreateShape;
  info->GetShape = GetShape;
  info->SetShape = SetShape;
  info->AddField = AddField;
  std::strcpy(info->ShortName, "AIC");
  info->Description = "Arc/Info Binary Coverage (via Arc/Info)";
  // The lists count 32-bit words from 1, starting at HasGeometry. Words in neither list are left
  // as GDBRegister set them.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 5, 7, 8, 10, 12, 15, 16, 17, 18, 19, 23}) words[w - 1] = 1;
  for (int w : {6, 9, 14, 20, 22, 27, 28}) words[w - 1] = 0;
  return 1;
}

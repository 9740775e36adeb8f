// Study-area queries: the parameter file's projection, quad unit and universe corners, the base map and access
// names, and windows and class schemes read from the store within one open that nested queries share.
#include "base/gdbfrmts/vembl/studyarea.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/vembl/trnseam.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/pattern.h"
#include "base/low/stringlist.h"
#include "base/low/stringlistbuilder.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Offsets of the fields of curparam.dat that are read.
enum {
  kCornersOffset = 0,
  kProjectionOffset = 32,
  kProjectionSize = 71,
  kQuadUnitOffset = 103,
  kStorageOffset = 132,
  kBasemapOffset = 231,
  kBasemapSize = 9
};
const int kAccessStorage = 1001;
const double kQuadSpace = 32768.0;

// Window records: key, name, then left, top, right, bottom in quad units.
enum { kWindowNameOffset = 3, kWindowCornersOffset = 44, kWindowSize = 60 };
// Class-scheme records: number, title, type word, class count.
enum { kSchemeTitleOffset = 2, kSchemeTypeOffset = 43, kSchemeCountOffset = 45, kSchemeSize = 49 };

// The directory part of a path, "." for a bare name.
std::string DirectoryOf(const char* path) {
  std::string p = path ? path : "";
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string InDirectory(const std::string& directory, const char* name) {
  return directory == "/" ? "/" + std::string(name) : directory + "/" + name;
}

// The parameter file of the path's study area, "" when there is none.
std::string ParameterFile(const char* path, bool upperCaseToo) {
  std::string directory = DirectoryOf(path);
  std::string lower = InDirectory(directory, "curparam.dat");
  if (DKCheck(lower.c_str())) return lower;
  std::string upper = InDirectory(directory, "CURPARAM.DAT");
  if (upperCaseToo && DKCheck(upper.c_str())) return upper;
  return "";
}

struct TransformOwner {
  const TRNSeamHooks* hooks;
  void* transform;
  ~TransformOwner() {
    if (transform) hooks->TRNDeallocate(transform);
  }
};

// Quad (32768, 32768) from the fit of quad (0, 0) -> first corner and
// quad (S, S) -> second corner; false when no fit can be had.
bool FitUniverse(const double* corners, double span, double* x1, double* y1) {
  const TRNSeamHooks* hooks = TRNGetSeamHooks();
  if (!hooks) {
    Debug("VEMBL: no polynomial transformation is installed; the universe extents are left as they were\n");
    return false;
  }
  TransformOwner owner{hooks, hooks->TRNAllocate(-2)};
  if (!owner.transform) return false;
  const double sx[2] = {0.0, span}, sy[2] = {0.0, span};
  const double tx[2] = {corners[0], corners[2]}, ty[2] = {corners[1], corners[3]};
  int order = 1;
  if (!hooks->TRNCalculate(owner.transform, 2, sx, sy, tx, ty, &order)) return false;
  return hooks->TRNTransform(owner.transform, kQuadSpace, kQuadSpace, x1, y1) != 0;
}

// Converts the corners of curparam.dat to map units of the projection.
void CornersToMapUnits(int code, ProjInfo_t* proj, double* corners) {
  if (code == 1) {
    for (int i = 0; i < 4; i++) corners[i] *= 1000.0;
    return;
  }
  if (code == 0 || (code >= 20 && code <= 22)) return;
  ProjInfo_t geographic;
  InitProjInfo(&geographic, 0);
  geographic.flags |= 1;
  char earth[8] = "";
  GetEarthModel(proj->geosys, earth);
  snprintf(geographic.geosys, sizeof geographic.geosys, "LONG/LAT %s", earth);
  geographic.parms[0] = proj->parms[0];
  geographic.parms[1] = proj->parms[1];
  ProjInfo_t target = *proj;
  for (int i = 0; i < 4; i += 2) {
    double x = 0, y = 0;
    // The engine's own complaint (a latitude out of range) is replaced by
    // the one the caller knows.
    int moved = 0;
    if (!IMPTrapHere([&] { moved = GCTPTransform(&geographic, corners[i], corners[i + 1], &target, &x, &y); }) ||
        !moved)
      IMPError(77, IMP_ERROR, "%s", NLSLookup("@CouldNotPerformTransformation:Could not perform transformation "));
    corners[i] = x, corners[i + 1] = y;
  }
}

int ReadStudyAreaProjection(const char* path, ProjInfo_t* proj, double* quadUnit, double* extents,
                            int* internalTables) {
  InitProjInfo(proj, 0);
  proj->flags |= 1;
  std::string file = ParameterFile(path, true);
  if (file.empty()) return 0;
  DKCloser closer(DKOpen(file.c_str(), 0, "r"));
  if (!closer.fp) return 0;
  char text[kProjectionSize + 1] = {};
  if (DKRead(closer.fp, text, kProjectionOffset, kProjectionSize) < kProjectionSize) return 0;
  VEMBLToZYQProjection(text, proj);
  if (quadUnit && DKRead(closer.fp, quadUnit, kQuadUnitOffset, 8) < 8) *quadUnit = 0;
  if (extents) {
    double corners[4];
    if (DKRead(closer.fp, corners, kCornersOffset, sizeof corners) == sizeof corners) {
      int code = -1;
      sscanf(text, "%d", &code);
      double span = 16384.0;
      // A first-corner y of 100 or more in size marks a universe of half
      // the usual span, the true y being 100 nearer zero.
      if (code >= 2 && std::fabs(corners[1]) >= 100.0) {
        corners[1] += corners[1] > 0 ? -100.0 : 100.0;
        span = 8192.0;
      }
      if (corners[0] != corners[2] && corners[1] != corners[3]) {
        CornersToMapUnits(code, proj, corners);
        double x1, y1;
        if (FitUniverse(corners, span, &x1, &y1)) {
          extents[0] = corners[0], extents[1] = corners[1], extents[2] = x1, extents[3] = y1;
        }
      }
    }
  }
  if (internalTables) {
    int32_t storage = 0;
    DKRead(closer.fp, &storage, kStorageOffset, 4);
    *internalTables = storage == kAccessStorage ? 0 : 1;
  }
  return 1;
}

// Whether VEMBLOpenStudyArea opened the store (not so when someone had
// it open already), and how many of its opens are not yet closed: nested
// opens reuse the store and only the outermost close closes it.
bool gOpenedHere = false;
int gOpenDepth = 0;

// Opens the study area for the length of a query and closes it on every
// way out, an unwinding error included.
// The queries only read, so one transaction serves the whole query.
using StudyAreaScope = VEMBLStudyAreaScope;

int32_t Int32At(const char* buffer, int offset) {
  int32_t v;
  memcpy(&v, buffer + offset, 4);
  return v;
}

// A zero-ended text of a record, cut at the record's end.
std::string TextAt(const char* buffer, size_t size, size_t offset) {
  if (offset >= size) return "";
  return std::string(buffer + offset, strnlen(buffer + offset, size - offset));
}

bool FindWindow(const char* key) {
  char wanted[3] = {};
  for (int i = 0; i < 2 && key[i]; i++) wanted[i] = static_cast<char>(tolower(static_cast<unsigned char>(key[i])));
  // "$$" names no window.
  if (!strcmp(wanted, "$$")) return false;
  if (!strcmp(wanted, "99")) strcpy(wanted, "00");
  if (VDBKeyFind(VDB_WINDOW_KEY, wanted) == VDB_OK) return true;
  return VDBKeyFind(VDB_WINDOW_KEY, "00") == VDB_OK;
}

}  // namespace

char* GetVEMBLBasemapName(const char* path) {
  return IMPTrapValue<char*>(nullptr, [&]() -> char* {
    std::string file = ParameterFile(path, false);
    if (file.empty()) return nullptr;
    DKCloser closer(DKOpen(file.c_str(), 0, "r"));
    if (!closer.fp) return nullptr;
    char name[kBasemapSize + 1] = {};
    DKRead(closer.fp, name, kBasemapOffset, kBasemapSize);
    return _HString(name);
  });
}

int GetVEMBLStudyAreaProjection(const char* path, ProjInfo_t* proj, double* quadUnit, double* extents,
                                int* internalTables) {
  if (!proj) return 0;
  return IMPTrapValue(0, [&] { return ReadStudyAreaProjection(path, proj, quadUnit, extents, internalTables); });
}

char* VEMBLGetAccessName(const char* path) {
  return IMPTrapValue<char*>(nullptr, [&]() -> char* {
    std::string directory = DirectoryOf(path);
    std::string own = InDirectory(directory, "vembl.mdb");
    if (DKCheck(own.c_str())) return _HString(own.c_str());
    HeapList names(IMPDirectory(directory.c_str()));
    // The name is kept as listed: on a file system that tells cases apart
    // "Zeta.MDB" is not "Zeta.mdb".
    std::string best, bestName;
    for (char** name = names.get(); name && *name; name++) {
      size_t n = strlen(*name);
      if (n < 4 || !IMPRegex("*.mdb", *name, 0)) continue;
      std::string base(*name, n - 4);
      if (bestName.empty() || strcasecmp(base.c_str(), best.c_str()) < 0) best = base, bestName = *name;
    }
    if (bestName.empty()) return nullptr;
    return _HString(InDirectory(directory, bestName.c_str()).c_str());
  });
}

int VEMBLOpenStudyArea(const char* path) {
  if (VDBIsOpen()) {
    gOpenDepth++;
    return 0;
  }
  std::string directory = DirectoryOf(path);
  int status = VDBOpen(directory.c_str(), "vembl", "o");
  if (status == VDB_UNSUPPORTED) {
    // Said once per file, not at every query that meets it.
    static std::set<std::string> reported;
    if (reported.insert(InDirectory(directory, "vembl.dat")).second)
      IMPError(2, IMP_WARNING, "study-area database format not supported");
  }
  if (status != VDB_OK) return status == VDB_NOFILE ? -1 : 1;
  gOpenedHere = true;
  gOpenDepth = 1;
  return 0;
}

void VEMBLCloseStudyArea() {
  if (gOpenDepth == 0 || --gOpenDepth > 0) return;
  if (gOpenedHere) VDBClose();
  gOpenedHere = false;
}

int RetrieveWindow(const char* path, const char* key, double* first, double* second) {
  if (!key || !first || !second) return 0;
  return IMPTrapValue(0, [&] {
    StudyAreaScope scope(path);
    if (!scope.open || !FindWindow(key)) return 0;
    char record[kWindowSize];
    if (VDBRecRead(record, sizeof record, nullptr) != VDB_OK) return 0;
    ProjInfo_t proj;
    double e[4] = {0, 0, 0, 0};
    if (!ReadStudyAreaProjection(path, &proj, nullptr, e, nullptr)) return 0;
    double dx = e[2] - e[0], dy = e[3] - e[1];
    int32_t left = Int32At(record, kWindowCornersOffset), top = Int32At(record, kWindowCornersOffset + 4);
    int32_t right = Int32At(record, kWindowCornersOffset + 8), bottom = Int32At(record, kWindowCornersOffset + 12);
    first[0] = e[0] + dx * left / kQuadSpace;
    first[1] = e[1] + dy * bottom / kQuadSpace;
    second[0] = e[0] + dx * right / kQuadSpace;
    second[1] = e[1] + dy * top / kQuadSpace;
    return 1;
  });
}

StringList RetrieveAllWindows(const char* path) {
  return IMPTrapValue<StringList>(nullptr, [&]() -> StringList {
    StudyAreaScope scope(path);
    if (!scope.open) return nullptr;
    StringListBuilder keys;
    int listed = 0;
    char record[kWindowSize];
    for (int s = VDBKeyFirst(VDB_WINDOW_KEY); s == VDB_OK; s = VDBKeyNext(VDB_WINDOW_KEY)) {
      if (VDBRecRead(record, sizeof record, nullptr) != VDB_OK) break;
      keys.Add(record, strnlen(record, 3));
      listed++;
    }
    if (!listed) return nullptr;
    return keys.Release();
  });
}

char* RetrieveWindowName(const char* path, const char* key) {
  if (!key) return nullptr;
  return IMPTrapValue<char*>(nullptr, [&]() -> char* {
    StudyAreaScope scope(path);
    if (!scope.open) return nullptr;
    char record[kWindowSize];
    for (int s = VDBKeyFirst(VDB_WINDOW_KEY); s == VDB_OK; s = VDBKeyNext(VDB_WINDOW_KEY)) {
      if (VDBRecRead(record, sizeof record, nullptr) != VDB_OK) break;
      if (!strcasecmp(TextAt(record, 3, 0).c_str(), key))
        return _HString(TextAt(record, kWindowCornersOffset, kWindowNameOffset).c_str());
    }
    return nullptr;
  });
}

int RetrieveClassScheme(const char* path, int scheme, double** values, int* count, char** title) {
  if (!values || !count || !title) return 0;
  *values = nullptr;
  *title = nullptr;
  HeapText titleText;
  std::unique_ptr<double, HeapFree> breaks;
  int n = 0;
  int ok = IMPTrapValue(0, [&] {
    StudyAreaScope scope(path);
    if (!scope.open) return 0;
    int16_t number = static_cast<int16_t>(scheme);
    if (VDBKeyFind(VDB_SCHEME_KEY, &number) != VDB_OK) return 0;
    char record[kSchemeSize];
    if (VDBRecRead(record, sizeof record, nullptr) != VDB_OK) return 0;
    if (VDBSetOwner(VDB_SCHEME_CLASSES_SET) != VDB_OK) return 0;
    titleText.reset(_HString(TextAt(record, kSchemeTypeOffset, kSchemeTitleOffset).c_str()));
    uint16_t type;
    memcpy(&type, record + kSchemeTypeOffset, 2);
    int32_t classes = Int32At(record, kSchemeCountOffset);
    bool equalIntervals = (type & 0x1C0) == 0x80;
    if (!equalIntervals && classes <= 0) return 0;
    // An equal-interval scheme is its start and end value; without both
    // it has no breaks.
    int wanted = equalIntervals ? 2 : classes;
    std::unique_ptr<float[]> members(new float[wanted]);
    int got = 0;
    for (int s = VDBFirstMember(VDB_SCHEME_CLASSES_SET); s == VDB_OK && got < wanted;
         s = VDBNextMember(VDB_SCHEME_CLASSES_SET)) {
      if (VDBRecRead(&members[got], sizeof(float), nullptr) != VDB_OK) return 0;
      got++;
    }
    if (equalIntervals) {
      if (got < 2 || classes < 0) return 0;
      n = classes + 1;
    } else {
      n = classes;
    }
    breaks.reset(static_cast<double*>(calloc(static_cast<size_t>(n), sizeof(double))));
    if (!breaks) return 0;
    for (int i = 0; i < n; i++) {
      if (equalIntervals)
        breaks.get()[i] = members[0] + i * (static_cast<double>(members[1]) - members[0]) / n;
      else if (i < got)
        breaks.get()[i] = members[i];
    }
    return 1;
  });
  if (!ok) return 0;
  *values = breaks.release();
  *count = n;
  *title = titleText.release();
  return 1;
}

void VEMBLMortonDecode(int code, int* x, int* y) {
  uint32_t c = static_cast<uint32_t>(code);
  uint32_t ox = 0, oy = 0;
  for (int k = 0; k < 16; k++) {
    ox |= ((c >> (2 * k)) & 1u) << k;
    oy |= ((c >> (2 * k + 1)) & 1u) << k;
  }
  if (x) *x = static_cast<int>(ox);
  if (y) *y = static_cast<int>(oy);
}

VEMBLStudyAreaScope::VEMBLStudyAreaScope(const char* path) : open(VEMBLOpenStudyArea(path) == 0) {
  if (open) batch = VDBBeginBatch();
}

VEMBLStudyAreaScope::~VEMBLStudyAreaScope() {
  if (!open) return;
  VDBEndBatch(batch);
  VEMBLCloseStudyArea();
}

std::string VEMBLObjectName(const char* path) {
  std::string base = DriverBaseName(path);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return base;
}

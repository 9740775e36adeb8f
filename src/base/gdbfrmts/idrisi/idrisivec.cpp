// The Idrisi vector driver: file names of both generations, the documentation keys and the features of the data
// file, polygons gathered by identifier, the writing of new files and their documentation at close, and the slots.
#include "base/gdbfrmts/idrisi/idrisivec.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/idrisi/idrisi.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {
namespace idrisivector {

constexpr size_t kValueColumn = 14;  // values begin at the 15th character

// One header line of the data file with the coordinate lines after it. Several features may carry
// the same identifier: in a polygon file each is one ring, and DVCGetShape joins them into a
// single shape.
struct Feature {
  double id = 0;
  std::vector<GDBVertex> vertices;
};

// The state of one open file, linked into gFiles. A file opened for reading fills `features` and,
// for polygons, `polygons` once in DVCOpen and serves shapes from memory. A created file leaves
// both empty and writes shapes straight to `handle`. The record owns its layers and its handle,
// and Release gives up both.
struct DVCInfo_t {
  DVCInfo_t* next = nullptr;
  FILE* handle = nullptr;
  bool created = false;
  std::string title, fileType, objectType, refSystem, refUnits;
  std::string refSystemLine;
  float unitDistance = 1;
  ProjInfo_t projection{};
  bool projectionChanged = false;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  std::string docPath, dataPath;
  int idType = GDB_FIELD_INTEGER;
  // Shape ids run from 0 to shapeCount - 1. After reading it counts distinct polygons or features;
  // in a created file it is also the next id that DVCCreateShape hands out.
  int shapeCount = 0;
  std::vector<Feature> features;
  std::vector<double> polygons;  // the first identifier of each polygon, as written
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool extentsStarted = false;
};

DVCInfo_t* gFiles = nullptr;

// The lookup relies on Promote moving the matching record to the head of the list, so that gFiles
// is the answer after a success. A call may therefore reorder the list, but the record pointers
// themselves stay valid.
DVCInfo_t* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }
DVCInfo_t* OwnerOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }
bool IsPolygon(const DVCInfo_t* r) { return strcasecmp(r->objectType.c_str(), "polygon") == 0; }

bool Has(const std::string& text, const char* what) { return strcasestr(text.c_str(), what) != nullptr; }

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The stem (path without its extension) and the extension.
void SplitName(const std::string& path, std::string* stem, std::string* extension) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name: "maps.old/roads" has no extension, and
  // its stem is the whole path.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    *stem = path;
    extension->clear();
    return;
  }
  *stem = path.substr(0, dot);
  *extension = path.substr(dot + 1);
}

// The data and documentation names of a path; false for an extension that
// is none of the eight names as written.
bool OpenNames(const std::string& path, std::string* data, std::string* doc) {
  std::string stem, ext;
  SplitName(path, &stem, &ext);
  // Either file of a pair may be named, and the case of the extension carries over: "roads.VDC"
  // gives the data file "roads.VCT" and the documentation "roads.VDC". A mixed-case extension such
  // as "Vec" matches no row.
  const struct {
    const char *a, *b, *data, *doc;
  } kPairs[] = {{"VEC", "DVC", "VEC", "DVC"},
                {"vec", "dvc", "vec", "dvc"},
                {"VCT", "VDC", "VCT", "VDC"},
                {"vct", "vdc", "vct", "vdc"}};
  for (const auto& p : kPairs)
    if (ext == p.a || ext == p.b) {
      *data = stem + "." + p.data;
      *doc = stem + "." + p.doc;
      return true;
    }
  return false;
}

void CreateNames(const std::string& path, std::string* data, std::string* doc) {
  std::string stem, ext;
  SplitName(path, &stem, &ext);
  // Only these two upper-case spellings give upper-case names; anything else, a missing extension
  // included, gives lower case. "roads.Dvc" becomes "roads.vec" and "roads.dvc".
  const bool upper = ext == "DVC" || ext == "VEC";
  *data = stem + (upper ? ".VEC" : ".vec");
  *doc = stem + (upper ? ".DVC" : ".dvc");
}

// A carriage return separates tokens like a blank does. Left on the last token of a line, it would
// make the count "5" fail the test for a whole number in IsHeader.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> t;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) t.push_back(line.substr(start, i - start));
  }
  return t;
}

// Fills the record from "key : value" lines. A documentation file that cannot be opened leaves the
// title and types empty, which DVCOpen then rejects. Keys are looked for anywhere in a line and
// the first match wins, so the title is tested first: "file title  : id type map" must not be
// taken for an identifier type.
void ReadDocumentation(DVCInfo_t* r) {
  FILE* f = DKOpen(r->docPath.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
  if (!f) return;
  r->idType = 0;
  double* extents[] = {&r->minX, &r->maxX, &r->minY, &r->maxY};
  const char* extentKeys[] = {"min. X", "max. X", "min. Y", "max. Y"};
  while (const char* text = DKReadLine(f)) {
    const std::string line = text;
    // "file title  : " is exactly 14 characters long, so the value of "file title  : roads" starts
    // at index 14. A line with nothing after that column yields an empty value, which atof turns
    // into 0 for the numeric keys.
    const std::string value = line.size() > kValueColumn ? Trim(line.substr(kValueColumn)) : "";
    if (Has(line, "file title")) {
      r->title = value;
    } else if (Has(line, "id type")) {
      r->idType = strcasecmp(value.c_str(), "integer") == 0 ? GDB_FIELD_INTEGER : GDB_FIELD_DOUBLE;
    } else if (Has(line, "file type")) {
      r->fileType = value;
    } else if (Has(line, "object type")) {
      r->objectType = value;
    } else if (Has(line, "ref. system")) {
      r->refSystem = value;
      r->refSystemLine = line;
    } else if (Has(line, "ref. units")) {
      r->refUnits = value;
    } else if (Has(line, "unit dist")) {
      r->unitDistance = static_cast<float>(std::atof(value.c_str()));
    } else {
      for (int k = 0; k < 4; ++k)
        if (line.find(extentKeys[k]) != std::string::npos) {
          *extents[k] = std::atof(value.c_str());
          break;
        }
    }
  }
  DKClose(f);
  // Without an "id type" line identifiers are kept whole, as reals.
  if (!r->idType) r->idType = GDB_FIELD_DOUBLE;
}

// A header is an identifier followed by a nonzero whole count. "7 5" passes; "3.0 5.0" fails for
// its decimal point, "7 5x" for the rest after the number, and "7 0" because no vertices would
// follow.
bool IsHeader(const std::vector<std::string>& t) {
  if (t.size() < 2 || t[1].find('.') != std::string::npos) return false;
  char* end = nullptr;
  const long n = std::strtol(t[1].c_str(), &end, 10);
  return end != t[1].c_str() && *end == '\0' && n != 0;
}

// The test compares text, not numbers: "0 0" ends the data, while "0.000000 0.000000" is an
// ordinary vertex. A blank line or one with a single token ends the data too.
bool EndsData(const std::vector<std::string>& t) { return t.size() < 2 || (t[0] == "0" && t[1] == "0"); }

// Reads the file in two states. While the current feature has fewer vertices than its header
// announced, a line is a vertex; otherwise it must be a header or it is skipped. Without the first
// test, a vertex with whole coordinates such as "3 5" would start a new feature. The end mark is
// checked ahead of both. The object type must be known before the call, since it decides how
// shapes are counted.
void DVCReadData(DVCInfo_t* r) {
  fseeko(r->handle, 0, SEEK_SET);
  const bool polygon = IsPolygon(r);
  Feature* current = nullptr;
  int wanted = 0;
  while (const char* text = DKReadLine(r->handle)) {
    const std::vector<std::string> t = Tokens(text);
    if (EndsData(t)) break;
    if (current && static_cast<int>(current->vertices.size()) < wanted) {
      current->vertices.push_back(GDBVertex{std::atof(t[0].c_str()), std::atof(t[1].c_str()), 0});
      continue;
    }
    if (!IsHeader(t)) continue;
    r->features.emplace_back();
    // Growing the vector may move its elements, so the pointer has to be taken again after every
    // emplace_back.
    current = &r->features.back();
    current->id = std::atof(t[0].c_str());
    wanted = std::max(0, std::atoi(t[1].c_str()));
    // The count comes from the file and may be far larger than the data. The reservation stops at
    // 65536 vertices; a longer feature grows as its lines are actually read.
    current->vertices.reserve(static_cast<size_t>(std::min(wanted, 1 << 16)));
    if (polygon) {
      // Polygons are told apart by the magnitude of the identifier, ignoring its sign. Headers
      // with 3, -3 and 4 make three features but two polygons, listed as 3 and 4.
      const double key = std::fabs(current->id);
      if (std::none_of(r->polygons.begin(), r->polygons.end(), [&](double p) { return std::fabs(p) == key; }))
        r->polygons.push_back(current->id);
    }
  }
  r->shapeCount = static_cast<int>(polygon ? r->polygons.size() : r->features.size());
}

// The title is treated like a path, since it may hold one: "C:\maps\roads.vec" gives "roads". The
// cut is at the last dot, so the title "Roads 1.2" gives "Roads 1".
std::string LayerName(const std::string& title) {
  std::string name = title;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  return name;
}

void SetNames(GDBLayer_t* layer, const std::string& name, const std::string& description) {
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(name.c_str());
  layer->pszDescription = _HString(description.c_str());
}

std::string BaseName(const std::string& path) {
  std::string stem, ext;
  SplitName(path, &stem, &ext);
  const size_t slash = stem.find_last_of("/\\");
  return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

// Also takes a half-built record from a failed DVCOpen or DVCCreate, so the handle may be null,
// the layer array empty and the record not yet in the list.
void Release(DVCInfo_t* r) {
  UnlinkRecord(&gFiles, r);
  for (int i = 0; i < r->layerCount; ++i) GDBLayerFree(r->layers[i]);
  std::free(r->layers);
  if (r->handle) {
    // Errors from closing the raw state are caught here; otherwise they would skip the closing of
    // the file and the deletion of the record below.
    IMPTrapHere([&] {
      if (RawPromote(r->handle)) RawClose(r->handle);
    });
    DKClose(r->handle);
  }
  delete r;
}

// The first vertex sets all four limits. Starting from the zeros of a new record instead would
// stretch the extents of data between 500 and 600 down to 0.
void Widen(DVCInfo_t* r, const GDBVertex& v) {
  if (!r->extentsStarted) {
    r->minX = r->maxX = v.x;
    r->minY = r->maxY = v.y;
    r->extentsStarted = true;
    return;
  }
  r->minX = std::min(r->minX, v.x);
  r->maxX = std::max(r->maxX, v.x);
  r->minY = std::min(r->minY, v.y);
  r->maxY = std::max(r->maxY, v.y);
}

// Writes the form that DVCReadData reads: a header, then one vertex per line. The six decimals
// matter, because a vertex at the origin becomes "0.000000 0.000000" and is not mistaken for the
// end mark "0 0".
void WriteFeature(DVCInfo_t* r, int id, const GDBVertex* v, int count) {
  std::fprintf(r->handle, "%d %d\n", id, count);
  for (int i = 0; i < count; ++i) {
    std::fprintf(r->handle, "%f %f\n", v[i].x, v[i].y);
    Widen(r, v[i]);
  }
}

void WriteDocumentation(DVCInfo_t* r, const std::vector<std::string>& lines) {
  FILE* f = DKOpen(r->docPath.c_str(), GDB_FORMAT_PLAIN_FILE, "w");
  // The code below needs an open file, so this error has to leave the function through the trap of
  // the caller. Both callers run this inside IMPTrapHere, and a new one must do the same.
  if (!f) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  for (const std::string& l : lines) std::fprintf(f, "%s\n", l.c_str());
  DKClose(f);
}

std::string Line(const char* key, const std::string& value) { return std::string(key) + value; }

std::string Real(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// ---- slots ----

int DVCTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path) return 0;
  const std::string path = probe->path;
  bool named = false;
  // A cheap look at the path before the disk is touched. It also matches folder names, so the real
  // extension is still compared further down.
  for (const char* n : {"dvc", "DVC", "vec", "VEC", "vdc", "VDC", "vct", "VCT"})
    named = named || path.find(n) != std::string::npos;
  if (!named || !DKCheck(probe->path)) return 0;
  std::string stem, ext;
  SplitName(path, &stem, &ext);
  const struct {
    const char *ext, *companion;
  } kPairs[] = {{"vec", "dvc"}, {"dvc", "vec"}, {"vdc", "vct"}, {"vct", "vdc"}};
  for (const auto& p : kPairs) {
    if (strcasecmp(ext.c_str(), p.ext) != 0) continue;
    std::string upper = p.companion;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The companion is tried in all lower and then all upper case. One file of a pair is not
    // enough to claim the format, because the coordinates and their description are kept apart.
    return DKCheck((stem + "." + p.companion).c_str()) || DKCheck((stem + "." + upper).c_str()) ? 1 : 0;
  }
  return 0;
}

FILE* DVCOpen(const char* path, const char* mode) {
  DVCInfo_t* r = nullptr;
  // The record pointer lives outside the trapped block, so that an error at any step comes back
  // here with what was built so far and Release can undo it.
  const int ok = IMPTrapHere([&] {
    if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
    r = new DVCInfo_t();
    std::string data, doc;
    const bool named = OpenNames(path ? path : "", &data, &doc);
    r->dataPath = named ? data : (path ? path : "");
    r->docPath = doc;
    if (named) ReadDocumentation(r);
    if (!named || r->title.empty() || r->fileType.empty() || r->objectType.empty())
      IMPError(-1, IMP_ERROR,
               NLSLookup("@FailedOpen_FLN_NotAnIdrisiVecFile:Failed to open requested file (%s).\nFile is not an "
                         "Idrisi vector file.\n"),
               r->dataPath.c_str());
    if (strcasecmp(r->fileType.c_str(), "binary") == 0)
      IMPError(-1, IMP_ERROR,
               NLSLookup("@FailedOpen_FLN_UssupportedFileType:Failed to open requested file (%s).\nUnsupported file "
                         "type.\n"),
               r->dataPath.c_str());
    r->handle = DKOpen(data.c_str(), DVC_FORMAT, "r");
    if (!r->handle) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    if (RawDefine(r->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
      IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    r->next = gFiles;
    gFiles = r;
    InitProjInfo(&r->projection, 1);
    GDBLayer_t* layer = GDBIncreaseLayerArray(r->handle, &r->layers, &r->layerCount);
    const std::string name = LayerName(r->title);
    SetNames(layer, name, name);
    const GDBVertex lo{r->minX, r->minY, 0}, hi{r->maxX, r->maxY, 0};
    // The layer's extents are those stated in the documentation; they are not computed from the
    // vertices.
    _GDBSetExtents(layer, &lo, &hi);
    if (strcasecmp(r->fileType.c_str(), "ascii") == 0) DVCReadData(r);
    _GDBSetNumShapes(layer, r->shapeCount);
    // A missing or unreadable number after "unit dist." reads as 0, which would divide by zero
    // below. With x from 100 to 300, y from 0 to 50 and a unit of 2, the last two arguments become
    // 100 and -25.
    const double unit = r->unitDistance != 0 ? r->unitDistance : 1.0;
    const char* geosys = strcasecmp(r->refSystem.c_str(), "lat/long") == 0 ? "LONG"
                         : strcasecmp(r->refUnits.c_str(), "m") == 0       ? "MET"
                                                                           : "FOOT";
    Geosys2ProjInfo(&r->projection, geosys, r->minX, r->maxY, (r->maxX - r->minX) / unit, -(r->maxY - r->minY) / unit);
    // Any other name refers to a reference-system file. If none is found, the projection set just
    // above stays in force.
    if (!Has(r->refSystem, "lat/long") && !Has(r->refSystem, "plane") && !r->refSystem.empty()) {
      std::string tried;
      const std::string ref = IDRFindRefFile(r->refSystem, r->dataPath, &tried);
      if (!ref.empty()) IDRReadRefFile(ref, &r->projection);
    }
    // The identifier must be the first field, because DVCGetShape stores it in record 0. The ring
    // field of polygon layers is added after it, and its index is then taken from the end of the
    // field list.
    GDBAddAttInfo(layer, "FeatureId", r->idType, nullptr);
    if (IsPolygon(r)) {
      GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
      layer->nRingStartField = layer->nFields - 1;
    }
  });
  if (!ok) {
    if (r) Release(r);
    return nullptr;
  }
  return r->handle;
}

FILE* DVCCreate(const char* path, int, int, int, int, const char* options) {
  DVCInfo_t* r = nullptr;
  const int ok = IMPTrapHere([&] {
    const std::string p = path ? path : "";
    std::string data, doc;
    CreateNames(p, &data, &doc);
    // Both names are checked before anything is opened, since the "wt+" below would empty an
    // existing data file.
    if (DKCheck(doc.c_str())) IMPErrChar(2, IMP_ERROR, "FILE", doc.c_str());
    if (DKCheck(data.c_str())) IMPErrChar(2, IMP_ERROR, "FILE", data.c_str());
    bool named = false;
    for (const char* n : {"dvc", "DVC", "vec", "VEC"}) named = named || p.find(n) != std::string::npos;
    if (!named)
      IMPError(11, IMP_ERROR,
               NLSLookup("@VectorFileForIDRISImustExtentionDVC_FLN_Invalid:Vector file for IDRISI must have "
                         "extention .dvc, `%s' invalid.\n"),
               p.c_str());
    r = new DVCInfo_t();
    r->created = true;
    r->dataPath = data;
    r->docPath = doc;
    const std::string o = options ? Trim(options) : "";
    // A single blank stands for a type not yet decided; DVCSetShape settles it with the first
    // shape it writes.
    r->objectType = strcasecmp(o.c_str(), "POINT") == 0     ? "point"
                    : strcasecmp(o.c_str(), "ARC") == 0     ? "line"
                    : strcasecmp(o.c_str(), "POLYGON") == 0 ? "polygon"
                                                            : " ";
    InitProjInfo(&r->projection, 1);
    r->handle = DKOpen(data.c_str(), DVC_FORMAT, "wt+");
    if (!r->handle) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    fpSETflag(r->handle, FPF_WRITE);
    if (RawDefine(r->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
      IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    r->next = gFiles;
    gFiles = r;
  });
  if (!ok) {
    if (r) Release(r);
    return nullptr;
  }
  return r->handle;
}

GDBLayer_t* DVCCreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  DVCInfo_t* r = Find(fp);
  // A file holds one layer, so a second request is refused, as is one for a file opened for
  // reading.
  if (!r || !r->created || r->layerCount > 0) return nullptr;
  GDBLayer_t* layer = GDBIncreaseLayerArray(r->handle, &r->layers, &r->layerCount);
  const std::string base = BaseName(r->docPath);
  const std::string n = name && *name ? name : base;
  SetNames(layer, n, description && *description ? description : base);
  // Fills the values not known before the shapes are written. DVCClose replaces the whole
  // documentation with the real ones.
  const char* created = "Created by ZYQ";
  if (!IMPTrapHere([&] {
        WriteDocumentation(
            r, {Line("file title  : ", n + " - ZYQ Generated"), Line("id type     : ", "integer"),
                Line("file type   : ", "ascii"), Line("object type : ", r->objectType), Line("ref. system : ", created),
                Line("ref. units  : ", created), Line("unit dist.  : ", created), Line("min. X      : ", created),
                Line("max. X      : ", created), Line("min. Y      : ", created), Line("max. Y      : ", created),
                "pos'n error : unknown", "resolution  : unknown"});
      }))
    return nullptr;
  return layer;
}

int DVCSync(FILE* fp) {
  DVCInfo_t* r = Find(fp);
  if (!r) return 0;
  // The layer's cache goes first, so that whatever it still writes to the handle is covered by the
  // flush at the end.
  if (r->layerCount > 0) GDBFlushCache(r->layers[0]);
  RawSync(fp);
  if (r->created) std::fflush(r->handle);
  return 1;
}

int DVCClose(FILE* fp) {
  DVCInfo_t* r = Find(fp);
  if (!r) {
    IMPErrChar(177, IMP_ERROR, "fp", "");
    return -1;
  }
  int ok = 1;
  if (r->created) {
    // The order counts: pending shapes are flushed first, since writing them can still change the
    // extents, the identifier type and the object type. Then the end mark goes after the last
    // feature, and the documentation is written from the final values. If any of this fails, the
    // record is still released and the result is -1.
    ok = IMPTrapHere([&] {
      DVCSync(fp);
      fseeko(r->handle, 0, SEEK_END);
      std::fprintf(r->handle, "0 0");
      std::fflush(r->handle);
      const GDBLayer_t* layer = r->layerCount > 0 ? r->layers[0] : nullptr;
      std::string system = "plane", units = "m";
      if (std::strstr(r->projection.geosys, "LONG")) {
        system = "lat/long";
        units = "deg";
      } else if (r->projection.gctp_units == 1 || r->projection.gctp_units == 5) {
        units = "ft";
      }
      // The documentation is written in place: a fixed scratch name in the
      // working folder could meet another program's file of that name.
      WriteDocumentation(
          r, {Line("file title  : ", layer && layer->pszDescription ? layer->pszDescription : ""),
              Line("id type     : ", r->idType == GDB_FIELD_INTEGER ? "integer" : "float"),
              Line("file type   : ", "ascii"), Line("object type : ", r->objectType), Line("ref. system : ", system),
              Line("ref. units  : ", units), "unit dist.  : 1.0000000", Line("min. X      : ", Real("%e", r->minX)),
              Line("max. X      : ", Real("%e", r->maxX)), Line("min. Y      : ", Real("%e", r->minY)),
              Line("max. Y      : ", Real("%e", r->maxY)), "pos'n error : unknown", "resolution  : unknown"});
    });
  }
  Release(r);
  return ok ? 0 : -1;
}

int DVCDelete(const char* path) {
  std::string data, doc;
  CreateNames(path ? path : "", &data, &doc);
  for (const std::string* n : {&doc, &data})
    if (DKCheck(n->c_str())) DKDelete(n->c_str());
  return 0;
}

char* DVCDataSetName(const char* path) {
  std::string stem, ext;
  SplitName(path ? path : "", &stem, &ext);
  // The first letter of the extension decides the case: "roads.dvc" gives "roads.vec", and "roads"
  // without an extension gives "roads.VEC".
  const bool lower = !ext.empty() && std::islower(static_cast<unsigned char>(ext[0]));
  return _HString((stem + (lower ? ".vec" : ".VEC")).c_str());
}

int DVCSegNext(FILE* fp, int type, int previous) {
  DVCInfo_t* r = Find(fp);
  return r && type == GDB_SEG_VECTOR && r->layerCount > 0 && previous <= 0 ? 1 : -1;
}

int DVCSegDescIO(FILE* fp, int mode, int type, int segment, char* text) {
  DVCInfo_t* r = Find(fp);
  if (!r) {
    IMPErrChar(11, IMP_ERROR, "file", fp ? fp2filename(fp) : "");
    return 0;
  }
  if (type != GDB_SEG_VECTOR || segment != 1 || r->layerCount < 1 || !text) return 0;
  GDBLayer_t* layer = r->layers[0];
  if (mode == 0) {
    // The caller's buffer must have room for GDB_DESCRIPTION_SIZE bytes; a longer name is cut to
    // fit.
    std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s", layer->pszName ? layer->pszName : "");
  } else {
    std::free(layer->pszName);
    layer->pszName = _HString(text);
  }
  return 1;
}

GDBLayer_t* DVCGetLayer(FILE* fp, int segment) {
  DVCInfo_t* r = Find(fp);
  return r && segment == 1 && r->layerCount > 0 ? r->layers[0] : nullptr;
}

StringList DVCMetaDataIO(FILE* fp, int mode, int type, int number, StringList list) {
  DVCInfo_t* r = Find(fp);
  StringList entries = RawMetaDataIO(fp, mode, type, number, list);
  if (!r || r->created || mode != 0 || type != GDB_SEG_VECTOR || number != 1) return entries;
  // The kind of the layer is told on every read, never stored beside a
  // file that is only read.
  const std::string& o = r->objectType;
  const char* kind = strcasecmp(o.c_str(), "point") == 0 || strcasecmp(o.c_str(), "text") == 0 ? "POINTS"
                     : strcasecmp(o.c_str(), "line") == 0                                      ? "ARCS"
                     : IsPolygon(r)                                                            ? "WHOLE_POLYGONS"
                                                                                               : nullptr;
  return kind ? SetAuxEntry(entries, "LAYER_TYPE", kind) : entries;
}

int DVCGetNextShapeId(GDBLayer_t* layer, int k) {
  DVCInfo_t* r = OwnerOf(layer);
  if (!r) return -1;
  // A negative k starts the walk. With three shapes the answers for -1, 0, 1 and 2 are 0, 1, 2 and
  // -1.
  const int next = k < 0 ? 0 : k + 1;
  return next < r->shapeCount ? next : -1;
}

int DVCCreateShape(GDBLayer_t* layer, int) {
  DVCInfo_t* r = OwnerOf(layer);
  // Only hands out the next id; the data file gets nothing until DVCSetShape is called with it.
  return r && r->created ? r->shapeCount++ : -1;
}

GDBShape* DVCGetShape(GDBLayer_t* layer, int k) {
  DVCInfo_t* r = OwnerOf(layer);
  // A created file counts its shapes but keeps none in memory, so without the `created` test the
  // indexing below would run past empty vectors.
  if (!r || r->created || k < 0 || k >= r->shapeCount) return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  const bool polygon = IsPolygon(r);
  const double id = polygon ? r->polygons[static_cast<size_t>(k)] : r->features[static_cast<size_t>(k)].id;
  if (layer->nFields > 0) {
    if (r->idType == GDB_FIELD_INTEGER)
      shape->pasRecord[0].i = static_cast<int32_t>(id);
    else
      shape->pasRecord[0].d = id;
  }
  // Text features deliver their identifier only, without vertices.
  if (strcasecmp(r->objectType.c_str(), "text") == 0) return shape;
  if (!polygon) {
    const std::vector<GDBVertex>& v = r->features[static_cast<size_t>(k)].vertices;
    if (!v.empty()) {
      shape->pasVertices = static_cast<GDBVertex*>(std::malloc(v.size() * sizeof(GDBVertex)));
      std::copy(v.begin(), v.end(), shape->pasVertices);
      shape->nVertices = static_cast<int32_t>(v.size());
    }
    return shape;
  }
  // Gathers the rings of a polygon from the whole file, as they need not be adjacent. With headers
  // 3, 4 and -3, shape 0 gets the first and third features as its rings, in file order.
  for (const Feature& f : r->features) {
    if (std::fabs(f.id) != std::fabs(id) || f.vertices.empty()) continue;
    GDBAddRingToShape(layer, shape, f.vertices.data(), static_cast<int>(f.vertices.size()));
  }
  return shape;
}

int DVCSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  DVCInfo_t* r = OwnerOf(layer);
  if (!r || !r->created || !shape) return 0;
  const int n = shape->nVertices;
  const GDBVertex* v = shape->pasVertices;
  // Finds the next vertex exactly equal to the one at `from`, which is where a ring closes.
  // Without a match `at` keeps its value, and the ring loop below relies on that.
  auto repeatsFirst = [&](int from, int* at) {
    for (int i = from + 1; i < n; ++i)
      if (v[i].x == v[from].x && v[i].y == v[from].y) {
        *at = i;
        return true;
      }
    return false;
  };
  // Decided once, by the first shape, and kept for the whole file. A LAYER_TYPE entry comes first;
  // failing that, a single vertex means "point", a vertex list that returns to its first vertex
  // means "polygon", and any other list means "line".
  if (r->objectType == " ") {
    StringList meta = RawMetaDataIO(r->handle, 0, GDB_SEG_VECTOR, 1, nullptr);
    const char* type = FetchAuxEntry(meta, "LAYER_TYPE");
    // The text belongs to the list, so it is copied before the list is destroyed below.
    const std::string kind = type ? Trim(type) : "";
    int at = 0;
    if (kind == "ARCS")
      r->objectType = "line";
    else if (kind == "WHOLE_POLYGONS")
      r->objectType = "polygon";
    else if (n > 1 && kind != "POINTS")
      r->objectType = repeatsFirst(0, &at) ? "polygon" : "line";
    else
      r->objectType = "point";
    DestroyStringList(meta);
  }
  r->idType =
      layer->nFields > 0 && layer->pasFieldDefn[0].nType != GDB_FIELD_INTEGER ? GDB_FIELD_FLOAT : GDB_FIELD_INTEGER;
  if (id == 0 && n > 0) r->extentsStarted = false;
  if (!IsPolygon(r)) {
    WriteFeature(r, id, v, n);
    return 1;
  }
  int start = 0;
  while (start < n) {
    // Splits the vertices into rings at each return to the ring's first vertex. For A B C A D E F
    // D the first pass writes vertices 0 to 3 and the second 4 to 7, both under the same id, by
    // which DVCGetShape joins them on reading. A ring that never closes runs to the last vertex.
    int end = n - 1;
    repeatsFirst(start, &end);
    WriteFeature(r, id, v + start, end - start + 1);
    start = end + 1;
  }
  return 1;
}

// Fields are kept by the data access layer; the first one gives the
// identifiers written.
int DVCAddField(GDBLayer_t* layer, const char*, int, const GDBField*) {
  DVCInfo_t* r = OwnerOf(layer);
  return r && r->created ? 1 : 0;
}

int DVCGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  DVCInfo_t* r = OwnerOf(layer);
  if (!r || !projection) return 0;
  *projection = r->projection;
  return DecodeGeosys(projection->geosys, nullptr);
}

int DVCSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  DVCInfo_t* r = OwnerOf(layer);
  if (!r || !projection) return 0;
  // DVCClose derives the reference system and units from this copy, and does so for created files
  // only; for a file opened for reading the change lasts until it is closed.
  r->projection = *projection;
  r->projectionChanged = true;
  return 1;
}

}  // namespace idrisivector
}  // namespace

void DVCRegister() {
  using namespace idrisivector;
  GDBInfo_s* info = GDBRegister(DVC_FORMAT);
  if (!info) return;
  info->Test = DVCTestOpen;
  info->Open = DVCOpen;
  info->Create = DVCCreate;
  info->Close = DVCClose;
  info->Sync = DVCSync;
  info->SizeInfo = RawSizeInfo;
  info->MetaDataIO = DVCMetaDataIO;
  info->SegNext = DVCSegNext;
  info->SegDescIO = DVCSegDescIO;
  info->GetLayer = DVCGetLayer;
  info->CreateLayer = DVCCreateLayer;
  info->GetNextShapeId = DVCGetNextShapeId;
  info->CreateShape = DVCCreateShape;
  info->GetShape = DVCGetShape;
  info->SetShape = DVCSetShape;
  info->AddField = DVCAddField;
  info->GetProjectionInfo = DVCGetProjectionInfo;
  info->SetProjectionInfo = DVCSetProjectionInfo;
  info->Delete = DVCDelete;
  info->DataSetName = DVCDataSetName;
  std::strcpy(info->ShortName, "DVC");
  info->Description = "Idrisi Vector";
  // The capability flags are addressed as a row of 32-bit words numbered from 1, with HasGeometry
  // as word 1. The lists below therefore depend on the order and size of the members of Caps:
  // inserting one would shift every later number. Words in neither list keep what GDBRegister gave
  // them.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 5, 7, 12, 16, 17, 18, 19, 23}) words[w - 1] = 1;
  for (int w : {6, 8, 9, 10, 14, 15, 20, 22, 27, 28}) words[w - 1] = 0;
}

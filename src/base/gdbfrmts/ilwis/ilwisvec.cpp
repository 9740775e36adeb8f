// The Ilwis table, point-map and georeference drivers: their probes, the layers made from definition files and
// table stores, the records read by store type, and the slots and registrations.
#include "base/gdbfrmts/ilwis/ilwisvec.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/ilwis/ilwisobject.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {
namespace ilwisvec {

// Presents Ilwis definition files as vector layers of one shared shape: a probe recognises the
// file, an open call builds a record with a single layer, and the shape calls then decode stored
// rows on demand. Open handles are kept in three lists, one per format, and a driver call finds
// its record by promoting the handle to the head of its list. The open calls run inside an error
// trap, so a failure at some step releases the half-built record and returns null. Tables and
// point maps number their shapes from 1, georeferences from 0. The register functions at the end
// connect these functions to the format slots.
constexpr uint32_t kUndefined = 0x80000000u;

bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }
bool IsInteger(const std::string& type) { return Is(type, "Int") || Is(type, "Long") || Is(type, "Byte"); }

// Drops the directory first and the extension second, so a dot in a folder name cannot cut the
// result. Both slash styles count: "C:\maps.old\soil.v2.tbt" gives "soil.v2", and a name without a
// dot comes back whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The header is compared only when at least as many bytes as the word were read, so a short file
// cannot be read past its end. Case is ignored.
bool HeaderBegins(const GDBTestInfo* probe, const char* word) {
  return probe->header && probe->headerLength >= static_cast<int32_t>(std::strlen(word)) &&
         strncasecmp(probe->header, word, std::strlen(word)) == 0;
}

// Whether every section line is in the file, each below its first line.
bool HasSections(const char* path, std::initializer_list<const char*> sections) {
  const std::vector<std::string> lines = IlwisReadLines(path);
  for (const char* s : sections) {
    bool found = false;
    // The search starts at index 1, so a section on the very first line does not count here. The
    // probes that use this test the first line with HeaderBegins beforehand.
    for (size_t i = 1; i < lines.size() && !found; ++i) found = Is(lines[i], s);
    if (!found) return false;
  }
  return true;
}

// The text may stand anywhere in the path, and just the two given spellings match: ".tbt" and
// ".TBT" do, ".Tbt" does not. A null path gives false.
bool PathHas(const char* path, const char* lower, const char* upper) {
  return path && (std::strstr(path, lower) || std::strstr(path, upper));
}

// The layer owns both strings, so the old ones are freed before new copies are stored.
void SetNames(GDBLayer_t* layer, const std::string& name, const std::string& description) {
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(name.c_str());
  layer->pszDescription = _HString(description.c_str());
}

// The frame every driver here shares: the handle entered for the record,
// a nominal raster for the raw engine, and the one layer.
struct Frame {
  FILE* handle = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  std::string path;
  ProjInfo_t projection{};

  // Sets up a default projection in metres with a pixel size of 1 by -1, then enters the handle.
  // The handle is stored before RawDefine can fail, so Release still finds and frees it when the
  // error ends the open. The 512 by 512 raster is nominal and has nothing to do with the layer's
  // data.
  void Enter(const std::string& p, int format, void* record) {
    path = p;
    InitProjInfo(&projection, 0);
    DecodeGeosys("METER", projection.geosys);
    projection.pixel_x = 1;
    projection.pixel_y = -1;
    handle = static_cast<FILE*>(fpAlloc(p.c_str(), format, record));
    fpSETflag(handle, FPF_GDB);
    if (RawDefine(handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
      IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  }
  GDBLayer_t* Layer() { return layerCount > 0 ? layers[0] : nullptr; }
  // Layers go first, then the raw engine's part, then the handle itself. Pointers and the count
  // are reset on the way, so a second call does nothing.
  void Release() {
    for (int i = 0; i < layerCount; ++i) GDBLayerFree(layers[i]);
    std::free(layers);
    layers = nullptr;
    layerCount = 0;
    if (handle) {
      // The trap keeps an error in the raw close from skipping fpDealloc below. RawPromote is
      // asked first because the handle has no raw definition when Enter failed early.
      IMPTrapHere([&] {
        if (RawPromote(handle)) RawClose(handle);
      });
      fpDealloc(handle);
      handle = nullptr;
    }
  }
};

// Accepts "r" in either case; a null or different access string raises an error, which inside an
// open call ends that open. Null is reported as an empty string.
void CheckAccess(const char* access) {
  if (!access || strcasecmp(access, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
}

// ---- attribute tables ----

struct TBTColumn {
  // One stored column and what its definition section says of it. A step of 0 means that no
  // scaling applies, and a width of 0 that none was given.
  std::string name, type, description, domainName;
  int width = 0;
  double step = 0, offset = 0;
  int fieldType = GDB_FIELD_STRING;
  IlwisDomain_t domain;
};

// State of one open table. domainField is 0 when the layer begins with a DomainName field and -1
// when it does not, and offsetsMade tells whether the row offsets have been worked out yet.
struct TBTInfo {
  TBTInfo* next = nullptr;
  FILE* handle = nullptr;
  Frame frame;
  IlwisTableStore_t store;
  IlwisDomain_t domain;
  std::vector<TBTColumn> columns;
  bool offsetsMade = false;
  int domainField = -1;
};

TBTInfo* gTables = nullptr;
// A successful Promote leaves the match at the head of the list, which is why the head is
// returned. A null or foreign handle gives null, and callers rely on that to reject handles of
// other formats.
TBTInfo* FindTable(const void* fp) { return fp && Promote(fp, &gTables) ? gTables : nullptr; }

// Also called by TBTOpen after a failure, when the record may not be in the list yet and the frame
// may have no handle. The record must not be touched afterwards.
void ReleaseTable(TBTInfo* r) {
  UnlinkRecord(&gTables, r);
  r->frame.Release();
  FreeIlwisTableStore(&r->store);
  FreeIlwisDomain(&r->domain);
  for (TBTColumn& c : r->columns) FreeIlwisDomain(&c.domain);
  delete r;
}

// The cheap tests on path and header come first; the file is read line by line only when its first
// line is neither of the two expected sections.
int TBTTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < 7 || !PathHas(probe->path, ".tbt", ".TBT"))
    return 0;
  if (HeaderBegins(probe, "[ILWIS]") || HeaderBegins(probe, "[TABLE]")) return 1;
  return HasSections(probe->path, {"[ILWIS]", "[Table]"}) ? 1 : 0;
}

FILE* TBTOpen(const char* path, const char* access) {
  TBTInfo* r = nullptr;
  const int ok = IMPTrapHere([&] {
    CheckAccess(access);
    r = new TBTInfo();
    const std::vector<std::string> lines = IlwisReadLines(path);
    // "Table" is the section name used when the header does not give another type, so the keys
    // below are then looked up in [Table].
    std::string description, type = "Table", domain, v;
    ReadIlwisHeader(lines, &description, &type, nullptr);
    const std::string section = "[" + type + "]";
    IlwisSectionValue(lines, section.c_str(), "Domain", &domain);
    ReadIlwisTableStore(path, false, &r->store);
    // A Records entry in the definition overrides the count found with the store, and a negative
    // number is treated as 0. This count limits the shape ids from here on.
    if (IlwisSectionValue(lines, section.c_str(), "Records", &v))
      r->store.recordCount = std::max(0, std::atoi(v.c_str()));
    ReadIlwisDomain(path, domain, &r->domain);
    r->frame.Enter(path, TBT_FORMAT, r);
    r->handle = r->frame.handle;
    r->next = gTables;
    gTables = r;
    if (!r->store.dataPath.empty()) r->store.data = DKOpen(r->store.dataPath.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
    GDBLayer_t* layer = GDBIncreaseLayerArray(r->handle, &r->frame.layers, &r->frame.layerCount);
    SetNames(layer, BaseName(path), description);
    // A table whose domain has classes gets a leading field for the class name of each record. It
    // must be defined before the stored columns, because TBTGetShape expects it at index 0 and
    // shifts the columns by one.
    if (r->domain.classCount > 0) {
      r->domainField = 0;
      GDBDefineNewField(layer, "DomainName", nullptr, GDB_FIELD_STRING, nullptr,
                        GDBGenFieldFormat(GDB_FIELD_STRING, std::max(1, r->domain.width), 0, 1));
    }
    // Each stored column defines a field, even one whose type TBTGetShape does not fill, such as
    // coordinates. That keeps column i at field i, or at i + 1 behind DomainName.
    for (size_t i = 0; i < r->store.columns.size(); ++i) {
      TBTColumn c;
      c.name = r->store.columns[i];
      c.type = r->store.storeTypes[i];
      c.description = r->store.descriptions[i];
      c.domainName = r->store.domains[i];
      const std::string col = "[Col:" + c.name + "]";
      if (IlwisSectionValue(lines, col.c_str(), "Width", &v)) c.width = std::atoi(v.c_str());
      // The step is the number after the second colon, and the offset is looked up by its own key.
      // "0:100:0.5:offset=10" gives step 0.5 and offset 10; in "0:255:offset=-1" the text after
      // the second colon is no number, so the step stays 0 and the offset is -1.
      if (IlwisSectionValue(lines, col.c_str(), "Range", &v)) {
        const size_t first = v.find(':');
        const size_t second = first == std::string::npos ? first : v.find(':', first + 1);
        if (second != std::string::npos) c.step = std::atof(v.c_str() + second + 1);
        const size_t off = v.find("offset=");
        if (off != std::string::npos) c.offset = std::atof(v.c_str() + off + 7);
      }
      // These three domain names are not looked up as domain files. For other domains the file is
      // read, and its width serves when the column gives none.
      if (!c.domainName.empty() && !Is(c.domainName, "bool.dom") && !Is(c.domainName, "String") &&
          !Is(c.domainName, "value.dom")) {
        ReadIlwisDomain(path, c.domainName, &c.domain);
        if (c.width == 0) c.width = c.domain.width;
      }
      int decimals = 0;
      // Long becomes a real field only when it has a step, since the scaled value can have a
      // fraction; Int stays an integer whatever its step. Types not named here keep the string
      // default.
      if (Is(c.type, "Int")) {
        c.fieldType = GDB_FIELD_INTEGER;
      } else if (Is(c.type, "Real") || (Is(c.type, "Long") && c.step != 0)) {
        c.fieldType = GDB_FIELD_DOUBLE;
        decimals = 4;
      } else if (Is(c.type, "Long") || Is(c.type, "Byte")) {
        c.fieldType = GDB_FIELD_INTEGER;
      }
      GDBDefineNewField(layer, c.name.c_str(), c.description.empty() ? c.name.c_str() : c.description.c_str(),
                        c.fieldType, nullptr, GDBGenFieldFormat(c.fieldType, c.width > 0 ? c.width : 12, decimals, 1));
      r->columns.push_back(std::move(c));
    }
    _GDBSetNumShapes(layer, r->store.recordCount);
  });
  // The trap returns false after an error. A null record here means the access check failed before
  // anything was made.
  if (!ok) {
    if (r) ReleaseTable(r);
    return nullptr;
  }
  return r->handle;
}

int TBTClose(FILE* fp) {
  TBTInfo* r = FindTable(fp);
  if (!r) {
    IMPErrChar(177, IMP_ERROR, "fp", "");
    return -1;
  }
  ReleaseTable(r);
  return 0;
}

GDBShape* TBTGetShape(GDBLayer_t* layer, int id) {
  TBTInfo* r = layer ? FindTable(layer->fp) : nullptr;
  if (!r || id < 1 || id > r->store.recordCount) return nullptr;
  // Row offsets are worked out at the first shape request and kept, so opening a table does not
  // cost a pass over its data.
  if (!r->offsetsMade) {
    r->store.offsets = IlwisRecordOffsets(r->store.data, r->store.recordCount, r->store.storeTypes);
    r->offsetsMade = true;
  }
  GDBShape* shape = GDBShapeAlloc(layer);
  std::string name, code;
  // The record number itself is the index into the table's domain, so record 3 gets the name of
  // class 3. The field's default string is freed before it is replaced.
  if (r->domainField >= 0 && IlwisDomainClassName(r->domain, id, &name, &code)) {
    GDBFieldFree(GDB_FIELD_STRING, &shape->pasRecord[0]);
    shape->pasRecord[0].s = _HString(name.c_str());
  }
  // Fewer offsets than records means this row's place is unknown; the shape is still returned,
  // with the stored columns left at their defaults.
  if (static_cast<size_t>(id - 1) >= r->store.offsets.size()) return shape;
  int64_t at = r->store.offsets[static_cast<size_t>(id - 1)];
  const int first = r->domainField >= 0 ? 1 : 0;
  for (size_t i = 0; i < r->columns.size(); ++i) {
    const TBTColumn& c = r->columns[i];
    GDBField& out = shape->pasRecord[first + static_cast<int>(i)];
    if (Is(c.type, "Int") || Is(c.type, "Long") || Is(c.type, "Byte")) {
      const int32_t raw = IlwisReadInt32(r->store.data, at);
      // The undefined marker is turned into 0 before scaling, so it cannot become a huge negative
      // number. With a step of 0.01, a raw Long of 250 gives 2.5 and an undefined one gives 0.
      int32_t value = static_cast<uint32_t>(raw) == kUndefined ? 0 : raw;
      if (Is(c.type, "Byte")) value = static_cast<int32_t>(value + c.offset);
      if (c.fieldType == GDB_FIELD_DOUBLE)
        out.d = c.step != 0 ? c.step * value : value;
      else if (c.fieldType == GDB_FIELD_INTEGER)
        out.i = value;
    } else if (Is(c.type, "Real")) {
      out.d = IlwisReadReal(r->store.data, at);
    } else if (Is(c.type, "String")) {
      GDBFieldFree(GDB_FIELD_STRING, &out);
      out.s = _HString(IlwisReadText(r->store.data, at).c_str());
    }
    // Coordinates and buffers are stepped over by their stored size, so
    // the columns after them are read from their own place.
    const int64_t n = IlwisColumnBytes(r->store.data, c.type, at);
    // A negative size means the next column cannot be located, so the rest of the row keeps its
    // default values instead of being read from a wrong place.
    if (n < 0) break;
    at += n;
  }
  return shape;
}

// A negative id starts the walk at 1 and -1 ends it. With 3 records the sequence is 1, 2, 3, -1;
// an unknown layer ends at once.
int TBTGetNextShapeId(GDBLayer_t* layer, int id) {
  TBTInfo* r = layer ? FindTable(layer->fp) : nullptr;
  if (!r) return -1;
  const int next = id < 0 ? 1 : id + 1;
  return next <= r->store.recordCount ? next : -1;
}

GDBLayer_t* TBTGetLayer(FILE* fp, int n) {
  TBTInfo* r = FindTable(fp);
  return r && n == 1 ? r->frame.Layer() : nullptr;
}

// The file counts as a single vector segment, number 1. Asking again with previous set to 1, or
// for another segment type, gives -1.
int TBTSegNext(FILE* fp, int type, int previous) {
  return FindTable(fp) && type == GDB_SEG_VECTOR && previous <= 0 ? 1 : -1;
}

StringList TBTMetaDataIO(FILE* fp, int mode, int type, int number, StringList list) {
  return FindTable(fp) ? IlwisLayerTypeEntries(fp, mode, type, number, list, "TABLE") : nullptr;
}

// ---- point maps ----

struct MPPInfo {
  MPPInfo* next = nullptr;
  FILE* handle = nullptr;
  Frame frame;
  IlwisTableStore_t store;
  IlwisDomain_t domain;
  double version = 0;
  FILE* attributes = nullptr;
  GDBLayer_t* attributeLayer = nullptr;
  int nameColumn = -1;
  bool projectionWarned = false;
};

MPPInfo* gPoints = nullptr;
MPPInfo* FindPoints(const void* fp) { return fp && Promote(fp, &gPoints) ? gPoints : nullptr; }

// Closing the attribute file also ends attributeLayer, so that pointer is not freed by itself.
// MPPOpen calls this after a failure too, so each part may still be empty.
void ReleasePoints(MPPInfo* r) {
  UnlinkRecord(&gPoints, r);
  if (r->attributes) GDBClose(r->attributes);
  r->frame.Release();
  FreeIlwisTableStore(&r->store);
  FreeIlwisDomain(&r->domain);
  delete r;
}

// Shares the map probe between extensions; the caller supplies both spellings and the section that
// marks its kind of map. At least 512 header bytes are needed, and the full scan for sections runs
// only if the first line does not settle it.
int MapTestOpen(const GDBTestInfo* probe, const char* lower, const char* upper, const char* mapSection) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < 512 || !PathHas(probe->path, lower, upper))
    return 0;
  if (HeaderBegins(probe, "[ILWIS]") || HeaderBegins(probe, "[BaseMap]")) return 1;
  return HasSections(probe->path, {"[ILWIS]", "[BaseMap]", mapSection}) ? 1 : 0;
}

int MPPTestOpen(const GDBTestInfo* probe) { return MapTestOpen(probe, ".mpp", ".MPP", "[PointMap]"); }

FILE* MPPOpen(const char* path, const char* access) {
  MPPInfo* r = nullptr;
  const int ok = IMPTrapHere([&] {
    CheckAccess(access);
    r = new MPPInfo();
    const std::vector<std::string> lines = IlwisReadLines(path);
    std::string description, type = "BaseMap", coordSystem, domain, mapType, table;
    ReadIlwisHeader(lines, &description, &type, &r->version);
    GDBVertex lo{0, 0, 0}, hi{0, 0, 0};
    ReadIlwisBaseMap(lines, ("[" + type + "]").c_str(), &coordSystem, &lo, &hi, &domain, &mapType, &table);
    // The attribute table is named in the map's definition, so its path is worked out in relation
    // to the map file.
    const std::string tablePath = table.empty() ? "" : IlwisDataFile(path, table);
    ReadIlwisTableStore(path, false, &r->store);
    if (!r->store.dataPath.empty()) r->store.data = DKOpen(r->store.dataPath.c_str(), GDB_FORMAT_PLAIN_FILE, access);
    // A store that names a data file must have it opened, otherwise the whole open fails. Error 3
    // is raised when DKOpen left no error number of its own.
    if (!r->store.dataPath.empty() && !r->store.data)
      IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    r->store.offsets = IlwisRecordOffsets(r->store.data, r->store.recordCount, r->store.storeTypes);
    // The first column called Name, in whatever case, is taken; its value later selects the class
    // in the map's domain.
    for (size_t i = 0; i < r->store.columns.size() && r->nameColumn < 0; ++i)
      if (Is(r->store.columns[i], "Name")) r->nameColumn = static_cast<int>(i);
    r->frame.Enter(path, MPP_FORMAT, r);
    r->handle = r->frame.handle;
    r->next = gPoints;
    gPoints = r;
    GDBLayer_t* layer = GDBIncreaseLayerArray(r->handle, &r->frame.layers, &r->frame.layerCount);
    SetNames(layer, path, description.empty() ? path : description);
    _GDBSetNumShapes(layer, r->store.recordCount);
    // Four zeros mean that no bounds were read, and the layer's extents are then left alone.
    if (lo.x != 0 || lo.y != 0 || hi.x != 0 || hi.y != 0) _GDBSetExtents(layer, &lo, &hi);
    ReadIlwisDomain(path, domain, &r->domain);
    if (!tablePath.empty()) {
      // An attribute table that cannot be opened must not stop the point map from opening. The
      // handle stays null, and the layer falls back to a single DomainName field.
      IMPWithoutFatal([&] {
        r->attributes = GDBOpen(tablePath.c_str(), access);
        return 0;
      });
      r->attributeLayer = r->attributes ? GDBGetLayer(r->attributes, 1) : nullptr;
    }
    if (r->attributeLayer) {
      // The definitions are copied in the table's order, because MPPGetShape copies record values
      // across by the same index.
      for (int f = 0; f < r->attributeLayer->nFields; ++f) {
        const GDBDefn& d = r->attributeLayer->pasFieldDefn[f];
        GDBDefineNewField(layer, d.pszName, d.pszDescription, d.nType, &d.uDefault, d.pszFormat);
      }
    } else {
      const std::string nameDomain =
          r->nameColumn >= 0 ? r->store.domains[static_cast<size_t>(r->nameColumn)] : std::string();
      GDBDefineNewField(layer, "DomainName", nameDomain.empty() ? nullptr : nameDomain.c_str(), GDB_FIELD_STRING,
                        nullptr, GDBGenFieldFormat(GDB_FIELD_STRING, 24, 0, 1));
    }
    // Must come after Enter, which initialises the projection and would overwrite what is read
    // here.
    ReadIlwisCoordSystem(path, coordSystem, &r->frame.projection);
  });
  if (!ok) {
    if (r) ReleasePoints(r);
    return nullptr;
  }
  return r->handle;
}

int MPPClose(FILE* fp) {
  MPPInfo* r = FindPoints(fp);
  if (!r) {
    IMPErrChar(177, IMP_ERROR, "fp", "");
    return -1;
  }
  ReleasePoints(r);
  return 0;
}

int MPPGetNextShapeId(GDBLayer_t* layer, int id) {
  MPPInfo* r = layer ? FindPoints(layer->fp) : nullptr;
  if (!r) return -1;
  const int next = id < 0 ? 1 : id + 1;
  return next <= r->store.recordCount ? next : -1;
}

// Builds one point by walking the stored row: coordinates and the domain value come from the
// columns, and the fields from the attribute table or else from the domain. Ids outside 1 to the
// record count give null; a row without an offset gives a point at 0, 0.
GDBShape* MPPGetShape(GDBLayer_t* layer, int id) {
  MPPInfo* r = layer ? FindPoints(layer->fp) : nullptr;
  if (!r || id < 1 || id > r->store.recordCount) return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  GDBVertex v{0, 0, 0};
  int32_t value = 0;
  if (static_cast<size_t>(id - 1) < r->store.offsets.size()) {
    int64_t at = r->store.offsets[static_cast<size_t>(id - 1)];
    // Before version 3 the first two columns are plain numbers holding x and y. Otherwise the
    // position comes from a Coord column, two 8-byte reals with y directly after x.
    const bool early = r->version < 3;
    for (size_t c = 0; c < r->store.storeTypes.size(); ++c) {
      const std::string& type = r->store.storeTypes[c];
      const bool isName = static_cast<int>(c) == r->nameColumn;
      if (IsInteger(type) || Is(type, "Real")) {
        const double number = IsInteger(type) ? IlwisReadInt32(r->store.data, at) : IlwisReadReal(r->store.data, at);
        if (early && c == 0) v.x = number;
        if (early && c == 1) v.y = number;
        if (isName) value = static_cast<int32_t>(number);
      } else if (Is(type, "Coord")) {
        v.x = IlwisReadReal(r->store.data, at);
        v.y = IlwisReadReal(r->store.data, at + 8);
      }
      // Every column is stepped over by its stored size, texts and
      // coordinate buffers too, so later columns are read in place.
      const int64_t n = IlwisColumnBytes(r->store.data, type, at);
      if (n < 0) break;
      at += n;
    }
  }
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
  shape->pasVertices[0] = v;
  shape->nVertices = 1;
  if (r->attributeLayer) {
    // Point and attribute record share the same number. Values are copied field by field, so the
    // fetched record can be freed here while the shape keeps its own; a missing record leaves the
    // defaults.
    if (GDBField* record = GDBGetRecord(r->attributeLayer, id)) {
      for (int f = 0; f < layer->nFields && f < r->attributeLayer->nFields; ++f) {
        const int type = layer->pasFieldDefn[f].nType;
        GDBFieldFree(type, &shape->pasRecord[f]);
        shape->pasRecord[f] = GDBFieldCopy(type, &record[f]);
      }
      GDBRecordFree(r->attributeLayer, record);
    }
  } else if (r->domain.classCount > 0 && layer->nFields > 0) {
    std::string name, code;
    IlwisDomainClassName(r->domain, value, &name, &code);
    GDBFieldFree(GDB_FIELD_STRING, &shape->pasRecord[0]);
    shape->pasRecord[0].s = _HString(name.c_str());
  }
  return shape;
}

GDBLayer_t* MPPGetLayer(FILE* fp, int n) {
  MPPInfo* r = FindPoints(fp);
  return r && n == 1 ? r->frame.Layer() : nullptr;
}

int MPPSegNext(FILE* fp, int type, int previous) {
  return FindPoints(fp) && type == GDB_SEG_VECTOR && previous <= 0 ? 1 : -1;
}

// The origin and pixel size are neutralised to 0 and 1 because the vertices are handed out just as
// stored, with no raster placement to apply. The result is the code of the coordinate system.
int MPPGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  MPPInfo* r = layer ? FindPoints(layer->fp) : nullptr;
  if (!r || !projection) return 0;
  *projection = r->frame.projection;
  projection->ul_x = projection->ul_y = 0;
  projection->pixel_x = projection->pixel_y = 1;
  return DecodeGeosys(projection->geosys, nullptr);
}

// The new projection is kept in the open record and lasts until close; nothing is written to the
// Ilwis files.
int MPPSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  MPPInfo* r = layer ? FindPoints(layer->fp) : nullptr;
  if (!r || !projection) return 0;
  r->frame.projection = *projection;
  return 1;
}

int MPPProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  MPPInfo* r = FindPoints(fp);
  if (!r || !projection) return 0;
  // Mode 0 reads. Other modes leave both the file and the record unchanged and warn once per open
  // file, so repeated updates do not flood the user with messages.
  if (mode == 0) {
    *projection = r->frame.projection;
  } else if (!r->projectionWarned) {
    r->projectionWarned = true;
    IMPError(-1, IMP_WARNING,
             NLSLookup("@UnableUpdateProjDefOfILWIS_FLN_:Unable to update projection definition of ILWIS\nfiles such "
                       "as `%s'\n"),
             r->frame.path.c_str());
  }
  return DecodeGeosys(projection->geosys, nullptr);
}

StringList MPPMetaDataIO(FILE* fp, int mode, int type, int number, StringList list) {
  return FindPoints(fp) ? IlwisLayerTypeEntries(fp, mode, type, number, list, "POINTS") : nullptr;
}

// ---- georeference points ----

struct GRFInfo {
  GRFInfo* next = nullptr;
  FILE* handle = nullptr;
  Frame frame;
  FILE* data = nullptr;
  bool corners = false;
  int columns = 0, rows = 0;
  std::vector<int> fieldTypes;
  int64_t rowBytes = 0;
  std::vector<int64_t> columnOffsets;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

GRFInfo* gGeoRefs = nullptr;
GRFInfo* FindGeoRef(const void* fp) { return fp && Promote(fp, &gGeoRefs) ? gGeoRefs : nullptr; }

void ReleaseGeoRef(GRFInfo* r) {
  UnlinkRecord(&gGeoRefs, r);
  r->frame.Release();
  if (r->data) DKClose(r->data);
  delete r;
}

int GRFTestOpen(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && HeaderBegins(probe, "[ILWIS]") &&
                 PathHas(probe->path, ".grf", ".GRF")
             ? 1
             : 0;
}

FILE* GRFOpen(const char* path, const char* access) {
  GRFInfo* r = nullptr;
  const int ok = IMPTrapHere([&] {
    r = new GRFInfo();
    const std::vector<std::string> lines = IlwisReadLines(path);
    std::string type = "GeoRef", kind, v;
    ReadIlwisHeader(lines, nullptr, &type, nullptr);
    IlwisSectionValue(lines, ("[" + type + "]").c_str(), "Type", &kind);
    const std::string kindSection = "[" + kind + "]";
    // Just the presence of the key matters here, not its value: it selects the two corner points
    // over the table of tie points.
    r->corners = IlwisSectionValue(lines, kindSection.c_str(), "CornersOfCorners", &v);
    double* corners[] = {&r->minX, &r->minY, &r->maxX, &r->maxY};
    const char* keys[] = {"MinX", "MinY", "MaxX", "MaxY"};
    for (int k = 0; k < 4; ++k)
      if (IlwisSectionValue(lines, kindSection.c_str(), keys[k], &v)) *corners[k] = std::atof(v.c_str());
    r->frame.Enter(path, GRF_FORMAT, r);
    r->handle = r->frame.handle;
    r->next = gGeoRefs;
    gGeoRefs = r;
    GDBLayer_t* layer = GDBIncreaseLayerArray(r->handle, &r->frame.layers, &r->frame.layerCount);
    SetNames(layer, path, "");
    if (r->corners) {
      r->columns = r->rows = 2;
      for (const char* name : {"x", "y"})
        GDBDefineNewField(layer, name, nullptr, GDB_FIELD_DOUBLE, nullptr,
                          GDBGenFieldFormat(GDB_FIELD_DOUBLE, 15, 4, 1));
      r->fieldTypes = {GDB_FIELD_DOUBLE, GDB_FIELD_DOUBLE};
    } else {
      IlwisTableStore_t store;
      if (!ReadIlwisTableStore(path, false, &store) || store.dataPath.empty())
        Debug("Unable to find GeoRef Data File.\n");
      // At most seven columns are used; later ones get neither a field nor a place in the row
      // layout.
      r->columns = std::min<int>(7, static_cast<int>(store.columns.size()));
      r->rows = store.recordCount;
      int previous = 0;
      for (int c = 0; c < r->columns; ++c) {
        const std::string& t = store.storeTypes[static_cast<size_t>(c)];
        // A column of an unrecognised type takes the type of the column before it. If it comes
        // first, its type is 0: no field is defined, but it still takes up 4 bytes in the row.
        int fieldType = IsInteger(t)      ? GDB_FIELD_INTEGER
                        : Is(t, "Real")   ? GDB_FIELD_DOUBLE
                        : Is(t, "String") ? GDB_FIELD_STRING
                                          : previous;
        previous = fieldType;
        r->fieldTypes.push_back(fieldType);
        const int width = fieldType == GDB_FIELD_DOUBLE ? 15 : fieldType == GDB_FIELD_STRING ? 24 : 8;
        if (fieldType)
          GDBDefineNewField(layer, store.columns[static_cast<size_t>(c)].c_str(), nullptr, fieldType, nullptr,
                            GDBGenFieldFormat(fieldType, width, fieldType == GDB_FIELD_DOUBLE ? 4 : 0, 1));
        // The offset is noted before the size is added. Columns Real, Real, Long give offsets 0, 8
        // and 16 and a row of 20 bytes.
        r->columnOffsets.push_back(r->rowBytes);
        r->rowBytes += fieldType == GDB_FIELD_DOUBLE || fieldType == GDB_FIELD_FLOAT ? 8 : 4;
      }
      if (!store.dataPath.empty())
        r->data = DKOpen(store.dataPath.c_str(), GDB_FORMAT_PLAIN_FILE, access ? access : "r");
    }
    _GDBSetNumShapes(layer, r->rows);
  });
  if (!ok) {
    if (r) ReleaseGeoRef(r);
    return nullptr;
  }
  return r->handle;
}

int GRFClose(FILE* fp) {
  GRFInfo* r = FindGeoRef(fp);
  if (!r) {
    IMPErrChar(177, IMP_ERROR, "fp", "");
    return -1;
  }
  ReleaseGeoRef(r);
  return 0;
}

GDBLayer_t* GRFGetLayer(FILE* fp, int n) {
  GRFInfo* r = FindGeoRef(fp);
  return r && n == 1 ? r->frame.Layer() : nullptr;
}

int GRFSegNext(FILE* fp, int type, int previous) {
  return FindGeoRef(fp) && type == GDB_SEG_VECTOR && previous <= 0 ? 1 : -1;
}

int GRFGetNextShapeId(GDBLayer_t* layer, int id) {
  GRFInfo* r = layer ? FindGeoRef(layer->fp) : nullptr;
  if (!r) return -1;
  // Ids start at 0 here, unlike in the other two drivers. With 4 rows the walk runs 0, 1, 2, 3,
  // -1, and an empty layer gives -1 at once.
  if (id < 0) return r->rows > 0 ? 0 : -1;
  return id < r->rows - 1 ? id + 1 : -1;
}

GDBShape* GRFGetShape(GDBLayer_t* layer, int id) {
  GRFInfo* r = layer ? FindGeoRef(layer->fp) : nullptr;
  if (!r || id < 0 || id >= r->rows) return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  GDBVertex v{0, 0, 0};
  if (r->corners) {
    // Point 0 is the minimum corner and point 1 the maximum; both fields repeat the vertex.
    v.x = id == 0 ? r->minX : r->maxX;
    v.y = id == 0 ? r->minY : r->maxY;
    shape->pasRecord[0].d = v.x;
    shape->pasRecord[1].d = v.y;
  } else {
    // Counts defined fields apart from columns, because a column of type 0 has no field and would
    // otherwise shift the values after it.
    int field = 0;
    for (int c = 0; c < r->columns; ++c) {
      const int type = r->fieldTypes[static_cast<size_t>(c)];
      // Rows are read from byte 128 on. With rows of 20 bytes, the column at offset 8 of row 1 is
      // read at 128 + 20 + 8 = 156.
      const int64_t at = 128 + id * r->rowBytes + r->columnOffsets[static_cast<size_t>(c)];
      const double number = type == GDB_FIELD_DOUBLE ? IlwisReadReal(r->data, at) : IlwisReadInt32(r->data, at);
      // The first two columns give the point's position, whether or not they have fields of their
      // own.
      if (c == 0) v.x = number;
      if (c == 1) v.y = number;
      if (!type) continue;
      if (type == GDB_FIELD_DOUBLE) shape->pasRecord[field].d = number;
      if (type == GDB_FIELD_INTEGER) shape->pasRecord[field].i = static_cast<int32_t>(number);
      ++field;
    }
  }
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
  shape->pasVertices[0] = v;
  shape->nVertices = 1;
  return shape;
}

}  // namespace ilwisvec
}  // namespace

void TBTRegister() {
  using namespace ilwisvec;
  // A null slot means the number is already taken, and the function then leaves without changing
  // anything.
  GDBInfo_s* info = GDBRegister(TBT_FORMAT);
  if (!info) return;
  info->Test = TBTTestOpen;
  info->Open = TBTOpen;
  info->Close = TBTClose;
  info->GetLayer = TBTGetLayer;
  info->SegNext = TBTSegNext;
  info->GetNextShapeId = TBTGetNextShapeId;
  info->GetShape = TBTGetShape;
  info->MetaDataIO = TBTMetaDataIO;
  std::strcpy(info->ShortName, "tbt");
  info->Description = "Ilwis Table";
  IlwisReadOnlyCaps(info);
}

void MPPRegister() {
  using namespace ilwisvec;
  GDBInfo_s* info = GDBRegister(MPP_FORMAT);
  if (!info) return;
  info->Test = MPPTestOpen;
  info->Open = MPPOpen;
  info->Close = MPPClose;
  info->GetLayer = MPPGetLayer;
  info->SegNext = MPPSegNext;
  info->GetNextShapeId = MPPGetNextShapeId;
  info->GetShape = MPPGetShape;
  info->GetProjectionInfo = MPPGetProjectionInfo;
  info->SetProjectionInfo = MPPSetProjectionInfo;
  info->ProjectionIO = MPPProjectionIO;
  info->MetaDataIO = MPPMetaDataIO;
  std::strcpy(info->ShortName, "mpp");
  info->Description = "Ilwis Points";
  IlwisReadOnlyCaps(info);
}

void GRFRegister() {
  using namespace ilwisvec;
  GDBInfo_s* info = GDBRegister(GRF_FORMAT);
  if (!info) return;
  // Metadata calls go straight to the raw engine, which knows the handle from RawDefine in
  // Frame::Enter.
  info->MetaDataIO = RawMetaDataIO;
  info->Test = GRFTestOpen;
  info->Open = GRFOpen;
  info->Close = GRFClose;
  info->GetLayer = GRFGetLayer;
  info->SegNext = GRFSegNext;
  info->GetNextShapeId = GRFGetNextShapeId;
  info->GetShape = GRFGetShape;
  std::strcpy(info->ShortName, "grf");
  info->Description = "Ilwis 2.x Vectors (.GR#)";
  IlwisReadOnlyCaps(info);
}

// The List of Light driver: the probe by name and field count, the open
// that indexes the record lines, records read by id into the reusable
// shape, the coordinate fields named in the layer's metadata, and the
// registration.
#include "base/gdbfrmts/lol/lol.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Presents a text file of "|"-separated records as one point layer. Opening walks the file once
// and keeps the byte offset of each record line; reading a shape seeks to the offset for its id
// and parses that line into the single shape the record owns. Calls find their record through the
// gFiles list, by file handle or by layer. The raw engine is given a nominal image without
// channels, so that its size and metadata calls work on the same handle.
struct LOLInfo_t {
  LOLInfo_t* next = nullptr;
  FILE* handle = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  int records = 0;
  std::vector<int> addedTypes;
  std::vector<int64_t> positions;  // of each record line, by id - 1
  ProjInfo_t projection{};
  GDBShape* shape = nullptr;  // filled by every read
};

LOLInfo_t* gFiles = nullptr;

// Promote moves the matching record to the front of the list, which is why gFiles itself is the
// answer. Later code may use gFiles directly as long as no other file is looked up in between.
LOLInfo_t* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

LOLInfo_t* OwnerOf(const GDBLayer_t* layer) { return layer ? DriverLayerOwner(&gFiles, layer, layer->fp) : nullptr; }

struct FieldDef {
  const char* name;
  int type;
  bool degrees;
};
// The order is that of the columns in a line and of the slots in the shape's record, so an entry
// can't be moved without shifting the values read.
const FieldDef kFields[] = {{"Feat-ID", GDB_FIELD_INTEGER, false},  {"Notice-No", GDB_FIELD_INTEGER, false},
                            {"Intern-No", GDB_FIELD_STRING, false}, {"Public-No", GDB_FIELD_INTEGER, false},
                            {"GEO-HDr", GDB_FIELD_STRING, false},   {"GEO-SHDr", GDB_FIELD_STRING, false},
                            {"GEO-UHDr", GDB_FIELD_STRING, false},  {"Feat-No", GDB_FIELD_INTEGER, false},
                            {"Name-Loc", GDB_FIELD_STRING, false},  {"Quatdrant", GDB_FIELD_STRING, false},
                            {"Latitude", GDB_FIELD_DOUBLE, true},   {"Longitude", GDB_FIELD_DOUBLE, true},
                            {"Character", GDB_FIELD_STRING, false}, {"Height", GDB_FIELD_INTEGER, false},
                            {"Range", GDB_FIELD_INTEGER, false},    {"Structure", GDB_FIELD_STRING, false},
                            {"Remarks", GDB_FIELD_STRING, false}};
// Must equal the table's length: the probe and FillShape go by this number, while OpenFile walks
// the table itself.
const int kFieldCount = 17;

// The file's own name, not its folders, tells what it is.
bool NamedAsList(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  // Matches anywhere in the name, but only in all upper or all lower case: "lights.txt" passes,
  // "lights.Txt" does not.
  for (const char* word : {"LOL", "lol", "TXT", "txt"})
    if (std::strstr(name, word)) return true;
  return false;
}

void FillShape(LOLInfo_t* r, const std::string& line) {
  // Empty fields keep their place: a record's values stay in their own
  // fields.
  StringList parts = TokenizeDelim2(line.c_str(), "|");
  // A short line is not an error: its missing fields are read as empty text, giving 0, 0.0 or an
  // empty string. Parts beyond the seventeenth are ignored.
  const int count = CountStringList(parts);
  GDBField* f = r->shape->pasRecord;
  for (int i = 0; i < kFieldCount; ++i) {
    const std::string text = i < count ? parts[i] : "";
    switch (kFields[i].type) {
      case GDB_FIELD_INTEGER:
        f[i].i = std::atoi(text.c_str());
        break;
      case GDB_FIELD_DOUBLE:
        f[i].d = LOLDegrees(text);
        break;
      default:
        // The shape is reused, so the previous record's string is released before the new copy
        // takes its slot.
        std::free(f[i].s);
        f[i].s = strdup(LOLCleanText(text).c_str());
    }
  }
  DestroyStringList(parts);
}

FILE* OpenFile(const char* path, const char* access) {
  // Only "r", in either case, is accepted; a null access string is refused too.
  if (!access || strcasecmp(access, "r") != 0)
    IMPError(11, IMP_ERROR,
             NLSLookup("@UnableOpenLOLfilesUpdateAccessString_EXP_Illegal:Unable to open LOL files for update "
                       "access\nAccess string `%s' illegal.\n"),
             access ? access : "");
  FILE* fp = DKOpen(path, LOL_FORMAT, "r");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<LOLInfo_t> unwind(&gFiles, fp);
  // The 512 by 512 size is nominal and says nothing about the list; there are no channels to read.
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  LOLInfo_t* r = unwind.NewRecord();
  // Frees the shape and layers if a later step raises an error. Being declared after unwind, it is
  // destroyed first, while the record it reads from is still there.
  struct Owned {
    LOLInfo_t* r;
    ~Owned() {
      if (!r) return;
      if (r->shape && r->layerCount) GDBShapeFree(r->layers[0], r->shape);
      for (int i = 0; i < r->layerCount; ++i) GDBLayerFree(r->layers[i]);
      std::free(r->layers);
    }
  } owned{r};
  InitProjInfo(&r->projection, 0);
  // The georeferencing is set to "LONG" for every list, not read from the file; DecodeGeosys gets
  // the same buffer as input and output.
  std::strcpy(r->projection.geosys, "LONG");
  DecodeGeosys(r->projection.geosys, r->projection.geosys);
  r->projection.flags |= 1;
  GDBLayer_t* layer = DriverAddNamedLayer(fp, &r->layers, &r->layerCount, DriverBaseName(path));
  for (const FieldDef& f : kFields) GDBAddAttInfo(layer, f.name, f.type, nullptr);
  // Allocated only once the fields are declared, so that its record has a slot for each of them.
  r->shape = GDBShapeAlloc(layer);
  // The records: lines longer than two characters, by their offsets.
  DriverTextLines lines(fp);
  std::string line;
  // The offset is taken before Next reads, so it marks the start of that line. With one-byte line
  // ends, lines of 120, 0 and 95 characters leave offsets 0 and 122, which become ids 1 and 2.
  for (int64_t at = lines.Tell(); lines.Next(&line); at = lines.Tell())
    if (line.size() > 2) r->positions.push_back(at);
  r->records = static_cast<int>(r->positions.size());
  // Disarms the guard: from here the shape and layers live until LOLClose.
  owned.r = nullptr;
  return unwind.Keep();
}

}  // namespace

// Works character by character, so "40^12`30~" comes out as "40d12m30s".
std::string LOLCleanText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 7, "&lsquo;") == 0) {
      // Six here and one from the loop skip the seven characters of the entity.
      i += 6;
      continue;
    }
    char c = text[i];
    if (std::strchr("!$#_@=", c)) c = ' ';
    if (c == '^') c = 'd';
    if (c == '`') c = 'm';
    if (c == '~') c = 's';
    out += c;
  }
  return out;
}

// Parts that are absent or unreadable stay 0. "54 30 36" gives 54 + 0.5 + 0.01 = 54.51; the last
// factor is about 1/3600.
double LOLDegrees(const std::string& text) {
  int degrees = 0, minutes = 0;
  float seconds = 0;
  std::sscanf(text.c_str(), "%d%d%f", &degrees, &minutes, &seconds);
  return degrees + minutes / 60.0 + seconds * 0.00027777778;
}

int LOLTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 4 || !probe->path) return 0;
  if (!NamedAsList(probe->path)) return 0;
  const std::string bytes(probe->header, static_cast<size_t>(probe->headerLength));
  const size_t end = bytes.find('\n');
  // The whole first line must lie within the probed bytes, or its fields could not be counted.
  if (end == std::string::npos) return 0;
  StringList parts = TokenizeDelim(bytes.substr(0, end).c_str(), "|");
  const int count = CountStringList(parts);
  DestroyStringList(parts);
  return count == kFieldCount ? 1 : 0;
}

FILE* LOLOpen(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = OpenFile(path, access); });
  return fp;
}

int LOLSync(FILE* fp) {
  LOLInfo_t* r = Find(fp);
  if (!r) return -1;
  if (r->layerCount) GDBFlushCache(r->layers[0]);
  RawSync(fp);
  return 0;
}

// The result turns 0 only after the last step, so an error raised on the way leaves -1.
int LOLClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Find(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Flushes the layer while it still exists. The lookup inside keeps this record at the front,
    // so gFiles on the next line is the right one.
    LOLSync(fp);
    LOLInfo_t* r = gFiles;
    // The shape goes before the layers because freeing it needs its layer.
    if (r->shape && r->layerCount) GDBShapeFree(r->layers[0], r->shape);
    for (int i = 0; i < r->layerCount; ++i) GDBLayerFree(r->layers[i]);
    std::free(r->layers);
    CloseRecord(&gFiles, r);
    result = 0;
  });
  return result;
}

// The single layer is segment 1: a previous of 0 or less finds it, and asking again after 1 ends
// the walk with -1.
int LOLSegNext(FILE* fp, int layerType, int previous) {
  LOLInfo_t* r = Find(fp);
  return r && layerType == GDB_SEG_VECTOR && previous <= 0 && r->layerCount > 0 ? 1 : -1;
}

GDBLayer_t* LOLGetLayer(FILE* fp, int segment) {
  LOLInfo_t* r = Find(fp);
  return r && segment == 1 && r->layerCount > 0 ? r->layers[0] : nullptr;
}

// Reads and writes no description; it answers 0 for a file open in this driver and -1 otherwise.
int LOLSegDescIO(FILE* fp, int, int, int, char*) {
  return IMPTrapHere([&] {
    if (!Find(fp)) IMPErrChar(11, IMP_ERROR, "file", IMPHandleValid(fp) ? fp2filename(fp) : "");
  })
             ? 0
             : -1;
}

GDBLayer_t* LOLCreateLayer(FILE* fp, const char*, const char*, const char*) {
  LOLInfo_t* r = Find(fp);
  if (!r || r->layerCount > 0) return nullptr;
  return nullptr;
}

int LOLGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  LOLInfo_t* r = OwnerOf(layer);
  if (!r || !projection) return 0;
  *projection = r->projection;
  return DecodeGeosys(projection->geosys, nullptr);
}

// Changes only the record in memory; nothing is written to the file, so the setting is lost at
// close.
int LOLSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  LOLInfo_t* r = OwnerOf(layer);
  if (!r || !projection) return 0;
  r->projection = *projection;
  return 1;
}

// Ids run from 1, and both -1 and 0 start the walk: with three records it goes 1, 2, 3, then -1.
int LOLGetNextShapeId(GDBLayer_t* layer, int previous) {
  LOLInfo_t* r = OwnerOf(layer);
  if (!r || r->records == 0) return -1;
  if (previous == -1) return 1;
  return previous >= 0 && previous < r->records ? previous + 1 : -1;
}

int LOLCreateShape(GDBLayer_t* layer, int) {
  LOLInfo_t* r = OwnerOf(layer);
  return r ? r->records++ : -1;
}

// Returns the record's own shape, so the next read overwrites the values and strings of the last
// one; a caller who needs both must copy. An id outside the indexed lines gives null.
GDBShape* LOLGetShape(GDBLayer_t* layer, int id) {
  LOLInfo_t* r = OwnerOf(layer);
  if (!r || id < 1 || id > static_cast<int>(r->positions.size())) return nullptr;
  GDBShape* shape = nullptr;
  IMPTrapHere([&] {
    DriverTextLines lines(r->handle);
    // Ids count from 1 and positions from 0.
    lines.Seek(r->positions[static_cast<size_t>(id - 1)]);
    std::string line;
    lines.Next(&line);
    FillShape(r, line);
    shape = r->shape;
  });
  return shape;
}

int LOLAddField(GDBLayer_t* layer, const char*, int type, const GDBField*) {
  LOLInfo_t* r = OwnerOf(layer);
  if (!r || (type != GDB_FIELD_DOUBLE && type != GDB_FIELD_STRING && type != GDB_FIELD_INTEGER)) return 0;
  r->addedTypes.push_back(type);
  return 1;
}

StringList LOLMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries) {
  if (mode == 0) {
    StringList list = RawMetaDataIO(fp, 0, layerType, index, nullptr);
    // Set after the raw engine's entries are fetched, so the driver's own values are the ones
    // reported.
    list = SetAuxEntry(list, "XCoord_FieldID", "longitude");
    list = SetAuxEntry(list, "YCoord_FieldID", "latitude");
    list = SetAuxEntry(list, "LAYER_TYPE", "POINTS");
    return list;
  }
  if (mode != 1) return nullptr;
  // Works on a copy, so the caller's list stays intact when LAYER_TYPE, which each read supplies
  // anew, is taken out before storing.
  StringList copy = DuplicateStringList(entries);
  copy = SetAuxEntry(copy, "LAYER_TYPE", nullptr);
  DestroyStringList(RawMetaDataIO(fp, 1, layerType, index, copy));
  DestroyStringList(copy);
  return nullptr;
}

void LOLRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(LOL_FORMAT);
    if (!info) return;
    info->Open = LOLOpen;
    info->Test = LOLTestOpen;
    info->Close = LOLClose;
    info->Sync = LOLSync;
    info->SegNext = LOLSegNext;
    info->GetLayer = LOLGetLayer;
    info->SegDescIO = LOLSegDescIO;
    info->CreateLayer = LOLCreateLayer;
    info->GetProjectionInfo = LOLGetProjectionInfo;
    info->SetProjectionInfo = LOLSetProjectionInfo;
    info->GetNextShapeId = LOLGetNextShapeId;
    info->CreateShape = LOLCreateShape;
    info->GetShape = LOLGetShape;
    info->AddField = LOLAddField;
    info->MetaDataIO = LOLMetaDataIO;
    info->SizeInfo = RawSizeInfo;
    std::strcpy(info->ShortName, "LOL");
    info->Description = "List of Light";
    // Words counted from 1: 5, 12 (one layer), 16, 18, 19 and 25 set.
    GDBCaps_t& c = info->Caps;
    c.CapWord4 = c.MaxLayers = c.CapWord15 = c.CapWord17 = c.CapWord18 = c.CapWord24 = 1;
  });
}
